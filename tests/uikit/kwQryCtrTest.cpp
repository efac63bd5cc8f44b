// Query by example from the user's side: criteria typed into search fields become bound parameters of the
// query (never pasted SQL), operators follow wildcards and the operator keys, the controller switches and
// runs the search, and the data source's popup menus offer what the state allows.
#include "kwQryCtr.h"
#include "UikitFixture.h"
#include "kwDBCtrNav.h"
#include "kwDBGrids.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <memory>

using namespace talvex::test;

namespace {

using Op = TSQLCompOperator;

// Fixture that joins a result query and a criteria dataset. What is typed into a field on search
// lands in the criteria dataset, and list ties that dataset to the query that F4 runs. Each case
// sets up its own data, so a criterion left in one case cannot reach the next.
class QBETest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        AttachQBE();
        // The cases compare result rows as one joined string, so the row order has to be fixed
        // before the query opens.
        q.SetOrderFieldNames(QStringLiteral("P_ID"));
        q.Open();
        // list knows both datasets and can therefore switch and run a search, while search below
        // shows only the criteria, which is all an input field needs.
        list.SetQueryDataSet(&q);
        list.SetQBEDataSet(&qbe);
        search.SetDataSet(&qbe);
        name = new TQBEDBFieldKW(&window);
        name->SetDataSource(&search);
        name->SetDataField(QStringLiteral("P_NAME"));
        name->resize(200, name->sizeHint().height());
    }

    // The unchecked cast holds because the editor of P_NAME is itself a line edit. Other columns
    // may wrap theirs in a composite widget; TwoEditors looks inside for those.
    QLineEdit* NameEdit() const { return static_cast<QLineEdit*>(name->Editor()); }
    // Types AText into the name field and starts the search with the application's search key.
    void Search(const QString& AText)
    {
        // Selecting the old text first makes the new text replace it. Without that, a second
        // search in the same case would append to the first criterion. F4 is sent to the editor
        // itself, so the search starts while the text is still being edited and no focus change
        // has stored it yet.
        Focus(NameEdit());
        NameEdit()->selectAll();
        QTest::keyClicks(NameEdit(), AText);
        QTest::keyClick(NameEdit(), Qt::Key_F4);
    }

    TDataSourceQBEKW list;
    TDataSourceKW search;
    TQBEDBFieldKW* name = nullptr;

    // A criterion field on AColumn and the field P_CODE next in the tab order, both shown; Edit is the line
    // edit typed into. Both go at the end of the case.
    struct TwoEditors
    {
        // The fields are children of the window but go at the end of the scope that holds the
        // pair, so each pass of a loop starts with fresh editors. Deleting a child also takes it
        // off its parent, so the window does not delete it again.
        std::unique_ptr<TQBEDBFieldKW> Refused, Next;
        QLineEdit* Edit = nullptr;
        TwoEditors(QBETest& ATest, const char* AColumn)
            : Refused(std::make_unique<TQBEDBFieldKW>(&ATest.window)), Next(std::make_unique<TQBEDBFieldKW>(&ATest.window))
        {
            Refused->SetDataSource(&ATest.search);
            Refused->SetDataField(QString::fromLatin1(AColumn));
            Next->SetDataSource(&ATest.search);
            Next->SetDataField(QStringLiteral("P_CODE"));
            // With this order, Tab in the refused editor leads straight to the P_CODE editor,
            // which is the move the cases try to make.
            QWidget::setTabOrder(Refused->Editor(), Next->Editor());
            Refused->show();
            Next->move(0, 40);
            Next->show();
            // findChild looks only at descendants, so it finds the line edit inside a composite
            // editor but misses an editor that is a line edit itself; the cast below covers that.
            // If neither applies, Edit stays null, which the cases assert against before typing.
            Edit = Refused->Editor()->findChild<QLineEdit*>();
            if (auto* own = qobject_cast<QLineEdit*>(Refused->Editor()))
                Edit = own;
        }
    };
};

} // namespace

