// The extractor framework and the run against a SQLite repository and a SQLite source: a small extractor
// moves two source tables into DD_LANGUAGE and DD_DOMAIN through the template step.
#include "ExtractBase.h"
#include "DemoRepository.h"
#include "ExtractBaseGenericSteps.h"
#include "ExtractionFixture.h"
#include "dac/DacSQLiteFunction.h"

#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "TalvexPoolObj.h"
#include "TestSupport.h"
#include "application/kwAppl.h"
#include "cleanup/RepoCleanUp.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "schemabank/kwSchBank.h"
#include "settings/Registry.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::MessageOf;
using talvex::test::ScriptedMessageBoxes;
using A = TExtractorDDArea;
using R = TLogTreeMessageResultKW;

namespace {

using talvex::test::ProcessDataModule;
using talvex::test::TProcessDataModule;

// Short form for the MapSourceRow methods below, which set target attributes by their column
// names. It forwards to the shared helper, so the attribute is looked up in one place for both
// move steps.
void Set(TEntityObjKW& AObj, const char* AName, const QVariant& AValue)
{
    talvex::test::SetAttr(AObj, AName, AValue);
}

// A step hook the tests set: called after a step's rows are written.
std::function<void(TExtractorStepBase&)> AfterMoveHook;

// A move step supplies the source query, the target row class and the mapping of one row. The base
// class runs the loop and calls MapSourceRow for each fetched row, then AfterMoveLoop once. The
// test run relies on the %TESTW% marker, which makes the query return no rows, so the statement is
// checked against the source without moving anything.
class TStepMoveLanguages : public TExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Move languages"); }
    A ExtractorRestartArea() const override { return A::ext_dd_language; }
    void InitSourceSQL() override
    {
        // The owner prefix goes directly before the table name because the configured owner may be
        // one that a SQLite file does not have. %TESTW% is the marker for a statement without a
        // WHERE clause of its own; one that already has a WHERE uses %TESTA%, as the domain step
        // does.
        SetSourceSQL(QStringLiteral("SELECT LANG_ID FROM ") + SourceTableOwnerPrefix() +
                     QStringLiteral("SRC_LANG %TESTW%"));
    }
    const TEntityObjClassKW* RepoEntityObjClass() const override { return EntityObjClassOf<TDD_Language>(); }
    void MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*) override
    {
        Set(*AEntObj, "DD_LANGUAGE_ID", SourceQuery().FieldByName(QStringLiteral("LANG_ID")).AsString());
    }
    // Runs after the step's rows are written, so a test that terminates the run here finds the
    // languages in the repository but no later step started.
    void AfterMoveLoop(TEntityObjKW*) override
    {
        if (AfterMoveHook)
            AfterMoveHook(*this);
    }
};

class TStepMoveDomains : public TExtractorStep_SQLMoveBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Move domains"); }
    A ExtractorRestartArea() const override { return A::ext_dd_domain; }
    void InitSourceSQL() override
    {
        // SKIPPED is filtered by the database and is not counted as extracted, while IGNORED is
        // fetched and dropped in MapSourceRow. %TESTA% adds to the existing WHERE and therefore
        // has to stand before the ORDER BY.
        SetSourceSQL(QStringLiteral("SELECT NAME, INFO FROM ") + SourceTableOwnerPrefix() +
                     QStringLiteral("SRC_DOMAIN WHERE NAME <> 'SKIPPED' %TESTA% ORDER BY NAME"));
    }
    const TEntityObjClassKW* RepoEntityObjClass() const override { return EntityObjClassOf<TDD_Domain>(); }
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*) override
    {
        const QString name = SourceQuery().FieldByName(QStringLiteral("NAME")).AsString();
        // A skipped row still counts as extracted. With the fixture's source, MANDT, MATNR, WERKS
        // and IGNORED are read, which logs 4 extracted records, and 3 of them are stored.
        ASkip = name == QLatin1String("IGNORED");
        Set(*AEntObj, "DD_DOMAINNAME", name);
        // INFO is not part of the key. It is kept so that a test with two rows of the same name
        // can tell which of them was stored.
        Set(*AEntObj, "TEMP_EXTRACT_INFO1", SourceQuery().FieldByName(QStringLiteral("INFO")).AsString());
    }
    void AfterMoveLoop(TEntityObjKW*) override
    {
        if (AfterMoveHook)
            AfterMoveHook(*this);
    }
};

// A step that reads the source but writes nothing itself.
class TStepCountOnly : public TExtractorStep_SQLMoveBase
{
public:
    // Counts the calls of MapSourceRow: 0 after a test run, because the marker returns no rows,
    // and 5 after a real run, because this query filters none of the five source domains.
    int Mapped = 0;
    QString DescriptionText() const override { return QStringLiteral("Count relationships"); }
    A ExtractorRestartArea() const override { return A::ext_dd_none; }
    void InitSourceSQL() override { SetSourceSQL(QStringLiteral("SELECT NAME FROM SRC_DOMAIN %TESTW%")); }
    // Without a target class the step gets a null row object in MapSourceRow and must not touch
    // it. Its log entry then gives the record count without a table name.
    const TEntityObjClassKW* RepoEntityObjClass() const override { return nullptr; }
    void MapSourceRow(TEntityObjKW*, bool&, TDBArrayStmtsForEntObjKW*) override { ++Mapped; }
};

// The extractor most tests run: four framework steps that log the connections, clear and prepare
// the repository, then the three steps above. It reports the SAP type, which has to match the type
// set in the repository settings, otherwise the run ends with an internal error.
class TFakeExtractor : public TExtractorBase
{
public:
    // Init is called here and not left to the base constructor, because during base construction a
    // virtual call would not reach this class's BuildExtractorSteps. The steps are present as soon
    // as the object is built.
    TFakeExtractor() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    // Told as a step's preparation begins.
    std::function<void(TExtractorStepBase*)> OnBeforeStep;
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        // The hook comes before the inherited preparation, so whatever a test records in it
        // precedes anything the base class does for the step. The base call must stay, since it
        // can also change AContinue.
        if (OnBeforeStep)
            OnBeforeStep(AStep);
        TExtractorBase::BeforeStep(AStep, AContinue);
    }
    // The order is part of the contract. Clearing comes before the repository is prepared and
    // filled, and the areas of the move steps must rise from language to domain, since the step
    // check refuses a wrong sorting.
    void BuildExtractorSteps() override
    {
        AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
        AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
        AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
        AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
        AddExtractorStep<TStepMoveLanguages>(true);
        AddExtractorStep<TStepMoveDomains>(true);
        AddExtractorStep<TStepCountOnly>(true);
    }
};

// The repairs after loading, on their own.
class TRepairExtractor : public TExtractorBase
{
public:
    TRepairExtractor() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    // There is no clearing step, so the rows a test inserts beforehand reach the repairs
    // unchanged. The first area that changes the dictionary is then the reorganisation, which is
    // also what the step check reports as the restart area.
    void BuildExtractorSteps() override
    {
        AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
        AddExtractorStep<TExtractorStep_Delete_DD_TablesWithoutFields>(true);
        AddExtractorStep<TExtractorStep_Delete_DD_ViewsWithoutViewFields>(true);
        AddExtractorStep<TExtractorStep_Sync_DD_FieldKeyFlagWithPKIndexMembers>(true);
    }
};

// Steps in any order and areas, for the selection checks.
class TAreaStep : public TExtractorStepBase
{
public:
    void DoExtract() override {}
    QString DescriptionText() const override { return Caption; }
    A ExtractorRestartArea() const override { return Area; }
    QString Caption;
    A Area = A::ext_dd_none;
};
// AddExtractorStep accepts a step class once and also refuses a base of a class already present.
// The number makes a separate type of each step, so several steps with free captions and areas can
// stand in one list.
template <int N> class TAreaStepN : public TAreaStep
{
};

