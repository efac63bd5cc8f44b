// The erwin 4.1 export against the recording automation stand-in: the whole call log, the target
// server by source database, the rollback of a failed write, a failed save and the connection's refusals.
#include "AutomationTestSupport.h"

#include <QRegularExpression>

using namespace exporttest;

namespace {

// Every test below passes this target to Run, so the file covers the 4.1 export and no other erwin
// version.
constexpr auto Api4Target = TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI4;

// The tests share one pattern: set up the recorder, run the export, then read the outcome from the
// call log, the export's own log and the target file. Log entries are plain text, so the checks
// match parts of lines.
class ErwinAPI4 : public AutomationExport
{
protected:
    void SetUp() override
    {
        // The version is set after the base set-up, so nothing done there can replace it. A test
        // that calls NewRecorder has to set the version again.
        AutomationExport::SetUp();
        Rec().ErwinVersion = QStringLiteral("4.1.4.2217");
    }
};

TEST_F(ErwinAPI4, WritesTheModelInOneTransactionAndSavesIt)
{
    const auto ex = Run(Api4Target);
    // An assertion, because after a failed export the counts below would only repeat the failure.
    // The export's log is printed to show the reason.
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    ExpectGolden(QStringLiteral("erwin4.calls.txt"));
    const QStringList& calls = Rec().Log;
    // filter keeps every entry that contains the text, so its size is the number of matching
    // calls.
    EXPECT_EQ(calls.filter(QStringLiteral("BeginTransaction(")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("CommitTransaction(")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("SavePersistenceUnit(")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral(", <file>, \"OVF=Yes\")")).size(), 1);
    // A non-identifying relationship of one or more has 101 as its null option, of zero, one or more 100.
    EXPECT_EQ(calls.filter(QStringLiteral("\"Relationship No Nulls\", u8 0, u8 2, 101")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("\"Relationship No Nulls\", u8 0, u8 2, 100")).size(), 2);
    // The view's column shows a table column; the empty subject area still gets its stored display.
    EXPECT_FALSE(calls.filter(QStringLiteral("\"Type\", u8 0, u8 11, \"Derived\"")).isEmpty());
    EXPECT_EQ(calls.filter(QStringLiteral("\"Stored Display\"")).size(), 4);
    EXPECT_EQ(calls.last(), QStringLiteral("Release application"));
    EXPECT_TRUE(QFile::exists(ex->TargetFileName));
}

TEST_F(ErwinAPI4, TheTargetServerFollowsTheSourceDatabase)
{
    // Each expected text holds two log parts joined by a bar, the server name and its version. The
    // closing parenthesis fixes the end of the value. DB2, for example, must give the name "DB2"
    // once and version 13 once.
    const std::pair<TSQLServerTypeKW, const char*> cases[] = {
        {TSQLServerTypeKW::SQLServerMSSQL, "\"Target Server\", \"SQL Server\")|\"Target Server Version\", u8 8)"},
        {TSQLServerTypeKW::SQLServerDB2, "\"Target Server\", \"DB2\")|\"Target Server Version\", u8 13)"},
        {TSQLServerTypeKW::SQLServerSQLAnyWhere, "\"Target Server\", \"ORACLE\")|\"Target Server Version\", u8 8)"},
        {TSQLServerTypeKW::SQLServerOracle, "\"Target Server\", \"ORACLE\")|\"Target Server Version\", u8 8)"},
    };
    for (const auto& [server, expected] : cases) {
        // A fresh log for each case. Without it the Oracle case would also count the equal lines
        // of the SQL Anywhere case before it and find two instead of one.
        NewRecorder();
        Rec().ErwinVersion = QStringLiteral("4.1.4.2217");
        // Has to be set before Run, which exports with it.
        SourceServer = server;
        const auto ex = Run(Api4Target);
        ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
        for (const QString& part : QString::fromLatin1(expected).split(u'|'))
            EXPECT_EQ(Rec().Log.filter(part).size(), 1) << expected;
    }
}

TEST_F(ErwinAPI4, AFailedWriteRollsTheTransactionBackAndSavesNothing)
{
    // The text matches the end of an AddObject call's argument list, so the refusal comes in the
    // middle of the write, when the transaction is already open.
    Rec().FailOn = {QStringLiteral(", \"Key Group\")")};
    const auto ex = Run(Api4Target);
    EXPECT_TRUE(LogText(*ex).contains(QStringLiteral("Export raised an Error: The tool refused: AddObject("))) << LogText(*ex).toStdString();
    const QStringList& calls = Rec().Log;
    ASSERT_EQ(calls.filter(QStringLiteral("RollbackTransaction(")).size(), 1);
    EXPECT_TRUE(calls.filter(QStringLiteral("CommitTransaction")).isEmpty());
    EXPECT_TRUE(calls.filter(QStringLiteral("SavePersistenceUnit")).isEmpty());
    // Rolled back with the transaction's id, before the session closes.
    const qsizetype rollback = calls.indexOf(QRegularExpression(QStringLiteral("RollbackTransaction\\(#\\d+, 1\\)")));
    // indexOf gives -1 for no match, which would pass the order check below. This check therefore
    // has to stand beside it.
    EXPECT_GE(rollback, 0);
    // A session that is never closed fails here too, because its position is then -1.
    EXPECT_LT(rollback, calls.indexOf(QRegularExpression(QStringLiteral("CloseSession\\(.*"))));
    EXPECT_EQ(calls.last(), QStringLiteral("Release application"));
    EXPECT_FALSE(QFile::exists(ex->TargetFileName));
}

TEST_F(ErwinAPI4, RefusalsEndTheExportWithTheirMessages)
{
    // The cases fail at three stages: creating the application, checking its version and saving.
    // Expected is a part of the log text; the second one starts at the exclamation mark and leaves
    // out the words before it.
    struct Case
    {
        const char* FailOn;
        const char* Version;
        const char* Expected;
    } cases[] = {
        {"CreateErwinApplication", "4.1.4",
         "ERwin API cannot be initialized correctly!\r\nsystem error: The tool refused: CreateErwinApplication("
         "\"{490B97E2-FCB8-11D2-90A1-0010A4F2AD9E}\")\r\nplease use the following syntax to register the API manually:\r\n"
         "regsvr32 FileName\r\ne.g. regsvr32 \"C:\\Program Files\\Computer Associates\\ERwin 4.x\\scapi.dll\""},
        {"", "4.0.1", "!\r\nInstalled ERwin API version: 4.0.1\r\nShould be ERwin API version: 4.1"},
        {"SavePersistenceUnit", "4.1.4", "Failed to save the ERwin Model (perhaps opened by another Application?)!: The tool refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FailOn);
        NewRecorder();
        Rec().FailOn = {QString::fromLatin1(c.FailOn)};
        Rec().ErwinVersion = QString::fromLatin1(c.Version);
        const auto ex = Run(Api4Target);
        const QString log = LogText(*ex);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.Expected))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Export raised an Error")));
        // If creation is refused there is no application to release. After a refused version or a
        // failed save it must still be released exactly once.
        EXPECT_TRUE(Rec().Log.filter(QStringLiteral("Release application")).size() == (QLatin1String(c.FailOn) == "CreateErwinApplication" ? 0 : 1));
    }
}

} // namespace
