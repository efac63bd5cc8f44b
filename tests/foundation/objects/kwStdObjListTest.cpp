/*
 * Tests the object list and the enumeration set. Its items count themselves in a counter of the
 * fixture, so a test can tell from one number whether the list deleted an item, kept it or handed
 * it over. The first part covers sorted seeking, inserting and sorting with compare functions. The
 * second covers ownership, and the rest index checks and plain editing, where most methods that
 * take an item out return it undeleted and leave it to the caller.
 */
#include "objects/kwStdObj.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>

namespace {

// An item that counts the living instances, so the tests see what a list deletes.
struct Item
{
    // The counter is held by reference and must outlive the item. In the tests it belongs to the
    // fixture, which exists longer than the lists of a test body.
    Item(int AValue, int& AAlive) : Value(AValue), Alive(AAlive) { ++Alive; }
    ~Item() { --Alive; }
    int Value;
    int& Alive;
};

using List = TObjectListKW<Item>;

// Negative, zero or positive for less, equal or greater. The subtraction cannot overflow with the
// small values used here.
int ByValue(const Item* A, const Item* B) { return A->Value - B->Value; }
int ToValue(const Item* A, const QVariant& V) { return A->Value - V.toInt(); }

class ObjectList : public ::testing::Test
{
protected:
    // The list receives raw pointers, so with an owning list nothing else may delete these items.
    void Fill(List& AList, std::initializer_list<int> AValues)
    {
        for (int v : AValues)
            AList.Add(new Item(v, alive));
    }
    // Shows an empty slot as "nil", so one string comparison covers order, count and null entries.
    static QString Values(const List& AList)
    {
        QStringList out;
        for (const Item* it : AList)
            out << (it ? QString::number(it->Value) : QStringLiteral("nil"));
        return out.join(QLatin1Char(','));
    }
    int alive = 0;
};

// ----- seeking: the first of equal items, or the insert position -----

struct SeekCase
{
    int sought;
    bool found;
    // Position of the first equal item if found, otherwise the place where the value has to be
    // inserted to keep the order.
    int index;
};
void PrintTo(const SeekCase& c, std::ostream* os) { *os << "seek " << c.sought; }

class SeekInSorted : public ObjectList, public ::testing::WithParamInterface<SeekCase>
{
};

// Three ways of seeking, by object, by QVariant and by a typed value with its own compare
// function, have to agree. The index is set to -1 before each, so a seek that leaves it unwritten
// is noticed.
TEST_P(SeekInSorted, FindsLowerBoundByObjectAndByValue)
{
    const SeekCase& c = GetParam();
    List list;
    Fill(list, {1, 3, 5, 5, 5, 7});
    Item probe(c.sought, alive);

    int index = -1;
    EXPECT_EQ(list.SeekInSortedList(index, &probe, ByValue), c.found);
    EXPECT_EQ(index, c.index);

    index = -1;
    EXPECT_EQ(list.SeekInSortedListByValue(index, QVariant(c.sought), ToValue), c.found);
    EXPECT_EQ(index, c.index);

    index = -1;
    EXPECT_EQ(list.SeekInSortedListByValue(index, c.sought, [](const Item* A, const int& V) { return A->Value - V; }),
              c.found);
    EXPECT_EQ(index, c.index);
}

// For 1,3,5,5,5,7: seeking 5 gives 2, the first of three. 4 is missing and gives 2 as well, in
// front of the fives. 6 gives 5, and 9 gives 6, which is Count and means append.
INSTANTIATE_TEST_SUITE_P(kwStdObj, SeekInSorted,
                         ::testing::Values(SeekCase{5, true, 2}, SeekCase{4, false, 2}, SeekCase{9, false, 6},
                                           SeekCase{0, false, 0}, SeekCase{1, true, 0}, SeekCase{7, true, 5},
                                           SeekCase{6, false, 5}));

TEST_F(ObjectList, SeekInEmptyListGivesIndexZero)
{
    List list;
    int index = -1;
    EXPECT_FALSE(list.SeekInSortedListByValue(index, QVariant(3), ToValue));
    EXPECT_EQ(index, 0);
}

TEST_F(ObjectList, AddToSortedListInsertsBeforeEqualItems)
{
    List list;
    Fill(list, {1, 3, 5, 7});
    Item* oldFive = list[2];
    auto* newFive = new Item(5, alive);

    EXPECT_EQ(list.AddToSortedList(newFive, ByValue), 2);
    EXPECT_EQ(Values(list), "1,3,5,5,7");
    // The new item takes index 2 and pushes the equal one to 3. An item's address tells them
    // apart, as their values are the same.
    EXPECT_EQ(list[2], newFive);
    EXPECT_EQ(list[3], oldFive);
    EXPECT_EQ(list.AddToSortedList(new Item(8, alive), ByValue), 5);
    EXPECT_EQ(list.AddToSortedList(new Item(0, alive), ByValue), 0);
}

TEST_F(ObjectList, FailingCompareLeavesSortedInsertUndone)
{
    List list;
    Fill(list, {1, 3, 5});
    // Lives on the stack while the list owns its items. If the insert were carried out in spite of
    // the exception, the list would later delete this object.
    Item probe(4, alive);
    auto throwing = [](const Item*, const Item*) -> int { throw Exception(QStringLiteral("compare failed")); };
    EXPECT_THROW(list.AddToSortedList(&probe, throwing), Exception);
    EXPECT_EQ(Values(list), "1,3,5");
}

// ----- sorting -----

struct SortCase
{
    std::vector<int> values;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.values.size() << " items"; }

class SortList : public ObjectList, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(SortList, SortsAPermutationOfTheItems)
{
    List list;
    for (int v : GetParam().values)
        list.Add(new Item(v, alive));
    std::vector<Item*> before(list.begin(), list.end());

