/*
 * Reads, checks, migrates and writes the settings file that holds the database connection and
 * login rules. Locate fixes the file and the key file first; ReadIniFile then refuses callers
 * without the needed access, loads the fields through TakeValues, decodes the password, verifies
 * the hash over the file and lifts older versions step by step. WriteIniFile stores the fields in
 * the current version. The fields, the file on disk and its hash must agree, so each change is
 * saved first and RenewProtection follows at once.
 */
#include "kwSecIniFile.h"

#include "AnsiCodePage.h"
#include "settings/TalvexRepoSettings.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "utils/kwError.h"
#include "utils/kwIniText.h"
#include "crypto/kwSchemabankExt_SecInit.h"

#include "UserNamespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

const QString TSecurityIniFileKW::HashSection = QStringLiteral("HashSection");
const QString TSecurityIniFileKW::HashIdent = QStringLiteral("HashIdent");
const QString TSecurityIniFileKW::MigrateParam = QStringLiteral("/MigrateIniFile");
const QString TSecurityIniFileKW::SharedFolder = QStringLiteral("/etc/talvex");
const QString TSecurityIniFileKW::InstallationKeyName = QStringLiteral("installation.key");

namespace {

// Falls back to the default for a missing key and also for text that is no number: "abc" gives
// ADefault, while "0" gives 0.
int IntValue(const TIniTextKW& AIni, const QString& ASect, const QString& AKey, int ADefault)
{
    bool ok = false;
    const int v = AIni.Value(ASect, AKey).trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

// The prefix tells a password sealed under a user or installation key from the older form. That
// one is hexadecimal text, which contains neither "U" nor a colon, so the two cannot be confused.
bool IsUserKeyForm(const QString& AStored)
{
    return AStored.startsWith(QLatin1String("U1:")) || AStored.startsWith(QLatin1String("U2:")) ||
           AStored.startsWith(QLatin1String("U3:"));
}

} // namespace

// One keyed cipher serves both the older password form and the hash protection of the file. A file
// can therefore only be checked with the hash and cipher classes it was protected with.
TSecurityIniFileKW::TSecurityIniFileKW(const QString& AConnectionName, TCryptoHashClassKW AHashClass,
                                       TCryptoSymClassKW ACipherClass)
    : IniSect(QStringLiteral("Database Access ") + AConnectionName), FConnectionName(AConnectionName),
      FHashClass(AHashClass), FCipher(ACipherClass())
{
    FCipher->InitKeyWithHash(S_DefaultCryptoPassPhrase(), FHashClass);
}

TSecurityIniFileKW::~TSecurityIniFileKW()
{
    FDBPassword.fill(u'\0');
}

// For /opt/app/Tool.exe without a parameter the result is /opt/app/Tool.INI. A bare name such as
// my.ini is looked for beside the program, while a parameter with a separator is used as given, so
// conf\my.ini becomes conf/my.ini, relative to the working directory.
QString TSecurityIniFileKW::IniFileNameFor(const QString& AExeFileName, const QString& AIniFileParam)
{
    const QFileInfo exe(AExeFileName);
    const QString param = AIniFileParam.trimmed();
    if (param.isEmpty())
        return exe.absolutePath() + u'/' + exe.completeBaseName() + QStringLiteral(".INI");
    // A stored "\" is a folder separator as well as "/".
    QString name = param;
    if (name.contains(u'\\') || name.contains(u'/'))
        return name.replace(u'\\', u'/');
    return exe.absolutePath() + u'/' + name;
}

// Must run before the file is read or written, since it sets both the file name and the key file.
// If the shared folder exists, /opt/app/Tool.exe uses Tool.INI and the key file in that folder; if
// not, the file beside the program or named by the parameter, with no key file.
void TSecurityIniFileKW::Locate(const QString& ASharedFolder, const QString& AExeFileName, const QString& AIniFileParam)
{
    const QString own = IniFileNameFor(AExeFileName, AIniFileParam);
    if (ASharedFolder.isEmpty() || !QFileInfo(ASharedFolder).isDir()) {
        IniFileName = own;
        InstallationKeyFile.clear();
        return;
    }
    // A shared installation: the administrator's file, whatever file of their own a user names.
    const QString folder = QDir::cleanPath(QFileInfo(ASharedFolder).absoluteFilePath());
    const QString param = AIniFileParam.trimmed();
    const QFileInfo named(own);
    // Only a parameter that names a folder is compared. A bare name was placed beside the program
    // by IniFileNameFor and would fail here, although its file name alone is used below, within
    // the shared folder.
    if ((param.contains(u'/') || param.contains(u'\\')) && QDir::cleanPath(named.absolutePath()) != folder)
        SchemabankError(QStringLiteral("The IniFile of this installation is kept in %1 by your System Administrator: "
                                       "/IniFile cannot name a file in another folder.\r\n\r\n/IniFile: %2")
                            .arg(folder, param));
    IniFileName = folder + u'/' + named.fileName();
    InstallationKeyFile = folder + u'/' + InstallationKeyName;
}

bool TSecurityIniFileKW::MayWrite() const
{
    // The file is replaced by a new one in its folder. The owner's write permission stands for the file's
    // read-only attribute (it holds for every user, an administrator too).
    const QFileInfo f(IniFileName);
    // A file that does not exist yet needs only a writable folder.
    return QFileInfo(f.absolutePath()).isWritable() &&
           (!f.exists() || (f.isWritable() && (f.permissions() & QFileDevice::WriteOwner)));
}

// Used for every save in this class, because a save replaces the file and the new one needs its
// access set again.
TIniTextKW::Access TSecurityIniFileKW::SaveAccess() const
{
    return Shared() ? TIniTextKW::Access::FolderGroupRead : TIniTextKW::Access::OwnerOnly;
}

// The key file passed here must be the one ReadIniFile passes when decoding, or the password
// cannot be read back.
QString TSecurityIniFileKW::Sealed(const QString& APassword) const
{
    return TalvexRepoPasswordEncode(APassword, InstallationKeyFile);
}

// An empty password is stored as an empty value, which ReadIniFile takes as no password without
// deciphering anything.
QString TSecurityIniFileKW::EncipheredOld(const QString& APassword) const
{
    return APassword.isEmpty() ? QString() : FCipher->EncryptFromAnsiStringToHex(AnsiFromString(APassword));
}

QString TSecurityIniFileKW::DecipherOld(const QString& AStored) const
{
    return StringFromAnsi(FCipher->DecryptToAnsiStringFromHex(AStored));
}

// Fills the fields from the file, with a default for each missing key, and returns the password as
// stored, because decoding it depends on its form and on the start parameters. ReadIniFile calls
// it again on an empty text to go back to the defaults.
QString TSecurityIniFileKW::TakeValues(const TIniTextKW& AIni)
{
    // A missing or unreadable version becomes -1 and is handled like version 0, a file from before
    // versions were written.
    FIniFileVersion = IntValue(AIni, IniSect, QStringLiteral("IniFileVersion"), -1);
    // The three question marks mark a file without a database user. ReadIniFile tests for them to
    // report missing connection information.
    FDBUserName = AIni.Value(IniSect, QStringLiteral("DBUserName"), QStringLiteral("???"));
    FConnectionDefName = AIni.Value(IniSect, QStringLiteral("ConnectionDefName"), FConnectionName);
    FConnectionString = AIni.Value(IniSect, QStringLiteral("ConnectionString"));
    FDBManualLogin = AIni.Value(IniSect, QStringLiteral("DBManualLogin"), QStringLiteral("No"));
    FForceLogin = AIni.Value(IniSect, QStringLiteral("ForceLogin"), QStringLiteral("No"));
    FMinPasswordLength = IntValue(AIni, IniSect, QStringLiteral("MinPasswordLength"), 6);
    FComplexPasswords = AIni.Value(IniSect, QStringLiteral("ComplexPasswords"), QStringLiteral("No"));
    FMaxWrongPasswordTries = IntValue(AIni, IniSect, QStringLiteral("MaxWrongPasswordTries"), 0);
    FEnableInternal = AIni.Value(IniSect, QStringLiteral("EnableInternal"), QStringLiteral("Yes"));
    // No built-in password: until an administrator stores one, INTERNAL cannot log in.
    FInternalUserPasswordHash = AIni.Value(IniSect, QStringLiteral("InternalUserPasswordHash"));
    FSCardParameterFilename = AIni.Value(IniSect, QStringLiteral("SCardParameterFilename"));
    FHashIdent = AIni.Value(HashSection, HashIdent);
    return AIni.Value(IniSect, QStringLiteral("DBPassword"));
}

bool TSecurityIniFileKW::MayRead() const
{
    // A folder on the way that this user may not search hides whether the file is there at all.
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(QFile::encodeName(IniFileName).toStdString()), error);
    // QFileInfo would report such a file as not existing, and the user would be told to create
    // settings that are in fact there.
    if (status.type() == std::filesystem::file_type::none && error == std::errc::permission_denied)
        return false;
    const QFileInfo f(IniFileName);
    // A missing file passes: ReadIniFile then finds no database user and reports that instead.
    return !f.exists() || f.isReadable();
}

