/*
 * Logs a user in to the meta base by operating-system name, by User ID and password or by smart
 * card, and lets a password be changed. Execute fills a working copy of the user object, sends it
 * down the path that LoginMode chooses, and copies it back to the meta base's user when that path
 * returns true. The dialogs work on the same copy through the pointer given to Init, which has to
 * run before they are shown. Errors raised by the dialogs' checks are shown while the dialog stays
 * open; errors of the automatic and card paths pass through Execute, which first calls
 * OnAfterLogin(false).
 */
#include "kwSecLogin.h"

#include "application/kwApplUtils.h"
#include "kwSecSCard.h"
#include "kwSecSchemabank.h"
#include "kwSecTypes.h"
#include "kwSecUsers.h"

#include "application/kwDialogUtils.h"
#include "utils/kwError.h"

#include "UserNamespace.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The answer of the automatic and the card login, which offer no password change. The login dialog
// has texts of its own, since there an expired password can be replaced.
const QString ExpiredAndLocked = QStringLiteral("Your password has expired and your account is locked! Please contact "
                                                "your System administrator for further information.");
const QString NoAutomaticLogin =
    QStringLiteral("No automatic login: the program runs in a user namespace that is not the system's, where the "
                   "operating-system user can be chosen freely.\r\nPlease log in with your User ID and Password.");
// For UserNamespaceKind::Untold: the namespace could not be determined, which UserLogin treats
// like a foreign one, with this different explanation.
const QString NoAutomaticLoginUntold =
    QStringLiteral("No automatic login: the kernel cannot show the program that it runs in the system's user namespace "
                   "(it refuses openat2, or shows no map of the process's user ids), and in another the "
                   "operating-system user can be chosen freely.\r\nPlease log in with your User ID and Password.");

} // namespace

