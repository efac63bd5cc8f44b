#include "impexp/kwImpExpStreams.h"

#include "AnsiCodePage.h"
#include "utils/kwError.h"

#include <QStringEncoder>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr quint8 Tag(TImpExpDataTypeKW AType) { return static_cast<quint8>(AType); }

constexpr quint8 TagString = Tag(TImpExpDataTypeKW::impexpString);
constexpr quint8 TagLString = Tag(TImpExpDataTypeKW::impexpLString);
constexpr qint64 ShortTextMax = 255;

} // namespace

// ----------------------------------------------------------------------------------- TImportFileStreamKW

QString TImportFileStreamKW::FileErrorMessage(const QString& AMsg, const QString& ADetail)
{
    QString msg = AMsg;
    if (!ADetail.isEmpty())
        msg += QStringLiteral("\r\n") + ADetail;
    return msg + QStringLiteral("\r\nFile: %1 (position %2)").arg(FileName()).arg(Position());
}

void TImportFileStreamKW::RaiseFileError(const QString& AMsg, const QString& ADetail)
{
    SchemabankError(FileErrorMessage(AMsg, ADetail));
}

void TImportFileStreamKW::RaiseWrongTag(quint8 ATag, qint64 ABackBy)
{
    Seek(-ABackBy, TSeekOrigin::soCurrent);
    RaiseFileError(ImpExpMsg::WrongType, QStringLiteral("unexpected value tag %1").arg(ATag));
}

void TImportFileStreamKW::ReadExact(void* ABuffer, qint64 ACount)
{
    const qint64 n = Read(ABuffer, ACount);
    if (n != ACount) {
        Seek(-n, TSeekOrigin::soCurrent);
        RaiseFileError(ImpExpMsg::WrongExportFile, QStringLiteral("unexpected end of file"));
    }
}

quint8 TImportFileStreamKW::ReadTag()
{
    quint8 tag = 0;
    ReadExact(&tag, 1);
    return tag;
}

// A 4-byte count of bytes that follow: a writer never stores a negative one, and more than the file holds
// would only allocate memory for a read that must fail.
qint32 TImportFileStreamKW::ReadCount()
{
    uchar b[4];
    ReadExact(b, 4);
    const qint32 count = qFromLittleEndian<qint32>(b);
    if (count < 0 || count > Size() - Position()) {
        Seek(-4, TSeekOrigin::soCurrent);
        RaiseFileError(ImpExpMsg::WrongExportFile,
                       QStringLiteral("stored length %1 does not fit the %2 bytes left")
                           .arg(count)
                           .arg(qMax<qint64>(Size() - Position() - 4, 0)));
    }
    return count;
}

// Tag and payload move in one transfer: the tag is checked afterwards.
template <class T>
T TImportFileStreamKW::ReadFixed(TImpExpDataTypeKW ATag)
{
    constexpr qint64 size = 1 + sizeof(T);
    if (const char* p = TakeBuffered(size)) {
        if (quint8(p[0]) != Tag(ATag))
            RaiseWrongTag(quint8(p[0]), size);
        return qFromLittleEndian<T>(p + 1);
    }
    uchar b[size];
    const qint64 n = Read(b, size);
    if (n >= 1 && b[0] != Tag(ATag))
        RaiseWrongTag(b[0], n);
    if (n != size) {
        Seek(-n, TSeekOrigin::soCurrent);
        RaiseFileError(ImpExpMsg::WrongExportFile, QStringLiteral("unexpected end of file"));
    }
    return qFromLittleEndian<T>(b + 1);
}

bool TImportFileStreamKW::ReadBoolean() { return ReadFixed<quint8>(TImpExpDataTypeKW::impexpBoolean) != 0; }
qint32 TImportFileStreamKW::ReadInteger() { return ReadFixed<qint32>(TImpExpDataTypeKW::impexpInteger); }
quint16 TImportFileStreamKW::ReadWord() { return ReadFixed<quint16>(TImpExpDataTypeKW::impexpWord); }
TDateTime TImportFileStreamKW::ReadDateTime()
{
    const TDateTime value = ReadFixed<double>(TImpExpDataTypeKW::impexpDateTime);
    if (!S_IsValidDateTime(value))
        RaiseFileError(ImpExpMsg::WrongExportFile, QStringLiteral("date-time value %1 out of range").arg(value));
    return value;
}
double TImportFileStreamKW::ReadFloat() { return ReadFixed<double>(TImpExpDataTypeKW::impexpFloat); }
qint64 TImportFileStreamKW::ReadInt64() { return ReadFixed<qint64>(TImpExpDataTypeKW::impexpInt64); }

