// An action of the Repository Manager that changes the repository the browser shows, then Cancel: the
// windows over the old content close as on a switch (already while the action runs), and the repository comes
// back through Open's checks, so a search reads what it now holds; or the program says why it cannot and the
// status bar says it is not connected.
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "details/BrowseHooks.h"
#include "overview/BrowseWindowsRegister.h"
#include "overview/fSelect.h"
#include "repository/fRepositorySelect.h"
#include "repository/kwDBRepositoryMgrForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <deque>
#include <functional>

using namespace browsertest;
using namespace talvex::test;
using Page = TSelectPageKW;

namespace {

// A user who goes on with what was started: each question of an action is answered OK or Yes, the offers of
// the maintenance as given (then No), the end of the program OK; every other box is closed with its default
// button.
class GoingOnAnswers
{
public:
    explicit GoingOnAnswers(std::initializer_list<int> AMaintenanceOffers = {}) : FShown(std::make_shared<State>())
    {
        FPrevious = S_SetMessageBoxService(std::make_unique<Service>(FShown, AMaintenanceOffers));
    }
    ~GoingOnAnswers() { S_SetMessageBoxService(std::move(FPrevious)); }
    GoingOnAnswers(const GoingOnAnswers&) = delete;
    GoingOnAnswers& operator=(const GoingOnAnswers&) = delete;

    const std::vector<TMessageBoxRequestKW>& Shown() const { return FShown->Boxes; }
    // Runs inside each box, while what showed it waits.
    void WhileShown(std::function<void(const TMessageBoxRequestKW&)> AWhile) { FShown->While = std::move(AWhile); }
    QStringList Texts(TMsgDlgTypeKW AKind) const
    {
        QStringList out;
        for (const TMessageBoxRequestKW& r : FShown->Boxes)
            if (r.Kind == AKind)
                out << r.Text;
        return out;
    }

private:
    struct State
    {
        std::vector<TMessageBoxRequestKW> Boxes;
        std::function<void(const TMessageBoxRequestKW&)> While;
    };
    class Service : public TMessageBoxServiceKW
    {
    public:
        Service(std::shared_ptr<State> AShown, std::initializer_list<int> AOffers)
            : FShown(std::move(AShown)), FOffers(AOffers)
        {
        }
        int Show(const TMessageBoxRequestKW& r) override
        {
            FShown->Boxes.push_back(r);
            if (FShown->While)
                FShown->While(r);
            if (r.Text == "Should the repository maintenance be started?") {
                const int answer = FOffers.empty() ? mrNo : FOffers.front();
                if (!FOffers.empty())
                    FOffers.pop_front();
                return answer;
            }
            if (r.Buttons.contains(mrOk) && r.Buttons.contains(mrCancel))
                return mrOk;
            if (r.Buttons.contains(mrYes))
                return mrYes;
            return r.DefaultButton;
        }

