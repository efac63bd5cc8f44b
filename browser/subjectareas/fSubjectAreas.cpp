/*
 * Shows the members of a chosen subject area and lets the user edit them, or, read-only, just look
 * at them in a modal dialog. Init reads the areas into FSubjectAreas; the chooser picks one of
 * them, and the model Members displays it in the list. Commands, drops and tree selections change
 * that area directly, inside a TUpdateGuard that blocks other actions and refreshes the view at
 * its end. The longer runs report through one progress log, FPC, which can also tell them to stop.
 * Changes to the set of areas themselves end in LoadSubjectAreas, which rebuilds list and chooser.
 */
#include "fSubjectAreas.h"

#include "../details/BrowseHooks.h"
#include "../main/fMain.h"
#include "TalvexObj.h"
#include "TalvexSubjectAreaExchange.h"
#include "TalvexViewObj.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "fEditSubjectAreas.h"
#include "fImpExpSubAreaMembers.h"
#include "logging/kwProcessLog.h"
#include "tree/kwDBTree.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using TEnt = TEntityObjSQLHelperKW;
using TEntList = TEntityObjListSQLHelperKW;

namespace {

// Windows in the order of their creation: the constructor appends, the destructor removes. As a
// function-local static the list is built at its first use, so it does not depend on the start-up
// order of other globals.
QList<QPointer<TfrmSubjectAreas>>& OpenWindows()
{
    static QList<QPointer<TfrmSubjectAreas>> list;
    return list;
}

// Being noreturn, it lets a caller write "if (!area) NoSubjectArea();" and use area right after.
// It must therefore leave by an exception; a return from here would be undefined behaviour.
[[noreturn]] void NoSubjectArea()
{
    SchemabankError(QStringLiteral("Please select a subject area first."));
}

// The member list: takes what its window takes.
class TMembersView : public QTreeView
{
public:
    // Used without a null test by the three drag handlers, so it has to be set before the view can
    // get a drag event.
    TfrmSubjectAreas* Form = nullptr;
    using QTreeView::QTreeView;

protected:
    // The base class is not called: it would judge the drag by the model, while here the window
    // decides. An accepted drag brings the window to the front, so that it is not covered when the
    // user lets go.
    void dragEnterEvent(QDragEnterEvent* AEvent) override
    {
        if (Form->AcceptDrag(AEvent))
            window()->raise();
    }
    void dragMoveEvent(QDragMoveEvent* AEvent) override { Form->AcceptDrag(AEvent); }
    void dropEvent(QDropEvent* AEvent) override { Form->TakeDrop(AEvent); }
};

QString NotMembersText()
{
    return QStringLiteral("Drop refused: only tables and views can be added to a subject area.");
}

// Without a main window the text is dropped silently.
void ShowStatus(const QString& AText)
{
    if (frmMain)
        frmMain->ShowStatusMessage(AText);
}

// A drop refused changed nothing: said at once, it goes with the next action.
void ShowRefused(const QString& AText)
{
    if (frmMain)
        frmMain->ShowPassingMessage(AText);
}

} // namespace

// Sets the update flag for a scope and clears it in every case.
class TfrmSubjectAreas::TUpdateGuard
{
public:
    // The flag behind it is a plain bool, not a counter, so guards must not be nested: the end of
    // the inner one would lift the block while the outer one is still at work. That is why
    // LoadSubjectAreas, which has its own guard, is called after the guarded blocks.
    explicit TUpdateGuard(TfrmSubjectAreas& AForm) : FForm(AForm) { FForm.BeginUpdate(); }
    // Runs on an exception too, so a failed database call does not leave the window locked.
    // EndUpdate must not throw itself, since an exception leaving a destructor ends the program.
    ~TUpdateGuard() { FForm.EndUpdate(); }

private:
    TfrmSubjectAreas& FForm;
};

