#include "kwSecObj.h"
#include "kwSecUsers.h"

#include "kwError.h"
#include "kwMetObjGen.h"

#include <vector>

namespace {

TObjectPoolLink_kwSec_SEC* gObjectPoolLink_kwSec_SECSingleton = nullptr;
bool gObjectPoolLink_kwSec_SECSingletonDestroyed = false;

// A link that never found a meta base is freed at the end of the process (an attached one belongs to
// its meta base).
struct TObjectPoolLink_kwSec_SECReaper
{
    ~TObjectPoolLink_kwSec_SECReaper()
    {
        if (gObjectPoolLink_kwSec_SECSingleton && !gObjectPoolLink_kwSec_SECSingleton->OwnerSchemabank())
            delete gObjectPoolLink_kwSec_SECSingleton;
    }
} gObjectPoolLink_kwSec_SECReaper;

TObjectPoolLink_kwSec_SEC& Link()
{
    auto* link = ObjectPoolLink_kwSec_SEC();
    if (!link)
        SchemabankError(QStringLiteral("TObjectPoolLinkKW: TObjectPoolLink_kwSec_SEC\nnot initialized!\nPlease check "
                                       "your DataModule"));
    return *link;
}

TSchemabankKW* SecLinkSchemabank()
{
    auto* link = ObjectPoolLink_kwSec_SEC();
    return link ? link->OwnerSchemabank() : nullptr;
}

const TEntityObjClassKW* SecLinkedClass(int AIndex)
{
    return Link().GetEntityObjClassByIdx(AIndex);
}

const TEntityObjListClassKW* SecLinkedListClass(int AIndex)
{
    return Link().GetEntityObjListClassByIdx(AIndex);
}

int SecLinkedEntityIdx(int AIndex)
{
    SecLinkedClass(AIndex); // raises the link's errors for an index it does not hold
    return Link().GetObjectClassInfo(AIndex)->Entity()->Idx();
}

// The security model: domains in name order with the lengths of the shipped table script, and the
// entities with their attribute links in declaration order, the key's first.
struct SecDomainDef
{
    const char* Name;
    TDomainKW_SubType SubType;
    int Length;
};

const std::vector<SecDomainDef>& SecDomainDefs()
{
    static const std::vector<SecDomainDef> defs = {
        {"ProdBioID_KW", TDomainKW_SubType::DomainKW_SubType_Integer64, 0},
        {"ProdBioTemplate_KW", TDomainKW_SubType::DomainKW_SubType_LongBinary, 0},
        {"ProdBioType_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 30},
        {"ProdCACertID_KW", TDomainKW_SubType::DomainKW_SubType_Integer64, 0},
        {"ProdCertCRLLocation_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 255},
        {"ProdCertData_KW", TDomainKW_SubType::DomainKW_SubType_LongBinary, 0},
        {"ProdCertDescr_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 255},
        {"ProdCertHash_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 128},
        {"ProdCertID_KW", TDomainKW_SubType::DomainKW_SubType_Integer64, 0},
        {"ProdCertIssuer_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 255},
        {"ProdPassword_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 128},
        {"ProdPWExpireDate_KW", TDomainKW_SubType::DomainKW_SubType_TimeStamp, 0},
        {"ProdPWExpireInterval_KW", TDomainKW_SubType::DomainKW_SubType_Integer64, 0},
        {"ProdSecAreaChecks_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 64},
        {"ProdSecurityID_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 64},
        {"ProdSortID_KW", TDomainKW_SubType::DomainKW_SubType_Integer64, 0},
        {"ProdText30_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 30},
        {"ProdUserEventDate_KW", TDomainKW_SubType::DomainKW_SubType_TimeStamp, 0},
        {"ProdUserEvent_KW", TDomainKW_SubType::DomainKW_SubType_Char, 1},
        {"ProdUserGroupID_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 64},
        {"ProdUserID_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 64},
        {"ProdUserSettingID_KW", TDomainKW_SubType::DomainKW_SubType_Varchar, 64},
        {"ProdUserSettingType_KW", TDomainKW_SubType::DomainKW_SubType_Char, 1},
        {"ProdUserSettingVersion_KW", TDomainKW_SubType::DomainKW_SubType_Integer64, 0},
        {"ProdUserSetting_KW", TDomainKW_SubType::DomainKW_SubType_LongBinary, 0},
        {"ProdYesNo_KW", TDomainKW_SubType::DomainKW_SubType_Char, 1}};
    return defs;
}

struct SecEntityDef
{
    const char* Name;
    int KeyCount;
    std::vector<std::pair<const char*, const char*>> Attributes; // name, domain
};

// Biometric templates stay in the model (the link names them) though no table is created for them.
const std::vector<SecEntityDef>& SecEntityDefs()
{
    static const std::vector<SecEntityDef> defs = {{"ProdCACertificates",
                                                    1,
                                                    {{"CertificateID", "ProdCACertID_KW"},
                                                     {"CertificateIssuer", "ProdCertIssuer_KW"},
                                                     {"Description", "ProdCertDescr_KW"},
                                                     {"CertificateHash", "ProdCertHash_KW"},
                                                     {"Certificate", "ProdCertData_KW"},
                                                     {"CRLLocation", "ProdCertCRLLocation_KW"}}},
                                                   {"ProdSecurityAreas",
                                                    1,
                                                    {{"ProdSecID", "ProdSecurityID_KW"},
                                                     {"SecDescr", "ProdCertDescr_KW"},
                                                     {"SortID", "ProdSortID_KW"},
                                                     {"SecAreaActive", "ProdYesNo_KW"},
                                                     {"SecAreaChecks", "ProdSecAreaChecks_KW"}}},
                                                   {"ProdUserBioTemplates",
                                                    2,
                                                    {{"ProdUserID", "ProdUserID_KW"},
                                                     {"BioID", "ProdBioID_KW"},
                                                     {"Description", "ProdText30_KW"},
                                                     {"BioType", "ProdBioType_KW"},
                                                     {"BioTemplate", "ProdBioTemplate_KW"}}},
                                                   {"ProdUserCertificates",
                                                    1,
                                                    {{"CertificateID", "ProdCertID_KW"},
                                                     {"ProdUserID", "ProdUserID_KW"},
                                                     {"CertificateIssuer", "ProdCertIssuer_KW"},
                                                     {"Description", "ProdCertDescr_KW"},
                                                     {"AllowAddCertificate", "ProdYesNo_KW"},
                                                     {"CertificateHash", "ProdCertHash_KW"},
                                                     {"Certificate", "ProdCertData_KW"}}},
                                                   {"ProdUserGroupMembers",
                                                    2,
                                                    {{"ProdUserID", "ProdUserID_KW"},
                                                     {"ProdUserGroupID", "ProdUserGroupID_KW"},
                                                     {"MainGroup", "ProdYesNo_KW"},
                                                     {"GroupAdmin", "ProdYesNo_KW"}}},
                                                   {"ProdUserGroupRights",
                                                    2,
                                                    {{"ProdUserGroupID", "ProdUserGroupID_KW"},
                                                     {"ProdSecID", "ProdSecurityID_KW"},
                                                     {"Info", "ProdYesNo_KW"},
                                                     {"Edit", "ProdYesNo_KW"},
                                                     {"Del", "ProdYesNo_KW"},
                                                     {"Prnt", "ProdYesNo_KW"},
                                                     {"Spec1", "ProdYesNo_KW"},
                                                     {"Spec2", "ProdYesNo_KW"},
                                                     {"Spec3", "ProdYesNo_KW"},
                                                     {"Supervisory", "ProdYesNo_KW"}}},
                                                   {"ProdUserGroups",
                                                    1,
                                                    {{"ProdUserGroupID", "ProdUserGroupID_KW"},
                                                     {"Description", "ProdText30_KW"},
                                                     {"ProdGroupPassword", "ProdPassword_KW"},
                                                     {"PWCanExpire", "ProdYesNo_KW"},
                                                     {"PWExpireInterval", "ProdPWExpireInterval_KW"},
                                                     {"PWExpireDate", "ProdPWExpireDate_KW"}}},
                                                   {"ProdUserLog",
                                                    0,
                                                    {{"ProdUserID", "ProdUserID_KW"},
                                                     {"ProdUserEventDate", "ProdUserEventDate_KW"},
                                                     {"ProdUserEvent", "ProdUserEvent_KW"},
                                                     {"ProdUserEventText", "ProdCertDescr_KW"}}},
                                                   {"ProdUsers",
                                                    1,
                                                    {{"ProdUserID", "ProdUserID_KW"},
                                                     {"Lastname", "ProdText30_KW"},
                                                     {"Firstname", "ProdText30_KW"},
                                                     {"ProdUserPassword", "ProdPassword_KW"},
                                                     {"PWCanExpire", "ProdYesNo_KW"},
                                                     {"PWExpireInterval", "ProdPWExpireInterval_KW"},
                                                     {"PWExpireDate", "ProdPWExpireDate_KW"},
                                                     {"SysAdmin", "ProdYesNo_KW"}}},
                                                   {"ProdUserSettings",
                                                    2,
                                                    {{"ProdUserID", "ProdUserID_KW"},
                                                     {"SettingID", "ProdUserSettingID_KW"},
                                                     {"SettingType", "ProdUserSettingType_KW"},
                                                     {"SettingVersion", "ProdUserSettingVersion_KW"},
                                                     {"Setting", "ProdUserSetting_KW"}}}};
    return defs;
}

struct SecListDef
{
    const char* Domain;
    const char* TypeName;
    const char* Prefix;
    const char* Fallback;
    std::vector<std::pair<const char*, const char*>> Items; // letter, value name
};

const std::vector<SecListDef>& SecListDefs()
{
    static const std::vector<SecListDef> defs = {
        {"ProdUserEvent_KW",
         "TProdUserEventTypeKW",
         "sec_EventType_",
         "U",
         {{"I", "Login"},
          {"O", "Logout"},
          {"W", "Warning"},
          {"F", "Information"},
          {"P", "WrongPassword"},
          {"C", "ClearLog"},
          {"U", "Unknown"}}},
        {"ProdUserSettingType_KW",
         "TProdUserSettingTypeKW",
         "sec_SettingType_",
         "Q",
         {{"G", "GridColumns"}, {"Q", "QbeValues"}, {"U", "UserData"}}},
        {"ProdYesNo_KW", "TProdYesNoTypeKW", "sec_YesNoType_", "Y", {{"Y", "Yes"}, {"N", "No"}}},
    };
    return defs;
}

} // namespace

TObjectPoolLink_kwSec_SEC::~TObjectPoolLink_kwSec_SEC()
{
    if (gObjectPoolLink_kwSec_SECSingleton == this) {
        gObjectPoolLink_kwSec_SECSingleton = nullptr;
        gObjectPoolLink_kwSec_SECSingletonDestroyed = true;
    }
}

TObjectPoolLink_kwSec_SEC* ObjectPoolLink_kwSec_SEC()
{
    if (gObjectPoolLink_kwSec_SECSingletonDestroyed)
        return nullptr;
    if (!gObjectPoolLink_kwSec_SECSingleton)
        gObjectPoolLink_kwSec_SECSingleton = new TObjectPoolLink_kwSec_SEC;
    return gObjectPoolLink_kwSec_SECSingleton;
}

void TObjectPoolLink_kwSec_SEC::DoAfterRegisterOwner()
{
    TObjectPoolLinkKW::DoAfterRegisterOwner();
    if (!ObjectPool() || !Meta()) // detached: nothing to borrow
        return;
    const auto& defs = SecEntityDefs();
    for (size_t i = 0; i < SecPoolLinkEntityNames.size(); ++i) {
        const QString name = QString::fromLatin1(SecPoolLinkEntityNames[i]);
        AddClassInfoLink(name);
        // The classes address the value objects by position: the entity must list them in that order.
        const TEntityKW* e = GetObjectClassInfo(int(i))->Entity();
        const auto& attrs = defs[i].Attributes;
        bool same = e->AttributeLinksCount() == int(attrs.size());
        for (int a = 0; same && a < int(attrs.size()); ++a)
            same = e->GetAttributeLinks(a)->Name().compare(QLatin1String(attrs[size_t(a)].first),
                                                           Qt::CaseInsensitive) == 0;
        if (!same)
            RaiseClassMismatch();
    }
    TProdUserEventTypeKW_Enum::HookToMeta(*Meta());
    TProdUserSettingTypeKW_Enum::HookToMeta(*Meta());
    TProdYesNoTypeKW_Enum::HookToMeta(*Meta());
}

void TObjectPoolLink_kwSec_SEC::RaiseClassMismatch() const
{
    SchemabankError(QStringLiteral("TObjectPoolLinkKW: %1\nmismatch of the Modelsmith object information\nPlease "
                                   "check the code generation of the objects!")
                        .arg(ClassName()));
}

void SecAddSecurityModel(TModelsmithKW& AModel)
{
    for (const SecDomainDef& d : SecDomainDefs()) {
        TDomainGenKW* dom = AModel.AddDomainGen(QString::fromLatin1(d.Name));
        dom->SetDomSubType(d.SubType);
        dom->SetLen(quint16(d.Length));
        for (const SecListDef& l : SecListDefs()) {
            if (qstrcmp(l.Domain, d.Name) != 0)
                continue;
            dom->ValueListCreateAndInit(QString::fromLatin1(l.TypeName), QString::fromLatin1(l.Prefix));
            // The item an unknown letter reads as is the list's default.
            for (const auto& [letter, value] : l.Items) {
                TDomainValueListItemSpecialTypeSetKW special;
                if (qstrcmp(letter, l.Fallback) == 0)
                    special.Include(TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default);
                dom->ValueListAddItem(QString::fromLatin1(letter), QString::fromLatin1(value),
                                      QString::fromLatin1(value), {}, {}, special);
            }
        }
        dom->SetCheckedStyleForCurrentSettings();
    }
    for (const SecEntityDef& e : SecEntityDefs()) {
        TEntityGenKW* ent = AModel.AddEntityGen(QString::fromLatin1(e.Name));
        TIndexGenKW* pk = e.KeyCount > 0 ? AModel.AddIndexGen(ent, QStringLiteral("PK_") + ent->Name().toUpper(),
                                                              TIndexKW_Type::IndexKW_Type_PK, {})
                                         : nullptr;
        for (int i = 0; i < int(e.Attributes.size()); ++i) {
            const auto& [name, domain] = e.Attributes[size_t(i)];
            TAttributeLinkGenKW* link =
                AModel.AddColumn(ent, QString::fromLatin1(name), AModel.GetDomainByName(QString::fromLatin1(domain)));
            auto* attr = static_cast<TAttributeGenKW*>(link->AttributePhys());
            attr->SetPKey(i < e.KeyCount);
            attr->SetRequired(i < e.KeyCount);
            if (i < e.KeyCount)
                static_cast<TIndexMemberGenKW*>(AModel.AddIndexMember(pk))->SetAttributeLink(link);
        }
    }
}

namespace {

template <class T, class L> void AddClassInfo(TObjectPoolKW& APool, int ALinkIdx, const char* AClassName)
{
    const QString name = QString::fromLatin1(SecPoolLinkEntityNames[size_t(ALinkIdx)]);
    const TEntityKW* e = APool.Meta()->GetEntityByName(name);
    if (!e)
        SchemabankError(
            QStringLiteral("The meta model has no entity %1 for the class %2").arg(name, QLatin1String(AClassName)));
    APool.AddClassInfoForEntity(e->Idx(), name, QLatin1String(AClassName), EntityObjClassOf<T>(),
                                EntityObjListClassOf<L>());
}

} // namespace

void SecAddClassInfos(TObjectPoolKW& APool)
{
    AddClassInfo<TProdCACertificatesKW, TProdCACertificatesListKW>(APool, 0, "TProdCACertificatesKW");
    AddClassInfo<TProdSecurityAreasKW, TProdSecurityAreasListKW>(APool, 1, "TProdSecurityAreasKW");
    AddClassInfo<TProdUserBioTemplatesKW, TProdUserBioTemplatesListKW>(APool, 2, "TProdUserBioTemplatesKW");
    AddClassInfo<TProdUserCertificatesKW, TProdUserCertificatesListKW>(APool, 3, "TProdUserCertificatesKW");
    AddClassInfo<TProdUserGroupMembersKW, TProdUserGroupMembersListKW>(APool, 4, "TProdUserGroupMembersKW");
    AddClassInfo<TProdUserGroupRightsKW, TProdUserGroupRightsListKW>(APool, 5, "TProdUserGroupRightsKW");
    AddClassInfo<TProdUserGroupsKW, TProdUserGroupsListKW>(APool, 6, "TProdUserGroupsKW");
    AddClassInfo<TProdUserLogKW, TProdUserLogListKW>(APool, 7, "TProdUserLogKW");
    AddClassInfo<TProdUsersKWBase, TProdUsersListKWBase>(APool, 8, "TProdUsersKWBase");
    AddClassInfo<TProdUserSettingsKW, TProdUserSettingsListKW>(APool, 9, "TProdUserSettingsKW");
}

// ---- entity and list classes ----

// --- TProdCACertificatesKWBase ---

TProdCACertificatesKWBase::TProdCACertificatesKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCACertID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertIssuer_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertDescr_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertHash_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertData_KW>(Entity()->GetAttributeLinks(4)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertCRLLocation_KW>(Entity()->GetAttributeLinks(5)));
}

int TProdCACertificatesKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdCACertificatesKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdCACertificatesKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdCACertificatesKWBase::SetCertificateID(qint64 AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCACertID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
qint64 TProdCACertificatesKWBase::GetCertificateID() const
{
    return static_cast<TAttributeLinkObjKW_ProdCACertID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdCACertID_KW* TProdCACertificatesKWBase::GetCertificateID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCACertID_KW*>(GetAttributeLinkObj(0));
}

void TProdCACertificatesKWBase::SetCertificateIssuer(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertIssuer_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdCACertificatesKWBase::GetCertificateIssuer() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertIssuer_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdCertIssuer_KW* TProdCACertificatesKWBase::GetCertificateIssuer_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertIssuer_KW*>(GetAttributeLinkObj(1));
}

void TProdCACertificatesKWBase::SetDescription(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
QString TProdCACertificatesKWBase::GetDescription() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdCertDescr_KW* TProdCACertificatesKWBase::GetDescription_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(2));
}

void TProdCACertificatesKWBase::SetCertificateHash(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertHash_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
QString TProdCACertificatesKWBase::GetCertificateHash() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertHash_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdCertHash_KW* TProdCACertificatesKWBase::GetCertificateHash_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertHash_KW*>(GetAttributeLinkObj(3));
}

void TProdCACertificatesKWBase::SetCertificate(TBlobObjKW* AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertData_KW*>(GetAttributeLinkObj(4))->Value()->ReadFromBlobObj(*AValue);
}
TBlobObjKW* TProdCACertificatesKWBase::GetCertificate() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertData_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdCertData_KW* TProdCACertificatesKWBase::GetCertificate_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertData_KW*>(GetAttributeLinkObj(4));
}

void TProdCACertificatesKWBase::SetCRLLocation(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertCRLLocation_KW*>(GetAttributeLinkObj(5))->SetValue(AValue);
}
QString TProdCACertificatesKWBase::GetCRLLocation() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertCRLLocation_KW*>(GetAttributeLinkObj(5))->Value();
}
TAttributeLinkObjKW_ProdCertCRLLocation_KW* TProdCACertificatesKWBase::GetCRLLocation_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertCRLLocation_KW*>(GetAttributeLinkObj(5));
}

// --- TProdCACertificatesListKWBase ---

int TProdCACertificatesListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdCACertificatesKWBase::LinkIdx);
}

TSchemabankKW* TProdCACertificatesListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdCACertificatesListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdCACertificatesKWBase::LinkIdx);
}

// --- TProdSecurityAreasKWBase ---

TProdSecurityAreasKWBase::TProdSecurityAreasKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdSecurityID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertDescr_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdSortID_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdSecAreaChecks_KW>(Entity()->GetAttributeLinks(4)));
}

int TProdSecurityAreasKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdSecurityAreasKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdSecurityAreasKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdSecurityAreasKWBase::SetProdSecID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdSecurityID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdSecurityAreasKWBase::GetProdSecID() const
{
    return static_cast<TAttributeLinkObjKW_ProdSecurityID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdSecurityID_KW* TProdSecurityAreasKWBase::GetProdSecID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdSecurityID_KW*>(GetAttributeLinkObj(0));
}

void TProdSecurityAreasKWBase::SetSecDescr(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdSecurityAreasKWBase::GetSecDescr() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdCertDescr_KW* TProdSecurityAreasKWBase::GetSecDescr_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(1));
}

