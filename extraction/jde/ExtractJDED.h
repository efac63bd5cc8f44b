#pragma once
// The JD Edwards EnterpriseOne extractor. Domains, data elements and their texts come from the data
// dictionary tables by SQL (F9210 data items, F9202 their texts, F00165 the long texts, often RTF); tables,
// business views and the system-code hierarchy come from the XML definition files "Tables.xml",
// "Views.xml" and "SysCodes.xml" that the user exports into one folder (ExtractJDEDXML.h reads them).
//
// The XML steps collect one table, view or system code at a time in working rows that their reader fills
// attribute by attribute, and write it through batched statements when the reader signals its end. The table
// step writing straight into a SQLite repository takes plain rows instead (TJDETableRows), which its reader
// fills on the parsing thread, so that the calling thread only binds and inserts them. The database steps
// must run first: the fields of "Tables.xml" name data elements. The table step must run before the view step
// (view columns find their table's column prefix in the repository), and both before the system-code step,
// which hangs tables and views under their system codes.
#include "ExtractBase.h"
#include "dac/DacTransaction.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TDD_Table;
class TDD_Table_Desc;
class TDD_FieldList;
class TDD_IndexList;
class TDD_Field;
class TDD_IndexItem;
class TDD_View;
class TDD_View_Desc;
class TDD_ViewField;
class TDD_ViewFieldList;
class TDD_TreeNode;
class TDD_TreeNode_Desc;
class TDD_TreeStruct;
class TDD_TreeNodeList;
class TDBArrayStmtsForEntObjKW;
class DacSQLitePageHandOver;
class TExtractorJDED;
class TJDEXMLTables;
class TDirectInsert;
class TLogicalNameMaker;
struct TJDETableRows;
namespace db {
class Field;
}

// Makes the JD Edwards extractor known to the class registry (the program and the tests call it at start).
void RegisterExtractJDEDClasses();

// The repository domain name of a data item: class and type (upper case, trimmed, "_" between them, "U"
// when both are blank), the length padded to five digits, "_" and the decimals padded to two when given,
// "_A" and the array member number when above 0 (ABC, S, 40, "0", 0 gives ABC_S00040_00).
QString JDEDomainName(const QString& AClass, const QString& AType, const QString& ALength, const QString& AArrayNo,
                      const QString& ADecimals);

// ---- The XML steps ----------------------------------------------------------------------------------

class TExtractorStepJDED : public TExtractorStepConnectToSourceBase
{
public:
    TExtractorStepJDED();
    ~TExtractorStepJDED() override;

    TExtractorJDED* JDEExtractor() const;
    // The table from a small cache of repository tables, else read by key; nullptr (with one info entry
    // per run of references to the same missing name) when the repository does not hold it. The cache
    // owns the result.
    TDD_Table* GetCachedTable(const QString& ATableName);
    // The column prefix the table step stored for the table.
    virtual bool GetCachedTablePrefix(const QString& ATableName, QString& APrefix);
    // The repository id of the extraction's default language (all JD Edwards texts go there).
    QString DefaultLanguageRepoID() const;

protected:
    // A statement set of the step, a child of AParent (whose pending rows go first) when given.
    std::unique_ptr<TDBArrayStmtsForEntObjKW> NewStmts(int ASize, TDBArrayStmtsForEntObjKW* AParent = nullptr);
    void ClearTableCache();
    // The info entry for a table a file refers to and the repository does not hold, once per run of
    // references to the same name.
    void ReportMissingTable(const QString& ATableName);
    // An info entry of the step while it reads its file: held back while the step writes directly (a refused
    // row starts the step again), given by GiveNotes when the direct writes stand.
    void Note(const QString& AText);
    void HoldNotes();
    void GiveNotes();
    void ForgetNotes();
    // ALoad(true) where the step writes directly into the repository (the set-based ways of a real run);
    // ALoad(false) where it does not, or after a refused row (logged with AAgainText): the file is then read
    // again the ordinary way.
    void LoadDirectFirst(const QString& AAgainText, const std::function<void(bool)>& ALoad);

private:
    bool FHoldNotes = false;
    QStringList FHeldNotes;
    std::deque<std::unique_ptr<TDD_Table>> FDD_TableCacheList;
    QString FDD_TableCacheLastMissingTableName;
};

