// The database explorer on a repository made from the program's own SQLite scripts and meta file, with
// a few rows of an SAP dictionary: the repository's tables listed, the rows of DD_TABLE in the embedded
// grid form, a join on the SQL page, and a delete refused because the explorer is read-only. The rendered
// windows are the explorer's pictures in docs/ (written when TALVEX_SCREENSHOT_DIR is set).
#include "../foundation/ApplFixture.h"
#include "../tools/SchemaTestFixture.h"
#include "ScriptedDialogs.h"
#include "connections/kwADx.h"
#include "kwfDBExplorer.h"
#include "kwDBGridsAssist.h"
#include "kwDBCtr.h"
#include "kwQryCtr.h"
#include "kwfFormStandardGrid.h"
#include "schemabank/kwSchBank.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

TSchemabankKW* RepoBank()
{
    static TSchemabankKW* bank = [] {
        auto meta = std::make_unique<TMetaKW>();
        meta->SetMetaStreamFileName(QStringLiteral(TALVEX_META_FILE));
        meta->ReadFromStream(false);
        auto* b = new TSchemabankKW;
        b->MetaAssign(std::move(meta));
        return b;
    }();
    return bank;
}

class DBExplorerRepoTest : public schematest::Repository
{
protected:
    void SetUp() override
    {
        talvex::test::Appl();
        RepoBank();
        schematest::Repository::SetUp();
        const char* rows[] = {
            "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')",
            "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME, NUMBER_OF_PARENT_TABLES, "
            "NUMBER_OF_CHILD_TABLES) VALUES ('MARA', 'T', 'MARA', 14, 212), ('MAKT', 'T', 'MAKT', 2, 0), "
            "('KNA1', 'T', 'KNA1', 21, 187), ('VBAK', 'T', 'VBAK', 38, 64), ('VBAP', 'T', 'VBAP', 52, 31), "
            "('LFA1', 'T', 'LFA1', 17, 143), ('BKPF', 'T', 'BKPF', 25, 12), ('BSEG', 'C', 'RFBLG', 61, 3), "
            "('EKKO', 'T', 'EKKO', 33, 41), ('T001', 'T', 'T001', 9, 1204), ('A004', 'P', 'KAPOL', 6, 0)",
            "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
            "('MARA', 'E', 'General Material Data'), ('MAKT', 'E', 'Material Descriptions'), "
            "('KNA1', 'E', 'General Data in Customer Master'), ('VBAK', 'E', 'Sales Document: Header Data'), "
            "('VBAP', 'E', 'Sales Document: Item Data'), ('LFA1', 'E', 'Vendor Master (General Section)'), "
            "('BKPF', 'E', 'Accounting Document Header'), ('BSEG', 'E', 'Accounting Document Segment'), "
            "('EKKO', 'E', 'Purchasing Document Header'), ('T001', 'E', 'Company Codes'), "
            "('A004', 'E', 'Material Price')",
            "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY) VALUES "
            "('KNA1', 'MANDT', '0001', 'Y', 'Y'), ('KNA1', 'KUNNR', '0002', 'Y', 'Y'), "
            "('KNA1', 'LAND1', '0003', 'N', 'N'), ('MARA', 'MANDT', '0001', 'Y', 'Y'), "
            "('MARA', 'MATNR', '0002', 'Y', 'Y'), ('MARA', 'ERSDA', '0003', 'N', 'N'), "
            "('MARA', 'MTART', '0004', 'N', 'N')"};
        for (const char* sql : rows)
            Exec(QString::fromUtf8(sql));
        Db.Close(); // the program's own connection takes over the file
        Con.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                         Folder.filePath(QStringLiteral("repo.db")));
        Con.SetConnectionName(RepoBank()->Meta()->ConnectionName());
        Con.Open();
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

    void TearDown() override
    {
        // The bank outlives the test: the lookup lists it keeps open go before their connection.
        RepoBank()->ClearAssistResolveDataSets();
        schematest::Repository::TearDown();
    }

