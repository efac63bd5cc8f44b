// The entity-object dataset: records are the objects of a list, fields their attribute values. Editing
// with its events, delete of new and written objects, single-object mode, sorting, key search, the value
// conversions by domain, its errors and a grid over it; what its meta binding brings: fields from the
// model, validated writes, defaults and schema bank events by option, checked foreign keys; the filter by
// example.
#include "../../foundation/ApplFixture.h"
#include "Abort.h"
#include "DataSetTestSupport.h"
#include "../EntityTestModel.h"
#include "../MetaDataSetTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "ZoneScope.h"
#include "datasets/kwObjDataSet.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "schemabank/kwSchBankFields.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace talvex::test;

namespace {

// Callers use the result unchecked, so ALink has to name an attribute link that the object's own
// entity has.
TAttributeLinkObjKW* A(const TEntityObjKW& AObj, const char* ALink)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(ALink));
}

QString NameOf(const TEntityObjKW* AObj) { return A(*AObj, "P_NAME")->AsString(); }

// An object as it comes from the database: written out once, so it is no longer new.
TEntityObjKW* AddWritten(TEntityObjListKW& AList, int AId, const QString& AName)
{
    // The list creates the object itself, so the object is of the list's class and already a
    // member before its values are set.
    TEntityObjKW* o = AList.AppendEntityObj();
    A(*o, "P_ID")->SetAsInteger(AId);
    A(*o, "P_NAME")->SetAsString(AName);
    // The insert write is what ends the object's state as new. Without it a delete in the dataset
    // would remove the object at once instead of keeping it marked, and the DeleteWritten case
    // would test the wrong path.
    o->WriteRowToDataSet(TEntityObjDBWriteMode::objdbInsert, *DataSetFor(*o));
    EXPECT_FALSE(o->New());
    return o;
}

// Registers PARENT and nothing else. The list tests rely on that gap: asking this pool for a list
// of CHILD has to fail.
class TParentPool : public TObjectPoolKW
{
public:
    TParentPool()
    {
        AddClassInfo(EntityTestModel::Get().Entity("PARENT"), EntityObjClassOf<TParentObj>(),
                     EntityObjListClassOf<TParentList>());
    }
};

// Written objects 1 Bert, 2 Anna, 3 Carl in a borrowed list; open on Bert, events recorded.
class EntityDataSet : public ::testing::Test
{
protected:
    // The names are out of alphabetical order on purpose of the checks: by P_ID the records read
    // Bert, Anna, Carl, by P_NAME descending Carl, Bert, Anna, so a sort that did nothing or used
    // the wrong key shows.
    void SetUp() override
    {
        for (auto [id, name] : {std::pair{1, "Bert"}, {2, "Anna"}, {3, "Carl"}})
            AddWritten(List, id, QString::fromLatin1(name));
        Ds.SetName(QStringLiteral("Parents"));
        Ds.SetMetaSource(&Source);
        // No entity name is set in this fixture. The list is what tells the dataset that its
        // records are PARENT objects.
        Ds.SetEntityObjList(&List);
        Ds.Open();
        // Recording starts after Open, so the events of opening are not in the log that the tests
        // compare.
        talvex::test::RecordEditEvents(Ds, Log);
    }
    db::Field& F(const char* AName) { return Ds.FieldByName(QString::fromLatin1(AName)); }
    // Moves the real cursor and leaves it at the end, which also fires scroll events. Check the
    // current record and the event log before calling it.
    QStringList Names()
    {
        QStringList names;
        for (Ds.First(); !Ds.Eof(); Ds.Next())
            names << F("P_NAME").AsString();
        return names;
    }

    // Source and List are declared before Ds, so they are destroyed after it. The dataset holds
    // bare pointers to both and must not outlive them.
    TestMetaSource Source;
    TParentList List;
    TObjDataSetKW Ds;
    QStringList Log;
};

// One editing sequence with its expected outcome. The action starts on Anna in browse state and
// has to bring the dataset back to browse state, by a post, a cancel or a delete.
struct EditCase
{
    const char* Name;
    std::function<void(TObjDataSetKW&, TParentList&, QStringList&)> Action;
    // The event names in firing order, joined by single spaces and compared as one string, so an
    // extra, lost or swapped event fails.
    const char* Events;
    QStringList Names; // visible records afterwards
    // Differs from the number of names when a written object is deleted: two records are visible,
    // yet three objects remain in the list.
    int Objects;       // objects in the list afterwards
};

// GoogleTest finds this overload by its name and prints the case name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

