/*
 * Shows a dataset as a table whose titles, widths, colours and cell editors follow the meta model.
 * The dataset arrives over two links: resets of the table model refresh the columns, while events
 * of the grid's own link move the current cell and close the cell editor. The column collection is
 * the master for order and width; it is pushed to the header in one place, and changes by the user
 * flow back into it, with flags that break the loops. Columns with meta are edited in a separate
 * field control, others by the base view. A binary stream and a layout button save and restore the
 * columns.
 */
#include "kwDBGrids.h"

#include "AnsiCodePage.h"
#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "dataaware/kwDatasetHelper.h"
#include "dataaware/kwSqlobj.h"
#include "datasets/kwDBTablesDataSource.h"
#include "kwDBFields.h"
#include "kwDBGridsAssist.h"
#include "kwFGsort.h"
#include "kwFrmMem.h"
#include "kwFrmRTF.h"
#include "kwQryCtr.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "stdcontrols/kwStdCtrEditButton.h"
#include "utils/kwError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <utility>

const char* const SLoadGridLayout = "Load Grid Layout";
const char* const SSaveGridLayout = "Save Grid Layout";
const char* const SDeleteGridLayout = "Delete Grid Layout";

namespace {

const QString SSetOptimalColumnWidth = QStringLiteral("Set Optimal Column Width");

// The test used throughout for whether a column has meta. Null stands for a missing field as well
// as for a field without a link, and both are treated as plain columns of the base view.
TAttributeLinkKW* LinkOf(const db::Field* AField)
{
    return AField ? TFieldSkemaHelperKW::AttributeLink(*AField) : nullptr;
}

// A missing field, link or domain counts as the normal style, so callers can compare styles
// without checking for null first. A special style therefore implies a field that is not null.
TDomainKW_Style StyleOf(const db::Field* AField)
{
    TAttributeLinkKW* link = LinkOf(AField);
    return link && link->Domain() ? link->Domain()->Style() : TDomainKW_Style::DomainKW_Style_Normal;
}

bool IsQBEField(const db::Field* AField)
{
    return AField && LinkOf(AField) &&
           TFieldSkemaHelperKW::ExtendedFieldType(*AField) == TExtendedFieldTypeKW::extFType_QBE;
}

// SetKey counts as editing too, so the grid posts or cancels that state as it does an edit or an
// insert.
bool InEditStates(const db::DataSet& ADataSet)
{
    const db::DataSetState s = ADataSet.State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert || s == db::DataSetState::SetKey;
}

} // namespace

QString S_FitCriterionCellText(const QString& AText, const QString& ASymbol, const QFontMetrics& AMetrics, int AWidth)
{
    // The lead is the symbol and two blanks. With the symbol >= and the text ">=  1500" in a cell
    // too narrow for the whole, the first four characters go and 1500 is shown. A text that is the
    // lead alone stays, since nothing would be left of it.
    const QString lead = ASymbol + QStringLiteral("  ");
    if (ASymbol.isEmpty() || !AText.startsWith(lead) || AText.size() == lead.size() ||
        AMetrics.horizontalAdvance(AText) <= AWidth)
        return AText;
    return AText.mid(lead.size());
}

// --- The model: titles and colours from the grid's columns ---------------------------------------------

class TDBGridKW::GridModel : public db::DataSetTableModel
{
public:
    explicit GridModel(TDBGridKW& AGrid) : db::DataSetTableModel(&AGrid), FGrid(AGrid) {}

    // While the dataset is closed, persistent columns stay on screen as empty columns with their titles.
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // The base model reports no columns without an open dataset. Answering with the
        // collection's count then keeps the header on screen. A valid parent asks for the children
        // of a cell, so it must not get that count.
        const int n = db::DataSetTableModel::columnCount(parent);
        return n == 0 && !parent.isValid() && FGrid.ShowsClosedColumns() ? FGrid.FColumns.Count() : n;
    }

    // The column set changed outside a reset of the base model (columns made persistent while closed).
    void ResetColumns()
    {
        // The empty pair makes the view ask for the column count again. It also emits modelReset,
        // so the grid's handler for resets runs and lays the columns out.
        beginResetModel();
        endResetModel();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && FGrid.ModelBehind())
            return {};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            // A section is a model column, while the collection is kept in screen order, so the
            // index has to be translated first. A section without a grid column takes the base
            // model's title.
            const int idx = FGrid.CollectionIndexOfLogical(section);
            if (idx >= 0)
                return FGrid.ColumnTitle(FGrid.FColumns.Items(idx));
        }
        return db::DataSetTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole) {
            const int idx = FGrid.CollectionIndexOfLogical(index.column());
            if (idx < 0)
                return {};
            const TColumnKW& col = FGrid.FColumns.Items(idx);
            // A list that takes no input at all is a list to read: its cells stay on the base colour, so it
            // does not look disabled. Only a read-only column among editable ones is marked.
            if (FGrid.ColumnReadOnly(col) && !FGrid.WhollyReadOnly())
                return QBrush(ToQColor(FGrid.EffectiveColorReadOnly()));
            if (FGrid.ColumnReadOnly(col))
                return {};
            // The window colour gives no brush, so the palette's base colour shows through.
            return col.Color == clWindow ? QVariant() : QVariant(QBrush(ToQColor(col.Color)));
        }
        return db::DataSetTableModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = db::DataSetTableModel::flags(index);
        if (const db::DataSet* ds = FGrid.DataSet(); ds && ds->ControlsDisabled())
            return f & ~Qt::ItemIsEditable; // a walk or a dialog holds the dataset: no cell is edited meanwhile
        // The view's own editor only edits columns without meta; the others go through the field controls.
        db::Field* field = FieldOfColumn(index.column());
        if (!FGrid.FEditing || FGrid.FReadOnly || LinkOf(field))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    TDBGridKW& FGrid;
};

// --- The header: sort arrows and the unit line ---------------------------------------------------------

class TDBGridKW::Header : public QHeaderView
{
public:
    explicit Header(TDBGridKW& AGrid) : QHeaderView(Qt::Horizontal, &AGrid), FGrid(AGrid)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
    }

    QSize sizeHint() const override
    {
        // The unit line needs one more text height. paintSection divides the section into two
        // halves to match.
        QSize s = QHeaderView::sizeHint();
        if (FGrid.FOptionsKW.Contains(TOptDBGridKW::ogUnitLblInTitleLine2))
            s.setHeight(s.height() + fontMetrics().height());
        return s;
    }

protected:
    // A title fitted to its contents keeps room for the sort arrow that paintSection draws after the
    // caption, so that a later sort by that column shows it.
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (FGrid.FOptionsKW.Contains(TOptDBGridKW::ogAllowQuerySort) && model()) {
            const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
            // The sum is left margin, caption, gap, arrow and right margin, and must agree with
            // the positions in paintSection. A caption of 60 pixels gives 79; there the arrow
            // starts at 68 and ends at 76, which is just the limit for drawing it.
            s.setWidth(std::max(s.width(), 4 + fontMetrics().horizontalAdvance(text) + 4 + 8 + 3));
        }
        return s;
    }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const int idx = FGrid.CollectionIndexOfLogical(logicalIndex);
        const bool line2 = FGrid.FOptionsKW.Contains(TOptDBGridKW::ogUnitLblInTitleLine2);
        // The frame is drawn over the whole section but the caption just in the upper part. A
        // section 40 pixels high with a unit line gives 20 to each; without that line the caption
        // has the full height.
        const int half = line2 ? rect.height() / 2 : rect.height();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        opt.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        painter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        QStyleOptionHeader label = opt;
        label.rect = QRect(rect.left(), rect.top(), rect.width(), half);
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
        painter->restore();
        // A model column that has no grid column still gets its frame and title, but there is no
        // column to ask for a unit or a sort order.
        if (idx < 0)
            return;
        const TColumnKW& col = FGrid.FColumns.Items(idx);
        if (line2 && LinkOf(FGrid.ColumnField(col))) {
            QString unit = FGrid.UnitLabel(col);
            // In this notation kg is drawn as [kg] and a missing unit as [-], so the second line
            // is not blank for a column with meta.
            if (FGrid.FOptionsKW.Contains(TOptDBGridKW::ogUnitLblScientific))
                unit = QLatin1Char('[') + (unit.isEmpty() ? QStringLiteral("-") : unit) + QLatin1Char(']');
            painter->drawText(QRect(rect.left() + 2, rect.top() + half, rect.width() - 4, rect.height() - half),
                              Qt::AlignLeft | Qt::AlignVCenter, unit);
        }
        bool desc = false;
        if (FGrid.FOptionsKW.Contains(TOptDBGridKW::ogAllowQuerySort) && FGrid.IsSortedColumn(col, &desc)) {
            const int x = rect.left() + 4 + fontMetrics().horizontalAdvance(opt.text) + 4;
            // In a section too narrow for it the arrow is left out, so that it does not run into
            // the next title.
            if (x + 8 <= rect.right() - 2) {
                QStyleOptionHeader arrow = opt;
                arrow.rect = QRect(x, rect.top() + (half - 8) / 2, 8, 8);
                arrow.sortIndicator = desc ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
                style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
            }
        }
    }

private:
    TDBGridKW& FGrid;
};

// --- The delegate: check-box and memo cells ------------------------------------------------------------