TEST_P(QBETest, TypedCriteriaReachTheQueryAsBoundParameters)
{
    // "Car" is typed without a wildcard and still finds "Carl", so a plain text matches by its
    // beginning.
    Search(QStringLiteral("Car"));
    EXPECT_EQ(q.SQL().join(u' ').count(QStringLiteral(":QBE_P_NAME_0_1")), 1) << q.SQL().join(u'\n').toStdString();
    EXPECT_EQ(Values(q, "P_NAME"), "Carl");

    // The column holds 10 characters: a longer text is told, never cut to a part of it that is searched.
    {
        // The text has 12 characters against the column's 10. The scripted Enter closes the box,
        // and the result of the "Car" search must remain as it was.
        ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
        Search(QStringLiteral("x' OR '1'='1"));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(boxes.Shown()[0].Text.contains(QStringLiteral("longer than"))) << boxes.Shown()[0].Text.toStdString();
        EXPECT_EQ(Values(q, "P_NAME"), "Carl") << "the search before stands";
    }
    // Without the spaces the same attempt is exactly 10 characters long, so it passes the length
    // check and really reaches the query.
    const QString hostile = QStringLiteral("x'OR'1'='1");
    Search(hostile);
    const QString sql = q.SQL().join(u'\n');
    // The quoted 1 would show up in the statement if the text were pasted in, even with its quotes
    // doubled, so its absence proves that the text travelled only as a parameter value.
    EXPECT_FALSE(sql.contains(QStringLiteral("'1'"))) << sql.toStdString();
    ASSERT_NE(q.FindParam(QStringLiteral("QBE_P_NAME_0_1")), nullptr);
    // Only the beginning is compared, because the bound value may carry a trailing wildcard for
    // the match by beginning.
    EXPECT_TRUE(q.FindParam(QStringLiteral("QBE_P_NAME_0_1"))->Value.toString().startsWith(hostile))
        << q.FindParam(QStringLiteral("QBE_P_NAME_0_1"))->Value.toString().toStdString();
    EXPECT_EQ(Values(q, "P_NAME"), "") << "no name equals the text: nothing is pasted into the statement";
}

