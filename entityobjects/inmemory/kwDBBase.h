#pragma once
// TObjDataSetBaseKW: the framework's dataset over a list of row objects, without copying rows. Every
// field value is read from and written into the row object itself; the dataset only keeps the cursor.
//
// HOW A STORE PLUGS IN. A subclass (the record datasets of kwDBBaseInMem.h, the entity-object datasets)
// owns or borrows the list and answers the row operations below; their rows derive from db::DataRow
// (TRowObjKW). The operations map one to one onto the row hooks of db::DataSet, which are closed here so
// every store goes through the same fourteen:
//   GetRowObj(i)            the row object at list position i (any row, hidden ones included)
//   GetRowObjID(row)        the row's unique id, never 0; bookmarks hold it, so they survive sorting
//   IsRowDeleted(i)         the row is marked deleted           } a row is visible when it is neither;
//   IsRowInFilter(i)        the row is inside filter and range   } moves skip invisible rows
//   RowCount()              number of rows in the list, hidden ones included (0 without a list)
//   CreateRowObj()          a new empty row: the record being inserted, the edit copy, the key row
//   DeleteRowObj(row)       remove the row from the list, or just mark it deleted
//   AddRowObj(row)          append a posted new row; take it out of the pointer only once nothing can
//                           fail any more (a refusal raises first and the input is kept); it becomes
//                           the last record whatever the order of the others
//   CopyRowObj(src, dest)   copy every value (edit copy in, posted copy back)
//   IsActiveRowValid()      the active row still exists, is not deleted and lies in the list's scope
//   InitObjDataSetFieldList the map from fields to slots, rebuilt at every open (rarely overridden)
//   FieldValueHeaderSize()  size of a slot's header: the value flag and any per-slot state bytes (1)
//   DoAfterInternalOpen()   runs after the field map is built: e.g. store each field's attribute index
//                           with SetFieldObjIndex
// plus db::DataSet's ReadValue/WriteValue, which move one field's value between the row object and the
// field (find the field's slot with ObjDataSetFieldList()->GetFieldOffset or GetFieldObjIndex).
// A store also closes the dataset in its own destructor (Close()), while its hooks can still answer.
//
// Editing follows the kit's copy protocol: Edit copies the active row into a fresh row (CreateRowObj +
// CopyRowObj), field writes go to that copy, Post copies it back, Cancel drops it; Insert writes into a
// fresh row that Post hands to AddRowObj. SetKey writes into a fresh key row. Calculated and lookup values
// are kept by the kit per record.
//
// RecordCount counts all rows of the list, hidden ones included; RecNo is the kit's 1-based position in
// the list (hidden rows count). Bookmarks are found by id, linearly over the whole list.
#include "dataaware/kwDatasetHelper.h"
#include "objects/kwStdObj.h"

#include <functional>
#include <memory>
#include <vector>

using TRowObjKW = db::DataRow;

// Raises "Internal Error in DataSet <AName> Method <AMethod>. Detail: <ADetail>".
[[noreturn]] void ObjDataSetInternalErrorKW(const QString& AName, const QString& AMethod, const QString& ADetail);

// Where a data field's value lives in a row: its slot, and for entity rows its attribute's index.
class TObjDataSetFieldKW
{
public:
    TObjDataSetFieldKW(db::Field* AField, int AOffset) : FField(AField), FOffset(AOffset) {}
    db::Field* FField;
    int FOffset;        // slot of the field in a row, counted in slots from 0
    int FObjIndex = -1; // index of the field's attribute in an entity row, set by the entity datasets
};

// One entry per data field of the dataset, in field order.
class TObjDataSetFieldListKW : public TObjectListKW<TObjDataSetFieldKW>
{
public:
    void AddField(db::Field& AField, int AOffset);
    TObjDataSetFieldKW* GetObjDataSetFieldByField(const db::Field& AField) const; // none: nullptr
    // Both raise the internal error when the field has no entry.
    int GetFieldOffset(const db::Field& AField) const;
    int GetFieldObjIndex(const db::Field& AField) const;
    void SetFieldObjIndex(const db::Field& AField, int AObjIndex);

private:
    TObjDataSetFieldKW& EntryOf(const db::Field& AField, const QString& AMissing) const;

    std::vector<int> FEntryByFieldNo; // entry index by field number, -1 where none
};