void TProdSecurityAreasKWBase::SetSortID(qint64 AValue)
{
    static_cast<TAttributeLinkObjKW_ProdSortID_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
qint64 TProdSecurityAreasKWBase::GetSortID() const
{
    return static_cast<TAttributeLinkObjKW_ProdSortID_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdSortID_KW* TProdSecurityAreasKWBase::GetSortID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdSortID_KW*>(GetAttributeLinkObj(2));
}

void TProdSecurityAreasKWBase::SetSecAreaActive(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
TProdYesNoTypeKW TProdSecurityAreasKWBase::GetSecAreaActive() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdSecurityAreasKWBase::GetSecAreaActive_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3));
}

void TProdSecurityAreasKWBase::SetSecAreaChecks(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdSecAreaChecks_KW*>(GetAttributeLinkObj(4))->SetValue(AValue);
}
QString TProdSecurityAreasKWBase::GetSecAreaChecks() const
{
    return static_cast<TAttributeLinkObjKW_ProdSecAreaChecks_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdSecAreaChecks_KW* TProdSecurityAreasKWBase::GetSecAreaChecks_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdSecAreaChecks_KW*>(GetAttributeLinkObj(4));
}

// --- TProdSecurityAreasListKWBase ---

int TProdSecurityAreasListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdSecurityAreasKWBase::LinkIdx);
}

