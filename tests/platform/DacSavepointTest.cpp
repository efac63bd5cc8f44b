// Savepoints of an open transaction, through both drivers: an unreleased one takes back what was written after it
// and leaves the transaction open, a released one keeps it, and guards nest.
#include "dac/DacSavepoint.h"
#include "DacDriverFixture.h"
#include "FullDiskVfs.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacSQLiteKeptRows.h"

#include <optional>

namespace {

using talvex::test::Driver;

class DacSavepointOnDriver : public talvex::test::DacOnDriverFile
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenThroughDriver());
        Exec("CREATE TABLE T (A VARCHAR(10))");
    }
    void Insert(const char* AValue) { Exec(QStringLiteral("INSERT INTO T VALUES ('%1')").arg(QLatin1String(AValue))); }
};

TEST_P(DacSavepointOnDriver, AnUnreleasedSavepointTakesBackItsRowsAndAReleasedOneKeepsThem)
{
    FConnection.StartTransaction();
    Insert("a");
    {
        DacSavepoint taken(FConnection);
        Insert("b");
    }
    {
        DacSavepoint kept(FConnection);
        Insert("c");
        kept.Release();
    }
    {
        DacSavepoint outer(FConnection);
        Insert("d");
        {
            DacSavepoint inner(FConnection);
            Insert("e");
            inner.Release();
        }
        EXPECT_EQ(Rows(), "a,c,d,e");
    }
    {
        DacSavepoint outer(FConnection);
        Insert("f");
        {
            DacSavepoint inner(FConnection);
            Insert("g");
        }
        outer.Release();
    }
    EXPECT_TRUE(FConnection.InTransaction());
    EXPECT_EQ(Rows(), "a,c,f");
    FConnection.Rollback();
    EXPECT_EQ(Rows(), "") << "the savepoints were parts of the transaction";
}

INSTANTIATE_TEST_SUITE_P(Drivers, DacSavepointOnDriver, ::testing::Values(Driver::SQLite, Driver::ODBC));

// A savepoint made outside a transaction begins one, and its release is that transaction's commit. Where the commit
// cannot be made (a reader of the file holds its read transaction longer than the busy wait; the disk is full), the
// release raises the database's reason and ends the transaction the savepoint began: nothing stays held for no
// one, nothing of it is kept, and the connection writes on. The same for the kept rows' insert, whose savepoint
// is of its own, and for a guard that ends unreleased.
TEST(DacSavepointBeginningATransaction, WhoseReleaseFailsEndsItWithTheDatabasesReason)
{
    enum class Way { Connection, Handle, KeptRows, Unreleased };
    enum class Trouble { Reader, FullDisk };
    struct TCase
    {
        const char* Name;
        Way By;
        Trouble With;
    };
    const TCase cases[] = {
        {"connection, reader", Way::Connection, Trouble::Reader},
        {"connection, full disk", Way::Connection, Trouble::FullDisk},
        {"handle, reader", Way::Handle, Trouble::Reader},
        {"handle, full disk", Way::Handle, Trouble::FullDisk},
        {"kept rows, reader", Way::KeptRows, Trouble::Reader},
        {"kept rows, full disk", Way::KeptRows, Trouble::FullDisk},
        {"unreleased, reader", Way::Unreleased, Trouble::Reader},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        // The process's file layer while it lives: the connections are closed before it ends.
        talvex::test::TFullDiskVfs disk;
        const DacConnectionDef def =
            DacConnectionDef::FromConnectionString("TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db"));
        DacConnection con, reader;
        con.Open(def);
        reader.Open(def);
        talvex::test::DacExec(con, "CREATE TABLE T (A VARCHAR(20))");
        // The wait for the reader is short in a test.
        talvex::test::DacExec(con, "PRAGMA busy_timeout = 20");
        sqlite3* db = DacSQLiteCursor::Handle(con);
        const auto trouble = [&] {
            if (c.With == Trouble::Reader) {
                reader.StartTransaction();
                EXPECT_EQ(talvex::test::DacRowsOfT(reader), "") << "the reader holds its read transaction";
            } else
                disk.RefuseNextWrite();
        };
        QString error;
        try {
            if (c.By == Way::KeptRows) {
                DacSQLiteKeptRows kept;
                {
                    const DacSQLiteFunction keep(
                        con, QStringLiteral("keep"), 1,
                        [&kept](const DacSQLiteArgs& A, DacSQLiteResult& R) {
                            kept.Keep(A, 0, 1);
                            R.SetNull();
                        },
                        false);
                    DacSQLiteExec(con, QStringLiteral("SELECT keep('a'), keep('b')"));
                }
                trouble();
                kept.InsertInto(con, QStringLiteral("INSERT INTO T VALUES (?1)"));
            } else {
                std::optional<DacSavepoint> savepoint;
                if (c.By == Way::Handle)
                    savepoint.emplace(db);
                else
                    savepoint.emplace(con);
                EXPECT_TRUE(savepoint->BeganTransaction());
                talvex::test::DacExec(con, "INSERT INTO T VALUES ('a')");
                trouble();
                if (c.By == Way::Unreleased) {
                    // A guard that ends unreleased takes the savepoint back: the release of nothing that follows
                    // is a commit too, which the reader refuses as well.
                    talvex::test::DacExec(con, "INSERT INTO T SELECT A || 'x' FROM T");
                    savepoint.reset();
                    error = QStringLiteral("<taken back>");
                } else
                    savepoint->Release();
            }
        } catch (const DacError& e) {
            error = e.Message();
        }
        if (c.By == Way::Unreleased)
            EXPECT_EQ(error, QStringLiteral("<taken back>"));
        else
            EXPECT_EQ(error, c.With == Trouble::Reader ? QStringLiteral("database is locked")
                                                       : QStringLiteral("database or disk is full"));
        EXPECT_FALSE(DacSQLiteInTransaction(db)) << "held for no one";
        EXPECT_FALSE(con.InTransaction());
        if (c.With == Trouble::Reader)
            reader.Rollback();
        disk.SetFull(false);
        EXPECT_EQ(talvex::test::DacRowsOfT(con), "") << "nothing of it kept";
        talvex::test::DacExec(con, "INSERT INTO T VALUES ('c')");
        EXPECT_EQ(talvex::test::DacRowsOfT(reader), "c") << "the next write lasts";
        reader.Close();
        con.Close();
    }
}

} // namespace
