#pragma once
// The entity classes of the ten security tables, in the form of the meta model's generated classes: one
// value class per security domain, an entity class and a list class per table, and the pool link through
// which the rest of the security code creates them.
//
// The classes are bound to the entities of the application's meta model through the security pool link:
// an entity class finds its entity and its meta base through the link, which borrows the records of the
// application's object pool under the ten names below. Each entity's attribute links must stand in the
// declaration order of its class (SecAddSecurityModel builds them so; the link checks it).
#include "kwSecTypes.h"

#include "kwDBObjAttr.h"
#include "kwDBObjEntity.h"
#include "kwDBObjList.h"
#include "kwDBObjPool.h"

#include <memory>

class TModelsmithKW;

// Value classes by storage type; an enumeration column reads its stored text right-trimmed through the
// enumeration's StringToType and writes through TypeToString.
class TSecTextObjKW : public TAttrStringObjKW
{
public:
    using TAttrStringObjKW::TAttrStringObjKW;
    QString Value() { return GetAsString(); }
    void SetValue(const QString& AValue) { SetAsString(AValue); }
};

class TSecInt64ObjKW : public TAttrInt64ObjKW
{
public:
    using TAttrInt64ObjKW::TAttrInt64ObjKW;
    qint64 Value() { return GetAsInt64(); }
    void SetValue(qint64 AValue) { SetAsInt64(AValue); }
};

class TSecDateTimeObjKW : public TAttrFloatObjKW
{
public:
    using TAttrFloatObjKW::TAttrFloatObjKW;
    TDateTime Value() { return GetAsDateTime(); }
    void SetValue(TDateTime AValue) { SetAsDateTime(AValue); }
};

// The byte block is created with the value object.
class TSecBlobObjKW : public TAttrBlobObjKW
{
public:
    using TAttrBlobObjKW::TAttrBlobObjKW;
    TBlobObjKW* Value() { return GetAsBlobObj(); }
};

template <class TEnum, class E> class TSecEnumObjKW : public TAttrStringObjKW
{
public:
    using TAttrStringObjKW::TAttrStringObjKW;
    E Value() { return TEnum::StringToType(GetAsString()); }
    void SetValue(E AValue) { SetAsString(TEnum::TypeToString(AValue)); }
};

// One value class per domain of the security model.
class TAttributeLinkObjKW_ProdUserID_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdUserGroupID_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdPassword_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdText30_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdSecurityID_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdSecAreaChecks_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdCertDescr_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdCertIssuer_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdCertHash_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdCertCRLLocation_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdBioType_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdUserSettingID_KW : public TSecTextObjKW
{
public:
    using TSecTextObjKW::TSecTextObjKW;
};
class TAttributeLinkObjKW_ProdPWExpireInterval_KW : public TSecInt64ObjKW
{
public:
    using TSecInt64ObjKW::TSecInt64ObjKW;
};
class TAttributeLinkObjKW_ProdSortID_KW : public TSecInt64ObjKW
{
public:
    using TSecInt64ObjKW::TSecInt64ObjKW;
};
class TAttributeLinkObjKW_ProdCertID_KW : public TSecInt64ObjKW
{
public:
    using TSecInt64ObjKW::TSecInt64ObjKW;
};
class TAttributeLinkObjKW_ProdCACertID_KW : public TSecInt64ObjKW
{
public:
    using TSecInt64ObjKW::TSecInt64ObjKW;
};
class TAttributeLinkObjKW_ProdBioID_KW : public TSecInt64ObjKW
{
public:
    using TSecInt64ObjKW::TSecInt64ObjKW;
};
class TAttributeLinkObjKW_ProdUserSettingVersion_KW : public TSecInt64ObjKW
{
public:
    using TSecInt64ObjKW::TSecInt64ObjKW;
};
class TAttributeLinkObjKW_ProdPWExpireDate_KW : public TSecDateTimeObjKW
{
public:
    using TSecDateTimeObjKW::TSecDateTimeObjKW;
};
class TAttributeLinkObjKW_ProdUserEventDate_KW : public TSecDateTimeObjKW
{
public:
    using TSecDateTimeObjKW::TSecDateTimeObjKW;
};
class TAttributeLinkObjKW_ProdCertData_KW : public TSecBlobObjKW
{
public:
    using TSecBlobObjKW::TSecBlobObjKW;
};
class TAttributeLinkObjKW_ProdBioTemplate_KW : public TSecBlobObjKW
{
public:
    using TSecBlobObjKW::TSecBlobObjKW;
};
class TAttributeLinkObjKW_ProdUserSetting_KW : public TSecBlobObjKW
{
public:
    using TSecBlobObjKW::TSecBlobObjKW;
};
class TAttributeLinkObjKW_ProdYesNo_KW : public TSecEnumObjKW<TProdYesNoTypeKW_Enum, TProdYesNoTypeKW>
{
public:
    using TSecEnumObjKW<TProdYesNoTypeKW_Enum, TProdYesNoTypeKW>::TSecEnumObjKW;
};
class TAttributeLinkObjKW_ProdUserEvent_KW : public TSecEnumObjKW<TProdUserEventTypeKW_Enum, TProdUserEventTypeKW>
{
public:
    using TSecEnumObjKW<TProdUserEventTypeKW_Enum, TProdUserEventTypeKW>::TSecEnumObjKW;
};
class TAttributeLinkObjKW_ProdUserSettingType_KW
    : public TSecEnumObjKW<TProdUserSettingTypeKW_Enum, TProdUserSettingTypeKW>
{
public:
    using TSecEnumObjKW<TProdUserSettingTypeKW_Enum, TProdUserSettingTypeKW>::TSecEnumObjKW;
};

class TProdCACertificatesKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 0;
    static constexpr const char* ClassEntityName = "ProdCACertificates";
    TProdCACertificatesKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetCertificateID(qint64 AValue);
    virtual qint64 GetCertificateID() const;
    virtual TAttributeLinkObjKW_ProdCACertID_KW* GetCertificateID_Obj() const;
    qint64 CertificateID() const { return GetCertificateID(); }
    TAttributeLinkObjKW_ProdCACertID_KW* CertificateID_Obj() const { return GetCertificateID_Obj(); }

    virtual void SetCertificateIssuer(const QString& AValue);
    virtual QString GetCertificateIssuer() const;
    virtual TAttributeLinkObjKW_ProdCertIssuer_KW* GetCertificateIssuer_Obj() const;
    QString CertificateIssuer() const { return GetCertificateIssuer(); }
    TAttributeLinkObjKW_ProdCertIssuer_KW* CertificateIssuer_Obj() const { return GetCertificateIssuer_Obj(); }

    virtual void SetDescription(const QString& AValue);
    virtual QString GetDescription() const;
    virtual TAttributeLinkObjKW_ProdCertDescr_KW* GetDescription_Obj() const;
    QString Description() const { return GetDescription(); }
    TAttributeLinkObjKW_ProdCertDescr_KW* Description_Obj() const { return GetDescription_Obj(); }

    virtual void SetCertificateHash(const QString& AValue);
    virtual QString GetCertificateHash() const;
    virtual TAttributeLinkObjKW_ProdCertHash_KW* GetCertificateHash_Obj() const;
    QString CertificateHash() const { return GetCertificateHash(); }
    TAttributeLinkObjKW_ProdCertHash_KW* CertificateHash_Obj() const { return GetCertificateHash_Obj(); }

    virtual void SetCertificate(TBlobObjKW* AValue);
    virtual TBlobObjKW* GetCertificate() const;
    virtual TAttributeLinkObjKW_ProdCertData_KW* GetCertificate_Obj() const;
    TBlobObjKW* Certificate() const { return GetCertificate(); }
    TAttributeLinkObjKW_ProdCertData_KW* Certificate_Obj() const { return GetCertificate_Obj(); }

    virtual void SetCRLLocation(const QString& AValue);
    virtual QString GetCRLLocation() const;
    virtual TAttributeLinkObjKW_ProdCertCRLLocation_KW* GetCRLLocation_Obj() const;
    QString CRLLocation() const { return GetCRLLocation(); }
    TAttributeLinkObjKW_ProdCertCRLLocation_KW* CRLLocation_Obj() const { return GetCRLLocation_Obj(); }
};

class TProdCACertificatesListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdCACertificatesKWBase* ProdCACertificates(int AIndex) const
    {
        return static_cast<TProdCACertificatesKWBase*>(GetEntityObj(AIndex));
    }
    TProdCACertificatesKWBase* operator[](int AIndex) const { return ProdCACertificates(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdCACertificatesKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdCACertificatesKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdCACertificatesListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdCACertificatesKWBase>;

class TProdSecurityAreasKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 1;
    static constexpr const char* ClassEntityName = "ProdSecurityAreas";
    TProdSecurityAreasKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdSecID(const QString& AValue);
    virtual QString GetProdSecID() const;
    virtual TAttributeLinkObjKW_ProdSecurityID_KW* GetProdSecID_Obj() const;
    QString ProdSecID() const { return GetProdSecID(); }
    TAttributeLinkObjKW_ProdSecurityID_KW* ProdSecID_Obj() const { return GetProdSecID_Obj(); }

    virtual void SetSecDescr(const QString& AValue);
    virtual QString GetSecDescr() const;
    virtual TAttributeLinkObjKW_ProdCertDescr_KW* GetSecDescr_Obj() const;
    QString SecDescr() const { return GetSecDescr(); }
    TAttributeLinkObjKW_ProdCertDescr_KW* SecDescr_Obj() const { return GetSecDescr_Obj(); }

    virtual void SetSortID(qint64 AValue);
    virtual qint64 GetSortID() const;
    virtual TAttributeLinkObjKW_ProdSortID_KW* GetSortID_Obj() const;
    qint64 SortID() const { return GetSortID(); }
    TAttributeLinkObjKW_ProdSortID_KW* SortID_Obj() const { return GetSortID_Obj(); }

    virtual void SetSecAreaActive(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetSecAreaActive() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetSecAreaActive_Obj() const;
    TProdYesNoTypeKW SecAreaActive() const { return GetSecAreaActive(); }
    TAttributeLinkObjKW_ProdYesNo_KW* SecAreaActive_Obj() const { return GetSecAreaActive_Obj(); }

    virtual void SetSecAreaChecks(const QString& AValue);
    virtual QString GetSecAreaChecks() const;
    virtual TAttributeLinkObjKW_ProdSecAreaChecks_KW* GetSecAreaChecks_Obj() const;
    QString SecAreaChecks() const { return GetSecAreaChecks(); }
    TAttributeLinkObjKW_ProdSecAreaChecks_KW* SecAreaChecks_Obj() const { return GetSecAreaChecks_Obj(); }
};

class TProdSecurityAreasListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdSecurityAreasKWBase* ProdSecurityAreas(int AIndex) const
    {
        return static_cast<TProdSecurityAreasKWBase*>(GetEntityObj(AIndex));
    }
    TProdSecurityAreasKWBase* operator[](int AIndex) const { return ProdSecurityAreas(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdSecurityAreasKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdSecurityAreasKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdSecurityAreasListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdSecurityAreasKWBase>;

class TProdUserBioTemplatesKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 2;
    static constexpr const char* ClassEntityName = "ProdUserBioTemplates";
    TProdUserBioTemplatesKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdUserID(const QString& AValue);
    virtual QString GetProdUserID() const;
    virtual TAttributeLinkObjKW_ProdUserID_KW* GetProdUserID_Obj() const;
    QString ProdUserID() const { return GetProdUserID(); }
    TAttributeLinkObjKW_ProdUserID_KW* ProdUserID_Obj() const { return GetProdUserID_Obj(); }

    virtual void SetBioID(qint64 AValue);
    virtual qint64 GetBioID() const;
    virtual TAttributeLinkObjKW_ProdBioID_KW* GetBioID_Obj() const;
    qint64 BioID() const { return GetBioID(); }
    TAttributeLinkObjKW_ProdBioID_KW* BioID_Obj() const { return GetBioID_Obj(); }

    virtual void SetDescription(const QString& AValue);
    virtual QString GetDescription() const;
    virtual TAttributeLinkObjKW_ProdText30_KW* GetDescription_Obj() const;
    QString Description() const { return GetDescription(); }
    TAttributeLinkObjKW_ProdText30_KW* Description_Obj() const { return GetDescription_Obj(); }

    virtual void SetBioType(const QString& AValue);
    virtual QString GetBioType() const;
    virtual TAttributeLinkObjKW_ProdBioType_KW* GetBioType_Obj() const;
    QString BioType() const { return GetBioType(); }
    TAttributeLinkObjKW_ProdBioType_KW* BioType_Obj() const { return GetBioType_Obj(); }

    virtual void SetBioTemplate(TBlobObjKW* AValue);
    virtual TBlobObjKW* GetBioTemplate() const;
    virtual TAttributeLinkObjKW_ProdBioTemplate_KW* GetBioTemplate_Obj() const;
    TBlobObjKW* BioTemplate() const { return GetBioTemplate(); }
    TAttributeLinkObjKW_ProdBioTemplate_KW* BioTemplate_Obj() const { return GetBioTemplate_Obj(); }
};

class TProdUserBioTemplatesListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUserBioTemplatesKWBase* ProdUserBioTemplates(int AIndex) const
    {
        return static_cast<TProdUserBioTemplatesKWBase*>(GetEntityObj(AIndex));
    }
    TProdUserBioTemplatesKWBase* operator[](int AIndex) const { return ProdUserBioTemplates(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUserBioTemplatesKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUserBioTemplatesKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUserBioTemplatesListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUserBioTemplatesKWBase>;

class TProdUserCertificatesKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 3;
    static constexpr const char* ClassEntityName = "ProdUserCertificates";
    TProdUserCertificatesKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetCertificateID(qint64 AValue);
    virtual qint64 GetCertificateID() const;
    virtual TAttributeLinkObjKW_ProdCertID_KW* GetCertificateID_Obj() const;
    qint64 CertificateID() const { return GetCertificateID(); }
    TAttributeLinkObjKW_ProdCertID_KW* CertificateID_Obj() const { return GetCertificateID_Obj(); }

    virtual void SetProdUserID(const QString& AValue);
    virtual QString GetProdUserID() const;
    virtual TAttributeLinkObjKW_ProdUserID_KW* GetProdUserID_Obj() const;
    QString ProdUserID() const { return GetProdUserID(); }
    TAttributeLinkObjKW_ProdUserID_KW* ProdUserID_Obj() const { return GetProdUserID_Obj(); }

    virtual void SetCertificateIssuer(const QString& AValue);
    virtual QString GetCertificateIssuer() const;
    virtual TAttributeLinkObjKW_ProdCertIssuer_KW* GetCertificateIssuer_Obj() const;
    QString CertificateIssuer() const { return GetCertificateIssuer(); }
    TAttributeLinkObjKW_ProdCertIssuer_KW* CertificateIssuer_Obj() const { return GetCertificateIssuer_Obj(); }

    virtual void SetDescription(const QString& AValue);
    virtual QString GetDescription() const;
    virtual TAttributeLinkObjKW_ProdCertDescr_KW* GetDescription_Obj() const;
    QString Description() const { return GetDescription(); }
    TAttributeLinkObjKW_ProdCertDescr_KW* Description_Obj() const { return GetDescription_Obj(); }

    virtual void SetAllowAddCertificate(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetAllowAddCertificate() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetAllowAddCertificate_Obj() const;
    TProdYesNoTypeKW AllowAddCertificate() const { return GetAllowAddCertificate(); }
    TAttributeLinkObjKW_ProdYesNo_KW* AllowAddCertificate_Obj() const { return GetAllowAddCertificate_Obj(); }

    virtual void SetCertificateHash(const QString& AValue);
    virtual QString GetCertificateHash() const;
    virtual TAttributeLinkObjKW_ProdCertHash_KW* GetCertificateHash_Obj() const;
    QString CertificateHash() const { return GetCertificateHash(); }
    TAttributeLinkObjKW_ProdCertHash_KW* CertificateHash_Obj() const { return GetCertificateHash_Obj(); }

    virtual void SetCertificate(TBlobObjKW* AValue);
    virtual TBlobObjKW* GetCertificate() const;
    virtual TAttributeLinkObjKW_ProdCertData_KW* GetCertificate_Obj() const;
    TBlobObjKW* Certificate() const { return GetCertificate(); }
    TAttributeLinkObjKW_ProdCertData_KW* Certificate_Obj() const { return GetCertificate_Obj(); }
};

class TProdUserCertificatesListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUserCertificatesKWBase* ProdUserCertificates(int AIndex) const
    {
        return static_cast<TProdUserCertificatesKWBase*>(GetEntityObj(AIndex));
    }
    TProdUserCertificatesKWBase* operator[](int AIndex) const { return ProdUserCertificates(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUserCertificatesKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUserCertificatesKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUserCertificatesListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUserCertificatesKWBase>;

class TProdUserGroupMembersKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 4;
    static constexpr const char* ClassEntityName = "ProdUserGroupMembers";
    TProdUserGroupMembersKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdUserID(const QString& AValue);
    virtual QString GetProdUserID() const;
    virtual TAttributeLinkObjKW_ProdUserID_KW* GetProdUserID_Obj() const;
    QString ProdUserID() const { return GetProdUserID(); }
    TAttributeLinkObjKW_ProdUserID_KW* ProdUserID_Obj() const { return GetProdUserID_Obj(); }

    virtual void SetProdUserGroupID(const QString& AValue);
    virtual QString GetProdUserGroupID() const;
    virtual TAttributeLinkObjKW_ProdUserGroupID_KW* GetProdUserGroupID_Obj() const;
    QString ProdUserGroupID() const { return GetProdUserGroupID(); }
    TAttributeLinkObjKW_ProdUserGroupID_KW* ProdUserGroupID_Obj() const { return GetProdUserGroupID_Obj(); }

    virtual void SetMainGroup(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetMainGroup() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetMainGroup_Obj() const;
    TProdYesNoTypeKW MainGroup() const { return GetMainGroup(); }
    TAttributeLinkObjKW_ProdYesNo_KW* MainGroup_Obj() const { return GetMainGroup_Obj(); }

    virtual void SetGroupAdmin(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetGroupAdmin() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetGroupAdmin_Obj() const;
    TProdYesNoTypeKW GroupAdmin() const { return GetGroupAdmin(); }
    TAttributeLinkObjKW_ProdYesNo_KW* GroupAdmin_Obj() const { return GetGroupAdmin_Obj(); }
};

class TProdUserGroupMembersListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUserGroupMembersKWBase* ProdUserGroupMembers(int AIndex) const
    {
        return static_cast<TProdUserGroupMembersKWBase*>(GetEntityObj(AIndex));
    }
    TProdUserGroupMembersKWBase* operator[](int AIndex) const { return ProdUserGroupMembers(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUserGroupMembersKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUserGroupMembersKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUserGroupMembersListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUserGroupMembersKWBase>;

class TProdUserGroupRightsKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 5;
    static constexpr const char* ClassEntityName = "ProdUserGroupRights";
    TProdUserGroupRightsKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdUserGroupID(const QString& AValue);
    virtual QString GetProdUserGroupID() const;
    virtual TAttributeLinkObjKW_ProdUserGroupID_KW* GetProdUserGroupID_Obj() const;
    QString ProdUserGroupID() const { return GetProdUserGroupID(); }
    TAttributeLinkObjKW_ProdUserGroupID_KW* ProdUserGroupID_Obj() const { return GetProdUserGroupID_Obj(); }

    virtual void SetProdSecID(const QString& AValue);
    virtual QString GetProdSecID() const;
    virtual TAttributeLinkObjKW_ProdSecurityID_KW* GetProdSecID_Obj() const;
    QString ProdSecID() const { return GetProdSecID(); }
    TAttributeLinkObjKW_ProdSecurityID_KW* ProdSecID_Obj() const { return GetProdSecID_Obj(); }

    virtual void SetInfo(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetInfo() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetInfo_Obj() const;
    TProdYesNoTypeKW Info() const { return GetInfo(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Info_Obj() const { return GetInfo_Obj(); }

    virtual void SetEdit(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetEdit() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetEdit_Obj() const;
    TProdYesNoTypeKW Edit() const { return GetEdit(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Edit_Obj() const { return GetEdit_Obj(); }

    virtual void SetDel(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetDel() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetDel_Obj() const;
    TProdYesNoTypeKW Del() const { return GetDel(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Del_Obj() const { return GetDel_Obj(); }

    virtual void SetPrnt(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetPrnt() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetPrnt_Obj() const;
    TProdYesNoTypeKW Prnt() const { return GetPrnt(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Prnt_Obj() const { return GetPrnt_Obj(); }

    virtual void SetSpec1(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetSpec1() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetSpec1_Obj() const;
    TProdYesNoTypeKW Spec1() const { return GetSpec1(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Spec1_Obj() const { return GetSpec1_Obj(); }

    virtual void SetSpec2(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetSpec2() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetSpec2_Obj() const;
    TProdYesNoTypeKW Spec2() const { return GetSpec2(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Spec2_Obj() const { return GetSpec2_Obj(); }

    virtual void SetSpec3(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetSpec3() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetSpec3_Obj() const;
    TProdYesNoTypeKW Spec3() const { return GetSpec3(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Spec3_Obj() const { return GetSpec3_Obj(); }

    virtual void SetSupervisory(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetSupervisory() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetSupervisory_Obj() const;
    TProdYesNoTypeKW Supervisory() const { return GetSupervisory(); }
    TAttributeLinkObjKW_ProdYesNo_KW* Supervisory_Obj() const { return GetSupervisory_Obj(); }
};

class TProdUserGroupRightsListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUserGroupRightsKWBase* ProdUserGroupRights(int AIndex) const
    {
        return static_cast<TProdUserGroupRightsKWBase*>(GetEntityObj(AIndex));
    }
    TProdUserGroupRightsKWBase* operator[](int AIndex) const { return ProdUserGroupRights(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUserGroupRightsKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUserGroupRightsKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUserGroupRightsListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUserGroupRightsKWBase>;

class TProdUserGroupsKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 6;
    static constexpr const char* ClassEntityName = "ProdUserGroups";
    TProdUserGroupsKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdUserGroupID(const QString& AValue);
    virtual QString GetProdUserGroupID() const;
    virtual TAttributeLinkObjKW_ProdUserGroupID_KW* GetProdUserGroupID_Obj() const;
    QString ProdUserGroupID() const { return GetProdUserGroupID(); }
    TAttributeLinkObjKW_ProdUserGroupID_KW* ProdUserGroupID_Obj() const { return GetProdUserGroupID_Obj(); }

    virtual void SetDescription(const QString& AValue);
    virtual QString GetDescription() const;
    virtual TAttributeLinkObjKW_ProdText30_KW* GetDescription_Obj() const;
    QString Description() const { return GetDescription(); }
    TAttributeLinkObjKW_ProdText30_KW* Description_Obj() const { return GetDescription_Obj(); }

    virtual void SetProdGroupPassword(const QString& AValue);
    virtual QString GetProdGroupPassword() const;
    virtual TAttributeLinkObjKW_ProdPassword_KW* GetProdGroupPassword_Obj() const;
    QString ProdGroupPassword() const { return GetProdGroupPassword(); }
    TAttributeLinkObjKW_ProdPassword_KW* ProdGroupPassword_Obj() const { return GetProdGroupPassword_Obj(); }

    virtual void SetPWCanExpire(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetPWCanExpire() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetPWCanExpire_Obj() const;
    TProdYesNoTypeKW PWCanExpire() const { return GetPWCanExpire(); }
    TAttributeLinkObjKW_ProdYesNo_KW* PWCanExpire_Obj() const { return GetPWCanExpire_Obj(); }

    virtual void SetPWExpireInterval(qint64 AValue);
    virtual qint64 GetPWExpireInterval() const;
    virtual TAttributeLinkObjKW_ProdPWExpireInterval_KW* GetPWExpireInterval_Obj() const;
    qint64 PWExpireInterval() const { return GetPWExpireInterval(); }
    TAttributeLinkObjKW_ProdPWExpireInterval_KW* PWExpireInterval_Obj() const { return GetPWExpireInterval_Obj(); }

    virtual void SetPWExpireDate(TDateTime AValue);
    virtual TDateTime GetPWExpireDate() const;
    virtual TAttributeLinkObjKW_ProdPWExpireDate_KW* GetPWExpireDate_Obj() const;
    TDateTime PWExpireDate() const { return GetPWExpireDate(); }
    TAttributeLinkObjKW_ProdPWExpireDate_KW* PWExpireDate_Obj() const { return GetPWExpireDate_Obj(); }
};

class TProdUserGroupsListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUserGroupsKWBase* ProdUserGroups(int AIndex) const
    {
        return static_cast<TProdUserGroupsKWBase*>(GetEntityObj(AIndex));
    }
    TProdUserGroupsKWBase* operator[](int AIndex) const { return ProdUserGroups(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUserGroupsKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUserGroupsKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUserGroupsListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUserGroupsKWBase>;

class TProdUserLogKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 7;
    static constexpr const char* ClassEntityName = "ProdUserLog";
    TProdUserLogKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdUserID(const QString& AValue);
    virtual QString GetProdUserID() const;
    virtual TAttributeLinkObjKW_ProdUserID_KW* GetProdUserID_Obj() const;
    QString ProdUserID() const { return GetProdUserID(); }
    TAttributeLinkObjKW_ProdUserID_KW* ProdUserID_Obj() const { return GetProdUserID_Obj(); }

    virtual void SetProdUserEventDate(TDateTime AValue);
    virtual TDateTime GetProdUserEventDate() const;
    virtual TAttributeLinkObjKW_ProdUserEventDate_KW* GetProdUserEventDate_Obj() const;
    TDateTime ProdUserEventDate() const { return GetProdUserEventDate(); }
    TAttributeLinkObjKW_ProdUserEventDate_KW* ProdUserEventDate_Obj() const { return GetProdUserEventDate_Obj(); }

    virtual void SetProdUserEvent(TProdUserEventTypeKW AValue);
    virtual TProdUserEventTypeKW GetProdUserEvent() const;
    virtual TAttributeLinkObjKW_ProdUserEvent_KW* GetProdUserEvent_Obj() const;
    TProdUserEventTypeKW ProdUserEvent() const { return GetProdUserEvent(); }
    TAttributeLinkObjKW_ProdUserEvent_KW* ProdUserEvent_Obj() const { return GetProdUserEvent_Obj(); }

    virtual void SetProdUserEventText(const QString& AValue);
    virtual QString GetProdUserEventText() const;
    virtual TAttributeLinkObjKW_ProdCertDescr_KW* GetProdUserEventText_Obj() const;
    QString ProdUserEventText() const { return GetProdUserEventText(); }
    TAttributeLinkObjKW_ProdCertDescr_KW* ProdUserEventText_Obj() const { return GetProdUserEventText_Obj(); }
};

class TProdUserLogListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUserLogKWBase* ProdUserLog(int AIndex) const { return static_cast<TProdUserLogKWBase*>(GetEntityObj(AIndex)); }
    TProdUserLogKWBase* operator[](int AIndex) const { return ProdUserLog(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUserLogKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUserLogKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUserLogListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUserLogKWBase>;

class TProdUsersKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 8;
    static constexpr const char* ClassEntityName = "ProdUsers";
    TProdUsersKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdUserID(const QString& AValue);
    virtual QString GetProdUserID() const;
    virtual TAttributeLinkObjKW_ProdUserID_KW* GetProdUserID_Obj() const;
    QString ProdUserID() const { return GetProdUserID(); }
    TAttributeLinkObjKW_ProdUserID_KW* ProdUserID_Obj() const { return GetProdUserID_Obj(); }

    virtual void SetLastname(const QString& AValue);
    virtual QString GetLastname() const;
    virtual TAttributeLinkObjKW_ProdText30_KW* GetLastname_Obj() const;
    QString Lastname() const { return GetLastname(); }
    TAttributeLinkObjKW_ProdText30_KW* Lastname_Obj() const { return GetLastname_Obj(); }

    virtual void SetFirstname(const QString& AValue);
    virtual QString GetFirstname() const;
    virtual TAttributeLinkObjKW_ProdText30_KW* GetFirstname_Obj() const;
    QString Firstname() const { return GetFirstname(); }
    TAttributeLinkObjKW_ProdText30_KW* Firstname_Obj() const { return GetFirstname_Obj(); }

    virtual void SetProdUserPassword(const QString& AValue);
    virtual QString GetProdUserPassword() const;
    virtual TAttributeLinkObjKW_ProdPassword_KW* GetProdUserPassword_Obj() const;
    QString ProdUserPassword() const { return GetProdUserPassword(); }
    TAttributeLinkObjKW_ProdPassword_KW* ProdUserPassword_Obj() const { return GetProdUserPassword_Obj(); }

    virtual void SetPWCanExpire(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetPWCanExpire() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetPWCanExpire_Obj() const;
    TProdYesNoTypeKW PWCanExpire() const { return GetPWCanExpire(); }
    TAttributeLinkObjKW_ProdYesNo_KW* PWCanExpire_Obj() const { return GetPWCanExpire_Obj(); }

    virtual void SetPWExpireInterval(qint64 AValue);
    virtual qint64 GetPWExpireInterval() const;
    virtual TAttributeLinkObjKW_ProdPWExpireInterval_KW* GetPWExpireInterval_Obj() const;
    qint64 PWExpireInterval() const { return GetPWExpireInterval(); }
    TAttributeLinkObjKW_ProdPWExpireInterval_KW* PWExpireInterval_Obj() const { return GetPWExpireInterval_Obj(); }

    virtual void SetPWExpireDate(TDateTime AValue);
    virtual TDateTime GetPWExpireDate() const;
    virtual TAttributeLinkObjKW_ProdPWExpireDate_KW* GetPWExpireDate_Obj() const;
    TDateTime PWExpireDate() const { return GetPWExpireDate(); }
    TAttributeLinkObjKW_ProdPWExpireDate_KW* PWExpireDate_Obj() const { return GetPWExpireDate_Obj(); }

    virtual void SetSysAdmin(TProdYesNoTypeKW AValue);
    virtual TProdYesNoTypeKW GetSysAdmin() const;
    virtual TAttributeLinkObjKW_ProdYesNo_KW* GetSysAdmin_Obj() const;
    TProdYesNoTypeKW SysAdmin() const { return GetSysAdmin(); }
    TAttributeLinkObjKW_ProdYesNo_KW* SysAdmin_Obj() const { return GetSysAdmin_Obj(); }
};

class TProdUsersListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUsersKWBase* ProdUsers(int AIndex) const { return static_cast<TProdUsersKWBase*>(GetEntityObj(AIndex)); }
    TProdUsersKWBase* operator[](int AIndex) const { return ProdUsers(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUsersKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUsersKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUsersListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUsersKWBase>;

class TProdUserSettingsKWBase : public TEntityObjKW
{
public:
    // The position of the entity among the security pool link's names.
    static constexpr int LinkIdx = 9;
    static constexpr const char* ClassEntityName = "ProdUserSettings";
    TProdUserSettingsKWBase();
    const TEntityObjListClassKW* EntityObjListClass() const override;
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;

    virtual void SetProdUserID(const QString& AValue);
    virtual QString GetProdUserID() const;
    virtual TAttributeLinkObjKW_ProdUserID_KW* GetProdUserID_Obj() const;
    QString ProdUserID() const { return GetProdUserID(); }
    TAttributeLinkObjKW_ProdUserID_KW* ProdUserID_Obj() const { return GetProdUserID_Obj(); }

    virtual void SetSettingID(const QString& AValue);
    virtual QString GetSettingID() const;
    virtual TAttributeLinkObjKW_ProdUserSettingID_KW* GetSettingID_Obj() const;
    QString SettingID() const { return GetSettingID(); }
    TAttributeLinkObjKW_ProdUserSettingID_KW* SettingID_Obj() const { return GetSettingID_Obj(); }

    virtual void SetSettingType(TProdUserSettingTypeKW AValue);
    virtual TProdUserSettingTypeKW GetSettingType() const;
    virtual TAttributeLinkObjKW_ProdUserSettingType_KW* GetSettingType_Obj() const;
    TProdUserSettingTypeKW SettingType() const { return GetSettingType(); }
    TAttributeLinkObjKW_ProdUserSettingType_KW* SettingType_Obj() const { return GetSettingType_Obj(); }

    virtual void SetSettingVersion(qint64 AValue);
    virtual qint64 GetSettingVersion() const;
    virtual TAttributeLinkObjKW_ProdUserSettingVersion_KW* GetSettingVersion_Obj() const;
    qint64 SettingVersion() const { return GetSettingVersion(); }
    TAttributeLinkObjKW_ProdUserSettingVersion_KW* SettingVersion_Obj() const { return GetSettingVersion_Obj(); }

    virtual void SetSetting(TBlobObjKW* AValue);
    virtual TBlobObjKW* GetSetting() const;
    virtual TAttributeLinkObjKW_ProdUserSetting_KW* GetSetting_Obj() const;
    TBlobObjKW* Setting() const { return GetSetting(); }
    TAttributeLinkObjKW_ProdUserSetting_KW* Setting_Obj() const { return GetSetting_Obj(); }
};

class TProdUserSettingsListKWBase : public TEntityObjListKW
{
public:
    int EntityIdx() const override;
    TSchemabankKW* Schemabank() const override;
    const TEntityObjClassKW* EntityObjClass() const override;
    // Every item, whatever the list's scope; an index outside the list raises its index error.
    TProdUserSettingsKWBase* ProdUserSettings(int AIndex) const
    {
        return static_cast<TProdUserSettingsKWBase*>(GetEntityObj(AIndex));
    }
    TProdUserSettingsKWBase* operator[](int AIndex) const { return ProdUserSettings(AIndex); }
    TEntityObjListKWGenericEnumerator<TProdUserSettingsKWBase> GetEnumerator() const
    {
        return TEntityObjListKWGenericEnumerator<TProdUserSettingsKWBase>(LxtEntityObjList());
    }
    auto begin() const { return GetEnumerator().begin(); }
    auto end() const { return GetEnumerator().end(); }
};

using TProdUserSettingsListKWBaseEnumerator = TEntityObjListKWGenericEnumerator<TProdUserSettingsKWBase>;

// The entity classes users extend. Users are bound through their base class (their behaviour lives in
// TProdUsersKW, kwSecUsers.h); the stored settings of users through TProdUserSettingsKW (kwSecUsers.h).
class TProdCACertificatesKW : public TProdCACertificatesKWBase
{
};

class TProdCACertificatesListKW : public TProdCACertificatesListKWBase
{
};

class TProdSecurityAreasKW : public TProdSecurityAreasKWBase
{
};

class TProdSecurityAreasListKW : public TProdSecurityAreasListKWBase
{
};

class TProdUserBioTemplatesKW : public TProdUserBioTemplatesKWBase
{
};

class TProdUserBioTemplatesListKW : public TProdUserBioTemplatesListKWBase
{
};

class TProdUserCertificatesKW : public TProdUserCertificatesKWBase
{
};

class TProdUserCertificatesListKW : public TProdUserCertificatesListKWBase
{
};

class TProdUserGroupMembersKW : public TProdUserGroupMembersKWBase
{
};

class TProdUserGroupMembersListKW : public TProdUserGroupMembersListKWBase
{
};

class TProdUserGroupRightsKW : public TProdUserGroupRightsKWBase
{
};

class TProdUserGroupRightsListKW : public TProdUserGroupRightsListKWBase
{
};

class TProdUserGroupsKW : public TProdUserGroupsKWBase
{
};

class TProdUserGroupsListKW : public TProdUserGroupsListKWBase
{
};

class TProdUserLogKW : public TProdUserLogKWBase
{
};

class TProdUserLogListKW : public TProdUserLogListKWBase
{
};

// The process-wide link between the security entity classes and a meta base's object pool. Registered
// with a pool (RegisterLinkOwner), it borrows the pool's records of the ten security entities, in the
// order of SecPoolLinkEntityNames (the LinkIdx of each class), checks that each entity's attribute links
// stand in its class's order, and hooks the three enumerations to the meta model.
class TObjectPoolLink_kwSec_SEC : public TObjectPoolLinkKW
{
public:
    ~TObjectPoolLink_kwSec_SEC() override;
    QString ClassName() const override { return QStringLiteral("TObjectPoolLink_kwSec_SEC"); }

    // The class registered under each entity's index, and a new object of it.
    const TEntityObjClassKW* ProdCACertificatesKWClass() const { return GetEntityObjClassByIdx(0); }
    std::unique_ptr<TProdCACertificatesKWBase> ProdCACertificatesKWCreate() const
    {
        return CreateAs<TProdCACertificatesKWBase>(ProdCACertificatesKWClass());
    }
    const TEntityObjListClassKW* ProdCACertificatesListKWClass() const { return GetEntityObjListClassByIdx(0); }
    std::unique_ptr<TProdCACertificatesListKWBase> ProdCACertificatesListKWCreate() const
    {
        return CreateListAs<TProdCACertificatesListKWBase>(ProdCACertificatesListKWClass());
    }
    const TEntityObjClassKW* ProdSecurityAreasKWClass() const { return GetEntityObjClassByIdx(1); }
    std::unique_ptr<TProdSecurityAreasKWBase> ProdSecurityAreasKWCreate() const
    {
        return CreateAs<TProdSecurityAreasKWBase>(ProdSecurityAreasKWClass());
    }
    const TEntityObjListClassKW* ProdSecurityAreasListKWClass() const { return GetEntityObjListClassByIdx(1); }
    std::unique_ptr<TProdSecurityAreasListKWBase> ProdSecurityAreasListKWCreate() const
    {
        return CreateListAs<TProdSecurityAreasListKWBase>(ProdSecurityAreasListKWClass());
    }
    const TEntityObjClassKW* ProdUserBioTemplatesKWClass() const { return GetEntityObjClassByIdx(2); }
    std::unique_ptr<TProdUserBioTemplatesKWBase> ProdUserBioTemplatesKWCreate() const
    {
        return CreateAs<TProdUserBioTemplatesKWBase>(ProdUserBioTemplatesKWClass());
    }
    const TEntityObjListClassKW* ProdUserBioTemplatesListKWClass() const { return GetEntityObjListClassByIdx(2); }
    std::unique_ptr<TProdUserBioTemplatesListKWBase> ProdUserBioTemplatesListKWCreate() const
    {
        return CreateListAs<TProdUserBioTemplatesListKWBase>(ProdUserBioTemplatesListKWClass());
    }
    const TEntityObjClassKW* ProdUserCertificatesKWClass() const { return GetEntityObjClassByIdx(3); }
    std::unique_ptr<TProdUserCertificatesKWBase> ProdUserCertificatesKWCreate() const
    {
        return CreateAs<TProdUserCertificatesKWBase>(ProdUserCertificatesKWClass());
    }
    const TEntityObjListClassKW* ProdUserCertificatesListKWClass() const { return GetEntityObjListClassByIdx(3); }
    std::unique_ptr<TProdUserCertificatesListKWBase> ProdUserCertificatesListKWCreate() const
    {
        return CreateListAs<TProdUserCertificatesListKWBase>(ProdUserCertificatesListKWClass());
    }
    const TEntityObjClassKW* ProdUserGroupMembersKWClass() const { return GetEntityObjClassByIdx(4); }
    std::unique_ptr<TProdUserGroupMembersKWBase> ProdUserGroupMembersKWCreate() const
    {
        return CreateAs<TProdUserGroupMembersKWBase>(ProdUserGroupMembersKWClass());
    }
    const TEntityObjListClassKW* ProdUserGroupMembersListKWClass() const { return GetEntityObjListClassByIdx(4); }
    std::unique_ptr<TProdUserGroupMembersListKWBase> ProdUserGroupMembersListKWCreate() const
    {
        return CreateListAs<TProdUserGroupMembersListKWBase>(ProdUserGroupMembersListKWClass());
    }
    const TEntityObjClassKW* ProdUserGroupRightsKWClass() const { return GetEntityObjClassByIdx(5); }
    std::unique_ptr<TProdUserGroupRightsKWBase> ProdUserGroupRightsKWCreate() const
    {
        return CreateAs<TProdUserGroupRightsKWBase>(ProdUserGroupRightsKWClass());
    }
    const TEntityObjListClassKW* ProdUserGroupRightsListKWClass() const { return GetEntityObjListClassByIdx(5); }
    std::unique_ptr<TProdUserGroupRightsListKWBase> ProdUserGroupRightsListKWCreate() const
    {
        return CreateListAs<TProdUserGroupRightsListKWBase>(ProdUserGroupRightsListKWClass());
    }
    const TEntityObjClassKW* ProdUserGroupsKWClass() const { return GetEntityObjClassByIdx(6); }
    std::unique_ptr<TProdUserGroupsKWBase> ProdUserGroupsKWCreate() const
    {
        return CreateAs<TProdUserGroupsKWBase>(ProdUserGroupsKWClass());
    }
    const TEntityObjListClassKW* ProdUserGroupsListKWClass() const { return GetEntityObjListClassByIdx(6); }
    std::unique_ptr<TProdUserGroupsListKWBase> ProdUserGroupsListKWCreate() const
    {
        return CreateListAs<TProdUserGroupsListKWBase>(ProdUserGroupsListKWClass());
    }
    const TEntityObjClassKW* ProdUserLogKWClass() const { return GetEntityObjClassByIdx(7); }
    std::unique_ptr<TProdUserLogKWBase> ProdUserLogKWCreate() const
    {
        return CreateAs<TProdUserLogKWBase>(ProdUserLogKWClass());
    }
    const TEntityObjListClassKW* ProdUserLogListKWClass() const { return GetEntityObjListClassByIdx(7); }
    std::unique_ptr<TProdUserLogListKWBase> ProdUserLogListKWCreate() const
    {
        return CreateListAs<TProdUserLogListKWBase>(ProdUserLogListKWClass());
    }
    const TEntityObjClassKW* ProdUsersKWClass() const { return GetEntityObjClassByIdx(8); }
    std::unique_ptr<TProdUsersKWBase> ProdUsersKWCreate() const
    {
        return CreateAs<TProdUsersKWBase>(ProdUsersKWClass());
    }
    const TEntityObjListClassKW* ProdUsersListKWClass() const { return GetEntityObjListClassByIdx(8); }
    std::unique_ptr<TProdUsersListKWBase> ProdUsersListKWCreate() const
    {
        return CreateListAs<TProdUsersListKWBase>(ProdUsersListKWClass());
    }
    const TEntityObjClassKW* ProdUserSettingsKWClass() const { return GetEntityObjClassByIdx(9); }
    std::unique_ptr<TProdUserSettingsKWBase> ProdUserSettingsKWCreate() const
    {
        return CreateAs<TProdUserSettingsKWBase>(ProdUserSettingsKWClass());
    }
    const TEntityObjListClassKW* ProdUserSettingsListKWClass() const { return GetEntityObjListClassByIdx(9); }
    std::unique_ptr<TProdUserSettingsListKWBase> ProdUserSettingsListKWCreate() const
    {
        return CreateListAs<TProdUserSettingsListKWBase>(ProdUserSettingsListKWClass());
    }

protected:
    void DoAfterRegisterOwner() override;

private:
    template <class T> std::unique_ptr<T> CreateAs(const TEntityObjClassKW* AClass) const
    {
        return CheckedCast<T>(AClass->Create());
    }
    template <class T> std::unique_ptr<T> CreateListAs(const TEntityObjListClassKW* AClass) const
    {
        return CheckedCast<T>(AClass->Create());
    }
    template <class T, class B> std::unique_ptr<T> CheckedCast(std::unique_ptr<B> AObj) const
    {
        if (!dynamic_cast<T*>(AObj.get()))
            RaiseClassMismatch();
        return std::unique_ptr<T>(static_cast<T*>(AObj.release()));
    }
    [[noreturn]] void RaiseClassMismatch() const;
};

// The one link: made on the first call, none once it was destroyed (it is never made again).
TObjectPoolLink_kwSec_SEC* ObjectPoolLink_kwSec_SEC();

// Adds the security domains and the ten security entities (keys and attribute links in the classes'
// order) to a model being built; an application calls it between its own domains and entities so that
// both stay in the meta model's name order.
void SecAddSecurityModel(TModelsmithKW& AModel);
// Registers the security classes with an application's object pool for the entities of its meta model
// (from the pool's DoAfterRegisterOwner).
void SecAddClassInfos(TObjectPoolKW& APool);