class EntityEditProtocol : public EntityDataSet, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(EntityEditProtocol, ChangesTheObjectsAtPostWithTheEventsInOrder)
{
    const EditCase& c = GetParam();
    Ds.Next(); // Anna
    // The step to Anna has just logged its scroll events. Clearing them here makes the expected
    // string begin with the action's own first event.
    Log.clear();
    c.Action(Ds, List, Log);
    // Compared before Names() is called further down, since that walk adds scroll events to the
    // same log.
    EXPECT_EQ(Log.join(u' '), QString::fromLatin1(c.Events));
    EXPECT_EQ(Ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(List.Count(), c.Objects);
    EXPECT_EQ(Names(), c.Names);
}

// Writes through the field, so the dataset must already be in edit or insert state.
void SetName(TObjDataSetKW& ds, const char* name) { ds.FieldByName(QStringLiteral("P_NAME")).SetAsString(QString::fromLatin1(name)); }

// Leaves a posted but unwritten object in the list with the cursor on it, which is the starting
// point the DeleteNew case needs.
void AppendDora(TObjDataSetKW& ds)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("P_ID")).SetAsInteger(4);
    SetName(ds, "Dora");
    ds.Post();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntityEditProtocol,
    ::testing::Values(
        EditCase{"EditPost",
                 [](TObjDataSetKW& ds, TParentList& list, QStringList&) {
                     // Taken before the edit so that the same object can be compared during the
                     // edit and after the post. Index 1 is Anna, the record the cursor stands on.
                     TEntityObjKW* anna = list.GetEntityObj(1);
                     ds.Edit();
                     SetName(ds, "Anja");
                     // During an edit the two accessors part: this one still answers the object in
                     // the list, the other one the copy that receives the field writes. Post
                     // carries the values over, and Cancel can drop the copy without touching the
                     // list.
                     EXPECT_EQ(ds.ActiveEntityObj(), anna);
                     EXPECT_NE(ds.ActiveEntityObjIncludingState(), anna) << "the edit copy";
                     EXPECT_EQ(NameOf(anna), QStringLiteral("Anna")) << "untouched until post";
                     EXPECT_FALSE(anna->Modified());
                     ds.Post();
                     EXPECT_EQ(NameOf(anna), QStringLiteral("Anja"));
                     EXPECT_TRUE(anna->Modified());
                     EXPECT_FALSE(anna->New()) << "still a written object";
                 },
                 "BeforeEdit AfterEdit BeforePost AfterPost", {"Bert", "Anja", "Carl"}, 3},
        EditCase{"EditCancel",
                 [](TObjDataSetKW& ds, TParentList& list, QStringList&) {
                     ds.Edit();
                     SetName(ds, "Anja");
                     ds.Cancel();
                     EXPECT_EQ(NameOf(list.GetEntityObj(1)), QStringLiteral("Anna"));
                     EXPECT_FALSE(list.GetEntityObj(1)->Modified());
                 },
                 "BeforeEdit AfterEdit BeforeCancel AfterCancel", {"Bert", "Anna", "Carl"}, 3},
        EditCase{"InsertPost",
                 [](TObjDataSetKW& ds, TParentList& list, QStringList&) {
                     ds.Insert();
                     // A record being inserted has no object in the list yet, so there is nothing
                     // for this accessor to answer until the post.
                     EXPECT_EQ(ds.ActiveEntityObj(), nullptr);
                     // A failing ASSERT leaves just this lambda. The dataset then stays in insert
                     // state and the checks in the test body still run and report it.
                     ASSERT_NE(ds.ActiveEntityObjIncludingState(), nullptr) << "the new object";
                     ds.FieldByName(QStringLiteral("P_ID")).SetAsInteger(4);
                     SetName(ds, "Dora");
                     ds.Post();
                     // Insert was called while standing on Anna, but the position does not carry
                     // over to the list: the new object becomes the fourth, behind Carl.
                     EXPECT_EQ(NameOf(list.LastEntityObj()), QStringLiteral("Dora")) << "appended at the end";
                     EXPECT_TRUE(list.LastEntityObj()->New());
                     EXPECT_EQ(ds.ActiveEntityObj(), list.LastEntityObj());
                 },
                 "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforePost AfterPost",
                 {"Bert", "Anna", "Carl", "Dora"}, 4},
        EditCase{"DeleteWritten",
                 [](TObjDataSetKW& ds, TParentList& list, QStringList&) {
                     ds.Delete();
                     // The cursor lands on the record after the deleted one. Anna was second of
                     // three, so Carl becomes current.
                     EXPECT_EQ(ds.FieldByName(QStringLiteral("P_NAME")).AsString(), QStringLiteral("Carl"));
                     EXPECT_TRUE(list.GetEntityObj(1)->Deleted()) << "kept, marked, for the database delete";
                     // RecordCount includes the object marked as deleted, while walking the
                     // records skips it: the count is 3, the walk gives Bert and Carl.
                     EXPECT_EQ(ds.RecordCount(), 3);
                 },
                 "BeforeDelete BeforeScroll AfterDelete AfterScroll", {"Bert", "Carl"}, 3},
        EditCase{"DeleteNew",
                 [](TObjDataSetKW& ds, TParentList&, QStringList& log) {
                     AppendDora(ds);
                     // Drops the events of the append and post, so that the expected string covers
                     // the delete alone.
                     log.clear();
                     ds.Delete(); // a never-written object is removed and freed
                 },
                 "BeforeDelete BeforeScroll AfterDelete AfterScroll", {"Bert", "Anna", "Carl"}, 3}));

