#pragma once
// The flat-file trace of database traffic: connects, statements with their parameter values, row
// counts, transactions and errors, one line each, written by a thread of its own so that tracing does not
// slow the user-interface thread. Passwords never reach it: connection strings are traced stripped.
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QFile;

class DacTraceWriter
{
public:
    // Opens (appending to) AFileName; raises Exception when it cannot be opened.
    explicit DacTraceWriter(const QString& AFileName);
    // Writes every queued line before it returns.
    ~DacTraceWriter();
    DacTraceWriter(const DacTraceWriter&) = delete;
    DacTraceWriter& operator=(const DacTraceWriter&) = delete;

    const QString& FileName() const { return FFileName; }
    // Queues "<time> <AConnectionName>: <AText>" (line breaks in AText become " / ").
    void Write(const QString& AConnectionName, const QString& AText);
    // Returns when every line queued so far is in the file.
    void Flush();

private:
    void Run();

    QString FFileName;
    std::unique_ptr<QFile> FFile;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDrained;
    std::deque<QString> FQueue;
    bool FWriting = false;
    bool FStop = false;
    std::thread FThread;
};

// The process's trace: none until switched on. Connections whose definition asks for the flat-file
// monitor write through it.
DacTraceWriter* DacTrace();
void DacTraceStart(const QString& AFileName);
void DacTraceStop();
