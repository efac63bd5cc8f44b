#pragma once
// The SQL provider of the entity-object layer: the texts of every read, count, delete, lock, index and
// transaction statement, and the routines that run them on a connection. Values never enter the text:
// they travel as named parameters ("PK_", "WHFLD_" + the column name).
//
// The texts are built from the shape of an entity as plain names (table, columns in attribute order with
// their active and null state, key columns in index order). The overloads over the meta model take an
// entity (table = entity name, column = attribute-link name, key = the primary-key index in member
// order), an index, or one row of an entity (TDBObjSQLRowKW: what an entity object holds). Without a
// connection they use the one named by the meta model's ConnectionName; the schema-bank forms use the
// schema bank's, which must then be connected.
#include "connections/kwADx.h"
#include "metaobjects/kwMetObj.h"

#include "db/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TEntityObjListKW;
class TSchemabankKW;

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

// One row of a meta entity as the provider reads it: which attributes are active (read and written)
// and their values, by attribute link. Entity objects implement it; TDBObjSQLValuesKW is a plain one.
// It is a dataset row as well, so that an entity object is a record of the entity-object dataset as it is.
class TDBObjSQLRowKW : public db::DataRow
{
public:
    virtual const TEntityKW& SQLEntity() const = 0;
    virtual bool SQLIsActive(const TAttributeLinkKW& ALink) const = 0;
    // Null: the attribute is null.
    virtual QVariant SQLValue(const TAttributeLinkKW& ALink) const = 0;
    // Puts the attribute's value into a statement parameter, with the parameter type of its domain.
    virtual void SQLValueToParam(const TAttributeLinkKW& ALink, DacParam& AParam) const;
    // Raises AMsg as an error of this object: followed by "Object: EntityObj" and "Entity: " + name lines.
    [[noreturn]] virtual void SQLRaiseError(const QString& AMsg) const;
};

// Values of one row by attribute link, every attribute active and null until set.
class TDBObjSQLValuesKW : public TDBObjSQLRowKW
{
public:
    explicit TDBObjSQLValuesKW(const TEntityKW& AEntity);
    // Raise for an attribute link the entity does not have.
    TDBObjSQLValuesKW& SetValue(const QString& ALinkName, const QVariant& AValue);
    TDBObjSQLValuesKW& SetActive(const QString& ALinkName, bool AActive);

    const TEntityKW& SQLEntity() const override { return FEntity; }
    bool SQLIsActive(const TAttributeLinkKW& ALink) const override { return FActive.value(ALink.Idx(), true); }
    QVariant SQLValue(const TAttributeLinkKW& ALink) const override { return FValues.value(ALink.Idx()); }

private:
    int LinkIdx(const QString& ALinkName) const;
    const TEntityKW& FEntity;
    QVariantList FValues;
    QList<bool> FActive;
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

    // ---- Over the meta model. A null AConnection means the connection GiveConnection finds.

    // AConnection when given; else the pool's connection named by the meta model's ConnectionName.
    TADxConnectionKW& GiveConnection(const TMetaKW& AMeta, TADxConnectionKW* AConnection) const;
    std::unique_ptr<TADxQueryKW> CreateQueryForEntity(const TEntityKW& AEntity, TADxConnectionKW* AConnection,
                                                      bool ARequestLive) const;
    std::unique_ptr<TADxQueryKW> CreateQueryForEntityObj(const TDBObjSQLRowKW& AEntObj, bool ARequestLive,
                                                         TADxConnectionKW* AConnection) const;
    void SQLExecSQL(const QString& AStmt, const TMetaKW& AMeta, TADxConnectionKW* AConnection) const;