// The order matters: access is settled before anything is read, the password is decoded before a
// migration needs it in clear, and the hash is verified before any step rewrites the file and
// protects it anew. With /SetDBAccess the method ends early, so the dialog can also open a file
// that is missing or of another version.
void TSecurityIniFileKW::ReadIniFile(bool ASetDBAccess, bool AMigrateUnprotected)
{
    // In a user namespace of its own a process may see a copy of its own under the shared folder's name (a
    // bind mount), and may write it: neither that folder nor a change made there can be trusted. Where the
    // kernel shows nothing to tell the namespace by, the same holds, but the box says why and what helps.
    const UserNamespaceKind userNamespace = ProcessUserNamespace();
    if (userNamespace != UserNamespaceKind::System) {
        const bool untold = userNamespace == UserNamespaceKind::Untold;
        // The two parameters are refused here for any installation, as they change the file.
        // Without them only a shared installation is refused, and a user's own file is read as
        // usual.
        if (ASetDBAccess)
            RefuseInUserNamespace(QStringLiteral("/SetDBAccess"), untold);
        else if (AMigrateUnprotected)
            RefuseInUserNamespace(MigrateParam, untold);
        if (Shared() && untold)
            SchemabankError(QStringLiteral("The kernel cannot show the program that the IniFile of this installation "
                                           "is the system's, so it cannot be trusted!\r\n\r\nIniFile: %1\r\n\r\n")
                                .arg(IniFileName) +
                            SecUntoldNamespaceReason());
        if (Shared())
            SchemabankError(QStringLiteral("The program runs in a user namespace that is not the system's, so the "
                                           "IniFile of this installation cannot be trusted!\r\n\r\nIniFile: %1\r\n\r\n"
                                           "What the program sees of the system's files there may be a user's own. "
                                           "Please start the application outside such a namespace.")
                                .arg(IniFileName));
    }
    // Both parameters exist to change the file: whoever may not write it is told so before anything is read.
    if (ASetDBAccess)
        RefuseUnlessWritable(QStringLiteral("/SetDBAccess"));
    else if (AMigrateUnprotected)
        RefuseUnlessWritable(MigrateParam);
    else if (!MayRead())
        SchemabankError(QStringLiteral("The IniFile cannot be read by this user!\r\n\r\nIniFile: %1\r\n\r\nOnly "
                                       "whoever may read the file can start the application with it. Please contact "
                                       "your System Administrator.")
                            .arg(IniFileName));
    const TIniTextKW ini(IniFileName);
    const QString storedPassword = TakeValues(ini);

    // Clears what an earlier read may have left, so a second call does not report old values.
    FDBPassword.clear();
    FFailedCheck = false;
    FValuesNotTakenOver.clear();
    const QString stored = storedPassword.trimmed();
    // Remembered for MigrateToVersion1, which must not convert a password that was already decoded
    // with its proper key.
    FPasswordUnderUserKey = IsUserKeyForm(stored);
    if (!stored.isEmpty()) {
        if (FPasswordUnderUserKey) {
            // With /SetDBAccess the administrator enters the password again instead.
            if (!TalvexRepoPasswordDecode(stored, FDBPassword, InstallationKeyFile) && !ASetDBAccess)
                SchemabankError(
                    (Shared() ? QStringLiteral("The database password in the IniFile cannot be read with the key of "
                                               "this installation!\r\n\r\n%1\r\n\r\nPlease contact your System "
                                               "Administrator.")
                              : QStringLiteral("The database password in the IniFile cannot be read with the key of "
                                               "this user!\r\n\r\n%1\r\n\r\nPlease start the application with "
                                               "parameter /SetDBAccess to enter it again."))
                        .arg(IniFileName));
        } else {
            FDBPassword = DecipherOld(stored);
        }
    }

    if (ASetDBAccess) {
        // Someone else may have put any value into a file that fails its check (INTERNAL's hash, a limit of
        // none, another database): the dialog starts from the defaults and shows what the file held instead.
        if (ini.SectionExists(IniSect) && !PassesCheck(AMigrateUnprotected)) {
            // Reached only if the section exists, so a new installation opens the dialog without a
            // warning. The loop lists the old values as "key=value" for the dialog to show,
            // leaving out the version, the password and INTERNAL's hash.
            FFailedCheck = true;
            for (const QString& key : KeyNames())
                if (key != QLatin1String("IniFileVersion") && key != QLatin1String("DBPassword") &&
                    key != QLatin1String("InternalUserPasswordHash") && ini.HasValue(IniSect, key))
                    FValuesNotTakenOver << key + u'=' + ini.Value(IniSect, key);
            TakeValues(TIniTextKW(QString()));
            // TakeValues does not touch this field, so the password decoded above has to be
            // dropped separately.
            FDBPassword.clear();
        }
        // Skips the migration and version checks below: WriteIniFile rebuilds the section in the
        // current version anyway.
        return;
    }
    if (FDBUserName == QLatin1String("???"))
        SchemabankError(
            QStringLiteral("Database Connection Failure!\r\nInifile with database connection information not present "
                           "or not valid:\r\n\r\n%1\r\n\r\nPlease start the Application with parameter /SetDBAccess "
                           "to define \r\nvalid DB connection information.")
                .arg(IniFileName));
    // A file the program has protected is checked before anything is migrated, so a migration never
    // protects an edit made outside the program.
    if (!PassesCheck(AMigrateUnprotected))
        SchemabankError(QStringLiteral("The IniFile was manipulated! The Appication will close now. Please contact "
                                       "your System Administrator."));
    // Kept because the steps below raise FIniFileVersion. A file migrated in this run has just
    // been sealed by MigrateToVersion3 and need not be sealed a second time at the end.
    const int readVersion = FIniFileVersion;
    // The three tests are separate ifs, not alternatives: a version 0 file passes through 1 and 2
    // to 3 in one start, and each step saves a complete, protected file. If one step fails, the
    // next start continues from the version last saved.
    if (FIniFileVersion <= 0)
        MigrateToVersion1();
    if (FIniFileVersion == 1)
        MigrateToVersion2();
    if (FIniFileVersion == 2)
        MigrateToVersion3();
    // Catches a version that no step handles, such as one above the current. Such a file has not
    // been rewritten.
    if (FIniFileVersion != CurrentIniFileVersion)
        SchemabankError(QStringLiteral("The IniFile has a wrong version!\r\n\r\nIniFile Version: %1\r\nNeeded Version: "
                                       "%2\r\n\r\nPlease update the IniFile by starting the application with "
                                       "parameter /SetDBAccess.")
                            .arg(FIniFileVersion)
                            .arg(CurrentIniFileVersion));
    // Checks the file as it now stands on disk. An old file accepted by PassesCheck on request had
    // no hash to verify, so this is its first real check after the migration.
    if (!ProtectionOk())
        SchemabankError(QStringLiteral("The IniFile was manipulated! The Appication will close now. Please contact "
                                       "your System Administrator."));
    // A password of an earlier form of the key is sealed anew by the first start that may write the file.
    if (readVersion == CurrentIniFileVersion && !TalvexRepoPasswordIsCurrentForm(stored) && MayWrite())
        Reseal();
}

