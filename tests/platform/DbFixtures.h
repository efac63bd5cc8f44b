#pragma once
// Small datasets shared by the dataset kit's tests.
#include "db/DataSource.h"
#include "db/MemDataSet.h"

#include <QStringList>
#include <ostream>

namespace talvex::test {

// ID, NAME, CITY with the rows (1, Anna, Bonn), (2, bert, Köln), (3, Carl, null), open on the first row.
inline void FillPeople(db::MemDataSet& ds)
{
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("CITY"), TFieldType::ftString, 20);
    ds.Open();
    ds.AppendRecord({1, QStringLiteral("Anna"), QStringLiteral("Bonn")});
    ds.AppendRecord({2, QStringLiteral("bert"), QStringLiteral("Köln")});
    ds.AppendRecord({3, QStringLiteral("Carl"), QVariant()});
    ds.First();
}

// The IDs of all visible records from the first, leaving the cursor at the end.
inline QList<int> Ids(db::DataSet& ds)
{
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID")).AsInteger();
    return ids;
}

// A data link that writes down what it hears.
class RecordingLink : public db::DataLink
{
public:
    QStringList Log;

protected:
    void ActiveChanged() override { Log << (Active() ? QStringLiteral("active") : QStringLiteral("inactive")); }
    void EditingChanged() override { Log << (Editing() ? QStringLiteral("editing") : QStringLiteral("not editing")); }
    void DataSetChanged() override { Log << QStringLiteral("dataset"); }
    void DataSetScrolled(int distance) override { Log << QStringLiteral("scroll %1").arg(distance); }
    void LayoutChanged() override { Log << QStringLiteral("layout"); }
    void RecordChanged(db::Field* field) override
    {
        Log << (field ? QStringLiteral("field ") + field->FieldName() : QStringLiteral("record"));
    }
    void UpdateData() override { Log << QStringLiteral("update"); }
};

} // namespace talvex::test

// Readable QStrings in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
