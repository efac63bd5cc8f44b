/*
 * Describes how a database column is typed, displayed, limited and edited, and which values it may
 * take. A domain holds the settings and can own one value list; the list points back to its domain
 * and each item to its list, so those back pointers hold only while the owner lives. Most type
 * questions start from DomType() and then look at the stored subtype, so the dataset, statement
 * and SQL answers share one classification. Lists and items keep their fields protected and open
 * them to each other and to the domain through friendship, while callers read through accessors
 * and change a few settings through the MetaRuntimeOverwrite_ methods.
 */
#pragma once
// Domains (named column types) and their value lists.
#include "objects/kwStdObj.h"
#include "metaobjects/kwMetObjTypes.h"
#include "dataaware/kwSqlobj.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class TMetaKW;
class TEntityKW;
class TAttributeLinkKW;
class TDomainKW;
class TDomainValueListKW;
class TMetaFileStreamKW;

// One allowed value of a domain.
class TDomainValueListItemKW
{
public:
    // FValueList has no default initialiser, so the constructor has to set it; an item is always
    // made for a particular list.
    explicit TDomainValueListItemKW(TDomainValueListKW* ADomainValueList);
    virtual ~TDomainValueListItemKW() = default;

    const QString& Key() const { return FKey; }
    const QString& TypeName() const { return FTypeName; }
    TDomainValueListItemSpecialTypeSetKW SpecialType() const { return FSpecialType; }
    const QString& DescText() const { return FDescText; }
    const QString& HintText() const { return FHintText; }
    const QString& Tag() const { return FTag; }
    TDomainValueListKW* ValueList() const { return FValueList; }

    bool IsDefault() const;
    // An empty key is what marks the null entry. This tests the item's content and needs a valid
    // item; it does not tell whether a lookup found one.
    bool IsNull() const { return FKey.isEmpty(); }
    // The list's item prefix followed by the item's type name.
    QString FullTypeName() const;

    // Replaces the text in place. DescText() hands out a reference to this same field, so a caller
    // still holding that reference sees the new text; copy the string where the old one is needed.
    void MetaRuntimeOverwrite_Desc(const QString& AValue) { FDescText = AValue; }
    void MetaRuntimeOverwrite_Hint(const QString& AValue) { FHintText = AValue; }

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream);

protected:
    friend class TDomainValueListKW;
    friend class TDomainKW;

    QString FKey;
    QString FTypeName;
    TDomainValueListItemSpecialTypeSetKW FSpecialType;
    QString FDescText;
    QString FHintText;
    QString FTag;
    // Plain back pointer to the list the item belongs to. The defaulted destructor leaves the list
    // alone, and the item must not be asked for its list once that list is gone.
    TDomainValueListKW* FValueList;
};

// The optional list of allowed values of a domain, in definition order (which is significant:
// boolean lists are recognised by position).
class TDomainValueListKW
{
public:
    explicit TDomainValueListKW(TDomainKW* ADomain);
    virtual ~TDomainValueListKW() = default;

    // Null as long as no default item has been set, so test the result before using it.
    TDomainValueListItemKW* DefaultItem() const { return FDefaultItem; }
    TDomainKW* Domain() const { return FDomain; }
    const QString& TypeName() const { return FTypeName; }
    const QString& TypeItemPrefix() const { return FTypeItemPrefix; }

    int ItemsCount() const { return FValueListInternal.Count(); }
    TDomainValueListItemKW* GetItems(int Index) const { return FValueListInternal.Items(Index); }
    auto begin() const { return FValueListInternal.begin(); }
    auto end() const { return FValueListInternal.end(); }

    bool RuntimeCustomValues() const;
    // Trailing blanks and control characters are cut from the key; item keys compare exactly.
    TDomainValueListItemKW* GetItemByKey(const QString& AKey, bool ARaiseErrorNoFound) const;
    TDomainValueListItemKW* GetItemByKey(int AKey, bool ARaiseErrorNoFound) const;
    // "?" when the key is not in the list.
    QString GetItemDescTextByKey(const QString& AKey) const;
    QString GetItemDescTextByKey(int AKey) const;
    int MaxDescTextLength() const;
    bool IsBooleanType() const;
    TDomainValueListItemKW* BooleanTypeItemTrue() const;
    TDomainValueListItemKW* BooleanTypeItemFalse() const;
    // Clears AStrings, then one line per item: key "|" description.
    void FillLookupValues(QStringList& AStrings) const;
    void CheckDefinition();
    static TDomainValueListItemSpecialTypeSetKW StrToItemSpecialTypeSet(const QString& AStr);
    void EnsureDefaultItem();

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream);

