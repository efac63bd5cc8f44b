/*
 * Checks the date edit from its free helpers up to its popups. Reading Date() parses the typed
 * text, rewrites it in the locale's format and reports through OnSetDate, or throws and leaves the
 * text alone; SetDate goes the other way. The parse cases run under a locale guard and a fixed
 * epoch, so their results do not hang on the machine's settings. Later fixtures show a real
 * window, because key steps, focus changes and popups need an active one; there a bad text leads
 * to a message box. The last tests cover the date-time dialog used when a time is allowed.
 */
#include "../ApplFixture.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "WallClock.h"
#include "db/Field.h"
#include "stdcontrols/kwStdCtrDateEdit.h"
#include "utils/kwError.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QWindow>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace talvex::test;
using talvex::test::PrintTo;
using R = TRequiredFieldKW;

const QLocale German(QLocale::German, QLocale::Germany);   // dd.MM.yy
const QLocale British(QLocale::English, QLocale::UnitedKingdom); // dd/MM/yyyy
const QLocale American(QLocale::English, QLocale::UnitedStates); // M/d/yy, 12-hour clock
const QLocale Swedish(QLocale::Swedish, QLocale::Sweden);    // yyyy-MM-dd

const TRequiredFieldsKW MonthDay{R::rfMonthKW, R::rfDayKW};
const TRequiredFieldsKW All{R::rfYearKW, R::rfMonthKW, R::rfDayKW};

// The controls give readings without a zone (see WallClock.h).
QDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return WallClock(QDate(y, m, d), QTime(h, n, s)); }

// --- free helpers ---

TEST(DateEditHelperTest, TwoDigitYearsLieInTheEpochsHundredYears)
{
    // A two-digit year lands in the hundred years that begin with the epoch: for 1976, 76 gives
    // 1976, but 75 would lie before the start and becomes 2075. Epoch 0 takes the century of the
    // third argument, so 5 with 2024 gives 2005. A negative epoch leaves the year alone, and a
    // year above 99 such as 150 is kept too.
    struct
    {
        int Year, Epoch, Expected;
    } const cases[] = {{75, 1976, 2075}, {76, 1976, 1976}, {99, 1976, 1999}, {0, 1950, 2000}, {49, 1950, 2049},
                       {5, 0, 2005},     {99, 0, 2099},     {5, -1, 5},       {150, 1976, 150}, {1850, 1976, 1850}};
    for (const auto& c : cases)
        EXPECT_EQ(S_YearInEpoch(c.Year, c.Epoch, 2024), c.Expected) << c.Year << " in " << c.Epoch;
}

