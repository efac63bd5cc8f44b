/*
 * Runs real SQL on temporary SQLite files to check statements, array execution, transactions,
 * catalog queries, cursors, SQL functions and tracing. The DacOnDriver tests run once through the
 * SQLite driver and once through ODBC; their fixture opens a prepared file as FConnection, and
 * Insert and Count share that connection, so they also see rows not yet committed. The plain tests
 * further down open their own connections or check functions that only rewrite SQL text. Many
 * tests depend on the order in which connections, cursors and callbacks are opened and ended, so
 * moving a declaration or a closing brace can change what is tested.
 */
#include "DacDriverFixture.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacStatement.h"
#include "dac/DacTrace.h"

#include "TestSupport.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

using talvex::test::ConnectionStringFor;
using talvex::test::Driver;

// The schema every statement test works on, built through the SQLite driver.
class DacOnDriver : public talvex::test::DacOnDriverFile
{
protected:
    // A fatal failure in a helper only leaves that helper, so the macro is needed to stop here as
    // well. The tests lean on this schema: the primary key on TABLENAME makes array rows clash,
    // and the catalog test addresses the four columns by position.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenThroughDriver({
            "CREATE TABLE DD_TABLE (TABLENAME VARCHAR(30) NOT NULL, POSIT INTEGER, AMOUNT NUMERIC(10,2),"
            " CREATED DATE, PRIMARY KEY (TABLENAME))",
            "CREATE TABLE DDXTABLE (A INTEGER)",
            "CREATE UNIQUE INDEX DD_TABLE_U1 ON DD_TABLE (POSIT, AMOUNT DESC)",
            "CREATE INDEX DD_TABLE_I1 ON DD_TABLE (CREATED)",
            "CREATE VIEW V_DD_TABLE AS SELECT TABLENAME FROM DD_TABLE",
        }));
    }

    // Leaves AMOUNT and CREATED null. A name already in the table breaks the primary key and
    // raises DacError out of the helper.
    void Insert(const QString& name, int posit)
    {
        DacStatement s(&FConnection);
        s.SetSQL("INSERT INTO DD_TABLE (TABLENAME, POSIT) VALUES (:N, :P)");
        s.ParamByName("N").Value = name;
        s.ParamByName("P").Value = posit;
        EXPECT_EQ(s.ExecSQL(), 1);
    }

    int Count()
    {
        DacStatement s(&FConnection);
        s.SetSQL("SELECT COUNT(*) FROM DD_TABLE");
        s.Open();
        return s.Value(0).toInt();
    }
};

TEST_P(DacOnDriver, RepeatedNamedParameterBindsEveryOccurrenceAndValuesStayValues)
{
    // The quote, the semicolon and the comment mark would change the statement if the value were
    // spliced into its text; bound as a value it comes back letter for letter.
    const QString hostile = "O'Brien'; DELETE FROM DD_TABLE; --";
    Insert(hostile, 7);
    Insert("B", 8);
    DacStatement s(&FConnection);
    s.SetSQL("SELECT TABLENAME FROM DD_TABLE WHERE TABLENAME = :V OR POSIT = :P OR TABLENAME = :v ORDER BY TABLENAME");
    // Three occurrences make two parameters, because :V and :v are the same name; one assignment
    // to V therefore has to reach both places.
    ASSERT_EQ(s.Params().Count(), 2);
    s.ParamByName("V").Value = hostile;
    s.ParamByName("P").Value = 8;
    s.Open();
    // The long name matches by TABLENAME and B by its POSIT of 8. B sorts first, and Open leaves
    // the statement on that first row.
    ASSERT_EQ(s.RecordCount(), 2);
    EXPECT_EQ(s.Value("TABLENAME").toString(), "B");
    s.Next();
    EXPECT_EQ(s.Value("tablename").toString(), hostile);
    s.Next();
    EXPECT_TRUE(s.Eof());
}

TEST_P(DacOnDriver, MaxRecordsLimitsTheFetch)
{
    for (int i = 0; i < 5; ++i)
        Insert(QString("T%1").arg(i), i);
    DacStatement s(&FConnection);
    s.SetSQL("SELECT * FROM DD_TABLE");
    s.SetMaxRecords(3);
    s.Open();
    EXPECT_EQ(s.RecordCount(), 3);
    // Zero lifts the limit, and opening the statement again runs it afresh: all five rows come.
    s.SetMaxRecords(0);
    s.Open();
    EXPECT_EQ(s.RecordCount(), 5);
}

TEST_P(DacOnDriver, CursorFetchesInStepsUpToTheLimitAndClosesItself)
{
    for (int i = 0; i < 5; ++i)
        Insert(QString("T%1").arg(i), i);
    DacStatement s(&FConnection);
    s.SetSQL("SELECT TABLENAME, POSIT FROM DD_TABLE ORDER BY POSIT");
    // Five rows are read two at a time. Without a limit the steps are 2, 2 and 1; a limit of 4
    // gives 2 and 2; a limit of 3 cuts the second step to 1.
    const struct
    {
        int maxRecords;
        QList<int> steps; // rows each FetchRows(2) adds
    } cases[] = {{0, {2, 2, 1}}, {4, {2, 2}}, {3, {2, 1}}};
    for (const auto& c : cases) {
        s.SetMaxRecords(c.maxRecords);
        // One entry for each selected column, known before a row has been fetched.
        EXPECT_EQ(s.OpenCursor().size(), 2);
        QList<QVariantList> rows;
        QList<int> steps;
        bool more = true;
        while (more) {
            const qsizetype before = rows.size();
            // Rows are appended to the list, so the growth of its size is what this step fetched.
            more = s.FetchRows(2, rows);
            steps << int(rows.size() - before);
        }
        // When the last full step meets the end exactly, as with limit 4, one more call may be
        // needed to find that nothing is left. Dropping the empty steps leaves either behaviour
        // valid.
        steps.removeAll(0);
        EXPECT_EQ(steps, c.steps) << c.maxRecords;
        EXPECT_FALSE(s.CursorOpen());
        // POSIT counts from 0, so the last row is 4 in the unlimited case, the one with three
        // steps, and otherwise the limit less one: 3 for limit 4, 2 for limit 3.
        EXPECT_EQ(rows.last().value(1).toInt(), steps.size() == 3 ? 4 : c.maxRecords - 1);
    }
}

