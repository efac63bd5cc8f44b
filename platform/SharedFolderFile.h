#pragma once
// Files taken by name from a folder that other users may write to as well (a shared extract folder): what
// lies under a name there may be a symbolic link, a FIFO or a device someone planted. Reading such a name
// must not wait for ever on a FIFO or read a device without end, and clearing a name must take the name
// itself, never what a link under it points to (TReplacingFile writes such names).
#include <QFile>
#include <QString>

enum class TRegularFileOpen { Opened, NotRegular, Failed };

// Opens AFileName into AFile for reading when it is a regular file (a link is followed to one). Anything
// else (a FIFO, a device, a folder) gives NotRegular without waiting on it; Failed gives the reason in AError.
// The file is read without waiting: a regular file whose read would wait (one a kernel interface stands
// behind, as /proc/kmsg) fails the read at once, so every read must be checked (ReadFailed), never taken for
// the file's end.
TRegularFileOpen OpenRegularFileForReading(QFile& AFile, const QString& AFileName, QString& AError);
// Whether a read of AFile failed (a read that would wait among them); ReadFailureText gives the reason.
bool ReadFailed(const QFile& AFile);
QString ReadFailureText(const QFile& AFile);

// Removes whatever lies under AFileName (a file, a symbolic link itself, dangling or not, a FIFO), never
// the target of a link; nothing under the name is no failure. False with the reason in AError when the
// name cannot go (a folder).
bool RemoveFileName(const QString& AFileName, QString& AError);