TEST(DateEditHelperTest, TimeElementsComeInTheFormatsOrderOnce)
{
    // H, N and S stand for hour, minute and second in the order of their first appearance. Text in
    // quotes is skipped, so the h in "H 'h' mm 'min'" adds nothing; AM/PM marks and the zone give
    // no letter, and a repeated element counts once.
    struct
    {
        const char* Format;
        const char* Expected;
    } const cases[] = {{"HH:mm:ss", "HNS"}, {"h:mm:ss AP t", "HNS"}, {"mm:HH", "NH"},
                       {"H 'h' mm 'min'", "HN"}, {"h:mm h:mm", "HN"}, {"AP", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(S_TimeElementsOfFormat(QString::fromLatin1(c.Format)), QString::fromLatin1(c.Expected)) << c.Format;
}

TEST(DateEditHelperTest, DateOrderAndTodayStringFollowTheLocale)
{
    struct
    {
        QLocale Locale;
        TDateOrderKW Order;
        const char* Today;
    } const cases[] = {{German, TDateOrderKW::doDMYkw, "."},
                       {British, TDateOrderKW::doDMYkw, "/"},
                       {American, TDateOrderKW::doMDYkw, "/"},
                       {Swedish, TDateOrderKW::doYMDkw, "-"}};
    for (const auto& c : cases) {
        const LocaleGuard locale(c.Locale);
        const TCustomDateEditKW edit;
        EXPECT_EQ(edit.DateOrder(), c.Order) << c.Locale.name().toStdString();
        EXPECT_EQ(edit.TodayString(), QLatin1String(c.Today));
    }
}

// --- parsing ---

struct ParseCase
{
    const char* Name;
    const QLocale* Locale;
    const char* Text;
    int Y, M, D; // 0: this year, this month, today's day
    int H = 0, N = 0, S = 0;
    const char* Error = nullptr; // the message when the text is refused
    // The text is accepted but stands for no date at all. Zeros in Y, M and D cannot express this,
    // since they mean today's values.
    bool NoDate = false;
    TRequiredFieldsKW Required = MonthDay;
    bool TimeAllowed = false;
    bool MonthYear = false;
    // A fixed window of 1976 to 2075 keeps the two-digit cases from shifting with the year of the
    // run.
    int Epoch = 1976;
};

using DateParseTest = ::testing::TestWithParam<ParseCase>;

TEST_P(DateParseTest, TypedTextGivesTheDateOrIsRefused)
{
    const ParseCase& c = GetParam();
    const LocaleGuard locale(*c.Locale);
    TCustomDateEditKW edit;
    edit.SetEpoch(c.Epoch);
    edit.SetRequiredFields(c.Required);
    edit.SetTimeAllowed(c.TimeAllowed);
    if (c.MonthYear)
        edit.SetDateFormatSet(TDateFormatSet::dfMonthYear);
    int assigned = 0;
    edit.OnSetDate = [&](TCustomDateEditKW&) { ++assigned; };
    const QString text = QString::fromUtf8(c.Text);
    edit.setText(text);
    if (c.Error) {
        // A refused text throws from Date(), stays in the edit unchanged and must not reach
        // OnSetDate.
        EXPECT_EQ(MessageOf<ESchemabankError>([&] { edit.Date(); }), QString::fromUtf8(c.Error));
        EXPECT_EQ(edit.text(), text);
        EXPECT_EQ(assigned, 0);
        return;
    }
    const QDate today = QDate::currentDate();
    const QDateTime expected =
        c.NoDate ? QDateTime()
                 : WallClock(QDate(c.Y ? c.Y : today.year(), c.M ? c.M : today.month(), c.D ? c.D : today.day()),
                             QTime(c.H, c.N, c.S));
    // Date() has to be called first: it does the parsing and puts the text into the locale's form,
    // so "3/4,2024" shows as 03.04.24 afterwards. Clearing counts as one assignment too.
    EXPECT_EQ(edit.Date(), expected);
    EXPECT_EQ(edit.text(), c.NoDate ? QString() : edit.FormatDate(expected));
    EXPECT_EQ(assigned, 1);
}

// Messages quote the token in upper case, so "1feb98", a single token in the day's place, is
// refused as 1FEB98. A required field changes the reason: x.2.2024 is an invalid day when nothing
// is required, but a missing one when the day is. A month out of range also counts as missing, so
// 13/1/2024 in American order reports that the month is required. Seconds left out are zero, and
// AM or PM may stand before the hour: AM 12:15 is a quarter past midnight.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateParseTest,
    ::testing::Values(
        ParseCase{"TwoDigitYearAfterTheEpochStart", &German, "1.2.03", 2003, 2, 1},
        ParseCase{"TwoDigitYearAtTheEpochStart", &German, "1.1.76", 1976, 1, 1},
        ParseCase{"TwoDigitYearBeforeTheEpochStart", &German, "31-12-75", 2075, 12, 31},
        ParseCase{"FourDigitYearAsWritten", &German, "3 4 1850", 1850, 4, 3},
        ParseCase{"AnySeparator", &German, "3/4,2024", 2024, 4, 3},
        ParseCase{"MonthName", &British, "1 feb 98", 1998, 2, 1},
        ParseCase{"MonthNameGluedToTheDayIsOneToken", &British, "1feb98", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"1FEB98\"\r\nDay is required"},
        ParseCase{"MissingYearIsThisYear", &German, "1/2", 0, 2, 1},
        ParseCase{"MonthDayYear", &American, "12/5", 0, 12, 5},
        ParseCase{"ExtraTokenIgnoredWithoutTime", &American, "12/5/2024/7", 2024, 12, 5},
        ParseCase{"YearMonthDay", &Swedish, "2024-03-09", 2024, 3, 9},
        ParseCase{"EpochZeroIsThisCentury", &German, "1.1.05", QDate::currentDate().year() / 100 * 100 + 5, 1, 1, 0,
                  0, 0, nullptr, false, MonthDay, false, false, 0},
        ParseCase{"NegativeEpochKeepsTheYear", &German, "1.1.1905", 1905, 1, 1, 0, 0, 0, nullptr, false, MonthDay,
                  false, false, -1},
        ParseCase{"TodayString", &German, ".", 0, 0, 0},
        ParseCase{"TodayStringWithTimeHasNoTime", &German, ".", 0, 0, 0, 0, 0, 0, nullptr, false, MonthDay, true},
        ParseCase{"EmptyWithRequiredFieldsClears", &German, "", 0, 0, 0, 0, 0, 0, nullptr, true},
        ParseCase{"BlankWithRequiredFieldsClears", &German, "  ", 0, 0, 0, 0, 0, 0, nullptr, true},
        ParseCase{"EmptyWithoutRequiredFieldsIsToday", &German, "", 0, 0, 0, 0, 0, 0, nullptr, false, {}},
        ParseCase{"DayOutOfRangeIsTodaysDayUnlessRequired", &American, "1/2024", 2024, 1, 0, 0, 0, 0, nullptr, false,
                  {R::rfMonthKW}},
        ParseCase{"ImpossibleDate", &German, "31.02.2024", 0, 0, 0, 0, 0, 0, "Invalid Date: \"31.02.2024\""},
        ParseCase{"YearBeyond9999", &German, "1.2.10000", 0, 0, 0, 0, 0, 0, "Invalid Date: \"1.2.10000\""},
        ParseCase{"DayNotANumber", &German, "x.2.2024", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"X\"\r\nInvalid day", false, {}},
        ParseCase{"RequiredDayReplacesInvalidDay", &German, "x.2.2024", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"X\"\r\nDay is required"},
        ParseCase{"MonthNotANumber", &German, "1.2x.2024", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"2X\"\r\nInvalid month"},
        ParseCase{"UnknownMonthName", &British, "1 xyz 2024", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"XYZ\"\r\nInvalid month name"},
        ParseCase{"MonthOutOfRangeIsMissing", &American, "13/1/2024", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"13\"\r\nMonth is required"},
        ParseCase{"YearNotANumber", &German, "1.2.abc", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"ABC\"\r\nInvalid year"},
        ParseCase{"RequiredYearNamesTheWholeText", &German, "1.2", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"1.2\"\r\nYear is required", false, All},
        ParseCase{"DateAndTime", &German, "1.2.2024 13:45", 2024, 2, 1, 13, 45, 0, nullptr, false, MonthDay, true},
        ParseCase{"DateWithoutTime", &German, "1.2.2024", 2024, 2, 1, 0, 0, 0, nullptr, false, MonthDay, true},
        ParseCase{"SeventhTokenRefused", &German, "1.2.2024 13:45:10 5", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"5\"\r\nInvalid DateTime Element", false, MonthDay, true},
        ParseCase{"HourTooLarge", &German, "1.2.2024 24:00", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"24\"\r\nInvalid hour", false, MonthDay, true},
        ParseCase{"MinuteTooLarge", &German, "1.2.2024 10:60", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"60\"\r\nInvalid minute", false, MonthDay, true},
        ParseCase{"SecondNotANumber", &German, "1.2.2024 10:05:x", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"X\"\r\nInvalid second", false, MonthDay, true},
        ParseCase{"Afternoon", &American, "2/1/2024 1:30 pm", 2024, 2, 1, 13, 30, 0, nullptr, false, MonthDay, true},
        ParseCase{"TwelveNoon", &American, "2/1/2024 12:00 PM", 2024, 2, 1, 12, 0, 0, nullptr, false, MonthDay, true},
        ParseCase{"TwelveMidnight", &American, "2/1/2024 AM 12:15", 2024, 2, 1, 0, 15, 0, nullptr, false, MonthDay,
                  true},
        ParseCase{"SecondDesignatorRefused", &American, "2/1/2024 1 PM am", 0, 0, 0, 0, 0, 0,
                  "The format of the Date is not valid: \"AM\"\r\nOnly a single AM/PM is allowed", false, MonthDay,
                  true},
        ParseCase{"MonthYearTakesTheFirstDay", &German, "3.2024", 2024, 3, 1, 0, 0, 0, nullptr, false, MonthDay, false,
                  true},
        ParseCase{"MonthYearWithThreeTokensReadsTheDay", &German, "15.3.2024", 2024, 3, 15, 0, 0, 0, nullptr, false,
                  MonthDay, false, true}),
    ByName);

TEST(DateParseTest, OnGetDateMayReplaceTheText)
{
    const LocaleGuard locale(German);
    TCustomDateEditKW edit;
    edit.SetEpoch(1976);
    // The handler sees the typed text before it is parsed and may change it in place. Here the
    // word becomes the German today string; a text without the word, like 3.4.05, passes through
    // untouched.
    edit.OnGetDate = [](TCustomDateEditKW&, QString& value) { value.replace(QLatin1String("heute"), QLatin1String(".")); };
    edit.setText(QStringLiteral("heute"));
    EXPECT_EQ(edit.Date(), WallClock(QDate::currentDate()));
    edit.setText(QStringLiteral("3.4.05"));
    EXPECT_EQ(edit.Date(), At(2005, 4, 3));
}

// --- formatting ---

struct FormatCase
{
    const char* Name;
    const QLocale* Locale;
    const char* Expected;
    bool ForceCentury = false;
    bool MonthYear = false;
    bool TimeAllowed = false;
    TDateEditTimeFormatKW TimeFormat = TDateEditTimeFormatKW::detfHourMinuteSecond;
};

using DateFormatTest = ::testing::TestWithParam<FormatCase>;

TEST_P(DateFormatTest, TheDateShowsInTheLocalesFormat)
{
    const FormatCase& c = GetParam();
    const LocaleGuard locale(*c.Locale);
    TCustomDateEditKW edit;
    edit.SetForceCentury(c.ForceCentury);
    edit.SetTimeAllowed(c.TimeAllowed);
    edit.SetTimeFormat(c.TimeFormat);
    if (c.MonthYear)
        edit.SetDateFormatSet(TDateFormatSet::dfMonthYear);
    // Every case formats the same moment, so the differences come from the flags and the locale
    // alone: 13:45:10 disappears without TimeAllowed, loses its seconds with the hour-minute
    // format and turns into 1:45:10 PM on the American clock.
    edit.SetDate(At(2024, 2, 5, 13, 45, 10));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Expected));
    // QLineEdit::setText clears this flag by itself, so a true value shows that SetDate marks the
    // edit as changed.
    EXPECT_TRUE(edit.isModified());
}

