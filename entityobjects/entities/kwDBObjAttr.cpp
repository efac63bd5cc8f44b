/*
 * Moves the value of one attribute of an entity object between memory, dataset fields, parameters,
 * variants and streams, and compares it. The transfers switch on the domain type and, blobs and
 * nested objects aside, use typed getters and setters. The storage helpers for those setters check
 * the active flag, store a changed value, raise the modified flag and settle the null flag. These
 * steps share FStatus, so code that alters it for a moment must put it back when an exception
 * passes. Blob content sits in its own stream object, which reports changes back to its attribute.
 */
#include "entities/kwDBObjAttr.h"
#include "schemabank/kwSchBankFieldOps.h"

#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjPrepare.h"
#include "metaobjects/kwMetObj.h"
#include "entities/kwDBObjStreamRead.h"
#include "objects/kwStdObjStreamHelper.h"
#include "utils/kwStrUtils.h"
#include "entities/kwVariantStore.h"

#include "dac/DacStatement.h"
#include "db/DataSet.h"
#include "db/Field.h"

#include <limits>
#include <type_traits>

using DT = TDomainKW_Type;
using AS = TAttributeLinkObjStati;

namespace {

[[noreturn]] void RangeError()
{
    throw Exception(QStringLiteral("Range check error"));
}

// Narrowing is refused rather than wrapped: 2147483647 passes, 2147483648 raises the range error.
qint32 CheckedInt32(qint64 AValue)
{
    if (AValue < std::numeric_limits<qint32>::min() || AValue > std::numeric_limits<qint32>::max())
        RangeError();
    return static_cast<qint32>(AValue);
}

// Reduces a difference to -1, 0 or 1, so callers can rely on the exact values and not just on the
// sign. QString::compare, for one, promises only a sign.
template <class T>
int SignOf(T ADiff)
{
    return (ADiff > T(0)) - (ADiff < T(0));
}

// Blanks and control characters at the end removed.
QString RTrim(const QString& AText)
{
    // The test is on the character code, so everything up to the blank goes, tabs and line ends
    // included, while a no-break space stays. Blanks at the front are kept: " ab \t" becomes "
    // ab".
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1) <= QLatin1Char(' '))
        --n;
    return AText.left(n);
}

// Gives the day number used for date-times in memory, with the time of day as the fraction. A date
// two days after the epoch gives 2.0; a bare time is placed on the epoch day itself, so its whole
// part is 0. Other variants are taken as a number that already is such a day count.
TDateTime VariantToDateTime(const QVariant& AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::QDateTime:
        return S_QDateTimeToDateTime(AValue.toDateTime());
    case QMetaType::QDate:
        // Whole days since the epoch, without a time zone lookup.
        return double(S_DateTimeEpoch().daysTo(AValue.toDate()));
    case QMetaType::QTime:
        return S_QDateTimeToDateTime(WallClock(S_DateTimeEpoch(), AValue.toTime()));
    default:
        return AValue.toDouble();
    }
}

// A date-time as the millisecond-exact number a field gives back for it.
TDateTime NormalisedDateTime(TDateTime AValue)
{
    // The round trip through QDateTime drops what is finer than a millisecond. ModifiedToField
    // needs this, because a value computed in memory could otherwise differ from its own stored
    // copy for ever.
    return S_QDateTimeToDateTime(S_DateTimeToQDateTime(AValue));
}

// Maps a field type to the parameter type used for binding. Unsigned types move up to the next
// wider signed type where their range asks for it: ftWord reaches 65535 and so becomes 32 bits
// wide, ftLongWord becomes 64 bits wide. GUIDs are bound as text, and types not listed give
// dtUnknown.
DacDataType ToDacDataType(TFieldType AType)
{
    using F = TFieldType;
    switch (AType) {
    case F::ftString:
    case F::ftFixedChar:
    case F::ftWideString:
    case F::ftFixedWideChar:
    case F::ftGuid:
        return DacDataType::dtWideString;
    case F::ftMemo:
    case F::ftFmtMemo:
    case F::ftWideMemo:
    case F::ftOraClob:
        return DacDataType::dtWideMemo;
    case F::ftBoolean:
        return DacDataType::dtBoolean;
    case F::ftSmallint:
    case F::ftShortint:
    case F::ftByte:
        return DacDataType::dtInt16;
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
        return DacDataType::dtInt32;
    case F::ftLargeint:
    case F::ftLongWord:
        return DacDataType::dtInt64;
    case F::ftFloat:
    case F::ftCurrency:
    case F::ftExtended:
        return DacDataType::dtDouble;
    case F::ftBCD:
        return DacDataType::dtBCD;
    case F::ftFMTBcd:
        return DacDataType::dtFmtBCD;
    case F::ftDate:
        return DacDataType::dtDate;
    case F::ftTime:
        return DacDataType::dtTime;
    case F::ftDateTime:
    case F::ftTimeStamp:
        return DacDataType::dtDateTime;
    case F::ftBlob:
    case F::ftOraBlob:
    case F::ftGraphic:
    case F::ftTypedBinary:
    case F::ftBytes:
    case F::ftVarBytes:
        return DacDataType::dtBlob;
    default:
        return DacDataType::dtUnknown;
    }
}

