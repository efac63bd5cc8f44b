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
    // The flag stays: an ordinary file never makes a read wait, but a regular file that a kernel interface
    // stands behind may (/proc/kmsg, for root); its read then fails at once with EAGAIN, which the reader
    // takes for an error.
    if (!AFile.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return failed(AFile.errorString());
    return TRegularFileOpen::Opened;
}

QString ReadFailureText(const QFile& AFile)
{
    // Qt words the error of the read as the C library does.
    if (AFile.errorString() == ErrnoText(EAGAIN) || AFile.errorString() == ErrnoText(EWOULDBLOCK))
        return QStringLiteral("reading it would wait (it is no ordinary file)");
    return AFile.errorString();
}

bool ReadFailed(const QFile& AFile)
{
    return AFile.error() != QFileDevice::NoError;
}

bool RemoveFileName(const QString& AFileName, QString& AError)
{
    // unlink takes a link itself and never follows it.
    if (::unlink(QFile::encodeName(AFileName).constData()) == 0 || errno == ENOENT)
        return true;
    AError = ErrnoText(errno);
    return false;
}
