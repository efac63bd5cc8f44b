// A second extraction into a filled repository re-creates its tables and keeps its settings and subject areas.
// Disturbed in the drop and create scripts (the run killed, another client's write lock taken, or a reader's read
// transaction begun, at each table's drop and creation; killed at every statement where each commits on its
// own), the repository afterwards opens with
// its subject areas, or the next run ends well with them: on SQLite as one transaction, and on the way of the
// databases that commit each table's definition (the kept rows in a file beside the definition file until the
// re-creation ended).
#include "ExtractBaseGenericSteps.h"
#include "ExtractionFixture.h"
#include "ScriptedDialogs.h"
#include "WriteLockHolder.h"

#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteWatch.h"
#include "database/TalvexRepoRecreate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using R = TLogTreeMessageResultKW;

namespace {

// The clearing step (which re-creates a filled repository) and the languages, from no source.
class TRecreateExtractor : public TExtractorBase
{
public:
    TRecreateExtractor()
    {
        Init();
        ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    bool NeedsSourceDBConnection() const override { return false; }
    void BuildExtractorSteps() override
    {
        AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
        AddExtractorStep<TExtractorStep_DD_Languages>(true);
    }
};

enum class TWay { OneTransaction, KeptFile };
enum class TDisturbance { Kill, WriteLock, Reader };

struct TRecreateCase
{
    TWay Way;
    TDisturbance Disturbance;
    const char* Name;
};

class RepositoryRecreate : public talvex::test::RepositoryTest, public ::testing::WithParamInterface<TRecreateCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RepositoryTest::SetUp());
        // In a memory-backed folder where there is one: the way of the databases that commit each table's
        // definition syncs the disk at every statement, in hundreds of cases.
        ASSERT_TRUE(fast.isValid());
        dm->DBRepoClose();
        section = NewRepository(QStringLiteral("Recreate Repo %1").arg(repoNo), RepoFile());
        ASSERT_NO_FATAL_FAILURE(talvex::test::OpenRepository(*dm, section));
        ASSERT_TRUE(RunNext()) << "the first run fills the repository";
        Exec("INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('USERSET', 'kept')");
        Exec("INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (1, 'Sales'), (2, 'Stock')");
        Exec("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (1, 'VBAK'), (2, 'MARD')");
        Exec("INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID, DD_VIEWTYPE, DD_VIEWNAME) VALUES (1, 'V', 'V_VBAK')");
        kept = Kept();
        schema = Schema();
        dm->DBRepoClose();
        ASSERT_TRUE(QFile::copy(RepoFile(), fast.filePath("filled.sqlite")));
    }
    void Exec(const char* ASql) { talvex::test::ExecSQL(dm->dbRepo(), QString::fromLatin1(ASql)); }
    QString RepoFile() const { return fast.filePath("repo.sqlite"); }
    QStringList Kept() const
    {
        return talvex::test::RepoRows(dm->dbRepo(),
                                      "SELECT 'S', DD_SETTING_TYPE, DD_SETTING_VALUE FROM DD_SETTING WHERE "
                                      "DD_SETTING_TYPE = 'USERSET' UNION ALL SELECT 'A', DD_SUBJECTAREA_ID, "
                                      "DD_SUBJECTAREANAME FROM DD_SUBJECTAREA UNION ALL SELECT 'T', DD_SUBJECTAREA_ID, "
                                      "DD_TABLENAME FROM DD_SUBJECTAREA_TABLE UNION ALL SELECT 'V', DD_SUBJECTAREA_ID, "
                                      "DD_VIEWNAME FROM DD_SUBJECTAREA_VIEW ORDER BY 1, 2, 3");
    }
    QStringList Schema() const
    {
        return talvex::test::RepoRows(dm->dbRepo(), "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    }
    // The filled repository again, open as the current one.
    void Refill()
    {
        dm->DBRepoClose();
        QFile::remove(RepoFile());
        QFile::remove(RepoFile() + "-journal");
        ASSERT_TRUE(QFile::copy(fast.filePath("filled.sqlite"), RepoFile()));
        QFile(RepoFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_NO_FATAL_FAILURE(talvex::test::OpenRepository(*dm, section));
    }
    // A run of the extractor; a repository left in its running mode is restarted.
    bool RunNext(QStringList* AErrors = nullptr)
    {
        TRecreateExtractor e;
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err) && e.ExtractLanguagesCheck(err)) << err.toStdString();
        talvex::test::ScriptedMessageBoxes restart{mrYes, mrYes, mrYes};
        const bool ok = e.RunExtract();
        if (AErrors)
            *AErrors = talvex::test::LogEntries(e, R::ltrError);
        return ok;
    }
    // The re-creation of the case's way, its statements watched.
    void Recreate(const DacSQLiteWatch::TStatement& AWatch, QStringList& AErrors)
    {
        DacSQLiteWatch watch(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), DacSQLiteWatch::TWhen::Start, AWatch);
        if (GetParam().Way == TWay::OneTransaction) {
            RunNext(&AErrors);
            return;
        }
        try {
            TRepoRecreateKW().Execute(*dm->CreateAndInitRepMgr(nullptr), dm->dbRepo(), *TalvexRepoSetting, true, false);
        } catch (const std::exception& e) {
            AErrors << QString::fromUtf8(e.what());
        }
    }

    QTemporaryDir fast{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/talvex-recreate-XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/talvex-recreate-XXXXXX")};
    QStringList kept, schema;
};

bool IsScriptStatement(const char* ASql)
{
    const QString s = QString::fromUtf8(ASql).trimmed().toUpper();
    return s.startsWith(QLatin1String("DROP ")) || s.startsWith(QLatin1String("CREATE "));
}

