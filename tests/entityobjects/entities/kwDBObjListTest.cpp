/*
 * Checks the list of entity objects: scope and filter, searching, ownership when items are added,
 * moved, removed or copied, sorting and seeking, reading from a dataset, and writing to text files
 * and streams. Small helpers append filled items and give back pointers that the list goes on
 * owning. The seek checks depend on a list that was sorted by the same keys beforehand. The last
 * part saves a list, cuts or alters its bytes and loads the result, expecting a clear error for
 * each damage.
 */
#include "../EntityTestModel.h"
#include "TestSupport.h"

#include "metaobjects/kwMetObjSortSeek.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace talvex::test;

namespace {

using S = TEntityObjListScope;

// Used on freshly appended items as well as on search examples; the result is dereferenced
// unchecked, so the name has to fit the entity.
TAttributeLinkObjKW* A(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(AName));
}

// The list owns the item and the pointer is only lent, so it is valid as long as the item stays in
// a list. Without AText the attribute C_TEXT stays null.
TEntityObjKW* AddChild(TEntityObjListKW& AList, int APid, int ANo, const QVariant& AText = {})
{
    TEntityObjKW* c = AList.AppendEntityObj();
    A(*c, "C_PID")->SetAsInteger(APid);
    A(*c, "C_NO")->SetAsInteger(ANo);
    A(*c, "C_TEXT")->SetAsVariant(AText);
    return c;
}

TEntityObjKW* AddParent(TEntityObjListKW& AList, int AId, const QVariant& AName = {})
{
    TEntityObjKW* p = AList.AppendEntityObj();
    A(*p, "P_ID")->SetAsInteger(AId);
    A(*p, "P_NAME")->SetAsVariant(AName);
    return p;
}

// Reads the names in list order. AsText shows null as <?>, so a null name keeps its visible place
// in the result.
QStringList Names(const TEntityObjListKW& AList)
{
    QStringList out;
    for (TEntityObjKW* o : AList)
        out << A(*o, "P_NAME")->AsText();
    return out;
}

TEST(EntityObjList, ScopeRulesAndSearchByKey)
{
    TChildList list;
    EXPECT_EQ(list.Scope(), TEntityObjListScopeSet{S::lobjscNotDeleted});
    AddChild(list, 1, 1, QStringLiteral("a"));
    // The default scope excludes deleted items, so this one is in the list but out of reach for
    // searches until the scope is emptied.
    TEntityObjKW* deleted = AddChild(list, 1, 2, QStringLiteral("b"));
    deleted->SetDeleted(true);

    TChildObj key;
    A(key, "C_PID")->SetAsInteger(1);
    A(key, "C_NO")->SetAsInteger(2);
    EXPECT_EQ(list.SearchListByPK(key), nullptr);
    // A search also reports through the object it was given: Found is set to false here and to
    // true once the item is reached.
    EXPECT_FALSE(key.Found());
    // Count takes no notice of the scope, the deleted item is counted.
    EXPECT_EQ(list.Count(), 2);

    // No object can be new and not new at once, so the pair is refused, and the scope set before
    // stays in force.
    EXPECT_TRUE(MessageOf([&] { list.SetScope({S::lobjscNew, S::lobjscNotNew}); })
                    .startsWith(QStringLiteral("The EntityObjList-Scope-Set makes no sense!\nObject: EntityObjList\n"
                                               "Entity: CHILD")));
    EXPECT_EQ(list.Scope(), TEntityObjListScopeSet{S::lobjscNotDeleted});
    list.SetScope({});
    EXPECT_EQ(list.SearchListByPK(key), deleted);
    EXPECT_TRUE(key.Found());

    list.SetScope({S::lobjscFilterActive});
    // Replaces the scope but carries over the filter flag that was set, so the result has both
    // members.
    list.SetScopeKeepActiveFlags({S::lobjscModified});
    EXPECT_EQ(list.Scope(), (TEntityObjListScopeSet{S::lobjscModified, S::lobjscFilterActive}));

    list.SetScope({S::lobjscFilterActive});
    // Takes every item out of the filter. With the filter flag in the scope the search then finds
    // nothing, though the key exists.
    list.SetFilterAll(false);
    EXPECT_EQ(list.SearchListByPK(key), nullptr);
    TParentObj wrong;
    EXPECT_TRUE(MessageOf([&] { list.SearchListByPK(wrong); })
                    .startsWith(QStringLiteral("Class of search EntityObj and EntityObjList does not fit!")));
}