// The parent owns the edit, so callers keep a plain pointer and do not delete it. AName becomes
// the object name and is read as Latin-1.
QLineEdit* SecPasswordEdit(QWidget* AParent, const char* AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// ---- The login component ----------------------------------------------------------------------------

TSecurityLoginFormKW::TSecurityLoginFormKW(QObject* AOwner) : QObject(AOwner) {}

TSecurityLoginFormKW::~TSecurityLoginFormKW()
{
    Password.fill(u'\0');
}

// Both members have to name the same object: Execute and LoginMode test Schemabank() and then go
// on through FSchemabank.
void TSecurityLoginFormKW::SetSchemabank(TSecuritySchemabankKW* AValue)
{
    FSchemabank = AValue;
    FSchemabankObj = AValue;
}

// The comparisons are exact and regard case. A value other than these two, an empty one included,
// gives the login with User ID and password, as does a missing meta base.
TSecurityLoginModeKW TSecurityLoginFormKW::LoginMode() const
{
    if (!Schemabank())
        return TSecurityLoginModeKW::slmUserLogin;
    const QString mode = FSchemabank->ForceLogin();
    if (mode == QLatin1String("SCARD"))
        return TSecurityLoginModeKW::slmSCardLogin;
    if (mode == QLatin1String("SCARD_MLOG"))
        return TSecurityLoginModeKW::slmSCardOrUserLogin;
    return TSecurityLoginModeKW::slmUserLogin;
}

// Returns whether a user was logged in. A cancelled or refused login returns false and leaves the
// meta base's user object as it was, so a user who was logged in before stays so.
bool TSecurityLoginFormKW::Execute()
{
    if (!Schemabank())
        SchemabankError(QStringLiteral("Not connected to a TSecuritySchemabankKW component.\r\nPlease connect the "
                                       "component via the SecurityLoginForm property in TSecuritySchemabankKW."));
    TProdUsersKW& user = FSchemabank->EnsureProdUser();
    if (UserID.isEmpty())
        UserID = S_GetWindowsUserName().toUpper();
    // Runs after the default User ID is filled in and before the copy is made, so a handler sees
    // the default and its changes to UserID or Password still take effect.
    if (OnBeforeLogin)
        OnBeforeLogin(this);
    TProdUsersKW work(FSchemabank);
    work.Assign(user);
    work.ProdUserID = UserID;
    work.ProdUserPassword = Password;
    // A change of user to the one logged in logs no login: that login stands.
    if (FSchemabank->UserLoggedIn())
        work.SetStandingLogin(user.ProdUserID);
    // Cleared first, so that a failed or raising attempt does not leave the answer of an earlier
    // login standing.
    FLoginRecorded = false;
    bool ok = false;
    try {
        switch (LoginMode()) {
        case TSecurityLoginModeKW::slmSCardLogin: ok = SCardLogin(work); break;
        case TSecurityLoginModeKW::slmSCardOrUserLogin: ok = SCardOrUserLogin(work); break;
        default: ok = UserLogin(work); break;
        }
    } catch (...) {
        // The handler hears of the failure even when the path raised; the error then goes on to
        // the caller.
        if (OnAfterLogin)
            OnAfterLogin(false);
        throw;
    }
    // The typed password is not kept: the user object holds the stored hash.
    Password.fill(u'\0');
    Password.clear();
    if (ok) {
        user.Assign(work);
        FLoginRecorded = work.LoginRecorded();
    }
    if (OnAfterLogin)
        OnAfterLogin(ok);
    return ok;
}

// ForceLogin is the component's own member here, not the meta base's ForceLogin() that LoginMode
// reads.
bool TSecurityLoginFormKW::ManualLoginForced() const
{
    return FSchemabank->StartParamExist(QStringLiteral("/MLog")) || ForceLogin == QLatin1String("MLOG");
}

// Tries the operating-system login first where that is allowed, else opens the dialog. With no
// /MLog, an empty ForceLogin and nobody logged in, autoAllowed is true and dialogWanted false, so
// the automatic login is tried. With /MLog alone dialogWanted is true and the dialog opens at
// once. ALOG outweighs /MLog, because it makes autoAllowed true and is tested again below.
bool TSecurityLoginFormKW::UserLogin(TProdUsersKW& AWork)
{
    const bool alog = ForceLogin == QLatin1String("ALOG");
    const bool autoAllowed = !ManualLoginForced() || alog;
    const bool dialogWanted =
        autoAllowed ? OptionsKW.Contains(TOptSecurityLoginFormKW::ogShowDialog) && FSchemabank->UserLoggedIn() : true;
    // A handler replaces the whole login, automatic and dialog alike. Its result starts as false,
    // so a handler that sets nothing refuses the login.
    if (OnSecurityLogin) {
        bool result = false;
        OnSecurityLogin(this, &AWork, result);
        return result;
    }
    if (!dialogWanted || alog) {
        // Inside a user namespace of its own a process is whichever user it chooses to be: there the
        // operating-system user logs nobody in, whatever the login mode, and the dialog follows.
        if (const UserNamespaceKind kind = ProcessUserNamespace(); kind != UserNamespaceKind::System) {
            S_IBox(kind == UserNamespaceKind::Untold ? NoAutomaticLoginUntold : NoAutomaticLogin);
        } else {
            const QString password = AWork.ProdUserPassword;
            if (AWork.IsValidUserID(AWork.ProdUserID, password, true)) {
                // A valid but expired or locked user ends the login here; the dialog does not
                // follow.
                if (AWork.IsPWExpired() || AWork.IsProdUserLocked()) {
                    S_EBox(ExpiredAndLocked);
                    return false;
                }
                return true;
            }
            // ALOG gives no second chance by dialog when the ID is not valid. In the other modes
            // the dialog opens with the same ID filled in.
            if (alog)
                return false;
        }
    }
    TfrmSecLoginKW dialog;
    dialog.Init(&AWork, FormCaption);
    // Init has already copied the ID, the password and the caption into the dialog, so changes a
    // handler makes to the component's fields no longer reach it.
    if (OnBeforeDialog)
        OnBeforeDialog(this);
    return S_ShowModal(dialog) == QDialog::Accepted;
}

// The card supplies the User ID in place of the dialog. The reader leaves the ID empty when there
// is no login; otherwise the ID is set as the key and the user's row is read by it, which has to
// happen before expiry and lock are tested.
bool TSecurityLoginFormKW::SCardLogin(TProdUsersKW& AWork)
{
    const TSecuritySCardClassKW readerClass = FSchemabank->GetSCardReaderClass();
    if (!readerClass)
        SchemabankError(QStringLiteral("No TSecuritySmartCardKW object available.\r\nPlease define in your "
                                       "SecuritySchemabank the class for yourSmartCard reader (OnGetSCardReaderClass)."));
    const std::unique_ptr<TSecuritySCardBaseKW> reader = readerClass();
    reader->SetSchemabank(FSchemabank);
    QString id;
    reader->LoginAndVerifyAll(id);
    if (id.isEmpty())
        return false;
    AWork.ProdUserID = id;
    if (!AWork.DBReadByKey())
        return false;
    if (AWork.IsPWExpired() || AWork.IsProdUserLocked()) {
        S_EBox(ExpiredAndLocked);
        return false;
    }
    return true;
}

// In card mode the dialog only settles the choice, and the card is read after it has closed. In
// the other mode its accept() has already checked the user, so nothing is left to do.
bool TSecurityLoginFormKW::SCardOrUserLogin(TProdUsersKW& AWork)
{
    TfrmSecSCardLoginKW dialog;
    dialog.Init(&AWork, FormCaption);
    if (S_ShowModal(dialog) != QDialog::Accepted)
        return false;
    return dialog.IsSCardLoginMode() ? SCardLogin(AWork) : true;
}

// ---- "Login Form" -----------------------------------------------------------------------------------

TfrmSecLoginKW::TfrmSecLoginKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSecLoginKW"));
    setWindowTitle(QStringLiteral("Login Form"));
    auto* layout = new QVBoxLayout(this);
    FHeader = new QLabel(QStringLiteral("Please enter User ID and Password"), this);
    FHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont f = FHeader->font();
    f.setBold(true);
    FHeader->setFont(f);
    layout->addWidget(FHeader);
    // The fields sit in a widget of their own, so that the smart-card form can find it by its
    // object name and hide it as a whole.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlUser"));
    BuildUserPanel(panel);
    layout->addWidget(panel);
    auto* buttons = new QDialogButtonBox(this);
    // The reset role emits neither accepted nor rejected, so this button leaves the dialog open
    // and needs its own connection.
    FChangePW = buttons->addButton(QStringLiteral("Change PW..."), QDialogButtonBox::ResetRole);
    FChangePW->setObjectName(QStringLiteral("btnChangePW"));
    FOK = buttons->addButton(QDialogButtonBox::Ok);
    FOK->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FChangePW, &QPushButton::clicked, this, [this] { ChangePW(); });
}

