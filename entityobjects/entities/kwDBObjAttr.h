#pragma once
// Attribute values: one object per attribute link of an entity object, holding that column's value with
// its flags (null, active, selected, modified), and every transfer of the value: dataset fields,
// statement parameters, variants, streams and other value objects, comparison, display text and the
// query-by-example test. The base class stores nothing; a subclass per domain keeps the value and
// overrides the accessors of its type (the generic ones below serve code without generated classes).
// Which conversion applies is decided by the base type of the attribute's domain.
//
// Sign convention of CompareValue / CompareToVariant: positive when THIS value orders before the other,
// negative when after, 0 when equal; null orders before every value.
#include "dataaware/kwSqlobj.h"
#include "entities/kwDBObjTypes.h"
#include "metaobjects/kwMetObjTypes.h"
#include "objects/kwStdObjStreams.h"
#include "utils/kwDateTime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class TAttributeLinkKW;
class TAttributeKW;
class TDomainKW;
class TDataSetPrepareObjKW;
class DacParam;
namespace db {
class Field;
class DataSet;
}

// The bytes of a blob value, in a change-reporting memory stream created on first use.
class TBlobObjKW
{
public:
    explicit TBlobObjKW(TAttributeLinkObjKW* AAttrLinkObj) : FAttrLinkObj(AAttrLinkObj) {}
    virtual ~TBlobObjKW();
    TBlobObjKW(const TBlobObjKW&) = delete;
    TBlobObjKW& operator=(const TBlobObjKW&) = delete;

    TAttributeLinkObjKW* AttrLinkObj() const { return FAttrLinkObj; }
    // Creates the stream when missing.
    TMemoryStreamKW& MemoryStream();
    bool HasStream() const { return FMemoryStream != nullptr; }
    bool IsEmpty() const;
    QByteArray Bytes() const;
    void SetBytes(const QByteArray& ABytes);
    void Clear();

    void ReadFromField(const db::Field& AFld);
    void SaveToField(db::Field& AFld);
    bool ModifiedToField(const db::Field& AFld);
    void SaveToParam(DacParam& AParam);
    void ReadFromBlobObj(TBlobObjKW& ABlobObj);
    void SaveToStream(TStream& AStream, bool AAppendToStream);
    void LoadFromStream(TStream& AStream, bool AFromCurrentStreamPos);
    void SaveToStreamWithSize(TStream& AStream, bool AAppendToStream);
    void LoadFromStreamWithSize(TStream& AStream, bool AFromCurrentStreamPos);

private:
    void DropStream();
    void CheckBlobField(const db::Field& AFld) const;
    // The owning value follows the blob: modified, and null exactly when empty.
    void SyncOwner();

    TAttributeLinkObjKW* FAttrLinkObj;
    std::unique_ptr<TMemoryStreamKW> FMemoryStream;
};

class TAttributeLinkObjKW
{
public:
    explicit TAttributeLinkObjKW(TAttributeLinkKW* AAttrLink);
    virtual ~TAttributeLinkObjKW() = default;
    TAttributeLinkObjKW(const TAttributeLinkObjKW&) = delete;
    TAttributeLinkObjKW& operator=(const TAttributeLinkObjKW&) = delete;

    TAttributeLinkKW* AttributeLink() const { return FAttributeLink; }
    TEntityObjKW* EntityObj() const { return FEntityObj; }
    TEntityKW* Entity() const;
    TSchemabankKW* Schemabank() const;
    TDomainKW* Domain() const;
    TAttributeKW* Attribute() const;
    TDomainKW_Type DomType() const;
    TMetaKW* Meta() const;
    int IndexInEntityObj() const;
    TDataSetPrepareObjKW* DataSetPreparedObj() const;
    TAttributeLinkObjStatusSet Status() const { return FStatus; }

    // Flags.
    bool IsNull() const { return FStatus.Contains(TAttributeLinkObjStati::aobjNull); }
    void SetIsNull(bool AValue);
    bool Active() const { return FStatus.Contains(TAttributeLinkObjStati::aobjActive); }
    void SetActive(bool AValue) { SetFlag(TAttributeLinkObjStati::aobjActive, AValue); }
    bool Selected() const { return FStatus.Contains(TAttributeLinkObjStati::aobjSelected); }
    void SetSelected(bool AValue) { SetFlag(TAttributeLinkObjStati::aobjSelected, AValue); }
    bool Modified() const { return FStatus.Contains(TAttributeLinkObjStati::aobjModified); }
    void SetModifiedFlag(bool AModified);
    void CheckActive() const;
    void CheckNotNull() const;
    bool IsEmpty();

