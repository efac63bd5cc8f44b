#pragma once
// MemDataSet: a dataset whose rows live in memory, one QVariantList per row in the order of the field
// definitions. Give it field definitions (FieldDefs().Add) or persistent data fields, open it and append
// records. The rows belong to the open dataset: closing it empties it.
//
// Subclasses that read rows from elsewhere (a query fetching in chunks) fill it with AppendFetchedRow
// from OpenRows and FetchMoreRows; AllRowsFetched tells the dataset and the grids whether more may come.
#include "db/DataSet.h"

#include <atomic>
#include <vector>

namespace db {

class MemRow : public DataRow
{
public:
    explicit MemRow(int width);
    quint64 Id() const { return FId; }
    QVariantList Values;

private:
    quint64 FId;
};

class MemDataSet : public DataSet
{
public:
    MemDataSet() = default;
    ~MemDataSet() override;

    void EmptyDataSet(); // removes every row, without events (the dataset stays open)

protected:
    int RowCount() const override { return int(FRows.size()); }
    DataRow* RowAt(int pos) const override { return FRows[std::size_t(pos)].get(); }
    quint64 RowId(const DataRow& row) const override { return static_cast<const MemRow&>(row).Id(); }
    std::unique_ptr<DataRow> CreateRow() override { return std::make_unique<MemRow>(FieldDefs().Count()); }
    void CopyRow(const DataRow& source, DataRow& dest) override;
    int AddRow(std::unique_ptr<DataRow>&& row, int beforePos) override;
    void RemoveRow(int pos) override;
    QVariant ReadValue(const DataRow& row, const Field& field) const override;
    void WriteValue(DataRow& row, const Field& field, const QVariant& value) override;
    void InitFieldDefs() override;
    void CloseRows() override { FRows.clear(); }

    void AppendFetchedRow(QVariantList values);

private:
    std::vector<std::unique_ptr<MemRow>> FRows;
};

} // namespace db
