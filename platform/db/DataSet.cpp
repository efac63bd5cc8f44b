/*
 * Turns the row hooks of a subclass into a cursor with states, events and editing. Field reads and
 * writes find their row through ActiveRow, which goes by FState, the row of a StateScope and
 * FPeekPos, so filters, calculations, searches and grids can look at another row while FCursor
 * stays put. Navigation first settles pending work through CheckBrowseMode, then raises the Before
 * event, changes the cursor, tells the data sources and raises the After event. Post and Delete
 * run their store hook inside CheckOperation and leave the edit state once it has succeeded.
 * FGeneration ties the cached calculated values to the row data: a step that changes what they
 * depend on increments it, and EnsureCalcValues computes again on a mismatch.
 */
#include "db/DataSet.h"

#include "db/DataSource.h"

#include <algorithm>

namespace db {

namespace {

// SetKey is left out on purpose: writes into the search row skip the read-only check and
// validation and do not mark the record modified.
bool IsEditing(DataSetState s) { return s == DataSetState::Edit || s == DataSetState::Insert; }

} // namespace

DataSet::DataSet() { FFields.FDataSet = this; }

DataSet::~DataSet()
{
    // Subclasses own the rows and are gone by now: no hook may run, so the sources just see the end.
    FState = DataSetState::Inactive;
    // From here ControlsDisabled and LayoutChangedWhileDisabled answer false to a source that asks
    // while it lets go.
    FDisableCount = 0;
    // A copy, because RemoveDataSource erases from FDataSources and would invalidate the iterators
    // of a loop over the member itself.
    const auto sources = FDataSources;
    for (DataSource* source : sources)
        source->SetDataSet(nullptr);
}

// --- Opening and closing

void DataSet::Open()
{
    if (Active())
        return;
    // Outside the try block: an Abort here leaves the dataset closed with nothing to undo.
    DoEvent(DataSetEvent::BeforeOpen);
    try {
        InitFieldDefs();
        if (FFields.Count() == 0) {
            // Set before the loop, so that a CreateField that throws halfway still has its earlier
            // fields removed by DestroyDefaultFields in the catch block.
            FDefaultFields = true;
            for (int i = 0; i < FFieldDefs.Count(); ++i)
                FFields.Add(CreateField(FFieldDefs[i]));
        }
        // Binds each field to its source. Data fields get the 1-based number of their definition,
        // found by name; the others get the next slot in FCalcValues. With fields data,
        // calculated, data, lookup the two computed ones get slots 0 and 1, and FCalcCount ends at
        // 2.
        FCalcCount = 0;
        for (int i = 0; i < FFields.Count(); ++i) {
            Field& f = FFields[i];
            f.FFieldNo = 0;
            f.FCalcIndex = -1;
            if (f.Kind() == FieldKind::Data) {
                const int def = FFieldDefs.IndexOf(f.FieldName());
                if (def < 0)
                    Error(QStringLiteral("Field '%1' not found").arg(f.FieldName()));
                f.FFieldNo = def + 1;
            } else {
                f.FCalcIndex = FCalcCount++;
            }
        }
        // Rows of the new opening may lie at addresses used before, so the cache of calculated
        // values is dropped along with its generation.
        FCalcRow = nullptr;
        ++FGeneration;
        OpenRows();
        FState = DataSetState::Browse; // quietly: the sources hear of it once positioned
        FCursor = FindVisible(0, 1);
    } catch (...) {
        // Undoes a partial open. The state goes first, so CloseRows already runs on an inactive
        // dataset; persistent fields survive, since only default ones are destroyed.
        FState = DataSetState::Inactive;
        FCursor = -1;
        CloseRows();
        DestroyDefaultFields();
        throw;
    }
    // A fresh open stands at the beginning even when it has rows; Eof joins in only when no row is
    // visible.
    FBof = true;
    FEof = FCursor < 0;
    FModified = false;
    NotifyDataSources(DataEvent::UpdateState);
    DoEvent(DataSetEvent::AfterOpen);
    if (!IsEmpty())
        DoEvent(DataSetEvent::AfterScroll);
}

void DataSet::Close()
{
    if (!Active())
        return;
    // Raised while everything is still in place, so a handler that aborts keeps the dataset open
    // with its pending edit.
    DoEvent(DataSetEvent::BeforeClose);
    DropWorkingRows();
    FSearchRow.reset();
    CloseRows();
    FCursor = -1;
    FBof = FEof = true;
    FCalcRow = nullptr;
    ++FGeneration;
    SetState(DataSetState::Inactive);
    // After the state change: a source that reacts to the closing still finds the field objects
    // alive.
    DestroyDefaultFields();
    DoEvent(DataSetEvent::AfterClose);
}

void DataSet::DestroyDefaultFields()
{
    if (!FDefaultFields)
        return;
    FFields.Clear();
    FDefaultFields = false;
}

Field& DataSet::AddField(std::unique_ptr<Field> field)
{
    // Field numbers and calculated slots are handed out by Open, so a field added to an open
    // dataset would be left unbound.
    CheckInactive();
    return FFields.Add(std::move(field));
}

void DataSet::RemoveField(Field& field)
{
    CheckInactive();
    const int i = FFields.IndexOf(&field);
    if (i >= 0)
        FFields.FItems.erase(FFields.FItems.begin() + i);
}

std::unique_ptr<Field> DataSet::CreateField(const FieldDef& def)
{
    auto field = std::make_unique<Field>(def.Name, def.DataType, def.Size);
    field->SetRequired(def.Required);
    return field;
}

// --- Rows and cursor

bool DataSet::IsRowVisible(int) const { return true; }

// A filter switched on without a handler hides nothing, the same shortcut IsVisible takes.
bool DataSet::HasHiddenRows() const { return FFiltered && OnFilterRecord; }

// Checks the range first, then the store's own visibility, then the filter handler, so -1 or a
// position past the end is simply not visible. The handler reads the row through the Filter state,
// which the scope restores also when it throws; a row is accepted unless the handler clears the
// flag.
bool DataSet::IsVisible(int pos)
{
    if (pos < 0 || pos >= RowCount() || !IsRowVisible(pos))
        return false;
    if (!FFiltered || !OnFilterRecord)
        return true;
    bool accept = true;
    StateScope scope(*this, DataSetState::Filter, RowAt(pos));
    OnFilterRecord(*this, accept);
    return accept;
}

// Tests rows one by one from `from` on, that row included; only the sign of step counts. With rows
// 0 to 4 and rows 1 and 2 hidden, (1, 1) answers 3 and (2, -1) answers 0. Going backward, a start
// past the end is clamped to the last row and a negative one finds nothing.
int DataSet::FindVisible(int from, int step)
{
    if (step > 0) {
        for (int pos = std::max(from, 0);; ++pos) {
            // A loop, since the start may lie several fetches ahead. The row count is compared as
            // well, so a store that reports success without adding rows cannot keep it running
            // forever.
            while (pos >= RowCount()) {
                const int before = RowCount();
                if (!FetchMoreRows() || RowCount() == before)
                    return -1;
            }
            if (IsVisible(pos))
                return pos;
        }
    }
    for (int pos = std::min(from, RowCount() - 1); pos >= 0; --pos)
        if (IsVisible(pos))
            return pos;
    return -1;
}

int DataSet::FindRowById(quint64 id) const
{
    for (int pos = 0, n = RowCount(); pos < n; ++pos)
        if (RowId(*RowAt(pos)) == id)
            return pos;
    return -1;
}

DataRow* DataSet::CurrentRow() const
{
    // This is the stored row even while a working copy is being edited; fields go through
    // ActiveRow instead.
    return FCursor >= 0 && FCursor < RowCount() ? RowAt(FCursor) : nullptr;
}

// Picks the row that field reads and writes use. A peek at the record being edited still gets the
// working copy, so its unsaved input shows; a peek elsewhere gets the stored row. Editing at
// cursor 3, a peek at 3 gives FEditRow and a peek at 5 gives RowAt(5). During an insert the new
// row answers to no peek or to kPendingRow.
DataRow* DataSet::ActiveRow() const
{
    switch (FState) {
    case DataSetState::Inactive:
        return nullptr;
    case DataSetState::Filter:
    case DataSetState::CalcFields:
        // The state row wins over FPeekPos, so a filter or calculation that runs in the middle of
        // a peek sees the row it was started for.
        return FStateRow;
    case DataSetState::SetKey:
        if (FPeekPos == kNoPeek || FPeekPos == FCursor)
            return FSearchRow.get();
        break;
    case DataSetState::Edit:
        if (FPeekPos == kNoPeek || FPeekPos == FCursor)
            return FEditRow.get();
        break;
    case DataSetState::Insert:
        if (FPeekPos == kNoPeek || FPeekPos == kPendingRow)
            return FNewRow.get();
        break;
    case DataSetState::Browse:
        break;
    }
    const int pos = FPeekPos == kNoPeek ? FCursor : FPeekPos;
    // kPendingRow outside the Insert state ends here as a negative position and gives no row.
    return pos >= 0 && pos < RowCount() ? RowAt(pos) : nullptr;
}

int DataSet::ActiveRowPos() const
{
    if (FState != DataSetState::Browse && FState != DataSetState::Edit && FState != DataSetState::Insert)
        return -1;
    const int pos = FPeekPos != kNoPeek ? FPeekPos : FState == DataSetState::Insert ? -1 : FCursor;
    return pos >= 0 && pos < RowCount() ? pos : -1;
}

// Expects the rows to have changed already. After row 1 of three is removed, the former row 2 sits
// at 1 and becomes current; after the last one is removed, the search turns back to the row before
// it. With nothing visible the cursor is -1 and both end flags are set.
void DataSet::SettleNear(int pos)
{
    int found = FindVisible(pos, 1);
    if (found < 0)
        found = FindVisible(pos - 1, -1);
    FCursor = found;
    FBof = FEof = found < 0;
}

void DataSet::First()
{
    // Comes before the search because posting a pending edit may add a row or change which rows
    // the filter accepts.
    CheckBrowseMode();
    DoEvent(DataSetEvent::BeforeScroll);
    const int pos = FindVisible(0, 1);
    MoveTo(pos, true, pos < 0);
    DoEvent(DataSetEvent::AfterScroll);
}

void DataSet::Last()
{
    CheckBrowseMode();
    DoEvent(DataSetEvent::BeforeScroll);
    // The last row is known only once a lazy store has delivered everything; the loop ends when a
    // fetch adds nothing.
    for (int before = RowCount(); FetchMoreRows() && RowCount() > before; before = RowCount()) {
    }
    const int pos = FindVisible(RowCount() - 1, -1);
    MoveTo(pos, pos < 0, true);
    DoEvent(DataSetEvent::AfterScroll);
}

void DataSet::MoveTo(int pos, bool bof, bool eof)
{
    FCursor = pos;
    FBof = bof;
    FEof = eof;
    // A full change rather than a scroll, as these callers jump and pass on no distance.
    NotifyDataSources(DataEvent::DataSetChange);
}

// Steps over visible rows one at a time and stops at the last one it can reach. From the last but
// one visible row, MoveBy(3) moves one row, sets Eof and returns 1. Moving in one direction clears
// the flag of the opposite end, even when no step succeeds.
int DataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    DoEvent(DataSetEvent::BeforeScroll);
    int moved = 0;
    if (distance > 0) {
        FBof = false;
        for (; distance > 0; --distance, ++moved) {
            const int next = FindVisible(FCursor + 1, 1);
            if (next < 0) {
                FEof = true;
                break;
            }
            FCursor = next;
        }
    } else if (distance < 0) {
        FEof = false;
        for (; distance < 0; ++distance, --moved) {
            const int prior = FCursor < 0 ? -1 : FindVisible(FCursor - 1, -1);
            if (prior < 0) {
                FBof = true;
                break;
            }
            FCursor = prior;
        }
    }
    // AfterScroll follows even when nothing moved; the sources are told only of a real move, with
    // its signed number of records.
    if (moved != 0)
        NotifyDataSources(DataEvent::DataSetScroll, nullptr, moved);
    DoEvent(DataSetEvent::AfterScroll);
    return moved;
}