// Creates the widgets and wires them, but reads no data: the chooser stays empty until Init is
// called. The connections come last because their handlers use the widgets and the model.
TfrmSubjectAreas::TfrmSubjectAreas(QWidget* AParent)
    : QWidget(AParent), FSubjectAreas(std::make_unique<TDD_SubjectAreaList>()), FPC(std::make_unique<TProcessLogKW>())
{
    setObjectName(QStringLiteral("frmSubjectAreas"));
    setWindowTitle(QStringLiteral("Subject Areas"));
    setWindowIcon(S_ThemeIcon(QStringLiteral("meta-table")));
    setMinimumSize(580, 300);
    auto* lay = new QVBoxLayout(this);

    edtSubjectAreasHeader = new QLineEdit(this);
    edtSubjectAreasHeader->setObjectName(QStringLiteral("edtSubjectAreasHeader"));
    edtSubjectAreasHeader->setReadOnly(true);
    edtSubjectAreasHeader->setFrame(false);
    QFont bold = edtSubjectAreasHeader->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    edtSubjectAreasHeader->setFont(bold);
    lay->addWidget(edtSubjectAreasHeader);

    // An empty hint falls back to the caption as tooltip. The actions are children of the window
    // and are deleted with it.
    auto newAction = [this](const QString& AName, const QString& ACaption, const QString& AIcon, const QString& AHint) {
        auto* a = new QAction(S_ThemeIcon(AIcon), ACaption, this);
        a->setObjectName(AName);
        a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
        return a;
    };
    actEdit = newAction(QStringLiteral("actEdit"), QStringLiteral("Edit"), QStringLiteral("document-properties"), {});
    actNew = newAction(QStringLiteral("actNew"), QStringLiteral("New"), QStringLiteral("document-new"), {});
    actDelete = newAction(QStringLiteral("actDelete"), QStringLiteral("Delete"), QStringLiteral("edit-delete"), {});
    actExpand =
        newAction(QStringLiteral("actExpand"), QStringLiteral("Expand"), QStringLiteral("meta-relationship-to-child"),
                  QStringLiteral("Expand the selected Subject Area"));
    actExport = newAction(QStringLiteral("actExport"), QStringLiteral("Export"), QStringLiteral("document-save"), {});
    actImport = newAction(QStringLiteral("actImport"), QStringLiteral("Import"), QStringLiteral("document-open"), {});
    actDeleteMember =
        newAction(QStringLiteral("actDeleteMember"), QStringLiteral("Delete"), QStringLiteral("edit-delete"), {});
    actDeleteMember->setShortcut(QKeySequence::Delete);
    // Limits the Delete key to focus inside this widget. The widget can sit in a larger window,
    // where a window-wide shortcut would take the key from other controls.
    actDeleteMember->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actDeleteAllMembers = newAction(QStringLiteral("actDeleteAllMembers"), QStringLiteral("Delete All"),
                                    QStringLiteral("window-close"), {});
    actDeleteAllMembers->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actDeleteAllMembers->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actMemberDetails = newAction(QStringLiteral("actMemberDetails"), QStringLiteral("Show Details"),
                                 QStringLiteral("dialog-information"), {});
    // The shortcut context counts from the widgets an action is added to. Adding both actions to
    // the window itself makes the keys work from the list as well as from the other controls in
    // it.
    addAction(actDeleteMember);
    addAction(actDeleteAllMembers);

    auto* chooser = new QHBoxLayout;
    auto* lblSelect = new QLabel(QStringLiteral("Select Subject Area"), this);
    cbbSubjectAreas = new QComboBox(this);
    cbbSubjectAreas->setObjectName(QStringLiteral("cbbSubjectAreas"));
    cbbSubjectAreas->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbbSubjectAreas->setMinimumContentsLength(30);
    lblSelect->setBuddy(cbbSubjectAreas);
    chooser->addWidget(lblSelect);
    chooser->addWidget(cbbSubjectAreas, 1);
    tbEdit = new QToolBar(this);
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbEdit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbEdit->addActions({actEdit, actNew, actDelete, actExpand});
    chooser->addWidget(tbEdit);
    lay->addLayout(chooser);

    auto* exchange = new QHBoxLayout;
    tbExchange = new QToolBar(this);
    tbExchange->setObjectName(QStringLiteral("tbExchange"));
    tbExchange->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbExchange->addActions({actExport, actImport});
    cbExportOnlySelected = new QCheckBox(QStringLiteral("export selected"), this);
    cbExportOnlySelected->setObjectName(QStringLiteral("cbExportOnlySelected"));
    cbExportOnlySelected->setToolTip(QStringLiteral("Export only the selected Subject Area"));
    tbExchange->addWidget(cbExportOnlySelected);
    exchange->addWidget(tbExchange);
    exchange->addStretch(1);
    lay->addLayout(exchange);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("the selected subject area contains:"), this));
    lblElementsCount = new QLabel(this);
    lblElementsCount->setObjectName(QStringLiteral("lblElementsCount"));
    countRow->addWidget(lblElementsCount);
    countRow->addStretch(1);
    lay->addLayout(countRow);

    auto* view = new TMembersView(this);
    lvSubjectAreaMembers = view;
    lvSubjectAreaMembers->setObjectName(QStringLiteral("lvSubjectAreaMembers"));
    Members = new TSubjectAreaMembersModelKW(this);
    lvSubjectAreaMembers->setModel(Members);
    lvSubjectAreaMembers->setRootIsDecorated(false);
    lvSubjectAreaMembers->setUniformRowHeights(true);
    lvSubjectAreaMembers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSubjectAreaMembers->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSubjectAreaMembers->setAcceptDrops(true);
    // No indicator, because the place of a drop within the list has no meaning: TakeDrop does not
    // look at the position.
    lvSubjectAreaMembers->setDropIndicatorShown(false);
    lvSubjectAreaMembers->setDragDropMode(QAbstractItemView::DropOnly);
    lvSubjectAreaMembers->header()->setSectionsClickable(true);
    lvSubjectAreaMembers->header()->resizeSection(0, 220);
    lvSubjectAreaMembers->header()->resizeSection(1, 320);
    lvSubjectAreaMembers->setContextMenuPolicy(Qt::CustomContextMenu);
    view->Form = this;
    // A drop anywhere on the window counts, not only one that hits the list.
    setAcceptDrops(true);
    lay->addWidget(lvSubjectAreaMembers, 1);

    auto* memberButtons = new QHBoxLayout;
    btnDeleteMember = new QPushButton(actDeleteMember->icon(), actDeleteMember->text(), this);
    btnDeleteMember->setObjectName(QStringLiteral("btnDeleteMember"));
    btnDeleteAllMembers = new QPushButton(actDeleteAllMembers->icon(), actDeleteAllMembers->text(), this);
    btnDeleteAllMembers->setObjectName(QStringLiteral("btnDeleteAllMembers"));
    memberButtons->addWidget(btnDeleteMember);
    memberButtons->addWidget(btnDeleteAllMembers);
    lblHint = new QLabel(QStringLiteral("To add a table, drag & drop it from the 'Model Overview', 'Related Tables' or "
                                        "'Application Hierarchy'  window to this member list."),
                         this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    memberButtons->addWidget(lblHint, 1);
    lay->addLayout(memberButtons);

    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(btnOk);
    lay->addLayout(okRow);

    mnuPopMembers = new QMenu(this);
    mnuPopMembers->setObjectName(QStringLiteral("mnuPopMembers"));
    mnuPopMembers->addAction(actMemberDetails);
    mnuPopMembers->addSeparator();
    mnuPopMembers->addAction(actDeleteMember);
    mnuPopMembers->addAction(actDeleteAllMembers);

    // Binds an action to a handler method and runs it inside S_ShowErrors, so that errors such as
    // the one from NoSubjectArea are shown there instead of passing as exceptions through Qt's
    // signal delivery. A new command should be connected in the same way.
    auto run = [this](QAction* AAction, void (TfrmSubjectAreas::*AHandler)()) {
        connect(AAction, &QAction::triggered, this, [this, AHandler] { S_ShowErrors([&] { (this->*AHandler)(); }); });
    };
    run(actEdit, &TfrmSubjectAreas::actEditExecute);
    run(actNew, &TfrmSubjectAreas::actNewExecute);
    run(actDelete, &TfrmSubjectAreas::actDeleteExecute);
    run(actExpand, &TfrmSubjectAreas::actExpandExecute);
    run(actExport, &TfrmSubjectAreas::actExportExecute);
    run(actImport, &TfrmSubjectAreas::actImportExecute);
    run(actDeleteMember, &TfrmSubjectAreas::actDeleteMemberExecute);
    run(actDeleteAllMembers, &TfrmSubjectAreas::actDeleteAllMembersExecute);
    run(actMemberDetails, &TfrmSubjectAreas::actMemberDetailsExecute);
    // The buttons trigger the actions instead of calling the handlers, so button, menu and key
    // share one path with its error display.
    connect(btnDeleteMember, &QPushButton::clicked, actDeleteMember, &QAction::trigger);
    connect(btnDeleteAllMembers, &QPushButton::clicked, actDeleteAllMembers, &QAction::trigger);
    // Inside a dialog, window() is that dialog and OK accepts it; standing alone, the widget
    // closes itself.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (auto* dlg = qobject_cast<QDialog*>(window()))
            dlg->accept();
        else
            close();
    });
    // The position comes in viewport coordinates, as usual for a scroll area, so it is mapped from
    // the viewport. A read-only window has no menu, but the double click below still opens the
    // details there.
    connect(lvSubjectAreaMembers, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (FEditable)
            mnuPopMembers->popup(lvSubjectAreaMembers->viewport()->mapToGlobal(APos));
    });
    connect(lvSubjectAreaMembers, &QAbstractItemView::doubleClicked, this,
            [this] { S_ShowErrors([this] { actMemberDetailsExecute(); }); });
    // A header click during an update is ignored, since the rows are changing under the model.
    connect(lvSubjectAreaMembers->header(), &QHeaderView::sectionClicked, this, [this](int AColumn) {
        if (!FListUpdating) {
            Members->SortByColumnClick(AColumn);
            SelectionChanged();
        }
    });
    connect(lvSubjectAreaMembers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionChanged(); });
    // Filling the chooser changes its index as well; the flag keeps those signals from reading
    // members while the list is only half built. LoadSubjectAreas does the same steps itself
    // afterwards.
    connect(cbbSubjectAreas, &QComboBox::currentIndexChanged, this, [this] {
        if (FListUpdating)
            return;
        S_ShowErrors([this] {
            // The members are read before the model gets the area, so the model has them when it
            // takes the area over.
            TDD_SubjectArea* area = SelectedSubjectArea();
            if (area)
                area->ReadItems();
            Members->SetSubjectArea(area);
            Members->ResetSortHint();
            FitNameColumn(*lvSubjectAreaMembers);
            if (!FEditable)
                edtSubjectAreasHeader->setText(QStringLiteral("Members of Subject Area ") + SubjectAreaDesc());
        });
        // Kept outside S_ShowErrors so that count and actions follow the new choice even when
        // reading the members failed.
        UpdateCount();
        UpdateActionStates();
    });
    OpenWindows() << this;
}

