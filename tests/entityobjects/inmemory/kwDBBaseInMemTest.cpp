// The in-memory table: record rows, sorting by a sort text, key search landing on the nearest record,
// ranges, value search, copying another dataset and the string-list form of all records.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "inmemory/kwDBBaseInMem.h"
#include "utils/kwError.h"

#include "db/MemDataSet.h"

#include <gtest/gtest.h>
#include <ostream>

using talvex::test::MessageOf;
using talvex::test::ScriptedMessageBoxes;

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// Collects the ids of the visible records in their current order. The walk moves the cursor to the
// end, so a test that checks the current record has to do so before calling this.
QList<int> Ids(db::DataSet& ds)
{
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID")).AsInteger();
    return ids;
}

// ID, NAME, RANK with (1 Berta 2) (2 anna null) (3 null 1) (4 Berta null) (5 Carl 3) (6 Bea 1).
class InMem : public ::testing::Test
{
protected:
    // Six rows with duplicate names, null names and null ranks, so that ties and nulls occur in
    // sorting and searching. Appending leaves the cursor on the new row, hence the final First.
    // The dataset name turns up again in the message for an unknown field.
    void SetUp() override
    {
        Ds.SetName(QStringLiteral("Mem"));
        Ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Ds.FieldDefs().Add(QStringLiteral("RANK"), TFieldType::ftInteger);
        Ds.Open();
        Ds.AppendRecord({1, S("Berta"), 2});
        Ds.AppendRecord({2, S("anna"), QVariant()});
        Ds.AppendRecord({3, QVariant(), 1});
        Ds.AppendRecord({4, S("Berta"), QVariant()});
        Ds.AppendRecord({5, S("Carl"), 3});
        Ds.AppendRecord({6, S("Bea"), 1});
        Ds.First();
    }
    // Gives the field of the current record; between SetKey and the search the same field takes
    // the key value instead.
    db::Field& F(const char* name) { return Ds.FieldByName(QString::fromLatin1(name)); }
    // Setting the field names and sorting are two steps, and the rows are reordered by the second.
    void Sort(const char* sortText)
    {
        Ds.SetIndexFieldNames(QString::fromLatin1(sortText));
        Ds.SortByIndexFields();
    }
    // Prepares a search key and leaves the dataset in key state for the following search or range
    // call. An omitted id is not assigned, while a null name is assigned on purpose, because null
    // is a value that can be searched for.
    void Key(const QVariant& name, const QVariant& id = {})
    {
        Ds.SetKey();
        F("NAME").SetValue(name);
        if (id.isValid())
            F("ID").SetValue(id);
    }

    TInMemDataSetBaseKW Ds;
};

TEST(RecordObj, IdsComeOnFirstReadAndCopiesKeepTheirOwn)
{
    // b is asked for its id first, so a gets the larger number although it was created earlier.
    TRecordObjKW a(2, 2);
    TRecordObjKW b(2, 2);
    const quint64 idB = b.UniqueID();
    EXPECT_GT(a.UniqueID(), idB) << "taken on the first read, not at creation";
    EXPECT_EQ(a.UniqueID(), a.UniqueID());

    a.SetValue(1, S("Æsir"));
    a.WriteByte(1, 1, 7);
    a.Deleted = true;
    a.InFilter = false;
    a.CopyAllToRecordObj(&b);
    EXPECT_EQ(b.Value(1).toString(), S("Æsir"));
    EXPECT_EQ(b.ReadByte(1, 1), 7);
    EXPECT_TRUE(b.Deleted);
    EXPECT_TRUE(b.InFilter) << "the filter flag is the row's own";
    EXPECT_EQ(b.UniqueID(), idB);
    EXPECT_FALSE(b.Value(0).isValid());
    EXPECT_FALSE(b.Value(5).isValid()) << "outside the row is null";

    EXPECT_EQ(MessageOf<ESchemabankError>([&] { a.CopyAllToRecordObj(nullptr); }),
              QStringLiteral("Internal Error in DataSet TRecordObjKW Method CopyAllToRecordObj. Detail: object nil"));
    // Of the byte indexes tried on these rows, 1 can be used, 0 is reserved for the value and 2
    // lies past the end.
    EXPECT_NE(MessageOf([&] { a.ReadByte(0, 0); }), QStringLiteral("<no exception>")) << "byte 0 is the value's";
    EXPECT_NE(MessageOf([&] { a.WriteByte(0, 2, 1); }), QStringLiteral("<no exception>"));
}

