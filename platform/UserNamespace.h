#pragma once
// Whether the process runs in the system's own user namespace. In a user namespace of its own (which any
// user may make: unshare --map-user, unshare -Urm) a process chooses the user id it sees for itself and,
// with a mount namespace beside it, what it sees under any path (a copy of its own bind-mounted over a
// folder of the administrator's). What it is shown there cannot be trusted for whom the process runs as,
// or for which files the system holds. The kernel tells the map of the process's user ids in
// /proc/self/uid_map: the system's namespace maps every id to itself ("0 0 4294967295").
#include <QByteArray>
#include <QString>

// True when the process runs in the system's user namespace: its uid map is the identity map, or the kernel
// knows no user namespaces (the folder of the map file is there, the file is not). A map that cannot be read
// (no /proc, a read error) gives false: what cannot be told is not trusted.
bool IsSystemUserNamespace();

// Whether AUidMap (the text of a uid_map file) is the identity map of the system's namespace: one line of the
// three numbers 0, 0 and 4294967295.
bool IsIdentityUidMap(const QByteArray& AUidMap);

// The file IsSystemUserNamespace reads instead of /proc/self/uid_map (tests); empty gives that file back.
// Hands back the file it replaces (empty for the system's).
QString SetUidMapFile(const QString& AFile);
