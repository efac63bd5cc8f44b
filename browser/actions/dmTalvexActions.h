#pragma once
// The action module: the actions behind the main menu and tool bar, and the one place through which the
// browser's windows are created, found again and brought to the front.
//
// Windows register their class once (RegisterFormClass) with a creator; the module creates them through
// CreateAndPlaceForm, which places every new MDI child relative to the window that was active. A window
// that shows one object (a table, a view, a subject area) implements TBrowserWindowKW, so the module can
// find it again instead of opening a second one, and so the object actions of the main menu (Table
// Details, View Details, Table Relationships, Source Data) are enabled and run by the active window.
//
// Windows of higher layers (repository manager, extraction and export wizards, ER diagrammer, database
// explorer, comparison files) are started through hooks that their layer or the program installs; an
// action whose hook is missing is disabled.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QComboBox;
class QDialog;
class QMenu;
class QWidget;
class TdmFrmTalvex;
class TV_DD_TableList;

// The object commands of the main menu that the active browser window runs.
enum class TBrowserCommandKW {
    bcTableDetails,
    bcViewDetails,
    bcTableRelationships,
    bcDrillDown,
    bcApplicationHierarchy,
};

// Mix-in of every browser window that shows an object or runs object commands.
class TBrowserWindowKW
{
public:
    virtual ~TBrowserWindowKW() = default;
    // The object the window shows, compared exactly when a window for it is looked for (table name;
    // view type code + "|" + view name; subject-area id); empty for none.
    virtual QString BrowserObjectKey() const { return {}; }
    // Whether the command is available while this window is active (enables its action).
    virtual bool CanRunBrowserCommand(TBrowserCommandKW) const { return false; }
    // Runs the command; answers false when the window does not handle it.
    virtual bool RunBrowserCommand(TBrowserCommandKW) { return false; }
};

// How a registered window class is shown.
enum class TFormKindKW { fkMDIChild, fkModeless, fkModal };

struct TFormClassKW
{
    std::function<std::unique_ptr<QWidget>()> Create;
    TFormKindKW Kind = TFormKindKW::fkMDIChild;
    // Placed beside the previous window instead of cascading (subject areas, table relationships).
    bool SideBySide = false;
};

// The hooks of windows the browser starts but other layers build. Each is empty until installed.
struct TBrowserHooksKW
{
    // The repository manager, created (not yet shown); nullptr when its creation already ended with
    // Abort (an unusable definition file and no other chosen).
    std::function<std::unique_ptr<QDialog>()> CreateRepositoryManager;
    // The extraction wizard prepared for the current repository, or nullptr with the reason in AError.
    std::function<std::unique_ptr<QDialog>(QString& AError)> CreateExtractWizard;
    std::function<std::unique_ptr<QDialog>()> CreateExportDMWizard;
    // Opens a new, empty ER diagrammer window (the hook owns and shows it).
    std::function<void()> OpenERDiagrammer;
    // Runs after a repository was opened, by name at start or from the repository manager (the program
    // fills an empty Demo repository).
    std::function<void()> RepositoryOpened;
    // Shows the comparison file (a meta file) read-only and modally.
    std::function<void(const QString& AFileName)> ShowComparisonFile;
    // Shows the database explorer over the repository connection as an MDI child.
    std::function<void()> ShowDBBrowser;
    // Creates the window of a table (or view) that is not open yet: reads the object, shows its
    // not-found error and answers nullptr, or answers the new window (already an MDI child and shown).
    std::function<QWidget*(const QString& ATableName)> NewTableDetail;
    std::function<QWidget*(const QString& AViewTypeCode, const QString& AViewName)> NewViewDetail;
    // Selects the field with that caption in a table details window.
    std::function<void(QWidget* AWindow, const QString& AFieldName)> SelectTableDetailField;
    // Model overview searches: 0 none, 1 tables using the domain, 2 tables using the data element,
    // 3 the domain itself (searched), 4 the domain itself (shown).
    std::function<void(QWidget* AOverview, int ASearchKind, const QString& AName)> SearchOnFormSelect;
    // Windows of one table (source data, SQL scripts, property export): prepares AWindow for the table;
    // false with the reason in AError when it cannot be shown.
    std::function<bool(QWidget* AWindow, const QString& ATableName, const QString& ASQLTableName,
                       const QString& ATableTypeCode, QString& AError)>
        InitTableWindow;
    // Selects the table (AViewTypeCode empty) or the view in the tree ATreeID (-1: the first tree) of an
    // application hierarchy window.
    std::function<void(QWidget* AWindow, int ATreeID, const QString& AViewTypeCode, const QString& AName)>
        SelectInERPHierarchy;
    std::function<void(QWidget* AWindow, int ASubjectAreaID)> InitSubjectAreaExpand;
    // Windows that take an initialisation after their creation.
    std::function<void(QWidget* AWindow, const QString& ATableName)> InitTableRelationships;
    std::function<void(QWidget* AWindow, int ASubjectAreaID)> InitSubjectAreas;
    // The open subject-areas window (found with GetFirstFormOfClass("TfrmSubjectAreas")) as other windows
    // use it: the name of its selected subject area, and adding tables to that subject area.
    std::function<QString(QWidget* AWindow)> SubjectAreaDesc;
    std::function<void(QWidget* AWindow, const TV_DD_TableList& ATables)> AddAllTablesFromEntityObjList;
};

