/*
 * Turns typed values into little-endian bytes on a borrowed TStream and back. Numbers pass through
 * Put and Get; texts are first encoded to a byte array and then written with a 32-bit count, bare,
 * or in a fixed-size field. Text reads end in ReadCounted, which checks the wanted count against
 * the bytes left before it allocates, and are decoded afterwards. The object keeps nothing but the
 * stream reference, so reads must repeat the order and widths of the writes.
 */
#include "objects/kwStdObjStreamHelper.h"

#include "AnsiCodePage.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

// ------------------------------------------------------------------------------------- 10-byte Extended

std::array<uchar, 10> DoubleToExtended(double Value)
{
    std::array<uchar, 10> b{};
    // signbit also sees the sign of -0.0, which a comparison with zero would miss; zero itself
    // falls through the branches below with mantissa and exponent 0.
    quint16 signExp = std::signbit(Value) ? 0x8000 : 0;
    quint64 mant = 0;
    if (std::isnan(Value)) {
        signExp |= 0x7FFF;
        mant = 0xC000000000000000ULL;
    } else if (std::isinf(Value)) {
        signExp |= 0x7FFF;
        mant = 0x8000000000000000ULL;
    } else if (Value != 0) {
        // frexp gives a mantissa below 1, so scaling by 2^64 fits the 64 bits and sets the
        // explicit integer bit. The format counts from [1, 2), hence e - 1. For 1.0: m = 0.5 and e
        // = 1, mantissa 0x8000000000000000, exponent field 16383.
        int e = 0;
        const double m = std::frexp(std::fabs(Value), &e); // |Value| = m * 2^e, m in [0.5, 1)
        mant = quint64(std::ldexp(m, 64));
        signExp |= quint16(e - 1 + 16383);
    }
    qToLittleEndian(mant, b.data());
    qToLittleEndian(signExp, b.data() + 8);
    return b;
}

