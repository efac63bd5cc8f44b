// Subject areas: members with their descriptions, sorting and deleting, the exchange text both ways, and
// an imported area that replaces one of the same name without keeping any of the old members.
#include "RepositorySqlSupport.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwProcessLog.h"

using namespace repotest;
using TEnt = TEntityObjSQLHelperKW;

namespace {

// Runs TDD_SubjectArea against a database that SetUp fills with one language, three tables and one
// view, and compares what the object holds with the rows really stored. Sql() puts starting rows
// in, Members() and Scalar() read the result back, and the process log collects what an import
// reports. An import takes the lines of one area off the front of a string list and writes that
// area to the database, so the import tests look at the lines left, the rows and the log. A
// replace must end with either the new area complete or the old one untouched.
class SubjectAreas : public RepositorySqlDb
{
protected:
    void SetUp() override
    {
        // The base has to run first, since the inserts below need the database it sets up.
        RepositorySqlDb::SetUp();
        Sql(QStringLiteral("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')"));
        Sql(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('KNA1'),('VBAK'),('MARA')"));
        // 'Order' has a capital while 'customer' and 'material' do not, which is what lets the
        // sort by description show whether letter case counts.
        Sql(QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC) VALUES "
                           "('KNA1','E','customer'),('VBAK','E','Order'),('MARA','E','material')"));
        Sql(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) VALUES ('DB','V_CUST')"));
        Sql(QStringLiteral("INSERT INTO DD_VIEW_DESC (DD_VIEWTYPE,DD_VIEWNAME,DD_LANGUAGE_ID,SHORT_DESC) VALUES "
                           "('DB','V_CUST','E','customer view')"));
    }

    // Every member row as id:name, ordered.
    QString Members()
    {
        // UNION ALL keeps twin rows visible. The order is that of text, so an id 10 would stand
        // before 2. Without member rows GROUP_CONCAT gives NULL, which the tests compare as an
        // empty string.
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(M, ' ') FROM (SELECT DD_SUBJECTAREA_ID||':'||DD_TABLENAME "
                                     "AS M FROM DD_SUBJECTAREA_TABLE UNION ALL SELECT DD_SUBJECTAREA_ID||':'||"
                                     "DD_VIEWNAME FROM DD_SUBJECTAREA_VIEW ORDER BY 1)"));
    }

    // Names in item order, which shows the sorting of the object; Members() would hide it behind
    // its own ORDER BY.
    static QStringList Names(const TDD_SubjectArea& AArea)
    {
        QStringList out;
        for (int i = 0; i < AArea.ItemCount(); ++i)
            out << AArea.GetItem(i)->ItemName();
        return out;
    }

    // Looks for each text anywhere in the history, in no particular order; an empty list passes.
    static bool Logged(const TProcessLogKW& APC, const QStringList& ATexts)
    {
        const QString history = APC.HistoryTextAsString();
        for (const QString& t : ATexts)
            if (!history.contains(t))
                return false;
        return true;
    }

    // The test framework builds a new fixture for each test, so the log starts empty, but within
    // one test errors add up over the calls.
    TProcessLogKW PC;
};

TEST_F(SubjectAreas, MembersAreAddedOnceReadWithDescriptionsSortedAndDeleted)
{
    TDD_SubjectArea area;
    area.SetDD_SUBJECTAREA_ID(area.GetNewSubject_Area_Id());
    area.SetDD_SUBJECTAREANAME(QStringLiteral("Sales"));
    TEnt::DBWrite(area, TEntityObjDBWriteMode::objdbInsert);
    // Adding writes the member row at once: Members() sees the rows without another write of the
    // area. The second KNA1 is dropped, so four calls give three items.
    area.AddTableItem(QStringLiteral("VBAK"));
    area.AddTableItem(QStringLiteral("KNA1"));
    area.AddTableItem(QStringLiteral("KNA1"));
    area.AddViewItem(TDD_ViewType::dd_viewtype_DBView, QStringLiteral("V_CUST"));
    EXPECT_EQ(area.ItemCount(), 3);
    // Valid positions are 0 to 2; one past the end gives null and does not throw.
    EXPECT_EQ(area.GetItem(3), nullptr);
    EXPECT_EQ(Members(), QStringLiteral("1:KNA1 1:VBAK 1:V_CUST"));
    EXPECT_TRUE(area.ExistTableItem(QStringLiteral("KNA1")));
    // Table names are compared with letter case, and a view is found only when type and name both
    // fit.
    EXPECT_FALSE(area.ExistTableItem(QStringLiteral("kna1")));
    EXPECT_FALSE(area.ExistViewItem(TDD_ViewType::dd_viewtype_BO1, QStringLiteral("V_CUST")));

    // Reading again replaces the order of adding, VBAK before KNA1, by name order and brings in
    // the descriptions.
    area.ReadItems();
    EXPECT_EQ(Names(area), (QStringList{"KNA1", "VBAK", "V_CUST"}));
    EXPECT_EQ(area.GetItem(2)->Short_Desc, QStringLiteral("customer view"));
    // 'customer' comes before 'Order' only when case is ignored; compared by character code, 'O'
    // (79) would stand before 'c' (99) and VBAK would lead.
    area.SortItems(1, false); // by description, letter case ignored
    EXPECT_EQ(Names(area), (QStringList{"KNA1", "VBAK", "V_CUST"}));
    // Descending by name, but tables and views are sorted apart: in one common sort V_CUST would
    // come first, since '_' ranks above 'B'.
    area.SortItems(0, true);
    EXPECT_EQ(Names(area), (QStringList{"VBAK", "KNA1", "V_CUST"}));
    // With two tables in front, position 2 is the first view. Position 7 does not exist and
    // deleting it changes nothing.
    area.DeleteItem(2); // the first view
    area.DeleteItem(7);
    EXPECT_EQ(Members(), QStringLiteral("1:KNA1 1:VBAK"));
    area.DeleteItems();
    EXPECT_EQ(area.ItemCount(), 0);
    EXPECT_EQ(Members(), QString());
    // DeleteItems removes the members only; the row of the area itself stays.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DD_SUBJECTAREA")), QStringLiteral("1"));
}

