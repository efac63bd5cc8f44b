/*
 * Opens a database file on a handle of its own, after making a missing file with owner-only
 * permissions so that SQLite finds it already there.
 */
#include "dac/DacSQLiteFile.h"

#include "dac/DacConnection.h"
#include "dac/DacSQLiteFunction.h"

#include <QFile>

#include <sqlite3.h>

void DacSQLiteCreateOwnerOnly(const QString& AFile)
{
    if (AFile.isEmpty() || AFile == u":memory:" || AFile.startsWith(u"file:"))
        return;
    QFile f(AFile);
    // NewOnly: a file made meanwhile by someone else is not taken over.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        f.close();
}

DacSQLiteFile::DacSQLiteFile(const QString& AFile)
{
    DacSQLiteCreateOwnerOnly(AFile);
    const int rc = sqlite3_open(AFile.toUtf8().constData(), &FDb);
    // SQLite usually hands out a handle even when opening fails. It holds the error text, so the
    // text is read first and the handle closed after.
    if (rc != SQLITE_OK) {
        const QString error = DacSQLiteErrorText(FDb, rc);
        sqlite3_close(FDb);
        FDb = nullptr;
        throw DacError(QStringLiteral("Cannot open the database file ") + AFile + QStringLiteral(": ") + error);
    }
}

DacSQLiteFile::~DacSQLiteFile()
{
    sqlite3_close_v2(FDb);
}
