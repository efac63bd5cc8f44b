/*
 * Opens an application's database from its settings file, logs a user in and holds the user object
 * and pools that the rights questions rest on. Loading the meta model leads through
 * DoSkemaAfterOpen to SecurityOpen, which opens the main connection, runs the login component,
 * sees that the login is recorded and reconciles the security areas; a false answer ends the
 * program. Settings are loaded once by ReadSettingsOnce, so start parameters, executable name,
 * shared folder and crypto handlers must be set before the first setting is asked for. The pool
 * and login form pointers are borrowed, and are cleared or checked when their objects go.
 */
#include "kwSecSchemabank.h"
#include "kwSecObj.h"

#include "kwSecAreas.h"
#include "kwSecDBAccess.h"
#include "kwSecLogin.h"
#include "kwSecMenu.h"
#include "kwSecSCard.h"
#include "kwSecUsers.h"

#include "application/kwApplUtils.h"
#include "application/kwDialogUtils.h"
#include "connections/kwADx.h"
#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "metaobjects/kwMetObj.h"
#include "utils/kwError.h"

#include "Abort.h"
#include "dac/DacConnectionDef.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// The connection string with the credentials in place of any the string or definition names. It lives
// only in memory, as the connection's direct string; shown or traced it loses its password.
QString WithCredentials(const QString& AConnectionString, const QString& AUserName, const QString& APassword)
{
    // Both spellings of each credential are dropped, whatever their case. Items Server=db1,
    // UID=old, PWD=x with user "app" and password "p" become Server=db1, User ID=app, Password=p.
    QList<DacConnectionItem> items;
    for (const DacConnectionItem& item : DacParseConnectionString(AConnectionString)) {
        const QString key = item.first.trimmed().toUpper();
        if (key != QLatin1String("USER ID") && key != QLatin1String("UID") && key != QLatin1String("PASSWORD") &&
            key != QLatin1String("PWD"))
            items.append(item);
    }
    // An empty user name or password adds no item, and the one the string held is already gone, so
    // the result then carries no such credential at all.
    if (!AUserName.isEmpty())
        items.append({QStringLiteral("User ID"), AUserName});
    if (!APassword.isEmpty())
        items.append({QStringLiteral("Password"), APassword});
    return DacBuildConnectionString(items);
}

} // namespace

