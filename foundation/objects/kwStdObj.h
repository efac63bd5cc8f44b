#pragma once
// General building blocks of the framework: the owning object list on which nearly every collection of
// the system rests, sort-and-seek column lists, the delimiter tokenizer and a set type over enumerations.
#include "Exception.h"
#include "utils/kwEnumSet.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

// Raises the list index error (plain Exception) for AIndex against a list of ACount items.
[[noreturn]] void ListIndexErrorKW(int AIndex, int ACount);

// Compare functions: negative when the item sorts before the other object (or value), 0 when equal,
// positive when after. The list operations take any callable of this shape as a template argument, so a
// lambda costs nothing per comparison; these aliases are for code that has to keep one in a variable.
template <class T>
using TObjectListCompareFuncKW = std::function<int(const T*, const T*)>;
template <class T>
using TObjectListCompareFuncToValueKW = std::function<int(const T*, const QVariant&)>;

// TObjectListKW<T>: an ordered, growable list of T* that owns its items.
//
// Ownership
// - An owning list (the default) deletes the items it still holds when it is destroyed.
// - A borrowing list (TObjectListKW<T>(false)) is for objects owned elsewhere, e.g. the relationships an
//   entity points to; its destructor deletes nothing.
// - Free(true) deletes the items and empties the list; Free(false) empties it and leaves the items alive
//   for their other owner. Either way the destructor then has nothing left to delete. FreeObjectList()
//   does the same through a possibly empty unique_ptr and destroys the list.
// - Clear(AFreeObjects) and RTrim(..., AFreeObjects) delete only when asked to, in either mode. Delete,
//   Remove, Extract and ExchangeObject hand the removed object back to the caller's responsibility.
// - An item is held at most once by lists that will delete it. Items may be null.
//
// Indexes are 0-based ints; an index outside the list raises Exception("List index out of bounds ...")
// and leaves the list unchanged.
//
// Sorted use: SortList, IsSortedList, SeekInSortedList(ByValue) and AddToSortedList take a compare
// callable, int(const T* item, const T* other) or int(const T* item, const V& value). The list does not
// remember its order: callers keep it sorted by the compare function they seek with. Seeking finds the
// FIRST of several equal items (lower bound); AddToSortedList inserts before existing equal items.
// Exceptions from the compare function propagate; a sorted insert then inserts nothing.
//
// Iteration: for (T* item : list) ...
template <class T>
class TObjectListKW
{
public:
    using value_type = T*;
    using const_iterator = typename std::vector<T*>::const_iterator;