// Builds a list with one step for each given area, up to eight, so that the selection rules can be
// checked without a source or a run. The steps extract nothing.
class TCheckExtractor : public TExtractorBase
{
public:
    explicit TCheckExtractor(std::vector<A> AAreas)
    {
        // The areas have to be stored before Init, because BuildExtractorSteps reads them. With
        // the order reversed the list would be empty and no step would be added.
        FAreas = std::move(AAreas);
        Init();
    }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    void BuildExtractorSteps() override
    {
        Add<0>();
        Add<1>();
        Add<2>();
        Add<3>();
        Add<4>();
        Add<5>();
        Add<6>();
        Add<7>();
    }

private:
    template <int N> void Add()
    {
        // Add is written out for eight numbers because the number has to be a compile-time
        // constant. Numbers past the end add nothing: with three areas, Add<3> to Add<7> return
        // here. A ninth area would be left out without notice.
        if (N >= static_cast<int>(FAreas.size()))
            return;
        // The caption carries the index, so the expected messages can name a step by its position:
        // the fifth step is S4.
        auto* s = AddExtractorStep<TAreaStepN<N>>(true);
        s->Caption = QStringLiteral("S%1").arg(N);
        s->Area = FAreas[N];
    }
    std::vector<A> FAreas;
};

// Gives each test an empty repository from the base fixture and a small SQLite source with two
// languages and five domains. The extractor reaches the source through the definition SRC, while
// the test changes it through its own connection to the same file.
class Extraction : public talvex::test::RepositoryTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function only. The wrapper stops
        // this one as well, so no source is built on a repository that could not be opened.
        ASSERT_NO_FATAL_FAILURE(RepositoryTest::SetUp());
        // The source: a SQLite file reached through its connection definition.
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
        DacWriteUdlFile(dir.filePath("SRC.udl"), "Provider=SQLite;Data Source=" + dir.filePath("src.sqlite"));
        // A second connection under its own name, apart from the one the extractor opens and
        // closes. It stays open for the whole test, so tables can be changed, dropped or renamed
        // between two runs.
        src = std::make_unique<TADxConnectionKW>("Src");
        src->SetConnectionName("SRCFILL");
        src->SetDirectADOConnectionString("Provider=SQLite;Data Source=" + dir.filePath("src.sqlite"));
        src->Open();
        Exec(*src, "CREATE TABLE SRC_LANG (LANG_ID TEXT)");
        Exec(*src, "CREATE TABLE SRC_DOMAIN (NAME TEXT, INFO TEXT)");
        Exec(*src, "INSERT INTO SRC_LANG VALUES ('E')");
        Exec(*src, "INSERT INTO SRC_LANG VALUES ('D')");
        // Three of the names are moved, IGNORED is read and skipped by the step, and SKIPPED is
        // filtered by the query. The expected counts of 5, 4 and 3 in the tests rest on this list.
        for (const char* name : {"MANDT", "MATNR", "WERKS", "IGNORED", "SKIPPED"})
            Exec(*src, QStringLiteral("INSERT INTO SRC_DOMAIN VALUES ('%1', 'one')").arg(QLatin1String(name)));
    }
    void TearDown() override
    {
        // The hook is a global and would otherwise stay set for the next test, also when a fatal
        // assertion has ended this one early.
        AfterMoveHook = nullptr;
        src.reset();
        ADxConnectionPool().SetCurrentUDLPath({});
        RepositoryTest::TearDown();
    }
    static void Exec(TADxConnectionKW& con, const QString& sql) { talvex::test::ExecSQL(con, sql); }
    QString Domains() const { return Rows("SELECT DD_DOMAINNAME FROM DD_DOMAIN ORDER BY DD_DOMAINNAME"); }
    QString Languages() const { return Rows("SELECT DD_LANGUAGE_ID FROM DD_LANGUAGE ORDER BY DD_LANGUAGE_ID"); }
    // Tells the state of the last run from its two marks. An empty text means that no run has
    // written marks, EXTRACTSTA alone a run that began and did not end, and both a run that ended,
    // with or without an error. The end mark comes first because the types are sorted by name.
    QString Marks() const
    {
        return Rows("SELECT DD_SETTING_TYPE FROM DD_SETTING WHERE DD_SETTING_TYPE IN ('EXTRACTSTA', 'EXTRACTEND') "
                    "ORDER BY DD_SETTING_TYPE");
    }
    // Every entry of the log as "<level>|<title>", in store order.
    static QStringList Entries(const TExtractorBase& e, R AAtLeast)
    {
        QStringList out;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        // The level filter compares enum values, so it depends on information, warning and error
        // being declared in rising order. Asking for warnings also returns errors, which is why
        // the failure messages use it. Process nodes are left out here; StepNodes returns those.
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
            const TLogTreeMessageKW* m = log.LogTreeMessages(i);
            if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() >= AAtLeast)
                out << QString::number(m->LogLevel()) + u'|' + m->LogTitle();
        }
        return out;
    }
    // Titles of the steps that were started, in log order. The run itself is a process node too,
    // but has no parent and is left out. The last title therefore names the step at which a
    // stopped or failed run ended.
    static QStringList StepNodes(const TExtractorBase& e)
    {
        QStringList out;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
            const TLogTreeMessageKW* m = log.LogTreeMessages(i);
            if (m->LogType() == TLogTreeMessageTypeKW::lttProcessLog && m->Parent())
                out << m->LogTitle();
        }
        return out;
    }
    // Callers check the steps before they start a run. The same check works out the restart area
    // that ExtractorDDPopulationRestartFrom returns, so that value is read after it. The result is
    // returned as well as expected, so a caller can end its test with ASSERT_TRUE.
    static bool Check(TExtractorBase& e)
    {
        QString err;
        const bool ok = e.ExtractorStepsCheck(err);
        EXPECT_TRUE(ok) << err.toStdString();
        return ok;
    }

    std::unique_ptr<TADxConnectionKW> src;
};

