#pragma once
// The database explorer: a tool window that lists the tables and views a connection reaches (those of the
// meta model, or all of the database's own) and shows the data of the chosen one, and an SQL page with an
// editor, a history of the statements run, script files, a meta tree to drag names from and a result grid.
//
//     TDBExplorerKW launcher(mainWindow);
//     launcher.Connection = &repositoryConnection;
//     launcher.Schemabank = bank;
//     launcher.ExpertMode = false;
//     launcher.ReadOnlyForm = true;        // the repository is looked at, never changed
//     launcher.ShowMDIChildForm();
//
// A read-only explorer (ReadOnlyForm, or not in expert mode for the SQL page) sends only statements that
// read, with the server itself refusing writes meanwhile where it can, and offers no edit button, no
// "Execute" and no multi-cell edit.
#include "kwDBGrids.h"
#include "kwfFormStandardGrid.h"
#include "kwFormStandardBase.h"

#include "db/DataSetTableModel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class TADxConnectionKW;
class TADxQueryKW;
class TDBEditKW;
class TDBMemoKW;
class TSchemabankTreeKW;
class TfrmDBExplorerKW;
class TMetaSourceKW;

// Asked for every object before it is listed; AAllowAdd starts true.
using TAddNodeToListProcKW = std::function<void(QTreeWidgetItem* ANode, bool& AAllowAdd)>;
// Where an explorer shown as a child window of the main window goes; without one it is a window of its own.
using TDBExplMDIHostKW = std::function<void(QWidget* AForm)>;
TDBExplMDIHostKW S_SetDBExplMDIHost(TDBExplMDIHostKW AHost);

// One listed object: a meta entity, a database object, or both.
class TDBExplEntiNodeInfoKW
{
public:
    explicit TDBExplEntiNodeInfoKW(TMetaKW* AMeta);

    bool IsInMeta() const { return FEntity != nullptr; }
    bool IsView() const;
    QString Name() const;
    QString DisplayName() const;
    TEntityKW* Entity() const { return FEntity; }

    TEntityKW* FEntity = nullptr;
    QString FDBName;
    bool FIsDBView = false;
};

// The launcher: carries the settings and creates the window.
class TDBExplorerKW
{
public:
    explicit TDBExplorerKW(QWidget* AParent = nullptr) : FParent(AParent) {}

    int ShowModal();
    // The window is shown and handed back; it frees itself when closed.
    TfrmDBExplorerKW* ShowNotModal();
    TfrmDBExplorerKW* ShowMDIChildForm();

    TADxConnectionKW* Connection = nullptr;
    TSchemabankKW* Schemabank = nullptr;
    int MaxRecords = 5000;
    bool ExpertMode = true;
    bool ReadOnlyForm = false;
    const TRepAreaTypeKW* ReportArea = nullptr;
    ISecurityFormControllerKW* SecurityArea = nullptr;
    bool ViewDBExplorer = true;
    bool ViewSQLEditor = true;
    TAddNodeToListProcKW OnAddNodeToList;

private:
    std::unique_ptr<TfrmDBExplorerKW> CreateForm();
    QWidget* FParent;
};

// One result grid with its tool bar, status line and detail pane (the non-meta data panel of the browser
// page and the result panel of the SQL page are built alike).
struct TDBExplResultPanelKW
{
    QWidget* Panel = nullptr;
    TDBGridKW* Grid = nullptr;
    db::DataSetTableModel* Model = nullptr;
    QToolBar* ToolBar = nullptr;
    QAction* Edit = nullptr;
    QAction* DetailView = nullptr;
    QAction* Export = nullptr;
    QLabel* NoOfRecords = nullptr;
    QToolButton* ChangeLimit = nullptr;
    QLabel* LimitExceeded = nullptr;
    QWidget* Detail = nullptr;
    QLabel* FieldLabel = nullptr;
    TDBEditKW* DetailEdit = nullptr;
    TDBMemoKW* DetailMemo = nullptr;
};

class TfrmDBExplorerKW : public TFormStandardBaseKW
{
public:
    explicit TfrmDBExplorerKW(QWidget* AParent = nullptr);
    ~TfrmDBExplorerKW() override;

    // Settings, in the order the launcher gives them; then Init.
    void SetViewPages(bool ADBExplorer, bool ASQLEditor);
    void SetExpertMode(bool AValue) { FExpertMode = AValue; }
    void SetReadOnlyForm(bool AValue) { FReadOnlyForm = AValue; }
    void SetConnection(TADxConnectionKW* AValue) { FConnection = AValue; }
    void SetSchemabank(TSchemabankKW* AValue) { FSchemabank = AValue; }
    void SetMaxRecords(int AValue) { FMaxRecords = AValue; }
    TAddNodeToListProcKW OnAddNodeToList;
    // Called for each embedded grid form before it opens its query (options of the host).
    std::function<void(TfrmStandardGridKW& AForm)> OnPrepareEmbeddedForm;
    void Init();