// A criterion the field refuses is told once and the focus stays with it; the editor the focus was going to
// never takes it back in turn (two editors handing the focus to each other ended the program).
TEST_P(QBETest, ARefusedCriterionIsToldOnceAndTheUserKeepsControl)
{
    EditorStyles styles;
    struct Case
    {
        const char* Column;
        QString Text;
        const char* Told;
    };
    // Four kinds of refusal: a text that is no date, a well-formed date whose day does not exist,
    // a text far beyond the column's length, and a number broken off after its exponent sign.
    const Case cases[] = {
        {"P_DATE", QStringLiteral("hello"), "is not valid"},
        {"P_DATE", QStringLiteral("31.02.2024"), "Invalid Date"},
        {"P_NAME", QString(130, u'x'), "longer than"},
        {"P_AMOUNT", QStringLiteral("1e"), "is not a valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Column);
        // Drops the pending criteria of the pass before, so each case is judged on its own text.
        qbe.Cancel();
        const TwoEditors two(*this, c.Column);
        TQBEDBFieldKW* next = two.Next.get();
        QLineEdit* edit = two.Edit;
        ASSERT_NE(edit, nullptr);
        Focus(edit);
        edit->selectAll();
        QTest::keyClicks(edit, c.Text);
        {
            ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
            // Moving the focus makes the refused editor lose it, which triggers the check.
            // processEvents then delivers whatever was queued, so a second box or a focus bouncing
            // between the editors would show up in the counts below.
            next->Editor()->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_TRUE(boxes.Shown()[0].Text.contains(QString::fromLatin1(c.Told))) << boxes.Shown()[0].Text.toStdString();
            EXPECT_TRUE(edit->hasFocus()) << "the refused criterion keeps the focus";
            EXPECT_EQ(edit->text().toLower(), c.Text.toLower()) << "kept whole to be corrected";
        }
        {
            // The editor left behind is told of its own value only: the next one's loss of focus judges nothing.
            ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
            // A second try, this time as if by mouse, must be refused like the first. The new
            // script counts from zero, so one box means one message for this attempt.
            next->Editor()->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(boxes.Shown().size(), 1u);
            EXPECT_TRUE(edit->hasFocus());
        }
        // Escape takes the criterion back, after which the same move that was refused twice goes
        // through.
        QTest::keyClick(edit, Qt::Key_Escape);
        next->Editor()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(next->Editor()->hasFocus()) << "taken back, the criterion lets the user move on";
    }
}

// Tab judges a criterion before the focus moves, as a cell of the filter row does: it is told even where no
// loss of focus follows the key (keys reach an editor of a window that is not the active one, which moves
// no focus), and the focus stays with it until it is taken back.
TEST_P(QBETest, TabTellsARefusedCriterionWhereNoFocusMoves)
{
    EditorStyles styles;
    // Eleven characters are just one more than P_NAME holds, so this case sits right at the limit.
    const std::pair<const char*, QString> cases[] = {
        {"P_NAME", QString(11, u'x')}, {"P_DATE", QStringLiteral("hello")}, {"P_AMOUNT", QStringLiteral("1e")}};
    for (const auto& [column, text] : cases) {
        SCOPED_TRACE(column);
        qbe.Cancel();
        const TwoEditors two(*this, column);
        TQBEDBFieldKW* next = two.Next.get();
        QLineEdit* edit = two.Edit;
        ASSERT_NE(edit, nullptr);
        Focus(edit);
        // Activating another window takes the focus events away from the fixture's window. Keys
        // sent by QTest still reach the editor, so only the handling of Tab itself can tell the
        // refusal. Activation is asynchronous, hence the wait before typing.
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        edit->selectAll();
        QTest::keyClicks(edit, text);
        {
            ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
            QTest::keyClick(edit, Qt::Key_Tab);
            QApplication::processEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            // hasFocus would be false here because the window is not active; focusWidget still
            // names the widget that holds the focus within that window.
            EXPECT_EQ(window.focusWidget(), edit) << "the refused criterion keeps the focus";
            EXPECT_EQ(edit->text().toLower(), text.toLower()) << "kept whole to be corrected";
        }
        // No answer is scripted, so a box during Escape or the second Tab fails the test instead
        // of waiting for input.
        ScriptedMessageBoxes none;
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(window.focusWidget(), next->Editor()) << "taken back, the criterion lets the user move on";
        // The refused text was held by the editor only and never became a value of the criteria
        // dataset.
        EXPECT_TRUE(qbe.FieldByName(QString::fromLatin1(column)).IsNull());
    }
}

// A criterion that was refused and left standing is not judged again when its window closes: the box would
// stand over whatever the user does next, with no editor left to correct it in.
TEST_P(QBETest, ClosingAWindowDiscardsItsUnrunCriteriaWithoutJudgingThem)
{
    EditorStyles styles;
    for (const bool inGrid : {false, true}) {
        SCOPED_TRACE(inGrid ? "filter row" : "field editor");
        qbe.Cancel();
        QMdiArea area(&window);
        area.resize(600, 400);
        auto* page = new QWidget;
        // Closing deletes the page together with the field and the grid on it, so the editor is
        // destroyed while it still holds the refused text.
        page->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = area.addSubWindow(page);
        auto* date = new TQBEDBFieldKW(page);
        date->SetDataSource(&search);
        date->SetDataField(QStringLiteral("P_DATE"));
        auto* grid = new TDBGridKW(page);
        grid->move(0, 40);
        grid->resize(500, 200);
        grid->SetDataSource(&search);
        area.show();
        sub->show();
        QApplication::processEvents();
        QLineEdit* edit = nullptr;
        // Both kinds of editor are checked: the cell the grid opens for P_DATE, and the
        // stand-alone field on the same column. Asserting editor mode first makes sure there is a
        // grid editor to search in.
        if (inGrid) {
            grid->ShowGridEditorForField(&qbe.FieldByName(QStringLiteral("P_DATE")));
            ASSERT_TRUE(grid->InEditorMode());
            edit = grid->GridEditor()->findChild<QLineEdit*>();
        } else {
            edit = date->Editor()->findChild<QLineEdit*>();
            if (auto* own = qobject_cast<QLineEdit*>(date->Editor()))
                edit = own;
        }
        ASSERT_NE(edit, nullptr);
        Focus(edit);
        QTest::keyClicks(edit, QStringLiteral("hello"));
        {
            ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
            // The refusal happens here, inside its own script, so that any box counted later can
            // only come from closing the window.
            QTest::keyClick(edit, Qt::Key_Tab);
            QApplication::processEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "refused where it was typed";
        }
        ScriptedMessageBoxes none;
        area.closeAllSubWindows();
        QApplication::processEvents();
        EXPECT_TRUE(area.subWindowList().isEmpty()) << "the window closed";
        // The text after << is evaluated only when the check fails, so front is not called on an
        // empty list.
        EXPECT_TRUE(none.Shown().empty()) << none.Shown().front().Text.toStdString();
        EXPECT_TRUE(qbe.FieldByName(QStringLiteral("P_DATE")).IsNull()) << "nothing of it reached the criteria";
    }
}

TEST_P(QBETest, AWildcardTurnsTheOperatorIntoLike)
{
    Focus(NameEdit());
    // Starting from an explicit operator makes the later change attributable to the typing: the
    // letter C leaves it at equal, and the percent sign alone turns it into like.
    name->SetCompOperator(Op::SQLCompOp_Eq);
    EXPECT_EQ(name->CompOperator(), Op::SQLCompOp_Eq);
    EXPECT_TRUE(name->CompareButton()->isVisible()) << "the focused search field shows its operator";
    QTest::keyClicks(NameEdit(), QStringLiteral("C"));
    EXPECT_EQ(name->CompOperator(), Op::SQLCompOp_Eq);
    QTest::keyClicks(NameEdit(), QStringLiteral("%"));
    EXPECT_EQ(name->CompOperator(), Op::SQLCompOp_Like);
    QTest::keyClick(NameEdit(), Qt::Key_F4);
    EXPECT_EQ(Values(q, "P_NAME"), "Carl");
}

TEST_P(QBETest, CtrlAndTheKeyBesideShiftCycleTheAllowedOperators)
{
    Focus(NameEdit());
    name->SetCompOperator(Op::SQLCompOp_Eq);
    const TSQLCompOperatorSet allowed = name->AllowedCompOperators();
    // The step expected next depends on not-equal being among the allowed operators, so this is
    // asserted before the key is pressed.
    ASSERT_TRUE(allowed.Contains(Op::SQLCompOp_n_Eq));
    // On keyboards with the < key beside Shift, > is the same key with Shift held. Ctrl with it
    // steps from equal to not-equal, and adding Shift steps back.
    QTest::keyClick(NameEdit(), Qt::Key_Less, Qt::ControlModifier);
    EXPECT_EQ(name->CompOperator(), Op::SQLCompOp_n_Eq);
    QTest::keyClick(NameEdit(), Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(name->CompOperator(), Op::SQLCompOp_Eq);
}

TEST_P(QBETest, TheComparePanelSetsTheChosenOperator)
{
    Focus(NameEdit());
    name->CompareButtonClick();
    TComparePanelKW* panel = name->ComparePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->ValidCompOperators(), name->AllowedCompOperators());
    // Choosing an operator also closes the panel, so the field is ready for typing straight away.
    panel->BtnClick(Op::SQLCompOp_GtEq);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(name->CompOperator(), Op::SQLCompOp_GtEq);
    QTest::keyClicks(NameEdit(), QStringLiteral("C"));
    QTest::keyClick(NameEdit(), Qt::Key_F4);
    // "bert" belongs to the result because the comparison goes by character code: a small b (98)
    // ranks above a capital C (67).
    EXPECT_EQ(Values(q, "P_NAME"), "bert,Carl,Dora");
}

// The criteria row of a grid: its cells' operator panel, keys and texts.
TEST_P(QBETest, ACriterionCellOpensItsComparePanelAtTheFirstClick)
{
    auto* grid = new TDBGridKW(&window);
    grid->resize(500, 200);
    grid->SetDataSource(&search);
    Focus(grid);
    grid->ShowGridEditorForField(&qbe.FieldByName(QStringLiteral("P_NAME")));
    QApplication::processEvents();
    // The grid edits a criterion with the same field class that stands alone on a form, so
    // operator button and panel can be tested in the same way.
    auto* cell = dynamic_cast<TQBEDBFieldKW*>(grid->GridEditor());
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->CompareButton()->isVisible()) << "the open cell shows its operator";
    QTest::mouseClick(cell->CompareButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(cell->ComparePanel(), nullptr);
    EXPECT_TRUE(cell->ComparePanel()->isVisible());
    cell->ComparePanel()->BtnClick(Op::SQLCompOp_GtEq);
    EXPECT_EQ(cell->CompOperator(), Op::SQLCompOp_GtEq);
    EXPECT_TRUE(grid->InEditorMode()) << "the cell stays open for its criterion";
}

TEST_P(QBETest, DeleteClearsACriterionCellAndF2OpensIt)
{
    auto* grid = new TDBGridKW(&window);
    grid->resize(500, 200);
    grid->SetDataSource(&search);
    qbe.Edit();
    qbe.FieldByName(QStringLiteral("P_NAME")).SetAsString(QStringLiteral("Car"));
    // The column is looked up by its field name, so the case does not depend on where the grid
    // places P_NAME.
    for (int l = 0; l < grid->Model().columnCount(); ++l)
        if (grid->Model().FieldOfColumn(l)->FieldName() == u"P_NAME")
            grid->SetCol(l);
    Focus(grid);
    // The key goes to the grid while no cell editor is open: Delete must empty the criterion
    // without opening one.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(qbe.FieldByName(QStringLiteral("P_NAME")).IsNull()) << "Delete took the criterion away";
    EXPECT_FALSE(grid->InEditorMode());
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(grid->InEditorMode()) << "F2 opened the cell";
    ASSERT_NE(grid->GridEditor(), nullptr);
    EXPECT_EQ(dynamic_cast<TCustomDBFieldKW*>(grid->GridEditor())->Field(), &qbe.FieldByName(QStringLiteral("P_NAME")));
}

// A pattern reads the same in its field and in its cell, with the application's wildcards or without.
TEST_P(QBETest, APatternReadsTheSameInItsFieldAndInItsCell)
{
    for (const bool wildcards : {true, false}) {
        SCOPED_TRACE(wildcards ? "with * and ?" : "with % and _");
        // Both passes keep ogQBERightPercent, so the wildcard setting is the only difference
        // between them.
        OptionsGuard options{wildcards ? TOptApplicationKWSet{TOptApplicationKW::ogQBEWildCards,
                                                              TOptApplicationKW::ogQBERightPercent}
                                       : TOptApplicationKWSet{TOptApplicationKW::ogQBERightPercent}};
        // This line edit is bound to no data. It only takes the focus, so that the name field
        // stores its pattern and shows it in its resting form.
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        other->show();
        qbe.Edit();
        qbe.FieldByName(QStringLiteral("P_NAME")).Clear();
        Focus(NameEdit());
        // Both passes type the percent sign. With application wildcards on, it is accepted too and
        // reads as * once the field is left: "Ca%" becomes "Ca*".
        QTest::keyClicks(NameEdit(), QStringLiteral("Ca%"));
        EXPECT_EQ(name->CompOperator(), Op::SQLCompOp_Like);
        Focus(other);
        const QString shown = wildcards ? QStringLiteral("Ca*") : QStringLiteral("Ca%");
        EXPECT_EQ(NameEdit()->text(), shown) << "the field";
        // The cell puts the operator before the pattern, here ~ and two spaces for like, whereas
        // the field shows the pattern alone.
        EXPECT_EQ(qbe.FieldByName(QStringLiteral("P_NAME")).DisplayText(), QStringLiteral("~  ") + shown)
            << "the cell";
        Focus(NameEdit());
        QTest::keyClick(NameEdit(), Qt::Key_F4);
        EXPECT_EQ(Values(q, "P_NAME"), "Carl") << "read back, the pattern searches the same";
        delete other;
    }
}

TEST_P(QBETest, ThePanelHintsTakeTheOverridesLineByLine)
{
    Focus(NameEdit());
    name->CompareButtonClick();
    TComparePanelKW* panel = name->ComparePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Button(Op::SQLCompOp_Eq)->toolTip(), "equal");
    // A hint's line is the number of its operator. Lines left empty keep the built-in hint, as
    // Like shows below, and a line beyond the operators must do no harm.
    QStringList lines(12);
    lines[int(Op::SQLCompOp_Eq)] = QStringLiteral("is");
    lines[int(Op::SQLCompOp_Null)] = QStringLiteral("empty");
    lines[11] = QStringLiteral("no operator has this line");
    panel->SetHints(lines);
    const std::pair<Op, const char*> cases[] = {{Op::SQLCompOp_Eq, "is"},
                                                {Op::SQLCompOp_Null, "empty"},
                                                {Op::SQLCompOp_Like, "like"},
                                                {Op::SQLCompOp_n_Null, "not NULL"},
                                                {Op::SQLCompOp_Undefined, "??"}};
    for (auto [op, hint] : cases)
        EXPECT_EQ(panel->Button(op)->toolTip(), hint) << int(op);

    panel->hide();
    // Switching the hints off empties the tooltips at the next opening of the same panel, but the
    // override stays stored, as Hint still returns it.
    name->SetShowCompOpHints(false);
    name->CompareButtonClick();
    EXPECT_EQ(panel->Button(Op::SQLCompOp_Eq)->toolTip(), "") << "hints switched off on the field";
    EXPECT_EQ(panel->Hint(Op::SQLCompOp_Eq), "is");
}

