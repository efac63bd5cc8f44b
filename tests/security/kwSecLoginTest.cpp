#include "SecFixture.h"

#include "FullDiskVfs.h"

#include "application/kwApplUtils.h"
#include "kwSecDBAccess.h"
#include "kwSecLogin.h"
#include "kwSecSCard.h"

#include "dac/DacSQLiteFunction.h"

#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>

namespace {

using talvex::test::MessageOf;
using talvex::test::ScriptedMessageBoxes;
using talvex::test::ScriptedModal;
using talvex::test::SecFixture;

class SecLogin : public SecFixture
{
protected:
    void SetUp() override
    {
        SecFixture::SetUp();
        Login.FormCaption = "SecApp Login";
    }
    // Opens without logging in; the tests then run the login component themselves.
    void Open()
    {
        SecFixture::Open();
        Bank->SetSecurityLoginForm(&Login);
    }
    void UseSettings(const QString& AForceLogin, int AMaxWrongPasswordTries = 0)
    {
        WriteSettings([&](TSecurityIniFileKW& f) {
            f.FForceLogin = AForceLogin;
            f.FMaxWrongPasswordTries = AMaxWrongPasswordTries;
        });
        Login.ForceLogin = AForceLogin;
    }
    // A modal runner that types into the login dialog and presses OK; counts the dialogs it saw.
    TModalRunnerKW TypeAndOK(const QString& AID, const QString& APassword)
    {
        return [this, AID, APassword](QDialog& d) {
            ++Dialogs;
            auto& dlg = dynamic_cast<TfrmSecLoginKW&>(d);
            Captions << dlg.windowTitle();
            dlg.UserIDEdit()->setText(AID);
            dlg.PasswordEdit()->setText(APassword);
            dlg.accept();
            return dlg.result();
        };
    }
    TModalRunnerKW Cancel()
    {
        return [this](QDialog&) {
            ++Dialogs;
            return int(QDialog::Rejected);
        };
    }

    // The operating-system user logged in automatically; MAYER (password "Secret#1") may log in after.
    void LogInAsTheSystemUserBesideMayer()
    {
        UseSettings("No");
        Open();
        AddUser(S_GetWindowsUserName().toUpper(), SecPasswordHash("x"));
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        ASSERT_TRUE(Login.Execute());
        Bank->SetUserLoggedIn(true);
    }

