// The SAP step base: mapping lines, the source (query or extract file), the bulk move with its column
// binding, the index drop and re-creation around the load, and the extract files of the file way.
#include "ExtractSAPBase.h"

#include "ExtractSourceRows.h"

#include "AnsiCodePage.h"
#include "ReplacingFile.h"
#include "SharedFolderFile.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacStatement.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjEntity.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <utility>

using TEnt = TEntityObjSQLHelperKW;

namespace {

constexpr int MaxLineBytes = 10000;
// A line of the rewritten file in UTF-8: a Windows-1252 byte takes up to three bytes there.
constexpr int MaxRewrittenLineBytes = 3 * MaxLineBytes;
constexpr int StatusEvery = 200;

QString ErrorMessage(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

TSAPRFCCallFunc& RFCCallFunc()
{
    static TSAPRFCCallFunc f;
    return f;
}

TSAPRFCConnectFunc& RFCConnectFunc()
{
    static TSAPRFCConnectFunc f;
    return f;
}

QString RTrimBlanks(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1) == u' ')
        --n;
    return n == AText.size() ? AText : AText.left(n);
}

bool IsTextAttr(const TAttributeLinkObjKW& ALink)
{
    const TDomainKW_Type t = ALink.DomType();
    return t == TDomainKW_Type::DomainKW_Type_String || t == TDomainKW_Type::DomainKW_Type_Memo;
}

// The source statement read forward in chunks (see TChunkedSourceRows).
class TSAPCursorRows : public TSAPSourceRows
{
public:
    TSAPCursorRows(DacConnection& AConnection, const QString& ASQL) : FRows(AConnection, ASQL, false) {}
    bool Eof() const override { return FRows.Eof(); }
    void Next() override { FRows.Next(); }
    int ColumnIndex(const QString& AName) const override
    {
        const QList<DacColumn>& columns = FRows.Columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).Name.compare(AName, Qt::CaseInsensitive) == 0)
                return i;
        SchemabankError(QStringLiteral("Field '%1' not found").arg(AName));
    }
    QVariant Value(int AIndex) const override { return FRows.Row().value(AIndex); }

private:
    TChunkedSourceRows FRows;
};

bool IsValidUTF8(const QByteArray& ABytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(ABytes.constData());
    const qsizetype n = ABytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int more = 0;
        unsigned int cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else
            return false;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond the Unicode range are not UTF-8.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// An extract file of the shared folder opened for reading; a name that is no regular file (a FIFO, which
// would keep the run waiting for ever, or a device) is refused naming AShownName.
void OpenAreaFile(QFile& AFile, const QString& AFileName, const QString& AShownName)
{
    QString error;
    switch (OpenRegularFileForReading(AFile, AFileName, error)) {
    case TRegularFileOpen::Opened:
        return;
    case TRegularFileOpen::NotRegular:
        SchemabankError(QStringLiteral("The extract file '%1' is not a regular file").arg(AShownName));
    case TRegularFileOpen::Failed:
        break;
    }
    SchemabankError(QStringLiteral("Cannot open file '") + AShownName + QStringLiteral("': ") + error);
}

// A read of an extract file that failed, one that would wait among them, stops the step naming the file:
// taken for the file's end, it would pass for an empty or a short area.
[[noreturn]] void RaiseAreaFileUnread(const QFile& AFile, const QString& AShownName)
{
    SchemabankError(QStringLiteral("Cannot read file '") + AShownName + QStringLiteral("': ") + ReadFailureText(AFile));
}

// Clears a name of the extract folder before a file is made under it: whatever lies there goes, a link
// itself (dangling or not) and never what it points to, so that nothing is written through it.
void RemoveAreaFileName(const QString& AFileName)
{
    QString error;
    if (!RemoveFileName(AFileName, error))
        SchemabankError(QStringLiteral("Cannot delete file '") + AFileName + QStringLiteral("': ") + error);
}

} // namespace

void SetSAPRFCCallFunc(TSAPRFCCallFunc AFunc)
{
    RFCCallFunc() = std::move(AFunc);
}

void SetSAPRFCConnectFunc(TSAPRFCConnectFunc AFunc)
{
    RFCConnectFunc() = std::move(AFunc);
}

// ---- Mapping lines ----------------------------------------------------------------------------------

TSAPMappingLine TSAPMappingLine::Parse(const QString& ALine)
{
    TSAPMappingLine m;
    const qsizetype bar = ALine.indexOf(u'|');
    const qsizetype eq = ALine.indexOf(u'=');
    if (bar >= 0 && (eq < 0 || bar < eq)) {
        m.RepoAttr = ALine.left(bar);
        const qsizetype eq2 = ALine.indexOf(u'=', bar + 1);
        if (eq2 >= 0 && eq2 - bar - 1 <= 255)
            m.SourceExpr = ALine.mid(bar + 1, eq2 - bar - 1);
    } else if (eq >= 0)
        m.RepoAttr = ALine.left(eq);
    const qsizetype from = bar >= 0 && (eq < 0 || bar < eq) ? ALine.indexOf(u'=', bar + 1) : eq;
    if (from >= 0) {
        const qsizetype semi = ALine.indexOf(u';', from + 1);
        if (semi >= 0 && semi - from - 1 <= 255) {
            m.SourceColumn = ALine.mid(from + 1, semi - from - 1);
            m.DriverType = ALine.mid(semi + 1);
        }
    }
    return m;
}

// ---- Extract files ----------------------------------------------------------------------------------