TSecuritySchemabankKW::TSecuritySchemabankKW(QObject* AOwner) : TSchemabankKW(AOwner)
{
    // AUserName comes in as the suggested name. On Cancel both arguments stay untouched, and
    // Credentials relies on the false answer to know that nothing was entered.
    OnDBLoginDialog = [this](QString& AUserName, QString& APassword) {
        TfrmDBLoginKW dialog(ProjectDefName(), AUserName);
        if (S_ShowModal(dialog) != QDialog::Accepted)
            return false;
        AUserName = dialog.UserName();
        APassword = dialog.Password();
        return true;
    };
    OnTerminateApplication = [] {
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
}

TSecuritySchemabankKW::~TSecuritySchemabankKW()
{
    FDBLoginPassword.fill(u'\0');
    // The link is process-wide: it leaves with this meta base instead of being freed with its pools.
    if (FSecObjectPoolLink)
        FSecObjectPoolLink->RegisterLinkOwner(nullptr);
}

TCryptoSymClassKW TSecuritySchemabankKW::GetCryptoSymClass()
{
    // The default is set before the event, so a handler may replace it or leave it as it is.
    // GetCryptoHashClass works the same way.
    TCryptoSymClassKW c = &TCryptoSymTwofishKW::Create;
    if (OnGetCryptoSymClassKW)
        OnGetCryptoSymClassKW(c);
    return c;
}

TCryptoHashClassKW TSecuritySchemabankKW::GetCryptoHashClass()
{
    TCryptoHashClassKW c = &TCryptoHashSHA1KW::Create;
    if (OnGetCryptoHashClassKW)
        OnGetCryptoHashClassKW(c);
    return c;
}

TSecuritySCardClassKW TSecuritySchemabankKW::GetSCardReaderClass()
{
    // Stays an empty function when no handler supplies a reader. Calling an empty std::function
    // throws, so callers must test the result first.
    TSecuritySCardClassKW c;
    if (OnGetSCardReaderClass)
        OnGetSCardReaderClass(c);
    return c;
}

QStringList TSecuritySchemabankKW::StartParams() const
{
    // The flag, not the list, decides: an empty list set through SetStartParams means "no
    // parameters" and does not fall back to the process's own.
    return FHasStartParams ? FStartParams : QCoreApplication::arguments();
}

bool TSecuritySchemabankKW::StartParamExist(const QString& AParam) const
{
    return S_StartParamExistIn(StartParams(), AParam);
}

QString TSecuritySchemabankKW::ExeFileName() const
{
    return FExeFileName.isEmpty() ? QCoreApplication::applicationFilePath() : FExeFileName;
}

// ---- Settings -----------------------------------------------------------------------------------------

void TSecuritySchemabankKW::ReadSettingsOnce()
{
    // A present FIniFile marks the settings as read. Later changes to start parameters, executable
    // name or crypto handlers no longer reach it.
    if (FIniFile)
        return;
    auto file = std::make_unique<TSecurityIniFileKW>(ConnectionName(), GetCryptoHashClass(), GetCryptoSymClass());
    // The location, executable name and secure sections are all put in place before ReadIniFile
    // runs, since the file is read only this once.
    file->Locate(FSharedSettingsFolder, ExeFileName(), S_StartParamValueIn(StartParams(), QStringLiteral("/IniFile")));
    file->ExeFileName = ExeFileName();
    if (OnGetSecIniSections)
        OnGetSecIniSections(FSecureSections);
    file->SecureSections = FSecureSections;
    file->ReadIniFile(StartParamExist(QStringLiteral("/SetDBAccess")), StartParamExist(TSecurityIniFileKW::MigrateParam));
    // Stored only after reading succeeded: if ReadIniFile raises, FIniFile stays null and the next
    // getter starts over instead of answering from a half-read object.
    FIniFile = std::move(file);
}

TSecurityIniFileKW& TSecuritySchemabankKW::SecurityIniFileObj()
{
    ReadSettingsOnce();
    return *FIniFile;
}

QString TSecuritySchemabankKW::SecurityIniFile()
{
    return SecurityIniFileObj().IniFileName;
}
QString TSecuritySchemabankKW::ConnectionDefNameInitFile()
{
    return SecurityIniFileObj().FConnectionDefName;
}
QString TSecuritySchemabankKW::ConnectionStringInitFile()
{
    return SecurityIniFileObj().FConnectionString;
}
bool TSecuritySchemabankKW::ManualDBLogin()
{
    return SecIniYes(SecurityIniFileObj().FDBManualLogin);
}
QString TSecuritySchemabankKW::ForceLogin()
{
    return SecurityIniFileObj().FForceLogin.trimmed();
}
int TSecuritySchemabankKW::MinPasswordLength()
{
    return SecurityIniFileObj().FMinPasswordLength;
}
bool TSecuritySchemabankKW::ComplexPasswords()
{
    return SecIniYes(SecurityIniFileObj().FComplexPasswords);
}
int TSecuritySchemabankKW::MaxWrongPasswordTries()
{
    // -1 means that no override was set. Any other value, 0 included, wins over the settings file,
    // which is then not even read here.
    return FMaxWrongPasswordTries != -1 ? FMaxWrongPasswordTries : SecurityIniFileObj().FMaxWrongPasswordTries;
}
bool TSecuritySchemabankKW::InternalUserEnabled()
{
    return SecIniYes(SecurityIniFileObj().FEnableInternal);
}
QString TSecuritySchemabankKW::InternalUserPasswordHash()
{
    return SecurityIniFileObj().FInternalUserPasswordHash;
}
QString TSecuritySchemabankKW::SecurityFingerPrint()
{
    return SecurityIniFileObj().FingerPrint();
}
QString TSecuritySchemabankKW::SCardParameterFilename()
{
    return SecurityIniFileObj().FSCardParameterFilename;
}

// ---- Database access ----------------------------------------------------------------------------------

void TSecuritySchemabankKW::Credentials(QString& AUserName, QString& APassword)
{
    // Yields the file's credentials, or with a manual login those the user typed. The dialog
    // answer is kept for the life of this object, so reconnects and later checks do not ask again.
    TSecurityIniFileKW& file = SecurityIniFileObj();
    AUserName = file.FDBUserName;
    APassword = file.FDBPassword;
    if (!ManualDBLogin())
        return;
    if (FDBLoginAsked) {
        AUserName = FDBLoginUserName;
        APassword = FDBLoginPassword;
        return;
    }
    // The file's user name is only a suggestion for the dialog; its password is not passed on.
    QString user = file.FDBUserName;
    QString password;
    if (OnDBLoginDialog && OnDBLoginDialog(user, password)) {
        FDBLoginAsked = true;
        FDBLoginUserName = user;
        FDBLoginPassword = password;
        AUserName = user;
        APassword = password;
        return;
    }
    // Without an answer the caller gets the file's user name and an empty password. FDBLoginAsked
    // stays false, so the next call asks again.
    APassword.clear();
}

QString TSecuritySchemabankKW::GetDBUserName()
{
    QString user, password;
    // With a manual login that has not been answered yet, merely asking for the name brings up the
    // login dialog.
    Credentials(user, password);
    return user;
}

QString TSecuritySchemabankKW::GetSQLScriptLogIn()
{
    // For user "app" this gives "-c userid=app" on SQL Anywhere and plain "app" on the other
    // servers.
    const QString user = GetDBUserName();
    if (SQLServerDef().SQLServerType() == TSQLServerTypeKW::SQLServerSQLAnyWhere)
        return QStringLiteral("-c userid=") + user;
    return user;
}

bool TSecuritySchemabankKW::IsValidDBUserNameAndPassWord(const QString& AUserName, const QString& APassword)
{
    QString user, password;
    Credentials(user, password);
    // The user name is compared without regard to case, the password exactly.
    return AUserName.compare(user, Qt::CaseInsensitive) == 0 && APassword == password;
}

TADxConnectionKW* TSecuritySchemabankKW::MainConnection() const
{
    // Looked up by name on each call and not cached, so a connection replaced in the pool is
    // found; callers must be ready for null.
    return ADxConnectionPool().GetConnectionByConnectionName(ConnectionName());
}

DacConnection& TSecuritySchemabankKW::Connection() const
{
    TADxConnectionKW* c = MainConnection();
    if (!c || !c->Connected())
        SchemabankError(QStringLiteral("TSecuritySchemabankKW cannot locate the open main connection"));
    return c->Dac();
}

void TSecuritySchemabankKW::ForceReconnectOfConnection()
{
    TADxConnectionKW* c = MainConnection();
    if (!c)
        SchemabankError(QStringLiteral("TSecuritySchemabankKW cannot locate the main connection to Reconnect"));
    // Opening goes through OpenMainConnection again, so the connection string is rebuilt from the
    // current settings and credentials rather than reused. If that raises, the connection stays
    // closed.
    c->Close();
    OpenMainConnection(*c);
}

std::unique_ptr<TADxConnectionKW> TSecuritySchemabankKW::CloneConnection()
{
    TADxConnectionKW* main = MainConnection();
    if (!main || !main->Connected())
        SchemabankError(QStringLiteral("TSecuritySchemabankKW cannot locate the open main connection to clone"));
    auto clone = std::make_unique<TADxConnectionKW>(main->ComponentName() + QStringLiteral("_Clone"));
    // The clone bears the same connection name as the main connection, so the name check has to be
    // off before the name is set.
    clone->SetConnectionNameCheck(false);
    clone->SetConnectionName(main->ConnectionName());
    clone->SetConnectionDefNameOverride(main->ConnectionDefNameOverride());
    // The main connection's direct string already carries the credentials.
    clone->SetDirectADOConnectionString(main->DirectADOConnectionString());
    clone->Open();
    return clone;
}

void TSecuritySchemabankKW::OpenMainConnection(TADxConnectionKW& AConnection)
{
    QString user, password;
    Credentials(user, password);
    // A connection string in the settings file takes precedence. Otherwise the definition named
    // there is read, and if none is named, the one called like the connection itself.
    QString base = ConnectionStringInitFile();
    if (base.isEmpty()) {
        const QString def =
            ConnectionDefNameInitFile().isEmpty() ? AConnection.ConnectionName() : ConnectionDefNameInitFile();
        base = ADxConnectionPool().ReadConnectionStringFromUDLForAConnectionDefName(def, true, false);
    }
    AConnection.SetDirectADOConnectionString(WithCredentials(base, user, password));
    AConnection.Open();
}

bool TSecuritySchemabankKW::ShowSetDBAccessDialog()
{
    // The dialog works on its own copies of the values. Nothing in the settings object changes
    // until OK, so Cancel leaves both the object and the file as they were.
    TSecurityIniFileKW& file = SecurityIniFileObj();
    TfrmSecDBPasswordKW dialog;
    dialog.SetSchemabank(this);
    dialog.InitDBConnectionControls(file.FConnectionDefName, file.FConnectionString);
    dialog.SetDBUserName(file.FDBUserName == QLatin1String("???") ? QString() : file.FDBUserName);
    dialog.SetDBPassword(file.FDBPassword);
    dialog.SetManualDBLogin(SecIniYes(file.FDBManualLogin));
    dialog.SetForceLogin(file.FForceLogin);
    dialog.SetComplexPasswords(SecIniYes(file.FComplexPasswords));
    dialog.SetMinPassWordLength(file.FMinPasswordLength);
    dialog.SetMaxWrongPasswordTries(file.FMaxWrongPasswordTries);
    dialog.SetInternalUser(SecIniYes(file.FEnableInternal));
    dialog.SetInternalUserPasswordHash(file.FInternalUserPasswordHash);
    // After a failed check the user is shown the rejected values as text only and must enter them
    // again. The INTERNAL user's password is asked for anew as well, so the stored hash is not
    // silently confirmed by pressing OK.
    if (file.FFailedCheck) {
        dialog.ShowValuesNotTakenOver(
            QStringLiteral("The IniFile was manipulated! None of the values it holds is taken over: please enter "
                           "them anew. It holds:\n") +
            (file.FValuesNotTakenOver.isEmpty() ? QStringLiteral("(no values)")
                                                : file.FValuesNotTakenOver.join(u'\n')));
        dialog.RequireNewInternalPassword(
            QStringLiteral("The IniFile was manipulated! The password of the INTERNAL user it holds is not taken "
                           "over: please enter a new one."));
    }
    dialog.SetSCardParameterFileName(file.FSCardParameterFilename);
    // Called after all fields are filled, so a handler sees the final values and can still adjust
    // the dialog before it appears.
    if (OnBeforeShowSetDBAccessDialog)
        OnBeforeShowSetDBAccessDialog(&dialog);
    if (S_ShowModal(dialog) != QDialog::Accepted)
        return false;
    // The settings object is updated before it is written, so later getters in this process answer
    // with the new values without reading the file again.
    file.FDBUserName = dialog.DBUserName();
    file.FDBPassword = dialog.DBPassword();
    file.FConnectionDefName = dialog.ConnectionDefName();
    file.FConnectionString = dialog.ConnectionString();
    file.FDBManualLogin = SecIniYesNo(dialog.ManualDBLogin());
    file.FForceLogin = dialog.ForceLogin();
    file.FMinPasswordLength = dialog.MinPassWordLength();
    file.FComplexPasswords = SecIniYesNo(dialog.ComplexPasswords());
    file.FMaxWrongPasswordTries = dialog.MaxWrongPasswordTries();
    file.FEnableInternal = SecIniYesNo(dialog.InternalUser());
    file.FInternalUserPasswordHash = dialog.InternalUserPasswordHash();
    file.FSCardParameterFilename = dialog.SCardParameterFileName();
    file.WriteIniFile();
    return true;
}

// ---- Opening ------------------------------------------------------------------------------------------

void TSecuritySchemabankKW::DoSkemaAfterOpen()
{
    TSchemabankKW::DoSkemaAfterOpen();
    if (OpenOnLoad && !SecurityOpen()) {
        // The default handler only queues a quit and returns. Abort is what keeps the code that is
        // loading the meta model from carrying on without a logged-in user.
        EndProgram();
        Abort();
    }
}

void TSecuritySchemabankKW::EndProgram()
{
    if (OnTerminateApplication)
        OnTerminateApplication();
}

bool TSecuritySchemabankKW::SecurityOpen()
{
    const QString name = ConnectionName();
    TADxConnectionKW* c = MainConnection();
    // The connection has to exist and still be closed: one that is already open would be running
    // on credentials other than those of the settings file.
    if (!c)
        SchemabankError(QStringLiteral("TSecuritySchemabankKW cannot locate a Connection\r\nfor ConnectionName ") +
                        (u'\'' + name + u'\'') + QStringLiteral("\r\nplease check your datamodule"));
    if (c->Connected())
        SchemabankError(QStringLiteral("TSecuritySchemabankKW expects that the Connection\r\nfor ConnectionName ") +
                        (u'\'' + name + u'\'') +
                        QStringLiteral("\r\nis Connected=False in order that it's opened by the project inifile "
                                       "settings!"));
    // This start parameter only edits the settings. The answer is false even after OK, so the
    // program ends and the new values serve the next start.
    if (StartParamExist(QStringLiteral("/SetDBAccess"))) {
        ShowSetDBAccessDialog();
        return false;
    }
    // The override is set only when the definition's name differs from the connection's. On
    // connection "Main", definition "Prod" becomes the override, while "main" or no definition
    // clears it. With a connection string in the file the override is left alone.
    if (ConnectionStringInitFile().isEmpty()) {
        const QString def = ConnectionDefNameInitFile();
        c->SetConnectionDefNameOverride(def.compare(c->ConnectionName(), Qt::CaseInsensitive) != 0 ? def : QString());
    }
    OpenMainConnection(*c);
    // Without a login component the database is open and that counts as success, but UserLoggedIn
    // stays as it was and the security areas are not reconciled.
    if (!SecurityLoginForm())
        return true;
    // The user object must exist before Execute, since the login is recorded through it
    // afterwards.
    EnsureProdUser();
    FSecurityLoginForm->ForceLogin = ForceLogin();
    if (!FSecurityLoginForm->Execute())
        return false;
    // A login that is not in the log does not happen: refused with the words a wrong password gets whose
    // record cannot be written, so that neither tells whether the password was right. The login dialog has
    // written (or refused) it already, before it closed.
    QString error;
    if (!FSecurityLoginForm->LoginRecorded() &&
        !FProdUser->AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login, &error)) {
        S_EBox(SecUnrecordedLoginMessage(error));
        return false;
    }
    // Set only once the login is recorded. The area check below can still answer false, which ends
    // the program although the flag is already set.
    FUserLoggedIn = true;
    return TSecAreasKW(*this).ReorgSecAreas(false);
}