protected:
    friend class TDomainKW;

    TDomainValueListItemKW* AddItem();
    void CheckKeysFitToDomainType() const;
    void CheckKeysUnique() const;
    void CheckTagsUnique() const;
    void CheckAndHookDefaultItem();
    void CheckValidForBooleanType() const;
    // Never returns to its caller, so a check may end with this call without a return value, and
    // statements placed after it are not reached. An implementation has to throw or end the
    // program; returning normally would be undefined behaviour.
    [[noreturn]] void RaiseCheckError(const QString& AArea, const QString& AMessage) const;

    TObjectListKW<TDomainValueListItemKW> FValueListInternal;
    // Plain back pointer without a default initialiser, so the constructor must set it. When the
    // domain holds the list in its unique_ptr, the domain outlives the list and the pointer stays
    // good.
    TDomainKW* FDomain;
    // A second reference to an item, kept beside the container. Changing the container does not
    // update it, so code that removes or replaces items must also reset this pointer.
    TDomainValueListItemKW* FDefaultItem = nullptr;
    QString FTypeName;
    QString FTypeItemPrefix;
};

// A named column type of the meta model. Read-only to applications apart from the run-time
// overwrites; the generator subclass makes the fields writable.
class TDomainKW
{
public:
    explicit TDomainKW(TMetaKW* AMeta);
    virtual ~TDomainKW();

    TMetaKW* Meta() const { return FMeta; }
    int Idx() const { return FIdx; }
    // Null for a domain without a value list. The domain keeps ownership: don't delete the result,
    // and don't keep it across a call that replaces the list.
    TDomainValueListKW* ValueList() const { return FValueList.get(); }
    const QString& Name() const { return FName; }
    const QString& Lbl() const { return FLbl; }
    const QString& LblShort() const { return FLblShort; }
    const QString& Tag() const { return FTag; }
    TDomainKW_SubType DomSubType() const { return FDomSubType; }
    quint16 Len() const { return FLen; }
    quint8 Dec() const { return FDec; }
    const QString& Picture() const { return FPicture; }
    const QString& DisplayFormat() const { return FDisplayFormat; }
    const QString& EditFormat() const { return FEditFormat; }
    TDomainKW_Alignment Alignment() const { return FAlignment; }
    quint8 DisplayWidth() const { return FDisplayWidth; }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    TDomainKW_Style Style() const { return FStyle; }
    const QString& UnitLbl() const { return FUnitLbl; }
    const QString& Hint() const { return FHint; }
    TAttributeLinkKW* LookupAttributeLink() const { return FLookupAttributeLink; }
    TDomainLookupSortOrderKW LookupSortOrder() const { return FLookupSortOrder; }
    TEntityKW* ADT_Entity() const { return FADT_Entity; }
    const QString& IncludeProjectAlias() const { return FIncludeProjectAlias; }

    // Classification.
    TDomainKW_Type DomType() const;
    QString DomTypeAsString() const { return DomainTypeToStr(DomType()); }
    bool IsStringType() const { return DomType() == TDomainKW_Type::DomainKW_Type_String; }
    bool IsNumType() const;
    bool IsDateTimeType() const;
    bool IsMemoBlobType() const;
    bool IsObjectType() const { return DomType() == TDomainKW_Type::DomainKW_Type_ADT; }
    TDomainKW_SpecialPict SpecialPict() const;
    bool Used() const { return FOptionsKW.Contains(TDomainKWOpt::domoptUsed); }
    bool VirtualDom() const { return FOptionsKW.Contains(TDomainKWOpt::domoptVirtualDom); }
    bool UserButton() const { return FOptionsKW.Contains(TDomainKWOpt::domoptUserButton); }
    Qt::Alignment NativeAlignment() const;
    QString ADT_ObjectName() const;
    QString StrValueQuotedIfStringType(const QString& AValue) const;
    // Tests that a list exists, not that it has items, so an empty list already counts as extended
    // data.
    bool HasExtendedModelData() const { return FValueList || !FTag.isEmpty(); }
    bool IsFromIncludeProject() const { return !FIncludeProjectAlias.isEmpty(); }
    QString ValueListTypeName() const;

    // Dataset and statement-parameter types.
    TFieldType FieldType() const;
    int FieldTypeSize() const;
    TFieldType ADxParamDataType() const;
    // The dataset size can be reused because the type changes made by ADxParamDataType() touch
    // just date, time, blob and memo types, whose size is 0 in both cases. A new mapping for
    // strings or binaries would need its own size here.
    int ADxParamSize() const { return FieldTypeSize(); }
    // The column's SQL type in the dialect of the model's SQL server.
    QString DomSubTypeAsString() const;

    // Query-by-example operators.
    TSQLCompOperator OptimalStartSQLCompOperator(bool AFirstLine) const;
    TSQLCompOperatorSet AllowedSQLCompOperatorSet() const;

