/*
 * Checks how one entity object behaves towards in-memory datasets, streams and other entity
 * objects. A test fills objects by attribute name, usually builds a matching dataset with
 * DataSetFor, runs one operation and then looks at both sides: the values and status flags of the
 * object, and the row, row count and state of the dataset. The write modes are driven by a table
 * of cases that share one test body. Refusals are compared by message text, often only its
 * beginning, since the object and entity names follow on lines of their own.
 */
#include "../EntityTestModel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

using M = TEntityObjDBWriteMode;

// Callers dereference the result at once, so AName has to be an attribute of the object's entity.
// Constness is not offered: the attribute object returned is the live one and setting it changes
// AObj.
TAttributeLinkObjKW* A(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(AName));
}

// A child object that records its write hooks.
class THookedChild : public TChildObj
{
public:
    // Keeps the hook calls in the order they came. The write test compares the whole list, so an
    // extra, dropped or swapped call fails it, and so would a "read" entry during a write.
    QStringList Calls;
    void DoBeforeWrite(TEntityObjDBWriteMode) override { Calls << QStringLiteral("before"); }
    void DoAfterWrite(TEntityObjDBWriteMode) override { Calls << QStringLiteral("after"); }
    void DoAfterRead() override { Calls << QStringLiteral("read"); }
};

// C_PID and C_NO together are the key of CHILD, C_TEXT is its one plain value. Passing a null
// QString leaves C_TEXT null, which the copy test relies on.
void FillChild(TEntityObjKW& AObj, int APid, int ANo, const QString& AText)
{
    A(AObj, "C_PID")->SetAsInteger(APid);
    A(AObj, "C_NO")->SetAsInteger(ANo);
    A(AObj, "C_TEXT")->SetAsString(AText);
}

TEST(EntityObject, UniqueIdIsGivenOnFirstReadAndNeverCopied)
{
    // Ids are handed out on the first read, so the order of the UniqueID calls below decides the
    // order of the ids, not the order of construction.
    TParentObj a, b, never;
    const quint32 first = a.UniqueID();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(a.UniqueID(), first);
    EXPECT_GT(b.UniqueID(), first);
    // The clone is taken while the source has no id yet. Each of the two then draws its own on
    // first read: the clone first, hence above b's, and the source after it.
    std::unique_ptr<TEntityObjKW> clone = never.CloneEntityObj();
    EXPECT_GT(clone->UniqueID(), b.UniqueID());
    EXPECT_NE(never.UniqueID(), clone->UniqueID());
}

// One row of the write table: the mode, the state of the dataset before the write and the outcome
// wanted.
struct WriteCase
{
    M Mode;
    bool RowPresent;
    // Has a meaning only together with RowPresent: it stores the row with the text "old" while the
    // object holds "new".
    bool RowDiffers;
    QString Expect; // "append", "edit", "nothing" or "error"
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of WriteCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << int(c.Mode) << (c.RowPresent ? " found" : " not found") << (c.RowDiffers ? " differing" : " equal")
        << " -> " << c.Expect.toStdString();
}

class WriteModes : public ::testing::TestWithParam<WriteCase>
{
};

