/*
 * Checks how a connection gets its definition, either from a .udl file in the pool's folder or
 * from a connection string given directly, and what connection, pool and query do with it. The
 * fixture points the shared pool at a temporary folder. Tests write definition files there, give a
 * connection its name, which already imports the definition, and then open it. Failures are mostly
 * compared by their message text. The dialogs, the trace and the pool's folder are shared by the
 * whole process, so whoever replaces one has to put it back.
 */
#include "connections/kwADx.h"
#include "utils/kwError.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include "TestSupport.h"
#include "dac/DacTrace.h"
#include "settings/Registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using talvex::test::MessageOf;

// Creates an empty file, or empties an existing one. A failed ASSERT here returns from Touch only,
// and the calling test goes on with the failure recorded.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// A folder of definition files as the pool's folder, restored afterwards.
class ADxFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // Has to be set before a connection is named, since naming one already looks for its file
        // in this folder.
        ADxConnectionPool().SetCurrentUDLPath(FDir.path());
    }
    // The folder is deleted together with the fixture, so the pool must not keep pointing to it.
    void TearDown() override { ADxConnectionPool().SetCurrentUDLPath({}); }

    QString Db(const QString& name) { return FDir.filePath(name); }
    void WriteUdl(const QString& file, const QString& cs) { DacWriteUdlFile(FDir.filePath(file), cs); }

    QTemporaryDir FDir;
};

TEST_F(ADxFixture, ConnectionNameIsUpperCasedAndAnUnchangedNameIsNoChange)
{
    // The name is given in lower case and the extension in upper case, while the connection will
    // look for TALVEX, so the file is found only if case is ignored.
    WriteUdl("talvex.UDL", "Provider=SQLite;Data Source=" + Db("a.db"));
    TADxConnectionKW c("dbRepo");
    c.SetConnectionDefNameOverride("talvex");
    EXPECT_EQ(c.ConnectionDefNameOverride(), "TALVEX");
    c.SetConnectionName("talvex");
    EXPECT_EQ(c.ConnectionName(), "TALVEX");
    EXPECT_EQ(c.ConnectionDefNameOverride(), "") << "an override equal to the name is cleared";
    EXPECT_EQ(c.ConnectionDefName(), "TALVEX") << "the lower-case file with upper-case extension is found";
    c.Open();
    // 'Talvex' becomes TALVEX, the name the connection already has, so it is accepted while
    // connected. A name that really differs is refused until the connection is closed.
    EXPECT_NO_THROW(c.SetConnectionName("Talvex"));
    EXPECT_TRUE(MessageOf([&] { c.SetConnectionName("OTHER"); }).endsWith("has to be disconnected for this action"));
    // SQLite keeps names as written and compares them without case: the upper-case rule of the framework.
    EXPECT_EQ(c.SQLServerDef().MetaDataCaseSens(), TSQLServerCaseSensitivityKW::SQLServerCaseSens_Upper);
    EXPECT_EQ(c.SQLServerDef().SeekCaseSens(), TSQLServerCaseSensitivityKW::SQLServerCaseSens_Upper);
    EXPECT_EQ(c.CurrentDataBaseName(), Db("a.db"));
    c.Close();
    // A closed connection has no current database and answers with a question mark.
    EXPECT_EQ(c.CurrentDataBaseName(), "?");
}

TEST_F(ADxFixture, EditedDefinitionAndChangedDirectStringTakeEffectAtTheNextConnect)
{
    WriteUdl("REPO.udl", "Provider=SQLite;Data Source=" + Db("first.db"));
    TADxConnectionKW c("dbRepo");
    c.SetConnectionName("REPO");
    c.Open();
    EXPECT_EQ(c.CurrentDataBaseName(), Db("first.db"));
    c.Close();
    // The file changes while the connection is closed and its name stays the same, so Open has to
    // read it again and not reuse what it imported the first time.
    WriteUdl("REPO.udl", "Provider=SQLite;Data Source=" + Db("second.db"));
    c.Open();
    EXPECT_EQ(c.CurrentDataBaseName(), Db("second.db"));
    c.Close();
    // The direct string wins over REPO.udl, which still names second.db. Replacing it by another
    // direct string must take effect as well.
    c.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + Db("third.db"));
    c.Open();
    EXPECT_EQ(c.CurrentDataBaseName(), Db("third.db"));
    c.Close();
    c.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + Db("fourth.db"));
    c.Open();
    EXPECT_EQ(c.CurrentDataBaseName(), Db("fourth.db"));
}

