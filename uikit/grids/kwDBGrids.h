#pragma once
// The framework's data grid: a QTableView over the dataset of a TDataSourceKW that adds what the meta
// model knows about the shown fields. Column titles come from the attribute links' short labels (with
// optional unit labels), default widths from the fields' display widths and domain styles; columns that
// cannot be edited get the read-only colour; check-box and memo cells are drawn by the grid; a click on
// a column title sorts through the dataset's sort helper (ascending, descending, ascending, ...); the
// title's tool menu offers "Custom Sort..." and "Record Count..."; the top-left corner button sizes every
// column to its title and the rows on screen; the framework's field controls edit cells in place.
//
//     TDBGridKW grid(form);
//     grid.SetDataSource(&dsList);      // a TDataSourceKW; anything else raises
//     grid.SetOptionsKW(grid.OptionsKW() | TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort});
//
// The grid never reads more rows than it shows: the model offers the dataset's rows in chunks, the
// best-fit command measures the visible rows only, and "Record Count..." reports the dataset's count.
//
// Column layouts are kept by a TCompSaverGridBaseKW button attached to the grid (see kwCompSaver.h for
// the one that stores them per user). TGridColumnSaverKW writes and reads the layout stream:
//     int32 version, int32 n, n x (int32 L, L bytes of the field name (ANSI), int32 width, int32 index)
#include "kwDBCtr.h"
#include "utils/kwEnumSet.h"

#include "db/DataSetTableModel.h"

#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

class QFontMetrics;
class QIODevice;
class QMenu;
class TCustomDBFieldKW;
class TDBGridKW;
class TDataSourceKW;
class TCompSaverGridBaseKW;
class TMultiCellSelectorKW;

// The text of a criterion cell that is AWidth pixels wide: the operator's symbol, two blanks and the
// criterion, or, where that does not fit, the criterion alone, so that a criterion the column has room for
// is read whole (its operator shows in the open cell).
QString S_FitCriterionCellText(const QString& AText, const QString& ASymbol, const QFontMetrics& AMetrics, int AWidth);

enum class TOptDBGridKW {
    ogAllowQuerySort,
    ogOverrideColumnColors,
    ogUnitLblInTitleLine1,
    ogUnitLblInTitleLine2,
    ogUnitLblScientific,
    ogPersistentColumns,
    ogMultiCellEdit
};
using TOptDBGridKWSet = TEnumSetKW<TOptDBGridKW>;

enum class TCompSaverStatusKW { cssDefault, cssLoaded, cssSaved };

using TShowGridEditorEvent = std::function<void(db::Field* AField, bool& AllowShow)>;
using TDataSetSortEventKW = std::function<void(db::DataSet* ADataSet, bool& AAllowSort)>;
using TDrawUnitLabelEvent = std::function<void(db::Field* AField, QString& AText)>;

// One column of the grid: the field it shows, its title, width and colour. The collection order is the
// order on screen.
class TColumnKW
{
public:
    explicit TColumnKW(QString AFieldName) : FFieldName(std::move(AFieldName)) {}

    const QString& FieldName() const { return FFieldName; }
    QString TitleCaption;
    int Width = 64;
    bool ReadOnly = false; // the column's own read-only flag
    TColor Color = clWindow;
    int MaxWidth() const { return FMaxWidth; }

private:
    friend class TDBGridKW;
    QString FFieldName;
    int FMaxWidth = 0;
};

enum class TDBGridColumnsState { csDefault, csCustomized };

// The grid's columns. Default columns follow the dataset's visible fields; customised (persistent) ones
// keep their order and widths while the dataset re-opens.
class TDBGridColumnsKW
{
public:
    explicit TDBGridColumnsKW(TDBGridKW& AGrid) : FGrid(AGrid) {}