TEST_F(SubjectAreas, ExportedAreaImportsUnderANewIdWithTheSameMembers)
{
    TDD_SubjectArea area;
    area.SetDD_SUBJECTAREA_ID(1);
    area.SetDD_SUBJECTAREANAME(QStringLiteral("Sales"));
    TEnt::DBWrite(area, TEntityObjDBWriteMode::objdbInsert);
    area.AddTableItem(QStringLiteral("KNA1"));
    area.AddTableItem(QStringLiteral("VBAK"));
    area.AddViewItem(TDD_ViewType::dd_viewtype_DBView, QStringLiteral("V_CUST"));
    area.ReadItems();
    QStringList lines;
    area.AppendToStringList(lines, &PC);
    // The last field of the second line is the number of member lines that follow, here 2 tables
    // and 1 view. An import relies on it to find where the area ends.
    EXPECT_EQ(lines, (QStringList{"S;Sales", "S;V1.0;3", "T;UK;KNA1;customer", "T;UK;VBAK;Order",
                                  "V;DB;V_CUST;customer view"}));
    // The name has to change, because importing "Sales" again would replace area 1 and not create
    // a second one.
    lines[0] = QStringLiteral("S;Sales copy");
    lines << QStringLiteral("S;Next") << QStringLiteral("S;V1.0;0");
    TDD_SubjectArea imported;
    imported.ReadAndRemoveFromStringList(lines, &PC);
    EXPECT_EQ(lines, (QStringList{"S;Next", "S;V1.0;0"})); // the next area stays for the next call
    EXPECT_EQ(imported.DD_SUBJECTAREA_ID(), 2);
    EXPECT_FALSE(PC.HasErrors());
    EXPECT_EQ(Members(), QStringLiteral("1:KNA1 1:VBAK 1:V_CUST 2:KNA1 2:VBAK 2:V_CUST"));
}

TEST_F(SubjectAreas, ReplacedAreaTakesNoOldMemberAlong)
{
    // Area 1 shares the table MARA with area 2, so a delete not confined to the replaced id would
    // show as a missing 1:MARA.
    Sql(QStringLiteral(
        "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID,DD_SUBJECTAREANAME) VALUES (1,'Keep'),(2,'Sales')"));
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID,DD_TABLENAME) VALUES (1,'MARA'),(2,'MARA'),"
                       "(2,'VBAK')"));
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID,DD_VIEWTYPE,DD_VIEWNAME) VALUES "
                       "(2,'DB','V_CUST')"));
    QStringList lines{"S;Sales", "S;V1.0;1", "T;UK;KNA1;whatever"};
    TDD_SubjectArea area;
    area.ReadAndRemoveFromStringList(lines, &PC);
    // the replaced area had the highest id, so the new one gets the same id: only its own member is there
    EXPECT_EQ(area.DD_SUBJECTAREA_ID(), 2);
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 2:KNA1"));
    // Replacing is noted in the log but does not count as an error.
    EXPECT_TRUE(Logged(PC, {"subject area with same name exists -> will be remove"}));
    EXPECT_FALSE(PC.HasErrors());
}

TEST_F(SubjectAreas, DeletedAreaTakesItsMembersAlongWithoutRelyingOnACascadeRule)
{
    // With the trigger in place the member rows could vanish by themselves, and the test would say
    // nothing about DBDeleteWithMembers.
    Sql(QStringLiteral("DROP TRIGGER TRG_DEL_DD_SUBJECTAREA")); // as on a server repository without the rule
    Sql(QStringLiteral(
        "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID,DD_SUBJECTAREANAME) VALUES (1,'Keep'),(2,'Sales')"));
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID,DD_TABLENAME) VALUES (1,'MARA'),(2,'VBAK')"));
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID,DD_VIEWTYPE,DD_VIEWNAME) VALUES "
                       "(2,'DB','V_CUST')"));
    TDD_SubjectArea area;
    // Only the id is set and no items are read: the members are deleted by id in the database, not
    // from the object's own list.
    area.SetDD_SUBJECTAREA_ID(2);
    area.DBDeleteWithMembers();
    EXPECT_EQ(Members(), QStringLiteral("1:MARA"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(DD_SUBJECTAREANAME) FROM DD_SUBJECTAREA")),
              QStringLiteral("Keep"));
}

