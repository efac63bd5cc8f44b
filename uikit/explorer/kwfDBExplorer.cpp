/*
 * Builds and runs the database explorer window: one page lists tables and views and shows the rows
 * of the chosen one, the other runs typed SQL. A chosen node leads either to an embedded grid
 * form, for entities the meta model knows, or to a plain "select *" in a result panel. Both result
 * panels share the same building, status, detail and edit-mode code, each with its own query.
 * Writable() decides in many places whether data may change, and queries the window owns are
 * opened through OpenChecked, which adds the read-only checks. The setters must run before Init,
 * which applies them and fills the trees.
 */
#include "kwfDBExplorer.h"

#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "application/kwApplFormBase.h"
#include "kwDBCtr.h"
#include "kwDBExplSQL.h"
#include "application/kwDialogUtils.h"
#include "utils/kwError.h"
#include "export/kwExportDataSet.h"
#include "application/kwLook.h"
#include "metawindows/kwMetCtr.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

const QString kSettingsSection = QStringLiteral("S_DBExplorerSettings");
// Pairs of caption and pattern separated by "|"; S_FileDialogNameFilters turns them into the
// dialog's own form.
const QString kScriptFilter = QStringLiteral("SQL-Scripts (*.SQL)|*.SQL|All Files (*.*)|*.*");

TDBExplMDIHostKW& MDIHost()
{
    // Created on first use, so a host can be set from other static initialisation without
    // depending on its order. It starts empty, which ShowMDIChildForm takes as "no MDI host".
    static TDBExplMDIHostKW host;
    return host;
}

// The grid form the explorer embeds: on a read-only explorer it never enters edit mode, whoever asks.
class TDBExplGridFormKW : public TfrmStandardGridKW
{
public:
    using TfrmStandardGridKW::TfrmStandardGridKW;
    // Set right after construction, before the form is initialised, so that no later step can slip
    // into edit mode.
    bool Locked = false;

protected:
    // Refuses a switch into edit mode while locked, and passes the base class a request without
    // editing, so the base does not prepare for a mode that will not come. Leaving edit mode goes
    // through unchanged.
    void DoBeforeEditModeChange(bool AEdit, bool& AAllow) override
    {
        if (AEdit && Locked)
            AAllow = false;
        TfrmStandardGridKW::DoBeforeEditModeChange(AEdit && !Locked, AAllow);
    }
};

// Switches the fill handle of the embedded form's grid, its dataset's controls disabled meanwhile.
void SetMultiCellEdit(TDBGridKW& AGrid, bool AOn)
{
    // Stays empty for a grid without a dataset. Otherwise the guard lives to the end of the
    // function and so covers the option change below.
    std::optional<db::DisableControlsGuard> off;
    if (db::DataSet* ds = AGrid.DataSet())
        off.emplace(*ds);
    const TOptDBGridKWSet opt{TOptDBGridKW::ogMultiCellEdit};
    // Adds or removes this one option and leaves the grid's other options as they are.
    AGrid.SetOptionsKW(AOn ? AGrid.OptionsKW() | opt : AGrid.OptionsKW() - opt);
}

