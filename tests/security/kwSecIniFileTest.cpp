#include "kwSecIniFile.h"

#include "SecTestSupport.h"

#include "AnsiCodePage.h"
#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "crypto/kwSchemabankExt_SecInit.h"
#include "settings/TalvexRepoSettings.h"
#include "utils/kwIniText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using talvex::test::MessageOf;

const QString Sect = QStringLiteral("Database Access SECAPP");
const QString Manipulated =
    QStringLiteral("The IniFile was manipulated! The Appication will close now. Please contact your System Administrator.");

class SecIniFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString FileName() const { return FDir.filePath("secapp.ini"); }
    std::unique_ptr<TSecurityIniFileKW> Make() const
    {
        auto f = std::make_unique<TSecurityIniFileKW>("SECAPP", &TCryptoHashSHA1KW::Create, &TCryptoSymTwofishKW::Create);
        f->IniFileName = FileName();
        return f;
    }
    // The password as versions 1 and 2 stored it: under the built-in key.
    static QString OldEnciphered(const QString& APassword)
    {
        TCryptoSymTwofishKW c;
        c.InitKeyWithHash(S_DefaultCryptoPassPhrase(), &TCryptoHashSHA1KW::Create);
        return c.EncryptFromAnsiStringToHex(AnsiFromString(APassword));
    }
    // A file of an older version as the program wrote it: its keys, protected.
    void WriteOld(int AVersion, const QList<std::pair<QString, QString>>& AKeys) const
    {
        {
            TIniTextKW ini(FileName());
            if (AVersion >= 0)
                ini.SetValue(Sect, "IniFileVersion", QString::number(AVersion));
            for (const auto& [k, v] : AKeys)
                ini.SetValue(Sect, k, v);
            ini.Save();
        }
        TCryptoSymTwofishKW c;
        c.InitKeyWithHash(S_DefaultCryptoPassPhrase(), &TCryptoHashSHA1KW::Create);
        TCryptoHashSHA1KW().IniFileSectionsHashProtectionSet(FileName(), "HashSection", "HashIdent", {Sect}, &c);
    }
    QByteArray Bytes() const
    {
        QFile f(FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir FDir;
};

// The password key these tests make lies in the run's own settings folder, never in the user's home.
TEST(SecTestSettings, ThePasswordKeyFileStaysInTheRunsFolder)
{
    const QString dir = qEnvironmentVariable("TALVEX_TEST_SETTINGS_DIR");
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(TalvexRepoPasswordKeyFileName().startsWith(dir + "/")) << TalvexRepoPasswordKeyFileName().toStdString();
}

TEST_F(SecIniFile, FileNameFromTheExecutableAndTheStartParameter)
{
    struct Case
    {
        const char *exe, *param, *expected;
    };
    for (const Case& c : std::vector<Case>{
             {"/opt/app/secapp", "", "/opt/app/secapp.INI"},
             {"/opt/app/secapp.bin", "  ", "/opt/app/secapp.INI"},
             {"/opt/app/secapp", " sec.ini ", "/opt/app/sec.ini"},
             {"/opt/app/secapp", "/etc/app/sec.ini", "/etc/app/sec.ini"},
             {"/opt/app/secapp", "C:\\cfg\\sec.ini", "C:/cfg/sec.ini"},
         })
        EXPECT_EQ(TSecurityIniFileKW::IniFileNameFor(c.exe, c.param), c.expected) << c.exe << " " << c.param;
}

TEST_F(SecIniFile, MissingFileFailsUnlessTheDialogIsAsked)
{
    auto f = Make();
    f->IniFileName = FDir.filePath("Missing/SecApp.ini");
    const QString msg = MessageOf([&] { f->ReadIniFile(false); });
    EXPECT_TRUE(msg.startsWith("Database Connection Failure!\r\nInifile with database connection information")) << msg.toStdString();
    EXPECT_TRUE(msg.contains(FDir.filePath("missing/secapp.ini").toLower()));
    EXPECT_TRUE(MessageOf([&] { f->ReadIniFile(true); }).isEmpty());
    EXPECT_EQ(f->FDBUserName, "???");
    // The defaults of a missing file: no built-in password for INTERNAL.
    EXPECT_EQ(f->FMinPasswordLength, 6);
    EXPECT_EQ(f->FMaxWrongPasswordTries, 0);
    EXPECT_EQ(f->FForceLogin, "No");
    EXPECT_EQ(f->FEnableInternal, "Yes");
    EXPECT_TRUE(f->FInternalUserPasswordHash.isEmpty());
    EXPECT_EQ(f->FConnectionDefName, "SECAPP");
}

TEST_F(SecIniFile, WriteAndReadBackWithThePasswordUnderTheUsersKey)
{
    auto w = Make();
    w->FDBUserName = "appuser";
    w->FDBPassword = "db-secret";
    w->FConnectionDefName = "SECDB";
    w->FForceLogin = "MLOG";
    w->FMinPasswordLength = 8;
    w->FComplexPasswords = "yes";
    w->FMaxWrongPasswordTries = 3;
    w->FEnableInternal = "NO";
    w->WriteIniFile();
    const QByteArray bytes = Bytes();
    EXPECT_FALSE(bytes.contains("db-secret"));
    EXPECT_TRUE(bytes.contains("DBPassword=U3:")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("ComplexPasswords=Yes"));
    EXPECT_TRUE(bytes.contains("EnableInternal=No"));

    auto r = Make();
    r->ReadIniFile(false);
    EXPECT_EQ(r->FIniFileVersion, 3);
    EXPECT_EQ(r->FDBUserName, "appuser");
    EXPECT_EQ(r->FDBPassword, "db-secret");
    EXPECT_EQ(r->FConnectionDefName, "SECDB");
    EXPECT_EQ(r->FForceLogin, "MLOG");
    EXPECT_EQ(r->FMinPasswordLength, 8);
    EXPECT_TRUE(SecIniYes(r->FComplexPasswords));
    EXPECT_EQ(r->FMaxWrongPasswordTries, 3);
    EXPECT_FALSE(SecIniYes(r->FEnableInternal));
    EXPECT_FALSE(r->FingerPrint().isEmpty());
    EXPECT_EQ(r->FingerPrint().size(), 40);
}

TEST_F(SecIniFile, EveryEditOfTheProtectedSectionIsNoticed)
{
    auto w = Make();
    w->FDBUserName = "appuser";
    w->FDBPassword = "db-secret";
    w->WriteIniFile();
    for (const auto& [key, value] : QList<std::pair<QString, QString>>{
             {"DBUserName", "other"}, {"DBPassword", ""}, {"MaxWrongPasswordTries", "5"}, {"IniFileVersion", "1"},
             {"InternalUserPasswordHash", "0123456789012345678901234567890123456789"}}) {
        const QByteArray before = Bytes();
        {
            TIniTextKW ini(FileName());
            ini.SetValue(Sect, key, value);
            ini.Save();
        }
        EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }), Manipulated) << key.toStdString();
        QFile f(FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(before);
    }
    EXPECT_TRUE(MessageOf([&] { Make()->ReadIniFile(false); }).isEmpty());
}

