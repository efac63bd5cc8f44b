#pragma once
// TEntityObjListKW: the owning list of entity objects of one class, in which rows are read from datasets,
// held, searched, filtered, sorted, sought, expanded along relationships and streamed. The scope decides
// which items the searches, filters and bulk database operations see; counting, item access, iteration,
// sorting, seeking, copying, the files and the streams always see every item.
//
// Sorting and seeking by attribute links follow CompareValue's sign (positive when the first value orders
// before the second): an ascending key orders nulls first and texts by ordinal, case-sensitive comparison.
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjTypes.h"
#include "objects/kwStdObj.h"

#include <QVariant>

class TSortAndSeekByAttrLinksKW;

class TEntityObjListKW
{
public:
    TEntityObjListKW() = default;
    virtual ~TEntityObjListKW() = default;
    TEntityObjListKW(const TEntityObjListKW&) = delete;
    TEntityObjListKW& operator=(const TEntityObjListKW&) = delete;

    // Class functions; the base raises "method has to be overwritten".
    virtual const TEntityObjClassKW* EntityObjClass() const;
    virtual int EntityIdx() const;
    virtual TSchemabankKW* Schemabank() const;
    // The meta model of the item class's meta base; raises while the meta base is missing or closed.
    TMetaKW* Meta() const;

    TEntityKW* Entity() const;
    QString ConnectionName() const;
    const TEntityObjListClassKW* EntityObjEntityObjListClass() const;

    // Size and access (scope not applied).
    int Count() const { return FLxtEntityObjList.Count(); }
    int EntityObjsCount() const { return Count(); }
    TEntityObjKW* GetEntityObj(int AIndex) const { return FLxtEntityObjList.Items(AIndex); }
    TEntityObjKW* EntityObjs(int AIndex) const { return GetEntityObj(AIndex); }
    TEntityObjKW* FirstEntityObj() const { return Count() ? GetEntityObj(0) : nullptr; }
    TEntityObjKW* LastEntityObj() const { return Count() ? GetEntityObj(Count() - 1) : nullptr; }
    int IndexOf(const TEntityObjKW* AEntityObj) const { return FLxtEntityObjList.IndexOf(AEntityObj); }
    int GetListIndexByEntityObj(const TEntityObjKW* AEntityObj) const { return IndexOf(AEntityObj); }
    const TObjectListKW<TEntityObjKW>& LxtEntityObjList() const { return FLxtEntityObjList; }
    auto begin() const { return FLxtEntityObjList.begin(); }
    auto end() const { return FLxtEntityObjList.end(); }

    // Adding, removing, moving. The list owns what it holds.
    void AddEntityObj(std::unique_ptr<TEntityObjKW> AEntityObj);
    // Takes the object only when no in-scope item has its key; otherwise the caller keeps it (and false).
    bool AddEntityObjIfPKNew(std::unique_ptr<TEntityObjKW>& AEntityObj);
    TEntityObjKW* AppendEntityObj();
    void InsertEntityObj(int AIndex, std::unique_ptr<TEntityObjKW> AEntNew);
    void InsertEntityObjAfterObj(std::unique_ptr<TEntityObjKW> AEntNew, const TEntityObjKW* AEntPos);
    // Without freeing: the caller takes the object back.
    std::unique_ptr<TEntityObjKW> Remove(const TEntityObjKW* AEntObj, int* AFormerIndex = nullptr);
    std::unique_ptr<TEntityObjKW> Delete(int AIndex);
    // Frees when AFree, else hands the object back.
    std::unique_ptr<TEntityObjKW> RemoveEntityObj(const TEntityObjKW* AEntityObj, bool AFree);
    std::unique_ptr<TEntityObjKW> RemoveLastEntityObj(bool AFree);
    // Puts AEntObjPtr at the position and gives the previous item back in it.
    void ExchangeEntityObjPtr(int AIndex, std::unique_ptr<TEntityObjKW>& AEntObjPtr);
    void Move(int ACurrentIndex, int ANewIndex) { FLxtEntityObjList.Move(ACurrentIndex, ANewIndex); }
    void MoveEntityObjToList(TEntityObjKW* AEntityObj, TEntityObjListKW& AToList, int AToIdxSt);
    void MoveEntityObjToEndOfList(TEntityObjKW* AEntityObj, TEntityObjListKW& AToList);
    void MoveListToList(TEntityObjListKW& AToList);
    void MoveListToListByIndex(int AFromIdxSt, int AFromIdxEnd, TEntityObjListKW& AToList, int AToIdxSt);
    std::unique_ptr<TEntityObjKW> CloneEntityObj(const TEntityObjKW& AEntityObj) const;
    TEntityObjKW* CloneAndAppendEntityObj(const TEntityObjKW& AEntityObj);
    void CloneEntityObjAndInsertToList(const TEntityObjKW& AEntityObj, TEntityObjListKW& AToList, int AToIdxSt) const;
    void CopyListToList(TEntityObjListKW& AToList) const;
    void CopyListToListByIndex(int AFromIdxSt, int AFromIdxEnd, TEntityObjListKW& AToList, int AToIdxSt) const;
    void Clear(bool AFreeEntObj) { FLxtEntityObjList.Clear(AFreeEntObj); }
    // Ends the list's hold on its items (for FreeObjectList): frees them only when asked to.
    void Free(bool AFreeEntObj) { Clear(AFreeEntObj); }

