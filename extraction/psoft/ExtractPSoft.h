#pragma once
// The PeopleSoft extractor and its steps. PeopleSoft keeps its data dictionary in the PeopleTools tables
// of its own database: field definitions and labels (PSDBFIELD, PSDBFLDLABL, PSDBFLDLABLLANG), records
// (PSRECDEFN, PSRECDEFNLANG), the fields of each record (PSRECFIELD) and key and index membership
// (PSKEYDEFN); translate values in one of three tables, depending on the PeopleTools release. The steps
// read them over the source connection: field types become domains, fields data elements with their
// labels, SQL tables (RECTYPE 0) tables; the fields of a table, with the sub-records it embeds expanded,
// become its fields, keys and indexes; the object owners become the application tree; and the language
// records, prompt (edit) tables and parent records left by those steps become relationship rules.
#include "ExtractBase.h"
#include "dac/DacTransaction.h"
#include "relations/ExtractGenRelats.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>
#include <set>
#include <vector>

class TADxConnectionKW;
class TADxQueryKW;
class TDD_Field;
class TDD_Index;
class TDD_IndexItem;
class TDD_IndexList;
class TDD_TableList;
class TDBArrayStmtsForEntObjKW;

// Makes the PeopleSoft extractor known to the class registry (the program and the tests call it at start).
void RegisterExtractPSoftClasses();

// The kind of translate table found in the source, in the order the environment check probes them.
enum class TXLATVersionType { xlat_PSXLATITEMLANG, xlat_XLATTABLE, xlat_PSXLATITEM };

class TExtractorPSoft : public TExtractorBase
{
public:
    TExtractorPSoft() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypePSoft; }
    void BuildExtractorSteps() override;
    bool DoExtractLanguagesCheck(QString& AErrorString) override;
    std::unique_ptr<QStringList> SourceGrantTableNameList() const override;

    TXLATVersionType FXLATVersionType = TXLATVersionType::xlat_PSXLATITEMLANG;
};

// A step's repository writes in one transaction on a SQLite repository, where a commit per batch would make the
// disk wait once per batch; a server repository keeps its per-batch commits (no transaction owned). What was
// written is committed also when the step ends by an error, as the per-batch commits had kept it.
std::unique_ptr<DacTransaction> PSRepoStepTransaction(TADxConnectionKW& AConnection);

// The base of every PeopleSoft step but the rule step: the naming rules and the source access.
class TPSExtractorStep_SQLMoveBase : public TExtractorStep_SQLMoveBase
{
public:
    TExtractorPSoft* PSExtractor() const;
    TXLATVersionType XLATVersionType() const;
    void SetXLATVersionType(TXLATVersionType AValue);

    // "CHAR", "LONG", ... by FIELDTYPE; "UNKOWN" outside 0..9 (the stored name, as existing repositories hold it).
    static QString PSFieldTypeName(int AFieldType);
    // Type name + "_" + |length| and |decimals| zero-padded to six digits (a text that is no number counts 0).
    static QString PSDomainName(int AFieldType, const QString& ALength, const QString& ADecimals);
    // SQLTABLENAME trimmed, or "PS_" + the trimmed record name when it is blank.
    static QString PSPhysicalTableName(const QString& ARecName, const QString& ASQLTableName);
    // The USEEDIT bits 0..19 that are set.
    static std::set<int> PSUseEditFlags(int AUseEdit);
    // Whether the source is an Oracle database (outer joins in the Oracle notation then).
    static bool SourceIsOracle();

    // The source table-owner prefix (P of the statements).
    QString P() const { return SourceTableOwnerPrefix(); }
    // "LANGUAGE_CD IN ('GER',...)" over the run's source languages (without the default one when asked);
    // only plain language codes are put into the statement, anything else is refused.
    QString LanguageInClause(bool ASkipDefault) const;
    // The repository id of the run's default language.
    QString DefaultRepoLanguageID() const;

    const TEntityObjClassKW* RepoEntityObjClass() const override { return nullptr; }
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    // The attributes a template step writes (the required ones are written always).
    virtual QStringList WrittenAttributes() const { return {}; }
    void AfterMoveCleanup() override { FColumns.clear(); }

protected:
    // The current source row's column as text (the position is looked up once per run of the step).
    QString Column(const char* AName);
    int ColumnInt(const char* AName);
    bool HasColumn(const char* AName);
    // Sets a description attribute cut to its domain length.
    static void SetLimited(TEntityObjKW& AObj, const char* AAttr, const QString& AText);

private:
    int ColumnIndex(const char* AName, bool AMustExist);
    std::vector<std::pair<const char*, int>> FColumns;
};

