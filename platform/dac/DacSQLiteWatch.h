#pragma once
// What a SQLite connection runs, watched for tests and benchmarks: the text of each statement as it starts,
// or as it ends with the time it took, and each commit, for as long as the object lives. A connection has one
// watch at a time (a second one replaces the first until it ends).
#include <QtGlobal>

#include <functional>

struct sqlite3;

class DacSQLiteWatch
{
public:
    // ASQL is the statement's text as prepared (a trigger's run is named by a comment), valid for the call.
    using TStatement = std::function<void(const char* ASQL, qint64 ANanoseconds)>;
    using TCommit = std::function<void()>;
    enum class TWhen { Start, End };

    // AOnStatement is called as each statement starts (ANanoseconds -1) or ends (its time); AOnCommit, when
    // given, as each transaction commits. A null handle (another kind of connection) watches nothing.
    DacSQLiteWatch(sqlite3* ADb, TWhen AWhen, TStatement AOnStatement, TCommit AOnCommit = {});
    ~DacSQLiteWatch();
    DacSQLiteWatch(const DacSQLiteWatch&) = delete;
    DacSQLiteWatch& operator=(const DacSQLiteWatch&) = delete;

private:
    sqlite3* FDb;
    TStatement FOnStatement;
    TCommit FOnCommit;
};
