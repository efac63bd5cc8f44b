#include "fMain.h"

#include "actions/dmTalvexActions.h"
#include "application/kwApplUtils.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "fLogo.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "stdcontrols/kwStdCtrButtons.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

TfrmMain* frmMain = nullptr;

namespace {

// A menu item with a caption of its own that runs, and follows the state of, an action of the module.
QAction* MenuItemFor(QAction* AAction, const QString& AName, QObject* AParent)
{
    auto* item = new QAction(AAction->icon(), AAction->text(), AParent);
    item->setObjectName(AName);
    item->setStatusTip(AAction->statusTip());
    item->setEnabled(AAction->isEnabled());
    QObject::connect(item, &QAction::triggered, AAction, &QAction::trigger);
    QObject::connect(AAction, &QAction::changed, item, [item, AAction] {
        item->setEnabled(AAction->isEnabled());
        item->setVisible(AAction->isVisible());
    });
    return item;
}

} // namespace

TfrmMain::TfrmMain(TdmFrmTalvexActions& AActions, QWidget* AParent) : QMainWindow(AParent), FActions(AActions)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Talvex Data Model Browser"));
    frmMain = this;

    FMDIArea = new QMdiArea(this);
    FMDIArea->setObjectName(QStringLiteral("MDIClient"));
    FMDIArea->setBackground(QColor(155, 192, 234));
    FMDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(FMDIArea);
    connect(FMDIArea, &QMdiArea::subWindowActivated, this, [this] {
        if (!FDestroying)
            FActions.UpdateFMainMenuItems(this);
    });

    panLogo = new QWidget(FMDIArea->viewport());
    panLogo->setObjectName(QStringLiteral("panLogo"));
    auto* logoLayout = new QVBoxLayout(panLogo);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    imgLogo = new QLabel(panLogo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    logoLayout->addWidget(imgLogo);
    panLogo->hide();

    CreateMenu();
    CreateToolBar();
    CreateStatusBar();

    timStartFrm = new QTimer(this);
    timStartFrm->setObjectName(QStringLiteral("timStartFrm"));
    timStartFrm->setSingleShot(true);
    connect(timStartFrm, &QTimer::timeout, this, [this] {
        panLogo->hide();
        timStartFrm->stop();
    });
    resize(1004, 726);
}

TfrmMain::~TfrmMain()
{
    // No menu update may run while the windows are destroyed.
    FDestroying = true;
    disconnect(qApp, nullptr, this, nullptr);
    HoldStatusMessage(false);
    if (frmMain == this)
        frmMain = nullptr;
    // Also the windows closed but not yet freed (a window whose preparation failed): freed later by the
    // area, they would tell this half-destroyed window about it.
    for (QMdiSubWindow* sub : FMDIArea->findChildren<QMdiSubWindow*>())
        delete sub;
}