TEST_F(Extraction, TestRunWritesNothingAndPasses)
{
    TFakeExtractor e;
    ASSERT_TRUE(Check(e));
    EXPECT_EQ(e.ExtractorDDPopulationRestartFrom(), A::ext_dd_language);
    ScriptedMessageBoxes boxes; // no box may appear
    int syncs = 0;
    // The extractor reports its state twice in a run: at the start, when it already counts as
    // running, and at the end, when it no longer does. The comparison with the call number checks
    // both in one place.
    e.OnSyncGUIToExtractorStatus = [&](TExtractorBase* x) {
        ++syncs;
        EXPECT_EQ(x->IsRunning(), syncs == 1);
    };
    // The progress: each selected step named as it begins, before its preparation, then the end. The first
    // is named at once, before the source check and the run's own preparation have logged anything.
    QStringList progress, expected;
    // Starts at -1 so that a run without any progress call is not mistaken for one whose first
    // call came with an empty log, which gives 0.
    int loggedAtFirst = -1;
    e.OnStepProgress = [&](const QString& AText, int ANo, int ACount) {
        if (progress.isEmpty())
            loggedAtFirst = e.LogTreeMessageList().LogTreeMessagesCount();
        progress << QStringLiteral("%1/%2 %3").arg(ANo).arg(ACount).arg(AText);
    };
    // The preparation entries go into the same list as the progress, which proves the order
    // between the two callbacks. Steps that are not selected are left out because they have no
    // progress entry to pair with.
    e.OnBeforeStep = [&](TExtractorStepBase* AStep) {
        if (AStep->Selected())
            progress << QStringLiteral("prepare ") + AStep->DescriptionText();
    };
    QStringList selected;
    for (int i = 0; i < e.ExtractorSteps().ExtractorStepsCount(); ++i)
        if (e.ExtractorSteps().ExtractorSteps(i)->Selected())
            selected << e.ExtractorSteps().ExtractorSteps(i)->DescriptionText();
    // The number in the progress is the count of steps done so far, so it starts at 0. With all
    // seven steps selected, the language step gives "4/7 Move languages" followed by "prepare Move
    // languages", and the last step begins at 6/7.
    for (int i = 0; i < selected.size(); ++i)
        expected << QStringLiteral("%1/%2 %3").arg(i).arg(selected.size()).arg(selected[i])
                 << QStringLiteral("prepare ") + selected[i];
    // The closing call has the count twice and an empty text. One arg call fills both places of
    // %1, so seven steps give "7/7 " with the blank that separates the missing text.
    expected << QStringLiteral("%1/%1 ").arg(selected.size());
    // The memory figures of each step are a detail: a viewer does not unfold the step for them.
    int memoryLogs = 0, memoryFollowed = 0;
    // The flag tells a viewer whether to follow the new entry. One memory entry is expected for
    // each selected step, and none of them with the flag set.
    e.LogTreeMessageList().OnAddLogMessage = [&](TLogTreeMessageKW* m, bool ANotify) {
        if (m->LogTitle().startsWith(QStringLiteral("Memory Status"))) {
            ++memoryLogs;
            memoryFollowed += ANotify ? 1 : 0;
        }
    };
    EXPECT_TRUE(e.RunTest()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    // The handler refers to local counters that are destroyed before the extractor, which was
    // declared first. It is taken off once the run it counts is over.
    e.LogTreeMessageList().OnAddLogMessage = nullptr;
    EXPECT_EQ(memoryLogs, selected.size());
    EXPECT_EQ(memoryFollowed, 0);
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(loggedAtFirst, 0);
    EXPECT_TRUE(e.IsTestRunPassedOK());
    EXPECT_EQ(syncs, 2);
    EXPECT_FALSE(e.IsRunning());
    EXPECT_EQ(Domains(), "");
    EXPECT_EQ(Languages(), "");
    EXPECT_EQ(Marks(), "") << "a test run leaves DD_SETTING alone";
    EXPECT_EQ(e.ExtractorSteps().GetStepByClass<TStepCountOnly>()->Mapped, 0) << "the markers return no rows";
    // A test run opens a node for each of the seven steps as well, including those that change
    // nothing in this mode.
    EXPECT_EQ(StepNodes(e).size(), 7);
    e.ResetTestRunPassedOK();
    EXPECT_FALSE(e.IsTestRunPassedOK());
}

TEST_F(Extraction, RealRunMovesRowsAndWritesStartAndEndMarks)
{
    TFakeExtractor e;
    ASSERT_TRUE(Check(e));
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    EXPECT_EQ(Languages(), "D,E");
    EXPECT_EQ(Domains(), "MANDT,MATNR,WERKS") << "skipped by the step and filtered by the query";
    EXPECT_EQ(Marks(), "EXTRACTEND,EXTRACTSTA");
    QString started;
    // The start mark remains after a finished run, so its presence alone does not mean that an
    // extraction is running. The end mark next to it is what makes this false.
    EXPECT_FALSE(TalvexRepoSetting->IsExtractRunningBasedOnInfoInRepoDB(dm->dbRepo(), started));
    const QStringList infos = Entries(e, R::ltrInfo);
    EXPECT_TRUE(infos.contains("2|DD_DOMAIN: 4 records extracted")) << infos.join('\n').toStdString();
    EXPECT_TRUE(infos.contains("2|DD_DOMAIN: 3 records currently stored in the repository"));
    EXPECT_TRUE(infos.contains("2|5 records extracted")) << "the step without a row class";
    EXPECT_EQ(e.ExtractorSteps().GetStepByClass<TStepCountOnly>()->Mapped, 5);
    // The environment entry opens the log and the process entry with the mode closes it. A new
    // message logged before the first or after the last of these would break the pair of checks.
    EXPECT_EQ(infos.first(), "1|" + TTalvexProgSetting::OemVersionExecuteName() + "-Environment");
    EXPECT_EQ(infos.last(), "1|" + e.ProcessDescriptionText() + " (Mode=Run)");
}

// A full run on a filled repository re-creates it and puts the kept rows back: a row that cannot go back
// is named in a warning, and the rows after it still go back.
TEST_F(Extraction, EveryKeptRowThatCannotBeRestoredIsNamed)
{
    {
        // The first run fills the repository, so that the second one finds rows to keep and has to
        // put them back after the tables are created again.
        TFakeExtractor e;
        ASSERT_TRUE(Check(e));
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    }
    // A duplicate the re-created key refuses, ahead of a good row.
    Exec(dm->dbRepo(), "DROP INDEX XPKDD_SUBJECTAREA_TABLE");
    Exec(dm->dbRepo(), "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (1, 'S')");
    // The duplicate can be stored because the unique index was dropped above. The run creates the
    // key again, so of A, A and B the second A is refused and B, which follows it, must still
    // arrive.
    Exec(dm->dbRepo(), "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (1, 'A'), (1, 'A'), "
                       "(1, 'B')");
    TFakeExtractor e;
    ASSERT_TRUE(Check(e));
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT DD_TABLENAME FROM DD_SUBJECTAREA_TABLE ORDER BY 1"), "A,B");
    EXPECT_EQ(Rows("SELECT DD_SUBJECTAREANAME FROM DD_SUBJECTAREA"), "S");
    // One warning for the one refused row: the first A and B go back without a message. The
    // warning has to carry the table and the key value, since the row itself is lost.
    const QStringList warnings = Entries(e, R::ltrWarning).filter("not restored");
    ASSERT_EQ(warnings.size(), 1) << Entries(e, R::ltrWarning).join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains("DD_SUBJECTAREA_TABLE")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("DD_TABLENAME=A")) << warnings[0].toStdString();
}

TEST_F(Extraction, ASQLiteSourceNamesItsTablesWithTheConfiguredOwner)
{
    // SQLite calls its main database "main" and knows no schema SAPR3. The step puts the owner
    // prefix into its query, so both settings must lead to the same tables for the rows to arrive.
    for (const char* owner : {"SAPR3", "main"}) {
        SCOPED_TRACE(owner);
        // The loop uses one repository for both owners. Without the marks, each pass starts from a
        // repository that shows no earlier run.
        Exec(dm->dbRepo(), "DELETE FROM DD_SETTING WHERE DD_SETTING_TYPE IN ('EXTRACTSTA', 'EXTRACTEND')");
        TalvexRepoSetting->SourceTableOwner = QString::fromLatin1(owner);
        TFakeExtractor e;
        ASSERT_TRUE(Check(e));
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
        EXPECT_EQ(Domains(), "MANDT,MATNR,WERKS");
    }
}

TEST_F(Extraction, ADuplicateRowGivesOneSkipWarningAndTheStepGoesOn)
{
    // The same key with another INFO. The query sorts by NAME, so both MATNR rows come one after
    // the other; the one read first is stored and the second is refused by the repository's key.
    Exec(*src, "INSERT INTO SRC_DOMAIN VALUES ('MATNR', 'two')");
    TFakeExtractor e;
    ASSERT_TRUE(Check(e));
    ScriptedMessageBoxes boxes;
    // A refused row is logged and the loop goes on, so WERKS, which sorts after MATNR, is still
    // moved and the run counts as successful.
    EXPECT_TRUE(e.RunExtract()) << "a warning is no error";
    const QStringList warnings = Entries(e, R::ltrWarning);
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("2|Skip TDD_Domain: ")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("MATNR")) << warnings[0].toStdString();
    EXPECT_EQ(Domains(), "MANDT,MATNR,WERKS");
    EXPECT_EQ(Rows("SELECT TEMP_EXTRACT_INFO1 FROM DD_DOMAIN WHERE DD_DOMAINNAME='MATNR'"), "one");
}

