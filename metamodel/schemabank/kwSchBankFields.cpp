/*
 * Picks the class of a meta-aware field from a compile-time list and gives those fields their text
 * and value conversions. Meta-model questions are forwarded to the helper that each field owns.
 * Outgoing text is made by the platform or by the date and time classes and then passes the helper
 * in SkemaText; typed text passes the helper's hook before the platform stores it. In a
 * query-by-example field, ConvertValue treats a string as a search criterion and raises an error
 * for one the field cannot take. The text and conversion paths test for the helper, because it is
 * gone once the field's destructor has begun.
 */
#include "schemabank/kwSchBankFields.h"

#include "metaobjects/kwMetObj.h"
#include "utils/kwDateTime.h"
#include "utils/kwError.h"

namespace {

// The date-time value of a field; invalid for null and for the zero date, which show no text.
QDateTime NonZeroDateTime(const db::Field& AField)
{
    // An invalid result means "show nothing", so callers need only test isValid().
    const QDateTime v = AField.AsDateTime();
    return S_QDateTimeToDateTime(v) == 0 ? QDateTime() : v;
}

// Every meta-aware class, in the order of the type table; a data type picks the first class serving it.
template <class... C> struct SkemaFieldClasses
{
    // True when the field's dynamic class is the one registered for its data type. The fold stops
    // at the first class serving the type, so a field of a served type but of another class gives
    // false, as does a type that no class serves.
    static bool IsOfClassFor(const db::Field& AField)
    {
        const TFieldType t = AField.DataType();
        bool result = false;
        (void)((C::Serves(t) ? (result = dynamic_cast<const C*>(&AField) != nullptr, true) : false) || ...);
        return result;
    }
    static std::unique_ptr<TSkemaFieldKW> Create(const QString& AName, TFieldType AType, int ASize, db::FieldKind AKind)
    {
        // Stays null when the fold finds no serving class. A match yields true, which ends the ||
        // fold, so at most one field is made.
        std::unique_ptr<TSkemaFieldKW> f;
        (void)((C::Serves(AType) ? (f = std::make_unique<C>(AName, ASize, AType, AKind), true) : false) || ...);
        return f;
    }
};

using Registered =
    SkemaFieldClasses<TStringFieldKW, TWideStringFieldKW, TIntegerFieldKW, TSmallintFieldKW, TLargeIntFieldKW,
                      TWordFieldKW, TAutoIncFieldKW, TFloatFieldKW, TCurrencyFieldKW, TBooleanFieldKW, TDateTimeFieldKW,
                      TDateFieldKW, TTimeFieldKW, TBytesFieldKW, TVarBytesFieldKW, TBCDFieldKW, TBlobFieldKW,
                      TMemoFieldKW, TWideMemoFieldKW, TGraphicFieldKW, TVariantFieldKW, TSQLTimeStampFieldKW,
                      TFMTBcdFieldKW, TADTFieldKW>;

} // namespace

// Raised while TSkemaFieldOfKW evaluates its base-class arguments, so a wrong type stops
// construction before the db::Field base exists. Making a TStringFieldKW with ftInteger, for
// example, names ftInteger and then ftString, the first type of the class.
void S_RaiseWrongSkemaFieldType(TFieldType AType, TFieldType AClassType)
{
    SchemabankErrorFmt(QStringLiteral("A field of data type %s cannot be made by the field class for %s"),
                       {db::FieldTypeName(AType), db::FieldTypeName(AClassType)});
}

std::unique_ptr<TSkemaFieldKW> S_CreateSkemaField(const QString& AFieldName, TFieldType AType, int ASize,
                                                  db::FieldKind AKind)
{
    return Registered::Create(AFieldName, AType, ASize, AKind);
}

// This test is what makes the static_cast in GetSkemaHelperImpl valid, since the registered
// classes all derive from TSkemaFieldKW.
bool TFieldSkemaHelperImplKW::HasSkemaHelperImpl(const db::Field* AFld)
{
    return AFld && Registered::IsOfClassFor(*AFld);
}

TFieldSkemaHelperImplKW* TFieldSkemaHelperImplKW::GetSkemaHelperImpl(const db::Field* AFld)
{
    return HasSkemaHelperImpl(AFld) ? static_cast<const TSkemaFieldKW*>(AFld)->FieldSkemaHelperImpl() : nullptr;
}

// ---- TSkemaFieldKW

TSkemaFieldKW::TSkemaFieldKW(QString AFieldName, TFieldType AType, int ASize, db::FieldKind AKind)
    : db::Field(std::move(AFieldName), AType, ASize, AKind),
      FFieldSkemaHelperImpl(std::make_unique<TFieldSkemaHelperImplKW>(this))
{
}

