// The model overview, its search dialog and the table and view details windows on the fixture
// repository, offscreen. With TALVEX_SCREENSHOT_DIR set, each window is also written there as a PNG.
#include "BrowserFixture.h"
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "StatementTrace.h"
#include "dac/DacSQLiteCursor.h"
#include "details/BrowseHooks.h"
#include "overview/fSelect.h"
#include "overview/fSelectTableQBE.h"
#include "details/fTableDetail.h"
#include "details/fViewDetail.h"
#include "relationships/fTableRelationships.h"
#include "kwCompSaver.h"
#include "kwDBGridsAssist.h"
#include "kwFAsQry.h"
#include "kwfFormStandardGrid.h"
#include "kwQryCtr.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "export/kwExportDataSetOptionForm.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include <QApplication>
#include <QScopedValueRollback>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace browsertest;
using talvex::test::ScriptedModal;

namespace {

// Collects the texts of one column from the top-level rows, top to bottom. Sorting a tree widget
// moves its items, so the returned order is the order on screen, and the tests use it to check
// both content and sorting. Child items are not visited.
QStringList ListColumn(const QTreeWidget* AList, int AColumn)
{
    QStringList texts;
    for (int r = 0; r < AList->topLevelItemCount(); ++r)
        texts << AList->topLevelItem(r)->text(AColumn);
    return texts;
}

// Takes the larger of size hint and 1000 x 620 in each direction: a hint of 1200 x 500 gives 1200
// x 620. The window stays shown at that size afterwards, so later steps of the calling test run on
// a visible window. A failed ASSERT leaves this helper only; the caller carries on.
void Render(QWidget& AWindow, const char* AFile)
{
    AWindow.resize(AWindow.sizeHint().expandedTo(QSize(1000, 620)));
    AWindow.show();
    // The window is painted into an image whether or not a directory is set, so the painting code
    // runs in an ordinary test run too.
    const QImage image = AWindow.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // An unset variable and an empty one both give an empty byte array here, and both skip the
    // saving.
    if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(AFile))));
    }
}

// The browse windows open further windows and start exports through the global BrowseHooks(). The
// fixture puts recorders in two of these hooks, so a test can read in opened and exported what a
// click asked for, without a second window or a real source export.
class BrowseWindowsTest : public BrowserDb
{
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        // This copy must be made before the recorders are set. Taken later, it would carry lambdas
        // holding this fixture's this pointer, and TearDown would leave them in the global hooks
        // after the fixture is gone.
        saved = BrowseHooks();
        // A request is noted as table, dot, field: "T001W.WERKS". A table opened without a field
        // ends in the dot, as in "MARA.", which is why some tests compare with a trailing dot.
        BrowseHooks().TableDetailsShow = [this](const QString& t, const QString& f) { opened << t + QLatin1Char('.') + f; };
        BrowseHooks().ExportSourceData = [this](const QStringList& names) { exported << names; };
    }
    void TearDown() override
    {
        // Assigns the whole hook set, so hooks that a test body replaced itself are put back too.
        // Those lambdas often capture locals of the test by reference and must not be called
        // later.
        BrowseHooks() = saved;
        BrowserDb::TearDown();
    }

    // The tables MARA and MARC listed in the overview's grid.
    static TDBGridKW* SearchMarTables(TfrmSelect& AFrm)
    {
        // The criterion goes into the form's own query-by-example dataset, and Search then reads
        // it from there, so this order matters. In the fixture MAR% finds MARA and MARC but leaves
        // out MAKT, which makes the two rows the callers count on.
        TSelectListsKW::SetCriterion(AFrm.Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"),
                                     TSQLCompOperator::SQLCompOp_Like, QStringLiteral("MAR%"));
        AFrm.Search(TSelectPageKW::Tables);
        return AFrm.Grid(TSelectPageKW::Tables);
    }

    // The hooks as they were before the test, held by value.
    TBrowseHooksKW saved;
    // One entry for each request to show table details, in call order.
    QStringList opened;
    // One list of table names for each source export, so its size tells how often the export was
    // called and not how many tables it took.
    QList<QStringList> exported;
};

TEST_F(BrowseWindowsTest, TableDetailsShowFieldsInOrderKeyIndexFirstAndRelationships)
{
    auto frm = std::make_unique<TfrmTableDetail>();
    // The window belongs to the unique_ptr. With this attribute set, closing it would delete it a
    // first time behind the owner's back. The tests below switch it off for their windows on the
    // stack for the same reason.
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    frm->InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Table: MARC | Plant Data for Material"));
    EXPECT_EQ(ListColumn(frm->lvField, 0), (QStringList{"MANDT", "MATNR", "WERKS", "PSTAT", "MMSTA", "LVORM"}));
    // Key or not, every field has the mark's room, so the names start in one column.
    for (int i = 0; i < frm->lvField->topLevelItemCount(); ++i)
        EXPECT_FALSE(frm->lvField->topLevelItem(i)->icon(0).isNull()) << frm->lvField->topLevelItem(i)->text(0).toStdString();
    // The flags tell which lists have been read. The lists for indexes, relations and views are
    // still empty here, so the test switches to their page before it looks at them.
    EXPECT_TRUE(frm->FFieldLVFilled);
    EXPECT_FALSE(frm->FRelatLVFilled || frm->FIndexLVFilled || frm->FViewLVFilled) << "other pages fill when shown";
    // The first field is selected; MATNR's data element has the first description: its page is pressed.
    EXPECT_EQ(frm->Box(QStringLiteral("edtFieldName"))->text(), QStringLiteral("MANDT"));
    // Page n of pcDescriptions goes with DescButtons[n], so the page and the checked button are
    // tested as a pair.
    EXPECT_EQ(frm->pcDescriptions->currentIndex(), 2);
    EXPECT_TRUE(frm->DescButtons[2]->isChecked());
    // The button depends on the selected field: it is off for MANDT and comes on below for WERKS,
    // whose parent table is T001W.
    EXPECT_FALSE(frm->btnShowParentTable->isEnabled());

    // The caption is given in lower case while the field is WERKS: the lookup ignores case.
    frm->SetCurrentFieldByCaption(QStringLiteral("werks"));
    EXPECT_EQ(frm->SelectedField()->Name, QStringLiteral("WERKS"));
    EXPECT_EQ(frm->Box(QStringLiteral("edtParentTable"))->text(), QStringLiteral("T001W"));
    EXPECT_EQ(frm->Box(QStringLiteral("edtEntityTable"))->text(), QStringLiteral("T001W"));
    EXPECT_TRUE(frm->btnShowParentTable->isEnabled());
    // The buttons follow the newly selected field: WERKS enables number 4 and leaves number 0 off.
    // The page itself does not jump to one of the enabled buttons, so a reader can step through
    // the fields and compare the same kind of description.
    EXPECT_TRUE(frm->DescButtons[4]->isEnabled());
    EXPECT_FALSE(frm->DescButtons[0]->isEnabled());
    EXPECT_EQ(frm->pcDescriptions->currentIndex(), 2) << "selecting a field keeps the page shown";
    // The click goes through the TableDetailsShow hook, where the fixture notes it. Comparing the
    // whole list also shows that one click makes one request.
    frm->btnShowParentTable->click();
    EXPECT_EQ(opened, QStringList{"T001W.WERKS"});
    Render(*frm, "table-details-fields.png");

    // Posit sorts numerically, twice descending.
    frm->lvField->header()->sectionClicked(1);
    // Compared as text, the same positions would come out as 1,10,2,3,4,9, so the 9 and 10 in the
    // fixture are what tell the two ways of sorting apart.
    EXPECT_EQ(ListColumn(frm->lvField, 1).join(u','), QStringLiteral("1,2,3,4,9,10"));
    frm->lvField->header()->sectionClicked(1);
    EXPECT_EQ(ListColumn(frm->lvField, 1).join(u','), QStringLiteral("10,9,4,3,2,1"));

    // Switching the page is what fills its lists; the checks below would otherwise see them empty.
    frm->pgcDetail->setCurrentIndex(3);
    // By name MARC~D would come before XPK_MARC, so this order cannot come from sorting the names.
    EXPECT_EQ(ListColumn(frm->lvIndex, 0), (QStringList{"XPK_MARC", "MARC~D"})) << "the key index leads whatever its name";
    // No index has been chosen yet: the first one is current once the page is filled, and its
    // fields are listed at once.
    EXPECT_EQ(ListColumn(frm->lvIdxIndex_Items, 0), (QStringList{"MANDT", "MATNR", "WERKS"}));
    frm->lvIndex->setCurrentItem(frm->lvIndex->topLevelItem(1));
    // Column 2 holds the sort direction of each index field. The second index has two fields, one
    // of them descending, so a fixed "Asc" would be noticed.
    EXPECT_EQ(ListColumn(frm->lvIdxIndex_Items, 2), (QStringList{"Asc", "Desc"}));
    Render(*frm, "table-details-indexes.png");

    frm->pgcDetail->setCurrentIndex(2);
    EXPECT_EQ(ListColumn(frm->lvRelation, 0), (QStringList{"???", "MATNR", "WERKS"}));
    EXPECT_EQ(ListColumn(frm->lvRelation, 3), (QStringList{"T134", "MARA", "T001W"}));
    // The first relationship is current after filling, so both member lists already belong to
    // T134. The constant ROH is marked <Const> and the asterisk <Generic> in the column next to
    // it.
    EXPECT_EQ(ListColumn(frm->lvRelMembers, 0), (QStringList{"ROH", "*"}));
    EXPECT_EQ(ListColumn(frm->lvRelMembers, 1), (QStringList{"<Const>", "<Generic>"}));
    EXPECT_EQ(ListColumn(frm->lvRelFKMembers, 0), (QStringList{"MTART", "MANDT"}));
    frm->lvRelation->clearSelection();
    // Row 2 is the relationship to T001W. Making it current must refresh the parent table box and
    // the long description, which until now belonged to T134.
    frm->lvRelation->setCurrentItem(frm->lvRelation->topLevelItem(2));
    EXPECT_EQ(frm->Box(QStringLiteral("edtRelatParentTable"))->text(), QStringLiteral("T001W | Plants/Branches"));
    EXPECT_EQ(frm->Memo(QStringLiteral("memRelatLongDesc"))->toPlainText(),
              QStringLiteral("Each plant row of a material names its plant"));
    Render(*frm, "table-details-relations.png");

    frm->pgcDetail->setCurrentIndex(0);
    // The view names are in column 1 of this list, not in column 0 as in the other lists of the
    // window.
    EXPECT_EQ(ListColumn(frm->lvViewList, 1), QStringList{"V_MARC_PLANT"});
    EXPECT_TRUE(frm->btnShowView->isEnabled());
    EXPECT_EQ(frm->Box(QStringLiteral("edtPhysicalTableName"))->text(), QStringLiteral("MARC"));
    Render(*frm, "table-details-info.png");
}

