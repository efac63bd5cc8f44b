/*
 * Runs the query class against one table of 1000 rows, once through SQLite and once through ODBC:
 * fetching in chunks, field types, status counts, writing edits back, conflicts with another
 * writer and cached updates. The fixture builds the table in a temporary database and leaves FQry
 * connected but closed, so that a test can still change its text, limit or lock type before
 * opening it. Edits go in through FQry, while Exec and Rows use queries of their own on the same
 * connection. What Rows returns is therefore the state of the table, not the rows FQry holds in
 * memory.
 */
#include "connections/kwADx.h"

#include "db/DataSetTableModel.h"
#include "db/DataSource.h"
#include "dac/DacTrace.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using talvex::test::ConnectionStringFor;
using talvex::test::Driver;

// Has to stay well above the rowset size, or the first fetch would bring everything and the chunk
// tests would fail. The status texts below also spell out 800, which is 1000 less the 200 rows
// filtered away.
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
        // The recursive part adds rows until X < 1000 fails, which gives 1 to 1000. Row 7 is named
        // 'row 7', and every row has the same date.
        Exec(QStringLiteral("INSERT INTO T (N, NAME, CREATED) WITH RECURSIVE S(X) AS (SELECT 1 UNION ALL SELECT X + 1 "
                            "FROM S WHERE X < %1) SELECT X, 'row ' || X, '2024-02-29' FROM S")
                 .arg(kRows));
        FQry.SetConnection(&FCon);
        FQry.SetSQLText("SELECT N, NAME, CREATED FROM T ORDER BY N");
    }

    void Exec(const QString& sql)
    {
        // A query of its own leaves the text, the rows and the edit state of FQry alone, so this
        // can run while FQry is open.
        TADxQueryKW q;
        q.SetConnection(&FCon);
        q.SetSQLText(sql);
        q.ExecSQL();
    }

    // The first column of every row of ASQL, joined by ",".
    QString Rows(const QString& sql)
    {
        TADxQueryKW q;
        q.SetConnection(&FCon);
        q.SetSQLText(sql);
        // Size 0 reads the whole result at open, so the loop runs over rows that are already
        // there.
        q.SetRowsetSize(0);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.FieldValue(0).toString();
        return out.join(u',');
    }

    // A live query over rows 1 to 3 of T.
    void OpenLive(TADxLockTypeKW ALockType = TADxLockTypeKW::ltOptimistic)
    {
        FQry.SetSQLText("SELECT N, NAME, CREATED FROM T WHERE N <= 3 ORDER BY N");
        FQry.SetLockType(ALockType);
        // Writing back needs both names: the table to change and the key that finds the row. A
        // post is refused when either is missing.
        FQry.SetUpdateTableName("T");
        FQry.SetKeyFields("N");
        FQry.Open();
    }
    void SetName(int ARecNo, const QVariant& AName)
    {
        // ARecNo is the position in the result, not the value of N: once row 1 is deleted, record
        // 2 is N = 3. The query stays in edit state, and the caller decides whether to post or
        // cancel. An invalid QVariant clears the name.
        FQry.SetRecNo(ARecNo);
        FQry.Edit();
        FQry.FieldByName("NAME").SetValue(AName);
    }

    // Members are destroyed in reverse order, so the query goes first, then the connection, and
    // the folder with the database file last.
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
    // 1 to 1000 add up to 500500. Together with the count this shows that no row is skipped or
    // read twice where one chunk ends and the next begins.
    EXPECT_EQ(sum, qint64(kRows) * (kRows + 1) / 2);
    EXPECT_EQ(FQry.RecordCount(), kRows);

    FQry.SetMaxRecords(120);
    EXPECT_FALSE(FQry.Active()) << "a new limit closes the query";
    FQry.Open();
    // Going to the last row fetches only up to the limit. The text orders by N, so record 120 is
    // row 120.
    FQry.Last();
    EXPECT_EQ(FQry.RecordCount(), 120);
    EXPECT_EQ(FQry.FieldByName("NAME").AsString(), "row 120");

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
    // This is the loop a scrolling view goes through: the model reports the rows fetched so far
    // and grows with each call until nothing is left.
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.data(model.index(kRows - 1, 0)).toString(), QString::number(kRows));
}

