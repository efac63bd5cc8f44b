#include "kwSecIniFile.h"

#include "EarlierPasswordForms.h"
#include "SecTestSupport.h"

#include "AnsiCodePage.h"
#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "crypto/kwSchemabankExt_SecInit.h"
#include "settings/TalvexRepoSettings.h"
#include "utils/kwIniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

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
    // The name as it is looked for, not lower-cased (names of files differ by their case).
    EXPECT_TRUE(msg.contains("\r\n\r\n" + f->IniFileName + "\r\n\r\n")) << msg.toStdString();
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

// A password of the earlier form of the key is sealed anew by the first start that may write its file; a
// file that start may not write is read as it is and left alone.
TEST_F(SecIniFile, APasswordOfTheEarlierFormIsSealedAnewByAStartThatMayWriteTheFile)
{
    for (const bool writable : {true, false}) {
        QFile::remove(FileName());
        auto w = Make();
        w->FDBUserName = "appuser";
        w->WriteIniFile();
        {
            TIniTextKW ini(FileName());
            ini.SetValue(Sect, "DBPassword", talvex::test::PasswordInTheCheckedUserKeyForm("db-secret"));
            ini.Save();
            TCryptoSymTwofishKW c;
            c.InitKeyWithHash(S_DefaultCryptoPassPhrase(), &TCryptoHashSHA1KW::Create);
            TCryptoHashSHA1KW().IniFileSectionsHashProtectionSet(FileName(), "HashSection", "HashIdent", {Sect}, &c);
        }
        if (!writable)
            QFile::setPermissions(FileName(), QFileDevice::ReadOwner);
        const QByteArray before = Bytes();
        auto r = Make();
        ASSERT_EQ(MessageOf([&] { r->ReadIniFile(false); }), QString()) << writable;
        EXPECT_EQ(r->FDBPassword, "db-secret");
        const QString stored = TIniTextKW(FileName()).Value(Sect, "DBPassword");
        if (!writable) {
            EXPECT_EQ(Bytes(), before);
            continue;
        }
        EXPECT_TRUE(stored.startsWith("U3:")) << stored.toStdString();
        auto again = Make();
        ASSERT_EQ(MessageOf([&] { again->ReadIniFile(false); }), QString());
        EXPECT_EQ(again->FDBPassword, "db-secret");
    }
}