TEST_F(BrowseWindowsTest, TableDetailsOpenWithFieldTextsWholeAndTheRelationsHeightForTheMemberLists)
{
    // Opened as the program opens it in a work area of a 1280 x 800 screen: shown at its empty content's size,
    // then fitted to the content once the table arrived.
    TfrmTableDetail frm;
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    // The room the window may take, a little less than the screen named above. Both calls of
    // S_OpeningSize get the same area, so any difference between the two sizes comes from the
    // content.
    const QSize area(1270, 690);
    frm.resize(S_OpeningSize(frm, area));
    frm.show();
    frm.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    frm.resize(S_OpeningSize(frm, area));
    // Qt delivers layout changes as posted events. Without this call the column widths and heights
    // could still be those from before the resize.
    QCoreApplication::processEvents();
    const QFontMetrics fm(frm.lvField->font());
    // The text is measured in the list's own font, so the check holds whatever font and resolution
    // the test machine has. The text is a long field description, so a column left at a default
    // width would cut it.
    EXPECT_GE(frm.lvField->columnWidth(2), fm.horizontalAdvance(QStringLiteral("Flag for deletion at plant level")));
    // A scroll bar whose maximum is 0 has nothing to scroll, which means the columns together fit
    // into the visible width.
    EXPECT_EQ(frm.lvField->horizontalScrollBar()->maximum(), 0) << "every column of the field list shows whole";

    frm.pgcDetail->setCurrentIndex(2);
    // The relations page was hidden until now, so its widgets get their real geometry once these
    // events have run.
    QCoreApplication::processEvents();
    // The check is a proportion, not a number of pixels: a description 60 high needs member lists
    // of at least 121. It is made for both descriptions, as either could take the height away from
    // the lists.
    for (const char* memo : {"memRelatLongDesc", "memRelatTechDesc"})
        EXPECT_GT(frm.lvRelMembers->height(), 2 * frm.Memo(QString::fromLatin1(memo))->height())
            << "the member lists take the height, not the description " << memo;
    // The two member lists are read next to each other and so must have equal heights.
    EXPECT_EQ(frm.lvRelFKMembers->height(), frm.lvRelMembers->height());
}

// T001W is the parent in a relationship of MARC and still lists none here: the page shows the
// relationships in which the table is the child. With no row to select, the boxes must be empty
// and the button off rather than keep some earlier state.
TEST_F(BrowseWindowsTest, TableWithoutRelationshipsShowsEmptyRelationsPage)
{
    TfrmTableDetail frm;
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("T001W"), {}));
    frm.pgcDetail->setCurrentIndex(2);
    EXPECT_EQ(frm.lvRelation->topLevelItemCount(), 0);
    EXPECT_TRUE(frm.Box(QStringLiteral("edtRelatParentTable"))->text().isEmpty());
    EXPECT_FALSE(frm.btnRelShowParentTable->isEnabled());
    EXPECT_EQ(frm.lvRelMembers->topLevelItemCount(), 0);
}

