/*
 * Reads and writes the head of a model file, a version text followed by a status block of fixed
 * size, and offers checked reads for the body behind it. Reading the version decides how later
 * strings, floats and the block size are interpreted, so it has to come first. The check-out and
 * check-in operations share one pattern: read the status from the start, test the user and state,
 * change the fields, and rewrite the block in place. Sizes and counts are tested against the bytes
 * left, so that a damaged file ends in an error with its position.
 */
#include "metaobjects/kwMetObjStream.h"

#include "utils/kwError.h"

#include <QDateTime>

namespace {

const QByteArray CurrentVersionText = QByteArrayLiteral("S14.0");
const QByteArray OldVersionText = QByteArrayLiteral("S9.10");
// Both version texts have exactly 5 characters. In the file a length byte precedes them, hence the
// 6 bytes that ReadVersion asks for.
constexpr int VersionFieldSize = 5;
// Sizes in characters. Five names of 32 and a hash of 40 make 200 characters; at one more byte per
// character than in the old version, that is the 200 bytes by which the block has grown.
constexpr int UserNameSize = 32;
constexpr int HashHexSize = 40;

TDateTime Now()
{
    return S_QDateTimeToDateTime(QDateTime::currentDateTime());
}

} // namespace

void TMetaFileStream_CheckInOutStatusKW::SetDefaultValues()
{
    IsCheckedOut = false;
    // In the date fields 0 stands for "not set"; CheckOut uses it the same way to clear the
    // check-in date.
    CheckOutDateTime = 0;
    CheckOutUserName.clear();
    CheckInDateTime = 0;
    CheckInUserName.clear();
    IsModified = false;
    LastModifiedDateTime = 0;
    LastModifiedUserName.clear();
    ReadFromErwinDateTime = 0;
    ReadFromErwinUserName.clear();
    LastWriteToErwinDateTime = 0;
    LastWriteToErwinUserName.clear();
    SourceFileHashHex.clear();
    IsOldStreamVersion = false;
}

// FHelper works on this very stream, so its reads and writes move the position that Need and the
// error messages refer to.
TMetaFileStreamKW::TMetaFileStreamKW(const QString& AFileName, const QString& AUserName, quint16 AMode)
    : TBufferedFileStreamKW(AFileName, AMode, 8192), FHelper(*this), FFileName(AFileName), FUserName(AUserName)
{
}

void TMetaFileStreamKW::RaiseDamaged(const QString& AWhat)
{
    // The position is where reading stopped, not where the bad value began: for an invalid count
    // it lies 4 bytes behind the start of the count.
    SchemabankError(QStringLiteral("Error in TMetaKW stream loading\r\nthe meta stream file ") + u'\'' + FFileName
                    + u'\'' + QStringLiteral(" is damaged: ") + AWhat
                    + QStringLiteral(" (position %1)").arg(Position()));
}

void TMetaFileStreamKW::Need(qint64 ABytes)
{
    // Leaves the position alone. With 100 bytes in the file and position 98, a request for 4 fails
    // because only 2 are left.
    if (Size() - Position() < ABytes)
        RaiseDamaged(QStringLiteral("unexpected end of file"));
}

// ---------------------------------------------------------------------------------------------------------
// Version text

QString TMetaFileStreamKW::VersionToStr(TMetaFileStreamVersionKW AVersion)
{
    switch (AVersion) {
    case TMetaFileStreamVersionKW::metaStreamVers_091:
        return QString::fromLatin1(OldVersionText);
    case TMetaFileStreamVersionKW::metaStreamVers_140:
        return QString::fromLatin1(CurrentVersionText);
    default:
        return QStringLiteral("Unknown");
    }
}

TMetaFileStreamVersionKW TMetaFileStreamKW::StrToVersion(const QString& AText)
{
    // The text must match exactly, case included; anything else is unknown and is later refused by
    // CheckVersion.
    if (AText == QLatin1String(CurrentVersionText))
        return TMetaFileStreamVersionKW::metaStreamVers_140;
    if (AText == QLatin1String(OldVersionText))
        return TMetaFileStreamVersionKW::metaStreamVers_091;
    return TMetaFileStreamVersionKW::metaStreamVers_unknown;
}

