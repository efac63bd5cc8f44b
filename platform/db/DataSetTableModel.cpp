/*
 * Maps the records of a dataset onto the rows of a Qt table model, in one of two modes chosen by
 * Rebuild: plain, where model rows follow store positions, or chunked, where FMap lists the
 * visible positions Scan has found so far. PositionOfRow and RowOfPosition convert between the two
 * numberings and allow for the pending row. Dataset events arrive through FLink, which calls
 * Rebuild, RowsGrew or CursorRowChanged. FRows, FMap and FPendingRow have to change together with
 * the matching Qt signal, or the view's row count drifts from the model's.
 */
#include "db/DataSetTableModel.h"

#include <algorithm>

namespace db {

DataSetTableModel::DataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetTableModel::~DataSetTableModel() = default;

Field* DataSetTableModel::FieldOfColumn(int column) const
{
    return column >= 0 && column < int(FColumns.size()) ? FColumns[std::size_t(column)] : nullptr;
}

// --- Structure

void DataSetTableModel::Rebuild()
{
    DataSet* ds = FLink.GetDataSet();
    const bool active = FLink.Active() && ds;
    std::vector<Field*> columns;
    if (active)
        for (int i = 0; i < ds->Fields().Count(); ++i)
            if (ds->Fields()[i].Visible())
                columns.push_back(&ds->Fields()[i]);
    // Hidden rows make store positions and model rows differ, and a store still fetching has no
    // final count; either one calls for the map.
    const bool chunked = active && (ds->HasHiddenRows() || !ds->AllRowsFetched());
    // Clamped to the row count, so the pending row comes at the latest right after the last stored
    // row. A chunked model keeps -1.
    const int pending =
        active && ds->State() == DataSetState::Insert && !chunked ? std::min(ds->FInsertPos, ds->RowCount()) : -1;

    // Same shape (an edit posted, a record inserted where it was typed): repaint instead of resetting,
    // so the view keeps its current cell and scroll position.
    if (active && !chunked && !FChunked && columns == FColumns
        && ds->RowCount() + (pending >= 0) == FRows + (FPendingRow >= 0)) {
        // Both values are refreshed although their sum held: posting a record typed at row 3 turns
        // 10 stored rows plus a pending one into 11 rows and none pending.
        FRows = ds->RowCount();
        FPendingRow = pending;
        if (rowCount() > 0 && !FColumns.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    FColumns = std::move(columns);
    FChunked = chunked;
    FMap.clear();
    FScanned = 0;
    FRows = active && !chunked ? ds->RowCount() : 0;
    FPendingRow = pending;
    // The first chunk is scanned inside the reset, with FMap and FScanned already cleared, so its
    // rows need no insert signal of their own.
    if (chunked)
        FMap = Scan(kChunk);
    endResetModel();
}

void DataSetTableModel::RowsGrew()
{
    DataSet* ds = FLink.GetDataSet();
    if (FChunked || !ds || ds->RowCount() <= FRows)
        return;
    // Model rows after a pending one are one higher than their store positions, so the range
    // announced below would be off by one; Rebuild works out both values anew.
    if (FPendingRow >= 0) {
        Rebuild();
        return;
    }
    beginInsertRows({}, FRows, ds->RowCount() - 1);
    FRows = ds->RowCount();
    endInsertRows();
}

void DataSetTableModel::CursorRowChanged()
{
    const int row = RowOfCursor();
    if (row >= 0 && row < rowCount() && !FColumns.empty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// For 256 wanted rows at most 16384 positions (256 * 64) are examined. FScanned carries over
// between calls, so the next one goes on where this one stopped, and positions come out ascending,
// as the binary search in RowOfPosition needs.
std::vector<int> DataSetTableModel::Scan(int wanted)
{
    std::vector<int> found;
    DataSet* ds = FLink.GetDataSet();
    // Bounded, so a filter that hides nearly everything cannot stall the view; the rest comes on demand.
    for (int budget = wanted * 64; ds && int(found.size()) < wanted && budget > 0; --budget, ++FScanned) {
        // The scan has caught up with the store. It ends when no more rows can be had or a fetch
        // adds none; otherwise IsVisible would be asked about a position past the last row.
        if (FScanned >= ds->RowCount()) {
            const int before = ds->RowCount();
            if (ds->AllRowsFetched() || !ds->FetchMoreRows() || ds->RowCount() == before)
                break;
        }
        if (ds->IsVisible(FScanned))
            found.push_back(FScanned);
    }
    return found;
}

bool DataSetTableModel::canFetchMore(const QModelIndex& parent) const
{
    DataSet* ds = FLink.GetDataSet();
    if (parent.isValid() || !FLink.Active() || !ds || ds->ControlsDisabled() || !FChunked)
        return false;
    // True means positions are left to examine, not that a visible row is among them.
    return FScanned < ds->RowCount() || !ds->AllRowsFetched();
}

void DataSetTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<int> found = Scan(kChunk);
    // beginInsertRows cannot describe an empty range. FScanned has still advanced, so a later call
    // searches further on.
    if (found.empty())
        return;
    beginInsertRows({}, int(FMap.size()), int(FMap.size() + found.size()) - 1);
    FMap.insert(FMap.end(), found.begin(), found.end());
    endInsertRows();
}

// --- Rows and positions

int DataSetTableModel::BaseRows() const { return FChunked ? int(FMap.size()) : FRows; }

int DataSetTableModel::PositionOfRow(int row) const
{
    // Has to come before the pending test: with no pending row FPendingRow is -1 too, and a row of
    // -1 would match it.
    if (row < 0)
        return -1;
    if (row == FPendingRow)
        return DataSet::kPendingRow;
    // Rows below the pending one sit one lower in the store: with FPendingRow 2, model row 3 is
    // position 2, while row 1 stays position 1.
    const int base = FPendingRow >= 0 && row > FPendingRow ? row - 1 : row;
    const DataSet* ds = FLink.GetDataSet();
    if (FChunked) // rows deleted under disabled controls are not yet out of the map
        return base < int(FMap.size()) && ds && FMap[std::size_t(base)] < ds->RowCount() ? FMap[std::size_t(base)] : -1;
    return ds && base < FRows && base < ds->RowCount() ? base : -1;
}

int DataSetTableModel::RowOfPosition(int pos) const
{
    if (pos < 0)
        return -1;
    if (FChunked) {
        const auto it = std::lower_bound(FMap.begin(), FMap.end(), pos);
        return it != FMap.end() && *it == pos ? int(it - FMap.begin()) : -1;
    }
    if (pos >= FRows)
        return -1;
    // Undoes the shift made in PositionOfRow: with FPendingRow 2, position 2 is shown at row 3.
    return FPendingRow >= 0 && pos >= FPendingRow ? pos + 1 : pos;
}

int DataSetTableModel::RowOfCursor() const
{
    const DataSet* ds = FLink.GetDataSet();
    if (!FLink.Active() || !ds)
        return -1;
    if (ds->State() == DataSetState::Insert)
        return FPendingRow;
    return RowOfPosition(ds->FCursor);
}

bool DataSetTableModel::MoveCursorToRow(int row)
{
    DataSet* ds = FLink.GetDataSet();
    const int pos = PositionOfRow(row);
    if (!FLink.Active() || !ds || pos == -1)
        return false;
    if (pos == DataSet::kPendingRow)
        return ds->State() == DataSetState::Insert;
    try {
        // SetRecNo counts from 1, positions from 0.
        ds->SetRecNo(pos + 1);
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        emit editFailed(e.Message());
        return false;
    }
    // The move may end elsewhere without an exception, so success is read from the cursor and the
    // state.
    return ds->FCursor == pos && ds->State() != DataSetState::Insert;
}

// --- Qt model interface

int DataSetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : BaseRows() + (FPendingRow >= 0 ? 1 : 0);
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
    DataSet* ds = FLink.GetDataSet();
    Field* field = FieldOfColumn(index.column());
    // While controls are disabled the rows still show, so that a grid behind a dialog or a progress box
    // keeps painting; once the dataset closed or reopened meanwhile its fields may be gone: show nothing.
    if (!field || !ds || !FLink.Active() || ds->LayoutChangedWhileDisabled())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(field->Alignment());
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int pos = PositionOfRow(index.row());
    if (pos == -1)
        return {};
    DataSet::RowPeek peek(*ds, pos);
    try {
        return role == Qt::DisplayRole ? field->DisplayText() : field->Text();
    } catch (const std::exception&) {
        return {}; // a cell that cannot be shown stays empty; the paint must go on
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        const Field* field = FieldOfColumn(section);
        return field ? QVariant(field->DisplayLabel()) : QVariant();
    }
    return section + 1;
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const Field* field = FieldOfColumn(index.column());
    const DataSource* source = FLink.GetDataSource();
    const DataSet* ds = FLink.GetDataSet();
    if (field && source && ds && !FLink.ReadOnly() && field->CanModify()
        && (source->AutoEdit || ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert))
        result |= Qt::ItemIsEditable;
    return result;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    DataSet* ds = FLink.GetDataSet();
    Field* field = FieldOfColumn(index.column());
    const int pos = PositionOfRow(index.row());
    if (role != Qt::EditRole || !field || !ds || !FLink.Active() || pos == -1)
        return false;
    try {
        if (pos == DataSet::kPendingRow) {
            if (ds->State() != DataSetState::Insert)
                return false;
            field->SetText(value.toString());
            return true;
        }
        // Insert state forces a move even when FCursor equals pos, because the current record is
        // then the pending one and not this row.
        if (ds->FCursor != pos || ds->State() == DataSetState::Insert) {
            ds->SetRecNo(pos + 1);
            if (ds->FCursor != pos)
                return false;
        }
        ds->Edit();
        field->SetText(value.toString());
        ds->Post();
        return true;
    } catch (const std::exception& e) {
        // A failure in a pending cell leaves the inserted record in place, so text already set in
        // its other cells is kept.
        if (ds->State() == DataSetState::Edit && pos != DataSet::kPendingRow) {
            try {
                ds->Cancel();
            } catch (const std::exception&) { // the edit failed already; the first error is the one to show
            }
        }
        if (!dynamic_cast<const EAbort*>(&e)) {
            const auto* own = dynamic_cast<const Exception*>(&e);
            emit editFailed(own ? own->Message() : QString::fromUtf8(e.what()));
        }
        return false;
    }
}

} // namespace db
