#include "UserNamespace.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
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

// Whether the error of an openat2 that failed is the call itself refused: by a kernel that does not know it
// (ENOSYS, before Linux 5.6) or by a seccomp filter (ENOSYS or EPERM, as filters answer).
bool CallRefused(int AErrno)
{
    return AErrno == ENOSYS || AErrno == EPERM;
}

} // namespace

bool IsIdentityUidMap(const QByteArray& AUidMap)
{
    const QList<QByteArray> fields = AUidMap.simplified().split(' ');
    return fields == QList<QByteArray>{"0", "0", "4294967295"};
}

UserNamespaceKind ProcessUserNamespaceIn(const QString& AProcFolder, qint64 AProcessId, const QByteArray& AMapName)
{
    const TFd proc(::open(QFile::encodeName(AProcFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.Get() < 0)
        return UserNamespaceKind::Untold;
    if (!OnProc(proc.Get()))
        return UserNamespaceKind::Own;
    // A proc of another pid namespace (mounted by a child of the process in one of its own) names other
    // processes by the process's id, and "self" names none of them.
    const QByteArray pid = QByteArray::number(AProcessId);
    char self[32];
    const ssize_t length = ::readlinkat(proc.Get(), "self", self, sizeof self);
    if (length <= 0 || QByteArray(self, length) != pid)
        return UserNamespaceKind::Own;
    const TFd folder(OpenIn(proc.Get(), pid.constData(), O_RDONLY | O_DIRECTORY));
    if (folder.Get() < 0 && CallRefused(errno))
        return UserNamespaceKind::Untold;
    if (!OnProc(folder.Get()))
        return UserNamespaceKind::Own;
    const TFd map(OpenIn(folder.Get(), AMapName.constData(), O_RDONLY));
    // A missing map is no sign of the system's namespace, whatever else seems missing beside it: a kernel without
    // user namespaces shows none, but so does a seccomp filter of the user's own that answers the open (and any
    // look for the namespace's entry) with ENOENT. Only a map that was read stands for the system.
    if (map.Get() < 0)
        return CallRefused(errno) || errno == ENOENT ? UserNamespaceKind::Untold : UserNamespaceKind::Own;
    QFile file;
    if (!OnProc(map.Get()) || !file.open(map.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return UserNamespaceKind::Own;
    // The kernel's file tells no size: read until its end.
    const QByteArray text = file.readAll();
    return file.error() == QFileDevice::NoError && IsIdentityUidMap(text) ? UserNamespaceKind::System
                                                                         : UserNamespaceKind::Own;
}

bool IsSystemUserNamespaceIn(const QString& AProcFolder, qint64 AProcessId, const QByteArray& AMapName)
{
    return ProcessUserNamespaceIn(AProcFolder, AProcessId, AMapName) == UserNamespaceKind::System;
}

UserNamespaceKind ProcessUserNamespace()
{
    return ProcessUserNamespaceIn(ProcFolder().isEmpty() ? QStringLiteral("/proc") : ProcFolder(), ::getpid(),
                                  "uid_map");
}

bool IsSystemUserNamespace()
{
    return ProcessUserNamespace() == UserNamespaceKind::System;
}

QString SetProcFolder(const QString& AFolder)
{
    return std::exchange(ProcFolder(), AFolder);
}
