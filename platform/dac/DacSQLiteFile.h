#pragma once
// A plain SQLite handle on a database file, outside the program's connections: for tools that work on a
// repository file straight (the benchmarks' floors copy rows with plain statements and count them). Its
// statements go through DacSQLiteExec and DacSQLiteCursor's kin that take a handle; closed with the object.
#include <QString>

// Makes AFile, when it does not exist yet, an empty file readable and writable by its owner only: SQLite
// would create it readable by every local user, and a database holds password hashes and repositories.
// SQLite takes an empty file for a new database and gives its journals the database file's mode. An
// existing file is left as it is; a name that is no file (empty, ":memory:", a "file:" URI) is ignored, and
// a file that cannot be made (a missing folder, say) is left to the opening to report.
void DacSQLiteCreateOwnerOnly(const QString& AFile);

struct sqlite3;

class DacSQLiteFile
{
public:
    // Opens (or creates, owner-only) AFile for reading and writing; raises DacError when it cannot be opened.
    explicit DacSQLiteFile(const QString& AFile);
    ~DacSQLiteFile();
    DacSQLiteFile(const DacSQLiteFile&) = delete;
    DacSQLiteFile& operator=(const DacSQLiteFile&) = delete;

    sqlite3* Handle() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};