// ---- Users --------------------------------------------------------------------------------------------

TProdUsersKW& TSecuritySchemabankKW::EnsureProdUser()
{
    if (!FProdUser)
        FProdUser = std::make_unique<TProdUsersKW>(this);
    return *FProdUser;
}

void TSecuritySchemabankKW::SetSecurityLoginForm(TSecurityLoginFormKW* AValue)
{
    // The typed pointer is not owned. The QPointer beside it turns null when the component is
    // destroyed, and SecurityLoginForm() then answers null instead of a dangling pointer, so go
    // through that accessor before using the field.
    FSecurityLoginForm = AValue;
    FSecurityLoginFormObj = AValue;
    if (AValue)
        AValue->SetSchemabank(this);
}

bool TSecuritySchemabankKW::ChangeProdUser(TSecurityMenuKW* AMainMenu)
{
    if (!SecurityLoginForm())
        return false;
    // Switching users must show the dialog and verify the password, however the component is
    // configured for the start. The former options are put back on every way out, exceptions
    // included.
    const auto oldOptions = FSecurityLoginForm->OptionsKW;
    FSecurityLoginForm->OptionsKW = oldOptions | TOptSecurityLoginFormSetKW{TOptSecurityLoginFormKW::ogVerifyPassword,
                                                                            TOptSecurityLoginFormKW::ogShowDialog};
    const QString oldID = FProdUser ? FProdUser->ProdUserID : QString();
    std::unique_ptr<TProdUsersKW> previous;
    if (FProdUser) {
        // A copy of the current user is taken before the login runs. It serves to log the logout
        // under the old user and to restore that user if the new login is refused.
        previous = std::make_unique<TProdUsersKW>(this);
        previous->Assign(*FProdUser);
    }
    bool ok = false;
    try {
        ok = FSecurityLoginForm->Execute();
    } catch (...) {
        FSecurityLoginForm->OptionsKW = oldOptions;
        throw;
    }
    FSecurityLoginForm->OptionsKW = oldOptions;
    // If the same user logs in again, no logout or login is written here and the menu is not
    // refreshed; the answer is still true.
    if (ok && FProdUser && FProdUser->ProdUserID != oldID) {
        // Written before the new login, so that the log shows the logout first.
        if (previous)
            previous->AddLogEvent(TProdUserEventTypeKW::sec_EventType_Logout);
        FProdUser->ReReadMetaProdUser();
        QString error;
        if (!FSecurityLoginForm->LoginRecorded() &&
            !FProdUser->AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login, &error)) {
            // Refused as at the start, and the program ends as after a wrong password that cannot be recorded;
            // until then the previous user stays.
            if (previous)
                FProdUser->Assign(*previous);
            else
                FProdUser->ProdUserID.clear();
            S_EBox(SecUnrecordedLoginMessage(error));
            EndProgram();
            return false;
        }
        // The menu follows only after the login is recorded, so a refused switch leaves the
        // previous user's rights in place.
        if (AMainMenu)
            AMainMenu->ApplySecurityRights();
    }
    return ok;
}