TEST_F(SecIniFile, OlderVersionsMigrateInPlace)
{
    struct Case
    {
        int version; // -1: no version key
        bool protect;
    };
    for (const Case& c : std::vector<Case>{{-1, false}, {0, false}, {1, true}, {2, true}}) {
        QFile::remove(FileName());
        QList<std::pair<QString, QString>> keys = {{"DBUserName", "appuser"}, {"DBPassword", OldEnciphered("old-secret")}};
        if (c.version < 2)
            keys.append(std::pair<QString, QString>("DBAlias", "LEGACYDB"));
        if (c.protect)
            WriteOld(c.version, keys);
        else {
            TIniTextKW ini(FileName());
            if (c.version >= 0)
                ini.SetValue(Sect, "IniFileVersion", QString::number(c.version));
            for (const auto& [k, v] : keys)
                ini.SetValue(Sect, k, v);
            ini.Save();
        }
        // A file without protection is migrated only when asked to.
        if (!c.protect) {
            const QByteArray before = Bytes();
            EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }), Manipulated) << c.version;
            EXPECT_EQ(Bytes(), before);
        }
        auto r = Make();
        ASSERT_EQ(MessageOf([&] { r->ReadIniFile(false, !c.protect); }), QString()) << c.version;
        EXPECT_EQ(r->FIniFileVersion, 3);
        EXPECT_EQ(r->FDBPassword, "old-secret") << c.version;
        const TIniTextKW ini(FileName());
        EXPECT_EQ(ini.Value(Sect, "IniFileVersion"), "3");
        EXPECT_TRUE(ini.Value(Sect, "DBPassword").startsWith("U3:"));
        EXPECT_FALSE(ini.HasValue(Sect, "DBAlias"));
        EXPECT_EQ(ini.Value(Sect, "ConnectionDefName"), c.version < 2 ? QString("LEGACYDB") : QString()) << c.version;
        // The migrated file passes its check at the next start.
        EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }), QString());
    }
}

TEST_F(SecIniFile, AReadOnlyOldFileFailsAndStaysUnchanged)
{
    WriteOld(1, {{"DBUserName", "appuser"}, {"DBPassword", OldEnciphered("x")}});
    QFile::setPermissions(FileName(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray before = Bytes();
    const QString msg = MessageOf([&] { Make()->ReadIniFile(false); });
    EXPECT_TRUE(msg.startsWith("Application IniFile needs to be updated but is set to read only!")) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith("IniFile: " + FileName()));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SecIniFile, AnEditedOldFileIsNotMigratedIntoAValidOne)
{
    WriteOld(2, {{"DBUserName", "appuser"}, {"DBPassword", OldEnciphered("x")}});
    {
        TIniTextKW ini(FileName());
        ini.SetValue(Sect, "MaxWrongPasswordTries", "0");
        ini.Save();
    }
    const QByteArray before = Bytes();
    EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }), Manipulated);
    EXPECT_EQ(Bytes(), before);
}

