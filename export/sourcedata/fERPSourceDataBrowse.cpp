/*
 * Shows the rows of one source table in a grid with a filter row, a detail panel and an export.
 * The constructor only builds and wires the widgets; Init creates the query that suits the table
 * type, prepares it and hangs it behind dsQBE, the one data source that grid, navigator and filter
 * controls share. There qbeShow supplies the filter rows and the query the data rows. Scroll and
 * open hooks of the query keep the labels up to date, and a timer delays the rebuilding of the
 * detail pages while the panel is being resized.
 */
#include "fERPSourceDataBrowse.h"

#include "TalvexMetObjGen.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "controls/kwDBCtrNav.h"
#include "datasets/kwDatasetSkemaHelper.h"
#include "export/kwExportDataSet.h"
#include "forms/kwDatasetFieldList.h"
#include "grids/kwCompSaver.h"
#include "grids/kwDBGrids.h"
#include "qbe/kwQryCtr.h"
#include "settings/TalvexProgSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows the wait cursor for the life of the object, so it also goes away on an exception. Qt
// stacks override cursors and each set needs one restore; a copy would restore twice, hence no
// copying.
class TCursorGuard
{
public:
    TCursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorGuard() { QApplication::restoreOverrideCursor(); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;
};

} // namespace

TfrmERPSourceDataBrowse::TfrmERPSourceDataBrowse(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmERPSourceDataBrowse"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);

    auto* pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* header = new QHBoxLayout(pnlHeader);
    header->setContentsMargins(0, 0, 0, 0);
    btnShowDetail = new QToolButton(pnlHeader);
    btnShowDetail->setObjectName(QStringLiteral("btnShowDetail"));
    btnShowDetail->setCheckable(true);
    btnShowDetail->setIcon(S_ThemeIcon(QStringLiteral("view-list-details"), QStringLiteral("view-list")));
    btnShowDetail->setToolTip(QStringLiteral("Show Detail"));
    header->addWidget(btnShowDetail);
    qbeController = new TQBEControllerKW(pnlHeader);
    qbeController->setObjectName(QStringLiteral("qbeController"));
    qbeController->SetDataSource(&dsQBE);
    header->addWidget(qbeController);
    header->addStretch(1);
    top->addWidget(pnlHeader);

    splDetail = new QSplitter(Qt::Horizontal, this);
    splDetail->setObjectName(QStringLiteral("splDetail"));
    dbGrid = new TDBGridKW(splDetail);
    dbGrid->setObjectName(QStringLiteral("dbGrid"));
    // The two options are added to those the grid already has; assigning the set alone would drop
    // the others.
    dbGrid->SetOptionsKW(dbGrid->OptionsKW() |
                         TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort, TOptDBGridKW::ogOverrideColumnColors});
    dbGrid->SetDataSource(&dsQBE);
    pnlDetail = new QWidget(splDetail);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    auto* detail = new QVBoxLayout(pnlDetail);
    detail->setContentsMargins(0, 0, 0, 0);
    pcDetails = new QTabWidget(pnlDetail);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    auto* tsDetails = new QWidget(pcDetails);
    tsDetails->setObjectName(QStringLiteral("tsDetails"));
    pcDetails->addTab(tsDetails, QStringLiteral("Detail"));
    detail->addWidget(pcDetails);
    splDetail->setStretchFactor(0, 3);
    splDetail->setStretchFactor(1, 1);
    pnlDetail->installEventFilter(this);
    top->addWidget(splDetail, 1);

    auto* pnlNav = new QWidget(this);
    pnlNav->setObjectName(QStringLiteral("pnlNav"));
    auto* nav = new QHBoxLayout(pnlNav);
    nav->setContentsMargins(0, 0, 0, 0);
    lblSAPPoolBlobLenCap = new QLabel(QStringLiteral("Binary-Data-Length:"), pnlNav);
    lblSAPPoolShowBlobSize = new QLabel(QStringLiteral("..."), pnlNav);
    lblSAPPoolShowBlobSize->setObjectName(QStringLiteral("lblSAPPoolShowBlobSize"));
    lblSAPPoolBlobLenCap->setVisible(false);
    lblSAPPoolShowBlobSize->setVisible(false);
    lblERPSourceQryRecInfo = new QLabel(pnlNav);
    lblERPSourceQryRecInfo->setObjectName(QStringLiteral("lblERPSourceQryRecInfo"));
    lblERPSourceQryRecLimitInfo = new QLabel(pnlNav);
    lblERPSourceQryRecLimitInfo->setObjectName(QStringLiteral("lblERPSourceQryRecLimitInfo"));
    {
        QPalette p = lblERPSourceQryRecLimitInfo->palette();
        p.setColor(QPalette::WindowText, QColor(Qt::red));
        lblERPSourceQryRecLimitInfo->setPalette(p);
    }
    butERPSourceQryRecLimitChange = new QPushButton(QStringLiteral("Change No of Rec Limit"), pnlNav);
    butERPSourceQryRecLimitChange->setObjectName(QStringLiteral("butERPSourceQryRecLimitChange"));
    dbNav = new TDBNavigatorKW(pnlNav);
    dbNav->setObjectName(QStringLiteral("dbNav"));
    dbNav->SetVisibleButtons(TNavButtonSetKW{TNavigateBtnKW::nbPrior, TNavigateBtnKW::nbNext});
    dbNav->SetDataSource(&dsQBE);
    btnExport = new QPushButton(S_ThemeIcon(QStringLiteral("document-save-as"), QStringLiteral("document-save")),
                                QStringLiteral("Export Selected Data"), pnlNav);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    nav->addWidget(lblSAPPoolBlobLenCap);
    nav->addWidget(lblSAPPoolShowBlobSize);
    nav->addSpacing(12);
    nav->addWidget(lblERPSourceQryRecInfo);
    nav->addSpacing(5);
    nav->addWidget(lblERPSourceQryRecLimitInfo);
    nav->addStretch(1);
    nav->addWidget(butERPSourceQryRecLimitChange);
    nav->addWidget(dbNav);
    nav->addWidget(btnExport);
    top->addWidget(pnlNav);

    mnuSAPPool_Grid = new QMenu(this);
    mnuSAPPool_Grid->setObjectName(QStringLiteral("mnuSAPPool_Grid"));
    mnuSAPPool_ShowBlobDataLength = mnuSAPPool_Grid->addAction(QStringLiteral("Show Blob Data Length"));
    mnuSAPPool_ShowBlobDataLength->setCheckable(true);
    mnuSAPPool_Grid->addSeparator();
    mnuSAPPool_ExportVarData = mnuSAPPool_Grid->addAction(QStringLiteral("Dump VarData of a row..."));
    mnuSAPPool_ExportBlobData = mnuSAPPool_Grid->addAction(QStringLiteral("Include VarData to Export"));
    mnuSAPPool_ExportBlobData->setCheckable(true);
    dbGrid->SetUserPopup(mnuSAPPool_Grid);
    // Each source table keeps a layout of its own.
    TCompSaverGridKW* saver = S_AddGridLayoutSaver(dbGrid, pnlNav, true);
    // Adds the table's entity name to the saver's id. As long as no dataset or entity is bound,
    // the id stays as it came.
    saver->OnGetSettingID = [this](QString& AId) {
        if (db::DataSet* ds = dbGrid->DataSet())
            if (TEntityKW* entity = TDataSetSkemaHelperKW::MetaEntity(*ds))
                AId += entity->Name();
    };
    nav->insertWidget(nav->indexOf(dbNav), saver);

    // The toggled signal also fires when code changes the check state, so the panel follows in
    // either case; the menu actions use triggered, which setChecked does not emit.
    connect(btnShowDetail, &QToolButton::toggled, this, [this] { btnShowDetailClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(butERPSourceQryRecLimitChange, &QPushButton::clicked, this, [this] { butERPSourceQryRecLimitChangeClick(); });
    connect(mnuSAPPool_ShowBlobDataLength, &QAction::triggered, this, [this] { mnuSAPPool_ShowBlobDataLengthClick(); });
    connect(mnuSAPPool_ExportVarData, &QAction::triggered, this, [this] { mnuSAPPool_ExportVarDataClick(); });
    connect(mnuSAPPool_ExportBlobData, &QAction::triggered, this, [this] { mnuSAPPool_ExportBlobDataClick(); });
    // Single shot, and each new start restarts the wait: a quick run of resize events leads to one
    // timeout after the last of them.
    TimerDetail.setSingleShot(true);
    connect(&TimerDetail, &QTimer::timeout, this, [this] { TimerDetailTimer(); });

    qbeShow.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewNorm);
    qbeShow.SetMinRecordCount(0);
    // The panel starts hidden; the button shows it while it is down.
    btnShowDetailClick();
}