void TMetaFileStreamKW::WriteVersion()
{
    // The state is switched along with the file, so reads through the same object use the current
    // string format from here on.
    FVersion = TMetaFileStreamVersionKW::metaStreamVers_140;
    FVersionStr = CurrentVersionText;
    FReadMetaStringAsAnsi = false;
    FHelper.WriteFixedLenAnsiString(CurrentVersionText, VersionFieldSize);
}

void TMetaFileStreamKW::ReadVersion()
{
    Need(1 + VersionFieldSize);
    // The first byte is the stored text length. More than 5 cannot be a version field, so the text
    // stays empty and ends up as an unsupported version in CheckVersion.
    if (FHelper.ReadByteValue() > VersionFieldSize)
        FVersionStr.clear();
    else {
        // ReadFixedLenAnsiString expects the length byte as well, so the one just inspected is
        // given back.
        Seek(-1, TSeekOrigin::soCurrent);
        FHelper.ReadFixedLenAnsiString(VersionFieldSize, FVersionStr);
    }
    FVersion = StrToVersion(QString::fromLatin1(FVersionStr));
    CheckVersion();
}

void TMetaFileStreamKW::CheckVersion()
{
    if (FVersion == TMetaFileStreamVersionKW::metaStreamVers_unknown)
        SchemabankError(QStringLiteral("This version of a Schemabank file stream is not supported!\r\ncurrent version: ")
                        + QString::fromLatin1(CurrentVersionText) + QStringLiteral("\r\nfound version: ")
                        + QString::fromLatin1(FVersionStr) + QStringLiteral("\r\nplease check: ") + FFileName);
    // Only the old version stores its strings as ANSI. Every string read depends on this flag,
    // which is why it is set as soon as the version is accepted.
    FReadMetaStringAsAnsi = FVersion == TMetaFileStreamVersionKW::metaStreamVers_091;
}

void TMetaFileStreamKW::CheckPositionZero()
{
    if (Position() != 0)
        SchemabankError(QStringLiteral("the Meta Stream has to be at position 0 to perform this action"));
}

// ---------------------------------------------------------------------------------------------------------
// Status block

QString TMetaFileStreamKW::ReadFixedMetaString(int ASize)
{
    QString s;
    if (FReadMetaStringAsAnsi)
        FHelper.ReadFixedLenAnsiString(ASize, s);
    else
        FHelper.ReadFixedLenUnicodeString(ASize, s);
    return s;
}

// The order of the fields is the file format and has to stay the same as in
// WriteCheckInOutStatusBlock. Without AFromStart the version must already be known and the stream
// must stand right behind it.
void TMetaFileStreamKW::ReadCheckInOutStatus(TMetaFileStream_CheckInOutStatusKW& AStatus, bool AFromStart)
{
    if (AFromStart) {
        CheckPositionZero();
        ReadVersion();
    }
    // One check covers the whole block, so the single reads below need none of their own.
    Need(IsOldVersion() ? StatusBlockSize091 : StatusBlockSize140);
    AStatus.IsCheckedOut = FHelper.ReadBooleanValue();
    AStatus.CheckOutDateTime = FHelper.ReadDateTimeValue();
    AStatus.CheckOutUserName = ReadFixedMetaString(UserNameSize);
    AStatus.CheckInDateTime = FHelper.ReadDateTimeValue();
    AStatus.CheckInUserName = ReadFixedMetaString(UserNameSize);
    AStatus.IsModified = FHelper.ReadBooleanValue();
    AStatus.LastModifiedDateTime = FHelper.ReadDateTimeValue();
    AStatus.LastModifiedUserName = ReadFixedMetaString(UserNameSize);
    AStatus.ReadFromErwinDateTime = FHelper.ReadDateTimeValue();
    AStatus.ReadFromErwinUserName = ReadFixedMetaString(UserNameSize);
    AStatus.LastWriteToErwinDateTime = FHelper.ReadDateTimeValue();
    AStatus.LastWriteToErwinUserName = ReadFixedMetaString(UserNameSize);
    AStatus.SourceFileHashHex = ReadFixedMetaString(HashHexSize);
    // Not stored in the file but derived from the version, so that users of the status can see its
    // origin.
    AStatus.IsOldStreamVersion = IsOldVersion();
}

