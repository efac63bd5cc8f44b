// The table relationships window on the fixture repository, and what the table details do with
// relationships: deleting a rule-based or extended one and finding the table in the application trees.
// With TALVEX_SCREENSHOT_DIR set, the relationships window is also written there as a PNG.
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "TalvexViewObj.h"
#include "application/kwDialogUtils.h"
#include "connections/kwADx.h"
#include "details/BrowseHooks.h"
#include "details/fTableDetail.h"
#include "grids/kwDBGrids.h"
#include "overview/BrowseWindowsRegister.h"
#include "relationships/fTableRelationships.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace browsertest;

namespace {

// Runs the relationships window and the table details window against a fixture repository, widened
// with relationships that make the filter kinds give different lists. Requests for table details
// are caught by a hook and kept as text, so a test can check which table a jump asked for without
// opening a details window. Forms that a test builds on the stack have WA_DeleteOnClose switched
// off, because Qt would otherwise call delete on a stack object when it closes.
class TableRelationshipsTest : public BrowserDb
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need an open repository.
        BrowserDb::SetUp();
        // Non-identifying relationships beside the fixture's: MARA -> MARC through the optional PSTAT
        // (MARC reaches MARA twice), T001W -> MAKT through the mandatory MATNR, T134 -> MAKT through the
        // optional SPRAS.
        for (const char* sql :
             {"INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY) VALUES "
              "('MAKT', 'SPRAS', 2, 'N', 'N')",
              "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
              "DD_CARDINALITY, DD_ORIGIN) VALUES (5, 'MARA', 'MARC', 'N', 'ZM', 'RR'), (6, 'T001W', 'MAKT', 'N', 'ZM', 'E'), "
              "(7, 'T134', 'MAKT', 'N', 'ZM', 'E')",
              "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
              "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (5, 1, 'MARA', 'PSTAT', 'MARC', 'PSTAT'), "
              "(6, 1, 'T001W', 'WERKS', 'MAKT', 'MATNR'), (7, 1, 'T134', 'SPRAS', 'MAKT', 'SPRAS')"})
            Sql(QString::fromUtf8(sql));
        // BrowseHooks() hands out one shared object, so a copy is kept before an entry is
        // replaced. The new lambda captures this fixture and must not stay installed once the
        // fixture is gone.
        saved = BrowseHooks();
        // Table and field are joined with a dot, so a jump that names no field is recorded as
        // "T001W.".
        BrowseHooks().TableDetailsShow = [this](const QString& t, const QString& f) { opened << t + u'.' + f; };
    }
    void TearDown() override
    {
        BrowseHooks() = saved;
        BrowserDb::TearDown();
    }
    // Reads the first column of the first row as text, straight from the repository rather than
    // from a window. The query must return a row, as nothing here checks for an empty result;
    // COUNT and GROUP_CONCAT without GROUP BY do so.
    QString Scalar(const QString& ASql)
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(ASql);
        q.Open();
        return q.Fields()[0].AsString();
    }
    // Collects the display texts of one column from top to bottom, so comparing with a list checks
    // the row order as well as the content.
    static QStringList Column(TDBGridKW* AGrid, int AColumn)
    {
        QStringList texts;
        for (int r = 0; r < AGrid->model()->rowCount(); ++r)
            texts << AGrid->model()->index(r, AColumn).data().toString();
        return texts;
    }

    TBrowseHooksKW saved;
    QStringList opened;
};

