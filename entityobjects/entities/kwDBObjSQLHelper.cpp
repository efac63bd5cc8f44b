#include "entities/kwDBObjSQLHelper.h"

#include "utils/kwError.h"

namespace {

bool AllActive(const QList<TDBObjSQLColumnKW>& AColumns)
{
    return std::all_of(AColumns.cbegin(), AColumns.cend(), [](const TDBObjSQLColumnKW& c) { return c.Active; });
}

bool& ProviderFreed()
{
    static bool freed = false;
    return freed;
}

std::unique_ptr<TDBObjSQLProviderKW>& ProviderSlot()
{
    static std::unique_ptr<TDBObjSQLProviderKW> provider;
    return provider;
}

} // namespace

TDBObjSQLProviderKW* DBObjSQLProvider()
{
    if (!ProviderSlot() && !ProviderFreed())
        ProviderSlot() = std::make_unique<TDBObjSQLProviderKW>();
    return ProviderSlot().get();
}

void DBObjSQLProviderFree()
{
    ProviderSlot().reset();
    ProviderFreed() = true;
}

void TDBObjSQLProviderKW::AddActiveFieldListToSQL(const QList<TDBObjSQLColumnKW>& AColumns, QStringList& ASQL)
{
    // Lines are cut after the column that takes them past 50 characters; continuation lines begin with ",".
    QString line;
    bool first = true;
    for (const TDBObjSQLColumnKW& c : AColumns) {
        if (!c.Active)
            continue;
        line += (first ? QString() : QStringLiteral(",")) + c.Name;
        first = false;
        if (line.size() > 50) {
            ASQL << line;
            line.clear();
        }
    }
    if (!line.isEmpty())
        ASQL << line;
}

QStringList TDBObjSQLProviderKW::SQLSelectHead(const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns)
{
    if (AllActive(AColumns))
        return {QStringLiteral("SELECT * FROM ") + ATable};
    QStringList sql{QStringLiteral("SELECT")};
    AddActiveFieldListToSQL(AColumns, sql);
    sql << QStringLiteral("FROM ") + ATable;
    return sql;
}

QString TDBObjSQLProviderKW::SQLPKParamExpression(const QStringList& APKColumns)
{
    if (APKColumns.isEmpty())
        SchemabankError(QStringLiteral("No valid PK Index found or IndexMembers not filled correctly"));
    QStringList parts;
    for (const QString& c : APKColumns)
        parts << c + QStringLiteral("=:PK_") + c;
    return parts.join(QStringLiteral(" AND "));
}

QString TDBObjSQLProviderKW::SQLWhereFldsExpression(const QList<TDBObjSQLColumnKW>& AColumns)
{
    QStringList parts;
    for (const TDBObjSQLColumnKW& c : AColumns)
        if (!c.Value.isNull())
            parts << c.Name + QStringLiteral("=:WHFLD_") + c.Name;
    return parts.join(QStringLiteral(" AND "));
}

QString TDBObjSQLProviderKW::SQLPKOrderByExpression(const QStringList& APKColumns, bool ADescend)
{
    QStringList parts;
    for (const QString& c : APKColumns)
        parts << (ADescend ? c + QStringLiteral(" DESC") : c);
    return parts.join(u',');
}

QString TDBObjSQLProviderKW::SQLPKFieldList(const QStringList& APKColumns, QChar ADelim, int ANoOfMembers)
{
    if (APKColumns.isEmpty())
        SchemabankError(QStringLiteral("No valid PK Index found or IndexMembers not filled correctly"));
    return (ANoOfMembers < 0 ? APKColumns : APKColumns.mid(0, ANoOfMembers)).join(ADelim);
}

QString TDBObjSQLProviderKW::SQLActiveFieldList(const QList<TDBObjSQLColumnKW>& AColumns, QChar ADelim)
{
    QStringList parts;
    for (const TDBObjSQLColumnKW& c : AColumns)
        if (c.Active)
            parts << c.Name;
    return parts.join(ADelim);
}

