// The database explorer over the entity test model: what a read-only explorer lets through to the
// repository connection, the lists of tables and views (meta model and database), the data shown for
// each, the SQL history, the keys of the SQL page, the export check, and the rendered window.
//
// With TALVEX_SCREENSHOT_DIR set, the rendered windows are also written there as PNG files.
#include "UikitFixture.h"
#include "GridSortChecks.h"
#include "kwDBExplSQL.h"
#include "kwDBGridsAssist.h"
#include "kwfDBExplorer.h"
#include "export/kwExportDataSetOptionForm.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTabBar>

using namespace talvex::test;

namespace {

struct ReadCase
{
    const char* Sql;
    bool Reads;
};

class SQLReadsOnlyTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(SQLReadsOnlyTest, OnlyOneStatementThatReadsPasses)
{
    EXPECT_EQ(S_DBExplSQLReadsOnly(QString::fromUtf8(GetParam().Sql)), GetParam().Reads) << GetParam().Sql;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SQLReadsOnlyTest,
    ::testing::Values(ReadCase{"SELECT * FROM PARENT", true}, ReadCase{"  select p_id from parent;  ", true},
                      ReadCase{"-- the parents\nSELECT 1", true},
                      ReadCase{"WITH x AS (SELECT 1 AS a) SELECT a FROM x", true},
                      ReadCase{"SELECT 'DELETE FROM PARENT; DROP TABLE T' FROM PARENT", true},
                      ReadCase{"SELECT \"odd;name\" FROM PARENT /* ; DROP TABLE PARENT */", true},
                      ReadCase{"SELECT REPLACE(P_NAME, 'a', 'b') FROM PARENT", true},
                      ReadCase{"VALUES (1)", true}, ReadCase{"DELETE FROM PARENT", false},
                      ReadCase{"delete from parent where 1=1", false}, ReadCase{"DROP TABLE PARENT", false},
                      ReadCase{"UPDATE PARENT SET P_NAME = 'x'", false},
                      ReadCase{"SELECT 1; DELETE FROM PARENT", false},
                      ReadCase{"SELECT 1;;DELETE FROM PARENT", false},
                      ReadCase{"WITH x AS (SELECT 1) DELETE FROM PARENT", false},
                      ReadCase{"SELECT * INTO COPY_OF_PARENT FROM PARENT", false},
                      ReadCase{"PRAGMA query_only = OFF", false}, ReadCase{"ATTACH 'x.db' AS x", false},
                      ReadCase{"/* SELECT */ INSERT INTO TAG VALUES ('x', 'y')", false}, ReadCase{"", false},
                      ReadCase{"-- only a comment", false}));

TEST(DBExplQuoteName, PlainNamesStayAndOthersAreQuoted)
{
    EXPECT_EQ(S_DBExplQuoteName(QStringLiteral("DD_TABLE")), QStringLiteral("DD_TABLE"));
    EXPECT_EQ(S_DBExplQuoteName(QStringLiteral("ARCHIVE.OLD")), QStringLiteral("\"ARCHIVE.OLD\""));
    EXPECT_EQ(S_DBExplQuoteName(QStringLiteral("my table")), QStringLiteral("\"my table\""));
    EXPECT_EQ(S_DBExplQuoteName(QStringLiteral("a\"; DROP TABLE x; --")),
              QStringLiteral("\"a\"\"; DROP TABLE x; --\""));
}

class DBExplorerTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        Exec(QStringLiteral("UPDATE TAG SET T_TEXT = 'Tag ' || T_ID"));
        Exec(QStringLiteral("CREATE VIEW V_PARENT AS SELECT P_ID, P_NAME FROM PARENT"));
        Exec(QStringLiteral("CREATE TABLE EXTRA (E_ID INTEGER PRIMARY KEY, E_TEXT VARCHAR(20))"));
        Exec(QStringLiteral("INSERT INTO EXTRA VALUES (1, 'first'), (2, 'second'), (3, 'third')"));
        Exec(QStringLiteral("CREATE TABLE \"ORDER LINES\" (A_ID INTEGER)"));
        Exec(QStringLiteral("INSERT INTO \"ORDER LINES\" VALUES (7)"));
        Exec(QStringLiteral("CREATE VIEW V_EXTRA AS SELECT E_TEXT FROM EXTRA"));
    }

    std::unique_ptr<TfrmDBExplorerKW> Open(bool AExpert, bool AReadOnly, bool ABrowser = true, bool ASQL = true)
    {
        auto frm = std::make_unique<TfrmDBExplorerKW>();
        frm->SetViewPages(ABrowser, ASQL);
        frm->SetExpertMode(AExpert);
        frm->SetReadOnlyForm(AReadOnly);
        frm->SetConnection(&FCon);
        frm->SetSchemabank(EntityTestModel::Get().Bank);
        frm->SetMaxRecords(100);
        frm->OnAddNodeToList = OnAddNodeToList;
        // The test table declares its Boolean column INTEGER (see TablesFixture.h).
        frm->OnPrepareEmbeddedForm = [](TfrmStandardGridKW& AForm) {
            AForm.qryDaten.SetOptionsKW(AForm.qryDaten.OptionsKW() |
                                        TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
        };
        frm->Init();
        frm->resize(1000, 600);
        frm->show();
        QApplication::processEvents();
        return frm;
    }

    // The tree's node texts with their image numbers, in tree order.
    static QStringList Nodes(TfrmDBExplorerKW& AFrm)
    {
        QStringList out;
        for (int i = 0; i < AFrm.tvEntities->topLevelItemCount(); ++i) {
            QTreeWidgetItem* n = AFrm.tvEntities->topLevelItem(i);
            out << n->text(0) + u':' + QString::number(n->data(0, Qt::UserRole + 1).toInt());
        }
        return out;
    }

    static QTreeWidgetItem* Node(TfrmDBExplorerKW& AFrm, const char* AText)
    {
        const auto found = AFrm.tvEntities->findItems(QString::fromLatin1(AText), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    void Run(TfrmDBExplorerKW& AFrm, const char* ASql, bool AExecute)
    {
        AFrm.pgcDetails->setCurrentWidget(AFrm.tsSQLEditor);
        AFrm.mmoSQLEditor->setPlainText(QString::fromUtf8(ASql));
        AExecute ? AFrm.btnSQLExecuteClick() : AFrm.btnSQLOpenQueryClick();
    }

    static void Render(QWidget& AWindow, const char* AFile)
    {
        QApplication::processEvents();
        const QImage image = AWindow.grab().toImage();
        ASSERT_FALSE(image.isNull());
        if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(AFile))));
        }
    }

    // Answers the export options with an export to AFile.
    // With AOwner, the options must belong to that window, so that closing them returns to it.
    static TModalRunnerKW ExportToFile(const QString& AFile, const QWidget* AOwner = nullptr)
    {
        return [AFile, AOwner](QDialog& ADialog) {
            auto* dlg = dynamic_cast<TfrmExportDataSetOptionsKW*>(&ADialog);
            if (!dlg)
                return int(QDialog::Rejected);
            if (AOwner) {
                EXPECT_EQ(dlg->parentWidget(), AOwner);
            }
            dlg->rbExportToFile->setChecked(true);
            dlg->SetFileName(AFile);
            return int(QDialog::Accepted);
        };
    }

    TAddNodeToListProcKW OnAddNodeToList;
};

