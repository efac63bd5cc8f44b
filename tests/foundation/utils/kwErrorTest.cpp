/*
 * Checks the error helpers: raising ESchemabankError with plain or formatted text, and
 * S_SafeFormat, which they are compared with. MessageOf runs a callable and hands back the text of
 * the error it raised. Two tables feed the formatter, one with exact results and one with huge
 * widths and precisions where only an end of the text and its length are compared. The recurring
 * rule is that a format which cannot be applied comes back as its own raw text instead of failing.
 */
#include "utils/kwError.h"

#include <gtest/gtest.h>

namespace {

// Returns the message of the error that raise throws. An exception of another type is not caught
// here and fails the test through the framework.
QString MessageOf(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (const ESchemabankError& e) {
        return e.Message();
    }
    // Reached only if nothing was thrown. The failure is recorded explicitly because an empty
    // return value alone could pass for an empty message.
    ADD_FAILURE() << "no ESchemabankError raised";
    return {};
}

// The text contains a line break, which must survive as it is.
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

TEST_P(SafeFormat, FormatsOrFallsBackToFormat)
{
    const FmtCase& c = GetParam();
    EXPECT_EQ(S_SafeFormat(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected));
}

// Some results are easy to misread. 1.005 is stored slightly below its decimal value, so two
// decimals give 1.00. The precision of %e counts significant digits: 5 turns 12345.678 into
// 1.2346E+004. An index such as "%1:s" picks its argument by position from zero, and '*' takes the
// width from the argument list, so {4, 2} prints 2 in four columns. In the version path, 1252 is
// 4E4 in hexadecimal, padded to 04E4.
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
                      // An index from '*' below 0 followed by a '*' width or precision: no argument there.
                      FmtCase{"%*:*d", {-2, 5, 6}, "%*:*d"},
                      FmtCase{"%*:.*d", {-1000, 5, 6}, "%*:.*d"},
                      FmtCase{"%.5e|%e", {12345.678, -0.000012}, "1.2346E+004|-1.20000000000000E-005"},
                      FmtCase{"%s Export %4.4d-%2.2d-%2.2d %2.2d:%2.2d", {QStringLiteral("P"), 2024, 3, 7, 9, 5},
                              "P Export 2024-03-07 09:05"},
                      FmtCase{"\\StringFileInfo\\%.4X%.4X\\%s", {0x409, 1252, QStringLiteral("FileVersion")},
                              "\\StringFileInfo\\040904E4\\FileVersion"},
                      FmtCase{"Internal Error in %S\r\nDescription: %S", {QStringLiteral("Load"), QStringLiteral("x")},
                              "Internal Error in Load\r\nDescription: x"}));

struct HugeFieldCase
{
    const char* fmt;
    QVariantList args;
    const char* tail; // what the formatted field ends with, or for floats what it begins with
};

void PrintTo(const HugeFieldCase& c, std::ostream* os) { *os << c.fmt; }

class SafeFormatHugeField : public ::testing::TestWithParam<HugeFieldCase>
{
};

// Widths and precisions beyond the bound (from the format or from '*') ask for the bound, never for gigabytes.
TEST_P(SafeFormatHugeField, ClampsWidthAndPrecision)
{
    const HugeFieldCase& c = GetParam();
    const QString s = S_SafeFormat(QString::fromUtf8(c.fmt), c.args);
    const QString part = QString::fromUtf8(c.tail);
    // Either end may match because padding and digits grow on different sides: "%.2147483647f"
    // begins with 1.5000, while the %e form ends with its exponent. Output is cut to 40 characters
    // to keep a failure readable.
    EXPECT_TRUE(s.endsWith(part) || s.startsWith(part)) << s.left(40).toStdString();
    EXPECT_LE(s.size(), 1024 + 40); // the formatter's bound on widths and precisions, and a little text
}

// The sizes also probe number parsing: 99999999999999999999 does not fit in 64 bits, and the '*'
// argument 99999999999 does not fit in 32. Both must end at the bound rather than wrap round to a
// small or negative width.
INSTANTIATE_TEST_SUITE_P(
    kwError, SafeFormatHugeField,
    ::testing::Values(HugeFieldCase{"%2147483647s", {QStringLiteral("a")}, " a"},
                      HugeFieldCase{"%-99999999999999999999s|", {QStringLiteral("a")}, "   |"},
                      HugeFieldCase{"%.2147483647d", {7}, "007"},
                      HugeFieldCase{"%.2147483647u", {7}, "007"},
                      HugeFieldCase{"%.2147483647x", {255}, "0FF"},
                      HugeFieldCase{"%.2147483647f", {1.5}, "1.5000"},
                      HugeFieldCase{"%.2147483647m", {1.5}, "1.5000"},
                      HugeFieldCase{"%.2147483647n", {1.5}, "1.5000"},
                      HugeFieldCase{"%.2147483647e", {1.5}, "E+000"},
                      HugeFieldCase{"%.2147483647g", {1.5}, "1.5"},
                      HugeFieldCase{"%*d", {2147483647, 2}, " 2"},
                      HugeFieldCase{"%*d", {Q_INT64_C(99999999999), 2}, " 2"},
                      HugeFieldCase{"%.*f", {2147483647, 1.5}, "1.5000"},
                      HugeFieldCase{"%2147483647.2147483647s", {QStringLiteral("a")}, " a"}));

// The first call passes text for %d, so the error carries the raw format. The second fits and
// carries the formatted text.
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
    // Compares bytes, so this source must be saved as UTF-8: ö and ß take two bytes each.
    EXPECT_STREQ(e.what(), "Größe");
}

} // namespace