// Read for the database access dialog, a file that fails its check hands on none of its values (whoever
// edited it may have put their own hash of INTERNAL's password there, no limit, another database): they keep
// the defaults, and what the file held is listed, but for its secrets; a file that passes keeps them all.
TEST_F(SecIniFile, ForTheDialogAFileThatFailsItsCheckHandsOnNoneOfItsValues)
{
    const QString hash = "0123456789012345678901234567890123456789";
    struct Case
    {
        const char* name;
        std::function<void(TIniTextKW&)> edit; // none: the file as written
        bool migrate;
        bool fails;
    };
    for (const Case& c : std::vector<Case>{
             {"as written", {}, false, false},
             {"edited", [](TIniTextKW& ini) { ini.SetValue(Sect, "MaxWrongPasswordTries", "0"); }, false, true},
             {"hash replaced", [](TIniTextKW& ini) { ini.SetValue(Sect, "InternalUserPasswordHash", "F" + QString(39, u'0')); }, false, true},
             {"stripped",
              [](TIniTextKW& ini) {
                  ini.DeleteKey(Sect, "IniFileVersion");
                  ini.EraseSection("HashSection");
              },
              false, true},
             {"stripped, migration asked",
              [](TIniTextKW& ini) {
                  ini.DeleteKey(Sect, "IniFileVersion");
                  ini.EraseSection("HashSection");
              },
              true, false},
         }) {
        QFile::remove(FileName());
        auto w = Make();
        w->FDBUserName = "appuser";
        w->FDBPassword = "db-secret";
        w->FConnectionString = "Provider=SQLite;Data Source=other.db";
        w->FForceLogin = "ALOG";
        w->FMinPasswordLength = 8;
        w->FMaxWrongPasswordTries = 3;
        w->FInternalUserPasswordHash = hash;
        w->WriteIniFile();
        if (c.edit) {
            TIniTextKW ini(FileName());
            c.edit(ini);
            ini.Save();
        }
        const TIniTextKW held(FileName());
        auto r = Make();
        ASSERT_EQ(MessageOf([&] { r->ReadIniFile(true, c.migrate); }), QString()) << c.name;
        EXPECT_EQ(r->FFailedCheck, c.fails) << c.name;
        EXPECT_EQ(r->FInternalUserPasswordHash, c.fails ? QString() : held.Value(Sect, "InternalUserPasswordHash"))
            << c.name;
        EXPECT_EQ(r->FDBUserName, c.fails ? "???" : "appuser") << c.name;
        EXPECT_EQ(r->FDBPassword, c.fails ? "" : "db-secret") << c.name;
        EXPECT_EQ(r->FConnectionString, c.fails ? "" : "Provider=SQLite;Data Source=other.db") << c.name;
        EXPECT_EQ(r->FForceLogin, c.fails ? "No" : "ALOG") << c.name;
        EXPECT_EQ(r->FMinPasswordLength, c.fails ? 6 : 8) << c.name;
        EXPECT_EQ(r->FMaxWrongPasswordTries, c.fails ? 0 : held.Value(Sect, "MaxWrongPasswordTries").toInt()) << c.name;
        if (!c.fails) {
            EXPECT_TRUE(r->FValuesNotTakenOver.isEmpty()) << c.name;
            continue;
        }
        // What the file held, in the order of its keys, without the database password and INTERNAL's hash.
        QStringList listed;
        for (const QString& key : TSecurityIniFileKW::KeyNames())
            if (key != "IniFileVersion" && key != "DBPassword" && key != "InternalUserPasswordHash" &&
                held.HasValue(Sect, key))
                listed << key + "=" + held.Value(Sect, key);
        EXPECT_EQ(r->FValuesNotTakenOver, listed) << c.name;
        EXPECT_TRUE(listed.contains("ForceLogin=ALOG")) << c.name;
        EXPECT_TRUE(listed.contains("ConnectionString=Provider=SQLite;Data Source=other.db")) << c.name;
        EXPECT_FALSE(r->FValuesNotTakenOver.join('\n').contains("U3:")) << c.name;
    }
    // A missing file failed no check.
    QFile::remove(FileName());
    auto r = Make();
    r->ReadIniFile(true);
    EXPECT_FALSE(r->FFailedCheck);
}

// The parameters that change the file are refused, naming it, when it may not be written; nothing changes.
TEST_F(SecIniFile, SetDBAccessAndMigrationAreRefusedForAFileThatMayNotBeWritten)
{
    auto w = Make();
    w->FDBUserName = "appuser";
    w->WriteIniFile();
    {
        TIniTextKW ini(FileName());
        ini.EraseSection("HashSection");
        ini.DeleteKey(Sect, "IniFileVersion");
        ini.Save();
    }
    QFile::setPermissions(FileName(), QFileDevice::ReadOwner);
    const QByteArray before = Bytes();
    for (const auto& [param, setDBAccess] : {std::pair{"/SetDBAccess", true}, std::pair{"/MigrateIniFile", false}}) {
        EXPECT_EQ(MessageOf([&] { Make()->ReadIniFile(setDBAccess, !setDBAccess); }),
                  QString("The IniFile cannot be written by this user, so %1 cannot change it!\r\n\r\nIniFile: %2\r\n\r\n"
                          "Only whoever may write the file can change it. Please contact your System Administrator.")
                      .arg(param, FileName()));
        EXPECT_EQ(Bytes(), before) << param;
    }
}