// Restores the arrow cursor however the work ends.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair
    // to a scope keeps them balanced when an exception leaves it.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QLabel* Header(const QString& AText, QWidget* AParent)
{
    auto* l = new QLabel(AText, AParent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Decides which of the two detail controls shows a field: the multi-line memo for these three
// types, the single-line edit for the rest.
bool IsMemo(const db::Field& AField)
{
    switch (AField.DataType()) {
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftFmtMemo:
        return true;
    default:
        return false;
    }
}

} // namespace

TDBExplMDIHostKW S_SetDBExplMDIHost(TDBExplMDIHostKW AHost)
{
    // Hands back the previous host, so a caller can put it back later. An empty host makes
    // ShowMDIChildForm open an ordinary window again.
    return std::exchange(MDIHost(), std::move(AHost));
}

// ---------------------------------------------------------------------------------------------------------

TDBExplEntiNodeInfoKW::TDBExplEntiNodeInfoKW(TMetaKW* AMeta)
{
    if (AMeta && !FDBName.isEmpty())
        FEntity = AMeta->GetEntityByName(FDBName);
}

bool TDBExplEntiNodeInfoKW::IsView() const
{
    // The model's entity outranks the flag from the database catalog, which counts only for
    // objects the model does not know.
    return FEntity ? FEntity->ObjType() == TEntityKW_ObjType::EntityKW_View : FIsDBView;
}

QString TDBExplEntiNodeInfoKW::Name() const
{
    return FEntity ? FEntity->Name() : FDBName;
}

QString TDBExplEntiNodeInfoKW::DisplayName() const
{
    if (!FEntity)
        return FDBName;
    // An entity without a label falls back to its name, so a node of a known entity does not go
    // blank for want of a label.
    return FEntity->Lbl().isEmpty() ? FEntity->Name() : FEntity->Lbl();
}

// ---------------------------------------------------------------------------------------------------------

std::unique_ptr<TfrmDBExplorerKW> TDBExplorerKW::CreateForm()
{
    // Common to all three ways of showing the explorer. The values and OnAddNodeToList go in
    // before Init, because Init derives the pages, the writable state and the tree from them; a
    // node filter set later would miss the first filling.
    auto frm = std::make_unique<TfrmDBExplorerKW>(FParent);
    frm->SetViewPages(ViewDBExplorer, ViewSQLEditor);
    frm->SetExpertMode(ExpertMode);
    frm->SetReadOnlyForm(ReadOnlyForm);
    frm->SetRepArea(ReportArea);
    frm->SetConnection(Connection);
    frm->SetSchemabank(Schemabank);
    frm->SetMaxRecords(MaxRecords);
    frm->OnAddNodeToList = OnAddNodeToList;
    frm->Init();
    frm->SetSecFormController(SecurityArea);
    return frm;
}

int TDBExplorerKW::ShowModal()
{
    // The form belongs to this scope and is destroyed when the modal loop ends, which also saves
    // its settings.
    auto frm = CreateForm();
    return S_ShowModal(*frm);
}

TfrmDBExplorerKW* TDBExplorerKW::ShowNotModal()
{
    // Ownership passes from the unique_ptr to the window itself: WA_DeleteOnClose deletes it when
    // it closes. The returned pointer is valid only until then, and the caller must not delete it.
    TfrmDBExplorerKW* frm = CreateForm().release();
    frm->setAttribute(Qt::WA_DeleteOnClose);
    S_FitWindowToScreen(*frm);
    frm->show();
    return frm;
}

TfrmDBExplorerKW* TDBExplorerKW::ShowMDIChildForm()
{
    if (!MDIHost())
        return ShowNotModal();
    TfrmDBExplorerKW* frm = CreateForm().release();
    frm->setAttribute(Qt::WA_DeleteOnClose);
    // The host gets the form before it is shown, so it can place it in its own frame first.
    MDIHost()(frm);
    frm->show();
    return frm;
}

// ---------------------------------------------------------------------------------------------------------

TfrmDBExplorerKW::TfrmDBExplorerKW(QWidget* AParent)
    : TFormStandardBaseKW(AParent), FQrySQLData(std::make_unique<TADxQueryKW>()),
      FQryNonSkemaData(std::make_unique<TADxQueryKW>()),
      dsSQLData(std::make_unique<TDataSourceKW>()), dsNonSkemaData(std::make_unique<TDataSourceKW>()),
      MetaSource(new TMetaSourceKW(this))
{
    setObjectName(QStringLiteral("frmDBExplorerKW"));
    setWindowTitle(QStringLiteral("DB Explorer"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The sources are tied to their queries once, here; later code only closes, changes and
    // reopens the queries.
    dsSQLData->SetDataSet(FQrySQLData.get());
    dsNonSkemaData->SetDataSet(FQryNonSkemaData.get());
    for (TADxQueryKW* q : {FQrySQLData.get(), FQryNonSkemaData.get()}) {
        q->SetMaxRecords(FMaxRecords);
        // Colons in typed statements are text, not parameters.
        q->SetParamCheck(false);
    }

    auto* main = new QVBoxLayout(this);
    pgcDetails = new QTabWidget(this);
    pgcDetails->setObjectName(QStringLiteral("pgcDetails"));
    main->addWidget(pgcDetails);

    // --- DB-Browser
    tsDBExplorer = new QWidget;
    tsDBExplorer->setObjectName(QStringLiteral("tsDBExplorer"));
    pgcDetails->addTab(tsDBExplorer, QStringLiteral("DB-Browser"));
    auto* browserLayout = new QHBoxLayout(tsDBExplorer);
    auto* browserSplit = new QSplitter(Qt::Horizontal, tsDBExplorer);
    browserLayout->addWidget(browserSplit);

    pnlEntities = new QWidget;
    pnlEntities->setObjectName(QStringLiteral("pnlEntities"));
    auto* entLayout = new QVBoxLayout(pnlEntities);
    entLayout->setContentsMargins(0, 0, 0, 0);
    auto* entHead = new QHBoxLayout;
    entHead->addWidget(Header(QStringLiteral("Tables and Views:"), pnlEntities), 1);
    btnDataBaseTables = new QToolButton(pnlEntities);
    btnDataBaseTables->setObjectName(QStringLiteral("btnDataBaseTables"));
    btnDataBaseTables->setCheckable(true);
    btnDataBaseTables->setIcon(S_ThemeIcon(QStringLiteral("view-list")));
    btnDataBaseTables->setToolTip(QStringLiteral("Show all Tables in the DataBase"));
    entHead->addWidget(btnDataBaseTables);
    btnExportData = new QToolButton(pnlEntities);
    btnExportData->setObjectName(QStringLiteral("btnExportData"));
    btnExportData->setIcon(S_ThemeIcon(QStringLiteral("document-save")));
    btnExportData->setToolTip(QStringLiteral("Export Data as Text"));
    entHead->addWidget(btnExportData);
    entLayout->addLayout(entHead);
    tvEntities = new QTreeWidget(pnlEntities);
    tvEntities->setObjectName(QStringLiteral("tvEntities"));
    tvEntities->setHeaderHidden(true);
    tvEntities->setRootIsDecorated(false);
    tvEntities->setContextMenuPolicy(Qt::CustomContextMenu);
    tvEntities->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The column follows its content instead of the view's width, so long names can be scrolled to
    // rather than cut off.
    tvEntities->header()->setStretchLastSection(false);
    entLayout->addWidget(tvEntities);
    mnuPopEntityList = new QMenu(this);
    mnuPopEntityList->setObjectName(QStringLiteral("mnuPopEntityList"));
    mnuShowLogicalNames = mnuPopEntityList->addAction(QStringLiteral("Show logical names"));
    mnuShowLogicalNames->setObjectName(QStringLiteral("mnuShowLogicalNames"));
    mnuShowLogicalNames->setCheckable(true);
    browserSplit->addWidget(pnlEntities);

    pnlDataDetail = new QWidget;
    pnlDataDetail->setObjectName(QStringLiteral("pnlDataDetail"));
    auto* dataLayout = new QVBoxLayout(pnlDataDetail);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    pnlGridForm = new QWidget(pnlDataDetail);
    pnlGridForm->setObjectName(QStringLiteral("pnlGridForm"));
    auto* gridFormLayout = new QVBoxLayout(pnlGridForm);
    gridFormLayout->setContentsMargins(0, 0, 0, 0);
    pnlGridForm->setContextMenuPolicy(Qt::CustomContextMenu);
    popStanGridForm = new QMenu(this);
    popStanGridForm->setObjectName(QStringLiteral("popStanGridForm"));
    mnuLocateAfterReopen = popStanGridForm->addAction(QStringLiteral("Locate after Reopen"));
    mnuLocateAfterReopen->setObjectName(QStringLiteral("mnuLocateAfterReopen"));
    mnuLocateAfterReopen->setCheckable(true);
    mnuMultiCellEdit = popStanGridForm->addAction(QStringLiteral("Multicell Edit"));
    mnuMultiCellEdit->setObjectName(QStringLiteral("mnuMultiCellEdit"));
    mnuMultiCellEdit->setCheckable(true);
    lblStartHint = new QLabel(
        QStringLiteral("Choose a table or view on the left to see its rows, or write a query on the page \"Enter "
                       "SQL\"."),
        pnlDataDetail);
    lblStartHint->setObjectName(QStringLiteral("lblStartHint"));
    lblStartHint->setAlignment(Qt::AlignCenter);
    lblStartHint->setWordWrap(true);
    lblStartHint->setForegroundRole(QPalette::PlaceholderText);
    // The hint, the embedded form's panel and the result panel share this one layout.
    // HideDataPanels leaves just the hint, and SelectNode then swaps in what the node needs.
    dataLayout->addWidget(lblStartHint, 1);
    dataLayout->addWidget(pnlGridForm, 1);
    BuildResultPanel(pnlNonSkemaData, QStringLiteral("NonSkema"), *FQryNonSkemaData, *dsNonSkemaData);
    // BuildResultPanel creates the panel without a parent. Here it gets one before the layout
    // takes it; the SQL page's panel gets its parent from the splitter.
    pnlNonSkemaData.Panel->setParent(pnlDataDetail);
    pnlNonSkemaData.Panel->setObjectName(QStringLiteral("pnlNonSkemaData"));
    pnlNonSkemaData.Edit->setObjectName(QStringLiteral("tbEdit"));
    pnlNonSkemaData.DetailView->setObjectName(QStringLiteral("tbNonSkemaDetailView"));
    pnlNonSkemaData.ToolBar->removeAction(pnlNonSkemaData.Export); // the list's own button exports here
    dataLayout->addWidget(pnlNonSkemaData.Panel, 1);
    browserSplit->addWidget(pnlDataDetail);
    browserSplit->setStretchFactor(1, 1);
    browserSplit->setSizes({260, 700});
    pnlGridForm->hide();
    pnlNonSkemaData.Panel->hide();

    // --- Enter SQL
    tsSQLEditor = new QWidget;
    tsSQLEditor->setObjectName(QStringLiteral("tsSQLEditor"));
    pgcDetails->addTab(tsSQLEditor, QStringLiteral("Enter SQL"));
    auto* sqlLayout = new QHBoxLayout(tsSQLEditor);
    auto* sqlSplit = new QSplitter(Qt::Horizontal, tsSQLEditor);
    sqlLayout->addWidget(sqlSplit);
    auto* sqlLeft = new QWidget;
    auto* sqlLeftLayout = new QVBoxLayout(sqlLeft);
    sqlLeftLayout->setContentsMargins(0, 0, 0, 0);
    auto* sqlBar = new QHBoxLayout;
    tbSQL = new QToolBar(sqlLeft);
    tbSQL->setObjectName(QStringLiteral("tbSQL"));
    tbSQL->setIconSize(QSize(16, 16));
    // The object name is the member's name, the hint serves as both text and tooltip. It adds to
    // tbSQL, so the tool bar must exist before the first call, and the calls' order is the
    // buttons' order.
    auto addTool = [this](const char* AName, const char* AIcon, const char* AHint) {
        QAction* a = tbSQL->addAction(S_ThemeIcon(QString::fromLatin1(AIcon)), QString::fromLatin1(AHint));
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(QString::fromLatin1(AHint));
        return a;
    };
    btnSQLOpen = addTool("btnSQLOpen", "document-open", "Open SQL-Statement");
    btnSQLSave = addTool("btnSQLSave", "document-save", "Save SQL-Statement");
    tbSQL->addSeparator();
    btnSQLOpenQuery = addTool("btnSQLOpenQuery", "edit-find", "Open query (F4)");
    btnSQLExecute = addTool("btnSQLExecute", "media-playback-start", "Execute SQL-Statement (F5)");
    tbSQL->addSeparator();
    btnSQLPrev = addTool("btnSQLPrev", "go-previous", "Show last SQL-Statement");
    btnSQLNext = addTool("btnSQLNext", "go-next", "Show next SQL-Statement");
    sqlBar->addWidget(tbSQL);
    sqlBar->addSpacing(5);
    lblSQLScript = new QLabel(sqlLeft);
    lblSQLScript->setObjectName(QStringLiteral("lblSQLScript"));
    sqlBar->addWidget(lblSQLScript, 1);
    lblSQLExecuted = new QLabel(QStringLiteral("SQL executed"), sqlLeft);
    lblSQLExecuted->setObjectName(QStringLiteral("lblSQLExecuted"));
    lblSQLExecuted->hide();
    sqlBar->addWidget(lblSQLExecuted);
    sqlLeftLayout->addLayout(sqlBar);
    auto* sqlVSplit = new QSplitter(Qt::Vertical, sqlLeft);
    // Created with the splitter as parent, the editor becomes its pane 0. The result panel added
    // below is pane 1, the one that receives extra height.
    mmoSQLEditor = new QPlainTextEdit(sqlVSplit);
    mmoSQLEditor->setObjectName(QStringLiteral("mmoSQLEditor"));
    mmoSQLEditor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    BuildResultPanel(pnlSQLResultGrid, QStringLiteral("SQL"), *FQrySQLData, *dsSQLData);
    pnlSQLResultGrid.Panel->setObjectName(QStringLiteral("pnlSQLResultGrid"));
    pnlSQLResultGrid.Edit->setObjectName(QStringLiteral("tbSQLEdit"));
    pnlSQLResultGrid.DetailView->setObjectName(QStringLiteral("tbSQLDetailView"));
    pnlSQLResultGrid.Export->setObjectName(QStringLiteral("btnSQLExport"));
    sqlVSplit->addWidget(pnlSQLResultGrid.Panel);
    sqlVSplit->setStretchFactor(1, 1);
    sqlVSplit->setSizes({140, 360});
    pnlSQLResultGrid.Panel->hide();
    sqlLeftLayout->addWidget(sqlVSplit, 1);
    sqlSplit->addWidget(sqlLeft);
    auto* sqlRight = new QWidget;
    auto* sqlRightLayout = new QVBoxLayout(sqlRight);
    sqlRightLayout->setContentsMargins(0, 0, 0, 0);
    sqlRightLayout->addWidget(Header(QStringLiteral("Tables and Views:"), sqlRight));
    tvMeta = new TSchemabankTreeKW(sqlRight);
    tvMeta->setObjectName(QStringLiteral("tvMeta"));
    sqlRightLayout->addWidget(tvMeta, 1);
    sqlSplit->addWidget(sqlRight);
    sqlSplit->setStretchFactor(0, 1);
    sqlSplit->setSizes({700, 260});

    // --- Wiring
    connect(btnDataBaseTables, &QToolButton::clicked, this, [this] { btnDataBaseTablesClick(); });
    connect(btnExportData, &QToolButton::clicked, this, [this] { ExportData(false); });
    // Rebuilding, sorting and resetting the tree move the current item as well. FTreeViewUpdating
    // marks these moves, so only a change by the user, or by code outside such work, opens an
    // object.
    connect(tvEntities, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        if (!FTreeViewUpdating)
            S_ShowErrors([&] { SelectNode(cur); });
    });
    connect(tvEntities, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuPopEntityList->popup(tvEntities->viewport()->mapToGlobal(p)); });
    connect(mnuShowLogicalNames, &QAction::toggled, this, [this](bool on) { SetShowLogicalNames(on); });
    // Applies the setting to the form now shown; a form built later reads the checked state of the
    // menu item in ShowMetaEntity. The same holds for the multicell item.
    connect(mnuLocateAfterReopen, &QAction::toggled, this, [this](bool on) {
        if (FEmbeddedForm)
            FEmbeddedForm->SetReopenAndLocate(on);
    });
    connect(mnuMultiCellEdit, &QAction::toggled, this, [this](bool on) {
        if (on && !Writable()) {
            // Unchecking fires this handler again with on = false, and that nested call switches
            // the grid's option off; the outer call then has nothing left to do.
            mnuMultiCellEdit->setChecked(false);
            return;
        }
        if (FEmbeddedForm)
            SetMultiCellEdit(*FEmbeddedForm->grdData, on);
    });
    connect(btnSQLOpen, &QAction::triggered, this, [this] { btnSQLOpenClick(); });
    connect(btnSQLSave, &QAction::triggered, this, [this] { btnSQLSaveClick(); });
    connect(btnSQLOpenQuery, &QAction::triggered, this, [this] { btnSQLOpenQueryClick(); });
    connect(btnSQLExecute, &QAction::triggered, this, [this] { btnSQLExecuteClick(); });
    connect(btnSQLPrev, &QAction::triggered, this, [this] { btnSQLPrevClick(); });
    connect(btnSQLNext, &QAction::triggered, this, [this] { btnSQLNextClick(); });
    // The note speaks of the text as it was executed, so the first change to the text takes it
    // away.
    connect(mmoSQLEditor, &QPlainTextEdit::textChanged, lblSQLExecuted, &QWidget::hide);
    // Must be in place before Init opens the source, since this callback is what fills both trees.
    MetaSource->AfterOpen = [this](TMetaSourceKW&) { MetaSourceAfterOpen(); };

    // Installed last: events of the editor and the meta tree reach a fully built window only.
    mmoSQLEditor->installEventFilter(this);
    tvMeta->viewport()->installEventFilter(this);
    ReadSettings();
    resize(sizeHint().expandedTo(QSize(980, 620)));
}

TfrmDBExplorerKW::~TfrmDBExplorerKW()
{
    // Comes first, while the remembered paths and the whole window still exist.
    WriteSettings();
    // Children die after this body, and the grids let go of the queries below: neither their events nor their
    // signals may reach a half-destroyed window.
    S_DisconnectFromDescendants(*this);
    mmoSQLEditor->removeEventFilter(this);
    tvMeta->viewport()->removeEventFilter(this);
    // The embedded form's query and the grids' models go before the queries they show.
    FEmbeddedForm.reset();
    // Qt deletes child widgets in the QWidget base destructor, which runs after this class's
    // members are gone. The queries and data sources are such members, so every data-aware control
    // must drop its source now or it would hold a dangling pointer.
    pnlSQLResultGrid.Grid->SetDataSource(nullptr);
    pnlNonSkemaData.Grid->SetDataSource(nullptr);
    pnlSQLResultGrid.DetailEdit->SetDataSource(nullptr);
    pnlSQLResultGrid.DetailMemo->SetDataSource(nullptr);
    pnlNonSkemaData.DetailEdit->SetDataSource(nullptr);
    pnlNonSkemaData.DetailMemo->SetDataSource(nullptr);
}

void TfrmDBExplorerKW::BuildResultPanel(TDBExplResultPanelKW& APanel, const QString& APrefix, TADxQueryKW& AQuery,
                                        TDataSourceKW& ASource)
{
    // Builds grid, detail pane and status line for one query. The connections made below capture
    // APanel and AQuery by reference, so both must live as long as the window; the two callers
    // pass members.
    APanel.Panel = new QWidget;
    auto* layout = new QVBoxLayout(APanel.Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    APanel.ToolBar = new QToolBar(APanel.Panel);
    APanel.ToolBar->setIconSize(QSize(16, 16));
    APanel.ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    APanel.Edit = APanel.ToolBar->addAction(S_ThemeIcon(QStringLiteral("document-edit")), QStringLiteral("Info or Edit-Mode"));
    APanel.Edit->setCheckable(true);
    APanel.DetailView =
        APanel.ToolBar->addAction(S_ThemeIcon(QStringLiteral("view-dual")), QStringLiteral("Show/Hide Detail"));
    APanel.DetailView->setCheckable(true);
    // Checked before the toggled signal is connected further down; the detail pane is visible from
    // the start, so the two already agree.
    APanel.DetailView->setChecked(true);
    APanel.Export = APanel.ToolBar->addAction(S_ThemeIcon(QStringLiteral("document-save")),
                                              QStringLiteral("Export data as textfile"));
    layout->addWidget(APanel.ToolBar);

    auto* split = new QSplitter(Qt::Horizontal, APanel.Panel);
    APanel.Grid = new TDBGridKW(split);
    // The prefix keeps the names of the two panels apart: "SQL" gives grdSQLData, "NonSkema" gives
    // grdNonSkemaData.
    APanel.Grid->setObjectName(QStringLiteral("grd") + APrefix + QStringLiteral("Data"));
    APanel.Grid->SetDataSource(&ASource);
    // Results start read-only; ToggleEditMode opens the grid only when the query can really be
    // modified.
    APanel.Grid->SetReadOnly(true);
    APanel.Model = &APanel.Grid->Model();
    APanel.Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    APanel.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    APanel.Grid->verticalHeader()->setDefaultSectionSize(APanel.Grid->fontMetrics().height() + 6);
    APanel.Detail = new QWidget(split);
    auto* detailLayout = new QVBoxLayout(APanel.Detail);
    detailLayout->setContentsMargins(4, 0, 0, 0);
    APanel.FieldLabel = new QLabel(APanel.Detail);
    APanel.FieldLabel->setObjectName(QStringLiteral("lbl") + APrefix + QStringLiteral("FieldLabel"));
    APanel.DetailEdit = new TDBEditKW(APanel.Detail);
    APanel.DetailEdit->setObjectName(QStringLiteral("ed") + APrefix + QStringLiteral("_Edit"));
    APanel.DetailMemo = new TDBMemoKW(APanel.Detail);
    APanel.DetailMemo->setObjectName(QStringLiteral("ed") + APrefix + QStringLiteral("_Memo"));
    detailLayout->addWidget(APanel.FieldLabel);
    detailLayout->addWidget(APanel.DetailEdit);
    detailLayout->addWidget(APanel.DetailMemo, 1);
    detailLayout->addStretch();
    APanel.DetailEdit->hide();
    APanel.DetailMemo->hide();
    split->setStretchFactor(0, 1);
    split->setSizes({600, 220});
    layout->addWidget(split, 1);

    auto* status = new QHBoxLayout;
    APanel.NoOfRecords = new QLabel(APanel.Panel);
    APanel.NoOfRecords->setObjectName(QStringLiteral("lbl") + APrefix + QStringLiteral("DataNoOfRecords"));
    APanel.LimitExceeded = new QLabel(APanel.Panel);
    APanel.LimitExceeded->setObjectName(QStringLiteral("lbl") + APrefix + QStringLiteral("DataLimitExceeded"));
    QPalette warn = APanel.LimitExceeded->palette();
    warn.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Link));
    APanel.ChangeLimit = new QToolButton(APanel.Panel);
    APanel.ChangeLimit->setObjectName(QStringLiteral("btn") + APrefix + QStringLiteral("DataChangeLimit"));
    APanel.ChangeLimit->setText(QStringLiteral("Change Limit"));
    APanel.ChangeLimit->setAutoRaise(true);
    status->addWidget(APanel.NoOfRecords);
    status->addSpacing(8);
    status->addWidget(APanel.LimitExceeded);
    status->addStretch(1);
    status->addWidget(APanel.ChangeLimit);
    layout->addLayout(status);

    // Moving in the grid moves the dataset's cursor to the same row first, so the detail control
    // below shows the value of the cell just entered. An invalid index, as after the rows vanish,
    // leaves the cursor alone but still refreshes the detail.
    connect(APanel.Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, &APanel, &AQuery](const QModelIndex& cur) {
                if (cur.isValid())
                    APanel.Model->MoveCursorToRow(cur.row());
                UpdateDetail(AQuery, APanel);
            });
    connect(APanel.Edit, &QAction::triggered, this,
            [this, &APanel, &AQuery] { S_ShowErrors([&] { ToggleEditMode(AQuery, APanel); }); });
    connect(APanel.DetailView, &QAction::toggled, APanel.Detail, &QWidget::setVisible);
    connect(APanel.Export, &QAction::triggered, this, [this] { ExportData(true); });
    connect(APanel.ChangeLimit, &QToolButton::clicked, this,
            [this, &APanel, &AQuery] { S_ShowErrors([&] { ChangeLimit(AQuery, APanel); }); });
    // Opening and closing go through the data source as state changes, so status line and detail
    // pane follow even where a caller does not refresh them itself.
    ASource.OnStateChange = [this, &APanel, &AQuery](db::DataSource&) {
        UpdateStatus(AQuery, APanel);
        UpdateDetail(AQuery, APanel);
    };
}

