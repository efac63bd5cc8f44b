/*
 * Holds the description of one entity and the lookups on it. Columns and indexes are owned by the
 * entity, while relationships belong to the meta model and are only listed here, from the parent's
 * side and from the child's. TMetaKW, as a friend, writes the protected fields and derives the
 * relationship lists, the main foreign keys and the column flags in CreateSpeedPointers, so
 * getters that read these reflect the state of its last run.
 */
#pragma once
// Entities: tables, views and abstract data types with their columns, indexes and relationships.
#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjRelat.h"
#include "objects/kwStdObj.h"
#include "metaobjects/kwMetObjTypes.h"

#include <QDateTime>
#include <QStringList>

class TMetaKW;
class TIndexKW;
class TRelatKW;
class TRelatMemberKW;
class TMetaFileStreamKW;

class TEntityKW
{
public:
    explicit TEntityKW(TMetaKW* AMeta);
    virtual ~TEntityKW();

    TMetaKW* Meta() const { return FMeta; }
    const QString& Name() const { return FName; }
    const QString& Lbl() const { return FLbl; }
    const QString& Tag() const { return FTag; }
    int Idx() const { return FIdx; }
    TEntityKW_ObjType ObjType() const { return FObjType; }
    TEntityKW* AssistResolveEntity() const { return FAssistResolveEntity; }
    TMetaExtendedDataTypeKW ExtendedDataType() const { return FExtendedDataType; }
    TAttributeLinkKW* DiscriminatorAttributeLink() const { return FDiscriminatorAttributeLink; }
    const QString& DiscriminatorKeyValue() const { return FDiscriminatorKeyValue; }
    const QString& IncludeProjectAlias() const { return FIncludeProjectAlias; }
    // The change number of the last write to the entity's data (0 before any): numbers come from one
    // process-wide counter that only grows, so a later write always has a higher number, however close in
    // time and whatever the clock does.
    quint64 LastDBDataChange() const;
    // The number the next write will exceed: what a cache entry made now remembers.
    static quint64 CurrentDBDataChange();
    bool HasEditInsOnlyFlds() const { return FHasEditInsOnlyFlds; }
    bool HasObjectFlds() const { return FHasObjectFlds; }
    bool HasMemoBlobFlds() const { return FHasMemoBlobFlds; }

    TAssistStyleKW AssistType() const { return FAssistType; }
    void SetAssistType(TAssistStyleKW AValue) { FAssistType = AValue; }
    TDataSetTypeKW AssistDSType() const { return FAssistDSType; }
    void SetAssistDSType(TDataSetTypeKW AValue) { FAssistDSType = AValue; }
    TDataSetTypeKW ResolveDSType() const { return FResolveDSType; }
    void SetResolveDSType(TDataSetTypeKW AValue) { FResolveDSType = AValue; }
    bool HasResolveIncFunc() const { return FHasResolveIncFunc; }
    // The value lasts only until the next TMetaKW::CreateSpeedPointers, which works the flag out
    // again from the columns.
    void SetHasResolveIncFunc(bool AValue) { FHasResolveIncFunc = AValue; }
    bool SyncFieldOrder() const { return FOptionsKW.Contains(TEntityKWOpt::entoptSyncFieldOrder); }
    bool AssistIncSearch() const { return FOptionsKW.Contains(TEntityKWOpt::entoptAssistIncSearch); }

    int AttributeLinksCount() const { return FLxtAttributeLinks.Count(); }
    int IndexesCount() const { return FLxtIndexes.Count(); }
    int RelatToChildCount() const { return FLxtRelatToChild.Count(); }
    int RelatFromParentCount() const { return FLxtRelatFromParent.Count(); }
    // Range-for over the four lists.
    const TObjectListKW<TAttributeLinkKW>& AttributeLinksEnum() const { return FLxtAttributeLinks; }
    const TObjectListKW<TIndexKW>& IndexesEnum() const { return FLxtIndexes; }
    const TObjectListKW<TRelatKW>& RelatToChildEnum() const { return FLxtRelatToChild; }
    const TObjectListKW<TRelatKW>& RelatFromParentEnum() const { return FLxtRelatFromParent; }

    // Generated classes address columns by fixed positions: a bad position names project and entity.
    TAttributeLinkKW* GetAttributeLinks(int Index) const;
    // This getter and the next two pass the index straight to the list, without the check and
    // message of GetAttributeLinks, so callers have to stay below the matching count.
    TIndexKW* GetIndexes(int Index) const { return FLxtIndexes.Items(Index); }
    TRelatKW* GetRelatToChild(int Index) const { return FLxtRelatToChild.Items(Index); }
    TRelatKW* GetRelatFromParent(int Index) const { return FLxtRelatFromParent.Items(Index); }
    TAttributeLinkKW* GetAttributeLinkByName(const QString& AName) const;
    TAttributeLinkKW* GetAttributeLinkPK_Pos1() const;
    TAttributeLinkKW* GetAttributeLinkByAttribute(const TAttributeKW* AAttr) const;
    TAttributeLinkKW* GetAttributeLinkByRelatedToAttribute(const TAttributeKW* AAttr) const;
    TAttributeKW* GetAttributeByAttributeLink(const TAttributeLinkKW* AAttrL) const;
    TAttributeLinkKW* GetAttrLinkByRelatMemberAttrLinkChild(const TRelatMemberKW* ARelMember) const;
    void GetAttributeLinkNames(QStringList& AList) const;
    TAttributeLinkKW* GetFirstAttrLinkWithResolveAttribute() const;
    bool ExistsInERwin() const;
    QString ExtendedDataTypeAsString() const { return MetaExtendedDataTypeToStr(FExtendedDataType); }
    TEntityKW* DiscriminatorEntity() const;
    QString DiscriminatorKeyValueQuotedIfStringType() const;
    bool IsFromIncludeProject() const { return !FIncludeProjectAlias.isEmpty(); }
    // Stamps a write to the entity's data with the next change number.
    void SetLastDBDataChangeToNow();