TEST_F(BrowseWindowsTest, ViewDetailsShowBaseTablesAndViewFields)
{
    TfrmViewDetail frm;
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    // A view is read by type and name together; the fixture has views of the types DB and B1.
    frm.InitWithV_View(TViewDetailKW::Read(QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT"), {}));
    // The check leaves out how the title begins and prints the whole title when it fails.
    EXPECT_TRUE(frm.windowTitle().endsWith(QStringLiteral(": V_MARC_PLANT | Materials per plant"))) << frm.windowTitle().toStdString();
    EXPECT_EQ(ListColumn(frm.lvViewFields, 0), (QStringList{"MATNR", "NAME1", "STATUS", "VMSTA"}));
    // The first view field is current after filling, and the box shows the table it comes from as
    // name and description with " | " between.
    EXPECT_EQ(frm.Box(QStringLiteral("edtTableName"))->text(), QStringLiteral("MARC | Plant Data for Material"));
    EXPECT_EQ(frm.pcDescriptions->currentIndex(), 2);
    frm.lvViewFields->setCurrentItem(frm.lvViewFields->topLevelItem(2));
    // STATUS has no source table. The box is still put together from two parts, both empty, so the
    // bare separator is left, and there is nothing for the button to open.
    EXPECT_EQ(frm.Box(QStringLiteral("edtTableName"))->text(), QStringLiteral(" | "));
    EXPECT_FALSE(frm.btnShowTableDetails->isEnabled());
    frm.lvViewFields->setCurrentItem(frm.lvViewFields->topLevelItem(3));
    // MVKE has a name but no description, so nothing follows the separator. The button is on all
    // the same: it goes by the table name, not by the description.
    EXPECT_EQ(frm.Box(QStringLiteral("edtTableName"))->text(), QStringLiteral("MVKE | "));
    EXPECT_TRUE(frm.btnShowTableDetails->isEnabled());
    // Back to the first field, so that the picture shows a field with a complete source table.
    frm.lvViewFields->setCurrentItem(frm.lvViewFields->topLevelItem(0));
    Render(frm, "view-details-fields.png");
    frm.pgcDetail->setCurrentIndex(0);
    // MVKE, named by a view field above, is not in this list: the base tables are not gathered
    // from the fields' table names.
    EXPECT_EQ(ListColumn(frm.lvTableList, 0), (QStringList{"MARC", "T001W"}));
    EXPECT_EQ(frm.Box(QStringLiteral("edtLogicalViewName"))->text(), QStringLiteral("MaterialPlant"));
    Render(frm, "view-details-info.png");
}

TEST_F(BrowseWindowsTest, OverviewSearchesAndOffersSourceExportOnlyForTables)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Model Overview [Tables]"));
    EXPECT_FALSE(frm.CanShowTableInfo()) << "the lists stay closed until a search";
    // isHidden() asks whether the widget itself was hidden. The form has not been shown yet, so
    // isVisible() would be false for any of its children and prove nothing.
    EXPECT_TRUE(frm.LimitLabel(TSelectPageKW::Tables)->isHidden());
    TSelectListsKW::SetCriterion(frm.Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"), TSQLCompOperator::SQLCompOp_Like,
                                 QStringLiteral("MAR%"));
    frm.Search(TSelectPageKW::Tables);
    EXPECT_TRUE(frm.CanShowTableInfo());
    EXPECT_EQ(frm.Grid(TSelectPageKW::Tables)->model()->rowCount(), 2);
    // The framework grid shows only the designed columns, titled by the meta model.
    ASSERT_EQ(frm.Grid(TSelectPageKW::Tables)->Columns().Count(), 5);
    EXPECT_EQ(frm.Grid(TSelectPageKW::Tables)->Columns().Items(0).FieldName(), QStringLiteral("DD_TABLENAME"));
    EXPECT_EQ(frm.Grid(TSelectPageKW::Tables)->ColumnTitle(frm.Grid(TSelectPageKW::Tables)->Columns().Items(0)),
              QStringLiteral("Table"));
    EXPECT_EQ(frm.CountLabel(TSelectPageKW::Tables)->text(), QStringLiteral("No of Records: 2"));
    EXPECT_FALSE(frm.ClearButton(TSelectPageKW::Tables)->isHidden());

    // Sets up which items the menu offers, without opening it: a menu run with exec would wait for
    // the user and stop the test.
    frm.PrepareSelectPopup(TSelectPageKW::Tables);
    // An action that does not exist counts as not visible, so a renamed item makes the positive
    // checks fail instead of crashing the test. The negative checks cannot tell a missing item
    // from a hidden one.
    auto visible = [&](const char* name) {
        QAction* a = frm.mnuPopUpSelect->findChild<QAction*>(QString::fromLatin1(name));
        return a && a->isVisible();
    };
    EXPECT_TRUE(visible("mnuPopExportSourceData"));
    EXPECT_TRUE(visible("mnuPopExportSourceDataBetaBatchMode"));
    // The batch command works on the full list without a selection and hands over all names in one
    // call: one entry in exported, holding both tables.
    frm.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopExportSourceDataBetaBatchMode"))->trigger();
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0], (QStringList{"MARA", "MARC"}));
    frm.mnuPopTableInfoClick();
    EXPECT_FALSE(opened.isEmpty());
    Render(frm, "model-overview-tables.png");

    // On the Views page the source export would act on the tables list: it is not offered there.
    frm.SetActivePage(TSelectPageKW::Views);
    frm.Search(TSelectPageKW::Views);
    // The tables found earlier are still in their list, yet CanShowTableInfo() turns false: the
    // answer depends on the page shown as well as on its rows.
    EXPECT_TRUE(frm.CanShowViewInfo());
    EXPECT_FALSE(frm.CanShowTableInfo());
    // The menu is shared by the pages, so it has to be prepared again after the page change before
    // its items can be checked.
    frm.PrepareSelectPopup(TSelectPageKW::Views);
    EXPECT_TRUE(visible("mnuPopViewInfo"));
    EXPECT_FALSE(visible("mnuPopExportSourceData"));
    EXPECT_FALSE(visible("mnuPopExportSourceDataBetaBatchMode"));
    EXPECT_FALSE(visible("mnuPopFindTableInTree"));

    // One call switches to the Domains page, finds the domain and fills its details. The title,
    // the value list and the name box check these three results.
    frm.ShowDomain(QStringLiteral("PSTAT_D"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Model Overview [Domains]"));
    EXPECT_EQ(ListColumn(frm.lvDomainValue, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(frm.DetailBox(QStringLiteral("doName"))->text(), QStringLiteral("PSTAT_D"));
    Render(frm, "model-overview-domains.png");
}

TEST_F(BrowseWindowsTest, OverviewReadsTheValuesOfEachCurrentDomainOnce)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    // The page is changed before the trace starts, so statements caused by the change itself are
    // not counted.
    frm.SetActivePage(TSelectPageKW::Domains);
    QStringList statements;
    // The trace writes each statement run on the repository's SQLite connection into the list. It
    // is declared after the list and is therefore destroyed first, so it cannot write into a list
    // that is gone.
    talvex::test::TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
    // Counts anew at each call, by looking for the name of the values view in the statement texts.
    // The numbers below are running totals: 1, then 2, then 3.
    const auto valueReads = [&] { return statements.filter(QStringLiteral("V_DD_DOMAINVALUE")).size(); };
    TSelectListsKW::SetCriterion(frm.Lists().qbeV_DD_Domain, QStringLiteral("DD_DOMAINNAME"),
                                 TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
    frm.Search(TSelectPageKW::Domains);
    EXPECT_EQ(frm.DetailBox(QStringLiteral("doName"))->text(), QStringLiteral("MANDT"));
    // The search makes MANDT current, and its values are read for that one row. A total above 1
    // would mean that rows passed on the way, or a second fill, had also gone to the database.
    EXPECT_EQ(valueReads(), 1) << statements.join(u'\n').toStdString();

    TDBGridKW* grid = frm.Grid(TSelectPageKW::Domains);
    // The domains come in name order, MANDT, MATNR, PSTAT_D, WERKS_D, so row 2 is PSTAT_D. Jumping
    // over MATNR must not read its values.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    EXPECT_EQ(frm.DetailBox(QStringLiteral("doName"))->text(), QStringLiteral("PSTAT_D"));
    EXPECT_EQ(ListColumn(frm.lvDomainValue, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(valueReads(), 2) << statements.join(u'\n').toStdString();
    // A new search reads the values of its current domain again.
    frm.Search(TSelectPageKW::Domains);
    EXPECT_EQ(frm.DetailBox(QStringLiteral("doName"))->text(), QStringLiteral("MANDT"));
    // MANDT has no values. The values A and B of the domain shown before must be gone, and the
    // read is still counted, so an empty result does not come from skipping the read.
    EXPECT_TRUE(frm.lvDomainValue->topLevelItemCount() == 0);
    EXPECT_EQ(valueReads(), 3) << statements.join(u'\n').toStdString();
}

// Every value a detail field shows starts at its first character, also where a row change or a new result
// sets the same value again (a long domain name showed ":GENERIC_DOMAIN_CHAR_12>" without its "<").
TEST_F(BrowseWindowsTest, DetailFieldsShowTheirValuesFromTheStartAfterEachRowChange)
{
    // Checks the filled detail fields of a window. Setting the text of a QLineEdit puts the cursor
    // at its end, and a text longer than the field is then scrolled to that end, so cursor
    // position 0 is the sign that the beginning is in sight.
    const auto shownFromStart = [](const QWidget& AWindow, const char* AWhen) {
        int values = 0;
        for (const QLineEdit* line : AWindow.findChildren<QLineEdit*>()) {
            // Editable fields such as the filters are left out, as their cursor belongs to the
            // user. Empty fields are left out because they would pass without showing anything.
            if (!S_IsReadOnlyLook(*line) || line->text().isEmpty())
                continue;
            ++values;
            EXPECT_EQ(line->cursorPosition(), 0) << AWhen << ": " << line->objectName().toStdString() << " = "
                                                 << line->text().toStdString();
        }
        // Without this count the check would pass when no field was found at all, for example
        // because the details had not been filled.
        EXPECT_GT(values, 0) << AWhen;
    };
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.resize(900, 500);
    frm.show();
    for (TSelectPageKW page : {TSelectPageKW::DataElements, TSelectPageKW::Domains}) {
        frm.SetActivePage(page);
        frm.Search(page);
        shownFromStart(frm, "a search");
        TDBGridKW* grid = frm.Grid(page);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        shownFromStart(frm, "the next row");
        // The same rows come back, so the fields receive the texts they already have. That path
        // must put the cursor at the start too.
        frm.Search(page);
        shownFromStart(frm, "the same search again");
    }
    frm.ShowDomain(QStringLiteral("PSTAT_D"));
    shownFromStart(frm, "a domain shown");

    // The field list of table details: fields of one data type show the same type text one after the other.
    TfrmTableDetail details;
    details.setAttribute(Qt::WA_DeleteOnClose, false);
    details.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    details.show();
    // MANDT is current when the window opens, so the first name here is already a change of row.
    for (const char* field : {"matnr", "werks", "pstat", "mmsta"}) {
        details.SetCurrentFieldByCaption(QString::fromLatin1(field));
        shownFromStart(details, field);
    }
}

// Each way of searching lays out its page once: on a dictionary of 100,000 tables the columns' best fit
// reads every row, so a second pass doubled the wait.
TEST_F(BrowseWindowsTest, EachSearchOfTheOverviewLaysOutItsPageOnce)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    int refreshes = 0;
    // The menu refresh serves as the counter: the test takes one call of this hook as one pass
    // over the page. The hook is global, and TearDown puts the earlier one back.
    BrowseHooks().UpdateFMainMenuItems = [&](QWidget*) { ++refreshes; };
    const std::pair<const char*, std::function<void()>> searches[] = {
        {"search", [&] { frm.Search(TSelectPageKW::Tables); }},
        {"tables using a domain", [&] { frm.SearchTblsUsingDomain(QStringLiteral("PSTAT_D")); }},
        {"tables using a data element", [&] { frm.SearchTblsUsingDataElement(QStringLiteral("WERKS_D")); }},
        {"a domain shown", [&] { frm.ShowDomain(QStringLiteral("PSTAT_D")); }},
        {"advanced search, Ok", [&] {
             // AdvancedSearch waits in a modal dialog, so whatever answers it has to be in place
             // before the call. It lives until the end of this case and cannot answer dialogs of
             // another one.
             ScriptedModal ok([](QDialog& ADialog) {
                 ADialog.done(QDialog::Accepted);
                 return int(QDialog::Accepted);
             });
             frm.SetActivePage(TSelectPageKW::Tables);
             // Reset once more, directly before the command, so that the page change above is not
             // counted as part of the search.
             refreshes = 0;
             frm.AdvancedSearch(TSelectPageKW::Tables);
         }},
    };
    for (const auto& [name, search] : searches) {
        frm.SetActivePage(TSelectPageKW::Tables);
        refreshes = 0;
        search();
        // Changing the page shown refreshes the menus too: counted apart from the search.
        const int pageChanges = frm.ActivePage() == TSelectPageKW::Tables ? 0 : 1;
        EXPECT_EQ(refreshes - pageChanges, 1) << name;
    }
    // Looks at the results as well: a search that did nothing would also not lay out its page
    // twice.
    EXPECT_EQ(frm.DetailBox(QStringLiteral("doName"))->text(), QStringLiteral("PSTAT_D"));
    EXPECT_GT(frm.Grid(TSelectPageKW::Tables)->model()->rowCount(), 0);
}

TEST_F(BrowseWindowsTest, OverviewOpensOnTheNameFieldAndADoubleClickOpensTheRow)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.resize(900, 500);
    frm.show();
    QWidget* name = frm.NameFilter(TSelectPageKW::Tables);
    ASSERT_TRUE(frm.focusWidget());
    // The name filter may be a compound widget whose inner edit field takes the focus, so the
    // widget itself and a descendant of it are both accepted.
    EXPECT_TRUE(frm.focusWidget() == name || name->isAncestorOf(frm.focusWidget()));

    frm.Search(TSelectPageKW::Tables);
    TDBGridKW* grid = frm.Grid(TSelectPageKW::Tables);
    QWidget* viewport = grid->viewport();
    // The current row's first cell, clicked and then double-clicked where the pointer is: the details open.
    for (int row : {0, 2}) {
        // visualRect gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the grid.
        const QPoint cell = grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
        // If the single clicks have opened an editor over the cell, a real double click would land
        // on that editor and not on the viewport. The event is therefore sent to whatever widget
        // lies under the point, with the position converted to its coordinates.
        QWidget* under = viewport->childAt(cell);
        QWidget* target = under ? under : viewport;
        // Cleared after the single clicks, so that the comparison below is about the double click
        // alone.
        opened.clear();
        QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(viewport, cell));
        EXPECT_EQ(opened, QStringList{grid->model()->index(row, 0).data().toString() + QLatin1Char('.')}) << row;
    }
}

TEST_F(BrowseWindowsTest, AdvancedSearchEditsTheOverviewCriteria)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    TfrmSelectTableQBE dlg(&frm);
    dlg.Init(&frm);
    // Looks up the field at each call, so the checks see its current state after each step of the
    // dialog.
    auto posit = [&]() -> db::Field& { return frm.Lists().qbe_V_Field_Header2.FieldByName(QStringLiteral("POSIT")); };
    // The 2 picks the second field row of the dialog, whose criteria are in qbe_V_Field_Header2.
    // Going up from an empty position starts at 1 and changes the comparison to equality, since a
    // position is meant exactly.
    dlg.PositUpDown(2, true);
    // The position column is numeric: "0001" is stored as 1.
    EXPECT_EQ(posit().AsString().toInt(), 1);
    EXPECT_EQ(TFieldSkemaHelperKW::SQLCompOperator(posit()), TSQLCompOperator::SQLCompOp_Eq);
    // Going down from 1 does not store 0: the criterion becomes empty and the comparison falls
    // back to Like, the state before the first step.
    dlg.PositUpDown(2, false);
    EXPECT_TRUE(posit().IsNull());
    EXPECT_EQ(TFieldSkemaHelperKW::SQLCompOperator(posit()), TSQLCompOperator::SQLCompOp_Like);

    // A data element criterion entered through the dialog, OK: the overview lists the tables using it.
    TSelectListsKW::SetCriterion(frm.Lists().qbe_V_Field_Header, QStringLiteral("DD_DATAELEMENTNAME"),
                                 TSQLCompOperator::SQLCompOp_Eq, QStringLiteral("WERKS_D"));
    // Finishing the dialog with Accepted is enough to make the overview search, although the
    // dialog was not shown.
    dlg.done(QDialog::Accepted);
    EXPECT_EQ(frm.Grid(TSelectPageKW::Tables)->model()->rowCount(), 2);
    Render(dlg, "table-search-dialog.png");
    dlg.ClearFilter();
    // Clearing in the dialog must reach the overview's query itself. A condition left there would
    // go on limiting later searches.
    EXPECT_FALSE(frm.Lists().qryV_DD_Table.IsQBEClause());
}

TEST_F(BrowseWindowsTest, ACriterionOfTheAdvancedSearchStaysInSightUntilCleared)
{
    // Tables with a field WERKS (MARC, T001W) and then a name search that none of them matches; the views
    // likewise with the view field NAME1 (V_MARC_PLANT).
    struct TCase
    {
        TSelectPageKW Page;
        int Tab;
        std::function<TQBEDataSetKW&(TSelectListsKW&)> Advanced;
        const char *Field, *Value, *Name, *Line;
        int Rows, RowsAfterClear;
    };
    // Traced for the tables: field WERKS finds MARC and T001W, so 2 rows. Adding the name MAK%
    // leaves 0, as MAKT has no such field. Once the field criterion is cleared, MAK% alone finds
    // MAKT, so 1 row. For the views it goes 1, 0, 1, ending on MATERIAL.
    const TCase cases[] = {
        {TSelectPageKW::Tables, 0, [](TSelectListsKW& l) -> TQBEDataSetKW& { return l.qbe_V_Field_Header; },
         "DD_FIELDNAME", "WERKS", "MAK%", "Advanced filter: Field Name like 'WERKS'", 2, 1},
        {TSelectPageKW::Views, 1, [](TSelectListsKW& l) -> TQBEDataSetKW& { return l.qbe_V_View_Element; },
         "DD_VIEWFIELDNAME", "NAME1", "MAT%", "Advanced filter: View Field Name like 'NAME1'", 1, 1},
    };
    for (const TCase& c : cases) {
        TfrmSelect frm(Source(), {});
        frm.setAttribute(Qt::WA_DeleteOnClose, false);
        frm.SetActivePage(c.Page);
        // The label is looked up inside the page of its tab, because the Tables and the Views page
        // each have one of this name.
        auto* line = frm.pgcSelect->widget(c.Tab)->findChild<QLabel*>(QStringLiteral("lblAdvancedFilter"));
        ASSERT_NE(line, nullptr) << c.Tab;
        // The form is not shown in this test. isVisibleTo asks whether the label would be visible
        // if the form were, which is the question here.
        EXPECT_FALSE(line->isVisibleTo(&frm)) << c.Tab;
        {
            // The user enters the criterion in the advanced search and presses Ok.
            ScriptedModal ok([&](QDialog& ADialog) {
                // The criterion is set while the dialog is open, since AdvancedSearch is already
                // running when this function is called. That is the moment at which a user would
                // type it.
                TSelectListsKW::SetCriterion(c.Advanced(frm.Lists()), QString::fromLatin1(c.Field),
                                             TSQLCompOperator::SQLCompOp_Like, QString::fromLatin1(c.Value));
                ADialog.done(QDialog::Accepted);
                return int(QDialog::Accepted);
            });
            frm.AdvancedSearch(c.Page);
        }
        EXPECT_EQ(frm.Grid(c.Page)->model()->rowCount(), c.Rows) << c.Tab;
        // A plain name search later: no row, and the line says which criterion is still on.
        TQBEDataSetKW& bar = frm.Lists().MainQBE(c.Page);
        const QString nameField = TSelectListsKW::NameField(c.Page);
        TSelectListsKW::SetCriterion(bar, nameField, TSQLCompOperator::SQLCompOp_Like, QString::fromLatin1(c.Name));
        frm.Search(c.Page);
        EXPECT_EQ(frm.CountLabel(c.Page)->text(), QStringLiteral("No of Records: 0")) << c.Tab;
        EXPECT_TRUE(line->isVisibleTo(&frm)) << c.Tab;
        // The label holds rich text with a link at its end. The expected text is escaped in the
        // same way, and the &nbsp; marks where the criterion ends and the link part begins.
        EXPECT_TRUE(line->text().startsWith(QString::fromLatin1(c.Line).toHtmlEscaped() + QStringLiteral("&nbsp;")))
            << line->text().toStdString();
        if (c.Page == TSelectPageKW::Tables)
            Render(frm, "model-overview-advanced-filter.png");
        // Its link clears it and searches again with the name alone.
        emit line->linkActivated(QStringLiteral("clear"));
        EXPECT_FALSE(line->isVisibleTo(&frm)) << c.Tab;
        EXPECT_EQ(frm.Grid(c.Page)->model()->rowCount(), c.RowsAfterClear) << c.Tab;
        EXPECT_EQ(bar.FieldByName(nameField).AsString(), QString::fromLatin1(c.Name)) << "the bar's criterion stays";
    }
}

} // namespace

