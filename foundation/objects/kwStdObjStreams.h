#pragma once
// The framework's stream classes: a memory builder over own or borrowed memory, a file stream with a read
// and write buffer of its own (base of the meta-file and export-file streams), and a memory stream that
// reports every change.
#include "Stream.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// A stream over memory. Own memory (created with a null pointer) grows and shrinks in 8 KiB steps;
// borrowed memory is read and overwritten in place but never reallocated nor freed, and its owner keeps
// it alive while the builder lives. Seek does not clamp: Read at a position outside the content gives 0
// bytes, Write at a position before the beginning writes nothing.
class TMemoryBuilderKW : public TStream
{
public:
    // AMemory not null: borrows ASize bytes (Size = Capacity = ASize). Null: owns memory of ASize bytes,
    // content undefined.
    explicit TMemoryBuilderKW(void* AMemory = nullptr, qint64 ASize = 0);
    ~TMemoryBuilderKW() override;

    void* Memory() const { return FMemory; }
    qint64 Capacity() const { return FCapacity; }
    bool OwnMemory() const { return FOwnMemory; }

    qint64 Read(void* Buffer, qint64 Count) override;
    // Writing past the end of borrowed memory raises "The not owned memory cannot be reallocated".
    qint64 Write(const void* Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    qint64 Size() override { return FSize; }
    // The capacity follows NewSize (setting the current size again trims the capacity to it); a position
    // beyond the new end moves to the end.
    void SetSize(qint64 NewSize) override;

    // Frees own memory; Size and Position become 0.
    void Clear();
    // Grows the capacity to at least ALength bytes; Size and content unchanged.
    void Extend(qint64 ALength);
    // Deletes ALength bytes at AFrom (cut at the end), moving the rest down; nothing when AFrom > Size.
    void Remove(qint64 AFrom, qint64 ALength);
    // Sets the first ALength bytes (from offset 0; -1 or more than Size: all) to ACh.
    void Fill(qint64 ALength, char ACh);
    // A copy of the whole content, for handing to the clipboard; the position ends at Size.
    QByteArray TransferHMemory();
    // The content as zero-terminated UTF-16 text; it ends at Size when there is no zero character.
    QString ToString() const;

private:
    void SetCapacity(qint64 NewCapacity);

    char* FMemory = nullptr;
    qint64 FSize = 0;
    qint64 FPosition = 0;
    qint64 FCapacity = 0;
    bool FOwnMemory = true;
};

// A file stream that moves small values through a buffer, so that a file of many one- to eight-byte
// values costs one file operation per buffer instead of one per value. Transfers at least as large as the
// buffer go straight to the file. Seek only moves the logical position. Written bytes may stay in the
// buffer until the window moves, a direct transfer happens, Flush is called or the stream is destroyed;
// call Flush to learn of a failing write, the destructor cannot report it.
class TBufferedFileStreamKW : public TFileStream
{
public:
    TBufferedFileStreamKW(const QString& FileName, quint16 Mode, quint16 AStreamBufferSize = 8192);
    ~TBufferedFileStreamKW() override;

    qint64 Read(void* Buffer, qint64 Count) override;
    qint64 Write(const void* Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    // Includes bytes written but still in the buffer.
    qint64 Size() override;
    void SetSize(qint64 NewSize) override;

    // Writes pending bytes to the file; raises EWriteError when the file takes fewer.
    void Flush();

protected:
    // For subclasses that move many small values: the ACount bytes at the position when the buffer holds
    // them already (TakeBuffered) or has room for them (PutBuffered), the position moving past them; null
    // when not, and the caller goes through Read or Write instead. Saves a call and a copy per value.
    const char* TakeBuffered(qint64 ACount)
    {
        if (FPos < FBufStart || FPos + ACount > FBufEnd)
            return nullptr;
        const char* p = FBuffer.get() + (FPos - FBufStart);
        FPos += ACount;
        return p;
    }
    char* PutBuffered(qint64 ACount)
    {
        if (FPos < FBufStart || FPos > FBufEnd || FPos + ACount > FBufStart + FStreamBufferSize)
            return nullptr;
        char* p = FBuffer.get() + (FPos - FBufStart);
        FModified = true;
        FPos += ACount;
        FBufEnd = qMax(FBufEnd, FPos);
        return p;
    }

private:
    void SyncBuffer(bool Refill);
    void FileSeek(qint64 APos);

    bool FModified = false;
    std::unique_ptr<char[]> FBuffer;
    quint16 FStreamBufferSize;
    qint64 FPos = 0;
    qint64 FBufStart = 0;
    qint64 FBufEnd = 0;
    qint64 FFileSize = 0; // the file's size as stored, kept so Size needs no system call
    qint64 FFilePos = -1; // the file's own position, -1 when not known: saves seeks that would not move it
};

// A memory stream that calls OnModified on every Write (also of 0 bytes), on a size change and on clearing
// a non-empty stream. Loading it from a file or stream passes through SetSize.
class TMemoryStreamKW : public TMemoryStream
{
public:
    using TModifiedEvent = std::function<void(TMemoryStreamKW* Sender)>;

    qint64 Write(const void* Buffer, qint64 Count) override;
    void SetSize(qint64 NewSize) override;
    void Clear();

    // True when the content differs from the whole content of oStream (another size, another byte, or an
    // error while reading it); oStream's position is restored.
    bool ModifiedToStream(TStream& oStream);

    const TModifiedEvent& OnModified() const { return FOnModified; }
    void SetOnModified(TModifiedEvent Value) { FOnModified = std::move(Value); }

private:
    void DoModified();

    TModifiedEvent FOnModified;
};