TSAPFlatFileRows::TSAPFlatFileRows(const QString& AFileName, QStringList AColumns, const QString& AFilterNotNullColumn)
    : FFileName(AFileName), FColumns(std::move(AColumns))
{
    if (!AFilterNotNullColumn.isEmpty())
        FFilterColumn = int(FColumns.indexOf(AFilterNotNullColumn, 0));
    OpenAreaFile(FFile, AFileName, AFileName);
    FEof = false;
    Next();
}

bool TSAPFlatFileRows::ReadLine()
{
    // Read until a read gives nothing: a file's size says nothing of a kernel interface behind a link (its
    // size is 0), and a read that fails (one that would wait among them) is no end of the file.
    for (;;) {
        QByteArray line = FFile.readLine(MaxRewrittenLineBytes + 3);
        if (ReadFailed(FFile))
            RaiseAreaFileUnread(FFile, FFileName);
        if (line.isEmpty())
            return false;
        ++FLineNo;
        // A line is read whole or not at all: its rest would be taken for a row of its own.
        if (line.size() > MaxRewrittenLineBytes + 1 && !line.endsWith('\n'))
            SchemabankError(
                QStringLiteral("Line %1 of the extract file '%2' is longer than %3 bytes and cannot be read")
                    .arg(FLineNo)
                    .arg(FFileName)
                    .arg(MaxRewrittenLineBytes));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Rewritten files are UTF-8; a line that is not (a file read in a test run as it came) is ANSI.
        QString text = QString::fromUtf8(line);
        if (text.contains(QChar::ReplacementCharacter) && !IsValidUTF8(line))
            text = StringFromAnsi(line);
        FValues = text.split(u'\t');
        return true;
    }
}

void TSAPFlatFileRows::Next()
{
    while (!FEof) {
        if (!ReadLine()) {
            FEof = true;
            FValues.clear();
            FFile.close();
            return;
        }
        if (FFilterColumn < 0 || !Value(FFilterColumn).isNull())
            return;
    }
}

int TSAPFlatFileRows::ColumnIndex(const QString& AName) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    SchemabankError(QStringLiteral("Field '%1' not found").arg(AName));
}

QVariant TSAPFlatFileRows::Value(int AIndex) const
{
    // The text driver reads an empty column as null.
    if (AIndex < 0 || AIndex >= FValues.size() || FValues.at(AIndex).isEmpty())
        return {};
    return FValues.at(AIndex);
}

// ---- TExtractorStepSAPBase --------------------------------------------------------------------------

TExtractorStepSAPBase::TExtractorStepSAPBase() = default;
TExtractorStepSAPBase::~TExtractorStepSAPBase() = default;

TExtractorSAPBase* TExtractorStepSAPBase::SAPExtractor() const
{
    return dynamic_cast<TExtractorSAPBase*>(Extractor());
}

bool TExtractorStepSAPBase::SourceSAPViaRFC()
{
    return TalvexRepoSetting && TalvexRepoSetting->SourceSAPViaRFC;
}

void TExtractorStepSAPBase::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = TalvexRepoSetting->RepoServerADParamArraySizeMin();
    AMax = TalvexRepoSetting->RepoServerADParamArraySizeMax();
}

QString TExtractorStepSAPBase::AliasPrefix(const QString& AAlias)
{
    return AAlias.isEmpty() ? QString() : AAlias + u'.';
}

QString TExtractorStepSAPBase::SourceSelectList(const QString& AAlias) const
{
    QStringList items;
    for (const QString& line : FMapping) {
        const TSAPMappingLine m = TSAPMappingLine::Parse(line);
        items << (m.SourceExpr.isEmpty()
                      ? AliasPrefix(AAlias) + m.SourceColumn
                      : AliasPrefix(AAlias) + m.SourceExpr + QStringLiteral(" AS ") + m.SourceColumn);
    }
    return items.join(u',');
}

QString TExtractorStepSAPBase::AS4LocalActiveCondition(const QString& AAlias)
{
    return AliasPrefix(AAlias) + QStringLiteral("AS4LOCAL = 'A'");
}

QString TExtractorStepSAPBase::SourceLanguageIds() const
{
    QStringList ids;
    for (const auto& l : ExtractLanguages())
        ids << TalvexQuoted(l->LanguageIDSource);
    return ids.join(u',');
}

QString TExtractorStepSAPBase::SourceLanguageCondition(const QString& AAlias, const QString& ALangColumn) const
{
    return AliasPrefix(AAlias) + ALangColumn + QStringLiteral(" IN (") + SourceLanguageIds() + u')';
}

QString TExtractorStepSAPBase::RepoEntityName() const
{
    if (const TEntityObjClassKW* cls = RepoEntityObjClass())
        return cls->Create()->Entity()->Name();
    return {};
}

std::unique_ptr<TEntityObjKW> TExtractorStepSAPBase::CreateRepoEntityObj() const
{
    if (const TEntityObjClassKW* cls = RepoEntityObjClass())
        return cls->Create();
    return nullptr;
}

TSAPSourceRows& TExtractorStepSAPBase::SourceDataSet() const
{
    if (!FSource)
        SchemabankError(
            QStringLiteral("TExtractorStepSAPBase.CreateRepoEntityToSourcePrepList: SourceDataSet has to open!"));
    return *FSource;
}

QString TExtractorStepSAPBase::UniqueStepShortName() const
{
    const QString name = StepClassName();
    const qsizetype p = name.indexOf(u'_');
    if (p < 0)
        SchemabankError(QStringLiteral("Internal Error: TExtractorStepSAPBase.UniqueStepShortName not found"));
    return name.mid(p + 1).toUpper();
}