namespace {

// Returns the captions in menu order. Sub-menus appear with their title and separators as an empty
// text, so a comparison also notices an extra separator.
QStringList MenuCaptions(const QMenu* AMenu)
{
    QStringList texts;
    for (QAction* a : AMenu->actions())
        texts << a->text();
    return texts;
}

} // namespace

TEST_F(BrowseWindowsTest, FindTableInOffersTheTreesHoldingTheTableAndOpensTheChosenOne)
{
    // Two trees hold MARA, number 4 at node 7 and number 6 at node 5. The row for tree 6 is
    // inserted before the one for tree 4, so the menu order expected below is not simply the order
    // of insertion.
    for (const char* sql :
         {"INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (4, 1)",
          "INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (6, 1)",
          "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (4, 'E', 'Logistics')",
          "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (6, 'E', 'Materials')",
          "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (6, 5, 'MARA')",
          "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (4, 7, 'MARA')"})
        Sql(QString::fromUtf8(sql));
    // The trees' captions are descriptions stored by language, and the rows above are in E. The
    // language has to be set before the menu is built.
    TalvexProgSetting->CurrentRepoLanguage_ID = QStringLiteral("E");
    QList<QPair<int, QString>> shown;
    BrowseHooks().ERPHierarchyShowByTableName = [&](int id, const QString& t) { shown << qMakePair(id, t); };
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    // Like without a wildcard matches MARA alone, which makes it the current row that the menu is
    // built for.
    TSelectListsKW::SetCriterion(frm.Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"), TSQLCompOperator::SQLCompOp_Like,
                                 QStringLiteral("MARA"));
    frm.Search(TSelectPageKW::Tables);
    ASSERT_TRUE(frm.CanShowTableInfo());
    frm.PrepareSelectPopup(TSelectPageKW::Tables);
    ASSERT_NE(frm.mnuPopFindTableInTree, nullptr);
    EXPECT_TRUE(frm.mnuPopFindTableInTree->menuAction()->isVisible());
    EXPECT_TRUE(frm.mnuPopFindTableInTree->menuAction()->isEnabled());
    EXPECT_EQ(frm.mnuPopFindTableInTree->menuAction()->text(), QStringLiteral("Find Table in..."));
    ASSERT_EQ(MenuCaptions(frm.mnuPopFindTableInTree), (QStringList{"Logistics", "Materials"}));
    // Entry 1 is Materials. The menu shows the description, but the hook must receive the tree's
    // number, 6, together with the table of the current row.
    frm.mnuPopFindTableInTree->actions()[1]->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], qMakePair(6, QStringLiteral("MARA")));
    // Opening again rebuilds the sub-menu rather than adding to it.
    frm.PrepareSelectPopup(TSelectPageKW::Tables);
    EXPECT_EQ(MenuCaptions(frm.mnuPopFindTableInTree).size(), 2);
    // A tree renamed since the menu was built cannot be found again.
    EXPECT_THROW(frm.FindInTree(QStringLiteral("Gone"), true), std::exception);
    // EXPECT_THROW does not give access to the exception, so the call is made a second time to
    // read its message. The check above has already failed if nothing is thrown, so no extra
    // failure is needed in the try block.
    try {
        frm.FindInTree(QStringLiteral("Gone"), true);
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Internal Error: Tree Gone cannot be found"));
    }
    // Neither of the two failed calls may have opened a hierarchy; the one entry is from the menu
    // choice above.
    EXPECT_EQ(shown.size(), 1);
}

