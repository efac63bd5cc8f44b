#include "SecFixture.h"

#include "FullDiskVfs.h"
#include "TestSupport.h"

#include "application/kwApplUtils.h"
#include "kwSecTypes.h"

#include <QDateTime>

namespace {

using talvex::test::ScriptedMessageBoxes;
using talvex::test::SecFixture;
using R = TSecRightKW;

const QString NotCorrect = QStringLiteral("Password is not correct!");

class SecUsers : public SecFixture
{
protected:
    // The log's clock as stored: UTC date and time, without a zone.
    static QDateTime LogNow()
    {
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        return QDateTime(utc.date(), utc.time());
    }
    void LogRow(const QString& AUser, const char* AEvent, const QDateTime& ADate, const char* AText)
    {
        Exec("INSERT INTO PRODUSERLOG (PRODUSERID, PRODUSEREVENTDATE, PRODUSEREVENT, PRODUSEREVENTTEXT) VALUES "
             "(:U, :D, :E, :T)",
             {AUser, ADate, AEvent, AText});
    }
};


TEST_F(SecUsers, ValidUserAndPasswordInBothHashForms)
{
    Open();
    const auto sha1 = &TCryptoHashSHA1KW::Create;
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    AddUser("OLDIE", SecOldPasswordHash("Secret#1", "OLDIE", sha1));
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    TProdUsersKW u(Bank.get());
    EXPECT_TRUE(u.IsValidUserPW("MAYER", "Secret#1", true, true));
    EXPECT_TRUE(u.IsValidUserPW("OLDIE", "Secret#1", true, true));
    // The old form was accepted once and replaced by the current form at that login.
    const QString stored = Scalar("SELECT PRODUSERPASSWORD FROM PRODUSERS WHERE PRODUSERID = 'OLDIE'").toString();
    EXPECT_EQ(SecPasswordHashForm(stored), TSecPasswordHashFormKW::phfArgon2id);
    EXPECT_TRUE(u.IsValidUserPW("OLDIE", "Secret#1", true, true));
    EXPECT_FALSE(u.IsValidUserPW("NOBODY", "Secret#1", true, true));
    EXPECT_FALSE(u.IsValidUserPW("MAYER", "wrong", false, true));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text, "User ID is not correct!");
    EXPECT_EQ(boxes.Shown()[1].Text, NotCorrect);
    // No plain password is kept in the user object.
    EXPECT_NE(u.ProdUserPassword, "wrong");
}

TEST_F(SecUsers, UserIDsAreBoundNotPasted)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    TProdUsersKW u(Bank.get());
    for (const QString& id : {QStringLiteral("' OR '1'='1"), QStringLiteral("MAYER' --")})
        EXPECT_FALSE(u.IsValidUserPW(id, "x", true, true)) << id.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERS").toInt(), 1);
}

TEST_F(SecUsers, InternalHasNoBuiltInPassword)
{
    struct Case
    {
        const char* enable;
        bool withHash;
        const char* password;
        bool ok;
        const char* box; // nullptr: none
    };
    for (const Case& c : std::vector<Case>{
             {"Yes", true, "Intern#1", true, nullptr},
             {"Yes", true, "wrong", false, "Password is not correct!"},
             {"No", true, "Intern#1", false, "User ID is not correct!"},
             {"Yes", false, "", false,
              "The user INTERNAL has no password yet!\r\nAn administrator must set it first (start the application with "
              "parameter /SetDBAccess)."},
         }) {
        Restart();
        WriteSettings([&](TSecurityIniFileKW& f) {
            f.FEnableInternal = c.enable;
            if (!c.withHash)
                f.FInternalUserPasswordHash.clear();
        });
        Open();
        ScriptedMessageBoxes boxes;
        if (c.box)
            boxes.Answer(mrOk);
        TProdUsersKW u(Bank.get());
        EXPECT_EQ(u.IsValidUserPW("INTERNAL", c.password, true, true), c.ok) << c.enable << c.password;
        ASSERT_EQ(boxes.Shown().size(), c.box ? 1u : 0u) << c.enable << c.password;
        if (c.box) {
            EXPECT_EQ(boxes.Shown()[0].Text, c.box);
        }
        if (c.ok) {
            EXPECT_TRUE(u.InternalConnection());
            EXPECT_EQ(u.SecAreaRights(SecAreaTypeClassOf<talvex::test::SalesArea>()), SecAllRights());
            EXPECT_FALSE(u.IsPWExpired());
            // INTERNAL's events are logged like everyone else's.
            u.AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login);
            EXPECT_EQ(LogCount("INTERNAL", "I"), 1);
        }
    }
}

