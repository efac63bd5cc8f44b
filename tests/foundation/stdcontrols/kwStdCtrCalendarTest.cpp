/*
 * Tests a calendar widget through key presses, button clicks and mouse clicks, and checks its
 * date, its layout and its painting. The fixture owns one calendar and counts OnChange, which
 * separates moving the date from choosing it: paging or stepping leaves the counter at zero, while
 * choosing a day raises it. Cell tests share one numbering, 1 to 42 over six weeks, which the
 * fixture turns into rows and columns. Year limits, ISO week numbers, colour events and the month
 * menu have their own tables. The menu runs through a replaceable runner, which a helper object
 * installs and later restores.
 */
#include "stdcontrols/kwStdCtrButtons.h"
#include "stdcontrols/kwStdCtrCalendar.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QDate Today; // an invalid date in a table stands for today

class CalendarTest : public ::testing::Test
{
protected:
    CalendarTest()
    {
        // Records both the number of calls and the last date, so a test can tell a date that
        // merely moved from one that was chosen.
        cal.OnChange = [this](TCustomCalendarKW&, const QDate& date) {
            ++changes;
            changed = date;
        };
    }
    // Day cells start at row 2, below the title and one further row. Cell 17, for example, has
    // index 16: 16 / 7 + 2 = row 4 and 16 % 7 = column 2.
    QPoint CellCentre(int n) const { return cal.CellRect((n - 1) / 7 + 2, (n - 1) % 7).center(); }
    // Looks the button up by its Qt object name and gives null if there is none, so a renamed
    // button breaks the tests that click it.
    QToolButton* Button(const char* name) const { return cal.findChild<QToolButton*>(QLatin1String(name)); }

    TCalendarKW cal;
    int changes = 0;
    QDate changed;
};

// --- navigation by keys and buttons ---

struct NavCase
{
    const char* Name;
    QDate Start;
    // Zero in the rows that click a button.
    int Key;
    Qt::KeyboardModifiers Shift;
    const char* Button; // clicked instead of the key when set
    QDate Expected;
    // Expected number of OnChange calls, counted from the start of the test and so including
    // SetDate.
    int Changes;
};
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.Name; }

class CalendarNavigationTest : public CalendarTest, public ::testing::WithParamInterface<NavCase>
{
};

TEST_P(CalendarNavigationTest, MovesTheDate)
{
    const NavCase& c = GetParam();
    // Raises no OnChange itself; otherwise the rows that expect zero calls would fail.
    cal.SetDate(c.Start);
    if (c.Button)
        Button(c.Button)->click();
    else
        QTest::keyClick(&cal, static_cast<Qt::Key>(c.Key), c.Shift);
    EXPECT_EQ(cal.Date(), c.Expected.isValid() ? c.Expected : QDate::currentDate());
    EXPECT_EQ(changes, c.Changes);
}

const Qt::KeyboardModifiers None = Qt::NoModifier, Ctrl = Qt::ControlModifier;

