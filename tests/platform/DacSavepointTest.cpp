// Savepoints of an open transaction, through both drivers: an unreleased one takes back what was written after it
// and leaves the transaction open, a released one keeps it, and guards nest.
#include "DacDriverFixture.h"
#include "dac/DacSavepoint.h"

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

} // namespace