TEST_F(SecUsers, NewPasswordRules)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Current#1"));
    const auto user = ReadUser("MAYER");
    TProdUsersKW& u = *user;
    struct Case
    {
        QString pw, confirm;
        bool complex;
        int min;
        QString box; // empty: valid
    };
    const QString complexText = "Password must contain three types of the following characters: \r\n\r\n- Letters "
                                "lowercase: a, b, c, ...z\r\n- Letters uppercase: A, B, C, ...Z\r\n- Numerals: "
                                "0,1,2,3,4,5,6,7,8,9\r\n- Symbols: (all characters not defined as letters or numerals)";
    for (const Case& c : std::vector<Case>{
             {"abcdef", "abcdeF", false, 6, "New and confirmed password are not equal."},
             {"Current#1", "Current#1", false, 6, "New and old passwords are equal!\r\nPlease enter a different password."},
             {"", "", false, 6, "Empty passwords are not allowed!"},
             {"abcde", "abcde", false, 6, "Password must be at least 6 characters long."},
             {"abcABC", "abcABC", true, 6, complexText},
             {"abcAB1", "abcAB1", true, 6, ""},
             {"abc-12", "abc-12", true, 6, ""},
             {"abcdef", "abcdef", false, 6, ""},
             {"ab", "ab", false, 2, ""},
         }) {
        ScriptedMessageBoxes boxes;
        if (!c.box.isEmpty())
            boxes.Answer(mrOk);
        EXPECT_EQ(u.InternalIsNewPasswordValid(c.pw, c.confirm, c.complex, c.min), c.box.isEmpty()) << c.pw.toStdString();
        if (!c.box.isEmpty()) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].Text, c.box);
        }
    }
}

TEST_F(SecUsers, ComplexityCountsFourKindsOfASCIICharacters)
{
    for (const auto& [pw, complex] : std::vector<std::pair<QString, bool>>{
             {"abcABC", false}, {"abcAB1", true}, {"abc-12", true}, {QString::fromUtf8("äöüAB1"), true}, {QString::fromUtf8("äöüABC"), false},
             {QString::fromUtf8("äöü123"), false}, {"ABC123", false}, {"aB1", true}, {"", false}})
        EXPECT_EQ(TProdUsersKW::IsComplexPassword(pw, false), complex) << pw.toStdString();
}

TEST_F(SecUsers, WrongPasswordsLockTheAccountAtTheLimit)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    TProdUsersKW u(Bank.get());
    int wrongEvents = 0;
    Bank->OnAddLogMessageWrngUsrPswd = [&](TSecuritySchemabankKW*) { ++wrongEvents; };
    // The user has never logged in: every wrong password counts, so "Remaining tries" tells the truth.
    {
        ScriptedMessageBoxes boxes{mrOk, mrOk, mrOk};
        EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad1", true, true));
        EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad2", true, true));
        EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad3", true, true));
        ASSERT_EQ(boxes.Shown().size(), 3u);
        EXPECT_EQ(boxes.Shown()[0].Text, NotCorrect + "\r\n\r\nRemaining tries 2");
        EXPECT_EQ(boxes.Shown()[1].Text, NotCorrect + "\r\n\r\nRemaining tries 1");
        EXPECT_EQ(boxes.Shown()[2].Text, "Maximum allowed wrong password tries reached. (3)\r\n\r\nYour account is "
                                         "locked!\r\nPlease contact the system administrator.");
    }
    EXPECT_EQ(wrongEvents, 3);
    EXPECT_EQ(Terminated, 1);
    EXPECT_EQ(LogCount("MAYER", "P"), 3);
    EXPECT_EQ(LogCount("MAYER", "W"), 1);
    const auto read = ReadUser("MAYER");
    const TProdUsersKW& r = *read;
    EXPECT_TRUE(r.IsProdUserLocked());
    EXPECT_TRUE(r.IsPWExpired());
    EXPECT_EQ(r.PWExpireInterval, -1);
    EXPECT_EQ(r.PWCanExpire, "Y");
    EXPECT_EQ(r.PWExpireDate.date(), Bank->Connection().ClockUtc().date().addMonths(-36));
}

TEST_F(SecUsers, OnlyWrongPasswordsSinceTheLastLoginCount)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    const QDateTime now = LogNow();
    auto log = [&](const char* event, int secondsAgo, const char* text) {
        Exec("INSERT INTO PRODUSERLOG (PRODUSERID, PRODUSEREVENTDATE, PRODUSEREVENT, PRODUSEREVENTTEXT) VALUES "
             "(:U, :D, :E, :T)",
             {"MAYER", now.addSecs(-secondsAgo), event, text});
    };
    log("P", 300, "Wrong PW! x");
    log("P", 200, "Wrong PW! x");
    log("I", 100, "Login x");
    log("P", 50, "Wrong PW! x");
    log("P", 40, "something else");
    TProdUsersKW u(Bank.get());
    u.ProdUserID = "MAYER";
    EXPECT_EQ(u.WrongPasswordCount(), 1);
}

