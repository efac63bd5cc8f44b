// SQL templates: the scanner of the template language over any text, with an evaluator that knows a few
// macros and conditions. A template either expands or raises the scanner's error; it never hangs or reads
// outside the text.
#include "FuzzSupport.h"
#include "datasets/kwDBTablesFillSQL.h"

#include <QHash>

#include <exception>

using Call = TFillSQLForQueryCallType;

namespace {

void Attach(TFillSQLForQueryBaseKW& AScanner)
{
    AScanner.OnMacroEval = [](TFillSQLForQueryBaseKW& s, Call ACall, bool& AOk, bool& AIsTrue) {
        const QString name = s.MacroName().toUpper();
        if (ACall == Call::fillSQL_CallType_IsTrue) {
            AOk = name == u"YES" || name == u"NO" || name == u"QBE";
            AIsTrue = name == u"YES" || (name == u"QBE" && !s.MacroParams().isEmpty());
            return;
        }
        static const QHash<QString, QString> values = {
            {QStringLiteral("ENTITYNAME"), QStringLiteral("V_DD_TABLE")},
            {QStringLiteral("LINES"), QStringLiteral("a\r\nb\nc")},
            {QStringLiteral("EMPTY"), QString()},
            {QStringLiteral("QBE"), QStringLiteral("DD_TABLENAME LIKE :QBE_DD_TABLENAME_0_1\r\n")},
            {QStringLiteral("PARAMS"), QString()},
        };
        const auto it = values.constFind(name);
        if (it == values.cend())
            return;
        AOk = true;
        s.ReplaceMacro(name == u"PARAMS" ? s.MacroParams() : *it);
    };
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const char* templates[] = {
        "SELECT * FROM %EntityName\r\nWHERE %if(QBE){%QBE AND}",
        "SELECT A, 'it''s %not a macro', \"quoted {brace}\" FROM %EntityName WHERE X = :PARAM AND Y IN (:A, :B)",
        "%ifn(No){kept %Lines} %if(Yes){%Params(a, (b), c)} %if(No){dropped %Unknown}%Empty",
        "SELECT {braces} FROM T WHERE %if(QBE){A = :P1}\nORDER BY 1",
    };
    int n = 0;
    for (const char* t : templates) {
        // Only templates the scanner expands are seeds.
        TFillSQLForQueryBaseKW scanner;
        Attach(scanner);
        scanner.ExpandMacroStr(QString::fromUtf8(t));
        SaveFile(QStringLiteral("%1/template%2").arg(ADir).arg(++n), QByteArray(t));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFillSQLForQueryBaseKW scanner;
    Attach(scanner);
    try {
        scanner.ExpandMacroStr(QString::fromUtf8(talvex::fuzz::Bytes(data, size)));
    } catch (const std::exception&) {
    }
    return 0;
}
