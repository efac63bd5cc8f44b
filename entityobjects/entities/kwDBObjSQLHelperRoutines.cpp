/*
 * Reads, writes, deletes and re-keys database rows for single entity objects and for lists of
 * them, building SQL from entity and attribute names and passing attribute values as parameters.
 * The SQL provider supplies connections, queries and shared SQL fragments. Reads that accept a
 * caller's query keep it filled for the next call, so repeated reads can reuse one statement.
 * Standard writes open a query on the row, and a helper hooked to its BeforePost sends the INSERT
 * or UPDATE over the same connection. Key changes chain these steps: read the old row, insert or
 * test the new one, move the children, delete the old row.
 */
#include "entities/kwDBObjSQLHelperRoutines.h"

#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjList.h"
#include "metaobjects/kwMetObj.h"

#include "db/DataSet.h"

using H = TEntityObjSQLHelperKW;
using LH = TEntityObjListSQLHelperKW;
using M = TEntityObjDBWriteMode;

namespace {

// Dereferences the global provider on each call, so a provider has to exist before any helper here
// is used.
TDBObjSQLProviderKW& Provider() { return *DBObjSQLProvider(); }

QString TableOf(const TEntityObjKW& AObj) { return AObj.Entity()->Name(); }

// Selects a constant instead of columns, because the exist tests look only at whether a row comes
// back.
QString ExistHead(const TEntityObjKW& AObj) { return QStringLiteral("SELECT 'X' AS XXX FROM ") + TableOf(AObj); }

// Runs ABody on the caller's query (closed first, its SQL kept) or on a new one made by AMake and kept in
// ADataSet; a query made here is dropped again when the call fails.
template <class Make, class Body>
auto WithQuery(TADxQueryVarKW& ADataSet, Make AMake, Body ABody)
{
    // Remembered before ADataSet is filled, since afterwards a new query could not be told from
    // the caller's own. If AMake itself throws, ADataSet is still empty.
    const bool created = !ADataSet;
    if (created)
        ADataSet = AMake();
    else
        ADataSet->Close();
    try {
        return ABody(*ADataSet);
    } catch (...) {
        // A query made here may hold SQL that failed, so the next call starts afresh. A query the
        // caller brought in stays with the caller even after an error.
        if (created)
            ADataSet.reset();
        throw;
    }
}

// Opens the query (prepared first when asked) and answers whether a row came back; ARead sees the row.
template <class Read>
bool OpenAndRead(TADxQueryKW& AQry, bool APrepare, Read ARead)
{
    // Preparing is skipped when the reused query is prepared already, so a series of calls pays
    // for it once.
    if (APrepare && !AQry.Prepared())
        AQry.Prepare();
    AQry.Open();
    const bool found = !AQry.Eof();
    // At most the first row is passed on, and before Close, while its fields can still be read. If
    // ARead throws, the query stays open; WithQuery then drops it or closes it on the next use.
    if (found)
        ARead(AQry);
    AQry.Close();
    return found;
}

// Stops a statement whose condition or SET list came out empty, before it reaches the database.
void CheckCondition(const TEntityObjKW& AObj, const QString& ACondition, const char* AMsg)
{
    if (ACondition.isEmpty())
        RaiseEntityObjError(QString::fromLatin1(AMsg), &AObj);
}

// Appends one item per row of the open query, read through a template of the item class bound once.
void AppendRows(TEntityObjListKW& AList, TADxQueryKW& AQry)
{
    // The template is bound to the query's fields once and the items copy their values through it,
    // which saves a field lookup by name per row. It must live until the loop ends. Rows are added
    // behind what the list already holds; nothing here clears it.
    std::unique_ptr<TEntityObjKW> tmpl = AList.EntityObjClass()->Create();
    tmpl->PrepareDataSet(AQry);
    for (AQry.First(); !AQry.Eof(); AQry.Next())
        AList.AppendEntityObj()->ReadFromPreparedDataSet(tmpl.get());
}

QStringList SelectAll(const TEntityObjListKW& AList)
{
    return {QStringLiteral("SELECT * FROM ") + AList.Entity()->Name()};
}

void AddOrderBy(QStringList& ASQL, const QString& AOrderByString)
{
    // Blank text, such as two spaces, adds no clause, as a bare ORDER BY would be invalid SQL.
    // Trimming serves the test alone; the text is added as given.
    if (!AOrderByString.trimmed().isEmpty())
        ASQL << QStringLiteral("ORDER BY ") + AOrderByString;
}

// Accepts a null link and answers null for it, so callers need a single test for both a missing
// link and a missing attribute.
TAttributeLinkObjKW* AttrOf(const TEntityObjKW& AObj, const TAttributeLinkKW* ALink)
{
    return ALink ? AObj.GetAttributeLinkObjByAttributeLink(ALink) : nullptr;
}

// One value for the whole program, changed and read through the two functions below.
// SQLStartTransaction takes its level as an argument, so a change here does not reach a
// transaction already started.
TADxIsolationLevelKW GDefaultIsolationLevel = TADxIsolationLevelKW::xiReadCommitted;

} // namespace