QString TExtractorStepSAPBase::StepClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

QString TExtractorStepSAPBase::RFCExtractPath() const
{
    QString path = TalvexRepoSetting ? TalvexRepoSetting->SourceSAPRFCExtractPath : QString();
    path.replace(u'\\', u'/');
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString TExtractorStepSAPBase::RFCExtractTableName() const
{
    return UniqueStepShortName() + QStringLiteral(".txt");
}

QString TExtractorStepSAPBase::RFCExtractFileName() const
{
    return RFCExtractPath() + u'/' + RFCExtractTableName();
}

QString TExtractorStepSAPBase::RFCDataFileName() const
{
    return RFCExtractPath() + u'/' + UniqueStepShortName() + QStringLiteral(".dat");
}

QString TExtractorStepSAPBase::SchemaIniFileName() const
{
    return RFCExtractPath() + QStringLiteral("/schema.ini");
}

TDD_RelatCardinalityType TExtractorStepSAPBase::SAPCardinalityToRelatCardinality(const QString& ALeft,
                                                                                 const QString& ARight)
{
    const QString l = ALeft.toUpper();
    const QString r = ARight.toUpper();
    if (l == QLatin1String("1")) {
        if (r == QLatin1String("1"))
            return TDD_RelatCardinalityType::dd_relat_cardin_type_E1;
        if (r == QLatin1String("C"))
            return TDD_RelatCardinalityType::dd_relat_cardin_type_1M;
        if (r == QLatin1String("N"))
            return TDD_RelatCardinalityType::dd_relat_cardin_type_Z1;
    }
    return TDD_RelatCardinalityType::dd_relat_cardin_type_ZM;
}

bool TExtractorStepSAPBase::IsRegularSAPName(const QString& AName)
{
    const QString name = RTrimBlanks(AName);
    if (name.isEmpty())
        return false;
    return !QStringLiteral("$%&*-.").contains(name.at(0));
}

QString TExtractorStepSAPBase::PackTypeLenDec(const QString& AType, const QString& ALength, const QString& ADecimals)
{
    return QString(AType).remove(u';') + u';' + ALength + u';' + ADecimals;
}

void TExtractorStepSAPBase::UnpackTypeLenDec(const QString& AText, QString& AType, int& ALength, int& ADecimals)
{
    const QStringList parts = AText.split(u';');
    AType = parts.value(0);
    bool ok = false;
    ALength = parts.value(1).trimmed().toInt(&ok);
    if (!ok)
        ALength = 10;
    ADecimals = parts.value(2).trimmed().toInt(&ok);
    if (!ok)
        ADecimals = 0;
}

void TExtractorStepSAPBase::LimitDescTextsToColumnLength(TEntityObjKW& AEntObj)
{
    const bool utf8 = TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8();
    const bool isTreeNodeDesc = dynamic_cast<TDD_TreeNode_Desc*>(&AEntObj) != nullptr;
    const QString name = AEntObj.Entity()->Name();
    if (!isTreeNodeDesc && !name.endsWith(QLatin1String("_DESC")))
        return;
    for (const char* attr : {"SHORT_DESC", "LONG_DESC"}) {
        if (isTreeNodeDesc && qstrcmp(attr, "LONG_DESC") == 0)
            continue;
        TAttributeLinkObjKW* link = AEntObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(attr));
        if (!link || link->IsNull())
            continue;
        link->SetAsStringLimitedToDomLen(link->AsString(), utf8, 0);
    }
}

void TExtractorStepSAPBase::ApplyLanguageRule(TEntityObjKW& AEntObj) const
{
    TAttributeLinkObjKW* lang = AEntObj.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_LANGUAGE_ID"));
    lang->SetAsString(
        ExtractLanguages().TransformSourceToRepoLanguageID(lang->IsNull() ? QString() : lang->AsString()));
    LimitDescTextsToColumnLength(AEntObj);
}

QString TExtractorStepSAPBase::SourceText(int& APos, const QString& AColumn) const
{
    if (APos < 0)
        APos = SourceDataSet().ColumnIndex(AColumn);
    return SourceDataSet().Text(APos);
}

void TExtractorStepSAPBase::DoSAPExtract(const QString& AFromWhereOrderBy, const std::function<bool()>& ASetBased)
{
    if (SourceSAPViaRFC())
        PrepareRFCFlatFile();
    else {
        SetSourceSQL(QStringLiteral("SELECT ") + SourceSelectList({}) + u' ' + AFromWhereOrderBy);
        if (ASetBased && SetBasedLoadPossible() && ASetBased())
            return;
    }
    ExtractFromSource();
}

// ---- The file way -----------------------------------------------------------------------------------

void TExtractorStepSAPBase::WriteSchemaIni()
{
    const QString file = SchemaIniFileName();
    QString error;
    if (!RemoveFileName(file, error))
        SchemabankError(QStringLiteral("cannot delete ") + file);
    // The extract files are rewritten into UTF-8 (code page 65001), so that no text is cut to the ANSI code page.
    QStringList lines{u'[' + RFCExtractTableName() + u']', QStringLiteral("Format=TabDelimited"),
                      QStringLiteral("TextDelimiter=none"), QStringLiteral("ColNameHeader=False"),
                      QStringLiteral("CharacterSet=65001")};
    for (int i = 0; i < FMapping.size(); ++i) {
        const QString& line = FMapping.at(i);
        const qsizetype eq = line.indexOf(u'=');
        lines << QStringLiteral("Col%1=").arg(i + 1) + QString(line.mid(eq + 1)).replace(u';', u' ');
    }
    TReplacingFile f(file);
    if (!f.Open())
        SchemabankError(f.ErrorString());
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!f.Commit())
        SchemabankError(f.ErrorString());
}