// The derived part of the field is already destroyed here, so the dynamic_cast in IsOfClassFor
// fails and GetSkemaHelperImpl returns null for this field as well.
TSkemaFieldKW::~TSkemaFieldKW()
{
    // The field has no helper any more while the helper releases its relationship-link members.
    std::unique_ptr<TFieldSkemaHelperImplKW> helper = std::move(FFieldSkemaHelperImpl);
}

// Dereferences the helper without a test, like the forwarding methods that follow, so these calls
// need a field whose destruction has not begun.
TAttributeLinkKW* TSkemaFieldKW::GetAttributeLink() const
{
    return FFieldSkemaHelperImpl->AttributeLink();
}

void TSkemaFieldKW::SetSQLCompOperator(TSQLCompOperator AOp)
{
    FFieldSkemaHelperImpl->SetSQLCompOperator(AOp);
}

TSQLCompOperator TSkemaFieldKW::GetSQLCompOperator() const
{
    return FFieldSkemaHelperImpl->GetSQLCompOperator();
}

TExtendedFieldTypeKW TSkemaFieldKW::GetExtendedFieldType() const
{
    return FFieldSkemaHelperImpl->ExtendedFieldType();
}

IRelatLinkMemberKW* TSkemaFieldKW::GetRelatLinkMember() const
{
    return FFieldSkemaHelperImpl->RelatLinkMember();
}

bool TSkemaFieldKW::GetShowSQLCompOperator() const
{
    return FFieldSkemaHelperImpl->ShowSQLCompOperator();
}

void TSkemaFieldKW::SetShowSQLCompOperator(bool AValue)
{
    FFieldSkemaHelperImpl->SetShowSQLCompOperator(AValue);
}

bool TSkemaFieldKW::GetShowResolve() const
{
    return FFieldSkemaHelperImpl->ShowResolve();
}

void TSkemaFieldKW::SetShowResolve(bool AValue)
{
    FFieldSkemaHelperImpl->SetShowResolve(AValue);
}

TMetaSourceKW* TSkemaFieldKW::GetMetaSource() const
{
    return FFieldSkemaHelperImpl->MetaSource();
}

QString TSkemaFieldKW::GetText(bool ADisplayText) const
{
    return SkemaText(db::Field::GetText(ADisplayText), ADisplayText);
}

// AText is a copy that the helper edits in place; without a helper it comes back unchanged.
QString TSkemaFieldKW::SkemaText(QString AText, bool ADisplayText) const
{
    if (FFieldSkemaHelperImpl)
        FFieldSkemaHelperImpl->SkemaGetText(AText, ADisplayText);
    return AText;
}

void TSkemaFieldKW::SetTextValue(const QString& AText)
{
    if (!FFieldSkemaHelperImpl || !FFieldSkemaHelperImpl->SkemaHasSetText()) {
        db::Field::SetTextValue(AText);
        return;
    }
    // The hook needs text it can change; whatever it leaves in this copy is what the platform
    // converts and stores.
    QString text = AText;
    FFieldSkemaHelperImpl->SkemaSetText(text);
    db::Field::SetTextValue(text);
}

QVariant TSkemaFieldKW::ConvertValue(const QVariant& AValue) const
{
    using FT = TFieldType;
    // Only a non-null string in a query-by-example field is a criterion. Values that already have
    // another type, and values of fields in other roles, take the platform's conversion.
    const bool criterion = FFieldSkemaHelperImpl &&
                           FFieldSkemaHelperImpl->ExtendedFieldType() == TExtendedFieldTypeKW::extFType_QBE &&
                           AValue.typeId() == QMetaType::QString && !db::IsNullValue(AValue);
    if (!criterion)
        return db::Field::ConvertValue(AValue);
    const QString text = AValue.toString();
    // Blank text is left to the platform instead of being refused as an unreadable date or time.
    if (text.trimmed().isEmpty())
        return db::Field::ConvertValue(AValue);
    // The explicit QVariant return type lets the refusal stand in a return statement, although the
    // call never returns.
    const auto refuse = [&](const QString& AForms) -> QVariant { S_RaiseNoSearchValue(*this, text, AForms); };
    const QString dateForms = S_SearchFormsOfDate();
    switch (DataType()) {
    case FT::ftDate:
        if (const QDate d = db::ReadDateText(text); d.isValid())
            return d;
        return refuse(dateForms);
    case FT::ftTime:
        if (const QTime t = db::ReadTimeText(text); t.isValid())
            return t;
        return refuse(S_SearchFormsOfTime());
    case FT::ftDateTime:
    case FT::ftTimeStamp:
        if (const QDateTime dt = db::ReadDateTimeText(text); dt.isValid())
            return dt;
        return refuse(dateForms);
    default:
        break;
    }
    // The size of a memo's search field is not the column's; a wildcard for any run of characters takes
    // no room in the column.
    const TAttributeLinkKW* link = GetAttributeLink();
    const TDomainKW* dom = link ? link->Domain() : nullptr;
    // The length is checked only if Size() is the column's own size: without a domain that is
    // assumed, with one the two sizes must agree. A field of size 20 over a domain of size 0 is
    // therefore not checked.
    const bool columnSize = !dom || dom->FieldTypeSize() == Size();
    // With Size() 5, "%abcde%" has 7 characters less 2 wildcards, which gives 5 and is accepted;
    // "abcdef" gives 6 and is refused.
    const qsizetype length = text.size() - text.count(u'%') - text.count(u'*');
    // Has to come before the length check, which makes sense only for plain text columns.
    if (!db::IsTextType(DataType()) || IsBlobFieldType(DataType()) || DataType() == FT::ftGuid)
        return db::Field::ConvertValue(AValue);
    if (columnSize && Size() > 0 && length > Size())
        throw db::EDatabaseError(QStringLiteral("'%1' is longer than field '%2' (%3 characters): it cannot be searched for")
                                     .arg(text, DisplayLabel())
                                     .arg(Size()));
    // Kept whole: a pattern may be longer than the texts it finds.
    return text;
}

