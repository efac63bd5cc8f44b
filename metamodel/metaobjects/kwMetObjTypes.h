#pragma once
// The enumerations of the meta objects with their text codes, and the comparison of meta names.
// Every enumeration's ordinal is what the meta file stores in one byte: values must never move.
#include "dataaware/kwMetTyp.h"
#include "objects/kwStdObj.h"

#include <QString>

enum class TDomainKW_Type : quint8 {
    DomainKW_Type_String,
    DomainKW_Type_Bit,
    DomainKW_Type_Binary,
    DomainKW_Type_Float,
    DomainKW_Type_Integer,
    DomainKW_Type_Date,
    DomainKW_Type_Time,
    DomainKW_Type_DateTime,
    DomainKW_Type_Blob,
    DomainKW_Type_Memo,
    DomainKW_Type_ADT,
    DomainKW_Type_Unknown
};

// A stored byte above DomainKW_SubType_ADT is kept as read and classified as unknown.
enum class TDomainKW_SubType : quint8 {
    DomainKW_SubType_Char,
    DomainKW_SubType_Varchar,
    DomainKW_SubType_Bit,
    DomainKW_SubType_Binary,
    DomainKW_SubType_VarBinary,
    DomainKW_SubType_Double,
    DomainKW_SubType_Real,
    DomainKW_SubType_Float,
    DomainKW_SubType_Decimal,
    DomainKW_SubType_Numeric,
    DomainKW_SubType_Integer16,
    DomainKW_SubType_Integer32,
    DomainKW_SubType_Integer64,
    DomainKW_SubType_Time,
    DomainKW_SubType_Date,
    DomainKW_SubType_DateTime,
    DomainKW_SubType_TimeStamp,
    DomainKW_SubType_LongBinary,
    DomainKW_SubType_LongVarchar,
    DomainKW_SubType_OraBLOB,
    DomainKW_SubType_OraCLOB,
    DomainKW_SubType_ADT,
    DomainKW_SubType_Unknown
};

enum class TDomainKW_Style : quint8 {
    DomainKW_Style_Normal,
    DomainKW_Style_Lookup,
    DomainKW_Style_CustomLookup,
    DomainKW_Style_Checkbox,
    DomainKW_Style_Integer,
    DomainKW_Style_Float,
    DomainKW_Style_Date,
    DomainKW_Style_DateTime,
    DomainKW_Style_Time,
    DomainKW_Style_Memo,
    DomainKW_Style_RTF,
    DomainKW_Style_Image,
    DomainKW_Style_User1,
    DomainKW_Style_User2,
    DomainKW_Style_User3,
    DomainKW_Style_User4,
    DomainKW_Style_User5
};

enum class TDomainKW_SpecialPict : quint8 {
    DomainKW_SpecialPictNone,
    DomainKW_SpecialPictAllUpper,
    DomainKW_SpecialPictAllLower
};

enum class TDomainKW_Alignment : quint8 {
    DomainKW_Align_Std,
    DomainKW_Align_Center,
    DomainKW_Align_Left,
    DomainKW_Align_Right
};

enum class TDomainKWOpt : quint8 { domoptUsed, domoptVirtualDom, domoptUserButton };
using TDomainKWOptSet = TEnumSetKW<TDomainKWOpt>;

enum class TDomainLookupSortOrderKW : quint8 {
    domLookupSortOrder_None,
    domLookupSortOrder_Ascending,
    domLookupSortOrder_Descending
};

enum class TDomainValueListItemSpecialTypeKW : quint8 {
    domValueListItemSpecialType_Default,
    domValueListItemSpecialType_BoolTrue,
    domValueListItemSpecialType_BoolFalse
};
using TDomainValueListItemSpecialTypeSetKW = TEnumSetKW<TDomainValueListItemSpecialTypeKW>;

enum class TEntityKW_ObjType : quint8 { EntityKW_Norm, EntityKW_View, EntityKW_ADT };

enum class TEntityKWOpt : quint8 { entoptSyncFieldOrder, entoptAssistIncSearch };
using TEntityKWOptSet = TEnumSetKW<TEntityKWOpt>;