TEST_F(EntityDataSet, SortsThroughTheGridsInterfaceAndKeepsBookmarks)
{
    Ds.Next();
    // Taken while Anna is at index 1. The sort moves her to index 2, so going back to the bookmark
    // succeeds only if it follows the object and not the position.
    const db::Bookmark anna = Ds.GetBookmark();
    TDataSetHelperKW::SetSortOrder(Ds, QStringLiteral("P_NAME DESC"));
    EXPECT_EQ(Ds.IndexFieldNames(), QStringLiteral("P_NAME DESC"));
    EXPECT_EQ(NameOf(List.GetEntityObj(0)), QStringLiteral("Carl")) << "the list itself is sorted";
    EXPECT_EQ(F("P_NAME").AsString(), QStringLiteral("Carl")) << "on the first record";
    // Both start with values other than the expected ones, so the checks below fail if the call
    // returns true without filling them.
    bool descending = false;
    int position = -1;
    EXPECT_TRUE(TDataSetHelperKW::GetSortInfo(Ds, F("P_NAME"), descending, position));
    EXPECT_TRUE(descending);
    // The position counts from zero within the sort fields, so the first and sole sort field has
    // position 0.
    EXPECT_EQ(position, 0);
    // With nothing being edited the call has no record to post and still reports success.
    EXPECT_TRUE(TDataSetHelperKW::PostWithForm(Ds));
    ASSERT_TRUE(Ds.GotoBookmark(anna));
    EXPECT_EQ(F("P_NAME").AsString(), QStringLiteral("Anna"));
    EXPECT_EQ(Names(), (QStringList{"Carl", "Bert", "Anna"}));

    // Must exist before the sort, because the unknown field is reported in a message box and not
    // by an exception; the script answers that box with OK.
    ScriptedMessageBoxes boxes{mrOk};
    Ds.SetIndexFieldNames(QStringLiteral("P_ID;P_NOPE;P_NAME"));
    Ds.SortByIndexFields();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Index Field P_NOPE not found in TObjDataSet"));
    // The list was Carl, Bert, Anna before this sort. P_ID gives 1 Bert, 2 Anna, 3 Carl, whereas
    // P_NAME would give Anna, Bert, Carl, so the result proves that the first key was applied.
    EXPECT_EQ(Names(), (QStringList{"Bert", "Anna", "Carl"})) << "sorted by the keys before the unknown one";
}

TEST_F(EntityDataSet, SetFilterByQBEKeepsAnOpenDatasetOpenOnTheMatchingObjects)
{
    Appl();
    TQBEDataSetKW qbe;
    qbe.SetMetaSource(&Source);
    qbe.SetMetaEntityName(QStringLiteral("PARENT"));
    qbe.Open();
    // Asks for P_ID >= 2. The ids 2 and 3 match, and Bert with id 1 is hidden.
    Cell(qbe, 1, "P_ID", TSQLCompOperator::SQLCompOp_GtEq, 2);
    Ds.SetFilterByQBE(qbe);
    EXPECT_TRUE(Ds.Active());
    EXPECT_TRUE(List.QBEFilterActive());
    EXPECT_EQ(Names(), (QStringList{"Anna", "Carl"}));
    EXPECT_EQ(List.Count(), 3) << "the others are only hidden";
}

TEST_F(EntityDataSet, AFailedSetFilterByQBELeavesTheDatasetAsItWas)
{
    Appl();
    TQBEDataSetKW qbe;
    // The example is built over a different entity than the list's, so its condition names an
    // attribute that the PARENT objects cannot resolve.
    qbe.SetMetaSource(&Source);
    qbe.SetMetaEntityName(QStringLiteral("CHILD"));
    qbe.Open();
    Cell(qbe, 1, "C_TEXT", TSQLCompOperator::SQLCompOp_Eq, QStringLiteral("x")); // no such attribute in PARENT
    EXPECT_THROW(Ds.SetFilterByQBE(qbe), ESchemabankError);
    // The dataset must be open again after the exception, with no part of the refused filter left
    // on the list, so that all three records show.
    EXPECT_TRUE(Ds.Active());
    EXPECT_FALSE(List.QBEFilterActive());
    EXPECT_EQ(Names(), (QStringList{"Bert", "Anna", "Carl"}));
}

TEST_F(EntityDataSet, LocateObjByPkStopsAtTheKeyOrAtTheEnd)
{
    // A free-standing object that belongs to no list. It merely carries the key to look for; its
    // other attributes stay unset.
    TParentObj probe;
    A(probe, "P_ID")->SetAsInteger(3);
    Ds.LocateObjByPk(probe);
    EXPECT_EQ(F("P_NAME").AsString(), QStringLiteral("Carl"));
    EXPECT_FALSE(Ds.Eof());
    A(probe, "P_ID")->SetAsInteger(9);
    Ds.LocateObjByPk(probe);
    // No object has the key 9, and the miss is told by the cursor standing at the end. Callers
    // have to test Eof after a search, as no exception is raised.
    EXPECT_TRUE(Ds.Eof());
}

