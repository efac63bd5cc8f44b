// The two forms of the security settings file as two operating-system users meet them: the start of a meta
// base (the probe program) is run as the administrator (this test's own user, root) and as a second user.
#include "SecTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace {

constexpr uint SecondUser = 65534; // nobody
constexpr uint UsersGroup = 65534; // the group of the program's users
constexpr uint OtherGroup = 65533; // a group that is not theirs

class SecTwoUsers : public ::testing::Test
{
protected:
    struct Run
    {
        int code = -1;
        QMap<QString, QString> values; // the "key=value" lines of the probe, decoded
    };

    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "runs the program as a second user, which only root may do";
        ASSERT_TRUE(FDir.isValid());
        // The second user reaches the folders below the temporary one, and has a home of its own.
        QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        ASSERT_TRUE(QDir().mkpath(FDir.filePath("bin")));
        ASSERT_TRUE(QDir().mkpath(Home() + "/bin"));
        for (const QString& dir : {Home(), Home() + "/bin"})
            ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), SecondUser, UsersGroup), 0);
    }

    QString Home() const { return FDir.filePath("home"); }
    QString Shared() const { return FDir.filePath("etc-talvex"); }
    QString Exe() const { return FDir.filePath("bin/secapp"); }
    QByteArray Bytes(const QString& AFile) const
    {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // As an administrator sets up a shared installation: a folder of root and the users' group, which they
    // may read but not write.
    void MakeSharedFolder()
    {
        ASSERT_TRUE(QDir().mkpath(Shared()));
        ASSERT_EQ(::chown(QFile::encodeName(Shared()).constData(), 0, UsersGroup), 0);
        QFile::setPermissions(Shared(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup);
    }

    // The probe with AArgs after the executable and the shared folder: as this test's user (root), or as the
    // second user with the group AGroup; with ANamespace in a user and mount namespace of its own (unshare -Urm),
    // after the shell commands ANamespace there.
    Run Probe(const QString& AExe, const QStringList& AArgs, std::optional<uint> AGroup = {},
              const QString& ANamespace = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("XDG_RUNTIME_DIR");
        QStringList args{TALVEX_SECSETTINGS_PROBE, AExe, Shared()};
        args << AArgs;
        if (!ANamespace.isEmpty())
            args = QStringList{"unshare", "-Urm", "sh", "-c", ANamespace + "\nexec \"$@\"", "sh"} + args;
        if (AGroup) {
            env.insert("TALVEX_TEST_SETTINGS_DIR", Home() + "/settings");
            env.insert("HOME", Home());
            args = QStringList{"setpriv", QString("--reuid=%1").arg(SecondUser), QString("--regid=%1").arg(*AGroup),
                               "--clear-groups"} +
                   args;
        }
        p.setProgram(args.takeFirst());
        p.setProcessEnvironment(env);
        p.setArguments(args);
        p.start();
        EXPECT_TRUE(p.waitForFinished(120000));
        Run r;
        r.code = p.exitCode();
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            r.values.insert(line.section('=', 0, 0), QString::fromUtf8(QByteArray::fromPercentEncoding(
                                                         line.section('=', 1).toLatin1())));
        if (r.code != 0 && !r.values.contains("error"))
            ADD_FAILURE() << "probe failed: " << p.readAllStandardError().toStdString();
        return r;
    }

    QTemporaryDir FDir;
};

QString NotReadable(const QString& AFile)
{
    return QString("The IniFile cannot be read by this user!\r\n\r\nIniFile: %1\r\n\r\nOnly whoever may read the file "
                   "can start the application with it. Please contact your System Administrator.")
        .arg(AFile);
}

QString Refused(const QString& AParam, const QString& AFile)
{
    return QString("The IniFile cannot be written by this user, so %1 cannot change it!\r\n\r\nIniFile: %2\r\n\r\n"
                   "Only whoever may write the file can change it. Please contact your System Administrator.")
        .arg(AParam, AFile);
}

// A shared installation: the administrator writes the file with /SetDBAccess; the users of the group read
// it, database password included, but can neither change it nor put a file of their own in its place;
// others cannot read it.
TEST_F(SecTwoUsers, TheSharedFileIsTheAdministratorsAndTheGroupReadsIt)
{
    MakeSharedFolder();
    const QString file = Shared() + "/secapp.INI";
    const Run written = Probe(Exe(), {"/SetDBAccess"});
    ASSERT_EQ(written.code, 0) << written.values.value("error").toStdString();
    EXPECT_EQ(written.values.value("written"), file);
    for (const QString& f : {file, Shared() + "/installation.key"}) {
        EXPECT_EQ(QFileInfo(f).ownerId(), 0u) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).groupId(), UsersGroup) << f.toStdString();
    }
    const QByteArray before = Bytes(file);

    const Run read = Probe(Exe(), {}, UsersGroup);
    ASSERT_EQ(read.code, 0) << read.values.value("error").toStdString();
    EXPECT_EQ(read.values.value("file"), file);
    EXPECT_EQ(read.values.value("user"), "probe");
    EXPECT_EQ(read.values.value("password"), "probepw");
    EXPECT_FALSE(read.values.value("internal").isEmpty());

    struct Case
    {
        QStringList params;
        QString error;
    };
    const QString own = Home() + "/own.INI";
    for (const Case& c : std::vector<Case>{
             {{"/SetDBAccess"}, Refused("/SetDBAccess", file)},
             {{"/MigrateIniFile"}, Refused("/MigrateIniFile", file)},
             {{"/SetDBAccess", "/IniFile=" + own},
              "The IniFile of this installation is kept in " + Shared() +
                  " by your System Administrator: /IniFile cannot name a file in another folder.\r\n\r\n/IniFile: " + own},
         }) {
        const Run r = Probe(Exe(), c.params, UsersGroup);
        EXPECT_EQ(r.code, 2) << c.params.join(' ').toStdString();
        EXPECT_EQ(r.values.value("error"), c.error);
        EXPECT_EQ(Bytes(file), before);
        EXPECT_FALSE(QFile::exists(own));
    }
    // Someone outside the group reads nothing of it, and is told that this user may not read it, by its name.
    const Run outside = Probe(Exe(), {}, OtherGroup);
    EXPECT_EQ(outside.code, 2);
    EXPECT_EQ(outside.values.value("error"), NotReadable(file));
    EXPECT_FALSE(outside.values.contains("password"));
}