// The view-field list of a view's details offers the application trees that hold the view; a tree opens
// the hierarchy at this view, whichever field the user points at.
TEST_F(BrowseWindowsTest, TheViewFieldListFindsTheViewInTheTreesHoldingIt)
{
    AddThreeTrees();
    // V_MARC_PLANT is put into trees 6 and 4, while MATERIAL of type B1 goes into tree 8. That
    // third row must not show up for V_MARC_PLANT, so the expected list of two trees also tests
    // the filter.
    Sql(QStringLiteral("INSERT INTO DD_TREENODE_VIEW (DD_TREE_ID, DD_TREENODE_ID, DD_VIEWTYPE, DD_VIEWNAME) VALUES "
                       "(6, 5, 'DB', 'V_MARC_PLANT'), (4, 7, 'DB', 'V_MARC_PLANT'), (8, 2, 'B1', 'MATERIAL')"));
    TalvexProgSetting->CurrentRepoLanguage_ID = QStringLiteral("E");
    QStringList shown;
    BrowseHooks().ERPHierarchyShowByViewName = [&](int id, const QString& t, const QString& v) {
        shown << QString::number(id) + u' ' + t + u' ' + v;
    };
    TfrmViewDetail frm;
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.InitWithV_View(TViewDetailKW::Read(QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT"), {}));
    // With this policy the list reports a right click instead of opening a menu itself, so the
    // form can build the menu for the view at that moment.
    EXPECT_EQ(frm.lvViewFields->contextMenuPolicy(), Qt::CustomContextMenu);
    // Row 2 is STATUS, the field without a source table. The menu must work for it too, since it
    // searches for the view and not for the field's table.
    frm.lvViewFields->setCurrentItem(frm.lvViewFields->topLevelItem(2));
    frm.PrepareFieldListPopup();
    ASSERT_EQ(frm.mnuPopFieldList->actions().size(), 1);
    EXPECT_EQ(frm.mnuPopFieldList->actions()[0]->text(), QStringLiteral("Find View in App. Hierarchy"));
    EXPECT_TRUE(frm.mnuPopFindViewInTree->menuAction()->isEnabled());
    ASSERT_EQ(MenuCaptions(frm.mnuPopFindViewInTree), (QStringList{"Logistics", "Materials"}));
    frm.mnuPopFindViewInTree->actions()[1]->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("6 DB V_MARC_PLANT")});
    // Opened again it is built anew, not added to.
    frm.PrepareFieldListPopup();
    EXPECT_EQ(MenuCaptions(frm.mnuPopFindViewInTree).size(), 2);

    // A view in no tree offers none.
    TfrmViewDetail other;
    other.setAttribute(Qt::WA_DeleteOnClose, false);
    // Takes MATERIAL out of its one tree. This has to happen before the menu is prepared, which is
    // when the trees are looked up.
    Sql(QStringLiteral("DELETE FROM DD_TREENODE_VIEW WHERE DD_VIEWTYPE = 'B1'"));
    other.InitWithV_View(TViewDetailKW::Read(QStringLiteral("B1"), QStringLiteral("MATERIAL"), {}));
    other.PrepareFieldListPopup();
    EXPECT_TRUE(MenuCaptions(other.mnuPopFindViewInTree).isEmpty());
    // The entry stays in the menu but is greyed out, as opening an empty sub-menu would lead
    // nowhere.
    EXPECT_FALSE(other.mnuPopFindViewInTree->menuAction()->isEnabled());
}

TEST_F(BrowseWindowsTest, AColumnLayoutSurvivesClosingAndReopeningTheOverview)
{
    const QByteArray savedUser = qgetenv("USER");
    qputenv("USER", "modeller");
    // The test works with a settings key of its own, so it neither reads nor overwrites layouts
    // that somebody saved in the program. The store in use until now is returned here and has to
    // be handed back at the end.
    auto previous = SetGridSettingsStoreKW(
        std::make_unique<TLocalGridSettingsStoreKW>(QStringLiteral("Software\\Velmora\\TalvexOverviewTest")));
    // Finds the logical column of a field, which stays the same when the user drags columns. The
    // place on screen is asked for separately with visualIndex.
    auto logicalOf = [](TDBGridKW* AGrid, const char* AField) {
        for (int l = 0; l < AGrid->Model().columnCount(); ++l)
            if (AGrid->Model().FieldOfColumn(l)->FieldName() == QLatin1String(AField))
                return l;
        return -1;
    };
    auto search = [](TfrmSelect& AFrm) { SearchMarTables(AFrm); };
    {
        // The first overview lives in this inner block and is destroyed at its end. What the
        // second one shows can therefore come from nothing but the stored layout.
        TfrmSelect frm(Source(), {});
        frm.setAttribute(Qt::WA_DeleteOnClose, false);
        search(frm);
        TDBGridKW* grid = frm.Grid(TSelectPageKW::Tables);
        const int desc = logicalOf(grid, "SHORT_DESC");
        ASSERT_GE(desc, 0);
        grid->horizontalHeader()->resizeSection(desc, 333);
        // resizeSection takes a logical index, but moveSection takes places on screen, so the
        // column is translated first. Mixing the two works as long as no column has been moved,
        // and then fails.
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(desc), 0);
        auto* saver = frm.findChild<TCompSaverGridKW*>(QStringLiteral("grdV_DD_TableSaver"));
        ASSERT_NE(saver, nullptr) << "the list has a layout button";
        EXPECT_TRUE(saver->isVisibleTo(&frm));
        saver->LayoutMenu()->actions().at(1)->trigger(); // "Save Grid Layout"
        frm.close();
    }
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    search(frm);
    TDBGridKW* grid = frm.Grid(TSelectPageKW::Tables);
    // The index is looked up again, as the second overview has a grid and columns of its own.
    const int desc = logicalOf(grid, "SHORT_DESC");
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(desc), 0);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(desc), 333);
    // Reset before the earlier store is put back, so that the reset acts on the test's own key. In
    // the other order it would hit the layouts of the program.
    frm.findChild<TCompSaverGridKW*>(QStringLiteral("grdV_DD_TableSaver"))->ResetGridSettings();
    SetGridSettingsStoreKW(std::move(previous));
    qputenv("USER", savedUser);
}

// A command that walks the tables list leaves the row the user chose current and highlighted, so the next
// row command acts on it.
TEST_F(BrowseWindowsTest, CommandsThatWalkTheTablesListLeaveTheCurrentRowWhereItWas)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    TDBGridKW* grid = SearchMarTables(frm);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Row 0 is MARA, the row that both commands below must leave current.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->clearSelection(); // the list export then writes every row
    const QString file = dir.filePath(QStringLiteral("tables.csv"));
    // Answers the dialogs opened by the list export. The options dialog gets a file name and a
    // click on OK, and any other dialog, such as the result window, is accepted. Without the cast
    // the two could not be told apart.
    talvex::test::ScriptedModal modal([file](QDialog& ADialog) {
        if (auto* d = dynamic_cast<TfrmExportDataSetOptionsKW*>(&ADialog)) {
            d->SetFileName(file);
            d->SetExportToClipBoard(false);
            d->btnOK->click();
            return d->result();
        }
        return int(QDialog::Accepted);
    });
    // Goes the way of the user: prepare the menu for the current state, then trigger the item by
    // its name.
    const auto popup = [&](const char* AName) {
        frm.PrepareSelectPopup(TSelectPageKW::Tables);
        frm.mnuPopUpSelect->findChild<QAction*>(QString::fromLatin1(AName))->trigger();
    };
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Export Source Data (Full Selection)", [&] { popup("mnuPopExportSourceDataBetaBatchMode"); }},
        {"Export Tables-List (all items)", [&] { popup("mnuPopExportDBGridData"); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        opened.clear();
        run();
        // Lets queued grid updates run first. A highlight that moves with a delay would otherwise
        // be missed by the checks.
        QApplication::processEvents();
        // The dataset's cursor and the grid's current row are two separate states. The commands
        // move the cursor through the rows, so both are checked, and then the details command
        // shows which row the next action really takes.
        EXPECT_EQ(frm.Lists().qryV_DD_Table.FieldByName(QStringLiteral("DD_TABLENAME")).AsString(), QStringLiteral("MARA"));
        EXPECT_EQ(grid->currentIndex().row(), 0) << "the grid still highlights the chosen row";
        frm.mnuPopTableInfoClick();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].startsWith(QStringLiteral("MARA."))) << opened[0].toStdString();
    }
    // Of the two commands only the source export uses the hook, so there is a single entry
    // although opened was cleared in between.
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0], (QStringList{"MARA", "MARC"}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("MARA")) && text.contains(QStringLiteral("MARC"))) << "every row written";
}

