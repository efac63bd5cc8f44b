/*
 * Copies argument values out of a running SQL function call and later binds them, row by row, into
 * one insert. Keep has to duplicate the values because SQLite's arguments end with the call; FRows
 * owns the copies until the destructor frees them. InsertInto only reads them, so the same rows
 * can be written more than once. The connection's form hands over to the handle's, which prepares
 * once and steps per row.
 */
#include "dac/DacSQLiteKeptRows.h"

#include "dac/DacSQLiteCursor.h"
#include "dac/DacSavepoint.h"

#include <QScopeGuard>

#include <sqlite3.h>

DacSQLiteKeptRows::~DacSQLiteKeptRows()
{
    for (auto& r : FRows)
        for (sqlite3_value* v : r)
            sqlite3_value_free(v);
}

bool DacSQLiteKeptRows::Keep(const DacSQLiteArgs& AArgs, int AFrom, int ACount)
{
    std::vector<sqlite3_value*> row;
    row.reserve(static_cast<size_t>(ACount));
    for (int i = AFrom; i < AFrom + ACount; ++i) {
        sqlite3_value* v = sqlite3_value_dup(AArgs.Value(i));
        if (!v) {
            // The copies made so far belong to no kept row yet, so nothing else would free them.
            for (sqlite3_value* d : row)
                sqlite3_value_free(d);
            return false;
        }
        row.push_back(v);
    }
    FRows.push_back(std::move(row));
    return true;
}

void DacSQLiteKeptRows::InsertInto(DacConnection& AConnection, const QString& AInsert) const
{
    AConnection.RunNoted([&] { InsertInto(DacSQLiteCursor::Handle(AConnection), AInsert); });
}

void DacSQLiteKeptRows::InsertInto(sqlite3* db, const QString& AInsert) const
{
    if (!db)
        throw DacError(QStringLiteral("No open SQLite connection for: ") + AInsert);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = AInsert.toUtf8();
    const int prepared = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw DacError(DacSQLiteErrorText(db, prepared));
    }
    auto finalize = qScopeGuard([stmt] { sqlite3_finalize(stmt); });
    // Outside a transaction each row would be one.
    DacSavepoint savepoint(db, QStringLiteral("dac_kept_rows"));
    // The statement is reset before the savepoint is taken back or released, whichever way the rows end.
    auto reset = qScopeGuard([stmt] { sqlite3_reset(stmt); });
    for (const auto& r : FRows) {
        for (size_t i = 0; i < r.size(); ++i)
            sqlite3_bind_value(stmt, static_cast<int>(i) + 1, r[i]);
        const int rc = sqlite3_step(stmt);
        // On this throw the guards run in reverse order: the reset, the savepoint's rollback, then
        // the finalize.
        if (rc != SQLITE_DONE)
            throw DacError(DacSQLiteErrorText(db, rc));
        sqlite3_reset(stmt);
    }
    // Left to the guard, the reset would come only after Release, with the statement still active.
    reset.dismiss();
    sqlite3_reset(stmt);
    savepoint.Release();
}