TEST_F(EntityDataSet, AGridShowsTheObjectsAndItsEditsReachThemAtPost)
{
    talvex::test::GridOver grid(Ds);
    db::DataSetTableModel& model = grid.Model;

    // The sizes are asserted, not just expected, because the index calls below address row 1 and
    // column 1.
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 12) << "one column per attribute link of PARENT";
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("P_NAME"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Anna"));
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Anja")));
    // One setData call opens the edit, writes the field and posts. The dataset is back in browse
    // state and the object holds the new name without a further step.
    EXPECT_EQ(Ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(NameOf(List.GetEntityObj(1)), QStringLiteral("Anja"));
}

// --- Values by domain type

struct ValueCase
{
    // Name of the attribute link and of the field made from it; the two are the same.
    const char* Link;
    TFieldType Type; // of the field made for the attribute link
    QVariant Value;  // written through the field, read back the same
    // Differs from Value where the attribute keeps a fuller form: a date is held as that day at
    // midnight, a time as that time on 30 December 1899.
    QVariant Stored; // what the attribute then holds (its variant, a blob its bytes)
    // True leaves out the second half of the test, which clears the field, because a required
    // field cannot be posted empty.
    bool Required = false;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.Link; }

class EntityValues : public EntityDataSet, public ::testing::WithParamInterface<ValueCase>
{
};

// A blob attribute is read through its blob object, so that its bytes can be compared with the
// byte array in the case.
QVariant StoredValue(TAttributeLinkObjKW& a)
{
    return a.DomType() == TDomainKW_Type::DomainKW_Type_Blob ? QVariant(a.AsBlobObj()->Bytes()) : a.AsVariant();
}

TEST_P(EntityValues, MoveBetweenFieldAndAttributeByDomainType)
{
    const ValueCase& c = GetParam();
    db::Field& f = F(c.Link);
    EXPECT_EQ(f.DataType(), c.Type);
    EXPECT_EQ(f.Required(), c.Required);
    // Points at the object in the list, so its content can be checked independently of what the
    // field shows.
    TAttributeLinkObjKW* a = A(*List.GetEntityObj(0), c.Link);
    Ds.Edit();
    f.SetValue(c.Value);
    Ds.Post();
    EXPECT_EQ(StoredValue(*a), c.Stored);
    // Leaving the record and coming back makes the dataset fill its fields from the object again.
    // Otherwise the check could be met by what was just written to the field.
    Ds.Next();
    Ds.First(); // read afresh from the object
    EXPECT_EQ(f.Value(), c.Value);
    // Equality alone is not enough: QVariant compares numbers across types, so an int 77 equals a
    // 64-bit 77. The type check catches a value that comes back in another type.
    EXPECT_EQ(f.Value().typeId(), c.Value.typeId());
    if (c.Required)
        return;

    Ds.Edit();
    f.Clear();
    Ds.Post();
    EXPECT_TRUE(a->IsNull());
    EXPECT_TRUE(f.IsNull());
}

const QDate kDay(2024, 2, 29);
// The 250 milliseconds make a conversion that cuts to whole seconds visible.
const QTime kTime(13, 45, 30, 250);

// Values are chosen to expose losses: 5000000000 exceeds the 32-bit limit of 4294967295, and the
// blob has a zero byte in the middle, so its length 3 is given explicitly and a copy that stops at
// zero would return one byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntityValues,
    ::testing::Values(
        ValueCase{"P_NAME", TFieldType::ftString, QStringLiteral("Zoe"), QStringLiteral("Zoe")},
        ValueCase{"P_CODE", TFieldType::ftFixedChar, QStringLiteral("AB"), QStringLiteral("AB")},
        ValueCase{"P_FLAG", TFieldType::ftBoolean, true, true},
        ValueCase{"P_AMOUNT", TFieldType::ftFloat, 12.5, 12.5},
        ValueCase{"P_ID", TFieldType::ftInteger, 77, 77, true},
        ValueCase{"P_BIG", TFieldType::ftLargeint, qlonglong(5000000000LL), qlonglong(5000000000LL)},
        ValueCase{"P_DATE", TFieldType::ftDate, kDay, WallClock(kDay)},
        ValueCase{"P_TIME", TFieldType::ftTime, kTime, WallClock(QDate(1899, 12, 30), kTime)},
        ValueCase{"P_STAMP", TFieldType::ftDateTime, WallClock(kDay, kTime), WallClock(kDay, kTime)},
        ValueCase{"P_NOTE", TFieldType::ftMemo, QStringLiteral("long\ntext"), QStringLiteral("long\ntext")},
        ValueCase{"P_DATA", TFieldType::ftBlob, QByteArray("\x01\x00\xff", 3), QByteArray("\x01\x00\xff", 3)}));

