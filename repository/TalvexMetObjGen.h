#pragma once
// The ERP export model: a generator model whose objects carry what the repository knows beyond the meta
// model (logical names, long descriptions, physical table names, repository types, subject areas, the
// level at which an entity entered the export) and the bookkeeping the export targets fill while they
// write. The model exporter builds it through the repository's view objects; every target reads it.
//
// It lives in the repository layer because the view objects that fill it are repository classes; what
// it needs of the repository settings above (the data-type mapping) comes through an installable hook.
#include "generator/kwMetObjGen.h"
#include "objects/kwStdObj.h"

#include "TALVEX_domobj_intf.h"

#include "db/FieldType.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSet;
}

class TModelsmithERP;
class TEntityGenERP;
class TAttributeLinkGenERP;
class TRelatGenERP;
class TIndexGenERP;

class TSubjectAreaGenERP
{
public:
    int DD_SubjectArea_ID = 0;
    QString DD_SubjectAreaName;
    int Skema_Export_Index = 0;
};

class TSubjectAreaListGenERP
{
public:
    explicit TSubjectAreaListGenERP(bool AMembersOwnerByList) : FFreeMembersWirthList(AMembersOwnerByList) {}
    ~TSubjectAreaListGenERP() { Clear(); }
    TSubjectAreaListGenERP(const TSubjectAreaListGenERP&) = delete;
    TSubjectAreaListGenERP& operator=(const TSubjectAreaListGenERP&) = delete;

    void Clear();
    int SubjectAreasCount() const { return static_cast<int>(FList.size()); }
    TSubjectAreaGenERP* GetSubjectAreas(int i) const { return FList.at(static_cast<size_t>(i)); }
    TSubjectAreaGenERP* GetSubjectAreasByID(int ADD_SubjectArea_ID) const;
    // Takes ownership when the list owns its members.
    void Add(TSubjectAreaGenERP* AItem) { FList.push_back(AItem); }

private:
    std::vector<TSubjectAreaGenERP*> FList;
    bool FFreeMembersWirthList;
};

class TDomainGenERP : public TDomainGenKW
{
public:
    using TDomainGenKW::TDomainGenKW;

    // What the open repository's data-type mapping makes of a domain (raises when it has no mapping);
    // the repository management layer installs it.
    static std::function<QString(const TDomainGenERP&)>& SourceDBTypeResolver();

    TDD_DataType DD_DataType = TDD_DataType::dd_datatype_UnknownString;
    QString DD_DataType_ERP;
    QString DD_DataType_SourceDB;
    bool LogicalModelOnly = false;
    QString Logical_UniqueName;
    QString Skema_Export_APIModelObjectID;
    int Skema_Export_ERXModel_ID = 0;

    TModelsmithERP* Meta() const;
    QString DD_DomainName() const { return Name(); }

    void EvalDD_DataType_SourceDB();
    QString DD_DataType_SourceDB_NoQualifiers() const;
    QString DD_DataType_SourceDB_OnlyQualifiers() const;
    void FillDescription(QStringList& ADescription) const;
    // The data type whose meta-aware field class serves this domain's columns in a dataset: the
    // integer types share the integer field, the binary kinds the blob field, and what has no class of
    // its own is read as a string.
    TFieldType GetDBFieldClass() const;
};

class TAttributeGenERP : public TAttributeGenKW
{
public:
    using TAttributeGenKW::TAttributeGenKW;
    QString CalcFieldExpression;
};

class TAttributeLinkGenERP : public TAttributeLinkGenKW
{
public:
    using TAttributeLinkGenKW::TAttributeLinkGenKW;

    QString Logical_UniqueName;
    QString Long_Desc;
    QString DataElement_Logical_UniqueName;
    QString DataElement_Name;
    QString Skema_Export_APIModelObjectID;
    QString Skema_Export_APIModelViewRelatObjectID;
    int Skema_Export_ERDiag_ObjectID = -1;
    int Skema_Export_ERX_AttributeID = 0;
    int Skema_Export_ERX_AttributeAddLineID = 0;
    int Skema_Export_ERX_ViewRelatID = 0;
    bool Skema_Export_ERX_ViewRelatGiven = false; // a given view relationship id, 0 included
    TRelatGenERP* Skema_Export_ERX_KeyRelatMainPtr = nullptr;
    TAttributeLinkGenERP* Skema_Export_ERX_KeyRelatMainAttrLPtr = nullptr;