    int Count() const { return int(FItems.size()); }
    TColumnKW& Items(int AIndex) const { return *FItems.at(std::size_t(AIndex)); }
    TColumnKW* FindColumn(const QString& AFieldName) const; // case-insensitive
    int IndexOf(const TColumnKW* AColumn) const;
    void Move(int AFrom, int ATo);
    TDBGridColumnsState State() const { return FState; }
    void SetState(TDBGridColumnsState AValue);
    // True when the form defined its columns (SetDesignColumns); those are restored, never rebuilt.
    bool DesignColumns() const { return FDesignColumns; }
    void SetDesignColumns(const QStringList& AFieldNames);
    // Rebuilds from the dataset's visible fields; customised columns keep their order and widths.
    void RebuildGridColumns();
    void RestoreDefaults();
    void BeginUpdate() { ++FUpdate; }
    void EndUpdate();

private:
    friend class TDBGridKW;
    friend class TGridColumnSaverKW;
    TDBGridKW& FGrid;
    std::vector<std::unique_ptr<TColumnKW>> FItems;
    QStringList FDesignFields;
    TDBGridColumnsState FState = TDBGridColumnsState::csDefault;
    bool FDesignColumns = false;
    int FUpdate = 0;
};

// The grid's second data link: activation, editing and dataset changes.
class TGridDataLinkKW : public db::DataLink
{
public:
    std::function<void()> OnActiveChanged;
    std::function<void()> OnEditingChanged;
    std::function<void()> OnDataSetChanged;
    std::function<void()> OnScrolled; // the current record moved

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetChanged() override;
    void LayoutChanged() override;
    void DataSetScrolled(int ADistance) override;
};

// What the in-cell field control asks of the grid that hosts it.
class IDBGridEditHostKW
{
public:
    virtual bool CanModifyColumn() const = 0;
    virtual void FieldKeyDown(int AKey, Qt::KeyboardModifiers AShift) = 0;
    virtual bool RemoveGridEditor() = 0;

protected:
    ~IDBGridEditHostKW() = default;
};

class TDBGridKW : public QTableView, public IDBGridEditHostKW
{
public:
    explicit TDBGridKW(QWidget* AParent = nullptr);
    ~TDBGridKW() override;

    // --- Binding
    TDataSourceKW* DataSourceKW() const;
    db::DataSource* DataSource() const;
    // Raises ESchemabankError "Only DataSources of type TDataSourceKW are allowed." for another class.
    void SetDataSource(db::DataSource* AValue);
    db::DataSet* DataSet() const;
    TEntityKW* MetaEntity() const { return FMetaLink.MetaEntity(); }
    TMetaSourceKW* MetaSource() const { return FMetaLink.MetaSource(); }
    TMetaSyncTypeKW MetaSyncState() const { return FMetaSyncState; }

    // --- Options and look
    TOptDBGridKWSet OptionsKW() const { return FOptionsKW; }
    void SetOptionsKW(TOptDBGridKWSet AValue);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TColor ColorReadOnly() const { return FColorReadOnly; }
    void SetColorReadOnly(TColor AValue);
    TColor EffectiveColorReadOnly() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    bool Editing() const { return FEditing; } // dgEditing
    void SetEditing(bool AValue) { FEditing = AValue; }
    TDBPopupItemSetKW DBPopupItems() const { return FDBPopupItems; }
    void SetDBPopupItems(TDBPopupItemSetKW AValue) { FDBPopupItems = AValue; }
    QMenu* UserPopup() const { return FUserPopup; }
    void SetUserPopup(QMenu* AMenu);

    // --- Columns
    TDBGridColumnsKW& Columns() { return FColumns; }
    int Col() const; // the collection index of the current column, -1 when none
    void SetCol(int AIndex);
    TColumnKW* SelectedColumn() const;
    db::Field* SelectedField() const;
    db::Field* ColumnField(const TColumnKW& AColumn) const;
    bool ColumnReadOnly(const TColumnKW& AColumn) const; // the read-only rule
    // Whether the whole grid takes no input (the grid or its dataset read-only).
    bool WhollyReadOnly() const;
    // The caption the meta model gives the column (with unit under ogUnitLblInTitleLine1).
    QString ColumnTitle(const TColumnKW& AColumn) const;
    QString UnitLabel(const TColumnKW& AColumn) const; // after OnDrawUnitLabel
    bool UserLayouted() const { return FUserLayouted; }
    void GridLayoutChanged();
    void SetOptimalColumWidth();
    void SelectAllRows();
    // Ctrl+End: offers every row and makes the last one current.
    void GoToLastRow();

