/*
 * Runs the cached statement sets against a real database and compares both the SQL they build and
 * the rows that end up in the tables. The first half covers the plain set, which prepares a
 * statement from the first object it gets and reuses it for later ones. The second half covers the
 * array set, which collects rows in parameter arrays and sends them when a batch is full, on an
 * explicit flush, on clearing or when the set is destroyed. Sets can be linked as parent and
 * child, so a flush runs from parent rows down to dependent rows. Failures show up as exceptions,
 * callbacks or log messages, depending on where they happen.
 */
#include "../EntityDbFixture.h"
#include "StatementTrace.h"
#include "dac/DacSQLiteCursor.h"
#include "statements/kwDBCachedStmt.h"

#include <QtGlobal>
#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

using M = TEntityObjDBWriteMode;

// Callers dereference the result at once, so AName has to be an attribute link name that the
// object's class really has.
TAttributeLinkObjKW* A(const TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(AName));
}

// T_ID is the key, so calling this again on the same object with another AId turns it into a
// different row. Many tests reuse one object that way.
void SetTag(TTagObj& ATag, const QString& AId, const QString& AText)
{
    A(ATag, "T_ID")->SetAsString(AId);
    A(ATag, "T_TEXT")->SetAsString(AText);
}

// Compared as a whole string, so any change of wording in the set breaks the tests. It is expected
// for objdbUpdateifExist, for a single object as well as for a list.
const QString KNotSupported =
    "TDBCustomCachedStmtsKW: the requested feature is not supported by the current state of the DBCachedStmt!";

using CachedStmts = EntityDbTest;

// Walks one set through insert, insert-if-new, insert-or-update, exist and delete, with the set
// choosing the statement from the mode and from whether the key is already stored.
TEST_P(CachedStmts, WriteModesThroughPreparedStatements)
{
    // No connection is given here, so the set has to adopt the one of the first object written.
    TCachedStmtsForEntObjKW set(nullptr);
    TTagObj t;
    SetTag(t, "A", "a");
    set.DBWriteDirect(t, M::objdbInsert);
    EXPECT_EQ(set.Connection(), &FCon) << "the object's connection is taken";
    EXPECT_EQ(set.InsertStmt()->StmtQuery().SQL(),
              QStringList({"INSERT INTO TAG(", " T_ID,T_TEXT", ") VALUES (", "  :PDL_T_ID, :PDL_T_TEXT", ")"}));
    SetTag(t, "B", "b");
    set.DBWriteDirect(t, M::objdbInsertIfNew);
    // The second call finds B already stored and must do nothing; a plain insert would fail on the
    // duplicate key.
    set.DBWriteDirect(t, M::objdbInsertIfNew);
    SetTag(t, "A", "a2");
    // A exists, so this takes the update path and changes its text to a2. The same mode with C
    // below finds no row and inserts instead.
    set.DBWriteDirect(t, M::objdbInsertOrUpdate);
    TCachedStmtForEntObjKW* exist = set.ExistStmt();
    SetTag(t, "C", "c");
    set.DBWriteDirect(t, M::objdbInsertOrUpdate);
    EXPECT_EQ(set.ExistStmt(), exist) << "prepared once for all rows";
    // The key column is left out of SET and appears only in WHERE, under the PK_ prefix instead of
    // PDL_, which keeps key parameters apart from value parameters.
    EXPECT_EQ(set.UpdateStmt()->StmtQuery().SQL(),
              QStringList({"UPDATE TAG", "SET  T_TEXT=:PDL_T_TEXT", "WHERE T_ID=:PK_T_ID"}));
    EXPECT_EQ(Rows("SELECT T_ID || T_TEXT FROM TAG ORDER BY T_ID"), "Aa2,Bb,Cc");
    EXPECT_TRUE(set.DBExistDirect(t));
    set.DBDeleteDirect(t);
    // Deleting a single object also marks that object as deleted; deleting through a list does not
    // mark the items.
    EXPECT_TRUE(t.Deleted());
    EXPECT_FALSE(set.DBExistDirect(t));
    EXPECT_EQ(MessageOf([&] { set.DBWriteDirect(t, M::objdbUpdateifExist); }), KNotSupported);
    // Insert, exist, update and delete make four. The insert modes share one insert statement, and
    // the refused mode has added none.
    EXPECT_EQ(set.StmtsCount(), 4);
}

