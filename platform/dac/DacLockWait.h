#pragma once
// A bound on how long what runs on a connection waits for a lock that another connection holds. Left alone,
// each database waits as long as it likes: SQLite its busy time (5 s a statement here), the SQLite ODBC driver its
// own (100 s a statement) after SQLite's, Firebird without end. While a bound lives, such a wait ends at its
// deadline with the database's own error ("database is locked", "operation was cancelled"): SQLite gives up through
// a busy handler of its own; through the SQLite ODBC driver SQLite waits what the deadline leaves beyond the
// driver's own busy time, which the driver then adds (a deadline nearer than that time ends that much later); on
// Firebird whatever runs from the deadline on is cancelled, over and over until the bound ends, so that a bound
// begun past its deadline fails its statement at once. A wait for a table that another attachment reserved
// (RESERVING ... FOR PROTECTED WRITE) is one that Firebird ends neither by a cancel nor ever on its own: the tables
// named to the bound are reserved for shared write on the connection's attachment while the bound lives, waiting
// for such a holder no longer than the deadline (in whole seconds, at least one, Firebird's own lock timeout), so that
// no other attachment reserves them meanwhile; where the holder lasts, the bound raises the server's "lock time-out".
// Servers of other kinds wait as they do.
#include <QDeadlineTimer>
#include <QStringList>

#include <memory>

class DacConnection;
namespace dacfb {
class TableReservation;
}

class DacLockWaitBound
{
public:
    // ATables: the tables the bounded work writes (see above; only Firebird reserves them).
    DacLockWaitBound(DacConnection& AConnection, QDeadlineTimer ADeadline, const QStringList& ATables = {});
    ~DacLockWaitBound();
    DacLockWaitBound(const DacLockWaitBound&) = delete;
    DacLockWaitBound& operator=(const DacLockWaitBound&) = delete;

    // Whether AError, raised on AConnection, is how a bounded wait for another connection's lock ends there (a wait
    // that met its deadline, or another connection's change met in the wait), not a refusal of another kind.
    static bool IsEndOfWait(const DacConnection& AConnection, const QString& AError);

private:
    struct Watch;
    DacConnection& FConnection;
    QDeadlineTimer FDeadline;
    quint64 FGeneration;
    int FRestoreMs = -1; // the busy time that comes back after (SQLite kinds)
    std::unique_ptr<dacfb::TableReservation> FReservation;
    std::unique_ptr<Watch> FWatch;
};