TEST(EntityObjList, SearchByExampleAndByValue)
{
    TChildList list;
    AddChild(list, 1, 1, QStringLiteral("a"));
    TEntityObjKW* second = AddChild(list, 2, 1, QStringLiteral("b"));
    TChildObj example;
    // Only C_TEXT is filled. Null attributes of the example are not compared, so the differing
    // keys do not matter.
    A(example, "C_TEXT")->SetAsString(QStringLiteral("b"));
    EXPECT_EQ(list.SearchListByEntityObj(example), second);
    TChildObj empty;
    // With nothing to compare, the first item already matches.
    EXPECT_EQ(list.SearchListByEntityObj(empty), list.FirstEntityObj());
    // The attribute object belongs to the example, not to the list: the search takes its attribute
    // and value and looks for an item holding the same.
    EXPECT_EQ(list.SearchListByAttrLinkObj(*A(example, "C_TEXT")), second);
    TParentObj p;
    EXPECT_TRUE(MessageOf([&] { list.SearchListByAttrLinkObj(*A(p, "P_NAME")); })
                    .startsWith(QStringLiteral("SearchListByAttrLinkObj: TEntityObjListKW does not contains the "
                                               "AttributeLinkObj\nyou are searching for!")));
}

TEST(EntityObjList, AddingRemovingAndOwnership)
{
    TChildList list;
    // A derived class is refused as well, so a list takes exactly its own class and not whatever
    // could be converted to it.
    struct TChildEx : TChildObj {};
    EXPECT_TRUE(MessageOf([&] { list.AddEntityObj(std::make_unique<TChildEx>()); })
                    .startsWith(QStringLiteral("AddEntityObj: Wrong EntityObjClass for List!")));
    EXPECT_TRUE(MessageOf([&] { list.RemoveLastEntityObj(true); })
                    .startsWith(QStringLiteral("RemoveEntityObj: Cannot find EntityObj in List!")));

    AddChild(list, 1, 1);
    // Declared with the base type because AddEntityObjIfPKNew takes the unique_ptr by reference
    // and moves from it only on success. The refused object is given the key 1, 2 below and
    // offered a second time.
    std::unique_ptr<TEntityObjKW> dup = std::make_unique<TChildObj>();
    A(*dup, "C_PID")->SetAsInteger(1);
    A(*dup, "C_NO")->SetAsInteger(1);
    EXPECT_FALSE(list.AddEntityObjIfPKNew(dup));
    ASSERT_TRUE(dup != nullptr) << "the caller keeps a refused object";
    A(*dup, "C_NO")->SetAsInteger(2);
    EXPECT_TRUE(list.AddEntityObjIfPKNew(dup));
    EXPECT_EQ(list.Count(), 2);

    TChildList other;
    TEntityObjKW* moved = list.LastEntityObj();
    // Moves the object itself, without a copy: the pointer stays the same and only the owning list
    // changes.
    list.MoveEntityObjToEndOfList(moved, other);
    EXPECT_EQ(other.FirstEntityObj(), moved);
    EXPECT_EQ(list.IndexOf(moved), -1);

    // Appends copies behind what is there. The other list then holds the moved 1, 2 and a new
    // object equal to 1, 1, while the source keeps its own.
    list.CopyListToList(other);
    EXPECT_EQ(other.Count(), 2);
    EXPECT_NE(other.LastEntityObj(), list.FirstEntityObj());
    EXPECT_TRUE(other.LastEntityObj()->Equal(*list.FirstEntityObj()));

    // With false the object is not freed but handed to the caller, who owns it from then on.
    std::unique_ptr<TEntityObjKW> kept = other.RemoveEntityObj(moved, false);
    EXPECT_EQ(kept.get(), moved);
    // Empties the source: one item is left in each list after the removal, so the counts become 0
    // and 2.
    other.MoveListToList(list);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(list.Count(), 2);
}

