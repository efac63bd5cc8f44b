/*
 * Checks that raised errors carry their text unchanged, that formatting falls back to the raw
 * format text when it cannot give a result, and that what() returns UTF-8. MessageOf runs a
 * function that is expected to raise and hands back the message for comparison.
 */
#include "kwError.h"

#include <gtest/gtest.h>

namespace {

// Catches ESchemabankError only; another exception type leaves the function and fails the test. If
// nothing is raised, it records a failure and returns an empty text.
QString MessageOf(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (const ESchemabankError& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no ESchemabankError raised";
    return {};
}

TEST(kwError, SchemabankErrorKeepsMessageUnchanged)
{
    EXPECT_EQ(MessageOf([] { SchemabankError(QStringLiteral("Table: X not found!\r\nCannot show Details.")); }),
              QStringLiteral("Table: X not found!\r\nCannot show Details."));
}

struct FmtCase
{
    const char* fmt;
    QVariantList args;
    const char* expected;
};

void PrintTo(const FmtCase& c, std::ostream* os) { *os << c.fmt; }

class SafeFormat : public ::testing::TestWithParam<FmtCase>
{
};

// The fallback means that S_SafeFormat does not raise on a bad format or argument: the caller gets
// the format text itself.
TEST_P(SafeFormat, FormatsOrFallsBackToFormat)
{
    const FmtCase& c = GetParam();
    EXPECT_EQ(S_SafeFormat(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected));
}

// A precision means minimum digits for %d and %x (7 gives 007, 1252 gives 04E4) but significant
// digits for %e, so 12345.678 with %.5e gives 1.2346E+004. Without one, %e writes 15 digits. A *
// takes the width from the arguments, and %1:s picks an argument by its index.
INSTANTIATE_TEST_SUITE_P(
    kwError, SafeFormat,
    ::testing::Values(FmtCase{"Value %d", {QStringLiteral("text")}, "Value %d"}, // argument does not fit
                      FmtCase{"%s", {QString()}, "%s"},                          // empty result gives the format
                      FmtCase{"Entity: %s (%d)", {QStringLiteral("DD_TABLE"), 7}, "Entity: DD_TABLE (7)"},
                      FmtCase{"%1:s-%0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b-a"},
                      FmtCase{"[%5s|%-5s]", {QStringLiteral("ab"), QStringLiteral("cd")}, "[   ab|cd   ]"},
                      FmtCase{"%.3d %x %.2f %%", {7, 255, 1.005}, "007 FF 1.00 %"},
                      FmtCase{"%s %s", {QStringLiteral("only one")}, "%s %s"}, // too few arguments
                      FmtCase{"%.1n", {1234567.75}, "1,234,567.8"},
                      FmtCase{"%*d", {4, 2}, "   2"},
                      FmtCase{"%.5e|%e", {12345.678, -0.000012}, "1.2346E+004|-1.20000000000000E-005"},
                      FmtCase{"%s Export %4.4d-%2.2d-%2.2d %2.2d:%2.2d", {QStringLiteral("P"), 2024, 3, 7, 9, 5},
                              "P Export 2024-03-07 09:05"},
                      FmtCase{"\\StringFileInfo\\%.4X%.4X\\%s", {0x409, 1252, QStringLiteral("FileVersion")},
                              "\\StringFileInfo\\040904E4\\FileVersion"},
                      FmtCase{"Internal Error in %S\r\nDescription: %S", {QStringLiteral("Load"), QStringLiteral("x")},
                              "Internal Error in Load\r\nDescription: x"}));

TEST(kwError, SchemabankErrorFmtRaisesWithFormattedOrRawText)
{
    EXPECT_EQ(MessageOf([] { SchemabankErrorFmt(QStringLiteral("Value %d"), {QStringLiteral("x")}); }),
              QStringLiteral("Value %d"));
    EXPECT_EQ(MessageOf([] { SchemabankErrorFmt(QStringLiteral("Internal Error in %s"), {QStringLiteral("Load")}); }),
              QStringLiteral("Internal Error in Load"));
}

TEST(kwError, WhatCarriesUtf8OfMessage)
{
    const ESchemabankError e(QStringLiteral("Größe"));
    // The literal must be stored as UTF-8 for this comparison, so the encoding of the source text
    // matters.
    EXPECT_STREQ(e.what(), "Größe");
}

} // namespace
