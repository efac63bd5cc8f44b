// The data behind the table and view details windows, read from a fixture repository.
#include "BrowseRepoFixture.h"
#include "details/TalvexDetailData.h"

using namespace browsertest;

namespace {

// Reads table and view details straight into their data objects, with no window involved. One is
// the default setting, in which the repository holds a single language, and German tells the
// reader that there are several and that D is the current one.
class DetailDataTest : public BrowserDb
{
protected:
    TDetailLanguageKW One;
    TDetailLanguageKW German{true, QStringLiteral("D")};
};

// Writes each field as name@position, for example "WERKS@3", so that one comparison covers the
// names, their order and the gaps in the numbering.
QStringList FieldNames(const TTableDetailKW& t)
{
    QStringList names;
    for (const TDetailFieldKW& f : t.Fields)
        names << f.Name + QLatin1Char('@') + QString::number(f.Posit);
    return names;
}

// Positions jump from 4 to 9 and 10, so sorting them as text would put LVORM@10 before MATNR@2.
TEST_F(DetailDataTest, TableReadsFieldsInPositionOrderWithDataElementAndDomain)
{
    auto t = TTableDetailKW::Read(QStringLiteral("MARC"), One);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ShortDesc, QStringLiteral("Plant Data for Material"));
    EXPECT_EQ(t->TechDesc, QStringLiteral("Plant view of the material master"));
    EXPECT_EQ(FieldNames(*t), (QStringList{"MANDT@1", "MATNR@2", "WERKS@3", "PSTAT@4", "MMSTA@9", "LVORM@10"}))
        << "position 10 comes after 9";
    const TDetailFieldKW& werks = t->Fields[2];
    EXPECT_TRUE(werks.IsKey());
    EXPECT_TRUE(werks.HasParentRelationship());
    EXPECT_EQ(werks.ParentTable, QStringLiteral("T001W"));
    EXPECT_EQ(werks.DEShortDesc, QStringLiteral("Plant"));
    EXPECT_EQ(werks.DOLongDesc, QStringLiteral("Key of a plant"));
    EXPECT_EQ(werks.LookupEntity, QStringLiteral("T001W"));
    EXPECT_EQ(werks.Length, 4);
    EXPECT_FALSE(t->Fields[3].IsKey());
    EXPECT_FALSE(t->Fields[3].HasParentRelationship());
    // The lookup ignores case and returns the index in the list, 5 for LVORM, not its position 10.
    // An unknown name gives -1.
    EXPECT_EQ(t->FieldIndexByName(QStringLiteral("lvorm")), 5);
    EXPECT_EQ(t->FieldIndexByName(QStringLiteral("NOPE")), -1);
    // MANDT has no description, MATNR's data element has a long one: page 2.
    EXPECT_EQ(t->FirstNotEmptyDescPage(), 2);
}

// A failed read gives an empty result that tests as false, so callers must check it before using
// the details.
TEST_F(DetailDataTest, UnknownTableIsNotFound)
{
    EXPECT_FALSE(TTableDetailKW::Read(QStringLiteral("NOPE"), One));
    EXPECT_FALSE(TViewDetailKW::Read(QStringLiteral("DB"), QStringLiteral("NOPE"), One));
    EXPECT_FALSE(TViewDetailKW::Read(QStringLiteral("B1"), QStringLiteral("V_MARC_PLANT"), One))
        << "the view type is part of the key";
}

// Sorting goes by the position of the last child field that is neither generic nor constant. T134
// has no such field and comes first, then MARA through MATNR at position 2, then T001W through
// WERKS at position 3.
TEST_F(DetailDataTest, RelationshipsWithItemsSortByLastChildPosition)
{
    auto t = TTableDetailKW::Read(QStringLiteral("MARC"), One);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Relationships.size(), 3);
    t->SortByLastRelatItemPosit();
    QStringList order;
    for (const TDetailRelationshipKW& r : t->Relationships) {
        // Returns null when every item is generic or constant, so the result is checked before its
        // child field is read.
        const TDetailRelatItemKW* last = r.LastRelationshipItemNotGenericOrConstant();
        order << r.ParentTable + QLatin1Char(':') + (last ? last->ChildField : QStringLiteral("???"));
    }
    EXPECT_EQ(order, (QStringList{"T134:???", "MARA:MATNR", "T001W:WERKS"}));
    const TDetailRelationshipKW& generic = t->Relationships[0];
    ASSERT_EQ(generic.Items.size(), 2);
    EXPECT_TRUE(generic.Items[0].IsConstant());
    EXPECT_EQ(generic.Items[0].ChildFixedValue, QStringLiteral("ROH"));
    EXPECT_TRUE(generic.Items[1].IsGeneric());
    const TDetailRelationshipKW& plant = t->Relationships[2];
    EXPECT_EQ(plant.Origin, QStringLiteral("XR"));
    EXPECT_EQ(plant.ParentTableShortDesc, QStringLiteral("Plants/Branches"));
    EXPECT_EQ(plant.Items[0].ParentFieldShortDesc, QStringLiteral("Plant"));
    EXPECT_EQ(plant.Items[0].ChildFieldShortDesc, QStringLiteral("Plant"));
    EXPECT_EQ(plant.ShortDesc, QStringLiteral("Plant of the material"));
}