    explicit TObjectListKW(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    TObjectListKW(const TObjectListKW&) = delete;
    TObjectListKW& operator=(const TObjectListKW&) = delete;
    TObjectListKW(TObjectListKW&& AOther) noexcept
        : FItems(std::exchange(AOther.FItems, {})), FOwnsObjects(AOther.FOwnsObjects)
    {
    }
    TObjectListKW& operator=(TObjectListKW&& AOther) noexcept
    {
        if (this != &AOther) {
            if (FOwnsObjects)
                FreeItems();
            FItems = std::exchange(AOther.FItems, {});
            FOwnsObjects = AOther.FOwnsObjects;
        }
        return *this;
    }
    virtual ~TObjectListKW()
    {
        if (FOwnsObjects)
            FreeItems();
    }

    bool OwnsObjects() const { return FOwnsObjects; }

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    void Reserve(int ACapacity) { FItems.reserve(static_cast<std::size_t>(std::max(ACapacity, 0))); }

    T* Items(int AIndex) const
    {
        CheckIndex(AIndex);
        return FItems[static_cast<std::size_t>(AIndex)];
    }
    T* operator[](int AIndex) const { return Items(AIndex); }
    T* First() const { return Items(0); }
    T* Last() const { return Items(Count() - 1); }

    const_iterator begin() const { return FItems.cbegin(); }
    const_iterator end() const { return FItems.cend(); }

    // Appends AObj; returns its index.
    int Add(T* AObj)
    {
        FItems.push_back(AObj);
        return Count() - 1;
    }
    int Add(std::unique_ptr<T> AObj)
    {
        FItems.push_back(AObj.get());
        AObj.release();
        return Count() - 1;
    }
    // AIndex may be Count (append).
    void Insert(int AIndex, T* AObj)
    {
        if (AIndex < 0 || AIndex > Count())
            ListIndexErrorKW(AIndex, Count());
        FItems.insert(FItems.begin() + AIndex, AObj);
    }
    // Removes the slot without deleting; returns the object that was there.
    T* Delete(int AIndex)
    {
        T* obj = Items(AIndex);
        FItems.erase(FItems.begin() + AIndex);
        return obj;
    }
    // Removes the first slot holding AObj without deleting it; returns its former index, -1 when absent.
    int Remove(const T* AObj)
    {
        const int idx = IndexOf(AObj);
        if (idx >= 0)
            FItems.erase(FItems.begin() + idx);
        return idx;
    }
    // As Remove, but returns the object (null when absent).
    T* Extract(const T* AObj)
    {
        const int idx = IndexOf(AObj);
        return idx >= 0 ? Delete(idx) : nullptr;
    }
    void Exchange(int AIndex1, int AIndex2)
    {
        CheckIndex(AIndex1);
        CheckIndex(AIndex2);
        std::swap(FItems[static_cast<std::size_t>(AIndex1)], FItems[static_cast<std::size_t>(AIndex2)]);
    }
    // Takes the item at ACurIndex out and puts it back at ANewIndex.
    void Move(int ACurIndex, int ANewIndex)
    {
        CheckIndex(ACurIndex);
        CheckIndex(ANewIndex);
        T* obj = FItems[static_cast<std::size_t>(ACurIndex)];
        FItems.erase(FItems.begin() + ACurIndex);
        FItems.insert(FItems.begin() + ANewIndex, obj);
    }
    // Index of the first slot holding exactly AObj (identity), -1 when absent.
    int IndexOf(const T* AObj) const
    {
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i] == AObj)
                return static_cast<int>(i);
        return -1;
    }
    int GetItemIndexByItem(const T* AObj) const { return IndexOf(AObj); }
    // Removes the null slots.
    void Pack() { std::erase(FItems, nullptr); }

    // Empties the list, deleting the items first when AFreeObjects is true.
    virtual void Clear(bool AFreeObjects)
    {
        if (AFreeObjects)
            FreeItems();
        FItems.clear();
    }
    // Ends the list's hold on its items: see the header comment.
    void Free(bool AFreeObjects) { Clear(AFreeObjects); }

    // Removes items from the end while Count > ADownToCount, deleting each first when AFreeObjects.
    void RTrim(int ADownToCount, bool AFreeObjects)
    {
        while (Count() > ADownToCount && Count() > 0) {
            T* obj = FItems.back();
            FItems.pop_back();
            if (AFreeObjects)
                delete obj;
        }
    }

    // Puts ANewObject into slot AItemIndex and returns the object that was there; neither is deleted.
    T* ExchangeObject(T* ANewObject, int AItemIndex)
    {
        CheckIndex(AItemIndex);
        return std::exchange(FItems[static_cast<std::size_t>(AItemIndex)], ANewObject);
    }

    // In-place quicksort (not stable).
    template <class Cmp>
        requires std::is_invocable_r_v<int, Cmp&, const T*, const T*>
    void SortList(Cmp&& ACompare)
    {
        if (Count() > 1)
            QuickSort(0, Count() - 1, ACompare);
    }

    template <class Cmp>
        requires std::is_invocable_r_v<int, Cmp&, const T*, const T*>
    bool IsSortedList(Cmp&& ACompare) const
    {
        for (std::size_t i = 1; i < FItems.size(); ++i)
            if (ACompare(static_cast<const T*>(FItems[i - 1]), static_cast<const T*>(FItems[i])) > 0)
                return false;
        return true;
    }

    // True when an item equal to ASeekForObject exists. AIndex receives the index of the first equal item,
    // else the index where ASeekForObject belongs (Count when every item sorts before it).
    template <class Cmp>
        requires std::is_invocable_r_v<int, Cmp&, const T*, const T*>
    bool SeekInSortedList(int& AIndex, const T* ASeekForObject, Cmp&& ACompare) const
    {
        return LowerBound(AIndex, [&](const T* item) { return ACompare(item, ASeekForObject); });
    }

    // As SeekInSortedList, comparing each item with a key value (a name, a number, a QVariant).
    template <class V, class Cmp>
        requires std::is_invocable_r_v<int, Cmp&, const T*, const V&>
    bool SeekInSortedListByValue(int& AIndex, const V& AValue, Cmp&& ACompare) const
    {
        return LowerBound(AIndex, [&](const T* item) { return ACompare(item, AValue); });
    }

    // Inserts AObj before the first item not sorting before it; returns the index.
    template <class Cmp>
        requires std::is_invocable_r_v<int, Cmp&, const T*, const T*>
    int AddToSortedList(T* AObj, Cmp&& ACompare)
    {
        int idx = 0;
        SeekInSortedList(idx, AObj, ACompare);
        Insert(idx, AObj);
        return idx;
    }

