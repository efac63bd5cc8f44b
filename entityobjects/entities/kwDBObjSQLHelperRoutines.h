#pragma once
// The database routines of one entity object (TEntityObjSQLHelperKW) and of an entity-object list
// (TEntityObjListSQLHelperKW): read by key and by example, exist tests, writes under the eight write
// modes, deletes, counts, key maxima, new keys with their child rows carried along, and list reads by
// relationship. Every SQL text comes from the SQL provider; values always travel as parameters. A null
// AConnection means the connection registered under the meta model's connection name.
//
// The forms that take a query variable keep one query between calls: pass an empty variable on the first
// call; it then holds the query (prepared when asked) and keeps the SQL of that first call. A query the
// routine created itself is dropped again when the call fails.
//
// Writes and deletes open no transaction: a caller that wants several of them atomic holds one.
//
// MARKING BY EXAMPLE. SetQBEFlagByQBEDataSet tests objects in memory against the conditions typed into a
// query-by-example dataset and sets their InQBE flag: AValue when they match, else not AValue. Only
// columns with a condition in some row count, except those whose field is used for a relationship
// statement (QBEUseFldForRelatStmt); an object matches when it meets every such column. In a column with
// conditions in several rows every row must match (two rows make a range), except in text and
// foreign-key columns, where the first row with a condition decides. A column without an attribute in
// the object raises. The dataset's pending input is posted first; its current row moves.
#include "entities/kwDBObjSQLHelper.h"
#include "entities/kwDBObjTypes.h"

#include <memory>

class TRelatKW;
class TIndexKW;
class TQBEDataSetKW;

// An entity-object class that writes and deletes itself: ADoDefault enters false and is set true when the
// standard write or delete shall still run.
class IEntityObjDBCustomWriteKW
{
public:
    virtual ~IEntityObjDBCustomWriteKW() = default;
    virtual void DBCustomDelete(TADxConnectionKW* AConnection, bool& ADoDefault) = 0;
    virtual void DBCustomWrite(TEntityObjDBWriteMode ADBWriteMode, TADxConnectionKW* AConnection, bool& ADoDefault) = 0;
};

using TADxQueryVarKW = std::unique_ptr<TADxQueryKW>;

// The isolation level of the transactions the layer starts on its own (bulk imports): read committed
// unless changed.
TADxIsolationLevelKW EntityObjDefaultIsolationLevel();
void SetEntityObjDefaultIsolationLevel(TADxIsolationLevelKW ALevel);

// A live query of the object's row stands for the database row: what its post would store is sent as
// an INSERT of the active columns, or as an UPDATE of the active columns whose values differ from the
// row read (nothing when none differs). The query keeps what was posted, as its rows.
class TEntityObjPostToDBKW
{
public:
    TEntityObjPostToDBKW(TADxQueryKW& AQry, TADxConnectionKW& AConnection);
    ~TEntityObjPostToDBKW();
    TEntityObjPostToDBKW(const TEntityObjPostToDBKW&) = delete;
    TEntityObjPostToDBKW& operator=(const TEntityObjPostToDBKW&) = delete;

    // AObj into the query by the write mode (with the object's write hooks when AWithHooks), and so into
    // the database.
    void Write(TEntityObjKW& AObj, TEntityObjDBWriteMode AMode, bool AWithHooks);

private:
    void Insert();
    void Update();
    // AValues go to the "PDL_" parameters; with AByKey the object's key fills the "PK_" parameters.
    void Exec(const QStringList& ASQL, const QList<TAttributeLinkObjKW*>& AValues, bool AByKey);

    TADxQueryKW& FQry;
    TADxConnectionKW& FConnection;
    TEntityObjKW* FObj = nullptr;
    QList<TAttributeLinkObjKW*> FChanged;
};

class TEntityObjSQLHelperKW
{
public:
    using Obj = TEntityObjKW;
    using Con = TADxConnectionKW*;

    static TADxConnectionKW& GiveConnection(const Obj& AObj, Con AConnection = nullptr);
    static TADxQueryVarKW SQLCreateQuery(const Obj& AObj, Con AConnection = nullptr);
    static TADxQueryVarKW SQLCreateAndOpenQueryAll(const Obj& AObj, bool ARequestLive, const QString& AOrderByString,
                                                   Con AConnection = nullptr);
    static TADxQueryVarKW SQLCreateAndOpenQueryAllOrderedByPK(const Obj& AObj, bool ARequestLive,
                                                              Con AConnection = nullptr);
    static TADxQueryVarKW SQLCreateQueryWherePK(const Obj& AObj, bool ARequestLive, Con AConnection = nullptr);
    static TADxQueryVarKW SQLCreateAndOpenQueryWherePK(const Obj& AObj, bool ARequestLive, Con AConnection = nullptr);
    static TADxQueryVarKW SQLCreateAndOpenEmptyQuery(const Obj& AObj, bool ARequestLive, Con AConnection = nullptr);
    static QString SQLPKOrderByExpression(const Obj& AObj, bool ADescend);
    static QString SQLPKParamExpression(const Obj& AObj);
    static void SQLPKParamFill(const Obj& AObj, TADxQueryKW& AQry);
    static QString SQLPKFieldList(const Obj& AObj, QChar ADelim, int ANoOfMembers);
    static QString SQLActiveFieldList(const Obj& AObj, QChar ADelim);
    static qint64 SQLCountAll(const Obj& AObj, Con AConnection = nullptr);
    static void SQLStartTransaction(const Obj& AObj, TADxIsolationLevelKW ALevel, Con AConnection = nullptr);
    static bool SQLInTransaction(const Obj& AObj, Con AConnection = nullptr);
    static void SQLCommit(const Obj& AObj, Con AConnection = nullptr);
    static void SQLRollback(const Obj& AObj, Con AConnection = nullptr);
    // Indexes of the object's entity.
    static void SQLCreateIndex(const Obj& AObj, const TIndexKW& AIndex, Con AConnection = nullptr);
    static void SQLDropAllIndexes(const Obj& AObj, Con AConnection = nullptr);
    static void SQLDropAllButPKIndexes(const Obj& AObj, Con AConnection = nullptr);
    static void SQLDropAllIndexesIfNotInMeta(const Obj& AObj, Con AConnection = nullptr);
    static void SQLCreateAllIndexesIfNotExists(const Obj& AObj, Con AConnection = nullptr);
    static void SQLCreateAllButPKIndexes(const Obj& AObj, Con AConnection = nullptr);

