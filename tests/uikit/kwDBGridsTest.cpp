// The meta-driven grid over the fixture's PARENT query: titles and widths from the meta model, sorting by
// title clicks and by the sort dialog, typed in-cell edits that post, the tool menu's record count, the
// unit-line options, lazy reading, and the column layout stream and its per-user store.
//
// With TALVEX_SCREENSHOT_DIR set, the grid and the sort dialog are also written there as PNG files.
#include "UikitFixture.h"
#include "datasets/kwDBTablesDataSource.h"
#include "kwCompSaver.h"
#include "kwDBCtrNav.h"
#include "kwDBFields.h"
#include "kwDBGrids.h"
#include "kwFGsort.h"
#include "schemabank/kwSchBankFields.h"

#include "db/MemDataSet.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeWidget>

using namespace talvex::test;

namespace {

// Exercises the grid through real mouse and key events and compares what it displays with what the
// query and the database hold. SetUp chains query, data source and grid, and the sort tests reuse
// that fixture under a second name. The layout fixture extends it with a settings store in memory,
// put in place of the global one for the length of a test. Much of the grid's reaction to a
// dataset change arrives through the event loop, so tests call processEvents between an action and
// its check. The settings store and navigator tests at the end need no grid and build their own
// objects.
class GridTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        q.SetRequestLive(true);
        // This is the order the tests of refused and impossible sorts expect to find unchanged. It
        // also makes P_ID 1 (Anna) the first row.
        q.SetOrderFieldNames(QStringLiteral("P_ID"));
        q.Open();
        ds.SetDataSet(&q);
        // The window's and the grid's object names are joined into the key of a stored layout,
        // frmGridTestgrdParent, which the layout tests compare.
        window.setObjectName(QStringLiteral("frmGridTest"));
        grid = new TDBGridKW(&window);
        grid->setObjectName(QStringLiteral("grdParent"));
        // Sorting by title and the Custom Sort menu entry depend on this option, so it is added to
        // the grid's own defaults.
        grid->SetOptionsKW(grid->OptionsKW() | TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort});
        grid->resize(620, 300);
        grid->SetDataSource(&ds);
        window.show();
        QApplication::processEvents();
    }

    // Gives the position in the grid's column collection, which follows the order the user sees,
    // or -1. It is not interchangeable with LogicalOf once columns have been moved.
    int ColumnOf(const char* AField) const
    {
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns().Items(i).FieldName() == QLatin1String(AField))
                return i;
        return -1;
    }

    // Gives the model's column number, which the header calls the logical index, or -1. Model
    // indexes, section sizes and clicks need this one. It asks the model for the field of each
    // column, so the tests call it while the dataset is open.
    int LogicalOf(const char* AField) const
    {
        for (int l = 0; l < grid->Model().columnCount(); ++l)
            if (grid->Model().FieldOfColumn(l)->FieldName() == QLatin1String(AField))
                return l;
        return -1;
    }

    // Clicks 6 pixels inside the left edge of the title. The section position is relative to the
    // viewport, so horizontal scrolling is already taken into account.
    void ClickTitle(const char* AField)
    {
        QHeaderView* h = grid->horizontalHeader();
        const int l = LogicalOf(AField);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(l) + 6, 6));
        QApplication::processEvents();
    }

    // The caption the grid and the sort dialog give a column.
    QString Label(const char* AColumn)
    {
        // Follows the order of preference expected of the grid: the short label, then the long
        // label, then the field's own display label.
        TAttributeLinkKW* link = EntityTestModel::Get().Link("PARENT", AColumn);
        if (!link->LblShort().isEmpty())
            return link->LblShort();
        return !link->Lbl().isEmpty() ? link->Lbl() : q.FieldByName(QString::fromLatin1(AColumn)).DisplayLabel();
    }

    // Returns what follows the first ORDER BY in the query's statement, or an empty string if the
    // statement has none.
    QString OrderBy()
    {
        return q.SQLStmtToString(TSQLStmtFormatStyleKW::SQLStmtFormatStyleParams)
            .section(QStringLiteral("ORDER BY"), 1)
            .trimmed();
    }

    TDataSourceKW ds;
    TDBGridKW* grid = nullptr;
};

} // namespace

TEST_P(GridTest, OnlyTheFrameworksDataSourcesAreAccepted)
{
    db::DataSource plain;
    try {
        grid->SetDataSource(&plain);
        // Reached only if no exception was thrown; it ends the test as failed.
        FAIL() << "a plain data source was accepted";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), "Only DataSources of type TDataSourceKW are allowed.");
    }
    EXPECT_EQ(grid->DataSource(), &ds) << "the old data source stays";
}

TEST_P(GridTest, TitlesAndWidthsComeFromTheMetaModel)
{
    ASSERT_GE(ColumnOf("P_NAME"), 0);
    const TColumnKW& name = grid->Columns().Items(ColumnOf("P_NAME"));
    EXPECT_EQ(grid->Model().headerData(LogicalOf("P_NAME"), Qt::Horizontal).toString(), Label("P_NAME"));
    db::Field& f = q.FieldByName(QStringLiteral("P_NAME"));
    const int zero = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('0'));
    // The width must hold DisplayWidth digits plus 4 pixels: with a display width of 20 and a
    // digit 7 pixels wide, at least 144. It is a lower bound, as a long title may need more.
    EXPECT_GE(name.Width, zero * f.DisplayWidth() + 4);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(LogicalOf("P_NAME")), name.Width);
    EXPECT_EQ(grid->MetaEntity(), EntityTestModel::Get().Entity("PARENT"));
}

TEST_P(GridTest, ReadOnlyColumnsGetTheReadOnlyColour)
{
    q.FieldByName(QStringLiteral("P_ID")).SetReadOnly(true);
    const QModelIndex id = grid->Model().index(0, LogicalOf("P_ID"));
    const QModelIndex name = grid->Model().index(0, LogicalOf("P_NAME"));
    EXPECT_EQ(grid->Model().data(id, Qt::BackgroundRole).value<QBrush>().color(), ToQColor(clBtnFace));
    // An invalid value means the model gives no colour of its own, and the view paints the cell
    // with its normal background.
    EXPECT_FALSE(grid->Model().data(name, Qt::BackgroundRole).isValid());
    // A grid that takes no input at all is a list to read: every cell on the base colour, none greyed.
    grid->SetReadOnly(true);
    EXPECT_FALSE(grid->Model().data(name, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(grid->Model().data(id, Qt::BackgroundRole).isValid());
}

TEST_P(GridTest, ThreeTitleClicksSortAscendingDescendingAscending)
{
    ClickTitle("P_NAME");
    EXPECT_EQ(q.OrderFieldNames(), "P_NAME ASC");
    EXPECT_TRUE(OrderBy().contains(QStringLiteral("P_NAME")));
    // The check before this one would also pass for P_NAME DESC, so the missing direction has to
    // be tested separately.
    EXPECT_FALSE(OrderBy().contains(QStringLiteral("DESC")));
    ClickTitle("P_NAME");
    EXPECT_EQ(q.OrderFieldNames(), "P_NAME DESC");
    EXPECT_TRUE(OrderBy().contains(QStringLiteral("P_NAME DESC"))) << OrderBy().toStdString();
    // The names compare by character code, where lower case comes after upper case: descending
    // gives bert, Dora, Carl, Anna, which are the records 2, 4, 3, 1.
    EXPECT_EQ(Values(q, "P_ID"), "2,4,3,1") << "bert, Dora, Carl, Anna: the database's collation";
    ClickTitle("P_NAME");
    EXPECT_EQ(q.OrderFieldNames(), "P_NAME ASC");
    ClickTitle("P_AMOUNT");
    EXPECT_EQ(q.OrderFieldNames(), "P_AMOUNT ASC") << "another column replaces the order";
}

// A sort keeps the columns the user scrolled to: the title clicked stays under the mouse.
TEST_P(GridTest, ASortKeepsTheHorizontalScrollPosition)
{
    // At 200 pixels the columns no longer fit, which gives the scroll bar a range to lose.
    grid->resize(200, 300);
    QApplication::processEvents();
    QScrollBar* bar = grid->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the columns are wider than the grid";
    bar->setValue(bar->maximum());
    const int at = bar->value();
    const QHeaderView* h = grid->horizontalHeader();
    // With the bar at its end, the title at the middle of the header is one the user can see. Its
    // field name is taken before the click, because the sort reopens the query.
    const int logical = h->logicalIndexAt(h->viewport()->width() / 2);
    ASSERT_GE(logical, 0);
    const QByteArray name = grid->Model().FieldOfColumn(logical)->FieldName().toLatin1();
    ClickTitle(name.constData());
    EXPECT_EQ(q.OrderFieldNames(), QString::fromLatin1(name) + QStringLiteral(" ASC"));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), at);
    // The script must exist before CustomSort runs, as the dialog is modal. It accepts the dialog
    // as it opened.
    ScriptedModal modal([](QDialog& d) {
        d.accept();
        return int(QDialog::Accepted);
    });
    grid->CustomSort();
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), at) << "the same with a custom sort";
}