TEST(EntityObjList, FreeWithoutItemsKeepsThemAlive)
{
    auto list = std::make_unique<TChildList>();
    TEntityObjKW* item = AddChild(*list, 1, 1);
    // The item has two owners until the next call. FreeObjectList with false frees the list but
    // not its items; if the list were destroyed in the usual way, the item would be deleted twice.
    std::unique_ptr<TEntityObjKW> owner(item);
    FreeObjectList(list, false);
    EXPECT_EQ(A(*owner, "C_PID")->AsInteger(), 1);
}

TEST(EntityObjList, SortAscendingDescendingAndByTwoKeys)
{
    TParentList list;
    AddParent(list, 1, QStringLiteral("b"));
    AddParent(list, 2, QStringLiteral("B"));
    AddParent(list, 3);
    AddParent(list, 4, QStringLiteral("a"));
    TAttributeLinkKW* name = EntityTestModel::Get().Link("PARENT", "P_NAME");
    // Null sorts before every value, and capitals come before small letters, so "B" stands ahead
    // of "a". That is an order by character code, not by language.
    list.SortListByAttrLink(name, false);
    EXPECT_EQ(Names(list), (QStringList{"<?>", "B", "a", "b"}));
    // Descending is the exact reverse, which puts null last.
    list.SortListByAttrLink(name, true);
    EXPECT_EQ(Names(list), (QStringList{"b", "a", "B", "<?>"}));

    TSortAndSeekByAttrLinksKW keys;
    // The name key is switched off but stays in the key list, so the order comes from P_ID alone,
    // descending: 4, 3, 2, 1, which are the names a, null, B, b.
    keys.Add(name, false)->Active = false;
    keys.Add(EntityTestModel::Get().Link("PARENT", "P_ID"), true);
    list.SortListByAttrLinks(keys);
    EXPECT_EQ(Names(list), (QStringList{"a", "<?>", "B", "b"})) << "an inactive key is skipped";
}

TEST(EntityObjList, SeekFindsFirstOfEqualsOrInsertPosition)
{
    TChildList list;
    // Gives the indexes 0 to 4 the numbers 1, 2, 2, 2, 5, with a run of equal values for the seek
    // to find the start of.
    for (int no : {1, 2, 2, 2, 5})
        AddChild(list, 1, no);
    TAttributeLinkKW* noLink = EntityTestModel::Get().Link("CHILD", "C_NO");
    // The seeks below use the same attribute and direction. A seek in a list ordered differently
    // could miss values or name a wrong position.
    list.SortListByAttrLink(noLink, false);
    int idx = -1;
    // The value 2 stands at 1, 2 and 3; the seek has to return 1, not whichever of them it meets
    // first.
    EXPECT_TRUE(list.SeekInSortedListByAttrLinkValue(idx, noLink, 2, false));
    EXPECT_EQ(idx, 1);
    // On a miss the index is where the value would have to be inserted: 9 belongs behind the last
    // item, at 5, and 3 belongs before the 5 at index 4.
    EXPECT_FALSE(list.SeekInSortedListByAttrLinkValue(idx, noLink, 9, false));
    EXPECT_EQ(idx, list.Count());
    EXPECT_FALSE(list.SeekInSortedListByAttrLinkValue(idx, noLink, 3, false));
    EXPECT_EQ(idx, 4);

    TSortAndSeekByAttrLinksKW keys;
    keys.Add(EntityTestModel::Get().Link("CHILD", "C_PID"), false);
    keys.Add(noLink, false);
    // Serves as a carrier of the key values. Its C_TEXT stays null, as only the attributes named
    // in the keys are compared.
    TChildObj probe;
    A(probe, "C_PID")->SetAsInteger(1);
    A(probe, "C_NO")->SetAsInteger(5);
    EXPECT_TRUE(list.SeekInSortedListByAttrLinkObjs(idx, keys, probe));
    EXPECT_EQ(idx, 4);

    // A compare function of the caller: equal items go behind the new one.
    const TEntityObjListCompareFuncKW byNo = [](const TEntityObjKW* a, const TEntityObjKW* b) {
        // Index 1 is C_NO, since attributes count from 0 in the order C_PID, C_NO, C_TEXT.
        return a->GetAttributeLinkObj(1)->CompareValue(*b->GetAttributeLinkObj(1)) * -1;
    };
    auto fresh = std::make_unique<TChildObj>();
    A(*fresh, "C_NO")->SetAsInteger(2);
    // Taken before the move, after which the unique_ptr is empty; it proves that the list holds
    // this very object.
    TEntityObjKW* raw = fresh.get();
    // The new 2 goes in at index 1, ahead of the three equal items, which move up to 2, 3 and 4.
    EXPECT_EQ(list.AddToSortedList(std::move(fresh), byNo), 1);
    EXPECT_EQ(list.GetEntityObj(1), raw);
}

