/*
 * Keeps records in memory as rows of QVariant slots and adds sorting, key search, ranges, copying
 * and text import and export. The record dataset borrows a list or makes its own while open, and
 * answers the row hooks of its base from it. The dataset above it compares rows through their
 * fields: SyncIndexFields turns the sort text into field pointers, SortByIndexFields orders the
 * list by them, and GotoKey relies on that order. Key searches and ranges need a key row, filled
 * beforehand in set-key state. A range is nothing but the InFilter flags of the rows.
 */
#include "inmemory/kwDBBaseInMem.h"

#include "application/kwDialogUtils.h"
#include "utils/kwError.h"

#include <atomic>

namespace {

// The record rows share this counter. It starts at 1 because 0 marks a row that has no id yet.
std::atomic<quint64> NextRecordObjId{1};

int Sign(int AValue) { return AValue < 0 ? -1 : AValue > 0 ? 1 : 0; }

bool IsEditingOrKey(db::DataSetState AState)
{
    return AState == db::DataSetState::Edit || AState == db::DataSetState::Insert
        || AState == db::DataSetState::SetKey;
}

// Restores the read-only flags of the fields a copy made writable.
struct TFieldSync
{
    bool WasReadOnly;
    db::Field* FieldRead;
    db::Field* FieldWrite;
};

// The fields stay writable for as long as this object lives. The destructor also runs when copying
// ends with an exception, so the flags come back in that case too.
class FieldSyncList
{
public:
    std::vector<TFieldSync> Pairs;
    ~FieldSyncList()
    {
        for (const TFieldSync& p : Pairs)
            p.FieldWrite->SetReadOnly(p.WasReadOnly);
    }
};

} // namespace

// --- TRecordObjKW

TRecordObjKW::TRecordObjKW(int ARecordLen, int AHeaderSize)
    : FValues(std::size_t(std::max(ARecordLen, 0))), FHeaderSize(std::max(AHeaderSize, 1)),
      FStateBytes(qsizetype(FValues.size()) * (FHeaderSize - 1), '\0')
{
}

// The id is drawn at the first request and then stays with the row, wherever sorting moves it.
quint64 TRecordObjKW::UniqueID() const
{
    if (FUniqueID == 0)
        FUniqueID = NextRecordObjId.fetch_add(1, std::memory_order_relaxed);
    return FUniqueID;
}

QVariant TRecordObjKW::Value(int ASlot) const
{
    // Reading outside the row is allowed and gives an invalid QVariant, which covers rows made for
    // fewer fields. Writing behind the end makes the row grow instead.
    return ASlot >= 0 && ASlot < RecordLen() ? FValues[std::size_t(ASlot)] : QVariant();
}

void TRecordObjKW::SetValue(int ASlot, const QVariant& AValue)
{
    if (ASlot < 0)
        ListIndexErrorKW(ASlot, RecordLen());
    if (ASlot >= RecordLen()) { // a row of a list made for fewer fields
        FValues.resize(std::size_t(ASlot) + 1);
        // State bytes lie slot after slot, FHeaderSize - 1 for each, so growing appends zero bytes
        // and leaves the existing ones where they are.
        FStateBytes.resize(qsizetype(FValues.size()) * (FHeaderSize - 1), '\0');
    }
    FValues[std::size_t(ASlot)] = AValue;
}

int TRecordObjKW::ByteIndex(int ASlot, int AIndex) const
{
    if (AIndex < 1 || AIndex >= FHeaderSize)
        ListIndexErrorKW(AIndex, FHeaderSize);
    if (ASlot < 0 || ASlot >= RecordLen())
        ListIndexErrorKW(ASlot, RecordLen());
    // Index 0 has no state byte, so AIndex starts at 1. With a header size of 3, slot 2 and index
    // 1 give 2 * 2 + 1 - 1 = 4, and index 2 gives 5.
    return ASlot * (FHeaderSize - 1) + AIndex - 1;
}

