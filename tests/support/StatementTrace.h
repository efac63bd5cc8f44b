#pragma once

#include "dac/DacSQLiteWatch.h"

#include <QString>
#include <QStringList>

namespace talvex::test {

// Collects the text of every statement a SQLite connection runs while it lives, with AMarkCommits also
// "<commit>" where a transaction commits; a null connection (another kind of repository) collects nothing.
class TStatementTrace
{
public:
    TStatementTrace(sqlite3* ADb, QStringList& AStatements, bool AMarkCommits = false)
        : FWatch(
              ADb, DacSQLiteWatch::TWhen::Start,
              [&AStatements](const char* ASQL, qint64) { AStatements.append(QString::fromUtf8(ASQL)); },
              AMarkCommits ? DacSQLiteWatch::TCommit([&AStatements] { AStatements.append(QStringLiteral("<commit>")); })
                           : DacSQLiteWatch::TCommit())
    {
    }

private:
    DacSQLiteWatch FWatch;
};

} // namespace talvex::test