// A criterion the column has room for is read whole; its operator gives way first.
TEST(CriterionCellText, TheOperatorGivesWayToTheCriterion)
{
    const QFontMetrics fm(QApplication::font());
    const QString full = QStringLiteral("~  KNA1*");
    const int criterion = fm.horizontalAdvance(QStringLiteral("KNA1*"));
    struct Case
    {
        QString Text;
        QString Symbol;
        int Width;
        QString Shown;
    };
    const Case cases[] = {
        {full, QStringLiteral("~"), fm.horizontalAdvance(full), full},
        {full, QStringLiteral("~"), criterion, QStringLiteral("KNA1*")},
        {full, QStringLiteral("~"), criterion / 2, QStringLiteral("KNA1*")}, // elided as any text
        {QStringLiteral("N"), QStringLiteral("N"), 1, QStringLiteral("N")},  // the operator is the criterion
        {QStringLiteral("KNA1"), QString(), 1, QStringLiteral("KNA1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S_FitCriterionCellText(c.Text, c.Symbol, fm, c.Width), c.Shown) << c.Width;
}

namespace {

// A paint device that keeps the texts drawn on it.
class TextRecorder : public QPaintDevice
{
public:
    QStringList Texts;
    QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
    // QPainter asks the device for its size and resolution. The answers describe a plain surface
    // of 1000 by 1000 pixels at 96 dpi, so cells placed at the origin lie inside it.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale to get the pixel ratio, so it stands for exactly
        // 1. Falling through to the default of 1000 would give a ratio close to zero.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1000;
        }
    }

private:
    // Declares all features so that QPainter hands text over as text items instead of emulating
    // something first. Text is stored in the owner, while pixmaps and state changes are dropped.
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder& AOwner) : QPaintEngine(AllFeatures), FOwner(AOwner) {}
        // Returning false here would leave the painter inactive, and no text would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& AItem) override { FOwner.Texts << AItem.text(); }
        Type type() const override { return User; }

    private:
        TextRecorder& FOwner;
    };
    // Mutable because paintEngine() is const but has to hand out a pointer the painter can modify
    // through.
    mutable Engine FEngine{*this};
};

} // namespace

// A criterion cell of a column too narrow for the operator and the criterion shows the criterion.
TEST_P(GridTest, ANarrowCriterionCellShowsTheCriterionItHasRoomFor)
{
    AttachQBE();
    TDataSourceKW search;
    search.SetDataSet(&qbe);
    grid->SetDataSource(&search);
    qbe.Edit();
    qbe.FieldByName(QStringLiteral("P_NAME")).SetAsString(QStringLiteral("Carl"));
    const int col = LogicalOf("P_NAME");
    const QFontMetrics fm(grid->font());
    // Leaves room for the criterion and 16 pixels of margins, but not for the operator in front of
    // it. The cell adds the asterisk to the typed Carl.
    grid->horizontalHeader()->resizeSection(col, fm.horizontalAdvance(QStringLiteral("Carl*")) + 16);
    // The delegate is called directly, so the option a view would prepare is filled in by hand.
    // The font must be the one the column width was measured with.
    QStyleOptionViewItem opt;
    opt.initFrom(grid->viewport());
    opt.font = grid->font();
    opt.fontMetrics = fm;
    opt.widget = grid;
    const QModelIndex cell = grid->model()->index(0, col);
    opt.rect = grid->visualRect(cell);
    // Only the size of the cell matters; moving it to the origin keeps it inside the recorder's
    // surface.
    opt.rect.moveTo(0, 0);
    TextRecorder device;
    {
        // The inner block ends the painter before the recorded texts are read.
        QPainter painter(&device);
        grid->itemDelegate()->paint(&painter, opt, cell);
    }
    // The delegate may draw the text in several pieces, so they are joined before comparing.
    EXPECT_EQ(device.Texts.join(QString()), QStringLiteral("Carl*")) << device.Texts.join(u'|').toStdString();
    // The search source is local and dies with the test, so the grid goes back to the fixture's
    // source first.
    grid->SetDataSource(&ds);
}

// A list fitted to its contents still shows the arrow of the column it is later sorted by.
TEST_P(GridTest, TitlesFittedToTheirContentsKeepRoomForTheSortArrow)
{
    grid->resizeColumnsToContents();
    QHeaderView* h = grid->horizontalHeader();
    for (int l = 0; l < grid->Model().columnCount(); ++l) {
        // For a title 40 pixels wide the section must have at least 4 + 40 + 4 + 8 + 3 = 59
        // pixels.
        const QString title = grid->Model().headerData(l, Qt::Horizontal).toString();
        // Caption 4 pixels in, the 8-pixel arrow 4 after it, 2 inside the right edge.
        EXPECT_GE(h->sectionSize(l), 4 + h->fontMetrics().horizontalAdvance(title) + 4 + 8 + 3) << title.toStdString();
    }
}

TEST_P(GridTest, ARefusedSortKeepsTheOrder)
{
    int asked = 0;
    // The handler's second argument is the grid's permission to sort; setting it to false has to
    // stop the sort before the query's order is touched.
    grid->OnDataSetSort = [&](db::DataSet*, bool& allow) {
        ++asked;
        allow = false;
    };
    ClickTitle("P_NAME");
    EXPECT_EQ(asked, 1);
    // Still the plain text from SetUp, without even a direction added.
    EXPECT_EQ(q.OrderFieldNames(), "P_ID");
}

TEST_P(GridTest, ACalculatedColumnCannotBeSorted)
{
    q.Close();
    // A calculated field beside the data fields: the grid shows it, but the server cannot sort by it.
    for (int i = 0; i < q.FieldDefs().Count(); ++i)
        q.AddField(S_CreateSkemaField(q.FieldDefs()[i]));
    q.AddField(S_CreateSkemaField(QStringLiteral("CALC"), TFieldType::ftString, 10, db::FieldKind::Calculated));
    // Gives the calculated field a value in each row, so its column has something to show.
    q.OnCalcFields = [](db::DataSet& d) { d.FieldByName(QStringLiteral("CALC")).SetAsString(QStringLiteral("x")); };
    q.Open();
    QApplication::processEvents();
    ASSERT_GE(LogicalOf("CALC"), 0);
    // The message box is modal, so its answer is queued before the click that raises it. Enter
    // takes the default button.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    ClickTitle("CALC");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "This column can not be sorted.");
    EXPECT_EQ(q.OrderFieldNames(), "P_ID");
}

TEST_P(GridTest, RecordCountAndItsAbsence)
{
    // One answer for each expected box: the first count has a dataset, the second comes after the
    // source is taken away.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter};
    grid->ShowRecordCount();
    grid->SetDataSource(nullptr);
    grid->ShowRecordCount();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Record Count = 4");
    EXPECT_EQ(boxes.Shown()[1].Text, "No DataSet specified.");
}

// The recursive query adds P_ID 10 to 1009, which is 1000 rows on top of the fixture's 4, so the
// full result has 1004. The dialog has to report that number although the dataset has read fewer,
// and the dataset must have read no more afterwards.
TEST_P(GridTest, RecordCountOfAQueryStillBeingFetchedCountsTheWholeResult)
{
    // More rows than the grid's first chunk, so the query is still being fetched.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 1009) "
                        "INSERT INTO PARENT (P_ID, P_NAME) SELECT i, 'T' || i FROM n"));
    q.Close();
    q.Open();
    QApplication::processEvents();
    const int fetched = q.RecordCount();
    // Without this the test would prove nothing: a query already read to its end knows its count
    // anyway.
    ASSERT_LT(fetched, 1004);
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    grid->ShowRecordCount();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Record Count = 1004");
    EXPECT_EQ(q.RecordCount(), fetched) << "the rows were counted, not read";
}