quint8 TRecordObjKW::ReadByte(int ASlot, int AIndex) const { return quint8(FStateBytes[ByteIndex(ASlot, AIndex)]); }

void TRecordObjKW::WriteByte(int ASlot, int AIndex, quint8 AValue)
{
    FStateBytes[ByteIndex(ASlot, AIndex)] = char(AValue);
}

void TRecordObjKW::CopyAllToRecordObj(TRecordObjKW* ADest) const
{
    if (!ADest)
        ObjDataSetInternalErrorKW(QStringLiteral("TRecordObjKW"), QStringLiteral("CopyAllToRecordObj"),
                                  QStringLiteral("object nil"));
    // The unique id is left out, so a list row keeps its id when a posted edit is copied back and
    // bookmarks still find it. InFilter is not copied either.
    ADest->Deleted = Deleted;
    ADest->FValues = FValues;
    ADest->FHeaderSize = FHeaderSize;
    ADest->FStateBytes = FStateBytes;
}

TRecordObjKW* TRecordObjListKW::AppendRecordObj()
{
    return Items(Add(std::make_unique<TRecordObjKW>(FRecordLen, FHeaderSize)));
}

// --- TRecordDataSetBaseKW

TRecordDataSetBaseKW::TRecordDataSetBaseKW() = default;

// Closing has to happen here, while the row hooks still have their implementations; in the base
// class they are pure virtual.
TRecordDataSetBaseKW::~TRecordDataSetBaseKW() { Close(); }

void TRecordDataSetBaseKW::SetRecordObjList(TRecordObjListKW* AList)
{
    CheckInactive();
    FOwnList.reset();
    // AList is only borrowed: the caller keeps it alive for as long as the dataset uses it. With
    // null, the next open creates an own list.
    FRecordObjList = AList;
}

void TRecordDataSetBaseKW::ClearRecordObjList(bool AAddEmptyRecord)
{
    if (!FRecordObjList)
        return;
    FRecordObjList->Clear(true);
    if (AAddEmptyRecord)
        FRecordObjList->AppendRecordObj();
    // The rows the cursor knew are gone, so the dataset has to find its place again.
    Resync();
}

void TRecordDataSetBaseKW::SetAllRecordsDeleted(bool AValue)
{
    if (FRecordObjList)
        for (TRecordObjKW* row : *FRecordObjList)
            row->Deleted = AValue;
    Resync();
}

// The flag is overwritten in deleted rows as well, and whatever selection the rows carried before
// is lost.
void TRecordDataSetBaseKW::SetAllRecordsInFilter(bool AValue)
{
    if (FRecordObjList)
        for (TRecordObjKW* row : *FRecordObjList)
            row->InFilter = AValue;
    Resync();
}

std::unique_ptr<TRowObjKW> TRecordDataSetBaseKW::CreateRowObj()
{
    return std::make_unique<TRecordObjKW>(RecordLen(), FieldValueHeaderSize());
}

void TRecordDataSetBaseKW::DeleteRowObj(TRowObjKW& ARowObj)
{
    auto* row = &Rec(ARowObj);
    // Remove only takes the row out of the list, so it is freed here, and only if it was in the
    // list. ARowObj must not be used afterwards.
    if (FRecordObjList->Remove(row) >= 0)
        delete row;
}

void TRecordDataSetBaseKW::AddRowObj(std::unique_ptr<TRowObjKW>&& ARowObj)
{
    // Ownership passes from the base pointer to one of the record type, which the list requires.
    FRecordObjList->AddRecordObj(std::unique_ptr<TRecordObjKW>(&Rec(*ARowObj.release())));
}

void TRecordDataSetBaseKW::CopyRowObj(const TRowObjKW& ASource, TRowObjKW& ADest)
{
    Rec(ASource).CopyAllToRecordObj(&Rec(ADest));
}

QVariant TRecordDataSetBaseKW::ReadValue(const db::DataRow& row, const db::Field& field) const
{
    return Rec(row).Value(ObjDataSetFieldList()->GetFieldOffset(field));
}

