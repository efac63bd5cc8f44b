/*
 * Holds the data model for foreign keys and indexes: TRelatKW and TIndexKW each own a list of
 * members, and each member points back to its owner and to the attribute links it uses. Outside
 * code reads through const getters, while the fields are filled by the classes themselves and by
 * the friends declared in them. Entities and attribute links are only referenced through raw
 * pointers, never owned here. A new member starts without columns, so code that walks the lists
 * has to expect null links until they are assigned.
 */
#pragma once
// Relationships between a parent and a child entity, and indexes of an entity.
#include "objects/kwStdObj.h"
#include "metaobjects/kwMetObjTypes.h"

#include <QString>

// Pointers and references are all this header needs of these classes, so declaring them avoids
// including their headers.
class TMetaKW;
class TEntityKW;
class TAttributeLinkKW;
class TRelatKW;
class TIndexKW;
class TMetaFileStreamKW;

// One key part of a relationship: a parent column and the child column that refers to it.
class TRelatMemberKW
{
public:
    // The columns are not parameters: they stay null until a friend class or a derived class sets
    // them.
    explicit TRelatMemberKW(TRelatKW* ARelat) : FRelat(ARelat) {}
    // Virtual because members are held and destroyed through this base type, while the model's
    // CreateRelatMember may return a derived one.
    virtual ~TRelatMemberKW() = default;

    TRelatKW* Relat() const { return FRelat; }
    TAttributeLinkKW* AttrLink_Parent() const { return FAttrLink_Parent; }
    TAttributeLinkKW* AttrLink_AssistResolveParent() const { return FAttrLink_AssistResolveParent; }
    TAttributeLinkKW* AttrLink_Child() const { return FAttrLink_Child; }

    // The member's column on the side of AEntityA (and AEntityB), also when that entity is a view
    // standing in for the parent or child table.
    void GetRelatAttrLinksIncludingSubst(const TEntityKW* AEntityA, TAttributeLinkKW*& AAttrLinkA) const;
    void GetRelatAttrLinksIncludingSubst(const TEntityKW* AEntityA, TAttributeLinkKW*& AAttrLinkA,
                                         const TEntityKW* AEntityB, TAttributeLinkKW*& AAttrLinkB) const;

protected:
    // TRelatKW needs access to write the link that ResolveAssistResolveParents derives.
    friend class TRelatKW;
    friend class TMetaKW;

    // Back pointer to the owner, not owned. It is used without a null test when a column is looked
    // up by entity.
    TRelatKW* FRelat;
    TAttributeLinkKW* FAttrLink_Parent = nullptr;
    // Derived from FAttrLink_Parent by ResolveAssistResolveParents and not updated by itself, so
    // it goes stale when the parent link or the assisting entity changes. It may be null even
    // after resolving.
    TAttributeLinkKW* FAttrLink_AssistResolveParent = nullptr;
    // Null means that no child column is assigned yet, which HasNotAssignedAttrLinksInChild
    // reports.
    TAttributeLinkKW* FAttrLink_Child = nullptr;
};

class TRelatKW
{
public:
    // Stores the pointers as given and registers nothing with the entities. Either may be null;
    // the lookups by entity and OwnerMeta cope with that.
    TRelatKW(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child);
    virtual ~TRelatKW();

    TEntityKW* Entity_Parent() const { return FEntity_Parent; }
    TEntityKW* Entity_Child() const { return FEntity_Child; }
    const QString& Name() const { return FName; }
    TRelatKW_Type Typ() const { return FTyp; }
    int Idx() const { return FIdx; }
    TRelatRuleKW ParentDeleteRule() const { return FParentDeleteRule; }
    TRelatRuleKW ParentInsertRule() const { return FParentInsertRule; }
    TRelatRuleKW ParentUpdateRule() const { return FParentUpdateRule; }
    TRelatRuleKW ChildDeleteRule() const { return FChildDeleteRule; }
    TRelatRuleKW ChildInsertRule() const { return FChildInsertRule; }
    TRelatRuleKW ChildUpdateRule() const { return FChildUpdateRule; }
    TRelatCardinalityKW Cardinality() const { return FCardinality; }
    int CardinalityExactlyNo() const { return FCardinalityExactlyNo; }
    bool NoNulls() const { return FNoNulls; }
    int RelatMembersCount() const { return FLxtRelatMembers.Count(); }
    TRelatMemberKW* GetRelatMembers(int Index) const { return FLxtRelatMembers.Items(Index); }
    // With begin and end the members can be walked directly in a range-based for loop, in list
    // order, as pointers that stay owned by the list.
    auto begin() const { return FLxtRelatMembers.begin(); }
    auto end() const { return FLxtRelatMembers.end(); }

    // The entity at the other end, or null when AEntity takes no part in the relationship.
    // Substitutes are not considered, unlike in GetRelatAttrLinksIncludingSubst.
    TEntityKW* GetEntity_Partner(const TEntityKW* AEntity) const;
    TEntityKW* Entity_AssistResolveParent() const;
    bool HasPKMemberInChildEntity() const;
    bool HasNotAssignedAttrLinksInChild() const;
    TRelatMemberKW* GetRelatMemberByAttrLink_Child(const TAttributeLinkKW* AAttrL) const;
    TRelatMemberKW* GetRelatMemberByAttrLink_Parent(const TAttributeLinkKW* AAttrL) const;
    // Column names joined by ADelim; a missing column is written "*".
    QString GetParentAttributeListAsDelimString(QChar ADelim, bool ASkipChildNotAssigned,
                                                bool ASkipParentNotAssigned) const;
    QString GetChildAttributeListAsDelimString(QChar ADelim, bool ASkipChildNotAssigned,
                                               bool ASkipParentNotAssigned) const;