// Moves of the dataset made in code take the grid's current row along, also to rows the grid has not read
// yet (which it then reads, no further than that row).
TEST_P(GridTest, TheCurrentRowFollowsCursorMovesMadeInCode)
{
    // Inserts P_ID 10 to 1009 after the four fixture rows. From record 5 on, P_ID is therefore the
    // record number plus 5.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 1009) "
                        "INSERT INTO PARENT (P_ID, P_NAME) SELECT i, 'T' || i FROM n"));
    q.Close();
    q.Open();
    QApplication::processEvents();
    const int offered = grid->Model().rowCount();
    // Row 600 is a target further down; it must lie beyond the rows offered at the start, or no
    // move would force the grid to read on.
    ASSERT_LT(offered, 600) << "the grid reads lazily";
    const auto row = [this] { return grid->currentIndex().row(); };
    const auto id = [this] { return q.FieldByName(QStringLiteral("P_ID")).AsInteger(); };
    struct Move
    {
        const char* what;
        std::function<void()> move;
    };
    // The moves build on each other. The record numbers run 2, 3, 2, 4, then 15 for P_ID 20 (4 +
    // 11), 20 after moving by 5, 600, back to 2 and finally 1.
    const Move moves[] = {
        {"Next", [this] { q.Next(); }},
        {"Next", [this] { q.Next(); }},
        {"Prior", [this] { q.Prior(); }},
        {"RecNo", [this] { q.SetRecNo(4); }},
        {"Locate", [this] { q.Locate(QStringLiteral("P_ID"), 20, {}); }},
        {"MoveBy", [this] { q.MoveBy(5); }},
        {"RecNo beyond the rows read", [this] { q.SetRecNo(600); }},
        {"Locate back", [this] { q.Locate(QStringLiteral("P_ID"), 2, {}); }},
        {"First", [this] { q.First(); }},
    };
    for (const Move& m : moves) {
        m.move();
        QApplication::processEvents();
        // Record numbers start at 1 and rows at 0.
        ASSERT_EQ(row(), q.RecNo() - 1) << m.what;
        EXPECT_EQ(grid->Model().data(grid->Model().index(row(), LogicalOf("P_ID"))).toInt(), id()) << m.what;
        // Depending on the selection mode the whole row or just the current cell is selected;
        // either one shows where the cursor is.
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(row(), {}) ||
                    grid->selectionModel()->isSelected(grid->currentIndex()))
            << m.what;
    }
    EXPECT_LT(grid->Model().rowCount(), 1004) << "rows are offered up to the cursor, not to the end";
    EXPECT_LT(q.RecordCount(), 1004) << "rows are read up to the cursor, not to the end";

    // A record inserted in code reads nothing more.
    const int read = q.RecordCount();
    // An insert leaves the grid one row more to show, which must not be taken as a reason to fetch
    // further records.
    q.Insert();
    QApplication::processEvents();
    EXPECT_EQ(q.RecordCount(), read);
    q.Cancel();
}

TEST_P(GridTest, TheToolMenuOffersCustomSortOnlyWhenSortingIsAllowed)
{
    QStringList texts;
    for (QAction* a : grid->ToolPopup()->actions())
        texts << a->text();
    // The empty text is the separator between the two entries.
    EXPECT_EQ(texts, QStringList({"Custom Sort...", "", "Record Count..."}));
    grid->SetOptionsKW(grid->OptionsKW() - TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort});
    // Without the sort option the separator goes together with its entry, leaving the record count
    // alone.
    EXPECT_EQ(grid->ToolPopup()->actions().size(), 1);
}

TEST_P(GridTest, TheUnitLineOptionsExcludeEachOther)
{
    using O = TOptDBGridKW;
    // Each call passes the current options plus one more, so from the second call on the set
    // contains both unit options. The one just added has to win over the one already there, which
    // is tried in both directions.
    grid->SetOptionsKW(grid->OptionsKW() | TOptDBGridKWSet{O::ogUnitLblInTitleLine1});
    grid->SetOptionsKW(grid->OptionsKW() | TOptDBGridKWSet{O::ogUnitLblInTitleLine2});
    EXPECT_TRUE(grid->OptionsKW().Contains(O::ogUnitLblInTitleLine2));
    EXPECT_FALSE(grid->OptionsKW().Contains(O::ogUnitLblInTitleLine1));
    grid->SetOptionsKW(grid->OptionsKW() | TOptDBGridKWSet{O::ogUnitLblInTitleLine1});
    EXPECT_TRUE(grid->OptionsKW().Contains(O::ogUnitLblInTitleLine1));
    EXPECT_FALSE(grid->OptionsKW().Contains(O::ogUnitLblInTitleLine2));
}

TEST_P(GridTest, ATypedInCellEditPosts)
{
    grid->SetCol(ColumnOf("P_NAME"));
    Focus(grid);
    // This key does two things: it opens the field control and becomes the first character in it,
    // replacing the old name.
    QTest::keyClick(grid, 'Z');
    ASSERT_TRUE(grid->InEditorMode()) << "the first character opened the field control";
    // The focus has moved into the editor, so the remaining characters go to the focus widget and
    // not to the grid.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ed"));
    auto* editor = dynamic_cast<TCustomDBFieldKW*>(grid->GridEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Text(), "Zed");
    // Down has to pass from the editor to the grid, which closes the editor, posts the record and
    // moves to the second one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_FALSE(grid->InEditorMode()) << "Down left the cell";
    EXPECT_EQ(q.State(), db::DataSetState::Browse) << "moving on posted the record";
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Reads the table by a separate statement, so the value is proved to be in the database and
    // not just in the dataset's buffer.
    EXPECT_EQ(Rows(QStringLiteral("SELECT P_NAME FROM PARENT WHERE P_ID = 1")), "Zed");
}

// A cell whose domain lists its values edits with a combo whose items the bank may narrow each time it
// takes the focus, as the repository browser does with the table types. An item chosen in the open list
// (Alt+Down, the arrow keys, Return) is kept when the focus comes back from the list, both in a grid of
// rows and in a grid of criteria rows.
TEST_P(GridTest, AnItemChosenFromALookupCellsListIsKept)
{
    EditorStyles styles;
    TSchemabankKW* bank = EntityTestModel::Get().Bank;
    // The bank belongs to the shared test model. The rollback puts the previous handler back
    // however the test ends, including a failed ASSERT.
    const QScopedValueRollback<TSchemabankFilterLookupItemsEventKW> filter(bank->OnFilterLookupItems, [](TDomainKW*, QStringList& AValues,
                                                                     QStringList& AItems, db::Field*) {
        // Kind C is not offered.
        const qsizetype c = AValues.indexOf(QStringLiteral("C"));
        // Values and items are parallel lists, so the same position is removed from both; removing
        // from one alone would pair values with the wrong descriptions.
        if (c >= 0) {
            AValues.removeAt(c);
            AItems.removeAt(c);
        }
    });
    for (const bool criteria : {false, true}) {
        SCOPED_TRACE(criteria ? "criteria rows" : "rows");
        // Declared inside the loop, so the grid must be given another source before the pass that
        // used it ends.
        TDataSourceKW search;
        if (criteria) {
            AttachQBE();
            search.SetDataSet(&qbe);
            grid->SetDataSource(&search);
        }
        const QModelIndex kind = grid->model()->index(0, LogicalOf("P_KIND"));
        grid->scrollTo(kind);
        QApplication::processEvents();
        const QPoint cell = grid->visualRect(kind).center();
        Focus(grid);
        // The first click makes the cell current and the second opens its editor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QApplication::processEvents();
        ASSERT_TRUE(grid->InEditorMode());
        auto* combo = dynamic_cast<TDBLookup_DomainValueListKW*>(QApplication::focusWidget());
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2) << "the bank narrowed the list";
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(grid->InEditorMode()) << "Alt+Down is no move out of the cell";
        ASSERT_TRUE(combo->view()->isVisible()) << "Alt+Down opened the list";
        QAbstractItemView* list = combo->view();
        // The starting item is set explicitly because the row and the criteria cell begin with
        // different values. From item 0, one Down reaches item 1, Kind B.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
        // The text is the description shown, the value is what goes into the field: Kind B and B.
        EXPECT_EQ(combo->currentText(), QStringLiteral("Kind B"));
        EXPECT_EQ(combo->Value(), QStringLiteral("B"));
        // Leaving the cell: the choice stays in the field and the cell shows its description.
        const QModelIndex name = grid->model()->index(0, LogicalOf("P_NAME"));
        grid->scrollTo(name);
        QApplication::processEvents();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
        QApplication::processEvents();
        EXPECT_FALSE(grid->InEditorMode());
        if (criteria) {
            EXPECT_EQ(qbe.FieldByName(QStringLiteral("P_KIND")).AsString(), QStringLiteral("B"));
            // A criteria cell shows the operator, two spaces and the choice. The text must end
            // with the choice but not begin with it, or the operator would be missing.
            const QString shown = kind.data().toString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("  Kind B")) && !shown.startsWith(QStringLiteral("Kind")))
                << "the operator, then the choice: " << shown.toStdString();
            grid->SetDataSource(&ds);
        } else {
            // Clicking another cell of the same row leaves the editor but need not post the
            // record, and the statement below reads the table.
            if (q.State() != db::DataSetState::Browse)
                q.Post();
            EXPECT_EQ(kind.data().toString(), QStringLiteral("Kind B"));
            EXPECT_EQ(Rows(QStringLiteral("SELECT P_KIND FROM PARENT WHERE P_ID = 1")), "B");
        }
    }
}

