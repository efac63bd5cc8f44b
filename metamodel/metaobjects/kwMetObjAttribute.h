/*
 * Describes the columns of a metadata model in three layers. A TAttributeKW holds the stored
 * texts, option set, domain and foreign-key relation of a physical column. A TAttributeLinkKW is
 * the column an entity shows, and it points either at such an attribute or at another link. Where
 * a link of the second kind differs from its target, the differences go into a
 * TAttributeLinkOverrideDefKW that the link owns. Reads on a link therefore follow pointers
 * instead of returning copies, and writes go through protected setters shared by the generator
 * subclass and the public run-time overwrites.
 */
#pragma once
// Attributes (physical columns), attribute links (the columns an entity shows, physical or linked to
// a column of another entity) and the override definitions of linked columns.
#include "metaobjects/kwMetObjTypes.h"

#include <QString>
#include <memory>

// These types appear here only as pointers, references or friends, so forward declarations are
// enough and the header needn't include theirs.
class TMetaKW;
class TDomainKW;
class TEntityKW;
class TRelatKW;
class TAttributeLinkKW;
class TMetaFileStreamKW;

class TAttributeKW
{
public:
    explicit TAttributeKW(TEntityKW* AEntity);
    virtual ~TAttributeKW() = default;

    int Idx() const { return FIdx; }
    const QString& Name() const { return FName; }
    TEntityKW* Entity() const { return FEntity; }
    TDomainKW* Domain() const { return FDomain; }
    TRelatKW* FKeyRelat() const { return FFKeyRelat; }
    // Own text when not empty, else the domain's.
    QString Lbl() const;
    QString LblShort() const;
    QString UnitLbl() const;
    QString Hint() const;
    bool ShowBrow() const { return FOptionsKW.Contains(TAttributeKWOpt::attoptShowBrow); }
    bool ShowAssi() const { return FOptionsKW.Contains(TAttributeKWOpt::attoptShowAssi); }
    bool Edit() const { return FOptionsKW.Contains(TAttributeKWOpt::attoptEdit); }
    bool EditInsOnly() const { return FOptionsKW.Contains(TAttributeKWOpt::attoptEditInsOnly); }
    bool Required() const { return FOptionsKW.Contains(TAttributeKWOpt::attoptRequired); }
    bool PKey() const { return FOptionsKW.Contains(TAttributeKWOpt::attoptPKey); }
    bool UsedInIndex() const { return FOptionsKW.Contains(TAttributeKWOpt::attoptUsedInIndex); }
    // Derived from the relation pointer instead of an option, so there is no separate flag that
    // could disagree with FKeyRelat().
    bool FKey() const { return FFKeyRelat != nullptr; }
    TMetaKW* Meta() const;

    bool IsFKeyAndHasDomain(const TDomainKW* ADomain) const;
    int DomainIdxForStream() const;
    int EntityIdxForStream() const;

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream);

protected:
    // The links need this access because their write helpers take pointers to the protected
    // setters below, as in the APhysSet parameter of TAttributeLinkKW::WriteText.
    friend class TMetaKW;
    friend class TAttributeLinkKW;
    friend class TEntityKW;

    // Write rules shared by the generator subclass and the links' run-time overwrites: an own text
    // equal to the domain's is kept empty.
    void SetLbl(const QString& AValue);
    void SetLblShort(const QString& AValue);
    void SetUnitLbl(const QString& AValue);
    void SetHint(const QString& AValue);
    // Changes one member of the set and leaves the other options as they are; setting an option
    // twice has no further effect.
    void SetOption(TAttributeKWOpt AOpt, bool AValue)
    {
        AValue ? FOptionsKW.Include(AOpt) : FOptionsKW.Exclude(AOpt);
    }

    // Stays -1 until a position is assigned, so it must not be used as a list index before that.
    int FIdx = -1;
    // Has no initializer, unlike the pointers below, so the constructor must set it.
    TEntityKW* FEntity;
    QString FName;
    // Empty in these four texts means "use the domain's text", so a deliberately blank label
    // cannot be stored here; it would read as the domain's label.
    QString FLbl;
    QString FLblShort;
    QString FUnitLbl;
    QString FHint;
    // Plain pointers that the defaulted destructor does not free; the domain and the relation must
    // outlive the attribute. A null relation is what makes FKey() false.
    TDomainKW* FDomain = nullptr;
    TRelatKW* FFKeyRelat = nullptr;
    TAttributeKWOptSet FOptionsKW;
};

// Per-link differences of a linked column from the column it links.
class TAttributeLinkOverrideDefKW
{
public:
    TAttributeLinkOverrideDefKW() = default;
    virtual ~TAttributeLinkOverrideDefKW() = default;

    // The five "inherited" marks, 682.
    static TAttributeLinkOverrideDefOptSetKW DefaultOptions();

    const QString& Name() const { return FName; }
    const QString& Lbl() const { return FLbl; }
    const QString& LblShort() const { return FLblShort; }
    const QString& UnitLbl() const { return FUnitLbl; }
    const QString& Hint() const { return FHint; }
    // Returned by value: changing the result does not change the definition.
    TAttributeLinkOverrideDefOptSetKW OptionsKW() const { return FOptionsKW; }
    TRelatKW* FKeyRelat() const { return FFKeyRelat; }
    bool HasOverrideData() const;

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream);

