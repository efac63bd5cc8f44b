#pragma once
// The meta base of an application whose database holds the security tables. After its meta model is
// loaded it opens the application's connection with the credentials of the security settings file, logs
// the user in through its login component and brings the security areas of the database in line with
// those of the meta model; then it answers the rights questions of forms and menus.
//
// Every statement it and its user objects send binds its values; no SQL text is built from user input.
#include "kwSecIniFile.h"
#include "kwSecTypes.h"

#include "entities/kwDBObjPool.h"
#include "schemabank/kwSchBank.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class DacConnection;
class TADxConnectionKW;
class TProdUsersKW;
class TSecurityLoginFormKW;
class TSecuritySCardBaseKW;
class QWidget;

using TSecuritySCardClassKW = std::function<std::unique_ptr<TSecuritySCardBaseKW>()>;

class TSecuritySchemabankKW : public TSchemabankKW
{
public:
    explicit TSecuritySchemabankKW(QObject* AOwner = nullptr);
    ~TSecuritySchemabankKW() override;

    // Events.
    std::function<void(TCryptoSymClassKW&)> OnGetCryptoSymClassKW;
    std::function<void(TCryptoHashClassKW&)> OnGetCryptoHashClassKW;
    std::function<void(TSecuritySCardClassKW&)> OnGetSCardReaderClass;
    std::function<void(QStringList&)> OnGetSecIniSections;
    std::function<void(const TSecAreaTypeClassKW*, bool&)> OnGetSecAreaActive;
    std::function<void(QWidget*)> OnBeforeShowSetDBAccessDialog;
    std::function<void(TSecuritySchemabankKW*)> OnAddLogMessageWrngUsrPswd;
    // Told when the opening ends the program (failed login, areas out of order, /SetDBAccess); the
    // default asks the application to quit.
    std::function<void()> OnTerminateApplication;

    virtual TCryptoSymClassKW GetCryptoSymClass();
    virtual TCryptoHashClassKW GetCryptoHashClass();
    virtual TSecuritySCardClassKW GetSCardReaderClass();

    // The start parameters the meta base reads (/IniFile, /SetDBAccess, /MigrateIniFile, /MLog, /SyncSecAreas,
    // /SyncSecAreasFull); the process's own unless set.
    QStringList StartParams() const;
    void SetStartParams(const QStringList& AParams)
    {
        FStartParams = AParams;
        FHasStartParams = true;
    }
    bool StartParamExist(const QString& AParam) const;
    // The executable whose folder and name the settings file follows; the process's own unless set.
    QString ExeFileName() const;
    void SetExeFileName(const QString& AName) { FExeFileName = AName; }

    // The folder of a shared installation's settings file (TSecurityIniFileKW::SharedFolder unless set: tests
    // point it elsewhere; nothing a user passes to the program reaches it).
    QString SharedSettingsFolder() const { return FSharedSettingsFolder; }
    void SetSharedSettingsFolder(const QString& AFolder) { FSharedSettingsFolder = AFolder; }

    // Settings (each reads the settings file first, once).
    TSecurityIniFileKW& SecurityIniFileObj();
    QString SecurityIniFile();
    QString ConnectionDefNameInitFile();
    QString ConnectionStringInitFile();
    bool ManualDBLogin();
    QString ForceLogin();
    int MinPasswordLength();
    bool ComplexPasswords();
    int MaxWrongPasswordTries();
    void SetMaxWrongPasswordTries(int AValue) { FMaxWrongPasswordTries = AValue; }
    bool InternalUserEnabled();
    QString InternalUserPasswordHash();
    QString SecurityFingerPrint();
    QString SCardParameterFilename();

    // Database access.
    QString GetDBUserName();
    // The login of external SQL script tools, without the password: the tools are given the password
    // through their standard input or environment, never on a command line where every user of the
    // machine can read it.
    QString GetSQLScriptLogIn();
    bool IsValidDBUserNameAndPassWord(const QString& AUserName, const QString& APassword);
    // The main connection: the connection manager's connection of the meta model's connection name.
    TADxConnectionKW* MainConnection() const;
    DacConnection& Connection() const; // raises when there is none or it is closed
    void ForceReconnectOfConnection();
    // A second, open connection to the same database; the caller owns it.
    std::unique_ptr<TADxConnectionKW> CloneConnection();
    // The credentials dialog of a manual database login; answers false on Cancel. Replaceable (tests).
    std::function<bool(QString& AUserName, QString& APassword)> OnDBLoginDialog;

