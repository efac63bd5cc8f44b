/*
 * Builds two modal dialogs and hands their input back through getters. The larger one edits the
 * settings of a database connection, the login rules, the INTERNAL password and the smartcard
 * file. A caller fills it through the setters, runs it and reads the getters after OK. Signals
 * from the radio buttons, check boxes and the mode list lead to UpdateState, which derives from
 * the current input what is enabled, visible and in range. OK goes through accept to
 * AcceptChecked, which closes the dialog only when every check has passed. The smaller dialog just
 * asks for a database user and password.
 */
#include "kwSecDBAccess.h"

#include "dac/DacConnectionDef.h"

#include "kwSecLogin.h"

#include "kwSecPassword.h"
#include "kwSecSCard.h"
#include "kwSecSchemabank.h"
#include "kwSecUsers.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "utils/kwError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// ForceLogin and SetForceLogin translate between these strings and the index of the login mode
// list, so both lists must keep the same order. Index 2, for example, shows "Only automatic login"
// and is stored as ALOG. An entry inserted in one list alone would shift the meaning of those
// after it.
const QStringList TfrmSecDBPasswordKW::LoginModeValues = {QStringLiteral("No"), QStringLiteral("MLOG"),
                                                          QStringLiteral("ALOG"), QStringLiteral("SCARD"),
                                                          QStringLiteral("SCARD_MLOG")};

namespace {

// Stands in both INTERNAL password edits while no hash is stored. AcceptChecked compares the edits
// with it to tell an untouched field from a typed password.
const QString EmptyPassword = QStringLiteral("<EMPTY>");
const QString DefaultFile = QStringLiteral("<DEFAULT>");

} // namespace

