/*
 * Drives a combo box with simulated key strokes and checks its incremental search: letters typed
 * into the non-editable box select the first item with that prefix, and a hint label shows the
 * matched text. The fixture owns the combo and counts its activated signals, so the tests see the
 * selected item, the search text, the hint and the number of activations side by side. Further
 * tests cover the editable mode, loss of focus, the drop-down width and typing into the open list.
 */
#include "stdcontrols/kwStdCtrCombo.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ComboTest : public ::testing::Test
{
protected:
    ComboTest()
    {
        // Beta and Bravo share their first letter and Beta stands first, so "b" has to stop at
        // Beta and only a second letter reaches Bravo.
        combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Bravo")});
        QObject::connect(&combo, &QComboBox::activated, [this](int) { ++activations; });
    }
    // Letters are typed; '<' is Backspace, '#' Delete, '=' Enter.
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            switch (*k) {
            case '<': QTest::keyClick(&combo, Qt::Key_Backspace); break;
            case '#': QTest::keyClick(&combo, Qt::Key_Delete); break;
            case '=': QTest::keyClick(&combo, Qt::Key_Return); break;
            default: QTest::keyClicks(&combo, QString(QLatin1Char(*k)));
            }
        }
    }

    TCustomComboBoxKW combo;
    int activations = 0;
};

struct SearchCase
{
    const char* Keys;
    const char* Selected; // nullptr: no item selected
    const char* SearchStr;
    // A search that finds an item activates it: "br<" goes Beta, Bravo, Beta and counts 3, while
    // the x in "brx" matches nothing and leaves the count at 2.
    int Activations;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << '"' << c.Keys << '"'; }

class IncrementalSearchTest : public ComboTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(IncrementalSearchTest, TypedPrefixSelectsTheFirstMatch)
{
    const SearchCase& c = GetParam();
    Type(c.Keys);
    if (c.Selected)
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(c.Selected));
    else
        EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.SearchStr(), QString::fromLatin1(c.SearchStr));
    EXPECT_EQ(activations, c.Activations);
    ASSERT_EQ(combo.HintWindow() != nullptr, *c.SearchStr != 0);
    if (combo.HintWindow()) {
        EXPECT_EQ(combo.HintWindow()->text(), QString::fromLatin1(c.SearchStr));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, IncrementalSearchTest,
    ::testing::Values(SearchCase{"b", "Beta", "B", 1},      // case is ignored, the item's own is shown
                      SearchCase{"br", "Bravo", "Br", 2},   //
                      SearchCase{"BR", "Bravo", "Br", 2},   //
                      SearchCase{"brx", "Bravo", "Br", 2},  // no match: the letter is dropped
                      SearchCase{"br<", "Beta", "B", 3},    // Backspace searches the shorter text
                      SearchCase{"a", "Alpha", "A", 1},     //
                      SearchCase{"z", "Alpha", "", 0},      // nothing found, nothing changes
                      SearchCase{"b#", nullptr, "", 2},     // Delete clears the selection
                      SearchCase{"b<", nullptr, "", 2},     //
                      SearchCase{"br=", "Bravo", "", 2},    // Enter ends the search, keeps the item
                      SearchCase{"br=a", "Alpha", "A", 3}), // and a new one starts
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the control
        // signs are spelled out: "br=a" becomes brEntera.
        std::string name;
        for (const char* k = info.param.Keys; *k; ++k)
            name += *k == '<' ? "Bs" : *k == '#' ? "Del" : *k == '=' ? "Enter" : std::string(1, *k);
        return name;
    });

TEST_F(ComboTest, SearchStrChangeEventReplacesTheHint)
{
    QStringList seen;
    combo.OnSearchStrChange = [&](const QString& s) { seen << s; };
    Type("brx<#");
    // The x finds nothing and reports nothing; Backspace then shortens "Br" to "B", and Delete
    // ends with the empty string.
    EXPECT_EQ(seen, (QStringList{"B", "Br", "B", ""}));
    EXPECT_EQ(combo.HintWindow(), nullptr);
}

TEST_F(ComboTest, EditableComboTypesAsUsual)
{
    combo.setEditable(true);
    combo.setCurrentIndex(0);
    combo.lineEdit()->selectAll();
    Type("br");
    EXPECT_EQ(combo.SearchStr(), QString());
    EXPECT_EQ(combo.currentText(), QStringLiteral("br"));
    EXPECT_EQ(activations, 0);
}

TEST_F(ComboTest, SearchEndsWhenTheFocusLeaves)
{
    QWidget window;
    combo.setParent(&window);
    // A parent deletes its children, but the combo is a member of the fixture. Declared after the
    // window, the guard runs first and detaches the combo, also when the ASSERT below returns
    // early.
    const auto release = qScopeGuard([this] { combo.setParent(nullptr); });
    QLineEdit other(&window);
    window.show();
    combo.setFocus();
    Type("br");
    ASSERT_EQ(combo.SearchStr(), QStringLiteral("Br"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&combo, &out);
    EXPECT_EQ(combo.SearchStr(), QString());
    EXPECT_EQ(combo.HintWindow(), nullptr);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Bravo"));
}

TEST_F(ComboTest, DropDownWidth)
{
    combo.resize(100, combo.sizeHint().height());
    const QFontMetrics fm(combo.font());
    EXPECT_EQ(combo.CalcDropDownWidth(), fm.horizontalAdvance(QStringLiteral("Bravo")) + 8);
    combo.setMaxVisibleItems(2);
    // Two visible rows for three items make the list scroll, which adds 17 pixels.
    EXPECT_EQ(combo.CalcDropDownWidth(), fm.horizontalAdvance(QStringLiteral("Bravo")) + 8 + 17);
    combo.clear();
    EXPECT_EQ(combo.CalcDropDownWidth(), -1);

    combo.addItems({QStringLiteral("x"), QStringLiteral("y")});
    combo.show();
    struct
    {
        int Width;
        int AtLeast, AtMost;
    } cases[] = {{300, 300, 400}, {-1, 100, 120}};
    for (const auto& c : cases) {
        combo.SetDropDownWidth(c.Width);
        combo.showPopup();
        const int shown = combo.view()->window()->width();
        combo.hidePopup();
        EXPECT_GE(shown, c.AtLeast) << c.Width;
        EXPECT_LE(shown, c.AtMost) << c.Width;
    }
}

TEST_F(ComboTest, TypingIntoTheOpenList)
{
    combo.show();
    combo.showPopup();
    ASSERT_TRUE(combo.view()->isVisible());
    // The open list has the keyboard, so the keys go to the view and must still reach the combo's
    // search.
    QTest::keyClicks(combo.view(), QStringLiteral("br"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Bravo"));
    EXPECT_EQ(combo.view()->currentIndex().row(), 2);
    EXPECT_EQ(combo.SearchStr(), QStringLiteral("Br"));
    combo.hidePopup();
    EXPECT_EQ(combo.SearchStr(), QString());
}

} // namespace