TEST_P(ADxQueryOnDriver, FieldsTakeTheResultColumnTypes)
{
    // COUNT(*) OVER () adds a column that comes from an expression and not from the table. The
    // filter leaves one row, so its value is 1.
    FQry.SetSQLText("SELECT N, NAME, CREATED, COUNT(*) OVER () AS C FROM T WHERE N = :N");
    FQry.ParamByName("N").Value = 7;
    FQry.Open();
    ASSERT_EQ(FQry.FieldCount(), 4);
    EXPECT_EQ(FQry.FieldByName("N").DataType(), TFieldType::ftInteger);
    EXPECT_EQ(FQry.FieldByName("NAME").DataType(), TFieldType::ftString);
    EXPECT_EQ(FQry.FieldByName("CREATED").AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(FQry.FieldValue(3).toInt(), 1);
    // The length 30 and the type name DATE come from the CREATE TABLE text, and these exact
    // results are expected of the SQLite driver only.
    if (GetParam() == Driver::SQLite) {
        EXPECT_EQ(FQry.FieldByName("NAME").Size(), 30);
        EXPECT_EQ(FQry.Column(2).TypeName, "DATE");
        EXPECT_EQ(FQry.FieldByName("CREATED").DataType(), TFieldType::ftDate);
        EXPECT_EQ(FQry.FieldByName("C").DataType(), TFieldType::ftVariant) << "no declared type";
    }
    FQry.Close();
    EXPECT_EQ(FQry.FieldCount(), 0);
    // Closing drops the fields, so a read by index has to throw and not hand out a value of the
    // old result.
    EXPECT_THROW(FQry.FieldValue(0), DacError);
}

TEST_P(ADxQueryOnDriver, StatementChangesCloseTheQueryAndAnOpenCursorDoesNotBlockWrites)
{
    FQry.Open();
    FQry.SetSQLText("SELECT N FROM T WHERE N > 990");
    EXPECT_FALSE(FQry.Active());
    FQry.SetSQLText("SELECT N FROM T ORDER BY N");
    // The result stays partly read on purpose: the delete and the commit on the same connection
    // must succeed although this query still has rows to fetch.
    FQry.Open();
    FCon.BeginTrans();
    Exec("DELETE FROM T WHERE N = 1");
    EXPECT_NO_THROW(FCon.CommitTrans());
    FQry.Refresh();
    EXPECT_EQ(FQry.FieldByName("N").AsInteger(), 2) << "refresh re-reads the rows";
    FQry.Last();
    EXPECT_EQ(FQry.RecordCount(), kRows - 1);
    FQry.SetSQLText("DELETE FROM T WHERE N > 10");
    // Rows 11 to 1000 go, which is 990. Row 1 is already deleted but lies outside the condition,
    // so it does not change the figure.
    EXPECT_EQ(FQry.ExecSQL(), kRows - 10);
}

struct StatusCase
{
    // 0 means no limit.
    int Limit;
    const char* Where; // narrows the result through a bound parameter
    const char* Loaded;
    const char* Exceeded;
};

// PrintToString finds this by the namespace of its argument, so it has to stay in the same
// namespace as StatusCase.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << "limit " << c.Limit << " " << c.Where; }

// The status texts give the whole result's figures while the query has fetched only its first rows.
TEST_P(ADxQueryOnDriver, StatusTextsCountTheWholeResultWithoutFetchingIt)
{
    // N > 200 leaves 800 of the 1000 rows. A limit of 100 cuts that off and is reported as
    // exceeded, a limit of 900 is never reached and the text shows 800, and an ORDER BY must not
    // disturb the count.
    for (const StatusCase& c : {StatusCase{0, "N > :P", "No of Records: 800", ""},
                                StatusCase{100, "N > :P", "No of Records: 100  |", "Limit exceeded!"},
                                StatusCase{900, "N > :P", "No of Records: 800", ""},
                                StatusCase{0, "N > :P ORDER BY N DESC", "No of Records: 800", ""}}) {
        SCOPED_TRACE(::testing::PrintToString(c));
        FQry.Close();
        FQry.SetMaxRecords(c.Limit);
        FQry.SetSQLText(QStringLiteral("SELECT N, NAME FROM T WHERE ") + c.Where);
        FQry.ParamByName("P").Value = 200;
        FQry.Open();
        QString loaded, exceeded;
        FQry.GetStatusStringsForMaxRecordLimit(loaded, exceeded);
        EXPECT_EQ(loaded, c.Loaded);
        EXPECT_EQ(exceeded, c.Exceeded);
        // With the limit of 100 this also needs a rowset size of no more than 100.
        EXPECT_EQ(FQry.RecordCount(), FQry.RowsetSize()) << "the rows stay unread";
    }
    FQry.SetMaxRecords(0);
    FQry.SetSQLText("SELECT N, NAME FROM T");
    FQry.Open();
    // One row added and two deleted make 1000 + 1 - 2 = 999. The query is not live, so the changes
    // stay in its own rows, and the count has to take them into account.
    FQry.Append();
    FQry.FieldByName("N").SetValue(kRows + 1);
    FQry.Post();
    FQry.First();
    FQry.Delete();
    FQry.Delete();
    EXPECT_EQ(FQry.ResultRecordCount(), kRows - 1) << "rows posted and deleted since the open count";
}

// The count of a result still being fetched leaves its order out: the order changes no count, and the server
// would walk or sort every row for it.
TEST_P(ADxQueryOnDriver, TheCountOfAnOrderedResultLeavesTheOrderOut)
{
    const QString trace = FDir.filePath(QStringLiteral("count.trace"));
    // The trace starts before the second connection is set up, so that its traffic is recorded;
    // FCon has been open since SetUp.
    DacTraceStart(trace);
    TADxConnectionKW traced{"dbTraced"};
    traced.SetDirectADOConnectionString(ConnectionStringFor(GetParam(), FDir.filePath("q.db")));
    traced.SetConnectionName("TRACED");
    traced.Open();
    TADxQueryKW q;
    q.SetConnection(&traced);
    q.SetSQLText("SELECT N, NAME FROM T WHERE N > :P ORDER BY NAME DESC");
    q.ParamByName("P").Value = 200;
    q.Open();
    QString loaded, exceeded;
    q.GetStatusStringsForMaxRecordLimit(loaded, exceeded);
    q.Close();
    traced.Close();
    DacTraceStop();
    EXPECT_EQ(loaded, QStringLiteral("No of Records: 800"));
    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    const QStringList counts = lines.filter(QStringLiteral("COUNT(*)"));
    // Without this check the loop below would pass on a trace that holds no count at all.
    ASSERT_FALSE(counts.isEmpty()) << lines.join(u'\n').toStdString();
    for (const QString& line : counts)
        EXPECT_FALSE(line.contains(QStringLiteral("ORDER BY"))) << line.toStdString();
}

// Joining with || gives null as soon as one side is null, so COALESCE keeps the number of a row
// whose name was cleared. N > 5000 takes in appended rows without listing rows 4 to 1000.
const char* const KLiveRows = "SELECT N || ':' || COALESCE(NAME, '-') FROM T WHERE N <= 3 OR N > 5000 ORDER BY N";

TEST_P(ADxQueryOnDriver, ALiveQueryWritesPostedEditsInsertsAndDeletesBack)
{
    OpenLive();
    // The quote and the statement behind it have to arrive in the table as plain text. The row
    // count further down would show it if they were run.
    const QString hostile = "x'); DELETE FROM T; --";
    SetName(2, hostile);
    FQry.Post();
    FQry.Append();
    FQry.FieldByName("N").SetValue(5001);
    FQry.FieldByName("NAME").SetValue("new");
    FQry.Post();
    FQry.First();
    FQry.Delete();
    SetName(2, QVariant()); // row 3 now: a value cleared is written as null
    FQry.Post();
    EXPECT_EQ(Rows(KLiveRows), "2:" + hostile + ",3:-,5001:new");
    // One row was inserted and one deleted, so the total is 1000 again.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T"), QString::number(kRows));
    EXPECT_FALSE(FCon.InTransaction());

    FQry.Close();
    FQry.SetRequestLive(false);
    FQry.Open();
    SetName(1, QStringLiteral("local"));
    FQry.Post();
    EXPECT_EQ(Rows("SELECT NAME FROM T WHERE N = 2"), hostile) << "a query that is not live keeps edits to itself";
}

struct ConflictCase
{
    TADxUpdateModeKW Mode;
    const char* TheirChange; // made by another writer after the rows were read
    // Whether our own post goes through after their change.
    bool Written;
};

void PrintTo(const ConflictCase& c, std::ostream* os) { *os << int(c.Mode) << " " << c.TheirChange; }

TEST_P(ADxQueryOnDriver, AnEditOfARowChangedMeanwhileFailsByTheUpdateMode)
{
    // upWhereAll compares all columns read, so a changed date is a conflict. upWhereChanged looks
    // at the edited column besides the key: their new date passes, their new name does not.
    // upWhereKeyOnly overwrites their name and fails only when the key itself has moved, here from
    // 2 to 4000.
    for (const ConflictCase& c :
         {ConflictCase{TADxUpdateModeKW::upWhereAll, "CREATED = '2000-01-01'", false},
          ConflictCase{TADxUpdateModeKW::upWhereChanged, "CREATED = '2000-01-01'", true},
          ConflictCase{TADxUpdateModeKW::upWhereChanged, "NAME = 'theirs'", false},
          ConflictCase{TADxUpdateModeKW::upWhereKeyOnly, "NAME = 'theirs'", true},
          ConflictCase{TADxUpdateModeKW::upWhereKeyOnly, "N = 4000", false}}) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // Puts the row back as it was, whether it stands at 2 or at 4000, and then moves it home,
        // so that the cases do not depend on their order.
        Exec("UPDATE T SET NAME = 'row 2', CREATED = '2024-02-29' WHERE N = 2 OR N = 4000");
        Exec("UPDATE T SET N = 2 WHERE N = 4000");
        FQry.Close();
        FQry.SetUpdateMode(c.Mode);
        OpenLive();
        // Comes after the rows were read and before the post, so FQry still holds the old values.
        Exec(QStringLiteral("UPDATE T SET %1 WHERE N = 2").arg(c.TheirChange));
        SetName(2, QStringLiteral("mine"));
        const QString msg = talvex::test::MessageOf([&] { FQry.Post(); });
        EXPECT_EQ(msg == "<no exception>", c.Written) << msg.toStdString();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM T WHERE NAME = 'mine'"), c.Written ? "1" : "0");
        if (!c.Written) {
            EXPECT_EQ(msg, "TADxQueryKW: the record is no longer in T as it was read (changed or deleted "
                           "meanwhile); nothing was written");
            EXPECT_EQ(FQry.State(), db::DataSetState::Edit) << "the edit stays for the user";
            // Leaves the edit state, so that the next round starts without a pending edit.
            FQry.Cancel();
        }
    }
}

