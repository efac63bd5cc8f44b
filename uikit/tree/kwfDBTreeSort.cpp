/*
 * Shows the records of SortObjDataSet in a grid and lets the user reorder them one step at a time.
 * Records reach the grid through a dataset model wrapped in HeaderModel, which takes the row heads
 * from Nodelist, while DetailLink refills the detail page as the cursor moves or a record changes.
 * Buttons and mouse drags both end in Swap, which keeps the object list, Nodelist and the cursor
 * in step. InitView has to run after the dataset is opened and Nodelist is filled, since it
 * measures what they hold.
 */
#include "tree/kwfDBTreeSort.h"

#include "application/kwLook.h"
#include "db/DataSetTableModel.h"
#include "tree/kwDBTree.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Heads each row with its node's icon and text.
class TFrmDBTreeSortKW::HeaderModel : public QIdentityProxyModel
{
public:
    explicit HeaderModel(TFrmDBTreeSortKW& AForm) : QIdentityProxyModel(&AForm), FForm(AForm) {}

    // Reads Nodelist on each request, so a swapped entry shows as soon as the view asks again.
    // Rows beyond Nodelist and all other roles fall back to the source model's heads.
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (AOrientation == Qt::Vertical && ASection >= 0 && std::size_t(ASection) < FForm.Nodelist.size()) {
            TDBTreeNodeKW* node = FForm.Nodelist[std::size_t(ASection)];
            if (ARole == Qt::DisplayRole)
                return node->text(0);
            if (ARole == Qt::DecorationRole)
                return node->icon(0);
            if (ARole == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return QIdentityProxyModel::headerData(ASection, AOrientation, ARole);
    }

    // Nodelist lies outside the model, so the view learns of a new order only through this signal.
    // An empty model is skipped because its last row would be -1.
    void Changed()
    {
        if (rowCount() > 0)
            emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }

private:
    TFrmDBTreeSortKW& FForm;
};

// Keeps the detail page on the current record.
class TFrmDBTreeSortKW::DetailLink : public db::DataLink
{
public:
    explicit DetailLink(TFrmDBTreeSortKW& AForm) : FForm(AForm) {}

protected:
    // Both a changed value and a moved cursor refill the whole page.
    void RecordChanged(db::Field*) override { FForm.FillDetail(); }
    void DataSetScrolled(int) override { FForm.FillDetail(); }

private:
    TFrmDBTreeSortKW& FForm;
};

TFrmDBTreeSortKW::TFrmDBTreeSortKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FrmDBTreeSortKW"));
    setWindowTitle(QStringLiteral("Sortieren"));
    SortObjDataSet.SetName(QStringLiteral("SortObjDataSet"));
    DsSort.SetDataSet(&SortObjDataSet);

