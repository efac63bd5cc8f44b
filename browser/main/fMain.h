#pragma once
// The main window: an MDI frame with the main menu and tool bar of the action module, a status bar with
// the hint panel and the repository, ERP type and language panels, and the edition's start logo centred
// in the MDI area for the first two seconds. Every browse and detail window is one of its MDI children.
#include <QMainWindow>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class TMainMenuKW;
class TdmFrmTalvexActions;

class TfrmMain : public QMainWindow
{
public:
    explicit TfrmMain(TdmFrmTalvexActions& AActions, QWidget* AParent = nullptr);
    ~TfrmMain() override;

    QMdiArea* MDIArea() const { return FMDIArea; }
    QList<QMdiSubWindow*> MDIChildren() const;
    int MDIChildCount() const { return static_cast<int>(MDIChildren().size()); }
    // Adds AWindow as an MDI child (the main window owns it; it is freed when it closes) and shows it.
    QMdiSubWindow* AddMDIChild(QWidget* AWindow);
    // Sizes a child to its content within the work area and keeps it wholly in the area.
    void FitMDIChild(QMdiSubWindow& ASub);
    // Moves a child back into the work area where its frame reaches past it.
    void KeepMDIChildInArea(QMdiSubWindow& ASub);
    // A child whose content came to need more room than it has grows to give it.
    void GrowMDIChildToContent(QMdiSubWindow& ASub);

    // The four status panels: 0 hints, 1 repository, 2 ERP type, 3 language.
    QString StatusPanelText(int AIndex) const;
    void SetStatusPanelText(int AIndex, const QString& AText);
    int StatusPanelWidth(int AIndex) const;
    // What the last command did, in the hint panel. Said at once, no hint covers it until the user's next
    // action (a mouse button or key pressed); after that a hint shown over it gives way to it again.
    void ShowStatusMessage(const QString& AText);
    // What a gesture came to that changed nothing (a drop nowhere it could be taken): said at once over
    // every hint in place of the last command's text, and gone with the user's next action, which leaves the
    // panel to the hints.
    void ShowPassingMessage(const QString& AText);
    // The text the hint panel falls back to: a passing message while it lasts, else the last command's.
    QString StatusMessage() const { return FPassingMessage.isEmpty() ? FStatusMessage : FPassingMessage; }

    // Run once after the window was shown: logo and captions, menu state, the repository of
    // "/Repository=" or the repository manager, hints and the logo timer.
    void FinalStartup();
    void FormResize();
    bool IsDestroying() const { return FDestroying; }
    // Closes the program's windows that have no owner window (those the application owns, such as the ER
    // diagrammer), each through its own close; false when one of them stays open.
    bool CloseApplicationWindows();
    // The whole work area of its screen: a window and the one it opens from it (a table's details and its
    // relationships) open side by side instead of one over the other.
    QSize sizeHint() const override;

    TMainMenuKW* mnuMainTalvex;
    QToolBar* ToolBar1;
    QWidget* panLogo;
    QLabel* imgLogo;
    QTimer* timStartFrm;
    QMenu* mnuFile;
    QMenu* mnuEdit;
    QMenu* mnuView;
    QMenu* mnuOptions;
    QMenu* mnuWindow;
    QMenu* mnuHelp;
    QAction* mnuTalvexOptions;
    QAction* mnuOptionsDBBrowser;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void ShowLogoAndCaptions();
    void FillWindowList();
    void UpdateMDIScrollBars();
    void HoldStatusMessage(bool AHold);

    TdmFrmTalvexActions& FActions;
    QMdiArea* FMDIArea;
    QList<QLabel*> FPanels;
    bool FDestroying = false;
    bool FStarted = false;
    QString FStatusMessage;
    QString FPassingMessage;
    bool FHoldingMessage = false;
};

// The program's main window; set while one exists.
extern TfrmMain* frmMain;