TEST(EntityObjList, FilterByRelatedList)
{
    TChildList children;
    AddChild(children, 1, 1);
    AddChild(children, 2, 1);
    AddChild(children, 2, 2);
    TParentList parents;
    AddParent(parents, 2);
    // Parent 2 is related to the children 2, 1 and 2, 2, but only the first of them enters the
    // filter. The relation is found from the two entities because nullptr is passed.
    children.SetFilterByRelatedEntityList(parents, nullptr, true);
    QList<bool> flags;
    for (TEntityObjKW* c : children)
        flags << c->InFilter();
    EXPECT_EQ(flags, (QList<bool>{false, true, false})) << "the first match per related item";

    // The scope now asks for items in the filter. The call takes all items out of the filter
    // before it searches, so its own search no longer reaches any of them and even the child
    // matched before stays out.
    children.SetFilterActive(true);
    children.SetFilterByRelatedEntityList(parents, nullptr, true);
    flags.clear();
    for (TEntityObjKW* c : children)
        flags << c->InFilter();
    EXPECT_EQ(flags, (QList<bool>{false, false, false})) << "the filtered search sees no item";

    TTagList tags;
    // No relation joins TAG and CHILD, so there is nothing to filter by and the call raises.
    EXPECT_TRUE(MessageOf([&] { children.SetFilterByRelatedEntityList(tags, nullptr, true); })
                    .startsWith(QStringLiteral("Relationship between the entities could not found!")));
}

TEST(EntityObjList, ExpandLinkRowsForEveryNOnce)
{
    TParentTagList links;
    TParentObj parent;
    A(parent, "P_ID")->SetAsInteger(7);
    TTagList tags;
    for (const char* id : {"A", "B"})
        A(*tags.AppendEntityObj(), "T_ID")->SetAsString(QString::fromLatin1(id));
    // Supplies the values that neither the parent nor the tag determines, here PT_NOTE.
    TParentTagObj tmpl;
    A(tmpl, "PT_NOTE")->SetAsString(QStringLiteral("default"));
    // The row joins tag A to parent 1, not to parent 7. Tag A gets no further row all the same, so
    // the test for a present link goes by the tag and only B is added.
    TEntityObjKW* existing = links.AppendEntityObj();
    A(*existing, "PT_PID")->SetAsInteger(1);
    A(*existing, "PT_TID")->SetAsString(QStringLiteral("A"));

    links.Expand_MToN_WithAll_N_Values(parent, tmpl, tags);
    ASSERT_EQ(links.Count(), 2) << "tag A already has a link row";
    // The new row is put together from three sources: PT_PID from the parent, PT_TID from the tag
    // and the note from the template.
    TEntityObjKW* added = links.LastEntityObj();
    EXPECT_EQ(A(*added, "PT_PID")->AsInteger(), 7);
    EXPECT_EQ(A(*added, "PT_TID")->AsString(), QStringLiteral("B"));
    EXPECT_EQ(A(*added, "PT_NOTE")->AsString(), QStringLiteral("default"));
}

