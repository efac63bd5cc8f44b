#pragma once
// The repository's view classes: one read-only row class TV_DD_<Name> and one list class per V_DD_ view
// that the program reads, generated from data/schema exactly like the table classes (TalvexObj.h).
#include "TalvexDomainObj.h"

#include "kwDBObjList.h"

#include <memory>

#include "TALVEX_VIEW_entobj_intf.h"

class TV_DD_DataElement : public TV_DD_DataElementBase
{
};

class TV_DD_DataElementList : public TV_DD_DataElementListBase
{
};

class TV_DD_Domain : public TV_DD_DomainBase
{
};

class TV_DD_Field : public TV_DD_FieldBase
{
};

class TV_DD_FieldList : public TV_DD_FieldListBase
{
};

class TV_DD_Index : public TV_DD_IndexBase
{
};

class TV_DD_IndexList : public TV_DD_IndexListBase
{
};

class TV_DD_IndexItem : public TV_DD_IndexItemBase
{
};

class TV_DD_Relationship : public TV_DD_RelationshipBase
{
};

class TV_DD_RelationshipList : public TV_DD_RelationshipListBase
{
};

class TV_DD_RelationshipItem : public TV_DD_RelationshipItemBase
{
};

class TERPModelExportBase;
class TEntityGenERP;
class TDomainGenERP;

// A table of the repository adding itself, its fields, domains, indexes and relationships to an export
// model. Names are always bound as parameters, never pasted into the statements.
class TV_DD_Table : public TV_DD_TableBase
{
public:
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

    TEntityGenERP* FEntityMeta = nullptr;

private:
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
    // Adds this view with its base tables unless the model holds an entity of its name already.
    void RunModelsmith(TERPModelExportBase& AModelExport);
    void ToMetaAndHook(TERPModelExportBase& AModelExport);

    TEntityGenERP* FEntityMeta = nullptr;
};

class TV_DD_ViewField : public TV_DD_ViewFieldBase
{
};

class TV_DD_ViewFieldList : public TV_DD_ViewFieldListBase
{
};