    // Typed values; in this base every accessor raises "Wrong Data Conversion" except the integer pair,
    // which convert through each other.
    QString AsString() { return GetAsString(); }
    bool AsBoolean() { return GetAsBoolean(); }
    qint32 AsInteger() { return GetAsInteger(); }
    qint64 AsInt64() { return GetAsInt64(); }
    TDateTime AsDateTime() { return GetAsDateTime(); }
    double AsFloat() { return GetAsFloat(); }
    TBlobObjKW* AsBlobObj() { return GetAsBlobObj(); }
    TEntityObjKW* AsEntityObj() { return GetAsEntityObj(); }

    QVariant AsVariant();
    void SetAsVariant(const QVariant& AValue) { VariantToValue(AValue); }
    // Copies the value of another value object, read through the accessor of this value's type.
    void SetAsObj(TAttributeLinkObjKW& ASource);
    void SetAsStringLimitedToDomLen(const QString& AString, bool ACheckUTF8ConvLength, int ALimitToLen);
    void SetAsStringLimitedToDomLen(const QString& AString, int ALimitToLen)
    {
        SetAsStringLimitedToDomLen(AString, false, ALimitToLen);
    }
    void SetAsStringLimitedToDomLenProp(const QString& AString) { SetAsStringLimitedToDomLen(AString, false, 0); }
    // Marks modified when it held a value, then null.
    void Clear();
    void SetAsDataTime_NullIsNil(TDateTime ADate);
    bool EqualToDataTime_NullIsNil(TDateTime ADate);

    // Transfers.
    void ValueToField(db::Field& AFld);
    void WriteToField(db::Field& AFld);
    void FieldToValue(const db::Field& AFld);
    void ReadFromField(const db::Field& AFld);
    bool ModifiedToField(const db::Field& AFld);
    void WriteToDataSet(db::DataSet& ADataSet);
    void ReadFromDataSet(db::DataSet& ADataSet);
    void ValueToParam(DacParam& AParam);
    void ParamToValue(const DacParam& AParam);
    void ValueToVariant(QVariant& AVariant);
    void VariantToValue(const QVariant& AVariant);
    void SaveToStream(TStream& AStream);
    void LoadFromStream(TStream& AStream);

    // Comparison and text.
    int CompareValue(TAttributeLinkObjKW& AAttrLObj);
    int CompareToVariant(const QVariant& AVariant);
    bool Equal(TAttributeLinkObjKW& AAttrObj) { return CompareValue(AAttrObj) == 0; }
    // The display text, of an inactive attribute too.
    QString AsText();
    // Runs ARead with the value readable whatever the Active flag (copies, key comparisons and texts that
    // go over active and inactive attributes alike); the flags are as before afterwards.
    template <class F>
    auto ReadWhateverActive(F ARead) -> decltype(ARead())
    {
        struct Restore
        {
            TAttributeLinkObjKW& Obj;
            TAttributeLinkObjStatusSet Status;
            ~Restore() { Obj.FStatus = Status; }
        } restore{*this, FStatus};
        FStatus.Include(TAttributeLinkObjStati::aobjActive);
        return ARead();
    }
    // The query-by-example test of this value against one criterion: the operator, the criterion value
    // (null: none) and, for the Like operators, the criterion's search text with "%" wildcards.
    bool CompareToQBE(TSQLCompOperator AOp, const QVariant& ACriterion, const QString& ASearchString);
    bool CompareToQBELike(const QString& ASearchString);
    // The same tests against a field of a query-by-example dataset: its operator, value and search text.
    bool CompareToQBEField(const db::Field& AFld);
    bool CompareToQBEFieldLike(const db::Field& AFld);

    // The accessors a value class overrides.
    virtual QString GetAsString();
    virtual void SetAsString(const QString& AValue);
    virtual bool GetAsBoolean();
    virtual void SetAsBoolean(bool AValue);
    virtual qint32 GetAsInteger();
    virtual void SetAsInteger(qint32 AValue);
    virtual qint64 GetAsInt64();
    virtual void SetAsInt64(qint64 AValue);
    virtual TDateTime GetAsDateTime();
    virtual void SetAsDateTime(TDateTime AValue);
    virtual double GetAsFloat();
    virtual void SetAsFloat(double AValue);
    virtual TBlobObjKW* GetAsBlobObj();
    virtual TEntityObjKW* GetAsEntityObj();

protected:
    // Storage helpers of the subclasses; each checks Active first.
    QString GetStringValue(const QString& AField) const { return ActiveValue(AField); }
    qint32 GetIntegerValue(qint32 AField) const { return ActiveValue(AField); }
    qint64 GetInt64Value(qint64 AField) const { return ActiveValue(AField); }
    double GetFloatValue(double AField) const { return ActiveValue(AField); }
    bool GetBooleanValue(bool AField) const { return ActiveValue(AField); }
    TBlobObjKW* GetBlobObjValue(TBlobObjKW* AField) const { return ActiveValue(AField); }
    void SetStringValue(QString& AField, const QString& AValue);
    void SetIntegerValue(qint32& AField, qint32 AValue);
    void SetInt64Value(qint64& AField, qint64 AValue);
    void SetFloatValue(double& AField, double AValue);
    void SetBooleanValue(bool& AField, bool AValue);

private:
    friend class TEntityObjKW;
    friend class TBlobObjKW;

