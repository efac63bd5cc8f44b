#include "dac/DacConnection.h"

#include "dac/DacFirebird.h"
#include "dac/DacOdbc.h"
#include "dac/DacSQLiteFile.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacTrace.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <mutex>

#include <sys/stat.h>

namespace {

QAtomicInteger<quint64> NextId;

// The SQLite library counts every allocation under a global lock for its memory statistics, which
// nothing here reads; a repository load allocates per row, so the library runs without them. The
// setting takes effect only before the library's first use, so it is made before the first SQLite
// database opens (a later call is refused by the library and changes nothing). TALVEX_SQLITE_MEMSTATUS in
// the environment keeps the statistics on, to measure what they cost.
void ConfigureSQLiteLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!std::getenv("TALVEX_SQLITE_MEMSTATUS"))
            sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

// While it lives, files the process creates are readable and writable by their owner only (the mask of the
// process, restored after).
class OwnerOnlyCreation
{
public:
    explicit OwnerOnlyCreation(bool AOn) : FOn(AOn), FOld(AOn ? ::umask(077) : 0)
    {
        if (FOn)
            ::umask(FOld | 077);
    }
    ~OwnerOnlyCreation()
    {
        if (FOn)
            ::umask(FOld);
    }
    OwnerOnlyCreation(const OwnerOnlyCreation&) = delete;
    OwnerOnlyCreation& operator=(const OwnerOnlyCreation&) = delete;

private:
    bool FOn;
    mode_t FOld;
};

void* OdbcHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    return h.isValid() ? *static_cast<void* const*>(h.constData()) : nullptr;
}

// The user's own schema for the catalog functions; none where the server has no schemas.
std::optional<QString> OwnSchema(void* hdbc)
{
    if (dacodbc::InfoUInt(hdbc, SQL_SCHEMA_USAGE) == 0)
        return std::nullopt;
    return dacodbc::InfoString(hdbc, SQL_USER_NAME);
}

QSqlQuery RunSQLite(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DacError(DacErrorText(q.lastError()));
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw DacError(DacErrorText(q.lastError()));
    return q;
}

DacIdentifierCase FromOdbcCase(quint16 v)
{
    switch (v) {
    case SQL_IC_UPPER: return DacIdentifierCase::icUpper;
    case SQL_IC_LOWER: return DacIdentifierCase::icLower;
    case SQL_IC_SENSITIVE: return DacIdentifierCase::icSensitive;
    default: return DacIdentifierCase::icMixed;
    }
}

// A name as a literal ODBC search pattern: the wildcards escaped with the driver's escape character.
QString LiteralPattern(void* hdbc, const QString& name)
{
    const QString esc = dacodbc::InfoString(hdbc, SQL_SEARCH_PATTERN_ESCAPE);
    if (esc.isEmpty() || name.isEmpty())
        return name;
    QString out;
    for (const QChar c : name) {
        if (c == u'_' || c == u'%' || QString(c) == esc)
            out += esc;
        out += c;
    }
    return out;
}

// The statement that reads the clock of a server reached through ODBC, in UTC, by the name the server gives
// itself; empty for a database without a clock of its own (a file) or a kind not known here. Informix
// answers in seconds since 1970.
QString OdbcServerClockSQL(const QString& ADBMS)
{
    const auto is = [&ADBMS](const char* AName) { return ADBMS.startsWith(QLatin1String(AName), Qt::CaseInsensitive); };
    if (is("Oracle"))
        return QStringLiteral("SELECT SYS_EXTRACT_UTC(SYSTIMESTAMP) FROM DUAL");
    if (is("Microsoft SQL Server") || is("Adaptive Server Enterprise") || ADBMS == u"SQL Server")
        return QStringLiteral("SELECT GETUTCDATE()");
    if (ADBMS.contains(u"Anywhere", Qt::CaseInsensitive))
        return QStringLiteral("SELECT CURRENT UTC TIMESTAMP");
    if (is("DB2"))
        return QStringLiteral("SELECT CURRENT TIMESTAMP - CURRENT TIMEZONE FROM SYSIBM.SYSDUMMY1");
    if (is("Informix") || is("IDS"))
        return QStringLiteral("SELECT DBINFO('utc_current') FROM systables WHERE tabid = 1");
    return {};
}

} // namespace