enum class TAttributeKWOpt : quint8 {
    attoptShowBrow,
    attoptShowAssi,
    attoptEdit,
    attoptEditInsOnly,
    attoptRequired,
    attoptPKey,
    attoptUsedInIndex
};
using TAttributeKWOptSet = TEnumSetKW<TAttributeKWOpt>;

// Each flag pair holds a value and a mark that the inherited value applies instead.
enum class TAttributeLinkOverrideDefOptKW : quint8 {
    aloBrowse,
    aloBrowseDefault,
    aloAssi,
    aloAssiDefault,
    aloEdit,
    aloEditDefault,
    aloEditInsOnly,
    aloEditInsOnlyDefault,
    aloRequired,
    aloRequiredDefault,
    aloUnused_xxx,
    aloPKey
};
using TAttributeLinkOverrideDefOptSetKW = TEnumSetKW<TAttributeLinkOverrideDefOptKW>;

enum class TAttributeLinkKW_ObjLinkType : quint8 { AttributeLinkKW_LinkPhysical, AttributeLinkKW_LinkOtherLink };

enum class TRelatKW_Type : quint8 { RelatKW_Type_ID, RelatKW_Type_NI, RelatKW_Type_DR };

enum class TRelatRuleKW : quint8 {
    RelatRuleKW_Restrict,
    RelatRuleKW_Cascade,
    RelatRuleKW_SetNull,
    RelatRuleKW_SetDefault,
    RelatRuleKW_NoAction,
    RelatRuleKW_None
};

enum class TRelatCardinalityKW : quint8 {
    RelatCardinalityKW_ZeroOneMore,
    RelatCardinalityKW_OneMore,
    RelatCardinalityKW_ZeroOne,
    RelatCardinalityKW_Exactly
};

enum class TIndexKW_Type : quint8 { IndexKW_Type_PK, IndexKW_Type_AK, IndexKW_Type_IF, IndexKW_Type_IE };

enum class TIndexMemberDirection : quint8 { TIndexMemberAscend, TIndexMemberDescend };

// A set as the bit mask a meta file stores (bit n = ordinal n), over the first ACount ordinals.
template <typename S, typename E>
quint64 MetaSetToBits(const S& ASet, int ACount)
{
    quint64 bits = 0;
    for (int i = 0; i < ACount; ++i)
        if (ASet.Contains(static_cast<E>(i)))
            bits |= quint64(1) << i;
    return bits;
}
template <typename S, typename E>
S MetaSetFromBits(quint64 ABits, int ACount)
{
    S s;
    for (int i = 0; i < ACount; ++i)
        if (ABits & (quint64(1) << i))
            s.Include(static_cast<E>(i));
    return s;
}

// Text codes; a value outside its enumeration gives an empty text.
QString RelatTypeToStr(TRelatKW_Type AValue);
QString RelatRuleToStr(TRelatRuleKW AValue);
QString RelatCardinalityToStr(TRelatCardinalityKW AValue);
QString DomainLookupSortOrderToStr(TDomainLookupSortOrderKW AValue);
QString DomainValueListItemSpecialTypeToStr(TDomainValueListItemSpecialTypeKW AValue);
// Members' texts in ordinal order joined by "," without blanks.
QString DomainValueListItemSpecialTypeSetToStr(TDomainValueListItemSpecialTypeSetKW AValue);
// "String", "Bit", ... "Unknown".
QString DomainTypeToStr(TDomainKW_Type AValue);

// The one comparison of meta names: a-z are mapped to A-Z and nothing else is folded; UTF-16 code
// units then compare by value and a shorter prefix sorts first. Negative, 0 or positive.
int CompareMetaNames(const QString& A, const QString& B);
inline bool SameMetaNames(const QString& A, const QString& B)
{
    return A.size() == B.size() && CompareMetaNames(A, B) == 0;
}
// "ERwin", "DWH Rule", "ERwin Sub Type", "Pool Table View".
QString MetaExtendedDataTypeToStr(TMetaExtendedDataTypeKW AValue);

// A text with a-z mapped to A-Z only.
QString MetaNameUpper(const QString& AText);
