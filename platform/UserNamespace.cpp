#include "UserNamespace.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <utility>

namespace {

QString& UidMapFile()
{
    static QString file;
    return file;
}

} // namespace

bool IsIdentityUidMap(const QByteArray& AUidMap)
{
    const QList<QByteArray> fields = AUidMap.simplified().split(' ');
    return fields == QList<QByteArray>{"0", "0", "4294967295"};
}

bool IsSystemUserNamespace()
{
    const QString name = UidMapFile().isEmpty() ? QStringLiteral("/proc/self/uid_map") : UidMapFile();
    QFile file(name);
    if (!file.exists())
        return QFileInfo(QFileInfo(name).absolutePath()).isDir();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The kernel's file tells no size: read until its end.
    const QByteArray text = file.readAll();
    return file.error() == QFileDevice::NoError && IsIdentityUidMap(text);
}

QString SetUidMapFile(const QString& AFile)
{
    return std::exchange(UidMapFile(), AFile);
}
