// The SQL script window offscreen: a table's SELECT and CREATE VIEW, rebuilt rather than appended, the
// client condition, an unknown table, Select All and Copy to Clipboard, and the grant mode. With
// TALVEX_SCREENSHOT_DIR set, both modes are also written there as PNG files.
#include "ExportTestSupport.h"

#include "ScriptedDialogs.h"
#include "windows/fCreateSQLScripts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace exporttest;
using talvex::test::ScriptedModal;

namespace {

// Checks the script window from two sides: its own controls, and the statement builder and grant
// lines called without a window. In table mode a test calls Init with the table, its physical name
// and its type, sets the options, presses Create and compares the memo line by line. Grant mode
// skips Init and hands finished lines to InitGrants, which runs the window modally under a
// scripted dialog. The fixture lends the window an SAP repository setting with owner SAPR3 through
// a global pointer. The helper below saves a picture only when the screenshot folder is set.
void Shot(QWidget& AWidget, const QString& AName)
{
    if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty()) {
        AWidget.adjustSize();
        AWidget.grab().save(QDir(out).filePath(AName));
    }
}

class CreateSQLScripts : public SalesRepository
{
protected:
    void SetUp() override
    {
        SalesRepository::SetUp();
        Repo = std::make_unique<TTalvexRepoSetting>();
        Repo->ERPType = TERPType::ERPTypeSAP;
        Repo->SourceTableOwner = QStringLiteral("SAPR3");
        // The global only borrows the setting. Repo keeps ownership, so TearDown resets the global
        // before Repo is destroyed with the fixture.
        TalvexRepoSetting = Repo.get();
    }
    void TearDown() override
    {
        TalvexRepoSetting = nullptr;
        SalesRepository::TearDown();
    }
    std::unique_ptr<TTalvexRepoSetting> Repo;
};

TEST_F(CreateSQLScripts, ShowsTheSelectOfATableAndRebuildsItOnEachPress)
{
    TfrmCreateSQLScripts w;
    // Init returns whether the table was found. The second name is the physical table, which is
    // the same as the first for a transparent table.
    ASSERT_TRUE(w.Init(QStringLiteral("VBAK"), QStringLiteral("VBAK"), TDD_TableType::dd_tabletype_Transp));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Show Table: VBAK / Sales Document Header"));
    EXPECT_EQ(w.edTableOwner->text(), QStringLiteral("SAPR3"));
    EXPECT_TRUE(w.btnCreateSQL->isEnabled());
    EXPECT_TRUE(w.memoShow->toPlainText().isEmpty());
    // No option is touched here, so this also fixes the defaults: readable column names on,
    // semicolon on, no view, and no WHERE because no client is entered. The owner comes from the
    // repository setting.
    const QString expected = QStringLiteral("SELECT\n"
                                            "  MANDT AS Client,\n"
                                            "  VBELN AS Sales_Document,\n"
                                            "  KUNNR AS Soldto_Party,\n"
                                            "  BUKRS AS Company_Code,\n"
                                            "  NETWR AS Net_Value\n"
                                            "FROM SAPR3.VBAK;");
    w.btnCreateSQL->click();
    EXPECT_EQ(w.memoShow->toPlainText().split(u'\n'), expected.split(u'\n'));
    w.btnCreateSQL->click();
    // The same text after a second press proves that the memo was replaced; an append would double
    // the lines.
    EXPECT_EQ(w.memoShow->toPlainText().split(u'\n'), expected.split(u'\n'));
    w.show();
    Shot(w, QStringLiteral("sql-script-window.png"));
}

// One row of options with the lines they must give. An empty owner drops the prefix before the
// table name, and an empty client drops the WHERE line.
struct OptionCase
{
    bool View, ReadableFields, ReadableView, Upper, Semicolon;
    const char* Owner;
    const char* Client;
    QStringList Lines;
};

class CreateSQLScriptsOptions : public CreateSQLScripts, public ::testing::WithParamInterface<OptionCase>
{
};