// Takes the chain apart from the viewers down to the data: the widgets let go of dsQBE, then dsQBE
// of its datasets, then qbeShow of the query, and the query is freed last. The order matters
// because the child widgets live until the QWidget destructor, which runs after the members of
// this class are gone; a widget still bound to dsQBE would then hold a dangling pointer.
TfrmERPSourceDataBrowse::~TfrmERPSourceDataBrowse()
{
    pnlDetail->removeEventFilter(this);
    TimerDetail.stop();
    FDetailFields.reset();
    dbGrid->SetDataSource(nullptr);
    dbNav->SetDataSource(nullptr);
    qbeController->SetDataSource(nullptr);
    dsQBE.SetDataSet(nullptr);
    dsQBE.SetQBEDataSet(nullptr);
    dsQBE.SetQueryDataSet(nullptr);
    qbeShow.Close();
    qbeShow.SetQueryDataSet(nullptr);
    qbeShow.SetMetaSource(nullptr);
    FERPSourceDataQuery.reset();
}

// Null when no query exists yet and also when the query is of another class, so callers test the
// result and the pool-only parts stay idle for other tables.
TERPSourceDataQuerySAPPool* TfrmERPSourceDataBrowse::PoolQuery() const
{
    return dynamic_cast<TERPSourceDataQuerySAPPool*>(FERPSourceDataQuery.get());
}