int DataSet::RecNo() const
{
    if (!Active() || FState == DataSetState::Insert)
        return 0;
    return FCursor >= 0 ? FCursor + 1 : 0;
}

void DataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    const int pos = recNo - 1;
    // Fetches just until the wanted position exists or the store has no more.
    for (int before = RowCount(); pos >= RowCount() && FetchMoreRows() && RowCount() > before; before = RowCount()) {
    }
    // A target out of range, hidden or already current ends quietly without scroll events, though
    // a pending edit has been settled by then.
    if (pos == FCursor || !IsVisible(pos))
        return;
    DoEvent(DataSetEvent::BeforeScroll);
    const int distance = pos - FCursor;
    FCursor = pos;
    FBof = FEof = false;
    NotifyDataSources(DataEvent::DataSetScroll, nullptr, distance);
    DoEvent(DataSetEvent::AfterScroll);
}

int DataSet::RecordCount() const { return Active() ? RowCount() : 0; }

// A pending new record counts as content, and a row at the cursor settles the question cheaply.
// Otherwise the rows are searched, which may fetch more and run the filter handler; hence the
// const_cast.
bool DataSet::IsEmpty() const
{
    if (!Active())
        return true;
    if (FState == DataSetState::Insert || CurrentRow())
        return false;
    return const_cast<DataSet*>(this)->FindVisible(0, 1) < 0;
}

