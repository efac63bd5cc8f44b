// The security layer on the Firebird server: the same bound, portable statements as on SQLite, so logins,
// lock-out, rights, the user log and the area checksums behave alike on both.
#include "FirebirdServer.h"

#include "../security/SecFixture.h"

#include "kwSecAreas.h"

#include "dac/DacFirebird.h"
#include "dac/DacLockWait.h"

#include <thread>

namespace {

using namespace talvex::test;

const auto* const cheapHashes = ::testing::AddGlobalTestEnvironment(new SecCheapHashes);

class SecurityOnFirebird : public SecFixture
{
protected:
    void SetUp() override
    {
        if (!Firebird().Available())
            GTEST_SKIP() << Firebird().Missing.toStdString();
        FDatabase = Firebird().NewDatabase(QStringLiteral("sec"));
        dacfb::CreateDatabase(FDatabase, Firebird().User, Firebird().Password);
        SecFixture::SetUp();
    }
    void TearDown() override
    {
        if (Firebird().Available())
            SecFixture::TearDown();
    }
    QString ConnectionString() const override { return QStringLiteral("Provider=Firebird;Data Source=") + FDatabase; }
    QString SetupConnectionString() const override
    {
        return ConnectionString() + QStringLiteral(";User ID=") + Firebird().User + QStringLiteral(";Password=") +
               Firebird().Password;
    }
    std::pair<QString, QString> DBCredentials() const override { return {Firebird().User, Firebird().Password}; }

    QString FDatabase;
};

TEST_F(SecurityOnFirebird, LoginLockOutRightsAndLog)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 2; });
    Open();
    ASSERT_TRUE(Con->Dac().IsFirebird());
    AddUser("MAYER", SecPasswordHash("Secret#1"), 90);
    AddUser("OLDIE", SecOldPasswordHash("Secret#1", "OLDIE", &TCryptoHashSHA1KW::Create));
    TProdUsersKW u(Bank.get());
    {
        ScriptedMessageBoxes boxes{mrOk, mrOk};
        EXPECT_TRUE(u.IsValidUserPW("OLDIE", "Secret#1", true, true));
        EXPECT_EQ(SecPasswordHashForm(Scalar("SELECT PRODUSERPASSWORD FROM PRODUSERS WHERE PRODUSERID = 'OLDIE'").toString()),
                  TSecPasswordHashFormKW::phfArgon2id);
        u.AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login);
        EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad", true, true));
        EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad", true, true));
        ASSERT_EQ(boxes.Shown().size(), 2u);
        // "Remaining tries" tells the truth on this server too, and the limit locks the account.
        EXPECT_EQ(boxes.Shown()[0].Text, "Password is not correct!\r\n\r\nRemaining tries 1");
        EXPECT_TRUE(boxes.Shown()[1].Text.startsWith("Maximum allowed wrong password tries reached. (2)"));
    }
    EXPECT_EQ(Terminated, 1);
    TProdUsersKW r(Bank.get());
    r.ProdUserID = "MAYER";
    ASSERT_TRUE(r.DBReadByKey());
    EXPECT_TRUE(r.IsProdUserLocked());

    Bank->SetStartParams({Dir.filePath("secapp"), "/SyncSecAreas"});
    Bank->EnsureProdUser().ProdUserID = "MAYER";
    ASSERT_TRUE(TSecAreasKW(*Bank).ReorgSecAreas(false));
    Bank->SetStartParams({Dir.filePath("secapp")});
    EXPECT_TRUE(TSecAreasKW(*Bank).ReorgSecAreas(false));
    AddMember("OLDIE", "CLERKS", true);
    AddMember("OLDIE", "AUDIT", true);
    AddRight("CLERKS", "SALES", "YNNNNNNN");
    AddRight("AUDIT", "SALES", "NYNNNNNY");
    SecValidateMainGroup(*Bank, "OLDIE", "AUDIT");
    TProdUsersKW o(Bank.get());
    o.ProdUserID = "OLDIE";
    EXPECT_EQ(o.SecAreaRights(SecAreaTypeClassOf<SalesArea>()),
              (TSecRightSetKW{TSecRightKW::secRightInfo, TSecRightKW::secRightEdit, TSecRightKW::secRightSV}));
    EXPECT_EQ(o.MainGroupID(), "AUDIT");

    Bank->UserEventTextLength = 40;
    o.AddLogEventText(TProdUserEventTypeKW::sec_EventType_Information, QString(100, u'x'));
    EXPECT_EQ(LogCount("OLDIE", "F"), 3);
}

// Clients in different time zones share one log: a login on a machine nine hours ahead of UTC, then wrong
// passwords on one five hours behind are counted and lock the account; the locked account then answers a
// right password as it answers a wrong one.
TEST_F(SecurityOnFirebird, WrongPasswordsCountAcrossTimeZonesAndTheLockAnswersAlike)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 2; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    const QStringList shown = LoginAheadThenWrongBehind("MAYER", "Secret#1", {"bad1", "bad2"});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "Password is not correct!\r\n\r\nRemaining tries 1");
    EXPECT_TRUE(shown[1].startsWith("Maximum allowed wrong password tries reached. (2)"));
    TProdUsersKW u(Bank.get());
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    EXPECT_FALSE(u.IsValidUserPW("MAYER", "Secret#1", true, true));
    EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad3", true, true));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text, SecLockedMessage());
    EXPECT_EQ(boxes.Shown()[1].Text, SecLockedMessage());
}