TEST_F(BrowseWindowsTest, GridExportWritesTheSelectedRowsOrAllAndNamesTheCountInItsCaption)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    TDBGridKW* grid = SearchMarTables(frm);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // The search may leave a row selected. With an empty selection the caption must say that all
    // items are exported.
    grid->clearSelection();
    frm.PrepareSelectPopup(TSelectPageKW::Tables);
    QAction* item = frm.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopExportDBGridData"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Export Tables-List to File or Clipboard (all items)"));

    // Row 1 is MARC. The caption counts one row in the singular; further down, after selectAll, it
    // says "2 items".
    grid->selectRow(1);
    frm.PrepareSelectPopup(TSelectPageKW::Tables);
    // The action is looked up again after each preparation, so the test does not depend on whether
    // the menu keeps its actions or builds them anew.
    item = frm.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopExportDBGridData"));
    EXPECT_TRUE(item->text().endsWith(QStringLiteral(" (1 item)"))) << item->text().toStdString();

    const QString file = dir.filePath(QStringLiteral("tables.csv"));
    // Cancel has to come first: the file must not exist after it. With OK first, the file would
    // already be there and the check after Cancel would fail.
    for (bool ok : {false, true}) {
        // The options are answered in the window; the export's result window is answered at once.
        int options = 0;
        talvex::test::ScriptedModal modal([ok, file, &options, &frm](QDialog& ADialog) {
            auto* d = dynamic_cast<TfrmExportDataSetOptionsKW*>(&ADialog);
            if (!d)
                return int(QDialog::Accepted);
            // Counts the options dialog apart from the result window, so the check for exactly one
            // below is not disturbed by the second dialog.
            ++options;
            EXPECT_EQ(d->parentWidget(), &frm) << "closing the options returns to the list";
            // The file name is entered in both passes. In the cancelled pass it must have no
            // effect, which the missing file then proves.
            d->SetFileName(file);
            d->SetExportToClipBoard(false);
            (ok ? d->btnOK : d->btnCancel)->click();
            return d->result();
        });
        EXPECT_EQ(frm.ExportDBGridData(TSelectPageKW::Tables), ok);
        EXPECT_EQ(options, 1);
        EXPECT_EQ(QFile::exists(file), ok);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("MARC")));
    EXPECT_FALSE(text.contains(QStringLiteral("MARA"))) << "only the selected row is exported";
    // The chosen options are kept for the next grid export.
    EXPECT_TRUE(TalvexProgSetting->ExpDBGridFileOptions.contains(file)) << TalvexProgSetting->ExpDBGridFileOptions.toStdString();

    // This must come after the export checks, as the file there was expected to hold MARC alone.
    grid->selectAll();
    frm.PrepareSelectPopup(TSelectPageKW::Tables);
    item = frm.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopExportDBGridData"));
    EXPECT_TRUE(item->text().endsWith(QStringLiteral(" (2 items)"))) << item->text().toStdString();
}

namespace {

// The model column that shows AField, -1 when none does.
int LogicalOfField(TDBGridKW& AGrid, const QString& AField)
{
    // Columns without a field are passed over, since FieldOfColumn may give null. Callers compare
    // the result with 0 before they use it as an index where a missing column is possible.
    for (int l = 0; l < AGrid.Model().columnCount(); ++l)
        if (db::Field* f = AGrid.Model().FieldOfColumn(l); f && f->FieldName() == AField)
            return l;
    return -1;
}

// Reads the display texts of one field in row order, so the same helper serves to compare contents
// and sort order.
QStringList GridColumn(TDBGridKW& AGrid, const QString& AField)
{
    QStringList texts;
    const int l = LogicalOfField(AGrid, AField);
    for (int r = 0; r < AGrid.Model().rowCount(); ++r)
        texts << AGrid.Model().index(r, l).data().toString();
    return texts;
}

// Sends a real click to the header's viewport instead of calling a sort method, so the grid's own
// mouse handling is tested too.
void ClickTitle(TDBGridKW& AGrid, const QString& AField)
{
    QHeaderView* h = AGrid.horizontalHeader();
    const int l = LogicalOfField(AGrid, AField);
    // The position is that of the section as it is scrolled now. The click falls 6 pixels inside
    // it, clear of the border where a press would start resizing the column.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(l) + 6, 6));
    QApplication::processEvents();
}

// The grid of that name (the grid class has no meta object of its own for findChild).
TDBGridKW* NamedGrid(QWidget& AWindow, const char* AName)
{
    // The cast gives null both when no widget has the name and when it is of another class, so one
    // null check covers the two cases.
    return dynamic_cast<TDBGridKW*>(AWindow.findChild<QWidget*>(QString::fromLatin1(AName)));
}

// The overview's Advanced Search for tables, shown on its Extended Filter page.
std::unique_ptr<TfrmSelectTableQBE> ShownExtendedFilter(TfrmSelect& AOverview)
{
    // The dialog has the overview as its parent and is also owned by the returned pointer. The
    // caller should declare it after the overview, so that it is destroyed first and the parent no
    // longer knows it.
    auto dlg = std::make_unique<TfrmSelectTableQBE>(&AOverview);
    dlg->Init(&AOverview);
    // The Extended Filter is the last page, so its index is taken from the count and stays right
    // when pages are added before it.
    dlg->PageControl->setCurrentIndex(dlg->PageControl->count() - 1);
    dlg->show();
    QApplication::processEvents();
    return dlg;
}

// The strip right of a title's caption, where the sort arrow is drawn.
QImage ArrowStrip(TDBGridKW& AGrid, const QString& AField)
{
    QHeaderView* h = AGrid.horizontalHeader();
    const int l = LogicalOfField(AGrid, AField);
    const int text = h->fontMetrics().horizontalAdvance(AGrid.Model().headerData(l, Qt::Horizontal).toString());
    // The strip starts after a margin of 4, the caption and a gap of 2, and is 12 wide. A section
    // at 100 with a caption 60 wide gives pixels 166 to 177. Leaving out the caption means that a
    // difference between two strips comes from the arrow and not from the text.
    const int left = h->sectionViewportPosition(l) + 4 + text + 2;
    return h->viewport()->grab(QRect(left, 0, 12, h->height())).toImage();
}

} // namespace