    TRelatMemberKW* AddRelatMember();
    void RemoveRelatMember(TRelatMemberKW* AMember);
    // Call again after changing parent columns, since it stores its results in the members.
    void ResolveAssistResolveParents();
    // Reorders the owned list itself, so an index passed to GetRelatMembers may denote another
    // member afterwards; member pointers are the steadier reference.
    void SortRelatMembersByParentPKOrder();

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream, bool AReRead);

protected:
    friend class TMetaKW;

    QString AttributeListAsDelimString(bool AParent, QChar ADelim, bool ASkipChildNotAssigned,
                                       bool ASkipParentNotAssigned) const;
    TMetaKW* OwnerMeta() const;

    TMetaKW* FMeta = nullptr; // set by the model that adds the relationship
    int FIdx = -1;
    // Owns the members: pointers handed out by AddRelatMember or GetRelatMembers are valid only as
    // long as the list keeps the object.
    TObjectListKW<TRelatMemberKW> FLxtRelatMembers;
    // Not owned; destroying the relationship leaves both entities alone.
    TEntityKW* FEntity_Parent;
    TEntityKW* FEntity_Child;
    QString FName;
    TRelatKW_Type FTyp = TRelatKW_Type::RelatKW_Type_ID;
    // All six rules start as restrict, so a rule that nobody sets reads as restrict and not as
    // undefined.
    TRelatRuleKW FParentDeleteRule = TRelatRuleKW::RelatRuleKW_Restrict;
    TRelatRuleKW FParentInsertRule = TRelatRuleKW::RelatRuleKW_Restrict;
    TRelatRuleKW FParentUpdateRule = TRelatRuleKW::RelatRuleKW_Restrict;
    TRelatRuleKW FChildDeleteRule = TRelatRuleKW::RelatRuleKW_Restrict;
    TRelatRuleKW FChildInsertRule = TRelatRuleKW::RelatRuleKW_Restrict;
    TRelatRuleKW FChildUpdateRule = TRelatRuleKW::RelatRuleKW_Restrict;
    TRelatCardinalityKW FCardinality = TRelatCardinalityKW::RelatCardinalityKW_ZeroOneMore;
    int FCardinalityExactlyNo = 0;
    bool FNoNulls = false;
};

// One column of an index with its sort direction; the order of the members in the index is the
// column order of the lists made from it.
class TIndexMemberKW
{
public:
    explicit TIndexMemberKW(TIndexKW* AIndex) : FIndex(AIndex) {}
    virtual ~TIndexMemberKW() = default;

    TIndexKW* Index() const { return FIndex; }
    TAttributeLinkKW* AttributeLink() const { return FAttributeLink; }
    TIndexMemberDirection Direction() const { return FDirection; }

protected:
    friend class TIndexKW;
    friend class TEntityKW;
    friend class TMetaKW;

    TIndexKW* FIndex;
    // Null until a friend class assigns it; the list methods of TIndexKW then write an empty name.
    TAttributeLinkKW* FAttributeLink = nullptr;
    // Ascending is the silent default: only a descending member gets a suffix in the attribute
    // list.
    TIndexMemberDirection FDirection = TIndexMemberDirection::TIndexMemberAscend;
};

class TIndexKW
{
public:
    explicit TIndexKW(TEntityKW* AEntity);
    virtual ~TIndexKW();

    const QString& Name() const { return FName; }
    TIndexKW_Type Typ() const { return FTyp; }
    bool Unique() const { return FUnique; }
    bool MostUsed() const { return FMostUsed; }
    TEntityKW* Entity() const { return FEntity; }
    // Raises an error instead of returning null when the index has no entity.
    TMetaKW* Meta() const;
    int IndexMembersCount() const { return FLxtIndexMembers.Count(); }
    TIndexMemberKW* GetIndexMembers(int Index) const { return FLxtIndexMembers.Items(Index); }
    auto begin() const { return FLxtIndexMembers.begin(); }
    auto end() const { return FLxtIndexMembers.end(); }

    // Member names joined by ADelim; with AIncludeDirection a descending member gets " DESC".
    QString GetAttributeListAsDelimString(QChar ADelim, bool AIncludeDirection) const;
    QString GetAttributeLblListAsDelimString(QChar ADelim) const;

    // Needs an entity, because its model creates the member; a relationship, in contrast, can add
    // members without a model.
    TIndexMemberKW* AddIndexMember();
    void RemoveIndexMember(TIndexMemberKW* AMember);

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream, bool AReRead);

protected:
    friend class TEntityKW;
    friend class TMetaKW;

    // Not owned, and the only path from an index to its model.
    TEntityKW* FEntity;
    TObjectListKW<TIndexMemberKW> FLxtIndexMembers;
    QString FName;
    // Type and uniqueness are separate fields: a fresh index has the PK type while Unique() still
    // returns false.
    TIndexKW_Type FTyp = TIndexKW_Type::IndexKW_Type_PK;
    bool FUnique = false;
    bool FMostUsed = false;
};
