#pragma once
// The value streams of the entity-data export file: every value is one tag byte and its payload.
//
//     TExportFileStreamKW w(path, FileMode::fmCreate);
//     w.WriteInteger(7);                          // 02 07 00 00 00
//     w.WriteUnicodeString(QStringLiteral("ab")); // 06 02 61 62
//
//     TImportFileStreamKW r(path, FileMode::fmOpenRead);
//     const qint32 n = r.ReadInteger();           // raises unless the next value is tagged Integer
//
// Little-endian payloads; a text is tag 6 with a 1-byte length when its bytes fit in 255, else tag 7
// with a 4-byte length. Each value moves through the stream's buffer as one transfer.
//
// The file comes from outside: every read raises ESchemabankError instead of reading past the end,
// trusting a negative or oversized length, or accepting a tag it does not expect, and names the file and
// the position of the value.
#include "objects/kwStdObjStreams.h"
#include "utils/kwDateTime.h"

#include <QByteArray>
#include <QString>

#include <memory>

enum class TImpExpDataTypeKW : quint8 {
    impexpNothing,
    impexpBoolean,
    impexpInteger,
    impexpWord,
    impexpDateTime,
    impexpFloat,
    impexpString,
    impexpLString,
    impexpStream,
    impexpMemo,
    impexpAnything,
    impexpInt64,
    impexpLast
};

// The messages of the format's checks.
namespace ImpExpMsg {
inline const QString WrongExportFile = QStringLiteral("Import-Export Error: Wrong export file");
inline const QString WrongType = QStringLiteral("Import-Export Error: Wrong type");
} // namespace ImpExpMsg

class TImportFileStreamKW : public TBufferedFileStreamKW
{
public:
    using TBufferedFileStreamKW::TBufferedFileStreamKW;

    bool ReadBoolean();
    qint32 ReadInteger();
    quint16 ReadWord();
    TDateTime ReadDateTime();
    double ReadFloat();
    qint64 ReadInt64();
    // Tag 6 or 7; the bytes as Windows-1252 / as UTF-8.
    QString ReadAnsiString();
    QString ReadUnicodeString();
    // The payload of a Stream value, positioned at 0.
    std::unique_ptr<TMemoryStream> ReadStream();
    // The bytes of an Anything value into Buf (resized to them). NumOfBytes 0 takes any stored count;
    // another stored count than a non-zero NumOfBytes is the wrong type.
    void ReadAnything(QByteArray& Buf, qint32 NumOfBytes);
    // Moves past the next value, whatever its tag / when its tag is AType (either text tag for a text).
    void Skip();
    void SkipWithCheck(TImpExpDataTypeKW AType);

    // AMsg, then ADetail on a line of its own when given, then the file and the position.
    QString FileErrorMessage(const QString& AMsg, const QString& ADetail);
    [[noreturn]] void RaiseFileError(const QString& AMsg, const QString& ADetail = {});

private:
    template <class T>
    T ReadFixed(TImpExpDataTypeKW ATag);
    QString ReadText(bool AAnsi);
    quint8 ReadTag();
    void ReadExact(void* ABuffer, qint64 ACount);
    qint32 ReadCount();
    void SkipPayload(quint8 ATag);
    [[noreturn]] void RaiseWrongTag(quint8 ATag, qint64 ABackBy);
};

class TExportFileStreamKW : public TBufferedFileStreamKW
{
public:
    using TBufferedFileStreamKW::TBufferedFileStreamKW;

    void WriteBoolean(bool AValue);
    void WriteInteger(qint32 AValue);
    void WriteWord(quint16 AValue);
    void WriteDateTime(TDateTime AValue);
    void WriteFloat(double AValue);
    void WriteInt64(qint64 AValue);
    // Windows-1252 / UTF-8 bytes, tag 6 or 7 by their count.
    void WriteAnsiString(const QString& AValue);
    void WriteUnicodeString(const QString& AValue);
    // The whole content of AValue from position 0.
    void WriteStream(TStream& AValue);
    void WriteAnything(const void* Buf, qint32 NumOfBytes);
    // Takes back the Word AValue written last, so that the next write replaces it.
    void RemoveWord(quint16 AValue);

private:
    template <class T>
    void WriteFixed(TImpExpDataTypeKW ATag, T AValue);
    void WriteText(const char* AData, qsizetype ALen);
    void WriteCounted(TImpExpDataTypeKW ATag, qint64 ACount);
};
