#pragma once
// The source data of several ERP tables, one delimited text file per table in one folder, with a
// summary in the progress log. A table that cannot be opened or written is logged and skipped; the
// batch goes on with the next one.
#include "TalvexDomainObj.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TProcessLogKW;

class TERPSourceDataExportInfo
{
public:
    // Reads the table's repository row in the current repository language; raises "Unknown table" or
    // "Unsupported table type - must be a transparent table or pool table".
    void Init(const QString& ATableName);
    void AddSummaryToLog(TProcessLogKW& ALog) const;
    QString SummaryLine() const;

    const QString& DD_TableName() const { return fTableName; }
    const QString& Physical_TableName() const { return FPhysical_TableName; }
    const QString& FileName() const { return FFileName; }
    TDD_TableType DD_TableType() const { return F_DD_TableType; }
    const QString& SAPClientID() const { return FSAPClientID; }
    const QString& WhereStmt() const { return FWhereStmt; }
    const QString& OrderByStmt() const { return FOrderByStmt; }
    int RecordNo() const { return FRecordNo; }

    // The output file of a table: the folder (with a trailing delimiter), the prefix, the table name, one
    // dot and the extension (a leading dot of the extension is not doubled). Only the dot between name and
    // extension is looked after: folders such as "../out" stay as they are.
    static QString ExportFileName(const QString& AFolder, const QString& APrefix, const QString& ATableName,
                                  const QString& AExtension);

private:
    friend class TERPSourceDataExport;
    QString fTableName;
    QString FPhysical_TableName;
    QString FFileName;
    TDD_TableType F_DD_TableType = TDD_TableType::dd_tabletype_Transp;
    QString FWhereStmt;
    QString FOrderByStmt;
    QString FSAPClientID;
    int FRecordNo = 0;
};

class TERPSourceDataExportInfoList
{
public:
    void Init(const QStringList& ATableNameList);
    void AddSummaryToLog(TProcessLogKW& ALog) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    TERPSourceDataExportInfo& Item(int AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }

private:
    std::vector<std::unique_ptr<TERPSourceDataExportInfo>> FItems;
};

class TERPSourceDataExport
{
public:
    void Init(const QStringList& ATableNames);
    // False when the user cancelled the options dialog (nothing is written then).
    bool ExportTables(bool AShowProgress, bool AShowOptions);

    const TERPSourceDataExportInfoList& TableList() const { return fTableList; }
    // The history of the last run's log, as its lines ("I ", "W ", "E " entries).
    const QStringList& LastHistory() const { return FLastHistory; }

private:
    TERPSourceDataExportInfoList fTableList;
    QStringList FLastHistory;
};