TEST_P(DacOnDriver, DeclaredTypesGiveTypedValues)
{
    DacStatement s(&FConnection);
    s.SetSQL("INSERT INTO DD_TABLE (TABLENAME, POSIT, CREATED) VALUES (:N, :P, :D)");
    s.ParamByName("N").Value = "A";
    s.ParamByName("P").Value = 3;
    s.ParamByName("D").Value = QDate(2024, 2, 29);
    s.ExecSQL();
    DacStatement r(&FConnection);
    r.SetSQL("SELECT TABLENAME, POSIT, CREATED FROM DD_TABLE");
    r.Open();
    // The type comes from the declaration INTEGER in the schema, and the value below follows it as
    // an int instead of a wider or textual variant.
    EXPECT_EQ(r.RowSet().Columns[1].Type, DacDataType::dtInt32);
    EXPECT_EQ(r.Value("CREATED").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(r.Value("POSIT").typeId(), QMetaType::Int);
}

TEST_P(DacOnDriver, TransactionRollbackUndoesAndCommitKeeps)
{
    FConnection.SetIsolationLevel(DacIsolationLevel::xiReadCommitted);
    FConnection.StartTransaction();
    EXPECT_TRUE(FConnection.InTransaction());
    // A second start is refused and leaves the first transaction usable: the insert and the
    // rollback that follow still belong to it.
    EXPECT_THROW(FConnection.StartTransaction(), DacError);
    Insert("A", 1);
    FConnection.Rollback();
    EXPECT_FALSE(FConnection.InTransaction());
    EXPECT_EQ(Count(), 0);
    FConnection.StartTransaction();
    Insert("A", 1);
    FConnection.Commit();
    EXPECT_EQ(Count(), 1);
}

// One answer of the error handler and what should follow from it: whether ExecuteArray raises, and
// how many of the four rows are in the table afterwards.
struct ArrayCase
{
    const char* name;
    DacErrorAction action;
    bool throws;
    int rowsKept;
};

// Rows A, B, B, C: the second B breaks the primary key.
void RunArray(DacConnection& con, DacErrorAction action, std::vector<DacArrayError>& seen)
{
    DacStatement s(&con);
    s.SetSQL("INSERT INTO DD_TABLE (TABLENAME, POSIT) VALUES (:N, :P)");
    // The arrays need their size before the loop below writes into them by index.
    s.Params().SetArraySize(4);
    const QStringList names{"A", "B", "B", "C"};
    for (int i = 0; i < 4; ++i) {
        s.ParamByName("N").ArrayValues[i] = names[i];
        s.ParamByName("P").ArrayValues[i] = i;
    }
    s.OnArrayError = [&](DacArrayError& e) {
        // The copy is taken before the action is set, so the tests see the error as the statement
        // offered it.
        seen.push_back(e);
        e.Action = action;
        // The row is repaired in place: the retry reads the array again and writes B2 instead of
        // the second B.
        if (action == DacErrorAction::eaRetry)
            s.ParamByName("N").ArrayValues[e.RowOffset] = "B2";
    };
    s.ExecuteArray(4);
}

TEST_P(DacOnDriver, ArrayExecutionFailSkipRetry)
{
    // With fail or default, the rows before the clash stay, A and B, so 2 are kept. Skip goes on
    // to C and keeps 3; retry writes B2 as well and keeps 4.
    const ArrayCase cases[] = {{"fail", DacErrorAction::eaFail, true, 2},
                               {"default", DacErrorAction::eaDefault, true, 2},
                               {"skip", DacErrorAction::eaSkip, false, 3},
                               {"retry", DacErrorAction::eaRetry, false, 4}};
    for (const ArrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file, so each must start from an empty table or its A would clash
        // already.
        DacStatement del(&FConnection);
        del.SetSQL("DELETE FROM DD_TABLE");
        del.ExecSQL();
        std::vector<DacArrayError> seen;
        if (c.throws)
            EXPECT_THROW(RunArray(FConnection, c.action, seen), DacError);
        else
            EXPECT_NO_THROW(RunArray(FConnection, c.action, seen));
        EXPECT_EQ(Count(), c.rowsKept);
        // The handler was asked once, for row 2, the second B, counted from 0. Retry level 0 marks
        // the first failure of a row; the repaired row did not fail again.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].RowOffset, 2);
        EXPECT_EQ(seen[0].RetryLevel, 0);
        EXPECT_FALSE(seen[0].Message.isEmpty());
    }
}

// A handler that answers retry without repairing the row must not keep the execution going for ever.
TEST_P(DacOnDriver, ArrayExecutionRetriesARowAFixedNumberOfTimes)
{
    std::vector<DacArrayError> seen;
    DacStatement s(&FConnection);
    s.SetSQL("INSERT INTO DD_TABLE (TABLENAME, POSIT) VALUES (:N, :P)");
    s.Params().SetArraySize(2);
    for (int i = 0; i < 2; ++i) {
        s.ParamByName("N").ArrayValues[i] = "SAME";
        s.ParamByName("P").ArrayValues[i] = i;
    }
    s.OnArrayError = [&](DacArrayError& e) {
        seen.push_back(e);
        // The switch to fail after 1000 calls only makes the test end if the statement's own retry
        // limit should not hold.
        e.Action = seen.size() < 1000 ? DacErrorAction::eaRetry : DacErrorAction::eaFail;
    };
    QString msg;
    try {
        s.ExecuteArray(2);
    } catch (const DacError& e) {
        msg = e.Message();
    }
    // The first failure comes at level 0 and each retry adds one, so a limit of 10 retries means
    // 11 calls, the last of them at level 10.
    ASSERT_EQ(seen.size(), size_t(DacStatement::MaxRowRetries + 1));
    EXPECT_EQ(seen.back().RetryLevel, DacStatement::MaxRowRetries);
    EXPECT_EQ(seen.back().RowOffset, 1);
    // The database's own message stays in front, and the note about the retries is added behind
    // it.
    EXPECT_TRUE(msg.startsWith(seen.back().Message)) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith("(row 1 still failing after 10 retries)")) << msg.toStdString();
    // Row 0 was written before row 1 clashed with it, and giving up on row 1 does not take it
    // back.
    EXPECT_EQ(Count(), 1);
}