    list.SortList(ByValue);

    EXPECT_TRUE(list.IsSortedList(ByValue));
    std::vector<Item*> after(list.begin(), list.end());
    // Sorts the pointers by address, which makes the two vectors comparable regardless of the
    // order in the list.
    std::ranges::sort(before);
    std::ranges::sort(after);
    EXPECT_EQ(before, after); // the same objects, none lost or doubled
    std::vector<int> expected = GetParam().values;
    std::ranges::sort(expected);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i]->Value, expected[static_cast<std::size_t>(i)]);
}

std::vector<int> RandomValues()
{
    // The fixed seed gives the same values on each run. 300 numbers from a range of 51 are certain
    // to contain duplicates.
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> dist(0, 50);
    std::vector<int> v(300);
    for (int& x : v)
        x = dist(gen);
    return v;
}

INSTANTIATE_TEST_SUITE_P(kwStdObj, SortList,
                         ::testing::Values(SortCase{{}}, SortCase{{4}}, SortCase{{2, 1}}, SortCase{{5, 5, 5, 5}},
                                           SortCase{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}}, SortCase{{3, 1, 4, 1, 5, 9, 2, 6}},
                                           SortCase{RandomValues()}));

TEST_F(ObjectList, SortKeepsReversedOrderWithReversedCompare)
{
    List list;
    Fill(list, {1, 4, 2, 3});
    list.SortList([](const Item* A, const Item* B) { return B->Value - A->Value; });
    EXPECT_EQ(Values(list), "4,3,2,1");
}

TEST_F(ObjectList, IsSortedList)
{
    const struct
    {
        std::initializer_list<int> values;
        bool sorted;
    } cases[] = {{{}, true}, {{1}, true}, {{2, 1}, false}, {{1, 1}, true}, {{1, 2, 2, 3}, true}, {{1, 3, 2}, false}};
    for (const auto& c : cases) {
        List list;
        Fill(list, c.values);
        EXPECT_EQ(list.IsSortedList(ByValue), c.sorted) << Values(list).toStdString();
    }
}

// ----- ownership -----