    TSecurityLoginFormKW Login;
    int Dialogs = 0;
    QStringList Captions;
};

const QString OSUser = S_GetWindowsUserName().toUpper();

TEST_F(SecLogin, AutomaticLoginByTheSystemUser)
{
    UseSettings("No");
    Open();
    AddUser(OSUser, SecPasswordHash("x"));
    ScriptedModal modal(Cancel());
    EXPECT_TRUE(Login.Execute());
    EXPECT_EQ(Dialogs, 0);
    EXPECT_EQ(Bank->ProdUser()->ProdUserID, OSUser);
}

TEST_F(SecLogin, UnknownSystemUserGetsTheDialogUnlessOnlyAutomatic)
{
    struct Case
    {
        QString mode;
        QStringList params;
        int boxes, dialogs;
    };
    for (const Case& c : std::vector<Case>{
             {"No", {}, 1, 1},      // "User ID is not correct!", then the dialog
             {"ALOG", {}, 1, 0},    // fails without a dialog
             {"MLOG", {}, 0, 1},    // only manual: the dialog at once
             {"No", {"/MLog"}, 0, 1},
         }) {
        Restart();
        UseSettings(c.mode);
        Bank->SetStartParams(QStringList{Dir.filePath("secapp")} + c.params);
        Open();
        Dialogs = 0;
        Login.UserID.clear();
        ScriptedMessageBoxes boxes;
        for (int i = 0; i < c.boxes; ++i)
            boxes.Answer(mrOk);
        ScriptedModal modal(Cancel());
        EXPECT_FALSE(Login.Execute()) << c.mode.toStdString();
        EXPECT_EQ(Dialogs, c.dialogs) << c.mode.toStdString() << c.params.join(' ').toStdString();
        ASSERT_EQ(int(boxes.Shown().size()), c.boxes) << c.mode.toStdString();
        if (c.boxes) {
            EXPECT_EQ(boxes.Shown()[0].Text, "User ID is not correct!");
        }
    }
}

// In a user namespace of its own the process chooses the user id it runs as: the operating-system user logs
// nobody in there, in either mode that would take it; the dialog follows, saying why, and asks the password.
TEST_F(SecLogin, NoAutomaticLoginInAUserNamespaceOfItsOwn)
{
    const QString why = "No automatic login: the program runs in a user namespace that is not the system's, where "
                        "the operating-system user can be chosen freely.\r\nPlease log in with your User ID and "
                        "Password.";
    for (const QString mode : {"No", "ALOG"}) {
        Restart();
        UseSettings(mode);
        Open();
        AddUser(OSUser, SecPasswordHash("Own#Secret1"));
        Dialogs = 0;
        Login.UserID.clear();
        const talvex::test::ForeignUserNamespace userNamespace;
        {
            ScriptedMessageBoxes boxes{mrOk};
            ScriptedModal modal(Cancel());
            EXPECT_FALSE(Login.Execute()) << mode.toStdString();
            EXPECT_EQ(Dialogs, 1) << mode.toStdString();
            ASSERT_EQ(boxes.Shown().size(), 1u) << mode.toStdString();
            EXPECT_EQ(boxes.Shown()[0].Text, why);
        }
        ScriptedMessageBoxes boxes{mrOk};
        ScriptedModal modal(TypeAndOK(OSUser, "Own#Secret1"));
        EXPECT_TRUE(Login.Execute()) << mode.toStdString();
        EXPECT_EQ(Dialogs, 2);
        EXPECT_EQ(Bank->ProdUser()->ProdUserID, OSUser);
    }
}

// Where the kernel shows nothing to tell the user namespace by (it refuses openat2, as before Linux 5.6), there is
// no automatic login either, and the dialog says so without claiming a namespace that may not be there.
TEST_F(SecLogin, NoAutomaticLoginWhereTheKernelShowsNothingToTellTheNamespaceBy)
{
    UseSettings("No");
    Open();
    AddUser(OSUser, SecPasswordHash("Own#Secret1"));
    Dialogs = 0;
    Login.UserID.clear();
    const talvex::test::UntoldUserNamespace untold;
    ScriptedMessageBoxes boxes{mrOk};
    ScriptedModal modal(TypeAndOK(OSUser, "Own#Secret1"));
    EXPECT_TRUE(Login.Execute());
    EXPECT_EQ(Dialogs, 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "No automatic login: the kernel cannot show the program that it runs in the "
                                     "system's user namespace (it refuses openat2, or shows no map of the process's "
                                     "user ids), and in another the operating-system user can be chosen freely.\r\n"
                                     "Please log in with your User ID and Password.");
}

TEST_F(SecLogin, DialogLoginKeepsTheDialogOpenUntilTheChecksPass)
{
    UseSettings("MLOG");
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    {
        ScriptedMessageBoxes boxes{mrOk};
        ScriptedModal modal(TypeAndOK("MAYER", "wrong"));
        EXPECT_FALSE(Login.Execute());
        EXPECT_EQ(boxes.Shown()[0].Text, "Password is not correct!");
        EXPECT_EQ(LogCount("MAYER", "P"), 1);
    }
    ScriptedModal modal(TypeAndOK("MAYER", "Secret#1"));
    EXPECT_TRUE(Login.Execute());
    EXPECT_EQ(Captions.last(), "SecApp Login");
    EXPECT_EQ(Bank->ProdUser()->ProdUserID, "MAYER");
    EXPECT_TRUE(Bank->ProdUser()->PasswordMatches("Secret#1"));
    // The typed password is not kept anywhere in plain text.
    EXPECT_NE(Bank->ProdUser()->ProdUserPassword, "Secret#1");
    EXPECT_TRUE(Login.Password.isEmpty());
}

TEST_F(SecLogin, LockedAndExpiredAccountsInTheDialog)
{
    UseSettings("MLOG");
    Open();
    AddUser("LOCKED", SecPasswordHash("Secret#1"), -1);
    AddUser("OLD", SecPasswordHash("Secret#1"), 90, QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    {
        ScriptedMessageBoxes boxes{mrOk};
        ScriptedModal modal(TypeAndOK("LOCKED", "Secret#1"));
        EXPECT_FALSE(Login.Execute());
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Your account is locked! Please contact your System administrator for further information.");
    }
    // An expired password asks for a new one at once; after the change the login goes through.
    ScriptedMessageBoxes boxes{mrOk};
    int step = 0;
    ScriptedModal modal([&](QDialog& d) {
        if (auto* change = dynamic_cast<TfrmChangePasswordKW*>(&d)) {
            EXPECT_TRUE(change->OldPasswordEdit()->isReadOnly());
            EXPECT_EQ(change->OldPasswordEdit()->text(), "Secret#1");
            change->NewPasswordEdit()->setText("Renewed#2");
            change->ConfirmPasswordEdit()->setText("Renewed#2");
            change->accept();
            return change->result();
        }
        auto& dlg = dynamic_cast<TfrmSecLoginKW&>(d);
        dlg.UserIDEdit()->setText("OLD");
        dlg.PasswordEdit()->setText("Secret#1");
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected)); // still open after the change
        EXPECT_EQ(dlg.PasswordEdit()->text(), "Renewed#2");
        ++step;
        dlg.accept();
        return dlg.result();
    });
    EXPECT_TRUE(Login.Execute());
    EXPECT_EQ(step, 1);
    EXPECT_EQ(boxes.Shown()[0].Text, "Your password has expired! Please define a new password.");
    // Counted from the database's day, not the client's.
    EXPECT_EQ(Bank->ProdUser()->PWExpireDate.date(), Bank->Connection().ClockUtc().date().addDays(90));
    EXPECT_EQ(LogCount("OLD", "F"), 1);
}

