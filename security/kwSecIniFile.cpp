#include "kwSecIniFile.h"

#include "AnsiCodePage.h"
#include "settings/TalvexRepoSettings.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "utils/kwError.h"
#include "utils/kwIniText.h"
#include "crypto/kwSchemabankExt_SecInit.h"

#include <QFile>
#include <QFileInfo>

const QString TSecurityIniFileKW::HashSection = QStringLiteral("HashSection");
const QString TSecurityIniFileKW::HashIdent = QStringLiteral("HashIdent");
const QString TSecurityIniFileKW::MigrateParam = QStringLiteral("/MigrateIniFile");

namespace {

int IntValue(const TIniTextKW& AIni, const QString& ASect, const QString& AKey, int ADefault)
{
    bool ok = false;
    const int v = AIni.Value(ASect, AKey).trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

bool IsUserKeyForm(const QString& AStored)
{
    return AStored.startsWith(QLatin1String("U1:")) || AStored.startsWith(QLatin1String("U2:")) ||
           AStored.startsWith(QLatin1String("U3:"));
}

} // namespace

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

QString TSecurityIniFileKW::EncipheredOld(const QString& APassword) const
{
    return APassword.isEmpty() ? QString() : FCipher->EncryptFromAnsiStringToHex(AnsiFromString(APassword));
}

QString TSecurityIniFileKW::DecipherOld(const QString& AStored) const
{
    return StringFromAnsi(FCipher->DecryptToAnsiStringFromHex(AStored));
}

void TSecurityIniFileKW::ReadIniFile(bool ASetDBAccess, bool AMigrateUnprotected)
{
    const TIniTextKW ini(IniFileName);
    FIniFileVersion = IntValue(ini, IniSect, QStringLiteral("IniFileVersion"), -1);
    FDBUserName = ini.Value(IniSect, QStringLiteral("DBUserName"), QStringLiteral("???"));
    const QString storedPassword = ini.Value(IniSect, QStringLiteral("DBPassword"));
    FConnectionDefName = ini.Value(IniSect, QStringLiteral("ConnectionDefName"), FConnectionName);
    FConnectionString = ini.Value(IniSect, QStringLiteral("ConnectionString"));
    FDBManualLogin = ini.Value(IniSect, QStringLiteral("DBManualLogin"), QStringLiteral("No"));
    FForceLogin = ini.Value(IniSect, QStringLiteral("ForceLogin"), QStringLiteral("No"));
    FMinPasswordLength = IntValue(ini, IniSect, QStringLiteral("MinPasswordLength"), 6);
    FComplexPasswords = ini.Value(IniSect, QStringLiteral("ComplexPasswords"), QStringLiteral("No"));
    FMaxWrongPasswordTries = IntValue(ini, IniSect, QStringLiteral("MaxWrongPasswordTries"), 0);
    FEnableInternal = ini.Value(IniSect, QStringLiteral("EnableInternal"), QStringLiteral("Yes"));
    // No built-in password: until an administrator stores one, INTERNAL cannot log in.
    FInternalUserPasswordHash = ini.Value(IniSect, QStringLiteral("InternalUserPasswordHash"));
    FSCardParameterFilename = ini.Value(IniSect, QStringLiteral("SCardParameterFilename"));
    FHashIdent = ini.Value(HashSection, HashIdent);

    FDBPassword.clear();
    const QString stored = storedPassword.trimmed();
    FPasswordUnderUserKey = IsUserKeyForm(stored);
    if (!stored.isEmpty()) {
        if (FPasswordUnderUserKey) {
            // With /SetDBAccess the administrator enters the password again instead.
            if (!TalvexRepoPasswordDecode(stored, FDBPassword) && !ASetDBAccess)
                SchemabankError(QStringLiteral("The database password in the IniFile cannot be read with the key of "
                                               "this user!\r\n\r\n%1\r\n\r\nPlease start the application with "
                                               "parameter /SetDBAccess to enter it again.")
                                    .arg(IniFileName.toLower()));
        } else {
            FDBPassword = DecipherOld(stored);
        }
    }

    if (ASetDBAccess)
        return;
    if (FDBUserName == QLatin1String("???"))
        SchemabankError(
            QStringLiteral("Database Connection Failure!\r\nInifile with database connection information not present "
                           "or not valid:\r\n\r\n%1\r\n\r\nPlease start the Application with parameter /SetDBAccess "
                           "to define \r\nvalid DB connection information.")
                .arg(IniFileName.toLower()));
    // A file the program has protected is checked before anything is migrated, so a migration never
    // protects an edit made outside the program. A file without protection is taken for an old one only
    // when the program is asked to migrate it: otherwise deleting the protection along with an edit would
    // pass for an old file and be protected anew.
    const bool wasProtected = !FHashIdent.isEmpty() || FIniFileVersion >= 1;
    if (wasProtected ? !ProtectionOk() : !AMigrateUnprotected)
        SchemabankError(QStringLiteral("The IniFile was manipulated! The Appication will close now. Please contact "
                                       "your System Administrator."));
    if (FIniFileVersion <= 0)
        MigrateToVersion1();
    if (FIniFileVersion == 1)
        MigrateToVersion2();
    if (FIniFileVersion == 2)
        MigrateToVersion3();
    if (FIniFileVersion != CurrentIniFileVersion)
        SchemabankError(QStringLiteral("The IniFile has a wrong version!\r\n\r\nIniFile Version: %1\r\nNeeded Version: "
                                       "%2\r\n\r\nPlease update the IniFile by starting the application with "
                                       "parameter /SetDBAccess.")
                            .arg(FIniFileVersion)
                            .arg(CurrentIniFileVersion));
    if (!ProtectionOk())
        SchemabankError(QStringLiteral("The IniFile was manipulated! The Appication will close now. Please contact "
                                       "your System Administrator."));
}

void TSecurityIniFileKW::CheckWritable() const
{
    // The owner's write permission stands for the file's read-only attribute (it holds for every user).
    const QFileInfo f(IniFileName);
    if (f.exists() && !(f.permissions() & QFileDevice::WriteOwner))
        SchemabankError(QStringLiteral("Application IniFile needs to be updated but is set to read only!\r\nPlease "
                                       "remove the read only flag or contact your system administrator.\r\n\r\n"
                                       "IniFile: %1")
                            .arg(IniFileName));
}

void TSecurityIniFileKW::MigrateToVersion1()
{
    CheckWritable();
    // Version 0 enciphered with the built-in cipher whatever the meta base's cipher was.
    TCryptoSymTwofishKW twofish;
    twofish.InitKeyWithHash(S_DefaultCryptoPassPhrase(), FHashClass);
    if (!FDBPassword.isEmpty() && !FPasswordUnderUserKey)
        FDBPassword = StringFromAnsi(twofish.DecryptToAnsiString(FCipher->EncryptFromAnsiString(AnsiFromString(FDBPassword))));
    TIniTextKW ini(IniFileName);
    ini.SetValue(IniSect, QStringLiteral("DBPassword"), EncipheredOld(FDBPassword));
    FIniFileVersion = 1;
    ini.SetValue(IniSect, QStringLiteral("IniFileVersion"), QString::number(FIniFileVersion));
    ini.Save(TIniTextKW::Access::OwnerOnly);
    RenewProtection();
}

void TSecurityIniFileKW::MigrateToVersion2()
{
    CheckWritable();
    TIniTextKW ini(IniFileName);
    const QString alias = ini.Value(IniSect, QStringLiteral("DBAlias"));
    if (!alias.isEmpty() && ini.Value(IniSect, QStringLiteral("ConnectionDefName")).isEmpty()) {
        FConnectionDefName = alias;
        ini.SetValue(IniSect, QStringLiteral("ConnectionDefName"), alias);
    }
    ini.DeleteKey(IniSect, QStringLiteral("DBAlias"));
    FIniFileVersion = 2;
    ini.SetValue(IniSect, QStringLiteral("IniFileVersion"), QString::number(FIniFileVersion));
    ini.Save(TIniTextKW::Access::OwnerOnly);
    RenewProtection();
}

void TSecurityIniFileKW::MigrateToVersion3()
{
    CheckWritable();
    TIniTextKW ini(IniFileName);
    ini.SetValue(IniSect, QStringLiteral("DBPassword"), TalvexRepoPasswordEncode(FDBPassword));
    FIniFileVersion = 3;
    ini.SetValue(IniSect, QStringLiteral("IniFileVersion"), QString::number(FIniFileVersion));
    ini.Save(TIniTextKW::Access::OwnerOnly);
    RenewProtection();
}

void TSecurityIniFileKW::WriteIniFile()
{
    TIniTextKW ini(IniFileName);
    ini.EraseSection(IniSect);
    FIniFileVersion = CurrentIniFileVersion;
    const QList<std::pair<const char*, QString>> values = {
        {"IniFileVersion", QString::number(FIniFileVersion)},
        {"DBUserName", FDBUserName},
        {"DBPassword", TalvexRepoPasswordEncode(FDBPassword)},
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
    ini.Save(TIniTextKW::Access::OwnerOnly);
    RenewProtection();
}

void TSecurityIniFileKW::RenewProtection()
{
    FHashClass()->IniFileSectionsHashProtectionSet(IniFileName, HashSection, HashIdent, ProtectedSections(),
                                                   FCipher.get());
    FHashIdent = TIniTextKW(IniFileName).Value(HashSection, HashIdent);
}

bool TSecurityIniFileKW::ProtectionOk() const
{
    return FHashClass()->IniFileSectionsHashProtectionOk(IniFileName, HashSection, HashIdent, ProtectedSections(),
                                                         FCipher.get());
}

QString TSecurityIniFileKW::FingerPrint() const
{
    return FHashClass()
        ->HashAnsiStringAsHex(AnsiFromString(FHashIdent + QFileInfo(ExeFileName).fileName().toUpper()))
        .toUpper();
}
