#pragma once
// The SELECT text of one ERP source table, built from the table's entity in a one-table export model
// (TERPModelExport::LoadMetaModel): one clause per line, optionally as a CREATE VIEW with readable
// names. The SQL script window shows it for copying; source-data queries build their statements with it.
//
// It lives with the model exporter because every user of it builds the model with the exporter first.
//
// The source-data queries read the rows of one ERP table from the source database over the same
// one-table model: transparent tables column by column, SAP pool tables with their non-key fields
// decoded row by row from the raw VARDATA column. Table and column names come only from the repository
// and are quoted as identifiers where they are not plain; every value a user gives (the client, the
// query-by-example conditions) travels as a bound parameter.
#include "TalvexDomainObj.h"
#include "dataaware/kwSqlobj.h"
#include "datasets/kwDBTables.h"
#include "settings/TalvexTypes.h"
#include "utils/kwEnumSet.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TEntityGenERP;
class TAttributeLinkGenERP;
class TADxConnectionKW;
class TProcessLogKW;
class TSapPoolReader;
class TSchemabankKW;

enum class TERPSourceSQLStmtMode {
    ERPSourceSQLStmtMode_ReadableAttrNames,
    ERPSourceSQLStmtMode_ReadableEntityNames,
    ERPSourceSQLStmtMode_CreateView,
    ERPSourceSQLStmtMode_UpperCase,
    ERPSourceSQLStmtMode_AddSemiCol,
    ERPSourceSQLStmtMode_PoolTablesForSAPShow,
    ERPSourceSQLStmtMode_PoolTablesForSAPShowBlobFieldTest,
    ERPSourceSQLStmtMode_PoolTablesForDLL,
    ERPSourceSQLStmtMode_TranspTables,
};
using TERPSourceSQLStmtModeSet = TEnumSetKW<TERPSourceSQLStmtMode>;

class TERPSourceSQLStmt
{
public:
    TEntityGenERP* MetaEntity = nullptr; // not owned
    QStringList* SQLStmt = nullptr;      // not owned; receives the statement
    TERPSourceSQLStmtModeSet StmtModeSet;
    TDD_TableType DD_TableType = TDD_TableType::dd_tabletype_Transp;
    QString SQLTableName;
    QString ViewPrefix;
    QString ERPClient;
    QString WhereStmt;
    QString OrderByStmt;
    QString SAPTableOwner;
    TERPType ERPType = TERPType::ERPTypeUnknown;
    // The server whose substring function cuts the client out of a pool table's key.
    TSQLServerTypeKW SourceServerType = TSQLServerTypeKW::SQLServerOracle;
    // On: the client condition compares with the parameter ":ERPCLIENT" (bound by the query) instead of
    // a quoted literal; the SQL script window shows the literal for copying.
    bool BindERPClient = false;
    // Byte order of the source's pool rows, for the field descriptions of mode PoolTablesForDLL.
    bool SAPPCByteOrder = true;

    // Appends the statement to SQLStmt (the caller clears it first when needed).
    void FillSQLStmt();

    // The identifier a label becomes in a readable statement ("_" for an empty label).
    static QString ReadableName(const QString& AText);
    // A table, owner or column name as it may stand in a statement: plain identifiers as they are,
    // anything else (SAP namespace names with "/") in double quotes with inner quotes doubled.
    static QString QuotedIdentifier(const QString& AName);

private:
    void Add(const QString& ALine);
    void Append(const QString& AText);
    bool Has(TERPSourceSQLStmtMode AMode) const { return StmtModeSet.Contains(AMode); }
};

enum class TERPSourceDataQueryUsageMode { erpsdatqryusage_ExportToFile, erpsdatqryusage_Browse };

// Where the source-data queries get their open source connection; by default the main data module's
// "ERPSource" (opened on demand). Tests and other front ends install their own.
struct TERPSourceDataEnvironmentKW
{
    std::function<TADxConnectionKW&()> OpenSourceConnection;
};
TERPSourceDataEnvironmentKW& ERPSourceDataEnvironment();

// The rows of one ERP table in the source database, bound to the table's one-table model kept in a
// temporary schema bank of the query's own.
class TERPSourceDataQueryBase : public TQueryKW
{
public:
    TERPSourceDataQueryBase();
    ~TERPSourceDataQueryBase() override;

    // Prepares and opens the query; false with the reason in AErrorMsg. Raises only when the source
    // connection cannot be opened.
    bool InitSQL(const QString& ATableName, const QString& ASQLTableName, TERPSourceDataQueryUsageMode AUsageMode,
                 QString& AErrorMsg, const QString& AERPClient = {}, const QString& AWhereStmt = {},
                 const QString& AOrderByStmt = {});
    // Writes the open query as delimited text with the stored flat-file options; false when the user
    // cancelled the options dialog. With AProcCtrl the caller's log shows the progress.
    bool ExportToFile(const QString& AFileName, bool AShowProgress, TProcessLogKW* AProcCtrl, bool AShowOptions);