// An error in the dialog's checks ends in a message, and the dialog stays open.
TEST_F(SecLogin, ErrorsOfTheChecksKeepTheDialogOpen)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    TProdUsersKW work(Bank.get());
    TfrmSecLoginKW dlg;
    dlg.Init(&work, "x");
    dlg.PasswordEdit()->setText("Secret#1");
    for (const QString& id : {QString(65, u'A'), QString(300, u'M')}) {
        dlg.UserIDEdit()->setText(id);
        ScriptedMessageBoxes boxes{mrOk};
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        ASSERT_EQ(boxes.Shown().size(), 1u) << id.size();
        EXPECT_EQ(boxes.Shown()[0].Text, "User ID is not correct!");
    }
    // The connection is lost.
    Con->Close();
    dlg.UserIDEdit()->setText("MAYER");
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    dlg.ChangePW();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(boxes.Shown()[0].Text.contains("connection")) << boxes.Shown()[0].Text.toStdString();
}

// A wrong password for INTERNAL typed into the dialog is logged and counted; at the limit the login ends.
TEST_F(SecLogin, InternalsWrongPasswordsInTheDialogCount)
{
    UseSettings("MLOG", 2);
    Open();
    {
        ScriptedMessageBoxes boxes{mrOk};
        ScriptedModal modal(TypeAndOK("INTERNAL", "guess"));
        EXPECT_FALSE(Login.Execute());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Password is not correct!\r\n\r\nRemaining tries 1");
    }
    EXPECT_EQ(LogCount("INTERNAL", "P"), 1);
    EXPECT_EQ(Terminated, 0);
    ScriptedMessageBoxes boxes{mrOk};
    bool closed = false;
    ScriptedModal modal([&](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmSecLoginKW&>(d);
        QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
        dlg.UserIDEdit()->setText("internal");
        dlg.PasswordEdit()->setText("guess");
        dlg.accept();
        return dlg.result();
    });
    EXPECT_FALSE(Login.Execute());
    EXPECT_TRUE(closed);
    EXPECT_EQ(boxes.Shown()[0].Text, "Maximum allowed wrong password tries reached. (2)");
    EXPECT_EQ(LogCount("INTERNAL", "P"), 2);
    EXPECT_EQ(Terminated, 1);
}

