#pragma once
// "Set DB Access Information": edits the security settings file (shown when the program is started with
// /SetDBAccess).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QRadioButton;
class QWidget;
class TSecuritySchemabankKW;

class TfrmSecDBPasswordKW : public QDialog
{
public:
    explicit TfrmSecDBPasswordKW(QWidget* AParent = nullptr);

    // The login modes in the order of the combo box, as stored.
    static const QStringList LoginModeValues;

    QString DBUserName() const;
    void SetDBUserName(const QString& AValue);
    QString DBPassword() const;
    void SetDBPassword(const QString& AValue); // fills the password and its confirmation
    bool ManualDBLogin() const;
    void SetManualDBLogin(bool AValue);
    void InitDBConnectionControls(const QString& AConnectionDefName, const QString& AConnectionString);
    QString ConnectionDefName() const;
    QString ConnectionString() const;
    QString ForceLogin() const;
    void SetForceLogin(const QString& AValue);
    int MinPassWordLength() const;
    void SetMinPassWordLength(int AValue);
    bool ComplexPasswords() const;
    void SetComplexPasswords(bool AValue);
    int MaxWrongPasswordTries() const;
    void SetMaxWrongPasswordTries(int AValue);
    bool InternalUser() const;
    void SetInternalUser(bool AValue);
    QString InternalUserPasswordHash() const { return FInternalHash; }
    void SetInternalUserPasswordHash(const QString& AValue);
    // The stored hash is not to be kept (AReason says why, above the edits): OK takes a new INTERNAL password
    // or none with "Allow Internal Connect" cleared.
    void RequireNewInternalPassword(const QString& AReason);
    QLabel* InternalReasonLabel() const { return FInternalReason; }
    // Above everything: the values were not taken over from the file (AReason says why and what it held).
    void ShowValuesNotTakenOver(const QString& AReason);
    QLabel* NotTakenOverLabel() const { return FNotTakenOver; }
    QString SCardParameterFileName() const;
    void SetSCardParameterFileName(const QString& AValue);
    void SetSchemabank(TSecuritySchemabankKW* AValue) { FSchemabank = AValue; }

    void accept() override;

    QLineEdit* ConnectionStringEdit() const { return FConnectionString; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLineEdit* PasswordConfirmEdit() const { return FPasswordConfirm; }
    QLineEdit* InternalPasswordEdit() const { return FInternalPW; }
    QLineEdit* InternalPasswordConfirmEdit() const { return FInternalPWConfirm; }
    QWidget* SCardGroup() const { return FSCardGroup; }

private:
    void UpdateState();
    void AcceptChecked();

    TSecuritySchemabankKW* FSchemabank = nullptr;
    QRadioButton* FUseUDL = nullptr;
    QRadioButton* FUseString = nullptr;
    QComboBox* FConnectionDef = nullptr;
    QLineEdit* FConnectionString = nullptr;
    QPushButton* FBuild = nullptr;
    QLineEdit* FUser = nullptr;
    QLineEdit* FPassword = nullptr;
    QLineEdit* FPasswordConfirm = nullptr;
    QCheckBox* FManual = nullptr;
    QComboBox* FLoginMode = nullptr;
    QSpinBox* FMinLength = nullptr;
    QLabel* FMinRange = nullptr;
    QCheckBox* FComplex = nullptr;
    QSpinBox* FMaxTries = nullptr;
    QCheckBox* FInternal = nullptr;
    QLineEdit* FInternalPW = nullptr;
    QLineEdit* FInternalPWConfirm = nullptr;
    QString FInternalHash;
    QLabel* FInternalReason = nullptr;
    QLabel* FNotTakenOver = nullptr;
    bool FNewInternalRequired = false;
    QWidget* FSCardGroup = nullptr;
    QLineEdit* FSCardFile = nullptr;
    QCheckBox* FSCardDefault = nullptr;
};

// "Database Login": the database user and password of a manual database login.
class TfrmDBLoginKW : public QDialog
{
public:
    // AProjectName completes the caption "Database Login <project>".
    TfrmDBLoginKW(const QString& AProjectName, const QString& AUserName, QWidget* AParent = nullptr);
    QString UserName() const;
    QString Password() const;
    QLineEdit* UserNameEdit() const { return FUser; }
    QLineEdit* PasswordEdit() const { return FPassword; }

private:
    QLineEdit* FUser = nullptr;
    QLineEdit* FPassword = nullptr;
};
