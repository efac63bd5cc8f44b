/*
 * Checks that entity objects survive the way into an export file and back, first with a database
 * behind them for each driver, then with files alone. A typical test builds parents, writes them
 * between ReWrite and Close, opens the same path with Reset and compares the objects as text
 * lines. Where a stored layout must differ from the current entity, the test writes the block by
 * hand: the attribute list first, then for each attribute of a record a null flag and, unless
 * null, the value. The remaining tests watch what surrounds the records: commits, events, the
 * process log and block names.
 */
#include "../EntityDbFixture.h"
#include "TestSupport.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwProcessLog.h"
#include "objimpexp/kwImpExpObj.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

using DT = TImpExpDataTypeKW;
using M = TEntityObjDBWriteMode;
using H = TEntityObjSQLHelperKW;

// First line of the error for a stored type that the attribute's domain does not accept.
const QString WrongType = QStringLiteral("Import-Export Error: Wrong type");
// What MessageOf returns when the call did not throw; tests compare against it to tell success
// from failure.
const QString NoException = QStringLiteral("<no exception>");

// Keeps the part before the first CRLF, so a test can check the reason without the detail lines
// that follow it. A text without a CRLF comes back whole.
QString FirstLine(const QString& msg)
{
    return msg.section(QStringLiteral("\r\n"), 0, 0);
}

// Gives access to the object's own attribute: setting a value or the active flag through the
// result changes the object itself.
TAttributeLinkObjKW* Attr(const TEntityObjKW& o, const char* name)
{
    return o.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(name));
}

// Blobs are shown in hex, so bytes such as 00 and FF compare exactly. The null test comes first
// because a null blob has to take the AsText way and appear as "<?>" like other nulls.
QString ValueText(TAttributeLinkObjKW& a)
{
    if (!a.IsNull() && a.DomType() == TDomainKW_Type::DomainKW_Type_Blob)
        return Hex(a.AsBlobObj()->Bytes());
    return a.AsText();
}

// An object as one line: every value, "|" between them, "<?>" for null.
QString RowText(const TEntityObjKW& o)
{
    QStringList values;
    for (TAttributeLinkObjKW* a : o)
        values << ValueText(*a);
    return values.join(u'|');
}

QStringList ListRows(const TEntityObjListKW& l)
{
    QStringList out;
    for (const TEntityObjKW* o : l)
        out << RowText(*o);
    return out;
}

// A parent with a value in every column; even ids leave code, amount and blob null.
std::unique_ptr<TParentObj> MakeParent(int id)
{
    auto p = std::make_unique<TParentObj>();
    Attr(*p, "P_ID")->SetAsInteger(id);
    Attr(*p, "P_NAME")->SetAsString(QStringLiteral("n\u00E4me %1").arg(id));
    // Parent 3, for example, gets code C3, amount 3.75 and the blob bytes 00 FF 33, while parent 2
    // keeps these three null. Three parents thus cover both filled and null columns.
    if (id % 2) {
        Attr(*p, "P_CODE")->SetAsString(QStringLiteral("C%1").arg(id));
        Attr(*p, "P_AMOUNT")->SetAsFloat(id * 1.25);
        // The length 2 is needed because the first byte is zero: without it the literal would be
        // read as an empty C string.
        Attr(*p, "P_DATA")->AsBlobObj()->SetBytes(QByteArray("\x00\xFF", 2) + QByteArray::number(id));
    }
    // True for ids divisible by 3, so among parents 1 to 3 only the last has the flag set.
    Attr(*p, "P_FLAG")->SetAsBoolean(id % 3 == 0);
    // Lies above the 32-bit range, so cutting the value down to a plain integer on the way would
    // be noticed.
    Attr(*p, "P_BIG")->SetAsInt64((qint64(1) << 40) + id);
    Attr(*p, "P_DATE")->SetAsDateTime(45000 + id);
    Attr(*p, "P_TIME")->SetAsDateTime(0.5);
    // The fraction is the time of day: .75 is 18:00, just as the 0.5 of P_TIME is noon. The whole
    // part counts days, 45000 being 2023-03-15.
    Attr(*p, "P_STAMP")->SetAsDateTime(45000.75 + id);
    Attr(*p, "P_NOTE")->SetAsString(QString(200, u'm') + QString::number(id));
    Attr(*p, "P_KIND")->SetAsString(QStringLiteral("B"));
    return p;
}

// Parents 1..n with only key and name set.
std::unique_ptr<TParentList> NamedParents(int n)
{
    auto l = std::make_unique<TParentList>();
    for (int id = 1; id <= n; ++id) {
        auto p = std::make_unique<TParentObj>();
        Attr(*p, "P_ID")->SetAsInteger(id);
        Attr(*p, "P_NAME")->SetAsString(QStringLiteral("p%1").arg(id));
        l->AddEntityObj(std::move(p));
    }
    return l;
}