void TExtractorStepSAPBase::NormalizeRFCFlatFile(const QString& AFileName, const QString& AShownName)
{
    const QString temp = AFileName + QStringLiteral("_$$$");
    QString error;
    // A link planted under the temporary name goes itself; the rename below must not fall back to a copy
    // through it.
    if (!RemoveFileName(temp, error))
        SchemabankError(QStringLiteral("Can not delete temporary File ") + temp);
    if (!QFile::rename(AFileName, temp))
        SchemabankError(QStringLiteral("Can not rename File ") + AFileName);
    try {
        NormalizeRFCFlatFileFrom(temp, AFileName, AShownName.isEmpty() ? AFileName : AShownName);
    } catch (...) {
        // Neither the copy nor half a file stays behind a failure.
        QFile::remove(temp);
        throw;
    }
    if (!QFile::remove(temp))
        SchemabankError(QStringLiteral("Can not delete temporary File ") + temp);
}

void TExtractorStepSAPBase::NormalizeRFCFlatFileFrom(const QString& ASource, const QString& AFileName,
                                                     const QString& AShownName)
{
    QFile in;
    OpenAreaFile(in, ASource, AShownName);
    // A byte-order mark at the start is no part of the first value.
    const qint64 start = in.peek(3) == QByteArrayLiteral("\xEF\xBB\xBF") ? 3 : 0;
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // Calls AOnLine with each line that is not empty, its number in the file as written (the line ends CR LF,
    // LF or a lone CR counted) and whether a line end follows it.
    const auto forEachLine = [&](const auto& AOnLine) {
        if (!in.seek(start))
            RaiseAreaFileUnread(in, AShownName);
        QByteArray line;
        qint64 breaks = 0;
        qint64 lineNo = 0;
        char prev = 0;
        char buf[8192];
        for (;;) {
            const qint64 n = in.read(buf, sizeof buf);
            // A read that fails (one that would wait among them) is no end of the file.
            if (n < 0 || ReadFailed(in))
                RaiseAreaFileUnread(in, AShownName);
            if (n == 0)
                break;
            for (qint64 k = 0; k < n; ++k) {
                const char c = buf[k];
                if (c == '\r' || c == '\n') {
                    if (!line.isEmpty())
                        AOnLine(std::exchange(line, {}), lineNo, true);
                    if (c == '\r' || prev != '\r')
                        ++breaks;
                    prev = c;
                    continue;
                }
                prev = c;
                if (line.isEmpty())
                    lineNo = breaks + 1;
                line.append(c);
                if (line.size() > MaxLineBytes)
                    SchemabankError(QStringLiteral("The exported SAP Files do not contain any LineFeeds - Please "
                                                   "check your ") +
                                    exe +
                                    QStringLiteral(" RFC installation (GUI_DOWNLAOD / Parameter WRITE_LF='X') / "
                                                   "current file: ") +
                                    AShownName);
            }
        }
        if (!line.isEmpty())
            AOnLine(std::exchange(line, {}), lineNo, false);
    };
    const auto beyondAscii = [](const QByteArray& ABytes) {
        return std::any_of(ABytes.cbegin(), ABytes.cend(), [](char c) { return (c & 0x80) != 0; });
    };
    // Each line is decoded on its own (one stray byte says nothing about the other lines), unless most of the
    // lines beyond ASCII are not UTF-8: the file was written in Windows-1252, and a line of it whose bytes
    // happen to be valid UTF-8 (C3 A4, an A with tilde and a currency sign) is Windows-1252 too.
    qint64 utf8Lines = 0, ansiLines = 0;
    forEachLine([&](const QByteArray& ALine, qint64, bool) {
        if (beyondAscii(ALine))
            ++(IsValidUTF8(ALine) ? utf8Lines : ansiLines);
    });
    const bool fileIsAnsi = ansiLines > utf8Lines;

    // A new file in place of the name: a link planted there is replaced, never written through.
    TReplacingFile out(AFileName);
    if (!out.Open())
        SchemabankError(out.ErrorString());
    // The lines read as ANSI, by their numbers (up to MaxMalformedLinesNamed), and their count: those that are
    // not UTF-8, and those that are but were read as ANSI with the rest of the file.
    QStringList ansiNamed, utf8AsAnsiNamed;
    qint64 ansiCount = 0, utf8AsAnsiCount = 0;
    qint64 good = 0;
    const qsizetype columns = FMapping.size();
    FMalformedLines = 0;
    // False for a malformed line.
    auto finish = [&](QByteArray bytes, qint64 lineNo) -> bool {
        const bool valid = IsValidUTF8(bytes);
        const bool ansi = !valid || (fileIsAnsi && beyondAscii(bytes));
        if (ansi)
            bytes = StringFromAnsi(bytes).toUtf8();
        qsizetype i = 0;
        while (i < bytes.size() && bytes.at(i) == ' ')
            ++i;
        if (i == bytes.size())
            return true;
        const qsizetype values = bytes.count('\t') + 1;
        if (columns > 0 && values != columns) {
            // Never read as a row: its values would land in the wrong columns or be taken as empty.
            if (++FMalformedLines <= MaxMalformedLinesNamed)
                LogWarning(QStringLiteral("Malformed line %1 of the extract file skipped").arg(lineNo),
                           QStringLiteral("Line %1 of '%2' has %3 values where %4 are expected: ")
                                   .arg(lineNo)
                                   .arg(AShownName)
                                   .arg(values)
                                   .arg(columns) +
                               QuotedStr(QString::fromUtf8(bytes).left(80)));
            return false;
        }
        ++good;
        if (ansi && !valid && ++ansiCount <= MaxMalformedLinesNamed)
            ansiNamed << QString::number(lineNo);
        if (ansi && valid && ++utf8AsAnsiCount <= MaxMalformedLinesNamed)
            utf8AsAnsiNamed << QString::number(lineNo);
        out.write(bytes);
        out.write("\r\n");
        return true;
    };
    bool cutShort = false;
    qint64 lastLineNo = 0;
    forEachLine([&](const QByteArray& ALine, qint64 ALineNo, bool AEnded) {
        lastLineNo = ALineNo;
        cutShort = !finish(ALine, ALineNo) && !AEnded;
    });
    const auto lineList = [](qint64 ACount, const QStringList& ANamed) {
        return (ACount == 1 ? QStringLiteral("line %1 is") : QStringLiteral("lines %1 are"))
            .arg(ANamed.join(QStringLiteral(", ")) + (ACount > ANamed.size() ? QStringLiteral(", ...") : QString()));
    };
    if (ansiCount > 0)
        LogWarning(QStringLiteral("%1 lines of the extract file read as Windows-1252").arg(ansiCount),
                   QStringLiteral("'%1': %2 not UTF-8 and read as Windows-1252")
                       .arg(AShownName, lineList(ansiCount, ansiNamed)));
    if (utf8AsAnsiCount > 0)
        LogWarning(
            QStringLiteral("%1 lines of the extract file read as Windows-1252 with the file").arg(utf8AsAnsiCount),
            QStringLiteral("'%1': %2 valid UTF-8 but read as Windows-1252, as most of the file's lines beyond "
                           "ASCII are not UTF-8")
                .arg(AShownName, lineList(utf8AsAnsiCount, utf8AsAnsiNamed)));
    if (FMalformedLines > 0)
        LogWarning(QStringLiteral("%1 malformed lines of the extract file skipped").arg(FMalformedLines),
                   QStringLiteral("'%1': %2 lines do not have the %3 tab-separated values of the area and were "
                                  "not extracted")
                       .arg(AShownName)
                       .arg(FMalformedLines)
                       .arg(columns));
    // A few malformed lines are the rows' own; a file of which most cannot be read is damaged as a whole, and
    // what could be read of it is no picture of the area.
    const qint64 lines = good + FMalformedLines;
    if (FMalformedLines > 0 && good * 2 < lines)
        SchemabankError(QStringLiteral("The extract file '%1' is damaged: %2 of its %3 lines could not be read")
                            .arg(AShownName)
                            .arg(FMalformedLines)
                            .arg(lines));
    if (cutShort)
        SchemabankError(QStringLiteral("The extract file '%1' is cut short: its last line %2 ends without its "
                                       "values and its line end")
                            .arg(AShownName)
                            .arg(lastLineNo));
    // An area every SAP system fills cannot come empty: the file was emptied or cut before its first line.
    if (lines == 0 && !AreaMayBeEmpty())
        SchemabankError(QStringLiteral("The extract file '%1' is empty: the area %2 cannot be without rows")
                            .arg(AShownName, UniqueStepShortName()));
    if (!out.Commit())
        SchemabankError(out.ErrorString());
}