void TfrmSecLoginKW::BuildUserPanel(QWidget* APanel)
{
    auto* form = new QFormLayout(APanel);
    form->setContentsMargins(0, 0, 0, 0);
    FUserID = new QLineEdit(APanel);
    FUserID->setObjectName(QStringLiteral("edtUserID"));
    FPassword = SecPasswordEdit(APanel, "edtPassword");
    form->addRow(QStringLiteral("User ID"), FUserID);
    form->addRow(QStringLiteral("Password"), FPassword);
}

// Keeps the pointer, so the user object has to outlive the dialog. The checks write their outcome
// to that object, which is how the caller gets the user.
void TfrmSecLoginKW::Init(TProdUsersKW* AProdUser, const QString& AFormCaption)
{
    if (!AProdUser)
        SchemabankError(QStringLiteral("TfrmSecLoginKW: No ProdUser defined!"));
    FProdUser = AProdUser;
    if (!AFormCaption.isEmpty())
        setWindowTitle(AFormCaption);
    FUserID->setText(AProdUser->ProdUserID);
    FPassword->setText(AProdUser->ProdUserPassword);
}

void TfrmSecLoginKW::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (!FUserID->text().isEmpty()) {
        FPassword->setFocus();
        FPassword->selectAll();
    } else {
        FUserID->setFocus();
    }
}