    // As the program opens it: on the repository connection, not in expert mode, read-only.
    void OpenAsTheProgramDoes(TfrmDBExplorerKW& AFrm)
    {
        AFrm.SetViewPages(true, true);
        AFrm.SetExpertMode(false);
        AFrm.SetReadOnlyForm(true);
        AFrm.SetConnection(&Con);
        AFrm.SetSchemabank(RepoBank());
        AFrm.SetMaxRecords(5000);
        AFrm.Init();
        AFrm.resize(1100, 640);
        AFrm.show();
        QApplication::processEvents();
    }

    TADxConnectionKW Con{QStringLiteral("dbRepository")};
};

TEST_F(DBExplorerRepoTest, BrowsesTheRepositoryAndRunsAReadingJoin)
{
    talvex::test::ScriptedMessageBoxes unexpected; // any box fails the test instead of waiting
    TfrmDBExplorerKW frm;
    OpenAsTheProgramDoes(frm);

    ASSERT_GT(frm.tvEntities->topLevelItemCount(), 20);
    // Until an object is chosen, the data side says how to start; the chosen object's data replace it.
    ASSERT_NE(frm.lblStartHint, nullptr);
    EXPECT_TRUE(frm.lblStartHint->isVisible());
    EXPECT_FALSE(frm.lblStartHint->text().isEmpty());
    const auto found = frm.tvEntities->findItems(QStringLiteral("DD_TABLE"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    frm.tvEntities->setCurrentItem(found.first());
    ASSERT_TRUE(frm.EmbeddedForm());
    EXPECT_TRUE(frm.EmbeddedForm()->qryDaten.Active());
    EXPECT_EQ(frm.EmbeddedForm()->qryDaten.ResultRecordCount(), 11);
    EXPECT_FALSE(frm.lblStartHint->isVisible());
    frm.EmbeddedForm()->grdData->SetOptimalColumWidth(); // the corner button: columns fit what they show
    Render(frm, "db-explorer.png");

    frm.pgcDetails->setCurrentWidget(frm.tsSQLEditor);
    frm.mmoSQLEditor->setPlainText(QStringLiteral(
        "SELECT T.DD_TABLENAME, D.SHORT_DESC, T.DD_TABLETYPE,\n"
        "       T.NUMBER_OF_PARENT_TABLES, T.NUMBER_OF_CHILD_TABLES\n"
        "FROM DD_TABLE T\n"
        "JOIN DD_TABLE_DESC D ON D.DD_TABLENAME = T.DD_TABLENAME AND D.DD_LANGUAGE_ID = 'E'\n"
        "ORDER BY T.NUMBER_OF_CHILD_TABLES DESC"));
    frm.btnSQLOpenQueryClick();
    ASSERT_TRUE(frm.QrySQLData().Active());
    EXPECT_EQ(frm.QrySQLData().ResultRecordCount(), 11);
    EXPECT_EQ(frm.QrySQLData().FieldValue(0).toString(), QStringLiteral("T001"));
    frm.tvMeta->expandToDepth(0);
    Render(frm, "db-explorer-sql.png");

    talvex::test::ScriptedMessageBoxes boxes{mrOk};
    frm.mmoSQLEditor->setPlainText(QStringLiteral("DELETE FROM DD_TABLE"));
    frm.btnSQLOpenQueryClick();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(&Con);
    q->SetSQLText(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE"));
    q->Open();
    EXPECT_EQ(q->FieldValue(0).toInt(), 11);
}

TEST_F(DBExplorerRepoTest, TheStandardGridFormListsARepositoryTableWithItsColumns)
{
    talvex::test::ScriptedMessageBoxes unexpected;
    TMetaKW* meta = RepoBank()->Meta();
    // The generated meta model marks every column for lists but long texts and binary data; a view's
    // columns follow the table columns they show.
    for (const char* name : {"DD_TABLE", "DD_TABLE_DESC", "V_DD_TABLE"}) {
        TEntityKW* e = meta->GetEntityByName(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        for (const TAttributeLinkKW* link : e->AttributeLinksEnum()) {
            EXPECT_EQ(link->ShowBrow(), !link->Domain()->IsMemoBlobType()) << name << "." << link->Name().toStdString();
            // The drop-down list of a lookup shows the same columns.
            EXPECT_EQ(link->ShowAssi(), link->ShowBrow()) << name << "." << link->Name().toStdString();
        }
    }

    TEntityKW* entity = meta->GetEntityByName(QStringLiteral("DD_TABLE"));
    TfrmStandardGridKW frm;
    frm.StandardInit(RepoBank(), nullptr, nullptr, false, true);
    frm.InitForm(entity, &Con, QStringLiteral("DD_TABLENAME"), 5000);
    frm.InitFilter({entity->GetAttributeLinkByName(QStringLiteral("DD_TABLENAME"))}, 80);
    frm.resize(1180, 420);
    frm.show();
    QApplication::processEvents();

    EXPECT_EQ(frm.qryDaten.MetaEntityView(), TMetaEntityViewKW::MetaEntityViewNorm) << "the marks, not a fallback";
    TDBGridKW* grid = frm.grdData;
    QStringList columns, titles;
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        columns << grid->Columns().Items(i).FieldName();
        titles << grid->ColumnTitle(grid->Columns().Items(i));
    }
    EXPECT_EQ(columns, QStringList({"DD_TABLENAME", "DD_TABLETYPE", "PHYSICAL_TABLENAME", "NUMBER_OF_PARENT_TABLES",
                                    "NUMBER_OF_CHILD_TABLES", "TEMP_EXTRACT_INFO1", "TEMP_EXTRACT_INFO2",
                                    "TECH_DESC"}));
    EXPECT_EQ(titles.first(), QStringLiteral("Table"));
    EXPECT_EQ(grid->Model().rowCount(), 11);
    EXPECT_EQ(grid->Model().data(grid->Model().index(0, 0)).toString(), QStringLiteral("A004"));
    // Long texts start at a readable width instead of one character per possible character.
    const int zero = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < grid->Columns().Count(); ++i)
        EXPECT_LE(grid->Columns().Items(i).Width, zero * 30 + 40) << columns[i].toStdString();
    Render(frm, "standard-grid-repository.png");
}

// The filter field "Table" of a repository table's rows looks its value up in DD_TABLE: the drop-down list
// beside it shows the columns of the tables it counts, one row for each.
TEST_F(DBExplorerRepoTest, TheLookupListOfAFilterFieldShowsTheRowsItCounts)
{
    talvex::test::ScriptedMessageBoxes unexpected;
    TfrmDBExplorerKW frm;
    OpenAsTheProgramDoes(frm);
    const auto found = frm.tvEntities->findItems(QStringLiteral("DD_TABLE_DESC"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    frm.tvEntities->setCurrentItem(found.first());
    ASSERT_TRUE(frm.EmbeddedForm());
    QApplication::processEvents();

    TQBEDBFieldKW* table = nullptr;
    for (QWidget* w : frm.EmbeddedForm()->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<TQBEDBFieldKW*>(w); f && f->isVisible() && f->AssistButton() &&
                                                         f->DataField() == QLatin1String("DD_TABLENAME"))
            table = f;
    ASSERT_NE(table, nullptr) << "the filter field of the table name, with its drop-down button";
    table->AssistButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(table->AssistGridVisible());
    TAssistGridPanelKW* panel = table->AssistGridPanel();
    TAssistGridKW* grid = panel->Grid();
    EXPECT_EQ(panel->lblNoOfRecords()->text(), QStringLiteral("No of Records: 11"));
    ASSERT_EQ(grid->Model().rowCount(), 11) << "a row for each table counted";
    QStringList titles;
    int nameColumn = -1;
    for (int l = 0; l < grid->Model().columnCount(); ++l) {
        titles << grid->Model().headerData(l, Qt::Horizontal).toString();
        if (grid->Model().FieldOfColumn(l)->FieldName() == QLatin1String("DD_TABLENAME"))
            nameColumn = l;
    }
    ASSERT_GE(nameColumn, 0) << titles.join(u',').toStdString();
    EXPECT_FALSE(grid->horizontalHeader()->isSectionHidden(nameColumn));
    EXPECT_GT(grid->horizontalHeader()->sectionSize(nameColumn), 0);
    EXPECT_EQ(titles[nameColumn], QStringLiteral("Table"));
    QStringList names;
    for (int r = 0; r < grid->Model().rowCount(); ++r)
        names << grid->Model().index(r, nameColumn).data().toString();
    names.sort();
    EXPECT_EQ(names, QStringList({"A004", "BKPF", "BSEG", "EKKO", "KNA1", "LFA1", "MAKT", "MARA", "T001", "VBAK",
                                  "VBAP"}));
    // The panel is as wide as the columns it shows.
    EXPECT_GT(panel->width(), grid->horizontalHeader()->sectionSize(nameColumn));
}

// The filter row and the record limit of a table shown with its detail panel: the detail fields (a check box
// for the key flag among them) follow the rows that the start or the new limit brings, and no box stands in
// the way.
TEST_F(DBExplorerRepoTest, TheFilterAndTheLimitWorkWhileTheDetailPanelShows)
{
    talvex::test::ScriptedMessageBoxes unexpected;
    TfrmDBExplorerKW frm;
    OpenAsTheProgramDoes(frm);
    const auto found = frm.tvEntities->findItems(QStringLiteral("DD_FIELD"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    frm.tvEntities->setCurrentItem(found.first());
    TfrmStandardGridKW* grid = frm.EmbeddedForm();
    ASSERT_TRUE(grid);
    grid->tbtnStandardViewDetails->trigger(); // Show/Hide Detail
    QApplication::processEvents();
    ASSERT_EQ(grid->FormViewMode(), TFormViewModeKW::fvmGridDetail);
    ASSERT_EQ(grid->qryDaten.ResultRecordCount(), 7);
    auto detail = [&](const char* AName) -> TQBEDBFieldKW* {
        for (QWidget* w : grid->pnlDetail->findChildren<QWidget*>())
            if (auto* f = dynamic_cast<TQBEDBFieldKW*>(w); f && f->DataField() == QLatin1String(AName))
                return f;
        return nullptr;
    };
    TQBEDBFieldKW* key = detail("KEY_FLAG");
    TQBEDBFieldKW* name = detail("DD_FIELDNAME");
    ASSERT_TRUE(key && name) << "the detail panel shows the key flag and the field name";
    ASSERT_NE(dynamic_cast<TDBCoolCheckBoxKW*>(key->Editor()), nullptr) << "the key flag is a check box";

    TDatasetFieldKW* table = grid->FilterFields()->FieldByName(QStringLiteral("DD_TABLENAME"));
    ASSERT_TRUE(table);
    table->DBField()->Editor()->setFocus();
    QTest::keyClicks(table->DBField()->Editor(), QStringLiteral("KNA1"));
    QTest::mouseClick(grid->QbeControllerFilter->QBEButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(unexpected.Shown().empty()) << unexpected.Shown().front().Text.toStdString();
    ASSERT_TRUE(grid->qryDaten.Active());
    EXPECT_EQ(grid->qryDaten.ResultRecordCount(), 3);
    EXPECT_EQ(grid->grdDataModel->rowCount(), 3);
    EXPECT_EQ(name->Editor()->property("text").toString(), QStringLiteral("KUNNR")) << "the first row by its key";
    grid->qryDaten.Next();
    QApplication::processEvents();
    EXPECT_EQ(name->Editor()->property("text").toString(), QStringLiteral("LAND1")) << "the detail follows the row";
    EXPECT_EQ(dynamic_cast<TDBCoolCheckBoxKW*>(key->Editor())->State(), TCheckBoxState::cbUnchecked);

    const TADxInputQueryKW old = TADxQueryKW::SetInputQuery([](const QString&, const QString&, QString& AValue) {
        AValue = QStringLiteral("2");
        return true;
    });
    grid->btnChangeLimit->click();
    TADxQueryKW::SetInputQuery(old);
    QApplication::processEvents();
    EXPECT_TRUE(unexpected.Shown().empty()) << unexpected.Shown().front().Text.toStdString();
    ASSERT_TRUE(grid->qryDaten.Active());
    EXPECT_EQ(grid->qryDaten.ResultRecordCount(), 2);
    EXPECT_EQ(grid->lblLimitExceeded->text(), QStringLiteral("Limit exceeded!"));
    EXPECT_EQ(name->Editor()->property("text").toString(), QStringLiteral("KUNNR"));
    EXPECT_EQ(dynamic_cast<TDBCoolCheckBoxKW*>(key->Editor())->State(), TCheckBoxState::cbChecked);
}

} // namespace