double ExtendedToDouble(const uchar* Bytes)
{
    const quint64 mant = qFromLittleEndian<quint64>(Bytes);
    const quint16 signExp = qFromLittleEndian<quint16>(Bytes + 8);
    const bool negative = signExp & 0x8000;
    const int exp = signExp & 0x7FFF;
    double v;
    // With an all-ones exponent the shift drops the explicit integer bit, so only the fraction
    // separates infinity from NaN. Otherwise the mantissa is an integer with 63 bits below its
    // point, which the extra -63 undoes: 2^63 with exponent 16383 gives 2^63 * 2^-63 = 1. Exponent
    // 0 scales like exponent 1, as denormals do.
    if (exp == 0x7FFF)
        v = (mant << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else
        v = std::ldexp(double(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    return negative ? -v : v;
}

// ------------------------------------------------------------------------------------------ primitives

template <class T>
void TStreamHelperKW::Put(T Value)
{
    uchar b[sizeof(T)];
    qToLittleEndian(Value, b);
    FStream.WriteBuffer(b, sizeof(T));
}

// Preloading b with the variable's own bytes makes a short read blend old and new: if Value is
// 0x11223344 and just the byte AA is left, the result is 0x112233AA. Callers that want zeros
// instead start from a zeroed variable.
template <class T>
void TStreamHelperKW::Get(T& Value)
{
    uchar b[sizeof(T)];
    qToLittleEndian(Value, b); // bytes missing at the end of the stream keep the variable's own
    FStream.Read(b, sizeof(T));
    Value = qFromLittleEndian<T>(b);
}

void TStreamHelperKW::WriteByte(quint8 Value) { FStream.WriteBuffer(&Value, 1); }
void TStreamHelperKW::ReadByte(quint8& Value) { FStream.Read(&Value, 1); }
quint8 TStreamHelperKW::ReadByteValue()
{
    quint8 v = 0;
    ReadByte(v);
    return v;
}
void TStreamHelperKW::WriteAnsiChar(char Value) { FStream.WriteBuffer(&Value, 1); }

void TStreamHelperKW::WriteBoolean(bool Value) { WriteByte(Value ? 1 : 0); }
void TStreamHelperKW::ReadBoolean(bool& Value)
{
    quint8 b = Value ? 1 : 0;
    ReadByte(b);
    Value = b != 0;
}
bool TStreamHelperKW::ReadBooleanValue() { return ReadByteValue() != 0; }

void TStreamHelperKW::WriteWord(quint16 Value) { Put(Value); }
void TStreamHelperKW::ReadWord(quint16& Value) { Get(Value); }
quint16 TStreamHelperKW::ReadWordValue()
{
    quint16 v = 0;
    Get(v);
    return v;
}

void TStreamHelperKW::WriteInteger(qint32 Value) { Put(Value); }
void TStreamHelperKW::ReadInteger(qint32& Value) { Get(Value); }
qint32 TStreamHelperKW::ReadIntegerValue()
{
    qint32 v = 0;
    Get(v);
    return v;
}

void TStreamHelperKW::WriteInt64(qint64 Value) { Put(Value); }
void TStreamHelperKW::ReadInt64(qint64& Value) { Get(Value); }
qint64 TStreamHelperKW::ReadInt64Value()
{
    qint64 v = 0;
    Get(v);
    return v;
}

void TStreamHelperKW::WriteDouble(double Value) { Put(Value); }
void TStreamHelperKW::ReadDouble(double& Value) { Get(Value); }
double TStreamHelperKW::ReadDoubleValue()
{
    double v = 0;
    Get(v);
    return v;
}

void TStreamHelperKW::WriteExtended(double Value)
{
    const auto b = DoubleToExtended(Value);
    FStream.WriteBuffer(b.data(), b.size());
}
void TStreamHelperKW::ReadExtended(double& Value)
{
    auto b = DoubleToExtended(Value);
    FStream.Read(b.data(), b.size());
    Value = ExtendedToDouble(b.data());
}
double TStreamHelperKW::ReadExtendedValue()
{
    std::array<uchar, 10> b{};
    FStream.Read(b.data(), b.size());
    return ExtendedToDouble(b.data());
}

void TStreamHelperKW::WriteDateTime(TDateTime Value) { Put(Value); }
void TStreamHelperKW::ReadDateTime(TDateTime& Value) { Get(Value); }
TDateTime TStreamHelperKW::ReadDateTimeValue() { return ReadDoubleValue(); }

// ---------------------------------------------------------------------------------- length-driven reads

void TStreamHelperKW::CheckLeft(const char* Op, qint64 Needed)
{
    const qint64 left = FStream.Size() - FStream.Position();
    if (Needed > left)
        throw Exception(QStringLiteral("TStreamHelperKW.%1: stored length (%2) exceeds the bytes left in the stream (%3)")
                            .arg(QLatin1String(Op))
                            .arg(Needed)
                            .arg(qMax<qint64>(left, 0)));
}

qint32 TStreamHelperKW::ReadLength()
{
    // Starting from 0 makes a missing prefix read as an empty text. A prefix cut off after the
    // byte 05 reads as 5, which CheckLeft then refuses because no bytes are left.
    qint32 len = 0;
    Get(len);
    return len;
}

QByteArray TStreamHelperKW::ReadCounted(const char* Op, qint64 Count)
{
    if (Count <= 0)
        return {};
    CheckLeft(Op, Count);
    QByteArray bytes(Count, Qt::Uninitialized);
    // Read may deliver less than asked; cutting the array keeps uninitialized bytes out of the
    // result.
    bytes.truncate(FStream.Read(bytes.data(), Count));
    return bytes;
}

QByteArray TStreamHelperKW::ReadPrefixed(const char* Op) { return ReadCounted(Op, ReadLength()); }

// ------------------------------------------------------------------------------------ length-prefixed

void TStreamHelperKW::WriteAnsiString(const QByteArray& S) { WriteBlock(S.constData(), qint32(S.size()), true); }
// S is assigned after the read has returned, so an exception leaves the caller's text as it was;
// the other text reads work the same way.
void TStreamHelperKW::ReadAnsiString(QByteArray& S) { S = ReadPrefixed("ReadAnsiString"); }
void TStreamHelperKW::ReadAnsi(QByteArray& S) { S = ReadPrefixed("ReadAnsi"); }
void TStreamHelperKW::ReadAnsi(QString& S) { S = StringFromAnsi(ReadPrefixed("ReadAnsi")); }
void TStreamHelperKW::WriteStringAsAnsi(const QString& S) { WriteAnsiString(AnsiFromString(S)); }
void TStreamHelperKW::ReadStringAsAnsi(QString& S) { S = StringFromAnsi(ReadPrefixed("ReadStringAsAnsi")); }

void TStreamHelperKW::WriteAnsiStringNoLen(const QByteArray& S) { WriteBytes(S.constData(), S.size()); }
void TStreamHelperKW::WriteAnsiStringNoLen(const QString& S) { WriteAnsiStringNoLen(AnsiFromString(S)); }
void TStreamHelperKW::ReadAnsiStringNoLen(qint32 Count, QByteArray& S) { S = ReadCounted("ReadAnsiStringNoLen", Count); }
void TStreamHelperKW::ReadAnsiStringNoLen(qint32 Count, QString& S)
{
    S = StringFromAnsi(ReadCounted("ReadAnsiStringNoLen", Count));
}

// The prefix counts encoded bytes, not characters: a lone é is stored as 02 00 00 00 C3 A9, while
// WriteStringAsAnsi stores 01 00 00 00 E9.
void TStreamHelperKW::WriteUTF8String(const QString& S) { WriteAnsiString(S.toUtf8()); }
void TStreamHelperKW::WriteUTF8(const QString& S) { WriteAnsiString(S.toUtf8()); }
void TStreamHelperKW::ReadUTF8String(QString& S) { S = QString::fromUtf8(ReadPrefixed("ReadUTF8String")); }
void TStreamHelperKW::ReadUTF8(QString& S) { S = QString::fromUtf8(ReadPrefixed("ReadUTF8")); }
void TStreamHelperKW::WriteUTF8StringNoLen(const QString& S) { WriteAnsiStringNoLen(S.toUtf8()); }
void TStreamHelperKW::ReadUTF8StringNoLen(qint32 Count, QString& S)
{
    S = QString::fromUtf8(ReadCounted("ReadUTF8StringNoLen", Count));
}

// ------------------------------------------------------------------------------------------- UTF-16LE

namespace {

QByteArray Utf16LE(const QString& S)
{
    QByteArray b(S.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(S.utf16(), S.size(), b.data());
    return b;
}

QString FromUtf16LE(const QByteArray& B)
{
    // An odd last byte, as a short read can leave, is dropped: 5 bytes give 2 code units.
    QString s(B.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(B.constData(), s.size(), s.data());
    return s;
}

} // namespace

void TStreamHelperKW::WriteUnicodeStringNoLen(const QString& S) { WriteAnsiStringNoLen(Utf16LE(S)); }
void TStreamHelperKW::WriteWideStringNoLen(const QString& S) { WriteAnsiStringNoLen(Utf16LE(S)); }
void TStreamHelperKW::ReadUnicodeStringNoLen(qint32 Count, QString& S)
{
    // Count is widened before doubling because 2^30 code units or more would overflow 32 bits; a
    // negative Count stays negative and gives an empty text.
    S = FromUtf16LE(ReadCounted("ReadUnicodeStringNoLen", qint64(Count) * 2));
}

// ---------------------------------------------------------------------------------------- fixed length

void TStreamHelperKW::WriteFixed(const char* Op, const QByteArray& Bytes, int Len, int Size, int CharSize)
{
    const QLatin1String op(Op);
    if (Size > 255)
        throw Exception(QStringLiteral("TStreamHelperKW.%1: string too long (>255)").arg(op));
    // Together the two checks keep Len within the length byte and the copied bytes within the
    // field. Callers pass a Len of at least 0, so a negative Size is refused here as well.
    if (Len > Size)
        throw Exception(QStringLiteral("TStreamHelperKW.%1: string too long (longer than Size)").arg(op));
    // Len counts characters while the copy counts bytes. For "ab" with Size 4 and CharSize 2 the
    // field is 1 + 8 = 9 bytes: 02 61 00 62 00 00 00 00 00.
    QByteArray field(1 + qint64(Size) * CharSize, '\0');
    field[0] = char(Len);
    std::memcpy(field.data() + 1, Bytes.constData(), size_t(Bytes.size()));
    WriteBytes(field.constData(), field.size());
}

QByteArray TStreamHelperKW::ReadFixed(const char* Op, int Size, int CharSize)
{
    const QLatin1String op(Op);
    if (Size > 255)
        throw Exception(QStringLiteral("TStreamHelperKW.%1: string too long (>255)").arg(op));
    const int len = ReadByteValue();
    // A length above Size would make the closing Seek go backwards, into bytes already read.
    if (len > Size)
        throw Exception(
            QStringLiteral("TStreamHelperKW.%1: stored length (%2) exceeds the field size (%3)").arg(op).arg(len).arg(Size));
    const QByteArray bytes = ReadCounted(Op, qint64(len) * CharSize);
    // Skips the unused rest so the next read starts behind the field: with Size 4, len 2 and
    // CharSize 2, 4 bytes are read and 4 skipped.
    FStream.Seek(qint64(Size - len) * CharSize, TSeekOrigin::soCurrent);
    return bytes;
}

void TStreamHelperKW::WriteFixedLenAnsiString(const QByteArray& S, int Size)
{
    // The cap keeps a huge size from wrapping in the int conversion; 256 is above the largest Size
    // allowed, so an overlong text is still refused by WriteFixed.
    WriteFixed("WriteFixedLenAnsiString", S, int(qMin<qsizetype>(S.size(), 256)), Size, 1);
}
void TStreamHelperKW::WriteFixedLenAnsiString(const QString& S, int Size) { WriteFixedLenAnsiString(AnsiFromString(S), Size); }
void TStreamHelperKW::ReadFixedLenAnsiString(int Size, QByteArray& S) { S = ReadFixed("ReadFixedLenAnsiString", Size, 1); }
void TStreamHelperKW::ReadFixedLenAnsiString(int Size, QString& S)
{
    S = StringFromAnsi(ReadFixed("ReadFixedLenAnsiString", Size, 1));
}
void TStreamHelperKW::WriteFixedLenUnicodeString(const QString& S, int Size)
{
    WriteFixed("WriteFixedLenUnicodeString", Utf16LE(S), int(qMin<qsizetype>(S.size(), 256)), Size, 2);
}
void TStreamHelperKW::ReadFixedLenUnicodeString(int Size, QString& S)
{
    S = FromUtf16LE(ReadFixed("ReadFixedLenUnicodeString", Size, 2));
}

// --------------------------------------------------------------------------------------------- blocks

qint32 TStreamHelperKW::WriteBlock(const void* Buffer, qint32 Count, bool WithLength)
{
    qint32 done = 0;
    if (WithLength) {
        WriteInteger(Count);
        done = 4;
    }
    if (Count > 0) {
        FStream.WriteBuffer(Buffer, Count);
        done += Count;
    }
    return done;
}

qint32 TStreamHelperKW::ReadBlock(void* Buffer, qint32 Count, bool WithLength)
{
    qint32 done = 0;
    if (WithLength) {
        // Count changes meaning here, from the caller's buffer capacity to the stored count, so
        // the capacity is set aside for the check. A stored 3 with a 10-byte buffer reads 3 bytes
        // and returns 7.
        const qint32 capacity = Count;
        Count = ReadLength();
        done = 4;
        if (Count > capacity)
            throw Exception(QStringLiteral("TStreamHelperKW.ReadBlock: stored length (%1) exceeds the buffer size (%2)")
                                .arg(Count)
                                .arg(capacity));
        CheckLeft("ReadBlock", Count);
    }
    // Without a prefix a short read raises nothing here; it shows in the returned count.
    if (Count > 0)
        done += qint32(FStream.Read(Buffer, Count));
    return done;
}

qint32 TStreamHelperKW::ReadDynArrayBlock(QByteArray& Buffer, qint32 Count, bool WithLength)
{
    if (Count == -1)
        Count = qint32(Buffer.size());
    if (Count > Buffer.size())
        throw Exception(QStringLiteral("TStreamHelperKW.ReadDynArrayBlock: count (%1) exceeds the array size (%2)")
                            .arg(Count)
                            .arg(Buffer.size()));
    // With a stored count the whole array is the capacity, whatever smaller Count was passed: a
    // Buffer of 10 bytes and Count 4 still accept a stored 8.
    if (WithLength)
        Count = qint32(Buffer.size());
    return ReadBlock(Buffer.data(), Count, WithLength);
}

void TStreamHelperKW::WriteBytes(const void* Buffer, qint64 Count)
{
    if (Count > 0)
        FStream.WriteBuffer(Buffer, Count);
}

qint64 TStreamHelperKW::ReadBytes(void* Buffer, qint64 Count) { return Count > 0 ? FStream.Read(Buffer, Count) : 0; }