// Without a shared installation every user keeps a file of their own: another user's is neither read nor
// changed, and one's own is written with /SetDBAccess and read back.
TEST_F(SecTwoUsers, APerUserFileIsItsOwnersAlone)
{
    const QString rootsFile = FDir.filePath("bin/secapp.INI");
    ASSERT_EQ(Probe(Exe(), {"/SetDBAccess"}).code, 0);
    const QByteArray before = Bytes(rootsFile);

    const Run read = Probe(Exe(), {}, UsersGroup);
    EXPECT_EQ(read.code, 2);
    EXPECT_EQ(read.values.value("error"), NotReadable(rootsFile));
    const Run set = Probe(Exe(), {"/SetDBAccess"}, UsersGroup);
    EXPECT_EQ(set.values.value("error"), Refused("/SetDBAccess", rootsFile));
    EXPECT_EQ(Bytes(rootsFile), before);

    const QString ownExe = Home() + "/bin/secapp";
    const Run own = Probe(ownExe, {"/SetDBAccess"}, UsersGroup);
    ASSERT_EQ(own.code, 0) << own.values.value("error").toStdString();
    EXPECT_EQ(own.values.value("written"), ownExe + ".INI");
    const QFileInfo info(ownExe + ".INI");
    EXPECT_EQ(info.ownerId(), SecondUser);
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const Run back = Probe(ownExe, {}, UsersGroup);
    ASSERT_EQ(back.code, 0) << back.values.value("error").toStdString();
    EXPECT_EQ(back.values.value("password"), "probepw");
}