// A sort text and the ids expected after it. DESC applies to its own field alone: "NAME DESC;ID"
// puts Berta 1 before Berta 4. Field names match regardless of case, and a null rank comes first
// ascending and last descending.
struct SortCase
{
    const char* SortText;
    QList<int> Ids;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.SortText; }

class Sorting : public InMem, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(Sorting, OrdersAllRowsByTheIndexFields)
{
    // Items counts from 0, so 4 is the row with ID 5. It has to be picked before sorting, while
    // the list is still in the order of appending.
    Ds.RecordObjList()->Items(4)->Deleted = true; // Carl is sorted although hidden
    Ds.Resync();
    Sort(GetParam().SortText);
    EXPECT_TRUE(Ds.IsSortedByIndexFields());
    // The flags are cleared before comparing because Ids sees visible records only; Carl must then
    // reappear at his sorted place without a second sort.
    for (TRecordObjKW* row : *Ds.RecordObjList())
        row->Deleted = false;
    Ds.Resync();
    EXPECT_EQ(Ids(Ds), GetParam().Ids);
}

// Text compares ordinally here: "" (null) < "Bea" < "Berta" < "Carl" < "anna".
INSTANTIATE_TEST_SUITE_P(Cases, Sorting,
                         ::testing::Values(SortCase{"NAME DESC;ID", {2, 5, 1, 4, 6, 3}},
                                           SortCase{"name;id desc", {3, 6, 4, 1, 5, 2}},
                                           SortCase{"RANK;ID", {2, 4, 3, 6, 1, 5}},
                                           SortCase{"RANK DESC;ID", {5, 1, 3, 6, 2, 4}},
                                           SortCase{"ID DESC", {6, 5, 4, 3, 2, 1}}));

TEST_F(InMem, AnUnknownIndexFieldIsReportedAndLeavesTheOrder)
{
    ScriptedMessageBoxes boxes{mrOk};
    // ID DESC is valid by itself, but one unknown name rejects the whole text: no index fields are
    // kept and the rows stay as appended.
    Sort("ID DESC;NOPE");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Index Field NOPE not found in TInMemDataSetKW"));
    EXPECT_TRUE(Ds.IndexFields().empty());
    EXPECT_EQ(Ids(Ds), (QList<int>{1, 2, 3, 4, 5, 6}));
}

// A bookmark belongs to the row and not to its position: Carl is fifth when it is taken and second
// after sorting by NAME DESC, yet the bookmark still finds him. The sort position reported for a
// field counts from 0.
TEST_F(InMem, SortsThroughTheGridsInterfaceAndKeepsBookmarks)
{
    Ds.SetRecNo(5);
    const db::Bookmark carl = Ds.GetBookmark();
    ASSERT_TRUE(TDataSetHelperKW::CanSort(Ds));
    TDataSetHelperKW::SetSortOrder(Ds, QStringLiteral("NAME DESC"));
    EXPECT_EQ(F("ID").AsInteger(), 2) << "on the first record after sorting";
    bool descending = false;
    int position = -1;
    EXPECT_TRUE(TDataSetHelperKW::GetSortInfo(Ds, F("NAME"), descending, position));
    EXPECT_TRUE(descending);
    EXPECT_EQ(position, 0);
    ASSERT_TRUE(Ds.GotoBookmark(carl));
    EXPECT_EQ(F("NAME").AsString(), S("Carl"));

    // By NAME DESC "zoe" would belong in front of "anna", but the record stays at number 7 and the
    // dataset no longer reports itself as sorted.
    Ds.AppendRecord({7, S("zoe"), 1});
    EXPECT_FALSE(Ds.IsSortedByIndexFields()) << "a new record is appended, not sorted in";
    EXPECT_EQ(Ds.RecNo(), 7);
    Ds.Append();
    EXPECT_FALSE(TDataSetHelperKW::IsModifiedForPost(Ds)) << "forms do not post an in-memory dataset";
}

// One search with its expected landing place. A KeyFieldCount of 1 compares the name alone, and 0
// compares the whole key, so "Berta" with id 4 finds record 4 and with id 3 finds nothing.
struct KeyCase
{
    const char* SortText;
    int KeyFieldCount;
    QVariant Name;
    QVariant Id;
    bool Found;
    int LandsOn;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.SortText << " key " << c.Name.toString().toStdString() << "/" << c.Id.toString().toStdString();
}

