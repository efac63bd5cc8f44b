#pragma once
// The SAP BW extractor and its steps. It reads the ABAP dictionary only for the tables BW generates (fact,
// dimension, SID, SID view, attribute, text and ODS tables below /BI0/ and /BIC/), then the BW metadata
// (InfoCubes, ODS objects, dimensions, InfoObjects, compounding, navigation attributes, InfoAreas). BW
// keeps no foreign keys, so the relationships come from the naming rules and the metadata; last come the
// InfoArea tree and a logical model in which every InfoCube, dimension and characteristic is one table.
#include "ExtractSAPBWNames.h"
#include "dac/DacTransaction.h"
#include "sap/ExtractSAP.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DacSQLiteFunction;
class TDBArrayStmtsForEntObjKW;

// Makes the SAP BW extractor known to the class registry (the program and the tests call it at start).
void RegisterExtractSAPBWClasses();

class TExtractorSAPBW : public TExtractorSAPBase
{
public:
    TExtractorSAPBW() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAPBW; }
    void BuildExtractorSteps() override;
    std::unique_ptr<QStringList> SourceGrantTableNameList() const override;
    void BeforeRun() override;
    void AfterRun() override;
    bool EndRunTransaction() override;
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override;
    void AfterStep(TExtractorStepBase* AStep, bool& AContinue) override;

    // Whether temp.talvex_bw_domains (the domains of the data elements the BW fields use) was made in this
    // run; the run drops it at its end.
    bool UsedDomainsKept() const { return FUsedDomainsKept; }
    void SetUsedDomainsKept(bool AKept) { FUsedDomainsKept = AKept; }
    // Whether talvex_bw_fields (the active fields of the BW tables, copied from the source) was made in
    // this run; the field step drops it, the run at its end at the latest.
    bool FieldsKept() const { return FFieldsKept; }
    void SetFieldsKept(bool AKept) { FFieldsKept = AKept; }
    // Whether temp.talvex_bw_sid_keys (the key fields of the SID tables, as the relationship steps whose parent
    // is an SID table read them) was made in this run; the run drops it at its end.
    bool SIDKeysKept() const { return FSIDKeysKept; }
    void SetSIDKeysKept(bool AKept) { FSIDKeysKept = AKept; }

private:
    // Makes lasting what the steps wrote in the transaction they share: on a SQLite repository a run's steps
    // share one transaction, from the first step to the end of the last; each step's own transactions become
    // savepoints of it, so that one commit writes each page once, where a commit per step journals and writes
    // again the pages the steps before it wrote. A stopped or failing run commits what was written up to there.
    void CommitRunTransaction();
    void DetachLeftDatabases();

    bool FUsedDomainsKept = false;
    bool FFieldsKept = false;
    bool FSIDKeysKept = false;
    std::unique_ptr<DacTransaction> FRunTransaction; // the one this run began, which the steps write in
};

// The FROM clauses the BW source steps share; AOwner is the source table owner prefix ("OWNER." or empty).
// The dictionary clauses form a chain that keeps every dictionary table to what the BW tables use.
struct TSAPBWSource
{
    static QString TableClassCondition(const QString& AAliasPrefix);
    static QString DD02L(const QString& AOwner);
    static QString DD03L(const QString& AOwner);
    // AUsedDataElements, AUsedDomains: a SELECT of the names in use, instead of the one over the chain.
    static QString DD04L(const QString& AOwner, const QString& AUsedDataElements = {});
    static QString DD01L(const QString& AOwner, const QString& AUsedDomains = {});
    static QString RSDCUBE(const QString& AOwner);
    static QString RSDODSO(const QString& AOwner);
    // RSDCHA, RSDTIM, RSDUNI, RSDAREA: the active rows of the table.
    static QString ActiveRows(const QString& AOwner, const QString& ATable);
    static QString RSDAREAT(const QString& AOwner);
    // The condition of the active version of a dictionary row.
    static QString Active();
};
// The domains of the data elements the BW fields use, worked out once a run for the dictionary steps: the temporary
// table, and the SELECT of its names.
extern const QString SAPBW_UsedDomainsTable;
extern const QString SAPBW_UsedDomainsSelect;

