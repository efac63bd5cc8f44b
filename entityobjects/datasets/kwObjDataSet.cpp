/*
 * Presents a list of entity objects in memory as a dataset: a row is an object of the list, and a
 * data field reads and writes one of its attributes. A list is attached while the dataset is
 * closed; FEntityObjList points to the one in use, and FOwnedList also holds it if it was created
 * here. Opening stores an attribute index per data field, which ReadValue and WriteValue rely on.
 * While FOnly1EntityObj is set, the list holds one object handed in by the caller, and adding or
 * deleting rows raises an error. Filtering and sorting work on the list itself.
 */
#include "datasets/kwObjDataSet.h"

#include "application/kwDialogUtils.h"
#include "entities/kwDBObjPool.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObj.h"
#include "metaobjects/kwMetObjSortSeek.h"
#include "utils/kwDateTime.h"
#include "utils/kwError.h"

using DT = TDomainKW_Type;
using FT = TFieldType;

TObjDataSetKW::TObjDataSetKW() = default;

// Closes first, because the open rows are objects of the list dropped next. Closing here rather
// than in a base destructor also lets virtual calls still reach this class's overrides.
TObjDataSetKW::~TObjDataSetKW()
{
    Close();
    DropEntityObjList();
}

// --- The list

void TObjDataSetKW::SetOptionsObjKW(TOptObjDataSetKWSet AValue)
{
    CheckInactive();
    FOptionsObjKW = AValue;
}

void TObjDataSetKW::CheckObjectList() const
{
    if (!FEntityObjList)
        InternalError(QStringLiteral("CheckObjectList"), QStringLiteral("Object list NIL"));
}

void TObjDataSetKW::DropEntityObjList()
{
    // The single object was handed in by the caller, so Clear gets false for it. This must happen
    // before the flag and the list are reset. A list that belongs to the caller is only forgotten,
    // not cleared.
    if (FOwnedList && FOnly1EntityObj)
        FOwnedList->Clear(false);
    FOnly1EntityObj = false;
    FOwnedList.reset();
    FEntityObjList = nullptr;
}

void TObjDataSetKW::SetEntityObjList(TEntityObjListKW* AList)
{
    CheckInactive();
    // Setting the list already in use must not drop it: if it is owned, that would destroy the
    // very list AList points to. A null AList detaches the current list and clears the meta entity
    // as well.
    if (AList != FEntityObjList)
        DropEntityObjList();
    FEntityObjList = AList;
    SetMetaEntity(AList ? AList->Entity() : nullptr);
}

void TObjDataSetKW::CreateEntityObjList(TObjectPoolKW* AObjectPool, bool AAddEmptyRecord)
{
    if (FEntityObjList)
        SchemabankError(QStringLiteral("EntityObjList already exists! Cannot create again."));
    if (!AObjectPool)
        SchemabankError(QStringLiteral("TObjDataSetKW.CreateEntityObjList: ObjectPool is nil!"));
    TEntityKW* entity = MetaEntity();
    if (!entity)
        SchemabankError(QStringLiteral("TObjDataSetKW.CreateEntityObjList: MetaEntity is nil!"));
    const TEntityObjListClassKW* listClass = AObjectPool->GetEntityObjListClassByEntity(entity);
    if (!listClass)
        SchemabankError(QStringLiteral("EntityObjListClass of ") + entity->Name() + QStringLiteral(" not found!"));
    std::unique_ptr<TEntityObjListKW> list = listClass->Create();
    if (AAddEmptyRecord)
        list->AppendEntityObj();
    // Ownership moves to FOwnedList only after this call, because SetEntityObjList resets
    // FOwnedList and would destroy a new list already stored there. If it raises because the
    // dataset is open, the local pointer frees the new list.
    SetEntityObjList(list.get());
    FOwnedList = std::move(list);
}

void TObjDataSetKW::ClearEntityObjList(bool AAddEmptyRecord)
{
    CheckInactive();
    CheckObjectList();
    // The flag is read here before it is reset below. Afterwards the list counts as an ordinary
    // one, and rows can be added and deleted again.
    FEntityObjList->Clear(!FOnly1EntityObj);
    FOnly1EntityObj = false;
    if (AAddEmptyRecord)
        FEntityObjList->AppendEntityObj();
}

