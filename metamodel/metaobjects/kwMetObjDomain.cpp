/*
 * Implements domains, the shared type definitions of columns, and the lists of permitted values a
 * domain may carry. A domain derives its general type from its subtype and style, and from that
 * its default style, value bounds and literal quoting. Its value list is filled through
 * ValueListAddItem_, which normalizes each item, and then has to pass CheckDefinition, which
 * validates the keys, tags and boolean layout and also sets the default item. Custom lookup
 * domains get their list at run time from "key|text|marks" lines, while other domains can clone
 * the list of another domain. Definition errors are reported through SchemabankError with the
 * domain's name.
 */
#include "metaobjects/kwMetObjDomain.h"

#include "metaobjects/kwMetObjEntity.h"
#include "utils/kwError.h"
#include "WallClock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString CRLF = QStringLiteral("\r\n");

using ST = TDomainValueListItemSpecialTypeKW;

} // namespace

// Doubles embedded quotes before adding the outer ones, so the text stays a single literal: O'Neil
// becomes 'O''Neil', and an empty text becomes ''.
QString QuotedMetaText(const QString& AText)
{
    QString s = AText;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// Strips every trailing character up to and including the space, so tabs, line ends and other
// control characters go as well. Leading blanks stay: " A \t" becomes " A", and a text of blanks
// only becomes empty.
QString TrimRightMeta(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).unicode() <= u' ')
        --n;
    return AText.left(n);
}

// ---------------------------------------------------------------------------------------------------------
// Value list items

TDomainValueListItemKW::TDomainValueListItemKW(TDomainValueListKW* ADomainValueList) : FValueList(ADomainValueList) {}

bool TDomainValueListItemKW::IsDefault() const
{
    return FSpecialType.Contains(ST::domValueListItemSpecialType_Default);
}

// The prefix is stored once on the list and joined on at each read, so a changed prefix applies to
// all its items at once. An item without a list returns its bare type name.
QString TDomainValueListItemKW::FullTypeName() const
{
    return (FValueList ? FValueList->TypeItemPrefix() : QString()) + FTypeName;
}

// ---------------------------------------------------------------------------------------------------------
// Value lists

TDomainValueListKW::TDomainValueListKW(TDomainKW* ADomain) : FDomain(ADomain) {}

// The new item has no key or marks yet; ValueListAddItem_ fills it in. Until CheckDefinition has
// run again, the list's default item does not take it into account.
TDomainValueListItemKW* TDomainValueListKW::AddItem()
{
    auto* item = new TDomainValueListItemKW(this);
    FValueListInternal.Add(item);
    return item;
}

bool TDomainValueListKW::RuntimeCustomValues() const
{
    return FDomain && FDomain->Style() == TDomainKW_Style::DomainKW_Style_CustomLookup;
}

TDomainValueListItemKW* TDomainValueListKW::GetItemByKey(const QString& AKey, bool ARaiseErrorNoFound) const
{
    // Stored keys were trimmed the same way when added, so a blank-padded value such as "A   "
    // from a fixed-width column still finds key "A". The comparison is case-sensitive.
    const QString key = TrimRightMeta(AKey);
    for (TDomainValueListItemKW* item : FValueListInternal)
        if (item->Key() == key)
            return item;
    if (ARaiseErrorNoFound)
        SchemabankError(QStringLiteral("Error in GetItemByKey for Domain Value List of Domain ")
                        + QuotedMetaText(FDomain ? FDomain->Name() : QString()) + CRLF
                        + QStringLiteral("Key not found in List: ") + key);
    return nullptr;
}

// Matches the plain decimal form: 1 finds the key "1" but not "01".
TDomainValueListItemKW* TDomainValueListKW::GetItemByKey(int AKey, bool ARaiseErrorNoFound) const
{
    return GetItemByKey(QString::number(AKey), ARaiseErrorNoFound);
}

QString TDomainValueListKW::GetItemDescTextByKey(const QString& AKey) const
{
    // An unknown key yields "?" instead of an error, so one unexpected value does not stop the
    // display of data.
    const TDomainValueListItemKW* item = GetItemByKey(AKey, false);
    return item ? item->DescText() : QStringLiteral("?");
}

QString TDomainValueListKW::GetItemDescTextByKey(int AKey) const
{
    return GetItemDescTextByKey(QString::number(AKey));
}

