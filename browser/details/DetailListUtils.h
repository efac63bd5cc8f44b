#pragma once
// What the table and view details windows share: display texts of stored codes, list construction, the
// column sort of their lists and the description pages.
#include "TalvexDomainObj.h"

#include <QString>

class QPlainTextEdit;
class QTreeWidget;
class QWidget;

// The display text of a stored code of enumeration E.
template <class E> QString DescOfCode(const QString& ACode)
{
    return E::TypeToDescText(E::StringToType(ACode));
}

// A read-only report list with the given columns, named AName. With AAsksForColumns it asks for the width of
// its columns, so a window opened after its rows arrived shows their texts whole (the work area bounds it).
QTreeWidget* NewDetailList(QWidget* AParent, const QString& AName, const QStringList& AColumns, bool AMultiSelect,
                           bool AAsksForColumns = false);
// Fits every column to its content, at least to its default width, and lets the window know the list's
// new width.
void ApplyDefaultWidths(QTreeWidget& AList, const QList<int>& AWidths);
// A read-only memo that asks for ALines lines of height and grows only where no list wants the room.
QPlainTextEdit* NewShortMemo(int ALines);
// Sorts the rows by sort key AKey (|AKey| = column + 1, negative descending); column ANumericColumn
// compares the row's integer of Qt::UserRole + 1, the others their texts case-insensitively.
void SortDetailList(QTreeWidget& AList, int AKey, int ANumericColumn);