TEST_F(ADxFixture, ConnectErrors)
{
    TADxConnectionKW c("dbX");
    EXPECT_EQ(MessageOf([&] { c.Open(); }), "TADxConnectionKW with name 'dbX': ConnectionName is not allowed to be empty");
    c.SetConnectionName("NOPE");
    // With a name but no file, the message lists the name, the folder and the full file name that
    // was looked for.
    const QString msg = MessageOf([&] { c.Open(); });
    EXPECT_TRUE(msg.startsWith("TADxConnectionKW with component name 'dbX' cannot be matched to a valid UDL\r\n"
                               "searching for: 'NOPE'\r\ncurrent UDL path: '" + FDir.path() + "'\r\n"
                               "missing UDL file name: '" + FDir.filePath("NOPE.udl") + "'\r\n"
                               "(ConnectionName: 'NOPE' and ConnectionDefNameOverride: '')"))
        << msg.toStdString();
    // The message repeats the connection string to help find the mistake, so the password has to
    // be taken out of it first.
    c.SetDirectADOConnectionString("Provider=Bogus;Password=geheim");
    const QString direct = MessageOf([&] { c.Open(); });
    EXPECT_TRUE(direct.startsWith("Error in UDL-String for ConnectionName: 'NOPE' / UDL-String: 'Provider=Bogus;' / "
                                  "Exception: "))
        << direct.toStdString();
    EXPECT_FALSE(direct.contains("geheim"));
    WriteUdl("BROKEN.udl", "Provider=Bogus");
    TADxConnectionKW b("dbB");
    // Naming the connection imports the file without raising the error. The definition just stays
    // empty, and Open reports the reason.
    b.SetConnectionName("BROKEN");
    EXPECT_EQ(b.ConnectionDefName(), "") << "a quiet import that fails leaves no definition";
    EXPECT_TRUE(MessageOf([&] { b.Open(); }).startsWith("Error in UDL-Import for ConnectionName: 'BROKEN' / UDL-File: '"));
}

