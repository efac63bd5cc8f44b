/*
 * Builds the model of the security tables from three constant tables: the domains, the entities
 * with their attributes, and the value lists of the domains that store a letter. One function
 * reads them in two passes, first making each domain with its value list, then each entity with
 * its columns and primary key. The tables refer to one another by domain name as plain text, so a
 * name has to be spelt alike wherever it occurs. A further column takes a row in the entity table,
 * and a domain row only if no existing domain fits.
 */
#include "kwSecModel.h"

#include "generator/kwMetObjGen.h"

#include <vector>

namespace {

// The security model: domains in name order with the lengths of the shipped table script, and the
// entities with their attribute links in declaration order, the key's first.
struct SecDomainDef
{
    // The key by which attributes and value lists find the domain; renaming it means changing
    // those entries too.
    const char* Name;
    TDomainKW_SubType SubType;
    // Given for the Varchar and Char domains, 0 for integers, timestamps and binaries. It is
    // narrowed to 16 bits when the domain is made, so it must not exceed 65535.
    int Length;
};

const std::vector<SecDomainDef>& SecDomainDefs()
{
    // Columns share domains, so a length changed here changes several of them at once:
    // ProdCertDescr_KW with its 255 serves the certificate descriptions, but also SecDescr of the
    // security areas and ProdUserEventText of the user log. ProdPassword_KW likewise holds both
    // user and group passwords.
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
    // The table is filled on the first call and kept until the program ends, so the reference
    // stays valid for the caller.
    return defs;
}

struct SecEntityDef
{
    const char* Name;
    // How many of the leading attributes form the primary key; 0 means the entity gets none. With
    // 2, ProdUserGroupMembers is keyed by ProdUserID and ProdUserGroupID together, so key
    // attributes can't be moved behind others without changing the key.
    int KeyCount;
    // The order is the order in which the columns are added and, for the leading key attributes,
    // also their order in the primary key index.
    std::vector<std::pair<const char*, const char*>> Attributes; // name, domain
};

// Biometric templates stay in the model (the link names them) though no table is created for them.
const std::vector<SecEntityDef>& SecEntityDefs()
{
    // Entities belong together only through columns on the same domain, such as ProdUserID on
    // ProdUserID_KW in users, group members, settings and log; no relation is added to the model.
    // Equal column names do not prove a link: CertificateID uses ProdCACertID_KW in
    // ProdCACertificates but ProdCertID_KW in ProdUserCertificates.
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

// The values allowed for one letter-coded domain, together with the names under which generated
// code knows them.
struct SecListDef
{
    const char* Domain;
    const char* TypeName;
    const char* Prefix;
    // Has to equal one of the letters in Items, since it is found by comparing with them; with no
    // match the list would have no default item.
    const char* Fallback;
    // Each letter is a single character, as the domains that carry lists are Char of length 1.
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

// Adds all domains before the first entity, because a column is given its domain by a lookup in
// the model. It only adds, and checks neither for names already present nor for a failed lookup,
// so the tables above have to agree with each other.
void SecAddSecurityModel(TModelsmithKW& AModel)
{
    for (const SecDomainDef& d : SecDomainDefs()) {
        TDomainGenKW* dom = AModel.AddDomainGen(QString::fromLatin1(d.Name));
        dom->SetDomSubType(d.SubType);
        dom->SetLen(quint16(d.Length));
        // A domain named in no list runs through without a match and stays a plain one; the three
        // that are named get their list here.
        for (const SecListDef& l : SecListDefs()) {
            if (qstrcmp(l.Domain, d.Name) != 0)
                continue;
            // The list has to exist before items can be added to it.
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
        // Comes last, when subtype, length and value list of the domain are in place.
        dom->SetCheckedStyleForCurrentSettings();
    }
    for (const SecEntityDef& e : SecEntityDefs()) {
        TEntityGenKW* ent = AModel.AddEntityGen(QString::fromLatin1(e.Name));
        // The index is made empty and filled column by column below. For ProdUsers it is named
        // PK_PRODUSERS. ProdUserLog has a key count of 0 and so gets no index.
        TIndexGenKW* pk = e.KeyCount > 0 ? AModel.AddIndexGen(ent, QStringLiteral("PK_") + ent->Name().toUpper(),
                                                              TIndexKW_Type::IndexKW_Type_PK, {})
                                         : nullptr;
        for (int i = 0; i < int(e.Attributes.size()); ++i) {
            const auto& [name, domain] = e.Attributes[size_t(i)];
            TAttributeLinkGenKW* link =
                AModel.AddColumn(ent, QString::fromLatin1(name), AModel.GetDomainByName(QString::fromLatin1(domain)));
            // The cast is unchecked and relies on the model having made a generator attribute for
            // the new column.
            auto* attr = static_cast<TAttributeGenKW*>(link->AttributePhys());
            // Key columns are required and all others optional. In ProdUserSettings, with a key
            // count of 2, positions 0 and 1 (ProdUserID, SettingID) are key and required, while
            // SettingType at position 2 and those after it are neither.
            attr->SetPKey(i < e.KeyCount);
            attr->SetRequired(i < e.KeyCount);
            // The same test protects the index pointer: it can hold only with a key count above 0,
            // and then the index was made. Members join in attribute order, so ProdUserGroupRights
            // is indexed by group first and area second.
            if (i < e.KeyCount)
                static_cast<TIndexMemberGenKW*>(AModel.AddIndexMember(pk))->SetAttributeLink(link);
        }
    }
}
