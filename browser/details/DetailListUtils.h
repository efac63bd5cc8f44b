#pragma once
// What the table and view details windows share: display texts of stored codes, list construction, the
// column sort of their lists and the description pages.
#include "TalvexDomainObj.h"

#include <QString>

class QTreeWidget;
class QWidget;

// The display text of a stored code of enumeration E.
template <class E> QString DescOfCode(const QString& ACode)
{
    return E::TypeToDescText(E::StringToType(ACode));
}

// A read-only report list with the given columns, named AName.
QTreeWidget* NewDetailList(QWidget* AParent, const QString& AName, const QStringList& AColumns, bool AMultiSelect);
// Gives every column whose width is still 0 (never sized) the default, then fits columns to their content.
void ApplyDefaultWidths(QTreeWidget& AList, const QList<int>& AWidths);
// Sorts the rows by sort key AKey (|AKey| = column + 1, negative descending); column ANumericColumn
// compares the row's integer of Qt::UserRole + 1, the others their texts case-insensitively.
void SortDetailList(QTreeWidget& AList, int AKey, int ANumericColumn);
