/*
 * Registers C++ callbacks as SQL functions on in-memory databases and checks what SQL gets back
 * from them, then checks the helpers that run scripts and report transaction, trigger and column
 * state. Each test declares the MemoryDb before the function object, so the function ends while
 * its handle is still open. Results and failures alike come back from Text as one string, whose
 * prefix tells a failed prepare from a failed run.
 */
#include "dac/DacSQLiteFunction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdexcept>

namespace {

struct MemoryDb
{
    sqlite3* Db = nullptr;
    MemoryDb() { sqlite3_open(":memory:", &Db); }
    ~MemoryDb() { sqlite3_close_v2(Db); }
    // Steps once and returns the first column of the first row; further rows are not read. A
    // statement without rows gives an empty string, and SQL NULL gives the word NULL.
    QString Text(const char* ASql) const
    {
        sqlite3_stmt* st = nullptr;
        const int prepared = sqlite3_prepare_v2(Db, ASql, -1, &st, nullptr);
        if (prepared != SQLITE_OK)
            return QStringLiteral("prepare: ") + DacSQLiteErrorText(Db, prepared);
        QString out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            out = sqlite3_column_type(st, 0) == SQLITE_NULL
                      ? QStringLiteral("NULL")
                      : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else if (rc != SQLITE_DONE)
            out = QStringLiteral("error: ") + DacSQLiteErrorText(Db, rc);
        // The column text belongs to the statement, so it is copied into the QString before this.
        sqlite3_finalize(st);
        return out;
    }
};

} // namespace

TEST(DacSQLiteFunction, ArgumentsAndResultsOfEveryKind)
{
    MemoryDb m;
    // The function answers with its first argument's kind and value, or the second argument's as a blob.
    DacSQLiteFunction f(m.Db, QStringLiteral("probe"), -1, [](const DacSQLiteArgs& A, DacSQLiteResult& R) {
        // The second argument decides, whatever the first is: probe(1, 'AB') answers the bytes 41
        // 42.
        if (A.Count() > 1) {
            R.SetBlob(A.Blob(1));
            return;
        }
        switch (A.Type(0)) {
        case DacSQLiteType::Integer: R.SetInt64(A.Int64(0) * 2); break;
        case DacSQLiteType::Float: R.SetDouble(A.Double(0) / 2); break;
        case DacSQLiteType::Text: R.SetUtf8(QByteArray("<") + A.Utf8(0).toByteArray() + ">"); break;
        case DacSQLiteType::Null: R.SetNull(); break;
        // Of SQLite's five storage classes only the blob is left here; it is passed on unchanged.
        default: R.SetArg(A, 0); break;
        }
    });
    const struct
    {
        const char* Sql;
        const char* Expected;
    } cases[] = {
        {"SELECT probe(21)", "42"},
        {"SELECT probe(3.0)", "1.5"},
        {"SELECT probe('äb')", "<äb>"},
        {"SELECT probe(NULL)", "NULL"},
        {"SELECT typeof(probe(x'00ff'))", "blob"},
        {"SELECT hex(probe(1, 'AB'))", "4142"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.Text(c.Sql), QString::fromUtf8(c.Expected)) << c.Sql;
}

TEST(DacSQLiteFunction, AnErrorOrExceptionEndsTheStatementAndTheFunctionEndsWithItsObject)
{
    MemoryDb m;
    {
        DacSQLiteFunction f(m.Db, QStringLiteral("fails"), 1, [](const DacSQLiteArgs& A, DacSQLiteResult& R) {
            if (A.Int(0) == 1)
                R.SetError(QStringLiteral("told so"));
            else
                throw std::runtime_error("thrown");
        });
        EXPECT_EQ(m.Text("SELECT fails(1)"), QStringLiteral("error: told so"));
        // The exception's text arrives as an SQL error; nothing is thrown through SQLite's own C
        // frames.
        EXPECT_EQ(m.Text("SELECT fails(2)"), QStringLiteral("error: thrown"));
    }
    EXPECT_TRUE(m.Text("SELECT fails(1)").startsWith(QStringLiteral("prepare: no such function")));
}

TEST(DacSQLiteFunction, ExecTransactionTriggersAndColumnDeclarations)
{
    MemoryDb m;
    // The script ends in an open BEGIN, which the next check relies on.
    DacSQLiteExec(m.Db, QStringLiteral("CREATE TABLE T (A TEXT COLLATE NOCASE, B); BEGIN"));
    EXPECT_TRUE(DacSQLiteInTransaction(m.Db));
    DacSQLiteExec(m.Db, QStringLiteral("COMMIT"));
    EXPECT_FALSE(DacSQLiteInTransaction(m.Db));
    EXPECT_THROW(DacSQLiteExec(m.Db, QStringLiteral("INSERT INTO Nowhere VALUES (1)")), DacError);
    EXPECT_TRUE(DacSQLiteTriggersEnabled(m.Db));
    QString type, collation;
    ASSERT_TRUE(DacSQLiteColumnDeclaration(m.Db, QStringLiteral("T"), QStringLiteral("A"), type, collation));
    EXPECT_EQ(type, QStringLiteral("TEXT"));
    EXPECT_EQ(collation, QStringLiteral("NOCASE"));
    ASSERT_TRUE(DacSQLiteColumnDeclaration(m.Db, QStringLiteral("T"), QStringLiteral("B"), type, collation));
    // B is declared without a type: the column is found, but its type is empty.
    EXPECT_EQ(type, QString());
    EXPECT_FALSE(DacSQLiteColumnDeclaration(m.Db, QStringLiteral("T"), QStringLiteral("C"), type, collation));
}