void TExtractorStepSAPBase::PrepareRFCFlatFile()
{
    const QString txt = RFCExtractFileName();
    const TSAPRFCExtract_SubMode mode = TalvexRepoSetting->SourceSAPRFCExtractSubMode;
    const bool fromLoadFile = mode == TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles;
    if (fromLoadFile) {
        const QString dat = RFCDataFileName();
        if (!QFile::exists(dat))
            SchemabankError(QStringLiteral("Cannot find file '") + dat +
                            QStringLiteral("'\r\nplease check for a valid set of RFC SAP Data Files?"));
        if (IsTestRun()) {
            // The test tells of a load file the real run could not read (a FIFO would keep it waiting).
            {
                QFile f;
                OpenAreaFile(f, dat, dat);
            }
            // An empty table for the test; a new file, so that a link planted under the name is not followed.
            TReplacingFile f(txt);
            if (!f.Open() || !f.Commit())
                SchemabankError(f.ErrorString());
        } else {
            LogInfo(QStringLiteral("SAP export file is found on: ") + dat);
            // Rewritten from the load file straight into a new extract file; the user knows the load file.
            RemoveAreaFileName(txt);
            NormalizeRFCFlatFileFrom(dat, txt, dat);
        }
    } else {
        // The module writes the name as it finds it: a link left there, dangling or not, would take its
        // output elsewhere.
        RemoveAreaFileName(txt);
        const QString funcName = TalvexRepoSetting->SourceSAPRFCFuncName;
        QStringList langs;
        for (const auto& l : ExtractLanguages())
            langs << l->LanguageIDSource + u';';
        const QList<QPair<QString, QString>> params{
            {QStringLiteral("P_EXP_AREA"), UniqueStepShortName()},
            {QStringLiteral("P_EXP_FILE_NAME"), RFCExtractFileName()},
            {QStringLiteral("P_LANGUAGE_LIST"), langs.join(QString())},
            {QStringLiteral("P_TRIAL_MODE"), IsTestRun() ? QStringLiteral("Y") : QStringLiteral("N")}};
        const QString title =
            QStringLiteral("RFC Function Call Area: ") + UniqueStepShortName() + QStringLiteral(" / Output: ") + txt;
        TLogTreeMessageKW* prev = AddChildProcessLogToCurrent(title);
        if (CurrentLogTreeMessage())
            CurrentLogTreeMessage()->UpdateListStatusText(title);
        try {
            if (!RFCCallFunc())
                SchemabankError(QStringLiteral("no SAP RFC connectivity installed"));
            RFCCallFunc()(funcName, params);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("RFC Function Execution failed"),
                     QStringLiteral("Cannot execute the SAP RFC Function: '") + funcName +
                         QStringLiteral("'\r\nError: ") + ErrorMessage(e));
            FinalizeCurrentChildProcessLog(prev);
            throw;
        }
        FinalizeCurrentChildProcessLog(prev);
        if (!QFile::exists(txt))
            SchemabankError(QStringLiteral("Cannot find file '") + txt +
                            QStringLiteral("'\r\ndid the RFC work properly?"));
        if (!IsTestRun())
            NormalizeRFCFlatFile(txt);
    }
    FFileSourceOpen = false;
    try {
        WriteSchemaIni();
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Cannot write the RFC Schema File properly!\r\nError: ") + ErrorMessage(e));
    }
}

