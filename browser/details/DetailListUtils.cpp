/*
 * Builds and sorts the lists and memos of the detail windows. Two local widget classes override
 * the size hints, so that layouts get a width taken from the columns or a height taken from a line
 * count. The widths set by ApplyDefaultWidths feed the list's hint, and SortDetailList reorders
 * the existing row items in place of Qt's own sorting.
 */
#include "DetailListUtils.h"

#include "application/kwLook.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A list that asks for the width of its columns.
class TColumnsWideList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // With columns of 100 and 80, a last column needing 150, a frame of 1 and a scroll bar of 16,
    // the hint is 330 + 2 + 16 = 348, unless the base hint is wider.
    QSize sizeHint() const override
    {
        // The columns as sized, the last one (stretched to the list's width) by its content, so the hint does
        // not grow with the window.
        int columns = 0;
        // Is -1 for a list without columns; the loop and the check below then add nothing.
        const int last = columnCount() - 1;
        for (int c = 0; c < last; ++c)
            columns += columnWidth(c);
        if (last >= 0)
            columns += std::max(sizeHintForColumn(last), header()->sectionSizeHint(last));
        QSize size = QTreeWidget::sizeHint();
        size.setWidth(std::max(size.width(), columns + 2 * frameWidth() + verticalScrollBar()->sizeHint().width()));
        return size;
    }
};

class TShortMemo : public QPlainTextEdit
{
public:
    explicit TShortMemo(int ALines) : FLines(ALines)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        // The frame and the document margin each count twice, for top and bottom; without them the
        // last line would be cut off.
        const int margins = 2 * frameWidth() + 2 * int(document()->documentMargin());
        return {QPlainTextEdit::sizeHint().width(), FLines * fontMetrics().lineSpacing() + margins};
    }
    QSize minimumSizeHint() const override
    {
        // One line stays visible however far the layout squeezes the memo.
        return {QPlainTextEdit::minimumSizeHint().width(),
                fontMetrics().lineSpacing() + 2 * frameWidth() + 2 * int(document()->documentMargin())};
    }

private:
    int FLines;
};

} // namespace

QTreeWidget* NewDetailList(QWidget* AParent, const QString& AName, const QStringList& AColumns, bool AMultiSelect,
                           bool AAsksForColumns)
{
    QTreeWidget* list = AAsksForColumns ? new TColumnsWideList(AParent) : new QTreeWidget(AParent);
    list->setObjectName(AName);
    list->setColumnCount(int(AColumns.size()));
    list->setHeaderLabels(AColumns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(AMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's sorting stays off here, so the header must be made clickable for it to emit
    // sectionClicked.
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

// Surplus widths or columns are ignored. A default of 80 turns a content width of 60 into 80 but
// leaves 120 as it is.
void ApplyDefaultWidths(QTreeWidget& AList, const QList<int>& AWidths)
{
    for (int c = 0; c < AWidths.size() && c < AList.columnCount(); ++c) {
        AList.resizeColumnToContents(c);
        if (AList.columnWidth(c) < AWidths[c])
            AList.setColumnWidth(c, AWidths[c]);
    }
    AList.updateGeometry();
}

// The memo has no parent yet; the caller must put it into a layout or give it one.
QPlainTextEdit* NewShortMemo(int ALines)
{
    auto* memo = new TShortMemo(ALines);
    S_SetReadOnlyLook(*memo);
    return memo;
}

void SortDetailList(QTreeWidget& AList, int AKey, int ANumericColumn)
{
    // Key 0 names no column and would give index -1 below.
    if (AKey == 0)
        return;
    const int col = std::abs(AKey) - 1;
    QList<QTreeWidgetItem*> items;
    // Taking items out of the tree loses the current row and the selection, so both are noted
    // first and restored at the end.
    QTreeWidgetItem* current = AList.currentItem();
    const QList<QTreeWidgetItem*> selected = AList.selectedItems();
    while (AList.topLevelItemCount() > 0)
        items << AList.takeTopLevelItem(0);
    // The stable sort keeps equal rows in their former order, so sorting by one column and then
    // another leaves ties ordered by the first.
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        int r;
        if (col == ANumericColumn)
            r = a->data(col, Qt::UserRole + 1).toInt() - b->data(col, Qt::UserRole + 1).toInt();
        else
            r = a->text(col).compare(b->text(col), Qt::CaseInsensitive);
        // Key -3 sorts column 2 descending. Both directions compare strictly, as std::stable_sort
        // requires.
        return AKey < 0 ? r > 0 : r < 0;
    });
    AList.addTopLevelItems(items);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    // NoUpdate moves only the current row; the default would change the selection just restored.
    if (current)
        AList.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}
