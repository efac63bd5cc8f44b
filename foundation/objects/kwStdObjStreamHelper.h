#pragma once
// Typed reading and writing on any TStream: the building blocks of every binary format of the system.
//
//     TStreamHelperKW S(stream);
//     S.WriteInteger(42);               // 2A 00 00 00
//     S.WriteUTF8(QStringLiteral("ab")); // 02 00 00 00 61 62
//     ...
//     stream.SetPosition(0);
//     const qint32 n = S.ReadIntegerValue();
//     QString text;
//     S.ReadUTF8(text);
//
// Layout: numbers little-endian, no alignment or padding. "Ansi" texts are Windows-1252 bytes: the
// QByteArray forms move the bytes as they are, the QString forms convert. UTF-8 texts carry no byte order
// mark; UTF-16 texts are UTF-16LE code units.
//
// Every operation acts at the stream's position and advances it by the bytes moved. Writes raise
// (EWriteError) when the stream takes fewer bytes. Reads of numbers do not raise at the end of the stream:
// a variable keeps the bytes that were not there, a value-returning read assembles the missing bytes as
// zeros. Reads driven by a length - a stored prefix, a fixed field's length byte or a count the caller
// passes - raise an Exception naming the operation when the length exceeds the bytes left in the stream,
// the field or the caller's buffer, so a damaged file can neither force a huge allocation nor move the
// position backwards nor overrun a buffer.
#include "Stream.h"
#include "utils/kwDateTime.h"

#include <QByteArray>
#include <QString>

#include <array>

// The 10-byte x87 extended format: 64-bit mantissa with explicit integer bit, then 15-bit biased exponent
// and the sign in the top bit. Every double converts exactly; the way back rounds to nearest (overflow
// gives infinity, values below the double range become denormals or zero).
std::array<uchar, 10> DoubleToExtended(double Value);
double ExtendedToDouble(const uchar* Bytes);

class TStreamHelperKW
{
public:
    explicit TStreamHelperKW(TStream& AStream) : FStream(AStream) {}

    TStream& Stream() const { return FStream; }

    void WriteByte(quint8 Value);
    void ReadByte(quint8& Value);
    quint8 ReadByteValue();
    void WriteAnsiChar(char Value);

    // 1 byte: 1 for true, 0 for false; any non-zero byte reads as true.
    void WriteBoolean(bool Value);
    void ReadBoolean(bool& Value);
    bool ReadBooleanValue();

    void WriteWord(quint16 Value);
    void ReadWord(quint16& Value);
    quint16 ReadWordValue();

    void WriteInteger(qint32 Value);
    void ReadInteger(qint32& Value);
    qint32 ReadIntegerValue();

    void WriteInt64(qint64 Value);
    void ReadInt64(qint64& Value);
    qint64 ReadInt64Value();

    void WriteDouble(double Value);
    void ReadDouble(double& Value);
    double ReadDoubleValue();

    // 10 bytes (see DoubleToExtended).
    void WriteExtended(double Value);
    void ReadExtended(double& Value);
    double ReadExtendedValue();

    // Days since 1899-12-30 00:00 as an 8-byte double, the time of day as the fraction.
    void WriteDateTime(TDateTime Value);
    void ReadDateTime(TDateTime& Value);
    TDateTime ReadDateTimeValue();

    // 32-bit byte count L, then L bytes (only the count for an empty text). Reading: L <= 0 gives an
    // empty text. ReadAnsi is the same as ReadAnsiString; its QString form converts from the code page.
    void WriteAnsiString(const QByteArray& S);
    void ReadAnsiString(QByteArray& S);
    void ReadAnsi(QByteArray& S);
    void ReadAnsi(QString& S);
    void WriteStringAsAnsi(const QString& S);
    void ReadStringAsAnsi(QString& S);

    // The bytes only. Count <= 0 reads an empty text.
    void WriteAnsiStringNoLen(const QByteArray& S);
    void WriteAnsiStringNoLen(const QString& S);
    void ReadAnsiStringNoLen(qint32 Count, QByteArray& S);
    void ReadAnsiStringNoLen(qint32 Count, QString& S);

    // UTF-8 with a 32-bit byte count; WriteUTF8 / ReadUTF8 are the same operations.
    void WriteUTF8String(const QString& S);
    void WriteUTF8(const QString& S);
    void ReadUTF8String(QString& S);
    void ReadUTF8(QString& S);
    void WriteUTF8StringNoLen(const QString& S);
    void ReadUTF8StringNoLen(qint32 Count, QString& S);

    // UTF-16LE code units, 2 bytes each, no length; Count is in code units.
    void WriteUnicodeStringNoLen(const QString& S);
    void ReadUnicodeStringNoLen(qint32 Count, QString& S);
    void WriteWideStringNoLen(const QString& S);

    // A field of 1 + Size characters' bytes: length byte L, L characters, Size - L zero characters.
    // Size is at most 255. Reading always ends 1 + Size characters after the field's start.
    void WriteFixedLenAnsiString(const QByteArray& S, int Size);
    void WriteFixedLenAnsiString(const QString& S, int Size);
    void ReadFixedLenAnsiString(int Size, QByteArray& S);
    void ReadFixedLenAnsiString(int Size, QString& S);
    void WriteFixedLenUnicodeString(const QString& S, int Size);
    void ReadFixedLenUnicodeString(int Size, QString& S);

    // With WithLength a 32-bit count precedes the bytes. Both return the bytes moved, the 4 length bytes
    // included. ReadBlock with WithLength reads the stored count, which must not exceed Count (the
    // buffer's capacity); a negative stored count reads nothing.
    qint32 WriteBlock(const void* Buffer, qint32 Count, bool WithLength);
    qint32 ReadBlock(void* Buffer, qint32 Count, bool WithLength);
    // As ReadBlock into Buffer's bytes; Count -1 means Buffer's size. Buffer is never resized, and neither
    // Count nor a stored count may exceed its size.
    qint32 ReadDynArrayBlock(QByteArray& Buffer, qint32 Count, bool WithLength);

    // Raw bytes; ReadBytes returns the bytes read.
    void WriteBytes(const void* Buffer, qint64 Count);
    qint64 ReadBytes(void* Buffer, qint64 Count);

private:
    template <class T>
    void Put(T Value);
    template <class T>
    void Get(T& Value);
    qint32 ReadLength();
    void CheckLeft(const char* Op, qint64 Needed);
    QByteArray ReadCounted(const char* Op, qint64 Count);
    QByteArray ReadPrefixed(const char* Op);
    void WriteFixed(const char* Op, const QByteArray& Bytes, int Len, int Size, int CharSize);
    QByteArray ReadFixed(const char* Op, int Size, int CharSize);

    TStream& FStream;
};
