// The repository database manager on a SQLite file: versions, scripts, error modes, abort and updates.
#include "database/kwDBRepositoryMgr.h"

#include "TestSupport.h"
#include "connections/kwADx.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::MessageOf;

namespace {

// Runs the repository manager against a new SQLite file in a temporary folder and checks the
// stored version, the tables left behind and the messages it reports. The fixture opens the
// connection, hands it to the manager and collects the outcome of executed statements in results.
// A test then writes script files, registers them or runs one by path, and reads the database back
// over the same connection. Update tests must ask for the current version first, because that call
// creates the version table they then edit. GoogleTest builds a new fixture for each test, so no
// tables or registered scripts carry over.
class RepoMgr : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        con.SetConnectionName("MGRTEST");
        con.SetDirectADOConnectionString("Provider=SQLite;Data Source=\"" + dir.filePath("r.db") + "\"");
        con.Open();
        mgr.Init(&con, nullptr);
        mgr.SQLServerType = TSQLServerTypeKW::SQLServerSQLite;
        mgr.SQLScriptPath = dir.path();
        mgr.SetDBVersionNeeded("05.00.00");
        // The statement counts expected below hold for runs with both maintenance steps switched
        // off.
        mgr.ExecuteMaintenanceAfterCreate = false;
        mgr.ExecuteMaintenanceAfterUpdate = false;
        // An entry reads "OK statement" or "ERR statement | error". Twenty characters are just
        // enough for "Error in SQL script:", so the line break and the statement repeated after it
        // are cut off.
        mgr.OnExecSQLResult = [this](TDBRepositoryMgrKW&, bool AError, const QString& AStmt, const QString& AErr,
                                     TSQLParserErrorModeKW) {
            results << (AError ? "ERR " : "OK ") + AStmt.trimmed() + (AErr.isEmpty() ? "" : " | " + AErr.left(20));
        };
    }
    void Script(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        // A failed ASSERT leaves only this helper, not the calling test, which would go on without
        // the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList Tables()
    {
        QStringList t;
        con.SchemaTableNameList(t);
        // Sorting makes comparisons independent of the order in which the connection lists the
        // tables.
        t.sort();
        return t;
    }
    // Returns the first column of the first row. No row and an empty value look the same to the
    // caller, as both compare equal to "".
    QString Query(const QString& sql)
    {
        TADxQueryKW q;
        q.SetConnection(&con);
        q.SetSQLText(sql);
        q.Open();
        return q.Eof() ? QString() : q.Fields()[0].AsString();
    }
    // Members are destroyed in reverse order, so the manager and then the connection go before the
    // folder holding the open database file is removed.
    QTemporaryDir dir;
    TADxConnectionKW con{"Mgr"};
    TDBRepositoryMgrKW mgr;
    QStringList results;
};

TEST(RepoMgrVersions, NumbersTextsAndPattern)
{
    const struct
    {
        const char* Text;
        int Number;
    } cases[] = {{"05.00.00", 50000}, {"01.02.03", 10203}, {"", 0}, {"5.0.0", 500}, {"12.34.56.78", 123456}};
    // The text must be padded to two digits per part to give a comparable number: "05.00.00" gives
    // 50000, but "5.0.0" gives 500, which is below the 10203 of "01.02.03". A fourth part is
    // ignored, and an empty text counts as 0.
    for (const auto& c : cases)
        EXPECT_EQ(TDBRepositoryMgrKW::VersionNumberOf(c.Text), c.Number) << c.Text;
    EXPECT_EQ(TDBRepositoryMgrKW::VersionTextOf(123456), "12.34.56");
    EXPECT_EQ(TDBRepositoryMgrKW::VersionTextOf(50001), "05.00.01");
    TDBRepositoryMgrKW m;
    m.SetDBVersionNeeded("05.00.00");
    // One text each for missing padding, wrong separators and a letter among the digits. A
    // rejected text must leave the earlier version in place.
    for (const char* bad : {"5.0.0", "05-00-00", "05.0a.00"}) {
        EXPECT_EQ(MessageOf([&] { m.SetDBVersionNeeded(bad); }), "Invalid DBVersionNeeded (use 01.02.03 pattern)!");
        EXPECT_EQ(m.DBVersionNeeded(), "05.00.00");
    }
    m.AddUpdateSQLScripts("upd_050003_ORA.sql");
    // Scripts have to be added in rising order: 050002 after 050003 is refused, although both lie
    // above the needed version 05.00.00.
    EXPECT_EQ(MessageOf([&] { m.AddUpdateSQLScripts("upd_050002_ORA.sql"); }),
              "Version of update script must be bigger then last added item!");
    EXPECT_EQ(MessageOf([&] { m.AddUpdateSQLScripts("upd_05a002_ORA.sql"); }),
              "Updatescript name has wrong format! Valid format is upd_123456_ServerType.sql");
    m.SQLServerType = TSQLServerTypeKW::SQLServerOracle;
    m.SQLScriptPath = "/s";
    m.AddCreateSQLScripts("x/TALVEX_$SERVERTYPE$_Tables.sql");
    // The folder part "x/" is dropped, the placeholder becomes ORA for Oracle, the name is put in
    // upper case and the script path goes in front. Scripts on disk therefore need upper-case
    // names where the file system tells case apart. An index past the end gives an empty name.
    EXPECT_EQ(m.GetScriptFileName(TDBRepositoryMgrActionKW::dbrmaCreate, 0), "/s/TALVEX_ORA_TABLES.SQL");
    EXPECT_EQ(m.GetScriptFileName(TDBRepositoryMgrActionKW::dbrmaCreate, 1), "");
    // The count of 1 shows that neither of the two refused names was kept.
    EXPECT_EQ(m.GetScriptCount(TDBRepositoryMgrActionKW::dbrmaUpdate), 1);
    EXPECT_EQ(m.GetScriptCount(TDBRepositoryMgrActionKW::dbrmaRunScript), 0);
}

