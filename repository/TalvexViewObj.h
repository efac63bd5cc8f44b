#pragma once
// The repository's view classes: one read-only row class TV_DD_<Name> and one list class per V_DD_ view
// that the program reads, generated from data/schema exactly like the table classes (TalvexObj.h).
//
// A table or view object reads everything that belongs to it into lists it owns (fields with their data
// element and domain texts, relationships and indexes with their items, the views over a table, the base
// tables of a view) and turns itself into entities, attributes, domains, indexes and relationships of an
// export model. Every object it adds to the model is remembered on it, so later steps find it again.
// Reading replaces what the lists held before. Every value reaches the database as a bound parameter.
#include "TalvexDomainObj.h"

#include "entities/kwDBObjList.h"

#include <memory>

#include "TALVEX_VIEW_entobj_intf.h"

class TERPModelExportBase;
class TModelsmithERP;
class TEntityGenERP;
class TDomainGenERP;
class TAttributeLinkKW;
class TADxQueryKW;

class TV_DD_DataElement : public TV_DD_DataElementBase
{
};

class TV_DD_DataElementList : public TV_DD_DataElementListBase
{
};

class TV_DD_Domain : public TV_DD_DomainBase
{
public:
    // Looks the model's domain of this name up and hooks it; true when there is one.
    bool FindInMetaAndHook(TModelsmithERP& AMeta);
    // Adds this domain with its values (in the current repository language, by position) and hooks it.
    void ToMetaAndHook(TERPModelExportBase& AModelExport);

    TDomainGenERP* FDomainGenERP = nullptr;
};

class TV_DD_Field : public TV_DD_FieldBase
{
public:
    bool IsPKey() const;
    bool HasParentRelationship() const;
    // Adds this field as an attribute and its physical column to the entity.
    void ToMetaAndHook(TModelsmithERP& AMeta, TEntityGenERP& AEntity);

    TV_DD_DataElement V_DD_DataElement;
    TV_DD_Domain V_DD_Domain;
};

class TV_DD_FieldList : public TV_DD_FieldListBase
{
public:
    // One field per row of V_DD_FIELD_EXT, in row order, with its data element and domain filled.
    void AssignFromFieldExtList(TV_DD_Field_ExtList& AFieldExtList);
    // The description column the first non-empty text lives in, scanning field by field its long and
    // technical description, then its data element's, then its domain's; nil when all are empty.
    TAttributeLinkKW* GetFirstNotEmptyLongDescAttrLink() const;
};

class TV_DD_IndexItem : public TV_DD_IndexItemBase
{
};

class TV_DD_Index : public TV_DD_IndexBase
{
public:
    // The item field names in list order, joined by ", ".
    QString IndexFieldNameList() const;
    // Adds this index with its members to the entity.
    void ToMetaAndHook(TModelsmithERP& oMeta, TEntityGenERP& AEntityMeta, TERPModelExportBase* AModelExport);

    TV_DD_IndexItemList V_DD_IndexItemList;
};

class TV_DD_IndexList : public TV_DD_IndexListBase
{
public:
    // The indexes of a table in a language, by name, each with its items by position: two queries in
    // all, the items distributed to their indexes in one pass.
    void DBReadIncludingIndexItems(const QString& ATableName, const QString& ALanguage_ID,
                                   TERPModelExportBase* AModelExport);
};

class TV_DD_RelationshipItem : public TV_DD_RelationshipItemBase
{
public:
    // No child field: the child side is a fixed value (constant) or open (generic).
    bool IsGenericOrConstant() const;
    bool IsGeneric() const;
    bool IsConstant() const;
};

class TV_DD_Relationship : public TV_DD_RelationshipBase
{
public:
    // Scanning the items from the last, the first that joins a real child field; nil when none does.
    TV_DD_RelationshipItem* LastRelationshipItemNotGenericOrConstant() const;
    // Adds this relationship with its members when both its tables are in the model (and the exporter
    // includes attributes). AItemsQuery reads the members; it is prepared on first use and kept, so
    // one statement serves every relationship of a table.
    void ToMetaAndHook(TERPModelExportBase& AModelExport, std::unique_ptr<TADxQueryKW>& AItemsQuery);

    TV_DD_RelationshipItemList RelationshipItemList;
};

class TV_DD_Table;

class TV_DD_RelationshipList : public TV_DD_RelationshipListBase
{
public:
    // The relationships in which the table is the child, in the table's language, by id, each with its
    // items by position: two queries in all.
    void DBReadIncludingRelationshipItems(const TV_DD_Table& ATable);
    // Key data only (id, parent and child table, type) of the relationships in which the table is the
    // child (parents) or the parent (children); only identifying ones unless asked. By id.
    void ReadParentRelationships(const TV_DD_Table& ATable, bool AIncludeNotIdentifyingRelat);
    void ReadChildRelationships(const TV_DD_Table& ATable, bool AIncludeNotIdentifyingRelat);
    // By the child-field position of each relationship's last item that joins a real child field;
    // relationships without such an item go last.
    void SortByLastRelatItemPosit();

private:
    void ReadRelationships(const TV_DD_Table& ATable, bool AIncludeNotIdentifyingRelat, bool AParents);
};