class KeySearch : public InMem, public ::testing::WithParamInterface<KeyCase>
{
};

// Equal keys land on the first of them, as "Berta" does on record 1. Without a match the cursor
// goes to the nearest record above the key by value, whichever way the names are sorted: "Bf"
// lands on Carl both ascending and descending. If nothing lies above, as for "zz", it lands on the
// highest, anna.
TEST_P(KeySearch, FindsTheKeyOrLandsOnTheNearestRecord)
{
    const KeyCase& c = GetParam();
    Sort(c.SortText);
    Ds.SetKeyFieldCount(c.KeyFieldCount);
    while (!Ds.Eof()) // a search from behind the last record, where the last ones land
        Ds.Next();
    Key(c.Name, c.Id);
    EXPECT_EQ(Ds.GotoKey(), c.Found);
    // The state matters for the next check: back in Browse, the ID field reads the record found
    // and not the key that was typed in.
    EXPECT_EQ(Ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(F("ID").AsInteger(), c.LandsOn);
    EXPECT_FALSE(Ds.Eof());
}

// Ascending NAME;ID: null(3) Bea(6) Berta(1) Berta(4) Carl(5) anna(2); descending NAME: the reverse by name.
INSTANTIATE_TEST_SUITE_P(Cases, KeySearch,
                         ::testing::Values(KeyCase{"NAME;ID", 1, S("Berta"), {}, true, 1},
                                           KeyCase{"NAME;ID", 1, S("Bf"), {}, false, 5},
                                           KeyCase{"NAME;ID", 1, S("A"), {}, false, 6},
                                           KeyCase{"NAME;ID", 1, S("zz"), {}, false, 2},
                                           KeyCase{"NAME;ID", 1, QVariant(), {}, true, 3},
                                           KeyCase{"NAME;ID", 0, S("Berta"), 4, true, 4},
                                           KeyCase{"NAME;ID", 0, S("Berta"), 3, false, 4},
                                           KeyCase{"NAME DESC;ID", 1, S("Berta"), {}, true, 1},
                                           KeyCase{"NAME DESC;ID", 1, S("Bf"), {}, false, 5},
                                           KeyCase{"NAME DESC;ID", 1, S("zz"), {}, false, 2},
                                           KeyCase{"NAME DESC;ID", 1, S("0"), {}, false, 6}));

// This search counts a hit when the value begins with the key text. "Be" therefore finds Bea and
// "Ber" finds the first Berta, while "Bf" begins no name and stops at Carl with false. For Berta
// with id 2 the next record is Berta 4, which is no match either.
TEST_F(InMem, NearestFoundAcceptsAKeyTextThatBeginsTheValue)
{
    Sort("NAME;ID");
    const struct
    {
        int KeyFieldCount;
        const char* Name;
        QVariant Id;
        bool Found;
        int LandsOn;
    } cases[] = {
        {1, "Be", {}, true, 6}, {1, "Ber", {}, true, 1}, {1, "Bf", {}, false, 5}, {2, "Berta", 2, false, 4},
    };
    for (const auto& c : cases) {
        Ds.SetKeyFieldCount(c.KeyFieldCount);
        Key(S(c.Name), c.Id);
        EXPECT_EQ(Ds.GotoNearestFound(), c.Found) << c.Name;
        EXPECT_EQ(F("ID").AsInteger(), c.LandsOn) << c.Name;
    }

    Ds.Last(); // anna
    // The last case above left a count of 2, which would bring ID into the comparison again.
    Ds.SetKeyFieldCount(1);
    Key(S("Bf"));
    // Unlike GotoNearestFound, a miss here does not leave the cursor on the nearest record, Carl,
    // but puts it back on anna. A hit moves it as usual.
    EXPECT_FALSE(Ds.GotoNearestFoundOrReturn());
    EXPECT_EQ(F("ID").AsInteger(), 2) << "back where it started";
    Key(S("Car"));
    EXPECT_TRUE(Ds.GotoNearestFoundOrReturn());
    EXPECT_EQ(F("ID").AsInteger(), 5);
}

TEST_F(InMem, RangesShowTheRecordsOfTheKeyUntilCancelled)
{
    Sort("NAME;ID");
    Ds.SetKeyFieldCount(1);
    // The key has to be set before the range, which takes its bounds from it.
    Key(S("Berta"));
    Ds.SetRangeOnIndexFields();
    EXPECT_TRUE(Ds.RangeOnIndexFieldsActive());
    EXPECT_EQ(Ids(Ds), (QList<int>{1, 4}));
    // The range narrows what the cursor visits, not the record count: two records are shown and
    // six are counted.
    EXPECT_EQ(Ds.RecordCount(), 6);
    Ds.CancelRangeOnIndexFields();
    EXPECT_FALSE(Ds.RangeOnIndexFieldsActive());
    EXPECT_EQ(Ids(Ds), (QList<int>{3, 6, 1, 4, 5, 2}));

    Key(S("Berta"), 3);
    // The first number is the count of key fields for the range, the second the count for
    // positioning. NAME alone keeps records 1 and 4; with ID 3 added, record 1 is below the key
    // and the cursor goes to 4.
    Ds.SetRangeAndPositionOnIndexFields(1, 2);
    EXPECT_EQ(F("ID").AsInteger(), 4) << "the first of the range not below the whole key";
    EXPECT_EQ(Ids(Ds), (QList<int>{1, 4}));
    Key(S("Carl"));
    EXPECT_TRUE(Ds.GotoKey());
    EXPECT_FALSE(Ds.RangeOnIndexFieldsActive()) << "a key search ends the range";
    EXPECT_EQ(Ids(Ds).size(), 6);

    // In a key search 0 means the whole key, but for a range it means none: the records stay
    // unrestricted and the cursor goes to the first one, ID 3.
    Ds.SetKeyFieldCount(0);
    Key(S("Carl"));
    Ds.SetRangeOnIndexFields();
    EXPECT_FALSE(Ds.RangeOnIndexFieldsActive()) << "a count of 0 sets no range";
    EXPECT_EQ(F("ID").AsInteger(), 3);
}

// Values are compared across types, so the text "4" finds the integer 4, and null finds the first
// empty name. Text that is no number, such as "x", simply fails to match. A miss leaves the cursor
// on the last record with Eof set, whereas an unknown field name raises an error.
TEST_F(InMem, LocatesAFieldValue)
{
    const struct
    {
        const char* Field;
        QVariant Value;
        bool Found;
        int LandsOn;
    } cases[] = {
        {"ID", 4, true, 4},          {"NAME", S("Carl"), true, 5}, {"ID", S("4"), true, 4},
        {"NAME", QVariant(), true, 3}, {"ID", 99, false, 6},         {"ID", S("x"), false, 6},
    };
    for (const auto& c : cases) {
        // Starting at the first record ensures that an Eof seen afterwards comes from this search
        // and not from the previous case.
        Ds.First();
        EXPECT_EQ(Ds.LocateFieldValue(QString::fromLatin1(c.Field), c.Value), c.Found) << c.Field;
        EXPECT_EQ(F("ID").AsInteger(), c.LandsOn) << c.Field;
        EXPECT_EQ(Ds.Eof(), !c.Found) << c.Field;
    }
    EXPECT_EQ(MessageOf([&] { Ds.LocateFieldValue(QStringLiteral("NOPE"), 1); }), S("Mem: Field 'NOPE' not found"));
}

TEST(InMemStringList, WritesCountsNamesAndTexts)
{
    TInMemDataSetBaseKW ds;
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 5);
    ds.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 5);
    ds.Open();
    ds.AppendRecord({S("A"), S("X")});
    ds.AppendRecord({S("B"), QVariant()});
    ds.AppendRecord({QVariant(), QVariant()});
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(S("C"));
    QStringList lines{S("kept")};
    ds.WriteRecordsToStringList(lines);
    // Lines are added behind existing content: the record count 4, then for each record the number
    // of its non-null fields followed by name and value pairs. A,X gives "2,NAME,A,CODE,X", B with
    // a null code gives "1,NAME,B", and the empty record is a bare "0".
    EXPECT_EQ(lines.join(u','), S("kept,4,2,NAME,A,CODE,X,1,NAME,B,0,1,NAME,C")) << "a pending record is posted first";
    EXPECT_EQ(ds.RecNo(), 1);
}