protected:
    // There are no public setters, so a link, as a friend, writes the fields directly, and other
    // code has to go through the link.
    friend class TAttributeLinkKW;

    QString FName;
    QString FLbl;
    QString FLblShort;
    // Starting from the default marks rather than an empty set lets a newly created definition
    // leave the link's flags inherited until one is overridden.
    TAttributeLinkOverrideDefOptSetKW FOptionsKW = DefaultOptions();
    QString FUnitLbl;
    QString FHint;
    TRelatKW* FFKeyRelat = nullptr;
};

// A column of an entity: it stands for an attribute of its own entity (physical) or for a column of
// another entity (other link, as in views); names, labels and flags are resolved on every read.
class TAttributeLinkKW
{
public:
    explicit TAttributeLinkKW(TEntityKW* AEntity);
    virtual ~TAttributeLinkKW();

    TAttributeLinkKW_ObjLinkType ObjLinkType() const { return FObjLinkType; }
    int Idx() const { return FIdx; }
    TEntityKW* Entity() const { return FEntity; }
    TAttributeKW* AttributePhys() const { return FAttributePhys; }
    TAttributeLinkKW* AttributeLink() const { return FAttributeLink; }
    TAttributeLinkKW* ResolveAttributeLink() const { return FResolveAttributeLink; }
    quint8 ResolveWidth() const { return FResolveWidth; }
    bool ResolveIncFunc() const { return FResolveIncFunc; }
    bool SearchUpperCase() const { return FSearchUpperCase; }
    bool IsResolveAttributeLinkTarget() const { return FIsResolveAttributeLinkTarget; }
    TMetaKW* Meta() const;

    // Resolved values.
    QString Name() const;
    QString Lbl() const;
    QString LblShort() const;
    QString UnitLbl() const;
    QString Hint() const;
    bool ShowBrow() const;
    bool ShowAssi() const;
    bool Edit() const;
    bool EditInsOnly() const;
    bool Required() const;
    bool PKey() const;
    TRelatKW* FKeyRelat() const;
    bool FKey() const;
    TAttributeKW* Attribute() const;
    TDomainKW* Domain() const;
    bool UsedInIndex() const;
    int AttrIdx() const;
    TEntityKW* PhysEntity() const;

    bool ShowResolve() const;
    // A primary key column belongs to the set even when ShowAssi() is false, so hiding a key
    // column does not remove it from the data.
    bool InAssiDataSet() const { return PKey() || ShowAssi(); }
    // Same rule as InAssiDataSet(), with ShowResolve() as the other condition.
    bool InResolveDataSet() const { return PKey() || ShowResolve(); }
    bool CanBeUsedForInMem() const;
    bool CanBeUsedForQBEInMem() const;
    TEntityKW* GetTrueViewParentEntity() const;
    TAttributeLinkKW* GetTrueViewParentAttrLink() const;
    bool IsViewCalcAttribute() const;
    bool ExistsInERwin() const;
    int AttributeLinkIdxForStream() const;
    int AttributeLinkEntityIdxForStream() const;

    QString LblInherited() const;
    QString LblShortInherited() const;
    QString UnitLblInherited() const;
    QString HintInherited() const;
    bool NameNotDefault() const;
    bool LblNotDefault() const;
    bool LblShortNotDefault() const;
    bool UnitLblNotDefault() const;
    bool HintNotDefault() const;
    bool ShowBrowNotDefault() const;
    bool ShowAssiNotDefault() const;
    bool EditNotDefault() const;
    bool EditInsOnlyNotDefault() const;
    bool ShowBrowDefaultValue() const;
    bool ShowAssiDefaultValue() const;
    bool EditDefaultValue() const;
    bool EditInsOnlyDefaultValue() const;
    // Tests without creating anything. Use it for a plain check, since GetOverrideDef() is
    // non-const and may allocate a definition.
    bool HasOverrideDef() const { return FOverrideDef != nullptr; }
    // Created on first use for an other link; nil for a physical link.
    TAttributeLinkOverrideDefKW* GetOverrideDef();

    // Foreign-key navigation.
    TAttributeLinkKW* FKeyAttrLink_Parent() const;
    TAttributeLinkKW* FKeyAttrLink_AssistResolveParent() const;
    bool IsFKeyFirstAttributeLink() const;
    bool HasFKeyResolveAttributeLink() const;
    TAttributeLinkKW* GetFKeyResolveAttributeLink() const;
    bool IsMultiLevelParentToAttr(const TAttributeLinkKW* AAttrL) const;
    bool HasCircularRelatToAttr() const;
    bool HasCircularRelatToEntity() const;
    TAttributeLinkKW* GetParentAttrLinkInRelat(const TRelatKW* ARelat) const;
    bool IsBetterMainRelat(const TRelatKW* ARelat) const;
    quint8 GetDisplayWidth(bool ForResolve) const;

