#pragma once
// A database connection of the data-access layer over QtSql: QSQLITE for SQLite files, QIBASE for
// Firebird servers (the InterBase kind), QODBC for every other server kind. Adds what QtSql lacks through the driver handle (sqlite3*, SQLHDBC): identifier case rules,
// isolation level, catalog lists of the user's own schema with declared types, the SQLite file settings
// (UTF-8, page size 4096 before the first table) and the trace.
#include "Exception.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacRowSet.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct sqlite3;

enum class DacIsolationLevel { xiUnspecified, xiDirtyRead, xiReadCommitted, xiRepeatableRead, xiSerializable };
enum class DacIdentifierCase { icUpper, icLower, icSensitive, icMixed };
enum class DacObjectKind { okTable, okView };

class DacConnection;

// The error of a database call: the database's own message, and whether the database refused the row the call
// wrote for the row itself (a constraint or a trigger's refusal of it, a value its column cannot take). Only such a
// row may a writer leave out and go on: any other error (a lock, a busy database, a full disk, an I/O error, no
// memory, a read-only file, a statement the database cannot run) refuses no row and ends the writer's work.
class DacError : public Exception
{
public:
    explicit DacError(QString AMessage, bool ARowRefused = false)
        : Exception(std::move(AMessage)), FRowRefused(ARowRefused)
    {
    }
    bool RowRefused() const { return FRowRefused; }

private:
    bool FRowRefused = false;
};

// Whether AError is a database's error that refuses no row (a lock, a full disk ..., see DacError): work that
// leaves a row out with a warning for its error ends with this one instead.
bool DacRefusesNoRow(const std::exception& AError);

// The database's own message of a QtSql error (the driver's text when the database gave none).
QString DacErrorText(const QSqlError& AError);
// Whether a statement's error refuses the row itself (see DacError). AStatement is the driver's statement handle
// (QSqlResult::handle()): ODBC tells its SQLSTATE only there (class 23, integrity constraint, and class 22, a
// value the column cannot take; the SQLite ODBC driver gives its general state and SQLite's own code instead).
// SQLite's codes of constraints, a mismatched and a too big value, and Firebird's SQL codes of key, foreign-key,
// check and not-null violations, a truncated value and a trigger's exception, refuse the row.
bool DacRowRefused(const DacConnection& AConnection, const QSqlError& AError, const QVariant& AStatement = {});

class DacConnection
{
public:
    DacConnection();
    ~DacConnection();
    DacConnection(const DacConnection&) = delete;
    DacConnection& operator=(const DacConnection&) = delete;

    // Connects with the definition (a connected connection is closed first); raises DacError.
    void Open(const DacConnectionDef& ADef);
    void Close();
    bool Connected() const;
    const DacConnectionDef& Definition() const { return FDef; }
    QSqlDatabase Database() const;
    // The server's product name as the driver reports it ("SQLite", "Oracle" ...).
    QString DBMSName() const;
    bool IsSQLite() const;
    // Whether the connection reaches a Firebird server through its own client library.
    bool IsFirebird() const;
    // The database's clock in UTC, in whole seconds: a server's own current time, so that every client reads
    // the same clock whatever its own says. A database file without a server (SQLite, Access) has only the
    // local clock, as has a server of a kind not known here. Firebird 3 knows no time zones: a Firebird
    // server gives its local time. Raises DacError when the server cannot tell.
    QDateTime ClockUtc() const;

