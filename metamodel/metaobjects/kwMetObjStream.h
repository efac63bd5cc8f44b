#pragma once
// The meta file: version text, check-in/out status block, model body. TMetaFileStreamKW reads and writes
// the first two parts and offers the checked typed reads the record routines of the meta objects use.
//
// The file is outside input: every read is checked against the bytes left, every length, count and
// enumeration byte against what it may be, and a damaged file raises an error naming the file instead of
// yielding a half-read or silently wrong model.
#include "objects/kwStdObjStreamHelper.h"
#include "objects/kwStdObjStreams.h"
#include "utils/kwDateTime.h"

#include <QString>

enum class TMetaFileStreamVersionKW { metaStreamVers_unknown, metaStreamVers_091, metaStreamVers_140 };

class TMetaFileStream_CheckInOutStatusKW
{
public:
    TMetaFileStream_CheckInOutStatusKW() { SetDefaultValues(); }
    void SetDefaultValues();

    bool IsCheckedOut;
    TDateTime CheckOutDateTime;
    QString CheckOutUserName;
    TDateTime CheckInDateTime;
    QString CheckInUserName;
    bool IsModified;
    TDateTime LastModifiedDateTime;
    QString LastModifiedUserName;
    TDateTime ReadFromErwinDateTime;
    QString ReadFromErwinUserName;
    TDateTime LastWriteToErwinDateTime;
    QString LastWriteToErwinUserName;
    QString SourceFileHashHex;
    // The block was read from a file of the old version.
    bool IsOldStreamVersion;
};

class TMetaFileStreamKW : public TBufferedFileStreamKW
{
public:
    static constexpr int StatusBlockSize140 = 448;
    static constexpr int StatusBlockSize091 = 248;

    TMetaFileStreamKW(const QString& AFileName, const QString& AUserName, quint16 AMode);

    const QString& FileName() const { return FFileName; }
    TMetaFileStreamVersionKW Version() const { return FVersion; }
    const QString& UserName() const { return FUserName; }
    // Texts of this file are ANSI (old version) instead of UTF-8.
    bool ReadMetaStringAsAnsi() const { return FReadMetaStringAsAnsi; }
    bool IsOldVersion() const { return FVersion == TMetaFileStreamVersionKW::metaStreamVers_091; }

    void WriteVersion();
    void ReadVersion();
    void CheckVersion();
    static QString VersionToStr(TMetaFileStreamVersionKW AVersion);
    static TMetaFileStreamVersionKW StrToVersion(const QString& AText);
    void CheckPositionZero();

    void ReadCheckInOutStatus(TMetaFileStream_CheckInOutStatusKW& AStatus, bool AFromStart);
    void SkipCheckInOutStatus(bool AFromStart);
    void WriteCheckInOutStatusBlock(const TMetaFileStream_CheckInOutStatusKW& AStatus);
    void WriteCheckInOutStatus(const TMetaFileStream_CheckInOutStatusKW& AStatus, bool AFromStart);
    void WriteNewCheckInOutStatus();
    void CheckUserName() const;
    bool IsCheckedOut(QString& AByUserName);
    bool CanModify();
    void CheckOut();
    void CheckIn();
    void SetLastModified();
    void SetLastWriteToERwin();
    void SetSourceFileHashHex(const QString& AHashHex);

    // Checked reads: past the end of the file they raise naming the file.
    quint8 ReadMetaByte();
    bool ReadMetaBoolean();
    quint16 ReadMetaWord();
    qint32 ReadMetaInteger();
    // 10-byte extended, or an 8-byte double in old-version files.
    double ReadMetaFloat();
    // An enumeration byte below ACount.
    template <typename E>
    E ReadMetaEnum(int ACount, const char* AWhat)
    {
        const quint8 b = ReadMetaByte();
        if (b >= ACount)
            RaiseDamaged(QStringLiteral("%1 value %2 out of range").arg(QLatin1String(AWhat)).arg(b));
        return static_cast<E>(b);
    }
    // A number of records that follow: not negative, and not more than bytes remain.
    int ReadMetaCount(const char* AWhat);
    // A record count that must equal the present one when a model is read into its existing objects.
    int ReadMetaCountFor(const char* AWhat, bool AReRead, int APresentCount);
    QString ReadMetaText();
    // A text with a 4-byte byte count in the system's ANSI code page, whatever the file version.
    QString ReadMetaAnsiText();

    void WriteMetaByte(quint8 AValue) { FHelper.WriteByte(AValue); }
    void WriteMetaBoolean(bool AValue) { FHelper.WriteBoolean(AValue); }
    void WriteMetaWord(quint16 AValue) { FHelper.WriteWord(AValue); }
    void WriteMetaInteger(qint32 AValue) { FHelper.WriteInteger(AValue); }
    void WriteMetaFloat(double AValue) { FHelper.WriteExtended(AValue); }
    void WriteMetaAnsiString(const QString& AText) { FHelper.WriteStringAsAnsi(AText); }
    template <typename E>
    void WriteMetaEnum(E AValue)
    {
        FHelper.WriteByte(static_cast<quint8>(AValue));
    }

    [[noreturn]] void RaiseDamaged(const QString& AWhat);

private:
    void Need(qint64 ABytes);
    QString ReadCheckedText(bool AAnsi);
    QString ReadFixedMetaString(int ASize);
    void ReadStatusFromStart(TMetaFileStream_CheckInOutStatusKW& AStatus);
    void RewriteStatus(const TMetaFileStream_CheckInOutStatusKW& AStatus);
    void CheckCheckedOutByUser(const TMetaFileStream_CheckInOutStatusKW& AStatus) const;
    void CheckCheckedIn(const TMetaFileStream_CheckInOutStatusKW& AStatus) const;
    void CheckStatusWritable() const;

    TStreamHelperKW FHelper;
    QString FFileName;
    TMetaFileStreamVersionKW FVersion = TMetaFileStreamVersionKW::metaStreamVers_unknown;
    QByteArray FVersionStr;
    QString FUserName;
    bool FReadMetaStringAsAnsi = false;
};

// A Text of the meta file: UTF-8 with a 4-byte byte count; ANSI in old-version files.
void WriteMetaString(TMetaFileStreamKW& AStream, const QString& AText);
void ReadMetaString(TMetaFileStreamKW& AStream, QString& AText);
