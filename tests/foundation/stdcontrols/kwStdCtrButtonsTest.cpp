/*
 * Drives a three-state check box with glyphs, a button that opens a popup menu and a main menu
 * that hides needless separators. Real mouse and key events are sent to the widgets, and the
 * outcome is read from their state, from click counters or from pixels of a grabbed image. Two
 * things are shared beyond a single widget: the glyphs of the check boxes and the function that
 * runs popup menus. A test that changes the latter puts the previous one back at its end. The menu
 * cases are written as small trees, built into actions, refreshed and turned back into text for
 * comparison.
 */
#include "stdcontrols/kwStdCtrButtons.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using St = TCheckBoxState;

// --- glyph check box ---

TEST(CoolCheckBox, ClicksCycleThroughTheStates)
{
    // Without the grayed state a click swaps unchecked and checked. With it the round is
    // unchecked, grayed, checked, unchecked, and the space key takes the same steps as the mouse.
    struct
    {
        bool AllowGrayed;
        bool ByKey;
        std::vector<St> States; // after each click
    } cases[] = {
        {false, false, {St::cbChecked, St::cbUnchecked, St::cbChecked}},
        {true, false, {St::cbGrayed, St::cbChecked, St::cbUnchecked, St::cbGrayed}},
        {true, true, {St::cbGrayed, St::cbChecked, St::cbUnchecked}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.AllowGrayed << c.ByKey);
        TCoolCheckBoxKW box;
        int clicks = 0;
        box.OnClick = [&] { ++clicks; };
        box.SetAllowGrayed(c.AllowGrayed);
        ASSERT_EQ(box.State(), St::cbUnchecked);
        for (size_t i = 0; i < c.States.size(); ++i) {
            if (c.ByKey)
                QTest::keyClick(&box, Qt::Key_Space);
            else
                QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
            EXPECT_EQ(box.State(), c.States[i]) << i;
            // Grayed counts as not checked.
            EXPECT_EQ(box.Checked(), c.States[i] == St::cbChecked);
        }
        EXPECT_EQ(clicks, static_cast<int>(c.States.size()));
    }
}

TEST(CoolCheckBox, SettingTheStateIsNoClick)
{
    // OnClick reports user clicks only, not changes made by code. SetState also accepts grayed
    // here although AllowGrayed was not switched on.
    TCoolCheckBoxKW box;
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    box.SetChecked(true);
    EXPECT_EQ(box.State(), St::cbChecked);
    box.SetState(St::cbGrayed);
    EXPECT_FALSE(box.Checked());
    box.SetChecked(false);
    EXPECT_EQ(box.State(), St::cbUnchecked);
    EXPECT_EQ(clicks, 0);
}

// Makes a strip of two 16 by 16 pictures side by side. The temporary painter is destroyed at the
// end of its statement, so painting has finished before the image is returned.
QImage TwoGlyphs(QColor left, QColor right)
{
    QImage img(32, 16, QImage::Format_RGB32);
    img.fill(left);
    QPainter(&img).fillRect(16, 0, 16, 16, right);
    return img;
}

TEST(CoolCheckBox, GlyphsAreSharedAndMayHoldADisabledImage)
{
    TCoolCheckBoxKW first, second;
    first.SetChecked(true);
    EXPECT_EQ(first.CheckedGlyph().size(), QSize(13, 13));
    EXPECT_EQ(first.CheckedNumGlyphs(), 1);

    first.SetCheckedGlyph(TwoGlyphs(Qt::red, Qt::blue));
    // The strip is twice as wide as high and is taken as two glyphs without a call to
    // SetCheckedNumGlyphs.
    EXPECT_EQ(first.CheckedNumGlyphs(), 2);
    // The second box was never given the glyph, yet shows the same one.
    EXPECT_EQ(second.CheckedGlyph(), first.CheckedGlyph());

    // The left picture belongs to the enabled box and the right one to the disabled box.
    struct
    {
        bool Enabled;
        QColor Shown;
    } cases[] = {{true, Qt::red}, {false, Qt::blue}};
    for (const auto& c : cases) {
        first.setEnabled(c.Enabled);
        const QImage img = first.grab().toImage();
        EXPECT_EQ(img.pixelColor(8, first.height() / 2), c.Shown) << c.Enabled;
    }

    // Olive is transparent: the box's own colour shows through.
    first.SetCheckedGlyph(TwoGlyphs(QColor(128, 128, 0), QColor(128, 128, 0)));
    EXPECT_EQ(first.grab().toImage().pixelColor(8, first.height() / 2), first.palette().color(QPalette::Window));

    // A new box reloads the built-in glyphs for every box.
    TCoolCheckBoxKW third;
    // Creating a box undoes glyphs set earlier, so a custom glyph has to be set after the last box
    // is constructed.
    EXPECT_EQ(first.CheckedGlyph().size(), QSize(13, 13));
}

