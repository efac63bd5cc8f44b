#pragma once
// A SQLite file a benchmark opens by itself (a floor's repository, a plain scan's source, a finished repository
// to count), through the data-access layer: Handle() for DacSQLiteCursor and DacSQLiteExec. A file that does not
// open, and a statement of BenchExec that fails, end the benchmark with the message.
#include "dac/DacConnection.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>

class TBenchSQLiteFile
{
public:
    explicit TBenchSQLiteFile(const QString& AFile)
    {
        try {
            FConnection.Open(DacConnectionDef::FromConnectionString(
                QStringLiteral("BenchFile"), QStringLiteral("Provider=SQLite;Data Source=") + AFile));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(AFile), e.what());
            std::exit(1);
        }
    }
    sqlite3* Handle() { return DacSQLiteCursor::Handle(FConnection); }

private:
    DacConnection FConnection;
};

// Statements without results that must succeed.
inline void BenchExec(sqlite3* ADb, const QString& ASql)
{
    try {
        DacSQLiteExec(ADb, ASql);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sqlite: %s\n  %s\n", e.what(), qPrintable(ASql.left(300)));
        std::exit(1);
    }
}