void TRecordDataSetBaseKW::WriteValue(db::DataRow& row, const db::Field& field, const QVariant& value)
{
    Rec(row).SetValue(ObjDataSetFieldList()->GetFieldOffset(field), value);
}

void TRecordDataSetBaseKW::InitFieldDefs()
{
    InitFieldDefsFromPersistentFields();
}

void TRecordDataSetBaseKW::OpenRows()
{
    FOwnList.reset();
    // The base class goes first, because an own list needs the record length, which is known only
    // after the field map is built. DoAfterInternalOpen therefore runs before an own list exists.
    TObjDataSetBaseKW::OpenRows();
    if (!FRecordObjList) {
        FOwnList = std::make_unique<TRecordObjListKW>(RecordLen(), FieldValueHeaderSize());
        FRecordObjList = FOwnList.get();
    }
}

void TRecordDataSetBaseKW::CloseRows()
{
    TObjDataSetBaseKW::CloseRows();
    // An own list goes away together with its records. A borrowed list stays assigned, so the next
    // open shows its records again.
    if (FOwnList) {
        FOwnList.reset();
        FRecordObjList = nullptr;
    }
}

// --- TInMemDataSetBaseKW

TInMemDataSetBaseKW::TInMemDataSetBaseKW() = default;

TInMemDataSetBaseKW::~TInMemDataSetBaseKW() { Close(); }

void TInMemDataSetBaseKW::SyncIndexFields()
{
    FLstIndexFlds.clear();
    ForEachIndexField([this](const QString& name, bool descending) {
        db::Field* field = FindField(name);
        if (!field) {
            // One unknown name drops the whole index. The sort that follows then changes nothing,
            // instead of ordering by only part of the text.
            FLstIndexFlds.clear();
            S_EBoxRes(QStringLiteral("Index Field %S not found in TInMemDataSetKW"), {name});
            return false;
        }
        FLstIndexFlds.push_back({field, descending});
        return true;
    });
}

// ARow need not be the current record, nor even in the list: the key row is read this way too. The
// scope object limits the changed state to this one read.
QVariant TInMemDataSetBaseKW::FieldValueOf(const TRowObjKW& ARow, db::Field& AField)
{
    // Read through the field, as every reader of the dataset does, with the row as the active one.
    StateScope scope(*this, db::DataSetState::Filter, const_cast<TRowObjKW*>(&ARow));
    return AField.Value();
}

bool TInMemDataSetBaseKW::IsStringKey(const db::Field& AField) const
{
    return CompareStringFieldsAsText() && db::IsTextType(AField.DataType()) && !IsBlobFieldType(AField.DataType());
}

int TInMemDataSetBaseKW::CompareIndexField(int AIndex, const TRowObjKW& ALeft, const TRowObjKW& ARight)
{
    const TInMemDataSetIndexFldListMemberKW& member = FLstIndexFlds[std::size_t(AIndex)];
    const QVariant left = FieldValueOf(ALeft, *member.FldPtr);
    const QVariant right = FieldValueOf(ARight, *member.FldPtr);
    int result = 0;
    if (IsStringKey(*member.FldPtr)) {
        // For text keys null counts as the empty string, so the two tie.
        const QString l = db::IsNullValue(left) ? QString() : left.toString();
        const QString r = db::IsNullValue(right) ? QString() : right.toString();
        result = Sign(CompareTextByLocale() ? QString::localeAwareCompare(l, r) : l.compare(r));
    } else if (db::IsNullValue(left) || db::IsNullValue(right)) {
        // For other keys null orders before a value, and two nulls tie.
        result = db::IsNullValue(left) == db::IsNullValue(right) ? 0 : db::IsNullValue(left) ? -1 : 1;
    } else {
        const QPartialOrdering order = QVariant::compare(left, right);
        result = order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
        if (order == QPartialOrdering::Unordered) // values of kinds that do not compare: order by their text
            result = Sign(left.toString().compare(right.toString()));
    }
    // The sign change also turns the null rule around: in a descending field the nulls come last.
    return member.Descending ? -result : result;
}

