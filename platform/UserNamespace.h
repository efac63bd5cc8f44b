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

// True when the process runs in the system's user namespace: its uid map is the identity map, or the kernel
// knows no user namespaces (the process's folder in /proc is there, its map is not, and neither is its
// ns/user). A map that cannot be read or is not the kernel's (no /proc, a file system of another kind there or
// over the map, a /proc whose "self" names another process, something mounted over the process's folder or
// map, a missing map where the kernel has user namespaces) gives false: what cannot be told is not trusted.
// Where the kernel refuses openat2 (before Linux 5.6, or under a seccomp filter of the user's own) no mount
// on the way can be seen, so the answer is false there too: the process counts as in a namespace of its own.
bool IsSystemUserNamespace();

// IsSystemUserNamespace for the process AProcessId by its map AMapName and its user-namespace entry
// AUserNamespace (of its "ns" folder), in AProcFolder standing for /proc (tests).
bool IsSystemUserNamespaceIn(const QString& AProcFolder, qint64 AProcessId, const QByteArray& AMapName,
                             const QByteArray& AUserNamespace = "user");

// Whether AUidMap (the text of a uid_map file) is the identity map of the system's namespace: one line of the
// three numbers 0, 0 and 4294967295.
bool IsIdentityUidMap(const QByteArray& AUidMap);

// The folder IsSystemUserNamespace reads instead of /proc (tests); empty gives /proc back. Hands back the
// folder it replaces (empty for /proc).
QString SetProcFolder(const QString& AFolder);