    // The database access dialog filled from the settings file; after OK the file is written. True
    // when it was written.
    bool ShowSetDBAccessDialog();

    // Whether loading the meta model runs SecurityOpen (tests and tools that open later turn it off).
    bool OpenOnLoad = true;
    // Opening after the meta model is loaded: the steps of DoSkemaAfterOpen. False when the program
    // must end (the caller terminates it).
    bool SecurityOpen();

    // Users and rights.
    TProdUsersKW* ProdUser() const { return FProdUser.get(); }
    TProdUsersKW& EnsureProdUser();
    bool UserLoggedIn() const { return FUserLoggedIn; }
    void SetUserLoggedIn(bool AValue) { FUserLoggedIn = AValue; }
    TSecurityLoginFormKW* SecurityLoginForm() const { return FSecurityLoginFormObj ? FSecurityLoginForm : nullptr; }
    void SetSecurityLoginForm(TSecurityLoginFormKW* AValue);
    bool ChangeProdUser(class TSecurityMenuKW* AMainMenu);
    void AddLogoutEvent();
    const TSecAreaTypeClassKW* StrToSecArea(const QString& AArea) const;
    QString SecAreaToStr(const TSecAreaTypeClassKW* AArea) const;
    void DoOnGetSecAreaActive(const TSecAreaTypeClassKW* AArea, bool& AActive);
    void AddLogMessageWrngUsrPswd();
    TSecurityPoolKW* SecurityPool() const { return FSecurityPool; }
    // The meta base's object pool (the first one registered) and the security pool link registered with
    // it, through which the security entity objects of this meta base are made.
    TObjectPoolKW* ObjectPool() const { return FObjectPool; }
    class TObjectPoolLink_kwSec_SEC* SecObjectPoolLink() const { return FSecObjectPoolLink; }
    void SetSecurityPool(TSecurityPoolKW* APool) { FSecurityPool = APool; }
    QStringList& SecureSections() { return FSecureSections; }

    // The length at which a user-log text is continued in a further row (the text column's length).
    int UserEventTextLength = 255;
    // Attempts and pause of writing a user-log entry (one attempt inside a transaction of the caller's).
    int LogWriteAttempts = 5;
    int LogRetryDelayMs = 500;
    // The longest a try at a limit of wrong passwords, or a password change, waits for the user's row while another
    // client holds it (as long as twenty claims wait on SQLite by its own busy time); then it is refused. A fixed
    // bound that no file sets (tests shorten it).
    int ClaimWaitMs = 100000;

protected:
    void DoSkemaAfterOpen() override;
    void OwnedPoolRegistered(TSchemabankOwnedPoolKW* APool) override;
    void OwnedPoolUnregistering(TSchemabankOwnedPoolKW* APool) override;

private:
    void ReadSettingsOnce();
    // Opens the connection on the settings file's connection string or definition with the credentials.
    void OpenMainConnection(TADxConnectionKW& AConnection);
    void Credentials(QString& AUserName, QString& APassword);
    void EndProgram();

    std::unique_ptr<TProdUsersKW> FProdUser;
    bool FUserLoggedIn = false;
    TSecurityPoolKW* FSecurityPool = nullptr;
    TObjectPoolKW* FObjectPool = nullptr;
    class TObjectPoolLink_kwSec_SEC* FSecObjectPoolLink = nullptr;
    std::unique_ptr<TSecurityIniFileKW> FIniFile;
    QStringList FSecureSections;
    TSecurityLoginFormKW* FSecurityLoginForm = nullptr; // not owned: valid while FSecurityLoginFormObj is set
    QPointer<QObject> FSecurityLoginFormObj;
    bool FDBLoginAsked = false;
    QString FDBLoginUserName;
    QString FDBLoginPassword;
    int FMaxWrongPasswordTries = -1;
    QStringList FStartParams;
    bool FHasStartParams = false;
    QString FExeFileName;
    QString FSharedSettingsFolder = TSecurityIniFileKW::SharedFolder;
};