TEST_F(Extraction, TerminationBetweenStepsKeepsTheRunningMarkAndARestartFromTheStepCompletes)
{
    {
        TFakeExtractor e;
        ASSERT_TRUE(Check(e));
        // Both move steps call the hook, so the cast picks the language step. Terminate only
        // requests the stop here: the step has written its rows already, and the run ends before
        // the domain step begins.
        AfterMoveHook = [](TExtractorStepBase& s) {
            if (dynamic_cast<TStepMoveLanguages*>(&s))
                s.Terminate();
        };
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(e.RunExtract());
        const QStringList errors = Entries(e, R::ltrError);
        // Termination is logged twice, once inside the run's process at level 1 and once at level
        // 0 when the whole call ends. The refused restart below gives the level 0 entry alone,
        // because no process was started.
        EXPECT_EQ(errors, (QStringList{"1|" + e.ProcessDescriptionText() + " terminated by the user",
                                       "0|Extraction terminated by the user!"}));
        EXPECT_EQ(StepNodes(e).last(), "Move languages") << "no step ran after the stop";
        EXPECT_EQ(Languages(), "D,E");
        EXPECT_EQ(Domains(), "");
        EXPECT_EQ(Marks(), "EXTRACTSTA") << "the repository stays in the extraction running mode";
    }
    AfterMoveHook = nullptr;
    {
        // "No" to the restart question runs nothing.
        TFakeExtractor e;
        ASSERT_TRUE(Check(e));
        // The start mark without an end mark brings up the restart question. It is scripted to be
        // answered with No, and the number of boxes shown proves that it was asked once.
        ScriptedMessageBoxes boxes{mrNo};
        EXPECT_FALSE(e.RunExtract());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Repository is in \"Extraction Running Mode\" since: "));
        EXPECT_TRUE(StepNodes(e).isEmpty());
        EXPECT_EQ(Entries(e, R::ltrError), QStringList{"0|Extraction terminated by the user!"});
        EXPECT_EQ(Marks(), "EXTRACTSTA");
    }
    {
        // The restart from the domain step empties its area's tables only and completes the repository.
        Exec(dm->dbRepo(), "INSERT INTO DD_DOMAIN (DD_DOMAINNAME) VALUES ('STALE')");
        TFakeExtractor e;
        auto* from = e.ExtractorSteps().GetStepByClass<TStepMoveDomains>();
        // Deselects the steps that fill earlier areas and keeps the preparation steps. The
        // selection has to be made before the check, which derives the restart area, here the
        // domains, from the steps still selected.
        e.ExtractorSteps().SelectForRestartFromStep(from);
        EXPECT_FALSE(e.ExtractorSteps().GetStepByClass<TStepMoveLanguages>()->Selected());
        ASSERT_TRUE(Check(e));
        EXPECT_EQ(e.ExtractorDDPopulationRestartFrom(), A::ext_dd_domain);
        ScriptedMessageBoxes boxes{mrYes};
        EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(Languages(), "D,E") << "the earlier area is kept";
        // STALE was put in by hand before the restart. Its absence shows that DD_DOMAIN was
        // emptied and filled again, while the languages of the stopped run were left in place.
        EXPECT_EQ(Domains(), "MANDT,MATNR,WERKS");
        EXPECT_EQ(Marks(), "EXTRACTEND,EXTRACTSTA");
        const QStringList infos = Entries(e, R::ltrInfo);
        EXPECT_FALSE(infos.contains("2|Empty Table DD_LANGUAGE"));
        EXPECT_TRUE(infos.contains("2|Empty Table DD_DOMAIN"));
    }
}

TEST_F(Extraction, RepairsDeleteTablesAndViewsWithoutFieldsAndFlagPrimaryKeyMembers)
{
    // T1 has fields and T2 has none, V2 has a field and V1 has none, so one table and one view
    // have to go. F1 belongs to the primary-key index and F2 only to another index; both start
    // with N for key and mandatory, so F1 alone may change.
    for (const char* sql :
         {"INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('T1')", "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('T2')",
          "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, KEY_FLAG, MANDATORY) VALUES ('T1', 'F1', 'N', 'N')",
          "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, KEY_FLAG, MANDATORY) VALUES ('T1', 'F2', 'N', 'N')",
          "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('T1', 'XPK', 'P')",
          "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('T1', 'XIE', 'N')",
          "INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, DD_FIELDNAME) VALUES ('T1', 'XPK', 1, 'F1')",
          "INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, DD_FIELDNAME) VALUES ('T1', 'XIE', 1, 'F2')",
          "INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('1', 'V1')",
          "INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('1', 'V2')",
          "INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME) VALUES ('1', 'V2', 'F')"})
        Exec(dm->dbRepo(), QString::fromLatin1(sql));
    TRepairExtractor e;
    ASSERT_TRUE(Check(e));
    EXPECT_EQ(e.ExtractorDDPopulationRestartFrom(), A::ext_dd_reorg);
    ScriptedMessageBoxes boxes;
    // The test run comes first on the same rows and the same extractor. Were it to repair
    // anything, the real run after it would have less to find, and the counts of 1 in the log
    // would be wrong.
    EXPECT_TRUE(e.RunTest());
    EXPECT_EQ(Rows("SELECT DD_TABLENAME FROM DD_TABLE ORDER BY 1"), "T1,T2") << "a test run repairs nothing";
    EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT DD_TABLENAME FROM DD_TABLE ORDER BY 1"), "T1");
    EXPECT_EQ(Rows("SELECT DD_VIEWNAME FROM DD_VIEW ORDER BY 1"), "V2");
    // Each entry joins the name, the key flag and the mandatory flag: F1YY was corrected in both
    // flags, F2NN was left alone.
    EXPECT_EQ(Rows("SELECT DD_FIELDNAME || KEY_FLAG || MANDATORY FROM DD_FIELD ORDER BY 1"), "F1YY,F2NN");
    const QStringList infos = Entries(e, R::ltrInfo);
    for (const char* entry : {"2|no Source DB connection requested by the extraction settings!",
                              "2|DD_TABLE: 1 tables without fields found", "2|DD_TABLE: table T2 deleted",
                              "2|DD_VIEW: 1 Views without fields found", "2|DD_VIEW: ViewType 1 / View V1 deleted",
                              "2|DD_FIELD: 1 fields with wrong flags found"})
        EXPECT_TRUE(infos.contains(QString::fromLatin1(entry))) << entry << "\n" << infos.join('\n').toStdString();
}

// A view's deletion that fails for the database's own state (no memory here; a lock or a full disk alike) is no
// row to leave with a warning: the run fails with the database's reason.
TEST_F(Extraction, ARepairsDeletionFailingForTheDatabasesStateFailsTheRun)
{
    // An SQL function without arguments that reports an out-of-memory error when called. It has to
    // be registered on the repository's own connection, because the trigger below runs there and
    // SQLite finds such functions per connection.
    const DacSQLiteFunction noMemory(dm->dbRepo().Dac(), QStringLiteral("talvex_test_no_memory"), 0,
                                     [](const DacSQLiteArgs&, DacSQLiteResult& AResult) { AResult.SetNoMemory(); },
                                     false);
    // Neither view has fields, so the repair wants to delete both. The trigger's WHEN limits the
    // failure to V1, which makes the error come from the deletion itself and not from the search
    // before it.
    for (const char* sql : {"INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('1', 'V1')",
                            "INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('1', 'V2')",
                            "CREATE TRIGGER TALVEX_TEST_NO_MEMORY BEFORE DELETE ON DD_VIEW WHEN OLD.DD_VIEWNAME = 'V1' "
                            "BEGIN SELECT talvex_test_no_memory(); END"})
        Exec(dm->dbRepo(), QString::fromLatin1(sql));
    TRepairExtractor e;
    ASSERT_TRUE(Check(e));
    ScriptedMessageBoxes boxes;
    const bool ok = e.RunExtract();
    // Removed before the first assertion, so that it is gone whatever the run returned.
    Exec(dm->dbRepo(), QStringLiteral("DROP TRIGGER TALVEX_TEST_NO_MEMORY"));
    EXPECT_FALSE(ok) << Entries(e, R::ltrWarning).join('\n').toStdString();
    const QStringList errors = talvex::test::LogEntries(e, R::ltrError);
    EXPECT_TRUE(errors.join('\n').contains("out of memory")) << errors.join('\n').toStdString();
    // V1 must still be there because its deletion failed. Whether V2 was deleted is left open by
    // comparing just the beginning.
    EXPECT_TRUE(Rows("SELECT DD_VIEWNAME FROM DD_VIEW ORDER BY 1").startsWith("V1"));
}