// Persistent fields with a calculated one; all kinds of values, non-Latin text, nulls and a hidden row.
class RoundTrip : public ::testing::Test
{
protected:
    // Gives source and target the same persistent fields, so that names in the list resolve on
    // both sides. LABEL is computed as NAME plus "!", which makes it "!" and not null for a record
    // without a name.
    static void Define(TInMemDataSetBaseKW& ds)
    {
        ds.AddField(std::make_unique<db::Field>(QStringLiteral("ID"), TFieldType::ftInteger));
        ds.AddField(std::make_unique<db::Field>(QStringLiteral("NAME"), TFieldType::ftString, 30));
        ds.AddField(std::make_unique<db::Field>(QStringLiteral("AMOUNT"), TFieldType::ftFloat));
        ds.AddField(std::make_unique<db::Field>(QStringLiteral("DAY"), TFieldType::ftDate));
        ds.AddField(std::make_unique<db::Field>(QStringLiteral("LABEL"), TFieldType::ftString, 40,
                                                db::FieldKind::Calculated));
        ds.OnCalcFields = [](db::DataSet& d) {
            d.FieldByName(QStringLiteral("LABEL")).SetAsString(d.FieldByName(QStringLiteral("NAME")).AsString() + S("!"));
        };
        ds.Open();
    }
    // Turns the visible records into comparable text. Nulls get a marker of their own, because
    // AsString alone would not tell them from an empty string. The cursor ends behind the last
    // record.
    static QStringList Records(db::DataSet& ds)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList values;
            for (int i = 0; i < ds.Fields().Count(); ++i)
                values << (ds.Fields()[i].IsNull() ? S("<null>") : ds.Fields()[i].AsString());
            out << values.join(u'|');
        }
        return out;
    }
};