// Creates all controls first, connects the signals next and calls UpdateState last. UpdateState
// reaches into every group, and filling a combo box already changes its index, so a connection
// made earlier would run it while some of the pointers are still null.
TfrmSecDBPasswordKW::TfrmSecDBPasswordKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSecDBPasswordKW"));
    setWindowTitle(QStringLiteral("Set DB Access Information"));
    auto* layout = new QVBoxLayout(this);

    FNotTakenOver = new QLabel(this);
    FNotTakenOver->setObjectName(QStringLiteral("lblNotTakenOver"));
    FNotTakenOver->setWordWrap(true);
    // The text can hold values read from the settings file. As plain text, a value that looks like
    // markup is shown literally, and the mouse selection below lets the administrator copy it into
    // the fields.
    FNotTakenOver->setTextFormat(Qt::PlainText);
    FNotTakenOver->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FNotTakenOver->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    FNotTakenOver->setVisible(false);
    layout->addWidget(FNotTakenOver);

    auto* db = new QGroupBox(QStringLiteral("Database"), this);
    auto* dbForm = new QFormLayout(db);
    auto* kind = new QHBoxLayout;
    FUseUDL = new QRadioButton(QStringLiteral("UDL"), db);
    FUseUDL->setObjectName(QStringLiteral("rbUDL"));
    FUseString = new QRadioButton(QStringLiteral("Connection String"), db);
    FUseString->setObjectName(QStringLiteral("rbConnectionString"));
    kind->addWidget(FUseUDL);
    kind->addWidget(FUseString);
    kind->addStretch();
    dbForm->addRow(QStringLiteral("Connection"), kind);
    FConnectionDef = new QComboBox(db);
    FConnectionDef->setObjectName(QStringLiteral("cbConnectionDefName"));
    QStringList defs;
    // The names are fetched once, when the dialog is built. A definition added to the pool later
    // does not appear in an open dialog.
    ADxConnectionPool().GetUDLConnectionDefNameStringList(defs);
    FConnectionDef->addItems(defs);
    dbForm->addRow(QStringLiteral("Connection definition"), FConnectionDef);
    auto* str = new QHBoxLayout;
    FConnectionString = new QLineEdit(db);
    FConnectionString->setObjectName(QStringLiteral("edtConnectionString"));
    FBuild = new QPushButton(S_ThemeIcon(QStringLiteral("document-properties")), QString(), db);
    FBuild->setObjectName(QStringLiteral("btnBuildConnectionString"));
    FBuild->setToolTip(QStringLiteral("Build the connection string"));
    // Where the icon theme lacks this icon the button would be blank, so it gets a caption
    // instead.
    if (FBuild->icon().isNull())
        FBuild->setText(QStringLiteral("Build..."));
    str->addWidget(FConnectionString, 1);
    str->addWidget(FBuild);
    dbForm->addRow(QStringLiteral("Connection string"), str);
    FUser = new QLineEdit(db);
    FUser->setObjectName(QStringLiteral("edtDBUserName"));
    dbForm->addRow(QStringLiteral("Database user"), FUser);
    FPassword = SecPasswordEdit(db, "edtDBPassword");
    FPasswordConfirm = SecPasswordEdit(db, "edtDBPasswordConfirm");
    dbForm->addRow(QStringLiteral("Password"), FPassword);
    dbForm->addRow(QStringLiteral("Confirm password"), FPasswordConfirm);
    FManual = new QCheckBox(QStringLiteral("Manual DB login"), db);
    FManual->setObjectName(QStringLiteral("cbManualDBLogin"));
    dbForm->addRow(QString(), FManual);
    layout->addWidget(db);

    auto* login = new QGroupBox(QStringLiteral("Login"), this);
    auto* loginForm = new QFormLayout(login);
    FLoginMode = new QComboBox(login);
    FLoginMode->setObjectName(QStringLiteral("cbForceLogin"));
    // Five entries for the five strings of LoginModeValues, in the same order.
    FLoginMode->addItems({QStringLiteral("Automatic or manual login (default)"), QStringLiteral("Only manual login"),
                          QStringLiteral("Only automatic login"), QStringLiteral("Only Smartcard login"),
                          QStringLiteral("Smartcard or manual login")});
    loginForm->addRow(QStringLiteral("Login mode"), FLoginMode);
    auto* len = new QHBoxLayout;
    FMinLength = new QSpinBox(login);
    FMinLength->setObjectName(QStringLiteral("seMinPasswordLength"));
    FMinRange = new QLabel(login);
    len->addWidget(FMinLength);
    len->addWidget(FMinRange);
    len->addStretch();
    loginForm->addRow(QStringLiteral("Minimum password length"), len);
    FComplex = new QCheckBox(QStringLiteral("Complex passwords"), login);
    FComplex->setObjectName(QStringLiteral("cbComplexPasswords"));
    loginForm->addRow(QString(), FComplex);
    auto* tries = new QHBoxLayout;
    FMaxTries = new QSpinBox(login);
    FMaxTries->setObjectName(QStringLiteral("seMaxWrongPasswordTries"));
    // A spin box pulls a value into its range: a stored limit of 25 would show, and be read back,
    // as 10.
    FMaxTries->setRange(0, 10);
    tries->addWidget(FMaxTries);
    tries->addWidget(new QLabel(QStringLiteral("0=no limit"), login));
    tries->addStretch();
    loginForm->addRow(QStringLiteral("Maximum login errors"), tries);
    FInternal = new QCheckBox(QStringLiteral("Allow Internal Connect"), login);
    FInternal->setObjectName(QStringLiteral("cbInternalUser"));
    loginForm->addRow(QString(), FInternal);
    FInternalReason = new QLabel(login);
    FInternalReason->setObjectName(QStringLiteral("lblInternalReason"));
    FInternalReason->setWordWrap(true);
    // A wrapped text is never squeezed below its lines; height to spare goes above the buttons.
    FInternalReason->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    FInternalReason->setVisible(false);
    loginForm->addRow(FInternalReason);
    FInternalPW = SecPasswordEdit(login, "edtInternalPassword");
    FInternalPWConfirm = SecPasswordEdit(login, "edtInternalPasswordConfirm");
    // The same state that SetInternalUserPasswordHash leaves for an empty hash, so a dialog whose
    // caller sets no hash counts as unchanged in AcceptChecked.
    FInternalPW->setText(EmptyPassword);
    FInternalPWConfirm->setText(EmptyPassword);
    loginForm->addRow(QStringLiteral("Internal password"), FInternalPW);
    loginForm->addRow(QStringLiteral("Confirm internal password"), FInternalPWConfirm);
    layout->addWidget(login);

    FSCardGroup = new QGroupBox(QStringLiteral("Smartcard"), this);
    FSCardGroup->setObjectName(QStringLiteral("gbSCard"));
    auto* sc = new QFormLayout(FSCardGroup);
    FSCardFile = new QLineEdit(FSCardGroup);
    FSCardFile->setObjectName(QStringLiteral("edtSCardParameterFile"));
    FSCardDefault = new QCheckBox(QStringLiteral("Default"), FSCardGroup);
    FSCardDefault->setObjectName(QStringLiteral("cbSCardDefault"));
    auto* params = new QPushButton(QStringLiteral("Edit Parameters ..."), FSCardGroup);
    params->setObjectName(QStringLiteral("btnSCardParameters"));
    sc->addRow(QStringLiteral("Parameter file"), FSCardFile);
    sc->addRow(QString(), FSCardDefault);
    sc->addRow(QString(), params);
    layout->addWidget(FSCardGroup);

    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(buttons);
    // accept is virtual, so the button reaches the override of this class and its checks, not the
    // base version that simply closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The two radio buttons exclude each other within their group box, so a change of either one
    // toggles this one too and a single connection is enough.
    connect(FUseString, &QRadioButton::toggled, this, [this] { UpdateState(); });
    connect(FLoginMode, &QComboBox::currentIndexChanged, this, [this] { UpdateState(); });
    connect(FComplex, &QCheckBox::toggled, this, [this] { UpdateState(); });
    connect(FInternal, &QCheckBox::toggled, this, [this] { UpdateState(); });
    // Ticking "Default" shows the placeholder and locks the edit; clearing it empties the edit for
    // a file name. The placeholder is for display only, as SCardParameterFileName returns an empty
    // name while the box is ticked.
    connect(FSCardDefault, &QCheckBox::toggled, this, [this](bool on) {
        FSCardFile->setText(on ? DefaultFile : QString());
        FSCardFile->setReadOnly(on);
    });
    connect(FBuild, &QPushButton::clicked, this, [this] {
        FConnectionString->setText(ADxConnectionPool().BuildConnectionString(FConnectionString->text()));
    });
    connect(params, &QPushButton::clicked, this, [this] {
        S_ShowErrors([this] {
            // Without a schemabank the class stays empty and leads to the same error as a
            // schemabank without a reader class. SchemabankError has to leave the lambda, because
            // cls is called right after it.
            const TSecuritySCardClassKW cls = FSchemabank ? FSchemabank->GetSCardReaderClass() : TSecuritySCardClassKW{};
            if (!cls)
                SchemabankError(QStringLiteral("No Smartcard Reader Class defined for ") +
                                (FSchemabank ? FSchemabank->ProjectDefName() : QString()));
            auto reader = cls();
            reader->SetSchemabank(FSchemabank);
            reader->ShowParamfileDialog(SCardParameterFileName(), false);
        });
    });
    // The connection string button was not checked before, so this emits no toggled signal from
    // it. The explicit UpdateState is what brings the controls into their first state.
    FUseUDL->setChecked(true);
    UpdateState();
}

