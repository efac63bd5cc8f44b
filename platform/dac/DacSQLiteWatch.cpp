/*
 * Registers the object itself as the context of SQLite's trace and commit hooks, whose lambdas
 * cast it back and call the stored functions. The handle has to outlive the watch, because the
 * destructor clears the hooks on it.
 */
#include "dac/DacSQLiteWatch.h"

#include <sqlite3.h>

DacSQLiteWatch::DacSQLiteWatch(sqlite3* ADb, TWhen AWhen, TStatement AOnStatement, TCommit AOnCommit)
    : FDb(ADb), FOnStatement(std::move(AOnStatement)), FOnCommit(std::move(AOnCommit))
{
    if (!FDb)
        return;
    if (AWhen == TWhen::Start)
        sqlite3_trace_v2(
            FDb, SQLITE_TRACE_STMT,
            [](unsigned, void* AWatch, void*, void* ASQL) {
                static_cast<DacSQLiteWatch*>(AWatch)->FOnStatement(static_cast<const char*>(ASQL), -1);
                return 0;
            },
            this);
    else
        sqlite3_trace_v2(
            FDb, SQLITE_TRACE_PROFILE,
            [](unsigned, void* AWatch, void* AStmt, void* ANanoseconds) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(AStmt));
                static_cast<DacSQLiteWatch*>(AWatch)->FOnStatement(sql ? sql : "?",
                                                                   *static_cast<const sqlite3_int64*>(ANanoseconds));
                return 0;
            },
            this);
    if (FOnCommit)
        sqlite3_commit_hook(
            FDb,
            [](void* AWatch) {
                static_cast<DacSQLiteWatch*>(AWatch)->FOnCommit();
                // Zero lets the commit go on; any other value would turn it into a rollback.
                return 0;
            },
            this);
}

DacSQLiteWatch::~DacSQLiteWatch()
{
    if (!FDb)
        return;
    // Cleared only where this watch set it, so that a commit hook of other code stays in place.
    if (FOnCommit)
        sqlite3_commit_hook(FDb, nullptr, nullptr);
    sqlite3_trace_v2(FDb, 0, nullptr, nullptr);
}