    private:
        std::shared_ptr<State> FShown;
        std::deque<int> FOffers;
    };
    std::shared_ptr<State> FShown;
    std::unique_ptr<TMessageBoxServiceKW> FPrevious;
};

class RepositoryChangeBase : public BrowserDb
{
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        FSavedHooks = BrowseHooks();
        RegisterBrowseWindows(*actions);
        actions->Hooks.CreateRepositoryManager = [] { return TfrmRepositorySelect::Create(frmMain); };
        actions->Hooks.RepositoryOpened = [this] { ++FOpenedHookRuns; };
        TfrmRepositorySelect::Hooks.ShowRepositoryDBManager = ShowDBRepositoryMgrForm;
        // The import as its window runs it: one start through the connection it is given, which replaces
        // the repository's content by the archive's (here: without two of its tables).
        TfrmRepositorySelect::Hooks.ShowRepositoryImpExp = [this](bool AImport, const TTalvexRepoSetting&,
                                                                  const TRunConnectedKW& ARun) {
            ARun([this, AImport] {
                if (FWhileImporting)
                    FWhileImporting();
                if (AImport)
                    Sql("DELETE FROM DD_TABLE WHERE DD_TABLENAME IN ('MAKT', 'T134')");
            });
        };
        mainWindow->show();
        actions->OpenRepository("Fixture");
        ASSERT_EQ(mainWindow->StatusPanelText(1), "Repository: Fixture");
        FOpenedHookRuns = 0;
    }
    void TearDown() override
    {
        actions->Hooks.CreateRepositoryManager = nullptr;
        actions->Hooks.RepositoryOpened = nullptr;
        TfrmRepositorySelect::Hooks = {};
        for (QMdiSubWindow* sub : mainWindow->MDIChildren())
            delete sub;
        BrowseHooks() = FSavedHooks;
        BrowserDb::TearDown();
    }
    TfrmSelect* OpenOverview()
    {
        actions->actView_ModelOverview->trigger();
        const QList<QMdiSubWindow*> subs = mainWindow->MDIChildren();
        return subs.isEmpty() ? nullptr : dynamic_cast<TfrmSelect*>(subs.back()->widget());
    }
    static int TablesFound(TfrmSelect& AForm)
    {
        AForm.SetActivePage(Page::Tables);
        TSelectListsKW::SetCriterion(AForm.Lists().MainQBE(Page::Tables), TSelectListsKW::NameField(Page::Tables),
                                     TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
        AForm.Search(Page::Tables);
        return AForm.Grid(Page::Tables)->model()->rowCount();
    }
    // File > Repository Manager as a click on the menu runs it; AInManager acts in the manager's window,
    // AInDBManager in the database manager's window (which then closes).
    void RunRepositoryManager(const std::function<void(TfrmRepositorySelect&)>& AInManager,
                              const std::function<void(TfrmDBRepositoryMgrKW&)>& AInDBManager = {})
    {
        ScriptedModal modal([&](QDialog& ADialog) {
            if (auto* db = dynamic_cast<TfrmDBRepositoryMgrKW*>(&ADialog)) {
                if (AInDBManager)
                    AInDBManager(*db);
                return int(QDialog::Rejected);
            }
            auto& manager = static_cast<TfrmRepositorySelect&>(ADialog);
            AInManager(manager);
            return manager.result();
        });
        QMetaObject::invokeMethod(actions->actFile_RepositoryManager, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(actions->actFile_RepositoryManager, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static void Select(TfrmRepositorySelect& AManager, const QString& AName)
    {
        const QList<QTreeWidgetItem*> found = AManager.lvRepository->findItems(AName, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << AName.toStdString();
        AManager.lvRepository->setCurrentItem(found.first());
    }

    TBrowseHooksKW FSavedHooks;
    int FOpenedHookRuns = 0;
    std::function<void()> FWhileImporting;
};

struct TChangeCase
{
    const char* Name;
    const char* Target;  // the definition the action is for: the open one, or a copy of it (same database)
    QStringList Buttons; // clicked in the database manager's window; none: Import
    const char* Script;  // the SQL script that Run Script runs
    int TablesAfter;     // the tables a search finds after Cancel; -1: the repository cannot be opened
};

void PrintTo(const TChangeCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Name;
}

class RepositoryChange : public RepositoryChangeBase, public ::testing::WithParamInterface<TChangeCase>
{
};

TEST_P(RepositoryChange, ThenCancelLeavesNoWindowOfTheOldContent)
{
    const TChangeCase& c = GetParam();
    if (QString(c.Target) != "Fixture") {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        QString copy;
        mgr.CopyRepoSettingByIniFileSectionName(mgr.FindRepoSettingIniFileSectByRepoName("Fixture"), c.Target, copy);
    }
    const QString script = dir.filePath("change.sql");
    if (*c.Script) {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Script);
    }
    QPointer<TfrmSelect> form = OpenOverview();
    ASSERT_TRUE(form);
    ASSERT_EQ(TablesFound(*form), 5);
    mainWindow->ShowStatusMessage("'KNA1' added to subject area 'Sales'.");
    actions->UpdateFMainMenuItems();

    GoingOnAnswers boxes;
    // Whether the overview still showed while each action ran (at the box that tells its end).
    QStringList seen;
    const auto look = [&] { seen << (form && form->isVisible() ? "shown" : "closed"); };
    boxes.WhileShown([&](const TMessageBoxRequestKW& ABox) {
        if (ABox.Text.startsWith("Operation: "))
            look();
    });
    FWhileImporting = look;
    RunRepositoryManager(
        [&](TfrmRepositorySelect& AManager) {
            Select(AManager, c.Target);
            (c.Buttons.isEmpty() ? AManager.actImport : AManager.actMaintenance)->trigger();
            AManager.btnCancel->click();
        },
        [&](TfrmDBRepositoryMgrKW& ADB) {
            ADB.edRunScript->setText(script);
            for (const QString& button : c.Buttons)
                ADB.findChild<QPushButton*>(button)->click();
        });

    EXPECT_EQ(seen.join(' ').toStdString(),
              QStringList(c.Buttons.isEmpty() ? 1 : c.Buttons.size(), "closed").join(' ').toStdString())
        << "the windows read on while the action changed what they show";
    EXPECT_EQ(boxes.Texts(TMsgDlgTypeKW::mtInformation)
                  .filter(QRegularExpression("^Operation: .* finished successfully\\.$"))
                  .size(),
              c.Buttons.size());
    EXPECT_FALSE(form);
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    EXPECT_EQ(mainWindow->StatusPanelText(0), "") << "what was said about the old content is still told";
    if (c.TablesAfter < 0) {
        // The program says why, and ends as the user then asked.
        const QStringList errors = boxes.Texts(TMsgDlgTypeKW::mtError);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.back().startsWith("Repository test failed\r\nReason: ")) << errors.back().toStdString();
        EXPECT_EQ(boxes.Texts(TMsgDlgTypeKW::mtWarning).value(0),
                  "There is no active repository! The application will be closed.");
        EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: ?? not connected!");
        EXPECT_FALSE(dm->dbRepo().Connected());
        EXPECT_EQ(FOpenedHookRuns, 0);
        EXPECT_TRUE(actions->TerminateRequested());
        return;
    }
    EXPECT_EQ(boxes.Texts(TMsgDlgTypeKW::mtError), QStringList());
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: Fixture");
    // Opened again as on a switch: the Demo fill and the interrupted-import question run on it.
    EXPECT_EQ(FOpenedHookRuns, 1);
    EXPECT_FALSE(actions->TerminateRequested());
    QPointer<TfrmSelect> again = OpenOverview();
    ASSERT_TRUE(again);
    EXPECT_EQ(TablesFound(*again), c.TablesAfter);
}

const TChangeCase ChangeCases[] = {
    {"Drop", "Fixture", {"btnDropDB"}, "", -1},
    {"DropThenCreate", "Fixture", {"btnDropDB", "btnCreateDB"}, "", 0},
    {"Maintenance", "Fixture", {"btnMaintainDB"}, "", 5},
    {"RecreateIndexes", "Fixture", {"btnRecreateIndexes"}, "", 5},
    {"Update", "Fixture", {"btnUpdateDB"}, "", 5},
    {"RunScript", "Fixture", {"btnRunSQLScript"}, "DELETE FROM DD_TABLE WHERE DD_TABLENAME = 'MAKT';\n", 4},
    {"Import", "Fixture", {}, "", 3},
    // Another definition of the same database: what it changes is what the browser shows.
    {"DropThroughACopy", "Copy of Fixture", {"btnDropDB"}, "", -1},
    {"ImportThroughACopy", "Copy of Fixture", {}, "", 3},
};

INSTANTIATE_TEST_SUITE_P(Actions, RepositoryChange, ::testing::ValuesIn(ChangeCases),
                         [](const ::testing::TestParamInfo<TChangeCase>& AInfo) { return AInfo.param.Name; });

// The repository the browser shows fails again as it is met again: dropped, then Cancel, Open or Export;
// its file gone, then Open, Import or Drop. Its failure is told once, with the status bar already saying what
// the browser is left with, and the program ends as the user then asks.
struct TFailAgainCase
{
    const char* Name;
    bool Drop;        // dropped first; else its file is gone
    const char* Then; // the manager's action before Cancel: "", "Open", "Export", "Import" or "Maintenance"
    const char* Told; // how the one error box begins
};

void PrintTo(const TFailAgainCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Name;
}

class RepositoryFailingAgain : public RepositoryChangeBase, public ::testing::WithParamInterface<TFailAgainCase>
{
};

TEST_P(RepositoryFailingAgain, IsToldOnceWithTheStatusBarNotConnected)
{
    const TFailAgainCase& c = GetParam();
    QPointer<TfrmSelect> form = OpenOverview();
    ASSERT_TRUE(form);
    if (!c.Drop) { // the open connection reads on; a new one cannot be made
        ASSERT_TRUE(QFile::remove(TalvexRepoSetting->RepoSQLiteDBFilePath()));
    }
    GoingOnAnswers boxes;
    // The status bar's repository panel at each box from the first error on.
    QStringList atBoxes;
    boxes.WhileShown([&](const TMessageBoxRequestKW& ABox) {
        if (ABox.Kind == TMsgDlgTypeKW::mtError || !atBoxes.isEmpty())
            atBoxes << ABox.Text.section(QStringLiteral("\r\n"), 0, 0) + " | " + mainWindow->StatusPanelText(1);
    });
    const QString then = QString::fromLatin1(c.Then);
    RunRepositoryManager(
        [&](TfrmRepositorySelect& AManager) {
            Select(AManager, "Fixture");
            if (c.Drop)
                AManager.actMaintenance->trigger();
            if (then == "Open")
                AManager.actOpen->trigger();
            else if (then == "Export")
                AManager.actExport->trigger();
            else if (then == "Import")
                AManager.actImport->trigger();
            else if (then == "Maintenance")
                AManager.actMaintenance->trigger();
            AManager.btnCancel->click();
        },
        [&](TfrmDBRepositoryMgrKW& ADB) { ADB.btnDropDB->click(); });

    const QStringList errors = boxes.Texts(TMsgDlgTypeKW::mtError);
    ASSERT_EQ(errors.size(), 1) << errors.join("\n----\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith(QString::fromLatin1(c.Told))) << errors[0].toStdString();
    const QString notConnected = QStringLiteral("Repository: ?? not connected!");
    const QString told = QString::fromLatin1(c.Told).section(QStringLiteral("\r\n"), 0, 0);
    QStringList expected{told + " | " + notConnected};
    if (c.Drop)
        expected << "Should the repository maintenance be started? | " + notConnected;
    expected << "There is no active repository! The application will be closed. | " + notConnected;
    EXPECT_EQ(atBoxes.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_FALSE(form);
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    EXPECT_FALSE(dm->dbRepo().Connected());
    EXPECT_EQ(mainWindow->StatusPanelText(1), notConnected);
    EXPECT_EQ(FOpenedHookRuns, 0);
    EXPECT_TRUE(actions->TerminateRequested());
}

const TFailAgainCase FailAgainCases[] = {
    {"DropThenCancel", true, "", "Repository test failed\r\nReason: "},
    {"DropThenOpen", true, "Open", "Repository test failed\r\nReason: "},
    {"DropThenExport", true, "Export", "Repository test failed\r\nReason: "},
    {"FileGoneThenOpen", false, "Open", "Connection to repository Fixture failed!\r\n\r\nReason: "},
    {"FileGoneThenImport", false, "Import", "Connection to repository Fixture failed!\r\n\r\nReason: "},
    {"FileGoneThenDrop", false, "Maintenance", "Connection to repository Fixture failed!\r\n\r\nReason: "},
};

INSTANTIATE_TEST_SUITE_P(Ways, RepositoryFailingAgain, ::testing::ValuesIn(FailAgainCases),
                         [](const ::testing::TestParamInfo<TFailAgainCase>& AInfo) { return AInfo.param.Name; });

using RepositoryChangeElsewhere = RepositoryChangeBase;

TEST_F(RepositoryChangeElsewhere, TheMaintenanceTheChecksOfExportOfferClosesTheWindowsBeforeItDrops)
{
    // The repository open claims another ERP type: the check before the export fails and offers maintenance.
    Sql("INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('ERPTYPE', '" +
        ERPTypeAsUniqueID(TERPType::ERPTypeJDED) + "')");
    QPointer<TfrmSelect> form = OpenOverview();
    ASSERT_TRUE(form);
    ASSERT_EQ(TablesFound(*form), 5);
    GoingOnAnswers boxes({mrYes});
    QString seen;
    boxes.WhileShown([&](const TMessageBoxRequestKW& ABox) {
        if (ABox.Text.startsWith("Operation: "))
            seen = form && form->isVisible() ? "shown" : "closed";
    });
    RunRepositoryManager(
        [&](TfrmRepositorySelect& AManager) {
            Select(AManager, "Fixture");
            AManager.actExport->trigger();
            AManager.btnCancel->click();
        },
        [&](TfrmDBRepositoryMgrKW& ADB) { ADB.btnDropDB->click(); });
    EXPECT_EQ(seen, "closed");
    EXPECT_FALSE(form);
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    // The repository that failed its check is not connected again (nor checked again at Cancel): its failure
    // is told once, and the end is asked.
    const QStringList errors = boxes.Texts(TMsgDlgTypeKW::mtError);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Repository test failed\r\nReason: ERP-Type")) << errors[0].toStdString();
    EXPECT_EQ(boxes.Texts(TMsgDlgTypeKW::mtWarning).value(0),
              "There is no active repository! The application will be closed.");
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: ?? not connected!");
    EXPECT_TRUE(actions->TerminateRequested());
}

TEST_F(RepositoryChangeElsewhere, DeletingTheOpenDefinitionClosesItsWindowsAnotherRepositorysActionsKeepThem)
{
    NewRepository("Other");
    actions->OpenRepository("Fixture");
    FOpenedHookRuns = 0;
    QPointer<TfrmSelect> form = OpenOverview();
    ASSERT_TRUE(form);
    ASSERT_EQ(TablesFound(*form), 5);
    {
        // Drop and Import on another repository change nothing the browser shows.
        GoingOnAnswers boxes;
        RunRepositoryManager(
            [&](TfrmRepositorySelect& AManager) {
                Select(AManager, "Other");
                AManager.actMaintenance->trigger();
                AManager.actImport->trigger();
                AManager.btnCancel->click();
            },
            [&](TfrmDBRepositoryMgrKW& ADB) { ADB.btnDropDB->click(); });
        EXPECT_EQ(boxes.Texts(TMsgDlgTypeKW::mtInformation),
                  QStringList{"Operation: 'Drop Repository' finished successfully."});
        ASSERT_TRUE(form);
        EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: Fixture");
        EXPECT_EQ(FOpenedHookRuns, 0);
        EXPECT_EQ(TablesFound(*form), 5);
    }
    // Its definition deleted, the open repository goes with the windows that read it.
    GoingOnAnswers boxes;
    RunRepositoryManager([&](TfrmRepositorySelect& AManager) {
        Select(AManager, "Fixture");
        AManager.actDelete->trigger();
        EXPECT_FALSE(form && form->isVisible());
        AManager.btnCancel->click();
    });
    EXPECT_FALSE(form);
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: ?? not connected!");
}

// Export, Import, Maintenance and New on another repository leave the session of the repository the browser
// shows as it was: its language (also the one stored), and the status bar with what was done in it, also while
// the action runs.
TEST_F(RepositoryChangeElsewhere, AnActionOnAnotherRepositoryLeavesTheOpenOnesSessionAsItWas)
{
    AddGerman();
    // The other repository knows English only: opening it makes English the program's language.
    NewRepository("Other");
    {
        TTalvexRepoSetting s;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoSQLiteDBFileName = dir.filePath(QStringLiteral("Other.sqlite"));
        s.OpenRepoDB(dm->dbRepo(), false);
        Sql(QStringLiteral("INSERT INTO DD_LANGUAGE VALUES ('E', 'English')"));
        dm->DBRepoClose();
    }
    TalvexProgSetting->CurrentRepoLanguage_ID = QStringLiteral("D");
    TalvexProgSetting->WriteToReg_Options_Pref_CurrentRepoLanguage_ID();
    actions->OpenRepository("Fixture");
    const auto stored = [] {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        return reg.ReadString(QStringLiteral("Pref"), QStringLiteral("CurrentRepoLanguage_ID"), QString());
    };
    const auto statusBar = [this] {
        QStringList panels;
        for (int i = 0; i < 4; ++i)
            panels << mainWindow->StatusPanelText(i);
        return panels.join(QStringLiteral(" | ")).toStdString();
    };
    const std::string session = "'KNA1' added to subject area 'Sales'. | Repository: Fixture | Type: SAP | Language: D";
    QStringList whileRunning;
    FWhileImporting = [&] { whileRunning << QString::fromStdString(statusBar()); };
    TfrmRepositorySelect::Hooks.ShowRepositoryWizard = [this](TTalvexRepoSetting& ASetting, bool) {
        ASetting.Name = QStringLiteral("Newer");
        ASetting.ERPType = TERPType::ERPTypeSAP;
        ASetting.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        ASetting.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        ASetting.RepoSQLiteDBFileName = dir.filePath(QStringLiteral("Other.sqlite"));
        return true;
    };
    const std::pair<const char*, std::function<void(TfrmRepositorySelect&)>> cases[] = {
        {"Export", [](TfrmRepositorySelect& m) { m.actExport->trigger(); }},
        {"Import", [](TfrmRepositorySelect& m) { m.actImport->trigger(); }},
        {"Maintenance", [](TfrmRepositorySelect& m) { m.actMaintenance->trigger(); }},
        {"New", [](TfrmRepositorySelect& m) { m.actNew->trigger(); }},
    };
    QPointer<TfrmSelect> form = OpenOverview();
    ASSERT_TRUE(form);
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        mainWindow->ShowStatusMessage(QStringLiteral("'KNA1' added to subject area 'Sales'."));
        actions->UpdateFMainMenuItems();
        ASSERT_EQ(statusBar(), session);
        whileRunning.clear();
        GoingOnAnswers boxes;
        QStringList atBoxes;
        boxes.WhileShown([&](const TMessageBoxRequestKW&) { atBoxes << QString::fromStdString(statusBar()); });
        RunRepositoryManager(
            [&](TfrmRepositorySelect& AManager) {
                Select(AManager, "Other");
                act(AManager);
                AManager.btnCancel->click();
            },
            [&](TfrmDBRepositoryMgrKW&) { whileRunning << QString::fromStdString(statusBar()); });
        EXPECT_EQ(TalvexProgSetting->CurrentRepoLanguage_ID, QStringLiteral("D"));
        EXPECT_EQ(stored(), QStringLiteral("D"));
        EXPECT_EQ(statusBar(), session);
        for (const QString& s : whileRunning + atBoxes)
            EXPECT_EQ(s.toStdString(), session);
        ASSERT_TRUE(form);
        EXPECT_EQ(TablesFound(*form), 5);
    }
}

} // namespace
