// The security layer on the Firebird server: the same bound, portable statements as on SQLite, so logins,
// lock-out, rights, the user log and the area checksums behave alike on both.
#include "FirebirdServer.h"

#include "../security/SecFixture.h"

#include "kwSecAreas.h"

#include "dac/DacFirebird.h"
#include "dac/DacLockWait.h"

#include <QLibrary>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

using namespace talvex::test;

const auto* const cheapHashes = ::testing::AddGlobalTestEnvironment(new SecCheapHashes);

// Another client (an attachment of its own, through the client library) that reserves a table for protected write
// (SET TRANSACTION RESERVING ... FOR PROTECTED WRITE), as a maintenance script may: every other writer of the table
// waits for it, a wait that the server ends neither by a cancel nor on its own. It lets go when released, at the
// latest after ten seconds.
class TableReserver
{
public:
    TableReserver(const QString& ADatabase, const QString& ATable)
    {
        using Status = std::intptr_t;
        using Attach = Status (*)(Status*, short, const char*, unsigned int*, short, const char*);
        using Execute = Status (*)(Status*, unsigned int*, unsigned int*, unsigned short, const char*, unsigned short,
                                   const void*);
        FLibrary.setFileNameAndVersion(QStringLiteral("fbclient"), 2);
        const auto attach = reinterpret_cast<Attach>(FLibrary.resolve("isc_attach_database"));
        const auto execute = reinterpret_cast<Execute>(FLibrary.resolve("isc_dsql_execute_immediate"));
        if (!attach || !execute) {
            ADD_FAILURE() << FLibrary.errorString().toStdString();
            return;
        }
        const QByteArray user = Firebird().User.toUtf8(), password = Firebird().Password.toUtf8();
        QByteArray dpb(1, char(1)); // isc_dpb_version1
        dpb += char(28) + QByteArray(1, char(user.size())) + user;         // isc_dpb_user_name
        dpb += char(29) + QByteArray(1, char(password.size())) + password; // isc_dpb_password
        const QByteArray name = ADatabase.toUtf8();
        Status status[20] = {};
        attach(status, short(name.size()), name.constData(), &FDb, short(dpb.size()), dpb.constData());
        if (status[0] == 1 && status[1] != 0) {
            ADD_FAILURE() << "cannot attach";
            return;
        }
        const QByteArray sql = ("SET TRANSACTION RESERVING " + ATable + " FOR PROTECTED WRITE").toUtf8();
        execute(status, &FDb, &FTr, static_cast<unsigned short>(sql.size()), sql.constData(), 3, nullptr);
        if ((status[0] == 1 && status[1] != 0) || FTr == 0) {
            ADD_FAILURE() << "cannot reserve";
            return;
        }
        FTimer = std::thread([this] {
            std::unique_lock lock(FMutex);
            FChanged.wait_for(lock, std::chrono::seconds(10), [this] { return FReleased; });
            End();
        });
    }
    ~TableReserver() { Release(); }
    TableReserver(const TableReserver&) = delete;
    TableReserver& operator=(const TableReserver&) = delete;

    // Whether the reservation has ended (after its ten seconds).
    bool Ended() const { return FEnded; }
    void Release()
    {
        {
            std::lock_guard lock(FMutex);
            FReleased = true;
        }
        FChanged.notify_all();
        if (FTimer.joinable())
            FTimer.join();
        End();
    }

private:
    void End()
    {
        using Status = std::intptr_t;
        using Handle = Status (*)(Status*, unsigned int*);
        Status status[20] = {};
        if (FTr != 0) {
            reinterpret_cast<Handle>(FLibrary.resolve("isc_rollback_transaction"))(status, &FTr);
            FEnded = true;
        }
        if (FDb != 0)
            reinterpret_cast<Handle>(FLibrary.resolve("isc_detach_database"))(status, &FDb);
        FTr = FDb = 0;
    }

    QLibrary FLibrary;
    unsigned int FDb = 0;
    unsigned int FTr = 0;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FReleased = false;
    std::atomic<bool> FEnded = false;
    std::thread FTimer;
};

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

TEST_F(SecurityOnFirebird, ARightLoginAtTheLastTryLeavesTheAccountAsItWas)
{
    CheckARightLoginAtTheLastTryLeavesTheAccountAsItWas();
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

// Another client has reserved the user table, or the user event log, for protected write, a wait that Firebird ends
// neither by a cancel nor on its own (the reserver lets go after ten seconds): a try at a limit (right or wrong), a
// login row without a limit, and a password change each wait no longer than the bound, change nothing and say that
// another client holds the account (or that the login cannot be recorded); once the reservation ends, the next
// tries are judged.
TEST_F(SecurityOnFirebird, ATableAnotherClientReservedHoldsTheAccountForABoundedTime)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    Bank->ClaimWaitMs = 300;
    for (const char* table : {"PRODUSERS", "PRODUSERLOG"}) {
        SCOPED_TRACE(table);
        TableReserver reserver(FDatabase, table);
        CheckTriesAreRefusedUnjudged([](const QString& AText) {
            EXPECT_EQ(AText, SecUnrecordedLoginMessage("The user's row could not be held: another client holds the "
                                                       "account."));
        });
        const auto user = ReadUser("MAYER");
        const QString error = MessageOf([&] { user->ChangePasswordRecorded("Changed#2"); });
        EXPECT_TRUE(error.startsWith("The password is not changed: another client holds the account.")) << error.toStdString();
        EXPECT_FALSE(Bank->Connection().InTransaction());
        EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Secret#1"));
        EXPECT_FALSE(reserver.Ended()) << "the wait ended only with the reservation";
    }
    // Without a limit the login row is written on its own: the log's reservation holds it for the bound, too.
    {
        TableReserver reserver(FDatabase, "PRODUSERLOG");
        Bank->LogWriteAttempts = 1;
        TProdUsersKW u(Bank.get());
        EXPECT_FALSE(u.AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login));
        EXPECT_FALSE(reserver.Ended()) << "the wait ended only with the reservation";
    }
    CheckTheNextTriesAreJudged();
}

} // namespace
