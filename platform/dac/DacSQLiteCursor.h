#pragma once
// One prepared statement of a SQLite connection run straight through its sqlite3 handle: values are bound
// and read without a QVariant each, texts as UTF-8. For the large forward reads of a SQLite repository
// (every row of a table in key order) and the many small writes beside them (one row by its rowid).
// The statement is finalized with the object. One made on a connection that is closed or opened again meanwhile
// refuses to run.
#include "dac/DacConnection.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

class DacSQLiteCursor
{
public:
    // Prepares ASQL; raises DacError when the connection is no open SQLite connection or the statement
    // does not prepare.
    DacSQLiteCursor(DacConnection& AConnection, const QString& ASQL);
    // The same on a SQLite handle (DacSQLiteCursor::Handle gave it); raises DacError for a null handle.
    DacSQLiteCursor(sqlite3* ADb, const QString& ASQL);
    ~DacSQLiteCursor();
    DacSQLiteCursor(const DacSQLiteCursor&) = delete;
    DacSQLiteCursor& operator=(const DacSQLiteCursor&) = delete;

    // The sqlite3 handle of an open SQLite connection, null for any other.
    static sqlite3* Handle(DacConnection& AConnection);

    // Parameters by position, from 1.
    void BindNull(int AIndex);
    void BindInt64(int AIndex, qint64 AValue);
    void BindText(int AIndex, const QString& AText);
    // A value as another cursor's Utf8 or Blob gave it: text (UTF-8) or a blob of those bytes.
    void BindUtf8(int AIndex, QByteArrayView AText);
    // The same without SQLite's own copy: the bytes must stay where they are, unchanged, until the statement
    // has run (stepped to its end or reset) with them.
    void BindUtf8InPlace(int AIndex, QByteArrayView AText);
    void BindBlob(int AIndex, QByteArrayView ABytes);

    // Steps to the next row: true on a row, false when the statement is done; raises DacError on failure and
    // when the connection was closed since the statement was prepared.
    bool Next();
    // Makes the statement ready to run again (bindings stay).
    void Reset();
    // Whether the last failure of Next was a row the table's own rules refuse (a key, NOT NULL, CHECK), not an
    // error of the database (a full disk) nor a trigger's RAISE.
    bool Refused() const { return FRefused; }

    int ColumnCount() const;
    bool IsNull(int AColumn) const;
    bool IsBlob(int AColumn) const;
    qint64 Int64(int AColumn) const;
    // The column's text as stored (valid until the next step); empty for null.
    QByteArrayView Utf8(int AColumn) const;
    // The column's bytes as stored, whatever its type (valid until the next step).
    QByteArrayView Blob(int AColumn) const;
    // The column's text; a null value gives a null QString.
    QString Str(int AColumn) const;
    // The column's storage class in the current row (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB,
    // SQLITE_NULL), its value as a double, its name and its declared type (empty for an expression).
    int StorageClass(int AColumn) const;
    double Double(int AColumn) const;
    QString ColumnName(int AColumn) const;
    QString DeclaredType(int AColumn) const;

private:
    // Raises DacError when the connection the statement was prepared on was closed since.
    void CheckConnection() const;

    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
    QString FSQL;
    DacConnection* FConnection = nullptr;
    quint64 FGeneration = 0; // the connection's at Prepare
    bool FRefused = false;
};

// A scalar SQL function of one integer argument on a SQLite connection, for as long as the object lives:
// the answer is a text (UTF-8), or null where the view is null. It lets one statement take values worked
// out in the program row by row (an UPDATE over a whole table writing each row's own value) without a
// statement per row. The view must stay valid until the statement has used it.
class DacSQLiteTextFunction
{
public:
    using TFunction = std::function<QByteArrayView(qint64)>;
    // What the connection holds for the function; the function is emptied when this object ends.
    struct TState
    {
        TFunction Function;
    };
    // Raises DacError when the connection is no open SQLite connection or the function cannot be made.
    DacSQLiteTextFunction(DacConnection& AConnection, const QString& AName, TFunction AFunction);
    ~DacSQLiteTextFunction();
    DacSQLiteTextFunction(const DacSQLiteTextFunction&) = delete;
    DacSQLiteTextFunction& operator=(const DacSQLiteTextFunction&) = delete;

private:
    sqlite3* FDb;
    QByteArray FName;
    TState* FState = nullptr;
    const DacConnection* FConnection = nullptr;
    quint64 FGeneration = 0; // the connection's when the function was made
};

// Attaches the SQLite database file AFile to the open SQLite connection as AAlias, read-only: nothing the
// connection runs can write into that file (an ANALYZE of every schema, say). Raises DacError, the connection
// as before, when the file cannot be attached so.
void DacSQLiteAttachReadOnly(DacConnection& AConnection, const QString& AFile, const QString& AAlias);