void TObjDataSetKW::CreateEntityObjListWith1EntityObj(TObjectPoolKW* AObjPool, TEntityObjKW* AEntityObj)
{
    CheckInactive();
    CreateEntityObjList(AObjPool, false);
    // The list must not take the object before it is known to fit: a refused object stays the caller's.
    if (!FEntityObjList->EntityObjClass()->IsClassOf(AEntityObj)) {
        // The list, still empty, is detached but kept alive for the error call that uses it.
        // Leaving the method destroys it, so a later attempt does not fail because a list already
        // exists.
        const std::unique_ptr<TEntityObjListKW> list = std::move(FOwnedList);
        FEntityObjList = nullptr;
        RaiseEntityObjError(QStringLiteral("AddEntityObj: Wrong EntityObjClass for List!"), list.get());
    }
    FEntityObjList->AddEntityObj(std::unique_ptr<TEntityObjKW>(AEntityObj));
    // Set last, because CreateEntityObjList goes through DropEntityObjList, which resets the flag.
    FOnly1EntityObj = true;
}

const TEntityObjClassKW* TObjDataSetKW::EntityObjClass() const
{
    CheckObjectList();
    return FEntityObjList->EntityObjClass();
}

// --- Rows

TRowObjKW* TObjDataSetKW::GetRowObj(int AIndex) const
{
    CheckObjectList();
    return FEntityObjList->GetEntityObj(AIndex);
}

quint64 TObjDataSetKW::GetRowObjID(const TRowObjKW& ARowObj) const
{
    CheckObjectList();
    return Obj(ARowObj).UniqueID();
}

bool TObjDataSetKW::IsRowDeleted(int AIndex) const
{
    CheckObjectList();
    return FEntityObjList->GetEntityObj(AIndex)->Deleted();
}

bool TObjDataSetKW::IsRowInFilter(int AIndex) const
{
    CheckObjectList();
    return FEntityObjList->IsEntityObjInScope(FEntityObjList->GetEntityObj(AIndex));
}

std::unique_ptr<TRowObjKW> TObjDataSetKW::CreateRowObj()
{
    return EntityObjClass()->Create();
}

void TObjDataSetKW::DeleteRowObj(TRowObjKW& ARowObj)
{
    if (FOnly1EntityObj)
        SchemabankError(QStringLiteral("TObjDataSetKW ") + Name() +
                        QStringLiteral(" work on exactly 1 EntityObj and is not allowed to delete EntityObjs!"));
    CheckObjectList();
    TEntityObjKW& obj = Obj(ARowObj);
    // A new object leaves the list altogether. Any other object stays in it marked as deleted, so
    // IsRowDeleted can report it and IsActiveRowValid rejects it.
    if (obj.New())
        FEntityObjList->RemoveEntityObj(&obj, true);
    else
        obj.SetDeleted(true);
}

void TObjDataSetKW::AddRowObj(std::unique_ptr<TRowObjKW>&& ARowObj)
{
    if (FOnly1EntityObj)
        SchemabankError(QStringLiteral("TObjDataSetKW ") + Name() +
                        QStringLiteral(" work on one EntityObj and is not allowed to add additional EntityObjs!"));
    CheckObjectList();
    // The object is released from its row pointer and wrapped again under its entity type, so it
    // has one owner at a time. The caller's pointer is empty from here on.
    FEntityObjList->AddEntityObj(std::unique_ptr<TEntityObjKW>(&Obj(*ARowObj.release())));
}

void TObjDataSetKW::CopyRowObj(const TRowObjKW& ASource, TRowObjKW& ADest)
{
    Obj(ASource).AssignTo(Obj(ADest));
}

bool TObjDataSetKW::IsActiveRowValid() const
{
    CheckObjectList();
    const TEntityObjKW* obj = ActiveEntityObj();
    // The active object can stop being a valid row without leaving the list, by being marked as
    // deleted or by falling out of the list's scope.
    return obj && !obj->Deleted() && FEntityObjList->IsEntityObjInScope(obj);
}

// --- Fields