// With the folder of a shared installation present, its file is the one read, whatever file of a user's own
// the start names; without it, the file beside the executable or the one /IniFile names.
TEST_F(SecIniFile, AStartReadsTheSharedInstallationsFileWhenThereIsOne)
{
    const QString shared = FDir.filePath("etc-talvex");
    const QString exe = FDir.filePath("bin/secapp");
    struct Case
    {
        bool sharedExists;
        QString param;
        QString file; // empty: refused
    };
    const QString refused;
    for (const Case& c : std::vector<Case>{
             {false, "", FDir.filePath("bin/secapp.INI")},
             {false, FDir.filePath("own/sec.ini"), FDir.filePath("own/sec.ini")},
             {true, "", shared + "/secapp.INI"},
             {true, " sec.ini ", shared + "/sec.ini"},
             {true, shared + "/other.ini", shared + "/other.ini"},
             {true, FDir.filePath("own/sec.ini"), refused},
             {true, FDir.filePath("bin/secapp.INI"), refused},
             {true, shared + "/../own.ini", refused},
         }) {
        if (c.sharedExists)
            ASSERT_TRUE(QDir().mkpath(shared));
        else
            QDir(shared).removeRecursively();
        auto f = Make();
        const QString msg = MessageOf([&] { f->Locate(shared, exe, c.param); });
        if (c.file.isEmpty()) {
            EXPECT_EQ(msg, "The IniFile of this installation is kept in " + shared +
                               " by your System Administrator: /IniFile cannot name a file in another folder.\r\n\r\n"
                               "/IniFile: " + c.param)
                << c.param.toStdString();
            continue;
        }
        EXPECT_EQ(msg, QString()) << c.param.toStdString();
        EXPECT_EQ(f->IniFileName, c.file) << c.param.toStdString();
        EXPECT_EQ(f->Shared(), c.sharedExists);
        EXPECT_EQ(f->InstallationKeyFile, c.sharedExists ? shared + "/installation.key" : QString());
    }
}

// A shared installation's file and key are readable by the group of their folder and writable by their owner
// only, also after a rewrite; the database password is sealed with the installation's key, not the writer's own.
TEST_F(SecIniFile, ASharedFileAndItsKeyAreKeptForTheFoldersGroup)
{
    const QString shared = FDir.filePath("etc-talvex");
    ASSERT_TRUE(QDir().mkpath(shared));
    // As an administrator sets it up: a folder of the users' group (the group of nobody where the test may give it).
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), uid_t(-1), gid_t(65534)), 0);
    }
    const uint group = QFileInfo(shared).groupId();
    auto w = Make();
    w->Locate(shared, FDir.filePath("secapp"), "");
    w->FDBUserName = "appuser";
    w->FDBPassword = "db-secret";
    w->WriteIniFile();
    const auto expected = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const auto modeBits = expected | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                          QFile::ExeOther | QFile::ExeOwner;
    for (int round = 0; round < 2; ++round) {
        for (const QString& file : {w->IniFileName, w->InstallationKeyFile}) {
            const QFileInfo info(file);
            ASSERT_TRUE(info.exists()) << file.toStdString();
            EXPECT_EQ(info.permissions() & modeBits, expected) << file.toStdString();
            EXPECT_EQ(info.groupId(), group) << file.toStdString();
        }
        const QString stored = TIniTextKW(w->IniFileName).Value(Sect, "DBPassword");
        QString plain;
        EXPECT_FALSE(TalvexRepoPasswordDecode(stored, plain)) << "sealed with the writer's own key";
        EXPECT_TRUE(TalvexRepoPasswordDecode(stored, plain, w->InstallationKeyFile));
        EXPECT_EQ(plain, "db-secret");
        auto r = Make();
        r->Locate(shared, FDir.filePath("secapp"), "");
        ASSERT_EQ(MessageOf([&] { r->ReadIniFile(false); }), QString());
        EXPECT_EQ(r->FDBPassword, "db-secret");
        // Rewritten by the administrator as widened by mistake, it is narrowed again.
        QFile::setPermissions(w->IniFileName, QFileInfo(w->IniFileName).permissions() | QFile::ReadOther);
        w->WriteIniFile();
    }
}