    // Indexes.
    TIndexKW* IndexPK() const;
    TIndexKW* IndexMostUsed() const;
    QString GetPKAttributeListAsDelimString(QChar ADelim) const;
    TIndexKW* GetIndexByName(const QString& AName) const;
    TIndexKW* GetIndexByAttributeList(const QString& AAttrList, QChar ADelim) const;
    TIndexKW* GetIndexBySubAttributeList(const QString& AAttrList, QChar ADelim) const;
    TIndexKW* GetBestIndexwithAttributeLinkFirstPlace(const TAttributeLinkKW* AAttrLink) const;
    TIndexKW* GetBestIndexforEntityAsRelatChild(const TRelatKW* ARelat) const;
    void SortEntityIndexesByType();

    // Relationships and the substitution of a view by its base table.
    TEntityKW* CanSubstEntity() const;
    // Tells whether this view stands for exactly AEntity; false for a null AEntity.
    bool CanSubstEntity(const TEntityKW* AEntity) const;
    bool CanSubstRelatParent(const TRelatKW* ARelat) const;
    TAttributeLinkKW* GetAttributeLinkBySubstAttributeLink(const TAttributeLinkKW* AAttrLink) const;
    TAttributeLinkKW* GetSubstAttributeLinkByAttributeLink(const TAttributeLinkKW* AAttrLink) const;
    TRelatKW* GetRelatbyRelatedEntity(const TEntityKW* AEntity, const TAttributeLinkKW* AAttrL) const;
    TRelatKW* GetRelatbyRelatedEntityIncludingSubst(const TEntityKW* AEntity, const TAttributeLinkKW* AAttrL) const;

    // Maintenance, for the meta model and the generator model.
    TAttributeLinkKW* AddAttributeLink();
    TAttributeLinkKW* InsertAttributeLink(int Index);
    void RemoveAttributeLink(TAttributeLinkKW* AAttrLink);
    TIndexKW* AddIndex();
    void RemoveIndex(TIndexKW* AIndex);
    // The entity is the parent in relationships added here and the child in those given to
    // AddRelatFromParent. CreateSpeedPointers calls ClearRelatLists first, so that a repeated run
    // does not list a relationship twice.
    void AddRelatToChild(TRelatKW* ARelat) { FLxtRelatToChild.Add(ARelat); }
    void AddRelatFromParent(TRelatKW* ARelat) { FLxtRelatFromParent.Add(ARelat); }
    void ClearRelatLists();

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream, bool AReRead);

protected:
    // A name is changed through TMetaKW::RenameEntity, which also moves the entity to its sorted
    // place. Writing FName alone would make the binary search by name miss it.
    friend class TMetaKW;

    void RenumberAttributeLinks();

    // Not owned. Change numbers work without it, but AddAttributeLink, InsertAttributeLink and
    // AddIndex need it.
    TMetaKW* FMeta;
    // Position in the meta model's entity list. It is -1 at first and again after AddEntity or
    // RenameEntity, until the entities are renumbered.
    int FIdx = -1;
    // Owned, in column order. Each link's FIdx is its position here, which RenumberAttributeLinks
    // restores after an insert or a removal.
    TObjectListKW<TAttributeLinkKW> FLxtAttributeLinks;
    // Owned. The primary key has to stand first, as IndexPK looks nowhere else.
    TObjectListKW<TIndexKW> FLxtIndexes;
    // Set up with false because the meta model owns the relationships. An entity related to itself
    // has that relationship in both lists.
    TObjectListKW<TRelatKW> FLxtRelatToChild{false};
    TObjectListKW<TRelatKW> FLxtRelatFromParent{false};
    // These four flags are derived: CreateSpeedPointers clears them and sets each one when at
    // least one column qualifies. They do not follow later changes to the columns by themselves.
    bool FHasEditInsOnlyFlds = false;
    bool FHasResolveIncFunc = false;
    bool FHasObjectFlds = false;
    bool FHasMemoBlobFlds = false;
    // Guarded by the meta model's mutex if there is one, so go through LastDBDataChange and
    // SetLastDBDataChangeToNow rather than the field.
    quint64 FLastDBDataChange = 0;
    TEntityKW_ObjType FObjType = TEntityKW_ObjType::EntityKW_Norm;
    QString FName;
    QString FLbl;
    QString FTag;
    TAssistStyleKW FAssistType = TAssistStyleKW::AssistStyleKW_StdGrid;
    TDataSetTypeKW FAssistDSType = TDataSetTypeKW::DataSetTypeKW_Query;
    TDataSetTypeKW FResolveDSType = TDataSetTypeKW::DataSetTypeKW_Query;
    // Not owned, may be null. It receives the same change number as this entity on each write, and
    // CreateSpeedPointers takes a domain's lookup column from it when it is set.
    TEntityKW* FAssistResolveEntity = nullptr;
    TEntityKWOptSet FOptionsKW{TEntityKWOpt::entoptAssistIncSearch};
    QString FIncludeProjectAlias;
    TMetaExtendedDataTypeKW FExtendedDataType = TMetaExtendedDataTypeKW::MetaExtendedDataType_ERwin;
    // Null if there is no discriminator; DiscriminatorEntity then gives nullptr and the quoted key
    // value is empty. Otherwise the link's own entity is the discriminator entity.
    TAttributeLinkKW* FDiscriminatorAttributeLink = nullptr;
    QString FDiscriminatorKeyValue;
};