private:
    void CheckIndex(int AIndex) const
    {
        if (AIndex < 0 || AIndex >= Count())
            ListIndexErrorKW(AIndex, Count());
    }

    // Deletes every item (null slots skipped), nulling each slot before the next is deleted so that a
    // destructor looking at the list never sees a dangling item.
    void FreeItems()
    {
        for (T*& obj : FItems)
            delete std::exchange(obj, nullptr);
        FItems.clear();
    }

    template <class Probe>
    bool LowerBound(int& AIndex, Probe&& ACompare) const
    {
        int lo = 0;
        int hi = Count() - 1;
        bool found = false;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            const int c = ACompare(static_cast<const T*>(FItems[static_cast<std::size_t>(mid)]));
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0)
                    found = true;
            }
        }
        AIndex = lo;
        return found;
    }

    template <class Cmp>
    void QuickSort(int L, int R, Cmp& ACompare)
    {
        int i = L;
        do {
            i = L;
            int j = R;
            const T* pivot = FItems[static_cast<std::size_t>(L + (R - L) / 2)];
            do {
                while (ACompare(static_cast<const T*>(FItems[static_cast<std::size_t>(i)]), pivot) < 0)
                    ++i;
                while (ACompare(static_cast<const T*>(FItems[static_cast<std::size_t>(j)]), pivot) > 0)
                    --j;
                if (i <= j) {
                    if (i != j)
                        std::swap(FItems[static_cast<std::size_t>(i)], FItems[static_cast<std::size_t>(j)]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (L < j)
                QuickSort(L, j, ACompare);
            L = i;
        } while (i < R);
    }

    std::vector<T*> FItems;
    bool FOwnsObjects;
};

// Ends a list held by a unique_ptr: nothing when it is empty; otherwise Free(AFreeObjects), then the list
// itself is destroyed and the pointer reset.
template <class L>
void FreeObjectList(std::unique_ptr<L>& AList, bool AFreeObjects)
{
    if (!AList)
        return;
    AList->Free(AFreeObjects);
    AList.reset();
}

class TSortAndSeekItemListKW;

// One column of an ordering or of a seek key. The meta-model layer derives the concrete items (a column
// reference by attribute link); on this base the column operations raise, as they have no column.
class TSortAndSeekItemKW
{
public:
    TSortAndSeekItemKW() = default;
    virtual ~TSortAndSeekItemKW() = default;

    bool Descending = false;
    QVariant SeekValue;
    bool Active = true;

    // True when AItem designates the same column.
    virtual bool IsSimilarTo(const TSortAndSeekItemKW* AItem) const;
    virtual QString GetLogicalName() const;
    virtual QString GetPhysicalName() const;
    // Copies Descending, SeekValue and Active; subclasses copy their column reference too.
    virtual void AssignFrom(const TSortAndSeekItemKW* AItem);

    QString LogicalName() const { return GetLogicalName(); }
    QString PhysicalName() const { return GetPhysicalName(); }

    // First item X of AList with X->IsSimilarTo(this), in index order; null when none.
    TSortAndSeekItemKW* SearchSimilarItemInList(const TSortAndSeekItemListKW* AList) const;
    int SearchIndexOfSimilarItemInList(const TSortAndSeekItemListKW* AList) const;
};

// Owning list of sort-and-seek items. A subclass holding its own item class overrides ItemClass and
// CreateItem together; lists of different item classes refuse to clone or move into each other.
class TSortAndSeekItemListKW
{
public:
    TSortAndSeekItemListKW() = default;
    virtual ~TSortAndSeekItemListKW() = default;
    TSortAndSeekItemListKW(const TSortAndSeekItemListKW&) = delete;
    TSortAndSeekItemListKW& operator=(const TSortAndSeekItemListKW&) = delete;

    virtual std::type_index ItemClass() const { return typeid(TSortAndSeekItemKW); }
    // A new, active, ascending item of ItemClass.
    virtual std::unique_ptr<TSortAndSeekItemKW> CreateItem() const
    {
        return std::make_unique<TSortAndSeekItemKW>();
    }

    void Clear() { FItems.Clear(true); }
    int Count() const { return FItems.Count(); }
    int Add(std::unique_ptr<TSortAndSeekItemKW> AItem) { return FItems.Add(std::move(AItem)); }
    TSortAndSeekItemKW* GetItem(int AIndex) const { return FItems.Items(AIndex); }
    TSortAndSeekItemKW* LastItem() const { return FItems.Last(); }
    // Appends a new item of ItemClass and copies AItem into it; returns the new item.
    TSortAndSeekItemKW* AddItemClonedFrom(const TSortAndSeekItemKW* AItem);
    // Replaces ATargetList's items with clones of all (or of the active) items of this list.
    void CloneTo(TSortAndSeekItemListKW* ATargetList) const;
    void CloneActiveItemsTo(TSortAndSeekItemListKW* ATargetList) const;
    // Moves every item, in order, to the end of ATargetList; this list ends empty.
    void MoveAllItemsTo(TSortAndSeekItemListKW* ATargetList);
    void SetAllItemsActive();
    void SetAllItemsInActive();
    // Raises when ATargetList holds another item class.
    void CheckTargetList(const TSortAndSeekItemListKW* ATargetList) const;
    void ExchangeItems(int AIndex1, int AIndex2) { FItems.Exchange(AIndex1, AIndex2); }
    int IndexOf(const TSortAndSeekItemKW* AItem) const { return FItems.IndexOf(AItem); }

    TObjectListKW<TSortAndSeekItemKW>::const_iterator begin() const { return FItems.begin(); }
    TObjectListKW<TSortAndSeekItemKW>::const_iterator end() const { return FItems.end(); }

private:
    void CloneItemsTo(TSortAndSeekItemListKW* ATargetList, bool AActiveOnly) const;

    TObjectListKW<TSortAndSeekItemKW> FItems;
};

// One delimiter character and the 1-based position of its next occurrence ahead.
struct TStringTokenizerDelimiterDataKW
{
    QChar FDelimiter;
    int FPos = 0;
};

// Splits a text at any of a set of single delimiter characters. With empty tokens allowed every delimiter
// ends one token ('a,b,,c' -> a, b, '', c; ',a' -> '', a), but a delimiter at the very end opens no further
// token ('a,' -> a). When skipping empty tokens, runs of delimiters count as one, also at the start.
// The tokenizer moves forward only; InitNew restarts it. Past the last token NextToken returns ''.
class TStringTokenizerKW
{
public:
    TStringTokenizerKW() = default;
    TStringTokenizerKW(const QString& ADelimChars, bool AAllowEmptyToken);
    TStringTokenizerKW(const QString& AString, const QString& ADelimChars, bool AAllowEmptyToken);

    // Raises ESchemabankError when ADelimChars is empty; the tokenizer then keeps its former state.
    void InitNew(const QString& AString, const QString& ADelimChars, bool AAllowEmptyToken);
    // Starts over on AString with the current delimiters and mode.
    void InitNew(const QString& AString);

    bool HasMoreTokens() const { return FHasMoreTokens; }
    QString NextToken();
    // ADelimiter receives the delimiter that ended the token and, when skipping, those of the empty tokens
    // skipped after it; empty at the end of the text.
    QString NextToken(QString& ADelimiter);
    // Skips ATokenIndexFromCurrent - 1 tokens and returns the next (values below 1 count as 1).
    QString NextToken(int ATokenIndexFromCurrent);
    void SkipToken();
    void SkipToken(QString& ADelimiter);
    // Skips to the end; returns the last token, '' when none remains.
    QString LastToken();
    // Tokens of the whole text from its beginning; the current position does not move.
    int TokenCounts() const;

    // 1-based position where the next token starts.
    int CurSourcePos() const { return FCurSourcePos; }
    bool SkipEmptyTokens() const { return FSkipEmptyTokens; }
    void SetSkipEmptyTokens(bool AValue) { FSkipEmptyTokens = AValue; }

private:
    int HeadPos() const;
    void Advance();
    void SkipEmpty(QString* ADelimiters);
    QString TakeToken(QString* ADelimiter);

    QString FString;
    QString FDelimChars;
    // Delimiters still occurring ahead, ordered by position: the front is the nearest.
    std::vector<TStringTokenizerDelimiterDataKW> FNextDelimiter;
    int FCurSourcePos = 1;
    bool FSkipEmptyTokens = false;
    bool FHasMoreTokens = false;
};
