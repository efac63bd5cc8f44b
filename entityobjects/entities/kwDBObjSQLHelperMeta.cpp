// The SQL provider over the meta model: entities, indexes and rows of entities are turned into the
// plain names of the text builders, and the connection is found by the meta model's connection name.
#include "entities/kwDBObjSQLHelper.h"

#include "utils/kwError.h"

namespace {

// The text is built once, on the first call, and handed out by reference. The row checks and the
// entity checks share it, so a missing key reads the same on both paths.
const QString& NoPKMessage()
{
    static const QString msg = QStringLiteral("No valid PK Index found or IndexMembers not filled correctly");
    return msg;
}

// The key's attribute links in member order; empty without a key or without members.
QList<const TAttributeLinkKW*> PKLinks(const TEntityKW& AEntity)
{
    // A member without an attribute link is left out, so an index whose members all lack one
    // counts as no key at all. An empty list is a normal result here; raising is left to the
    // checked forms below.
    QList<const TAttributeLinkKW*> links;
    if (const TIndexKW* pk = AEntity.IndexPK())
        for (const TIndexMemberKW* m : *pk)
            if (m->AttributeLink())
                links << m->AttributeLink();
    return links;
}

// Key links of a row, at least one of them guaranteed. The error goes through the row's own
// SQLRaiseError, so an entity object can add its own details to the message.
QList<const TAttributeLinkKW*> CheckedPKLinks(const TDBObjSQLRowKW& AEntObj)
{
    const QList<const TAttributeLinkKW*> links = PKLinks(AEntObj.SQLEntity());
    if (links.isEmpty())
        AEntObj.SQLRaiseError(NoPKMessage());
    return links;
}

// Counterpart of CheckedPKLinks for callers that have an entity but no row, hence the direct
// SchemabankError. The non-empty result is what lets the callers use first() and last() without a
// check.
QStringList CheckedPKColumnNames(const TEntityKW& AEntity)
{
    const QStringList names = TDBObjSQLProviderKW::SQLPKColumnNames(AEntity);
    if (names.isEmpty())
        SchemabankError(NoPKMessage());
    return names;
}

// Serves the error messages here. Quotes inside the string are not doubled, so the result is no
// SQL literal.
QString Quoted(const QString& s) { return u'\'' + s + u'\''; }

// These names become the meta list that SQLDropIndexes holds against the indexes found in the
// database.
QStringList IndexNames(const TEntityKW& AEntity)
{
    QStringList names;
    for (const TIndexKW* i : AEntity.IndexesEnum())
        names << i->Name();
    return names;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Rows

void TDBObjSQLRowKW::SQLValueToParam(const TAttributeLinkKW& ALink, DacParam& AParam) const
{
    // Type and size come from the attribute's domain and not from the value, so a null value still
    // reaches the database with a typed parameter. An attribute without a domain leaves the type
    // and size of the parameter as they were.
    AParam.Value = SQLValue(ALink);
    if (const TDomainKW* d = ALink.Domain()) {
        AParam.DataType = ADxDataTypeOf(d->ADxParamDataType());
        AParam.Size = d->ADxParamSize();
    }
}

// Callers use the result of a failed lookup right after this call, for example LinkIdx with its
// pointer. An override must therefore throw as well and may not return.
void TDBObjSQLRowKW::SQLRaiseError(const QString& AMsg) const
{
    SchemabankError(AMsg + QStringLiteral("\nObject: EntityObj\nEntity: ") + SQLEntity().Name());
}

// Both lists get one slot per attribute link and are indexed by the link's Idx(). The entity is
// held by reference: it must outlive this object and must not gain attribute links meanwhile,
// because a new link would have no slot to write to.
TDBObjSQLValuesKW::TDBObjSQLValuesKW(const TEntityKW& AEntity)
    : FEntity(AEntity), FValues(AEntity.AttributeLinksCount()), FActive(AEntity.AttributeLinksCount(), true)
{
}

// Translates a link name into the slot used by both lists. An unknown name raises before any list
// is touched, so a failed setter leaves the row unchanged.
int TDBObjSQLValuesKW::LinkIdx(const QString& ALinkName) const
{
    const TAttributeLinkKW* l = FEntity.GetAttributeLinkByName(ALinkName);
    if (!l)
        SQLRaiseError(QStringLiteral("AttributeLink ") + Quoted(ALinkName) + QStringLiteral(" not found"));
    return l->Idx();
}

// Returns the object itself so that calls can be chained. The active flag stays as it is; setting
// a null value takes the attribute out of the WHFLD_ parameters again.
TDBObjSQLValuesKW& TDBObjSQLValuesKW::SetValue(const QString& ALinkName, const QVariant& AValue)
{
    FValues[LinkIdx(ALinkName)] = AValue;
    return *this;
}

// Changes the flag only; a value set earlier is kept and is still there when the attribute is
// activated again.
TDBObjSQLValuesKW& TDBObjSQLValuesKW::SetActive(const QString& ALinkName, bool AActive)
{
    FActive[LinkIdx(ALinkName)] = AActive;
    return *this;
}

// ---------------------------------------------------------------------------------------------------
// Connections and queries

TADxConnectionKW& TDBObjSQLProviderKW::PoolConnection(const QString& AConnectionName)
{
    // The pool keeps the connection; callers receive a reference and must not delete it.
    TADxConnectionKW* c = ADxConnectionPool().GetConnectionByConnectionName(AConnectionName);
    if (!c)
        SchemabankError(QStringLiteral("GiveConnection: No valid Connection-Object found for ConnectionDef: ")
                        + Quoted(AConnectionName));
    return *c;
}

TADxConnectionKW& TDBObjSQLProviderKW::GiveConnection(const TMetaKW& AMeta, TADxConnectionKW* AConnection) const
{
    // A given connection wins without a look at the pool, so the model's ConnectionName need not
    // resolve then. Otherwise the name is looked up anew on each call: the start, check and commit
    // of one transaction belong together only while that name leads to the same connection.
    return AConnection ? *AConnection : PoolConnection(AMeta.ConnectionName());
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::CreateQueryForEntity(const TEntityKW& AEntity,
                                                                       TADxConnectionKW* AConnection,
                                                                       bool ARequestLive) const
{
    // The entity must belong to a meta model, since Meta() is dereferenced even when a connection
    // is given.
    return CreateQuery(GiveConnection(*AEntity.Meta(), AConnection), ARequestLive);
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::CreateQueryForEntityObj(const TDBObjSQLRowKW& AEntObj,
                                                                          bool ARequestLive,
                                                                          TADxConnectionKW* AConnection) const
{
    // The last two arguments change places between the two methods.
    return CreateQueryForEntity(AEntObj.SQLEntity(), AConnection, ARequestLive);
}

void TDBObjSQLProviderKW::SQLExecSQL(const QString& AStmt, const TMetaKW& AMeta, TADxConnectionKW* AConnection) const
{
    SQLExecSQL(AStmt, GiveConnection(AMeta, AConnection));
}

// ---------------------------------------------------------------------------------------------------
// Texts

QList<TDBObjSQLColumnKW> TDBObjSQLProviderKW::SQLColumns(const TDBObjSQLRowKW& AEntObj)
{
    // Inactive and null attributes are listed too, with their state, because the text builders
    // receive that state along with the name. The values are read at this moment; later changes to
    // the row do not reach the list.
    QList<TDBObjSQLColumnKW> columns;
    for (const TAttributeLinkKW* l : AEntObj.SQLEntity().AttributeLinksEnum())
        columns.append({l->Name(), AEntObj.SQLIsActive(*l), AEntObj.SQLValue(*l)});
    return columns;
}

QList<TDBObjSQLColumnKW> TDBObjSQLProviderKW::SQLPKColumns(const TDBObjSQLRowKW& AEntObj)
{
    // Key order, not attribute order: for attributes A, B, C and a key (C, A) the list is C, A.
    QList<TDBObjSQLColumnKW> columns;
    for (const TAttributeLinkKW* l : CheckedPKLinks(AEntObj))
        columns.append({l->Name(), AEntObj.SQLIsActive(*l), AEntObj.SQLValue(*l)});
    return columns;
}

QStringList TDBObjSQLProviderKW::SQLSelectHead(const TDBObjSQLRowKW& AEntObj)
{
    return SQLSelectHead(AEntObj.SQLEntity().Name(), SQLColumns(AEntObj));
}

void TDBObjSQLProviderKW::AddActiveFieldListToSQL(const TDBObjSQLRowKW& AEntObj, QStringList& ASQL)
{
    AddActiveFieldListToSQL(SQLColumns(AEntObj), ASQL);
}

QString TDBObjSQLProviderKW::SQLPKParamExpression(const TDBObjSQLRowKW& AEntObj)
{
    // Only names are needed for the text, so the row's values are not read here. SQLPKParamFill
    // supplies them later under the same column names.
    QStringList names;
    for (const TAttributeLinkKW* l : CheckedPKLinks(AEntObj))
        names << l->Name();
    return SQLPKParamExpression(names);
}

QString TDBObjSQLProviderKW::SQLWhereFldsExpression(const TDBObjSQLRowKW& AEntObj)
{
    // The row must not change between this call and SQLWhereFldsParamFill. Both read the values
    // anew, and an attribute that turned null or non-null in between would leave text and
    // parameters out of step.
    return SQLWhereFldsExpression(SQLColumns(AEntObj));
}

QString TDBObjSQLProviderKW::SQLPKFieldList(const TDBObjSQLRowKW& AEntObj, QChar ADelim, int ANoOfMembers)
{
    // The whole key is checked and passed on; ANoOfMembers is applied by the plain form.
    QStringList names;
    for (const TAttributeLinkKW* l : CheckedPKLinks(AEntObj))
        names << l->Name();
    return SQLPKFieldList(names, ADelim, ANoOfMembers);
}

QString TDBObjSQLProviderKW::SQLActiveFieldList(const TDBObjSQLRowKW& AEntObj, QChar ADelim)
{
    return SQLActiveFieldList(SQLColumns(AEntObj), ADelim);
}

void TDBObjSQLProviderKW::SQLPKParamFill(const TDBObjSQLRowKW& AEntObj, TADxQueryKW& AQry)
{
    // Each key parameter is filled, even from a null attribute. The query must already hold the
    // statement with the PK_ parameters, so the callers here set the text first.
    for (const TAttributeLinkKW* l : CheckedPKLinks(AEntObj))
        AEntObj.SQLValueToParam(*l, AQry.ParamByName(QStringLiteral("PK_") + l->Name()));
}

void TDBObjSQLProviderKW::SQLWhereFldsParamFill(const TDBObjSQLRowKW& AEntObj, TADxQueryKW& AQry)
{
    // The value alone decides, not the active flag: with A = 5 inactive and B null, WHFLD_A is
    // filled and WHFLD_B is not asked for.
    for (const TAttributeLinkKW* l : AEntObj.SQLEntity().AttributeLinksEnum())
        if (!AEntObj.SQLValue(*l).isNull())
            AEntObj.SQLValueToParam(*l, AQry.ParamByName(QStringLiteral("WHFLD_") + l->Name()));
}

QStringList TDBObjSQLProviderKW::SQLPKColumnNames(const TEntityKW& AEntity)
{
    // Gives an empty list for an entity without a key instead of raising; CheckedPKColumnNames
    // builds on that.
    QStringList names;
    for (const TAttributeLinkKW* l : PKLinks(AEntity))
        names << l->Name();
    return names;
}

QString TDBObjSQLProviderKW::SQLPKOrderByExpression(const TEntityKW& AEntity, bool ADescend)
{
    return SQLPKOrderByExpression(SQLPKColumnNames(AEntity), ADescend);
}

QString TDBObjSQLProviderKW::SQLMaxFirstPKText(const TEntityKW& AEntity)
{
    // For a table ORDERS with the key (NO, POS) this gives SELECT MAX(NO) AS X_MAX_XYZ FROM
    // ORDERS. An entity without a key raises.
    return QStringLiteral("SELECT MAX(") + CheckedPKColumnNames(AEntity).first() + QStringLiteral(") AS X_MAX_XYZ FROM ")
           + AEntity.Name();
}

QStringList TDBObjSQLProviderKW::SQLMaxLastPKText(const TEntityKW& AEntity)
{
    // For ORDERS with the key (NO, POS) the text takes MAX(POS), and pk.mid(0, 1) leaves NO for
    // the WHERE line. The caller has to fill PK_NO but not PK_POS.
    const QStringList pk = CheckedPKColumnNames(AEntity);
    QStringList sql{QStringLiteral("SELECT MAX(") + pk.last() + QStringLiteral(") AS X_MAX_XYZ FROM ") + AEntity.Name()};
    // A key of one column has no leading members, so the WHERE line is dropped and the maximum
    // runs over the whole table.
    if (pk.size() > 1)
        sql << QStringLiteral("WHERE ") + SQLPKParamExpression(pk.mid(0, pk.size() - 1));
    return sql;
}

QStringList TDBObjSQLProviderKW::SQLLockForUpdateText(const TDBObjSQLRowKW& AEntObj)
{
    // NOWAIT makes the server report an error at once when another session holds the row, instead
    // of waiting for it. ORA_SQLLockForUpdate relies on that.
    QStringList sql = SQLSelectHead(AEntObj);
    sql << QStringLiteral("WHERE ") + SQLPKParamExpression(AEntObj) << QStringLiteral("FOR UPDATE NOWAIT");
    return sql;
}

TDBObjSQLIndexKW TDBObjSQLProviderKW::SQLIndexOf(const TIndexKW& AIndex)
{
    // The braces fill the struct in declaration order. Name and MemberList are both strings, so
    // swapping them in the struct would still compile and mix them up here.
    return {AIndex.Name(), AIndex.Unique(), AIndex.GetAttributeListAsDelimString(u',', true)};
}

QString TDBObjSQLProviderKW::SQLCreateIndexText(const TSQLServerDefKW& AServerDef, const TIndexKW& AIndex)
{
    // The table is that of the index's own entity, so the index must belong to one.
    return SQLCreateIndexText(AServerDef, AIndex.Entity()->Name(), SQLIndexOf(AIndex));
}

// ---------------------------------------------------------------------------------------------------
// Reads, counts and maxima

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateAndOpenQueryAll(const TDBObjSQLRowKW& AEntObj,
                                                                           bool ARequestLive,
                                                                           const QString& AOrderByString,
                                                                           TADxConnectionKW* AConnection) const
{
    return SQLCreateAndOpenQueryAll(AEntObj.SQLEntity().Name(), SQLColumns(AEntObj), ARequestLive, AOrderByString,
                                    GiveConnection(*AEntObj.SQLEntity().Meta(), AConnection));
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateAndOpenQueryWhereFlds(const TDBObjSQLRowKW& AEntObj,
                                                                                 bool ARequestLive,
                                                                                 const QString& AOrderByString,
                                                                                 TADxConnectionKW* AConnection) const
{
    // Filling goes through the row's SQLValueToParam, which gives the parameters their domain
    // types. The lambda holds the row by reference, which is enough because the values are filled
    // in before the opened query is returned.
    return OpenWhereFlds(GiveConnection(*AEntObj.SQLEntity().Meta(), AConnection), ARequestLive, SQLSelectHead(AEntObj),
                         SQLWhereFldsExpression(AEntObj), AOrderByString,
                         [&](TADxQueryKW& q) { SQLWhereFldsParamFill(AEntObj, q); });
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateQueryWherePK(const TDBObjSQLRowKW& AEntObj,
                                                                        bool ARequestLive,
                                                                        TADxConnectionKW* AConnection) const
{
    // The text is built before the query is created, so an entity without a key raises before a
    // connection is looked up. The query comes back unfilled and closed, leaving the caller to set
    // the key values and open it.
    QStringList sql = SQLSelectHead(AEntObj);
    sql << QStringLiteral("WHERE ") + SQLPKParamExpression(AEntObj);
    auto q = CreateQueryForEntityObj(AEntObj, ARequestLive, AConnection);
    q->SetSQL(sql);
    return q;
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateAndOpenQueryWherePK(const TDBObjSQLRowKW& AEntObj,
                                                                               bool ARequestLive,
                                                                               TADxConnectionKW* AConnection) const
{
    auto q = SQLCreateQueryWherePK(AEntObj, ARequestLive, AConnection);
    // The order matters: the text is already set, then the parameters get their values, and only
    // then is the query opened.
    SQLPKParamFill(AEntObj, *q);
    q->Open();
    return q;
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateAndOpenEmptyQuery(const TDBObjSQLRowKW& AEntObj,
                                                                             bool ARequestLive,
                                                                             TADxConnectionKW* AConnection) const
{
    return SQLCreateAndOpenEmptyQuery(AEntObj.SQLEntity().Name(), SQLColumns(AEntObj), ARequestLive,
                                      GiveConnection(*AEntObj.SQLEntity().Meta(), AConnection));
}

qint64 TDBObjSQLProviderKW::SQLCountAll(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    return SQLCountAll(AEntity.Name(), GiveConnection(*AEntity.Meta(), AConnection));
}

qint64 TDBObjSQLProviderKW::SQLCountWhereFlds(const TDBObjSQLRowKW& AEntObj, TADxConnectionKW* AConnection) const
{
    // If the where expression is empty no WHERE line is added and the whole table is counted. The
    // temporary query lives until the end of the statement, so the number is read before it is
    // destroyed.
    return OpenWhereFlds(GiveConnection(*AEntObj.SQLEntity().Meta(), AConnection), false,
                         SQLCountHead(AEntObj.SQLEntity().Name()), SQLWhereFldsExpression(AEntObj), {},
                         [&](TADxQueryKW& q) { SQLWhereFldsParamFill(AEntObj, q); })
        ->FieldValue(0)
        .toLongLong();
}

QVariant TDBObjSQLProviderKW::SQLMaxFirstPKValue(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // Built first, so that a missing key raises before a query is created.
    const QString sql = SQLMaxFirstPKText(AEntity);
    auto q = CreateQueryForEntity(AEntity, AConnection, false);
    q->SetSQLText(sql);
    q->Open();
    // MAX over an empty table still returns one row, holding null. The Eof branch gives the same
    // answer should no row arrive.
    return q->Eof() ? QVariant() : q->FieldValue(0);
}

QVariant TDBObjSQLProviderKW::SQLMaxLastPKValue(const TDBObjSQLRowKW& AEntObj, TADxConnectionKW* AConnection) const
{
    // Checking through the row first means that a missing key is reported with the row's details
    // and not by the plain check inside SQLMaxLastPKText.
    const QList<const TAttributeLinkKW*> pk = CheckedPKLinks(AEntObj);
    auto q = CreateQueryForEntityObj(AEntObj, false, AConnection);
    q->SetSQL(SQLMaxLastPKText(AEntObj.SQLEntity()));
    // Stops before the last member, the one being maximised, which has no parameter in the text.
    // With three key columns the first two are filled; with one the loop does not run.
    for (qsizetype i = 0; i + 1 < pk.size(); ++i)
        AEntObj.SQLValueToParam(*pk[i], q->ParamByName(QStringLiteral("PK_") + pk[i]->Name()));
    q->Open();
    return q->Eof() ? QVariant() : q->FieldValue(0);
}

// ---------------------------------------------------------------------------------------------------
// Deletes, transactions and locks

void TDBObjSQLProviderKW::SQLDeleteWhereAll(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    SQLDeleteWhereAll(AEntity.Name(), GiveConnection(*AEntity.Meta(), AConnection));
}

void TDBObjSQLProviderKW::SQLTruncateWhereAll(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // The server type is taken from the meta model's server definition, not from the connection,
    // so a connection passed in should be of that same type.
    SQLTruncateWhereAll(AEntity.Meta()->SQLServerDef().SQLServerType(), AEntity.Name(),
                        GiveConnection(*AEntity.Meta(), AConnection));
}

void TDBObjSQLProviderKW::SQLStartTransaction(const TMetaKW& AMeta, TADxIsolationLevelKW ALevel,
                                              TADxConnectionKW* AConnection) const
{
    SQLStartTransaction(ALevel, GiveConnection(AMeta, AConnection));
}

bool TDBObjSQLProviderKW::SQLInTransaction(const TMetaKW& AMeta, TADxConnectionKW* AConnection) const
{
    // Resolving to a connection reference selects the overload that works on a connection; the
    // other transaction wrappers do likewise. An unknown connection name raises even for this
    // plain question.
    return SQLInTransaction(GiveConnection(AMeta, AConnection));
}

void TDBObjSQLProviderKW::SQLCheckInTransaction(const TMetaKW& AMeta, TADxConnectionKW* AConnection) const
{
    SQLCheckInTransaction(GiveConnection(AMeta, AConnection));
}

void TDBObjSQLProviderKW::SQLCommit(const TMetaKW& AMeta, TADxConnectionKW* AConnection) const
{
    // Pass the same connection as to SQLStartTransaction. Leaving it out here after giving one
    // there would address the pool's connection instead.
    SQLCommit(GiveConnection(AMeta, AConnection));
}

void TDBObjSQLProviderKW::SQLRollback(const TMetaKW& AMeta, TADxConnectionKW* AConnection) const
{
    SQLRollback(GiveConnection(AMeta, AConnection));
}

bool TDBObjSQLProviderKW::ORA_SQLLockTable(const TEntityKW& AEntity, TORATableLockModeKW ALockMode,
                                           TADxConnectionKW* AConnection) const
{
    return ORA_SQLLockTable(AEntity.Name(), ALockMode, GiveConnection(*AEntity.Meta(), AConnection));
}

bool TDBObjSQLProviderKW::ORA_SQLLockForUpdate(const TDBObjSQLRowKW& AEntObj, TADxConnectionKW* AConnection) const
{
    // Kept outside the try block: a missing connection or a missing transaction raises to the
    // caller, while a std::exception thrown further down turns into false.
    TADxConnectionKW& con = GiveConnection(*AEntObj.SQLEntity().Meta(), AConnection);
    SQLCheckInTransaction(con);
    try {
        // Created on the very connection just checked, since the row lock belongs to that
        // connection's transaction.
        auto q = CreateQuery(con, false);
        q->SetSQL(SQLLockForUpdateText(AEntObj));
        SQLPKParamFill(AEntObj, *q);
        q->Open();
        // No row has this key, so nothing was locked.
        if (q->Eof())
            return false;
        q->Last();
        // The query is destroyed on return, but the lock stays until the transaction is committed
        // or rolled back.
        return true;
    } catch (const std::exception&) {
        return false; // NOWAIT: a row locked elsewhere fails at once
    }
}

// ---------------------------------------------------------------------------------------------------
// Indexes

void TDBObjSQLProviderKW::SQLCreateIndex(const TIndexKW& AIndex, TADxConnectionKW* AConnection) const
{
    SQLCreateIndex(AIndex.Entity()->Name(), SQLIndexOf(AIndex), GiveConnection(*AIndex.Meta(), AConnection));
}

bool TDBObjSQLProviderKW::SQLExistsIndex(const TIndexKW& AIndex, TADxConnectionKW* AConnection) const
{
    return SQLExistsIndex(AIndex.Entity()->Name(), AIndex.Name(), GiveConnection(*AIndex.Meta(), AConnection));
}

void TDBObjSQLProviderKW::SQLCreateIndexIfNotExists(const TIndexKW& AIndex, TADxConnectionKW* AConnection) const
{
    // The definition is handed over along with the name, because the index may have to be created.
    SQLCreateIndexIfNotExists(AIndex.Entity()->Name(), SQLIndexOf(AIndex), GiveConnection(*AIndex.Meta(), AConnection));
}

void TDBObjSQLProviderKW::SQLCreatePKIndex(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // Only the index itself is asked for here; its members are not checked as they are in PKLinks.
    const TIndexKW* pk = AEntity.IndexPK();
    if (!pk)
        SchemabankError(QStringLiteral("TDBObjSQLProviderKW.SQLCreatePKIndex: Entity has not PK-Index to create!\nEntity: ")
                        + AEntity.Name());
    SQLCreateIndex(*pk, AConnection);
}

void TDBObjSQLProviderKW::SQLCreatePKIndexIfNotExists(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    const TIndexKW* pk = AEntity.IndexPK();
    if (!pk)
        SchemabankError(QStringLiteral(
                            "TDBObjSQLProviderKW.SQLCreatePKIndexIfNotExists: Entity has not PK-Index to create!\nEntity: ")
                        + AEntity.Name());
    SQLCreateIndexIfNotExists(*pk, AConnection);
}

void TDBObjSQLProviderKW::SQLCreateAllIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // No check for existing indexes is made. If one creation raises, the indexes after it are not
    // attempted and those before it are not dropped again.
    for (const TIndexKW* i : AEntity.IndexesEnum())
        SQLCreateIndex(*i, AConnection);
}

void TDBObjSQLProviderKW::SQLCreateAllIndexesIfNotExists(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // Can be repeated after an interrupted run, since each index is checked on its own.
    for (const TIndexKW* i : AEntity.IndexesEnum())
        SQLCreateIndexIfNotExists(*i, AConnection);
}

void TDBObjSQLProviderKW::SQLCreateAllButPKIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // The key index is recognised by its address, not by its name. Without a key IndexPK() is
    // null, nothing matches, and each index is created.
    for (const TIndexKW* i : AEntity.IndexesEnum())
        if (i != AEntity.IndexPK())
            SQLCreateIndex(*i, AConnection);
}

void TDBObjSQLProviderKW::SQLDropAllIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // The two flags are AOnlyIfNotInMeta and AKeepPKIndex, in that order; both false puts neither
    // restriction on the drop.
    SQLDropIndexes(AEntity, false, false, AConnection);
}

void TDBObjSQLProviderKW::SQLDropAllButPKIndexes(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    SQLDropIndexes(AEntity, false, true, AConnection);
}

void TDBObjSQLProviderKW::SQLDropAllIndexesIfNotInMeta(const TEntityKW& AEntity, TADxConnectionKW* AConnection) const
{
    // Indexes whose names the meta model knows are spared by the first flag, so this clears out
    // what only the database has.
    SQLDropIndexes(AEntity, true, false, AConnection);
}

void TDBObjSQLProviderKW::SQLDropIndexes(const TEntityKW& AEntity, bool AOnlyIfNotInMeta, bool AKeepPKIndex,
                                         TADxConnectionKW* AConnection) const
{
    // An entity without a key passes an empty name, so AKeepPKIndex then has no index name to
    // protect.
    const TIndexKW* pk = AEntity.IndexPK();
    SQLDropIndexes(AEntity.Name(), IndexNames(AEntity), pk ? pk->Name() : QString(), AOnlyIfNotInMeta, AKeepPKIndex,
                   GiveConnection(*AEntity.Meta(), AConnection));
}
