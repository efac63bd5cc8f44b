#pragma once
// The repository's table classes: one row class TDD_<Name> and one list class TDD_<Name>List per DD_
// table, generated from data/schema with a typed property per column (and its value object, <COL>_Obj).
// Where the program extends a class, the generated one is named <class>Base (<class>ListBase for lists)
// and the class of the plain name below derives from it; the pool registers and creates the derived one.
#include "TalvexDomainObj.h"

#include "entities/kwDBObjList.h"

#include <QSet>

#include <functional>

class TLogTreeMessageKW;
class TADxQueryKW;
using TADxQueryVarKW = std::unique_ptr<TADxQueryKW>;

// The common base of the members of a subject area (its tables and its views).
class TProcessLogKW;

class TModelsmithERP;
struct TSubjectAreaExchangeArea;

class TDD_SubjectAreaItem : public TEntityObjKW
{
public:
    // Both member kinds map these to their columns; a base without them raises.
    virtual int SubjectAreaID() const;
    virtual void SetSubjectAreaID(int AValue);
    // Table members have no type: they read "undefined" and ignore writes.
    virtual TDD_ViewType ItemType() const;
    virtual void SetItemType(TDD_ViewType AValue);
    virtual QString ItemName() const;
    virtual void SetItemName(const QString& AValue);
    // Whether the table or view the member names exists; a missing one is logged to APC as an error.
    virtual bool CheckItemExistsInDB(TProcessLogKW* APC);

    // The display description, filled when members are read; never stored.
    QString Short_Desc;
};

enum class TDD_SAPBWTable_FactAddMode {
    dd_sapbwtable_LogiFact_add_l1,
    dd_sapbwtable_LogiFact_add_l2,
    dd_sapbwtable_LogiFact_add_l3,
    dd_sapbwtable_PhysFact_add_l1,
    dd_sapbwtable_PhysFact_add_l2,
    dd_sapbwtable_PhysFact_add_l3
};

enum class TERP_TempGenerateRelatsRuleBased_SpecialRuleType {
    grelRBSR_IncPSoft_EFFDT,
    grelRBSR_IncPSoft_EFFSEQ,
    grelRBSR_IncPSoft_SETID,
    grelRBSR_ReplLast,
    grelRBSR_ReplLastOpt
};
using TERP_TempGenerateRelatsRuleBased_SpecialRuleSet = QSet<TERP_TempGenerateRelatsRuleBased_SpecialRuleType>;

// Maps an ERP data type with its length and decimals (adjusted in place) to the repository data-type
// code; installed by the repository settings of the open repository. Unset: the data type stays null.
using TTalvexDataTypeMapperFunc = std::function<QString(const QString& AERPType, int& ALen, int& ADec)>;
void SetTalvexDataTypeMapper(TTalvexDataTypeMapperFunc AMapper);

// The 34 tables of a repository, every table after its parents (the order of export, import and the
// statistics).
const QStringList& TalvexRepositoryTableNames();

// Text in single quotes with inner quotes doubled, as the hand-written repository SQL writes it.
QString TalvexQuoted(const QString& AText);

// The language condition of listings over description views: the current repository language when the
// repository holds more than one, else empty (no condition). Installed with the repository settings.
using TTalvexListLanguageFunc = std::function<QString()>;
void SetTalvexListLanguage(TTalvexListLanguageFunc AFunc);
QString TalvexListLanguage();

#include "TALVEX_TAB1_entobj_intf.h"
#include "TALVEX_TAB2_entobj_intf.h"

class TDD_DataElement : public TDD_DataElementBase
{
public:
    bool DBExist_Domain() const;
    void DBCreateGenericDataElementIfNotExist(const QString& ADD_DataType_ERP, int ALen, int ADec,
                                              TLogTreeMessageKW* AParentLogTreeMsg);
};

class TDD_Domain : public TDD_DomainBase
{
public:
    // The repository data type, length and decimals for the ERP data type (through the data-type mapper).
    void EvalDD_DataType();
    // Fills a generic name and origin; inserts the row unless a domain of that name exists (then nothing
    // is written or logged).
    void DBCreateGenericDomainIfNotExist(TLogTreeMessageKW* AParentLogTreeMsg);
};

class TDD_Field : public TDD_FieldBase
{
public:
    bool IsPKey() const;
    bool DBExist_DataElement() const;
    // A missing data element is logged and created as a generic one under the field's name for it.
    void CheckConstrainsForDataElementAndInsertIfNotExist(TLogTreeMessageKW* AParentLogTreeMsg);
};