// In a user namespace of its own a process may see a copy of its own under the shared folder's name: there
// the parameters that change the file are refused in both forms, and so is the shared form itself; a file of
// the user's own is read as ever.
TEST_F(SecIniFile, AUserNamespaceOfItsOwnChangesNoFileAndReadsNoSharedOne)
{
    const QString shared = FDir.filePath("etc-talvex");
    const QString exe = FDir.filePath("bin/secapp");
    ASSERT_TRUE(QDir().mkpath(FDir.filePath("bin")));
    const auto refused = [](const QString& AParam, const QString& AFile) {
        return QString("The program runs in a user namespace that is not the system's, so %1 cannot change the "
                       "IniFile!\r\n\r\nIniFile: %2\r\n\r\nWhat the program sees of the system's files there may be a "
                       "user's own. Please start the application outside such a namespace.")
            .arg(AParam, AFile);
    };
    for (const bool sharedForm : {false, true}) {
        if (sharedForm) {
            ASSERT_TRUE(QDir().mkpath(shared));
        }
        auto w = Make();
        w->Locate(shared, exe, "");
        w->FDBUserName = "appuser";
        w->WriteIniFile();
        const QByteArray before = [&] {
            QFile f(w->IniFileName);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const talvex::test::ForeignUserNamespace userNamespace;
        for (const auto& [param, setDBAccess] :
             {std::pair{"/SetDBAccess", true}, std::pair{"/MigrateIniFile", false}}) {
            auto r = Make();
            r->Locate(shared, exe, "");
            EXPECT_EQ(MessageOf([&] { r->ReadIniFile(setDBAccess, !setDBAccess); }), refused(param, w->IniFileName))
                << sharedForm;
        }
        auto r = Make();
        r->Locate(shared, exe, "");
        const QString read = MessageOf([&] { r->ReadIniFile(false); });
        if (sharedForm) {
            EXPECT_EQ(read, "The program runs in a user namespace that is not the system's, so the IniFile of this "
                            "installation cannot be trusted!\r\n\r\nIniFile: " +
                                w->IniFileName +
                                "\r\n\r\nWhat the program sees of the system's files there may be a user's own. Please "
                                "start the application outside such a namespace.");
            EXPECT_TRUE(r->FDBPassword.isEmpty());
        } else {
            EXPECT_EQ(read, QString());
            EXPECT_EQ(r->FDBUserName, "appuser");
        }
        QFile f(w->IniFileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << sharedForm;
    }
}

// Where the kernel shows nothing to tell the user namespace by (it refuses openat2, as before Linux 5.6), the
// shared form and the parameters that change the file are refused as in a namespace of the user's own, but the
// box says why (the kernel cannot show that the file is the system's) and what the administrator can do; a file
// of the user's own is read as ever.
TEST_F(SecIniFile, WhereTheKernelShowsNothingTheRefusalSaysWhyAndWhatHelps)
{
    const QString shared = FDir.filePath("etc-talvex");
    const QString exe = FDir.filePath("bin/secapp");
    ASSERT_TRUE(QDir().mkpath(FDir.filePath("bin")));
    for (const bool sharedForm : {false, true}) {
        if (sharedForm) {
            ASSERT_TRUE(QDir().mkpath(shared));
        }
        auto w = Make();
        w->Locate(shared, exe, "");
        w->FDBUserName = "appuser";
        w->WriteIniFile();
        const talvex::test::UntoldUserNamespace untold;
        for (const auto& [param, setDBAccess] :
             {std::pair{"/SetDBAccess", true}, std::pair{"/MigrateIniFile", false}}) {
            auto r = Make();
            r->Locate(shared, exe, "");
            EXPECT_EQ(MessageOf([&] { r->ReadIniFile(setDBAccess, !setDBAccess); }),
                      QString("The kernel cannot show the program that the IniFile is the system's, so %1 cannot "
                              "change it!\r\n\r\nIniFile: %2\r\n\r\n")
                              .arg(param, w->IniFileName) +
                          SecUntoldNamespaceReason())
                << sharedForm;
        }
        auto r = Make();
        r->Locate(shared, exe, "");
        const QString read = MessageOf([&] { r->ReadIniFile(false); });
        if (sharedForm) {
            EXPECT_EQ(read, "The kernel cannot show the program that the IniFile of this installation is the system's, "
                            "so it cannot be trusted!\r\n\r\nIniFile: " +
                                w->IniFileName + "\r\n\r\n" + SecUntoldNamespaceReason());
            EXPECT_FALSE(read.contains("outside such a namespace"));
            EXPECT_TRUE(SecUntoldNamespaceReason().contains("Linux 5.6 or later"));
            EXPECT_TRUE(SecUntoldNamespaceReason().contains("System Administrator"));
            EXPECT_TRUE(r->FDBPassword.isEmpty());
        } else {
            EXPECT_EQ(read, QString());
            EXPECT_EQ(r->FDBUserName, "appuser");
        }
    }
}

} // namespace