TEST_P(CreateSQLScriptsOptions, BuildTheStatementTheOptionsAskFor)
{
    const OptionCase& c = GetParam();
    TfrmCreateSQLScripts w;
    ASSERT_TRUE(w.Init(QStringLiteral("KNA1"), QStringLiteral("KNA1"), TDD_TableType::dd_tabletype_Transp));
    // Each option is set from the row, so the result does not lean on the window's defaults or on
    // the owner that Init fills in.
    w.cbCreateView->setChecked(c.View);
    w.cbReadableFieldNames->setChecked(c.ReadableFields);
    w.cbReadableViewNames->setChecked(c.ReadableView);
    w.cbUpperCase->setChecked(c.Upper);
    w.cbAddSemicolon->setChecked(c.Semicolon);
    w.edTableOwner->setText(QString::fromUtf8(c.Owner));
    w.edClient->setText(QString::fromUtf8(c.Client));
    w.btnCreateSQL->click();
    EXPECT_EQ(w.memoShow->toPlainText().split(u'\n'), c.Lines);
}

// The first row turns the table's name, Customer "General" Data, into V_Customer_General_Data:
// quotes vanish and blanks become underscores. The second has readable names off, so the view is
// V_KNA1, and upper case turns owner sapr3 into SAPR3. The third asks for a readable view name
// without a view, which changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateSQLScriptsOptions,
    ::testing::Values(
        OptionCase{true, true, true, false, true, "", "",
                   {"CREATE VIEW V_Customer_General_Data AS", "SELECT", "  MANDT AS Client,",
                    "  KUNNR AS Customer_Number,", "  NAME1 AS Name_first", "FROM KNA1;"}},
        OptionCase{true, false, false, true, false, "sapr3", "100",
                   {"CREATE VIEW V_KNA1 AS", "SELECT", "  MANDT,", "  KUNNR,", "  NAME1", "FROM SAPR3.KNA1",
                    "WHERE MANDT='100'"}},
        // A quote in the client is data inside the literal.
        OptionCase{false, false, true, false, true, "", "1'0",
                   {"SELECT", "  MANDT,", "  KUNNR,", "  NAME1", "FROM KNA1", "WHERE MANDT='1''0';"}}));

// A pool table's rows sit in a shared physical table with their key packed into VARKEY, so columns
// are cut out by position. MANDT takes 3 characters from 1, so BUKRS starts at 4 and takes 4.
// NAME1 is no key column and drops out. TABNAME picks the table's own rows, and the client test
// uses the same SUBSTR as the column.
TEST_F(CreateSQLScripts, PoolAndPhysicalBWTablesReadTheirColumns)
{
    Sql("INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES ('TCURT','P','ATAB')");
    Sql("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
        "('TCURT','MANDT',1,'Y','Y','MANDT'),('TCURT','BUKRS',2,'Y','Y','BUKRS'),('TCURT','NAME1',3,'N','N','NAME')");
    TfrmCreateSQLScripts w;
    ASSERT_TRUE(w.Init(QStringLiteral("TCURT"), QStringLiteral("ATAB"), TDD_TableType::dd_tabletype_SAPPool));
    w.cbReadableFieldNames->setChecked(false);
    w.edClient->setText(QStringLiteral("100"));
    w.btnCreateSQL->click();
    EXPECT_EQ(w.memoShow->toPlainText().split(u'\n'),
              (QStringList{"SELECT", "  SUBSTR(VARKEY,1,3) AS MANDT,", "  SUBSTR(VARKEY,4,4) AS BUKRS", "FROM SAPR3.ATAB",
                           "WHERE TABNAME='TCURT'", "AND SUBSTR(VARKEY,1,3)='100';"}));

    // A BW table has real columns and is read by name like a transparent one. With no client
    // entered there is no WHERE line.
    TfrmCreateSQLScripts bw;
    ASSERT_TRUE(bw.Init(QStringLiteral("T001"), QStringLiteral("T001"), TDD_TableType::dd_tabletype_SAPBW_ODS));
    bw.cbReadableFieldNames->setChecked(false);
    bw.btnCreateSQL->click();
    EXPECT_EQ(bw.memoShow->toPlainText().split(u'\n'), (QStringList{"SELECT", "  MANDT,", "  BUKRS", "FROM SAPR3.T001;"}));
}

