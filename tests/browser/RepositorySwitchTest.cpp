// A repository switch while the model overview shows a search: the Repository Manager's Open closes the
// windows of the repository left, and a window on its way out neither reads the repository just opened nor
// ends the program; an error raised in a window's work during the switch is shown and the program goes on.
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "StatementTrace.h"
#include "dac/DacSQLiteCursor.h"
#include "ERPModelExport.h"
#include "fCompareModels.h"
#include "kwfDBExplorer.h"
#include "details/BrowseHooks.h"
#include "overview/BrowseWindowsRegister.h"
#include "overview/fSelect.h"
#include "repository/fRepositorySelect.h"
#include "hierarchy/HierarchyWindowsRegister.h"
#include "relationships/fTableRelationships.h"
#include "subjectareas/fSubjectAreas.h"
#include "tableprops/fTablePropExport.h"
#include "windows/fCreateSQLScripts.h"
#include "windows/fSubjectAreasExpand.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace browsertest;
using namespace talvex::test;
using Page = TSelectPageKW;

namespace {

class RepositorySwitchBase : public BrowserDb
{
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        FFixture = mgr.FindRepoSettingIniFileSectByRepoName(QStringLiteral("Fixture"));
        FOther = NewRepository(QStringLiteral("Other"));
        FSavedHooks = BrowseHooks();
        RegisterBrowseWindows(*actions);
        // The overview hands its current table to the relationships window: a window's work, watched.
        BrowseHooks().TableRelationShowSyncIfExist = [this, sync = BrowseHooks().TableRelationShowSyncIfExist](
                                                         const QString& ATable) {
            FSynced << ATable;
            sync(ATable);
        };
        actions->Hooks.CreateRepositoryManager = [] { return TfrmRepositorySelect::Create(frmMain); };
        mainWindow->show();
    }
    void TearDown() override
    {
        actions->Hooks.CreateRepositoryManager = nullptr;
        for (QMdiSubWindow* sub : mainWindow->MDIChildren())
            delete sub;
        BrowseHooks() = FSavedHooks;
        BrowserDb::TearDown();
    }
    void OpenRepository(const QString& ASection)
    {
        QString error;
        ASSERT_TRUE(dm->DBRepoOpenByIniFileSectionName(ASection, error)) << error.toStdString();
    }
    // The model overview as the View menu opens it.
    TfrmSelect* OpenOverview()
    {
        actions->actView_ModelOverview->trigger();
        const QList<QMdiSubWindow*> subs = mainWindow->MDIChildren();
        return subs.isEmpty() ? nullptr : dynamic_cast<TfrmSelect*>(subs.back()->widget());
    }
    // The search a user starts with "%" in the name field and Enter.
    static void SearchAll(TfrmSelect& AForm, Page APage)
    {
        AForm.SetActivePage(APage);
        TSelectListsKW::SetCriterion(AForm.Lists().MainQBE(APage), TSelectListsKW::NameField(APage),
                                     TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
        AForm.Search(APage);
    }
    // File > Repository Manager, the other repository selected and opened, as a click on the menu would run
    // it: inside the message loop's handling of an event.
    void SwitchToOther()
    {
        ScriptedModal modal([](QDialog& ADialog) {
            auto& manager = static_cast<TfrmRepositorySelect&>(ADialog);
            const QList<QTreeWidgetItem*> other =
                manager.lvRepository->findItems(QStringLiteral("Other"), Qt::MatchExactly, 0);
            EXPECT_EQ(other.size(), 1);
            if (!other.isEmpty())
                manager.lvRepository->setCurrentItem(other.first());
            manager.btnOpen->click();
            return manager.result();
        });
        QMetaObject::invokeMethod(actions->actFile_RepositoryManager, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(actions->actFile_RepositoryManager, QEvent::MetaCall);
    }
    QStringList TracedAfterSwitch()
    {
        QStringList statements;
        TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return statements;
    }

    QString FFixture, FOther;
    TBrowseHooksKW FSavedHooks;
    QStringList FSynced;
};

struct TSwitchCase
{
    const char* Name;
    Page Searched;     // the page searched with "%"
    Page Shown;        // the page shown when the repository is switched
    bool FilledTarget; // the repository opened holds rows, else only its structure
};

void PrintTo(const TSwitchCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class RepositorySwitch : public RepositorySwitchBase, public ::testing::WithParamInterface<TSwitchCase>
{
};

TEST_P(RepositorySwitch, TheOverviewGoesWithoutReadingTheRepositoryOpened)
{
    const TSwitchCase& c = GetParam();
    if (c.FilledTarget) {
        OpenRepository(FOther);
        for (const char* sql : FixtureSql())
            Sql(QString::fromUtf8(sql));
    }
    OpenRepository(FFixture);
    QPointer<TfrmSelect> form = OpenOverview();
    ASSERT_TRUE(form);
    SearchAll(*form, c.Searched);
    ASSERT_GT(form->Grid(c.Searched)->model()->rowCount(), 0);
    if (c.Searched == Page::Domains) {
        EXPECT_EQ(form->DetailBox(QStringLiteral("doName"))->text(), QStringLiteral("MANDT"));
    }
    form->SetActivePage(c.Shown);
    FSynced.clear();

    // The repository without rows has no languages: the manager says so once, and nothing else is shown.
    ScriptedMessageBoxes boxes;
    if (!c.FilledTarget)
        boxes.Answer(ScriptedMessageBoxes::Enter);
    SwitchToOther();
    EXPECT_EQ(boxes.Shown().size(), c.FilledTarget ? 0u : 1u);
    EXPECT_EQ(mainWindow->StatusPanelText(1), QStringLiteral("Repository: Other"));
    ASSERT_TRUE(form) << "the window went before the check could watch it go";
    const QStringList statements = TracedAfterSwitch();
    EXPECT_FALSE(form);
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    EXPECT_TRUE(statements.isEmpty()) << statements.join(u'\n').toStdString();
    EXPECT_TRUE(FSynced.isEmpty()) << "the overview's handlers ran while it went: " << FSynced.join(u' ').toStdString();
    EXPECT_TRUE(dm->dbRepo().Connected());

    // The program goes on with the repository opened.
    QPointer<TfrmSelect> again = OpenOverview();
    ASSERT_TRUE(again);
    SearchAll(*again, Page::Domains);
    EXPECT_EQ(again->Grid(Page::Domains)->model()->rowCount(), c.FilledTarget ? 4 : 0);
}

const TSwitchCase SwitchCases[] = {
    {"DomainsToFilled", Page::Domains, Page::Domains, true},
    {"DomainsToEmpty", Page::Domains, Page::Domains, false},
    {"DomainsThenTablesToFilled", Page::Domains, Page::Tables, true},
    {"DataElementsToEmpty", Page::DataElements, Page::DataElements, false},
    {"TablesToFilled", Page::Tables, Page::Tables, true},
};

INSTANTIATE_TEST_SUITE_P(Pages, RepositorySwitch, ::testing::ValuesIn(SwitchCases),
                         [](const ::testing::TestParamInfo<TSwitchCase>& AInfo) { return AInfo.param.Name; });

using RepositorySwitchErrors = RepositorySwitchBase;

TEST_F(RepositorySwitchErrors, AnErrorRaisedInASlotDuringTheSwitchIsShownAndTheProgramGoesOn)
{
    OpenRepository(FFixture);
    QPointer<TfrmSelect> form = OpenOverview();
    ASSERT_TRUE(form);
    SearchAll(*form, Page::Domains);
    // A slot that reacts, from the message loop, to the last window going, and fails as the domain values did.
    QObject::connect(
        mainWindow->MDIArea(), &QMdiArea::subWindowActivated, mainWindow.get(),
        [](QMdiSubWindow* AWindow) {
            if (!AWindow)
                throw DacError(QStringLiteral("Parameter count mismatch"));
        },
        Qt::QueuedConnection);
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter});
    SwitchToOther();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].Kind, TMsgDlgTypeKW::mtError);
    EXPECT_EQ(boxes.Shown()[1].Text, QStringLiteral("Parameter count mismatch"));
    // The switch went to its end, and the program goes on with the repository opened.
    EXPECT_EQ(mainWindow->StatusPanelText(1), QStringLiteral("Repository: Other"));
    EXPECT_FALSE(form);
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    QPointer<TfrmSelect> again = OpenOverview();
    ASSERT_TRUE(again);
    SearchAll(*again, Page::Tables);
    EXPECT_EQ(again->Grid(Page::Tables)->model()->rowCount(), 0);
}