TEST_F(SubjectAreas, NameWithAQuoteIsReplacedAsAValue)
{
    // The first run creates the area, the second has to find it by the same quoted name and
    // replace it. That leaves one area with VBAK alone, and id 1 is used again once the old row is
    // gone.
    for (int run = 0; run < 2; ++run) {
        QStringList lines{"S;O'Brien's area", "S;V1.0;1", run == 0 ? "T;UK;KNA1" : "T;UK;VBAK"};
        TDD_SubjectArea area;
        area.ReadAndRemoveFromStringList(lines, &PC);
    }
    EXPECT_FALSE(PC.HasErrors()) << PC.HistoryTextAsString().toStdString();
    EXPECT_EQ(Members(), QStringLiteral("1:VBAK"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DD_SUBJECTAREA")), QStringLiteral("1"));
}

TEST_F(SubjectAreas, FailedReplaceKeepsTheOldArea)
{
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID,DD_SUBJECTAREANAME) VALUES (1,'Sales')"));
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID,DD_TABLENAME) VALUES (1,'MARA')"));
    QStringList lines{"S;Sales", "S;V1.0;2", "T;UK;KNA1", "T;UK;KNA1"}; // the twin member fails on its key
    TDD_SubjectArea area;
    area.ReadAndRemoveFromStringList(lines, &PC);
    // The lines are gone although the import failed, so a caller that loops until the list is
    // empty still comes to an end.
    EXPECT_TRUE(lines.isEmpty());
    // The old area is back with its member, and neither the new area nor its first KNA1 row stays
    // behind.
    EXPECT_EQ(Members(), QStringLiteral("1:MARA"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(DD_SUBJECTAREANAME) FROM DD_SUBJECTAREA")),
              QStringLiteral("Sales"));
    EXPECT_TRUE(PC.HasErrors());
}

TEST_F(SubjectAreas, ImportReadsOldFormsAndDropsWhatItCannotUse)
{
    struct Case
    {
        QStringList in;
        QString members;
        QStringList log;
    };
    // An unknown table costs only its own line, as NOPE does while KNA1 and V_CUST are kept. A
    // wrong header refuses the whole text: "S;V1.0;5" promises five members, only one follows, and
    // KNA1 is not imported either.
    const Case cases[] = {
        {{"T:KNA1", "V:V_CUST", "X;UK;VBAK", "V;UK;V_CUST", "T;UK;NOPE"},
         "1:KNA1 1:V_CUST",
         {"Table NOPE: Not Found in Data Base!"}},
        {{"T;UK;;KNA1", "T;UK;VBAK"}, "1:VBAK", {"Table : Not Found in Data Base!"}}, // a description is no name
        {{}, "", {"wrong internal format / no lines in file found ... aborted"}},
        {{"S;A", "S;V2.0;1", "T;UK;KNA1"}, "", {"wrong internal format ... aborted"}},
        {{"S;A", "S;V1.0;x"}, "", {"wrong internal format ... aborted"}},
        {{"S;A", "S;V1.0;5", "T;UK;KNA1"}, "", {"wrong internal format ... aborted"}},
        {{"S;A"}, "", {"wrong internal format ... aborted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.join(u'|').toStdString());
        // Each case starts without areas, so the new one gets id 1 again. The member tables are
        // cleared by statements of their own and do not depend on the trigger.
        Sql(QStringLiteral("DELETE FROM DD_SUBJECTAREA"));
        Sql(QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE"));
        Sql(QStringLiteral("DELETE FROM DD_SUBJECTAREA_VIEW"));
        // A log for each case, because an error from the case before would make HasErrors() true
        // in the shared one.
        TProcessLogKW pc;
        QStringList lines = c.in;
        TDD_SubjectArea area;
        area.ReadAndRemoveFromStringList(lines, &pc);
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(Members(), c.members);
        EXPECT_TRUE(pc.HasErrors());
        EXPECT_TRUE(Logged(pc, c.log)) << pc.HistoryTextAsString().toStdString();
    }
}

TEST_F(SubjectAreas, HeaderlessImportIsNamedByTheTime)
{
    QStringList lines{"T;UK;KNA1"};
    TDD_SubjectArea area;
    area.ReadAndRemoveFromStringList(lines, &PC);
    EXPECT_TRUE(area.DD_SUBJECTAREANAME().startsWith(QLatin1String("NewImport_")));
    // "NewImport_" takes 10 characters and the time the other 15. Only the length is checked, as
    // the time differs with each run.
    EXPECT_EQ(area.DD_SUBJECTAREANAME().size(), 25);
    EXPECT_EQ(Members(), QStringLiteral("1:KNA1"));
}

} // namespace
