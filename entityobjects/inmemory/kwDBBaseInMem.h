#pragma once
// Record datasets: the object dataset base over flat rows of field slots, and the in-memory table built on
// it (index fields from a sort text, sorting, key search, ranges, value search, copying another dataset,
// and the string-list form of all records).
//
// A row (TRecordObjKW) holds one slot per data field of the dataset in field order: the value, null or
// not, plus FieldValueHeaderSize() - 1 state bytes per slot that subclasses may use (ReadByte/WriteByte
// at indexes from 1; the meta-aware in-memory datasets keep a query-by-example operator there).
//
// Comparisons of index fields: negative when the left row orders before the right one. Nulls order
// before every value and two nulls are equal; a descending index field turns the result around.
// Index fields of text type compare as text (a null is the empty text), ordinally or by the user's
// locale as the subclass answers.
#include "inmemory/kwDBBase.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

class TRecordObjKW : public db::DataRow
{
public:
    explicit TRecordObjKW(int ARecordLen, int AHeaderSize = 1);

    int RecordLen() const { return int(FValues.size()); }
    // Taken from a process-wide counter on the first read (the first row ever read gets 1), then kept.
    quint64 UniqueID() const;
    bool Deleted = false;
    bool InFilter = true;

    QVariant Value(int ASlot) const; // null outside the row
    void SetValue(int ASlot, const QVariant& AValue);
    quint8 ReadByte(int ASlot, int AIndex) const;
    void WriteByte(int ASlot, int AIndex, quint8 AValue);

    // Copies Deleted and every slot; InFilter and the id stay. A null destination raises.
    void CopyAllToRecordObj(TRecordObjKW* ADest) const;

private:
    int ByteIndex(int ASlot, int AIndex) const;

    mutable quint64 FUniqueID = 0;
    std::vector<QVariant> FValues;
    int FHeaderSize;
    QByteArray FStateBytes;
};

class TRecordObjListKW : public TObjectListKW<TRecordObjKW>
{
public:
    explicit TRecordObjListKW(int ARecordLen, int AHeaderSize = 1)
        : FRecordLen(ARecordLen), FHeaderSize(AHeaderSize) {}
    TRecordObjKW* AppendRecordObj();
    void AddRecordObj(std::unique_ptr<TRecordObjKW> ARecordObj) { Add(std::move(ARecordObj)); }

private:
    int FRecordLen;
    int FHeaderSize;
};

class TRecordDataSetBaseKW : public TObjDataSetBaseKW
{
public:
    TRecordDataSetBaseKW();
    ~TRecordDataSetBaseKW() override;

    // Without a list given from outside, the open dataset creates its own and frees it at close, so its
    // rows are gone when it closes. A given list is borrowed; setting one needs a closed dataset.
    TRecordObjListKW* RecordObjList() const { return FRecordObjList; }
    void SetRecordObjList(TRecordObjListKW* AList);
    // Frees every row; with AAddEmptyRecord one empty row is left.
    void ClearRecordObjList(bool AAddEmptyRecord);
    TRecordObjKW* ActiveRecordObj() const { return static_cast<TRecordObjKW*>(ActiveRowObj()); }
    void SetAllRecordsDeleted(bool AValue);
    void SetAllRecordsInFilter(bool AValue);

protected:
    TRowObjKW* GetRowObj(int AIndex) const override { return FRecordObjList->Items(AIndex); }
    quint64 GetRowObjID(const TRowObjKW& ARowObj) const override { return Rec(ARowObj).UniqueID(); }
    bool IsRowDeleted(int AIndex) const override { return FRecordObjList->Items(AIndex)->Deleted; }
    bool IsRowInFilter(int AIndex) const override { return FRecordObjList->Items(AIndex)->InFilter; }
    int RowCount() const override { return FRecordObjList ? FRecordObjList->Count() : 0; }
    std::unique_ptr<TRowObjKW> CreateRowObj() override;
    void DeleteRowObj(TRowObjKW& ARowObj) override;
    void AddRowObj(std::unique_ptr<TRowObjKW>&& ARowObj) override;
    void CopyRowObj(const TRowObjKW& ASource, TRowObjKW& ADest) override;
    bool IsActiveRowValid() const override { return true; }

    QVariant ReadValue(const db::DataRow& row, const db::Field& field) const override;
    void WriteValue(db::DataRow& row, const db::Field& field, const QVariant& value) override;
    void InitFieldDefs() override; // from the persistent fields, when there are any
    void OpenRows() override;
    void CloseRows() override;