TADxIsolationLevelKW EntityObjDefaultIsolationLevel() { return GDefaultIsolationLevel; }
void SetEntityObjDefaultIsolationLevel(TADxIsolationLevelKW ALevel) { GDefaultIsolationLevel = ALevel; }

// ---------------------------------------------------------------------------------------------------------
// TEntityObjPostToDBKW

TEntityObjPostToDBKW::TEntityObjPostToDBKW(TADxQueryKW& AQry, TADxConnectionKW& AConnection)
    : FQry(AQry), FConnection(AConnection)
{
    // The query is told that its owner writes back, and the handler then sends the SQL. The
    // handler captures this, so the helper must stay at its address for as long as it is hooked
    // in.
    FQry.SetWriteBackByOwner(true);
    FQry.BeforePost = [this](db::DataSet& ADataSet) {
        ADataSet.State() == db::DataSetState::Insert ? Insert() : Update();
    };
}

TEntityObjPostToDBKW::~TEntityObjPostToDBKW()
{
    // Unhooks the handler before the helper goes, since it would otherwise point to a dead object.
    // The query must therefore outlive the helper, and callers declare the query first.
    FQry.BeforePost = nullptr;
    FQry.SetWriteBackByOwner(false);
}

void TEntityObjPostToDBKW::Write(TEntityObjKW& AObj, TEntityObjDBWriteMode AMode, bool AWithHooks)
{
    // The handler takes no object as argument, so the object and its changed attributes are left
    // in the fields for the post that follows. Both are set anew per call, which lets one helper
    // write many objects in turn.
    FObj = &AObj;
    FChanged.clear();
    // Changes are collected before the row is written, because writing puts the new values into
    // the very fields they are compared with. For an insert, or when no row was found, the list
    // stays empty.
    if (AMode != M::objdbInsert && !FQry.Eof())
        for (TAttributeLinkObjKW* a : AObj)
            if (a->Active() && a->ModifiedToField(FQry.FieldByName(a->AttributeLink()->Name())))
                FChanged << a;
    // Writing to the data set leads to the post and so to Insert or Update. DBWrite on a single
    // object calls the before and after hooks itself and asks for the plain row; the list insert
    // asks for the version with hooks.
    AWithHooks ? AObj.WriteToDataSet(AMode, FQry) : AObj.WriteRowToDataSet(AMode, FQry);
}

void TEntityObjPostToDBKW::Insert()
{
    QStringList columns, params;
    QList<TAttributeLinkObjKW*> values;
    // Tests Active but not null, so an active null attribute is sent as well. With active
    // attributes ID and NAME the statement becomes INSERT INTO T (ID,NAME) VALUES
    // (:PDL_ID,:PDL_NAME), names and parameters in the same order.
    for (TAttributeLinkObjKW* a : *FObj)
        if (a->Active()) {
            columns << a->AttributeLink()->Name();
            params << QStringLiteral(":PDL_") + a->AttributeLink()->Name();
            values << a;
        }
    Exec({QStringLiteral("INSERT INTO ") + TableOf(*FObj) + QStringLiteral(" (") + columns.join(u',') +
              QStringLiteral(")"),
          QStringLiteral("VALUES (") + params.join(u',') + QStringLiteral(")")},
         values, false);
}

void TEntityObjPostToDBKW::Update()
{
    // Without a changed attribute no statement is sent; an empty SET list would be invalid SQL.
    if (FChanged.isEmpty())
        return;
    // Only the attributes collected by Write are set, so columns that were not changed in this
    // object are left out. If just NAME differs, the result is SET NAME=:PDL_NAME plus the key
    // condition.
    QStringList set;
    for (TAttributeLinkObjKW* a : FChanged)
        set << a->AttributeLink()->Name() + QStringLiteral("=:PDL_") + a->AttributeLink()->Name();
    Exec({QStringLiteral("UPDATE ") + TableOf(*FObj), QStringLiteral("SET ") + set.join(u','),
          QStringLiteral("WHERE ") + TDBObjSQLProviderKW::SQLPKParamExpression(*FObj)},
         FChanged, true);
}

void TEntityObjPostToDBKW::Exec(const QStringList& ASQL, const QList<TAttributeLinkObjKW*>& AValues, bool AByKey)
{
    // A second query on the same connection carries the statement, because FQry is in the middle
    // of its post.
    auto q = Provider().CreateQuery(FConnection, false);
    // The SQL has to be set before ParamByName, as the parameters come from its text.
    q->SetSQL(ASQL);
    for (TAttributeLinkObjKW* a : AValues)
        a->ValueToParam(q->ParamByName(QStringLiteral("PDL_") + a->AttributeLink()->Name()));
    // An update needs the key parameters of its WHERE filled too; an insert has no such condition.
    if (AByKey)
        TDBObjSQLProviderKW::SQLPKParamFill(*FObj, *q);
    q->ExecSQL();
}


// ---------------------------------------------------------------------------------------------------------
// Queries, counts, transactions