// Checks the typed ID, then the password, and puts the focus on the field that failed. ALogin
// chooses the check that counts as a login and logs it; the password change uses the other one.
bool TfrmSecLoginKW::CheckUser(bool ALogin)
{
    const QString id = FUserID->text();
    const QString password = FPassword->text();
    // INTERNAL has no row: its password is its whole check, and a wrong one is counted like anyone's.
    if (!SecIsInternalID(id) && !FProdUser->IsValidUserID(id, password, true)) {
        FUserID->setFocus();
        return false;
    }
    // A locked account is answered there, whatever password was typed.
    if (!(ALogin ? FProdUser->IsValidLoginPW(id, password, true) : FProdUser->IsValidUserPW(id, password, true, true))) {
        // The user object has ended the login, so the dialog closes instead of asking for the
        // password again.
        if (FProdUser->LoginEnded()) {
            reject();
            return false;
        }
        FPassword->setFocus();
        FPassword->selectAll();
        return false;
    }
    return true;
}

void TfrmSecLoginKW::accept()
{
    // The checks read the database: an error (a lost connection, say) is shown, and the dialog stays open.
    S_ShowErrors([this] {
        // A login that is not in the log does not happen. Its row is written with the password's verdict, while
        // the dialog stands and before the expiry's box, as a wrong password's row is: one that cannot be written
        // is refused as a wrong password whose row cannot be written is, so that nothing on the screen, in the
        // time before the box or in the room the log needs tells whether the password was right.
        if (!CheckUser(true))
            return;
        if (FProdUser->IsProdUserLocked()) {
            S_EBox(SecLockedMessage());
            return;
        }
        // A successful change does not log in by itself: the dialog stays open with the new
        // password in its field, and the next OK runs all the checks again.
        if (FProdUser->IsPWExpired()) {
            S_EBox(QStringLiteral("Your password has expired! Please define a new password."));
            // Without the new password there is no login: the one logged at OK ends.
            if (!ChangePW())
                FProdUser->EndRecordedLogin();
            return;
        }
        QDialog::accept();
    });
}

// Cancel, Escape and closing the window all arrive here, as does CheckUser when the login has
// ended.
void TfrmSecLoginKW::reject()
{
    // A login logged at OK that the dialog does not grant after all ends in the log.
    if (FProdUser)
        FProdUser->EndRecordedLogin();
    QDialog::reject();
}

// An error is shown here and leaves the result false, so accept() treats a change that raised like
// a cancelled one and ends the recorded login.
bool TfrmSecLoginKW::ChangePW()
{
    bool changed = false;
    S_ShowErrors([&] { changed = ChangePWChecked(); });
    return changed;
}

bool TfrmSecLoginKW::ChangePWChecked()
{
    if (!CheckUser(false))
        return false;
    if (FProdUser->InternalConnection()) {
        S_IBox(QStringLiteral("Sorry, internal password can not be changed!"));
        return false;
    }
    TfrmChangePasswordKW dialog(this);
    dialog.setWindowTitle(FChangePW->text());
    // CheckUser has just confirmed the old password, so the dialog opens in the mode that shows it
    // read-only and does not ask for it again.
    dialog.Init(FProdUser, TChangePasswordModeKW::cpmSupervisorKW, FPassword->text());
    // The dialog has recorded the change with it.
    const bool changed = S_ShowModal(dialog) == QDialog::Accepted;
    // The field still holds the old password; with the new one in it, OK can be pressed without
    // typing it again.
    if (changed)
        FPassword->setText(dialog.NewPassword());
    FOK->setFocus();
    return changed;
}

// ---- The smart-card login form ----------------------------------------------------------------------