// Sets a flag for a scope and puts the previous state back.
class FlagScope
{
public:
    // The old state is remembered rather than assumed false, so scopes can be nested. The
    // destructor also runs when an exception leaves the scope. The flag is held by reference and
    // has to outlive this object.
    FlagScope(bool& AFlag, bool AValue) : FFlag(AFlag), FOld(AFlag) { FFlag = AValue; }
    ~FlagScope() { FFlag = FOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

const char* const KActiveMsg = "state has to be set to 'active' to perform this action!";
const char* const KWrongConversion = "Wrong Data Conversion";
const char* const KADTField = "ADT-FieldType not supported by TEntityObjKW";
const char* const KBlobField = "Blob-FieldType not supported by TBlobObjKW";

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TBlobObjKW

TBlobObjKW::~TBlobObjKW()
{
    // The callback captures this blob. It is taken off before the members are destroyed, so that a
    // change reported during the stream's own teardown cannot reach a half-destroyed object.
    if (FMemoryStream)
        FMemoryStream->SetOnModified({});
}

// Creates the stream on first use and hooks it to SyncOwner, so that code writing straight into
// the stream still updates the attribute's flags. The blob keeps ownership, and the reference is
// valid until DropStream or the blob's end.
TMemoryStreamKW& TBlobObjKW::MemoryStream()
{
    if (!FMemoryStream) {
        FMemoryStream = std::make_unique<TMemoryStreamKW>();
        FMemoryStream->SetOnModified([this](TMemoryStreamKW*) { SyncOwner(); });
    }
    return *FMemoryStream;
}

bool TBlobObjKW::IsEmpty() const
{
    // A missing stream and a stream of zero bytes mean the same thing here, and both count as null
    // for the attribute.
    return !FMemoryStream || FMemoryStream->Size() == 0;
}

QByteArray TBlobObjKW::Bytes() const
{
    return FMemoryStream ? FMemoryStream->Bytes() : QByteArray();
}

void TBlobObjKW::SetBytes(const QByteArray& ABytes)
{
    TMemoryStreamKW& s = MemoryStream();
    // Clearing first keeps the tail of a longer old content from surviving: writing 3 bytes over
    // 10 must leave 3.
    s.Clear();
    if (!ABytes.isEmpty())
        s.WriteBuffer(ABytes.constData(), ABytes.size());
    // Writing leaves the position at the end; the next reader of the stream should start at the
    // first byte.
    s.SetPosition(0);
    SyncOwner();
}

// Empties the stream but keeps it, so references handed out by MemoryStream stay valid. The
// attribute's flags are left to the stream's callback.
void TBlobObjKW::Clear()
{
    if (FMemoryStream)
        FMemoryStream->Clear();
}

// Frees the stream, which ends the validity of references taken from MemoryStream. The callback is
// removed first, so the attribute hears nothing of it; callers that want the flags updated call
// SyncOwner afterwards.
void TBlobObjKW::DropStream()
{
    if (FMemoryStream)
        FMemoryStream->SetOnModified({});
    FMemoryStream.reset();
}

// Brings the attribute's flags in line with the content: any report counts as a modification, and
// null follows emptiness. The null flag is set directly because SetIsNull would clear this blob
// again and could come back here through the stream's callback.
void TBlobObjKW::SyncOwner()
{
    if (!FAttrLinkObj)
        return;
    FAttrLinkObj->SetModifiedFlag(true);
    FAttrLinkObj->SetFlag(AS::aobjNull, IsEmpty());
}

void TBlobObjKW::CheckBlobField(const db::Field& AFld) const
{
    if (!IsBlobFieldType(AFld.DataType()))
        SchemabankError(QString::fromLatin1(KBlobField));
}

void TBlobObjKW::ReadFromField(const db::Field& AFld)
{
    // A null field is accepted whatever its type, since the type is checked only when there are
    // bytes to fetch. That check comes before SetBytes, so a refused field leaves the old content
    // in place.
    if (AFld.IsNull()) {
        DropStream();
    } else {
        CheckBlobField(AFld);
        SetBytes(AFld.AsBytes());
    }
    // Needed for the null branch, where the stream and its callback are gone.
    SyncOwner();
}

void TBlobObjKW::SaveToField(db::Field& AFld)
{
    // An empty blob is written as null, not as a value of zero bytes. This comes before the type
    // check, so emptiness can be written to a field of any type.
    if (IsEmpty()) {
        AFld.Clear();
        return;
    }
    CheckBlobField(AFld);
    AFld.SetAsBytes(Bytes());
}

// Null and zero bytes count as equal on both sides. A null field against an empty stream is
// unmodified, a field of 3 bytes against an empty blob is modified, and the contents are compared
// only when both sides hold bytes.
bool TBlobObjKW::ModifiedToField(const db::Field& AFld)
{
    const QByteArray fieldBytes = AFld.IsNull() ? QByteArray() : AFld.AsBytes();
    if (fieldBytes.isEmpty() != IsEmpty())
        return true;
    if (IsEmpty())
        return false;
    TMemoryStream tmp;
    tmp.WriteBuffer(fieldBytes.constData(), fieldBytes.size());
    return MemoryStream().ModifiedToStream(tmp);
}

void TBlobObjKW::SaveToParam(DacParam& AParam)
{
    AParam.DataType = DacDataType::dtBlob;
    // The invalid variant stands for null, which matches what SaveToField does with an empty blob.
    AParam.Value = IsEmpty() ? QVariant() : QVariant(Bytes());
}

void TBlobObjKW::ReadFromBlobObj(TBlobObjKW& ABlobObj)
{
    // Copying a blob onto itself would leave the same bytes but mark the attribute modified.
    if (&ABlobObj == this)
        return;
    if (ABlobObj.IsEmpty()) {
        DropStream();
        SyncOwner();
    } else {
        SetBytes(ABlobObj.Bytes());
    }
}

// Writes the bare bytes without a length, so the content has to be the last thing in the stream
// for LoadFromStream to find its end. Without AAppendToStream the target is emptied first.
void TBlobObjKW::SaveToStream(TStream& AStream, bool AAppendToStream)
{
    if (!AAppendToStream) {
        AStream.SetSize(0);
        AStream.SetPosition(0);
    }
    const QByteArray b = Bytes();
    if (b.size() > std::numeric_limits<qint32>::max())
        RangeError();
    if (!b.isEmpty())
        AStream.WriteBuffer(b.constData(), b.size());
}

// Writes a 32-bit byte count before the bytes, which lets other data follow in the same stream. An
// empty blob is just the count 0. LoadFromStreamWithSize is the counterpart.
void TBlobObjKW::SaveToStreamWithSize(TStream& AStream, bool AAppendToStream)
{
    if (!AAppendToStream) {
        AStream.SetSize(0);
        AStream.SetPosition(0);
    }
    const QByteArray b = Bytes();
    if (b.size() > std::numeric_limits<qint32>::max())
        RangeError();
    TStreamHelperKW(AStream).WriteInteger(static_cast<qint32>(b.size()));
    if (!b.isEmpty())
        AStream.WriteBuffer(b.constData(), b.size());
}

void TBlobObjKW::LoadFromStream(TStream& AStream, bool AFromCurrentStreamPos)
{
    if (!AFromCurrentStreamPos)
        AStream.SetPosition(0);
    // The content is everything from the current position to the end: with size 100 and position
    // 40, 60 bytes are read. With nothing left the attribute becomes null.
    const qint64 n = AStream.Size() - AStream.Position();
    if (n <= 0) {
        DropStream();
        SyncOwner();
        return;
    }
    QByteArray b(n, Qt::Uninitialized);
    AStream.ReadBuffer(b.data(), n);
    SetBytes(b);
}

void TBlobObjKW::LoadFromStreamWithSize(TStream& AStream, bool AFromCurrentStreamPos)
{
    if (!AFromCurrentStreamPos)
        AStream.SetPosition(0);
    TStreamHelperKW h(AStream);
    const QByteArray b = kwDBObjStream::ReadBlock(h, "the blob's size");
    // A count of 0 comes back as null, the state from which SaveToStreamWithSize wrote it.
    if (b.isEmpty()) {
        DropStream();
        SyncOwner();
        return;
    }
    SetBytes(b);
}

// ---------------------------------------------------------------------------------------------------------
// TAttributeLinkObjKW: meta model and flags

TAttributeLinkObjKW::TAttributeLinkObjKW(TAttributeLinkKW* AAttrLink) : FAttributeLink(AAttrLink) {}

TEntityKW* TAttributeLinkObjKW::Entity() const
{
    // An attribute object can exist without an entity object. The owner's entity is preferred, and
    // the attribute link supplies it when there is no owner.
    return FEntityObj ? FEntityObj->Entity() : FAttributeLink->Entity();
}

TSchemabankKW* TAttributeLinkObjKW::Schemabank() const
{
    return FEntityObj ? FEntityObj->Schemabank() : nullptr;
}

TDomainKW* TAttributeLinkObjKW::Domain() const
{
    return FAttributeLink->Domain();
}

TAttributeKW* TAttributeLinkObjKW::Attribute() const
{
    return FAttributeLink->Attribute();
}

TDomainKW_Type TAttributeLinkObjKW::DomType() const
{
    const TDomainKW* d = Domain();
    // A link without a domain gets the unknown type, which sends it into the default branches of
    // the switches below.
    return d ? d->DomType() : DT::DomainKW_Type_Unknown;
}

TMetaKW* TAttributeLinkObjKW::Meta() const
{
    return FEntityObj ? FEntityObj->Meta() : FAttributeLink->Meta();
}

int TAttributeLinkObjKW::IndexInEntityObj() const
{
    return FEntityObj ? FEntityObj->GetAttributeLinkObjIdxByAttributeLinkObj(this) : -1;
}

TDataSetPrepareObjKW* TAttributeLinkObjKW::DataSetPreparedObj() const
{
    return FEntityObj ? FEntityObj->GetPreparedObjByAttrLinkObj(this) : nullptr;
}

// The domain's subtype alone decides the width. Without a domain the answer is false, so 32 bits
// apply.
bool TAttributeLinkObjKW::IsInt64() const
{
    const TDomainKW* d = Domain();
    return d && d->DomSubType() == TDomainKW_SubType::DomainKW_SubType_Integer64;
}

// Making a value null also resets the stored value to a neutral one through the ordinary setters.
// An integer 5 goes through SetAsInteger(0), where StoreScalar sees 5 against 0, stores 0 and
// raises the modified flag. Passing false only removes the null flag and leaves the value alone.
void TAttributeLinkObjKW::SetIsNull(bool AValue)
{
    // The setters called below finish by calling SetIsNull themselves. Without this exit
    // StoreScalar would take the null flag away again, and an empty string would recurse.
    if (FStatus.Contains(AS::aobjInSetNull))
        return;
    if (!AValue) {
        FStatus.Exclude(AS::aobjNull);
        return;
    }
    const TAttributeLinkObjStatusSet saved = FStatus;
    FStatus.Include(AS::aobjNull).Include(AS::aobjInSetNull);
    try {
        switch (DomType()) {
        case DT::DomainKW_Type_String:
        case DT::DomainKW_Type_Memo:
            SetAsString(QString());
            break;
        case DT::DomainKW_Type_Bit:
            SetAsBoolean(false);
            break;
        case DT::DomainKW_Type_Float:
            SetAsFloat(0);
            break;
        case DT::DomainKW_Type_Integer:
            IsInt64() ? SetAsInt64(0) : SetAsInteger(0);
            break;
        case DT::DomainKW_Type_Date:
        case DT::DomainKW_Type_Time:
        case DT::DomainKW_Type_DateTime:
            SetAsDateTime(0);
            break;
        case DT::DomainKW_Type_Blob:
            AsBlobObj()->Clear();
            break;
        case DT::DomainKW_Type_ADT:
            AsEntityObj()->ClearAllAttrValues();
            break;
        default:
            // In VariantToValue a null variant leads back to SetIsNull, which returns at once
            // because of the guard flag. An unknown domain therefore just gets the null flag.
            VariantToValue(QVariant());
            break;
        }
    } catch (...) {
        // A setter may refuse, for example because the attribute is inactive. The saved flags then
        // return, including the earlier null state.
        FStatus = saved;
        throw;
    }
    // Works on the current flags instead of the saved ones, so a modified flag raised by the reset
    // survives.
    FStatus.Include(AS::aobjNull).Exclude(AS::aobjInSetNull);
}

// Ignored in both directions while there is no owner or the owner is in its read state, so loading
// does not look like editing. Raising the flag also marks the entity object; lowering it does not,
// as other attributes may still be modified.
void TAttributeLinkObjKW::SetModifiedFlag(bool AModified)
{
    if (!FEntityObj || FEntityObj->InReadState())
        return;
    SetFlag(AS::aobjModified, AModified);
    if (AModified)
        FEntityObj->SetModified(true);
}

void TAttributeLinkObjKW::CheckActive() const
{
    if (!Active())
        RaiseEntityObjError(QString::fromLatin1(KActiveMsg), this);
}

void TAttributeLinkObjKW::CheckNotNull() const
{
    if (IsNull())
        RaiseEntityObjError(QStringLiteral("Null value not allowed to perform this action!"), this);
}

// Wider than IsNull: a text made only of blanks and a blob of zero bytes are empty too. The
// numbers 0 and false are real values and are not empty.
bool TAttributeLinkObjKW::IsEmpty()
{
    if (IsNull())
        return true;
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        return RTrim(AsString()).isEmpty();
    case DT::DomainKW_Type_Blob:
        return AsBlobObj()->IsEmpty();
    default:
        return false;
    }
}

void TAttributeLinkObjKW::WrongConversion() const
{
    RaiseEntityObjError(QString::fromLatin1(KWrongConversion), this);
}

// ---------------------------------------------------------------------------------------------------------
// Accessors of the base: only the integer pair works, through each other, under one guard.

QString TAttributeLinkObjKW::GetAsString() { WrongConversion(); }
void TAttributeLinkObjKW::SetAsString(const QString&) { WrongConversion(); }
bool TAttributeLinkObjKW::GetAsBoolean() { WrongConversion(); }
void TAttributeLinkObjKW::SetAsBoolean(bool) { WrongConversion(); }
TDateTime TAttributeLinkObjKW::GetAsDateTime() { WrongConversion(); }
void TAttributeLinkObjKW::SetAsDateTime(TDateTime) { WrongConversion(); }
double TAttributeLinkObjKW::GetAsFloat() { WrongConversion(); }
void TAttributeLinkObjKW::SetAsFloat(double) { WrongConversion(); }
TBlobObjKW* TAttributeLinkObjKW::GetAsBlobObj() { WrongConversion(); }
TEntityObjKW* TAttributeLinkObjKW::GetAsEntityObj() { WrongConversion(); }

// The integer and 64-bit accessors are written in terms of each other, so a class that overrides
// one of a pair gets the other for free. If neither is overridden, the second call finds the guard
// flag set and raises the conversion error instead of recursing without end.
qint32 TAttributeLinkObjKW::GetAsInteger()
{
    if (FInTypeConversion)
        WrongConversion();
    qint64 v = 0;
    {
        FlagScope guard(FInTypeConversion, true);
        v = GetAsInt64();
    }
    return CheckedInt32(v);
}

void TAttributeLinkObjKW::SetAsInteger(qint32 AValue)
{
    if (FInTypeConversion)
        WrongConversion();
    FlagScope guard(FInTypeConversion, true);
    SetAsInt64(AValue);
}

qint64 TAttributeLinkObjKW::GetAsInt64()
{
    if (FInTypeConversion)
        WrongConversion();
    FlagScope guard(FInTypeConversion, true);
    return GetAsInteger();
}

void TAttributeLinkObjKW::SetAsInt64(qint64 AValue)
{
    if (FInTypeConversion)
        WrongConversion();
    // The range is checked before anything is stored, so 3000000000 raises the error and the old
    // value stays.
    const qint32 v = CheckedInt32(AValue);
    FlagScope guard(FInTypeConversion, true);
    SetAsInteger(v);
}

// ---------------------------------------------------------------------------------------------------------
// Storage helpers

void TAttributeLinkObjKW::SetStringValue(QString& AField, const QString& AValue)
{
    // Stores a text for the string setters. The order matters: the active check comes first, the
    // length check comes before the assignment so that a refused text changes nothing, and the
    // null flag is settled last.
    CheckActive();
    if (AValue != AField) {
        const TDomainKW* d = Domain();
        // A domain length of 0 or less means no limit. The length counts QString's UTF-16 units,
        // not encoded bytes, and a text of exactly the domain's length is accepted.
        if (d && d->Len() > 0 && AValue.size() > d->Len())
            RaiseEntityObjError(QStringLiteral("the string is too long to be stored in the AttributeLinkObject\r\n"
                                               "String: \"%1\"\r\nLength: %2")
                                    .arg(AValue)
                                    .arg(AValue.size()),
                                this);
        AField = AValue;
        SetModifiedFlag(true);
    }
    // An empty text is the same as null. SetIsNull then sets an empty string once more, which
    // equals the stored one and so causes no second change.
    SetIsNull(AValue.isEmpty());
}

// Stores a number or Boolean for the four setters below. Writing 5 over 5 leaves the modified flag
// as it is.
template <class T>
void TAttributeLinkObjKW::StoreScalar(T& AField, T AValue)
{
    CheckActive();
    if (AField != AValue) {
        AField = AValue;
        SetModifiedFlag(true);
    }
    // Done even when the value did not change, because a null attribute also holds a neutral value
    // such as 0 and has to stop being null when 0 is assigned.
    SetIsNull(false);
}

void TAttributeLinkObjKW::SetIntegerValue(qint32& AField, qint32 AValue) { StoreScalar(AField, AValue); }
void TAttributeLinkObjKW::SetInt64Value(qint64& AField, qint64 AValue) { StoreScalar(AField, AValue); }
void TAttributeLinkObjKW::SetFloatValue(double& AField, double AValue) { StoreScalar(AField, AValue); }
void TAttributeLinkObjKW::SetBooleanValue(bool& AField, bool AValue) { StoreScalar(AField, AValue); }

// ---------------------------------------------------------------------------------------------------------
// Values

QVariant TAttributeLinkObjKW::AsVariant()
{
    QVariant v;
    ValueToVariant(v);
    return v;
}

// Copies the value, not the flags. A null source is handled before any read, so the domain types
// do not matter in that case.
void TAttributeLinkObjKW::SetAsObj(TAttributeLinkObjKW& ASource)
{
    if (&ASource == this)
        return;
    if (ASource.IsNull()) {
        SetIsNull(true);
        return;
    }
    // The source is read whatever its own Active flag: copies go by the target's flags.
    ASource.ReadWhateverActive([&] { CopyValueFrom(ASource); });
}

// This attribute's domain type picks the accessors on both sides. The source must therefore be
// able to answer in the target's type, or its getter raises the conversion error.
void TAttributeLinkObjKW::CopyValueFrom(TAttributeLinkObjKW& ASource)
{
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        SetAsString(ASource.AsString());
        break;
    case DT::DomainKW_Type_Bit:
        SetAsBoolean(ASource.AsBoolean());
        break;
    case DT::DomainKW_Type_Float:
        SetAsFloat(ASource.AsFloat());
        break;
    case DT::DomainKW_Type_Integer:
        IsInt64() ? SetAsInt64(ASource.AsInt64()) : SetAsInteger(ASource.AsInteger());
        break;
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        SetAsDateTime(ASource.AsDateTime());
        break;
    case DT::DomainKW_Type_Blob:
        AsBlobObj()->ReadFromBlobObj(*ASource.AsBlobObj());
        break;
    case DT::DomainKW_Type_ADT:
        ASource.AsEntityObj()->CopyAllAttrToEntityObj(*AsEntityObj());
        break;
    default:
        SetAsVariant(ASource.AsVariant());
        break;
    }
}

