// The main window and the action module: opening the repository named at start, the fall-back to the
// repository manager, the status texts, the close question, the start logo, the window factory's re-use
// and placement, and the enabling of the object actions by the active window.
#include "BrowserFixture.h"
#include "ScriptedDialogs.h"
#include "about/fAbout.h"
#include "application/kwDialogUtils.h"
#include "stdcontrols/kwStdCtrButtons.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include <QFileInfo>
#include "settings/Registry.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QStatusTipEvent>

using namespace talvex::test;

namespace {

// A browser window that shows one object and answers the object commands it is told to.
class FakeBrowserWindow : public QWidget, public TBrowserWindowKW
{
public:
    // The defaults, an empty key and no object command, suit the tests that only count or place
    // windows; the enabling test passes true for ACanTable.
    explicit FakeBrowserWindow(QString AKey = {}, bool ACanTable = false) : FKey(std::move(AKey)), FCanTable(ACanTable)
    {
        resize(400, 300);
    }
    QString BrowserObjectKey() const override { return FKey; }
    bool CanRunBrowserCommand(TBrowserCommandKW c) const override
    {
        // One flag answers for the commands as a group, but bcViewDetails is refused even when it
        // is set. A single window can thus show one object action enabled and another disabled at
        // the same time.
        return FCanTable && c != TBrowserCommandKW::bcViewDetails;
    }
    bool RunBrowserCommand(TBrowserCommandKW c) override
    {
        // The command is only recorded, in the order of arrival, and reported as done, so a test
        // can compare the whole sequence with what it triggered.
        Ran << c;
        return true;
    }
    QList<TBrowserCommandKW> Ran;

private:
    QString FKey;
    bool FCanTable;
};

// A dialog standing in for the repository manager; the modal runner decides its result.
std::unique_ptr<QDialog> NewManager()
{
    auto d = std::make_unique<QDialog>();
    // The tests that log the dialogs they are shown recognise the manager by this name.
    d->setObjectName("frmRepositorySelect");
    return d;
}

QString LastSection()
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
    return reg.ReadString("Pref", "LastRepoSettingIniFileSectionName", "<none>");
}

} // namespace

class MainWindow : public BrowserFixture
{
};

TEST_F(MainWindow, OpensTheRepositoryByNameAndShowsItInTheStatusBar)
{
    NewRepository("Sales Repo");
    // The name is given in lower case on purpose: the search ignores case, while the status bar
    // shows the spelling under which the repository was created.
    actions->OpenRepository("sales repo");
    ASSERT_TRUE(dm->dbRepo().Connected());
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: Sales Repo");
    EXPECT_EQ(mainWindow->StatusPanelText(2), "Type: SAP");
    EXPECT_EQ(mainWindow->StatusPanelText(3), "Language: E");
    // Each repository panel is as wide as its text plus its margin.
    const QLabel* panel = mainWindow->findChild<QLabel*>("stbPanel1");
    ASSERT_TRUE(panel);
    // The margin is 30 pixels, so a text measuring 150 pixels needs a panel of 180. Measuring with
    // the label's own font keeps the check valid whatever font the platform picks.
    EXPECT_EQ(mainWindow->StatusPanelWidth(1), panel->fontMetrics().horizontalAdvance(panel->text()) + 30);

    // Closing has to reset all three repository panels: the first says that nothing is connected,
    // and the type and language become empty instead of keeping the old values.
    actions->CloseRepositoryDB();
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: ?? not connected!");
    EXPECT_EQ(mainWindow->StatusPanelText(2), "");
    EXPECT_EQ(mainWindow->StatusPanelText(3), "");
}

TEST_F(MainWindow, AnUnknownNameWarnsAndOpensTheRepositoryManager)
{
    NewRepository("Sales Repo");
    // A repository is open before the wrong name is tried; otherwise "closed" in the manager's log
    // would prove nothing about the order of closing and showing.
    actions->OpenRepository("Sales Repo");
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    QStringList shown;
    ScriptedModal modal([&](QDialog& d) {
        // The connection is sampled while the dialog runs. After OpenRepository has returned, it
        // could no longer be told whether the closing came before or after the manager.
        shown << d.objectName() + (dm->dbRepo().Connected() ? " connected" : " closed");
        return int(mrCancel);
    });
    actions->Hooks.CreateRepositoryManager = NewManager;
    actions->OpenRepository("Nowhere");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
    EXPECT_EQ(boxes.Shown()[0].Text, "Repository Nowhere could not be found.\r\n\r\nPlease select a repository manually "
                                     "and correct the start parameter /Repository");
    // The manager opens after the open repository was closed.
    EXPECT_EQ(shown, QStringList{"frmRepositorySelect closed"});
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: ?? not connected!");
    // Cancelling the manager leaves the program running without a repository; only ResultAbort or
    // a manager that cannot be created asks for termination, as the next table of cases shows.
    EXPECT_FALSE(actions->TerminateRequested());
}