class TPSExtractorStep_CheckEnvironment : public TPSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override;
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_PrepareSourceEnvironment; }
    bool RequestsSourceConnection() const override { return false; }
    void InitSourceSQL() override {}
    void DoExtract() override;

private:
    void CheckRecordTable();
    void CheckDefaultLanguage();
    void CheckTranslateTables();
};

class TPSExtractorStep_Domain : public TPSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Domain"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domain; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TPSExtractorStep_DataElement : public TPSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("DataElement"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TPSExtractorStep_DataElementDesc : public TPSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("DataElement Description (default language)"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TPSExtractorStep_DataElementDescAddLang : public TPSExtractorStep_DataElementDesc
{
public:
    QString DescriptionText() const override { return QStringLiteral("DataElement Description (additonal languages)"); }
    bool SkipStep() override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TPSExtractorStep_Table : public TPSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Table"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
};

class TPSExtractorStep_TableDesc : public TPSExtractorStep_Table
{
public:
    QString DescriptionText() const override { return QStringLiteral("Table Description (default language)"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW*) override {}
};

class TPSExtractorStep_TableDescAddLang : public TPSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Table Description (additional languages)"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    QStringList WrittenAttributes() const override;
    bool SkipStep() override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

// The fields of every SQL table with its sub-records expanded, its key and its indexes.
class TPSExtractorStep_Field : public TPSExtractorStep_SQLMoveBase
{
public:
    TPSExtractorStep_Field();
    ~TPSExtractorStep_Field() override;
    QString DescriptionText() const override { return QStringLiteral("Fields and  Indices"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_field; }
    void InitSourceSQL() override {}
    void DoExtract() override;

    // Sub-records nested deeper than this are not expanded (logged and skipped).
    static constexpr int MaxSubRecordDepth = 16;

    void ReadEditTableReplacements();
    // The SQL table to use for a prompt record that is no SQL table, or empty.
    QString EditTableReplacement(const QString& AEditTable) const;
    // KEY_FLAG and MANDATORY from the USEEDIT bits and the key membership.
    static void SetPSKeyAndMandatory(const std::set<int>& AFlags, bool AIsPrimaryKeyMember, TDD_Field& AField);
    // The field query's SQL lines for the current source: the record fields that meet AFilter (every one
    // when empty), each with its key memberships, in record, field number, field and index order.
    QStringList FieldSearchSQL(const QString& AFilter) const { return FieldSearchSQL(AFilter, P()); }
    // The same with the source tables named with APrefix (an owner or an attached database and a point).
    QStringList FieldSearchSQL(const QString& AFilter, const QString& APrefix) const;
    // The filter of the query run once per record (its record name bound).
    static QString RecordFilter() { return QStringLiteral("A.RECNAME = :P_RecName"); }

    // The fields of the tables are read a range of tables per statement, the sub-records once into memory.
    // How many tables a range holds: TablesPerRangeDefault unless a test asks for less (to put range ends
    // next to views, sub-records and odd tables of a small source).
    static constexpr qsizetype TablesPerRangeDefault = 1000;
    void SetTablesPerRange(qsizetype ATables) { FTablesPerRange = ATables; }

    // One row of the field query: a field (or an embedded sub-record) of a record, one of its key
    // memberships, its prompt table and the record's parent record.
    struct TRecordFieldRow
    {
        QString FieldName, IndexId, EditTable, Parent;
        int UseEdit = 0, KeyPosn = 0, AscDesc = 0;
        bool SubRecord = false;
    };
    using TRecordRows = std::vector<TRecordFieldRow>;

private:
    void MoveRecordFields(const QString& ATable, const TRecordRows& ARows, int& AAltPos, int ADepth, int& ACount,
                          int& APosit, std::vector<QString>& AChain);
    // The fields of a record by its own bound query (the tables left to the row way, when they cannot be read
    // by one statement).
    TRecordRows QueryRecordRows(const QString& ARecord);
    // Every sub-record's fields, read once.
    void ReadSubRecordRows();
    // The fields of the tables in ATables, a range of tables per statement or (AByRanges off) the listed
    // tables only; the sub-records read once either way.
    void MoveAllTablesFields(const QStringList& ATables, int& ACount, int& AWaiting, bool AByRanges);
    // The fields of the listed tables by one read of the attached source, the list in a work table; false
    // (nothing done) when the list is not in strictly ascending order or the work table cannot be made.
    bool MoveListedTablesFieldsInOneRead(const QStringList& ATables, int& ACount, int& AWaiting);
    void MoveTableFields(const QString& ATable, const TRecordRows& ARows, int& ACount, int& AWaiting);
    std::unique_ptr<TADxQueryKW> CreateFieldSearchQuery(const QString& AFilter, int ARowsetSize) const;
    void FreeWorkingState();
    // The one-statement way (the set-based way of a SQLite repository): whether it can run, the source
    // attached to the repository connection (outside any transaction), and the load of the plain tables,
    // answering the tables it loaded.
    bool SetLoadPossible() const;
    bool AttachSourceToRepo();
    void DetachSourceFromRepo() noexcept;
    QSet<QString> LoadPlainTablesInOneStatement(const QStringList& ATables, int& ACount);
    void DropSetLoadTables() noexcept;
    // The greatest rowid of DD_FIELD (0 when empty): new rows get greater ones.
    qint64 MaxFieldRowid();
    // The page cache of the repository connection's schema ASchema ("main" or "temp") set to AKiB KiB, and
    // back: the statement that restores the size before (empty when it could not be changed).
    QString SetRepoCacheSize(const QString& ASchema, int AKiB);
    void RestoreRepoCacheSize(const QString& ARestoreSQL) noexcept;
    // Whether the domain sync of DD_FIELD runs later in this run: then the fields get their data element's
    // domain as they are written, and the sync finds (nearly) nothing left to change.
    bool DomainSyncFollows() const;
    void ReadDataElementDomains();

    std::vector<std::pair<QString, QString>> FEditTableReplacements; // (prompt record, SQL table), sorted
    qsizetype FTablesPerRange = TablesPerRangeDefault;
    bool FSourceAttached = false;
    bool FFoldDomains = false;
    // The DD_FIELD rowids the one-statement load wrote, first to last (none when FSetFieldsLast < FSetFieldsFirst):
    // their prompt tables and parent records are written with their final values, so the clean-up after the
    // step passes them over.
    qint64 FSetFieldsFirst = 1;
    qint64 FSetFieldsLast = 0;
    QHash<QString, QString> FDomainOf; // data element -> its domain (not null), while the domains are folded in
    std::unique_ptr<TADxQueryKW> FFldSearchQuery; // the per-record query, prepared once
    QHash<QString, TRecordRows> FSubRecordRows;   // by record name
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FFieldStmts, FIndexStmts, FIndexItemStmts;
    std::unique_ptr<TDD_Field> FField;
    std::unique_ptr<TDD_Index> FIndex;
    std::unique_ptr<TDD_IndexItem> FIndexItem;
};

// Tree 1 "PS Application Tree": one node per object owner (application component) with its SQL tables.
class TPSExtractorStep_Hierarchy : public TPSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Application Hierarchy"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
    void InitSourceSQL() override {}
    void DoExtract() override;
    void FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc) override;