int TInMemDataSetBaseKW::KeyCount(int ACount) const
{
    const int all = int(FLstIndexFlds.size());
    // Zero, a negative count or one that is too large means the whole index. With three index
    // fields, 0 and 5 give 3, while 2 gives 2.
    return ACount <= 0 || ACount > all ? all : ACount;
}

// The first field that differs decides. Without index fields the result is 0, so any two rows
// count as equal.
int TInMemDataSetBaseKW::CompareRows(const TRowObjKW& ALeft, const TRowObjKW& ARight, int ACount)
{
    for (int i = 0, n = KeyCount(ACount); i < n; ++i)
        if (const int c = CompareIndexField(i, ALeft, ARight); c != 0)
            return c;
    return 0;
}

const TRowObjKW& TInMemDataSetBaseKW::KeyRow(const QString& AMethod) const
{
    const TRowObjKW* key = SearchRow();
    if (!key)
        InternalError(AMethod, QStringLiteral("no key set"));
    return *key;
}

void TInMemDataSetBaseKW::PostPending()
{
    if (IsEditingOrKey(State()))
        Post();
}

void TInMemDataSetBaseKW::GotoPos(int APos)
{
    // A search without a hit passes -1, and the cursor then stays where it is.
    if (APos < 0)
        return;
    // A record found where the cursor already stands ends an Eof left by an earlier move.
    if (APos == CurrentPos() && Eof())
        First();
    // Positions count from 0 but RecNo from 1.
    SetRecNo(APos + 1);
}

