#pragma once
// What the data-access layer needs of a Firebird (InterBase kind) server beyond QtSql's QIBASE driver:
// the catalog of the user's tables, views, columns and indexes read from the server's system tables, the
// type of a result column, and the creation of a new database, which the client library does with a
// CREATE DATABASE statement outside any connection (the library is loaded when first needed, so the
// program runs without it when no Firebird repository is used).
#include "dac/DacDataType.h"
#include "dac/DacRowSet.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QString>
#include <QStringList>

namespace dacfb {

// Names of the user's tables (AViews false) or views; a name selects that object only, compared without
// regard to case.
QStringList ObjectNames(const QSqlDatabase& ADb, bool AViews, const QString& AName);

struct CatalogColumn
{
    QString Table;
    QString Name;
    int Position = 0;
    QString TypeName; // the declared type as written in DDL: "VARCHAR(128)", "INTEGER", "NUMERIC(10,2)"
    bool Nullable = true;
};
QList<CatalogColumn> Columns(const QSqlDatabase& ADb, const QString& ATable);

struct CatalogIndexColumn
{
    QString Table;
    QString Index;
    QString Column;
    int Position = 0;
    bool Descending = false;
    int Type = 0; // 0 non-unique, 1 unique, 2 primary key
};
// In index-name order; an empty index name lists every index of the table.
QList<CatalogIndexColumn> IndexColumns(const QSqlDatabase& ADb, const QString& ATable, const QString& AIndex);

// Whether ASQL defines or drops something (CREATE, ALTER, DROP, RECREATE, ...): a statement without a row count.
bool IsDefinitionStatement(const QString& ASQL);

// A result column of the QIBASE driver as a declared type; CHAR columns are FixedLength.
DacDeclaredType FromField(const QSqlField& AField);

// Creates the database named by ADatabase ("host/port:path" or "host:path") with the user's login: page
// size 16384 (room for keys of several long names in UTF-8) and UTF8 as the character set. Raises
// DacError with the server's message.
void CreateDatabase(const QString& ADatabase, const QString& AUser, const QString& APassword);

// Cancels what an attachment runs at the moment it is asked, from any thread (a statement that waits for a lock
// another transaction holds fails with the server's "operation was cancelled"). Made on the thread that owns the
// connection; Cancel may then be called from another one.
class AttachmentCanceller
{
public:
    explicit AttachmentCanceller(const QSqlDatabase& ADb);
    void Cancel() const;

private:
    unsigned int FHandle = 0;
    QFunctionPointer FCancel = nullptr;
};

// A transaction of its own on the attachment of ADb that reserves the tables ATables for shared write, as a writer of
// them (RESERVING ... FOR SHARED WRITE), for as long as the object lives: while it stands, no other attachment can
// reserve them for protected or exclusive write, a reservation whose wait the server ends neither by a cancel nor
// ever on its own. Made at once where no other attachment holds such a reservation; otherwise it waits at most
// ATimeoutSeconds (at least one) for the holder to end, then raises DacError with the server's "lock time-out".
// Raises DacError with the server's message for any other failure.
class TableReservation
{
public:
    TableReservation(const QSqlDatabase& ADb, const QStringList& ATables, int ATimeoutSeconds);
    ~TableReservation();
    TableReservation(const TableReservation&) = delete;
    TableReservation& operator=(const TableReservation&) = delete;

private:
    unsigned int FTransaction = 0;
};

} // namespace dacfb