// Binds ARows rows of AColumns values (AValue (row, column)) into ATable of the repository through one
// prepared statement over parameter arrays, in one transaction: the work tables the set-based ways fill from
// what the step holds in memory.
void SAPBW_InsertBoundRows(const TExtractorStepBase& AStep, const QString& ATable, int AColumns, qsizetype ARows,
                           const std::function<QVariant(qsizetype, int)>& AValue);

// While it lives, the repository writes of a BW step of the metadata (the steps after the dictionary) form one
// transaction on a SQLite repository: one commit for the step instead of one per batch of rows and per
// statement, each of which costs SQLite a sync and a walk over its page cache. Nothing else changes: the
// rows, their order and the repairs of rejected rows are the same, and a step that fails keeps what it wrote
// up to the failure, as the commits per batch kept it. Begins only where no transaction is open already.
// A commit the repository refuses leaves nothing of the step: the step fails with the reason (raised from the
// destructor, unless the step is failing already).
class TSAPBWStepTransaction : public DacTransaction
{
public:
    explicit TSAPBWStepTransaction(TExtractorStepBase& AStep);
};

// A bulk writer of one repository table for the repository-side work of the BW steps: one row object whose
// active columns are written (insert or update by key) through a statement set of the step's connection;
// rejected rows go to the step's repair.
class TSAPBWRepoWriter
{
public:
    // AColumns: the columns written besides the key; empty: every column.
    TSAPBWRepoWriter(TExtractorStepBase& AStep, const TEntityObjClassKW* AClass, TEntityObjDBWriteMode AMode, int AMin,
                     int AMax, const QStringList& AColumns = {}, TSAPBWRepoWriter* AParent = nullptr);
    ~TSAPBWRepoWriter();
    TEntityObjKW& Row() { return *FRow; }
    // An empty text is written as null, the same on every repository kind.
    void Set(const char* AColumn, const QVariant& AValue);
    QString Text(const char* AColumn) const;
    void Write();
    void Flush();
    TDBArrayStmtsForEntObjKW& Stmts() { return *FStmts; }
    // Each row written from here on takes the name of its short text as written (after the cut to its column)
    // into LOGICAL_UNIQUENAME, which must be one of the columns written.
    void NameByShortDesc() { FNameByShortDesc = true; }

private:
    std::unique_ptr<TEntityObjKW> FRow;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FStmts;
    TEntityObjDBWriteMode FMode;
    bool FNameByShortDesc = false;
};

// The writer of the texts a step puts over field descriptions (the dimension texts on the fact tables' dimension
// keys and the dimensions' DIMID, the InfoObject texts on the dimensions' characteristic fields and the fact
// tables' key figures): each text is stored with the name the reorganisation gives it before its twins' numbers,
// so that its names pass finds those rows, and the logical tables' copies of them, named.
std::unique_ptr<TSAPBWRepoWriter> SAPBW_FieldDescTextWriter(TExtractorStepBase& AStep, int AMin, int AMax);

// The base of every BW step that reads the source.
class TExtractorStepSAPBW : public TExtractorStepSAPBase
{
public:
    QString TableClassSQLCondition(const QString& AAlias) const override;
    const TEntityObjClassKW* RepoEntityObjClass() const override { return nullptr; }
    QString DescriptionText() const override { return UniqueStepShortName() + QStringLiteral(" / ") + CaptionSuffix(); }
    virtual QString CaptionSuffix() const { return {}; }

    // Raises for a name whose kind letter is not a BW table kind.
    static TDD_TableType SAP_TabNameToDD_TableType(const QString& ATableName, const QString& ATabClass);
    static bool IsFactTableName(const QString& ATableName);

protected:
    QString Owner() const { return SourceTableOwnerPrefix(); }
    QString RepoLanguage(const QString& ASourceLanguage) const;
    // The text of a mapped source column of the current row, trimmed.
    QString Col(const QString& AColumn);
    void LogRepoRecordCountOfRelationships() const;

private:
    QHash<QString, int> FColumns;
    const TSAPSourceRows* FColumnsOf = nullptr;
};

