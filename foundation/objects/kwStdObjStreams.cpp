/*
 * Keeps logical sizes and positions apart from the storage behind them: a memory block whose
 * capacity can run ahead of its size, a file seen through one window of buffered bytes, and a
 * memory stream that reports changes. In the file stream reads and writes share the window from
 * FBufStart to FBufEnd, and SyncBuffer writes pending bytes before the window moves or a direct
 * transfer starts. The seeks here accept positions outside the content; the transfers check them.
 */
#include "objects/kwStdObjStreams.h"

#include "objects/kwStdObjStreamHelper.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <limits>

// ------------------------------------------------------------------------------------ TMemoryBuilderKW

namespace {

constexpr qint64 kBuilderStep = 8192;

} // namespace

TMemoryBuilderKW::TMemoryBuilderKW(void* AMemory, qint64 ASize)
{
    if (AMemory) {
        FMemory = static_cast<char*>(AMemory);
        FSize = ASize;
        FCapacity = ASize;
        FOwnMemory = false;
    } else {
        SetSize(ASize);
    }
}

TMemoryBuilderKW::~TMemoryBuilderKW()
{
    if (FOwnMemory)
        Clear();
}

void TMemoryBuilderKW::SetCapacity(qint64 NewCapacity)
{
    qint64 cap = NewCapacity;
    // Requests are rounded up to whole steps, 8193 giving 16384, unless the request equals the
    // current size: with size 100 and capacity 8192, SetSize(100) trims the block to 100 bytes.
    if (cap > 0 && cap != FSize) {
        if (cap > std::numeric_limits<qint64>::max() - kBuilderStep)
            throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
        cap = (cap + kBuilderStep - 1) / kBuilderStep * kBuilderStep;
    }
    if (cap == FCapacity)
        return;
    if (!FOwnMemory)
        throw Exception(QStringLiteral("The not owned memory cannot be reallocated"));
    if (cap <= 0) {
        std::free(FMemory);
        FMemory = nullptr;
        cap = 0;
    } else {
        // The result is held in p first, since a failed realloc leaves the old block valid and
        // FMemory must still point to it.
        void* p = std::realloc(FMemory, size_t(cap));
        if (!p)
            throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
        FMemory = static_cast<char*>(p);
    }
    FCapacity = cap;
}

void TMemoryBuilderKW::SetSize(qint64 NewSize)
{
    if (NewSize < 0)
        throw EStreamError(QStringLiteral("TMemoryBuilderKW.SetSize: negative size"));
    const qint64 pos = FPosition;
    // SetCapacity may throw, so size and position change after it. Bytes added by growing are left
    // unset.
    SetCapacity(NewSize);
    FSize = NewSize;
    if (pos > NewSize)
        FPosition = NewSize;
}