class TDD_FieldList : public TDD_FieldListBase
{
public:
    // The table's key fields (all fields) ordered by POSIT, appended to the list. The forms with a query
    // prepare once and keep the query in AQuery for the caller's next table.
    void ReadPKFields(const QString& AEntityName);
    void ReadPKFields(const QString& AEntityName, TADxQueryVarKW& AQuery);
    void ReadAllFields(const QString& AEntityName);
    void ReadAllFields(const QString& AEntityName, TADxQueryVarKW& AQuery);
    // The key fields of every parent table of a relationship, sorted in memory by table name and POSIT.
    void ReadAllPKFieldsUsedInForParentTablesSorted();
    TDD_Field* GetFieldByName(const QString& AFieldName) const;
    // Sorts by POSIT and numbers the items from AStartPositNr on (in memory).
    void ReNumberPosits(int AStartPositNr);
};

class TDD_Index : public TDD_IndexBase
{
public:
    TDD_Index();
    ~TDD_Index() override;
    TDD_IndexItemList* IndexItemList() const { return FIndexItemList.get(); }
    // Working flag of the JD Edwards extraction; never stored.
    bool JDE_TempLoadFlagForPK = false;

private:
    std::unique_ptr<TDD_IndexItemList> FIndexItemList;
};

class TDD_IndexList : public TDD_IndexListBase
{
};

class TDD_Relationship : public TDD_RelationshipBase
{
public:
    // Working data of the rule-based relationship generation; never stored.
    QString ERP_TempGenerateRelatsRuleBased_ChildFieldNames;
    TERP_TempGenerateRelatsRuleBased_SpecialRuleSet ERP_TempGenerateRelatsRuleBased_SpecialRules;
    int ERP_TempGenerateRelatsRuleBased_RuleLine = 0;
    QString ERP_TempGenerateRelatsRuleBased_RuleAsText() const;
};

class TDD_RelationshipList : public TDD_RelationshipListBase
{
};

class TDD_SubjectArea_Table : public TDD_SubjectArea_TableBase
{
public:
    int SubjectAreaID() const override { return DD_SUBJECTAREA_ID(); }
    void SetSubjectAreaID(int AValue) override { SetDD_SUBJECTAREA_ID(AValue); }
    QString ItemName() const override { return DD_TABLENAME(); }
    void SetItemName(const QString& AValue) override { SetDD_TABLENAME(AValue); }
    bool CheckItemExistsInDB(TProcessLogKW* APC) override;
};

class TDD_SubjectArea_View : public TDD_SubjectArea_ViewBase
{
public:
    int SubjectAreaID() const override { return DD_SUBJECTAREA_ID(); }
    void SetSubjectAreaID(int AValue) override { SetDD_SUBJECTAREA_ID(AValue); }
    TDD_ViewType ItemType() const override { return DD_VIEWTYPE(); }
    void SetItemType(TDD_ViewType AValue) override { SetDD_VIEWTYPE(AValue); }
    QString ItemName() const override { return DD_VIEWNAME(); }
    void SetItemName(const QString& AValue) override { SetDD_VIEWNAME(AValue); }
    bool CheckItemExistsInDB(TProcessLogKW* APC) override;
};

// A subject area with its members: table members first, then view members, under one combined index.
class TDD_SubjectArea : public TDD_SubjectAreaBase
{
public:
    TDD_SubjectArea();
    ~TDD_SubjectArea() override;

    TDD_SubjectArea_TableList* SubjectArea_Tables() const { return FSubjectArea_Tables.get(); }
    TDD_SubjectArea_ViewList* SubjectArea_Views() const { return FSubjectArea_Views.get(); }
    int ItemCount() const;
    TDD_SubjectAreaItem* GetItem(int AIndex) const;
    void ClearItems();
    // Reloads the members, with their descriptions, of the tables and views that still exist.
    void ReadItems();
    // Replaces the members by the entities of an export model, skipping those ANotInSubjectArea holds;
    // nothing is written.
    void ReadItems(const TModelsmithERP& AMeta, const TDD_SubjectArea* ANotInSubjectArea);
    bool ExistTableItem(const QString& ATableName) const;
    bool ExistViewItem(TDD_ViewType AViewType, const QString& AViewName) const;
    void AddTableItem(const QString& ATableName);
    void AddViewItem(TDD_ViewType AViewType, const QString& AViewName);
    // AAttrIndex 1: by description, else by name; letter case ignored.
    void SortItems(int AAttrIndex, bool ADesc);
    void DeleteItem(int AIndex);
    void DeleteItems();
    // Deletes the area's row together with all its member rows, in one transaction.
    void DBDeleteWithMembers();
    int GetNewSubject_Area_Id();
    // The exchange text of the area, appended to AStringList.
    void AppendToStringList(QStringList& AStringList, TProcessLogKW* APC);
    // Reads one area from the head of AStringList, removes its lines and stores it (an area of the same
    // name is replaced, members included, in one transaction).
    void ReadAndRemoveFromStringList(QStringList& AStringList, TProcessLogKW* APC);
    // Stores an area read from the exchange text under a new id: members not in the repository are
    // logged and left out, an area of the same name is replaced, members included, in one transaction,
    // and a blank name becomes "NewImport_<time>". False (logged) when storing failed; nothing changed.
    bool StoreExchangeArea(const TSubjectAreaExchangeArea& AArea, TProcessLogKW* APC);

private:
    std::unique_ptr<TDD_SubjectArea_TableList> FSubjectArea_Tables;
    std::unique_ptr<TDD_SubjectArea_ViewList> FSubjectArea_Views;
};