// At the limit the lock cannot be written (the database refuses it; a trigger on the lock's value stands in
// for that): the error is shown, the dialog closes all the same and the program ends, and no
// "Account is locked" is logged for a lock that does not hold.
TEST_F(SecLogin, ALockThatCannotBeWrittenStillEndsTheLogin)
{
    UseSettings("MLOG", 3);
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    Exec("CREATE TRIGGER ROW_HELD BEFORE UPDATE ON PRODUSERS WHEN NEW.PWEXPIREINTERVAL = -1 BEGIN SELECT "
         "RAISE(ABORT, 'lock conflict on no wait transaction'); END");
    ScriptedMessageBoxes boxes{mrOk, mrOk, mrOk, mrOk};
    int tries = 0;
    bool closed = false;
    ScriptedModal modal([&](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmSecLoginKW&>(d);
        QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
        // Guessing goes on as long as the dialog stays open (a few more than the limit at most).
        while (!closed && tries < 6) {
            dlg.UserIDEdit()->setText("MAYER");
            dlg.PasswordEdit()->setText(QStringLiteral("bad%1").arg(tries));
            ++tries;
            dlg.accept();
        }
        return dlg.result();
    });
    EXPECT_FALSE(Login.Execute());
    EXPECT_TRUE(closed);
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(Terminated, 1);
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Password is not correct!\r\n\r\nRemaining tries 2");
    EXPECT_EQ(boxes.Shown()[1].Text, "Password is not correct!\r\n\r\nRemaining tries 1");
    EXPECT_TRUE(boxes.Shown()[2].Text.contains("lock conflict on no wait transaction"))
        << boxes.Shown()[2].Text.toStdString();
    EXPECT_EQ(boxes.Shown()[3].Text, "Maximum allowed wrong password tries reached. (3)");
    EXPECT_EQ(LogCount("MAYER", "W"), 0);
    EXPECT_FALSE(ReadUser("MAYER")->IsProdUserLocked());
}

TEST_F(SecLogin, InternalPasswordCannotBeChangedFromTheDialog)
{
    Open();
    TProdUsersKW work(Bank.get());
    TfrmSecLoginKW dlg;
    dlg.Init(&work, "x");
    dlg.UserIDEdit()->setText("INTERNAL");
    dlg.PasswordEdit()->setText("Intern#1");
    ScriptedMessageBoxes boxes{mrOk};
    ScriptedModal modal([](QDialog&) {
        ADD_FAILURE() << "no change dialog for INTERNAL";
        return int(QDialog::Rejected);
    });
    dlg.ChangePW();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Sorry, internal password can not be changed!");
}

// The user event log refuses rows (a trigger stands in for a full log): a password change is taken back, the
// dialog stays open naming the reason, and it goes through once the log takes the row.
TEST_F(SecLogin, APasswordChangeThatCannotBeRecordedIsTakenBack)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"), 90);
    Bank->LogWriteAttempts = 2;
    Exec("CREATE TRIGGER LOG_FULL BEFORE INSERT ON PRODUSERLOG BEGIN SELECT RAISE(ABORT, 'the user event log is "
         "full'); END");
    const auto user = ReadUser("MAYER");
    TfrmChangePasswordKW dlg;
    dlg.Init(user.get(), TChangePasswordModeKW::cpmSupervisorKW, "Secret#1");
    dlg.NewPasswordEdit()->setText("Changed#2");
    dlg.ConfirmPasswordEdit()->setText("Changed#2");
    {
        ScriptedMessageBoxes boxes{mrOk};
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "The password change could not be recorded in the user event log!\r\n\r\n"
                                         "The password is not changed. Please try again later or contact the system "
                                         "administrator.\r\n\r\nthe user event log is full");
    }
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Secret#1"));
    EXPECT_FALSE(ReadUser("MAYER")->PWExpireDate.isValid());
    EXPECT_TRUE(user->PasswordMatches("Secret#1"));
    EXPECT_FALSE(Bank->Connection().InTransaction());
    Exec("DROP TRIGGER LOG_FULL");
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(ReadUser("MAYER")->PasswordMatches("Changed#2"));
    EXPECT_EQ(LogCount("MAYER", "F"), 1);
}