// A user namespace of the user's own, which any user may make: a member of the group who puts a copy of the
// shared folder in its place there (a bind mount) may write that copy, but the program refuses /SetDBAccess
// and /MigrateIniFile there, and reads no shared file there at all, whatever map of the process's user ids the
// user puts in place of the kernel's.
TEST_F(SecTwoUsers, AUserNamespaceOfItsOwnCannotStandInForTheSharedFolder)
{
    MakeSharedFolder();
    const QString file = Shared() + "/secapp.INI";
    ASSERT_EQ(Probe(Exe(), {"/SetDBAccess"}).code, 0);
    {
        QProcess p;
        p.start("setpriv", {QString("--reuid=%1").arg(SecondUser), QString("--regid=%1").arg(UsersGroup),
                            "--clear-groups", "unshare", "-Urm", "true"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            GTEST_SKIP() << "this system lets no user make a user namespace";
    }
    const QByteArray before = Bytes(file);
    const QString copy = Home() + "/copy";
    const QString inPlace = QString("cp -r '%1' '%2' && mount --bind '%2' '%1'").arg(Shared(), copy);
    const QString why = "The program runs in a user namespace that is not the system's, so %1 cannot change the "
                        "IniFile!\r\n\r\nIniFile: " +
                        file +
                        "\r\n\r\nWhat the program sees of the system's files there may be a user's own. Please start "
                        "the application outside such a namespace.";
    // Nor does an identity map of the user's own, bind-mounted over the process's map, stand in for the kernel's.
    const QString forgedMap =
        QString("echo '0 0 4294967295' > '%1/map' && mount --bind '%1/map' /proc/$$/uid_map && ").arg(Home());
    for (const QString& forge : {QString(), forgedMap}) {
        for (const char* param : {"/SetDBAccess", "/MigrateIniFile"}) {
            QDir(copy).removeRecursively();
            const Run r = Probe(Exe(), {param}, UsersGroup, forge + inPlace);
            EXPECT_EQ(r.code, 2) << param << forge.toStdString();
            EXPECT_EQ(r.values.value("error"), why.arg(param)) << param << forge.toStdString();
            EXPECT_EQ(Bytes(copy + "/secapp.INI"), before) << param << forge.toStdString();
            EXPECT_EQ(Bytes(file), before) << param;
        }
        const Run read = Probe(Exe(), {}, UsersGroup, forge + "true");
        EXPECT_EQ(read.code, 2) << forge.toStdString();
        EXPECT_EQ(read.values.value("error"),
                  "The program runs in a user namespace that is not the system's, so the IniFile of this "
                  "installation cannot be trusted!\r\n\r\nIniFile: " +
                      file +
                      "\r\n\r\nWhat the program sees of the system's files there may be a user's own. Please start "
                      "the application outside such a namespace.")
            << forge.toStdString();
        EXPECT_FALSE(read.values.contains("password")) << forge.toStdString();
    }
}

// Whoever may write the shared folder but not give a file its group makes no installation key and no settings
// file there: what a refused write began goes again, so the next try meets the same reason, not a damaged key.
TEST_F(SecTwoUsers, AWriteRefusedItsGroupLeavesNoFileBehind)
{
    // A folder every user may write, of a group the second user is not a member of.
    ASSERT_TRUE(QDir().mkpath(Shared()));
    ASSERT_EQ(::chown(QFile::encodeName(Shared()).constData(), 0, OtherGroup), 0);
    QFile::setPermissions(Shared(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                        QFile::ExeOther);
    const QString key = Shared() + "/installation.key";
    const QString file = Shared() + "/secapp.INI";
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Run r = Probe(Exe(), {"/SetDBAccess"}, UsersGroup);
        EXPECT_EQ(r.code, 2) << attempt;
        EXPECT_EQ(r.values.value("error"), "Cannot give the password key file '" + key + "' the group of its folder")
            << attempt;
        EXPECT_FALSE(QFile::exists(key)) << attempt;
        EXPECT_FALSE(QFile::exists(file)) << attempt;
    }
    // With a key the administrator made (readable by all here), the settings file itself is refused its group.
    ASSERT_EQ(Probe(Exe(), {"/SetDBAccess"}).code, 0);
    ASSERT_TRUE(QFile::remove(file));
    QFile::setPermissions(key, QFileInfo(key).permissions() | QFile::ReadOther);
    const Run r = Probe(Exe(), {"/SetDBAccess"}, UsersGroup);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.values.value("error"), "Cannot give file \"" + file + "\" the group of its folder.");
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