// A set is bound to one class, one connection and one column list from its first write until
// ClearCachedStmts releases it.
TEST_P(CachedStmts, ClassConnectionAndColumnsAreFixedByTheFirstObject)
{
    TCachedStmtsForEntObjKW set(&FCon);
    TTagObj t;
    SetTag(t, "A", "a");
    // With T_TEXT inactive on the preparing object, the INSERT gets T_ID as its only column. The
    // text b of the later object therefore has nowhere to go, and its row reads B- as well.
    A(t, "T_TEXT")->SetActive(false);
    set.DBWriteDirect(t, M::objdbInsert);
    TTagObj later;
    SetTag(later, "B", "b");
    set.DBWriteDirect(later, M::objdbInsert);
    EXPECT_EQ(Rows("SELECT T_ID || COALESCE(T_TEXT, '-') FROM TAG ORDER BY T_ID"), "A-,B-")
        << "the columns come from the first object";

    TParentObj p;
    EXPECT_EQ(MessageOf([&] { set.DBWriteDirect(p, M::objdbInsert); }),
              "TCachedStmtsForEntObjKW: EntityObj Class cannot be changed during the process!");
    TADxConnectionKW other(QStringLiteral("dbOther"));
    // Setting the connection the set already has is accepted even with prepared statements; only a
    // different one is refused.
    EXPECT_NO_THROW(set.SetConnection(&FCon));
    EXPECT_EQ(MessageOf([&] { set.SetConnection(&other); }),
              "TCachedStmtsForEntObjKW.SetConnection: only allowed if no Statment prepared!");
    // Drops the prepared statements and with them the class binding, so the same set can now take
    // a TParentObj.
    set.ClearCachedStmts();
    SetParent(p, 3, "three");
    set.DBWriteDirect(p, M::objdbInsert);
    EXPECT_EQ(Count("PARENT"), 1);

    TChildObj c;
    SetChild(c, 1, 1, "x");
    set.ClearCachedStmts();
    // PARENT holds only key 3 at this point, yet child 1.1 is stored. The tables do not stop
    // orphans, so the tests further down that expect none depend on the sets.
    set.DBWriteDirect(c, M::objdbInsert);
    // The raised text has three parts: the method that failed, the database's own message, and the
    // key values of the object. Only the middle part varies by driver, so just its word UNIQUE is
    // checked.
    const QString dup = MessageOf([&] { set.DBWriteDirect(c, M::objdbInsert); });
    EXPECT_TRUE(dup.startsWith("TCachedStmtForEntObjKW.InsertExecute / ") && dup.contains("UNIQUE") &&
                dup.endsWith(" / EntityObj with Primary-Key: C_PID: 1, C_NO: 1"))
        << dup.toStdString();
}

TEST_P(CachedStmts, ALaterObjectsInactiveAttributeStillSuppliesItsValue)
{
    // The columns come from the first object; a later object whose attribute is inactive still holds
    // the value for that column, with plain and with array statements, key attributes included.
    const std::function<std::unique_ptr<TCachedStmtsForEntObjKW>()> sets[] = {
        [&] { return std::make_unique<TCachedStmtsForEntObjKW>(&FCon); },
        [&] { return std::make_unique<TDBArrayStmtsForEntObjKW>(&FCon, 0, 0); }};
    for (const auto& makeSet : sets) {
        Exec("DELETE FROM TAG");
        auto set = makeSet();
        TTagObj first, later;
        SetTag(first, "A", "a");
        set->DBWriteDirect(first, M::objdbInsert);
        // Prepares the UPDATE while both attributes are active, so T_TEXT is in SET and T_ID in
        // WHERE for the later object too.
        set->DBWriteDirect(first, M::objdbUpdate);
        SetTag(later, "B", "b");
        A(later, "T_TEXT")->SetActive(false);
        EXPECT_EQ(MessageOf([&] { set->DBWriteDirect(later, M::objdbInsert); }).toStdString(), "<no exception>");
        EXPECT_FALSE(A(later, "T_TEXT")->Active()) << "the object is left as it was";
        A(later, "T_TEXT")->SetActive(true);
        SetTag(later, "B", "b2");
        // Now the key is inactive as well. If its value were not bound, the WHERE would miss row B
        // and the text would stay b instead of b2.
        A(later, "T_ID")->SetActive(false);
        A(later, "T_TEXT")->SetActive(false);
        EXPECT_EQ(MessageOf([&] { set->DBWriteDirect(later, M::objdbUpdate); }).toStdString(), "<no exception>");
        EXPECT_EQ(Rows("SELECT T_ID || T_TEXT FROM TAG ORDER BY T_ID").toStdString(), "Aa,Bb2");
    }
}

// Name callbacks change the table and column names in the SQL, while parameter names keep coming
// from the untransformed attribute names.
TEST_P(CachedStmts, RenamedTableKeepsParameterNamesAndListsWriteTheirScope)
{
    Exec("CREATE TABLE X_TAG (X_ID CHAR(4), T_TEXT VARCHAR(10))");
    TCachedStmtsForEntObjKW set(&FCon);
    set.OnGetTransformedNameForEntity = [](const TEntityKW*, QString& AName) { AName = "X_" + AName; };
    // Called per attribute link with the name to be changed in place; names left alone, such as
    // T_TEXT, are used as they are.
    set.OnGetTransformedNameForAttributeLink = [](const TAttributeLinkKW* ALink, QString& AName) {
        if (AName == "T_ID")
            AName = "X_ID";
        (void)ALink;
    };
    TTagList tags;
    for (const char* id : {"A", "B", "C"})
        SetTag(static_cast<TTagObj&>(*tags.AppendEntityObj()), QString::fromLatin1(id), "t");
    // An item marked as deleted is passed over when the list is inserted, so only A and C reach
    // the table.
    tags.GetEntityObj(1)->SetDeleted(true);
    set.DBWriteDirect(tags, M::objdbInsert);
    EXPECT_EQ(Rows("SELECT X_ID FROM X_TAG ORDER BY X_ID"), "A,C");
    EXPECT_TRUE(set.InsertStmt()->StmtQuery().SQL().join(' ').contains(":PDL_T_ID"));
    set.DBDeleteDirect(tags);
    EXPECT_EQ(Count("X_TAG"), 0);
    EXPECT_FALSE(tags.GetEntityObj(0)->Deleted()) << "the list's items are not marked";
    EXPECT_EQ(MessageOf([&] { set.DBWriteDirect(tags, M::objdbUpdateifExist); }), KNotSupported);
}

