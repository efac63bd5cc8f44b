#pragma once
// The Siebel extractor and its steps. Siebel keeps its data dictionary and its user-interface metadata in
// repository tables of its own database, one set of rows per Siebel repository (REPOSITORY_ID) with an
// inactive flag on every object: tables (S_TABLE), their columns with keys, foreign keys and lists of
// values (S_COLUMN), indexes (S_INDEX, S_INDEX_COLUMN), the lists of values themselves (S_LST_OF_VAL),
// business components with their fields and joins (S_BUSCOMP, S_FIELD, S_JOIN) and, above them, business
// objects, views, screens and applications. The steps read the chosen repository over the source
// connection: column types become domains and data elements (plus one generic pair per Siebel field type),
// tables and columns tables and fields with their primary keys, indexes and single-column foreign keys
// relationships, business components views of type BO1 with their fields, and the user-interface metadata
// two application trees.
#include "ExtractBase.h"
#include "ExtractDirectInsert.h"
#include "TalvexObj.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

class DacSQLiteCursor;
class TAttributeLinkObjKW;
class TDBArrayStmtsForEntObjKW;
class TDD_DomainList;
class TDD_DomainValue_Desc;
class TDD_Field_Desc;
class TDD_Index;
class TDD_IndexItem;
class TDD_RelationshipItem;
class TDD_Table_Desc;
class TDD_TreeNodeList;
class TDD_View_Desc;
class TDD_ViewField_Desc;
class TADxConnectionKW;

// The type names of the column-type rows the domain step read (one per row, in the order read), kept for
// the data-element step of the same run, which would read the same rows again.
struct TSiebelKeptColumnTypes
{
    const TADxConnectionKW* Source = nullptr;
    QString SQL;
    std::vector<QString> Names;
};

// Makes the Siebel extractor known to the class registry (the program and the tests call it at start).
void RegisterExtractSiebelClasses();

class TExtractorSiebel : public TExtractorBase
{
public:
    TExtractorSiebel() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSiebel; }
    void BuildExtractorSteps() override;
    bool DoExtractLanguagesCheck(QString& AErrorString) override;
    std::unique_ptr<QStringList> SourceGrantTableNameList() const override;
    // Drops what the steps kept for later steps, also when the run failed.
    void AfterRun() override;

    // The Siebel repository id of the run, set by the repository id check.
    QString FRepositoryID;
    // What the domain step kept for the data-element step; that step takes it (or drops it unused).
    std::unique_ptr<TSiebelKeptColumnTypes> FKeptColumnTypes;
};

// The base of every Siebel step: the repository filters, the naming rules and the source access.
class TSiebelExtractorStep_SQLMoveBase : public TExtractorStep_SQLMoveBase
{
public:
    TExtractorSiebel* SiebelExtractor() const;
    QString SiebelRepositoryID() const;

    // " WHERE [alias.]REPOSITORY_ID = 'id' " and the same with " AND ".
    QString SiebelRepositoryWhere(const QString& AAlias = {}) const;
    QString SiebelRepositoryAnd(const QString& AAlias = {}) const;
    // " AND [alias.]INACTIVE_FLG = 'N' " and " AND [alias.]ACTIVE_FLG = 'Y' ".
    static QString SiebelInactiveAnd(const QString& AAlias = {});
    static QString SiebelActiveAnd(const QString& AAlias = {});
    // "<GENERIC_SIEBEL_" + code + ">".
    static QString SiebelGenericName(const QString& ACode);
    // [LOV type "_"] data type "_" |length| [ "_" |decimals| ], the numbers zero-padded to six digits.
    static QString SiebelTypeName(const QString& ALovType, const QString& ADataType, int ADecimals, int ALength);
    // 10 for a number ("N") without decimals, else the length.
    static int SiebelTypeLength(const QString& ADataType, int ALength, int ADecimals);
    static bool IsSiebelNumber10Name(const QString& AName);
    // The repository name of a Siebel object: the trimmed name (upper case when asked), or prefix "_" row id
    // when it is empty; a name longer than 59 less the row id's length is cut to that and given "_" and the
    // row id. AUtf8 counts the limit in UTF-8 bytes (a UTF-8 repository) and never cuts inside a character.
    static QString SiebelObjectName(const QString& AName, const QString& ARowID, bool AUpper, const QString& APrefix,
                                    bool AUtf8);
    // The same for the current repository.
    static QString SiebelObjectName(const QString& AName, const QString& ARowID, bool AUpper, const QString& APrefix);
    // The thirteen Siebel field types as "code;description;ERP type;length;decimals", or the codes alone.
    static QStringList SiebelDataTypes(bool ACodesOnly);