// The key-flag sync searched from the primary-key index items (SQLite) and field by field (other servers)
// leaves DD_FIELD the same, row for row with its rowids, and logs the same fields in the same order: a
// member flagged 'N' becomes key and mandatory, a member listed twice or in two primary-key indexes once,
// while a key flag set on a non-member, a member without a flag, the fields of a table without a
// primary-key index, members of other indexes and an item naming no field change nothing.
TEST_F(Extraction, KeyFlagSyncFromIndexItemsMatchesTheFieldByFieldSearch)
{
    // Builds the same starting state for each of the two passes. That is necessary because the
    // first run corrects the flags, and the second would find nothing left to do.
    const auto fill = [this] {
        for (const char* table : {"DD_INDEXITEM", "DD_INDEX", "DD_FIELD", "DD_TABLE"})
            Exec(dm->dbRepo(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
        for (const char* t : {"T1", "T2", "T3", "T4"})
            Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('%1')").arg(QLatin1String(t)));
        // Row ids out of key order, so that the order of the log is the fields' row order.
        for (const char* row : {"9, 'T1', 'F0', 'Y', 'Y'", "5, 'T1', 'F1', 'N', 'N'", "2, 'T1', 'F2', 'N', NULL",
                                "7, 'T1', 'F3', 'Y', 'N'", "8, 'T1', 'F4', NULL, 'N'", "6, 'T2', 'G1', 'Y', 'N'",
                                "4, 'T2', 'G2', 'N', 'N'", "3, 'T3', 'H1', 'N', 'N'", "1, 'T4', 'K1', 'N', 'Y'",
                                "10, 'T4', 'K2', 'N', 'N'"})
            Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_FIELD (rowid, DD_TABLENAME, DD_FIELDNAME, KEY_FLAG, "
                                              "MANDATORY) VALUES (%1)")
                                   .arg(QLatin1String(row)));
        // T1, T3 and T4 have a primary-key index, T4 even two of them. T2 has only an ordinary
        // index, so its fields G1 and G2 must keep their flags whatever the index items say.
        for (const char* index : {"'T1', 'XPK', 'P'", "'T1', 'XIE', 'I'", "'T2', 'XIE', 'I'", "'T3', 'XPK', 'P'",
                                  "'T4', 'XPK', 'P'", "'T4', 'XPK2', 'P'"})
            Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) "
                                              "VALUES (%1)")
                                   .arg(QLatin1String(index)));
        // H1 stands twice in one index and K1 in two primary-key indexes, yet each may be found
        // and logged once. F4 is a member without a key flag and F3 is a member of the ordinary
        // index only; neither is corrected. NOFIELD names no row of DD_FIELD.
        for (const char* item : {"'T1', 'XPK', 1, 'F0'", "'T1', 'XPK', 2, 'F1'", "'T1', 'XPK', 3, 'F2'",
                                 "'T1', 'XPK', 4, 'F4'", "'T1', 'XIE', 1, 'F3'", "'T2', 'XIE', 1, 'G2'",
                                 "'T3', 'XPK', 1, 'H1'", "'T3', 'XPK', 2, 'H1'", "'T3', 'XPK', 3, 'NOFIELD'",
                                 "'T4', 'XPK', 1, 'K1'", "'T4', 'XPK2', 1, 'K1'"})
            Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, "
                                              "DD_FIELDNAME) VALUES (%1)")
                                   .arg(QLatin1String(item)));
    };
    // Indexed by the bool of the loop: element 0 holds the result of the field-by-field search,
    // element 1 that of the set-based one.
    QStringList fields[2];
    QStringList logged[2];
    for (const bool setBased : {false, true}) {
        fill();
        TRepairExtractor e;
        e.SetRowWay(!setBased);
        ASSERT_TRUE(Check(e));
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
        // quote shows a missing value as NULL and text in quotation marks, so the comparison
        // cannot confuse a null flag with an empty one. The row ids are included because a field
        // that was deleted and inserted again would otherwise look unchanged.
        fields[setBased] = talvex::test::RepoRows(dm->dbRepo(), "SELECT rowid, quote(KEY_FLAG), quote(MANDATORY), * "
                                                                "FROM DD_FIELD ORDER BY rowid");
        for (const QString& entry : Entries(e, R::ltrInfo))
            if (entry.startsWith(QLatin1String("2|DD_FIELD: ")))
                logged[setBased] << entry;
    }
    EXPECT_EQ(fields[true], fields[false]);
    EXPECT_EQ(logged[true], logged[false]);
    // Comparing the two ways with each other would also pass if both were wrong in the same
    // manner, so the result is spelled out too. ifnull is needed because joining text with NULL
    // gives NULL in SQL. Row 8 reads 8F4-N: no key flag, and not corrected.
    EXPECT_EQ(Rows("SELECT rowid || DD_FIELDNAME || ifnull(KEY_FLAG, '-') || ifnull(MANDATORY, '-') FROM DD_FIELD "
                   "ORDER BY rowid")
                  .toStdString(),
              "1K1YY,2F2YY,3H1YY,4G2NN,5F1YY,6G1YN,7F3YN,8F4-N,9F0YY,10K2NN");
    // One entry for the count and one for each of the four corrected fields. F0 is a member too,
    // but has both flags set already and is not counted.
    ASSERT_EQ(logged[true].size(), 5) << logged[true].join('\n').toStdString();
    EXPECT_EQ(logged[true].first(), "2|DD_FIELD: 4 fields with wrong flags found");
    // The order of the row ids 1, 2, 3 and 5. By table and field name it would be F1, F2, H1, K1,
    // so a change of the sorting in either way shows up here.
    const QStringList order{"K1", "F2", "H1", "F1"};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_TRUE(logged[true].at(i + 1).contains(QStringLiteral(": ") + order.at(i)) &&
                    logged[true].at(i + 1).endsWith(QLatin1String(" updated")))
            << logged[true].at(i + 1).toStdString();
}

// A table deleted for lack of fields takes every row that hangs on it: its descriptions and indexes, its
// tree-node and subject-area memberships, the relationships it is parent or child of with their items and
// descriptions, and other fields' parent references to it. The rows of the tables that stay are kept.
// Set-based on SQLite (true) and table by table as on other servers (false).
class DeleteTablesWithoutFields : public Extraction, public ::testing::WithParamInterface<bool>
{
};

