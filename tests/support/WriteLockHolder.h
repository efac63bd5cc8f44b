#pragma once
// A second client of a SQLite repository file that holds its write lock for a while, as a backup or a sync tool
// does.
#include "dac/DacConnection.h"
#include "dac/DacStatement.h"

#include <QString>

#include <chrono>
#include <future>
#include <thread>

namespace talvex::test {

// Another client of the repository file, in a thread of its own, holding the write lock (BEGIN IMMEDIATE) for
// AHoldMs. Taken tells whether it got the lock: the run may hold it itself at that moment.
class TWriteLockHolder
{
public:
    TWriteLockHolder(const QString& AFile, int AHoldMs)
    {
        std::promise<bool> taken;
        FTaken = taken.get_future();
        FThread = std::thread([AFile, AHoldMs, taken = std::move(taken)]() mutable {
            DacConnection c;
            const auto exec = [&c](const char* ASql) {
                DacStatement s(&c);
                s.SetSQL(QString::fromLatin1(ASql));
                s.ExecSQL();
            };
            try {
                c.Open(DacConnectionDef::FromConnectionString("LOCKER", "Provider=SQLite;Data Source=" + AFile));
                exec("PRAGMA busy_timeout = 0");
                exec("BEGIN IMMEDIATE");
            } catch (const DacError&) {
                taken.set_value(false);
                return;
            }
            taken.set_value(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(AHoldMs));
            exec("ROLLBACK");
        });
        FWasTaken = FTaken.get();
    }
    ~TWriteLockHolder() { FThread.join(); }
    bool Taken() const { return FWasTaken; }

private:
    std::future<bool> FTaken;
    bool FWasTaken = false;
    std::thread FThread;
};

} // namespace talvex::test
