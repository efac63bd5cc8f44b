#pragma once
// DataSet: a cursor over rows with fields, states and events, the base of every dataset of the system
// (in-memory tables, queries, entity-object lists). Data-aware controls reach it through a DataSource.
//
// ROW STORE. The dataset does not know how rows are kept. A subclass supplies them through the
// protected row hooks: RowCount/RowAt give the rows by position (a DataRow subclass of the store's own),
// RowId a stable id for bookmarks, IsRowVisible hides deleted or filtered-out rows, CreateRow/CopyRow
// make the working rows, AddRow/UpdateRow/RemoveRow apply a post or a delete, ReadValue/WriteValue move
// one field's value, and OpenRows/CloseRows/InitFieldDefs/FetchMoreRows/RefreshRows frame the life of
// the rows. No row is ever copied except the one being edited. MemDataSet is the ready in-memory store.
//
// WORKING ROWS. While a record is edited, field writes go to a copy of the row (CreateRow + CopyRow);
// Post hands it to UpdateRow, Cancel drops it. A record being inserted is a new row (CreateRow) that
// Post hands to AddRow. SetKey writes into a search row that subclasses read for key searches.
// OnFilterRecord (filter state) and OnCalcFields (calc-fields state) see the row they are asked about.
//
// CURSOR. The cursor is a row position; moves skip invisible rows. RecNo is the 1-based position of the
// current row in the store (hidden rows count), RecordCount the number of rows in the store (hidden rows
// count; a lazy store counts the rows fetched so far). Bof is set by First and by a failed Prior, Eof by
// Last and by a failed Next; a fresh open of an empty dataset sets both. Navigation, RecNo and field reads
// are O(1) apart from skipping hidden rows. Calculated and lookup values are computed when first read
// for a record and kept until the record or its data change.
//
// EVENT ORDER (each Before event may call Abort(): the operation stops and the state stays as it was):
//   Open:    BeforeOpen, [fields, rows], state Browse, AfterOpen, AfterScroll (when not empty)
//   Close:   BeforeClose, [pending edit dropped, rows closed], state Inactive, AfterClose
//   First/Last/Next/Prior/MoveBy/RecNo/GotoBookmark/Locate (which post a pending edit first):
//            BeforeScroll, [move], AfterScroll
//   Append/Insert (after posting a pending edit): BeforeInsert, BeforeScroll, state Insert,
//            OnNewRecord, AfterInsert, AfterScroll. A new record left unmodified is cancelled, not posted,
//            when the cursor moves on (Modified is cleared after OnNewRecord).
//   Edit:    BeforeEdit, state Edit, AfterEdit  (Edit of an empty dataset is Insert)
//   Post:    [controls write pending input], BeforePost, [required fields, store; OnPostError],
//            state Browse, AfterPost
//   Cancel:  BeforeCancel, state Browse, AfterCancel, AfterScroll (after an insert only)
//   Delete:  BeforeDelete, BeforeScroll, [store; OnDeleteError], state Browse, AfterDelete, AfterScroll
//            (Delete while inserting is Cancel)
//   Refresh: BeforeRefresh, [rows re-read, cursor kept by bookmark], AfterRefresh
//   A field write: [conversion, range, OnValidate], value stored, Field::OnChange, data links.
//   (WriteFieldValue without conversion skips the bracket: for per-field state a store keeps beside the
//   value, e.g. the query-by-example operator of the meta-aware in-memory datasets.)
// Data sources hear of a state change when it happens (between the Before and After events), and of a
// data set change after the state change. DisableControls stops all notifications to data sources (not
// the dataset's own events); the last EnableControls sends one state update and, when open, one data set
// change, or a layout change when meanwhile the dataset closed (its fields may have been made anew) or a
// field's layout changed: a field link then looks its field up again instead of keeping a freed one.
//
// ERRORS. OnPostError/OnDeleteError/OnEditError may answer Fail (raise, the default), Abort (raise
// EAbort) or Retry (run the operation again).
#include "Abort.h"
#include "db/Field.h"

#include <QFlags>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSource;
class DataSetTableModel;

enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };

// A row of a store. Stores derive their own row class; the dataset only holds pointers and the working
// rows it asked the store to create.
class DataRow
{
public:
    virtual ~DataRow() = default;
};

// A record's identity that survives re-sorting and filtering; 0 is no bookmark.
struct Bookmark
{
    quint64 Id = 0;
    bool IsNull() const { return Id == 0; }
    bool operator==(const Bookmark&) const = default;
};

enum class DataAction { Fail, Abort, Retry };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// What data sources are told (see DataSource for what each becomes for a data link).
enum class DataEvent { FieldChange, RecordChange, DataSetChange, DataSetScroll, LayoutChange, UpdateRecord, UpdateState };

// The dataset's own events, in the form subclasses see them (DoEvent).
enum class DataSetEvent {
    BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
    BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll,
    BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields
};