// A login on a machine whose clock reads nine hours ahead of UTC, then wrong passwords on one five hours
// behind: they are counted all the same.
TEST_F(SecUsers, WrongPasswordsCountAcrossTimeZones)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    const QStringList boxes = LoginAheadThenWrongBehind("MAYER", "Secret#1", {"bad1", "bad2", "bad3"});
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0], NotCorrect + "\r\n\r\nRemaining tries 2");
    EXPECT_EQ(boxes[1], NotCorrect + "\r\n\r\nRemaining tries 1");
    EXPECT_TRUE(boxes[2].startsWith("Maximum allowed wrong password tries reached. (3)"));
    EXPECT_TRUE(ReadUser("MAYER")->IsProdUserLocked());
}

// The count goes by the order the rows were written, whatever their dates say: a login dated ahead (by a
// client whose clock is ahead, or as seen from one whose clock is set back) hides no wrong password written
// after it, and a wrong password dated after a login but written before it is not counted again.
TEST_F(SecUsers, WrongPasswordsCountInTheOrderTheRowsWereWritten)
{
    Open();
    const QDateTime now = LogNow();
    struct Case
    {
        std::vector<std::pair<const char*, int>> rows; // event and seconds from now, in the order written
        int count;
    };
    const std::vector<Case> cases{
        {{{"I", 180}, {"P", 0}, {"P", 1}}, 2},
        {{{"I", 299}, {"P", -60}}, 1},
        {{{"P", -7200}, {"I", -3600}, {"P", -1800}, {"I", 3 * 3600}}, 0},
        {{{"P", 600}, {"I", 0}}, 0},
        {{{"P", 5}, {"P", -5}}, 2}, // never logged in: every wrong password
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString user = QStringLiteral("U%1").arg(i);
        for (const auto& [event, seconds] : cases[i].rows)
            LogRow(user, event, now.addSecs(seconds), *event == 'P' ? "Wrong PW! x" : "Login x");
        TProdUsersKW u(Bank.get());
        u.ProdUserID = user;
        EXPECT_EQ(u.WrongPasswordCount(), cases[i].count) << "case " << i;
    }
}

// The victim's last login is dated three minutes after this client's clock (set back by its user): the
// wrong passwords typed here still count, lock the account at the limit, and the right password is refused.
TEST_F(SecUsers, AClockSetBackHidesNoWrongPassword)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    const QStringList shown = LoginDatedAheadThenWrong("MAYER", 180, {"bad1", "bad2", "bad3"});
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], NotCorrect + "\r\n\r\nRemaining tries 2");
    EXPECT_EQ(shown[1], NotCorrect + "\r\n\r\nRemaining tries 1");
    EXPECT_TRUE(shown[2].startsWith("Maximum allowed wrong password tries reached. (3)"));
    EXPECT_EQ(Terminated, 1);
    ScriptedMessageBoxes boxes{mrOk};
    TProdUsersKW u(Bank.get());
    EXPECT_FALSE(u.IsValidUserPW("MAYER", "Secret#1", true, true));
    EXPECT_EQ(boxes.Shown()[0].Text, SecLockedMessage());
}

// A locked account tells a right password from a wrong one by nothing, and no refused login changes the
// account (an old-form hash is not rewritten, neither for a locked nor for an expired account).
TEST_F(SecUsers, ALockedAccountAnswersTheSameWhateverWasTyped)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
    Open();
    const auto sha1 = &TCryptoHashSHA1KW::Create;
    AddUser("LOCKED", SecOldPasswordHash("Secret#1", "LOCKED", sha1), -1);
    AddUser("EXPIRED", SecOldPasswordHash("Secret#1", "EXPIRED", sha1), 90,
            QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    const auto stored = [&](const char* AID) {
        return Scalar("SELECT PRODUSERPASSWORD FROM PRODUSERS WHERE PRODUSERID = :U", {AID}).toString();
    };
    const QString lockedHash = stored("LOCKED");
    const QString expiredHash = stored("EXPIRED");
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    TProdUsersKW u(Bank.get());
    EXPECT_FALSE(u.IsValidUserPW("LOCKED", "Secret#1", true, true));
    EXPECT_FALSE(u.IsValidUserPW("LOCKED", "wrong", true, true));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text, SecLockedMessage());
    EXPECT_EQ(boxes.Shown()[1].Text, SecLockedMessage());
    EXPECT_EQ(Terminated, 0);
    EXPECT_EQ(stored("LOCKED"), lockedHash);
    EXPECT_TRUE(u.IsValidUserPW("EXPIRED", "Secret#1", true, true));
    EXPECT_EQ(stored("EXPIRED"), expiredHash);
}