void TfrmDBExplorerKW::SetViewPages(bool ADBExplorer, bool ASQLEditor)
{
    // Only stores the choice; Init removes the unwanted page.
    FViewDBExplorer = ADBExplorer;
    FViewSQLEditor = ASQLEditor;
}

void TfrmDBExplorerKW::Init()
{
    // Closed first, so the schemabank is never exchanged under an open source.
    MetaSource->Close();
    MetaSource->SetSchemabank(FSchemabank);
    // With a single page the tab bar serves no purpose. removeTab takes the page out without
    // deleting it, so the members that point to its controls stay valid and code for both pages
    // can still touch them.
    if (!(FViewDBExplorer && FViewSQLEditor)) {
        pgcDetails->tabBar()->hide();
        if (!FViewDBExplorer)
            pgcDetails->removeTab(pgcDetails->indexOf(tsDBExplorer));
        if (!FViewSQLEditor)
            pgcDetails->removeTab(pgcDetails->indexOf(tsSQLEditor));
    }
    pgcDetails->setCurrentWidget(FViewDBExplorer ? tsDBExplorer : tsSQLEditor);
    // Every control that changes data follows the writable mode.
    const bool writable = Writable();
    // Hidden as well as disabled: the keyboard paths ask isVisible() to learn whether executing is
    // offered at all.
    btnSQLExecute->setVisible(writable);
    btnSQLExecute->setEnabled(writable);
    pnlSQLResultGrid.Edit->setEnabled(writable);
    pnlNonSkemaData.Edit->setEnabled(writable);
    mnuMultiCellEdit->setEnabled(writable);
    // Locks the queries themselves too, so the read-only mode does not rest on the controls alone.
    for (TADxQueryKW* q : {FQrySQLData.get(), FQryNonSkemaData.get()})
        q->SetUpdateOptionsReadOnly(!writable);
    // Without a schemabank the list stays empty until the user asks for the tables of the
    // database.
    if (FSchemabank)
        MetaSource->Open();
    SetSQLHistoryButtons();
}

