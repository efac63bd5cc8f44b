// Connection strings and ".udl" definition files. A connection string from outside is parsed, mapped to
// a driver and stripped of its password; a password item must never survive the stripping.
//
// Input: a mode byte (even: a connection string in UTF-8; odd: the bytes of a .udl file), then the text.
#include "FuzzSupport.h"
#include "dac/DacConnectionDef.h"

#include <exception>

namespace {

bool IsPasswordKey(const QString& AKey)
{
    const QString k = AKey.trimmed();
    return k.compare(u"Password", Qt::CaseInsensitive) == 0 || k.compare(u"PWD", Qt::CaseInsensitive) == 0 ||
           k.endsWith(QStringLiteral(" Password"), Qt::CaseInsensitive);
}

void CheckConnectionString(const QString& AText)
{
    const QList<DacConnectionItem> items = DacParseConnectionString(AText);
    DacBuildConnectionString(items);
    DacConnectionItemValue(items, QStringLiteral("Provider"));
    DacPersistsPassword(AText);
    for (const DacConnectionItem& item : DacParseConnectionString(DacStripPassword(AText)))
        if (IsPasswordKey(item.first))
            std::abort(); // a password left in a text that may be shown or traced
    try {
        const DacConnectionDef def = DacConnectionDef::FromConnectionString(QStringLiteral("FUZZ"), AText);
        for (const DacConnectionItem& item : DacParseConnectionString(def.SafeConnectionString()))
            if (IsPasswordKey(item.first))
                std::abort();
    } catch (const std::exception&) {
    }
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const char* strings[] = {
        "Provider=SQLite;Data Source=/tmp/repo.db;Persist Security Info=False",
        "Provider=MSDASQL.1;Password=secret;User ID=me;Extended Properties=\"DSN=x;PWD=y;UID=me\"",
        "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=TALVEX;Data Source=srv",
        "Provider=OraOLEDB.Oracle.1;Password='a;b';User ID=scott;Data Source=ORCL",
        "DRIVER={SQLite3};DATABASE=/tmp/x.db;PWD={p;w}",
        "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=c:\\x.mdb;Jet OLEDB:Database Password=z",
    };
    int n = 0;
    for (const char* s : strings) {
        SaveFile(QStringLiteral("%1/string%2").arg(ADir).arg(++n), QByteArray(1, '\0') + QByteArray(s));
        const QString udl = ScratchFile("udl");
        DacWriteUdlFile(udl, QString::fromUtf8(s));
        SaveFile(QStringLiteral("%1/udl%2").arg(ADir).arg(n), QByteArray(1, '\1') + LoadFile(udl));
        QFile::remove(udl);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = talvex::fuzz::Bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        CheckConnectionString(QString::fromUtf8(rest));
        return 0;
    }
    const QString udl = talvex::fuzz::InputFile("udl", data + 1, size - 1);
    try {
        const QString text = DacReadUdlFile(udl);
        if (!text.isEmpty())
            CheckConnectionString(text);
    } catch (const std::exception&) {
    }
    return 0;
}
