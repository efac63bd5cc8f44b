/*
 * Keeps an owning, ordered list of entity objects and offers moving, copying, searching, sorting,
 * expanding and storing on top of the container FLxtEntityObjList. A derived list supplies the
 * item class, entity index and schema bank; new rows, class checks and relation lookups are built
 * from these. Objects enter and leave as unique_ptr, while raw pointers handed out by searches
 * stay owned by the list. FScope decides which objects the searches see; copying, moving, sorting
 * and saving ignore it. Seeking needs a list already sorted with the same keys and directions.
 */
#include "entities/kwDBObjList.h"

#include "metaobjects/kwMetObj.h"
#include "metaobjects/kwMetObjSortSeek.h"
#include "entities/kwDBObjStreamRead.h"
#include "objects/kwStdObjStreamHelper.h"

#include "db/DataSet.h"

#include <QSaveFile>

using LS = TEntityObjListScope;

namespace {

// These texts are shared between methods, so the method named in a message is not always the one
// that raised it: MoveEntityObjToEndOfList uses both this text and KRemove.
const char* const KWrongClass = "AddEntityObj: Wrong EntityObjClass for List!";
const char* const KRemove = "RemoveEntityObj: Cannot find EntityObj in List!";
const char* const KSearchClass = "Class of search EntityObj and EntityObjList does not fit!";
const char* const KNoRelat = "Relationship between the entities could not found!";

// Turns a missing attribute into an error that names it and the list, so the comparison methods
// can dereference the result directly. A null link is reported with an empty name.
TAttributeLinkObjKW* KeyValue(const TEntityObjListKW& AList, const TEntityObjKW* AObj, const TAttributeLinkKW* ALink)
{
    TAttributeLinkObjKW* a = AObj->GetAttributeLinkObjByAttributeLink(ALink);
    if (!a)
        RaiseEntityObjError(QStringLiteral("The AttributeLink cannot be found! / Attribute-Name: ") +
                                (ALink ? ALink->Name() : QString()),
                            &AList);
    return a;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Class functions and meta model

const TEntityObjClassKW* TEntityObjListKW::EntityObjClass() const
{
    // One of three hooks, with EntityIdx and Schemabank, that a concrete list must override.
    // NewItem and CheckItemClass depend on this one; Meta and Entity depend on the other two.
    RaiseMethodHasToBeOverwritten();
}

int TEntityObjListKW::EntityIdx() const
{
    RaiseMethodHasToBeOverwritten();
}

TSchemabankKW* TEntityObjListKW::Schemabank() const
{
    RaiseMethodHasToBeOverwritten();
}

TMetaKW* TEntityObjListKW::Meta() const
{
    return SchemabankMeta(Schemabank());
}

TEntityKW* TEntityObjListKW::Entity() const
{
    return Meta()->Entities(EntityIdx());
}

QString TEntityObjListKW::ConnectionName() const
{
    return Meta()->ConnectionName();
}

const TEntityObjListClassKW* TEntityObjListKW::EntityObjEntityObjListClass() const
{
    // The list class is known to the items, so a temporary object is created just to ask it and is
    // destroyed on return. Avoid calling this inside a loop.
    return NewItem()->EntityObjListClass();
}

std::unique_ptr<TEntityObjKW> TEntityObjListKW::NewItem() const
{
    return EntityObjClass()->Create();
}

// AMsg lets each caller report a mismatch in its own terms; the expected class comes from the
// EntityObjClass override.
void TEntityObjListKW::CheckItemClass(const TEntityObjKW* AEntityObj, const char* AMsg) const
{
    if (!EntityObjClass()->IsClassOf(AEntityObj))
        RaiseEntityObjError(QString::fromLatin1(AMsg), this);
}

// ---------------------------------------------------------------------------------------------------------
// Adding, removing, moving

void TEntityObjListKW::AddEntityObj(std::unique_ptr<TEntityObjKW> AEntityObj)
{
    CheckItemClass(AEntityObj.get(), KWrongClass);
    FLxtEntityObjList.Add(std::move(AEntityObj));
}

// Takes the pointer by reference so that ownership moves only on success: after false the caller
// still holds the object, after true its pointer is empty. The lookup sees objects in scope only
// and also sets the Found flag of the passed object.
bool TEntityObjListKW::AddEntityObjIfPKNew(std::unique_ptr<TEntityObjKW>& AEntityObj)
{
    if (SearchListByPK(*AEntityObj))
        return false;
    AddEntityObj(std::move(AEntityObj));
    return true;
}

TEntityObjKW* TEntityObjListKW::AppendEntityObj()
{
    std::unique_ptr<TEntityObjKW> obj = NewItem();
    // The raw pointer must be taken before the move empties obj. The class check of AddEntityObj
    // is not needed, because NewItem creates the list's own item class.
    TEntityObjKW* p = obj.get();
    FLxtEntityObjList.Add(std::move(obj));
    return p;
}

void TEntityObjListKW::InsertEntityObj(int AIndex, std::unique_ptr<TEntityObjKW> AEntNew)
{
    // Ownership is given up only after the insert has succeeded. If Insert throws, AEntNew still
    // owns the object and frees it.
    FLxtEntityObjList.Insert(AIndex, AEntNew.get());
    AEntNew.release();
}

void TEntityObjListKW::InsertEntityObjAfterObj(std::unique_ptr<TEntityObjKW> AEntNew, const TEntityObjKW* AEntPos)
{
    const int idx = IndexOf(AEntPos);
    if (idx < 0)
        RaiseEntityObjError(QStringLiteral("InsertEntityObjAfterObj: Old EntityObj could not be found in List!"), this);
    // With the reference object at index 2 the new one goes to 3. If 2 was the last index, 3
    // equals Count and the insert becomes an append.
    InsertEntityObj(idx + 1, std::move(AEntNew));
}

// An object that is not in the list gives a null result and a negative former index, not an error.
// RemoveEntityObj is the variant that raises.
std::unique_ptr<TEntityObjKW> TEntityObjListKW::Remove(const TEntityObjKW* AEntObj, int* AFormerIndex)
{
    const int idx = IndexOf(AEntObj);
    if (AFormerIndex)
        *AFormerIndex = idx;
    return idx < 0 ? nullptr : Delete(idx);
}

std::unique_ptr<TEntityObjKW> TEntityObjListKW::Delete(int AIndex)
{
    // The container only detaches the object and returns it, so it must be wrapped here to keep an
    // owner. A caller that ignores the result thereby destroys the object.
    return std::unique_ptr<TEntityObjKW>(FLxtEntityObjList.Delete(AIndex));
}

std::unique_ptr<TEntityObjKW> TEntityObjListKW::RemoveEntityObj(const TEntityObjKW* AEntityObj, bool AFree)
{
    // A null argument is treated like an unknown object and ends in the same error.
    std::unique_ptr<TEntityObjKW> obj = AEntityObj ? Remove(AEntityObj) : nullptr;
    if (!obj)
        RaiseEntityObjError(QString::fromLatin1(KRemove), this);
    // With AFree the object is destroyed here and the returned pointer is empty, so pointers to it
    // held elsewhere become invalid.
    if (AFree)
        obj.reset();
    return obj;
}

std::unique_ptr<TEntityObjKW> TEntityObjListKW::RemoveLastEntityObj(bool AFree)
{
    return RemoveEntityObj(LastEntityObj(), AFree);
}

// Swaps ownership in place: the list takes the new object and the caller's pointer receives the
// one that was at AIndex.
void TEntityObjListKW::ExchangeEntityObjPtr(int AIndex, std::unique_ptr<TEntityObjKW>& AEntObjPtr)
{
    TEntityObjKW* old = FLxtEntityObjList.ExchangeObject(AEntObjPtr.get(), AIndex);
    // Release has to come before reset. Otherwise reset would delete the object that the list has
    // just taken over.
    AEntObjPtr.release();
    AEntObjPtr.reset(old);
}

void TEntityObjListKW::MoveEntityObjToList(TEntityObjKW* AEntityObj, TEntityObjListKW& AToList, int AToIdxSt)
{
    // Inserting first means that a failing insert leaves the source list as it was. For a short
    // time both lists hold the pointer, until Remove succeeds or the insert is undone below.
    AToList.FLxtEntityObjList.Insert(AToIdxSt, AEntityObj);
    if (FLxtEntityObjList.Remove(AEntityObj) < 0) {
        // The object was never ours: the target must not own it twice over.
        AToList.FLxtEntityObjList.Delete(AToIdxSt);
        RaiseEntityObjError(QString::fromLatin1(KRemove), this);
    }
}

void TEntityObjListKW::MoveEntityObjToEndOfList(TEntityObjKW* AEntityObj, TEntityObjListKW& AToList)
{
    // Class and membership are both checked before anything changes, so an error from either check
    // leaves both lists untouched.
    AToList.CheckItemClass(AEntityObj, KWrongClass);
    if (IndexOf(AEntityObj) < 0)
        RaiseEntityObjError(QString::fromLatin1(KRemove), this);
    FLxtEntityObjList.Remove(AEntityObj);
    AToList.FLxtEntityObjList.Add(AEntityObj);
}

void TEntityObjListKW::MoveListToList(TEntityObjListKW& AToList)
{
    // For an empty list the range is 0 to -1 and the loop does not run. The target's Count as
    // start index appends behind its existing objects.
    MoveListToListByIndex(0, Count() - 1, AToList, AToList.Count());
}

void TEntityObjListKW::MoveListToListByIndex(int AFromIdxSt, int AFromIdxEnd, TEntityObjListKW& AToList, int AToIdxSt)
{
    for (int i = AFromIdxSt; i <= AFromIdxEnd; ++i) {
        // Reading stays at AFromIdxSt because each Delete moves the next object into that place; i
        // only counts. Moving 1 to 2 of [a,b,c,d] to index 0 of [x] takes b, then c, both from
        // index 1, and leaves [a,d] and [b,c,x].
        TEntityObjKW* obj = FLxtEntityObjList.Items(AFromIdxSt);
        AToList.FLxtEntityObjList.Insert(AToIdxSt++, obj);
        FLxtEntityObjList.Delete(AFromIdxSt);
    }
}

// The copy gets the item class of this list, and the caller owns it. AEntityObj need not be a
// member of the list.
std::unique_ptr<TEntityObjKW> TEntityObjListKW::CloneEntityObj(const TEntityObjKW& AEntityObj) const
{
    std::unique_ptr<TEntityObjKW> clone = NewItem();
    AEntityObj.AssignTo(*clone);
    return clone;
}

TEntityObjKW* TEntityObjListKW::CloneAndAppendEntityObj(const TEntityObjKW& AEntityObj)
{
    std::unique_ptr<TEntityObjKW> clone = CloneEntityObj(AEntityObj);
    TEntityObjKW* p = clone.get();
    AddEntityObj(std::move(clone));
    return p;
}

// The clone is created by this list, not by AToList, so it has this list's item class.
// CopyListToList differs: there the target list creates the clones.
void TEntityObjListKW::CloneEntityObjAndInsertToList(const TEntityObjKW& AEntityObj, TEntityObjListKW& AToList,
                                                     int AToIdxSt) const
{
    AToList.InsertEntityObj(AToIdxSt, CloneEntityObj(AEntityObj));
}

void TEntityObjListKW::CopyListToList(TEntityObjListKW& AToList) const
{
    for (const TEntityObjKW* obj : FLxtEntityObjList)
        AToList.CloneAndAppendEntityObj(*obj);
}

void TEntityObjListKW::CopyListToListByIndex(int AFromIdxSt, int AFromIdxEnd, TEntityObjListKW& AToList,
                                             int AToIdxSt) const
{
    // The target index advances with each clone, which keeps the source order. Without the
    // increment the range would arrive reversed.
    for (int i = AFromIdxSt; i <= AFromIdxEnd; ++i)
        CloneEntityObjAndInsertToList(*GetEntityObj(i), AToList, AToIdxSt++);
}

// ---------------------------------------------------------------------------------------------------------
// Scope and filters

void TEntityObjListKW::SetScope(TEntityObjListScopeSet AScope)
{
    // A flag and its opposite cannot be asked for together, for example deleted and not deleted.
    // Giving neither of a pair is accepted. FScope is assigned only after the check, so the old
    // scope survives an error.
    const auto both = [&](LS A, LS B) { return AScope.Contains(A) && AScope.Contains(B); };
    if (both(LS::lobjscDeleted, LS::lobjscNotDeleted) || both(LS::lobjscNew, LS::lobjscNotNew) ||
        both(LS::lobjscModified, LS::lobjscNotModified))
        RaiseEntityObjError(QStringLiteral("The EntityObjList-Scope-Set makes no sense!"), this);
    FScope = AScope;
}

void TEntityObjListKW::SetScopeKeepActiveFlags(TEntityObjListScopeSet ANewScope)
{
    // The two filter flags must be saved before SetScope overwrites FScope. They are added back
    // afterwards, so filter flags already contained in ANewScope also stay set.
    const TEntityObjListScopeSet filters =
        FScope & TEntityObjListScopeSet{LS::lobjscFilterActive, LS::lobjscQBEFilterActive};
    SetScope(ANewScope);
    FScope = FScope | filters;
}

void TEntityObjListKW::SetFilterActive(bool AValue)
{
    // This switches only the scope flag. The marks on the single objects are set separately,
    // through SetFilterAll and the SetFilterBy methods.
    AValue ? FScope.Include(LS::lobjscFilterActive) : FScope.Exclude(LS::lobjscFilterActive);
}

void TEntityObjListKW::SetQBEFilterActive(bool AValue)
{
    AValue ? FScope.Include(LS::lobjscQBEFilterActive) : FScope.Exclude(LS::lobjscQBEFilterActive);
}

bool TEntityObjListKW::IsEntityObjInScope(const TEntityObjKW* AEntObj) const
{
    return AEntObj && AEntObj->MatchesScope(FScope);
}

bool TEntityObjListKW::IsEntityObjIndexInScope(int AIndex) const
{
    // The bounds are tested before the object is fetched, so any index may be passed; one outside
    // the list is simply not in scope.
    return AIndex >= 0 && AIndex < Count() && IsEntityObjInScope(GetEntityObj(AIndex));
}

void TEntityObjListKW::SetFilterAll(bool AFilter)
{
    // Marks objects in and out of scope alike, unlike the SetFilterBy methods, which reach their
    // object through a scoped search.
    for (TEntityObjKW* obj : FLxtEntityObjList)
        obj->SetInFilter(AFilter);
}

void TEntityObjListKW::SetQBEFilterAll(bool AQBEFlag)
{
    for (TEntityObjKW* obj : FLxtEntityObjList)
        obj->SetInQBE(AQBEFlag);
}

void TEntityObjListKW::SetFilterByPK(TEntityObjKW& APKEntityObj, bool ASetTo)
{
    // Without a match nothing is marked and no error is raised; the caller can read the outcome
    // from the Found flag of APKEntityObj.
    if (TEntityObjKW* obj = SearchListByPK(APKEntityObj))
        obj->SetInFilter(ASetTo);
}

void TEntityObjListKW::SetFilterByEntityObj(TEntityObjKW& AEntityObj, bool ASetTo)
{
    if (TEntityObjKW* obj = SearchListByEntityObj(AEntityObj))
        obj->SetInFilter(ASetTo);
}

// An explicit relation takes precedence. Otherwise it is looked up from this list's entity to
// AOther, and having none is an error, so callers never get null.
const TRelatKW* TEntityObjListKW::RelatTo(const TEntityKW* AOther, const TRelatKW* ARelat) const
{
    const TRelatKW* relat = ARelat ? ARelat : Entity()->GetRelatbyRelatedEntityIncludingSubst(AOther, nullptr);
    if (!relat)
        RaiseEntityObjError(QString::fromLatin1(KNoRelat), this);
    return relat;
}

void TEntityObjListKW::SetFilterByRelatedEntityList(const TEntityObjListKW& AEntObjList, const TRelatKW* ARelat,
                                                    bool ASetTo)
{
    const TRelatKW* relat = RelatTo(AEntObjList.Entity(), ARelat);
    // Objects start with the opposite mark, and those matched below are then switched to ASetTo.
    // An empty related list therefore leaves them all at !ASetTo.
    SetFilterAll(!ASetTo);
    std::unique_ptr<TEntityObjKW> scratch = NewItem();
    for (const TEntityObjKW* related : AEntObjList) {
        // The scratch object is reused, so it must be cleared each time. A value left from the
        // previous related object would act as an extra search condition.
        scratch->ClearAllAttrValues();
        related->CopyAllAttrToRelatedEntityObj(*scratch, relat);
        SetFilterByEntityObj(*scratch, ASetTo);
    }
}

bool TEntityObjListKW::Modified() const
{
    // New and deleted objects count as changes even if no attribute was edited, and scope plays no
    // part, so hidden changes are reported too.
    for (const TEntityObjKW* obj : FLxtEntityObjList)
        if (obj->Modified() || obj->Deleted() || obj->New())
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Searching

TEntityObjKW* TEntityObjListKW::SearchListByPK(TEntityObjKW& AEntityObj) const
{
    CheckItemClass(&AEntityObj, KSearchClass);
    AEntityObj.SetFound(false);
    const TIndexKW* pk = Entity()->IndexPK();
    const int n = pk ? pk->IndexMembersCount() : 0;
    for (TEntityObjKW* obj : FLxtEntityObjList) {
        if (!IsEntityObjInScope(obj))
            continue;
        bool same = true;
        // The comparison goes by position: the first n attributes of an object must be its primary
        // key attributes, in the same order in both objects.
        for (int i = 0; i < n && same; ++i)
            same = obj->GetAttributeLinkObj(i)->CompareValue(*AEntityObj.GetAttributeLinkObj(i)) == 0;
        if (same) {
            AEntityObj.SetFound(true);
            return obj;
        }
    }
    return nullptr;
}

// Search by example: null attributes of AEntityObj match anything, the others must be equal. With
// A null and B 5, the first object in scope whose B is 5 is returned, whatever its A. If all are
// null, the first object in scope matches.
TEntityObjKW* TEntityObjListKW::SearchListByEntityObj(TEntityObjKW& AEntityObj) const
{
    CheckItemClass(&AEntityObj, KSearchClass);
    AEntityObj.SetFound(false);
    for (TEntityObjKW* obj : FLxtEntityObjList) {
        if (!IsEntityObjInScope(obj))
            continue;
        bool same = true;
        for (int i = 0; i < AEntityObj.AttributeLinkObjsCount() && same; ++i) {
            TAttributeLinkObjKW* a = AEntityObj.GetAttributeLinkObj(i);
            same = a->IsNull() || obj->GetAttributeLinkObj(i)->Equal(*a);
        }
        if (same) {
            AEntityObj.SetFound(true);
            return obj;
        }
    }
    return nullptr;
}

TEntityObjKW* TEntityObjListKW::SearchListByAttrLinkObj(TAttributeLinkObjKW& AAttrObj) const
{
    // This must come first, because the attribute position is taken from the first object. That
    // position is then used for the whole list, so the objects must share one attribute layout. An
    // unknown attribute is an error, not a miss.
    if (Count() == 0)
        return nullptr;
    const int idx = FirstEntityObj()->GetAttributeLinkObjIdxByAttributeLink(AAttrObj.AttributeLink());
    if (idx < 0)
        RaiseEntityObjError(QStringLiteral("SearchListByAttrLinkObj: TEntityObjListKW does not contains the "
                                           "AttributeLinkObj\nyou are searching for!"),
                            this);
    for (TEntityObjKW* obj : FLxtEntityObjList)
        if (IsEntityObjInScope(obj) && obj->GetAttributeLinkObj(idx)->Equal(AAttrObj))
            return obj;
    return nullptr;
}

void TEntityObjListKW::PKReplace(TEntityObjKW& ANewPKObj)
{
    for (TEntityObjKW* obj : FLxtEntityObjList)
        if (IsEntityObjInScope(obj))
            obj->PKReplace(ANewPKObj);
}

// ---------------------------------------------------------------------------------------------------------
// Sorting and seeking

void TEntityObjListKW::SortList(const TEntityObjListCompareFuncKW& ACompare)
{
    FLxtEntityObjList.SortList(ACompare);
}

// The list must already be sorted by ACompare, or the position found is meaningless. As in
// InsertEntityObj, ownership is released only once the container has the object.
int TEntityObjListKW::AddToSortedList(std::unique_ptr<TEntityObjKW> AEntObj, const TEntityObjListCompareFuncKW& ACompare)
{
    const int idx = FLxtEntityObjList.AddToSortedList(AEntObj.get(), ACompare);
    AEntObj.release();
    return idx;
}

bool TEntityObjListKW::SeekInSortedList(int& AIndex, const TEntityObjKW* AEntObj,
                                        const TEntityObjListCompareFuncKW& ACompare) const
{
    return FLxtEntityObjList.SeekInSortedList(AIndex, AEntObj, ACompare);
}

// Keys are tried in order and the first active one that differs decides; 0 means a tie on every
// active key.
int TEntityObjListKW::CompareByKeys(const TEntityObjKW* A, const TEntityObjKW* B,
                                    const TSortAndSeekByAttrLinksKW& AKeys) const
{
    for (int k = 0; k < AKeys.Count(); ++k) {
        const TSortAndSeekByAttrLinkItemKW* key = AKeys.Items(k);
        if (!key->Active)
            continue;
        const int c = KeyValue(*this, A, key->AttrLink)->CompareValue(*KeyValue(*this, B, key->AttrLink));
        // Ascending order negates the result: c = -1 gives 1 ascending and -1 descending.
        // CompareToSeekValues uses the same rule, and the two must stay alike, or seeking would
        // search in the opposite direction to the sort.
        const int r = key->Descending ? c : -c;
        if (r != 0)
            return r;
    }
    return 0;
}

// Counterpart of CompareByKeys for seeking, with the stored SeekValue of each key in place of a
// second object.
int TEntityObjListKW::CompareToSeekValues(const TEntityObjKW* AItem, const TSortAndSeekByAttrLinksKW& AKeys) const
{
    for (int k = 0; k < AKeys.Count(); ++k) {
        const TSortAndSeekByAttrLinkItemKW* key = AKeys.Items(k);
        if (!key->Active)
            continue;
        const int c = KeyValue(*this, AItem, key->AttrLink)->CompareToVariant(key->SeekValue);
        const int r = key->Descending ? c : -c;
        if (r != 0)
            return r;
    }
    return 0;
}

void TEntityObjListKW::SortListByAttrLinks(const TSortAndSeekByAttrLinksKW& ASortByAttrLinks)
{
    FLxtEntityObjList.SortList(
        [&](const TEntityObjKW* A, const TEntityObjKW* B) { return CompareByKeys(A, B, ASortByAttrLinks); });
}

void TEntityObjListKW::SortListByAttrLink(TAttributeLinkKW* AAttrLink, bool ADescending)
{
    TSortAndSeekByAttrLinksKW keys;
    keys.Add(AAttrLink, ADescending);
    SortListByAttrLinks(keys);
}

void TEntityObjListKW::SortListByAttrLinkObj(const TAttributeLinkObjKW& AAttrLinkObj, bool ADescending)
{
    SortListByAttrLink(AAttrLinkObj.AttributeLink(), ADescending);
}

// Fills SeekValue in the caller's keys from ASearchEntObj, overwriting what was there. Inactive
// keys are filled too, so their attributes must exist as well, although the comparison skips them.
bool TEntityObjListKW::SeekInSortedListByAttrLinkObjs(int& AIndex, TSortAndSeekByAttrLinksKW& ASeekByAttrLinks,
                                                      const TEntityObjKW& ASearchEntObj) const
{
    for (int k = 0; k < ASeekByAttrLinks.Count(); ++k) {
        TSortAndSeekByAttrLinkItemKW* key = ASeekByAttrLinks.Items(k);
        key->SeekValue = KeyValue(*this, &ASearchEntObj, key->AttrLink)->AsVariant();
    }
    // The 0 is only a placeholder for the value the container passes to the comparison. The lambda
    // ignores it, since the real values are in the keys.
    return FLxtEntityObjList.SeekInSortedListByValue(
        AIndex, 0, [&](const TEntityObjKW* item, const int&) { return CompareToSeekValues(item, ASeekByAttrLinks); });
}

bool TEntityObjListKW::SeekInSortedListByAttrLinkValue(int& AIndex, TAttributeLinkKW* AAttrLink,
                                                       const QVariant& ASeekValue, bool ADescending) const
{
    TSortAndSeekByAttrLinksKW keys;
    keys.Add(AAttrLink, ADescending)->SeekValue = ASeekValue;
    return FLxtEntityObjList.SeekInSortedListByValue(
        AIndex, 0, [&](const TEntityObjKW* item, const int&) { return CompareToSeekValues(item, keys); });
}

bool TEntityObjListKW::SeekInSortedListByAttrLinkObj(int& AIndex, TAttributeLinkObjKW& AAttrLinkObj) const
{
    // This overload seeks the attribute's own current value and assumes ascending order; for a
    // list sorted descending use the overload with ADescending.
    return SeekInSortedListByAttrLinkValue(AIndex, AAttrLinkObj.AttributeLink(), AAttrLinkObj.AsVariant(), false);
}

bool TEntityObjListKW::SeekInSortedListByAttrLinkObj(int& AIndex, const TAttributeLinkObjKW& AAttrLinkObj,
                                                     const QVariant& ASeekValue, bool ADescending) const
{
    return SeekInSortedListByAttrLinkValue(AIndex, AAttrLinkObj.AttributeLink(), ASeekValue, ADescending);
}

// ---------------------------------------------------------------------------------------------------------
// Link rows

void TEntityObjListKW::ExpandWithPKListAndTemplate(const TEntityObjListKW& AEntObjPkList,
                                                   const TEntityObjKW& AEntObjTemplateEmpty)
{
    for (const TEntityObjKW* key : AEntObjPkList) {
        std::unique_ptr<TEntityObjKW> row = NewItem();
        key->CopyAllAttrToEntityObjWhereIsNull(*row);
        // The search runs before the template is applied, so only the key values decide whether a
        // row exists. The template then fills what is still null and cannot replace a key value.
        // Rows added here take part in later searches, so a repeated key is added once while new
        // rows are in scope.
        if (!SearchListByEntityObj(*row)) {
            AEntObjTemplateEmpty.CopyAllAttrToEntityObjWhereIsNull(*row);
            AddEntityObj(std::move(row));
        }
    }
}

void TEntityObjListKW::Expand_MToN_WithAll_N_Values(const TEntityObjKW& AEntObj_M,
                                                    const TEntityObjKW& AEntObj_MToN_TemplateEmpty,
                                                    const TEntityObjListKW& AEntObjList_N)
{
    // Both relations are resolved before the loop, so a missing one raises before any row is
    // added, even if the N list is empty.
    const TRelatKW* relatN = RelatTo(AEntObjList_N.Entity(), nullptr);
    const TRelatKW* relatM = RelatTo(AEntObj_M.Entity(), nullptr);
    for (const TEntityObjKW* n : AEntObjList_N) {
        std::unique_ptr<TEntityObjKW> row = NewItem();
        n->CopyAllAttrToRelatedEntityObj(*row, relatN);
        // At this point the row holds only values from N, so an existing row with that N prevents
        // a new one, whatever its M. With rows for N 1 and 2 and an N list of 1, 2 and 3, only a
        // row for 3 is added.
        if (!SearchListByEntityObj(*row)) {
            AEntObj_M.CopyAllAttrToRelatedEntityObj(*row, relatM);
            AEntObj_MToN_TemplateEmpty.CopyAllAttrToEntityObjWhereIsNull(*row);
            AddEntityObj(std::move(row));
        }
    }
}

void TEntityObjListKW::Expand_MToN_With_MToN_Template(const TEntityObjKW& AEntObj_M,
                                                      const TEntityObjKW& AEntObj_MToN_TemplateEmpty,
                                                      const TEntityObjListKW& AEntObjListTemplate_MtoN)
{
    // M may be an object of the link class itself; then its values are copied directly and no
    // relation is looked up.
    const bool sameClass = AEntObj_M.SameClass(&AEntObj_MToN_TemplateEmpty);
    const TRelatKW* relatM = sameClass ? nullptr : RelatTo(AEntObj_M.Entity(), nullptr);
    std::unique_ptr<TEntityObjListKW> keys = EntityObjEntityObjListClass()->Create();
    for (const TEntityObjKW* t : AEntObjListTemplate_MtoN) {
        std::unique_ptr<TEntityObjKW> row = NewItem();
        if (sameClass)
            AEntObj_M.CopyAllAttrToEntityObjWhereIsNull(*row);
        else
            AEntObj_M.CopyAllAttrToRelatedEntityObj(*row, relatM);
        // Only attributes still null are filled, so the values from M win over those of the
        // template row.
        t->CopyAllAttrToEntityObjWhereIsNull(*row);
        for (int i = 0; i < row->AttributeLinkObjsCount(); ++i) {
            TAttributeLinkObjKW* a = row->GetAttributeLinkObj(i);
            // Keeps only key attributes. Other values would narrow the search in
            // ExpandWithPKListAndTemplate and would stop the empty template from supplying its
            // own.
            if (!t->IsPKAttr(t->GetAttributeLinkObj(i)))
                a->SetIsNull(true);
        }
        keys->AddEntityObj(std::move(row));
    }
    ExpandWithPKListAndTemplate(*keys, AEntObj_MToN_TemplateEmpty);
}

// ---------------------------------------------------------------------------------------------------------
// Datasets, files and streams

void TEntityObjListKW::ReadFromDataSet(db::DataSet& ADataSet, const TEntityObjKW* AScopeEnt)
{
    // One template object carries the attribute selection and the prepared dataset, so this work
    // is done once and not per row. The selection comes from AScopeEnt, or from the dataset's
    // columns if that is null.
    std::unique_ptr<TEntityObjKW> tmpl = NewItem();
    if (AScopeEnt)
        AScopeEnt->CopyAttrScopeFlagsToEntityObj(*tmpl);
    if (!ADataSet.Active())
        RaiseEntityObjError(QStringLiteral("The DataSet has to be open for reading to EntityObjects!"), this);
    if (!AScopeEnt)
        tmpl->SetActiveByDataSet(ADataSet);
    tmpl->PrepareDataSet(ADataSet);
    // Reading starts at the dataset's current record, and rows are added behind existing objects;
    // neither is reset here.
    while (!ADataSet.Eof()) {
        AppendEntityObj()->ReadFromPreparedDataSet(tmpl.get());
        ADataSet.Next();
    }
}

void TEntityObjListKW::SaveToTABDelimitedFile(const QString& AFileName, bool AIncludeHeader) const
{
    QStringList lines;
    std::exception_ptr failure;
    try {
        if (AIncludeHeader && Count() > 0) {
            QStringList names;
            for (const TAttributeLinkObjKW* a : *FirstEntityObj())
                names << a->AttributeLink()->Name();
            lines << names.join(QLatin1Char('\t'));
        }
        for (const TEntityObjKW* obj : FLxtEntityObjList) {
            QStringList texts;
            for (TAttributeLinkObjKW* a : *obj)
                texts << a->AsText();
            lines << texts.join(QLatin1Char('\t'));
        }
    } catch (...) {
        // A failure while building the text is held back so that the lines finished so far still
        // reach the file. It is rethrown at the end, unless a file error is raised first.
        failure = std::current_exception();
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an existing
    // file stays intact until then. Commit also reports earlier write errors, which is why the
    // single writes are not checked.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    for (const QString& line : lines)
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString()));
    if (failure)
        std::rethrow_exception(failure);
}

void TEntityObjListKW::SaveToStream(TStream& AStream) const
{
    TStreamHelperKW h(AStream);
    // The 1 is the length of the scope block that follows, which LoadFromStream reads back as a
    // block. Only the low eight bits of the scope are stored. This order of fields must match the
    // reader.
    h.WriteInteger(1);
    h.WriteByte(static_cast<quint8>(FScope.Bits()));
    h.WriteInteger(Count());
    for (const TEntityObjKW* obj : FLxtEntityObjList)
        obj->SaveToStream(AStream);
}

void TEntityObjListKW::LoadFromStream(TStream& AStream)
{
    TStreamHelperKW h(AStream);
    const QByteArray scope = kwDBObjStream::ReadBlock(h, "the list's scope block");
    // An empty block gives an empty scope, and bytes after the first are ignored. SetScope also
    // rejects contradictory flags, before any object is read.
    SetScope(TEntityObjListScopeSet::FromMask(scope.isEmpty() ? 0 : quint8(scope.at(0))));
    // The size check below multiplies in 64 bits: a count of 200000000 needs 2400000000 bytes,
    // which would overflow a 32-bit integer.
    const qint32 count = kwDBObjStream::ReadInteger(h, "the list's object count");
    // Every object takes at least its three block counts, so a count the bytes left cannot hold is damage.
    kwDBObjStream::CheckLeft(AStream, qint64(count) * 12, "the list's object count");
    for (qint32 i = 0; i < count; ++i) {
        std::unique_ptr<TEntityObjKW> obj = NewItem();
        // Each object is loaded completely before it is added, so a read error never leaves a
        // half-filled object in the list. Objects loaded earlier stay, and existing content is not
        // cleared.
        obj->LoadFromStream(AStream);
        AddEntityObj(std::move(obj));
    }
}