TEST_F(RepoMgr, VersionTableIsCreatedOrRepaired)
{
    EXPECT_EQ(mgr.GetDBVersionCurrent(), "00.00.00");
    EXPECT_TRUE(mgr.IsDBUpdateNeeded());
    TADxQueryKW q;
    q.SetConnection(&con);
    // The table stays but loses its row, the second state the manager has to repair.
    q.SetSQLText("DELETE FROM SCHEMABANKDBVERSION");
    q.ExecSQL();
    EXPECT_EQ(mgr.GetDBVersionCurrent(), "00.00.00");
    // An UPDATE on an empty table changes nothing, so this and the next one take effect only
    // because the previous call put a row back. 04.09.99 counts as 40999, below the needed 50000.
    q.SetSQLText("UPDATE SCHEMABANKDBVERSION SET DBVERSION = '04.09.99'");
    q.ExecSQL();
    EXPECT_TRUE(mgr.IsDBUpdateNeeded());
    q.SetSQLText("UPDATE SCHEMABANKDBVERSION SET DBVERSION = '05.00.00'");
    q.ExecSQL();
    EXPECT_FALSE(mgr.IsDBUpdateNeeded());
}

TEST_F(RepoMgr, CreateRunsScriptsAndStoresTheVersion)
{
    // Only the DROP may fail: the directive before it covers a single statement, and the INSERT
    // after it runs under the strict mode set in the first line.
    Script("TALVEX_SQLITE_TABLES.SQL", "-- {$DEFINE SQLERROR_ALLOW_OFF}\ncreate table A (x int);\n"
                                       "-- $DEFINE SQLERROR_ALLOW_NEXT_WITH_WARNING\ndrop table NOTHERE;\n"
                                       "insert into A values (1);\n");
    mgr.AddCreateSQLScripts("TALVEX_$SERVERTYPE$_Tables.sql");
    QStringList events;
    mgr.OnBeforeCreateSQL = [&](TDBRepositoryMgrKW&) { events << "before"; };
    mgr.OnAfterCreateSQL = [&](TDBRepositoryMgrKW&) { events << "after"; };
    // Keeps just the file name, since the full path contains the temporary folder.
    mgr.OnAfterExecSQLScript = [&](TDBRepositoryMgrKW&, const QString& n) { events << n.section('/', -1); };
    mgr.ExecuteCreateSQL();
    EXPECT_EQ(events, QStringList({"before", "TALVEX_SQLITE_TABLES.SQL", "after"}));
    // The stored version is the needed one from SetUp; nothing in the script sets it.
    EXPECT_EQ(Query("select DBVERSION from SCHEMABANKDBVERSION"), "05.00.00");
    // Directives are not reported as statements, and the failed DROP neither ends the run nor
    // drops out of the results.
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[1].startsWith("ERR drop table NOTHERE | Error in SQL script")) << results[1].toStdString();
    // The log: root, script, three statements; the failing one carries a warning.
    TLogTreeMessageListKW& log = mgr.LogTreeMessageList();
    const QList<TLogTreeMessageKW*> roots = log.GetChildLogMessages(nullptr);
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots[0]->LogTitle(), "Operation: 'Create Repository'");
    // The warning from one statement shows in the result of the whole operation.
    EXPECT_EQ(roots[0]->LogResult(), TLogTreeMessageResultKW::ltrWarning);
    const auto scripts = log.GetChildLogMessages(roots[0]);
    ASSERT_EQ(scripts.size(), 1);
    const auto stmts = log.GetChildLogMessages(scripts[0]);
    ASSERT_EQ(stmts.size(), 3);
    EXPECT_EQ(stmts[1]->LogTitle(), "drop table NOTHERE");
    ASSERT_EQ(log.GetChildLogMessages(stmts[1]).size(), 1);
    EXPECT_EQ(log.GetChildLogMessages(stmts[1])[0]->LogTitle(), "Warning: Error in SQL statement");
}

