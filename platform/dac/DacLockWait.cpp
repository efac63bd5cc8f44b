#include "dac/DacLockWait.h"

#include "dac/DacConnection.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacFirebird.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The SQLite ODBC driver's busy time where the connection string sets none.
constexpr int OdbcSQLiteBusyMs = 100000;

sqlite3* SQLiteHandle(const QSqlDatabase& ADb)
{
    const QVariant h = ADb.driver() ? ADb.driver()->handle() : QVariant();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.constData())
                                                                   : nullptr;
}

// SQLite's busy handler while a bound lives: it waits in short steps and gives up at the deadline.
int GiveUpAtDeadline(void* ADeadline, int)
{
    const qint64 left = static_cast<const QDeadlineTimer*>(ADeadline)->remainingTime();
    if (left == 0)
        return 0;
    QThread::msleep(static_cast<unsigned long>(left < 0 ? 10 : qMin<qint64>(left, 10)));
    return 1;
}

bool OdbcSQLite(DacConnection& AConnection)
{
    return AConnection.Definition().QtDriver == u"QODBC" && AConnection.IsSQLite();
}

void SetOdbcBusyMs(DacConnection& AConnection, qint64 AMs)
{
    QSqlQuery q(AConnection.Database());
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(AMs));
}

} // namespace

// On Firebird: a thread that cancels what the attachment runs once the deadline has passed, and again every few
// milliseconds until the bound ends. A cancel finds nothing to cancel between two statements (the server forgets
// it), and a bound may begin past its deadline: one cancel alone would leave the next statement waiting without end.
struct DacLockWaitBound::Watch
{
    Watch(const QSqlDatabase& ADb, QDeadlineTimer ADeadline)
        : Canceller(ADb), Thread([this, ADeadline] {
              std::unique_lock lock(Mutex);
              const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ADeadline.remainingTime());
              if (Wake.wait_until(lock, until, [this] { return Stop; }))
                  return;
              do
                  Canceller.Cancel();
              while (!Wake.wait_for(lock, std::chrono::milliseconds(CancelAgainMs), [this] { return Stop; }));
          })
    {
    }
    ~Watch()
    {
        {
            std::lock_guard lock(Mutex);
            Stop = true;
        }
        Wake.notify_all();
        Thread.join();
    }
    static constexpr int CancelAgainMs = 20;
    dacfb::AttachmentCanceller Canceller;
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Stop = false;
    std::thread Thread;
};

DacLockWaitBound::DacLockWaitBound(DacConnection& AConnection, QDeadlineTimer ADeadline, const QStringList& ATables)
    : FConnection(AConnection), FDeadline(ADeadline), FGeneration(AConnection.Generation())
{
    if (!AConnection.Connected() || FDeadline.isForever())
        return;
    const QSqlDatabase db = AConnection.Database();
    if (sqlite3* h = SQLiteHandle(db)) {
        QSqlQuery q(db);
        FRestoreMs = q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next() ? q.value(0).toInt() : 0;
        sqlite3_busy_handler(h, &GiveUpAtDeadline, &FDeadline);
    } else if (AConnection.IsFirebird()) {
        if (!ATables.isEmpty())
            FReservation = std::make_unique<dacfb::TableReservation>(
                db, ATables, int((FDeadline.remainingTime() + 999) / 1000));
        FWatch = std::make_unique<Watch>(db, FDeadline);
    } else if (OdbcSQLite(AConnection)) {
        const QString own =
            DacConnectionItemValue(DacParseConnectionString(AConnection.Definition().QtDatabaseName), QStringLiteral("Timeout"));
        bool ok = false;
        FRestoreMs = own.toInt(&ok);
        if (!ok)
            FRestoreMs = OdbcSQLiteBusyMs;
        // Once SQLite gives up, the driver waits its own busy time again on its own, whatever SQLite was told: SQLite
        // is given only what the bound leaves beyond that, so that both waits together end at the deadline. (A bound
        // shorter than the driver's own time cannot be held: the driver's wait comes on top of it.)
        SetOdbcBusyMs(AConnection, qMax<qint64>(0, FDeadline.remainingTime() - FRestoreMs));
    }
}

DacLockWaitBound::~DacLockWaitBound()
{
    FWatch.reset();
    FReservation.reset();
    // A connection opened anew meanwhile has the busy time of its own already.
    if (FRestoreMs < 0 || !FConnection.Connected() || FConnection.Generation() != FGeneration)
        return;
    const QSqlDatabase db = FConnection.Database();
    if (sqlite3* h = SQLiteHandle(db))
        sqlite3_busy_timeout(h, FRestoreMs);
    else
        SetOdbcBusyMs(FConnection, FRestoreMs);
}

bool DacLockWaitBound::IsEndOfWait(const DacConnection& AConnection, const QString& AError)
{
    const auto has = [&](const char* AWords) { return AError.contains(QLatin1String(AWords), Qt::CaseInsensitive); };
    if (AConnection.IsFirebird())
        return has("operation was cancelled") || has("lock conflict") || has("lock time-out") || has("deadlock") ||
               has("update conflicts with concurrent update");
    if (AConnection.IsSQLite())
        return has("database is locked") || has("database table is locked");
    return false;
}
