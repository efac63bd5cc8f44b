#pragma once
// The process's local time zone for a while, and readings that a zone's daylight-saving changes make odd:
// hours that do not exist there (gaps, some at midnight, one of half an hour) and hours that come twice
// (folds). Stored date-times are readings without a zone and must come through all of them unchanged.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <ctime>
#include <ostream>
#include <vector>

namespace talvex::test {

// The local zone is AZone (a zone name or a POSIX zone text: "UTC-9" reads nine hours ahead of UTC) until
// the scope ends; then the zone the process had.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& AZone) : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", AZone);
        tzset();
    }
    ~ZoneScope()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray FOld;
    bool FHad;
};

struct ZoneReading
{
    const char* Name;
    const char* Zone;
    QDate Date;
    QTime Time;
};
inline void PrintTo(const ZoneReading& AReading, std::ostream* AOut) { *AOut << AReading.Name; }

inline const std::vector<ZoneReading>& OddZoneReadings()
{
    static const std::vector<ZoneReading> readings{
        {"BerlinGap", "Europe/Berlin", QDate(2027, 3, 28), QTime(2, 30)},
        {"BerlinFold", "Europe/Berlin", QDate(2027, 10, 31), QTime(2, 30, 15)},
        {"SantiagoMidnightGap", "America/Santiago", QDate(2027, 9, 5), QTime(0, 0)},
        {"SantiagoGapMillis", "America/Santiago", QDate(2027, 9, 5), QTime(0, 30, 1, 250)},
        {"SantiagoFold", "America/Santiago", QDate(2027, 4, 3), QTime(23, 30)},
        {"HavanaMidnightGap", "America/Havana", QDate(2027, 3, 14), QTime(0, 0)},
        {"LordHoweHalfHourGap", "Australia/Lord_Howe", QDate(2027, 10, 3), QTime(2, 15)},
        {"LordHoweHalfHourFold", "Australia/Lord_Howe", QDate(2027, 4, 4), QTime(1, 45)},
    };
    return readings;
}

// A POSIX zone whose spring gap, three hours from a whole hour on, holds AReading (a clock's reading now;
// a zone of the user's own, as any user may set one): the clock's readings of the next hours do not exist
// as local times there.
inline QByteArray ZoneWithGapAt(const QDateTime& AReading)
{
    const int day = AReading.date().dayOfYear() - 1; // the zero-based day of the year, leap days counted
    return QStringLiteral("GAP0GDT-3,%1/%2,%3/%2")
        .arg(day)
        .arg(AReading.time().hour())
        .arg((day + 180) % 365)
        .toLatin1();
}

} // namespace talvex::test