// ---- Moving the rows --------------------------------------------------------------------------------

QString TExtractorStepSAPBase::ModeText() const
{
    if (!SourceSAPViaRFC())
        return QStringLiteral("Direct");
    return QStringLiteral("RFC / ") + SAPRFCExtract_SubModeToStr(TalvexRepoSetting->SourceSAPRFCExtractSubMode);
}

QString TExtractorStepSAPBase::SourceTextForMessages() const
{
    if (SourceSAPViaRFC())
        return QStringLiteral("Open: ") + RFCExtractTableName();
    return HasSourceQuery() ? SourceQuery().SQLText().trimmed() : QString();
}

void TExtractorStepSAPBase::OpenSourceDataSet()
{
    try {
        if (SourceSAPViaRFC()) {
            QStringList columns;
            for (const QString& line : FMapping)
                columns << TSAPMappingLine::Parse(line).SourceColumn;
            FSource = std::make_unique<TSAPFlatFileRows>(RFCExtractFileName(), columns, FlatFileNotNullFilterColumn());
        } else {
            if (!HasSourceQuery() || !SourceQuery().Connection())
                SchemabankError(QStringLiteral("no source connection"));
            FSource = std::make_unique<TSAPCursorRows>(SourceQuery().Connection()->Dac(), SourceQuery().SQLText());
        }
    } catch (const std::exception& e) {
        FSource.reset();
        SchemabankError(QStringLiteral("Cannot open source to extract!\r\n") + SourceTextForMessages() +
                        QStringLiteral(" failed\r\nMgs: ") + ErrorMessage(e));
    }
}

void TExtractorStepSAPBase::CloseSourceDataSet()
{
    FSource.reset();
    if (HasSourceQuery())
        SourceQuery().Close();
}

void TExtractorStepSAPBase::ExtractFromSource()
{
    const bool viaRFC = SourceSAPViaRFC();
    const bool exportToFiles = viaRFC && TalvexRepoSetting->SourceSAPRFCExtractSubMode ==
                                             TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles;
    auto removeFiles = [&] {
        if (viaRFC) {
            QFile::remove(RFCExtractFileName());
            QFile::remove(SchemaIniFileName());
        }
    };
    if (!exportToFiles) {
        OpenSourceDataSet();
        try {
            if (!IsTestRun())
                MoveSourceRowsToRepo();
        } catch (...) {
            CloseSourceDataSet();
            removeFiles();
            throw;
        }
        CloseSourceDataSet();
        removeFiles();
    } else if (!IsTestRun()) {
        const QString dat = RFCDataFileName();
        RemoveAreaFileName(dat);
        if (!QFile::rename(RFCExtractFileName(), dat))
            SchemabankError(QStringLiteral("Cannot rename '") + RFCExtractFileName() + QStringLiteral("' to '") + dat +
                            u'\'');
        LogInfo(QStringLiteral("SAP export file is written to: ") + dat);
    }
}

void TExtractorStepSAPBase::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    if (!DropIndexesDuringLoad() || !AEntObj)
        return;
    LogInfo(QStringLiteral("Drop Indexes"));
    try {
        TEnt::SQLDropAllButPKIndexes(*AEntObj, &RepoConnection());
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Failed to drop the indexes"), ErrorMessage(e));
    }
}

void TExtractorStepSAPBase::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    if (DropIndexesDuringLoad() && AEntObj)
        RecreateIndexes(*AEntObj);
}

void TExtractorStepSAPBase::RecreateIndexes(TEntityObjKW& AEntObj)
{
    LogInfo(QStringLiteral("Recreate Indexes"));
    try {
        TEnt::SQLCreateAllButPKIndexes(AEntObj, &RepoConnection());
        return;
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Failed to create the indexes"), ErrorMessage(e));
    }
    QThread::sleep(10);
    try {
        TEnt::SQLDropAllButPKIndexes(AEntObj, &RepoConnection());
    } catch (const std::exception&) {
        // The second creation below tells whether the table is usable.
    }
    try {
        TEnt::SQLCreateAllButPKIndexes(AEntObj, &RepoConnection());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Failed to create the indexes"), ErrorMessage(e));
        throw;
    }
}