// Every row of the log is dated by the server's clock, so a login dated after it (by a client whose clock is
// ahead) hides none of the wrong passwords typed after it: they lock the account at the limit.
TEST_F(SecurityOnFirebird, ALoginDatedAheadHidesNoWrongPassword)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 2; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    const QStringList shown = LoginDatedAheadThenWrong("MAYER", 180, {"bad1", "bad2"});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "Password is not correct!\r\n\r\nRemaining tries 1");
    EXPECT_TRUE(shown[1].startsWith("Maximum allowed wrong password tries reached. (2)"));
    EXPECT_TRUE(ReadUser("MAYER")->IsProdUserLocked());
}

// The client's zone skips the hour of the server's clock: the log is written all the same and the limit locks.
TEST_F(SecurityOnFirebird, TheLogIsWrittenWhenTheClientsZoneSkipsTheHourOfTheServersClock)
{
    CheckTheLogInAZoneWithAGapNow();
}

TEST_F(SecurityOnFirebird, PasswordsExpireByTheServersClockNotTheClients)
{
    CheckExpiryByTheLogsClock();
}

// Clients of their own guessing at once at the last try wait for each other's claim of the user's row (a
// Firebird update conflict makes them claim it again): no more guesses than one are judged.
TEST_F(SecurityOnFirebird, ParallelGuessesAtTheLastTryAreJudgedOnce)
{
    CheckParallelGuessesAtTheLastTry();
}

// The user event log refuses every row: a right password is refused as a wrong one is, and no verdict goes out.
TEST_F(SecurityOnFirebird, ALoginThatCannotBeRecordedIsRefusedRightOrWrongAlike)
{
    CheckALoginThatCannotBeRecordedIsRefusedRightOrWrongAlike(
        [&] {
            Exec("CREATE EXCEPTION LOG_FULL 'the user event log is full'");
            Exec("CREATE TRIGGER LOG_REFUSED FOR PRODUSERLOG BEFORE INSERT AS BEGIN EXCEPTION LOG_FULL; END");
        },
        [&] { Exec("DROP TRIGGER LOG_REFUSED"); }, "the user event log is full");
}

// A trigger refuses every update of the user's row (as a missing right to update PRODUSERS would).
TEST_F(SecurityOnFirebird, AClaimThatFailsForALastingCauseSaysWhyAndLeavesNothingOpen)
{
    CheckAClaimThatFailsForALastingCause(
        {"CREATE EXCEPTION NO_RIGHT 'no right to update PRODUSERS'",
         "CREATE TRIGGER ROW_REFUSED FOR PRODUSERS BEFORE UPDATE AS BEGIN EXCEPTION NO_RIGHT; END"},
        "no right to update PRODUSERS", {"DROP TRIGGER ROW_REFUSED"});
}

// Another client has written the user's row and keeps its transaction open: the server would wait without end.
TEST_F(SecurityOnFirebird, AnotherClientHoldingTheRowHoldsTheAccountForABoundedTime)
{
    CheckAnotherClientHoldingTheRow(true);
}

// A bound begun on a deadline already past, and one whose deadline passes while no statement runs (the server forgets
// a cancel that finds nothing running): the statement after it, which would wait for the other client without end,
// fails at once with the wait's own end, and the connection is usable after.
TEST_F(SecurityOnFirebird, ABoundHoldsHoweverItBegins)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    const RowHolder holder(OtherClientConnectionString(), "MAYER", true);
    DacConnection& c = Bank->Connection();
    for (const auto& [deadlineMs, pauseMs] : std::vector<std::pair<int, int>>{{0, 0}, {100, 400}}) {
        SCOPED_TRACE(std::to_string(deadlineMs) + " " + std::to_string(pauseMs));
        QString error;
        {
            const DacLockWaitBound bound(c, QDeadlineTimer(deadlineMs));
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            error = MessageOf([&] {
                c.StartTransaction();
                DacStatement s(&c);
                s.SetSQL("UPDATE PRODUSERS SET PWEXPIREINTERVAL = PWEXPIREINTERVAL WHERE PRODUSERID = 'MAYER'");
                s.ExecSQL();
            });
        }
        EXPECT_TRUE(DacLockWaitBound::IsEndOfWait(c, error)) << error.toStdString();
        if (c.InTransaction())
            c.Rollback();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERS").toInt(), 1);
    }
}

// Another client holds the user's row: the password change, which would wait without end, waits no longer than a
// claim, changes nothing and says that another client holds the account; after that client it goes through.
TEST_F(SecurityOnFirebird, APasswordChangeWaitsForTheUsersRowABoundedTime)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    Bank->ClaimWaitMs = 300;
    const auto user = ReadUser("MAYER");
    {
        const RowHolder holder(OtherClientConnectionString(), "MAYER", true);
        const QString error = MessageOf([&] { user->ChangePasswordRecorded("Changed#2"); });
        EXPECT_TRUE(error.startsWith("The password is not changed: another client holds the account.")) << error.toStdString();
        EXPECT_FALSE(Bank->Connection().InTransaction());
    }
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Secret#1"));
    EXPECT_EQ(MessageOf([&] { user->ChangePasswordRecorded("Changed#2"); }), "");
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Changed#2"));
    EXPECT_EQ(CommittedLogCount("MAYER", "F"), 1);
}

} // namespace