// INTERNAL is guessed no longer than anyone: its wrong passwords are logged and counted under one id
// however it is typed, and the limit ends the program; INTERNAL itself is not locked.
TEST_F(SecUsers, InternalsWrongPasswordsAreCountedAndEndTheProgram)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 2; });
    Open();
    TProdUsersKW u(Bank.get());
    {
        ScriptedMessageBoxes boxes{mrOk, mrOk};
        EXPECT_FALSE(u.IsValidUserPW("INTERNAL", "guess1", true, true));
        EXPECT_FALSE(u.IsValidUserPW("Internal", "guess2", true, true));
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].Text, NotCorrect + "\r\n\r\nRemaining tries 1");
        EXPECT_EQ(boxes.Shown()[1].Text, "Maximum allowed wrong password tries reached. (2)");
    }
    EXPECT_EQ(LogCount("INTERNAL", "P"), 2);
    EXPECT_EQ(Terminated, 1);
    EXPECT_TRUE(u.LoginEnded());
    EXPECT_TRUE(u.IsValidUserPW("INTERNAL", "Intern#1", true, true));
}

// The user event log refuses every row (a trigger stands in for a full log table, disk or quota): a wrong password
// shows no verdict, is not counted, and ends the login with the words a login gets that cannot be recorded, with
// a limit and without, INTERNAL's too.
TEST_F(SecUsers, AWrongPasswordThatCannotBeRecordedShowsNoVerdictAndEndsTheLogin)
{
    for (const auto& [limit, user] : std::vector<std::pair<int, QString>>{{3, "MAYER"}, {0, "MAYER"}, {3, "INTERNAL"}}) {
        Restart();
        WriteSettings([&](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = limit; });
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        Bank->LogWriteAttempts = 2;
        Exec("CREATE TRIGGER LOG_FULL BEFORE INSERT ON PRODUSERLOG BEGIN SELECT RAISE(ABORT, 'the user event log is "
             "full'); END");
        TProdUsersKW u(Bank.get());
        ScriptedMessageBoxes boxes{mrOk};
        EXPECT_FALSE(u.IsValidUserPW(user, "bad", true, true));
        ASSERT_EQ(boxes.Shown().size(), 1u) << limit << user.toStdString();
        EXPECT_EQ(boxes.Shown()[0].Text, SecUnrecordedLoginMessage("the user event log is full"));
        EXPECT_EQ(Terminated, 1);
        EXPECT_TRUE(u.LoginEnded());
        EXPECT_EQ(LogCount(user, "P"), 0);
    }
}

// The same log at the start of the program: a right password is refused as a wrong one is, and nobody logs in.
TEST_F(SecUsers, ALoginThatCannotBeRecordedIsRefusedRightOrWrongAlike)
{
    CheckALoginThatCannotBeRecordedIsRefusedRightOrWrongAlike(
        [&] {
            Exec("CREATE TRIGGER LOG_FULL BEFORE INSERT ON PRODUSERLOG BEGIN SELECT RAISE(ABORT, 'the user event log "
                 "is full'); END");
        },
        [&] { Exec("DROP TRIGGER LOG_FULL"); }, "the user event log is full");
}

// The disk of the user event log is full: every login is refused alike, and the refusal says that no login of any
// user can be recorded until the log's space is freed; once it is, the login goes through.
TEST_F(SecUsers, ALoginOnAFullLogSaysNoLoginCanBeRecordedUntilSpaceIsFreed)
{
    talvex::test::TFullDiskVfs disk;
    QString refusal;
    const auto full = [&](bool AFull) {
        disk.SetFull(AFull);
        disk.SetJournalFull(AFull);
    };
    CheckALoginThatCannotBeRecordedIsRefusedRightOrWrongAlike([&] { full(true); }, [&] { full(false); },
                                                              "database or disk is full", &refusal);
    EXPECT_EQ(refusal, SecUnrecordedLoginMessage({}) +
                           "\r\n\r\nThe user event log has no room left: no login of any user can be recorded until "
                           "its space is freed.\r\n\r\ndatabase or disk is full");
    // The connections on the full disk's layer close before it goes.
    Bank.reset();
    Con.reset();
}

TEST(SecLog, ALogWithoutRoomIsToldByTheDatabasesOwnWords)
{
    const struct
    {
        const char* Error;
        bool NoRoom;
    } cases[] = {
        {"database or disk is full", true},
        {"I/O error during \"write\" operation for file \"/db/sec.fdb\"\nError while trying to write to file\n"
         "No space left on device",
         true},
        {"ORA-01653: unable to extend table SEC.PRODUSERLOG by 128 in tablespace USERS", true},
        {"Could not allocate space for object 'dbo.PRODUSERLOG' in database 'SEC' because the 'PRIMARY' filegroup is "
         "full.",
         true},
        {"database is locked", false},
        {"attempt to write a readonly database", false},
        {"the user event log is full", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecIsNoRoomError(c.Error), c.NoRoom) << c.Error;
        EXPECT_EQ(SecUnrecordedLoginMessage(c.Error).contains("no login of any user can be recorded"), c.NoRoom)
            << c.Error;
    }
}