void TAttributeLinkObjKW::SetAsStringLimitedToDomLen(const QString& AString, bool ACheckUTF8ConvLength, int ALimitToLen)
{
    const int domLen = Domain() ? Domain()->Len() : 0;
    if (domLen <= 0 && ALimitToLen <= 0) {
        SetAsString(AString);
        return;
    }
    // An explicit limit takes precedence over the domain's length: with a domain length of 30 and
    // a limit of 20 the text is cut for 20. With neither given, the text is passed on uncut.
    const int limit = ALimitToLen > 0 ? ALimitToLen : domLen;
    SetAsString(ACheckUTF8ConvLength ? S_TruncateToUTF8Length(AString, limit) : S_TruncateToLength(AString, limit));
}

void TAttributeLinkObjKW::Clear()
{
    // SetIsNull reports a change only when the stored value differs from the neutral one. Going
    // from 0 or false to null would be missed without this, and it has to happen before the
    // attribute is null.
    if (!IsNull())
        SetModifiedFlag(true);
    SetIsNull(true);
}

void TAttributeLinkObjKW::SetAsDataTime_NullIsNil(TDateTime ADate)
{
    // Day number 0 serves as the missing date here, so midnight of the epoch day cannot be stored
    // this way.
    if (ADate == 0)
        SetIsNull(true);
    else
        SetAsDateTime(ADate);
}

