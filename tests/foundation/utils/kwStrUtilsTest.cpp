/*
 * Pins down the text, hex, wildcard and bit helpers, mostly by exact results for edge cases.
 * Routines that return text share one table: each row holds a call and its expected result, and a
 * single parameterized test runs them. Routines that raise exceptions, keep a counter, or need a
 * dataset or a file have tests of their own. The expected values are the contract, including less
 * obvious choices such as 1-based positions and a pattern sign that works just at the ends.
 */
#include "Exception.h"
#include "utils/kwMiscUtils.h"
#include "objects/kwStdObjStringBuilder.h"
#include "utils/kwStrUtils.h"
#include "db/MemDataSet.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TextCase
{
    const char* name;
    // Kept as a function so that the call runs inside its own test and not while the table is
    // being built.
    std::function<QString()> call;
    QString expected;
};

// Found by GoogleTest through the argument type; without it, a failing row would be shown as raw
// bytes instead of by name.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextRoutine : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TextRoutine, GivesExpectedText) { EXPECT_EQ(GetParam().call(), GetParam().expected); }

// Takes UTF-16 literals, so that umlauts and surrogate pairs reach the routines unchanged.
QString S(const char16_t* text) { return QString::fromUtf16(text); }

const QString CRLF = QStringLiteral("\r\n");

