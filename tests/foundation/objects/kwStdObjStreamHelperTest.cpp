/*
 * Pins the byte layouts written and read by TStreamHelperKW, using streams held in memory. Tables
 * of field layouts, Extended conversions and errors feed parameterized tests, one named test per
 * row. Writers are compared with hex from the table and readers start from that same hex, while
 * error rows check the message and that the stream kept its size. Separate tests cover rounding,
 * reads past the end, negative stored lengths and array blocks.
 */
#include "objects/kwStdObjStreamHelper.h"
#include "objects/kwStdObjStreams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using talvex::test::Hex;
using talvex::test::MessageOf;

namespace {

// A stream holding the given bytes, positioned at 0.
struct Bytes
{
    explicit Bytes(const char* hex = "")
    {
        const QByteArray b = QByteArray::fromHex(hex);
        stream.WriteBuffer(b.constData(), b.size());
        stream.SetPosition(0);
    }
    // Takes the whole content wherever the position is and leaves the position at the end, so call
    // it after the operation under test, not between steps.
    QString Content() { return Hex(stream.TransferHMemory()); }

    TMemoryBuilderKW stream;
    // Bound to the stream above, which must stay declared first: members are built in declaration
    // order.
    TStreamHelperKW S{stream};
};

// ---------------------------------------------------------------------------------- golden layouts

struct LayoutCase
{
    // Becomes part of the test's name, so it must be unique in its table and legal in a test name.
    const char* name;
    std::function<void(TStreamHelperKW&)> write;
    const char* bytes;
    std::function<QString(TStreamHelperKW&)> read; // the value read back, as text
    QString value;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class StreamLayout : public ::testing::TestWithParam<LayoutCase>
{
};

// The read half starts from the table's bytes, not from what the write half produced, so a mistake
// made alike in writer and reader cannot cancel out.
TEST_P(StreamLayout, WritesGoldenBytesAndReadsThemBack)
{
    const LayoutCase& c = GetParam();
    Bytes out;
    c.write(out.S);
    const QString written = out.Content();
    EXPECT_EQ(written, QString::fromLatin1(c.bytes));

    Bytes in(c.bytes);
    EXPECT_EQ(c.read(in.S), c.value);
    EXPECT_EQ(in.stream.Position(), in.stream.Size()) << "the read must consume exactly the written field";
}

QString Str(const QByteArray& b) { return QString::fromLatin1(b); }

// Numbers are little-endian: WriteWord(0x1234) gives 34 12. String rows without NoLen or Fixed in
// their name start with a 4-byte length, so "abc" becomes 03000000 and then 616263. Readers return
// text so that rows of different types can share one table.
const LayoutCase kLayouts[] = {
    {"Byte", [](auto& S) { S.WriteByte(0xAB); }, "AB", [](auto& S) { return QString::number(S.ReadByteValue()); }, "171"},
    {"AnsiChar", [](auto& S) { S.WriteAnsiChar('z'); }, "7A", [](auto& S) { return QString::number(S.ReadByteValue()); }, "122"},
    {"BooleanTrue", [](auto& S) { S.WriteBoolean(true); }, "01", [](auto& S) { return QString::number(S.ReadBooleanValue()); }, "1"},
    {"BooleanFalse", [](auto& S) { S.WriteBoolean(false); }, "00",
     [](auto& S) {
         // Starts as true, so a reader that left the variable alone would fail this row.
         bool b = true;
         S.ReadBoolean(b);
         return QString::number(b);
     },
     "0"},
    {"Word", [](auto& S) { S.WriteWord(0x1234); }, "3412", [](auto& S) { return QString::number(S.ReadWordValue(), 16); }, "1234"},
    {"IntegerNegative", [](auto& S) { S.WriteInteger(-2); }, "FEFFFFFF",
     [](auto& S) { return QString::number(S.ReadIntegerValue()); }, "-2"},
    {"Int64", [](auto& S) { S.WriteInt64(0x0102030405060708LL); }, "0807060504030201",
     [](auto& S) {
         qint64 v = 0;
         S.ReadInt64(v);
         return QString::number(v, 16);
     },
     "102030405060708"},
    {"Double", [](auto& S) { S.WriteDouble(1.5); }, "000000000000F83F",
     [](auto& S) { return QString::number(S.ReadDoubleValue()); }, "1.5"},
    {"DateTime", [](auto& S) { S.WriteDateTime(2.25); }, "0000000000000240",
     [](auto& S) { return QString::number(S.ReadDateTimeValue()); }, "2.25"},
    {"Extended", [](auto& S) { S.WriteExtended(1.0); }, "0000000000000080FF3F",
     [](auto& S) { return QString::number(S.ReadExtendedValue()); }, "1"},
    {"AnsiStringEmpty", [](auto& S) { S.WriteAnsiString(QByteArray()); }, "00000000",
     [](auto& S) {
         // A stored length of 0 has to empty the string, not leave the old "x" in it.
         QByteArray s("x");
         S.ReadAnsiString(s);
         return Str(s);
     },
     ""},
    {"AnsiString", [](auto& S) { S.WriteAnsiString("abc"); }, "03000000616263",
     [](auto& S) {
         QByteArray s;
         S.ReadAnsi(s);
         return Str(s);
     },
     "abc"},
    {"StringAsAnsiHighBytes", [](auto& S) { S.WriteStringAsAnsi(QStringLiteral("\u20AC\u0178\u00E4")); }, "03000000809FE4",
     [](auto& S) {
         // U+20AC is byte 80 and U+0178 is byte 9F, as in Windows-1252. Latin-1 has neither
         // character, so this row tells the two encodings apart.
         QString s;
         S.ReadStringAsAnsi(s);
         return s;
     },
     QStringLiteral("\u20AC\u0178\u00E4")},
    {"StringAsAnsiUnmappable", [](auto& S) { S.WriteStringAsAnsi(QStringLiteral("a\u4E2D")); }, "02000000613F",
     [](auto& S) {
         // The second character has no Ansi byte, so one 3F is stored for it. The loss is final:
         // the value read back is "a?", not the text written.
         QString s;
         S.ReadAnsi(s);
         return s;
     },
     "a?"},
    {"UTF8", [](auto& S) { S.WriteUTF8(QStringLiteral("\u00E9x")); }, "03000000C3A978",
     [](auto& S) {
         // The prefix counts encoded bytes, not characters: U+00E9 takes two bytes and x takes
         // one, hence 3.
         QString s;
         S.ReadUTF8(s);
         return s;
     },
     QStringLiteral("\u00E9x")},
    {"UTF8String", [](auto& S) { S.WriteUTF8String(QString()); }, "00000000",
     [](auto& S) {
         QString s = "x";
         S.ReadUTF8String(s);
         return s;
     },
     ""},
    {"UTF8NoLen", [](auto& S) { S.WriteUTF8StringNoLen(QStringLiteral("\u00E9")); }, "C3A9",
     [](auto& S) {
         // With no stored length the caller supplies it, in bytes: 2 for this single character.
         QString s;
         S.ReadUTF8StringNoLen(2, s);
         return s;
     },
     QStringLiteral("\u00E9")},
    {"AnsiNoLen", [](auto& S) { S.WriteAnsiStringNoLen(QStringLiteral("\u00E4\u2122")); }, "E499",
     [](auto& S) {
         QString s;
         S.ReadAnsiStringNoLen(2, s);
         return s;
     },
     QStringLiteral("\u00E4\u2122")},
    {"UnicodeNoLen", [](auto& S) { S.WriteUnicodeStringNoLen(QStringLiteral("a\u00E9\u20AC")); }, "6100E900AC20",
     [](auto& S) {
         // The count is in 16-bit units, not bytes: 3 units cover the 6 bytes of this row.
         QString s;
         S.ReadUnicodeStringNoLen(3, s);
         return s;
     },
     QStringLiteral("a\u00E9\u20AC")},
    {"WideNoLen", [](auto& S) { S.WriteWideStringNoLen(QStringLiteral("ab")); }, "61006200",
     [](auto& S) {
         QString s;
         S.ReadUnicodeStringNoLen(2, s);
         return s;
     },
     "ab"},
    {"FixedAnsi", [](auto& S) { S.WriteFixedLenAnsiString(QStringLiteral("ab"), 5); }, "026162000000",
     [](auto& S) {
         // One length byte is followed by a field of 5 bytes whatever the text length: 1 + 2 + 3
         // zeros = 6. The reader must skip the zeros too, or the test's position check fails.
         QString s;
         S.ReadFixedLenAnsiString(5, s);
         return s;
     },
     "ab"},
    {"FixedAnsiFull", [](auto& S) { S.WriteFixedLenAnsiString(QByteArray("S14.0"), 5); }, "055331342E30",
     [](auto& S) {
         QByteArray s;
         S.ReadFixedLenAnsiString(5, s);
         return Str(s);
     },
     "S14.0"},
    {"FixedUnicode", [](auto& S) { S.WriteFixedLenUnicodeString(QStringLiteral("ab"), 3); }, "02610062000000",
     [](auto& S) {
         // The length byte and Size count characters, each taking two bytes in the field: 1 + 3 *
         // 2 = 7 bytes.
         QString s;
         S.ReadFixedLenUnicodeString(3, s);
         return s;
     },
     "ab"},
    {"FixedUnicodeEmpty", [](auto& S) { S.WriteFixedLenUnicodeString(QString(), 1); }, "000000",
     [](auto& S) {
         QString s = "x";
         S.ReadFixedLenUnicodeString(1, s);
         return s;
     },
     ""},
    {"BlockWithLength", [](auto& S) { EXPECT_EQ(S.WriteBlock("\x01\x02\x03", 3, true), 7); }, "03000000010203",
     [](auto& S) {
         // The returned counts include the 4-byte prefix: 4 + 3 = 7. The fourth buffer byte is
         // shown to prove that nothing was stored behind the data.
         char buf[16] = {};
         const qint32 n = S.ReadBlock(buf, 16, true); // the stored count, not the capacity, is read
         return QString::number(n) + ":" + Hex(QByteArray(buf, 4));
     },
     "7:01020300"},
    {"BlockRaw", [](auto& S) { EXPECT_EQ(S.WriteBlock("\x01\x02", 2, false), 2); }, "0102",
     [](auto& S) {
         char buf[2] = {};
         const qint32 n = S.ReadBlock(buf, 2, false);
         return QString::number(n) + ":" + Hex(QByteArray(buf, 2));
     },
     "2:0102"},
    {"Bytes", [](auto& S) { S.WriteBytes("\xFF\x00", 2); }, "FF00",
     [](auto& S) {
         char buf[2] = {};
         const qint64 n = S.ReadBytes(buf, 2);
         return QString::number(n) + ":" + Hex(QByteArray(buf, 2));
     },
     "2:FF00"},
};

INSTANTIATE_TEST_SUITE_P(kwStdObjStreamHelper, StreamLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------- 10-byte Extended

struct ExtendedCase
{
    const char* name;
    double value;
    // Ten little-endian bytes: a 64-bit mantissa that stores its leading 1, then 16 bits with the
    // sign above an exponent biased by 16383. For 1.0 these are 8000000000000000 and 3FFF.
    const char* bytes;
};

void PrintTo(const ExtendedCase& c, std::ostream* os) { *os << c.name; }

class ExtendedFormat : public ::testing::TestWithParam<ExtendedCase>
{
};

TEST_P(ExtendedFormat, ConvertsBothWaysExactly)
{
    const ExtendedCase& c = GetParam();
    const auto b = DoubleToExtended(c.value);
    EXPECT_EQ(Hex(QByteArray(reinterpret_cast<const char*>(b.data()), 10)), QString::fromLatin1(c.bytes));
    const double back = ExtendedToDouble(reinterpret_cast<const uchar*>(QByteArray::fromHex(c.bytes).constData()));
    EXPECT_EQ(back, c.value);
    // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
}

// Extended holds any finite double without rounding, which is why exact equality can be demanded.
// The smallest denormal, 2^-1074, even becomes a normal number: 16383 - 1074 = 15309, or 3BCD,
// stored as CD 3B.
INSTANTIATE_TEST_SUITE_P(
    kwStdObjStreamHelper, ExtendedFormat,
    ::testing::Values(ExtendedCase{"Zero", 0.0, "00000000000000000000"},
                      ExtendedCase{"NegativeZero", -0.0, "00000000000000000080"},
                      ExtendedCase{"One", 1.0, "0000000000000080FF3F"},
                      ExtendedCase{"MinusTwo", -2.0, "000000000000008000C0"},
                      ExtendedCase{"OneTenth", 0.1, "00D0CCCCCCCCCCCCFB3F"},
                      ExtendedCase{"SmallestDenormal", std::numeric_limits<double>::denorm_min(), "0000000000000080CD3B"},
                      ExtendedCase{"Max", std::numeric_limits<double>::max(), "00F8FFFFFFFFFFFFFE43"},
                      ExtendedCase{"Infinity", std::numeric_limits<double>::infinity(), "0000000000000080FF7F"},
                      ExtendedCase{"MinusInfinity", -std::numeric_limits<double>::infinity(), "0000000000000080FFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(kwStdObjStreamHelper, ExtendedBeyondDoubleRoundsToNearest)
{
    // 1 + 2^-63 lies far closer to 1.0 than to the next double, 1 + 2^-52, so it becomes 1.0. An
    // exponent too large for a double gives infinity, one far too small gives zero.
    struct
    {
        const char* bytes;
        double expected;
    } cases[] = {
        {"35C26821A2DA0FC90040", 3.141592653589793},                      // the x87 pi constant
        {"0100000000000080FF3F", 1.0},                                     // 1 + 2^-63
        {"0000000000000080FE7F", std::numeric_limits<double>::infinity()}, // exponent beyond double
        {"00000000000000800100", 0.0},                                     // far below double
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtendedToDouble(reinterpret_cast<const uchar*>(QByteArray::fromHex(c.bytes).constData())), c.expected)
            << c.bytes;
    const auto nan = DoubleToExtended(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan.data())));
}

// ------------------------------------------------------------------------------------ end of stream

TEST(kwStdObjStreamHelper, NumberReadsAtEndKeepWhatIsMissing)
{
    Bytes in("0102");
    // The preset high byte makes a short read visible: 01 and 02 replace the two low bytes and the
    // upper two stay 7F00.
    qint32 v = 0x7F000000;
    in.S.ReadInteger(v);
    EXPECT_EQ(v, 0x7F000201);

    // The value-returning readers fill missing bytes with zero. The integer uses up both bytes, so
    // the Int64 after it finds none.
    Bytes in2("0102");
    EXPECT_EQ(in2.S.ReadIntegerValue(), 0x0201);
    EXPECT_EQ(in2.S.ReadInt64Value(), 0);
}

TEST(kwStdObjStreamHelper, NonPositiveStoredLengthGivesEmptyTextAfterPrefix)
{
    Bytes in("FBFFFFFF41"); // -5, then a byte that must stay unread
    QByteArray s("x");
    in.S.ReadAnsiString(s);
    EXPECT_TRUE(s.isEmpty());
    // The prefix is consumed and nothing more: a negative length neither raises an error nor moves
    // the position back.
    EXPECT_EQ(in.stream.Position(), 4);
}

TEST(kwStdObjStreamHelper, ReadDynArrayBlockFillsWholeArrayWithoutResizing)
{
    Bytes in;
    QByteArray data(5000, 'q');
    in.S.WriteBytes(data.constData(), data.size());
    in.stream.SetPosition(0);
    QByteArray buf(4096, '\0');
    // -1 asks for as many bytes as the array holds. The stream has 5000, but the array's 4096 set
    // the limit.
    EXPECT_EQ(in.S.ReadDynArrayBlock(buf, -1, false), 4096);
    EXPECT_EQ(buf, QByteArray(4096, 'q'));
    EXPECT_EQ(buf.size(), 4096);
}

// ------------------------------------------------------------------------------------------- errors

struct ErrorCase
{
    const char* name;
    const char* input; // hex of the stream's content
    std::function<void(TStreamHelperKW&)> op;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class StreamHelperError : public ::testing::TestWithParam<ErrorCase>
{
};

// For the write rows, the unchanged size shows that arguments are checked before the first byte
// goes out. A length byte left behind by a refused string would shift whatever is written next.
TEST_P(StreamHelperError, RaisesNamedMessageAndWritesNothing)
{
    const ErrorCase& c = GetParam();
    Bytes s(c.input);
    const qint64 size = s.stream.Size();
    EXPECT_EQ(MessageOf([&] { c.op(s.S); }), QString::fromLatin1(c.message));
    EXPECT_EQ(s.stream.Size(), size);
}

// Size itself may not pass 255, even for an empty string, since the length is stored in one byte.
// 300 characters with Size 255 meet that limit and fail on the text length instead.
const ErrorCase kErrors[] = {
    {"FixedAnsiSizeOver255", "", [](auto& S) { S.WriteFixedLenAnsiString(QString(), 256); },
     "TStreamHelperKW.WriteFixedLenAnsiString: string too long (>255)"},
    {"FixedAnsiLongerThanSize", "", [](auto& S) { S.WriteFixedLenAnsiString(QStringLiteral("abcdef"), 5); },
     "TStreamHelperKW.WriteFixedLenAnsiString: string too long (longer than Size)"},
    {"FixedAnsi300Chars", "", [](auto& S) { S.WriteFixedLenAnsiString(QString(300, 'x'), 255); },
     "TStreamHelperKW.WriteFixedLenAnsiString: string too long (longer than Size)"},
    {"FixedUnicodeSizeOver255", "", [](auto& S) { S.WriteFixedLenUnicodeString(QString(), 256); },
     "TStreamHelperKW.WriteFixedLenUnicodeString: string too long (>255)"},
    {"FixedUnicodeLongerThanSize", "", [](auto& S) { S.WriteFixedLenUnicodeString(QStringLiteral("abcd"), 3); },
     "TStreamHelperKW.WriteFixedLenUnicodeString: string too long (longer than Size)"},
    {"ReadFixedAnsiSizeOver255", "00",
     [](auto& S) {
         QString s;
         S.ReadFixedLenAnsiString(256, s);
     },
     "TStreamHelperKW.ReadFixedLenAnsiString: string too long (>255)"},
    {"ReadFixedUnicodeSizeOver255", "00",
     [](auto& S) {
         QString s;
         S.ReadFixedLenUnicodeString(300, s);
     },
     "TStreamHelperKW.ReadFixedLenUnicodeString: string too long (>255)"},
    // Damaged input: stored lengths that do not fit the stream, the field or the buffer.
    {"AnsiLengthBeyondStream", "FFFFFF7F616263",
     [](auto& S) {
         QByteArray s;
         S.ReadAnsiString(s);
     },
     "TStreamHelperKW.ReadAnsiString: stored length (2147483647) exceeds the bytes left in the stream (3)"},
    {"UTF8LengthBeyondStream", "0400000061",
     [](auto& S) {
         QString s;
         S.ReadUTF8(s);
     },
     "TStreamHelperKW.ReadUTF8: stored length (4) exceeds the bytes left in the stream (1)"},
    {"StringAsAnsiTruncatedPrefix", "02000000",
     [](auto& S) {
         // The prefix is complete but nothing follows it, so a length of 2 meets 0 bytes left.
         QString s;
         S.ReadStringAsAnsi(s);
     },
     "TStreamHelperKW.ReadStringAsAnsi: stored length (2) exceeds the bytes left in the stream (0)"},
    {"FixedAnsiLengthOverSize", "09616263646566676869",
     [](auto& S) {
         // All 9 bytes are present, so a check against the stream would pass; it is the field size
         // of 5 that refuses them.
         QByteArray s;
         S.ReadFixedLenAnsiString(5, s);
     },
     "TStreamHelperKW.ReadFixedLenAnsiString: stored length (9) exceeds the field size (5)"},
    {"FixedUnicodeTruncated", "03610062",
     [](auto& S) {
         // Three characters need 6 bytes and 3 are left: the message counts bytes, not characters.
         QString s;
         S.ReadFixedLenUnicodeString(3, s);
     },
     "TStreamHelperKW.ReadFixedLenUnicodeString: stored length (6) exceeds the bytes left in the stream (3)"},
    {"UnicodeNoLenBeyondStream", "61006200",
     [](auto& S) {
         QString s;
         S.ReadUnicodeStringNoLen(5, s);
     },
     "TStreamHelperKW.ReadUnicodeStringNoLen: stored length (10) exceeds the bytes left in the stream (4)"},
    {"BlockLengthOverBuffer", "6400000000",
     [](auto& S) {
         // The input holds length 100 and one data byte, so it breaks both limits. The message
         // names the buffer, so that check comes before the one against the stream.
         char buf[10];
         S.ReadBlock(buf, 10, true);
     },
     "TStreamHelperKW.ReadBlock: stored length (100) exceeds the buffer size (10)"},
    {"BlockLengthBeyondStream", "0800000001",
     [](auto& S) {
         // Length 8 fits the buffer of 10, so this row gets past the buffer check and reaches the
         // stream check.
         char buf[10];
         S.ReadBlock(buf, 10, true);
     },
     "TStreamHelperKW.ReadBlock: stored length (8) exceeds the bytes left in the stream (1)"},
    {"DynArrayCountOverArray", "00",
     [](auto& S) {
         QByteArray buf(10, '\0');
         S.ReadDynArrayBlock(buf, 20, false);
     },
     "TStreamHelperKW.ReadDynArrayBlock: count (20) exceeds the array size (10)"},
};

INSTANTIATE_TEST_SUITE_P(kwStdObjStreamHelper, StreamHelperError, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