// ---------------------------------------------------------------------------------------------------------
// Array statements

using ArrayStmts = EntityDbTest;

// One pair of batch limits with the sizes expected from it. A quarter of the range is added to the
// minimum at the start: 4..104 gives 4 + 25 = 29. A successful batch then adds 11 percent of the
// range, giving 40. In the same way 500..10000 starts at 2875 and grows by 1045 to 3920.
struct SizeCase
{
    // A maximum below the minimum counts as the minimum, so 10 and 5 give a fixed 10. A minimum of
    // 0 turns batching off, with size 1 whatever the maximum is.
    int Min, Max;
    int First;  // the batch size after preparing
    int Second; // after one successful batch
};

// googletest finds this overload by argument lookup and uses it for the trace text; without it the
// struct would be printed as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Min << ".." << c.Max; }

// Writes exactly one batch for each pair of limits and watches the table just before and just
// after the arrays fill up.
TEST_P(ArrayStmts, BatchSizesAdaptToSuccess)
{
    for (const SizeCase& c : {SizeCase{500, 500, 500, 500}, SizeCase{500, 10000, 2875, 3920},
                              SizeCase{10, 5, 10, 10}, SizeCase{4, 104, 29, 40}, SizeCase{0, 50, 1, 1}}) {
        SCOPED_TRACE(::testing::PrintToString(c));
        Exec("DELETE FROM TAG");
        TDBArrayStmtsForEntObjKW set(&FCon, c.Min, c.Max);
        TTagObj t;
        for (int i = 0; i < c.First; ++i) {
            SetTag(t, QString::number(i), "t");
            set.DBWriteDirect(t, M::objdbInsert);
            if (i == 0) {
                EXPECT_EQ(set.InsertStmt()->ParamArraySizeActive(), c.First);
            }
            // This is the last row but one. With a batch size of 1 the condition is never met,
            // since the first row already fills the arrays.
            if (i == c.First - 2) {
                EXPECT_EQ(Count("TAG"), 0) << "nothing is sent before the arrays are full";
            }
        }
        EXPECT_EQ(Count("TAG"), c.First) << "the full arrays are sent at once";
        EXPECT_EQ(set.InsertStmt()->ParamArraySizeActive(), c.Second);
        EXPECT_FALSE(set.ParamArrayExecutesPending());
    }
}

// Values are copied into the arrays at the time of the write, so an object can be changed and
// written again while its earlier row is still waiting.
TEST_P(ArrayStmts, FlushSendsPendingRowsAndEachWriteTakesItsOwnObjectsValues)
{
    TDBArrayStmtsForEntObjKW set(&FCon, 500, 500);
    TTagObj tmpl, other;
    SetTag(tmpl, "A", "a");
    set.DBWriteDirect(tmpl, M::objdbInsert);
    SetTag(other, "B", "b");
    set.DBWriteDirect(other, M::objdbInsert);
    SetTag(tmpl, "C", "c");
    set.DBWriteDirect(tmpl, M::objdbInsert);
    // The index is zero-based and names the last filled cell, so three waiting rows give 2. An
    // empty array gives -1.
    EXPECT_EQ(set.InsertStmt()->ParamArrayIndexActive(), 2);
    EXPECT_EQ(Count("TAG"), 0);
    set.ParamArrayApplyPendingExecutes();
    EXPECT_EQ(Rows("SELECT T_ID || T_TEXT FROM TAG ORDER BY T_ID"), "Aa,Bb,Cc")
        << "a row takes the values of the object passed, not of the preparing one";

    TParentObj p;
    EXPECT_EQ(MessageOf([&] { set.InsertStmt()->EntityObjToParams(p, 0); }),
              "TCachedStmtsForEntObjKW: EntityObj Class cannot be changed during the process!");

    SetTag(other, "B", "b2");
    set.DBWriteDirect(other, M::objdbUpdate);
    // The update of B and the delete of C wait in two different statements, and one flush sends
    // both. The object is marked as deleted when the row is queued, before the database has seen
    // it.
    set.DBDeleteDirect(tmpl);
    EXPECT_TRUE(tmpl.Deleted());
    set.ParamArrayApplyPendingExecutes();
    EXPECT_EQ(Rows("SELECT T_ID || T_TEXT FROM TAG ORDER BY T_ID"), "Aa,Bb2");
    const QString exist = "TDBArrayStmtsForEntObjKW.ExistPrepare: not implemented yet!";
    // Insert-or-update needs the exist statement to pick its path, so it fails with the same
    // message as a direct exist query.
    EXPECT_EQ(MessageOf([&] { set.DBWriteDirect(other, M::objdbInsertOrUpdate); }), exist);
    EXPECT_EQ(MessageOf([&] { set.DBExistDirect(other); }), exist);
}