    int ExportedRecordCount() const { return FExportedRecordCount; }
    const QString& TableName() const { return FTableName; }
    const QString& SQLTableName() const { return FSQLTableName; }
    TERPSourceDataQueryUsageMode UsageMode() const { return FUsageMode; }
    virtual TDD_TableType DD_TableType() const = 0;
    // The table's entity in the query's model; null before InitSQL built it.
    TEntityGenERP* ERPEntity() const;
    TSchemabankKW* SchemabankTemp() const { return FERPSourceSchemabankTemp.get(); }

    // The project name the next query's schema bank gets ("ERPSourceSkema_XXX_" and a counter).
    static QString NextSchemabankName();

protected:
    virtual void SetStmtMode(TERPSourceSQLStmt& AStmt) = 0;
    virtual bool OpenSourceTable(const QString& ATableName, const QString& ASQLTableName, const QString& AERPClient,
                                 const QString& AWhereStmt, const QString& AOrderByStmt, QString& AErrorMsg) = 0;
    // The statement of the table into SQLPlus.
    void BuildSQL(const QString& AERPClient, const QString& AWhereStmt, const QString& AOrderByStmt);
    void DoFillParams() override;
    QString EntityCaption() const;

private:
    int FExportedRecordCount = 0;
    QString FTableName;
    QString FSQLTableName;
    QString FERPClient;
    std::unique_ptr<TSchemabankKW> FERPSourceSchemabankTemp;
    TERPSourceDataQueryUsageMode FUsageMode = TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse;
};

class TERPSourceDataQueryTransp : public TERPSourceDataQueryBase
{
public:
    TDD_TableType DD_TableType() const override { return TDD_TableType::dd_tabletype_Transp; }

protected:
    void SetStmtMode(TERPSourceSQLStmt& AStmt) override;
    bool OpenSourceTable(const QString& ATableName, const QString& ASQLTableName, const QString& AERPClient,
                         const QString& AWhereStmt, const QString& AOrderByStmt, QString& AErrorMsg) override;
};

// SAP pool tables: the key fields cut out of VARKEY, DATALN and VARDATA as read, and one calculated
// field per non-key field, decoded from VARDATA by the pool reader. A row that fails to decode shows one
// error box and ends decoding for the life of the query (later rows show empty non-key fields).
class TERPSourceDataQuerySAPPool : public TERPSourceDataQueryBase
{
public:
    TERPSourceDataQuerySAPPool();
    ~TERPSourceDataQuerySAPPool() override;

    TDD_TableType DD_TableType() const override { return TDD_TableType::dd_tabletype_SAPPool; }
    // Size in bytes of the current row's VARDATA; -1 without a VARDATA field of a byte or blob type.
    int BlobSize() const;
    const QString& PoolTableDescription() const { return FPoolTableVarDataFieldDescs; }
    db::Field* VarDataField() const { return FFieldVarData; }
    db::Field* DataLnField() const { return FFieldDataLn; }
    bool SAPReaderError() const { return FSAPReaderError; }
    TSapPoolReader* SapPoolReader() const { return oSapPoolReader.get(); }

    // Asks for the file the raw VARDATA of a row is dumped to ("*.dmp", starting in AFolder); empty
    // answers cancel. Without one, ExportVarData does nothing.
    std::function<QString(const QString& AFolder, const QString& AFileName)> SaveDialog;
    // Writes the current row's raw VARDATA to the chosen file; false when nothing was written.
    bool ExportVarData();

protected:
    void SetStmtMode(TERPSourceSQLStmt& AStmt) override;
    bool OpenSourceTable(const QString& ATableName, const QString& ASQLTableName, const QString& AERPClient,
                         const QString& AWhereStmt, const QString& AOrderByStmt, QString& AErrorMsg) override;

private:
    void DecodePoolRow();
    void DefinePoolFields(const db::FieldDefList& AProbeDefs);
    QByteArray VarDataBytes() const;

    db::Field* FFieldVarData = nullptr;
    db::Field* FFieldDataLn = nullptr;
    std::vector<db::Field*> FPoolFields; // the calculated field of each non-key field, in field order
    std::unique_ptr<TSapPoolReader> oSapPoolReader;
    bool FSAPReaderError = false;
    bool FTestBlobField = false;
    QString FPoolTableVarDataFieldDescs;
};

// The query class of a table type: pool tables, physical tables; anything else raises.
std::unique_ptr<TERPSourceDataQueryBase> ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType ADD_TableType);

// The pool field-description string of a pool table's non-key fields, header first.
QString ERPPoolTable_VarDataFieldDescs(const TEntityGenERP& AEntity, bool AHasPCByteOrder,
                                       TSQLServerTypeKW ASourceServerType);
