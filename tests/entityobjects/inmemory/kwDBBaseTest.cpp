// The object dataset base over a store whose deleted rows stay in the list (as written entity objects do):
// browsing over visible rows, the copy protocol of edit, insert and post with its events, the forms of the
// active row, bookmarks across re-ordering, the field map, and a grid over it.
#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "inmemory/kwDBBase.h"
#include "utils/kwError.h"

#include <gtest/gtest.h>
#include <ostream>

using talvex::test::MessageOf;

namespace {

// One row of the store: the field values sit in Values by field offset, while Id identifies the
// row independently of its position and its values.
struct TestRow : db::DataRow
{
    quint64 Id = 0;
    QVariantList Values;
    bool Deleted = false;
    bool InFilter = true;
};

// Supplies the dataset base with its store hooks over a vector of owned rows. An index into Rows
// is zero-based, so RecNo 3 is index 2, and hidden rows use up positions too. Since the vector
// holds pointers, a TestRow keeps its address when Rows grows or is reordered, and a row pointer
// stays valid until that row is erased.
class TestObjDataSet : public TObjDataSetBaseKW
{
public:
    std::vector<std::unique_ptr<TestRow>> Rows;
    // AddTestRow and CreateRowObj both draw from this counter, so no two rows share an id.
    // Starting at 100 keeps ids apart from the ID field values 1 to 5, so a mix-up of the two
    // would show.
    quint64 NextId = 100;
    bool RefuseAdd = false;
    // DoAfterInternalOpen appends to this list without clearing it, so a second open would repeat
    // the entries.
    QStringList FieldMapAtOpen;

    // Closing has to happen in this destructor: once it is done, Rows is gone and virtual calls
    // made by the base no longer reach the overrides below.
    ~TestObjDataSet() override { Close(); }

