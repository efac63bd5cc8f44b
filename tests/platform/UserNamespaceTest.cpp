// The system's user namespace is told by the identity map of the process's user ids, as the kernel's own
// process file system shows it; a map of a namespace of the process's own, a map that cannot be read, none at
// all, or one of any other file system, is not the system's.
#include "UserNamespace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(UserNamespace, OnlyTheIdentityMapIsTheSystems)
{
    const struct
    {
        const char* Map;
        bool Identity;
    } cases[] = {
        {"         0          0 4294967295\n", true},
        {"0 0 4294967295", true},
        {"         0       1000          1\n", false}, // unshare -r: root is the user
        {"      1001       1000          1\n", false}, // unshare --map-user=1001
        {"         0     100000      65536\n", false}, // a container's range
        {"         0          0 4294967294\n", false}, // all but one id
        {"0 0 4294967295\n1 1 1\n", false},
        {"", false},
        {"0 0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIdentityUidMap(c.Map), c.Identity) << c.Map;
}

// A map is read only from the kernel's process file system whose "self" names the process: a folder laid out
// as /proc is, on any other file system, tells nothing, whatever map it holds.
TEST(UserNamespace, TheProcessIsJudgedOnlyByTheKernelsMapOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 pid = ::getpid();
    const QString own = QString::number(pid);
    const auto proc = [&](const QString& AName, const QByteArray& AMap) {
        const QString folder = dir.filePath(AName);
        EXPECT_TRUE(QDir().mkpath(folder + "/" + own));
        EXPECT_TRUE(QFile::link(own, folder + "/self"));
        if (!AMap.isNull()) {
            QFile f(folder + "/" + own + "/uid_map");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(AMap);
        }
        return folder;
    };
    QFile real(QStringLiteral("/proc/self/uid_map"));
    const bool realIdentity = real.open(QIODevice::ReadOnly) ? IsIdentityUidMap(real.readAll()) : !real.exists();
    const struct
    {
        QString Folder;
        qint64 Pid;
        QByteArray Map;
        bool System;
        const char* Name;
    } cases[] = {
        {proc("identity", "         0          0 4294967295\n"), pid, "uid_map", false,
         "the identity map on a file system of a user's own"},
        {proc("mapped", "      1001       1000          1\n"), pid, "uid_map", false, "a map of the process's own"},
        {proc("none", QByteArray()), pid, "uid_map", false, "no map there"},
        {dir.filePath("no-proc"), pid, "uid_map", false, "no folder: nothing to tell by"},
        {QStringLiteral("/proc"), pid, "uid_map", realIdentity, "the kernel's map of the process"},
        {QStringLiteral("/proc"), ::getppid(), "uid_map", false, "a /proc whose self names another process"},
        // A kernel without user namespaces shows no map, but so may a filter of the user's own: no map, no
        // system.
        {QStringLiteral("/proc"), pid, "no-such-map", false, "no map in the process's folder"},
        {QStringLiteral("/proc"), pid, "task", false, "a map that cannot be read"},
        {QStringLiteral("/proc"), pid, "cwd", false, "a link in the map's place"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSystemUserNamespaceIn(c.Folder, c.Pid, c.Map), c.System) << c.Name;
    // What cannot be read at all is told apart from what was seen of a namespace of the process's own.
    EXPECT_EQ(ProcessUserNamespaceIn(QStringLiteral("/proc"), pid, "no-such-map"), UserNamespaceKind::Untold);
    EXPECT_EQ(ProcessUserNamespaceIn(dir.filePath("no-proc"), pid, "uid_map"), UserNamespaceKind::Untold);
    EXPECT_EQ(ProcessUserNamespaceIn(dir.filePath("mapped"), pid, "uid_map"), UserNamespaceKind::Own);
    EXPECT_EQ(ProcessUserNamespaceIn(QStringLiteral("/proc"), pid, "cwd"), UserNamespaceKind::Own);
    // The process itself is judged by /proc, or by the folder the tests put in its place.
    EXPECT_EQ(IsSystemUserNamespace(), realIdentity);
    const QString previous = SetProcFolder(proc("in-place", "         0          0 4294967295\n"));
    EXPECT_FALSE(IsSystemUserNamespace());
    EXPECT_EQ(SetProcFolder(previous), dir.filePath("in-place"));
    EXPECT_EQ(IsSystemUserNamespace(), realIdentity);
}

// What the probe tells, run with AArguments: empty when it could not run.
QString Probe(const QStringList& AArguments)
{
    QProcess p;
    p.start(QStringLiteral(TALVEX_USERNS_PROBE), AArguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What the probe tells run with AArguments in a user and mount namespace of its own (unshare -Urm) after the shell
// commands ACommands there; empty when the namespace cannot be made.
QString ProbeInOwnNamespace(const QString& ACommands, const QStringList& AArguments = {})
{
    QProcess p;
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                        ACommands + QStringLiteral("\nexec \"$0\" \"$@\""), QStringLiteral(TALVEX_USERNS_PROBE)} +
                AArguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Shell commands that bind the name file of a process of the user's own, which reads as the identity map, over the
// shell's map (the shell then becomes the probe; that process ends with it).
QString ForgedNameOverTheMap()
{
    return QStringLiteral("sh -c 'printf \"0 0 4294967295\" > /proc/$$/comm; while kill -0 $PPID; do sleep 0.1; done' "
                          "</dev/null >/dev/null 2>&1 &\n"
                          "p=$!; while [ \"$(cat /proc/$p/comm)\" != \"0 0 4294967295\" ]; do sleep 0.05; done\n"
                          "mount --bind /proc/$p/comm /proc/$$/uid_map");
}

// In a namespace of its own any user may mount what they like over /proc, or over the process's map in it:
// none of it is the kernel's map of the process, so the process is judged by none of it.
TEST(UserNamespace, AMapThatIsNotTheKernelsOwnTellsANamespaceOfItsOwn)
{
    if (ProbeInOwnNamespace(QStringLiteral("true")).isEmpty())
        GTEST_SKIP() << "this system lets no user make a user and mount namespace";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString identity = QStringLiteral("echo '         0          0 4294967295' > ");
    const struct
    {
        QString Commands;
        const char* Name;
    } cases[] = {
        {QStringLiteral("true"), "nothing forged"},
        {QStringLiteral("mount -t tmpfs none /proc && mkdir /proc/self && ") + identity + "/proc/self/uid_map",
         "a file system of its own over /proc"},
        {QStringLiteral("mount -t tmpfs none /proc && mkdir /proc/$$ && ln -s $$ /proc/self && ") + identity +
             "/proc/$$/uid_map",
         "a file system of its own over /proc, its /proc/self naming the process"},
        {identity + dir.filePath("map") + " && mount --bind " + dir.filePath("map") + " /proc/$$/uid_map",
         "a file of its own over the process's map"},
        {QStringLiteral("mount --bind /proc/1/uid_map /proc/$$/uid_map"), "another process's map over its own"},
        {QStringLiteral("mount --bind /proc/1 /proc/$$"), "another process's folder over its own"},
        {QStringLiteral("mount --bind /proc/sys /proc/$$"), "a proc folder without a map over its own"},
        {ForgedNameOverTheMap(), "a process's name, set to the identity map, over its own map"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeInOwnNamespace(c.Commands).toStdString(), "own") << c.Name;
}

// Where the kernel refuses openat2 (before Linux 5.6 for every process; under a seccomp filter, which any user
// may set for a process of their own) no mount on the way can be seen: nothing can be told there, in the system's
// namespace too, so the process is not judged the system's, and none of the forgeries that the plain open would
// follow passes.
TEST(UserNamespace, WhereOpenat2IsRefusedTheProcessIsNotJudgedTheSystems)
{
    for (const char* error : {"ENOSYS", "EPERM"}) {
        SCOPED_TRACE(error);
        const QStringList refuse{QStringLiteral("refuse-openat2=") + QLatin1String(error)};
        const QString system = Probe(refuse);
        if (system == QLatin1String("unfiltered"))
            GTEST_SKIP() << "this system lets no process set a seccomp filter";
        EXPECT_EQ(system.toStdString(), "untold") << "in the system's namespace";
        if (ProbeInOwnNamespace(QStringLiteral("true")).isEmpty())
            continue;
        const struct
        {
            QString Commands;
            const char* Name;
        } cases[] = {
            {QStringLiteral("true"), "nothing forged"},
            {ForgedNameOverTheMap(), "a process's name, set to the identity map, over its own map"},
            {QStringLiteral("mount --bind /proc/sys /proc/$$"), "a proc folder without a map over its own"},
            {QStringLiteral("mount --bind /proc/1 /proc/$$"), "another process's folder over its own"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(ProbeInOwnNamespace(c.Commands, refuse).toStdString(), "untold") << c.Name;
    }
}

// A filter any user may set answers the open of the process's map, and any look at its ns/user entry, with
// ENOENT, as a kernel without user namespaces shows them: absences of a filter's making tell nothing, so the
// process is not judged the system's, in a namespace of its own (where it chose its user id) or not.
TEST(UserNamespace, AMapThatAFilterHidesIsNoSignOfTheSystem)
{
    const QString system = Probe({QStringLiteral("hide-map")});
    if (system == QLatin1String("unfiltered"))
        GTEST_SKIP() << "this system lets no process set a seccomp filter";
    EXPECT_EQ(system.toStdString(), "untold");
    const QString own = ProbeInOwnNamespace(QStringLiteral("true"), {QStringLiteral("hide-map")});
    if (!own.isEmpty()) {
        EXPECT_EQ(own.toStdString(), "untold");
    }
}

} // namespace
