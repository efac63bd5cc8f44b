/*
 * Runs the query class through two drivers on a table of a thousand numbered rows, covering
 * fetching in portions, the grid model on top, field types and what closes an open query. SetUp
 * connects, fills the table through short-lived queries and leaves FQry with connection and
 * statement but closed, so each test opens it when it is ready. Changing the statement or the
 * record limit closes the query, and it has to be opened again before rows can be read.
 */
#include "kwADx.h"

#include "db/DataSetTableModel.h"
#include "db/DataSource.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using talvex::test::ConnectionStringFor;
using talvex::test::Driver;

// Must exceed the default rowset size; otherwise the first fetch would bring the whole table and
// the tests of partial fetching could not hold.
constexpr int kRows = 1000;

// A table of kRows numbered rows, reached through the driver under test.
class ADxQueryOnDriver : public ::testing::TestWithParam<Driver>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FCon.SetDirectADOConnectionString(ConnectionStringFor(GetParam(), FDir.filePath("q.db")));
        FCon.SetConnectionName("QUERYTEST");
        FCon.Open();
        Exec("CREATE TABLE T (N INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), CREATED DATE)");
        // The recursive part adds 1 while X is below kRows, so it yields exactly 1 to 1000. The
        // names are "row 1" to "row 1000", and the shared date is a leap day.
        Exec(QStringLiteral("INSERT INTO T (N, NAME, CREATED) WITH RECURSIVE S(X) AS (SELECT 1 UNION ALL SELECT X + 1 "
                            "FROM S WHERE X < %1) SELECT X, 'row ' || X, '2024-02-29' FROM S")
                 .arg(kRows));
        FQry.SetConnection(&FCon);
        FQry.SetSQLText("SELECT N, NAME, CREATED FROM T ORDER BY N");
    }

    // Uses a query object of its own, so statement, cursor and open state of FQry are not
    // disturbed.
    void Exec(const QString& sql)
    {
        TADxQueryKW q;
        q.SetConnection(&FCon);
        q.SetSQLText(sql);
        q.ExecSQL();
    }

    // Members are destroyed in reverse order: the query goes first, then the connection it points
    // to, and last the directory with the database file.
    QTemporaryDir FDir;
    TADxConnectionKW FCon{"dbQuery"};
    TADxQueryKW FQry;
};

TEST_P(ADxQueryOnDriver, OpensWithTheFirstRowsAndFetchesTheRestWhenTheCursorGetsThere)
{
    FQry.Open();
    EXPECT_EQ(FQry.RecordCount(), FQry.RowsetSize()) << "only the first rows are fetched at open";
    EXPECT_EQ(FQry.RecNo(), 1);
    int seen = 0;
    qint64 sum = 0;
    for (FQry.First(); !FQry.Eof(); FQry.Next()) {
        ++seen;
        sum += FQry.FieldByName("N").AsInteger();
    }
    EXPECT_EQ(seen, kRows);
    // For 1000 rows this is 500500. Together with the count it reveals a row skipped at a chunk
    // border and another read twice, which the count alone would miss.
    EXPECT_EQ(sum, qint64(kRows) * (kRows + 1) / 2);
    EXPECT_EQ(FQry.RecordCount(), kRows);

    FQry.SetMaxRecords(120);
    EXPECT_FALSE(FQry.Active()) << "a new limit closes the query";
    FQry.Open();
    FQry.Last();
    EXPECT_EQ(FQry.RecordCount(), 120);
    EXPECT_EQ(FQry.FieldByName("NAME").AsString(), "row 120");

    // Zero lifts the limit of 120, so the next open can deliver the full table again.
    FQry.SetMaxRecords(0);
    FQry.SetRowsetSize(0);
    FQry.Open();
    EXPECT_EQ(FQry.RecordCount(), kRows) << "rowset size 0 fetches everything at open";
}

TEST_P(ADxQueryOnDriver, GridShowsTheResultChunkByChunk)
{
    FQry.Open();
    db::DataSource source(&FQry);
    db::DataSetTableModel model;
    model.SetDataSource(&source);
    EXPECT_LT(model.rowCount(), kRows);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "row 1");
    // The model offers only what has been fetched so far; each fetchMore call brings further rows
    // until canFetchMore says there are none.
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.data(model.index(kRows - 1, 0)).toString(), QString::number(kRows));
}

TEST_P(ADxQueryOnDriver, FieldsTakeTheResultColumnTypes)
{
    // The window count is taken after the WHERE clause, so with N = 7 it is 1 and not 1000. Being
    // computed, the column has no declared type to derive a field type from.
    FQry.SetSQLText("SELECT N, NAME, CREATED, COUNT(*) OVER () AS C FROM T WHERE N = :N");
    FQry.ParamByName("N").Value = 7;
    FQry.Open();
    ASSERT_EQ(FQry.FieldCount(), 4);
    EXPECT_EQ(FQry.FieldByName("N").DataType(), TFieldType::ftInteger);
    EXPECT_EQ(FQry.FieldByName("NAME").DataType(), TFieldType::ftString);
    EXPECT_EQ(FQry.FieldByName("CREATED").AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(FQry.FieldValue(3).toInt(), 1);
    if (GetParam() == Driver::SQLite) {
        EXPECT_EQ(FQry.FieldByName("NAME").Size(), 30);
        EXPECT_EQ(FQry.Column(2).TypeName, "DATE");
        EXPECT_EQ(FQry.FieldByName("CREATED").DataType(), TFieldType::ftDate);
        EXPECT_EQ(FQry.FieldByName("C").DataType(), TFieldType::ftVariant) << "no declared type";
    }
    FQry.Close();
    EXPECT_EQ(FQry.FieldCount(), 0);
    EXPECT_THROW(FQry.FieldValue(0), DacError);
}

TEST_P(ADxQueryOnDriver, StatementChangesCloseTheQueryAndAnOpenCursorDoesNotBlockWrites)
{
    FQry.Open();
    FQry.SetSQLText("SELECT N FROM T WHERE N > 990");
    EXPECT_FALSE(FQry.Active());
    FQry.SetSQLText("SELECT N FROM T ORDER BY N");
    FQry.Open();
    // FQry is open with rows still unfetched at this point, and the delete and its commit on the
    // same connection must succeed regardless.
    FCon.BeginTrans();
    Exec("DELETE FROM T WHERE N = 1");
    EXPECT_NO_THROW(FCon.CommitTrans());
    FQry.Refresh();
    EXPECT_EQ(FQry.FieldByName("N").AsInteger(), 2) << "refresh re-reads the rows";
    FQry.Last();
    EXPECT_EQ(FQry.RecordCount(), kRows - 1);
    // Row 1 is gone already but lies outside the condition, so rows 11 to 1000 are deleted: 990,
    // which is kRows - 10.
    FQry.SetSQLText("DELETE FROM T WHERE N > 10");
    EXPECT_EQ(FQry.ExecSQL(), kRows - 10);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ADxQueryOnDriver, ::testing::Values(Driver::SQLite, Driver::ODBC));

} // namespace
