#pragma once
// The Oracle E-Business Suite extractor and its steps. E-Business Suite registers the tables of each
// application in its application object library: FND_TABLES (a table name may be registered by several
// applications), FND_COLUMNS, the primary and foreign keys (FND_PRIMARY_KEYS, FND_FOREIGN_KEYS and their
// columns), FND_INDEXES and the applications with their translated names. Only the registration with the
// highest TABLE_ID of a name is extracted ("table cleaning"); the primary key of a table is the greatest
// key named like "%_PK" that foreign keys reference, else the greatest one named so.
//
// The statements are written for Oracle, the database E-Business Suite runs on; every statement also has
// an ANSI form (LEFT JOIN, CASE, COALESCE) used for any other source, such as a copy in SQLite.
#include "ExtractBase.h"

#include <QSet>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class TDD_Field_Desc;
class TDD_Index;
class TDD_IndexItem;
class TDD_RelationshipItem;
class TDD_Table;
class TDD_TableList;
class TDD_Table_Desc;
class TDBArrayStmtsForEntObjKW;

// Makes the E-Business Suite extractor known to the class registry (the program and the tests call it).
void RegisterExtractORAEBSClasses();

// The statements of the steps: AOracle chooses the Oracle form (kept exactly as Oracle sources expect it),
// else the ANSI form; P is the source table-owner prefix. They still hold the test-run markers.
namespace EBSStatements {
QString TableCleaningRules(const QString& P);
QString Domain(const QString& P, bool AOracle);
QString Table(const QString& P);
QString Field(const QString& P, bool AOracle);
QString Index(const QString& P);
QString Relationship(const QString& P);
// ALanguage is the quoted source language id.
QString ApplHierarchy(const QString& P, bool AOracle, const QString& AQuotedLanguage);
// Every source table the steps read, each with the columns they need (the source check).
const std::vector<std::pair<QString, QStringList>>& SourceColumns();
} // namespace EBSStatements

class TExtractorORAEBS : public TExtractorBase
{
public:
    TExtractorORAEBS();
    ~TExtractorORAEBS() override;
    TERPType ERPType() const override { return TERPType::ERPTypeORAEBS; }
    void BuildExtractorSteps() override;
    bool DoExtractLanguagesCheck(QString& AErrorString) override;
    std::unique_ptr<QStringList> SourceGrantTableNameList() const override;
    std::set<TSQLServerTypeKW> SourceSQLServerTypeSet() const override;

    // Whether (name, TABLE_ID) is a registration that the cleaning drops.
    bool IsEBSCleanedTable(const QString& ATableName, const QString& ATableID) const;
    bool IsEBSCleanedTable(const TDD_Table& ATable) const;

    // Each entry is a rule: DD_TABLENAME the name, TEMP_EXTRACT_INFO1 the TABLE_ID dropped,
    // TEMP_EXTRACT_INFO2 the TABLE_ID kept; sorted by name, then dropped id.
    std::unique_ptr<TDD_TableList> FTableCleaningRulesList;
    // The names that have rules (most rows need no seek).
    QSet<QString> FCleanedTableNames;
};

// The base of the E-Business Suite steps: the naming rules and the source access.
class TORAEBSExtractorStep_SQLMoveBase : public TExtractorStep_SQLMoveBase
{
public:
    TExtractorORAEBS* EBSExtractor() const;
    // Type + "_" + |length| zero-padded to six digits, then "_" + |decimals| so padded unless 0.
    static QString EBSTypeName(const QString& AType, int ALength, int ADecimals);
    // The name in lower case, "_" and "-" as blanks, each word capitalised, single blanks between.
    static QString EBSDisplayName(const QString& AName);
    // An id of the source as text: an integral number without fraction, whatever the driver gives.
    static QString IdText(const QString& AValue);
    // Whether the source is an Oracle database (the statements' Oracle form then).
    static bool SourceIsOracle();

