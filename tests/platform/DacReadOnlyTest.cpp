// A SQLite connection that only reads: a missing file is an error and stays missing, a file that is no database
// fails at the open with SQLite's reason, and nothing is written into a file that opened.
#include "dac/DacStatement.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using talvex::test::MessageOf;

DacConnectionDef ReadOnlyDef(const QString& AFile)
{
    DacConnectionDef d = DacConnectionDef::FromConnectionString("SRC", "Provider=SQLite;Data Source=" + AFile);
    d.ReadOnly = true;
    return d;
}

void Exec(DacConnection& AConnection, const char* ASql)
{
    DacStatement s(&AConnection);
    s.SetSQL(ASql);
    s.ExecSQL();
}

void MakeDatabase(const QString& AFile, bool AWal)
{
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("MAKE", "Provider=SQLite;Data Source=" + AFile));
    if (AWal) {
        DacStatement s(&c);
        s.SetSQL("PRAGMA journal_mode=WAL");
        s.Open();
    }
    Exec(c, "CREATE TABLE T (A INTEGER)");
    Exec(c, "INSERT INTO T VALUES (7)");
}

QByteArray Bytes(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message of a read-only open of AFile; "<no exception>" when it opened.
QString OpenMessage(const QString& AFile)
{
    DacConnection c;
    return MessageOf([&] { c.Open(ReadOnlyDef(AFile)); });
}

TEST(DacReadOnly, AMissingFileOrOneThatIsNoDatabaseFailsWithSQLitesReasonAndIsNeverWritten)
{
    QTemporaryDir dir;
    const struct
    {
        const char* Name;
        QByteArray Content; // the file's bytes; null for no file
        const char* Message;
    } cases[] = {
        {"missing.db", {}, "unable to open database file"},
        {"text.db", QByteArray(600, 'x'), "file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(c.Name);
        if (!c.Content.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Content);
        }
        EXPECT_EQ(OpenMessage(file), c.Message);
        EXPECT_EQ(QFile::exists(file), !c.Content.isNull());
        EXPECT_EQ(Bytes(file), c.Content);
    }
}

TEST(DacReadOnly, AFileThatOpensIsReadAndNeverWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("src.db");
    MakeDatabase(file, false);
    const QByteArray before = Bytes(file);
    DacConnection c;
    c.Open(ReadOnlyDef(file));
    DacStatement s(&c);
    s.SetSQL("SELECT A FROM T");
    s.Open();
    EXPECT_EQ(s.Value(0).toInt(), 7);
    s.Close();
    EXPECT_EQ(MessageOf([&] { Exec(c, "INSERT INTO T VALUES (8)"); }), "attempt to write a readonly database");
    c.Close();
    EXPECT_EQ(Bytes(file), before);
}

// SQLite reads a WAL file read-only only where it can make the shared-memory file beside it. Root writes into
// any folder, so as root the open runs in a child process under the unprivileged user "nobody".
TEST(DacReadOnly, AWalFileInAFolderTheUserCannotWriteFailsWithSQLitesReason)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/src.db";
    MakeDatabase(file, true);
    ASSERT_FALSE(QFile::exists(file + "-shm")) << "the last connection removes it";
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto listable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), listable));
    ASSERT_TRUE(QFile::setPermissions(folder, listable));
    ASSERT_TRUE(QFile::setPermissions(file, readable));
    // SQLite's reason: it may not make the shared-memory file, which a read-only connection must not write.
    const std::string expected = "attempt to write a readonly database";
    if (::geteuid() != 0) {
        EXPECT_EQ(OpenMessage(file).toStdString(), expected);
    } else {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipe[0]);
            constexpr uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                ::setresuid(nobody, nobody, nobody) != 0)
                ::_exit(2);
            const QByteArray message = OpenMessage(file).toUtf8();
            const bool written = ::write(pipe[1], message.constData(), size_t(message.size())) == message.size();
            ::_exit(written ? 0 : 3);
        }
        ::close(pipe[1]);
        QByteArray got;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, n);
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not run as nobody";
        EXPECT_EQ(got.toStdString(), expected);
    }
    EXPECT_FALSE(QFile::exists(file + "-shm"));
    QFile::setPermissions(folder, listable | QFile::WriteOwner);
    QFile::setPermissions(dir.path(), listable | QFile::WriteOwner);
}

} // namespace