// Derives the state of the dependent controls from the current input and keeps nothing of its own,
// so it may be called at any time and repeatedly. The setters call it as well, since setting a
// control to the value it already has emits no signal.
void TfrmSecDBPasswordKW::UpdateState()
{
    const bool str = FUseString->isChecked();
    FConnectionString->setEnabled(str);
    FBuild->setEnabled(str);
    FConnectionDef->setEnabled(!str);
    // Complex passwords need at least 6 characters, others 3. setRange also moves the value: a
    // length of 4 becomes 6 when complex passwords are ticked, and stays 6 when the tick is
    // removed.
    const int min = FComplex->isChecked() ? 6 : 3;
    FMinLength->setRange(min, 10);
    FMinRange->setText(QStringLiteral("%1...%2").arg(min).arg(10));
    const QString mode = ForceLogin();
    // Hiding the group does not clear it, so a parameter file already entered is still returned
    // for a login mode without smartcard.
    FSCardGroup->setVisible(mode == QLatin1String("SCARD") || mode == QLatin1String("SCARD_MLOG"));
    FInternalPW->setEnabled(FInternal->isChecked());
    FInternalPWConfirm->setEnabled(FInternal->isChecked());
    adjustSize();
}

QString TfrmSecDBPasswordKW::DBUserName() const { return FUser->text(); }
void TfrmSecDBPasswordKW::SetDBUserName(const QString& AValue) { FUser->setText(AValue); }
QString TfrmSecDBPasswordKW::DBPassword() const { return FPassword->text(); }
// Fills the confirmation as well; otherwise AcceptChecked would find the two different and ask for
// a password nobody wanted to change.
void TfrmSecDBPasswordKW::SetDBPassword(const QString& AValue)
{
    FPassword->setText(AValue);
    FPasswordConfirm->setText(AValue);
}
bool TfrmSecDBPasswordKW::ManualDBLogin() const { return FManual->isChecked(); }
void TfrmSecDBPasswordKW::SetManualDBLogin(bool AValue) { FManual->setChecked(AValue); }