TfrmSecSCardLoginKW::TfrmSecSCardLoginKW(QWidget* AParent) : TfrmSecLoginKW(AParent)
{
    setObjectName(QStringLiteral("frmSecSCardLoginKW"));
    FHeader->setText(QStringLiteral("Please specify the login mode"));
    FSCard = new QRadioButton(QStringLiteral("Login with Smart Card"), this);
    FSCard->setObjectName(QStringLiteral("rbSCard"));
    FUser = new QRadioButton(QStringLiteral("Login with Username and Password"), this);
    FUser->setObjectName(QStringLiteral("rbUser"));
    // The base constructor installed a QVBoxLayout holding the header at 0, the panel at 1 and the
    // buttons at 2. Inserting at 1 and then 2 gives header, card, user, panel, buttons. The cast
    // and the positions depend on that order.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(1, FSCard);
    layout->insertWidget(2, FUser);
    // The name has to match the one the base constructor sets; otherwise this is null and
    // ModeChanged fails on it.
    FUserPanel = findChild<QWidget*>(QStringLiteral("pnlUser"));
    FSCard->setChecked(true);
    connect(FSCard, &QRadioButton::toggled, this, [this] { ModeChanged(); });
    // The card button was checked before the connection was made, so the first state has to be
    // applied by hand. Later one connection is enough: the two buttons share a parent and exclude
    // each other, so the card button toggles at each change of mode.
    ModeChanged();
}

bool TfrmSecSCardLoginKW::IsSCardLoginMode() const
{
    return FSCard->isChecked();
}

void TfrmSecSCardLoginKW::ModeChanged()
{
    const bool user = FUser->isChecked();
    FUserPanel->setVisible(user);
    FChangePW->setVisible(user);
    adjustSize();
}

// In card mode the hidden ID and password are not checked; SCardLogin decides after the dialog has
// closed.
void TfrmSecSCardLoginKW::accept()
{
    if (IsSCardLoginMode())
        QDialog::accept();
    else
        TfrmSecLoginKW::accept();
}

// ---- "Change Password" ------------------------------------------------------------------------------

TfrmChangePasswordKW::TfrmChangePasswordKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmChangePasswordKW"));
    setWindowTitle(QStringLiteral("Change Password"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FOld = SecPasswordEdit(this, "edtOldPassword");
    FNew = SecPasswordEdit(this, "edtNewPassword");
    FConfirm = SecPasswordEdit(this, "edtConfirmPassword");
    form->addRow(QStringLiteral("Old Password"), FOld);
    form->addRow(QStringLiteral("New Password"), FNew);
    form->addRow(QStringLiteral("Confirm Password"), FConfirm);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// In supervisor mode the old password comes from the caller and can be neither edited nor focused;
// in user mode the field starts empty and has to be filled in.
void TfrmChangePasswordKW::Init(TProdUsersKW* AProdUser, TChangePasswordModeKW AMode, const QString& AOldPassword)
{
    if (!AProdUser)
        SchemabankError(QStringLiteral("TfrmSecLoginKW: No ProdUser defined!"));
    FProdUser = AProdUser;
    FMode = AMode;
    const bool supervisor = AMode == TChangePasswordModeKW::cpmSupervisorKW;
    FOld->setText(supervisor ? AOldPassword : QString());
    FOld->setReadOnly(supervisor);
    FOld->setFocusPolicy(supervisor ? Qt::NoFocus : Qt::StrongFocus);
}

QString TfrmChangePasswordKW::NewPassword() const
{
    return FNew->text();
}

void TfrmChangePasswordKW::accept()
{
    S_ShowErrors([this] {
        // The old password is compared in user mode only. In supervisor mode the caller answers
        // for it, as ChangePWChecked does with CheckUser.
        if (FMode == TChangePasswordModeKW::cpmUserKW && !FProdUser->PasswordMatches(FOld->text())) {
            S_EBox(QStringLiteral("Password is not correct!"));
            FOld->setFocus();
            FOld->selectAll();
            return;
        }
        if (!FProdUser->IsNewPasswordValid(FNew->text(), FConfirm->text())) {
            FNew->setFocus();
            FNew->selectAll();
            return;
        }
        // A change that is not in the user event log does not happen: the dialog stays open with the reason.
        FProdUser->ChangePasswordRecorded(FNew->text());
        QDialog::accept();
    });
}
