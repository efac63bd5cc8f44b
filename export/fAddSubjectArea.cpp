// The subject-area picker of the export wizard.
#include "application/kwLook.h"
#include "fAddSubjectArea.h"

#include "fExportDMWizard.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Lists the repository's subject areas that are still free to choose and hands the chosen ones to
// the export wizard. Both sides use the same list class, and a row keeps its id as text in column
// 1, where Ids and the wizard's MoveSelected read it back. Qt never moves rows itself: on a drop
// the target list asks AcceptsFrom about the source list and then calls DroppedFrom, whose handler
// moves the selected rows. Add, double click and the menu reach the same MoveSelected through
// popmnuAddToExportClick. The wizard calls Init before showing the picker, and again each time it
// is asked for.
TSubjectAreaListView::TSubjectAreaListView(QWidget* AParent) : QTreeWidget(AParent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Subject Area"), QStringLiteral("Id")});
    setRootIsDecorated(false);
    // Several areas can be picked at once; MoveSelected takes the whole selection.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Rows keep the order in which they were added, and the wizard saves and exports the ids in
    // that order.
    setSortingEnabled(false);
}

QSize TSubjectAreaListView::sizeHint() const
{
    // Room for a long subject-area name beside its id.
    return {fontMetrics().horizontalAdvance(QLatin1Char('x')) * 56, fontMetrics().height() * 12};
}

void TSubjectAreaListView::AddArea(int AId, const QString& AName)
{
    // Naming the list as parent appends the row at the end and gives the list ownership; deleting
    // the row later also takes it out of the list.
    auto* item = new QTreeWidgetItem(this, {AName, QString::number(AId)});
    item->setIcon(0, S_ThemeIcon(QStringLiteral("folder-open")));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

QList<int> TSubjectAreaListView::Ids() const
{
    QList<int> ids;
    for (int i = 0; i < topLevelItemCount(); ++i)
        ids << topLevelItem(i)->text(1).toInt();
    return ids;
}

static TSubjectAreaListView* SourceList(QDropEvent* AEvent)
{
    // The source is null for a drag from another program and the cast gives null for other
    // widgets, so callers need only one null test.
    return dynamic_cast<TSubjectAreaListView*>(AEvent->source());
}

void TSubjectAreaListView::dragEnterEvent(QDragEnterEvent* AEvent)
{
    TSubjectAreaListView* src = SourceList(AEvent);
    // A list without an AcceptsFrom handler refuses every drag.
    if (src && AcceptsFrom && AcceptsFrom(src))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TSubjectAreaListView::dragMoveEvent(QDragMoveEvent* AEvent)
{
    TSubjectAreaListView* src = SourceList(AEvent);
    if (src && AcceptsFrom && AcceptsFrom(src))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TSubjectAreaListView::dropEvent(QDropEvent* AEvent)
{
    TSubjectAreaListView* src = SourceList(AEvent);
    if (!src || !AcceptsFrom || !AcceptsFrom(src)) {
        AEvent->ignore();
        return;
    }
    // The lists move the items themselves; Qt must not also remove or copy them.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    // A drop on the list it came from is accepted but changes nothing, so rows cannot be reordered
    // by dragging.
    if (src != this && DroppedFrom)
        DroppedFrom(src);
}

TfrmAddSubjectArea::TfrmAddSubjectArea(TfrmExportDMWizard* AOwner) : QDialog(AOwner), FOwner(AOwner)
{
    setObjectName(QStringLiteral("frmAddSubjectArea"));
    setWindowTitle(QStringLiteral("Add Subject Areas"));
    // Closing also destroys the dialog, together with the rows still listed in it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    lvSubModels = new TSubjectAreaListView(this);
    lvSubModels->setObjectName(QStringLiteral("lvSubModels"));
    lvSubModels->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(lvSubModels, 1);
    lblEmpty = new QLabel(this);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setWordWrap(true);
    lblEmpty->setTextFormat(Qt::PlainText);
    lay->addWidget(lblEmpty);
    auto* hint = new QLabel(
        QStringLiteral("Add a Subject Area by \"Drag and Drop\" ") + QStringLiteral("or with a double click or Add."),
        this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);
    auto* buttons = new QDialogButtonBox(this);
    btnAdd = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::ActionRole);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setIcon(S_ThemeIcon(QStringLiteral("list-add")));
    btnOpenSubjectAreas = buttons->addButton(QStringLiteral("Open Subject Areas"), QDialogButtonBox::ActionRole);
    btnOpenSubjectAreas->setObjectName(QStringLiteral("btnOpenSubjectAreas"));
    btnOpenSubjectAreas->setIcon(S_ThemeIcon(QStringLiteral("folder-open")));
    // The picker's own closing button; the areas moved are in the wizard already. It is the box's Ok, so it
    // shows the Ok icon, not the one of a cancel.
    QPushButton* btnClose = buttons->addButton(QDialogButtonBox::Ok);
    btnClose->setText(QStringLiteral("Ok"));
    btnClose->setObjectName(QStringLiteral("btnOk"));
    btnClose->setDefault(true);
    lay->addWidget(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnAdd, &QPushButton::clicked, this, [this] { popmnuAddToExportClick(); });
    connect(btnOpenSubjectAreas, &QPushButton::clicked, this, [this] {
        const std::function<void()> open = TfrmExportDMWizard::OpenSubjectAreasHook();
        // The order matters: picker first, then the wizard, then the other window. close() only
        // queues the deletion of this dialog, so FOwner can still be read in the next statement.
        close();
        FOwner->reject();
        if (open)
            open();
    });
    connect(lvSubModels, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem) {
        // Reduces the selection to the row that was double-clicked; other rows marked before stay
        // here.
        lvSubModels->clearSelection();
        AItem->setSelected(true);
        // Moving deletes the row, so AItem must not be used after this call.
        popmnuAddToExportClick();
    });
    connect(lvSubModels, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateState(); });
    lvSubModels->AcceptsFrom = [this](TSubjectAreaListView* ASource) { return ASource == FOwner->lvSubjectArea; };
    // Dragging an area back from the wizard takes it out of the export. UpdateState is needed
    // because MoveSelected refreshes only the wizard's buttons.
    lvSubModels->DroppedFrom = [this](TSubjectAreaListView* ASource) {
        FOwner->MoveSelected(ASource, lvSubModels);
        UpdateState();
    };
    connect(lvSubModels, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        menu.addAction(S_ThemeIcon(QStringLiteral("list-add")), QStringLiteral("Add to Data Model Export"), this,
                       [this] { popmnuAddToExportClick(); });
        menu.exec(lvSubModels->viewport()->mapToGlobal(APos));
    });
}