// A connection string that is not empty takes precedence over the definition name, which is then
// ignored.
void TfrmSecDBPasswordKW::InitDBConnectionControls(const QString& AConnectionDefName, const QString& AConnectionString)
{
    if (!AConnectionString.isEmpty()) {
        FUseString->setChecked(true);
        FConnectionString->setText(AConnectionString);
    } else {
        FUseUDL->setChecked(true);
        // The search ignores case. A name the pool does not know gives -1, which clears the
        // selection, so ConnectionDefName returns an empty text rather than some other definition.
        const int i = FConnectionDef->findText(AConnectionDefName, Qt::MatchFixedString);
        FConnectionDef->setCurrentIndex(i);
    }
    UpdateState();
}

// Returns a name only while UDL is chosen, as ConnectionString returns a text only for the other
// choice. At most one of the two is filled, whatever was typed in the disabled control.
QString TfrmSecDBPasswordKW::ConnectionDefName() const
{
    return FUseUDL->isChecked() ? FConnectionDef->currentText() : QString();
}
QString TfrmSecDBPasswordKW::ConnectionString() const
{
    return FUseString->isChecked() ? FConnectionString->text().trimmed() : QString();
}
QString TfrmSecDBPasswordKW::ForceLogin() const
{
    // An index of -1, nothing selected, falls back to the first mode, "No".
    return LoginModeValues.value(FLoginMode->currentIndex(), LoginModeValues.first());
}
void TfrmSecDBPasswordKW::SetForceLogin(const QString& AValue)
{
    // The comparison is exact apart from surrounding blanks. An unknown mode gives -1, which qMax
    // turns into index 0, the default mode.
    FLoginMode->setCurrentIndex(qMax(0, LoginModeValues.indexOf(AValue.trimmed())));
}
int TfrmSecDBPasswordKW::MinPassWordLength() const { return FMinLength->value(); }
void TfrmSecDBPasswordKW::SetMinPassWordLength(int AValue) { FMinLength->setValue(AValue); }
bool TfrmSecDBPasswordKW::ComplexPasswords() const { return FComplex->isChecked(); }
void TfrmSecDBPasswordKW::SetComplexPasswords(bool AValue) { FComplex->setChecked(AValue); }
int TfrmSecDBPasswordKW::MaxWrongPasswordTries() const { return FMaxTries->value(); }
void TfrmSecDBPasswordKW::SetMaxWrongPasswordTries(int AValue) { FMaxTries->setValue(AValue); }
bool TfrmSecDBPasswordKW::InternalUser() const { return FInternal->isChecked(); }
void TfrmSecDBPasswordKW::SetInternalUser(bool AValue)
{
    // setChecked emits nothing when the value is the same, hence the explicit update that follows.
    FInternal->setChecked(AValue);
    UpdateState();
}
void TfrmSecDBPasswordKW::SetInternalUserPasswordHash(const QString& AValue)
{
    FInternalHash = AValue;
    // The stored hash stands in both edits; leaving it as it is keeps the password.
    const QString shown = AValue.isEmpty() ? EmptyPassword : AValue;
    FInternalPW->setText(shown);
    FInternalPWConfirm->setText(shown);
}
// Forgets the stored hash, so both edits return to the placeholder, and sets a flag that makes
// AcceptChecked refuse an untouched password. Nothing here resets the flag; it holds for the life
// of the dialog.
void TfrmSecDBPasswordKW::RequireNewInternalPassword(const QString& AReason)
{
    SetInternalUserPasswordHash(QString());
    FNewInternalRequired = true;
    FInternalReason->setText(AReason);
    FInternalReason->setVisible(true);
    adjustSize();
}
void TfrmSecDBPasswordKW::ShowValuesNotTakenOver(const QString& AReason)
{
    FNotTakenOver->setText(AReason);
    FNotTakenOver->setVisible(true);
    adjustSize();
}
QString TfrmSecDBPasswordKW::SCardParameterFileName() const
{
    return FSCardDefault->isChecked() ? QString() : FSCardFile->text().trimmed();
}
void TfrmSecDBPasswordKW::SetSCardParameterFileName(const QString& AValue)
{
    // Must come before the file name is set: clearing a ticked box runs the toggled handler, which
    // empties the edit and would wipe the new name.
    FSCardDefault->setChecked(AValue.isEmpty());
    if (!AValue.isEmpty())
        FSCardFile->setText(AValue);
}