class DataSet
{
public:
    using Event = std::function<void(DataSet&)>;
    using ErrorEvent = std::function<void(DataSet&, const std::exception&, DataAction&)>;
    using FilterEvent = std::function<void(DataSet&, bool& accept)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

    // --- Opening and closing
    bool Active() const { return FState != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    void Open();
    void Close();
    DataSetState State() const { return FState; }

    // --- Fields. Persistent fields are added while closed and kept; without any, the dataset creates
    // one default field per field definition at open and destroys them at close.
    FieldDefList& FieldDefs() { return FFieldDefs; }
    const FieldDefList& FieldDefs() const { return FFieldDefs; }
    const FieldList& Fields() const { return FFields; }
    Field* FindField(const QString& name) const { return FFields.FindField(name); }
    Field& FieldByName(const QString& name) const { return FFields.FieldByName(name); }
    Field& AddField(std::unique_ptr<Field> field);
    void RemoveField(Field& field);
    bool DefaultFields() const { return FDefaultFields; }

    // --- Navigation
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance); // the number of records actually moved, with sign
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    int RecNo() const;
    void SetRecNo(int recNo);
    virtual int RecordCount() const;
    bool IsEmpty() const;

    // --- Editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts (or, when unmodified, cancels) a pending edit; ends set-key state
    void UpdateRecord();    // asks the bound controls to write their pending input into the fields
    void AppendRecord(const QVariantList& values); // Append, data fields in field order, Post
    bool Modified() const { return FModified; }
    virtual bool CanModify() const { return true; }
    void SetKey(); // set-key state: field writes go into the search row

    // --- Bookmarks
    Bookmark GetBookmark() const;
    bool GotoBookmark(const Bookmark& bookmark); // false, cursor unchanged, when the row is gone
    bool BookmarkValid(const Bookmark& bookmark) const;
    int CompareBookmarks(const Bookmark& a, const Bookmark& b) const; // 0 when either is null

    // --- Searching. keyFields are names separated by ";"; keyValues one value or a QVariantList.
    bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = {});
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // --- Refreshing
    void Refresh(); // re-reads the rows (RefreshRows) and returns to the same record
    void Resync();  // after the store changed its rows behind the dataset's back

    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool filtered);
    bool AutoCalcFields = true; // recompute calculated fields after each field write while editing

    // --- Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    // Controls are disabled and since then the dataset closed, opened or changed a field's layout: what a
    // control took from it before (its fields above all) may be gone until the controls are enabled.
    bool LayoutChangedWhileDisabled() const;

    // --- Events
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
        BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll,
        BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
    ErrorEvent OnPostError, OnDeleteError, OnEditError;
    FilterEvent OnFilterRecord;

    // Field access: data fields read and write the active row through ReadValue/WriteValue, calculated
    // and lookup fields the record's computed values. Meta-aware subclasses wrap these.
    virtual QVariant GetFieldValue(const Field& field);
    virtual void SetFieldValue(Field& field, const QVariant& value);

protected:
    // The write path of SetFieldValue: state and read-only checks, then, with convert, conversion and
    // validation; the value stored (WriteValue), the record marked modified, the change announced.
    void WriteFieldValue(Field& field, const QVariant& value, bool convert);

    // --- Row hooks (see the header comment)
    virtual int RowCount() const = 0;
    virtual DataRow* RowAt(int pos) const = 0;
    virtual quint64 RowId(const DataRow& row) const = 0; // never 0
    virtual bool IsRowVisible(int pos) const;
    virtual bool HasHiddenRows() const; // may IsRowVisible answer false? (true while Filtered)
    virtual std::unique_ptr<DataRow> CreateRow() = 0;
    virtual void CopyRow(const DataRow& source, DataRow& dest) = 0;
    // Takes a posted new row (moving it out of `row` once nothing can fail any more, so a failed post
    // keeps the input); beforePos is where the user inserted it (RowCount() for Append).
    // Answers the position where it landed.
    virtual int AddRow(std::unique_ptr<DataRow>&& row, int beforePos) = 0;
    virtual void UpdateRow(int pos, const DataRow& edited) { CopyRow(edited, *RowAt(pos)); }
    virtual void RemoveRow(int pos) = 0; // remove it, or hide it
    virtual QVariant ReadValue(const DataRow& row, const Field& field) const = 0;
    virtual void WriteValue(DataRow& row, const Field& field, const QVariant& value) = 0;
    virtual void InitFieldDefs() {} // fill FieldDefs() at open (they may be given beforehand instead)
    virtual void OpenRows() {}      // after the fields are bound
    virtual void CloseRows() {}
    virtual void RefreshRows() {}
    virtual bool FetchMoreRows() { return false; }       // lazy stores: append more rows, true if any
    virtual bool AllRowsFetched() const { return true; }
    virtual int FindRowById(quint64 id) const;           // -1 when gone; linear unless overridden
    virtual std::unique_ptr<Field> CreateField(const FieldDef& def);
    virtual void DoEvent(DataSetEvent event);            // calls the event's handler

    // --- For subclasses
    int CurrentPos() const { return FCursor; }
    DataRow* ActiveRow() const;  // the row the fields read and write now, including working rows
    DataRow* CurrentRow() const; // the store's row at the cursor, nullptr when none
    DataRow* SearchRow() const { return FSearchRow.get(); }
    // Store position of the record the fields see now: the row a grid reads, else the cursor's row;
    // -1 for a new record being inserted, in set-key state and in temporary states.
    int ActiveRowPos() const;
    bool IsVisible(int pos);             // the store's visibility and the filter
    int FindVisible(int from, int step); // fetches more rows going forward; -1 when none
    void SetState(DataSetState state);
    void NotifyDataSources(DataEvent event, Field* field = nullptr, int info = 0);
    void CheckActive() const;
    void CheckInactive() const;
    [[noreturn]] void Error(const QString& message) const;

    // Enters a temporary state whose active row is `row` (filter and calc-fields work).
    class StateScope
    {
    public:
        StateScope(DataSet& dataSet, DataSetState state, DataRow* row);
        ~StateScope();
        StateScope(const StateScope&) = delete;
        StateScope& operator=(const StateScope&) = delete;

    private:
        DataSet& FDataSet;
        DataSetState FOldState;
        DataRow* FOldRow;
    };

