/*
 * Checks the message box routines, the Qt box built from a request, the replaceable modal loop and
 * the wrapper that turns exceptions into boxes. No box waits for a user: ScriptedMessageBoxes
 * answers from a list given in advance and keeps the requests for inspection, and ScriptedModal
 * stands in for a dialog's modal loop. The box routines share one parameterised test, to which
 * Plain and Formatted adapt their different signatures. A script has to match the boxes its test
 * opens, in number and order.
 */
#include "Abort.h"
#include "ScriptedDialogs.h"
#include "application/kwDialogUtils.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>

namespace {

using talvex::test::ScriptedMessageBoxes;

struct BoxCase
{
    const char* Routine;
    std::function<int(const QString&)> Show; // the routine's result; mrNone for routines without one
    TMsgDlgTypeKW Kind;
    const char* Caption;
    QList<int> Buttons;
    // The results expected for the two keys. In a box with a single button they are the same.
    int Enter, Escape;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.Routine; }

// Brings the box routines to one signature. The return type is tested at compile time, so for a
// void routine the branch that returns its result is dropped; with an ordinary if it would not
// compile.
template <typename F> std::function<int(const QString&)> Plain(F f)
{
    return [f](const QString& text) {
        if constexpr (std::is_void_v<decltype(f(text))>) {
            f(text);
            return mrNone;
        } else {
            return f(text);
        }
    };
}
// Passes no arguments, so the test's text is itself the format and must come out unchanged,
// including its lone percent sign.
template <typename F> std::function<int(const QString&)> Formatted(F f)
{
    return Plain([f](const QString& text) { return f(text, QVariantList{}); });
}

const TMsgDlgTypeKW Info = TMsgDlgTypeKW::mtInformation, Err = TMsgDlgTypeKW::mtError,
                    Warn = TMsgDlgTypeKW::mtWarning, Conf = TMsgDlgTypeKW::mtConfirmation;

class MessageBoxTest : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxTest, KindButtonsAndKeys)
{
    const BoxCase& c = GetParam();
    // These four return nothing, and Plain reports mrNone for them. The boxes they show are still
    // checked in full.
    const bool hasResult = std::string(c.Routine) != "S_IBox" && std::string(c.Routine) != "S_EBox"
                           && std::string(c.Routine) != "S_IBoxRes" && std::string(c.Routine) != "S_EBoxRes";
    // One answer for each of the four calls below. Closing by the window frame has to give the
    // same result as Escape, and the last answer names a button instead of a key.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Escape,
                               ScriptedMessageBoxes::WindowFrame, c.Buttons.last()};
    EXPECT_EQ(c.Show(QStringLiteral("Text 100%")), hasResult ? c.Enter : mrNone);
    EXPECT_EQ(c.Show(QStringLiteral("Text 100%")), hasResult ? c.Escape : mrNone);
    EXPECT_EQ(c.Show(QStringLiteral("Text 100%")), hasResult ? c.Escape : mrNone);
    EXPECT_EQ(c.Show(QStringLiteral("Text 100%")), hasResult ? c.Buttons.last() : mrNone);
    // Stops here when the number of boxes is wrong, because front() needs at least one. The four
    // calls pass the same text, so the first request stands for the others.
    ASSERT_EQ(boxes.Shown().size(), 4u);
    const TMessageBoxRequestKW& r = boxes.Shown().front();
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.Caption, QString::fromUtf8(c.Caption));
    EXPECT_EQ(r.Text, QStringLiteral("Text 100%"));
    EXPECT_EQ(r.Buttons, c.Buttons);
}

// In this group Enter takes the first button and Escape the last, which with three buttons is
// Cancel and not No. S_DBoxOkAbortRes offers Yes and No, so its result has to be compared with
// mrYes.
INSTANTIATE_TEST_SUITE_P(
    Routines, MessageBoxTest,
    ::testing::Values(BoxCase{"S_IBox", Plain(S_IBox), Info, "Information", {mrOk}, mrOk, mrOk},
                      BoxCase{"S_EBox", Plain(S_EBox), Err, "Error", {mrOk}, mrOk, mrOk},
                      BoxCase{"S_WBox", Plain(S_WBox), Warn, "Warning", {mrOk}, mrOk, mrOk},
                      BoxCase{"S_DBoxYesNo", Plain(S_DBoxYesNo), Conf, "Confirm", {mrYes, mrNo}, mrYes, mrNo},
                      BoxCase{"S_DBoxOkCancel", Plain(S_DBoxOkCancel), Conf, "Confirm", {mrOk, mrCancel}, mrOk, mrCancel},
                      BoxCase{"S_WBoxOkCancel", Plain(S_WBoxOkCancel), Warn, "Warning", {mrOk, mrCancel}, mrOk, mrCancel},
                      BoxCase{"S_WDBoxYesNo", Plain(S_WDBoxYesNo), Warn, "Warning", {mrYes, mrNo}, mrYes, mrNo},
                      BoxCase{"S_IBoxRes", Formatted(S_IBoxRes), Info, "Information", {mrOk}, mrOk, mrOk},
                      BoxCase{"S_EBoxRes", Formatted(S_EBoxRes), Err, "Error", {mrOk}, mrOk, mrOk},
                      BoxCase{"S_WBoxRes", Formatted(S_WBoxRes), Warn, "Warning", {mrOk}, mrOk, mrOk},
                      BoxCase{"S_DBoxRes", Formatted(S_DBoxRes), Conf, "Confirm", {mrYes, mrNo, mrCancel}, mrYes, mrCancel},
                      BoxCase{"S_DBoxYesNoRes", Formatted(S_DBoxYesNoRes), Conf, "Confirm", {mrYes, mrNo}, mrYes, mrNo},
                      BoxCase{"S_DBoxOkAbortRes", Formatted(S_DBoxOkAbortRes), Warn, "Warning", {mrYes, mrNo}, mrYes,
                              mrNo}));

