/*
 * Checks how connection strings become driver settings, how passwords are stripped from them, how
 * they are stored in UDL files, and how column types are recognised and remapped. No database is
 * opened: the tests feed text or type codes to the functions and compare the resulting values.
 * Larger input sets are parameterised tables whose PrintTo functions make a failing row readable.
 * The only outside state is temporary files and, in one test, Qt's message handler, which is put
 * back afterwards.
 */
#include "Exception.h"
#include "dac/DacConnectionDef.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

namespace {

struct DefCase
{
    const char* connectionString;
    const char* driverID;
    const char* qtDriver;
    // The text handed to Qt's driver: a file path for SQLite, host and path for Firebird, and a
    // full ODBC string for QODBC. The database field below holds only the target itself.
    const char* qtDatabaseName;
    const char* database;
    const char* user;
};

void PrintTo(const DefCase& c, std::ostream* os) { *os << c.connectionString; }

class DacConnectionDefMapping : public ::testing::TestWithParam<DefCase>
{
};

TEST_P(DacConnectionDefMapping, MapsProviderToDriverAndTarget)
{
    const DefCase& c = GetParam();
    const DacConnectionDef d = DacConnectionDef::FromConnectionString("X", QString::fromUtf8(c.connectionString));
    EXPECT_EQ(d.DriverID, QString::fromUtf8(c.driverID));
    EXPECT_EQ(d.QtDriver, QString::fromUtf8(c.qtDriver));
    EXPECT_EQ(d.QtDatabaseName, QString::fromUtf8(c.qtDatabaseName));
    EXPECT_EQ(d.Database, QString::fromUtf8(c.database));
    EXPECT_EQ(d.UserName, QString::fromUtf8(c.user));
}

// For the rows using QODBC with an OLE DB provider, the string is rebuilt from its parts: User
// ID=scott, Password=tiger and Data Source=ORCL become "DSN=ORCL;UID=scott;PWD=tiger". Text that
// is already ODBC, whether bare or in Extended Properties, passes through unchanged. Version
// suffixes such as ".1" do not affect the choice, and a semicolon inside braces belongs to the
// value, as in {/tmp/a;b.db}.
INSTANTIATE_TEST_SUITE_P(
    Providers, DacConnectionDefMapping,
    ::testing::Values(
        DefCase{"Provider=SQLite;Data Source=/tmp/repo.db", "SQLite", "QSQLITE", "/tmp/repo.db", "/tmp/repo.db", ""},
        DefCase{"Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER={SQLite3};Database={/tmp/a;b.db}\"",
                "ODBC", "QODBC", "DRIVER={SQLite3};Database={/tmp/a;b.db}", "/tmp/a;b.db", ""},
        DefCase{"Provider=OraOLEDB.Oracle.1;Password=tiger;User ID=scott;Data Source=ORCL", "Ora", "QODBC",
                "DSN=ORCL;UID=scott;PWD=tiger", "ORCL", "scott"},
        DefCase{"Provider=SQLNCLI11.1;Integrated Security=SSPI;Initial Catalog=TALVEX;Data Source=srv\\inst", "MSSQL",
                "QODBC", "DSN=srv\\inst;DATABASE=TALVEX", "TALVEX", ""},
        DefCase{"Provider=IBMDADB2.DB2COPY1;Data Source=SAMPLE;User ID=db2", "DB2", "QODBC", "DSN=SAMPLE;UID=db2",
                "SAMPLE", "db2"},
        DefCase{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb", "MSAcc", "QODBC", "DSN=c:\\x.mdb",
                "c:\\x.mdb", ""},
        DefCase{"DRIVER={SQLite3};Database=/tmp/s.db;UID=u", "ODBC", "QODBC", "DRIVER={SQLite3};Database=/tmp/s.db;UID=u",
                "/tmp/s.db", "u"},
        DefCase{"Provider=Firebird;Data Source=127.0.0.1/3051:/srv/fb/talvex.fdb;User ID=SYSDBA;Password=pw", "IB",
                "QIBASE", "127.0.0.1/3051:/srv/fb/talvex.fdb", "127.0.0.1/3051:/srv/fb/talvex.fdb", "SYSDBA"},
        DefCase{"Provider=LCPI.IBProvider.3;Data Source=dbhost:/srv/fb/t.fdb", "IB", "QIBASE", "dbhost:/srv/fb/t.fdb",
                "dbhost:/srv/fb/t.fdb", ""}));

// A SQLite file named by a relative path lies in the program's folder, whatever the working folder is, so that
// the shipped definitions find the samples of a copied program; other names stay as written.
TEST(DacConnectionDef, ARelativeSQLiteFileLiesInTheProgramsFolder)
{
    const QString folder = QCoreApplication::applicationDirPath();
    // Backslashes in a relative name are turned into slashes, so definitions written on Windows
    // also work elsewhere. ":memory:" is SQLite's name for a database without a file, and
    // prefixing it with a folder would create a real file.
    const std::pair<const char*, QString> cases[] = {
        {"Samples/SAPSample.db", folder + "/Samples/SAPSample.db"},
        {"Samples\\JDE\\JDESample.db", folder + "/Samples/JDE/JDESample.db"},
        {"/tmp/repo.db", "/tmp/repo.db"},
        {":memory:", ":memory:"},
    };
    for (const auto& [name, file] : cases) {
        const DacConnectionDef d =
            DacConnectionDef::FromConnectionString("X", QStringLiteral("Provider=SQLite;Data Source=") + name);
        EXPECT_EQ(d.Database, file) << name;
        EXPECT_EQ(d.QtDatabaseName, file) << name;
    }
}

// A string of blanks and separators counts as empty. "Data Source=a" fails because nothing in it
// selects a driver, whereas the table above accepts a string without Provider when it has a DRIVER
// item.
TEST(DacConnectionDef, RejectsUnknownProviderAndEmptyString)
{
    EXPECT_THROW(DacConnectionDef::FromConnectionString("X", "Provider=Nonsense.1;Data Source=a"), Exception);
    EXPECT_THROW(DacConnectionDef::FromConnectionString("X", " ; "), Exception);
    EXPECT_THROW(DacConnectionDef::FromConnectionString("X", "Data Source=a"), Exception);
}

struct StripCase
{
    const char* in;
    const char* out;
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.in; }

class DacStripPasswordCases : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(DacStripPasswordCases, RemovesEveryPasswordItem)
{
    EXPECT_EQ(DacStripPassword(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// An item is removed together with the semicolon after it, so a password at the end leaves the one
// before it: "User ID=u;Password=x" becomes "User ID=u;". Whole keywords are compared, which keeps
// PasswordHint. Quotes and braces must be honoured when looking for the end of the value: in
// {a}};b} the doubled brace is a literal one, so the value runs to the last brace, and stopping
// early would leave part of the password behind.
INSTANTIATE_TEST_SUITE_P(
    Strings, DacStripPasswordCases,
    ::testing::Values(
        StripCase{"Provider=A;Password=x;User ID=u", "Provider=A;User ID=u"},
        StripCase{"Provider=A;User ID=u;Password=x", "Provider=A;User ID=u;"},
        StripCase{"password=x;Provider=A", "Provider=A"},
        StripCase{"Provider=A;PWD=x;Password=y;Data Source=d", "Provider=A;Data Source=d"},
        StripCase{"DRIVER={X};pwd={a;b};UID=u", "DRIVER={X};UID=u"},
        StripCase{"Provider=MSDASQL;Extended Properties=\"DSN=d;PWD=s\";User ID=u",
                  "Provider=MSDASQL;Extended Properties=\"DSN=d;\";User ID=u"},
        StripCase{"Provider=A;Jet OLEDB:Database Password=p;Mode=1", "Provider=A;Mode=1"},
        StripCase{"Provider=A;Password=\"a;b\";Mode=1", "Provider=A;Mode=1"},
        StripCase{"Provider=A;PasswordHint=h", "Provider=A;PasswordHint=h"},
        // ODBC's brace form with a doubled "}" inside, bare and inside quoted extended properties
        StripCase{"DRIVER={X};PWD={a}};b};UID=u", "DRIVER={X};UID=u"},
        StripCase{"Provider=MSDASQL;Extended Properties=\"DSN=d;PWD={s}};t}\";User ID=u",
                  "Provider=MSDASQL;Extended Properties=\"DSN=d;\";User ID=u"},
        // extended properties in braces instead of quotes
        StripCase{"Provider=MSDASQL;Extended Properties={DSN=d;PWD=s};User ID=u",
                  "Provider=MSDASQL;Extended Properties={DSN=d;};User ID=u"},
        // blanks around the keyword and the "=", any case
        StripCase{"Provider=A; pWd = x ;Mode=1", "Provider=A;Mode=1"},
        StripCase{"Provider=A;  PASSWORD  =  'y;z'  ;Mode=1", "Provider=A;Mode=1"}));

TEST(DacConnectionDef, PersistSecurityInfoDecidesWhetherThePasswordMayBeKept)
{
    EXPECT_TRUE(DacPersistsPassword("Provider=A;Persist Security Info=True;Password=x"));
    EXPECT_FALSE(DacPersistsPassword("Provider=A;Persist Security Info=False;Password=x"));
    // Without the item the answer is no, so keeping a password takes an explicit True.
    EXPECT_FALSE(DacPersistsPassword("Provider=A;Password=x"));
}

TEST(DacUdlFile, WritesUtf16WithBomAndReadsTheProviderLineBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("talvex.udl");
    DacWriteUdlFile(file, "Provider=SQLite;Data Source=/tmp/ä.db");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Twenty bytes are ten UTF-16 units, low byte first: the byte order mark, the seven characters
    // of "[oledb]", then carriage return and line feed.
    EXPECT_EQ(talvex::test::Hex(bytes.left(20)), "FFFE5B006F006C006500640062005D000D000A00");
    // The length is passed explicitly because the text contains zero bytes. Without it QByteArray
    // would stop at the first one and compare just "\r".
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
    EXPECT_EQ(DacReadUdlFile(file), "Provider=SQLite;Data Source=/tmp/ä.db");
}

TEST(DacUdlFile, IsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("secret.udl");
    DacWriteUdlFile(file, "Provider=MSDASQL.1;Persist Security Info=True;Password=x;Data Source=d");
    const QFile::Permissions p = QFileInfo(file).permissions();
    // The first check requires both owner bits, and the one below fails if even a single group or
    // other bit is set. The file may hold a password in plain text, as this one does.
    EXPECT_TRUE(p.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST(DacUdlFile, FileWithoutProviderGivesEmptyAndMissingFileRaises)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("x.udl");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain 8-bit text without a byte order mark, so the reader is also tried on a file it did not
    // write. The Provider line stands under [other] and must be ignored. Inside [oledb] there is
    // only a comment and a Data Source, which is no provider line, so the result is empty and not
    // an error.
    f.write("[oledb]\r\n; comment\r\nData Source=x\r\n[other]\r\nProvider=Y\r\n");
    f.close();
    EXPECT_EQ(DacReadUdlFile(file), "");
    EXPECT_THROW(DacReadUdlFile(dir.filePath("missing.udl")), Exception);
    // No name at all (a definition that was not found) raises with its own text and warns nobody.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& AText) { warnings << AText; });
    try {
        DacReadUdlFile({});
        // Records the failure without leaving the function, so the old handler is still restored
        // below. An ASSERT or FAIL would return at once and leave this handler installed for later
        // tests.
        ADD_FAILURE() << "an empty name was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot read the connection definition: no file name was given"));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

struct DeclCase
{
    const char* decl;
    DacDataType type;
    int size, precision, scale;
    // Defaults to false, so only rows for fixed-length types need to state it.
    bool fixed = false;
};

void PrintTo(const DeclCase& c, std::ostream* os) { *os << c.decl; }

class DacDeclaredTypes : public ::testing::TestWithParam<DeclCase>
{
};

TEST_P(DacDeclaredTypes, Parse)
{
    const DeclCase& c = GetParam();
    const DacDeclaredType t = DacParseDeclaredType(QString::fromUtf8(c.decl));
    EXPECT_EQ(t.Type, c.type);
    EXPECT_EQ(t.Size, c.size);
    EXPECT_EQ(t.Precision, c.precision);
    EXPECT_EQ(t.Scale, c.scale);
    EXPECT_EQ(t.FixedLength, c.fixed);
}

// A number in parentheses means different things: for character types it is the size, for numeric
// types the precision, with the scale after a comma. So VARCHAR(30) gives size 30, while "numeric(
// 10 , 2 )" gives size 0, precision 10 and scale 2. Case and inner blanks do not matter, and an
// empty declaration gives dtUnknown instead of raising.
INSTANTIATE_TEST_SUITE_P(Types, DacDeclaredTypes,
                         ::testing::Values(DeclCase{"VARCHAR(30)", DacDataType::dtAnsiString, 30, 0, 0},
                                           DeclCase{"numeric( 10 , 2 )", DacDataType::dtBCD, 0, 10, 2},
                                           DeclCase{"NUMBER(5)", DacDataType::dtBCD, 0, 5, 0},
                                           DeclCase{"DATE", DacDataType::dtDate, 0, 0, 0},
                                           DeclCase{"INTEGER", DacDataType::dtInt32, 0, 0, 0},
                                           DeclCase{"UNSIGNED BIG INT", DacDataType::dtInt64, 0, 0, 0},
                                           DeclCase{"NVARCHAR(10)", DacDataType::dtWideString, 10, 0, 0},
                                           DeclCase{"char(4)", DacDataType::dtAnsiString, 4, 0, 0, true},
                                           DeclCase{"NCHAR(3)", DacDataType::dtWideString, 3, 0, 0, true},
                                           DeclCase{"BLOB", DacDataType::dtBlob, 0, 0, 0},
                                           DeclCase{"", DacDataType::dtUnknown, 0, 0, 0}));

TEST(DacOdbcTypes, CharAndWideCharAreFixedLength)
{
    const struct
    {
        int sqlType;
        DacDataType type;
        bool fixed;
    } cases[] = {{SQL_CHAR, DacDataType::dtAnsiString, true},
                 {SQL_VARCHAR, DacDataType::dtAnsiString, false},
                 {SQL_WCHAR, DacDataType::dtWideString, true},
                 {SQL_WVARCHAR, DacDataType::dtWideString, false},
                 {SQL_INTEGER, DacDataType::dtInt32, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqlType);
        // Each row gets the same 8 and 0, so differences in the result come from the type code
        // alone.
        const DacDeclaredType t = DacFromOdbcType(c.sqlType, 8, 0);
        EXPECT_EQ(t.Type, c.type);
        EXPECT_EQ(t.FixedLength, c.fixed);
    }
}

TEST(DacDataTypeMap, FirstMatchingRuleDecidesAndOthersKeepTheSourceType)
{
    DacDataTypeMap map;
    // After the source type come the lowest and highest precision, then the lowest and highest
    // scale, both ends included. A value of -1 leaves that bound open, so the second rule takes
    // every dtBCD the first lets through. Their order matters: with the general rule first, the
    // narrow one would never be reached.
    map.Add({DacDataType::dtBCD, 1, 4, 0, 0, DacDataType::dtInt16});
    map.Add({DacDataType::dtBCD, -1, -1, -1, -1, DacDataType::dtDouble});
    EXPECT_EQ(map.Map(DacDataType::dtBCD, 4, 0), DacDataType::dtInt16);
    // Precision 4 fits the first rule but scale 1 exceeds its limit of 0, so the second one
    // decides. In the next check the scale fits and precision 5 is too large.
    EXPECT_EQ(map.Map(DacDataType::dtBCD, 4, 1), DacDataType::dtDouble);
    EXPECT_EQ(map.Map(DacDataType::dtBCD, 5, 0), DacDataType::dtDouble);
    EXPECT_EQ(map.Map(DacDataType::dtFmtBCD, 4, 0), DacDataType::dtFmtBCD);
    // Removes both rules at once, since each has dtBCD as its source, after which the type maps to
    // itself again.
    map.RemoveSourceType(DacDataType::dtBCD);
    EXPECT_EQ(map.Map(DacDataType::dtBCD, 4, 0), DacDataType::dtBCD);
}

} // namespace
