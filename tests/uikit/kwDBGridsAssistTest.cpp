// The assist grid (its keys, its status line, choosing a row with the mouse) and the multi-cell selector
// (filling down and up, cancelling by a key, no frame on a column that cannot be changed) over the
// entity test model's rows.
#include "UikitFixture.h"
#include "grids/kwDBGridsAssist.h"

#include <QDir>

using namespace talvex::test;

namespace {

// Runs the assist grid and the multi-cell selector with synthetic keys, clicks and direct calls,
// then checks both the widgets and the rows behind them. The first fixture opens the base query
// with a limit of 2 after handing it to the grid, so the status line is already filled when a test
// starts; a counter in the transfer callback records each choice. The second fixture fills an
// in-memory dataset with five rows and shows it through a table model, so the selector's writes
// can be read back as one comma-separated string.
class AssistGridTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        panel = std::make_unique<TAssistGridPanelKW>(&window);
        panel->Grid()->OnTransferAssistRecord = [this] { ++transfers; };
        q.SetMaxRecords(2);
        panel->Grid()->SetAssistDataSet(&q);
        q.Open();
        panel->resize(360, 200);
        panel->show();
        QApplication::processEvents();
    }

    std::unique_ptr<TAssistGridPanelKW> panel;
    int transfers = 0;
};

// Used stands for two results at once: the return value of ProcessKeyDown and whether it sets the
// key to 0.
struct KeyCase
{
    int Key;
    Qt::KeyboardModifiers Mods;
    bool Used;
};

TEST_P(AssistGridTest, KeysOfTheFieldControlWhileTheListIsOpen)
{
    const KeyCase cases[] = {
        {Qt::Key_PageDown, Qt::NoModifier, true},      {Qt::Key_PageUp, Qt::NoModifier, true},
        {Qt::Key_Down, Qt::NoModifier, true},          {Qt::Key_Up, Qt::NoModifier, true},
        {Qt::Key_Down, Qt::AltModifier, false},        {Qt::Key_End, Qt::NoModifier, false},
        {Qt::Key_End, Qt::ControlModifier, true},      {Qt::Key_Home, Qt::ControlModifier, true},
        {Qt::Key_Left, Qt::NoModifier, false},         {Qt::Key_Right, Qt::ControlModifier, true},
        {Qt::Key_A, Qt::NoModifier, false},            {Qt::Key_Left, Qt::ShiftModifier, false},
    };
    for (const KeyCase& c : cases) {
        // ProcessKeyDown takes the key by reference and zeroes it when it uses it, so each case
        // passes its own copy.
        int key = c.Key;
        EXPECT_EQ(panel->Grid()->ProcessKeyDown(key, c.Mods), c.Used) << c.Key << " " << int(c.Mods);
        EXPECT_EQ(key == 0, c.Used) << c.Key;
    }
    // Moving through the list, even by a key the grid used, must not count as a choice.
    EXPECT_EQ(transfers, 0);

    int enter = Qt::Key_Return;
    EXPECT_TRUE(panel->Grid()->ProcessKeyDown(enter, Qt::NoModifier));
    EXPECT_EQ(transfers, 1);
    EXPECT_TRUE(panel->Grid()->isHidden());
    // The first Return hid the grid, and a hidden grid leaves the key to its caller.
    int again = Qt::Key_Return;
    EXPECT_FALSE(panel->Grid()->ProcessKeyDown(again, Qt::NoModifier));

    // Escape needs an open list again. It closes the list as Return does but transfers nothing, so
    // the counter stays at 1.
    panel->Grid()->show();
    int escape = Qt::Key_Escape;
    EXPECT_TRUE(panel->Grid()->ProcessKeyDown(escape, Qt::NoModifier));
    EXPECT_TRUE(panel->Grid()->isHidden());
    EXPECT_EQ(transfers, 1);
}

TEST_P(AssistGridTest, StatusLineFollowsEachOpenOfTheAssistQuery)
{
    EXPECT_FALSE(panel->lblNoOfRecords()->text().isEmpty());
    EXPECT_FALSE(panel->lblLimitExceeded()->text().isEmpty());
    EXPECT_TRUE(panel->lblLimitExceeded()->isVisible());
    // The limit is changed while the query is closed, and the labels change with the next open. A
    // limit of 0 means none, so the limit text goes empty and its label is hidden.
    q.Close();
    q.SetMaxRecords(0);
    q.Open();
    EXPECT_FALSE(panel->lblNoOfRecords()->text().isEmpty());
    EXPECT_TRUE(panel->lblLimitExceeded()->text().isEmpty());
    EXPECT_FALSE(panel->lblLimitExceeded()->isVisible());
    q.Close();
    q.SetMaxRecords(3);
    q.Open();
    const QImage image = panel->grab().toImage();
    ASSERT_FALSE(image.isNull());
    if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("assist-grid.png"))));
    }
    EXPECT_FALSE(panel->Grid()->OptionsKW().Contains(TOptDBGridKW::ogUnitLblInTitleLine2));
    // A unit label on one column gives the titles a second line.
    EntityTestModel::Get().Link("PARENT", "P_AMOUNT")->MetaRuntimeOverwrite_UnitLbl(QStringLiteral("EUR"));
    q.Close();
    q.Open();
    // The test model is shared with other tests, so the label is taken back before the check. The
    // option was set during the open and is not affected by this.
    EntityTestModel::Get().Link("PARENT", "P_AMOUNT")->MetaRuntimeOverwrite_UnitLbl(QString());
    EXPECT_TRUE(panel->Grid()->OptionsKW().Contains(TOptDBGridKW::ogUnitLblInTitleLine2));
    // The grid gave the dataset's after-open event back when it let go.
    panel->Grid()->SetAssistDataSet(nullptr);
    EXPECT_FALSE(q.AfterOpen);
}

