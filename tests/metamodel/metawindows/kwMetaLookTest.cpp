/*
 * Checks the look of the metamodel windows. A parameterized test opens the search dialog, the
 * value list browser and the viewer on five kinds of object, and measures whether the window fits
 * its layout. Each table row carries a function that builds its window as a local, brings it into
 * the wanted state and hands it to a callback while it still exists. The test supplies the model
 * and the callback, so a further window needs no more than a further row. A second test looks at
 * the viewer's small tool buttons and at the column of its tree.
 */
#include "metawindows/kwFSchemabankEditor.h"

#include "../../foundation/ApplFixture.h"
#include "LayoutChecks.h"
#include "../MetaViewTestModel.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "metawindows/kwFDomValueListBrw.h"
#include "metawindows/kwMetCtr.h"
#include "schemabank/kwSchBankSettings.h"
#include "metawindows/kwfSchemabankTreeSearch.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace talvex::test;

namespace {

// ---- every window of the meta model at its smallest ----

struct MetaDialogCase
{
    const char* Name;
    // The window is a local of this function, so ACheck has to finish with the reference before it
    // returns.
    std::function<void(TMetaKW& AModel, const std::function<void(QWidget&)>& ACheck)> Run;
};

// The viewer on the page of ARef.
MetaDialogCase ViewerOn(const char* AName, const char* ARef)
{
    // ARef is captured as a bare pointer. The table passes string literals, which outlive the
    // lambda; the buffer of a temporary string would be gone when the test runs.
    return {AName, [ARef](TMetaKW& AModel, const auto& ACheck) {
                TSchemabankInitKW init;
                init.SchemabankUser = QStringLiteral("tester");
                // Stored before the viewer is built, so that it finds a user name in the settings.
                init.WriteRegister();
                TfrmSchemabankEditorKW form;
                form.Init(&AModel, nullptr, true);
                form.tvMeta->setCurrentItem(form.tvMeta->GetNodeByMetaObj(MetaObj(AModel, ARef)));
                // A failed assertion returns from this lambda alone: ACheck is skipped and an
                // empty page is not measured.
                ASSERT_NE(form.pgcMain->currentWidget(), form.tsEmpty) << ARef;
                ACheck(form);
            }};
}

const MetaDialogCase cMetaDialogs[] = {
    {"SearchBeforeASearch",
     [](TMetaKW& AModel, const auto& ACheck) {
         TSchemabankTreeKW tree;
         tree.SetMeta(&AModel);
         TfrmSchemabankTreeSearchKW dialog;
         dialog.Init(&tree);
         ACheck(dialog);
     }},
    {"SearchWithHits",
     [](TMetaKW& AModel, const auto& ACheck) {
         TSchemabankTreeKW tree;
         tree.SetMeta(&AModel);
         TfrmSchemabankTreeSearchKW dialog;
         dialog.Init(&tree);
         dialog.edSearchText->setText(QStringLiteral("customer"));
         dialog.btnStart->click();
         // With no hits the dialog would be measured with an empty list.
         ASSERT_GT(dialog.lvResult->topLevelItemCount(), 0);
         ACheck(dialog);
     }},
    {"ValueList",
     [](TMetaKW& AModel, const auto& ACheck) {
         TfrmDomValueListBrwKW browser;
         browser.Init(AModel.GetDomainByName(QStringLiteral("YNX")));
         ACheck(browser);
     }},
    ViewerOn("ViewerEntity", "E:CUSTOMER"),
    ViewerOn("ViewerColumn", "L:CUSTOMER.CUSTOMER_NO"),
    ViewerOn("ViewerIndex", "I:CUSTOMER.PK_CUSTOMER"),
    ViewerOn("ViewerRelationship", "R:R_CUSTOMER_ORDERS"),
    ViewerOn("ViewerDomain", "D:AMOUNT"),
};

using MetaDialogLayout = ::testing::TestWithParam<MetaDialogCase>;

TEST_P(MetaDialogLayout, MinimumSizeFitsTheLayout)
{
    Appl();
    const auto model = BuildViewModel();
    GetParam().Run(*model, [](QWidget& ADialog) { ExpectWindowFitsItsLayout(ADialog); });
}

INSTANTIATE_TEST_SUITE_P(Windows, MetaDialogLayout, ::testing::ValuesIn(cMetaDialogs), ByName);

// ---- icons instead of text stand-ins ----

TEST(MetaViewerLookTest, SmallButtonsShowIconsAndKeepTheirTextAsHint)
{
    Appl();
    const auto model = BuildViewModel();
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    for (const QToolButton* b : form.findChildren<QToolButton*>()) {
        const QString text = b->text();
        // These five texts pick the buttons to check; a tool button with another text is passed
        // over.
        if (text != QLatin1String("...") && text != QLatin1String("<>") && text != QLatin1String("D") &&
            text != QLatin1String("Back") && text != QLatin1String("Forward"))
            continue;
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << b->objectName().toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    }
    // The tree shows whole names: its column follows the content and the tree scrolls sideways.
    EXPECT_EQ(form.tvMeta->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_FALSE(form.tvMeta->header()->stretchLastSection());
}

} // namespace