TEST_F(RepositorySwitchErrors, WhatWasDoneInTheRepositoryLeftIsToldNoMore)
{
    OpenRepository(FFixture);
    actions->UpdateFMainMenuItems();
    mainWindow->ShowStatusMessage(QStringLiteral("'KNA1' added to subject area 'Sales'."));
    actions->UpdateFMainMenuItems();
    // Said in this repository, it stays while the user works in it.
    EXPECT_EQ(mainWindow->StatusPanelText(0), QStringLiteral("'KNA1' added to subject area 'Sales'."));
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    SwitchToOther();
    QCoreApplication::processEvents();
    ASSERT_EQ(mainWindow->StatusPanelText(1), QStringLiteral("Repository: Other"));
    EXPECT_EQ(mainWindow->StatusPanelText(0), QString());
    // What is done in the repository opened is told as before.
    mainWindow->ShowStatusMessage(QStringLiteral("'T001' added to subject area 'Finance'."));
    actions->UpdateFMainMenuItems();
    EXPECT_EQ(mainWindow->StatusPanelText(0), QStringLiteral("'T001' added to subject area 'Finance'."));
}

TEST_F(RepositorySwitchErrors, TheDatabaseExplorerGoesWithTheRepositoryItRead)
{
    OpenRepository(FFixture);
    actions->UpdateFMainMenuItems();
    // As Tools > DB-Browser opens it: a window of its own over the repository connection.
    TDBExplorerKW launcher(mainWindow.get());
    launcher.Connection = &dm->dbRepo();
    launcher.Schemabank = &dm->SkemaTalvex();
    launcher.ReadOnlyForm = true;
    QPointer<TfrmDBExplorerKW> explorer = launcher.ShowNotModal();
    ASSERT_TRUE(explorer);
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    SwitchToOther();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(mainWindow->StatusPanelText(1), QStringLiteral("Repository: Other"));
    EXPECT_FALSE(explorer) << "it still showed the rows of the repository left";
}