TSchemabankKW* TProdSecurityAreasListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdSecurityAreasListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdSecurityAreasKWBase::LinkIdx);
}

// --- TProdUserBioTemplatesKWBase ---

TProdUserBioTemplatesKWBase::TProdUserBioTemplatesKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdBioID_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdText30_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdBioType_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdBioTemplate_KW>(Entity()->GetAttributeLinks(4)));
}

int TProdUserBioTemplatesKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUserBioTemplatesKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUserBioTemplatesKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUserBioTemplatesKWBase::SetProdUserID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdUserBioTemplatesKWBase::GetProdUserID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdUserID_KW* TProdUserBioTemplatesKWBase::GetProdUserID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0));
}

void TProdUserBioTemplatesKWBase::SetBioID(qint64 AValue)
{
    static_cast<TAttributeLinkObjKW_ProdBioID_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
qint64 TProdUserBioTemplatesKWBase::GetBioID() const
{
    return static_cast<TAttributeLinkObjKW_ProdBioID_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdBioID_KW* TProdUserBioTemplatesKWBase::GetBioID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdBioID_KW*>(GetAttributeLinkObj(1));
}

void TProdUserBioTemplatesKWBase::SetDescription(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
QString TProdUserBioTemplatesKWBase::GetDescription() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdText30_KW* TProdUserBioTemplatesKWBase::GetDescription_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(2));
}