// A date-time of an object shows in its field as the reading it holds, also one that the local zone skips
// or has twice, and a reading written through the field reaches the object unchanged.
TEST_F(EntityDataSet, DateTimesInOddHoursOfTheLocalZoneShowAndStoreTheirReadings)
{
    db::Field& stamp = F("P_STAMP");
    db::Field& day = F("P_DATE");
    TAttributeLinkObjKW* a = A(*List.GetEntityObj(0), "P_STAMP");
    TAttributeLinkObjKW* d = A(*List.GetEntityObj(0), "P_DATE");
    for (const ZoneReading& r : OddZoneReadings()) {
        SCOPED_TRACE(r.Name);
        // The zone holds for this round of the loop alone and is set before any date-time is
        // built, since the conversions below run under it.
        const ZoneScope zone(r.Zone);
        const TDateTime stored = S_QDateTimeToDateTime(WallClock(r.Date, r.Time));
        a->SetAsDateTime(stored);
        d->SetAsDateTime(S_QDateTimeToDateTime(WallClock(r.Date)));
        // The object was changed behind the dataset's back, so the record has to be fetched again
        // before the fields show the new values.
        Ds.First();
        ASSERT_TRUE(stamp.AsDateTime().isValid());
        // Date and time are compared apart, as the reading on the clock. Comparing whole
        // date-times would compare moments, which are ambiguous or absent in these hours.
        EXPECT_EQ(stamp.AsDateTime().date(), r.Date);
        EXPECT_EQ(stamp.AsDateTime().time(), r.Time);
        EXPECT_EQ(day.Value().toDate(), r.Date);
        // Removes the value set above, so the final check can pass only if the write through the
        // field stored it again.
        a->SetIsNull(true);
        Ds.Edit();
        stamp.SetValue(QDateTime(r.Date, r.Time));
        day.SetValue(r.Date);
        Ds.Post();
        EXPECT_DOUBLE_EQ(a->AsDateTime(), stored);
        // A date counts as whole days from the epoch with no fraction. With 30 December 1899 as
        // day 0, 1 January 1900 is 2.
        EXPECT_DOUBLE_EQ(d->AsDateTime(), double(S_DateTimeEpoch().daysTo(r.Date)));
    }
}

// Persistent fields decide the field types; they find their attributes by name, in any order.
TEST(EntityDataSetFields, PersistentFieldTypesConvertOrRefuse)
{
    TParentList list;
    // 40000 fits the integer attribute but lies above 32767, the upper limit of the smallint field
    // laid over it below.
    AddWritten(list, 40000, QStringLiteral("Big"));
    AddWritten(list, 7, QStringLiteral("Small"));
    A(*list.GetEntityObj(1), "P_BIG")->SetAsInt64(9);
    TestMetaSource source;
    TObjDataSetKW ds;
    ds.SetMetaSource(&source);
    // The fields below differ from the types the model yields, ftInteger for P_ID and ftLargeint
    // for P_BIG, so the mapping check is switched off for this dataset.
    ds.SetOptionsKW(ds.OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    ds.SetEntityObjList(&list);
    auto& name = ds.AddField(S_CreateSkemaField(QStringLiteral("P_NAME"), TFieldType::ftString, 10));
    auto& id = ds.AddField(S_CreateSkemaField(QStringLiteral("P_ID"), TFieldType::ftSmallint));
    auto& big = ds.AddField(S_CreateSkemaField(QStringLiteral("P_BIG"), TFieldType::ftFloat));
    ds.Open();
    EXPECT_EQ(name.AsString(), QStringLiteral("Big"));
    // Opening on this record succeeded. The range is checked when the value is read, so the error
    // comes here and the dataset stays usable for the step to the next record.
    EXPECT_EQ(MessageOf<db::EDatabaseError>([&] { id.Value(); }),
              QStringLiteral("40000 is not a valid value for field 'P_ID'. The allowed range is -32768 to 32767"));
    ds.Next();
    EXPECT_EQ(id.Value(), QVariant(7));
    EXPECT_TRUE(big.IsNull()) << "an integer domain under a float field reads nothing";
    ds.Edit();
    big.SetAsFloat(3);
    ds.Post();
    // The post itself raises no error. The attribute keeps the 9 set at the start, and the 3
    // written to the field is dropped.
    EXPECT_EQ(A(*list.GetEntityObj(1), "P_BIG")->AsInt64(), 9) << "and writes nothing";
}

TEST(EntityDataSetFields, OpenRefusesAFieldWithoutAttributeAndADatasetWithoutMetaSourceOrList)
{
    TestMetaSource source;
    TParentList list;
    TObjDataSetKW ds;
    ds.SetName(QStringLiteral("Parents"));
    // The steps of this test follow the order of the checks in Open: first the meta source, then
    // the list, then the fields. Each is satisfied before the next one is provoked.
    EXPECT_TRUE(MessageOf<ESchemabankError>([&] { ds.Open(); })
                    .startsWith(QStringLiteral("the Meta Link of DataSet Parents should be active for this action!")));
    ds.SetMetaSource(&source);
    ds.SetMetaEntityName(QStringLiteral("PARENT"));
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.Open(); }),
              QStringLiteral("Internal Error in DataSet Parents Method CheckObjectList. Detail: Object list NIL"));
    // Asking for the object class passes through the same list check as Open, hence the same
    // message.
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.EntityObjClass(); }),
              QStringLiteral("Internal Error in DataSet Parents Method CheckObjectList. Detail: Object list NIL"));
    ds.SetEntityObjList(&list);
    EXPECT_EQ(ds.MetaEntity(), EntityTestModel::Get().Entity("PARENT"));
    // A field added by hand is not compared with the attributes here. The missing one is found at
    // Open, which then leaves the dataset closed.
    ds.AddField(S_CreateSkemaField(QStringLiteral("P_NOPE"), TFieldType::ftString, 10));
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.Open(); }),
              QStringLiteral("TObjDataSetKW.InternalGetFieldData: Field P_NOPE cannot be found in EntityObject!"));
    EXPECT_FALSE(ds.Active());
}