// Returns false, with AErrorMsg as InitSQL left it, when the query cannot be prepared; this call
// has then bound neither grid nor detail panel to it. On success the order is query, qbeShow,
// dsQBE, grid, details, as each relies on what was set up before it.
bool TfrmERPSourceDataBrowse::Init(const QString& ATableName, const QString& ASQLTableName, QString& AErrorMsg,
                                   TDD_TableType ADD_TableType)
{
    AErrorMsg.clear();
    FDD_TableType = ADD_TableType;
    FERPSourceDataQuery = ERPSourceDataQueryClass_By_DD_TableType(ADD_TableType);
    // The hooks are set before InitSQL, so an open or scroll during it already reaches them. They
    // capture this, which holds because the window owns the query and frees it in its destructor.
    FERPSourceDataQuery->AfterScroll = [this](db::DataSet&) { QueryAfterScroll(); };
    FERPSourceDataQuery->AfterOpen = [this](db::DataSet&) { QueryAfterOpen(); };
    // The source's rows are only read; the grid stays editable for its filter row, whose criteria
    // belong to the QBE rows.
    FERPSourceDataQuery->SetUpdateOptionsReadOnly(true);
    // Set before InitSQL, so the limit is known when the query is prepared. Without program
    // settings the query keeps its own limit.
    if (TalvexProgSetting)
        FERPSourceDataQuery->SetMaxRecords(TalvexProgSetting->SelectMaxRecordLimit_ERPSourceQry);
    if (auto* pool = PoolQuery())
        pool->SaveDialog = [this](const QString& AFolder, const QString& AFileName) {
            TFileDialogRequestKW r;
            r.Kind = TFileDialogKindKW::fdkSave;
            r.Directory = AFolder;
            r.FileName = AFileName;
            r.NameFilters = QStringList{QStringLiteral("VarData dump (*.dmp)")};
            r.DefaultExt = QStringLiteral("dmp");
            Q_UNUSED(this);
            return S_RunFileDialog(r).value_or(QString());
        };
    qbeController->setVisible(IsPhysicalDBTableType(ADD_TableType));
    setWindowTitle(QStringLiteral("Prepare Table: ") + ATableName + QStringLiteral(" ..."));
    bool ok = false;
    {
        // The braces end the guard right after InitSQL, so the wait cursor is gone before the
        // result is handled.
        TCursorGuard wait;
        ok = FERPSourceDataQuery->InitSQL(ATableName, ASQLTableName,
                                          TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse, AErrorMsg);
    }
    if (!ok) {
        // A limit the source cannot serve is not offered again for the next table.
        if (TalvexProgSetting) {
            // A stored limit of 1000000, say, becomes 2500 here, and the write that follows keeps
            // it for later sessions.
            TalvexProgSetting->SelectMaxRecordLimit_ERPSourceQry = 2500;
            TalvexProgSetting->WriteToReg_Options_SelectMaxRecordLimits();
        }
        return false;
    }
    TERPSourceDataQueryBase& q = *FERPSourceDataQuery;
    // The raw bytes say nothing on screen: the grid shows the decoded fields, the export may add them.
    if (auto* pool = PoolQuery(); pool && pool->VarDataField())
        pool->VarDataField()->SetVisible(false);
    qbeShow.SetMetaSource(q.MetaSource());
    qbeShow.SetQueryDataSet(&q);
    qbeShow.SetMetaEntity(q.MetaEntity());
    qbeShow.Open();
    dsQBE.SetQueryDataSet(&q);
    dsQBE.SetQBEDataSet(&qbeShow);
    dsQBE.SetDisplayMode(TDataSourceKWDisplayMode::DataSourceKWDispData);
    // The grid has been bound since the constructor, when dsQBE had no datasets; letting go and
    // binding again makes it start afresh from the ones just set.
    dbGrid->SetDataSource(nullptr);
    dbGrid->SetDataSource(&dsQBE);
    dbGrid->resizeColumnsToContents();
    // The columns are known now: the window may ask for their width when it is fitted.
    dbGrid->updateGeometry();
    BuildDetails();
    // The SQL name joins the title only if it says something new: ZT1 with KAPOL gives ZT1 /
    // KAPOL, while ZT1 with ZT1 or with blanks gives plain ZT1. The comparison is case-sensitive.
    const QString n = !ASQLTableName.trimmed().isEmpty() && ASQLTableName.trimmed() != ATableName
                          ? ATableName + QStringLiteral(" / ") + ASQLTableName.trimmed()
                          : ATableName;
    const TEntityGenERP* ent = q.ERPEntity();
    setWindowTitle(QStringLiteral("Show Table: ") + n + QStringLiteral(" / ") + (ent ? ent->Lbl() : QString()) +
                   QStringLiteral(" / (") + TDD_TableType_Enum::TypeToDescText(ADD_TableType) + u')');
    QueryAfterOpen();
    return true;
}