    void StartTransaction();
    // Where the transaction is lost (see TransactionLost), Commit raises why and Rollback has nothing left to take
    // back. A commit that fails ends the transaction as well: what it could not make lasting is rolled back and
    // the database's error raised, so that the next transaction, or another file opened, starts clean.
    void Commit();
    // Nothing is done where no transaction is held.
    void Rollback();
    bool InTransaction() const { return FInTransaction; }
    // Whether the database itself holds a transaction open: on SQLite what the library says (an error that rolls
    // the whole transaction back ends it under its writers), elsewhere what the connection began.
    bool DatabaseInTransaction() const;
    // Tells the connection of a statement's error: where the transaction its writers hold is gone with it, that
    // error is the reason the transaction is lost.
    void NoteError(const QString& AMessage);
    // A transaction its writers still hold that is gone under them: taken back when the connection was closed, or
    // ended by the database itself (SQLite after a full disk, an I/O error or no memory, a trigger's
    // RAISE(ROLLBACK)). Until they end it (Commit raises the reason, Rollback takes it as ended), every statement,
    // savepoint and transaction on the connection, also after it is opened again, raises DacError with the reason
    // (the database's own error where one ended it), so that nothing they go on to write lands outside it.
    bool TransactionLost();
    void CheckTransactionKept();
    // Runs AWork (statements on the connection's handle) as the connection's own statements run: not at all where
    // the transaction is lost, and its DacError noted (NoteError) before it goes on.
    void RunNoted(const std::function<void()>& AWork);
    // A transaction the connection's own transactions nest in (SQLite only): while it is open,
    // StartTransaction, Commit and Rollback mark, release and take back a savepoint of it, and InTransaction
    // tells of those only; what they release becomes lasting with CommitSharedTransaction. Many writers that
    // each commit their own work then pay one commit between them. Raises DacError where a transaction is open.
    void BeginSharedTransaction();
    // Commits the shared transaction; an own transaction still open in it is taken back first, as closing the
    // connection would take it back. Nothing is done where none is open; one lost raises why. A commit that fails
    // rolls the shared transaction back and raises the database's error.
    void CommitSharedTransaction();
    // Takes the shared transaction back whole, an own one open in it with it; nothing where none is open. One
    // lost is taken as ended.
    void RollbackSharedTransaction();
    // Whether the run holds a shared transaction, also one that is lost and not yet ended by it.
    bool InSharedTransaction() const { return FShared; }
    // Counts the starts and ends of transactions: a statement prepared under another count was prepared in
    // another transaction.
    quint64 TransactionGeneration() const { return FTransactionGeneration; }
    // Tells one transaction from another: the number given to the own (the shared) transaction when it began,
    // kept while it is held (also lost, until its writers end it).
    quint64 OwnTransactionNumber() const { return FOwnNumber; }
    quint64 SharedTransactionNumber() const { return FSharedNumber; }
    // Counts the openings and closings: whatever was prepared on the connection under another count (a
    // statement, a cursor, a function) belonged to a database handle that is gone, though the connection
    // keeps its name.
    quint64 Generation() const { return FGeneration; }
    // Applied when the next transaction starts.
    DacIsolationLevel IsolationLevel() const { return FIsolationLevel; }
    void SetIsolationLevel(DacIsolationLevel ALevel) { FIsolationLevel = ALevel; }

    // How the server treats unquoted and quoted identifiers; the connection must be connected.
    DacIdentifierCase UnquotedIdentifierCase() const;
    DacIdentifierCase QuotedIdentifierCase() const;

    // Catalog of the user's own schema. A name argument selects that object only (compared as the server
    // compares names); empty lists all. Entries are plain names without schema.
    QStringList ObjectNames(DacObjectKind AKind, const QString& AName = {}) const;
    // Columns TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, COLUMN_DATATYPE (DacDataType after the map),
    // COLUMN_TYPENAME, COLUMN_PRECISION, COLUMN_SCALE, COLUMN_LENGTH, COLUMN_NULLABLE.
    DacRowSet ColumnsOf(const QString& ATableName) const;
    // Columns TABLE_NAME, INDEX_NAME, INDEX_TYPE (0 non-unique, 1 unique, 2 primary key).
    DacRowSet IndexesOf(const QString& ATableName) const;
    // Columns TABLE_NAME, INDEX_NAME, COLUMN_NAME, COLUMN_POSITION, SORT_ORDER ("A" or "D").
    DacRowSet IndexColumnsOf(const QString& ATableName, const QString& AIndexName) const;

    // Writes a line to the trace when the definition asks for it.
    void Trace(const QString& AText) const;
    bool Tracing() const;

private:
    void CheckConnected() const;
    // Whether the database no longer has the transaction its writers hold, and nothing has told why yet.
    bool EndedUnderWriters() const;
    // The same through the SQLite ODBC driver, which does not tell it (asked only after an error).
    bool EndedUnderOdbcWriters();
    // Takes such a transaction as lost (where no statement told why).
    void NoteEnd();
    // Ends the transactions held after their commit failed: rolled back where the database still holds them.
    void EndFailedCommit();
    bool RollbackOfAnEndedSQLiteTransaction();
    // Runs a statement of the connection's own transactions (the savepoints of the shared one), its error noted
    // as a statement's is (an error that ended the shared transaction is the reason it is lost).
    void ExecNoted(const QString& ASql);
    QString FQtName;
    DacConnectionDef FDef;
    DacIsolationLevel FIsolationLevel = DacIsolationLevel::xiUnspecified;
    // Held by the writers: after a close, a transaction the database no longer has.
    bool FInTransaction = false;
    bool FShared = false;
    QString FLost; // why the transaction held was rolled back under its writers
    sqlite3* FSQLite = nullptr; // the open SQLite connection's handle
    quint64 FTransactionGeneration = 0;
    quint64 FTransactionsBegun = 0;
    quint64 FOwnNumber = 0;
    quint64 FSharedNumber = 0;
    quint64 FGeneration = 0;
    bool FOpen = false;
};