// ---- Dictionary steps: the R/3 members with the BW selections --------------------------------------

// The dictionary steps of the domains and data elements the BW tables use. The names they use take a
// walk over every field of the BW tables; on a source the repository can attach they are worked out once a
// run (temp.talvex_used: the data elements, temp.talvex_bw_domains: their domains) and kept for the next
// steps, which read the same rows through the repository connection, the row way with their own rules.
template <class TBase>
class TSAPBWDictionaryStep : public TBase
{
public:
    QString TableClassSQLCondition(const QString& AAlias) const override;
    QString ActiveFieldsFromClause() const override;

protected:
    // The select list of the step followed by AFromWhereOrderBy (given the SELECT of the domains in use),
    // read through the repository connection; false (nothing read) when the source cannot be attached or
    // the names cannot be worked out there, and the row way reads the source as usual.
    // AInOneStatement, when given, runs first once the domains are at hand (with the source detached); true
    // from it ends the step.
    bool ReadUsingUsedDomains(const std::function<QString(const QString& AUsedDomains)>& AFromWhereOrderBy,
                              const std::function<bool()>& AInOneStatement = {});
    // Whether an earlier step of the run has worked out the domains in use (temp.talvex_bw_domains).
    bool UsedDomainsAtHand() const;

private:
    // While the names in use are worked out: the FROM clause of the kept copy of the BW fields.
    QString FKeptFields;
};

// While the source is attached to the repository: the active fields of the BW tables (the source's DD03L
// rows the field clause selects, the columns the dictionary steps read), copied once a run into the table
// talvex_bw_fields under the source's own key, so that the walks over them (the data elements in use,
// the field load's checks and its insert) read one compact table in the source's key order instead of
// looking every field up in the source again. Gives "FROM <schema>.talvex_bw_fields", or empty when the copy
// cannot be made (the walks then read the source through the clause). Best called while the step's cache is
// enlarged for a load.
QString SAPBW_KeepFields(TExtractorStepSAPBase& AStep, const QString& AOwner);
// Drops the kept copy of the BW fields.
void SAPBW_DropKeptFields(TExtractorStepSAPBase& AStep) noexcept;

class TExtractorStepSAPBW_DD01L : public TSAPBWDictionaryStep<TExtractorStepSAP_DD01L>
{
public:
    void DoExtract() override;

private:
    // The domains in use in one statement, each row's columns worked out by the row way's own rule in the
    // program (an odd name, a value that is not text, a length that is not plain digits go the row way
    // after the others); false when the load cannot run, and the row way reads them.
    bool SetBasedLoad();
};
class TExtractorStepSAPBW_DD01T : public TSAPBWDictionaryStep<TExtractorStepSAP_DD01T>
{
public:
    void DoExtract() override;

private:
    // The texts of the domains in use in one statement by the rules of the row way (a text it would cut or
    // that is blank, an odd name or language key go the row way after the others); false when the domains
    // in use are not at hand or the load cannot run, and the row way reads them.
    bool SetBasedLoad();
};
class TExtractorStepSAPBW_DD07L : public TSAPBWDictionaryStep<TExtractorStepSAP_DD07L>
{
public:
    void DoExtract() override;
};
class TExtractorStepSAPBW_DD07T : public TSAPBWDictionaryStep<TExtractorStepSAP_DD07T>
{
public:
    void DoExtract() override;
};
class TExtractorStepSAPBW_DD04L : public TSAPBWDictionaryStep<TExtractorStepSAP_DD04L>
{
public:
    void DoExtract() override;
};
class TExtractorStepSAPBW_DD04T : public TSAPBWDictionaryStep<TExtractorStepSAP_DD04T>
{
public:
    void DoExtract() override;
};
class TExtractorStepSAPBW_DD02L : public TExtractorStepSAP_DD02L
{
public:
    QString TableClassSQLCondition(const QString& AAlias) const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override { FTabClassColumn = -1; }

private:
    // The tables in one statement over the attached source, by the rules of MapSourceRow; false when the
    // row way has to do the whole step.
    bool SetBasedLoad();
    int FTabClassColumn = -1;
};
class TExtractorStepSAPBW_DD03L : public TExtractorStepSAP_DD03L
{
public:
    QString TableClassSQLCondition(const QString& AAlias) const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

// ---- InfoCubes, ODS objects and texts ---------------------------------------------------------------

// Marks the fact tables of the active InfoCubes (RSDCUBE) or the tables of the active ODS objects (RSDODSO)
// with their InfoArea and deletes the tables of those kinds that no row marked.
class TExtractorStepSAPBW_RSDCUBE : public TExtractorStepSAPBW
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Cube"); }
    TExtractorDDArea ExtractorRestartArea() const override
    {
        return TExtractorDDArea::ext_dd_CheckBefore_dd_relationship_fill;
    }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

protected:
    virtual QString ObjectColumn() const { return QStringLiteral("INFOCUBE"); }
    virtual QString TableNameOf(const QString& AObject) const { return SAPBW_FactTableName(AObject); }
    virtual QString SourceClause() const { return TSAPBWSource::RSDCUBE(Owner()); }
    virtual QString QuotedTypeCodes() const;
    virtual QString UnusedText() const { return QStringLiteral(" Cube fact tables"); }

private:
    std::unique_ptr<TSAPBWRepoWriter> FWriter;
};