bool TAttributeLinkObjKW::EqualToDataTime_NullIsNil(TDateTime ADate)
{
    // The counterpart for comparing: a null attribute equals 0 and no other date.
    return IsNull() ? ADate == 0 : AsDateTime() == ADate;
}

// ---------------------------------------------------------------------------------------------------------
// Fields

QString TAttributeLinkObjKW::FieldText(const db::Field& AFld) const
{
    const TDomainKW* d = Domain();
    // Fixed-width character columns are padded with blanks by the database, so "AB   " has to be
    // read as "AB". Reading and the modified test both go through here; if only one trimmed, a
    // value just read would count as changed. Memo texts keep their trailing blanks.
    const bool trim = DomType() == DT::DomainKW_Type_String &&
                      ((d && d->DomSubType() == TDomainKW_SubType::DomainKW_SubType_Char) ||
                       AFld.DataType() == TFieldType::ftFixedChar || AFld.DataType() == TFieldType::ftFixedWideChar);
    return trim ? RTrim(AFld.AsString()) : AFld.AsString();
}

void TAttributeLinkObjKW::ValueToField(db::Field& AFld)
{
    // Null is settled before the type, so even a nested object can clear the field as long as it
    // is null.
    if (IsNull()) {
        AFld.Clear();
        return;
    }
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        AFld.SetAsString(AsString());
        break;
    case DT::DomainKW_Type_Bit:
        AFld.SetAsBoolean(AsBoolean());
        break;
    case DT::DomainKW_Type_Float:
        AFld.SetAsFloat(AsFloat());
        break;
    case DT::DomainKW_Type_Integer:
        IsInt64() ? AFld.SetAsLargeInt(AsInt64()) : AFld.SetAsInteger(AsInteger());
        break;
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        AFld.SetAsDateTime(S_DateTimeToQDateTime(AsDateTime()));
        break;
    case DT::DomainKW_Type_Blob:
        AsBlobObj()->SaveToField(AFld);
        break;
    case DT::DomainKW_Type_ADT:
        RaiseEntityObjError(QString::fromLatin1(KADTField), this);
    default:
        AFld.SetValue(AsVariant());
        break;
    }
}