class TDD_Table : public TDD_TableBase
{
public:
    // New lists the caller owns.
    std::unique_ptr<TDD_FieldList> CreatePKFieldList(TADxQueryVarKW& AQuery);
    std::unique_ptr<TDD_FieldList> CreateAllFieldList(TADxQueryVarKW& AQuery);
    // NUMBER_OF_PARENT_TABLES and NUMBER_OF_CHILD_TABLES from the relationships, in the database.
    void RecalcNoOfTables();
    // Clears the parent references of the table's fields that no relationship item backs.
    void DeleteNotExistingDD_ParentRefs();
    std::unique_ptr<TDD_TableList> CreateFactAddTableList(TDD_SAPBWTable_FactAddMode AMode);
};

class TDD_TableList : public TDD_TableListBase
{
};

class TDD_Tree : public TDD_TreeBase
{
public:
    // Writes a new tree: the tree row with one description per language, the node class with its
    // descriptions, and the root node (flags "N") with its descriptions. ALanguageIds are the repository
    // ids of the languages selected for extraction.
    void InitDBForNewTree(int ADD_Tree_ID, const QString& ADD_Tree_ShortDesc, int ADD_TreeRootNode_ID,
                          const QString& ADD_TreeRootNode_ShortDesc, int ADD_TreeNodeClass_ID,
                          const QString& ADD_TreeNodeClass_ShortDesc, const QString& ADD_TreeNodeClass_DescSuffix,
                          int ADD_TreeNodeClass_IconID, bool ADD_TreeNodeClass_DeleteIfHasNoChilds,
                          const QStringList& ALanguageIds);
    void InitDBForNewTree(int ADD_Tree_ID, const QString& ADD_Tree_ShortDesc, int ADD_TreeRootNode_ID,
                          const QString& ADD_TreeRootNode_ShortDesc, TDD_TreeNodeClass& ADD_TreeNodeClass,
                          TDD_TreeNodeClass_Desc& ADD_TreeNodeClass_Desc, const QStringList& ALanguageIds);
    static void InitDBForNewTreeNodeClass(int ADD_Tree_ID, int ADD_TreeNodeClass_ID,
                                          const QString& ADD_TreeNodeClass_ShortDesc,
                                          const QString& ADD_TreeNodeClass_DescSuffix, int ADD_TreeNodeClass_IconID,
                                          bool ADD_TreeNodeClass_DeleteIfHasNoChilds, const QStringList& ALanguageIds);
    static void InitDBForNewTreeNodeClass(TDD_TreeNodeClass& ADD_TreeNodeClass,
                                          TDD_TreeNodeClass_Desc& ADD_TreeNodeClass_Desc,
                                          const QStringList& ALanguageIds);
};

class TDD_TreeNode : public TDD_TreeNodeBase
{
};

using TDD_TreeNodeClass_ID_Array = QList<int>;

class TDD_TreeNodeList : public TDD_TreeNodeListBase
{
public:
    // Appends the tree's nodes of the given classes sorted by TEMP_EXTRACT_INFO<AExtractInfoNr>.
    void ReadAllNodesForTreeAndClassOrderByTempExtractInfo(int ADD_Tree_ID,
                                                           const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter,
                                                           int AExtractInfoNr);
};

class TDD_View : public TDD_ViewBase
{
};

class TDD_ViewList : public TDD_ViewListBase
{
};

class TDD_ViewField : public TDD_ViewFieldBase
{
public:
    // A view field pointing to a table field that does not exist loses that reference (in memory).
    void CheckConstrainsForTableFieldAndRemoveIfnotExist(TLogTreeMessageKW* AParentLogTreeMsg);
};

class TDD_ViewFieldList : public TDD_ViewFieldListBase
{
public:
    void ReNumberPosits();
    // Equal view field names get "_" + a running number until all names differ.
    void UnifyViewFieldNames();
    void CheckConstrainsForTableFieldsAndRemoveIfnotExist(TLogTreeMessageKW* AParentLogTreeMsg);
};