int TDomainValueListKW::MaxDescTextLength() const
{
    // Counts QChar units of the text, not pixels; an empty list gives 0.
    qsizetype m = 0;
    for (const TDomainValueListItemKW* item : FValueListInternal)
        m = std::max(m, item->DescText().size());
    return static_cast<int>(m);
}

bool TDomainValueListKW::IsBooleanType() const
{
    // Looks only at the first item. That is enough once CheckDefinition has passed, because
    // CheckValidForBooleanType requires the true item first and the false item second.
    return ItemsCount() > 0 && GetItems(0)->SpecialType().Contains(ST::domValueListItemSpecialType_BoolTrue);
}

TDomainValueListItemKW* TDomainValueListKW::BooleanTypeItemTrue() const
{
    if (!IsBooleanType())
        RaiseCheckError(QStringLiteral("BooleanTypeItemTrue"), QStringLiteral("not a valid boolean value list"));
    return GetItems(0);
}

TDomainValueListItemKW* TDomainValueListKW::BooleanTypeItemFalse() const
{
    // The count is tested as well because IsBooleanType() does not look beyond the first item, and
    // index 1 would be out of range in an unchecked list.
    if (!IsBooleanType() || ItemsCount() < 2)
        RaiseCheckError(QStringLiteral("BooleanTypeItemFalse"), QStringLiteral("not a valid boolean value list"));
    return GetItems(1);
}

// Produces the "key|text" lines that TDomainKW::SortLookupList expects, replacing whatever the
// caller's list held.
void TDomainValueListKW::FillLookupValues(QStringList& AStrings) const
{
    AStrings.clear();
    for (const TDomainValueListItemKW* item : FValueListInternal)
        AStrings << item->Key() + u'|' + item->DescText();
}

// Must run after the items are filled and again after keys, tags or marks change, since it also
// refreshes FDefaultItem. Description and hint texts are not examined, so replacing those needs no
// new check.
void TDomainValueListKW::CheckDefinition()
{
    CheckKeysFitToDomainType();
    CheckKeysUnique();
    CheckTagsUnique();
    CheckAndHookDefaultItem();
    CheckValidForBooleanType();
}

// Searches for the words anywhere in the text, so marks can be combined with any separator:
// "Default,BoolTrue" sets both. Unknown words are ignored, and an empty text gives an empty set.
TDomainValueListItemSpecialTypeSetKW TDomainValueListKW::StrToItemSpecialTypeSet(const QString& AStr)
{
    const QString s = MetaNameUpper(AStr);
    TDomainValueListItemSpecialTypeSetKW r;
    if (s.contains(QLatin1String("DEFAULT")))
        r.Include(ST::domValueListItemSpecialType_Default);
    if (s.contains(QLatin1String("BOOLTRUE")))
        r.Include(ST::domValueListItemSpecialType_BoolTrue);
    if (s.contains(QLatin1String("BOOLFALSE")))
        r.Include(ST::domValueListItemSpecialType_BoolFalse);
    return r;
}

// Marks the first item when none is marked, because CheckDefinition rejects a list without a
// default. An existing mark is kept, and an empty list is left alone, so it still fails that
// check.
void TDomainValueListKW::EnsureDefaultItem()
{
    if (ItemsCount() == 0)
        return;
    for (const TDomainValueListItemKW* item : FValueListInternal)
        if (item->IsDefault())
            return;
    GetItems(0)->FSpecialType.Include(ST::domValueListItemSpecialType_Default);
}

void TDomainValueListKW::CheckKeysFitToDomainType() const
{
    const TDomainKW_Type t = FDomain ? FDomain->DomType() : TDomainKW_Type::DomainKW_Type_Unknown;
    for (const TDomainValueListItemKW* item : FValueListInternal) {
        if (t == TDomainKW_Type::DomainKW_Type_Integer) {
            bool ok = false;
            // The key must parse completely as a decimal 32-bit integer: "12" passes, while "1A",
            // "0x1F" and 3000000000 fail.
            item->Key().toInt(&ok, 10);
            if (!ok)
                RaiseCheckError(QStringLiteral("CheckKeysFitToDomainType"),
                                QStringLiteral("Key Value ") + QuotedMetaText(item->Key())
                                    + QStringLiteral(" cannot be converted to a string!"));
        }
        // An empty key stands for a null value and is accepted on string domains only. A boolean
        // list with the optional third, empty item can therefore pass only on a string domain.
        if (item->Key().isEmpty() && t != TDomainKW_Type::DomainKW_Type_String)
            RaiseCheckError(QStringLiteral("CheckKeysFitToDomainType"),
                            QStringLiteral("Key Value empty -> only allowed for domains of type \"string\"!"));
    }
}

