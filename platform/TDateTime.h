#pragma once
// The original platform's date-time value: days since 30 December 1899 as a double, the fraction being
// the time of day. Kept only where a file format or a stored field holds such a value; everything else
// uses QDateTime and converts here, at the edge. The value carries no time zone: it is a wall clock.
#include <QDate>
#include <QDateTime>
#include <QTime>

using TDateTime = double;

// Wall-clock date and time (to the millisecond) as a TDateTime.
TDateTime EncodeTDateTime(const QDate& date, const QTime& time);
inline TDateTime EncodeTDateTime(const QDateTime& dt) { return EncodeTDateTime(dt.date(), dt.time()); }

// The local wall clock now.
TDateTime TDateTimeNow();

// Date and time of day of a value, the time rounded to the millisecond. For negative values the integer
// part is the day and the absolute fraction the time, so -1 is 29 December 1899, midnight.
QDate TDateTimeDate(TDateTime value);
QTime TDateTimeTime(TDateTime value);
