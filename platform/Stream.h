#pragma once
// The byte-stream model every binary format of the system is read and written through.
//
// A stream is a byte sequence with a position and a size. Read and Write move up to Count bytes and
// return how many they moved (never raising at the end of the data); ReadBuffer and WriteBuffer raise
// when fewer bytes move. Seek takes an offset from the beginning, the current position or the end and
// returns the new position. The typed values on top of this live in the framework (little-endian
// integers, texts, blocks); here are only the base, a growable memory stream and an unbuffered file stream.
#include "Exception.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class EStreamError : public Exception
{
public:
    using Exception::Exception;
};

class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// A file that cannot be created or opened.
class EFCreateError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream
{
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual qint64 Read(void* Buffer, qint64 Count) = 0;
    virtual qint64 Write(const void* Buffer, qint64 Count) = 0;
    virtual qint64 Seek(qint64 Offset, TSeekOrigin Origin) = 0;

    // The default asks Seek for the end and returns to the position.
    virtual qint64 Size();
    // Streams of fixed size raise EStreamError.
    virtual void SetSize(qint64 NewSize);

    qint64 Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(qint64 Pos) { Seek(Pos, TSeekOrigin::soBeginning); }

    // Raise EReadError "Stream read error" / EWriteError "Stream write error" on a short transfer.
    void ReadBuffer(void* Buffer, qint64 Count);
    void WriteBuffer(const void* Buffer, qint64 Count);

    // Copies Count bytes from Source's position into this stream; Count 0 copies the whole of Source
    // from its beginning. Returns the bytes copied; raises when Source ends early.
    qint64 CopyFrom(TStream& Source, qint64 Count);
};

// A stream over memory of its own that grows as it is written. The memory keeps the bytes of Size;
// bytes gained by SetSize are undefined (zero here, but callers must not rely on it).
class TMemoryStream : public TStream
{
public:
    qint64 Read(void* Buffer, qint64 Count) override;
    qint64 Write(const void* Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    qint64 Size() override { return FData.size(); }
    // Keeps the position unless it lies beyond the new end, then moves it there.
    void SetSize(qint64 NewSize) override;

    // Frees the memory; Size and Position become 0 (without passing through SetSize).
    void Clear();

    char* Memory() { return FData.data(); }
    const QByteArray& Bytes() const { return FData; }

    // The whole content of Source from its beginning, through SetSize; position 0 afterwards.
    void LoadFromStream(TStream& Source);
    void LoadFromFile(const QString& FileName);
    // The whole content, whatever the position.
    void SaveToStream(TStream& Dest);
    void SaveToFile(const QString& FileName);

private:
    QByteArray FData;
    qint64 FPosition = 0;
};

// File modes: one access mode, optionally or-ed with one sharing flag. The sharing flags are accepted and
// ignored (there are no mandatory share locks here); fmCreate creates or empties the file for reading and
// writing.
namespace FileMode {
constexpr quint16 fmOpenRead = 0x0000;
constexpr quint16 fmOpenWrite = 0x0001;
constexpr quint16 fmOpenReadWrite = 0x0002;
constexpr quint16 fmShareExclusive = 0x0010;
constexpr quint16 fmShareDenyWrite = 0x0020;
constexpr quint16 fmShareDenyRead = 0x0030;
constexpr quint16 fmShareDenyNone = 0x0040;
constexpr quint16 fmCreate = 0xFF00;
} // namespace FileMode

// An unbuffered stream over a file: every Read, Write and Seek is one system call. Opening failures raise
// EFCreateError / EFOpenError naming the file and the system's reason.
class TFileStream : public TStream
{
public:
    TFileStream(const QString& FileName, quint16 Mode);
    ~TFileStream() override;

    qint64 Read(void* Buffer, qint64 Count) override;
    qint64 Write(const void* Buffer, qint64 Count) override;
    // A position before the beginning raises EStreamError; beyond the end is allowed (a later write
    // fills the gap with zeros).
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    qint64 Size() override;
    // Keeps the position unless it lies beyond the new end, then moves it there.
    void SetSize(qint64 NewSize) override;

    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
    int FHandle = -1;
};