// EMPTY and T2 are the tables without fields. EMPTY has a row in each dependent table and is both
// parent and child of a relationship, while T2 has nothing attached. T1 and T3 share the same
// tables with EMPTY, so a deletion that reaches too far is noticed as well.
TEST_P(DeleteTablesWithoutFields, ATableDeletedForLackOfFieldsTakesEveryRowThatHangsOnIt)
{
    for (const char* sql : {
             "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('T1')",
             "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('T2')",
             "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('T3')",
             "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('EMPTY')",
             "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, KEY_FLAG, MANDATORY, DD_PARENT_TABLENAME, "
             "DD_PARENT_FIELDNAME) VALUES ('T1', 'F1', 'Y', 'Y', 'EMPTY', 'X')",
             "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, KEY_FLAG, MANDATORY, DD_PARENT_TABLENAME, "
             "DD_PARENT_FIELDNAME) VALUES ('T1', 'F2', 'N', 'N', 'T3', 'F1')",
             "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, KEY_FLAG, MANDATORY) VALUES ('T3', 'F1', 'Y', 'Y')",
             "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('EMPTY', 'E', 'e')",
             "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T1', 'E', 't')",
             "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('EMPTY', 'PK', 'P')",
             "INSERT INTO DD_INDEX_DESC (DD_TABLENAME, DD_INDEXNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('EMPTY', "
             "'PK', 'E', 'i')",
             "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 2, 'EMPTY')",
             "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 2, 'T1')",
             // a member of a table an earlier run deleted, written again by a restart
             "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 3, 'GONE')",
             "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (7, 'EMPTY')",
             "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (7, 'T1')",
             // EMPTY as parent (1) and as child (2) goes; T3 -> T1 (3) stays.
             "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME) VALUES (1, "
             "'EMPTY', 'T1')",
             "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME) VALUES (2, "
             "'T1', 'EMPTY')",
             "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME) VALUES (3, "
             "'T3', 'T1')",
             "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
             "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (1, 1, 'EMPTY', 'X', 'T1', 'F1')",
             "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
             "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (2, 1, 'T1', 'F1', 'EMPTY', 'X')",
             "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
             "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (3, 1, 'T3', 'F1', 'T1', 'F2')",
             "INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (1, 'E', 'r')",
             "INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (3, 'E', 'r')",
         })
        Exec(dm->dbRepo(), QString::fromLatin1(sql));
    TRepairExtractor e;
    // The parameter means set-based, the switch means row by row, hence the negation. Both ways
    // have to meet the same expectations.
    e.SetRowWay(!GetParam());
    ASSERT_TRUE(Check(e));
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    // Each query returns one column, so the rows left in a table can be compared as one list. The
    // tree-node query also covers GONE, a member whose table was not in DD_TABLE at the start of
    // the run; it has to go although this run did not delete that table.
    const struct
    {
        const char* Select;
        const char* Rows;
    } kept[] = {
        {"SELECT DD_TABLENAME FROM DD_TABLE", "T1,T3"},
        {"SELECT DD_TABLENAME FROM DD_TABLE_DESC", "T1"},
        {"SELECT DD_TABLENAME FROM DD_INDEX", ""},
        {"SELECT DD_TABLENAME FROM DD_INDEX_DESC", ""},
        {"SELECT DD_TABLENAME FROM DD_TREENODE_TABLE", "T1"},
        {"SELECT DD_TABLENAME FROM DD_SUBJECTAREA_TABLE", "T1"},
        {"SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP", "3"},
        {"SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM", "3"},
        {"SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP_DESC", "3"},
        {"SELECT DD_FIELDNAME || '>' || COALESCE(DD_PARENT_TABLENAME, '-') || '.' || COALESCE(DD_PARENT_FIELDNAME, "
         "'-') FROM DD_FIELD",
         "F1>-.-,F1>-.-,F2>T3.F1"},
    };
    // In the last query F1 appears twice: once for T1, whose reference to EMPTY was cleared in
    // both columns, and once for T3, which had no reference. F2 keeps T3.F1. The common ORDER BY 1
    // makes the lists independent of the storage order.
    for (const auto& k : kept)
        EXPECT_EQ(Rows(QString::fromLatin1(k.Select) + " ORDER BY 1").toStdString(), k.Rows) << k.Select;
    const QStringList infos = Entries(e, R::ltrInfo);
    for (const char* entry : {"2|DD_TABLE: 2 tables without fields found", "2|DD_TABLE: table EMPTY deleted",
                              "2|DD_TABLE: table T2 deleted"})
        EXPECT_TRUE(infos.contains(QString::fromLatin1(entry))) << entry << "\n" << infos.join('\n').toStdString();
}

// Runs the test with false and with true, so the row by row way is covered on SQLite too.
INSTANTIATE_TEST_SUITE_P(Ways, DeleteTablesWithoutFields, ::testing::Bool());

TEST_F(Extraction, AFailingStepStopsTheRunAndStillWritesTheEndMarks)
{
    // The domain step's query fails when it runs, not in the step check, which passes without
    // looking at the source tables. The counting step after it must not start, although it reads
    // the same table.
    Exec(*src, "DROP TABLE SRC_DOMAIN");
    TFakeExtractor e;
    ASSERT_TRUE(Check(e));
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(e.RunExtract());
    EXPECT_EQ(StepNodes(e).last(), "Move domains");
    const QStringList errors = Entries(e, R::ltrError);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "2|Exception occured in " + e.ProcessDescriptionText() + " step");
    // An error and a termination by the user differ here: after an error the end mark is written,
    // so the next run does not ask the restart question; after a termination it is missing.
    EXPECT_EQ(Marks(), "EXTRACTEND,EXTRACTSTA");
}

// A run that failed in a step ends with the end marks, and the repository keeps where it failed: opening it says
// so, as it does for an extraction that never ended; the next run that ends well clears it.
TEST_F(Extraction, ARunThatFailedInAStepIsNamedWhenTheRepositoryOpens)
{
    // Renamed and not dropped, so that the table can be given back with its rows for the second
    // run.
    Exec(*src, "ALTER TABLE SRC_DOMAIN RENAME TO SRC_DOMAIN_AWAY");
    const QString failed = "SELECT DD_SETTING_VALUE FROM DD_SETTING WHERE DD_SETTING_TYPE = 'EXTRACTERR'";
    {
        TFakeExtractor e;
        ASSERT_TRUE(Check(e));
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(e.RunExtract());
    }
    EXPECT_EQ(Marks(), "EXTRACTEND,EXTRACTSTA");
    EXPECT_EQ(Rows(failed), "Move domains");
    QString started, text;
    // Both marks are present, so the repository is not taken as running.
    // RepositoryExtractionInterrupted still answers yes, because it also looks at the failed step
    // kept under EXTRACTERR.
    EXPECT_FALSE(TalvexRepoSetting->IsExtractRunningBasedOnInfoInRepoDB(dm->dbRepo(), started));
    ASSERT_TRUE(RepositoryExtractionInterrupted(text));
    // The start time is read from the stored mark and not built in the test, as it differs with
    // each run. The message repeats the stored value unchanged.
    EXPECT_EQ(text, "The last extraction into the repository '" + TalvexRepoSetting->Name + "', started " +
                        Rows("SELECT DD_SETTING_VALUE FROM DD_SETTING WHERE DD_SETTING_TYPE = 'EXTRACTSTA'") +
                        ", failed in the step 'Move domains': the repository may be incomplete.\r\nRun the "
                        "extraction again (File, ERP Extract) for a complete repository.");
    Exec(*src, "ALTER TABLE SRC_DOMAIN_AWAY RENAME TO SRC_DOMAIN");
    {
        TFakeExtractor e;
        ASSERT_TRUE(Check(e));
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    }
    // A run that ends well removes the kept step name, and with it the reason for the message at
    // the next opening.
    EXPECT_EQ(Rows(failed), "");
    EXPECT_FALSE(RepositoryExtractionInterrupted(text)) << text.toStdString();
}

TEST_F(Extraction, AnExtractorOfAnotherERPTypeIsAnInternalError)
{
    // The repository now expects another type than the extractor reports. The step check does not
    // compare the two, so it passes, and the mismatch is found when the run starts.
    TalvexRepoSetting->ERPType = TERPType::ERPTypeJDED;
    TFakeExtractor e;
    ASSERT_TRUE(Check(e));
    EXPECT_FALSE(e.RunExtract());
    const QStringList errors = Entries(e, R::ltrError);
    EXPECT_EQ(errors, QStringList{"0|" + e.ProcessDescriptionText() + " internal Error"});
    // The run is refused before the start mark is written, so a wrong extractor does not leave the
    // repository in the running mode.
    EXPECT_EQ(Marks(), "");
    EXPECT_EQ(e.SourceConnection(), nullptr) << "the source is closed after the run";
}