// --- Field values

QVariant DataSet::GetFieldValue(const Field& field)
{
    if (field.Kind() != FieldKind::Data) {
        // A computed field that Open has not bound has no slot and reads as null.
        if (field.FCalcIndex < 0 || field.FCalcIndex >= FCalcCount)
            return QVariant();
        // While the values are being computed, reads take what is there so far; calling
        // EnsureCalcValues again from here would recurse.
        if (FState != DataSetState::CalcFields) {
            DataRow* row = ActiveRow();
            if (!row)
                return QVariant();
            EnsureCalcValues(row);
        }
        return FCalcValues.value(field.FCalcIndex);
    }
    const DataRow* row = ActiveRow();
    return row ? ReadValue(*row, field) : QVariant();
}

// Keeps the values of one record, recognised by row address and generation together. Reading
// calculated fields of two rows in turn therefore computes them anew at each switch.
void DataSet::EnsureCalcValues(DataRow* row)
{
    if (FCalcRow == row && FCalcStamp == FGeneration)
        return;
    FCalcValues = QVariantList(FCalcCount);
    FCalcRow = row;
    // Stamped before the work starts, so a change of generation while the handlers run makes the
    // next read compute again.
    FCalcStamp = FGeneration;
    try {
        StateScope scope(*this, DataSetState::CalcFields, row);
        // Lookup fields come first, in field order, so OnCalcFields can use their results. A key
        // field that OnCalcFields fills is still null at this point. A lookup whose dataset is
        // missing or closed stays null.
        for (int i = 0; i < FFields.Count(); ++i) {
            Field& f = FFields[i];
            if (f.Kind() != FieldKind::Lookup || !f.LookupDataSet || !f.LookupDataSet->Active())
                continue;
            QVariantList keys;
            for (Field* k : FieldsOf(f.KeyFields))
                keys << k->Value();
            // Lookup takes the bare value for one key field and a list for several.
            FCalcValues[f.FCalcIndex] = f.LookupDataSet->Lookup(
                f.LookupKeyFields, keys.size() == 1 ? keys.first() : QVariant(keys), f.LookupResultField);
        }
        DoEvent(DataSetEvent::OnCalcFields);
    } catch (...) {
        // Forgets the row, so that half-computed values are not served from the cache later.
        FCalcRow = nullptr;
        throw;
    }
}