QString TImportFileStreamKW::ReadText(bool AAnsi)
{
    const auto decode = [AAnsi](const char* p, qsizetype n) {
        return AAnsi ? StringFromAnsi(p, n) : QString::fromUtf8(p, n);
    };
    // A short text is decoded straight from the buffer when the buffer holds all of it.
    if (const char* p = TakeBuffered(2)) {
        if (quint8(p[0]) == TagString) {
            const quint8 len = quint8(p[1]);
            if (const char* q = TakeBuffered(len))
                return decode(q, len);
        }
        Seek(-2, TSeekOrigin::soCurrent);
    }
    const quint8 tag = ReadTag();
    if (tag == TagString) {
        quint8 len = 0;
        ReadExact(&len, 1);
        char buf[ShortTextMax];
        ReadExact(buf, len);
        return decode(buf, len);
    }
    if (tag != TagLString)
        RaiseWrongTag(tag, 1);
    const qint32 len = ReadCount();
    QByteArray bytes(len, Qt::Uninitialized);
    ReadExact(bytes.data(), len);
    return decode(bytes.constData(), len);
}

QString TImportFileStreamKW::ReadAnsiString() { return ReadText(true); }
QString TImportFileStreamKW::ReadUnicodeString() { return ReadText(false); }

std::unique_ptr<TMemoryStream> TImportFileStreamKW::ReadStream()
{
    const quint8 tag = ReadTag();
    if (tag != Tag(TImpExpDataTypeKW::impexpStream))
        RaiseWrongTag(tag, 1);
    const qint32 size = ReadCount();
    auto result = std::make_unique<TMemoryStream>();
    result->SetSize(size);
    ReadExact(result->Memory(), size);
    return result;
}

void TImportFileStreamKW::ReadAnything(QByteArray& Buf, qint32 NumOfBytes)
{
    const quint8 tag = ReadTag();
    if (tag != Tag(TImpExpDataTypeKW::impexpAnything))
        RaiseWrongTag(tag, 1);
    const qint32 count = ReadCount();
    if (NumOfBytes != 0 && count != NumOfBytes) {
        Seek(-5, TSeekOrigin::soCurrent);
        RaiseFileError(ImpExpMsg::WrongType,
                       QStringLiteral("%1 bytes stored where %2 are expected").arg(count).arg(NumOfBytes));
    }
    Buf.resize(count);
    ReadExact(Buf.data(), count);
}

void TImportFileStreamKW::SkipPayload(quint8 ATag)
{
    qint64 n = 0;
    switch (static_cast<TImpExpDataTypeKW>(ATag)) {
    case TImpExpDataTypeKW::impexpBoolean: n = 1; break;
    case TImpExpDataTypeKW::impexpInteger: n = 4; break;
    case TImpExpDataTypeKW::impexpWord: n = 2; break;
    case TImpExpDataTypeKW::impexpDateTime:
    case TImpExpDataTypeKW::impexpFloat:
    case TImpExpDataTypeKW::impexpInt64: n = 8; break;
    case TImpExpDataTypeKW::impexpString: {
        quint8 len = 0;
        ReadExact(&len, 1);
        n = len;
        break;
    }
    case TImpExpDataTypeKW::impexpLString:
    case TImpExpDataTypeKW::impexpStream:
    case TImpExpDataTypeKW::impexpAnything: n = ReadCount(); break;
    default: RaiseWrongTag(ATag, 1);
    }
    if (n > Size() - Position())
        RaiseFileError(ImpExpMsg::WrongExportFile, QStringLiteral("unexpected end of file"));
    Seek(n, TSeekOrigin::soCurrent);
}

void TImportFileStreamKW::Skip() { SkipPayload(ReadTag()); }

void TImportFileStreamKW::SkipWithCheck(TImpExpDataTypeKW AType)
{
    const quint8 tag = ReadTag();
    const bool text = (tag == TagString || tag == TagLString) && (AType == TImpExpDataTypeKW::impexpString
                                                                  || AType == TImpExpDataTypeKW::impexpLString);
    if (tag != Tag(AType) && !text)
        RaiseWrongTag(tag, 1);
    SkipPayload(tag);
}

// ----------------------------------------------------------------------------------- TExportFileStreamKW