TEST(CoolCheckBox, NumGlyphsAreOneOrTwo)
{
    TCoolCheckBoxKW box;
    // Values outside the range are moved to its nearer end: 0 and -5 become 1, 3 becomes 2.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {-5, 1}};
    for (auto [set, expected] : cases) {
        box.SetGrayedNumGlyphs(set);
        EXPECT_EQ(box.GrayedNumGlyphs(), expected) << set;
    }
}

TEST(CoolCheckBox, GlyphSideFollowsTheAlignment)
{
    TCoolCheckBoxKW box;
    box.SetChecked(true);
    box.SetCheckedGlyph(TwoGlyphs(Qt::red, Qt::red));
    // Treats the whole strip as one picture; both halves are red, so any point of it can be tested
    // by colour.
    box.SetCheckedNumGlyphs(1);
    const int mid = box.height() / 2;
    EXPECT_EQ(box.grab().toImage().pixelColor(2, mid), QColor(Qt::red));
    box.SetAlignment(TLeftRight::taLeftJustify);
    const QImage img = box.grab().toImage();
    // With taLeftJustify the glyph leaves the left edge and sits at the right one.
    EXPECT_NE(img.pixelColor(2, mid), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(box.width() - 2, mid), QColor(Qt::red));
}

TEST(CoolCheckBox, AcceleratorFocusesAndTogglesWithoutClick)
{
    QWidget window;
    TCoolCheckBoxKW box(&window);
    box.SetCaption(QStringLiteral("&Flag"));
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    window.show();
    // Qt delivers shortcuts to the active window only, so without this the key press below would
    // not reach the box.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(box.hasFocus());
    EXPECT_EQ(box.State(), St::cbChecked);
    EXPECT_EQ(clicks, 0);
}

// --- popup-menu button ---

TEST(PopupMenuButton, OpensItsMenuBelowItselfOnMouseDown)
{
    QWidget window;
    TPopupMenuButtonKW button(&window);
    button.setGeometry(30, 40, 60, 20);
    window.show();
    QMenu menu;
    std::vector<std::pair<QMenu*, QPoint>> opened;
    // Stands in for the real menu loop, which would wait for a user. It notes the menu and
    // position and returns null, meaning that nothing was chosen.
    const TPopupMenuRunnerKW previous = S_SetPopupMenuRunner([&](QMenu& m, const QPoint& pos) -> QAction* {
        opened.emplace_back(&m, pos);
        return nullptr;
    });
    int clicks = 0;
    QObject::connect(&button, &QToolButton::clicked, [&] { ++clicks; });

    // With no menu assigned it is an ordinary button: it stays down while pressed and reports the
    // click on release.
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(button.isDown());
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    button.SetPopupMenu(&menu);
    QTest::mousePress(&button, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, &menu);
    // The menu's corner is the button's lower left one: x is 30 and y is 40 + 20 = 60 within the
    // window.
    EXPECT_EQ(opened[0].second, window.mapToGlobal(QPoint(30, 60)));
    // The button is up again once the menu has closed, although no mouse release was sent.
    EXPECT_FALSE(button.isDown());
    // The lambda refers to local variables, so it must not stay installed after the test.
    S_SetPopupMenuRunner(previous);
}

// --- main menu ---

struct Item
{
    const char* Text; // "-" is a separator, a leading '!' hides the item
    std::vector<Item> Children = {};
};