    // Style defaults for editors of the meta model.
    TDomainKW_Style DefaultStyleForDomType() const;
    TDomainLookupSortOrderKW DefaultLookupSortOrderForDomType() const;
    bool IsStyleAndLookupSortOrderReadOnly() const;

    // Value limits; an ADT or unknown domain gives an invalid variant.
    QVariant LowestValuePossible(bool AConsiderMinValueLimit) const { return ValueBound(false, AConsiderMinValueLimit); }
    // Both limits share ValueBound(): the first argument selects the upper or lower end, the
    // second says whether the domain's own limit is taken into account.
    QVariant HighestValuePossible(bool AConsiderMaxValueLimit) const { return ValueBound(true, AConsiderMaxValueLimit); }

    // False with a message for a picture whose required-input characters validation cannot honour.
    bool ValidPicture(const QString& AText, QString& AErrorMsg) const;

    // Orders lines "key|description" by the description in the domain's lookup sort order.
    void SortLookupList(QStringList& ALookupList, bool ACaseSensitive = false) const;

    void MetaRuntimeOverwrite_LookupAttributeLink(TAttributeLinkKW* AAttrL) { FLookupAttributeLink = AAttrL; }
    // Assigns without comparing against the other limit, so a caller that moves both has to keep
    // the minimum at or below the maximum itself.
    void MetaRuntimeOverwrite_MinValue(double AValue) { FMinValue = AValue; }
    void MetaRuntimeOverwrite_MaxValue(double AValue) { FMaxValue = AValue; }
    void MetaRuntimeOverwrite_Picture(const QString& AValue) { FPicture = AValue; }
    void MetaRuntimeOverwrite_EditFormat(const QString& AValue) { FEditFormat = AValue; }
    void MetaRuntimeOverwrite_DisplayFormat(const QString& AValue) { FDisplayFormat = AValue; }

    // Builds the value list of a CustomLookup domain from lines "key|description|special type".
    void InitValueListForCustomLookupValues(const QStringList& AStrings);

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream);

protected:
    friend class TMetaKW;

    QVariant ValueBound(bool AHighest, bool AConsiderLimit) const;
    void ValueListCreateAndInit_(const QString& ATypeName, const QString& ATypeItemPrefix);
    void ValueListAddItem_(const QString& AKey, const QString& ATypeName, const QString& ADescText,
                           const QString& AHintText, const QString& ATag,
                           TDomainValueListItemSpecialTypeSetKW ASpecialType);
    void ValueListReplaceItemDescText_(int AIndex, const QString& ADescText);
    void ValueListReplaceItemHintText_(int AIndex, const QString& AHintText);
    void ValueListCreateAndCloneFromDomain_(const TDomainKW* ADom);

    TMetaKW* FMeta;
    // Stays -1 until an index is assigned, so it can't be mistaken for position 0.
    int FIdx = -1;
    // Sole owner of the list; null means the domain has none. Replacing it destroys the old list,
    // and every pointer obtained from ValueList() then dangles. The member also makes the domain
    // non-copyable.
    std::unique_ptr<TDomainValueListKW> FValueList;
    TDomainKWOptSet FOptionsKW;
    QString FName;
    QString FLbl;
    QString FLblShort;
    QString FTag;
    TDomainKW_SubType FDomSubType = TDomainKW_SubType::DomainKW_SubType_Char;
    // Zero means no length is given: DomSubTypeAsString() then leaves out the parentheses, so a
    // freshly built domain, Char with length 0, comes out as CHAR without a size. The largest
    // length that fits is 65535.
    quint16 FLen = 0;
    // Reaches the SQL type only together with a non-zero FLen; with length 0 the decimals are
    // dropped too.
    quint8 FDec = 0;
    QString FPicture;
    QString FDisplayFormat;
    QString FEditFormat;
    TDomainKW_Alignment FAlignment = TDomainKW_Alignment::DomainKW_Align_Std;
    quint8 FDisplayWidth = 0;
    // Limits are doubles even for integer domains, so whole numbers above 2^53 may be rounded:
    // 9007199254740993 is stored as 9007199254740992.
    double FMinValue = 0;
    double FMaxValue = 0;
    TDomainKW_Style FStyle = TDomainKW_Style::DomainKW_Style_Normal;
    QString FUnitLbl;
    QString FHint;
    // Refers to an object the domain does not own; null when no lookup link is set.
    TAttributeLinkKW* FLookupAttributeLink = nullptr;
    TDomainLookupSortOrderKW FLookupSortOrder = TDomainLookupSortOrderKW::domLookupSortOrder_None;
    TEntityKW* FADT_Entity = nullptr;
    QString FIncludeProjectAlias;
};

// Text in single quotes with embedded quotes doubled.
QString QuotedMetaText(const QString& AText);
// AText without trailing blanks and control characters.
QString TrimRightMeta(const QString& AText);
