#pragma once
// The framework's date edit, optionally for date and time: the user types freely in the locale's date
// order and a tolerant parser reads it (two-digit years placed by the application's year window); "+",
// "-", the arrow keys or the up-down step it; the button opens a popup calendar, or for date and time the
// "Select DateTime" dialog. The data-aware date edits bind it to dataset fields.
#include "stdcontrols/kwFDateTime.h"
#include "stdcontrols/kwStdCtrCalendar.h"
#include "stdcontrols/kwStdCtrEditButton.h"
#include "utils/kwEnumSet.h"

#include <QDateTime>
#include <QFont>
#include <functional>
#include <memory>

enum class TDateOrderKW { doMDYkw, doDMYkw, doYMDkw };
enum class TRequiredFieldKW { rfYearKW, rfMonthKW, rfDayKW };
using TRequiredFieldsKW = TEnumSetKW<TRequiredFieldKW>;
enum class TDateFormatSet { dfDayMonthYear, dfMonthYear };

class TCustomDateEditKW;
using TGetDateEventKW = std::function<void(TCustomDateEditKW& Sender, QString& Value)>;

// The order of day, month and year in the locale's short date format.
TDateOrderKW S_LocaleDateOrder();

// The year a year text below 100 stands for, in the hundred years starting at AEpoch: with AEpoch 0 in
// the century of ACurrentYear; a negative AEpoch, or a year of 100 or more, leaves the year as written.
int S_YearInEpoch(int AYear, int AEpoch, int ACurrentYear);

// The time elements of a Qt time format in their order, each once: "H" hours, "N" minutes, "S" seconds.
QString S_TimeElementsOfFormat(const QString& AQtFormat);

class TCustomDateEditKW : public TCustomEditWithButtonAndUpDownKW
{
public:
    explicit TCustomDateEditKW(QWidget* parent = nullptr);
    ~TCustomDateEditKW() override;

    // May replace the text before it is parsed.
    TGetDateEventKW OnGetDate;
    // After every assignment of the date.
    std::function<void(TCustomDateEditKW& Sender)> OnSetDate;
    // The field was left with a valid text.
    std::function<void(TCustomDateEditKW& Sender)> OnExit;

    // Parses the text first (raising ESchemabankError on a text that is no date); invalid: no date.
    QDateTime Date();
    // Shows the value in the locale's format, or nothing for an invalid value (or 30 December 1899 at
    // midnight, the stored zero date); marks the edit modified.
    void SetDate(const QDateTime& AValue);
    virtual QString FormatDate(const QDateTime& AValue) const;

    bool AllowIncDec() const { return FAllowIncDec; }
    void SetAllowIncDec(bool Value) { FAllowIncDec = Value; }
    // The first year of the two-digit-year window: the application's until set here.
    int Epoch() const;
    void SetEpoch(int Value);
    bool ForceCentury() const { return FForceCentury; }
    void SetForceCentury(bool Value);
    TCalendarColorsKW& PopupCalColors() { return FPopupCalColors; }
    QFont PopupCalFont() const { return FPopupCalFont; }
    void SetPopupCalFont(const QFont& Value) { FPopupCalFont = Value; }
    int PopupCalHeight() const { return FPopupCalHeight; }
    void SetPopupCalHeight(int Value) { FPopupCalHeight = Value; }
    int PopupCalWidth() const { return FPopupCalWidth; }
    void SetPopupCalWidth(int Value) { FPopupCalWidth = Value; }
    TRequiredFieldsKW RequiredFields() const { return FRequiredFields; }
    void SetRequiredFields(TRequiredFieldsKW Value) { FRequiredFields = Value; }
    // A text equal to it, in any case, stands for today.
    QString TodayString() const { return FTodayString; }
    void SetTodayString(const QString& Value) { FTodayString = Value; }
    TDayTypeKW WeekStarts() const { return FWeekStarts; }
    void SetWeekStarts(TDayTypeKW Value) { FWeekStarts = Value; }
    // In month-year mode the text shows no day and stepping moves by months.
    TDateFormatSet DateFormatSet() const { return FDateFormatSet; }
    void SetDateFormatSet(TDateFormatSet Value) { FDateFormatSet = Value; }
    bool UseArrowKeysForIncDec() const { return FUseArrowKeysForIncDec; }
    void SetUseArrowKeysForIncDec(bool Value) { FUseArrowKeysForIncDec = Value; }
    bool TimeAllowed() const { return FTimeAllowed; }
    void SetTimeAllowed(bool Value) { FTimeAllowed = Value; }
    TDateEditTimeFormatKW TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TDateEditTimeFormatKW Value) { FTimeFormat = Value; }
    TDateOrderKW DateOrder() const { return FDateOrder; }
    // The order typed dates are read in; the locale's until set here.
    void SetDateOrder(TDateOrderKW Value) { FDateOrder = Value; }

    // The popup calendar, once it was opened.
    TCalendarKW* Calendar() const { return FCalendar.get(); }

    // A read-only edit opens no popup, so nothing can choose a date for it.
    void DoPopup() override;
    void DoPopupClosed() override;

protected:
    // Reads the text into the date, or raises ESchemabankError leaving text and date as they are.
    virtual void ParseDateText();
    // Leaving the field: parses the text; on an error the edit takes the focus back and the error passes on.
    virtual void DoExit();
    void UpDownClick(TUDBtnType Button) override;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Where the caret goes when a popup closes: kept, at the end of the text, or as the focus entry put it.
    enum class TCaretAfterPopup { Keep, End, AsFocused };

    void DoPopupCalendar();
    void DoPopupDateTime();
    void CreateCalendar();
    void PlaceCalendar();
    void CloseCalendar(bool ATakeDate, TCaretAfterPopup ACaret);
    // Refreshes FEpoch from the application unless it was set here.
    int CurrentEpoch();
    // The date to step from: the date, else today at midnight.
    QDateTime StepBase();
    void StepBy(int ADays, int AMonths);

    bool FAllowIncDec = true;
    int FEpoch = 0;
    bool FForceCentury = false;
    TCalendarColorsKW FPopupCalColors;
    QFont FPopupCalFont;
    int FPopupCalHeight = 170;
    int FPopupCalWidth = 150;
    TRequiredFieldsKW FRequiredFields{TRequiredFieldKW::rfMonthKW, TRequiredFieldKW::rfDayKW};
    QString FTodayString;
    TDayTypeKW FWeekStarts = TDayTypeKW::dtMondayKW;
    TDateFormatSet FDateFormatSet = TDateFormatSet::dfDayMonthYear;
    bool FUseArrowKeysForIncDec = false;
    bool FOverrideApplicationEpoch = false;
    bool FTimeAllowed = false;
    TDateEditTimeFormatKW FTimeFormat = TDateEditTimeFormatKW::detfHourMinuteSecond;
    QDateTime FDate;
    std::unique_ptr<TCalendarKW> FCalendar;
    TDateOrderKW FDateOrder;
};