TADxConnectionKW& H::GiveConnection(const Obj& AObj, Con AConnection)
{
    // Looks the connection up by the object's meta object and AConnection. Code that needs two
    // queries on one connection calls this once and passes the result to both.
    return Provider().GiveConnection(*AObj.Meta(), AConnection);
}

TADxQueryVarKW H::SQLCreateQuery(const Obj& AObj, Con AConnection)
{
    return Provider().CreateQueryForEntityObj(AObj, false, AConnection);
}

TADxQueryVarKW H::SQLCreateAndOpenQueryAll(const Obj& AObj, bool ARequestLive, const QString& AOrderByString,
                                           Con AConnection)
{
    return Provider().SQLCreateAndOpenQueryAll(AObj, ARequestLive, AOrderByString, AConnection);
}

TADxQueryVarKW H::SQLCreateAndOpenQueryAllOrderedByPK(const Obj& AObj, bool ARequestLive, Con AConnection)
{
    return SQLCreateAndOpenQueryAll(AObj, ARequestLive, SQLPKOrderByExpression(AObj, false), AConnection);
}

TADxQueryVarKW H::SQLCreateQueryWherePK(const Obj& AObj, bool ARequestLive, Con AConnection)
{
    return Provider().SQLCreateQueryWherePK(AObj, ARequestLive, AConnection);
}

TADxQueryVarKW H::SQLCreateAndOpenQueryWherePK(const Obj& AObj, bool ARequestLive, Con AConnection)
{
    return Provider().SQLCreateAndOpenQueryWherePK(AObj, ARequestLive, AConnection);
}

TADxQueryVarKW H::SQLCreateAndOpenEmptyQuery(const Obj& AObj, bool ARequestLive, Con AConnection)
{
    return Provider().SQLCreateAndOpenEmptyQuery(AObj, ARequestLive, AConnection);
}

QString H::SQLPKOrderByExpression(const Obj& AObj, bool ADescend)
{
    return TDBObjSQLProviderKW::SQLPKOrderByExpression(*AObj.Entity(), ADescend);
}

QString H::SQLPKParamExpression(const Obj& AObj)
{
    return TDBObjSQLProviderKW::SQLPKParamExpression(AObj);
}

void H::SQLPKParamFill(const Obj& AObj, TADxQueryKW& AQry)
{
    TDBObjSQLProviderKW::SQLPKParamFill(AObj, AQry);
}

QString H::SQLPKFieldList(const Obj& AObj, QChar ADelim, int ANoOfMembers)
{
    return TDBObjSQLProviderKW::SQLPKFieldList(AObj, ADelim, ANoOfMembers);
}

QString H::SQLActiveFieldList(const Obj& AObj, QChar ADelim)
{
    return TDBObjSQLProviderKW::SQLActiveFieldList(AObj, ADelim);
}

qint64 H::SQLCountAll(const Obj& AObj, Con AConnection)
{
    return Provider().SQLCountAll(*AObj.Entity(), AConnection);
}

void H::SQLStartTransaction(const Obj& AObj, TADxIsolationLevelKW ALevel, Con AConnection)
{
    // Transactions are addressed by the meta object and AConnection, so start, commit and rollback
    // of one transaction have to be given the same pair.
    Provider().SQLStartTransaction(*AObj.Meta(), ALevel, AConnection);
}

bool H::SQLInTransaction(const Obj& AObj, Con AConnection)
{
    return Provider().SQLInTransaction(*AObj.Meta(), AConnection);
}

void H::SQLCommit(const Obj& AObj, Con AConnection)
{
    Provider().SQLCommit(*AObj.Meta(), AConnection);
}

void H::SQLRollback(const Obj& AObj, Con AConnection)
{
    Provider().SQLRollback(*AObj.Meta(), AConnection);
}

// The index is all the provider gets here; nothing is read from the object, which is why that
// parameter has no name.
void H::SQLCreateIndex(const Obj&, const TIndexKW& AIndex, Con AConnection)
{
    Provider().SQLCreateIndex(AIndex, AConnection);
}

void H::SQLDropAllIndexes(const Obj& AObj, Con AConnection)
{
    Provider().SQLDropAllIndexes(*AObj.Entity(), AConnection);
}

void H::SQLDropAllButPKIndexes(const Obj& AObj, Con AConnection)
{
    Provider().SQLDropAllButPKIndexes(*AObj.Entity(), AConnection);
}

void H::SQLDropAllIndexesIfNotInMeta(const Obj& AObj, Con AConnection)
{
    Provider().SQLDropAllIndexesIfNotInMeta(*AObj.Entity(), AConnection);
}

void H::SQLCreateAllIndexesIfNotExists(const Obj& AObj, Con AConnection)
{
    Provider().SQLCreateAllIndexesIfNotExists(*AObj.Entity(), AConnection);
}

void H::SQLCreateAllButPKIndexes(const Obj& AObj, Con AConnection)
{
    Provider().SQLCreateAllButPKIndexes(*AObj.Entity(), AConnection);
}