void TfrmMain::CreateMenu()
{
    mnuMainTalvex = new TMainMenuKW(this);
    mnuMainTalvex->setObjectName(QStringLiteral("mnuMainTalvex"));
    setMenuBar(mnuMainTalvex);
    auto top = [this](const QString& AName, const QString& ACaption, const QString& AHint) {
        QMenu* m = mnuMainTalvex->addMenu(ACaption);
        m->setObjectName(AName);
        m->menuAction()->setObjectName(AName);
        m->menuAction()->setStatusTip(AHint);
        m->setToolTipsVisible(true);
        return m;
    };
    TdmFrmTalvexActions& a = FActions;
    mnuFile = top(QStringLiteral("mnuFile"), QStringLiteral("&File"),
                  QStringLiteral("File related commands such as Open Selection, Exporting or Printing"));
    mnuFile->addAction(a.actFile_RepositoryManager);
    mnuFile->addSeparator();
    mnuFile->addAction(a.actFile_ExtractWizard);
    mnuFile->addSeparator();
    mnuFile->addAction(a.actFile_ExportDMWizard);
    mnuFile->addSeparator();
    mnuFile->addAction(a.actFile_Exit);

    mnuEdit = top(QStringLiteral("mnuEdit"), QStringLiteral("Edit"),
                  QStringLiteral("Edit related commands such as SubModel type definitions"));
    mnuEdit->addAction(a.actEdit_SubjectAreas);

    mnuView = top(QStringLiteral("mnuView"), QStringLiteral("&View"),
                  QStringLiteral("View related commands such as Table Info, Table Relationships"));
    mnuView->addAction(a.actView_ModelOverview);
    mnuView->addSeparator();
    mnuView->addAction(a.actView_ApplicationHierarchy);
    mnuView->addSeparator();
    mnuView->addAction(a.actView_TableDetails);
    mnuView->addAction(a.actView_TableRelationships);
    mnuView->addAction(a.actView_ViewDetails);
    mnuView->addSeparator();
    mnuView->addAction(a.actView_DrillDown);
    mnuView->addAction(a.actView_ShowStatistic);

    mnuOptions = top(QStringLiteral("mnuOptions"), QStringLiteral("&Tools"),
                     QStringLiteral("Change Repository Language, Extract options and DB-Login parameters"));
    mnuTalvexOptions = MenuItemFor(a.actTools_Options, QStringLiteral("mnuTalvexOptions"), this);
    mnuOptions->addAction(mnuTalvexOptions);
    mnuOptions->addSeparator();
    mnuOptions->addAction(a.actTools_CompareSubjectAreas);
    mnuOptions->addSeparator();
    mnuOptions->addAction(a.actTools_ShowERPExtractLog);
    mnuOptions->addAction(a.actTools_ShowComparisonFile);
    mnuOptions->addAction(a.actTools_OpenERDiagrammer);
    mnuOptions->addSeparator();
    mnuOptionsDBBrowser = MenuItemFor(a.actTools_DBBrowser, QStringLiteral("mnuOptionsDBBrowser"), this);
    mnuOptions->addAction(mnuOptionsDBBrowser);

    mnuWindow = top(QStringLiteral("mnuWindow"), QStringLiteral("&Window"),
                    QStringLiteral("Window related commands such as tile and cascade"));
    connect(mnuWindow, &QMenu::aboutToShow, this, [this] { FillWindowList(); });
    FillWindowList();

    mnuHelp = top(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), QStringLiteral("Help related commands"));
    mnuHelp->addAction(a.actHelp_UserGuide);
    mnuHelp->addSeparator();
    mnuHelp->addAction(a.actHelp_About);
}

void TfrmMain::FillWindowList()
{
    // The window menu's own items, then the list of the open MDI children (as the platform appends it).
    mnuWindow->clear();
    mnuWindow->addAction(FActions.actWindow_Cascade);
    mnuWindow->addAction(FActions.actWindow_TileHorizontal);
    mnuWindow->addAction(FActions.actWindow_TileVertical);
    mnuWindow->addAction(FActions.actWindow_MinimizeAll);
    mnuWindow->addAction(FActions.actWindow_CloseAll);
    const QList<QMdiSubWindow*> subs = MDIChildren();
    if (subs.isEmpty())
        return;
    mnuWindow->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        QAction* item = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        item->setCheckable(true);
        item->setChecked(sub == FMDIArea->activeSubWindow());
        connect(item, &QAction::triggered, this, [this, sub] {
            if (sub->isMinimized())
                sub->showNormal();
            FMDIArea->setActiveSubWindow(sub);
        });
    }
}