TEST_P(QBETest, AnUnfocusedSearchCheckBoxPaintsItsOperator)
{
    // The style has to be set before the field is created and bound, since P_FLAG is to come up as
    // a check box.
    DomainStyleGuard style("D_BIT", TDomainKW_Style::DomainKW_Style_Checkbox);
    auto* flag = new TQBEDBFieldKW(&window);
    flag->SetDataSource(&search);
    flag->SetDataField(QStringLiteral("P_FLAG"));
    flag->setGeometry(0, 40, 160, flag->sizeHint().height());
    ASSERT_EQ(flag->FieldStyle(), TFieldStyleKW::fsCheckBoxKW);
    window.show();
    EXPECT_GE(flag->Editor()->x(), 19) << "the check box leaves the operator's room free";
    // Grabs the leftmost 17 pixels. The editor starts at 19 or later, so the picture holds the
    // painted operator but no part of the check box.
    const auto opRoom = [flag] { return flag->grab(QRect(0, 0, 17, flag->height())).toImage(); };

    flag->SetCompOperator(Op::SQLCompOp_n_Eq);
    EXPECT_EQ(flag->PaintedCompSymbol(), "<>");
    const QImage notEqual = opRoom();
    flag->SetCompOperator(Op::SQLCompOp_Gt);
    EXPECT_EQ(flag->PaintedCompSymbol(), ">");
    EXPECT_NE(opRoom(), notEqual) << "the painted symbol follows the operator";

    Focus(flag->Editor());
    EXPECT_TRUE(flag->CompareButton()->isVisible());
    EXPECT_EQ(flag->PaintedCompSymbol(), "") << "the focused box shows its compare button instead";
    Focus(NameEdit());
    EXPECT_EQ(flag->PaintedCompSymbol(), ">");
    EXPECT_EQ(name->PaintedCompSymbol(), "") << "a text field has its compare button only";
}