class TExtractorStepJDED_ReadTableXML : public TExtractorStepJDED
{
public:
    TExtractorStepJDED_ReadTableXML();
    ~TExtractorStepJDED_ReadTableXML() override;
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Read Table Info from XML"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table; }
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;

    // The working rows the reader fills (they exist while DoExtract runs).
    TDD_Table& DD_Table() const { return *FDD_Table; }
    TDD_Table_Desc& DD_Table_Desc() const { return *FDD_Table_Desc; }
    TDD_FieldList& DD_FieldList() const { return *FDD_FieldList; }
    TDD_IndexList& DD_IndexList() const { return *FDD_IndexList; }
    // At every table start.
    virtual void TableObjsInit();
    // At the end of a table's index list: key fields first, then the table with its rows.
    virtual void TableObjsDBWrite();
    // Key fields (of the first "PU" index) first in key order, then the others in their order; positions 1...
    // (of the plain rows when the step reads into them).
    void ArrangeFieldsByPrimaryKey();
    // The table being read as plain rows, while the step reads into them (else nullptr).
    TJDETableRows* PlainRows() const { return FPlainRows.get(); }
    // The table read on the parsing thread, to be written next.
    void TakePlainRows(std::unique_ptr<TJDETableRows> ARows);
    // A text the reader stores for the table, checked as the repository object would check it: a text longer
    // than the column holds raises that object's error.
    enum class TPlainText { TableName, Desc, SysCode, SqlName, Prefix, FieldName, DataElement, IndexName, ItemField };
    // The longest text of each kind (by TPlainText), 0 where the column sets none.
    using TPlainLengths = std::array<int, 9>;
    static QString PlainText(const TPlainLengths& ALengths, TPlainText AWhat, QString AValue);
    // The lengths of the plain rows being read (all 0 while the step reads into objects).
    TPlainLengths PlainLengths() const;
    // Starts reading "Tables.xml" into plain rows now, early in the run, where the step would read it so
    // later: the step then only writes the tables read. A read the step does not take is dropped (by the
    // step, or at the run's end).
    void ReadTablesAhead();
    void DropTablesAhead();
    // A field or index column for the table being read, as a new object would be: the previous table's
    // objects are used again.
    std::unique_ptr<TDD_Field> NewField();
    std::unique_ptr<TDD_IndexItem> NewIndexItem();
    // The set-based ways of a real run: the rows go straight into the SQLite repository, a few dozen per
    // statement, from plain rows the reader fills on the parsing thread (the file read from the run's start);
    // the fields are written with the domain the domain sync after the loads would give them; the secondary
    // indexes of DD_FIELD are dropped for the load and built after it; the pages are handed to the file as the
    // load goes. A row the repository refuses sends the step back to the bulk statements (the row way), which
    // repair and report as the row way always does.
    //
    // How many fields are written between two hand-overs of the pages (16,384 unless a test sets a smaller
    // number: about 2 MB of fields with their keys, so that the pages written again at the next, the last page
    // and the branch pages of each table and index, stay few).
    void SetFieldsBetweenPagesSent(int AFields) { FFieldsBetweenPagesSent = AFields; }
    // How many times the step's last load handed its pages to the file before its commit.
    int PagesSentEarly() const { return FPagesSentEarly; }

private:
    struct TRowPools;
    struct TPlainWrites;
    // Sets up the plain rows for a direct load; false when a column they give is not one the inserts write.
    bool PreparePlainRows();
    void ArrangePlainFieldsByPrimaryKey();
    // Writes the plain rows of the table read, as TableObjsDBWrite writes the objects.
    void WritePlainRows();
    std::unique_ptr<TJDETableRows> FPlainRows;
    std::unique_ptr<TPlainWrites> FPlain;
    std::unique_ptr<TJDEXMLTables> FTablesAhead;
    struct TDirectRows;
    // Reads the file and writes what it holds, directly or the ordinary way.
    void Load(bool ADirect);
    std::unique_ptr<TDirectRows> FDirect;
    std::unique_ptr<DacSQLitePageHandOver> FEarlyPages;
    int FFieldsSinceSent = 0;
    int FFieldsBetweenPagesSent = 16384;
    int FPagesSentEarly = 0;
    // Hands the pages written so far to the file when enough have come since the last time.
    void SendPagesEarly(bool AAll);
    void ReadDataElementDomains();
    // Drops the indexes the load need not keep up, remembering them; false when none was dropped.
    bool DropFieldIndexes();
    void RecreateFieldIndexes(bool AThrow);
    QList<QPair<QString, QString>> FDroppedFieldIndexes;
    void SyncDomainsOfRepairedFields();
    // Each data element's domain as stored, when the fields are written with their domains.
    bool FWriteDomains = false;
    QHash<QString, QString> FDomainOf;
    // The domain of each data element by the reader's number, looked up in FDomainOf the first time the number
    // comes (null: none); the numbers start again with each read.
    struct TDomainByNo
    {
        bool Known = false;
        const QString* Domain = nullptr;
    };
    std::vector<TDomainByNo> FDomainByNo;
    const QString* FieldDomain(const QString& ADataElement, int ANo);
    // The data elements of fields the database refused: the repair may have created them.
    QSet<QString> FRepairedDataElements;
    void CreateWorkingObjects();
    void FreeWorkingObjects();
    std::unique_ptr<TRowPools> FPools;