class TDBGridKW::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(TDBGridKW& AGrid) : QStyledItemDelegate(&AGrid), FGrid(AGrid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // While the in-cell editor is shown, its cell is left to it.
        if (FGrid.FEditorMode && index.row() == FGrid.FEditorRow && index.column() == FGrid.FEditorCol)
            return;
        // The field may be null here. StyleOf then answers with the normal style, which is what
        // makes the dereferences in the check-box branch valid.
        db::Field* field = FGrid.FModel->FieldOfColumn(index.column());
        const TDomainKW_Style style = StyleOf(field);
        QString checked, unchecked;
        bool asCheckBox = style == TDomainKW_Style::DomainKW_Style_Checkbox;
        if (asCheckBox) {
            // A column whose type cannot hold the domain's values is shown as text; painting never raises.
            try {
                checked = TFieldSkemaHelperKW::CheckBoxValueChecked(*field);
                unchecked = TFieldSkemaHelperKW::CheckBoxValueUnChecked(*field);
            } catch (const std::exception&) {
                asCheckBox = false;
            }
        }
        if (asCheckBox) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            // The text is kept for the comparison below and removed from the option, so the style
            // draws just the background, selection and focus under the box.
            const QString text = opt.text;
            opt.text.clear();
            QStyle* st = opt.widget ? opt.widget->style() : QApplication::style();
            st->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            QStyleOptionButton box;
            box.rect = st->subElementRect(QStyle::SE_CheckBoxIndicator, &box, opt.widget);
            QRect area = opt.rect;
            if (IsQBEField(field)) {
                // The first 17 pixels of a criteria cell belong to the comparison operator, and
                // the box is centred in the rest. In a cell from 0 to 99 the centre lies at 58
                // instead of 49.
                area.setLeft(area.left() + 17);
                if (TFieldSkemaHelperKW::ShowSQLCompOperator(*field))
                    painter->drawText(opt.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                      S_SQLCompOperatorSymbol(TFieldSkemaHelperKW::SQLCompOperator(*field)));
            }
            box.rect.moveCenter(area.center());
            box.state = QStyle::State_Enabled;
            // The cell's display text is compared with the domain's two values. A text that
            // matches neither of them is drawn as the third state, not as unchecked.
            if (text == checked)
                box.state |= QStyle::State_On;
            else if (text == unchecked)
                box.state |= QStyle::State_Off;
            else
                box.state |= QStyle::State_NoChange;
            st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
            return;
        }
        if (style == TDomainKW_Style::DomainKW_Style_Memo && field &&
            (field->DataType() == TFieldType::ftString || field->DataType() == TFieldType::ftWideString ||
             field->DataType() == TFieldType::ftMemo || field->DataType() == TFieldType::ftWideMemo)) {
            // A memo is drawn from the top left with its line breaks, so a low row shows the
            // beginning of the text. The test of the data type leaves memo-style fields of other
            // types to the painting below.
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            const QString text = opt.text;
            opt.text.clear();
            QStyle* st = opt.widget ? opt.widget->style() : QApplication::style();
            st->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            painter->save();
            painter->setPen(
                opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(opt.rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, text);
            painter->restore();
            return;
        }
        if (IsQBEField(field) && TFieldSkemaHelperKW::ShowSQLCompOperator(*field)) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            QStyle* st = opt.widget ? opt.widget->style() : QApplication::style();
            // Qt's common styles indent the text of an item by this margin at both ends. Taking
            // both off gives the width the text really has; otherwise a text could count as
            // fitting and still be cut off.
            const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
            const int room = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).width() - 2 * margin;
            opt.text = S_FitCriterionCellText(
                opt.text, S_SQLCompOperatorSymbol(TFieldSkemaHelperKW::SQLCompOperator(*field)), opt.fontMetrics, room);
            st->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        // In multi-select mode the selected rows other than the current one are grey, so that the
        // current row stands out.
        if (FGrid.MultiSelect() && (option.state & QStyle::State_Selected) &&
            index.row() != FGrid.currentIndex().row()) {
            QStyleOptionViewItem opt = option;
            opt.palette.setColor(QPalette::Highlight, ToQColor(clMedGray));
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TDBGridKW& FGrid;
};

// --- Data link ------------------------------------------------------------------------------------------

void TGridDataLinkKW::ActiveChanged()
{
    if (OnActiveChanged)
        OnActiveChanged();
}

void TGridDataLinkKW::EditingChanged()
{
    if (OnEditingChanged)
        OnEditingChanged();
}

void TGridDataLinkKW::DataSetChanged()
{
    if (OnDataSetChanged)
        OnDataSetChanged();
}

void TGridDataLinkKW::LayoutChanged()
{
    // A layout change is handled like a change of data here. The columns themselves are rebuilt
    // when the table model resets.
    DataSetChanged();
}

void TGridDataLinkKW::DataSetScrolled(int)
{
    // The distance scrolled is not passed on, because the grid asks the model for the cursor's row
    // instead.
    if (OnScrolled)
        OnScrolled();
}

// --- Columns --------------------------------------------------------------------------------------------

TColumnKW* TDBGridColumnsKW::FindColumn(const QString& AFieldName) const
{
    // The search reads the entries one after the other until a name matches, so the list must hold
    // no null pointer during a lookup. Code that moves entries out has to finish its lookups
    // first, as UserMoved does.
    for (const auto& c : FItems)
        if (c->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

int TDBGridColumnsKW::IndexOf(const TColumnKW* AColumn) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)].get() == AColumn)
            return i;
    return -1;
}

void TDBGridColumnsKW::Move(int AFrom, int ATo)
{
    if (AFrom < 0 || AFrom >= Count() || AFrom == ATo)
        return;
    // ATo is the position after the move. In A B C D, moving 0 to 2 first removes A and then
    // inserts it at 2, which gives B C A D. The clamp to the last index stays valid after the
    // removal, when that index is the end of the list.
    ATo = std::clamp(ATo, 0, Count() - 1);
    auto item = std::move(FItems[std::size_t(AFrom)]);
    FItems.erase(FItems.begin() + AFrom);
    FItems.insert(FItems.begin() + ATo, std::move(item));
    // Inside BeginUpdate the view is left alone, and EndUpdate pushes the result of several moves
    // in one pass.
    if (!FUpdate)
        FGrid.ApplyColumnsToView();
}

void TDBGridColumnsKW::SetState(TDBGridColumnsState AValue)
{
    if (AValue == FState)
        return;
    FState = AValue;
    // Going back to the default state drops the present columns with their widths and reads the
    // dataset's fields again. Going to the customized state keeps the columns as they are.
    if (AValue == TDBGridColumnsState::csDefault)
        RebuildGridColumns();
}

void TDBGridColumnsKW::SetDesignColumns(const QStringList& AFieldNames)
{
    FDesignFields = AFieldNames;
    // An empty list switches design columns off, and RestoreDefaults then takes the columns from
    // the dataset instead.
    FDesignColumns = !AFieldNames.isEmpty();
    RestoreDefaults();
}

void TDBGridColumnsKW::RebuildGridColumns()
{
    // Existing column objects are destroyed here, so pointers or references to them must not be
    // kept across a rebuild. With a closed dataset the collection ends up empty. The state is left
    // as it was, which lets a layout being loaded stay customized.
    FItems.clear();
    const db::DataSet* ds = FGrid.DataSet();
    if (ds && ds->Active()) {
        for (int i = 0; i < ds->Fields().Count(); ++i) {
            const db::Field& f = ds->Fields()[i];
            if (f.Visible())
                FItems.push_back(std::make_unique<TColumnKW>(f.FieldName()));
        }
    }
    FGrid.FUserLayouted = false;
    // During an update no widths are computed either, since EndUpdate pushes just the order and
    // the widths the columns have by then.
    if (!FUpdate)
        FGrid.SetColumnAttributes();
}

void TDBGridColumnsKW::RestoreDefaults()
{
    if (!FDesignColumns) {
        RebuildGridColumns();
        return;
    }
    FItems.clear();
    for (const QString& name : FDesignFields)
        FItems.push_back(std::make_unique<TColumnKW>(name));
    // The customized state makes these columns survive a reset of the model and lets them stay on
    // screen while the dataset is closed.
    FState = TDBGridColumnsState::csCustomized;
    FGrid.FUserLayouted = false;
    if (!FUpdate) {
        FGrid.FUserLayouted = false;
        FGrid.SetColumnAttributes();
    }
}

void TDBGridColumnsKW::EndUpdate()
{
    // Updates may be nested, and the view is refreshed when the outermost one ends. An EndUpdate
    // without a matching BeginUpdate does nothing.
    if (FUpdate > 0 && --FUpdate == 0)
        FGrid.ApplyColumnsToView();
}

// --- The grid -------------------------------------------------------------------------------------------

TDBGridKW::TDBGridKW(QWidget* AParent) : QTableView(AParent)
{
    setObjectName(QStringLiteral("DBGrid"));
    FModel = new GridModel(*this);
    FHeader = new Header(*this);
    setHorizontalHeader(FHeader);
    setModel(FModel);
    setItemDelegate(new Delegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The base view's editor starts switched off. UpdateEditTriggers switches it on when the
    // current cell has no meta and editing is allowed.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 8);
    FHeader->setSectionResizeMode(QHeaderView::Interactive);
    FHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A title click never selects the column: it sorts.
    disconnect(FHeader, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(FHeader, &QHeaderView::sectionEntered, this, nullptr);
    connect(FHeader, &QHeaderView::sectionClicked, this,
            [this](int logical) { TitleClick(CollectionIndexOfLogical(logical)); });
    connect(FHeader, &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& p) { ToolPopup()->popup(FHeader->mapToGlobal(p)); });
    connect(FHeader, &QHeaderView::sectionResized, this,
            [this](int logical, int oldSize, int newSize) { UserResized(logical, oldSize, newSize); });
    connect(FHeader, &QHeaderView::sectionMoved, this,
            [this](int logical, int oldVisual, int newVisual) { UserMoved(logical, oldVisual, newVisual); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        // Default columns follow the fields of the new dataset, while customized or design columns
        // stay and are laid out again. The current cell is set last, because its choice depends on
        // which sections are hidden and in what order they stand.
        if (FColumns.State() == TDBGridColumnsState::csDefault && !FColumns.DesignColumns())
            FColumns.RebuildGridColumns();
        else
            SetColumnAttributes();
        SyncCurrentToCursor();
    });
    connect(FModel, &db::DataSetTableModel::editFailed, this, [](const QString& msg) { S_EBox(msg); });

    // The corner button sizes the columns to their contents instead of selecting everything.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Qt offers no accessor for the corner button, so it is found as a direct child of the
        // table. Disconnecting it removes the built-in action that selects the whole table.
        corner->disconnect();
        corner->setObjectName(QStringLiteral("btnOptimalColumnWidth"));
        corner->setToolTip(SSetOptimalColumnWidth);
        corner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(corner, &QAbstractButton::clicked, this, [this] { SetOptimalColumWidth(); });
        connect(corner, &QWidget::customContextMenuRequested, this,
                [this, corner](const QPoint& p) { ToolPopup()->popup(corner->mapToGlobal(p)); });
    }

    // The selector asks this callback whether a model column may be written. A column that is
    // unknown to the grid or read-only answers no.
    FMultiCellSelector = new TMultiCellSelectorKW(this, FModel, [this](int ALogical) {
        const int idx = CollectionIndexOfLogical(ALogical);
        return idx >= 0 && !ColumnReadOnly(FColumns.Items(idx));
    });

    FDataLinkKW.OnActiveChanged = [this] { DataActiveChanged(); };
    FDataLinkKW.OnEditingChanged = [this] { DataEditingChanged(); };
    FDataLinkKW.OnDataSetChanged = [this] { DataSetChanged(); };
    FDataLinkKW.OnScrolled = [this] {
        // The editor goes before the current cell follows the cursor, and OnRowChange comes last,
        // so its handler sees the grid on the new row.
        RemoveGridEditor();
        SyncCurrentToCursor();
        DoRowChange();
    };
}

TDBGridKW::~TDBGridKW()
{
    // The editor goes first, while the grid and its source still exist. The callbacks are cleared
    // before the links let go, because letting go would otherwise report back into a grid that is
    // being destroyed. The layout button is told last and drops its pointer to this grid.
    FEditor.reset();
    FDataLinkKW.OnActiveChanged = nullptr;
    FDataLinkKW.OnEditingChanged = nullptr;
    FDataLinkKW.OnDataSetChanged = nullptr;
    FDataLinkKW.OnScrolled = nullptr;
    FDataLinkKW.SetDataSource(nullptr);
    FModel->SetDataSource(nullptr);
    if (FGridSaverObj)
        FGridSaverObj->SetDBGrid(nullptr);
}