void DataSet::SetFieldValue(Field& field, const QVariant& value) { WriteFieldValue(field, value, true); }

void DataSet::WriteFieldValue(Field& field, const QVariant& value, bool convert)
{
    if (field.Kind() != FieldKind::Data) {
        // Computed fields accept values only from within OnCalcFields; these go straight to the
        // cache, without validation or notification.
        if (FState != DataSetState::CalcFields || field.FCalcIndex < 0)
            Error(QStringLiteral("Field '%1' cannot be modified").arg(field.DisplayLabel()));
        FCalcValues[field.FCalcIndex] = field.ConvertValue(value);
        return;
    }
    const bool editing = IsEditing(FState);
    if (!editing && FState != DataSetState::SetKey && FState != DataSetState::Filter)
        Error(QStringLiteral("Dataset not in edit or insert mode"));
    // Checked only while editing, so a search key can still be entered for a read-only field.
    if (editing && field.ReadOnly())
        Error(QStringLiteral("Field '%1' cannot be modified").arg(field.DisplayLabel()));
    // Conversion and validation come before the row is touched: a rejected value leaves the record
    // as it was.
    QVariant v = convert ? field.ConvertValue(value) : value;
    if (editing && convert)
        field.Validate(v);
    DataRow* row = ActiveRow();
    if (!row)
        Error(QStringLiteral("No current record"));
    WriteValue(*row, field, v);
    if (editing) {
        FModified = true;
        // Makes calculated values stale at once. With AutoCalcFields off they keep their old
        // results until Post or Cancel drops the working rows.
        if (AutoCalcFields)
            ++FGeneration;
    }
    // Filter handlers run in the middle of a row scan, so their writes are not announced.
    if (FState != DataSetState::Filter)
        DataEventField(field);
}

void DataSet::DataEventField(Field& field)
{
    if (field.OnChange)
        field.OnChange(field);
    NotifyDataSources(DataEvent::FieldChange, &field);
}

// --- Editing

template <class Op> void DataSet::CheckOperation(Op op, const ErrorEvent& handler)
{
    // Runs op until it succeeds or the error is raised. Since Retry repeats op from its start, op
    // must leave things repeatable when it throws. EAbort bypasses the handler, and a handler that
    // does not set the action gets Fail, so merely reporting an error does not swallow it.
    for (;;) {
        try {
            op();
            return;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (!handler)
                throw;
            DataAction action = DataAction::Fail;
            handler(*this, e, action);
            if (action == DataAction::Fail)
                throw;
            if (action == DataAction::Abort)
                Abort();
        }
    }
}

void DataSet::CheckCanModify() const
{
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset"));
}

void DataSet::Append() { BeginInsert(true); }

void DataSet::Insert() { BeginInsert(false); }

