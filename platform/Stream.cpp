/*
 * Moves bytes between memory, files and other streams through one interface. Read and Write may
 * move fewer bytes than asked and say how many; ReadBuffer, WriteBuffer and CopyFrom build on them
 * and throw when the count falls short. The memory stream keeps its own position beside its bytes,
 * while the file stream leaves the position to the system's handle. Loading and saving a memory
 * stream by file name goes through a short-lived TFileStream, so a file that cannot be opened
 * surfaces as that class's exception.
 */
#include "Stream.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------- TStream

qint64 TStream::Size()
{
    // The position is noted first and restored last, so asking for the size leaves a reader where
    // it was.
    const qint64 pos = Seek(0, TSeekOrigin::soCurrent);
    const qint64 end = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return end;
}

void TStream::SetSize(qint64)
{
    throw EStreamError(QStringLiteral("Stream size cannot be changed"));
}

void TStream::ReadBuffer(void* Buffer, qint64 Count)
{
    // A count of zero never reaches Read. After a short read the position is not put back: the
    // bytes that did arrive are consumed.
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* Buffer, qint64 Count)
{
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

qint64 TStream::CopyFrom(TStream& Source, qint64 Count)
{
    // Zero means the whole source from its start; another count copies from the source's present
    // position.
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    constexpr qint64 chunk = 64 * 1024;
    QByteArray buf(qMin(Count, chunk), Qt::Uninitialized);
    qint64 left = Count;
    // 150000 bytes go in steps of 65536, 65536 and 18928. A failure in the middle throws and
    // leaves the earlier steps written.
    while (left > 0) {
        const qint64 n = qMin(left, chunk);
        Source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.constData(), n);
        left -= n;
    }
    return Count;
}

// ---------------------------------------------------------------------------------------- TMemoryStream