QSize TDBGridKW::sizeHint() const
{
    // Room for every column and up to a screenful of rows, so a window opens as wide as its list shows
    // the names whole (the window's area bounds it).
    const int rows = model() ? std::min(model()->rowCount(), 20) : 0;
    // Width and height are built from the parts on screen. The rows are those the model has
    // offered so far, so asking for a size reads no further data.
    const int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() +
                  (verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width()) +
                  horizontalHeader()->length();
    const int h = 2 * frameWidth() + horizontalScrollBar()->sizeHint().height() +
                  (horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height()) +
                  rows * verticalHeader()->defaultSectionSize();
    return QSize(w, h).expandedTo(QSize(480, 240));
}

// --- Binding

db::DataSource* TDBGridKW::DataSource() const
{
    return FDataLinkKW.GetDataSource();
}

TDataSourceKW* TDBGridKW::DataSourceKW() const
{
    return dynamic_cast<TDataSourceKW*>(DataSource());
}

db::DataSet* TDBGridKW::DataSet() const
{
    return FDataLinkKW.GetDataSet();
}

void TDBGridKW::SetDataSource(db::DataSource* AValue)
{
    if (AValue == DataSource())
        return;
    if (AValue && !dynamic_cast<TDataSourceKW*>(AValue))
        throw ESchemabankError(QStringLiteral("Only DataSources of type TDataSourceKW are allowed."));
    RemoveGridEditor();
    // Both links let go first, so a switch between two open datasets is seen as a close and an open.
    FModel->SetDataSource(nullptr);
    FDataLinkKW.SetDataSource(nullptr);
    // The grid's own link first: the columns are rebuilt from its dataset when the model resets.
    FDataLinkKW.SetDataSource(AValue);
    FModel->SetDataSource(AValue);
    // The entries of the popup may come from the data source, so they are set up again for the new
    // one.
    CreateDBPopup();
}

void TDBGridKW::SyncMeta()
{
    FMetaLink.CheckMetaLink(DataSource());
    const TMetaSyncTypeKW state = FMetaLink.Active() ? TMetaSyncTypeKW::MetaSyncON : TMetaSyncTypeKW::MetaSyncOFF;
    // Work is done on a change of the meta link's state, not on every call, which lets
    // DataSetChanged call this freely. When meta appears, titles and widths are computed anew;
    // when it goes, an editor that relies on it is closed.
    if (state == FMetaSyncState)
        return;
    FMetaSyncState = state;
    if (state == TMetaSyncTypeKW::MetaSyncOFF)
        RemoveGridEditor();
    else
        GridLayoutChanged();
}

void TDBGridKW::DataActiveChanged()
{
    RemoveGridEditor();
    db::DataSet* ds = DataSet();
    // The titles come from the entity the grid showed: a closed dataset's fields carry no meta.
    if (!ds || !ds->Active()) {
        // This has to run before SyncMeta checks the meta link again. The captions are copied into
        // the columns, where they remain available after the close.
        RefreshClosedTitles();
        FMultiCellSelector->Hide();
    }
    SyncMeta();
    // Widths changed by the user do not carry over to the next opening. The stored layout is
    // loaded after that, as the last step, so it wins over the widths from the meta model.
    FUserLayouted = false;
    if (ds && ds->Active() && FGridSaverObj) {
        try {
            FGridSaverObj->LoadGridSettings();
        } catch (const std::exception&) { // a stored layout that cannot be read leaves the default one
        }
    }
}

void TDBGridKW::DataEditingChanged()
{
    db::DataSet* ds = DataSet();
    // A post or cancel ends the edit state while the control may still be open. The focus goes
    // back to the grid just when the control was really removed.
    if (FEditorMode && (!FDataLinkKW.Active() || !ds || !InEditStates(*ds))) {
        if (RemoveGridEditor())
            setFocus();
    }
    if (!ds)
        return;
    viewport()->update(); // edit-on-insert-only columns change colour between insert and edit
    // A new record starts in the first column whose field can be written. Criteria rows are left
    // out, so there the user stays in the column already chosen.
    if (ds->State() == db::DataSetState::Insert && !dynamic_cast<TQBEDataSetKW*>(ds) &&
        ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogDBGridOnInsertSelectFirstCol)) {
        for (int i = 0; i < FColumns.Count(); ++i)
            if (db::Field* f = ColumnField(FColumns.Items(i)); f && !f->ReadOnly()) {
                SetCol(i);
                break;
            }
    }
}

void TDBGridKW::DataSetChanged()
{
    SyncMeta();
    viewport()->update();
    UpdateMultiCellSelector();
}

// The fill handle sits on the current cell while multi-cell editing is on and the dataset can change.
void TDBGridKW::UpdateMultiCellSelector()
{
    if (!FMultiCellSelector || FMultiCellSelector->MouseIsDown())
        return;
    db::DataSet* ds = DataSet();
    const QModelIndex cur = currentIndex();
    // The focus test keeps the handle when another window is activated, but hides it when the
    // focus moves to another control of the same window. An open editor hides it too, as both
    // would lie on the same cell.
    if (FOptionsKW.Contains(TOptDBGridKW::ogMultiCellEdit) && ds && ds->Active() && ds->CanModify() && !FReadOnly &&
        cur.isValid() && !FEditorMode && (hasFocus() || !isActiveWindow()))
        FMultiCellSelector->PaintCell(cur.column(), cur.row());
    else
        FMultiCellSelector->Hide();
}

// --- Options and colours

void TDBGridKW::SetOptionsKW(TOptDBGridKWSet AValue)
{
    using O = TOptDBGridKW;
    if (AValue.Contains(O::ogUnitLblInTitleLine1) && !FOptionsKW.Contains(O::ogUnitLblInTitleLine1))
        AValue.Exclude(O::ogUnitLblInTitleLine2);
    else if (AValue.Contains(O::ogUnitLblInTitleLine2) && !FOptionsKW.Contains(O::ogUnitLblInTitleLine2))
        AValue.Exclude(O::ogUnitLblInTitleLine1);
    FOptionsKW = AValue;
    UpdateMultiCellSelector();
    // The height of the header depends on the unit line, so the geometry is refreshed before the
    // columns are sized and painted.
    FHeader->updateGeometry();
    updateGeometries();
    SetColumnAttributes();
    FHeader->viewport()->update();
    viewport()->update();
}

void TDBGridKW::SetColor(TColor AValue)
{
    FColor = AValue;
    QPalette pal = palette();
    // For the window colour the grid's own palette is thrown away, so it inherits the
    // application's colours again instead of fixing today's window colour.
    if (AValue != clWindow)
        pal.setColor(QPalette::Base, ToQColor(AValue));
    else
        pal = QPalette();
    setPalette(pal);
    RecolorColumns();
}

void TDBGridKW::SetColorReadOnly(TColor AValue)
{
    FColorReadOnly = AValue;
    RecolorColumns();
}

void TDBGridKW::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    RecolorColumns();
    UpdateMultiCellSelector();
}

TColor TDBGridKW::EffectiveColorReadOnly() const
{
    // The button-face colour gives way to the application's read-only colour if the option asks
    // for it. A different colour set on this grid stays as it is.
    if (FColorReadOnly == clBtnFace &&
        ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogOverrideReadOnlyBtnFaceColor))
        return ApplicationSkema().ColorReadOnly();
    return FColorReadOnly;
}

void TDBGridKW::RecolorColumns()
{
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Customized columns keep their own colours unless the override option is set. Read-only
    // columns are skipped because the model picks their colour while painting.
    const bool persistent = FColumns.State() == TDBGridColumnsState::csCustomized;
    for (int i = 0; i < FColumns.Count(); ++i) {
        TColumnKW& c = FColumns.Items(i);
        if (!ColumnReadOnly(c) && (!persistent || FOptionsKW.Contains(TOptDBGridKW::ogOverrideColumnColors)))
            c.Color = FColor;
    }
    viewport()->update();
}

void TDBGridKW::SetUserPopup(QMenu* AMenu)
{
    FUserPopup = AMenu;
    CreateDBPopup();
}

// --- Columns

db::Field* TDBGridKW::ColumnField(const TColumnKW& AColumn) const
{
    // The field is looked up by name at each call and not kept in the column. A dataset that is
    // closed and opened again therefore leaves no stale pointer behind.
    db::DataSet* ds = DataSet();
    return ds && ds->Active() ? ds->FindField(AColumn.FieldName()) : nullptr;
}

bool TDBGridKW::ColumnReadOnly(const TColumnKW& AColumn) const
{
    db::DataSet* ds = DataSet();
    // With a closed dataset no column counts as read-only, not even one with its own flag set.
    // While open, a column whose field is missing is judged by that flag alone.
    if (!ds || !ds->Active())
        return false;
    if (AColumn.ReadOnly)
        return true;
    db::Field* f = ColumnField(AColumn);
    return f && (!ds->CanModify() || FReadOnly || f->ReadOnly());
}

bool TDBGridKW::WhollyReadOnly() const
{
    db::DataSet* ds = DataSet();
    return ds && ds->Active() && (FReadOnly || !ds->CanModify());
}

QString TDBGridKW::UnitLabel(const TColumnKW& AColumn) const
{
    db::Field* f = ColumnField(AColumn);
    TAttributeLinkKW* link = LinkOf(f);
    QString unit = link ? link->UnitLbl() : QString();
    // The hook runs for a column without a field too, so its handler must be ready for a null
    // field. It may change the unit or empty it.
    if (OnDrawUnitLabel)
        OnDrawUnitLabel(f, unit);
    return unit;
}

QString TDBGridKW::ColumnTitle(const TColumnKW& AColumn) const
{
    db::Field* f = ColumnField(AColumn);
    TAttributeLinkKW* link = LinkOf(f);
    // Without meta the order is the caption of the column, the label of the field, then the field
    // name. The caption matters for a closed grid, where RefreshClosedTitles has filled it in.
    if (!link)
        return !AColumn.TitleCaption.isEmpty() ? AColumn.TitleCaption : f ? f->DisplayLabel() : AColumn.FieldName();
    // A column without a short label shows its long one rather than the bare column name.
    QString caption = link->LblShort();
    if (caption.isEmpty())
        caption = link->Lbl();
    if (caption.isEmpty())
        caption = f->DisplayLabel();
    if (FOptionsKW.Contains(TOptDBGridKW::ogUnitLblInTitleLine1)) {
        // With the unit kg the caption Weight becomes "Weight kg", or "Weight [kg]" in scientific
        // notation. An empty unit adds nothing here, unlike in the second header line.
        const QString unit = UnitLabel(AColumn);
        if (!unit.isEmpty())
            caption += QLatin1Char(' ') + (FOptionsKW.Contains(TOptDBGridKW::ogUnitLblScientific)
                                               ? QString(QLatin1Char('[') + unit + QLatin1Char(']'))
                                               : unit);
    }
    return caption;
}

// While the dataset's controls are disabled the model has not caught up with it; once the dataset closed
// or reopened inside the bracket the fields the model holds may be gone, so nothing of it is read then.
bool TDBGridKW::ModelBehind() const
{
    const db::DataSet* ds = DataSet();
    return ds && ds->LayoutChangedWhileDisabled();
}

