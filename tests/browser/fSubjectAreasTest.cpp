// The subject-area window on the fixture repository, offscreen: the exchange file both ways (also the
// older "T:" form), the name dialog's checks, deleting members and areas, and members handed over by the
// model overview (popup and dropped member lines).
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "TalvexViewObj.h"
#include "details/fTableDetail.h"
#include "details/fViewDetail.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwProcessLog.h"
#include "overview/BrowseWindowsRegister.h"
#include "overview/fSelect.h"
#include "relationships/fTableRelationships.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "ERPModelExport.h"
#include "windows/fSubjectAreasExpand.h"
#include "grids/kwDBGrids.h"
#include "subjectareas/SubjectAreaDrag.h"
#include "subjectareas/SubjectAreaMembersModel.h"
#include "subjectareas/fEditSubjectAreas.h"
#include "subjectareas/fImpExpSubAreaMembers.h"
#include "subjectareas/fSubjectAreas.h"
#include "tree/kwDBTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

using namespace browsertest;
using namespace talvex::test;

namespace {

// Holds one editable subject-area window on the fixture repository. The tests call the window's
// own actions and then compare two sides: what the repository stores, read by Members, and what
// the list shows, read by ListTexts. Area 1, Materials, starts with MARA and MARC, so expected
// member strings build on those two.
class SubjectAreasWindow : public BrowserDb
{
protected:
    void SetUp() override
    {
        // The repository must stand before the window is made, because Init reads the areas from
        // it. Deleting on close is switched off since the unique_ptr owns the window; otherwise
        // closing it would lead to a second delete. Init gets no area id (-1), which selects the
        // first area, and true makes the window editable.
        BrowserDb::SetUp();
        frm = std::make_unique<TfrmSubjectAreas>();
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->Init(-1, true);
    }
    // The overview kept open by the test, listing every table of the repository; its tables' grid.
    static TDBGridKW* ListAllTables(TfrmSelect& AOverview)
    {
        // The overview is a local variable of the test, so closing it must not delete it. The
        // pattern % matches any name, which makes the search list the whole repository.
        AOverview.setAttribute(Qt::WA_DeleteOnClose, false);
        TSelectListsKW::SetCriterion(AOverview.Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"),
                                     TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
        AOverview.Search(TSelectPageKW::Tables);
        return AOverview.Grid(TSelectPageKW::Tables);
    }
    void TearDown() override
    {
        // The window goes before the repository it works on. A test may have reset it already; a
        // second reset does nothing.
        frm.reset();
        BrowserDb::TearDown();
    }

    // Member rows as id:name, ordered.
    QString Members()
    {
        // Asks the repository directly, past the window, so a test notices when list and stored
        // rows differ. Tables and views are sorted together as text, which puts 4:MATERIAL between
        // 4:MARC and 4:T001W and would put an id 10 before 2. Without rows GROUP_CONCAT gives
        // null, which the tests read as an empty string.
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(
            QStringLiteral("SELECT GROUP_CONCAT(M, ' ') FROM (SELECT DD_SUBJECTAREA_ID||':'||DD_TABLENAME AS M "
                           "FROM DD_SUBJECTAREA_TABLE UNION ALL SELECT DD_SUBJECTAREA_ID||':'||DD_VIEWNAME "
                           "FROM DD_SUBJECTAREA_VIEW ORDER BY 1)"));
        q.Open();
        return q.Fields()[0].AsString();
    }

    // Reads the model behind the list in its present order, so the result also shows how the list
    // is sorted.
    QStringList ListTexts(int AColumn) const
    {
        QStringList out;
        const QAbstractItemModel* m = frm->lvSubjectAreaMembers->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, AColumn).data().toString();
        return out;
    }