// In the month-year form the day goes together with one separator: 05.02.24 becomes 02.24. The
// Swedish result ends in a blank that belongs to the expected text.
INSTANTIATE_TEST_SUITE_P(
    Formats, DateFormatTest,
    ::testing::Values(FormatCase{"Short", &German, "05.02.24"}, FormatCase{"ForceCentury", &German, "05.02.2024", true},
                      FormatCase{"MonthYearDMY", &German, "02.24", false, true},
                      FormatCase{"MonthYearMDY", &American, "2/24", false, true},
                      FormatCase{"MonthYearYMD", &Swedish, "2024-02 ", false, true},
                      FormatCase{"LongTime", &German, "05.02.24 13:45:10", false, false, true},
                      FormatCase{"ShortTime", &German, "05.02.24 13:45", false, false, true,
                                 TDateEditTimeFormatKW::detfHourMinute},
                      FormatCase{"TwelveHourClock", &American, "2/5/2024 1:45:10 PM", true, false, true}),
    ByName);

TEST(DateFormatTest, NoDateAndTheZeroDateShowNothing)
{
    TCustomDateEditKW edit;
    edit.SetDate(At(2024, 2, 5));
    // 30 December 1899 is day zero of Delphi's TDateTime and is shown as no date, just like an
    // invalid value. The first round also has to clear the real date set above.
    for (const QDateTime& none : {QDateTime(), At(1899, 12, 30)}) {
        edit.SetDate(none);
        EXPECT_EQ(edit.text(), QString());
        edit.setText(QString());
        EXPECT_FALSE(edit.Date().isValid());
    }
}