// Compares each pair once, with case: "a" and "A" may coexist. A duplicate would be unreachable,
// since GetItemByKey returns the first match.
void TDomainValueListKW::CheckKeysUnique() const
{
    const int n = ItemsCount();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (GetItems(i)->Key() == GetItems(j)->Key())
                RaiseCheckError(QStringLiteral("Check Keys Unique"), QStringLiteral("Key Value ")
                                                                         + QuotedMetaText(GetItems(j)->Key())
                                                                         + QStringLiteral(" is not unique!"));
}

void TDomainValueListKW::CheckTagsUnique() const
{
    const int n = ItemsCount();
    for (int i = 0; i < n; ++i) {
        // Tags are optional, so any number of items may have none; only filled tags are compared.
        if (GetItems(i)->Tag().isEmpty())
            continue;
        for (int j = i + 1; j < n; ++j)
            if (SameMetaNames(GetItems(i)->Tag(), GetItems(j)->Tag()))
                RaiseCheckError(QStringLiteral("Check Tags Unique"), QStringLiteral("Tag Value ")
                                                                         + QuotedMetaText(GetItems(j)->Tag())
                                                                         + QStringLiteral(" is not unique!"));
    }
}

void TDomainValueListKW::CheckAndHookDefaultItem()
{
    // Cleared first so that a repeated check does not mistake the item found last time for a
    // second default.
    FDefaultItem = nullptr;
    for (TDomainValueListItemKW* item : FValueListInternal) {
        if (!item->IsDefault())
            continue;
        if (FDefaultItem)
            RaiseCheckError(QStringLiteral("CheckAndHookDefaultItem"),
                            QStringLiteral("more than one items specified as default"));
        FDefaultItem = item;
    }
    // Exactly one default is required; the loop above reports a second one, this a missing one.
    if (!FDefaultItem)
        RaiseCheckError(QStringLiteral("CheckAndHookDefaultItem"), QStringLiteral("no items specified as default"));
}

void TDomainValueListKW::CheckValidForBooleanType() const
{
    bool anyBool = false;
    for (const TDomainValueListItemKW* item : FValueListInternal)
        if (item->SpecialType().Contains(ST::domValueListItemSpecialType_BoolTrue)
            || item->SpecialType().Contains(ST::domValueListItemSpecialType_BoolFalse))
            anyBool = true;
    // A list without boolean marks is an ordinary lookup list and has no layout to obey. A single
    // mark on any item, even the last, makes the positional rules below apply to the whole list.
    if (!anyBool)
        return;
    const QString area = QStringLiteral("CheckValidForBooleanType");
    const int n = ItemsCount();
    // The positions are fixed because BooleanTypeItemTrue and BooleanTypeItemFalse read items 0
    // and 1 directly. Valid layouts are true, false, and true, false, null.
    if (n < 2 || n > 3)
        RaiseCheckError(area, QStringLiteral("boolean types have to specify at least 2 items (True,False) and "
                                             "maximum 3 items (null Value)"));
    if (!GetItems(0)->SpecialType().Contains(ST::domValueListItemSpecialType_BoolTrue))
        RaiseCheckError(area,
                        QStringLiteral("for boolean types the first item has to be defined as special type \"BoolTrue\""));
    if (!GetItems(1)->SpecialType().Contains(ST::domValueListItemSpecialType_BoolFalse))
        RaiseCheckError(
            area, QStringLiteral("for boolean types the second item has to be defined as special type \"BoolFalse\""));
    if (n == 3 && !GetItems(2)->Key().isEmpty())
        RaiseCheckError(area,
                        QStringLiteral("for boolean types the third item has to be defined as a null value (empty key)"));
}

