// Runs of every extractor that writes the repository in a transaction, on its shipped sample, where the database
// ends that transaction itself: a trigger's RAISE(ROLLBACK) at the first insert into a table (standing for any error
// that ends the whole transaction), and a full disk from a step on (PRAGMA max_page_count). The run fails naming the
// database's reason, writes nothing after the end, and opening the repository names the failed step.
#include "DemoRepository.h"
#include "ExtractWizardRun.h"
#include "ExtractionFixture.h"
#include "FullDiskVfs.h"
#include "SampleRuns.h"
#include "ScriptedDialogs.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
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

// The disk refuses the first page that goes to the repository's file at the first commit from the start of a step
// on (SAP BW's steps share the run's transaction), or (AtCommit false) the first page from there on, and has room
// again after. The transaction ends with the failure: the run fails naming the database's reason, the failed mark
// is written, the repository's languages read, and another repository opens in the same process.
// Refuses through ADisk the first page of the first commit on ADb once armed (the pages a transaction holds in
// the cache go to the file at its commit).
class TRefuseAtNextCommit
{
public:
    TRefuseAtNextCommit(sqlite3* ADb, talvex::test::TFullDiskVfs& ADisk) : FDb(ADb), FDisk(ADisk) {}
    ~TRefuseAtNextCommit() { sqlite3_commit_hook(FDb, nullptr, nullptr); }
    TRefuseAtNextCommit(const TRefuseAtNextCommit&) = delete;
    TRefuseAtNextCommit& operator=(const TRefuseAtNextCommit&) = delete;
    void Arm() { sqlite3_commit_hook(FDb, Hook, this); }
    // Whether a commit came after Arm.
    bool Done() const { return FDone; }

private:
    static int Hook(void* AThis)
    {
        auto& r = *static_cast<TRefuseAtNextCommit*>(AThis);
        if (!std::exchange(r.FDone, true))
            r.FDisk.RefuseNextWrite();
        return 0; // the commit goes on
    }
    sqlite3* FDb;
    talvex::test::TFullDiskVfs& FDisk;
    bool FDone = false;
};

struct TFailedCommitCase
{
    const char* Sample;
    const char* FromStep;
    bool AtCommit = true;
};

void PrintTo(const TFailedCommitCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Sample << " at " << ACase.FromStep;
}

class CommitMeetsAFullDisk : public SampleRunTest, public ::testing::WithParamInterface<TFailedCommitCase>
{
};

TEST_P(CommitMeetsAFullDisk, EndsTheTransactionFailsTheRunAndTheNextRepositoryOpens)
{
    const TFailedCommitCase& c = GetParam();
    // The process's file layer while it lives: the repository opened through it is closed before it ends.
    talvex::test::TFullDiskVfs disk;
    const auto close = qScopeGuard([this] {
        dm->DBRepoClose();
        dm->dbSource().Close();
    });
    ASSERT_NO_FATAL_FAILURE(SetUpRun(SampleOf(c.Sample)));
    TADxConnectionKW& repo = dm->dbRepo();
    auto e = SampleOf(c.Sample).NewExtractor();
    sqlite3* db = DacSQLiteCursor::Handle(repo.Dac());
    ASSERT_NE(db, nullptr);
    bool armed = false;
    TRefuseAtNextCommit atCommit(db, disk);
    QStringList steps;
    e->OnStepProgress = [&](const QString& AStep, int, int) {
        steps << AStep;
        if (armed || AStep != QLatin1String(c.FromStep))
            return;
        armed = true;
        if (!c.AtCommit) {
            disk.RefuseNextWrite();
            return;
        }
        atCommit.Arm();
    };
    const bool ok = Run(*e);
    disk.SetFull(false);
    ASSERT_TRUE(armed) << "no step " << c.FromStep << " in: " << steps.join(" | ").toStdString();
    EXPECT_TRUE(!c.AtCommit || atCommit.Done()) << "no commit after " << c.FromStep;
    EXPECT_TRUE(disk.Refused());
    const QStringList errors = talvex::test::LogEntries(*e, R::ltrError);
    EXPECT_FALSE(ok) << talvex::test::LogEntries(*e, R::ltrInfo).join('\n').toStdString();
    // The run's last word on it is the database's reason, not only that the transaction went.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().contains("database or disk is full")) << errors.join('\n').toStdString();
    EXPECT_FALSE(errors.join('\n').contains("The database ended the transaction")) << errors.join('\n').toStdString();
    EXPECT_FALSE(repo.InTransaction());
    EXPECT_FALSE(repo.Dac().DatabaseInTransaction()) << "held for no one";
    QString text;
    EXPECT_TRUE(RepositoryExtractionInterrupted(text));
    EXPECT_TRUE(text.contains(QStringLiteral(", failed in the step '"))) << text.toStdString() << "\n"
                                                                         << errors.join('\n').toStdString();
    QString info;
    EXPECT_NO_THROW(TalvexRepoSetting->RepoDBSyncLanguages(info, repo));
    // A repository of its own, made and opened on the same connection.
    ASSERT_NO_FATAL_FAILURE(NewRepository(dir.filePath("other.sqlite")));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "0");
    EXPECT_FALSE(RepositoryExtractionInterrupted(text)) << text.toStdString();
}

