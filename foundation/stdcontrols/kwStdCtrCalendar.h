#pragma once
// The framework's month calendar: a title band with the month and year between four navigation buttons,
// a row of day names, six week rows of day numbers with optional ISO 8601 week numbers, and an optional
// "Today" button. Everything but the buttons is painted by the calendar itself, and mouse clicks are
// hit-tested against the cells it laid out. The date edit pops it up; the date-time dialog embeds it.
#include <QColor>
#include <QDate>
#include <QFrame>
#include <array>
#include <functional>

class QToolButton;

enum class TCalColorKW { ActiveDay, DayNames, Days, InactiveDays, MonthAndYear, TopPanel, Weekend };
using TCalColorArrayKW = std::array<QColor, 7>;

class TCalendarColorsKW
{
public:
    TCalendarColorsKW();
    TCalendarColorsKW(const TCalendarColorsKW&) = delete;
    TCalendarColorsKW& operator=(const TCalendarColorsKW&) = delete;

    std::function<void()> OnChange;

    QColor Color(TCalColorKW AIndex) const { return FCalColors[static_cast<size_t>(AIndex)]; }
    // A different value fires OnChange, unless between BeginUpdate and EndUpdate.
    void SetColor(TCalColorKW AIndex, const QColor& AValue);
    void BeginUpdate() { FUpdating = true; }
    // Fires OnChange once for everything set since BeginUpdate.
    void EndUpdate();
    // Copies the colours without firing OnChange.
    void Assign(const TCalendarColorsKW& ASource) { FCalColors = ASource.FCalColors; }

private:
    bool FUpdating = false;
    TCalColorArrayKW FCalColors;
};

enum class TDateFormatKW { dfShortKW, dfLongKW };
enum class TDayTypeKW { dtSundayKW, dtMondayKW, dtTuesdayKW, dtWednesdayKW, dtThursdayKW, dtFridayKW, dtSaturdayKW };
using TDayNameWidthKW = int; // 1 to 3 letters
enum class TBorderStyle { bsNone, bsSingle };

class TCustomCalendarKW : public QFrame
{
public:
    explicit TCustomCalendarKW(QWidget* AParent = nullptr);
    ~TCustomCalendarKW() override;

    // A day was chosen: a click on a day of the shown month, Enter, Space or the "Today" button.
    std::function<void(TCustomCalendarKW& ASender, const QDate& ADate)> OnChange;
    // Runs before the calendar's own key handling; setting AKey to 0 consumes the key.
    std::function<void(int& AKey, Qt::KeyboardModifiers AShift)> OnKeyDown;
    // Runs before the calendar's own handling of a mouse press, also for presses outside a popup calendar.
    std::function<void(QMouseEvent& AEvent)> OnMouseDown;
    // The calendar lost the focus (not to a menu of its own).
    std::function<void()> OnExit;

    // Setting the date never fires OnChange; the shown month follows it.
    QDate Date() const { return FDate; }
    void SetDate(const QDate& AValue);