    TDomainGenERP* Domain() const { return static_cast<TDomainGenERP*>(TAttributeLinkGenKW::Domain()); }
    TEntityGenERP* Entity() const;
    TAttributeLinkGenERP* AttributeLink() const
    {
        return static_cast<TAttributeLinkGenERP*>(TAttributeLinkGenKW::AttributeLink());
    }
    // For a view column, the table column (and its table) it finally shows.
    TAttributeLinkGenERP* GetTrueViewParentAttrLink() const;
    TEntityGenERP* GetTrueViewParentEntity() const;
    // The relationship in which this link is the child side (nil when none).
    TRelatGenERP* FKeyRelat() const;
    bool IsPKey() const;
    bool IsPoolVarDataField() const { return !IsPKey(); }
    QString SQLFuncStmtForPoolPK() const;
    void FillDescription(QStringList& ADescription) const;
    // This column's field in a dataset over a pool or cluster table: a stored field for a key column,
    // a calculated one (decoded from VARDATA) for any other.
    void InitDataSetForPoolField(db::DataSet& oDataSet) const;
};

class TRelatMemberGenERP : public TRelatMemberGenKW
{
public:
    using TRelatMemberGenKW::TRelatMemberGenKW;

    QString DD_Child_FieldValue_Fixed;
    void SetDD_Child_FieldValue_Fixed(const QString& AValue) { DD_Child_FieldValue_Fixed = AValue; }
    TAttributeLinkGenERP* AttrLink_Parent() const
    {
        return static_cast<TAttributeLinkGenERP*>(TRelatMemberGenKW::AttrLink_Parent());
    }
    TAttributeLinkGenERP* AttrLink_Child() const
    {
        return static_cast<TAttributeLinkGenERP*>(TRelatMemberGenKW::AttrLink_Child());
    }
    bool IsGeneric() const { return AttrLink_Child() == nullptr; }
};

class TRelatGenERP : public TRelatGenKW
{
public:
    using TRelatGenKW::TRelatGenKW;

    TDD_RelatType DD_RelatType() const { return FDD_RelatType; }
    void SetDD_RelatType(TDD_RelatType AValue);
    TDD_RelatCardinalityType DD_Cardinality() const { return FDD_Cardinality; }
    void SetDD_Cardinality(TDD_RelatCardinalityType AValue);
    TDD_ObjectOriginType DD_Origin = TDD_ObjectOriginType::dd_ObjectOrginType_ERP;
    bool Cycled = false;
    bool InTest = false;
    QString Skema_Export_APIModelObjectID;
    QString Skema_Export_APIModelTempString;
    QString Skema_Export_Zerix_NSW_ContraintObjectID;
    TIndexGenERP* Skema_Export_IndexConstraint = nullptr;
    QString Skema_Export_IndexConstraintTempString;

    TEntityGenERP* Entity_Parent() const;
    TEntityGenERP* Entity_Child() const;
    TRelatMemberGenERP* GetRelatMembers(int i) const
    {
        return static_cast<TRelatMemberGenERP*>(TRelatKW::GetRelatMembers(i));
    }
    TRelatMemberGenERP* GetRelatMemberByAttrLink_Child(const TAttributeLinkKW* AAttrLink) const;
    bool IsIdentifying() const { return FDD_RelatType == TDD_RelatType::dd_relattype_Ident; }
    void FillDescription(QStringList& ADescription, bool AIsMaster, int AMaxLineLen) const;

private:
    TDD_RelatType FDD_RelatType = TDD_RelatType::dd_relattype_NonIdent;
    TDD_RelatCardinalityType FDD_Cardinality = TDD_RelatCardinalityType::dd_relat_cardin_type_ZM;
};

class TIndexMemberGenERP : public TIndexMemberGenKW
{
public:
    using TIndexMemberGenKW::TIndexMemberGenKW;
    TAttributeLinkGenERP* AttributeLink() const
    {
        return static_cast<TAttributeLinkGenERP*>(TIndexMemberGenKW::AttributeLink());
    }
};

class TIndexGenERP : public TIndexGenKW
{
public:
    using TIndexGenKW::TIndexGenKW;

    int Skema_Export_ERXModel_ID = 0;
    QString Skema_Export_APIModelObjectID;
    QString Skema_Export_Zerix_NSW_ContraintObjectID;
    bool Skema_Export_ArtificialAKForConstraints = false;

    TIndexMemberGenERP* GetIndexMembers(int i) const
    {
        return static_cast<TIndexMemberGenERP*>(TIndexKW::GetIndexMembers(i));
    }
    TEntityGenERP* Entity() const;
    int IndexCounterInEntity() const;
};

class TEntityGenERP : public TEntityGenKW
{
public:
    explicit TEntityGenERP(TMetaKW* AMeta) : TEntityGenKW(AMeta), SubjectAreaList(false) {}