// The view scrolls a clicked cell that is only partly shown into sight half a second after the click: an
// editor opened by a second click meanwhile stays open, with the cell it edits whole in sight.
TEST_P(GridTest, AnEditorOpenedOnAPartlyShownCellStaysOpen)
{
    const int l = LogicalOf("P_NAME");
    // Puts the right edge of the viewport in the middle of P_NAME. With a row header of 20, the
    // column at 60, a width of 100 and a frame of 1, the grid is 20 + 60 + 50 + 2 = 132 wide, and
    // its viewport ends at 110, which is 60 + 50.
    grid->resize(grid->verticalHeader()->width() + grid->columnViewportPosition(l) + grid->columnWidth(l) / 2 +
                     2 * grid->frameWidth(),
                 300);
    QApplication::processEvents();
    const QModelIndex cell = grid->model()->index(0, l);
    ASSERT_GT(grid->visualRect(cell).right(), grid->viewport()->width()) << "the cell is partly shown";
    // Five pixels from the left edge lies in the visible half, while the centre of the cell would
    // be right at the edge of the viewport.
    const QPoint at(grid->visualRect(cell).left() + 5, grid->visualRect(cell).center().y());
    Focus(grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_TRUE(grid->InEditorMode()) << "the second click opened the editor";
    // The view waits for the double-click interval before it scrolls the clicked cell into sight;
    // the extra 300 ms let that scroll happen before the checks.
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_TRUE(grid->InEditorMode()) << "the late scroll into sight left the editor open";
    // Shows that the late scroll did take place, so the editor survived it and was not merely left
    // alone.
    EXPECT_LE(grid->visualRect(cell).right(), grid->viewport()->width());
    ASSERT_NE(grid->GridEditor(), nullptr);
    EXPECT_EQ(grid->GridEditor()->geometry().left(), grid->visualRect(cell).left()) << "the editor is over its cell";
}

TEST_P(GridTest, EscapeInTheCellTakesTheTypedTextBack)
{
    grid->SetCol(ColumnOf("P_NAME"));
    Focus(grid);
    QTest::keyClick(grid, 'Q');
    ASSERT_TRUE(grid->InEditorMode());
    // The key goes to the editor. It has to discard the typed Q and close the control without
    // writing to the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(grid->InEditorMode());
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_NAME")).AsString(), "Anna");
}

TEST_P(GridTest, AReadOnlyColumnGivesAReadOnlyEditor)
{
    q.FieldByName(QStringLiteral("P_NAME")).SetReadOnly(true);
    grid->SetCol(ColumnOf("P_NAME"));
    Focus(grid);
    // The key still opens the field control, so the value can be looked at, but the control must
    // not take the character.
    QTest::keyClick(grid, 'Z');
    auto* editor = dynamic_cast<TCustomDBFieldKW*>(grid->GridEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsReadOnly());
    // Closing a read-only editor succeeds, and neither changes the value nor puts the dataset into
    // edit state.
    EXPECT_TRUE(grid->RemoveGridEditor());
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_NAME")).AsString(), "Anna");
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
}

TEST_P(GridTest, AnEmptyDatasetGetsARecordWhenTheFirstEditorOpens)
{
    Exec(QStringLiteral("DELETE FROM PARENT"));
    q.Close();
    q.Open();
    QApplication::processEvents();
    ASSERT_TRUE(q.IsEmpty());
    // With no record to edit, the grid has to insert one before it can place an editor, which the
    // Insert state shows.
    grid->ShowGridEditorForField(&q.FieldByName(QStringLiteral("P_NAME")));
    EXPECT_TRUE(grid->InEditorMode());
    EXPECT_EQ(q.State(), db::DataSetState::Insert);
    grid->OnShowGridEditor = [](db::Field*, bool& allow) { allow = false; };
    // The first editor is closed before the second request, so that a still open control cannot be
    // mistaken for one the handler let through.
    EXPECT_TRUE(grid->RemoveGridEditor());
    grid->ShowGridEditorForField(&q.FieldByName(QStringLiteral("P_NAME")));
    EXPECT_FALSE(grid->InEditorMode()) << "OnShowGridEditor refused";
}

TEST_P(GridTest, BestFitSizesToTheRowsOnScreenAndKeepsTheWidths)
{
    int fired = 0;
    grid->OnSetOptimalColumnWidth = [&] { ++fired; };
    grid->SetOptimalColumWidth();
    EXPECT_EQ(fired, 1);
    const TColumnKW& name = grid->Columns().Items(ColumnOf("P_NAME"));
    // After a best fit the column is exactly as wide as the widest content it reports.
    EXPECT_EQ(name.Width, name.MaxWidth());
    // Sizing turns the default columns into customised ones. Default columns are rebuilt with the
    // dataset, so the width would not outlast the reopening below without this change of state.
    EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csCustomized);
    q.Close();
    q.Open();
    QApplication::processEvents();
    EXPECT_EQ(grid->Columns().Items(ColumnOf("P_NAME")).Width, name.MaxWidth()) << "persistent columns keep widths";
}

TEST_P(GridTest, Screenshot)
{
    EditorStyles styles;
    // Replaces the fixture's rows with eight longer ones, so the picture shows filled columns of
    // different types.
    Exec(QStringLiteral("DELETE FROM PARENT"));
    Exec(QStringLiteral(
        "INSERT INTO PARENT (P_ID, P_NAME, P_CODE, P_FLAG, P_AMOUNT, P_BIG, P_DATE, P_KIND, P_NOTE) VALUES "
        "(1, 'MARA', 'MM01', 1, 1204.5, 88412, '2024-02-11', 'B', 'General material data'), "
        "(2, 'MAKT', 'MM02', 1, 310.25, 90210, '2024-02-11', 'B', 'Material descriptions'), "
        "(3, 'VBAK', 'SD01', 0, 75.0, 412, '2023-11-30', 'A', 'Sales document: header'), "
        "(4, 'VBAP', 'SD02', 1, 1820.75, 1388, '2023-11-30', 'A', 'Sales document: item'), "
        "(5, 'KNA1', 'FI01', 1, 42.0, 77, '2024-01-05', 'C', 'Customer master (general)'), "
        "(6, 'LFA1', 'FI02', 0, 19.9, 53, '2024-01-05', 'C', 'Vendor master (general)'), "
        "(7, 'BKPF', 'FI10', 1, 9021.0, 730115, '2022-06-17', 'B', 'Accounting document header'), "
        "(8, 'BSEG', 'FI11', 1, 15012.4, 2290441, '2022-06-17', 'B', 'Accounting document segment')"));
    q.Close();
    q.Open();
    grid->SetOptionsKW(grid->OptionsKW() | TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort});
    ClickTitle("P_NAME");
    window.resize(900, 260);
    // The grid is sized by hand as in SetUp; enlarging the window alone would not stretch it.
    grid->resize(900, 260);
    QApplication::processEvents();
    const QImage image = grid->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Without the variable the test still checks that the grid can be drawn; it just writes no
    // file.
    if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("grid.png"))));
    }
}

