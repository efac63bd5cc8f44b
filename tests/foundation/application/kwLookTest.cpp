/*
 * Checks how windows and controls look and where they open: icons, read-only fields, date texts,
 * size hints, dialog layouts, the process log's progress display and window placement. Controls
 * and dialogs come from tables whose entries hold functions that build a widget with realistic
 * content, which a parameterised test then measures. A control is checked after its window has
 * been laid out at its smallest size. Placement beside an owner is computed on plain rectangles,
 * while the modal opening test uses the real screen and a substituted modal loop.
 */
#include "application/kwLook.h"

#include "../ApplFixture.h"
#include "LayoutChecks.h"
#include "TestSupport.h"
#include "application/kwDialogUtils.h"
#include "application/kwFAbout.h"
#include "application/kwFApplStartParam.h"
#include "application/kwWindowPlacement.h"
#include "logging/kwProcessLog.h"
#include "logging/kwProcessLogForm.h"
#include "stdcontrols/kwFDateTime.h"
#include "stdcontrols/kwStdCtrButtons.h"
#include "stdcontrols/kwStdCtrCalendar.h"
#include "stdcontrols/kwStdCtrCombo.h"
#include "stdcontrols/kwStdCtrDateEdit.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwDateTime.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace talvex::test;

// ---- icons ----

