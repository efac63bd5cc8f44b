#pragma once
// A plain SQLite handle on a database file, outside the program's connections: for tools that work on a
// repository file straight (the benchmarks' floors copy rows with plain statements and count them). Its
// statements go through DacSQLiteExec and DacSQLiteCursor's kin that take a handle; closed with the object.
#include <QString>

struct sqlite3;

class DacSQLiteFile
{
public:
    // Opens (or creates) AFile for reading and writing; raises DacError when it cannot be opened.
    explicit DacSQLiteFile(const QString& AFile);
    ~DacSQLiteFile();
    DacSQLiteFile(const DacSQLiteFile&) = delete;
    DacSQLiteFile& operator=(const DacSQLiteFile&) = delete;

    sqlite3* Handle() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};