// Deleting the version and the protection along with an edit does not make the file pass for an old one.
TEST_F(SecIniFile, AFileStrippedOfItsProtectionIsRefused)
{
    auto w = Make();
    w->FDBUserName = "appuser";
    w->FMaxWrongPasswordTries = 3;
    w->WriteIniFile();
    {
        TIniTextKW ini(FileName());
        ini.DeleteKey(Sect, "IniFileVersion");
        ini.EraseSection("HashSection");
        ini.SetValue(Sect, "MaxWrongPasswordTries", "0");
        ini.SetValue(Sect, "InternalUserPasswordHash", "0123456789012345678901234567890123456789");
        ini.Save();
    }
    const QByteArray before = Bytes();
    EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }), Manipulated);
    EXPECT_EQ(Bytes(), before);
    // With the migration asked for, the administrator takes the file as it is.
    auto r = Make();
    EXPECT_EQ(MessageOf([&] { r->ReadIniFile(false, true); }), QString());
    EXPECT_EQ(r->FMaxWrongPasswordTries, 0);
    EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }), QString());
}

// The file holds INTERNAL's hash and the enciphered database password: only its owner may read it, also
// after a rewrite of a file that others could read.
TEST_F(SecIniFile, TheFileIsReadableByItsOwnerOnly)
{
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    auto w = Make();
    w->FDBUserName = "appuser";
    w->FDBPassword = "db-secret";
    w->WriteIniFile();
    EXPECT_EQ(QFileInfo(FileName()).permissions() & others, QFile::Permissions());
    EXPECT_TRUE(QFileInfo(FileName()).permissions() & QFile::WriteOwner);
    QFile::setPermissions(FileName(), QFileInfo(FileName()).permissions() | QFile::ReadGroup | QFile::ReadOther);
    w->WriteIniFile();
    EXPECT_EQ(QFileInfo(FileName()).permissions() & others, QFile::Permissions());
    // An old file readable by everyone is narrowed by its migration.
    QFile::remove(FileName());
    WriteOld(1, {{"DBUserName", "appuser"}, {"DBPassword", OldEnciphered("x")}});
    QFile::setPermissions(FileName(), QFileInfo(FileName()).permissions() | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }), QString());
    EXPECT_EQ(QFileInfo(FileName()).permissions() & others, QFile::Permissions());
}

TEST_F(SecIniFile, AFutureVersionIsRefused)
{
    WriteOld(7, {{"DBUserName", "appuser"}});
    EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(false); }),
              "The IniFile has a wrong version!\r\n\r\nIniFile Version: 7\r\nNeeded Version: 3\r\n\r\nPlease update the "
              "IniFile by starting the application with parameter /SetDBAccess.");
}

TEST_F(SecIniFile, TheCheckUsesTheConfiguredPassPhrase)
{
    auto w = Make();
    w->FDBUserName = "appuser";
    w->WriteIniFile();
    S_SetCryptoPassPhraseSource([] { return QByteArrayLiteral("another site phrase"); });
    const QString msg = MessageOf([&] { Make()->ReadIniFile(false); });
    S_SetCryptoPassPhraseSource({});
    EXPECT_EQ(msg, Manipulated);
    EXPECT_TRUE(MessageOf([&] { Make()->ReadIniFile(false); }).isEmpty());
}

TEST_F(SecIniFile, APasswordOfAnotherUsersKeyIsRefusedButCanBeSetAgain)
{
    auto w = Make();
    w->FDBUserName = "appuser";
    w->WriteIniFile();
    {
        // A value enciphered under a key that is not this user's (as another account would write it).
        TIniTextKW ini(FileName());
        ini.SetValue(Sect, "DBPassword", "U2:00000000:0011223344");
        ini.Save();
        TCryptoSymTwofishKW c;
        c.InitKeyWithHash(S_DefaultCryptoPassPhrase(), &TCryptoHashSHA1KW::Create);
        TCryptoHashSHA1KW().IniFileSectionsHashProtectionSet(FileName(), "HashSection", "HashIdent", {Sect}, &c);
    }
    EXPECT_TRUE(MessageOf([&] { Make()->ReadIniFile(false); })
                    .startsWith("The database password in the IniFile cannot be read with the key of this user!"));
    auto r = Make();
    EXPECT_EQ(MessageOf([&] { r->ReadIniFile(true); }), QString());
    EXPECT_TRUE(r->FDBPassword.isEmpty());
}

} // namespace