void TMetaFileStreamKW::SkipCheckInOutStatus(bool AFromStart)
{
    if (AFromStart) {
        CheckPositionZero();
        ReadVersion();
    }
    const int size = IsOldVersion() ? StatusBlockSize091 : StatusBlockSize140;
    // Checked before the seek, so a truncated file is reported here and not at some later read.
    Need(size);
    Seek(size, TSeekOrigin::soCurrent);
}

void TMetaFileStreamKW::WriteCheckInOutStatusBlock(const TMetaFileStream_CheckInOutStatusKW& AStatus)
{
    // Built apart first: a field that does not fit raises before a byte of the file has changed.
    TMemoryStream block;
    TStreamHelperKW h(block);
    // Names and hash are written as Unicode at all times, so the result fits only the block of the
    // current version.
    const auto fixed = [&h](const QString& AText, int ASize) { h.WriteFixedLenUnicodeString(AText, ASize); };
    h.WriteBoolean(AStatus.IsCheckedOut);
    h.WriteDateTime(AStatus.CheckOutDateTime);
    fixed(AStatus.CheckOutUserName, UserNameSize);
    h.WriteDateTime(AStatus.CheckInDateTime);
    fixed(AStatus.CheckInUserName, UserNameSize);
    h.WriteBoolean(AStatus.IsModified);
    h.WriteDateTime(AStatus.LastModifiedDateTime);
    fixed(AStatus.LastModifiedUserName, UserNameSize);
    h.WriteDateTime(AStatus.ReadFromErwinDateTime);
    fixed(AStatus.ReadFromErwinUserName, UserNameSize);
    h.WriteDateTime(AStatus.LastWriteToErwinDateTime);
    fixed(AStatus.LastWriteToErwinUserName, UserNameSize);
    fixed(AStatus.SourceFileHashHex, HashHexSize);
    // The complete block goes out in one write at the current position.
    FHelper.WriteBytes(block.Bytes().constData(), block.Size());
}

void TMetaFileStreamKW::WriteCheckInOutStatus(const TMetaFileStream_CheckInOutStatusKW& AStatus, bool AFromStart)
{
    if (AFromStart) {
        CheckPositionZero();
        // The version is read, not rewritten: this moves the stream to the start of the block and
        // refuses files of an unknown version.
        ReadVersion();
    }
    WriteCheckInOutStatusBlock(AStatus);
}

void TMetaFileStreamKW::WriteNewCheckInOutStatus()
{
    // For a new file: the block is written where the stream stands, so WriteVersion has to come
    // before it.
    TMetaFileStream_CheckInOutStatusKW status;
    status.ReadFromErwinDateTime = Now();
    status.ReadFromErwinUserName = FUserName;
    WriteCheckInOutStatusBlock(status);
}

void TMetaFileStreamKW::CheckUserName() const
{
    // A name of blanks counts as empty, but elsewhere the name is compared and stored untrimmed.
    if (FUserName.trimmed().isEmpty())
        SchemabankError(QStringLiteral("Meta User Names may not be empty for modifications"));
}

void TMetaFileStreamKW::ReadStatusFromStart(TMetaFileStream_CheckInOutStatusKW& AStatus)
{
    // CheckPositionZero in the read below insists on the start, wherever earlier reads have left
    // the stream. Afterwards it stands behind the block, at the model body.
    Seek(0, TSeekOrigin::soBeginning);
    ReadCheckInOutStatus(AStatus, true);
}

// The old version's block is 200 bytes shorter than the current one: rewriting it in place would
// overwrite the beginning of the model body, so its status stays as it is until the model is saved anew.
void TMetaFileStreamKW::CheckStatusWritable() const
{
    if (FVersion == TMetaFileStreamVersionKW::metaStreamVers_091)
        SchemabankError(QStringLiteral("the meta file ") + u'\'' + FFileName + u'\''
                        + QStringLiteral(" has the old stream version ") + QString::fromLatin1(OldVersionText)
                        + QStringLiteral(": its check-in/out status cannot be changed!\r\n")
                        + QStringLiteral("please save the model in the current version first"));
}