void TSecuritySchemabankKW::AddLogoutEvent()
{
    TADxConnectionKW* c = MainConnection();
    // Does nothing when the connection is missing or closed or nobody is logged in, so it can be
    // called at any point while the program shuts down.
    if (c && c->Connected() && FProdUser && !FProdUser->ProdUserID.isEmpty())
        FProdUser->AddLogEvent(TProdUserEventTypeKW::sec_EventType_Logout);
}

const TSecAreaTypeClassKW* TSecuritySchemabankKW::StrToSecArea(const QString& AArea) const
{
    // Surrounding blanks in the name are ignored. Null means either that no security pool is
    // registered or that the pool found no area.
    return FSecurityPool ? FSecurityPool->StrToSecArea(AArea.trimmed()) : nullptr;
}

QString TSecuritySchemabankKW::SecAreaToStr(const TSecAreaTypeClassKW* AArea) const
{
    return FSecurityPool ? FSecurityPool->SecAreaToStr(AArea) : QString();
}

void TSecuritySchemabankKW::DoOnGetSecAreaActive(const TSecAreaTypeClassKW* AArea, bool& AActive)
{
    // An area counts as active unless a handler says otherwise; the value the caller passed in is
    // overwritten first.
    AActive = true;
    if (OnGetSecAreaActive)
        OnGetSecAreaActive(AArea, AActive);
}