// Five rows are appended and the fourth is hidden, so four are written. Comparing with
// Records(source) works because the hidden row is skipped there too. The row 9 already in the
// target must vanish, since reading replaces the content and does not add to it.
TEST_F(RoundTrip, EveryNonNullFieldComesBackAsItWasWritten)
{
    TInMemDataSetBaseKW source;
    Define(source);
    source.AppendRecord({1, S("Ærøskøbing"), 1.5, QDate(2024, 2, 29)});
    source.AppendRecord({2, S("東京 — Ελληνικά"), QVariant(), QDate(1899, 12, 30)});
    source.AppendRecord({3, S(""), -0.25, QVariant()});
    source.AppendRecord({4, S("hidden"), 1.0, QVariant()});
    source.AppendRecord({});
    source.RecordObjList()->Items(3)->Deleted = true;
    source.Resync();
    QStringList lines;
    source.WriteRecordsToStringList(lines);
    EXPECT_EQ(lines.first(), S("4")) << "the count of the records written, not of the rows";
    EXPECT_TRUE(lines.contains(S("LABEL"))) << "calculated fields are written";
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{S("1"), S("LABEL"), S("!")}))
        << "a record without data values has only its calculated one";

    TInMemDataSetBaseKW target;
    Define(target);
    target.AppendRecord({9, S("replaced")});
    target.ReadRecordsFromStringList(lines);
    EXPECT_EQ(target.RecNo(), 1);
    EXPECT_EQ(Records(target), Records(source));
    EXPECT_EQ(Records(target).at(1), S("2|東京 — Ελληνικά|<null>|1899-12-30|東京 — Ελληνικά!"));
}

TEST_F(RoundTrip, DamagedListsAreRefusedWithoutAHalfRecord)
{
    const struct
    {
        QStringList Lines;
        const char* Message;
    } cases[] = {
        {{S("x")}, "'x' is not a valid integer value"},
        {{S("1"), S("1"), S("NAME")}, "InMemDataSet: StringList ends at line 4 before all records were read"},
        {{S("2"), S("0")}, "InMemDataSet: StringList ends at line 3 before all records were read"},
        {{S("1"), S("1"), S("NOPE"), S("v")}, "Field 'NOPE' not found"},
        {{}, "InMemDataSet: StringList ends at line 1 before all records were read"},
    };
    for (const auto& c : cases) {
        // This dataset has no name, so the message for an unknown field begins with "Field" and
        // not with a name as in the test on locating.
        TInMemDataSetBaseKW ds;
        Define(ds);
        EXPECT_EQ(MessageOf([&] { ds.ReadRecordsFromStringList(c.Lines); }), S(c.Message)) << c.Message;
        EXPECT_EQ(ds.State(), db::DataSetState::Browse) << c.Message;
    }
}

