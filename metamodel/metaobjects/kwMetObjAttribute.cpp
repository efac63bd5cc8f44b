#include "metaobjects/kwMetObjAttribute.h"

#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjRelat.h"
#include "utils/kwError.h"

using ALO = TAttributeLinkOverrideDefOptKW;

// ---------------------------------------------------------------------------------------------------------
// Attributes

TAttributeKW::TAttributeKW(TEntityKW* AEntity) : FEntity(AEntity) {}

QString TAttributeKW::Lbl() const
{
    return !FLbl.isEmpty() || !FDomain ? FLbl : FDomain->Lbl();
}

QString TAttributeKW::LblShort() const
{
    return !FLblShort.isEmpty() || !FDomain ? FLblShort : FDomain->LblShort();
}

QString TAttributeKW::UnitLbl() const
{
    return !FUnitLbl.isEmpty() || !FDomain ? FUnitLbl : FDomain->UnitLbl();
}

QString TAttributeKW::Hint() const
{
    return !FHint.isEmpty() || !FDomain ? FHint : FDomain->Hint();
}

TMetaKW* TAttributeKW::Meta() const
{
    if (!FDomain)
        SchemabankError(QStringLiteral("Domain has cannot be nil for this action!"));
    return FDomain->Meta();
}

bool TAttributeKW::IsFKeyAndHasDomain(const TDomainKW* ADomain) const
{
    return FDomain == ADomain && FKey();
}

int TAttributeKW::DomainIdxForStream() const
{
    return FDomain ? FDomain->Idx() : -1;
}

int TAttributeKW::EntityIdxForStream() const
{
    return FEntity ? FEntity->Idx() : -1;
}

void TAttributeKW::SetLbl(const QString& AValue)
{
    FLbl = FDomain && AValue == FDomain->Lbl() ? QString() : AValue;
}

void TAttributeKW::SetLblShort(const QString& AValue)
{
    FLblShort = FDomain && AValue == FDomain->LblShort() ? QString() : AValue;
}

void TAttributeKW::SetUnitLbl(const QString& AValue)
{
    FUnitLbl = FDomain && AValue == FDomain->UnitLbl() ? QString() : AValue;
}

void TAttributeKW::SetHint(const QString& AValue)
{
    FHint = FDomain && AValue == FDomain->Hint() ? QString() : AValue;
}

// ---------------------------------------------------------------------------------------------------------
// Override definitions

TAttributeLinkOverrideDefOptSetKW TAttributeLinkOverrideDefKW::DefaultOptions()
{
    return {ALO::aloBrowseDefault, ALO::aloAssiDefault, ALO::aloEditDefault, ALO::aloEditInsOnlyDefault,
            ALO::aloRequiredDefault};
}