// Both labels are cleared first, so an inactive query leaves no numbers of an earlier one behind.
// The limit label hides when it has no text.
void TfrmERPSourceDataBrowse::QueryAfterOpen()
{
    lblERPSourceQryRecInfo->clear();
    lblERPSourceQryRecLimitInfo->clear();
    if (FERPSourceDataQuery && FERPSourceDataQuery->Active()) {
        QString recs, limit;
        FERPSourceDataQuery->GetStatusStringsForMaxRecordLimit(recs, limit);
        lblERPSourceQryRecInfo->setText(recs);
        lblERPSourceQryRecLimitInfo->setText(limit);
    }
    lblERPSourceQryRecLimitInfo->setVisible(!lblERPSourceQryRecLimitInfo->text().isEmpty());
}

// Asks for the size only while its label is shown; switching the label on calls this method, so
// the current row's size appears without a scroll.
void TfrmERPSourceDataBrowse::QueryAfterScroll()
{
    if (!mnuSAPPool_ShowBlobDataLength->isChecked())
        return;
    if (const auto* pool = PoolQuery())
        lblSAPPoolShowBlobSize->setText(QString::number(pool->BlobSize()));
}

void TfrmERPSourceDataBrowse::btnShowDetailClick()
{
    pnlDetail->setVisible(btnShowDetail->isChecked());
    // The fields of the panel need room for their values, not a quarter of the window.
    if (btnShowDetail->isChecked() && splDetail->width() > 0)
        splDetail->setSizes({splDetail->width() * 2 / 3, splDetail->width() / 3});
}

bool TfrmERPSourceDataBrowse::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == pnlDetail && AEvent->type() == QEvent::Resize)
        pnlDetailResize(static_cast<QResizeEvent*>(AEvent)->size());
    return QWidget::eventFilter(AWatched, AEvent);
}

// Only a changed height asks for new pages, and the flag stays set until the timer has served it.
// Example: going from 300x400 to 300x420 sets the flag and waits 100 ms; 320x420 follows 30 ms
// later and, with the flag still set, starts another 100 ms. A change of width alone waits 10 ms.
void TfrmERPSourceDataBrowse::pnlDetailResize(const QSize& ANewSize)
{
    if (ANewSize == FDetailSize)
        return;
    if (ANewSize.height() != FDetailSize.height())
        FDetailRebuild = true;
    FDetailSize = ANewSize;
    TimerDetail.start(FDetailRebuild ? 100 : 10);
}