TEST_P(GridTest, ADatasetWithoutMetaIsEditedByTheViewsOwnEditor)
{
    // The dataset is declared before its data source, and the grid lets go of both at the end, so
    // nothing refers to a destroyed object.
    db::MemDataSet mem;
    mem.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    mem.Open();
    mem.AppendRecord({QStringLiteral("alpha")});
    mem.AppendRecord({QStringLiteral("beta")});
    mem.First();
    TDataSourceKW plain;
    plain.SetDataSet(&mem);
    grid->SetDataSource(&plain);
    QApplication::processEvents();
    EXPECT_EQ(grid->MetaEntity(), nullptr);
    EXPECT_EQ(grid->Model().headerData(0, Qt::Horizontal).toString(), "NAME");
    Focus(grid);
    // Fields unknown to the meta model have no field control, so the view's standard item editing
    // must be switched on for them.
    EXPECT_TRUE(grid->StandardEditing());
    QTest::keyClick(grid, 'X');
    EXPECT_FALSE(grid->InEditorMode()) << "no field control for a field without meta";
    auto* own = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(own, nullptr) << "the view's own editor took the key";
    // A standard editor is a child of the viewport, which tells it apart from any other line edit
    // that might have the focus.
    EXPECT_EQ(own->parentWidget(), grid->viewport());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    // The typed X replaced alpha instead of being added to it, and Return posted the record.
    EXPECT_EQ(mem.FieldByName(QStringLiteral("NAME")).AsString(), "X");
    EXPECT_EQ(mem.State(), db::DataSetState::Browse);
    grid->SetDataSource(nullptr);
}

TEST_P(GridTest, PersistentColumnsKeepTitlesAndWidthsWhileTheDatasetIsClosed)
{
    // Default columns leave with the dataset.
    q.Close();
    QApplication::processEvents();
    // The columns are still in their default state here, so closing the dataset removes them all.
    EXPECT_EQ(grid->Model().columnCount(), 0);
    q.Open();
    QApplication::processEvents();

    grid->horizontalHeader()->resizeSection(LogicalOf("P_NAME"), 141); // the user sizes a column
    ASSERT_EQ(grid->Columns().State(), TDBGridColumnsState::csCustomized);
    const int n = grid->Columns().Count();
    // While the dataset is closed there are no fields for LogicalOf to look at. The position in
    // the column collection is remembered instead and serves as the section number.
    const int name = ColumnOf("P_NAME");
    q.Close();
    QApplication::processEvents();
    ASSERT_EQ(grid->Model().columnCount(), n);
    // The columns stay, but a closed dataset has no rows.
    EXPECT_EQ(grid->Model().rowCount(), 0);
    EXPECT_EQ(grid->Model().headerData(name, Qt::Horizontal).toString(), Label("P_NAME"));
    EXPECT_EQ(grid->Model().headerData(ColumnOf("P_AMOUNT"), Qt::Horizontal).toString(), Label("P_AMOUNT"));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(name), 141);
    EXPECT_FALSE(grid->horizontalHeader()->isSectionHidden(name));

    q.Open();
    QApplication::processEvents();
    EXPECT_EQ(grid->Model().rowCount(), 4);
    // The width must come through both the closing and the rebuilding of the fields at the open.
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(LogicalOf("P_NAME")), 141);
    EXPECT_EQ(grid->Model().data(grid->Model().index(0, LogicalOf("P_NAME"))).toString(), "Anna");
}

TEST_P(GridTest, ShiftEndAndShiftHomeSelectFromTheCurrentRecord)
{
    const struct
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        bool Multi;
        QList<int> Rows; // selected after the key, the current record being the second
    } cases[] = {
        {Qt::Key_End, Qt::ShiftModifier, true, {1, 2, 3}},
        {Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier, true, {1, 2, 3}},
        {Qt::Key_Home, Qt::ShiftModifier, true, {0, 1}},
        {Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, true, {0, 1}},
        {Qt::Key_End, Qt::ShiftModifier, false, {}},
    };
    for (const auto& c : cases) {
        // The mode is set anew for each case, since the last one checks that single selection
        // ignores the range keys.
        grid->SetMultiSelect(c.Multi);
        grid->clearSelection();
        // Record 2 is row 1, so End selects rows 1 to 3 of the four and Home selects rows 0 and 1.
        // Ctrl makes no difference.
        q.SetRecNo(2);
        QApplication::processEvents();
        Focus(grid);
        QTest::keyClick(grid, c.Key, c.Mods);
        QApplication::processEvents();
        if (c.Multi) {
            EXPECT_EQ(grid->SelectedRows(), c.Rows) << int(c.Key) << " " << int(c.Mods);
            EXPECT_EQ(q.RecNo(), 2) << "the current record stays";
        } else {
            // Single selection may still mark the current row, so one selected row is accepted.
            EXPECT_LE(grid->SelectedRows().size(), 1) << "single selection marks no range";
        }
    }
    // With multiple selection on again but the dataset in edit state, the same key must not select
    // a range.
    q.Edit();
    grid->SetMultiSelect(true);
    grid->clearSelection();
    QTest::keyClick(grid, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_LE(grid->SelectedRows().size(), 1) << "only a browsing dataset selects a range";
    q.Cancel();
}

TEST_P(GridTest, MouseSelectionRules)
{
    grid->SetMultiSelect(true);
    // With editing on, a second click on the current cell would open an editor and take the
    // following mouse events.
    grid->SetEditing(false);
    Focus(grid);
    const int col = LogicalOf("P_NAME");
    auto at = [&](int ARow) { return grid->visualRect(grid->Model().index(ARow, col)).center(); };
    QWidget* vp = grid->viewport();

    QTest::mouseClick(vp, Qt::LeftButton, {}, at(0));
    // The range runs from row 0, clicked last, to row 2. The clicked record becomes the current
    // one, hence record 3.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(2));
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{0, 1, 2})) << "Shift adds the records between";
    EXPECT_EQ(q.RecNo(), 3);
    {
        // Selected rows other than the current one are grey; the current one keeps the highlight.
        const QImage image = grid->viewport()->grab().toImage();
        auto colourAt = [&](int ARow) {
            const QRect r = grid->visualRect(grid->Model().index(ARow, col));
            // Samples 3 pixels inside the right edge at half height, which is behind the end of
            // these short names, so the background is hit and not a letter.
            return image.pixelColor(r.right() - 3, r.center().y());
        };
        EXPECT_EQ(colourAt(0), ToQColor(clMedGray));
        EXPECT_EQ(colourAt(1), ToQColor(clMedGray));
        EXPECT_NE(colourAt(2), ToQColor(clMedGray));
    }

    // A press on a selected row keeps the selection until the release, which collapses it.
    int fired = 0;
    // A handler that reads the flag during the press must find it false; it becomes true once the
    // event has been passed on. The handler stays connected and repeats the check at each later
    // press.
    grid->OnMouseDown = [&](QMouseEvent&) {
        ++fired;
        EXPECT_FALSE(grid->MultiSelectDelayedClearWithMouseUp()) << "hidden during the event";
    };
    // Row 1 is one of the selected rows, so the press may be the start of a drag: the cursor moves
    // to record 2 at once, but the three rows stay selected.
    QTest::mousePress(vp, Qt::LeftButton, {}, at(1));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(grid->MultiSelectDelayedClearWithMouseUp());
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(q.RecNo(), 2);
    // No drag followed, so the release completes a plain click and only row 1 remains selected.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(1));
    EXPECT_FALSE(grid->MultiSelectDelayedClearWithMouseUp());
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{1}));
    // That release was a plain click for the view: a double click after it opens the row.
    int doubleClicks = 0;
    QObject::connect(grid, &QAbstractItemView::doubleClicked, grid, [&] { ++doubleClicks; });
    QTest::mouseDClick(vp, Qt::LeftButton, {}, at(1));
    EXPECT_EQ(doubleClicks, 1);

    // A press on a row outside the selection starts a new one at once.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(3));
    // The range is extended from row 1, the row of the last plain click.
    ASSERT_EQ(grid->SelectedRows(), (QList<int>{1, 2, 3}));
    // Row 0 is outside the selection, so nothing is worth keeping for a drag and the change does
    // not wait for the release.
    QTest::mousePress(vp, Qt::LeftButton, {}, at(0));
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{0}));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(0));

    // A dropped drag keeps the selection, a cancelled one collapses it.
    for (bool cancelled : {false, true}) {
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(2));
        QTest::mousePress(vp, Qt::LeftButton, {}, at(1));
        ASSERT_TRUE(grid->MultiSelectDelayedClearWithMouseUp());
        // Takes the place of the release, which does not arrive when a drag has taken over the
        // mouse. Either way the pending clear is gone; the argument decides between rows 0 to 2
        // and row 1 alone.
        grid->EndRowDrag(cancelled);
        EXPECT_FALSE(grid->MultiSelectDelayedClearWithMouseUp());
        EXPECT_EQ(grid->SelectedRows(), cancelled ? QList<int>({1}) : QList<int>({0, 1, 2}));
        // Brings the selection and the starting row back to row 0, so the second pass begins like
        // the first.
        grid->clearSelection();
        QTest::mouseClick(vp, Qt::LeftButton, {}, at(0));
    }
}