    QString P() const { return SourceTableOwnerPrefix(); }
    QString DefaultRepoLanguageID() const;
    const TEntityObjClassKW* RepoEntityObjClass() const override { return nullptr; }
    // Dictionaries of a million columns: the rows read are not kept.
    bool ReadsSourceForward() const override { return true; }
    // On SQLite a commit per batch costs a sync to disk each.
    bool WritesInOneTransaction() const override;
    void AfterMoveCleanup() override { ForgetSourceColumns(); }

protected:
    QString Column(const char* AName);
    int ColumnInt(const char* AName);
    static void SetLimited(TEntityObjKW& AObj, const char* AAttr, const QString& AText);
    std::unique_ptr<TDBArrayStmtsForEntObjKW> NewStmts(int AMin, int AMax, TDBArrayStmtsForEntObjKW* AParent);
    // The TECH_DESC lines "ApplID" and "TableID".
    static QString ApplTableTechDesc(const QString& AApplID, const QString& ATableID);
};

class TORAEBSExtractorStep_ReadTableCleaningRules : public TORAEBSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("EBS Table Cleaning"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_PrepareSourceEnvironment; }
    void InitSourceSQL() override {}
    void DoExtract() override;

private:
    void CheckSourceTables();
};

class TORAEBSExtractorStep_Domain : public TORAEBSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Domain"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domain; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

protected:
    // Names already written: the DISTINCT rows can still give one name twice (a negative width).
    QSet<QString> FWritten;
};

class TORAEBSExtractorStep_DataElement : public TORAEBSExtractorStep_Domain
{
public:
    QString DescriptionText() const override { return QStringLiteral("DataElement"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TORAEBSExtractorStep_Table : public TORAEBSExtractorStep_SQLMoveBase
{
public:
    TORAEBSExtractorStep_Table();
    ~TORAEBSExtractorStep_Table() override;
    QString DescriptionText() const override { return QStringLiteral("Table"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDescStmts;
    std::unique_ptr<TDD_Table_Desc> FDesc;
};

class TORAEBSExtractorStep_Field : public TORAEBSExtractorStep_SQLMoveBase
{
public:
    TORAEBSExtractorStep_Field();
    ~TORAEBSExtractorStep_Field() override;
    QString DescriptionText() const override { return QStringLiteral("Fields + Primary Keys"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_field; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    void RecreateIndexes(bool ARaise);
    bool FIndexesDropped = false;
    int FPosit = 1;
    QString FTable, FIndexTable;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDescStmts, FIndexStmts, FItemStmts;
    std::unique_ptr<TDD_Field_Desc> FDesc;
    std::unique_ptr<TDD_Index> FIndex;
    std::unique_ptr<TDD_IndexItem> FItem;
};

class TORAEBSExtractorStep_Index : public TORAEBSExtractorStep_SQLMoveBase
{
public:
    TORAEBSExtractorStep_Index();
    ~TORAEBSExtractorStep_Index() override;
    QString DescriptionText() const override { return QStringLiteral("Index"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_index; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

    // A restart that begins after the field step empties the indexes, the "$PK_" ones the field step
    // wrote among them: they are written again from the key fields in the repository.
    void RederivePrimaryKeyIndexes();

private:
    int FPosit = 0;
    QString FLastTable, FLastIndex, FLastType;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FItemStmts;
    std::unique_ptr<TDD_IndexItem> FItem;
};

class TORAEBSExtractorStep_Relationship : public TORAEBSExtractorStep_SQLMoveBase
{
public:
    TORAEBSExtractorStep_Relationship();
    ~TORAEBSExtractorStep_Relationship() override;
    QString DescriptionText() const override { return QStringLiteral("Relationships"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void ParamArraySizes(int& AMin, int& AMax) const override;
    void InitSourceSQL() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    int FRelatID = 0;
    int FPosit = 0;
    QString FCurrentKey;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FItemStmts;
    std::unique_ptr<TDD_RelationshipItem> FItem;
};

// Tree 1 "EBS Application Tree": one node per application short name with the tables it registers.
class TORAEBSExtractorStep_ApplHierarchy : public TORAEBSExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Application Hierarchy"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
    void InitSourceSQL() override {}
    void DoExtract() override;
};