// ---------------------------------------------------------------------------------------------------------
// Reads and exist tests

void H::DBRead(Obj& AObj, Con AConnection)
{
    // An empty local query makes WithQuery build one, and it goes away on return.
    TADxQueryVarKW q;
    DBReadUsingDataSet(AObj, AConnection, q, false);
}

void H::DBReadUsingDataSet(Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet, bool APrepare)
{
    WithQuery(
        ADataSet, [&] { return SQLCreateQueryWherePK(AObj, false, AConnection); },
        [&](TADxQueryKW& q) {
            // The key is filled per call, after WithQuery has closed the query and before it opens
            // again, so one query can read object after object.
            TDBObjSQLProviderKW::SQLPKParamFill(AObj, q);
            // When no row matches, the read is not run: the attributes keep their values and Found
            // turns false. If an error is thrown, Found stays as it was.
            AObj.SetFound(OpenAndRead(q, APrepare, [&](TADxQueryKW& r) { AObj.ReadFromDataSet(r); }));
        });
}

bool H::DBExist(const Obj& AObj, Con AConnection)
{
    TADxQueryVarKW q;
    return DBExistUsingDataSet(AObj, AConnection, q, false);
}

bool H::DBExistPrepared(const Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet)
{
    return DBExistUsingDataSet(AObj, AConnection, ADataSet, true);
}

// Answers through the return value alone and leaves Found untouched, as the object is const.
bool H::DBExistUsingDataSet(const Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet, bool APrepare)
{
    return WithQuery(
        ADataSet,
        [&] {
            auto q = SQLCreateQuery(AObj, AConnection);
            q->SetSQLText(ExistHead(AObj) + QStringLiteral(" WHERE ") + TDBObjSQLProviderKW::SQLPKParamExpression(AObj));
            return q;
        },
        [&](TADxQueryKW& q) {
            TDBObjSQLProviderKW::SQLPKParamFill(AObj, q);
            return OpenAndRead(q, APrepare, [](TADxQueryKW&) {});
        });
}

bool H::DBExistWhereFlds(const Obj& AObj, Con AConnection)
{
    TADxQueryVarKW q;
    return DBExistWhereFldsUsingDataSet(AObj, AConnection, q, false);
}

