#pragma once
// A database file in a folder of its own per test, reached through the driver the test is instantiated
// with, so that both drivers answer the same questions on the same schema.
#include "dac/DacConnection.h"
#include "dac/DacStatement.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>

namespace talvex::test {

inline void DacExec(DacConnection& AConnection, const QString& ASql)
{
    DacStatement s(&AConnection);
    s.SetSQL(ASql);
    s.ExecSQL();
}

// The values of column A of table T, in order, joined by commas.
inline QString DacRowsOfT(DacConnection& AConnection)
{
    DacStatement s(&AConnection);
    s.SetSQL("SELECT A FROM T ORDER BY A");
    s.Open();
    QStringList out;
    for (; !s.Eof(); s.Next())
        out << s.Value(0).toString();
    return out.join(u',');
}

class DacOnDriverFile : public ::testing::TestWithParam<Driver>
{
protected:
    // Builds the file from ASchema through the SQLite driver (none: the driver under test makes it), then
    // opens FConnection on it through the driver under test.
    void OpenThroughDriver(std::initializer_list<const char*> ASchema = {})
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath("db.sqlite");
        if (ASchema.size() > 0) {
            DacConnection c;
            c.Open(DacConnectionDef::FromConnectionString("SETUP", "Provider=SQLite;Data Source=" + FFile));
            for (const char* sql : ASchema)
                Exec(c, QString::fromLatin1(sql));
        }
        FConnection.Open(DacConnectionDef::FromConnectionString("TEST", ConnectionStringFor(GetParam(), FFile)));
    }
    static void Exec(DacConnection& AConnection, const QString& ASql) { DacExec(AConnection, ASql); }
    void Exec(const QString& ASql) { Exec(FConnection, ASql); }
    QString Rows() { return DacRowsOfT(FConnection); }

    QTemporaryDir FDir;
    QString FFile;
    DacConnection FConnection;
};

} // namespace talvex::test
