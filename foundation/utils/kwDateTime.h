#pragma once
// The stored form of a date-time: days since 30 December 1899 as a double, the fraction being the
// time of day. Values are wall-clock times without a zone; conversions keep the clock reading. As QDateTime
// such a reading is kept in UTC (see WallClock.h), never in the local zone, whose gaps would lose it.
#include "WallClock.h"

#include <QDateTime>

using TDateTime = double;

// The day of TDateTime 0.
inline QDate S_DateTimeEpoch() { return QDate(1899, 12, 30); }

// True for a finite value from 1 January 0001 up to the end of 31 December 9999, the range a stored
// date-time can have; anything else (NaN, infinities, 1e300) is damage and is refused where it is read.
bool S_IsValidDateTime(TDateTime AValue);

// For negative values the whole days count backwards while the fraction still runs forward within
// the day: -1.25 is 29 December 1899, 06:00. Times are rounded to the millisecond. The result is in UTC.
QDateTime S_DateTimeToQDateTime(TDateTime AValue);
// The day and the time of day of a date-time, as S_DateTimeToQDateTime gives them, without a time zone
// lookup (bulk writers convert millions of values). A value outside S_IsValidDateTime gives an invalid
// date and time (and S_DateTimeToQDateTime an invalid date-time).
void S_SplitDateTime(TDateTime AValue, QDate& ADate, QTime& ATime);

// The reading AValue shows, in whatever zone it is (a local time in a gap too); one without a date gives 0.
TDateTime S_QDateTimeToDateTime(const QDateTime& AValue);

// The date and time formats of the user's locale in the picture syntax of the field formats: Qt writes
// months as M, minutes as m and 24-hour clocks as H; the picture syntax writes m, n and h. Time zones are
// dropped: the values carry none.
QString S_PictureOfQtFormat(const QString& AQtFormat);
QString S_LocaleShortDateFormat();
QString S_LocaleShortTimeFormat();
QString S_LocaleLongTimeFormat();
// The character between the parts of the locale's short date; "/" when it shows none.
QChar S_LocaleDateSeparator();

// A date-time as windows show it: the locale's short date with the full year, then the time of day with
// seconds (both without a time zone). An invalid value gives an empty text.
QString S_LocaleDateTimeText(const QDateTime& AValue);