// --- Browser page -----------------------------------------------------------------------------------------

void TfrmDBExplorerKW::MetaSourceAfterOpen()
{
    TMetaKW* meta = FSchemabank ? FSchemabank->Meta() : nullptr;
    // The tree's nodes hold positions in this list. Every refill must therefore be followed by
    // FillTree before a node is looked up again.
    FEntiNodeList.clear();
    if (meta)
        for (TEntityKW* e : meta->EntitiesEnum()) {
            auto info = std::make_unique<TDBExplEntiNodeInfoKW>(meta);
            // The constructor receives only the model, so name, entity and view flag are filled in
            // here.
            info->FDBName = e->Name();
            info->FEntity = e;
            info->FIsDBView = e->ObjType() == TEntityKW_ObjType::EntityKW_View;
            FEntiNodeList.push_back(std::move(info));
        }
    FillTree();
    tvMeta->SetMeta(meta);
    tvMeta->FillTree();
    // The schema tree on the SQL page obeys the same filter as the list. It has its own nodes, so
    // the callback is asked with a throwaway item that carries only the name, and a refused
    // entity's node is deleted from the finished tree.
    if (OnAddNodeToList)
        for (const auto& info : FEntiNodeList) {
            QTreeWidgetItem probe;
            probe.setText(0, info->Name());
            bool allow = true;
            OnAddNodeToList(&probe, allow);
            if (!allow)
                delete tvMeta->GetNodeByMetaObj(TSkemaTreeMetaObjKW{info->FEntity});
        }
    // A newly opened model starts without editing and with the grid alone; later forms take over
    // the modes of the one before.
    FFormEditMode = false;
    FFormViewMode = TFormViewModeKW::fvmOnlyGrid;
}

