#pragma once
// SQL functions of our own on a SQLite connection, and the few other calls on its handle that the set-based
// ways of the extraction and the clean-up need beside DacSQLiteCursor: running a script of statements, the
// connection's transaction state, whether it runs triggers, a column's declaration.
//
// A function lets one statement take values worked out in the program row by row (an INSERT ... SELECT or an
// UPDATE over a whole table) without a statement per row. Its callable gets the call's arguments and sets the
// call's result; both views are valid for that call only.
#include "dac/DacConnection.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

// A value's storage class as SQLite gives it.
enum class DacSQLiteType { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// The arguments of one call.
class DacSQLiteArgs
{
public:
    DacSQLiteArgs(int ACount, sqlite3_value** AValues) : FCount(ACount), FValues(AValues) {}
    int Count() const { return FCount; }
    DacSQLiteType Type(int AIndex) const;
    bool IsNull(int AIndex) const { return Type(AIndex) == DacSQLiteType::Null; }
    qint64 Int64(int AIndex) const;
    int Int(int AIndex) const;
    double Double(int AIndex) const;
    // The value as text (UTF-8), empty for null; valid until the call returns.
    QByteArrayView Utf8(int AIndex) const;
    // The value's bytes as stored, whatever its type; valid until the call returns.
    QByteArrayView Blob(int AIndex) const;
    // The value as text; null gives a null QString.
    QString Str(int AIndex) const;
    sqlite3_value* Value(int AIndex) const { return FValues[AIndex]; }

private:
    int FCount;
    sqlite3_value** FValues;
};

// The result of one call; without a setter called the result is null.
class DacSQLiteResult
{
public:
    explicit DacSQLiteResult(sqlite3_context* AContext) : FContext(AContext) {}
    void SetNull();
    void SetInt64(qint64 AValue);
    void SetDouble(double AValue);
    // A text (UTF-8) that SQLite copies.
    void SetUtf8(QByteArrayView AText);
    // A text that must stay where it is, unchanged, until the statement has used it (no copy).
    void SetUtf8InPlace(QByteArrayView AText);
    void SetBlob(QByteArrayView ABytes);
    // One of the call's arguments, as it came.
    void SetArg(const DacSQLiteArgs& AArgs, int AIndex);
    // Ends the statement with AMessage.
    void SetError(const QString& AMessage);
    void SetNoMemory();

private:
    sqlite3_context* FContext;
};

// A scalar SQL function named AName of AArgCount arguments (-1: any number) on a SQLite connection, for as
// long as the object lives; deterministic functions let SQLite use them in indexes and fold repeated calls.
// Registering again under a name and argument count replaces the function before.
class DacSQLiteFunction
{
public:
    using TFunction = std::function<void(const DacSQLiteArgs&, DacSQLiteResult&)>;
    // What the connection holds for the function; emptied when this object ends.
    struct TState
    {
        TFunction Function;
    };
    // Raises DacError when the connection is no open SQLite connection or the function cannot be made.
    DacSQLiteFunction(DacConnection& AConnection, const QString& AName, int AArgCount, TFunction AFunction,
                      bool ADeterministic = true);
    DacSQLiteFunction(sqlite3* ADb, const QString& AName, int AArgCount, TFunction AFunction,
                      bool ADeterministic = true);
    ~DacSQLiteFunction();
    DacSQLiteFunction(const DacSQLiteFunction&) = delete;
    DacSQLiteFunction& operator=(const DacSQLiteFunction&) = delete;

private:
    sqlite3* FDb;
    QByteArray FName;
    int FArgCount;
    TState* FState = nullptr;
    const DacConnection* FConnection = nullptr;
    quint64 FGeneration = 0; // the connection's when the function was made
};

// Runs one or more statements without results on the handle; raises DacError with SQLite's message.
void DacSQLiteExec(sqlite3* ADb, const QString& ASQL);
// The same on the open SQLite connection: nothing runs where its transaction is lost, and an error that ends the
// transaction it holds is the reason it is lost (see DacConnection::TransactionLost).
void DacSQLiteExec(DacConnection& AConnection, const QString& ASQL);
// SQLite's text of ACode, what a call on the handle (null where there is none) returned: the handle's message
// where it tells of that failure, else the code's own text. Some calls set no message (the cache flush, a
// registration refused for its arguments), and the one there is then tells of an earlier call or of none.
QString DacSQLiteErrorText(sqlite3* ADb, int ACode);
// Whether SQLite's code (primary or extended) refuses the row itself: a constraint (a trigger's RAISE too), a value
// of the wrong type or too big. A busy or locked database, a full disk, an I/O error, no memory or a read-only file
// refuses no row.
bool DacSQLiteRefusesRow(int ACode);
// Whether the handle is inside a transaction (not in autocommit).
bool DacSQLiteInTransaction(sqlite3* ADb);
// Whether the handle runs triggers (they can be switched off per connection).
bool DacSQLiteTriggersEnabled(sqlite3* ADb);
// The declared type (empty when it has none) and the collating sequence of a column of a table of schema
// "main"; false when the table or column does not exist.
bool DacSQLiteColumnDeclaration(sqlite3* ADb, const QString& ATable, const QString& AColumn, QString& AType,
                                QString& ACollation);