// The visible windows of the program that stand on their own (not MDI children).
QList<QWidget*> VisibleWindows()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
            out << w;
    }
    return out;
}

// Tools > Compare Subject Areas opens a window that stays in front of the main window and goes with the
// repository's other windows; after the switch no window opened over the repository left is there.
TEST_F(RepositorySwitchErrors, TheCompareWindowGoesWithTheRepositorysOtherWindows)
{
    OpenRepository(FFixture);
    actions->UpdateFMainMenuItems();
    // Registered as the program registers it.
    actions->RegisterFormClass(QStringLiteral("TfrmCompareSubmodels"),
                               {[]() -> std::unique_ptr<QWidget> {
                                    ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
                                    return std::make_unique<TfrmCompareSubmodels>();
                                },
                                TFormKindKW::fkModeless, false});
    const QList<QWidget*> before = VisibleWindows();
    actions->actTools_CompareSubjectAreas->trigger();
    QPointer<QWidget> compare;
    for (QWidget* w : VisibleWindows())
        if (w->objectName() == QLatin1String("frmCompareSubmodels"))
            compare = w;
    ASSERT_TRUE(compare);
    EXPECT_EQ(compare->parentWidget(), mainWindow.get()) << "made without an owner it falls behind the main window";
    EXPECT_TRUE(compare->isWindow());
    // A second call brings the one window to the front.
    actions->actTools_CompareSubjectAreas->trigger();
    int compares = 0;
    for (QWidget* w : VisibleWindows())
        compares += w->objectName() == QLatin1String("frmCompareSubmodels");
    EXPECT_EQ(compares, 1);
    // With the other windows a user has open over the repository.
    ASSERT_TRUE(OpenOverview());
    TDBExplorerKW launcher(mainWindow.get());
    launcher.Connection = &dm->dbRepo();
    launcher.Schemabank = &dm->SkemaTalvex();
    launcher.ReadOnlyForm = true;
    ASSERT_TRUE(launcher.ShowNotModal());
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    SwitchToOther();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(mainWindow->StatusPanelText(1), QStringLiteral("Repository: Other"));
    EXPECT_FALSE(compare) << "the Compare Subject Areas window outlived the repository";
    QStringList left;
    for (QWidget* w : VisibleWindows())
        if (!before.contains(w))
            left << w->objectName();
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
}

