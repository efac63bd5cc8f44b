/*
 * Checks that the memory monitor's current size follows a large allocation and its release while
 * the reference stays put until reset, and that the text form agrees with itself.
 */
#include "utils/kwFastMM4Monitor.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr qint64 BlockSize = 10'485'760;
constexpr qint64 Slack = 64 * 1024; // allocations of the test's own bookkeeping

struct Sizes
{
    qint64 ref = 0;
    qint64 current = 0;
    qint64 diff = 0;
};

Sizes Compare(TFastMM4MonitorKW& monitor)
{
    Sizes s;
    monitor.CompareToRefMemorySize(s.ref, s.current, s.diff);
    return s;
}

TEST(kwFastMM4Monitor, FollowsAllocatedBlock)
{
    TFastMM4MonitorKW monitor;
    const Sizes start = Compare(monitor);
    EXPECT_GT(start.ref, 0);
    EXPECT_EQ(start.diff, start.current - start.ref);
    EXPECT_LT(std::abs(start.diff), Slack);

    auto block = std::make_unique<char[]>(BlockSize);
    // An empty assembly statement that claims to use the block. Without it the compiler may drop
    // the unused allocation, and the growth would never appear.
    asm volatile("" : : "g"(block.get()) : "memory"); // keep the allocation
    const Sizes held = Compare(monitor);
    EXPECT_GE(held.diff, BlockSize);

    block.reset();
    const Sizes freed = Compare(monitor);
    EXPECT_LT(freed.current, held.current - BlockSize + Slack);
    EXPECT_EQ(freed.ref, start.ref);

    // Taking a new reference brings the difference back to about zero.
    monitor.InitRefMemorySize();
    EXPECT_LT(std::abs(Compare(monitor).diff), Slack);
}

TEST(kwFastMM4Monitor, ComparisonText)
{
    TFastMM4MonitorKW monitor;
    const QString text = monitor.CompareToRefAsString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Memory Status: Reference Size = (\\d+) / Current = (\\d+) / "
                                          "Difference = (-?\\d+)$"))
            .match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    // The sizes change from run to run, so the printed difference is checked against the two
    // printed sizes.
    EXPECT_EQ(m.captured(3).toLongLong(), m.captured(2).toLongLong() - m.captured(1).toLongLong());
}

} // namespace