class TExtractorStepSAPBW_RSDODSO : public TExtractorStepSAPBW_RSDCUBE
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("ODS"); }

protected:
    QString ObjectColumn() const override { return QStringLiteral("ODSOBJECT"); }
    QString TableNameOf(const QString& AObject) const override { return SAPBW_ODSTableName(AObject); }
    QString SourceClause() const override { return TSAPBWSource::RSDODSO(Owner()); }
    QString QuotedTypeCodes() const override;
    QString UnusedText() const override { return QStringLiteral(" ODS tables"); }
};

// The texts of the InfoCubes (RSDCUBET) or ODS objects (RSDODSOT) as the descriptions of their tables.
class TExtractorStepSAPBW_RSDCUBET : public TExtractorStepSAPBW
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Cube Description"); }
    TExtractorDDArea ExtractorRestartArea() const override
    {
        return TExtractorDDArea::ext_dd_CheckBefore_dd_relationship_fill;
    }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

protected:
    virtual QString ObjectColumn() const { return QStringLiteral("INFOCUBE"); }
    virtual QString TextTable() const { return QStringLiteral("RSDCUBET "); }
    virtual QString ObjectSource() const { return TSAPBWSource::RSDCUBE(Owner()); }
    virtual QString TableNameOf(const QString& AObject) const { return SAPBW_FactTableName(AObject); }
    virtual TDD_TableType TableKind() const { return TDD_TableType::dd_tabletype_SAPBW_Fact; }

private:
    std::unique_ptr<TSAPBWRepoWriter> FWriter;
    QSet<QString> FMultiProviderFacts;
    bool FNames = false; // the descriptions get their names, not the mark
};

class TExtractorStepSAPBW_RSDODSOT : public TExtractorStepSAPBW_RSDCUBET
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("ODS Description"); }

protected:
    QString ObjectColumn() const override { return QStringLiteral("ODSOBJECT"); }
    QString TextTable() const override { return QStringLiteral("RSDODSOT "); }
    QString ObjectSource() const override { return TSAPBWSource::RSDODSO(Owner()); }
    QString TableNameOf(const QString& AObject) const override { return SAPBW_ODSTableName(AObject); }
    TDD_TableType TableKind() const override { return TDD_TableType::dd_tabletype_SAPBW_ODS; }
};

// Dimension texts: the dimension key field of the fact table, the DIMID field and the dimension table.
class TExtractorStepSAPBW_RSDDIMET : public TExtractorStepSAPBW
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Dimension Texts"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    std::unique_ptr<TSAPBWRepoWriter> FFieldDesc;
    std::unique_ptr<TSAPBWRepoWriter> FTableDesc;
    QSet<QString> FMultiProviderDims;
    bool FNames = false; // the descriptions get their names, not the mark
};