TEST_F(RepoMgr, InsideAnotherProcesssLogTheStatementsAreDetailsNotFollowed)
{
    Script("TALVEX_SQLITE_TABLES.SQL", "create table A (x int);\ninsert into A values (1);\n");
    mgr.AddCreateSQLScripts("TALVEX_$SERVERTYPE$_Tables.sql");
    // A viewer unfolds the messages it is told to follow: in a log of its own every statement, inside an
    // extraction's log none.
    for (const bool nested : {false, true}) {
        TLogTreeMessageListKW outer;
        TLogTreeMessageKW* step = outer.AddRootProcessLog(QStringLiteral("Recreate"), {}, true);
        mgr.Init(&con, nested ? step : nullptr);
        QStringList followed;
        // Collects the titles announced with the notify flag set, which are the ones a viewer
        // would follow.
        mgr.LogTreeMessageList().OnAddLogMessage = [&](TLogTreeMessageKW* m, bool ANotify) {
            if (ANotify)
                followed << m->LogTitle();
        };
        mgr.ExecuteCreateSQL();
        EXPECT_EQ(followed.contains(QStringLiteral("create table A (x int)")), !nested) << followed.join('|').toStdString();
        EXPECT_TRUE(followed.contains(QStringLiteral("Operation: 'Create Repository'"))) << nested;
        // The handler refers to followed, and in the nested round the manager was given step. Both
        // end with this pass of the loop, so they are detached here while still alive.
        mgr.LogTreeMessageList().OnAddLogMessage = nullptr;
        mgr.Init(&con, nullptr);
        TADxQueryKW q;
        q.SetConnection(&con);
        // Without this the second round would fail on CREATE TABLE, as A would still exist.
        q.SetSQLText("DROP TABLE A");
        q.ExecSQL();
    }
}

TEST_F(RepoMgr, FailuresEndTheActionAndBadScriptsRunNothing)
{
    struct C
    {
        const char* Name;
        QByteArray Text;
        const char* Message;
        const char* Tables;
    };
    // A statement that fails while running keeps what ran before it: B stays and C is never
    // created. Parser errors and missing includes are found before anything runs, so D and E do
    // not appear although their CREATE comes first.
    const C cases[] = {
        {"FailingStatement", "create table B (x int);\ndrop table NOTHERE;\ncreate table C (x int);\n",
         "Error in SQL script:\r\ndrop table NOTHERE\n", "B"},
        {"UnterminatedLiteral", "create table D (x int);\ninsert into D values ('abc\n", "Unterminated string literal",
         ""},
        {"MissingInclude", "create table E (x int);\n-- $DEFINE INCLUDE nothere.sql\n", "does not exist!", ""},
        {"MissingScript", "", "does not exist!", ""},
    };
    for (const C& c : cases) {
        const QString name = QStringLiteral("S_%1.SQL").arg(c.Name).toUpper();
        // An empty text means that no file is written, which makes the MissingScript case.
        if (!c.Text.isEmpty())
            Script(name, c.Text);
        const QString msg = MessageOf([&] { mgr.ExecuteSingleSQLScript(dir.filePath(name)); });
        EXPECT_TRUE(msg.contains(c.Message)) << c.Name << ": " << msg.toStdString();
        // The exact comparison also shows that running a single script does not create the version
        // table.
        EXPECT_EQ(Tables().join(','), c.Tables) << c.Name;
        TADxQueryKW q;
        q.SetConnection(&con);
        // Only the first case leaves a table, hence IF EXISTS. The next case then starts from an
        // empty database again.
        q.SetSQLText("DROP TABLE IF EXISTS B");
        q.ExecSQL();
    }
    EXPECT_EQ(MessageOf([&] { mgr.ExecuteDropSQL(); }), "No DropSQL Scripts defined!");
    EXPECT_EQ(MessageOf([&] { mgr.ExecuteRecreateIndexes(); }),
              "Error in TDBRepositoryMgrKW.ExecuteRecreateIndexes: No ObjectPool defined!");
}

