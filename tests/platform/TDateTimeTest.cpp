/*
 * Checks that TDateTime day numbers and Qt dates and times convert both ways, and that decoding
 * rounds to the millisecond.
 */
#include "TDateTime.h"

#include <gtest/gtest.h>

namespace {

struct DateCase
{
    TDateTime value;
    QDate date;
    QTime time;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DateCase's namespace.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.value; }

class TDateTimeConversion : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(TDateTimeConversion, DecodesAndEncodesWallClock)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(TDateTimeDate(c.value), c.date);
    EXPECT_EQ(TDateTimeTime(c.value), c.time);
    EXPECT_DOUBLE_EQ(EncodeTDateTime(c.date, c.time), c.value);
}

// A negative value's fraction still counts forward from midnight: -1.25 is day -1, 29 Dec 1899,
// plus 0.25 day, 06:00.
INSTANTIATE_TEST_SUITE_P(
    TDateTime, TDateTimeConversion,
    ::testing::Values(DateCase{0, QDate(1899, 12, 30), QTime(0, 0)}, DateCase{-1, QDate(1899, 12, 29), QTime(0, 0)},
                      DateCase{-1.25, QDate(1899, 12, 29), QTime(6, 0)}, DateCase{2.75, QDate(1900, 1, 1), QTime(18, 0)},
                      DateCase{36526.5, QDate(2000, 1, 1), QTime(12, 0)},
                      DateCase{45000 + 1.0 / 86'400'000, QDate(2023, 3, 15), QTime(0, 0, 0, 1)}));

TEST(TDateTime, RoundsToMillisecondAcrossMidnight)
{
    const TDateTime justBefore = 36526.0 - 0.1 / 86'400'000; // 0.1 ms before 1 Jan 2000
    // The rounding must carry into the date: rounding the time alone would give 31 Dec 1999 at
    // 00:00.
    EXPECT_EQ(TDateTimeDate(justBefore), QDate(2000, 1, 1));
    EXPECT_EQ(TDateTimeTime(justBefore), QTime(0, 0));
}

} // namespace
