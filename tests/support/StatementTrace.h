#pragma once

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace talvex::test {

// Collects the text of every statement a SQLite connection runs while it lives, with AMarkCommits also
// "<commit>" where a transaction commits; a null connection (another kind of repository) collects nothing.
class TStatementTrace
{
public:
    TStatementTrace(sqlite3* ADb, QStringList& AStatements, bool AMarkCommits = false)
        : FDb(ADb)
    {
        if (!FDb)
            return;
        sqlite3_trace_v2(
            FDb, SQLITE_TRACE_STMT,
            [](unsigned, void* AList, void*, void* ASQL) {
                static_cast<QStringList*>(AList)->append(QString::fromUtf8(static_cast<const char*>(ASQL)));
                return 0;
            },
            &AStatements);
        if (AMarkCommits)
            sqlite3_commit_hook(
                FDb,
                [](void* AList) {
                    static_cast<QStringList*>(AList)->append(QStringLiteral("<commit>"));
                    return 0;
                },
                &AStatements);
    }
    ~TStatementTrace()
    {
        if (!FDb)
            return;
        sqlite3_commit_hook(FDb, nullptr, nullptr);
        sqlite3_trace_v2(FDb, 0, nullptr, nullptr);
    }
    TStatementTrace(const TStatementTrace&) = delete;
    TStatementTrace& operator=(const TStatementTrace&) = delete;

private:
    sqlite3* FDb;
};

} // namespace talvex::test