TEST_P(ADxQueryOnDriver, CachedUpdatesWaitForApplyAndNamesMustBeKnown)
{
    // With this lock type a post only collects the change; the table sees it at ApplyUpdates.
    OpenLive(TADxLockTypeKW::ltBatchOptimistic);
    SetName(1, QStringLiteral("one"));
    FQry.Post();
    FQry.SetRecNo(2);
    FQry.Delete();
    EXPECT_TRUE(FQry.UpdatesPending());
    EXPECT_EQ(Rows(KLiveRows), "1:row 1,2:row 2,3:row 3");
    FQry.ApplyUpdates();
    EXPECT_FALSE(FQry.UpdatesPending());
    EXPECT_EQ(Rows(KLiveRows), "1:one,3:row 3");
    SetName(1, QStringLiteral("uno"));
    FQry.Post();
    // 'one' was applied and is read back from the table, while 'uno' was only posted and is lost.
    FQry.CancelUpdates();
    EXPECT_EQ(FQry.FieldByName("NAME").AsString(), "one") << "cancelling reads the rows again";

    FQry.Close();
    // Optimistic locking writes at each post, so a refusal shows up right there.
    FQry.SetLockType(TADxLockTypeKW::ltOptimistic);
    // Each row breaks one condition: no table, a table name that is more than an identifier, no
    // key, and a key the query does not select.
    const struct
    {
        const char* Table;
        const char* Keys;
        const char* Message;
    } refused[] = {
        {"", "N", "TADxQueryKW: a live query writes its changes back to one table, and none is named (UpdateTableName)"},
        {"T; DROP TABLE T", "N", "TADxQueryKW: the table name T; DROP TABLE T is no plain identifier"},
        {"T", "", "TADxQueryKW: a live query needs the key fields of T (KeyFields) to write an edit or a delete back"},
        {"T", "NOPE", "TADxQueryKW: the key field NOPE is no column of the query"}};
    for (const auto& r : refused) {
        FQry.Open();
        FQry.SetUpdateTableName(r.Table);
        FQry.SetKeyFields(r.Keys);
        SetName(1, QStringLiteral("never"));
        EXPECT_EQ(talvex::test::MessageOf([&] { FQry.Post(); }), r.Message);
        // Closing drops the refused edit before the next case opens the query again.
        FQry.Close();
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T WHERE NAME = 'never'"), "0");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ADxQueryOnDriver, ::testing::Values(Driver::SQLite, Driver::ODBC));

} // namespace