TEST_P(GridTest, DraggingAColumnTitleReordersTheColumns)
{
    QHeaderView* h = grid->horizontalHeader();
    const int before = grid->Columns().Count();
    // Moves the section as a dragged title would. The header takes visual positions here, so the
    // logical number is converted first.
    h->moveSection(h->visualIndex(LogicalOf("P_NAME")), 0);
    ASSERT_EQ(grid->Columns().Count(), before) << "no column is lost on the way";
    // The column collection has to follow the header's visual order, because the layout is saved
    // from it.
    EXPECT_EQ(grid->Columns().Items(0).FieldName(), "P_NAME");
    EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csCustomized);
}

INSTANTIATE_TEST_SUITE_P(Drivers, GridTest, ::testing::Values(Driver::SQLite));

// --- The sort dialog ------------------------------------------------------------------------------------

namespace {

using GridSortTest = GridTest;

// Collects one column of the list from top to bottom, so a whole list can be compared at once.
QStringList Texts(QTreeWidget* AList, int AColumn)
{
    QStringList out;
    for (int i = 0; i < AList->topLevelItemCount(); ++i)
        out << AList->topLevelItem(i)->text(AColumn);
    return out;
}

} // namespace

TEST_P(GridSortTest, ASortedGridOpensWithItsOrder)
{
    q.ChangeOrderFieldNames(QStringLiteral("P_NAME;P_AMOUNT DESC"));
    TfrmGridSortKW dlg;
    dlg.Init(grid);
    // A field in the order is listed on the sort side only, which is why the other list is two
    // entries short. A field named without a direction counts as ascending.
    EXPECT_EQ(Texts(dlg.lvSortFields, 0), QStringList({Label("P_NAME"), Label("P_AMOUNT")}));
    EXPECT_EQ(Texts(dlg.lvSortFields, 1), QStringList({"Ascending", "Descending"}));
    EXPECT_EQ(dlg.lvFields->topLevelItemCount(), grid->Columns().Count() - 2);
    EXPECT_EQ(dlg.memSQL->toPlainText(), "ORDER BY\nP_NAME ASC;P_AMOUNT DESC");
}

TEST_P(GridSortTest, EveryFieldMovedBackGivesAnEmptyOrder)
{
    q.ChangeOrderFieldNames(QStringLiteral("P_NAME;P_AMOUNT DESC"));
    TfrmGridSortKW dlg;
    dlg.Init(grid);
    // Each move takes an entry off the sort list, so the next one is again at position 0 and the
    // loop ends when the list is empty.
    while (dlg.lvSortFields->topLevelItemCount() > 0)
        dlg.MoveItem(dlg.lvSortFields->topLevelItem(0));
    EXPECT_TRUE(dlg.memSQL->toPlainText().isEmpty());
    dlg.accept();
    EXPECT_TRUE(dlg.NewOrderBy().isEmpty());
}

TEST_P(GridSortTest, CancelGivesAnEmptyOrder)
{
    TfrmGridSortKW dlg;
    dlg.Init(grid);
    dlg.MoveItem(dlg.lvFields->topLevelItem(0));
    // Proves that there was an order to discard. After the cancel NewOrderBy is empty, the same
    // value an accepted empty list gives.
    EXPECT_FALSE(dlg.OrderText().isEmpty());
    dlg.reject();
    EXPECT_TRUE(dlg.NewOrderBy().isEmpty());
}

TEST_P(GridSortTest, ReorderingAndDirections)
{
    q.ChangeOrderFieldNames(QStringLiteral("P_ID;P_NAME;P_AMOUNT"));
    TfrmGridSortKW dlg;
    dlg.Init(grid);
    auto* lv = dlg.lvSortFields;
    // P_ID, dropped on P_NAME below it, lands behind it: P_NAME, P_ID, P_AMOUNT.
    dlg.MoveSortItem(lv->topLevelItem(0), lv->topLevelItem(1)); // onto the one below: after it
    EXPECT_EQ(dlg.OrderText(), "P_NAME ASC;P_ID ASC;P_AMOUNT ASC");
    // P_AMOUNT, dropped on P_ID above it, lands before it: P_NAME, P_AMOUNT, P_ID.
    dlg.MoveSortItem(lv->topLevelItem(2), lv->topLevelItem(1)); // onto the one above: before it
    EXPECT_EQ(dlg.OrderText(), "P_NAME ASC;P_AMOUNT ASC;P_ID ASC");
    // The check box works on the current entry, so the entry is chosen before the click and only
    // its direction changes.
    lv->setCurrentItem(lv->topLevelItem(1));
    dlg.cbDescending->click();
    EXPECT_EQ(dlg.OrderText(), "P_NAME ASC;P_AMOUNT DESC;P_ID ASC");
    // Changing the current entry must load that entry's direction into the check box without
    // writing the old state to it.
    lv->setCurrentItem(lv->topLevelItem(0));
    EXPECT_FALSE(dlg.cbDescending->isChecked());
    lv->setCurrentItem(lv->topLevelItem(1));
    EXPECT_TRUE(dlg.cbDescending->isChecked());
}

TEST_P(GridSortTest, ShowSQLTwiceReturnsToTheStart)
{
    TfrmGridSortKW dlg;
    dlg.Init(grid);
    dlg.show();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.SQLShown());
    dlg.btnShowSQL->click();
    EXPECT_TRUE(dlg.SQLShown());
    dlg.btnShowSQL->click();
    EXPECT_FALSE(dlg.SQLShown());
}

TEST_P(GridSortTest, CustomSortAppliesTheDialogsOrder)
{
    // CustomSort returns only when the dialog is closed, so the steps inside it are given
    // beforehand as a function that receives the open dialog.
    ScriptedModal modal([this](QDialog& d) {
        auto& dlg = static_cast<TfrmGridSortKW&>(d);
        // The dialog opens with the query's present order, P_ID. It is moved back so that P_AMOUNT
        // will be the only criterion.
        if (auto* it = dlg.lvSortFields->topLevelItem(0))
            dlg.MoveItem(it);
        // Entries are found by caption, as the list shows captions and not field names. MoveItem
        // shortens this list while the loop runs, but only one entry has the caption.
        for (int i = 0; i < dlg.lvFields->topLevelItemCount(); ++i)
            if (dlg.lvFields->topLevelItem(i)->text(0) == Label("P_AMOUNT"))
                dlg.MoveItem(dlg.lvFields->topLevelItem(i));
        // The entry just moved is the current one, so this turns P_AMOUNT to descending.
        dlg.SetDescending(true);
        if (const QString dir = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
            dlg.btnShowSQL->click();
            dlg.show();
            QApplication::processEvents();
            dlg.grab().save(QDir(dir).filePath(QStringLiteral("grid-sort-dialog.png")));
        }
        dlg.accept();
        return int(QDialog::Accepted);
    });
    grid->CustomSort();
    EXPECT_EQ(q.OrderFieldNames(), "P_AMOUNT DESC");
    // The query was really run again: the amounts rise with P_ID, so descending gives 4,3,2,1.
    EXPECT_EQ(Values(q, "P_ID"), "4,3,2,1");
}