// The dataset holds the object's row (with the old or the same text) or is positioned at its end.
TEST_P(WriteModes, RowIsAppendedEditedOrLeft)
{
    const WriteCase& c = GetParam();
    THookedChild obj;
    FillChild(obj, 1, 2, QStringLiteral("new"));
    auto ds = DataSetFor(obj);
    if (c.RowPresent) {
        // The values go in field order: C_PID, C_NO, C_TEXT. The key 1, 2 equals the object's key,
        // so at most the text differs.
        ds->AppendRecord({1, 2, c.RowDiffers ? QStringLiteral("old") : QStringLiteral("new")});
        // Makes the stored row the current one before the write.
        ds->First();
    }
    // Taken before the write because an append or edit clears New, while a write that does nothing
    // or fails has to leave it as it was.
    const bool wasNew = obj.New();
    const int rows = ds->RecordCount();
    QString got;
    try {
        obj.WriteToDataSet(c.Mode, *ds);
        // The outcome is read from the dataset itself. An append shows as one more row, even
        // beside an equal row, as with objdbInsert going from 1 row to 2. An edit keeps the count
        // and turns "old" into "new". An equal row holds "new" from the start, so RowDiffers has
        // to be asked too, or a write that did nothing would count as an edit.
        if (ds->RecordCount() > rows)
            got = QStringLiteral("append");
        else if (c.RowPresent && c.RowDiffers && ds->FieldByName("C_TEXT").AsString() == QStringLiteral("new"))
            got = QStringLiteral("edit");
        else
            got = QStringLiteral("nothing");
    } catch (const ESchemabankError& e) {
        // Just ESchemabankError counts as the expected refusal; an exception of another type
        // leaves the test body and fails the case.
        got = QStringLiteral("error");
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Write: Object cannot locate itself in the DB for update / PK: Parent: 1, Number: 2\n"
                                 "Object: EntityObj\nEntity: CHILD"));
    }
    EXPECT_EQ(got, c.Expect);
    // Found tells whether the row was there before the write, whatever the mode did afterwards.
    // After an append into an empty dataset it is therefore still false.
    EXPECT_EQ(obj.Found(), c.RowPresent);
    // The before hook runs in every mode. The after hook also runs when the mode decides to write
    // nothing, and is left out only when the write raises.
    const QStringList hooks = c.Expect == QStringLiteral("error")
                                  ? QStringList{QStringLiteral("before")}
                                  : QStringList{QStringLiteral("before"), QStringLiteral("after")};
    EXPECT_EQ(obj.Calls, hooks);
    const bool written = c.Expect == QStringLiteral("append") || c.Expect == QStringLiteral("edit");
    EXPECT_EQ(obj.New(), written ? false : wasNew);
    // Appended is looked at only after a real write, where it tells an append from an edit.
    if (written) {
        EXPECT_EQ(obj.Appended(), c.Expect == QStringLiteral("append"));
    }
    // Holds for the error cases too: a refused write must not leave the dataset in an edit or
    // insert state.
    EXPECT_EQ(ds->State(), db::DataSetState::Browse);
}

// The modes differ in two points: what happens without a row, and whether an equal row is left
// alone. For objdbUpdateifModified no row is an error, an equal row gives "nothing" and a
// differing one "edit". The ExistAndModified mode turns that error into "nothing", the
// InsertOrUpdate modes turn it into "append". Cases without a row keep RowDiffers false, as there
// is nothing to differ from.
INSTANTIATE_TEST_SUITE_P(
    EntityObject, WriteModes,
    ::testing::Values(WriteCase{M::objdbInsert, false, false, "append"}, WriteCase{M::objdbInsert, true, false, "append"},
                      WriteCase{M::objdbInsertIfNew, false, false, "append"},
                      WriteCase{M::objdbInsertIfNew, true, true, "nothing"},
                      WriteCase{M::objdbUpdate, false, false, "error"}, WriteCase{M::objdbUpdate, true, true, "edit"},
                      WriteCase{M::objdbUpdateifExist, false, false, "nothing"},
                      WriteCase{M::objdbUpdateifExist, true, true, "edit"},
                      WriteCase{M::objdbUpdateifModified, false, false, "error"},
                      WriteCase{M::objdbUpdateifModified, true, false, "nothing"},
                      WriteCase{M::objdbUpdateifModified, true, true, "edit"},
                      WriteCase{M::objdbUpdateifExistAndModified, false, false, "nothing"},
                      WriteCase{M::objdbUpdateifExistAndModified, true, false, "nothing"},
                      WriteCase{M::objdbUpdateifExistAndModified, true, true, "edit"},
                      WriteCase{M::objdbInsertOrUpdate, false, false, "append"},
                      WriteCase{M::objdbInsertOrUpdate, true, true, "edit"},
                      WriteCase{M::objdbInsertOrUpdateIfModfied, false, false, "append"},
                      WriteCase{M::objdbInsertOrUpdateIfModfied, true, false, "nothing"},
                      WriteCase{M::objdbInsertOrUpdateIfModfied, true, true, "edit"}));

