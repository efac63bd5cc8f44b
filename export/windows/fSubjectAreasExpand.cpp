/*
 * Expands a subject area along the relationships of its tables in three steps: set the limits,
 * run, and view the result. Init must load the area first, because the run passes its ID to the
 * exporter. Next on the first page checks and stores the limits and then calls RunExpand, which
 * works through a fresh model exporter while the log tree, status and counters follow it. The
 * members of the exported model land in FDD_SubjectAreaRes, which ResultModel shows as a list
 * whose rows can be added to an open subject area window. FRunning is set for the length of a run
 * and locks navigation and closing.
 */
#include "fSubjectAreasExpand.h"

#include "ERPModelExport.h"
#include "fExportDMWizard.h"
#include "TalvexObj.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwDateTime.h"
#include "application/kwDialogUtils.h"
#include "utils/kwError.h"
#include "logging/kwLogTree.h"
#include "application/kwLook.h"
#include "settings/TalvexProgSettings.h"
#include "subjectareas/SubjectAreaDrag.h"
#include "subjectareas/SubjectAreaMembersModel.h"
#include "subjectareas/fSubjectAreas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

using TEnt = TEntityObjSQLHelperKW;

namespace {

// The explicit range matters because a spin box stops at 99 by default, too low for the entity
// limit. It also clamps stored settings: a saved level of 120 would appear as 99.
QSpinBox* NewLevel(QWidget* AParent, const QString& AName, int AMax)
{
    auto* e = new QSpinBox(AParent);
    e->setObjectName(AName);
    e->setRange(0, AMax);
    return e;
}

} // namespace