    template <class T>
    T ActiveValue(T AValue) const
    {
        CheckActive();
        return AValue;
    }

    void SetFlag(TAttributeLinkObjStati AFlag, bool AValue) { AValue ? FStatus.Include(AFlag) : FStatus.Exclude(AFlag); }
    bool IsInt64() const;
    void CopyValueFrom(TAttributeLinkObjKW& ASource);
    QString DisplayText();
    // The field's text as FieldToValue takes it (Char domains and fixed-length fields right-trimmed).
    QString FieldText(const db::Field& AFld) const;
    [[noreturn]] void WrongConversion() const;
    template <class T>
    void StoreScalar(T& AField, T AValue);
    // Null order, then the other value (read for this value's base type) against this one.
    template <class ReadOther>
    int CompareWith(bool AOtherNull, ReadOther AReadOther);

    TAttributeLinkKW* FAttributeLink;
    TEntityObjKW* FEntityObj = nullptr;
    TAttributeLinkObjStatusSet FStatus{TAttributeLinkObjStati::aobjNull, TAttributeLinkObjStati::aobjActive};
    bool FInTypeConversion = false;
};

// Generic value classes, one per storage type: entity objects built from the meta model alone, and the
// base of what generated domain classes add.
class TAttrStringObjKW : public TAttributeLinkObjKW
{
public:
    using TAttributeLinkObjKW::TAttributeLinkObjKW;
    const QString& Value() const { return FValue; }

    QString GetAsString() override { return GetStringValue(FValue); }
    void SetAsString(const QString& AValue) override { SetStringValue(FValue, AValue); }

private:
    QString FValue;
};

class TAttrBooleanObjKW : public TAttributeLinkObjKW
{
public:
    using TAttributeLinkObjKW::TAttributeLinkObjKW;

    bool GetAsBoolean() override { return GetBooleanValue(FValue); }
    void SetAsBoolean(bool AValue) override { SetBooleanValue(FValue, AValue); }

private:
    bool FValue = false;
};

class TAttrIntegerObjKW : public TAttributeLinkObjKW
{
public:
    using TAttributeLinkObjKW::TAttributeLinkObjKW;

    qint32 GetAsInteger() override { return GetIntegerValue(FValue); }
    void SetAsInteger(qint32 AValue) override { SetIntegerValue(FValue, AValue); }

private:
    qint32 FValue = 0;
};

class TAttrInt64ObjKW : public TAttributeLinkObjKW
{
public:
    using TAttributeLinkObjKW::TAttributeLinkObjKW;

    qint64 GetAsInt64() override { return GetInt64Value(FValue); }
    void SetAsInt64(qint64 AValue) override { SetInt64Value(FValue, AValue); }

private:
    qint64 FValue = 0;
};

// Floats, dates, times and date-times (a date-time is its day count).
class TAttrFloatObjKW : public TAttributeLinkObjKW
{
public:
    using TAttributeLinkObjKW::TAttributeLinkObjKW;

    double GetAsFloat() override { return GetFloatValue(FValue); }
    void SetAsFloat(double AValue) override { SetFloatValue(FValue, AValue); }
    TDateTime GetAsDateTime() override { return GetFloatValue(FValue); }
    void SetAsDateTime(TDateTime AValue) override { SetFloatValue(FValue, AValue); }

private:
    double FValue = 0;
};

class TAttrBlobObjKW : public TAttributeLinkObjKW
{
public:
    explicit TAttrBlobObjKW(TAttributeLinkKW* AAttrLink)
        : TAttributeLinkObjKW(AAttrLink), FValue(std::make_unique<TBlobObjKW>(this))
    {
    }

    TBlobObjKW* GetAsBlobObj() override { return GetBlobObjValue(FValue.get()); }

private:
    std::unique_ptr<TBlobObjKW> FValue;
};

// A value object of the generic class for the attribute link's domain (null for an abstract data type).
std::unique_ptr<TAttributeLinkObjKW> CreateGenericAttributeLinkObj(TAttributeLinkKW* AAttrLink);