    // --- Row selection (dgMultiSelect: extended selection of whole rows)
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool AValue);
    // The model rows marked selected, ascending.
    QList<int> SelectedRows() const;
    bool IsRowSelected(int ARow) const;
    // Marks every record from the current one to the last (AToEnd) or back to the first.
    void SelectRowsFromCurrent(bool AToEnd);
    bool MultiSelectDelayedClearWithMouseUp() const { return FMultiSelectDelayedClearWithMouseUp; }
    // The end of a drag of the selected rows: a drop keeps the selection, a cancelled drag collapses it.
    void EndRowDrag(bool ACancelled);
    TMultiCellSelectorKW* MultiCellSelector() const { return FMultiCellSelector; }

    // --- Sorting and menus
    void TitleClick(int ACollectionIndex);
    void CustomSort();
    void ShowRecordCount();
    // The tool menu of a title, rebuilt each time (owned by the grid).
    QMenu* ToolPopup();
    void CreateDBPopup();

    // --- In-cell editing
    TCustomEditorBaseKW* GridEditor() const;
    bool InEditorMode() const { return FEditorMode; }
    void ShowGridEditorForField(db::Field* AField);
    bool RemoveGridEditor() override;
    bool CanModifyColumn() const override;
    void FieldKeyDown(int AKey, Qt::KeyboardModifiers AShift) override;
    virtual void ShowFieldEditor(QChar& AKey);
    virtual void ShowMemoEditor();
    virtual void ShowRTFEditor();
    // True when the selected column is edited by the view's own editor (no meta for it).
    bool StandardEditing() const;

    // --- Layout saver
    TCompSaverGridBaseKW* GridSaverObj() const { return FGridSaverObj; }
    void SetGridSaverObj(TCompSaverGridBaseKW* AValue) { FGridSaverObj = AValue; }
    db::DataSetTableModel& Model() const;

    std::function<void()> OnRowChange;
    TShowGridEditorEvent OnShowGridEditor;
    std::function<void()> OnSetOptimalColumnWidth;
    TDataSetSortEventKW OnDataSetSort;
    TDrawUnitLabelEvent OnDrawUnitLabel;
    std::function<void(int ACollectionIndex)> OnTitleClick;
    std::function<void(QKeyEvent&)> OnKeyDown;
    // Fired for a press in the cells (never for one on a title).
    std::function<void(QMouseEvent&)> OnMouseDown;

    QSize sizeHint() const override;

