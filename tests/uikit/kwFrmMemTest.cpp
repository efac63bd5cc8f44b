// The memo editor: read-only display, the question about unsaved changes, and editing a field.
#include "LayoutChecks.h"
#include "UikitFixture.h"
#include "datasets/kwDBTablesDataSource.h"
#include "kwFrmMem.h"

#include <QDialogButtonBox>
#include <QPushButton>

using namespace talvex::test;

namespace {

// Adds nothing to UikitTest, but gives the tests below a suite name of their own, which the
// instantiation at the end refers to.
class MemoEditorTest : public UikitTest
{
};

} // namespace

TEST_P(MemoEditorTest, ReadOnlyShowsTheTextWithoutEditingCommands)
{
    TfrmMemoEditor dlg;
    // Init is called without its second argument here, which gives a read-only dialog; the tests
    // that edit pass false.
    dlg.Init(QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(dlg.windowTitle(), "Dialog read only");
    EXPECT_TRUE(dlg.fldMemo->isReadOnly());
    EXPECT_FALSE(dlg.actEditCut->isVisible());
    EXPECT_FALSE(dlg.actSearchReplace->isVisible());
    EXPECT_TRUE(dlg.actEditCopy->isVisible());
    // The dialog has not been shown, so isVisible() would be false for its buttons anyway.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_TRUE(dlg.pnlButtons->button(QDialogButtonBox::Cancel)->isHidden());
    ExpectWindowFitsItsLayout(dlg);
}

TEST_P(MemoEditorTest, EscapeAsksOnlyAfterAChangeAndCancelKeepsItOpen)
{
    TfrmMemoEditor dlg;
    dlg.Init(QStringLiteral("text"), false);
    dlg.show();
    {
        ScriptedMessageBoxes boxes;
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << "unchanged: closed without a question";
    }
    // The first Escape closed the dialog, so it has to be shown again before the next key click.
    dlg.show();
    dlg.fldMemo->setPlainText(QStringLiteral("changed"));
    {
        ScriptedMessageBoxes boxes{mrCancel};
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(dlg.isVisible()) << "Cancel keeps the editor open";
    }
    {
        ScriptedMessageBoxes boxes{mrYes};
        QTest::keyClick(&dlg, Qt::Key_Escape);
    }
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Text(), "changed");
}

TEST_P(MemoEditorTest, AFieldIsEditedWithinItsSize)
{
    q.Open();
    // No dataset is attached yet, so Init must fail here even though P_NAME is a valid field name.
    TDataSourceKW ds;
    EXPECT_EQ(MessageOf([&] { TfrmMemoEditor().Init(&ds, QStringLiteral("P_NAME"), false); }),
              "Error: TfrmMemoEditor.Init DataSource=nil or DataSource.DataSet=nil!");
    ds.SetDataSet(&q);
    EXPECT_EQ(MessageOf([&] { TfrmMemoEditor().Init(&ds, QStringLiteral("NOPE"), false); }),
              "Error: TfrmMemoEditor.Init Field \"NOPE\" not found!");
    TfrmMemoEditor dlg;
    dlg.Init(&ds, QStringLiteral("P_NAME"), false);
    EXPECT_EQ(dlg.fldMemo->toPlainText(), "Anna");
    dlg.fldMemo->setPlainText(QStringLiteral("Anna-Katharina"));
    // The 14 characters are cut to the first 10 as soon as the text is set, before accept() runs.
    EXPECT_EQ(dlg.fldMemo->toPlainText(), "Anna-Katha") << "a column of 10 characters";
    dlg.accept();
    // Accepting writes the text into the field but does not post the row, so the dataset stays in
    // Edit.
    EXPECT_EQ(q.State(), db::DataSetState::Edit);
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_NAME")).AsString(), "Anna-Katha");
}

INSTANTIATE_TEST_SUITE_P(Drivers, MemoEditorTest, ::testing::Values(Driver::SQLite));