int TDBGridKW::CollectionIndexOfLogical(int ALogical) const
{
    // Three numberings meet in this class: the logical index is the model column, the visual index
    // is the place in the header, and the collection index is the place in FColumns. The first is
    // turned into the last by field name, and -1 means there is no such grid column.
    if (ModelBehind())
        return -1;
    db::Field* f = FModel->FieldOfColumn(ALogical);
    if (!f)
        return ShowsClosedColumns() && ALogical >= 0 && ALogical < FColumns.Count() ? ALogical : -1;
    TColumnKW* c = FColumns.FindColumn(f->FieldName());
    return c ? FColumns.IndexOf(c) : -1;
}

int TDBGridKW::LogicalOfColumn(const TColumnKW& AColumn) const
{
    // For closed columns the model reports as many columns as the collection holds, so both
    // indexes are the same. With an open dataset the match goes by name, without regard to case.
    if (ShowsClosedColumns())
        return FColumns.IndexOf(&AColumn);
    if (ModelBehind())
        return -1;
    for (int i = 0; i < FModel->columnCount(); ++i)
        if (db::Field* f = FModel->FieldOfColumn(i);
            f && f->FieldName().compare(AColumn.FieldName(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TDBGridKW::ShowsClosedColumns() const
{
    const db::DataSet* ds = DataSet();
    return (!ds || !ds->Active()) && FColumns.State() == TDBGridColumnsState::csCustomized && FColumns.Count() > 0;
}

void TDBGridKW::RefreshClosedTitles()
{
    const db::DataSet* ds = DataSet();
    TEntityKW* entity = MetaEntity();
    // Captions are refreshed just for customized columns of a closed dataset. An open one takes
    // its titles from the fields' meta, and default columns are not shown once it is closed.
    if ((ds && ds->Active()) || FColumns.State() != TDBGridColumnsState::csCustomized || !entity)
        return;
    for (int i = 0; i < FColumns.Count(); ++i) {
        TColumnKW& c = FColumns.Items(i);
        if (TAttributeLinkKW* link = entity->GetAttributeLinkByName(c.FieldName()))
            c.TitleCaption = !link->LblShort().isEmpty() ? link->LblShort() : link->Lbl();
    }
}

int TDBGridKW::Col() const
{
    if (currentIndex().isValid())
        return CollectionIndexOfLogical(currentIndex().column());
    // Without rows (or right after a reset) the column chosen last stays the current one.
    return FLastCol >= 0 && FLastCol < FColumns.Count() ? FLastCol : -1;
}

void TDBGridKW::SetCol(int AIndex)
{
    if (AIndex < 0 || AIndex >= FColumns.Count())
        return;
    const int logical = LogicalOfColumn(FColumns.Items(AIndex));
    if (logical < 0)
        return;
    // The choice is remembered before the rows are checked. In an empty grid no cell can become
    // current, yet Col() and the next sync to the cursor still use this column.
    FLastCol = AIndex;
    // Without a current cell the row of the dataset's cursor is used, or row 0 if the model does
    // not know that row. In an empty grid the test below then fails and no cell is set.
    const int row = currentIndex().isValid() ? currentIndex().row() : std::max(0, FModel->RowOfCursor());
    if (row < FModel->rowCount())
        setCurrentIndex(FModel->index(row, logical));
}

TColumnKW* TDBGridKW::SelectedColumn() const
{
    const int c = Col();
    return c >= 0 ? &FColumns.Items(c) : nullptr;
}

db::Field* TDBGridKW::SelectedField() const
{
    TColumnKW* c = SelectedColumn();
    return c ? ColumnField(*c) : nullptr;
}

bool TDBGridKW::IsSortedColumn(const TColumnKW& AColumn, bool* ADescending) const
{
    db::DataSet* ds = DataSet();
    db::Field* f = ColumnField(AColumn);
    // On this early return ADescending is not written, so a caller should give its variable a
    // value beforehand, as paintSection does.
    if (!ds || !f || !TDataSetHelperKW::CanSort(*ds))
        return false;
    bool desc = false;
    int pos = -1;
    const bool sorted = TDataSetHelperKW::GetSortInfo(*ds, *f, desc, pos);
    if (ADescending)
        *ADescending = desc;
    return sorted;
}

void TDBGridKW::GridLayoutChanged()
{
    SetColumnAttributes();
    FHeader->viewport()->update();
}

// Pushes the collection's order and widths to the view; model columns without a grid column are hidden.
void TDBGridKW::ApplyColumnsToView()
{
    if (ModelBehind())
        return; // the model's reset when the controls come back applies the columns
    // Moving and resizing sections makes the header emit the same signals as a user's drag. The
    // flag lets UserMoved and UserResized ignore them; otherwise they would reorder the collection
    // during the loop and mark the layout as made by the user.
    const QScopedValueRollback guard(FApplying, true);
    const int n = FModel->columnCount();
    std::vector<bool> shown(std::size_t(std::max(n, 0)), false);
    int visual = 0;
    // Before each step the positions left of visual already hold the columns handled so far. With
    // model columns A B C and the collection C A B, C moves from 2 to 0 and the other two are then
    // in place without a move.
    for (int i = 0; i < FColumns.Count(); ++i) {
        const TColumnKW& c = FColumns.Items(i);
        const int logical = LogicalOfColumn(c);
        if (logical < 0)
            continue;
        shown[std::size_t(logical)] = true;
        // The section is shown before its size is compared, because a hidden section reports the
        // size 0. Columns that were hidden for an earlier layout come back this way.
        FHeader->setSectionHidden(logical, false);
        const int from = FHeader->visualIndex(logical);
        if (from != visual)
            FHeader->moveSection(from, visual);
        if (FHeader->sectionSize(logical) != c.Width)
            FHeader->resizeSection(logical, c.Width);
        ++visual;
    }
    for (int l = 0; l < n; ++l)
        if (!shown[std::size_t(l)])
            FHeader->setSectionHidden(l, true);
    FHeader->viewport()->update();
    UpdateMultiCellSelector();
}

// The width pass: default columns take their width from the meta model.
void TDBGridKW::SetColumnAttributes()
{
    db::DataSet* ds = DataSet();
    if (ds && ds->Active()) {
        // Widths are left alone once a layout was loaded or saved, the user changed one, or the
        // columns are customized. Just when none of this holds are they computed from the meta
        // model.
        const bool keep = (FGridSaverObj && FGridSaverObj->Status() != TCompSaverStatusKW::cssDefault) ||
                          FUserLayouted || FColumns.State() == TDBGridColumnsState::csCustomized;
        if (!keep) {
            const QFontMetrics fm(font());
            const QFontMetrics tfm(FHeader->font());
            const int zero = fm.horizontalAdvance(QLatin1Char('0'));
            for (int i = 0; i < FColumns.Count(); ++i) {
                TColumnKW& c = FColumns.Items(i);
                db::Field* f = ColumnField(c);
                if (!f || !LinkOf(f))
                    continue;
                // With digits of 7 pixels and a display width of 10 this gives 74. A title of 90
                // pixels raises it to 102, an editable lookup adds 25 for its button and a sorted
                // column 8 for the arrow, 135 in total.
                int w = zero * f->DisplayWidth() + 4;
                w = std::max(w, tfm.horizontalAdvance(ColumnTitle(c)) + 4 + 8); // room for the section's margin
                const bool ro = ColumnReadOnly(c);
                const TDomainKW_Style style = StyleOf(f);
                if (style == TDomainKW_Style::DomainKW_Style_Lookup && !ro)
                    w += 25;
                if (style == TDomainKW_Style::DomainKW_Style_Checkbox)
                    w = std::max(w, 15);
                if (!ro && IsQBEField(f))
                    w += 25;
                if (IsSortedColumn(c))
                    w += 8;
                c.Width = w;
            }
        } else {
            // Widths the user or a loaded layout gave stay; a column the view never sized keeps its own.
            for (int i = 0; i < FColumns.Count(); ++i) {
                TColumnKW& c = FColumns.Items(i);
                // A width of 0 or less would make the column invisible, so it gets the header's
                // default size.
                if (c.Width <= 0)
                    c.Width = FHeader->defaultSectionSize();
            }
        }
        RecolorColumns();
    }
    ApplyColumnsToView();
}

void TDBGridKW::ConvertToPersistent()
{
    if (!FOptionsKW.Contains(TOptDBGridKW::ogPersistentColumns) || FColumns.State() != TDBGridColumnsState::csDefault)
        return;
    // The first change by the user turns default columns into customized ones if the option allows
    // it. From then on a reset of the model keeps them instead of rebuilding them from the fields.
    FColumns.FState = TDBGridColumnsState::csCustomized;
    RecolorColumns();
    // For a closed dataset the new state changes the column count of the model from 0 to that of
    // the collection. The view has to be told through a reset, after the captions are in place.
    if (ShowsClosedColumns()) {
        RefreshClosedTitles();
        FModel->ResetColumns();
    }
}

void TDBGridKW::UserResized(int ALogical, int, int ANew)
{
    // Resizes made by ApplyColumnsToView are ignored, since the widths came from the collection in
    // the first place.
    if (FApplying)
        return;
    const int idx = CollectionIndexOfLogical(ALogical);
    if (idx < 0)
        return;
    FColumns.Items(idx).Width = ANew;
    FUserLayouted = true;
    ConvertToPersistent();
    UpdateMultiCellSelector();
}

void TDBGridKW::UserMoved(int ALogical, int, int)
{
    if (FApplying)
        return;
    RemoveGridEditor();
    // The collection follows the new order on screen.
    // The indexes are all looked up before any column leaves the collection: the search reads every entry.
    std::vector<int> order;
    for (int v = 0; v < FHeader->count(); ++v)
        order.push_back(CollectionIndexOfLogical(FHeader->logicalIndex(v)));
    std::vector<std::unique_ptr<TColumnKW>> ordered;
    // Taking an entry leaves a null pointer behind, so the second condition keeps a column from
    // being added twice if two sections lead to the same one.
    for (const int idx : order)
        if (idx >= 0 && FColumns.FItems[std::size_t(idx)])
            ordered.push_back(std::move(FColumns.FItems[std::size_t(idx)]));
    // Columns with no section on screen follow at the end, so none is lost. If the header shows B
    // A C and the collection also holds D, the result is B A C D.
    for (auto& rest : FColumns.FItems)
        if (rest)
            ordered.push_back(std::move(rest));
    FColumns.FItems = std::move(ordered);
    Q_UNUSED(ALogical);
    FUserLayouted = true;
    ConvertToPersistent();
    UpdateMultiCellSelector();
}

// Sizes every column to its title and to the texts of the rows on screen (only those are read).
void TDBGridKW::SetOptimalColumWidth()
{
    ConvertToPersistent();
    db::DataSet* ds = DataSet();
    const QFontMetrics fm(font());
    const QFontMetrics tfm(FHeader->font());
    // rowAt answers -1 for a place below the last row, so a list shorter than the view ends at its
    // last row. If even the top has no row, just the titles are measured.
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = FModel->rowCount() - 1;
    for (int i = 0; i < FColumns.Count(); ++i) {
        TColumnKW& c = FColumns.Items(i);
        c.FMaxWidth = tfm.horizontalAdvance(ColumnTitle(c)) + 4 + 8;
        db::Field* f = ColumnField(c);
        if (f && LinkOf(f) && FOptionsKW.Contains(TOptDBGridKW::ogUnitLblInTitleLine2)) {
            QString unit = UnitLabel(c);
            if (FOptionsKW.Contains(TOptDBGridKW::ogUnitLblScientific))
                unit = QLatin1Char('[') + unit + QLatin1Char(']');
            c.FMaxWidth = std::max(c.FMaxWidth, tfm.horizontalAdvance(unit) + 4);
        }
        const int logical = LogicalOfColumn(c);
        if (logical < 0 || first < 0 || !ds || !ds->Active())
            continue;
        for (int r = first; r <= last; ++r) {
            const QString text = FModel->data(FModel->index(r, logical), Qt::DisplayRole).toString();
            // Of a text with several lines just the first one counts. A title of 50 pixels gives
            // 62, a text of 80 raises it to 92, and a sorted column ends at 100 with room for the
            // arrow.
            c.FMaxWidth = std::max(c.FMaxWidth, fm.horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0)) + 4 + 8);
        }
    }
    for (int i = 0; i < FColumns.Count(); ++i) {
        TColumnKW& c = FColumns.Items(i);
        const int w = c.FMaxWidth + (IsSortedColumn(c) ? 8 : 0);
        // The layout counts as changed by the user just when a width really differs. A second
        // click on a grid that already fits leaves the mark as it was.
        if (w != c.Width) {
            c.Width = w;
            FUserLayouted = true;
        }
    }
    ApplyColumnsToView();
    if (OnSetOptimalColumnWidth)
        OnSetOptimalColumnWidth();
}

void TDBGridKW::GoToLastRow()
{
    RemoveGridEditor();
    // Rows are offered to the view in portions, and the last one is known when no portion is left.
    // On a large result this reads the remaining rows.
    while (FModel->canFetchMore({}))
        FModel->fetchMore({});
    const int last = FModel->rowCount() - 1;
    if (last < 0)
        return;
    // The current column is kept. Without a current cell the leftmost section is taken, which need
    // not be model column 0 after columns were moved.
    const int col = currentIndex().isValid() ? currentIndex().column() : FHeader->logicalIndex(0);
    setCurrentIndex(FModel->index(last, col));
    scrollTo(currentIndex());
}

void TDBGridKW::SetMultiSelect(bool AValue)
{
    // Both settings change together: several rows are selected as whole rows, while the single
    // selection marks one cell.
    setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setSelectionBehavior(AValue ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

QList<int> TDBGridKW::SelectedRows() const
{
    QList<int> rows;
    // A selected row appears once per selected cell. Rows 5 and 2 in a grid of three columns give
    // six indexes, from which the result 2, 5 is made.
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (!rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TDBGridKW::IsRowSelected(int ARow) const
{
    for (int c = 0; c < FModel->columnCount(); ++c)
        if (selectionModel()->isSelected(FModel->index(ARow, c)))
            return true;
    return false;
}

void TDBGridKW::SelectRowRange(int AFirst, int ALast)
{
    if (FModel->columnCount() == 0 || AFirst < 0 || ALast < 0)
        return;
    if (AFirst > ALast)
        std::swap(AFirst, ALast);
    // The end is limited to the rows offered so far. With six rows, a call with 7 and 3 is first
    // turned round to 3 and 7 and then selects rows 3 to 5. A range wholly beyond the end selects
    // nothing.
    ALast = std::min(ALast, FModel->rowCount() - 1);
    if (AFirst > ALast)
        return;
    const QItemSelection range(FModel->index(AFirst, 0), FModel->index(ALast, FModel->columnCount() - 1));
    // The range is added to the present selection. A caller that wants it alone has to clear the
    // selection first.
    selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TDBGridKW::CollapseSelectionToCurrent()
{
    const QModelIndex cur = currentIndex();
    selectionModel()->clearSelection();
    if (cur.isValid())
        SelectRowRange(cur.row(), cur.row());
}

void TDBGridKW::SelectRowsFromCurrent(bool AToEnd)
{
    db::DataSet* ds = DataSet();
    if (!MultiSelect() || !ds || !ds->Active() || ds->State() != db::DataSetState::Browse)
        return;
    // The start is the row of the dataset's cursor. Towards the end the remaining rows are fetched
    // first, because SelectRowRange cannot reach rows the model has not offered yet.
    const int row = FModel->RowOfCursor();
    if (row < 0)
        return;
    if (AToEnd)
        while (FModel->canFetchMore({}))
            FModel->fetchMore({});
    SelectRowRange(row, AToEnd ? FModel->rowCount() - 1 : 0);
}

void TDBGridKW::EndRowDrag(bool ACancelled)
{
    // The drag takes the release of the mouse button for itself, so the flags of the held press
    // are cleared here and not in mouseReleaseEvent. After a cancelled drag just the current row
    // stays selected.
    FMultiSelectDelayedClearWithMouseUp = false;
    FMousePressHandled = false;
    if (ACancelled)
        CollapseSelectionToCurrent();
}

void TDBGridKW::SelectAllRows()
{
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active() || selectionMode() != QAbstractItemView::ExtendedSelection)
        return;
    while (FModel->canFetchMore({}))
        FModel->fetchMore({});
    selectAll();
}

// --- Sorting and menus

// A sort reopens the dataset, and the grid lays itself out anew from its first column: the columns the
// user scrolled to stay in view.
QScopeGuard<std::function<void()>> TDBGridKW::KeepHorizontalScroll()
{
    // The position is read now and restored when the returned guard is destroyed, so the caller
    // has to keep it in a named variable. The layout runs first because it sets the range of the
    // scroll bar; against an older range the value could be cut off.
    const int at = horizontalScrollBar()->value();
    return QScopeGuard<std::function<void()>>([this, at] {
        doItemsLayout();
        horizontalScrollBar()->setValue(at);
    });
}

void TDBGridKW::TitleClick(int ACollectionIndex)
{
    db::DataSet* ds = DataSet();
    if (ds && ds->Active() && FOptionsKW.Contains(TOptDBGridKW::ogAllowQuerySort) && TDataSetHelperKW::CanSort(*ds) &&
        ACollectionIndex >= 0) {
        RemoveGridEditor();
        db::Field* f = ColumnField(FColumns.Items(ACollectionIndex));
        // Calculated fields and fields without meta are refused with a message, before
        // OnDataSetSort is asked.
        if (!f || !LinkOf(f) || f->IsCalculated()) {
            S_IBox(QStringLiteral("This column can not be sorted."));
        } else {
            bool allow = true;
            if (OnDataSetSort)
                OnDataSetSort(ds, allow);
            if (allow) {
                const QString name = f->FullName();
                // The guard lives longer than the one inside the try block that disables the
                // controls. The scroll position is thus restored when the grid has caught up with
                // the reopened dataset.
                const auto keep = KeepHorizontalScroll();
                try {
                    // Changes in the current record are posted before the sort. If the post fails,
                    // the sort is not carried out and the message below appears.
                    if (InEditStates(*ds))
                        ds->Post();
                    bool desc = false;
                    int pos = -1;
                    const bool sorted = TDataSetHelperKW::GetSortInfo(*ds, *f, desc, pos);
                    // The first click on a title sorts ascending, a click on an ascending column
                    // turns it round, and a further click turns it back. For a field T.NAME the
                    // texts are "T.NAME ASC" and "T.NAME DESC".
                    const QString text = name + (sorted && !desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
                    db::DisableControlsGuard off(*ds);
                    TDataSetHelperKW::SetSortOrder(*ds, text);
                } catch (const std::exception&) {
                    S_EBox(QStringLiteral("Sort not possible!"));
                }
                clearSelection();
                raise();
                FHeader->viewport()->update();
            }
        }
    }
    // The callback runs after a click whether or not anything was sorted. Its index is -1 for a
    // title that has no grid column.
    if (OnTitleClick)
        OnTitleClick(ACollectionIndex);
}

void TDBGridKW::CustomSort()
{
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    bool allow = true;
    if (OnDataSetSort)
        OnDataSetSort(ds, allow);
    if (!allow)
        return;
    try {
        if (InEditStates(*ds))
            ds->Post();
    } catch (const std::exception& e) {
        S_EBox(QString::fromUtf8(e.what()));
        // A record that cannot be posted ends the command before the dialog opens, with the edit
        // still in progress.
        return;
    }
    if (!TDataSetHelperKW::CanSort(*ds))
        return;
    TfrmGridSortKW dlg;
    {
        const auto keep = KeepHorizontalScroll();
        // The controls stay disabled while the dialog is open, so the model reports no cell as
        // editable meanwhile. This guard is destroyed before the one for the scroll position,
        // which needs the controls back.
        db::DisableControlsGuard off(*ds);
        dlg.Init(this);
        if (S_ShowModal(dlg) == QDialog::Accepted) {
            try {
                TDataSetHelperKW::SetSortOrder(*ds, dlg.NewOrderBy());
            } catch (const std::exception&) {
                S_EBox(QStringLiteral("Sort not possible!"));
            }
        }
    }
    raise();
    FHeader->viewport()->update();
}

void TDBGridKW::ShowRecordCount()
{
    db::DataSet* ds = DataSet();
    if (!ds) {
        S_IBox(QStringLiteral("No DataSet specified."));
        return;
    }
    // A query still being fetched counts its whole result on the server instead of reading every row.
    int count = 0;
    if (auto* query = dynamic_cast<TADxQueryKW*>(ds))
        count = query->ResultRecordCount();
    else if (ds->Active())
        count = ds->RecordCount();
    S_IBox(QStringLiteral("Record Count = ") + QString::number(count));
}

QMenu* TDBGridKW::ToolPopup()
{
    // The menu is built anew for each request, so it follows the options as they are now. The grid
    // owns it, and the pointer returned is valid until the next call.
    FToolPopup = std::make_unique<QMenu>(this);
    FToolPopup->setObjectName(QStringLiteral("ToolPopup"));
    if (FOptionsKW.Contains(TOptDBGridKW::ogAllowQuerySort)) {
        FToolPopup->addAction(S_ThemeIcon(QStringLiteral("view-sort-ascending")), QStringLiteral("Custom Sort..."),
                              this, [this] { CustomSort(); });
        FToolPopup->addSeparator();
    }
    FToolPopup->addAction(QStringLiteral("Record Count..."), this, [this] { ShowRecordCount(); });
    return FToolPopup.get();
}

void TDBGridKW::CreateDBPopup()
{
    TDataSourceKW* src = DataSourceKW();
    QMenu* popup = FUserPopup;
    if (FDBPopupItems.Contains(TDBPopupItemKW::dpiActive) && src)
        src->InitDBPopup(popup, FDBPopupItems);
    FUserPopup = popup;
}

void TDBGridKW::contextMenuEvent(QContextMenuEvent* e)
{
    const QModelIndex idx = indexAt(e->pos());
    // The cell under the mouse becomes current before the menu opens, so its entries act on the
    // row the user pointed at. A click beside the rows leaves the current cell alone.
    if (idx.isValid()) {
        RemoveGridEditor();
        setCurrentIndex(idx);
    }
    if (!FUserPopup)
        return;
    CreateDBPopup();
    if (TDataSourceKW* src = DataSourceKW())
        src->SyncDBPopup(this, FDBPopupItems);
    if (FUserPopup)
        FUserPopup->popup(e->globalPos());
}

// --- Cursor

void TDBGridKW::SyncCurrentToCursor()
{
    // This method and currentChanged drive each other: the cursor moves the cell and the cell
    // moves the cursor. The flag stops the second half of that circle.
    if (FSyncingCursor)
        return;
    // A record moved to in code may lie beyond the rows offered so far: offer rows up to it, no further.
    // A record being inserted has no stored row to reach.
    if (const db::DataSet* ds = DataSet();
        ds && ds->Active() && ds->State() != db::DataSetState::Insert && ds->RecNo() > 0)
        while (FModel->RowOfCursor() < 0 && FModel->canFetchMore({}))
            FModel->fetchMore({});
    const int row = FModel->RowOfCursor();
    if (row < 0 || row >= FModel->rowCount())
        return;
    const QScopedValueRollback guard(FSyncingCursor, true);
    // The column is taken from the current cell, else from the column chosen last, which survives
    // a reset of the model. If neither gives a visible section, the leftmost one is used.
    int col = currentIndex().isValid() ? currentIndex().column()
              : FLastCol >= 0 && FLastCol < FColumns.Count() ? LogicalOfColumn(FColumns.Items(FLastCol))
                                                             : -1;
    if (col < 0 || FHeader->isSectionHidden(col))
        col = FHeader->logicalIndex(0);
    if (col < 0)
        return;
    // The selection is touched just for a real move. A sync to the cell that is already current
    // therefore keeps a selection of several rows.
    if (currentIndex().row() != row || currentIndex().column() != col)
        selectionModel()->setCurrentIndex(FModel->index(row, col), QItemSelectionModel::ClearAndSelect);
}

void TDBGridKW::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // An editor belongs to one cell and is closed as soon as another one becomes current.
    if (FEditorMode && (current.row() != FEditorRow || current.column() != FEditorCol))
        RemoveGridEditor();
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        FLastCol = CollectionIndexOfLogical(current.column());
    UpdateEditTriggers();
    UpdateMultiCellSelector();
    // A move within the same row needs nothing from the dataset, and a change that came from the
    // cursor must not be sent back to it.
    if (FSyncingCursor || !current.isValid() || current.row() == FModel->RowOfCursor())
        return;
    const QScopedValueRollback guard(FSyncingCursor, true);
    // If the dataset refuses to move, the current cell goes back to the row the cursor is still
    // on. Grid and dataset would otherwise show different records as the current one.
    if (!FModel->MoveCursorToRow(current.row())) {
        const int row = FModel->RowOfCursor();
        if (row >= 0)
            selectionModel()->setCurrentIndex(FModel->index(row, current.column()),
                                              QItemSelectionModel::ClearAndSelect);
    }
}

// The view's own editor opens by typing or F2 only on columns without meta.
void TDBGridKW::UpdateEditTriggers()
{
    const bool standard = FEditing && !FReadOnly && currentIndex().isValid() && StandardEditing();
    setEditTriggers(standard ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::DoubleClicked
                             : QAbstractItemView::NoEditTriggers);
}

db::DataSetTableModel& TDBGridKW::Model() const
{
    return *FModel;
}

TCustomEditorBaseKW* TDBGridKW::GridEditor() const
{
    return FEditor.get();
}

void TDBGridKW::DoRowChange()
{
    if (OnRowChange)
        OnRowChange();
}

// --- In-cell editing

bool TDBGridKW::StandardEditing() const
{
    // True leaves keys and clicks to the base view. That also holds for a grid without columns or
    // without a current field, where there is no meta to choose a field control by.
    if (FColumns.Count() == 0)
        return true;
    db::Field* f = SelectedField();
    return !f || !LinkOf(f);
}

bool TDBGridKW::CanModifyColumn() const
{
    TColumnKW* c = SelectedColumn();
    return c && !ColumnReadOnly(*c);
}

bool TDBGridKW::FieldHasAssist(const db::Field& AField) const
{
    TAttributeLinkKW* link = LinkOf(&AField);
    if (!link)
        return false;
    const TDomainKW* dom = link->Domain();
    const TDomainKW_Style style = StyleOf(&AField);
    return TFieldSkemaHelperKW::RelatLink(AField) || (dom && dom->UserButton()) ||
           style == TDomainKW_Style::DomainKW_Style_Lookup || style == TDomainKW_Style::DomainKW_Style_CustomLookup;
}

TCustomDBFieldKW* TDBGridKW::CreateGridField(bool AQBE)
{
    // The control is a child of the viewport, so it is clipped to the area of the cells and does
    // not cover the headers.
    if (AQBE)
        return new TQBEDBGridFieldKW(viewport());
    return new TDBGridFieldKW(viewport());
}

void TDBGridKW::ShowGridEditorForField(db::Field* AField)
{
    RemoveGridEditor();
    // The field is compared by its pointer, so it must be one of the grid's own dataset. A field
    // without a column opens nothing.
    for (int i = 0; i < FColumns.Count(); ++i)
        if (ColumnField(FColumns.Items(i)) == AField) {
            SetCol(i);
            QChar none;
            ShowFieldEditor(none);
            return;
        }
}

void TDBGridKW::ShowFieldEditor(QChar& AKey)
{
    db::DataSet* ds = DataSet();
    db::Field* f = SelectedField();
    if (!ds || !ds->Active() || !f)
        return;
    // AKey is the character that opened the editor, or null after a click, Enter or F2. The way
    // then depends on the field: the base view's editor without meta, a dialog for memo and RTF,
    // otherwise a field control over the cell.
    if (StandardEditing()) {
        if (FEditing && !FReadOnly)
            edit(currentIndex());
        return;
    }
    if (!FEditing)
        return;
    // The callback may refuse the editor. It is asked before a dialog opens or a record is
    // inserted, so a refusal changes nothing in the dataset.
    bool allow = true;
    if (OnShowGridEditor)
        OnShowGridEditor(f, allow);
    if (!allow)
        return;
    const bool qbe = IsQBEField(f);
    const TDomainKW_Style style = StyleOf(f);
    // Criteria fields skip both dialogs, since a criterion is entered in the cell itself whatever
    // the style of the field.
    if (!qbe && style == TDomainKW_Style::DomainKW_Style_Memo) {
        ShowMemoEditor();
        return;
    }
    if (!qbe && style == TDomainKW_Style::DomainKW_Style_RTF) {
        ShowRTFEditor();
        return;
    }
    // The new record comes first: inserting moves the grid's current cell, which would close an editor.
    if (ds->IsEmpty() && ds->CanModify() && !FReadOnly && ds->State() != db::DataSetState::Insert) {
        if (!S_ShowErrors([ds] { ds->Insert(); }))
            return;
        // The grid has to stand on the new record before the control is created, because the
        // control is tied to the current cell from here on.
        SyncCurrentToCursor();
        if (!currentIndex().isValid())
            return;
    }
    // The cell whole in sight first: the view scrolls a clicked cell that is partly shown into sight only
    // after the double-click time, and a scroll closes the editor, with its open list and the choice in it.
    scrollTo(currentIndex());
    FEditorMode = true;
    // Opening a check box by click, Enter or F2 hands the control a blank as its first key, just
    // as the space bar does.
    if (AKey.isNull() && style == TDomainKW_Style::DomainKW_Style_Checkbox)
        AKey = QLatin1Char(' ');
    FEditor.reset();
    FEditor.reset(CreateGridField(qbe));
    FEditor->setObjectName(QStringLiteral("GridEditor"));
    FShowEditor = true;
    FEditor->SetDataSource(DataSource());
    FEditor->SetDataField(f->FullName());
    // A read-only column opens the control as well, but without input and in the read-only colour.
    FEditor->SetReadOnly(!CanModifyColumn());
    if (TColumnKW* c = SelectedColumn())
        FEditor->SetColor(ColumnReadOnly(*c) ? EffectiveColorReadOnly() : c->Color);
    FEditor->setFont(font());
    // The position is remembered because the current cell may move while the control is open. The
    // delegate uses it to leave the cell unpainted, and currentChanged uses it to notice that the
    // cell was left.
    FEditorRow = currentIndex().row();
    FEditorCol = currentIndex().column();
    FMultiCellSelector->Hide();
    FEditor->ShowGridEditor(this, AKey);
    // The request is taken back as it is read, so the next editor does not open its list by
    // itself.
    if (std::exchange(FAssistRequest, false))
        FEditor->DropDown();
}

bool TDBGridKW::RemoveGridEditor()
{
    // True means that a field control was open and is gone now. False covers three cases: there
    // was none, the control refused to go, or a removal is already running. Callers use the result
    // to decide where the focus belongs.
    if (!FEditorMode || !FEditor) {
        if (state() == QAbstractItemView::EditingState)
            closePersistentEditor(currentIndex());
        return false;
    }
    // Hiding the control moves the focus and may post, which reports back here: one removal at a time.
    if (FRemovingEditor)
        return false;
    {
        const QScopedValueRollback guard(FRemovingEditor, true);
        if (!FEditor->HideGridEditor()) {
            // The refused criterion stays in its cell with the focus, for the user to correct or take back;
            // the click that was to leave it gave the focus to the grid already.
            if (FEditor && FEditor->Editor())
                FEditor->Editor()->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // The state is reset just after the control has agreed to go. A refused removal leaves the
    // mode and the position of the cell intact.
    FEditorMode = false;
    FShowEditor = false;
    FEditorCol = FEditorRow = -1;
    // The control goes later: this may run from inside one of its own key handlers.
    if (FEditor)
        FEditor.release()->deleteLater();
    viewport()->update();
    UpdateMultiCellSelector();
    return true;
}

template <class TDialog>
void TDBGridKW::ShowFieldDialog()
{
    db::Field* f = SelectedField();
    if (!f)
        return;
    TDialog dlg;
    if (TAttributeLinkKW* link = LinkOf(f))
        dlg.setWindowTitle(link->Lbl());
    // A read-only column opens the dialog without input instead of refusing it, so a long text can
    // still be read in full.
    dlg.Init(DataSource(), f->FullName(), !CanModifyColumn());
    S_ShowModal(dlg);
    QGuiApplication::restoreOverrideCursor();
}

void TDBGridKW::ShowMemoEditor()
{
    ShowFieldDialog<TfrmMemoEditor>();
}

void TDBGridKW::ShowRTFEditor()
{
    ShowFieldDialog<TfrmRTFEditor>();
}

void TDBGridKW::FieldKeyDown(int AKey, Qt::KeyboardModifiers AShift)
{
    // The event carries no text. keyPressEvent can thus treat it as navigation or a shortcut, but
    // does not take it for the first character of an entry.
    QKeyEvent e(QEvent::KeyPress, AKey, AShift);
    keyPressEvent(&e);
}

void TDBGridKW::keyPressEvent(QKeyEvent* e)
{
    // Columns without meta take this short way, and the keys below are not seen for them. The
    // triggers are brought up to date first, because the base view decides by them whether the key
    // opens its editor.
    if (StandardEditing() && !FEditorMode) {
        FShowEditor = false;
        UpdateEditTriggers();
        QTableView::keyPressEvent(e);
        return;
    }
    // A key the in-cell editor left unhandled bubbles up to here; it is the editor's, not the grid's.
    if (FEditorMode && FEditor && FEditor->isAncestorOf(QApplication::focusWidget())) {
        e->ignore();
        return;
    }
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // These keys, and any key pressed with Ctrl alone or Alt alone, are dealt with entirely in the
    // block below. They do not get as far as opening an editor with a character.
    const bool nav = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_PageUp ||
                     key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left ||
                     key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Delete ||
                     key == Qt::Key_Insert || mods == Qt::ControlModifier || mods == Qt::AltModifier;
    db::DataSet* ds = DataSet();
    if (nav) {
        FShowEditor = false;
        // A new row: the row being edited is posted first; an untouched new row is the new row already. A new
        // criteria row is kept at once (an empty one asks nothing), so it shows as a row of the grid.
        const bool newRowPending = ds && ds->State() == db::DataSetState::Insert && !ds->Modified();
        const bool criteria = dynamic_cast<TQBEDataSetKW*>(ds) != nullptr;
        const auto newRow = [this, ds, criteria](bool AAppend) {
            // The steps share one error bracket. If the post of the old row fails, no new row is
            // begun and the user stays on the one to correct.
            S_ShowErrors([ds, criteria, AAppend] {
                if (InEditStates(*ds))
                    ds->Post();
                if (AAppend)
                    ds->Append();
                else
                    ds->Insert();
                if (criteria)
                    ds->Post();
            });
            // A criteria row is posted at once, so the current cell is placed on it explicitly.
            // Without a current cell the column is -1, which is raised to 0.
            if (const int row = Model().RowOfCursor(); criteria && row >= 0)
                setCurrentIndex(Model().index(row, std::max(currentIndex().column(), 0)));
        };
        if (key == Qt::Key_Insert && mods == Qt::ControlModifier) {
            if (ds && ds->Active() && !FReadOnly && ds->CanModify() && !newRowPending)
                newRow(false);
            return;
        }
        // Down on the last criteria row starts another one: each row of criteria is a search of its own.
        if (key == Qt::Key_Down && mods == Qt::NoModifier && criteria && ds->Active() && !FReadOnly &&
            ds->CanModify() && currentIndex().row() == Model().rowCount() - 1 && !Model().canFetchMore({})) {
            // The key starts a new row just when the model has no further rows to offer. criteria
            // is false for a null dataset, so the condition above may use ds freely.
            newRow(true);
            return;
        }
        if (key == Qt::Key_Escape && ds && ds->Active() && InEditStates(*ds)) {
            S_ShowErrors([ds] { ds->Cancel(); });
            return;
        }
        // Delete does not reach the base view and deletes no record. Outside a criteria row it
        // does nothing.
        if (key == Qt::Key_Delete) {
            // In a criteria row, Delete takes the cell's criterion away.
            if (db::Field* f = SelectedField(); f && IsQBEField(f) && FEditing && CanModifyColumn() && ds && ds->Active())
                S_ShowErrors([ds, f] {
                    if (!InEditStates(*ds))
                        ds->Edit();
                    f->Clear();
                });
            return;
        }
        if ((key == Qt::Key_End || key == Qt::Key_Home) &&
            (mods == Qt::ShiftModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) && MultiSelect() && ds &&
            ds->Active() && ds->State() == db::DataSetState::Browse) {
            // Shift with End or Home extends the selection from the current record to that end of
            // the list, with or without Ctrl. Other uses of these keys fall through to the code
            // below.
            SelectRowsFromCurrent(key == Qt::Key_End);
            return;
        }
        if (key == Qt::Key_End && mods == Qt::ControlModifier && ds && ds->Active()) {
            // The last record: the rows not offered yet are offered at once, without a repaint between.
            GoToLastRow();
            return;
        }
        QTableView::keyPressEvent(e);
        return;
    }
    FShowEditor = true;
    if (OnKeyDown)
        OnKeyDown(*e);
    db::Field* f = SelectedField();
    const TShortCut sc = S_ShortCutOf(*e);
    // A shortcut of 0 means that no key is assigned, so it is ruled out before the comparison in
    // both cases below.
    const TShortCut search = ApplicationSkema().KeySearch;
    const TShortCut assist = ApplicationSkema().KeyAssist;
    if (f && IsQBEField(f) && search != 0 && sc == search) {
        FShowEditor = false;
        if (TDataSourceKW* src = DataSourceKW())
            S_ShowErrors([src] { src->QBEStart(); });
        return;
    }
    if (f && assist != 0 && sc == assist && FieldHasAssist(*f)) {
        // The request is left in a flag because the list can drop down just after ShowFieldEditor
        // has created and placed the control.
        FAssistRequest = true;
        QChar none;
        ShowFieldEditor(none);
        return;
    }
    // F2 edits the cell, as in any grid, where it opens no assist.
    if (key == Qt::Key_F2 && mods == Qt::NoModifier && !FEditorMode) {
        QChar none;
        ShowFieldEditor(none);
        return;
    }
    // The character of the key: it opens the editor as its first key.
    const QString text = e->text();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // A typed letter opens the editor and is passed on as its first key, so it is not lost. Enter
    // opens it with a null character, and keys without a printable text open nothing.
    if (FShowEditor && !FEditorMode && (enter || (!text.isEmpty() && text.at(0).isPrint()))) {
        QChar ch = enter ? QChar() : text.at(0);
        ShowFieldEditor(ch);
        return;
    }
    // Reached when an editor is open but the focus is outside it, as the case with the focus
    // inside returned earlier.
    if (FEditorMode)
        RemoveGridEditor();
}

void TDBGridKW::mousePressEvent(QMouseEvent* e)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    db::DataSet* ds = DataSet();
    const QModelIndex idx = indexAt(e->position().toPoint());
    const bool left = e->button() == Qt::LeftButton;
    if (FEditing && ds && ds->Active() && left) {
        // An open editor has to go first, and if it refuses, the click ends here and the cell
        // stays. Without an editor a click on the cell that is already current opens one: the
        // first click chooses the cell, the second edits it.
        if (FEditorMode) {
            if (!RemoveGridEditor())
                return;
            setFocus();
        } else if (idx.isValid() && idx == currentIndex() && !StandardEditing()) {
            QChar none;
            ShowFieldEditor(none);
            return;
        }
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    bool handled = false;
    if (left && idx.isValid() && MultiSelect() && ds && ds->Active() && ds->State() == db::DataSetState::Browse) {
        if (mods == Qt::ShiftModifier) {
            // Adds the records between the old and the new current one to the selection (rows on screen only).
            const int from = currentIndex().isValid() ? currentIndex().row() : idx.row();
            // The current cell moves without touching the selection, to which the range is then
            // added. The starting row is read before that, since it would be lost afterwards.
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
            const int top = std::max(rowAt(0), 0);
            int bottom = rowAt(viewport()->height() - 1);
            if (bottom < 0)
                bottom = FModel->rowCount() - 1;
            // Both ends are limited to the rows in view. From row 2, scrolled away above a first
            // visible row 4, a click on row 9 adds rows 4 to 9.
            SelectRowRange(std::clamp(std::min(from, idx.row()), top, bottom),
                           std::clamp(std::max(from, idx.row()), top, bottom));
            handled = true;
        } else if (mods == Qt::NoModifier && SelectedRows().size() > 1) {
            // A press on a selected row keeps the selection until the release, so that it can be dragged;
            // a press on another row starts a new selection at once.
            if (!IsRowSelected(idx.row()))
                selectionModel()->clearSelection();
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
            SelectRowRange(idx.row(), idx.row());
            FMultiSelectDelayedClearWithMouseUp = true;
            handled = true;
        }
    }
    if (OnMouseDown) {
        // The pending collapse is suspended while the callback runs. A handler that opens a dialog
        // may let mouse events through, and these must not start a drag or shrink the selection in
        // between.
        const bool delayed = std::exchange(FMultiSelectDelayedClearWithMouseUp, false);
        OnMouseDown(*e);
        FMultiSelectDelayedClearWithMouseUp = delayed;
    }
    if (handled) {
        // The press is the grid's: the base view sees neither the moves nor the release that follow.
        FMousePressHandled = true;
        FPressPos = e->position().toPoint();
        return;
    }
    QTableView::mousePressEvent(e);
}

void TDBGridKW::mouseMoveEvent(QMouseEvent* e)
{
    // A held press becomes a drag after the start distance, measured as the sum of both
    // directions. With a distance of 10, a move by 6 across and 4 down is enough.
    if (FMultiSelectDelayedClearWithMouseUp && (e->buttons() & Qt::LeftButton) && dragEnabled() &&
        (e->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag(model()->supportedDragActions());
        return;
    }
    if (FMousePressHandled)
        return; // the pressed selection stays as it is until the release
    QTableView::mouseMoveEvent(e);
}

void TDBGridKW::mouseReleaseEvent(QMouseEvent* e)
{
    const bool handled = std::exchange(FMousePressHandled, false);
    if (std::exchange(FMultiSelectDelayedClearWithMouseUp, false)) {
        CollapseSelectionToCurrent();
        // No drag came of the held press: the view gets it now as a plain click on the one row left, so
        // that the double click a user follows it with opens the row like on any other grid.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(FPressPos), mapToGlobal(QPointF(FPressPos)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QTableView::mousePressEvent(&press);
        QTableView::mouseReleaseEvent(e);
        return;
    }
    // The release belonging to a press the grid handled itself is kept from the base view, which
    // did not see that press.
    if (!handled)
        QTableView::mouseReleaseEvent(e);
}

void TDBGridKW::startDrag(Qt::DropActions ASupportedActions)
{
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    std::unique_ptr<QMimeData> data(indexes.isEmpty() ? nullptr : model()->mimeData(indexes));
    // Without data to drag the attempt counts as cancelled, which also clears the flags of the
    // held press.
    if (!data) {
        EndRowDrag(true);
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    // The call returns when the drag is over. QDrag owns the data by then, which is why the
    // pointer was released. An accepted drop keeps the selected rows, an ignored one leaves just
    // the current row selected.
    const Qt::DropAction done = drag->exec(ASupportedActions, defaultDropAction());
    EndRowDrag(done == Qt::IgnoreAction);
}

void TDBGridKW::focusOutEvent(QFocusEvent* e)
{
    // Focus that moves into the in-cell editor stays within the grid.
    if (FEditorMode && FEditor && FEditor->isAncestorOf(QApplication::focusWidget())) {
        QTableView::focusOutEvent(e);
        return;
    }
    // A popup (the grid's own menu) leaves the handle where it is; any other loss of focus hides it.
    if (e->reason() != Qt::PopupFocusReason && !FMultiCellSelector->MouseIsDown())
        FMultiCellSelector->Hide();
    QTableView::focusOutEvent(e);
}

void TDBGridKW::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    UpdateMultiCellSelector();
}

void TDBGridKW::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    UpdateMultiCellSelector();
}

void TDBGridKW::scrollContentsBy(int dx, int dy)
{
    // An open control is closed before the cells move under it. If it refuses to go, the view
    // scrolls all the same and the control keeps the focus.
    if (FEditorMode && RemoveGridEditor())
        setFocus();
    QTableView::scrollContentsBy(dx, dy);
    UpdateMultiCellSelector();
}

// --- Layout stream --------------------------------------------------------------------------------------

namespace {

void WriteInt(QIODevice& AStream, qint32 AValue)
{
    // The lowest byte is written first whatever the machine's byte order, so a stored layout can
    // be read elsewhere. The number 300 becomes 2C 01 00 00.
    char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(AValue) >> (8 * i)) & 0xFF);
    AStream.write(b, 4);
}

bool ReadInt(QIODevice& AStream, qint32& AValue)
{
    char b[4];
    // A short read leaves AValue unchanged and answers false. The caller treats that as a damaged
    // stream.
    if (AStream.read(b, 4) != 4)
        return false;
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(b[i])) << (8 * i);
    AValue = qint32(v);
    return true;
}

} // namespace

void TGridColumnSaverKW::SaveGridToStream(QIODevice& AStream) const
{
    if (!FDBGrid)
        return;
    // The stream holds the version and the count, then for each column the length of the name, the
    // name, the width and the position. One column ID of width 60 takes 8 bytes for the head and
    // 14 for itself, 22 in all.
    AStream.seek(0);
    WriteInt(AStream, FVersion);
    TDBGridColumnsKW& cols = FDBGrid->Columns();
    WriteInt(AStream, cols.Count());
    for (int i = 0; i < cols.Count(); ++i) {
        const TColumnKW& c = cols.Items(i);
        // The length is that of the ANSI bytes, not of the characters in the QString, because the
        // reader takes just as many bytes.
        const QByteArray name = AnsiFromString(c.FieldName());
        WriteInt(AStream, qint32(name.size()));
        AStream.write(name);
        WriteInt(AStream, c.Width);
        WriteInt(AStream, i);
    }
}

bool TGridColumnSaverKW::LoadGridFromStream(QIODevice& AStream) const
{
    if (!FDBGrid)
        return false;
    AStream.seek(0);
    qint32 version = 0;
    qint32 count = 0;
    // A stream of another version is refused as a whole. The count is checked before the loop, so
    // a damaged number cannot ask for an arbitrary number of records.
    if (!ReadInt(AStream, version) || version != FVersion || !ReadInt(AStream, count) || count < 0 ||
        count > MaxColumns)
        return false;
    // Every record is read and checked before the grid is touched: a stream cut short or holding a
    // length beyond the bytes left changes nothing.
    struct Rec
    {
        QString Name;
        qint32 Width;
        qint32 Index;
        bool Use;
    };
    std::vector<Rec> recs;
    for (qint32 i = 0; i < count; ++i) {
        qint32 len = 0;
        if (!ReadInt(AStream, len) || len < 0 || len > AStream.bytesAvailable())
            return false;
        const QByteArray name = AStream.read(len);
        qint32 width = 0;
        qint32 index = 0;
        if (name.size() != len || !ReadInt(AStream, width) || !ReadInt(AStream, index))
            return false;
        // A record with an empty or overlong name is read in full but marked as not to be used.
        // The following records stay in step that way, and the rest of the layout still applies.
        recs.push_back({StringFromAnsi(name), width, index, len >= 1 && len <= MaxNameLength});
    }
    TDBGridColumnsKW& cols = FDBGrid->Columns();
    cols.BeginUpdate();
    // The columns are first taken from the dataset as it is now, so a field added since the layout
    // was saved is there too. Design columns stay as they are, and just get the stored widths and
    // places.
    if (!cols.DesignColumns()) {
        cols.FState = TDBGridColumnsState::csCustomized;
        cols.RebuildGridColumns();
    }
    // Positions were stored in ascending order, so each move settles the next place from the left.
    // With live columns A B C and the stored order B, A, the moves give B A C, and the unknown C
    // ends up last. Stored names without a column are passed over.
    for (const Rec& r : recs) {
        if (!r.Use)
            continue;
        TColumnKW* c = cols.FindColumn(r.Name);
        if (!c)
            continue;
        // A stored width is outside data and is limited before it reaches the header. The position
        // needs no such check here, as Move limits it.
        c->Width = std::clamp<qint32>(r.Width, 0, 32767);
        cols.Move(cols.IndexOf(c), r.Index);
    }
    cols.EndUpdate();
    return true;
}

// --- Layout button --------------------------------------------------------------------------------------

TCompSaverGridBaseKW::TCompSaverGridBaseKW(QWidget* AParent) : QToolButton(AParent)
{
    setObjectName(QStringLiteral("CompSaverGrid"));
    setToolTip(QStringLiteral("Grid Layout"));
    setIcon(S_ThemeIcon(QStringLiteral("view-list-details"), QStringLiteral("view-list")));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
}

TCompSaverGridBaseKW::~TCompSaverGridBaseKW()
{
    // The grid's pointer is cleared just if it still leads to this button. Another button may have
    // been attached to the same grid in the meantime and must stay.
    if (FDBGrid && FDBGrid->GridSaverObj() == this)
        FDBGrid->SetGridSaverObj(nullptr);
}

void TCompSaverGridBaseKW::SetDBGrid(TDBGridKW* AValue)
{
    if (AValue == FDBGrid)
        return;
    // Grid and button point at each other. The old grid is released before the new one is
    // attached, and null detaches the button, which the grid's destructor relies on.
    if (FDBGrid && FDBGrid->GridSaverObj() == this)
        FDBGrid->SetGridSaverObj(nullptr);
    FDBGrid = AValue;
    if (FDBGrid) {
        FDBGrid->SetGridSaverObj(this);
        CreateLayoutMenu();
    }
}

void TCompSaverGridBaseKW::CreateLayoutMenu()
{
    // The menu is built once and survives a change of grid, because its actions work on whatever
    // grid is attached when they are chosen.
    if (FMenu)
        return;
    FMenu = std::make_unique<QMenu>(this);
    FMenu->setObjectName(QStringLiteral("LayoutMenu"));
    // The member pointer leads to a virtual method, so the derived class's version runs.
    // S_ShowErrors is wrapped round it because an exception must not leave a slot called by Qt.
    auto guarded = [this](void (TCompSaverGridBaseKW::*op)()) {
        return [this, op] { S_ShowErrors([this, op] { (this->*op)(); }); };
    };
    FMenu->addAction(QString::fromLatin1(SLoadGridLayout), this, guarded(&TCompSaverGridBaseKW::LoadGridSettings));
    FMenu->addAction(QString::fromLatin1(SSaveGridLayout), this, guarded(&TCompSaverGridBaseKW::SaveGridSettings));
    FMenu->addAction(QString::fromLatin1(SDeleteGridLayout), this, guarded(&TCompSaverGridBaseKW::ResetGridSettings));
    // Whether a layout is stored is asked each time the menu opens, so an entry saved or deleted
    // in between is noticed.
    connect(FMenu.get(), &QMenu::aboutToShow, this, [this] { EnableMenuItems(); });
    setMenu(FMenu.get());
}

namespace {

QAction* FindByCaption(QMenu* AMenu, const QString& ACaption)
{
    if (!AMenu)
        return nullptr;
    // Direct entries are searched before the submenus, so a match on the upper level wins.
    // Submenus are followed because the copies in a grid's popup may lie one level deeper.
    for (QAction* a : AMenu->actions())
        if (a->text() == ACaption)
            return a;
    for (QAction* a : AMenu->actions())
        if (a->menu())
            if (QAction* found = FindByCaption(a->menu(), ACaption))
                return found;
    return nullptr;
}

} // namespace

void TCompSaverGridBaseKW::EnableMenuItems()
{
    bool has = false;
    try {
        has = HasGridSettings();
    } catch (const std::exception&) { // unreadable storage offers nothing to load or delete
    }
    // The entries in the grid's popup are copies with an enabled state of their own, so both menus
    // are updated. Saving is not in the list and stays possible without a stored layout.
    for (QMenu* m : {FMenu.get(), FDBGrid ? FDBGrid->UserPopup() : nullptr})
        for (const char* caption : {SLoadGridLayout, SDeleteGridLayout})
            if (QAction* a = FindByCaption(m, QString::fromLatin1(caption)))
                a->setEnabled(has);
}

void TCompSaverGridBaseKW::AddMenuItemsToDBGridPopup()
{
    if (!FDBGrid)
        return;
    CreateLayoutMenu();
    QMenu* target = nullptr;
    if (QMenu* popup = FDBGrid->UserPopup()) {
        // An existing Grid Layout submenu is used again, so a second call adds neither another
        // submenu nor another separator. Its entries are cleared and filled anew below.
        QAction* sub = nullptr;
        for (QAction* a : popup->actions())
            if (a->text() == QStringLiteral("Grid Layout"))
                sub = a;
        if (!sub) {
            connect(popup, &QMenu::aboutToShow, this, [this] { EnableMenuItems(); });
            popup->addSeparator();
            auto* m = new QMenu(QStringLiteral("Grid Layout"), popup);
            sub = popup->addMenu(m);
        }
        target = sub->menu();
    } else {
        // A grid without a popup gets one that belongs to this button. Its entries then stand
        // directly in the menu and not in a submenu.
        FGridMenu = std::make_unique<QMenu>();
        connect(FGridMenu.get(), &QMenu::aboutToShow, this, [this] { EnableMenuItems(); });
        FDBGrid->SetUserPopup(FGridMenu.get());
        target = FGridMenu.get();
    }
    target->clear();
    for (QAction* a : FMenu->actions()) {
        QAction* copy = target->addAction(a->text());
        // The copy just triggers the original, so the action and its error handling exist once. A
        // disabled original ignores the trigger, which is another reason to enable both together.
        connect(copy, &QAction::triggered, a, &QAction::trigger);
    }
}

void TCompSaverGridBaseKW::SetStatus(TCompSaverStatusKW AValue)
{
    // The status does more than inform: SetColumnAttributes keeps the widths unless it is the
    // default. Setting it does not lay out the columns, so a caller that wants new widths has to
    // call GridLayoutChanged afterwards.
    FStatus = AValue;
    if (FDBGrid)
        FDBGrid->viewport()->update();
}

void TCompSaverGridBaseKW::CheckGrid() const
{
    if (!FDBGrid)
        throw ESchemabankError(QStringLiteral("No Grid defined for TCompSaverGridKW"));
}