// How row 1 ("B") of the rows A, B, C fails, and whether the database refused the row itself: only such a row is
// offered to the handler (which skips it); any other error ends the execution with the database's reason, unasked.
struct RowFailureCase
{
    const char* name;
    // On the connection under test, and on a second client of the same file.
    std::function<void(DacConnection& ASelf, DacConnection& AOther)> arrange;
    // Expected both of DacError::RowRefused and of the handler being called; the two must agree.
    bool refused;
    const char* reason; // part of the database's message
    // Counted after the other client has rolled back; rows the arrangement itself wrote on the
    // connection under test are included.
    int rowsKept;
    int nameLength = 1; // of row 1's name: a long one needs a page of its own
};

void ExecOn(DacConnection& AConnection, const QString& ASql)
{
    DacStatement s(&AConnection);
    s.SetSQL(ASql);
    s.ExecSQL();
}

TEST_P(DacOnDriver, OnlyARowTheDatabaseRefusesIsOfferedToTheHandler)
{
    // Rows kept, case by case: the clash leaves the arranged B with A and C, 3; the trigger leaves
    // A and C, 2; the lock and the read-only connection stop row A already, 0; the full disk takes
    // A and stops at the long B, 1.
    const RowFailureCase cases[] = {
        {"key clash",
         [](DacConnection& self, DacConnection&) {
             ExecOn(self, "INSERT INTO DD_TABLE (TABLENAME, POSIT) VALUES ('B', 9)");
         },
         true, "UNIQUE constraint failed", 3},
        {"trigger's refusal",
         [](DacConnection&, DacConnection& other) {
             // ABORT undoes just the refused statement, so row A before it stays and row C can
             // still follow.
             ExecOn(other, "CREATE TRIGGER DD_TABLE_NO_B BEFORE INSERT ON DD_TABLE WHEN NEW.TABLENAME = 'B' "
                           "BEGIN SELECT RAISE(ABORT, 'no B here'); END");
         },
         true, "no B here", 2},
        {"write lock of another client",
         [](DacConnection& self, DacConnection& other) {
             ExecOn(self, "PRAGMA busy_timeout = 50");
             // The transaction stays open through both write attempts below, so its insert keeps
             // the file's write lock.
             other.StartTransaction();
             ExecOn(other, "INSERT INTO DD_TABLE (TABLENAME, POSIT) VALUES ('Z', 99)");
         },
         false, "database is locked", 0},
        {"read-only connection", [](DacConnection& self, DacConnection&) { ExecOn(self, "PRAGMA query_only = 1"); },
         false, "readonly database", 0},
        {"full disk",
         [](DacConnection& self, DacConnection&) {
             // The page count of the moment becomes the maximum. The short row A fits into a page
             // already there, while a name of 20000 characters needs further pages.
             DacStatement pages(&self);
             pages.SetSQL("PRAGMA page_count");
             pages.Open();
             ExecOn(self, "PRAGMA max_page_count = " + pages.Value(0).toString());
         },
         false, "full", 1, 20000}, // the last: the file may grow no more
    };
    // A lock waited for briefly (the SQLite ODBC driver keeps a busy time of its own).
    if (GetParam() == Driver::ODBC)
        FConnection.Open(
            DacConnectionDef::FromConnectionString("TEST", ConnectionStringFor(GetParam(), FFile) + ";Timeout=50"));
    // The second client goes through the SQLite driver even where the connection under test uses
    // ODBC.
    DacConnection other;
    other.Open(DacConnectionDef::FromConnectionString("OTHER", "Provider=SQLite;Data Source=" + FFile));
    for (const RowFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM DD_TABLE");
        // Left in place, the trigger would refuse row B in the cases after it and hide the failure
        // they are about. The first case has no trigger yet, hence IF EXISTS.
        Exec("DROP TRIGGER IF EXISTS DD_TABLE_NO_B");
        c.arrange(FConnection, other);
        DacStatement s(&FConnection);
        s.SetSQL("INSERT INTO DD_TABLE (TABLENAME, POSIT) VALUES (:N, :P)");
        s.Params().SetArraySize(3);
        // With length 1 this is just "B"; the full disk case pads it with b to 20000 characters.
        const QStringList names{"A", QString("B").leftJustified(c.nameLength, u'b'), "C"};
        for (int i = 0; i < 3; ++i) {
            s.ParamByName("N").ArrayValues[i] = names[i];
            s.ParamByName("P").ArrayValues[i] = i;
        }
        std::vector<DacArrayError> offered;
        // Skipping means that a refused row raises nothing, so an exception below can only stand
        // for an error that was not offered.
        s.OnArrayError = [&](DacArrayError& e) {
            offered.push_back(e);
            e.Action = DacErrorAction::eaSkip;
        };
        QString error;
        // Starts as true so that the check for false further down also proves that an exception
        // was caught.
        bool refused = true;
        try {
            s.ExecuteArray(3);
        } catch (const DacError& e) {
            error = e.Message();
            refused = e.RowRefused();
        }
        // The same row written once tells the same.
        DacStatement one(&FConnection);
        // Runs while the arranged trouble still holds, which is why the rollback and the reset of
        // query_only come after it. In the key clash case B is still there, so it clashes again.
        one.SetSQL("INSERT INTO DD_TABLE (TABLENAME, POSIT) VALUES (:N, 1)");
        one.ParamByName("N").Value = names[1];
        try {
            one.ExecSQL();
            ADD_FAILURE() << "row B was written";
        } catch (const DacError& e) {
            EXPECT_EQ(e.RowRefused(), c.refused) << e.Message().toStdString();
        }
        // Gives the write lock back; otherwise the next case could not empty the table.
        if (other.InTransaction())
            other.Rollback();
        Exec("PRAGMA query_only = 0");
        if (c.refused) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            ASSERT_EQ(offered.size(), 1u);
            EXPECT_EQ(offered[0].RowOffset, 1);
            EXPECT_TRUE(offered[0].Message.contains(c.reason)) << offered[0].Message.toStdString();
        } else {
            // The streamed message is evaluated only when the expectation fails, and then there is
            // a first element to read.
            EXPECT_TRUE(offered.empty()) << offered[0].Message.toStdString();
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
            EXPECT_FALSE(refused);
        }
        EXPECT_EQ(Count(), c.rowsKept);
    }
}

