// The sort interface of datasets: finding fields in sort texts, reading entries, and the routines that ask
// a dataset through its interface (or answer for one without it).
#include "TestSupport.h"
#include "dataaware/kwDatasetHelper.h"
#include "utils/kwError.h"

#include "db/MemDataSet.h"

#include <gtest/gtest.h>
#include <ostream>

using talvex::test::MessageOf;

namespace {

// One search for a field in a sort text. Position is checked only when Found is true, while
// Descending is checked in both cases and has to be false for a field that is not found.
struct FindCase
{
    const char* SortText;
    const char* Field;
    bool Found;
    int Position;
    bool Descending;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << '"' << c.SortText << "\" / " << c.Field; }

class FindFieldInSortText : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(FindFieldInSortText, AnswersPlaceAndDirection)
{
    const FindCase& c = GetParam();
    const db::Field field(QString::fromLatin1(c.Field), TFieldType::ftString, 10);
    int position = -1;
    // Starts as the opposite of the expected value, so the test fails if the routine leaves the
    // argument untouched.
    bool descending = !c.Descending;
    // No dataset is passed: the sort text and the field are enough for the search.
    EXPECT_EQ(TDataSetHelperKW::FindFieldInSortText(nullptr, field, QString::fromLatin1(c.SortText), position,
                                                    descending),
              c.Found);
    if (c.Found) {
        EXPECT_EQ(position, c.Position);
    }
    EXPECT_EQ(descending, c.Descending);
}

// Names match regardless of case, and an entry without a direction word is ascending, like one
// with ASC. Empty entries are not counted: in ";; A ;B" the field B is at position 1, not 3.
INSTANTIATE_TEST_SUITE_P(Cases, FindFieldInSortText,
                         ::testing::Values(FindCase{"name DESC;id", "ID", true, 1, false},
                                           FindCase{"name DESC;id", "NAME", true, 0, true},
                                           FindCase{"name DESC;id", "CODE", false, 0, false},
                                           FindCase{";; A ;B", "B", true, 1, false},
                                           FindCase{"A ASC;B desc", "a", true, 0, false},
                                           FindCase{"A ASC;B desc", "b", true, 1, true},
                                           FindCase{"", "A", false, 0, false}));

TEST(GetSortTextField, ReadsTheEntryAtAnIndexAndStopsAtABlankOne)
{
    // A blank entry ends the reading, so index 2 of "A; ;B" gives no name although B stands there.
    // An index past the last entry also gives an empty name and ascending. Names come back in
    // upper case, as "name asc" shows.
    const struct
    {
        const char* SortText;
        int Index;
        const char* Name;
        bool Descending;
    } cases[] = {
        {"A;B DESC", 1, "B", true}, {"A;B DESC", 2, "", false}, {"name asc", 0, "NAME", false},
        {"A; ;B", 2, "", false},    {"", 0, "", false},
    };
    for (const auto& c : cases) {
        // A leftover name must be cleared when there is no entry to read.
        QString name = QStringLiteral("stale");
        bool descending = !c.Descending;
        TDataSetHelperKW::GetSortTextField(nullptr, c.Index, QString::fromLatin1(c.SortText), name, descending);
        EXPECT_EQ(name, QString::fromLatin1(c.Name)) << c.SortText << " @" << c.Index;
        EXPECT_EQ(descending, c.Descending) << c.SortText << " @" << c.Index;
    }
}

// A dataset that answers the interface and writes down what it was asked.
class SortableDataSet : public db::MemDataSet, public IDataSetHelperIntfKW
{
public:
    bool Post = true;
    QString Order;
    bool CanSort() override { return true; }
    bool GetSortInfo(const db::Field& AField, bool& ADescending, int& APosition) override
    {
        // The two output arguments stand in the opposite order here: position first, then
        // direction.
        return TDataSetHelperKW::FindFieldInSortText(this, AField, Order, APosition, ADescending);
    }
    void SetSortOrder(const QString& ASortText) override { Order = ASortText; }
    bool PostWithForm() override { return Post; }
};

TEST(DataSetHelper, AsksTheDatasetThroughItsInterface)
{
    SortableDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 10);
    ds.Open();
    EXPECT_TRUE(TDataSetHelperKW::CanSort(ds));
    TDataSetHelperKW::SetSortOrder(ds, QStringLiteral("NAME DESC"));
    EXPECT_EQ(ds.Order, QStringLiteral("NAME DESC"));
    bool descending = false;
    int position = -1;
    EXPECT_TRUE(TDataSetHelperKW::GetSortInfo(ds, ds.FieldByName(QStringLiteral("NAME")), descending, position));
    EXPECT_TRUE(descending);

    EXPECT_FALSE(TDataSetHelperKW::IsModifiedForPost(ds)) << "browsing";
    // Append starts a new record, which is enough to count as modified although no field has been
    // set.
    ds.Append();
    EXPECT_TRUE(TDataSetHelperKW::IsModifiedForPost(ds));
    // The record is still being added, so only the changed PostWithForm answer can turn the result
    // to false.
    ds.Post = false;
    EXPECT_FALSE(TDataSetHelperKW::IsModifiedForPost(ds)) << "a dataset a form does not post";
}

TEST(DataSetHelper, ADatasetWithoutTheInterfaceNeitherSortsNorPosts)
{
    db::MemDataSet ds;
    ds.SetName(QStringLiteral("Plain"));
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 10);
    ds.Open();
    // With a record being added, the false from IsModifiedForPost must come from the lacking
    // interface and not from the browse state.
    ds.Append();
    EXPECT_FALSE(TDataSetHelperKW::CanSort(ds));
    EXPECT_FALSE(TDataSetHelperKW::PostWithForm(ds));
    EXPECT_FALSE(TDataSetHelperKW::IsModifiedForPost(ds));
    // Setting and asking for the sort order raise this error, whereas the three yes/no questions
    // above simply answer false.
    const QString expected = QStringLiteral("TDataSetHelperKW: DataSet 'Plain' has no IDataSetHelperIntfKW");
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { TDataSetHelperKW::SetSortOrder(ds, QStringLiteral("NAME")); }),
              expected);
    bool descending = false;
    int position = 0;
    EXPECT_EQ(MessageOf<ESchemabankError>([&] {
                  TDataSetHelperKW::GetSortInfo(ds, ds.FieldByName(QStringLiteral("NAME")), descending, position);
              }),
              expected);
}

} // namespace
