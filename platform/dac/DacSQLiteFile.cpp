#include "dac/DacSQLiteFile.h"

#include "dac/DacConnection.h"
#include "dac/DacSQLiteFunction.h"

#include <sqlite3.h>

DacSQLiteFile::DacSQLiteFile(const QString& AFile)
{
    if (sqlite3_open(AFile.toUtf8().constData(), &FDb) != SQLITE_OK) {
        const QString error = FDb ? DacSQLiteErrorText(FDb) : QStringLiteral("out of memory");
        sqlite3_close(FDb);
        FDb = nullptr;
        throw DacError(QStringLiteral("Cannot open the database file ") + AFile + QStringLiteral(": ") + error);
    }
}

DacSQLiteFile::~DacSQLiteFile()
{
    sqlite3_close_v2(FDb);
}
