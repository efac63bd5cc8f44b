/*
 * Checks an edit field that carries a drop-down button and a pair of step arrows at its right end.
 * The tests set properties, send keys or clicks, and then read back geometry, text margins, focus,
 * popup state and counters. CounterEdit supplies the step action that the arrows trigger, and
 * KeyRecorder is the parent that shows which keys the edit left unhandled. The parameterised tests
 * take their inputs and expected results from case tables, while the focus tests need a window
 * that is really active.
 */
#include "../ApplFixture.h"
#include "stdcontrols/kwStdCtrEditButton.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Steps a whole number.
class CounterEdit : public TCustomEditWithButtonAndUpDownKW
{
public:
    using TCustomEditWithButtonAndUpDownKW::TCustomEditWithButtonAndUpDownKW;

protected:
    // Text that is empty or not a number counts as 0, because toInt() returns 0 on failure, so a
    // first step up from an empty field gives 1 and a step down gives -1.
    void UpDownClick(TUDBtnType b) override
    {
        setText(QString::number(text().toInt() + (b == TUDBtnType::btNext ? 1 : -1)));
    }
};

// The five flags are applied to the edit, and the remaining fields are the expected layout in
// pixels.
struct LayoutCase
{
    const char* Name;
    bool Bordered, Ctl3D, ShowButton, ReadOnly, UpDown;
    int HolderWidth; // 0: no button
    int HolderInset; // free pixels above and below the button
    bool UpDownShown;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.Name; }

using EditLayoutTest = ::testing::TestWithParam<LayoutCase>;

// The border width is taken from InnerRect() instead of being fixed here, so the later sums hold
// for whatever width the edit uses. With a border of 2, a 15 pixel button and the arrows, the
// inner area ends before x = 118, the button starts at 103, the arrows start at 88, and the right
// text margin is 30.
TEST_P(EditLayoutTest, ButtonAndUpDownSitAtTheRightEndAndTheTextStopsBeforeThem)
{
    const LayoutCase& c = GetParam();
    CounterEdit edit;
    edit.resize(120, 24);
    edit.SetBordered(c.Bordered);
    edit.SetCtl3D(c.Ctl3D);
    edit.SetShowButton(c.ShowButton);
    edit.SetShowUpDown(c.UpDown);
    edit.SetReadOnly(c.ReadOnly);
    const QRect in = edit.InnerRect();
    const int border = in.left();
    EXPECT_EQ(border > 0, c.Bordered);
    EXPECT_EQ(in, QRect(0, 0, 120, 24).adjusted(border, border, -border, -border));

    // QRect::right() is the last pixel inside the rectangle, hence the + 1. From here on textEnd
    // is the first pixel the text may not use, and it moves left past each part that is shown.
    int textEnd = in.right() + 1;
    const QRect holder = edit.ButtonHolder()->geometry();
    if (c.HolderWidth == 0) {
        EXPECT_TRUE(holder.isEmpty());
        EXPECT_EQ(edit.ButtonAreaWidth(), 0);
    } else {
        EXPECT_EQ(holder, QRect(in.right() + 1 - c.HolderWidth, in.top() + c.HolderInset, c.HolderWidth,
                                in.height() - 2 * c.HolderInset));
        // The button's geometry is relative to its holder, so it starts at 0,0 and fills the
        // holder completely.
        EXPECT_EQ(edit.Button()->geometry(), QRect(QPoint(0, 0), holder.size()));
        EXPECT_EQ(edit.Button()->autoRaise(), !c.Ctl3D);
        textEnd = holder.left();
    }
    // ShowUpDown() tells whether the arrows are in effect, not whether they were asked for: in
    // ReadOnlyHidesAll they are switched on and it still returns false.
    EXPECT_EQ(edit.ShowUpDown(), c.UpDownShown);
    // The edit itself is never shown in this test, so isVisible() would be false in every case;
    // isVisibleTo() ignores that.
    EXPECT_EQ(edit.UpDown()->isVisibleTo(&edit), c.UpDownShown);
    if (c.UpDownShown) {
        const QRect ud = edit.UpDown()->geometry();
        EXPECT_EQ(ud, QRect(textEnd - 15, in.top() + c.HolderInset, 15, in.height() - 2 * c.HolderInset));
        textEnd = ud.left();
    }
    // The margin is measured from the inner edge, so the border is not part of it. FlatUpDown
    // gives 14 + 15 = 29, and a case without button and arrows gives 0.
    EXPECT_EQ(edit.textMargins().right(), in.right() + 1 - textEnd);
    EXPECT_EQ(edit.textMargins().left(), 0);
}