// The log's clock reads an hour that the client's zone skips (as the zone the user set has it): the rows are
// written all the same, so the wrong passwords are counted and the limit locks the account.
TEST_F(SecUsers, TheLogIsWrittenWhenTheClientsZoneSkipsTheHourOfTheLogsClock)
{
    CheckTheLogInAZoneWithAGapNow();
}

TEST_F(SecUsers, PasswordsExpireByTheLogsClockNotTheClients)
{
    CheckExpiryByTheLogsClock();
}

// An object read before another client wrote the row writes only the columns it changes: a password change
// keeps a lock written since, and a lock keeps a password changed since.
TEST_F(SecUsers, TheLockAndAPasswordChangeKeepWhatTheOtherWrote)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"), 90);
    AddUser("KRAUS", SecPasswordHash("Secret#1"), 90);
    const auto stale = ReadUser("MAYER");
    ReadUser("MAYER")->LockProdUser();
    stale->ChangePassword("Changed#2");
    EXPECT_TRUE(ReadUser("MAYER")->IsProdUserLocked());
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Changed#2"));
    const auto before = ReadUser("KRAUS");
    ReadUser("KRAUS")->ChangePassword("Changed#2");
    before->LockProdUser();
    EXPECT_TRUE(ReadUser("KRAUS")->IsProdUserLocked());
    EXPECT_TRUE(ReadUser("KRAUS")->PasswordMatches("Changed#2"));
    EXPECT_EQ(ReadUser("KRAUS")->Lastname, "Smith");
}

TEST_F(SecUsers, ARightLoginAtTheLastTryLeavesTheAccountAsItWas)
{
    CheckARightLoginAtTheLastTryLeavesTheAccountAsItWas();
}

// Clients of their own guessing at once at the last try get no more guesses than one.
TEST_F(SecUsers, ParallelGuessesAtTheLastTryAreJudgedOnce)
{
    CheckParallelGuessesAtTheLastTry();
}

TEST_F(SecUsers, ExpiryAndLock)
{
    Open();
    const QDateTime today = WallClock(Bank->Connection().ClockUtc().date());
    struct Case
    {
        QDateTime expire;
        qint64 interval;
        bool expired, locked;
    };
    for (const Case& c : std::vector<Case>{
             {QDateTime(), 0, false, false},
             {today.addDays(1), 90, false, false},
             {today, 90, true, false}, // a password expires at the start of its expiry day
             {today.addDays(-1), 90, true, false},
             {QDateTime(), -1, true, true}, // a locked account reports expired without a date
         }) {
        TProdUsersKW u(Bank.get());
        u.ProdUserID = "X";
        u.PWExpireDate = c.expire;
        u.PWExpireInterval = c.interval;
        EXPECT_EQ(u.IsPWExpired(), c.expired) << c.expire.toString().toStdString() << " " << c.interval;
        EXPECT_EQ(u.IsProdUserLocked(), c.locked);
    }
}

TEST_F(SecUsers, ChangingThePasswordMovesTheExpiry)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"), 90);
    AddUser("NOEXP", SecPasswordHash("Secret#1"), 0, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    for (const auto& [id, expected] : std::vector<std::pair<QString, QDate>>{
             {"MAYER", Bank->Connection().ClockUtc().date().addDays(90)}, {"NOEXP", QDate()}}) {
        TProdUsersKW u(Bank.get());
        u.ProdUserID = id;
        ASSERT_TRUE(u.DBReadByKey());
        u.ChangePassword("Changed#2");
        TProdUsersKW r(Bank.get());
        r.ProdUserID = id;
        ASSERT_TRUE(r.DBReadByKey());
        EXPECT_EQ(r.PWExpireDate.date(), expected) << id.toStdString();
        EXPECT_TRUE(r.PasswordMatches("Changed#2"));
        EXPECT_FALSE(r.PasswordMatches("Secret#1"));
    }
}

TEST_F(SecUsers, RightsAreTheUnionOverTheUsersGroupsInActiveAreas)
{
    Open();
    AddUser("MAYER", SecPasswordHash("x"));
    AddArea("SALES");
    AddArea("STOCK");
    AddArea("ADMIN", false);
    AddMember("MAYER", "CLERKS", true);
    AddMember("MAYER", "AUDIT");
    AddMember("OTHER", "BOSSES");
    AddRight("CLERKS", "SALES", "YYNNNNNN");
    AddRight("AUDIT", "SALES", "YNNYNNNY");
    AddRight("AUDIT", "STOCK", "yNNNNNNN"); // only an upper-case Y grants
    AddRight("CLERKS", "ADMIN", "YYYYYYYY"); // the area is not active
    AddRight("BOSSES", "STOCK", "YYYYYYYY"); // not the user's group
    TProdUsersKW u(Bank.get());
    u.ProdUserID = "MAYER";
    EXPECT_EQ(u.SecAreaRights(SecAreaTypeClassOf<talvex::test::SalesArea>()),
              (TSecRightSetKW{R::secRightInfo, R::secRightEdit, R::secRightPrint, R::secRightSV}));
    EXPECT_TRUE(u.SecAreaRights(SecAreaTypeClassOf<talvex::test::StockArea>()).IsEmpty());
    EXPECT_TRUE(u.SecAreaRights(SecAreaTypeClassOf<talvex::test::AdminArea>()).IsEmpty());
    EXPECT_TRUE(u.SecAreaRights(nullptr).IsEmpty());
    EXPECT_EQ(u.MainGroupID(), "CLERKS");
    EXPECT_TRUE(u.IsMemberOfGroup("AUDIT"));
    EXPECT_FALSE(u.IsMemberOfGroup("BOSSES"));
    EXPECT_FALSE(u.IsGroupAdmin());
    EXPECT_EQ(u.ProdUsersGroupsAsStringList(), "'AUDIT','CLERKS'");
}