TEST(DateFormatTest, ForceCenturyReformatsTheShownDate)
{
    const LocaleGuard locale(German);
    TCustomDateEditKW edit;
    edit.SetDate(At(2024, 2, 5));
    edit.SetForceCentury(true);
    EXPECT_EQ(edit.text(), QStringLiteral("05.02.2024"));
    edit.SetForceCentury(false);
    EXPECT_EQ(edit.text(), QStringLiteral("05.02.24"));
}

// --- the two-digit-year window of the application ---

class EpochPivotGuard
{
public:
    // The old pivot is read before the new one is set, and the destructor puts it back, so a test
    // cannot leave its window to the next one.
    explicit EpochPivotGuard(int pivot) : saved(Appl().EpochPivot()) { Appl().SetEpochPivot(pivot); }
    ~EpochPivotGuard() { Appl().SetEpochPivot(saved); }
    EpochPivotGuard(const EpochPivotGuard&) = delete;
    EpochPivotGuard& operator=(const EpochPivotGuard&) = delete;

private:
    int saved;
};

// A date typed as a search value (a criterion of a grid or field) is placed in the same window as the date edit's.
TEST(DateEditEpochTest, ATypedSearchDateFollowsTheApplicationsWindow)
{
    const int year = QDate::currentDate().year();
    // Only the last two digits of the year reach the reader: 1974 is written as 01.01.74, and the
    // padding with zeros turns 2005 into 05. The year that comes back therefore shows the window.
    const auto typed = [](int AYear) {
        return db::ReadDateText(QStringLiteral("01.01.%1").arg(AYear % 100, 2, 10, QLatin1Char('0'))).year();
    };
    {
        // The window starts fifty years back. Run in 2024, 74 gives 1974, while 73 lies one year
        // before the start and moves on to 2073, which is year + 49.
        const EpochPivotGuard pivot(50);
        EXPECT_EQ(typed(year - 50), year - 50);
        EXPECT_EQ(typed(year - 51), year + 49);
    }
    const EpochPivotGuard pivot(0);
    // Pivot 0 means the current century: in 2024, 1984 is typed as 84 and comes back as 2084.
    EXPECT_EQ(typed(year - 40), year / 100 * 100 + (year - 40) % 100);
}