QString TDBObjSQLProviderKW::SQLCreateIndexText(const TSQLServerDefKW& AServerDef, const QString& ATable,
                                                const TDBObjSQLIndexKW& AIndex)
{
    return QStringLiteral("CREATE ") + (AIndex.Unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ")
           + AServerDef.MetaDataCaseSensApplyTo(AIndex.Name) + QStringLiteral(" ON ")
           + AServerDef.MetaDataCaseSensApplyTo(ATable) + u'(' + AServerDef.MetaDataCaseSensApplyTo(AIndex.MemberList)
           + u')';
}

QString TDBObjSQLProviderKW::SQLDropIndexText(const TSQLServerDefKW& AServerDef, const QString& ATable,
                                              const QString& AIndex)
{
    return AServerDef.SQLServerRequiresUniqueIndexName() ? QStringLiteral("DROP INDEX ") + AIndex
                                                         : QStringLiteral("DROP INDEX ") + ATable + u'.' + AIndex;
}

QStringList TDBObjSQLProviderKW::SQLLockTableText(const QString& ATable, TORATableLockModeKW AMode)
{
    static const char* const modes[] = {"ROW SHARE", "ROW EXCLUSIVE", "SHARE", "SHARE ROW EXCLUSIVE", "EXCLUSIVE"};
    return {QStringLiteral("LOCK TABLE ") + ATable + QStringLiteral(" IN"),
            QLatin1String(modes[static_cast<int>(AMode)]) + QStringLiteral(" MODE NOWAIT")};
}

void TDBObjSQLProviderKW::SQLWhereFldsParamFill(const QList<TDBObjSQLColumnKW>& AColumns, TADxQueryKW& AQry)
{
    for (const TDBObjSQLColumnKW& c : AColumns)
        if (!c.Value.isNull())
            AQry.ParamByName(QStringLiteral("WHFLD_") + c.Name).Value = c.Value;
}

void TDBObjSQLProviderKW::SQLPKParamFill(const QList<TDBObjSQLColumnKW>& APKColumns, TADxQueryKW& AQry)
{
    for (const TDBObjSQLColumnKW& c : APKColumns)
        AQry.ParamByName(QStringLiteral("PK_") + c.Name).Value = c.Value;
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::CreateQuery(TADxConnectionKW& AConnection, bool ARequestLive) const
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(&AConnection);
    q->SetRequestLive(ARequestLive);
    q->SetUpdateOptionsReadOnly(!ARequestLive);
    return q;
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateAndOpenQueryAll(const QString& ATable,
                                                                           const QList<TDBObjSQLColumnKW>& AColumns,
                                                                           bool ARequestLive,
                                                                           const QString& AOrderByString,
                                                                           TADxConnectionKW& AConnection) const
{
    auto q = CreateQuery(AConnection, ARequestLive);
    QStringList sql = SQLSelectHead(ATable, AColumns);
    if (!AOrderByString.trimmed().isEmpty())
        sql << QStringLiteral("ORDER BY ") + AOrderByString;
    q->SetSQL(sql);
    q->Open();
    return q;
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::OpenWhereFlds(TADxConnectionKW& AConnection, bool ARequestLive,
                                                                QStringList AHead, const QString& AWhere,
                                                                const QString& AOrderByString,
                                                                const std::function<void(TADxQueryKW&)>& AFill) const
{
    auto q = CreateQuery(AConnection, ARequestLive);
    // An object with every attribute null selects all rows rather than sending an empty condition.
    if (!AWhere.isEmpty())
        AHead << QStringLiteral("WHERE ") + AWhere;
    if (!AOrderByString.trimmed().isEmpty())
        AHead << QStringLiteral("ORDER BY ") + AOrderByString;
    q->SetSQL(AHead);
    AFill(*q);
    q->Open();
    return q;
}

QStringList TDBObjSQLProviderKW::SQLCountHead(const QString& ATable)
{
    return {QStringLiteral("SELECT COUNT(*) AS X_COUNT_XYZ FROM ") + ATable};
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateAndOpenQueryWhereFlds(
    const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns, bool ARequestLive, const QString& AOrderByString,
    TADxConnectionKW& AConnection) const
{
    return OpenWhereFlds(AConnection, ARequestLive, SQLSelectHead(ATable, AColumns), SQLWhereFldsExpression(AColumns),
                         AOrderByString, [&](TADxQueryKW& q) { SQLWhereFldsParamFill(AColumns, q); });
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateQueryWherePK(const QString& ATable,
                                                                        const QList<TDBObjSQLColumnKW>& AColumns,
                                                                        const QStringList& APKColumns,
                                                                        bool ARequestLive,
                                                                        TADxConnectionKW& AConnection) const
{
    QStringList sql = SQLSelectHead(ATable, AColumns);
    sql << QStringLiteral("WHERE ") + SQLPKParamExpression(APKColumns);
    auto q = CreateQuery(AConnection, ARequestLive);
    q->SetSQL(sql);
    return q;
}

std::unique_ptr<TADxQueryKW> TDBObjSQLProviderKW::SQLCreateAndOpenEmptyQuery(const QString& ATable,
                                                                             const QList<TDBObjSQLColumnKW>& AColumns,
                                                                             bool ARequestLive,
                                                                             TADxConnectionKW& AConnection) const
{
    auto q = CreateQuery(AConnection, ARequestLive);
    QStringList sql = SQLSelectHead(ATable, AColumns);
    sql << QStringLiteral("WHERE 0=1");
    q->SetSQL(sql);
    if (!ARequestLive)
        q->SetMaxRecords(0);
    q->Open();
    return q;
}

void TDBObjSQLProviderKW::SQLExecSQL(const QString& AStmt, TADxConnectionKW& AConnection) const
{
    auto q = CreateQuery(AConnection, false);
    q->SetParamCheck(false);
    q->SetSQLText(AStmt);
    q->ExecSQL();
}

qint64 TDBObjSQLProviderKW::SQLCountAll(const QString& ATable, TADxConnectionKW& AConnection) const
{
    auto q = CreateQuery(AConnection, false);
    q->SetSQL(SQLCountHead(ATable));
    q->Open();
    return q->FieldValue(0).toLongLong();
}

qint64 TDBObjSQLProviderKW::SQLCountWhereFlds(const QString& ATable, const QList<TDBObjSQLColumnKW>& AColumns,
                                              TADxConnectionKW& AConnection) const
{
    return OpenWhereFlds(AConnection, false, SQLCountHead(ATable), SQLWhereFldsExpression(AColumns), {},
                         [&](TADxQueryKW& q) { SQLWhereFldsParamFill(AColumns, q); })
        ->FieldValue(0)
        .toLongLong();
}

void TDBObjSQLProviderKW::SQLDeleteWhereAll(const QString& ATable, TADxConnectionKW& AConnection) const
{
    SQLExecSQL(QStringLiteral("DELETE FROM ") + ATable, AConnection);
}

void TDBObjSQLProviderKW::SQLTruncateWhereAll(TSQLServerTypeKW AServerType, const QString& ATable,
                                              TADxConnectionKW& AConnection) const
{
    if (AServerType != TSQLServerTypeKW::SQLServerOracle)
        SchemabankError(QStringLiteral("Truncate only supported by ORACLE!"));
    if (AConnection.InTransaction())
        SchemabankError(QStringLiteral("Truncate is only allowed if the DataBase is not in Transaction!"));
    SQLExecSQL(QStringLiteral("TRUNCATE TABLE ") + ATable, AConnection);
}

void TDBObjSQLProviderKW::SQLStartTransaction(TADxIsolationLevelKW ALevel, TADxConnectionKW& AConnection) const
{
    if (AConnection.InTransaction())
        SchemabankError(QStringLiteral("SQLStartTransaction: DataBase already in Transaction Mode"));
    AConnection.SetIsolationLevel(ALevel);
    AConnection.BeginTrans();
}

void TDBObjSQLProviderKW::SQLCheckInTransaction(const TADxConnectionKW& AConnection) const
{
    if (!AConnection.InTransaction())
        SchemabankError(QStringLiteral("The Database has to be in a Transaction to perform this operation!"));
}

void TDBObjSQLProviderKW::SQLCommit(TADxConnectionKW& AConnection) const
{
    if (!AConnection.InTransaction())
        SchemabankError(QStringLiteral("Commit: DataBase not in Transaction Mode"));
    AConnection.CommitTrans();
}

void TDBObjSQLProviderKW::SQLRollback(TADxConnectionKW& AConnection) const
{
    if (!AConnection.InTransaction())
        SchemabankError(QStringLiteral("SQLRollback: DataBase not in Transaction Mode"));
    AConnection.RollbackTrans();
}

bool TDBObjSQLProviderKW::ORA_SQLLockTable(const QString& ATable, TORATableLockModeKW AMode,
                                           TADxConnectionKW& AConnection) const
{
    SQLCheckInTransaction(AConnection);
    try {
        auto q = CreateQuery(AConnection, false);
        q->SetSQL(SQLLockTableText(ATable, AMode));
        q->ExecSQL();
        return true;
    } catch (const std::exception&) {
        return false; // NOWAIT: a lock held elsewhere fails at once
    }
}

void TDBObjSQLProviderKW::SQLCreateIndex(const QString& ATable, const TDBObjSQLIndexKW& AIndex,
                                         TADxConnectionKW& AConnection) const
{
    SQLExecSQL(SQLCreateIndexText(AConnection.SQLServerDef(), ATable, AIndex), AConnection);
}

bool TDBObjSQLProviderKW::SQLExistsIndex(const QString& ATable, const QString& AIndex,
                                         TADxConnectionKW& AConnection) const
{
    return AConnection.SchemaIndexExists(ATable, AIndex);
}

void TDBObjSQLProviderKW::SQLCreateIndexIfNotExists(const QString& ATable, const TDBObjSQLIndexKW& AIndex,
                                                    TADxConnectionKW& AConnection) const
{
    if (!SQLExistsIndex(ATable, AIndex.Name, AConnection))
        SQLCreateIndex(ATable, AIndex, AConnection);
}

void TDBObjSQLProviderKW::SQLDropIndexes(const QString& ATable, const QStringList& AMetaIndexes, const QString& APKIndex,
                                         bool AOnlyIfNotInMeta, bool AKeepPKIndex, TADxConnectionKW& AConnection) const
{
    QStringList names;
    AConnection.SchemaIndexNameList(ATable, names, AOnlyIfNotInMeta || AKeepPKIndex);
    auto q = CreateQuery(AConnection, false);
    q->SetParamCheck(false);
    for (const QString& name : names) {
        if (AKeepPKIndex && !APKIndex.isEmpty() && name.compare(APKIndex, Qt::CaseInsensitive) == 0)
            continue;
        if (AOnlyIfNotInMeta && AMetaIndexes.contains(name, Qt::CaseInsensitive))
            continue;
        q->SetSQLText(SQLDropIndexText(AConnection.SQLServerDef(), ATable, name));
        q->ExecSQL();
    }
}
