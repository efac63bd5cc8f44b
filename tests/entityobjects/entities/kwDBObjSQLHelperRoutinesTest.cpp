/*
 * Runs the static routines that read, write, delete and re-key entity objects and lists against a
 * small database, once for each driver. The fixture adds a few parent, child and tag rows to what
 * its base sets up, and each test compares the rows left behind with the flags the objects carry,
 * such as New, Found, Modified and Deleted. Single writes and array statements are held to the
 * same stored result. Expected values are mostly rows joined into one text, so they depend on the
 * fixture's rows and on the order of the steps within a test.
 */
#include "../EntityDbFixture.h"
#include "statements/kwDBCachedStmt.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "ZoneScope.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

using H = TEntityObjSQLHelperKW;
using LH = TEntityObjListSQLHelperKW;
using M = TEntityObjDBWriteMode;

// Short access to an attribute by its model name; the result is used without a check for null, so
// the name has to exist.
TAttributeLinkObjKW* A(const TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(AName));
}

class DBRoutines : public EntityDbTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the inserts below need its connection and
        // tables.
        EntityDbTest::SetUp();
        Exec("INSERT INTO PARENT (P_ID, P_NAME, P_CODE) VALUES (1, 'one', 'K1')");
        Exec("INSERT INTO PARENT (P_ID, P_NAME, P_CODE) VALUES (2, 'two', 'K2')");
        // The gap between child numbers 1 and 7 shows that the next key follows the highest number
        // and not the row count. Number 1 under both parents is what makes the later merge clash.
        for (const char* c : {"(1, 1, 'a')", "(1, 7, 'b')", "(2, 1, 'c')"})
            Exec(QStringLiteral("INSERT INTO CHILD VALUES ") + c);
        Exec("INSERT INTO TAG VALUES ('T1', 'tag')");
        Exec("INSERT INTO PARENT_TAG VALUES (1, 'T1', 'n')");
    }
};

// What a write does in the database, by mode, by whether the row exists and whether a value differs.
struct WriteCase
{
    M Mode;
    bool Exists;
    bool Differs;
    const char* Outcome; // "insert", "update", "nothing", or the start of the error
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << int(c.Mode) << (c.Exists ? " exists" : " missing") << (c.Differs ? " differs" : " same") << " -> "
        << c.Outcome;
}

// The modes differ in what they do when the row is missing or already there. Those that end in
// IfModified also leave an existing row alone when no value differs; the plain update writes
// without that condition.
const WriteCase KWriteCases[] = {
    {M::objdbInsert, false, true, "insert"},
    {M::objdbInsert, true, true, "UNIQUE"},
    {M::objdbInsertIfNew, false, true, "insert"},
    {M::objdbInsertIfNew, true, true, "nothing"},
    {M::objdbUpdate, true, true, "update"},
    {M::objdbUpdate, false, true, "Write: Object cannot locate itself in the DB for update / PK: "},
    {M::objdbUpdateifExist, true, true, "update"},
    {M::objdbUpdateifExist, false, true, "nothing"},
    {M::objdbUpdateifModified, true, true, "update"},
    {M::objdbUpdateifModified, true, false, "nothing"},
    {M::objdbUpdateifModified, false, true, "Write: Object cannot locate itself in the DB for update"},
    {M::objdbUpdateifExistAndModified, true, true, "update"},
    {M::objdbUpdateifExistAndModified, true, false, "nothing"},
    {M::objdbUpdateifExistAndModified, false, true, "nothing"},
    {M::objdbInsertOrUpdate, true, true, "update"},
    {M::objdbInsertOrUpdate, false, true, "insert"},
    {M::objdbInsertOrUpdateIfModfied, true, true, "update"},
    {M::objdbInsertOrUpdateIfModfied, true, false, "nothing"},
    {M::objdbInsertOrUpdateIfModfied, false, true, "insert"},
};