void DataSet::BeginInsert(bool append)
{
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(DataSetEvent::BeforeInsert);
    DoEvent(DataSetEvent::BeforeScroll);
    // The cursor itself stays where it was, so Cancel can return to it. With the cursor at 2 of 5
    // rows, Insert gives position 2 and Append gives 5.
    FInsertPos = append || FCursor < 0 ? RowCount() : FCursor;
    FCursorBeforeInsert = FCursor;
    FNewRow = CreateRow();
    FModified = false;
    ++FGeneration;
    SetState(DataSetState::Insert);
    try {
        DoEvent(DataSetEvent::OnNewRecord);
    } catch (...) {
        // A failing OnNewRecord withdraws the new row, and the sources are told to show the old
        // record again.
        FNewRow.reset();
        SetState(DataSetState::Browse);
        NotifyDataSources(DataEvent::DataSetChange);
        throw;
    }
    FModified = false;
    NotifyDataSources(DataEvent::DataSetChange);
    DoEvent(DataSetEvent::AfterInsert);
    DoEvent(DataSetEvent::AfterScroll);
}

void DataSet::Edit()
{
    if (IsEditing(FState))
        return;
    CheckActive();
    // Comes before the modify check here because Insert makes that check itself.
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    if (!CurrentRow())
        Error(QStringLiteral("No current record"));
    DoEvent(DataSetEvent::BeforeEdit);
    CheckOperation(
        [this] {
            // Built in a local first, so a failed copy leaves no half-filled FEditRow and a retry
            // starts afresh.
            auto copy = CreateRow();
            CopyRow(*CurrentRow(), *copy);
            FEditRow = std::move(copy);
        },
        OnEditError);
    FModified = false;
    SetState(DataSetState::Edit);
    NotifyDataSources(DataEvent::RecordChange);
    DoEvent(DataSetEvent::AfterEdit);
}

void DataSet::CheckRequiredFields() const
{
    for (int i = 0; i < FFields.Count(); ++i) {
        const Field& f = FFields[i];
        // Read-only fields are exempt, since WriteFieldValue would refuse to let the user fill
        // them.
        if (f.Kind() == FieldKind::Data && f.Required() && !f.ReadOnly() && f.IsNull())
            Error(QStringLiteral("Field '%1' must have a value").arg(f.DisplayLabel()));
    }
}

void DataSet::Post()
{
    CheckActive();
    if (FState == DataSetState::SetKey) {
        EndSetKey(); // the key stays in the search row for the subclass's search
        return;
    }
    if (!IsEditing(FState))
        return;
    // Controls hand over their input first, so BeforePost and the required-field check see it.
    UpdateRecord();
    DoEvent(DataSetEvent::BeforePost);
    // The state remains Edit or Insert until this succeeds, so after an error the working row is
    // still there to be corrected and posted again.
    CheckOperation(
        [this] {
            CheckRequiredFields();
            if (FState == DataSetState::Insert) {
                // The store decides where the row lands, for instance by sort order, and the
                // cursor follows it.
                FCursor = AddRow(std::move(FNewRow), FInsertPos);
            } else {
                if (!FEditRow || !CurrentRow())
                    Error(QStringLiteral("No current record"));
                UpdateRow(FCursor, *FEditRow);
            }
        },
        OnPostError);
    // No event or notification runs between this and the change of FState, so no handler meets an
    // editing state without its working row.
    DropWorkingRows();
    FBof = FEof = false;
    SetState(DataSetState::Browse);
    NotifyDataSources(DataEvent::DataSetChange);
    DoEvent(DataSetEvent::AfterPost);
}

void DataSet::EndSetKey()
{
    SetState(DataSetState::Browse);
    NotifyDataSources(DataEvent::DataSetChange);
}

void DataSet::Cancel()
{
    if (FState == DataSetState::SetKey) {
        EndSetKey(); // the key stays in the search row for the subclass's search
        return;
    }
    if (!IsEditing(FState))
        return;
    const bool wasInserting = FState == DataSetState::Insert;
    DoEvent(DataSetEvent::BeforeCancel);
    DropWorkingRows();
    // An insert that began without a current row has none to return to, so the first visible row
    // is looked up.
    if (wasInserting && !CurrentRow()) {
        FCursor = FindVisible(0, 1);
        FBof = true;
        FEof = FCursor < 0;
    }
    SetState(DataSetState::Browse);
    NotifyDataSources(DataEvent::DataSetChange);
    DoEvent(DataSetEvent::AfterCancel);
    if (wasInserting)
        DoEvent(DataSetEvent::AfterScroll);
}

void DataSet::DropWorkingRows()
{
    FEditRow.reset();
    FNewRow.reset();
    FModified = false;
    // A later working row may be allocated at a freed one's address; the new generation keeps
    // EnsureCalcValues from taking it for the old one.
    ++FGeneration;
}