TEST(DateEditEpochTest, FollowsTheApplicationUntilSetHere)
{
    const LocaleGuard locale(German);
    const int year = QDate::currentDate().year();
    TCustomDateEditKW edit;
    {
        const EpochPivotGuard pivot(50);
        // The edit was created before the guard, so its epoch must come from the application at
        // the time of asking, not from its construction.
        EXPECT_EQ(edit.Epoch(), year - 50);
        // The year fifty years ago lies in the window, the one before it a century later.
        edit.setText(QStringLiteral("1.1.%1").arg((year - 50) % 100, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(edit.Date().date().year(), year - 50);
        edit.setText(QStringLiteral("1.1.%1").arg((year - 51) % 100, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(edit.Date().date().year(), year + 49);
    }
    {
        // No pivot: two-digit years lie in the current century.
        const EpochPivotGuard pivot(0);
        EXPECT_EQ(edit.Epoch(), 0);
        edit.setText(QStringLiteral("1.1.%1").arg((year - 1) % 100, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(edit.Date().date().year(), year / 100 * 100 + (year - 1) % 100);
        // An epoch set on the edit itself wins over the application's pivot, which is still 0
        // here.
        edit.SetEpoch(1976);
        EXPECT_EQ(edit.Epoch(), 1976);
    }
}

// --- a shown, active window: keys, focus and popups ---

class ShownDateEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit->SetEpoch(1950);
        edit->setGeometry(10, 10, 140, 24);
        other->setGeometry(10, 50, 140, 24);
        window.resize(300, 100);
        window.show();
        window.activateWindow();
        // Focus is given only in an active window, and activation arrives asynchronously, so the
        // focus checks have to wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
    }

    // The order of the members matters. The guard comes first, so the locale is set before the
    // edit is built and restored only after the window is gone. The window owns the edit and the
    // second field as child widgets and deletes them.
    const LocaleGuard locale{German};
    QWidget window;
    TCustomDateEditKW* edit = new TCustomDateEditKW(&window);
    QLineEdit* other = new QLineEdit(&window);
};

enum class Step { Plus, Minus, Up, CtrlUp, Down, CtrlDown, UpDownNext, UpDownPrev };

struct StepCase
{
    const char* Name;
    Step Action;
    QDateTime Start; // invalid: an empty edit, stepped from today
    QDateTime Expected; // invalid: today moved by DaysFromToday
    int DaysFromToday = 0;
    bool MonthYear = false;
    bool ArrowKeys = true;
    bool TimeAllowed = false;
};

class DateStepTest : public ShownDateEdit, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(DateStepTest, StepsTheDate)
{
    const StepCase& c = GetParam();
    edit->SetUseArrowKeysForIncDec(c.ArrowKeys);
    edit->SetTimeAllowed(c.TimeAllowed);
    edit->SetShowUpDown(true);
    if (c.MonthYear)
        edit->SetDateFormatSet(TDateFormatSet::dfMonthYear);
    edit->SetDate(c.Start);
    switch (c.Action) {
    case Step::Plus: QTest::keyClick(edit, '+'); break;
    case Step::Minus: QTest::keyClick(edit, '-'); break;
    case Step::Up: QTest::keyClick(edit, Qt::Key_Up); break;
    case Step::CtrlUp: QTest::keyClick(edit, Qt::Key_Up, Qt::ControlModifier); break;
    case Step::Down: QTest::keyClick(edit, Qt::Key_Down); break;
    case Step::CtrlDown: QTest::keyClick(edit, Qt::Key_Down, Qt::ControlModifier); break;
    case Step::UpDownNext: edit->UpDown()->Arrow(TUDBtnType::btNext)->click(); break;
    case Step::UpDownPrev: edit->UpDown()->Arrow(TUDBtnType::btPrev)->click(); break;
    }
    const QDateTime expected =
        c.Expected.isValid() ? c.Expected : WallClock(QDate::currentDate().addDays(c.DaysFromToday));
    EXPECT_EQ(edit->Date(), expected);
    EXPECT_TRUE(edit->hasFocus());
}

// Steps by month keep the day within the new month: 31 January 2024 plus a month is 29 February.
// In month-year mode the plain arrow moves a month and Ctrl a year; 29 February 2024 shows as
// 02.24, reads back as 1 February and steps to 1 February 2023. With the arrow keys switched off
// the date stays as it is.
INSTANTIATE_TEST_SUITE_P(
    KeysAndUpDown, DateStepTest,
    ::testing::Values(
        StepCase{"PlusOnEmptyIsTomorrow", Step::Plus, {}, {}, 1},
        StepCase{"MinusOnEmptyIsYesterday", Step::Minus, {}, {}, -1},
        StepCase{"MinusToLeapDay", Step::Minus, At(2024, 3, 1), At(2024, 2, 29)},
        StepCase{"PlusOverYearEnd", Step::Plus, At(2024, 12, 31), At(2025, 1, 1)},
        StepCase{"PlusKeepsTheTime", Step::Plus, At(2024, 3, 1, 10, 30), At(2024, 3, 2, 10, 30), 0, false, true, true},
        StepCase{"UpIsNextDay", Step::Up, At(2024, 1, 31), At(2024, 2, 1)},
        StepCase{"CtrlUpIsNextMonthWithinItsLength", Step::CtrlUp, At(2024, 1, 31), At(2024, 2, 29)},
        StepCase{"DownIsPreviousDay", Step::Down, At(2024, 1, 1), At(2023, 12, 31)},
        // The text of the month-year mode shows no day, so it reads back as the first.
        StepCase{"MonthYearUpIsNextMonth", Step::Up, At(2024, 1, 31), At(2024, 2, 1), 0, true},
        StepCase{"MonthYearCtrlDownIsPreviousYear", Step::CtrlDown, At(2024, 2, 29), At(2023, 2, 1), 0, true},
        StepCase{"ArrowsOffLeaveTheDate", Step::Up, At(2024, 1, 31), At(2024, 1, 31), 0, false, false},
        StepCase{"UpDownNextDay", Step::UpDownNext, At(2024, 12, 31), At(2025, 1, 1)},
        StepCase{"UpDownOnEmptyIsYesterday", Step::UpDownPrev, {}, {}, -1},
        StepCase{"MonthYearUpDownNextIsFirstOfNextMonth", Step::UpDownNext, At(2024, 3, 15), At(2024, 4, 1), 0, true},
        StepCase{"MonthYearUpDownPrevIsFirstOfPreviousMonth", Step::UpDownPrev, At(2024, 3, 15), At(2024, 2, 1), 0,
                 true}),
    ByName);

TEST_F(ShownDateEdit, StepsFromTheTypedText)
{
    // The typed text has not been read yet when the key arrives, so the step has to parse it
    // first. 2023 is no leap year, hence 28 February leads to 1 March, shown in the locale's
    // two-digit form.
    edit->setText(QStringLiteral("28.2.23"));
    QTest::keyClick(edit, '+');
    EXPECT_EQ(edit->text(), QStringLiteral("01.03.23"));
}

TEST_F(ShownDateEdit, ReadOnlyRefusesEveryChange)
{
    edit->SetUseArrowKeysForIncDec(true);
    edit->SetShowUpDown(true);
    edit->SetDate(At(2024, 3, 1));
    edit->SetReadOnly(true);
    const QString shown = edit->text();
    for (const auto& [key, mods] : {std::pair{Qt::Key_Plus, Qt::NoModifier}, {Qt::Key_Minus, Qt::NoModifier},
                                    {Qt::Key_Up, Qt::NoModifier}, {Qt::Key_Down, Qt::ControlModifier},
                                    {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_7, Qt::NoModifier}})
        QTest::keyClick(edit, key, mods);
    edit->DoPopup();
    EXPECT_EQ(edit->text(), shown);
    EXPECT_FALSE(edit->PopupActive());
    // The refused popup must not even have created the calendar, and the up-down buttons are
    // hidden although they were switched on above.
    EXPECT_EQ(edit->Calendar(), nullptr);
    EXPECT_FALSE(edit->UpDown()->isVisible());
}

TEST_F(ShownDateEdit, WithoutIncDecPlusIsTyped)
{
    edit->SetAllowIncDec(false);
    edit->SetDate(At(2024, 3, 1));
    QTest::keyClick(edit, '+');
    EXPECT_EQ(edit->text(), QStringLiteral("01.03.24+"));
}

// The date edit keeps Enter and Escape from the window's default and cancel buttons; Tab still moves on.
TEST_F(ShownDateEdit, EnterAndEscapeStayInTheEdit)
{
    int received = 0;
    // Counts the key presses that arrive at the window. Qt passes a key event on to the parent
    // widget when the focused one ignores it, so a count of zero shows that the edit kept the key.
    class Recorder : public QObject
    {
    public:
        explicit Recorder(int& n) : count(n) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::KeyPress;
            return false;
        }
        int& count;
    } recorder(received);
    window.installEventFilter(&recorder);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(edit, key);
    EXPECT_EQ(received, 0);
    QTest::keyClick(edit, Qt::Key_F9); // a key the edit does not use reaches the window
    EXPECT_EQ(received, 1);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(ShownDateEdit, LeavingTheFieldParsesOrShowsTheErrorAndStays)
{
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    int exits = 0;
    edit->OnExit = [&](TCustomDateEditKW&) { ++exits; };
    edit->setText(QStringLiteral("31.02.2024"));
    // Moving the focus makes the edit read its text. On a failure it shows the message, takes the
    // focus back and keeps the text, and OnExit is not called.
    other->setFocus();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Invalid Date: \"31.02.2024\""));
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("31.02.2024"));
    EXPECT_EQ(exits, 0);

    edit->setText(QStringLiteral("1-2-24"));
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("01.02.24"));
    EXPECT_EQ(exits, 1);
}