void TProdUserBioTemplatesKWBase::SetBioType(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdBioType_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
QString TProdUserBioTemplatesKWBase::GetBioType() const
{
    return static_cast<TAttributeLinkObjKW_ProdBioType_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdBioType_KW* TProdUserBioTemplatesKWBase::GetBioType_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdBioType_KW*>(GetAttributeLinkObj(3));
}

void TProdUserBioTemplatesKWBase::SetBioTemplate(TBlobObjKW* AValue)
{
    static_cast<TAttributeLinkObjKW_ProdBioTemplate_KW*>(GetAttributeLinkObj(4))->Value()->ReadFromBlobObj(*AValue);
}
TBlobObjKW* TProdUserBioTemplatesKWBase::GetBioTemplate() const
{
    return static_cast<TAttributeLinkObjKW_ProdBioTemplate_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdBioTemplate_KW* TProdUserBioTemplatesKWBase::GetBioTemplate_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdBioTemplate_KW*>(GetAttributeLinkObj(4));
}

// --- TProdUserBioTemplatesListKWBase ---

int TProdUserBioTemplatesListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUserBioTemplatesKWBase::LinkIdx);
}

TSchemabankKW* TProdUserBioTemplatesListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUserBioTemplatesListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUserBioTemplatesKWBase::LinkIdx);
}