// The filters sort relationships, not tables, so a table may appear under more than one of them.
// MARA is a parent of MARC through MATNR (identifying) and through PSTAT (optional), so it shows
// up in both of those lists but once under all relationships.
TEST_F(TableRelationshipsTest, ListsPartitionParentsAndChildrenByKindOfRelationship)
{
    TfrmTableRelationships frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitByTableName(QStringLiteral("MARC"));
    EXPECT_EQ(frm.lblRelatedTables->text(), QStringLiteral("Related Tables to MARC"));
    // The filter menus carry the captions of their filters.
    EXPECT_EQ(frm.mnuPopParentRelats->actions()[3]->text(), QStringLiteral("identifying"));
    struct Case
    {
        TRelatFilterKW filter;
        const char* caption;
        QStringList parentsOfMARC, childrenOfMARA;
    };
    using F = TRelatFilterKW;
    // Each row pairs a filter with the parents expected for MARC and the children expected for
    // MARA, so the same table drives both loops below.
    const Case cases[] = {
        // MARA reaches MARC by two relationships and is listed once.
        {F::rfAll, "all relationships", {"MARA", "T001W", "T134"}, {"MAKT", "MARC"}},
        {F::rfIdent, "identifying relationships", {"MARA", "T001W"}, {"MAKT", "MARC"}},
        {F::rfNonIdentOptional, "non-identifying optional relationships", {"MARA"}, {"MARC"}},
        // T134's items name no child field, so none of them is optional.
        {F::rfNonIdentMandatory, "non-identifying mandatory relationships", {"T134"}, {}},
    };
    for (const Case& c : cases) {
        frm.OpenList(true, c.filter);
        EXPECT_EQ(Column(frm.grdParentTables, 0), c.parentsOfMARC) << c.caption;
        EXPECT_EQ(frm.lblParentRelats->text(), QString::fromLatin1(c.caption));
        // The count label follows the number of rows: three parents give "(3)", and an empty list
        // gives "( - )" rather than a zero.
        EXPECT_EQ(frm.lblParentTablesNoRec->text(),
                  c.parentsOfMARC.isEmpty() ? QStringLiteral("( - )")
                                            : QStringLiteral("(%1)").arg(c.parentsOfMARC.size()));
    }
    // The last parent filter used above was the mandatory one, so finding all relationships here
    // shows that a change of table resets it. MARA has no parent in the fixture, which also covers
    // the empty list and its disabled jump button.
    frm.InitByTableName(QStringLiteral("MARA"));
    EXPECT_EQ(frm.Filter(true), F::rfAll) << "another table starts with all relationships";
    EXPECT_EQ(frm.lblParentTablesNoRec->text(), QStringLiteral("( - )"));
    EXPECT_FALSE(frm.btnParentTblJump->isEnabled());
    for (const Case& c : cases) {
        frm.OpenList(false, c.filter);
        EXPECT_EQ(Column(frm.grdChildTables, 0), c.childrenOfMARA) << c.caption;
        // The mandatory filter leaves MARA without children, so the button has to go off for that
        // case and on for the others.
        EXPECT_EQ(frm.btnChildTblJump->isEnabled(), !c.childrenOfMARA.isEmpty()) << c.caption;
        EXPECT_EQ(frm.Filter(true), F::rfAll) << "a filter re-opens only its own list";
    }
    // Column 1 holds the short descriptions, in the same row order as the names: MAKT, then MARC.
    frm.OpenList(false, F::rfAll);
    EXPECT_EQ(Column(frm.grdChildTables, 1), (QStringList{"Material Descriptions", "Plant Data for Material"}));
}