// InfoObject texts: the descriptions of the dimension SID fields, the key figures of the fact tables and
// the characteristic tables.
class TExtractorStepSAPBW_RSDIOBJT : public TExtractorStepSAPBW
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("InfoObject Texts"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override { FTexts.clear(); }

    struct TText
    {
        QString ShortDesc;
        QString LongDesc;
    };

private:
    void UpdateDimensionFieldTexts();
    void UpdateFactFieldTexts();
    // Updates the descriptions of the non-key fields of the tables of AQuotedTypes, in every extract language,
    // with the text AFind gives for (field, the row's AThirdColumn, language), after APrefix.
    void UpdateFieldTexts(const QString& ATitle, const QString& AThirdColumn, const QString& AQuotedTypes,
                          const std::function<const TText*(const QString&, const QString&, const QString&)>& AFind,
                          const QString& APrefix, const QString& AEndText);
    void UpdateCharacteristicTableTexts();
    // The same in one statement per kind; false (nothing written) when the row way has to do it.
    bool UpdateCharacteristicTableTextsSetBased(const TDD_TableType* AKinds, int ACount);
    const TText* Find(const QString& AInfoObject, const QString& ALanguage) const;
    // InfoObject -> (repository language -> text)
    QHash<QString, QList<QPair<QString, TText>>> FTexts;
};

// Gives every table description that no BW text reached the prefix of its table kind.
class TExtractorStepSAPBW_PrefixMissingTableDescs : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Prefix all missing Table Descriptions"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_reorg; }
};
// Whether a step of this run names the descriptions it writes. The steps that write table descriptions (the
// InfoCube, ODS, dimension and characteristic texts, the prefix step, the logical tables' copies) store with
// each one the name the reorganisation gives it, its description made a valid logical name, and the prefix step
// takes the descriptions still without a name as those left to it: the reorganisation's names pass then writes
// only the few names it changes. That holds in a run that writes the table descriptions afresh; a run restarted
// later finds the names the reorganisation gave the descriptions before, which are no marks of this run: it
// marks with 'X', a description prefixed already.
bool SAPBW_TableDescNamesInRun(const TExtractorStepBase& AStep);
// The name stored with a table description a step writes: its name where ANames, else the mark 'X'. A
// description whose name would be empty keeps the mark: it is not taken for one without a name.
QString SAPBW_TableDescName(const QString& AShortDesc, bool ANames);
// The name as the SQL function SAPBW_TableDescNameFunction(description) of the step's SQLite repository
// connection, for as long as the object lives (while the statements that write descriptions run): null when it
// cannot be made.
extern const char* const SAPBW_TableDescNameFunction;
std::unique_ptr<DacSQLiteFunction> SAPBW_TableDescNameFunctionOf(TExtractorStepBase& AStep);
// The name of a field description's text as the SQL function SAPBW_FieldDescNameFunction(text) of the step's
// SQLite repository connection, for as long as the object lives: null for no text and for an empty name, as the
// reorganisation stores them. The logical tables' copies of field descriptions whose text they change (the (T) and
// (Q) prefixes, "SID-" taken off) store with it the name the reorganisation gives the new text before its twins'
// numbers: its names pass then finds them named. Null when it cannot be made.
extern const char* const SAPBW_FieldDescNameFunction;
std::unique_ptr<DacSQLiteFunction> SAPBW_FieldDescNameFunctionOf(TExtractorStepBase& AStep);
// The name SAPBW_FieldDescNameFunction gives a field description's short text: null for no text and for an
// empty name.
QVariant SAPBW_FieldDescName(const QString& AShortDesc);

// ---- Relationships ----------------------------------------------------------------------------------

// Every dimension table becomes a parent of its fact table.
class TExtractorStepSAPBW_RSDDIME : public TExtractorStepSAPBW
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Dimensions"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    int F_DD_RelatID = 0;
    std::unique_ptr<TSAPBWRepoWriter> FRelat;
    std::unique_ptr<TSAPBWRepoWriter> FItem;
};

class TExtractorStepSAPBW_DeleteFactDimFieldsWithoutRelationships : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Delete Fact Tables Dimension Fields without Relationships");
    }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
};

