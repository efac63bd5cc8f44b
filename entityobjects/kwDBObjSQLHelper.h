#pragma once
// The SQL provider of the entity-object layer: the texts of every read, count, delete, lock, index and
// transaction statement, and the routines that run them on a connection. Values never enter the text:
// they travel as named parameters ("PK_", "WHFLD_" + the column name).
//
// The texts are built from the shape of an entity as plain names (table, columns in attribute order with
// their active and null state, key columns in index order), so the entity objects and the meta model
// reach them through thin overloads.
#include "kwADx.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class TORATableLockModeKW {
    dbTableLock_RowShare,
    dbTableLock_RowExclusive,
    dbTableLock_Share,
    dbTableLock_ShareRowExclusive,
    dbTableLock_Exclusive,
};

// One attribute of an object as the provider sees it.
struct TDBObjSQLColumnKW
{
    TDBObjSQLColumnKW(QString AName, bool AActive = true, QVariant AValue = {})
        : Name(std::move(AName)), Active(AActive), Value(std::move(AValue))
    {
    }
    QString Name;
    bool Active = true;
    QVariant Value; // null: the attribute is null
};

// An index of the meta model: its name, uniqueness and members ("A,B DESC").
struct TDBObjSQLIndexKW
{
    QString Name;
    bool Unique = false;
    QString MemberList;
};

class TDBObjSQLProviderKW
{
public:
    // Texts.
    static QStringList SQLSelectHead(const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns);
    static void AddActiveFieldListToSQL(const QList<TDBObjSQLColumnKW>& AColumns, QStringList& ASQL);
    static QString SQLPKParamExpression(const QStringList& APKColumns);
    static QString SQLWhereFldsExpression(const QList<TDBObjSQLColumnKW>& AColumns);
    static QString SQLPKOrderByExpression(const QStringList& APKColumns, bool ADescend);
    static QString SQLPKFieldList(const QStringList& APKColumns, QChar ADelim, int ANoOfMembers);
    static QString SQLActiveFieldList(const QList<TDBObjSQLColumnKW>& AColumns, QChar ADelim);
    static QString SQLCreateIndexText(const TSQLServerDefKW& AServerDef, const QString& ATable,
                                      const TDBObjSQLIndexKW& AIndex);
    static QString SQLDropIndexText(const TSQLServerDefKW& AServerDef, const QString& ATable, const QString& AIndex);
    static QStringList SQLLockTableText(const QString& ATable, TORATableLockModeKW AMode);

    // Parameter filling.
    static void SQLWhereFldsParamFill(const QList<TDBObjSQLColumnKW>& AColumns, TADxQueryKW& AQry);
    static void SQLPKParamFill(const QList<TDBObjSQLColumnKW>& APKColumns, TADxQueryKW& AQry);

    // New queries on the connection, read-only unless ARequestLive; the caller owns them.
    std::unique_ptr<TADxQueryKW> CreateQuery(TADxConnectionKW& AConnection, bool ARequestLive) const;
    std::unique_ptr<TADxQueryKW> SQLCreateAndOpenQueryAll(const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns,
                                                          bool ARequestLive, const QString& AOrderByString,
                                                          TADxConnectionKW& AConnection) const;
    std::unique_ptr<TADxQueryKW> SQLCreateAndOpenQueryWhereFlds(const QString& ATable,
                                                                const QList<TDBObjSQLColumnKW>& AColumns,
                                                                bool ARequestLive, const QString& AOrderByString,
                                                                TADxConnectionKW& AConnection) const;
    std::unique_ptr<TADxQueryKW> SQLCreateQueryWherePK(const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns,
                                                       const QStringList& APKColumns, bool ARequestLive,
                                                       TADxConnectionKW& AConnection) const;
    std::unique_ptr<TADxQueryKW> SQLCreateAndOpenEmptyQuery(const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns,
                                                            bool ARequestLive, TADxConnectionKW& AConnection) const;

    void SQLExecSQL(const QString& AStmt, TADxConnectionKW& AConnection) const;
    qint64 SQLCountAll(const QString& ATable, TADxConnectionKW& AConnection) const;
    qint64 SQLCountWhereFlds(const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns,
                             TADxConnectionKW& AConnection) const;
    void SQLDeleteWhereAll(const QString& ATable, TADxConnectionKW& AConnection) const;
    void SQLTruncateWhereAll(TSQLServerTypeKW AServerType, const QString& ATable, TADxConnectionKW& AConnection) const;

    void SQLStartTransaction(TADxIsolationLevelKW ALevel, TADxConnectionKW& AConnection) const;
    bool SQLInTransaction(const TADxConnectionKW& AConnection) const { return AConnection.InTransaction(); }
    void SQLCheckInTransaction(const TADxConnectionKW& AConnection) const;
    void SQLCommit(TADxConnectionKW& AConnection) const;
    void SQLRollback(TADxConnectionKW& AConnection) const;

    bool ORA_SQLLockTable(const QString& ATable, TORATableLockModeKW AMode, TADxConnectionKW& AConnection) const;

    void SQLCreateIndex(const QString& ATable, const TDBObjSQLIndexKW& AIndex, TADxConnectionKW& AConnection) const;
    bool SQLExistsIndex(const QString& ATable, const QString& AIndex, TADxConnectionKW& AConnection) const;
    void SQLCreateIndexIfNotExists(const QString& ATable, const TDBObjSQLIndexKW& AIndex,
                                   TADxConnectionKW& AConnection) const;
    // Drops the table's indexes in the database; AMetaIndexes are the names the meta model defines,
    // APKIndex the name of its primary-key index (empty when none).
    void SQLDropIndexes(const QString& ATable, const QStringList& AMetaIndexes, const QString& APKIndex,
                        bool AOnlyIfNotInMeta, bool AKeepPKIndex, TADxConnectionKW& AConnection) const;
};

// The process's provider, created on first use; none after DBObjSQLProviderFree.
TDBObjSQLProviderKW* DBObjSQLProvider();
void DBObjSQLProviderFree();