void TfrmERPSourceDataBrowse::TimerDetailTimer()
{
    TimerDetail.stop();
    // Without fields the flag is left as it is, so the rebuild is still due at a later timeout.
    if (!FDetailFields)
        return;
    if (FDetailRebuild) {
        FDetailRebuild = false;
        FDetailFields->BuildDetailPages(pcDetails);
    }
}

void TfrmERPSourceDataBrowse::BuildDetails()
{
    // The fields of the query just opened; a resize later only lays them out again.
    FDetailFields.reset();
    if (!FERPSourceDataQuery)
        return;
    FDetailFields = std::make_unique<TDatasetFieldDetailListKW>(TDatasetFieldTypeKW::dftQBEField);
    FDetailFields->InitFromQuery(*FERPSourceDataQuery, &dsQBE, this);
    FDetailFields->BuildDetailPages(pcDetails);
}

void TfrmERPSourceDataBrowse::btnExportClick()
{
    if (!FERPSourceDataQuery || !FERPSourceDataQuery->Active())
        return;
    TERPSourceDataQueryBase& q = *FERPSourceDataQuery;
    // Disabled, the window hands the focus to another window of the work area, which would then stay in
    // front: the focus comes back with the window.
    struct Enable
    {
        QWidget* W;
        QPointer<QWidget> Focus;
        ~Enable()
        {
            // Enabling comes first, as a disabled widget cannot take the focus. Being in a
            // destructor, this also serves the cancel and exception paths.
            W->setEnabled(true);
            if (Focus && W->isAncestorOf(Focus))
                Focus->setFocus(Qt::OtherFocusReason);
        }
    } enable{this, isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : dbGrid};
    // Must come after the guard is built: disabling moves the focus away, and the guard has to
    // note it before.
    setEnabled(false);
    TExportDataSetKW exporter;
    exporter.SetDataset(&q);
    exporter.CanExportToClipboard = true;
    exporter.AddAllFields();
    if (TalvexProgSetting)
        TalvexProgSetting->ExpFlatFileSettingsToExportDataSet(exporter);
    exporter.SetShowProgress(true);
    if (const auto* pool = PoolQuery(); pool && mnuSAPPool_ShowBlobDataLength->isChecked()) {
        exporter.ExportBlobs = true;
        exporter.TopHeaderLine =
            QStringLiteral("Pooltable Export with VARDATA / Techn.Def: ") + pool->PoolTableDescription();
        exporter.ExportNoVisibleFields = true;
        // The exporter picks its fields by these flags: VARDATA (binary, hidden in the grid) joins now.
        exporter.RemoveAllFields();
        exporter.AddAllFields();
    }
    if (!exporter.GetExportOptionsFromUser(true, true, this))
        return;
    // Stored before the export runs, so the choices are kept even if the export fails; Cancel
    // leaves the settings untouched.
    if (TalvexProgSetting)
        TalvexProgSetting->ExportDataSetToExpFlatFileSettings(exporter);
    exporter.ProgressTitle = TTalvexProgSetting::OemVersionNameShort() + QStringLiteral(" Data Export");
    exporter.ExportDataset();
}

void TfrmERPSourceDataBrowse::butERPSourceQryRecLimitChangeClick()
{
    if (!FERPSourceDataQuery)
        return;
    FERPSourceDataQuery->DisplayChangeDialogForMaxRecord(true);
    if (TalvexProgSetting) {
        // Read back from the query, so this is the limit now in force; through the settings it is
        // also the one Init gives to the next table.
        TalvexProgSetting->SelectMaxRecordLimit_ERPSourceQry = FERPSourceDataQuery->MaxRecords();
        TalvexProgSetting->WriteToReg_Options_SelectMaxRecordLimits();
    }
    QueryAfterOpen();
}

void TfrmERPSourceDataBrowse::mnuSAPPool_ShowBlobDataLengthClick()
{
    const bool on = mnuSAPPool_ShowBlobDataLength->isChecked();
    lblSAPPoolBlobLenCap->setVisible(on);
    lblSAPPoolShowBlobSize->setVisible(on);
    QueryAfterScroll();
}

void TfrmERPSourceDataBrowse::mnuSAPPool_ExportVarDataClick()
{
    // The menu is attached to the grid whatever the table type, so the query's class has to be
    // tested here.
    if (auto* pool = PoolQuery())
        pool->ExportVarData();
}

void TfrmERPSourceDataBrowse::mnuSAPPool_ExportBlobDataClick()
{
    // Only its own check mark: the export follows "Show Blob Data Length".
}