    // Texts of a row. The key forms raise through the row's SQLRaiseError when the entity has no key.
    static QList<TDBObjSQLColumnKW> SQLColumns(const TDBObjSQLRowKW& AEntObj);
    static QList<TDBObjSQLColumnKW> SQLPKColumns(const TDBObjSQLRowKW& AEntObj);
    static QStringList SQLSelectHead(const TDBObjSQLRowKW& AEntObj);
    static void AddActiveFieldListToSQL(const TDBObjSQLRowKW& AEntObj, QStringList& ASQL);
    static QString SQLPKParamExpression(const TDBObjSQLRowKW& AEntObj);
    static QString SQLWhereFldsExpression(const TDBObjSQLRowKW& AEntObj);
    static QString SQLPKFieldList(const TDBObjSQLRowKW& AEntObj, QChar ADelim, int ANoOfMembers);
    static QString SQLActiveFieldList(const TDBObjSQLRowKW& AEntObj, QChar ADelim);
    static void SQLPKParamFill(const TDBObjSQLRowKW& AEntObj, TADxQueryKW& AQry);
    static void SQLWhereFldsParamFill(const TDBObjSQLRowKW& AEntObj, TADxQueryKW& AQry);
    // Texts of an entity: the key columns in member order (empty without a key), the key order, the
    // highest first key value, the highest last key value below the leading key members.
    static QStringList SQLPKColumnNames(const TEntityKW& AEntity);
    static QString SQLPKOrderByExpression(const TEntityKW& AEntity, bool ADescend);
    static QString SQLMaxFirstPKText(const TEntityKW& AEntity);
    static QStringList SQLMaxLastPKText(const TEntityKW& AEntity);
    static QStringList SQLLockForUpdateText(const TDBObjSQLRowKW& AEntObj);
    // Index texts under the server's metadata case rule.
    static TDBObjSQLIndexKW SQLIndexOf(const TIndexKW& AIndex);
    static QString SQLCreateIndexText(const TSQLServerDefKW& AServerDef, const TIndexKW& AIndex);

    std::unique_ptr<TADxQueryKW> SQLCreateAndOpenQueryAll(const TDBObjSQLRowKW& AEntObj, bool ARequestLive,
                                                          const QString& AOrderByString,
                                                          TADxConnectionKW* AConnection = nullptr) const;
    std::unique_ptr<TADxQueryKW> SQLCreateAndOpenQueryWhereFlds(const TDBObjSQLRowKW& AEntObj, bool ARequestLive,
                                                                const QString& AOrderByString,
                                                                TADxConnectionKW* AConnection = nullptr) const;
    std::unique_ptr<TADxQueryKW> SQLCreateQueryWherePK(const TDBObjSQLRowKW& AEntObj, bool ARequestLive,
                                                       TADxConnectionKW* AConnection = nullptr) const;
    std::unique_ptr<TADxQueryKW> SQLCreateAndOpenQueryWherePK(const TDBObjSQLRowKW& AEntObj, bool ARequestLive,
                                                              TADxConnectionKW* AConnection = nullptr) const;
    std::unique_ptr<TADxQueryKW> SQLCreateAndOpenEmptyQuery(const TDBObjSQLRowKW& AEntObj, bool ARequestLive,
                                                            TADxConnectionKW* AConnection = nullptr) const;

