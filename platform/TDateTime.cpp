/*
 * Converts between Qt dates and times and a double that counts days from a fixed epoch, both
 * decoders going through one split so that date and time agree on rounding.
 */
#include "TDateTime.h"

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = 86'400'000;

QDate Epoch() { return QDate(1899, 12, 30); }

// Whole days and milliseconds of the day, the milliseconds rounded as the original platform decodes them.
void Split(TDateTime value, qint64& days, qint64& msecs)
{
    days = static_cast<qint64>(std::trunc(value));
    msecs = std::llround(std::fabs(value - static_cast<double>(days)) * MSecsPerDay);
    // Rounding can fill the day: 1.9999999999 gives 86,400,000 ms, which becomes day 2, midnight.
    if (msecs >= MSecsPerDay) {
        msecs -= MSecsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

} // namespace

TDateTime EncodeTDateTime(const QDate& date, const QTime& time)
{
    const double days = static_cast<double>(Epoch().daysTo(date));
    const double frac = static_cast<double>(time.isValid() ? time.msecsSinceStartOfDay() : 0) / MSecsPerDay;
    // Before the epoch the time is subtracted, since the fraction is a magnitude: day -1 at 06:00
    // is -1.25.
    return days < 0 ? days - frac : days + frac;
}

TDateTime TDateTimeNow() { return EncodeTDateTime(QDateTime::currentDateTime()); }

QDate TDateTimeDate(TDateTime value)
{
    qint64 days = 0;
    qint64 msecs = 0;
    Split(value, days, msecs);
    return Epoch().addDays(days);
}

QTime TDateTimeTime(TDateTime value)
{
    qint64 days = 0;
    qint64 msecs = 0;
    Split(value, days, msecs);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}