class TdmFrmTalvexActions : public QObject
{
public:
    // The modal result of a dialog that asks the program to end.
    static constexpr int ResultAbort = 3;

    explicit TdmFrmTalvexActions(QObject* AParent = nullptr);
    ~TdmFrmTalvexActions() override;

    // File
    QAction* actFile_RepositoryManager;
    QAction* actFile_ExtractWizard;
    QAction* actFile_ExportDMWizard;
    QAction* actFile_Exit;
    // Edit
    QAction* actEdit_SubjectAreas;
    // View
    QAction* actView_ModelOverview;
    QAction* actView_ApplicationHierarchy;
    QAction* actView_TableDetails;
    QAction* actView_ViewDetails;
    QAction* actView_TableRelationships;
    QAction* actView_DrillDown;
    QAction* actView_ShowStatistic;
    // Tools
    QAction* actTools_Options;
    QAction* actTools_CompareSubjectAreas;
    QAction* actTools_ShowERPExtractLog;
    QAction* actTools_ShowComparisonFile;
    QAction* actTools_OpenERDiagrammer;
    QAction* actTools_DBBrowser;
    // Window
    QAction* actWindow_Cascade;
    QAction* actWindow_TileHorizontal;
    QAction* actWindow_TileVertical;
    QAction* actWindow_MinimizeAll;
    QAction* actWindow_CloseAll;
    // Help
    QAction* actHelp_UserGuide;
    QAction* actHelp_About;

    // Every action in the order of the list.
    QList<QAction*> Actions() const { return FActions; }

    TBrowserHooksKW Hooks;
    // Registers (or replaces) a window class under its class name ("TfrmSelect", "TfrmTableDetail", ...).
    // The created widget's objectName is set to the class name without its leading "T".
    void RegisterFormClass(const QString& AClassName, TFormClassKW AClass);
    bool FormClassRegistered(const QString& AClassName) const;

    // Creates a window of a registered class: an MDI child is added to the main window (owned by it,
    // freed on close), placed and returned shown; other kinds are returned to the caller, who shows and
    // frees them. Raises for a class that is not registered.
    QWidget* CreateAndPlaceMDIChild(const QString& AClassName);
    // An MDI child whose content arrived after it opened (rows with their columns) takes the room the
    // content asks for, within the work area.
    void FitMDIChildToContent(QWidget* AForm) const;
    std::unique_ptr<QWidget> CreateForm(const QString& AClassName);

    // The most recently active open window of the class (by class name), nullptr when none.
    QWidget* GetFirstFormOfClass(const QString& AClassName) const;
    // The first open window of the class that shows AKey.
    QWidget* FindFormOfClassWithKey(const QString& AClassName, const QString& AKey) const;
    void BringFormToFront(QWidget* AForm) const;

    void UpdateFMainMenuItems(QObject* ASender = nullptr);
    // While an action of the Repository Manager has another repository connected, the status bar goes on
    // telling the repository the browser shows (its name, type, language and what was done in it).
    void SetRepositoryStatusHeld(bool AHeld) { FRepositoryStatusHeld = AHeld; }
    bool RepositoryStatusHeld() const { return FRepositoryStatusHeld; }
    void CloseRepositoryDB();
    // The MDI windows and the program's own modeless windows over the repository (the database explorer,
    // the comparison of subject areas): what they show was read from the repository that is left (or that
    // the repository manager changes).
    void CloseRepositoryWindows();
    void OpenRepository(const QString& ARepoName);
    void ShowRepositoryManager(bool ACloseRepoDB);
    bool ShowConnectionDefNameDialog(QString& AConnectionDefName);
    void SetNewConnectionDef(QComboBox* AcbDBAlias);