// Dates of an array execution are stored as yyyy-mm-dd, zero-padded, and a null date as NULL.
TEST_P(DacOnDriver, ArrayExecutionStoresDatesAsIsoText)
{
    // Year 99 has to be padded to 0099, and the invalid QDate stands for the null date.
    const QDate dates[] = {QDate(99, 1, 5), QDate(2024, 12, 31), QDate()};
    DacStatement s(&FConnection);
    s.SetSQL("INSERT INTO DD_TABLE (TABLENAME, POSIT, CREATED) VALUES (:N, :P, :D)");
    // The null row is an empty QVariant, which carries no type of its own, so the type is set on
    // the parameter for all rows.
    s.ParamByName("D").DataType = DacDataType::dtDate;
    s.Params().SetArraySize(3);
    for (int i = 0; i < 3; ++i) {
        s.ParamByName("N").ArrayValues[i] = QString::number(i);
        s.ParamByName("P").ArrayValues[i] = i;
        s.ParamByName("D").ArrayValues[i] = dates[i].isValid() ? QVariant(dates[i]) : QVariant();
    }
    s.ExecuteArray(3);
    DacStatement r(&FConnection);
    // Joining an empty string makes the column an expression without a declared type, so the
    // stored text comes back and not a converted date. COALESCE then shows NULL as a dash.
    r.SetSQL("SELECT COALESCE(CREATED || '', '-') AS T FROM DD_TABLE ORDER BY POSIT");
    r.Open();
    QStringList texts;
    for (const QVariantList& row : r.RowSet().Rows)
        texts << row.at(0).toString();
    EXPECT_EQ(texts, QStringList({"0099-01-05", "2024-12-31", "-"}));
}

TEST_P(DacOnDriver, CatalogListsOwnTablesViewsColumnsAndIndexes)
{
    // DDXTABLE comes first because X sorts before the underscore by character code.
    EXPECT_EQ(FConnection.ObjectNames(DacObjectKind::okTable), QStringList({"DDXTABLE", "DD_TABLE"}));
    EXPECT_EQ(FConnection.ObjectNames(DacObjectKind::okView), QStringList({"V_DD_TABLE"}));
    // "_" is no wildcard: DD_TABLE does not find DDXTABLE.
    EXPECT_EQ(FConnection.ObjectNames(DacObjectKind::okTable, "DD_TABLE"), QStringList({"DD_TABLE"}));
    // Names compare as the driver says the server compares them.
    EXPECT_EQ(FConnection.ObjectNames(DacObjectKind::okTable, "dd_table"),
              FConnection.UnquotedIdentifierCase() == DacIdentifierCase::icSensitive ? QStringList()
                                                                                    : QStringList({"DD_TABLE"}));
    // The kind is part of the search: a view is not found among the tables, even under its exact
    // name.
    EXPECT_TRUE(FConnection.ObjectNames(DacObjectKind::okTable, "V_DD_TABLE").isEmpty());

    const DacRowSet cols = FConnection.ColumnsOf("DD_TABLE");
    ASSERT_EQ(cols.Rows.size(), 4);
    const int name = cols.ColumnIndex("COLUMN_NAME"), type = cols.ColumnIndex("COLUMN_DATATYPE");
    EXPECT_EQ(cols.Rows[0][name].toString(), "TABLENAME");
    // VARCHAR(30) is reported as dtAnsiString with length 30, and NUMERIC(10,2) below as dtBCD
    // with precision 10 and scale 2.
    EXPECT_EQ(cols.Rows[0][type].toInt(), int(DacDataType::dtAnsiString));
    EXPECT_EQ(cols.Rows[0][cols.ColumnIndex("COLUMN_LENGTH")].toInt(), 30);
    EXPECT_EQ(cols.Rows[2][type].toInt(), int(DacDataType::dtBCD));
    EXPECT_EQ(cols.Rows[2][cols.ColumnIndex("COLUMN_PRECISION")].toInt(), 10);
    EXPECT_EQ(cols.Rows[2][cols.ColumnIndex("COLUMN_SCALE")].toInt(), 2);
    EXPECT_EQ(cols.Rows[3][type].toInt(), int(DacDataType::dtDate));

    // The third field is 0 for a plain index, 1 for a unique one and 2 for the primary key.
    // SQLite's automatic index counts here only as the primary key's, and cutting names to 16
    // characters removes the table name and number behind "sqlite_autoindex".
    const DacRowSet idx = FConnection.IndexesOf("DD_TABLE");
    QStringList got;
    for (const QVariantList& r : idx.Rows)
        if (!r[1].toString().startsWith("sqlite_autoindex") || r[2].toInt() == 2)
            got << r[1].toString().left(16) + ":" + r[2].toString();
    EXPECT_EQ(got, QStringList({"DD_TABLE_I1:0", "DD_TABLE_U1:1", "sqlite_autoindex:2"}));

    // The index is found although its name is given in lower case; its columns come in index
    // order, POSIT before AMOUNT.
    const DacRowSet ic = FConnection.IndexColumnsOf("DD_TABLE", "dd_table_u1");
    ASSERT_EQ(ic.Rows.size(), 2);
    EXPECT_EQ(ic.Rows[0][2].toString(), "POSIT");
    EXPECT_EQ(ic.Rows[1][2].toString(), "AMOUNT");
    // The SQLite ODBC driver reports every index column as ascending.
    EXPECT_EQ(ic.Rows[1][4].toString(), GetParam() == Driver::SQLite ? "D" : "A");
    // An unknown index gives an empty result, not an error.
    EXPECT_TRUE(FConnection.IndexColumnsOf("DD_TABLE", "NOPE").Rows.isEmpty());
}

TEST_P(DacOnDriver, ReportsSQLiteAsDBMS)
{
    EXPECT_TRUE(FConnection.IsSQLite());
}