qint64 TMemoryBuilderKW::Read(void* Buffer, qint64 Count)
{
    if (FPosition < 0 || Count <= 0 || FPosition >= FSize)
        return 0;
    const qint64 n = qMin(Count, FSize - FPosition);
    std::memcpy(Buffer, FMemory + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint64 TMemoryBuilderKW::Write(const void* Buffer, qint64 Count)
{
    if (FPosition < 0 || Count <= 0)
        return 0;
    const qint64 end = FPosition + Count;
    if (end > FSize) {
        // Memory is grown first, since the gap to be zeroed may lie beyond the old block. With
        // size 10, position 15 and 5 bytes to write, offsets 10 to 14 become zero and the size
        // becomes 20.
        if (end > FCapacity)
            SetCapacity(end);
        if (FPosition > FSize) // a write beyond the end leaves zeros in between, not stale memory
            std::memset(FMemory + FSize, 0, size_t(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(FMemory + FPosition, Buffer, size_t(Count));
    FPosition = end;
    return Count;
}

qint64 TMemoryBuilderKW::Seek(qint64 Offset, TSeekOrigin Origin)
{
    switch (Origin) {
    case TSeekOrigin::soBeginning: FPosition = Offset; break;
    case TSeekOrigin::soCurrent: FPosition += Offset; break;
    case TSeekOrigin::soEnd: FPosition = FSize + Offset; break;
    }
    return FPosition;
}

void TMemoryBuilderKW::Clear()
{
    SetCapacity(0);
    FSize = 0;
    FPosition = 0;
}

void TMemoryBuilderKW::Extend(qint64 ALength)
{
    if (ALength > FCapacity)
        SetCapacity(ALength);
}

void TMemoryBuilderKW::Remove(qint64 AFrom, qint64 ALength)
{
    if (AFrom < 0 || ALength <= 0 || AFrom > FSize)
        return;
    ALength = qMin(ALength, FSize - AFrom);
    // The ranges can overlap, hence memmove. Removing 2 bytes at 1 from ABCDEF moves DEF down and
    // leaves ADEF; capacity and FPosition stay as they are.
    std::memmove(FMemory + AFrom, FMemory + AFrom + ALength, size_t(FSize - AFrom - ALength));
    FSize -= ALength;
}

void TMemoryBuilderKW::Fill(qint64 ALength, char ACh)
{
    if (ALength == -1 || ALength > FSize)
        ALength = FSize;
    if (ALength > 0)
        std::memset(FMemory, ACh, size_t(ALength));
}

QByteArray TMemoryBuilderKW::TransferHMemory()
{
    QByteArray copy(FMemory, FSize);
    FPosition = FSize;
    return copy;
}

QString TMemoryBuilderKW::ToString() const
{
    // An odd last byte is ignored. The bytes 61 00 62 00 00 00 63 00 give "ab", as the text is cut
    // at the first zero unit.
    QString s(FSize / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(FMemory, s.size(), s.data());
    const qsizetype zero = s.indexOf(QChar(0));
    if (zero >= 0)
        s.truncate(zero);
    return s;
}

// ------------------------------------------------------------------------------- TBufferedFileStreamKW

TBufferedFileStreamKW::TBufferedFileStreamKW(const QString& FileName, quint16 Mode, quint16 AStreamBufferSize)
    : TFileStream(FileName, Mode), FBuffer(new char[AStreamBufferSize]), FStreamBufferSize(AStreamBufferSize)
{
    // FFileSize must be set before SyncBuffer, which compares the position with it to decide
    // whether there is anything to load.
    FFileSize = TFileStream::Size();
    SyncBuffer(true);
}

TBufferedFileStreamKW::~TBufferedFileStreamKW()
{
    try {
        Flush();
    } catch (...) { // a destructor cannot report it; callers that care call Flush
    }
}

void TBufferedFileStreamKW::FileSeek(qint64 APos)
{
    if (APos == FFilePos)
        return;
    // Marked unknown first: if the seek throws, the next call seeks again instead of relying on an
    // old position.
    FFilePos = -1;
    FFilePos = TFileStream::Seek(APos, TSeekOrigin::soBeginning);
}

void TBufferedFileStreamKW::Flush()
{
    if (!FModified)
        return;
    // The whole window goes out, unchanged bytes included. After a short write the exception comes
    // before FModified is cleared, so a later Flush tries the window again.
    FileSeek(FBufStart);
    const qint64 len = FBufEnd - FBufStart;
    const qint64 n = TFileStream::Write(FBuffer.get(), len);
    FFilePos = FBufStart + n;
    if (n != len)
        throw EWriteError(QStringLiteral("Cannot write to file \"%1\"").arg(FileName()));
    FFileSize = qMax(FFileSize, FBufEnd);
    FModified = false;
}

// The window restarts at the position in both cases, so it never holds bytes that are not the file's.
// Past the file's end there is nothing to read: a file written from start to end costs one system call
// per window.
void TBufferedFileStreamKW::SyncBuffer(bool Refill)
{
    // Flush needs the old window bounds, so it comes before they are reset.
    Flush();
    FBufStart = FPos;
    FBufEnd = FPos;
    if (Refill && FPos < FFileSize) {
        FileSeek(FPos);
        const qint64 n = TFileStream::Read(FBuffer.get(), FStreamBufferSize);
        FFilePos = FPos + n;
        FBufEnd += n;
    }
}

qint64 TBufferedFileStreamKW::Read(void* Buffer, qint64 Count)
{
    if (Count <= 0 || FPos < 0)
        return 0;
    qint64 n;
    if (Count < FStreamBufferSize) {
        // A request not wholly inside the window reloads it from FPos, even if its first bytes
        // were buffered. What is still missing after that lies past what the file delivered, so n
        // comes out short or 0.
        if (FPos < FBufStart || FPos + Count > FBufEnd)
            SyncBuffer(true);
        n = qMin(Count, FBufEnd - FPos);
        std::memcpy(Buffer, FBuffer.get() + (FPos - FBufStart), size_t(n));
    } else {
        // Pending bytes must reach the file before it is read directly, or the caller would get
        // the old content.
        SyncBuffer(false);
        FileSeek(FPos);
        n = TFileStream::Read(Buffer, Count);
        FFilePos = FPos + n;
    }
    FPos += n;
    return n;
}

qint64 TBufferedFileStreamKW::Write(const void* Buffer, qint64 Count)
{
    if (Count <= 0 || FPos < 0)
        return 0;
    if (Count < FStreamBufferSize) {
        // A position past the buffer's valid bytes reloads the window too: the gap would otherwise be
        // written back to the file with whatever the buffer held there.
        if (FPos < FBufStart || FPos > FBufEnd || FPos + Count > FBufStart + FStreamBufferSize)
            SyncBuffer(true);
        std::memcpy(FBuffer.get() + (FPos - FBufStart), Buffer, size_t(Count));
        FModified = true;
        FPos += Count;
        FBufEnd = qMax(FBufEnd, FPos);
        return Count;
    }
    // Emptying the window first keeps older pending bytes from being flushed over the ones written
    // here, and later reads from finding stale ones.
    SyncBuffer(false);
    FileSeek(FPos);
    const qint64 n = TFileStream::Write(Buffer, Count);
    FFilePos = FPos + n;
    FPos += n;
    FFileSize = qMax(FFileSize, FPos);
    return n;
}

qint64 TBufferedFileStreamKW::Seek(qint64 Offset, TSeekOrigin Origin)
{
    switch (Origin) {
    case TSeekOrigin::soBeginning: FPos = Offset; break;
    case TSeekOrigin::soCurrent: FPos += Offset; break;
    case TSeekOrigin::soEnd: FPos = Size() + Offset; break;
    default:
        throw Exception(
            QStringLiteral("Internal Error\r\nTBufferedFileStreamKW.Seek: this code segment should never be used."));
    }
    return FPos;
}

qint64 TBufferedFileStreamKW::Size() { return qMax(FFileSize, FBufEnd); }

void TBufferedFileStreamKW::SetSize(qint64 NewSize)
{
    // Pulled back before the window restarts at FPos; otherwise FBufEnd would lie past the new end
    // and Size would report it.
    if (NewSize >= 0 && FPos > NewSize)
        FPos = NewSize;
    SyncBuffer(false);
    FFilePos = -1;
    TFileStream::SetSize(NewSize);
    FFileSize = NewSize;
}

// ------------------------------------------------------------------------------------- TMemoryStreamKW

qint64 TMemoryStreamKW::Write(const void* Buffer, qint64 Count)
{
    const qint64 n = TMemoryStream::Write(Buffer, Count);
    DoModified();
    return n;
}

void TMemoryStreamKW::SetSize(qint64 NewSize)
{
    const qint64 old = Size();
    TMemoryStream::SetSize(NewSize);
    if (old != NewSize)
        DoModified();
}

void TMemoryStreamKW::Clear()
{
    const bool wasEmpty = Size() == 0;
    TMemoryStream::Clear();
    if (!wasEmpty)
        DoModified();
}

void TMemoryStreamKW::DoModified()
{
    if (FOnModified)
        FOnModified(this);
}

bool TMemoryStreamKW::ModifiedToStream(TStream& oStream)
{
    constexpr qint64 block = 4096;
    qint64 saved = -1;
    bool differs = true;
    try {
        const qint64 size = Size();
        if (size != oStream.Size())
            return true;
        if (size == 0)
            return false;
        saved = oStream.Position();
        oStream.SetPosition(0);
        TStreamHelperKW other(oStream);
        QByteArray buf(block, Qt::Uninitialized);
        differs = false;
        for (qint64 off = 0; off < size && !differs; off += block) {
            // The last block may be shorter: 10000 bytes compare as 4096, 4096 and 1808. A short
            // read counts as a difference, and memcmp is then skipped because the rest of buf did
            // not come from this read.
            const qint32 n = qint32(qMin(block, size - off));
            differs = other.ReadDynArrayBlock(buf, n, false) != n
                      || std::memcmp(Bytes().constData() + off, buf.constData(), size_t(n)) != 0;
        }
    } catch (...) {
        differs = true;
    }
    // Placed after the first try block, so the position is restored after a read error too; a
    // failure here does not change the answer.
    if (saved >= 0) {
        try {
            oStream.SetPosition(saved);
        } catch (...) {
        }
    }
    return differs;
}
