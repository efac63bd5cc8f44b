#include "dac/DacSQLiteKeptRows.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

QString Rows(sqlite3* ADb, const char* ASql)
{
    sqlite3_stmt* st = nullptr;
    const int prepared = sqlite3_prepare_v2(ADb, ASql, -1, &st, nullptr);
    if (prepared != SQLITE_OK)
        return QStringLiteral("prepare: ") + DacSQLiteErrorText(ADb, prepared);
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return rows.join(u' ');
}

} // namespace

// Values of every storage class, kept from the calls of one statement, are written later as they were: a blob
// stays a blob beside the text of its bytes, a number stays a number, null stays null; only the rows asked for.
TEST(DacSQLiteKeptRows, KeptValuesAreWrittenWithTheirStorageClassesInTheOrderKept)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    DacSQLiteKeptRows kept;
    {
        DacSQLiteFunction keep(
            db, QStringLiteral("keep"), 3,
            [&kept](const DacSQLiteArgs& A, DacSQLiteResult& R) {
                if (A.Int(0) != 0 && !kept.Keep(A, 1, 2))
                    return R.SetNoMemory();
                R.SetInt64(1);
            },
            false);
        DacSQLiteExec(db,
                      QStringLiteral("CREATE TABLE s (k, a, b); INSERT INTO s VALUES (1, 'x', x'78'), (0, 'no', 1), "
                                     "(1, 2.5, NULL), (1, 7, 'ä')"));
        EXPECT_EQ(Rows(db, "SELECT COUNT(keep(k, a, b)) FROM s ORDER BY rowid"), QStringLiteral("4"));
    }
    EXPECT_EQ(kept.Count(), 3u);
    DacSQLiteExec(db, QStringLiteral("CREATE TABLE t (a, b)"));
    kept.InsertInto(db, QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
    EXPECT_EQ(
        Rows(db, "SELECT typeof(a) || ':' || a || '/' || typeof(b) || ':' || COALESCE(b, '-') FROM t ORDER BY rowid"),
        QStringLiteral("text:x/blob:x real:2.5/null:- integer:7/text:ä"));
    sqlite3_close_v2(db);
}

// A row the insert refuses leaves none of the kept rows written and raises the error.
TEST(DacSQLiteKeptRows, ARefusedRowWritesNoneAndRaises)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    DacSQLiteKeptRows kept;
    {
        DacSQLiteFunction keep(
            db, QStringLiteral("keep"), 1, [&kept](const DacSQLiteArgs& A, DacSQLiteResult&) { kept.Keep(A, 0, 1); },
            false);
        DacSQLiteExec(db, QStringLiteral("SELECT keep(1), keep(2), keep(1)"));
    }
    DacSQLiteExec(db, QStringLiteral("CREATE TABLE t (a PRIMARY KEY)"));
    EXPECT_THROW(kept.InsertInto(db, QStringLiteral("INSERT INTO t VALUES (?1)")), DacError);
    EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM t"), QStringLiteral("0"));
    EXPECT_FALSE(DacSQLiteInTransaction(db));
    EXPECT_THROW(kept.InsertInto(db, QStringLiteral("INSERT INTO nowhere VALUES (?1)")), DacError);
    sqlite3_close_v2(db);
}