// --- TProdUserCertificatesKWBase ---

TProdUserCertificatesKWBase::TProdUserCertificatesKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserID_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertIssuer_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertDescr_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(4)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertHash_KW>(Entity()->GetAttributeLinks(5)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertData_KW>(Entity()->GetAttributeLinks(6)));
}

int TProdUserCertificatesKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUserCertificatesKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUserCertificatesKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUserCertificatesKWBase::SetCertificateID(qint64 AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
qint64 TProdUserCertificatesKWBase::GetCertificateID() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdCertID_KW* TProdUserCertificatesKWBase::GetCertificateID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertID_KW*>(GetAttributeLinkObj(0));
}

void TProdUserCertificatesKWBase::SetProdUserID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdUserCertificatesKWBase::GetProdUserID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdUserID_KW* TProdUserCertificatesKWBase::GetProdUserID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(1));
}

void TProdUserCertificatesKWBase::SetCertificateIssuer(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertIssuer_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
QString TProdUserCertificatesKWBase::GetCertificateIssuer() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertIssuer_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdCertIssuer_KW* TProdUserCertificatesKWBase::GetCertificateIssuer_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertIssuer_KW*>(GetAttributeLinkObj(2));
}

void TProdUserCertificatesKWBase::SetDescription(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
QString TProdUserCertificatesKWBase::GetDescription() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdCertDescr_KW* TProdUserCertificatesKWBase::GetDescription_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(3));
}

void TProdUserCertificatesKWBase::SetAllowAddCertificate(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserCertificatesKWBase::GetAllowAddCertificate() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserCertificatesKWBase::GetAllowAddCertificate_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4));
}

void TProdUserCertificatesKWBase::SetCertificateHash(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertHash_KW*>(GetAttributeLinkObj(5))->SetValue(AValue);
}
QString TProdUserCertificatesKWBase::GetCertificateHash() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertHash_KW*>(GetAttributeLinkObj(5))->Value();
}
TAttributeLinkObjKW_ProdCertHash_KW* TProdUserCertificatesKWBase::GetCertificateHash_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertHash_KW*>(GetAttributeLinkObj(5));
}