// Decides whether the values read may be used. A hash or a version of 1 or more shows that the
// file was once protected: version 2 without a hash therefore goes to ProtectionOk and is not
// taken for an old file.
bool TSecurityIniFileKW::PassesCheck(bool AMigrateUnprotected) const
{
    // A file without protection is taken for an old one only when the program is asked to migrate it:
    // otherwise deleting the protection along with an edit would pass for an old file and be protected anew.
    const bool wasProtected = !FHashIdent.isEmpty() || FIniFileVersion >= 1;
    if (!wasProtected)
        return AMigrateUnprotected;
    // An error raised during the check counts as a failed check, so /SetDBAccess can still open
    // the dialog with the defaults.
    try {
        return ProtectionOk();
    } catch (const std::exception&) {
        return false;
    }
}

// Called before reading, so an administrator does not fill in the whole dialog only to see the
// save fail.
void TSecurityIniFileKW::RefuseUnlessWritable(const QString& AStartParam) const
{
    // A folder that does not exist yet keeps nobody out (the write itself fails there, for everybody).
    if (QFileInfo::exists(QFileInfo(IniFileName).absolutePath()) && !MayWrite())
        SchemabankError(QStringLiteral("The IniFile cannot be written by this user, so %1 cannot change it!\r\n\r\n"
                                       "IniFile: %2\r\n\r\nOnly whoever may write the file can change it. Please "
                                       "contact your System Administrator.")
                            .arg(AStartParam, IniFileName));
}

