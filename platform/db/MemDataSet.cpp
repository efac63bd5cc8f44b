/*
 * Stores the rows behind a dataset as MemRow objects, one value per field definition. Rows arrive
 * as DataRow and are cast back unchecked, so they must be MemRows, as CreateRow makes them.
 */
#include "db/MemDataSet.h"

namespace db {

namespace {
// Shared by every dataset in the process, so ids never repeat between them; relaxed order suffices
// because only uniqueness matters.
std::atomic<quint64> NextRowId{1};
} // namespace

MemRow::MemRow(int width) : Values(width), FId(NextRowId.fetch_add(1, std::memory_order_relaxed)) {}

MemDataSet::~MemDataSet() = default;

void MemDataSet::EmptyDataSet()
{
    FRows.clear();
    Resync();
}

void MemDataSet::CopyRow(const DataRow& source, DataRow& dest)
{
    // Only the values are copied; dest keeps its own id.
    static_cast<MemRow&>(dest).Values = static_cast<const MemRow&>(source).Values;
}

int MemDataSet::AddRow(std::unique_ptr<DataRow>&& row, int beforePos)
{
    // With 3 rows, 7 appends at 3 and -1 inserts at 0.
    const int pos = std::clamp(beforePos, 0, RowCount());
    FRows.insert(FRows.begin() + pos, std::unique_ptr<MemRow>(static_cast<MemRow*>(row.release())));
    return pos;
}

void MemDataSet::RemoveRow(int pos) { FRows.erase(FRows.begin() + pos); }

QVariant MemDataSet::ReadValue(const DataRow& row, const Field& field) const
{
    // FieldNo 0 gives index -1, for which value() returns an invalid QVariant, that is null.
    return static_cast<const MemRow&>(row).Values.value(field.FieldNo() - 1);
}

void MemDataSet::WriteValue(DataRow& row, const Field& field, const QVariant& value)
{
    auto& values = static_cast<MemRow&>(row).Values;
    const int i = field.FieldNo() - 1;
    if (i >= 0 && i < values.size())
        values[i] = value;
}

void MemDataSet::InitFieldDefs()
{
    if (FieldDefs().Count() > 0)
        return;
    for (int i = 0; i < Fields().Count(); ++i) {
        const Field& f = Fields()[i];
        if (f.Kind() == FieldKind::Data)
            FieldDefs().Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
    }
}

void MemDataSet::AppendFetchedRow(QVariantList values)
{
    auto row = std::make_unique<MemRow>(FieldDefs().Count());
    // Missing trailing values stay null; surplus ones are dropped.
    for (qsizetype i = 0; i < values.size() && i < row->Values.size(); ++i)
        row->Values[i] = std::move(values[i]);
    FRows.push_back(std::move(row));
}

} // namespace db