// --- Lists from a pool and single-object mode

TEST(EntityDataSetLists, CreateEntityObjListRefusesWhatItCannotCreate)
{
    TestMetaSource source;
    TParentPool pool;
    TObjDataSetKW ds;
    ds.SetMetaSource(&source);
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.CreateEntityObjList(&pool, false); }),
              QStringLiteral("TObjDataSetKW.CreateEntityObjList: MetaEntity is nil!"));
    // The entity is still missing at this point too, yet the message names the pool, so the pool
    // is checked first.
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.CreateEntityObjList(nullptr, false); }),
              QStringLiteral("TObjDataSetKW.CreateEntityObjList: ObjectPool is nil!"));
    ds.SetMetaEntity(EntityTestModel::Get().Entity("CHILD"));
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.CreateEntityObjList(&pool, false); }),
              QStringLiteral("EntityObjListClass of CHILD not found!"));

    ds.SetMetaEntity(EntityTestModel::Get().Entity("PARENT"));
    // True asks for one empty record in the new list, which is why the count after opening is 1.
    ds.CreateEntityObjList(&pool, true);
    EXPECT_TRUE(ds.EntityObjListOwned());
    EXPECT_EQ(ds.EntityObjClass(), EntityObjClassOf<TParentObj>());
    // Refused although pool and entity are valid now. The list made above stays in place and is
    // the one opened next.
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.CreateEntityObjList(&pool, false); }),
              QStringLiteral("EntityObjList already exists! Cannot create again."));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1) << "the empty record asked for";
    ds.Close();
    // False empties the list without adding a new empty record, so the same list opens with no
    // records.
    ds.ClearEntityObjList(false);
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
}

TEST(EntityDataSetLists, SingleObjectModeEditsButNeitherAddsNorDeletesAndLeavesTheObjectAlive)
{
    TParentPool pool;
    // Pool and object live outside the inner block, so the last check can read the object after
    // the dataset is gone.
    TParentObj obj;
    A(obj, "P_ID")->SetAsInteger(1);
    // An object of another class than the PARENT list takes, used to provoke the refusal.
    TChildObj stranger;
    TestMetaSource source;
    {
        TObjDataSetKW ds;
        ds.SetMetaSource(&source);
        ds.SetName(QStringLiteral("One"));
        ds.SetMetaEntity(EntityTestModel::Get().Entity("PARENT"));
        EXPECT_TRUE(MessageOf<ESchemabankError>([&] { ds.CreateEntityObjListWith1EntityObj(&pool, &stranger); })
                        .startsWith(QStringLiteral("AddEntityObj: Wrong EntityObjClass for List!")));
        // The failed call must also take back the list it had begun. Otherwise the valid call that
        // follows would be refused because a list already exists.
        EXPECT_EQ(ds.EntityObjList(), nullptr) << "the refused object stays the caller's";

        ds.CreateEntityObjListWith1EntityObj(&pool, &obj);
        EXPECT_TRUE(ds.Only1EntityObj());
        ds.Open();
        ds.Edit();
        ds.FieldByName(QStringLiteral("P_NAME")).SetAsString(QStringLiteral("Solo"));
        ds.Post();
        EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.Delete(); }),
                  QStringLiteral("TObjDataSetKW One work on exactly 1 EntityObj and is not allowed to delete EntityObjs!"));
        // Append is let through, and the refusal comes at Post. The dataset then stays in insert
        // state, so the Cancel below is needed before the count of 1 can be checked.
        ds.Append();
        ds.FieldByName(QStringLiteral("P_ID")).SetAsInteger(2);
        EXPECT_EQ(MessageOf<ESchemabankError>([&] { ds.Post(); }),
                  QStringLiteral("TObjDataSetKW One work on one EntityObj and is not allowed to add additional EntityObjs!"));
        EXPECT_EQ(ds.State(), db::DataSetState::Insert);
        ds.Cancel();
        EXPECT_EQ(ds.EntityObjList()->Count(), 1);
    }
    EXPECT_EQ(NameOf(&obj), QStringLiteral("Solo")) << "the object outlives the dataset";
}

// --- The meta binding

using Opt = TOptDataSetKW;

// Handlers set on the model's schema bank, which every test shares, for one test only.
class BankHandlers
{
public:
    TSchemabankKW& Bank = *EntityTestModel::Get().Bank;
    BankHandlers() = default;
    // Not copyable, because the destructor of a copy would clear the shared handlers while the
    // first instance still needs them.
    BankHandlers(const BankHandlers&) = delete;
    BankHandlers& operator=(const BankHandlers&) = delete;
    // Sets the handlers to empty instead of restoring earlier ones. Handlers may hold references
    // to a test's local variables, so declare this object after those variables; it is then
    // destroyed first.
    ~BankHandlers()
    {
        Bank.OnFldDefault = nullptr;
        Bank.OnFldFormat = nullptr;
        Bank.OnFldValid = nullptr;
        Bank.DSOnNewRecord = nullptr;
        Bank.DSBeforePost = nullptr;
        Bank.DSAfterPost = nullptr;
    }
};