void TProdUserCertificatesKWBase::SetCertificate(TBlobObjKW* AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertData_KW*>(GetAttributeLinkObj(6))->Value()->ReadFromBlobObj(*AValue);
}
TBlobObjKW* TProdUserCertificatesKWBase::GetCertificate() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertData_KW*>(GetAttributeLinkObj(6))->Value();
}
TAttributeLinkObjKW_ProdCertData_KW* TProdUserCertificatesKWBase::GetCertificate_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertData_KW*>(GetAttributeLinkObj(6));
}

// --- TProdUserCertificatesListKWBase ---

int TProdUserCertificatesListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUserCertificatesKWBase::LinkIdx);
}

TSchemabankKW* TProdUserCertificatesListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUserCertificatesListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUserCertificatesKWBase::LinkIdx);
}

// --- TProdUserGroupMembersKWBase ---

TProdUserGroupMembersKWBase::TProdUserGroupMembersKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserGroupID_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(3)));
}

int TProdUserGroupMembersKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUserGroupMembersKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUserGroupMembersKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUserGroupMembersKWBase::SetProdUserID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdUserGroupMembersKWBase::GetProdUserID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdUserID_KW* TProdUserGroupMembersKWBase::GetProdUserID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0));
}

void TProdUserGroupMembersKWBase::SetProdUserGroupID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdUserGroupMembersKWBase::GetProdUserGroupID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdUserGroupID_KW* TProdUserGroupMembersKWBase::GetProdUserGroupID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(1));
}

void TProdUserGroupMembersKWBase::SetMainGroup(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupMembersKWBase::GetMainGroup() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupMembersKWBase::GetMainGroup_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(2));
}

void TProdUserGroupMembersKWBase::SetGroupAdmin(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupMembersKWBase::GetGroupAdmin() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupMembersKWBase::GetGroupAdmin_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3));
}

// --- TProdUserGroupMembersListKWBase ---

int TProdUserGroupMembersListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUserGroupMembersKWBase::LinkIdx);
}

TSchemabankKW* TProdUserGroupMembersListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUserGroupMembersListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUserGroupMembersKWBase::LinkIdx);
}

// --- TProdUserGroupRightsKWBase ---

TProdUserGroupRightsKWBase::TProdUserGroupRightsKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserGroupID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdSecurityID_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(4)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(5)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(6)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(7)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(8)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(9)));
}

int TProdUserGroupRightsKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUserGroupRightsKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUserGroupRightsKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUserGroupRightsKWBase::SetProdUserGroupID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdUserGroupRightsKWBase::GetProdUserGroupID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdUserGroupID_KW* TProdUserGroupRightsKWBase::GetProdUserGroupID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(0));
}

void TProdUserGroupRightsKWBase::SetProdSecID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdSecurityID_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdUserGroupRightsKWBase::GetProdSecID() const
{
    return static_cast<TAttributeLinkObjKW_ProdSecurityID_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdSecurityID_KW* TProdUserGroupRightsKWBase::GetProdSecID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdSecurityID_KW*>(GetAttributeLinkObj(1));
}

void TProdUserGroupRightsKWBase::SetInfo(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetInfo() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetInfo_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(2));
}

void TProdUserGroupRightsKWBase::SetEdit(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetEdit() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetEdit_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3));
}

void TProdUserGroupRightsKWBase::SetDel(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetDel() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetDel_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4));
}

void TProdUserGroupRightsKWBase::SetPrnt(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(5))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetPrnt() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(5))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetPrnt_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(5));
}

void TProdUserGroupRightsKWBase::SetSpec1(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(6))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetSpec1() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(6))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetSpec1_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(6));
}

void TProdUserGroupRightsKWBase::SetSpec2(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(7))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetSpec2() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(7))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetSpec2_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(7));
}

void TProdUserGroupRightsKWBase::SetSpec3(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(8))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetSpec3() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(8))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetSpec3_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(8));
}

void TProdUserGroupRightsKWBase::SetSupervisory(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(9))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupRightsKWBase::GetSupervisory() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(9))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupRightsKWBase::GetSupervisory_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(9));
}

// --- TProdUserGroupRightsListKWBase ---

int TProdUserGroupRightsListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUserGroupRightsKWBase::LinkIdx);
}

TSchemabankKW* TProdUserGroupRightsListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUserGroupRightsListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUserGroupRightsKWBase::LinkIdx);
}

// --- TProdUserGroupsKWBase ---

TProdUserGroupsKWBase::TProdUserGroupsKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserGroupID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdText30_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdPassword_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdPWExpireInterval_KW>(Entity()->GetAttributeLinks(4)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdPWExpireDate_KW>(Entity()->GetAttributeLinks(5)));
}

int TProdUserGroupsKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUserGroupsKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUserGroupsKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUserGroupsKWBase::SetProdUserGroupID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdUserGroupsKWBase::GetProdUserGroupID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdUserGroupID_KW* TProdUserGroupsKWBase::GetProdUserGroupID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserGroupID_KW*>(GetAttributeLinkObj(0));
}

void TProdUserGroupsKWBase::SetDescription(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdUserGroupsKWBase::GetDescription() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdText30_KW* TProdUserGroupsKWBase::GetDescription_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(1));
}