void S_RaiseNoSearchValue(const db::Field& AField, const QString& AText, const QString& AForms)
{
    throw db::EDatabaseError(
        QStringLiteral("'%1' is not a search value of field '%2': type %3").arg(AText, AField.DisplayLabel(), AForms));
}

QString S_SearchFormsOfDate()
{
    return QStringLiteral("a date as %1 or yyyy-MM-dd").arg(S_LocaleShortDateFormat());
}

QString S_SearchFormsOfTime()
{
    return QStringLiteral("a time as %1 or HH:mm:ss").arg(S_LocaleLongTimeFormat());
}

// ---- Classes with their own text

int TStringFieldKW::GetDefaultWidth() const
{
    const TAttributeLinkKW* link = GetAttributeLink();
    const TDomainKW* dom = link ? link->Domain() : nullptr;
    if (dom && dom->Style() == TDomainKW_Style::DomainKW_Style_Memo)
        return 20;
    return TSkemaFieldKW::GetDefaultWidth();
}

QString TDateTimeFieldKW::GetText(bool ADisplayText) const
{
    const QDateTime v = NonZeroDateTime(*this);
    QString text;
    if (v.isValid()) {
        const TAttributeLinkKW* link = GetAttributeLink();
        const TDomainKW* dom = link ? link->Domain() : nullptr;
        QString format;
        // DisplayFormat counts only for display text and EditMask only for edit text, so a field
        // with just an EditMask is still displayed in the locale's format. A DateTime-style domain
        // sets a full format here, which keeps the time visible even at midnight; otherwise 00:00
        // shows the date alone and 00:01 shows both.
        if (ADisplayText && !DisplayFormat().isEmpty())
            format = DisplayFormat();
        else if (!ADisplayText && !EditMask().isEmpty())
            format = EditMask();
        else if (dom && dom->Style() == TDomainKW_Style::DomainKW_Style_DateTime)
            format = S_LocaleShortDateFormat() + u' ' + S_LocaleLongTimeFormat();
        // Without a format the time of day is left out at midnight.
        if (format.isEmpty())
            format = v.time() == QTime(0, 0) ? S_LocaleShortDateFormat() : S_LocaleShortDateFormat() + u' ' + S_LocaleLongTimeFormat();
        text = db::FormatDateTime(format, v);
    }
    // Runs for the empty text too, so the helper also sees null and zero dates.
    return SkemaText(text, ADisplayText);
}

namespace {

// Unlike the date-time class, this has one fixed locale format to fall back on, whatever the
// domain or the time of day. The result has not passed the helper yet; the callers hand it to
// SkemaText.
QString DateOrTimeText(const db::Field& AField, bool ADisplayText, const QString& ALocaleFormat)
{
    const QDateTime v = NonZeroDateTime(AField);
    if (!v.isValid())
        return QString();
    QString format;
    if (ADisplayText && !AField.DisplayFormat().isEmpty())
        format = AField.DisplayFormat();
    else if (ADisplayText || AField.EditMask().isEmpty())
        format = ALocaleFormat;
    else
        format = AField.EditMask();
    return db::FormatDateTime(format, v);
}

} // namespace

QString TDateFieldKW::GetText(bool ADisplayText) const
{
    return SkemaText(DateOrTimeText(*this, ADisplayText, S_LocaleShortDateFormat()), ADisplayText);
}

QString TTimeFieldKW::GetText(bool ADisplayText) const
{
    return SkemaText(DateOrTimeText(*this, ADisplayText, S_LocaleLongTimeFormat()), ADisplayText);
}