TEST_F(ObjectList, DestructionDeletesOwnedItems)
{
    {
        List list;
        Fill(list, {1, 2, 3});
        // A null slot is allowed. It adds nothing to the counter, and the destructor has to cope
        // with it.
        list.Add(nullptr);
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

TEST_F(ObjectList, FreeWithFalseLeavesItemsAliveForTheirOtherOwner)
{
    List owner;
    Fill(owner, {1, 2, 3});
    {
        // Owns its items by default, just as the first list does. Only the false passed to
        // FreeObjectList keeps the items from being deleted twice.
        auto borrowed = std::make_unique<List>();
        for (Item* it : owner)
            borrowed->Add(it);
        FreeObjectList(borrowed, false);
        EXPECT_EQ(borrowed, nullptr);
    }
    ASSERT_EQ(alive, 3);
    EXPECT_EQ(Values(owner), "1,2,3"); // still usable
}

TEST_F(ObjectList, FreeWithTrueDeletesItems)
{
    auto list = std::make_unique<List>();
    Fill(*list, {1, 2, 3});
    FreeObjectList(list, true);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(alive, 0);

    std::unique_ptr<List> none;
    FreeObjectList(none, true); // nothing to free
    EXPECT_EQ(none, nullptr);
}

TEST_F(ObjectList, FreeKeepsTheListReusable)
{
    List list;
    Fill(list, {1, 2});
    list.Free(true);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list.Count(), 0);
    Fill(list, {3});
    EXPECT_EQ(alive, 1);
}

TEST_F(ObjectList, BorrowingListNeverDeletesOnDestruction)
{
    List owner;
    Fill(owner, {1, 2});
    {
        List borrowed(false);
        EXPECT_FALSE(borrowed.OwnsObjects());
        borrowed.Add(owner[0]);
        borrowed.Add(owner[1]);
        // The same object is entered twice, which is harmless because this list deletes nothing.
        borrowed.Add(owner[0]);
    }
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(Values(owner), "1,2");
}

TEST_F(ObjectList, ClearFreesOnlyWhenAsked)
{
    List list;
    Fill(list, {1, 2, 3});
    std::vector<std::unique_ptr<Item>> taken;
    // The smart pointers take over the items while the list still refers to them. Clear(false)
    // then has to drop the references without deleting.
    for (Item* it : list)
        taken.emplace_back(it);
    list.Clear(false);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(alive, 3);

    Fill(list, {4, 5});
    list.Clear(true);
    EXPECT_EQ(list.Count(), 0);
    // Items 4 and 5 are gone, and the three held by the smart pointers remain.
    EXPECT_EQ(alive, 3);
}

TEST_F(ObjectList, RTrim)
{
    const struct
    {
        // The number of items to keep from the front. A negative number keeps none, and one above
        // Count changes nothing, as -1 and 7 show.
        int downTo;
        bool free;
        const char* left;
        int aliveAfter;
    } cases[] = {{2, true, "0,1", 2}, {-1, false, "", 5}, {0, true, "", 0}, {7, true, "0,1,2,3,4", 5}, {4, true, "0,1,2,3", 4}};
    for (const auto& c : cases) {
        // Declared outside the inner block because it holds the items that were cut off but not
        // deleted. They outlive the list and are freed by the clear() below.
        std::vector<std::unique_ptr<Item>> kept;
        {
            List list;
            Fill(list, {0, 1, 2, 3, 4});
            std::vector<Item*> all(list.begin(), list.end());
            list.RTrim(c.downTo, c.free);
            EXPECT_EQ(Values(list), c.left) << c.downTo;
            EXPECT_EQ(alive, c.aliveAfter) << c.downTo;
            // Count() is the new length and therefore the index of the first item cut off in the
            // copy made before.
            if (!c.free)
                for (std::size_t i = static_cast<std::size_t>(list.Count()); i < all.size(); ++i)
                    kept.emplace_back(all[i]);
        }
        kept.clear();
        EXPECT_EQ(alive, 0);
    }
}

TEST_F(ObjectList, MoveAssignmentDeletesTheFormerItems)
{
    List a;
    List b;
    Fill(a, {1, 2});
    Fill(b, {3});
    // Of three living items, the two that the target held are deleted. The moved one changes its
    // owner, and the source is left empty.
    a = std::move(b);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(Values(a), "3");
    EXPECT_EQ(b.Count(), 0);
}

// ----- plain list operations -----

TEST_F(ObjectList, EditingOperations)
{
    List list;
    Fill(list, {0, 1, 2, 3});
    Item* two = list[2];

    // The same object goes into two slots, and release() comes with the second insert. Both slots
    // have to be emptied again before the owning list is destroyed, or it would be deleted twice.
    std::unique_ptr<Item> inserted(new Item(9, alive));
    list.Insert(4, inserted.get()); // at Count: appends
    list.Insert(0, inserted.release());
    EXPECT_EQ(Values(list), "9,0,1,2,3,9");

    // Delete takes the item out and returns it without freeing it, so the caller now owns it. The
    // remaining list is 0,1,2,3,9, and Remove finds the second slot at 4.
    std::unique_ptr<Item> deleted(list.Delete(0));
    EXPECT_EQ(deleted->Value, 9);
    EXPECT_EQ(list.Remove(deleted.get()), 4); // the second slot of the same object
    EXPECT_EQ(list.Remove(deleted.get()), -1);
    EXPECT_EQ(Values(list), "0,1,2,3");

    list.Exchange(0, 3);
    EXPECT_EQ(Values(list), "3,1,2,0");
    // The target index counts in the finished list: 3,1,2,0 becomes 1,2,3,0 with the 3 at index 2.
    list.Move(0, 2);
    EXPECT_EQ(Values(list), "1,2,3,0");
    list.Move(3, 0);
    EXPECT_EQ(Values(list), "0,1,2,3");

    std::unique_ptr<Item> extracted(list.Extract(two));
    EXPECT_EQ(extracted.get(), two);
    EXPECT_EQ(list.Extract(two), nullptr);
    EXPECT_EQ(Values(list), "0,1,3");

    // Puts null into slot 1 and returns the former item to the caller. Pack later removes this
    // empty slot and the one inserted next.
    std::unique_ptr<Item> old(list.ExchangeObject(nullptr, 1));
    EXPECT_EQ(old->Value, 1);
    list.Insert(0, nullptr);
    EXPECT_EQ(Values(list), "nil,0,nil,3");
    list.Pack();
    EXPECT_EQ(Values(list), "0,3");
    EXPECT_EQ(list.First()->Value, 0);
    EXPECT_EQ(list.Last()->Value, 3);
    EXPECT_EQ(list.Add(std::make_unique<Item>(4, alive)), 2);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ObjectList, GetItemIndexByItemIsByIdentity)
{
    // The items live on the stack, so the list must not own them.
    List list(false);
    Item a(1, alive), b(2, alive), twin(2, alive), absent(1, alive);
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    EXPECT_EQ(list.GetItemIndexByItem(&a), 0);
    EXPECT_EQ(list.GetItemIndexByItem(&b), 1);
    // Has the same value as b but is another object, so it is not found. For the item entered
    // twice the first position counts.
    EXPECT_EQ(list.GetItemIndexByItem(&twin), -1);
    EXPECT_EQ(list.GetItemIndexByItem(&absent), -1);
}

TEST_F(ObjectList, IndexOutsideTheListRaisesAndChangesNothing)
{
    // With three items, 3 is just past the end. Insert is tried with 4 because it accepts an index
    // equal to Count.
    const struct
    {
        const char* name;
        std::function<void(List&)> op;
    } cases[] = {
        {"Items(-1)", [](List& l) { (void)l.Items(-1); }},
        {"Items(Count)", [](List& l) { (void)l[3]; }},
        {"Insert(Count+1)", [](List& l) { l.Insert(4, nullptr); }},
        {"Insert(-1)", [](List& l) { l.Insert(-1, nullptr); }},
        {"Delete(Count)", [](List& l) { (void)l.Delete(3); }},
        {"Exchange", [](List& l) { l.Exchange(0, 3); }},
        {"Move to", [](List& l) { l.Move(0, 3); }},
        {"Move from", [](List& l) { l.Move(-1, 0); }},
        {"ExchangeObject", [](List& l) { (void)l.ExchangeObject(nullptr, 3); }},
    };
    for (const auto& c : cases) {
        List list;
        Fill(list, {0, 1, 2});
        try {
            c.op(list);
            ADD_FAILURE() << c.name << " did not raise";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("List index out of bounds"))) << c.name;
        }
        // A failing operation must leave the list as it was, so the index has to be checked before
        // anything is moved.
        EXPECT_EQ(Values(list), "0,1,2") << c.name;
    }
    List empty;
    EXPECT_THROW((void)empty.First(), Exception);
    EXPECT_THROW((void)empty.Last(), Exception);
}

// ----- enumeration sets -----

enum class Colour { Red, Green, Blue };

TEST(kwStdObj, EnumSetMaskHoldsOneBitPerOrdinal)
{
    TEnumSetKW<Colour> s{Colour::Red, Colour::Blue};
    EXPECT_EQ(s.Mask(), 0b101u);
    EXPECT_TRUE(s.Contains(Colour::Blue));
    EXPECT_FALSE(s.Contains(Colour::Green));
    // Both calls return the set, so they can be chained: 101 becomes 100 without Red and 110 with
    // Green. Taking Blue away below leaves 010.
    s.Exclude(Colour::Red).Include(Colour::Green);
    EXPECT_EQ(s, TEnumSetKW<Colour>::FromMask(0b110));
    EXPECT_EQ((s - TEnumSetKW<Colour>{Colour::Blue}).Mask(), 0b010u);
    EXPECT_TRUE(TEnumSetKW<Colour>().IsEmpty());
}

} // namespace