// A pool of the test model's tables, with or without PARENT_TAG.
class TExportPool : public TObjectPoolKW
{
public:
    // Registration is done in the constructor body, when FWithLink is set and virtual calls
    // already reach the override below. From a base constructor, DoAfterRegisterOwner of this
    // class would not be called.
    explicit TExportPool(bool AWithLink) : FWithLink(AWithLink) { RegisterOwner(EntityTestModel::Get().Bank); }
    // The bank belongs to the test model that other tests use as well, so the pool takes itself
    // off before it is destroyed.
    ~TExportPool() override { RegisterOwner(nullptr); }

protected:
    void DoAfterRegisterOwner() override
    {
        const auto& m = EntityTestModel::Get();
        AddClassInfo(m.Entity("PARENT"), EntityObjClassOf<TParentObj>(), EntityObjListClassOf<TParentList>());
        AddClassInfo(m.Entity("CHILD"), EntityObjClassOf<TChildObj>(), EntityObjListClassOf<TChildList>());
        AddClassInfo(m.Entity("CHILD_NOTE"), EntityObjClassOf<TTestObj<ChildNoteTag>>(),
                     EntityObjListClassOf<TTestList<ChildNoteTag>>());
        AddClassInfo(m.Entity("TAG"), EntityObjClassOf<TTagObj>(), EntityObjListClassOf<TTagList>());
        // Without this class the model still has the entity PARENT_TAG but the pool cannot create
        // objects for it, which is the situation the stop flag of the pool export decides about.
        if (FWithLink)
            AddClassInfo(m.Entity("PARENT_TAG"), EntityObjClassOf<TParentTagObj>(),
                         EntityObjListClassOf<TParentTagList>());
    }

private:
    bool FWithLink;
};

// Puts main and sub area texts into one list in order of arrival, so the last entry is the latest
// progress of either kind.
struct RecordingLog : IImpExpProcessLogKW
{
    QStringList lines;
    void SetMainAreaText(const QString& AText, bool) override { lines << AText; }
    void SetSubAreaText(const QString& AText) override { lines << AText; }
};

class FileTest : public ::testing::Test
{
protected:
    QString Path() const { return FDir.filePath(QStringLiteral("x.kwx")); }
    QTemporaryDir FDir;
};

// ----------------------------------------------------------------------------------- with the database

class ImpExpObj : public EntityDbTest
{
protected:
    QString Path() const { return FDir.filePath(QStringLiteral("x.kwx")); }
    // Empties the table first, so it can be called again after an import has changed or removed
    // rows.
    void StoreParents(int n)
    {
        Exec(QStringLiteral("DELETE FROM PARENT"));
        for (int id = 1; id <= n; ++id)
            H::DBWrite(*MakeParent(id), M::objdbInsert);
    }
    // Reading by primary key gives a fixed order that can be compared with parents 1 to n.
    QStringList StoredParents()
    {
        TParentList l;
        TEntityObjListSQLHelperKW::DBReadAllOrderedByPK(l);
        return ListRows(l);
    }
    // Runs the given export on a fresh file. The file is closed here because the tests open the
    // same path for import right afterwards.
    void Export(const std::function<void(TExportObjKW&)>& AWrite)
    {
        TExportObjKW x(Path());
        x.ReWrite();
        AWrite(x);
        x.Close();
    }
};

