/*
 * Forwards sorting and posting requests to data sets that implement IDataSetHelperIntfKW, and
 * parses sort texts such as "NAME;CITY DESC". CanSort and PostWithForm answer false for a data set
 * without the interface, while GetSortInfo and SetSortOrder go through GetHelperIntf and report an
 * error. The parsing functions work on the text alone and ignore their data set argument.
 */
#include "dataaware/kwDatasetHelper.h"

#include "utils/kwError.h"

#include <QStringList>

namespace {

// One entry of a sort text: trimmed, upper case, without its direction.
QString SplitDirection(const QString& AEntry, bool& ADescending)
{
    static const QString Asc = QStringLiteral(" ASC");
    static const QString Desc = QStringLiteral(" DESC");
    QString name = AEntry.trimmed();
    ADescending = false;
    // The leading space in the suffix keeps a field named DESC or XDESC whole. Matching is
    // case-sensitive and relies on SortEntries having upper-cased the text: " CITY DESC " gives
    // CITY, descending.
    if (name.endsWith(Asc)) {
        name.chop(Asc.size());
    } else if (name.endsWith(Desc)) {
        name.chop(Desc.size());
        ADescending = true;
    }
    return name.trimmed();
}

QStringList SortEntries(const QString& ASortText)
{
    // Only zero-length parts are skipped here; a part made of spaces survives and becomes an empty
    // name in SplitDirection.
    return ASortText.toUpper().split(TDataSetHelperKW::SortFieldSeparator(), Qt::SkipEmptyParts);
}

} // namespace

IDataSetHelperIntfKW& TDataSetHelperKW::GetHelperIntf(db::DataSet& ADataSet)
{
    // The cast finds the interface on the object's actual class, so db::DataSet itself need not
    // know of it.
    auto* intf = dynamic_cast<IDataSetHelperIntfKW*>(&ADataSet);
    if (!intf)
        SchemabankError(QStringLiteral("TDataSetHelperKW: DataSet '") + ADataSet.Name()
                        + QStringLiteral("' has no IDataSetHelperIntfKW"));
    return *intf;
}

bool TDataSetHelperKW::CanSort(db::DataSet& ADataSet)
{
    auto* intf = dynamic_cast<IDataSetHelperIntfKW*>(&ADataSet);
    return intf && intf->CanSort();
}

QChar TDataSetHelperKW::SortFieldSeparator(const db::DataSet*) { return QLatin1Char(';'); }

bool TDataSetHelperKW::GetSortInfo(db::DataSet& ADataSet, const db::Field& AField, bool& ADescending, int& APosition)
{
    return GetHelperIntf(ADataSet).GetSortInfo(AField, ADescending, APosition);
}

void TDataSetHelperKW::SetSortOrder(db::DataSet& ADataSet, const QString& ASortText)
{
    GetHelperIntf(ADataSet).SetSortOrder(ASortText);
}

bool TDataSetHelperKW::PostWithForm(db::DataSet& ADataSet)
{
    auto* intf = dynamic_cast<IDataSetHelperIntfKW*>(&ADataSet);
    return intf && intf->PostWithForm();
}

bool TDataSetHelperKW::FindFieldInSortText(const db::DataSet*, const db::Field& AField, const QString& ASortText,
                                           int& APosition, bool& ADescending)
{
    ADescending = false;
    APosition = 0;
    // APosition counts the named entries before the match, from 0: in "A; ;B DESC" field B is
    // found at 1, descending. When nothing matches, it is left at the number of named entries.
    for (const QString& entry : SortEntries(ASortText)) {
        bool descending = false;
        const QString name = SplitDirection(entry, descending);
        if (name.isEmpty())
            continue;
        if (name.compare(AField.FullName(), Qt::CaseInsensitive) == 0) {
            ADescending = descending;
            return true;
        }
        ++APosition;
    }
    return false;
}

void TDataSetHelperKW::GetSortTextField(const db::DataSet*, int AIndex, const QString& ASortText, QString& AFieldName,
                                        bool& ADescending)
{
    // The outputs are cleared first, so an index that is negative or past the end gives an empty
    // name and ascending order. A name that is found comes back in upper case.
    ADescending = false;
    AFieldName.clear();
    const QStringList entries = SortEntries(ASortText);
    for (int i = 0; i <= AIndex && i < entries.size(); ++i) {
        bool descending = false;
        const QString name = SplitDirection(entries[i], descending);
        if (name.isEmpty())
            return;
        if (i == AIndex) {
            AFieldName = name;
            ADescending = descending;
        }
    }
}

bool TDataSetHelperKW::IsModifiedForPost(db::DataSet& ADataSet)
{
    using db::DataSetState;
    const DataSetState s = ADataSet.State();
    // The state is tested first, so the data set is asked about its form only while editing,
    // inserting or setting a key.
    return (s == DataSetState::Edit || s == DataSetState::Insert || s == DataSetState::SetKey) && PostWithForm(ADataSet);
}