// Every child window of the main window goes each way a user closes it: its own Close (or Ok, Cancel) button,
// Escape where it is a dialog, the close of its frame's title bar, Window > Close All, and a switch of the
// repository; and closing frees it.
struct TClosingCase
{
    const char* Name;
    const char* Class;
    bool Dialog;                         // Escape closes it
    std::function<void(TdmFrmTalvexActions&)> Open;
    std::function<QPushButton*(QWidget&)> CloseButton; // null where the window has none
    bool Child = true;                   // a child window of the main window, else one of its own
};

void PrintTo(const TClosingCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class WindowClosing : public RepositorySwitchBase, public ::testing::WithParamInterface<TClosingCase>
{
protected:
    void SetUp() override
    {
        RepositorySwitchBase::SetUp();
        RegisterHierarchyWindows(*actions);
        ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
        // As the program registers them.
        RegisterCreateSQLScriptsWindow(*actions);
        actions->RegisterFormClass(QStringLiteral("TfrmSubjectAreaExpand"),
                                   {[] { return std::make_unique<TfrmSubjectAreaExpand>(); }, TFormKindKW::fkMDIChild, false});
        actions->Hooks.InitSubjectAreaExpand = [](QWidget* AWindow, int AID) {
            dynamic_cast<TfrmSubjectAreaExpand&>(*AWindow).Init(AID);
        };
        TfrmTablePropExport::LoadModel() = [](const QString& ATableName) -> std::unique_ptr<TERPModelExportBase> {
            auto exporter = std::make_unique<TERPModelExport>();
            exporter->LoadMetaModel(ATableName);
            return exporter;
        };
        OpenRepository(FFixture);
        // One application tree, so that the hierarchy window has something to show.
        for (const char* sql : {"INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (1, 1)",
                                "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (1, 'E', 'SAP')"})
            Sql(QString::fromUtf8(sql));
        ERPModelExportEnvironment().RepoSetting = TalvexRepoSetting;
        actions->UpdateFMainMenuItems();
    }
    void TearDown() override
    {
        TfrmTablePropExport::LoadModel() = nullptr;
        RepositorySwitchBase::TearDown();
    }
    // Opens the case's window; the window, or null when none opened.
    QWidget* Open()
    {
        const TClosingCase& c = GetParam();
        c.Open(*actions);
        QApplication::processEvents();
        if (c.Child)
            return actions->GetFirstFormOfClass(QString::fromLatin1(c.Class));
        for (QWidget* w : VisibleWindows())
            if (w->objectName() == QString::fromLatin1(c.Class).mid(1))
                return w;
        return nullptr;
    }
    void Flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
};

TEST_P(WindowClosing, EveryWayOfClosingClosesAndFreesTheWindow)
{
    const TClosingCase& c = GetParam();
    struct TWay
    {
        const char* Name;
        std::function<bool(QWidget&)> Close; // false where the window has no such way
    };
    const std::vector<TWay> ways{
        {"its own button",
         [&](QWidget& AWindow) {
             QPushButton* b = c.CloseButton ? c.CloseButton(AWindow) : nullptr;
             if (b)
                 b->click();
             return b != nullptr;
         }},
        {"Escape",
         [&](QWidget& AWindow) {
             if (c.Dialog)
                 QTest::keyClick(&AWindow, Qt::Key_Escape);
             return c.Dialog;
         }},
        {"the title bar",
         [&](QWidget& AWindow) {
             auto* sub = qobject_cast<QMdiSubWindow*>(AWindow.parentWidget());
             EXPECT_EQ(sub != nullptr, c.Child);
             if (sub)
                 sub->close();
             else
                 AWindow.close();
             return true;
         }},
        {"Window > Close All",
         [&](QWidget&) {
             if (c.Child)
                 actions->actWindow_CloseAll->trigger();
             return c.Child;
         }},
    };
    ScriptedMessageBoxes none; // a box on the way fails the case instead of waiting for a click
    for (const TWay& way : ways) {
        QPointer<QWidget> window = Open();
        ASSERT_TRUE(window) << way.Name;
        ASSERT_EQ(mainWindow->MDIChildCount(), c.Child ? 1 : 0) << way.Name;
        if (!way.Close(*window)) {
            delete (c.Child ? window->parentWidget() : window.data());
            Flush();
            continue;
        }
        Flush();
        EXPECT_FALSE(window) << way.Name << ": the window stands";
        EXPECT_EQ(mainWindow->MDIChildCount(), 0) << way.Name;
        for (QMdiSubWindow* sub : mainWindow->MDIChildren())
            delete sub;
    }
    // Last, a switch to another repository with the window open.
    QPointer<QWidget> window = Open();
    ASSERT_TRUE(window);
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    SwitchToOther();
    Flush();
    ASSERT_EQ(mainWindow->StatusPanelText(1), QStringLiteral("Repository: Other"));
    EXPECT_FALSE(window) << "the window outlived its repository";
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
}

template <class T> std::function<QPushButton*(QWidget&)> ButtonOf(QPushButton* T::*AButton)
{
    return [AButton](QWidget& AWindow) { return dynamic_cast<T&>(AWindow).*AButton; };
}

const TClosingCase ClosingCases[] = {
    {"ModelOverview", "TfrmSelect", false, [](TdmFrmTalvexActions& a) { a.actView_ModelOverview->trigger(); }, {}},
    {"TableDetails", "TfrmTableDetail", false, [](TdmFrmTalvexActions& a) { a.TableDetailsShow(QStringLiteral("MARC")); },
     {}},
    {"ViewDetails", "TfrmViewDetail", false,
     [](TdmFrmTalvexActions& a) { a.ViewDetailsShow(QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT")); }, {}},
    {"TableRelationships", "TfrmTableRelationships", false,
     [](TdmFrmTalvexActions& a) { a.TableRelationShow(QStringLiteral("MARC")); }, ButtonOf(&TfrmTableRelationships::btnOk)},
    {"SubjectAreas", "TfrmSubjectAreas", false, [](TdmFrmTalvexActions& a) { a.ShowFormSubjectAreas(); },
     ButtonOf(&TfrmSubjectAreas::btnOk)},
    {"SubjectAreaExpand", "TfrmSubjectAreaExpand", false, [](TdmFrmTalvexActions& a) { a.SubjectAreaExpandShow(1); },
     ButtonOf(&TfrmSubjectAreaExpand::btnCancel)},
    {"ApplicationHierarchy", "TfrmERPHierarchy", false, [](TdmFrmTalvexActions& a) { a.ERPHierarchyShow(); }, {}},
    {"CreateSQLScripts", "TfrmCreateSQLScripts", true,
     [](TdmFrmTalvexActions& a) { a.CreateSQLScriptsForTableShow(QStringLiteral("MARC"), QStringLiteral("MARC"), QStringLiteral("T")); },
     ButtonOf(&TfrmCreateSQLScripts::btnClose)},
    {"TablePropertyExport", "TfrmTablePropExport", false,
     [](TdmFrmTalvexActions& a) { a.TablePropExportForTableShow(QStringLiteral("MARC"), QStringLiteral("MARC"), QStringLiteral("T")); },
     ButtonOf(&TfrmTablePropExport::btnClose)},
    // Tools > Compare Subject Areas and Tools > DB-Browser, as the program registers them.
    {"CompareSubjectAreas", "TfrmCompareSubmodels", true,
     [](TdmFrmTalvexActions& a) {
         a.RegisterFormClass(QStringLiteral("TfrmCompareSubmodels"),
                             {[]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmCompareSubmodels>(); },
                              TFormKindKW::fkModeless, false});
         a.UpdateFMainMenuItems();
         a.actTools_CompareSubjectAreas->trigger();
     },
     [](QWidget& AWindow) {
         auto* box = AWindow.findChild<QDialogButtonBox*>();
         return box ? box->button(QDialogButtonBox::Close) : nullptr;
     },
     false},
    {"DBBrowser", "TfrmDBExplorerKW", false,
     [](TdmFrmTalvexActions&) {
         TDBExplorerKW launcher(frmMain);
         launcher.Connection = &dmFrmTalvex->dbRepo();
         launcher.Schemabank = &dmFrmTalvex->SkemaTalvex();
         launcher.ReadOnlyForm = true;
         launcher.ShowNotModal();
     },
     {}, false},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowClosing, ::testing::ValuesIn(ClosingCases),
                         [](const ::testing::TestParamInfo<TClosingCase>& AInfo) { return AInfo.param.Name; });

} // namespace