void TfrmDBExplorerKW::btnDataBaseTablesClick()
{
    // The first click replaces the model's list with what the database reports, tables first and
    // then views. Later clicks, or a click without a connection, only refilter, because FillTree
    // looks at whether the button is down.
    if (!FDBTablesFilled && FConnection) {
        // Read once: a failure keeps what was read and is not retried by later clicks.
        FDBTablesFilled = true;
        FEntiNodeList.clear();
        TMetaKW* meta = FSchemabank ? FSchemabank->Meta() : nullptr;
        S_ShowErrors([&] {
            WaitCursor wait;
            auto add = [&](const QString& AName, bool AView) {
                auto info = std::make_unique<TDBExplEntiNodeInfoKW>(meta);
                info->FDBName = AName;
                info->FIsDBView = AView;
                // Null for an object the model lacks; such a node gets a grey picture and opens
                // through a plain select.
                info->FEntity = meta ? meta->GetEntityByName(AName) : nullptr;
                FEntiNodeList.push_back(std::move(info));
            };
            QStringList names;
            FConnection->SchemaTableNameList(names);
            for (const QString& n : names)
                add(n, false);
            names.clear();
            FConnection->SchemaViewNameList(names);
            for (const QString& n : names)
                add(n, true);
        });
    }
    FillTree();
}

int TfrmDBExplorerKW::NodeImage(const TDBExplEntiNodeInfoKW& AInfo)
{
    // Returns a position in FillTree's icon array: 0 table and 1 view known to the model, 2 table
    // and 3 view known only to the database. Both orders must change together.
    if (AInfo.IsInMeta())
        return AInfo.IsView() ? 1 : 0;
    return AInfo.IsView() ? 3 : 2;
}

TDBExplEntiNodeInfoKW* TfrmDBExplorerKW::NodeInfo(const QTreeWidgetItem* ANode) const
{
    if (!ANode)
        return nullptr;
    // The node carries the position of its info as user data. The range check gives null for a
    // position that a shorter list no longer has.
    const int i = ANode->data(0, Qt::UserRole).toInt();
    return i >= 0 && i < int(FEntiNodeList.size()) ? FEntiNodeList[size_t(i)].get() : nullptr;
}

void TfrmDBExplorerKW::FillTree()
{
    // Objects the meta model does not know show the same pictures greyed.
    const QIcon table = S_ThemeIcon(QStringLiteral("meta-table"));
    const QIcon view = S_ThemeIcon(QStringLiteral("meta-view"));
    const QIcon icons[] = {table, view, QIcon(table.pixmap(16, QIcon::Disabled)), QIcon(view.pixmap(16, QIcon::Disabled))};
    // Clearing and sorting change the current item; with the flag set, no half-built node gets
    // opened.
    FTreeViewUpdating = true;
    tvEntities->setUpdatesEnabled(false);
    tvEntities->clear();
    // clear() has just deleted the node this pointed to.
    FOldSelectedNode = nullptr;
    const bool logical = mnuShowLogicalNames->isChecked();
    for (size_t i = 0; i < FEntiNodeList.size(); ++i) {
        const TDBExplEntiNodeInfoKW& info = *FEntiNodeList[i];
        // Names with a dot appear only while the button is down: "dbo.ORDERS" is left out
        // otherwise, "ORDERS" stays.
        if (!btnDataBaseTables->isChecked() && info.Name().contains(u'.'))
            continue;
        auto* node = new QTreeWidgetItem;
        node->setText(0, logical ? info.DisplayName() : info.Name());
        node->setData(0, Qt::UserRole, int(i));
        const int image = NodeImage(info);
        node->setData(0, Qt::UserRole + 1, image);
        node->setIcon(0, icons[image]);
        // The callback sees the node with text, position and icon set, and may change it or refuse
        // it. A refused node never joined the tree, so nobody else would delete it.
        bool allow = true;
        if (OnAddNodeToList)
            OnAddNodeToList(node, allow);
        if (allow)
            tvEntities->addTopLevelItem(node);
        else
            delete node;
    }
    SortTree();
    tvEntities->setCurrentItem(nullptr);
    tvEntities->clearSelection();
    tvEntities->setUpdatesEnabled(true);
    FTreeViewUpdating = false;
    // Nothing is selected after a refill, so no rows may stay on show.
    HideDataPanels();
}

