#include "entities/kwDBObjPrepare.h"

#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "metaobjects/kwMetObj.h"

TDataSetPrepareObjKW::TDataSetPrepareObjKW(TAttributeLinkObjKW* AAttrLinkObj, db::Field* AFieldPtr, DacParam* AParamPtr)
    : FAttrLinkObj(AAttrLinkObj), FAttrLinkObjIdx(AAttrLinkObj->IndexInEntityObj()), FFieldPtr(AFieldPtr),
      FParamPtr(AParamPtr)
{
    if (FAttrLinkObjIdx < 0)
        RaiseEntityObjError(QStringLiteral("A prepared binding needs an AttributeLinkObject of an EntityObj"),
                            AAttrLinkObj);
}

TAttributeLinkObjKW* TDataSetPrepareObjKW::Target(const TEntityObjKW* AEntityObj) const
{
    return AEntityObj ? AEntityObj->GetAttributeLinkObj(FAttrLinkObjIdx) : FAttrLinkObj;
}

TDataSetPrepareObjKW* TDataSetPreparedObjListKW::AddPrepareObjForField(TAttributeLinkObjKW* AAttrLinkObj,
                                                                       db::Field* AFieldPtr)
{
    auto obj = std::make_unique<TDataSetPrepareObjKW>(AAttrLinkObj, AFieldPtr, nullptr);
    TDataSetPrepareObjKW* p = obj.get();
    Add(std::move(obj));
    return p;
}

TDataSetPrepareObjKW* TDataSetPreparedObjListKW::AddPrepareObjForParam(TAttributeLinkObjKW* AAttrLinkObj,
                                                                       DacParam* AParamPtr)
{
    auto obj = std::make_unique<TDataSetPrepareObjKW>(AAttrLinkObj, nullptr, AParamPtr);
    TDataSetPrepareObjKW* p = obj.get();
    Add(std::move(obj));
    return p;
}

TDataSetPrepareObjKW* TDataSetPreparedObjListKW::GetPreparedObjByAttributeLinkObj(
    const TAttributeLinkObjKW* AAttrLinkObj) const
{
    for (TDataSetPrepareObjKW* p : *this)
        if (p->AttrLinkObj() == AAttrLinkObj)
            return p;
    return nullptr;
}

void TDataSetPreparedObjListKW::AttrLinkObjValuesToParams(const TEntityObjKW* AApplyToEntityObj) const
{
    for (const TDataSetPrepareObjKW* p : *this)
        p->Target(AApplyToEntityObj)->ValueToParam(*p->ParamPtr());
}

void TDataSetPreparedObjListKW::AttrLinkObjValuesToFields(const TEntityObjKW* AApplyToEntityObj) const
{
    for (const TDataSetPrepareObjKW* p : *this)
        p->Target(AApplyToEntityObj)->WriteToField(*p->FieldPtr());
}

void TDataSetPreparedObjListKW::FieldsToAttrLinkObjValues(const TEntityObjKW* AApplyToEntityObj) const
{
    for (const TDataSetPrepareObjKW* p : *this)
        p->Target(AApplyToEntityObj)->ReadFromField(*p->FieldPtr());
}

// ---------------------------------------------------------------------------------------------------------

QString TDomainValueListEnumKW::ClassName() const
{
    RaiseMethodHasToBeOverwritten();
}

QString TDomainValueListEnumKW::DomainName() const
{
    RaiseMethodHasToBeOverwritten();
}

TDomainValueListKW* TDomainValueListEnumKW::DomainValueList() const
{
    RaiseMethodHasToBeOverwritten();
}

QString TDomainValueListEnumKW::TypeName() const
{
    const QString n = ClassName();
    return n.left(qMax<qsizetype>(0, n.size() - 5));
}

void TDomainValueListEnumKW::CheckValueListHooked() const
{
    if (!DomainValueList())
        SchemabankError(QStringLiteral("ENUM '%1' has to be hooked to the meta model domain '%2' before this method "
                                       "can be used!")
                            .arg(TypeName(), DomainName()));
}

void TDomainValueListEnumKW::HookValueListToMeta(const TMetaKW& AMeta, TDomainValueListKW*& AValueList,
                                                 int AHighOrd) const
{
    const QString head = QStringLiteral("cannot hook ENUM '%1' to domain '%2'!\n").arg(TypeName(), DomainName());
    const QString tail = QStringLiteral("\nplease check for the compatiblity of the metafile with the current product "
                                        "execute");
    const TDomainKW* dom = AMeta.GetDomainByName(DomainName());
    if (!dom)
        SchemabankError(head + QStringLiteral("Domain :") + DomainName() + QStringLiteral(" not found") + tail);
    AValueList = dom->ValueList();
    const int count = AValueList ? AValueList->ItemsCount() : 0;
    if (count != AHighOrd + 1)
        SchemabankError(head + QStringLiteral("No of DomainValues =%1 do not fit to the number of ENUMS = %2")
                                   .arg(count)
                                   .arg(AHighOrd + 1) +
                        tail);
}
