// A transaction that ends under its writers: taken back by the database at an error (SQLite on a full disk), or
// by a close of the connection. Its writers learn why, and nothing they write after it lands outside it.
#include "DacDriverFixture.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacSQLiteKeptRows.h"
#include "dac/DacSavepoint.h"

#include <QDir>

#include <functional>
#include <optional>

namespace {

using talvex::test::ConnectionStringFor;
using talvex::test::Driver;

// The message of the error AWork raises.
QString MessageOf(const std::function<void()>& AWork)
{
    try {
        AWork();
    } catch (const DacError& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

class DacTransactionEndOnDriver : public talvex::test::DacOnDriverFile
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenThroughDriver({"CREATE TABLE T (A VARCHAR(4000))"}));
    }
    void Reopen()
    {
        FConnection.Close();
        FConnection.Open(DacConnectionDef::FromConnectionString("TEST", ConnectionStringFor(GetParam(), FFile)));
    }
};

const QString Lost = QStringLiteral("The connection TEST was closed during a transaction: what the transaction wrote "
                                    "was rolled back");

// A writer whose transaction a reconnect took back fails, with whatever statement it goes on with, until it ends the
// transaction: by Commit, which raises why, or by Rollback, which finds nothing left to take back.
TEST_P(DacTransactionEndOnDriver, WritersOfATransactionTakenBackByAReopenFailUntilTheyEndIt)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "Commit" : "Rollback");
        FConnection.StartTransaction();
        DacStatement writer(&FConnection);
        writer.SetSQL("INSERT INTO T VALUES (:A)");
        writer.ParamByName("A").Value = QStringLiteral("a");
        writer.ExecSQL();
        Reopen();
        EXPECT_TRUE(FConnection.InTransaction()) << "still its writers'";
        writer.ParamByName("A").Value = QStringLiteral("b");
        EXPECT_EQ(MessageOf([&] { writer.ExecSQL(); }), Lost);
        EXPECT_EQ(MessageOf([&] { Exec("INSERT INTO T VALUES ('c')"); }), Lost);
        EXPECT_EQ(MessageOf([&] { DacSavepoint s(FConnection); }), Lost);
        EXPECT_EQ(MessageOf([&] { FConnection.StartTransaction(); }), Lost);
        if (commit)
            EXPECT_EQ(MessageOf([&] { FConnection.Commit(); }), Lost);
        else
            EXPECT_EQ(MessageOf([&] { FConnection.Rollback(); }), QStringLiteral("<no error>"));
        EXPECT_FALSE(FConnection.InTransaction());
        EXPECT_EQ(Rows(), "") << "nothing written outside the transaction, nothing of it kept";
        writer.ExecSQL();
        EXPECT_EQ(Rows(), "b") << "the transaction ended, the connection works again";
        Exec("DELETE FROM T");
    }
}

// A row error that ended the transaction with it (a trigger's RAISE(ROLLBACK), which SQLite reports as a constraint
// of the row) refuses more than the row: the array execution and the single statement end with the trigger's
// reason, as an error that refuses no row, no row after it is written outside the transaction, and the commit
// raises that reason, through both drivers (the SQLite ODBC driver does not tell that the transaction ended).
TEST_P(DacTransactionEndOnDriver, ARowErrorThatEndedTheTransactionIsNoRefusedRow)
{
    Exec("CREATE TRIGGER T_END BEFORE INSERT ON T WHEN NEW.A = 'end' BEGIN SELECT RAISE(ROLLBACK, 'ended by the "
         "trigger'); END");
    const QString reason = QStringLiteral("ended by the trigger");
    for (const bool array : {true, false}) {
        SCOPED_TRACE(array ? "array" : "statement");
        FConnection.StartTransaction();
        Exec("INSERT INTO T VALUES ('a')");
        DacStatement s(&FConnection);
        s.SetSQL("INSERT INTO T VALUES (:A)");
        int offered = 0;
        bool refused = true;
        QString error = QStringLiteral("<no error>");
        try {
            if (array) {
                s.Params().SetArraySize(3);
                const char* values[] = {"b", "end", "c"};
                for (int i = 0; i < 3; ++i)
                    s.ParamByName("A").ArrayValues[i] = QString::fromLatin1(values[i]);
                s.OnArrayError = [&offered](DacArrayError& AError) {
                    ++offered;
                    AError.Action = DacErrorAction::eaSkip;
                };
                s.ExecuteArray(3);
            } else {
                s.ParamByName("A").Value = QStringLiteral("end");
                s.ExecSQL();
            }
        } catch (const DacError& e) {
            error = e.Message();
            refused = e.RowRefused();
        }
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        EXPECT_FALSE(refused);
        EXPECT_EQ(offered, 0) << "no row is skipped where the transaction is gone";
        const QString commit = MessageOf([&] { FConnection.Commit(); });
        EXPECT_TRUE(commit.contains(reason)) << commit.toStdString();
        EXPECT_FALSE(FConnection.InTransaction());
        EXPECT_EQ(Rows(), "") << "nothing written outside the transaction, nothing of it kept";
        Exec("INSERT INTO T VALUES ('d')");
        EXPECT_EQ(Rows(), "d") << "the connection works on";
        Exec("DELETE FROM T");
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DacTransactionEndOnDriver, ::testing::Values(Driver::SQLite, Driver::ODBC));

// The run's shared transaction and an own one in it, both taken back by a reopen: the own one's Rollback leaves the
// shared one's writers still to be told, by CommitSharedTransaction.
TEST(DacTransactionEnd, ASharedTransactionTakenBackByAReopenIsRaisedAtItsCommit)
{
    QTemporaryDir dir;
    const DacConnectionDef def = DacConnectionDef::FromConnectionString(
        "TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db"));
    DacConnection c;
    c.Open(def);
    const auto exec = [&c](const QString& ASql) {
        DacStatement s(&c);
        s.SetSQL(ASql);
        s.ExecSQL();
    };
    exec("CREATE TABLE T (A INTEGER)");
    c.BeginSharedTransaction();
    exec("INSERT INTO T VALUES (1)");
    c.StartTransaction();
    exec("INSERT INTO T VALUES (2)");
    c.Close();
    c.Open(def);
    EXPECT_TRUE(c.InSharedTransaction());
    c.Rollback();
    EXPECT_THROW(exec("INSERT INTO T VALUES (3)"), DacError);
    try {
        c.CommitSharedTransaction();
        FAIL() << "committed a transaction that is gone";
    } catch (const DacError& e) {
        EXPECT_EQ(e.Message(), Lost);
    }
    EXPECT_FALSE(c.InSharedTransaction());
    DacStatement s(&c);
    s.SetSQL("SELECT COUNT(*) FROM T");
    s.Open();
    EXPECT_EQ(s.Value(0).toInt(), 0);
}