// Turns the item tree into actions. The callback decides where an action is inserted, a menu bar
// or a sub-menu, while target collects the actions of this level alone, in order. The owner is
// parent to the menus and actions and deletes them.
void Build(QWidget& owner, QList<QAction*>& target, const std::vector<Item>& items, std::function<void(QAction*)> add)
{
    for (const Item& item : items) {
        QString text = QString::fromLatin1(item.Text);
        const bool hidden = text.startsWith(QLatin1Char('!'));
        if (hidden)
            text.remove(0, 1);
        QAction* a = nullptr;
        if (!item.Children.empty()) {
            auto* sub = new QMenu(text, &owner);
            QList<QAction*> dummy;
            Build(owner, dummy, item.Children, [sub](QAction* x) { sub->addAction(x); });
            // A sub-menu is represented in its parent by its menu action, so hiding and collecting
            // work as for a plain item.
            a = sub->menuAction();
        } else {
            a = new QAction(text, &owner);
            a->setSeparator(text == QLatin1String("-"));
        }
        a->setVisible(!hidden);
        add(a);
        target << a;
    }
}

// The visible items, a sub-menu's in brackets.
QString Visible(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions) {
        if (!a->isVisible())
            continue;
        const QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
        // Recurses into sub-menus, giving for example "File[Open] Edit[Cut - Paste]". A hidden
        // entry is skipped together with its children.
        out << (a->menu() ? text + QLatin1Char('[') + Visible(a->menu()->actions()) + QLatin1Char(']') : text);
    }
    return out.join(QLatin1Char(' '));
}

struct MenuCase
{
    const char* Name;
    std::vector<Item> Items;
    const char* Expected;
    // When false the option set is emptied before the refresh, which then leaves the separators
    // alone.
    bool Clean = true;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.Name; }

class MainMenuTest : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(MainMenuTest, RefreshHidesSuperfluousSeparators)
{
    const MenuCase& c = GetParam();
    QWidget owner;
    TMainMenuKW menu(&owner);
    if (!c.Clean)
        menu.SetOptionsKW({});
    QList<QAction*> top;
    Build(owner, top, c.Items, [&menu](QAction* a) { menu.addAction(a); });
    menu.RefreshMenu();
    EXPECT_EQ(Visible(menu.actions()), QString::fromLatin1(c.Expected));
}

// Separators at either end go, and of several in a row one stays. Hidden items do not count: in A,
// -, !B, -, C the two separators become neighbours, giving "A - C". The same rule holds inside
// sub-menus.
INSTANTIATE_TEST_SUITE_P(
    Menus, MainMenuTest,
    ::testing::Values(
        MenuCase{"Runs", {{"-"}, {"A"}, {"-"}, {"-"}, {"B"}, {"-"}}, "A - B"},
        MenuCase{"AroundHiddenItems", {{"A"}, {"-"}, {"!B"}, {"-"}, {"C"}}, "A - C"},
        MenuCase{"OnlyHiddenAfter", {{"A"}, {"-"}, {"!B"}, {"!C"}}, "A"},
        MenuCase{"OnlyHiddenBefore", {{"!A"}, {"-"}, {"B"}}, "B"},
        MenuCase{"NothingToDo", {{"A"}, {"-"}, {"B"}}, "A - B"},
        MenuCase{"SubMenus",
                 {{"File", {{"-"}, {"Open"}, {"-"}, {"!Close"}, {"-"}}}, {"Edit", {{"Cut"}, {"-"}, {"Paste"}}}},
                 "File[Open] Edit[Cut - Paste]"},
        MenuCase{"OptionOff", {{"-"}, {"A"}, {"-"}, {"-"}, {"B"}, {"-"}}, "- A - - B -", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MainMenu, HiddenSeparatorsStayHidden)
{
    QWidget owner;
    TMainMenuKW menu(&owner);
    QList<QAction*> top;
    Build(owner, top, {{"A"}, {"-"}, {"!B"}}, [&menu](QAction* a) { menu.addAction(a); });
    menu.RefreshMenu();
    // The first refresh hid the separator because nothing visible followed it. Showing B again
    // does not bring it back, since a refresh hides separators but does not show them.
    top[2]->setVisible(true);
    menu.RefreshMenu();
    EXPECT_EQ(Visible(menu.actions()), QStringLiteral("A B"));
}

} // namespace