TEST(EntityObjList, ReadsFromTheCurrentRecordOn)
{
    TParentObj shape;
    auto ds = DataSetFor(shape);
    // Each row object is fresh and written with objdbInsert, so the dataset ends up with four rows
    // with the ids 1 to 4.
    for (int i = 1; i <= 4; ++i) {
        TParentObj row;
        A(row, "P_ID")->SetAsInteger(i);
        row.WriteToDataSet(TEntityObjDBWriteMode::objdbInsert, *ds);
    }
    TParentList list;
    // Already in the list before reading, to show that the rows read are appended and do not
    // replace it.
    AddParent(list, 99);
    ds->First();
    // From record 1 two steps on to record 3. The read starts at the current record, so 3 and 4
    // join the 99 and make three items.
    ds->MoveBy(2);
    list.ReadFromDataSet(*ds, nullptr);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(A(*list.GetEntityObj(1), "P_ID")->AsInteger(), 3);
    EXPECT_EQ(A(*list.GetEntityObj(2), "P_ID")->AsInteger(), 4);
    EXPECT_FALSE(list.GetEntityObj(1)->New());
    // Reading walks the dataset itself and leaves it at its end, not at the record it started
    // from.
    EXPECT_TRUE(ds->Eof());

    ds->Close();
    EXPECT_TRUE(MessageOf([&] { list.ReadFromDataSet(*ds, nullptr); })
                    .startsWith(QStringLiteral("The DataSet has to be open for reading to EntityObjects!")));
}

TEST(EntityObjList, TabDelimitedFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    TChildList list;
    // Column names were asked for, but a list without items writes no heading either: the file is
    // there and empty.
    list.SaveToTABDelimitedFile(file, true);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().isEmpty());
    // An open QFile cannot be opened again, so it is closed before the second read.
    f.close();

    AddChild(list, 1, 2, QStringLiteral("Grüße"));
    AddChild(list, 3, 4);
    list.SaveToTABDelimitedFile(file, true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is UTF-8 with tabs between columns and CR LF after every line, the last one
    // included. Null is written as <?>.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("C_PID\tC_NO\tC_TEXT\r\n1\t2\tGrüße\r\n3\t4\t<?>\r\n"));
}

TEST(EntityObjList, StreamRoundTrip)
{
    TChildList list;
    list.SetScope({S::lobjscNew});
    AddChild(list, 1, 2, QStringLiteral("x"));
    AddChild(list, 3, 4)->SetDeleted(true);
    TMemoryStream s;
    list.SaveToStream(s);
    // The block length 01000000, the scope byte 04, then the object count 02000000, each number
    // with its lowest byte first. Both items are counted, the deleted one too.
    EXPECT_TRUE(Hex(s.Bytes()).startsWith(QStringLiteral("010000000402000000")));
    s.SetPosition(0);
    TChildList copy;
    // Loading appends the items behind this one but replaces the scope, so the stored items are
    // found at 1 and 2.
    AddChild(copy, 9, 9);
    copy.LoadFromStream(s);
    EXPECT_EQ(copy.Scope(), TEntityObjListScopeSet{S::lobjscNew});
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_TRUE(copy.GetEntityObj(1)->Equal(*list.GetEntityObj(0)));
    EXPECT_TRUE(copy.GetEntityObj(2)->Deleted());
}

// A stream of two objects with a value of every streamed type; the stamp and blob values are found by
// their bytes so a test can damage them.
constexpr double StampValue = 40543.5;

QByteArray ParentStream()
{
    TParentList list;
    TEntityObjKW* p = AddParent(list, 1, QStringLiteral("first"));
    A(*p, "P_CODE")->SetAsString(QStringLiteral("AB"));
    A(*p, "P_FLAG")->SetAsBoolean(true);
    A(*p, "P_AMOUNT")->SetAsFloat(2.5);
    // Does not fit into 32 bits, so a shortened value would show.
    A(*p, "P_BIG")->SetAsInt64(Q_INT64_C(1) << 40);
    A(*p, "P_STAMP")->SetAsDateTime(StampValue);
    A(*p, "P_NOTE")->SetAsString(QStringLiteral("note"));
    // These ten bytes are the anchor by which the blob, with its length before it, is found again.
    A(*p, "P_DATA")->AsBlobObj()->SetBytes(QByteArrayLiteral("blob-bytes"));
    // The second object leaves nearly everything null, so the stream also covers null values.
    AddParent(list, 2);
    TMemoryStream s;
    list.SaveToStream(s);
    return s.Bytes();
}

// Loads the bytes into a new list and returns the error text, or <no exception> when the load went
// through.
QString LoadError(const QByteArray& ABytes)
{
    TMemoryStream s;
    // The shortest prefix has no bytes at all; the stream is then left empty and nothing is
    // written to it.
    if (!ABytes.isEmpty())
        s.WriteBuffer(ABytes.constData(), ABytes.size());
    s.SetPosition(0);
    TParentList list;
    return MessageOf<ESchemabankError>([&] { list.LoadFromStream(s); });
}

