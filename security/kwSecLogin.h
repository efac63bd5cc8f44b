#pragma once
// Logging a user in to a meta base with security, in the settings file's accepted login mode:
// automatically by the operating-system user, through the login dialog, by smart card, or by a choice
// between card and dialog; and the three dialogs it shows ("Login Form", the smart-card login form and
// "Change Password").
#include "utils/kwEnumSet.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TProdUsersKW;
class TSecuritySchemabankKW;

// A line edit for a password (its text is never shown), named AName.
QLineEdit* SecPasswordEdit(QWidget* AParent, const char* AName);

enum class TOptSecurityLoginFormKW { ogVerifyPassword, ogShowDialog, ogAutoLogin };
using TOptSecurityLoginFormSetKW = TEnumSetKW<TOptSecurityLoginFormKW>;

enum class TSecurityLoginModeKW { slmUserLogin, slmSCardLogin, slmSCardOrUserLogin };

class TSecurityLoginFormKW : public QObject
{
public:
    explicit TSecurityLoginFormKW(QObject* AOwner = nullptr);
    ~TSecurityLoginFormKW() override;

    TSecuritySchemabankKW* Schemabank() const { return FSchemabankObj ? FSchemabank : nullptr; }
    void SetSchemabank(TSecuritySchemabankKW* AValue);
    TOptSecurityLoginFormSetKW OptionsKW{TOptSecurityLoginFormKW::ogAutoLogin};
    QString FormCaption;
    QString UserID;
    QString Password;
    QString ForceLogin;

    std::function<void(TSecurityLoginFormKW*)> OnBeforeLogin;
    std::function<void(TSecurityLoginFormKW*)> OnBeforeDialog;
    std::function<void(TSecurityLoginFormKW*, TProdUsersKW*, bool&)> OnSecurityLogin;
    std::function<void(bool)> OnAfterLogin;

    TSecurityLoginModeKW LoginMode() const;
    bool Execute();
    // Whether the last Execute's login is in the user event log already (the login dialog writes it at OK);
    // otherwise the meta base writes it.
    bool LoginRecorded() const { return FLoginRecorded; }

private:
    bool UserLogin(TProdUsersKW& AWork);
    bool SCardLogin(TProdUsersKW& AWork);
    bool SCardOrUserLogin(TProdUsersKW& AWork);
    bool ManualLoginForced() const;

    TSecuritySchemabankKW* FSchemabank = nullptr; // not owned: valid while FSchemabankObj is set
    QPointer<QObject> FSchemabankObj;
    bool FLoginRecorded = false;
};

// "Login Form": user id and password.
class TfrmSecLoginKW : public QDialog
{
public:
    explicit TfrmSecLoginKW(QWidget* AParent = nullptr);
    void Init(TProdUsersKW* AProdUser, const QString& AFormCaption);
    void accept() override;
    void reject() override;
    // "Change PW...": whether the password was changed.
    bool ChangePW();
    QLineEdit* UserIDEdit() const { return FUserID; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QPushButton* ChangePWButton() const { return FChangePW; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    // Both checks of OK and "Change PW...", a wrong password logged: false keeps the dialog open with the focus on
    // the culprit. ALogin (OK): a right password's login row is written with its verdict (IsValidLoginPW).
    bool CheckUser(bool ALogin);
    bool ChangePWChecked();
    void BuildUserPanel(QWidget* APanel);

    TProdUsersKW* FProdUser = nullptr;
    QLabel* FHeader = nullptr;
    QLineEdit* FUserID = nullptr;
    QLineEdit* FPassword = nullptr;
    QPushButton* FChangePW = nullptr;
    QPushButton* FOK = nullptr;
};

// The smart-card login form: the login mode is chosen first.
class TfrmSecSCardLoginKW : public TfrmSecLoginKW
{
public:
    explicit TfrmSecSCardLoginKW(QWidget* AParent = nullptr);
    bool IsSCardLoginMode() const;
    void accept() override;
    QRadioButton* SCardChoice() const { return FSCard; }
    QRadioButton* UserChoice() const { return FUser; }

private:
    void ModeChanged();
    QRadioButton* FSCard = nullptr;
    QRadioButton* FUser = nullptr;
    QWidget* FUserPanel = nullptr;
};

enum class TChangePasswordModeKW { cpmUserKW, cpmSupervisorKW };

// "Change Password".
class TfrmChangePasswordKW : public QDialog
{
public:
    explicit TfrmChangePasswordKW(QWidget* AParent = nullptr);
    // In supervisor mode AOldPassword is shown read-only (the password the user has just entered).
    void Init(TProdUsersKW* AProdUser, TChangePasswordModeKW AMode, const QString& AOldPassword = {});
    void accept() override;
    QLineEdit* OldPasswordEdit() const { return FOld; }
    QLineEdit* NewPasswordEdit() const { return FNew; }
    QLineEdit* ConfirmPasswordEdit() const { return FConfirm; }
    QString NewPassword() const;

private:
    TProdUsersKW* FProdUser = nullptr;
    TChangePasswordModeKW FMode = TChangePasswordModeKW::cpmUserKW;
    QLineEdit* FOld = nullptr;
    QLineEdit* FNew = nullptr;
    QLineEdit* FConfirm = nullptr;
};