// Does not go through CheckBrowseMode: a pending edit of the record is discarded with it rather
// than posted first.
void DataSet::Delete()
{
    CheckActive();
    if (FState == DataSetState::Insert || FState == DataSetState::SetKey) {
        Cancel();
        return;
    }
    if (IsEmpty())
        Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    if (!CurrentRow())
        Error(QStringLiteral("No current record"));
    DoEvent(DataSetEvent::BeforeDelete);
    DoEvent(DataSetEvent::BeforeScroll);
    // Fixed before the operation, so a retry aims at the same position and SettleNear starts from
    // it.
    const int pos = FCursor;
    CheckOperation([this, pos] { RemoveRow(pos); }, OnDeleteError);
    DropWorkingRows();
    SettleNear(pos);
    SetState(DataSetState::Browse);
    NotifyDataSources(DataEvent::DataSetChange);
    DoEvent(DataSetEvent::AfterDelete);
    DoEvent(DataSetEvent::AfterScroll);
}

void DataSet::CheckBrowseMode()
{
    CheckActive();
    if (IsEditing(FState)) {
        // Must precede the test, because input still held by a control sets FModified only when it
        // is written to its field. A Post that fails raises from here and stops the calling
        // operation before it moves.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    } else if (FState == DataSetState::SetKey) {
        Post();
    }
}

void DataSet::UpdateRecord()
{
    if (!IsEditing(FState) && FState != DataSetState::SetKey)
        Error(QStringLiteral("Dataset not in edit or insert mode"));
    NotifyDataSources(DataEvent::UpdateRecord);
}

void DataSet::AppendRecord(const QVariantList& values)
{
    Append();
    try {
        // Values are matched to data fields only: with fields data, calculated, data, the values 1
        // and 2 go to the first and third. Surplus values are ignored, and fields without one keep
        // what the new record holds.
        for (int i = 0, v = 0; i < FFields.Count() && v < values.size(); ++i)
            if (FFields[i].Kind() == FieldKind::Data)
                FFields[i].SetValue(values[v++]);
        Post();
    } catch (...) {
        // Does nothing when the error came after the record was stored, as the state is then
        // Browse again.
        Cancel();
        throw;
    }
}

void DataSet::SetKey()
{
    CheckBrowseMode();
    // Each call starts with an empty key; the row then outlives the state until the next SetKey or
    // Close.
    FSearchRow = CreateRow();
    SetState(DataSetState::SetKey);
    NotifyDataSources(DataEvent::DataSetChange);
}

// --- Bookmarks

Bookmark DataSet::GetBookmark() const
{
    // A new record has no place in the store yet and so no bookmark.
    const DataRow* row = FState == DataSetState::Insert ? nullptr : CurrentRow();
    return row ? Bookmark{RowId(*row)} : Bookmark{};
}

bool DataSet::GotoBookmark(const Bookmark& bookmark)
{
    CheckBrowseMode();
    const int pos = bookmark.IsNull() ? -1 : FindRowById(bookmark.Id);
    if (pos < 0)
        return false;
    DoEvent(DataSetEvent::BeforeScroll);
    MoveTo(pos, false, false);
    DoEvent(DataSetEvent::AfterScroll);
    return true;
}

bool DataSet::BookmarkValid(const Bookmark& bookmark) const
{
    return Active() && !bookmark.IsNull() && FindRowById(bookmark.Id) >= 0;
}

int DataSet::CompareBookmarks(const Bookmark& a, const Bookmark& b) const
{
    if (a.IsNull() || b.IsNull())
        return 0;
    // Orders by current store position: rows found at 7 and 3 give 1. A row that is gone counts as
    // -1 and so comes before those present.
    const int d = FindRowById(a.Id) - FindRowById(b.Id);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// --- Searching

std::vector<Field*> DataSet::FieldsOf(const QString& names)
{
    std::vector<Field*> fields;
    // Blank parts are skipped and names trimmed, so "A; ;B" yields A and B.
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            fields.push_back(&FieldByName(name.trimmed()));
    return fields;
}

bool DataSet::RowMatches(int pos, const std::vector<Field*>& fields, const QVariantList& values, LocateOptions options)
{
    // Points the fields at the tested row for this call only, so their values can be read without
    // moving the cursor or raising events.
    RowPeek peek(*this, pos);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Field& f = *fields[i];
        const QVariant& key = values[qsizetype(i)];
        const QVariant v = f.Value();
        // Null matches only null; an empty key is not a wildcard.
        if (IsNullValue(key) || IsNullValue(v)) {
            if (IsNullValue(key) != IsNullValue(v))
                return false;
            continue;
        }
        // Any option forces a comparison as text, for numbers too: with PartialKey, 12 finds 1234.
        // Without options, other types are compared after the field has converted both sides, so a
        // key may come in another type.
        if (IsTextType(f.DataType()) || options) {
            const Qt::CaseSensitivity cs =
                options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString text = f.AsString();
            const QString keyText = key.toString();
            if (options.testFlag(LocateOption::PartialKey) ? !text.startsWith(keyText, cs)
                                                           : text.compare(keyText, cs) != 0)
                return false;
            continue;
        }
        try {
            if (f.Convert(v) != f.Convert(key))
                return false;
        } catch (const EDatabaseError&) {
            return false; // a key that does not convert matches nothing
        }
    }
    return true;
}

