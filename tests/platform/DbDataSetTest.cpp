// Datasets: event order, states, cursor, editing, bookmarks, searching, aborts, errors, filters,
// calculated and lookup fields, and a store that fetches its rows lazily.
#include "DbFixtures.h"

#include <gtest/gtest.h>

using namespace db;
using talvex::test::FillPeople;
using talvex::test::Ids;

namespace {

// Pairs an event's name with a pointer to the member that holds its handler, so one loop can hook
// a whole list of events on any dataset and log each under its name.
struct NamedEvent
{
    const char* Name;
    DataSet::Event DataSet::*Member;
};

// Only events with the plain DataSet& handler fit here; OnFilterRecord and OnPostError take
// further arguments and are set by hand in the tests that need them. An event added to the table
// also appears in the logs, so the expected strings of the order tests have to name it wherever it
// fires.
const NamedEvent kEvents[] = {
    {"BeforeOpen", &DataSet::BeforeOpen},       {"AfterOpen", &DataSet::AfterOpen},
    {"BeforeClose", &DataSet::BeforeClose},     {"AfterClose", &DataSet::AfterClose},
    {"BeforeInsert", &DataSet::BeforeInsert},   {"AfterInsert", &DataSet::AfterInsert},
    {"BeforeEdit", &DataSet::BeforeEdit},       {"AfterEdit", &DataSet::AfterEdit},
    {"BeforePost", &DataSet::BeforePost},       {"AfterPost", &DataSet::AfterPost},
    {"BeforeCancel", &DataSet::BeforeCancel},   {"AfterCancel", &DataSet::AfterCancel},
    {"BeforeDelete", &DataSet::BeforeDelete},   {"AfterDelete", &DataSet::AfterDelete},
    {"BeforeScroll", &DataSet::BeforeScroll},   {"AfterScroll", &DataSet::AfterScroll},
    {"BeforeRefresh", &DataSet::BeforeRefresh}, {"AfterRefresh", &DataSet::AfterRefresh},
    {"OnNewRecord", &DataSet::OnNewRecord},     {"OnCalcFields", &DataSet::OnCalcFields},
};

// The enum's number is the index, so the names must stand in the order of DataSetState and cover
// each of its values: Insert is 3 and gives "Insert".
QString StateName(DataSetState s)
{
    static const char* const names[] = {"Inactive", "Browse", "Edit", "Insert", "SetKey", "CalcFields", "Filter"};
    return QString::fromLatin1(names[int(s)]);
}

// People, with every event and every state change the data sources see written to Log.
class People : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows go in before the handlers are set, so that filling leaves no trace in the log.
        FillPeople(Ds);
        // The init capture copies the name's pointer, which points to a string literal and so
        // stays valid after the loop variable is gone.
        for (const NamedEvent& e : kEvents)
            Ds.*(e.Member) = [this, name = e.Name](DataSet&) { Log << QString::fromLatin1(name); };
        Source.OnStateChange = [this](DataSource& s) { Log << QStringLiteral("=") + StateName(s.State()); };
        Source.SetDataSet(&Ds);
        // Attaching the source may already have reported a state; each test starts from an empty
        // log.
        Log.clear();
    }
    Field& F(const char* name) { return Ds.FieldByName(QString::fromLatin1(name)); }

    // Declared first and therefore destroyed last: the handlers in Ds and Source hold this fixture
    // and append to Log, so it has to outlive both. Source in turn goes before the dataset it
    // points to.
    QStringList Log;
    MemDataSet Ds;
    DataSource Source;
};

// One operation and the complete log it must leave. An entry with a leading "=" is a state change
// seen by the data source, the others are events, so the string also fixes at which point between
// two events the state switches.
struct OrderCase
{
    const char* Name;
    std::function<void(DataSet&)> Op;
    const char* Expected; // events separated by blanks
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }

class EventOrder : public People, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(EventOrder, FollowsThePlatformConvention)
{
    // Starts in Browse on the first of three records. The comparison takes in the whole log, so an
    // extra, missing or moved entry fails just as a wrong one does.
    GetParam().Op(Ds);
    EXPECT_EQ(Log.join(u' '), QString::fromLatin1(GetParam().Expected));
}