TEST_F(SecUsers, LongLogTextsContinueInFurtherRows)
{
    Open();
    Bank->UserEventTextLength = 40;
    TProdUsersKW u(Bank.get());
    u.ProdUserID = "MAYER";
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QChar(u'a' + i % 26);
    u.AddLogEventText(TProdUserEventTypeKW::sec_EventType_Information, text);
    DacStatement s(&Bank->Connection());
    s.SetSQL("SELECT PRODUSEREVENTTEXT, PRODUSEREVENTDATE, PRODUSEREVENT FROM PRODUSERLOG ORDER BY PRODUSEREVENTDATE");
    s.Open();
    ASSERT_EQ(s.RecordCount(), 3);
    EXPECT_EQ(s.Value(0).toString(), text.left(37) + "...");
    const QDateTime first = s.Value(1).toDateTime();
    EXPECT_EQ(s.Value(2).toString(), "F");
    s.Next();
    EXPECT_EQ(s.Value(0).toString(), text.mid(37, 37) + "...");
    EXPECT_EQ(first.secsTo(s.Value(1).toDateTime()), 1);
    s.Next();
    EXPECT_EQ(s.Value(0).toString(), text.mid(74));
    EXPECT_EQ(s.Value(0).toString().size(), 26);
}

TEST_F(SecUsers, LogContextNamesProgramComputerAndSystemUser)
{
    Open();
    TProdUsersKW u(Bank.get());
    const QString context = u.LogContext();
    EXPECT_TRUE(context.startsWith("secapp (appdb, ")) << context.toStdString();
    EXPECT_TRUE(context.endsWith(", " + S_GetWindowsUserName() + ")"));
    // The system user comes from the user database, not from the environment.
    const QByteArray saved = qgetenv("USER");
    qputenv("USER", "someone-else");
    EXPECT_NE(S_GetWindowsUserName(), "someone-else");
    qputenv("USER", saved);
}

TEST_F(SecUsers, ResolvedName)
{
    TProdUsersKW u(Bank.get());
    u.ProdUserID = "MAYER";
    u.Lastname = "Mayer";
    EXPECT_EQ(u.ProdUserIDResolve(), "MAYER Mayer");
    u.Firstname = "Anna";
    EXPECT_EQ(u.ProdUserIDResolve(), "MAYER A. Mayer");
}

TEST_F(SecUsers, RenameMovesOrMergesTheUsersRows)
{
    Open();
    AddUser("MAYER", SecPasswordHash("x"));
    AddUser("MEIER", SecPasswordHash("y"));
    AddMember("MAYER", "CLERKS", true);
    AddMember("MAYER", "AUDIT");
    AddMember("MEIER", "AUDIT", true);
    TProdUsersKW& current = Bank->EnsureProdUser();
    current.ProdUserID = "ADMIN";
    std::vector<std::pair<QString, QString>> renamed;
    TProdUsersKW u(Bank.get());
    u.ProdUserID = "MAYER";
    u.OnRenameProdUserID = [&](const QString& o, const QString& n) { renamed.push_back({o, n}); };
    u.AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login);
    u.RenameProdUserID("mayer"); // the same id without regard to case: nothing
    EXPECT_TRUE(renamed.empty());
    u.RenameProdUserID("Mayr");
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0], (std::pair<QString, QString>{"MAYER", "Mayr"}));
    EXPECT_EQ(u.ProdUserID, "MAYR");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERS WHERE PRODUSERID = 'MAYR'").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERGROUPMEMBERS WHERE PRODUSERID = 'MAYR'").toInt(), 2);
    EXPECT_EQ(LogCount("MAYR", "I"), 1);
    EXPECT_EQ(Scalar("SELECT PRODUSEREVENTTEXT FROM PRODUSERLOG WHERE PRODUSERID = 'ADMIN'").toString(),
              "User renamed from: MAYER -> Mayr");
    // Into an existing user: the old row goes, memberships the target already has stay the target's.
    u.RenameProdUserID("MEIER");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERS").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERGROUPMEMBERS WHERE PRODUSERID = 'MEIER'").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT MAINGROUP FROM PRODUSERGROUPMEMBERS WHERE PRODUSERID = 'MEIER' AND PRODUSERGROUPID = "
                     "'AUDIT'")
                  .toString(),
              "Y");
}

