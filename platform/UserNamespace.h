#pragma once
// Whether the process runs in the system's own user namespace. In a user namespace of its own (which any
// user may make: unshare --map-user, unshare -Urm) a process chooses the user id it sees for itself and,
// with a mount namespace beside it, what it sees under any path (a copy of its own bind-mounted over a
// folder of the administrator's, a file system of its own over /proc). What it is shown there cannot be
// trusted for whom the process runs as, or for which files the system holds. The kernel tells the map of the
// process's user ids in /proc/<pid>/uid_map: the system's namespace maps every id to itself
// ("0 0 4294967295"). The map is believed only from the kernel's own process file system, where /proc/self
// names the process, reached without a symbolic link or a mount point on the way.
#include <QByteArray>
#include <QString>

// What the check can tell of the process's user namespace.
enum class UserNamespaceKind {
    // The kernel's own map of the process, read as above, is the identity map.
    System,
    // Something of a namespace of the process's own was seen: a map that is not the identity map, no kernel's
    // process file system at /proc, a /proc whose "self" names another process, a mount over the process's
    // folder or map, a map that cannot be read.
    Own,
    // The kernel shows nothing to tell by: it refuses openat2 (before Linux 5.6, or under a seccomp filter, which
    // any user may set for a process of their own, so no mount on the way can be seen), it shows no map of the
    // process (a kernel without user namespaces shows none, and a filter of the user's own may hide one), or there
    // is no /proc. What cannot be told is not trusted: this is no more the system's than Own is.
    Untold,
};
UserNamespaceKind ProcessUserNamespace();
// True when ProcessUserNamespace is System.
bool IsSystemUserNamespace();

// ProcessUserNamespace for the process AProcessId by its map AMapName, in AProcFolder standing for /proc (tests).
UserNamespaceKind ProcessUserNamespaceIn(const QString& AProcFolder, qint64 AProcessId, const QByteArray& AMapName);
bool IsSystemUserNamespaceIn(const QString& AProcFolder, qint64 AProcessId, const QByteArray& AMapName);

// Whether AUidMap (the text of a uid_map file) is the identity map of the system's namespace: one line of the
// three numbers 0, 0 and 4294967295.
bool IsIdentityUidMap(const QByteArray& AUidMap);

// The folder ProcessUserNamespace reads instead of /proc (tests); empty gives /proc back. Hands back the
// folder it replaces (empty for /proc).
QString SetProcFolder(const QString& AFolder);