// Sets a value without changing the state itself, so the callers enter Edit or Insert first. It is
// also what makes a record count as modified, which decides between post and cancel when the
// cursor leaves.
void SetName(DataSet& ds) { ds.FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Zoe")); }

INSTANTIATE_TEST_SUITE_P(
    Operations, EventOrder,
    ::testing::Values(
        OrderCase{"AppendPost",
                  [](DataSet& ds) {
                      // The state is already Insert when OnNewRecord runs, so its handler can
                      // write to the fields. Post adds no scroll, because the new record stays the
                      // current one.
                      ds.Append();
                      SetName(ds);
                      ds.Post();
                  },
                  "BeforeInsert BeforeScroll =Insert OnNewRecord AfterInsert AfterScroll BeforePost =Browse AfterPost"},
        OrderCase{"AppendCancel",
                  [](DataSet& ds) {
                      // Unlike a cancelled edit, this ends with AfterScroll: the new record is
                      // gone and the cursor falls back to a stored one.
                      ds.Append();
                      ds.Cancel();
                  },
                  "BeforeInsert BeforeScroll =Insert OnNewRecord AfterInsert AfterScroll BeforeCancel =Browse "
                  "AfterCancel AfterScroll"},
        OrderCase{"EditPost",
                  [](DataSet& ds) {
                      ds.Edit();
                      SetName(ds);
                      ds.Post();
                  },
                  "BeforeEdit =Edit AfterEdit BeforePost =Browse AfterPost"},
        OrderCase{"EditCancel",
                  [](DataSet& ds) {
                      ds.Edit();
                      ds.Cancel();
                  },
                  "BeforeEdit =Edit AfterEdit BeforeCancel =Browse AfterCancel"},
        OrderCase{"Delete", [](DataSet& ds) { ds.Delete(); }, "BeforeDelete BeforeScroll AfterDelete AfterScroll"},
        OrderCase{"EditDelete",
                  [](DataSet& ds) {
                      // Deleting while editing drops the edit without BeforeCancel or AfterCancel;
                      // the state returns to Browse between BeforeScroll and AfterDelete.
                      ds.Edit();
                      ds.Delete();
                  },
                  "BeforeEdit =Edit AfterEdit BeforeDelete BeforeScroll =Browse AfterDelete AfterScroll"},
        OrderCase{"ModifiedEditPostedByNext",
                  [](DataSet& ds) {
                      // Moving away from changed input posts it first, and the scroll pair comes
                      // only once the post is through.
                      ds.Edit();
                      SetName(ds);
                      ds.Next();
                  },
                  "BeforeEdit =Edit AfterEdit BeforePost =Browse AfterPost BeforeScroll AfterScroll"},
        OrderCase{"UnmodifiedAppendCancelledByNext",
                  [](DataSet& ds) {
                      // Without input the new record is cancelled instead of posted. The log holds
                      // two AfterScroll entries: one from the cancel, one from the move that Next
                      // then makes.
                      ds.Append();
                      ds.Next();
                  },
                  "BeforeInsert BeforeScroll =Insert OnNewRecord AfterInsert AfterScroll BeforeCancel =Browse "
                  "AfterCancel AfterScroll BeforeScroll AfterScroll"},
        OrderCase{"CloseOpenEmpty",
                  [](DataSet& ds) {
                      // No row is left after reopening, so AfterOpen is not followed by
                      // AfterScroll; OpeningRowsScrollsToTheFirstAfterAfterOpen covers the opening
                      // with rows.
                      ds.Close();
                      ds.Open();
                  },
                  "BeforeClose =Inactive AfterClose BeforeOpen =Browse AfterOpen"},
        OrderCase{"Refresh", [](DataSet& ds) { ds.Refresh(); }, "BeforeRefresh AfterRefresh"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Defaults written by the handler leave Modified unset, although they go through the same SetValue
// as user input. If they counted, merely leaving a fresh row would post it and the count would be
// 4 instead of 3.
TEST_F(People, ValuesSetByOnNewRecordAreNoInput)
{
    Ds.OnNewRecord = [](DataSet& ds) { ds.FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("Bonn")); };
    Ds.Append();
    EXPECT_EQ(F("CITY").AsString(), QStringLiteral("Bonn"));
    EXPECT_FALSE(Ds.Modified());
    Ds.First(); // an untouched new record is dropped, not posted
    EXPECT_EQ(Ds.RecordCount(), 3);
}

// Each Before event can refuse its operation with Abort(); the dataset stays as it was.
struct AbortCase
{
    const char* Name;
    DataSet::Event DataSet::*Member;
    // Null where the operation can start from the fixture's own state.
    std::function<void(DataSet&)> Before; // runs before the event refuses
    std::function<void(DataSet&)> Op;
    DataSetState State;
    // Compared only if the dataset ends in Browse, hence empty for the cases that stay in Edit or
    // Inactive.
    const char* Ids;
};

void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.Name; }

class AbortFromBefore : public People, public ::testing::WithParamInterface<AbortCase>
{
};

TEST_P(AbortFromBefore, LeavesTheDatasetAsItWas)
{
    const AbortCase& c = GetParam();
    if (c.Before)
        c.Before(Ds);
    // Taken after the preparation and before the refusal, so that it is the position the refused
    // operation must leave alone.
    const int recNo = Ds.RecNo();
    Ds.*(c.Member) = [](DataSet&) { Abort(); };
    // The abort is not swallowed by the dataset: it reaches the caller as EAbort, which can then
    // tell a refusal from success.
    EXPECT_THROW(c.Op(Ds), EAbort);
    // Cleared before the ids are collected, since a BeforeScroll handler still in place would
    // refuse the next move as well.
    Ds.*(c.Member) = nullptr;
    EXPECT_EQ(Ds.State(), c.State);
    // In Edit, going over the rows would itself post or cancel the pending record, so position and
    // ids are checked in Browse only.
    if (Ds.State() == DataSetState::Browse) {
        EXPECT_EQ(Ds.RecNo(), recNo);
        QStringList ids;
        for (int id : Ids(Ds))
            ids << QString::number(id);
        EXPECT_EQ(ids.join(u','), QString::fromLatin1(c.Ids));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, AbortFromBefore,
    ::testing::Values(
        AbortCase{"BeforeInsert", &DataSet::BeforeInsert, nullptr, [](DataSet& ds) { ds.Append(); },
                  DataSetState::Browse, "1,2,3"},
        AbortCase{"BeforeEdit", &DataSet::BeforeEdit, nullptr, [](DataSet& ds) { ds.Edit(); }, DataSetState::Browse,
                  "1,2,3"},
        AbortCase{"BeforeDelete", &DataSet::BeforeDelete, nullptr, [](DataSet& ds) { ds.Delete(); },
                  DataSetState::Browse, "1,2,3"},
        AbortCase{"BeforeScroll", &DataSet::BeforeScroll, nullptr, [](DataSet& ds) { ds.Next(); },
                  DataSetState::Browse, "1,2,3"},
        AbortCase{"BeforePost", &DataSet::BeforePost,
                  [](DataSet& ds) {
                      ds.Edit();
                      SetName(ds);
                  },
                  [](DataSet& ds) { ds.Post(); }, DataSetState::Edit, ""},
        AbortCase{"BeforeCancel", &DataSet::BeforeCancel, [](DataSet& ds) { ds.Edit(); },
                  [](DataSet& ds) { ds.Cancel(); }, DataSetState::Edit, ""},
        AbortCase{"BeforeOpen", &DataSet::BeforeOpen, [](DataSet& ds) { ds.Close(); },
                  [](DataSet& ds) { ds.Open(); }, DataSetState::Inactive, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(People, RefusedPostKeepsTheInputForAnotherTry)
{
    Ds.BeforePost = [](DataSet&) { Abort(); };
    Ds.Edit();
    SetName(Ds);
    EXPECT_THROW(Ds.Post(), EAbort);
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Zoe"));
    Ds.BeforePost = nullptr;
    // Nothing is entered again before this second try: the post succeeds with the input that the
    // refused one left in the edit buffer.
    Ds.Post();
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Zoe"));
}

TEST_F(People, CursorMovesAndFlags)
{
    EXPECT_TRUE(Ds.Bof());
    EXPECT_FALSE(Ds.Eof());
    EXPECT_EQ(Ds.RecNo(), 1);
    // MoveBy returns the steps really made: from record 1 of 3 only two are possible, so 5 gives 2
    // and the cursor rests on the last record with Eof set.
    EXPECT_EQ(Ds.MoveBy(5), 2);
    EXPECT_EQ(F("ID").AsInteger(), 3);
    EXPECT_TRUE(Ds.Eof()) << "a Next that fails sets Eof";
    Ds.Prior();
    EXPECT_FALSE(Ds.Eof());
    EXPECT_EQ(F("ID").AsInteger(), 2);
    // The sign follows the direction: from record 2 only one step back exists, so -5 gives -1 and
    // sets Bof.
    EXPECT_EQ(Ds.MoveBy(-5), -1);
    EXPECT_TRUE(Ds.Bof());
    // Last sets Eof at once, with no failed Next needed as after stepping onto the last record.
    Ds.Last();
    EXPECT_TRUE(Ds.Eof());
    EXPECT_EQ(F("ID").AsInteger(), 3);
    Ds.SetRecNo(2);
    EXPECT_EQ(F("ID").AsInteger(), 2);
    EXPECT_EQ(Ds.RecordCount(), 3);
    EXPECT_FALSE(Ds.IsEmpty());

    MemDataSet empty;
    empty.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftInteger);
    empty.Open();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    // Record numbers count from 1, which leaves 0 for "no current record".
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_THROW(empty.Delete(), EDatabaseError);
    empty.Edit(); // edit of an empty dataset inserts
    EXPECT_EQ(empty.State(), DataSetState::Insert);
}

// From 1,2,3 with the cursor on 2: the first delete moves up to 3, the second finds nothing behind
// it and goes back to 1.
TEST_F(People, DeleteSettlesOnTheNextRecordElseThePrevious)
{
    Ds.Next();
    Ds.Delete();
    EXPECT_EQ(F("ID").AsInteger(), 3);
    Ds.Delete();
    EXPECT_EQ(F("ID").AsInteger(), 1);
    Ds.EmptyDataSet();
    EXPECT_TRUE(Ds.Active());
    EXPECT_TRUE(Ds.IsEmpty());
    EXPECT_TRUE(Ds.Eof());
    // With no record left a field reads as null instead of raising, and the dataset stays open.
    EXPECT_TRUE(F("ID").IsNull());
}

// With the cursor on 2, Insert gives 1,7,2,3 and makes 7 record number 2. Append then ignores the
// cursor and puts 8 behind 3.
TEST_F(People, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd)
{
    Ds.Next();
    Ds.Insert();
    F("ID").SetValue(7);
    Ds.Post();
    EXPECT_EQ(F("ID").AsInteger(), 7);
    EXPECT_EQ(Ds.RecNo(), 2);
    Ds.Append();
    F("ID").SetValue(8);
    Ds.Post();
    EXPECT_EQ(Ids(Ds), (QList<int>{1, 7, 2, 3, 8}));
}

TEST_F(People, EditWorksOnACopyUntilPost)
{
    Ds.Edit();
    SetName(Ds);
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Zoe"));
    EXPECT_TRUE(Ds.Modified());
    // Lookup goes over the records by key, yet for the one in Edit it must read the edit buffer,
    // not the stored row, which still says Anna.
    EXPECT_EQ(Ds.Lookup(QStringLiteral("ID"), 1, QStringLiteral("NAME")), QVariant(QStringLiteral("Zoe")))
        << "the record being edited reads as edited";
    Ds.Cancel();
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Anna"));
    EXPECT_EQ(F("CITY").AsString(), QStringLiteral("Bonn"));
    Ds.Edit();
    SetName(Ds);
    Ds.Post();
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Zoe"));
    EXPECT_EQ(F("CITY").AsString(), QStringLiteral("Bonn")) << "untouched fields survive the post";
}

TEST_F(People, StatesOfSetKeyAndTemporaryStates)
{
    Ds.SetKey();
    EXPECT_EQ(Ds.State(), DataSetState::SetKey);
    F("ID").SetValue(9);
    EXPECT_EQ(F("ID").AsInteger(), 9) << "set-key writes go into the search row";
    // In SetKey, Post only ends the key entry and returns to Browse; no record is written.
    Ds.Post();
    EXPECT_EQ(Ds.State(), DataSetState::Browse);
    EXPECT_EQ(F("ID").AsInteger(), 1) << "the record itself is untouched";

    // Starts with a value the handler cannot see, so the check for Filter also proves that the
    // handler ran.
    DataSetState inFilter = DataSetState::Inactive;
    Ds.OnFilterRecord = [&inFilter](DataSet& ds, bool& accept) {
        inFilter = ds.State();
        accept = ds.FieldByName(QStringLiteral("ID")).AsInteger() != 2;
    };
    // Switching the filter on evaluates it right away, before any row is read by the test. The
    // Filter state lasts only for the handler's call; outside it the dataset is in Browse again.
    Ds.SetFiltered(true);
    EXPECT_EQ(inFilter, DataSetState::Filter);
    EXPECT_EQ(Ds.State(), DataSetState::Browse);
    EXPECT_EQ(Ids(Ds), (QList<int>{1, 3}));
    EXPECT_EQ(Ds.RecordCount(), 3) << "hidden rows count";
    // The row with ID 2 still exists and is counted, but searching passes over what the filter
    // hides.
    EXPECT_FALSE(Ds.Locate(QStringLiteral("ID"), 2));
    Ds.SetFiltered(false);
    EXPECT_EQ(Ids(Ds), (QList<int>{1, 2, 3}));
}

// A bookmark names the row, not its position: the record inserted in front moves ID 2 from place 2
// to place 3, and its bookmark still finds it.
TEST_F(People, BookmarksSurviveInsertsAndForgetDeletedRows)
{
    Ds.Next();
    const Bookmark two = Ds.GetBookmark();
    Ds.Last();
    const Bookmark three = Ds.GetBookmark();
    Ds.First();
    Ds.Insert();
    F("ID").SetValue(0);
    Ds.Post();
    EXPECT_TRUE(Ds.GotoBookmark(two));
    EXPECT_EQ(F("ID").AsInteger(), 2);
    EXPECT_EQ(Ds.CompareBookmarks(two, three), -1);
    EXPECT_EQ(Ds.CompareBookmarks(three, two), 1);
    // An empty bookmark has no place in the order, so comparing with it gives 0. That result alone
    // therefore does not prove that two bookmarks mean the same row.
    EXPECT_EQ(Ds.CompareBookmarks(Bookmark{}, two), 0);
    Ds.Delete();
    EXPECT_FALSE(Ds.BookmarkValid(two));
    Ds.First();
    EXPECT_FALSE(Ds.GotoBookmark(two));
    EXPECT_EQ(F("ID").AsInteger(), 0) << "a lost bookmark leaves the cursor where it was";
}

struct LocateCase
{
    const char* Name;
    const char* Fields;
    // A plain value for one key field, a QVariantList in the order of Fields for several.
    QVariant Values;
    LocateOptions Options;
    int Id; // 0: not found
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.Name; }

class Locating : public People, public ::testing::WithParamInterface<LocateCase>
{
};

TEST_P(Locating, FindsTheFirstMatchingRecord)
{
    const LocateCase& c = GetParam();
    // Beginning on the last record shows that the search covers the rows before the cursor too,
    // and gives a miss a known place to stay at.
    Ds.Last();
    EXPECT_EQ(Ds.Locate(QString::fromLatin1(c.Fields), c.Values, c.Options), c.Id != 0);
    // A miss must leave the cursor on 3. The cases that expect 3 as a hit end there as well, so
    // for them the returned bool makes the difference.
    EXPECT_EQ(F("ID").AsInteger(), c.Id ? c.Id : 3);
}

// Key values are converted to the field's type before comparing: "2" finds the integer 2, while
// "x" cannot become a number and counts as not found instead of raising. A null key matches the
// record whose CITY is null.
INSTANTIATE_TEST_SUITE_P(
    Keys, Locating,
    ::testing::Values(LocateCase{"CaseMatters", "NAME", QStringLiteral("BERT"), {}, 0},
                      LocateCase{"CaseInsensitive", "NAME", QStringLiteral("BERT"), LocateOption::CaseInsensitive, 2},
                      LocateCase{"Partial", "NAME", QStringLiteral("Ca"), LocateOption::PartialKey, 3},
                      LocateCase{"TwoFields", "ID;NAME", QVariantList{2, QStringLiteral("bert")}, {}, 2},
                      LocateCase{"TwoFieldsOneWrong", "ID;NAME", QVariantList{1, QStringLiteral("bert")}, {}, 0},
                      LocateCase{"Null", "CITY", QVariant(), {}, 3},
                      LocateCase{"ConvertedKey", "ID", QStringLiteral("2"), {}, 2},
                      LocateCase{"KeyThatDoesNotConvert", "ID", QStringLiteral("x"), {}, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(People, LookupReadsWithoutMoving)
{
    Ds.Last();
    Log.clear();
    // Several result fields come back as a list in the order asked for, a single one as its plain
    // value, and no match as an invalid QVariant.
    EXPECT_EQ(Ds.Lookup(QStringLiteral("ID"), 2, QStringLiteral("NAME;CITY")),
              QVariant(QVariantList{QStringLiteral("bert"), QStringLiteral("Köln")}));
    EXPECT_FALSE(Ds.Lookup(QStringLiteral("ID"), 9, QStringLiteral("NAME")).isValid());
    EXPECT_EQ(F("ID").AsInteger(), 3);
    // Last has scrolled, hence the clear above; from there on neither an event nor a state change
    // may show that Lookup visited other rows.
    EXPECT_TRUE(Log.isEmpty()) << Log.join(u' ').toStdString();
}

TEST_F(People, RequiredFieldsAndPostErrorActions)
{
    F("NAME").SetRequired(true);
    Ds.Append();
    F("ID").SetValue(4);
    EXPECT_THROW(Ds.Post(), EDatabaseError);
    // The failed post keeps the record in Insert, which is what lets the Post below try the same
    // record again.
    EXPECT_EQ(Ds.State(), DataSetState::Insert);

    int calls = 0;
    // The handler removes the cause, here the missing NAME, and then asks for Retry. One call in
    // total shows that the second attempt went through and the caller saw no error.
    Ds.OnPostError = [&calls](DataSet& ds, const std::exception&, DataAction& action) {
        ++calls;
        ds.FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Dora"));
        action = DataAction::Retry;
    };
    Ds.Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Ds.RecordCount(), 4);

    // Abort replaces the database error with EAbort, so the caller gets the silent kind of
    // exception; the record is still not stored.
    Ds.OnPostError = [](DataSet&, const std::exception&, DataAction& action) { action = DataAction::Abort; };
    Ds.Append();
    EXPECT_THROW(Ds.Post(), EAbort);
    EXPECT_EQ(Ds.RecordCount(), 4);
}

TEST(DataSetFields, CalculatedAndLookupFieldsFollowTheRecord)
{
    // Declared before ds because the lookup field keeps a bare pointer to it: it is destroyed
    // after the dataset that reads from it.
    MemDataSet cities;
    cities.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 3);
    cities.FieldDefs().Add(QStringLiteral("TITLE"), TFieldType::ftString, 20);
    cities.Open();
    cities.AppendRecord({QStringLiteral("BN"), QStringLiteral("Bonn")});
    cities.AppendRecord({QStringLiteral("K"), QStringLiteral("Köln")});

    MemDataSet ds;
    ds.AddField(std::make_unique<Field>(QStringLiteral("ID"), TFieldType::ftInteger));
    ds.AddField(std::make_unique<Field>(QStringLiteral("CITY"), TFieldType::ftString, 3));
    // AddField takes the field over and returns a reference to it, which stays usable for as long
    // as the dataset keeps the field.
    Field& label = ds.AddField(std::make_unique<Field>(QStringLiteral("LABEL"), TFieldType::ftString, 30,
                                                       FieldKind::Calculated));
    Field& title = ds.AddField(std::make_unique<Field>(QStringLiteral("TITLE"), TFieldType::ftString, 20,
                                                       FieldKind::Lookup));
    title.KeyFields = QStringLiteral("CITY");
    title.LookupDataSet = &cities;
    title.LookupKeyFields = QStringLiteral("CODE");
    title.LookupResultField = QStringLiteral("TITLE");
    int calcs = 0;
    DataSetState calcState = DataSetState::Inactive;
    ds.OnCalcFields = [&](DataSet& d) {
        ++calcs;
        calcState = d.State();
        // Writing a calculated field is accepted here because the dataset is in CalcFields during
        // the call; the same write in Edit raises further down.
        d.FieldByName(QStringLiteral("LABEL")).SetValue(QStringLiteral("#") + d.FieldByName(QStringLiteral("ID")).AsString());
    };
    ds.Open();
    ds.AppendRecord({1, QStringLiteral("BN")});
    ds.AppendRecord({2, QStringLiteral("K")});
    ds.First();
    EXPECT_EQ(label.AsString(), QStringLiteral("#1"));
    EXPECT_EQ(title.AsString(), QStringLiteral("Bonn"));
    EXPECT_EQ(calcState, DataSetState::CalcFields);
    // Only the difference counts: how often the handler ran while the rows were appended is left
    // open, but a second read of the same record must not run it again.
    const int afterFirst = calcs;
    EXPECT_EQ(label.AsString(), QStringLiteral("#1"));
    EXPECT_EQ(calcs, afterFirst) << "computed once per record";
    ds.Next();
    EXPECT_EQ(label.AsString(), QStringLiteral("#2"));
    EXPECT_EQ(title.AsString(), QStringLiteral("Köln"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("ID")).SetValue(5);
    ds.FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("BN"));
    EXPECT_EQ(label.AsString(), QStringLiteral("#5")) << "recomputed while editing";
    EXPECT_EQ(title.AsString(), QStringLiteral("Bonn"));
    EXPECT_THROW(label.SetValue(QStringLiteral("x")), EDatabaseError) << "only OnCalcFields writes it";
    // The computed values belong to the buffer too: dropping ID 5 brings the label back to that of
    // the stored ID 2.
    ds.Cancel();
    EXPECT_EQ(label.AsString(), QStringLiteral("#2"));
    ds.Close();
    EXPECT_EQ(ds.Fields().Count(), 4) << "persistent fields outlive the open";
}

// A store that hands out its rows ten at a time, as a query fetching in chunks does.
class ChunkedRows : public MemDataSet
{
public:
    // N holds the row's own zero-based number, so a field value tells directly which position the
    // cursor reached.
    explicit ChunkedRows(int total) : FTotal(total) { FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger); }
    int Fetches = 0;

protected:
    // Adds up to ten rows per call and returns false only when none were left. The last chunk may
    // be short: 35 rows come as 10, 10, 10 and 5.
    bool FetchMoreRows() override
    {
        if (AllRowsFetched())
            return false;
        ++Fetches;
        for (int i = 0; i < 10 && FNext < FTotal; ++i)
            AppendFetchedRow({FNext++});
        return true;
    }
    // Asks the counter, not the stored rows, so a total of 0 counts as fetched from the start.
    bool AllRowsFetched() const override { return FNext >= FTotal; }
    void CloseRows() override
    {
        MemDataSet::CloseRows();
        // The base class has dropped the rows, so the next open must begin at row 0 again;
        // otherwise a reopened dataset would miss those handed out before. Fetches runs on across
        // opens.
        FNext = 0;
    }

private:
    int FTotal;
    int FNext = 0;
};

TEST(DataSetStore, OpeningRowsScrollsToTheFirstAfterAfterOpen)
{
    ChunkedRows ds(3);
    QStringList log;
    for (const NamedEvent& e : kEvents)
        ds.*(e.Member) = [&log, name = e.Name](DataSet&) { log << QString::fromLatin1(name); };
    ds.Open();
    // AfterScroll comes last, so an AfterOpen handler runs before the first record is announced.
    // No state entries appear because no data source is attached.
    EXPECT_EQ(log.join(u' '), QStringLiteral("BeforeOpen AfterOpen AfterScroll"));
}

TEST(DataSetStore, LazyRowsAreFetchedOnlyWhenTheCursorGetsThere)
{
    ChunkedRows ds(35);
    ds.Open();
    EXPECT_EQ(ds.Fetches, 1);
    // RecordCount knows only the rows fetched so far, not the 35 that exist.
    EXPECT_EQ(ds.RecordCount(), 10);
    // Twelve steps from row 0 lead to row 12, which lies in the second chunk: one more fetch, and
    // the count becomes 20.
    ds.MoveBy(12);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), 12);
    EXPECT_EQ(ds.RecordCount(), 20);
    // The last row is known only when everything has been fetched, so Last pulls in all remaining
    // chunks.
    ds.Last();
    EXPECT_EQ(ds.RecordCount(), 35);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), 34);
    ds.Close();
    ds.Open();
    int n = 0;
    // Eof may turn true only when the store has no more rows, not at the end of a chunk; otherwise
    // this loop would stop at 10.
    for (ds.First(); !ds.Eof(); ds.Next())
        ++n;
    EXPECT_EQ(n, 35);
}

} // namespace

