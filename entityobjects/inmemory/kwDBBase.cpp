/*
 * Maps dataset fields onto slots of row objects and finds the row object behind the cursor.
 * Opening the dataset builds the field map from the fields with a positive field number, and
 * closing drops it; in between, slots and attribute indexes are looked up there. The row lookups
 * answer by dataset state and hold back list rows that are deleted or filtered out. A small sort
 * mixin keeps the sort text and walks through its entries for the concrete dataset.
 */
#include "inmemory/kwDBBase.h"

#include "utils/kwError.h"

void ObjDataSetInternalErrorKW(const QString& AName, const QString& AMethod, const QString& ADetail)
{
    SchemabankErrorFmt(QStringLiteral("Internal Error in DataSet %S Method %S. Detail: %S"), {AName, AMethod, ADetail});
}

// --- TIndexFieldNamesSortKW

bool TIndexFieldNamesSortKW::GetSortInfo(const db::Field& AField, bool& ADescending, int& APosition)
{
    // This class is no db::DataSet itself, so the cast crosses over to the dataset part of an
    // object that inherits both.
    return TDataSetHelperKW::FindFieldInSortText(dynamic_cast<const db::DataSet*>(this), AField, FIndexFieldNames,
                                                 APosition, ADescending);
}

void TIndexFieldNamesSortKW::SetSortOrder(const QString& ASortText)
{
    SetIndexFieldNames(ASortText);
    SortByIndexFields();
}

void TIndexFieldNamesSortKW::ForEachIndexField(const std::function<bool(const QString&, bool)>& AUse) const
{
    const auto* dataSet = dynamic_cast<const db::DataSet*>(this);
    // The text is searched again for each i, and an empty name marks its end. For "NAME DESC;ID"
    // AUse gets NAME with true, then ID with false.
    for (int i = 0;; ++i) {
        QString name;
        bool descending = false;
        TDataSetHelperKW::GetSortTextField(dataSet, i, FIndexFieldNames, name, descending);
        if (name.isEmpty() || !AUse(name, descending))
            return;
    }
}

// --- TObjDataSetFieldListKW

void TObjDataSetFieldListKW::AddField(db::Field& AField, int AOffset)
{
    // AField needs a number above 0, as InitObjDataSetFieldList ensures. Gaps are filled with -1:
    // if number 3 comes first, the vector grows to 4 elements and only the last one holds an entry
    // index.
    const auto no = std::size_t(AField.FieldNo());
    if (FEntryByFieldNo.size() <= no)
        FEntryByFieldNo.resize(no + 1, -1);
    FEntryByFieldNo[no] = Add(std::make_unique<TObjDataSetFieldKW>(&AField, AOffset));
}

TObjDataSetFieldKW* TObjDataSetFieldListKW::GetObjDataSetFieldByField(const db::Field& AField) const
{
    const auto no = std::size_t(AField.FieldNo());
    if (AField.FieldNo() <= 0 || no >= FEntryByFieldNo.size() || FEntryByFieldNo[no] < 0)
        return nullptr;
    TObjDataSetFieldKW* entry = Items(FEntryByFieldNo[no]);
    // Field numbers repeat between datasets, so the pointer is compared too; a field of another
    // dataset with the same number gets nullptr.
    return entry->FField == &AField ? entry : nullptr;
}

TObjDataSetFieldKW& TObjDataSetFieldListKW::EntryOf(const db::Field& AField, const QString& AMissing) const
{
    TObjDataSetFieldKW* entry = GetObjDataSetFieldByField(AField);
    if (!entry)
        ObjDataSetInternalErrorKW(QStringLiteral("TObjDataSetFieldListKW"), QStringLiteral("GetOffset"), AMissing);
    return *entry;
}

int TObjDataSetFieldListKW::GetFieldOffset(const db::Field& AField) const
{
    return EntryOf(AField, QStringLiteral("Field for buffer offset calculation cannot be found")).FOffset;
}

int TObjDataSetFieldListKW::GetFieldObjIndex(const db::Field& AField) const
{
    return EntryOf(AField, QStringLiteral("Field for obj index cannot be found")).FObjIndex;
}

void TObjDataSetFieldListKW::SetFieldObjIndex(const db::Field& AField, int AObjIndex)
{
    EntryOf(AField, QStringLiteral("Field for obj index cannot be found")).FObjIndex = AObjIndex;
}

// --- TObjDataSetBaseKW

TObjDataSetBaseKW::TObjDataSetBaseKW() = default;