template <class T>
void TExportFileStreamKW::WriteFixed(TImpExpDataTypeKW ATag, T AValue)
{
    constexpr qint64 size = 1 + sizeof(T);
    if (char* p = PutBuffered(size)) {
        p[0] = char(Tag(ATag));
        qToLittleEndian(AValue, p + 1);
        return;
    }
    uchar b[size];
    b[0] = Tag(ATag);
    qToLittleEndian(AValue, b + 1);
    WriteBuffer(b, size);
}

void TExportFileStreamKW::WriteBoolean(bool AValue)
{
    WriteFixed<quint8>(TImpExpDataTypeKW::impexpBoolean, AValue ? 1 : 0);
}
void TExportFileStreamKW::WriteInteger(qint32 AValue) { WriteFixed(TImpExpDataTypeKW::impexpInteger, AValue); }
void TExportFileStreamKW::WriteWord(quint16 AValue) { WriteFixed(TImpExpDataTypeKW::impexpWord, AValue); }
void TExportFileStreamKW::WriteDateTime(TDateTime AValue) { WriteFixed(TImpExpDataTypeKW::impexpDateTime, AValue); }
void TExportFileStreamKW::WriteFloat(double AValue) { WriteFixed(TImpExpDataTypeKW::impexpFloat, AValue); }
void TExportFileStreamKW::WriteInt64(qint64 AValue) { WriteFixed(TImpExpDataTypeKW::impexpInt64, AValue); }

// Tag and count of a value with a 4-byte count.
void TExportFileStreamKW::WriteCounted(TImpExpDataTypeKW ATag, qint64 ACount)
{
    if (ACount < 0 || ACount > std::numeric_limits<qint32>::max())
        throw Exception(QStringLiteral("Range check error"));
    WriteFixed(ATag, qint32(ACount));
}

void TExportFileStreamKW::WriteText(const char* AData, qsizetype ALen)
{
    if (ALen > ShortTextMax) {
        WriteCounted(TImpExpDataTypeKW::impexpLString, ALen);
        WriteBuffer(AData, ALen);
        return;
    }
    if (char* p = PutBuffered(2 + ALen)) {
        p[0] = char(TagString);
        p[1] = char(ALen);
        std::memcpy(p + 2, AData, size_t(ALen));
        return;
    }
    const uchar head[2] = {TagString, uchar(ALen)};
    WriteBuffer(head, 2);
    WriteBuffer(AData, ALen);
}

void TExportFileStreamKW::WriteAnsiString(const QString& AValue)
{
    const QByteArray bytes = AnsiFromString(AValue);
    WriteText(bytes.constData(), bytes.size());
}

// Short texts are encoded on the stack: a file of millions of rows writes millions of them. Both paths
// encode statelessly, so an unpaired surrogate becomes U+FFFD wherever it stands, also at the end.
void TExportFileStreamKW::WriteUnicodeString(const QString& AValue)
{
    constexpr qsizetype StackChars = 128; // at most 3 UTF-8 bytes per UTF-16 code unit
    const qsizetype n = AValue.size();
    QStringEncoder enc(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    if (n > StackChars) {
        const QByteArray bytes = enc.encode(AValue);
        WriteText(bytes.constData(), bytes.size());
        return;
    }
    char buf[3 * StackChars];
    const char16_t* src = reinterpret_cast<const char16_t*>(AValue.constData());
    qsizetype i = 0;
    while (i < n && src[i] < 0x80) {
        buf[i] = char(src[i]);
        ++i;
    }
    if (i == n) {
        WriteText(buf, n);
        return;
    }
    const char* end = enc.appendToBuffer(buf + i, QStringView(AValue).mid(i));
    WriteText(buf, end - buf);
}

void TExportFileStreamKW::WriteStream(TStream& AValue)
{
    WriteCounted(TImpExpDataTypeKW::impexpStream, AValue.Size());
    CopyFrom(AValue, 0);
}

void TExportFileStreamKW::WriteAnything(const void* Buf, qint32 NumOfBytes)
{
    WriteCounted(TImpExpDataTypeKW::impexpAnything, NumOfBytes);
    WriteBuffer(Buf, NumOfBytes);
}

void TExportFileStreamKW::RemoveWord(quint16 AValue)
{
    constexpr qint64 WordSize = 3;
    uchar b[WordSize] = {};
    const bool there = Position() >= WordSize && (Seek(-WordSize, TSeekOrigin::soCurrent), Read(b, WordSize) == WordSize);
    if (!there || b[0] != Tag(TImpExpDataTypeKW::impexpWord) || qFromLittleEndian<quint16>(b + 1) != AValue)
        SchemabankError(QStringLiteral("Import-Export: RemoveWord did not work properly"));
    Seek(-WordSize, TSeekOrigin::soCurrent);
}
