#include "kwDateTime.h"

#include <cmath>

namespace {
constexpr qint64 MSecsPerDay = 86400000;
}

void S_SplitDateTime(TDateTime AValue, QDate& ADate, QTime& ATime)
{
    double whole = std::trunc(AValue);
    qint64 days = static_cast<qint64>(whole);
    qint64 msecs = std::llround(std::fabs(AValue - whole) * MSecsPerDay);
    if (msecs >= MSecsPerDay) {
        // The time of day rounded up to midnight: move one day away from the epoch, as the time part of a
        // negative value counts forward from its (negative) day.
        msecs -= MSecsPerDay;
        days += AValue < 0 ? -1 : 1;
    }
    ADate = S_DateTimeEpoch().addDays(days);
    ATime = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

QDateTime S_DateTimeToQDateTime(TDateTime AValue)
{
    QDate date;
    QTime time;
    S_SplitDateTime(AValue, date, time);
    return QDateTime(date, time);
}

TDateTime S_QDateTimeToDateTime(const QDateTime& AValue)
{
    if (!AValue.isValid())
        return 0;
    const double days = static_cast<double>(S_DateTimeEpoch().daysTo(AValue.date()));
    const double fraction = static_cast<double>(AValue.time().msecsSinceStartOfDay()) / MSecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}