    // The values go in as ID, then NAME, the same order as the field definitions, because reading
    // and writing find them by offset 0 and 1.
    void AddTestRow(int id, const QString& name, bool deleted = false, bool inFilter = true)
    {
        auto row = std::make_unique<TestRow>();
        row->Id = NextId++;
        row->Values = {id, name};
        row->Deleted = deleted;
        row->InFilter = inFilter;
        Rows.push_back(std::move(row));
    }
    using TObjDataSetBaseKW::ObjDataSetFieldList;
    TestRow* Row(int i) const { return Rows[std::size_t(i)].get(); }

protected:
    TRowObjKW* GetRowObj(int i) const override { return Row(i); }
    // The id travels with the row object, so it still names the same row after Rows has been
    // re-ordered. The cast relies on this class creating its rows as TestRow only.
    quint64 GetRowObjID(const TRowObjKW& row) const override { return static_cast<const TestRow&>(row).Id; }
    bool IsRowDeleted(int i) const override { return Row(i)->Deleted; }
    bool IsRowInFilter(int i) const override { return Row(i)->InFilter; }
    int RowCount() const override { return int(Rows.size()); }
    // Makes a row outside the list; it becomes part of the store only through AddRowObj. Values is
    // filled with RecordLen() null variants at once, because WriteValue assigns by index and needs
    // the slot to exist.
    std::unique_ptr<TRowObjKW> CreateRowObj() override
    {
        auto row = std::make_unique<TestRow>();
        row->Id = NextId++;
        row->Values = QVariantList(RecordLen());
        return row;
    }
    void DeleteRowObj(TRowObjKW& row) override { static_cast<TestRow&>(row).Deleted = true; }
    // Takes a new row into the store, at the end of the list whatever the cursor position.
    void AddRowObj(std::unique_ptr<TRowObjKW>&& row) override
    {
        // The refusal comes before release(). The parameter is an rvalue reference, so until then
        // the caller's pointer still owns the row, and a throw here loses nothing of the input.
        if (RefuseAdd)
            SchemabankError(QStringLiteral("no new rows here"));
        Rows.emplace_back(static_cast<TestRow*>(row.release()));
    }
    // Copies the content but neither Id nor InFilter. A copy and its source thus remain two
    // identities, and copying an edited row back leaves the id of the list row as it was.
    void CopyRowObj(const TRowObjKW& source, TRowObjKW& dest) override
    {
        static_cast<TestRow&>(dest).Values = static_cast<const TestRow&>(source).Values;
        static_cast<TestRow&>(dest).Deleted = static_cast<const TestRow&>(source).Deleted;
    }
    bool IsActiveRowValid() const override { return ActiveRowObj() != nullptr; }
    // Looks the value up by the field's offset, not by its attribute index. An offset outside the
    // row gives a null variant here, whereas WriteValue needs a valid one.
    QVariant ReadValue(const db::DataRow& row, const db::Field& field) const override
    {
        return static_cast<const TestRow&>(row).Values.value(ObjDataSetFieldList()->GetFieldOffset(field));
    }
    void WriteValue(db::DataRow& row, const db::Field& field, const QVariant& value) override
    {
        static_cast<TestRow&>(row).Values[ObjDataSetFieldList()->GetFieldOffset(field)] = value;
    }
    // Clearing first keeps a repeated call from defining the two fields twice. The order of the
    // definitions gives ID offset 0 and NAME offset 1.
    void InitFieldDefs() override
    {
        FieldDefs().Clear();
        FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    }
    // With RecordLen() 2, ID at i = 0 gets index 2 - 1 - 0 = 1 and NAME gets 0. The indexes differ
    // from the offsets on purpose of the field map test, which checks both.
    void DoAfterInternalOpen() override
    {
        // An entity store records where each field's attribute lives; here the attributes run backwards.
        for (int i = 0; i < Fields().Count(); ++i) {
            const db::Field& f = Fields()[i];
            ObjDataSetFieldList()->SetFieldObjIndex(f, RecordLen() - 1 - i);
            FieldMapAtOpen << QStringLiteral("%1:%2").arg(f.FieldName()).arg(ObjDataSetFieldList()->GetFieldObjIndex(f));
        }
    }
};

// Rows 1 Anna, 2 Bert (deleted), 3 Carl, 4 Dora (outside the filter), 5 Emil; open on Anna.
class ObjDataSet : public ::testing::Test
{
protected:
    // The event recorder is attached after Open, so opening leaves no entries in Log. List indexes
    // run from 0 for Anna to 4 for Emil.
    void SetUp() override
    {
        Ds.SetName(QStringLiteral("People"));
        Ds.AddTestRow(1, QStringLiteral("Anna"));
        Ds.AddTestRow(2, QStringLiteral("Bert"), true);
        Ds.AddTestRow(3, QStringLiteral("Carl"));
        Ds.AddTestRow(4, QStringLiteral("Dora"), false, false);
        Ds.AddTestRow(5, QStringLiteral("Emil"));
        Ds.Open();
        talvex::test::RecordEditEvents(Ds, Log);
    }
    db::Field& F(const char* name) { return Ds.FieldByName(QString::fromLatin1(name)); }
    // Walks the dataset from First to Eof and so moves the cursor and may log scroll events. A
    // test that cares about position or Log has to look at them before calling this.
    QList<int> Ids()
    {
        QList<int> ids;
        for (Ds.First(); !Ds.Eof(); Ds.Next())
            ids << F("ID").AsInteger();
        return ids;
    }