namespace {

// Writes down which store position the fields saw at every read.
class PositionProbe : public MemDataSet
{
public:
    using MemDataSet::ActiveRowPos;
    QList<int> Seen;
    // Field reads pass through here, so the position is noted at the moment of the read, and the
    // value itself still comes from the base class.
    QVariant GetFieldValue(const Field& field) override
    {
        Seen << ActiveRowPos();
        return MemDataSet::GetFieldValue(field);
    }
};

} // namespace

// Positions count from 0, unlike RecNo: the second record is 1. Where the fields see something
// that is not a stored record, or nothing at all, the answer is -1.
TEST(DataSetStore, ActiveRowPosIsTheStoredRecordTheFieldsSee)
{
    PositionProbe ds;
    FillPeople(ds);
    ds.Next();
    EXPECT_EQ(ds.ActiveRowPos(), 1);
    ds.Seen.clear();
    EXPECT_EQ(ds.Lookup(QStringLiteral("ID"), 3, QStringLiteral("NAME")).toString(), QStringLiteral("Carl"));
    // The last read is that of NAME in the matching third row, position 2, while the cursor itself
    // stays at 1.
    EXPECT_EQ(ds.Seen.last(), 2) << "a row read without moving the cursor";
    EXPECT_EQ(ds.ActiveRowPos(), 1);

    ds.Edit();
    EXPECT_EQ(ds.ActiveRowPos(), 1) << "the edited record keeps its position";
    ds.Cancel();
    ds.Append();
    EXPECT_EQ(ds.ActiveRowPos(), -1) << "a new record has none yet";
    ds.Cancel();
    ds.SetKey();
    // The search row is a buffer of its own and has no place in the store.
    EXPECT_EQ(ds.ActiveRowPos(), -1);
    ds.Cancel();
    // Starts at 0, a valid position, so that the -1 below can only come from the handler's call.
    int inFilter = 0;
    ds.OnFilterRecord = [&](DataSet&, bool&) { inFilter = ds.ActiveRowPos(); };
    ds.SetFiltered(true);
    EXPECT_EQ(inFilter, -1);
    ds.Close();
    EXPECT_EQ(ds.ActiveRowPos(), -1);
}