// --- the popup calendar ---

class CalendarPopupTest : public ShownDateEdit
{
protected:
    // Opens the calendar the way a user does, with Alt+Down. The checks are EXPECTs because
    // GoogleTest's ASSERT macros work only in functions that return void.
    TCalendarKW& OpenByKey()
    {
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(edit->PopupActive());
        TCalendarKW* cal = edit->Calendar();
        EXPECT_TRUE(cal && cal->isVisible());
        return *cal;
    }
    // Cells are numbered from 1 across weeks of seven days, and FirstCell is the number of the
    // cell that holds day 1. CellRect takes a row, where the first week is row 2, and a column
    // from 0. With FirstCell 5, day 20 is cell 24: row 23 / 7 + 2 = 5, column 23 % 7 = 2. The
    // rectangle counts from the contents area, so that area's corner is added.
    static QPoint DayCentre(const TCalendarKW& cal, int day)
    {
        const int n = cal.FirstCell() + day - 1;
        return cal.contentsRect().topLeft() + cal.CellRect((n - 1) / 7 + 2, (n - 1) % 7).center();
    }
    // Needs a calendar that has been opened before: closing hides it but keeps the object, so it
    // can still be asked here. The focus must be back in the edit without a selection, which the
    // next key stroke would overwrite.
    void ExpectClosed(const QDateTime& date)
    {
        EXPECT_FALSE(edit->PopupActive());
        EXPECT_FALSE(edit->Calendar()->isVisible());
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_FALSE(edit->hasSelectedText());
        EXPECT_EQ(edit->Date(), date);
    }
};

TEST_F(CalendarPopupTest, OpensBelowTheEditOnTheEditsDate)
{
    edit->SetDate(At(2024, 3, 10));
    TCalendarKW& cal = OpenByKey();
    EXPECT_EQ(cal.Date(), QDate(2024, 3, 10));
    // The designed size, enlarged where the content needs more.
    EXPECT_EQ(cal.size(), QSize(150, 170).expandedTo(cal.sizeHint()));
    EXPECT_TRUE(cal.ShowToday() && cal.ShowWeekNumbers() && cal.ShowInactive() && cal.PoppedUp());
    // Placed by its outer corner: a platform may frame the popup.
    const QMargins frame = cal.windowHandle()->frameMargins();
    // The edit is 24 pixels high, so the outer corner lies 2 pixels left of the edit and 24 - 2 +
    // 1 = 23 pixels below its top, overlapping the lower edge by one.
    EXPECT_EQ(cal.geometry().topLeft() - QPoint(frame.left(), frame.top()),
              edit->mapToGlobal(QPoint(-2, edit->height() - 2)) + QPoint(0, 1));
    EXPECT_EQ(cal.MinYear(), 1950);
    EXPECT_EQ(cal.MaxYear(), 2049);
    EXPECT_FALSE(cal.IgnoreMinMaxYear());
}

TEST_F(CalendarPopupTest, YearLimitsFollowTheEpoch)
{
    const int century = QDate::currentDate().year() / 100 * 100;
    struct
    {
        // Epoch 0 gives the running century, for example 2000 to 2099, and a negative epoch leaves
        // both limits at 0.
        int Epoch, Min, Max;
    } const cases[] = {{1976, 1976, 2075}, {0, century, century + 99}, {-1, 0, 0}};
    for (const auto& c : cases) {
        // A separate edit for each epoch starts without a calendar, so the limits come from a
        // popup opened with that epoch.
        TCustomDateEditKW own(&window);
        own.SetEpoch(c.Epoch);
        own.show();
        own.DoPopup();
        ASSERT_NE(own.Calendar(), nullptr);
        EXPECT_EQ(own.Calendar()->MinYear(), c.Min) << c.Epoch;
        EXPECT_EQ(own.Calendar()->MaxYear(), c.Max) << c.Epoch;
        own.DoPopupClosed();
    }
}

TEST_F(CalendarPopupTest, ButtonOpensOnTodayForAnEmptyEdit)
{
    edit->Button()->click();
    ASSERT_TRUE(edit->PopupActive());
    EXPECT_EQ(edit->Calendar()->Date(), QDate::currentDate());
}