void TAttributeLinkObjKW::FieldToValue(const db::Field& AFld)
{
    // Nested objects are refused before the null test, so they raise the error for a null field as
    // well.
    if (DomType() == DT::DomainKW_Type_ADT)
        RaiseEntityObjError(QString::fromLatin1(KADTField), this);
    if (AFld.IsNull()) {
        SetIsNull(true);
        return;
    }
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        SetAsString(FieldText(AFld));
        break;
    case DT::DomainKW_Type_Bit:
        SetAsBoolean(AFld.AsBoolean());
        break;
    case DT::DomainKW_Type_Float:
        SetAsFloat(AFld.AsFloat());
        break;
    case DT::DomainKW_Type_Integer:
        IsInt64() ? SetAsInt64(AFld.AsLargeInt()) : SetAsInteger(AFld.AsInteger());
        break;
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        SetAsDateTime(S_QDateTimeToDateTime(AFld.AsDateTime()));
        break;
    case DT::DomainKW_Type_Blob:
        AsBlobObj()->ReadFromField(AFld);
        break;
    default:
        VariantToValue(AFld.Value());
        break;
    }
}

bool TAttributeLinkObjKW::ModifiedToField(const db::Field& AFld)
{
    const DT type = DomType();
    if (type == DT::DomainKW_Type_ADT)
        RaiseEntityObjError(QString::fromLatin1(KADTField), this);
    // Blobs are asked before the null test because they treat null and zero bytes as equal and
    // look at their content instead of the flag.
    if (type == DT::DomainKW_Type_Blob)
        return AsBlobObj()->ModifiedToField(AFld);
    const bool fieldNull = AFld.IsNull();
    // Two nulls are equal, and one null against a value is a change. Past this point both sides
    // hold a value.
    if (IsNull() || fieldNull)
        return IsNull() != fieldNull;
    switch (type) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        return FieldText(AFld) != AsString();
    case DT::DomainKW_Type_Bit:
        return AFld.AsBoolean() != AsBoolean();
    case DT::DomainKW_Type_Float:
        return AFld.AsFloat() != AsFloat();
    case DT::DomainKW_Type_Integer:
        // Both sides are compared in 64 bits, so a field value beyond 32 bits is seen as different
        // and is not cut down first.
        return AFld.AsLargeInt() != AsInt64();
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        return S_QDateTimeToDateTime(AFld.AsDateTime()) != NormalisedDateTime(AsDateTime());
    default:
        return AFld.Value() != AsVariant();
    }
}

// Touches the field only when its value differs, which avoids needless changes to the record. When
// they already agree it returns at once and leaves the modified flag as it was.
void TAttributeLinkObjKW::WriteToField(db::Field& AFld)
{
    if (!ModifiedToField(AFld))
        return;
    ValueToField(AFld);
    FStatus.Exclude(AS::aobjModified);
}