    TestObjDataSet Ds;
    QStringList Log;
};

TEST_F(ObjDataSet, BrowsesTheVisibleRowsAndCountsAll)
{
    EXPECT_EQ(Ids(), (QList<int>{1, 3, 5}));
    EXPECT_EQ(Ds.RecordCount(), 5) << "deleted and filtered-out rows count";
    Ds.Last();
    EXPECT_EQ(Ds.RecNo(), 5);
    // Going back from Emil at position 5 passes over Dora, who is outside the filter, and lands on
    // Carl: record number 3, list index 2.
    Ds.Prior();
    EXPECT_EQ(F("ID").AsInteger(), 3);
    EXPECT_EQ(Ds.RecNo(), 3) << "the position in the list, hidden rows included";
    EXPECT_EQ(Ds.ActiveBufferToRowObjIndex(true, false), 2);
    // The first step passes deleted Bert and reaches Anna. The second finds no visible row before
    // her, which sets Bof and leaves the cursor on Anna.
    Ds.Prior();
    Ds.Prior();
    EXPECT_TRUE(Ds.Bof());
    EXPECT_EQ(F("ID").AsInteger(), 1);
}

// One editing sequence and what it must leave behind. Action starts on Carl in browse state and
// has to end in browse state again.
struct EditCase
{
    const char* Name;
    std::function<void(TestObjDataSet&)> Action;
    // Event names in the order they fire, joined by single blanks.
    const char* Events;
    QList<int> Ids;        // visible records afterwards
    const char* CarlsName; // list row of Carl afterwards
    // Counts the rows in the store, deleted ones included, so a delete leaves it at 5.
    int RowsInList;
};

// Google Test finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

class EditProtocol : public ObjDataSet, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(EditProtocol, WorksOnCopiesWithTheEventsInOrder)
{
    const EditCase& c = GetParam();
    Ds.Next(); // Carl
    // Drops what the move to Carl has logged, so that Log holds the events of the action alone.
    Log.clear();
    c.Action(Ds);
    // The log is compared before Ids() runs, as its walk through the rows would add scroll events.
    EXPECT_EQ(Log.join(u' '), QString::fromLatin1(c.Events));
    EXPECT_EQ(Ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(int(Ds.Rows.size()), c.RowsInList);
    EXPECT_EQ(Ds.Row(2)->Values, (QVariantList{3, QString::fromLatin1(c.CarlsName)})) << "every field is copied back";
    EXPECT_EQ(Ids(), c.Ids);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditProtocol,
    ::testing::Values(
        EditCase{"EditPost",
                 [](TestObjDataSet& ds) {
                     ds.Edit();
                     ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Karl"));
                     EXPECT_EQ(ds.Row(2)->Values[1].toString(), QStringLiteral("Carl")) << "untouched until post";
                     ds.Post();
                 },
                 "BeforeEdit AfterEdit BeforePost AfterPost", {1, 3, 5}, "Karl", 5},
        EditCase{"EditCancel",
                 [](TestObjDataSet& ds) {
                     ds.Edit();
                     ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Karl"));
                     ds.Cancel();
                 },
                 "BeforeEdit AfterEdit BeforeCancel AfterCancel", {1, 3, 5}, "Carl", 5},
        EditCase{"InsertPost",
                 [](TestObjDataSet& ds) {
                     // The insert starts at Carl, yet the store appends, so the row ends at list
                     // index 5 and record number 6, and the visible ids become 1, 3, 5, 0. The
                     // scroll events lie inside the insert because the cursor moves onto the new
                     // row.
                     ds.Insert();
                     ds.FieldByName(QStringLiteral("ID")).SetAsInteger(0);
                     ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Null"));
                     ds.Post();
                     EXPECT_EQ(ds.RecNo(), 6) << "a new row is the last record, wherever it was inserted";
                     EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Null"));
                 },
                 "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforePost AfterPost", {1, 3, 5, 0},
                 "Carl", 6},
        EditCase{"InsertCancel",
                 [](TestObjDataSet& ds) {
                     // Cancelling throws the new row away before it reaches the store, so id 9
                     // shows up nowhere. The cursor then returns to an existing row, hence one
                     // more AfterScroll than in the posted insert.
                     ds.Append();
                     ds.FieldByName(QStringLiteral("ID")).SetAsInteger(9);
                     ds.Cancel();
                 },
                 "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforeCancel AfterCancel AfterScroll",
                 {1, 3, 5}, "Carl", 5},
        EditCase{"Delete",
                 [](TestObjDataSet& ds) {
                     // Carl's row is flagged and stays in the list. The cursor moves on past Dora,
                     // who is filtered out, to Emil.
                     ds.Delete();
                     EXPECT_EQ(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 5) << "on the next visible record";
                     EXPECT_TRUE(ds.Row(2)->Deleted) << "the store only marks it";
                 },
                 "BeforeDelete BeforeScroll AfterDelete AfterScroll", {1, 5}, "Carl", 5}));

// ActiveRowObj gives the row in the list, while ActiveRowObjIncludingState gives the row that the
// current state works on. They agree in browse and key state and differ during edit and insert.
TEST_F(ObjDataSet, ActiveRowFormsFollowTheState)
{
    Ds.Next(); // Carl, list position 2
    TestRow* carl = Ds.Row(2);
    EXPECT_EQ(Ds.ActiveRowObj(), carl);
    EXPECT_EQ(Ds.ActiveRowObjIncludingState(), carl);

    Ds.Edit();
    EXPECT_EQ(Ds.ActiveRowObj(), carl);
    TRowObjKW* copy = Ds.ActiveRowObjIncludingState();
    EXPECT_NE(copy, carl) << "the edit copy";
    // The second argument picks the state's row: the edit copy has no place in the list, hence -1,
    // while false finds Carl's own row at index 2. The first argument turns a miss from -1 into an
    // error.
    EXPECT_EQ(Ds.ActiveBufferToRowObjIndex(false, true), -1);
    EXPECT_EQ(Ds.ActiveBufferToRowObjIndex(false, false), 2);
    Ds.Cancel();

    // A row being inserted is not in the list yet, so there is no list row to return, and asking
    // for its index with the first argument true raises the error.
    Ds.Append();
    EXPECT_EQ(Ds.ActiveRowObj(), nullptr);
    EXPECT_NE(Ds.ActiveRowObjIncludingState(), nullptr) << "the new row";
    EXPECT_EQ(talvex::test::MessageOf<ESchemabankError>([&] { Ds.ActiveBufferToRowObjIndex(true, true); }),
              QStringLiteral("Internal Error in DataSet People Method ActiveBufferToRowObjIndex. "
                             "Detail: no active RowObjIndex found"));
    Ds.Cancel();

    // In key state both calls return the row that holds the search values. It belongs to no list
    // position, so the index is -1 even when the state is left out.
    Ds.SetKey();
    TRowObjKW* key = Ds.ActiveRowObj();
    EXPECT_NE(key, nullptr);
    EXPECT_EQ(Ds.ActiveRowObjIncludingState(), key);
    EXPECT_EQ(Ds.ActiveBufferToRowObjIndex(false, false), -1);
    Ds.Cancel();

    Ds.Close();
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { Ds.ActiveBufferToRowObj(true, true); }),
              QStringLiteral("Internal Error in DataSet People Method ActiveBufferToRowObj. Detail: no active RowObj found"));
}