void TMetaFileStreamKW::RewriteStatus(const TMetaFileStream_CheckInOutStatusKW& AStatus)
{
    // Tested before the first write and based on the version found by the preceding
    // ReadStatusFromStart, which callers therefore have to run first.
    CheckStatusWritable();
    Seek(0, TSeekOrigin::soBeginning);
    WriteCheckInOutStatus(AStatus, true);
    // Pushes the new status out of the write buffer at once instead of leaving it there until the
    // stream is closed.
    Flush();
}

void TMetaFileStreamKW::CheckCheckedOutByUser(const TMetaFileStream_CheckInOutStatusKW& AStatus) const
{
    if (!AStatus.IsCheckedOut)
        SchemabankError(QStringLiteral("meta file has to be checked out for this action!"));
    // An exact comparison: a name that differs only in case is another user.
    if (AStatus.CheckOutUserName != FUserName)
        SchemabankError(QStringLiteral("user ") + AStatus.CheckOutUserName
                        + QStringLiteral(" has checked out the model!\r\nno changes possible!"));
}

void TMetaFileStreamKW::CheckCheckedIn(const TMetaFileStream_CheckInOutStatusKW& AStatus) const
{
    if (AStatus.IsCheckedOut)
        SchemabankError(QStringLiteral("meta file has to be checked in for this action!"));
}

bool TMetaFileStreamKW::IsCheckedOut(QString& AByUserName)
{
    TMetaFileStream_CheckInOutStatusKW status;
    ReadStatusFromStart(status);
    // CheckIn keeps the name of the last check-out in the file, so it is passed on only while the
    // model is really checked out.
    AByUserName = status.IsCheckedOut ? status.CheckOutUserName : QString();
    return status.IsCheckedOut;
}

bool TMetaFileStreamKW::CanModify()
{
    CheckUserName();
    TMetaFileStream_CheckInOutStatusKW status;
    ReadStatusFromStart(status);
    // The old version is excluded because RewriteStatus would refuse to record the modification.
    // An empty user name raises an error rather than giving false.
    return status.IsCheckedOut && status.CheckOutUserName == FUserName && !IsOldVersion();
}

void TMetaFileStreamKW::CheckOut()
{
    CheckUserName();
    TMetaFileStream_CheckInOutStatusKW status;
    ReadStatusFromStart(status);
    // Also applies to the user who holds the check-out: a second CheckOut is an error, not a
    // renewal.
    if (status.IsCheckedOut)
        SchemabankError(QStringLiteral("user ") + status.CheckOutUserName
                        + QStringLiteral(" has already checked out the model!\r\nno changes possible!"));
    // IsModified is left as it is, so changes not yet written to ERwin remain marked through
    // further check-outs.
    status.IsCheckedOut = true;
    status.CheckInDateTime = 0;
    status.CheckInUserName.clear();
    status.CheckOutDateTime = Now();
    status.CheckOutUserName = FUserName;
    RewriteStatus(status);
}

void TMetaFileStreamKW::CheckIn()
{
    CheckUserName();
    TMetaFileStream_CheckInOutStatusKW status;
    ReadStatusFromStart(status);
    CheckCheckedOutByUser(status);
    // Check-out date and name stay as a record of who had the model last; only the flag decides
    // about the state.
    status.IsCheckedOut = false;
    status.CheckInDateTime = Now();
    status.CheckInUserName = FUserName;
    RewriteStatus(status);
}

void TMetaFileStreamKW::SetLastModified()
{
    CheckUserName();
    TMetaFileStream_CheckInOutStatusKW status;
    ReadStatusFromStart(status);
    CheckCheckedOutByUser(status);
    status.IsModified = true;
    status.LastModifiedDateTime = Now();
    status.LastModifiedUserName = FUserName;
    RewriteStatus(status);
}

