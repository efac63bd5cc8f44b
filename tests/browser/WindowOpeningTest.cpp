// The windows of the main window as a user opens them: each opens at its content's size wholly inside the
// work area (the main window fitted to the offscreen screen, as the program fits it), and
// the object commands follow the window's content as soon as it arrives, without a menu being opened.
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "actions/dmTalvexActions.h"
#include "details/BrowseHooks.h"
#include "hierarchy/HierarchyWindowsRegister.h"
#include "application/kwLook.h"
#include "grids/kwDBGrids.h"
#include "kwQryCtr.h"
#include "details/fTableDetail.h"
#include "overview/BrowseWindowsRegister.h"
#include "overview/fSelect.h"
#include "relationships/fTableRelationships.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "ERPModelExport.h"
#include "windows/fSubjectAreasExpand.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

using namespace browsertest;

namespace {

class WindowOpening : public BrowserDb
{
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        saved = BrowseHooks();
        RegisterBrowseWindows(*actions);
        RegisterHierarchyWindows(*actions);
        S_FitWindowToScreen(*mainWindow);
        mainWindow->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : mainWindow->MDIChildren())
            delete sub;
        BrowseHooks() = saved;
        BrowserDb::TearDown();
    }
    QRect WorkArea() const { return QRect(QPoint(0, 0), mainWindow->MDIArea()->viewport()->size()); }
    QMdiSubWindow* Newest() const
    {
        const QList<QMdiSubWindow*> subs = mainWindow->MDIChildren();
        return subs.isEmpty() ? nullptr : subs.back();
    }
    TBrowseHooksKW saved;
};

TEST_F(WindowOpening, TheMainWindowFitsTheScreen)
{
    const QRect screen = mainWindow->screen()->availableGeometry();
    EXPECT_LE(mainWindow->frameGeometry().width(), screen.width());
    EXPECT_LE(mainWindow->frameGeometry().height(), screen.height());
}

// The main window asks for the whole work area of its screen, and the program opens it at that size: a
// table's details and the relationships opened from them fit side by side on a common desktop.
TEST_F(WindowOpening, TheMainWindowOpensOnTheWholeWorkAreaOfItsScreen)
{
    const QSize area = S_WindowArea(*mainWindow).size();
    EXPECT_EQ(mainWindow->sizeHint(), area);
    // The frame is only guessed before the window is shown (a title bar and a thin border), and the platform
    // may draw another once it is: the opened size may differ from the area by that guess, never by more.
    const int frameGuess = mainWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    EXPECT_NEAR(mainWindow->width(), area.width(), frameGuess);
    EXPECT_NEAR(mainWindow->height(), area.height(), frameGuess);
}