TEST(EntityObject, EditChangesOnlyDifferingFieldsAndFailedWriteCancels)
{
    TChildObj obj;
    FillChild(obj, 1, 2, QStringLiteral("abc"));
    auto ds = DataSetFor(obj);
    ds->AppendRecord({1, 2, QStringLiteral("old")});
    ds->First();
    int changes = 0;
    // Counts assignments to the key field. The object's C_PID is 1 like the stored one, so an
    // update that assigned every field regardless would raise the count.
    ds->FieldByName("C_PID").OnChange = [&](db::Field&) { ++changes; };
    obj.WriteToDataSet(M::objdbUpdate, *ds);
    EXPECT_EQ(changes, 0) << "the key field was equal and is left untouched";

    // A field that refuses the value fails the write: the row is cancelled, the flags kept.
    ds->FieldByName("C_TEXT").OnValidate = [](db::Field&) { throw Exception(QStringLiteral("refused")); };
    // The first update left "abc" in the row. The new text has to differ from it, or the field
    // would be skipped and its OnValidate handler not reached.
    A(obj, "C_TEXT")->SetAsString(QStringLiteral("xyz"));
    EXPECT_TRUE(obj.Modified());
    // The text of the handler's exception arrives unchanged, without the object and entity lines
    // that the object's own errors carry.
    EXPECT_EQ(MessageOf([&] { obj.WriteToDataSet(M::objdbUpdate, *ds); }), QStringLiteral("refused"));
    EXPECT_EQ(ds->State(), db::DataSetState::Browse);
    // "abc" is the value of the first update, so the cancel went back to the stored row and not to
    // the initial "old".
    EXPECT_EQ(ds->FieldByName("C_TEXT").AsString(), QStringLiteral("abc"));
    EXPECT_TRUE(obj.Modified());
}

TEST(EntityObject, ReadsActiveAttributesDirectlyAndThroughBindings)
{
    TParentObj src;
    A(src, "P_ID")->SetAsInteger(7);
    A(src, "P_NAME")->SetAsString(QStringLiteral("seven"));
    auto ds = DataSetFor(src);
    // Supplies the one row, 7 and "seven", that all reads below work on.
    src.WriteToDataSet(M::objdbInsert, *ds);
    ds->First();

    TParentObj direct;
    A(direct, "P_NAME")->SetActive(false);
    direct.ReadFromDataSet(*ds);
    EXPECT_EQ(A(direct, "P_ID")->AsInteger(), 7);
    EXPECT_TRUE(A(direct, "P_NAME")->IsNull()) << "inactive attributes keep their values";
    EXPECT_FALSE(direct.New());

    TParentObj tmpl, target;
    // Preparing binds the attributes of tmpl to the fields of the dataset. Another object of the
    // same class can then read through these bindings without being prepared itself.
    tmpl.PrepareDataSet(*ds);
    EXPECT_TRUE(tmpl.PreparedDS());
    target.ReadFromPreparedDataSet(&tmpl);
    EXPECT_EQ(A(target, "P_NAME")->AsString(), QStringLiteral("seven"));
    EXPECT_TRUE(A(tmpl, "P_NAME")->IsNull()) << "the template lends its bindings only";
    // Reading through a template leaves the target without bindings of its own.
    EXPECT_TRUE(target.GetPreparedObjByAttrLinkObj(A(target, "P_NAME")) == nullptr);
    EXPECT_TRUE(tmpl.GetPreparedObjByAttrLinkObj(A(tmpl, "P_NAME")) != nullptr);

    TChildObj other;
    EXPECT_TRUE(MessageOf([&] { other.ReadFromPreparedDataSet(&tmpl); })
                    .startsWith(QStringLiteral("Read or Write from prepared EntityObj: Target and Prepared Object are "
                                               "not from the same classtype")));
    // The class is checked before anything is read, so the refused object still counts as new.
    EXPECT_TRUE(other.New());
    // A null template gets the same message as an object that was not prepared.
    EXPECT_TRUE(MessageOf([&] { other.ReadFromPreparedDataSet(nullptr); })
                    .startsWith(QStringLiteral("The EntityObj has to be prepared for this action!")));
    tmpl.UnprepareDataSet();
    EXPECT_FALSE(tmpl.PreparedDS());
}