TEST_P(QBETest, TheControllerSwitchesToSearchInputThenRunsTheQuery)
{
    using B = TQBEBitMapKW;
    // A controller without data source must take a click without effect and keep its first
    // picture.
    TQBEControllerKW idle(&window);
    EXPECT_EQ(idle.QBEBitMap(), B::qbe_bmpFilter) << "without data source";
    idle.QBEButtonClick();
    EXPECT_EQ(idle.QBEBitMap(), B::qbe_bmpFilter);

    TQBEControllerKW ctl(&window);
    ctl.SetDataSource(&list);
    EXPECT_EQ(ctl.QBEBitMap(), B::qbe_bmpFilter);
    // The first click switches to criteria input and the second, after a criterion is set, runs
    // the search and returns to the data. The picture follows: filter, start, filter set.
    QTest::mouseClick(ctl.QBEButton(), Qt::LeftButton);
    EXPECT_EQ(list.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispQBE);
    EXPECT_EQ(ctl.QBEBitMap(), B::qbe_bmpStart);
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Eq, "Dora");
    QTest::mouseClick(ctl.QBEButton(), Qt::LeftButton);
    EXPECT_EQ(list.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispData);
    EXPECT_EQ(ctl.QBEBitMap(), B::qbe_bmpFilterSet);
    EXPECT_EQ(Values(q, "P_NAME"), "Dora");
}