TEST_F(MainWindow, ARepositoryThatCannotBeOpenedNamesTheReason)
{
    NewRepository("Broken");
    // A repository whose database file is gone cannot be opened.
    ASSERT_TRUE(QFile::remove(dir.filePath("Broken.sqlite")));
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    actions->OpenRepository("Broken");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Only the start and the end of the text are compared, so the wording of the reason between
    // them may vary.
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Repository Broken could not be opened.\r\n\r\nReason: "))
        << boxes.Shown()[0].Text.toStdString();
    EXPECT_TRUE(boxes.Shown()[0].Text.endsWith("\r\n\r\nPlease select a repository manually and correct the start "
                                               "parameter /Repository"));
    EXPECT_FALSE(dm->dbRepo().Connected());
}

TEST_F(MainWindow, TheRepositoryManagersResultDecides)
{
    struct Case
    {
        int Result;
        // False makes the factory hook return null, as when no manager can be built; Result is
        // then not used by any dialog.
        bool ManagerCreated;
        bool Terminates;
        // Each case starts with one open window, so 0 means that it was closed and 1 that it was
        // left alone.
        int WindowsLeft;
        int OpenedHookRuns; // what fills a shipped Demo repository, whichever way it was opened
    };
    // mrOk closes the open window and runs the opened hook once. ResultAbort asks for termination
    // and keeps the window, mrCancel changes nothing, and in the last case no dialog runs at all,
    // which also asks for termination.
    for (const Case& c : {Case{mrOk, true, false, 0, 1}, Case{TdmFrmTalvexActions::ResultAbort, true, true, 1, 0},
                          Case{mrCancel, true, false, 1, 0}, Case{mrNone, false, true, 1, 0}}) {
        SCOPED_TRACE(c.Result);
        // Each case gets a module of its own, so a termination request from one cannot leak into
        // the next. The module is declared before the main window that refers to it, and therefore
        // outlives it.
        TdmFrmTalvexActions module;
        TfrmMain main(module);
        module.RegisterFormClass("TfrmSelect", {[] { return std::make_unique<FakeBrowserWindow>(); }});
        // This window is what the count at the end of the case is about.
        module.CreateAndPlaceMDIChild("TfrmSelect");
        int runs = 0;
        ScriptedModal modal([&](QDialog&) {
            ++runs;
            return c.Result;
        });
        module.Hooks.CreateRepositoryManager = [&]() -> std::unique_ptr<QDialog> {
            return c.ManagerCreated ? NewManager() : nullptr;
        };
        int opened = 0;
        module.Hooks.RepositoryOpened = [&] { ++opened; };
        module.ShowRepositoryManager(false);
        EXPECT_EQ(runs, c.ManagerCreated ? 1 : 0);
        EXPECT_EQ(opened, c.OpenedHookRuns);
        EXPECT_EQ(module.TerminateRequested(), c.Terminates);
        // Windows deleted later go only when their DeferredDelete events are delivered. Without
        // this step the mrOk case could still count its closed window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main.MDIChildCount(), c.WindowsLeft);
    }
}