// Combines six sources with six targets. A source writes its file once and the targets read it one
// after another through import objects of their own, so all targets see the same bytes.
TEST_P(ImpExpObj, RoundTripsFromEachSourceToEachTarget)
{
    constexpr int n = 3;
    struct Source
    {
        const char* name;
        std::function<void(TExportObjKW&)> run;
        // Set for the source that exports only parent n; the expected rows then shrink to that
        // one.
        bool lastOnly = false;
    };
    const Source sources[] = {
        {"dataset",
         [&](TExportObjKW& x) {
             TParentObj o;
             auto ds = DataSetFor(o);
             for (int id = 1; id <= n; ++id)
                 MakeParent(id)->WriteToDataSet(M::objdbInsert, *ds);
             // The dataset export starts at the current record, and after the inserts the cursor
             // is not on the first one.
             ds->First();
             x.ExportDataSet(o, *ds);
         }},
        {"table",
         [](TExportObjKW& x) {
             TParentObj o;
             x.ExportAll(o);
         }},
        {"table by key",
         [](TExportObjKW& x) {
             TParentObj o;
             x.ExportAllByPKOrder(o);
         }},
        {"list",
         [&](TExportObjKW& x) {
             TParentList l;
             for (int id = 1; id <= n; ++id)
                 l.AddEntityObj(MakeParent(id));
             x.ExportEntityObjList(l);
         }},
        {"object", [&](TExportObjKW& x) { x.ExportEntityObj(*MakeParent(n)); }, true},
        {"pool",
         [](TExportObjKW& x) {
             // The file gets blocks of other entities besides PARENT, so the import also has to
             // pick out the right block.
             TExportPool pool(true);
             x.ExportObjectPool(pool, true);
         }},
    };
    struct Target
    {
        const char* name;
        std::function<QStringList(TImportObjKW&)> run;
        // Set for the target that can hold a single object.
        bool lastOnly = false;
    };
    const Target targets[] = {
        {"object",
         [](TImportObjKW& i) {
             // Records are read into the same object one after the other, so it ends up with the
             // last: parent 3.
             TParentObj o;
             EXPECT_TRUE(i.ToEntityObj(o));
             return QStringList{RowText(o)};
         },
         true},
        {"list",
         [](TImportObjKW& i) {
             TParentList l;
             i.AppendToEntityObjList(l);
             return ListRows(l);
         }},
        {"dataset",
         [](TImportObjKW& i) {
             TParentObj o;
             db::MemDataSet ds;
             i.AppendToDataSet(o, ds, true);
             QStringList out;
             for (ds.First(); !ds.Eof(); ds.Next()) {
                 // The records go back through an entity object so that the same text form can be
                 // compared as for the other targets.
                 o.ReadFromDataSet(ds);
                 out << RowText(o);
             }
             return out;
         }},
        {"database in bulk",
         [&](TImportObjKW& i) {
             // The exported rows are still in the table, and plain inserts with the same keys
             // would fail.
             Exec(QStringLiteral("DELETE FROM PARENT"));
             TParentObj o;
             // With 1, a commit follows every second record: the first two of three go in together
             // and the third is left for the end of the import.
             i.SetCommitCount(1);
             i.ImportAll(o, M::objdbInsert);
             return StoredParents();
         }},
        {"database row by row",
         [&](TImportObjKW& i) {
             // The row every source writes is there already, with other values: it is updated.
             Exec(QStringLiteral("DELETE FROM PARENT"));
             // Parent n is the one row that even the single-object source writes. Name and P_BIG
             // start with other values, so an insert-or-update that skipped existing rows would
             // fail the comparison.
             Exec(QStringLiteral("INSERT INTO PARENT (P_ID, P_NAME, P_BIG) VALUES (%1, 'old', 5)").arg(n));
             TParentObj o;
             i.ImportAll(o, M::objdbInsertOrUpdate);
             return StoredParents();
         }},
        {"function",
         [](TImportObjKW& i) {
             TParentObj o;
             QStringList out;
             i.ImportAllByUserFunction(o, [&](TEntityObjKW* e) { out << RowText(*e); });
             return out;
         }},
    };
    QStringList all;
    for (int id = 1; id <= n; ++id)
        all << RowText(*MakeParent(id));
    for (const Source& s : sources) {
        // Needed for each source, because the database targets of the round before have rewritten
        // the table, leaving only parent 3 after the single-object source.
        StoreParents(n);
        Export(s.run);
        const QStringList exported = s.lastOnly ? QStringList{all.last()} : all;
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(s.name) + " to " + t.name);
            TImportObjKW i(Path());
            i.Reset();
            EXPECT_EQ(t.run(i), t.lastOnly ? QStringList{exported.last()} : exported);
        }
    }
}

