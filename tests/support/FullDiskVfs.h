#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>

namespace talvex::test {

// SQLite's default file layer as a disk without room: while Full is set, every write to a main database file
// fails with SQLITE_FULL, as the platform's layer reports a write the disk has no space for; journals and
// temporary files are written as ever. Registered as the default layer while it lives, so that connections
// opened meanwhile (the Qt driver's as well) use it; they must be closed before it ends.
class TFullDiskVfs
{
public:
    TFullDiskVfs() : FBase(sqlite3_vfs_find(nullptr))
    {
        std::memcpy(&FVfs, FBase, sizeof(FVfs));
        FVfs.zName = "talvex-full-disk";
        FVfs.szOsFile = static_cast<int>(sizeof(TFile)) + FBase->szOsFile;
        FVfs.xOpen = Open;
        FVfs.xDelete = Delete;
        Current() = this;
        sqlite3_vfs_register(&FVfs, 1);
    }
    ~TFullDiskVfs()
    {
        sqlite3_vfs_unregister(&FVfs);
        sqlite3_vfs_register(FBase, 1);
        Current() = nullptr;
    }
    TFullDiskVfs(const TFullDiskVfs&) = delete;
    TFullDiskVfs& operator=(const TFullDiskVfs&) = delete;

    const char* Name() const { return FVfs.zName; }
    void SetFull(bool AFull) { FFull = AFull; }
    // While set, writes to rollback journals fail with SQLITE_FULL too: a disk whose last room went before a
    // writer's journal, so that a write is refused at its statement and nothing reaches the database file (whose
    // pages a journal left behind would otherwise have to be written back before anyone may read it).
    void SetJournalFull(bool AFull) { FJournalFull = AFull; }
    // Full until one write was refused, then with room again: as a disk that someone frees right after.
    void RefuseNextWrite()
    {
        FOnce = true;
        FFull = true;
    }
    // Whether a write was refused since RefuseNextWrite.
    bool Refused() const { return !FFull && !FOnce; }
    // A disk with ABytes of room left (negative: room without end): a write that makes a database file or its journal
    // longer takes what it adds from the room, and fails with SQLITE_FULL where that is not left; a file made shorter
    // or deleted (a journal at the end of its transaction) gives its bytes back. Temporary files lie elsewhere (the
    // system's temporary folder) and take none of it.
    void SetRoom(long long ABytes) { FRoom = ABytes; }

private:
    struct TFile
    {
        sqlite3_file Base;
        sqlite3_file* Real;
        bool MainDb;
        bool Journal;
    };

    static TFullDiskVfs*& Current()
    {
        static TFullDiskVfs* current = nullptr;
        return current;
    }
    static sqlite3_file* Real(sqlite3_file* AFile) { return reinterpret_cast<TFile*>(AFile)->Real; }

    static int Open(sqlite3_vfs*, sqlite3_filename AName, sqlite3_file* AFile, int AFlags, int* AOutFlags)
    {
        auto* f = reinterpret_cast<TFile*>(AFile);
        f->Base.pMethods = nullptr;
        f->Real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->MainDb = (AFlags & SQLITE_OPEN_MAIN_DB) != 0;
        f->Journal = (AFlags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
        sqlite3_vfs* base = Current()->FBase;
        const int rc = base->xOpen(base, AName, f->Real, AFlags, AOutFlags);
        // Where the layer below left methods (even on a failure), its file is closed through ours.
        if (f->Real->pMethods)
            f->Base.pMethods = &Methods();
        return rc;
    }

    static sqlite3_int64 SizeOf(sqlite3_file* AFile)
    {
        sqlite3_int64 size = 0;
        return Real(AFile)->pMethods->xFileSize(Real(AFile), &size) == SQLITE_OK ? size : 0;
    }
    // Whether the room takes AGrowth bytes (taking them).
    static bool Take(sqlite3_int64 AGrowth)
    {
        if (AGrowth <= 0 || Current()->FRoom < 0)
            return true;
        if (AGrowth > Current()->FRoom)
            return false;
        Current()->FRoom -= AGrowth;
        return true;
    }
    static void GiveBack(sqlite3_int64 ABytes)
    {
        if (ABytes > 0 && Current()->FRoom >= 0)
            Current()->FRoom += ABytes;
    }
    static int Delete(sqlite3_vfs*, const char* AName, int ASyncDir)
    {
        sqlite3_vfs* base = Current()->FBase;
        sqlite3_int64 size = 0;
        if (Current()->FRoom >= 0) {
            struct stat st;
            if (::stat(AName, &st) == 0)
                size = st.st_size;
        }
        const int rc = base->xDelete(base, AName, ASyncDir);
        if (rc == SQLITE_OK)
            GiveBack(size);
        return rc;
    }

    static const sqlite3_io_methods& Methods()
    {
        static const sqlite3_io_methods methods = {
            3,
            [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
            [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); },
            [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                const TFile* file = reinterpret_cast<TFile*>(f);
                if (file->MainDb && Current()->FFull) {
                    if (Current()->FOnce.exchange(false))
                        Current()->FFull = false;
                    return SQLITE_FULL;
                }
                if (file->Journal && Current()->FJournalFull)
                    return SQLITE_FULL;
                if ((file->MainDb || file->Journal) && !Take(o + n - SizeOf(f)))
                    return SQLITE_FULL;
                return Real(f)->pMethods->xWrite(Real(f), b, n, o);
            },
            [](sqlite3_file* f, sqlite3_int64 s) {
                const TFile* file = reinterpret_cast<TFile*>(f);
                const sqlite3_int64 before = SizeOf(f);
                const int rc = Real(f)->pMethods->xTruncate(Real(f), s);
                if (rc == SQLITE_OK && (file->MainDb || file->Journal))
                    GiveBack(before - s);
                return rc;
            },
            [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); },
            [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); },
            [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); },
            [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); },
            [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); },
            [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); },
            [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
            [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
            [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
                return Real(f)->pMethods->xShmMap(Real(f), r, s, e, p);
            },
            [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); },
            [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
            [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); },
            [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                return Real(f)->pMethods->xFetch(Real(f), o, n, p);
            },
            [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
        };
        return methods;
    }

    sqlite3_vfs* FBase;
    sqlite3_vfs FVfs;
    std::atomic<bool> FFull = false;
    std::atomic<bool> FJournalFull = false;
    std::atomic<bool> FOnce = false;
    std::atomic<long long> FRoom = -1;
};

} // namespace talvex::test