TEST_F(ADxFixture, OraDefinitionsMapNumbersByPrecisionAndOthersKeepTheirRules)
{
    WriteUdl("ORA.udl", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User ID=scott");
    WriteUdl("LITE.udl", "Provider=SQLite;Data Source=" + Db("l.db"));
    TADxConnectionKW ora("dbOra"), lite("dbLite");
    QString seenDriver;
    // Has to be set before the name, because the import that comes with naming calls it. The
    // connection is never opened, so the test needs no Oracle client.
    ora.OnBeforeWriteDBMSOptions = [&](const QString& id, DacConnectionDef&) { seenDriver = id; };
    ora.SetConnectionName("ORA");
    lite.SetConnectionName("LITE");
    EXPECT_EQ(seenDriver, "Ora");
    // Whole numbers get the smallest type that holds all their digits: 4 digits reach 9999 and fit
    // 16 bits, 5 reach 99999 and need 32, and 18 still fit 64. With 19 digits even 64 bits can be
    // too few, so the number becomes a double, as do numbers with decimals.
    const struct
    {
        DacDataType source;
        int precision, scale;
        DacDataType ora;
    } cases[] = {{DacDataType::dtBCD, 5, 0, DacDataType::dtInt32},   {DacDataType::dtBCD, 4, 0, DacDataType::dtInt16},
                 {DacDataType::dtBCD, 19, 0, DacDataType::dtDouble}, {DacDataType::dtBCD, 10, 2, DacDataType::dtDouble},
                 {DacDataType::dtFmtBCD, 18, 0, DacDataType::dtInt64}};
    for (const auto& c : cases) {
        EXPECT_EQ(ora.ConnectionDef().MapRules.Map(c.source, c.precision, c.scale), c.ora) << c.precision << "," << c.scale;
        // Under the SQLite definition each source type comes back unchanged.
        EXPECT_EQ(lite.ConnectionDef().MapRules.Map(c.source, c.precision, c.scale), c.source);
    }
}

TEST_F(ADxFixture, PoolFindsByNameAndRefusesToCreate)
{
    TADxConnectionKW a("dbA"), b("dbB");
    a.SetConnectionName("ALPHA");
    b.SetConnectionName("BETA");
    EXPECT_EQ(ADxConnectionPool().GetConnectionByConnectionName("beta"), &b);
    // An empty name finds nothing, rather than some connection that has no name yet.
    EXPECT_EQ(ADxConnectionPool().GetConnectionByConnectionName(""), nullptr);
    EXPECT_EQ(MessageOf([] { ADxConnectionPool().GetOrCreateConnectionByConnectionName("GAMMA"); }),
              "TADxConnectionPoolKW cannot locate a connection for the ConnectionName 'GAMMA'\r\n(in runtime mode the "
              "connection components have to be created in advance (e.g. on a datamodule)");
    // The check for double names is on from the start. Switched off, it lets the same name
    // through, and switching it on again looks at the name the connection has by then.
    EXPECT_NE(MessageOf([&] { b.SetConnectionName("ALPHA"); }), "<no exception>");
    b.SetConnectionNameCheck(false);
    b.SetConnectionName("ALPHA");
    EXPECT_EQ(MessageOf([&] { b.SetConnectionNameCheck(true); }),
              "TADxConnectionKW with Name: 'dbB' / ConnectionName: 'ALPHA' / SetConnectionNameCheck: the connection "
              "name doubled!");
}

TEST(ADxPool, DefinitionFolderSearchOrder)
{
    QTemporaryDir root;
    // Moves the user's INI settings into the temporary folder. This only affects QSettings objects
    // created later, so it comes before the first search.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath("config"));
    const QString exe = root.filePath("app/bin");
    ASSERT_TRUE(QDir().mkpath(exe + "/UDL"));
    ASSERT_TRUE(QDir().mkpath(root.filePath("app/UDL")));
    ASSERT_TRUE(QDir().mkpath(root.filePath("app/share/talvex/UDL")));
    // A folder with the extension of a definition file. If the search took it for a file, the
    // program folder would win from the first call on.
    ASSERT_TRUE(QDir().mkpath(exe + "/folder.udl"));
    // A pool of its own, so that the shared one keeps its folder.
    TADxConnectionPoolKW pool;
    EXPECT_EQ(pool.FindUDLPath(exe), "$no udl dir found$");
    // The text returned when nothing is found may be set as the path. The pool then counts its
    // path as undefined and finds no file for a name.
    pool.SetCurrentUDLPath(pool.FindUDLPath(exe));
    EXPECT_TRUE(pool.IsCurrentUDLPathUndefined());
    EXPECT_EQ(pool.GetFullUDLFileNameByConnectionDefName("folder"), "");
    // From here on each step adds a place that ranks above those before it, which all stay filled.
    // From last to first choice: the registered folder, share/talvex/UDL, UDL beside the program
    // folder, UDL inside it, and the program folder itself.
    const QString registered = root.filePath("registered");
    TRegistryIniFile(TRegRootKey::CurrentUser, "Software\\Quillory\\Schemabank\\ADx").WriteString({}, "UDLPath", registered);
    EXPECT_EQ(pool.FindUDLPath(exe), registered) << "the registered folder is taken as it is";
    Touch(root.filePath("app/share/talvex/UDL/s.udl"));
    EXPECT_EQ(pool.FindUDLPath(exe), root.filePath("app/share/talvex/UDL"));
    Touch(root.filePath("app/UDL/a.udl"));
    EXPECT_EQ(pool.FindUDLPath(exe), root.filePath("app/UDL")) << "a sub-folder named *.udl is no definition file";
    Touch(exe + "/UDL/b.Udl");
    EXPECT_EQ(pool.FindUDLPath(exe), exe + "/UDL");
    Touch(exe + "/c.UDL");
    EXPECT_EQ(pool.FindUDLPath(exe), exe);
    pool.SetCurrentUDLPath(exe);
    QStringList names;
    pool.GetUDLConnectionDefNameStringList(names);
    // Names are listed in upper case and without extension, and the folder named folder.udl is
    // left out.
    EXPECT_EQ(names, QStringList({"C"}));
}

TEST_F(ADxFixture, StartParameterTracesTheTrafficOfDefinitionsImportedAfterwards)
{
    const QString trace = Db("trace.txt");
    // The parameter is recognised in any case, and the first of the two values counts.
    ADxModuleStart({"talvex", "/Repository=R", "/useAnyDacFileMonitor=" + trace, "/UseAnyDACFileMonitor=other"});
    EXPECT_EQ(ADxTraceFileName(), trace);
    {
        // The inner block destroys query and connection before the module end stops the trace.
        TADxConnectionKW c("dbTraced");
        c.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + Db("t.db") + ";Password=s3cret");
        c.SetConnectionName("TRACED");
        c.Open();
        TADxQueryKW q;
        q.SetConnection(&c);
        q.SetSQLText("SELECT 42 AS X");
        q.Open();
    }
    ADxModuleEnd();
    EXPECT_EQ(ADxTraceFileName(), "");
    EXPECT_EQ(DacTrace(), nullptr);
    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("TRACED: Open: SELECT 42 AS X")) << text.toStdString();
    // The connection string held a password, which must not reach the trace file.
    EXPECT_FALSE(text.contains("s3cret"));
    ADxModuleStart({"talvex", "/UseAnyDACFileMonitor"});
    EXPECT_EQ(DacTrace(), nullptr) << "no file named, no trace";
    ADxModuleEnd();
}