    // Scope and filters.
    TEntityObjListScopeSet Scope() const { return FScope; }
    void SetScope(TEntityObjListScopeSet AScope);
    void SetScopeKeepActiveFlags(TEntityObjListScopeSet ANewScope);
    bool FilterActive() const { return FScope.Contains(TEntityObjListScope::lobjscFilterActive); }
    void SetFilterActive(bool AValue);
    bool QBEFilterActive() const { return FScope.Contains(TEntityObjListScope::lobjscQBEFilterActive); }
    void SetQBEFilterActive(bool AValue);
    bool IsEntityObjInScope(const TEntityObjKW* AEntObj) const;
    bool IsEntityObjIndexInScope(int AIndex) const;
    void SetFilterAll(bool AFilter);
    void SetQBEFilterAll(bool AQBEFlag);
    void SetFilterByPK(TEntityObjKW& APKEntityObj, bool ASetTo);
    void SetFilterByEntityObj(TEntityObjKW& AEntityObj, bool ASetTo);
    void SetFilterByRelatedEntityList(const TEntityObjListKW& AEntObjList, const TRelatKW* ARelat, bool ASetTo);
    bool Modified() const;

    // Searching (in scope).
    TEntityObjKW* SearchListByPK(TEntityObjKW& AEntityObj) const;
    TEntityObjKW* SearchListByEntityObj(TEntityObjKW& AEntityObj) const;
    TEntityObjKW* SearchListByAttrLinkObj(TAttributeLinkObjKW& AAttrObj) const;
    void PKReplace(TEntityObjKW& ANewPKObj);

    // Sorting and seeking (every item).
    void SortList(const TEntityObjListCompareFuncKW& ACompare);
    int AddToSortedList(std::unique_ptr<TEntityObjKW> AEntObj, const TEntityObjListCompareFuncKW& ACompare);
    bool SeekInSortedList(int& AIndex, const TEntityObjKW* AEntObj, const TEntityObjListCompareFuncKW& ACompare) const;
    void SortListByAttrLink(TAttributeLinkKW* AAttrLink, bool ADescending);
    void SortListByAttrLinkObj(const TAttributeLinkObjKW& AAttrLinkObj, bool ADescending);
    void SortListByAttrLinks(const TSortAndSeekByAttrLinksKW& ASortByAttrLinks);
    bool SeekInSortedListByAttrLinkObjs(int& AIndex, TSortAndSeekByAttrLinksKW& ASeekByAttrLinks,
                                        const TEntityObjKW& ASearchEntObj) const;
    bool SeekInSortedListByAttrLinkValue(int& AIndex, TAttributeLinkKW* AAttrLink, const QVariant& ASeekValue,
                                         bool ADescending) const;
    bool SeekInSortedListByAttrLinkObj(int& AIndex, TAttributeLinkObjKW& AAttrLinkObj) const;
    bool SeekInSortedListByAttrLinkObj(int& AIndex, const TAttributeLinkObjKW& AAttrLinkObj, const QVariant& ASeekValue,
                                       bool ADescending) const;

    // Link rows of an M:N link entity (this list's entity is the link entity).
    void Expand_MToN_WithAll_N_Values(const TEntityObjKW& AEntObj_M, const TEntityObjKW& AEntObj_MToN_TemplateEmpty,
                                      const TEntityObjListKW& AEntObjList_N);
    void ExpandWithPKListAndTemplate(const TEntityObjListKW& AEntObjPkList, const TEntityObjKW& AEntObjTemplateEmpty);
    void Expand_MToN_With_MToN_Template(const TEntityObjKW& AEntObj_M, const TEntityObjKW& AEntObj_MToN_TemplateEmpty,
                                        const TEntityObjListKW& AEntObjListTemplate_MtoN);

    // Datasets, files and streams.
    void ReadFromDataSet(db::DataSet& ADataSet, const TEntityObjKW* AScopeEnt);
    // UTF-8, tab-separated display texts, CR LF line ends.
    void SaveToTABDelimitedFile(const QString& AFileName, bool AIncludeHeader) const;
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);

private:
    void CheckItemClass(const TEntityObjKW* AEntityObj, const char* AMsg) const;
    std::unique_ptr<TEntityObjKW> NewItem() const;
    // Compares AItem with the keys (values from ARef's key items, or the keys' seek values).
    int CompareByKeys(const TEntityObjKW* A, const TEntityObjKW* B, const TSortAndSeekByAttrLinksKW& AKeys) const;
    int CompareToSeekValues(const TEntityObjKW* AItem, const TSortAndSeekByAttrLinksKW& AKeys) const;
    const TRelatKW* RelatTo(const TEntityKW* AOther, const TRelatKW* ARelat) const;

    TEntityObjListScopeSet FScope{TEntityObjListScope::lobjscNotDeleted};
    TObjectListKW<TEntityObjKW> FLxtEntityObjList;
};

// Typed iteration over a generated list: for (TMyObj* o : TEntityObjListKWGenericEnumerator<TMyObj>(list)).
template <class T>
class TEntityObjListKWGenericEnumerator
{
public:
    explicit TEntityObjListKWGenericEnumerator(const TObjectListKW<TEntityObjKW>& AList) : FList(AList) {}
    struct iterator
    {
        TObjectListKW<TEntityObjKW>::const_iterator It;
        T* operator*() const { return static_cast<T*>(*It); }
        iterator& operator++()
        {
            ++It;
            return *this;
        }
        bool operator!=(const iterator& AOther) const { return It != AOther.It; }
    };
    iterator begin() const { return {FList.begin()}; }
    iterator end() const { return {FList.end()}; }

private:
    const TObjectListKW<TEntityObjKW>& FList;
};