// The list holds plain text lines, so a blob field is refused with an error naming the field
// instead of being left out silently.
TEST(InMemStringList, RefusesBlobFields)
{
    TInMemDataSetBaseKW ds;
    ds.FieldDefs().Add(QStringLiteral("DATA"), TFieldType::ftBlob);
    ds.Open();
    ds.AppendRecord({QByteArray("\x01\x02", 2)});
    QStringList lines;
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.WriteRecordsToStringList(lines); }),
              S("InMemDataSet: Field DATA has not valid datatyp to be exported to a StringList!"));
}

class CopyFrom : public ::testing::Test
{
protected:
    // Own differs from Source in three ways that matter: its fields are in another order, so
    // copying by position would mix up ID and NAME; CITY is a memo, which the copy leaves out; and
    // ID is read-only, which the copy has to lift for a while.
    void SetUp() override
    {
        Source.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Source.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Source.FieldDefs().Add(QStringLiteral("CITY"), TFieldType::ftString, 20);
        Source.Open();
        Source.AppendRecord({1, S("Anna"), S("Bonn")});
        Source.AppendRecord({2, S("Bert"), S("Köln")});
        Source.AppendRecord({3, QVariant(), S("Linz")});
        Own.SetName(QStringLiteral("Assist"));
        Own.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Own.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Own.FieldDefs().Add(QStringLiteral("CITY"), TFieldType::ftMemo);
        Own.Open();
        Own.FieldByName(QStringLiteral("ID")).SetReadOnly(true);
    }
    db::MemDataSet Source;
    TInMemDataSetBaseKW Own;
};

TEST_F(CopyFrom, CopiesFromTheSourcesCurrentRecordByFieldName)
{
    // Copying starts at the source's current record, and a maximum of 0 means no limit: from
    // record 3 only the last is copied, from record 1 with a maximum of 2 the first two, and from
    // record 1 with 0 all three.
    const struct
    {
        int StartRecNo;
        int Max;
        QList<int> Ids;
    } cases[] = {{3, 0, {3}}, {1, 2, {1, 2}}, {1, 0, {1, 2, 3}}};
    for (const auto& c : cases) {
        // Rows of the previous case must go first, because the ids are compared with the complete
        // content of Own.
        Own.ClearRecordObjList(false);
        Source.SetRecNo(c.StartRecNo);
        ScriptedMessageBoxes boxes{mrOk};
        EXPECT_TRUE(Own.CopyRecordsFromDataset(Source, c.Max));
        // One message per copy, not per record, even when three records are copied.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text,
                  S("InMemDataSet Assist does not support the Blob/Memo-Field: CITY\r\nfor Assist-Mode.\r\n"
                    "Please remove Assist-Flag for this field in the Schemabank-Editor."));
        EXPECT_EQ(Ids(Own), c.Ids) << c.StartRecNo << "/" << c.Max;
    }
    Own.Last();
    EXPECT_TRUE(Own.FieldByName(QStringLiteral("NAME")).IsNull()) << "a null value is copied as null";
    EXPECT_TRUE(Own.FieldByName(QStringLiteral("CITY")).IsNull());
    EXPECT_TRUE(Own.FieldByName(QStringLiteral("ID")).ReadOnly()) << "read-only again after the copy";
    // A closed source is answered with false and not with an error.
    Source.Close();
    EXPECT_FALSE(Own.CopyRecordsFromDataset(Source, 0));
}

TEST(InMemLifetime, OwnRowsEndWithTheOpenDatasetGivenRowsStay)
{
    TInMemDataSetBaseKW ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.Open();
    ds.AppendRecord({1});
    ds.Close();
    ds.Open();
    // Rows the dataset created itself are gone after closing and reopening.
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_NE(MessageOf([&] { ds.SetRecordObjList(nullptr); }), S("<no exception>")) << "only while closed";
    ds.Close();

    // A list handed in from outside keeps its rows over Close and Open. Record 8, appended through
    // the dataset, goes into that same list, which is why both 7 and 8 are there after reopening.
    TRecordObjListKW rows(1);
    rows.AppendRecordObj()->SetValue(0, 7);
    ds.SetRecordObjList(&rows);
    ds.Open();
    ds.AppendRecord({8});
    ds.Close();
    ds.Open();
    EXPECT_EQ(Ids(ds), (QList<int>{7, 8}));
    // Clearing works on the caller's list as well. Passing true adds a fresh empty record
    // afterwards, so the count is 1 and not 0.
    ds.ClearRecordObjList(true);
    EXPECT_EQ(rows.Count(), 1);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("ID")).IsNull()) << "one empty record left";
}

} // namespace