// One click does both halves: the press makes row 1 current, and the release on that same row
// transfers it and hides the panel. Row 1 is the second record, hence P_ID 2.
TEST_P(AssistGridTest, ReleasingTheMouseOnTheCurrentRowChoosesIt)
{
    TAssistGridKW& grid = *panel->Grid();
    const QRect cell = grid.visualRect(grid.model()->index(1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(transfers, 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_ID")).AsInteger(), 2);
    const QImage image = grid.grab().toImage();
    EXPECT_FALSE(image.isNull());
}

class MultiCellTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        rows.SetName(QStringLiteral("CHILD_ROWS"));
        Bind(rows, "CHILD");
        rows.Open();
        for (int i = 1; i <= 5; ++i) {
            rows.Append();
            rows.FieldByName(QStringLiteral("C_PID")).SetAsInteger(1);
            rows.FieldByName(QStringLiteral("C_NO")).SetAsInteger(i);
            // Row i gets the i-th letter: i = 1 gives 'a' + 0 = a, i = 5 gives e. The fill tests
            // therefore start from a,b,c,d,e.
            rows.FieldByName(QStringLiteral("C_TEXT")).SetAsString(QString(QChar(u'a' + i - 1)));
            rows.Post();
        }
        source.SetDataSet(&rows);
        model.SetDataSource(&source);
        view = new QTableView(&window);
        view->setModel(&model);
        view->resize(400, 300);
        window.show();
        // The predicate decides which columns may be changed; here it accepts C_TEXT alone.
        selector = std::make_unique<TMultiCellSelectorKW>(view, &model, [this](int c) { return c == TextColumn(); });
        QApplication::processEvents();
    }
    // The selector works on the view and the model, so it goes first. The view follows while the
    // model still exists, and the base fixture is torn down last.
    void TearDown() override
    {
        selector.reset();
        delete view;
        model.SetDataSource(nullptr);
        UikitTest::TearDown();
    }

    int TextColumn() const
    {
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.FieldOfColumn(c)->FieldName() == QStringLiteral("C_TEXT"))
                return c;
        return -1;
    }
    // Sets the view's current cell and the dataset's cursor, so both stand on the same row before
    // a drag starts.
    void Current(int ARow)
    {
        view->setCurrentIndex(model.index(ARow, TextColumn()));
        model.MoveCursorToRow(ARow);
    }

    TInMemDataSetKW rows;
    db::DataSource source;
    db::DataSetTableModel model;
    QTableView* view = nullptr;
    std::unique_ptr<TMultiCellSelectorKW> selector;
};

TEST_P(MultiCellTest, DraggingTheSquareCopiesTheCellDownAndUp)
{
    // Row 1 holds b. Dragging to row 3 passes 3 - 1 = 2 records, and rows 2 and 3 take the b.
    Current(1);
    selector->StartDrag();
    selector->DragToRow(3);
    EXPECT_EQ(selector->ScrolledRecords(), 2);
    selector->EndDrag();
    EXPECT_EQ(Values(rows, "C_TEXT"), QStringLiteral("a,b,b,b,e"));

    // Upwards from row 4, which holds e, rows 3 and 2 are overwritten and the b in row 1 stays.
    Current(4);
    selector->StartDrag();
    selector->DragToRow(2);
    selector->EndDrag();
    EXPECT_EQ(Values(rows, "C_TEXT"), QStringLiteral("a,b,e,e,e"));

    // Past the last row the fill stops at the last record.
    Current(3);
    selector->StartDrag();
    // From row 3 the first step reaches row 4, the last one; the second step has no record to go
    // to and is not counted.
    selector->DragBy(1);
    selector->DragBy(1);
    EXPECT_EQ(selector->ScrolledRecords(), 1);
    selector->EndDrag();
    EXPECT_FALSE(selector->MouseIsDown());
}

TEST_P(MultiCellTest, AKeyDuringTheDragCancelsIt)
{
    Current(0);
    selector->StartDrag();
    selector->DragToRow(4);
    // The key is sent to the view, where the selector has to notice it. Cancelling brings the
    // cursor back to the first record and writes none of the four rows passed.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(selector->MouseIsDown());
    EXPECT_EQ(rows.FieldByName(QStringLiteral("C_NO")).AsInteger(), 1);
    EXPECT_EQ(Values(rows, "C_TEXT"), QStringLiteral("a,b,c,d,e"));
}

TEST_P(MultiCellTest, OnlyAChangeableColumnShowsTheFrame)
{
    // PaintCell takes the column first and the row second, the reverse of model.index.
    selector->PaintCell(TextColumn(), 1);
    EXPECT_TRUE(selector->MarkerRect()->isVisible());
    const QRect cell = view->visualRect(model.index(1, TextColumn()));
    EXPECT_EQ(selector->MarkerRect()->geometry().bottomRight(), cell.bottomRight());
    EXPECT_EQ(selector->LineTop()->width(), cell.width());
    // Column 0 is not the text column, so painting it must hide the frame left by the call before.
    selector->PaintCell(0, 1);
    EXPECT_FALSE(selector->MarkerRect()->isVisible());
    EXPECT_FALSE(selector->LineTop()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Drivers, AssistGridTest, ::testing::Values(Driver::SQLite));
INSTANTIATE_TEST_SUITE_P(Drivers, MultiCellTest, ::testing::Values(Driver::SQLite));

} // namespace