protected:
    virtual void DoRowChange();
    virtual TCustomDBFieldKW* CreateGridField(bool AQBE);

    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void startDrag(Qt::DropActions ASupportedActions) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    class GridModel;
    class Header;
    class Delegate;
    QScopeGuard<std::function<void()>> KeepHorizontalScroll();
    friend class TDBGridColumnsKW;
    friend class Header;
    friend class Delegate;

    // The memo or rich-text dialog over the selected field, captioned with its label.
    template <class TDialog>
    void ShowFieldDialog();

    void DataActiveChanged();
    void DataEditingChanged();
    void DataSetChanged();
    void SyncMeta();
    void ApplyColumnsToView();
    void SetColumnAttributes();
    void RecolorColumns();
    void ConvertToPersistent();
    void SyncCurrentToCursor();
    void UpdateEditTriggers();
    bool FieldHasAssist(const db::Field& AField) const;
    int CollectionIndexOfLogical(int ALogical) const;
    int LogicalOfColumn(const TColumnKW& AColumn) const;
    bool IsSortedColumn(const TColumnKW& AColumn, bool* ADescending = nullptr) const;
    void UserResized(int ALogical, int AOld, int ANew);
    void UserMoved(int ALogical, int AOldVisual, int ANewVisual);
    // Persistent columns keep the meta model's titles while the dataset is closed.
    void RefreshClosedTitles();
    bool ShowsClosedColumns() const;
    bool ModelBehind() const;
    void SelectRowRange(int AFirst, int ALast);
    void CollapseSelectionToCurrent();
    void UpdateMultiCellSelector();

    GridModel* FModel;
    Header* FHeader;
    TGridDataLinkKW FDataLinkKW;
    TEntityMetaLinkXKW FMetaLink;
    TDBGridColumnsKW FColumns{*this};
    TMultiCellSelectorKW* FMultiCellSelector = nullptr; // owned by the grid as its QObject child
    std::unique_ptr<TCustomDBFieldKW> FEditor;
    std::unique_ptr<QMenu> FToolPopup;
    QPointer<QMenu> FUserPopup;
    QPointer<TCompSaverGridBaseKW> FGridSaverObj;
    TOptDBGridKWSet FOptionsKW{TOptDBGridKW::ogOverrideColumnColors, TOptDBGridKW::ogPersistentColumns};
    TDBPopupItemSetKW FDBPopupItems;
    TColor FColor = clWindow;
    TColor FColorReadOnly = clBtnFace;
    TMetaSyncTypeKW FMetaSyncState = TMetaSyncTypeKW::MetaSyncOFF;
    QString FOriginalHint;
    int FEditorCol = -1;
    int FLastCol = -1; // collection index of the column last current
    int FEditorRow = -1;
    bool FEditorMode = false;
    bool FAssistRequest = false;
    bool FShowEditor = false;
    bool FReadOnly = false;
    bool FEditing = true;
    bool FUserLayouted = false;
    bool FApplying = false; // the grid itself sizes or moves header sections
    bool FSyncingCursor = false;
    bool FRemovingEditor = false;
    bool FMultiSelectDelayedClearWithMouseUp = false;
    bool FMousePressHandled = false;
    QPoint FPressPos;
};

// Writes a grid's column layout into a stream and reads it back (format in the header comment).
class TGridColumnSaverKW
{
public:
    TGridColumnSaverKW(TDBGridKW* ADBGrid, int AVersion) : FDBGrid(ADBGrid), FVersion(AVersion) {}

    static constexpr int MaxColumns = 1024;
    static constexpr int MaxNameLength = 254;

    void SaveGridToStream(QIODevice& AStream) const;
    // False, the grid untouched, for another version, a count above MaxColumns or a stream cut short.
    bool LoadGridFromStream(QIODevice& AStream) const;

private:
    TDBGridKW* FDBGrid;
    int FVersion;
};

// A tool button beside a grid whose menu loads, saves and deletes the grid's column layout, and that can
// copy this menu into the grid's own popup.
class TCompSaverGridBaseKW : public QToolButton
{
public:
    explicit TCompSaverGridBaseKW(QWidget* AParent = nullptr);
    ~TCompSaverGridBaseKW() override;

    TDBGridKW* DBGrid() const { return FDBGrid; }
    void SetDBGrid(TDBGridKW* AValue);
    bool AddGridPopup() const { return FAddGridPopup; }
    void SetAddGridPopup(bool AValue) { FAddGridPopup = AValue; }
    TCompSaverStatusKW Status() const { return FStatus; }
    QMenu* LayoutMenu() const { return FMenu.get(); }

    virtual bool HasGridSettings() { return false; }
    virtual void CreateLayoutMenu();
    virtual void LoadGridSettings() = 0;
    virtual void SaveGridSettings() = 0;
    virtual void ResetGridSettings() = 0;

    void AddMenuItemsToDBGridPopup();
    // Enables "Load Grid Layout" and "Delete Grid Layout" when a stored layout exists.
    void EnableMenuItems();

protected:
    void SetStatus(TCompSaverStatusKW AValue);
    void CheckGrid() const; // "No Grid defined for TCompSaverGridKW"

private:
    QPointer<TDBGridKW> FDBGrid;
    std::unique_ptr<QMenu> FMenu;
    std::unique_ptr<QMenu> FGridMenu; // the grid's popup when the grid had none
    bool FAddGridPopup = false;
    TCompSaverStatusKW FStatus = TCompSaverStatusKW::cssDefault;
};

extern const char* const SLoadGridLayout;   // "Load Grid Layout"
extern const char* const SSaveGridLayout;   // "Save Grid Layout"
extern const char* const SDeleteGridLayout; // "Delete Grid Layout"