// The SID view of a characteristic becomes a parent of the dimension tables that hold its SID.
class TExtractorStepSAPBW_FillRelatDToR_Base : public TExtractorStepSAPBW
{
public:
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    QString CaptionSuffix() const override { return QStringLiteral("Dimension to R-Table Relationship"); }
    bool DropIndexesDuringLoad() const override { return false; }
    virtual int SourceKind() const = 0;
    virtual QString SourceNameColumn() const = 0;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override { FIObjNmList.clear(); }

protected:
    virtual QString SourceClause() const = 0;

private:
    // InfoObject -> its basic characteristic, the first line of a name kept.
    QHash<QString, QString> FIObjNmList;
};

class TExtractorStepSAPBW_RSDCHA : public TExtractorStepSAPBW_FillRelatDToR_Base
{
public:
    int SourceKind() const override { return 1; }
    QString SourceNameColumn() const override { return QStringLiteral("CHANM"); }

protected:
    QString SourceClause() const override { return TSAPBWSource::ActiveRows(Owner(), QStringLiteral("RSDCHA")); }
};
class TExtractorStepSAPBW_RSDTIM : public TExtractorStepSAPBW_FillRelatDToR_Base
{
public:
    int SourceKind() const override { return 2; }
    QString SourceNameColumn() const override { return QStringLiteral("TIMNM"); }

protected:
    QString SourceClause() const override { return TSAPBWSource::ActiveRows(Owner(), QStringLiteral("RSDTIM")); }
};
class TExtractorStepSAPBW_RSDUNI : public TExtractorStepSAPBW_FillRelatDToR_Base
{
public:
    int SourceKind() const override { return 3; }
    QString SourceNameColumn() const override { return QStringLiteral("UNINM"); }

protected:
    QString SourceClause() const override { return TSAPBWSource::ActiveRows(Owner(), QStringLiteral("RSDUNI")); }
};

class TExtractorStepSAPBW_DeleteDimTablesWithoutRelationships : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Delete Dimension Tables without Relationships"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
};

// Records in TECH_DESC of every dimension field the compounding components of its characteristic, one
// line "component=field name" each.
class TExtractorStepSAPBW_FillRelatDNoPKeyRelatTechHintsBase : public TExtractorStepSAPBW
{
public:
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    bool DropIndexesDuringLoad() const override { return false; }
    virtual QString ComponentSQL() const = 0;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override { FHints.clear(); }

private:
    // InfoObject -> its hint lines, in the order read.
    QList<QPair<QString, QString>> FHints;
};

class TExtractorStepSAPBW_RSDIOBJCMP_CHA : public TExtractorStepSAPBW_FillRelatDNoPKeyRelatTechHintsBase
{
public:
    QString DescriptionText() const override
    {
        return QStringLiteral("Fill Dimension Table non PKFields Technical Hints for Relationships (Charact.)");
    }
    QString ComponentSQL() const override;
};
class TExtractorStepSAPBW_RSDIOBJCMP_TIM_UNI : public TExtractorStepSAPBW_FillRelatDNoPKeyRelatTechHintsBase
{
public:
    QString DescriptionText() const override
    {
        return QStringLiteral("Fill Dimension Table non PKFields Technical Hints for Relationships (Tim+Uni)");
    }
    QString ComponentSQL() const override;
};

// Every SID table becomes a parent of the SID view, P, T and Q tables of the same characteristic.
class TExtractorStepSAPBW_FillRelatTableSToRPTQ : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Fill Relationships beetween Characteristics (SID) to R-,P-,T-,Q- Tables");
    }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;

private:
    // The four passes as two statements each (SQLite repositories; false: not done).
    bool FillSetBased();

    std::vector<int> FDD_RelatListDelete;
};

