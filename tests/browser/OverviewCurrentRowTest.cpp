// The model overview keeps the row the user chose while a command holds its list's controls and lets them go
// again: on a list longer than one fetch, re-queried by a sort, the grid offers its rows anew then, and the
// chosen row stays the current one, highlighted, with the list's cursor on it.
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "details/BrowseHooks.h"
#include "kwDBGrids.h"
#include "overview/BrowseWindowsRegister.h"
#include "overview/fSelect.h"
#include "overview/fSelectLists.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMdiSubWindow>

#include <functional>

using namespace browsertest;
using Page = TSelectPageKW;

namespace {

class OverviewCurrentRow : public BrowserDb
{
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        // Seventy more tables: the list is longer than one fetch of its query.
        QStringList rows;
        for (int i = 0; i < 70; ++i)
            rows << QStringLiteral("('ZT%1', 'T', 'ZT%1', 0, 0)").arg(i, 3, 10, QLatin1Char('0'));
        Sql(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME, "
                           "NUMBER_OF_PARENT_TABLES, NUMBER_OF_CHILD_TABLES) VALUES ") +
            rows.join(QStringLiteral(", ")));
        FSaved = BrowseHooks();
        RegisterBrowseWindows(*actions);
        BrowseHooks().ExportSourceData = [this](const QStringList& ANames) { FExported << ANames; };
        mainWindow->show();
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : mainWindow->MDIChildren())
            delete sub;
        BrowseHooks() = FSaved;
        BrowserDb::TearDown();
    }
    TBrowseHooksKW FSaved;
    QStringList FExported;
};

TEST_F(OverviewCurrentRow, ACommandHoldingTheListsControlsLeavesTheChosenRowCurrent)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TfrmSelect&)> Run;
    };
    const std::vector<TCase> cases{
        {"Export Source Data", [](TfrmSelect& AForm) { AForm.ExportSourceData(false); }},
        {"controls held and let go",
         [](TfrmSelect& AForm) {
             db::DisableControlsGuard hold(AForm.Lists().Query(Page::Tables));
         }},
    };
    actions->actView_ModelOverview->trigger();
    auto* form = dynamic_cast<TfrmSelect*>(mainWindow->MDIChildren().back()->widget());
    ASSERT_TRUE(form);
    TSelectListsKW::SetCriterion(form->Lists().MainQBE(Page::Tables), TSelectListsKW::NameField(Page::Tables),
                                 TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
    form->Search(Page::Tables);
    TDBGridKW* grid = form->Grid(Page::Tables);
    // Sorted by its first title, descending: the re-queried list is offered in chunks.
    grid->TitleClick(0);
    grid->TitleClick(0);
    for (const TCase& c : cases) {
        const QModelIndex chosen = grid->model()->index(40, 0);
        const QString name = chosen.data().toString();
        grid->setCurrentIndex(chosen);
        ASSERT_EQ(form->Lists().Query(Page::Tables).FieldByName(QStringLiteral("DD_TABLENAME")).AsString(), name);
        c.Run(*form);
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().row(), 40) << c.Name;
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1) << c.Name;
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(40, {})) << c.Name;
        EXPECT_EQ(form->Lists().Query(Page::Tables).FieldByName(QStringLiteral("DD_TABLENAME")).AsString(), name)
            << c.Name;
    }
    EXPECT_EQ(FExported.size(), 1);
    EXPECT_EQ(FExported.value(0), grid->model()->index(40, 0).data().toString());
}

} // namespace
