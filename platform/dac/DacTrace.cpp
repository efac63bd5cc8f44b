/*
 * Callers stamp and queue lines, and one worker thread appends them to the file in batches. FMutex
 * guards the queue and both flags; FWake rouses the worker, FDrained releases callers waiting in
 * Flush. One process-wide writer sits in a static slot that DacTraceStart fills and DacTraceStop
 * empties.
 */
#include "dac/DacTrace.h"

#include "Exception.h"

#include <QDateTime>
#include <QFile>

DacTraceWriter::DacTraceWriter(const QString& AFileName)
    : FFileName(AFileName), FFile(std::make_unique<QFile>(AFileName))
{
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw Exception(QStringLiteral("Cannot open the trace file %1: %2").arg(AFileName, FFile->errorString()));
    FThread = std::thread([this] { Run(); });
}

DacTraceWriter::~DacTraceWriter()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void DacTraceWriter::Write(const QString& AConnectionName, const QString& AText)
{
    QString text = AText;
    // The pair goes first, so "a\r\nb" becomes "a / b" with a single separator.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(u'\n', QStringLiteral(" / ")).replace(u'\r', u' ');
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + u' '
                   + AConnectionName + QStringLiteral(": ") + text + u'\n';
    {
        std::lock_guard lock(FMutex);
        FQueue.push_back(std::move(line));
    }
    FWake.notify_one();
}

void DacTraceWriter::Flush()
{
    std::unique_lock lock(FMutex);
    FDrained.wait(lock, [this] { return FQueue.empty() && !FWriting; });
}

void DacTraceWriter::Run()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
        std::deque<QString> batch;
        batch.swap(FQueue);
        // Set before unlocking: the queue is already empty while its lines are still unwritten, so
        // Flush has to wait for this flag too.
        FWriting = true;
        lock.unlock();
        for (const QString& line : batch)
            FFile->write(line.toUtf8());
        FFile->flush();
        lock.lock();
        FWriting = false;
        FDrained.notify_all();
        // Lines queued during the write keep the loop going even after FStop, so the destructor's
        // join waits for them.
        if (FStop && FQueue.empty())
            return;
    }
}

namespace {
std::unique_ptr<DacTraceWriter>& TraceSlot()
{
    static std::unique_ptr<DacTraceWriter> writer;
    return writer;
}
} // namespace

DacTraceWriter* DacTrace() { return TraceSlot().get(); }

// The new writer is built before the old one is destroyed, so a failed open leaves the running
// trace in place.
void DacTraceStart(const QString& AFileName) { TraceSlot() = std::make_unique<DacTraceWriter>(AFileName); }

void DacTraceStop() { TraceSlot().reset(); }