TEST_F(MainWindow, FinalStartupWithoutRepositoryParameterOpensTheManagerAndTheLogo)
{
    int runs = 0;
    ScriptedModal modal([&](QDialog&) {
        ++runs;
        return int(mrCancel);
    });
    actions->Hooks.CreateRepositoryManager = NewManager;
    // The main window must be shown first: isVisible() is true only when the parents are visible
    // too, so the logo check below would fail in a hidden window.
    mainWindow->show();
    mainWindow->FinalStartup();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(mainWindow->windowTitle(), TTalvexProgSetting::ApplicationCaption());
    EXPECT_EQ(mainWindow->mnuTalvexOptions->text(), TTalvexProgSetting::OemVersionNameShort() + " &Options");
    EXPECT_EQ(mainWindow->mnuOptionsDBBrowser->text(), TTalvexProgSetting::OemVersionNameShort() + " DB-Browser");
    EXPECT_TRUE(mainWindow->panLogo->isVisible());
    EXPECT_TRUE(mainWindow->timStartFrm->isActive());
    EXPECT_EQ(mainWindow->timStartFrm->interval(), 2000);
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: ?? not connected!");
    // The timer hides the logo once.
    mainWindow->timStartFrm->start(1);
    // Waits in steps of 10 ms and stops as soon as the logo is gone; the upper limit is 500 steps,
    // about five seconds.
    for (int i = 0; i < 500 && mainWindow->panLogo->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(mainWindow->panLogo->isVisible());
    EXPECT_FALSE(mainWindow->timStartFrm->isActive());
    // Hints go to the first panel.
    QStatusTipEvent tip("Show Model Overview");
    // Qt sends this event when the pointer rests on an action with a status tip. Sending it
    // directly tests the hint panel without moving a mouse.
    QApplication::sendEvent(mainWindow.get(), &tip);
    EXPECT_EQ(mainWindow->StatusPanelText(0), "Show Model Overview");
}

TEST_F(MainWindow, TheLogoHidesForLackOfRoomOrAChildWindowAndStaysHidden)
{
    actions->RegisterFormClass("TfrmSelect", {[] { return std::make_unique<FakeBrowserWindow>(); }});
    mainWindow->show();
    mainWindow->FinalStartup();
    ASSERT_TRUE(mainWindow->panLogo->isVisible());
    // Too little room: hidden, and it does not come back in a larger window.
    mainWindow->resize(mainWindow->panLogo->width() + 60, mainWindow->panLogo->height() + 300);
    QApplication::processEvents();
    EXPECT_FALSE(mainWindow->panLogo->isVisible());
    mainWindow->resize(1200, 900);
    QApplication::processEvents();
    EXPECT_FALSE(mainWindow->panLogo->isVisible());

    // The first window's logo stays hidden once it has gone, so the second reason for hiding needs
    // a fresh main window. It shares the action module.
    TfrmMain other(*actions);
    other.resize(1200, 900);
    other.show();
    other.FinalStartup();
    ASSERT_TRUE(other.panLogo->isVisible());
    other.AddMDIChild(new FakeBrowserWindow);
    // At 1200 x 900 there is ample room, as the check before the child was added shows, so the
    // child alone is the reason why the logo goes.
    other.FormResize();
    EXPECT_FALSE(other.panLogo->isVisible());
}

TEST_F(MainWindow, ClosingAsksOnlyWhenSetAndWritesTheLastSectionWhenAllowed)
{
    const QString section = NewRepository("Sales Repo");
    actions->OpenRepository("Sales Repo");
    struct Case
    {
        bool Ask;
        // Doubles as the switch for the script: with 0 no answer is queued and the test expects
        // that no question was shown.
        int Answer; // 0: no box expected
        bool Closes;
    };
    // The refusal comes first, while the window is still open. The two cases that close it follow,
    // one without a question and one answered with yes.
    for (const Case& c : {Case{true, mrNo, false}, Case{false, 0, true}, Case{true, mrYes, true}}) {
        SCOPED_TRACE(std::to_string(c.Ask) + "/" + std::to_string(c.Answer));
        {
            // The entry is emptied before each case; a section left by an earlier step would
            // otherwise look as if this closing had written it. The braces end the registry object
            // before the window is closed.
            TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
            reg.WriteString("Pref", "LastRepoSettingIniFileSectionName", "");
        }
        TalvexProgSetting->GUI_QuestionBeforeClose = c.Ask;
        ScriptedMessageBoxes boxes;
        if (c.Answer)
            boxes.Answer(c.Answer);
        // Repeated in each case because a successful close hides the window, and the following
        // case needs an open one.
        mainWindow->show();
        EXPECT_EQ(mainWindow->close(), c.Closes);
        ASSERT_EQ(boxes.Shown().size(), c.Answer ? 1u : 0u);
        if (c.Answer) {
            EXPECT_EQ(boxes.Shown()[0].Text, "Do you want to leave " + TTalvexProgSetting::OemVersionNameShort() + "?");
        }
        // A refused closing must leave the entry as it was emptied above; an empty text read back
        // compares equal to the null QString().
        EXPECT_EQ(LastSection(), c.Closes ? section : QString());
    }
}

TEST_F(MainWindow, AClickOnTheStatusBarOpensTheAboutBox)
{
    QStringList shown;
    ScriptedModal modal([&](QDialog& d) {
        shown << d.objectName() + ": " + d.windowTitle();
        // The runner answers at once in place of the user, so the click returns without a dialog
        // waiting for input.
        return int(mrOk);
    });
    mainWindow->show();
    // Without a position QTest clicks the middle of the widget.
    QTest::mouseClick(mainWindow->statusBar(), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{"frmAboutTalvex: About " + TTalvexProgSetting::OemVersionNameLong()});
}

TEST_F(MainWindow, ObjectActionsFollowTheActiveWindowAndMissingHooksDisableTheirActions)
{
    // Nothing is registered or hooked yet, so these three actions have nothing to run; the
    // statistic needs neither and is enabled from the start.
    EXPECT_FALSE(actions->actView_ModelOverview->isEnabled());
    EXPECT_FALSE(actions->actFile_ExtractWizard->isEnabled());
    EXPECT_FALSE(actions->actTools_OpenERDiagrammer->isEnabled());
    EXPECT_TRUE(actions->actView_ShowStatistic->isEnabled());
    // Returning null together with a text in AError is how a wizard refuses to open: the action
    // then shows that text in a message box instead of a dialog.
    actions->Hooks.CreateExtractWizard = [](QString& AError) -> std::unique_ptr<QDialog> {
        AError = "The repository has no source.";
        return nullptr;
    };
    // The hook above is set before this call, and both actions are checked after it. The window is
    // built with ACanTable set, so it accepts the object commands once it is active.
    actions->RegisterFormClass("TfrmSelect", {[] { return std::make_unique<FakeBrowserWindow>("", true); }});
    EXPECT_TRUE(actions->actView_ModelOverview->isEnabled());
    EXPECT_TRUE(actions->actFile_ExtractWizard->isEnabled());
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        actions->actFile_ExtractWizard->trigger();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "The repository has no source.");
    }

    EXPECT_FALSE(actions->actView_TableDetails->isEnabled());
    EXPECT_FALSE(actions->actWindow_CloseAll->isEnabled());
    mainWindow->show();
    actions->actView_ModelOverview->trigger();
    ASSERT_EQ(mainWindow->MDIChildCount(), 1);
    auto* overview = dynamic_cast<FakeBrowserWindow*>(mainWindow->MDIArea()->subWindowList()[0]->widget());
    ASSERT_TRUE(overview);
    // The window did not name itself: the factory derives the object name from the class name by
    // dropping the leading T, so "TfrmSelect" becomes "frmSelect".
    EXPECT_EQ(overview->objectName(), "frmSelect");
    // The child is activated explicitly, so the result does not depend on the platform giving it
    // the focus. The update then asks the active window which commands it can run.
    mainWindow->MDIArea()->setActiveSubWindow(mainWindow->MDIArea()->subWindowList()[0]);
    actions->UpdateFMainMenuItems();
    EXPECT_TRUE(actions->actView_TableDetails->isEnabled());
    EXPECT_FALSE(actions->actView_ViewDetails->isEnabled());
    EXPECT_TRUE(actions->actWindow_CloseAll->isEnabled());
    actions->actView_TableDetails->trigger();
    actions->actView_DrillDown->trigger();
    // Both triggers reached the active window, in the order in which they were made.
    EXPECT_EQ(overview->Ran, (QList<TBrowserCommandKW>{TBrowserCommandKW::bcTableDetails, TBrowserCommandKW::bcDrillDown}));

    actions->actWindow_CloseAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deletion must come first and the remaining events after it. No explicit menu update
    // follows, so the actions have to notice by themselves that the last window is gone.
    QApplication::processEvents();
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    EXPECT_FALSE(actions->actView_TableDetails->isEnabled());
    EXPECT_FALSE(actions->actWindow_CloseAll->isEnabled());
}

