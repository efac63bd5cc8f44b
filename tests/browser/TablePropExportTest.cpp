// The table property list: the cleaning of one value, the lines for chosen properties of a table's fields,
// the window on the model the program's model exporter builds, and its opening through the action module.
#include "BrowseRepoFixture.h"
#include "ERPModelExport.h"
#include "ScriptedDialogs.h"
#include "TalvexMetObjGen.h"
#include "details/BrowseHooks.h"
#include "hierarchy/HierarchyWindowsRegister.h"
#include "tableprops/fTablePropExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using talvex::test::ScriptedMessageBoxes;

namespace {

// Checks the property list from the cleaning of one value up to the window opened by the action
// module. The fixture adds table T024 to the test repository and installs a loader, through which
// the window's Init gets its model. Window tests then call Init, tick properties and click Create
// List, and read the text from memoShow. Properties are addressed by their row in the check list,
// which is also their column when all of them are ticked. The last test goes through the hooks,
// where a refused request ends in a message box.
TEST(TablePropExportValue, LineBreaksBecomeOneBarAndTheDelimiterASemicolon)
{
    struct Case
    {
        const char* in;
        char delimiter;
        const char* out;
    };
    for (const Case& c :
         {Case{"first\r\nsecond", '\t', "first|second"}, Case{"first\r\n\r\nsecond", '\t', "first|second"},
          Case{"a\rb\nc", ',', "a|b|c"}, Case{"Plant, Branch", ',', "Plant; Branch"},
          Case{"Plant, Branch", '\t', "Plant, Branch"}, Case{"tab\there", '\t', "tab;here"}, Case{"", ',', ""}})
        EXPECT_EQ(TfrmTablePropExport::CleanValue(QString::fromUtf8(c.in), QLatin1Char(c.delimiter)),
                  QString::fromUtf8(c.out))
            << c.in;
}

class TablePropExport : public browsertest::BrowserDb
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the inserts below need the repository it prepares.
        BrowserDb::SetUp();
        // T024 purchasing groups: the key EKGRP first, every field with a domain of its own.
        for (const char* sql : {
                 "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME) VALUES ('T024', 'T', 'T024')",
                 "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T024', 'E', "
                 "'Purchasing Groups')",
                 "INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_DATATYPE, DD_DATATYPE_ERP, DATA_LENGTH, DATA_DECIMALS) "
                 "VALUES "
                 "('EKGRP', 'S', 'CHAR', 3, 0), ('TEXT18', 'S', 'CHAR', 18, 0), ('WRBTR', 'N', 'CURR', 13, 2)",
                 "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME) VALUES "
                 "('T024', 'EKGRP', 1, 'Y', 'Y', 'EKGRP'), ('T024', 'EKNAM', 2, 'N', 'Y', 'TEXT18'), "
                 "('T024', 'LIMIT', 3, 'N', 'N', 'WRBTR')",
                 "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC, "
                 "LOGICAL_UNIQUENAME, LONG_DESC) VALUES "
                 "('T024', 'EKGRP', 'E', 'Purchasing Group', 'PurchasingGroup', 'Key of a buyer or a group of "
                 "buyers'), "
                 "('T024', 'EKNAM', 'E', 'Description', 'Description, purchasing group', "
                 "'Name of the group\r\n\r\nas printed'), "
                 "('T024', 'LIMIT', 'E', 'Value limit', 'ValueLimit', 'Upper limit\nper order')",
             })
            Sql(QString::fromUtf8(sql));
        // LoadModel() hands out one function shared by all windows of this class, so it has to be
        // set before a test calls Init. The unique_ptr frees the exporter if LoadMetaModel raises.
        TfrmTablePropExport::LoadModel() = [](const QString& ATableName) -> std::unique_ptr<TERPModelExportBase> {
            auto exporter = std::make_unique<TERPModelExport>();
            exporter->LoadMetaModel(ATableName);
            return exporter;
        };
    }
    void TearDown() override
    {
        // The shared loader would otherwise stay installed for tests that run after this fixture.
        TfrmTablePropExport::LoadModel() = nullptr;
        BrowserDb::TearDown();
    }
    // Sets every row, so rows ticked by an earlier call are cleared. The order of AChosen does not
    // matter, and an empty list unticks everything.
    static void Check(TfrmTablePropExport& w, const QList<int>& AChosen)
    {
        for (int i = 0; i < w.clbProperties->count(); ++i)
            w.clbProperties->item(i)->setCheckState(AChosen.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
};

TEST_F(TablePropExport, PosAndPKeyWithTabsGiveTheHeaderAndOneLinePerField)
{
    TfrmTablePropExport w;
    w.Init(QStringLiteral("T024"), QStringLiteral("T024"), QStringLiteral("T"));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Show Table: T024 / ")));
    EXPECT_TRUE(w.btnCreateList->isEnabled());
    ASSERT_EQ(w.clbProperties->count(), 13);
    EXPECT_EQ(w.clbProperties->item(12)->text(), QStringLiteral("Domain phys Type"));
    // Row 4 is named before row 0 on purpose: the columns follow the check list, so Pos still
    // comes before PKey.
    Check(w, {4, 0});
    w.btnCreateList->click();
    // Pos counts from 0 although POSIT is stored as 1 to 3. Only EKGRP is a key field, so the
    // other two lines end in the tab with nothing after it.
    EXPECT_EQ(w.memoShow->toPlainText(), QStringLiteral("Pos\tPKey\n0\tX\n1\t\n2\t"));
    // Without headers and with no property chosen every field gives an empty line.
    Check(w, {});
    w.cbAddHeader->setChecked(false);
    w.btnCreateList->click();
    // Three empty lines joined by two breaks, with no break after the last.
    EXPECT_EQ(w.memoShow->toPlainText(), QStringLiteral("\n\n"));
}

TEST_F(TablePropExport, CommaListShowsEveryPropertyCleanedAndTheSameDatabaseTypeTwice)
{
    TfrmTablePropExport w;
    w.Init(QStringLiteral("T024"), QStringLiteral("T024"), QStringLiteral("T"));
    Check(w, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    w.rbDelimiterComma->setChecked(true);
    w.btnCreateList->click();
    const QStringList lines = w.memoShow->toPlainText().split(u'\n');
    // One header and three fields in the order of POSIT, so lines[2] is EKNAM and lines[3] is
    // LIMIT.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], TfrmTablePropExport::PropertyNames().join(u','));
    const QStringList eknam = lines[2].split(u',');
    // The comma in "Description, purchasing group" would split the line into 14 parts if it were
    // not cleaned to a semicolon. The count also guards the indexes used below.
    ASSERT_EQ(eknam.size(), 13) << lines[2].toStdString();
    // The empty fifth value is the key mark, as EKNAM is no key field, and the X after it comes
    // from MANDATORY. The double line break in the long description gives a single bar.
    EXPECT_EQ(
        eknam.mid(0, 9),
        (QStringList{QStringLiteral("1"), QStringLiteral("EKNAM"), QStringLiteral("Description; purchasing group"),
                     QStringLiteral("Name of the group|as printed"), QString(), QStringLiteral("X"),
                     QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("CHAR")}));
    EXPECT_EQ(eknam[10], QStringLiteral("TEXT18"));
    const QStringList limit = lines[3].split(u',');
    ASSERT_EQ(limit.size(), 13);
    EXPECT_EQ(limit[3], QStringLiteral("Upper limit|per order"));
    EXPECT_EQ(limit[7], QStringLiteral("2"));
    // Starts at 1 to pass over the header, whose columns hold names and not types.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList v = lines[i].split(u',');
        EXPECT_EQ(v[9], v[12]) << lines[i].toStdString();
    }
    // With tabs the comma of a label stays.
    w.rbDelimiterTab->setChecked(true);
    Check(w, {2});
    w.btnCreateList->click();
    // The header is still on, so index 2 is EKNAM again. value() gives an empty string if the list
    // is too short, which fails the comparison instead of reading past the end.
    EXPECT_EQ(w.memoShow->toPlainText().split(u'\n').value(2), QStringLiteral("Description, purchasing group"));
    w.btnSelectAll->click();
    w.btnCopyToClipBoard->click();
    EXPECT_EQ(QApplication::clipboard()->text(), w.memoShow->toPlainText());
}

TEST_F(TablePropExport, WindowLooksRight)
{
    TfrmTablePropExport w;
    w.Init(QStringLiteral("T024"), QStringLiteral("T024"), QStringLiteral("T"));
    Check(w, {0, 1, 2, 4, 5, 6, 8, 10});
    w.btnCreateList->click();
    w.show();
    Screenshot(w, QStringLiteral("browser-table-property-export"));
    // Four lines, the header and three fields, have three breaks between them.
    EXPECT_EQ(w.memoShow->toPlainText().count(u'\n'), 3);
}

TEST_F(TablePropExport, ATableWithoutModelRaisesAndTheActionModuleShowsWhy)
{
    TfrmTablePropExport w;
    EXPECT_THROW(w.Init(QStringLiteral("NO_SUCH_TABLE"), QString(), QStringLiteral("T")), std::exception);
    // The button is enabled after a successful Init, as the first window test shows; after a
    // failed one no list can be requested.
    EXPECT_FALSE(w.btnCreateList->isEnabled());

    RegisterHierarchyWindows(*actions);
    ScriptedMessageBoxes boxes{mrOk};
    // Called through the hook, the error does not reach the caller as an exception: it is shown in
    // one box, which the script answers, and no window stays behind.
    BrowseHooks().TablePropExportForTableShow(QString(), QString(), QStringLiteral("T"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.contains(QStringLiteral("the tablename cannot be empty")));
    EXPECT_EQ(actions->GetFirstFormOfClass(QStringLiteral("TfrmTablePropExport")), nullptr);
    // A second request replaces the open window.
    BrowseHooks().TablePropExportForTableShow(QStringLiteral("T024"), QStringLiteral("T024"), QStringLiteral("T"));
    QWidget* first = actions->GetFirstFormOfClass(QStringLiteral("TfrmTablePropExport"));
    ASSERT_NE(first, nullptr);
    BrowseHooks().TablePropExportForTableShow(QStringLiteral("MARA"), QStringLiteral("MARA"), QStringLiteral("T"));
    QWidget* second = actions->GetFirstFormOfClass(QStringLiteral("TfrmTablePropExport"));
    ASSERT_NE(second, nullptr);
    // Had the T024 window stayed open beside the new one, the first form of the class could still
    // be that one, with T024 in its title. The pointer first is not used after the second request,
    // since the replaced window may already be freed.
    EXPECT_TRUE(second->windowTitle().startsWith(QStringLiteral("Show Table: MARA")));
}

} // namespace