void TExtractorStepSAPBase::RecreateIndexesAfterFailure(TEntityObjKW& AEntObj) noexcept
{
    // Created before anything is logged: a log entry may raise the user's stop once more. Some may exist
    // already (the stop came while they were dropped or created again): all go, then all come back.
    QString error;
    try {
        TEnt::SQLDropAllButPKIndexes(AEntObj, &RepoConnection());
    } catch (const std::exception&) {
        // The creation below tells whether the table has its indexes.
    }
    try {
        TEnt::SQLCreateAllButPKIndexes(AEntObj, &RepoConnection());
    } catch (const std::exception& e) {
        error = ErrorMessage(e);
    }
    try {
        if (error.isEmpty())
            LogInfo(QStringLiteral("Recreate Indexes"));
        else
            LogWarning(QStringLiteral("Failed to create the indexes"), error);
    } catch (...) {
        // The step's own error is the one to report.
    }
}

void TExtractorStepSAPBase::MoveSourceRowsToRepo()
{
    struct TBinding
    {
        TAttributeLinkObjKW* Link;
        int Column;
        bool Text;
    };
    std::unique_ptr<TEntityObjKW> obj;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> stmts;
    std::vector<TBinding> bindings;
    QString table;
    bool indexesDropped = false;
    auto cleanup = [&] {
        stmts.reset();
        bindings.clear();
        obj.reset();
        AfterMoveCleanup();
    };
    try {
        TSAPSourceRows& src = SourceDataSet();
        obj = CreatePreparedRepoEntityObj();
        if (obj) {
            table = obj->Entity()->Name();
            int min = 0, max = 0;
            ParamArraySizes(min, max);
            stmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), min, max);
            BindParamArrayErrors(*stmts);
            for (const QString& line : FMapping) {
                const TSAPMappingLine m = TSAPMappingLine::Parse(line);
                if (m.RepoAttr == QLatin1String("?"))
                    continue;
                TAttributeLinkObjKW* link = obj->GetAttributeLinkObjByAttrLinkName(m.RepoAttr);
                bindings.push_back({link, src.ColumnIndex(m.SourceColumn), IsTextAttr(*link)});
            }
        }
        // Set first: a stop may come from the log entry in the middle of the dropping.
        indexesDropped = DropIndexesDuringLoad() && obj;
        BeforeMoveLoop(obj.get());
        qint64 count = 0;
        while (!src.Eof() && !IsTerminated()) {
            ++count;
            if (count % StatusEvery == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("current record No: ") +
                                                              QString::number(count));
            if (obj) {
                obj->ClearAllAttrValues();
                for (const TBinding& b : bindings) {
                    const QVariant v = src.Value(b.Column);
                    if (v.isNull())
                        b.Link->Clear();
                    else if (b.Text)
                        b.Link->SetAsStringLimitedToDomLen(RTrimBlanks(v.toString()), false, 0);
                    else
                        b.Link->SetAsVariant(v);
                }
            }
            bool skip = false;
            MapSourceRow(obj.get(), skip, stmts.get());
            if (!skip) {
                if (obj)
                    stmts->DBWriteDirect(*obj, TEntityObjDBWriteMode::objdbInsert);
                AfterRowWritten(obj.get());
            }
            src.Next();
        }
        if (stmts)
            stmts->ParamArrayApplyPendingExecutes();
        LogInfo(table.isEmpty()
                    ? QString::number(count) + QStringLiteral(" records extracted")
                    : table + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" records extracted"));
        AfterMoveLoop(obj.get());
        indexesDropped = false;
        if (obj)
            LogRepoRecordCount(*obj);
        if (CurrentLogTreeMessage())
            CurrentLogTreeMessage()->UpdateListStatusText({});
    } catch (const std::exception& e) {
        if (stmts)
            stmts->ParamArrayDiscardPendingExecutes(QStringLiteral("the step failed"));
        // A stop or failure in the middle of the load must not leave the table without its indexes.
        if (indexesDropped)
            RecreateIndexesAfterFailure(*obj);
        cleanup();
        SchemabankError(QStringLiteral("Extract failed!\r\nMode: ") + ModeText() + QStringLiteral("\r\nSource: ") +
                        SourceTextForMessages() + QStringLiteral("\r\nTarget: ") + table + QStringLiteral("\r\nMgs: ") +
                        ErrorMessage(e));
    }
    cleanup();
}

// ---- Loads in one statement --------------------------------------------------------------------------

namespace {

const QString RepoSourceAlias = QStringLiteral("talvex_source");

} // namespace

bool TExtractorStepSAPBase::SetBasedLoadPossible() const
{
    return SetBasedWays() && !SourceSAPViaRFC() && !IsTestOrExportSourceFileRun() && SourceFileAttachable();
}

bool TExtractorStepSAPBase::AttachSourceToRepo()
{
    const QString fallback =
        QStringLiteral("The source cannot be read in the repository; the rows are moved one by one");
    if (!AttachSourceFileToRepo(RepoSourceAlias, fallback))
        return false;
    FRepoSourcePrefix = RepoSourceAlias + u'.';
    return true;
}

void TExtractorStepSAPBase::DetachSourceFromRepo() noexcept
{
    if (FRepoSourcePrefix.isEmpty())
        return;
    FRepoSourcePrefix.clear();
    try {
        ExecRepoSQL(QStringLiteral("DETACH DATABASE ") + RepoSourceAlias);
    } catch (const std::exception&) {
        // Detached with the connection at the latest; nothing of the step depends on it.
    }
}