TEST_F(SecUsers, ExactlyOneMainGroup)
{
    Open();
    auto mains = [&](const QString& AUser) {
        DacStatement s(&Bank->Connection());
        s.SetSQL("SELECT PRODUSERGROUPID FROM PRODUSERGROUPMEMBERS WHERE PRODUSERID = :U AND MAINGROUP = 'Y' ORDER BY 1");
        s.ParamByName("U").Value = AUser;
        s.Open();
        QStringList ids;
        for (; !s.Eof(); s.Next())
            ids << s.Value(0).toString();
        return ids;
    };
    AddMember("NONE", "B");
    AddMember("NONE", "A");
    SecValidateMainGroup(*Bank, "NONE", "B");
    EXPECT_EQ(mains("NONE"), QStringList{"A"});
    AddMember("MANY", "A", true);
    AddMember("MANY", "B", true);
    AddMember("MANY", "C");
    SecValidateMainGroup(*Bank, "MANY", "C");
    EXPECT_EQ(mains("MANY"), QStringList{"C"});
    AddMember("ONE", "A");
    AddMember("ONE", "B", true);
    SecValidateMainGroup(*Bank, "ONE", "A");
    EXPECT_EQ(mains("ONE"), QStringList{"B"});
}

TEST_F(SecUsers, CurrentUserOfTheUserSettings)
{
    TSchemabankKW plain;
    EXPECT_EQ(talvex::test::MessageOf([&] { TProdUserSettingsKW::CurrUserIDOf(&plain); }),
              "TProdUserSettingsKW: no SecuritySchemabank connected!");
    const auto setting = SecRequireLink(*Bank).ProdUserSettingsKWCreate();
    auto* own = dynamic_cast<TProdUserSettingsKW*>(setting.get());
    ASSERT_NE(own, nullptr) << "the link makes the settings class of the security layer";
    EXPECT_EQ(talvex::test::MessageOf([&] { own->GetCurrUserID(); }), "TProdUserSettingsKW: no User logged in!");
    Bank->EnsureProdUser().ProdUserID = "MAYER";
    EXPECT_EQ(own->GetCurrUserID(), "MAYER");
}

// The same through the SQLite ODBC driver, whose transactions end otherwise.
class SecUsersOnEitherDriver : public SecUsers, public ::testing::WithParamInterface<talvex::test::Driver>
{
protected:
    QString ConnectionString() const override
    {
        return talvex::test::ConnectionStringFor(GetParam(), Dir.filePath("secapp.db"));
    }
    QString OtherClientConnectionString() const override
    {
        return talvex::test::ConnectionStringFor(talvex::test::Driver::SQLite, Dir.filePath("secapp.db"));
    }
};

// The user's row cannot be claimed: a trigger refuses the update (as a missing right to update PRODUSERS would),
// one ends the whole transaction (its rollback then fails through the ODBC driver), or the database is read-only.
TEST_P(SecUsersOnEitherDriver, AClaimThatFailsForALastingCauseSaysWhyAndLeavesNothingOpen)
{
    struct Cause
    {
        QString cause, error, undo;
    };
    for (const Cause& c : std::vector<Cause>{
             {"CREATE TRIGGER ROW_REFUSED BEFORE UPDATE ON PRODUSERS BEGIN SELECT RAISE(ABORT, 'no right to update "
              "PRODUSERS'); END",
              "no right to update PRODUSERS", "DROP TRIGGER ROW_REFUSED"},
             {"CREATE TRIGGER ROW_ENDED BEFORE UPDATE ON PRODUSERS BEGIN SELECT RAISE(ROLLBACK, 'the transaction is "
              "ended'); END",
              "the transaction is ended", "DROP TRIGGER ROW_ENDED"},
             {"PRAGMA query_only = 1", "attempt to write a readonly database", "PRAGMA query_only = 0"},
         }) {
        // Also a cause met only after the claim's time is up is named as it is: it is not the wait's own end.
        for (const int wait : {100000, 0}) {
            SCOPED_TRACE(c.error.toStdString() + " " + std::to_string(wait));
            Restart();
            Bank->ClaimWaitMs = wait;
            CheckAClaimThatFailsForALastingCause({c.cause}, c.error, {c.undo});
        }
    }
}