TEST_F(CalendarPopupTest, ABadTextOpensNoPopup)
{
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    edit->setText(QStringLiteral("1.13.2024"));
    edit->Button()->click();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_FALSE(edit->PopupActive());
    EXPECT_EQ(edit->text(), QStringLiteral("1.13.2024"));
}

TEST_F(CalendarPopupTest, ClickingADayTakesItAndCloses)
{
    edit->SetDate(At(2024, 3, 10));
    TCalendarKW& cal = OpenByKey();
    QTest::mouseClick(&cal, Qt::LeftButton, Qt::NoModifier, DayCentre(cal, 20));
    ExpectClosed(At(2024, 3, 20));
    // A mouse click leaves the cursor at the end of the new text; the key tests below expect the
    // old cursor position instead.
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

TEST_F(CalendarPopupTest, ClickingOutsideClosesWithoutTakingTheDay)
{
    edit->SetDate(At(2024, 3, 10));
    TCalendarKW& cal = OpenByKey();
    // Moves the calendar to 11 March, so that a day taken by mistake would show in the edit.
    QTest::keyClick(&cal, Qt::Key_Right);
    QTest::mouseClick(&cal, Qt::LeftButton, Qt::NoModifier, QPoint(cal.width() + 20, cal.height() + 20));
    EXPECT_FALSE(edit->PopupActive());
    EXPECT_EQ(edit->Date(), At(2024, 3, 10));
}

struct PopupKeyCase
{
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    bool Takes;
};

class CalendarPopupKeyTest : public CalendarPopupTest, public ::testing::WithParamInterface<PopupKeyCase>
{
};

TEST_P(CalendarPopupKeyTest, ClosesTakingTheDayOnlyOnEnter)
{
    const PopupKeyCase& c = GetParam();
    edit->SetDate(At(2024, 3, 10));
    edit->setCursorPosition(2);
    TCalendarKW& cal = OpenByKey();
    QTest::keyClick(&cal, Qt::Key_Right);
    QTest::keyClick(&cal, c.Key, c.Mods);
    // Right has moved the calendar from 10 to 11 March; Enter hands that day over, Escape and
    // Alt+Up drop it.
    ExpectClosed(c.Takes ? At(2024, 3, 11) : At(2024, 3, 10));
    EXPECT_EQ(edit->cursorPosition(), 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, CalendarPopupKeyTest,
                         ::testing::Values(PopupKeyCase{"Enter", Qt::Key_Return, Qt::NoModifier, true},
                                           PopupKeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, false},
                                           PopupKeyCase{"AltUp", Qt::Key_Up, Qt::AltModifier, false}),
                         ByName);

TEST_F(CalendarPopupTest, ForceCenturyKeepsTheDateAfterAnAbandonedPopup)
{
    edit->SetDate(At(2024, 3, 10));
    TCalendarKW& cal = OpenByKey();
    // The calendar now stands on another date than the edit. Reformatting after Escape must start
    // from the edit's own date, not from the one left in the calendar.
    QTest::keyClick(&cal, Qt::Key_PageDown);
    QTest::keyClick(&cal, Qt::Key_Escape);
    edit->SetForceCentury(true);
    EXPECT_EQ(edit->text(), QStringLiteral("10.03.2024"));
}

// --- the date-time dialog ---

struct DialogCase
{
    const char* Name;
    bool Ok;
    bool Ctl3D;
    QDateTime Start; // invalid: an empty edit
};

// With a time allowed, the drop-down opens a modal dialog for date and time instead of the
// calendar.
class DateTimeDialogPopupTest : public ShownDateEdit, public ::testing::WithParamInterface<DialogCase>
{
};

TEST_P(DateTimeDialogPopupTest, OkTakesTheDialogsValueCancelKeepsTheDate)
{
    const DialogCase& c = GetParam();
    edit->SetTimeAllowed(true);
    edit->SetTimeFormat(TDateEditTimeFormatKW::detfHourMinute);
    edit->SetCtl3D(c.Ctl3D);
    edit->SetDate(c.Start);
    const QDateTime chosen = At(2024, 7, 1, 8, 15);
    int shown = 0;
    // The handler runs while the dialog is open, inside the key click below, which returns only
    // after the dialog has closed. The checks of the dialog itself therefore stand in here.
    const ScriptedModal modal([&](QDialog& d) {
        ++shown;
        auto* dlg = dynamic_cast<TfrmDateTimeKW*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_TRUE(edit->PopupActive());
        EXPECT_EQ(dlg->DateTime(), c.Start.isValid() ? c.Start : WallClock(QDate::currentDate()));
        EXPECT_EQ(dlg->TimeFormat(), TDateEditTimeFormatKW::detfHourMinute);
        EXPECT_EQ(dlg->edTime->displayFormat(), QStringLiteral("HH:mm"));
        EXPECT_EQ(dlg->Flat(), !c.Ctl3D);
        EXPECT_EQ(dlg->pos(), edit->mapToGlobal(QPoint(0, edit->height() + 2)));
        // The value changes in the Cancel cases too; otherwise a cancelled dialog that still
        // handed over its value would go unnoticed.
        dlg->SetDateTime(chosen);
        (c.Ok ? dlg->btnOk : dlg->btnCancel)->click();
        return d.result();
    });
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(edit->PopupActive());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->Date(), c.Ok ? chosen : c.Start);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DateTimeDialogPopupTest,
                         ::testing::Values(DialogCase{"Ok", true, true, At(2024, 2, 5, 10, 20)},
                                           DialogCase{"Cancel", false, true, At(2024, 2, 5, 10, 20)},
                                           DialogCase{"OkFlat", true, false, At(2024, 2, 5, 10, 20)},
                                           DialogCase{"EmptyShowsToday", false, true, {}}),
                         ByName);