TEST_F(MainWindow, TableDetailsReuseTheOpenWindowOfTheSameTableOnly)
{
    actions->RegisterFormClass("TfrmTableDetail", {[] { return std::make_unique<FakeBrowserWindow>(); }});
    QStringList created;
    // Stands in for the creation of a details window and logs each request; a call that finds an
    // open window for the table leaves no entry in created.
    actions->Hooks.NewTableDetail = [&](const QString& ATable) -> QWidget* {
        created << ATable;
        if (ATable == "NOPE")
            return nullptr;
        auto* w = new FakeBrowserWindow(ATable);
        // This window does not come from the factory, so it is named by hand in the way the
        // factory would name it.
        w->setObjectName("frmTableDetail");
        mainWindow->AddMDIChild(w);
        return w;
    };
    QStringList selected;
    actions->Hooks.SelectTableDetailField = [&](QWidget* w, const QString& f) {
        selected << static_cast<FakeBrowserWindow*>(w)->BrowserObjectKey() + "." + f;
    };
    // The first call creates MARA and selects no field. The second finds that window and selects
    // MATNR in it. "mara" differs in case and gets a window of its own. "NOPE" is asked for, but
    // the hook returns null, so neither a window nor a selection of X follows: three requests, two
    // windows, one selection.
    actions->TableDetailsShow("MARA");
    actions->TableDetailsShow("MARA", "MATNR");
    actions->TableDetailsShow("mara");
    actions->TableDetailsShow("NOPE", "X");
    EXPECT_EQ(created, (QStringList{"MARA", "mara", "NOPE"}));
    EXPECT_EQ(mainWindow->MDIChildCount(), 2);
    EXPECT_EQ(selected, QStringList{"MARA.MATNR"});
}

