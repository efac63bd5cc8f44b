#include "dac/DacSQLiteFile.h"

#include "dac/DacConnection.h"
#include "dac/DacSQLiteFunction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