class TV_DD_ViewField : public TV_DD_ViewFieldBase
{
public:
    // Adds this view field to the view entity: a column of a table of the model, or a calculated column.
    void ToMetaAndHook(TModelsmithERP& AMeta, TEntityGenERP& AEntity);

    TV_DD_DataElement V_DD_DataElement;
    TV_DD_Domain V_DD_Domain; // the data element's domain
};

class TV_DD_ViewFieldList : public TV_DD_ViewFieldListBase
{
public:
    // One view field per row of V_DD_VIEWFIELD_EXT, in row order, with its data element and domain.
    void AssignFromViewFieldExtList(TV_DD_ViewField_ExtList& AViewFieldExtList);
    // As for table fields, over the view fields' and their data elements' texts (no domain).
    TAttributeLinkKW* GetFirstNotEmptyLongDescAttrLink() const;
};

// A table of the repository adding itself, its fields, domains, indexes and relationships to an export
// model.
class TV_DD_Table : public TV_DD_TableBase
{
public:
    // Fills the fields (when the exporter includes attributes), the parent relationships (only when
    // asked) and the indexes (when the exporter includes indices); no exporter includes both.
    void DBReadAllRelatedObjects(bool AReadParentRelationships, TERPModelExportBase* AModelExport);
    // The views that have a field on this table, in the current repository language.
    void InitV_ViewList();

    // Adds this table unless the model holds an entity of its name already.
    void RunModelsmith(TERPModelExportBase& AModelExport);
    void ToMetaAndHook(TERPModelExportBase& AModelExport, bool AExportAddedForNonIdentifyingRelat);
    void ParentRelatTablesToMetaAndHook(TERPModelExportBase& AModelExport, bool AIncludeNotIdentifyingRelat);
    void ChildRelatTablesToMetaAndHook(TERPModelExportBase& AModelExport, bool AIncludeNotIdentifyingRelat);
    // Adds every relationship in which this table is the child and whose parent is in the model.
    void RunMetaAddRelationships(TERPModelExportBase& AModelExport);
    bool FindInMetaAndHook(TERPModelExportBase& AModelExport);
    // Reads the V_DD_TABLE row of a table in a language (empty: any language); false when there is none.
    bool ReadByName(const QString& ATableName, const QString& ALanguage_ID);

    TV_DD_FieldList V_FieldList;
    TV_DD_RelationshipList V_ParentRelatList;
    TV_DD_IndexList V_IndexList;
    TV_DD_ViewList V_ViewList;
    TEntityGenERP* FEntityMeta = nullptr;

private:
    void IndexesToMetaAndHook(TERPModelExportBase& AModelExport);
    void RelatTablesToMeta(TERPModelExportBase& AModelExport, bool AIncludeNotIdentifyingRelat, bool AParents);
};

class TLogTreeMessageKW;

class TV_DD_TreeNode : public TV_DD_TreeNodeBase
{
public:
    // The children of this node in its language, ordered by description, then id; the caller owns them.
    std::unique_ptr<TV_DD_TreeNodeList> Create_V_DD_ChildNodeList() const;
    // The parent node (only its key filled when its row is missing), or nothing for the root.
    std::unique_ptr<TV_DD_TreeNode> Create_ParentNode() const;
    // Fills AExpandList with the path below the root down to the node (root's child first, the node
    // last). The structure comes from outside systems: a cycle ends the walk with an error naming the
    // node met twice (logged to AErrorLog when given) instead of looping.
    static void FillExpandNodeList(int ATreeID, int ATreeNodeID, const QString& ALanguageID,
                                   TV_DD_TreeNodeList& AExpandList, TLogTreeMessageKW* AErrorLog = nullptr);
};

class TV_DD_View : public TV_DD_ViewBase
{
public:
    // Fills the view fields (when the exporter includes attributes) and always the base tables.
    void DBReadAllRelatedObjects(TERPModelExportBase* AModelExport);
    // The tables the view reads from, in the current repository language.
    void InitV_TableList();

    // Adds this view with its base tables unless the model holds an entity of its name already.
    void RunModelsmith(TERPModelExportBase& AModelExport);
    void ToMetaAndHook(TERPModelExportBase& AModelExport);
    bool FindInMetaAndHook(TERPModelExportBase& AModelExport);

    TV_DD_ViewFieldList V_DD_ViewFieldList;
    TV_DD_TableList V_DD_TableList;
    TEntityGenERP* FEntityMeta = nullptr;
};
