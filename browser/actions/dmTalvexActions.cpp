/*
 * Creates the browser's menu actions and opens, finds, places and closes the windows behind them.
 * A triggered action runs a method here, which raises a window that is already open or makes one
 * from the factories registered by class name, and often hands it its subject through a callback
 * in Hooks. Windows are recognised by their object name, which is the class name without its first
 * letter. UpdateFMainMenuItems derives the enabled states and the status bar from the main window,
 * the factories, the hooks and the open repository, so it has to run after one of these has
 * changed. The main window and the data module may be missing and are tested before use.
 */
#include "dmTalvexActions.h"

#include "about/fAbout.h"
#include "connection/fEditConnectionDefinition.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelper.h"
#include "TalvexObj.h"
#include "application/kwDialogUtils.h"
#include "utils/kwError.h"
#include "application/kwLook.h"
#include "application/kwWindowPlacement.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "schemabank/kwSchBank.h"
#include "metawindows/kwFSchemabankEditor.h"
#include "stdcontrols/kwStdCtrButtons.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "utils/kwWinAPI.h"
#include "application/kwApplUtils.h"
#include "logviewer/fLogTreeViewer.h"
#include "main/fMain.h"
#include "options/fOptions.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "statistics/fRepoStatistic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

// Set at the end of the constructor and cleared by the destructor, so it is null outside the
// object's life.
TdmFrmTalvexActions* dmFrmTalvexActions = nullptr;

namespace {

// The hourglass for the life of the guard.
class TWaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // does it on an early return and on an exception too; a copy would restore twice, hence no
    // copying.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Rounds halves to the even neighbour, as the window sizes of the design do.
int RoundEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

} // namespace

TdmFrmTalvexActions::TdmFrmTalvexActions(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("dmFrmTalvexActions"));
    // Must come before the registrations below: each of them calls UpdateFMainMenuItems, which
    // uses the action pointers.
    CreateActions();
    // A comparison file is a meta file: read into a model of its own and shown read-only.
    Hooks.ShowComparisonFile = [](const QString& AFileName) {
        // The model lives only for this call, so the pointer passed to the editor is valid no
        // longer than until the editor returns.
        TMetaKW meta;
        meta.SetMetaStreamFileName(AFileName);
        meta.ReadFromStream(false);
        TfrmSchemabankEditorKW::ShowModalReadOnly(&meta);
    };
    // An entry holds the factory, the kind of window and whether it is placed beside the window it
    // reports on. Classes such as TfrmSelect are not registered here; the actions that need them
    // stay disabled until they are.
    RegisterFormClass(QStringLiteral("TfrmOptions"),
                      {[] { return std::make_unique<TfrmOptions>(); }, TFormKindKW::fkModal, false});
    RegisterFormClass(QStringLiteral("TfrmRepoStatistic"),
                      {[] { return std::make_unique<TfrmRepoStatistic>(); }, TFormKindKW::fkModal, false});
    RegisterFormClass(QStringLiteral("TfrmAboutTalvex"),
                      {[] { return std::make_unique<TfrmAboutTalvex>(); }, TFormKindKW::fkModal, false});
    RegisterFormClass(QStringLiteral("TfrmLogTreeViewer"),
                      {[] { return std::make_unique<TfrmLogTreeViewer>(); }, TFormKindKW::fkModeless, false});
    // Published last, so code that goes through the global finds the actions created and these
    // classes registered.
    dmFrmTalvexActions = this;
}

TdmFrmTalvexActions::~TdmFrmTalvexActions()
{
    // A second instance made later has taken over the global; destroying this one must not clear
    // that pointer.
    if (dmFrmTalvexActions == this)
        dmFrmTalvexActions = nullptr;
}

// The action belongs to this object and is also collected in FActions. With an empty hint no
// tooltip is set, and Qt then shows one made from the caption; the status tip stays empty.
QAction* TdmFrmTalvexActions::NewAction(const QString& AName, const QString& ACaption, const QString& AHint,
                                        const QString& AIcon)
{
    auto* a = new QAction(ACaption, this);
    a->setObjectName(AName);
    if (!AHint.isEmpty()) {
        a->setToolTip(AHint);
        a->setStatusTip(AHint);
    }
    if (!AIcon.isEmpty())
        a->setIcon(S_ThemeIcon(AIcon));
    FActions << a;
    return a;
}