// Checks the SQL text, then its query plan, then the rows it yields, since a missing language
// condition would not fail but would multiply the rows.
TEST_F(TableRelationshipsTest, LanguageIsBoundOnlyWhenTheRepositoryHoldsSeveral)
{
    EXPECT_FALSE(TfrmTableRelationships::ListSQL(true, TRelatFilterKW::rfAll, false).contains(u"LANGUAGE"));
    const QString sql = TfrmTableRelationships::ListSQL(false, TRelatFilterKW::rfNonIdentOptional, true);
    EXPECT_TRUE(sql.contains(QStringLiteral("DD_LANGUAGE_ID = :P_DD_LANGUAGE_ID")));
    EXPECT_FALSE(sql.contains(u'\'')) << "every value is a bound parameter: " << sql.toStdString();
    // The descriptions are looked up by key for the related tables, never scanned whole.
    for (bool parent : {true, false}) {
        // SQLite is asked how it would run the query. The %if placeholder is not SQL, so it is
        // swapped for a fixed ORDER BY first; the text must match the one in ListSQL exactly, or
        // the replacement does nothing and the statement cannot be parsed.
        TADxQueryKW plan;
        plan.SetConnection(&dm->dbRepo());
        plan.SetSQLText(QStringLiteral("EXPLAIN QUERY PLAN ") +
                        TfrmTableRelationships::ListSQL(parent, TRelatFilterKW::rfNonIdentMandatory, true)
                            .replace(QStringLiteral("%if(OrderFList){ORDER BY %OrderFList}"),
                                     QStringLiteral("ORDER BY DD_TABLENAME")));
        // EXPLAIN QUERY PLAN does not run the query, so a dummy value is enough for each
        // parameter.
        for (const char* param : {"P_DD_TABLENAME", "P_DD_RELATTYPE", "P_MANDATORY", "P_DD_LANGUAGE_ID"})
            plan.ParamByName(QString::fromLatin1(param)).Value = QStringLiteral("X");
        plan.Open();
        QStringList steps;
        for (; !plan.Eof(); plan.Next())
            steps << plan.FieldByName(QStringLiteral("detail")).AsString();
        // SQLite writes SEARCH where it visits a subset of the rows and SCAN where it walks the
        // whole table. The steps are joined because the lookup may be any one of them.
        EXPECT_TRUE(steps.join(u'|').contains(QStringLiteral("SEARCH DD_TABLE_DESC USING INDEX"))) << steps.join(u'|').toStdString();
    }

    // German descriptions are added only now, so that the two windows below read the same data and
    // differ just in their language setting.
    AddGerman();
    TfrmTableRelationships frm(Source(), {true, QStringLiteral("D")});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitByTableName(QStringLiteral("MARC"));
    EXPECT_EQ(Column(frm.grdParentTables, 1), (QStringList{"Allgemeine Materialdaten", "Werke", "Materialarten"}));
    // With one language every description row is a table row.
    TfrmTableRelationships one(Source(), {});
    one.setAttribute(Qt::WA_DeleteOnClose, false);
    one.InitByTableName(QStringLiteral("MARC"));
    // Three parents with an English and a German description each give 3 x 2 = 6 rows, because the
    // single-language query has no language condition.
    EXPECT_EQ(one.grdParentTables->model()->rowCount(), 6);
}

