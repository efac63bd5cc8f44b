// Runs of every extractor on its shipped sample while a second client (a backup, a sync tool, another program)
// holds the repository's write lock for a few hundred milliseconds from the log entry of one step: a lock refuses
// no row, so the run either waits for it and ends with the rows of a run without it, or ends failed naming the
// lock. It never ends well with rows left out as if the database had refused them.
#include "SampleRuns.h"
#include "StatementTrace.h"
#include "WriteLockHolder.h"

#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using R = TLogTreeMessageResultKW;

namespace {

using talvex::test::SampleOf;
using talvex::test::SampleRunTest;
using talvex::test::TWriteLockHolder;

class RepositoryLockedByAnotherClient : public SampleRunTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RepositoryLockedByAnotherClient, EveryRunEndsFailedNamingTheLockOrWithTheRowsOfTheRunWithoutIt)
{
    const char* sample = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpRun(SampleOf(sample)));
    TADxConnectionKW& repo = dm->dbRepo();
    const QString file = repo.Dac().Definition().QtDatabaseName;
    // The steps that write rows through parameterised statements (the array statements and their kin).
    QStringList steps;
    {
        auto e = SampleOf(sample).NewExtractor();
        QStringList statements;
        QString current;
        const auto writes = [&] {
            const bool wrote = std::any_of(statements.begin(), statements.end(), [](const QString& ASql) {
                const QString s = ASql.trimmed().toUpper();
                return (s.startsWith("INSERT") || s.startsWith("UPDATE") || s.startsWith("DELETE")) && s.contains('?');
            });
            if (wrote && !current.isEmpty())
                steps << current;
            statements.clear();
        };
        e->OnStepProgress = [&](const QString& AStep, int, int) {
            writes();
            current = AStep;
        };
        talvex::test::TStatementTrace trace(DacSQLiteCursor::Handle(repo.Dac()), statements);
        ASSERT_TRUE(Run(*e)) << talvex::test::LogEntries(*e, R::ltrWarning).join('\n').toStdString();
        writes();
    }
    ASSERT_FALSE(steps.isEmpty());
    const QStringList clean = talvex::test::RepositoryDump(repo);
    // Before the run as well: SAP BW's steps share a transaction that holds the lock from its first write on.
    steps.prepend(QString());
    int failed = 0, locked = 0;
    for (const QString& step : steps) {
        SCOPED_TRACE(step.isEmpty() ? std::string("before the run") : step.toStdString());
        // A statement waits a little less than the lock is held: one that meets it gives up, one after it goes on.
        talvex::test::ExecSQL(repo, QStringLiteral("PRAGMA busy_timeout = 100"));
        auto e = SampleOf(sample).NewExtractor();
        QString err;
        ASSERT_TRUE(e->ExtractorStepsCheck(err) && e->ExtractLanguagesCheck(err)) << err.toStdString();
        std::unique_ptr<TWriteLockHolder> holder;
        if (step.isEmpty())
            holder = std::make_unique<TWriteLockHolder>(file, 300);
        e->OnStepProgress = [&](const QString& AStep, int, int) {
            if (!holder && AStep == step)
                holder = std::make_unique<TWriteLockHolder>(file, 300);
        };
        bool ok = false;
        {
            // After a failed run the repository is in its running mode: the run restarts the extraction.
            talvex::test::ScriptedMessageBoxes restart{mrYes};
            ok = e->RunExtract();
            for (const TMessageBoxRequestKW& box : restart.Shown())
                EXPECT_TRUE(box.Text.startsWith("Repository is in \"Extraction Running Mode\" since: "))
                    << box.Text.toStdString();
        }
        ASSERT_TRUE(holder);
        locked += holder->Taken();
        holder.reset();
        if (ok) {
            EXPECT_EQ(talvex::test::RepositoryDump(repo), clean);
            continue;
        }
        ++failed;
        const QStringList errors = talvex::test::LogEntries(*e, R::ltrError);
        EXPECT_TRUE(errors.join('\n').contains("database is locked")) << errors.join('\n').toStdString();
    }
    EXPECT_GT(locked, 0) << "the other client never held the lock";
    // Once the lock is gone, the run again gives the rows of the run without it.
    if (failed > 0) {
        auto again = SampleOf(sample).NewExtractor();
        QString err;
        ASSERT_TRUE(again->ExtractorStepsCheck(err) && again->ExtractLanguagesCheck(err)) << err.toStdString();
        talvex::test::ScriptedMessageBoxes restart{mrYes};
        ASSERT_TRUE(again->RunExtract());
        EXPECT_EQ(talvex::test::RepositoryDump(repo), clean);
    }
    std::printf("%s: %d steps write, %d runs failed naming the lock\n", sample, int(steps.size()) - 1, failed);
}

INSTANTIATE_TEST_SUITE_P(Extractors, RepositoryLockedByAnotherClient,
                         ::testing::Values("SAP", "SAPBW", "JDE", "PSoft", "Siebel", "EBS"),
                         [](const auto& AInfo) { return std::string(AInfo.param); });

// A field step that drops the indexes of its tables for the load, and meets another client's write lock at the
// drop: the step fails naming the lock, not the indexes the drop left standing, and the tables keep every index.
struct TDropCase
{
    const char* Sample;
    const char* Step;
};

void PrintTo(const TDropCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Sample;
}

class RepositoryLockedAtTheIndexDrop : public SampleRunTest, public ::testing::WithParamInterface<TDropCase>
{
};

TEST_P(RepositoryLockedAtTheIndexDrop, FailsTheRunNamingTheLock)
{
    const TDropCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpRun(SampleOf(c.Sample)));
    TADxConnectionKW& repo = dm->dbRepo();
    const QString file = repo.Dac().Definition().QtDatabaseName;
    const QString indexes = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index'");
    const QString before = One(indexes);
    talvex::test::ExecSQL(repo, QStringLiteral("PRAGMA busy_timeout = 100"));
    auto e = SampleOf(c.Sample).NewExtractor();
    bool inStep = false;
    e->OnStepProgress = [&](const QString& AStep, int, int) { inStep = AStep == QLatin1String(c.Step); };
    std::unique_ptr<TWriteLockHolder> holder;
    bool ok = true;
    {
        const DacSQLiteWatch watch(DacSQLiteCursor::Handle(repo.Dac()), DacSQLiteWatch::TWhen::Start,
                                   [&](const char* ASQL, qint64) {
                                       if (!holder && inStep && QByteArray(ASQL).startsWith("DROP INDEX"))
                                           holder = std::make_unique<TWriteLockHolder>(file, 400);
                                   });
        ok = Run(*e);
    }
    ASSERT_TRUE(holder) << "no index dropped in " << c.Step;
    EXPECT_TRUE(holder->Taken());
    holder.reset();
    const QString errors = talvex::test::LogEntries(*e, R::ltrError).join('\n');
    EXPECT_FALSE(ok);
    EXPECT_TRUE(errors.contains("database is locked")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("already exists")) << errors.toStdString();
    EXPECT_EQ(One(indexes), before) << "every index stands";
}

INSTANTIATE_TEST_SUITE_P(FieldSteps, RepositoryLockedAtTheIndexDrop,
                         ::testing::Values(TDropCase{"EBS", "Fields + Primary Keys"},
                                           TDropCase{"Siebel", "Fields + Primary Keys"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Sample); });

} // namespace