const TFailedCommitCase FailedCommitCases[] = {
    {"SAP", "DD02L / Table"},
    {"SAPBW", "DD02L / Table"},
    // The reorganisation hands its pages to the file inside the run's transaction.
    {"SAPBW", "Reorganisation of Repository after Extract", false},
    {"JDE", "Read Table Info from XML"},
    {"PSoft", "Fields and  Indices"},
    {"Siebel", "Fields + Primary Keys"},
    {"EBS", "Fields + Primary Keys"},
};

INSTANTIATE_TEST_SUITE_P(Extractors, CommitMeetsAFullDisk, ::testing::ValuesIn(FailedCommitCases));

// The same through the extraction wizard: after the run failed at the commit, the wizard reads the repository's
// languages without an error of its own, and the user sees the run's failure only.
TEST_F(SampleRunTest, TheWizardReadsTheLanguagesAfterARunWhoseCommitMetAFullDisk)
{
    talvex::test::TFullDiskVfs disk;
    const auto close = qScopeGuard([this] {
        dm->DBRepoClose();
        dm->dbSource().Close();
    });
    ASSERT_NO_FATAL_FAILURE(SetUpRun(SampleOf("EBS")));
    const talvex::test::NewExtractLogs logs;
    std::unique_ptr<TfrmExtractWizard> w;
    ASSERT_NO_FATAL_FAILURE(talvex::test::OpenExtractWizardAtLanguages<TExtractorORAEBS>(w, 15));
    talvex::test::ChooseWizardLanguages(*w, {"E"});
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageExtract);
    {
        talvex::test::ScriptedMessageBoxes boxes({talvex::test::ScriptedMessageBoxes::Enter});
        w->btnTestExtract->click();
    }
    ASSERT_TRUE(w->btnStartExtract->isEnabled());
    sqlite3* db = DacSQLiteCursor::Handle(dm->dbRepo().Dac());
    ASSERT_NE(db, nullptr);
    TRefuseAtNextCommit atCommit(db, disk);
    const auto shown = w->Extractor()->OnStepProgress;
    w->Extractor()->OnStepProgress = [&](const QString& AStep, int ANo, int ACount) {
        shown(AStep, ANo, ACount);
        if (AStep == QLatin1String("Fields + Primary Keys"))
            atCommit.Arm();
    };
    talvex::test::ScriptedMessageBoxes boxes(
        {mrYes, talvex::test::ScriptedMessageBoxes::Enter, talvex::test::ScriptedMessageBoxes::Enter});
    w->btnStartExtract->click();
    disk.SetFull(false);
    ASSERT_TRUE(atCommit.Done());
    EXPECT_TRUE(disk.Refused());
    QStringList texts;
    for (const auto& b : boxes.Shown())
        texts << b.Text;
    ASSERT_EQ(texts.size(), 2) << texts.join("\n---\n").toStdString();
    EXPECT_EQ(texts[1], "Extraction failed.\r\ndata transfer failed, please check the log!");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_LANGUAGE"), "1");
}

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
