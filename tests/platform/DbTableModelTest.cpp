// The table model in a real (offscreen) QTableView: what it shows, editing through the dataset, the
// pending inserted record, filtered rows in chunks, and a million rows of which only the visible are read.
#include "DbFixtures.h"

#include "db/DataSetTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

using namespace db;
using talvex::test::FillPeople;

namespace {

// Joins a small dataset, a data source, the table model and a visible view, so that a test can act
// at one end and check the other. CITY is hidden here, hence model column 0 is ID and column 1 is
// NAME.
class Grid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillPeople(Ds);
        Ds.FieldByName(QStringLiteral("NAME")).SetDisplayLabel(QStringLiteral("Name"));
        Ds.FieldByName(QStringLiteral("CITY")).SetVisible(false);
        Source.SetDataSet(&Ds);
        Model.SetDataSource(&Source);
        // Keeps the messages the model reports, so that a test can tell a refusal with a message
        // from a silent one.
        QObject::connect(&Model, &DataSetTableModel::editFailed, [this](const QString& m) { Errors << m; });
        View.setModel(&Model);
        View.resize(400, 300);
        View.show();
        // Delivers the events that showing the view has queued, so that it is laid out before a
        // test asks it for positions or an editor.
        QApplication::processEvents();
    }
    // Reads the display role. An invalid or null QVariant becomes an empty string, so an empty
    // result does not tell a null value from a missing one.
    QString Cell(int row, int column) { return Model.data(Model.index(row, column)).toString(); }
    Field& Name() { return Ds.FieldByName(QStringLiteral("NAME")); }

    // The order of these members matters: they are destroyed in reverse, so the view goes before
    // its model, the model before its source and the source before the dataset.
    MemDataSet Ds;
    DataSource Source;
    DataSetTableModel Model;
    QTableView View;
    QStringList Errors;
};

