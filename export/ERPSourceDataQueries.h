#pragma once
// The SELECT text of one ERP source table, built from the table's entity in a one-table export model
// (TERPModelExport::LoadMetaModel): one clause per line, optionally as a CREATE VIEW with readable
// names. The SQL script window shows it for copying; source-data queries build their statements with it.
//
// It lives with the model exporter because every user of it builds the model with the exporter first.
#include "TalvexDomainObj.h"
#include "kwEnumSet.h"
#include "kwSqlobj.h"
#include "settings/TalvexTypes.h"

#include <QString>
#include <QStringList>

class TEntityGenERP;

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

    // Appends the statement to SQLStmt (the caller clears it first when needed).
    void FillSQLStmt();

    // The identifier a label becomes in a readable statement ("_" for an empty label).
    static QString ReadableName(const QString& AText);

private:
    void Add(const QString& ALine);
    void Append(const QString& AText);
    bool Has(TERPSourceSQLStmtMode AMode) const { return StmtModeSet.Contains(AMode); }
};
