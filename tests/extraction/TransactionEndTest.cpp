// Runs of every extractor that writes the repository in a transaction, on its shipped sample, where the database
// ends that transaction itself: a trigger's RAISE(ROLLBACK) at the first insert into a table (standing for any error
// that ends the whole transaction), and a full disk from a step on (PRAGMA max_page_count). The run fails naming the
// database's reason, writes nothing after the end, and opening the repository names the failed step.
#include "DemoRepository.h"
#include "SampleRuns.h"
#include "dac/DacSQLiteFunction.h"

#include <gtest/gtest.h>

#include <utility>

using R = TLogTreeMessageResultKW;

namespace {

using talvex::test::SampleOf;
using talvex::test::SampleRunTest;

// One way the database ends the transaction: at the first insert into Table (a trigger), or with a full disk from
// the step FullFromStep on.
struct TEndCase
{
    const char* Sample;
    const char* Table;
    const char* FullFromStep = nullptr;
    bool RowWay = false;
};

void PrintTo(const TEndCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Sample << ' ' << ACase.Table << (ACase.FullFromStep ? " full disk" : " trigger")
          << (ACase.RowWay ? " row way" : "");
}

class TransactionEndedByTheDatabase : public SampleRunTest, public ::testing::WithParamInterface<TEndCase>
{
};

TEST_P(TransactionEndedByTheDatabase, FailsTheRunWithTheDatabasesReasonAndNamesTheFailedStep)
{
    const TEndCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpRun(SampleOf(c.Sample)));
    TADxConnectionKW& repo = dm->dbRepo();
    const QString table = QString::fromLatin1(c.Table);
    QString reason = QStringLiteral("database or disk is full");
    // Only the first insert meets the trigger: every statement after it would succeed.
    bool first = true;
    const DacSQLiteFunction once(repo.Dac(), QStringLiteral("talvex_test_first"), 0,
                                 [&first](const DacSQLiteArgs&, DacSQLiteResult& AResult) {
                                     AResult.SetInt64(std::exchange(first, false) ? 1 : 0);
                                 },
                                 false);
    if (!c.FullFromStep) {
        reason = QStringLiteral("the test ends the transaction at ") + table;
        talvex::test::ExecSQL(repo, QStringLiteral("CREATE TRIGGER TALVEX_TEST_END BEFORE INSERT ON ") + table +
                                        QStringLiteral(" WHEN talvex_test_first() BEGIN SELECT RAISE(ROLLBACK, '") +
                                        reason + QStringLiteral("'); END"));
    }
    auto e = SampleOf(c.Sample).NewExtractor();
    e->SetRowWay(c.RowWay);
    bool full = false;
    if (c.FullFromStep)
        e->OnStepProgress = [&](const QString& AStep, int, int) {
            if (full || AStep != QLatin1String(c.FullFromStep))
                return;
            // The file may not grow from here on.
            full = true;
            talvex::test::ExecSQL(repo, QStringLiteral("PRAGMA max_page_count = ") +
                                            talvex::test::RepoRows(repo, QStringLiteral("PRAGMA page_count")).value(0));
        };
    const bool ok = Run(*e);
    if (c.FullFromStep) {
        ASSERT_TRUE(full) << "no step " << c.FullFromStep;
    }
    const QStringList errors = talvex::test::LogEntries(*e, R::ltrError);
    EXPECT_FALSE(ok) << talvex::test::LogEntries(*e, R::ltrInfo).join('\n').toStdString();
    EXPECT_TRUE(errors.join('\n').contains(reason)) << errors.join('\n').toStdString();
    EXPECT_FALSE(repo.InTransaction());
    if (c.FullFromStep)
        talvex::test::ExecSQL(repo, QStringLiteral("PRAGMA max_page_count = 1073741823"));
    else
        talvex::test::ExecSQL(repo, QStringLiteral("DROP TRIGGER TALVEX_TEST_END"));
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM ") + table), "0")
        << "nothing of the table written outside the transaction";
    // Nor anything the later steps would write after it: no row of a table the run did not keep.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD F WHERE NOT EXISTS (SELECT 1 FROM DD_TABLE T WHERE "
                  "T.DD_TABLENAME = F.DD_TABLENAME)"),
              "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP R WHERE NOT EXISTS (SELECT 1 FROM DD_TABLE T WHERE "
                  "T.DD_TABLENAME = R.DD_CHILD_TABLENAME)"),
              "0");
    QString text;
    ASSERT_TRUE(RepositoryExtractionInterrupted(text));
    EXPECT_TRUE(text.contains(QStringLiteral(", failed in the step '"))) << text.toStdString();
}

const TEndCase EndCases[] = {
    {"SAPBW", "DD_DOMAIN"},
    {"SAPBW", "DD_DATAELEMENT"},
    {"SAPBW", "DD_TABLE"},
    {"SAPBW", "DD_FIELD"},
    {"SAPBW", "DD_RELATIONSHIP"},
    {"SAPBW", "DD_TREENODE"},
    {"SAPBW", "DD_TABLE", "DD02L / Table"},
    {"SAP", "DD_DOMAIN"},
    {"SAP", "DD_TABLE"},
    {"SAP", "DD_DOMAIN", nullptr, true},
    {"SAP", "DD_TABLE", nullptr, true},
    {"SAP", "DD_FIELD", nullptr, true},
    {"JDE", "DD_DOMAIN"},
    {"JDE", "DD_DATAELEMENT"},
    {"JDE", "DD_TABLE"},
    {"JDE", "DD_FIELD"},
    {"JDE", "DD_TABLE", "Read Table Info from XML"},
    {"PSoft", "DD_TABLE"},
    {"PSoft", "DD_FIELD"},
    {"PSoft", "DD_TREENODE"},
    {"PSoft", "DD_FIELD", "Fields and  Indices"},
    {"Siebel", "DD_TABLE"},
    {"Siebel", "DD_FIELD"},
    {"EBS", "DD_TABLE"},
    {"EBS", "DD_FIELD"},
};

INSTANTIATE_TEST_SUITE_P(Extractors, TransactionEndedByTheDatabase, ::testing::ValuesIn(EndCases));

// A reconnect during a SAP BW run takes back the transaction the run's steps share: the next step fails with that,
// and the run's end still says which step failed, as the transaction is ended before the marks are written.
TEST_F(SampleRunTest, AReconnectThatTookBackTheSharedTransactionStillNamesTheFailedStep)
{
    ASSERT_NO_FATAL_FAILURE(SetUpRun(SampleOf("SAPBW")));
    TADxConnectionKW& repo = dm->dbRepo();
    auto e = SampleOf("SAPBW").NewExtractor();
    bool reopened = false;
    e->OnStepProgress = [&](const QString& AStep, int, int) {
        if (reopened || AStep != QLatin1String("DD02L / Table"))
            return;
        reopened = true;
        repo.Close();
        repo.Open();
    };
    EXPECT_FALSE(Run(*e));
    ASSERT_TRUE(reopened);
    const QStringList errors = talvex::test::LogEntries(*e, R::ltrError);
    EXPECT_TRUE(errors.join('\n').contains("was closed during a transaction")) << errors.join('\n').toStdString();
    EXPECT_FALSE(repo.InTransaction());
    QString text;
    ASSERT_TRUE(RepositoryExtractionInterrupted(text));
    EXPECT_TRUE(text.contains(QStringLiteral(", failed in the step 'DD02L / Table'"))) << text.toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DOMAIN"), "0") << "the run's writes went with the transaction";
}

} // namespace