// Collects the log's warnings while it lives.
class WarningCatcher
{
public:
    // Installs the handler for the lifetime of the object. A catcher has to be created before the
    // set under test, so that it is still in place when the set's destructor logs.
    WarningCatcher() { FPrevious = qInstallMessageHandler(&Handler); }
    ~WarningCatcher() { qInstallMessageHandler(FPrevious); }
    // Static because Qt accepts only a plain function as handler, which has no object to store
    // into. The list outlives each catcher, so tests clear it before they start.
    static inline QStringList Caught;

private:
    // Only the set's own reports: drivers log their failing statements too.
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& AMsg)
    {
        // Keeps any message with this prefix, whatever its type. Others are dropped and not passed
        // on to the previous handler.
        if (AMsg.startsWith(QStringLiteral("TDBArrayStmtsForEntObjKW")))
            Caught << AMsg;
    }
    QtMessageHandler FPrevious;
};

// Three ways for waiting rows to leave a set: the destructor writes them, clearing writes them and
// raises on failure, and a destructor whose write fails logs the error instead of throwing.
TEST_P(ArrayStmts, PendingRowsAreWrittenWhenTheSetGoesAndFailuresThereAreReported)
{
    {
        TDBArrayStmtsForEntObjKW set(&FCon, 500, 500);
        TTagObj t;
        SetTag(t, "A", "a");
        set.DBWriteDirect(t, M::objdbInsert);
    }
    EXPECT_EQ(Rows("SELECT T_ID FROM TAG"), "A");
    {
        TDBArrayStmtsForEntObjKW set(&FCon, 500, 500);
        TTagObj t;
        SetTag(t, "B", "b");
        set.DBWriteDirect(t, M::objdbInsert);
        set.ClearCachedStmts();
        EXPECT_EQ(Rows("SELECT T_ID FROM TAG ORDER BY T_ID"), "A,B") << "clearing writes what is pending";
        set.DBWriteDirect(t, M::objdbInsert);
        EXPECT_TRUE(MessageOf([&] { set.ClearCachedStmts(); }).contains("UNIQUE")) << "and raises its failure";
        // The failed row is gone from the arrays after the exception, so the destructor has
        // nothing left to send a second time.
        EXPECT_FALSE(set.ParamArrayExecutesPending());
    }

    WarningCatcher::Caught.clear();
    WarningCatcher catcher;
    {
        TDBArrayStmtsForEntObjKW set(&FCon, 500, 500);
        TTagObj t;
        SetTag(t, "A", "again");
        set.DBWriteDirect(t, M::objdbInsert);
    }
    // An ASSERT, because the checks below index the list and must not run when it is empty.
    ASSERT_EQ(WarningCatcher::Caught.size(), 1);
    EXPECT_TRUE(WarningCatcher::Caught[0].startsWith(
        "TDBArrayStmtsForEntObjKW: pending rows could not be written while destroying: "));
    EXPECT_TRUE(WarningCatcher::Caught[0].contains("UNIQUE"));
}

// Three linked sets with different batch sizes: only the middle one can fill up here, and its
// flush must pull the other two along in the right order.
TEST_P(ArrayStmts, ParentRowsGoBeforeChildRows)
{
    Exec("DELETE FROM PARENT");
    TDBArrayStmtsForEntObjKW parents(&FCon, 100, 100), children(&FCon, 2, 2), grandChildren(&FCon, 100, 100);
    children.SetParentCachedStmts(&parents);
    grandChildren.SetParentCachedStmts(&children);
    EXPECT_EQ(parents.ChildCachedStmtsCount(), 1);
    TParentObj p;
    SetParent(p, 1, "one");
    parents.DBWriteDirect(p, M::objdbInsert);
    TParentTagObj pt;
    A(pt, "PT_PID")->SetAsInteger(1);
    A(pt, "PT_TID")->SetAsString("T");
    // Written before its parent rows are even sent. It has to wait in its own array until the sets
    // above have been flushed.
    grandChildren.DBWriteDirect(pt, M::objdbInsert);
    TChildObj c;
    SetChild(c, 1, 1, "a");
    children.DBWriteDirect(c, M::objdbInsert);
    EXPECT_EQ(Count("PARENT") + Count("CHILD") + Count("PARENT_TAG"), 0);
    // The second row fills the children's batch of two. That sends the parent row first, then both
    // child rows, then the waiting PARENT_TAG row, although the outer two sets hold just one of
    // 100 rows.
    SetChild(c, 1, 2, "b");
    children.DBWriteDirect(c, M::objdbInsert);
    EXPECT_EQ(Count("PARENT"), 1) << "the parent's pending rows first";
    EXPECT_EQ(Count("CHILD"), 2);
    EXPECT_EQ(Count("PARENT_TAG"), 1) << "then the children's";
    // Passing null unlinks the set from its parent, which then no longer counts it.
    children.SetParentCachedStmts(nullptr);
    EXPECT_EQ(parents.ChildCachedStmtsCount(), 0);
}