TEST_P(DBRoutines, WriteModesGiveTheirOutcome)
{
    for (const WriteCase& c : KWriteCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        TParentObj p;
        // Row 2 exists and row 9 does not. The name "two" equals the stored one, so with P_CODE
        // inactive such an object has nothing to change.
        SetParent(p, c.Exists ? 2 : 9, c.Differs ? QStringLiteral("new") : QStringLiteral("two"));
        A(p, "P_CODE")->SetActive(false);
        const QString msg = MessageOf([&] { H::DBWrite(p, c.Mode); });
        const QString outcome = QString::fromLatin1(c.Outcome);
        if (outcome == "insert" || outcome == "update" || outcome == "nothing") {
            EXPECT_EQ(msg, "<no exception>");
            // The object starts out as New. A skipped write therefore leaves New set even when the
            // row was found, as with objdbUpdateifModified on equal values.
            EXPECT_EQ(p.New(), outcome == "nothing") << "a write clears New, nothing leaves it";
            // Found tells whether the row was there before the write, so an insert of row 9 leaves
            // it false.
            EXPECT_EQ(p.Found(), c.Exists && c.Mode != M::objdbInsert);
        } else {
            EXPECT_TRUE(msg.contains(outcome)) << msg.toStdString();
        }
        // These checks also run after an expected error, and then they show that the failed write
        // changed nothing.
        EXPECT_EQ(Rows("SELECT P_ID FROM PARENT ORDER BY P_ID"), outcome == "insert" ? "1,2,9" : "1,2");
        EXPECT_EQ(Rows("SELECT P_NAME FROM PARENT WHERE P_ID=2"), outcome == "update" ? "new" : "two");
        EXPECT_EQ(Rows("SELECT P_CODE FROM PARENT WHERE P_ID=2"), "K2") << "inactive columns are never written";
        // Puts the table back to its starting state, because all cases share one database.
        Exec("DELETE FROM PARENT WHERE P_ID=9");
        Exec("UPDATE PARENT SET P_NAME='two' WHERE P_ID=2");
    }
}

TEST_P(DBRoutines, InsertedValuesOfEveryTypeReadBack)
{
    // The single write and the array statements (whose rows bind on their own path) store the same.
    const std::function<void(TParentObj&)> writers[] = {
        [](TParentObj& p) { H::DBWrite(p, M::objdbInsert); },
        [](TParentObj& p) {
            // With no connection passed, the array statements have to find it themselves, as the
            // single write does.
            TDBArrayStmtsForEntObjKW set(nullptr, 10, 10);
            set.DBWriteDirect(p, M::objdbInsert);
        }};
    for (const auto& write : writers) {
        Exec("DELETE FROM PARENT");
        TParentObj p;
        SetParent(p, 5, "five");
        A(p, "P_CODE")->SetAsString("AB");
        A(p, "P_FLAG")->SetAsBoolean(true);
        A(p, "P_AMOUNT")->SetAsFloat(2.5);
        // Too large for 32 bits, so a path that narrows the value would be noticed.
        A(p, "P_BIG")->SetAsInt64(Q_INT64_C(5000000000));
        A(p, "P_DATE")->SetAsVariant(QDate(2024, 2, 29));
        A(p, "P_TIME")->SetAsVariant(QTime(13, 45, 10));
        A(p, "P_STAMP")->SetAsVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
        A(p, "P_NOTE")->SetAsString("memo 'quoted' \u00e4");
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        A(p, "P_DATA")->AsBlobObj()->SetBytes(QByteArray("\x00\x01\xff", 3));
        write(p);
        // Only the key is set here, so every other value compared below must have come from the
        // database.
        TParentObj r;
        A(r, "P_ID")->SetAsInteger(5);
        H::DBRead(r);
        ASSERT_TRUE(r.Found());
        for (int i = 0; i < p.AttributeLinkObjsCount(); ++i) {
            TAttributeLinkObjKW* w = p.GetAttributeLinkObj(i);
            TAttributeLinkObjKW* g = r.GetAttributeLinkObj(i);
            SCOPED_TRACE(w->AttributeLink()->Name().toStdString());
            // Blobs are compared by their bytes, the other types as variants. The trace names the
            // attribute, since one loop covers them all.
            if (w->DomType() == TDomainKW_Type::DomainKW_Type_Blob)
                EXPECT_EQ(g->AsBlobObj()->Bytes(), w->AsBlobObj()->Bytes());
            else
                EXPECT_EQ(g->AsVariant(), w->AsVariant());
        }
    }
}

