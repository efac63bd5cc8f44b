#pragma once
// DataSetTableModel: shows the dataset of a DataSource in a QTableView (or any Qt item view).
//
// Columns are the dataset's visible fields in field order, headed by their DisplayLabel; cells show the
// field's DisplayText, edit as its Text and align as the field says. Rows are the dataset's visible
// records; while a record is inserted, the pending record is one more row at its insert position.
//
// Only what the view asks for is read: a cell is read by pointing the dataset at that row for the
// moment of the read, without moving its cursor or firing events. When the dataset can hide rows, or its
// store fetches rows lazily, the rows are offered in chunks (canFetchMore/fetchMore); otherwise the row
// count is the store's and nothing is read until painted. Either way a grid over a million rows opens at
// once. While inserting into a chunked dataset the pending record is not shown as a row.
//
// Editing a cell moves the dataset to the row, puts it into edit state, sets the field's text and posts
// (a cell of the pending inserted record is only set; moving away posts it). A failed edit is cancelled
// and reported by editFailed (a silent abort is not reported). Structural changes (open, close, post,
// delete, insert, filter) reset the model; field changes update the row.
#include "db/DataSource.h"

#include <QAbstractTableModel>
#include <vector>

namespace db {

class DataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetTableModel(QObject* parent = nullptr);
    ~DataSetTableModel() override;

    DataSource* GetDataSource() const { return FLink.GetDataSource(); }
    void SetDataSource(DataSource* source) { FLink.SetDataSource(source); }
    Field* FieldOfColumn(int column) const;
    int RowOfCursor() const;          // the model row of the dataset's current record, -1 when none
    bool MoveCursorToRow(int row);    // makes that row the current record (posting a pending edit)

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int kChunk = 256; // rows offered per fetch when the rows come in chunks

signals:
    void editFailed(const QString& message);

private:
    class Link : public DataLink
    {
    public:
        explicit Link(DataSetTableModel& model) : FModel(model) {}

    protected:
        void ActiveChanged() override { FModel.Rebuild(); }
        void DataSetChanged() override { FModel.Rebuild(); }
        void LayoutChanged() override { FModel.Rebuild(); }
        void DataSetScrolled(int) override { FModel.RowsGrew(); }
        void RecordChanged(Field*) override { FModel.CursorRowChanged(); }
        void EditingChanged() override { FModel.CursorRowChanged(); }

    private:
        DataSetTableModel& FModel;
    };

    void Rebuild();
    void RowsGrew();
    void CursorRowChanged();
    int BaseRows() const;             // rows of stored records offered so far
    int PositionOfRow(int row) const; // store position, DataSet::kPendingRow, or -1
    int RowOfPosition(int pos) const;
    std::vector<int> Scan(int wanted); // the next (up to) `wanted` visible positions for the chunked map

    Link FLink{*this};
    std::vector<Field*> FColumns;
    bool FChunked = false; // rows are offered through a map of visible positions, chunk by chunk
    std::vector<int> FMap; // chunked: store positions of the rows offered so far
    int FScanned = 0;      // chunked: positions examined so far
    int FRows = 0;         // unchunked: rows offered (all rows of the store)
    int FPendingRow = -1;  // model row of the record being inserted, -1 when none
};

} // namespace db