void TAttributeLinkObjKW::ReadFromField(const db::Field& AFld)
{
    FieldToValue(AFld);
    // The setters treat the incoming value as an edit, so the attribute's flag is taken back here.
    // The entity object's own flag is not; it stays untouched only if the object is in its read
    // state during the load.
    FStatus.Exclude(AS::aobjModified);
}

void TAttributeLinkObjKW::WriteToDataSet(db::DataSet& ADataSet)
{
    WriteToField(ADataSet.FieldByName(FAttributeLink->Name()));
}

void TAttributeLinkObjKW::ReadFromDataSet(db::DataSet& ADataSet)
{
    ReadFromField(ADataSet.FieldByName(FAttributeLink->Name()));
}

// ---------------------------------------------------------------------------------------------------------
// Parameters and variants

void TAttributeLinkObjKW::ValueToParam(DacParam& AParam)
{
    // Type and size are filled in before the value is known to be null, so a null is bound with
    // its proper type as well. SaveToParam sets the type again for blobs.
    if (const TDomainKW* d = Domain()) {
        AParam.DataType = ToDacDataType(d->ADxParamDataType());
        AParam.Size = d->ADxParamSize();
    }
    if (IsNull())
        AParam.Value = QVariant();
    else if (DomType() == DT::DomainKW_Type_Blob)
        AsBlobObj()->SaveToParam(AParam);
    else
        ValueToVariant(AParam.Value);
}

void TAttributeLinkObjKW::ParamToValue(const DacParam& AParam)
{
    if (DomType() == DT::DomainKW_Type_Blob)
        WrongConversion();
    VariantToValue(AParam.Value);
}

// Null empties the variant whatever the domain. Blobs, nested objects and unknown domains have no
// variant form and raise the conversion error once they hold a value.
void TAttributeLinkObjKW::ValueToVariant(QVariant& AVariant)
{
    if (IsNull()) {
        AVariant.clear();
        return;
    }
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        StoreInVariant(AVariant, AsString());
        break;
    case DT::DomainKW_Type_Bit:
        StoreInVariant(AVariant, AsBoolean());
        break;
    case DT::DomainKW_Type_Float:
        StoreInVariant(AVariant, AsFloat());
        break;
    case DT::DomainKW_Type_Integer:
        if (IsInt64())
            StoreInVariant(AVariant, AsInt64());
        else
            StoreInVariant(AVariant, AsInteger());
        break;
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        StoreInVariant(AVariant, S_DateTimeToQDateTime(AsDateTime()));
        break;
    default:
        WrongConversion();
    }
}

void TAttributeLinkObjKW::VariantToValue(const QVariant& AVariant)
{
    if (db::IsNullValue(AVariant)) {
        SetIsNull(true);
        return;
    }
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        SetAsString(AVariant.toString());
        break;
    case DT::DomainKW_Type_Bit:
        SetAsBoolean(AVariant.toBool());
        break;
    case DT::DomainKW_Type_Float:
        SetAsFloat(AVariant.toDouble());
        break;
    case DT::DomainKW_Type_Integer:
        // The value is read in 64 bits and then checked. QVariant::toInt would silently cut a
        // large number, turning 4294967297 into 1.
        IsInt64() ? SetAsInt64(AVariant.toLongLong()) : SetAsInteger(CheckedInt32(AVariant.toLongLong()));
        break;
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        SetAsDateTime(VariantToDateTime(AVariant));
        break;
    default:
        WrongConversion();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Streams. Texts are UTF-8. Values of inactive attributes are streamed too: the value is moved with the
// attribute active for the moment, and the stored flags are put in place afterwards.

namespace {

// Asked before a byte is written or read, so an unsupported attribute does not leave half a record
// in the stream.
bool StreamableType(DT AType)
{
    switch (AType) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
    case DT::DomainKW_Type_Bit:
    case DT::DomainKW_Type_Float:
    case DT::DomainKW_Type_Integer:
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
    case DT::DomainKW_Type_Blob:
        return true;
    default:
        return false;
    }
}

} // namespace

void TAttributeLinkObjKW::SaveToStream(TStream& AStream)
{
    const DT type = DomType();
    if (!StreamableType(type))
        RaiseEntityObjError(QStringLiteral("FieldType not supported by TEntityObjKW"), this);
    TStreamHelperKW h(AStream);
    // This 1 is the length of the status block that follows, which LoadFromStream reads as a
    // counted block. The layout is the count, one status byte and then the value, with no value
    // for null.
    h.WriteInteger(1);
    h.WriteByte(static_cast<quint8>(FStatus.Bits() & AttributeLinkObjStatusMaskKW));
    if (IsNull())
        return;
    const TAttributeLinkObjStatusSet saved = FStatus;
    // The getters may refuse an inactive attribute, so it is active for the time of the write. The
    // status byte was written before this and so holds the real state.
    FStatus.Include(AS::aobjActive);
    try {
        switch (type) {
        case DT::DomainKW_Type_String:
        case DT::DomainKW_Type_Memo:
            h.WriteUTF8String(AsString());
            break;
        case DT::DomainKW_Type_Bit:
            h.WriteBoolean(AsBoolean());
            break;
        case DT::DomainKW_Type_Float:
            h.WriteDouble(AsFloat());
            break;
        case DT::DomainKW_Type_Integer:
            IsInt64() ? h.WriteInt64(AsInt64()) : h.WriteInteger(AsInteger());
            break;
        case DT::DomainKW_Type_Blob:
            // Appending is essential here: without it the blob would empty the stream and destroy
            // what has been written so far.
            AsBlobObj()->SaveToStreamWithSize(AStream, true);
            break;
        default:
            h.WriteDouble(AsDateTime());
            break;
        }
    } catch (...) {
        FStatus = saved;
        throw;
    }
    FStatus = saved;
}

