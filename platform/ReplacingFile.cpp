/*
 * Writes a file under a temporary name beside its target and renames it into place once all bytes
 * are out. The order is Open, writes, Commit. A non-empty FTempName means that a temporary file is
 * still owed a rename or a removal, and Discard, also run by the destructor, acts on it.
 */
#include "ReplacingFile.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TReplacingFile::TReplacingFile(const QString& AFileName) : FFileName(AFileName) {}

TReplacingFile::~TReplacingFile()
{
    Discard();
}

bool TReplacingFile::Open()
{
    // Opening again drops an earlier file that was not committed.
    Discard();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The number is padded to eight hex digits: 0x1F for "a.csv" gives "a.csv.0000001f~".
        // Staying in the target's folder keeps the later rename within one directory.
        FTempName = FFileName + QStringLiteral(".%1~").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(FTempName);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            FError = QStringLiteral("Cannot create file '") + FTempName + QStringLiteral("': ") + ErrnoText();
            FTempName.clear();
            return false;
        }
        // From here the QFile closes the descriptor; only when it refuses must the descriptor be
        // closed by hand.
        if (!FFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            FError = FFile.errorString();
            ::unlink(path.constData());
            FTempName.clear();
            return false;
        }
        return true;
    }
    FError = QStringLiteral("Cannot create a new file beside '") + FFileName + u'\'';
    FTempName.clear();
    return false;
}

bool TReplacingFile::Commit()
{
    if (FTempName.isEmpty()) {
        FError = QStringLiteral("File '") + FFileName + QStringLiteral("' was not opened");
        return false;
    }
    // Buffered bytes may fail only at this flush, so it comes before the rename. The error text is
    // fetched before the close, which can reset it.
    const bool written = FFile.flush() && FFile.error() == QFileDevice::NoError;
    const QString writeError = FFile.errorString();
    FFile.close();
    if (!written) {
        FError = QStringLiteral("Cannot write file '") + FFileName + QStringLiteral("': ") + writeError;
        Discard();
        return false;
    }
    // rename replaces a link under the name itself; it never writes through it.
    if (::rename(QFile::encodeName(FTempName).constData(), QFile::encodeName(FFileName).constData()) != 0) {
        FError = QStringLiteral("Cannot rename '") + FTempName + QStringLiteral("' to '") + FFileName +
                 QStringLiteral("': ") + ErrnoText();
        Discard();
        return false;
    }
    // With the name cleared, the destructor leaves the finished file alone and a second Commit is
    // refused.
    FTempName.clear();
    return true;
}

void TReplacingFile::Discard()
{
    if (FFile.isOpen())
        FFile.close();
    if (!FTempName.isEmpty()) {
        ::unlink(QFile::encodeName(FTempName).constData());
        FTempName.clear();
    }
}