// The value that the user event log writes (a UTC reading) and any other stored date-time go to the column as
// the reading they hold, in the column's text form, and read back unchanged: also a reading that the local
// zone skips or has twice, by the single write and by the array statements alike.
TEST_P(DBRoutines, DateTimesInOddHoursOfTheLocalZoneAreStoredAsTheirReadings)
{
    for (const ZoneReading& r : OddZoneReadings()) {
        SCOPED_TRACE(r.Name);
        // Declared inside the loop, so writing and reading back happen under the same zone and it
        // ends before the next reading starts.
        const ZoneScope zone(r.Zone);
        Exec("DELETE FROM PARENT");
        const TDateTime stored = S_QDateTimeToDateTime(WallClock(r.Date, r.Time));
        // Row 1 goes through the single write and row 2 through the array statements, so one query
        // shows both results side by side.
        for (int id : {1, 2}) {
            TParentObj p;
            SetParent(p, id, "odd");
            A(p, "P_STAMP")->SetAsDateTime(stored);
            // The whole part of the value is the day and the fraction the time: 45000.75 means
            // 18:00 on day 45000, and floor leaves 45000 for the date column.
            A(p, "P_DATE")->SetAsDateTime(std::floor(stored));
            if (id == 1) {
                H::DBWrite(p, M::objdbInsert);
            } else {
                TDBArrayStmtsForEntObjKW set(nullptr, 10, 10);
                set.DBWriteDirect(p, M::objdbInsert);
            }
        }
        // The column's text: SQLite's own form; the SQLite ODBC driver writes the milliseconds always.
        const bool msecs = r.Time.msec() || GetParam() == Driver::ODBC;
        const QString text = r.Date.toString(Qt::ISODate) + u' ' +
                             r.Time.toString(msecs ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
        // Cast to text so that the stored characters are compared, before any conversion back to a
        // date-time can hide a shift.
        EXPECT_EQ(Rows("SELECT CAST(P_STAMP AS TEXT) FROM PARENT ORDER BY P_ID"), text + u',' + text);
        EXPECT_EQ(Rows("SELECT CAST(P_DATE AS TEXT) FROM PARENT ORDER BY P_ID"),
                  r.Date.toString(Qt::ISODate) + u',' + r.Date.toString(Qt::ISODate));
        for (int id : {1, 2}) {
            TParentObj back;
            A(back, "P_ID")->SetAsInteger(id);
            H::DBRead(back);
            ASSERT_TRUE(back.Found());
            EXPECT_DOUBLE_EQ(A(back, "P_STAMP")->AsDateTime(), stored) << id;
            EXPECT_DOUBLE_EQ(A(back, "P_DATE")->AsDateTime(), std::floor(stored)) << id;
            // The text leaves out the time of day at midnight.
            EXPECT_EQ(A(back, "P_STAMP")->AsText(),
                      r.Time == QTime(0, 0) ? r.Date.toString(Qt::ISODate)
                                            : r.Date.toString(Qt::ISODate) + u' ' + r.Time.toString(QStringLiteral("HH:mm:ss")))
                << id;
        }
    }
}

TEST_P(DBRoutines, ReadsByKeyAndExampleAndExistTests)
{
    TParentObj p;
    // The name is only there to be replaced: a successful read overwrites it with the stored
    // "two".
    SetParent(p, 2, "kept");
    H::DBRead(p);
    EXPECT_TRUE(p.Found());
    EXPECT_EQ(A(p, "P_NAME")->AsString(), "two");
    A(p, "P_ID")->SetAsInteger(8);
    H::DBRead(p);
    EXPECT_FALSE(p.Found());
    EXPECT_EQ(A(p, "P_NAME")->AsString(), "two") << "a missing row leaves the values";
    EXPECT_FALSE(H::DBExist(p));
    // Found is still false from the failed read of key 8, so the check after DBExist can tell
    // whether that call touches it.
    A(p, "P_ID")->SetAsInteger(1);
    EXPECT_TRUE(H::DBExist(p));
    EXPECT_FALSE(p.Found()) << "exist tests leave Found";

    // By example: the filled attributes; one prepared query serves every call.
    TChildObj c;
    A(c, "C_TEXT")->SetAsString("c");
    EXPECT_TRUE(H::DBExistWhereFlds(c));
    // Handed in empty: the first call creates and prepares the query and leaves it here, and the
    // second has to use the same object again.
    TADxQueryVarKW q;
    H::DBReadWhereFldsPrepared(c, nullptr, q);
    EXPECT_TRUE(c.Found());
    EXPECT_EQ(A(c, "C_PID")->AsInteger(), 2);
    ASSERT_TRUE(q && q->Prepared());
    TADxQueryKW* kept = q.get();
    // The read has filled the key parts too, and they would become conditions of the next call if
    // they stayed.
    c.ClearAllAttrValues();
    A(c, "C_TEXT")->SetAsString("zz");
    H::DBReadWhereFldsPrepared(c, nullptr, q);
    EXPECT_FALSE(c.Found());
    EXPECT_EQ(q.get(), kept);

    // Values travel as parameters: a text that looks like SQL is only a value.
    A(c, "C_TEXT")->SetAsString("' OR 1=1");
    EXPECT_FALSE(H::DBExistWhereFlds(c));
}

TEST_P(DBRoutines, ListsReadAllByRelationshipAndByExample)
{
    TChildList all;
    LH::DBReadAllOrderedByPK(all);
    ASSERT_EQ(all.Count(), 3);
    // In key order the rows are 1/1, 1/7 and 2/1, so index 1 holds number 7.
    EXPECT_EQ(A(*all.GetEntityObj(1), "C_NO")->AsInteger(), 7);

    TParentObj p;
    SetParent(p, 1, "one");
    TChildList children;
    // The parent's key selects the children 1 and 7, and the given order puts 7 with its text "b"
    // first.
    LH::DBReadByRelat(children, p, nullptr, "C_NO DESC");
    ASSERT_EQ(children.Count(), 2);
    EXPECT_EQ(A(*children.GetEntityObj(0), "C_TEXT")->AsString(), "b");

    // The model has no relationship that leads from a parent to other parents, and that is an
    // error, not an empty list.
    TParentList parents;
    EXPECT_EQ(MessageOf([&] { LH::DBReadByRelat(parents, p, nullptr, {}); }),
              "No Relat found\nObject: EntityObjList\nEntity: PARENT");

    TChildObj ex;
    A(ex, "C_PID")->SetAsInteger(2);
    TChildList byExample;
    LH::DBReadWhereFlds(byExample, ex, {});
    ASSERT_EQ(byExample.Count(), 1);
    EXPECT_EQ(A(*byExample.GetEntityObj(0), "C_TEXT")->AsString(), "c");
}

TEST_P(DBRoutines, ExpressionsAndIndexesOfTheObject)
{
    TChildObj c;
    // Leaves only the key columns active, which shortens the active field list; the key
    // expressions do not depend on it.
    A(c, "C_TEXT")->SetActive(false);
    EXPECT_EQ(H::SQLPKParamExpression(c), "C_PID=:PK_C_PID AND C_NO=:PK_C_NO");
    EXPECT_EQ(H::SQLPKFieldList(c, ';', 1), "C_PID");
    EXPECT_EQ(H::SQLActiveFieldList(c, ','), "C_PID,C_NO");
    A(c, "C_PID")->SetAsInteger(1);
    A(c, "C_NO")->SetAsInteger(7);
    auto q = H::SQLCreateQuery(c);
    q->SetSQLText("SELECT C_TEXT FROM CHILD WHERE " + H::SQLPKParamExpression(c));
    // The text comes first, because it names the parameters that are filled here from the object's
    // key.
    H::SQLPKParamFill(c, *q);
    q->Open();
    EXPECT_EQ(q->FieldValue(0).toString(), "b");

    // A table without key constraints, so that every index in it is one of these operations'.
    Exec("DROP TABLE TAG");
    Exec("CREATE TABLE TAG (T_ID CHAR(4), T_TEXT VARCHAR(10))");
    const auto names = [&] {
        QStringList n;
        FCon.SchemaIndexNameList("TAG", n, false);
        return n.join(u',').toUpper();
    };
    TTagObj t;
    // TAG has no index besides its key index in the model, so this creates nothing.
    H::SQLCreateAllButPKIndexes(t);
    EXPECT_EQ(names(), "");
    H::SQLCreateIndex(t, *t.Entity()->IndexPK());
    // The key index exists already from the line above, so this must skip it without an error.
    H::SQLCreateAllIndexesIfNotExists(t);
    Exec("CREATE INDEX X_EXTRA ON TAG (T_TEXT)");
    // X_EXTRA is in the table but not in the model, so it goes and PK_TAG stays.
    H::SQLDropAllIndexesIfNotInMeta(t);
    EXPECT_EQ(names(), "PK_TAG");
    H::SQLDropAllButPKIndexes(t);
    EXPECT_EQ(names(), "PK_TAG");
    H::SQLDropAllIndexes(t);
    EXPECT_EQ(names(), "");
}

TEST_P(DBRoutines, NextKeyValueAndHighestKey)
{
    TChildObj c;
    A(c, "C_PID")->SetAsInteger(1);
    H::DBSetNextPKValue(c);
    // The highest number under parent 1 is 7, so the next is 8. Parent 5 has no children, and
    // counting starts at 1 there.
    EXPECT_EQ(A(c, "C_NO")->AsInteger(), 8);
    A(c, "C_PID")->SetAsInteger(5);
    H::DBSetNextPKValue(c);
    EXPECT_EQ(A(c, "C_NO")->AsInteger(), 1);
    // The last key part is counted within the leading ones, so without a value for C_PID there is
    // nothing to count in.
    c.ClearAllAttrValues();
    EXPECT_EQ(MessageOf([&] { H::DBSetNextPKValue(c); }),
              "No valid PK Index found or IndexMembers not filled correctly\nObject: EntityObj\nEntity: CHILD");
    // T_ID is a text key, which cannot be counted up.
    TTagObj t;
    EXPECT_EQ(MessageOf([&] { H::DBSetNextPKValue(t); }),
              "Domain ofT_ID has to be an integer for this action!\nObject: EntityObj\nEntity: TAG");
    TParentObj p;
    EXPECT_EQ(H::DBMaxFirstPKValue(p), "2");
}

TEST_P(DBRoutines, DeletesNeedAKeyOrACondition)
{
    TChildObj c;
    // Half a key would match both children of parent 1, so the delete by key refuses it.
    // DBDeleteWhereFlds takes the same object as a plain condition and does remove both rows.
    A(c, "C_PID")->SetAsInteger(1);
    EXPECT_EQ(MessageOf([&] { H::DBDeleteWherePK(c); }),
              "DBDelete: Primary Key for Delete not complete!\ndelete to dangerous!\nObject: EntityObj\nEntity: CHILD");
    H::DBDeleteWhereFlds(c);
    EXPECT_EQ(Rows("SELECT C_TEXT FROM CHILD"), "c");
    // Deleting by condition may hit many rows, so it does not mark the object as deleted; DBDelete
    // on the parent below does.
    EXPECT_FALSE(c.Deleted());

    // An object whose only filled attribute is inactive gives no condition: refused, nothing deleted.
    TChildObj onlyInactive;
    A(onlyInactive, "C_TEXT")->SetActive(false);
    EXPECT_TRUE(MessageOf([&] { H::DBDeleteWhereFlds(onlyInactive); }).startsWith("DBDelete: Attributes for where"));
    EXPECT_EQ(Count("CHILD"), 1);

    TParentObj p;
    SetParent(p, 2, "two");
    H::DBDelete(p);
    EXPECT_TRUE(p.Deleted());
    EXPECT_EQ(Rows("SELECT P_ID FROM PARENT"), "1");
}

// Declines the standard write and delete; counts the hooks.
class TSelfWritingTag : public TTagObj, public IEntityObjDBCustomWriteKW
{
public:
    // What ADoDefault holds on return decides whether the standard statement still runs.
    void DBCustomDelete(TADxConnectionKW*, bool& ADoDefault) override { ADoDefault = FDoDefault; }
    void DBCustomWrite(TEntityObjDBWriteMode, TADxConnectionKW*, bool& ADoDefault) override { ADoDefault = FDoDefault; }
    void DoBeforeWrite(TEntityObjDBWriteMode) override { ++FHooks; }
    void DoAfterWrite(TEntityObjDBWriteMode) override { ++FHooks; }
    bool FDoDefault = false;
    int FHooks = 0;
};

TEST_P(DBRoutines, ACustomWriterDecidesAboutTheStandardWrite)
{
    TSelfWritingTag t;
    A(t, "T_ID")->SetAsString("T1");
    A(t, "T_TEXT")->SetAsString("changed");
    t.SetModified(true);
    H::DBWrite(t, M::objdbUpdate);
    // The hooks before and after run and Modified is cleared even though the standard write was
    // declined, so the row keeps its old text.
    EXPECT_EQ(t.FHooks, 2);
    EXPECT_FALSE(t.Modified());
    EXPECT_EQ(Rows("SELECT T_TEXT FROM TAG"), "tag");
    H::DBDelete(t);
    // The object counts as deleted once the custom delete has run, although the row is still in
    // the table.
    EXPECT_TRUE(t.Deleted());
    EXPECT_EQ(Count("TAG"), 1);
    // From here the custom writer lets the standard write go ahead, and the same call now changes
    // the row.
    t.FDoDefault = true;
    H::DBWrite(t, M::objdbUpdate);
    EXPECT_EQ(Rows("SELECT T_TEXT FROM TAG"), "changed");
}

TEST_P(DBRoutines, NewKeyCarriesTheChildRows)
{
    TParentObj old, moved;
    SetParent(old, 1, "one");
    SetParent(moved, 5, "");
    // Only the key is taken from moved: row 1 becomes row 5 and keeps its name and code, and the
    // rows in CHILD and PARENT_TAG that pointed at 1 follow.
    H::DBPKUpdate(old, moved);
    EXPECT_EQ(Rows("SELECT P_ID || P_NAME || P_CODE FROM PARENT ORDER BY P_ID"), "2twoK2,5oneK1");
    EXPECT_EQ(Rows("SELECT C_PID FROM CHILD ORDER BY C_PID, C_NO"), "2,5,5");
    EXPECT_EQ(Rows("SELECT PT_PID FROM PARENT_TAG"), "5");

    // Merging: the children join the target row, which keeps its own values; the old row goes.
    // A child key that already exists under the target is reported with the table and the new key.
    TParentObj target;
    SetParent(target, 2, "");
    const QString clash = MessageOf([&] { H::DBPKMerge(moved, target); });
    EXPECT_TRUE(clash.startsWith("Error update entity CHILD\r\nMaybe PK already exists: ") &&
                clash.contains("2\r\n\r\nDB Error: ") && clash.contains("UNIQUE"))
        << clash.toStdString();
    // Clears the number 1 that was in the way. Both children are still under parent 5 after the
    // failed attempt, as the result 2-1 and 2-7 shows.
    Exec("DELETE FROM CHILD WHERE C_PID=2");
    H::DBPKMerge(moved, target);
    EXPECT_EQ(Rows("SELECT P_ID || P_NAME FROM PARENT"), "2two");
    EXPECT_EQ(Rows("SELECT C_PID || '-' || C_NO FROM CHILD ORDER BY C_NO"), "2-1,2-7");

    TParentObj missing, other;
    SetParent(missing, 40, "");
    SetParent(other, 41, "");
    // An update of the key needs the old row, a merge needs the target row. Neither 40 nor 41
    // exists, so each call names the side it misses.
    EXPECT_EQ(MessageOf([&] { H::DBPKUpdate(missing, other); }),
              "DBPKUpdate: Old Object not found\nObject: EntityObj\nEntity: PARENT");
    EXPECT_EQ(MessageOf([&] { H::DBPKMerge(target, other); }),
              "DBPKMerge: To-Object not found\nObject: EntityObj\nEntity: PARENT");
}

TEST_P(DBRoutines, ListInsertWritesTheItemsInScope)
{
    TTagList tags;
    for (const char* id : {"A", "B", "C"}) {
        TEntityObjKW* t = tags.AppendEntityObj();
        A(*t, "T_ID")->SetAsString(QString::fromLatin1(id));
    }
    // An item marked as deleted is out of scope for the write, so B never reaches the table.
    tags.GetEntityObj(1)->SetDeleted(true);
    LH::DBWrite(tags, M::objdbInsert);
    EXPECT_EQ(Rows("SELECT T_ID FROM TAG ORDER BY T_ID"), "A,C,T1");
    EXPECT_FALSE(tags.GetEntityObj(0)->New());
    // Removes the rows of the list's own items and leaves T1, which the fixture inserted.
    LH::DBDelete(tags);
    EXPECT_EQ(Rows("SELECT T_ID FROM TAG"), "T1");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DBRoutines, ::testing::Values(Driver::SQLite, Driver::ODBC));

} // namespace