TEST(EntityDataSetMeta, AnswersTheObjectFamilysDefaultsAndKeepsItsFormOptionsWhileOpen)
{
    TestMetaSource source;
    TParentList list;
    TObjDataSetKW ds;
    ds.SetName(QStringLiteral("Parents"));
    const TOptDataSetKWSet defaults{Opt::ogMetaNotConnectWarn, Opt::ogResolveActive, Opt::ogMasterFieldSuppress,
                                    Opt::ogEditFormat,         Opt::ogDisplayFormat, Opt::ogRequiredFields,
                                    Opt::ogReadonlyFields,     Opt::ogValidate,      Opt::ogFormat,
                                    Opt::ogUseApplMarkRequiredFields};
    EXPECT_EQ(ds.OptionsKW(), defaults);
    // Checked next to the current options because other tests build their sets by adding to or
    // taking from these defaults.
    EXPECT_EQ(ds.DefaultOptionsKW(), defaults);
    EXPECT_EQ(ds.DataSetType(), TDataSetTypeKW::DataSetTypeKW_ObjDataSet);
    EXPECT_EQ(ds.OptionsObjKW(), TOptObjDataSetKWSet{TOptObjDataSetKW::ogShowDataForDesign});

    ds.SetMetaSource(&source);
    ds.SetEntityObjList(&list);
    ds.Open();
    const TOptObjDataSetKWSet both{TOptObjDataSetKW::ogShowDataForDesign, TOptObjDataSetKW::ogUseActiveStoredForRuntime};
    // Changing the options of an open dataset raises an error. After Close the same set is
    // accepted and read back.
    EXPECT_EQ(MessageOf([&] { ds.SetOptionsObjKW(both); }),
              QStringLiteral("Parents: Cannot perform this operation on an open dataset"));
    ds.Close();
    ds.SetOptionsObjKW(both);
    EXPECT_EQ(ds.OptionsObjKW(), both);
}

TEST(EntityDataSetMeta, FieldsTakeLabelsReadOnlyAndRequiredFromTheModel)
{
    TestMetaSource source;
    for (const auto& c : kReadOnlyRequiredCases) {
        TParentTagList list;
        TEntityObjKW* obj = list.AppendEntityObj();
        // Both key attributes are filled, so the post at the end is not stopped by a required
        // field left empty.
        A(*obj, "PT_PID")->SetAsInteger(1);
        A(*obj, "PT_TID")->SetAsString(QStringLiteral("A"));
        TObjDataSetKW ds;
        ds.SetMetaSource(&source);
        // Options are taken away before opening, since the fields receive their read-only and
        // required marks when they are made. Each case therefore uses a fresh dataset.
        ds.SetOptionsKW(ds.DefaultOptionsKW() - c.Without);
        ds.SetEntityObjList(&list);
        ds.Open();
        db::Field& note = ds.FieldByName(QStringLiteral("PT_NOTE"));
        EXPECT_EQ(note.DisplayLabel(), QStringLiteral("Note"));
        EXPECT_EQ(TFieldSkemaHelperKW::AttributeLink(note), EntityTestModel::Get().Link("PARENT_TAG", "PT_NOTE"));
        EXPECT_EQ(note.ReadOnly(), c.ReadOnly);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("PT_PID")).Required(), c.Required);
        ds.Edit();
        if (c.ReadOnly) {
            // The write is refused at the field, even in edit state. The round ends here, because
            // nothing was changed that could be posted.
            EXPECT_THROW(note.SetAsString(QStringLiteral("n")), db::EDatabaseError);
            continue;
        }
        note.SetAsString(QStringLiteral("n"));
        ds.Post();
        EXPECT_EQ(A(*obj, "PT_NOTE")->AsString(), QStringLiteral("n"));
    }
}

TEST_F(EntityDataSet, WritesPassTheSchemabanksHandlersBeforeTheyReachTheObject)
{
    BankHandlers handlers;
    handlers.Bank.OnFldFormat = [](TDomainKW*, db::Field* AField) { AField->SetAsString(AField->AsString().toUpper()); };
    // Compares with upper case because it sees the text after formatting: "bad" becomes "BAD" and
    // is refused, "zoe" becomes "ZOE" and passes.
    handlers.Bank.OnFldValid = [](TDomainKW*, db::Field* AField, bool& AError) {
        AError = AField->AsString() == QStringLiteral("BAD");
    };
    TEntityObjKW* bert = List.GetEntityObj(0);
    Ds.Edit();
    F("P_NAME").SetAsString(QStringLiteral("zoe"));
    EXPECT_THROW(F("P_NAME").SetAsString(QStringLiteral("bad")), EAbort);
    // The refused write leaves the field at its last accepted value and the edit open, so the post
    // stores "ZOE".
    EXPECT_EQ(F("P_NAME").AsString(), QStringLiteral("ZOE"));
    Ds.Post();
    EXPECT_EQ(NameOf(bert), QStringLiteral("ZOE"));

    Ds.Close();
    // The handlers stay set on the bank; just the options go. The text "bad", refused before, now
    // reaches the object as typed.
    Ds.SetOptionsKW(Ds.OptionsKW() - TOptDataSetKWSet{Opt::ogFormat, Opt::ogValidate});
    Ds.Open();
    Ds.Edit();
    F("P_NAME").SetAsString(QStringLiteral("bad"));
    Ds.Post();
    EXPECT_EQ(NameOf(bert), QStringLiteral("bad")) << "neither formatted nor validated";
}