void TAttributeLinkObjKW::LoadFromStream(TStream& AStream)
{
    const DT type = DomType();
    if (!StreamableType(type))
        RaiseEntityObjError(QStringLiteral("FieldType not supported by TEntityObjKW"), this);
    TStreamHelperKW h(AStream);
    const QByteArray statusBlock = kwDBObjStream::ReadBlock(h, "the attribute's status block");
    // Only the first byte of the block is used, and an empty block means no flags. The mask drops
    // bits that do not belong to the stored status.
    auto loaded = TAttributeLinkObjStatusSet::FromMask(
        static_cast<quint8>(statusBlock.isEmpty() ? 0 : statusBlock.at(0)) & AttributeLinkObjStatusMaskKW);
    const TAttributeLinkObjStatusSet saved = FStatus;
    // The guard flag has to be off, since SetIsNull would otherwise return without resetting the
    // old value of an attribute stored as null.
    FStatus.Include(AS::aobjActive).Exclude(AS::aobjInSetNull);
    try {
        if (loaded.Contains(AS::aobjNull)) {
            SetIsNull(true);
        } else {
            switch (type) {
            case DT::DomainKW_Type_String:
            case DT::DomainKW_Type_Memo:
                SetAsString(QString::fromUtf8(kwDBObjStream::ReadBlock(h, "the text's length")));
                break;
            case DT::DomainKW_Type_Bit:
                // The remaining size is checked before each fixed-size read, so a stream that ends
                // early is reported with the name of the missing piece.
                kwDBObjStream::CheckLeft(AStream, 1, "the Boolean value");
                SetAsBoolean(h.ReadBooleanValue());
                break;
            case DT::DomainKW_Type_Float:
                kwDBObjStream::CheckLeft(AStream, 8, "the float value");
                SetAsFloat(h.ReadDoubleValue());
                break;
            case DT::DomainKW_Type_Integer:
                kwDBObjStream::CheckLeft(AStream, IsInt64() ? 8 : 4, "the integer value");
                IsInt64() ? SetAsInt64(h.ReadInt64Value()) : SetAsInteger(h.ReadIntegerValue());
                break;
            case DT::DomainKW_Type_Blob:
                AsBlobObj()->LoadFromStreamWithSize(AStream, true);
                break;
            default: {
                kwDBObjStream::CheckLeft(AStream, 8, "the date-time value");
                const TDateTime v = h.ReadDoubleValue();
                // Checked while it is still a plain number, because a damaged value would
                // otherwise be stored and cause trouble only at a later conversion to QDateTime.
                if (!S_IsValidDateTime(v))
                    RaiseEntityObjError(
                        QStringLiteral("Entity object stream damaged: the stored date-time %1 is out of range")
                            .arg(v),
                        this);
                SetAsDateTime(v);
                break;
            }
            }
        }
    } catch (...) {
        FStatus = saved;
        throw;
    }
    // The stored flags replace those the setters have just raised, so an attribute saved as
    // unmodified or inactive comes back that way.
    FStatus = loaded.Exclude(AS::aobjInSetNull);
}

// ---------------------------------------------------------------------------------------------------------
// Comparison and text

template <class ReadOther>
int TAttributeLinkObjKW::CompareWith(bool AOtherNull, ReadOther AReadOther)
{
    // The result has the sign of the other value minus this one: with 3 here and 5 there it is 1.
    // Nulls follow the same direction as the smallest value, so a null here against a value gives
    // 1 and two nulls give 0. The other value is fetched only when neither side is null.
    const bool thisNull = IsNull();
    if (thisNull || AOtherNull)
        return thisNull == AOtherNull ? 0 : (thisNull ? 1 : -1);
    const DT type = DomType();
    const QVariant other = AReadOther(type);
    switch (type) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        return SignOf(QString::compare(other.toString(), AsString(), Qt::CaseSensitive));
    case DT::DomainKW_Type_Bit:
        return SignOf(int(other.toBool()) - int(AsBoolean()));
    case DT::DomainKW_Type_Float:
        return SignOf(other.toDouble() - AsFloat());
    case DT::DomainKW_Type_Integer: {
        const qint64 a = AsInt64();
        const qint64 b = other.toLongLong();
        // Compares instead of subtracting, as the difference of two 64-bit numbers can overflow.
        return (b > a) - (b < a);
    }
    default:
        return SignOf(other.toDouble() - AsDateTime());
    }
}

// This attribute's domain type decides how the other one is read. Types without an order, such as
// blobs, raise the conversion error, but only when both sides hold a value.
int TAttributeLinkObjKW::CompareValue(TAttributeLinkObjKW& AAttrLObj)
{
    return CompareWith(AAttrLObj.IsNull(), [&](DT AType) -> QVariant {
        switch (AType) {
        case DT::DomainKW_Type_String:
        case DT::DomainKW_Type_Memo:
            return AAttrLObj.AsString();
        case DT::DomainKW_Type_Bit:
            return AAttrLObj.AsBoolean();
        case DT::DomainKW_Type_Float:
            return AAttrLObj.AsFloat();
        case DT::DomainKW_Type_Integer:
            return AAttrLObj.AsInt64();
        case DT::DomainKW_Type_Date:
        case DT::DomainKW_Type_Time:
        case DT::DomainKW_Type_DateTime:
            return AAttrLObj.AsDateTime();
        default:
            WrongConversion();
        }
    });
}

int TAttributeLinkObjKW::CompareToVariant(const QVariant& AVariant)
{
    return CompareWith(db::IsNullValue(AVariant), [&](DT AType) -> QVariant {
        switch (AType) {
        case DT::DomainKW_Type_String:
        case DT::DomainKW_Type_Memo:
        case DT::DomainKW_Type_Bit:
        case DT::DomainKW_Type_Float:
        case DT::DomainKW_Type_Integer:
            return AVariant;
        case DT::DomainKW_Type_Date:
        case DT::DomainKW_Type_Time:
        case DT::DomainKW_Type_DateTime:
            return VariantToDateTime(AVariant);
        default:
            WrongConversion();
        }
    });
}

QString TAttributeLinkObjKW::AsText()
{
    // Text for display is available for inactive attributes too.
    return ReadWhateverActive([this] { return DisplayText(); });
}

QString TAttributeLinkObjKW::DisplayText()
{
    if (IsNull())
        return QStringLiteral("<?>");
    const TDomainKW* d = Domain();
    const QString fmt = d ? d->DisplayFormat() : QString();
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        return AsString();
    case DT::DomainKW_Type_Bit:
        return AsBoolean() ? QStringLiteral("Y") : QStringLiteral("N");
    case DT::DomainKW_Type_Float:
        // The shortest form that reads back as the same double is used, so 0.1 shows as 0.1 and
        // not with a tail of rounding digits.
        return fmt.isEmpty() ? QString::number(AsFloat(), 'g', QLocale::FloatingPointShortest)
                             : db::FormatNumber(fmt, AsFloat());
    case DT::DomainKW_Type_Integer:
        return QString::number(AsInt64());
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime: {
        const QDateTime dt = S_DateTimeToQDateTime(AsDateTime());
        if (!fmt.isEmpty())
            return db::FormatDateTime(fmt, dt);
        // Without a display format, a time of exactly midnight is taken to mean that only the date
        // matters.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case DT::DomainKW_Type_Blob:
        return QStringLiteral("<Blob>");
    case DT::DomainKW_Type_ADT:
        return QStringLiteral("<ADT>");
    default:
        return QStringLiteral("<undef>");
    }
}