TEST_F(SecLogin, ChangePasswordInUserModeChecksTheOldPassword)
{
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    const auto user = ReadUser("MAYER");
    TProdUsersKW& u = *user;
    TfrmChangePasswordKW dlg;
    dlg.Init(&u, TChangePasswordModeKW::cpmUserKW);
    EXPECT_FALSE(dlg.OldPasswordEdit()->isReadOnly());
    dlg.OldPasswordEdit()->setText("guess");
    dlg.NewPasswordEdit()->setText("Other#22");
    dlg.ConfirmPasswordEdit()->setText("Other#22");
    {
        ScriptedMessageBoxes boxes{mrOk};
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_EQ(boxes.Shown()[0].Text, "Password is not correct!");
    }
    dlg.OldPasswordEdit()->setText("Secret#1");
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    const auto read = ReadUser("MAYER");
    const TProdUsersKW& r = *read;
    EXPECT_TRUE(r.PasswordMatches("Other#22"));
}

TEST_F(SecLogin, ChangeOfUserShowsTheDialogAndLogsBoth)
{
    LogInAsTheSystemUserBesideMayer();
    ScriptedModal modal(TypeAndOK("MAYER", "Secret#1"));
    EXPECT_TRUE(Bank->ChangeProdUser(nullptr));
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(Bank->ProdUser()->ProdUserID, "MAYER");
    EXPECT_EQ(LogCount(OSUser, "O"), 1);
    EXPECT_EQ(LogCount("MAYER", "I"), 1);
    EXPECT_FALSE(Login.OptionsKW.Contains(TOptSecurityLoginFormKW::ogShowDialog));
}

// A change of user whose login cannot be recorded is refused as a start is, and the program ends; until then the
// previous user stays.
TEST_F(SecLogin, AChangeOfUserThatCannotBeRecordedIsRefused)
{
    LogInAsTheSystemUserBesideMayer();
    Bank->LogWriteAttempts = 2;
    Exec("CREATE TRIGGER LOG_FULL BEFORE INSERT ON PRODUSERLOG BEGIN SELECT RAISE(ABORT, 'the user event log is "
         "full'); END");
    ScriptedMessageBoxes boxes{mrOk};
    ScriptedModal modal(TypeAndOK("MAYER", "Secret#1"));
    EXPECT_FALSE(Bank->ChangeProdUser(nullptr));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, SecUnrecordedLoginMessage("the user event log is full"));
    EXPECT_EQ(Bank->ProdUser()->ProdUserID, OSUser);
    EXPECT_EQ(Terminated, 1);
    EXPECT_EQ(LogCount("MAYER", "I"), 0);
}

// A change of user to the one logged in is no login: nothing is logged, with a limit of wrong passwords (the try is
// judged in a claim) and without.
TEST_F(SecLogin, AChangeOfUserToTheSameUserLogsNothing)
{
    for (const int limit : {0, 3}) {
        SCOPED_TRACE(limit);
        Restart();
        UseSettings("No", limit);
        Open();
        AddUser(OSUser, SecPasswordHash("Own#Secret1"));
        ASSERT_TRUE(Login.Execute());
        Bank->SetUserLoggedIn(true);
        Dialogs = 0;
        ScriptedModal modal(TypeAndOK(OSUser, "Own#Secret1"));
        EXPECT_TRUE(Bank->ChangeProdUser(nullptr));
        EXPECT_EQ(Dialogs, 1);
        EXPECT_EQ(Bank->ProdUser()->ProdUserID, OSUser);
        EXPECT_EQ(LogCount(OSUser, "I"), 0);
        EXPECT_EQ(LogCount(OSUser, "O"), 0);
    }
}