TEST_F(ADxFixture, ReadConnectionStringFromDefinition)
{
    TADxConnectionPoolKW& pool = ADxConnectionPool();
    // Holds the password under both of its keywords, so that removing it has to cover Password and
    // PWD.
    WriteUdl("PW.udl", "Provider=SQLite;Password=x;Data Source=d;PWD=y");
    Touch(FDir.filePath("EMPTY.udl"));
    // The second argument decides whether an error is raised or returned as text, the third
    // whether passwords are removed. Without removal the string comes back exactly as it stands in
    // the file.
    EXPECT_EQ(pool.ReadConnectionStringFromUDLForAConnectionDefName("PW", true, true), "Provider=SQLite;Data Source=d;");
    EXPECT_EQ(pool.ReadConnectionStringFromUDLForAConnectionDefName("pw", true, false),
              "Provider=SQLite;Password=x;Data Source=d;PWD=y");
    // A name made of blanks counts as empty.
    EXPECT_EQ(pool.ReadConnectionStringFromUDLForAConnectionDefName("  ", false, true),
              "TADxConnectionPoolKW cannot find the UDL for an empty ConnectionDefName");
    EXPECT_THROW(pool.ReadConnectionStringFromUDLForAConnectionDefName("  ", true, true), ESchemabankError);
    EXPECT_EQ(pool.ReadConnectionStringFromUDLForAConnectionDefName("NONE", false, true),
              "TADxConnectionPoolKW cannot find the UDL for the ConnectionDefName 'NONE' / File " +
                  FDir.filePath("NONE.udl") + " cannot be found");
    // An empty file that exists gives an empty string and not a message, as long as errors are not
    // raised. When they are, the missing Provider clause is one.
    EXPECT_EQ(pool.ReadConnectionStringFromUDLForAConnectionDefName("EMPTY", false, true), "");
    EXPECT_EQ(MessageOf([&] { pool.ReadConnectionStringFromUDLForAConnectionDefName("EMPTY", true, true); }),
              "TADxConnectionPoolKW ConnectionDefName 'EMPTY' / File '" + FDir.filePath("EMPTY.udl") +
                  "' does not contain 'Provider' clause");
}