void TProdUserGroupsKWBase::SetProdGroupPassword(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdPassword_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
QString TProdUserGroupsKWBase::GetProdGroupPassword() const
{
    return static_cast<TAttributeLinkObjKW_ProdPassword_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdPassword_KW* TProdUserGroupsKWBase::GetProdGroupPassword_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdPassword_KW*>(GetAttributeLinkObj(2));
}

void TProdUserGroupsKWBase::SetPWCanExpire(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUserGroupsKWBase::GetPWCanExpire() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUserGroupsKWBase::GetPWCanExpire_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(3));
}

void TProdUserGroupsKWBase::SetPWExpireInterval(qint64 AValue)
{
    static_cast<TAttributeLinkObjKW_ProdPWExpireInterval_KW*>(GetAttributeLinkObj(4))->SetValue(AValue);
}
qint64 TProdUserGroupsKWBase::GetPWExpireInterval() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireInterval_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdPWExpireInterval_KW* TProdUserGroupsKWBase::GetPWExpireInterval_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireInterval_KW*>(GetAttributeLinkObj(4));
}

void TProdUserGroupsKWBase::SetPWExpireDate(TDateTime AValue)
{
    static_cast<TAttributeLinkObjKW_ProdPWExpireDate_KW*>(GetAttributeLinkObj(5))->SetValue(AValue);
}
TDateTime TProdUserGroupsKWBase::GetPWExpireDate() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireDate_KW*>(GetAttributeLinkObj(5))->Value();
}
TAttributeLinkObjKW_ProdPWExpireDate_KW* TProdUserGroupsKWBase::GetPWExpireDate_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireDate_KW*>(GetAttributeLinkObj(5));
}

// --- TProdUserGroupsListKWBase ---

int TProdUserGroupsListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUserGroupsKWBase::LinkIdx);
}

TSchemabankKW* TProdUserGroupsListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUserGroupsListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUserGroupsKWBase::LinkIdx);
}

// --- TProdUserLogKWBase ---

TProdUserLogKWBase::TProdUserLogKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserEventDate_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserEvent_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdCertDescr_KW>(Entity()->GetAttributeLinks(3)));
}

int TProdUserLogKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUserLogKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUserLogKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUserLogKWBase::SetProdUserID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdUserLogKWBase::GetProdUserID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdUserID_KW* TProdUserLogKWBase::GetProdUserID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0));
}

void TProdUserLogKWBase::SetProdUserEventDate(TDateTime AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserEventDate_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
TDateTime TProdUserLogKWBase::GetProdUserEventDate() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserEventDate_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdUserEventDate_KW* TProdUserLogKWBase::GetProdUserEventDate_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserEventDate_KW*>(GetAttributeLinkObj(1));
}

void TProdUserLogKWBase::SetProdUserEvent(TProdUserEventTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserEvent_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
TProdUserEventTypeKW TProdUserLogKWBase::GetProdUserEvent() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserEvent_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdUserEvent_KW* TProdUserLogKWBase::GetProdUserEvent_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserEvent_KW*>(GetAttributeLinkObj(2));
}

void TProdUserLogKWBase::SetProdUserEventText(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
QString TProdUserLogKWBase::GetProdUserEventText() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdCertDescr_KW* TProdUserLogKWBase::GetProdUserEventText_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdCertDescr_KW*>(GetAttributeLinkObj(3));
}

// --- TProdUserLogListKWBase ---

int TProdUserLogListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUserLogKWBase::LinkIdx);
}

TSchemabankKW* TProdUserLogListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUserLogListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUserLogKWBase::LinkIdx);
}

// --- TProdUsersKWBase ---

TProdUsersKWBase::TProdUsersKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdText30_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdText30_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdPassword_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(4)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdPWExpireInterval_KW>(Entity()->GetAttributeLinks(5)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdPWExpireDate_KW>(Entity()->GetAttributeLinks(6)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdYesNo_KW>(Entity()->GetAttributeLinks(7)));
}

int TProdUsersKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUsersKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUsersKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUsersKWBase::SetProdUserID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdUsersKWBase::GetProdUserID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdUserID_KW* TProdUsersKWBase::GetProdUserID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0));
}

void TProdUsersKWBase::SetLastname(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdUsersKWBase::GetLastname() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdText30_KW* TProdUsersKWBase::GetLastname_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(1));
}

void TProdUsersKWBase::SetFirstname(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
QString TProdUsersKWBase::GetFirstname() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdText30_KW* TProdUsersKWBase::GetFirstname_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdText30_KW*>(GetAttributeLinkObj(2));
}

void TProdUsersKWBase::SetProdUserPassword(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdPassword_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
QString TProdUsersKWBase::GetProdUserPassword() const
{
    return static_cast<TAttributeLinkObjKW_ProdPassword_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdPassword_KW* TProdUsersKWBase::GetProdUserPassword_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdPassword_KW*>(GetAttributeLinkObj(3));
}

void TProdUsersKWBase::SetPWCanExpire(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUsersKWBase::GetPWCanExpire() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUsersKWBase::GetPWCanExpire_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(4));
}

void TProdUsersKWBase::SetPWExpireInterval(qint64 AValue)
{
    static_cast<TAttributeLinkObjKW_ProdPWExpireInterval_KW*>(GetAttributeLinkObj(5))->SetValue(AValue);
}
qint64 TProdUsersKWBase::GetPWExpireInterval() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireInterval_KW*>(GetAttributeLinkObj(5))->Value();
}
TAttributeLinkObjKW_ProdPWExpireInterval_KW* TProdUsersKWBase::GetPWExpireInterval_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireInterval_KW*>(GetAttributeLinkObj(5));
}