TEST(EntityObject, CloneHoldsEveryValueAndIsNotPrepared)
{
    TParentObj src;
    A(src, "P_ID")->SetAsInteger(3);
    A(src, "P_NAME")->SetAsString(QStringLiteral("three"));
    // The value is set first, since an inactive attribute refuses access through AsString. The
    // clone has to carry the value over and still come out with all attributes active, or the read
    // below would raise.
    A(src, "P_NAME")->SetActive(false);
    auto ds = DataSetFor(src);
    src.PrepareDataSet(*ds);
    std::unique_ptr<TEntityObjKW> clone = src.CloneEntityObj();
    EXPECT_TRUE(clone->AllAttributesActive());
    EXPECT_EQ(A(*clone, "P_NAME")->AsString(), QStringLiteral("three"));
    EXPECT_FALSE(clone->PreparedDS());
    // Cloning goes through the base interface, yet the result has the concrete class of its
    // source.
    EXPECT_TRUE(dynamic_cast<TParentObj*>(clone.get()) != nullptr);
}

TEST(EntityObject, CopiesAndEquality)
{
    TChildObj src, dst;
    // The null text makes C_TEXT of src null. The copy below then takes over the key, turning 9, 9
    // into 1, 2, but passes over C_TEXT, so "keep" survives.
    FillChild(src, 1, 2, QString());
    FillChild(dst, 9, 9, QStringLiteral("keep"));
    src.CopyAllAttrToEntityObjWhereIsNull(dst);
    EXPECT_EQ(A(dst, "C_PID")->AsInteger(), 1);
    EXPECT_EQ(A(dst, "C_TEXT")->AsString(), QStringLiteral("keep"));
    // After the copy the objects differ in C_TEXT alone, null against "keep". Equal sees that,
    // EqualWherePK looks at the key only, and EqualWhereNotNull skips what is null in src.
    EXPECT_FALSE(src.Equal(dst));
    EXPECT_TRUE(src.EqualWherePK(dst));
    EXPECT_TRUE(src.EqualWhereNotNull(dst));

    TParentObj p;
    EXPECT_FALSE(src.Equal(p)) << "another class";
    TChildObj n1, n2;
    EXPECT_TRUE(n1.Equal(n2)) << "all null";
    EXPECT_TRUE(MessageOf([&] { src.CopyAllAttrToEntityObj(p); })
                    .startsWith(QStringLiteral("CopyAllAttrToEntityObj: Class of EntityObj does not fit")));

    A(p, "P_ID")->SetAsInteger(5);
    TChildObj related;
    // With nullptr for the relation it is looked up from the two entities. P_ID is the parent side
    // of C_PID, so the 5 arrives there under another attribute name.
    p.CopyAllAttrToRelatedEntityObj(related, nullptr);
    EXPECT_EQ(A(related, "C_PID")->AsInteger(), 5);
    TTagObj tag;
    EXPECT_TRUE(MessageOf([&] { p.CopyAllAttrToRelatedEntityObj(tag, nullptr); })
                    .startsWith(QStringLiteral("Relationship between the entities could not found!")));

    TViewParentObj view;
    A(p, "P_NAME")->SetAsString(QStringLiteral("n"));
    // The target belongs to another entity, V_PARENT, where CopyAllAttrToEntityObj would refuse a
    // foreign class. Here the values land in the attributes with the same names.
    p.CopyAllAttrToSimilarEntityObj(view);
    EXPECT_EQ(A(view, "P_NAME")->AsString(), QStringLiteral("n"));
    EXPECT_EQ(A(view, "P_ID")->AsInteger(), 5);
}