// Shared by the checks so that each message names the domain and the rule that failed; a list
// without a domain shows an empty quoted name.
void TDomainValueListKW::RaiseCheckError(const QString& AArea, const QString& AMessage) const
{
    SchemabankError(QStringLiteral("Error while checking Domain Value List of Domain ")
                    + QuotedMetaText(FDomain ? FDomain->Name() : QString()) + CRLF + QStringLiteral("Area: ") + AArea
                    + CRLF + QStringLiteral("Message: ") + AMessage);
}

// ---------------------------------------------------------------------------------------------------------
// Domains

TDomainKW::TDomainKW(TMetaKW* AMeta) : FMeta(AMeta) {}

TDomainKW::~TDomainKW() = default;

// Computed on each call rather than stored, so it follows changes of subtype and style. Subtypes
// not listed give Unknown.
TDomainKW_Type TDomainKW::DomType() const
{
    using S = TDomainKW_SubType;
    using T = TDomainKW_Type;
    switch (FDomSubType) {
    case S::DomainKW_SubType_Char:
    case S::DomainKW_SubType_Varchar:
        return T::DomainKW_Type_String;
    case S::DomainKW_SubType_Bit:
        return T::DomainKW_Type_Bit;
    case S::DomainKW_SubType_Binary:
    case S::DomainKW_SubType_VarBinary:
        return T::DomainKW_Type_Binary;
    case S::DomainKW_SubType_Double:
    case S::DomainKW_SubType_Real:
    case S::DomainKW_SubType_Float:
    case S::DomainKW_SubType_Decimal:
    case S::DomainKW_SubType_Numeric:
        return T::DomainKW_Type_Float;
    case S::DomainKW_SubType_Integer16:
    case S::DomainKW_SubType_Integer32:
    case S::DomainKW_SubType_Integer64:
        return T::DomainKW_Type_Integer;
    case S::DomainKW_SubType_Time:
        return T::DomainKW_Type_Time;
    case S::DomainKW_SubType_Date:
        // The one case where the style matters: a date column shown in DateTime style is treated
        // as date and time, which also changes its value bounds.
        return FStyle == TDomainKW_Style::DomainKW_Style_DateTime ? T::DomainKW_Type_DateTime : T::DomainKW_Type_Date;
    case S::DomainKW_SubType_DateTime:
    case S::DomainKW_SubType_TimeStamp:
        return T::DomainKW_Type_DateTime;
    case S::DomainKW_SubType_LongBinary:
    case S::DomainKW_SubType_OraBLOB:
        return T::DomainKW_Type_Blob;
    case S::DomainKW_SubType_LongVarchar:
    case S::DomainKW_SubType_OraCLOB:
        return T::DomainKW_Type_Memo;
    case S::DomainKW_SubType_ADT:
        return T::DomainKW_Type_ADT;
    default:
        return T::DomainKW_Type_Unknown;
    }
}

bool TDomainKW::IsNumType() const
{
    const TDomainKW_Type t = DomType();
    return t == TDomainKW_Type::DomainKW_Type_Float || t == TDomainKW_Type::DomainKW_Type_Integer;
}

bool TDomainKW::IsDateTimeType() const
{
    const TDomainKW_Type t = DomType();
    return t == TDomainKW_Type::DomainKW_Type_Date || t == TDomainKW_Type::DomainKW_Type_Time
           || t == TDomainKW_Type::DomainKW_Type_DateTime;
}

bool TDomainKW::IsMemoBlobType() const
{
    const TDomainKW_Type t = DomType();
    return t == TDomainKW_Type::DomainKW_Type_Blob || t == TDomainKW_Type::DomainKW_Type_Memo;
}

// Only the first two characters count, and in upper case: "@U" followed by anything means all
// upper.
TDomainKW_SpecialPict TDomainKW::SpecialPict() const
{
    if (FPicture.startsWith(QLatin1String("@U")))
        return TDomainKW_SpecialPict::DomainKW_SpecialPictAllUpper;
    if (FPicture.startsWith(QLatin1String("@L")))
        return TDomainKW_SpecialPict::DomainKW_SpecialPictAllLower;
    return TDomainKW_SpecialPict::DomainKW_SpecialPictNone;
}

