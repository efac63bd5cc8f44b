#pragma once
// The pages of a long write transaction on a SQLite file handed to the file before the commit, with the disk's
// flush of them started on a thread of its own: SQLite writes its dirty pages as it does when its cache is
// full (its journal synced on the disk first, the file locked against readers until the transaction ends), and
// the disk writes them while the caller goes on, so that the commit has only the pages since the last
// hand-over to write and wait for. A rollback takes the pages written back from the journal as after any such
// write; the commit's own sync is still what makes the transaction durable.
//
// The flushing thread syncs a handle of the file opened through SQLite's own file layer, never a descriptor of
// its own: closing any descriptor of a file drops every lock this process holds on it (the locks of the
// repository's connections with them), and only that layer knows to keep the descriptor until they are gone.

#include <condition_variable>
#include <mutex>
#include <thread>

class DacConnection;
struct sqlite3;
struct sqlite3_file;

class DacSQLitePageHandOver
{
public:
    // For the main database of ADb, a file; nothing is flushed ahead for an in-memory or temporary database.
    explicit DacSQLitePageHandOver(sqlite3* ADb);
    // For the main database of AConnection's SQLite handle; what fails is told to the connection as its own
    // statements' errors are (an error that ended its transaction is then the reason the transaction is lost).
    explicit DacSQLitePageHandOver(DacConnection& AConnection);
    // Stops and joins the flushing thread (its flush, if one runs, finished) and closes its handle.
    ~DacSQLitePageHandOver();
    DacSQLitePageHandOver(const DacSQLitePageHandOver&) = delete;
    DacSQLitePageHandOver& operator=(const DacSQLitePageHandOver&) = delete;

    // Writes the connection's dirty pages to the file (pages another connection's reader holds back stay for
    // the commit, as they would have) and wakes the flushing thread; raises DacError when SQLite fails.
    void Send();
    // Whether a thread flushes the pages sent (a file of the platform's file layer was opened).
    bool Flushes() const { return FFile != nullptr; }

private:
    void Flush();

    sqlite3* FDb;
    DacConnection* FConnection = nullptr;
    sqlite3_file* FFile = nullptr;
    std::thread FFlusher;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FPending = false;
    bool FStop = false;
};