// Creates all actions first and connects them afterwards. It is meant to run once, as a second run
// would overwrite the member pointers and leave the first set of actions connected.
void TdmFrmTalvexActions::CreateActions()
{
    actFile_RepositoryManager = NewAction(QStringLiteral("actFile_RepositoryManager"), QStringLiteral("Repository Manager"),
                                          QStringLiteral("Start Repository Manager"), QStringLiteral("folder-open"));
    actFile_ExtractWizard = NewAction(QStringLiteral("actFile_ExtractWizard"), QStringLiteral("ERP Extract"),
                                      QStringLiteral("Start Extract Wizard"), QStringLiteral("media-playback-start"));
    actFile_ExportDMWizard = NewAction(QStringLiteral("actFile_ExportDMWizard"), QStringLiteral("Export Data Model As..."),
                                       QStringLiteral("Start Export Wizard"), QStringLiteral("document-save"));
    actFile_Exit = NewAction(QStringLiteral("actFile_Exit"), QStringLiteral("E&xit"), QStringLiteral("Close Application"),
                             QStringLiteral("application-exit"));
    actEdit_SubjectAreas = NewAction(QStringLiteral("actEdit_SubjectAreas"), QStringLiteral("Subject Areas"),
                                     QStringLiteral("Edit Subject Areas"), QStringLiteral("meta-title-entities"));
    actView_ModelOverview = NewAction(QStringLiteral("actView_ModelOverview"), QStringLiteral("Model Overview"),
                                      QStringLiteral("Show Model Overview"), QStringLiteral("view-list"));
    actView_ApplicationHierarchy =
        NewAction(QStringLiteral("actView_ApplicationHierarchy"), QStringLiteral("Application Hierarchy"),
                  QStringLiteral("Show Application Hierarchy"), QStringLiteral("view-dual"));
    actView_TableDetails = NewAction(QStringLiteral("actView_TableDetails"), QStringLiteral("Table Details"),
                                     QStringLiteral("Show Table Details"), QStringLiteral("meta-table"));
    actView_ViewDetails = NewAction(QStringLiteral("actView_ViewDetails"), QStringLiteral("View Details"),
                                    QStringLiteral("Show View Details"), QStringLiteral("meta-view"));
    actView_TableRelationships =
        NewAction(QStringLiteral("actView_TableRelationships"), QStringLiteral("Table Relationships"),
                  QStringLiteral("Show Table Relationships"), QStringLiteral("meta-relationship-to-child"));
    actView_DrillDown = NewAction(QStringLiteral("actView_DrillDown"), QStringLiteral("Source Data"),
                                  QStringLiteral("Drill into Source Data"), QStringLiteral("go-jump"));
    actView_ShowStatistic = NewAction(QStringLiteral("actView_ShowStatistic"), QStringLiteral("Statistics"),
                                      QStringLiteral("Show Repository Statistics"), QStringLiteral("dialog-information"));
    actTools_Options = NewAction(QStringLiteral("actTools_Options"), QStringLiteral("Talvex Options"),
                                 QStringLiteral("Options"), QStringLiteral("open-menu"));
    actTools_CompareSubjectAreas =
        NewAction(QStringLiteral("actTools_CompareSubjectAreas"), QStringLiteral("Compare Subject Areas"),
                  QStringLiteral("Compare two Subject Areas"), QStringLiteral("view-dual"));
    actTools_ShowERPExtractLog = NewAction(QStringLiteral("actTools_ShowERPExtractLog"),
                                           QStringLiteral("Show ERP Extract Log..."), {}, QStringLiteral("document-open"));
    actTools_ShowComparisonFile = NewAction(QStringLiteral("actTools_ShowComparisonFile"),
                                            QStringLiteral("Show Comparison File..."), {}, QStringLiteral("document-open"));
    actTools_OpenERDiagrammer = NewAction(QStringLiteral("actTools_OpenERDiagrammer"), QStringLiteral("Open ER Diagrammer"),
                                          {}, QStringLiteral("meta-relationship-to-parent"));
    actTools_DBBrowser = NewAction(QStringLiteral("actTools_DBBrowser"), QStringLiteral("Talvex DB-Browser"), {}, {});
    actWindow_Cascade = NewAction(QStringLiteral("actWindow_Cascade"), QStringLiteral("&Cascade"),
                                  QStringLiteral("Cascade"), {});
    actWindow_TileHorizontal = NewAction(QStringLiteral("actWindow_TileHorizontal"), QStringLiteral("Tile &Horizontally"),
                                         QStringLiteral("Tile Horizontal"), {});
    actWindow_TileVertical = NewAction(QStringLiteral("actWindow_TileVertical"), QStringLiteral("&Tile Vertically"),
                                       QStringLiteral("Tile Vertical"), {});
    actWindow_MinimizeAll = NewAction(QStringLiteral("actWindow_MinimizeAll"), QStringLiteral("&Minimize All"),
                                      QStringLiteral("Minimize All"), {});
    actWindow_CloseAll = NewAction(QStringLiteral("actWindow_CloseAll"), QStringLiteral("Close &All"),
                                   QStringLiteral("Close All "), QStringLiteral("window-close"));
    actHelp_UserGuide = NewAction(QStringLiteral("actHelp_UserGuide"), QStringLiteral("User Guide"),
                                  QStringLiteral("User Guide"), QStringLiteral("help-contents"));
    actHelp_About = NewAction(QStringLiteral("actHelp_About"), QStringLiteral("&About"),
                              QStringLiteral("Show Information about the product"), QStringLiteral("help-about"));

    // Every action runs as the boundary of a user action: what it raises is shown, the program goes on.
    auto on = [this](QAction* AAction, std::function<void()> ARun) {
        // The callback is moved into the connection and lives as long as it does. Passing this as
        // the context ends the connection when this object is destroyed, so no callback runs with
        // a dangling this.
        connect(AAction, &QAction::triggered, this, [run = std::move(ARun)] { S_ShowErrors(run); });
    };
    on(actFile_RepositoryManager, [this] { ShowRepositoryManager(false); });
    on(actFile_ExtractWizard, [this] { ShowExtractWizard(); });
    on(actFile_ExportDMWizard, [this] { ShowExportDMWizard(); });
    // Closes the main window instead of quitting, so its close event runs and may refuse.
    on(actFile_Exit, [] {
        if (frmMain)
            frmMain->close();
    });
    on(actEdit_SubjectAreas, [this] { ShowFormSubjectAreas(); });
    // The empty name means no search: SearchOnFormSelect then only opens the window.
    on(actView_ModelOverview, [this] { SearchTblsWithDomainOnFormSelect(QString()); });
    on(actView_ApplicationHierarchy, [this] { RunBrowserCommand(TBrowserCommandKW::bcApplicationHierarchy); });
    on(actView_TableDetails, [this] { RunBrowserCommand(TBrowserCommandKW::bcTableDetails); });
    on(actView_ViewDetails, [this] { RunBrowserCommand(TBrowserCommandKW::bcViewDetails); });
    on(actView_TableRelationships, [this] { RunBrowserCommand(TBrowserCommandKW::bcTableRelationships); });
    on(actView_DrillDown, [this] { RunBrowserCommand(TBrowserCommandKW::bcDrillDown); });
    on(actView_ShowStatistic, [this] { ShowStatistic(); });
    on(actTools_Options, [this] { ShowOptions(); });
    on(actTools_CompareSubjectAreas, [this] { ShowCompareSubjectAreas(); });
    on(actTools_ShowERPExtractLog, [this] { ShowERPExtractLog(); });
    on(actTools_ShowComparisonFile, [this] { ShowComparisonFile(); });
    // The hook is looked up when the action is triggered, not when it is connected, so it can be
    // installed or replaced later.
    on(actTools_OpenERDiagrammer, [this] {
        if (Hooks.OpenERDiagrammer)
            Hooks.OpenERDiagrammer();
    });
    on(actTools_DBBrowser, [this] {
        if (Hooks.ShowDBBrowser)
            Hooks.ShowDBBrowser();
    });
    on(actWindow_Cascade, [] {
        if (frmMain)
            frmMain->MDIArea()->cascadeSubWindows();
    });
    on(actWindow_TileHorizontal, [this] { TileWindows(true); });
    on(actWindow_TileVertical, [this] { TileWindows(false); });
    on(actWindow_MinimizeAll, [] {
        if (frmMain)
            for (QMdiSubWindow* w : frmMain->MDIChildren())
                w->showMinimized();
    });
    on(actWindow_CloseAll, [this] { CloseAllWindows(); });
    on(actHelp_UserGuide, [this] { ShowUserGuide(); });
    on(actHelp_About, [this] { ShowAbout(); });
}