// Follows one selection through the jump button, the popup menu and the mouse. PreparePopup works
// out which entries are shown and how they are worded, so it has to be called again after each
// change of selection or of the open windows.
TEST_F(TableRelationshipsTest, JumpsToDetailsAndHandsSelectedTablesToTheSubjectArea)
{
    TfrmTableRelationships frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitByTableName(QStringLiteral("MARC"));
    // The parents are listed as MARA, T001W, T134, so row 1 is T001W.
    frm.grdParentTables->selectRow(1);
    frm.btnParentTblJump->click();
    EXPECT_EQ(opened, QStringList{"T001W."});
    frm.PreparePopup(frm.grdParentTables);
    EXPECT_TRUE(frm.mnuPopTableInfo->isEnabled());
    EXPECT_FALSE(frm.mnuPopAddSelectedTablesToSubjectArea->isVisible()) << "no subject-areas window is open";
    frm.PreparePopup(frm.grdChildTables);
    EXPECT_FALSE(frm.mnuPopTableInfo->isEnabled()) << "MARC has no children";
    // Triggering a disabled action does nothing in Qt, so the list of opened tables stays at the
    // one entry from the jump.
    frm.mnuPopTableInfo->trigger();
    EXPECT_EQ(opened.size(), 1);

    // A plain widget with this object name stands for the subject-areas window. The two hooks give
    // its description and receive the tables, so the real window is not needed.
    QWidget areas;
    areas.setObjectName(QStringLiteral("frmSubjectAreas"));
    areas.show();
    QStringList added;
    actions->Hooks.SubjectAreaDesc = [&](QWidget* w) { return w == &areas ? QStringLiteral("Materials") : QString(); };
    actions->Hooks.AddAllTablesFromEntityObjList = [&](QWidget* w, const TV_DD_TableList& list) {
        EXPECT_EQ(w, &areas);
        for (int i = 0; i < list.Count(); ++i)
            added << static_cast<TV_DD_Table*>(list.GetEntityObj(i))->DD_TABLENAME();
    };
    // Row 1 is still selected from the jump, hence the singular caption that names T001W.
    frm.PreparePopup(frm.grdParentTables);
    EXPECT_TRUE(frm.mnuPopAddSelectedTablesToSubjectArea->isVisible());
    EXPECT_TRUE(frm.mnuPopSelectedAll->isVisible());
    EXPECT_EQ(frm.mnuPopAddSelectedTablesToSubjectArea->text(), QStringLiteral("Add Table 'T001W' to Subject Area 'Materials'"));
    // Select All changes the selection but not the caption already built, so the popup is prepared
    // once more before its text is compared.
    frm.mnuPopSelectedAll->trigger();
    frm.PreparePopup(frm.grdParentTables);
    EXPECT_EQ(frm.mnuPopAddSelectedTablesToSubjectArea->text(),
              QStringLiteral("Add the selected 3 Tables to Subject Area 'Materials'"));
    frm.mnuPopAddSelectedTablesToSubjectArea->trigger();
    EXPECT_EQ(added, (QStringList{"MARA", "T001W", "T134"}));
    // The child grid keeps its own selection; with no rows it gives an empty list, not a null
    // pointer.
    EXPECT_EQ(frm.GetSelectedChildTablesFromDBGrid()->Count(), 0);

    // A press on a selected row keeps the selection for a drag; released in place it is a plain click,
    // and a double click still opens the details.
    frm.resize(500, 500);
    // The window is sized and shown before visualRect is asked for, so that the click position
    // comes from a grid that is laid out.
    frm.show();
    frm.grdParentTables->selectAll();
    QWidget* viewport = frm.grdParentTables->viewport();
    const QPoint row1 = frm.grdParentTables->visualRect(frm.grdParentTables->model()->index(1, 1)).center();
    auto selected = [&] { return frm.grdParentTables->selectionModel()->selectedRows().size(); };
    ASSERT_EQ(selected(), 3);
    // An ordinary press would reduce the selection to the pressed row at once, and a drag of
    // several tables could never start. The count therefore has to stay at 3 on the press and fall
    // to 1 on the release.
    QTest::mousePress(viewport, Qt::LeftButton, {}, row1);
    EXPECT_EQ(selected(), 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, row1);
    EXPECT_EQ(selected(), 1);
    // Emptied because the earlier jump already recorded the same "T001W." entry, which would hide
    // a double click that did nothing.
    opened.clear();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row1);
    EXPECT_EQ(opened, QStringList{"T001W."});
    // Everything is selected and then cleared: clearSelection drops the selected rows but leaves
    // the current index, which is the state tested next.
    frm.grdParentTables->selectAll();

    // Nothing selected: the caption names the current row, but nothing is added.
    frm.grdParentTables->clearSelection();
    added.clear();
    frm.PreparePopup(frm.grdParentTables);
    frm.mnuPopAddSelectedTablesToSubjectArea->trigger();
    EXPECT_TRUE(added.isEmpty());
    // The hooks hold references to the local widget and list, so they are removed before those go
    // out of scope.
    actions->Hooks.SubjectAreaDesc = nullptr;
    actions->Hooks.AddAllTablesFromEntityObjList = nullptr;
}