// A sort closes and reopens the query with the controls disabled, which frees its fields and makes new
// ones: a field control on the grid's data source takes the new field and shows the current row's value.
// While the sort dialog stands, the grid behind it keeps its rows.
TEST_P(GridSortTest, FieldControlsOnTheGridsSourceFollowEachWayOfSorting)
{
    auto* fld = new TDBFieldKW(&window);
    fld->SetDataSource(&ds);
    fld->SetDataField(QStringLiteral("P_NAME"));
    auto* edit = static_cast<QLineEdit*>(fld->Editor());
    ASSERT_EQ(edit->text(), "Anna");
    QString behindDialog;
    ScriptedModal modal([&](QDialog& d) {
        auto& dlg = static_cast<TfrmGridSortKW&>(d);
        // Read while the dialog is open and checked at the end; an emptied grid would give an
        // empty text here.
        behindDialog = grid->Model().data(grid->Model().index(0, LogicalOf("P_NAME"))).toString();
        for (int i = 0; i < dlg.lvFields->topLevelItemCount(); ++i)
            if (dlg.lvFields->topLevelItem(i)->text(0) == Label("P_AMOUNT"))
                dlg.MoveItem(dlg.lvFields->topLevelItem(i));
        dlg.accept();
        return int(QDialog::Accepted);
    });
    struct Way
    {
        const char* Name;
        std::function<void()> Sort;
        const char* Order;
    };
    // Each way starts from the order the one before it left. The dialog therefore opens with
    // P_NAME DESC and adds P_AMOUNT ASC behind it.
    const Way ways[] = {
        {"title click", [this] { ClickTitle("P_NAME"); }, "P_NAME ASC"},
        {"second title click", [this] { ClickTitle("P_NAME"); }, "P_NAME DESC"},
        {"custom sort", [this] { grid->CustomSort(); }, "P_NAME DESC;P_AMOUNT ASC"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        way.Sort();
        EXPECT_EQ(q.OrderFieldNames(), way.Order);
        // Compares addresses, not names: the control must hold the new field object, as the one it
        // had before the sort no longer exists. It is an ASSERT because reading on through an old
        // field would be meaningless.
        ASSERT_EQ(fld->Field(), &q.FieldByName(QStringLiteral("P_NAME")));
        EXPECT_EQ(edit->text(), q.FieldByName(QStringLiteral("P_NAME")).AsString());
        // After each sort the cursor is on the first row, so the control's text is the first name
        // of the new order.
        EXPECT_EQ(grid->Model().RowOfCursor(), 0);
    }
    EXPECT_EQ(edit->text(), "bert") << "the first row in descending order";
    EXPECT_EQ(behindDialog, "bert") << "the grid behind the dialog shows its rows";
}

// GridSortTest is another name for the same fixture, but the test framework registers its tests
// under that name, so they need their own instantiation to run.
INSTANTIATE_TEST_SUITE_P(Drivers, GridSortTest, ::testing::Values(Driver::SQLite));

// --- Layouts --------------------------------------------------------------------------------------------

namespace {

// The user-settings table in memory, with a switch that makes the next write fail.
class MemoryStore : public IGridSettingsStoreKW
{
public:
    QString CurrentUserID(TSchemabankKW*) override { return User; }
    // Returns false and leaves ARow as it was when the user has nothing stored under this id. The
    // key is user and id joined by a bar, e.g. U1|frmGridTestgrdParent.
    bool DBRead(TSchemabankKW*, const QString& AUser, const QString& AId, TGridSettingsRowKW& ARow) override
    {
        if (!Rows.contains(AUser + u'|' + AId))
            return false;
        ARow = Rows[AUser + u'|' + AId];
        return true;
    }
    void DBWrite(TSchemabankKW*, const TGridSettingsRowKW& ARow) override
    {
        // Throws before the map is touched, so a failed write leaves any earlier layout in place.
        if (FailWrite)
            throw ESchemabankError(QStringLiteral("disk full"));
        Rows[ARow.ProdUserID + u'|' + ARow.SettingID] = ARow;
    }
    void DBDelete(TSchemabankKW*, const QString& AUser, const QString& AId) override
    {
        Rows.remove(AUser + u'|' + AId);
    }

    // Tests clear this to act as a session without a known user.
    QString User = QStringLiteral("U1");
    bool FailWrite = false;
    QMap<QString, TGridSettingsRowKW> Rows;
};

class GridLayoutTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        auto s = std::make_unique<MemoryStore>();
        // Ownership goes to the global setter in the next line; this plain pointer is kept so
        // tests can look into the store, and it is valid until TearDown.
        store = s.get();
        // The setter returns the store used so far, which is held here until TearDown puts it
        // back.
        FPrevious = SetGridSettingsStoreKW(std::move(s));
        saver = new TCompSaverGridKW(&window);
        saver->SetDBGrid(grid);
    }
    void TearDown() override
    {
        // Putting the previous store back releases the one in memory. It happens before the base
        // fixture is torn down, and no test may use the store pointer after it.
        SetGridSettingsStoreKW(std::move(FPrevious));
        GridTest::TearDown();
    }

    // Builds the layout format by hand, independent of the code that writes it: version, number of
    // columns, then name length, name, width and index for each column. One column P_NAME takes 4
    // + 4 + 4 + 6 + 4 + 4 = 26 bytes.
    static QByteArray Stream(std::initializer_list<std::tuple<QByteArray, int, int>> ACols, int AVersion = 1)
    {
        QByteArray out;
        // Writes 32 bits with the lowest byte first: 1025 becomes 01 04 00 00.
        auto put = [&](qint32 v) {
            for (int i = 0; i < 4; ++i)
                out.append(char((quint32(v) >> (8 * i)) & 0xFF));
        };
        put(AVersion);
        put(qint32(ACols.size()));
        for (const auto& [name, width, index] : ACols) {
            put(qint32(name.size()));
            out.append(name);
            put(width);
            put(index);
        }
        return out;
    }

    // Takes the bytes by value because QBuffer needs an array it could modify. The saver expects
    // version 1, and the result tells whether the layout was applied.
    bool Load(QByteArray AData)
    {
        QBuffer buf(&AData);
        buf.open(QIODevice::ReadOnly);
        return TGridColumnSaverKW(grid, 1).LoadGridFromStream(buf);
    }

    MemoryStore* store = nullptr;
    TCompSaverGridKW* saver = nullptr;
    std::unique_ptr<IGridSettingsStoreKW> FPrevious;
};

} // namespace

TEST_P(GridLayoutTest, ALayoutRoundTripsThroughTheStore)
{
    // Changes a width and the order, so that both kinds of information have to survive the round
    // trip.
    grid->Columns().Items(ColumnOf("P_NAME")).Width = 150;
    grid->Columns().Move(ColumnOf("P_NAME"), 0);
    saver->SaveGridSettings();
    EXPECT_EQ(saver->Status(), TCompSaverStatusKW::cssSaved);
    ASSERT_EQ(store->Rows.size(), 1);
    // Copied, not referenced, because the reset below empties the store and the row is put back
    // afterwards.
    const TGridSettingsRowKW row = store->Rows.first();
    EXPECT_EQ(row.SettingID, "frmGridTestgrdParent");
    EXPECT_EQ(row.SettingType, sec_SettingType_GridColumns);
    EXPECT_EQ(row.SettingVersion, 1);

    // A reset has two effects: it deletes the stored row and gives the grid its default columns
    // again.
    saver->ResetGridSettings();
    EXPECT_EQ(saver->Status(), TCompSaverStatusKW::cssDefault);
    EXPECT_NE(ColumnOf("P_NAME"), 0) << "the default order is back";
    EXPECT_TRUE(store->Rows.isEmpty());

    store->Rows[row.ProdUserID + u'|' + row.SettingID] = row;
    EXPECT_TRUE(saver->HasGridSettings());
    saver->LoadGridSettings();
    EXPECT_EQ(saver->Status(), TCompSaverStatusKW::cssLoaded);
    EXPECT_EQ(ColumnOf("P_NAME"), 0);
    EXPECT_EQ(grid->Columns().Items(0).Width, 150);
    // The header must follow the loaded columns in size and in position, not just the collection.
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(LogicalOf("P_NAME")), 150);
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(LogicalOf("P_NAME")), 0);
}

TEST_P(GridLayoutTest, AFailedSaveRaisesAndLeavesTheStatus)
{
    store->FailWrite = true;
    // The error has to reach the caller, and the status must not claim a save that did not happen.
    EXPECT_THROW(saver->SaveGridSettings(), ESchemabankError);
    EXPECT_EQ(saver->Status(), TCompSaverStatusKW::cssDefault);
}

TEST_P(GridLayoutTest, TheGridLoadsTheStoredLayoutWhenTheDatasetOpens)
{
    grid->Columns().Items(ColumnOf("P_AMOUNT")).Width = 222;
    saver->SaveGridSettings();
    q.Close();
    // Drops the changed width while the dataset is closed. The 222 found after the open can then
    // only come from the store, loaded without any call by the test.
    grid->Columns().SetState(TDBGridColumnsState::csDefault);
    q.Open();
    QApplication::processEvents();
    EXPECT_EQ(saver->Status(), TCompSaverStatusKW::cssLoaded);
    EXPECT_EQ(grid->Columns().Items(ColumnOf("P_AMOUNT")).Width, 222);
}