// Commits come after every CommitCount + 1 records; a failing write without a handler rolls back what
// the last commit left open, and a handler that lets the import go on loses only that record.
TEST_P(ImpExpObj, BulkImportCommitsPeriodicallyAndHandlesAFailingRecord)
{
    struct Case
    {
        const char* name;
        int commitCount;
        int records;
        // Zero stands for no failing record.
        int failAt; // this key is in the table already: its insert fails
        bool dropFailed;
        int rowsAfter; // the row that was there included
        const char* lastProgress;
    };
    // With a commit count of 2, commits follow records 3 and 6. A failure at 8 loses only 7 and
    // keeps 6 imported rows plus the one there before, 7 in all; a failure at 6 loses 4 and 5 and
    // keeps 3 + 1. Without commits, failing at 5 keeps 1 to 4 plus that row. In the large case
    // 1001 + 1001 = 2002 rows are committed before record 2100 fails, giving 2003.
    const Case cases[] = {
        {"without commits each insert stays", 0, 8, 5, false, 5, "import PARENT"},
        {"a failure rolls back since the last commit", 2, 8, 8, false, 7, "import PARENT"},
        {"commits after records 3 and 6", 2, 8, 6, false, 4, "import PARENT"},
        {"a failure before the first commit keeps nothing", 2, 8, 3, false, 1, "import PARENT"},
        {"a dropped record lets the others in", 2, 8, 5, true, 8, "imported: PARENT [8 recs]"},
        {"every record in", 2, 8, 0, false, 8, "imported: PARENT [8 recs]"},
        {"commits after 1001 and 2002", 1000, 2200, 2100, false, 2003, "Rec No: 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Export([&](TExportObjKW& x) { x.ExportEntityObjList(*NamedParents(c.records)); });
        Exec(QStringLiteral("DELETE FROM PARENT"));
        if (c.failAt)
            Exec(QStringLiteral("INSERT INTO PARENT (P_ID, P_NAME) VALUES (%1, 'there')").arg(c.failAt));
        // Declared before the import object, which keeps a pointer to it, so the log is destroyed
        // after its user.
        RecordingLog log;
        TImportObjKW i(Path());
        i.Reset();
        i.SetProcessLog(&log);
        i.SetCommitCount(c.commitCount);
        int after = 0;
        QStringList failed;
        i.SetAfterDBWrite([&](TEntityObjKW*) { ++after; });
        if (c.dropFailed)
            i.SetOnException(
                [&](TEntityObjKW* o, const std::exception&, bool&) { failed << RowText(*o).section(u'|', 0, 0); });
        TParentObj o;
        const QString msg = MessageOf([&] { i.ImportAll(o, M::objdbInsert); });
        // An error must come out exactly when a record fails and no handler is set; in the other
        // cases the import has to end quietly.
        EXPECT_EQ(msg == NoException, !c.failAt || c.dropFailed) << msg.toStdString();
        EXPECT_EQ(Count(QStringLiteral("PARENT")), c.rowsAfter);
        // Holds for failed imports too: the rollback must not leave a transaction behind on the
        // shared connection.
        EXPECT_FALSE(FCon.InTransaction());
        EXPECT_EQ(log.lines.last(), QString::fromLatin1(c.lastProgress));
        if (c.dropFailed) {
            EXPECT_EQ(failed, QStringList{QString::number(c.failAt)});
            EXPECT_EQ(after, c.records) << "the dropped record has its after-write event too";
        }
    }
}

// A commit count above zero needs transactions of its own, so the import refuses to start inside
// another one. It does so before writing and leaves the caller's transaction open. With a count of
// 0 it opens none and the same import object works.
TEST_P(ImpExpObj, BulkImportRefusesAnOpenTransaction)
{
    Export([&](TExportObjKW& x) { x.ExportEntityObjList(*NamedParents(2)); });
    TImportObjKW i(Path());
    i.Reset();
    i.SetCommitCount(1);
    FCon.BeginTrans();
    TParentObj o;
    EXPECT_EQ(MessageOf([&] { i.ImportAll(o, M::objdbInsert); }),
              QStringLiteral("Import: Bulk Import not possible within transaction"));
    EXPECT_TRUE(FCon.InTransaction());
    FCon.RollbackTrans();
    EXPECT_EQ(Count(QStringLiteral("PARENT")), 0);
    i.SetCommitCount(0);
    i.ImportAll(o, M::objdbInsert);
    EXPECT_EQ(Count(QStringLiteral("PARENT")), 2);
}

// In the model's order; views are passed over; an entity without a class stops the export (what came
// before it stays in the file) or is passed over.
TEST_P(ImpExpObj, ObjectPoolExportsItsTables)
{
    // Two stored parents are what CountImportData has to find at the end, including in the file of
    // the stopped export.
    StoreParents(2);
    struct Case
    {
        bool withLink;
        // Second argument of the export: true raises the error at an entity without a class, false
        // goes on with the next one.
        bool stop;
        QString error;
        QStringList blocks;
    };
    const Case cases[] = {
        {true, true, NoException, {"CHILD", "CHILD_NOTE", "PARENT", "PARENT_TAG", "TAG"}},
        {false, false, NoException, {"CHILD", "CHILD_NOTE", "PARENT", "TAG"}},
        {false,
         true,
         QStringLiteral("Import-Export Error: Entity PARENT_TAG not found"),
         {"CHILD", "CHILD_NOTE", "PARENT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        TExportPool pool(c.withLink);
        TExportObjKW x(Path());
        x.ReWrite();
        EXPECT_EQ(MessageOf([&] { x.ExportObjectPool(pool, c.stop); }), c.error);
        // Closing also follows the failed export: CHILD, CHILD_NOTE and PARENT come before
        // PARENT_TAG and must be readable afterwards.
        x.Close();
        TImportObjKW i(Path());
        i.Reset();
        QStringList blocks;
        for (int k = 0; k < i.Directory().DirectoryElementsCount(); ++k)
            blocks << i.Directory().DirectoryElements(k)->EntityName;
        EXPECT_EQ(blocks, c.blocks);
        // CountImportData opens the file itself and raises an error if it is open already.
        i.Close();
        TParentObj p;
        EXPECT_EQ(i.CountImportData(p), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ImpExpObj, ::testing::Values(Driver::SQLite, Driver::ODBC));

// ------------------------------------------------------------------------------------- without database

// Renaming rules name the whole stored name; stored attributes without a current one are skipped, current
// ones the file lacks stay null.
TEST_F(FileTest, StoredAttributesAreMatchedByNameAfterTheRules)
{
    {
        // Written at the lower level because TAG has neither a GONE nor an OLD_TEXT attribute
        // today. The lower-case t_id also shows that stored names are matched without regard to
        // case.
        TExportKW x(Path());
        x.ReWrite();
        x.BeginEntityBlock(QStringLiteral("TAG"), QString(),
                           {{DT::impexpString, QStringLiteral("t_id")},
                            {DT::impexpInteger, QStringLiteral("GONE")},
                            {DT::impexpString, QStringLiteral("OLD_TEXT")}});
        for (const char* id : {"A", "B"}) {
            x.BeginRecord();
            x.WriteBoolean(false);
            x.WriteString(QString::fromLatin1(id));
            // GONE has no counterpart in the current entity, but its flag and value are in the
            // stream all the same. The import has to read past them to find the next attribute.
            x.WriteBoolean(false);
            x.WriteInteger(7);
            // Record B stores a null here, so no string may follow; one more value would shift
            // everything read after it.
            x.WriteBoolean(*id == 'B');
            if (*id == 'A')
                x.WriteString(QStringLiteral("alpha"));
        }
        x.EndEntityBlock();
        x.Close();
    }
    struct Case
    {
        const char* name;
        // Pairs of the current attribute name and the stored name it is to be read from.
        QList<QPair<QString, QString>> rules;
        QStringList rows;
    };
    // In the third case both rules claim OLD_TEXT: the first gives it to T_TEXT, and T_ID still
    // receives its own stored value. In the last case OLD_TEXT is only the beginning of
    // OLD_TEXT_2, so the rule has no effect.
    const Case cases[] = {
        {"no rule", {}, {"A|<?>", "B|<?>"}},
        {"renamed", {{"T_TEXT", "old_text"}}, {"A|alpha", "B|<?>"}},
        {"first rule wins", {{"T_TEXT", "OLD_TEXT"}, {"T_ID", "OLD_TEXT"}}, {"A|alpha", "B|<?>"}},
        {"part of a name is no match", {{"T_TEXT", "OLD_TEXT_2"}}, {"A|<?>", "B|<?>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TImportObjKW i(Path());
        i.Reset();
        for (const auto& [current, stored] : c.rules)
            i.AddAttributeTransformationRule(current, stored);
        TTagList l;
        i.AppendToEntityObjList(l);
        EXPECT_EQ(ListRows(l), c.rows);
        i.ClearAttributeTransformationRules();
        TTagObj o;
        i.ToEntityObj(o);
        EXPECT_EQ(RowText(o), QStringLiteral("B|<?>")) << "rules cleared";
    }
}

// Only active attributes are written; a block is read into another entity by ImportEntityName, into active
// attributes only, and what the file lacks is null afterwards.
TEST_F(FileTest, ActiveAttributesDecideWhatTravels)
{
    {
        TExportObjKW x(Path());
        x.ReWrite();
        std::unique_ptr<TParentObj> p = MakeParent(1);
        // Switching all attributes off first and two on again leaves a file that contains key and
        // name only.
        p->SetAllAttrInActive();
        Attr(*p, "P_ID")->SetActive(true);
        Attr(*p, "P_NAME")->SetActive(true);
        x.ExportEntityObj(*p);
        x.Close();
    }
    TImportObjKW i(Path());
    i.Reset();
    // Parent 9 has an odd id and so starts with every column filled. The nulls afterwards
    // therefore come from the import and not from the starting state.
    std::unique_ptr<TParentObj> full = MakeParent(9);
    EXPECT_TRUE(i.ToEntityObj(*full));
    EXPECT_EQ(RowText(*full), QStringLiteral("1|n\u00E4me 1|<?>|<?>|<?>|<?>|<?>|<?>|<?>|<?>|<?>|<?>"));

    TParentObj partial;
    Attr(partial, "P_NAME")->SetAsString(QStringLiteral("keep"));
    // An inactive attribute is left alone even though the file has a value for it: "keep" survives
    // while the active key is overwritten.
    Attr(partial, "P_NAME")->SetActive(false);
    i.ToEntityObj(partial);
    EXPECT_EQ(ValueText(*Attr(partial, "P_ID")), QStringLiteral("1"));
    EXPECT_EQ(ValueText(*Attr(partial, "P_NAME")), QStringLiteral("keep"));

    TViewParentList views;
    EXPECT_EQ(MessageOf([&] { i.AppendToEntityObjList(views); }).section(u'\r', 0, 0),
              QStringLiteral("Import-Export Error: Entity V_PARENT not found"));
    // From here on the PARENT block is read whatever entity the target list has. The lower-case
    // name shows that block names, too, are found regardless of case.
    i.SetImportEntityName(QStringLiteral("parent"));
    i.AppendToEntityObjList(views);
    EXPECT_EQ(ListRows(views), QStringList{QStringLiteral("1|n\u00E4me 1")});
}

TEST_F(FileTest, CountsRecordsAndFindsBlocksByName)
{
    {
        TExportObjKW x(Path());
        x.SetRemark(QStringLiteral("V05.00.00"));
        x.ReWrite();
        x.ExportEntityObjList(*NamedParents(3));
        // An empty list still writes a block. That is why CHILD is later found with 0 records,
        // while TAG, which has no block, gives -1.
        x.ExportEntityObjList(TChildList());
        x.Close();
    }
    TImportObjKW i(Path());
    TParentObj parent;
    TChildObj child;
    TTagObj tag;
    // Asking for an entity needs an open file, whereas CountImportData, called next, opens it by
    // itself and leaves it open.
    EXPECT_EQ(MessageOf([&] { i.IsEntityInImport(tag); }),
              QStringLiteral("Import-Export Error: Import/Export-File not open"));
    EXPECT_EQ(i.CountImportData(parent), 3);
    // Counting reads the records into the object passed in, so its former values are lost and it
    // holds the last record, p3.
    EXPECT_EQ(RowText(parent).section(u'|', 0, 1), QStringLiteral("3|p3"));
    EXPECT_EQ(i.Remark(), QStringLiteral("V05.00.00"));
    EXPECT_TRUE(i.IsEntityInImport(child)) << "the file stays open";
    EXPECT_FALSE(i.IsEntityInImport(tag));
    // The lookup now goes by this name, so TAG is answered with the CHILD block.
    i.SetImportEntityName(QStringLiteral("Child"));
    EXPECT_TRUE(i.IsEntityInImport(tag));
    EXPECT_EQ(MessageOf([&] { i.CountImportData(parent); }),
              QStringLiteral("Import-Export Error: Import/Export-File already open"));
    i.SetImportEntityName(QString());
    i.Close();
    EXPECT_EQ(i.CountImportData(child), 0);
    i.Close();
    EXPECT_EQ(i.CountImportData(tag), -1);
}

// The before-write events veto records on both sides; the after-write events follow what was written.
TEST_F(FileTest, EventsVetoRecords)
{
    // Sets the answer outright for each record: parent 2 is held back, the others are let through.
    const auto skip2 = [](TEntityObjKW* o, bool& write) { write = Attr(*o, "P_ID")->AsInteger() != 2; };
    int exported = 0;
    RecordingLog log;
    {
        TExportObjKW x(Path());
        x.SetProcessLog(&log);
        x.ReWrite();
        x.SetBeforeStreamWrite(skip2);
        x.SetAfterStreamWrite([&](TEntityObjKW*) { ++exported; });
        TParentObj o;
        auto ds = DataSetFor(o);
        const std::unique_ptr<TParentList> parents = NamedParents(4);
        for (TEntityObjKW* p : *parents)
            p->WriteToDataSet(M::objdbInsert, *ds);
        ds->First();
        // The export covers parents 2, 3 and 4. Parent 2 is vetoed, so the after-write event fires
        // twice, while the log reports 3 records.
        ds->Next(); // from the current record on
        x.ExportDataSet(o, *ds);
        x.Close();
    }
    EXPECT_EQ(exported, 2);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("exported: PARENT [3 recs]"))) << "vetoed records count";
    TImportObjKW i(Path());
    i.Reset();
    TParentList all;
    i.AppendToEntityObjList(all);
    ASSERT_EQ(all.Count(), 2);
    EXPECT_EQ(Attr(*all.GetEntityObj(0), "P_ID")->AsInteger(), 3);

    // Clearing leaves P_NAME as the only attribute with a value, so it alone decides which records
    // match, here parent 4.
    TParentObj filter;
    filter.ClearAllAttrValues();
    Attr(filter, "P_NAME")->SetAsString(QStringLiteral("p4"));
    TParentList filtered;
    i.AppendToEntityObjListWhereFlds(filtered, &filter);
    ASSERT_EQ(filtered.Count(), 1);
    EXPECT_EQ(Attr(*filtered.GetEntityObj(0), "P_ID")->AsInteger(), 4);

    int after = 0;
    // Despite their names these events are also asked when the target is a list, a user function
    // or a single object.
    i.SetBeforeDBWrite([](TEntityObjKW*, bool& write) { write = false; });
    i.SetAfterDBWrite([&](TEntityObjKW*) { ++after; });
    i.AppendToEntityObjList(filtered);
    EXPECT_EQ(filtered.Count(), 1) << "every record vetoed";
    QStringList seen;
    i.ImportAllByUserFunction(filter, [&](TEntityObjKW*) { seen << QStringLiteral("called"); });
    EXPECT_TRUE(seen.isEmpty());
    // Neither the list nor the user function got a record, so no after-write event has fired up to
    // here.
    EXPECT_EQ(after, 0);
    TParentObj last;
    // A single object is filled in spite of the veto, and only the return value reports it. The
    // file holds parents 3 and 4, so the after-write event comes twice and the object ends with 4.
    EXPECT_FALSE(i.ToEntityObj(last)) << "the answer of the event for the last record";
    EXPECT_EQ(after, 2) << "after-write follows whatever the event answered";
    EXPECT_EQ(Attr(last, "P_ID")->AsInteger(), 4);
}

TEST_F(FileTest, ListObjectsMustShareTheActiveAttributesOfTheBlock)
{
    TExportObjKW x(Path());
    x.ReWrite();
    std::unique_ptr<TParentList> l = NamedParents(2);
    // A block has one attribute list for all its records, taken from the first object. The second
    // object, number 1 in the zero-based message, no longer fits it.
    Attr(*l->GetEntityObj(1), "P_NOTE")->SetActive(false);
    EXPECT_EQ(MessageOf([&] { x.ExportEntityObjList(*l); }),
              QStringLiteral("Export: EntityObj 1 of the list of entity PARENT has other active attributes than the "
                             "first"));
    // The block begun with the first object is still the current one, and a single object with
    // other active attributes cannot be added to it either.
    EXPECT_EQ(MessageOf([&] { x.ExportEntityObj(*l->GetEntityObj(1)); }),
              QStringLiteral("Export: Entity PARENT cannot be continued with other attributes"));
}

TEST_F(FileTest, ProgressGoesToTheProcessLog)
{
    TProcessLogKW log;
    using O = TProcessLogOptionKW;
    // The history is kept without a form and without date and time, so its lines can be compared
    // as fixed text.
    log.SetOptions({O::propLogWithoutForm, O::propMainAreaToHist, O::propSubAreaToHist, O::propSaveHistoryNoDateTime});
    {
        TExportObjKW x(Path());
        x.SetProcessLog(&log);
        x.ReWrite();
        x.ExportEntityObjList(*NamedParents(2));
        x.Close();
    }
    TImportObjKW i(Path());
    i.SetProcessLog(&log);
    i.Reset();
    TParentObj o;
    // Both this call and the next read from the start of the block, although the file is opened
    // only once. The single object is reported as record 1 both times and as "[1 recs]", the user
    // function as records 1 and 2.
    i.ToEntityObj(o);
    i.ImportAllByUserFunction(o, [](TEntityObjKW*) {});
    i.Close();
    QStringList history;
    log.GetHistoryText(history);
    const QStringList expected = {"I open export file",          "I   Rec No: 0",       "I   Rec No: 1",
                                  "I exported: PARENT [2 recs]", "I close export file", "I export done",
                                  "I open import file",          "I   Rec No: 1",       "I   Rec No: 1",
                                  "I imported: PARENT [1 recs]", "I   Rec No: 1",       "I   Rec No: 2",
                                  "I imported: PARENT [2 recs]", "I close import file", "I import done"};
    // The first three history entries are skipped; the comparison starts at the opening of the
    // export file.
    EXPECT_EQ(history.mid(3), expected);
    // Exporting and importing must leave the options of the log as the caller set them.
    EXPECT_TRUE(log.Options().Contains(O::propMainAreaToHist));
}

// Stored type, current domain and value: what the table converts arrives, every other pair is refused.
struct Conversion
{
    const char* Name;
    DT stored;
    // Writes the value only; the test has already written the null flag before it.
    std::function<void(TExportKW&)> write;
    // Serves as stored name and as current attribute, so the two sides differ in nothing but the
    // type.
    const char* target;
    QString expect; // the value, or the first line of the error
};

using talvex::test::PrintTo;

class ConversionTable : public FileTest, public ::testing::WithParamInterface<Conversion>
{
};

TEST_P(ConversionTable, StoredValueIntoCurrentDomain)
{
    const Conversion& c = GetParam();
    {
        TExportKW x(Path());
        x.ReWrite();
        // The block claims to be PARENT but has a single attribute whose stored type comes from
        // the case, independent of the real domain of that column.
        x.BeginEntityBlock(QStringLiteral("PARENT"), QString(), {{c.stored, QString::fromLatin1(c.target)}});
        x.BeginRecord();
        x.WriteBoolean(false);
        c.write(x);
        x.EndEntityBlock();
        x.Close();
    }
    // Numbers and dates in text are read in the current locale.
    const QLocale before;
    // German rules make "1234,5" the number 1234.5 and "4.1.2024" the fourth of January. Results
    // thus do not depend on the machine the test runs on.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TImportObjKW i(Path());
    i.Reset();
    TParentObj o;
    const QString msg = MessageOf([&] { i.ToEntityObj(o); });
    // The default locale is global to the process. It is put back before the check, and MessageOf
    // has caught the import error by then, so a refused value does not leave German rules behind.
    QLocale::setDefault(before);
    EXPECT_EQ(msg == NoException ? ValueText(*Attr(o, c.target)) : FirstLine(msg), c.expect) << msg.toStdString();
}

// This helper and those below return a writer that keeps its value by copy, since it runs long
// after the table of cases has been built.
auto Bool(bool v)
{
    return [v](TExportKW& x) { x.WriteBoolean(v); };
}
auto Int(qint32 v)
{
    return [v](TExportKW& x) { x.WriteInteger(v); };
}
auto Int64(qint64 v)
{
    return [v](TExportKW& x) { x.WriteInt64(v); };
}
auto Float(double v)
{
    return [v](TExportKW& x) { x.WriteFloat(v); };
}
auto Date(TDateTime v)
{
    return [v](TExportKW& x) { x.WriteDateTime(v); };
}
// Only the pointer is kept, so the argument has to be a string literal or something else that
// outlives the tests.
auto Text(const char* v)
{
    return [v](TExportKW& x) { x.WriteString(QString::fromUtf8(v)); };
}
// The payload is the content of the stored stream: four bytes of length, lowest first, then the
// data. 03000000AABBCC means 3 bytes, AA BB CC. FFFFFF7F announces 2147483647 bytes with one
// present, and the import must refuse it.
auto Blob(const QByteArray& payload)
{
    return [payload](TExportKW& x) {
        TMemoryStream s;
        s.WriteBuffer(payload.constData(), payload.size());
        x.WriteStream(s);
    };
}

const QString NotFloat = QStringLiteral("'1.5x' is not a valid floating point value");

// Refusal goes by the pair of types, so integer 7 into a float column fails although the value
// would fit. Between the integer types the value decides: 12 stored in 64 bits reaches P_ID, while
// 2 to the power of 40 gives a range error. Times without a day appear on day zero, 1899-12-30, so
// 0.25 is 06:00 on that date.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ConversionTable,
    ::testing::Values(
        Conversion{"BooleanToBit", DT::impexpBoolean, Bool(true), "P_FLAG", "Y"},
        Conversion{"BooleanToInteger", DT::impexpBoolean, Bool(true), "P_ID", WrongType},
        Conversion{"IntegerToInteger", DT::impexpInteger, Int(-7), "P_ID", "-7"},
        Conversion{"IntegerToInt64", DT::impexpInteger, Int(7), "P_BIG", "7"},
        Conversion{"IntegerToFloat", DT::impexpInteger, Int(7), "P_AMOUNT", WrongType},
        Conversion{"DateTimeToDate", DT::impexpDateTime, Date(45000), "P_DATE", "2023-03-15"},
        Conversion{"DateTimeToTime", DT::impexpDateTime, Date(0.25), "P_TIME", "1899-12-30 06:00:00"},
        Conversion{"DateTimeToDateTime", DT::impexpDateTime, Date(45000.5), "P_STAMP", "2023-03-15 12:00:00"},
        Conversion{"DateTimeToString", DT::impexpDateTime, Date(1), "P_NAME", WrongType},
        Conversion{"FloatToFloat", DT::impexpFloat, Float(2.5), "P_AMOUNT", "2.5"},
        Conversion{"FloatToInteger", DT::impexpFloat, Float(2), "P_ID", WrongType},
        Conversion{"StringToString", DT::impexpString, Text("\u00E4bc"), "P_NAME", "\u00E4bc"},
        Conversion{"StringToMemo", DT::impexpString, Text("memo"), "P_NOTE", "memo"},
        Conversion{"StringToFloat", DT::impexpString, Text("1234,5"), "P_AMOUNT", "1234.5"},
        Conversion{"StringNoFloat", DT::impexpString, Text("1.5x"), "P_AMOUNT", NotFloat},
        Conversion{"StringToInt64", DT::impexpString, Text("9000000000"), "P_BIG", "9000000000"},
        Conversion{"StringToInteger", DT::impexpString, Text(" 42"), "P_ID", "42"},
        Conversion{"StringBeyondInteger", DT::impexpString, Text("9000000000"), "P_ID",
                   "'9000000000' is not a valid integer value"},
        Conversion{"StringToDateTime", DT::impexpString, Text("24.12.2024 13:30:05"), "P_STAMP", "2024-12-24 13:30:05"},
        Conversion{"StringToDate", DT::impexpString, Text("4.1.2024"), "P_DATE", "2024-01-04"},
        Conversion{"StringToTime", DT::impexpString, Text("13:30"), "P_TIME", "1899-12-30 13:30:00"},
        Conversion{"StringNoDate", DT::impexpString, Text("morgen"), "P_DATE", "'morgen' is not a valid date and time"},
        Conversion{"StringToBit", DT::impexpString, Text("1"), "P_FLAG", WrongType},
        Conversion{"StringToBlob", DT::impexpString, Text("1"), "P_DATA", WrongType},
        Conversion{"StreamToBlob", DT::impexpStream, Blob(QByteArray::fromHex("03000000AABBCC")), "P_DATA", "AABBCC"},
        Conversion{"StreamCountBeyondItsBytes", DT::impexpStream, Blob(QByteArray::fromHex("FFFFFF7FAA")), "P_DATA",
                   "Import-Export Error: Wrong export file"},
        Conversion{"StreamToString", DT::impexpStream, Blob(QByteArray::fromHex("00000000")), "P_NAME", WrongType},
        Conversion{"MemoToString", DT::impexpMemo, Text("m"), "P_NAME", "m"},
        Conversion{"MemoToMemo", DT::impexpMemo, Text("m"), "P_NOTE", "m"},
        Conversion{"MemoToFloat", DT::impexpMemo, Text("1"), "P_AMOUNT", WrongType},
        Conversion{"Int64ToInt64", DT::impexpInt64, Int64(qint64(1) << 40), "P_BIG", "1099511627776"},
        Conversion{"Int64ToInteger", DT::impexpInt64, Int64(12), "P_ID", "12"},
        Conversion{"Int64BeyondInteger", DT::impexpInt64, Int64(qint64(1) << 40), "P_ID", "Range check error"},
        Conversion{"Int64ToFloat", DT::impexpInt64, Int64(1), "P_AMOUNT", WrongType},
        Conversion{"WordNeverAccepted", DT::impexpWord, [](TExportKW& x) { x.WriteWord(5); }, "P_ID", WrongType},
        Conversion{"LStringNeverAccepted", DT::impexpLString, Text("l"), "P_NAME", WrongType},
        Conversion{"AnythingNeverAccepted", DT::impexpAnything, [](TExportKW& x) { x.WriteAnything("a", 1); }, "P_NAME",
                   WrongType}),
    ByName);

} // namespace