// Comparing the pointers before and after the sync call shows that the open window is pointed at
// MARA rather than replaced by a new one. The filter is narrowed in between, so that its reset can
// be seen.
TEST_F(TableRelationshipsTest, ActionModuleKeepsOneWindowAndRetargetsIt)
{
    RegisterTableRelationshipsWindow(*actions);
    actions->TableRelationShow(QStringLiteral("MARC"));
    auto* first = dynamic_cast<TfrmTableRelationships*>(
        actions->GetFirstFormOfClass(QStringLiteral("TfrmTableRelationships")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TableName(), QStringLiteral("MARC"));
    first->OpenList(true, TRelatFilterKW::rfIdent);
    actions->TableRelationShowSyncIfExist(QStringLiteral("MARA"));
    EXPECT_EQ(actions->GetFirstFormOfClass(QStringLiteral("TfrmTableRelationships")), first);
    EXPECT_EQ(first->TableName(), QStringLiteral("MARA"));
    EXPECT_EQ(first->Filter(true), TRelatFilterKW::rfAll);
    EXPECT_EQ(Column(first->grdChildTables, 0), (QStringList{"MAKT", "MARC"}));

    // MARA with a parent and children for the picture.
    Sql(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, "
                       "DD_RELATTYPE) VALUES (8, 'T134', 'MARA', 'N')"));
    // The window has already read MARA, so it is loaded again to pick up the parent just inserted.
    first->InitByTableName(QStringLiteral("MARA"));
    // Laid out and painted as a user sees it: an MDI child of a hidden main window renders blank.
    mainWindow->show();
    // Inside the MDI area the parent widget is the subwindow frame, and it is the frame that must
    // be resized; without a parent the window itself is used. expandedTo takes the larger value
    // per dimension, so the size is at least 560 x 600.
    QWidget* frame = first->parentWidget() ? first->parentWidget() : first;
    frame->resize(frame->sizeHint().expandedTo(QSize(560, 600)));
    first->grdParentTables->selectRow(0);
    // Lets the pending layout and paint events run, so that the picture shows the new size and the
    // selected row.
    QCoreApplication::processEvents();
    const QImage image = first->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture is always rendered and checked for being non-null; the variable just decides
    // whether it is also saved.
    if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("table-relationships.png"))));
    }
}

// The relationships window has to change its table when a details window becomes active, without
// activating itself while doing so.
TEST_F(TableRelationshipsTest, FollowsTheActiveDetailsWindowWithoutTakingItsPlace)
{
    RegisterBrowseWindows(*actions);
    mainWindow->show();
    actions->TableRelationShow(QStringLiteral("MARC"));
    auto* relations = dynamic_cast<TfrmTableRelationships*>(
        actions->GetFirstFormOfClass(QStringLiteral("TfrmTableRelationships")));
    ASSERT_NE(relations, nullptr);
    actions->TableDetailsShow(QStringLiteral("MAKT"));
    QWidget* details = actions->FindFormOfClassWithKey(QStringLiteral("TfrmTableDetail"), QStringLiteral("MAKT"));
    ASSERT_NE(details, nullptr);
    QMdiArea* area = mainWindow->MDIArea();
    // The relationships window is activated first so that the next call is a real change of the
    // active window; activating a subwindow that is already active would signal nothing.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(relations->parentWidget()));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(details->parentWidget()));
    EXPECT_EQ(relations->TableName(), QStringLiteral("MAKT"));
    ASSERT_NE(area->activeSubWindow(), nullptr);
    EXPECT_EQ(area->activeSubWindow()->widget(), details) << "the details window keeps the focus";
}

