/*
 * Lets the user build a sort order by moving fields between a list of available ones and a list of
 * sort fields. Init fills both from the grid's columns and the dataset's present sort. Double
 * clicks, the Delete key and drops end in MoveItem or MoveSortItem, which refresh the ORDER BY
 * preview. The lists themselves are the state: row order gives the priority and the second
 * column's text the direction. OrderText reads them back, and done keeps the result in
 * FNewOrderBy.
 */
#include "kwFGsort.h"

#include "dataaware/kwDatasetHelper.h"
#include "kwDBGrids.h"
#include "schemabank/kwSchBankFieldOps.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <map>

namespace {

// Both texts are shown in the list and also compared to find the direction, so anything written to
// the second column must be one of the two.
const QString SAscending = QStringLiteral("Ascending");
const QString SDescending = QStringLiteral("Descending");
// Column 0 holds the db::Field pointer under this role, as a void* that AddField writes and
// FieldOf casts back.
constexpr int FieldRole = Qt::UserRole + 1;

} // namespace

// A list of either side; drops are turned into the dialog's moves.
class TfrmGridSortKW::List : public QTreeWidget
{
public:
    List(TfrmGridSortKW& ADlg, bool ASortList) : QTreeWidget(&ADlg), FDlg(ADlg), FSortList(ASortList)
    {
        setRootIsDecorated(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setAllColumnsShowFocus(true);
    }

protected:
    bool Accepts(QObject* ASource) const
    {
        // The field list takes only sort fields back; the sort list takes new fields and its own reorders.
        return FSortList ? (ASource == FDlg.lvFields || ASource == this) : ASource == FDlg.lvSortFields;
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (Accepts(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (Accepts(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        auto* src = qobject_cast<QTreeWidget*>(e->source());
        if (!src || !Accepts(src)) {
            e->ignore();
            return;
        }
        QTreeWidgetItem* dragged = src->currentItem();
        QTreeWidgetItem* target = itemAt(e->position().toPoint());
        // If a move were reported back, the source view would remove its selected row as well once
        // the drag ends.
        e->setDropAction(Qt::IgnoreAction); // the dialog moves the item itself
        e->accept();
        if (!dragged)
            return;
        // A reorder needs the target item, a move across lists only its row; -1, from a drop below
        // the last item, appends.
        if (src == this)
            FDlg.MoveSortItem(dragged, target);
        else
            FDlg.MoveItem(dragged, target ? indexOfTopLevelItem(target) : -1);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (FSortList && e->key() == Qt::Key_Delete && currentItem()) {
            FDlg.MoveItem(currentItem());
            return;
        }
        QTreeWidget::keyPressEvent(e);
    }

private:
    TfrmGridSortKW& FDlg;
    bool FSortList;
};

TfrmGridSortKW::TfrmGridSortKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmGridSortKW"));
    setWindowTitle(QStringLiteral("Define Field Sort-Order"));
    auto* main = new QVBoxLayout(this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("pnlTop"));
    split->setChildrenCollapsible(false);

    auto* avail = new QGroupBox(QStringLiteral("Available Fields"), split);
    avail->setObjectName(QStringLiteral("pnlAvailableFields"));
    auto* availLay = new QVBoxLayout(avail);
    lvFields = new List(*this, false);
    lvFields->setObjectName(QStringLiteral("lvFields"));
    lvFields->setHeaderLabels({QStringLiteral("Name")});
    lvFields->header()->setSectionsClickable(true);
    lvFields->setSortingEnabled(false);
    connect(lvFields->header(), &QHeaderView::sectionClicked, this, [this] {
        // The header toggles between the columns' order and the names' order.
        lvFields->setSortingEnabled(!lvFields->isSortingEnabled());
        if (lvFields->isSortingEnabled())
            lvFields->sortItems(0, Qt::AscendingOrder);
    });
    availLay->addWidget(lvFields);

    auto* sorted = new QGroupBox(QStringLiteral("Sort Fields"), split);
    sorted->setObjectName(QStringLiteral("pnlSortFields"));
    auto* sortLay = new QVBoxLayout(sorted);
    lvSortFields = new List(*this, true);
    lvSortFields->setObjectName(QStringLiteral("lvSortFields"));
    lvSortFields->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Asc/Dsc")});
    lvSortFields->header()->setSectionsClickable(false);
    lvSortFields->header()->setStretchLastSection(false);
    lvSortFields->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvSortFields->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    sortLay->addWidget(lvSortFields);
    cbDescending = new QCheckBox(QStringLiteral("&Descending"), sorted);
    cbDescending->setObjectName(QStringLiteral("cbDescending"));
    sortLay->addWidget(cbDescending);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    main->addWidget(split, 1);

    auto* btnRow = new QHBoxLayout;
    btnShowSQL = new QPushButton(QStringLiteral("Show SQL"), this);
    btnShowSQL->setObjectName(QStringLiteral("btnShowSQL"));
    btnShowSQL->setCheckable(true);
    // Push buttons in a dialog are auto-default, so this one would otherwise take Enter from Ok
    // while focused.
    btnShowSQL->setAutoDefault(false);
    btnRow->addWidget(btnShowSQL);
    buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    btnRow->addWidget(buttons, 1);
    main->addLayout(btnRow);

    pnlSQL = new QWidget(this);
    pnlSQL->setObjectName(QStringLiteral("pnlSQL"));
    auto* sqlLay = new QVBoxLayout(pnlSQL);
    sqlLay->setContentsMargins(0, 0, 0, 0);
    memSQL = new QPlainTextEdit(pnlSQL);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    memSQL->setReadOnly(true);
    memSQL->setTabChangesFocus(true);
    memSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSQL->setMinimumHeight(memSQL->fontMetrics().lineSpacing() * 4);
    memSQL->setMaximumHeight(memSQL->fontMetrics().lineSpacing() * 8);
    sqlLay->addWidget(memSQL);
    main->addWidget(pnlSQL);
    pnlSQL->hide();

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnShowSQL, &QPushButton::clicked, this, [this] { ToggleShowSQL(); });
    // The clicked signal comes from the user and not from setChecked, so SortSelectionChanged can
    // set the box without writing a direction back.
    connect(cbDescending, &QCheckBox::clicked, this, [this](bool on) { SetDescending(on); });
    connect(lvSortFields, &QTreeWidget::itemSelectionChanged, this, [this] { SortSelectionChanged(); });
    connect(lvFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) { MoveItem(it); });
    connect(lvSortFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) { MoveItem(it); });
    resize(sizeHint().expandedTo(QSize(420, 300)));
}

db::Field* TfrmGridSortKW::FieldOf(const QTreeWidgetItem* AItem)
{
    return AItem ? static_cast<db::Field*>(AItem->data(0, FieldRole).value<void*>()) : nullptr;
}

// The caption is the first non-empty text among LblShort, Lbl and the field's DisplayLabel. An
// index below 0 or past the end appends.
void TfrmGridSortKW::AddField(QTreeWidget* AList, db::Field* AField, const QString& ASubItem, int AIndex)
{
    TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(*AField);
    QString caption = link ? link->LblShort() : QString();
    if (caption.isEmpty() && link)
        caption = link->Lbl();
    if (caption.isEmpty())
        caption = AField->DisplayLabel();
    auto* item = new QTreeWidgetItem;
    item->setText(0, caption);
    item->setData(0, FieldRole, QVariant::fromValue(static_cast<void*>(AField)));
    if (AList == lvSortFields)
        item->setText(1, ASubItem);
    if (AIndex < 0 || AIndex > AList->topLevelItemCount())
        AList->addTopLevelItem(item);
    else
        AList->insertTopLevelItem(AIndex, item);
}

// Returns with the lists untouched unless the grid has an open dataset that can be sorted. It adds
// items without clearing the lists first, so call it once per dialog.
void TfrmGridSortKW::Init(TDBGridKW* AGrid)
{
    if (!AGrid || !AGrid->DataSource() || !AGrid->DataSet() || !AGrid->DataSet()->Active() ||
        !TDataSetHelperKW::CanSort(*AGrid->DataSet()))
        return;
    oDataSet = AGrid->DataSet();
    // Keyed by sort position, since the columns come in grid order. Columns at positions 2, none
    // and 1 put the second into lvFields, then the third and the first into lvSortFields. A
    // multimap keeps both fields if two report the same position.
    std::multimap<int, std::pair<db::Field*, bool>> noted;
    for (int i = 0; i < AGrid->Columns().Count(); ++i) {
        db::Field* f = AGrid->ColumnField(AGrid->Columns().Items(i));
        if (!f || !f->Visible())
            continue;
        bool desc = false;
        int pos = -1;
        if (TDataSetHelperKW::GetSortInfo(*oDataSet, *f, desc, pos))
            noted.emplace(pos, std::make_pair(f, desc));
        else
            AddField(lvFields, f, QString());
    }
    if (lvFields->topLevelItemCount() > 0)
        lvFields->setCurrentItem(lvFields->topLevelItem(0));
    for (const auto& [pos, fd] : noted)
        AddField(lvSortFields, fd.first, fd.second ? SDescending : SAscending);
    if (lvSortFields->topLevelItemCount() > 0)
        lvSortFields->setCurrentItem(lvSortFields->topLevelItem(0));
    RefreshSQL();
}

// The list the item stands in decides the direction of the move. A field enters the sort list as
// ascending, so one taken out and put back loses its descending mark.
void TfrmGridSortKW::MoveItem(QTreeWidgetItem* AItem, int AIndex)
{
    if (!AItem)
        return;
    QTreeWidget* from = AItem->treeWidget();
    QTreeWidget* to = from == lvFields ? lvSortFields : lvFields;
    db::Field* f = FieldOf(AItem);
    if (!f)
        return;
    // This destroys AItem, so the field is read before it and a new item is made for the other
    // list.
    delete from->takeTopLevelItem(from->indexOfTopLevelItem(AItem));
    const int at = AIndex < 0 ? to->topLevelItemCount() : AIndex;
    AddField(to, f, SAscending, at);
    // AddField appends when the index is past the end, so the row is capped to the last one. With
    // three sort fields and no index, at is 3, the last of the four rows counted from 0.
    QTreeWidgetItem* added = to->topLevelItem(std::min(at, to->topLevelItemCount() - 1));
    to->setCurrentItem(added);
    to->scrollToItem(added);
    RefreshSQL();
}

// Dropped on an item further down, the moved one lands after it; on one further up, before it. In
// A B C D, A dropped on C gives B C A D, and D dropped on B gives A D B C. Without a target the
// order stays.
void TfrmGridSortKW::MoveSortItem(QTreeWidgetItem* AItem, QTreeWidgetItem* ATarget)
{
    if (!AItem || !ATarget || AItem == ATarget) {
        RefreshSQL();
        return;
    }
    const int from = lvSortFields->indexOfTopLevelItem(AItem);
    int to = lvSortFields->indexOfTopLevelItem(ATarget);
    QTreeWidgetItem* item = lvSortFields->takeTopLevelItem(from);
    // After taking the item out, the target's index already is "after it" when the item stood above.
    to = lvSortFields->indexOfTopLevelItem(ATarget) + (from < to ? 1 : 0);
    lvSortFields->insertTopLevelItem(to, item);
    lvSortFields->setCurrentItem(item);
    RefreshSQL();
}

void TfrmGridSortKW::SortSelectionChanged()
{
    // A current item that is not selected leaves the box as it is.
    if (QTreeWidgetItem* it = lvSortFields->currentItem(); it && it->isSelected())
        cbDescending->setChecked(it->text(1) == SDescending);
}

void TfrmGridSortKW::SetDescending(bool AValue)
{
    QTreeWidgetItem* it = lvSortFields->currentItem();
    // With no current item the first one is taken. Making it current runs SortSelectionChanged,
    // which sets the box to that item's old direction, so the box is set again from AValue below.
    // An empty list switches it off.
    if (!it && lvSortFields->topLevelItemCount() > 0) {
        it = lvSortFields->topLevelItem(0);
        lvSortFields->setCurrentItem(it);
    }
    if (it) {
        it->setText(1, AValue ? SDescending : SAscending);
        it->setSelected(true);
    }
    cbDescending->setChecked(it && AValue);
    RefreshSQL();
}

// Gives one part per row from the top: X descending above Y ascending yields X DESC and Y ASC,
// joined by the dataset's separator.
QString TfrmGridSortKW::OrderText() const
{
    QStringList parts;
    for (int i = 0; i < lvSortFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lvSortFields->topLevelItem(i);
        if (db::Field* f = FieldOf(it))
            parts << f->FullName() + (it->text(1) == SDescending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return parts.join(TDataSetHelperKW::SortFieldSeparator(oDataSet));
}

void TfrmGridSortKW::RefreshSQL()
{
    const QString order = OrderText();
    // Only the preview carries the words ORDER BY; FNewOrderBy gets the bare list.
    memSQL->setPlainText(order.isEmpty() ? QString() : QStringLiteral("ORDER BY\n") + order);
}

bool TfrmGridSortKW::SQLShown() const
{
    // isVisible would also be false while the dialog itself is not shown; isHidden answers for the
    // panel alone.
    return !pnlSQL->isHidden();
}

void TfrmGridSortKW::ToggleShowSQL()
{
    pnlSQL->setVisible(!SQLShown());
    btnShowSQL->setChecked(SQLShown());
    // Closing the panel shrinks the height to the minimum and keeps the width; opening it enlarges
    // the dialog only where it is too small.
    if (!SQLShown())
        resize(width(), minimumSizeHint().height());
    else
        resize(size().expandedTo(sizeHint()));
}

// Both accept and reject come through here. The text is stored first because QDialog::done emits
// the dialog's signals, and their handlers then find it set. It is empty after a cancel but also
// after Ok with no sort fields, so only the result code tells the two apart.
void TfrmGridSortKW::done(int r)
{
    FNewOrderBy = r == QDialog::Accepted ? OrderText() : QString();
    QDialog::done(r);
}