// Another client holds the user's row, having written it or (keeping SQLite from committing) read it. (Through
// the ODBC driver, a statement waits for a writer at least the driver's own busy time, 100 s here, which a bound of
// 300 ms cannot shorten: the bound's hold through the driver's own wait is shown below with a driver's time of its own.)
TEST_P(SecUsersOnEitherDriver, AnotherClientHoldingTheRowHoldsTheAccountForABoundedTime)
{
    for (const bool write : {true, false}) {
        if (write && GetParam() == talvex::test::Driver::ODBC)
            continue;
        SCOPED_TRACE(write ? "written" : "read");
        Restart();
        CheckAnotherClientHoldingTheRow(write);
    }
}

// A password change whose transaction the database ends (a trigger ends it once the new password is in the row, as a
// full disk would) is not recorded, the password stays, and nothing of it is left on the connection: once the cause
// is gone the next try changes the password, with one "Password/PIN changed" row.
TEST_P(SecUsersOnEitherDriver, APasswordChangeWhoseTransactionTheDatabaseEndedIsNotRecorded)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"), 90);
    const QString old = Scalar("SELECT PRODUSERPASSWORD FROM PRODUSERS WHERE PRODUSERID = 'MAYER'").toString();
    Exec("CREATE TRIGGER CHANGE_ENDED BEFORE INSERT ON PRODUSERLOG WHEN EXISTS (SELECT 1 FROM PRODUSERS WHERE "
         "PRODUSERID = NEW.PRODUSERID AND PRODUSERPASSWORD <> '" + old + "') BEGIN SELECT RAISE(ROLLBACK, 'the "
         "transaction is ended'); END");
    const auto user = ReadUser("MAYER");
    const QString error = talvex::test::MessageOf([&] { user->ChangePasswordRecorded("Changed#2"); });
    EXPECT_TRUE(error.contains("the transaction is ended")) << error.toStdString();
    EXPECT_EQ(CommittedLogCount("MAYER", "F"), 0) << "a change that did not happen is recorded";
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Secret#1"));
    EXPECT_TRUE(user->PasswordMatches("Secret#1"));
    EXPECT_FALSE(Bank->Connection().InTransaction());
    Exec("DROP TRIGGER CHANGE_ENDED");
    EXPECT_EQ(talvex::test::MessageOf([&] { user->ChangePasswordRecorded("Changed#2"); }), "");
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Changed#2"));
    EXPECT_EQ(CommittedLogCount("MAYER", "F"), 1);
}

// Another client holds the user's row: a password change waits no longer than a claim does, changes nothing and says
// that another client holds the account; once that client is done, the change goes through.
TEST_P(SecUsersOnEitherDriver, APasswordChangeWaitsForTheUsersRowABoundedTime)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    Bank->ClaimWaitMs = 300;
    const auto user = ReadUser("MAYER");
    {
        // Through the ODBC driver a write waits as long as the driver likes: the other client only reads there,
        // which keeps the change from committing.
        const talvex::test::RowHolder holder(OtherClientConnectionString(), "MAYER",
                                             GetParam() == talvex::test::Driver::SQLite);
        const QString error = talvex::test::MessageOf([&] { user->ChangePasswordRecorded("Changed#2"); });
        EXPECT_TRUE(error.startsWith("The password is not changed: another client holds the account.")) << error.toStdString();
        EXPECT_FALSE(Bank->Connection().InTransaction());
    }
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Secret#1"));
    EXPECT_EQ(CommittedLogCount("MAYER", "F"), 0);
    EXPECT_EQ(talvex::test::MessageOf([&] { user->ChangePasswordRecorded("Changed#2"); }), "");
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Changed#2"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SecUsersOnEitherDriver,
                         ::testing::Values(talvex::test::Driver::SQLite, talvex::test::Driver::ODBC));

// Through the SQLite ODBC driver, whose own busy time comes on top of SQLite's, a claim waits for a client that has
// written the user's row as long as its bound, not the bound and the driver's time: here both are six seconds, and the
// other client lets go after nine, so a claim still waiting then would get the row and judge the try.
class SecUsersOnOdbcWithItsOwnWait : public SecUsers
{
protected:
    QString ConnectionString() const override
    {
        return talvex::test::ConnectionStringFor(talvex::test::Driver::ODBC, Dir.filePath("secapp.db")) +
               ";Timeout=6000";
    }
    QString OtherClientConnectionString() const override
    {
        return talvex::test::ConnectionStringFor(talvex::test::Driver::SQLite, Dir.filePath("secapp.db"));
    }
};

TEST_F(SecUsersOnOdbcWithItsOwnWait, TheClaimsBoundHoldsThroughTheDriversOwnWait)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    Bank->ClaimWaitMs = 6000;
    talvex::test::RowHolder holder(OtherClientConnectionString(), "MAYER", true);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(9));
        holder.Release();
    });
    TProdUsersKW u(Bank.get());
    ScriptedMessageBoxes boxes{mrOk};
    EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad", true, true));
    release.join();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text,
              SecUnrecordedLoginMessage("The user's row could not be held: another client holds the account."));
    EXPECT_EQ(CommittedLogCount("MAYER", "P"), 0);
}

} // namespace