// A month or year step keeps the day where it can and otherwise takes the last day of the new
// month: 31 March 2024 goes back to 29 February, and 29 February 2024 a year back to 28 February
// 2023. Up and Down move by seven days. Ctrl+Home, Alt+Backspace and Ctrl+Z go to today without
// choosing it, whereas the today button, Space and Enter also choose.
INSTANTIATE_TEST_SUITE_P(
    KeysAndButtons, CalendarNavigationTest,
    ::testing::Values(
        NavCase{"PageUpToLeapFebruary", QDate(2024, 3, 31), Qt::Key_PageUp, None, nullptr, QDate(2024, 2, 29), 0},
        NavCase{"PageUpToFebruary", QDate(2023, 3, 31), Qt::Key_PageUp, None, nullptr, QDate(2023, 2, 28), 0},
        NavCase{"PageUpOverYearStart", QDate(2024, 1, 15), Qt::Key_PageUp, None, nullptr, QDate(2023, 12, 15), 0},
        NavCase{"PageDownOverYearEnd", QDate(2024, 12, 31), Qt::Key_PageDown, None, nullptr, QDate(2025, 1, 31), 0},
        NavCase{"CtrlPageUpFromLeapDay", QDate(2024, 2, 29), Qt::Key_PageUp, Ctrl, nullptr, QDate(2023, 2, 28), 0},
        NavCase{"CtrlPageDown", QDate(2024, 5, 12), Qt::Key_PageDown, Ctrl, nullptr, QDate(2025, 5, 12), 0},
        NavCase{"Left", QDate(2024, 3, 1), Qt::Key_Left, None, nullptr, QDate(2024, 2, 29), 0},
        NavCase{"Right", QDate(2024, 12, 31), Qt::Key_Right, None, nullptr, QDate(2025, 1, 1), 0},
        NavCase{"Up", QDate(2024, 3, 5), Qt::Key_Up, None, nullptr, QDate(2024, 2, 27), 0},
        NavCase{"Down", QDate(2024, 2, 27), Qt::Key_Down, None, nullptr, QDate(2024, 3, 5), 0},
        NavCase{"Home", QDate(2024, 3, 17), Qt::Key_Home, None, nullptr, QDate(2024, 3, 1), 0},
        NavCase{"End", QDate(2024, 2, 10), Qt::Key_End, None, nullptr, QDate(2024, 2, 29), 0},
        NavCase{"CtrlHome", QDate(2001, 2, 10), Qt::Key_Home, Ctrl, nullptr, Today, 0},
        NavCase{"AltBackspace", QDate(2001, 2, 10), Qt::Key_Backspace, Qt::AltModifier, nullptr, Today, 0},
        NavCase{"CtrlZ", QDate(2001, 2, 10), Qt::Key_Z, Ctrl, nullptr, Today, 0},
        NavCase{"ShiftLeftDoesNothing", QDate(2024, 3, 10), Qt::Key_Left, Qt::ShiftModifier, nullptr, QDate(2024, 3, 10), 0},
        NavCase{"SpaceChooses", QDate(2024, 3, 10), Qt::Key_Space, None, nullptr, QDate(2024, 3, 10), 1},
        NavCase{"EnterChooses", QDate(2024, 3, 10), Qt::Key_Return, None, nullptr, QDate(2024, 3, 10), 1},
        NavCase{"PriorMonthButton", QDate(2024, 3, 31), 0, None, "clBtnLeft", QDate(2024, 2, 29), 0},
        NavCase{"NextMonthButton", QDate(2024, 1, 31), 0, None, "clBtnRight", QDate(2024, 2, 29), 0},
        NavCase{"PriorYearButton", QDate(2024, 2, 29), 0, None, "clBtnPrevYear", QDate(2023, 2, 28), 0},
        NavCase{"NextYearButton", QDate(2024, 12, 31), 0, None, "clBtnNextYear", QDate(2025, 12, 31), 0},
        NavCase{"TodayButtonChooses", QDate(2001, 2, 10), 0, None, "clBtnToday", Today, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// Enter and Escape belong to a popped-up calendar (reported to its OnKeyDown and consumed) and otherwise
// reach the window around it.
TEST_F(CalendarTest, EnterAndEscapeOfAPoppedUpCalendar)
{
    struct
    {
        bool PoppedUp;
        Qt::Key Key;
        bool Accepted;
        int Changes;
    } cases[] = {{true, Qt::Key_Return, true, 0}, {true, Qt::Key_Escape, true, 0},
                 {false, Qt::Key_Return, false, 1}, {false, Qt::Key_Escape, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PoppedUp << " " << c.Key);
        // The four passes share one fixture, so the counter has to start again each time.
        changes = 0;
        QList<int> seen;
        cal.SetPoppedUp(c.PoppedUp);
        cal.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { seen << key; };
        // Built by hand because the accepted flag is read after delivery, which QTest::keyClick
        // does not offer.
        QKeyEvent press(QEvent::KeyPress, c.Key, Qt::NoModifier);
        QCoreApplication::sendEvent(&cal, &press);
        EXPECT_EQ(press.isAccepted(), c.Accepted);
        EXPECT_EQ(seen, QList<int>{c.Key});
        // Enter chooses the date only in a calendar that is not popped up; popped up, it is
        // consumed without an OnChange.
        EXPECT_EQ(changes, c.Changes);
    }
}

TEST_F(CalendarTest, OnKeyDownCanConsumeAKey)
{
    cal.SetDate(QDate(2024, 3, 10));
    cal.OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        // The key arrives by reference, and setting it to 0 swallows it: PageUp has no effect
        // while PageDown still moves to April.
        if (key == Qt::Key_PageUp)
            key = 0;
    };
    QTest::keyClick(&cal, Qt::Key_PageUp);
    EXPECT_EQ(cal.Date(), QDate(2024, 3, 10));
    QTest::keyClick(&cal, Qt::Key_PageDown);
    EXPECT_EQ(cal.Date(), QDate(2024, 4, 10));
}

TEST_F(CalendarTest, PopupCalendarReportsPressesOutsideAndCloses)
{
    cal.SetPopup(true);
    cal.SetDate(QDate(2024, 9, 10));
    cal.show();
    QList<QPoint> presses;
    cal.OnMouseDown = [&](QMouseEvent& e) { presses << e.position().toPoint(); };
    // The first of September is in cell 7, so cell 17 holds day 17 - 7 + 1 = 11. Clicking it
    // chooses the day but leaves the calendar open.
    QTest::mouseClick(&cal, Qt::LeftButton, Qt::NoModifier, CellCentre(17));
    EXPECT_EQ(cal.Date(), QDate(2024, 9, 11));
    EXPECT_TRUE(cal.isVisible());
    // A press outside is still reported to OnMouseDown, in the calendar's own coordinates, and
    // then closes the popup without touching the date or raising OnChange.
    QTest::mousePress(&cal, Qt::LeftButton, Qt::NoModifier, QPoint(-10, -10));
    EXPECT_EQ(presses, (QList<QPoint>{CellCentre(17), QPoint(-10, -10)}));
    EXPECT_FALSE(cal.isVisible());
    EXPECT_EQ(cal.Date(), QDate(2024, 9, 11));
    EXPECT_EQ(changes, 1);
}

// --- year limits ---

TEST_F(CalendarTest, YearLimits)
{
    struct
    {
        // True lets any year through, whatever Min and Max say.
        bool Ignore;
        int Min, Max;
        QDate Set, Expected;
    } cases[] = {
        {false, 1950, 2049, QDate(2070, 5, 12), QDate(2049, 5, 12)},
        {false, 1950, 2049, QDate(1900, 1, 1), QDate(1950, 1, 1)},
        {false, 1950, 2049, QDate(2052, 2, 29), QDate(2049, 2, 28)}, // no 29 February in the limit year
        {false, 1950, 2049, QDate(2000, 7, 4), QDate(2000, 7, 4)},
        {true, 1950, 2049, QDate(2070, 5, 12), QDate(2070, 5, 12)},
        {false, 0, 0, QDate(2070, 5, 12), QDate(2070, 5, 12)}, // unset limits keep the year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set.toString(Qt::ISODate).toStdString());
        // A new calendar for each row, so that no limit or date is carried over from the row
        // before.
        TCalendarKW limited;
        limited.SetIgnoreMinMaxYear(c.Ignore);
        limited.SetMinYear(c.Min);
        limited.SetMaxYear(c.Max);
        limited.SetDate(c.Set);
        EXPECT_EQ(limited.Date(), c.Expected);
    }
}

TEST_F(CalendarTest, NavigationStaysWithinTheYearLimits)
{
    cal.SetIgnoreMinMaxYear(false);
    cal.SetMinYear(1950);
    cal.SetMaxYear(2049);
    cal.SetDate(QDate(2049, 12, 31));
    QTest::keyClick(&cal, Qt::Key_PageDown, Qt::ControlModifier);
    // One year on would be 2050; it is brought back to 2049 with day and month kept, so the date
    // does not move.
    EXPECT_EQ(cal.Date(), QDate(2049, 12, 31));
    QTest::keyClick(&cal, Qt::Key_Right);
    // Only the year is limited. The next day is 1 January 2050, and with the year set back to 2049
    // it becomes 1 January 2049.
    EXPECT_EQ(cal.Date(), QDate(2049, 1, 1));
    cal.SetDate(QDate(1950, 3, 1));
    Button("clBtnPrevYear")->click();
    EXPECT_EQ(cal.Date(), QDate(1950, 3, 1));
}

// --- cells, hit-testing and week numbers ---

TEST_F(CalendarTest, CellsOfAMonthStartingOnSunday)
{
    // 1 September 2024 is a Sunday.
    const int firstCells[] = {1, 7, 6, 5, 4, 3, 2}; // by the first day of the week, Sunday first
    // The pass number is the weekday in the first column, Sunday being 0. With Monday first,
    // Sunday falls in the seventh column, so the month starts in cell 7; with Saturday first it
    // starts in cell 2.
    for (int ws = 0; ws < 7; ++ws) {
        SCOPED_TRACE(ws);
        cal.SetWeekStarts(static_cast<TDayTypeKW>(ws));
        // A different day of the month in each pass; the cells depend on the month and the first
        // weekday, not on the selected day.
        cal.SetDate(QDate(2024, 9, 1 + ws));
        ASSERT_EQ(cal.FirstCell(), firstCells[ws]);
        // September has 30 days, so its last cell is 29 after its first.
        EXPECT_EQ(cal.LastCell(), firstCells[ws] + 29);
        EXPECT_EQ(cal.CellDay(cal.FirstCell()), 1);
        EXPECT_EQ(cal.CellDay(cal.LastCell()), 30);
        // Cells outside the month carry the neighbours' day numbers: 1 follows the 30th, and going
        // back from the first cell they run down from 31, the end of August.
        EXPECT_EQ(cal.CellDay(cal.LastCell() + 1), 1);
        for (int n = cal.FirstCell() - 1, day = 31; n >= 1; --n, --day)
            EXPECT_EQ(cal.CellDay(n), day) << "cell " << n;
    }
}

struct ClickCase
{
    const char* Name;
    QDate Start;
    // Whether the days of the neighbouring months are displayed, which also decides if a click on
    // them does anything.
    bool ShowInactive;
    // Cell number from 1 to 42, as taken by CellCentre.
    int Cell;
    QDate Expected;
    int Changes;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.Name; }

class CalendarClickTest : public CalendarTest, public ::testing::WithParamInterface<ClickCase>
{
};

// Week starts on Monday: September 2024 fills cells 7 to 36, 26-31 August before, 1-6 October after.
TEST_P(CalendarClickTest, ClickOnACellCentre)
{
    const ClickCase& c = GetParam();
    cal.SetDate(c.Start);
    cal.SetShowInactive(c.ShowInactive);
    cal.show();
    QTest::mouseClick(&cal, Qt::LeftButton, Qt::NoModifier, CellCentre(c.Cell));
    EXPECT_EQ(cal.Date(), c.Expected);
    EXPECT_EQ(changes, c.Changes);
    // The recorded date is filled in by OnChange alone, so it says nothing when no call is
    // expected.
    if (c.Changes > 0) {
        EXPECT_EQ(changed, c.Expected);
    }
}

// A click on a day of the month chooses it, even if it is already selected. A displayed day of
// another month is just moved to: cell 6 leads to 31 August and cell 42 to 6 October (42 - 36),
// both without OnChange. While those days are hidden the same cells do nothing.
INSTANTIATE_TEST_SUITE_P(
    Cells, CalendarClickTest,
    ::testing::Values(ClickCase{"DayOfTheMonth", QDate(2024, 9, 1), false, 16, QDate(2024, 9, 10), 1},
                      ClickCase{"SelectedDay", QDate(2024, 9, 1), false, 7, QDate(2024, 9, 1), 1},
                      ClickCase{"LastDay", QDate(2024, 9, 20), false, 36, QDate(2024, 9, 30), 1},
                      ClickCase{"PriorMonthDayShown", QDate(2024, 9, 1), true, 6, QDate(2024, 8, 31), 0},
                      ClickCase{"PriorMonthDayHidden", QDate(2024, 9, 1), false, 6, QDate(2024, 9, 1), 0},
                      ClickCase{"NextMonthDayShown", QDate(2024, 9, 30), true, 42, QDate(2024, 10, 6), 0},
                      ClickCase{"NextMonthDayHidden", QDate(2024, 9, 30), false, 42, QDate(2024, 9, 30), 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CalendarTest, ClickOutsideTheDayCellsChoosesNothing)
{
    cal.SetDate(QDate(2024, 9, 10));
    cal.show();
    // Row 1 lies directly above the first row of days. The second click, at x = 1, falls in the
    // border, because the cells begin further right.
    QTest::mouseClick(&cal, Qt::LeftButton, Qt::NoModifier, cal.CellRect(1, 3).center());
    QTest::mouseClick(&cal, Qt::LeftButton, Qt::NoModifier, QPoint(1, cal.height() - 2));
    EXPECT_EQ(cal.Date(), QDate(2024, 9, 10));
    EXPECT_EQ(changes, 0);
}

TEST(CalendarWeekNumbers, IsoWeeksOverTheYearBoundaries)
{
    struct
    {
        QDate Month;
        // One number for each of the six rows of days, including rows that reach into the next
        // month: the last row of December 2020 is already week 1.
        std::array<int, 6> Weeks;
    } cases[] = {
        {QDate(2021, 1, 5), {53, 1, 2, 3, 4, 5}},     // 1 January in week 53 of the year before
        {QDate(2022, 1, 31), {52, 1, 2, 3, 4, 5}},    // ... in week 52
        {QDate(2027, 1, 1), {53, 1, 2, 3, 4, 5}},     // ... after a 53-week year
        {QDate(2026, 1, 9), {1, 2, 3, 4, 5, 6}},      // 1 January on a Thursday
        {QDate(2020, 12, 1), {49, 50, 51, 52, 53, 1}}, // a 53-week year
        {QDate(2019, 12, 24), {48, 49, 50, 51, 52, 1}},
        {QDate(2024, 9, 15), {35, 36, 37, 38, 39, 40}},
    };
    // Called without a calendar object. The day within the month has no influence, which is why
    // the table uses varying ones.
    for (const auto& c : cases)
        EXPECT_EQ(TCustomCalendarKW::WeekNumbersOfMonth(c.Month), c.Weeks) << c.Month.toString(Qt::ISODate).toStdString();
}

// --- layout, painting, colours ---

TEST_F(CalendarTest, ColumnWidthsShareTheRemainder)
{
    // Whole pixels are shared out from the left: 142 = 7 * 20 + 2 and columns 0 to 2 get 21, 130 =
    // 7 * 18 + 4 and columns 0 to 4 get 19.
    struct
    {
        bool WeekNumbers;
        int Width;
        std::array<int, 7> Widths;
    } cases[] = {{false, 142, {21, 21, 21, 20, 20, 20, 20}}, {true, 130, {19, 19, 19, 19, 19, 18, 18}}};
    // The figures in the table hold for this default size only: 150 less a border of 4 on both
    // sides leaves 142.
    ASSERT_EQ(cal.size(), QSize(150, 170));
    for (const auto& c : cases) {
        cal.SetShowWeekNumbers(c.WeekNumbers);
        EXPECT_EQ(cal.CalendarWidth(), c.Width);
        // The week numbers take another 12 pixels after the border of 4, which is also why the
        // width drops from 142 to 130.
        int left = c.WeekNumbers ? 16 : 4;
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(cal.CellRect(5, k).width(), c.Widths[k]) << k;
            EXPECT_EQ(cal.CellRect(5, k).left(), left) << k;
            left += c.Widths[k];
        }
        int height = 0;
        for (int j = 0; j < 8; ++j)
            height += cal.CellRect(j, 0).height();
        // The eight rows together fill the height between the upper and the lower border of 4
        // pixels.
        EXPECT_EQ(height, cal.height() - 8);
        EXPECT_EQ(cal.CellRect(0, 0).top(), 4);
    }
}

TEST_F(CalendarTest, TodayButtonCoversTheLastTwoCells)
{
    QToolButton* today = Button("clBtnToday");
    // The calendar is never shown here, so isVisible would be false in any case; isHidden tells
    // whether the button itself is hidden.
    EXPECT_TRUE(today->isHidden());
    cal.SetShowToday(true);
    EXPECT_FALSE(today->isHidden());
    // As wide as the last two columns, in the bottom right corner.
    const QRect last = cal.CellRect(7, 5).united(cal.CellRect(7, 6));
    // The left edge is measured back from the right border, not copied from the cell in column 5.
    EXPECT_EQ(today->geometry(), QRect(QPoint(cal.width() - last.width() - 4, last.top()), last.size()));
    // QRect::bottom() is the last row inside the rectangle, so a border of 4 pixels gives height -
    // 5.
    EXPECT_EQ(today->geometry().bottom(), cal.height() - 5);
}

TEST_F(CalendarTest, PaintsTheTitleBandAndTheSelectedDay)
{
    // A colour set by the test makes the title band recognisable whatever the default is.
    cal.Colors().SetColor(TCalColorKW::TopPanel, QColor(0, 128, 0));
    cal.SetDate(QDate(2024, 9, 10));
    const QImage tenth = cal.grab().toImage();
    cal.SetDate(QDate(2024, 9, 11));
    const QImage eleventh = cal.grab().toImage();
    // One pixel in from the corner lies outside the band, in the white border.
    EXPECT_EQ(tenth.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(tenth.pixelColor(cal.width() / 2, cal.CellRect(0, 0).bottom()), QColor(0, 128, 0));
    // The button face moves with the selection: the cells of 10 and 11 September look different.
    for (const QRect& cell : {cal.CellRect(4, 1), cal.CellRect(4, 2)}) {
        int differing = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                differing += tenth.pixel(x, y) != eleventh.pixel(x, y);
        // More than one pixel row's worth must differ, so that a few stray pixels are not taken
        // for the moved button face.
        EXPECT_GT(differing, cell.width());
    }
}

TEST(CalendarColors, ChangeEvents)
{
    TCalendarColorsKW colors;
    int fired = 0;
    colors.OnChange = [&] { ++fired; };
    EXPECT_EQ(colors.Color(TCalColorKW::TopPanel), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(colors.Color(TCalColorKW::InactiveDays), QColor(128, 128, 128));
    colors.SetColor(TCalColorKW::Weekend, Qt::red); // unchanged
    EXPECT_EQ(fired, 0);
    colors.SetColor(TCalColorKW::Weekend, Qt::blue);
    EXPECT_EQ(fired, 1);
    // Until EndUpdate the changes are stored without an event; the two colours set in between then
    // cause a single call.
    colors.BeginUpdate();
    colors.SetColor(TCalColorKW::Days, Qt::green);
    colors.SetColor(TCalColorKW::DayNames, Qt::green);
    EXPECT_EQ(fired, 1);
    colors.EndUpdate();
    EXPECT_EQ(fired, 2);
    TCalendarColorsKW copy;
    // Counts into the same variable, so an event raised by Assign would show; the colours are
    // taken over silently.
    copy.OnChange = [&] { ++fired; };
    copy.Assign(colors);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(copy.Color(TCalColorKW::Weekend), QColor(Qt::blue));
}

// --- month menu ---

class MonthMenuChoice
{
public:
    // Replaces the popup runner for the object's lifetime. When the menu would open, the runner
    // notes the month number stored in each action and answers with the action at the given
    // position, or null for a cancelled menu. The lambda keeps this pointer, so the object must
    // stay in place while installed.
    explicit MonthMenuChoice(int position)
    {
        FPrevious = S_SetPopupMenuRunner([this, position](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* a : menu.actions())
                Months << a->data().toInt();
            // QList::value gives null for a position beyond the last entry instead of failing.
            return position < 0 ? nullptr : menu.actions().value(position);
        });
    }
    // Runs at the end of each loop pass below, so the next pass installs its own runner over the
    // original one.
    ~MonthMenuChoice() { S_SetPopupMenuRunner(std::move(FPrevious)); }
    QList<int> Months;

private:
    TPopupMenuRunnerKW FPrevious;
};

// The menu offers seven months, from three before to three after the current one, so position 3
// changes nothing. Crossing the year boundary changes the year: from March 2024 position 0 is
// December 2023, from November position 6 is February 2025. The day is cut to the month's length,
// 31 March becoming 30 June.
TEST_F(CalendarTest, MonthMenuFromTheTitle)
{
    struct
    {
        QDate Start;
        int Position;
        QList<int> Months;
        QDate Expected;
    } cases[] = {
        {QDate(2024, 3, 31), 0, {12, 1, 2, 3, 4, 5, 6}, QDate(2023, 12, 31)},
        {QDate(2024, 3, 31), 2, {12, 1, 2, 3, 4, 5, 6}, QDate(2024, 2, 29)},
        {QDate(2024, 3, 31), 6, {12, 1, 2, 3, 4, 5, 6}, QDate(2024, 6, 30)},
        {QDate(2024, 11, 15), 6, {8, 9, 10, 11, 12, 1, 2}, QDate(2025, 2, 15)},
        {QDate(2024, 11, 15), 3, {8, 9, 10, 11, 12, 1, 2}, QDate(2024, 11, 15)},
        {QDate(2024, 11, 15), -1, {8, 9, 10, 11, 12, 1, 2}, QDate(2024, 11, 15)}, // cancelled
    };
    cal.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Position);
        cal.SetDate(c.Start);
        MonthMenuChoice choice(c.Position);
        QTest::mouseClick(&cal, Qt::LeftButton, Qt::NoModifier, QPoint(cal.width() / 2, cal.CellRect(0, 0).center().y()));
        EXPECT_EQ(choice.Months, c.Months);
        EXPECT_EQ(cal.Date(), c.Expected);
    }
    // Picking a month moves the date but does not choose it.
    EXPECT_EQ(changes, 0);
}

} // namespace
