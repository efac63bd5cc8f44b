#pragma once
// The security settings file: the database credentials and connection of a meta base with security, and
// the login and password rules. One section "Database Access <connection name>"; the file's protected
// sections (that one and those the meta base adds) carry a keyed digest in "HashSection"/"HashIdent",
// so an edit made outside the program is noticed at the next start.
//
// What that manipulation check does: it detects edits of the protected sections by anyone who does not
// know the key of the check (the setting "Security/CryptoPassPhrase", whose default is built into the
// program). What it does not do: keep a secret, or stop someone who knows that key, or who can run the
// program with /SetDBAccess, from writing a valid file. The database password itself is enciphered with
// the per-user key of stored passwords (a file readable only by its owner), so the settings file alone
// does not reveal it; the file therefore has to be written by the operating-system user who runs the
// program (or that user's key file must be given to the account that does).
#include "crypto/kwCryptoBase.h"

#include <QString>
#include <QStringList>

#include <memory>

class TSecurityIniFileKW
{
public:
    // Version 3 keeps the database password under the per-user key; versions 1 and 2 kept it under the
    // built-in key, which is read once and replaced.
    static constexpr int CurrentIniFileVersion = 3;
    static const QString HashSection; // "HashSection"
    static const QString HashIdent;   // "HashIdent"

    // AConnectionName: the meta model's connection name (the section's suffix and the default connection
    // definition). The cipher is keyed from the system's pass phrase through AHashClass.
    TSecurityIniFileKW(const QString& AConnectionName, TCryptoHashClassKW AHashClass, TCryptoSymClassKW ACipherClass);
    ~TSecurityIniFileKW();

    // The file of an executable: the /IniFile value (trimmed) in the executable's folder unless it names a
    // folder itself; without one the executable's path with the extension ".INI".
    static QString IniFileNameFor(const QString& AExeFileName, const QString& AIniFileParam);

    QString IniFileName;
    QString IniSect;
    // The meta base's secure sections, protected before the database access section.
    QStringList SecureSections;
    QString ExeFileName; // for FingerPrint

    // Reads every key and deciphers the password; unless ASetDBAccess, checks the file (missing, version,
    // manipulation) and migrates older versions in place. A file without protection is migrated (and
    // protected) only with AMigrateUnprotected (the start parameter MigrateParam); otherwise it counts as
    // manipulated. Raises ESchemabankError with the texts of the settings file.
    void ReadIniFile(bool ASetDBAccess, bool AMigrateUnprotected = false);
    static const QString MigrateParam; // "/MigrateIniFile"
    void WriteIniFile();
    QString FingerPrint() const;
    QStringList ProtectedSections() const { return SecureSections + QStringList{IniSect}; }

    int FIniFileVersion = -1;
    QString FDBUserName;
    QString FDBPassword; // plain, in memory only
    QString FConnectionDefName;
    QString FConnectionString;
    QString FDBManualLogin;
    QString FForceLogin;
    int FMinPasswordLength = 6;
    QString FComplexPasswords;
    int FMaxWrongPasswordTries = 0;
    QString FEnableInternal;
    QString FInternalUserPasswordHash;
    QString FSCardParameterFilename;
    QString FHashIdent;

private:
    void CheckWritable() const;
    void RenewProtection();
    bool ProtectionOk() const;
    void MigrateToVersion1();
    void MigrateToVersion2();
    void MigrateToVersion3();
    QString EncipheredOld(const QString& APassword) const;
    QString DecipherOld(const QString& AStored) const;

    QString FConnectionName;
    bool FPasswordUnderUserKey = false; // the stored password is in a form of the per-user key
    TCryptoHashClassKW FHashClass;
    std::unique_ptr<TCryptoSymKW> FCipher;
};

// "Yes" without regard to case is true; everything else false.
inline bool SecIniYes(const QString& AValue)
{
    return AValue.trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}
inline QString SecIniYesNo(bool AValue)
{
    return AValue ? QStringLiteral("Yes") : QStringLiteral("No");
}
