// The subject-area picker of the export wizard.
#include "kwLook.h"
#include "fAddSubjectArea.h"

#include "fExportDMWizard.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

TSubjectAreaListView::TSubjectAreaListView(QWidget* AParent) : QTreeWidget(AParent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Subject Area"), QStringLiteral("Id")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setSortingEnabled(false);
}

QSize TSubjectAreaListView::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40, fontMetrics().height() * 12};
}

void TSubjectAreaListView::AddArea(int AId, const QString& AName)
{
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
    return dynamic_cast<TSubjectAreaListView*>(AEvent->source());
}

void TSubjectAreaListView::dragEnterEvent(QDragEnterEvent* AEvent)
{
    TSubjectAreaListView* src = SourceList(AEvent);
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
    if (src != this && DroppedFrom)
        DroppedFrom(src);
}

TfrmAddSubjectArea::TfrmAddSubjectArea(TfrmExportDMWizard* AOwner) : QDialog(AOwner), FOwner(AOwner)
{
    setObjectName(QStringLiteral("frmAddSubjectArea"));
    setWindowTitle(QStringLiteral("Add Subject Areas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    lvSubModels = new TSubjectAreaListView(this);
    lvSubModels->setObjectName(QStringLiteral("lvSubModels"));
    lvSubModels->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(lvSubModels, 1);
    auto* hint = new QLabel(QStringLiteral("Add a Subject Area by \"Drag and Drop\" "), this);
    hint->setWordWrap(true);
    lay->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);
    lvSubModels->AcceptsFrom = [this](TSubjectAreaListView* ASource) { return ASource == FOwner->lvSubjectArea; };
    lvSubModels->DroppedFrom = [this](TSubjectAreaListView* ASource) { FOwner->MoveSelected(ASource, lvSubModels); };
    connect(lvSubModels, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        menu.addAction(S_ThemeIcon(QStringLiteral("list-add")), QStringLiteral("Add to Data Model Export"), this,
                       [this] { popmnuAddToExportClick(); });
        menu.exec(lvSubModels->viewport()->mapToGlobal(APos));
    });
}

void TfrmAddSubjectArea::Init(const TSubjectAreaListView& AListView)
{
    const QList<int> selected = AListView.Ids();
    const QList<int> listed = lvSubModels->Ids();
    for (const auto& [id, name] : FOwner->RepositorySubjectAreas())
        if (!selected.contains(id) && !listed.contains(id))
            lvSubModels->AddArea(id, name);
}

void TfrmAddSubjectArea::popmnuAddToExportClick()
{
    FOwner->MoveSelected(lvSubModels, FOwner->lvSubjectArea);
}