// FDD_SubjectArea holds the area to expand and FDD_SubjectAreaRes the outcome of the run. Both are
// created before the body, because the result model is given the second one while the pages are
// built.
TfrmSubjectAreaExpand::TfrmSubjectAreaExpand(QWidget* AParent)
    : QWidget(AParent), FDD_SubjectArea(std::make_unique<TDD_SubjectArea>()),
      FDD_SubjectAreaRes(std::make_unique<TDD_SubjectArea>())
{
    setObjectName(QStringLiteral("frmSubjectAreaExpand"));
    setWindowTitle(QStringLiteral("Expand Subject Area"));
    setWindowIcon(S_ThemeIcon(QStringLiteral("meta-relationship-to-child")));
    auto* lay = new QVBoxLayout(this);
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblHeader->setFont(bold);
    lblHeader->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(lblHeader);
    // The pages must be added in the order of PageLevels, PageStatus and PageResult, since those
    // values are used as stack indexes and Back simply goes one index down.
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    lay->addWidget(pcPages, 1);

    // Page 1: the limits.
    auto* p1 = new QWidget(pcPages);
    auto* p1lay = new QVBoxLayout(p1);
    auto* title1 = new QLabel(QStringLiteral("Set Relationship levels"), p1);
    title1->setFont(bold);
    p1lay->addWidget(title1);
    auto* parents = new QGroupBox(QStringLiteral("Follow Parent Relationships"), p1);
    auto* pform = new QFormLayout(parents);
    pform->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtLimitParentPKLevel = NewLevel(parents, QStringLiteral("edtLimitParentPKLevel"), 99);
    edtLimitParentNonPKLevel = NewLevel(parents, QStringLiteral("edtLimitParentNonPKLevel"), 99);
    pform->addRow(QStringLiteral("Identifying Relationships up to level:"), edtLimitParentPKLevel);
    pform->addRow(QStringLiteral("Non identifying Relationships up to level:"), edtLimitParentNonPKLevel);
    p1lay->addWidget(parents);
    auto* children = new QGroupBox(QStringLiteral("Follow Child Relationships"), p1);
    auto* cform = new QFormLayout(children);
    cform->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtLimitChildLevel = NewLevel(children, QStringLiteral("edtLimitChildLevel"), 99);
    cbLimitChildType = new QComboBox(children);
    cbLimitChildType->setObjectName(QStringLiteral("cbLimitChildType"));
    // The position of an entry is converted to TExportChildRelatType and back, both for the
    // settings and for the run. Reordering the entries or inserting one would change the meaning
    // of stored values.
    cbLimitChildType->addItems(
        {QStringLiteral("identifying child relationships"), QStringLiteral("all child relationships")});
    cform->addRow(QStringLiteral("Down to level:"), edtLimitChildLevel);
    cform->addRow(QStringLiteral("Type:"), cbLimitChildType);
    p1lay->addWidget(children);
    auto* advanced = new QGroupBox(QStringLiteral("Advanced Settings"), p1);
    auto* aform = new QFormLayout(advanced);
    aform->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtLimitNoOfEntities = NewLevel(advanced, QStringLiteral("edtLimitNoOfEntities"), 999999);
    cbLimitIncludeOrgTabViewsToResult = new QCheckBox(advanced);
    cbLimitIncludeOrgTabViewsToResult->setObjectName(QStringLiteral("cbLimitIncludeOrgTabViewsToResult"));
    aform->addRow(QStringLiteral("Limit to No of entities (0=no limit):"), edtLimitNoOfEntities);
    aform->addRow(QStringLiteral("Include original Subject Area tables/views in result:"),
                  cbLimitIncludeOrgTabViewsToResult);
    p1lay->addWidget(advanced);
    p1lay->addStretch(1);
    pcPages->addWidget(p1);

    // Page 2: the run.
    auto* p2 = new QWidget(pcPages);
    auto* p2lay = new QVBoxLayout(p2);
    auto* title2 = new QLabel(QStringLiteral("Expand Status"), p2);
    title2->setFont(bold);
    p2lay->addWidget(title2);
    lblStatus = new QLabel(p2);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    p2lay->addWidget(lblStatus);
    auto* counters = new QHBoxLayout;
    counters->addWidget(new QLabel(QStringLiteral("Entities:"), p2));
    lblNoEntities = new QLabel(QStringLiteral("-"), p2);
    lblNoEntities->setObjectName(QStringLiteral("lblNoEntities"));
    counters->addWidget(lblNoEntities);
    counters->addSpacing(20);
    counters->addWidget(new QLabel(QStringLiteral("Rels:"), p2));
    lblNoRelations = new QLabel(QStringLiteral("-"), p2);
    lblNoRelations->setObjectName(QStringLiteral("lblNoRelations"));
    counters->addWidget(lblNoRelations);
    counters->addStretch(1);
    p2lay->addLayout(counters);
    FLogTree = new TLogTreeKW(p2);
    FLogTree->setObjectName(QStringLiteral("FLogTree"));
    FLogTree->ExpandLevel = 2;
    FLogTree->ExpandAndCollapseLevel = 10;
    p2lay->addWidget(FLogTree, 1);
    // The exporter is fetched through a function rather than passed as a pointer, because each run
    // creates a new one and there is none before the first run.
    InstallModelExportLogTreeEvents(*FLogTree, *lblStatus, [this] { return FERPModelExport.get(); },
                                    [this] { SetCounters(false); });
    pcPages->addWidget(p2);

    // Page 3: the result.
    auto* p3 = new QWidget(pcPages);
    auto* p3lay = new QVBoxLayout(p3);
    lvSubjectAreaMembers = new QTreeView(p3);
    lvSubjectAreaMembers->setObjectName(QStringLiteral("lvSubjectAreaMembers"));
    ResultModel = new TSubjectAreaMembersModelKW(this);
    ResultModel->SetSubjectArea(FDD_SubjectAreaRes.get());
    lvSubjectAreaMembers->setModel(ResultModel);
    lvSubjectAreaMembers->setRootIsDecorated(false);
    lvSubjectAreaMembers->setUniformRowHeights(true);
    lvSubjectAreaMembers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSubjectAreaMembers->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The chosen rows drag as member lines to the subject-area window, as the other lists of tables do.
    InstallSubjectAreaDragSource(lvSubjectAreaMembers, [this]() -> QMimeData* {
        // A selected row contributes one index per column here. With nothing selected the function
        // returns null, so there is no data to drag.
        const QModelIndexList rows = lvSubjectAreaMembers->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? nullptr : ResultModel->mimeData(rows);
    });
    lvSubjectAreaMembers->header()->resizeSection(0, 220);
    lvSubjectAreaMembers->header()->resizeSection(1, 320);
    // A header sends sectionClicked only when its sections are clickable, and the sorting
    // connected below depends on that signal.
    lvSubjectAreaMembers->header()->setSectionsClickable(true);
    lvSubjectAreaMembers->setContextMenuPolicy(Qt::CustomContextMenu);
    p3lay->addWidget(lvSubjectAreaMembers, 1);
    pcPages->addWidget(p3);

    mnuPopLVSubjectAreaMembers = new QMenu(this);
    mnuPopLVSubjectAreaMembers->setObjectName(QStringLiteral("mnuPopLVSubjectAreaMembers"));
    // This text is only a placeholder. The popup handler writes the real one, with the number of
    // rows and the target area, before the entry is shown.
    mnuAddSelectedItems =
        mnuPopLVSubjectAreaMembers->addAction(QStringLiteral("Add selected tables&&views to subject area xxx"));
    mnuAddSelectedItems->setObjectName(QStringLiteral("mnuPopLVSubjectAreaMembers_AddSelectedItemsToSubjectArea"));
    mnuSelectAll = mnuPopLVSubjectAreaMembers->addAction(QStringLiteral("Select All"));
    mnuSelectAll->setObjectName(QStringLiteral("mnuPopLVSubjectAreaMembers_SelectedAll"));
    connect(mnuAddSelectedItems, &QAction::triggered, this,
            [this] { S_ShowErrors([this] { mnuPopLVSubjectAreaMembers_AddSelectedItemsToSubjectAreaClick(); }); });
    connect(mnuSelectAll, &QAction::triggered, this, [this] { mnuPopLVSubjectAreaMembers_SelectedAllClick(); });
    // The entries are brought up to date first, and the menu opens only if one of them is visible,
    // which avoids an empty popup when no row is selected. For a scroll area Qt reports the
    // position relative to the viewport, hence the mapping through it.
    connect(lvSubjectAreaMembers, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        mnuPopLVSubjectAreaMembersPopup();
        if (mnuAddSelectedItems->isVisible() || mnuSelectAll->isVisible())
            mnuPopLVSubjectAreaMembers->popup(lvSubjectAreaMembers->viewport()->mapToGlobal(APos));
    });
    connect(lvSubjectAreaMembers->header(), &QHeaderView::sectionClicked, this,
            [this](int AColumn) { ResultModel->SortByColumnClick(AColumn); });

    lblHint =
        new QLabel(QStringLiteral("Select all or required rows then Right Mouse Click or \r\ndrag and drop to add to "
                                  "the selected Subject Area"),
                   this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblElementsCount = new QLabel(this);
    lblElementsCount->setObjectName(QStringLiteral("lblElementsCount"));
    auto* info = new QHBoxLayout;
    info->addWidget(lblHint, 1);
    info->addWidget(lblElementsCount);
    lay->addLayout(info);

    auto* buttons = new QHBoxLayout;
    btnStopExport = new QPushButton(S_ThemeIcon(QStringLiteral("process-stop")), QStringLiteral("Stop Process"), this);
    btnStopExport->setObjectName(QStringLiteral("btnStopExport"));
    btnBack = new QPushButton(QStringLiteral("< Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnExport = new QPushButton(QStringLiteral("Next >"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnStopExport);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { btnExportClick(); }); });
    connect(btnStopExport, &QPushButton::clicked, this, [this] { btnStopExportClick(); });
    // Goes through close and thus through closeEvent, so the check for a running expansion applies
    // to this button as well as to the window frame.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);

    // Starts with the limits of the last run that passed the check in btnExportClick. Without a
    // settings object the levels stay at 0 and the first child type is selected.
    if (TalvexProgSetting) {
        TTalvexProgSetting& s = *TalvexProgSetting;
        s.ReadFromReg_Options_SubjectAreaExpand();
        edtLimitParentPKLevel->setValue(s.SubjectAreaExpandLimitParentPKLevel);
        edtLimitParentNonPKLevel->setValue(s.SubjectAreaExpandLimitParentNonPKLevel);
        edtLimitChildLevel->setValue(s.SubjectAreaExpandLimitChildLevel);
        cbLimitChildType->setCurrentIndex(int(s.SubjectAreaExpandLimitChildType));
        edtLimitNoOfEntities->setValue(s.SubjectAreaExpandLimitNoOfEntities);
        cbLimitIncludeOrgTabViewsToResult->setChecked(s.SubjectAreaExpandLimitIncludeOrgTabViewsToResult);
    }
    pcPages->setCurrentIndex(PageLevels);
    UpdateButtons();
}

TfrmSubjectAreaExpand::~TfrmSubjectAreaExpand()
{
    // The log tree lets go of the exporter's log before the exporter goes.
    FLogTree->SetLogList(nullptr);
    // ResultModel is a Qt child of this widget and is deleted only after the members are gone, so
    // it has to let go of FDD_SubjectAreaRes while that still exists.
    ResultModel->SetSubjectArea(nullptr);
}

// Loads the record of the area to expand. Its members are not read here but in RunExpand, and only
// when they are to be left out of the result.
void TfrmSubjectAreaExpand::Init(int ADD_SubjectAreaID)
{
    FDD_SubjectArea->ClearAllAttrValues();
    FDD_SubjectArea->SetDD_SUBJECTAREA_ID(ADD_SubjectAreaID);
    // Cleared before the read, so that the test below reflects this read and not an earlier one.
    FDD_SubjectArea->SetFound(false);
    TEnt::DBRead(*FDD_SubjectArea);
    if (!FDD_SubjectArea->Found())
        SchemabankError(QStringLiteral("internal error TfrmSubjectAreaExpand / subject area not found"));
    lblHeader->setText(QStringLiteral("Expand Subject Area '") + FDD_SubjectArea->DD_SUBJECTAREANAME() + u'\'');
    // The result area carries the same ID, but its items come from the exported model.
    FDD_SubjectAreaRes->SetDD_SUBJECTAREA_ID(ADD_SubjectAreaID);
}

int TfrmSubjectAreaExpand::DD_SubjectAreaID() const
{
    return FDD_SubjectArea->DD_SUBJECTAREA_ID();
}

QString TfrmSubjectAreaExpand::DD_SubjectAreaName() const
{
    return FDD_SubjectArea->DD_SUBJECTAREANAME();
}

int TfrmSubjectAreaExpand::CurrentPage() const
{
    return pcPages->currentIndex();
}

// Derives the state of all buttons from the current page and FRunning, so it must be called after
// either of them changes. During a run only Stop is enabled. After a stopped run the status page
// offers Back and Next again, and Next then starts another run.
void TfrmSubjectAreaExpand::UpdateButtons()
{
    const int page = CurrentPage();
    btnBack->setEnabled(!FRunning && page != PageLevels);
    btnExport->setEnabled(!FRunning && page != PageResult);
    btnCancel->setEnabled(!FRunning);
    btnCancel->setText(page == PageResult ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    btnStopExport->setEnabled(FRunning);
    btnStopExport->setVisible(page == PageStatus);
    const bool result = page == PageResult && !FRunning;
    lblHint->setVisible(result);
    lblElementsCount->setVisible(result);
    // Set on every call, even while the label is hidden, so the number is right as soon as the
    // result page appears.
    lblElementsCount->setText(QStringLiteral("Total %1 Elements").arg(FDD_SubjectAreaRes->ItemCount()));
}

// Shows a dash when reset or when no exporter exists, otherwise the exporter's current figures.
// The log tree callback calls it with false during a run, which keeps the numbers moving.
void TfrmSubjectAreaExpand::SetCounters(bool AReset)
{
    const TERPModelExport* ex = FERPModelExport.get();
    lblNoEntities->setText(AReset || !ex ? QStringLiteral("-") : QString::number(ex->NoOfEntitiesExported()));
    lblNoRelations->setText(AReset || !ex ? QStringLiteral("-") : QString::number(ex->NoOfRelationshipsExported()));
}

void TfrmSubjectAreaExpand::btnBackClick()
{
    if (FRunning || CurrentPage() == PageLevels)
        return;
    // Goes from the result to the status page and from there to the limits. Nothing is discarded,
    // so the last log and result remain until the next run replaces them.
    pcPages->setCurrentIndex(CurrentPage() - 1);
    UpdateButtons();
}

// Next on the first page goes through the check, the saving and the run in one click. On the
// status page it skips the first two and runs again with the values still in the controls.
void TfrmSubjectAreaExpand::btnExportClick()
{
    if (FRunning)
        return;
    const int page = CurrentPage();
    if (page == PageResult)
        return;
    if (page == PageLevels) {
        // Equal levels pass. For example, 3 identifying and 2 non-identifying levels are accepted,
        // while 2 and 3 bring up the message and leave the user on the page with nothing saved.
        if (edtLimitParentPKLevel->value() < edtLimitParentNonPKLevel->value()) {
            S_WBox(
                QStringLiteral("Level Limit for Indentifying Parent Relationships\r\nhas to be greater/equal the Limit "
                               "\r\nfor the Non Identifying Parent Relationships"));
            return;
        }
        if (TalvexProgSetting) {
            TTalvexProgSetting& s = *TalvexProgSetting;
            s.SubjectAreaExpandLimitParentPKLevel = edtLimitParentPKLevel->value();
            s.SubjectAreaExpandLimitParentNonPKLevel = edtLimitParentNonPKLevel->value();
            s.SubjectAreaExpandLimitChildLevel = edtLimitChildLevel->value();
            s.SubjectAreaExpandLimitChildType = TExportChildRelatType(cbLimitChildType->currentIndex());
            s.SubjectAreaExpandLimitNoOfEntities = edtLimitNoOfEntities->value();
            s.SubjectAreaExpandLimitIncludeOrgTabViewsToResult = cbLimitIncludeOrgTabViewsToResult->isChecked();
            s.WriteToReg_Options_SubjectAreaExpand();
        }
        // The page changes before the run starts, because RunExpand returns only when the run is
        // over and its log and Stop button are on this page.
        pcPages->setCurrentIndex(PageStatus);
        UpdateButtons();
    }
    RunExpand();
    // A stopped run stays on the status page with its log. A run that ended with an error but was
    // not stopped still moves on, showing whatever the model contained by then.
    if (FERPModelExport && !FERPModelExport->IsTerminated())
        pcPages->setCurrentIndex(PageResult);
    // The running flag already refreshed the buttons when RunExpand ended, but the page may have
    // changed since.
    UpdateButtons();
}

// Only asks the exporter to end. The call in RunExpand returns when the exporter reacts, and the
// result is then filled from the model so far.
void TfrmSubjectAreaExpand::btnStopExportClick()
{
    if (FERPModelExport)
        FERPModelExport->Terminate();
}

// Performs one complete run with the values in the controls and returns when it is over. The
// exporter stays alive afterwards, since the log tree still shows its messages and the counters
// read from it.
void TfrmSubjectAreaExpand::RunExpand()
{
    // Ties FRunning to the scope of the method. An exception while the result is read would also
    // clear the flag, otherwise the window could no longer be closed or used.
    struct RunningFlag
    {
        TfrmSubjectAreaExpand& F;
        explicit RunningFlag(TfrmSubjectAreaExpand& A) : F(A)
        {
            F.FRunning = true;
            F.UpdateButtons();
        }
        ~RunningFlag()
        {
            F.FRunning = false;
            F.UpdateButtons();
        }
    } running(*this);
    // The log list belongs to the exporter, so the tree must release the old list before the next
    // line destroys its owner, and receives the new one afterwards.
    FLogTree->SetLogList(nullptr);
    FERPModelExport = std::make_unique<TERPModelExport>();
    FLogTree->SetLogList(&FERPModelExport->LogTreeMessageList());
    lblStatus->setText(QStringLiteral("Starting ..."));
    // Shows dashes until the first progress report, instead of the zeros or old figures of an
    // exporter.
    SetCounters(true);
    TERPModelExport& ex = *FERPModelExport;
    ex.LimitParentPKLevel = edtLimitParentPKLevel->value();
    ex.LimitParentNonPKLevel = edtLimitParentNonPKLevel->value();
    ex.LimitChildLevel = edtLimitChildLevel->value();
    ex.LimitChildType = TExportChildRelatType(cbLimitChildType->currentIndex());
    ex.LimitNoOfEntities = edtLimitNoOfEntities->value();
    // The result lists tables and views only, so the run does without indices and attributes.
    ex.IncludeIndices = false;
    ex.IncludeAttributes = false;
    // The file is a by-product of the export. The result page is filled from the exporter's model
    // in memory and never reads it.
    ex.TargetFileName = FWorkDir.isValid() ? FWorkDir.filePath(QStringLiteral("SubjectAreaExpand.csv")) : QString();
    try {
        ex.BuildAndExportModel({DD_SubjectAreaID()}, TERPModelExportTargetType::erp_modexp_targettype_CSV);
    } catch (const std::exception& e) {
        // The exporter's own first log entry lies before its error handling: a stop (or a failure) seen
        // there leaves it by an exception. The run still ends as a stopped or failed one, with the model so far.
        if (ex.IsTerminated())
            ex.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrWarning,
                                          QStringLiteral("Export Terminated by the User"), true, {});
        else
            ex.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError, QStringLiteral("Export raised an Error"),
                                          true, QString::fromUtf8(e.what()));
    }
    // Read once more after the end, so the labels show the final figures even if the last progress
    // report came earlier.
    SetCounters(false);
    lblStatus->setText(ex.IsTerminated() ? QStringLiteral("Terminated by the user") : QStringLiteral("Finished"));

    // The model is detached while the items are cleared and refilled, so the view cannot reach
    // rows that are going away. It is attached again once the list is complete.
    ResultModel->SetSubjectArea(nullptr);
    FDD_SubjectAreaRes->ClearItems();
    // Without a model the result simply stays empty, as the items of the previous run have already
    // been cleared.
    if (const TModelsmithERP* meta = ex.Meta()) {
        // The second argument names the area whose members are left out, and null leaves out none.
        // If the area holds A and B and the model holds A, B, C and D, the checked box lists all
        // four and the unchecked one only C and D.
        if (cbLimitIncludeOrgTabViewsToResult->isChecked()) {
            FDD_SubjectAreaRes->ReadItems(*meta, nullptr);
        } else {
            // The original members must be loaded before the comparison, because Init read only
            // the area's own record.
            FDD_SubjectArea->ReadItems();
            FDD_SubjectAreaRes->ReadItems(*meta, FDD_SubjectArea.get());
        }
    }
    ResultModel->SetSubjectArea(FDD_SubjectAreaRes.get());
    ResultModel->ResetSortHint();
    FitNameColumn(*lvSubjectAreaMembers);
}

// Relies on the view selecting whole rows, since selectedRows reports only rows selected in every
// column. The selection comes in the order it was made, so rows picked as 5, 2, 3 are returned as
// 2, 3, 5.
QList<int> TfrmSubjectAreaExpand::SelectedResultRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : lvSubjectAreaMembers->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Adding needs both a selected row and an open subject area window to receive it, while Select All
// needs only a selected row. If adding is impossible the method ends early, because there is no
// target whose name could go into the text.
void TfrmSubjectAreaExpand::mnuPopLVSubjectAreaMembersPopup()
{
    const int selected = int(SelectedResultRows().size());
    TfrmSubjectAreas* target = TfrmSubjectAreas::FirstOpen();
    const bool visible = selected > 0 && target;
    mnuAddSelectedItems->setVisible(visible);
    mnuSelectAll->setVisible(selected > 0);
    if (!visible)
        return;
    const QString area = u'\'' + target->SubjectAreaChooserText() + u'\'';
    // "&&" shows a single ampersand in a menu.
    mnuAddSelectedItems->setText(
        selected == 1 ? QStringLiteral("Add selected table/view to Subject Area %1").arg(area)
                      : QStringLiteral("Add the selected %1 tables&&views to Subject Area %2").arg(selected).arg(area));
}

void TfrmSubjectAreaExpand::mnuPopLVSubjectAreaMembers_AddSelectedItemsToSubjectAreaClick()
{
    // Looked up again instead of remembered from the popup, because the window may have been
    // closed in the meantime.
    TfrmSubjectAreas* target = TfrmSubjectAreas::FirstOpen();
    if (!target)
        return;
    const QList<int> rows = SelectedResultRows();
    // The row numbers are passed together with the result area, so a row in the list has to match
    // the item at the same position there. The list of rows is local and valid only during this
    // call.
    target->AddAllItemsFrom(*FDD_SubjectAreaRes, &rows);
}

void TfrmSubjectAreaExpand::mnuPopLVSubjectAreaMembers_SelectedAllClick()
{
    lvSubjectAreaMembers->selectAll();
}

void TfrmSubjectAreaExpand::closeEvent(QCloseEvent* AEvent)
{
    // RunExpand is still active at this point and uses the exporter and the controls, so the
    // window must outlive it. The user has to stop the run or wait for its end before closing.
    if (FRunning) {
        AEvent->ignore();
        return;
    }
    QWidget::closeEvent(AEvent);
}