    // The source table-owner prefix (P of the statements).
    QString P() const { return SourceTableOwnerPrefix(); }
    QString DefaultRepoLanguageID() const;

    const TEntityObjClassKW* RepoEntityObjClass() const override { return nullptr; }
    // Dictionaries of a million columns: the rows read are not kept.
    bool ReadsSourceForward() const override { return true; }
    // A SQLite source's rows are read straight from SQLite.
    bool ReadsSourceTextDirectly() const override { return true; }
    // On SQLite a commit per batch costs a sync to disk each.
    bool WritesInOneTransaction() const override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    // The attributes a template step writes (the required ones are written always).
    virtual QStringList WrittenAttributes() const { return {}; }
    // Runs the move; a step that can write its rows straight into the repository (TDirectInsert) does so in
    // the set-based ways, and when they are refused runs it again the ordinary way.
    void DoExtract() override;
    void AfterMoveCleanup() override
    {
        ForgetSourceColumns();
        FColumnIndexes.clear();
    }

protected:
    // The current source row's column as text, NULL as empty (the position is looked up once per run).
    QString Column(const char* AName);
    int ColumnInt(const char* AName);
    // Sets a description attribute cut to its domain length (and to the column's bytes in UTF-8).
    static void SetLimited(TEntityObjKW& AObj, const char* AAttr, const QString& AText);
    // The same on an attribute looked up once (a look-up by name goes through all of the object's).
    static void SetLimited(TAttributeLinkObjKW& AAttr, const QString& AText);
    // The text SetLimited stores in the attribute.
    static QString LimitedText(TAttributeLinkObjKW& AAttr, const QString& AText);
    // Whether the step can write its rows with TDirectInsert.
    virtual bool HasDirectWrites() const { return false; }
    // Whether this run of the move writes them so: MapSourceRow then writes every row itself and skips it.
    bool Direct() const { return FDirect; }
    // A bulk statement set for rows a step writes beside the template's, its errors through the step.
    std::unique_ptr<TDBArrayStmtsForEntObjKW> NewStmts(int AMin, int AMax, TDBArrayStmtsForEntObjKW* AParent);
    int FixArraySize() const;
    // Whether a load may write a value a later step would fill in (a field's domain, a view field's data
    // element): a real run in the set-based ways, where the later steps' look-ups compare names byte for
    // byte as the loads' do.
    bool LoadMayWriteLaterValues() const;
    // The same, and the reorganisation after the extraction is selected after this step.
    bool ReorganisationFollows() const;

private:
    // The positions of the columns read so far in the rows read forward, by the name's address.
    std::vector<std::pair<const char*, int>> FColumnIndexes;
    bool FDirect = false;
};

class TSiebelExtractorStep_CheckRepositoryID : public TSiebelExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Check existance of Siebel Repository ID"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_PrepareSourceEnvironment; }
    void InitSourceSQL() override;
    void DoExtract() override;
};

class TSiebelExtractorStep_Domain : public TSiebelExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Domain"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domain; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

protected:
    // The column-type statement shared with the data-element step.
    QString ColumnTypeSQL() const;
    // The type name of the current column-type row.
    QString ColumnTypeName();
    // Whether this step keeps what it reads for the data-element step.
    virtual bool KeepsForDataElements() const;
    // Whether a name is a repeat (N_000010 after its first time, or the previous row's name).
    bool IsRepeatedName(const QString& AName);
    virtual void WriteGenericRows();
    bool FFirstRow = true;
    bool FNumber10Written = false;
    QString FLastName;
    std::unique_ptr<TSiebelKeptColumnTypes> FKeeping;
};

