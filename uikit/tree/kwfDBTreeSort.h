#pragma once
// TFrmDBTreeSortKW ("Sortieren"): the modal dialog in which the user puts sibling nodes of an entity-object
// tree into a new order, with the move buttons or by dragging a row onto another. The grid shows the
// objects to sort (SortObjDataSet, copies made by the tree) with each row headed by its node's icon and
// text; the detail page shows the current object's values. The dialog writes nothing: on OK the tree hands
// the list in its new order to its host.
#include "datasets/kwDBTablesDataSource.h"
#include "datasets/kwObjDataSet.h"

#include <QDialog>
#include <QIcon>
#include <vector>

class QTableView;
class QToolButton;
class QDialogButtonBox;
class QFormLayout;
class QWidget;
class QSplitter;
class QTabWidget;
class TDBTreeNodeKW;
class TDBTreeKW;

class TFrmDBTreeSortKW : public QDialog
{
public:
    explicit TFrmDBTreeSortKW(QWidget* AParent = nullptr);
    ~TFrmDBTreeSortKW() override;

    // Parallel to the dataset's list: entry i is the node whose object is record i.
    std::vector<TDBTreeNodeKW*> Nodelist;
    // The tree whose icons and texts head the rows (may be null).
    TDBTreeKW* Tree = nullptr;

    TObjDataSetKW SortObjDataSet;
    TDataSourceKW DsSort;

    // Called after the caller opened SortObjDataSet: builds the grid and the detail page.
    void InitView();

    // Moves the record of AEntityObj one place up (down); nothing at the first (last) record.
    void MoveUp(const TEntityObjKW* AEntityObj, bool ARepaint);
    void MoveDown(const TEntityObjKW* AEntityObj, bool ARepaint);
    // A drop of the row of ADragged onto row ATargetRow: the dragged row takes the target's place and the
    // rows between shift by one.
    void DropRow(const TEntityObjKW* ADragged, int ATargetRow);

    QTableView* DBGridKW1;
    QToolButton *SpeedButton1, *SpeedButton2;
    QDialogButtonBox* buttons;
    QTabWidget* PageControl1;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    class HeaderModel;
    void Swap(int AIndex, int AOther, bool ARepaint);
    void FillDetail();
    int GridWidth() const;

    HeaderModel* FModel = nullptr;
    class QAbstractItemModel* FSourceModel = nullptr;
    QFormLayout* FDetail = nullptr;
    QSplitter* FSplitter = nullptr;
    class DetailLink;
    std::unique_ptr<DetailLink> FDetailLink;
    int FPressRow = -1;
    QPoint FPressPos;
};