// Members is a child object and is deleted by the QObject base, after FSubjectAreas has already
// been destroyed with this class's own fields. The model therefore has to let go of its area here,
// or it would hold a dangling pointer for that time.
TfrmSubjectAreas::~TfrmSubjectAreas()
{
    OpenWindows().removeAll(this);
    Members->SetSubjectArea(nullptr);
}

// Searches from the back, so the editable window created last wins; read-only windows are passed
// over. Returns null if there is none, and the caller must handle that.
TfrmSubjectAreas* TfrmSubjectAreas::FirstOpen()
{
    for (auto it = OpenWindows().crbegin(); it != OpenWindows().crend(); ++it)
        if (*it && (*it)->FEditable)
            return *it;
    return nullptr;
}

// Has to be called before the window is of use. FEditable is set first because LoadSubjectAreas
// ends in UpdateActionStates, which reads it to enable or lock the chooser. The captions come
// last, as the read-only ones contain the name of the area just selected. An ID that is negative
// or not found selects the first area.
void TfrmSubjectAreas::Init(int ASubjectAreaID, bool AEditable)
{
    FEditable = AEditable;
    tbEdit->setVisible(AEditable);
    tbExchange->setVisible(AEditable);
    btnDeleteMember->setVisible(AEditable);
    btnDeleteAllMembers->setVisible(AEditable);
    lblHint->setVisible(AEditable);
    btnOk->setVisible(!AEditable);
    // In read-only mode the list takes no drops, so a drag over it falls to the window, whose
    // handler refuses it and tells the reason.
    lvSubjectAreaMembers->setDragDropMode(AEditable ? QAbstractItemView::DropOnly : QAbstractItemView::NoDragDrop);
    LoadSubjectAreas(ASubjectAreaID);
    if (AEditable) {
        edtSubjectAreasHeader->setText(QStringLiteral("Edit Subject Areas"));
        setWindowTitle(QStringLiteral("Edit Subject Areas"));
    } else {
        edtSubjectAreasHeader->setText(QStringLiteral("Members of Subject Area ") + SubjectAreaDesc());
        setWindowTitle(QStringLiteral("Members of Subject Area ") + SubjectAreaDesc());
    }
}

QString TfrmSubjectAreas::SubjectAreaDesc() const
{
    const TDD_SubjectArea* area = SelectedSubjectArea();
    return area ? area->DD_SUBJECTAREANAME() : QString();
}

QString TfrmSubjectAreas::SubjectAreaChooserText() const
{
    return cbbSubjectAreas->currentText();
}

// The chooser is sorted differently from FSubjectAreas, so the entry's data, not its position, is
// the index into the list. Returns null when nothing is chosen or the index is out of range. The
// list owns the object: do not keep the pointer across LoadSubjectAreas, which empties the list.
TDD_SubjectArea* TfrmSubjectAreas::SelectedSubjectArea() const
{
    const int i = cbbSubjectAreas->currentIndex();
    if (i < 0)
        return nullptr;
    const int listIndex = cbbSubjectAreas->itemData(i).toInt();
    return listIndex >= 0 && listIndex < FSubjectAreas->Count() ? (*FSubjectAreas)[listIndex] : nullptr;
}

