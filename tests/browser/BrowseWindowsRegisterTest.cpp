// The action module knows the overview and detail windows once they are registered: their classes,
// the not-found errors of details that cannot be read, the overview searches and the object commands.
#include "BrowserFixture.h"
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "actions/dmTalvexActions.h"
#include "details/BrowseHooks.h"
#include "details/fTableDetail.h"
#include "overview/BrowseWindowsRegister.h"
#include "overview/fSelect.h"

#include <QTableView>

using namespace browsertest;

namespace {

// BrowseHooks() gives access to hooks that outlive a single test, so the fixture copies them
// before the test and puts them back afterwards; otherwise a registration made here could reach
// later tests.
class BrowseRegisterTest : public BrowserDb
{
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        saved = BrowseHooks();
    }
    void TearDown() override
    {
        // Runs before the base's TearDown, in the reverse order of SetUp.
        BrowseHooks() = saved;
        BrowserDb::TearDown();
    }
    TBrowseHooksKW saved;
};

TEST_F(BrowseRegisterTest, DetailsThatCannotBeReadSayNotFound)
{
    // The local name hides the member even within its own initializer, hence the this->.
    TdmFrmTalvexActions& actions = *this->actions;
    RegisterBrowseWindows(actions);
    for (const char* cls : {"TfrmSelect", "TfrmTableDetail", "TfrmViewDetail"})
        EXPECT_TRUE(actions.FormClassRegistered(QString::fromLatin1(cls))) << cls;
    // One scripted answer for each of the two boxes expected below, set up before the calls that
    // show them.
    talvex::test::ScriptedMessageBoxes boxes{talvex::test::ScriptedMessageBoxes::Enter,
                                             talvex::test::ScriptedMessageBoxes::Enter};
    EXPECT_EQ(actions.Hooks.NewTableDetail(QStringLiteral("NOPE")), nullptr);
    EXPECT_EQ(actions.Hooks.NewViewDetail(QStringLiteral("DB"), QStringLiteral("NOPE")), nullptr);
    // Stops the test here, as the lines below index both entries.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Table: NOPE not found!\r\nCannot show Details."));
    EXPECT_EQ(boxes.Shown()[1].Text, QStringLiteral("View: NOPE not found!\r\nCannot show Details."));
}

TEST_F(BrowseRegisterTest, OverviewSearchesAndObjectCommands)
{
    TdmFrmTalvexActions& actions = *this->actions;
    RegisterBrowseWindows(actions);
    TfrmSelect overview(Source(), {});
    // The window lives on the stack, so Qt must not delete it when it closes.
    overview.setAttribute(Qt::WA_DeleteOnClose, false);
    // Nothing has been searched yet, so there is no table for the command to work on.
    EXPECT_FALSE(overview.CanRunBrowserCommand(TBrowserCommandKW::bcTableDetails));
    actions.Hooks.SearchOnFormSelect(&overview, 1, QStringLiteral("WERKS_D"));
    EXPECT_EQ(overview.ActivePage(), TSelectPageKW::Tables);
    // The two rows are MARC and T001W, the fixture's tables with a WERKS field of data element and
    // domain WERKS_D.
    EXPECT_EQ(overview.Grid(TSelectPageKW::Tables)->model()->rowCount(), 2);
    EXPECT_TRUE(overview.CanRunBrowserCommand(TBrowserCommandKW::bcTableDetails));
    EXPECT_FALSE(overview.CanRunBrowserCommand(TBrowserCommandKW::bcViewDetails));

    TfrmTableDetail details;
    details.setAttribute(Qt::WA_DeleteOnClose, false);
    details.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    EXPECT_EQ(details.BrowserObjectKey(), QStringLiteral("MARC"));
    EXPECT_TRUE(details.CanRunBrowserCommand(TBrowserCommandKW::bcTableRelationships));
    actions.Hooks.SelectTableDetailField(&details, QStringLiteral("PSTAT"));
    // Must hold before the pointer is used in the next line.
    ASSERT_NE(details.SelectedField(), nullptr);
    EXPECT_EQ(details.SelectedField()->Name, QStringLiteral("PSTAT"));
}

} // namespace
