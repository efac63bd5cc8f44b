#pragma once
// TObjDataSetKW: a list of entity objects shown as a meta-aware dataset. Every record is one entity
// object of the list, every data field one of the object's attribute-link objects, found by the field's
// name when the dataset opens. Posting changes the objects in memory only; writing them to the database
// is the caller's business. Code reaches the object of the current record through ActiveEntityObj.
//
// The dataset is bound to the meta model like every meta-aware dataset (kwDBTablBase.h): it opens only
// with an active MetaSource and an entity, which it takes from the list it is given, and hooks its fields
// to the entity's attribute links, so labels, formats, read-only and required flags come from the model
// and every write passes the schema bank's formatting and validation before it reaches the object. The
// object family's default options leave out defaults for new records and the schema bank's dataset
// events; OptionsKW switches them on. With ogNotMetaAware only persistent fields are shown.
//
// The list comes from an object pool (CreateEntityObjList: the dataset owns it and its objects), from
// outside (SetEntityObjList: borrowed), or holds exactly one object of the caller (single-object mode:
// records can be edited but neither added nor deleted, and the object outlives the dataset). Replacing
// or clearing an owned list frees it, never the caller's one object.
//
// Without persistent fields there is one field per attribute-link object of the list's class, typed by
// its domain. Values move by the attribute's domain type: String and Memo as QString, Bit as bool, Float
// as double, Integer as int or qint64 by the field's type (a smallint field refuses a value outside its
// range), Date, Time and DateTime as QDate, QTime or QDateTime by the field's type, Blob as QByteArray.
// Integer and date domains under any other field type read as null and ignore writes; binary, object and
// unknown domains cannot be read.
//
// Deleting a record removes and frees an object never written to the database; any other object is
// marked deleted and stays in the list, hidden, for a later database delete. A new record becomes a new
// object appended at the list's end. IndexFieldNames ("NAME DESC;ID") sorts the list by attribute links.
//
// Foreign-key fields get relationship links of the class registered for the framework's datasets
// (DBRelatLinkClass, the database link unless replaced); with none registered the dataset builds none and
// ogCheckRelatFields has nothing to check.
//
// OptionsObjKW holds the two options that concern forms: ogShowDataForDesign (sample rows instead of
// objects inside a form designer) and ogUseActiveStoredForRuntime (an Active stored in a form file opens
// the dataset at run time). Datasets are made in code here, with neither a designer nor form files, so
// neither option changes what the dataset does.
#include "datasets/kwDBTablBase.h"
#include "datasets/kwDBTables.h"
#include "entities/kwDBObjList.h"

class TObjectPoolKW;

enum class TOptObjDataSetKW { ogShowDataForDesign, ogUseActiveStoredForRuntime };
using TOptObjDataSetKWSet = TEnumSetKW<TOptObjDataSetKW>;

class TObjDataSetKW : public TMetaObjDataSetBaseKW, public TIndexFieldNamesSortKW
{
public:
    TObjDataSetKW();
    ~TObjDataSetKW() override;

    TOptObjDataSetKWSet OptionsObjKW() const { return FOptionsObjKW; }
    void SetOptionsObjKW(TOptObjDataSetKWSet AValue); // only while closed

    TEntityObjListKW* EntityObjList() const { return FEntityObjList; }
    // Borrows AList (nullptr: none) and makes its entity the MetaEntity; the list held before is let go
    // (see above) and single-object mode ends. Setting the list already held only takes its entity again.
    // Only while closed.
    void SetEntityObjList(TEntityObjListKW* AList);
    // A new, owned list of the pool's list class for the bound MetaEntity, with one new object when asked.
    void CreateEntityObjList(TObjectPoolKW* AObjectPool, bool AAddEmptyRecord);
    // Frees the list's objects (in single-object mode the caller's object is only let go), optionally
    // appending one new object. Only while closed.
    void ClearEntityObjList(bool AAddEmptyRecord);
    // An owned list holding only AEntityObj, which stays the caller's. Only while closed.
    void CreateEntityObjListWith1EntityObj(TObjectPoolKW* AObjPool, TEntityObjKW* AEntityObj);
    bool Only1EntityObj() const { return FOnly1EntityObj; }
    bool EntityObjListOwned() const { return FOwnedList != nullptr; }

    const TEntityObjClassKW* EntityObjClass() const;
    TEntityObjKW* ActiveEntityObj() const { return static_cast<TEntityObjKW*>(ActiveRowObj()); }
    // The edit copy while editing, the new object while inserting.
    TEntityObjKW* ActiveEntityObjIncludingState() const
    {
        return static_cast<TEntityObjKW*>(ActiveRowObjIncludingState());
    }
    // Steps from the first record until the current object has AEntityObj's key; at the end when none has.
    void LocateObjByPk(const TEntityObjKW& AEntityObj);

    // Shows only the objects that meet the conditions of AQBEDataSet: the list's filter by example is
    // switched on and every object marked (TEntityObjListSQLHelperKW::SetQBEFlagByQBEDataSet). An open
    // dataset is closed for it and opened again.
    void SetFilterByQBE(TQBEDataSetKW& AQBEDataSet);

    // Sorts the list by IndexFieldNames (an unknown name shows an error box and ends the sort keys there)
    // and, when open, goes to the first record.
    void SortByIndexFields() override;
    // A form posts it.
    bool PostWithForm() override { return true; }

    TRelatLinkClassKW RelatLinkClass() const override { return DBRelatLinkClass(); }

protected:
    TRowObjKW* GetRowObj(int AIndex) const override;
    quint64 GetRowObjID(const TRowObjKW& ARowObj) const override;
    bool IsRowDeleted(int AIndex) const override;
    bool IsRowInFilter(int AIndex) const override;
    int RowCount() const override { return FEntityObjList ? FEntityObjList->Count() : 0; }
    std::unique_ptr<TRowObjKW> CreateRowObj() override;
    void DeleteRowObj(TRowObjKW& ARowObj) override;
    void AddRowObj(std::unique_ptr<TRowObjKW>&& ARowObj) override;
    void CopyRowObj(const TRowObjKW& ASource, TRowObjKW& ADest) override;
    bool IsActiveRowValid() const override;

    QVariant ReadValue(const db::DataRow& row, const db::Field& field) const override;
    void WriteValue(db::DataRow& row, const db::Field& field, const QVariant& value) override;
    void InitFieldDefs() override;
    void DoAfterInternalOpen() override;

    static const TEntityObjKW& Obj(const TRowObjKW& ARow) { return static_cast<const TEntityObjKW&>(ARow); }
    static TEntityObjKW& Obj(TRowObjKW& ARow) { return static_cast<TEntityObjKW&>(ARow); }

private:
    void CheckObjectList() const;
    TAttributeLinkObjKW& AttrOf(const db::DataRow& ARow, const db::Field& AField) const;
    // Lets go of the list: an owned one is freed, except the caller's object of single-object mode.
    void DropEntityObjList();

    TOptObjDataSetKWSet FOptionsObjKW{TOptObjDataSetKW::ogShowDataForDesign};
    TEntityObjListKW* FEntityObjList = nullptr;
    std::unique_ptr<TEntityObjListKW> FOwnedList;
    bool FOnly1EntityObj = false;
};