// Rebuilds the list and the chooser from the database and selects the area with the given ID.
// Pointers to areas fetched earlier must not be used after this call.
void TfrmSubjectAreas::LoadSubjectAreas(int ASubjectAreaID)
{
    {
        TUpdateGuard guard(*this);
        // The order matters: the model drops its area first, then the chooser loses its indexes,
        // and then the list is cleared. The other way round, model and chooser would refer to
        // areas that are gone.
        Members->SetSubjectArea(nullptr);
        cbbSubjectAreas->clear();
        FSubjectAreas->Clear(true);
        TEntList::DBReadAll(*FSubjectAreas, QStringLiteral("DD_SUBJECTAREANAME"));
        // The names sorted as the user reads them; each entry keeps its area's place in the list.
        QList<int> order;
        for (int i = 0; i < FSubjectAreas->Count(); ++i)
            order << i;
        // Sorts indexes, not areas, so the list keeps its order. If the list holds "Sales" at 0
        // and "Billing" at 1, order becomes 1, 0: the chooser's first entry reads "Billing" and
        // carries 1 as data. Being stable, the sort leaves equal names in the order in which they
        // were read.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return QString::localeAwareCompare((*FSubjectAreas)[a]->DD_SUBJECTAREANAME(),
                                               (*FSubjectAreas)[b]->DD_SUBJECTAREANAME()) < 0;
        });
        for (int i : order)
            cbbSubjectAreas->addItem((*FSubjectAreas)[i]->DD_SUBJECTAREANAME(), i);
        // The first entry is the fallback, -1 the value for an empty chooser. With a negative
        // ASubjectAreaID the loop does not run at all; with an ID that is not in the list it finds
        // no match, and the fallback stands.
        int select = cbbSubjectAreas->count() > 0 ? 0 : -1;
        for (int c = 0; ASubjectAreaID >= 0 && c < cbbSubjectAreas->count(); ++c)
            if ((*FSubjectAreas)[cbbSubjectAreas->itemData(c).toInt()]->DD_SUBJECTAREA_ID() == ASubjectAreaID)
                select = c;
        cbbSubjectAreas->setCurrentIndex(select);
        // The chooser's own handler returned early because of the guard, so the members are read
        // and handed to the model here.
        if (TDD_SubjectArea* area = SelectedSubjectArea())
            area->ReadItems();
        Members->SetSubjectArea(SelectedSubjectArea());
        Members->ResetSortHint();
    }
    FitNameColumn(*lvSubjectAreaMembers);
    SelectionChanged();
}