    // Run-time overwrites, with the write rules of the generator's properties.
    void MetaRuntimeOverwrite_Lbl(const QString& AValue) { SetLbl(AValue); }
    // These wrappers only forward to the protected setters, so a rule changed in a setter applies
    // to run-time changes and to the generator alike.
    void MetaRuntimeOverwrite_LblShort(const QString& AValue) { SetLblShort(AValue); }
    void MetaRuntimeOverwrite_UnitLbl(const QString& AValue) { SetUnitLbl(AValue); }
    void MetaRuntimeOverwrite_Hint(const QString& AValue) { SetHint(AValue); }
    void MetaRuntimeOverwrite_ShowBrow(bool AValue) { SetShowBrow(AValue); }
    void MetaRuntimeOverwrite_ShowAssi(bool AValue) { SetShowAssi(AValue); }
    void MetaRuntimeOverwrite_Edit(bool AValue) { SetEdit(AValue); }
    void MetaRuntimeOverwrite_EditInsOnly(bool AValue) { SetEditInsOnly(AValue); }
    void MetaRuntimeOverwrite_Required(bool AValue) { SetRequired(AValue); }
    void MetaRuntimeOverwrite_SearchUpperCase(bool AValue) { SetSearchUpperCase(AValue); }
    void MetaRuntimeOverwrite_ResolveAttributeLink(TAttributeLinkKW* AValue) { SetResolveAttributeLink(AValue); }

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream);

protected:
    friend class TMetaKW;
    friend class TEntityKW;

    void SetLbl(const QString& AValue);
    void SetLblShort(const QString& AValue);
    void SetUnitLbl(const QString& AValue);
    void SetHint(const QString& AValue);
    void SetShowBrow(bool AValue);
    void SetShowAssi(bool AValue);
    void SetEdit(bool AValue);
    void SetEditInsOnly(bool AValue);
    void SetRequired(bool AValue);
    // Has no run-time overwrite above, so the relation can be set only by subclasses and friends.
    void SetFKeyRelat(TRelatKW* AValue);
    void SetSearchUpperCase(bool AValue);
    void SetResolveAttributeLink(TAttributeLinkKW* AValue);

    bool IsPhysical() const { return FObjLinkType == TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkPhysical; }
    bool IsOtherLink() const { return FObjLinkType == TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkOtherLink; }
    // One routine serves the text properties through member pointers: ALinked is the getter to
    // call on the linked column, APhys the getter on the physical attribute, and AOverride the
    // field in the override definition. For the label these would be the two Lbl getters and FLbl.
    QString ResolvedText(QString (TAttributeLinkKW::*ALinked)() const, QString (TAttributeKW::*APhys)() const,
                         const QString TAttributeLinkOverrideDefKW::*AOverride) const;
    // Flags need two override options where a text needs one field: a text can use empty for
    // "inherited", but a bool has no spare value, so ADefaultOpt carries that mark beside the
    // value in AValueOpt.
    bool ResolvedFlag(TAttributeKWOpt APhysOpt, bool (TAttributeLinkKW::*ALinked)() const,
                      TAttributeLinkOverrideDefOptKW AValueOpt, TAttributeLinkOverrideDefOptKW ADefaultOpt) const;
    // Write side of ResolvedText; the getter and setter passed must belong to the same property as
    // the override field, since the compiler cannot detect a mix-up between texts.
    void WriteText(const QString& AValue, QString TAttributeLinkOverrideDefKW::*AOverride,
                   QString (TAttributeLinkKW::*ARead)() const, void (TAttributeKW::*APhysSet)(const QString&));
    // ADefault supplies the inherited value that AValue can be compared with, next to the present
    // value from ARead. The two option arguments must be the same pair that ResolvedFlag uses for
    // this flag.
    void WriteFlag(bool AValue, TAttributeKWOpt APhysOpt, bool (TAttributeLinkKW::*ARead)() const,
                   bool (TAttributeLinkKW::*ADefault)() const, TAttributeLinkOverrideDefOptKW AValueOpt,
                   TAttributeLinkOverrideDefOptKW ADefaultOpt);
    // Protected, while the default values of the other four flags are public.
    bool RequiredDefaultValue() const;

    TEntityKW* FEntity;
    int FIdx = -1;
    // Owned by the link and null until needed. The unique_ptr also makes links uncopyable, which
    // suits objects that other links refer to by address.
    std::unique_ptr<TAttributeLinkOverrideDefKW> FOverrideDef;
    bool FIsResolveAttributeLinkTarget = false;
    // By these initializers a new link counts as physical but has no attribute yet, so
    // FAttributePhys, or the link type together with FAttributeLink, must be set before values are
    // resolved.
    TAttributeLinkKW_ObjLinkType FObjLinkType = TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkPhysical;
    TAttributeKW* FAttributePhys = nullptr;
    TAttributeLinkKW* FAttributeLink = nullptr;
    TAttributeLinkKW* FResolveAttributeLink = nullptr;
    // An 8-bit width, so it cannot exceed 255.
    quint8 FResolveWidth = 0;
    bool FResolveIncFunc = false;
    bool FSearchUpperCase = false;
};
