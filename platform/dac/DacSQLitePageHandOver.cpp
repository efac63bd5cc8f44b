#include "dac/DacSQLitePageHandOver.h"

#include "dac/DacConnection.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include <QString>

#include <sqlite3.h>

#include <cstring>

DacSQLitePageHandOver::DacSQLitePageHandOver(sqlite3* ADb) : FDb(ADb)
{
    const char* name = sqlite3_db_filename(ADb, "main");
    sqlite3_vfs* vfs = nullptr;
    if (!name || !*name || sqlite3_file_control(ADb, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs)
        return;
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (!file)
        return;
    std::memset(file, 0, static_cast<size_t>(vfs->szOsFile));
    int flags = 0;
    // Read-only, as the main database: the file layer counts it among the file's handles, so that closing it
    // waits while a connection of this process holds a lock on the file.
    if (vfs->xOpen(vfs, name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) != SQLITE_OK) {
        if (file->pMethods)
            file->pMethods->xClose(file);
        sqlite3_free(file);
        return;
    }
    FFile = file;
    FFlusher = std::thread([this] { Flush(); });
}

DacSQLitePageHandOver::DacSQLitePageHandOver(DacConnection& AConnection)
    : DacSQLitePageHandOver(DacSQLiteCursor::Handle(AConnection))
{
    FConnection = &AConnection;
}

DacSQLitePageHandOver::~DacSQLitePageHandOver()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    if (FFlusher.joinable())
        FFlusher.join();
    if (FFile) {
        FFile->pMethods->xClose(FFile);
        sqlite3_free(FFile);
    }
}

void DacSQLitePageHandOver::Send()
{
    // SQLITE_BUSY: a reader of another connection holds some pages back; they go with the commit.
    const int rc = sqlite3_db_cacheflush(FDb);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        const QString error = DacSQLiteErrorText(FDb, rc);
        if (FConnection)
            FConnection->NoteError(error);
        throw DacError(error);
    }
    if (!FFile)
        return;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FPending = true;
    }
    FWake.notify_one();
}

void DacSQLitePageHandOver::Flush()
{
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FPending || FStop; });
        if (FStop)
            return;
        FPending = false;
        lock.unlock();
        // Only a head start: a failure here leaves the pages to the commit's own sync, which reports it.
        FFile->pMethods->xSync(FFile, SQLITE_SYNC_NORMAL);
        lock.lock();
    }
}