// Sorted ascending because the selection model promises no order. actDeleteMemberExecute relies on
// it: it deletes from the back and takes the last entry as the highest row.
QList<int> TfrmSubjectAreas::SelectedMemberRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : lvSubjectAreaMembers->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the present selection. Each range runs from column 0 to column 1, so that the whole row
// is marked.
void TfrmSubjectAreas::SelectMemberRows(const QList<int>& ARows)
{
    QItemSelection sel;
    for (int r : ARows)
        sel.select(Members->index(r, 0), Members->index(r, 1));
    lvSubjectAreaMembers->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void TfrmSubjectAreas::SelectionChanged()
{
    UpdateActionStates();
}

// Without a chosen area the count shown is 0.
void TfrmSubjectAreas::UpdateCount()
{
    const TDD_SubjectArea* area = SelectedSubjectArea();
    lblElementsCount->setText(QStringLiteral("Total %1 Elements").arg(area ? area->ItemCount() : 0));
}

// Derives the states from three facts: whether an update runs, whether an area is chosen and
// whether it has members. It must be called again after a change to one of them. The chooser also
// needs FEditable, so a read-only window stays on the area it was opened for.
void TfrmSubjectAreas::UpdateActionStates()
{
    const bool idle = !FListUpdating;
    const TDD_SubjectArea* area = SelectedSubjectArea();
    const bool members = area && area->ItemCount() > 0;
    actEdit->setEnabled(idle && area);
    actDelete->setEnabled(idle && area);
    actExpand->setEnabled(idle && area);
    cbExportOnlySelected->setVisible(area != nullptr);
    // Asks for members, not for a selection; with nothing selected the handler simply returns.
    actDeleteMember->setEnabled(idle && members);
    actDeleteAllMembers->setEnabled(idle && members);
    // The push buttons are separate widgets that merely trigger the actions, so their enabled
    // state has to be copied by hand.
    btnDeleteMember->setEnabled(actDeleteMember->isEnabled());
    btnDeleteAllMembers->setEnabled(actDeleteAllMembers->isEnabled());
    actMemberDetails->setEnabled(idle && lvSubjectAreaMembers->selectionModel()->hasSelection());
    actNew->setEnabled(idle);
    actImport->setEnabled(idle);
    actExport->setEnabled(idle);
    cbbSubjectAreas->setEnabled(idle && FEditable);
}

// The flag is set first, because UpdateActionStates reads it to disable the commands.
void TfrmSubjectAreas::BeginUpdate()
{
    FListUpdating = true;
    Members->SetUpdating(true);
    UpdateActionStates();
}

// Both flags fall before the refresh. The area was changed behind the model's back during the
// update, so Refresh brings the rows into line with it; the column width, the count and the action
// states then follow the new content.
void TfrmSubjectAreas::EndUpdate()
{
    FListUpdating = false;
    Members->SetUpdating(false);
    Members->Refresh();
    FitNameColumn(*lvSubjectAreaMembers);
    UpdateCount();
    UpdateActionStates();
}

// Closing is refused while an update runs, since the running loop still works with this window,
// its areas and its progress log.
void TfrmSubjectAreas::closeEvent(QCloseEvent* AEvent)
{
    if (FListUpdating) {
        AEvent->ignore();
        return;
    }
    QWidget::closeEvent(AEvent);
}

// The same log object serves one run after another. It is reset first because the loops read its
// status, and a cancel left over from an earlier run must not stop the next one.
void TfrmSubjectAreas::StartProgress(const QString& ATitle, const QString& ADescription)
{
    FPC->ResetProcess();
    FPC->SetTitle(ATitle);
    FPC->SetDescription(ADescription);
    FPC->RunProcess();
}

// ---- edit, new, delete, expand

void TfrmSubjectAreas::actEditExecute()
{
    const TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    TfrmEditSubjectAreas dlg(this);
    dlg.Init(area->DD_SUBJECTAREA_ID(), TEditSubjectAreaMode::tedt_Edit);
    // The whole list is read again, since a changed name can move the area to another place in the
    // chooser. The ID, not the position, brings the selection back, and area is not used after
    // this.
    if (S_ShowModal(dlg) == QDialog::Accepted)
        LoadSubjectAreas(dlg.GetSubjectAreaID());
}

void TfrmSubjectAreas::actNewExecute()
{
    TfrmEditSubjectAreas dlg(this);
    // There is no ID yet, hence -1; after OK the dialog supplies the one to select.
    dlg.Init(-1, TEditSubjectAreaMode::tedt_New);
    if (S_ShowModal(dlg) == QDialog::Accepted)
        LoadSubjectAreas(dlg.GetSubjectAreaID());
}

void TfrmSubjectAreas::actDeleteExecute()
{
    TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    if (S_DBoxYesNoDefNo(QStringLiteral("Are you sure you want to delete the selected subject area?")) != mrYes)
        return;
    {
        TUpdateGuard guard(*this);
        // The model gives up the area before its members are deleted, so that it does not show
        // rows of a deleted area.
        Members->SetSubjectArea(nullptr);
        area->DBDeleteWithMembers();
    }
    // Outside the block, because the guard there must have ended before LoadSubjectAreas sets its
    // own. With -1 the first remaining area is selected.
    LoadSubjectAreas(-1);
}

void TfrmSubjectAreas::actExpandExecute()
{
    const TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    // Does nothing if the actions module does not exist.
    if (dmFrmTalvexActions)
        dmFrmTalvexActions->SubjectAreaExpandShow(area->DD_SUBJECTAREA_ID());
}

// ---- members

void TfrmSubjectAreas::actDeleteMemberExecute()
{
    TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    const QList<int> rows = SelectedMemberRows();
    if (rows.isEmpty())
        return;
    {
        TUpdateGuard guard(*this);
        // From the highest row down, because a deletion moves up the rows behind it. With rows 1
        // and 3 selected, 3 goes first and 1 still names the same member; the other way round, the
        // old row 3 would have become row 2.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            area->DeleteItem(*it);
    }
    lvSubjectAreaMembers->selectionModel()->clearSelection();
    if (area->ItemCount() > 0) {
        // Selects the row that took the place of the last deleted one, or the new last row. Of 5
        // members with rows 1 and 3 deleted, 3 remain: min(3, 2) gives row 2. This runs after the
        // guard has ended, as the model's rows match the area again only then.
        const int row = std::min(rows.last(), area->ItemCount() - 1);
        SelectMemberRows({row});
        lvSubjectAreaMembers->setCurrentIndex(Members->index(row, 0));
    }
    SelectionChanged();
}

void TfrmSubjectAreas::actDeleteAllMembersExecute()
{
    TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    if (S_DBoxYesNoDefNo(QStringLiteral("Are you sure you want to delete all subject area members?")) != mrYes)
        return;
    // Set after the question, so that a "No" causes no refresh. The guard lasts to the end of the
    // function and shows the emptied list.
    TUpdateGuard guard(*this);
    area->DeleteItems();
}

void TfrmSubjectAreas::actMemberDetailsExecute()
{
    const TDD_SubjectArea* area = SelectedSubjectArea();
    // The current index can outlive a cleared selection, so an existing selection is asked for as
    // well. The row serves directly as the index into the area's items, which holds as long as the
    // model shows them in the area's own order.
    const QModelIndex current = lvSubjectAreaMembers->currentIndex();
    const TDD_SubjectAreaItem* item =
        area && current.isValid() && lvSubjectAreaMembers->selectionModel()->hasSelection()
            ? area->GetItem(current.row())
            : nullptr;
    if (!item)
        SchemabankError(QStringLiteral("No Subject Area Member Selected"));
    // A view needs its type as well as its name; an item that is not a view is treated as a table.
    // A hook that is not set means that nothing opens.
    if (const auto* v = dynamic_cast<const TDD_SubjectArea_View*>(item)) {
        if (BrowseHooks().ViewDetailsShow)
            BrowseHooks().ViewDetailsShow(TDD_ViewType_Enum::TypeToString(v->DD_VIEWTYPE()), v->DD_VIEWNAME());
    } else if (BrowseHooks().TableDetailsShow) {
        BrowseHooks().TableDetailsShow(item->ItemName(), QString());
    }
}

// The common path for members given as names. In each pair the first part is the view type, empty
// for a table, and the second is the name. A call during a running update is dropped, because its
// guard would end the other one's block too early.
void TfrmSubjectAreas::AddMembers(const QList<std::pair<QString, QString>>& AMembers)
{
    TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    if (FListUpdating)
        return;
    TUpdateGuard guard(*this);
    StartProgress(QStringLiteral("Add Subject Area Members"),
                  QStringLiteral("Add Members to Subject Area %1").arg(area->DD_SUBJECTAREANAME()));
    FPC->SetMainAreaText(QStringLiteral("Adding Tables to Subject Area"));
    // Hides the progress window on every way out, an exception included. Declared after the guard,
    // it is destroyed before it, so the window is gone when EndUpdate refreshes the list.
    struct HideAtEnd
    {
        TProcessLogKW& PC;
        ~HideAtEnd() { PC.HideProcessForm(); }
    } hide{*FPC};
    // Taken before the first addition: the report compares it with the count after ReadItems,
    // since a name offered may be a member already and then adds nothing.
    const int before = area->ItemCount();
    for (const auto& [type, name] : AMembers) {
        // A cancel ends the loop but takes nothing back; the members added up to then are read
        // again and reported.
        if (FPC->Status() == TProcessLogStatusKW::prstUserCanceled)
            break;
        FPC->SetSubAreaText(name);
        if (type.isEmpty())
            area->AddTableItem(name);
        else
            area->AddViewItem(TDD_ViewType_Enum::StringToType(type), name);
    }
    area->ReadItems();
    ReportAdded(*area, before, int(AMembers.size()), AMembers.size() == 1 ? AMembers.first().second : QString());
}

// Reports the growth of the area, not the number of names offered. AOffered is -1 when the caller
// cannot know that number, as with tree nodes; AName is used only when a single member was
// offered.
void TfrmSubjectAreas::ReportAdded(const TDD_SubjectArea& AArea, int ABefore, int AOffered, const QString& AName)
{
    const int added = AArea.ItemCount() - ABefore;
    const QString area = u'\'' + AArea.DD_SUBJECTAREANAME() + u'\'';
    QString text;
    if (AOffered == 1 && !AName.isEmpty())
        text = added > 0 ? QStringLiteral("'%1' added to subject area %2.").arg(AName, area)
                         : QStringLiteral("'%1' is a member of subject area %2 already.").arg(AName, area);
    else if (added == 0)
        text = QStringLiteral("No member added: all are members of subject area %1 already.").arg(area);
    else if (AOffered > added)
        text = QStringLiteral("%1 of %2 members added to subject area %3; the others were members already.")
                   .arg(added)
                   .arg(AOffered)
                   .arg(area);
    else
        text = QStringLiteral("%1 member%2 added to subject area %3.")
                   .arg(added)
                   .arg(added == 1 ? QString() : QStringLiteral("s"), area);
    ShowStatus(text);
}

// The empty type marks a name as a table for AddMembers.
void TfrmSubjectAreas::AddAllTablesFromEntityObjList(const QStringList& ATableNames)
{
    QList<std::pair<QString, QString>> members;
    for (const QString& t : ATableNames)
        members.append({QString(), t});
    AddMembers(members);
}

void TfrmSubjectAreas::AddAllViewsFromEntityObjList(const QList<TSubjectAreaViewRefKW>& AViews)
{
    QList<std::pair<QString, QString>> members;
    for (const TSubjectAreaViewRefKW& v : AViews)
        members.append({v.first, v.second});
    AddMembers(members);
}

// A null ASelectedRows takes all items, an empty list takes none. The rows are indexes into the
// source area's items. Types and names are collected before AddMembers starts, so the additions
// cannot disturb this loop, even if source and target are the same area.
void TfrmSubjectAreas::AddAllItemsFrom(const TDD_SubjectArea& ADD_SubjectArea, const QList<int>* ASelectedRows)
{
    QList<std::pair<QString, QString>> members;
    const QSet<int> rows = ASelectedRows ? QSet<int>(ASelectedRows->cbegin(), ASelectedRows->cend()) : QSet<int>();
    for (int i = 0; i < ADD_SubjectArea.ItemCount(); ++i) {
        if (ASelectedRows && !rows.contains(i))
            continue;
        const TDD_SubjectAreaItem* item = ADD_SubjectArea.GetItem(i);
        if (const auto* v = dynamic_cast<const TDD_SubjectArea_View*>(item))
            members.append({TDD_ViewType_Enum::TypeToString(v->DD_VIEWTYPE()), v->DD_VIEWNAME()});
        else
            members.append({QString(), item->ItemName()});
    }
    AddMembers(members);
}

void TfrmSubjectAreas::AddTreeNodeMembers(TDD_SubjectArea& AArea, const TV_DD_TreeNode& ANode,
                                          TAddFromTreeNodeMode AMode)
{
    // Ends the recursion after a cancel: the remaining children are still visited by the loop
    // below, but return here without a query.
    if (FPC->Status() == TProcessLogStatusKW::prstUserCanceled)
        return;
    const QString node = QString::number(ANode.DD_TREENODE_ID());
    // Runs one of two queries for this node and adds what it finds. The views query yields the
    // type in field 0 and the name in field 1, the tables query just the name in field 0; whoever
    // changes the column lists must change the field indexes below too.
    auto addFrom = [&](bool AViews) {
        TADxQueryVarKW qry = TEnt::SQLCreateQuery(AArea);
        qry->SetSQLText(
            AViews ? QStringLiteral("SELECT DD_VIEWTYPE, DD_VIEWNAME FROM DD_TREENODE_VIEW WHERE DD_TREE_ID = :P_TREE "
                                    "AND DD_TREENODE_ID = :P_NODE ORDER BY DD_VIEWTYPE, DD_VIEWNAME")
                   : QStringLiteral("SELECT DD_TABLENAME FROM DD_TREENODE_TABLE WHERE DD_TREE_ID = :P_TREE "
                                    "AND DD_TREENODE_ID = :P_NODE ORDER BY DD_TABLENAME"));
        // A node is identified by tree ID and node ID together, so both are bound.
        qry->ParamByName(QStringLiteral("P_TREE")).Value = ANode.DD_TREE_ID();
        qry->ParamByName(QStringLiteral("P_NODE")).Value = ANode.DD_TREENODE_ID();
        qry->Open();
        FPC->SetMainAreaText(
            (AViews ? QStringLiteral("Adding Views from Node %1/%2") : QStringLiteral("Adding Tables from Node %1/%2"))
                .arg(node, ANode.SHORT_DESC()));
        for (; !qry->Eof() && FPC->Status() != TProcessLogStatusKW::prstUserCanceled; qry->Next()) {
            const QString name = qry->Fields()[AViews ? 1 : 0].AsString();
            FPC->SetSubAreaText(name);
            if (AViews)
                AArea.AddViewItem(TDD_ViewType_Enum::StringToType(qry->Fields()[0].AsString()), name);
            else
                AArea.AddTableItem(name);
        }
    };
    // The node's own flags save a query where it has no tables or no views. The mode limits what
    // is added, not where the walk goes: children are visited in every mode.
    if (AMode != TAddFromTreeNodeMode::addOnlyViews && ANode.HAS_TREENODE_TABLES() == TDD_Yes_No::dd_boolean_Yes)
        addFrom(false);
    if (AMode != TAddFromTreeNodeMode::addOnlyTables && ANode.HAS_TREENODE_VIEWS() == TDD_Yes_No::dd_boolean_Yes)
        addFrom(true);
    if (ANode.HAS_CHILDNODES() == TDD_Yes_No::dd_boolean_Yes) {
        // The list owns the child nodes and must live until the loop has finished their subtrees,
        // so one list per level is held during the descent.
        const std::unique_ptr<TV_DD_TreeNodeList> children = ANode.Create_V_DD_ChildNodeList();
        for (const TV_DD_TreeNode* child : *children)
            AddTreeNodeMembers(AArea, *child, AMode);
    }
}

// Adds the node with its whole subtree. It supplies what AddTreeNodeMembers expects from its
// caller: the guard, a started progress log and, at the end, the fresh reading of the members.
void TfrmSubjectAreas::AddFromTreeNode(const TV_DD_TreeNode& ANode, TAddFromTreeNodeMode AAddFromTreeNodeMode)
{
    TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    if (FListUpdating)
        return;
    TUpdateGuard guard(*this);
    StartProgress(QStringLiteral("Add Subject Area Members"),
                  QStringLiteral("Add Members to Subject Area %1").arg(area->DD_SUBJECTAREANAME()));
    struct HideAtEnd
    {
        TProcessLogKW& PC;
        ~HideAtEnd() { PC.HideProcessForm(); }
    } hide{*FPC};
    const int before = area->ItemCount();
    AddTreeNodeMembers(*area, ANode, AAddFromTreeNodeMode);
    area->ReadItems();
    // The walk does not count what it offers, so -1 is passed and the message names just the
    // number added.
    ReportAdded(*area, before, -1, {});
}

// Adds what is selected in a tree. Selected nodes bring their subtree, filtered by the mode; a
// table or view selected directly is added whatever the mode says.
void TfrmSubjectAreas::AddFromDDTree(TDBTreeKW* ADDTree, TAddFromTreeNodeMode AAddFromTreeNodeMode)
{
    TDD_SubjectArea* area = SelectedSubjectArea();
    if (!area)
        NoSubjectArea();
    if (!ADDTree || FListUpdating)
        return;
    TUpdateGuard guard(*this);
    StartProgress(QStringLiteral("Add Subject Area Members"),
                  QStringLiteral("Add Members to Subject Area %1").arg(area->DD_SUBJECTAREANAME()));
    struct HideAtEnd
    {
        TProcessLogKW& PC;
        ~HideAtEnd() { PC.HideProcessForm(); }
    } hide{*FPC};
    const int before = area->ItemCount();
    for (QTreeWidgetItem* item : ADDTree->selectedItems()) {
        if (FPC->Status() == TProcessLogStatusKW::prstUserCanceled)
            break;
        // The cast below is valid only for items of this type, so others are skipped first.
        if (item->type() != TDBTreeNodeKW::NodeType)
            continue;
        const TEntityObjKW* obj = static_cast<TDBTreeNodeKW*>(item)->EntityObj();
        // The class of the entity decides. A null entity fails all three casts, and the item adds
        // nothing.
        if (const auto* node = dynamic_cast<const TV_DD_TreeNode*>(obj)) {
            AddTreeNodeMembers(*area, *node, AAddFromTreeNodeMode);
        } else if (const auto* table = dynamic_cast<const TV_DD_TreeNode_Table*>(obj)) {
            FPC->SetSubAreaText(table->DD_TABLENAME());
            area->AddTableItem(table->DD_TABLENAME());
        } else if (const auto* view = dynamic_cast<const TV_DD_TreeNode_View*>(obj)) {
            FPC->SetSubAreaText(view->DD_VIEWNAME());
            area->AddViewItem(view->DD_VIEWTYPE(), view->DD_VIEWNAME());
        }
    }
    area->ReadItems();
    ReportAdded(*area, before, -1, {});
}

// Returns an empty text when a drop is welcome, otherwise the reason to show. The dragged data is
// judged first, then the state of the window, so a foreign object is called that even in a
// read-only window. A tree drag needs its live drag object besides the format, because AddFromDrop
// takes the tree from it.
QString TfrmSubjectAreas::DropRefusedReason(const QMimeData* AData) const
{
    const bool members =
        AData && (AData->hasFormat(SubjectAreaMembersMimeType()) ||
                  (AData->hasFormat(TDBTreeDragObjectBaseKW::MimeFormat()) && TDBTreeDragObjectBaseKW::Current()));
    if (!members)
        return NotMembersText();
    if (!FEditable)
        return QStringLiteral("Drop refused: the members are shown read-only here.");
    if (FListUpdating)
        return QStringLiteral("Drop refused: the subject area is being updated; drop again when it is done.");
    if (!SelectedSubjectArea())
        return QStringLiteral("Drop refused: no subject area is chosen; choose or create one first.");
    return {};
}

// Called on enter, on each move and once more on the drop, so the answer follows the state of the
// window at that moment.
bool TfrmSubjectAreas::AcceptDrag(QDropEvent* AEvent)
{
    const QString reason = DropRefusedReason(AEvent->mimeData());
    if (!reason.isEmpty()) {
        ShowRefused(reason);
        AEvent->ignore();
        return false;
    }
    AEvent->acceptProposedAction();
    return true;
}

void TfrmSubjectAreas::TakeDrop(QDropEvent* AEvent)
{
    // Asked again at the drop, since an update may have begun or the chosen area may have gone
    // since the last move.
    if (!AcceptDrag(AEvent))
        return;
    // Starts as true, so that only a clear "no" from AddFromDrop brings the refusal. If
    // S_ShowErrors reports a failure, the user has had a message already and gets no second one.
    bool taken = true;
    // A drop that carries no member after all must not pass without a word either.
    if (S_ShowErrors([&] { taken = AddFromDrop(AEvent->mimeData()); }) && !taken)
        ShowRefused(NotMembersText());
}

void TfrmSubjectAreas::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (AcceptDrag(AEvent))
        window()->raise();
}