// Index fields keep their order within the index, so WERKS, MATNR is a different list from MATNR,
// WERKS. The sort direction belongs to the single item, not to the index.
TEST_F(DetailDataTest, IndexesWithItemsAndViewsUsingTheTable)
{
    auto t = TTableDetailKW::Read(QStringLiteral("MARC"), One);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Indexes.size(), 2);
    EXPECT_EQ(t->Indexes[1].Name, QStringLiteral("XPK_MARC"));
    EXPECT_TRUE(t->Indexes[1].IsPK());
    EXPECT_EQ(t->Indexes[1].IndexFieldNameList(), QStringLiteral("MANDT, MATNR, WERKS"));
    EXPECT_EQ(t->Indexes[0].IndexFieldNameList(), QStringLiteral("WERKS, MATNR"));
    EXPECT_TRUE(t->Indexes[0].Items[1].Descending);
    EXPECT_FALSE(t->Indexes[0].Items[0].Descending);
    EXPECT_EQ(t->Indexes[0].Items[0].ShortDesc, QStringLiteral("Plant"));

    // Views are not loaded by Read; the flag stays false and the list has to be requested with
    // InitViewList.
    EXPECT_FALSE(t->ViewsRead);
    t->InitViewList(One);
    ASSERT_EQ(t->Views.size(), 1);
    EXPECT_EQ(t->Views[0].ViewName, QStringLiteral("V_MARC_PLANT"));
    EXPECT_EQ(t->Views[0].ShortDesc, QStringLiteral("Materials per plant"));
}

// Every description now exists twice, so a join without the language condition would double the
// rows, for instance 12 fields instead of 6.
TEST_F(DetailDataTest, TwoLanguagesReadTheCurrentLanguageOnly)
{
    AddGerman();
    auto t = TTableDetailKW::Read(QStringLiteral("MARC"), German);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ShortDesc, QStringLiteral("Werksdaten zum Material"));
    ASSERT_EQ(t->Fields.size(), 6) << "one row per field, not per language";
    EXPECT_EQ(t->Fields[2].ShortDesc, QStringLiteral("Werk"));
    EXPECT_EQ(t->Relationships.size(), 3);
    // The list is not sorted here, so entry 0 is a relationship with one item, not T134's with
    // two.
    EXPECT_EQ(t->Relationships[0].Items.size(), 1);
    t->InitViewList(German);
    EXPECT_EQ(t->Views.size(), 1);
}

// A view field need not come from a table: the CL field has an empty table name. Base tables
// unknown to the repository are left out of the list, and asking for their description gives an
// empty text.
TEST_F(DetailDataTest, ViewReadsFieldsAndBaseTables)
{
    auto v = TViewDetailKW::Read(QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT"), One);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->LogicalName, QStringLiteral("MaterialPlant"));
    ASSERT_EQ(v->Fields.size(), 4);
    EXPECT_EQ(v->Fields[0].DEShortDesc, QStringLiteral("Material Number"));
    EXPECT_EQ(v->Fields[2].ViewFieldType, QStringLiteral("CL"));
    EXPECT_TRUE(v->Fields[2].TableName.isEmpty());
    ASSERT_EQ(v->Tables.size(), 2) << "MVKE is not in the repository";
    EXPECT_EQ(v->Tables[0].Name, QStringLiteral("MARC"));
    EXPECT_EQ(v->BaseTableShortDesc(QStringLiteral("T001W")), QStringLiteral("Plants/Branches"));
    EXPECT_TRUE(v->BaseTableShortDesc(QStringLiteral("MVKE")).isEmpty());
    EXPECT_EQ(v->FirstNotEmptyDescPage(), 2) << "the first description is MATNR's data-element long text";
}

// The sort key is the column number plus one, negative for descending and 0 for unsorted; the
// offset gives column 0 a sign as well. Column 1 thus goes 0, 2, -2, 2, and a change to column 0
// starts ascending at 1.
TEST(DetailSort, SameColumnTwiceSortsDescending)
{
    EXPECT_EQ(NextSortKey(0, 1), 2);
    EXPECT_EQ(NextSortKey(2, 1), -2);
    EXPECT_EQ(NextSortKey(-2, 1), 2);
    EXPECT_EQ(NextSortKey(2, 0), 1);
}

} // namespace