void TObjDataSetKW::InitFieldDefs()
{
    TMetaObjDataSetBaseKW::InitFieldDefs(); // the meta link must be active
    CheckObjectList();
    if (InitFieldDefsFromPersistentFields())
        return;
    FieldDefs().Clear();
    if (SkemaHelperImpl().HasOption(TOptDataSetKW::ogNotMetaAware))
        return;
    // The attributes are read from a temporary object, so the definitions can be built even when
    // the list is empty. An attribute without a domain becomes ftUnknown with size 0.
    const std::unique_ptr<TEntityObjKW> probe = EntityObjClass()->Create();
    for (const TAttributeLinkObjKW* a : *probe) {
        const TDomainKW* d = a->Domain();
        FieldDefs().Add(a->AttributeLink()->Name(), d ? d->FieldType() : FT::ftUnknown, d ? d->FieldTypeSize() : 0,
                        a->AttributeLink()->Required());
    }
}

void TObjDataSetKW::DoAfterInternalOpen()
{
    // Names are resolved to attribute indexes once per opening, so AttrOf needs no name search for
    // each value. An index found on this temporary object is used for every row, which requires
    // the rows to have their attributes in the same order.
    const std::unique_ptr<TEntityObjKW> probe = EntityObjClass()->Create();
    for (int i = 0; i < Fields().Count(); ++i) {
        const db::Field& f = Fields()[i];
        if (f.FieldNo() <= 0)
            continue;
        const TAttributeLinkObjKW* a = probe->GetAttributeLinkObjByAttrLinkName(f.FieldName());
        if (!a)
            SchemabankError(QStringLiteral("TObjDataSetKW.InternalGetFieldData: Field ") + f.FieldName() +
                            QStringLiteral(" cannot be found in EntityObject!"));
        if (!ObjDataSetFieldList()->GetObjDataSetFieldByField(f))
            SchemabankError(QStringLiteral("TObjDataSetKW.InternalGetFieldData: Field ") + f.FieldName() +
                            QStringLiteral(" cannot be found in FieldList!"));
        ObjDataSetFieldList()->SetFieldObjIndex(f, probe->GetAttributeLinkObjIdxByAttributeLinkObj(a));
    }
}

// Works only for fields whose index DoAfterInternalOpen has stored; fields without a positive
// field number are skipped there.
TAttributeLinkObjKW& TObjDataSetKW::AttrOf(const db::DataRow& ARow, const db::Field& AField) const
{
    return *Obj(ARow).GetAttributeLinkObj(ObjDataSetFieldList()->GetFieldObjIndex(AField));
}

QVariant TObjDataSetKW::ReadValue(const db::DataRow& row, const db::Field& field) const
{
    TAttributeLinkObjKW& a = AttrOf(row, field);
    if (a.IsNull())
        return {};
    switch (a.DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        return a.AsString();
    case DT::DomainKW_Type_Bit:
        return a.AsBoolean();
    case DT::DomainKW_Type_Float:
        return a.AsFloat();
    case DT::DomainKW_Type_Integer:
        // The field's type sets the width: 70000 fits an ftInteger field but lies above the
        // smallint maximum of 32767. Field types not listed here read as null.
        switch (field.DataType()) {
        case FT::ftSmallint:
            return field.Convert(a.AsInteger()); // the field's range error outside the smallint range
        case FT::ftInteger:
            return a.AsInteger();
        case FT::ftLargeint:
            return qlonglong(a.AsInt64());
        default:
            return {};
        }
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime: {
        QDate date;
        QTime time;
        // All three domain types hold a full date-time, and the field's type picks the part: noon
        // on some day gives that day for ftDate, 12:00 for ftTime and both for ftDateTime.
        S_SplitDateTime(a.AsDateTime(), date, time);
        switch (field.DataType()) {
        case FT::ftDate:
            return date;
        case FT::ftTime:
            return time;
        case FT::ftDateTime:
            return date.isValid() ? WallClock(date, time) : QDateTime();
        default:
            return {};
        }
    }
    case DT::DomainKW_Type_Blob:
        return a.AsBlobObj()->Bytes();
    default:
        throw db::EDatabaseError(QStringLiteral("Unsupported field type (%1) in field %2")
                                     .arg(db::FieldTypeName(field.DataType()), field.DisplayLabel()));
    }
}