void TfrmSubjectAreas::dragMoveEvent(QDragMoveEvent* AEvent)
{
    AcceptDrag(AEvent);
}

void TfrmSubjectAreas::dropEvent(QDropEvent* AEvent)
{
    TakeDrop(AEvent);
}

// Returns false if the data carries no members, which makes TakeDrop say so. The tree format is
// tested first, so it wins when the data offers both.
bool TfrmSubjectAreas::AddFromDrop(const QMimeData* AData)
{
    if (!AData)
        return false;
    // A node dragged from a repository tree adds the tree's selection, as its add command would.
    if (AData->hasFormat(TDBTreeDragObjectBaseKW::MimeFormat())) {
        TDBTreeDragObjectBaseKW* drag = TDBTreeDragObjectBaseKW::Current();
        if (!drag)
            return false;
        AddFromDDTree(drag->DBTree(), TAddFromTreeNodeMode::addAll);
        return true;
    }
    return AddFromMimeData(AData);
}

// Tables and views go into one AddMembers call, tables first, which gives one progress run and one
// report for the whole drop.
bool TfrmSubjectAreas::AddFromMimeData(const QMimeData* AData)
{
    QStringList tables;
    QList<TSubjectAreaViewRefKW> views;
    if (!ReadSubjectAreaMembersMimeData(AData, tables, views))
        return false;
    QList<std::pair<QString, QString>> members;
    for (const QString& t : tables)
        members.append({QString(), t});
    for (const TSubjectAreaViewRefKW& v : views)
        members.append({v.first, v.second});
    AddMembers(members);
    return true;
}

