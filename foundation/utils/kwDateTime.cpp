/*
 * Converts between day-count doubles and Qt date-times, and turns the locale's Qt formats into
 * picture strings and display text. A stored value is read through S_SplitDateTime, which checks
 * the range before it casts; the QDateTime form is built on its result, so both round alike. The
 * way back applies the same sign rule for days before the epoch. No state is kept: the locale
 * functions ask QLocale anew on each call.
 */
#include "utils/kwDateTime.h"

#include <QLocale>

#include <cmath>

namespace {
constexpr qint64 MSecsPerDay = 86400000;
}

// The lower bound lies a day below the first day because the fraction of a negative value points
// away from zero: -693593.75 is still 18:00 on 0001-01-01.
bool S_IsValidDateTime(TDateTime AValue)
{
    // 0001-01-01 is day -693593; 10000-01-01 (day 2958466) is the first day past the range.
    return std::isfinite(AValue) && AValue > -693594.0 && AValue < 2958466.0;
}

void S_SplitDateTime(TDateTime AValue, QDate& ADate, QTime& ATime)
{
    if (!S_IsValidDateTime(AValue)) {
        // Never cast such a value to an integer: that is undefined for NaN and for huge values.
        ADate = QDate();
        ATime = QTime();
        return;
    }
    double whole = std::trunc(AValue);
    qint64 days = static_cast<qint64>(whole);
    // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, which the branch below turns
    // into day 2 at 00:00. Left as it is, that count would make an invalid QTime.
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
    return date.isValid() ? WallClock(date, time) : QDateTime();
}

TDateTime S_QDateTimeToDateTime(const QDateTime& AValue)
{
    if (!AValue.date().isValid())
        return 0;
    const double days = static_cast<double>(S_DateTimeEpoch().daysTo(AValue.date()));
    const double fraction = static_cast<double>(AValue.time().msecsSinceStartOfDay()) / MSecsPerDay;
    // Before the epoch the fraction is subtracted: 29 December 1899, 06:00 is -1 - 0.25 = -1.25.
    // Adding it would give -0.75, which reads back as 18:00 on the 30th.
    return days >= 0 ? days + fraction : days - fraction;
}

QString S_PictureOfQtFormat(const QString& AQtFormat)
{
    QString out;
    // One pass over the source keeps the letters apart; replacing M by m and then m by n would
    // turn months into minutes.
    for (qsizetype i = 0; i < AQtFormat.size(); ++i) {
        const QChar c = AQtFormat[i];
        if (c == u'\'') {
            // Quoted text is copied in double quotes, so its letters are not translated. Two
            // adjacent quotes stand for one apostrophe, and an unclosed quote takes the rest of
            // the format.
            const qsizetype end = AQtFormat.indexOf(u'\'', i + 1);
            const QString literal = AQtFormat.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += literal.isEmpty() ? QStringLiteral("\"'\"") : u'"' + literal + u'"';
            i = end < 0 ? AQtFormat.size() : end;
        } else if (c == u'M') {
            out += u'm';
        } else if (c == u'H') {
            out += u'h';
        } else if (c == u'm') {
            out += u'n';
        } else if (c == u'A' || c == u'a') {
            out += c == u'A' ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
            if (i + 1 < AQtFormat.size() && AQtFormat[i + 1].toLower() == u'p')
                ++i;
        } else if (c == u't') {
            // The spaces before the zone go with it: "HH:mm:ss t" becomes "hh:nn:ss".
            while (out.endsWith(u' '))
                out.chop(1);
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

QString S_LocaleShortDateFormat() { return S_PictureOfQtFormat(QLocale().dateFormat(QLocale::ShortFormat)); }
QString S_LocaleShortTimeFormat() { return S_PictureOfQtFormat(QLocale().timeFormat(QLocale::ShortFormat)); }
QString S_LocaleLongTimeFormat() { return S_PictureOfQtFormat(QLocale().timeFormat(QLocale::LongFormat)); }

QChar S_LocaleDateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar c : format)
        if (!c.isLetter() && c != u'\'')
            return c;
    return u'/';
}

QString S_LocaleDateTimeText(const QDateTime& AValue)
{
    if (!AValue.date().isValid())
        return QString();
    const QLocale locale;
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // Only a two-digit year is widened; replacing inside an existing yyyy would double it to eight
    // letters.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(u't');
    return locale.toString(WallClockOf(AValue), date + u' ' + time.trimmed());
}