TEST_P(QBETest, TheClearButtonWidthStaysWithinTheController)
{
    TQBEControllerKW ctl(&window);
    ctl.SetOptionsKW({TOptQBEControllerKW::ogOverrideApplicationQBESettings, TOptQBEControllerKW::ogShowDeleteButton});
    EXPECT_TRUE(ctl.DeleteButtonShown());
    // The upper bound depends on the controller's width, so the size is set first. Of 60 pixels,
    // 20 stay for the rest: a request for 50 gives 40, and a request for 5 is raised to the
    // minimum of 20.
    ctl.resize(60, 25);
    ctl.SetDeleteButtonWidth(50);
    EXPECT_EQ(ctl.DeleteButtonWidth(), 40);
    ctl.SetDeleteButtonWidth(5);
    EXPECT_EQ(ctl.DeleteButtonWidth(), 20);
    EXPECT_EQ(ctl.QBEDeleteButton()->width(), 20);
}

TEST_P(QBETest, ThePopupMenusOfferWhatTheStateAllows)
{
    using I = TDBPopupItemKW;
    RegisterDBPopupKW();
    TDataSourceQBEKW ds;
    ds.SetQueryDataSet(&q);
    ds.SetQBEDataSet(&qbe);
    QMenu* none = nullptr;
    // The menu pointer is passed by reference: it stays null here, and the call below fills it
    // with a new menu.
    ds.InitDBPopup(none, TDBPopupItemSetKW{I::dpiQBEStart});
    EXPECT_EQ(none, nullptr) << "without dpiActive nothing is built";

    QMenu* popup = nullptr;
    ds.InitDBPopup(popup, Appl().DBPopupItems);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().first()->text(), "Start Query");
    auto* db = static_cast<TDBPopupKW*>(ds.DBPopup());
    // Plays the opening of the menu, which brings the enabled states up to date with the data
    // source before they are read.
    db->PopupMenuPopup(popup);
    EXPECT_TRUE(popup->actions().at(0)->isEnabled());
    EXPECT_FALSE(popup->actions().at(5)->isEnabled()) << "Add QBE line needs the QBE rows shown";

    QMenu user;
    user.addAction(QStringLiteral("Mine"));
    QMenu* userPtr = &user;
    const TDBPopupItemSetKW items{I::dpiActive, I::dpiNext, I::dpiDelete, I::dpiQBEStart, I::dpiQBEShowData};
    ds.InitDBPopup(userPtr, items);
    ds.SyncDBPopup(&window, items);
    // Opening twice shows that the sub-menus are not appended again each time. The user's own
    // entry stays first.
    for (int opening = 0; opening < 2; ++opening)
        db->PopupMenuPopup(&user);
    QStringList captions;
    for (QAction* a : user.actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Mine", "Navigator", "QBE"})) << "each sub-menu once, at the end";
    // The actions are read by position: Start Query, a separator, Show Data, Show QBE. Entries
    // outside the set stay in the menu but are hidden, so the positions do not shift.
    const QList<QAction*> qbeItems = db->QBEPopup()->actions();
    EXPECT_TRUE(qbeItems.at(1)->isVisible()) << "the separator between Start Query and Show Data";
    EXPECT_FALSE(qbeItems.at(3)->isVisible()) << "Show QBE is not in the set";

    ScriptedMessageBoxes boxes;
    // Moving to the next record must neither add nor remove one, so the count is taken before the
    // step.
    const int before = q.RecordCount();
    db->NavNextRecord();
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(q.RecordCount(), before);
}

// Runs each case once per driver, so an expectation written here has to hold for both.
INSTANTIATE_TEST_SUITE_P(Drivers, QBETest, ::testing::Values(Driver::SQLite, Driver::ODBC));
