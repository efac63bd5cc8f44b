#include "dac/DacSQLiteFile.h"

#include "dac/DacConnection.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacStatement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

// A file opened by path takes statements, keeps them once closed, and a path that cannot be opened raises
// with the file's name.
TEST(DacSQLiteFile, OpensRunsAndClosesAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("plain.sqlite"));
    {
        const DacSQLiteFile db(file);
        ASSERT_NE(db.Handle(), nullptr);
        DacSQLiteExec(db.Handle(), QStringLiteral("CREATE TABLE T (A); BEGIN; INSERT INTO T VALUES (1),(2); COMMIT"));
        EXPECT_FALSE(DacSQLiteInTransaction(db.Handle()));
    }
    EXPECT_TRUE(QFile::exists(file));
    {
        const DacSQLiteFile db(file);
        // The rows are there: a second copy of them doubles the count a failing check reports.
        DacSQLiteExec(db.Handle(), QStringLiteral("INSERT INTO T SELECT A FROM T"));
        EXPECT_THROW(DacSQLiteExec(db.Handle(), QStringLiteral("CREATE TABLE T (B)")), DacError);
        DacSQLiteExec(db.Handle(), QStringLiteral("CREATE TABLE K (N CHECK (N <> 4))"));
        EXPECT_THROW(DacSQLiteExec(db.Handle(), QStringLiteral("INSERT INTO K SELECT COUNT(*) FROM T")), DacError);
    }
    try {
        const DacSQLiteFile missing(dir.filePath(QStringLiteral("no/such/folder/x.sqlite")));
        ADD_FAILURE() << "opened a file in a folder that does not exist";
    } catch (const DacError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("x.sqlite"))) << e.what();
    }
}

// A new database file is readable and writable by its owner only, whichever way it is opened and even where
// the process lets every local user read what it creates; a file that exists keeps its mode.
TEST(DacSQLiteFile, ANewFileIsTheOwnersOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct MaskScope
    {
        mode_t Old = umask(022);
        ~MaskScope() { umask(Old); }
    } mask;
    const auto mode = [](const QString& AFile) {
        struct stat st = {};
        EXPECT_EQ(stat(QFile::encodeName(AFile).constData(), &st), 0) << AFile.toStdString();
        return st.st_mode & 0777;
    };
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> ways{
        {"connection",
         [](const QString& AFile) {
             DacConnection c;
             c.Open(DacConnectionDef::FromConnectionString(QStringLiteral("X"),
                                                           QStringLiteral("Provider=SQLite;Data Source=") + AFile));
             DacStatement s(&c);
             s.SetSQL(QStringLiteral("CREATE TABLE T (A)"));
             s.ExecSQL();
         }},
        {"handle",
         [](const QString& AFile) {
             const DacSQLiteFile db(AFile);
             DacSQLiteExec(db.Handle(), QStringLiteral("CREATE TABLE T (A)"));
         }},
        // The SQLite ODBC driver makes the file itself, as it connects.
        {"ODBC connection",
         [](const QString& AFile) {
             DacConnection c;
             c.Open(DacConnectionDef::FromConnectionString(QStringLiteral("X"),
                                                           QStringLiteral("DRIVER={SQLite3};Database=") + AFile));
             DacStatement s(&c);
             s.SetSQL(QStringLiteral("CREATE TABLE T (A)"));
             s.ExecSQL();
         }},
    };
    for (const auto& [way, open] : ways) {
        const QString created = dir.filePath(QStringLiteral("new-%1.sqlite").arg(QLatin1String(way)));
        open(created);
        EXPECT_EQ(mode(created), 0600u) << way;
        // The process's own mask is as it was.
        const mode_t now = umask(022);
        EXPECT_EQ(now, mode_t(022)) << way;
        const QString existing = dir.filePath(QStringLiteral("old-%1.sqlite").arg(QLatin1String(way)));
        QFile(existing).open(QIODevice::WriteOnly);
        ASSERT_EQ(mode(existing), 0644u);
        open(existing);
        EXPECT_EQ(mode(existing), 0644u) << way;
    }
}