    // Reads by key: Found tells whether the row came back; without a row the values stay untouched.
    static void DBRead(Obj& AObj, Con AConnection = nullptr);
    static void DBReadUsingDataSet(Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet, bool APrepare);
    // Exist tests leave Found alone.
    static bool DBExist(const Obj& AObj, Con AConnection = nullptr);
    static bool DBExistPrepared(const Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet);
    static bool DBExistUsingDataSet(const Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet, bool APrepare);
    static bool DBExistWhereFlds(const Obj& AObj, Con AConnection = nullptr);
    static bool DBExistWhereFldsUsingDataSet(const Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet,
                                             bool APrepare);
    // Reads the first row matching the filled attributes.
    static void DBReadWhereFlds(Obj& AObj, Con AConnection = nullptr);
    static void DBReadWhereFldsPrepared(Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet);
    static void DBReadWhereFldsUsingDataSet(Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet, bool APrepare);

    static QString DBMaxFirstPKValue(Obj& AObj, Con AConnection = nullptr);
    // The last key attribute := the highest stored value below the leading key values + 1 (1 for none).
    static void DBSetNextPKValue(Obj& AObj, Con AConnection = nullptr);

    // Hooks, custom writer, the standard write, then the entity's last-change stamp.
    static void DBWrite(Obj& AObj, TEntityObjDBWriteMode ADBWriteMode, Con AConnection = nullptr);
    static void DBWriteViaDataSet(Obj& AObj, TEntityObjDBWriteMode ADBWriteMode, Con AConnection = nullptr);
    static void DBDelete(Obj& AObj, Con AConnection = nullptr);
    static void DBDeleteWherePK(Obj& AObj, Con AConnection = nullptr);
    static void DBDeleteWhereFlds(Obj& AObj, Con AConnection = nullptr);

    // Moves the object's row to the key of ANewEntObj (merges it into AToEntObj's row), children included.
    static void DBPKUpdate(Obj& AObj, Obj& ANewEntObj, Con AConnection = nullptr);
    static void DBPKMerge(Obj& AObj, Obj& AToEntObj, Con AConnection = nullptr);
    static void DBPKUpdateChildRelats(Obj& AObj, const Obj& ANewEntObj, Con AConnection = nullptr);
    static void DBUpdateRelatChildren(Obj& AObj, const Obj& ANewEntObj, const TRelatKW& ARelat,
                                      Con AConnection = nullptr);
    static QString SQLRelatParamExpression(const Obj& AObj, const TRelatKW& ARelat);
    static void SQLRelatParamFill(const Obj& AObj, const TRelatKW& ARelat, TADxQueryKW& AQry);
    static QString SQLUpdateParamExpression(const Obj& AObj, const TRelatKW& ARelat);
    static void SQLUpdateParamFill(const Obj& AObj, const TRelatKW& ARelat, TADxQueryKW& AQry, const Obj& ANewEntObj);

    static void SetQBEFlagByQBEDataSet(Obj& AObj, TQBEDataSetKW& AQBEDataSet, bool AValue);
};

class TEntityObjListSQLHelperKW
{
public:
    using List = TEntityObjListKW;
    using Obj = TEntityObjKW;
    using Con = TADxConnectionKW*;

    static TADxQueryVarKW SQLCreateQuery(const List& AList, Con AConnection = nullptr);
    // Append one item per row; items already in the list stay.
    static void DBReadAll(List& AList, const QString& AOrderByString, Con AConnection = nullptr);
    static void DBReadAllOrderedByPK(List& AList, Con AConnection = nullptr);
    // ARelat nil: the relationship between the list's entity and the parent's.
    static void DBReadByRelat(List& AList, const Obj& AParentEntObj, const TRelatKW* ARelat,
                              const QString& AOrderByString, Con AConnection = nullptr);
    static void DBReadWhereFlds(List& AList, const Obj& ATemplateEntObj, const QString& AOrderByString,
                                Con AConnection = nullptr);
    static void DBReadWhereFldsPrepared(List& AList, const Obj& ATemplateEntObj, const QString& AOrderByString,
                                        Con AConnection, TADxQueryVarKW& ADataSet);
    static void DBReadWhereFldsUsingDataSet(List& AList, const Obj& ATemplateEntObj, const QString& AOrderByString,
                                            Con AConnection, TADxQueryVarKW& ADataSet);
    static QString SQLRelatParamExpression(const List& AList, const Obj& AParentEntObj, const TRelatKW& ARelat);
    static void SQLRelatParamFill(const List& AList, const Obj& AParentEntObj, const TRelatKW& ARelat,
                                  TADxQueryKW& AQry);
    // The items in scope, in list order.
    static void DBWrite(List& AList, TEntityObjDBWriteMode ADBWriteMode, Con AConnection = nullptr);
    static void DBDelete(List& AList, Con AConnection = nullptr);

    // Every item, whatever the list's scope.
    static void SetQBEFlagByQBEDataSet(List& AList, TQBEDataSetKW& AQBEDataSet, bool AValue);
};