TEST(EntityObjList, StreamReadsBackWhole)
{
    // The reference for the tests below: as the untouched bytes load, an error there comes from
    // the damage.
    EXPECT_EQ(LoadError(ParentStream()), QStringLiteral("<no exception>"));
}

// Every stored length and count is checked against the bytes left: no prefix of a stream reads as a list.
TEST(EntityObjList, TruncatedStreamIsRefusedAtEveryLength)
{
    const QByteArray whole = ParentStream();
    // Runs from no bytes up to one short of the whole. The full length is left out because it
    // loads.
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_TRUE(LoadError(whole.left(n)).startsWith(QStringLiteral("Entity object stream damaged"))) << n;
}

struct DamagedStream
{
    // GoogleTest needs the names built from parameters to be unique and free of blanks, so keep to
    // letters and digits.
    const char* Name;
    // A function and not the bytes themselves, so that the stream is built inside the running test
    // and not while the tests are being registered.
    std::function<QByteArray()> Bytes;
    const char* Message; // what the message contains
};
using talvex::test::PrintTo;

class EntityObjListDamaged : public ::testing::TestWithParam<DamagedStream>
{
};

TEST_P(EntityObjListDamaged, RaisesClearError)
{
    const QString message = LoadError(GetParam().Bytes());
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().Message))) << message.toStdString();
}

// Replaces the first place where AFind occurs, so the pattern must not turn up earlier in the
// stream. Both parts may differ in length; the stream then becomes shorter or longer.
QByteArray Patched(const QByteArray& AFind, const QByteArray& AReplace)
{
    QByteArray bytes = ParentStream();
    const qsizetype at = bytes.indexOf(AFind);
    EXPECT_GE(at, 0);
    return bytes.replace(at, AFind.size(), AReplace);
}

// Takes the value as it lies in memory, which has to be the form the stream holds, or the search
// in Patched finds nothing.
QByteArray DoubleBytes(double AValue) { return QByteArray(reinterpret_cast<const char*>(&AValue), 8); }

// Numbers are stored lowest byte first, so FFFFFF7F is 2147483647 and FFFFFFFF is -1. The status
// case has a one-byte scope block, a count of 1 and then that huge length with only eight bytes
// behind it. For the blob, length and content, 14 bytes, shrink to a bare length of four. NaN has
// a case of its own because each ordinary comparison with it is false, so a range check has to be
// written to catch it.
INSTANTIATE_TEST_SUITE_P(
    EntityObjList, EntityObjListDamaged,
    ::testing::Values(
        DamagedStream{"HugeScopeBlock", [] { return QByteArray::fromHex("FFFFFF7F00"); }, "scope block (2147483647)"},
        DamagedStream{"HugeCount", [] { return QByteArray::fromHex("0100000000FFFFFF7F"); }, "object count"},
        DamagedStream{"NegativeCount", [] { return QByteArray::fromHex("0100000000FFFFFFFF"); }, "object count"},
        DamagedStream{"HugeStatusBlock",
                      [] { return QByteArray::fromHex("010000000001000000FFFFFF7F0000000000000000"); },
                      "status block (2147483647)"},
        DamagedStream{"HugeBlob",
                      [] { return Patched(QByteArrayLiteral("\x0a\0\0\0blob-bytes"), QByteArray::fromHex("FFFFFF7F")); },
                      "blob's size (2147483647)"},
        DamagedStream{"NaNDate",
                      [] { return Patched(DoubleBytes(StampValue), DoubleBytes(std::numeric_limits<double>::quiet_NaN())); },
                      "date-time nan is out of range"},
        DamagedStream{"HugeDate", [] { return Patched(DoubleBytes(StampValue), DoubleBytes(1e300)); },
                      "date-time 1e+300 is out of range"},
        DamagedStream{"HugeNegativeDate", [] { return Patched(DoubleBytes(StampValue), DoubleBytes(-1e300)); },
                      "out of range"}),
    talvex::test::ByName);

} // namespace