    TCalendarColorsKW& Colors() { return FColors; }
    TDateFormatKW DateFormat() const { return FDateFormat; }
    void SetDateFormat(TDateFormatKW AValue);
    TDayNameWidthKW DayNameWidth() const { return FDayNameWidth; }
    void SetDayNameWidth(TDayNameWidthKW AValue);
    bool ShowDate() const { return FShowDate; }
    void SetShowDate(bool AValue);
    bool ShowInactive() const { return FShowInactive; }
    void SetShowInactive(bool AValue);
    bool ShowToday() const { return FShowToday; }
    void SetShowToday(bool AValue);
    bool ShowWeekNumbers() const { return FShowWeekNumbers; }
    void SetShowWeekNumbers(bool AValue);
    TDayTypeKW WeekStarts() const { return FWeekStarts; }
    void SetWeekStarts(TDayTypeKW AValue);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle AValue);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool AValue);
    // A popup calendar is a window of its own that closes when the user clicks elsewhere.
    bool Popup() const { return FclPopup; }
    void SetPopup(bool AValue);
    // Popped up by an edit: Enter and Escape are the calendar's own keys, reported through OnKeyDown.
    bool PoppedUp() const { return FPoppedUp; }
    void SetPoppedUp(bool AValue) { FPoppedUp = AValue; }

    // The laid-out cells in client coordinates: row 0 title, row 1 day names, rows 2-7 the weeks.
    QRect CellRect(int ARow, int ACol) const { return clRowCol[ARow][ACol]; }
    int CalendarWidth() const { return clWidth; }
    // Cells count 1 to 42 row by row; the shown month runs from FirstCell to LastCell.
    int CellDay(int ACell) const { return clCalendar[ACell]; }
    int FirstCell() const { return clFirst; }
    int LastCell() const { return clLast; }
    // The week numbers painted beside the six week rows of the month of ADay.
    static std::array<int, 6> WeekNumbersOfMonth(const QDate& ADay);

    // Room for the widest day name and day number in every column, the longest month title between the
    // navigation buttons, and the Today button in its two cells.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Unless IgnoreMinMaxYear, a date set is moved into the years MinYear to MaxYear (a limit of 0 is unset).
    int MinYear() const { return FMinYear; }
    void SetMinYear(int AValue) { FMinYear = AValue; }
    int MaxYear() const { return FMaxYear; }
    void SetMaxYear(int AValue) { FMaxYear = AValue; }
    bool IgnoreMinMaxYear() const { return FIgnoreMinMaxYear; }
    void SetIgnoreMinMaxYear(bool AValue) { FIgnoreMinMaxYear = AValue; }

    virtual void DoChange();
    void ShowMonthMenu(const QPoint& AGlobalPos);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Layout();
    void FillCalendarDays();
    void UpdateFrame();
    void ButtonClick(QToolButton* AButton);
    bool HandleKey(int AKey, Qt::KeyboardModifiers AShift);
    QDate MonthDay(int AYear, int AMonth, int ADay) const;

    TCalendarColorsKW FColors;
    bool FPoppedUp = false;
    QDate FDate;
    TDateFormatKW FDateFormat = TDateFormatKW::dfLongKW;
    TDayNameWidthKW FDayNameWidth = 3;
    bool FShowDate = true;
    bool FShowInactive = false;
    bool FShowToday = false;
    bool FShowWeekNumbers = false;
    TBorderStyle FBorderStyle = TBorderStyle::bsNone;
    bool FCtl3D = true;
    TDayTypeKW FWeekStarts = TDayTypeKW::dtMondayKW;
    QToolButton* clBtnLeft = nullptr;
    QToolButton* clBtnRight = nullptr;
    QToolButton* clBtnToday = nullptr;
    bool clInPopup = false;
    QToolButton* clBtnNextYear = nullptr;
    QToolButton* clBtnPrevYear = nullptr;
    std::array<int, 43> clCalendar{}; // cells 1 to 42
    int clDay = 0, clMonth = 0, clYear = 0;
    int clFirst = 0, clLast = 0;
    std::array<std::array<QRect, 7>, 8> clRowCol{};
    int clWidth = 0;
    bool FclPopup = false;
    int FMaxYear = 0, FMinYear = 0;
    bool FIgnoreMinMaxYear = true;
};

class TCalendarKW : public TCustomCalendarKW
{
public:
    using TCustomCalendarKW::TCustomCalendarKW;
    using TCustomCalendarKW::IgnoreMinMaxYear;
    using TCustomCalendarKW::MaxYear;
    using TCustomCalendarKW::MinYear;
    using TCustomCalendarKW::SetIgnoreMinMaxYear;
    using TCustomCalendarKW::SetMaxYear;
    using TCustomCalendarKW::SetMinYear;
};
