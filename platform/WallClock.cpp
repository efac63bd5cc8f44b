#include "WallClock.h"

QString FormatWithoutZone(const QString& AFormat)
{
    QString out;
    bool quoted = false;
    for (const QChar c : AFormat) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (out.endsWith(u' '))
                out.chop(1);
            continue;
        }
        out += c;
    }
    return out;
}

namespace {

// Qt reads a text with a zone of its own without a lookup of the local zone: the reading is told to be UTC.
const QString ZoneText = QStringLiteral(" Z");
const QString ZoneFormat = QStringLiteral(" t");

} // namespace

QDateTime WallClock(const QDate& ADate, const QTime& ATime)
{
    return QDateTime(ADate, ATime, Qt::UTC);
}

QDateTime WallClockOf(const QDateTime& AValue)
{
    if (!AValue.date().isValid())
        return {};
    if (AValue.timeSpec() == Qt::UTC)
        return AValue;
    // Told to be UTC, the value keeps its reading and is not taken apart and built again.
    QDateTime out = AValue;
    out.setTimeSpec(Qt::UTC);
    return out;
}

QDateTime WallClockFromString(const QString& AText, const QString& AFormat)
{
    return QDateTime::fromString(AText + ZoneText, FormatWithoutZone(AFormat) + ZoneFormat);
}

QDateTime WallClockFromIsoString(const QString& AText)
{
    const QDateTime utc = QDateTime::fromString(AText + u'Z', Qt::ISODateWithMs);
    if (utc.isValid())
        return utc;
    // A text with a zone of its own.
    const QDateTime zoned = QDateTime::fromString(AText, Qt::ISODateWithMs);
    return zoned.timeSpec() == Qt::LocalTime ? QDateTime() : WallClockOf(zoned);
}

QDateTime WallClockFromLocale(const QLocale& ALocale, const QString& AText, const QString& AFormat)
{
    return ALocale.toDateTime(AText + ZoneText, FormatWithoutZone(AFormat) + ZoneFormat);
}

QDateTime WallClockFromLocale(const QLocale& ALocale, const QString& AText, QLocale::FormatType AType)
{
    return WallClockFromLocale(ALocale, AText, ALocale.dateTimeFormat(AType));
}