bool DataSet::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    CheckBrowseMode();
    const auto fields = FieldsOf(keyFields);
    const QVariantList values = fields.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    if (values.size() != qsizetype(fields.size()))
        Error(QStringLiteral("Locate: %1 key values for %2 key fields").arg(values.size()).arg(fields.size()));
    // Searches from the first visible row, whatever the cursor, and fetches as it goes. Without a
    // match the cursor stays and no scroll event is raised.
    for (int pos = FindVisible(0, 1); pos >= 0; pos = FindVisible(pos + 1, 1)) {
        if (RowMatches(pos, fields, values, options)) {
            DoEvent(DataSetEvent::BeforeScroll);
            MoveTo(pos, false, false);
            DoEvent(DataSetEvent::AfterScroll);
            return true;
        }
    }
    return false;
}

QVariant DataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    // Only the open state is required: no pending edit is posted and the cursor does not move, so
    // calculated fields of another dataset can call this at any time.
    CheckActive();
    const auto fields = FieldsOf(keyFields);
    const auto results = FieldsOf(resultFields);
    const QVariantList values = fields.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    if (values.size() != qsizetype(fields.size()))
        Error(QStringLiteral("Lookup: %1 key values for %2 key fields").arg(values.size()).arg(fields.size()));
    for (int pos = FindVisible(0, 1); pos >= 0; pos = FindVisible(pos + 1, 1)) {
        if (!RowMatches(pos, fields, values, {}))
            continue;
        RowPeek peek(*this, pos);
        // One result field gives its bare value, several give a list in the order named; no match
        // gives an invalid QVariant.
        if (results.size() == 1)
            return results.front()->Value();
        QVariantList out;
        for (Field* f : results)
            out << f->Value();
        return out;
    }
    return QVariant();
}

// --- Refreshing and filtering

void DataSet::Refresh()
{
    CheckBrowseMode();
    DoEvent(DataSetEvent::BeforeRefresh);
    // Taken after a pending edit is settled and before the rows are read again, since a position
    // may then mean another record.
    const Bookmark mark = GetBookmark();
    RefreshRows();
    ++FGeneration;
    int pos = mark.IsNull() ? -1 : FindRowById(mark.Id);
    // A record that is gone or no longer passes the filter gives way to the first visible one.
    if (pos < 0 || !IsVisible(pos))
        pos = FindVisible(0, 1);
    FCursor = pos;
    FBof = FEof = pos < 0;
    NotifyDataSources(DataEvent::DataSetChange);
    DoEvent(DataSetEvent::AfterRefresh);
}

void DataSet::Resync()
{
    if (!Active())
        return;
    // A pending edit stays pending here. The cursor keeps its position, not its record, and moves
    // only when no visible row is there.
    ++FGeneration;
    if (!IsVisible(FCursor))
        SettleNear(FCursor);
    NotifyDataSources(DataEvent::DataSetChange);
}

void DataSet::SetFiltered(bool filtered)
{
    if (FFiltered == filtered)
        return;
    // Settles a pending edit while the old filter setting still applies. On a closed dataset only
    // the flag changes, and Open applies it when it looks for the first row.
    if (Active())
        CheckBrowseMode();
    FFiltered = filtered;
    if (Active())
        First();
}

// --- Controls and notifications

void DataSet::DisableControls()
{
    // Calls nest: only the first records the state and resets the event to send later.
    if (FDisableCount++ == 0) {
        FDisableState = FState;
        FEnableEvent = DataEvent::DataSetChange;
    }
}

void DataSet::EnableControls()
{
    // Surplus calls are ignored. After two DisableControls the first EnableControls sends nothing
    // and the second notifies.
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    NotifyDataSources(DataEvent::UpdateState);
    if (Active())
        NotifyDataSources(FEnableEvent);
}

bool DataSet::LayoutChangedWhileDisabled() const
{
    return FDisableCount > 0 &&
           (FEnableEvent == DataEvent::LayoutChange || FDisableState == DataSetState::Inactive || !Active());
}