namespace {

// Expects the sign of attribute minus criterion, the opposite direction to CompareWith, so results
// of CompareValue must not be passed in unchanged. Operators that are not an ordering test give
// false.
bool ApplyOperator(TSQLCompOperator AOp, int ACmp)
{
    switch (AOp) {
    case TSQLCompOperator::SQLCompOp_Eq:
        return ACmp == 0;
    case TSQLCompOperator::SQLCompOp_n_Eq:
        return ACmp != 0;
    case TSQLCompOperator::SQLCompOp_Gt:
        return ACmp > 0;
    case TSQLCompOperator::SQLCompOp_GtEq:
        return ACmp >= 0;
    case TSQLCompOperator::SQLCompOp_Le:
        return ACmp < 0;
    case TSQLCompOperator::SQLCompOp_LeEq:
        return ACmp <= 0;
    default:
        return false;
    }
}

} // namespace

bool TAttributeLinkObjKW::CompareToQBE(TSQLCompOperator AOp, const QVariant& ACriterion, const QString& ASearchString)
{
    // The two null tests need no criterion and so come before the check for one. All other
    // operators fail on a null criterion, including the pattern tests, although those use only the
    // search string.
    if (AOp == TSQLCompOperator::SQLCompOp_Null)
        return IsNull();
    if (AOp == TSQLCompOperator::SQLCompOp_n_Null)
        return !IsNull();
    if (db::IsNullValue(ACriterion))
        return false;
    const bool like = AOp == TSQLCompOperator::SQLCompOp_Like || AOp == TSQLCompOperator::SQLCompOp_n_Like;
    switch (DomType()) {
    case DT::DomainKW_Type_String:
        if (AOp == TSQLCompOperator::SQLCompOp_Like)
            return CompareToQBELike(ASearchString);
        if (AOp == TSQLCompOperator::SQLCompOp_n_Like)
            return !CompareToQBELike(ASearchString);
        // Equality and order of texts ignore case here, unlike CompareWith, so "abc" meets the
        // criterion "ABC".
        return ApplyOperator(AOp, QString::compare(AsString(), ACriterion.toString(), Qt::CaseInsensitive));
    case DT::DomainKW_Type_Float:
    case DT::DomainKW_Type_Integer:
    {
        const double v = DomType() == DT::DomainKW_Type_Float ? AsFloat() : double(AsInt64());
        // Pattern operators do not apply to numbers and give false, negated or not. For 7 against
        // the criterion 5 the sign is 1, which meets greater and not-equal but not equal.
        return !like && ApplyOperator(AOp, SignOf(v - ACriterion.toDouble()));
    }
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        return !like && ApplyOperator(AOp, SignOf(AsDateTime() - VariantToDateTime(ACriterion)));
    default:
        // Memo, Boolean, blob and nested attributes end here: without an operator they simply do
        // not match, and any other operator is an error.
        if (AOp == TSQLCompOperator::SQLCompOp_Undefined)
            return false;
        RaiseEntityObjError(QStringLiteral("Data Type not supported for QBE Compare!"), this);
    }
}

bool TAttributeLinkObjKW::CompareToQBELike(const QString& ASearchString)
{
    // Case counts only if the server's searches are case-sensitive and the attribute is not
    // searched in upper case. Without a meta model it is ignored.
    bool caseSensitive = false;
    if (const TMetaKW* m = Meta())
        caseSensitive = m->SQLServerDef().IsSeekCaseSensitive() && !FAttributeLink->SearchUpperCase();
    // A null takes part as an empty text instead of being ruled out beforehand.
    return S_MatchesWildcard(ASearchString, IsNull() ? QString() : AsString(), QLatin1Char('%'), caseSensitive);
}

bool TAttributeLinkObjKW::CompareToQBEField(const db::Field& AFld)
{
    // The operator and the search string are kept with the query field beside its value, so all
    // three are taken from the same field.
    return CompareToQBE(TFieldSkemaHelperKW::SQLCompOperator(AFld), AFld.AsVariant(),
                        TFieldSkemaHelperKW::SQLSearchString(AFld));
}

bool TAttributeLinkObjKW::CompareToQBEFieldLike(const db::Field& AFld)
{
    // The operator chosen in the field is disregarded; only its search string counts.
    return CompareToQBELike(TFieldSkemaHelperKW::SQLSearchString(AFld));
}

// ---------------------------------------------------------------------------------------------------------

std::unique_ptr<TAttributeLinkObjKW> CreateGenericAttributeLinkObj(TAttributeLinkKW* AAttrLink)
{
    // Picks the storage class by domain, and the caller owns the result. The choice has to agree
    // with the accessors used in the switches above: date and time domains share the float class
    // because their values are day numbers held as doubles.
    const TDomainKW* d = AAttrLink->Domain();
    switch (d ? d->DomType() : DT::DomainKW_Type_Unknown) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        return std::make_unique<TAttrStringObjKW>(AAttrLink);
    case DT::DomainKW_Type_Bit:
        return std::make_unique<TAttrBooleanObjKW>(AAttrLink);
    case DT::DomainKW_Type_Integer:
        if (d->DomSubType() == TDomainKW_SubType::DomainKW_SubType_Integer64)
            return std::make_unique<TAttrInt64ObjKW>(AAttrLink);
        return std::make_unique<TAttrIntegerObjKW>(AAttrLink);
    case DT::DomainKW_Type_Float:
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        return std::make_unique<TAttrFloatObjKW>(AAttrLink);
    case DT::DomainKW_Type_Blob:
        return std::make_unique<TAttrBlobObjKW>(AAttrLink);
    default:
        // Nested and unknown domains, and links without a domain, get the base class, whose own
        // accessors raise the conversion error.
        return std::make_unique<TAttributeLinkObjKW>(AAttrLink);
    }
}