// A parent batch that fails takes the child rows waiting on it with it, reported; the child set stays usable.
TEST_P(ArrayStmts, AFailedParentBatchWritesNoOrphansAndLeavesTheChildUsable)
{
    Exec("DELETE FROM PARENT");
    Exec("INSERT INTO PARENT (P_ID) VALUES (1)");
    WarningCatcher::Caught.clear();
    WarningCatcher catcher;
    TDBArrayStmtsForEntObjKW parents(&FCon, 100, 100), children(&FCon, 2, 2);
    children.SetParentCachedStmts(&parents);
    TParentObj p;
    TChildObj c;
    SetParent(p, 1, "dup");
    parents.DBWriteDirect(p, M::objdbInsert);
    SetChild(c, 1, 1, "a");
    children.DBWriteDirect(c, M::objdbInsert);
    SetChild(c, 1, 2, "b");
    // The error belongs to the parent batch, but it surfaces from the child's write, because
    // filling the child arrays is what triggered the parent flush.
    EXPECT_TRUE(MessageOf([&] { children.DBWriteDirect(c, M::objdbInsert); }).contains("UNIQUE"));
    EXPECT_EQ(children.InsertStmt()->ParamArrayIndexActive(), -1);
    EXPECT_EQ(WarningCatcher::Caught,
              QStringList{"TDBArrayStmtsForEntObjKW: 2 pending rows were not written: a batch of their parent rows "
                          "failed"});

    // After the failure both sets go on without being cleared: parent 2 is sent ahead of the two
    // new child rows, and nothing of the dropped batch comes back.
    SetParent(p, 2, "two");
    parents.DBWriteDirect(p, M::objdbInsert);
    for (int no : {1, 2}) {
        SetChild(c, 2, no, "c");
        children.DBWriteDirect(c, M::objdbInsert);
    }
    EXPECT_EQ(Rows("SELECT P_ID FROM PARENT ORDER BY P_ID"), "1,2");
    EXPECT_EQ(Rows("SELECT C_PID || '.' || C_NO FROM CHILD ORDER BY C_NO"), "2.1,2.2");
}