void TfrmDBExplorerKW::SortTree()
{
    // Takes the nodes out and puts them back, which keeps the pointers valid but loses the current
    // item; callers set FTreeViewUpdating around it and restore the selection. Each node must have
    // an info, as the comparison uses it unchecked.
    QList<QTreeWidgetItem*> nodes;
    while (tvEntities->topLevelItemCount() > 0)
        nodes << tvEntities->takeTopLevelItem(0);
    std::stable_sort(nodes.begin(), nodes.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const bool va = NodeInfo(a)->IsView();
        const bool vb = NodeInfo(b)->IsView();
        // Tables come before views, then the shown text decides without regard to case: tables
        // "orders" and "Items" with view "Addr" give Items, orders, Addr.
        if (va != vb)
            return !va;
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    tvEntities->addTopLevelItems(nodes);
}

void TfrmDBExplorerKW::SetShowLogicalNames(bool AValue)
{
    // Setting the check mark would otherwise fire toggled, whose handler calls this method again.
    const QSignalBlocker block(mnuShowLogicalNames);
    mnuShowLogicalNames->setChecked(AValue);
    FTreeViewUpdating = true;
    // Nodes are relabelled in place rather than rebuilt, so the embedded form stays open and the
    // same node can be made current again after the sort has taken it out.
    QTreeWidgetItem* cur = tvEntities->currentItem();
    for (int i = 0; i < tvEntities->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tvEntities->topLevelItem(i);
        if (TDBExplEntiNodeInfoKW* info = NodeInfo(node))
            node->setText(0, AValue ? info->DisplayName() : info->Name());
    }
    SortTree();
    tvEntities->setCurrentItem(cur);
    FTreeViewUpdating = false;
}

void TfrmDBExplorerKW::HideDataPanels()
{
    // Resets the page to the hint alone. Code that goes on to show rows hides the hint and shows
    // one of the two panels.
    pnlGridForm->hide();
    pnlNonSkemaData.Panel->hide();
    lblStartHint->show();
}

void TfrmDBExplorerKW::SelectNode(QTreeWidgetItem* ANode)
{
    HideDataPanels();
    TDBExplEntiNodeInfoKW* info = NodeInfo(ANode);
    // No node, or one without an info, leaves the hint standing.
    if (!info)
        return;
    if (info->IsInMeta()) {
        // Another entity needs a form of its own, so the old one must go first. If it refuses,
        // ReleaseEmbeddedForm has already put the selection and the panel back.
        if (ANode != FOldSelectedNode && !ReleaseEmbeddedForm(ANode))
            return;
        lblStartHint->hide();
        pnlGridForm->show();
        // The node is remembered before the form is built. Should building fail, the missing form
        // makes the next selection of this same node try again.
        if (ANode != FOldSelectedNode || !FEmbeddedForm) {
            FOldSelectedNode = ANode;
            ShowMetaEntity(*info);
        }
    } else {
        // The embedded form stays alive but hidden here; it is asked to close when the next model
        // entity is chosen.
        FOldSelectedNode = ANode;
        ShowNonMetaObject(*info);
    }
}

bool TfrmDBExplorerKW::ReleaseEmbeddedForm(QTreeWidgetItem* ANewNode)
{
    if (!FEmbeddedForm)
        return true;
    if (!FEmbeddedForm->FormCanClose()) {
        // Stay on the object whose form keeps unsaved work, without a word.
        FTreeViewUpdating = true;
        tvEntities->setCurrentItem(FOldSelectedNode);
        FTreeViewUpdating = false;
        if (FOldSelectedNode) {
            lblStartHint->hide();
            pnlGridForm->show();
        }
        (void)ANewNode;
        return false;
    }
    // The user's edit and view mode carry over to the next entity's form, so they are read before
    // this one is destroyed.
    FFormEditMode = FEmbeddedForm->FormCanEdit();
    FFormViewMode = FEmbeddedForm->FormViewMode();
    FEmbeddedForm.reset();
    return true;
}

void TfrmDBExplorerKW::ShowMetaEntity(TDBExplEntiNodeInfoKW& AInfo)
{
    TEntityKW* entity = AInfo.Entity();
    setWindowTitle(QStringLiteral("DB Browser: ") + (FSchemabank ? FSchemabank->ProjectDefName() : QString()) +
                   QStringLiteral(" / Entity: ") + entity->Name());
    TDatasetFilterAttrLinkListKW filter;
    // The filter offers the columns of the most used index, else those of the primary key. An
    // entity with neither gets an empty filter.
    TIndexKW* index = entity->IndexMostUsed();
    if (!index)
        index = entity->IndexPK();
    if (index)
        for (TIndexMemberKW* m : *index)
            filter << m->AttributeLink();
    // Held locally until the end: if a step throws, the half-built form is destroyed and
    // FEmbeddedForm stays empty.
    auto frm = std::make_unique<TDBExplGridFormKW>();
    frm->Locked = !Writable();
    frm->InitEmbedded(pnlGridForm);
    frm->StandardInit(FSchemabank, SecArea(), RepArea(), FExpertMode, FReadOnlyForm);
    // The callback runs after the general set-up but before the form receives its entity, so it
    // can still influence how that is loaded.
    if (OnPrepareEmbeddedForm)
        OnPrepareEmbeddedForm(*frm);
    frm->InitForm(entity, FConnection, QString(), FMaxRecords);
    frm->InitFilter(filter, 80);
    // The carried-over edit mode counts only while the explorer is writable.
    frm->SetFormCanEdit(FFormEditMode && Writable());
    frm->SetFormViewMode(FFormViewMode);
    frm->SetReopenAndLocate(mnuLocateAfterReopen->isChecked());
    SetMultiCellEdit(*frm->grdData, mnuMultiCellEdit->isChecked());
    frm->grdData->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda uses the member instead of the local pointer, which has been moved from by the
    // time a menu is asked for.
    connect(frm->grdData, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (FEmbeddedForm)
            popStanGridForm->popup(FEmbeddedForm->grdData->viewport()->mapToGlobal(p));
    });
    frm->show();
    FEmbeddedForm = std::move(frm);
}

void TfrmDBExplorerKW::ShowNonMetaObject(TDBExplEntiNodeInfoKW& AInfo)
{
    lblStartHint->hide();
    pnlNonSkemaData.Panel->show();
    TADxQueryKW& q = *FQryNonSkemaData;
    // Closed before anything is changed, and back to a result that is not live: each object starts
    // in info mode, whatever the last one was in.
    q.Close();
    q.SetRequestLive(false);
    pnlNonSkemaData.Edit->setChecked(false);
    q.SetMaxRecords(FMaxRecords);
    q.SetConnection(FConnection);
    // The name comes from the database's catalog; quoted where it is not a plain name.
    const QString name = S_DBExplQuoteName(AInfo.Name());
    // The same quoted name serves the select and the updates of a later edit mode. A table named
    // Order Items gives select * from "Order Items".
    q.SetUpdateTableName(name);
    q.SetSQLText(QStringLiteral("select * from ") + name);
    try {
        OpenChecked(q);
    } catch (...) {
        // Clears the counts of the object shown before; the rethrown error is then reported by the
        // handler that called SelectNode.
        UpdateStatus(q, pnlNonSkemaData);
        throw;
    }
    pnlNonSkemaData.Grid->resizeColumnsToContents();
    UpdateStatus(q, pnlNonSkemaData);
}

// --- SQL page ---------------------------------------------------------------------------------------------

void TfrmDBExplorerKW::AddToSQLHistory(const QString& AText)
{
    // A text already kept is not added again and the position stays where it is. With A, B, C at
    // position 2, running D gives four entries and position 3; running A again changes nothing.
    if (FSQLHistoryList.contains(AText))
        return;
    FSQLHistoryList << AText;
    FCurSQLHistoryPos = int(FSQLHistoryList.size()) - 1;
    SetSQLHistoryButtons();
}

void TfrmDBExplorerKW::SetSQLHistoryButtons()
{
    if (FSQLHistoryList.isEmpty() || FCurSQLHistoryPos < 0) {
        // -1 stands for "no entry" and is kept whenever the list is empty.
        FCurSQLHistoryPos = -1;
        btnSQLPrev->setEnabled(false);
        btnSQLNext->setEnabled(false);
        return;
    }
    // At either end the button that would lead outside the list goes grey: with three entries at
    // position 2, only going back is possible.
    btnSQLNext->setEnabled(FCurSQLHistoryPos < int(FSQLHistoryList.size()) - 1);
    btnSQLPrev->setEnabled(FCurSQLHistoryPos > 0);
}

void TfrmDBExplorerKW::btnSQLPrevClick()
{
    if (FCurSQLHistoryPos <= 0)
        return;
    // Replaces whatever is in the editor; text that was never run is not in the history and cannot
    // be stepped back to.
    --FCurSQLHistoryPos;
    mmoSQLEditor->setPlainText(FSQLHistoryList.at(FCurSQLHistoryPos));
    SetSQLHistoryButtons();
}

void TfrmDBExplorerKW::btnSQLNextClick()
{
    if (FCurSQLHistoryPos < 0 || FCurSQLHistoryPos >= int(FSQLHistoryList.size()) - 1)
        return;
    ++FCurSQLHistoryPos;
    mmoSQLEditor->setPlainText(FSQLHistoryList.at(FCurSQLHistoryPos));
    SetSQLHistoryButtons();
}

void TfrmDBExplorerKW::btnSQLOpenQueryClick()
{
    S_ShowErrors([this] { RunSQL(false); });
}