// Values of the lists of values, for every domain of the list's type.
class TSiebelExtractorStep_DomainValue : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TSiebelExtractorStep_DomainValue();
    ~TSiebelExtractorStep_DomainValue() override;
    QString DescriptionText() const override { return QStringLiteral("DomainValue"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domainvalue; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

    // The key of a value: [sub type "-"] name.
    static QString DomainValueKey(const QString& ASubType, const QString& AName);

private:
    struct TTarget
    {
        QString Domain;
        int Length = 0;
        int Posit = 0;
        std::vector<QString> Keys; // written so far, sorted
    };
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDescStmts;
    std::unique_ptr<TDD_DomainValue_Desc> FDesc;
    // Domains by LOV type (TEMP_EXTRACT_INFO1), sorted by type and name.
    std::vector<std::pair<QString, TTarget>> FTargets;
};

class TSiebelExtractorStep_DataElement : public TSiebelExtractorStep_Domain
{
public:
    QString DescriptionText() const override { return QStringLiteral("DataElement"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void InitSourceSQL() override;
    qint64 KeptRowCount() const override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

protected:
    void WriteGenericRows() override;
    bool KeepsForDataElements() const override { return false; }

private:
    // The domain step's rows of this run, when it read the same statement on the same connection.
    std::unique_ptr<TSiebelKeptColumnTypes> FTaken;
    size_t FTakenPos = 0;
};

class TSiebelExtractorStep_Table : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TSiebelExtractorStep_Table();
    ~TSiebelExtractorStep_Table() override;
    QString DescriptionText() const override { return QStringLiteral("Table"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

private:
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDescStmts;
    std::unique_ptr<TDD_Table_Desc> FDesc;
};

// Columns with their texts; key columns also make the table's primary key "PK_INDEX_" + table.
class TSiebelExtractorStep_Field : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TSiebelExtractorStep_Field();
    ~TSiebelExtractorStep_Field() override;
    QString DescriptionText() const override { return QStringLiteral("Fields + Primary Keys"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_field; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

    static QString PKIndexName(const QString& ATable) { return QStringLiteral("PK_INDEX_") + ATable; }

    bool HasDirectWrites() const override { return true; }

private:
    void RecreateIndexes(bool AThrow);
    // The field, its description, the primary key and its items, when they are written directly.
    std::unique_ptr<TDirectInsert> FDirectRows, FDirectDescs, FDirectIndexes, FDirectIndexItems;
    // The keys of the field tables, set aside beside the other indexes when the fields are written directly.
    std::unique_ptr<TIndexesAside> FIndexesAside;
    // The table of the primary key written last.
    QString FKeyTable;
    // Each data element's domain as stored, when the fields are written with their domains.
    QHash<QString, QString> FDomainOf;
    TAttributeLinkObjKW* FDomain = nullptr;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDescStmts, FIndexStmts, FIndexItemStmts;
    std::unique_ptr<TDD_Field_Desc> FDesc;
    TAttributeLinkObjKW* FDescShort = nullptr;
    TAttributeLinkObjKW* FDescLong = nullptr;
    std::unique_ptr<TDD_Index> FIndex;
    std::unique_ptr<TDD_IndexItem> FIndexItem;
    bool FIndexesDropped = false;
    int FPosit = 1;
    QString FTable;
};

class TSiebelExtractorStep_Index : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TSiebelExtractorStep_Index();
    ~TSiebelExtractorStep_Index() override;
    QString DescriptionText() const override { return QStringLiteral("Index"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_index; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

    // A run that starts after the field step has lost the primary keys that step writes with the fields
    // (the restart empties the index tables): they are made again from the key fields in the repository.
    void RederivePrimaryKeys();
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    bool HasDirectWrites() const override { return true; }

private:
    // The index and its items, when they are written directly.
    std::unique_ptr<TDirectInsert> FDirectRows, FDirectItems;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FItemStmts;
    std::unique_ptr<TDD_IndexItem> FItem;
    QString FLastTable, FLastIndex;
    TDD_IndexType FLastType = TDD_IndexType::dd_indextype_PK;
    bool FHasLast = false;
    int FPosit = 0;
};

class TSiebelExtractorStep_Relationship : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TSiebelExtractorStep_Relationship();
    ~TSiebelExtractorStep_Relationship() override;
    QString DescriptionText() const override { return QStringLiteral("Relationships"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    bool HasDirectWrites() const override { return true; }

private:
    // The relationship and its item, when they are written directly.
    std::unique_ptr<TDirectInsert> FDirectRows, FDirectItems;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FItemStmts;
    std::unique_ptr<TDD_RelationshipItem> FItem;
    int FId = 0;
};

// One view of type BO1 per business component.
class TSiebelExtractorStep_View : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TSiebelExtractorStep_View();
    ~TSiebelExtractorStep_View() override;
    QString DescriptionText() const override { return QStringLiteral("View"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_view; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

private:
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDescStmts;
    std::unique_ptr<TDD_View_Desc> FDesc;
};

class TSiebelExtractorStep_ViewField : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TSiebelExtractorStep_ViewField();
    ~TSiebelExtractorStep_ViewField() override;
    QString DescriptionText() const override { return QStringLiteral("ViewField"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_viewfield; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    bool HasDirectWrites() const override { return true; }

private:
    // The view field and its description, when they are written directly, and their tables' indexes.
    std::unique_ptr<TDirectInsert> FDirectRows, FDirectDescs;
    std::unique_ptr<TIndexesAside> FIndexesAside;
    // The repository fields' data elements by table and field, when the view fields that refer to a field
    // are written with its data element.
    std::unique_ptr<QHash<QByteArray, QString>> FFieldDataElements;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDescStmts;
    std::unique_ptr<TDD_ViewField_Desc> FDesc;
    TAttributeLinkObjKW* FDescShort = nullptr;
    TAttributeLinkObjKW* FDescLong = nullptr;
    QStringList FTypeCodes;
    QString FBusComp;
    int FPosit = 1;
};

// ---- Application hierarchies ------------------------------------------------------------------------

// The shared join of the user-interface metadata and the working state of the two tree-building steps.
class TSiebelExtractorStep_HierarchyBase : public TSiebelExtractorStep_SQLMoveBase
{
public:
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
    bool HasDirectWrites() const override { return true; }

protected:
    // The select list, then the join restricted to the repository and active rows, then the ordering.
    QString HierarchySQL(const QString& ASelect, const QString& AOrderBy) const;

    struct TNode
    {
        int Id;
        int ClassId;
        QString RowId;
        QString Desc;
    };
    struct TEdge
    {
        int Parent, Child;
    };
    struct TNodeView
    {
        int Node;
        QString View;
    };
    // A new node of the tree (with its description) appended to the list; answers its index.
    int AddNode(std::vector<TNode>& AList, int AClassId, const QString& ARowId, const QString& ADesc);
    static int FindNode(const std::vector<TNode>& AList, const QString& ARowId);
    // The current row's application (a new node under the root when it changes) and its middle-level object
    // (business object or screen): a new node, or the one met under an earlier application, linked under
    // the application; FFirstVisit tells whether it is new. Answers whether the middle object changed.
    bool EnterApplicationAndMiddle(int AMiddleClass, const char* ARowIdColumn, const char* ANameColumn,
                                   const QString& APrefix);
    void WriteLists(const std::vector<const std::vector<TNode>*>& ANodeLists, const std::vector<TEdge>& AEdges,
                    const std::vector<TNodeView>& AViews);
    // The same rows with direct inserts.
    void WriteListsDirectly(const std::vector<const std::vector<TNode>*>& ANodeLists,
                            const std::vector<TEdge>& AEdges, const std::vector<TNodeView>& AViews);
    QStringList ExtractLanguageIds() const;
    void ClearLists();

    int FTreeId = 0;
    int FNodeCounter = 1;
    bool FFirstVisit = false;
    int FCurrentTop = -1; // index of the current application node
    int FCurrentMid = -1; // index of the current business-object or screen node
    int FCurrentLow = -1; // index of the current view node
    std::vector<TNode> FTop, FMid, FLow;
    std::vector<TEdge> FEdges;
    std::vector<TNodeView> FViews;
};

class TSiebelExtractorStep_ApplBusObjHierarchy : public TSiebelExtractorStep_HierarchyBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Application + Business Object Hierarchy"); }
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;
};

class TSiebelExtractorStep_ApplScreenHierarchy : public TSiebelExtractorStep_HierarchyBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Application + Screen + View Hierarchy"); }
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;
};

// Attaches the business components to the view nodes of tree 2 that the screen step wrote.
class TSiebelExtractorStep_ApplScreenHierarchy2 : public TSiebelExtractorStep_HierarchyBase
{
public:
    QString DescriptionText() const override
    {
        return QStringLiteral("Application + Screen + View Hierarchy / Step 2");
    }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    // The node views, when they are written directly.
    std::unique_ptr<TDirectInsert> FDirectViews;
    std::vector<std::pair<QString, int>> FViewNodes; // (view row id, node id), sorted
    QString FCurrentView;
    int FCurrentNode = 0;
};