TEST_F(ADxFixture, CreatedDefinitionKeepsThePasswordOnlyWhenAskedTo)
{
    TADxConnectionPoolKW& pool = ADxConnectionPool();
    QString answer;
    // Stands in for the dialog and returns whatever answer holds at the time of the call, so each
    // assignment below sets what the next dialog gives back.
    auto old = TADxConnectionPoolKW::SetDataLinksDialog([&](const QString&) -> std::optional<QString> { return answer; });
    answer = "Provider=SQLite;Data Source=a;Password=s";
    EXPECT_TRUE(pool.CreateUDLForAConnectionDefName("NOSAVE"));
    // Persist Security Info=True is the request to keep the password: this string is stored
    // unchanged, while the one without it loses the password.
    answer = "Provider=SQLite;Persist Security Info=True;Data Source=a;Password=s";
    EXPECT_TRUE(pool.CreateUDLForAConnectionDefName("SAVE"));
    EXPECT_EQ(DacReadUdlFile(FDir.filePath("NOSAVE.udl")), "Provider=SQLite;Data Source=a;");
    EXPECT_EQ(DacReadUdlFile(FDir.filePath("SAVE.udl")), answer);
    // 'save' means the existing SAVE.udl, which must not be overwritten.
    EXPECT_TRUE(MessageOf([&] { pool.CreateUDLForAConnectionDefName("save"); }).endsWith(" already exists"));
    // No value means that the dialog was cancelled, and then no file may be written.
    TADxConnectionPoolKW::SetDataLinksDialog([](const QString&) { return std::nullopt; });
    EXPECT_FALSE(pool.CreateUDLForAConnectionDefName("CANCEL"));
    EXPECT_FALSE(pool.UDLForConnectionDefNameExists("CANCEL"));
    // The hook is static and would otherwise stay in place for later tests.
    TADxConnectionPoolKW::SetDataLinksDialog(old);
}

TEST_F(ADxFixture, CatalogThroughTheConnection)
{
    TADxConnectionKW c("dbRepo");
    c.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + Db("c.db"));
    c.SetConnectionName("CAT");
    c.Open();
    TADxQueryKW q;
    // The query finds its connection through the pool by name, and case does not matter.
    q.SetConnectionName("cat");
    for (const char* sql : {"CREATE TABLE DD_T (A INTEGER NOT NULL, B VARCHAR(5), PRIMARY KEY (A, B))",
                            "CREATE INDEX DD_T_I1 ON DD_T (B)", "CREATE VIEW V_DD_T AS SELECT A FROM DD_T"}) {
        q.SetSQLText(sql);
        q.ExecSQL();
    }
    EXPECT_TRUE(c.SchemaTableExists("dd_t"));
    EXPECT_FALSE(c.SchemaTableExists("v_dd_t"));
    EXPECT_TRUE(c.SchemaViewExists("v_dd_t"));
    QStringList names;
    // SQLite makes an index of its own for the two-column primary key. With true the list leaves
    // it out and keeps DD_T_I1, with false it holds both.
    c.SchemaIndexNameList("DD_T", names, true);
    EXPECT_EQ(names, QStringList({"DD_T_I1"}));
    names.clear();
    c.SchemaIndexNameList("DD_T", names, false);
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(c.SchemaIndexExists("dd_t", "dd_t_i1"));
    EXPECT_FALSE(c.SchemaIndexExists("DD_T", "NOPE"));
    auto cols = c.SchemaCreateColumnDataSet("DD_T");
    EXPECT_EQ(cols->RecordCount(), 2);
    // The column rows follow the order of the table, so the last one is B, and its type name
    // includes the length.
    cols->Last();
    EXPECT_EQ(cols->FieldByName("COLUMN_TYPENAME").AsString(), "VARCHAR(5)");
}