// The questions whose answer destroys data: Enter keeps it.
INSTANTIATE_TEST_SUITE_P(
    SafeDefaults, MessageBoxTest,
    ::testing::Values(BoxCase{"S_DBoxYesNoDefNo", Plain(S_DBoxYesNoDefNo), Conf, "Confirm", {mrYes, mrNo}, mrNo, mrNo},
                      BoxCase{"S_DBoxOkCancelDefCancel", Plain(S_DBoxOkCancelDefCancel), Conf, "Confirm",
                              {mrOk, mrCancel}, mrCancel, mrCancel},
                      BoxCase{"S_WBoxOkCancelDefCancel", Plain(S_WBoxOkCancelDefCancel), Warn, "Warning",
                              {mrOk, mrCancel}, mrCancel, mrCancel},
                      BoxCase{"S_WDBoxYesNoDefNo", Plain(qOverload<const QString&>(S_WDBoxYesNoDefNo)), Warn,
                              "Warning", {mrYes, mrNo}, mrNo, mrNo},
                      // What the question is about goes into the caption, so its text stays as given.
                      BoxCase{"S_WDBoxYesNoDefNo with a subject",
                              Plain([](const QString& t) { return S_WDBoxYesNoDefNo(t, QStringLiteral("HR Sample")); }),
                              Warn, "Warning - HR Sample", {mrYes, mrNo}, mrNo, mrNo},
                      BoxCase{"S_WDBoxYesNoDefNo with no subject",
                              Plain([](const QString& t) { return S_WDBoxYesNoDefNo(t, QString()); }), Warn, "Warning",
                              {mrYes, mrNo}, mrNo, mrNo}));

// The first call lacks the argument for %s. The box then shows the format itself, so the user
// still gets the message instead of nothing.
TEST(MessageBoxFormatTest, FormattedTextOrTheFormatWhenFormattingFails)
{
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter};
    S_EBoxRes(QStringLiteral("Table %s not found"), {});
    S_EBoxRes(QStringLiteral("Table %s not found"), {QStringLiteral("T001")});
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Table %s not found"));
    EXPECT_EQ(boxes.Shown()[1].Text, QStringLiteral("Table T001 not found"));
}

TEST(QtMessageBoxTest, DefaultAndEscapeButtonsFollowTheRequest)
{
    const TMessageBoxRequestKW request{TMsgDlgTypeKW::mtConfirmation, QStringLiteral("Confirm"), QStringLiteral("Go?"),
                                       {mrYes, mrNo, mrCancel}, mrYes, mrCancel};
    // The box is built but not run, so its settings can be read and its buttons clicked without an
    // event loop.
    const auto box = S_CreateQtMessageBox(request);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
    EXPECT_EQ(box->text(), QStringLiteral("Go?"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->buttons().size(), 3);
    // defaultButton() returns a QPushButton pointer and button() a QAbstractButton pointer, hence
    // the cast to a common type.
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Yes));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
    // Clicking a button (what Enter and Escape do) gives its modal result.
    box->button(QMessageBox::No)->click();
    // The result follows the button clicked last, so one box serves for both clicks.
    EXPECT_EQ(S_QtMessageBoxResult(*box), mrNo);
    box->escapeButton()->click();
    EXPECT_EQ(S_QtMessageBoxResult(*box), mrCancel);
}

TEST(ModalRunnerTest, RunnerReplacesTheModalLoopAndIsRestored)
{
    QDialog dialog;
    int calls = 0;
    {
        // Lives only in the inner block, because the check at the end of the test needs the
        // scripted runner to be gone.
        const talvex::test::ScriptedModal modal([&](QDialog& d) {
            ++calls;
            EXPECT_EQ(&d, &dialog);
            return 42;
        });
        EXPECT_EQ(S_ShowModal(dialog), 42);
    }
    EXPECT_EQ(calls, 1);
    // Setting a runner returns the one it replaces, so an empty answer proves that the scripted
    // runner was taken out again.
    EXPECT_FALSE(S_SetModalRunner({}));
}

TEST(ShowErrorsTest, ShowsAnErrorInABoxAndASilentStopInNone)
{
    // One answer is enough, since of the three calls only the one that throws an Exception with a
    // text opens a box.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    EXPECT_TRUE(S_ShowErrors([] {}));
    EXPECT_FALSE(S_ShowErrors([] { throw Exception(QStringLiteral("The file is locked")); }));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("The file is locked"));
    // False tells the caller that the work did not complete, whether or not a box was shown. It
    // must not be read as a sign that the user has seen an error.
    EXPECT_FALSE(S_ShowErrors([] { Abort(); }));
    EXPECT_EQ(boxes.Shown().size(), 1u) << "a silent stop shows no box";
}

} // namespace