    static QStringList FileLines(const QString& AFile)
    {
        // The file must end with a complete CRLF line. Splitting then yields an empty piece after
        // the last line end, which SkipEmptyParts drops; blank lines in between would be dropped
        // as well and go unnoticed here.
        QFile f(AFile);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    static void Write(const QString& AFile, const QByteArray& ABytes)
    {
        // Opened without the text flag, so the bytes, with their \r\n, reach the file unchanged.
        // The file is closed and flushed when the helper returns, before the test imports it. A
        // failed ASSERT_TRUE leaves this helper but not the calling test.
        QFile f(AFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }

    // A user's drag of row ARow of AView: pressed, moved the drag distance, released; it ends on the
    // subject-area window's member list or, with AOnTheWindow false, somewhere else, while the status bar tells
    // ASaidBefore (what an earlier command did). Answers the status text.
    QString DragRow(QAbstractItemView& AView, int ARow, bool AOnTheWindow, const QString& ASaidBefore = {})
    {
        // A real drag would wait in its own event loop for the pointer. The runner takes its place
        // and answers with the action the drop ended in: ignored when dropped elsewhere, otherwise
        // whatever the window decided on the event. It captures local variables by reference, so
        // it must not stay installed after this call.
        const TSubjectAreaDragRunnerKW previous = SetSubjectAreaDragRunner([&](QDrag& ADrag) {
            if (!AOnTheWindow)
                return Qt::IgnoreAction;
            // The event offers a copy and carries the data the drag source packed, so packing and
            // unpacking are both exercised.
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, ADrag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            frm->TakeDrop(&drop);
            return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        });
        // Puts an older message in the status bar first, so that the answer shows whether the drag
        // replaced it.
        mainWindow->ShowStatusMessage(ASaidBefore);
        const QPoint at = AView.visualRect(AView.model()->index(ARow, 0)).center();
        QTest::mousePress(AView.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Two pixels beyond the start distance; a shorter move would count as a click and no drag
        // would begin.
        QTest::mouseMove(AView.viewport(), at + QPoint(0, QApplication::startDragDistance() + 2));
        QTest::mouseRelease(AView.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The earlier runner goes back before the status is read, which leaves the next drag of
        // the test a clean start.
        SetSubjectAreaDragRunner(previous);
        return mainWindow->StatusPanelText(0);
    }

    // The progress window shows its results modally: answer at once.
    ScriptedModal modal{[](QDialog&) { return int(QDialog::Accepted); }};
    // Owned by the fixture; tests reset it to see how other windows behave when no subject-area
    // window is open.
    std::unique_ptr<TfrmSubjectAreas> frm;
};

TEST_F(SubjectAreasWindow, ListsTheMembersOfTheFirstAreaWithViewTypesAndCount)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Edit Subject Areas"));
    EXPECT_EQ(frm->SubjectAreaDesc(), QStringLiteral("Materials"));
    frm->AddAllViewsFromEntityObjList({{QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT")}});
    frm->AddAllTablesFromEntityObjList({QStringLiteral("MARA"), QStringLiteral("T001W")}); // MARA is there already
    // MARA was handed over a second time and still appears once: adding skips members that are
    // there already.
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:T001W 1:V_MARC_PLANT"));
    // Tables come first, then views with their type's description in brackets after the name.
    EXPECT_EQ(ListTexts(0).join(u','), QStringLiteral("MARA,MARC,T001W,V_MARC_PLANT [") +
                                           TDD_ViewType_Enum::TypeToDescText(TDD_ViewType::dd_viewtype_DBView) + u']');
    EXPECT_EQ(ListTexts(1).at(2), QStringLiteral("Plants/Branches"));
    EXPECT_EQ(frm->lblElementsCount->text(), QStringLiteral("Total 4 Elements"));
    // Column clicks: ascending, descending, ascending again (tables and views sort apart).
    frm->Members->SortByColumnClick(1);
    // The first three rows are the tables; the view is left out because it is sorted in its own
    // group.
    EXPECT_EQ(ListTexts(1).mid(0, 3),
              (QStringList{"General Material Data", "Plant Data for Material", "Plants/Branches"}));
    frm->Members->SortByColumnClick(1);
    // The hint holds column and direction in one number: for column 1 it is 2 when ascending and
    // -2 when descending.
    EXPECT_EQ(frm->Members->SortHint(), -2);
    EXPECT_EQ(ListTexts(0).mid(0, 3), (QStringList{"T001W", "MARC", "MARA"}));
    frm->Members->SortByColumnClick(1);
    EXPECT_EQ(frm->Members->SortHint(), 2);
}

TEST_F(SubjectAreasWindow, ExportedFileImportsBackAndReplacesTheAreaOfTheSameName)
{
    frm->AddAllViewsFromEntityObjList({{QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT")}});
    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA VALUES (2, 'Plants')"));
    // Put in with T001W before MARC, while the export below lists MARC first: members are written
    // in name order, not in the order they were stored.
    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE VALUES (2, 'T001W'), (2, 'MARC')"));
    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_VIEW VALUES (2, 'B1', 'MATERIAL')"));
    const QString file = dir.filePath(QStringLiteral("areas.txt"));
    frm->ExportToFile(file);
    EXPECT_FALSE(frm->ListUpdating());
    // Each area begins with two S lines, its name and then the form's version with the number of
    // members. The 3 for Materials counts MARA, MARC and the view together. An import relies on
    // this number to know how many member lines follow.
    EXPECT_EQ(
        FileLines(file),
        (QStringList{"S;Materials", "S;V1.0;3", "T;UK;MARA;General Material Data", "T;UK;MARC;Plant Data for Material",
                     "V;DB;V_MARC_PLANT;Materials per plant", "S;Plants", "S;V1.0;3",
                     "T;UK;MARC;Plant Data for Material", "T;UK;T001W;Plants/Branches", "V;B1;MATERIAL;Material"}));

    // Only the selected area, when asked.
    frm->cbExportOnlySelected->setChecked(true);
    frm->ExportToFile(dir.filePath(QStringLiteral("one.txt")));
    // Five lines are one area: two S lines and three members. With both areas the file had ten.
    EXPECT_EQ(FileLines(dir.filePath(QStringLiteral("one.txt"))).size(), 5);

    // Back in: both areas replaced under new ids, members unchanged; the first area read is selected.
    Exec(QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE WHERE DD_TABLENAME = 'MARC'"));
    // MARC was just taken out of both areas, so its return proves that the members come from the
    // file. The new areas get 3 and 4 because ids 1 and 2 were still in use when the import began.
    frm->ImportFromFile(file);
    EXPECT_EQ(Members(), QStringLiteral("3:MARA 3:MARC 3:V_MARC_PLANT 4:MARC 4:MATERIAL 4:T001W"));
    EXPECT_EQ(frm->cbbSubjectAreas->count(), 2);
    EXPECT_EQ(frm->SubjectAreaDesc(), QStringLiteral("Materials"));
    EXPECT_EQ(frm->lblElementsCount->text(), QStringLiteral("Total 3 Elements"));
    EXPECT_TRUE(frm->ProcessLog().HistoryTextAsString().contains(
        QStringLiteral("Import of Subject Areas finished / 2 Subject Areas were scanned.")));
}

TEST_F(SubjectAreasWindow, OlderFormImportsTheExistingTablesIntoANewTimeNamedArea)
{
    const QString file = dir.filePath(QStringLiteral("old.txt"));
    // Four cases in one file: a known table, an unknown one, a view given without its type, and a
    // table with further text after a semicolon, which is ignored. The unknown name is logged and
    // skipped, and the lines after it are still read.
    Write(file, "T:MARA\r\nT:NOPE\r\nV:V_MARC_PLANT\r\nT:T001W;whatever\r\n");
    frm->ImportFromFile(file);
    // Area 1 is untouched. The older form carries no area name, so its members go into a new area
    // 2.
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 2:MARA 2:T001W 2:V_MARC_PLANT"));
    EXPECT_TRUE(frm->SubjectAreaDesc().startsWith(QLatin1String("NewImport_"))) << frm->SubjectAreaDesc().toStdString();
    EXPECT_TRUE(
        frm->ProcessLog().HistoryTextAsString().contains(QStringLiteral("Table NOPE: Not Found in Data Base!")));
}

TEST_F(SubjectAreasWindow, CountBeyondTheFileKeepsEarlierAreasAndDropsTheRest)
{
    const QString file = dir.filePath(QStringLiteral("short.txt"));
    // The first area promises one member and has it. The second promises four, but the file ends
    // after one, so the import stops there.
    Write(file, "S;First\r\nS;V1.0;1\r\nT;UK;MAKT;x\r\nS;Broken\r\nS;V1.0;4\r\nT;UK;MARA\r\n");
    frm->ImportFromFile(file);
    // The list must leave its updating state even when the import breaks off, or the window would
    // stay frozen for later changes.
    EXPECT_FALSE(frm->ListUpdating());
    // MAKT in area 2 stays from the area that was complete. MARA from the broken one is not kept
    // under a new id; the 1:MARA here is the fixture's own.
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 2:MAKT"));
    EXPECT_EQ(frm->SubjectAreaDesc(), QStringLiteral("First"));
    EXPECT_TRUE(frm->ProcessLog().HistoryTextAsString().contains(QStringLiteral("wrong internal format ... aborted")));
    // The reported line is the one with the wrong count, the fifth, not the end of the file where
    // the shortage shows.
    EXPECT_TRUE(frm->ProcessLog().HistoryTextAsString().contains(QStringLiteral("The format error is in line 5.")));
    // The broken area counts as scanned too, hence 2 although one was imported.
    EXPECT_TRUE(frm->ProcessLog().HistoryTextAsString().contains(
        QStringLiteral("Import of Subject Areas finished / 2 Subject Areas were scanned.")));
}

TEST_F(SubjectAreasWindow, DeletingSelectedRowsSelectsTheHighestDeletedPosition)
{
    frm->AddAllTablesFromEntityObjList({"MAKT", "T001W", "T134"});
    frm->AddAllViewsFromEntityObjList({{"DB", "V_MARC_PLANT"}, {"B1", "MATERIAL"}});
    // The fixture has five tables, too few for this test, so a sixth is made, with an English text
    // for the list to show.
    Exec(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('ZZ1')"));
    Exec(QStringLiteral(
        "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('ZZ1', 'E', 'Custom')"));
    frm->AddAllTablesFromEntityObjList({"ZZ1"});
    // Two members from the fixture, three tables, two views and ZZ1.
    ASSERT_EQ(frm->Members->rowCount(), 8);
    frm->SelectMemberRows({2, 4}); // rows 3 and 5
    frm->actDeleteMemberExecute();
    EXPECT_EQ(frm->Members->rowCount(), 6);
    // Rows count from 0: positions 2 and 4 held MARC and T134. Six rows remain, 0 to 5, so the
    // highest deleted position, 4, still exists and is selected.
    EXPECT_EQ(frm->SelectedMemberRows(), QList<int>{4});
    EXPECT_EQ(frm->lvSubjectAreaMembers->currentIndex().data().toString(), ListTexts(0).at(4));
    EXPECT_EQ(Members(), QStringLiteral("1:MAKT 1:MARA 1:MATERIAL 1:T001W 1:V_MARC_PLANT 1:ZZ1"));
    // The last rows: the selection moves to the new last row.
    frm->SelectMemberRows({4, 5});
    frm->actDeleteMemberExecute();
    // Positions 4 and 5 were deleted and the rows now end at 3, so the selection is moved back to
    // 3 instead of pointing past the end.
    EXPECT_EQ(frm->SelectedMemberRows(), QList<int>{3});

    // Enter keeps the members: the question's default is No.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, mrYes};
    // The scripted answers are used up in order: this call gets Enter and changes nothing, the
    // next one gets Yes and empties the area.
    frm->actDeleteAllMembersExecute();
    EXPECT_EQ(frm->Members->rowCount(), 4);
    frm->actDeleteAllMembersExecute();
    EXPECT_EQ(frm->Members->rowCount(), 0);
    EXPECT_EQ(Members(), QString());
    EXPECT_FALSE(frm->actDeleteAllMembers->isEnabled());
}

TEST_F(SubjectAreasWindow, DeletedAreaLeavesNoMemberBehind)
{
    Exec(QStringLiteral("DROP TRIGGER TRG_DEL_DD_SUBJECTAREA")); // as on a repository without the delete rule
    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA VALUES (2, 'Plants')"));
    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE VALUES (2, 'T001W')"));
    // Area 2 was written behind the window's back, so the areas are read again, with area 1
    // selected as the one to delete.
    frm->LoadSubjectAreas(1);
    // Enter keeps the area (the question's default is No), Yes deletes it.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, mrYes};
    frm->actDeleteExecute();
    EXPECT_EQ(frm->cbbSubjectAreas->count(), 2);
    frm->actDeleteExecute();
    // With the trigger gone, the member rows of area 1 can disappear only if the window deletes
    // them itself. The row of area 2 shows that it deletes no more than that.
    EXPECT_EQ(Members(), QStringLiteral("2:T001W"));
    EXPECT_EQ(frm->cbbSubjectAreas->count(), 1);
    // The area shown was the one deleted, so the window moves on to the one left.
    EXPECT_EQ(frm->SubjectAreaDesc(), QStringLiteral("Plants"));
}

TEST_F(SubjectAreasWindow, EnterAtTheImportsOverwriteQuestionImportsNothing)
{
    // Counts the dialogs that open. The script below hides the fixture's one of the same name and
    // answers Rejected, so the import dialog closes again without reading a file.
    int opened = 0;
    ScriptedModal modal{[&](QDialog&) {
        ++opened;
        return int(QDialog::Rejected);
    }};
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, mrYes};
    frm->actImportExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith(QStringLiteral("The import will overwrite existing Subject Areas")));
    // The question comes before the file dialog: a refusal must end the action without any dialog
    // being opened.
    EXPECT_EQ(opened, 0);
    frm->actImportExecute();
    EXPECT_EQ(opened, 1) << "Yes opens the import";
}

TEST_F(SubjectAreasWindow, NameDialogRefusesEmptyDuplicateAndLongNames)
{
    const QString thirty(30, u'N');
    struct Case
    {
        QString name;
        // The id of the area being renamed, or -1 for a new one; the check leaves this area out
        // when it looks for duplicates.
        int ownID;
        QString refusal;
    };
    // An empty refusal means the name is accepted. Names are compared without regard to case, so
    // "materials" clashes with Materials, while MATERIALS passes for area 1 itself. Thirty
    // characters are the longest allowed and thirty-one are refused. An apostrophe is no reason to
    // refuse a name.
    const Case cases[] = {
        {"  ", -1, "Please define a name for the subject area!"},
        {"materials", -1,
         "There is already a subject area named \"materials\".\r\nPlease define a another name for the subject area."},
        {"MATERIALS", 1, ""}, // its own name
        {thirty, -1, ""},
        {thirty + u'N', -1, "The name for the subject area may not be longer than 30 characters"},
        {"O'Brien", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmEditSubjectAreas::CheckName(c.name, c.ownID), c.refusal) << c.name.toStdString();

    TfrmEditSubjectAreas dlg;
    dlg.Init(-1, TEditSubjectAreaMode::tedt_New);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Create New Subject Area"));
    // The blanks around the name are dropped before it is stored, as the second dialog shows when
    // it reads the area back.
    dlg.edtSubjectAreaName->setText(QStringLiteral(" Sales "));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The new area gets the next id after the fixture's area 1.
    EXPECT_EQ(dlg.GetSubjectAreaID(), 2);
    TfrmEditSubjectAreas edit;
    edit.Init(2, TEditSubjectAreaMode::tedt_Edit);
    EXPECT_EQ(edit.edtSubjectAreaName->text(), QStringLiteral("Sales"));
    edit.edtSubjectAreaName->setText(QStringLiteral("Materials"));
    {
        // The box with the refusal is answered by the script. After it the dialog has not been
        // accepted and is still usable: the same object takes a valid name below.
        ScriptedMessageBoxes boxes{mrOk};
        edit.btnOKClick();
        EXPECT_EQ(edit.result(), QDialog::Rejected);
    }
    edit.edtSubjectAreaName->setText(QStringLiteral("Sales orders"));
    edit.adjustSize();
    edit.show();
    Screenshot(edit, QStringLiteral("subject-area-name"));
    edit.btnOKClick();
    // The dialog writes to the repository on its own, so the window has to read the areas again to
    // show the new name.
    frm->LoadSubjectAreas(2);
    EXPECT_EQ(frm->SubjectAreaDesc(), QStringLiteral("Sales orders"));
}

TEST_F(SubjectAreasWindow, ExchangeFileDialogChecksTheNameInItsOrder)
{
    TfrmImpExpSubAreaMembers dlg;
    dlg.Init(TImportExportMode::tie_Import);
    EXPECT_EQ(dlg.btnStart->text(), QStringLiteral("Start Import"));
    ScriptedMessageBoxes boxes;
    const QString existing = dir.filePath(QStringLiteral("in.txt"));
    Write(existing, "T:MARA\r\n");
    struct Case
    {
        QString name;
        QString error;
    };
    // The checks run from the outside in: a name at all, then its folder, then the file. The
    // second case lacks both folder and file, and the folder is what gets reported.
    const Case cases[] = {
        {"", "Please define a valid filename!"},
        {dir.filePath("no/such/folder/x.txt"), "Please define a valid file path!"},
        {dir.filePath("missing.csv"), "Please define an existing file name!"},
    };
    for (const Case& c : cases) {
        // One answer is queued for each case, since each click on the button brings up one message
        // box.
        boxes.Answer(mrOk);
        dlg.edtFileName->setText(c.name);
        dlg.btnStartClick();
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().Text, c.error);
        // A refused name keeps the dialog from being accepted, so the loop can go on with the same
        // dialog.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(dlg.edtFileName->text(), dir.filePath("missing.txt")) << "the extension becomes .txt";
    // in.csv does not exist, but the extension is changed before the file is looked for, so the
    // dialog finds in.txt and accepts.
    dlg.edtFileName->setText(dir.filePath(QStringLiteral("in.csv")));
    dlg.btnStartClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Accepting stores the folder, without a file name, in the program settings; the export dialog
    // below starts from it.
    EXPECT_EQ(TalvexProgSetting->ImpExpSubMembersFilePath, QDir(dir.path()).absolutePath());

    TfrmImpExpSubAreaMembers exp;
    exp.Init(TImportExportMode::tie_Export);
    // The folder comes from the import just accepted, the file name is the export's default.
    // Moving this part ahead of the import would change the expected path.
    EXPECT_EQ(exp.edtFileName->text(), QDir(dir.path()).absolutePath() + QStringLiteral("/Talvex_SubjectAreas.txt"));
    exp.adjustSize();
    exp.show();
    Screenshot(exp, QStringLiteral("subject-area-exchange-file"));
    exp.edtFileName->setText(existing);
    // An export may write over an existing file only after a question. No leaves the dialog
    // unaccepted.
    boxes.Answer(mrNo);
    exp.btnStartClick();
    EXPECT_EQ(boxes.Shown().back().Text,
              QStringLiteral("The file in.txt already exists. Do you want to replace the existing file?"));
    EXPECT_EQ(exp.result(), QDialog::Rejected);
}

// The exchange file's field opens with the folder last used selected: a full path typed at once replaces
// it instead of being appended to it, and End keeps the folder to add a name to.
TEST_F(SubjectAreasWindow, TheExchangeFileFieldOffersTheLastFolderSelected)
{
    TalvexProgSetting->ImpExpSubMembersFilePath = QDir(dir.path()).absolutePath();
    const QString folder = TalvexProgSetting->ImpExpSubMembersFilePath + u'/';
    // Import and export share the dialog and may offer different names after the folder, so both
    // are checked against the text they actually offered.
    for (const TImportExportMode mode : {TImportExportMode::tie_Import, TImportExportMode::tie_Export}) {
        SCOPED_TRACE(mode == TImportExportMode::tie_Import ? "import" : "export");
        TfrmImpExpSubAreaMembers dlg;
        dlg.Init(mode);
        const QString offered = dlg.edtFileName->text();
        ASSERT_TRUE(offered.startsWith(folder)) << offered.toStdString();
        dlg.show();
        dlg.activateWindow();
        // Key presses and focus need an active window; without this wait the focus check could run
        // too early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        EXPECT_EQ(QApplication::focusWidget(), dlg.edtFileName) << "the dialog opens in its file field";
        const QString typed = QStringLiteral("/home/me/sales1.txt");
        QTest::keyClicks(dlg.edtFileName, typed);
        // The typed path stands alone in the field: the offered text was selected as a whole, so
        // the first key replaced it.
        EXPECT_EQ(dlg.edtFileName->text(), typed);
        // Init runs again to bring the offered text and its selection back. End then drops the
        // selection and goes behind the last character, so the x is appended.
        dlg.Init(mode);
        QTest::keyClick(dlg.edtFileName, Qt::Key_End);
        QTest::keyClicks(dlg.edtFileName, QStringLiteral("x"));
        EXPECT_EQ(dlg.edtFileName->text(), offered + u'x');
    }
}

TEST_F(SubjectAreasWindow, ModelOverviewHandsCurrentAndSelectedRowsOver)
{
    TfrmSelect overview(Source(), {});
    TDBGridKW* grid = ListAllTables(overview);
    ASSERT_EQ(grid->model()->rowCount(), 5); // MAKT MARA MARC T001W T134
    // Both the selection and the current row are set to position 3, T001W, because the popup
    // offers one entry for the current row and another for several selected rows.
    grid->selectRow(3);
    grid->setCurrentIndex(grid->model()->index(3, 0));
    overview.PrepareSelectPopup(TSelectPageKW::Tables);
    auto* one = overview.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopAddObjectToSubjectArea"));
    auto* many = overview.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopAddObjectsToSubjectArea"));
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(one->isVisible());
    EXPECT_EQ(one->text(), QStringLiteral("Add Table 'T001W' to Subject Area 'Materials'"));
    // With a single row selected the entry for several rows would repeat the first one, so it is
    // hidden.
    EXPECT_FALSE(many->isVisible());
    one->trigger();
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:T001W"));
    // Every add says what it did, also when it added nothing.
    auto status = [this] { return mainWindow->StatusPanelText(0); };
    EXPECT_EQ(status(), QStringLiteral("'T001W' added to subject area 'Materials'."));
    // The same entry a second time changes no member but must replace the message, so that the
    // user sees the command was carried out.
    one->trigger();
    EXPECT_EQ(status(), QStringLiteral("'T001W' is a member of subject area 'Materials' already."));

    grid->selectAll();
    overview.PrepareSelectPopup(TSelectPageKW::Tables);
    many = overview.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopAddObjectsToSubjectArea"));
    EXPECT_EQ(many->text(), QStringLiteral("Add the selected 5 Tables to Subject Area 'Materials'"));
    many->trigger();
    EXPECT_EQ(Members(), QStringLiteral("1:MAKT 1:MARA 1:MARC 1:T001W 1:T134"));
    EXPECT_EQ(frm->lblElementsCount->text(), QStringLiteral("Total 5 Elements"));
    // MARA, MARC and T001W were members already, so of the five selected rows MAKT and T134 are
    // new.
    EXPECT_EQ(status(), QStringLiteral("2 of 5 members added to subject area 'Materials'; the others were members "
                                       "already."));
    grid->selectAll();
    overview.PrepareSelectPopup(TSelectPageKW::Tables);
    overview.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopAddObjectsToSubjectArea"))->trigger();
    EXPECT_EQ(status(), QStringLiteral("No member added: all are members of subject area 'Materials' already."));

    // A press on a selected row keeps the selection for a drag; released without moving it acts as a click.
    grid->selectAll();
    grid->show();
    const QPoint onRow = grid->visualRect(grid->model()->index(1, 0)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
    // At the press it is still open whether a drag or a click follows, so the five rows stay
    // selected. The release without a move settles it as a click and leaves one.
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 5);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    // A press on a row not selected drags that row once the mouse moves.
    int drags = 0;
    QStringList dragged;
    // This source counts the requests and notes the selection at that moment. It returns no data,
    // so no drag is carried out.
    InstallSubjectAreaDragSource(grid, [&]() -> QMimeData* {
        ++drags;
        dragged = overview.GetSelectedTablesFromDBGrid();
        return nullptr;
    });
    const QPoint other = grid->visualRect(grid->model()->index(3, 0)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, other);
    QTest::mouseMove(grid->viewport(), other + QPoint(0, QApplication::startDragDistance() + 2));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, other);
    // One press with one move asks for the data once, and by then the pressed row has replaced the
    // old selection.
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(dragged, QStringList{"T001W"});

    // Without a subject-area window the items stay hidden.
    frm.reset();
    overview.PrepareSelectPopup(TSelectPageKW::Tables);
    EXPECT_FALSE(
        overview.mnuPopUpSelect->findChild<QAction*>(QStringLiteral("mnuPopAddObjectToSubjectArea"))->isVisible());
}

// Over an SAP BW fact table the popup offers the star and snowflake models around it, logical or physical by
// its table type; the chosen model's tables join the subject area.
TEST_F(SubjectAreasWindow, ModelOverviewOffersTheCubeModelsOfAFactTable)
{
    // The table types are changed before the overview searches, so that its rows carry them: MARC
    // becomes a physical fact table, MAKT a logical one, and MARA stays an ordinary table for
    // comparison.
    Sql(QStringLiteral("UPDATE DD_TABLE SET DD_TABLETYPE = '") +
        TDD_TableType_Enum::TypeToString(TDD_TableType::dd_tabletype_SAPBW_Fact) +
        QStringLiteral("' WHERE DD_TABLENAME = 'MARC'"));
    Sql(QStringLiteral("UPDATE DD_TABLE SET DD_TABLETYPE = '") +
        TDD_TableType_Enum::TypeToString(TDD_TableType::dd_tabletype_SAPBW_LogicalFact) +
        QStringLiteral("' WHERE DD_TABLENAME = 'MAKT'"));
    TfrmSelect overview(Source(), {});
    TDBGridKW* grid = ListAllTables(overview);
    ASSERT_EQ(grid->model()->rowCount(), 5); // MAKT MARA MARC T001W T134
    // Rows follow the name order of the list: 0 is MAKT, 1 is MARA, 2 is MARC. At most one of the
    // two sub-menus shows for a row, and none for MARA.
    const struct
    {
        int Row;
        const char* Logical; // the sub-menu's title, empty when hidden
        const char* Physical;
    } cases[] = {{0, "Add SAP-BW Logical Cube 'MAKT' to Subject Area 'Materials'", ""},
                 {1, "", ""},
                 {2, "", "Add SAP-BW Physical Cube 'MARC' to Subject Area 'Materials'"}};
    // A sub-menu is found by the object name of its entry with "Menu" added.
    auto menu = [&](const char* AName) {
        return overview.mnuPopUpSelect->findChild<QMenu*>(QString::fromLatin1(AName) + QStringLiteral("Menu"));
    };
    for (const auto& c : cases) {
        grid->setCurrentIndex(grid->model()->index(c.Row, 0));
        overview.PrepareSelectPopup(TSelectPageKW::Tables);
        QMenu* logical = menu("mnuPopAddObjectSAPBWLogiFactToSubjectArea");
        QMenu* physical = menu("mnuPopAddObjectSAPBWPhysFactToSubjectArea");
        ASSERT_TRUE(logical && physical);
        // Finding the menu by name proves only that it exists as a child; this checks that its
        // entry really stands in the popup.
        ASSERT_TRUE(overview.mnuPopUpSelect->actions().contains(logical->menuAction()));
        ASSERT_TRUE(overview.mnuPopUpSelect->actions().contains(physical->menuAction()));
        EXPECT_EQ(logical->menuAction()->isVisible() ? logical->title() : QString(), QString::fromLatin1(c.Logical))
            << c.Row;
        EXPECT_EQ(physical->menuAction()->isVisible() ? physical->title() : QString(), QString::fromLatin1(c.Physical))
            << c.Row;
    }
    // The star model of MARC: the table and its parents.
    QMenu* physical = menu("mnuPopAddObjectSAPBWPhysFactToSubjectArea");
    // The loop ended on MARC, so the popup still belongs to that table. The first of the three
    // models is the star schema.
    ASSERT_EQ(physical->actions().size(), 3);
    EXPECT_EQ(physical->actions()[0]->text(), QStringLiteral("Star Schema Physical Model"));
    physical->actions()[0]->trigger();
    // MARA and MARC were there before; the star model adds MARC's other parents, T001W and T134.
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:T001W 1:T134"));
    // Without a subject-area window there is nothing to add to.
    frm.reset();
    overview.PrepareSelectPopup(TSelectPageKW::Tables);
    EXPECT_FALSE(menu("mnuPopAddObjectSAPBWPhysFactToSubjectArea")->menuAction()->isVisible());
}

TEST_F(SubjectAreasWindow, TableAndViewDetailsHandTheirSelectedRowsOver)
{
    RegisterBrowseWindows(*actions); // the links from the details to the subject-area window
    TfrmTableDetail table;
    table.setAttribute(Qt::WA_DeleteOnClose, false);
    table.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    // The popup's entries depend on the page shown, so the test chooses the page before preparing
    // it: 0 has the views, 2 the relations.
    table.pgcDetail->setCurrentIndex(0);
    ASSERT_EQ(table.lvViewList->topLevelItemCount(), 1);
    table.lvViewList->clearSelection();
    table.PrepareViewListPopup();
    EXPECT_FALSE(table.mnuPopViewList->actions().first()->isVisible()) << "nothing selected";
    table.lvViewList->topLevelItem(0)->setSelected(true);
    table.PrepareViewListPopup();
    QAction* addViews = table.mnuPopViewList->actions().first();
    EXPECT_TRUE(addViews->isVisible());
    EXPECT_EQ(addViews->text(), QStringLiteral("Add View 'V_MARC_PLANT' to Subject Area 'Materials'"));
    addViews->trigger();
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:V_MARC_PLANT"));

    // Relations: the parent of each chosen relationship, and this table once per row.
    table.pgcDetail->setCurrentIndex(2);
    ASSERT_EQ(table.lvRelation->topLevelItemCount(), 3);
    table.lvRelation->clearSelection();
    table.lvRelation->topLevelItem(2)->setSelected(true); // T001W
    {
        const std::unique_ptr<TV_DD_TableList> list = table.GetSelectedRelationsFromLVConvertToTableList();
        QStringList names;
        for (int i = 0; i < list->Count(); ++i)
            names << static_cast<TV_DD_Table*>(list->GetEntityObj(i))->DD_TABLENAME();
        // The three rows are walked in order. The first two are not selected and give MARC alone;
        // the third gives its parent T001W and then MARC. The repeats do no harm, since adding
        // skips existing members.
        EXPECT_EQ(names, (QStringList{"MARC", "MARC", "T001W", "MARC"}));
    }
    table.PreparePopupTreeView(table.lvRelation);
    auto* addRelations =
        table.mnuPopTreeView->findChild<QAction*>(QStringLiteral("mnuPopAddRelatsToSubjectArea"));
    ASSERT_NE(addRelations, nullptr);
    EXPECT_TRUE(addRelations->isVisible());
    EXPECT_EQ(addRelations->text(), QStringLiteral("Add selected relationship to Subject Area 'Materials'"));
    addRelations->trigger();
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:T001W 1:V_MARC_PLANT"));
    // The relations still have their selected row, so the page alone is what hides the entry now.
    table.pgcDetail->setCurrentIndex(1);
    table.PreparePopupTreeView(table.lvRelation);
    EXPECT_FALSE(table.mnuPopTreeView->findChild<QAction*>(QStringLiteral("mnuPopAddRelatsToSubjectArea"))
                     ->isVisible())
        << "only on the Relations page";

    TfrmViewDetail view;
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.InitWithV_View(TViewDetailKW::Read(QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT"), {}));
    view.pgcDetail->setCurrentIndex(0);
    view.lvTableList->selectAll();
    view.PrepareTableListPopup();
    QAction* addTables = view.mnuPopTableList->actions().first();
    EXPECT_EQ(addTables->text(), QStringLiteral("Add the selected 2 Tables to Subject Area 'Materials'"));
    // Both tables of the view, MARC and T001W, are members by now. Taking T001W out gives the
    // command something to add.
    Exec(QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE WHERE DD_TABLENAME = 'T001W'"));
    addTables->trigger();
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:T001W 1:V_MARC_PLANT"));
}

TEST_F(SubjectAreasWindow, ActionOpensOneEditWindowAndTheModalListShowsOneArea)
{
    RegisterBrowseWindows(*actions);
    actions->ShowFormSubjectAreas();
    actions->ShowFormSubjectAreas(); // fronts the open one
    QList<TfrmSubjectAreas*> open;   // the window class has no meta object of its own: find it by its type
    for (QWidget* w : mainWindow->findChildren<QWidget*>())
        if (auto* a = dynamic_cast<TfrmSubjectAreas*>(w))
            open << a;
    // The fixture's own window is not a child of the main window and is not counted here.
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open[0]->Editable());
    EXPECT_EQ(open[0]->SubjectAreaDesc(), QStringLiteral("Materials"));
    // The fixture's window is open and editable as well but was opened earlier, so the one from
    // the action takes precedence.
    EXPECT_EQ(TfrmSubjectAreas::FirstOpen(), open[0]) << "the newest edit window takes the members";

    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA VALUES (2, 'Plants')"));
    QString shown;
    bool readOnly = false;
    int width = 0;
    // The modal call returns after the dialog has closed, so title, width and state are noted in
    // outer variables while it is open. The read-only flag starts false and stays false if the
    // list is not found in the dialog.
    ScriptedModal inspect{[&](QDialog& ADialog) {
        shown = ADialog.windowTitle();
        width = ADialog.width();
        for (QWidget* child : ADialog.findChildren<QWidget*>())
            if (auto* w = dynamic_cast<TfrmSubjectAreas*>(child))
                readOnly = !w->Editable() && !w->cbbSubjectAreas->isEnabled();
        return int(QDialog::Accepted);
    }};
    ShowSubjectAreaMembersModal(nullptr, 2);
    EXPECT_EQ(shown, QStringLiteral("Members of Subject Area Plants"));
    EXPECT_TRUE(readOnly);
    EXPECT_GE(width, 450);
}

TEST_F(SubjectAreasWindow, HierarchyNodesAddTheirMembersAndThoseBelowByMode)
{
    // Node 1 "Logistics" holds MAKT and has node 2 "Materials management" below, which holds T134 and a view.
    for (const char* sql :
         {"INSERT INTO DD_TREENODE (DD_TREE_ID, DD_TREENODE_ID, HAS_CHILDNODES, HAS_TREENODE_TABLES, "
          "HAS_TREENODE_VIEWS) "
          "VALUES (1, 1, 'Y', 'Y', 'N'), (1, 2, 'N', 'Y', 'Y')",
          "INSERT INTO DD_TREENODE_DESC (DD_TREE_ID, DD_TREENODE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
          "(1, 1, 'E', 'Logistics'), (1, 2, 'E', 'Materials management')",
          "INSERT INTO DD_TREESTRUCT (DD_TREE_ID, DD_PARENTNODE_ID, DD_CHILDNODE_ID) VALUES (1, 1, 2)",
          "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 1, 'MAKT'), (1, 2, "
          "'T134')",
          "INSERT INTO DD_TREENODE_VIEW (DD_TREE_ID, DD_TREENODE_ID, DD_VIEWTYPE, DD_VIEWNAME) VALUES (1, 2, 'B1', "
          "'MATERIAL')"})
        Exec(QString::fromUtf8(sql));
    TV_DD_TreeNodeList roots;
    // Tree, node and language are enough to identify the node; DBReadWhereFlds reads the remaining
    // fields, among them the description checked next.
    auto root = std::make_unique<TV_DD_TreeNode>();
    root->SetDD_TREE_ID(1);
    root->SetDD_TREENODE_ID(1);
    root->SetDD_LANGUAGE_ID(QStringLiteral("E"));
    TEntityObjSQLHelperKW::DBReadWhereFlds(*root);
    ASSERT_EQ(root->SHORT_DESC(), QStringLiteral("Logistics"));

    // The root has no views of its own. MATERIAL hangs on node 2, so its arrival shows that the
    // nodes below are visited, and the missing MAKT shows that the mode is kept.
    frm->AddFromTreeNode(*root, TAddFromTreeNodeMode::addOnlyViews);
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:MATERIAL"));
    // One table comes from each level: MAKT from node 1 and T134 from node 2.
    frm->AddFromTreeNode(*root, TAddFromTreeNodeMode::addOnlyTables);
    EXPECT_EQ(Members(), QStringLiteral("1:MAKT 1:MARA 1:MARC 1:MATERIAL 1:T134"));

    // The selected node of a repository tree adds the same way.
    Exec(QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE WHERE DD_TABLENAME IN ('MAKT', 'T134')"));
    Exec(QStringLiteral("DELETE FROM DD_SUBJECTAREA_VIEW"));
    // Ownership passes to the list and root is null from here on. The list is declared before the
    // tree, so it outlives it.
    roots.AddEntityObj(std::move(root));
    TDBTreeKW tree;
    tree.BuildRoot(roots);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    tree.topLevelItem(0)->setSelected(true);
    // No mode is given here, and both tables and views are added.
    frm->AddFromDDTree(&tree);
    EXPECT_EQ(Members(), QStringLiteral("1:MAKT 1:MARA 1:MARC 1:MATERIAL 1:T134"));
    EXPECT_EQ(frm->lblElementsCount->text(), QStringLiteral("Total 5 Elements"));
}

TEST_F(SubjectAreasWindow, DroppedMemberLinesAreAdded)
{
    // The function hands over a new object that the caller owns. It is read back first, so a fault
    // in the format shows up apart from a fault in the adding.
    std::unique_ptr<QMimeData> data(NewSubjectAreaMembersMimeData({"T134"}, {{"B1", "MATERIAL"}}));
    QStringList tables;
    QList<TSubjectAreaViewRefKW> views;
    ASSERT_TRUE(ReadSubjectAreaMembersMimeData(data.get(), tables, views));
    EXPECT_EQ(tables, QStringList{"T134"});
    EXPECT_TRUE(frm->AddFromMimeData(data.get()));
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:MATERIAL 1:T134"));
    // Plain text is no member, whichever window it comes from.
    QMimeData plain;
    // Both lines name existing tables, so the refusal is due to the kind of data and not to
    // unknown names.
    plain.setText(QStringLiteral("MAKT\nT001W\n"));
    EXPECT_FALSE(frm->AddFromMimeData(&plain));
    EXPECT_FALSE(frm->AddFromDrop(&plain));
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:MATERIAL 1:T134"));
    // A refused drop says why.
    EXPECT_EQ(frm->DropRefusedReason(data.get()), QString());
    EXPECT_EQ(frm->DropRefusedReason(&plain),
              QStringLiteral("Drop refused: only tables and views can be added to a subject area."));
    frm->cbbSubjectAreas->setCurrentIndex(-1);
    EXPECT_EQ(frm->DropRefusedReason(data.get()),
              QStringLiteral("Drop refused: no subject area is chosen; choose or create one first."));
}

TEST_F(SubjectAreasWindow, RelationshipRowsDragFromAnyRowAndEveryDropSaysWhatHappened)
{
    TfrmTableRelationships rel(Source(), {});
    rel.setAttribute(Qt::WA_DeleteOnClose, false);
    rel.resize(600, 500);
    // The window has to be shown with a real size, because the simulated mouse aims at the visible
    // rectangle of a row.
    rel.show();
    struct TCase
    {
        const char* Table;  // the window shows its relationships
        bool Parents;       // which list
        QList<int> Selected; // rows selected before the press
        int Pressed;
        bool OnTheWindow, AreaChosen;
        QString Status, Members;
    };
    // The cases build on each other: members added by one are still there in the next, so their
    // order cannot be changed without new expected strings. In MARC's parent list row 0 is MARA, 1
    // is T001W and 2 is T134. Dragging rows 0 and 2 together therefore adds nothing, as both are
    // members by then.
    const QString materials = QStringLiteral("subject area 'Materials'");
    const TCase cases[] = {
        // MARC's parents are MARA, T001W and T134: a row not selected drags that row alone.
        {"MARC", true, {}, 2, true, true, "'T134' added to " + materials + ".", "1:MARA 1:MARC 1:T134"},
        {"MARC", true, {0}, 1, true, true, "'T001W' added to " + materials + ".", "1:MARA 1:MARC 1:T001W 1:T134"},
        // A row of the selection drags the whole selection.
        {"MARC", true, {0, 2}, 2, true, true, "No member added: all are members of " + materials + " already.",
         "1:MARA 1:MARC 1:T001W 1:T134"},
        // MARA's children are MAKT and MARC.
        {"MARA", false, {1}, 0, true, true, "'MAKT' added to " + materials + ".", "1:MAKT 1:MARA 1:MARC 1:T001W 1:T134"},
        // Nothing taken: dropped elsewhere, or refused by the window; both are said.
        {"MARA", false, {}, 0, false, true, "Nothing added: the rows were not dropped on the Subject Areas window.",
         "1:MAKT 1:MARA 1:MARC 1:T001W 1:T134"},
        {"MARA", false, {}, 0, true, false, "Drop refused: no subject area is chosen; choose or create one first.",
         "1:MAKT 1:MARA 1:MARC 1:T001W 1:T134"},
    };
    for (const TCase& c : cases) {
        const QString name = QString::fromLatin1(c.Table) + QString::number(c.Pressed);
        rel.InitByTableName(QString::fromLatin1(c.Table));
        // Index -1 leaves the window without a chosen area, which it must answer with a refusal.
        frm->cbbSubjectAreas->setCurrentIndex(c.AreaChosen ? 0 : -1);
        TDBGridKW* grid = c.Parents ? rel.grdParentTables : rel.grdChildTables;
        grid->clearSelection();
        // Selected through the selection model by whole rows, without a mouse press, so that the
        // press in DragRow is the first one the grid sees.
        for (int row : c.Selected)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(DragRow(*grid, c.Pressed, c.OnTheWindow), c.Status) << name.toStdString();
        EXPECT_EQ(Members(), c.Members) << name.toStdString();
    }
}

// A drop that adds nothing is said at the drop: the hints that come up as the pointer returns into the
// main window (its own, a tool button's) do not cover it, nor does the next refresh of the status bar; the
// user's next action lets it go, and the hints show again. What an earlier drop added is not told again then:
// it was said before this drop, which added nothing.
TEST_F(SubjectAreasWindow, ADropThatAddsNothingIsSaidAtTheDropAndGoesWithTheNextAction)
{
    TfrmTableRelationships rel(Source(), {});
    rel.setAttribute(Qt::WA_DeleteOnClose, false);
    rel.resize(600, 500);
    rel.show();
    rel.InitByTableName(QStringLiteral("MARC"));
    TDBGridKW* grid = rel.grdParentTables;
    const QString buttonHint = actions->actView_ModelOverview->statusTip();
    // The hint the program's start gives the main window.
    mainWindow->setStatusTip(TTalvexProgSetting::OemVersionNameLong());
    // With an empty hint the checks below could not tell a hint that shows from one that does not.
    ASSERT_FALSE(buttonHint.isEmpty());
    // Sends the main window the event Qt uses for status hints. An empty text stands for the
    // pointer leaving, which normally clears the hint.
    auto tip = [&](const QString& AText) {
        QStatusTipEvent e(AText);
        QCoreApplication::sendEvent(mainWindow.get(), &e);
    };
    struct TCase
    {
        const char* Name;
        bool OnTheWindow, AreaChosen;
        const char* Said;
        // What ends the message: a key in one case and a click in the other, so both kinds of user
        // action are covered.
        std::function<void()> NextAction;
    };
    const TCase cases[] = {
        {"dropped elsewhere, then a key", false, true,
         "Nothing added: the rows were not dropped on the Subject Areas window.",
         [&] { QTest::keyClick(grid, Qt::Key_Down); }},
        {"refused by the window, then a click", true, false,
         "Drop refused: no subject area is chosen; choose or create one first.",
         [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        frm->cbbSubjectAreas->setCurrentIndex(c.AreaChosen ? 0 : -1);
        grid->clearSelection();
        // The message of an earlier, successful drop is put up first; the new text has to replace
        // it.
        EXPECT_EQ(DragRow(*grid, 1, c.OnTheWindow, QStringLiteral("'T001W' added to subject area 'Materials'.")),
                  QString::fromLatin1(c.Said));
        tip(mainWindow->statusTip());
        EXPECT_EQ(mainWindow->StatusPanelText(0), QString::fromLatin1(c.Said)) << "the main window's hint covered it";
        // A hint that comes and goes again is the harder case: clearing it must bring back the
        // drop's message and not an empty panel.
        tip(buttonHint);
        tip(QString());
        actions->UpdateFMainMenuItems();
        EXPECT_EQ(mainWindow->StatusPanelText(0), QString::fromLatin1(c.Said));
        c.NextAction();
        // Empty, and not the earlier "'T001W' added" text: the old message must not come back from
        // under the new one.
        EXPECT_EQ(mainWindow->StatusPanelText(0), QString()) << "it stayed after the next action";
        tip(buttonHint);
        // Hints were held back while the message stood; now they show and go as usual.
        EXPECT_EQ(mainWindow->StatusPanelText(0), buttonHint);
        tip(QString());
        actions->UpdateFMainMenuItems();
        EXPECT_EQ(mainWindow->StatusPanelText(0), QString());
    }
    // The "added" text was only put in the status bar by the test. Neither drag has changed a
    // member.
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC"));
}

// The subject-area window comes forward for a drag; afterwards the window in front is the active one (the
// subject-area window where it took the rows, the window the drag came from where nothing took them), so that
// a click on any other window brings it forward.
TEST_F(SubjectAreasWindow, AfterADragTheActiveWindowIsTheOneInFront)
{
    QMdiArea* area = mainWindow->MDIArea();
    QMdiSubWindow* areas = area->addSubWindow(frm.get());
    areas->show();
    TfrmTableRelationships rel(Source(), {});
    QMdiSubWindow* source = area->addSubWindow(&rel);
    source->show();
    rel.InitByTableName(QStringLiteral("MARC"));
    frm->cbbSubjectAreas->setCurrentIndex(0);
    // Stacking order lists the windows from back to front, so the last one is in front.
    auto front = [&] { return area->subWindowList(QMdiArea::StackingOrder).last(); };
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "not taken");
        // Each round starts with the drag's source in front, since the round before may have left
        // the other window active.
        area->setActiveSubWindow(source);
        ASSERT_EQ(front(), source);
        DragRow(*rel.grdParentTables, 1, taken);
        QMdiSubWindow* expected = taken ? areas : source;
        // Active window and front window are checked apart: if they differed, a click on the
        // window wrongly held active would not bring it forward.
        EXPECT_EQ(area->activeSubWindow(), expected);
        EXPECT_EQ(front(), expected);
    }
    // Both widgets belong to the test, one as a local variable and one through the fixture's
    // pointer. They are taken out of the area so that it does not delete them too.
    area->removeSubWindow(&rel);
    area->removeSubWindow(frm.get());
}

TEST_F(SubjectAreasWindow, ExpansionResultRowsDragFromAnyRowAndEveryDropSaysWhatHappened)
{
    // The expansion reads its settings through an environment of its own, which has to point to
    // the test's settings before the window is used.
    ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
    ERPModelExportEnvironment().RepoSetting = TalvexRepoSetting;
    TfrmSubjectAreaExpand expand;
    expand.setAttribute(Qt::WA_DeleteOnClose, false);
    expand.Init(1);
    // One parent level of either kind beyond MARA and MARC: T001W and T134.
    expand.edtLimitParentPKLevel->setValue(1);
    expand.edtLimitParentNonPKLevel->setValue(1);
    // Runs the expansion directly; the page check after it stops the test if no result was
    // reached.
    expand.btnExportClick();
    ASSERT_EQ(expand.CurrentPage(), TfrmSubjectAreaExpand::PageResult);
    expand.resize(700, 500);
    expand.show();
    QTreeView& list = *expand.lvSubjectAreaMembers;
    // The row is looked up by its text, as the order of the result is not what this test is about.
    // If T134 is missing, -1 remains and the assertion stops the test before a drag from an
    // invalid row.
    int t134 = -1;
    for (int r = 0; r < list.model()->rowCount(); ++r)
        if (list.model()->index(r, 0).data().toString() == QLatin1String("T134"))
            t134 = r;
    ASSERT_GE(t134, 0);
    list.clearSelection();
    // The failed drop comes first: it must leave the row usable for the second drag and add
    // nothing.
    EXPECT_EQ(DragRow(list, t134, false), QStringLiteral("Nothing added: the rows were not dropped on the Subject Areas window."));
    EXPECT_EQ(DragRow(list, t134, true), QStringLiteral("'T134' added to subject area 'Materials'."));
    // The result also held T001W, but just the dragged row was added.
    EXPECT_EQ(Members(), QStringLiteral("1:MARA 1:MARC 1:T134"));
}

TEST_F(SubjectAreasWindow, ReadOnlyListShowsOneAreaWithOk)
{
    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA VALUES (2, 'Plants')"));
    Exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE VALUES (2, 'T001W')"));
    TfrmSubjectAreas ro;
    // Area 2 with false for editing: this window shows one given area while the fixture's window
    // stays open beside it.
    ro.Init(2, false);
    EXPECT_EQ(ro.windowTitle(), QStringLiteral("Members of Subject Area Plants"));
    // The window has not been shown yet, so isVisible would be false for both. isVisibleTo asks
    // whether the part would show together with its window.
    EXPECT_FALSE(ro.tbEdit->isVisibleTo(&ro));
    EXPECT_TRUE(ro.btnOk->isVisibleTo(&ro));
    // The read-only window was opened last and is still passed over in favour of the editable one.
    EXPECT_EQ(TfrmSubjectAreas::FirstOpen(), frm.get()) << "a read-only list takes no members";

    // Screenshots of the window with realistic data.
    frm->AddAllViewsFromEntityObjList({{"DB", "V_MARC_PLANT"}, {"B1", "MATERIAL"}});
    frm->AddAllTablesFromEntityObjList({"T001W", "MAKT"});
    // The size hint is widened to at least 760 by 460, so the picture has room for the list
    // whatever the platform's fonts suggest.
    frm->resize(frm->sizeHint().expandedTo(QSize(760, 460)));
    frm->show();
    const QImage image = frm->grab().toImage();
    ASSERT_FALSE(image.isNull());
    Screenshot(*frm, QStringLiteral("subject-areas"));
    ro.resize(ro.sizeHint().expandedTo(QSize(450, 360)));
    ro.show();
    Screenshot(ro, QStringLiteral("subject-area-members"));
}

} // namespace