QString DacErrorText(const QSqlError& AError)
{
    return AError.databaseText().isEmpty() ? AError.text() : AError.databaseText();
}

bool DacRefusesNoRow(const std::exception& AError)
{
    const auto* e = dynamic_cast<const DacError*>(&AError);
    return e && !e->RowRefused();
}

bool DacRowRefused(const DacConnection& AConnection, const QSqlError& AError, const QVariant& AStatement)
{
    if (AError.type() == QSqlError::NoError)
        return false;
    bool numbered = false;
    const int native = AError.nativeErrorCode().toInt(&numbered);
    const QString& driver = AConnection.Definition().QtDriver;
    if (driver == u"QSQLITE")
        return numbered && DacSQLiteRefusesRow(native);
    if (driver == u"QIBASE") {
        // SQL codes: -803 a primary or unique key, -530 a foreign key, -297 a check, -625 a column's validation
        // (not null), -802 a value that does not fit (truncation, overflow), -836 a trigger's exception.
        static constexpr int refusals[] = {-803, -530, -297, -625, -802, -836};
        return numbered && std::find(std::begin(refusals), std::end(refusals), native) != std::end(refusals);
    }
    if (driver != u"QODBC" || !AStatement.isValid())
        return false;
    QString state;
    int code = 0;
    if (!dacodbc::StatementState(*static_cast<void* const*>(AStatement.constData()), state, code))
        return false;
    if (state.startsWith(u"23") || state.startsWith(u"22"))
        return true;
    // The SQLite ODBC driver gives every error the general state, with SQLite's own code beside it.
    const bool general = state == u"HY000" || state == u"S1000";
    return general && AConnection.Connected() && AConnection.IsSQLite() && DacSQLiteRefusesRow(code);
}

DacConnection::DacConnection() : FQtName(QStringLiteral("dac_%1").arg(++NextId)) {}

DacConnection::~DacConnection()
{
    Close();
    if (QSqlDatabase::contains(FQtName))
        QSqlDatabase::removeDatabase(FQtName);
}

QSqlDatabase DacConnection::Database() const { return QSqlDatabase::database(FQtName, false); }