    std::unique_ptr<TDD_Table> FDD_Table;
    std::unique_ptr<TDD_Table_Desc> FDD_Table_Desc;
    std::unique_ptr<TDD_FieldList> FDD_FieldList;
    std::unique_ptr<TDD_IndexList> FDD_IndexList;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_TableCachedStmt, FDD_Table_DescCachedStmt, FDD_FieldCachedStmt,
        FDD_IndexCachedStmt, FDD_IndexItemCachedStmt;
};

class TExtractorStepJDED_ReadViewXML : public TExtractorStepJDED
{
public:
    TExtractorStepJDED_ReadViewXML();
    ~TExtractorStepJDED_ReadViewXML() override;
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Read View Info from XML"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_view; }
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;

    TDD_View& DD_View() const { return *FDD_View; }
    TDD_View_Desc& DD_View_Desc() const { return *FDD_View_Desc; }
    TDD_ViewFieldList& DD_ViewFieldList() const { return *FDD_ViewFieldList; }
    virtual void ViewObjsInit();
    virtual void ViewObjsDBWrite();
    // A view column for the view being read, as a new object would be: the previous view's objects are used
    // again.
    std::unique_ptr<TDD_ViewField> NewViewField();
    // The next name for a view column the database refused: the first "1" (else "2", else "3") of the name
    // first built becomes "_" + the retry level + 1; false beyond level 2 or without such a digit.
    static bool AlternativeFieldName(TDD_ViewField& AViewField, int ARetryLevel);
    // The prefixes of every repository table, read in one query at the first view column: a view step
    // looks up a table for each of its columns, and the tables do not change while it runs.
    bool GetCachedTablePrefix(const QString& ATableName, QString& APrefix) override;
    // The set-based ways write the rows straight into the SQLite repository, a few dozen per statement; the
    // step reads the file again through the bulk statements when the repository refuses a row, so refused
    // columns get their other names and are reported as the row way reports them.

private:
    struct TDirectRows;
    struct TColumnPool;
    void CreateWorkingObjects();
    void FreeWorkingObjects();
    // Reads the file and writes what it holds, directly or the ordinary way.
    void Load(bool ADirect);
    std::unique_ptr<TDirectRows> FDirect;
    std::unique_ptr<TColumnPool> FColumnPool;

    std::unique_ptr<QHash<QString, QString>> FTablePrefixes;
    std::unique_ptr<TDD_View> FDD_View;
    std::unique_ptr<TDD_View_Desc> FDD_View_Desc;
    std::unique_ptr<TDD_ViewFieldList> FDD_ViewFieldList;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_ViewCachedStmt, FDD_View_DescCachedStmt, FDD_ViewFieldCachedStmt;
};

class TExtractorStepJDED_ReadSysCodeXML : public TExtractorStepJDED
{
public:
    TExtractorStepJDED_ReadSysCodeXML();
    ~TExtractorStepJDED_ReadSysCodeXML() override;
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Read System Code Hierarchy Info from XML"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;