// SQLite rolls back the whole transaction when the file may not grow: the array execution ends with that error at
// once (its handler would skip the row and the rows after it would be written outside the transaction), and the end
// of the transaction's savepoint or of the transaction itself raises the same error, not that the savepoint or the
// transaction is missing.
TEST(DacTransactionEnd, AFullDiskEndsTheArrayAndTheTransactionWithTheDatabasesOwnError)
{
    enum class End { Savepoint, Commit, SharedCommit };
    for (const End end : {End::Savepoint, End::Commit, End::SharedCommit}) {
        SCOPED_TRACE(static_cast<int>(end));
        QTemporaryDir dir;
        DacConnection c;
        c.Open(DacConnectionDef::FromConnectionString("TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
        DacStatement s(&c);
        for (const char* sql : {"CREATE TABLE T (A VARCHAR(4000))", "CREATE INDEX T_A ON T (A)",
                                "PRAGMA max_page_count = 8"}) {
            s.SetSQL(sql);
            s.ExecSQL();
        }
        if (end == End::SharedCommit)
            c.BeginSharedTransaction();
        c.StartTransaction();
        std::optional<DacSavepoint> savepoint;
        if (end == End::Savepoint)
            savepoint.emplace(c);
        s.SetSQL("INSERT INTO T VALUES (:A)");
        s.Params().SetArraySize(100);
        for (int i = 0; i < 100; ++i)
            s.ParamByName("A").ArrayValues[i] = QString(1500, QChar(u'a' + i % 26)) + QString::number(i);
        int offered = 0;
        s.OnArrayError = [&offered](DacArrayError& AError) {
            ++offered;
            AError.Action = DacErrorAction::eaSkip;
        };
        const QString full = QStringLiteral("database or disk is full");
        try {
            s.ExecuteArray(100);
            FAIL() << "the rows fitted";
        } catch (const DacError& e) {
            EXPECT_EQ(e.Message(), full);
        }
        EXPECT_EQ(offered, 0) << "no row is skipped where the transaction is gone";
        try {
            if (savepoint)
                savepoint->Release();
            else
                c.Commit();
            FAIL() << "the end of a transaction that is gone succeeded";
        } catch (const DacError& e) {
            EXPECT_EQ(e.Message(), full);
        }
        savepoint.reset();
        if (c.InTransaction()) {
            EXPECT_NO_THROW(c.Rollback());
        }
        EXPECT_FALSE(c.InTransaction());
        if (end == End::SharedCommit) {
            // The shared transaction went with it: its commit says why, as the own one's did.
            try {
                c.CommitSharedTransaction();
                FAIL() << "committed a shared transaction that is gone";
            } catch (const DacError& e) {
                EXPECT_EQ(e.Message(), full);
            }
        }
        EXPECT_NO_THROW(c.CommitSharedTransaction());
        s.SetSQL("SELECT COUNT(*) FROM T");
        s.Open();
        EXPECT_EQ(s.Value(0).toInt(), 0);
    }
}

// A transaction the database ended itself (a trigger's RAISE(ROLLBACK) standing for any such error, and a full disk)
// is lost to its writers as one a reopen took back, with the database's own error as the reason: own, shared, or
// own inside the shared one, every later statement of every kind on the connection, also after a reopen, raises that
// error and writes nothing, until the writer ends the transaction; its commit raises the error, a rollback takes it
// as ended (the shared one's writer still ends that by its commit).
TEST(DacTransactionEnd, ATransactionTheDatabaseEndedIsLostWithItsErrorUntilItsWriterEndsIt)
{
    enum class Held { Own, Shared, OwnInShared };
    struct TEnd
    {
        const char* Name;
        const char* Setup;
        QString Reason;
    };
    const TEnd ends[] = {
        {"trigger", "CREATE TRIGGER T_REFUSE BEFORE INSERT ON T WHEN length(NEW.A) > 1000 BEGIN "
                    "SELECT RAISE(ROLLBACK, 'refused by the trigger'); END",
         QStringLiteral("refused by the trigger")},
        {"full disk", "PRAGMA max_page_count = 8", QStringLiteral("database or disk is full")},
    };
    for (const TEnd& end : ends)
        for (const Held held : {Held::Own, Held::Shared, Held::OwnInShared})
            for (const bool commit : {true, false})
                for (const bool reopen : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << end.Name << " held " << static_cast<int>(held)
                                                      << (commit ? " commit" : " rollback") << (reopen ? " reopened" : ""));
                    QTemporaryDir dir;
                    const DacConnectionDef def =
                        DacConnectionDef::FromConnectionString("TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db"));
                    DacConnection c;
                    c.Open(def);
                    DacStatement s(&c);
                    const auto exec = [&s](const QString& ASql) {
                        s.SetSQL(ASql);
                        s.ExecSQL();
                    };
                    for (const char* sql : {"CREATE TABLE T (A VARCHAR(4000))", "CREATE INDEX T_A ON T (A)", end.Setup})
                        exec(QString::fromLatin1(sql));
                    if (held != Held::Own)
                        c.BeginSharedTransaction();
                    if (held != Held::Shared)
                        c.StartTransaction();
                    exec("INSERT INTO T VALUES ('a')");
                    DacStatement writer(&c);
                    writer.SetSQL("INSERT INTO T VALUES (:A)");
                    writer.ParamByName("A").Value = QString(200000, u'x');
                    EXPECT_EQ(MessageOf([&] { writer.ExecSQL(); }), end.Reason);
                    if (reopen) {
                        c.Close();
                        c.Open(def);
                    }
                    EXPECT_EQ(c.InTransaction(), held != Held::Shared) << "still its writers'";
                    EXPECT_EQ(c.InSharedTransaction(), held != Held::Own);
                    writer.ParamByName("A").Value = QStringLiteral("b");
                    DacStatement array(&c);
                    array.SetSQL("INSERT INTO T VALUES (:A)");
                    array.Params().SetArraySize(1);
                    array.ParamByName("A").ArrayValues[0] = QStringLiteral("c");
                    int offered = 0;
                    array.OnArrayError = [&offered](DacArrayError& AError) {
                        ++offered;
                        AError.Action = DacErrorAction::eaRetry;
                    };
                    const std::function<void()> later[] = {
                        [&] { writer.ExecSQL(); },
                        [&] { array.ExecuteArray(1); },
                        [&] { exec("INSERT INTO T VALUES ('d')"); },
                        [&] {
                            DacStatement q(&c);
                            q.SetSQL("SELECT COUNT(*) FROM T");
                            q.Open();
                        },
                        [&] { DacSQLiteCursor(c, "INSERT INTO T VALUES ('e')").Next(); },
                        [&] { DacSQLiteExec(c, "INSERT INTO T VALUES ('f')"); },
                        [&] { DacSQLiteKeptRows().InsertInto(c, "INSERT INTO T VALUES (?)"); },
                        [&] { DacSavepoint p(c); },
                        [&] { c.StartTransaction(); },
                        [&] { c.BeginSharedTransaction(); },
                    };
                    for (size_t i = 0; i < std::size(later); ++i)
                        EXPECT_EQ(MessageOf(later[i]), end.Reason) << "statement " << i;
                    EXPECT_EQ(offered, 0) << "no row is retried where the transaction is gone";
                    if (held != Held::Shared) {
                        if (commit)
                            EXPECT_EQ(MessageOf([&] { c.Commit(); }), end.Reason);
                        else
                            EXPECT_EQ(MessageOf([&] { c.Rollback(); }), QStringLiteral("<no error>"));
                        EXPECT_FALSE(c.InTransaction());
                    }
                    if (held != Held::Own) {
                        EXPECT_EQ(MessageOf([&] { writer.ExecSQL(); }), end.Reason) << "the run's still";
                        EXPECT_EQ(MessageOf([&] { c.CommitSharedTransaction(); }), end.Reason);
                        EXPECT_FALSE(c.InSharedTransaction());
                    }
                    s.SetSQL("SELECT COUNT(*) FROM T");
                    s.Open();
                    EXPECT_EQ(s.Value(0).toInt(), 0) << "nothing written outside the transaction, nothing of it kept";
                    writer.ExecSQL();
                    EXPECT_NO_THROW(c.CommitSharedTransaction());
                    s.Open();
                    EXPECT_EQ(s.Value(0).toInt(), 1) << "the transaction ended, the connection works again";
                }
}

} // namespace