void DataSet::SetState(DataSetState state)
{
    if (FState == state)
        return;
    // Set before the notification, so sources that ask for the state get the new one.
    FState = state;
    NotifyDataSources(DataEvent::UpdateState);
}

void DataSet::NotifyDataSources(DataEvent event, Field* field, int info)
{
    if (FDisableCount > 0) {
        // A close frees default fields (a reopen makes new ones), so the links must look theirs up again.
        if (event == DataEvent::LayoutChange || (event == DataEvent::UpdateState && FState == DataSetState::Inactive))
            FEnableEvent = DataEvent::LayoutChange;
        return;
    }
    const auto sources = FDataSources; // a handler may unhook a source
    // Each source is looked up again before its call, because an earlier handler may have unhooked
    // or destroyed it. One added meanwhile waits for the next event.
    for (DataSource* source : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            source->Notify(event, field, info);
}

void DataSet::AddDataSource(DataSource* source) { FDataSources.push_back(source); }

void DataSet::RemoveDataSource(DataSource* source) { std::erase(FDataSources, source); }

void DataSet::DoEvent(DataSetEvent event)
{
    // Indexed by DataSetEvent, so the order must be that of the enum. The assertion catches a
    // missing entry but not two swapped ones.
    static constexpr Event DataSet::*handlers[] = {
        &DataSet::BeforeOpen,   &DataSet::AfterOpen,    &DataSet::BeforeClose,   &DataSet::AfterClose,
        &DataSet::BeforeInsert, &DataSet::AfterInsert,  &DataSet::BeforeEdit,    &DataSet::AfterEdit,
        &DataSet::BeforePost,   &DataSet::AfterPost,    &DataSet::BeforeCancel,  &DataSet::AfterCancel,
        &DataSet::BeforeDelete, &DataSet::AfterDelete,  &DataSet::BeforeScroll,  &DataSet::AfterScroll,
        &DataSet::BeforeRefresh, &DataSet::AfterRefresh, &DataSet::OnNewRecord,  &DataSet::OnCalcFields};
    static_assert(std::size(handlers) == std::size_t(DataSetEvent::OnCalcFields) + 1);
    if (const Event& handler = this->*handlers[std::size_t(event)])
        handler(*this);
}

void DataSet::CheckActive() const
{
    if (!Active())
        Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::CheckInactive() const
{
    if (Active())
        Error(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void DataSet::Error(const QString& message) const
{
    throw EDatabaseError(FName.isEmpty() ? message : FName + QStringLiteral(": ") + message);
}

DataSet::StateScope::StateScope(DataSet& dataSet, DataSetState state, DataRow* row)
    : FDataSet(dataSet), FOldState(dataSet.FState), FOldRow(dataSet.FStateRow)
{
    // Assigned directly rather than through SetState, so the sources do not hear of temporary
    // states. The saved values let scopes nest, as when a filter handler reads a calculated field.
    dataSet.FState = state;
    dataSet.FStateRow = row;
}

DataSet::StateScope::~StateScope()
{
    FDataSet.FState = FOldState;
    FDataSet.FStateRow = FOldRow;
}

DisableControlsGuard::DisableControlsGuard(DataSet& dataSet) : FDataSet(dataSet), FUncaught(std::uncaught_exceptions())
{
    dataSet.DisableControls();
}

DisableControlsGuard::~DisableControlsGuard() noexcept(false)
{
    // An equal count means the scope ends normally and errors may leave the destructor. A higher
    // one means an exception is in flight, and a second one escaping would end the program.
    if (std::uncaught_exceptions() == FUncaught) {
        FDataSet.EnableControls();
        return;
    }
    try {
        FDataSet.EnableControls();
    } catch (...) { // already unwinding: the first error is the one to report
    }
}

RowVisitGuard::RowVisitGuard(DataSet& dataSet)
    : FControls(dataSet), FDataSet(dataSet), FMark(dataSet.Active() ? dataSet.GetBookmark() : Bookmark{}),
      FUncaught(std::uncaught_exceptions())
{
}

// Runs before the member FControls is destroyed, so the return to the marked row happens with
// controls still disabled, and they are refreshed once afterwards. Without a mark, as after an
// insert or on an empty dataset, the cursor stays where the visit left it.
RowVisitGuard::~RowVisitGuard() noexcept(false)
{
    if (FMark.IsNull() || !FDataSet.Active())
        return;
    if (std::uncaught_exceptions() == FUncaught) {
        FDataSet.GotoBookmark(FMark);
        return;
    }
    try {
        FDataSet.GotoBookmark(FMark);
    } catch (...) { // already unwinding: the first error is the one to report
    }
}

} // namespace db
