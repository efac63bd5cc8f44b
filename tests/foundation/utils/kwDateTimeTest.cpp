#include "utils/kwDateTime.h"

#include "ZoneScope.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(kwDateTime, ConvertsBothWays)
{
    // Readings without a zone, in UTC.
    const struct { double value; QDateTime dt; } cases[] = {
        {0, WallClock(QDate(1899, 12, 30), QTime(0, 0))},
        {2.75, WallClock(QDate(1900, 1, 1), QTime(18, 0))},
        {-1.25, WallClock(QDate(1899, 12, 29), QTime(6, 0))},
        {40543.5, WallClock(QDate(2010, 12, 31), QTime(12, 0))},
        {40543 + (14 * 3600 + 5 * 60 + 9) / 86400.0, WallClock(QDate(2010, 12, 31), QTime(14, 5, 9))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S_DateTimeToQDateTime(c.value), c.dt) << c.value;
        EXPECT_NEAR(S_QDateTimeToDateTime(c.dt), c.value, 1e-9) << c.value;
    }
}

TEST(kwDateTime, RoundingToNextDayAndInvalidInput)
{
    EXPECT_EQ(S_DateTimeToQDateTime(1.9999999999), WallClock(QDate(1900, 1, 1), QTime(0, 0)));
    // Before the epoch the time counts forward from a negative day: rounding up reaches the day before.
    EXPECT_EQ(S_DateTimeToQDateTime(-1.9999999999), WallClock(QDate(1899, 12, 28), QTime(0, 0)));
    EXPECT_EQ(S_QDateTimeToDateTime(QDateTime()), 0.0);
}

// Stored values beyond the calendar's range (damaged files) give an invalid date-time: never an integer
// cast of NaN or of a huge double, which is undefined.
TEST(kwDateTime, OutOfRangeValuesAreInvalid)
{
    const double invalid[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e300, -1e300, 9.3e18, 2958466.0,
                              -693594.0};
    for (double v : invalid) {
        EXPECT_FALSE(S_IsValidDateTime(v)) << v;
        QDate d;
        QTime t;
        S_SplitDateTime(v, d, t);
        EXPECT_FALSE(d.isValid()) << v;
        EXPECT_FALSE(t.isValid()) << v;
        EXPECT_FALSE(S_DateTimeToQDateTime(v).isValid()) << v;
    }
    EXPECT_TRUE(S_IsValidDateTime(2958465.5));
    EXPECT_EQ(S_DateTimeToQDateTime(2958465.5), WallClock(QDate(9999, 12, 31), QTime(12, 0)));
    EXPECT_EQ(S_DateTimeToQDateTime(-693593.0), WallClock(QDate(1, 1, 1), QTime(0, 0)));
}

// A stored date-time is a reading without a zone: it converts both ways and shows as text in every zone,
// also where the local zone skips the hour (or midnight) or has it twice, and a local time in a gap (which
// Qt calls invalid) still gives its reading.
class kwDateTimeInZones : public ::testing::TestWithParam<talvex::test::ZoneReading>
{
};

TEST_P(kwDateTimeInZones, ReadingsComeThroughUnchanged)
{
    const auto& r = GetParam();
    const talvex::test::ZoneScope zone(r.Zone);
    const double stored = S_DateTimeEpoch().daysTo(r.Date) + r.Time.msecsSinceStartOfDay() / 86400000.0;
    const QDateTime dt = S_DateTimeToQDateTime(stored);
    ASSERT_TRUE(dt.isValid());
    EXPECT_EQ(dt.date(), r.Date);
    EXPECT_EQ(dt.time(), r.Time);
    EXPECT_EQ(dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
              r.Date.toString(Qt::ISODate) + u' ' + r.Time.toString(QStringLiteral("hh:mm:ss.zzz")));
    EXPECT_NEAR(S_QDateTimeToDateTime(dt), stored, 1e-9);
    EXPECT_NEAR(S_QDateTimeToDateTime(QDateTime(r.Date, r.Time)), stored, 1e-9);
    EXPECT_FALSE(S_LocaleDateTimeText(dt).isEmpty());
    EXPECT_FALSE(S_LocaleDateTimeText(QDateTime(r.Date, r.Time)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Readings, kwDateTimeInZones, ::testing::ValuesIn(talvex::test::OddZoneReadings()),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