void TExtractorStepSAPBase::MoveRepoRowsToRepo(const QString& ASQL)
{
    try {
        FSource = std::make_unique<TSAPCursorRows>(RepoConnection().Dac(), ASQL);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Cannot open source to extract!\r\n") + ASQL + QStringLiteral(" failed\r\nMgs: ") +
                        ErrorMessage(e));
    }
    try {
        MoveSourceRowsToRepo();
    } catch (...) {
        FSource.reset();
        throw;
    }
    FSource.reset();
}

std::unique_ptr<TEntityObjKW> TExtractorStepSAPBase::CreatePreparedRepoEntityObj() const
{
    std::unique_ptr<TEntityObjKW> obj = CreateRepoEntityObj();
    if (!obj)
        return obj;
    obj->SetAllAttrInActive();
    obj->SetAllRequiredAttrActive();
    for (const QString& line : FMapping) {
        const TSAPMappingLine m = TSAPMappingLine::Parse(line);
        if (m.RepoAttr == QLatin1String("?"))
            continue;
        TAttributeLinkObjKW* link = obj->GetAttributeLinkObjByAttrLinkName(m.RepoAttr);
        if (!link)
            SchemabankError(
                QStringLiteral("TExtractorStepSAPBase.CreateRepoEntityToSourcePrepList: oAttrLObj not hooked!"));
        link->SetActive(true);
    }
    return obj;
}

void TExtractorStepSAPBase::FinishSetBasedLoad(TEntityObjKW& AEntObj, qint64 ACount)
{
    LogInfo(AEntObj.Entity()->Name() + QStringLiteral(": ") + QString::number(ACount) +
            QStringLiteral(" records extracted"));
    AfterMoveLoop(&AEntObj);
    LogRepoRecordCount(AEntObj);
    AfterMoveCleanup();
}

// ---- TExtractorSAPBase ------------------------------------------------------------------------------

bool TExtractorSAPBase::NeedsSourceDBConnection() const
{
    return !TExtractorStepSAPBase::SourceSAPViaRFC();
}

bool TExtractorSAPBase::DoSourceConnectionCheck(QString& AErrorString, bool AForceTest)
{
    if (!TExtractorBase::DoSourceConnectionCheck(AErrorString, AForceTest))
        return false;
    if (!TExtractorStepSAPBase::SourceSAPViaRFC())
        return true;
    if (!TalvexRepoSetting->SourceSAPRFCExtractPathCheck(AErrorString))
        return false;
    const TSAPRFCExtract_SubMode mode = TalvexRepoSetting->SourceSAPRFCExtractSubMode;
    if (mode == TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles && !AForceTest)
        return true;
    try {
        ConnectSAPRFC();
        DisconnectSAPRFC();
        return true;
    } catch (const std::exception& e) {
        DisconnectSAPRFC();
        AErrorString = ErrorMessage(e);
        return false;
    }
}

void TExtractorSAPBase::BeforeRun()
{
    TExtractorBase::BeforeRun();
    FUsedDataElementsKept = false;
    if (TExtractorStepSAPBase::SourceSAPViaRFC() && ExtractorSteps().RequestSourceConnectionCheck() &&
        TalvexRepoSetting->SourceSAPRFCExtractSubMode != TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles)
        ConnectSAPRFC();
}

void TExtractorSAPBase::AfterRun()
{
    if (FUsedDataElementsKept) {
        FUsedDataElementsKept = false;
        try {
            TADxQueryKW q;
            q.SetConnection(&RepoConnection());
            q.SetSQLText(QStringLiteral("DROP TABLE IF EXISTS temp.talvex_used"));
            q.ExecSQL();
        } catch (const std::exception&) {
            // Temporary tables go with the connection.
        }
    }
    if (TExtractorStepSAPBase::SourceSAPViaRFC())
        DisconnectSAPRFC();
    TExtractorBase::AfterRun();
}

void TExtractorSAPBase::BeforeStep(TExtractorStepBase* AStep, bool& AContinue)
{
    TExtractorBase::BeforeStep(AStep, AContinue);
    // The reorganisation step is known by its caption: its class may live elsewhere.
    if (TExtractorStepSAPBase::SourceSAPViaRFC() && AStep &&
        AStep->DescriptionText() == QLatin1String("Reorganisation of Repository after Extract")) {
        DisconnectSAPRFC();
        if (IsExportSourceToFilesRun())
            AContinue = false;
    }
}

bool TExtractorSAPBase::IsExportSourceToFilesRun() const
{
    return TExtractorStepSAPBase::SourceSAPViaRFC() &&
           TalvexRepoSetting->SourceSAPRFCExtractSubMode == TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles;
}

void TExtractorSAPBase::ConnectSAPRFC()
{
    // The hook raises the logon's and the version check's own texts, and wraps only a failing preparation
    // of the function in "RFC-Connect failed: Cannot access the RFC-Function".
    if (!RFCConnectFunc())
        SchemabankError(QStringLiteral("RFC-Connect failed: no SAP RFC connectivity installed"));
    RFCConnectFunc()(true);
    FSAPRFCConnected = true;
}

void TExtractorSAPBase::DisconnectSAPRFC()
{
    if (!FSAPRFCConnected)
        return;
    FSAPRFCConnected = false;
    if (RFCConnectFunc())
        RFCConnectFunc()(false);
}