void TSecurityIniFileKW::RefuseInUserNamespace(const QString& AStartParam, bool AUntold) const
{
    // SchemabankError does not return; the general message below is for the case where the
    // namespace is known.
    if (AUntold)
        SchemabankError(QStringLiteral("The kernel cannot show the program that the IniFile is the system's, so %1 "
                                       "cannot change it!\r\n\r\nIniFile: %2\r\n\r\n")
                            .arg(AStartParam, IniFileName) +
                        SecUntoldNamespaceReason());
    SchemabankError(QStringLiteral("The program runs in a user namespace that is not the system's, so %1 cannot "
                                   "change the IniFile!\r\n\r\nIniFile: %2\r\n\r\nWhat the program sees of the "
                                   "system's files there may be a user's own. Please start the application outside "
                                   "such a namespace.")
                        .arg(AStartParam, IniFileName));
}

QString SecUntoldNamespaceReason()
{
    return QStringLiteral(
        "In a user namespace of a user's own, what the program sees of the system's files may be that user's copy. "
        "The program tells it from the system's only through the kernel: its openat2 call (Linux 5.6 and later) and "
        "the map of the process's user ids in /proc. This kernel refuses that call, or shows no such map.\r\n\r\n"
        "Please contact your System Administrator: a shared installation needs a kernel of Linux 5.6 or later with "
        "user namespaces, where no seccomp filter (a container's, say) refuses openat2.");
}