void TfrmDBExplorerKW::btnSQLExecuteClick()
{
    // F5 arrives here without the button, so the check cannot be left to the button's state.
    if (!btnSQLExecute->isVisible() || !Writable())
        return;
    S_ShowErrors([this] { RunSQL(true); });
}

void TfrmDBExplorerKW::RunSQL(bool AExecute)
{
    TADxQueryKW& q = *FQrySQLData;
    // The old result disappears before anything can fail, so rows of an earlier statement never
    // stand under a new text.
    pnlSQLResultGrid.Panel->hide();
    lblSQLExecuted->hide();
    const QString text = mmoSQLEditor->toPlainText();
    // Stored before it runs, so a statement that fails can be fetched back and corrected.
    AddToSQLHistory(text);
    q.Close();
    q.SetRequestLive(false);
    pnlSQLResultGrid.Edit->setChecked(false);
    q.SetMaxRecords(FMaxRecords);
    q.SetConnection(FConnection);
    // Typed text may read from any table, so no table for updates is named.
    q.SetUpdateTableName(QString());
    q.SetSQLText(text);
    // Its destructor runs on every way out, the early return and exceptions included. The panel
    // therefore appears exactly when the query ended up open: after a successful select, but not
    // after a failed one.
    struct ShowResult
    {
        TfrmDBExplorerKW* F;
        ~ShowResult()
        {
            F->pnlSQLResultGrid.Panel->setVisible(F->FQrySQLData->Active());
            F->UpdateStatus(*F->FQrySQLData, F->pnlSQLResultGrid);
        }
    } show{this};
    if (AExecute) {
        // Checked here again, so that executing depends on the mode and not on which caller got
        // this far.
        if (!Writable())
            return;
        q.ExecSQL();
        lblSQLExecuted->show();
    } else {
        // The text comes from the user, so it has to pass the word check before a read-only
        // explorer opens it.
        OpenChecked(q, true);
        pnlSQLResultGrid.Grid->resizeColumnsToContents();
    }
}

void TfrmDBExplorerKW::OpenChecked(TADxQueryKW& AQuery, bool ACheckText)
{
    // A writable explorer opens the query as it is. A read-only one first tests typed text, so
    // "select 1; delete from t" is refused before it reaches the server, and then has SQLite
    // refuse writes.
    const bool readOnly = !Writable();
    if (readOnly && ACheckText && !S_DBExplSQLReadsOnly(AQuery.SQLText()))
        SchemabankError(QStringLiteral("The DB Explorer is read-only: only a single statement that reads data "
                                       "(SELECT) can be opened."));
    // Lives until Open returns or throws, so the connection, which others may share, is released
    // again in both cases.
    TDBExplQueryOnlyGuardKW guard(FConnection, readOnly);
    AQuery.Open();
}

void TfrmDBExplorerKW::btnSQLOpenClick()
{
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkOpen;
    r.Title = QStringLiteral("Open SQL-Script");
    r.Directory = FSQLScriptDir;
    r.NameFilters = S_FileDialogNameFilters(kScriptFilter);
    const std::optional<QString> file = S_RunFileDialog(r);
    if (!file)
        return;
    S_ShowErrors([&] {
        QFile f(*file);
        if (!f.open(QIODevice::ReadOnly))
            SchemabankError(QStringLiteral("Cannot open the file ") + *file + QStringLiteral(": ") + f.errorString());
        // The whole file is read as UTF-8 and replaces the editor's text. Folder and label change
        // only after that, so a file that cannot be opened leaves all three as they were.
        mmoSQLEditor->setPlainText(QString::fromUtf8(f.readAll()));
        FSQLScriptDir = QFileInfo(*file).absolutePath();
        lblSQLScript->setText(*file);
        lblSQLScript->setToolTip(*file);
    });
}

void TfrmDBExplorerKW::btnSQLSaveClick()
{
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkSave;
    r.Title = QStringLiteral("Save SQL-Script");
    r.Directory = FSQLScriptDir;
    r.NameFilters = S_FileDialogNameFilters(kScriptFilter);
    r.DefaultExt = QStringLiteral("SQL");
    const std::optional<QString> file = S_RunFileDialog(r);
    if (!file)
        return;
    S_ShowErrors([&] {
        // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed
        // write leaves an existing script untouched. The conditions run in order: open, write,
        // commit.
        QSaveFile f(*file);
        if (!f.open(QIODevice::WriteOnly) || f.write(mmoSQLEditor->toPlainText().toUtf8()) < 0 || !f.commit())
            SchemabankError(QStringLiteral("Cannot write the file ") + *file + QStringLiteral(": ") + f.errorString());
        FSQLScriptDir = QFileInfo(*file).absolutePath();
        lblSQLScript->setText(*file);
        lblSQLScript->setToolTip(*file);
    });
}

void TfrmDBExplorerKW::keyPressEvent(QKeyEvent* e)
{
    // Serves the keys while the focus is elsewhere on the SQL page, such as in the result grid; in
    // the editor the event filter takes them first. On the browser page they keep their usual
    // meaning.
    if (e->modifiers() == Qt::NoModifier && pgcDetails->currentWidget() == tsSQLEditor) {
        if (e->key() == Qt::Key_F4) {
            btnSQLOpenQueryClick();
            return;
        }
        if (e->key() == Qt::Key_F5) {
            btnSQLExecuteClick();
            return;
        }
    }
    TFormStandardBaseKW::keyPressEvent(e);
}

bool TfrmDBExplorerKW::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == mmoSQLEditor && AEvent->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(AEvent);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Enter guesses from the text: "update t set a = 1" is executed, "select * from
            // t" is opened. Where executing is not offered everything is opened, and OpenChecked
            // then decides whether it may run.
            if (btnSQLExecute->isVisible() && !mmoSQLEditor->toPlainText().toLower().contains(QStringLiteral("select ")))
                btnSQLExecuteClick();
            else
                btnSQLOpenQueryClick();
            // Swallows the key, so the editor does not add a line break.
            return true;
        }
        if (k->modifiers() == Qt::NoModifier && (k->key() == Qt::Key_F4 || k->key() == Qt::Key_F5)) {
            k->key() == Qt::Key_F4 ? btnSQLOpenQueryClick() : btnSQLExecuteClick();
            return true;
        }
    }
    if (tvMeta && AWatched == tvMeta->viewport()) {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(AEvent);
            // Remembers where the left button went down; (-1, -1) means that no drag can start.
            FDragStart = m->button() == Qt::LeftButton ? m->position().toPoint() : QPoint(-1, -1);
        } else if (AEvent->type() == QEvent::MouseMove && FDragStart.x() >= 0) {
            auto* m = static_cast<QMouseEvent*>(AEvent);
            // A drag begins only after the mouse has moved far enough, so a slightly shaky click
            // stays a click. From (10, 10) to (16, 15) counts 6 + 5 = 11, enough for a distance of
            // 10.
            if ((m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
                // Looks under the point of the press, since the mouse may already be over a
                // neighbouring node.
                const QTreeWidgetItem* node = tvMeta->itemAt(FDragStart);
                // Reset before the drag, because exec() runs its own event loop and further moves
                // must not start a second one.
                FDragStart = QPoint(-1, -1);
                const TSkemaTreeLevelKW level = tvMeta->GetSkemaTreeLevel(node);
                if (node && (level == TSkemaTreeLevelKW::skematlvlEntity ||
                             level == TSkemaTreeLevelKW::skematlvlAttribute)) {
                    // Made current first, because the text below is taken from the tree's
                    // selection.
                    tvMeta->setCurrentItem(const_cast<QTreeWidgetItem*>(node));
                    // The editor drops the text at the character under the mouse and puts the caret after it.
                    auto* drag = new QDrag(tvMeta);
                    auto* mime = new QMimeData;
                    // The blank at the end separates names dropped one after another.
                    mime->setText(tvMeta->SelectedPhysText() + u' ');
                    drag->setMimeData(mime);
                    drag->exec(Qt::CopyAction);
                    return true;
                }
            }
        }
    }
    return TFormStandardBaseKW::eventFilter(AWatched, AEvent);
}

