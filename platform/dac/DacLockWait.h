#pragma once
// A bound on how long what runs on a connection waits for a lock that another connection holds. Left alone,
// each database waits as long as it likes: SQLite its busy time (5 s a statement here), the SQLite ODBC driver its
// own (100 s a statement), Firebird without end. While a bound lives, such a wait ends at its deadline with the
// database's own error ("database is locked", "operation was cancelled"): SQLite gives up through a busy handler
// of its own, the SQLite ODBC driver is given the time left as its busy time, and on Firebird whatever still runs
// at the deadline is cancelled. Servers of other kinds wait as they do.
#include <QDeadlineTimer>

#include <memory>

class DacConnection;

class DacLockWaitBound
{
public:
    DacLockWaitBound(DacConnection& AConnection, QDeadlineTimer ADeadline);
    ~DacLockWaitBound();
    DacLockWaitBound(const DacLockWaitBound&) = delete;
    DacLockWaitBound& operator=(const DacLockWaitBound&) = delete;

private:
    struct Watch;
    DacConnection& FConnection;
    QDeadlineTimer FDeadline;
    quint64 FGeneration;
    int FRestoreMs = -1; // the busy time that comes back after (SQLite kinds)
    std::unique_ptr<Watch> FWatch;
};