// Relationships whose parent is an SID table: compounding and navigation attributes.
class TExtractorStepSAPBW_FillRelatTableXToSBase : public TExtractorStepSAPBW
{
public:
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;
    virtual QString ChildTableName() = 0;

protected:
    virtual QStringList Mapping() const;
    virtual QString SelectSQL() const = 0;

private:
    // One relationship found: its id, the SID table, the child table and the child's own field.
    struct TRelatRow
    {
        int ID;
        QString Parent, Child, ChildField;
    };
    void WriteRowWay(const TRelatRow& ARow);
    // The key fields of the SID tables kept for the run (see KeptSIDKeys in the source): the table's name, or
    // empty when they cannot be kept and the step reads them itself.
    QString KeptPKFields();
    // The kept key fields numbered within their table (T, F, POS, CNT; indexed by T), made once a run beside
    // the kept key fields: the table's name, or empty when they cannot be kept and the step numbers them itself.
    QString KeptPKFieldPlaces();
    // The collected relationships and their items in a few statements; false (nothing written) when the
    // row way has to write them.
    bool WriteSetBased();
    QString PKFieldsSQL() const;

    int FDD_Relat_IDCounter = 0;
    int FFirstID = 0;
    bool FFirstRow = true;
    // On SQLite the rows are collected and written in a few statements after the loop.
    bool FCollect = false;
    std::vector<TRelatRow> FRows;
    // SID table -> its key fields in POSIT order.
    QHash<QString, QStringList> FDD_PKFieldList;
    // The kept key fields the step reads (KeptPKFields), or empty.
    QString FKeptKeys;
    // Their places (KeptPKFieldPlaces), or empty.
    QString FKeptPlaces;
    std::unique_ptr<TSAPBWRepoWriter> FRelat;
    std::unique_ptr<TSAPBWRepoWriter> FItem;
};

class TExtractorStepSAPBW_RSDIOBJ_STOS : public TExtractorStepSAPBW_FillRelatTableXToSBase
{
public:
    QString DescriptionText() const override
    {
        return QStringLiteral("Fill Relationships beetween Characteristics (SID to SID) - Tables");
    }
    QString ChildTableName() override;

protected:
    QString SelectSQL() const override;
    virtual QString MetaTable() const { return QStringLiteral("RSDCHA"); }
    virtual QString NameColumn() const { return QStringLiteral("CHANM"); }
};
class TExtractorStepSAPBW_RSDIOBJ_STOS_TIM : public TExtractorStepSAPBW_RSDIOBJ_STOS
{
public:
    QString DescriptionText() const override
    {
        return QStringLiteral("Fill Relationships beetween Characteristics (SID to SID / Tim Attr) - Tables");
    }

protected:
    QString MetaTable() const override { return QStringLiteral("RSDTIM"); }
    QString NameColumn() const override { return QStringLiteral("TIMNM"); }
};
class TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR : public TExtractorStepSAPBW_FillRelatTableXToSBase
{
public:
    QString DescriptionText() const override
    {
        return QStringLiteral("Fill Relationships beetween Characteristics (P to S) - Tables");
    }
    QString ChildTableName() override;

protected:
    QStringList Mapping() const override;
    QString SelectSQL() const override;
};
class TExtractorStepSAPBW_RSDIOBJ_QTOS_NAVATTR : public TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR
{
public:
    QString DescriptionText() const override
    {
        return QStringLiteral("Fill Relationships beetween Characteristics (Q to S) - Tables");
    }
    QString ChildTableName() override;

protected:
    QString SelectSQL() const override;
};

// ---- InfoArea tree ----------------------------------------------------------------------------------

class TExtractorStepSAPBW_RSDAREA : public TExtractorStepSAPBW
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("InfoArea Tree"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override { FAreas.clear(); }

private:
    // (InfoArea, parent InfoArea) in the order of the source rows.
    QList<QPair<QString, QString>> FAreas;
};

class TExtractorStepSAPBW_RSDAREAT : public TExtractorStepSAPBW
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("InfoArea Tree Text"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    QHash<QString, int> FNodes;
    bool FNodesRead = false;
    std::unique_ptr<TSAPBWRepoWriter> FWriter;
};

class TExtractorStepSAPBW_RSDAREATables : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("RSDAREA / add Cube+ODS References"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
};

// ---- Logical tables ---------------------------------------------------------------------------------