TEST(EntityDataSetMeta, DefaultsAndSchemabankEventsOnlyWhereTheOptionsAllow)
{
    const struct
    {
        const char* Name;
        // Added to the default options, so an empty set shows the behaviour without any extra
        // option.
        TOptDataSetKWSet With;
        // The application's own handler comes before the bank's for the new record. The order is
        // part of what is checked.
        QStringList Log;
        const char* NewName;
    } cases[] = {
        {"object defaults", {}, {"app"}, ""},
        {"events", {Opt::ogSchemabankDSEvents}, {"app", "bank OnNewRecord", "bank BeforePost", "bank AfterPost"}, ""},
        {"defaults", {Opt::ogDefaultFieldValues}, {"app"}, "default"},
    };
    TestMetaSource source;
    for (const auto& c : cases) {
        QStringList log;
        // Declared after log, so it is destroyed first and the bank keeps no handler that refers
        // to a dead log.
        BankHandlers handlers;
        // Set in all three cases. The first two show that an assigned handler has no effect as
        // long as the option for default values is absent.
        handlers.Bank.OnFldDefault = [](TDomainKW*, db::Field* AField) {
            if (AField->FieldName() == QStringLiteral("P_NAME"))
                AField->SetAsString(QStringLiteral("default"));
        };
        // Builds a handler for one event. The log is captured by reference, the event name by
        // value, because the parameter ends with this call while the handler lives on.
        const auto logged = [&log](const char* AName) {
            return [&log, AName](TEntityKW* AEntity, db::DataSet*, QWidget*) {
                EXPECT_EQ(AEntity, EntityTestModel::Get().Entity("PARENT"));
                log << QStringLiteral("bank ") + QLatin1String(AName);
            };
        };
        handlers.Bank.DSOnNewRecord = logged("OnNewRecord");
        handlers.Bank.DSBeforePost = logged("BeforePost");
        handlers.Bank.DSAfterPost = logged("AfterPost");
        TParentList list;
        TObjDataSetKW ds;
        ds.SetMetaSource(&source);
        ds.SetOptionsKW(ds.DefaultOptionsKW() | c.With);
        ds.SetEntityObjList(&list);
        ds.OnNewRecord = [&log](db::DataSet&) { log << QStringLiteral("app"); };
        ds.Open();
        ds.Append();
        ds.FieldByName(QStringLiteral("P_ID")).SetAsInteger(1);
        ds.Post();
        EXPECT_EQ(log, c.Log) << c.Name;
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(NameOf(list.GetEntityObj(0)), QString::fromLatin1(c.NewName)) << c.Name;
    }
}

TEST(EntityDataSetMeta, ForeignKeysAreLinkedAndCheckedOnlyWithARegisteredLinkClass)
{
    TestMetaSource source;
    TParentTagList list;
    TObjDataSetKW ds;
    ds.SetMetaSource(&source);
    ds.SetOptionsKW(ds.DefaultOptionsKW() | TOptDataSetKWSet{Opt::ogCheckRelatFields});
    ds.SetEntityObjList(&list);
    {
        // Registers no link class for the length of this block. Links are made at Open, so the
        // guard has to be in place before it, and the dataset is closed before the guard ends.
        const RelatLinkClassGuard none(nullptr);
        ds.Open();
        EXPECT_EQ(ds.RelatLinkCount(), 0);
        // Neither 7 nor "X" would pass the check set up below. The record is accepted here and
        // still counts in the list at the end.
        ds.AppendRecord({7, "X"});
        EXPECT_EQ(list.Count(), 1) << "nothing to check without links";
        ds.Close();
    }

    // From here on the links accept the key values 1 and "A".
    RelatLinkClassGuard linkClass(LinksTo({1, "A"}));
    ds.Open();
    ASSERT_EQ(ds.RelatLinkCount(), 2);
    ds.Append();
    // One wrong key is enough: "A" is accepted, 7 is not, and the whole record is refused.
    ds.FieldByName(QStringLiteral("PT_PID")).SetAsInteger(7);
    ds.FieldByName(QStringLiteral("PT_TID")).SetAsString(QStringLiteral("A"));
    EXPECT_TRUE(MessageOf([&] { ds.Post(); }).startsWith(QStringLiteral("Cannot Post the Record.")));
    EXPECT_EQ(ds.State(), db::DataSetState::Insert);
    // The refused record is still being inserted with its values kept, so correcting this one
    // field lets the same record post.
    ds.FieldByName(QStringLiteral("PT_PID")).SetAsInteger(1);
    ds.Post();
    // The unchecked record from the block above plus this one.
    EXPECT_EQ(list.Count(), 2);
}

} // namespace