TEST_F(RepoMgr, AbortStopsBetweenStatements)
{
    Script("A.SQL", "create table F (x int);\ncreate table G (x int);\n");
    mgr.OnExecSQLResult = [&](TDBRepositoryMgrKW& m, bool AError, const QString&, const QString& AErr,
                              TSQLParserErrorModeKW) {
        // This handler replaces the one from SetUp. The abort is itself reported as an error, and
        // the check below keeps that report from setting the flag again.
        results << (AError ? AErr : "ok");
        if (!AError)
            m.ExecuteAborted = true; // the user presses Abort while the first statement runs
    };
    EXPECT_EQ(MessageOf([&] { mgr.ExecuteSingleSQLScript(dir.filePath("A.SQL")); }), "Aborted by User!");
    EXPECT_EQ(results, QStringList({"ok", "Aborted by User!"}));
    // F was created before the abort and is not rolled back; G never ran.
    EXPECT_EQ(Tables(), QStringList({"F"}));
    // The manager clears the flag itself, so a later run does not start out aborted.
    EXPECT_FALSE(mgr.ExecuteAborted);
}

TEST_F(RepoMgr, UpdateRunsTheScriptsUpToTheNeededVersion)
{
    // Called for its side effect: it creates the version table and the row that the UPDATE below
    // changes.
    mgr.GetDBVersionCurrent();
    TADxQueryKW q;
    q.SetConnection(&con);
    q.SetSQLText("UPDATE SCHEMABANKDBVERSION SET DBVERSION = '05.00.00'");
    q.ExecSQL();
    Script("UPD_050001_SQLITE.SQL", "create table U1 (x int);\n");
    Script("UPD_050002_SQLITE.SQL", "create table U2 (x int);\n");
    mgr.AddUpdateSQLScripts("upd_050001_SQLITE.sql");
    mgr.AddUpdateSQLScripts("upd_050002_SQLITE.sql");
    QStringList versions;
    mgr.OnAfterUpdateSQLScript = [&](TDBRepositoryMgrKW&, const QString& v) { versions << v; };
    // The second script is registered but lies above this version, so the first run has to stop
    // after 050001.
    mgr.SetDBVersionNeeded("05.00.01");
    mgr.ExecuteUpdateSQL();
    EXPECT_EQ(versions, QStringList({"05.00.01"}));
    mgr.SetDBVersionNeeded("05.00.02");
    // This run starts from the stored 05.00.01. Running the first script again would fail, because
    // U1 already exists.
    mgr.ExecuteUpdateSQL();
    EXPECT_EQ(versions, QStringList({"05.00.01", "05.00.02"}));
    EXPECT_EQ(Query("select DBVERSION from SCHEMABANKDBVERSION"), "05.00.02");
    EXPECT_TRUE(Tables().contains("U2"));
}

// A version no script leads on from stays what it is: the update says so instead of ending as if it had
// done its work; an update with nothing left to do is still one.
TEST_F(RepoMgr, AnUpdateWithNoScriptForTheRepositorysVersionSaysSo)
{
    mgr.GetDBVersionCurrent();
    TADxQueryKW q;
    q.SetConnection(&con);
    q.SetSQLText("UPDATE SCHEMABANKDBVERSION SET DBVERSION = '04.00.00'");
    q.ExecSQL();
    // Without any script, as the program ships.
    TDBRepositoryMgrKW none;
    none.Init(&con, nullptr);
    none.SQLServerType = TSQLServerTypeKW::SQLServerSQLite;
    none.ExecuteMaintenanceAfterUpdate = false;
    none.SetDBVersionNeeded("05.00.00");
    EXPECT_EQ(MessageOf([&] { none.ExecuteUpdateSQL(); }),
              "The repository's version 04.00.00 cannot be updated to 05.00.00: no update script leads on from it. "
              "Please recreate the repository (Drop Repository, then Create Repository).");
    // A refused update must not touch the stored version.
    EXPECT_EQ(Query("select DBVERSION from SCHEMABANKDBVERSION"), "04.00.00");
    // The scripts that lead on run; the version they leave is named where none leads further.
    Script("UPD_050001_SQLITE.SQL", "create table U1 (x int);\n");
    // Version numbers need not be consecutive: this script leads from 04.00.00 straight to
    // 05.00.01.
    mgr.AddUpdateSQLScripts("upd_050001_SQLITE.sql");
    mgr.SetDBVersionNeeded("05.00.02");
    int scripts = 0;
    mgr.OnAfterUpdateSQLScript = [&](TDBRepositoryMgrKW&, const QString&) { ++scripts; };
    // The error comes only after the script has run, so it names 05.00.01 and not the 04.00.00 the
    // update started from. That version is also stored, and a later update can go on from there.
    EXPECT_NE(MessageOf([&] { mgr.ExecuteUpdateSQL(); })
                  .indexOf("The repository's version 05.00.01 cannot be updated to 05.00.02"),
              -1);
    EXPECT_EQ(scripts, 1);
    EXPECT_EQ(Query("select DBVERSION from SCHEMABANKDBVERSION"), "05.00.01");
    // At the needed version there is nothing to do, and that is no failure.
    mgr.SetDBVersionNeeded("05.00.01");
    EXPECT_NO_THROW(mgr.ExecuteUpdateSQL());
}

} // namespace