// The login of an expired account is logged at OK, before the expiry's box; when no new password follows (its
// change cancelled, or the login dialog closed after the change) that login ends in the log, so the log holds no
// login that did not end. A change and OK log the one login.
TEST_F(SecLogin, AnExpiredLoginThatDoesNotHappenEndsInTheLog)
{
    const struct
    {
        bool Change;
        bool OKAfter;
        int Logouts;
        const char* Name;
    } cases[] = {
        {false, false, 1, "the change cancelled"},
        {true, false, 1, "the login dialog closed after the change"},
        {true, true, 0, "the change and OK"},
    };
    for (const int limit : {0, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(limit) + " " + c.Name);
            Restart();
            UseSettings("MLOG", limit);
            Open();
            AddUser("OLD", SecPasswordHash("Secret#1"), 90, QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
            int logins = -1;
            ScriptedMessageBoxes boxes{mrOk};
            ScriptedModal modal([&](QDialog& d) {
                if (auto* change = dynamic_cast<TfrmChangePasswordKW*>(&d)) {
                    logins = LogCount("OLD", "I");
                    if (!c.Change)
                        return int(QDialog::Rejected);
                    change->NewPasswordEdit()->setText("Renewed#2");
                    change->ConfirmPasswordEdit()->setText("Renewed#2");
                    change->accept();
                    return change->result();
                }
                auto& dlg = dynamic_cast<TfrmSecLoginKW&>(d);
                dlg.UserIDEdit()->setText("OLD");
                dlg.PasswordEdit()->setText("Secret#1");
                dlg.accept();
                EXPECT_EQ(dlg.result(), int(QDialog::Rejected)); // still open
                if (c.OKAfter)
                    dlg.accept();
                else
                    dlg.reject();
                return dlg.result();
            });
            EXPECT_EQ(Login.Execute(), c.OKAfter);
            EXPECT_EQ(logins, 1) << "the login is logged before the expiry's box";
            EXPECT_EQ(LogCount("OLD", "I"), 1);
            EXPECT_EQ(LogCount("OLD", "O"), c.Logouts);
        }
    }
}

