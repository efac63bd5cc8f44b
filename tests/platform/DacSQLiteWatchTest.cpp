#include "dac/DacSQLiteWatch.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

struct MemoryDb
{
    sqlite3* Db = nullptr;
    MemoryDb() { sqlite3_open(":memory:", &Db); }
    ~MemoryDb() { sqlite3_close_v2(Db); }
};

} // namespace

// Each statement is seen as it starts with its text, or as it ends with its time; each commit when asked for;
// nothing after the watch ends, and nothing on a null handle.
TEST(DacSQLiteWatch, StatementsAsTheyStartOrEndAndCommits)
{
    MemoryDb m;
    QStringList seen;
    {
        DacSQLiteWatch w(
            m.Db, DacSQLiteWatch::TWhen::Start,
            [&](const char* ASQL, qint64 ANs) { seen << QString::fromUtf8(ASQL) + QStringLiteral(" %1").arg(ANs); },
            [&] { seen << QStringLiteral("<commit>"); });
        DacSQLiteExec(m.Db, QStringLiteral("CREATE TABLE T (A); BEGIN; INSERT INTO T VALUES (1); COMMIT"));
    }
    EXPECT_EQ(seen.join(u'|').toStdString(),
              "CREATE TABLE T (A); -1|<commit>|BEGIN; -1|INSERT INTO T VALUES (1); -1|COMMIT -1|<commit>");
    seen.clear();
    {
        DacSQLiteWatch w(m.Db, DacSQLiteWatch::TWhen::End, [&](const char* ASQL, qint64 ANs) {
            seen << QString::fromUtf8(ASQL) + (ANs >= 0 ? QStringLiteral(" timed") : QStringLiteral(" untimed"));
        });
        DacSQLiteExec(m.Db, QStringLiteral("INSERT INTO T VALUES (2)"));
    }
    DacSQLiteExec(m.Db, QStringLiteral("INSERT INTO T VALUES (3)"));
    EXPECT_EQ(seen.join(u'|').toStdString(), "INSERT INTO T VALUES (2) timed");
    DacSQLiteWatch none(nullptr, DacSQLiteWatch::TWhen::Start, [&](const char*, qint64) { seen << QString(); });
    EXPECT_EQ(seen.size(), 1);
}

// A cursor on a bare handle reads and binds as one on a connection; a null handle or a bad statement raise.
TEST(DacSQLiteCursor, OnAHandleReadsAndRaises)
{
    MemoryDb m;
    DacSQLiteExec(m.Db, QStringLiteral("CREATE TABLE T (A, B); INSERT INTO T VALUES (1, 'x'), (2, NULL)"));
    DacSQLiteCursor c(m.Db, QStringLiteral("SELECT A, B FROM T WHERE A >= ?1 ORDER BY A"));
    c.BindInt64(1, 1);
    QStringList rows;
    while (c.Next())
        rows << QString::number(c.Int64(0)) + (c.IsNull(1) ? QStringLiteral("-") : c.Str(1));
    EXPECT_EQ(rows.join(u',').toStdString(), "1x,2-");
    EXPECT_THROW(DacSQLiteCursor(nullptr, QStringLiteral("SELECT 1")), DacError);
    EXPECT_THROW(DacSQLiteCursor(m.Db, QStringLiteral("SELECT FROM")), DacError);
}