void TObjDataSetKW::WriteValue(db::DataRow& row, const db::Field& field, const QVariant& value)
{
    TAttributeLinkObjKW& a = AttrOf(row, field);
    // Null is handled before any conversion, which would turn it into a real value: toInt() of a
    // null variant gives 0.
    if (db::IsNullValue(value)) {
        a.SetIsNull(true);
        return;
    }
    const FT type = field.DataType();
    switch (a.DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        a.SetAsString(value.toString());
        break;
    case DT::DomainKW_Type_Bit:
        a.SetAsBoolean(value.toBool());
        break;
    case DT::DomainKW_Type_Float:
        a.SetAsFloat(value.toDouble());
        break;
    case DT::DomainKW_Type_Integer:
        // A large integer needs its own path: 3000000000 is above the 32-bit maximum of 2147483647
        // and would not survive toInt().
        if (type == FT::ftSmallint || type == FT::ftInteger)
            a.SetAsInteger(value.toInt());
        else if (type == FT::ftLargeint)
            a.SetAsInt64(value.toLongLong());
        break;
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        if (type == FT::ftDate)
            a.SetAsDateTime(S_QDateTimeToDateTime(WallClock(value.toDate())));
        else if (type == FT::ftTime) // a time of day is a date-time on the zero day
            a.SetAsDateTime(S_QDateTimeToDateTime(WallClock(S_DateTimeEpoch(), value.toTime())));
        else if (type == FT::ftDateTime)
            a.SetAsDateTime(S_QDateTimeToDateTime(value.toDateTime()));
        break;
    case DT::DomainKW_Type_Blob:
        a.AsBlobObj()->SetBytes(value.toByteArray());
        break;
    default:
        a.SetAsVariant(value);
        break;
    }
}

// --- Searching and sorting

void TObjDataSetKW::LocateObjByPk(const TEntityObjKW& AEntityObj)
{
    // Nothing is returned, so a caller learns of a missing object from Eof, which ends the loop.
    // Eof is tested first so that the active object is read only while there is a current row.
    db::DisableControlsGuard guard(*this);
    First();
    while (!Eof() && !ActiveEntityObj()->EqualWherePK(AEntityObj))
        Next();
}

void TObjDataSetKW::SetFilterByQBE(TQBEDataSetKW& AQBEDataSet)
{
    CheckObjectList();
    // Both states are saved before Close and the new filter setting change them; the error path
    // needs them too, to put the filter flag back and reopen the dataset.
    const bool wasActive = Active();
    const bool wasFiltered = FEntityObjList->QBEFilterActive();
    Close();
    FEntityObjList->SetQBEFilterActive(true);
    try {
        TEntityObjListSQLHelperKW::SetQBEFlagByQBEDataSet(*FEntityObjList, AQBEDataSet, true);
    } catch (...) {
        // A half-marked list would show an arbitrary subset: the filter goes back to how it was.
        FEntityObjList->SetQBEFilterActive(wasFiltered);
        if (wasActive)
            Open();
        throw;
    }
    if (wasActive)
        Open();
}

void TObjDataSetKW::SortByIndexFields()
{
    CheckObjectList();
    db::DisableControlsGuard guard(*this);
    // Comes before the sort so that the list is not reordered in the middle of an edit.
    if (Active())
        CheckBrowseMode();
    const TEntityKW* entity = FEntityObjList->Entity();
    TSortAndSeekByAttrLinksKW keys;
    ForEachIndexField([&](const QString& name, bool descending) {
        TAttributeLinkKW* link = entity->GetAttributeLinkByName(name);
        if (!link) {
            // The unknown name is reported and adds no key, but keys already collected still
            // count: with A followed by an unknown X, the list is sorted by A.
            S_EBoxRes(QStringLiteral("Index Field %S not found in TObjDataSet"), {name});
            return false;
        }
        keys.Add(link, descending);
        return true;
    });
    // Without a usable key the list keeps its present order.
    if (keys.Count() > 0)
        FEntityObjList->SortListByAttrLinks(keys);
    // The rows have moved under the open dataset, so it must fetch them again. The cursor ends on
    // the first row, not on the record it was on before.
    if (Active()) {
        Resync();
        First();
    }
}
