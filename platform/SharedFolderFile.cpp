#include "SharedFolderFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int AErrno)
{
    return QString::fromLocal8Bit(std::strerror(AErrno));
}

} // namespace

TRegularFileOpen OpenRegularFileForReading(QFile& AFile, const QString& AFileName, QString& AError)
{
    // Without waiting: opening a FIFO for reading otherwise blocks until a writer comes.
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all.
        const bool socket = errno == ENXIO;
        AError = socket ? QStringLiteral("not a regular file") : ErrnoText(errno);
        return socket ? TRegularFileOpen::NotRegular : TRegularFileOpen::Failed;
    }
    const auto failed = [&](const QString& AReason) {
        AError = AReason;
        ::close(fd);
        return TRegularFileOpen::Failed;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failed(ErrnoText(errno));
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        AError = QStringLiteral("not a regular file");
        return TRegularFileOpen::NotRegular;
    }
    // A regular file never makes a read wait; the flag goes so that the file reads as any other.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failed(ErrnoText(errno));
    if (!AFile.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return failed(AFile.errorString());
    return TRegularFileOpen::Opened;
}

bool RemoveFileName(const QString& AFileName, QString& AError)
{
    // unlink takes a link itself and never follows it.
    if (::unlink(QFile::encodeName(AFileName).constData()) == 0 || errno == ENOENT)
        return true;
    AError = ErrnoText(errno);
    return false;
}