private:
    friend class DataSource;
    friend class DataSetTableModel;
    friend class Field;

    // Reads fields of another row without moving the cursor (grids); the pending insert row is kPendingRow.
    class RowPeek
    {
    public:
        RowPeek(DataSet& dataSet, int pos) : FDataSet(dataSet), FOld(dataSet.FPeekPos) { dataSet.FPeekPos = pos; }
        ~RowPeek() { FDataSet.FPeekPos = FOld; }
        RowPeek(const RowPeek&) = delete;
        RowPeek& operator=(const RowPeek&) = delete;

    private:
        DataSet& FDataSet;
        int FOld;
    };
    static constexpr int kNoPeek = -1;
    static constexpr int kPendingRow = -2;

    void MoveTo(int pos, bool bof, bool eof);
    void SettleNear(int pos); // the first visible row from pos on, else the last before it
    void BeginInsert(bool append);
    void EndSetKey();
    void DropWorkingRows();
    void EnsureCalcValues(DataRow* row);
    void CheckCanModify() const;
    void CheckRequiredFields() const;
    void DataEventField(Field& field);
    template <class Op> void CheckOperation(Op op, const ErrorEvent& handler);
    bool RowMatches(int pos, const std::vector<Field*>& fields, const QVariantList& values, LocateOptions options);
    std::vector<Field*> FieldsOf(const QString& names);
    void AddDataSource(DataSource* source);
    void RemoveDataSource(DataSource* source);
    void DestroyDefaultFields();

    QString FName;
    DataSetState FState = DataSetState::Inactive;
    FieldDefList FFieldDefs;
    FieldList FFields;
    bool FDefaultFields = false;
    int FCalcCount = 0;

    int FCursor = -1;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FFiltered = false;
    int FInsertPos = -1;     // where the pending new row was inserted
    int FCursorBeforeInsert = -1;
    int FPeekPos = kNoPeek;

    std::unique_ptr<DataRow> FEditRow;
    std::unique_ptr<DataRow> FNewRow;
    std::unique_ptr<DataRow> FSearchRow;
    DataRow* FStateRow = nullptr; // the row of a temporary filter or calc-fields state

    // Calculated and lookup values of the record last asked for.
    QVariantList FCalcValues;
    const DataRow* FCalcRow = nullptr;
    quint64 FCalcStamp = 0;
    quint64 FGeneration = 1; // changes whenever row data change

    int FDisableCount = 0;
    DataSetState FDisableState = DataSetState::Inactive; // the state when the controls were disabled
    DataEvent FEnableEvent = DataEvent::DataSetChange;   // what the sources hear when they are enabled
    std::vector<DataSource*> FDataSources;
};

// Keeps the controls of a dataset disabled for a scope.
class DisableControlsGuard
{
public:
    explicit DisableControlsGuard(DataSet& dataSet);
    ~DisableControlsGuard() noexcept(false);
    DisableControlsGuard(const DisableControlsGuard&) = delete;
    DisableControlsGuard& operator=(const DisableControlsGuard&) = delete;

private:
    DataSet& FDataSet;
    int FUncaught;
};

// Visits the rows of a dataset with its controls disabled and returns to the row that was current, so a
// command that walks a list leaves the user's row (and the grid's highlighted row) where it was.
class RowVisitGuard
{
public:
    explicit RowVisitGuard(DataSet& dataSet);
    ~RowVisitGuard() noexcept(false);
    RowVisitGuard(const RowVisitGuard&) = delete;
    RowVisitGuard& operator=(const RowVisitGuard&) = delete;

private:
    DisableControlsGuard FControls;
    DataSet& FDataSet;
    Bookmark FMark;
    int FUncaught;
};

} // namespace db

Q_DECLARE_OPERATORS_FOR_FLAGS(db::LocateOptions)