TEST_F(ObjDataSet, BookmarksFindTheirRowAfterReorderingAndForgetRemovedRows)
{
    Ds.Next(); // Carl
    const db::Bookmark carl = Ds.GetBookmark();
    Ds.First();
    const db::Bookmark anna = Ds.GetBookmark();
    // The order becomes 5, 4, 3, 2, 1: Anna goes from index 0 to 4, while Carl remains at index 2.
    // Rows is changed behind the dataset's back, so Resync must follow before the cursor or a
    // comparison is used.
    std::reverse(Ds.Rows.begin(), Ds.Rows.end());
    Ds.Resync();
    EXPECT_EQ(Ds.CompareBookmarks(anna, carl), 1) << "Anna is behind Carl now";
    ASSERT_TRUE(Ds.GotoBookmark(carl));
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Carl"));

    // This destroys Anna's row object. The bookmark has to cope with an id that no longer leads to
    // a row: going to it fails instead of landing elsewhere.
    std::erase_if(Ds.Rows, [](const auto& r) { return r->Values[0].toInt() == 1; });
    Ds.Resync();
    EXPECT_FALSE(Ds.GotoBookmark(anna));
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Carl")) << "the cursor stays";
    EXPECT_FALSE(Ds.BookmarkValid(anna));
    EXPECT_EQ(Ds.CompareBookmarks(anna, db::Bookmark{}), 0);
    EXPECT_EQ(Ds.CompareBookmarks(anna, db::Bookmark{999}), 0) << "two removed rows compare equal";
}