void TInMemDataSetBaseKW::SortRecordObjListByIndexFields()
{
    TRecordObjListKW* list = RecordObjList();
    const int n = list ? list->Count() : 0;
    if (n < 2 || FLstIndexFlds.empty()) // without index fields every row ties: keep the order
        return;
    // Heap sort over positions 1..n; on a tie the right child moves up, so equal rows are not kept in
    // their former order.
    std::vector<TRecordObjKW*> a(std::size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        a[std::size_t(i) + 1] = list->Items(i);
    const auto le = [this](const TRecordObjKW* x, const TRecordObjKW* y) { return CompareRows(*x, *y, 0) < 1; };
    // While l is above 1 the heap is built from the last parent down to the root; after that the
    // root is taken off again and again. With n = 5, l starts at 3, so positions 2 and 1 are
    // sifted first.
    std::size_t l = std::size_t(n) / 2 + 1;
    std::size_t r = std::size_t(n);
    for (;;) {
        if (l > 1) {
            --l;
        } else {
            // The root orders last among the rows still in the heap, so it moves to the end at r
            // and the heap shrinks by one.
            std::swap(a[1], a[r]);
            --r;
        }
        // The row e sinks from l: children that order after it move up, and it settles where no
        // child does.
        TRecordObjKW* e = a[l];
        std::size_t i = l;
        for (std::size_t j = 2 * l; j <= r; j *= 2) {
            if (j < r && le(a[j], a[j + 1]))
                ++j;
            if (!le(e, a[j]))
                break;
            a[i] = a[j];
            i = j;
        }
        a[i] = e;
        if (r == 1)
            break;
    }
    // The array only borrowed the pointers. The list stays the owner and takes over the new order
    // position by position.
    for (int i = 0; i < n; ++i)
        list->ExchangeObject(a[std::size_t(i) + 1], i);
}

void TInMemDataSetBaseKW::SortByIndexFields()
{
    db::DisableControlsGuard guard(*this);
    CheckBrowseMode();
    // Setting IndexFieldNames leaves the field pointers as they were, so they are brought up to
    // date before the sort compares with them.
    SyncIndexFields();
    SortRecordObjListByIndexFields();
    Resync();
    First();
}

// Hidden rows are passed over, and only the first FKeyFieldCount index fields are compared, while
// the sort itself uses the whole index.
bool TInMemDataSetBaseKW::IsSortedByIndexFields()
{
    const TRowObjKW* prior = nullptr;
    for (int pos = FindVisible(0, 1); pos >= 0; pos = FindVisible(pos + 1, 1)) {
        const TRowObjKW* row = GetRowObj(pos);
        if (prior && CompareRows(*prior, *row, FKeyFieldCount) > 0)
            return false;
        prior = row;
    }
    return true;
}

// The binary search needs the list, hidden rows included, in index order. Without an exact hit the
// cursor still moves to a neighbouring visible record and the result is false, which
// GotoNearestFound builds on.
bool TInMemDataSetBaseKW::GotoKey()
{
    db::DisableControlsGuard guard(*this);
    CheckBrowseMode();
    // An active range would hide rows from the search, so it is lifted before the search starts.
    CancelRangeOnIndexFields();
    const TRowObjKW& key = KeyRow(QStringLiteral("GotoKey"));
    // The first row, hidden or not, that does not order before the key.
    int lo = 0;
    for (int hi = RowCount(); lo < hi;) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareRows(key, *GetRowObj(mid), FKeyFieldCount) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    int pos = FindVisible(lo, 1);
    const bool found = pos >= 0 && CompareRows(key, *GetRowObj(pos), FKeyFieldCount) == 0;
    if (!found) {
        const int last = KeyCount(FKeyFieldCount) - 1;
        // In a descending field a longer text comes before its own beginning, so the nearest
        // record lies before the key. With Nut, Motor, Mast and the key "Mo", lo stops at Mast
        // (2), and the step back reaches Motor.
        if (last >= 0 && FLstIndexFlds[std::size_t(last)].Descending) {
            if (const int before = FindVisible(lo - 1, -1); before >= 0)
                pos = before;
        }
        // No visible row lies at or behind the key, so the last visible one is taken.
        if (pos < 0)
            pos = FindVisible(RowCount() - 1, -1);
    }
    GotoPos(pos);
    return found;
}

// GotoKey moves the cursor, and the record reached is then judged more loosely: the fields before
// the last must be equal, but a text in the last field need only begin with the key text. The
// cursor stays there even when the answer is false.
bool TInMemDataSetBaseKW::GotoNearestFound()
{
    GotoKey();
    const TRowObjKW* row = ActiveRowObj();
    if (!row)
        return false;
    const TRowObjKW& key = KeyRow(QStringLiteral("GotoNearestFound"));
    const int n = KeyCount(FKeyFieldCount);
    // Without index fields there is nothing to compare, so any visible record counts as found.
    if (n == 0)
        return true;
    if (n > 1 && CompareRows(key, *row, n - 1) != 0)
        return false;
    db::Field& last = *FLstIndexFlds[std::size_t(n) - 1].FldPtr;
    if (!IsStringKey(last))
        return CompareIndexField(n - 1, key, *row) == 0;
    const QVariant keyValue = FieldValueOf(key, last);
    const QString keyText = db::IsNullValue(keyValue) ? QString() : keyValue.toString();
    // The record's text is cut to the length of the key text: for the key "Mo", "Motor" becomes
    // "Mo" and matches. An empty or null key text matches any record that got this far.
    const QString text = FieldValueOf(*row, last).toString().left(keyText.size());
    return CompareTextByLocale() ? QString::localeAwareCompare(text, keyText) == 0 : text == keyText;
}

bool TInMemDataSetBaseKW::GotoNearestFoundOrReturn()
{
    // The bookmark is taken before the search, because GotoNearestFound moves the cursor even when
    // it finds nothing.
    const db::Bookmark mark = GetBookmark();
    if (GotoNearestFound())
        return true;
    GotoBookmark(mark);
    return false;
}

// The first ARangeKeyCount key fields choose the rows that stay visible, and APositionKeyCount
// fields choose the record to stand on. With counts 1 and 2 and the key (5, 10), rows with 5 in
// the first field remain, and the cursor goes to the first of them whose second field does not
// order before 10.
void TInMemDataSetBaseKW::SetRangeAndPositionOnIndexFields(int ARangeKeyCount, int APositionKeyCount)
{
    CancelRangeOnIndexFields();
    db::DisableControlsGuard guard(*this);
    CheckBrowseMode();
    const TRowObjKW& key = KeyRow(QStringLiteral("SetRangeAndPositionOnIndexFields"));
    if (ARangeKeyCount > 0) {
        FRangeOnIndexFieldsActive = true;
        // Deleted rows keep their flag, as they are invisible anyway.
        for (TRecordObjKW* row : *RecordObjList())
            if (!row->Deleted)
                row->InFilter = CompareRows(key, *row, ARangeKeyCount) == 0;
        Resync();
    }
    First();
    // With no more position fields than range fields the rows in the range tie with the key, so
    // the first record is already the right one.
    if (APositionKeyCount > ARangeKeyCount) {
        int pos = FindVisible(0, 1);
        while (pos >= 0 && CompareRows(key, *GetRowObj(pos), APositionKeyCount) > 0)
            pos = FindVisible(pos + 1, 1);
        if (pos < 0)
            Last();
        GotoPos(pos);
    }
}

void TInMemDataSetBaseKW::CancelRangeOnIndexFields()
{
    // Without an active range the InFilter flags are left alone, so flags set through
    // SetAllRecordsInFilter survive this call.
    if (!FRangeOnIndexFieldsActive)
        return;
    FRangeOnIndexFieldsActive = false;
    SetAllRecordsInFilter(true);
}

bool TInMemDataSetBaseKW::LocateFieldValue(const QString& AFieldName, const QVariant& AValue)
{
    db::Field& field = FieldByName(AFieldName);
    db::DisableControlsGuard guard(*this);
    CheckBrowseMode();
    QVariant value;
    try {
        // The value is brought to the field's own type first, because the loop below compares
        // variants with each other.
        value = field.Convert(AValue);
    } catch (const db::EDatabaseError&) { // a value the field cannot hold equals no record
        Last();
        return false;
    }
    for (int pos = FindVisible(0, 1); pos >= 0; pos = FindVisible(pos + 1, 1)) {
        const QVariant v = FieldValueOf(*GetRowObj(pos), field);
        // Null matches only null; it does not match an empty text or a zero.
        if (db::IsNullValue(v) ? db::IsNullValue(value) : v == value) {
            GotoPos(pos);
            return true;
        }
    }
    Last();
    return false;
}

// Fields are paired by name, and only data fields of this dataset that are no blobs are filled. A
// blob field is reported and left out, while the other fields are still copied.
bool TInMemDataSetBaseKW::CopyRecordsFromDataset(db::DataSet& ADataSet, int AMaxNoRecords)
{
    if (!ADataSet.Active())
        return false;
    FieldSyncList sync;
    for (int i = 0; i < ADataSet.Fields().Count(); ++i) {
        db::Field& source = ADataSet.Fields()[i];
        db::Field* own = FindField(source.FullName());
        if (!own || own->Kind() != db::FieldKind::Data)
            continue;
        if (IsBlobFieldType(own->DataType())) {
            S_EBoxRes(QStringLiteral("InMemDataSet %S does not support the Blob/Memo-Field: %S\r\nfor Assist-Mode.\r\n"
                                     "Please remove Assist-Flag for this field in the Schemabank-Editor."),
                      {Name(), own->FullName()});
            continue;
        }
        // The old flag has to be stored before SetReadOnly(false), or the list would later restore
        // the wrong state.
        sync.Pairs.push_back({own->ReadOnly(), &source, own});
        own->SetReadOnly(false);
    }
    db::DisableControlsGuard ownGuard(*this);
    db::DisableControlsGuard sourceGuard(ADataSet);
    // Copying begins at the current record of ADataSet, not at its first one. Afterwards the
    // source stands at its end or, if the limit stopped the loop, on the last record copied.
    for (int copied = 0; !ADataSet.Eof();) {
        Append();
        try {
            for (const TFieldSync& p : sync.Pairs) {
                const QVariant v = p.FieldRead->Value();
                if (db::IsNullValue(v))
                    p.FieldWrite->Clear();
                else
                    p.FieldWrite->SetValue(v);
            }
            Post();
        } catch (...) {
            // The half-filled record is dropped before the error goes on; records posted earlier
            // stay.
            Cancel();
            throw;
        }
        if (AMaxNoRecords > 0 && ++copied >= AMaxNoRecords)
            break;
        ADataSet.Next();
    }
    return true;
}

bool TInMemDataSetBaseKW::WriteFieldToStringList(int AIndex, QStringList& AList)
{
    const db::Field& field = Fields()[AIndex];
    // The null test comes first, so an empty blob field is merely left out, while one with content
    // raises.
    if (field.IsNull())
        return false;
    if (IsBlobFieldType(field.DataType()))
        SchemabankErrorFmt(QStringLiteral("InMemDataSet: Field %S has not valid datatyp to be exported to a StringList!"),
                           {field.FieldName()});
    AList << field.FieldName() << field.AsString();
    return true;
}

const QString& TInMemDataSetBaseKW::StringListLine(const QStringList& AList, int ALine)
{
    if (ALine < 0 || ALine >= AList.size())
        SchemabankErrorFmt(QStringLiteral("InMemDataSet: StringList ends at line %d before all records were read"),
                           {ALine + 1});
    // The reference points into AList, so it is good only while the list lives unchanged.
    return AList[ALine];
}

int TInMemDataSetBaseKW::StringListInt(const QString& AText)
{
    bool ok = false;
    const int v = AText.toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return v;
}

// A field takes two lines, its name and its text. ALine moves on only after both were found, and
// it also passes the lines of a calculated field, so the next pair is read from the right place.
void TInMemDataSetBaseKW::ReadFieldFromStringList(const QStringList& AList, int& ALine)
{
    db::Field& field = FieldByName(StringListLine(AList, ALine));
    const QString& text = StringListLine(AList, ALine + 1);
    ALine += 2;
    if (field.Kind() == db::FieldKind::Data) // calculated values come from their calculation
        field.SetAsString(text);
}

// The visible records are written as a record count, then for each record a field count and pairs
// of name and text. Two records with ID 1, NAME A and ID 2, NAME null give 2, 2, ID, 1, NAME, A,
// 1, ID, 2.
void TInMemDataSetBaseKW::WriteRecordsToStringList(QStringList& AList)
{
    db::DisableControlsGuard guard(*this);
    PostPending();
    QStringList records;
    int count = 0;
    for (First(); !Eof(); Next(), ++count) {
        QStringList lines;
        int fields = 0;
        for (int i = 0; i < Fields().Count(); ++i)
            fields += WriteFieldToStringList(i, lines) ? 1 : 0;
        records << QString::number(fields) << lines;
    }
    AList << QString::number(count) << records;
    First();
}

void TInMemDataSetBaseKW::ReadRecordsFromStringList(const QStringList& AList)
{
    db::DisableControlsGuard guard(*this);
    PostPending();
    // The old records are gone before the first line is read, so an error in the list does not
    // bring them back.
    ClearRecordObjList(false);
    int line = 0;
    const int count = StringListInt(StringListLine(AList, line++));
    for (int r = 0; r < count; ++r) {
        Append();
        try {
            const int fields = StringListInt(StringListLine(AList, line++));
            for (int f = 0; f < fields; ++f)
                ReadFieldFromStringList(AList, line);
            Post();
        } catch (...) {
            // Only the record being read is cancelled; the ones posted before it remain in the
            // dataset.
            Cancel();
            throw;
        }
    }
    First();
}