void TProdUsersKWBase::SetPWExpireDate(TDateTime AValue)
{
    static_cast<TAttributeLinkObjKW_ProdPWExpireDate_KW*>(GetAttributeLinkObj(6))->SetValue(AValue);
}
TDateTime TProdUsersKWBase::GetPWExpireDate() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireDate_KW*>(GetAttributeLinkObj(6))->Value();
}
TAttributeLinkObjKW_ProdPWExpireDate_KW* TProdUsersKWBase::GetPWExpireDate_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdPWExpireDate_KW*>(GetAttributeLinkObj(6));
}

void TProdUsersKWBase::SetSysAdmin(TProdYesNoTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(7))->SetValue(AValue);
}
TProdYesNoTypeKW TProdUsersKWBase::GetSysAdmin() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(7))->Value();
}
TAttributeLinkObjKW_ProdYesNo_KW* TProdUsersKWBase::GetSysAdmin_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdYesNo_KW*>(GetAttributeLinkObj(7));
}

// --- TProdUsersListKWBase ---

int TProdUsersListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUsersKWBase::LinkIdx);
}

TSchemabankKW* TProdUsersListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUsersListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUsersKWBase::LinkIdx);
}

// --- TProdUserSettingsKWBase ---

TProdUserSettingsKWBase::TProdUserSettingsKWBase()
{
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserID_KW>(Entity()->GetAttributeLinks(0)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserSettingID_KW>(Entity()->GetAttributeLinks(1)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserSettingType_KW>(Entity()->GetAttributeLinks(2)));
    AddAttributeLinkObj(
        std::make_unique<TAttributeLinkObjKW_ProdUserSettingVersion_KW>(Entity()->GetAttributeLinks(3)));
    AddAttributeLinkObj(std::make_unique<TAttributeLinkObjKW_ProdUserSetting_KW>(Entity()->GetAttributeLinks(4)));
}

int TProdUserSettingsKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(LinkIdx);
}

TSchemabankKW* TProdUserSettingsKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjListClassKW* TProdUserSettingsKWBase::EntityObjListClass() const
{
    return SecLinkedListClass(LinkIdx);
}

void TProdUserSettingsKWBase::SetProdUserID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->SetValue(AValue);
}
QString TProdUserSettingsKWBase::GetProdUserID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0))->Value();
}
TAttributeLinkObjKW_ProdUserID_KW* TProdUserSettingsKWBase::GetProdUserID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserID_KW*>(GetAttributeLinkObj(0));
}

void TProdUserSettingsKWBase::SetSettingID(const QString& AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserSettingID_KW*>(GetAttributeLinkObj(1))->SetValue(AValue);
}
QString TProdUserSettingsKWBase::GetSettingID() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSettingID_KW*>(GetAttributeLinkObj(1))->Value();
}
TAttributeLinkObjKW_ProdUserSettingID_KW* TProdUserSettingsKWBase::GetSettingID_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSettingID_KW*>(GetAttributeLinkObj(1));
}

void TProdUserSettingsKWBase::SetSettingType(TProdUserSettingTypeKW AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserSettingType_KW*>(GetAttributeLinkObj(2))->SetValue(AValue);
}
TProdUserSettingTypeKW TProdUserSettingsKWBase::GetSettingType() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSettingType_KW*>(GetAttributeLinkObj(2))->Value();
}
TAttributeLinkObjKW_ProdUserSettingType_KW* TProdUserSettingsKWBase::GetSettingType_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSettingType_KW*>(GetAttributeLinkObj(2));
}

void TProdUserSettingsKWBase::SetSettingVersion(qint64 AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserSettingVersion_KW*>(GetAttributeLinkObj(3))->SetValue(AValue);
}
qint64 TProdUserSettingsKWBase::GetSettingVersion() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSettingVersion_KW*>(GetAttributeLinkObj(3))->Value();
}
TAttributeLinkObjKW_ProdUserSettingVersion_KW* TProdUserSettingsKWBase::GetSettingVersion_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSettingVersion_KW*>(GetAttributeLinkObj(3));
}

void TProdUserSettingsKWBase::SetSetting(TBlobObjKW* AValue)
{
    static_cast<TAttributeLinkObjKW_ProdUserSetting_KW*>(GetAttributeLinkObj(4))->Value()->ReadFromBlobObj(*AValue);
}
TBlobObjKW* TProdUserSettingsKWBase::GetSetting() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSetting_KW*>(GetAttributeLinkObj(4))->Value();
}
TAttributeLinkObjKW_ProdUserSetting_KW* TProdUserSettingsKWBase::GetSetting_Obj() const
{
    return static_cast<TAttributeLinkObjKW_ProdUserSetting_KW*>(GetAttributeLinkObj(4));
}

// --- TProdUserSettingsListKWBase ---

int TProdUserSettingsListKWBase::EntityIdx() const
{
    return SecLinkedEntityIdx(TProdUserSettingsKWBase::LinkIdx);
}

TSchemabankKW* TProdUserSettingsListKWBase::Schemabank() const
{
    return SecLinkSchemabank();
}

const TEntityObjClassKW* TProdUserSettingsListKWBase::EntityObjClass() const
{
    return SecLinkedClass(TProdUserSettingsKWBase::LinkIdx);
}