TEST_P(GridLayoutTest, AColumnTheDatasetNoLongerHasIsSkipped)
{
    // GONE and P_NAME both ask for index 0. The unknown name takes up no position, so P_NAME
    // becomes the first column and P_ID the second.
    EXPECT_TRUE(Load(Stream({{"GONE", 300, 0}, {"P_NAME", 111, 0}, {"P_ID", 77, 1}})));
    EXPECT_EQ(grid->Columns().Items(0).FieldName(), "P_NAME");
    EXPECT_EQ(grid->Columns().Items(0).Width, 111);
    EXPECT_EQ(grid->Columns().Items(1).FieldName(), "P_ID");
    EXPECT_EQ(grid->Columns().Items(1).Width, 77);
}

TEST_P(GridLayoutTest, AGridWithoutColumnsWritesVersionAndZero)
{
    // The columns are in their default state, so closing the dataset leaves none. The stream is
    // then 8 bytes: version 1 and a count of 0.
    q.Close();
    QApplication::processEvents();
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    TGridColumnSaverKW(grid, 1).SaveGridToStream(buf);
    EXPECT_EQ(data, Stream({}));
}

TEST_P(GridLayoutTest, BadStreamsLeaveTheGridUntouched)
{
    const QString before = grid->Columns().Items(0).FieldName();
    const int width = grid->Columns().Items(0).Width;
    QByteArray lying = Stream({{"P_NAME", 10, 0}});
    // Byte 8 is the lowest byte of the first name length, after version and count. It becomes 127,
    // while only 6 + 4 + 4 = 14 bytes follow.
    lying[8] = char(0x7F); // name length far beyond the bytes left
    QByteArray cut = Stream({{"P_NAME", 10, 0}, {"P_ID", 10, 1}});
    // Leaves one byte of the second column's index. The first column is complete, so the stream
    // must be read to its end before anything is applied, or P_NAME would already have its new
    // width.
    cut.chop(3);
    QByteArray many = Stream({});
    // Bytes 4 to 7 are the column count; 01 04 00 00 is 0x0401 = 1025, one above the limit.
    many[4] = char(0x01);
    many[5] = char(0x04); // 1025 columns
    const struct
    {
        const char* What;
        QByteArray Data;
    } cases[] = {{"another version", Stream({{"P_NAME", 10, 0}}, 2)},
                 {"a length beyond the bytes left", lying},
                 {"a stream cut short", cut},
                 {"more than 1024 columns", many},
                 {"no bytes", QByteArray()}};
    for (const auto& c : cases) {
        EXPECT_FALSE(Load(c.Data)) << c.What;
        EXPECT_EQ(grid->Columns().Items(0).FieldName(), before) << c.What;
        EXPECT_EQ(grid->Columns().Items(0).Width, width) << c.What;
        // Even the state must stay at its default, since a change to customised would stop the
        // columns from being rebuilt with the dataset.
        EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csDefault) << c.What;
    }
}

TEST_P(GridLayoutTest, GridsHaveTheirOwnSettingIds)
{
    auto* other = new TDBGridKW(&window);
    other->setObjectName(QStringLiteral("grdOther"));
    TCompSaverGridKW saver2(&window);
    saver2.SetDBGrid(other);
    EXPECT_NE(saver->SettingID(), saver2.SettingID());
    QWidget form2;
    // The id is formed from the form the grid is on at the moment it is asked for, so moving the
    // grid to another form changes it.
    form2.setObjectName(QStringLiteral("frmOther"));
    grid->setParent(&form2);
    EXPECT_EQ(saver->SettingID(), "frmOthergrdParent");
    // The form is a local object and would delete the grid as its child, so the grid goes back to
    // the fixture's window first.
    grid->setParent(&window);
}

TEST_P(GridLayoutTest, WithoutAUserNothingIsStoredButDeleteRestoresTheDefault)
{
    store->User.clear();
    grid->Columns().Move(ColumnOf("P_NAME"), 0);
    // Without a user there is no key to store under. The call then does nothing, without an error,
    // and the status stays at its default.
    saver->SaveGridSettings();
    EXPECT_TRUE(store->Rows.isEmpty());
    EXPECT_EQ(saver->Status(), TCompSaverStatusKW::cssDefault);
    // There is no row to delete, yet the grid must still get its default order back.
    saver->ResetGridSettings();
    EXPECT_NE(ColumnOf("P_NAME"), 0);
}

TEST_P(GridLayoutTest, TheMenuGoesIntoTheGridsPopup)
{
    saver->SetAddGridPopup(true);
    saver->AddMenuItemsToDBGridPopup();
    ASSERT_NE(grid->UserPopup(), nullptr);
    QStringList texts;
    for (QAction* a : grid->UserPopup()->actions())
        texts << a->text();
    EXPECT_EQ(texts, QStringList({"Load Grid Layout", "Save Grid Layout", "Delete Grid Layout"}));
    // The enabled states are worked out in this call and are not kept up to date by themselves,
    // which is why it is repeated after the save.
    saver->EnableMenuItems();
    EXPECT_FALSE(grid->UserPopup()->actions()[0]->isEnabled()) << "nothing stored to load";
    // Uses the menu entry itself, which shows that it is connected to the saver.
    grid->UserPopup()->actions()[1]->trigger();
    EXPECT_EQ(store->Rows.size(), 1);
    saver->EnableMenuItems();
    EXPECT_TRUE(grid->UserPopup()->actions()[0]->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Drivers, GridLayoutTest, ::testing::Values(Driver::SQLite));

TEST(LocalGridSettingsStore, KeepsALayoutPerUserAndGridInTheSettingsFile)
{
    TLocalGridSettingsStoreKW store(QStringLiteral("Software\\Velmora\\TalvexTest"));
    // The store takes the user from this variable, so it is set here to make the result
    // independent of the account running the test.
    qputenv("USER", "modeller");
    EXPECT_EQ(store.CurrentUserID(nullptr), QStringLiteral("modeller"));
    TGridSettingsRowKW row;
    row.ProdUserID = QStringLiteral("modeller");
    row.SettingID = QStringLiteral("frmOverviewgrdTables");
    row.SettingType = 1;
    row.SettingVersion = 3;
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once. The 14 bytes are the 13 written here and the literal's own terminating zero, so
    // zeros, separators and a non-text byte all have to survive the settings file.
    row.Setting = QByteArray("\x00\x01;|=\xff layout", 14);
    store.DBWrite(nullptr, row);
    TGridSettingsRowKW back;
    ASSERT_TRUE(store.DBRead(nullptr, row.ProdUserID, row.SettingID, back));
    EXPECT_EQ(back.Setting, row.Setting);
    EXPECT_EQ(back.SettingType, 1);
    EXPECT_EQ(back.SettingVersion, 3);
    // The same grid id under another user must find nothing, since the user is part of the key.
    EXPECT_FALSE(store.DBRead(nullptr, QStringLiteral("someone else"), row.SettingID, back));
    // The delete is checked and also clears the entry from the settings file, which would
    // otherwise outlast the test.
    store.DBDelete(nullptr, row.ProdUserID, row.SettingID);
    EXPECT_FALSE(store.DBRead(nullptr, row.ProdUserID, row.SettingID, back));
}

// "Delete record?" keeps the record on Enter: its default is Cancel, so a key pressed out of habit loses
// nothing.
TEST(NavigatorDeleteTest, EnterKeepsTheRecordAndOkDeletesIt)
{
    db::MemDataSet mem;
    mem.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    mem.Open();
    mem.AppendRecord({QStringLiteral("alpha")});
    mem.AppendRecord({QStringLiteral("beta")});
    TDataSourceKW source;
    source.SetDataSet(&mem);
    TDBNavigatorKW navigator;
    navigator.SetDataSource(&source);
    // Two answers, one for each delete: Enter takes the default button, mrOk confirms.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, mrOk};
    navigator.BtnClick(TNavigateBtnKW::nbDelete);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Delete record?"));
    // Both records are still there, so the question was asked before anything was deleted.
    EXPECT_EQ(mem.RecordCount(), 2);
    navigator.BtnClick(TNavigateBtnKW::nbDelete);
    EXPECT_EQ(mem.RecordCount(), 1);
}