TEST_P(RepositoryRecreate, AtEveryStatementTheRepositoryOpensOrTheNextRunEndsWellWithTheSubjectAreasKept)
{
    // The statements of the drop and create scripts, as a re-creation runs them.
    ASSERT_NO_FATAL_FAILURE(Refill());
    QStringList statements;
    {
        QStringList errors;
        Recreate(
            [&](const char* ASql, qint64) {
                if (IsScriptStatement(ASql))
                    statements << QString::fromUtf8(ASql).trimmed().toUpper();
            },
            errors);
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(Kept(), kept);
        EXPECT_EQ(Schema(), schema);
        EXPECT_FALSE(RepoRecreateInterrupted(*TalvexRepoSetting));
    }
    ASSERT_GT(statements.size(), 60);
    int disturbed = 0, nextRuns = 0, cases = 0;
    for (int at = 1; at <= statements.size(); ++at) {
        // Where each statement commits, every statement leaves a state of its own: a kill at each. Elsewhere,
        // and for the other client, each table's drop and creation (between the statements of one table the
        // client finds what it finds at the next table, and one transaction is taken back whole).
        const QString& statement = statements.at(at - 1);
        const bool each = GetParam().Way == TWay::KeptFile && GetParam().Disturbance == TDisturbance::Kill;
        if (!each && !statement.startsWith(QLatin1String("DROP TABLE")) &&
            !statement.startsWith(QLatin1String("CREATE TABLE")))
            continue;
        ++cases;
        SCOPED_TRACE("at the script statement " + std::to_string(at) + ": " + statement.left(60).toStdString());
        ASSERT_NO_FATAL_FAILURE(Refill());
        talvex::test::ExecSQL(dm->dbRepo(), "PRAGMA busy_timeout = 50");
        int seen = 0;
        QStringList errors;
        switch (GetParam().Disturbance) {
        case TDisturbance::Kill:
            disturbed += talvex::test::KilledInChild([&](const std::function<void()>& AKill) {
                QStringList childErrors;
                Recreate(
                    [&](const char* ASql, qint64) {
                        if (IsScriptStatement(ASql) && ++seen == at)
                            AKill();
                    },
                    childErrors);
            });
            break;
        case TDisturbance::WriteLock: {
            std::unique_ptr<talvex::test::TWriteLockHolder> holder;
            Recreate(
                [&](const char* ASql, qint64) {
                    if (IsScriptStatement(ASql) && ++seen == at)
                        holder = std::make_unique<talvex::test::TWriteLockHolder>(RepoFile(), 120);
                },
                errors);
            ASSERT_TRUE(holder);
            disturbed += holder->Taken();
            break;
        }
        case TDisturbance::Reader: {
            TADxConnectionKW reader("Reader");
            reader.SetConnectionName("RECREATEREADER");
            reader.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + RepoFile());
            reader.Open();
            bool reading = false;
            Recreate(
                [&](const char* ASql, qint64) {
                    if (IsScriptStatement(ASql) && ++seen == at) {
                        // Nothing may leave the watch; a reader that cannot begin disturbs nothing.
                        try {
                            talvex::test::ExecSQL(reader, "PRAGMA busy_timeout = 0");
                            talvex::test::ExecSQL(reader, "BEGIN");
                            talvex::test::RepoRows(reader, "SELECT COUNT(*) FROM sqlite_master");
                            reading = true;
                        } catch (const std::exception&) {
                        }
                    }
                },
                errors);
            if (reading)
                talvex::test::ExecSQL(reader, "ROLLBACK");
            disturbed += reading && !errors.isEmpty();
            break;
        }
        }
        // A failure names the database's reason.
        if (!errors.isEmpty()) {
            EXPECT_TRUE(errors.join('\n').contains("database is locked")) << errors.join('\n').toStdString();
        }
        // The process that met the lock goes on with the repository open: its next run ends what was left.
        // Otherwise the repository is opened again as the program opens it.
        bool opens = true;
        if (GetParam().Disturbance != TDisturbance::WriteLock) {
            dm->DBRepoClose();
            QString err;
            opens = dm->DBRepoOpenByIniFileSectionName(section, err);
        }
        if (!opens || RepoRecreateInterrupted(*TalvexRepoSetting) || Schema() != schema || Kept() != kept) {
            ++nextRuns;
            if (!opens) {
                ASSERT_NO_FATAL_FAILURE(talvex::test::OpenRepository(*dm, section));
            }
            QStringList again;
            ASSERT_TRUE(RunNext(&again)) << again.join('\n').toStdString();
        }
        ASSERT_EQ(Schema(), schema);
        ASSERT_EQ(Kept(), kept);
        EXPECT_FALSE(RepoRecreateInterrupted(*TalvexRepoSetting));
    }
    EXPECT_GT(disturbed, 0) << "nothing disturbed the re-creation";
    std::printf("%s: %d statements, %d cases, %d disturbed, %d needed the next run\n", GetParam().Name,
                int(statements.size()), cases, disturbed, nextRuns);
}

INSTANTIATE_TEST_SUITE_P(Ways, RepositoryRecreate,
                         ::testing::Values(TRecreateCase{TWay::OneTransaction, TDisturbance::Kill, "TransactionKill"},
                                           TRecreateCase{TWay::OneTransaction, TDisturbance::WriteLock, "TransactionLock"},
                                           TRecreateCase{TWay::OneTransaction, TDisturbance::Reader, "TransactionReader"},
                                           TRecreateCase{TWay::KeptFile, TDisturbance::Kill, "KeptFileKill"},
                                           TRecreateCase{TWay::KeptFile, TDisturbance::WriteLock, "KeptFileLock"},
                                           TRecreateCase{TWay::KeptFile, TDisturbance::Reader, "KeptFileReader"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