void TMetaFileStreamKW::SetLastWriteToERwin()
{
    CheckUserName();
    TMetaFileStream_CheckInOutStatusKW status;
    ReadStatusFromStart(status);
    // Allowed only when nobody has the model checked out. The usual cycle is CheckOut,
    // SetLastModified, CheckIn and then this call, which clears the modified mark.
    CheckCheckedIn(status);
    status.IsModified = false;
    status.LastWriteToErwinDateTime = Now();
    status.LastWriteToErwinUserName = FUserName;
    RewriteStatus(status);
}

void TMetaFileStreamKW::SetSourceFileHashHex(const QString& AHashHex)
{
    CheckUserName();
    TMetaFileStream_CheckInOutStatusKW status;
    ReadStatusFromStart(status);
    CheckCheckedIn(status);
    // Room for 40 characters; a longer text raises while the block is being built.
    status.SourceFileHashHex = AHashHex;
    RewriteStatus(status);
}

// ---------------------------------------------------------------------------------------------------------
// Checked typed reads

quint8 TMetaFileStreamKW::ReadMetaByte()
{
    Need(1);
    return FHelper.ReadByteValue();
}

bool TMetaFileStreamKW::ReadMetaBoolean()
{
    Need(1);
    return FHelper.ReadBooleanValue();
}

quint16 TMetaFileStreamKW::ReadMetaWord()
{
    Need(2);
    return FHelper.ReadWordValue();
}

qint32 TMetaFileStreamKW::ReadMetaInteger()
{
    Need(4);
    return FHelper.ReadIntegerValue();
}

double TMetaFileStreamKW::ReadMetaFloat()
{
    // The old version stores 8-byte doubles, the current one 10-byte extended values, which are
    // returned as double. Reading the wrong width would shift everything that follows.
    if (IsOldVersion()) {
        Need(8);
        return FHelper.ReadDoubleValue();
    }
    Need(10);
    return FHelper.ReadExtendedValue();
}

int TMetaFileStreamKW::ReadMetaCount(const char* AWhat)
{
    const qint32 n = ReadMetaInteger();
    // A coarse limit that assumes at least one byte per item: with 50 bytes left, a count of 1000
    // is refused before a caller starts to loop or allocate.
    if (n < 0 || n > Size() - Position())
        RaiseDamaged(QStringLiteral("invalid number of %1: %2").arg(QLatin1String(AWhat)).arg(n));
    return n;
}

int TMetaFileStreamKW::ReadMetaCountFor(const char* AWhat, bool AReRead, int APresentCount)
{
    const int n = ReadMetaCount(AWhat);
    // On a re-read the count has to equal that of the objects already present, so loading into a
    // model of another shape stops here.
    if (AReRead && n != APresentCount)
        SchemabankError(QStringLiteral("The Meta cannot be reloaded from the stream because it's out of sync!"));
    return n;
}

QString TMetaFileStreamKW::ReadMetaText() { return ReadCheckedText(FReadMetaStringAsAnsi); }

// For texts that are ANSI in either version, so the version flag is ignored.
QString TMetaFileStreamKW::ReadMetaAnsiText() { return ReadCheckedText(true); }

QString TMetaFileStreamKW::ReadCheckedText(bool AAnsi)
{
    // The length is held against the bytes left before any text is read, so a damaged value cannot
    // cause a huge allocation.
    const qint32 n = ReadMetaInteger();
    if (n < 0 || n > Size() - Position())
        RaiseDamaged(QStringLiteral("invalid text length %1").arg(n));
    QString s;
    if (AAnsi)
        FHelper.ReadAnsiStringNoLen(n, s);
    else
        FHelper.ReadUTF8StringNoLen(n, s);
    return s;
}

void WriteMetaString(TMetaFileStreamKW& AStream, const QString& AText)
{
    // Writes UTF-8 whatever version was read before, so ReadMetaString reads it back correctly
    // only in a stream of the current version.
    TStreamHelperKW(AStream).WriteUTF8(AText);
}

void ReadMetaString(TMetaFileStreamKW& AStream, QString& AText)
{
    AText = AStream.ReadMetaText();
}