    TDD_TreeNode& DD_TreeNode() const { return *FDD_TreeNode; }
    TDD_TreeNode_Desc& DD_TreeNode_Desc() const { return *FDD_TreeNode_Desc; }
    virtual void TreeNodeObjsInit();
    virtual void TreeNodesDBWrite();
    // The set-based ways write the links of tables and views to their system codes straight into the SQLite
    // repository, a few dozen per statement (again through the bulk statements when it refuses one).

private:
    void CreateWorkingObjects();
    void FreeWorkingObjects();
    // Both links, directly when this run writes them so and the repository takes every one.
    void LinkToSystemCodes();
    void LinkTablesToSystemCodes(bool ADirect);
    void LinkViewsToSystemCodes(bool ADirect);
    // The rows of ASql (name, code) whose code is a node's, set into ALink by ASet and written, directly or
    // through the bulk statements.
    void WriteSystemCodeLinks(bool ADirect, const QString& ASql, TEntityObjKW& ALink,
                              const std::function<void(int, const QString&)>& ASet);
    // The node of a system code (the nodes sorted by code), or nullptr.
    TDD_TreeNode* NodeOfCode(const QString& ACode) const;

    std::unique_ptr<TDD_TreeNode> FDD_TreeNode;
    std::unique_ptr<TDD_TreeNode_Desc> FDD_TreeNode_Desc;
    std::unique_ptr<TDD_TreeStruct> FDD_TreeStruct;
    std::unique_ptr<TDD_TreeNodeList> FDD_TreeNodeList;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_TreeNodeCachedStmt, FDD_TreeNode_DescCachedStmt,
        FDD_TreeStructCachedStmt;
};

// ---- The database steps -----------------------------------------------------------------------------

class TExtractorStepJDED_SQLMoveBase : public TExtractorStep_SQLMoveBase
{
public:
    TExtractorJDED* JDEExtractor() const;
    // On a SQLite repository the step's batches go in one transaction; what was written before an error
    // stays.
    void DoExtract() override;
    // The rows are read forward, a SQLite source's straight from SQLite.
    bool ReadsSourceForward() const override { return true; }
    bool ReadsSourceTextDirectly() const override { return true; }
    // In the set-based ways the steps that can write their rows straight into the SQLite repository
    // (TDirectInsert) do. Any failure of such a run takes back what it wrote and the step runs again the row
    // way, which repairs, reports and keeps what it always did.
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;

protected:
    // Whether the step can write its rows directly (MapSourceRow then calls WriteDirect).
    virtual bool HasDirectWrites() const { return false; }
    // At the end of MapSourceRow: writes the row directly and skips it, when this run writes directly.
    void WriteDirect(TEntityObjKW& AObj, bool& ASkip);
    // The current source row's column, looked up once per run of the step (APtr caches it).
    db::Field& SourceField(db::Field*& APtr, const char* AColumn);
    // The current row's column as text, null as empty (of the forward rows when they are open).
    QString SourceText(db::Field*& APtr, const char* AColumn);
    QString DefaultLanguageRepoID() const;

private:
    // The columns found in the forward rows opened last.
    std::vector<const char*> FFoundColumns;
    bool FDirectRun = false;
    std::unique_ptr<TDirectInsert> FDirect;
};

class TExtractorStepJDED_ReadDomainDB : public TExtractorStepJDED_SQLMoveBase
{
public:
    TExtractorStepJDED_ReadDomainDB();
    ~TExtractorStepJDED_ReadDomainDB() override;
    QString DescriptionText() const override { return QStringLiteral("Domain from DB"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domain; }
    void InitSourceSQL() override;
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

private:
    std::unique_ptr<TEntityObjKW> FDD_DomainMyBeDoubled;
    db::Field *FSourceFldPtrClassName = nullptr, *FSourceFldPtrType = nullptr, *FSourceFldPtrLength = nullptr,
              *FSourceFldPtrDec = nullptr, *FSourceFldPtrArrayMemberNo = nullptr;
};

class TExtractorStepJDED_ReadDataElementDB : public TExtractorStepJDED_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("DataElement from DB"); }
    bool HasDirectWrites() const override { return true; }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement; }
    void InitSourceSQL() override;
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