// Each list of the overview sorts by a click on a column title: the list is read again in that column's
// order, a second click reads it descending, and the title carries the arrow of the order.
TEST_F(BrowseWindowsTest, EachOverviewGridSortsByATitleClickAscendingThenDescending)
{
    // The new view is first by name and last by its description "Zebra". This makes the two orders
    // clearly different, so a click that does nothing cannot pass.
    Sql(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('DB', 'AAA_VIEW')"));
    Sql(QStringLiteral("INSERT INTO DD_VIEW_DESC (DD_VIEWTYPE, DD_VIEWNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                       "('DB', 'AAA_VIEW', 'E', 'Zebra')"));
    // ByName and Ascending both list names: first in the order before a click, then in the order
    // after sorting by Column. The test thus reads one column however the list is sorted.
    struct TCase
    {
        TSelectPageKW Page;
        const char* Column;
        QStringList ByName, Ascending;
    };
    const TCase cases[] = {
        {TSelectPageKW::Tables, "SHORT_DESC", {"MAKT", "MARA", "MARC", "T001W", "T134"},
         {"MARA", "MAKT", "T134", "MARC", "T001W"}},
        {TSelectPageKW::Views, "SHORT_DESC", {"AAA_VIEW", "MATERIAL", "V_MARC_PLANT"},
         {"MATERIAL", "V_MARC_PLANT", "AAA_VIEW"}},
        {TSelectPageKW::DataElements, "SHORT_DESC", {"MANDT", "MATNR", "PSTAT_D", "WERKS_D"},
         {"MANDT", "PSTAT_D", "MATNR", "WERKS_D"}},
        {TSelectPageKW::Domains, "DATA_LENGTH", {"MANDT", "MATNR", "PSTAT_D", "WERKS_D"},
         {"MANDT", "WERKS_D", "PSTAT_D", "MATNR"}},
    };
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.resize(1200, 600);
    // The grids must be shown, as clicks and pictures of the header need sections that have been
    // laid out.
    frm.show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(TSelectListsKW::NameField(c.Page).toStdString());
        frm.SetActivePage(c.Page);
        frm.Search(c.Page);
        QApplication::processEvents();
        TDBGridKW& grid = *frm.Grid(c.Page);
        TQueryKW& query = frm.Lists().Query(c.Page);
        const QString name = TSelectListsKW::NameField(c.Page);
        const QString column = QString::fromLatin1(c.Column);
        ASSERT_GE(LogicalOfField(grid, column), 0);
        EXPECT_EQ(GridColumn(grid, name), c.ByName) << "until a title is clicked, the name orders the list";
        // Taken before the first click as the picture of a title without an arrow. The later
        // pictures are compared with it.
        const QImage none = ArrowStrip(grid, column);

        ClickTitle(grid, column);
        // The order is set in the query and not only in the view, so the database does the sorting
        // and the list is read again.
        EXPECT_EQ(query.OrderFieldNames(), column + QStringLiteral(" ASC"));
        EXPECT_EQ(GridColumn(grid, name), c.Ascending);
        // Reading the list again could make the grid build a column for each field of the result;
        // the count shows that the designed columns are kept.
        EXPECT_EQ(grid.Model().columnCount(), grid.Columns().Count()) << "the re-queried list shows its designed columns";
        const QImage up = ArrowStrip(grid, column);
        EXPECT_NE(up, none) << "the sorted column's title shows its arrow";

        ClickTitle(grid, column);
        EXPECT_EQ(query.OrderFieldNames(), column + QStringLiteral(" DESC"));
        QStringList descending = c.Ascending;
        // The exact reverse is right only because no two rows here tie in the sorted column. A
        // fixture row with an equal value could come in either order and break this check.
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(GridColumn(grid, name), descending);
        const QImage down = ArrowStrip(grid, column);
        EXPECT_NE(down, none);
        // Comparing with the first picture alone would also pass if the arrow stayed as it was.
        EXPECT_NE(down, up) << "the arrow turns with the order";

        // The title's menu offers the custom sort beside the record count.
        QStringList items;
        for (QAction* a : grid.ToolPopup()->actions())
            if (!a->isSeparator())
                items << a->text();
        // The whole list is compared, so an item missing, added or moved is noticed. Separators
        // were left out above.
        EXPECT_EQ(items, (QStringList{"Custom Sort...", "Record Count..."}));
    }
}

// Every grid that lists rows to be read in any order sorts by its titles and offers the custom sort.
TEST_F(BrowseWindowsTest, EveryListGridSortsByItsTitles)
{
    // The windows are created but not shown: the sort option and the title menu are set up by
    // then, so no search is needed either.
    TfrmSelect overview(Source(), {});
    overview.setAttribute(Qt::WA_DeleteOnClose, false);
    TfrmTableRelationships relationships(Source(), {});
    relationships.setAttribute(Qt::WA_DeleteOnClose, false);
    TfrmStandardGridKW standard;
    TfrmAssistQueryDlg assistQuery;
    TAssistGridPanelKW assistPanel(nullptr);
    // Pairs of window and object name. A grid is found only through its window, so a new list grid
    // needs its own line here to be covered.
    const std::pair<QWidget*, const char*> grids[] = {
        {&overview, "grdV_DD_Table"},        {&overview, "grdV_DD_View"},
        {&overview, "grdV_DD_DataElement"},  {&overview, "grdV_DD_Domain"},
        {&relationships, "grdParentTables"}, {&relationships, "grdChildTables"},
        {&standard, "grdData"},              {&assistQuery, "grdAssist"},
        {&assistPanel, "AssistGrid"},
    };
    for (const auto& [window, name] : grids) {
        TDBGridKW* grid = NamedGrid(*window, name);
        ASSERT_NE(grid, nullptr) << name;
        EXPECT_TRUE(grid->OptionsKW().Contains(TOptDBGridKW::ogAllowQuerySort)) << name;
        const QList<QAction*> items = grid->ToolPopup()->actions();
        // first() on an empty list is not allowed, so the test stops here if the menu has no
        // items.
        ASSERT_FALSE(items.isEmpty()) << name;
        EXPECT_EQ(items.first()->text(), QStringLiteral("Custom Sort...")) << name;
    }
}

// The "Extended Filter" page of each search dialog is the framework's editable grid over its criteria
// rows: the meta model's captions as titles, the title menu, and criteria typed into its cells.
TEST_F(BrowseWindowsTest, TheExtendedFilterIsAnEditableGridOfCriteriaRows)
{
    // Designed names the columns in the order expected on screen. Typed is a full name that finds
    // exactly one row, so the final search result can be compared with it directly.
    struct TCase
    {
        TSelectPageKW Page;
        const char* Entity;
        QStringList Designed;
        QString Typed;
    };
    const TCase cases[] = {
        {TSelectPageKW::Tables, "V_DD_TABLE",
         {"DD_TABLENAME", "SHORT_DESC", "DD_TABLETYPE", "NUMBER_OF_PARENT_TABLES", "NUMBER_OF_CHILD_TABLES"}, "MARC"},
        {TSelectPageKW::Views, "V_DD_VIEW", {"DD_VIEWTYPE", "DD_VIEWNAME", "SHORT_DESC"}, "MATERIAL"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Entity);
        TfrmSelect frm(Source(), {});
        frm.setAttribute(Qt::WA_DeleteOnClose, false);
        // The two dialogs have different classes and their own Init. After that the shared base
        // pointer is enough, and the same steps run for both.
        std::unique_ptr<TfrmSelectQBEBaseKW> dlg;
        if (c.Page == TSelectPageKW::Tables) {
            auto tables = std::make_unique<TfrmSelectTableQBE>(&frm);
            tables->Init(&frm);
            dlg = std::move(tables);
        } else {
            auto views = std::make_unique<TfrmSelectViewQBE>(&frm);
            views->Init(&frm);
            dlg = std::move(views);
        }
        const int page = dlg->PageControl->count() - 1;
        EXPECT_EQ(dlg->PageControl->tabText(page), QStringLiteral("Extended Filter"));
        dlg->PageControl->setCurrentIndex(page);
        dlg->show();
        QApplication::processEvents();
        TDBGridKW* grid = NamedGrid(*dlg, "grdCriterias");
        ASSERT_NE(grid, nullptr) << "the framework's grid";
        ASSERT_TRUE(dlg->PageControl->currentWidget()->isAncestorOf(grid));

        TEntityKW* entity = dm->SkemaTalvex().Meta()->GetEntityByName(QString::fromLatin1(c.Entity));
        ASSERT_NE(entity, nullptr);
        QStringList columns, titles, captions;
        for (int l = 0; l < grid->Model().columnCount(); ++l) {
            // The grid may hold columns that are not part of the design. Hidden ones are skipped,
            // so the comparison is about what the user sees.
            if (grid->horizontalHeader()->isSectionHidden(l))
                continue;
            columns << grid->Model().FieldOfColumn(l)->FieldName();
            titles << grid->Model().headerData(l, Qt::Horizontal).toString();
            EXPECT_GT(grid->horizontalHeader()->sectionSize(l),
                      grid->horizontalHeader()->fontMetrics().horizontalAdvance(titles.last()))
                << "the whole title shows: " << titles.last().toStdString();
            const TAttributeLinkKW* link = entity->GetAttributeLinkByName(columns.last());
            // The expected caption is the short label, or the long one when there is no short
            // label. Two captions can then be compared even where an attribute has only one of
            // them.
            captions << (link->LblShort().isEmpty() ? link->Lbl() : link->LblShort());
        }
        EXPECT_EQ(columns, c.Designed);
        EXPECT_EQ(titles, captions) << "the titles are the meta model's captions";
        // Guards against titles and captions agreeing because both fell back to the raw field
        // name.
        EXPECT_FALSE(titles.contains(c.Designed.first()));

        // A right click on a title opens the title menu.
        QHeaderView* h = grid->horizontalHeader();
        // A point inside the SHORT_DESC title, in the header's own coordinates. The event below
        // needs it in screen coordinates too, since that is where the menu opens.
        const QPoint at(h->sectionViewportPosition(LogicalOfField(*grid, QStringLiteral("SHORT_DESC"))) + 6, 6);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, h->viewport()->mapToGlobal(at));
        QApplication::sendEvent(h->viewport(), &click);
        QApplication::processEvents();
        auto* menu = grid->findChild<QMenu*>(QStringLiteral("ToolPopup"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        QStringList items;
        for (QAction* a : menu->actions())
            items << a->text();
        EXPECT_TRUE(items.contains(QStringLiteral("Record Count..."))) << items.join(u',').toStdString();
        // An open popup takes the keyboard, so it has to be closed before the criterion is typed.
        menu->close();

        // A criterion typed into the name cell: Ok lists what it matches.
        const QString name = TSelectListsKW::NameField(c.Page);
        grid->setCurrentIndex(grid->Model().index(0, LogicalOfField(*grid, name)));
        grid->setFocus();
        QApplication::processEvents();
        // The first character goes to the grid and must open the editor with that character in it.
        // The rest goes to the widget that then has the focus: for MARC the grid gets M and the
        // editor ARC. The complete name in the result shows that the first letter was not lost.
        QTest::keyClick(grid, c.Typed.at(0).toLatin1());
        ASSERT_TRUE(grid->InEditorMode()) << "the first character opened the criterion editor";
        QTest::keyClicks(QApplication::focusWidget(), c.Typed.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        dlg->done(QDialog::Accepted);
        EXPECT_EQ(GridColumn(*frm.Grid(c.Page), name), QStringList{c.Typed});
    }
}

// A table type chosen from the list of a criteria cell as a user does: two clicks open the cell's combo,
// then a click on its arrow and one on an item, or Alt+Down and the arrow keys, or the item's first
// letters typed. Leaving the cell keeps the choice, the cell shows it after its operator, and the search
// lists only the tables of that type.
TEST_F(BrowseWindowsTest, TheExtendedFilterKeepsATableTypeChosenFromTheCellsList)
{
    enum class TWay { Mouse, Keys, Typed };
    // An SAP repository: its table types are the ones the list offers.
    const QScopedValueRollback erp(TalvexRepoSetting->ERPType, TERPType::ERPTypeSAP);
    for (const TWay way : {TWay::Mouse, TWay::Keys, TWay::Typed}) {
        SCOPED_TRACE(int(way));
        TfrmSelect frm(Source(), {});
        frm.setAttribute(Qt::WA_DeleteOnClose, false);
        const auto dlg = ShownExtendedFilter(frm);
        TDBGridKW* grid = NamedGrid(*dlg, "grdCriterias");
        ASSERT_NE(grid, nullptr);
        const QModelIndex type = grid->Model().index(0, LogicalOfField(*grid, QStringLiteral("DD_TABLETYPE")));
        const QPoint cell = grid->visualRect(type).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QApplication::processEvents();
        // A second single click on the cell that is already current opens its editor; the events
        // in between let the first click take effect.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QApplication::processEvents();
        ASSERT_TRUE(grid->InEditorMode()) << "the second click opened the criterion editor";
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(combo, nullptr) << "a lookup cell edits with a combo box";
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, (QStringList{"Transparent table", "SAP pool table", "SAP cluster table"}));
        const int pool = int(items.indexOf(QStringLiteral("SAP pool table")));
        ASSERT_GE(pool, 0);
        // The typed way does not open the list: the closed combo searches its items by the letters
        // typed. "SAP p" is needed in full, because "SAP " alone also fits the cluster table.
        if (way == TWay::Typed) {
            QTest::keyClicks(combo, QStringLiteral("SAP p"));
        } else {
            if (way == TWay::Mouse)
                QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
            else
                QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
            QApplication::processEvents();
            ASSERT_TRUE(grid->InEditorMode()) << "opening the list leaves the cell open";
            ASSERT_TRUE(combo->view()->isVisible()) << "the list opened";
            QAbstractItemView* list = combo->view();
            if (way == TWay::Mouse) {
                // A user's pause: a release at once would only end the click that opened the list.
                QTest::qWait(QApplication::doubleClickInterval() + 100);
                const QPoint item = list->visualRect(list->model()->index(pool, 0)).center();
                // The pointer is first placed elsewhere in the list and then moved to the item, so
                // that the list sees a movement onto it as with a real mouse.
                QTest::mouseMove(list->viewport(), QPoint(1, 1));
                QTest::mouseMove(list->viewport(), item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
            } else {
                // Starts from row 0, so that one Down reaches row 1, the pool table, whichever
                // item was current when the list opened.
                list->setCurrentIndex(list->model()->index(0, 0));
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
            }
            QApplication::processEvents();
            EXPECT_FALSE(combo->view()->isVisible());
        }
        // Checked before the cell is left, since the combo is the cell's editor and may no longer
        // exist after that.
        EXPECT_EQ(combo->currentText(), QStringLiteral("SAP pool table"));
        // Leaving the cell by a click on another one.
        const QModelIndex desc = grid->Model().index(0, LogicalOfField(*grid, QStringLiteral("SHORT_DESC")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(desc).center());
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().column(), desc.column());
        EXPECT_EQ(type.data().toString(), QStringLiteral("=  SAP pool table")) << "the cell shows its operator and choice";
        dlg->done(QDialog::Accepted);
        QApplication::processEvents();
        // T134 is the one pool table of the fixture. More rows here would mean that the choice did
        // not get into the search.
        EXPECT_EQ(GridColumn(*frm.Grid(TSelectPageKW::Tables), QStringLiteral("DD_TABLENAME")), QStringList{"T134"});
        auto* line = frm.pgcSelect->widget(0)->findChild<QLabel*>(QStringLiteral("lblAdvancedFilter"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->text().contains(QStringLiteral("= 'SAP pool table'"))) << line->text().toStdString();
        frm.Lists().Clear(TSelectPageKW::Tables);
    }
}

// Each row of the Extended Filter is a criteria row of its own: Down on the last row and Ctrl+Insert start
// another, and the search lists the tables any of them finds; the overview's line tells each comparison.
TEST_F(BrowseWindowsTest, TheExtendedFilterTakesSeveralCriteriaRows)
{
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    const auto dlg = ShownExtendedFilter(frm);
    TDBGridKW* grid = NamedGrid(*dlg, "grdCriterias");
    ASSERT_NE(grid, nullptr);
    const int name = LogicalOfField(*grid, QStringLiteral("DD_TABLENAME"));
    // The name column leaves room to type a name, not only its short title.
    EXPECT_GE(grid->columnWidth(name), grid->fontMetrics().horizontalAdvance(QString(12, u'0')));
    grid->setCurrentIndex(grid->Model().index(0, name));
    grid->setFocus();
    QApplication::processEvents();
    // Types one criterion into the current cell: the first character opens the editor, Return
    // closes it. An ASSERT in here leaves only the lambda, so a failure is reported but the test
    // goes on.
    auto type = [&](const QString& AText) {
        QTest::keyClick(grid, AText.at(0).toLatin1());
        ASSERT_TRUE(grid->InEditorMode()) << AText.toStdString();
        QTest::keyClicks(QApplication::focusWidget(), AText.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    type(QStringLiteral("MAR%"));
    // There is no row below, so Down adds one and moves to it. The next criterion is typed without
    // choosing a cell, which works because the cursor stays in the name column.
    QTest::keyClick(grid, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(grid->Model().rowCount(), 2) << "Down on the last row starts a criteria row";
    EXPECT_EQ(grid->currentIndex().row(), 1);
    type(QStringLiteral("T001W"));
    QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(grid->Model().rowCount(), 3) << "Ctrl+Insert starts a criteria row";
    // Keeps the row that Ctrl+Insert made current and sets the column to the name again, so the
    // test does not rely on the column in which a new row starts.
    grid->setCurrentIndex(grid->Model().index(grid->currentIndex().row(), name));
    type(QStringLiteral("T134"));
    dlg->done(QDialog::Accepted);
    QApplication::processEvents();
    QStringList found = GridColumn(*frm.Grid(TSelectPageKW::Tables), QStringLiteral("DD_TABLENAME"));
    // Sorted before comparing, as the order of the list is not the subject here. MAR% adds MARA
    // and MARC, the other two rows one table each, and MAKT stays out.
    found.sort();
    EXPECT_EQ(found, (QStringList{"MARA", "MARC", "T001W", "T134"})) << "the rows' criteria are OR'ed";
    auto* line = frm.pgcSelect->widget(0)->findChild<QLabel*>(QStringLiteral("lblAdvancedFilter"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Advanced filter: "))) << line->text().toStdString();
    // The wildcard made the comparison a like, and the comma shows that another comparison follows
    // in the same line.
    EXPECT_TRUE(line->text().contains(QStringLiteral(" like 'MAR%', "))) << line->text().toStdString();
    EXPECT_FALSE(line->text().contains(QStringLiteral("DD_TABLENAME"))) << "named as the grid's title";
    EXPECT_FALSE(line->text().contains(QStringLiteral("= 'MAR%'"))) << line->text().toStdString();
}

// A name typed into the filter bar and Return list the tables whose names start so, also the names of a
// namespace ("/BI0/...", the tables of every SAP BW InfoCube), whose "/" is a character like any other.
TEST_F(BrowseWindowsTest, ANameWithSlashesTypedIntoTheFilterBarListsItsTables)
{
    Sql(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME) VALUES "
                       "('/BI0/RCALDAY', 'T', '/BI0/RCALDAY'), ('/BI0/RCALMONTH', 'T', '/BI0/RCALMONTH'), "
                       "('/BIC/FZSALES', 'T', '/BIC/FZSALES')"));
    TfrmSelect frm(Source(), {});
    frm.setAttribute(Qt::WA_DeleteOnClose, false);
    frm.resize(900, 500);
    frm.show();
    // Return searches in the active window, as a click into the field makes it.
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    // The filter is a widget with an edit field inside; the keys have to go to that inner field.
    auto* name = frm.NameFilter(TSelectPageKW::Tables)->findChild<QLineEdit*>();
    ASSERT_TRUE(name);
    // The names are typed without a wildcard. "/BI0/" lists two tables and must leave out the one
    // beginning with "/BIC/", and "MAR" shows that an ordinary name is treated in the same way.
    const std::pair<const char*, QStringList> cases[] = {
        {"/BI0/RCALDAY", {"/BI0/RCALDAY"}},
        {"/BI0/", {"/BI0/RCALDAY", "/BI0/RCALMONTH"}},
        {"/BIC/FZSALES", {"/BIC/FZSALES"}},
        {"MAR", {"MARA", "MARC"}},
    };
    for (const auto& [typed, listed] : cases) {
        QTest::mouseClick(name, Qt::LeftButton);
        // Selects the text of the case before, so that typing replaces it instead of adding to it.
        name->selectAll();
        QTest::keyClicks(name, QString::fromLatin1(typed));
        // Stops here if a character was swallowed, for example a slash taken as an operator or a
        // shortcut. The search below would then fail for a reason that is harder to see.
        ASSERT_EQ(name->text(), QString::fromLatin1(typed)) << "the field takes every character";
        QTest::keyClick(name, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(GridColumn(*frm.Grid(TSelectPageKW::Tables), QStringLiteral("DD_TABLENAME")), listed) << typed;
    }
}