// ---- exchange file

void TfrmSubjectAreas::actExportExecute()
{
    // Checked before the dialog, so that the user does not choose a file for an export that cannot
    // start.
    if (cbExportOnlySelected->isChecked() && !SelectedSubjectArea())
        NoSubjectArea();
    TfrmImpExpSubAreaMembers dlg(this);
    dlg.Init(TImportExportMode::tie_Export);
    if (S_ShowModal(dlg) != QDialog::Accepted)
        return;
    ExportToFile(dlg.GetFileName());
}

// Writes either the selected area or all areas from the database. A failed write is reported in
// the progress log, not thrown.
void TfrmSubjectAreas::ExportToFile(const QString& AFileName)
{
    TUpdateGuard guard(*this);
    StartProgress(QStringLiteral("Export Subject Areas"), QStringLiteral("Export of Subject Areas"));
    TDD_SubjectAreaList areas;
    if (cbExportOnlySelected->isChecked()) {
        const TDD_SubjectArea* sel = SelectedSubjectArea();
        if (!sel)
            NoSubjectArea();
        // A fresh object with ID and name is enough, as ReadItems below loads the members. The
        // area on display, which the model still uses, is left alone.
        auto copy = std::make_unique<TDD_SubjectArea>();
        copy->SetDD_SUBJECTAREA_ID(sel->DD_SUBJECTAREA_ID());
        copy->SetDD_SUBJECTAREANAME(sel->DD_SUBJECTAREANAME());
        areas.AddEntityObj(std::move(copy));
    } else {
        // Ordered by primary key, so the order in the file does not depend on the names or the
        // locale.
        TEntList::DBReadAllOrderedByPK(areas);
    }
    QStringList lines;
    for (TDD_SubjectArea* area : areas) {
        area->ReadItems();
        area->AppendToStringList(lines, FPC.get());
    }
    // Written whole or not at all, so a failure never leaves half an exchange file behind.
    QSaveFile file(AFileName);
    QByteArray bytes;
    // UTF-8 with CRLF line ends, whatever the platform; the file is therefore opened without text
    // mode, which would translate the line ends again on Windows.
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    // The steps run from left to right and stop at the first failure. Only commit puts the new
    // content in place of the target; without it QSaveFile discards its temporary file and an
    // existing export stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        FPC->AddHistoryErrorText(QStringLiteral("cannot write ") + AFileName + QStringLiteral(": ") +
                                 file.errorString());
        FPC->ErrorAbortProcess();
        return;
    }
    FPC->AddHistoryInfoText(QStringLiteral("Export of Subject Areas finished."));
    FPC->FinishAndDisplayResults();
}