// Walks through the delete entry from hidden to disabled to enabled, then through a refused and a
// confirmed question. After the confirmation it checks the list, the three relationship tables and
// the values derived from them.
TEST_F(TableRelationshipsTest, DetailsDeleteOnlyRuleBasedOrExtendedRelationshipsAfterAsking)
{
    TfrmTableDetail frm;
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    frm.PreparePopupTreeView(frm.lvField);
    EXPECT_FALSE(frm.mnuPopDeleteRelationship->isVisible()) << "absent on the Fields page";
    frm.pgcDetail->setCurrentIndex(2);
    // Selects the row whose parent table, shown in column 3, has this name, then rebuilds the
    // popup for it. If several rows match, the last one wins, so it suits parents that occur once,
    // such as T134 and T001W.
    auto selectRelation = [&](const QString& AParent) {
        for (int r = 0; r < frm.lvRelation->topLevelItemCount(); ++r)
            if (frm.lvRelation->topLevelItem(r)->text(3) == AParent) {
                frm.lvRelation->clearSelection();
                frm.lvRelation->setCurrentItem(frm.lvRelation->topLevelItem(r));
            }
        frm.PreparePopupTreeView(frm.lvRelation);
    };
    selectRelation(QStringLiteral("T134"));
    EXPECT_TRUE(frm.mnuPopDeleteRelationship->isVisible());
    EXPECT_FALSE(frm.mnuPopDeleteRelationship->isEnabled()) << "relationships from the ERP stay";
    selectRelation(QStringLiteral("T001W"));
    ASSERT_TRUE(frm.mnuPopDeleteRelationship->isEnabled());
    const int rows = frm.lvRelation->topLevelItemCount();
    {
        // Enter keeps it: the question's default is Cancel.
        talvex::test::ScriptedMessageBoxes boxes{talvex::test::ScriptedMessageBoxes::Enter};
        frm.mnuPopDeleteRelationship->trigger();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Do you really want to Delete the selected Extended Relationship?"));
    }
    EXPECT_EQ(frm.lvRelation->topLevelItemCount(), rows);
    // Relationship 1 is T001W to MARC; the list and the database must both be unchanged after the
    // refusal.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID = 1")), QStringLiteral("1"));
    {
        talvex::test::ScriptedMessageBoxes boxes{mrOk};
        frm.mnuPopDeleteRelationship->trigger();
    }
    EXPECT_EQ(frm.lvRelation->topLevelItemCount(), rows - 1);
    // The rows were T134, MARA (MATNR), T001W, MARA (PSTAT). With T001W removed, the selection
    // moves up to the MARA row before it.
    ASSERT_NE(frm.SelectedRelation(), nullptr) << "the row before the deleted one is selected";
    EXPECT_EQ(frm.SelectedRelation()->ParentTable, QStringLiteral("MARA"));
    for (const char* table : {"DD_RELATIONSHIP", "DD_RELATIONSHIPITEM", "DD_RELATIONSHIP_DESC"})
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DD_RELATIONSHIP_ID = 1").arg(QLatin1String(table))),
                  QStringLiteral("0"))
            << table;
    // MARC keeps MARA (twice) and T134 as parents; T001W keeps MAKT as its child.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(DD_TABLENAME||':'||NUMBER_OF_PARENT_TABLES||'/'||"
                                    "NUMBER_OF_CHILD_TABLES, ' ') FROM (SELECT * FROM DD_TABLE WHERE DD_TABLENAME IN "
                                    "('MARC','T001W') ORDER BY DD_TABLENAME)")),
              QStringLiteral("MARC:3/0 T001W:0/1"));
    // WERKS must lose its reference to T001W along with the relationship, while MATNR still points
    // to MARA. IFNULL turns the missing parent into a visible dash, as joining a NULL would drop
    // the whole entry.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(DD_FIELDNAME||'>'||IFNULL(DD_PARENT_TABLENAME,'-'), ' ') FROM "
                                    "(SELECT * FROM DD_FIELD WHERE DD_TABLENAME = 'MARC' AND DD_FIELDNAME IN "
                                    "('MATNR','WERKS') ORDER BY DD_FIELDNAME)")),
              QStringLiteral("MATNR>MARA WERKS>-"));
}

