#pragma once
// The meta-aware dataset fields: one class per family of field data types, each a db::Field that owns a
// field helper (kwSchBankFieldHelper.h), offers it as IFieldSkemaHelperIntfKW and passes every shown or
// typed text through it, so the meta model and the schema bank's field events take part.
//
// Which class serves which data type is fixed (S_CreateSkemaField makes the right one; a meta-aware
// dataset's CreateField calls it):
//   TStringFieldKW ftString, ftFixedChar         TWideStringFieldKW ftWideString, ftFixedWideChar
//   TSmallintFieldKW ftSmallint    TIntegerFieldKW ftInteger    TWordFieldKW ftWord
//   TLargeIntFieldKW ftLargeint    TAutoIncFieldKW ftAutoInc    TBooleanFieldKW ftBoolean
//   TFloatFieldKW ftFloat          TCurrencyFieldKW ftCurrency  TBCDFieldKW ftBCD   TFMTBcdFieldKW ftFMTBcd
//   TDateFieldKW ftDate            TTimeFieldKW ftTime          TDateTimeFieldKW ftDateTime
//   TSQLTimeStampFieldKW ftTimeStamp   TBytesFieldKW ftBytes    TVarBytesFieldKW ftVarBytes
//   TBlobFieldKW ftBlob, ftFmtMemo, ftTypedBinary, ftOraBlob    TMemoFieldKW ftMemo, ftOraClob
//   TWideMemoFieldKW ftWideMemo    TGraphicFieldKW ftGraphic    TVariantFieldKW ftVariant   TADTFieldKW ftADT
// Every other type (ftGuid, ftLongWord, ftShortint, ftByte, ftExtended, ftUnknown) has no meta-aware class.
//
// Texts: the date, time and date-time classes format their value themselves (an empty text for the
// zero date 30.12.1899 00:00 and for null; DisplayFormat, else EditMask in edit mode, else the locale's
// formats); every other class uses the platform's conversion. The helper's SkemaGetText then runs on
// the result. Typed text goes through the schema bank's OnFldSetText when it has a handler.
#include "db/Field.h"
#include "schemabank/kwSchBankFieldHelper.h"

#include <memory>

// The common base of the meta-aware field classes.
class TSkemaFieldKW : public db::Field, public IFieldSkemaHelperIntfKW
{
public:
    ~TSkemaFieldKW() override;

    TFieldSkemaHelperImplKW* FieldSkemaHelperImpl() const { return FFieldSkemaHelperImpl.get(); }

    TAttributeLinkKW* GetAttributeLink() const override;
    void SetSQLCompOperator(TSQLCompOperator AOp) override;
    TSQLCompOperator GetSQLCompOperator() const override;
    TExtendedFieldTypeKW GetExtendedFieldType() const override;
    IRelatLinkMemberKW* GetRelatLinkMember() const override;
    bool GetShowSQLCompOperator() const override;
    void SetShowSQLCompOperator(bool AValue) override;
    bool GetShowResolve() const override;
    void SetShowResolve(bool AValue) override;
    TMetaSourceKW* GetMetaSource() const override;

protected:
    TSkemaFieldKW(QString AFieldName, TFieldType AType, int ASize, db::FieldKind AKind);

    // The platform's conversion, then the helper's.
    QString GetText(bool ADisplayText) const override;
    QString SkemaText(QString AText, bool ADisplayText) const;
    void SetTextValue(const QString& AText) override;
    // A search value of a query-by-example row is the user's text: a date, time or date-time field reads
    // it in the forms of db::ReadDateText, and a text field refuses a text longer than itself rather
    // than searching for a part of it.
    QVariant ConvertValue(const QVariant& AValue) const override;

private:
    std::unique_ptr<TFieldSkemaHelperImplKW> FFieldSkemaHelperImpl;
};

[[noreturn]] void S_RaiseWrongSkemaFieldType(TFieldType AType, TFieldType AClassType);

// The refusal of a criterion that is no value of its field: db::EDatabaseError "'<text>' is not a search
// value of field '<label>': type <forms>", with the forms of a date or of a time to type instead.
[[noreturn]] void S_RaiseNoSearchValue(const db::Field& AField, const QString& AText, const QString& AForms);
QString S_SearchFormsOfDate();
QString S_SearchFormsOfTime();