// Replaces the plain closing of QDialog. A failed check returns without calling the base version,
// so the dialog stays open with its input, and an error raised on the way is handed to
// S_ShowErrors.
void TfrmSecDBPasswordKW::accept()
{
    S_ShowErrors([this] { AcceptChecked(); });
}

void TfrmSecDBPasswordKW::AcceptChecked()
{
    // Every form of a user or password the connection would read (PWD=, UID=, "Password =", nested ones):
    // the credentials belong in their own, enciphered keys.
    if (FUseString->isChecked() && DacNamesCredentials(FConnectionString->text())) {
        S_EBox(QStringLiteral("Do not store persistent security info [User ID / Password] within the connection string!"));
        FConnectionString->setFocus();
        return;
    }
    // Two empty edits are equal, so an empty database password is accepted.
    if (FPassword->text() != FPasswordConfirm->text()) {
        S_EBox(QStringLiteral("Password and confirmed Password are not equal!\r\nPlease retype the Password."));
        FPassword->setFocus();
        return;
    }
    // Unchanged means that both edits still hold what SetInternalUserPasswordHash put there.
    // Editing only one of them already counts as a change and leads to the validation below, which
    // gets both texts.
    const QString shown = FInternalHash.isEmpty() ? EmptyPassword : FInternalHash;
    const bool unchanged = FInternalPW->text() == shown && FInternalPWConfirm->text() == shown;
    // Applies only while INTERNAL is allowed. With the box cleared OK goes through and the hash
    // stays empty.
    if (FInternal->isChecked() && unchanged && FNewInternalRequired) {
        S_EBox(FInternalReason->text());
        FInternalPW->setFocus();
        return;
    }
    // With the box cleared, anything typed in these edits is ignored and the previous hash is
    // kept.
    if (FInternal->isChecked() && !unchanged) {
        if (!FSchemabank)
            SchemabankError(QStringLiteral("Error in: TestInternalPassword\r\nSchemabank or "
                                           "Schemabank.SecObjectPoolLink is nil!\r\nDoes your data model contains the "
                                           "necessary security tables?"));
        // A user object made only for this check. It gets the complexity and minimum length now
        // shown in the dialog, not those stored before, so a rule changed in the same session
        // already applies to the new password.
        TProdUsersKW internal(FSchemabank);
        internal.ProdUserID = SecInternalUserID();
        if (!internal.InternalIsNewPasswordValid(FInternalPW->text(), FInternalPWConfirm->text(), ComplexPasswords(),
                                                 MinPassWordLength())) {
            FInternalPW->setFocus();
            return;
        }
        // Only a validated password gets here. The caller reads the hash, not the typed text.
        FInternalHash = SecPasswordHash(FInternalPW->text());
    }
    // The qualified call is needed; a plain accept() would come back to the override and run the
    // checks again.
    QDialog::accept();
}

// Does not check the input: OK closes it even with empty fields, and the caller judges user and
// password by using them.
TfrmDBLoginKW::TfrmDBLoginKW(const QString& AProjectName, const QString& AUserName, QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmDBLoginKW"));
    setWindowTitle(QStringLiteral("Database Login ") + AProjectName);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FUser = new QLineEdit(AUserName, this);
    FUser->setObjectName(QStringLiteral("edtDBUserName"));
    FPassword = SecPasswordEdit(this, "edtDBPassword");
    form->addRow(QStringLiteral("Database Username"), FUser);
    form->addRow(QStringLiteral("Database Password"), FPassword);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FUser->setFocus();
}

QString TfrmDBLoginKW::UserName() const { return FUser->text(); }
QString TfrmDBLoginKW::Password() const { return FPassword->text(); }
