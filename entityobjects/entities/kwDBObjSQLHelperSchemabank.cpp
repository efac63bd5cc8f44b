// The SQL provider over a schema bank: the connection is resolved through the schema bank (whose
// ConnectionName raises unless it is connected), then the work is that of the meta-model forms.
#include "entities/kwDBObjSQLHelper.h"

#include "entities/kwDBObjList.h"
#include "schemabank/kwSchBank.h"

// Resolves the connection for the schema bank forms below. A connection passed in wins and comes
// back as it is; the caller keeps ownership either way, since only a reference is returned.
TADxConnectionKW& TDBObjSQLProviderKW::GiveConnection(const TSchemabankKW& ASchemabank,
                                                      TADxConnectionKW* AConnection) const
{
    // The conditional evaluates one branch only, so the schema bank is asked for its name, and can
    // raise for not being connected, just when AConnection is null. With an explicit connection an
    // unconnected schema bank goes unnoticed here.
    return AConnection ? *AConnection : PoolConnection(ASchemabank.ConnectionName());
}

// Hands on the address of the resolved reference, so the meta-model form receives a non-null
// connection and its own handling of null is not reached from here.
std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::CreateQueryForEntity(const TSchemabankKW& ASchemabank,
                                                                       const TEntityKW& AEntity,
                                                                       TADxConnectionKW* AConnection,
                                                                       bool ARequestLive) const
{
    return CreateQueryForEntity(AEntity, &GiveConnection(ASchemabank, AConnection), ARequestLive);
}

// No schema bank takes part: AConnection goes on unchanged, null included, and the entity form
// decides what null means. The list must have its entity, which is dereferenced unchecked. Mind
// the order of the last two arguments, which is reversed between the two forms.
std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::CreateQueryForEntityObjList(const TEntityObjListKW& AList,
                                                                              bool ARequestLive,
                                                                              TADxConnectionKW* AConnection) const
{
    return CreateQueryForEntity(*AList.Entity(), AConnection, ARequestLive);
}

