#include "UserNamespace.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace {

QString& ProcFolder()
{
    static QString folder;
    return folder;
}

class TFd
{
public:
    explicit TFd(int AFd) : F(AFd) {}
    ~TFd()
    {
        if (F >= 0)
            ::close(F);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return F; }

private:
    int F;
};

// Whether AFd is open on the kernel's process file system: a folder or file of any other (a tmpfs mounted over
// /proc, a file bind-mounted over the map) is a user's own.
bool OnProc(int AFd)
{
    struct statfs fs;
    return AFd >= 0 && ::fstatfs(AFd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Opens the entry AName of the folder ADir, following no symbolic link and crossing no mount point: a proc
// file or folder of another process bind-mounted over the process's own is of the same file system, but
// stands on a mount of its own. Where openat2 is refused (a kernel before Linux 5.6, or a seccomp filter any
// user may set for a process of their own) there is no other open that sees such a mount, so nothing is opened
// and the caller tells nothing by the entry.
int OpenIn(int ADir, const char* AName, int AFlags)
{
    open_how how{};
    how.flags = std::uint64_t(AFlags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return int(::syscall(SYS_openat2, ADir, AName, &how, sizeof how));
}

// Whether the kernel knows no user namespaces: the process's folder AFolder has no namespace entry AEntry in
// its "ns" folder. Only a kernel built without them shows none; an "ns" folder that cannot be opened the way
// OpenIn opens tells nothing.
bool KernelHasNoUserNamespaces(int AFolder, const char* AEntry)
{
    const TFd ns(OpenIn(AFolder, "ns", O_RDONLY | O_DIRECTORY));
    if (!OnProc(ns.Get()))
        return false;
    struct stat st;
    return ::fstatat(ns.Get(), AEntry, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

} // namespace

bool IsIdentityUidMap(const QByteArray& AUidMap)
{
    const QList<QByteArray> fields = AUidMap.simplified().split(' ');
    return fields == QList<QByteArray>{"0", "0", "4294967295"};
}

bool IsSystemUserNamespaceIn(const QString& AProcFolder, qint64 AProcessId, const QByteArray& AMapName,
                             const QByteArray& AUserNamespace)
{
    const TFd proc(::open(QFile::encodeName(AProcFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!OnProc(proc.Get()))
        return false;
    // A proc of another pid namespace (mounted by a child of the process in one of its own) names other
    // processes by the process's id, and "self" names none of them.
    const QByteArray pid = QByteArray::number(AProcessId);
    char self[32];
    const ssize_t length = ::readlinkat(proc.Get(), "self", self, sizeof self);
    if (length <= 0 || QByteArray(self, length) != pid)
        return false;
    const TFd folder(OpenIn(proc.Get(), pid.constData(), O_RDONLY | O_DIRECTORY));
    if (!OnProc(folder.Get()))
        return false;
    const TFd map(OpenIn(folder.Get(), AMapName.constData(), O_RDONLY));
    if (map.Get() < 0)
        // A kernel without user namespaces shows no map in the process's folder; any other missing map (a
        // proc folder without one bound over the process's own) is no sign of the system's namespace.
        return errno == ENOENT && KernelHasNoUserNamespaces(folder.Get(), AUserNamespace.constData());
    QFile file;
    if (!OnProc(map.Get()) || !file.open(map.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    // The kernel's file tells no size: read until its end.
    const QByteArray text = file.readAll();
    return file.error() == QFileDevice::NoError && IsIdentityUidMap(text);
}

bool IsSystemUserNamespace()
{
    return IsSystemUserNamespaceIn(ProcFolder().isEmpty() ? QStringLiteral("/proc") : ProcFolder(), ::getpid(),
                                   "uid_map", "user");
}

QString SetProcFolder(const QString& AFolder)
{
    return std::exchange(ProcFolder(), AFolder);
}