TEST(IconTest, EveryBundledIconDrawsAndUnknownNamesGiveNone)
{
    const QStringList names = S_BundledIconNames();
    // These names must stay in the bundled set. The loop after this one covers the whole set, so a
    // newly added icon is checked without a change here.
    for (const char* needed : {"talvex", "document-open", "folder-open", "x-office-calendar", "go-previous", "go-next",
                               "go-jump", "document-revert", "dialog-information", "dialog-error"})
        EXPECT_TRUE(names.contains(QLatin1String(needed))) << needed;
    for (const QString& name : names) {
        // Whether the theme or the bundled set answers, the icon draws something at a small size.
        const QImage image = S_ThemeIcon(name).pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // An icon that fails to render can still give a valid image that is wholly transparent, so
        // one pixel with some alpha is looked for. Both loops stop at the first one found.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << name.toStdString();
    }
    EXPECT_TRUE(S_ThemeIcon(QStringLiteral("no-such-icon-anywhere")).isNull());
    // A name neither the theme nor the bundled set has falls back to the second name, drawn as that one.
    const QIcon fallback = S_ThemeIcon(QStringLiteral("no-such-icon-anywhere"), QStringLiteral("view-list"));
    ASSERT_FALSE(fallback.isNull());
    // Comparing the images shows that the fallback is the second name's own icon and not just any
    // icon.
    EXPECT_EQ(fallback.pixmap(16, 16).toImage(), S_ThemeIcon(QStringLiteral("view-list")).pixmap(16, 16).toImage());
    EXPECT_TRUE(S_ThemeIcon(QStringLiteral("no-such-icon-anywhere"), QStringLiteral("nor-this-one")).isNull());
    EXPECT_TRUE(S_BundledIcon(QStringLiteral("no-such-icon-anywhere")).isNull());
    EXPECT_FALSE(S_ApplicationIcon().pixmap(64, 64).isNull());
    S_InstallApplicationIcon();
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

// ---- read-only values ----

TEST(ReadOnlyLookTest, ReadOnlyControlsStayEnabledOnTheWindowColour)
{
    QLineEdit line(QStringLiteral("CUSTOMER"));
    QPlainTextEdit memo(QStringLiteral("42 rows"));
    for (QWidget* w : std::initializer_list<QWidget*>{&line, &memo}) {
        S_SetReadOnlyLook(*w);
        // A disabled field would look read-only too, but its text could not be selected or copied.
        EXPECT_TRUE(w->isEnabled()) << WidgetName(w);
        // The expected colour comes from the palette the application gives this kind of widget, so
        // the check does not depend on a particular style.
        EXPECT_EQ(w->palette().color(QPalette::Base), QApplication::palette(w).color(QPalette::Window))
            << WidgetName(w);
        S_SetReadOnlyLook(*w, false);
        EXPECT_EQ(w->palette().color(QPalette::Base), QApplication::palette(w).color(QPalette::Base)) << WidgetName(w);
    }
    S_SetReadOnlyLook(line);
    S_SetReadOnlyLook(memo);
    EXPECT_TRUE(line.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    S_SetReadOnlyLook(line, false);
    EXPECT_FALSE(line.isReadOnly());
}

TEST(ReadOnlyLookTest, AValueLongerThanItsDisplayFieldShowsFromItsBeginning)
{
    QLineEdit display, edit;
    // Set before the text, which shows that the look acts on later setText calls and not only on
    // the text present when it is applied.
    S_SetReadOnlyLook(display);
    for (QLineEdit* line : {&display, &edit}) {
        // Far narrower than the text, so the caret position decides which end of it is visible.
        line->resize(60, line->sizeHint().height());
        line->setText(QStringLiteral("<GENERIC_DOMAIN_CHAR_12> of a long table name"));
    }
    EXPECT_EQ(display.cursorPosition(), 0);
    // An edit the user types into keeps its caret at the end of what was set.
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
    S_SetReadOnlyLook(display, false);
    // With the look off the caret goes to the end again: 5 is the length of the new text.
    display.setText(QStringLiteral("typed"));
    EXPECT_EQ(display.cursorPosition(), 5);
}

// A list's current row is often shown twice (a new result, then its current row): the same value set
// again moves the caret to the end without a text change, and must not scroll the value to its end.
TEST(ReadOnlyLookTest, AValueSetAgainStillShowsFromItsBeginning)
{
    QWidget window;
    auto* display = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    S_SetReadOnlyLook(*display);
    const QString value = QStringLiteral("<GENERIC_DOMAIN_CHAR_12> of a long table name");
    display->setText(value);
    display->setText(value);
    EXPECT_EQ(display->cursorPosition(), 0);
    display->setCursorPosition(5);
    EXPECT_EQ(display->cursorPosition(), 0) << "moved by the program, not the user";
    // The user, in the field, moves the caret and selects as in any read-only value.
    window.show();
    window.activateWindow();
    display->setFocus();
    // A widget has the focus only while its window is active. Without this wait the following
    // checks could run against the unfocused behaviour.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(display->hasFocus());
    display->end(false);
    EXPECT_EQ(display->cursorPosition(), value.size());
    // Starts after the bracket at position 0 and takes seven characters. Selecting also moves the
    // caret, so the selection would be lost if the field still sent the caret back to the start.
    display->setSelection(1, 7);
    EXPECT_EQ(display->selectedText(), QStringLiteral("GENERIC"));
    // The focus moves away first, so that the next setText counts as the program's doing again; in
    // the focused field a moved caret is left alone.
    other->setFocus();
    display->setText(value);
    EXPECT_EQ(display->cursorPosition(), 0);
}

// ---- dates in windows ----

struct DateTimeTextCase
{
    const char* Name;
    QLocale Locale;
    const char* Expected;
};

using LocaleDateTimeText = ::testing::TestWithParam<DateTimeTextCase>;

// The day 24 cannot pass for a month, and the minute 3 and second 7 show whether zeros are filled
// in. The year has to appear in full even where the locale's short date has two digits.
TEST_P(LocaleDateTimeText, ShowsTheFullYearAndSeconds)
{
    const LocaleGuard locale(GetParam().Locale);
    EXPECT_EQ(S_LocaleDateTimeText(QDateTime(QDate(2026, 12, 24), QTime(14, 3, 7))),
              QString::fromUtf8(GetParam().Expected));
    // An invalid date-time gives an empty text, so a field without a value stays blank.
    EXPECT_EQ(S_LocaleDateTimeText(QDateTime()), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleDateTimeText,
    ::testing::Values(DateTimeTextCase{"German", QLocale(QLocale::German, QLocale::Germany), "24.12.2026 14:03:07"},
                      DateTimeTextCase{"English", QLocale(QLocale::English, QLocale::UnitedStates),
                                       "12/24/2026 2:03:07 PM"},
                      DateTimeTextCase{"Swedish", QLocale(QLocale::Swedish, QLocale::Sweden), "2026-12-24 14:03:07"}),
    ByName);

// ---- the custom controls' size hints ----

// A control with realistic content, and what must be visible of that content at the control's size.
struct ControlCase
{
    const char* Name;
    std::function<QWidget*(QWidget& AParent)> Create;
    std::function<void(QWidget& AControl)> ExpectContentFits;
};

int TextWidth(const QWidget& AWidget, const QString& AText)
{
    return AWidget.fontMetrics().horizontalAdvance(AText);
}

void ExpectButtonsShowWhole(QWidget& AGroup)
{
    // Two ways to lose text are covered: a button that reaches outside the group is clipped, and
    // one inside it can still be smaller than its label needs.
    for (const QRadioButton* b : AGroup.findChildren<QRadioButton*>()) {
        EXPECT_TRUE(AGroup.rect().contains(b->geometry())) << b->text().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->text().toStdString();
    }
}

// Both radio group cases use the same three buttons in three columns, so the frame width is the
// sole difference between them.
TRadioGroupKW* EditModes(QWidget& AParent, int AFrameWidth)
{
    auto* r = new TRadioGroupKW(&AParent);
    r->SetCaption(QStringLiteral("Edit Mode"));
    r->SetItems({QStringLiteral("Edit"), QStringLiteral("Insert Only"), QStringLiteral("Read Only")});
    r->SetColumns(3);
    r->SetFrameWidth(AFrameWidth);
    return r;
}

// The text's room: the inside of the frame less the margins the button and the up-down take.
int TextRoom(const TCustomEditWithButtonKW& AEdit)
{
    // With an inner width of 100 and margins of 2 and 20, for instance, 78 pixels are left.
    return AEdit.InnerRect().width() - AEdit.textMargins().left() - AEdit.textMargins().right();
}

// Squeezed, a character still shows beside the button; at its size hint the edit has the room of an edit
// without a button (a date fits whole).
void ExpectEditShowsText(QWidget& AControl, int ATextAtHint)
{
    // The cast is unchecked, so only cases whose control derives from TCustomEditWithButtonKW may
    // use this function.
    auto& edit = static_cast<TCustomEditWithButtonKW&>(AControl);
    EXPECT_GT(edit.ButtonAreaWidth(), 0);
    EXPECT_GE(edit.Button()->width(), edit.Button()->iconSize().width());
    // Has to come before the resize below, while the edit still has the width the squeezed layout
    // gave it. maxWidth() is the width of the font's widest character.
    EXPECT_GE(TextRoom(edit), edit.fontMetrics().maxWidth()) << edit.text().toStdString();
    edit.resize(edit.sizeHint());
    EXPECT_GE(TextRoom(edit), ATextAtHint) << edit.text().toStdString();
}

// An entry pairs a function that creates a control with a check that casts the widget back to the
// created type. Nothing verifies that cast at run time, so the two must be changed together.
const ControlCase cControls[] = {
    {"GlyphCheckBox",
     [](QWidget& AParent) -> QWidget* {
         auto* c = new TCoolCheckBoxKW(&AParent);
         c->SetCaption(QStringLiteral("&Whole words only"));
         return c;
     },
     [](QWidget& AControl) {
         auto& box = static_cast<TCoolCheckBoxKW&>(AControl);
         // The caption is measured without its ampersand, which marks the keyboard shortcut and
         // takes up no width.
         EXPECT_GE(box.width(), box.UncheckedGlyph().width() + 4 + TextWidth(box, QStringLiteral("Whole words only")));
         EXPECT_GE(box.height(), std::max(box.UncheckedGlyph().height(), box.fontMetrics().height()));
     }},
    {"RadioGroupStyled", [](QWidget& AParent) -> QWidget* { return EditModes(AParent, 0); }, ExpectButtonsShowWhole},
    {"RadioGroupFramed", [](QWidget& AParent) -> QWidget* { return EditModes(AParent, 1); }, ExpectButtonsShowWhole},
    {"GroupBoxFramed",
     [](QWidget& AParent) -> QWidget* {
         auto* g = new TGroupBoxKW(&AParent);
         g->SetCaption(QStringLiteral("Relationship Members"));
         g->SetFrameWidth(2);
         (new QVBoxLayout(g))->addWidget(new QLineEdit(QStringLiteral("CUSTOMER_NO"), g));
         return g;
     },
     [](QWidget& AControl) {
         auto& g = static_cast<TGroupBoxKW&>(AControl);
         // A group sized by its child alone could be narrower than its title, so the title with
         // the border on both sides is checked separately.
         EXPECT_GE(g.width(), QFontMetrics(g.CaptionFont()).horizontalAdvance(g.Caption()) +
                                  2 * TCustomFramedGroupKW::CaptionBorder);
         const auto* child = g.findChild<QLineEdit*>();
         EXPECT_TRUE(g.GetActualClientRect().contains(child->geometry()));
         EXPECT_GE(child->width(), child->minimumSizeHint().width());
     }},
    {"FramedPanel",
     [](QWidget& AParent) -> QWidget* {
         auto* p = new TPanelKW(&AParent);
         p->SetFrameWidth(3);
         // Frame and border have different widths, so a size hint that left out either one would
         // leave the label too little room.
         p->SetBorderWidth(5);
         (new QVBoxLayout(p))->addWidget(new QLabel(QStringLiteral("Extracting DD03L"), p));
         return p;
     },
     [](QWidget& AControl) {
         auto& p = static_cast<TPanelKW&>(AControl);
         const auto* label = p.findChild<QLabel*>();
         EXPECT_TRUE(p.GetActualClientRect().contains(label->geometry()));
         EXPECT_GE(label->width(), label->sizeHint().width());
     }},
    {"Calendar",
     [](QWidget& AParent) -> QWidget* {
         auto* c = new TCalendarKW(&AParent);
         c->SetShowWeekNumbers(true);
         c->SetShowToday(true);
         c->SetDate(QDate(2026, 9, 30));
         return c;
     },
     [](QWidget& AControl) {
         auto& cal = static_cast<TCalendarKW&>(AControl);
         // Column 0 is measured for Sunday, which QLocale numbers 7, while columns 1 to 6 match
         // Monday to Saturday directly. Longer day names are held to their first three characters.
         for (int k = 0; k < 7; ++k)
             EXPECT_GE(cal.CellRect(1, k).width(),
                       TextWidth(cal, QLocale().dayName(k == 0 ? 7 : k, QLocale::ShortFormat).left(3)))
                 << k;
         const auto* today = cal.findChild<QToolButton*>(QStringLiteral("clBtnToday"));
         EXPECT_GE(today->width(), today->sizeHint().width());
         EXPECT_GE(today->height(), today->sizeHint().height());
         // The Today button sits in the last two cells of the last week, clear of the other days' numbers (the
         // cells share the remainder pixel, so it may touch the last pixel column of the cell before).
         const QRect day = cal.CellRect(7, 4).translated(cal.contentsRect().topLeft());
         // right() is the last pixel column inside a QRect, not the one after it: a cell at x 100
         // with width 20 has right() 119, so a button starting at 119 shares one pixel and still
         // passes.
         EXPECT_GE(today->x(), day.right());
     }},
    {"EditWithButton",
     [](QWidget& AParent) -> QWidget* {
         auto* e = new TFileDirEditKW(&AParent);
         // Longer than what the check asks for: at its size hint the edit has to show the first 15
         // characters, not the whole path.
         e->setText(QStringLiteral("/home/user/exports/model"));
         return e;
     },
     [](QWidget& AControl) { ExpectEditShowsText(AControl, TextWidth(AControl, QStringLiteral("/home/user/expo"))); }},
    {"DateEdit",
     [](QWidget& AParent) -> QWidget* {
         auto* e = new TCustomDateEditKW(&AParent);
         e->SetShowUpDown(true);
         e->SetDate(QDateTime(QDate(2026, 12, 24), QTime()));
         return e;
     },
     [](QWidget& AControl) {
         ExpectEditShowsText(AControl, TextWidth(AControl, static_cast<QLineEdit&>(AControl).text()));
     }},
    {"Combo",
     [](QWidget& AParent) -> QWidget* {
         auto* c = new TCustomComboBoxKW(&AParent);
         // The first item added becomes the current one, so the longer second item is not on
         // display. The width has to allow for the whole list and not just for the item shown.
         c->addItems({QStringLiteral("Lookup"), QStringLiteral("Incremental search list")});
         return c;
     },
     [](QWidget& AControl) {
         EXPECT_GE(AControl.width(), TextWidth(AControl, QStringLiteral("Incremental search list")));
     }},
};

using ControlSizeHint = ::testing::TestWithParam<ControlCase>;

// In a layout squeezed to its minimum the control keeps room for its content.
TEST_P(ControlSizeHint, LeavesRoomForItsContentInASqueezedLayout)
{
    QWidget window;
    QWidget* control = GetParam().Create(window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(control);
    layout->addStretch();
    EXPECT_TRUE(control->sizeHint().isValid());
    EXPECT_LE(control->minimumSizeHint().width(), control->sizeHint().width()) << GetParam().Name;
    EXPECT_LE(control->minimumSizeHint().height(), control->sizeHint().height());
    ExpectWindowFitsItsLayout(window);
    window.show();
    // The layout's minimum size keeps the window from really becoming 1 by 1, so it ends up as
    // small as it can be. Events are processed afterwards so that the control has its final
    // geometry when it is checked.
    window.resize(1, 1);
    QApplication::processEvents();
    GetParam().ExpectContentFits(*control);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlSizeHint, ::testing::ValuesIn(cControls), ByName);

// ---- dialogs ----

struct DialogCase
{
    const char* Name;
    // The dialog is a local variable of Run, so the check is passed in and runs while the dialog
    // still exists. Returning the dialog would not work, as a QWidget cannot be copied.
    std::function<void(const std::function<void(QWidget&)>& ACheck)> Run;
};

const DialogCase cDialogs[] = {
    {"About",
     [](const auto& ACheck) {
         TfrmAboutKW about;
         about.rtfAddress->setPlainText(QStringLiteral("Quillory Data Tools\n12 Harbour Street\nBristol"));
         ACheck(about);
     }},
    {"StartParameters",
     [](const auto& ACheck) {
         Appl();
         TfrmApplStartParamKW help;
         help.Init({QStringLiteral("/Repository=<RepositoryName>\tOpens the repository"),
                    QStringLiteral("/Help\t\tThis message box")},
                   {QStringLiteral("IniFile: /home/user/.config/Quillory/talvex.ini")});
         ACheck(help);
     }},
    {"DateTime",
     [](const auto& ACheck) {
         TfrmDateTimeKW dialog;
         dialog.SetDateTime(QDateTime(QDate(2026, 12, 24), QTime(14, 3, 7)));
         ACheck(dialog);
     }},
    {"ProcessLog",
     [](const auto& ACheck) {
         TProcessLogKW log;
         log.SetDescription(QStringLiteral("Extracts the data dictionary of the source system"));
         log.RunProcess();
         log.SetMainAreaText(QStringLiteral("Reading tables"));
         log.AddHistoryInfoText(QStringLiteral("DD02L read"));
         ACheck(*log.ProcessLogForm());
         // Hidden again before the log goes out of scope, so that no process window stays open
         // during the tests that follow.
         log.HideProcessForm();
     }},
};

using DialogLayout = ::testing::TestWithParam<DialogCase>;

TEST_P(DialogLayout, MinimumSizeFitsTheLayout)
{
    GetParam().Run([](QWidget& ADialog) { ExpectWindowFitsItsLayout(ADialog); });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLayout, ::testing::ValuesIn(cDialogs), ByName);

TEST(ProcessLogLookTest, BusyWhileRunningAndFullWhenFinished)
{
    TProcessLogKW log;
    TProcessLogOptionsKW options = TProcessLogKW::DefaultOptions;
    // Works on a copy, so the shared defaults stay as they are, and the option is in place before
    // the run starts.
    options.Include(TProcessLogOptionKW::propNeverGetModal);
    log.SetOptions(options);
    log.RunProcess();
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    // With minimum and maximum both 0, a QProgressBar shows a moving bar instead of the share
    // done.
    EXPECT_EQ(form.pbProgress->maximum(), 0); // busy
    EXPECT_TRUE(form.pnlAVI->isVisible());
    log.FinishAndDisplayResults();
    // A maximum of 1 with the value 1 is a full bar. Raising the maximum from 0 is also what ends
    // the busy display.
    EXPECT_EQ(form.pbProgress->maximum(), 1);
    EXPECT_EQ(form.pbProgress->value(), 1);
    // Nothing shows work in progress any more.
    EXPECT_FALSE(form.Animate->Active());
    // isHidden() is true only if the panel itself was hidden, while a false isVisible() would also
    // result from closing the form around it.
    EXPECT_TRUE(form.pnlAVI->isHidden());
    log.HideProcessForm();
}

} // namespace

namespace {

// A window whose content asks for AWanted.
class TWantingWindow : public QDialog
{
public:
    explicit TWantingWindow(QSize AWanted) : FWanted(AWanted) {}
    QSize sizeHint() const override { return FWanted; }
    QSize minimumSizeHint() const override { return FWanted / 2; }

private:
    QSize FWanted;
};

TEST(WindowOpeningSize, TheContentsSizeBoundedToTheArea)
{
    struct TCase
    {
        const char* Name;
        QSize Wanted, Given, Area, Expected;
    };
    // Width and height are settled separately: the larger of the wanted and the given size, but no
    // more than the area. In the last case 400 by 300 and 1000 by 350 give 1000 by 350, which the
    // area cuts to 800 by 350.
    const TCase cases[] = {
        {"fits", {400, 300}, {}, {800, 600}, {400, 300}},
        {"too wide and tall", {1200, 900}, {}, {800, 600}, {800, 600}},
        {"a given bigger size is kept", {400, 300}, {500, 350}, {800, 600}, {500, 350}},
        {"a given smaller size is not", {400, 300}, {100, 80}, {800, 600}, {400, 300}},
        {"a given size beyond the area is bounded", {400, 300}, {1000, 350}, {800, 600}, {800, 350}},
    };
    for (const TCase& c : cases) {
        TWantingWindow w(c.Wanted);
        // A default QSize is invalid, with -1 for both sides, and leaves the window without a
        // given size. That is a different case from a given size that is too small.
        if (c.Given.isValid())
            w.resize(c.Given);
        EXPECT_EQ(S_OpeningSize(w, c.Area), c.Expected) << c.Name;
    }
    // A minimum beyond the area is lowered to it, so the window can take the bounded size.
    TWantingWindow big({300, 200});
    // The width starts from this minimum of 900 and is cut to the area's 800. The height stays at
    // the wanted 200, which lies above the minimum of 100.
    big.setMinimumSize(900, 100);
    EXPECT_EQ(S_OpeningSize(big, {800, 600}), QSize(800, 200));
    EXPECT_EQ(big.minimumWidth(), 800);
}

TEST(WindowOpeningSize, ModalWindowsOpenWithinTheScreen)
{
    // Meant to exceed the screen, so that the opened size has to be the window area itself. With
    // an area larger than this the equality below would not hold.
    TWantingWindow w({5000, 4000});
    QSize opened;
    // Runs in place of the modal loop and records the size the dialog has at that moment, then
    // ends it as rejected without waiting for input.
    TModalRunnerKW previous = S_SetModalRunner([&](QDialog& ADialog) {
        opened = ADialog.size();
        return int(QDialog::Rejected);
    });
    S_ShowModal(w);
    // The lambda refers to the local variable opened, so it has to be replaced before this
    // function can return, including through the ASSERT below.
    S_SetModalRunner(std::move(previous));
    const QRect area = S_WindowArea(w);
    ASSERT_TRUE(area.isValid());
    EXPECT_EQ(opened, area.size());
    EXPECT_LE(opened.width(), w.screen()->availableGeometry().width());
    EXPECT_LE(opened.height(), w.screen()->availableGeometry().height());
}

TEST(WindowPlacement, BesideTheOwnerNeverOverItWhereTheAreaHasRoom)
{
    struct TCase
    {
        const char* Name;
        QRect Owner;
        QSize Size, Minimum;
        QRect Expected;
        // Stays invalid unless a case sets it, which means that no part of the owner has to remain
        // visible.
        QRect KeepInSight{};
    };
    const QRect area(0, 0, 1000, 600);
    // An owner from x 100 to 500 puts the window at 500; a top of 500 plus the height 200 would
    // pass 600, so it moves up to 400. An owner ending at 900 leaves only 100 on the right, so the
    // window goes left to 500 - 300 = 200. With 200 free and a minimum of 150 the width shrinks
    // from 300 to 200. With 150 free and a minimum of 200 it stays 300 and starts at 1000 - 300 =
    // 700, over the owner.
    const TCase cases[] = {
        {"right, lined up with the top", {100, 50, 400, 300}, {300, 200}, {}, {500, 50, 300, 200}},
        {"right, kept in the area", {100, 500, 400, 100}, {300, 200}, {}, {500, 400, 300, 200}},
        {"left where the right is short", {500, 50, 400, 300}, {300, 200}, {}, {200, 50, 300, 200}},
        {"below where neither side has room", {100, 0, 800, 300}, {300, 200}, {}, {100, 300, 300, 200}},
        {"above where only the top has room", {100, 300, 800, 300}, {300, 200}, {}, {100, 100, 300, 200}},
        {"narrowed to the room down to its minimum", {0, 0, 800, 600}, {300, 200}, {150, 100}, {800, 0, 200, 200}},
        {"no room: the side with the most, whole", {0, 0, 850, 600}, {300, 200}, {200, 100}, {700, 0, 300, 200}},
        {"no room: beside the part kept in sight", {0, 0, 1000, 600}, {300, 200}, {200, 100}, {500, 50, 300, 200},
         {800, 50, 150, 60}},
        {"a part kept in sight changes nothing where the owner leaves room", {100, 50, 400, 300}, {300, 200}, {},
         {500, 50, 300, 200}, {400, 60, 90, 60}},
    };
    for (const TCase& c : cases) {
        const QRect placed = S_PlaceBesideRect(c.Owner, c.Size, area, c.Minimum, c.KeepInSight);
        EXPECT_EQ(placed, c.Expected) << c.Name;
        EXPECT_TRUE(area.contains(placed)) << c.Name;
        if (c.KeepInSight.isValid()) {
            // An owner that fills the area leaves no place beside it, so here only the part to
            // keep in sight must stay clear. In that case the window ends at 500 + 300 = 800, just
            // where the part begins.
            EXPECT_FALSE(placed.intersects(c.KeepInSight)) << c.Name;
        } else if (c.Name != std::string("no room: the side with the most, whole")) {
            // The case left out is the one where covering the owner cannot be avoided: the window
            // starts at 700 and the owner reaches to 850. Its name is compared as a std::string,
            // since two char pointers would be compared by address.
            EXPECT_FALSE(placed.intersects(c.Owner)) << c.Name;
        }
    }
}

} // namespace