// The type of the second argument selects the overload: a connection reference leads to the form
// that does the work, not back into this one.
void TDBObjSQLProviderKW::SQLExecSQL(const QString& AStmt, const TSchemabankKW& ASchemabank,
                                     TADxConnectionKW* AConnection) const
{
    SQLExecSQL(AStmt, GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLDeleteWhereAll(const TSchemabankKW& ASchemabank, const TEntityKW& AEntity,
                                            TADxConnectionKW* AConnection) const
{
    SQLDeleteWhereAll(AEntity.Name(), GiveConnection(ASchemabank, AConnection));
}

// Unlike the plain delete, this needs the kind of server as well as the table name.
void TDBObjSQLProviderKW::SQLTruncateWhereAll(const TSchemabankKW& ASchemabank, const TEntityKW& AEntity,
                                              TADxConnectionKW* AConnection) const
{
    // The server type comes from the schema bank's definition even when the caller passes a
    // connection, so that connection must lead to the same kind of server.
    const TSQLServerTypeKW server = ASchemabank.SQLServerDef().SQLServerType();
    SQLTruncateWhereAll(server, AEntity.Name(), GiveConnection(ASchemabank, AConnection));
}

// A transaction belongs to its connection. Start, commit and rollback each resolve AConnection
// anew, so a caller has to pass the same value to all three; starting on an explicit connection
// and committing with null may address two different ones.
void TDBObjSQLProviderKW::SQLStartTransaction(const TSchemabankKW& ASchemabank, TADxIsolationLevelKW ALevel,
                                              TADxConnectionKW* AConnection) const
{
    SQLStartTransaction(ALevel, GiveConnection(ASchemabank, AConnection));
}

// With a null AConnection and an unconnected schema bank this raises instead of answering false.
bool TDBObjSQLProviderKW::SQLInTransaction(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection) const
{
    return SQLInTransaction(GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLCheckInTransaction(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection) const
{
    SQLCheckInTransaction(GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLCommit(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection) const
{
    SQLCommit(GiveConnection(ASchemabank, AConnection));
}

// With null, the schema bank must still be connected at this point, or resolving the name raises
// before any rollback is tried.
void TDBObjSQLProviderKW::SQLRollback(const TSchemabankKW& ASchemabank, TADxConnectionKW* AConnection) const
{
    SQLRollback(GiveConnection(ASchemabank, AConnection));
}

// The lock is taken on the resolved connection, so work relying on it has to run on that same
// connection. The result of the inner call is returned unchanged.
bool TDBObjSQLProviderKW::ORA_SQLLockTable(const TSchemabankKW& ASchemabank, const TEntityKW& AEntity,
                                           TORATableLockModeKW ALockMode, TADxConnectionKW* AConnection) const
{
    return ORA_SQLLockTable(AEntity.Name(), ALockMode, GiveConnection(ASchemabank, AConnection));
}

// The index forms take the connection as a pointer, hence the address operator; the statement and
// transaction forms above take a reference.
void TDBObjSQLProviderKW::SQLCreateIndex(const TIndexKW& AIndex, const TSchemabankKW& ASchemabank,
                                         TADxConnectionKW* AConnection) const
{
    SQLCreateIndex(AIndex, &GiveConnection(ASchemabank, AConnection));
}

bool TDBObjSQLProviderKW::SQLExistsIndex(const TIndexKW& AIndex, const TSchemabankKW& ASchemabank,
                                         TADxConnectionKW* AConnection) const
{
    return SQLExistsIndex(AIndex, &GiveConnection(ASchemabank, AConnection));
}

// The connection is resolved once and handed to a single call, rather than combining the two
// schema bank forms above, which would resolve it twice.
void TDBObjSQLProviderKW::SQLCreateIndexIfNotExists(const TIndexKW& AIndex, const TSchemabankKW& ASchemabank,
                                                    TADxConnectionKW* AConnection) const
{
    SQLCreateIndexIfNotExists(AIndex, &GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLCreatePKIndex(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                           TADxConnectionKW* AConnection) const
{
    SQLCreatePKIndex(AEntity, &GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLCreatePKIndexIfNotExists(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                                      TADxConnectionKW* AConnection) const
{
    SQLCreatePKIndexIfNotExists(AEntity, &GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLCreateAllIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                              TADxConnectionKW* AConnection) const
{
    SQLCreateAllIndexes(AEntity, &GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLCreateAllIndexesIfNotExists(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                                         TADxConnectionKW* AConnection) const
{
    SQLCreateAllIndexesIfNotExists(AEntity, &GiveConnection(ASchemabank, AConnection));
}

void TDBObjSQLProviderKW::SQLCreateAllButPKIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                                   TADxConnectionKW* AConnection) const
{
    SQLCreateAllButPKIndexes(AEntity, &GiveConnection(ASchemabank, AConnection));
}

// The three drop variants differ only in two flags given to SQLDropIndexes. Here both are false,
// so neither restriction applies. AConnection is passed on unresolved, as SQLDropIndexes resolves
// it.
void TDBObjSQLProviderKW::SQLDropAllIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                            TADxConnectionKW* AConnection) const
{
    SQLDropIndexes(AEntity, ASchemabank, false, false, AConnection);
}

void TDBObjSQLProviderKW::SQLDropAllButPKIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                                 TADxConnectionKW* AConnection) const
{
    SQLDropIndexes(AEntity, ASchemabank, false, true, AConnection);
}

// Passes true, false: the restriction to indexes missing from the meta model is on, while the
// primary key index gets no exemption of its own.
void TDBObjSQLProviderKW::SQLDropAllIndexesIfNotInMeta(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                                       TADxConnectionKW* AConnection) const
{
    SQLDropIndexes(AEntity, ASchemabank, true, false, AConnection);
}

// Common path of the three variants above and the one place where their connection is resolved.
// The flags are neighbouring bools that the compiler cannot tell apart, so their order matters:
// dropping all but the primary key index arrives as false, true, and swapping them would ask for
// the indexes missing from the meta model instead.
void TDBObjSQLProviderKW::SQLDropIndexes(const TEntityKW& AEntity, const TSchemabankKW& ASchemabank,
                                         bool AOnlyIfNotInMeta, bool AKeepPKIndex, TADxConnectionKW* AConnection) const
{
    SQLDropIndexes(AEntity, AOnlyIfNotInMeta, AKeepPKIndex, &GiveConnection(ASchemabank, AConnection));
}
