#include "dac/DacSQLitePageHandOver.h"
#include "dac/DacConnection.h"
#include "dac/DacSQLiteFunction.h"

#include "FullDiskVfs.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <functional>

namespace {

// Where SQLite's locks on a database file lie: a writer's reserved byte and the readers' shared range.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t ReservedByte = PendingByte + 1;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;

sqlite3* OpenDb(const QString& AFile)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(AFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    return db;
}

void Exec(sqlite3* ADb, const char* ASql)
{
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(ADb, ASql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << "\n" << ASql;
}

qint64 Count(sqlite3* ADb, const char* ASql)
{
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(ADb, ASql, -1, &st, nullptr), SQLITE_OK);
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

// The kind of lock this process holds on a byte range of the file, as an open-file-description lock query
// through AFd sees it (such a query conflicts with the process's own record locks): F_RDLCK, F_WRLCK or F_UNLCK.
short LockHeld(int AFd, off_t AStart, off_t ALength)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = AStart;
    fl.l_len = ALength;
    if (fcntl(AFd, F_OFD_GETLK, &fl) != 0)
        return -1;
    return fl.l_type;
}

class DacSQLitePageHandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath("db.sqlite");
        FWriter = OpenDb(FFile);
        Exec(FWriter, "CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT)");
        Exec(FWriter, "INSERT INTO T (B) VALUES ('first')");
        // Read-write, so that a write lock can be asked about; closed only once the connections are.
        FQueryFd = ::open(FFile.toUtf8().constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(FQueryFd, 0);
    }
    void TearDown() override
    {
        sqlite3_close(FWriter);
        if (FQueryFd >= 0)
            ::close(FQueryFd);
    }
    // Rows enough to fill many pages, inside the writer's open transaction.
    void WriteRows()
    {
        Exec(FWriter, "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<20000) "
                      "INSERT INTO T (B) SELECT printf('row %08d with some text to fill pages', I) FROM N");
    }

    QTemporaryDir FDir;
    QString FFile;
    sqlite3* FWriter = nullptr;
    int FQueryFd = -1;
};

TEST_F(DacSQLitePageHandOverTest, SentPagesReachTheFileBeforeTheCommitAndARollbackTakesThemBack)
{
    const qint64 sizeBefore = QFileInfo(FFile).size();
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        Exec(FWriter, "BEGIN");
        WriteRows();
        {
            DacSQLitePageHandOver handOver(FWriter);
            EXPECT_TRUE(handOver.Flushes());
            handOver.Send();
            // The pages are in the file while the transaction is still open.
            EXPECT_GT(QFileInfo(FFile).size(), sizeBefore + 20000 * 40);
            handOver.Send();
        }
        Exec(FWriter, commit ? "COMMIT" : "ROLLBACK");
        sqlite3* other = OpenDb(FFile);
        EXPECT_EQ(Count(other, "SELECT COUNT(*) FROM T"), commit ? 20001 : 1);
        EXPECT_EQ(Count(other, "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check<>'ok'"), 0);
        sqlite3_close(other);
    }
}

TEST_F(DacSQLitePageHandOverTest, AnInMemoryDatabaseIsFlushedByNoThread)
{
    sqlite3* mem = OpenDb(QStringLiteral(":memory:"));
    Exec(mem, "CREATE TABLE T (A)");
    Exec(mem, "BEGIN");
    Exec(mem, "INSERT INTO T VALUES (1)");
    {
        DacSQLitePageHandOver handOver(mem);
        EXPECT_FALSE(handOver.Flushes());
        handOver.Send();
    }
    Exec(mem, "COMMIT");
    EXPECT_EQ(Count(mem, "SELECT COUNT(*) FROM T"), 1);
    sqlite3_close(mem);
}