    auto* splitter = FSplitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    DBGridKW1 = new QTableView(splitter);
    DBGridKW1->setObjectName(QStringLiteral("DBGridKW1"));
    DBGridKW1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridKW1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridKW1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridKW1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGridKW1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the view.
    DBGridKW1->viewport()->installEventFilter(this);
    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QScrollArea;
    page->setObjectName(QStringLiteral("TabSheet1"));
    page->setWidgetResizable(true);
    auto* detail = new QWidget;
    FDetail = new QFormLayout(detail);
    page->setWidget(detail);
    PageControl1->addTab(page, QStringLiteral("Detail"));
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(S_ThemeIcon(QStringLiteral("go-up")));
    SpeedButton1->setToolTip(QStringLiteral("Move up"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(S_ThemeIcon(QStringLiteral("go-down")));
    SpeedButton2->setToolTip(QStringLiteral("Move down"));
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("NavPanel"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BitBtn2"));

    auto* nav = new QHBoxLayout;
    nav->addWidget(SpeedButton1);
    nav->addWidget(SpeedButton2);
    nav->addStretch(1);
    nav->addWidget(buttons);
    auto* main = new QVBoxLayout(this);
    main->addWidget(splitter, 1);
    main->addLayout(nav);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no current record the object may be null, which MoveUp and MoveDown ignore.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { MoveUp(SortObjDataSet.ActiveEntityObj(), true); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { MoveDown(SortObjDataSet.ActiveEntityObj(), true); });
}

TFrmDBTreeSortKW::~TFrmDBTreeSortKW()
{
    // The models are children of the dialog and would otherwise be deleted by the QObject base,
    // after the members SortObjDataSet and DsSort are gone. So the view lets go first, then the
    // proxy is deleted before its source. Without InitView both pointers are null and the deletes
    // do nothing.
    DBGridKW1->setModel(nullptr);
    delete FModel;
    delete FSourceModel;
}

void TFrmDBTreeSortKW::InitView()
{
    auto* source = new db::DataSetTableModel(this);
    source->SetDataSource(&DsSort);
    FSourceModel = source;
    FModel = new HeaderModel(*this);
    FModel->setSourceModel(source);
    DBGridKW1->setModel(FModel);
    // setModel creates the selection model, so this connection has to come after it. Comparing
    // with the cursor's row avoids a needless move when the selection only follows the dataset.
    connect(DBGridKW1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, source](const QModelIndex& ACurrent) {
                if (ACurrent.isValid() && source->RowOfCursor() != ACurrent.row())
                    source->MoveCursorToRow(ACurrent.row());
            });
    FDetailLink = std::make_unique<DetailLink>(*this);
    FDetailLink->SetDataSource(&DsSort);
    if (SortObjDataSet.Active() && !SortObjDataSet.IsEmpty())
        DBGridKW1->selectRow(source->RowOfCursor());
    // Fills the page before it is measured below, as the size hint depends on the rows being
    // there.
    FillDetail();
    // The page is as wide as its values need, so nothing scrolls sideways.
    auto* page = static_cast<QScrollArea*>(PageControl1->widget(0));
    page->setMinimumWidth(page->widget()->sizeHint().width() + page->verticalScrollBar()->sizeHint().width() +
                          2 * page->frameWidth());
    FSplitter->setSizes({GridWidth(), PageControl1->minimumSizeHint().width()});
}

// Adds up the row heads, frame, scroll bar and at most the first three columns, each as wide as
// the larger of its contents and its heading. Before InitView there is no model and the columns
// count as nothing.
int TFrmDBTreeSortKW::GridWidth() const
{
    int grid = DBGridKW1->verticalHeader()->sizeHint().width() + 2 * DBGridKW1->frameWidth() +
               DBGridKW1->verticalScrollBar()->sizeHint().width();
    const QAbstractItemModel* m = DBGridKW1->model();
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence the base
    // pointer.
    const QAbstractItemView* view = DBGridKW1;
    for (int c = 0; m && c < std::min(3, m->columnCount()); ++c)
        grid += std::max(view->sizeHintForColumn(c), DBGridKW1->horizontalHeader()->sectionSizeHint(c));
    return grid;
}

QSize TFrmDBTreeSortKW::sizeHint() const
{
    // Wide enough for the row heads and the first columns of the grid beside the detail page.
    const int grid = GridWidth();
    const QSize base = QDialog::sizeHint();
    // The rows count towards the height only up to 30 text lines. With a line height of 16 the cap
    // is 480, so rows of 900 in total ask for 480 + 80 = 560.
    const int rows = DBGridKW1->verticalHeader()->length() + DBGridKW1->horizontalHeader()->sizeHint().height();
    return {std::max(base.width(), grid + PageControl1->minimumSizeHint().width() + 24),
            std::max(base.height(), std::min(rows, fontMetrics().height() * 30) + 80)};
}

void TFrmDBTreeSortKW::FillDetail()
{
    // Labels and read-only values of the current record, rebuilt when the fields differ.
    const db::FieldList& fields = SortObjDataSet.Fields();
    int shown = 0;
    for (int i = 0; i < fields.Count(); ++i)
        shown += fields[i].Visible() ? 1 : 0;
    // The editors are rebuilt only when the number of visible fields differs from the rows on the
    // page, as on the first call. Otherwise only their texts are replaced.
    if (FDetail->rowCount() != shown) {
        // removeRow also deletes the label and editor of the row.
        while (FDetail->rowCount() > 0)
            FDetail->removeRow(0);
        for (int i = 0; i < fields.Count(); ++i) {
            if (!fields[i].Visible())
                continue;
            auto* edit = new QLineEdit;
            edit->setObjectName(fields[i].FieldName());
            edit->setMinimumWidth(fontMetrics().averageCharWidth() * 24);
            S_SetReadOnlyLook(*edit);
            FDetail->addRow(fields[i].DisplayLabel() + u':', edit);
        }
    }
    int row = 0;
    for (int i = 0; i < fields.Count(); ++i) {
        if (!fields[i].Visible())
            continue;
        // The cast holds because every row is built above with a QLineEdit. Hidden fields do not
        // advance row: if the second of three fields is hidden, the third is in row 1.
        auto* edit = static_cast<QLineEdit*>(FDetail->itemAt(row++, QFormLayout::FieldRole)->widget());
        edit->setText(SortObjDataSet.Active() && !SortObjDataSet.IsEmpty() ? fields[i].DisplayText() : QString());
        // setText leaves the cursor at the end, so this brings the start of a long value into
        // view.
        edit->setCursorPosition(0);
    }
}

// Expects neighbouring indexes, as MoveUp and MoveDown pass them: only then does moving the list
// entry give the same order as swapping the two Nodelist entries.
void TFrmDBTreeSortKW::Swap(int AIndex, int AOther, bool ARepaint)
{
    TEntityObjListKW* list = SortObjDataSet.EntityObjList();
    list->Move(AIndex, AOther);
    if (std::size_t(std::max(AIndex, AOther)) < Nodelist.size())
        std::swap(Nodelist[std::size_t(AIndex)], Nodelist[std::size_t(AOther)]);
    {
        // Controls stay disabled while the dataset rereads the list and the cursor returns to the
        // moved object. The block ends the guard before the grid is touched.
        db::DisableControlsGuard guard(SortObjDataSet);
        SortObjDataSet.Refresh();
        // Record numbers start at 1 and list indexes at 0, so index 2 is record 3.
        SortObjDataSet.SetRecNo(AOther + 1);
    }
    if (ARepaint) {
        if (FModel)
            FModel->Changed();
        DBGridKW1->selectRow(AOther);
        DBGridKW1->viewport()->update();
    }
}

void TFrmDBTreeSortKW::MoveUp(const TEntityObjKW* AEntityObj, bool ARepaint)
{
    const TEntityObjListKW* list = SortObjDataSet.EntityObjList();
    const int idx = list && AEntityObj ? list->IndexOf(AEntityObj) : -1;
    // Covers both the first record and the -1 of a missing list or object.
    if (idx > 0)
        Swap(idx, idx - 1, ARepaint);
}

void TFrmDBTreeSortKW::MoveDown(const TEntityObjKW* AEntityObj, bool ARepaint)
{
    const TEntityObjListKW* list = SortObjDataSet.EntityObjList();
    const int idx = list && AEntityObj ? list->IndexOf(AEntityObj) : -1;
    // The lower bound needs its own test, since -1 would pass the upper one. In a list of three,
    // index 2 stays where it is.
    if (idx >= 0 && idx < list->Count() - 1)
        Swap(idx, idx + 1, ARepaint);
}

void TFrmDBTreeSortKW::DropRow(const TEntityObjKW* ADragged, int ATargetRow)
{
    const TEntityObjListKW* list = SortObjDataSet.EntityObjList();
    if (!list || !ADragged || ATargetRow < 0 || ATargetRow >= list->Count())
        return;
    // The sign gives the direction and the size the number of steps. From row 4 to row 1, n is 3:
    // three moves up, and the old rows 1 to 3 end as 2 to 4. A drop on its own row gives 0 and
    // does nothing.
    const int n = list->IndexOf(ADragged) - ATargetRow;
    for (int i = 0; i < std::abs(n); ++i) {
        // Only the last step repaints, which is enough because Changed announces all row heads.
        const bool last = i == std::abs(n) - 1;
        if (n > 0)
            MoveUp(ADragged, last);
        else
            MoveDown(ADragged, last);
    }
}

bool TFrmDBTreeSortKW::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Dragging a row with the left button onto another row moves it there.
    if (AWatched == DBGridKW1->viewport()) {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(AEvent);
            // A press with another button, or below the last row, leaves -1 and so starts no drag.
            FPressRow = e->button() == Qt::LeftButton ? DBGridKW1->rowAt(e->position().toPoint().y()) : -1;
            FPressPos = e->position().toPoint();
        } else if (AEvent->type() == QEvent::MouseButtonRelease && FPressRow >= 0) {
            auto* e = static_cast<QMouseEvent*>(AEvent);
            const int target = DBGridKW1->rowAt(e->position().toPoint().y());
            // Shorter movements count as a plain click and are left to the grid.
            const bool dragged =
                (e->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance();
            const TEntityObjListKW* list = SortObjDataSet.EntityObjList();
            const int from = FPressRow;
            // Cleared before the move, so one press leads to one drop at most.
            FPressRow = -1;
            if (dragged && target >= 0 && target != from && list && from < list->Count()) {
                DropRow(list->GetEntityObj(from), target);
                // The release that ended a drag is kept from the grid; all other events, the press
                // included, are passed on.
                return true;
            }
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