struct PlaceCase
{
    const char* Name;
    QRect Form;
    bool FormSide;
    // Without a value the test passes a null pointer, which means that there is no previous window
    // to place the new one by.
    std::optional<QRect> Previous;
    bool PreviousSide;
    QPoint Expected;
};
// GoogleTest finds this function by the argument's type and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.Name; }

class PlaceNewForm : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlaceNewForm, PlacesByThePreviousWindow)
{
    const PlaceCase& c = GetParam();
    // A local copy gives the pointer below something to point at for the length of the call; the
    // default rectangle is not passed on when there is no previous window.
    const QRect prev = c.Previous.value_or(QRect());
    // Main window 1000 x 700, an MDI area 600 high.
    EXPECT_EQ(TdmFrmTalvexActions::PlaceNewForm(c.Form, c.FormSide, c.Previous ? &prev : nullptr, c.PreviousSide,
                                                QSize(1000, 700), 600, 0),
              c.Expected);
}

// A cascade adds 20 to both coordinates: 25 becomes 45. From 285 it would reach 305, and 305 + 300
// = 605 exceeds the area's 600, so it restarts at 5. Beside a window at 5 of width 400 the next
// starts at 405. A 700 x 500 window beside one ending at 600 would pass the main window's 1000 and
// is pulled back to 285, its top to 600 - 500 = 100. For 1200 x 900 the same reckoning turns
// negative, and 5 is the lower limit. A form that already has a negative position keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceNewForm,
    ::testing::Values(
        PlaceCase{"MainActive", QRect(0, 0, 400, 300), false, std::nullopt, false, QPoint(5, 5)},
        PlaceCase{"Cascades", QRect(0, 0, 400, 300), false, QRect(25, 25, 400, 300), false, QPoint(45, 45)},
        PlaceCase{"CascadeRestartsBelowTheArea", QRect(0, 0, 400, 300), false, QRect(285, 285, 400, 300), false,
                  QPoint(5, 5)},
        PlaceCase{"AfterSideBySide", QRect(0, 0, 400, 300), false, QRect(300, 300, 400, 300), true, QPoint(5, 5)},
        PlaceCase{"BesideThePrevious", QRect(0, 0, 300, 300), true, QRect(5, 5, 400, 300), false, QPoint(405, 5)},
        PlaceCase{"BesideKeptInsideTheMainWindow", QRect(0, 0, 700, 500), true, QRect(200, 200, 400, 300), false,
                  QPoint(285, 100)},
        PlaceCase{"BesideAtLeastFive", QRect(0, 0, 1200, 900), true, QRect(200, 200, 400, 300), false, QPoint(5, 5)},
        PlaceCase{"NegativeKept", QRect(-10, -20, 400, 300), false, QRect(5, 5, 400, 300), false, QPoint(-10, -20)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CleanMenuSeparators, HidesLeadingDoubledAndTrailingSeparators)
{
    QMenu m;
    QAction* s1 = m.addSeparator();
    QAction* a = m.addAction("A");
    QAction* s2 = m.addSeparator();
    // An invisible entry must not count as content: s2 and s3 have only this one between them, so
    // they are neighbours for the user and s3 has to go.
    QAction* hidden = m.addAction("hidden");
    hidden->setVisible(false);
    QAction* s3 = m.addSeparator();
    QAction* b = m.addAction("B");
    QAction* s4 = m.addSeparator();
    // The clean-up therefore has to work in both directions, because a separator hidden on an
    // earlier opening may be needed once other entries are visible.
    s2->setVisible(false); // made visible again where it is needed
    TdmFrmTalvexActions::CleanMenuSeparators(m);
    EXPECT_FALSE(s1->isVisible());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(s2->isVisible());
    EXPECT_FALSE(s3->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(s4->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(MainWindow, Screenshot)
{
    NewRepository("Sales Repo");
    mainWindow->resize(1004, 726);
    mainWindow->show();
    mainWindow->FinalStartup();
    // The start timer hides the logo after 2000 ms, so the steps up to the picture have to finish
    // within that time. Opening a repository does not by itself hide the logo.
    actions->OpenRepository("Sales Repo");
    QApplication::processEvents();
    EXPECT_TRUE(mainWindow->panLogo->isVisible());
    Screenshot(*mainWindow, "browser-main-window");
}

TEST_F(MainWindow, TheFindInTreeMenuListsTheTreesHoldingTheObjectInTheCurrentLanguage)
{
    NewRepository("Sales Repo");
    actions->OpenRepository("Sales Repo");
    // The trees are entered in the order 2, 1, 3 to show that the menu has its own order. Tree 1
    // holds the table in two nodes, tree 3 holds only a view, and German has a description for
    // tree 1 alone. The doubled quote stands for the single one in O'HARA.
    for (const char* sql :
         {"INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')",
          "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('D', 'German')",
          "INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (2, 1)",
          "INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (1, 1)",
          "INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (3, 1)",
          "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (1, 'E', 'Application Hierarchy')",
          "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (1, 'D', 'Anwendungshierarchie')",
          "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (2, 'E', 'Business Areas')",
          "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (3, 'E', 'Other')",
          "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (2, 5, 'O''HARA')",
          "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 7, 'O''HARA')",
          "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 8, 'O''HARA')",
          "INSERT INTO DD_TREENODE_VIEW (DD_TREE_ID, DD_TREENODE_ID, DD_VIEWTYPE, DD_VIEWNAME) VALUES (3, 9, 'B1', 'V1')"})
        Exec(sql);
    QMenu menu;
    // An entry from before must be gone after the expansion; the comparison of the captions would
    // show it.
    menu.addAction("stale");
    QStringList clicked;
    auto click = [&](const QString& c) { clicked << c; };
    // The result is the number of trees, not of nodes: the table sits in three nodes, two of them
    // in tree 1, and 2 is returned.
    EXPECT_EQ(actions->ExpandTreeFindPopUpMenu(menu, "O'HARA", click), 2);
    QStringList captions;
    for (QAction* a : menu.actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Application Hierarchy", "Business Areas"}));
    EXPECT_TRUE(menu.menuAction()->isEnabled());
    // The callback receives the caption of the chosen entry.
    menu.actions()[1]->trigger();
    EXPECT_EQ(clicked, QStringList{"Business Areas"});

    TalvexProgSetting->CurrentRepoLanguage_ID = "D";
    // Tree 2 has no German description, yet it still counts: a missing translation does not drop a
    // tree from the menu.
    EXPECT_EQ(actions->ExpandTreeFindPopUpMenu(menu, "O'HARA", click), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Anwendungshierarchie");

    TalvexProgSetting->CurrentRepoLanguage_ID = "E";
    // A view is looked up by its type and name together, and only tree 3 holds this one.
    EXPECT_EQ(actions->ExpandTreeFindPopUpMenuForView(menu, "B1", "V1", click), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "Other");
    // The name is treated as plain text, quotes included. Were it joined into the statement as it
    // stands, its condition would be true for each row and trees would be found.
    EXPECT_EQ(actions->ExpandTreeFindPopUpMenu(menu, "X' OR '1'='1", click), 0);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.menuAction()->isEnabled());
}

TEST_F(MainWindow, TableWindowsAreNewEachTimeOrReplacedAndAFailedSourceWindowWarns)
{
    actions->RegisterFormClass("TfrmERPSourceDataBrowse", {[] { return std::make_unique<FakeBrowserWindow>(); }});
    actions->RegisterFormClass("TfrmCreateSQLScripts", {[] { return std::make_unique<FakeBrowserWindow>(); }});
    QStringList inits;
    // The error text is filled in on success as well, so the result alone decides whether a
    // warning is shown; only the table BAD returns false.
    actions->Hooks.InitTableWindow = [&](QWidget* w, const QString& t, const QString& sql, const QString& type,
                                         QString& err) {
        inits << w->objectName() + ":" + t + "/" + sql + "/" + type;
        err = "Database connection to the source failed to open";
        return t != "BAD";
    };
    actions->ERPSourceDataShow("MARA", "SAPR3.MARA", "T");
    // The same table a second time opens a second window, unlike the table details, which reuse
    // theirs.
    actions->ERPSourceDataShow("MARA", "SAPR3.MARA", "T");
    EXPECT_EQ(mainWindow->MDIChildCount(), 2);
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        actions->ERPSourceDataShow("BAD", "BAD", "T");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Database connection to the source failed to open");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window of the failed call was created before its initialisation was tried, and it must
    // be gone again: the two from before are left.
    EXPECT_EQ(mainWindow->MDIChildCount(), 2);
    // The SQL scripts window of the previous table is replaced.
    actions->CreateSQLScriptsForTableShow("MARA", "MARA", "T");
    actions->CreateSQLScriptsForTableShow("MARC", "MARC", "T");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The two source windows plus one for the scripts: MARC took the place of MARA, where a new
    // window each time would make four.
    EXPECT_EQ(mainWindow->MDIChildCount(), 3);
    EXPECT_EQ(inits.last(), "frmCreateSQLScripts:MARC/MARC/T");
    EXPECT_EQ(inits.first(), "frmERPSourceDataBrowse:MARA/SAPR3.MARA/T");
}

TEST_F(MainWindow, AComparisonFileIsChosenAndShownReadOnly)
{
    const QString file = TalvexExeFolder() + "Meta/talvex.mta";
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    ASSERT_TRUE(actions->actTools_ShowComparisonFile->isEnabled());
    QStringList shown;
    ScriptedModal modal([&](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Rejected);
    });
    // The answers are used in order: the first dialog is cancelled and the second returns the
    // file. The first trigger must therefore show no editor.
    ScriptedFileDialogs files({std::nullopt, file});
    actions->actTools_ShowComparisonFile->trigger();
    EXPECT_TRUE(shown.isEmpty());
    actions->actTools_ShowComparisonFile->trigger();
    EXPECT_EQ(shown, QStringList{"frmSchemabankEditorKW"});
    ASSERT_EQ(files.Shown().size(), 2u);
    EXPECT_EQ(files.Shown()[0].Title, "Open Comparison File ...");
    EXPECT_EQ(files.Shown()[0].DefaultExt, "mta");
    // The expected filter goes through the same conversion as the program's own, so the test fixes
    // the caption and the pattern without depending on how the dialog writes them.
    EXPECT_EQ(files.Shown()[0].NameFilters,
              S_FileDialogNameFilters(TTalvexProgSetting::OemVersionExecuteName() + " Comparison File (*.mta)|*.mta"));
}

TEST_F(MainWindow, AMaximisedChildTurnsTheWorkAreasScrollBarsOffUntilItIsRestoredOrClosed)
{
    // Scroll bars "as needed" beside maximised children made two of them resize each other without end.
    mainWindow->resize(1000, 700);
    mainWindow->show();
    QMdiArea* area = mainWindow->MDIArea();
    auto* big = new FakeBrowserWindow;
    // The minimum is larger than the whole 1000 x 700 main window, so scroll bars shown as needed
    // would really appear for this child.
    big->setMinimumSize(1100, 900);
    QMdiSubWindow* a = mainWindow->AddMDIChild(big);
    QMdiSubWindow* b = mainWindow->AddMDIChild(new FakeBrowserWindow);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    a->showMaximized();
    b->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With one of the two maximised children closed, the other is restored below. Only then is
    // none maximised, and the policy has to return to its former value.
    b->close();
    // The wait runs the event loop, so the closing is finished before the remaining child changes
    // its state.
    QTest::qWait(20);
    a->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(MainWindow, TilingGivesEachWindowTheRoomItsContentNeedsAndTheWorkAreaScrollsToTheRest)
{
    mainWindow->resize(1000, 700);
    mainWindow->show();
    QApplication::processEvents();
    // A window whose controls need 700 pixels (as the model overview's filter and buttons do) and a small one.
    auto* wide = new FakeBrowserWindow;
    auto* layout = new QHBoxLayout(wide);
    auto* controls = new QWidget;
    // The minimum is set on the inner widget and reaches the window through its layout, as it does
    // with real controls; the window itself has no minimum set.
    controls->setMinimumSize(700, 200);
    layout->addWidget(controls);
    QMdiSubWindow* a = mainWindow->AddMDIChild(wide);
    QMdiSubWindow* b = mainWindow->AddMDIChild(new FakeBrowserWindow);
    // Side by side last: only there the wide window reaches past the work area, which then scrolls.
    for (bool horizontal : {true, false}) {
        // Read again in each round and before the tiling, because scroll bars that appear
        // afterwards take room from the viewport.
        const QRect area = mainWindow->MDIArea()->viewport()->rect();
        (horizontal ? actions->actWindow_TileHorizontal : actions->actWindow_TileVertical)->trigger();
        QApplication::processEvents();
        EXPECT_GE(wide->width(), 700) << horizontal;
        EXPECT_GE(wide->height(), 200) << horizontal;
        // Keeping the minimum must not be paid for with an overlap: the neighbour moves on
        // instead.
        EXPECT_FALSE(a->geometry().intersects(b->geometry())) << horizontal;
        if (horizontal) {
            EXPECT_EQ(a->width(), area.width());
            EXPECT_EQ(b->height(), area.height() / 2) << "a window that fits gets its share";
        } else {
            // With a viewport of 1000 the small window gets 500 and the wide one at least 700,
            // together 1200, so they reach past the area by 200 or more.
            EXPECT_EQ(b->width(), area.width() / 2) << "a window that fits gets its share";
            EXPECT_GT(a->width() + b->width(), area.width());
        }
    }
    EXPECT_TRUE(mainWindow->MDIArea()->horizontalScrollBar()->isVisible()) << "the rest is reached by scrolling";
}

// A child's controls that need more room once they show more (a bar that gains a label) grow its frame:
// no button of the bar is cut.
TEST_F(MainWindow, AChildGrowsWhenItsControlsNeedMoreRoom)
{
    mainWindow->resize(1000, 700);
    mainWindow->show();
    QApplication::processEvents();
    auto* child = new FakeBrowserWindow;
    auto* bar = new QHBoxLayout(child);
    auto* extra = new QLabel(QStringLiteral("Binary-Data-Length: ") + QString(60, u'x'));
    // A layout gives a hidden widget no room, so the child's minimum at this point is that of the
    // button alone.
    extra->setVisible(false);
    auto* button = new QPushButton(QStringLiteral("Change No of Rec Limit"));
    bar->addWidget(extra);
    bar->addWidget(button);
    QMdiSubWindow* sub = mainWindow->AddMDIChild(child);
    // The difference between the two sizes is the frame's share. Adding it to the content's
    // minimum leaves the child with just the room it needs and nothing to spare.
    sub->resize(child->minimumSizeHint() + (sub->size() - child->size()));
    QApplication::processEvents();
    // Makes sure that the label does not fit yet; with room to spare the checks below would hold
    // without any growth.
    ASSERT_LT(child->width(), child->minimumSizeHint().width() + extra->sizeHint().width());
    extra->setVisible(true);
    // Showing the label only posts a layout request; the larger minimum reaches the frame when the
    // events are processed.
    QApplication::processEvents();
    EXPECT_GE(child->width(), child->minimumSizeHint().width());
    EXPECT_GE(button->width(), button->sizeHint().width()) << "the caption is whole";
}