TEST_P(DBExplorerTest, ReadOnlyExplorerRefusesADeleteAndOffersNoEditButton)
{
    auto frm = Open(false, true);
    EXPECT_FALSE(frm->btnSQLExecute->isVisible());
    EXPECT_FALSE(frm->pnlSQLResultGrid.Edit->isEnabled());
    EXPECT_FALSE(frm->pnlNonSkemaData.Edit->isEnabled());
    EXPECT_FALSE(frm->mnuMultiCellEdit->isEnabled());

    for (const char* sql : {"DELETE FROM PARENT", "SELECT 1; DELETE FROM PARENT", "DROP TABLE PARENT"}) {
        ScriptedMessageBoxes boxes{mrOk};
        Run(*frm, sql, false);
        ASSERT_EQ(boxes.Shown().size(), 1u) << sql;
        EXPECT_TRUE(boxes.Shown()[0].Text.contains(QStringLiteral("read-only"))) << boxes.Shown()[0].Text.toStdString();
        EXPECT_FALSE(frm->pnlSQLResultGrid.Panel->isVisible());
    }
    // Execute, F5 and Ctrl+Enter do nothing either.
    frm->mmoSQLEditor->setPlainText(QStringLiteral("DELETE FROM PARENT"));
    frm->btnSQLExecuteClick();
    QTest::keyClick(frm->mmoSQLEditor, Qt::Key_F5);
    {
        ScriptedMessageBoxes boxes{mrOk};
        QTest::keyClick(frm->mmoSQLEditor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    EXPECT_EQ(Count(QStringLiteral("PARENT")), 4);
    EXPECT_EQ(Count(QStringLiteral("TAG")), 3);

    // A reading statement opens; the result cannot be switched to edit mode.
    Run(*frm, "SELECT T_ID, T_TEXT FROM TAG ORDER BY T_ID", false);
    ASSERT_TRUE(frm->QrySQLData().Active());
    EXPECT_TRUE(frm->pnlSQLResultGrid.Panel->isVisible());
    EXPECT_EQ(frm->QrySQLData().ResultRecordCount(), 3);
    frm->ToggleEditMode(frm->QrySQLData(), frm->pnlSQLResultGrid);
    EXPECT_FALSE(frm->QrySQLData().RequestLive());
    EXPECT_FALSE(frm->QrySQLData().CanModify());
    // The connection writes again once the statement is open.
    Exec(QStringLiteral("UPDATE TAG SET T_TEXT = 'changed' WHERE T_ID = 'A'"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT T_TEXT FROM TAG WHERE T_ID = 'A'")), QStringLiteral("changed"));
}

TEST_P(DBExplorerTest, WhileAReadingStatementRunsTheServerRefusesWrites)
{
    {
        TDBExplQueryOnlyGuardKW guard(&FCon, true);
        ASSERT_TRUE(guard.Engaged());
        QSqlQuery q(FCon.Dac().Database());
        EXPECT_FALSE(q.exec(QStringLiteral("DELETE FROM PARENT")));
    }
    EXPECT_EQ(Count(QStringLiteral("PARENT")), 4);
    Exec(QStringLiteral("DELETE FROM PARENT WHERE P_ID = 4"));
    EXPECT_EQ(Count(QStringLiteral("PARENT")), 3);
    TDBExplQueryOnlyGuardKW off(&FCon, false);
    EXPECT_FALSE(off.Engaged());
}

TEST_P(DBExplorerTest, ExpertExplorerExecutesCommandsAndCtrlEnterChoosesByText)
{
    auto frm = Open(true, false);
    EXPECT_TRUE(frm->btnSQLExecute->isVisible());
    Run(*frm, "DELETE FROM PARENT WHERE P_ID = 4", true);
    EXPECT_EQ(Count(QStringLiteral("PARENT")), 3);
    EXPECT_TRUE(frm->lblSQLExecuted->isVisible());
    EXPECT_FALSE(frm->pnlSQLResultGrid.Panel->isVisible());
    frm->mmoSQLEditor->insertPlainText(QStringLiteral(" "));
    EXPECT_FALSE(frm->lblSQLExecuted->isVisible());

    frm->mmoSQLEditor->setPlainText(QStringLiteral("UPDATE TAG SET T_TEXT = 'x'"));
    QTest::keyClick(frm->mmoSQLEditor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT T_TEXT FROM TAG")), QStringLiteral("x"));
    EXPECT_TRUE(frm->lblSQLExecuted->isVisible());

    frm->mmoSQLEditor->setPlainText(QStringLiteral("select * from TAG"));
    QTest::keyClick(frm->mmoSQLEditor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(frm->QrySQLData().Active());
    EXPECT_TRUE(frm->pnlSQLResultGrid.Panel->isVisible());
    EXPECT_TRUE(frm->pnlSQLResultGrid.Edit->isEnabled());
}

TEST_P(DBExplorerTest, HistoryKeepsEachStatementOnceAndStepsThroughThem)
{
    auto frm = Open(false, true);
    EXPECT_FALSE(frm->btnSQLPrev->isEnabled());
    EXPECT_FALSE(frm->btnSQLNext->isEnabled());
    Run(*frm, "SELECT * FROM TAG", false);
    Run(*frm, "SELECT * FROM PARENT", false);
    Run(*frm, "SELECT * FROM TAG", false);
    EXPECT_EQ(frm->SQLHistory(), (QStringList{QStringLiteral("SELECT * FROM TAG"), QStringLiteral("SELECT * FROM PARENT")}));
    EXPECT_EQ(frm->CurSQLHistoryPos(), 1); // the repeated statement did not move it
    EXPECT_TRUE(frm->btnSQLPrev->isEnabled());
    EXPECT_FALSE(frm->btnSQLNext->isEnabled());
    frm->btnSQLPrevClick();
    EXPECT_EQ(frm->mmoSQLEditor->toPlainText(), QStringLiteral("SELECT * FROM TAG"));
    EXPECT_FALSE(frm->btnSQLPrev->isEnabled());
    EXPECT_TRUE(frm->btnSQLNext->isEnabled());
    frm->btnSQLNextClick();
    EXPECT_EQ(frm->mmoSQLEditor->toPlainText(), QStringLiteral("SELECT * FROM PARENT"));
    // A refused statement is still remembered, so it can be corrected.
    ScriptedMessageBoxes boxes{mrOk};
    Run(*frm, "DELETE FROM TAG", false);
    EXPECT_EQ(frm->SQLHistory().size(), 3);
}

TEST_P(DBExplorerTest, ListsTheMetaModelThenTheDatabaseObjects)
{
    OnAddNodeToList = [](QTreeWidgetItem* ANode, bool& AAllow) {
        AAllow = ANode->text(0) != QStringLiteral("CHILD_NOTE");
    };
    auto frm = Open(false, true);
    EXPECT_EQ(Nodes(*frm), (QStringList{"CHILD:0", "PARENT:0", "PARENT_TAG:0", "TAG:0", "V_PARENT:1"}));
    EXPECT_FALSE(frm->pnlGridForm->isVisible());
    EXPECT_FALSE(frm->pnlNonSkemaData.Panel->isVisible());

    frm->btnDataBaseTables->click();
    const QStringList database{"CHILD:0",      "EXTRA:2", "ORDER LINES:2", "PARENT:0",
                               "PARENT_TAG:0", "TAG:0",   "V_EXTRA:3",     "V_PARENT:1"};
    EXPECT_EQ(Nodes(*frm), database);
    // Released, the database list stays (the catalog is not read again).
    Exec(QStringLiteral("CREATE TABLE LATE (L_ID INTEGER)"));
    frm->btnDataBaseTables->click();
    EXPECT_EQ(Nodes(*frm), database);

    frm->SetShowLogicalNames(true);
    EXPECT_TRUE(frm->mnuShowLogicalNames->isChecked());
    EXPECT_TRUE(Nodes(*frm).contains(QStringLiteral("EXTRA:2")));
}

TEST_P(DBExplorerTest, ShowsTheDataOfTheChosenObject)
{
    auto frm = Open(false, true);
    frm->btnDataBaseTables->click();

    // An object the meta model does not know: a plain query, read-only.
    frm->tvEntities->setCurrentItem(Node(*frm, "EXTRA"));
    ASSERT_TRUE(frm->pnlNonSkemaData.Panel->isVisible());
    EXPECT_FALSE(frm->pnlGridForm->isVisible());
    EXPECT_EQ(frm->QryNonSkemaData().SQLText(), QStringLiteral("select * from EXTRA"));
    EXPECT_EQ(frm->QryNonSkemaData().ResultRecordCount(), 3);
    EXPECT_FALSE(frm->pnlNonSkemaData.NoOfRecords->text().isEmpty());
    frm->pnlNonSkemaData.Grid->setCurrentIndex(frm->pnlNonSkemaData.Model->index(1, 1));
    EXPECT_EQ(frm->pnlNonSkemaData.FieldLabel->text(), QStringLiteral("E_TEXT"));
    EXPECT_EQ(frm->pnlNonSkemaData.DetailEdit->text(), QStringLiteral("second"));
    EXPECT_TRUE(frm->pnlNonSkemaData.DetailEdit->isReadOnly());

    // A name that is not a plain identifier reaches the server quoted.
    frm->tvEntities->setCurrentItem(Node(*frm, "ORDER LINES"));
    EXPECT_EQ(frm->QryNonSkemaData().SQLText(), QStringLiteral("select * from \"ORDER LINES\""));
    EXPECT_TRUE(frm->QryNonSkemaData().Active());
    EXPECT_EQ(frm->QryNonSkemaData().FieldValue(0).toInt(), 7);

    // An entity of the meta model: the embedded grid form, never in edit mode.
    frm->tvEntities->setCurrentItem(Node(*frm, "TAG"));
    ASSERT_TRUE(frm->EmbeddedForm());
    EXPECT_TRUE(frm->pnlGridForm->isVisible());
    EXPECT_FALSE(frm->pnlNonSkemaData.Panel->isVisible());
    EXPECT_EQ(frm->EmbeddedForm()->Entity()->Name(), QStringLiteral("TAG"));
    EXPECT_TRUE(frm->windowTitle().endsWith(QStringLiteral(" / Entity: TAG")));
    EXPECT_TRUE(frm->EmbeddedForm()->qryDaten.Active());
    frm->EmbeddedForm()->SetFormCanEdit(true);
    EXPECT_FALSE(frm->EmbeddedForm()->FormCanEdit());
    EXPECT_FALSE(frm->EmbeddedForm()->tbtnStandardEditMode->isEnabled());
    frm->tvEntities->setCurrentItem(nullptr);
    EXPECT_FALSE(frm->pnlGridForm->isVisible());
}

TEST_P(DBExplorerTest, MulticellEditGivesTheEmbeddedGridItsFillHandle)
{
    auto frm = Open(true, false);
    frm->tvEntities->setCurrentItem(Node(*frm, "PARENT"));
    ASSERT_TRUE(frm->EmbeddedForm());
    TfrmStandardGridKW& form = *frm->EmbeddedForm();
    form.SetFormCanEdit(true);
    ASSERT_TRUE(form.FormCanEdit());
    TDBGridKW* grid = form.grdData;
    const int name = [&] {
        for (int l = 0; l < grid->Model().columnCount(); ++l)
            if (grid->Model().FieldOfColumn(l)->FieldName() == QLatin1String("P_NAME"))
                return l;
        return -1;
    }();
    ASSERT_GE(name, 0);
    EXPECT_EQ(grid->Model().headerData(name, Qt::Horizontal).toString(), QStringLiteral("Name"))
        << "titles come from the meta model";
    EXPECT_FALSE(grid->OptionsKW().Contains(TOptDBGridKW::ogMultiCellEdit));

    frm->mnuMultiCellEdit->setChecked(true);
    EXPECT_TRUE(grid->OptionsKW().Contains(TOptDBGridKW::ogMultiCellEdit));
    grid->setCurrentIndex(grid->Model().index(0, name));
    Focus(grid);
    TMultiCellSelectorKW* selector = grid->MultiCellSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->MarkerRect()->isVisible()) << "the handle sits on the current cell";
    EXPECT_TRUE(grid->visualRect(grid->currentIndex()).contains(selector->MarkerRect()->geometry().center()));

    // Dragging the handle two rows down copies the first row's name into them.
    selector->StartDrag();
    selector->DragBy(2);
    selector->EndDrag();
    EXPECT_EQ(Rows(QStringLiteral("SELECT P_NAME FROM PARENT WHERE P_ID <= 3 ORDER BY P_ID")), "Anna,Anna,Anna");

    frm->mnuMultiCellEdit->setChecked(false);
    EXPECT_FALSE(grid->OptionsKW().Contains(TOptDBGridKW::ogMultiCellEdit));
    EXPECT_FALSE(selector->MarkerRect()->isVisible());

    // A form made while the item is ticked starts with the handle on.
    frm->mnuMultiCellEdit->setChecked(true);
    frm->tvEntities->setCurrentItem(Node(*frm, "TAG"));
    ASSERT_TRUE(frm->EmbeddedForm());
    EXPECT_TRUE(frm->EmbeddedForm()->grdData->OptionsKW().Contains(TOptDBGridKW::ogMultiCellEdit));
}

// With the detail panel shown, a sort of the embedded grid reopens its query under disabled controls;
// the detail fields take the new fields and show the current row, however the user sorts.
TEST_P(DBExplorerTest, SortingWithTheDetailPanelShownShowsTheCurrentRowInItsFields)
{
    auto frm = Open(false, true);
    frm->tvEntities->setCurrentItem(Node(*frm, "PARENT"));
    ASSERT_TRUE(frm->EmbeddedForm());
    TfrmStandardGridKW& form = *frm->EmbeddedForm();
    form.SetFormViewMode(TFormViewModeKW::fvmGridDetail);
    QApplication::processEvents();
    ASSERT_TRUE(form.pnlDetail->isVisible());
    TDatasetFieldKW* name = form.DetailFields()->FieldByName(QStringLiteral("P_NAME"));
    ASSERT_TRUE(name && name->DBField());
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"title click", [&] { ClickGridTitle(*form.grdData, QStringLiteral("P_NAME")); }},
        {"second title click", [&] { ClickGridTitle(*form.grdData, QStringLiteral("P_NAME")); }},
        {"custom sort", [&] { CustomSortOk(*form.grdData); }},
    };
    for (const auto& [way, sort] : ways) {
        SCOPED_TRACE(way);
        const QString before = form.qryDaten.OrderFieldNames();
        sort();
        EXPECT_NE(form.qryDaten.OrderFieldNames(), before) << "the query was sorted again";
        ExpectShowsCurrentRow(*name->DBField(), form.qryDaten);
    }
    EXPECT_EQ(name->DBField()->Text(), QStringLiteral("bert")) << "the first name in descending order";
}

TEST_P(DBExplorerTest, ExportWithoutDataSaysSo)
{
    auto frm = Open(false, true);
    ScriptedMessageBoxes boxes{mrOk};
    frm->ExportData(true);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("There are no data to export!"));
}

// A file of that name is replaced only on Yes: Enter, the question's default, keeps it.
TEST_P(DBExplorerTest, ExportOverAnExistingFileReplacesItOnlyOnYes)
{
    auto frm = Open(false, true);
    Run(*frm, "SELECT T_ID, T_TEXT FROM TAG ORDER BY T_ID", false);
    ASSERT_TRUE(frm->QrySQLData().Active());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tags.csv"));
    const auto content = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    ScriptedModal options{ExportToFile(file, frm.get())}; // closing the options returns to the explorer
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, mrYes, mrOk, mrOk};
    frm->ExportData(true);
    ASSERT_GE(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.contains(QStringLiteral("exists already"))) << boxes.Shown()[0].Text.toStdString();
    EXPECT_EQ(content(), QByteArray("kept"));
    frm->ExportData(true);
    EXPECT_NE(content(), QByteArray("kept"));
}

// The data export walks the result from its first row to its end; the row the user chose stays current.
TEST_P(DBExplorerTest, ADataExportLeavesTheCurrentRowWhereItWas)
{
    auto frm = Open(false, true);
    Run(*frm, "SELECT T_ID, T_TEXT FROM TAG ORDER BY T_ID", false);
    TADxQueryKW& q = frm->QrySQLData();
    ASSERT_TRUE(q.Active());
    TDBGridKW& grid = *frm->pnlSQLResultGrid.Grid;
    ASSERT_GE(grid.model()->rowCount(), 3);
    grid.setCurrentIndex(grid.model()->index(1, 0));
    const QString chosen = q.FieldByName(QStringLiteral("T_ID")).AsString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tags.csv"));
    ScriptedModal options{ExportToFile(file)};
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    frm->ExportData(true);
    QApplication::processEvents();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(q.FieldByName(QStringLiteral("T_ID")).AsString(), chosen);
    EXPECT_EQ(grid.currentIndex().row(), 1) << "the grid still highlights the chosen row";
}

TEST_P(DBExplorerTest, OnePageShowsNoTabs)
{
    auto frm = Open(false, true, false, true);
    EXPECT_FALSE(frm->pgcDetails->tabBar()->isVisible());
    EXPECT_EQ(frm->pgcDetails->currentWidget(), frm->tsSQLEditor);
    EXPECT_EQ(frm->pgcDetails->count(), 1);
}

TEST_P(DBExplorerTest, RendersBothPagesWithData)
{
    auto frm = Open(false, true);
    frm->btnDataBaseTables->click();
    frm->tvEntities->setCurrentItem(Node(*frm, "PARENT"));
    ASSERT_TRUE(frm->EmbeddedForm());
    Render(*frm, "db-explorer-model-grid.png");
    frm->btnDataBaseTables->click();
    frm->tvEntities->setCurrentItem(Node(*frm, "EXTRA"));
    Render(*frm, "db-explorer-model-table.png");
    Run(*frm, "SELECT P.P_ID, P.P_NAME, C.C_NO, C.C_TEXT\nFROM PARENT P JOIN CHILD C ON C.C_PID = P.P_ID\nORDER BY 1, 3",
        false);
    frm->tvMeta->expandToDepth(0);
    ASSERT_TRUE(frm->pnlSQLResultGrid.Panel->isVisible());
    Render(*frm, "db-explorer-model-sql.png");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DBExplorerTest, ::testing::Values(Driver::SQLite, Driver::ODBC));

} // namespace