void TfrmMain::CreateToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setMovable(false);
    TdmFrmTalvexActions& a = FActions;
    ToolBar1->addAction(a.actFile_RepositoryManager);
    if (auto* btn = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a.actFile_RepositoryManager))) {
        btn->setObjectName(QStringLiteral("btnRepository"));
        auto* drop = new QMenu(btn);
        drop->addAction(a.actFile_RepositoryManager);
        btn->setMenu(drop);
        btn->setPopupMode(QToolButton::MenuButtonPopup);
    }
    ToolBar1->addSeparator();
    ToolBar1->addAction(a.actView_ModelOverview);
    ToolBar1->addAction(a.actView_ApplicationHierarchy);
    ToolBar1->addSeparator();
    ToolBar1->addAction(a.actEdit_SubjectAreas);
    ToolBar1->addSeparator();
    ToolBar1->addAction(a.actFile_ExportDMWizard);
    ToolBar1->addSeparator();
    ToolBar1->addAction(a.actView_TableDetails);
    ToolBar1->addAction(a.actView_TableRelationships);
    ToolBar1->addAction(a.actView_ViewDetails);
    ToolBar1->addSeparator();
    ToolBar1->addAction(a.actView_DrillDown);
    const QList<std::pair<QAction*, const char*>> names{{a.actView_ModelOverview, "btnTableSelect"},
                                                         {a.actView_ApplicationHierarchy, "btnERPHierarchySelect"},
                                                         {a.actEdit_SubjectAreas, "btnSubjectAeras"},
                                                         {a.actFile_ExportDMWizard, "btnExport"},
                                                         {a.actView_TableDetails, "btnTableInfo"},
                                                         {a.actView_TableRelationships, "btnRelations"},
                                                         {a.actView_ViewDetails, "btnViewInfo"},
                                                         {a.actView_DrillDown, "btnERPSourceDataView"}};
    for (const auto& [action, name] : names)
        if (QWidget* w = ToolBar1->widgetForAction(action))
            w->setObjectName(QString::fromLatin1(name));
}

void TfrmMain::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("stbStatusBar"));
    bar->setToolTip(FActions.actHelp_About->statusTip());
    const QStringList texts{QStringLiteral("Loading ..."), QStringLiteral("Repository: "), QStringLiteral("Typ: SAP"),
                            QStringLiteral("Language: E")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setObjectName(QStringLiteral("stbPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        bar->addWidget(panel, i == 0 ? 1 : 0);
        FPanels << panel;
    }
    // A click on the status bar opens the about box.
    bar->installEventFilter(this);
    for (QLabel* panel : FPanels)
        panel->installEventFilter(this);
}

bool TfrmMain::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const auto isPanel = [this, AWatched] {
        return std::any_of(FPanels.cbegin(), FPanels.cend(), [AWatched](const QLabel* p) { return p == AWatched; });
    };
    if (FHoldingMessage && (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::KeyPress)) {
        HoldStatusMessage(false);
        FPassingMessage.clear();
        if (!FDestroying)
            SetStatusPanelText(0, FStatusMessage);
    }
    if (AEvent->type() == QEvent::WindowStateChange && qobject_cast<QMdiSubWindow*>(AWatched))
        UpdateMDIScrollBars();
    if (AEvent->type() == QEvent::LayoutRequest)
        if (auto* content = qobject_cast<QWidget*>(AWatched))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(content->parentWidget()); sub && sub->widget() == content)
                GrowMDIChildToContent(*sub);
    if (AEvent->type() == QEvent::MouseButtonRelease && (AWatched == statusBar() || isPanel())) {
        FActions.actHelp_About->trigger();
        return true;
    }
    return QMainWindow::eventFilter(AWatched, AEvent);
}

bool TfrmMain::event(QEvent* e)
{
    // Hints go to the first status panel; the other panels stay.
    if (e->type() == QEvent::StatusTip) {
        if (!FDestroying) {
            const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
            SetStatusPanelText(0, tip.isEmpty() || FHoldingMessage ? StatusMessage() : tip);
        }
        return true;
    }
    return QMainWindow::event(e);
}

QList<QMdiSubWindow*> TfrmMain::MDIChildren() const { return FMDIArea->subWindowList(QMdiArea::CreationOrder); }

QMdiSubWindow* TfrmMain::AddMDIChild(QWidget* AWindow)
{
    QMdiSubWindow* sub = FMDIArea->addSubWindow(AWindow);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Content that comes to need more room than its frame gives (a bar that shows another label) grows
    // the frame, instead of cutting its buttons.
    AWindow->installEventFilter(this);
    AWindow->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(this);
    // A window that closes itself (its Close or Cancel button, a failed start) takes its frame along,
    // instead of leaving an empty frame in the work area and the Window menu. Closing the frame closes
    // the window first; the frame gone by then drops the call.
    connect(AWindow, &QObject::destroyed, sub, [sub] { QTimer::singleShot(0, sub, &QWidget::close); });
    connect(sub, &QObject::destroyed, this, [this] {
        if (!FDestroying)
            QTimer::singleShot(0, this, [this] {
                UpdateMDIScrollBars();
                FActions.UpdateFMainMenuItems(this);
            });
    });
    FitMDIChild(*sub);
    sub->show();
    FActions.UpdateFMainMenuItems(this);
    return sub;
}