TEST_F(Grid, ShowsVisibleFieldsWithTheirLabels)
{
    ASSERT_EQ(Model.rowCount(), 3);
    ASSERT_EQ(Model.columnCount(), 2);
    EXPECT_EQ(View.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("bert"));
    // The mask drops any vertical alignment combined with the horizontal one. Column 0 is the
    // integer ID, hence the right side.
    EXPECT_EQ(Model.data(Model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    // Turns the row into a y position and back; rowAt gives -1 where no row is laid out.
    EXPECT_EQ(View.rowAt(View.rowViewportPosition(2)), 2) << "the view lays out every row";
    EXPECT_EQ(Ds.RecNo(), 1) << "reading cells does not move the cursor";

    // Neither this change nor the closing below is passed to the model by the test: it has to
    // learn of both from the dataset.
    Ds.FieldByName(QStringLiteral("CITY")).SetVisible(true);
    EXPECT_EQ(Model.columnCount(), 3);
    Ds.Close();
    EXPECT_EQ(Model.rowCount(), 0);
    EXPECT_EQ(Model.columnCount(), 0);
}

// A grid behind a modal dialog or a progress box keeps its rows while the dataset's controls are disabled,
// and shows nothing of a dataset reopened meanwhile until the controls are enabled again.
TEST_F(Grid, ShowsItsRowsWhileTheControlsAreDisabled)
{
    {
        // The inner block bounds the guard, so the controls are enabled again before the row count
        // is checked.
        DisableControlsGuard off(Ds);
        // Moves the cursor off the first row, so the cells below are right only if they are read
        // by row and not from the current record.
        Ds.Last();
        EXPECT_EQ(Cell(0, 1), QStringLiteral("Anna"));
        EXPECT_EQ(Cell(2, 1), QStringLiteral("Carl"));
        EXPECT_EQ(View.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        Ds.Close();
        Ds.Open();
        EXPECT_EQ(Cell(0, 1), QString()) << "the fields of the model's columns are gone";
        // The reopened dataset starts empty, so this record alone makes up the single row expected
        // below.
        Ds.AppendRecord({4, QStringLiteral("Dora"), QVariant()});
    }
    ASSERT_EQ(Model.rowCount(), 1);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Dora"));
}

// The last record goes while the model cannot follow. Row 3 then lies past the three remaining
// records and has to read as blank, while row 2 still gives its value 2.
TEST(GridChunks, RowsDeletedWhileDisabledAreNotRead)
{
    MemDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    ds.Open();
    for (int i = 0; i < 4; ++i)
        ds.AppendRecord({i});
    // Accepts every record, so the row count stays 4 and only the filtered way of reading is put
    // to the test.
    ds.OnFilterRecord = [](DataSet&, bool& accept) { accept = true; };
    ds.SetFiltered(true); // offers its rows in chunks through a map of positions
    DataSource source(&ds);
    DataSetTableModel model;
    model.SetDataSource(&source);
    ASSERT_EQ(model.rowCount(), 4);
    DisableControlsGuard off(ds);
    ds.Last();
    ds.Delete();
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QString());
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("2"));
}

TEST_F(Grid, TypingIntoTheViewEditsAndPostsThroughTheDataset)
{
    const QModelIndex cell = Model.index(1, 1);
    ASSERT_TRUE(Model.flags(cell) & Qt::ItemIsEditable);
    View.setCurrentIndex(cell);
    View.edit(cell);
    // The view creates its editor as a child of the viewport, which is the only handle the test
    // has on it.
    auto* editor = View.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("bert"));
    editor->setText(QStringLiteral("Berta"));
    // The delegate handles Return by queuing the commit and the closing of the editor, so the
    // events have to be processed before the dataset is checked.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    // Browse shows that the edit was posted and not left open; record 2 shows that the cursor went
    // to the edited row first.
    EXPECT_EQ(Ds.State(), DataSetState::Browse);
    EXPECT_EQ(Ds.RecNo(), 2);
    EXPECT_EQ(Name().AsString(), QStringLiteral("Berta"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Berta"));
    EXPECT_TRUE(Errors.isEmpty());
}

struct RefusalCase
{
    const char* Name;
    bool Silent; // an abort: no message
};

// GoogleTest finds this overload by the argument's type and prints the case by name instead of as
// raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class GridRefusal : public Grid, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(GridRefusal, ARefusedEditIsCancelled)
{
    // The two kinds refuse at different points: the abort when the record is posted, the error
    // when the field's value is validated. Either way the edit must be undone.
    if (GetParam().Silent)
        Ds.BeforePost = [](DataSet&) { Abort(); };
    else
        Name().OnValidate = [](Field&) { throw EDatabaseError(QStringLiteral("not allowed")); };
    EXPECT_FALSE(Model.setData(Model.index(2, 1), QStringLiteral("X")));
    EXPECT_EQ(Ds.State(), DataSetState::Browse);
    EXPECT_EQ(Cell(2, 1), QStringLiteral("Carl"));
    EXPECT_EQ(Errors, GetParam().Silent ? QStringList() : QStringList{QStringLiteral("not allowed")});
}

// The last argument names the cases, as in ARefusedEditIsCancelled/Error, so the names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, GridRefusal,
                         ::testing::Values(RefusalCase{"Error", false}, RefusalCase{"Abort", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Grid, ReadOnlyFieldsAndDatasetsAreNotEditable)
{
    Name().SetReadOnly(true);
    EXPECT_FALSE(Model.flags(Model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(Model.flags(Model.index(0, 0)) & Qt::ItemIsEditable);
    // Column 0 was editable one line earlier, so the loss of its flag comes from the source alone.
    Source.AutoEdit = false;
    EXPECT_FALSE(Model.flags(Model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Grid, ThePendingInsertedRecordIsARowAtItsPlace)
{
    // Puts the cursor on bert, so Insert opens the new record before it: the new row is 1 and bert
    // moves from row 1 to 2.
    Ds.Next();
    Ds.Insert();
    ASSERT_EQ(Model.rowCount(), 4);
    EXPECT_EQ(Model.RowOfCursor(), 1);
    EXPECT_EQ(Cell(1, 1), QString());
    EXPECT_EQ(Cell(2, 1), QStringLiteral("bert"));
    EXPECT_TRUE(Model.setData(Model.index(1, 0), QStringLiteral("7")));
    EXPECT_EQ(Ds.State(), DataSetState::Insert) << "typing into the new record does not post it";
    EXPECT_EQ(Cell(1, 0), QStringLiteral("7"));
    // Leaving the new record posts it, so RecordCount rises to 4 while rowCount, which counted the
    // pending row already, stays at 4.
    EXPECT_TRUE(Model.MoveCursorToRow(0));
    EXPECT_EQ(Ds.RecordCount(), 4);
    EXPECT_EQ(Model.rowCount(), 4);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("7"));
    EXPECT_EQ(Ds.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
}

TEST(GridChunks, FilteredRowsAreOfferedChunkByChunk)
{
    MemDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    ds.Open();
    for (int i = 0; i < 1000; ++i)
        ds.AppendRecord({i});
    // Lets the odd numbers through, 500 of 1000, so row r holds 2r + 1: row 2 gives 5 and row 499
    // gives 999.
    ds.OnFilterRecord = [](DataSet& d, bool& accept) { accept = d.FieldByName(QStringLiteral("N")).AsInteger() % 2 == 1; };
    ds.SetFiltered(true);
    DataSource source(&ds);
    DataSetTableModel model;
    model.SetDataSource(&source);
    EXPECT_EQ(model.rowCount(), DataSetTableModel::kChunk);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    int fetches = 0;
    while (model.canFetchMore({})) {
        model.fetchMore({});
        ++fetches;
    }
    EXPECT_EQ(model.rowCount(), 500);
    // The first chunk is offered on connecting, and one fetch brings all the rest.
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(model.data(model.index(499, 0)).toString(), QStringLiteral("999"));
    EXPECT_TRUE(model.MoveCursorToRow(2));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), 5);
    EXPECT_EQ(model.RowOfCursor(), 2);
}

// A million computed rows that count how often a value is read.
class MillionRows : public DataSet
{
public:
    MillionRows() : FRows(1000000)
    {
        FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
        FieldDefs().Add(QStringLiteral("TEXT"), TFieldType::ftString, 12);
    }
    ~MillionRows() override = default;
    bool CanModify() const override { return false; }
    // Mutable because ReadValue, which counts here, is const.
    mutable int Reads = 0;

protected:
    struct Row : DataRow
    {
    };
    // Derives the position from the row's address inside FRows, so it holds only for rows of that
    // vector and not for one made by CreateRow. FRows keeps its size after construction, which
    // keeps these addresses valid.
    int Pos(const DataRow& row) const { return int(static_cast<const Row*>(&row) - FRows.data()); }
    int RowCount() const override { return int(FRows.size()); }
    DataRow* RowAt(int pos) const override { return const_cast<Row*>(&FRows[std::size_t(pos)]); }
    quint64 RowId(const DataRow& row) const override { return quint64(Pos(row)) + 1; }
    std::unique_ptr<DataRow> CreateRow() override { return std::make_unique<Row>(); }
    void CopyRow(const DataRow&, DataRow&) override {}
    int AddRow(std::unique_ptr<DataRow>&&, int) override { Error(QStringLiteral("read-only")); }
    void RemoveRow(int) override { Error(QStringLiteral("read-only")); }
    QVariant ReadValue(const DataRow& row, const Field& field) const override
    {
        ++Reads;
        const int pos = Pos(row);
        // The first field is the position itself and the other its text, so position 999999 reads
        // as "row 999999".
        return field.FieldNo() == 1 ? QVariant(pos) : QVariant(QStringLiteral("row %1").arg(pos));
    }
    void WriteValue(DataRow&, const Field&, const QVariant&) override {}

private:
    std::vector<Row> FRows;
};

TEST(GridMillion, OpensAtOnceReadingOnlyTheRowsOnScreen)
{
    MillionRows ds;
    ds.Open();
    DataSource source(&ds);
    DataSetTableModel model;
    model.SetDataSource(&source);
    QTableView view;
    // With a fixed height the header need not look into cells to size its rows.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    // Grabbing paints the view at once, so the reads are counted before the next line.
    view.grab();
    EXPECT_EQ(model.rowCount(), 1000000);
    // Without a filter all rows are offered together and there is nothing left to fetch.
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_GT(ds.Reads, 0);
    EXPECT_LT(ds.Reads, 1000) << "only rows on screen are read";
    // Starts the count afresh, so that the second limit covers only the jump to the bottom.
    ds.Reads = 0;
    view.scrollToBottom();
    view.grab();
    EXPECT_GT(ds.Reads, 0);
    EXPECT_LT(ds.Reads, 1000);
    EXPECT_EQ(model.data(model.index(999999, 1)).toString(), QStringLiteral("row 999999"));
    EXPECT_EQ(ds.RecNo(), 1);
}

} // namespace