enum class TExtractorStepsapbw_LogicalTableDropLevel {
    sapbw_LTDL_Tables,
    sapbw_LTDL_Fields,
    sapbw_LTDL_Relats,
    sapbw_LTDL_Indexes,
    sapbw_LTDL_Trees,
    sapbw_LTDL_TreeStructs
};

enum class TExtractorStepsapbw_LogicalTableCreateLevel {
    sapbw_LTCL_Fact,
    sapbw_LTCL_FactDesc,
    sapbw_LTCL_Fact_Field,
    sapbw_LTCL_Fact_FieldDesc,
    sapbw_LTCL_Dim,
    sapbw_LTCL_DimDesc,
    sapbw_LTCL_Dim_PKField,
    sapbw_LTCL_Dim_PKFieldDesc,
    sapbw_LTCL_CharSID,
    sapbw_LTCL_CharSIDDesc,
    sapbw_LTCL_CharSID_PKField,
    sapbw_LTCL_CharSID_PKFieldDesc,
    sapbw_LTCL_CharAttrP_NoPKField,
    sapbw_LTCL_CharAttrP_NoPKFieldDesc,
    sapbw_LTCL_CharAttrT_NoPKField,
    sapbw_LTCL_CharAttrT_NoPKFieldDesc,
    sapbw_LTCL_CharAttrQ_NoPKField,
    sapbw_LTCL_CharAttrQ_NoPKFieldDesc,
    sapbw_LTCL_FactDim_Relat,
    sapbw_LTCL_FactDim_RelatItem,
    sapbw_LTCL_Char_Relat,
    sapbw_LTCL_Char_RelatItem,
    sapbw_LTCL_Dim_NoPKField,
    sapbw_LTCL_Dim_NoPKFieldDesc,
    sapbw_LTCL_DimChar_Relat,
    sapbw_LTCL_DimChar_RelatItem,
    sapbw_LTCL_Tree,
    sapbw_LTCL_Tree_Desc,
    sapbw_LTCL_TreeNodeClass,
    sapbw_LTCL_TreeNodeClass_Desc,
    sapbw_LTCL_TreeNode,
    sapbw_LTCL_TreeNode_Desc,
    sapbw_LTCL_TreeStruct,
    sapbw_LTCL_TreeNode_Table
};

class TExtractorStepSAPBW_LogicalTableCreate : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Create Logical Facts, Dimension and Characteristics");
    }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_reorg; }
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;

    // The child field of a further item of a dimension relationship from the compounding hints.
    static QString FixComponentChildField(const QString& ATechDesc, int APosit, const QString& AParentField);
private:
    void DropOldContent();
    void CreateLevel(TExtractorStepsapbw_LogicalTableCreateLevel ALevel);
    // The level as one statement, when the repository and the level's rows allow it (false: not done).
    bool CreateLevelSetBased(TExtractorStepsapbw_LogicalTableCreateLevel ALevel, const QString& ALevelSQL);
    // Whether the dimension levels have to go the row way (asked once a run: their join does not change).
    bool JoinLeftToRowWay();
    // The work table of the dimension join goes at the end of the run.
    void DropJoinTable();
    // Whether the row stays; it may change the row.
    bool Transform(TEntityObjKW& ARow);

    TExtractorStepsapbw_LogicalTableCreateLevel FCurrentCreateLevel =
        TExtractorStepsapbw_LogicalTableCreateLevel::sapbw_LTCL_Fact;
    TExtractorStepsapbw_LogicalTableDropLevel FCurrentDropLevel =
        TExtractorStepsapbw_LogicalTableDropLevel::sapbw_LTDL_Tables;
    QString FDD_FieldLastTable;
    QString FDD_FieldLastName;
    int FDD_RelatID_Last = -1;
    int FJoinLeftToRowWay = -1; // -1: not asked yet
    bool FJoinTableMade = false;
    bool FLogicalNameFunction = false; // the levels may go as statements: the name function is there
    bool FTableDescNameFunction = false; // the descriptions' copies take the names of their texts
    bool FFieldDescNameFunction = false; // the field descriptions' changed copies take the names of their texts
};
