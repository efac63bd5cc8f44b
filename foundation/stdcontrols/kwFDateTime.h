#pragma once
// The modal "Select DateTime" dialog of the date-and-time edit: a month calendar for the day and a time
// picker for the time of day, with a "Now" button. Borderless; it opens right under its edit.
#include "stdcontrols/kwStdCtrCalendar.h"
#include "stdcontrols/kwStdCtrFrames.h"

#include <QDateTime>
#include <QDialog>

class QPushButton;
class QTimeEdit;
class QToolButton;

enum class TDateEditTimeFormatKW { detfHourMinute, detfHourMinuteSecond };

// The time picker's display format (Qt syntax) for the locale: hours, minutes and seconds as the locale's
// long time format; hours and minutes as its clock wants them (24-hour "H" or 12-hour "h" with the
// designator before or after, the hour doubled for a leading zero).
QString S_TimePickerFormat(TDateEditTimeFormatKW AFormat);

// A panel that can draw a raised outer and a lowered inner edge of one pixel each, the border width lying
// between them; the edges keep the children off as the border does.
class TBevelPanelKW : public TPanelKW
{
public:
    using TPanelKW::TPanelKW;

    bool Bevelled() const { return FBevelled; }
    void SetBevelled(bool Value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void FrameChanged() override;

private:
    bool FBevelled = false;
};

class TfrmDateTimeKW : public QDialog
{
public:
    explicit TfrmDateTimeKW(QWidget* parent = nullptr);
    ~TfrmDateTimeKW() override;

    // The calendar's day at the picker's time of day. An invalid value shows today at midnight.
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime& Value);
    TDateEditTimeFormatKW TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TDateEditTimeFormatKW Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);

    TPanelKW* pnlBackBg;
    TBevelPanelKW* pnlBack;
    TGroupBoxKW* gbDate;
    TCalendarKW* edDate;
    TGroupBoxKW* gbTime;
    QTimeEdit* edTime;
    QToolButton* btnNow;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnNowClick();
    void edDateDblClick();

    TDateEditTimeFormatKW FTimeFormat = TDateEditTimeFormatKW::detfHourMinuteSecond;
    bool FFlat = false;
};