struct FlatCase
{
    const char* Name;
    bool Flat;
    int BackBorder;
    bool Bevelled;
    int BackgroundBorder;
};

using DateTimeDialogFlatTest = ::testing::TestWithParam<FlatCase>;

TEST_P(DateTimeDialogFlatTest, FlatLookTradesBevelsForBorders)
{
    const FlatCase& c = GetParam();
    TfrmDateTimeKW dlg;
    // Starts from the opposite look, so the second call has something to switch and nothing of the
    // first may remain.
    dlg.SetFlat(!c.Flat);
    dlg.SetFlat(c.Flat);
    EXPECT_EQ(dlg.Flat(), c.Flat);
    EXPECT_EQ(dlg.pnlBack->BorderWidth(), c.BackBorder);
    EXPECT_EQ(dlg.pnlBack->Bevelled(), c.Bevelled);
    EXPECT_EQ(dlg.pnlBackBg->BorderWidth(), c.BackgroundBorder);
    // Either way the contents stay three pixels inside the back panel.
    EXPECT_EQ(dlg.pnlBack->contentsMargins(), QMargins(3, 3, 3, 3));
}

// The flat look has a border of 3 and no bevel, the other a border of 1 plus the bevel, which
// makes up the remaining 2 of the 3 pixels; the background panel has a border only in the flat
// look.
INSTANTIATE_TEST_SUITE_P(Looks, DateTimeDialogFlatTest,
                         ::testing::Values(FlatCase{"Flat", true, 3, false, 1}, FlatCase{"ThreeD", false, 1, true, 0}),
                         ByName);

TEST(DateTimeDialogTest, ShowsTheValueAndAnswersNowAndDoubleClick)
{
    TfrmDateTimeKW dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select DateTime"));
    // Its layout sizes it: not fixed, and never below what the content needs.
    EXPECT_NE(dlg.minimumSize(), dlg.maximumSize());
    dlg.SetDateTime(At(2001, 5, 6, 7, 8, 9));
    EXPECT_EQ(dlg.DateTime(), At(2001, 5, 6, 7, 8, 9));
    EXPECT_EQ(dlg.edDate->Date(), QDate(2001, 5, 6));

    // The clock is read on both sides of the click, so the time shown must lie between the two.
    // The lower bound is cut to whole seconds: a click at 10:00:05.700 shows 10:00:05, which is
    // less than an exact reading of 10:00:05.600 before it.
    const QTime before = QTime::currentTime();
    dlg.btnNow->click();
    const QTime after = QTime::currentTime();
    EXPECT_EQ(dlg.DateTime().date(), QDate::currentDate());
    // The picker shows whole seconds of the moment of the click.
    EXPECT_GE(dlg.edTime->time(), QTime(before.hour(), before.minute(), before.second()));
    EXPECT_LE(dlg.edTime->time(), after);

    QTest::mouseDClick(dlg.edDate, Qt::LeftButton, Qt::NoModifier, dlg.edDate->rect().center());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

struct PickerFormatCase
{
    const char* Name;
    QLocale Locale;
    TDateEditTimeFormatKW Format;
    const char* Expected;
};

using TimePickerFormatTest = ::testing::TestWithParam<PickerFormatCase>;

TEST_P(TimePickerFormatTest, FollowsTheLocalesClock)
{
    const PickerFormatCase& c = GetParam();
    const LocaleGuard locale(c.Locale);
    EXPECT_EQ(S_TimePickerFormat(c.Format), QString::fromLatin1(c.Expected));
    TfrmDateTimeKW dlg;
    dlg.SetTimeFormat(c.Format);
    EXPECT_EQ(dlg.edTime->displayFormat(), QString::fromLatin1(c.Expected));
}

using F = TDateEditTimeFormatKW;
// The order of designator and time and the leading zero come from the locale: Korean puts the
// designator first, Japanese writes the hour without a zero. Hour-minute formats drop the seconds.
// The Chinese case covers a locale format that starts with the zone, which the picker leaves out.
INSTANTIATE_TEST_SUITE_P(
    Locales, TimePickerFormatTest,
    ::testing::Values(PickerFormatCase{"GermanHM", German, F::detfHourMinute, "HH:mm"},
                      PickerFormatCase{"AmericanHM", American, F::detfHourMinute, "h:mm AP"},
                      PickerFormatCase{"KoreanDesignatorFirst", QLocale(QLocale::Korean, QLocale::SouthKorea),
                                       F::detfHourMinute, "AP h:mm"},
                      PickerFormatCase{"JapaneseNoLeadingZero", QLocale(QLocale::Japanese, QLocale::Japan),
                                       F::detfHourMinute, "H:mm"},
                      PickerFormatCase{"GermanHMS", German, F::detfHourMinuteSecond, "HH:mm:ss"},
                      PickerFormatCase{"AmericanHMS", American, F::detfHourMinuteSecond, "h:mm:ss AP"},
                      PickerFormatCase{"ZoneFirstIsDropped", QLocale(QLocale::Chinese, QLocale::China),
                                       F::detfHourMinuteSecond, "HH:mm:ss"}),
    ByName);

} // namespace
