#pragma once
// Two companions of the data grid.
//
// The assist grid is the drop-down list of a foreign-key field: a floating, resizable tool window
// (TAssistGridPanelKW) with a read-only grid on the relationship's assist dataset and, at its foot, the
// number of records read, a warning when the record limit was reached and a "Change Limit" button.
// Choosing a row (Enter, or releasing the mouse on the current row) hands it back to the field control.
//
// The multi-cell selector gives a grid a fill handle: a thin frame around the current cell with a small
// square at its lower right corner. Dragging the square up or down the column stretches the frame over
// further rows; on release the current cell's value is copied into every row passed over. A key pressed
// during the drag cancels it and nothing is copied.
//
// The assist grid is a data grid of its own; the selector serves any QTableView over the dataset kit's
// table model (the data grid is one).
#include "datasets/kwDBTablesDataSource.h"
#include "kwDBGrids.h"

#include "db/DataSetTableModel.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

class TAssistGridPanelKW;

class TAssistGridKW : public TDBGridKW
{
public:
    explicit TAssistGridKW(QWidget* AParent = nullptr);
    ~TAssistGridKW() override;

    // The field control served: it gets the chosen row through OnTransferAssistRecord and the focus back.
    void SetDBField(QWidget* ADBField) { FDBField = ADBField; }
    QWidget* DBField() const { return FDBField; }
    std::function<void()> OnTransferAssistRecord;

    // Shows ADataSet (the relationship's assist dataset; not owned) through the grid's own data source.
    void SetAssistDataSet(db::DataSet* ADataSet);
    db::DataSet* AssistDataSet() const { return FDataSource.GetDataSet(); }
    TDataSourceKW& AssistDataSource() { return FDataSource; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    const QString& Caption() const { return FCaption; }
    void SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }

    // Fired each time the assist dataset opens (and once when it is shown already open).
    std::function<void(db::DataSet&)> OnAssistDataSetAfterOpen;

    // A second title line for units when some column of the open assist dataset has a unit label.
    void SyncUnitTitleLine();
    // The field control's keys while the panel is visible; true when the key was used (and consumed).
    bool ProcessKeyDown(int& AKey, Qt::KeyboardModifiers AShift);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void HookDataSet();
    void UnhookDataSet();
    void ChooseCurrentRow();

    TDataSourceKW FDataSource;
    QPointer<QWidget> FDBField;
    QString FCaption;
    QMenu* FPopupMenu = nullptr;
    db::DataSet* FHookedDataSet = nullptr;
    db::DataSet::Event FPreviousAfterOpen;
    int FPressedRow = -1;
};

class TAssistGridPanelKW : public QFrame
{
public:
    explicit TAssistGridPanelKW(QWidget* AParent = nullptr);

    TAssistGridKW* Grid() const { return FGrid; }
    // The status line for the assist dataset: its record and limit texts when it is an open query.
    void UpdateStatus(db::DataSet& ADataSet);
    void btnChangeLimitClick();

    QLabel* lblNoOfRecords() const { return FlblNoOfRecords; }
    QLabel* lblLimitExceeded() const { return FlblLimitExceeded; }
    QToolButton* btnChangeLimit() const { return FbtnChangeLimit; }

private:
    TAssistGridKW* FGrid;
    QWidget* FStatusPanel;
    QLabel* FlblNoOfRecords;
    QLabel* FlblLimitExceeded;
    QToolButton* FbtnChangeLimit;
};

class TMultiCellSelectorKW : public QObject
{
public:
    // AModel is the grid's model; ACanModifyColumn answers whether a column may be filled.
    TMultiCellSelectorKW(QTableView* AGrid, db::DataSetTableModel* AModel, std::function<bool(int ACol)> ACanModifyColumn);
    ~TMultiCellSelectorKW() override;

    void Hide();
    // Draws the frame around the cell (nothing on a column that cannot be changed), unless a drag runs.
    void PaintCell(int ACol, int ARow);
    bool MouseIsDown() const { return FMouseIsDown; }
    // A key pressed in the grid during a drag cancels it.
    void KeyDown(int& AKey, Qt::KeyboardModifiers AShift);
    // The view keeps whole-model rows, so a scrolled grid leaves the start row where it is.
    void Scroll(int ADistance) { (void)ADistance; }

    // The drag, as the square's mouse handling drives it.
    void StartDrag();
    // Moves the dataset to grid row ARow of the start column (as the mouse does inside the grid).
    void DragToRow(int ARow);
    // Moves the dataset by ADistance records (as the timer does while the mouse is above or below).
    void DragBy(int ADistance);
    // Copies the start cell's value into every record passed over.
    void EndDrag();
    void CancelDrag();
    int ScrolledRecords() const { return FScrolledRecords; }

    QFrame* MarkerRect() const { return FMarkerRect; }
    QFrame* LineTop() const { return FLineTop; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void DrawFrame(int ACol, int ATopRow, int ABottomRow);
    db::DataSet* DataSet() const;

    QTableView* FGrid;
    db::DataSetTableModel* FModel;
    std::function<bool(int)> FCanModifyColumn;
    QFrame* FLineTop;
    QFrame* FLineLeft;
    QFrame* FLineBottom;
    QFrame* FLineRight;
    QFrame* FMarkerRect;
    bool FMouseIsDown = false;
    int FOffsetRow = -1;
    std::optional<db::Bookmark> FBookMarkStart;
    int FStartCol = -1;
    int FLastRow = -1;
    int FScrolledRecords = 0;
    int FScrollDistance = 0;
    QTimer FScrollTimer;
};