// Works on a fresh copy of the file and replaces only the password, leaving the other entries as
// they are. The save changes what the hash was taken over, so the protection must be renewed or
// the next start would reject the file.
void TSecurityIniFileKW::Reseal()
{
    TIniTextKW ini(IniFileName);
    ini.SetValue(IniSect, QStringLiteral("DBPassword"), Sealed(FDBPassword));
    ini.Save(SaveAccess());
    RenewProtection();
}

// Each migration step calls this first, before it changes a field or the file. A file that does
// not exist is let through.
void TSecurityIniFileKW::CheckWritable() const
{
    // A read-only file, or one this user may not write (a shared installation's).
    if (QFileInfo::exists(IniFileName) && !MayWrite())
        SchemabankError(QStringLiteral("Application IniFile needs to be updated but is set to read only!\r\nPlease "
                                       "remove the read only flag or contact your system administrator.\r\n\r\n"
                                       "IniFile: %1")
                            .arg(IniFileName));
}

// Brings a version 0 file to version 1 by turning the password into the form of the meta base's
// own cipher.
void TSecurityIniFileKW::MigrateToVersion1()
{
    CheckWritable();
    // Version 0 enciphered with the built-in cipher whatever the meta base's cipher was.
    TCryptoSymTwofishKW twofish;
    twofish.InitKeyWithHash(S_DefaultCryptoPassPhrase(), FHashClass);
    // ReadIniFile has already deciphered the value with FCipher, the wrong cipher for version 0.
    // Enciphering it again restores the stored bytes, which Twofish then deciphers properly. If
    // FCipher is Twofish too, the steps cancel out and the password stays the same.
    if (!FDBPassword.isEmpty() && !FPasswordUnderUserKey)
        FDBPassword = StringFromAnsi(twofish.DecryptToAnsiString(FCipher->EncryptFromAnsiString(AnsiFromString(FDBPassword))));
    TIniTextKW ini(IniFileName);
    ini.SetValue(IniSect, QStringLiteral("DBPassword"), EncipheredOld(FDBPassword));
    FIniFileVersion = 1;
    ini.SetValue(IniSect, QStringLiteral("IniFileVersion"), QString::number(FIniFileVersion));
    ini.Save(SaveAccess());
    RenewProtection();
}