TEST_F(ADxFixture, QueryLimitDialogLockTypesAndStatusTexts)
{
    TADxConnectionKW c("dbRepo");
    c.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + Db("q.db"));
    c.SetConnectionName("Q");
    c.Open();
    TADxQueryKW q;
    q.SetConnection(&c);
    // Five rows, 1 to 5, made without a table.
    q.SetSQLText("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 5) SELECT X FROM N");
    QString loaded, exceeded;
    // A query that is not open has no figures, so both texts stay empty.
    q.GetStatusStringsForMaxRecordLimit(loaded, exceeded);
    EXPECT_EQ(loaded + exceeded, "");
    QString input;
    // Answers the input dialog with the text of the current case; returning true stands for OK.
    auto old = TADxQueryKW::SetInputQuery([&](const QString& cap, const QString&, QString& v) {
        EXPECT_EQ(cap, "Max. Records to Fetch");
        v = input;
        return true;
    });
    // 0 means all rows and is accepted only where that is allowed, otherwise it becomes 1. Text
    // that is no number and negative numbers give 1000. The case before 'abc' leaves a limit of 1,
    // so the 1000 is not just the old value kept.
    const struct
    {
        const char* input;
        bool allAllowed;
        int limit;
    } cases[] = {{"3", false, 3}, {"0", false, 1}, {"abc", false, 1000}, {"-4", true, 1000}, {"0", true, 0}};
    for (const auto& t : cases) {
        input = t.input;
        q.DisplayChangeDialogForMaxRecord(t.allAllowed);
        EXPECT_EQ(q.MaxRecords(), t.limit) << t.input;
    }
    TADxQueryKW::SetInputQuery(old);
    // Reaching the limit already counts as exceeded, although the fifth row is also the last here.
    // A limit of 6 leaves room, and the text stays empty.
    q.SetMaxRecords(5);
    q.Open();
    q.GetStatusStringsForMaxRecordLimit(loaded, exceeded);
    EXPECT_EQ(loaded, "No of Records: 5  |");
    EXPECT_EQ(exceeded, "Limit exceeded!");
    q.SetMaxRecords(6);
    q.Open();
    q.GetStatusStringsForMaxRecordLimit(loaded, exceeded);
    EXPECT_EQ(loaded, "No of Records: 5");
    EXPECT_EQ(exceeded, "");

    EXPECT_FALSE(q.RequestLive());
    // Being live is expressed by the lock type. The first request gives optimistic, switching it
    // off gives unspecified, and switching it on again brings back the live type used last, here
    // the batch one.
    q.SetRequestLive(true);
    EXPECT_EQ(q.LockType(), TADxLockTypeKW::ltOptimistic);
    q.SetLockType(TADxLockTypeKW::ltBatchOptimistic);
    q.SetRequestLive(false);
    EXPECT_EQ(q.LockType(), TADxLockTypeKW::ltUnspecified);
    q.SetRequestLive(true);
    EXPECT_EQ(q.LockType(), TADxLockTypeKW::ltBatchOptimistic);
    // The read-only option overrides the lock type chosen before, and the query can no longer be
    // modified.
    q.SetUpdateOptionsReadOnly(true);
    EXPECT_EQ(q.LockType(), TADxLockTypeKW::ltReadOnly);
    EXPECT_FALSE(q.CanModify());
    // A read-only lock type would contradict a live query, so it is refused with an error.
    EXPECT_EQ(MessageOf([&] { q.SetLockTypeRequestLive(TADxLockTypeKW::ltReadOnly); }),
              "TADxQueryKW.SetLockTypeRequestLive: not a valid request live lock type assigned");
}

} // namespace