qint64 TMemoryStream::Read(void* Buffer, qint64 Count)
{
    // Seek accepts positions outside the data, so they are caught here and read as the end.
    if (FPosition < 0 || Count <= 0 || FPosition >= FData.size())
        return 0;
    const qint64 n = qMin(Count, FData.size() - FPosition);
    std::memcpy(Buffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint64 TMemoryStream::Write(const void* Buffer, qint64 Count)
{
    if (FPosition < 0 || Count <= 0)
        return 0;
    const qint64 end = FPosition + Count;
    // Writing past the end fills the gap with zeros: 3 bytes at position 10 of a 4-byte stream
    // give 13 bytes, of which 4 to 9 are zero.
    if (end > FData.size()) {
        // At least doubling the capacity keeps a long run of small writes from copying the whole
        // content each time.
        if (end > FData.capacity())
            FData.reserve(qMax(end, FData.capacity() * 2));
        FData.resize(end, '\0');
    }
    std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
    FPosition = end;
    return Count;
}

qint64 TMemoryStream::Seek(qint64 Offset, TSeekOrigin Origin)
{
    // Nothing is clamped: soEnd with -4 stands before the last four bytes, and a larger step back
    // than the size gives a negative position, at which Read and Write move nothing.
    switch (Origin) {
    case TSeekOrigin::soBeginning: FPosition = Offset; break;
    case TSeekOrigin::soCurrent: FPosition += Offset; break;
    case TSeekOrigin::soEnd: FPosition = FData.size() + Offset; break;
    }
    return FPosition;
}

void TMemoryStream::SetSize(qint64 NewSize)
{
    if (NewSize < 0)
        throw EStreamError(QStringLiteral("TMemoryStream.SetSize: negative size"));
    FData.resize(NewSize, '\0');
    if (FPosition > NewSize)
        FPosition = NewSize;
}

void TMemoryStream::Clear()
{
    // Assigning a new array lets go of the storage as well, not just the length.
    FData = QByteArray();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Source)
{
    // Rewinding comes first because ReadBuffer starts at the source's position. The target is
    // resized before the read, so a read that throws does not bring back its old content.
    Source.SetPosition(0);
    const qint64 n = Source.Size();
    SetSize(n);
    if (n > 0)
        Source.ReadBuffer(FData.data(), n);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString& FileName)
{
    TFileStream file(FileName, FileMode::fmOpenRead | FileMode::fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& Dest)
{
    // Writes the whole content whatever the position, and leaves the position as it is.
    Dest.WriteBuffer(FData.constData(), FData.size());
}

void TMemoryStream::SaveToFile(const QString& FileName)
{
    TFileStream file(FileName, FileMode::fmCreate);
    SaveToStream(file);
}

// ------------------------------------------------------------------------------------------ TFileStream

namespace {

// errno lasts only until a later call changes it, so this must be asked directly after the failing
// call.
QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

TFileStream::TFileStream(const QString& FileName, quint16 Mode) : FFileName(FileName)
{
    const QByteArray path = QFile::encodeName(FileName);
    // Creation is compared as a whole value before the access bits are singled out below. It
    // empties an existing file and opens it for reading too.
    if (Mode == FileMode::fmCreate) {
        FHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, SystemReason()));
        return;
    }
    int flags = O_RDONLY;
    switch (Mode & 0x0003) {
    case FileMode::fmOpenWrite: flags = O_WRONLY; break;
    case FileMode::fmOpenReadWrite: flags = O_RDWR; break;
    default: break;
    }
    FHandle = ::open(path.constData(), flags | O_CLOEXEC);
    if (FHandle < 0)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, SystemReason()));
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

namespace {

// Repeats a read or write system call until Count bytes moved, the end is reached or it fails.
template <class Buf, class Call>
qint64 TransferAll(Buf* Buffer, qint64 Count, Call call)
{
    // A signal that interrupts the call only causes another try. An error after some bytes still
    // returns the bytes moved, and one at the start returns 0, never a negative number; ReadBuffer
    // and WriteBuffer turn the shortfall into an exception.
    qint64 done = 0;
    while (done < Count) {
        const ssize_t n = call(Buffer + done, size_t(Count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

qint64 TFileStream::Read(void* Buffer, qint64 Count)
{
    return TransferAll(static_cast<char*>(Buffer), Count, [this](char* p, size_t n) { return ::read(FHandle, p, n); });
}

qint64 TFileStream::Write(const void* Buffer, qint64 Count)
{
    return TransferAll(static_cast<const char*>(Buffer), Count,
                       [this](const char* p, size_t n) { return ::write(FHandle, p, n); });
}

qint64 TFileStream::Seek(qint64 Offset, TSeekOrigin Origin)
{
    int whence = SEEK_SET;
    if (Origin == TSeekOrigin::soCurrent)
        whence = SEEK_CUR;
    else if (Origin == TSeekOrigin::soEnd)
        whence = SEEK_END;
    // Unlike the memory stream, a position before the start is refused by the system and throws.
    const off_t pos = ::lseek(FHandle, off_t(Offset), whence);
    if (pos < 0)
        throw EStreamError(QStringLiteral("Cannot seek in file \"%1\". %2").arg(FFileName, SystemReason()));
    return pos;
}

qint64 TFileStream::Size()
{
    // Asks the system directly, so the file position does not move.
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        throw EStreamError(QStringLiteral("Cannot get the size of file \"%1\". %2").arg(FFileName, SystemReason()));
    return st.st_size;
}

void TFileStream::SetSize(qint64 NewSize)
{
    if (NewSize < 0)
        throw EStreamError(QStringLiteral("TFileStream.SetSize: negative size"));
    // ftruncate does not move the position. One beyond the new end is pulled back, or the next
    // write would leave a gap of zeros: cut to 40 bytes, position 100 becomes 40 and position 10
    // stays.
    const qint64 pos = TFileStream::Seek(0, TSeekOrigin::soCurrent);
    if (::ftruncate(FHandle, off_t(NewSize)) != 0)
        throw EStreamError(QStringLiteral("Cannot set the size of file \"%1\". %2").arg(FFileName, SystemReason()));
    if (pos > NewSize)
        TFileStream::Seek(NewSize, TSeekOrigin::soBeginning);
}