TEST_F(ObjDataSet, LocatesVisibleRowsOnly)
{
    EXPECT_TRUE(Ds.LocateRowObj(Ds.Row(4)));
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Emil"));
    EXPECT_FALSE(Ds.LocateRowObj(Ds.Row(1))) << "a deleted row";
    EXPECT_TRUE(Ds.Eof());
    EXPECT_FALSE(Ds.LocateRowObj(nullptr));
}

TEST_F(ObjDataSet, FieldMapHasOneSlotPerDataFieldAndTheStoresAttributeIndexes)
{
    EXPECT_EQ(Ds.RecordLen(), 2);
    EXPECT_EQ(Ds.FieldMapAtOpen, (QStringList{QStringLiteral("ID:1"), QStringLiteral("NAME:0")}));
    EXPECT_EQ(Ds.ObjDataSetFieldList()->GetFieldOffset(F("NAME")), 1);
    // Name, type and size equal those of the real NAME field, but it is another object. Both
    // lookups refuse it, so the map goes by the field object and not by its name.
    const db::Field stranger(QStringLiteral("NAME"), TFieldType::ftString, 20);
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { Ds.ObjDataSetFieldList()->GetFieldOffset(stranger); }),
              QStringLiteral("Internal Error in DataSet TObjDataSetFieldListKW Method GetOffset. "
                             "Detail: Field for buffer offset calculation cannot be found"));
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { Ds.ObjDataSetFieldList()->GetFieldObjIndex(stranger); }),
              QStringLiteral("Internal Error in DataSet TObjDataSetFieldListKW Method GetOffset. "
                             "Detail: Field for obj index cannot be found"));
}

// AddRowObj throws while the dataset still owns the new row, so Post leaves the insert state and
// the typed value in place, and the same Post succeeds once the store accepts rows.
TEST_F(ObjDataSet, ARefusedNewRowKeepsTheInput)
{
    Ds.RefuseAdd = true;
    Ds.Append();
    F("NAME").SetAsString(QStringLiteral("Zoe"));
    EXPECT_EQ(MessageOf([&] { Ds.Post(); }), QStringLiteral("no new rows here"));
    EXPECT_EQ(Ds.State(), db::DataSetState::Insert);
    EXPECT_EQ(F("NAME").AsString(), QStringLiteral("Zoe"));
    Ds.RefuseAdd = false;
    Ds.Post();
    EXPECT_EQ(Ds.Rows.back()->Values[1].toString(), QStringLiteral("Zoe"));
}

// MessageOf returns "<no exception>" if nothing was thrown, so the inequalities demand an error
// without fixing its wording. The flag can be changed only after Close, and a refused Edit or
// Append leaves the browse state.
TEST_F(ObjDataSet, ReadOnlyIsSetWhileClosedAndRefusesChanges)
{
    EXPECT_NE(MessageOf([&] { Ds.SetReadOnly(true); }), QStringLiteral("<no exception>"));
    Ds.Close();
    Ds.SetReadOnly(true);
    Ds.Open();
    EXPECT_FALSE(Ds.CanModify());
    EXPECT_NE(MessageOf([&] { Ds.Edit(); }), QStringLiteral("<no exception>"));
    EXPECT_NE(MessageOf([&] { Ds.Append(); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(Ds.State(), db::DataSetState::Browse);
}

TEST_F(ObjDataSet, AGridShowsAndEditsTheVisibleRows)
{
    talvex::test::GridOver grid(Ds);
    db::DataSetTableModel& model = grid.Model;

    // Three grid rows stand for the visible rows only, though RecordCount is 5. Grid row 1 is Carl
    // at list index 2, and grid row 2 is Emil at list index 4.
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("Emil"));
    EXPECT_EQ(Ds.RecNo(), 1) << "painting does not move the cursor";

    // One setData call covers edit, assignment and post: afterwards the dataset is back in browse
    // state and the list row already holds the new name.
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Karl")));
    EXPECT_EQ(Ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(Ds.Row(2)->Values[1].toString(), QStringLiteral("Karl"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Karl"));
}

} // namespace