TEST_F(Extraction, ClearingTablesForARestartArea)
{
    // The ends of the list and its length stand for the whole. The number has to be changed when a
    // dictionary table is added to or taken from the areas concerned.
    struct Case
    {
        A From;
        const char* First;
        const char* Last;
        int Count;
    };
    // Each list begins with DD_TREENODE_VIEW and ends with the table of the restart area. An
    // earlier area takes more tables with it: 9 for the tree, 21 for the fields and 30 for the
    // languages.
    for (const Case& c : {Case{A::ext_dd_language, "DD_TREENODE_VIEW", "DD_LANGUAGE", 30},
                          Case{A::ext_dd_field, "DD_TREENODE_VIEW", "DD_FIELD", 21},
                          Case{A::ext_dd_tree, "DD_TREENODE_VIEW", "DD_TREE", 9}}) {
        const QStringList t = TExtractorStep_ClearAffectedRepoDDTables::TablesToEmpty(c.From);
        ASSERT_EQ(t.size(), c.Count) << int(c.From);
        EXPECT_EQ(t.first(), c.First);
        EXPECT_EQ(t.last(), c.Last);
    }
    // The reorganisation works on the rows that are there, so a restart from it must not empty any
    // table. The same holds for a selection without a filling step.
    EXPECT_TRUE(TExtractorStep_ClearAffectedRepoDDTables::TablesToEmpty(A::ext_dd_reorg).isEmpty());
    EXPECT_TRUE(TExtractorStep_ClearAffectedRepoDDTables::TablesToEmpty(A::ext_dd_none).isEmpty());
}

TEST_F(Extraction, StepSelectionCheck)
{
    using V = std::vector<A>;
    // The usual shape of a list: preparation, clearing and language set-up first, then two filling
    // steps in rising order, and a step without an area at the end. The captions run from S0 to S5
    // in this order.
    const V std{A::ext_dd_PrepareSourceEnvironment,
                A::ext_dd_ClearAffectedDDTables,
                A::ext_dd_RepoLanguages_InitFromDB_DD_Languages,
                A::ext_dd_table,
                A::ext_dd_field,
                A::ext_dd_none};
    struct Case
    {
        V Areas;
        std::vector<int> Unselected;
        const char* Error;
        A RestartFrom;
    };
    // Leaving out S3 moves the restart to the fields, since the filling may begin later. Leaving
    // out S4 alone is an error, because it would leave a gap after S3. S5 has no area and may be
    // missing. S0 and S2 are required as soon as any step is selected. In the last case the
    // sorting is reported although S1 and S2 are not selected.
    for (const Case& c : {
             Case{std, {}, "", A::ext_dd_table},
             Case{std, {3}, "", A::ext_dd_field},
             Case{std, {5}, "", A::ext_dd_table},
             Case{std, {4}, "S4 has to be selected for the extract", A::ext_dd_table},
             Case{std, {0}, "S0 has to be selected for the extract", A::ext_dd_table},
             Case{std, {2}, "S2 has to be selected for the extract", A::ext_dd_table},
             Case{std, {0, 1, 2, 3, 4}, "S0 has to be selected for the extract", A::ext_dd_none},
             Case{std, {0, 1, 2, 3, 4, 5}, "at least one extraction step has to be selected", A::ext_dd_none},
             Case{V{A::ext_dd_PrepareSourceEnvironment, A::ext_dd_field, A::ext_dd_table},
                  {1, 2},
                  "wrong sorting of the extraction steps 'S2'",
                  A::ext_dd_none},
         }) {
        TCheckExtractor e(c.Areas);
        for (int i : c.Unselected)
            e.ExtractorSteps().ExtractorSteps(i)->SetSelected(false);
        // Starts with a text of its own so that a successful check is seen to clear the message
        // and not just to leave it alone.
        QString err = "old";
        EXPECT_EQ(e.ExtractorStepsCheck(err), QString(c.Error).isEmpty()) << c.Error;
        EXPECT_EQ(err, c.Error);
        // The restart area is compared where the check got as far as the required steps. For a
        // wrong sorting or an empty selection the value in the table is a filler and is not
        // tested.
        if (!err.startsWith("wrong") && !err.startsWith("at least")) {
            EXPECT_EQ(e.ExtractorDDPopulationRestartFrom(), c.RestartFrom) << c.Error;
        }
    }
}

TEST_F(Extraction, RestartSelectionAndStepRegistry)
{
    // Steps 4 and 5 share the field area. Restarting from step 5 has to bring step 4 along,
    // because clearing for that area would also remove what step 4 had written.
    TCheckExtractor e({A::ext_dd_PrepareSourceEnvironment, A::ext_dd_language,
                       A::ext_dd_RepoLanguages_InitFromDB_DD_Languages, A::ext_dd_domain, A::ext_dd_field,
                       A::ext_dd_field, A::ext_dd_none, A::ext_dd_reorg});
    TExtractorStepList& steps = e.ExtractorSteps();
    // Steps 0 and 2 are switched off to see that the restart selects them again, steps 6 and 7 to
    // see that it leaves the later ones as the user set them.
    steps.ExtractorSteps(0)->SetSelected(false);
    steps.ExtractorSteps(2)->SetSelected(false);
    steps.ExtractorSteps(6)->SetSelected(false);
    steps.ExtractorSteps(7)->SetSelected(false);
    steps.SelectForRestartFromStep(steps.ExtractorSteps(5));
    QString sel;
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
        sel += steps.ExtractorSteps(i)->Selected() ? u'x' : u'-';
    // Steps 0 and 2 are back on, 1 and 3 fill earlier areas and are off, 4 and 5 are on for the
    // field area, and 6 and 7 keep their earlier choice.
    EXPECT_EQ(sel, "x-x-xx--") << "earlier steps of the same area, preparation and language init; later ones kept";
    // A null step has to be accepted without an exception; the selection after it is not checked.
    steps.SelectForRestartFromStep(nullptr);

    EXPECT_EQ(MessageOf([&] { e.AddExtractorStep<TAreaStepN<3>>(true); }),
              "internal error: AddExtractorStep / unique step name class necessary");
    EXPECT_EQ(MessageOf([&] { e.AddExtractorStep<TAreaStep>(true); }),
              "internal error: AddExtractorStep / unique step name class necessary")
        << "a base of a step already present";

    // A type without a registered class throws with the type's name in the message. SAP is among
    // them, so this needs a registry in which no earlier test of the process has left its
    // extractor.
    for (TERPType t : {TERPType::ERPTypeSiebelALY, TERPType::ERPTypeUnknown, TERPType::ERPTypeSAP})
        EXPECT_EQ(MessageOf([&] { ExtractorClassForERPType(t); }),
                  "Extractor Class not registred for ERPType :" + ERPTypeAsUniqueID(t));
    RegisterExtractorClass("TExtractorSAP", [] { return std::make_unique<TFakeExtractor>(); });
    // The class is found through its registered name, which is composed for the ERP type. The
    // registration is taken back before the first assertion, so a failure cannot leave the fake
    // extractor to other tests; the object already made stays usable.
    auto made = ExtractorClassForERPType(TERPType::ERPTypeSAP)();
    UnregisterExtractorClass("TExtractorSAP");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ProcessDescriptionText(),
              ERPTypeAsDispStringShort(TERPType::ERPTypeSAP) + " Repository Extraction");
    EXPECT_FALSE(made->ProcessDescriptionText().startsWith(u'?'));
    EXPECT_EQ(made->ExtractorSteps().ExtractorStepsCount(), 7);
}

} // namespace

