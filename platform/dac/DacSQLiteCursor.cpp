#include "dac/DacSQLiteCursor.h"

#include <QSqlDriver>

#include <sqlite3.h>

sqlite3* DacSQLiteCursor::Handle(DacConnection& AConnection)
{
    if (!AConnection.Connected() || AConnection.Definition().QtDriver != u"QSQLITE")
        return nullptr;
    const QVariant h = AConnection.Database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

DacSQLiteCursor::DacSQLiteCursor(DacConnection& AConnection, const QString& ASQL) : FDb(Handle(AConnection)), FSQL(ASQL)
{
    if (!FDb)
        throw DacError(QStringLiteral("No open SQLite connection for: ") + ASQL);
    const QByteArray sql = ASQL.toUtf8();
    if (sqlite3_prepare_v2(FDb, sql.constData(), static_cast<int>(sql.size()), &FStmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(FDb));
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw DacError(msg);
    }
    AConnection.Trace(QStringLiteral("Prepare cursor: ") + ASQL);
}

DacSQLiteCursor::~DacSQLiteCursor()
{
    sqlite3_finalize(FStmt);
}

void DacSQLiteCursor::BindNull(int AIndex)
{
    sqlite3_bind_null(FStmt, AIndex);
}

void DacSQLiteCursor::BindInt64(int AIndex, qint64 AValue)
{
    sqlite3_bind_int64(FStmt, AIndex, AValue);
}

void DacSQLiteCursor::BindText(int AIndex, const QString& AText)
{
    if (AText.isNull()) {
        sqlite3_bind_null(FStmt, AIndex);
        return;
    }
    const QByteArray t = AText.toUtf8();
    sqlite3_bind_text(FStmt, AIndex, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

bool DacSQLiteCursor::Next()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString msg = QString::fromUtf8(sqlite3_errmsg(FDb));
    sqlite3_reset(FStmt);
    throw DacError(msg);
}

void DacSQLiteCursor::Reset()
{
    sqlite3_reset(FStmt);
}

int DacSQLiteCursor::ColumnCount() const
{
    return sqlite3_column_count(FStmt);
}

bool DacSQLiteCursor::IsNull(int AColumn) const
{
    return sqlite3_column_type(FStmt, AColumn) == SQLITE_NULL;
}

qint64 DacSQLiteCursor::Int64(int AColumn) const
{
    return sqlite3_column_int64(FStmt, AColumn);
}

QByteArrayView DacSQLiteCursor::Utf8(int AColumn) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AColumn));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(FStmt, AColumn));
}

QString DacSQLiteCursor::Str(int AColumn) const
{
    if (IsNull(AColumn))
        return {};
    const QByteArrayView t = Utf8(AColumn);
    // An empty text stays distinct from null.
    return t.isEmpty() ? QStringLiteral("") : QString::fromUtf8(t);
}