TObjDataSetBaseKW::~TObjDataSetBaseKW() = default;

void TObjDataSetBaseKW::SetReadOnly(bool AValue)
{
    CheckInactive();
    FReadOnly = AValue;
}

void TObjDataSetBaseKW::InternalError(const QString& AMethod, const QString& ADetail) const
{
    ObjDataSetInternalErrorKW(Name(), AMethod, ADetail);
}

bool TObjDataSetBaseKW::InitFieldDefsFromPersistentFields()
{
    if (Fields().Count() == 0)
        return false;
    FieldDefs().Clear();
    for (int i = 0; i < Fields().Count(); ++i) {
        const db::Field& f = Fields()[i];
        if (f.Kind() == db::FieldKind::Data)
            FieldDefs().Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
    }
    return true;
}

void TObjDataSetBaseKW::InitObjDataSetFieldList()
{
    FObjDataSetFieldList = std::make_unique<TObjDataSetFieldListKW>();
    int slot = 0;
    for (int i = 0; i < Fields().Count(); ++i) {
        db::Field& f = Fields()[i];
        // Slots are counted apart from field numbers, so they stay dense. Fields numbered 1, 0 and
        // 2 get slot 0, no slot and slot 1, and the record length becomes 2.
        if (f.FieldNo() > 0)
            FObjDataSetFieldList->AddField(f, slot++);
    }
    FRecordLen = slot;
}

void TObjDataSetBaseKW::OpenRows()
{
    InitObjDataSetFieldList();
    DoAfterInternalOpen();
}

void TObjDataSetBaseKW::CloseRows()
{
    FObjDataSetFieldList.reset();
    FRecordLen = 0;
}

// The requested position is ignored: the row goes to the end of the list, so its position is the
// new row count minus one.
int TObjDataSetBaseKW::AddRow(std::unique_ptr<db::DataRow>&& row, int)
{
    AddRowObj(std::move(row));
    return RowCount() - 1;
}

int TObjDataSetBaseKW::ActiveBufferToRowObjIndex(bool ARaiseIfNone, bool AIncludeState) const
{
    int pos = ActiveRowPos();
    if (pos >= 0 && AIncludeState && ActiveRow() != GetRowObj(pos))
        pos = -1; // the fields see the edit copy
    if (pos >= 0 && !IsRowVisible(pos))
        pos = -1;
    if (pos < 0 && ARaiseIfNone)
        InternalError(QStringLiteral("ActiveBufferToRowObjIndex"), QStringLiteral("no active RowObjIndex found"));
    return pos;
}

TRowObjKW* TObjDataSetBaseKW::ActiveBufferToRowObj(bool ARaiseIfNone, bool AIncludeState) const
{
    TRowObjKW* row = nullptr;
    switch (State()) {
    case db::DataSetState::Inactive:
        break;
    case db::DataSetState::SetKey:
        row = SearchRow();
        break;
    case db::DataSetState::Filter:
    case db::DataSetState::CalcFields:
        // There is no visibility test here, because a row must be readable while the filter is
        // still deciding about it.
        row = ActiveRow();
        break;
    default:
        if (AIncludeState) {
            const int pos = ActiveRowPos();
            row = ActiveRow();
            // The edit copy is a different object from GetRowObj(pos), so it passes this test even
            // if its list row is hidden.
            if (pos >= 0 && row == GetRowObj(pos) && !IsRowVisible(pos))
                row = nullptr; // otherwise a visible list row, the edit copy or the new row
        } else if (const int pos = ActiveBufferToRowObjIndex(false, false); pos >= 0) {
            row = GetRowObj(pos);
        }
        break;
    }
    if (!row && ARaiseIfNone)
        InternalError(QStringLiteral("ActiveBufferToRowObj"), QStringLiteral("no active RowObj found"));
    return row;
}

bool TObjDataSetBaseKW::LocateRowObj(const TRowObjKW* ARowObj)
{
    if (!ARowObj)
        return false;
    // The row is searched by pointer among the visible rows, and the jump then goes by its id.
    // Controls stay disabled so that they do not follow the moves.
    db::DisableControlsGuard guard(*this);
    for (int pos = FindVisible(0, 1); pos >= 0; pos = FindVisible(pos + 1, 1)) {
        if (GetRowObj(pos) == ARowObj)
            return GotoBookmark(db::Bookmark{GetRowObjID(*ARowObj)});
    }
    Last();
    return false;
}