namespace {

// The clean-up steps in the order an extractor lists them, plus a step that tries the index helpers.
class TStepIndexHelpers : public TExtractorStepBase
{
public:
    // Creates an index on DD_FIELD that the entity's own description does not contain, looks for
    // it, then drops the indexes that are not described there. The letter goes into the index
    // name, which is why A is found again as XXAKDD_FIELD.
    void DoExtract() override
    {
        CreateTempRepoIndex(EntityObjClassOf<TDD_Field>(), u'A', QStringLiteral("DD_TABLENAME,POSIT"));
        CreatedIndexSeen =
            RepoConnection().SchemaIndexExists(QStringLiteral("DD_FIELD"), QStringLiteral("XXAKDD_FIELD"));
        DropRepoIndexesNotInMeta(EntityObjClassOf<TDD_Field>());
        DroppedIndexGone =
            !RepoConnection().SchemaIndexExists(QStringLiteral("DD_FIELD"), QStringLiteral("XXAKDD_FIELD"));
    }
    QString DescriptionText() const override { return QStringLiteral("Index helpers"); }
    A ExtractorRestartArea() const override { return A::ext_dd_none; }
    // The outcome is kept in members because the index no longer exists when the run is over. Both
    // start as false, so a step that did not run fails the test.
    bool CreatedIndexSeen = false;
    bool DroppedIndexGone = false;
};

class TCleanUpExtractor : public TExtractorBase
{
public:
    TCleanUpExtractor() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    // The order carries data from step to step. Descriptions of the data elements are copied to
    // the fields before the missing languages are filled, because the copy works on empty
    // descriptions and would find them taken by the field name.
    void BuildExtractorSteps() override
    {
        AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
        AddExtractorStep<TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName>(true);
        AddExtractorStep<TExtractorStep_Fill_DD_Table_Desc_ForAllLanguages>(true);
        AddExtractorStep<TExtractorStep_Sync_Field_DD_DomainName>(true);
        AddExtractorStep<TExtractorStep_Copy_DD_DataElementDescs_To_DD_Fields>(true);
        AddExtractorStep<TExtractorStep_Fill_DD_Field_Desc_ForAllLanguages>(true);
        AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
        AddExtractorStep<TStepIndexHelpers>(true);
    }
};

// Clearing for the reorganisation area only drops the statistics, then the import reorganisation runs.
class TReorgImportExtractor : public TExtractorBase
{
public:
    TReorgImportExtractor() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    // The fill steps are missing, so the check yields the reorganisation as restart area. The
    // clearing step then has no table to empty and drops the statistics only, which the import
    // reorganisation at the end creates anew.
    void BuildExtractorSteps() override
    {
        AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
        AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
        AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
        AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
        AddExtractorStep<TExtractorStep_ReorgAfterRepoImport>(true);
    }
};

} // namespace

TEST_F(Extraction, CleanUpStepsRunTheirModesOnlyInARealRun)
{
    struct Case
    {
        const char* Caption;
        A Area;
    };
    TCleanUpExtractor e;
    const Case cases[] = {
        {"Check of DD_DOMAIN / check if DD_LOOKUP_ENTITYNAME exists", A::ext_dd_CheckAfter_dd_table_fill},
        {"DD_TABLE_DESC / Fill Descriptions for all Languages", A::ext_dd_CheckAfter_dd_table_desc_fill},
        {"Sync DD_FIELD / get DD_DOMAINNAMES from DD_DATAELEMENTS", A::ext_dd_field},
        {"DD_FIELD / Copy DataElement Description for empty descriptions", A::ext_dd_CheckAfter_dd_field_desc_fill},
        {"DD_FIELD_DESC / Fill Descriptions for all Languages", A::ext_dd_CheckAfter_dd_field_desc_fill},
        {"Reorganisation of Repository after Extract", A::ext_dd_reorg},
    };
    // Step 0 logs the source connection and is not in the table, hence the offset of one. The
    // index helper step comes after the six and is left out too.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e.ExtractorSteps().ExtractorSteps(i + 1)->DescriptionText(), cases[i].Caption);
        EXPECT_EQ(e.ExtractorSteps().ExtractorSteps(i + 1)->ExtractorRestartArea(), cases[i].Area);
    }
    // Each row leaves something for one of the steps to do: a domain pointing to the missing table
    // NOTABLE, a data element described in D but not in E, a table without descriptions, and a key
    // field that has neither a domain nor an index.
    for (const char* sql :
         {"INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')",
          "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('D')",
          "INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_LOOKUP_ENTITYNAME, DD_ORIGIN) VALUES ('KUNNR', 'NOTABLE', 'E')",
          "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES ('KUNNR', 'KUNNR', 'E')",
          "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('KUNNR', 'D', "
          "'Kunde')",
          "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('KNA1')",
          "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME) VALUES "
          "('KNA1', 'KUNNR', 1, 'Y', 'Y', 'KUNNR')"})
        Exec(dm->dbRepo(), QString::fromLatin1(sql));
    ASSERT_TRUE(Check(e));
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e.RunTest());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_TABLE_DESC"), "0") << "a test run reorganises nothing";
    EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID || SHORT_DESC FROM DD_TABLE_DESC ORDER BY 1"), "DKNA1,EKNA1");
    // The German text comes from the data element, the English one falls back to the name because
    // no description exists in that language. The table has no description at all and gets its
    // name in both languages.
    EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID || SHORT_DESC FROM DD_FIELD_DESC ORDER BY 1"), "DKunde,EKUNNR");
    EXPECT_EQ(Rows("SELECT DD_DOMAINNAME FROM DD_FIELD"), "KUNNR");
    // NOTABLE is not in DD_TABLE, so the reference is cleared and the domain itself remains.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_DOMAIN WHERE DD_LOOKUP_ENTITYNAME IS NOT NULL"), "0");
    // No index was inserted. The reorganisation derives one named PK$ for KNA1 from the key flag
    // of KUNNR.
    EXPECT_EQ(Rows("SELECT DD_INDEXNAME FROM DD_INDEX"), "PK$");
    const QStringList infos = Entries(e, R::ltrInfo);
    // One entry for each of the six clean-up steps. The test run before it used the same
    // extractor, so the number also shows that it started no reorganisation.
    EXPECT_EQ(infos.count("3|Repository Reorganisation finished"), 6) << infos.join('\n').toStdString();
    const auto* helpers = e.ExtractorSteps().GetStepByClass<TStepIndexHelpers>();
    EXPECT_TRUE(helpers->CreatedIndexSeen);
    EXPECT_TRUE(helpers->DroppedIndexGone);
}

TEST_F(Extraction, ClearingForTheReorganisationOnlyDropsTheStatistics)
{
    Exec(dm->dbRepo(), "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')");
    Exec(dm->dbRepo(), "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('KNA1')");
    Exec(dm->dbRepo(), "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (1, 'S')");
    // A member whose table does not exist. The import reorganisation has to remove it, and the log
    // must not show that this happened by emptying the table.
    Exec(dm->dbRepo(), "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (1, 'GONE')");
    // Creates SQLite's statistics first, so that there is something to drop when the clearing step
    // runs.
    Exec(dm->dbRepo(), "ANALYZE");
    TReorgImportExtractor e;
    ASSERT_TRUE(Check(e));
    EXPECT_EQ(e.ExtractorDDPopulationRestartFrom(), A::ext_dd_reorg);
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e.RunExtract()) << Entries(e, R::ltrWarning).join('\n').toStdString();
    // KNA1 has no fields and stays nevertheless, because this extractor contains no step that
    // deletes such tables.
    EXPECT_EQ(Rows("SELECT DD_TABLENAME FROM DD_TABLE"), "KNA1");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_SUBJECTAREA_TABLE"), "0");
    const QStringList infos = Entries(e, R::ltrInfo);
    // The statistics are dropped twice, and created once at the end. A second creation would mean
    // that the clearing step had done more than drop them.
    EXPECT_EQ(infos.filter("|drop statistics").size(), 2) << "clearing, then the import reorganisation";
    EXPECT_TRUE(infos.filter("|Empty Table").isEmpty());
    EXPECT_EQ(infos.filter("|create statistics").size(), 1);
}