// The user event log refuses every row and counts each row tried (a function of the connection's in the trigger):
// at the login dialog's OK a right password's login row gets as many tries as a wrong one's row, with a limit of
// wrong passwords (both in the claim's transaction) and without, an expired account's too; and each is refused
// with the same single box.
TEST_F(SecLogin, ARightAndAWrongPasswordTryTheLogAlike)
{
    for (const int limit : {3, 0}) {
        SCOPED_TRACE(limit);
        Restart();
        UseSettings("MLOG", limit);
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        AddUser("OLD", SecPasswordHash("Secret#1"), 90, QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
        Bank->LogWriteAttempts = 3;
        QMap<QString, int> tried;
        const DacSQLiteFunction count(
            Bank->Connection(), "log_try", 1,
            [&](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                ++tried[AArgs.Str(0)];
                AResult.SetInt64(1);
            },
            false);
        Exec("CREATE TRIGGER LOG_FULL BEFORE INSERT ON PRODUSERLOG BEGIN SELECT RAISE(ABORT, 'the user event log is "
             "full') WHERE log_try(NEW.PRODUSEREVENT); END");
        QStringList answers;
        QList<int> tries;
        for (const auto& [user, password, event] : std::vector<std::tuple<QString, QString, QString>>{
                 {"MAYER", "bad", "P"}, {"MAYER", "Secret#1", "I"}, {"OLD", "Secret#1", "I"}}) {
            SCOPED_TRACE((user + " " + password).toStdString());
            tried.clear();
            TProdUsersKW work(Bank.get());
            TfrmSecLoginKW dlg;
            dlg.Init(&work, "Login");
            dlg.UserIDEdit()->setText(user);
            dlg.PasswordEdit()->setText(password);
            ScriptedMessageBoxes boxes{mrOk};
            dlg.accept();
            EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
            EXPECT_TRUE(work.LoginEnded());
            ASSERT_EQ(boxes.Shown().size(), 1u);
            answers << boxes.Shown()[0].Text;
            EXPECT_EQ(tried.keys(), QStringList{event});
            tries << tried.value(event);
        }
        EXPECT_EQ(tries[0], limit > 0 ? 1 : 3);
        EXPECT_EQ(tries[1], tries[0]) << "a right password's login row is tried more often than a wrong one's row";
        EXPECT_EQ(tries[2], tries[0]);
        EXPECT_EQ(answers[1], answers[0]);
        EXPECT_EQ(answers[2], answers[0]);
        Exec("DROP TRIGGER LOG_FULL");
    }
}

// The disk of the security database is nearly full (a file any member may place beside it can leave it so): at
// every room left, from none up to what a try needs, the right password logs in only where a wrong one would be
// counted, so that the limit of wrong passwords comes however little room is left.
TEST_F(SecLogin, OnANearlyFullDiskAWrongPasswordCountsWhereTheRightOneLogsIn)
{
    talvex::test::TFullDiskVfs disk;
    // After two counted wrong passwords of three, the try at OK with APassword with ARoom bytes left on the disk:
    // whether it logged in (the right password) or was counted (a wrong one).
    const auto tryWith = [&](const QString& APassword, long long ARoom) {
        Restart();
        UseSettings("MLOG", 3);
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        {
            TProdUsersKW u(Bank.get());
            ScriptedMessageBoxes boxes{mrOk, mrOk};
            EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad1", true, true));
            EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad2", true, true));
        }
        TProdUsersKW work(Bank.get());
        TfrmSecLoginKW dlg;
        dlg.Init(&work, "Login");
        dlg.UserIDEdit()->setText("MAYER");
        dlg.PasswordEdit()->setText(APassword);
        ScriptedMessageBoxes boxes{mrOk, mrOk, mrOk};
        disk.SetRoom(ARoom);
        dlg.accept();
        disk.SetRoom(-1);
        return APassword == "Secret#1" ? dlg.result() == QDialog::Accepted : LogCount("MAYER", "P") == 3;
    };
    bool both = false, neither = false;
    for (long long room = 0; room <= 128 * 1024 && !both; room += 1024) {
        const bool counted = tryWith("bad3", room);
        const bool loggedIn = tryWith("Secret#1", room);
        EXPECT_FALSE(loggedIn && !counted) << room << " bytes left: the right password logs in, a wrong one is not counted";
        both = counted && loggedIn;
        neither |= !counted && !loggedIn;
    }
    EXPECT_TRUE(both);
    EXPECT_TRUE(neither);
    // The connections on the full disk's layer close before it goes.
    Bank.reset();
    Con.reset();
}

TEST_F(SecLogin, SmartCardModesWithoutAReader)
{
    UseSettings("SCARD");
    Open();
    EXPECT_EQ(Login.LoginMode(), TSecurityLoginModeKW::slmSCardLogin);
    EXPECT_EQ(MessageOf([&] { Login.Execute(); }),
              "No TSecuritySmartCardKW object available.\r\nPlease define in your SecuritySchemabank the class for "
              "yourSmartCard reader (OnGetSCardReaderClass).");
    // The base reader knows no card: nobody is logged in.
    Bank->OnGetSCardReaderClass = [](TSecuritySCardClassKW& c) {
        c = [] { return std::make_unique<TSecuritySCardBaseKW>(); };
    };
    EXPECT_FALSE(Login.Execute());
    TSecuritySCardBaseKW reader;
    EXPECT_FALSE(reader.Active());
    EXPECT_FALSE(reader.Logged());
    EXPECT_TRUE(reader.GetCertificateHash("abc").isEmpty());
}

TEST_F(SecLogin, SmartCardOrUserOffersBoth)
{
    UseSettings("SCARD_MLOG");
    Open();
    AddUser("MAYER", SecPasswordHash("Secret#1"));
    EXPECT_EQ(Login.LoginMode(), TSecurityLoginModeKW::slmSCardOrUserLogin);
    ScriptedModal modal([](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmSecSCardLoginKW&>(d);
        EXPECT_TRUE(dlg.IsSCardLoginMode());
        EXPECT_FALSE(dlg.UserIDEdit()->isVisibleTo(&dlg));
        dlg.UserChoice()->setChecked(true);
        EXPECT_TRUE(dlg.UserIDEdit()->isVisibleTo(&dlg));
        dlg.UserIDEdit()->setText("MAYER");
        dlg.PasswordEdit()->setText("Secret#1");
        dlg.accept();
        return dlg.result();
    });
    EXPECT_TRUE(Login.Execute());
    EXPECT_EQ(Bank->ProdUser()->ProdUserID, "MAYER");
}

TEST(SecLoginForm, NeedsAMetaBaseAndAUser)
{
    TSecurityLoginFormKW login;
    EXPECT_EQ(login.LoginMode(), TSecurityLoginModeKW::slmUserLogin);
    EXPECT_TRUE(MessageOf([&] { login.Execute(); }).startsWith("Not connected to a TSecuritySchemabankKW component."));
    TfrmSecLoginKW dlg;
    EXPECT_EQ(MessageOf([&] { dlg.Init(nullptr, "x"); }), "TfrmSecLoginKW: No ProdUser defined!");
}

// The dialogs as the user sees them: captions, labels and password edits that never show their text.
// With TALVEX_SCREENSHOT_DIR set, their pictures are saved there.
TEST_F(SecLogin, TheDialogsShowTheirCaptionsAndHideThePasswords)
{
    Open();
    TProdUsersKW work(Bank.get());
    work.ProdUserID = "MAYER";
    TfrmSecLoginKW login;
    login.Init(&work, "SecApp Login");
    TfrmSecSCardLoginKW card;
    card.Init(&work, "");
    TfrmChangePasswordKW change;
    change.Init(&work, TChangePasswordModeKW::cpmSupervisorKW, "old");
    TfrmSecDBPasswordKW access;
    access.SetSchemabank(Bank.get());
    access.SetForceLogin("SCARD_MLOG");
    TfrmDBLoginKW dbLogin("SECAPP", "appdb");
    const std::vector<std::tuple<QDialog*, const char*, const char*>> dialogs = {
        {&login, "SecApp Login", "sec-login.png"},
        {&card, "Login Form", "sec-scard-login.png"},
        {&change, "Change Password", "sec-change-password.png"},
        {&access, "Set DB Access Information", "sec-db-access.png"},
        {&dbLogin, "Database Login SECAPP", "sec-db-login.png"},
    };
    for (const auto& [dlg, caption, file] : dialogs) {
        EXPECT_EQ(dlg->windowTitle(), caption);
        dlg->show();
        const QSize hint = dlg->sizeHint();
        EXPECT_GT(hint.width(), 200) << caption;
        for (const QLineEdit* e : dlg->findChildren<QLineEdit*>()) {
            if (e->objectName().contains("Password")) {
                EXPECT_EQ(e->echoMode(), QLineEdit::Password) << caption << " " << e->objectName().toStdString();
            }
        }
        if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty())
            dlg->grab().save(QString::fromLocal8Bit(dir) + "/" + file);
        dlg->hide();
    }
    EXPECT_TRUE(access.SCardGroup()->isVisibleTo(&access));
    access.SetForceLogin("No");
    EXPECT_FALSE(access.SCardGroup()->isVisibleTo(&access));
}

} // namespace