    TSubjectAreaListGenERP SubjectAreaList;
    QString Logical_UniqueName;
    QString Long_Desc;
    QString Physical_TableName;
    TDD_TableType DD_TableType = TDD_TableType::dd_tabletype_Transp;
    TDD_ViewType DD_ViewType = TDD_ViewType::dd_viewtype_Undefined;
    int ExportAddedForLevel = 0;
    bool ExportAddedForNonIdentifyingRelat = false;
    QString Skema_Export_APIModelObjectID;
    QString Skema_Export_Zerix_NSW_ContraintObjectID;
    int Skema_Export_ERDiag_ObjectID = -1;

    TModelsmithERP* Meta() const;
    bool IsView() const { return ObjType() == TEntityKW_ObjType::EntityKW_View; }
    TAttributeLinkGenERP* GetAttributeLinks(int i) const
    {
        return static_cast<TAttributeLinkGenERP*>(TEntityGenKW::GetAttributeLinks(i));
    }
    TIndexGenERP* GetIndexes(int i) const { return static_cast<TIndexGenERP*>(TEntityKW::GetIndexes(i)); }
    TRelatGenERP* GetRelatToChild(int i) const { return static_cast<TRelatGenERP*>(TEntityKW::GetRelatToChild(i)); }
    TRelatGenERP* GetRelatFromParent(int i) const
    {
        return static_cast<TRelatGenERP*>(TEntityKW::GetRelatFromParent(i));
    }
    TIndexGenERP* IndexPK() const { return static_cast<TIndexGenERP*>(TEntityKW::IndexPK()); }
    TAttributeLinkGenERP* AttrLinkByName(const QString& AName) const;

    void AddSubjectAreaHookIfNew(int ADD_SubjectArea_ID);
    bool IsIndependent() const;
    void FillDescription(QStringList& ADescription) const;
    int PoolTable_OffsetPKField(const TAttributeLinkGenERP* oAttrL) const;
    int PoolTable_OffsetVarDataField(const TAttributeLinkGenERP* oAttrL) const;
    // The key columns as stored fields, then "DATALN" and "VARDATA" (both invisible), then the other
    // columns as calculated fields, in attribute order; the dataset is closed and its fields replaced.
    void InitDataSetForPoolFields(db::DataSet& oDataSet, TFieldType ADataLnType, int ADataLnSize,
                                  TFieldType AVarDataType, int AVarDataSize) const;
    // The first primary or alternate key whose column names joined by ";" are APKFieldList; without
    // one, a new alternate key over those columns that exists only to be a foreign key's target.
    TIndexGenERP* FindOrCreateUniqueIndexForConstraint(const QString& APKFieldList);
    // Adds the real column that stands for a generic or constant relationship member.
    TAttributeLinkGenERP* AddAttrLinkForGenericMember(TRelatMemberGenERP* AMember, TDomainGenERP* ADomain);
};

class TModelsmithERP : public TModelsmithKW
{
public:
    TModelsmithERP();
    ~TModelsmithERP() override;

    TSubjectAreaListGenERP SubjectAreaList{true};
    // The ordinal of the repository's ERP type (its enumeration lives with the repository settings);
    // 0 is the unknown type.
    int ERPType = 0;

    std::unique_ptr<TDomainKW> CreateDomain() override;
    std::unique_ptr<TEntityKW> CreateEntity() override;
    std::unique_ptr<TAttributeKW> CreateAttribute(TEntityKW* AEntity) override;
    std::unique_ptr<TAttributeLinkKW> CreateAttributeLink(TEntityKW* AEntity) override;
    std::unique_ptr<TIndexKW> CreateIndex(TEntityKW* AEntity) override;
    std::unique_ptr<TIndexMemberKW> CreateIndexMember(TIndexKW* AIndex) override;
    std::unique_ptr<TRelatKW> CreateRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child) override;
    std::unique_ptr<TRelatMemberKW> CreateRelatMember(TRelatKW* ARelat) override;

    TEntityGenERP* GetEntities(int i) const { return static_cast<TEntityGenERP*>(Entities(i)); }
    TRelatGenERP* GetRelats(int i) const { return static_cast<TRelatGenERP*>(Relats(i)); }
    TDomainGenERP* GetDomains(int i) const { return static_cast<TDomainGenERP*>(Domains(i)); }
    TEntityGenERP* EntityByName(const QString& AName) const
    {
        return static_cast<TEntityGenERP*>(GetEntityByName(AName));
    }
    TDomainGenERP* DomainByName(const QString& AName) const
    {
        return static_cast<TDomainGenERP*>(GetDomainByName(AName));
    }

    TSubjectAreaGenERP* AddSubjectArea(int ADD_SubjectArea_ID, const QString& ADD_SubjectAreaName);
    void ExpandAttributesForGenericRelationshipMembers();
    // Gives every relationship the parent's unique index its foreign key refers to; a relationship
    // with generic members refers to an alternate key over its joined parent columns, made when missing.
    void ExpandIndexesForGenericRelationshipMembersConstraints();
};