bool TAttributeLinkOverrideDefKW::HasOverrideData() const
{
    if (!(FOptionsKW == DefaultOptions()))
        return true;
    for (const QString* s : {&FName, &FLbl, &FLblShort, &FUnitLbl, &FHint})
        if (!TrimRightMeta(*s).isEmpty())
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Attribute links: resolved values

TAttributeLinkKW::TAttributeLinkKW(TEntityKW* AEntity) : FEntity(AEntity) {}

TAttributeLinkKW::~TAttributeLinkKW() = default;

TMetaKW* TAttributeLinkKW::Meta() const
{
    if (!FEntity)
        SchemabankError(QStringLiteral("Attribute has cannot be nil for this action!"));
    return FEntity->Meta();
}

QString TAttributeLinkKW::ResolvedText(QString (TAttributeLinkKW::*ALinked)() const,
                                       QString (TAttributeKW::*APhys)() const,
                                       const QString TAttributeLinkOverrideDefKW::*AOverride) const
{
    if (IsPhysical())
        return FAttributePhys ? (FAttributePhys->*APhys)() : QString();
    if (!IsOtherLink())
        return QString();
    if (FOverrideDef && !TrimRightMeta(FOverrideDef.get()->*AOverride).isEmpty())
        return FOverrideDef.get()->*AOverride;
    return FAttributeLink ? (FAttributeLink->*ALinked)() : QString();
}

bool TAttributeLinkKW::ResolvedFlag(TAttributeKWOpt APhysOpt, bool (TAttributeLinkKW::*ALinked)() const,
                                    TAttributeLinkOverrideDefOptKW AValueOpt,
                                    TAttributeLinkOverrideDefOptKW ADefaultOpt) const
{
    if (IsPhysical())
        return FAttributePhys && FAttributePhys->FOptionsKW.Contains(APhysOpt);
    if (!IsOtherLink())
        return false;
    if (FOverrideDef && !FOverrideDef->FOptionsKW.Contains(ADefaultOpt))
        return FOverrideDef->FOptionsKW.Contains(AValueOpt);
    return FAttributeLink && (FAttributeLink->*ALinked)();
}

QString TAttributeLinkKW::Name() const
{
    if (IsPhysical())
        return FAttributePhys ? FAttributePhys->Name() : QString();
    if (!IsOtherLink())
        return QString();
    if (FOverrideDef && !TrimRightMeta(FOverrideDef->FName).isEmpty())
        return FOverrideDef->FName;
    return FAttributeLink ? FAttributeLink->Name() : QString();
}

QString TAttributeLinkKW::Lbl() const
{
    return ResolvedText(&TAttributeLinkKW::Lbl, &TAttributeKW::Lbl, &TAttributeLinkOverrideDefKW::FLbl);
}

QString TAttributeLinkKW::LblShort() const
{
    return ResolvedText(&TAttributeLinkKW::LblShort, &TAttributeKW::LblShort, &TAttributeLinkOverrideDefKW::FLblShort);
}

QString TAttributeLinkKW::UnitLbl() const
{
    return ResolvedText(&TAttributeLinkKW::UnitLbl, &TAttributeKW::UnitLbl, &TAttributeLinkOverrideDefKW::FUnitLbl);
}

QString TAttributeLinkKW::Hint() const
{
    return ResolvedText(&TAttributeLinkKW::Hint, &TAttributeKW::Hint, &TAttributeLinkOverrideDefKW::FHint);
}

bool TAttributeLinkKW::ShowBrow() const
{
    return ResolvedFlag(TAttributeKWOpt::attoptShowBrow, &TAttributeLinkKW::ShowBrow, ALO::aloBrowse,
                        ALO::aloBrowseDefault);
}

bool TAttributeLinkKW::ShowAssi() const
{
    return ResolvedFlag(TAttributeKWOpt::attoptShowAssi, &TAttributeLinkKW::ShowAssi, ALO::aloAssi,
                        ALO::aloAssiDefault);
}

bool TAttributeLinkKW::Edit() const
{
    return ResolvedFlag(TAttributeKWOpt::attoptEdit, &TAttributeLinkKW::Edit, ALO::aloEdit, ALO::aloEditDefault);
}

bool TAttributeLinkKW::EditInsOnly() const
{
    return ResolvedFlag(TAttributeKWOpt::attoptEditInsOnly, &TAttributeLinkKW::EditInsOnly, ALO::aloEditInsOnly,
                        ALO::aloEditInsOnlyDefault);
}

bool TAttributeLinkKW::Required() const
{
    return ResolvedFlag(TAttributeKWOpt::attoptRequired, &TAttributeLinkKW::Required, ALO::aloRequired,
                        ALO::aloRequiredDefault);
}

bool TAttributeLinkKW::PKey() const
{
    if (IsPhysical())
        return FAttributePhys && FAttributePhys->PKey();
    return IsOtherLink() && FOverrideDef && FOverrideDef->FOptionsKW.Contains(ALO::aloPKey);
}

TRelatKW* TAttributeLinkKW::FKeyRelat() const
{
    if (IsPhysical())
        return FAttributePhys ? FAttributePhys->FKeyRelat() : nullptr;
    return IsOtherLink() && FOverrideDef ? FOverrideDef->FFKeyRelat : nullptr;
}

bool TAttributeLinkKW::FKey() const
{
    return FKeyRelat() != nullptr;
}

TAttributeKW* TAttributeLinkKW::Attribute() const
{
    if (IsPhysical())
        return FAttributePhys;
    return IsOtherLink() && FAttributeLink ? FAttributeLink->Attribute() : nullptr;
}

TDomainKW* TAttributeLinkKW::Domain() const
{
    const TAttributeKW* a = Attribute();
    return a ? a->Domain() : nullptr;
}

bool TAttributeLinkKW::UsedInIndex() const
{
    const TAttributeKW* a = Attribute();
    return a && a->UsedInIndex();
}

int TAttributeLinkKW::AttrIdx() const
{
    const TAttributeKW* a = Attribute();
    return a ? a->Idx() : -1;
}

TEntityKW* TAttributeLinkKW::PhysEntity() const
{
    if (IsPhysical())
        return FAttributePhys ? FAttributePhys->Entity() : nullptr;
    return IsOtherLink() && FAttributeLink ? FAttributeLink->Entity() : nullptr;
}

bool TAttributeLinkKW::ShowResolve() const
{
    if (FEntity && FEntity->HasResolveIncFunc())
        return ShowAssi();
    return FIsResolveAttributeLinkTarget;
}

bool TAttributeLinkKW::CanBeUsedForInMem() const
{
    const TDomainKW* d = Domain();
    return !d || !d->IsMemoBlobType();
}

bool TAttributeLinkKW::CanBeUsedForQBEInMem() const
{
    const TDomainKW* d = Domain();
    return !d || d->DomType() != TDomainKW_Type::DomainKW_Type_Blob;
}

TEntityKW* TAttributeLinkKW::GetTrueViewParentEntity() const
{
    return IsOtherLink() && FAttributeLink ? FAttributeLink->Entity() : nullptr;
}

TAttributeLinkKW* TAttributeLinkKW::GetTrueViewParentAttrLink() const
{
    return IsOtherLink() ? FAttributeLink : nullptr;
}

bool TAttributeLinkKW::IsViewCalcAttribute() const
{
    return FEntity && FEntity->ObjType() == TEntityKW_ObjType::EntityKW_View && !GetTrueViewParentEntity();
}

bool TAttributeLinkKW::ExistsInERwin() const
{
    return FEntity && FEntity->ExistsInERwin();
}

int TAttributeLinkKW::AttributeLinkIdxForStream() const
{
    if (IsPhysical())
        return FIdx;
    return IsOtherLink() && FAttributeLink ? FAttributeLink->Idx() : -1;
}

int TAttributeLinkKW::AttributeLinkEntityIdxForStream() const
{
    const TEntityKW* e = nullptr;
    if (IsPhysical() && FAttributePhys)
        e = FAttributePhys->Entity();
    else if (IsOtherLink() && FAttributeLink)
        e = FAttributeLink->Entity();
    return e ? e->Idx() : -1;
}

QString TAttributeLinkKW::LblInherited() const
{
    if (IsOtherLink())
        return FAttributeLink ? FAttributeLink->Lbl() : QString();
    const TDomainKW* d = Domain();
    return d ? d->Lbl() : QString();
}

QString TAttributeLinkKW::LblShortInherited() const
{
    if (IsOtherLink())
        return FAttributeLink ? FAttributeLink->LblShort() : QString();
    const TDomainKW* d = Domain();
    return d ? d->LblShort() : QString();
}

QString TAttributeLinkKW::UnitLblInherited() const
{
    if (IsOtherLink())
        return FAttributeLink ? FAttributeLink->UnitLbl() : QString();
    const TDomainKW* d = Domain();
    return d ? d->UnitLbl() : QString();
}

QString TAttributeLinkKW::HintInherited() const
{
    if (IsOtherLink())
        return FAttributeLink ? FAttributeLink->Hint() : QString();
    const TDomainKW* d = Domain();
    return d ? d->Hint() : QString();
}

bool TAttributeLinkKW::NameNotDefault() const
{
    return FOverrideDef && !FOverrideDef->FName.isEmpty();
}

namespace {

// A physical link's own text differs from its domain's.
bool OwnTextNotDefault(const QString& AOwn, const QString& ADomainText)
{
    return !AOwn.isEmpty() && AOwn != ADomainText;
}

} // namespace

bool TAttributeLinkKW::LblNotDefault() const
{
    if (FOverrideDef)
        return !FOverrideDef->FLbl.isEmpty();
    return IsPhysical() && FAttributePhys
           && OwnTextNotDefault(FAttributePhys->FLbl, FAttributePhys->FDomain ? FAttributePhys->FDomain->Lbl() : QString());
}

bool TAttributeLinkKW::LblShortNotDefault() const
{
    if (FOverrideDef)
        return !FOverrideDef->FLblShort.isEmpty();
    return IsPhysical() && FAttributePhys
           && OwnTextNotDefault(FAttributePhys->FLblShort,
                                FAttributePhys->FDomain ? FAttributePhys->FDomain->LblShort() : QString());
}

bool TAttributeLinkKW::UnitLblNotDefault() const
{
    if (FOverrideDef)
        return !FOverrideDef->FUnitLbl.isEmpty();
    return IsPhysical() && FAttributePhys
           && OwnTextNotDefault(FAttributePhys->FUnitLbl,
                                FAttributePhys->FDomain ? FAttributePhys->FDomain->UnitLbl() : QString());
}

bool TAttributeLinkKW::HintNotDefault() const
{
    if (FOverrideDef)
        return !FOverrideDef->FHint.isEmpty();
    return IsPhysical() && FAttributePhys
           && OwnTextNotDefault(FAttributePhys->FHint, FAttributePhys->FDomain ? FAttributePhys->FDomain->Hint() : QString());
}

bool TAttributeLinkKW::ShowBrowNotDefault() const
{
    return FOverrideDef ? !FOverrideDef->FOptionsKW.Contains(ALO::aloBrowseDefault)
                        : ShowBrow() != ShowBrowDefaultValue();
}

bool TAttributeLinkKW::ShowAssiNotDefault() const
{
    return FOverrideDef ? !FOverrideDef->FOptionsKW.Contains(ALO::aloAssiDefault) : ShowAssi() != ShowAssiDefaultValue();
}

bool TAttributeLinkKW::EditNotDefault() const
{
    return FOverrideDef ? !FOverrideDef->FOptionsKW.Contains(ALO::aloEditDefault) : Edit() != EditDefaultValue();
}

bool TAttributeLinkKW::EditInsOnlyNotDefault() const
{
    return FOverrideDef ? !FOverrideDef->FOptionsKW.Contains(ALO::aloEditInsOnlyDefault)
                        : EditInsOnly() != EditInsOnlyDefaultValue();
}

bool TAttributeLinkKW::ShowBrowDefaultValue() const
{
    if (IsOtherLink())
        return FAttributeLink && FAttributeLink->ShowBrow();
    return CanBeUsedForInMem();
}

bool TAttributeLinkKW::ShowAssiDefaultValue() const
{
    if (IsOtherLink())
        return FAttributeLink && FAttributeLink->ShowAssi();
    return CanBeUsedForInMem();
}

bool TAttributeLinkKW::EditDefaultValue() const
{
    return IsOtherLink() ? FAttributeLink && FAttributeLink->Edit() : true;
}

bool TAttributeLinkKW::EditInsOnlyDefaultValue() const
{
    return IsOtherLink() ? FAttributeLink && FAttributeLink->EditInsOnly() : false;
}

bool TAttributeLinkKW::RequiredDefaultValue() const
{
    return IsOtherLink() ? FAttributeLink && FAttributeLink->Required() : false;
}

TAttributeLinkOverrideDefKW* TAttributeLinkKW::GetOverrideDef()
{
    if (!IsOtherLink())
        return nullptr;
    if (!FOverrideDef)
        FOverrideDef = Meta()->CreateAttributeLinkOverrideDef();
    return FOverrideDef.get();
}

// ---------------------------------------------------------------------------------------------------------
// Attribute links: foreign-key navigation

TAttributeLinkKW* TAttributeLinkKW::GetParentAttrLinkInRelat(const TRelatKW* ARelat) const
{
    if (!ARelat)
        return nullptr;
    for (const TRelatMemberKW* m : *ARelat)
        if (m->AttrLink_Child() == this)
            return m->AttrLink_Parent();
    return nullptr;
}

TAttributeLinkKW* TAttributeLinkKW::FKeyAttrLink_Parent() const
{
    return GetParentAttrLinkInRelat(FKeyRelat());
}

TAttributeLinkKW* TAttributeLinkKW::FKeyAttrLink_AssistResolveParent() const
{
    const TRelatKW* r = FKeyRelat();
    if (!r)
        return nullptr;
    for (const TRelatMemberKW* m : *r)
        if (m->AttrLink_Child() == this)
            return m->AttrLink_AssistResolveParent();
    return nullptr;
}

bool TAttributeLinkKW::IsFKeyFirstAttributeLink() const
{
    const TRelatKW* r = FKeyRelat();
    return r && r->RelatMembersCount() > 0 && r->GetRelatMembers(0)->AttrLink_Child() == this;
}

bool TAttributeLinkKW::HasFKeyResolveAttributeLink() const
{
    return GetFKeyResolveAttributeLink() != nullptr;
}

TAttributeLinkKW* TAttributeLinkKW::GetFKeyResolveAttributeLink() const
{
    if (FResolveAttributeLink || !FKey())
        return nullptr;
    const TAttributeLinkKW* p = FKeyAttrLink_AssistResolveParent();
    return p ? p->ResolveAttributeLink() : nullptr;
}

bool TAttributeLinkKW::IsMultiLevelParentToAttr(const TAttributeLinkKW* AAttrL) const
{
    constexpr int maxSteps = 101;
    const TAttributeLinkKW* cur = AAttrL;
    for (int steps = 0; cur; ++steps) {
        if (steps >= maxSteps)
            SchemabankErrorFmt(QStringLiteral("Internal Error in %s\r\nDescription: %s"),
                               {QStringLiteral("TAttributeLinkKW.IsMultiLevelParentToAttr"),
                                QStringLiteral("more than 100 iteration steps")});
        cur = cur->FKeyAttrLink_Parent();
        if (cur == this)
            return true;
    }
    return false;
}

bool TAttributeLinkKW::HasCircularRelatToAttr() const
{
    const TAttributeLinkKW* p = FKeyAttrLink_Parent();
    return p && IsMultiLevelParentToAttr(p);
}

bool TAttributeLinkKW::HasCircularRelatToEntity() const
{
    const TAttributeLinkKW* cur = this;
    for (int i = 0; i < 31; ++i) {
        cur = cur->FKeyAttrLink_Parent();
        if (!cur)
            return false;
        if (cur->Entity() == FEntity)
            return true;
    }
    return false;
}

bool TAttributeLinkKW::IsBetterMainRelat(const TRelatKW* ARelat) const
{
    if (!ARelat)
        return false;
    if (PKey()) {
        if (ARelat->Entity_Parent() == ARelat->Entity_Child())
            return false;
        const TAttributeLinkKW* parent = GetParentAttrLinkInRelat(ARelat);
        if (parent && IsMultiLevelParentToAttr(parent))
            return false;
    }
    const TRelatKW* cur = FKeyRelat();
    if (!cur)
        return true;
    if (ARelat == cur)
        return false;
    if (ARelat->Typ() != cur->Typ())
        return ARelat->Typ() == TRelatKW_Type::RelatKW_Type_ID;
    const TAttributeLinkKW* curParent = GetParentAttrLinkInRelat(cur);
    if (curParent && !curParent->FKey())
        return false;
    const TAttributeLinkKW* newParent = GetParentAttrLinkInRelat(ARelat);
    if (!newParent || !newParent->FKey())
        return true;
    for (int i = 0; i < cur->RelatMembersCount(); ++i) {
        if (i >= ARelat->RelatMembersCount())
            return false;
        const TAttributeLinkKW* a = ARelat->GetRelatMembers(i)->AttrLink_Child();
        const TAttributeLinkKW* c = cur->GetRelatMembers(i)->AttrLink_Child();
        if (a && c && a != c)
            return a->Idx() < c->Idx();
    }
    return ARelat->RelatMembersCount() < cur->RelatMembersCount();
}

quint8 TAttributeLinkKW::GetDisplayWidth(bool ForResolve) const
{
    const TAttributeLinkKW* link = this;
    if (ForResolve && HasFKeyResolveAttributeLink()) {
        const TAttributeLinkKW* p = FKeyAttrLink_AssistResolveParent();
        if (p->ResolveWidth() != 0)
            return p->ResolveWidth();
        link = p->ResolveAttributeLink();
    }
    int w = 0;
    if (const TDomainKW* d = link->Domain()) {
        const TDomainKW_Style s = d->Style();
        if (d->DisplayWidth() != 0 || s == TDomainKW_Style::DomainKW_Style_Memo
            || s == TDomainKW_Style::DomainKW_Style_RTF || s == TDomainKW_Style::DomainKW_Style_Image)
            w = d->DisplayWidth();
        else
            w = d->Len() <= 255 ? d->Len() : 255;
    }
    return static_cast<quint8>(w == 0 ? 10 : w);
}

// ---------------------------------------------------------------------------------------------------------
// Attribute links: writing

void TAttributeLinkKW::WriteText(const QString& AValue, QString TAttributeLinkOverrideDefKW::*AOverride,
                                 QString (TAttributeLinkKW::*ARead)() const,
                                 void (TAttributeKW::*APhysSet)(const QString&))
{
    if (IsPhysical()) {
        if (FAttributePhys)
            (FAttributePhys->*APhysSet)(AValue);
        return;
    }
    if (!IsOtherLink())
        return;
    if (FOverrideDef)
        (FOverrideDef.get()->*AOverride).clear();
    else if (AValue.isEmpty())
        return;
    if (AValue != (this->*ARead)())
        GetOverrideDef()->*AOverride = AValue;
}

void TAttributeLinkKW::WriteFlag(bool AValue, TAttributeKWOpt APhysOpt, bool (TAttributeLinkKW::*ARead)() const,
                                 bool (TAttributeLinkKW::*ADefault)() const, TAttributeLinkOverrideDefOptKW AValueOpt,
                                 TAttributeLinkOverrideDefOptKW ADefaultOpt)
{
    if (IsPhysical()) {
        if (FAttributePhys)
            FAttributePhys->SetOption(APhysOpt, AValue);
        return;
    }
    if (!IsOtherLink())
        return;
    if (!FOverrideDef && AValue == (this->*ADefault)())
        return;
    TAttributeLinkOverrideDefKW* od = GetOverrideDef();
    od->FOptionsKW.Include(ADefaultOpt);
    od->FOptionsKW.Exclude(AValueOpt);
    if ((this->*ARead)() != AValue) {
        od->FOptionsKW.Exclude(ADefaultOpt);
        if (AValue)
            od->FOptionsKW.Include(AValueOpt);
    }
}

void TAttributeLinkKW::SetLbl(const QString& AValue)
{
    WriteText(AValue, &TAttributeLinkOverrideDefKW::FLbl, &TAttributeLinkKW::Lbl, &TAttributeKW::SetLbl);
}

void TAttributeLinkKW::SetLblShort(const QString& AValue)
{
    WriteText(AValue, &TAttributeLinkOverrideDefKW::FLblShort, &TAttributeLinkKW::LblShort, &TAttributeKW::SetLblShort);
}

void TAttributeLinkKW::SetUnitLbl(const QString& AValue)
{
    WriteText(AValue, &TAttributeLinkOverrideDefKW::FUnitLbl, &TAttributeLinkKW::UnitLbl, &TAttributeKW::SetUnitLbl);
}

void TAttributeLinkKW::SetHint(const QString& AValue)
{
    WriteText(AValue, &TAttributeLinkOverrideDefKW::FHint, &TAttributeLinkKW::Hint, &TAttributeKW::SetHint);
}

void TAttributeLinkKW::SetShowBrow(bool AValue)
{
    WriteFlag(AValue, TAttributeKWOpt::attoptShowBrow, &TAttributeLinkKW::ShowBrow,
              &TAttributeLinkKW::ShowBrowDefaultValue, ALO::aloBrowse, ALO::aloBrowseDefault);
}

void TAttributeLinkKW::SetShowAssi(bool AValue)
{
    WriteFlag(AValue, TAttributeKWOpt::attoptShowAssi, &TAttributeLinkKW::ShowAssi,
              &TAttributeLinkKW::ShowAssiDefaultValue, ALO::aloAssi, ALO::aloAssiDefault);
}

void TAttributeLinkKW::SetEdit(bool AValue)
{
    WriteFlag(AValue, TAttributeKWOpt::attoptEdit, &TAttributeLinkKW::Edit, &TAttributeLinkKW::EditDefaultValue,
              ALO::aloEdit, ALO::aloEditDefault);
}

void TAttributeLinkKW::SetEditInsOnly(bool AValue)
{
    WriteFlag(AValue, TAttributeKWOpt::attoptEditInsOnly, &TAttributeLinkKW::EditInsOnly,
              &TAttributeLinkKW::EditInsOnlyDefaultValue, ALO::aloEditInsOnly, ALO::aloEditInsOnlyDefault);
}

void TAttributeLinkKW::SetRequired(bool AValue)
{
    WriteFlag(AValue, TAttributeKWOpt::attoptRequired, &TAttributeLinkKW::Required,
              &TAttributeLinkKW::RequiredDefaultValue, ALO::aloRequired, ALO::aloRequiredDefault);
}

void TAttributeLinkKW::SetFKeyRelat(TRelatKW* AValue)
{
    if (IsPhysical()) {
        if (FAttributePhys)
            FAttributePhys->FFKeyRelat = AValue;
        return;
    }
    // A definition created only to hold "no relationship" would read exactly like none.
    if (!IsOtherLink() || (!FOverrideDef && !AValue))
        return;
    GetOverrideDef()->FFKeyRelat = AValue;
}

void TAttributeLinkKW::SetSearchUpperCase(bool AValue)
{
    const TDomainKW* d = Domain();
    const bool textual = d && (d->DomType() == TDomainKW_Type::DomainKW_Type_String
                               || d->DomType() == TDomainKW_Type::DomainKW_Type_Memo);
    FSearchUpperCase = textual && AValue;
}

void TAttributeLinkKW::SetResolveAttributeLink(TAttributeLinkKW* AValue)
{
    if (AValue == FResolveAttributeLink)
        return;
    if (AValue && AValue->Entity() != FEntity)
        SchemabankError(QStringLiteral("TAttributeLinkKW.SetResolveAttributeLink: only allowed to set the resolve "
                                       "attributelink within the same entity"));
    if (AValue == this)
        SchemabankError(QStringLiteral(
            "TAttributeLinkKW.SetResolveAttributeLink: only allowed to set the resolve attributelink to itself!"));
    if (FResolveAttributeLink)
        FResolveAttributeLink->FIsResolveAttributeLinkTarget = false;
    FResolveAttributeLink = AValue;
    if (AValue)
        AValue->FIsResolveAttributeLinkTarget = true;
}