    bool ExpertMode() const { return FExpertMode; }
    bool ReadOnlyForm() const { return FReadOnlyForm; }
    // Only an expert explorer that is not read-only changes data or runs commands.
    bool Writable() const { return FExpertMode && !FReadOnlyForm; }
    TfrmStandardGridKW* EmbeddedForm() const { return FEmbeddedForm.get(); }
    const std::vector<std::unique_ptr<TDBExplEntiNodeInfoKW>>& EntiNodeList() const { return FEntiNodeList; }

    // --- Browser page
    void btnDataBaseTablesClick();
    void FillTree();
    void SetShowLogicalNames(bool AValue);
    // Shows the data of the node (none: hides both data panels).
    void SelectNode(QTreeWidgetItem* ANode);
    static int NodeImage(const TDBExplEntiNodeInfoKW& AInfo);
    TDBExplEntiNodeInfoKW* NodeInfo(const QTreeWidgetItem* ANode) const;

    // --- SQL page
    void btnSQLOpenQueryClick();
    void btnSQLExecuteClick();
    void btnSQLPrevClick();
    void btnSQLNextClick();
    void btnSQLOpenClick();
    void btnSQLSaveClick();
    void AddToSQLHistory(const QString& AText);
    const QStringList& SQLHistory() const { return FSQLHistoryList; }
    int CurSQLHistoryPos() const { return FCurSQLHistoryPos; }

    // --- Both pages
    // Switches a result between read-only and edit mode (not offered on a read-only explorer).
    void ToggleEditMode(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel);
    void ExportData(bool AFromSQLPage);
    TADxQueryKW& QrySQLData() { return *FQrySQLData; }
    TADxQueryKW& QryNonSkemaData() { return *FQryNonSkemaData; }
    const QString& SQLScriptDir() const { return FSQLScriptDir; }
    const QString& DataExportFile() const { return FDataExportFile; }

    QTabWidget* pgcDetails;
    QWidget* tsDBExplorer;
    QWidget* tsSQLEditor;
    QWidget* pnlEntities;
    QToolButton* btnDataBaseTables;
    QToolButton* btnExportData;
    QTreeWidget* tvEntities;
    QMenu* mnuPopEntityList;
    QAction* mnuShowLogicalNames;
    QWidget* pnlDataDetail;
    QWidget* pnlGridForm;
    // Shown until an object is chosen: how to start.
    QLabel* lblStartHint = nullptr;
    QMenu* popStanGridForm;
    QAction* mnuLocateAfterReopen;
    QAction* mnuMultiCellEdit;
    TDBExplResultPanelKW pnlNonSkemaData;
    QPlainTextEdit* mmoSQLEditor = nullptr;
    QToolBar* tbSQL;
    QAction* btnSQLOpen;
    QAction* btnSQLSave;
    QAction* btnSQLOpenQuery;
    QAction* btnSQLExecute;
    QAction* btnSQLPrev;
    QAction* btnSQLNext;
    QLabel* lblSQLScript;
    QLabel* lblSQLExecuted;
    TDBExplResultPanelKW pnlSQLResultGrid;
    TSchemabankTreeKW* tvMeta = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildResultPanel(TDBExplResultPanelKW& APanel, const QString& APrefix, TADxQueryKW& AQuery,
                          TDataSourceKW& ASource);
    void MetaSourceAfterOpen();
    void HideDataPanels();
    void ShowMetaEntity(TDBExplEntiNodeInfoKW& AInfo);
    void ShowNonMetaObject(TDBExplEntiNodeInfoKW& AInfo);
    bool ReleaseEmbeddedForm(QTreeWidgetItem* ANewNode);
    void SortTree();
    void SetSQLHistoryButtons();
    // Opens (or executes) the editor's text as the SQL page's query.
    void RunSQL(bool AExecute);
    // Opens AQuery; on a read-only explorer only a reading statement, with the server refusing writes.
    void OpenChecked(TADxQueryKW& AQuery, bool ACheckText = false);
    void UpdateStatus(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel);
    void UpdateDetail(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel);
    void ChangeLimit(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel);
    void ReadSettings();
    void WriteSettings();

    bool FDBTablesFilled = false;
    bool FViewDBExplorer = true;
    bool FViewSQLEditor = true;
    bool FExpertMode = true;
    bool FReadOnlyForm = false;
    TADxConnectionKW* FConnection = nullptr;
    TSchemabankKW* FSchemabank = nullptr;
    int FMaxRecords = 5000;
    std::unique_ptr<TfrmStandardGridKW> FEmbeddedForm;
    QTreeWidgetItem* FOldSelectedNode = nullptr;
    bool FFormEditMode = false;
    TFormViewModeKW FFormViewMode = TFormViewModeKW::fvmOnlyGrid;
    std::vector<std::unique_ptr<TDBExplEntiNodeInfoKW>> FEntiNodeList;
    QStringList FSQLHistoryList;
    int FCurSQLHistoryPos = -1;
    bool FTreeViewUpdating = false;
    QString FSQLScriptDir;
    QString FDataExportFile;
    std::unique_ptr<TADxQueryKW> FQrySQLData;
    std::unique_ptr<TADxQueryKW> FQryNonSkemaData;
    std::unique_ptr<TDataSourceKW> dsSQLData;
    std::unique_ptr<TDataSourceKW> dsNonSkemaData;
    TMetaSourceKW* MetaSource;
    QPoint FDragStart;
};