// A database file has no clock but the local one: its clock is the local clock in UTC, in whole seconds.
TEST_P(DacOnDriver, AFilesClockIsTheLocalClockInUTC)
{
    // Both bounds are whole seconds like the clock itself, so a clock cut down to the second
    // cannot fall below the earlier one.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QDateTime clock = FConnection.ClockUtc();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(clock.timeSpec(), Qt::UTC);
    EXPECT_EQ(clock.time().msec(), 0);
    EXPECT_GE(clock.toSecsSinceEpoch(), before);
    EXPECT_LE(clock.toSecsSinceEpoch(), after);
}

TEST_P(DacOnDriver, DatabaseErrorRaisesWithTheDatabaseMessage)
{
    DacStatement s(&FConnection);
    s.SetSQL("SELECT * FROM NO_SUCH_TABLE");
    try {
        s.Open();
        FAIL() << "no error";
    } catch (const DacError& e) {
        EXPECT_TRUE(e.Message().contains("NO_SUCH_TABLE")) << e.Message().toStdString();
    }
}

// The repository manager opens another file on the program's connection while windows still hold
// statements prepared on the one before.
TEST_P(DacOnDriver, AStatementPreparedBeforeItsConnectionWasOpenedAgainRunsOnTheNewOpening)
{
    Insert("A", 1);
    const QString other = FDir.filePath("other.sqlite");
    // The copy is made between the two inserts: the other file holds A alone, the first one A and
    // B. The count therefore tells which file the statement ran on, 2 or 1.
    ASSERT_TRUE(QFile::copy(FFile, other));
    Insert("B", 2);
    DacStatement s(&FConnection);
    s.SetSQL("SELECT COUNT(*) FROM DD_TABLE WHERE POSIT >= :P");
    s.ParamByName("P").Value = 0;
    s.Open();
    EXPECT_EQ(s.Value(0).toInt(), 2);
    FConnection.Open(DacConnectionDef::FromConnectionString("TEST", ConnectionStringFor(GetParam(), other)));
    // The statement is neither given its SQL nor its parameter again; both outlast the new
    // opening.
    s.Open();
    EXPECT_EQ(s.Value(0).toInt(), 1);
    FConnection.Close();
    try {
        s.Open();
        FAIL() << "ran without a connection";
    } catch (const DacError& e) {
        EXPECT_EQ(e.Message(), "The statement has no open connection");
    }
}

TEST_P(DacOnDriver, AResultBeingReadWhenItsConnectionIsOpenedAgainEndsWithAClearError)
{
    for (const char* name : {"A", "B", "C"})
        Insert(name, 1);
    DacStatement s(&FConnection);
    s.SetSQL("SELECT TABLENAME FROM DD_TABLE ORDER BY TABLENAME");
    s.OpenCursor();
    QList<QVariantList> rows;
    // One of three rows is read, so the cursor is still in the middle of its result when the
    // connection opens again.
    ASSERT_TRUE(s.FetchRows(1, rows));
    FConnection.Open(FConnection.Definition());
    try {
        // An end of data here would pass off a cut result as a complete one, so the lost rows must
        // raise.
        s.FetchRows(0, rows);
        FAIL() << "the rest of the result was taken for read: " << rows.size() << " rows";
    } catch (const DacError& e) {
        EXPECT_EQ(e.Message(), "The connection TEST was closed while a result was read from it");
    }
    EXPECT_FALSE(s.CursorOpen());
    // The row fetched before stays in the caller's list.
    EXPECT_EQ(rows.size(), 1);
}

// Every DacOnDriver test runs once for each value, and GetParam tells a test which driver it is
// on.
INSTANTIATE_TEST_SUITE_P(Drivers, DacOnDriver, ::testing::Values(Driver::SQLite, Driver::ODBC));

// The names come back in order of occurrence with repeats, X, Y, X, and each occurrence becomes a
// question mark. Left alone are colons in literals, quoted names and comments, the double colon of
// a cast, and a colon followed by a space. In ': '' :Z' the doubled quote does not end the
// literal, so :Z is still inside it.
TEST(DacScanParams, SkipsQuotesCommentsAndCasts)
{
    struct Case
    {
        const char* sql;
        QStringList names;
        const char* out;
    } cases[] = {
        {"A=:X AND B=:Y OR C=:X", {"X", "Y", "X"}, "A=? AND B=? OR C=?"},
        {"A=':X' AND B=\":Y\"", {}, "A=':X' AND B=\":Y\""},
        {"A=:PK_1 -- :C\n/* :D */ B::int", {"PK_1"}, "A=? -- :C\n/* :D */ B::int"},
        {"A=': '' :Z' AND B=:W", {"W"}, "A=': '' :Z' AND B=?"},
        {"A = : B", {}, "A = : B"},
    };
    for (const Case& c : cases) {
        QString out;
        EXPECT_EQ(DacScanParams(c.sql, &out), c.names) << c.sql;
        EXPECT_EQ(out, QString(c.out));
    }
}