bool H::DBExistWhereFldsUsingDataSet(const Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet, bool APrepare)
{
    return WithQuery(
        ADataSet,
        [&] {
            // Without a filled attribute the test asks for any row rather than sending an empty condition.
            const QString where = TDBObjSQLProviderKW::SQLWhereFldsExpression(AObj);
            auto q = SQLCreateQuery(AObj, AConnection);
            // The condition is built when the query is made and kept with it. Someone who passes
            // the query in again should fill the same attributes as on the first call, because
            // only the parameter values are renewed.
            q->SetSQLText(ExistHead(AObj) + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
            return q;
        },
        [&](TADxQueryKW& q) {
            TDBObjSQLProviderKW::SQLWhereFldsParamFill(AObj, q);
            return OpenAndRead(q, APrepare, [](TADxQueryKW&) {});
        });
}

void H::DBReadWhereFlds(Obj& AObj, Con AConnection)
{
    TADxQueryVarKW q;
    DBReadWhereFldsUsingDataSet(AObj, AConnection, q, false);
}

void H::DBReadWhereFldsPrepared(Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet)
{
    DBReadWhereFldsUsingDataSet(AObj, AConnection, ADataSet, true);
}

void H::DBReadWhereFldsUsingDataSet(Obj& AObj, Con AConnection, TADxQueryVarKW& ADataSet, bool APrepare)
{
    WithQuery(
        ADataSet,
        [&] {
            QStringList sql = TDBObjSQLProviderKW::SQLSelectHead(AObj);
            // With no filled attribute the WHERE is left out and the first row of the table is
            // read. No ORDER BY is added here, so with several matches the database decides which
            // one comes first.
            const QString where = TDBObjSQLProviderKW::SQLWhereFldsExpression(AObj);
            if (!where.isEmpty())
                sql << QStringLiteral("WHERE ") + where;
            auto q = SQLCreateQuery(AObj, AConnection);
            q->SetSQL(sql);
            return q;
        },
        [&](TADxQueryKW& q) {
            TDBObjSQLProviderKW::SQLWhereFldsParamFill(AObj, q);
            AObj.SetFound(OpenAndRead(q, APrepare, [&](TADxQueryKW& r) { AObj.ReadFromDataSet(r); }));
        });
}

// ---------------------------------------------------------------------------------------------------------
// Keys

QString H::DBMaxFirstPKValue(Obj& AObj, Con AConnection)
{
    const QVariant v = Provider().SQLMaxFirstPKValue(*AObj.Entity(), AConnection);
    // An aggregate always answers one row: the object counts as found, an empty table gives null.
    AObj.SetFound(true);
    // Null becomes an empty string, so the caller sees an empty table as empty text, not as an
    // error.
    return v.isNull() ? QString() : v.toString();
}

void H::DBSetNextPKValue(Obj& AObj, Con AConnection)
{
    // Must come first: the steps below take the index and at least one member for granted.
    AObj.CheckHasPKIndex();
    const TIndexKW* pk = AObj.Entity()->IndexPK();
    const int n = pk->IndexMembersCount();
    // Checks the members before the last one, since they select the group to number within. With a
    // single-member key the loop does not run and the whole table is the group.
    for (int i = 0; i + 1 < n; ++i) {
        const TAttributeLinkObjKW* a = AttrOf(AObj, pk->GetIndexMembers(i)->AttributeLink());
        if (!a || a->IsNull())
            RaiseEntityObjError(QStringLiteral("No valid PK Index found or IndexMembers not filled correctly"), &AObj);
    }
    TAttributeLinkKW* lastLink = pk->GetIndexMembers(n - 1)->AttributeLink();
    TAttributeLinkObjKW* last = AttrOf(AObj, lastLink);
    // The next value is reached by adding 1, which needs an integer domain.
    if (!last || last->DomType() != TDomainKW_Type::DomainKW_Type_Integer)
        RaiseEntityObjError(QStringLiteral("Domain of") + lastLink->Name() +
                                QStringLiteral(" has to be an integer for this action!"),
                            &AObj);
    const QVariant max = Provider().SQLMaxLastPKValue(AObj, AConnection);
    // For a key of two members with the first set to 5, a highest second value of 7 gives 8, and
    // no row for 5 gives 1. The number is put in the object only; it takes a later write to store
    // it.
    last->SetAsVariant(max.isNull() ? QVariant(1) : QVariant(max.toLongLong() + 1));
}

// ---------------------------------------------------------------------------------------------------------
// Writes and deletes

void H::DBWrite(Obj& AObj, TEntityObjDBWriteMode ADBWriteMode, Con AConnection)
{
    AObj.DoBeforeWrite(ADBWriteMode);
    bool standard = true;
    if (auto* custom = dynamic_cast<IEntityObjDBCustomWriteKW*>(&AObj)) {
        // Set to false before the call, so a class with its own write replaces the standard one
        // unless it sets the flag back to true.
        standard = false;
        custom->DBCustomWrite(ADBWriteMode, AConnection, standard);
    }
    if (standard)
        DBWriteViaDataSet(AObj, ADBWriteMode, AConnection);
    else
        AObj.SetModified(false);
    // Reached only when the write did not throw; a failed write therefore neither runs the after
    // hook nor moves the entity's change time.
    AObj.DoAfterWrite(ADBWriteMode);
    AObj.Entity()->SetLastDBDataChangeToNow();
}

void H::DBWriteViaDataSet(Obj& AObj, TEntityObjDBWriteMode ADBWriteMode, Con AConnection)
{
    // Resolved once, so that the query on the row and the statement sent by the helper use the
    // same connection.
    TADxConnectionKW& con = GiveConnection(AObj, AConnection);
    // An insert opens without rows; other modes open the stored row, which supplies the old values
    // for the comparison. The row is sought under the object's current key, so a changed key does
    // not find its old row; DBPKUpdate is the way to change one.
    TADxQueryVarKW q = ADBWriteMode == M::objdbInsert ? SQLCreateAndOpenEmptyQuery(AObj, true, &con)
                                                      : SQLCreateAndOpenQueryWherePK(AObj, true, &con);
    q->SetUpdateMode(TADxUpdateModeKW::upWhereKeyOnly);
    // Declared after the query and so destroyed before it, as its destructor still uses the query.
    TEntityObjPostToDBKW post(*q, con);
    post.Write(AObj, ADBWriteMode, false);
}

void H::DBDelete(Obj& AObj, Con AConnection)
{
    AObj.DoBeforeDelete();
    bool standard = true;
    if (auto* custom = dynamic_cast<IEntityObjDBCustomWriteKW*>(&AObj)) {
        // Same agreement as in DBWrite: the custom delete stands alone unless it sets the flag to
        // true.
        standard = false;
        custom->DBCustomDelete(AConnection, standard);
    }
    if (standard)
        DBDeleteWherePK(AObj, AConnection);
    // Set before the after hook, so the hook already sees the object as deleted.
    AObj.SetDeleted(true);
    AObj.DoAfterDelete();
    AObj.Entity()->SetLastDBDataChangeToNow();
}

void H::DBDeleteWherePK(Obj& AObj, Con AConnection)
{
    // Part of a key could match more than the one row meant, so an incomplete key raises before
    // any SQL is built. When called from DBDelete, the before hook has run by then.
    if (!AObj.PKComplete())
        RaiseEntityObjError(QStringLiteral("DBDelete: Primary Key for Delete not complete!\ndelete to dangerous!"), &AObj);
    auto q = SQLCreateQuery(AObj, AConnection);
    q->SetSQL({QStringLiteral("DELETE FROM ") + TableOf(AObj),
               QStringLiteral("WHERE ") + TDBObjSQLProviderKW::SQLPKParamExpression(AObj)});
    TDBObjSQLProviderKW::SQLPKParamFill(AObj, *q);
    q->ExecSQL();
}

void H::DBDeleteWhereFlds(Obj& AObj, Con AConnection)
{
    // The condition is tested itself, not only the active values: an empty condition would delete every row.
    const char* const msg = "DBDelete: Attributes for where Clause in Delete not complete!\ndelete to dangerous!";
    // Works on the table directly: unlike DBDelete it calls no hooks, does not mark the object as
    // deleted and does not move the entity's change time.
    if (AObj.AllAttrValuesNull())
        RaiseEntityObjError(QString::fromLatin1(msg), &AObj);
    const QString where = TDBObjSQLProviderKW::SQLWhereFldsExpression(AObj);
    CheckCondition(AObj, where, msg);
    auto q = SQLCreateQuery(AObj, AConnection);
    q->SetSQL({QStringLiteral("DELETE FROM ") + TableOf(AObj), QStringLiteral("WHERE ") + where});
    TDBObjSQLProviderKW::SQLWhereFldsParamFill(AObj, *q);
    q->ExecSQL();
}

// ---------------------------------------------------------------------------------------------------------
// New keys and child rows

namespace {

// Both keys complete and the old row read, before a row changes its key.
void ReadOldRow(TEntityObjKW& AObj, const TEntityObjKW& ANewEntObj, TADxConnectionKW* AConnection)
{
    if (!AObj.PKComplete() || !ANewEntObj.PKComplete())
        RaiseEntityObjError(QStringLiteral("DBPKUpdate: Primary Keys not complete!"), &AObj);
    // Replaces the attributes in AObj by the stored ones, so what is copied or moved afterwards
    // comes from the database and not from unsaved edits.
    H::DBRead(AObj, AConnection);
    if (!AObj.Found())
        RaiseEntityObjError(QStringLiteral("DBPKUpdate: Old Object not found"), &AObj);
}

} // namespace

void H::DBPKUpdate(Obj& AObj, Obj& ANewEntObj, Con AConnection)
{
    ReadOldRow(AObj, ANewEntObj, AConnection);
    AObj.CopyAllNonPKAttrToEntityObj(ANewEntObj);
    // The new row has to exist before children can refer to it, and the old one can go only when
    // none refers to it any more. Changing key 5 to 9 inserts 9, moves the children from 5 to 9
    // and then deletes 5. No transaction is started here; a caller who wants the steps to succeed
    // or fail together opens one.
    DBWrite(ANewEntObj, M::objdbInsert, AConnection);
    DBPKUpdateChildRelats(AObj, ANewEntObj, AConnection);
    DBDelete(AObj, AConnection);
}

void H::DBPKMerge(Obj& AObj, Obj& AToEntObj, Con AConnection)
{
    ReadOldRow(AObj, AToEntObj, AConnection);
    // The target must exist already, since nothing is inserted. It is only tested: its row keeps
    // its own attributes, and those of AObj are not carried over.
    if (!DBExist(AToEntObj, AConnection))
        RaiseEntityObjError(QStringLiteral("DBPKMerge: To-Object not found"), &AObj);
    DBPKUpdateChildRelats(AObj, AToEntObj, AConnection);
    DBDelete(AObj, AConnection);
}

void H::DBPKUpdateChildRelats(Obj& AObj, const Obj& ANewEntObj, Con AConnection)
{
    // Relationships that carry the child's key first, so that key columns move before the others.
    for (const bool keyPass : {true, false})
        for (const TRelatKW* r : AObj.Entity()->RelatToChildEnum())
            if (r->Entity_Child()->ObjType() != TEntityKW_ObjType::EntityKW_View &&
                r->HasPKMemberInChildEntity() == keyPass)
                DBUpdateRelatChildren(AObj, ANewEntObj, *r, AConnection);
}

void H::DBUpdateRelatChildren(Obj& AObj, const Obj& ANewEntObj, const TRelatKW& ARelat, Con AConnection)
{
    const QString table = ARelat.Entity_Child()->Name();
    auto q = SQLCreateQuery(AObj, AConnection);
    // The same child column appears in SET and in WHERE, once with the new value and once with the
    // old. The prefixes UPD_ and REL_ keep them apart: SET PID=:UPD_PID WHERE PID=:REL_PID, filled
    // with 9 and 5, moves the children of 5 to 9.
    q->SetSQL({QStringLiteral("UPDATE ") + table, QStringLiteral("SET ") + SQLUpdateParamExpression(AObj, ARelat),
               QStringLiteral("WHERE ") + SQLRelatParamExpression(AObj, ARelat)});
    SQLUpdateParamFill(AObj, ARelat, *q, ANewEntObj);
    SQLRelatParamFill(AObj, ARelat, *q);
    try {
        q->ExecSQL();
    } catch (const DacError& e) {
        SchemabankErrorFmt(QStringLiteral("Error update entity %s\r\nMaybe PK already exists: %s\r\n\r\nDB Error: %s"),
                           {table, ANewEntObj.PKAsReadableString(false), e.Message()});
    }
}

namespace {

QString RelatChildExpression(const TEntityObjKW& AObj, const TRelatKW& ARelat, const QString& APrefix,
                             const QString& ASep, const char* AMsg)
{
    QStringList parts;
    // Members without a child attribute are passed over. If none is left the check raises, so the
    // caller's UPDATE gets neither an empty SET nor an empty WHERE.
    for (const TRelatMemberKW* m : ARelat)
        if (const TAttributeLinkKW* c = m->AttrLink_Child())
            parts << c->Name() + QStringLiteral("=:") + APrefix + c->Name();
    CheckCondition(AObj, parts.join(ASep), AMsg);
    return parts.join(ASep);
}

void RelatParentFill(const TEntityObjKW& AValues, const TRelatKW& ARelat, TADxQueryKW& AQry, const QString& APrefix)
{
    // The value comes from the parent's attribute, but the parameter bears the child column's
    // name, as in the expression. A parent ID of 5 linked to child column PID fills :REL_PID with
    // 5.
    for (const TRelatMemberKW* m : ARelat)
        if (TAttributeLinkObjKW* a = AttrOf(AValues, m->AttrLink_Parent()); a && m->AttrLink_Child())
            a->ValueToParam(AQry.ParamByName(APrefix + m->AttrLink_Child()->Name()));
}

} // namespace

QString H::SQLRelatParamExpression(const Obj& AObj, const TRelatKW& ARelat)
{
    return RelatChildExpression(AObj, ARelat, QStringLiteral("REL_"), QStringLiteral(" AND "),
                                "SQLRelatParamExpression: No valid expression found!");
}

void H::SQLRelatParamFill(const Obj& AObj, const TRelatKW& ARelat, TADxQueryKW& AQry)
{
    RelatParentFill(AObj, ARelat, AQry, QStringLiteral("REL_"));
}

QString H::SQLUpdateParamExpression(const Obj& AObj, const TRelatKW& ARelat)
{
    return RelatChildExpression(AObj, ARelat, QStringLiteral("UPD_"), QStringLiteral(","),
                                "SQLUpdateParamExpression: No valid update expression found!");
}

void H::SQLUpdateParamFill(const Obj&, const TRelatKW& ARelat, TADxQueryKW& AQry, const Obj& ANewEntObj)
{
    // Takes the values from the new object, while the first parameter is not used; the old values
    // go in through SQLRelatParamFill.
    RelatParentFill(ANewEntObj, ARelat, AQry, QStringLiteral("UPD_"));
}

// ---------------------------------------------------------------------------------------------------------
// Lists

TADxQueryVarKW LH::SQLCreateQuery(const List& AList, Con AConnection)
{
    return Provider().CreateQueryForEntity(*AList.Entity(), AConnection, false);
}

void LH::DBReadAll(List& AList, const QString& AOrderByString, Con AConnection)
{
    auto q = SQLCreateQuery(AList, AConnection);
    QStringList sql = SelectAll(AList);
    AddOrderBy(sql, AOrderByString);
    q->SetSQL(sql);
    q->Open();
    // Adds to the list without emptying it, so reading twice into one list gives the rows twice.
    AppendRows(AList, *q);
}

void LH::DBReadAllOrderedByPK(List& AList, Con AConnection)
{
    DBReadAll(AList, TDBObjSQLProviderKW::SQLPKOrderByExpression(*AList.Entity(), false), AConnection);
}

void LH::DBReadByRelat(List& AList, const Obj& AParentEntObj, const TRelatKW* ARelat, const QString& AOrderByString,
                       Con AConnection)
{
    // A missing relationship is looked up only between different entities. For a parent of the
    // list's own entity, such as a tree, the caller has to name it, or the error below is raised.
    if (!ARelat && AList.Entity() != AParentEntObj.Entity())
        ARelat = AList.Entity()->GetRelatbyRelatedEntityIncludingSubst(AParentEntObj.Entity(), nullptr);
    if (!ARelat)
        RaiseEntityObjError(QStringLiteral("No Relat found"), &AList);
    auto q = SQLCreateQuery(AList, AConnection);
    QStringList sql = SelectAll(AList);
    sql << QStringLiteral("WHERE ") + SQLRelatParamExpression(AList, AParentEntObj, *ARelat);
    AddOrderBy(sql, AOrderByString);
    q->SetSQL(sql);
    // Filled after SetSQL, which brings in the parameters, and before Open, which uses them.
    SQLRelatParamFill(AList, AParentEntObj, *ARelat, *q);
    q->Open();
    AppendRows(AList, *q);
}

void LH::DBReadWhereFlds(List& AList, const Obj& ATemplateEntObj, const QString& AOrderByString, Con AConnection)
{
    TADxQueryVarKW q;
    DBReadWhereFldsUsingDataSet(AList, ATemplateEntObj, AOrderByString, AConnection, q);
}

void LH::DBReadWhereFldsPrepared(List& AList, const Obj& ATemplateEntObj, const QString& AOrderByString,
                                 Con AConnection, TADxQueryVarKW& ADataSet)
{
    DBReadWhereFldsUsingDataSet(AList, ATemplateEntObj, AOrderByString, AConnection, ADataSet);
}

void LH::DBReadWhereFldsUsingDataSet(List& AList, const Obj& ATemplateEntObj, const QString& AOrderByString,
                                     Con AConnection, TADxQueryVarKW& ADataSet)
{
    WithQuery(
        ADataSet,
        [&] {
            QStringList sql = SelectAll(AList);
            const QString where = TDBObjSQLProviderKW::SQLWhereFldsExpression(ATemplateEntObj);
            if (!where.isEmpty())
                sql << QStringLiteral("WHERE ") + where;
            // Condition and order belong to the query's text, so for a query passed in again
            // AOrderByString has no effect; the order of the first call stays.
            AddOrderBy(sql, AOrderByString);
            auto q = SQLCreateQuery(AList, AConnection);
            q->SetSQL(sql);
            return q;
        },
        [&](TADxQueryKW& q) {
            TDBObjSQLProviderKW::SQLWhereFldsParamFill(ATemplateEntObj, q);
            // Prepares in either case, so there is no flag as in the single-object version; the
            // plain and the prepared entry points differ only in who keeps the query.
            if (!q.Prepared())
                q.Prepare();
            q.Open();
            AppendRows(AList, q);
            q.Close();
        });
}

QString LH::SQLRelatParamExpression(const List& AList, const Obj&, const TRelatKW& ARelat)
{
    QStringList parts;
    for (const TRelatMemberKW* m : ARelat) {
        // Reset for each member, so that a link found for an earlier member cannot stand in for
        // one that is not found.
        TAttributeLinkKW* own = nullptr;
        m->GetRelatAttrLinksIncludingSubst(AList.Entity(), own);
        // Stricter than the version for single objects: a member without a link raises, because
        // leaving it out would widen the condition and read rows of other parents.
        if (!own)
            RaiseEntityObjError(QStringLiteral("SQLRelatParamExpression: No valid expression found!"), &AList);
        parts << own->Name() + QStringLiteral("=:REL_") + own->Name();
    }
    if (parts.isEmpty())
        RaiseEntityObjError(QStringLiteral("SQLRelatParamExpression: No valid expression found!"), &AList);
    return parts.join(QStringLiteral(" AND "));
}

void LH::SQLRelatParamFill(const List& AList, const Obj& AParentEntObj, const TRelatKW& ARelat, TADxQueryKW& AQry)
{
    for (const TRelatMemberKW* m : ARelat) {
        TAttributeLinkKW* own = nullptr;
        TAttributeLinkKW* parent = nullptr;
        // The same relationship member is resolved twice, once for the list's entity to get the
        // parameter name and once for the parent's entity to get the value. The name must match
        // the one built in SQLRelatParamExpression.
        m->GetRelatAttrLinksIncludingSubst(AList.Entity(), own);
        m->GetRelatAttrLinksIncludingSubst(AParentEntObj.Entity(), parent);
        TAttributeLinkObjKW* value = AttrOf(AParentEntObj, parent);
        if (!own || !value)
            RaiseEntityObjError(QStringLiteral("SQLRelatParamFill: No valid Params found!"), &AList);
        value->ValueToParam(AQry.ParamByName(QStringLiteral("REL_") + own->Name()));
    }
}

void LH::DBWrite(List& AList, TEntityObjDBWriteMode ADBWriteMode, Con AConnection)
{
    // Gives the entity and the class test for the whole list; with an empty list there is nothing
    // to write and no query is opened.
    TEntityObjKW* first = AList.FirstEntityObj();
    if (!first)
        return;
    // Updates need the stored row of each item, and custom writes have their own code, so both go
    // item by item through the single-object write with its hooks. The first item decides this for
    // the whole list.
    if (ADBWriteMode != M::objdbInsert || dynamic_cast<IEntityObjDBCustomWriteKW*>(first)) {
        for (TEntityObjKW* item : AList)
            if (AList.IsEntityObjInScope(item))
                H::DBWrite(*item, ADBWriteMode, AConnection);
        return;
    }
    TADxConnectionKW& con = H::GiveConnection(*first, AConnection);
    TADxQueryVarKW q = H::SQLCreateAndOpenEmptyQuery(*first, true, &con);
    // Plain inserts share one open query and one helper, which saves opening a query per item. The
    // helper is declared last so that it is destroyed before the query.
    TEntityObjPostToDBKW post(*q, con);
    for (TEntityObjKW* item : AList)
        if (AList.IsEntityObjInScope(item))
            post.Write(*item, M::objdbInsert, true);
    // Done once after the loop, so an error in one item leaves the change time as it was.
    first->Entity()->SetLastDBDataChangeToNow();
}

void LH::DBDelete(List& AList, Con AConnection)
{
    // Items go one by one so that their hooks and custom deletes run. They stay in the list
    // afterwards, marked as deleted.
    for (TEntityObjKW* item : AList)
        if (AList.IsEntityObjInScope(item))
            H::DBDelete(*item, AConnection);
}