private:
    db::Field *FSourceFldDataElementName = nullptr, *FSourceFldPtrClassName = nullptr, *FSourceFldPtrType = nullptr,
              *FSourceFldPtrLength = nullptr, *FSourceFldPtrDec = nullptr, *FSourceFldPtrArrayMemberNo = nullptr;
};

class TExtractorStepJDED_ReadDataElementDescDB : public TExtractorStepJDED_SQLMoveBase
{
public:
    TExtractorStepJDED_ReadDataElementDescDB();
    ~TExtractorStepJDED_ReadDataElementDescDB() override;
    QString DescriptionText() const override { return QStringLiteral("DataElement Description from DB"); }
    bool HasDirectWrites() const override { return true; }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement_desc; }
    void DoExtract() override;
    void InitSourceSQL() override;
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;
    // In the set-based ways, where the reorganisation follows, the texts are written with the logical name
    // its unique-name pass gives each row before it looks for duplicates, so that the pass rewrites only the
    // names of duplicates. In the row way the names stay empty until the pass.

private:
    db::Field *FSourceFldDataElementName = nullptr, *FSourceFldDataElementDesc = nullptr;
    // Set while the step writes the names.
    std::unique_ptr<TLogicalNameMaker> FNames;
};

class TExtractorStepJDED_ReadDataElementLongDescDB : public TExtractorStepJDED_SQLMoveBase
{
public:
    TExtractorStepJDED_ReadDataElementLongDescDB();
    ~TExtractorStepJDED_ReadDataElementLongDescDB() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Read Data Element Long Description Info from DB");
    }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelemente_longdesc; }
    void InitSourceSQL() override;
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    TEntityObjDBWriteMode DBWriteMode() const override { return TEntityObjDBWriteMode::objdbUpdate; }
    // The long texts are read through the source query: their text column is taken as the query gives it.
    bool ReadsSourceForward() const override { return false; }
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;
    // The long text of an F00165 text: RTF made plain, line breaks tidied, a closing "^" removed.
    static QString LongTextFromSource(const QString& AText);

private:
    db::Field *FSourceFldGDTXKY = nullptr, *FSourceFldText = nullptr;
    QString FSourceFieldNameText;
    std::unique_ptr<QStringList> FDD_DataElement_DescListSearch;
};

// ---- The extractor ----------------------------------------------------------------------------------

class TExtractorJDED : public TExtractorBase
{
public:
    TExtractorJDED() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeJDED; }
    void BuildExtractorSteps() override;
    // Exactly one language, and it is the default.
    bool DoExtractLanguagesCheck(QString& AErrorString) override;
    // The source database, then the folder of the XML definition files.
    bool DoSourceConnectionCheck(QString& AErrorString, bool AForceTest) override;
    std::unique_ptr<QStringList> SourceGrantTableNameList() const override;
    std::set<TSQLServerTypeKW> SourceSQLServerTypeSet() const override;
    // Before the first data-dictionary step: the table file starts being read (see
    // TExtractorStepJDED_ReadTableXML::ReadTablesAhead).
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override;
    void AfterRun() override;
    bool EndRunTransaction() override;

    // In the set-based ways the steps of a run that write a few thousand rows each (the domains, data
    // elements and their texts; the views, system codes and long texts) share one repository transaction per
    // run of such steps, each step after the first behind a savepoint of its own, instead of a commit (and a
    // sync to disk) each. A failing step commits what was written up to it.
    // Set by BeforeStep: whether the step about to run leaves its transaction open for the next one.
    bool StepSharesTransaction() const { return FStepShares; }
    // Whether a step of the run left its transaction open (the next step sharing it takes a savepoint).
    bool SharedTransactionOpen() const { return FSharedTransaction != nullptr; }
    // Takes over the transaction a step leaves open for the next one.
    void KeepSharedTransaction(std::unique_ptr<DacTransaction> ATransaction)
    {
        FSharedTransaction = std::move(ATransaction);
    }
    // Commits the transaction a step left open, if any (one that cannot be committed is rolled back).
    void EndSharedTransaction();

private:
    bool FStepShares = false;
    std::unique_ptr<DacTransaction> FSharedTransaction;
};