void TfrmDBExplorerKW::closeEvent(QCloseEvent* e)
{
    // Unsaved work in the embedded form keeps the whole window open; no message is added here.
    if (FEmbeddedForm && !FEmbeddedForm->FormCanClose()) {
        e->ignore();
        return;
    }
    TFormStandardBaseKW::closeEvent(e);
}

// --- Both pages -------------------------------------------------------------------------------------------

void TfrmDBExplorerKW::ToggleEditMode(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel)
{
    if (!Writable()) {
        // The click has already flipped the checkable action, so it must be set back by hand.
        APanel.Edit->setChecked(false);
        return;
    }
    // Live mode is switched with the query closed, so an open result is closed, switched and
    // opened again. A closed query only has its flag turned for the next opening.
    const bool wasOpen = AQuery.Active();
    AQuery.Close();
    AQuery.SetRequestLive(!AQuery.RequestLive());
    try {
        if (wasOpen)
            OpenChecked(AQuery, false);
    } catch (...) {
        // Undoes the switch and reopens the rows as they were, so a failure costs the user the new
        // mode but not the result. The error is passed on for display.
        AQuery.SetRequestLive(!AQuery.RequestLive());
        APanel.Edit->setChecked(AQuery.RequestLive());
        if (wasOpen)
            OpenChecked(AQuery, false);
        throw;
    }
    // Asking for a live result does not guarantee one. If the query cannot be modified, the action
    // stays checked but the grid remains read-only.
    const bool canModify = AQuery.RequestLive() && AQuery.CanModify();
    APanel.Edit->setChecked(AQuery.RequestLive());
    APanel.Grid->SetReadOnly(!canModify);
    UpdateStatus(AQuery, APanel);
}

void TfrmDBExplorerKW::ChangeLimit(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel)
{
    // The limit dialog works on an open result only; the status is refreshed even if the user
    // changed nothing.
    if (AQuery.Active())
        AQuery.DisplayChangeDialogForMaxRecord(true);
    UpdateStatus(AQuery, APanel);
}

void TfrmDBExplorerKW::UpdateStatus(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel)
{
    // Both stay empty for a closed query, which blanks the count and hides the limit warning along
    // with its button.
    QString records, limit;
    if (AQuery.Active())
        AQuery.GetStatusStringsForMaxRecordLimit(records, limit);
    APanel.NoOfRecords->setText(records);
    APanel.LimitExceeded->setText(limit);
    APanel.LimitExceeded->setVisible(!limit.isEmpty());
    APanel.ChangeLimit->setVisible(AQuery.Active());
}

void TfrmDBExplorerKW::UpdateDetail(TADxQueryKW& AQuery, TDBExplResultPanelKW& APanel)
{
    db::Field* field = nullptr;
    if (AQuery.Active()) {
        const QModelIndex cur = APanel.Grid->currentIndex();
        // Follows the current cell's column, or the first column while no cell is current.
        field = APanel.Model->FieldOfColumn(cur.isValid() ? cur.column() : 0);
    }
    db::DataSource* source = APanel.Model->GetDataSource();
    const bool memo = field && IsMemo(*field);
    // At most one of the two controls is bound at a time. The other loses source and field name,
    // so a hidden control cannot keep hold of a field of the previous result.
    APanel.DetailEdit->SetDataSource(field && !memo ? source : nullptr);
    APanel.DetailEdit->SetDataField(field && !memo ? field->FieldName() : QString());
    APanel.DetailMemo->SetDataSource(memo ? source : nullptr);
    APanel.DetailMemo->SetDataField(memo ? field->FieldName() : QString());
    APanel.DetailEdit->setVisible(field && !memo);
    APanel.DetailMemo->setVisible(memo);
    APanel.FieldLabel->setText(field ? field->DisplayLabel() : QString());
    // Editing a detail needs both a writable explorer and a live result.
    const bool readOnly = !Writable() || !AQuery.RequestLive();
    APanel.DetailEdit->setReadOnly(readOnly);
    APanel.DetailMemo->setReadOnly(readOnly);
}

void TfrmDBExplorerKW::ExportData(bool AFromSQLPage)
{
    S_ShowErrors([&] {
        // Chooses the query the user is looking at: the SQL page's result, the embedded form's
        // rows for a model entity, or else the plain select's. A source that is missing, closed or
        // empty ends in the message below.
        db::DataSet* source = nullptr;
        if (AFromSQLPage)
            source = FQrySQLData.get();
        else if (TDBExplEntiNodeInfoKW* info = NodeInfo(tvEntities->currentItem()); info && info->IsInMeta())
            source = FEmbeddedForm ? &FEmbeddedForm->qryDaten : nullptr;
        else
            source = FQryNonSkemaData.get();
        if (!source || !source->Active() || source->IsEmpty())
            SchemabankError(QStringLiteral("There are no data to export!"));
        TExportDataSetKW exp;
        // Must stand before First() moves the cursor, as the export walks through all rows of a
        // dataset that is also on screen.
        const db::RowVisitGuard visit(*source);
        source->First();
        exp.SetDataset(source);
        exp.SetShowProgress(true);
        exp.ExportMemos = true;
        exp.SetFieldSeparatorType(TDatasetExportFieldSeparatorKW::defsSEMICOLONkw);
        // Offers the file of the last export, which the settings keep between sessions.
        exp.FileName = FDataExportFile;
        exp.TopHeaderLine = QStringLiteral("DataExport");
        exp.CanExportToClipboard = true;
        exp.AddAllFields();
        if (!exp.GetExportOptionsFromUser(true, true, this))
            return;
        // The question about replacing concerns a file only. Any answer but yes ends the export,
        // and the refused name is not remembered.
        if (!exp.ExportToClipboard) {
            if (QFile::exists(exp.FileName) &&
                S_WDBoxYesNoDefNo(S_BoxFormat(QStringLiteral("File %S exists already! Do you want to replace it?"),
                                              {exp.FileName})) != mrYes)
                return;
            FDataExportFile = exp.FileName;
        }
        exp.ExportDataset();
    });
}

void TfrmDBExplorerKW::ReadSettings()
{
    // Reading fails as a whole or not at all for the user: any standard exception leaves the paths
    // as they are and the window opens regardless.
    try {
        const auto reg = ApplicationSkema().CreateProjectRegistryObj(true);
        FSQLScriptDir = reg->ReadString(kSettingsSection, QStringLiteral("SQLScriptDir"), QString());
        FDataExportFile = reg->ReadString(kSettingsSection, QStringLiteral("DataExportFile"), QString());
    } catch (const std::exception&) {
        // Without an application component the explorer starts without remembered places.
    }
}

void TfrmDBExplorerKW::WriteSettings()
{
    // Called from the destructor, where an escaping exception would end the program, so standard
    // exceptions stop here.
    try {
        const auto reg = ApplicationSkema().CreateProjectRegistryObj(false);
        reg->WriteString(kSettingsSection, QStringLiteral("SQLScriptDir"), FSQLScriptDir);
        reg->WriteString(kSettingsSection, QStringLiteral("DataExportFile"), FDataExportFile);
    } catch (const std::exception&) {
        // A destructor cannot report; the places are simply not kept.
    }
}