// Asks the program to end. Before the message loop runs a quit would be lost: the flag tells the entry.
void TdmFrmTalvexActions::TerminateApplication()
{
    // Set before the quit is queued, so code that processEvents runs already sees it.
    // processEvents delivers the quit before this method returns and may handle other waiting
    // events on the way.
    FTerminateRequested = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

// ---- window factory ------------------------------------------------------------------------------------

void TdmFrmTalvexActions::RegisterFormClass(const QString& AClassName, TFormClassKW AClass)
{
    // A second registration under the same name replaces the first. The menu is updated because
    // several actions are enabled only when their window class is registered.
    FFormClasses[AClassName] = std::move(AClass);
    UpdateFMainMenuItems();
}

bool TdmFrmTalvexActions::FormClassRegistered(const QString& AClassName) const
{
    return FFormClasses.count(AClassName) > 0;
}

// Makes a window without showing it; the caller owns the result. An unknown class or an empty
// factory raises an error, so callers need not test for null.
std::unique_ptr<QWidget> TdmFrmTalvexActions::CreateForm(const QString& AClassName)
{
    const auto it = FFormClasses.find(AClassName);
    if (it == FFormClasses.end() || !it->second.Create)
        SchemabankErrorFmt(QStringLiteral("Internal Error: the window class %S is not available"), {AClassName});
    std::unique_ptr<QWidget> w = it->second.Create();
    // A modeless window of its own stays in front of the main window and goes with the repository's other
    // windows (CloseRepositoryWindows); made without an owner it fell behind and outlived the repository.
    if (it->second.Kind == TFormKindKW::fkModeless && frmMain)
        w->setParent(frmMain, w->windowFlags() | Qt::Window);
    // Gives the name by which windows are found later: "TfrmOptions" becomes "frmOptions".
    // GetFirstFormOfClass, FindFormOfClassWithKey and ClassNameOf rely on it, so a window must not
    // be renamed afterwards.
    w->setObjectName(AClassName.mid(1));
    // Large fonts get a fifth more room: 400 by 301 becomes 480 by 361.
    if (S_IsLargeFonts())
        w->resize(RoundEven(w->width() * 1.2), RoundEven(w->height() * 1.2));
    return w;
}

// Makes a window, puts it into the work area and positions it relative to the window that was
// active. The returned pointer does not own the window.
QWidget* TdmFrmTalvexActions::CreateAndPlaceMDIChild(const QString& AClassName)
{
    if (!frmMain)
        SchemabankErrorFmt(QStringLiteral("Internal Error: no main window for %S"), {AClassName});
    // The window that was active before anything is created decides the placement.
    QMdiSubWindow* previous = frmMain->MDIArea()->activeSubWindow();
    // Built before the work area is touched, so an unknown class raises its error without leaving
    // an empty frame behind.
    std::unique_ptr<QWidget> w = CreateForm(AClassName);
    QWidget* form = w.get();
    const bool sideBySide = IsSideBySideClass(form);
    // Ownership passes to the main window here; form is kept only to go on working with the
    // window.
    QMdiSubWindow* sub = frmMain->AddMDIChild(w.release());
    const QRect prevRect = previous ? previous->geometry() : QRect();
    const QPoint pos =
        PlaceNewForm(sub->geometry(), sideBySide, previous ? &prevRect : nullptr,
                     previous && IsSideBySideClass(previous->widget()), frmMain->size(),
                     frmMain->MDIArea()->height(), 0);
    sub->move(pos);
    // Beside the window it reports on, giving up size rather than cover it.
    if (sideBySide && previous && !IsSideBySideClass(previous->widget()))
        S_PlaceBeside(*form, *previous);
    // Comes last, as both the move and the placing beside another window can leave the new one
    // partly outside the work area.
    frmMain->KeepMDIChildInArea(*sub);
    return form;
}

// Does nothing for a null form or a window of its own, because only a form inside the work area
// has a QMdiSubWindow as its parent.
void TdmFrmTalvexActions::FitMDIChildToContent(QWidget* AForm) const
{
    if (auto* sub = AForm ? qobject_cast<QMdiSubWindow*>(AForm->parentWidget()) : nullptr; sub && frmMain)
        frmMain->FitMDIChild(*sub);
}

// Pure calculation of the top left corner; it moves nothing. The rules are tried in order: keep a
// position that is negative both ways, use the corner at (5, 5), step down from the previous
// window, or go beside it.
QPoint TdmFrmTalvexActions::PlaceNewForm(const QRect& AForm, bool AFormSideBySide, const QRect* APrevious,
                                         bool APreviousSideBySide, QSize AMainSize, int AClientHeight,
                                         int AToolsHeight)
{
    if (AForm.left() < 0 && AForm.top() < 0)
        return AForm.topLeft();
    // There is nothing to step from, or the previous window is itself one that stands beside
    // another, so the new one starts in the corner.
    if (!APrevious || APreviousSideBySide)
        return {5, 5};
    // Steps 20 right and 20 down from the previous window and goes back to the corner if the lower
    // edge would leave the area. With the previous one at (30, 40) and 400 of height, a form 300
    // high lands at (50, 60) and ends at 360; one 350 high would end at 410 and goes to (5, 5).
    // The width is not tested.
    if (!AFormSideBySide) {
        QPoint p(APrevious->left() + 20, APrevious->top() + 20);
        if (AClientHeight - AToolsHeight < p.y() + AForm.height())
            p = {5, 5};
        return p;
    }
    // Beside the previous window, not over it, within the work area (5 from its left and top edges).
    const QRect area(QPoint(5, 5), QPoint(AMainSize.width() - 15 - 1, AClientHeight - AToolsHeight - 1));
    // The area was given by its corner points, which QRect counts as part of it, hence the -1 in
    // both: a main width of 1000 gives columns 5 to 984. Only the position of the result is used;
    // a change of size is left to CreateAndPlaceMDIChild.
    return S_PlaceBesideRect(*APrevious, AForm.size(), area).topLeft();
}

// A null or unregistered window counts as not side by side: ClassNameOf gives an empty name for
// null, which is looked up like any other.
bool TdmFrmTalvexActions::IsSideBySideClass(const QWidget* AWindow) const
{
    const auto it = FFormClasses.find(ClassNameOf(AWindow));
    return it != FFormClasses.end() && it->second.SideBySide;
}

// The reverse of the naming in CreateForm: "frmSelect" gives "TfrmSelect".
QString TdmFrmTalvexActions::ClassNameOf(const QWidget* AWindow) const
{
    return AWindow ? QStringLiteral("T") + AWindow->objectName() : QString();
}

// Looks in the work area first and then among the visible windows of their own. Returns null if
// there is none, which callers take as the sign to create one.
QWidget* TdmFrmTalvexActions::GetFirstFormOfClass(const QString& AClassName) const
{
    const QString name = AClassName.mid(1);
    if (frmMain) {
        // Most recently activated first, as the screen's form list keeps them.
        QList<QMdiSubWindow*> subs = frmMain->MDIArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
        // Qt lists the windows in the order they were activated, so walking backwards meets the
        // latest first. The test is on the hidden flag, not on isVisible, so a window that has
        // been shown counts even while the main window is not on screen.
        for (auto it = subs.crbegin(); it != subs.crend(); ++it)
            if ((*it)->widget() && (*it)->widget()->objectName() == name && !(*it)->testAttribute(Qt::WA_WState_Hidden))
                return (*it)->widget();
    }
    // This list also holds windows that exist but are not shown, so visibility has to be tested.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// For classes that can have several windows open, one for each subject. The key must match
// exactly, including upper and lower case. Only the work area is searched, and a window that is
// not a TBrowserWindowKW is passed over.
QWidget* TdmFrmTalvexActions::FindFormOfClassWithKey(const QString& AClassName, const QString& AKey) const
{
    if (!frmMain)
        return nullptr;
    const QString name = AClassName.mid(1);
    for (QMdiSubWindow* sub : frmMain->MDIArea()->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        QWidget* w = sub->widget();
        if (!w || w->objectName() != name)
            continue;
        if (const auto* bw = dynamic_cast<const TBrowserWindowKW*>(w); bw && bw->BrowserObjectKey() == AKey)
            return w;
    }
    return nullptr;
}

void TdmFrmTalvexActions::BringFormToFront(QWidget* AForm) const
{
    if (!AForm)
        return;
    QWidget* frame = AForm;
    // A form in the work area is stacked and minimized through its frame, so the frame has to be
    // raised, not the form inside it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(AForm->parentWidget()))
        frame = sub;
    if (frame->isMinimized())
        frame->showNormal();
    // The work area keeps its own active window, which raise alone would not change; the actions
    // for the current window depend on it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && frmMain)
        frmMain->MDIArea()->setActiveSubWindow(sub);
    frame->raise();
    frame->activateWindow();
}

// ---- states and status bar -----------------------------------------------------------------------------

void TdmFrmTalvexActions::UpdateFMainMenuItems(QObject* /*ASender*/)
{
    // The menu and the windows may be partly gone while the main window is being destroyed, so
    // nothing is touched any more.
    if (frmMain && frmMain->IsDestroying())
        return;
    const int children = frmMain ? frmMain->MDIChildCount() : 0;
    for (QAction* a : {actWindow_Cascade, actWindow_TileHorizontal, actWindow_TileVertical, actWindow_MinimizeAll,
                       actWindow_CloseAll})
        a->setEnabled(children > 0);

    // Picks the window the commands apply to. An active window outside the main window comes
    // first, otherwise the active one in the work area, also when the program has no focus.
    // RunBrowserCommand chooses by the same rule; if the two differed, an enabled action could
    // reach a window that does not offer it.
    QWidget* active = nullptr;
    if (frmMain) {
        QWidget* top = QApplication::activeWindow();
        if (top && top != frmMain)
            active = top;
        else if (QMdiSubWindow* sub = frmMain->MDIArea()->activeSubWindow())
            active = sub->widget();
    }
    // The cast of a null or unsuitable window gives null, and can then answers false for every
    // command.
    const auto* bw = dynamic_cast<const TBrowserWindowKW*>(active);
    auto can = [bw](TBrowserCommandKW c) { return bw && bw->CanRunBrowserCommand(c); };
    actView_TableDetails->setEnabled(can(TBrowserCommandKW::bcTableDetails));
    actView_ViewDetails->setEnabled(can(TBrowserCommandKW::bcViewDetails));
    actView_TableRelationships->setEnabled(can(TBrowserCommandKW::bcTableRelationships));
    actView_DrillDown->setEnabled(can(TBrowserCommandKW::bcDrillDown));

    // Windows that nobody has installed yet cannot be started.
    actFile_RepositoryManager->setEnabled(bool(Hooks.CreateRepositoryManager));
    actFile_ExtractWizard->setEnabled(bool(Hooks.CreateExtractWizard));
    actFile_ExportDMWizard->setEnabled(bool(Hooks.CreateExportDMWizard));
    actTools_OpenERDiagrammer->setEnabled(bool(Hooks.OpenERDiagrammer));
    actTools_ShowComparisonFile->setEnabled(bool(Hooks.ShowComparisonFile));
    actTools_DBBrowser->setEnabled(bool(Hooks.ShowDBBrowser));
    actView_ModelOverview->setEnabled(FormClassRegistered(QStringLiteral("TfrmSelect")));
    actEdit_SubjectAreas->setEnabled(FormClassRegistered(QStringLiteral("TfrmSubjectAreas")));
    actTools_CompareSubjectAreas->setEnabled(FormClassRegistered(QStringLiteral("TfrmCompareSubmodels")));
    actView_ApplicationHierarchy->setEnabled(FormClassRegistered(QStringLiteral("TfrmERPHierarchy")) ||
                                             can(TBrowserCommandKW::bcApplicationHierarchy));

    // The action states above are set even without a main window; the status bar and the menu
    // below need one.
    if (!frmMain)
        return;
    // While the status is held the panels keep their texts, but the menu is still refreshed
    // because the states above may have changed.
    if (FRepositoryStatusHeld) {
        frmMain->mnuMainTalvex->RefreshMenu();
        return;
    }
    // The settings are read only if the data module exists, its connection is open and the
    // settings object is there; short of that the bar reports that nothing is connected.
    const bool connected = dmFrmTalvex && dmFrmTalvex->dbRepo().Connected() && TalvexRepoSetting;
    const QString repository = connected ? TalvexRepoSetting->IniFileSectionName : QString();
    // A message belongs to the repository it was made in. Going from one repository to another
    // clears it, while a further call for the same one keeps it. This happens before the message
    // is copied into the first panel, which would otherwise show the old text.
    if (repository != FStatusRepository)
        frmMain->ShowStatusMessage({});
    FStatusRepository = repository;
    // The hint panel keeps what the last command did.
    frmMain->SetStatusPanelText(0, frmMain->StatusMessage());
    if (connected) {
        frmMain->SetStatusPanelText(1, QStringLiteral("Repository: ") + TalvexRepoSetting->Name);
        frmMain->SetStatusPanelText(2, QStringLiteral("Type: ") + TalvexRepoSetting->ERPTypeAsDispStringShort());
        frmMain->SetStatusPanelText(
            3, QStringLiteral("Language: ") + (TalvexProgSetting ? TalvexProgSetting->CurrentRepoLanguage_ID : QString()));
    } else {
        frmMain->SetStatusPanelText(1, QStringLiteral("Repository: ?? not connected!"));
        frmMain->SetStatusPanelText(2, QString());
        frmMain->SetStatusPanelText(3, QString());
    }
    frmMain->FormResize();
    frmMain->mnuMainTalvex->RefreshMenu();
}

// Offers the command to the active window. If that window does not take it, only the application
// hierarchy has a fallback and opens its own window; the other commands then end without effect.
void TdmFrmTalvexActions::RunBrowserCommand(TBrowserCommandKW ACommand)
{
    QWidget* active = nullptr;
    if (frmMain) {
        QWidget* top = QApplication::activeWindow();
        if (top && top != frmMain)
            active = top;
        else if (QMdiSubWindow* sub = frmMain->MDIArea()->activeSubWindow())
            active = sub->widget();
    }
    auto* bw = dynamic_cast<TBrowserWindowKW*>(active);
    if (bw && bw->RunBrowserCommand(ACommand))
        return;
    if (ACommand == TBrowserCommandKW::bcApplicationHierarchy)
        ERPHierarchyShow();
}

// ---- repository ----------------------------------------------------------------------------------------

void TdmFrmTalvexActions::CloseRepositoryDB()
{
    // The connection is closed before the update, which asks whether it is open. The windows stay
    // as they are; CloseRepositoryWindows is a separate step.
    if (dmFrmTalvex)
        dmFrmTalvex->DBRepoClose();
    // What was done in the repository closed is told no more.
    if (frmMain)
        frmMain->ShowStatusMessage({});
    UpdateFMainMenuItems();
}

// Ends in one of three ways: the name is not defined, the repository opens, or it does not open
// and the reason is shown. Both failures lead to the repository manager, with the connection
// closed first.
void TdmFrmTalvexActions::OpenRepository(const QString& ARepoName)
{
    const QString param = QStringLiteral("/Repository");
    QString section;
    QString reason;
    try {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        section = mgr.FindRepoSettingIniFileSectByRepoName(ARepoName);
    } catch (const std::exception& e) {
        // An unreadable definition file is a reason the repository cannot be opened.
        reason = QString::fromUtf8(e.what());
    }
    // An empty section without a reason means the definitions were read but do not contain the
    // name. If reading failed, reason is set and the message further down is used instead.
    if (reason.isEmpty() && section.isEmpty()) {
        S_WBoxRes(QStringLiteral("Repository %S could not be found.\r\n\r\nPlease select a repository manually and "
                                 "correct the start parameter %S"),
                  {ARepoName, param});
        ShowRepositoryManager(true);
        return;
    }
    // The opening is tried only with a section and no earlier reason; reason is passed along for
    // the text shown on failure.
    if (reason.isEmpty() && dmFrmTalvex && dmFrmTalvex->DBRepoOpenByIniFileSectionName(section, reason)) {
        // The status bar names the repository while its first opening fills it.
        UpdateFMainMenuItems();
        if (Hooks.RepositoryOpened)
            Hooks.RepositoryOpened();
        // Updated again because the hook may have opened windows, which changes the action states.
        UpdateFMainMenuItems();
        return;
    }
    // A missing data module stops the condition above before the open is tried, so the reason is
    // supplied here.
    if (reason.isEmpty() && !dmFrmTalvex)
        reason = QStringLiteral("the main data module does not exist");
    S_WBoxRes(QStringLiteral("Repository %S could not be opened.\r\n\r\nReason: %S\r\n\r\nPlease select a repository "
                             "manually and correct the start parameter %S"),
              {ARepoName, reason, param});
    ShowRepositoryManager(true);
}

// Lets the user choose a repository. mrOk closes the windows of the old one and reports the new
// one through the hook, and ResultAbort ends the program. After another result the windows stay,
// but with ACloseRepoDB the connection is closed by then.
void TdmFrmTalvexActions::ShowRepositoryManager(bool ACloseRepoDB)
{
    // Without a manager the request to close the connection is still carried out.
    if (!Hooks.CreateRepositoryManager) {
        if (ACloseRepoDB)
            CloseRepositoryDB();
        return;
    }
    // Made before the connection is closed: if no dialog comes back, the program is ended at once
    // and CloseRepositoryDB is not called.
    std::unique_ptr<QDialog> dlg = Hooks.CreateRepositoryManager();
    if (!dlg) {
        TerminateApplication();
        return;
    }
    if (ACloseRepoDB)
        CloseRepositoryDB();
    const int r = S_ShowModal(*dlg);
    // Freed before windows are closed and the hook runs, so the dialog no longer exists during
    // that work.
    dlg.reset();
    if (r == mrOk) {
        CloseRepositoryWindows();
        UpdateFMainMenuItems();
        if (Hooks.RepositoryOpened)
            Hooks.RepositoryOpened();
        UpdateFMainMenuItems();
    } else if (r == ResultAbort) {
        TerminateApplication();
    }
}

// The name goes in as the preset and comes back as typed, even when the dialog is cancelled.
// Callers must go by the result, not by a changed name.
bool TdmFrmTalvexActions::ShowConnectionDefNameDialog(QString& AConnectionDefName)
{
    TfrmEditConnectionDef dlg(frmMain);
    dlg.edtConnectionDefName->setText(AConnectionDefName);
    const int r = S_ShowModal(dlg);
    AConnectionDefName = dlg.edtConnectionDefName->text();
    return r == mrOk;
}

void TdmFrmTalvexActions::SetNewConnectionDef(QComboBox* AcbDBAlias)
{
    QString name;
    if (!ShowConnectionDefNameDialog(name))
        return;
    // A name that is taken is refused here, before anything is created. The dialog is not shown
    // again; the user has to start anew.
    TADxConnectionPoolKW& pool = ADxConnectionPool();
    if (pool.UDLForConnectionDefNameExists(name)) {
        S_IBox(QStringLiteral("Sorry, but the connection definition name '") + name + QStringLiteral("' already exists."));
        return;
    }
    // The definition is created even without a combo box. With one, the list is read afresh from
    // the pool and the new name selected; if it is not in the list, findText gives -1 and nothing
    // is selected.
    if (pool.CreateUDLForAConnectionDefName(name) && AcbDBAlias) {
        QStringList names;
        pool.GetUDLConnectionDefNameStringList(names);
        AcbDBAlias->clear();
        AcbDBAlias->addItems(names);
        AcbDBAlias->setCurrentIndex(AcbDBAlias->findText(name));
    }
}

// ---- window openers ------------------------------------------------------------------------------------

void TdmFrmTalvexActions::TableDetailsShow(const QString& ATableName, const QString& AFieldName)
{
    // The table name is the key, so there is one details window for each table and a second
    // request raises the first.
    QWidget* w = FindFormOfClassWithKey(QStringLiteral("TfrmTableDetail"), ATableName);
    {
        // Set while the details window comes up, so that TableRelationShowSyncIfExist, if called
        // meanwhile, leaves the relationships window alone. The small guard clears it on an
        // exception too. It always resets to false and does not bring back an earlier value.
        FInTableDetailsShowStartup = true;
        struct Reset
        {
            bool& Flag;
            ~Reset() { Flag = false; }
        } reset{FInTableDetailsShowStartup};
        if (w)
            BringFormToFront(w);
        else if (Hooks.NewTableDetail)
            w = Hooks.NewTableDetail(ATableName);
    }
    // Runs after the flag is cleared, for a raised window as well as for a new one. Without a
    // window or a field name there is nothing to select.
    if (!AFieldName.isEmpty() && w && Hooks.SelectTableDetailField)
        Hooks.SelectTableDetailField(w, AFieldName);
}

// The key joins type and name with a bar, such as "A|B", because the name alone does not tell
// views of different types apart. It has to match what the window returns as its BrowserObjectKey.
void TdmFrmTalvexActions::ViewDetailsShow(const QString& AViewTypeCode, const QString& AViewName)
{
    if (QWidget* w = FindFormOfClassWithKey(QStringLiteral("TfrmViewDetail"), AViewTypeCode + u'|' + AViewName))
        BringFormToFront(w);
    else if (Hooks.NewViewDetail)
        Hooks.NewViewDetail(AViewTypeCode, AViewName);
}

// One window serves all tables: if it is open, it is filled with the new table and then raised,
// otherwise it is created first.
void TdmFrmTalvexActions::TableRelationShow(const QString& ATableName)
{
    const QString cls = QStringLiteral("TfrmTableRelationships");
    if (QWidget* w = GetFirstFormOfClass(cls)) {
        if (Hooks.InitTableRelationships)
            Hooks.InitTableRelationships(w, ATableName);
        BringFormToFront(w);
        return;
    }
    QWidget* w = CreateAndPlaceMDIChild(cls);
    if (Hooks.InitTableRelationships)
        Hooks.InitTableRelationships(w, ATableName);
}

// Lets an open relationships window follow the current table; if none is open, none is created.
void TdmFrmTalvexActions::TableRelationShowSyncIfExist(const QString& ATableName)
{
    if (FInTableDetailsShowStartup)
        return;
    if (QWidget* w = GetFirstFormOfClass(QStringLiteral("TfrmTableRelationships"))) {
        if (Hooks.InitTableRelationships)
            Hooks.InitTableRelationships(w, ATableName);
        // Raised, not activated: the window the user works in (the overview grid, a details window)
        // keeps the focus, and activating it again does not start a tug of war.
        QWidget* frame = w;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            frame = sub;
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
    }
}

// An open window is only raised and not initialised again, so what the user has set in it stays.
void TdmFrmTalvexActions::ShowFormSubjectAreas()
{
    const QString cls = QStringLiteral("TfrmSubjectAreas");
    if (QWidget* w = GetFirstFormOfClass(cls)) {
        BringFormToFront(w);
        return;
    }
    QWidget* w = CreateAndPlaceMDIChild(cls);
    if (Hooks.InitSubjectAreas)
        Hooks.InitSubjectAreas(w, -1);
}

void TdmFrmTalvexActions::ERPHierarchyShow()
{
    const QString cls = QStringLiteral("TfrmERPHierarchy");
    if (QWidget* w = GetFirstFormOfClass(cls))
        BringFormToFront(w);
    else
        CreateAndPlaceMDIChild(cls);
}

void TdmFrmTalvexActions::ERPHierarchyShowByTableName(int ATreeID, const QString& ATableName)
{
    // ERPHierarchyShow returns no window, so it is looked up again. The empty view type and the
    // table name in the last place mark a table; ERPHierarchyShowByViewName uses the same hook
    // with a view type and a view name.
    ERPHierarchyShow();
    if (QWidget* w = GetFirstFormOfClass(QStringLiteral("TfrmERPHierarchy")); w && Hooks.SelectInERPHierarchy)
        Hooks.SelectInERPHierarchy(w, ATreeID, QString(), ATableName);
}

void TdmFrmTalvexActions::ERPHierarchyShowByViewName(int ATreeID, const QString& AViewTypeCode,
                                                     const QString& AViewName)
{
    ERPHierarchyShow();
    if (QWidget* w = GetFirstFormOfClass(QStringLiteral("TfrmERPHierarchy")); w && Hooks.SelectInERPHierarchy)
        Hooks.SelectInERPHierarchy(w, ATreeID, AViewTypeCode, AViewName);
}

// The key is the ID as decimal text, so each subject area has its own window. The hourglass covers
// only making and filling a new one, not raising an open one.
void TdmFrmTalvexActions::SubjectAreaExpandShow(int ADD_SubjectAreaID)
{
    const QString cls = QStringLiteral("TfrmSubjectAreaExpand");
    if (QWidget* w = FindFormOfClassWithKey(cls, QString::number(ADD_SubjectAreaID))) {
        BringFormToFront(w);
        return;
    }
    TWaitCursor wait;
    QWidget* w = CreateAndPlaceMDIChild(cls);
    if (Hooks.InitSubjectAreaExpand)
        Hooks.InitSubjectAreaExpand(w, ADD_SubjectAreaID);
}

// Opens a window for a table, in the work area or on its own according to the registered kind.
// Returns null if the initialising hook refuses, with AError for the reason; without a hook the
// window opens unfilled. An unregistered class takes the second way, where CreateForm raises the
// error.
QWidget* TdmFrmTalvexActions::NewTableWindow(const QString& AClassName, const QString& ATableName,
                                             const QString& ASQLTableName, const QString& ATableTypeCode,
                                             QString& AError)
{
    const auto it = FFormClasses.find(AClassName);
    const bool mdi = it != FFormClasses.end() && it->second.Kind == TFormKindKW::fkMDIChild;
    if (mdi) {
        QWidget* w = CreateAndPlaceMDIChild(AClassName);
        if (Hooks.InitTableWindow && !Hooks.InitTableWindow(w, ATableName, ASQLTableName, ATableTypeCode, AError)) {
            // The window already sits in the work area at this point, so a refusal has to close
            // its frame.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            return nullptr;
        }
        // Only after filling is it known how much room the content needs.
        FitMDIChildToContent(w);
        return w;
    }
    // Here the window is not shown until it has been filled, and the smart pointer frees it if the
    // hook refuses.
    std::unique_ptr<QWidget> w = CreateForm(AClassName);
    if (Hooks.InitTableWindow && !Hooks.InitTableWindow(w.get(), ATableName, ASQLTableName, ATableTypeCode, AError))
        return nullptr;
    // From release on, nobody here owns the window, so it has to free itself when it is closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    S_FitWindowToScreen(*w);
    w->show();
    return w.release();
}

// Deletes the window instead of closing it, so no close event can refuse and it is gone before its
// successor is created. Inside the work area the frame is deleted and takes the form with it.
void TdmFrmTalvexActions::CloseFirstFormOfClass(const QString& AClassName)
{
    QWidget* w = GetFirstFormOfClass(AClassName);
    if (!w)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        delete sub;
    else
        delete w;
}

void TdmFrmTalvexActions::ERPSourceDataShow(const QString& ATableName, const QString& ASQLTableName,
                                            const QString& ATableTypeCode)
{
    QString err;
    // Earlier windows of this class stay open, so the data of several tables can be compared.
    if (!NewTableWindow(QStringLiteral("TfrmERPSourceDataBrowse"), ATableName, ASQLTableName, ATableTypeCode, err))
        S_WBox(err);
}

void TdmFrmTalvexActions::CreateSQLScriptsForTableShow(const QString& ATableName, const QString& ASQLTableName,
                                                       const QString& ATableTypeCode)
{
    const QString cls = QStringLiteral("TfrmCreateSQLScripts");
    // Only one window of this class is kept, so the one found is removed before the new table gets
    // its own.
    CloseFirstFormOfClass(cls);
    QString err;
    NewTableWindow(cls, ATableName, ASQLTableName, ATableTypeCode, err);
}

void TdmFrmTalvexActions::TablePropExportForTableShow(const QString& ATableName, const QString& ASQLTableName,
                                                      const QString& ATableTypeCode)
{
    const QString cls = QStringLiteral("TfrmTablePropExport");
    CloseFirstFormOfClass(cls);
    QString err;
    // A table whose model cannot be built gets no window, and the user learns why.
    if (!NewTableWindow(cls, ATableName, ASQLTableName, ATableTypeCode, err) && !err.isEmpty())
        S_EBox(err);
}

// Opens a new overview window at each call, even if one is already open. AKind is the number by
// which the hook tells the searches apart; the methods below pass 1 to 4. An empty name opens the
// window without a search.
void TdmFrmTalvexActions::SearchOnFormSelect(int AKind, const QString& AName)
{
    TWaitCursor wait;
    QWidget* w = CreateAndPlaceMDIChild(QStringLiteral("TfrmSelect"));
    if (!AName.isEmpty() && Hooks.SearchOnFormSelect)
        Hooks.SearchOnFormSelect(w, AKind, AName);
}

void TdmFrmTalvexActions::SearchTblsWithDomainOnFormSelect(const QString& ADomainName)
{
    SearchOnFormSelect(1, ADomainName);
}

void TdmFrmTalvexActions::SearchTblsWithDataElementOnFormSelect(const QString& ADataElementName)
{
    SearchOnFormSelect(2, ADataElementName);
}

void TdmFrmTalvexActions::SearchDomainOnFormSelect(const QString& ADomainName) { SearchOnFormSelect(3, ADomainName); }

void TdmFrmTalvexActions::ShowDomainOnFormSelect(const QString& ADomainName) { SearchOnFormSelect(4, ADomainName); }

void TdmFrmTalvexActions::CloseAllWindows()
{
    if (!frmMain)
        return;
    // The list is taken beforehand, as closing changes the set of windows. A window can refuse to
    // close, so some may remain and the states are worked out anew at the end.
    const QList<QMdiSubWindow*> subs = frmMain->MDIChildren();
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        (*it)->close();
    UpdateFMainMenuItems();
}

// Closes the work area's windows and then the modeless ones, which CreateForm made children of the
// main window.
void TdmFrmTalvexActions::CloseRepositoryWindows()
{
    CloseAllWindows();
    if (!frmMain)
        return;
    // Direct children also include menus, panels and hidden windows, so only visible windows of
    // their own are closed. Modal dialogs are left alone because their caller is still waiting for
    // a result.
    for (QWidget* w : frmMain->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible() && !w->isModal())
            w->close();
}

// Horizontally means full-width windows below one another, vertically full-height windows next to
// one another. Minimized windows are left out and take no share.
void TdmFrmTalvexActions::TileWindows(bool AHorizontal)
{
    if (!frmMain)
        return;
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* s : frmMain->MDIChildren())
        if (!s->isMinimized())
            subs << s;
    if (subs.isEmpty())
        return;
    // The viewport is the visible part of the work area, without its scroll bars.
    const QRect area = frmMain->MDIArea()->viewport()->rect();
    const int n = static_cast<int>(subs.size());
    // Each window gets its share of the work area, but never less than its content needs: a share too
    // small would cut off its controls (the overview's search buttons); the windows then reach past the
    // work area, which scrolls to them.
    int at = 0;
    // The position grows by the size each window really got, so they do not overlap. With 600 of
    // height and two windows that need 350 each, the share of 300 is too small: the second starts
    // at 350 and ends at 700. The division drops remainders, so 700 for three windows gives 233
    // each and leaves one pixel free.
    for (QMdiSubWindow* sub : subs) {
        const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        if (AHorizontal) {
            const int h = std::max(area.height() / n, least.height());
            sub->setGeometry(0, at, std::max(area.width(), least.width()), h);
            at += h;
        } else {
            const int w = std::max(area.width() / n, least.width());
            sub->setGeometry(at, 0, w, std::max(area.height(), least.height()));
            at += w;
        }
    }
}

// ---- tools and help ------------------------------------------------------------------------------------

const QStringList& TdmFrmTalvexActions::StatisticTableNames()
{
    return TalvexRepositoryTableNames();
}

// Builds the text line by line: a heading, one count for each table in the order of the list, then
// the repository's definition. It raises an error without a repository.
QString TdmFrmTalvexActions::RepositoryStatisticText() const
{
    if (!dmFrmTalvex || !TalvexRepoSetting)
        SchemabankError(QStringLiteral("Internal Error: no repository for the statistics"));
    QStringList lines{QStringLiteral("Statistics"), QStringLiteral("Repository: ") + TalvexRepoSetting->Name,
                      QStringLiteral("Description: ") + TalvexRepoSetting->Description, QString()};
    TADxConnectionKW& con = dmFrmTalvex->dbRepo();
    const TMetaKW* meta = dmFrmTalvex->SkemaTalvex().Meta();
    for (const QString& table : StatisticTableNames()) {
        // A missing model is treated like a missing entity and ends in the error that names the
        // table; no partial text is returned.
        const TEntityKW* entity = meta ? meta->GetEntityByName(table) : nullptr;
        if (!entity)
            SchemabankErrorFmt(QStringLiteral("Internal Error: the meta model has no entity %S"), {table});
        // A separate count is run in the database for each table, so the time grows with the
        // number and size of the tables; ShowStatistic sets the hourglass for this.
        const qint64 count = DBObjSQLProvider()->SQLCountAll(*entity, &con);
        // The meta file's labels are mostly plural already; a second "s" would misspell them.
        const QString label = entity->Lbl().endsWith(u's') ? entity->Lbl() : entity->Lbl() + u's';
        // A label "Table" with 12 rows gives "Number of Tables: 12", and a label "Columns" keeps
        // its single s.
        lines << QStringLiteral("Number of ") + label + QStringLiteral(": ") + QString::number(count);
    }
    lines << QString() << TalvexRepoSetting->DefinitionAsText();
    return lines.join(u'\n');
}

void TdmFrmTalvexActions::ShowStatistic()
{
    std::unique_ptr<QWidget> w = CreateForm(QStringLiteral("TfrmRepoStatistic"));
    // The cast is unchecked and relies on the constructor having registered this very class under
    // this name; a factory for another type under the same name would break it.
    auto* dlg = static_cast<TfrmRepoStatistic*>(w.get());
    {
        // The block ends the hourglass before the dialog opens, so the user does not get it over
        // the finished text.
        TWaitCursor wait;
        dlg->Init(RepositoryStatisticText());
    }
    S_ShowModal(*dlg);
}

void TdmFrmTalvexActions::ShowOptions()
{
    std::unique_ptr<QWidget> w = CreateForm(QStringLiteral("TfrmOptions"));
    auto* dlg = static_cast<TfrmOptions*>(w.get());
    if (S_ShowModal(*dlg) != mrOk)
        return;
    // Both answers are fetched before the dialog is destroyed, and it is gone before the messages
    // and the repository manager appear.
    const bool iniChanged = dlg->RepoIniFileChanged();
    const bool languageChanged = dlg->RepoLanguageChanged();
    w.reset();
    if (iniChanged) {
        S_IBox(QStringLiteral("You changed the repository definition file. Please select a new respository."));
        ShowRepositoryManager(true);
    }
    // The windows are counted only now: if the repository manager has already closed them, there
    // is nothing to announce.
    if (languageChanged && frmMain && frmMain->MDIChildCount() > 0) {
        S_WBox(QStringLiteral("You changed the repository language. All open windows will be closed."));
        CloseAllWindows();
    }
}

void TdmFrmTalvexActions::ShowERPExtractLog()
{
    std::unique_ptr<QWidget> w = CreateForm(QStringLiteral("TfrmLogTreeViewer"));
    auto* viewer = static_cast<TfrmLogTreeViewer*>(w.get());
    // If nothing can be shown, the smart pointer frees the viewer, which was never visible.
    if (!viewer->Init(TTreeLogViewerMode::TreeLogViewerMode_ExtractionLog))
        return;
    // Modeless: the window frees itself when it closes.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    w.release()->show();
}

void TdmFrmTalvexActions::ShowComparisonFile()
{
    if (!Hooks.ShowComparisonFile || !TalvexProgSetting)
        return;
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkOpen;
    r.Title = QStringLiteral("Open Comparison File ...");
    r.DefaultExt = QStringLiteral("mta");
    r.NameFilters = S_FileDialogNameFilters(TTalvexProgSetting::OemVersionExecuteName() +
                                            QStringLiteral(" Comparison File (*.mta)|*.mta"));
    r.Directory = TalvexProgSetting->ExpMTACompareFilePath();
    // The dialog accepts only a file that exists, as it is going to be read.
    r.CanAccept = [](const QString& APath) { return QFileInfo::exists(APath); };
    const std::optional<QString> file = S_RunFileDialog(r);
    // A cancelled dialog gives no value; this and an empty name end the call without a message.
    if (file && !file->isEmpty())
        Hooks.ShowComparisonFile(*file);
}

QString TdmFrmTalvexActions::UserGuideFileName()
{
    // Built beside the program; an installed program has it among its shared files.
    const QString name = QStringLiteral("Doc/") + TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral("UserGuide.pdf");
    const QString beside = TalvexExeFolder() + name;
    const QString shared = TalvexExeFolder() + QStringLiteral("../share/talvex/") + name;
    // The shared file is used only if it exists and the one beside the program does not. If both
    // are missing, the path beside the program is returned, and ShowUserGuide names it in its
    // message.
    return !QFileInfo::exists(beside) && QFileInfo::exists(shared) ? QFileInfo(shared).absoluteFilePath() : beside;
}

void TdmFrmTalvexActions::ShowUserGuide()
{
    const QString path = UserGuideFileName();
    // The call gives back an error text, empty on success.
    const QString err = S_ShellExecuteFile(path, QString(), shellVerbOpen);
    if (!err.isEmpty())
        S_EBox(err + QStringLiteral("\r\n") + path);
}

void TdmFrmTalvexActions::ShowAbout()
{
    // Declared first and therefore destroyed last, after the dialog is gone and also on an
    // exception. It removes all override cursors, however many were stacked, so no hourglass is
    // left over.
    struct ResetCursor
    {
        ~ResetCursor()
        {
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        }
    } reset;
    std::unique_ptr<QWidget> w = CreateForm(QStringLiteral("TfrmAboutTalvex"));
    auto* dlg = static_cast<TfrmAboutTalvex*>(w.get());
    dlg->Init();
    S_ShowModal(*dlg);
}

void TdmFrmTalvexActions::ShowExtractWizard()
{
    if (!Hooks.CreateExtractWizard)
        return;
    QString err;
    // A missing dialog means that the wizard cannot start; the hook then supplies the reason shown
    // as a warning.
    std::unique_ptr<QDialog> dlg = Hooks.CreateExtractWizard(err);
    if (dlg)
        S_ShowModal(*dlg);
    else
        S_WBox(err);
}

void TdmFrmTalvexActions::ShowExportDMWizard()
{
    if (!Hooks.CreateExportDMWizard)
        return;
    // Unlike the extract wizard, a missing dialog is passed over without a message.
    if (std::unique_ptr<QDialog> dlg = Hooks.CreateExportDMWizard())
        S_ShowModal(*dlg);
}

void TdmFrmTalvexActions::ShowCompareSubjectAreas()
{
    const QString cls = QStringLiteral("TfrmCompareSubmodels");
    if (QWidget* w = GetFirstFormOfClass(cls)) {
        BringFormToFront(w);
        return;
    }
    std::unique_ptr<QWidget> w = CreateForm(cls);
    // The window frees itself on closing, so the search above finds none afterwards and the next
    // call makes a new one.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w.release()->show();
}

// Fills the menu with the trees that contain the table and returns their number. The fragment ends
// with a bracket that closes the subquery opened in FillTreeFindMenu, so the two must be changed
// together.
int TdmFrmTalvexActions::ExpandTreeFindPopUpMenu(QMenu& APopUpMenuItem, const QString& ATableName,
                                                 const TTreeClickKW& AOnClick)
{
    return FillTreeFindMenu(APopUpMenuItem, QStringLiteral("FROM DD_TREENODE_TABLE WHERE DD_TABLENAME = :P_TABLENAME)"),
                            {{QStringLiteral("P_TABLENAME"), ATableName}}, AOnClick);
}

// Turns a caption, as the tree menus show it, back into an ID. Captions are looked up in the
// current repository language. If several trees share a caption, the order by ID makes the lowest
// one win.
int TdmFrmTalvexActions::TreeIdOfCaption(const QString& ACaption)
{
    // The caption is bound as a parameter: a tree description cannot change the statement.
    if (dmFrmTalvex && dmFrmTalvex->dbRepo().Connected()) {
        TADxQueryKW q;
        q.SetConnection(&dmFrmTalvex->dbRepo());
        q.SetSQL({QStringLiteral("SELECT DD_TREE_ID FROM V_DD_TREE WHERE SHORT_DESC = :P_CAPTION"),
                  QStringLiteral("  AND DD_LANGUAGE_ID = :P_LANGUAGE ORDER BY DD_TREE_ID")});
        q.ParamByName(QStringLiteral("P_CAPTION")).Value = ACaption;
        q.ParamByName(QStringLiteral("P_LANGUAGE")).Value =
            TalvexProgSetting ? TalvexProgSetting->CurrentRepoLanguage_ID : QString();
        q.Open();
        // Only the first row counts. No row, like no connection, leads to the error below, which
        // does not return.
        if (!q.Eof())
            return q.FieldByName(QStringLiteral("DD_TREE_ID")).AsInteger();
    }
    SchemabankError(QStringLiteral("Internal Error: Tree ") + ACaption + QStringLiteral(" cannot be found"));
}

int TdmFrmTalvexActions::ExpandTreeFindPopUpMenuForView(QMenu& APopUpMenuItem, const QString& AViewTypeCode,
                                                        const QString& AViewName, const TTreeClickKW& AOnClick)
{
    return FillTreeFindMenu(
        APopUpMenuItem,
        QStringLiteral("FROM DD_TREENODE_VIEW WHERE DD_VIEWTYPE = :P_VIEWTYPE AND DD_VIEWNAME = :P_VIEWNAME)"),
        {{QStringLiteral("P_VIEWTYPE"), AViewTypeCode}, {QStringLiteral("P_VIEWNAME"), AViewName}}, AOnClick);
}

// Reads the captions first and then rebuilds the menu from them. Without a connection the list
// stays empty, so old entries are still removed, the menu is disabled and the result is 0.
int TdmFrmTalvexActions::FillTreeFindMenu(QMenu& AMenu, const QString& AMemberSQL,
                                          const QList<std::pair<QString, QString>>& AParams,
                                          const TTreeClickKW& AOnClick)
{
    // The names and the language are bound as parameters, so no name can change what the statement does.
    QStringList captions;
    if (dmFrmTalvex && dmFrmTalvex->dbRepo().Connected()) {
        TADxQueryKW q;
        q.SetConnection(&dmFrmTalvex->dbRepo());
        // AMemberSQL completes the subquery with its table, its condition and the closing bracket;
        // the language condition after it then applies to the outer query.
        q.SetSQL({QStringLiteral("SELECT * FROM V_DD_TREE "), QStringLiteral("WHERE DD_TREE_ID IN (SELECT DISTINCT DD_TREE_ID "),
                  AMemberSQL, QStringLiteral("  AND DD_LANGUAGE_ID = :P_LANGUAGE"), QStringLiteral("ORDER BY DD_TREE_ID")});
        // The parameters can be set only after the statement that names them; each pair must match
        // a placeholder in AMemberSQL.
        for (const auto& [name, value] : AParams)
            q.ParamByName(name).Value = value;
        q.ParamByName(QStringLiteral("P_LANGUAGE")).Value =
            TalvexProgSetting ? TalvexProgSetting->CurrentRepoLanguage_ID : QString();
        q.Open();
        for (; !q.Eof(); q.Next())
            captions << q.FieldByName(QStringLiteral("SHORT_DESC")).AsString();
    }
    AMenu.clear();
    for (const QString& caption : captions) {
        QAction* item = AMenu.addAction(caption);
        // The callback and the caption are copied into the connection, because the click comes
        // long after this method and its loop have ended. Errors from the callback are shown and
        // do not reach the event loop.
        QObject::connect(item, &QAction::triggered, &AMenu, [AOnClick, caption] {
            if (AOnClick)
                S_ShowErrors([&] { AOnClick(caption); });
        });
    }
    // The action is the entry a parent menu shows for this menu, so both are disabled together
    // when it has no items.
    AMenu.menuAction()->setEnabled(!captions.isEmpty());
    AMenu.setEnabled(!captions.isEmpty());
    return static_cast<int>(captions.size());
}

// Leaves separators only between visible entries. For separator, A, separator, separator, hidden
// B, the first is hidden because nothing stands before it, the third because it follows another,
// and the second at the end because nothing visible comes after it; only A remains.
void TdmFrmTalvexActions::CleanMenuSeparators(QMenu& AMenu)
{
    QAction* lastVisible = nullptr;
    for (QAction* a : AMenu.actions()) {
        if (a->isSeparator()) {
            // Shown again first, since an earlier call may have hidden it and the entries around
            // it may have changed since.
            a->setVisible(true);
            if (!lastVisible || lastVisible->isSeparator())
                a->setVisible(false);
        }
        if (a->isVisible())
            lastVisible = a;
    }
    // A separator at the end is noticed only after the loop, when no visible entry has followed
    // it.
    if (lastVisible && lastVisible->isSeparator())
        lastVisible->setVisible(false);
}