// A meta-aware class for the data types it serves; the first is the one a plain constructor makes.
template <TFieldType ADefault, TFieldType... AOthers> class TSkemaFieldOfKW : public TSkemaFieldKW
{
public:
    static constexpr bool Serves(TFieldType AType) { return AType == ADefault || ((AType == AOthers) || ...); }

    explicit TSkemaFieldOfKW(QString AFieldName, int ASize = 0, TFieldType AType = ADefault,
                             db::FieldKind AKind = db::FieldKind::Data)
        : TSkemaFieldKW(std::move(AFieldName), Checked(AType), ASize, AKind)
    {
    }

private:
    static TFieldType Checked(TFieldType AType)
    {
        if (!Serves(AType))
            S_RaiseWrongSkemaFieldType(AType, ADefault);
        return AType;
    }
};

class TStringFieldKW : public TSkemaFieldOfKW<TFieldType::ftString, TFieldType::ftFixedChar>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;

protected:
    int GetDefaultWidth() const override; // memo-style domains show 20 characters whatever the size
};

class TWideStringFieldKW : public TSkemaFieldOfKW<TFieldType::ftWideString, TFieldType::ftFixedWideChar>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TIntegerFieldKW : public TSkemaFieldOfKW<TFieldType::ftInteger>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TSmallintFieldKW : public TSkemaFieldOfKW<TFieldType::ftSmallint>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TLargeIntFieldKW : public TSkemaFieldOfKW<TFieldType::ftLargeint>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TWordFieldKW : public TSkemaFieldOfKW<TFieldType::ftWord>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TAutoIncFieldKW : public TSkemaFieldOfKW<TFieldType::ftAutoInc>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TFloatFieldKW : public TSkemaFieldOfKW<TFieldType::ftFloat>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TCurrencyFieldKW : public TSkemaFieldOfKW<TFieldType::ftCurrency>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TBooleanFieldKW : public TSkemaFieldOfKW<TFieldType::ftBoolean>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TDateTimeFieldKW : public TSkemaFieldOfKW<TFieldType::ftDateTime>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;

protected:
    QString GetText(bool ADisplayText) const override;
};

class TDateFieldKW : public TSkemaFieldOfKW<TFieldType::ftDate>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;

protected:
    QString GetText(bool ADisplayText) const override;
};

class TTimeFieldKW : public TSkemaFieldOfKW<TFieldType::ftTime>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;

protected:
    QString GetText(bool ADisplayText) const override;
};

class TBytesFieldKW : public TSkemaFieldOfKW<TFieldType::ftBytes>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TVarBytesFieldKW : public TSkemaFieldOfKW<TFieldType::ftVarBytes>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TBCDFieldKW : public TSkemaFieldOfKW<TFieldType::ftBCD>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TBlobFieldKW : public TSkemaFieldOfKW<TFieldType::ftBlob, TFieldType::ftFmtMemo, TFieldType::ftTypedBinary,
                                            TFieldType::ftOraBlob>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TMemoFieldKW : public TSkemaFieldOfKW<TFieldType::ftMemo, TFieldType::ftOraClob>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TWideMemoFieldKW : public TSkemaFieldOfKW<TFieldType::ftWideMemo>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TGraphicFieldKW : public TSkemaFieldOfKW<TFieldType::ftGraphic>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TVariantFieldKW : public TSkemaFieldOfKW<TFieldType::ftVariant>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TSQLTimeStampFieldKW : public TSkemaFieldOfKW<TFieldType::ftTimeStamp>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TFMTBcdFieldKW : public TSkemaFieldOfKW<TFieldType::ftFMTBcd>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

class TADTFieldKW : public TSkemaFieldOfKW<TFieldType::ftADT>
{
public:
    using TSkemaFieldOfKW::TSkemaFieldOfKW;
};

// The meta-aware field for a field definition, of the class that serves its type; null for a type
// without one. Calculated and lookup fields are made with AKind.
std::unique_ptr<TSkemaFieldKW> S_CreateSkemaField(const QString& AFieldName, TFieldType AType, int ASize = 0,
                                                  db::FieldKind AKind = db::FieldKind::Data);
inline std::unique_ptr<TSkemaFieldKW> S_CreateSkemaField(const db::FieldDef& ADef)
{
    auto f = S_CreateSkemaField(ADef.Name, ADef.DataType, ADef.Size);
    if (f)
        f->SetRequired(ADef.Required);
    return f;
}