// Row names become test names, so they must be unique and free of blanks and punctuation. Limits
// count storage units: "äöü" cut to 4 UTF-8 bytes keeps two letters of 2 bytes, and "a😀b" keeps
// just "a", since 1 + 4 bytes exceed 4. A zero-padded width includes the sign, so -5 at width 4
// gives "-005". "\r\n" is one line break but "\n\r" is two, hence the "||". Blob bytes are read as
// UTF-16 (AC 20 is "€"), as UTF-8, or otherwise as ANSI, where 80 is "€".
INSTANTIATE_TEST_SUITE_P(
    kwStrUtils, TextRoutine,
    ::testing::Values(
        TextCase{"ReplaceAllRemoves", [] { return S_ReplaceAll("ab", "xabyab", ""); }, "xy"},
        TextCase{"ReplaceAllEmptyPattern", [] { return S_ReplaceAll("", "abc", "x"); }, "abc"},
        TextCase{"ReplaceAllNoRescan", [] { return S_ReplaceAll("a", "aXa", "aa"); }, "aaXaa"},
        TextCase{"ReplaceAllLeftToRight", [] { return S_ReplaceAll("aa", "aaa", "b"); }, "ba"},
        TextCase{"ReplaceFirst", [] { return S_ReplaceFirst("ab", "abab", "X"); }, "Xab"},
        TextCase{"ReplaceFirstMissing", [] { return S_ReplaceFirst("q", "abab", "X"); }, "abab"},
        TextCase{"TrimControls", [] { return S_Trim(QStringLiteral("\t\r\n a b \x01")); }, "a b"},
        TextCase{"TextBefore", [] { return S_TextBefore("::", "a::b::c", false); }, "a"},
        TextCase{"TextBeforeMissingWhole", [] { return S_TextBefore("=", "abc", true); }, "abc"},
        TextCase{"TextBeforeMissingEmpty", [] { return S_TextBefore("=", "abc", false); }, ""},
        TextCase{"TextAfter", [] { return S_TextAfter(u'=', "Name=Va=lue", false); }, "Va=lue"},
        TextCase{"TextAfterMissingWhole", [] { return S_TextAfter(u'=', "abc", true); }, "abc"},
        TextCase{"PadRightCuts", [] { return S_PadRight("abcdef", 3); }, "abc"},
        TextCase{"PadRightFills", [] { return S_PadRight("ab", 4); }, "ab  "},
        TextCase{"PadLeftChar", [] { return S_PadLeftChar("7", 3, u'0'); }, "007"},
        TextCase{"PadLeftCharLonger", [] { return S_PadLeftChar("1234", 3, u'0'); }, "1234"},
        TextCase{"PadRightChar", [] { return S_PadRightChar("7", 3, u'.'); }, "7.."},
        TextCase{"ReplaceLineBreaks", [] { return S_ReplaceLineBreaks("a\r\nb\rc\nd\n\r", "|"); }, "a|b|c|d||"},
        TextCase{"RemoveBlanksOnly", [] { return S_RemoveBlanks("a b\tc "); }, "ab\tc"},
        TextCase{"DeleteSubStrFirst",
                 [] {
                     // The routine changes its argument in place, so it needs a local variable.
                     // Just the first "bc" goes: "abcabc" becomes "aabc".
                     QString t = "abcabc";
                     S_DeleteSubStr(t, "bc");
                     return t;
                 },
                 "aabc"},
        TextCase{"ProperCase", [] { return S_ProperCase("hello-world 2nd"); }, "Hello-World 2Nd"},
        TextCase{"ProperCaseAccentedLetterJoins", [] { return S_ProperCase(S(u"MÜLLER ébc")); }, S(u"MÜller ébc")},
        TextCase{"ProperCaseOtherAccentSplits", [] { return S_ProperCase(S(u"aça")); }, S(u"AçA")},
        TextCase{"BufferToHexBlanks", [] { return S_BufferToHex(QByteArray("\x0a\xff", 2), true); }, "0A FF"},
        TextCase{"BufferToHexPlain", [] { return S_BufferToHex(QByteArray("\x01\xab\x00", 3), false); }, "01AB00"},
        TextCase{"BufferToHexEmpty", [] { return S_BufferToHex({}, true); }, ""},
        TextCase{"TruncateUTF8", [] { return S_TruncateToUTF8Length(S(u"äöü"), 4); }, S(u"äö")},
        TextCase{"TruncateUTF8KeepsPairs", [] { return S_TruncateToUTF8Length(S(u"a😀b"), 4); }, "a"},
        TextCase{"TruncateUTF8NoLimit", [] { return S_TruncateToUTF8Length("abc", 0); }, "abc"},
        TextCase{"TruncateKeepsPairs", [] { return S_TruncateToLength(S(u"ab😀c"), 3); }, "ab"},
        TextCase{"TruncateAfterPair", [] { return S_TruncateToLength(S(u"ab😀c"), 4); }, S(u"ab😀")},
        TextCase{"TruncateShortText", [] { return S_TruncateToLength("abc", 5); }, "abc"},
        TextCase{"IdentifierUmlauts", [] { return S_TextToIdentifier(S(u"Größe in %"), true); }, "Groesse_in"},
        TextCase{"IdentifierKeepsBlank", [] { return S_TextToIdentifier("a b", false); }, "a b"},
        TextCase{"IdentifierSeparators", [] { return S_TextToIdentifier(S(u"__a*/\\b_ é ç_"), true); }, "a_b_e"},
        TextCase{"FileName", [] { return S_TextToFileName("Log 2011/06 a.b"); }, "Log2011_06a.b"},
        TextCase{"TrimLineBreaks",
                 [] { return S_TrimLineBreaks(CRLF + CRLF + " a" + CRLF + CRLF + CRLF + " b" + CRLF + CRLF); },
                 "a" + CRLF + CRLF + "b"},
        TextCase{"TrimLineBreaksMixedLead", [] { return S_TrimLineBreaks("\n\r \r\nx"); }, "x"},
        TextCase{"SplitAndJoinLines",
                 [] { return S_JoinLinesCrLf(S_SplitLines("a\r\nb\rc\n\nd\r\n")); },
                 "a" + CRLF + "b" + CRLF + "c" + CRLF + CRLF + "d" + CRLF},
        TextCase{"SplitEmptyTextHasNoLines", [] { return QString::number(S_SplitLines("").size()); }, "0"},
        TextCase{"ZeroPaddedNegative", [] { return S_IntToStrZeroPadded(-5, 4); }, "-005"},
        TextCase{"ZeroPaddedLonger", [] { return S_IntToStrZeroPadded(12345, 3); }, "12345"},
        TextCase{"ZeroPaddedMinInt", [] { return S_IntToStrZeroPadded(INT_MIN, 12); }, "-02147483648"},
        TextCase{"IIF", [] { return S_IIF(false, "y", "n"); }, "n"},
        TextCase{"BlobUtf16", [] { return S_BlobAsText(QByteArray("A\0\xac\x20\x00\x01", 6)); }, S(u"A€Ā")},
        TextCase{"BlobUtf8", [] { return S_BlobAsText(QByteArray("\xc3\xa4x")); }, S(u"äx")},
        TextCase{"BlobAnsi", [] { return S_BlobAsText(QByteArray("\xe4\x80x")); }, S(u"ä€x")},
        TextCase{"MemoFieldBytes",
                 [] { return S_FieldAsText(QVariant(QByteArray("a\0b\0", 4)), TFieldType::ftMemo); }, "ab"},
        TextCase{"ScalarFieldBytesAsValue",
                 [] { return S_FieldAsText(QVariant(QByteArray("a\0", 2)), TFieldType::ftString); },
                 QString::fromLatin1("a\0", 2)},
        TextCase{"NullFieldEmpty", [] { return S_FieldAsText(QVariant(), TFieldType::ftInteger); }, ""},
        TextCase{"StringBuilderBuffer",
                 [] {
                     TStringBuilderKW builder;
                     // Room must exist before the raw buffer is written. The two characters fill
                     // the front, and truncate then drops the six unused ones.
                     builder.resize(8);
                     QChar* buffer = S_StringBuilderBuffer(builder);
                     buffer[0] = u'o';
                     buffer[1] = u'k';
                     builder.truncate(2);
                     return builder;
                 },
                 "ok"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(kwStrUtils, LastPosFindsLastPossiblyOverlapping)
{
    // Positions are 1-based and 0 means not found, which is also the answer for an empty search
    // text. In "aaa" the last "aa" starts at 2, overlapping the one at 1.
    const struct { const char* sub; const char* text; int pos; } cases[] = {
        {"a", "abca", 4}, {"a", "abc", 1}, {"aa", "aaa", 2}, {"x", "abc", 0}, {"", "abc", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(S_LastPos(c.sub, c.text), c.pos) << c.sub << " in " << c.text;
}

TEST(kwStrUtils, MatchesWildcard)
{
    // The sign is a wildcard just at the start or end of a pattern; in the middle it stands for
    // itself, so "A*C" matches "A*C" but not "ABC". "*BC" on "BCBC" fails if the search stops at
    // the first "BC" instead of comparing the end. An empty pattern matches nothing, not even an
    // empty text.
    const struct { const char* pattern; const char* text; bool caseSensitive; bool match; } cases[] = {
        {"AB*", "ABC", true, true},    {"*BC", "ABC", true, true},    {"*BC", "BCBC", true, true},
        {"*B*", "ABC", true, true},    {"abc", "ABC", true, false},   {"abc", "ABC", false, true},
        {"*abcd", "abc", true, false}, {"*", "", true, true},          {"*", "anything", true, true},
        {"", "", true, false},         {"A*C", "ABC", true, false},   {"A*C", "A*C", true, true},
        {"AB*", "XABC", true, false},  {"*B", "ABC", true, false},    {"**", "x", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S_MatchesWildcard(c.pattern, c.text, u'*', c.caseSensitive), c.match)
            << c.pattern << " / " << c.text;
}

TEST(kwStrUtils, HexToBufferReadsBothFormsAndRejectsBadText)
{
    EXPECT_EQ(S_HexToBuffer("0a ff", true), QByteArray("\x0a\xff", 2));
    EXPECT_EQ(S_HexToBuffer("0a-fF", true), QByteArray("\x0a\xff", 2)); // separator is skipped whatever it is
    EXPECT_EQ(S_HexToBuffer("01AB00", false), QByteArray("\x01\xab\x00", 3));
    EXPECT_TRUE(S_HexToBuffer("", false).isEmpty());
    // In turn: a blank in the form without separators, a trailing separator with no byte after it,
    // a letter that is no hex digit, and a bad second digit.
    for (const auto& [hex, blanks] : {std::pair{"0A F", false}, {"0A FF ", true}, {"0G", false}, {"0A F-", true}}) {
        try {
            // Must throw. A plain try block is used because the message is checked as well, and
            // ADD_FAILURE lets the remaining inputs run.
            S_HexToBuffer(hex, blanks);
            ADD_FAILURE() << "no exception for " << hex;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "wrong hex buffer to convert");
        }
    }
}

TEST(kwStrUtils, TextToIdentifierCountsEmptyResults)
{
    // Nothing usable is left of "%%%", so the result is "X_" and a running number. The counter
    // outlives a single call, and earlier tests may have moved it, so the test reads the current
    // number instead of expecting 1.
    const QString first = S_TextToIdentifier("%%%", true);
    ASSERT_TRUE(first.startsWith("X_"));
    const int n = first.mid(2).toInt();
    EXPECT_GE(n, 1);
    // Separators alone count as empty too, and the number goes up by exactly one.
    EXPECT_EQ(S_TextToIdentifier("___", true), "X_" + QString::number(n + 1));
}

TEST(kwMiscUtils, IsBitAndRange)
{
    // 5 is binary 101: bit 2 is set and bit 1 is not. Bits count from 0, so 31 is the highest one
    // allowed.
    EXPECT_TRUE(S_IsBit(5, 2));
    EXPECT_FALSE(S_IsBit(5, 1));
    EXPECT_TRUE(S_IsBit(0x80000000u, 31));
    // 32 is the first number past the end, and -1 must be refused just like the numbers that are
    // too large.
    for (int bit : {32, 255, -1}) {
        try {
            S_IsBit(5, bit);
            ADD_FAILURE() << "no exception for bit " << bit;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "S_IsBit: BitNo out of range");
        }
    }
}

TEST(kwStrUtils, FieldAsTextReadsTheFieldOfADataset)
{
    db::MemDataSet ds;
    // The fields must be defined before Open, and a record must be appended before values can be
    // set.
    ds.FieldDefs().Add(QStringLiteral("WIDE"), TFieldType::ftBlob, 0);
    ds.FieldDefs().Add(QStringLiteral("NARROW"), TFieldType::ftBlob, 0);
    ds.FieldDefs().Add(QStringLiteral("NUM"), TFieldType::ftInteger, 0);
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("WIDE")).SetAsBytes(QByteArray("a\0b\0", 4));
    // E4 would open a three-byte UTF-8 sequence, but "x" can't continue it, so the bytes are read
    // as ANSI and give "äx".
    ds.FieldByName(QStringLiteral("NARROW")).SetAsBytes(QByteArray("\xe4x"));
    ds.FieldByName(QStringLiteral("NUM")).SetValue(42);
    // The record hasn't been posted, so the text comes from the values of the record still being
    // inserted.
    EXPECT_EQ(S_FieldAsText(ds.FieldByName(QStringLiteral("WIDE"))), "ab");
    EXPECT_EQ(S_FieldAsText(ds.FieldByName(QStringLiteral("NARROW"))), S(u"äx"));
    EXPECT_EQ(S_FieldAsText(ds.FieldByName(QStringLiteral("NUM"))), "42");
}

TEST(kwStrUtils, SaveStringsAsUTF16File)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("out.txt");
    S_SaveStringsAsUTF16File(name, {"a", S(u"€")});
    S_SaveStringsAsUTF16File(name, {"a", S(u"€")}); // overwrites
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 14 bytes: the byte order mark (2), "a" (2), CR LF (4), "€" (2), CR LF (4). Appending instead
    // of overwriting would double the content. The literal is split after \xfe because the "a"
    // would otherwise be read as part of the hex escape, and the length is given because the data
    // contains zeros.
    EXPECT_EQ(file.readAll(), QByteArray("\xff\xfe" "a\0\r\0\n\0\xac\x20\r\0\n\0", 14));
    // A missing folder isn't created; the failed open is raised as an exception.
    EXPECT_THROW(S_SaveStringsAsUTF16File(dir.filePath("missing/out.txt"), {"a"}), Exception);
}

} // namespace