// Moves the connection name from the old key DBAlias to ConnectionDefName and removes the old key.
// A ConnectionDefName already in the file wins.
void TSecurityIniFileKW::MigrateToVersion2()
{
    CheckWritable();
    TIniTextKW ini(IniFileName);
    const QString alias = ini.Value(IniSect, QStringLiteral("DBAlias"));
    if (!alias.isEmpty() && ini.Value(IniSect, QStringLiteral("ConnectionDefName")).isEmpty()) {
        // TakeValues found no such key and filled the field with the connection name as default,
        // so the field needs the alias as well as the file.
        FConnectionDefName = alias;
        ini.SetValue(IniSect, QStringLiteral("ConnectionDefName"), alias);
    }
    ini.DeleteKey(IniSect, QStringLiteral("DBAlias"));
    FIniFileVersion = 2;
    ini.SetValue(IniSect, QStringLiteral("IniFileVersion"), QString::number(FIniFileVersion));
    ini.Save(SaveAccess());
    RenewProtection();
}

// Replaces the older password form by the sealed one. It starts from FDBPassword in clear, which
// ReadIniFile has decoded and MigrateToVersion1 may have corrected.
void TSecurityIniFileKW::MigrateToVersion3()
{
    CheckWritable();
    TIniTextKW ini(IniFileName);
    ini.SetValue(IniSect, QStringLiteral("DBPassword"), Sealed(FDBPassword));
    FIniFileVersion = 3;
    ini.SetValue(IniSect, QStringLiteral("IniFileVersion"), QString::number(FIniFileVersion));
    ini.Save(SaveAccess());
    RenewProtection();
}