void DacConnection::Open(const DacConnectionDef& ADef)
{
    Close();
    if (QSqlDatabase::contains(FQtName))
        QSqlDatabase::removeDatabase(FQtName);
    FDef = ADef;
    ++FGeneration;
    if (ADef.QtDriver == u"QSQLITE") {
        ConfigureSQLiteLibrary();
        // A file only read is never made; one the program makes is its owner's only.
        if (!ADef.ReadOnly)
            DacSQLiteCreateOwnerOnly(ADef.QtDatabaseName);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(ADef.QtDriver, FQtName);
        if (!db.isValid())
            throw DacError(QStringLiteral("The database driver %1 is not available").arg(ADef.QtDriver));
        db.setDatabaseName(ADef.QtDatabaseName);
        if (ADef.QtDriver == u"QODBC")
            db.setConnectOptions(QStringLiteral("SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3"));
        else if (ADef.QtDriver == u"QSQLITE" && ADef.ReadOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        Trace(QStringLiteral("Connect ") + ADef.Name + QStringLiteral(" [") + ADef.SafeConnectionString() + u']');
        // What an ODBC driver creates while it connects (the SQLite driver's new database file, whose journals
        // then take its mode) is its owner's only, whichever driver it is and whatever file it names.
        const OwnerOnlyCreation ownerOnly(ADef.QtDriver == u"QODBC");
        if (!db.open(ADef.UserName, ADef.Password)) {
            const QString msg = DacErrorText(db.lastError());
            Trace(QStringLiteral("Error: ") + msg);
            throw DacError(msg);
        }
    }
    FOpen = true;
    if (ADef.QtDriver == u"QSQLITE")
        FSQLite = static_cast<sqlite3*>(OdbcHandle(Database()));
    if (ADef.QtDriver == u"QSQLITE" && ADef.ReadOnly) {
        // SQLite reads the file first when a statement needs it: a file that is no database, or one in WAL mode
        // whose shared-memory file cannot be made in a folder the user cannot write, fails now with its reason.
        try {
            RunSQLite(Database(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {});
        } catch (const DacError& e) {
            Trace(QStringLiteral("Error: ") + e.Message());
            Close();
            throw;
        }
    } else if (ADef.QtDriver == u"QSQLITE") {
        // Settings of a new file; SQLite ignores them once the file holds a table.
        RunSQLite(Database(), QStringLiteral("PRAGMA encoding = 'UTF-8'"), {});
        RunSQLite(Database(), QStringLiteral("PRAGMA page_size = 4096"), {});
    }
}

void DacConnection::Close()
{
    if (!FOpen)
        return;
    NoteEnd();
    if ((FInTransaction || FShared) && FLost.isEmpty()) {
        // The database takes the transaction back with the handle; its writers learn of it at their next step.
        Database().rollback();
        FLost = QStringLiteral("The connection %1 was closed during a transaction: what the transaction wrote was "
                               "rolled back")
                    .arg(FDef.Name);
        ++FTransactionGeneration;
        Trace(QStringLiteral("Rollback (connection closed)"));
    }
    QSqlDatabase db = Database();
    sqlite3* sqlite = FDef.QtDriver == u"QSQLITE" ? static_cast<sqlite3*>(OdbcHandle(db)) : nullptr;
    db.close();
    // A cursor of our own still prepared on the file keeps SQLite from closing it, and the driver forgets the
    // handle all the same: closed this way, the file goes once that cursor is finalized.
    if (sqlite && db.lastError().type() == QSqlError::ConnectionError)
        sqlite3_close_v2(sqlite);
    FOpen = false;
    FSQLite = nullptr;
    ++FGeneration;
    Trace(QStringLiteral("Disconnect"));
}

bool DacConnection::Connected() const { return FOpen && Database().isOpen(); }

void DacConnection::CheckConnected() const
{
    if (!Connected())
        throw DacError(QStringLiteral("The connection %1 is not open").arg(FDef.Name));
}

QString DacConnection::DBMSName() const
{
    CheckConnected();
    if (FDef.QtDriver == u"QSQLITE")
        return QStringLiteral("SQLite");
    if (IsFirebird())
        return QStringLiteral("Firebird");
    return dacodbc::InfoString(OdbcHandle(Database()), SQL_DBMS_NAME);
}

bool DacConnection::IsSQLite() const { return DBMSName().compare(u"SQLite", Qt::CaseInsensitive) == 0; }

bool DacConnection::IsFirebird() const { return FDef.QtDriver == u"QIBASE"; }

QDateTime DacConnection::ClockUtc() const
{
    CheckConnected();
    QString sql;
    if (IsFirebird())
        sql = QStringLiteral("SELECT LOCALTIMESTAMP FROM RDB$DATABASE");
    else if (FDef.QtDriver == u"QODBC")
        sql = OdbcServerClockSQL(DBMSName());
    QDateTime now;
    if (sql.isEmpty()) {
        now = QDateTime::currentDateTimeUtc();
    } else {
        QSqlQuery q(Database());
        q.setForwardOnly(true);
        if (!q.exec(sql) || !q.next())
            throw DacError(DacErrorText(q.lastError()));
        const QVariant v = q.value(0);
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            now = QDateTime::fromSecsSinceEpoch(v.toLongLong(), Qt::UTC);
        } else {
            // The driver hands the server's value over as a time without zone: it is UTC as read.
            const QDateTime read = v.toDateTime();
            now = QDateTime(read.date(), read.time(), Qt::UTC);
        }
        if (!now.isValid())
            throw DacError(
                QStringLiteral("The clock of the database %1 cannot be read: %2").arg(FDef.Name, v.toString()));
    }
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
}

bool DacConnection::EndedUnderWriters() const
{
    return (FInTransaction || FShared) && FLost.isEmpty() && FSQLite && sqlite3_get_autocommit(FSQLite);
}

void DacConnection::NoteEnd()
{
    if (EndedUnderWriters())
        FLost = QStringLiteral("The database ended the transaction of the connection %1: what the transaction wrote "
                               "was rolled back")
                    .arg(FDef.Name);
}

bool DacConnection::EndedUnderOdbcWriters()
{
    // The SQLite ODBC driver still takes as open the transaction that the database ended at an error (a trigger's
    // RAISE(ROLLBACK)), and writes the next statements outside any. A BEGIN of our own tells: it fails where the
    // transaction is still open; where it begins one, the driver's rollback ends that and the driver's own.
    if (FSQLite || !FInTransaction || !FLost.isEmpty() || FDef.QtDriver != u"QODBC" || !Connected() || !IsSQLite())
        return false;
    QSqlQuery begin(Database());
    if (!begin.exec(QStringLiteral("BEGIN")))
        return false;
    begin.finish();
    if (!Database().rollback())
        Trace(QStringLiteral("Rollback after the database ended the transaction: ") +
              DacErrorText(Database().lastError()));
    return true;
}

void DacConnection::NoteError(const QString& AMessage)
{
    if (EndedUnderWriters() || EndedUnderOdbcWriters()) {
        FLost = AMessage;
        Trace(QStringLiteral("Transaction ended by the database: ") + AMessage);
    }
}

void DacConnection::ExecNoted(const QString& ASql)
{
    try {
        RunSQLite(Database(), ASql, {});
    } catch (const DacError& e) {
        NoteError(e.Message());
        throw;
    }
}

bool DacConnection::TransactionLost()
{
    NoteEnd();
    return !FLost.isEmpty();
}

void DacConnection::CheckTransactionKept()
{
    if (TransactionLost())
        throw DacError(FLost);
}

void DacConnection::RunNoted(const std::function<void()>& AWork)
{
    CheckTransactionKept();
    try {
        AWork();
    } catch (const DacError& e) {
        NoteError(e.Message());
        throw;
    }
}

bool DacConnection::DatabaseInTransaction() const
{
    if (!FLost.isEmpty() || !Connected())
        return false;
    if (FSQLite)
        return sqlite3_get_autocommit(FSQLite) == 0;
    return FInTransaction || FShared;
}

void DacConnection::StartTransaction()
{
    CheckConnected();
    CheckTransactionKept();
    if (FInTransaction)
        throw DacError(QStringLiteral("The connection %1 is already in a transaction").arg(FDef.Name));
    QSqlDatabase db = Database();
    if (FDef.QtDriver == u"QSQLITE") {
        RunSQLite(db, QStringLiteral("PRAGMA read_uncommitted = %1")
                          .arg(FIsolationLevel == DacIsolationLevel::xiDirtyRead ? 1 : 0), {});
    } else if (!IsFirebird()) {
        static const std::map<DacIsolationLevel, quint32> levels{
            {DacIsolationLevel::xiUnspecified, 0},
            {DacIsolationLevel::xiDirtyRead, SQL_TXN_READ_UNCOMMITTED},
            {DacIsolationLevel::xiReadCommitted, SQL_TXN_READ_COMMITTED},
            {DacIsolationLevel::xiRepeatableRead, SQL_TXN_REPEATABLE_READ},
            {DacIsolationLevel::xiSerializable, SQL_TXN_SERIALIZABLE}};
        const quint32 wanted = levels.at(FIsolationLevel);
        // A level the server does not offer is left to the server's default.
        if (wanted & dacodbc::InfoUInt(OdbcHandle(db), SQL_TXN_ISOLATION_OPTION))
            dacodbc::SetIsolation(OdbcHandle(db), wanted);
    }
    if (FShared)
        ExecNoted(QStringLiteral("SAVEPOINT TALVEX_OWN_TRANSACTION"));
    else if (!db.transaction())
        throw DacError(DacErrorText(db.lastError()));
    FInTransaction = true;
    FOwnNumber = ++FTransactionsBegun;
    ++FTransactionGeneration;
    Trace(QStringLiteral("StartTransaction"));
}

void DacConnection::BeginSharedTransaction()
{
    CheckConnected();
    CheckTransactionKept();
    if (FDef.QtDriver != u"QSQLITE")
        throw DacError(QStringLiteral("The connection %1 shares no transactions").arg(FDef.Name));
    if (FInTransaction || FShared)
        throw DacError(QStringLiteral("The connection %1 is already in a transaction").arg(FDef.Name));
    QSqlDatabase db = Database();
    if (!db.transaction())
        throw DacError(DacErrorText(db.lastError()));
    FShared = true;
    FSharedNumber = ++FTransactionsBegun;
    ++FTransactionGeneration;
    Trace(QStringLiteral("StartTransaction (shared)"));
}

void DacConnection::CommitSharedTransaction()
{
    NoteEnd();
    if (FShared && !FLost.isEmpty()) {
        const QString lost = std::exchange(FLost, {});
        FInTransaction = FShared = false;
        ++FTransactionGeneration;
        Trace(QStringLiteral("Commit (shared): ") + lost);
        throw DacError(lost);
    }
    CheckConnected();
    if (FInTransaction && FShared) {
        try {
            Rollback();
        } catch (const DacError&) {
            // What the own one wrote cannot be told from the rest: nothing of the shared one is kept either.
            EndFailedCommit();
            throw;
        }
    }
    if (!FShared)
        return;
    QSqlDatabase db = Database();
    if (!db.commit()) {
        const QString error = DacErrorText(db.lastError());
        EndFailedCommit();
        Trace(QStringLiteral("Commit (shared) failed: ") + error);
        throw DacError(error);
    }
    FShared = false;
    ++FTransactionGeneration;
    Trace(QStringLiteral("Commit (shared)"));
}

void DacConnection::RollbackSharedTransaction()
{
    NoteEnd();
    if (!FShared)
        return;
    const bool lost = !FLost.isEmpty();
    FInTransaction = FShared = false;
    FLost.clear();
    ++FTransactionGeneration;
    Trace(QStringLiteral("Rollback (shared)"));
    if (!lost && Connected() && !Database().rollback())
        throw DacError(DacErrorText(Database().lastError()));
}

bool DacConnection::RollbackOfAnEndedSQLiteTransaction()
{
    // The SQLite ODBC driver still takes as its own the transaction that the database ended at the failed commit,
    // and its rollback fails for want of one: begun again in the database, the driver's rollback ends both.
    if (IsFirebird() || !IsSQLite())
        return false;
    QSqlQuery begin(Database());
    return begin.exec(QStringLiteral("BEGIN")) && Database().rollback();
}

void DacConnection::EndFailedCommit()
{
    // The database may have ended the transaction with the error (SQLite after a full disk or an I/O error) or
    // still hold it (ODBC, SQLite where it could roll back only part): nothing of it may stay held for no one,
    // nor be taken as lost, as its writers learn of the failure from the commit's own error.
    if (Connected() && (!FSQLite || !sqlite3_get_autocommit(FSQLite)) && !Database().rollback() && !FSQLite &&
        !RollbackOfAnEndedSQLiteTransaction())
        Trace(QStringLiteral("Rollback after a failed commit: ") + DacErrorText(Database().lastError()));
    FInTransaction = FShared = false;
    FLost.clear();
    ++FTransactionGeneration;
}

void DacConnection::Commit()
{
    NoteEnd();
    if (FInTransaction && !FLost.isEmpty()) {
        // What the transaction wrote is gone, and the reason says why.
        FInTransaction = false;
        ++FTransactionGeneration;
        const QString lost = FLost;
        if (!FShared)
            FLost.clear();
        Trace(QStringLiteral("Commit: ") + lost);
        throw DacError(lost);
    }
    CheckConnected();
    CheckTransactionKept();
    QSqlDatabase db = Database();
    if (FShared) {
        // Never the shared transaction itself: without an own one this fails, as a commit of none would.
        if (!FInTransaction)
            throw DacError(QStringLiteral("cannot commit - no transaction is active"));
        ExecNoted(QStringLiteral("RELEASE TALVEX_OWN_TRANSACTION"));
    } else if (!db.commit()) {
        // A commit that fails ends the transaction all the same, its error raised as the reason.
        const QString error = DacErrorText(db.lastError());
        EndFailedCommit();
        Trace(QStringLiteral("Commit failed: ") + error);
        throw DacError(error);
    }
    FInTransaction = false;
    ++FTransactionGeneration;
    Trace(QStringLiteral("Commit"));
}

void DacConnection::Rollback()
{
    NoteEnd();
    if (FInTransaction && !FLost.isEmpty()) {
        // Taken back already, when the connection was closed or by the database.
        FInTransaction = false;
        ++FTransactionGeneration;
        if (!FShared)
            FLost.clear();
        Trace(QStringLiteral("Rollback"));
        return;
    }
    // Ended already (by a commit that failed): a writer's rollback on its way out has nothing to take back, and
    // the error it goes on to report stays the commit's.
    if (!FInTransaction && !FShared)
        return;
    CheckConnected();
    CheckTransactionKept();
    QSqlDatabase db = Database();
    const bool shared = FShared;
    if (shared && !FInTransaction)
        throw DacError(QStringLiteral("cannot rollback - no transaction is active"));
    FInTransaction = false;
    ++FTransactionGeneration;
    if (shared) {
        ExecNoted(QStringLiteral("ROLLBACK TO TALVEX_OWN_TRANSACTION"));
        ExecNoted(QStringLiteral("RELEASE TALVEX_OWN_TRANSACTION"));
    } else if (!db.rollback())
        throw DacError(DacErrorText(db.lastError()));
    Trace(QStringLiteral("Rollback"));
}

DacIdentifierCase DacConnection::UnquotedIdentifierCase() const
{
    CheckConnected();
    if (FDef.QtDriver == u"QSQLITE")
        return DacIdentifierCase::icMixed;
    if (IsFirebird())
        return DacIdentifierCase::icUpper;
    return FromOdbcCase(dacodbc::InfoUShort(OdbcHandle(Database()), SQL_IDENTIFIER_CASE));
}

DacIdentifierCase DacConnection::QuotedIdentifierCase() const
{
    CheckConnected();
    if (FDef.QtDriver == u"QSQLITE")
        return DacIdentifierCase::icMixed;
    if (IsFirebird())
        return DacIdentifierCase::icSensitive;
    return FromOdbcCase(dacodbc::InfoUShort(OdbcHandle(Database()), SQL_QUOTED_IDENTIFIER_CASE));
}

QStringList DacConnection::ObjectNames(DacObjectKind AKind, const QString& AName) const
{
    CheckConnected();
    if (IsFirebird())
        return dacfb::ObjectNames(Database(), AKind == DacObjectKind::okView, AName);
    QStringList names;
    const bool sqlite = IsSQLite();
    if (FDef.QtDriver == u"QSQLITE") {
        QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        QVariantList args{AKind == DacObjectKind::okTable ? QStringLiteral("table") : QStringLiteral("view")};
        if (!AName.isEmpty()) {
            sql += QStringLiteral(" AND name = ? COLLATE NOCASE");
            args << AName;
        }
        QSqlQuery q = RunSQLite(Database(), sql + QStringLiteral(" ORDER BY name"), args);
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    void* hdbc = OdbcHandle(Database());
    const QString type = AKind == DacObjectKind::okTable ? QStringLiteral("TABLE") : QStringLiteral("VIEW");
    const std::optional<QString> schema = OwnSchema(hdbc);
    const Qt::CaseSensitivity cs =
        UnquotedIdentifierCase() == DacIdentifierCase::icSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QVariantList& row : dacodbc::Catalog(hdbc, QStringLiteral("tables"), schema, LiteralPattern(hdbc, AName), type)) {
        const QString name = row.value(2).toString();
        if (row.value(3).toString().compare(type, Qt::CaseInsensitive) != 0)
            continue;
        if (sqlite && name.startsWith(u"sqlite_", Qt::CaseInsensitive))
            continue;
        if (!AName.isEmpty() && name.compare(AName, cs) != 0)
            continue;
        names << name;
    }
    names.sort();
    return names;
}

DacRowSet DacConnection::ColumnsOf(const QString& ATableName) const
{
    CheckConnected();
    DacRowSet rs;
    rs.AddColumn(QStringLiteral("TABLE_NAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("COLUMN_NAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("COLUMN_POSITION"), DacDataType::dtInt32);
    rs.AddColumn(QStringLiteral("COLUMN_DATATYPE"), DacDataType::dtInt32);
    rs.AddColumn(QStringLiteral("COLUMN_TYPENAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("COLUMN_PRECISION"), DacDataType::dtInt32);
    rs.AddColumn(QStringLiteral("COLUMN_SCALE"), DacDataType::dtInt32);
    rs.AddColumn(QStringLiteral("COLUMN_LENGTH"), DacDataType::dtInt32);
    rs.AddColumn(QStringLiteral("COLUMN_NULLABLE"), DacDataType::dtBoolean);
    auto add = [&](const QString& table, const QString& col, int pos, const QString& typeName, const DacDeclaredType& t,
                   bool nullable) {
        const DacDataType mapped = FDef.MapRules.Map(t.Type, t.Precision, t.Scale);
        rs.Rows.append({table, col, pos, static_cast<int>(mapped), typeName, t.Precision, t.Scale, t.Size, nullable});
    };
    if (IsFirebird()) {
        for (const dacfb::CatalogColumn& c : dacfb::Columns(Database(), ATableName))
            add(c.Table, c.Name, c.Position, c.TypeName, DacParseDeclaredType(c.TypeName), c.Nullable);
        return rs;
    }
    if (FDef.QtDriver == u"QSQLITE") {
        const QStringList tables = ObjectNames(DacObjectKind::okTable, ATableName) + ObjectNames(DacObjectKind::okView, ATableName);
        if (tables.isEmpty())
            return rs;
        QSqlQuery q = RunSQLite(Database(), QStringLiteral("SELECT cid, name, type, \"notnull\" FROM pragma_table_info(?)"),
                                {tables.first()});
        while (q.next())
            add(tables.first(), q.value(1).toString(), q.value(0).toInt() + 1, q.value(2).toString(),
                DacParseDeclaredType(q.value(2).toString()), q.value(3).toInt() == 0);
        return rs;
    }
    void* hdbc = OdbcHandle(Database());
    const bool sqlite = IsSQLite();
    const std::optional<QString> schema = OwnSchema(hdbc);
    for (const QVariantList& row : dacodbc::Catalog(hdbc, QStringLiteral("columns"), schema, LiteralPattern(hdbc, ATableName))) {
        if (row.value(2).toString().compare(ATableName, Qt::CaseInsensitive) != 0)
            continue;
        // SQLite keeps the declared type, which its ODBC driver passes as the type name while it approximates
        // the SQL type (NUMERIC(10,2) as SQL_DOUBLE).
        const DacDeclaredType t = sqlite ? DacParseDeclaredType(row.value(5).toString())
                                         : DacFromOdbcType(row.value(4).toInt(), row.value(6).toInt(), row.value(8).toInt());
        add(row.value(2).toString(), row.value(3).toString(), row.value(16).toInt(), row.value(5).toString(), t,
            row.value(10).toInt() != SQL_NO_NULLS);
    }
    return rs;
}

DacRowSet DacConnection::IndexesOf(const QString& ATableName) const
{
    DacRowSet rs;
    rs.AddColumn(QStringLiteral("TABLE_NAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("INDEX_NAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("INDEX_TYPE"), DacDataType::dtInt32);
    const DacRowSet cols = IndexColumnsOf(ATableName, {});
    // IndexColumnsOf carries the index type in a trailing column when no index is named.
    QString last;
    for (const QVariantList& r : cols.Rows) {
        if (r[1].toString() == last)
            continue;
        last = r[1].toString();
        rs.Rows.append({r[0], r[1], r[5]});
    }
    return rs;
}

DacRowSet DacConnection::IndexColumnsOf(const QString& ATableName, const QString& AIndexName) const
{
    CheckConnected();
    DacRowSet rs;
    rs.AddColumn(QStringLiteral("TABLE_NAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("INDEX_NAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("COLUMN_NAME"), DacDataType::dtWideString);
    rs.AddColumn(QStringLiteral("COLUMN_POSITION"), DacDataType::dtInt32);
    rs.AddColumn(QStringLiteral("SORT_ORDER"), DacDataType::dtWideString);
    const bool allIndexes = AIndexName.isEmpty();
    if (allIndexes)
        rs.AddColumn(QStringLiteral("INDEX_TYPE"), DacDataType::dtInt32);
    auto keep = [&](const QString& index) { return allIndexes || index.compare(AIndexName, Qt::CaseInsensitive) == 0; };
    if (IsFirebird()) {
        for (const dacfb::CatalogIndexColumn& c : dacfb::IndexColumns(Database(), ATableName, AIndexName)) {
            QVariantList row{c.Table, c.Index, c.Column, c.Position, c.Descending ? QStringLiteral("D") : QStringLiteral("A")};
            if (allIndexes)
                row << c.Type;
            rs.Rows.append(row);
        }
        return rs;
    }
    if (FDef.QtDriver == u"QSQLITE") {
        const QStringList tables = ObjectNames(DacObjectKind::okTable, ATableName);
        if (tables.isEmpty())
            return rs;
        const QString table = tables.first();
        QSqlQuery idx = RunSQLite(Database(), QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY name"),
                                  {table});
        while (idx.next()) {
            const QString index = idx.value(0).toString();
            if (!keep(index))
                continue;
            const int type = idx.value(2).toString() == u"pk" ? 2 : idx.value(1).toInt() != 0 ? 1 : 0;
            QSqlQuery col = RunSQLite(Database(), QStringLiteral("SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?) "
                                                                 "WHERE key = 1 ORDER BY seqno"),
                                      {index});
            while (col.next()) {
                QVariantList row{table, index, col.value(1).toString(), col.value(0).toInt() + 1,
                                 col.value(2).toInt() != 0 ? QStringLiteral("D") : QStringLiteral("A")};
                if (allIndexes)
                    row << type;
                rs.Rows.append(row);
            }
        }
        return rs;
    }
    void* hdbc = OdbcHandle(Database());
    const std::optional<QString> schema = OwnSchema(hdbc);
    QString pkName;
    QStringList pkColumns;
    for (const QVariantList& row : dacodbc::Catalog(hdbc, QStringLiteral("primarykeys"), schema, ATableName)) {
        pkColumns << row.value(3).toString();
        pkName = row.value(5).toString();
    }
    struct Index
    {
        QString table;
        int type = 0;
        QList<QVariantList> cols;
    };
    std::map<QString, Index> indexes; // ordered by name, as on SQLite
    for (const QVariantList& row : dacodbc::Catalog(hdbc, QStringLiteral("statistics"), schema, ATableName)) {
        if (row.value(6).toInt() == SQL_TABLE_STAT || row.value(5).isNull())
            continue;
        const QString index = row.value(5).toString();
        if (!keep(index))
            continue;
        Index& i = indexes[index];
        i.table = row.value(2).toString();
        i.type = row.value(3).toInt() == 0 ? 1 : 0;
        i.cols.append({i.table, index, row.value(8).toString(), row.value(7).toInt(),
                       row.value(9).toString() == u"D" ? QStringLiteral("D") : QStringLiteral("A")});
    }
    for (auto& [name, i] : indexes) {
        QStringList cols;
        for (const QVariantList& c : i.cols)
            cols << c[2].toString();
        // A primary key is known by its name when the driver gives one, else by its columns.
        if (i.type == 1 && (pkName.isEmpty() ? (!pkColumns.isEmpty() && cols == pkColumns) : name == pkName))
            i.type = 2;
        for (QVariantList c : i.cols) {
            if (allIndexes)
                c << i.type;
            rs.Rows.append(c);
        }
    }
    return rs;
}

bool DacConnection::Tracing() const { return FDef.MonitorFlatFile && DacTrace() != nullptr; }

void DacConnection::Trace(const QString& AText) const
{
    if (Tracing())
        DacTrace()->Write(FDef.Name, AText);
}