// Adds only what neither list holds, so it can be repeated on an open picker. With areas 1, 2 and
// 3 in the repository, 2 selected and 3 listed, it appends 1 below 3; rows already listed are not
// taken away.
void TfrmAddSubjectArea::Init(const TSubjectAreaListView& AListView)
{
    const QList<int> selected = AListView.Ids();
    const QList<int> listed = lvSubModels->Ids();
    const QList<std::pair<int, QString>> areas = FOwner->RepositorySubjectAreas();
    FRepositoryHasAreas = !areas.isEmpty();
    for (const auto& [id, name] : areas)
        if (!selected.contains(id) && !listed.contains(id))
            lvSubModels->AddArea(id, name);
    lvSubModels->resizeColumnToContents(1);
    // Making a row current also selects it, so Add is usable at once.
    if (!lvSubModels->currentItem() && lvSubModels->topLevelItemCount() > 0)
        lvSubModels->setCurrentItem(lvSubModels->topLevelItem(0));
    UpdateState();
}

void TfrmAddSubjectArea::popmnuAddToExportClick()
{
    FOwner->MoveSelected(lvSubModels, FOwner->lvSubjectArea);
    UpdateState();
}

void TfrmAddSubjectArea::UpdateState()
{
    const bool empty = lvSubModels->topLevelItemCount() == 0;
    if (!FRepositoryHasAreas)
        lblEmpty->setText(QStringLiteral("This repository has no subject areas yet. A subject area collects the tables "
                                         "and views to export: create one in the Subject Areas window (Edit > Subject "
                                         "Areas), then add it here."));
    else if (empty)
        lblEmpty->setText(QStringLiteral("Every subject area of the repository is in the export selection already."));
    // With areas listed the label keeps its old text, but it is hidden.
    lblEmpty->setVisible(empty);
    btnAdd->setEnabled(!lvSubModels->selectedItems().isEmpty());
    btnOpenSubjectAreas->setVisible(!FRepositoryHasAreas && bool(TfrmExportDMWizard::OpenSubjectAreasHook()));
}
