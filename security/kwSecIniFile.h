#pragma once
// The security settings file: the database credentials and connection of a meta base with security, and
// the login and password rules. One section "Database Access <connection name>"; the file's protected
// sections (that one and those the meta base adds) carry a keyed digest in "HashSection"/"HashIdent",
// so an edit made outside the program is noticed at the next start.
//
// What that manipulation check does: it detects edits of the protected sections by anyone who does not
// know the key of the check (the setting "Security/CryptoPassPhrase", whose default is built into the
// program). What it does not do: keep a secret, or stop someone who knows that key, or who can run the
// program with /SetDBAccess, from writing a valid file. That is why only whoever may write the file can
// change it with /SetDBAccess or /MigrateIniFile: the operating system's permissions are the gate.
//
// The file has one of two forms:
// - shared (a machine whose users share one security database): when the folder SharedFolder exists, the
//   file of the start's name in it, written by an administrator, readable by the folder's group and
//   writable by its owner only; its database password is sealed with the installation's key beside it
//   (InstallationKeyName), readable by the same group. No file of a user's own is read then.
// - per user (a single-user installation): the file beside the executable (or /IniFile), readable and
//   writable by its owner only, its database password sealed with the per-user key of stored passwords
//   (a file readable only by its owner), so it is written by the operating-system user who runs the program.
#include "crypto/kwCryptoBase.h"
#include "utils/kwIniText.h"

#include <QString>
#include <QStringList>

#include <memory>

class TSecurityIniFileKW
{
public:
    // Version 3 keeps the database password under the per-user key (or the installation's); versions 1 and 2
    // kept it under the built-in key, which is read once and replaced.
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
    // The folder of a shared installation, and its key's file name there.
    static const QString SharedFolder;        // "/etc/talvex"
    static const QString InstallationKeyName; // "installation.key"
    // Sets IniFileName and InstallationKeyFile for a start: when ASharedFolder exists, the file of the name
    // IniFileNameFor gives, in that folder, and the installation's key; else IniFileNameFor's file and the
    // per-user key. An /IniFile value naming another folder than the shared one is refused.
    void Locate(const QString& ASharedFolder, const QString& AExeFileName, const QString& AIniFileParam);

    QString IniFileName;
    // The key file of a shared installation's database password; empty for a per-user file.
    QString InstallationKeyFile;
    bool Shared() const { return !InstallationKeyFile.isEmpty(); }
    // Whether this process may write the file (it may be replaced in its folder, and is not read-only).
    bool MayWrite() const;
    QString IniSect;
    // The meta base's secure sections, protected before the database access section.
    QStringList SecureSections;
    QString ExeFileName; // for FingerPrint

    // Reads every key and deciphers the password; unless ASetDBAccess, checks the file (missing, version,
    // manipulation) and migrates older versions in place. A file without protection is migrated (and
    // protected) only with AMigrateUnprotected (the start parameter MigrateParam); otherwise it counts as
    // manipulated. A password of an earlier form is sealed anew when this process may write the file.
    // ASetDBAccess and AMigrateUnprotected are refused unless this process may write the file, and in a user
    // namespace that is not the system's (IsSystemUserNamespace), where the shared form is refused as well;
    // a file that this user may not read is said so. With ASetDBAccess a file that fails its check gives none
    // of its values: they keep the defaults, and FValuesNotTakenOver lists what the file held (FFailedCheck
    // tells). Raises ESchemabankError with the texts of the settings file.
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
    // Read for /SetDBAccess, the file failed its manipulation check: none of its values was taken over.
    bool FFailedCheck = false;
    // The "key=value" lines of the settings such a file held, but for the database password and INTERNAL's hash.
    QStringList FValuesNotTakenOver;
    // The keys of the section, in the order they are written.
    static QStringList KeyNames();

private:
    // Sets every value from AIni (the defaults where it has none) and hands back the stored database password.
    QString TakeValues(const TIniTextKW& AIni);
    bool MayRead() const;
    void CheckWritable() const;
    void RefuseUnlessWritable(const QString& AStartParam) const;
    // AUntold: the kernel showed nothing to tell the namespace by (UserNamespaceKind::Untold).
    void RefuseInUserNamespace(const QString& AStartParam, bool AUntold) const;
    bool PassesCheck(bool AMigrateUnprotected) const;
    TIniTextKW::Access SaveAccess() const;
    QString Sealed(const QString& APassword) const;
    void Reseal();
    void RenewProtection();
    bool ProtectionOk() const;
    void MigrateToVersion1();
    void MigrateToVersion2();
    void MigrateToVersion3();
    QString EncipheredOld(const QString& APassword) const;
    QString DecipherOld(const QString& AStored) const;

    QString FConnectionName;
    bool FPasswordUnderUserKey = false; // the stored password is under a key of its own, not the built-in one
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

// Why the shared form and the changes of the file are refused where the kernel shows nothing to tell the user
// namespace by (UserNamespaceKind::Untold), and what an administrator can do about it.
QString SecUntoldNamespaceReason();