TEST_F(WindowOpening, EveryBrowserWindowOpensInsideTheWorkArea)
{
    struct TOpen
    {
        const char* Name;
        std::function<void()> Open;
    };
    const std::vector<TOpen> opens{
        {"model overview", [&] { actions->actView_ModelOverview->trigger(); }},
        {"table details", [&] { actions->TableDetailsShow(QStringLiteral("MARC")); }},
        {"view details", [&] { actions->ViewDetailsShow(QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT")); }},
        {"table relationships", [&] { actions->TableRelationShow(QStringLiteral("MARC")); }},
        {"subject areas", [&] { actions->ShowFormSubjectAreas(); }},
    };
    for (const TOpen& o : opens) {
        const int before = mainWindow->MDIChildCount();
        o.Open();
        QApplication::processEvents();
        ASSERT_EQ(mainWindow->MDIChildCount(), before + 1) << o.Name;
        QMdiSubWindow* sub = Newest();
        EXPECT_TRUE(WorkArea().contains(sub->geometry())) << o.Name << ": " << sub->geometry().x() << ","
                                                          << sub->geometry().y() << " " << sub->width() << "x"
                                                          << sub->height() << " in " << WorkArea().width() << "x"
                                                          << WorkArea().height();
        // It takes what its content asks for where the area has room.
        EXPECT_GE(sub->width(), std::min(sub->sizeHint().width(), WorkArea().width())) << o.Name;
        EXPECT_GE(sub->height(), std::min(sub->sizeHint().height(), WorkArea().height())) << o.Name;
    }
}

// The Model Overview shows the columns its first search brings whole: it grows for them within the work area.
TEST_F(WindowOpening, TheModelOverviewShowsTheColumnsOfItsSearchWhole)
{
    // Descriptions as long as a dictionary's, wider together than the window opens.
    Sql(QStringLiteral("UPDATE DD_TABLE_DESC SET SHORT_DESC = SHORT_DESC || ' in the General Ledger and in Controlling'"));
    // The work area of a 1280 x 800 screen.
    mainWindow->resize(1280, 800);
    QApplication::processEvents();
    actions->actView_ModelOverview->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = Newest();
    ASSERT_TRUE(sub);
    auto* overview = dynamic_cast<TfrmSelect*>(sub->widget());
    ASSERT_TRUE(overview);
    const QSize opened = sub->size();
    overview->Search(TSelectPageKW::Tables);
    QApplication::processEvents();
    TDBGridKW* grid = overview->Grid(TSelectPageKW::Tables);
    ASSERT_EQ(grid->model()->rowCount(), 5);
    ASSERT_LE(grid->horizontalHeader()->length() + 2 * grid->frameWidth() + grid->verticalHeader()->width(),
              WorkArea().width() - (sub->width() - overview->width()) - 18)
        << "the fixture's columns fit the work area";
    EXPECT_GT(sub->width(), opened.width()) << "the window grew for its columns";
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width())
        << "columns " << grid->horizontalHeader()->length() << " in " << grid->viewport()->width() << ", window "
        << sub->width() << "x" << sub->height() << " in " << WorkArea().width() << "x" << WorkArea().height();
    EXPECT_TRUE(WorkArea().contains(sub->geometry()));
    EXPECT_EQ(sub->height(), opened.height());
}

TEST_F(WindowOpening, TableRelationshipsOpenBesideTheDetailsNotOverThem)
{
    actions->TableDetailsShow(QStringLiteral("MARC"));
    QApplication::processEvents();
    QMdiSubWindow* details = Newest();
    ASSERT_TRUE(details);
    // The details on the left half of the work area: the right half has room for the relationships.
    details->setGeometry(0, 0, WorkArea().width() / 2, WorkArea().height());
    actions->TableRelationShow(QStringLiteral("MARC"));
    QApplication::processEvents();
    QMdiSubWindow* relationships = Newest();
    ASSERT_NE(relationships, details);
    EXPECT_FALSE(relationships->geometry().intersects(details->geometry()))
        << relationships->geometry().x() << "," << relationships->geometry().y() << " " << relationships->width() << "x"
        << relationships->height() << " beside " << details->width() << " in " << WorkArea().width();
    EXPECT_TRUE(WorkArea().contains(relationships->geometry()));
    EXPECT_GE(relationships->width(), relationships->minimumSizeHint().width());
}

TEST_F(WindowOpening, AWindowsOwnCloseButtonTakesItsFrameAlong)
{
    // The subject-area expansion as the program registers it, shown on its result page.
    ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
    ERPModelExportEnvironment().RepoSetting = TalvexRepoSetting;
    actions->RegisterFormClass(QStringLiteral("TfrmSubjectAreaExpand"),
                               {[] { return std::make_unique<TfrmSubjectAreaExpand>(); }, TFormKindKW::fkMDIChild, false});
    actions->Hooks.InitSubjectAreaExpand = [](QWidget* AWindow, int AID) {
        dynamic_cast<TfrmSubjectAreaExpand&>(*AWindow).Init(AID);
    };
    struct TCase
    {
        const char* Name;
        std::function<QPushButton*()> Open; // opens the window and answers its closing button
    };
    const std::vector<TCase> cases{
        {"subject-area expansion, result page",
         [&] {
             actions->SubjectAreaExpandShow(1);
             auto* w = dynamic_cast<TfrmSubjectAreaExpand*>(actions->GetFirstFormOfClass(QStringLiteral("TfrmSubjectAreaExpand")));
             w->btnExportClick();
             EXPECT_EQ(w->CurrentPage(), TfrmSubjectAreaExpand::PageResult);
             EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Close"));
             return w->btnCancel;
         }},
        {"table relationships",
         [&] {
             actions->TableRelationShow(QStringLiteral("MARC"));
             return dynamic_cast<TfrmTableRelationships&>(*actions->GetFirstFormOfClass(QStringLiteral("TfrmTableRelationships"))).btnOk;
         }},
    };
    for (const TCase& c : cases) {
        QPushButton* close = c.Open();
        QApplication::processEvents();
        ASSERT_EQ(mainWindow->MDIChildCount(), 1) << c.Name;
        const QPointer<QMdiSubWindow> frame = Newest();
        close->click();
        for (int i = 0; i < 3 && frame; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        EXPECT_TRUE(frame.isNull()) << c.Name << ": an empty frame stays";
        EXPECT_EQ(mainWindow->MDIChildCount(), 0) << c.Name;
    }
}

TEST_F(WindowOpening, TableDetailsEnableTheirObjectCommandsWhenTheirTableArrives)
{
    actions->UpdateFMainMenuItems();
    EXPECT_FALSE(actions->actView_TableRelationships->isEnabled());
    actions->TableDetailsShow(QStringLiteral("MARC"));
    QApplication::processEvents();
    ASSERT_EQ(mainWindow->MDIChildCount(), 1);
    // No menu was opened: the window's content alone enabled them.
    EXPECT_TRUE(actions->actView_TableRelationships->isEnabled());
    EXPECT_TRUE(actions->actView_DrillDown->isEnabled());
    EXPECT_FALSE(actions->actView_ViewDetails->isEnabled());
}

} // namespace

namespace {

TEST(UserGuideFile, HelpUserGuideFindsTheGuideTheBuildMade)
{
    const QString path = TdmFrmTalvexActions::UserGuideFileName();
    EXPECT_TRUE(path.endsWith(QStringLiteral("Doc/TalvexUserGuide.pdf"))) << path.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

} // namespace

namespace {

TEST_F(WindowOpening, TheOverviewsNameFieldSaysWhatToTypeAndFlagsAreCheckMarks)
{
    TfrmSelect overview(Source(), {});
    overview.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* name = qobject_cast<QLineEdit*>(overview.NameFilter(TSelectPageKW::Tables)->Editor());
    if (!name)
        name = overview.NameFilter(TSelectPageKW::Tables)->findChild<QLineEdit*>();
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->placeholderText().contains(QStringLiteral("MAR%"))) << name->placeholderText().toStdString();
    EXPECT_TRUE(name->placeholderText().contains(QStringLiteral("Enter")));

    // The key and mandatory flags of a field are read-only check marks, not "Y" and "N".
    TfrmTableDetail details;
    details.setAttribute(Qt::WA_DeleteOnClose, false);
    details.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    actions->Hooks.SelectTableDetailField(&details, QStringLiteral("MATNR"));
    EXPECT_TRUE(details.cbKeyFlag->isChecked());
    EXPECT_TRUE(details.cbKeyFlag->isEnabled()) << "read-only, not disabled";
    EXPECT_TRUE(S_IsReadOnlyLook(*details.cbKeyFlag));
    EXPECT_TRUE(details.cbKeyFlag->testAttribute(Qt::WA_TransparentForMouseEvents)) << "takes no input";
    EXPECT_EQ(details.cbKeyFlag->focusPolicy(), Qt::NoFocus);
    actions->Hooks.SelectTableDetailField(&details, QStringLiteral("PSTAT"));
    EXPECT_FALSE(details.cbKeyFlag->isChecked());
}

} // namespace