// A parent row the database refuses (a trigger here) takes the rows of the sets below that refer to it with it, at
// every level (a note of a child left out; a link to the parent two sets up), also those that come after its batch,
// counted. The refused row is reported once, when its set ends, with the number of rows left out with it and the
// first of them named by their keys; the table is asked for a left-out row's key only where a row below refers to
// it. A refused row whose key the table holds all the same keeps its children (and is not reported), and a row of
// the refused key written later is their parent again.
TEST_P(ArrayStmts, ARefusedParentRowTakesTheRowsThatReferToItWithIt)
{
    Exec("DELETE FROM PARENT");
    Exec("INSERT INTO PARENT (P_ID, P_NAME) VALUES (3, 'old')");
    Exec("CREATE TRIGGER REFUSE_TWO BEFORE INSERT ON PARENT WHEN NEW.P_ID = 2 BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END");
    // Brings both drivers to one wording: a key clash becomes dup, and other texts are cut right
    // after the word refused, which is seven characters long.
    const auto plain = [](const QString& AMsg) {
        // The ODBC driver puts its name before the database's message and a code after it.
        const QString msg = QString(AMsg).remove("[SQLite]");
        return msg.contains("UNIQUE") ? QStringLiteral("dup") : msg.left(msg.indexOf("refused") + 7);
    };
    const auto name = [](const TDBArrayStmtRowNameKW& ARow) {
        return ARow.Class->Create()->Entity()->Name() + " " + ARow.Key;
    };
    // Declared outside the block because the report callback still fires while the sets are being
    // destroyed at its end.
    QStringList refused, reports, statements;
    {
        const TStatementTrace trace(DacSQLiteCursor::Handle(FCon.Dac()), statements);
        TDBArrayStmtsForEntObjKW parents(&FCon, 100, 100), children(&FCon, 100, 100), notes(&FCon, 100, 100),
            links(&FCon, 100, 100);
        children.SetParentCachedStmts(&parents);
        notes.SetParentCachedStmts(&children);
        // Links hang below children in the set order, yet their rows refer to PARENT, so a refusal
        // has to be carried down two levels.
        links.SetParentCachedStmts(&children);
        // Rebuilds the rejected row from the parameter arrays to read its key, then skips it so
        // that the rest of the batch goes on.
        parents.OnParamArrayExecuteError = [&](TDBArrayStmtForEntObjKW& AStmt, int AOffset, const QString& AMsg, int,
                                               TADErrorAction& AAction) {
            refused << A(*AStmt.CreateEntityObjFromParams(AOffset), "P_ID")->AsVariant().toString() + ": " +
                           plain(AMsg);
            AAction = TADErrorAction::eaSkip;
        };
        parents.OnParamArraySkipDependentRows = [&](const TDBArrayStmtRowsSkippedKW& ARows) {
            QStringList first;
            for (const TDBArrayStmtRowNameKW& r : ARows.First)
                first << name(r);
            reports << name(ARows.Row) + " of " + ARows.Table + ": " + plain(ARows.Reason) + ": " +
                           QString::number(ARows.Count) + ": " + first.join(", ");
        };
        TParentObj p;
        // Row 1 is stored, row 2 is stopped by the trigger, and row 3 clashes with the row already
        // there. Both 2 and 3 count as refused, but only 2 leaves its children without a parent.
        for (int id : {1, 2, 3}) {
            SetParent(p, id, "p");
            parents.DBWriteDirect(p, M::objdbInsert);
        }
        TChildObj c;
        for (const auto& [pid, no] : {std::pair{1, 1}, {2, 1}, {2, 2}, {3, 1}}) {
            SetChild(c, pid, no, "c");
            children.DBWriteDirect(c, M::objdbInsert);
        }
        TChildNoteObj n;
        // Note 10 refers to child 1.1 and is kept. Note 11 refers to child 2.1, which is itself
        // left out, so the loss passes on one level further.
        for (const auto& [id, pid] : {std::pair{10, 1}, {11, 2}}) {
            A(n, "N_ID")->SetAsInteger(id);
            A(n, "N_PID")->SetAsInteger(pid);
            A(n, "N_NO")->SetAsInteger(1);
            notes.DBWriteDirect(n, M::objdbInsert);
        }
        TParentTagObj pt;
        for (int pid : {1, 2}) {
            A(pt, "PT_PID")->SetAsInteger(pid);
            A(pt, "PT_TID")->SetAsString("T");
            links.DBWriteDirect(pt, M::objdbInsert);
        }
        parents.ParamArrayApplyPendingExecutes();
        // Comes after the parent batch has been sent and still has to be left out, so the set must
        // remember refused keys beyond the batch they occurred in.
        SetChild(c, 2, 3, "late");
        children.DBWriteDirect(c, M::objdbInsert);
        children.ParamArrayApplyPendingExecutes();

        EXPECT_EQ(Rows("SELECT P_ID || P_NAME FROM PARENT ORDER BY P_ID"), "1p,3old");
        EXPECT_EQ(Rows("SELECT C_PID || '.' || C_NO FROM CHILD ORDER BY C_PID, C_NO"), "1.1,3.1");
        EXPECT_EQ(Rows("SELECT N_ID FROM CHILD_NOTE"), "10");
        EXPECT_EQ(Rows("SELECT PT_PID FROM PARENT_TAG"), "1");
        EXPECT_EQ(refused, (QStringList{"2: refused", "3: dup"}));
        EXPECT_EQ(parents.ParamArrayRowsRefused(), 2);
        // Children 2.1, 2.2 and the late 2.3. With note 11 and the link to parent 2 that makes the
        // five rows in the report.
        EXPECT_EQ(children.ParamArrayDependentRowsSkipped(), 3);
        EXPECT_EQ(notes.ParamArrayDependentRowsSkipped() + links.ParamArrayDependentRowsSkipped(), 2);
        EXPECT_TRUE(reports.isEmpty()) << "reported when the set ends, with every row left out";

        // With the trigger gone, key 2 can be stored. From then on it is a valid parent again, and
        // child 2.4 is written while the earlier ones stay left out.
        Exec("DROP TRIGGER REFUSE_TWO");
        SetParent(p, 2, "again");
        parents.DBWriteDirect(p, M::objdbInsert);
        SetChild(c, 2, 4, "c");
        children.DBWriteDirect(c, M::objdbInsert);
        parents.ParamArrayApplyPendingExecutes();
        EXPECT_EQ(Rows("SELECT C_PID || '.' || C_NO FROM CHILD ORDER BY C_PID, C_NO"), "1.1,2.4,3.1");
    }
    // The count covers all five rows but only the first three are named. Parent 3 gets no report,
    // because its key is in the table and no child was lost.
    EXPECT_EQ(reports, QStringList{"PARENT P_ID = 2; of PARENT: refused: 5: CHILD C_PID = 2;C_NO = 1;, CHILD C_PID = "
                                   "2;C_NO = 2;, CHILD_NOTE N_ID = 11;"});
    // Parents 2 and 3 once each (children refer to both); of the children left out only 2.1, which a note refers to.
    if (GetParam() == Driver::SQLite) {
        EXPECT_EQ(statements.filter("SELECT COUNT(*) FROM PARENT WHERE").size(), 2) << statements.join('\n').toStdString();
        EXPECT_EQ(statements.filter("SELECT COUNT(*) FROM CHILD WHERE").size(), 1);
    }
}

// Expected table contents and number of log messages for sets that end normally and for sets that
// end while an exception is unwinding.
struct SetEndCase
{
    bool Stopped; // the sets end while an error (or a user's stop) unwinds
    const char* Parents;
    const char* Children;
    int Warnings;
};

void PrintTo(const SetEndCase& c, std::ostream* os) { *os << (c.Stopped ? "stopped" : "orderly"); }