    qint64 SQLCountAll(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    qint64 SQLCountWhereFlds(const TDBObjSQLRowKW& AEntObj, TADxConnectionKW* AConnection = nullptr) const;
    // The highest value of the first key column; null for an empty table.
    QVariant SQLMaxFirstPKValue(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    // The highest value of the last key column among the rows that share the row's leading key values;
    // null when there is none.
    QVariant SQLMaxLastPKValue(const TDBObjSQLRowKW& AEntObj, TADxConnectionKW* AConnection = nullptr) const;
    void SQLDeleteWhereAll(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLTruncateWhereAll(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;

    void SQLStartTransaction(const TMetaKW& AMeta, TADxIsolationLevelKW ALevel,
                             TADxConnectionKW* AConnection = nullptr) const;
    bool SQLInTransaction(const TMetaKW& AMeta, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCheckInTransaction(const TMetaKW& AMeta, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCommit(const TMetaKW& AMeta, TADxConnectionKW* AConnection = nullptr) const;
    void SQLRollback(const TMetaKW& AMeta, TADxConnectionKW* AConnection = nullptr) const;

    bool ORA_SQLLockTable(const TEntityKW& AEntity, TORATableLockModeKW ALockMode,
                          TADxConnectionKW* AConnection = nullptr) const;
    bool ORA_SQLLockForUpdate(const TDBObjSQLRowKW& AEntObj, TADxConnectionKW* AConnection = nullptr) const;

    void SQLCreateIndex(const TIndexKW& AIndex, TADxConnectionKW* AConnection = nullptr) const;
    bool SQLExistsIndex(const TIndexKW& AIndex, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateIndexIfNotExists(const TIndexKW& AIndex, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreatePKIndex(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreatePKIndexIfNotExists(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateAllIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateAllIndexesIfNotExists(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateAllButPKIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropAllIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropAllButPKIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropAllIndexesIfNotInMeta(const TEntityKW& AEntity, TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropIndexes(const TEntityKW& AEntity, bool AOnlyIfNotInMeta, bool AKeepPKIndex,
                        TADxConnectionKW* AConnection = nullptr) const;

    // ---- Over a schema bank: the same operations on its meta model, the connection named by its
    // ConnectionName unless one is given. Without a connection the schema bank must be connected.

    TADxConnectionKW& GiveConnection(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection) const;
    std::unique_ptr<TADxQueryKW> CreateQueryForEntity(const TSchemabankKW& ASchemabank, const TEntityKW& AEntity,
                                                      TADxConnectionKW* AConnection, bool ARequestLive) const;
    // A query for the list's entity on the connection of the list's meta model.
    std::unique_ptr<TADxQueryKW> CreateQueryForEntityObjList(const TEntityObjListKW& AList, bool ARequestLive,
                                                             TADxConnectionKW* AConnection = nullptr) const;
    void SQLExecSQL(const QString& AStmt, const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection) const;
    void SQLDeleteWhereAll(const TSchemabankKW& ASchemabank, const TEntityKW& AEntity,
                           TADxConnectionKW* AConnection = nullptr) const;
    // The schema bank's server type decides whether truncating is possible.
    void SQLTruncateWhereAll(const TSchemabankKW& ASchemabank, const TEntityKW& AEntity,
                             TADxConnectionKW* AConnection = nullptr) const;

    void SQLStartTransaction(const TSchemabankKW& ASchemabank, TADxIsolationLevelKW ALevel,
                             TADxConnectionKW* AConnection = nullptr) const;
    bool SQLInTransaction(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCheckInTransaction(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection = nullptr) const;
    void SQLCommit(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection = nullptr) const;
    void SQLRollback(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection = nullptr) const;
    bool ORA_SQLLockTable(const TSchemabankKW& ASchemabank, const TEntityKW& AEntity, TORATableLockModeKW ALockMode,
                          TADxConnectionKW* AConnection = nullptr) const;

    void SQLCreateIndex(const TIndexKW& AIndex, const TSchemabankKW& ASchemabank,
                        TADxConnectionKW* AConnection = nullptr) const;
    bool SQLExistsIndex(const TIndexKW& AIndex, const TSchemabankKW& ASchemabank,
                        TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateIndexIfNotExists(const TIndexKW& AIndex, const TSchemabankKW& ASchemabank,
                                   TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreatePKIndex(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                          TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreatePKIndexIfNotExists(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                     TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateAllIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                             TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateAllIndexesIfNotExists(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                        TADxConnectionKW* AConnection = nullptr) const;
    void SQLCreateAllButPKIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                  TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropAllIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                           TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropAllButPKIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropAllIndexesIfNotInMeta(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                      TADxConnectionKW* AConnection = nullptr) const;
    void SQLDropIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank, bool AOnlyIfNotInMeta,
                        bool AKeepPKIndex, TADxConnectionKW* AConnection = nullptr) const;

private:
    // The pool's connection of that name; raises when there is none.
    static TADxConnectionKW& PoolConnection(const QString& AConnectionName);
    static QStringList SQLCountHead(const QString& ATable);
    // AHead, "WHERE " + AWhere unless empty, "ORDER BY " + AOrderByString unless blank; AFill puts the
    // values into the parameters; opened.
    std::unique_ptr<TADxQueryKW> OpenWhereFlds(TADxConnectionKW& AConnection, bool ARequestLive, QStringList AHead,
                                               const QString& AWhere, const QString& AOrderByString,
                                               const std::function<void(TADxQueryKW&)>& AFill) const;
};

// The process's provider, created on first use; none after DBObjSQLProviderFree.
TDBObjSQLProviderKW* DBObjSQLProvider();
void DBObjSQLProviderFree();