Qt::Alignment TDomainKW::NativeAlignment() const
{
    switch (FAlignment) {
    case TDomainKW_Alignment::DomainKW_Align_Center:
        return Qt::AlignHCenter;
    case TDomainKW_Alignment::DomainKW_Align_Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QString TDomainKW::ADT_ObjectName() const
{
    return FADT_Entity ? FADT_Entity->Name() : QStringLiteral("ADT ?");
}

// Only string domains get quotes: 5 stays 5 for an integer domain and becomes '5' for a string
// domain.
QString TDomainKW::StrValueQuotedIfStringType(const QString& AValue) const
{
    return IsStringType() ? QuotedMetaText(AValue) : AValue;
}

QString TDomainKW::ValueListTypeName() const
{
    return FValueList ? FValueList->TypeName() : QString();
}

TDomainKW_Style TDomainKW::DefaultStyleForDomType() const
{
    // A value list takes precedence over the type, so an integer domain with a true/false list
    // gets a checkbox and any other list a lookup. Without a list only bit columns get a checkbox.
    if (FValueList)
        return FValueList->IsBooleanType() ? TDomainKW_Style::DomainKW_Style_Checkbox
                                           : TDomainKW_Style::DomainKW_Style_Lookup;
    return DomType() == TDomainKW_Type::DomainKW_Type_Bit ? TDomainKW_Style::DomainKW_Style_Checkbox
                                                          : TDomainKW_Style::DomainKW_Style_Normal;
}

TDomainLookupSortOrderKW TDomainKW::DefaultLookupSortOrderForDomType() const
{
    // Sorting applies by default only when a list exists and the style is Lookup; checkbox and
    // custom lookup domains keep the given order.
    return FValueList && FStyle == TDomainKW_Style::DomainKW_Style_Lookup
               ? TDomainLookupSortOrderKW::domLookupSortOrder_Ascending
               : TDomainLookupSortOrderKW::domLookupSortOrder_None;
}

bool TDomainKW::IsStyleAndLookupSortOrderReadOnly() const
{
    return FValueList || FStyle == TDomainKW_Style::DomainKW_Style_CustomLookup;
}

namespace {

// 10^n - 1 as a 64-bit integer; lengths beyond 18 digits take the full 64-bit range.
qint64 NinesOfLength(int ALen)
{
    // The largest signed 64-bit value has 19 digits and starts with 9.2, so 19 nines do not fit
    // and the loop would overflow. Length 18 is the last one computed; length 3 gives 999.
    if (ALen > 18)
        return std::numeric_limits<qint64>::max();
    qint64 v = 1;
    for (int i = 0; i < ALen; ++i)
        v *= 10;
    return v - 1;
}

} // namespace

// The lowest (AHighest false) or highest value a column of the domain can hold; the bounds are symmetric
// apart from the texts and the dates and times.
QVariant TDomainKW::ValueBound(bool AHighest, bool AConsiderLimit) const
{
    // Only the floating-point case uses this sign; the other types choose their two bounds
    // explicitly.
    const double sign = AHighest ? 1 : -1;
    QVariant r;
    switch (DomType()) {
    case TDomainKW_Type::DomainKW_Type_String:
    case TDomainKW_Type::DomainKW_Type_Binary:
    case TDomainKW_Type::DomainKW_Type_Blob:
    case TDomainKW_Type::DomainKW_Type_Memo:
        // A one-character text with code 255 or 1, meant as a comparison bound; it ignores the
        // column length.
        r = QString(QChar(AHighest ? 255 : 1));
        break;
    case TDomainKW_Type::DomainKW_Type_Bit:
        r = AHighest;
        break;
    case TDomainKW_Type::DomainKW_Type_Float:
        // FLen counts all digits and FDec those after the point: 5 and 2 give 10^3 - 10^-2, so the
        // range is -999.99 to 999.99. A length of 0 means no declared precision, and a value near
        // the limit of a double is used.
        r = FLen == 0 ? sign * 1.7e308
                      : sign * static_cast<double>(std::pow(10.0L, FLen - FDec) - std::pow(10.0L, -static_cast<int>(FDec)));
        break;
    case TDomainKW_Type::DomainKW_Type_Integer:
        // A declared length overrides the subtype's range: length 4 gives -9999 to 9999. Above 18
        // digits the low bound is taken as the 64-bit minimum directly, because negating the
        // maximum would miss it by one.
        if (FLen > 0)
            r = AHighest ? NinesOfLength(FLen) : (FLen > 18 ? std::numeric_limits<qint64>::min() : -NinesOfLength(FLen));
        else if (FDomSubType == TDomainKW_SubType::DomainKW_SubType_Integer16)
            r = qint64(AHighest ? 32767 : -32768);
        else if (FDomSubType == TDomainKW_SubType::DomainKW_SubType_Integer32)
            r = qint64(AHighest ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min());
        else
            r = AHighest ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        break;
    case TDomainKW_Type::DomainKW_Type_Date:
        r = AHighest ? QDate(9999, 12, 31) : QDate(1, 1, 1);
        break;
    case TDomainKW_Type::DomainKW_Type_Time:
        r = AHighest ? QTime(23, 59, 59, 999) : QTime(0, 0, 0, 0);
        break;
    case TDomainKW_Type::DomainKW_Type_DateTime:
        r = AHighest ? WallClock(QDate(9999, 12, 31), QTime(23, 59, 59, 999)) : WallClock(QDate(1, 1, 1));
        break;
    // ADT and unknown types have no bounds, so the result stays an invalid QVariant that callers
    // must be ready for.
    default:
        break;
    }
    const double limit = AHighest ? FMaxValue : FMinValue;
    // A configured limit of 0 counts as "not set", so a minimum of 0 has no effect here. A limit
    // that applies replaces the type's bound even if it is wider, and the result then holds a
    // double for integer domains too.
    if (AConsiderLimit && IsNumType() && limit != 0)
        r = limit;
    return r;
}

bool TDomainKW::ValidPicture(const QString& AText, QString& AErrorMsg) const
{
    // Only the part before the first semicolon is the mask; the fields after it may contain these
    // characters freely, so "99;0;_" is accepted.
    const QString mask = AText.section(u';', 0, 0);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c != u'0' && c != u'A' && c != u'C' && c != u'L')
            continue;
        // A backslash makes the next character a literal, so "\A99" is accepted although "A99" is
        // not.
        if (i > 0 && mask.at(i - 1) == u'\\')
            continue;
        AErrorMsg = QStringLiteral("Domain with name: %1 has an invalid picture string!").arg(FName) + CRLF
                    + QStringLiteral("Due to validation issues the string may not include required picture "
                                     "characters like \"0ACL\"! Use \"9acl\" instead!")
                    + CRLF
                    + QStringLiteral("To force required input characters use the OnFldValid event of the "
                                     "TSchemabankKW component.");
        return false;
    }
    // AErrorMsg is written only on failure, so callers should read it only when the result is
    // false.
    return true;
}