TEST_F(CreateSQLScripts, AnUnknownTableIsNotShown)
{
    TfrmCreateSQLScripts w;
    EXPECT_FALSE(w.Init(QStringLiteral("NOSUCH"), QStringLiteral("NOSUCH"), TDD_TableType::dd_tabletype_Transp));
    EXPECT_FALSE(w.btnCreateSQL->isEnabled());
    // The title stays at its preparing text; a table that is found changes it to the Show Table
    // form.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Prepare Table: NOSUCH ..."));
}

TEST_F(CreateSQLScripts, SelectAllAndCopyPutTheStatementOnTheClipboard)
{
    TfrmCreateSQLScripts w;
    ASSERT_TRUE(w.Init(QStringLiteral("T001"), QStringLiteral("T001"), TDD_TableType::dd_tabletype_Transp));
    w.cbReadableFieldNames->setChecked(false);
    w.btnCreateSQL->click();
    w.btnSelectAll->click();
    w.btnCopyToClipBoard->click();
    // The clipboard is shared by the whole process, so the full text is compared: anything left
    // there earlier would not match.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("SELECT\n  MANDT,\n  BUKRS\nFROM SAPR3.T001;"));
}

TEST_F(CreateSQLScripts, GrantModeShowsOnlyTheGivenLinesModally)
{
    // A line that starts as an SQL comment passes through unchanged. Other entries are table
    // names, each made into one GRANT with the owner in front and the grantee behind.
    const QStringList lines = TfrmCreateSQLScripts::GrantSQLLines(
        {QStringLiteral("-- dictionary"), QStringLiteral("DD02L"), QStringLiteral("DD03L")}, QStringLiteral("SAPR3"),
        QStringLiteral("TALVEX"));
    EXPECT_EQ(lines, (QStringList{"-- dictionary", "GRANT SELECT ON SAPR3.DD02L TO TALVEX;",
                                  "GRANT SELECT ON SAPR3.DD03L TO TALVEX;"}));
    TfrmCreateSQLScripts w;
    int runs = 0;
    {
        // The script takes the place of the modal loop and its return value ends the dialog. It is
        // confined to this block, so it is gone before the count is checked.
        ScriptedModal modal([&](QDialog& d) {
            ++runs;
            EXPECT_EQ(&d, &w);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Grant SQL Script"));
            EXPECT_FALSE(w.gbSQLStatement->isVisibleTo(&w));
            EXPECT_FALSE(w.btnCreateSQL->isVisibleTo(&w));
            EXPECT_EQ(w.memoShow->toPlainText(), lines.join(u'\n'));
            d.show();
            Shot(d, QStringLiteral("sql-script-grants.png"));
            return int(QDialog::Rejected);
        });
        w.InitGrants(lines);
    }
    // The checks inside the script would be skipped silently if the dialog never ran, so the count
    // proves that it ran exactly once.
    EXPECT_EQ(runs, 1);
}

// The builder alone: names a statement cannot use as they are.
TEST(ERPSourceSQLStmt, ReadableNamesAndQuotedNamespaceNames)
{
    // An empty name still has to give a usable identifier. Reserved words get a trailing
    // underscore whatever their case, and the letters themselves keep their case.
    EXPECT_EQ(TERPSourceSQLStmt::ReadableName(QString()), QStringLiteral("_"));
    EXPECT_EQ(TERPSourceSQLStmt::ReadableName(QStringLiteral("Order")), QStringLiteral("Order_"));
    EXPECT_EQ(TERPSourceSQLStmt::ReadableName(QStringLiteral("date")), QStringLiteral("date_"));
    EXPECT_EQ(TERPSourceSQLStmt::ReadableName(QStringLiteral("Net value")), QStringLiteral("Net_value"));

    QStringList out;
    TERPSourceSQLStmt b;
    b.SQLStmt = &out;
    // With only an output list and no table set, the builder has nothing to select from and raises
    // instead of writing a partial statement.
    EXPECT_THROW(b.FillSQLStmt(), Exception);
}

} // namespace