// A set destroyed in the normal course writes its waiting rows, while one destroyed by an
// exception discards them and logs how many there were.
TEST_P(ArrayStmts, PendingRowsOfSetsEndedByAnErrorAreReportedNotWritten)
{
    for (const SetEndCase& c : {SetEndCase{false, "5", "5.1", 0}, SetEndCase{true, "", "", 1}}) {
        SCOPED_TRACE(::testing::PrintToString(c));
        Exec("DELETE FROM PARENT");
        Exec("DELETE FROM CHILD");
        WarningCatcher::Caught.clear();
        WarningCatcher catcher;
        const QString msg = MessageOf([&] {
            // The parent set ends first: the rows of its children still follow its own.
            TDBArrayStmtsForEntObjKW children(&FCon, 100, 100);
            TDBArrayStmtsForEntObjKW parents(&FCon, 100, 100);
            children.SetParentCachedStmts(&parents);
            TParentObj p;
            TChildObj ch;
            SetParent(p, 5, "five");
            parents.DBWriteDirect(p, M::objdbInsert);
            SetChild(ch, 5, 1, "a");
            children.DBWriteDirect(ch, M::objdbInsert);
            if (c.Stopped)
                throw std::runtime_error("stopped");
        });
        EXPECT_EQ(msg == "stopped", c.Stopped);
        EXPECT_EQ(Rows("SELECT P_ID FROM PARENT"), c.Parents);
        EXPECT_EQ(Rows("SELECT C_PID || '.' || C_NO FROM CHILD"), c.Children);
        // One message covers both linked sets: one parent row and one child row make the two it
        // mentions.
        ASSERT_EQ(WarningCatcher::Caught.size(), c.Warnings);
        if (c.Warnings) {
            EXPECT_EQ(WarningCatcher::Caught[0], "TDBArrayStmtsForEntObjKW: 2 pending rows were not written: the "
                                                 "set was destroyed by an error");
        }
    }
}

// What the error callback answers for a rejected row, under which transaction conditions, and what
// must then be stored. The batch is always A, D, B, C, with D already in the table.
struct RowErrorCase
{
    TADErrorAction Action;
    bool OuterTransaction;
    const char* Stored;  // the tags after the batch ("" with the batch rolled back)
    bool Raises;
    bool Savepoint = false; // each batch behind a savepoint of its own
};

void PrintTo(const RowErrorCase& c, std::ostream* os)
{
    *os << int(c.Action) << (c.OuterTransaction ? " in outer transaction" : "")
        << (c.Savepoint ? " with savepoints" : "");
}

// Skipping keeps the other three rows, and a retry stores the repaired row too. Failing undoes the
// batch if the set runs its own transaction or uses a savepoint. Inside an outer transaction
// without a savepoint, row A, sent before the clash, stays, while B and C are not written.
TEST_P(ArrayStmts, RejectedRowsAreSkippedRepairedOrFailTheBatch)
{
    for (const RowErrorCase& c : {RowErrorCase{TADErrorAction::eaSkip, false, "A,B,C,D", false},
                                  RowErrorCase{TADErrorAction::eaRetry, false, "A,B,C,D,R", false},
                                  RowErrorCase{TADErrorAction::eaFail, false, "D", true},
                                  RowErrorCase{TADErrorAction::eaFail, true, "A,D,E", true},
                                  RowErrorCase{TADErrorAction::eaFail, true, "D,E", true, true},
                                  RowErrorCase{TADErrorAction::eaSkip, true, "A,B,C,D,E", false, true}}) {
        SCOPED_TRACE(::testing::PrintToString(c));
        Exec("DELETE FROM TAG");
        Exec("INSERT INTO TAG VALUES ('D', 'old')");
        if (c.OuterTransaction) {
            FCon.BeginTrans();
            TTagObj earlier;
            SetTag(earlier, "E", "n");
            // Written straight away through a plain set inside the outer transaction. E must
            // survive in every such case, which shows that a failed batch undoes at most its own
            // rows.
            TCachedStmtsForEntObjKW(&FCon).DBWriteDirect(earlier, M::objdbInsert);
        }
        // Sizes 4..5 give batches of four rows and keep the batch history.
        TDBArrayStmtsForEntObjKW set(&FCon, 4, 5);
        set.SetParamArrayExecuteUseSavepoint(c.Savepoint);
        QStringList seen;
        set.OnParamArrayExecuteError = [&](TDBArrayStmtForEntObjKW& AStmt, int AOffset, const QString& AMsg, int,
                                           TADErrorAction& AAction) {
            // A separate object filled from the arrays. Changing it has no effect on the batch
            // until EntityObjToParams copies it back to the same offset, as the retry case does.
            std::unique_ptr<TEntityObjKW> row = AStmt.CreateEntityObjFromParams(AOffset);
            seen << A(*row, "T_ID")->AsString() + ": " + (AMsg.contains("UNIQUE") ? "dup" : AMsg);
            AAction = c.Action;
            if (c.Action == TADErrorAction::eaRetry) {
                A(*row, "T_ID")->SetAsString("R");
                AStmt.EntityObjToParams(*row, AOffset);
            }
        };
        TTagObj t;
        const char* ids[] = {"A", "D", "B", "C"};
        QString msg = "<no exception>";
        for (const char* id : ids) {
            SetTag(t, QString::fromLatin1(id), "n");
            // Only the fourth write sends the batch, so the message kept from the last pass is the
            // one that matters.
            msg = MessageOf([&] { set.DBWriteDirect(t, M::objdbInsert); });
        }
        EXPECT_EQ(seen, QStringList{"D: dup"});
        EXPECT_EQ(msg != "<no exception>", c.Raises) << msg.toStdString();
        EXPECT_EQ(FCon.InTransaction(), c.OuterTransaction) << "an outer transaction is left open";
        // Commits what the failed or completed batch has left, so the stored rows are compared
        // after the caller's transaction has ended.
        if (c.OuterTransaction)
            FCon.CommitTrans();
        EXPECT_EQ(Rows("SELECT T_ID FROM TAG ORDER BY T_ID"), c.Stored);
        EXPECT_FALSE(set.InsertStmt()->ParamArrayExecutesPending());
        if (!c.Raises) {
            // Index 1 is the position of D in the batch. It stays marked as failed even when the
            // retry has stored the row under the key R.
            EXPECT_FALSE(set.InsertStmt()->ExecuteSuccessArray()[1]) << "the rejected row counts as a failure";
        }
    }
}