    static const TRecordObjKW& Rec(const TRowObjKW& ARow) { return static_cast<const TRecordObjKW&>(ARow); }
    static TRecordObjKW& Rec(TRowObjKW& ARow) { return static_cast<TRecordObjKW&>(ARow); }

private:
    TRecordObjListKW* FRecordObjList = nullptr;
    std::unique_ptr<TRecordObjListKW> FOwnList;
};

struct TInMemDataSetIndexFldListMemberKW
{
    db::Field* FldPtr;
    bool Descending;
};

class TInMemDataSetBaseKW : public TRecordDataSetBaseKW, public TIndexFieldNamesSortKW
{
public:
    TInMemDataSetBaseKW();
    ~TInMemDataSetBaseKW() override;

    // How many leading index fields the key operations compare; 0 means all.
    int KeyFieldCount() const { return FKeyFieldCount; }
    void SetKeyFieldCount(int AValue) { FKeyFieldCount = AValue; }
    bool RangeOnIndexFieldsActive() const { return FRangeOnIndexFieldsActive; }
    const std::vector<TInMemDataSetIndexFldListMemberKW>& IndexFields() const { return FLstIndexFlds; }

    // Resolves IndexFieldNames; an unknown name shows an error box and leaves no index fields.
    void SyncIndexFields();
    // Posts a pending edit, resolves the index fields, sorts all rows (hidden ones too), first record.
    void SortByIndexFields() override;
    void SortRecordObjListByIndexFields();
    // Whether the visible records are in order on the first KeyFieldCount index fields.
    bool IsSortedByIndexFields();

    // Key search after SetKey and the assignment of the key fields, over a list sorted by the index
    // fields; cancels any range. A missing key lands on the nearest record: the next record in order, or,
    // when the last key field is descending, the record before.
    bool GotoKey();
    void GotoNearest() { GotoKey(); }
    // Like GotoKey, and also true when the record reached matches all key fields but a last text key
    // field, whose value begins with the key text.
    bool GotoNearestFound();
    // GotoNearestFound, returning to the record it started from when it answers false.
    bool GotoNearestFoundOrReturn();

    // Ranges show only the records equal to the key on the first ARangeKeyCount index fields, then go
    // to the first of them not below the key on the first APositionKeyCount fields.
    void SetRangeOnIndexFields() { SetRangeAndPositionOnIndexFields(FKeyFieldCount, FKeyFieldCount); }
    void SetRangeAndPositionOnIndexFields(int ARangeKeyCount, int APositionKeyCount);
    void CancelRangeOnIndexFields();

    // The first visible record whose field equals AValue becomes current; false at the end.
    bool LocateFieldValue(const QString& AFieldName, const QVariant& AValue);
    // Appends the records of an open dataset from its current record on (at most AMaxNoRecords when that is
    // above 0), field by field by name; false for a closed source.
    bool CopyRecordsFromDataset(db::DataSet& ADataSet, int AMaxNoRecords);
    // The record count, then per record the number n of its non-null fields and n pairs of lines: the
    // field name and its text. Calculated fields are written too; reading skips them.
    void WriteRecordsToStringList(QStringList& AList);
    void ReadRecordsFromStringList(const QStringList& AList);

    // A form does not post it.
    bool PostWithForm() override { return false; }

protected:
    virtual bool CompareStringFieldsAsText() const { return true; }
    virtual bool CompareTextByLocale() const { return false; }
    // Appends the name and text lines of a non-null field; false for a null one.
    virtual bool WriteFieldToStringList(int AIndex, QStringList& AList);
    // Sets the field named at ALine from the text at ALine + 1 and moves ALine past both.
    virtual void ReadFieldFromStringList(const QStringList& AList, int& ALine);
    // The line at ALine; raises when the list ends before it.
    static const QString& StringListLine(const QStringList& AList, int ALine);
    // The platform's strict integer conversion: raises for anything but an integer.
    static int StringListInt(const QString& AText);

private:
    QVariant FieldValueOf(const TRowObjKW& ARow, db::Field& AField);
    int CompareIndexField(int AIndex, const TRowObjKW& ALeft, const TRowObjKW& ARight);
    // The first non-zero comparison over the first ACount index fields (all when 0 or more than there are).
    int CompareRows(const TRowObjKW& ALeft, const TRowObjKW& ARight, int ACount);
    int KeyCount(int ACount) const;
    const TRowObjKW& KeyRow(const QString& AMethod) const;
    bool IsStringKey(const db::Field& AField) const;
    void GotoPos(int APos);
    void PostPending();

    std::vector<TInMemDataSetIndexFldListMemberKW> FLstIndexFlds;
    int FKeyFieldCount = 0;
    bool FRangeOnIndexFieldsActive = false;
};