    // Window openers.
    void TableDetailsShow(const QString& ATableName, const QString& AFieldName = QString());
    void ViewDetailsShow(const QString& AViewTypeCode, const QString& AViewName);
    void TableRelationShow(const QString& ATableName);
    void TableRelationShowSyncIfExist(const QString& ATableName);
    void ShowFormSubjectAreas();
    void ERPHierarchyShow();
    void ERPHierarchyShowByTableName(int ATreeID, const QString& ATableName);
    void ERPHierarchyShowByViewName(int ATreeID, const QString& AViewTypeCode, const QString& AViewName);
    void SubjectAreaExpandShow(int ADD_SubjectAreaID);
    void ERPSourceDataShow(const QString& ATableName, const QString& ASQLTableName, const QString& ATableTypeCode);
    void CreateSQLScriptsForTableShow(const QString& ATableName, const QString& ASQLTableName,
                                      const QString& ATableTypeCode);
    void TablePropExportForTableShow(const QString& ATableName, const QString& ASQLTableName,
                                     const QString& ATableTypeCode);
    void SearchTblsWithDomainOnFormSelect(const QString& ADomainName);
    void SearchTblsWithDataElementOnFormSelect(const QString& ADataElementName);
    void SearchDomainOnFormSelect(const QString& ADomainName);
    void ShowDomainOnFormSelect(const QString& ADomainName);

    // Whether a dialog asked the program to end (the quit is queued for the message loop, which may not
    // run yet at start).
    bool TerminateRequested() const { return FTerminateRequested; }

    // The statistics text of the open repository.
    QString RepositoryStatisticText() const;
    // The repository tables the statistics count, in their order.
    static const QStringList& StatisticTableNames();
    // The user guide beside the executable.
    static QString UserGuideFileName();

    // Fills the find-in-tree sub-menu: one item per application hierarchy tree (in the current repository
    // language, by tree id) that holds the table, or the view (view type code and name), captioned with the
    // tree's short description and running AOnClick with it; the sub-menu is enabled only when a tree was
    // found. Answers the number of trees.
    using TTreeClickKW = std::function<void(const QString& ATreeCaption)>;
    int ExpandTreeFindPopUpMenu(QMenu& APopUpMenuItem, const QString& ATableName, const TTreeClickKW& AOnClick);
    // The id of the tree with that caption in the current repository language; raises "Internal Error:
    // Tree <caption> cannot be found" when there is none (renamed or removed since the menu was built).
    static int TreeIdOfCaption(const QString& ACaption);
    int ExpandTreeFindPopUpMenuForView(QMenu& APopUpMenuItem, const QString& AViewTypeCode, const QString& AViewName,
                                       const TTreeClickKW& AOnClick);

    // Hides superfluous separators of a popup menu.
    static void CleanMenuSeparators(QMenu& AMenu);

    // Where a new MDI child goes (coordinates of the MDI area). APrevious: the geometry of the window that
    // was active, none when the main window itself was. AMainSize: outer size of the main window;
    // AClientHeight - AToolsHeight: the height the cascade may use.
    static QPoint PlaceNewForm(const QRect& AForm, bool AFormSideBySide, const QRect* APrevious,
                               bool APreviousSideBySide, QSize AMainSize, int AClientHeight, int AToolsHeight);

private:
    QAction* NewAction(const QString& AName, const QString& ACaption, const QString& AHint, const QString& AIcon);
    void CreateActions();
    void RunBrowserCommand(TBrowserCommandKW ACommand);
    void SearchOnFormSelect(int AKind, const QString& AName);
    void ShowStatistic();
    void ShowOptions();
    void ShowERPExtractLog();
    void ShowComparisonFile();
    void ShowUserGuide();
    void ShowAbout();
    void ShowExtractWizard();
    void ShowExportDMWizard();
    void ShowCompareSubjectAreas();
    void CloseAllWindows();
    void TileWindows(bool AHorizontal);
    bool IsSideBySideClass(const QWidget* AWindow) const;
    QString ClassNameOf(const QWidget* AWindow) const;

    void TerminateApplication();
    // A new window of a registered class for one table: MDI children are placed and shown, other kinds
    // shown modeless; nullptr (the window freed) when its preparation failed, with the reason in AError.
    QWidget* NewTableWindow(const QString& AClassName, const QString& ATableName, const QString& ASQLTableName,
                            const QString& ATableTypeCode, QString& AError);
    void CloseFirstFormOfClass(const QString& AClassName);
    int FillTreeFindMenu(QMenu& AMenu, const QString& AMemberSQL, const QList<std::pair<QString, QString>>& AParams,
                         const TTreeClickKW& AOnClick);

    QList<QAction*> FActions;
    bool FTerminateRequested = false;
    std::map<QString, TFormClassKW> FFormClasses;
    bool FInTableDetailsShowStartup = false;
    // The repository (its definition's section, empty when none is open) that the status bar showed last:
    // what was done in one repository is not told under the name of the next.
    QString FStatusRepository;
    bool FRepositoryStatusHeld = false;
};

// The program's action module; set while one exists.
extern TdmFrmTalvexActions* dmFrmTalvexActions;