    // The description statement of a pass (empty: the pass reads nothing); AAllLanguages is set when the
    // one text read is every selected language's.
    QString ComponentDescSQL(bool ADefaultPass, bool& AAllLanguages) const;

private:
    struct TNode
    {
        int Id;
        QString Component;
    };
    struct TNodeDesc
    {
        int Id;
        QString Language, Text;
    };
    struct TNodeTable
    {
        int Id;
        QString Table;
    };
    void ReadComponentNodes();
    void ReadComponentDescs(bool ADefaultPass);
    void WritePSTreeLists();
    void InsertMissingTreeNodeDescs();

    int FNodeCounter = 1;
    std::vector<TNode> FNodes;
    std::vector<TNodeDesc> FDescs;
    std::vector<TNodeTable> FTables;
};

// Relationships from the dictionary itself: language records, prompt tables and parent records.
class TPSExtractorStep_GenerateRelatsRuleERP : public TExtractorStep_GenerateRelatsRuleBased
{
public:
    QString DescriptionText() const override { return QStringLiteral("Generate ERP Based Relationships"); }
    TDD_ObjectOriginType RelatOriginType() const override { return TDD_ObjectOriginType::dd_ObjectOrginType_ERP; }
    std::unique_ptr<TDD_RelationshipList> LoadRuleBasedRelatsFromTalvexSettings() override;
    QString RuleSourceText() const override { return QStringLiteral("ERP Rules"); }
    void ExecuteInternal() override;
};
