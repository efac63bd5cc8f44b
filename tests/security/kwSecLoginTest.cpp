#include "SecFixture.h"

#include "application/kwApplUtils.h"
#include "kwSecDBAccess.h"
#include "kwSecLogin.h"
#include "kwSecSCard.h"

#include <QLineEdit>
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