void TDomainKW::SortLookupList(QStringList& ALookupList, bool ACaseSensitive) const
{
    if (FLookupSortOrder == TDomainLookupSortOrderKW::domLookupSortOrder_None)
        return;
    const Qt::CaseSensitivity cs = ACaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Sorts by the description after the first bar, not by the key: "2|Apple" comes before
    // "1|Pear". A line without a bar is compared as a whole.
    const auto text = [](const QString& line) {
        const qsizetype p = line.indexOf(u'|');
        return p < 0 ? line : line.mid(p + 1);
    };
    const bool desc = FLookupSortOrder == TDomainLookupSortOrderKW::domLookupSortOrder_Descending;
    // The stable sort keeps lines with equal texts in their given order. Descending swaps the test
    // to c > 0 instead of negating it, since equal items must compare false both ways for a valid
    // ordering.
    std::stable_sort(ALookupList.begin(), ALookupList.end(), [&](const QString& a, const QString& b) {
        const int c = QString::compare(text(a), text(b), cs);
        return desc ? c > 0 : c < 0;
    });
}

// Allowed once per domain and only in CustomLookup style; both conditions are tested before
// anything is created.
void TDomainKW::InitValueListForCustomLookupValues(const QStringList& AStrings)
{
    if (FValueList)
        SchemabankError(QStringLiteral(
            "TDomainKW.ValueListCreateForCustomLookupValues: ValueList is already existing / no recreate allowed!"));
    if (FStyle != TDomainKW_Style::DomainKW_Style_CustomLookup)
        SchemabankError(
            QStringLiteral("TDomainKW.ValueListCreateForCustomLookupValues: only allowed for Style 'CustomLookup'!"));
    ValueListCreateAndInit_(QString(), QString());
    for (const QString& line : AStrings) {
        // A line "1|Active|Default" gives key 1, text Active and the default mark. With "1" alone
        // the missing tokens read as empty, and ValueListAddItem_ then uses the key as text.
        const QStringList tokens = line.split(u'|', Qt::SkipEmptyParts);
        const QString key = tokens.value(0);
        const QString desc = tokens.value(1);
        const auto special = TDomainValueListKW::StrToItemSpecialTypeSet(tokens.value(2));
        ValueListAddItem_(key, QString(), desc, QString(), QString(), special);
    }
    // Has to come before the check, which demands exactly one default; lines without marks get the
    // first item as default. With no lines at all there is nothing to mark, and the check reports
    // the missing default.
    FValueList->EnsureDefaultItem();
    FValueList->CheckDefinition();
}