// Must name the same keys that WriteIniFile stores. One missing here would not be listed when the
// dialog shows the values it has not taken over.
QStringList TSecurityIniFileKW::KeyNames()
{
    return {QStringLiteral("IniFileVersion"),
            QStringLiteral("DBUserName"),
            QStringLiteral("DBPassword"),
            QStringLiteral("ConnectionDefName"),
            QStringLiteral("ConnectionString"),
            QStringLiteral("DBManualLogin"),
            QStringLiteral("ForceLogin"),
            QStringLiteral("MinPasswordLength"),
            QStringLiteral("ComplexPasswords"),
            QStringLiteral("MaxWrongPasswordTries"),
            QStringLiteral("EnableInternal"),
            QStringLiteral("InternalUserPasswordHash"),
            QStringLiteral("SCardParameterFilename")};
}

// Writes the fields as they stand, without checking them, so the caller has to set them all first.
void TSecurityIniFileKW::WriteIniFile()
{
    TIniTextKW ini(IniFileName);
    // Emptying the section also drops keys that are no longer used, such as a leftover DBAlias.
    // Other sections stay.
    ini.EraseSection(IniSect);
    FIniFileVersion = CurrentIniFileVersion;
    // The yes/no settings pass through SecIniYes and back, so the file holds one uniform spelling
    // whatever the field contained. The password is sealed at this point and stays in clear only
    // in the field.
    const QList<std::pair<const char*, QString>> values = {
        {"IniFileVersion", QString::number(FIniFileVersion)},
        {"DBUserName", FDBUserName},
        {"DBPassword", Sealed(FDBPassword)},
        {"ConnectionDefName", FConnectionDefName},
        {"ConnectionString", FConnectionString},
        {"DBManualLogin", SecIniYesNo(SecIniYes(FDBManualLogin))},
        {"ForceLogin", FForceLogin},
        {"MinPasswordLength", QString::number(FMinPasswordLength)},
        {"ComplexPasswords", SecIniYesNo(SecIniYes(FComplexPasswords))},
        {"MaxWrongPasswordTries", QString::number(FMaxWrongPasswordTries)},
        {"EnableInternal", SecIniYesNo(SecIniYes(FEnableInternal))},
        {"InternalUserPasswordHash", FInternalUserPasswordHash},
        {"SCardParameterFilename", FSCardParameterFilename},
    };
    for (const auto& [key, value] : values)
        ini.SetValue(IniSect, QString::fromLatin1(key), value);
    ini.Save(SaveAccess());
    RenewProtection();
}

// Takes the hash over the file on disk, not over the fields, so it has to follow the save.
// FHashIdent is then read back, because FingerPrint and PassesCheck use the field.
void TSecurityIniFileKW::RenewProtection()
{
    FHashClass()->IniFileSectionsHashProtectionSet(IniFileName, HashSection, HashIdent, ProtectedSections(),
                                                   FCipher.get());
    FHashIdent = TIniTextKW(IniFileName).Value(HashSection, HashIdent);
}

// Passes the same sections, cipher and hash class as RenewProtection. A change to one call needs
// the same change in the other, or every file would fail its check.
bool TSecurityIniFileKW::ProtectionOk() const
{
    return FHashClass()->IniFileSectionsHashProtectionOk(IniFileName, HashSection, HashIdent, ProtectedSections(),
                                                         FCipher.get());
}

// Joins the file's stored hash with the program's file name and hashes the result, so it changes
// whenever the protection is renewed with a different hash. Folder and case of the program name do
// not matter: /a/tool.exe and /b/TOOL.EXE give the same value for the same hash.
QString TSecurityIniFileKW::FingerPrint() const
{
    return FHashClass()
        ->HashAnsiStringAsHex(AnsiFromString(FHashIdent + QFileInfo(ExeFileName).fileName().toUpper()))
        .toUpper();
}