TEST(EntityObject, PKReplaceTakesNonNullKeyMembers)
{
    TChildObj obj, key;
    FillChild(obj, 1, 2, QStringLiteral("t"));
    // C_NO of the replacing key stays null, so only C_PID changes: 1, 2 becomes 8, 2. A key with
    // no value at all is refused further down.
    A(key, "C_PID")->SetAsInteger(8);
    obj.PKReplace(key);
    EXPECT_EQ(A(obj, "C_PID")->AsInteger(), 8);
    EXPECT_EQ(A(obj, "C_NO")->AsInteger(), 2);
    TChildObj empty;
    EXPECT_TRUE(MessageOf([&] { obj.PKReplace(empty); })
                    .startsWith(QStringLiteral("PKReplace: Primary Key for PKReplace is empty! PKReplace not possible!")));
}

TEST(EntityObject, ReadableTexts)
{
    TChildObj c;
    A(c, "C_PID")->SetAsInteger(4);
    // The flag picks attribute names when true and the readable names of the model when false. A
    // null key member is shown as <?>.
    EXPECT_EQ(c.PKAsReadableString(true), QStringLiteral("C_PID: 4, C_NO: <?>"));
    EXPECT_EQ(c.PKAsReadableString(false), QStringLiteral("Parent: 4, Number: <?>"));
    // C_PID is supplied by the relation from PARENT, which leaves C_NO as the only key member to
    // show.
    EXPECT_EQ(c.PKNotInRelatAsReadableString(EntityTestModel::Get().Relat("PARENT", "CHILD"), true),
              QStringLiteral("C_NO: <?>"));
    // Value lists write null as NULL, unlike the key texts with their <?>.
    EXPECT_EQ(c.AttributeValuesAsReadableText(true), QStringLiteral("C_PID = 4;C_NO = NULL;C_TEXT = NULL;"));

    TParentObj p;
    A(p, "P_NOTE")->SetAsString(QStringLiteral("text"));
    QStringList lines;
    p.AttributeValuesToReadableText(lines, true);
    // Contents of memo and blob attributes are replaced by a fixed word, so the list does not grow
    // with their size.
    EXPECT_TRUE(lines.contains(QStringLiteral("P_NOTE = Memo/Blob")));
}

TEST(EntityObject, KeyEqualityAndTextsGoOverInactiveAttributes)
{
    TChildObj a, b;
    FillChild(a, 1, 2, QStringLiteral("x"));
    FillChild(b, 1, 2, QStringLiteral("y"));
    // From here on normal access to the values of a is refused, as the last check shows. Key
    // comparison and texts must still work and must not switch the attributes back on to do so.
    a.SetAllAttrInActive();
    EXPECT_TRUE(a.EqualWherePK(b));
    A(b, "C_NO")->SetAsInteger(3);
    EXPECT_FALSE(a.EqualWherePK(b));
    EXPECT_EQ(a.PKAsReadableString(true), QStringLiteral("C_PID: 1, C_NO: 2"));
    EXPECT_EQ(a.AttributeValuesAsReadableText(true), QStringLiteral("C_PID = 1;C_NO = 2;C_TEXT = x;"));
    EXPECT_FALSE(a.AttributeLinkObjs(0)->Active()) << "the flags stay as they were";
    EXPECT_TRUE(MessageOf([&] { A(a, "C_TEXT")->AsString(); })
                    .startsWith(QStringLiteral("state has to be set to 'active' to perform this action!")));
}

TEST(EntityObject, ScopeMatches)
{
    using S = TEntityObjListScope;
    TParentObj p;
    // An empty scope sets no condition and so matches any object.
    EXPECT_TRUE(p.MatchesScope({}));
    // All members of a scope have to hold at once; a fresh object is not deleted, new and in the
    // filter.
    EXPECT_TRUE(p.MatchesScope({S::lobjscNotDeleted, S::lobjscNew, S::lobjscFilterActive}));
    p.SetDeleted(true);
    EXPECT_FALSE(p.MatchesScope({S::lobjscNotDeleted}));
    p.SetInFilter(false);
    EXPECT_FALSE(p.MatchesScope({S::lobjscFilterActive}));
    // The object is out of the filter by now, but this scope does not ask for that. Marking it
    // deleted did not mark it modified either.
    EXPECT_TRUE(p.MatchesScope({S::lobjscDeleted, S::lobjscNotModified}));
}

