/*
 * Connection strings are cut into items by one scanner, and the parser, the password remover and
 * the credential check are all built on it, so they agree on where quotes, braces and semicolons
 * end a value. A definition is made from the parsed items: the provider picks the driver id, which
 * then decides whether the Qt target is a file, a database name or an ODBC string put together
 * from the items. Without a provider the text goes to ODBC as written. Reading a definition file
 * yields such a string and writing stores one; neither takes its items apart. No changing state is
 * kept between calls.
 */
#include "dac/DacConnectionDef.h"

#include "Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// An item with its place in the text, so that an item can be cut out leaving the rest as written.
struct RawItem
{
    qsizetype Begin = 0;      // first character of the key
    qsizetype End = 0;        // past the ";" that ends the item (or the end of the text)
    qsizetype ValueBegin = 0; // the value as written, quotes or braces included
    qsizetype ValueEnd = 0;
    QString Key;
    // For a quoted value the quotes are gone and doubled quotes are single; a braced value keeps
    // its braces and any doubled "}".
    QString Value;
    QChar Quote; // '"' or '\'' when the value was quoted
};

// The offsets index into the string as passed, so they hold only while that string is unchanged.
// For a=b;c="x;y" the first item spans 0 to 4 with its value at 2 to 3, and the second spans 4 to
// 11 with its value, quotes included, at 6 to 11.
QList<RawItem> Scan(const QString& s)
{
    QList<RawItem> items;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        RawItem it;
        it.Begin = i;
        // A ";" before any "=" also ends the key, so a bare word becomes an item with an empty
        // value.
        while (i < n && s[i] != u'=' && s[i] != u';')
            ++i;
        it.Key = s.mid(it.Begin, i - it.Begin).trimmed();
        if (i < n && s[i] == u'=') {
            ++i;
            // Blanks are skipped first so that a quote or brace after them is still seen as the
            // opening one.
            while (i < n && s[i] == u' ')
                ++i;
            it.ValueBegin = i;
            if (i < n && (s[i] == u'"' || s[i] == u'\'')) {
                const QChar q = s[i++];
                it.Quote = q;
                QString v;
                while (i < n) {
                    if (s[i] == q) {
                        // A doubled quote is one literal quote and the value goes on; a single one
                        // ends it. A missing closing quote lets the value run to the end of the
                        // text.
                        if (i + 1 < n && s[i + 1] == q) {
                            v += q;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    v += s[i++];
                }
                it.Value = v;
                // Set before the skip to ";", so that replacing the value leaves whatever stands
                // between the closing quote and the ";" in place.
                it.ValueEnd = i;
                while (i < n && s[i] != u';')
                    ++i;
            } else if (i < n && s[i] == u'{') {
                // ODBC braces: a doubled "}" stands for one and does not end the value.
                ++i;
                // This loop only finds the closing brace, so that a ";" inside does not end the
                // item: DRIVER={a;b} is one item. The value is copied afterwards, as written.
                while (i < n) {
                    if (s[i] == u'}') {
                        if (i + 1 < n && s[i + 1] == u'}') {
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    ++i;
                }
                while (i < n && s[i] != u';')
                    ++i;
                it.ValueEnd = i;
                it.Value = s.mid(it.ValueBegin, i - it.ValueBegin).trimmed();
            } else {
                while (i < n && s[i] != u';')
                    ++i;
                it.ValueEnd = i;
                it.Value = s.mid(it.ValueBegin, i - it.ValueBegin).trimmed();
            }
        } else {
            // Without "=" the value is an empty range where the key ended, which keeps the offsets
            // valid.
            it.ValueBegin = it.ValueEnd = i;
        }
        if (i < n)
            ++i; // the ";"
        it.End = i;
        // Empty pieces, as from ";;" or blanks after the last ";", are dropped; an item without a
        // key is kept when it has a value.
        if (!it.Key.isEmpty() || !it.Value.isEmpty())
            items.append(it);
    }
    return items;
}

bool IsPasswordKey(const QString& AKey)
{
    // The blank in the suffix matters: "Database Password" counts as a password key, "MyPassword"
    // does not.
    const QString k = AKey.trimmed().toLower();
    return k == u"pwd" || k == u"password" || k.endsWith(u" password");
}

QString Quoted(const QString& AValue, QChar AQuote)
{
    // Doubling the quote inside the value is what Scan undoes, so a"b becomes "a""b" and reads
    // back as a"b. The copy is needed because replace changes its string in place.
    const QString q(AQuote);
    return q + QString(AValue).replace(q, q + q) + q;
}

// An ODBC value: braced when it holds a ";" (ODBC has no quoting).
QString OdbcValue(const QString& AValue)
{
    // A value that already starts with "{" goes through unchanged, so it is not braced twice; a;b
    // becomes {a;b}.
    return AValue.contains(u';') && !AValue.startsWith(u'{') ? u'{' + AValue + u'}' : AValue;
}

struct ProviderRule
{
    const char* Pattern; // provider without version, upper case; a trailing "*" matches any rest
    const char* DriverID;
};

// Searched from the top, and the first match wins. Patterns must be in upper case, because the
// provider is upper-cased before it is compared.
const ProviderRule ProviderRules[] = {
    {"SQLITE", "SQLite"},       {"MSDASQL", "ODBC"},       {"ORAOLEDB.ORACLE", "Ora"},
    {"MSDAORA", "Ora"},         {"SQLOLEDB", "MSSQL"},     {"SQLNCLI*", "MSSQL"},
    {"MSOLEDBSQL", "MSSQL"},    {"SAOLEDB*", "ASA"},       {"ASAPROV*", "ASA"},
    {"IBMDADB2*", "DB2"},       {"DB2OLEDB", "DB2"},       {"MICROSOFT.JET.OLEDB*", "MSAcc"},
    {"MICROSOFT.ACE.OLEDB*", "MSAcc"}, {"FIREBIRD*", "IB"},       {"INTERBASE*", "IB"},
    {"LCPI.IBPROVIDER*", "IB"},  {"IBPROVIDER*", "IB"},
};

// Only the last ".<digits>" is cut off. "SQLNCLI11.1" becomes "SQLNCLI11" and matches "SQLNCLI*";
// "Microsoft.ACE.OLEDB.12.0" still ends in ".12", which is why its pattern needs the "*". An
// unknown provider gives an empty string, which the caller turns into an exception.
QString DriverIDOfProvider(const QString& AProvider)
{
    static const QRegularExpression version(QStringLiteral(R"(\.\d+$)"));
    QString p = AProvider.trimmed().toUpper();
    p.remove(version);
    for (const ProviderRule& r : ProviderRules) {
        const QString pat = QLatin1String(r.Pattern);
        if (pat.endsWith(u'*') ? p.startsWith(pat.chopped(1)) : p == pat)
            return QLatin1String(r.DriverID);
    }
    return {};
}

// A SQLite file named by a relative path lies in the program's folder (where the shipped definitions name
// their samples from), else in the installed data folder beside it, never in whatever the working folder is;
// a full path and the names SQLite reads itself (":memory:", "file:" URIs) stay as they are.
QString SQLiteFileOfProgram(const QString& AName)
{
    // Without an application object there is no program folder to resolve against, so the name is
    // returned as given.
    if (AName.isEmpty() || AName.startsWith(u':') || AName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
        !QDir::isRelativePath(AName) || !QCoreApplication::instance())
        return AName;
    // A backslash is not a separator on every platform, so it is changed before the folders are
    // joined.
    const QString name = QString(AName).replace(u'\\', u'/');
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = QDir::cleanPath(folder + u'/' + name);
    const QString installed = QDir::cleanPath(folder + QStringLiteral("/../share/talvex/") + name);
    // The installed file is chosen only when it exists and the one beside the program does not.
    // When neither exists the result is the path beside the program.
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

} // namespace

QList<DacConnectionItem> DacParseConnectionString(const QString& AConnectionString)
{
    QList<DacConnectionItem> out;
    for (const RawItem& it : Scan(AConnectionString))
        out.append({it.Key, it.Value});
    return out;
}

QString DacBuildConnectionString(const QList<DacConnectionItem>& AItems)
{
    QStringList parts;
    for (const DacConnectionItem& it : AItems) {
        const QString& v = it.second;
        // A value with ";" would be split when read back, and one starting with a quote would lose
        // it, so both are quoted: x;y becomes "x;y". A value starting with "{" is taken as braced
        // already.
        const bool quote = (v.contains(u';') || v.startsWith(u'"') || v.startsWith(u'\'')) && !v.startsWith(u'{');
        parts << it.first + u'=' + (quote ? Quoted(v, u'"') : v);
    }
    return parts.join(u';');
}

// An absent key and a key with an empty value give the same result, so callers can only test for
// "nothing usable".
QString DacConnectionItemValue(const QList<DacConnectionItem>& AItems, const QString& AKey)
{
    for (const DacConnectionItem& it : AItems)
        if (it.first.compare(AKey, Qt::CaseInsensitive) == 0)
            return it.second;
    return {};
}

QString DacStripPassword(const QString& AConnectionString)
{
    QString s = AConnectionString;
    const QList<RawItem> items = Scan(AConnectionString);
    // Goes from the last item to the first, so that a cut or replacement does not shift the
    // offsets of the items still to come.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (IsPasswordKey(it->Key)) {
            // The range includes the ";" after the item: UID=u;PWD=s;DSN=d becomes UID=u;DSN=d.
            // When the password is last, the ";" before it stays.
            s.remove(it->Begin, it->End - it->Begin);
        } else if (!it->Quote.isNull() && it->Value.contains(u'=')) {
            // The nested string is cleaned by the same function and quoted again with its own
            // quote character. It is written back only when something was removed, so other text
            // keeps its exact spelling.
            const QString inner = DacStripPassword(it->Value);
            if (inner != it->Value)
                s.replace(it->ValueBegin, it->ValueEnd - it->ValueBegin, Quoted(inner, it->Quote));
        } else if (it->Value.startsWith(u'{') && it->Value.endsWith(u'}') && it->Value.contains(u'=')) {
            // Nested items in ODBC braces (extended properties written as "{DSN=d;PWD=s}").
            const QString braced = it->Value.mid(1, it->Value.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
            // The doubled "}" was made single before this call, since the inner string must be
            // scanned in its plain form; it is doubled again when put back.
            const QString inner = DacStripPassword(braced);
            if (inner != braced)
                s.replace(it->ValueBegin, it->ValueEnd - it->ValueBegin,
                          u'{' + QString(inner).replace(u'}', QStringLiteral("}}")) + u'}');
        }
    }
    return s;
}

bool DacNamesCredentials(const QString& AConnectionString)
{
    // The key alone decides, so "PWD=" with no value also counts.
    for (const RawItem& it : Scan(AConnectionString)) {
        const QString key = it.Key.trimmed().toLower();
        if (IsPasswordKey(key) || key == u"user id" || key == u"uid")
            return true;
        QString inner = it.Value;
        if (it.Quote.isNull() && inner.startsWith(u'{') && inner.endsWith(u'}'))
            inner = inner.mid(1, inner.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
        // Descends into every value with an "=", unquoted ones too. The recursion ends because a
        // value is always shorter than the string it came from.
        if (inner.contains(u'=') && DacNamesCredentials(inner))
            return true;
    }
    return false;
}

bool DacPersistsPassword(const QString& AConnectionString)
{
    // Only the word "true" counts; a missing item compares as empty and gives false.
    return DacConnectionItemValue(DacParseConnectionString(AConnectionString), QStringLiteral("Persist Security Info"))
               .compare(u"true", Qt::CaseInsensitive)
           == 0;
}

DacConnectionDef DacConnectionDef::FromConnectionString(const QString& AName, const QString& AConnectionString)
{
    const QList<DacConnectionItem> items = DacParseConnectionString(AConnectionString);
    if (items.isEmpty())
        throw Exception(QStringLiteral("The connection definition '%1' is empty").arg(AName));
    // The second name is tried when the first is absent or empty, so "User ID" wins over "UID"
    // when both have a value.
    auto value = [&](const char* a, const char* b = nullptr) {
        QString v = DacConnectionItemValue(items, QLatin1String(a));
        if (v.isEmpty() && b)
            v = DacConnectionItemValue(items, QLatin1String(b));
        return v;
    };
    DacConnectionDef d;
    d.Name = AName;
    d.ConnectionString = AConnectionString;
    d.UserName = value("User ID", "UID");
    d.Password = value("Password", "PWD");
    const QString provider = value("Provider");
    const QString dataSource = value("Data Source");
    if (provider.isEmpty()) {
        if (value("DRIVER").isEmpty() && value("DSN").isEmpty())
            throw Exception(QStringLiteral("The connection definition '%1' names neither a provider nor an ODBC "
                                           "driver or data source")
                                .arg(AName));
        d.DriverID = QStringLiteral("ODBC");
        d.QtDriver = QStringLiteral("QODBC");
        // The driver gets the whole string, credentials included, and does its own parsing.
        // Database below is only the name taken from it, with the DSN as last choice.
        d.QtDatabaseName = AConnectionString;
        d.Database = value("Database", "DBQ");
        if (d.Database.isEmpty())
            d.Database = value("DSN");
        return d;
    }
    d.DriverID = DriverIDOfProvider(provider);
    if (d.DriverID.isEmpty())
        throw Exception(QStringLiteral("The provider '%1' of the connection definition '%2' is not supported")
                            .arg(provider, AName));
    if (d.DriverID == u"SQLite") {
        d.QtDriver = QStringLiteral("QSQLITE");
        // Both fields get the resolved path, so the name shown is the file that is opened.
        d.Database = SQLiteFileOfProgram(dataSource.isEmpty() ? value("Database") : dataSource);
        d.QtDatabaseName = d.Database;
        return d;
    }
    if (d.DriverID == u"IB") {
        // The client library takes the server, port and file as one name: "host/port:path".
        d.QtDriver = QStringLiteral("QIBASE");
        d.Database = dataSource.isEmpty() ? value("Database") : dataSource;
        d.QtDatabaseName = d.Database;
        return d;
    }
    d.QtDriver = QStringLiteral("QODBC");
    QList<DacConnectionItem> odbc;
    const QString extended = value("Extended Properties");
    // With extended properties the ODBC items come from that nested string, and "Data Source" does
    // not go into the target. In the other cases the data source becomes the DSN.
    if (d.DriverID == u"ODBC" && !extended.isEmpty()) {
        odbc = DacParseConnectionString(extended);
    } else {
        odbc.append({QStringLiteral("DSN"), dataSource});
        const QString catalog = value("Initial Catalog");
        if (!catalog.isEmpty())
            odbc.append({QStringLiteral("DATABASE"), catalog});
    }
    // A UID or PWD already given in the extended properties stays, and the outer one is not added
    // beside it.
    if (!d.UserName.isEmpty() && DacConnectionItemValue(odbc, QStringLiteral("UID")).isEmpty())
        odbc.append({QStringLiteral("UID"), d.UserName});
    if (!d.Password.isEmpty() && DacConnectionItemValue(odbc, QStringLiteral("PWD")).isEmpty())
        odbc.append({QStringLiteral("PWD"), d.Password});
    QStringList parts;
    for (const DacConnectionItem& it : odbc)
        parts << it.first + u'=' + OdbcValue(it.second);
    // Provider=SQLOLEDB;Data Source=srv;Initial Catalog=db;User ID=u;Password=p gives
    // DSN=srv;DATABASE=db;UID=u;PWD=p.
    d.QtDatabaseName = parts.join(u';');
    d.Database = value("Initial Catalog");
    if (d.Database.isEmpty())
        d.Database = DacConnectionItemValue(odbc, QStringLiteral("Database"));
    if (d.Database.isEmpty())
        d.Database = dataSource.isEmpty() ? DacConnectionItemValue(odbc, QStringLiteral("DSN")) : dataSource;
    // The parser keeps braces, which the ODBC string needs but a plain name does not.
    if (d.Database.startsWith(u'{') && d.Database.endsWith(u'}'))
        d.Database = d.Database.mid(1, d.Database.size() - 2);
    // Fills in credentials found only in the extended properties. The ODBC string is finished by
    // now and already holds them.
    if (d.UserName.isEmpty())
        d.UserName = DacConnectionItemValue(odbc, QStringLiteral("UID"));
    if (d.Password.isEmpty())
        d.Password = DacConnectionItemValue(odbc, QStringLiteral("PWD"));
    return d;
}

// Covers ConnectionString only; QtDatabaseName may carry a PWD item and must not be shown in its
// place.
QString DacConnectionDef::SafeConnectionString() const { return DacStripPassword(ConnectionString); }

QString DacReadUdlFile(const QString& AFileName)
{
    // A connection definition that is not found has no file name: said here, not by the file system's
    // warning on the console.
    if (AFileName.isEmpty())
        throw Exception(QStringLiteral("Cannot read the connection definition: no file name was given"));
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the file %1: %2").arg(AFileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else {
        // Stateless makes a sequence cut off at the end of the file count as an error instead of
        // waiting for more input; the system encoding is then tried.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        if (utf8.hasError())
            text = QStringDecoder(QStringDecoder::System)(bytes);
    }
    bool inSection = false;
    // "\r\n" must come first in the pattern, or each such line end would split twice.
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(u"[oledb]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The first Provider line in the section decides. Everything after its first "=" is kept,
        // so "Provider=SQLOLEDB.1;Data Source=srv" comes back whole.
        if (eq > 0 && line.left(eq).trimmed().compare(u"Provider", Qt::CaseInsensitive) == 0) {
            const QString value = line.mid(eq + 1).trimmed();
            return value.isEmpty() ? QString() : QStringLiteral("Provider=") + value;
        }
    }
    return {};
}

void DacWriteUdlFile(const QString& AFileName, const QString& AConnectionString)
{
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                         + AConnectionString + QStringLiteral("\r\n");
    // The length is given explicitly for the two marker bytes. Each UTF-16 unit follows with its
    // low byte first, so "A" is written as 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    // A definition may keep a password: only its owner may read it.
    QSaveFile f(AFileName);
    // The order matters: permissions are narrowed before any text is written, and commit puts the
    // new file in place only after a complete write. If a step fails, an existing file keeps its
    // old content.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(AFileName, f.errorString()));
}