// A count needs no order: the outermost ORDER BY goes, a sub-select's and a quoted one stay, and so does
// what limits the rows behind it.
TEST(DacWithoutOrderBy, LeavesOutTheOutermostOrderOnly)
{
    // The space or line break before ORDER BY stays, as does a closing semicolon. LIMIT and FETCH
    // FIRST must stay because they change how many rows there are to count. The order inside OVER
    // belongs to the window function, being in parentheses.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT A FROM T ORDER BY A", "SELECT A FROM T "},
        {"SELECT A FROM T\nORDER  BY A DESC, \"/BIC/ZCOLOR\" ASC", "SELECT A FROM T\n"},
        {"SELECT A FROM T ORDER BY A LIMIT 2501", "SELECT A FROM T LIMIT 2501"},
        {"SELECT A FROM T ORDER BY A FETCH FIRST 10 ROWS ONLY", "SELECT A FROM T FETCH FIRST 10 ROWS ONLY"},
        {"SELECT * FROM (SELECT A FROM T ORDER BY A) WHERE ROWNUM <= 5",
         "SELECT * FROM (SELECT A FROM T ORDER BY A) WHERE ROWNUM <= 5"},
        {"SELECT 'ORDER BY' AS X, \"ORDER BY\" FROM T -- ORDER BY X", "SELECT 'ORDER BY' AS X, \"ORDER BY\" FROM T -- ORDER BY X"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY A) FROM T ORDER BY 1;", "SELECT ROW_NUMBER() OVER (ORDER BY A) FROM T ;"},
        {"SELECT A FROM T", "SELECT A FROM T"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(DacWithoutOrderBy(QString::fromUtf8(sql)), QString::fromUtf8(expected)) << sql;
}

// The record limit in the form each server takes, behind the order, so that the order still decides which rows
// come; a server of no known kind gets the statement as it is.
TEST(DacLimitedSQL, LimitsTheRowsInTheFormOfTheServer)
{
    const QString sql = QStringLiteral("SELECT DISTINCT A.X FROM T A ORDER BY A.X");
    // Oracle numbers rows before it sorts them, so the ordered statement has to be wrapped and
    // limited from outside. SQL Server wants TOP behind DISTINCT, while Informix wants FIRST
    // before it.
    const std::pair<const char*, const char*> cases[] = {
        {"SQLite", "SELECT DISTINCT A.X FROM T A ORDER BY A.X\nLIMIT 11"},
        {"PostgreSQL", "SELECT DISTINCT A.X FROM T A ORDER BY A.X\nLIMIT 11"},
        {"Firebird", "SELECT DISTINCT A.X FROM T A ORDER BY A.X\nROWS 11"},
        {"DB2/LINUXX8664", "SELECT DISTINCT A.X FROM T A ORDER BY A.X\nFETCH FIRST 11 ROWS ONLY"},
        {"Oracle", "SELECT * FROM (\nSELECT DISTINCT A.X FROM T A ORDER BY A.X\n) WHERE ROWNUM <= 11"},
        {"Microsoft SQL Server", "SELECT DISTINCT TOP 11 A.X FROM T A ORDER BY A.X"},
        {"Informix", "SELECT FIRST 11 DISTINCT A.X FROM T A ORDER BY A.X"},
        {"Unknown DBMS", "SELECT DISTINCT A.X FROM T A ORDER BY A.X"},
    };
    for (const auto& [dbms, expected] : cases)
        EXPECT_EQ(DacLimitedSQL(QString::fromUtf8(dbms), sql, 11), QString::fromUtf8(expected)) << dbms;
    // The limit goes in front of a closing semicolon, not behind it.
    EXPECT_EQ(DacLimitedSQL(QStringLiteral("SQLite"), QStringLiteral("SELECT 1;"), 3), QStringLiteral("SELECT 1\nLIMIT 3;"));
    // A limit of 0 means none, and the text comes back unchanged.
    EXPECT_EQ(DacLimitedSQL(QStringLiteral("SQLite"), sql, 0), sql);
}

TEST(DacStatement, ParamCheckOffSendsTheTextAsWritten)
{
    QTemporaryDir dir;
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("X", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    DacStatement s(&c);
    // Set before SetSQL, since the parameters are there as soon as the text is given.
    s.SetParamCheck(false);
    s.SetSQL("SELECT ':A' AS X");
    EXPECT_EQ(s.Params().Count(), 0);
    s.Open();
    EXPECT_EQ(s.Value("X").toString(), ":A");
    s.SetParamCheck(true);
    s.SetSQL("SELECT :A AS X");
    EXPECT_EQ(s.Params().Count(), 1);
}

TEST(DacConnection, NewSQLiteFileIsUtf8WithPageSize4096)
{
    QTemporaryDir dir;
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("X", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    DacStatement s(&c);
    for (const char* sql : {"CREATE TABLE T (A INTEGER)", "PRAGMA page_size", "PRAGMA encoding"}) {
        s.SetSQL(sql);
        s.Open();
    }
    EXPECT_EQ(s.Value(0).toString(), "UTF-8");
    s.SetSQL("PRAGMA page_size");
    s.Open();
    EXPECT_EQ(s.Value(0).toInt(), 4096);
}

// A database file attached read-only is read, and nothing run on the connection writes into it, an ANALYZE of
// every schema included; its name may hold what a URI would read otherwise.
TEST(DacConnection, AFileAttachedReadOnlyIsReadAndNeverWritten)
{
    QTemporaryDir dir;
    // In a URI the question mark would begin the query, the hash a fragment, and %41 would be read
    // as the letter A.
    const QString file = dir.filePath("src ?#%41.db");
    {
        // The block closes the source connection before the file's bytes are taken for comparison.
        DacConnection src;
        src.Open(DacConnectionDef::FromConnectionString("SRC", "Provider=SQLite;Data Source=" + file));
        DacStatement s(&src);
        for (const char* sql : {"CREATE TABLE T (A INTEGER)", "CREATE INDEX XT ON T (A)", "INSERT INTO T VALUES (7)"}) {
            s.SetSQL(sql);
            s.ExecSQL();
        }
    }
    // Gives an empty array if the file cannot be read; the assertion below rules that out, so the
    // final comparison is not between two empty arrays.
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("X", "Provider=SQLite;Data Source=" + dir.filePath("repo.db")));
    DacSQLiteAttachReadOnly(c, file, "src");
    DacStatement s(&c);
    s.SetSQL("SELECT A FROM src.T");
    s.Open();
    EXPECT_EQ(s.Value(0).toInt(), 7);
    // Ends the read of src.T, because SQLite does not detach a database that a statement is still
    // reading.
    s.Close();
    // ANALYZE without a schema name goes through the attached databases too and would write its
    // statistics into src, so it fails as the insert does. Restricted to main it succeeds.
    for (const char* sql : {"INSERT INTO src.T VALUES (8)", "ANALYZE"}) {
        s.SetSQL(sql);
        EXPECT_THROW(s.ExecSQL(), DacError) << sql;
    }
    s.SetSQL("ANALYZE main");
    s.ExecSQL();
    s.SetSQL("DETACH DATABASE src");
    s.ExecSQL();
    EXPECT_EQ(bytes(), before);
    // A missing file raises and is not created, as an ordinary open for writing would do.
    EXPECT_THROW(DacSQLiteAttachReadOnly(c, dir.filePath("none.db"), "src"), DacError);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.db")));
}

// Inside a shared transaction the connection's own transactions are savepoints of it: what one commits is kept and
// what one rolls back goes, but another connection sees neither before the shared commit; an own transaction left
// open at that commit is taken back; a commit or rollback without an own transaction fails and leaves the shared
// one alone; a statement that rolls back the whole transaction ends the shared one (the own one has nothing left to
// take back), and the next own transaction is a transaction of its own again.
TEST(DacConnection, OwnTransactionsInASharedOneAreItsSavepoints)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.db");
    DacConnection c, other;
    c.Open(DacConnectionDef::FromConnectionString("X", "Provider=SQLite;Data Source=" + file));
    other.Open(DacConnectionDef::FromConnectionString("Y", "Provider=SQLite;Data Source=" + file));
    const auto exec = [](DacConnection& ACon, const QString& ASql) {
        DacStatement s(&ACon);
        s.SetSQL(ASql);
        s.ExecSQL();
    };
    // The sub-select sorts the values before they are joined. An empty table gives NULL, which
    // reads as an empty string.
    const auto rows = [](DacConnection& ACon) {
        DacStatement s(&ACon);
        s.SetSQL("SELECT group_concat(A, ',') FROM (SELECT A FROM T ORDER BY A)");
        s.Open();
        return s.Value(0).toString();
    };
    exec(c, "CREATE TABLE T (A INTEGER PRIMARY KEY)");
    c.BeginSharedTransaction();
    EXPECT_TRUE(c.InSharedTransaction());
    EXPECT_FALSE(c.InTransaction());
    // Shared transactions do not nest, and the refused second one leaves the first open.
    EXPECT_THROW(c.BeginSharedTransaction(), DacError);
    EXPECT_THROW(c.Commit(), DacError);
    EXPECT_THROW(c.Rollback(), DacError);
    exec(c, "INSERT INTO T VALUES (1)");
    c.StartTransaction();
    EXPECT_TRUE(c.InTransaction());
    exec(c, "INSERT INTO T VALUES (2)");
    c.Commit();
    c.StartTransaction();
    exec(c, "INSERT INTO T VALUES (3)");
    c.Rollback();
    EXPECT_FALSE(c.InTransaction());
    c.StartTransaction();
    exec(c, "INSERT INTO T VALUES (4)");
    // The connection sees its own open work: 3 was rolled back, and 4 is still in an open own
    // transaction.
    EXPECT_EQ(rows(c), "1,2,4");
    EXPECT_EQ(rows(other), "");
    c.CommitSharedTransaction();
    EXPECT_FALSE(c.InSharedTransaction());
    EXPECT_FALSE(c.InTransaction());
    // 1 was written directly in the shared transaction and 2 was committed in an own one; 4 went
    // with the own transaction still open at the shared commit.
    EXPECT_EQ(rows(other), "1,2");
    // With no shared transaction open this does nothing and raises nothing.
    c.CommitSharedTransaction();

    c.BeginSharedTransaction();
    exec(c, "INSERT INTO T VALUES (5)");
    c.StartTransaction();
    // The key 1 exists, and OR ROLLBACK answers the clash by ending SQLite's whole transaction,
    // the 5 included, where an ordinary failure would undo the statement alone.
    EXPECT_THROW(exec(c, "INSERT OR ROLLBACK INTO T VALUES (1)"), DacError);
    // The whole transaction went with it: both its writers still hold it, lost, until each ends its own part.
    EXPECT_TRUE(c.InSharedTransaction());
    EXPECT_TRUE(c.InTransaction());
    EXPECT_NO_THROW(c.Rollback());
    EXPECT_FALSE(c.InTransaction());
    // No own transaction can start inside a shared one that is lost, since its work would have
    // nothing to belong to.
    EXPECT_THROW(c.StartTransaction(), DacError);
    // The shared commit raises because its work is gone, yet it ends the shared transaction, so
    // the connection can be used again.
    EXPECT_THROW(c.CommitSharedTransaction(), DacError);
    EXPECT_FALSE(c.InSharedTransaction());
    c.StartTransaction();
    exec(c, "INSERT INTO T VALUES (6)");
    c.Commit();
    EXPECT_EQ(rows(other), "1,2,6");
}

// A registration SQLite refuses for its arguments sets no message of the connection (the one there is tells of
// an earlier call, or of none): the refusal is told by its code. One refused for a running statement has its own.
TEST(DacSQLiteFunction, ARefusedRegistrationIsToldByItsOwnFailure)
{
    QTemporaryDir dir;
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("X", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    const auto none = [](const DacSQLiteArgs&, DacSQLiteResult& R) { R.SetNull(); };
    const auto noText = [](qint64) { return QByteArrayView(); };
    // SQLite accepts function names of up to 255 bytes, so this one is too long by a single byte.
    const QString longName(256, u'F');
    const struct
    {
        const char* Case;
        std::function<void()> Register;
        const char* Message;
    } cases[] = {
        {"too many arguments", [&] { DacSQLiteFunction f(c, QStringLiteral("F"), 200, none); },
         "bad parameter or other API misuse"},
        {"name too long, after a failed statement",
         [&] {
             // Leaves the message about the missing table on the connection. If the refusal were
             // told by that message, the expected text would not match.
             EXPECT_THROW(DacSQLiteCursor(c, QStringLiteral("SELECT * FROM MISSING")), DacError);
             DacSQLiteFunction f(c, longName, 1, none);
         },
         "bad parameter or other API misuse"},
        {"text function's name too long", [&] { DacSQLiteTextFunction f(c, longName, noText); },
         "bad parameter or other API misuse"},
        {"replaced while a statement runs",
         [&] {
             DacSQLiteFunction f(c, QStringLiteral("F"), 1, none);
             DacSQLiteCursor running(c, QStringLiteral("SELECT F(1) UNION ALL SELECT F(2)"));
             // One of two rows has been read, so the statement is still active and SQLite will not
             // replace the function it uses.
             ASSERT_TRUE(running.Next());
             DacSQLiteFunction again(c, QStringLiteral("F"), 1, none);
         },
         "unable to delete/modify user-function due to active statements"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.Case);
        try {
            // Each case ends in a refused constructor, so the exception leaves the lambda and the
            // objects made before it are destroyed in reverse order, the cursor before its
            // function.
            t.Register();
            ADD_FAILURE() << "registered";
        } catch (const DacError& e) {
            EXPECT_EQ(e.Message().toStdString(), t.Message);
        }
    }
}

TEST(DacSQLiteTextFunction, AStatementStillRunningWhenTheFunctionEndsGetsAnErrorNotTheEndedFunction)
{
    QTemporaryDir dir;
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("X", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    DacStatement s(&c);
    for (const char* sql : {"CREATE TABLE T (A INTEGER)", "INSERT INTO T VALUES (1),(2),(3)"}) {
        s.SetSQL(sql);
        s.ExecSQL();
    }
    // Both objects are held by pointer so that the test can end them while the cursor is running.
    // The callback reaches the list through a reference to this pointer, and value 1 reads entry
    // 0.
    auto texts = std::make_unique<QList<QByteArray>>(QList<QByteArray>{"one", "two", "three"});
    auto function = std::make_unique<DacSQLiteTextFunction>(
        c, QStringLiteral("TALVEX_TEST_TEXT"),
        [&texts](qint64 AValue) { return QByteArrayView(texts->at(static_cast<qsizetype>(AValue) - 1)); });
    DacSQLiteCursor running(c, QStringLiteral("SELECT TALVEX_TEST_TEXT(A) FROM T"));
    ASSERT_TRUE(running.Next());
    EXPECT_EQ(running.Str(0), "one");
    // The running statement keeps SQLite from removing the function; what it reached is gone.
    function.reset();
    texts.reset();
    // The second row calls the function again; it must answer with an error and not run the
    // callback, whose list no longer exists.
    EXPECT_THROW(running.Next(), DacError);
    // Ends the running statement; until then SQLite would refuse the new registration.
    running.Reset();
    // Once nothing runs, the name can be taken again.
    QByteArray other("again");
    DacSQLiteTextFunction again(c, QStringLiteral("TALVEX_TEST_TEXT"), [&other](qint64) { return QByteArrayView(other); });
    // The cursor prepared before starts again at the first row and now calls the function newly
    // registered under the name.
    ASSERT_TRUE(running.Next());
    EXPECT_EQ(running.Str(0), "again");
}

// A cursor still prepared keeps the old file open underneath, so it would read the file the user left.
TEST(DacSQLiteCursor, ACursorOfAConnectionOpenedAgainRefusesToRun)
{
    QTemporaryDir dir;
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("REPO", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    DacSQLiteExec(DacSQLiteCursor::Handle(c), QStringLiteral("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)"));
    DacSQLiteCursor cursor(c, QStringLiteral("SELECT A FROM T"));
    // The second file is new and has no table T, so a row from the cursor could only come from the
    // first file.
    c.Open(DacConnectionDef::FromConnectionString("REPO", "Provider=SQLite;Data Source=" + dir.filePath("b.db")));
    try {
        cursor.Next();
        FAIL() << "read the file closed";
    } catch (const DacError& e) {
        EXPECT_EQ(e.Message(), "The connection REPO was closed since the statement was prepared: SELECT A FROM T");
    }
    // A cursor prepared after the new opening works, and its count of 0 shows that it reads the
    // empty second file.
    DacSQLiteCursor fresh(c, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    ASSERT_TRUE(fresh.Next());
    EXPECT_EQ(fresh.Int64(0), 0);
}

// Closing the connection ends its functions: what they hold is gone before the objects that made them.
TEST(DacSQLiteFunction, FunctionsOutlivingTheirConnectionsOpeningEndWithoutReachingIt)
{
    QTemporaryDir dir;
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("REPO", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    auto text = std::make_unique<DacSQLiteTextFunction>(c, QStringLiteral("TALVEX_TEST_TEXT"),
                                                        [](qint64) { return QByteArrayView("x"); });
    auto function = std::make_unique<DacSQLiteFunction>(c, QStringLiteral("TALVEX_TEST_F"), 1,
                                                        [](const DacSQLiteArgs&, DacSQLiteResult& r) { r.SetInt64(1); });
    // Both function objects still live when the first opening ends, so they are destroyed below
    // with the handle they were registered on already given up.
    c.Open(DacConnectionDef::FromConnectionString("REPO", "Provider=SQLite;Data Source=" + dir.filePath("b.db")));
    text.reset();
    function.reset();
    DacSQLiteCursor q(c, QStringLiteral("SELECT 1"));
    EXPECT_TRUE(q.Next());
    // Registrations are not carried over: the new opening does not know the function.
    EXPECT_THROW(DacSQLiteCursor(c, QStringLiteral("SELECT TALVEX_TEST_F(1)")), DacError);
}

TEST(DacTrace, TracesStatementsAndErrorsButNoPassword)
{
    QTemporaryDir dir;
    const QString traceFile = dir.filePath("trace.txt");
    DacTraceStart(traceFile);
    {
        DacConnectionDef def = DacConnectionDef::FromConnectionString(
            "TRACED", "Provider=SQLite;Data Source=" + dir.filePath("a.db") + ";Password=s3cret");
        // Tracing is asked for in the definition of the connection too, besides starting the trace
        // file.
        def.MonitorFlatFile = true;
        DacConnection c;
        c.Open(def);
        DacStatement s(&c);
        s.SetSQL("SELECT :P AS X");
        s.ParamByName("P").Value = 42;
        s.Open();
        s.SetSQL("SELECT * FROM NOPE");
        EXPECT_THROW(s.Open(), DacError);
    }
    // The connection and its statement have ended with the block above, and the trace is stopped
    // before its file is read.
    DacTraceStop();
    QFile f(traceFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("TRACED: Connect TRACED")) << text.toStdString();
    // The statement is traced as written, with the parameter values in brackets behind it.
    EXPECT_TRUE(text.contains("SELECT :P AS X [P=42]"));
    EXPECT_TRUE(text.contains("no such table: NOPE"));
    EXPECT_FALSE(text.contains("s3cret"));
    // Once stopped, there is no trace object left.
    EXPECT_EQ(DacTrace(), nullptr);
}

} // namespace