// Adding from the details window hands over both ends of a relationship, the parents of the
// selected rows and the table itself.
TEST_F(TableRelationshipsTest, DetailsHandSelectedRelationshipsToTheSubjectArea)
{
    TfrmTableDetail frm;
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    frm.pgcDetail->setCurrentIndex(2);
    frm.PreparePopupTreeView(frm.lvRelation);
    EXPECT_FALSE(frm.mnuPopAddRelatsToSubjectArea->isVisible()) << "no subject-areas window is open";
    QWidget areas;
    areas.setObjectName(QStringLiteral("frmSubjectAreas"));
    areas.show();
    QStringList added;
    actions->Hooks.SubjectAreaDesc = [](QWidget*) { return QStringLiteral("Materials"); };
    actions->Hooks.AddAllTablesFromEntityObjList = [&](QWidget*, const TV_DD_TableList& list) {
        for (int i = 0; i < list.Count(); ++i)
            added << static_cast<TV_DD_Table*>(list.GetEntityObj(i))->DD_TABLENAME();
    };
    // Rows: T134 (no child field), MARA (MATNR), T001W (WERKS), MARA (PSTAT); the first is selected.
    frm.PreparePopupTreeView(frm.lvRelation);
    EXPECT_EQ(frm.mnuPopAddRelatsToSubjectArea->text(), QStringLiteral("Add selected relationship to Subject Area 'Materials'"));
    // Adds row 2 to the row 0 already selected, so the caption changes to the plural with a count
    // of 2.
    frm.lvRelation->topLevelItem(2)->setSelected(true);
    frm.PreparePopupTreeView(frm.lvRelation);
    EXPECT_TRUE(frm.mnuPopSelectAllRelats->isVisible());
    EXPECT_EQ(frm.mnuPopAddRelatsToSubjectArea->text(),
              QStringLiteral("Add the selected 2 relationships to Subject Area 'Materials'"));
    frm.mnuPopAddRelatsToSubjectArea->trigger();
    // Each row adds this table after the parent of a selected row.
    EXPECT_EQ(added, (QStringList{"T134", "MARC", "MARC", "T001W", "MARC", "MARC"}));
    actions->Hooks.SubjectAreaDesc = nullptr;
    actions->Hooks.AddAllTablesFromEntityObjList = nullptr;
}

// The sub-menu has one entry per tree that holds the table, and choosing an entry passes on the
// tree's ID with the table name.
TEST_F(TableRelationshipsTest, DetailsFindTableInListsTheTreesHoldingTheTable)
{
    AddThreeTrees();
    // MARC goes into trees 6 and 4, and MARA alone into tree 8, so the third tree must not be
    // offered for MARC.
    Sql(QStringLiteral("INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (6, 5, 'MARC'), "
                       "(4, 7, 'MARC'), (8, 9, 'MARA')"));
    TalvexProgSetting->CurrentRepoLanguage_ID = QStringLiteral("E");
    QList<QPair<int, QString>> shown;
    BrowseHooks().ERPHierarchyShowByTableName = [&](int id, const QString& t) { shown << qMakePair(id, t); };
    TfrmTableDetail frm;
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    frm.PreparePopupTreeView(frm.lvField);
    ASSERT_NE(frm.mnuPopFindTableInTree, nullptr);
    EXPECT_EQ(frm.mnuPopTreeView->actions().first(), frm.mnuPopFindTableInTree->menuAction());
    EXPECT_TRUE(frm.mnuPopFindTableInTree->menuAction()->isEnabled());
    QStringList captions;
    for (QAction* a : frm.mnuPopFindTableInTree->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Logistics", "Materials"}));
    // The second entry, Materials, must report tree 6, which shows that each entry carries the ID
    // of its own tree.
    frm.mnuPopFindTableInTree->actions()[1]->trigger();
    EXPECT_EQ(shown, (QList<QPair<int, QString>>{qMakePair(6, QStringLiteral("MARC"))}));
    frm.PreparePopupTreeView(frm.lvField);
    // Entries left over from the first opening would make this 4 instead of 2.
    EXPECT_EQ(frm.mnuPopFindTableInTree->actions().size(), 2) << "opening again rebuilds the sub-menu";
}

} // namespace