// The grids' sort interface of a dataset that sorts by a sort text of its own (IndexFieldNames,
// "NAME DESC;ID"): a new sort order is stored and sorted by at once.
class TIndexFieldNamesSortKW : public IDataSetHelperIntfKW
{
public:
    // Setting the text neither sorts nor checks the names.
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& AValue) { FIndexFieldNames = AValue; }
    virtual void SortByIndexFields() = 0;

    bool CanSort() override { return true; }
    bool GetSortInfo(const db::Field& AField, bool& ADescending, int& APosition) override;
    void SetSortOrder(const QString& ASortText) override;

protected:
    // The entries of IndexFieldNames in order (names in upper case) until AUse answers false.
    void ForEachIndexField(const std::function<bool(const QString& AName, bool ADescending)>& AUse) const;

private:
    QString FIndexFieldNames;
};

class TObjDataSetBaseKW : public TDataSetExtKW
{
public:
    TObjDataSetBaseKW();
    ~TObjDataSetBaseKW() override;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue); // only while closed
    bool CanModify() const override { return !FReadOnly; }

    // The row the fields work on: the key row in set-key state, the row asked about in filter and
    // calc-fields state; otherwise the visible list row of the active record, or with AIncludeState the
    // edit copy while editing and the new row while inserting. None raises when ARaiseIfNone.
    TRowObjKW* ActiveBufferToRowObj(bool ARaiseIfNone, bool AIncludeState) const;
    TRowObjKW* ActiveRowObj() const { return ActiveBufferToRowObj(false, false); }
    TRowObjKW* ActiveRowObjIncludingState() const { return ActiveBufferToRowObj(false, true); }
    // List position of that row: -1 for the edit copy and the new row (with AIncludeState), in set-key and
    // filter state and for invisible rows.
    int ActiveBufferToRowObjIndex(bool ARaiseIfNone, bool AIncludeState) const;
    // Makes the visible record of ARowObj current; false (at the end) when it is not shown.
    bool LocateRowObj(const TRowObjKW* ARowObj);

    const TObjDataSetFieldListKW* ObjDataSetFieldList() const { return FObjDataSetFieldList.get(); }
    int RecordLen() const { return FRecordLen; } // slots of a row of the open dataset

protected:
    virtual void InitObjDataSetFieldList();
    virtual int FieldValueHeaderSize() const { return 1; }
    virtual void DoAfterInternalOpen() {}
    virtual TRowObjKW* GetRowObj(int AIndex) const = 0;
    virtual quint64 GetRowObjID(const TRowObjKW& ARowObj) const = 0;
    virtual bool IsRowDeleted(int AIndex) const = 0;
    virtual bool IsRowInFilter(int AIndex) const = 0;
    // RowCount() is db::DataSet's.
    virtual std::unique_ptr<TRowObjKW> CreateRowObj() = 0;
    virtual void DeleteRowObj(TRowObjKW& ARowObj) = 0;
    virtual void AddRowObj(std::unique_ptr<TRowObjKW>&& ARowObj) = 0;
    virtual void CopyRowObj(const TRowObjKW& ASource, TRowObjKW& ADest) = 0;
    virtual bool IsActiveRowValid() const = 0;

    TObjDataSetFieldListKW* ObjDataSetFieldList() { return FObjDataSetFieldList.get(); }
    // Field definitions from the persistent data fields; false (definitions untouched) when there are none.
    bool InitFieldDefsFromPersistentFields();
    [[noreturn]] void InternalError(const QString& AMethod, const QString& ADetail) const;

    // The kit's hooks, answered by the operations above.
    db::DataRow* RowAt(int pos) const final { return GetRowObj(pos); }
    quint64 RowId(const db::DataRow& row) const final { return GetRowObjID(row); }
    bool IsRowVisible(int pos) const final { return !IsRowDeleted(pos) && IsRowInFilter(pos); }
    bool HasHiddenRows() const override { return true; }
    std::unique_ptr<db::DataRow> CreateRow() final { return CreateRowObj(); }
    void CopyRow(const db::DataRow& source, db::DataRow& dest) final { CopyRowObj(source, dest); }
    int AddRow(std::unique_ptr<db::DataRow>&& row, int beforePos) final;
    void RemoveRow(int pos) final { DeleteRowObj(*GetRowObj(pos)); }
    void OpenRows() override;  // builds the field map, then DoAfterInternalOpen
    void CloseRows() override; // drops the field map

private:
    bool FReadOnly = false;
    int FRecordLen = 0;
    std::unique_ptr<TObjDataSetFieldListKW> FObjDataSetFieldList;
};