void TDomainKW::ValueListCreateAndInit_(const QString& ATypeName, const QString& ATypeItemPrefix)
{
    // Replaces and destroys a list already present, so pointers to the old list must not be kept.
    FValueList = std::make_unique<TDomainValueListKW>(this);
    const QString typeName = ATypeName.trimmed();
    // A blank type name falls back to T plus the domain name: domain Status gives TStatus.
    FValueList->FTypeName = typeName.isEmpty() ? u'T' + FName : typeName;
    FValueList->FTypeItemPrefix = ATypeItemPrefix;
}

void TDomainKW::ValueListAddItem_(const QString& AKey, const QString& ATypeName, const QString& ADescText,
                                  const QString& AHintText, const QString& ATag,
                                  TDomainValueListItemSpecialTypeSetKW ASpecialType)
{
    // Lets callers add items without creating the list first; it then gets the default type name
    // and no prefix.
    if (!FValueList)
        ValueListCreateAndInit_(QString(), QString());
    TDomainValueListItemKW* item = FValueList->AddItem();
    // Trimmed before the fallbacks below use it, so that GetItemByKey can match it and the copied
    // texts carry no trailing blanks: key "A " with no other texts gives "A" for all three.
    item->FKey = TrimRightMeta(AKey);
    item->FTypeName = ATypeName.trimmed().isEmpty() ? item->FKey : ATypeName;
    item->FDescText = ADescText.trimmed().isEmpty() ? item->FKey : ADescText;
    item->FHintText = AHintText;
    item->FTag = ATag;
    item->FSpecialType = ASpecialType;
}

void TDomainKW::ValueListReplaceItemDescText_(int AIndex, const QString& ADescText)
{
    // The test covers both a missing list and an index outside 0 to count - 1, before the item is
    // touched.
    if (!FValueList || AIndex < 0 || AIndex >= FValueList->ItemsCount())
        SchemabankError(QStringLiteral("TDomainKW.ValueListReplaceItemDescText_: ValueList is nil or invalid index!"));
    FValueList->GetItems(AIndex)->FDescText = ADescText;
}

void TDomainKW::ValueListReplaceItemHintText_(int AIndex, const QString& AHintText)
{
    if (!FValueList || AIndex < 0 || AIndex >= FValueList->ItemsCount())
        SchemabankError(QStringLiteral("TDomainKW.ValueListReplaceItemHintText_: ValueList is nil or invalid index!"));
    FValueList->GetItems(AIndex)->FHintText = AHintText;
}

void TDomainKW::ValueListCreateAndCloneFromDomain_(const TDomainKW* ADom)
{
    // The old list goes first, so a null source or one without a list leaves this domain without
    // one as well.
    FValueList.reset();
    if (!ADom || !ADom->ValueList())
        return;
    const TDomainValueListKW* src = ADom->ValueList();
    // The items are rebuilt one by one instead of sharing the source list, because each list
    // refers back to its own domain and later text changes must not reach the source.
    ValueListCreateAndInit_(src->TypeName(), src->TypeItemPrefix());
    for (const TDomainValueListItemKW* item : *src)
        ValueListAddItem_(item->Key(), item->TypeName(), item->DescText(), item->HintText(), item->Tag(),
                          item->SpecialType());
    // Needed even though the source may have been checked: the keys must fit this domain's type,
    // so a list with key "A" from a string domain fails on an integer one. It also sets the
    // default item, which the copying above does not carry over.
    FValueList->CheckDefinition();
}