void TSecuritySchemabankKW::AddLogMessageWrngUsrPswd()
{
    if (OnAddLogMessageWrngUsrPswd)
        OnAddLogMessageWrngUsrPswd(this);
}

void TSecuritySchemabankKW::OwnedPoolRegistered(TSchemabankOwnedPoolKW* APool)
{
    // The first pool of each kind is kept and later ones are ignored. The two tests are
    // independent because APool is known only by its base type.
    if (auto* pool = dynamic_cast<TSecurityPoolKW*>(APool); pool && !FSecurityPool)
        FSecurityPool = pool;
    if (auto* pool = dynamic_cast<TObjectPoolKW*>(APool); pool && !FObjectPool) {
        FObjectPool = pool;
        if (auto* link = ObjectPoolLink_kwSec_SEC()) {
            // The pointer is set before the link is registered, so SecObjectPoolLink() already
            // answers during the registration; the handler below takes it back on failure.
            FSecObjectPoolLink = link;
            try {
                link->RegisterLinkOwner(pool);
            } catch (...) {
                // A model the security classes do not fit: neither the pool nor the link stays.
                link->RegisterLinkOwner(nullptr);
                FSecObjectPoolLink = nullptr;
                FObjectPool = nullptr;
                throw;
            }
        }
    }
}

void TSecuritySchemabankKW::OwnedPoolUnregistering(TSchemabankOwnedPoolKW* APool)
{
    // Pools are matched by address, so the departure of a further pool that was never taken up
    // changes nothing.
    if (FSecurityPool == APool)
        FSecurityPool = nullptr;
    if (FSecObjectPoolLink == APool)
        FSecObjectPoolLink = nullptr;
    if (FObjectPool == APool) {
        FObjectPool = nullptr;
        // The link borrows the departing pool's records: it leaves too.
        if (FSecObjectPoolLink)
            FSecObjectPoolLink->RegisterLinkOwner(nullptr);
    }
}