void TfrmMain::FitMDIChild(QMdiSubWindow& ASub)
{
    // The content's size, bounded to the work area: no frame edge, button or status line of a child opens
    // out of sight. A maximised child is laid out by the area.
    if (ASub.isMaximized())
        return;
    const QSize area = FMDIArea->viewport()->size();
    if (QWidget* content = ASub.widget()) {
        // The frame's own share, as the sub-window adds it around its content.
        const QSize frame = (ASub.sizeHint() - content->sizeHint()).expandedTo(QSize(0, 0));
        ASub.resize(S_OpeningSize(*content, area - frame) + frame);
    } else {
        ASub.resize(S_OpeningSize(ASub, area));
    }
    KeepMDIChildInArea(ASub);
}

void TfrmMain::GrowMDIChildToContent(QMdiSubWindow& ASub)
{
    QWidget* content = ASub.widget();
    if (!content || ASub.isMaximized() || ASub.isMinimized())
        return;
    // Within the work area, as at the opening: nothing grows out of sight.
    const QSize room = (FMDIArea->viewport()->size() - ASub.size()).expandedTo(QSize(0, 0));
    const QSize missing = (content->minimumSizeHint().expandedTo(content->minimumSize()) - content->size())
                              .expandedTo(QSize(0, 0))
                              .boundedTo(room);
    if (missing.width() > 0 || missing.height() > 0) {
        ASub.resize(ASub.size() + missing);
        KeepMDIChildInArea(ASub);
    }
}

void TfrmMain::KeepMDIChildInArea(QMdiSubWindow& ASub)
{
    if (ASub.isMaximized())
        return;
    const QSize area = FMDIArea->viewport()->size();
    QRect r = ASub.geometry();
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, area.width() - r.width())));
    r.moveTop(std::clamp(r.top(), 0, std::max(0, area.height() - r.height())));
    ASub.move(r.topLeft());
}

void TfrmMain::UpdateMDIScrollBars()
{
    // A maximised child fills the work area, so scroll bars have nothing to scroll. Left "as needed", they
    // appear and vanish as the maximised children lay themselves out in the viewport they narrow, and two
    // maximised windows with minimum sizes resize each other without end.
    const QList<QMdiSubWindow*> subs = FMDIArea->subWindowList();
    const bool maximised = std::any_of(subs.cbegin(), subs.cend(), [](const QMdiSubWindow* w) { return w->isMaximized(); });
    const Qt::ScrollBarPolicy policy = maximised ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    FMDIArea->setHorizontalScrollBarPolicy(policy);
    FMDIArea->setVerticalScrollBarPolicy(policy);
}

QString TfrmMain::StatusPanelText(int AIndex) const { return FPanels.value(AIndex) ? FPanels[AIndex]->text() : QString(); }

void TfrmMain::SetStatusPanelText(int AIndex, const QString& AText)
{
    if (QLabel* p = FPanels.value(AIndex))
        p->setText(AText);
}

void TfrmMain::ShowStatusMessage(const QString& AText)
{
    FStatusMessage = AText;
    FPassingMessage.clear();
    SetStatusPanelText(0, AText);
    HoldStatusMessage(!AText.isEmpty());
}

void TfrmMain::ShowPassingMessage(const QString& AText)
{
    // What the last command did was said before this gesture: told again once it passes, it would read as
    // what the gesture did.
    FStatusMessage.clear();
    FPassingMessage = AText;
    SetStatusPanelText(0, StatusMessage());
    HoldStatusMessage(!AText.isEmpty());
}