// Without the 3D look the button is one pixel narrower and keeps one pixel free above and below;
// the arrows take over that inset but stay 15 wide.
INSTANTIATE_TEST_SUITE_P(Cases, EditLayoutTest,
                         ::testing::Values(LayoutCase{"Bordered3D", true, true, true, false, false, 15, 0, false},
                                           LayoutCase{"Borderless", false, true, true, false, false, 15, 0, false},
                                           LayoutCase{"BorderedFlat", true, false, true, false, false, 14, 1, false},
                                           LayoutCase{"NoButton", true, true, false, false, false, 0, 0, false},
                                           LayoutCase{"ReadOnlyHidesAll", true, true, true, true, true, 0, 0, false},
                                           LayoutCase{"UpDownBesideButton", true, true, true, false, true, 15, 0, true},
                                           LayoutCase{"UpDownWithoutButton", true, true, false, false, true, 0, 0,
                                                      true},
                                           LayoutCase{"FlatUpDown", true, false, true, false, true, 14, 1, true}),
                         [](const auto& i) { return std::string(i.param.Name); });

// Read-only hides the arrows without forgetting the wish for them, so leaving it must restore the
// earlier choice and not simply show them.
TEST(EditLayoutTest, LeavingReadOnlyBringsTheUpDownBackOnlyIfWanted)
{
    for (const bool wanted : {false, true}) {
        CounterEdit edit;
        edit.SetShowUpDown(wanted);
        edit.setReadOnly(true); // the line edit's own setter re-lays out as well
        EXPECT_FALSE(edit.ShowUpDown());
        EXPECT_FALSE(edit.UpDown()->isVisibleTo(&edit));
        EXPECT_EQ(edit.textMargins().right(), 0);
        edit.SetReadOnly(false);
        EXPECT_EQ(edit.ShowUpDown(), wanted);
        EXPECT_EQ(edit.UpDown()->isVisibleTo(&edit), wanted);
        // This holds for both values of wanted, because the button returns even when the arrows do
        // not.
        EXPECT_GT(edit.textMargins().right(), 0);
    }
}

TEST(EditLayoutTest, ButtonFollowsTheEnabledState)
{
    CounterEdit edit;
    edit.setEnabled(false);
    EXPECT_FALSE(edit.Button()->isEnabled());
    edit.setEnabled(true);
    EXPECT_TRUE(edit.Button()->isEnabled());
}

// Expected holds the key code in the low byte and the modifiers in the high bits, as in 0x8028 for
// Alt with Down, whose code is 0x28.
struct ShortCutCase
{
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    TShortCut Expected;
};
void PrintTo(const ShortCutCase& c, std::ostream* os) { *os << c.Name; }

using ShortCutTest = ::testing::TestWithParam<ShortCutCase>;

// The overload taking a key event must agree with the one taking key and modifiers.
TEST_P(ShortCutTest, KeyAndModifiersGiveTheShortCut)
{
    const ShortCutCase& c = GetParam();
    EXPECT_EQ(S_ShortCutOf(c.Key, c.Mods), c.Expected);
    const QKeyEvent e(QEvent::KeyPress, c.Key, c.Mods);
    EXPECT_EQ(S_ShortCutOf(e), c.Expected);
}

// Ctrl and Shift together add 0x6000 to 0x41 for A. The keypad flag adds nothing, so Enter stays
// 0x0D. A key without a code gives 0 even with Alt held, so no shortcut made of modifiers alone
// can arise.
INSTANTIATE_TEST_SUITE_P(Cases, ShortCutTest,
                         ::testing::Values(ShortCutCase{"F2", Qt::Key_F2, Qt::NoModifier, 113},
                                           ShortCutCase{"AltDown", Qt::Key_Down, Qt::AltModifier, 0x8028},
                                           ShortCutCase{"CtrlShiftA", Qt::Key_A,
                                                        Qt::ControlModifier | Qt::ShiftModifier, 0x6041},
                                           ShortCutCase{"Digit", Qt::Key_7, Qt::NoModifier, 0x37},
                                           ShortCutCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
                                           ShortCutCase{"KeyWithoutCode", Qt::Key_Eacute, Qt::AltModifier, 0}),
                         [](const auto& i) { return std::string(i.param.Name); });

// Records the keys the edit lets through to its parent (QTest presses the modifiers first, on their own).
class KeyRecorder : public QWidget
{
public:
    int Received = 0;

protected:
    // Qt passes a key event on to the parent widget when the child ignores it, so a count here
    // means that the edit did not consume the key.
    void keyPressEvent(QKeyEvent* e) override
    {
        const int k = e->key();
        Received += k != Qt::Key_Alt && k != Qt::Key_Control && k != Qt::Key_Shift;
    }
};

// Sets the assist key for one scope. The setting lives in the shared application object, so
// without the restore a case would change the keys that later tests see.
class AssistKeyGuard
{
public:
    explicit AssistKeyGuard(TShortCut key) : saved(talvex::test::Appl().KeyAssist)
    {
        talvex::test::Appl().KeyAssist = key;
    }
    ~AssistKeyGuard() { talvex::test::Appl().KeyAssist = saved; }
    // A copy would write the saved key back a second time, possibly over a newer setting.
    AssistKeyGuard(const AssistKeyGuard&) = delete;
    AssistKeyGuard& operator=(const AssistKeyGuard&) = delete;

private:
    TShortCut saved;
};