TEST(EntityObject, FieldDefinitionsFollowActiveAttributes)
{
    TParentObj p;
    A(p, "P_NAME")->SetActive(false);
    db::MemDataSet ds;
    // The dataset starts open and with a foreign field, to show that the call closes it and
    // replaces the definitions rather than adding to them.
    ds.FieldDefs().Add(QStringLiteral("OLD"), TFieldType::ftInteger);
    ds.Open();
    p.InitDataSetFieldDefsForEntityObj(ds);
    EXPECT_FALSE(ds.Active());
    // One less than the attributes, for the inactive P_NAME.
    EXPECT_EQ(ds.Fields().Count(), p.AttributeLinkObjsCount() - 1);
    EXPECT_EQ(ds.FindField(QStringLiteral("P_NAME")), nullptr);
    EXPECT_EQ(ds.FindField(QStringLiteral("OLD")), nullptr);
    // P_NOTE is shown as memo or blob in the texts, yet its field is a string of 255 characters.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("P_NOTE")).DataType(), TFieldType::ftString);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("P_NOTE")).Size(), 255);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("P_BIG")).DataType(), TFieldType::ftLargeint);
}

TEST(EntityObject, StreamLayoutAndRoundTrip)
{
    TChildObj c;
    // Characters outside ASCII show whether the text survives the encoding used in the stream.
    FillChild(c, 1, 2, QStringLiteral("Ünïcode ✓"));
    c.SetFound(true);
    TMemoryStream s;
    // Each block begins with its length as four bytes, lowest first: 02000000 announces the two
    // status bytes 75 00, and 01000000 precedes each of the two one-byte blocks. The closing
    // 01000000 agrees with C_PID = 1.
    c.SaveToStream(s);
    // status block (New, Found, Modified, QBE, Filter = 0x75), two one-byte blocks, then the values.
    EXPECT_TRUE(Hex(s.Bytes()).startsWith(QStringLiteral("0200000075000100000001010000000101000000")));
    s.SetPosition(0);
    TChildObj d;
    auto ds = DataSetFor(d);
    // Prepared before loading on purpose: the status read from the stream comes from an object
    // that was not prepared and must not wipe out this flag.
    d.PrepareDataSet(*ds);
    d.LoadFromStream(s);
    EXPECT_TRUE(d.Equal(c));
    // The enum value is a bit position, hence the shift. The prepared bit is masked out because it
    // is the one bit in which the two may differ.
    EXPECT_EQ(d.Status().Bits() & ~(1u << int(TEntityObjStati::eobjPreparedDS)), c.Status().Bits());
    EXPECT_TRUE(d.PreparedDS()) << "the own preparation is kept";
}

TEST(EntityObject, ErrorsNameTheObject)
{
    // The base class knows no entity, so asking for the index has to raise instead of returning
    // some default.
    TEntityObjKW bare;
    EXPECT_EQ(MessageOf([&] { bare.EntityIdx(); }), QStringLiteral("method has to be overwritten"));
    TTagObj t;
    EXPECT_EQ(MessageOf([&] { t.CheckPreparedDataSet(); }),
              QStringLiteral("The EntityObj has to be prepared for this action!\nObject: EntityObj\nEntity: TAG"));
    // V_PARENT serves as the entity without a primary key index.
    TViewParentObj v;
    EXPECT_EQ(MessageOf([&] { v.CheckHasPKIndex(); }),
              QStringLiteral("No valid PK Index found or IndexMembers not filled correctly\nObject: EntityObj\n"
                             "Entity: V_PARENT"));
}

} // namespace