// Every kind of value, and nulls in cells that held values in an earlier batch (and the other way
// round), reach the table through the arrays exactly as a single prepared statement writes them.
TEST_P(ArrayStmts, EveryValueKindIsWrittenAsTheSingleStatementWritesIt)
{
    // Takes the base class, so the same five rows can go through either kind of set. Rows 1, 3 and
    // 5 carry values; rows 2 and 4 are null apart from the key.
    const auto writeAll = [&](TCachedStmtsForEntObjKW& ASet) {
        TParentObj p;
        for (int i = 0; i < 5; ++i) {
            SetParent(p, i + 1, QStringLiteral("N%1").arg(i));
            const bool nulls = i % 2 == 1;
            // The object is reused for all rows, so everything is reset to null first; otherwise a
            // null row would still carry the values of the one before.
            for (const char* name : {"P_NAME", "P_CODE", "P_FLAG", "P_AMOUNT", "P_BIG", "P_DATE", "P_TIME",
                                     "P_STAMP", "P_NOTE", "P_DATA", "P_KIND"})
                A(p, name)->SetIsNull(true);
            if (!nulls) {
                A(p, "P_NAME")->SetAsString(QStringLiteral("N%1").arg(i));
                A(p, "P_CODE")->SetAsString(QStringLiteral("C%1").arg(i));
                A(p, "P_FLAG")->SetAsBoolean(i % 4 == 0);
                A(p, "P_AMOUNT")->SetAsFloat(i * 1.5 - 0.25);
                // Larger than 32 bits can hold, so a cell of the wrong width would change the
                // number.
                A(p, "P_BIG")->SetAsInt64(9000000000LL + i);
                // A whole number for the date, a fraction below one for the time and both parts
                // for the stamp, so a lost part shows in the comparison.
                A(p, "P_DATE")->SetAsDateTime(45000 + i);
                A(p, "P_TIME")->SetAsDateTime(0.25 + i / 100.0);
                A(p, "P_STAMP")->SetAsDateTime(45000.5 + i);
                A(p, "P_NOTE")->SetAsString(QStringLiteral("note %1").arg(i));
                A(p, "P_DATA")->AsBlobObj()->SetBytes(QByteArray("xy") + char('0' + i));
                A(p, "P_KIND")->SetAsString(QStringLiteral("A"));
            }
            ASet.DBWriteDirect(p, M::objdbInsert);
        }
    };
    // SQLite's quote() keeps text, number, blob and NULL distinguishable. It also keeps a null
    // column from turning the whole concatenated row into NULL.
    const QString dump = "SELECT P_ID || '|' || quote(P_NAME) || '|' || quote(P_CODE) || '|' || quote(P_FLAG) || '|' || "
                         "quote(P_AMOUNT) || '|' || quote(P_BIG) || '|' || quote(P_DATE) || '|' || quote(P_TIME) || "
                         "'|' || quote(P_STAMP) || '|' || quote(P_NOTE) || '|' || quote(P_DATA) || '|' || "
                         "quote(P_KIND) FROM PARENT ORDER BY P_ID";
    {
        TCachedStmtsForEntObjKW single(&FCon);
        writeAll(single);
    }
    const QString expected = Rows(dump);
    ASSERT_EQ(Count("PARENT"), 5);
    Exec("DELETE FROM PARENT");
    {
        // Batches of three: rows 4 and 5 reuse the cells of rows 1 and 2, value after null and back.
        TDBArrayStmtsForEntObjKW set(&FCon, 3, 3);
        writeAll(set);
        // Rows 4 and 5 fill only two of three cells and would otherwise still be waiting when the
        // set ends.
        set.ParamArrayApplyPendingExecutes();
    }
    EXPECT_EQ(Rows(dump), expected);
    // Checks a known value as well, since two dumps that are wrong in the same way would still be
    // equal.
    EXPECT_TRUE(expected.contains("9000000004")) << expected.toStdString();
}

// Both suite names are aliases of one fixture, yet each needs its own instantiation. The driver
// passed here is what GetParam() returns in the tests.
INSTANTIATE_TEST_SUITE_P(Drivers, CachedStmts, ::testing::Values(Driver::SQLite, Driver::ODBC));
INSTANTIATE_TEST_SUITE_P(Drivers, ArrayStmts, ::testing::Values(Driver::SQLite, Driver::ODBC));

} // namespace