// SQLite sets no message of the connection where the cache flush fails: the failure is told by its own code.
TEST_F(DacSQLitePageHandOverTest, AFullDiskMetByTheHandOverIsReportedAsSuch)
{
    talvex::test::TFullDiskVfs disk;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(FFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, disk.Name()), SQLITE_OK);
    Exec(db, "BEGIN");
    Exec(db, "INSERT INTO T (B) SELECT B FROM T");
    {
        DacSQLitePageHandOver handOver(db);
        disk.SetFull(true);
        try {
            handOver.Send();
            ADD_FAILURE() << "the pages were written";
        } catch (const DacError& e) {
            EXPECT_EQ(e.Message().toStdString(), "database or disk is full");
        }
        disk.SetFull(false);
    }
    Exec(db, "ROLLBACK");
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM T"), 1);
    sqlite3_close(db);
}

// Inside the transaction the connection's writers share, a full disk met by the hand-over of an own transaction's
// pages is the reason the writers are told, at the own one's end and at the shared one's, not only that the
// transaction went.
TEST(DacSQLitePageHandOverOnConnection, AFullDiskItMeetsIsTheReasonTheWritersAreTold)
{
    QTemporaryDir dir;
    talvex::test::TFullDiskVfs disk;
    DacConnection con;
    con.Open(DacConnectionDef::FromConnectionString("TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    DacSQLiteExec(con, "CREATE TABLE T (B BLOB)");
    con.BeginSharedTransaction();
    con.StartTransaction();
    DacSQLiteExec(con, "INSERT INTO T (B) VALUES (zeroblob(100000))");
    const auto messageOf = [](const std::function<void()>& AWork) {
        try {
            AWork();
        } catch (const DacError& e) {
            return e.Message().toStdString();
        }
        return std::string("<no error>");
    };
    {
        DacSQLitePageHandOver handOver(con);
        disk.SetFull(true);
        EXPECT_EQ(messageOf([&] { handOver.Send(); }), "database or disk is full");
        disk.SetFull(false);
    }
    EXPECT_EQ(messageOf([&] { con.Commit(); }), "database or disk is full");
    EXPECT_EQ(messageOf([&] { con.CommitSharedTransaction(); }), "database or disk is full");
    EXPECT_FALSE(con.InSharedTransaction());
    con.Close();
}

// Closing a descriptor of a file drops every record lock the process holds on it. The hand-over's handle must
// not: a reader's shared lock and the writer's reserved lock, held by connections of this process while the
// hand-over ends, are still there afterwards. A descriptor of one's own, opened and closed, shows what the
// check would see otherwise.
TEST_F(DacSQLitePageHandOverTest, EndingTheHandOverKeepsTheLocksOfTheProcesssConnections)
{
    const std::function<void()> ends[] = {
        [this] {
            DacSQLitePageHandOver handOver(FWriter);
            ASSERT_TRUE(handOver.Flushes());
            // The reader holds pages back: SQLite leaves them to the commit.
            handOver.Send();
        },
        [this] {
            const int fd = ::open(FFile.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ::fdatasync(fd);
            ::close(fd);
        }};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "hand-over" : "own descriptor");
        sqlite3* reader = OpenDb(FFile);
        Exec(reader, "BEGIN");
        ASSERT_EQ(Count(reader, "SELECT COUNT(*) FROM T"), 1);
        Exec(FWriter, "BEGIN");
        WriteRows();
        ASSERT_EQ(LockHeld(FQueryFd, SharedFirst, SharedSize), F_RDLCK);
        ASSERT_EQ(LockHeld(FQueryFd, ReservedByte, 1), F_WRLCK);
        ends[i]();
        if (i == 0) {
            EXPECT_EQ(LockHeld(FQueryFd, SharedFirst, SharedSize), F_RDLCK);
            EXPECT_EQ(LockHeld(FQueryFd, ReservedByte, 1), F_WRLCK);
        } else {
            EXPECT_EQ(LockHeld(FQueryFd, SharedFirst, SharedSize), F_UNLCK);
            EXPECT_EQ(LockHeld(FQueryFd, ReservedByte, 1), F_UNLCK);
        }
        Exec(reader, "COMMIT");
        sqlite3_close(reader);
        Exec(FWriter, "ROLLBACK");
    }
}

} // namespace