void TfrmSubjectAreas::actImportExecute()
{
    if (S_DBoxYesNoDefNo(QStringLiteral("The import will overwrite existing Subject Areas with the same name!\r\n"
                                        "Do you really want to continue?")) != mrYes)
        return;
    TfrmImpExpSubAreaMembers dlg(this);
    dlg.Init(TImportExportMode::tie_Import);
    if (S_ShowModal(dlg) != QDialog::Accepted)
        return;
    ImportFromFile(dlg.GetFileName());
}

// Stores the areas of an exchange file one by one and then reloads the window, selecting the first
// area stored. An empty file stores nothing and starts no progress run.
void TfrmSubjectAreas::ImportFromFile(const QString& AFileName)
{
    int firstID = -1;
    {
        TUpdateGuard guard(*this);
        // An imported area may replace the one on display, so the model lets go of it before the
        // first is stored.
        Members->SetSubjectArea(nullptr);
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly))
            SchemabankError(QStringLiteral("Cannot open ") + AFileName + QStringLiteral(": ") + file.errorString());
        // The whole text is read first; the areas before a format error are stored, as they always were.
        const QStringList lines = SubjectAreaExchangeLines(file.readAll());
        if (!lines.isEmpty()) {
            const TSubjectAreaExchangeText text = ParseSubjectAreaExchange(lines);
            StartProgress(QStringLiteral("Import Subject Areas"), QStringLiteral("Import of Subject Areas"));
            int scanned = 0;
            bool stopped = false;
            for (const TSubjectAreaExchangeArea& read : text.Areas) {
                // Counted before the cancel test, so the area at which the run stops is included
                // in the number reported.
                ++scanned;
                if (FPC->Status() == TProcessLogStatusKW::prstUserCanceled) {
                    FPC->AddHistoryErrorText(QStringLiteral("aborted by the user"));
                    stopped = true;
                    break;
                }
                TDD_SubjectArea area;
                if (!area.StoreExchangeArea(read, FPC.get())) {
                    stopped = true;
                    break;
                }
                // Remembers the first area stored. If none was, firstID stays -1 and the reload
                // selects the first entry of the chooser.
                if (firstID < 0)
                    firstID = area.DD_SUBJECTAREA_ID();
            }
            // The format error comes after the areas read without one, so it is reported only when
            // the loop went through all of them. With 3 good areas and an error in the next,
            // scanned is 3 + 1 = 4.
            if (!stopped && !text.Error.isEmpty()) {
                ++scanned;
                FPC->AddHistoryErrorText(text.Error);
                FPC->AddHistoryInfoText(QStringLiteral("The format error is in line %1.").arg(text.ErrorLine));
            }
            FPC->AddHistoryInfoText(
                QStringLiteral("Import of Subject Areas finished / %1 Subject Areas were scanned.").arg(scanned));
            FPC->FinishAndDisplayResults();
        }
    }
    // Reloaded even after a format error: areas replaced before it are gone, and the list must not keep them.
    LoadSubjectAreas(firstID);
}

// ---- the modal member list

void ShowSubjectAreaMembersModal(QWidget* AOwner, int ASubjectAreaID)
{
    // The dialog lives on the stack and the form is its child, so both are gone when the function
    // returns.
    QDialog dlg(AOwner);
    dlg.setObjectName(QStringLiteral("dlgSubjectAreaMembers"));
    auto* lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* frm = new TfrmSubjectAreas(&dlg);
    lay->addWidget(frm);
    // Has to precede the next two lines: Init sets the window title copied there and shows or
    // hides the controls that determine the minimum width.
    frm->Init(ASubjectAreaID, false);
    dlg.setWindowTitle(frm->windowTitle());
    dlg.resize(std::max(450, frm->minimumSizeHint().width()), 420);
    S_ShowModal(dlg);
}