// The pointer comes back into the window when a drag ends, and the window's own hint or a button's
// would replace at once what the drop just said: until the next action the panel keeps it.
void TfrmMain::HoldStatusMessage(bool AHold)
{
    if (AHold == FHoldingMessage)
        return;
    FHoldingMessage = AHold;
    if (AHold)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

int TfrmMain::StatusPanelWidth(int AIndex) const
{
    return FPanels.value(AIndex) ? FPanels[AIndex]->width() : 0;
}

void TfrmMain::FinalStartup()
{
    ShowLogoAndCaptions();
    FActions.UpdateFMainMenuItems();
    FormResize();
    if (S_StartParamExist(QStringLiteral("/Repository")))
        FActions.OpenRepository(S_StartParamValue(QStringLiteral("/Repository")));
    else
        FActions.ShowRepositoryManager(true);
    FStarted = true;
    // Every change of the active window refreshes the action states.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (!FDestroying)
            FActions.UpdateFMainMenuItems(this);
    });
    FActions.UpdateFMainMenuItems();
    timStartFrm->setInterval(2000);
    timStartFrm->start();
}

void TfrmMain::ShowLogoAndCaptions()
{
    {
        std::unique_ptr<TfrmLogoBaseKW> logo = CreateLogoFormOfEdition(TTalvexProgSetting::OemVersion());
        setStatusTip(TTalvexProgSetting::OemVersionNameLong());
        const QPixmap pm = logo->imgLogo->pixmap();
        imgLogo->setPixmap(pm);
        imgLogo->show();
        panLogo->resize(pm.size());
        panLogo->show();
    }
    FormResize();
    setWindowTitle(TTalvexProgSetting::ApplicationCaption());
    mnuTalvexOptions->setText(TTalvexProgSetting::OemVersionNameShort() + QStringLiteral(" &Options"));
    mnuOptionsDBBrowser->setText(TTalvexProgSetting::OemVersionNameShort() + QStringLiteral(" DB-Browser"));
}

void TfrmMain::FormResize()
{
    if (!panLogo->isHidden()) {
        const int dh = height() - panLogo->height();
        const int dw = width() - panLogo->width();
        // Centred in the MDI area, a little above the middle.
        const QSize vp = FMDIArea->viewport()->size();
        panLogo->move((vp.width() - panLogo->width()) / 2, (vp.height() - panLogo->height()) / 2 - 20);
        // Once hidden for lack of room or for a child window, the logo stays hidden.
        panLogo->setVisible(dh > 100 && dw > 80 && MDIChildCount() == 0);
        panLogo->update();
    }
    const int extra[] = {0, 30, 25, 25};
    for (int i = 1; i < FPanels.size(); ++i) {
        QLabel* p = FPanels[i];
        const int w = p->text().isEmpty() ? 0 : p->fontMetrics().horizontalAdvance(p->text()) + extra[i];
        p->setFixedWidth(w);
        p->setVisible(w > 0);
    }
}

QSize TfrmMain::sizeHint() const
{
    const QSize area = S_WindowArea(*this).size();
    return area.isValid() ? area : QMainWindow::sizeHint();
}

void TfrmMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

bool TfrmMain::CloseApplicationWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != this && !w->parentWidget() && w->isVisible() &&
            (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
            windows << w;
    }
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible() && !w->close())
            return false;
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    bool canClose = true;
    if (TalvexProgSetting && TalvexProgSetting->GUI_QuestionBeforeClose)
        canClose = S_DBoxYesNo(QStringLiteral("Do you want to leave ") + TTalvexProgSetting::OemVersionNameShort() +
                               QStringLiteral("?")) == mrYes;
    // The windows the program owns beside this one (the ER diagrammer) go with it, each asked as its own
    // close would ask; one that stays (its question cancelled) keeps the program running.
    if (!canClose || !CloseApplicationWindows()) {
        e->ignore();
        return;
    }
    if (TalvexProgSetting) {
        // The section of the repository opened last, so the next start can offer it again.
        if (TalvexRepoSetting && !TalvexRepoSetting->IniFileSectionName.isEmpty())
            TalvexProgSetting->LastRepoSettingIniFileSectionName = TalvexRepoSetting->IniFileSectionName;
        S_ShowErrors([] { TalvexProgSetting->WriteToReg_Options_Pref_LastRepoSettingIniFileSectionName(); });
    }
    e->accept();
}