struct KeyCase
{
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    bool ShowButton;
    TShortCut Assist;
    bool Popup;
    bool ReachesParent;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

using EditKeyTest = ::testing::TestWithParam<KeyCase>;

// A key has three possible fates: it opens the popup, it goes on to the parent, or the edit uses
// it as text. Popup and ReachesParent together tell them apart.
TEST_P(EditKeyTest, AltDownAndTheAssistKeyOpenThePopupAndAreConsumed)
{
    const KeyCase& c = GetParam();
    const AssistKeyGuard assist(c.Assist);
    KeyRecorder parent;
    // The parent owns the edit and deletes it when the test ends.
    auto* edit = new CounterEdit(&parent);
    edit->SetShowButton(c.ShowButton);
    int popups = 0;
    edit->OnPopup = [&](TCustomEditWithButtonKW& sender) {
        EXPECT_EQ(&sender, edit);
        ++popups;
    };
    QTest::keyClick(edit, c.Key, c.Mods);
    EXPECT_EQ(popups, c.Popup ? 1 : 0);
    EXPECT_EQ(parent.Received, c.ReachesParent ? 1 : 0);
}

// Alt+Down works whatever the assist key is, even 0, but both ways need the button to be shown. An
// assist key of 0 matches nothing, so F2 then goes on to the parent. Plain A sets neither flag
// because the edit takes it as input.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeyTest,
    ::testing::Values(KeyCase{"AltDown", Qt::Key_Down, Qt::AltModifier, true, 113, true, false},
                      KeyCase{"AssistKey", Qt::Key_F2, Qt::NoModifier, true, 113, true, false},
                      KeyCase{"OtherAssistKey", Qt::Key_F5, Qt::ControlModifier, true, scCtrl | 0x74, true, false},
                      KeyCase{"AssistNeedsItsModifiers", Qt::Key_F5, Qt::NoModifier, true, scCtrl | 0x74, false, true},
                      KeyCase{"NoAssistKey", Qt::Key_F2, Qt::NoModifier, true, 0, false, true},
                      KeyCase{"AltDownWithoutAssistKey", Qt::Key_Down, Qt::AltModifier, true, 0, true, false},
                      KeyCase{"AltDownWithoutButton", Qt::Key_Down, Qt::AltModifier, false, 113, false, true},
                      KeyCase{"AssistKeyWithoutButton", Qt::Key_F2, Qt::NoModifier, false, 113, false, true},
                      KeyCase{"TypingGoesToTheText", Qt::Key_A, Qt::NoModifier, true, 113, false, false}),
    [](const auto& i) { return std::string(i.param.Name); });

// A shown, active window, so focus is real.
class FocusedWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 80);
        other->move(0, 40);
        window.show();
        window.activateWindow();
        // Activation is granted by the window system some time after the request, and hasFocus()
        // stays false until then.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus starts on the other field so that a test can see the edit gain it.
        other->setFocus();
        ASSERT_TRUE(other->hasFocus());
    }

    // Must stay declared before the two fields, which are built with it as parent and are deleted
    // by it.
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    CounterEdit* edit = new CounterEdit(&window);
};

// A single click has to do both things: a count of 0 would mean that it was spent on the focus
// change, and 2 that the popup opened twice.
TEST_F(FocusedWindow, ButtonOfAnUnfocusedEditFocusesItAndOpensThePopupAtOnce)
{
    int popups = 0;
    edit->OnPopup = [&](TCustomEditWithButtonKW&) { ++popups; };
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(popups, 1);
}

// DoPopup() also moves the focus to the edit. The open state does not end by itself when no
// handler is set; DoPopupClosed() ends it.
TEST_F(FocusedWindow, WithoutHandlerThePopupIsMarkedOpenUntilClosed)
{
    edit->DoPopup();
    EXPECT_TRUE(edit->PopupActive());
    EXPECT_TRUE(edit->hasFocus());
    edit->DoPopupClosed();
    EXPECT_FALSE(edit->PopupActive());
}

TEST_F(FocusedWindow, FocusEntrySelectsTheWholeText)
{
    edit->setText(QStringLiteral("2024"));
    edit->setFocus(Qt::OtherFocusReason); // the line edit itself selects only on Tab
    EXPECT_EQ(edit->selectedText(), QStringLiteral("2024"));
}

TEST(EditUpDownTest, ArrowsStepTheValue)
{
    CounterEdit edit;
    edit.SetShowUpDown(true);
    edit.setText(QStringLiteral("10"));
    // The value carries over from step to step: 10, 11, 12, then back to 11. The first element
    // spells out std::pair so that the type of the list can be deduced.
    for (auto [arrow, expected] :
         {std::pair{TUDBtnType::btNext, "11"}, {TUDBtnType::btNext, "12"}, {TUDBtnType::btPrev, "11"}}) {
        edit.UpDown()->Arrow(arrow)->click();
        EXPECT_EQ(edit.text(), QString::fromLatin1(expected));
    }
}

} // namespace
