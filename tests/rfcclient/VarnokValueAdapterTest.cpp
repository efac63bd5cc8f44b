// The value adapter over a plain byte store: every ABAP type read and written, blank filling, length
// checks, Null for zero values, both byte orders of the partner, Erase and the conversion errors.
#include "RfcSimFixture.h"
#include "TestSupport.h"
#include "kwVarnokStdFunc.h"

#include <QPoint>

using namespace talvex::test;
using D = TVarnokDataTypeKW;

namespace {

// A value kept in a byte block, as a parameter keeps it, with a data format the test can switch.
class Store
{
public:
    // The three callbacks capture this, so the adapter works on the members of the very object it
    // was built in. A Store therefore has to stay where it was constructed.
    explicit Store(D AType, int ASize, bool ANilAsNull = false)
    {
        A.SetDataType(AType);
        A.SetDataSize(ASize);
        A.SetNilBuffAsNULL(ANilAsNull);
        A.OnGetData = [this](unsigned& t, void*& p, unsigned& l) {
            t = Handle;
            // Present alone decides whether the adapter sees a value. A test that puts bytes into
            // Bytes directly needs an earlier write to have set it.
            p = Present ? Bytes.data() : nullptr;
            l = unsigned(Bytes.size());
        };
        A.OnSetData = [this](unsigned t, const void* p, unsigned l) {
            Handle = t;
            // A null pointer and a length of zero both count as absent. The type handle is taken
            // over even then.
            Present = p && l;
            Bytes = Present ? QByteArray(static_cast<const char*>(p), int(l)) : QByteArray();
        };
        // The adapter gets the address, so a test that changes Format affects the next read or
        // write without touching the adapter.
        A.OnGetDataFormat = [this]() { return &Format; };
    }
    // Takes two bytes per character, so it suits the character-like types only; dtStringKW is kept
    // as UTF-8 and its test compares Bytes instead.
    QString Text() const { return QString::fromUtf16(reinterpret_cast<const char16_t*>(Bytes.constData()), Bytes.size() / 2); }

    // The store outlives the adapter, whose destructor releases the value through it.
    unsigned Handle = RFCTYPE_NULL;
    bool Present = false;
    QByteArray Bytes;
    TVarnokDataFormatKW Format{nullptr};
    // Must stay the last member: members are destroyed in reverse order, so the fields its
    // callbacks use are still alive when it goes.
    TVarnokValueAdapterKW A;
};

class VarnokValueAdapterTest : public RfcSimTest
{
protected:
    void SetUp() override
    {
        RfcSimTest::SetUp();
        Holder = std::make_unique<TVarnokSystemInfoKW>(); // packed numbers convert through the library
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of SetUp.
        Holder.reset();
        RfcSimTest::TearDown();
    }
    std::unique_ptr<TVarnokSystemInfoKW> Holder;
    // Pins decimal point and date format, so that texts such as "123.45" do not depend on the
    // machine's settings.
    LocaleGuard Locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(VarnokValueAdapterTest, CharactersAreBlankFilledAndTrimmed)
{
    Store s(D::dtCharKW, 20);
    s.A.SetAsString(QStringLiteral("ABC"));
    // Sizes are in bytes: 20 bytes hold ten characters, here ABC and seven blanks.
    EXPECT_EQ(s.Bytes.size(), 20);
    EXPECT_EQ(s.Text(), "ABC       ");
    EXPECT_EQ(s.Handle, unsigned(RFCTYPE_CHAR));
    EXPECT_EQ(s.A.AsString(), "ABC");
    // Eleven characters need 22 bytes, one character more than fits.
    EXPECT_EQ(MessageOf([&] { s.A.SetAsString(QStringLiteral("ABCDEFGHIJK")); }),
              "Character string is too long. Value length = 22. Maximum allowed = 20.");
    EXPECT_EQ(s.A.AsString(), "ABC") << "a refused write stores nothing";
    s.A.SetAsString(QString());
    EXPECT_EQ(s.Text(), QString(10, QLatin1Char(' ')));
    EXPECT_TRUE(s.A.IsNull());
    s.A.SetAsInteger(-42);
    EXPECT_EQ(s.A.AsString(), "-42");
    // The four bytes are the two UTF-16 units of "AB", low byte first; the explicit length keeps
    // the embedded zeros.
    s.A.SetAsBytes(QByteArray("A\0B\0", 4));
    EXPECT_EQ(s.A.AsString(), "AB");
}

TEST_F(VarnokValueAdapterTest, NumericTextsKeepLeadingZerosAndLimitTheirLength)
{
    Store s(D::dtNumKW, 8);
    s.A.SetAsString(QStringLiteral("42"));
    EXPECT_EQ(s.Text(), "0042");
    EXPECT_EQ(s.A.AsString(), "0042");
    EXPECT_EQ(s.A.AsNumber(), 42);
    // Four digits fill the 8 bytes; a fifth makes 10.
    EXPECT_EQ(MessageOf([&] { s.A.SetAsString(QStringLiteral("12345")); }),
              "Number is too long. Value length = 10. Maximum allowed = 8.");
    s.A.SetAsDouble(7.5);
    EXPECT_EQ(s.Text(), "0008") << "halves round to even";
    s.A.Erase();
    EXPECT_EQ(s.Text(), "0000");
}

TEST_F(VarnokValueAdapterTest, DatesAndTimes)
{
    Store d(D::dtDateKW, 16);
    d.A.SetAsDate(QDate(2005, 1, 1));
    EXPECT_EQ(d.Text(), "20050101");
    EXPECT_EQ(d.A.AsDate(), QDate(2005, 1, 1));
    // The expected text comes from QLocale() too, so it follows the locale in force.
    EXPECT_EQ(d.A.AsString(), QLocale().toString(QDate(2005, 1, 1), QLocale::ShortFormat));
    d.A.Erase();
    // A date erases to eight zeros, not blanks, and those zeros read as Null and as an empty text.
    EXPECT_EQ(d.Text(), "00000000");
    EXPECT_TRUE(d.A.IsNull());
    EXPECT_EQ(d.A.AsString(), "");
    Store t(D::dtTimeKW, 12);
    t.A.SetAsTime(QTime(13, 5, 9));
    EXPECT_EQ(t.Text(), "130509");
    EXPECT_EQ(t.A.AsTime(), QTime(13, 5, 9));
    // Written past the adapter, whose setters take a QTime. Hour 25 and minute 61 do not exist, so
    // reading must raise an error; its wording is left open.
    t.Bytes = QByteArray(reinterpret_cast<const char*>(u"256199"), 12);
    EXPECT_FALSE(MessageOf([&] { t.A.AsVariant(); }).isEmpty());
}

TEST_F(VarnokValueAdapterTest, IntegersFollowThePartnersByteOrder)
{
    Store i(D::dtIntKW, 4);
    i.A.SetAsInteger(0x01020304);
    EXPECT_EQ(Hex(i.Bytes), "04030201");
    i.Format.SetIntType(TVarnokIntTypeKW::itBigEndian);
    i.A.SetAsInteger(0x01020304);
    EXPECT_EQ(Hex(i.Bytes), "01020304");
    EXPECT_EQ(i.A.AsInteger(), 0x01020304);
    i.Format.SetIntType(TVarnokIntTypeKW::itLittleEndian);
    // Switching the format converts nothing already stored: the bytes 01 02 03 04 are now read
    // lowest first, giving 0x04030201.
    EXPECT_EQ(i.A.AsInteger(), 0x04030201);
    i.A.SetAsInteger(0);
    // A stored zero is Null and an empty text, yet still reads as 0 when asked for as a number.
    EXPECT_TRUE(i.A.IsNull());
    EXPECT_EQ(i.A.AsString(), "");
    EXPECT_EQ(i.A.AsInteger(), 0);

    Store s(D::dtInt2KW, 2);
    s.Format.SetIntType(TVarnokIntTypeKW::itBigEndian);
    s.A.SetAsWord(-2);
    EXPECT_EQ(Hex(s.Bytes), "FFFE");
    EXPECT_EQ(s.A.AsInteger(), -2);
    Store b(D::dtInt1KW, 1);
    b.A.SetAsString(QStringLiteral("200"));
    EXPECT_EQ(Hex(b.Bytes), "C8");
    // The single byte is unsigned: C8 is 200, not -56.
    EXPECT_EQ(b.A.AsInteger(), 200);
}

TEST_F(VarnokValueAdapterTest, FloatsFollowThePartnersFormat)
{
    Store f(D::dtFloatKW, 8);
    f.A.SetAsDouble(1.5);
    EXPECT_EQ(Hex(f.Bytes), "000000000000F83F");
    f.Format.SetFloatType(TVarnokFloatTypeKW::ftHexFloat);
    f.A.SetAsDouble(1.5);
    // The same eight bytes as before in reverse order, highest first.
    EXPECT_EQ(Hex(f.Bytes), "3FF8000000000000");
    EXPECT_DOUBLE_EQ(f.A.AsDouble(), 1.5);
    f.A.SetAsString(QStringLiteral("2.25"));
    EXPECT_DOUBLE_EQ(f.A.AsDouble(), 2.25);
}

TEST_F(VarnokValueAdapterTest, PackedNumbersByTheirMapping)
{
    Store p(D::dtBCDKW, 3);
    p.A.SetDecimals(2);
    p.A.SetAsString(QStringLiteral("123.45"));
    // Three bytes are six half-bytes: five digits and a sign, C for plus and D for minus. With two
    // decimals, 12345 means 123.45.
    EXPECT_EQ(Hex(p.Bytes), "12345C");
    // AsBCD scales by 10,000, whatever the decimals of the field: 123.45 becomes 1234500.
    EXPECT_EQ(p.A.AsBCD(), 1234500);
    EXPECT_EQ(p.A.AsVariant().typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(p.A.AsDouble(), 123.45);
    p.Format.SetMapBCDToType(TVarnokMapBCDToTypeKW::bmString);
    EXPECT_EQ(p.A.AsVariant().toString(), "123.45");
    {
        // The block limits the German locale; the text "-123.45" expected further down needs the
        // decimal point back.
        LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(p.A.AsVariant().toString(), "123,45");
    }
    p.A.SetAsBCD(-1234500);
    EXPECT_EQ(Hex(p.Bytes), "12345D");
    EXPECT_EQ(p.A.AsString(), "-123.45");
    p.A.SetAsBCD(0);
    EXPECT_TRUE(p.A.IsNull());

    Store n(D::dtBCDKW, 8); // 15 digits, no decimals: a 64-bit integer
    n.A.SetAsNumber(123456789012345LL);
    EXPECT_EQ(n.A.AsNumber(), 123456789012345LL);
    EXPECT_EQ(n.A.AsVariant().typeId(), QMetaType::LongLong);
    EXPECT_TRUE(MessageOf([&] { n.A.SetAsString(QStringLiteral("1x")); }).contains(QStringLiteral("not a valid")));
}

TEST_F(VarnokValueAdapterTest, ByteStringsAndStrings)
{
    Store x(D::dtByteKW, 4);
    x.A.SetAsBytes(QByteArray("\x01\x02", 2));
    EXPECT_EQ(Hex(x.Bytes), "01020000");
    // Trailing zero bytes are taken for filling and dropped, so a value that itself ends in 00
    // cannot be told from a shorter one.
    EXPECT_EQ(Hex(x.A.AsBytes()), "0102");
    EXPECT_EQ(MessageOf([&] { x.A.SetAsBytes(QByteArray(5, 'a')); }),
              "Byte string is too long. Value length = 5. Maximum allowed = 4.");
    x.A.SetAsInteger(1);
    EXPECT_EQ(Hex(x.Bytes), "01000000");

    // Size 0 sets no limit here; the flat variant below is held to its 8 bytes.
    Store y(D::dtXStringKW, 0);
    y.A.SetAsVarBytes(QByteArray(10, '\x07'));
    EXPECT_EQ(y.Bytes.size(), 10);
    Store yf(D::dtXStringKW, 8);
    yf.A.SetFlat(true);
    EXPECT_EQ(MessageOf([&] { yf.A.SetAsVarBytes(QByteArray(10, '\x07')); }),
              "Byte string is too long. Value length = 10. Maximum allowed = 8.");

    Store g(D::dtStringKW, 0);
    g.A.SetAsVarString(QStringLiteral("Grüße"));
    EXPECT_EQ(g.Bytes, QStringLiteral("Grüße").toUtf8());
    EXPECT_EQ(g.A.AsString(), "Grüße");
    g.A.SetAsInteger(12);
    EXPECT_EQ(g.Bytes, "12");
}

TEST_F(VarnokValueAdapterTest, NullTypedValuesTakeTheWritersType)
{
    Store n(D::dtNullKW, 0, true);
    n.A.SetAsString(QStringLiteral("abc"));
    // With no type of its own, the adapter hands the store a type chosen by the setter, and reads
    // the value back by that handle.
    EXPECT_EQ(n.Handle, unsigned(RFCTYPE_CHAR));
    EXPECT_EQ(n.A.AsString(), "abc");
    n.A.SetAsInteger(5);
    EXPECT_EQ(n.Handle, unsigned(RFCTYPE_INT));
    EXPECT_EQ(n.A.AsInteger(), 5);
    EXPECT_EQ(n.A.DataType(), D::dtNullKW) << "writing does not change the adapter's own type";
    n.A.Erase();
    EXPECT_FALSE(n.Present) << "a value that erases to nothing is absent";
    EXPECT_TRUE(n.A.IsNull());
}

TEST_F(VarnokValueAdapterTest, WritesThatCannotBeServedOrAreRefused)
{
    Store d(D::dtDateKW, 16);
    EXPECT_EQ(MessageOf([&] { d.A.SetAsStruct(QByteArray("x")); }), "Cannot convert value to type dtStructureKW.");
    Store c(D::dtCharKW, 4);
    c.A.SetReadOnly(true);
    EXPECT_EQ(MessageOf([&] { c.A.SetAsString(QStringLiteral("a")); }), "Object is read only.");
    EXPECT_EQ(MessageOf([&] { c.A.Erase(); }), "Object is read only.");
    Store v(D::dtCharKW, 8);
    // Only the start of the message is compared, leaving open what follows the $.
    EXPECT_TRUE(MessageOf([&] { v.A.SetAsVariant(QVariant::fromValue(QPoint(1, 2))); })
                    .startsWith(QStringLiteral("Variant value is of unsupported data type $")));
    // An invalid QVariant, unlike an unsupported one, is accepted and clears the value.
    v.A.SetAsVariant(QVariant());
    EXPECT_TRUE(v.A.IsNull());
}

TEST_F(VarnokValueAdapterTest, AssignValueCopiesByTheSourceType)
{
    Store src(D::dtDateKW, 16), dst(D::dtCharKW, 40);
    src.A.SetAsDate(QDate(2024, 2, 29));
    dst.A.AssignValue(&src.A);
    // A date reaches a character field as the locale's short date text, not as the stored digits
    // 20240229.
    EXPECT_EQ(dst.A.AsString(), QLocale().toString(QDate(2024, 2, 29), QLocale::ShortFormat));
    Store empty(D::dtIntKW, 4), target(D::dtIntKW, 4);
    // The 9 makes sure that the Null checked at the end comes from the assignment and not from an
    // untouched store.
    target.A.SetAsInteger(9);
    empty.A.SetAsInteger(0);
    target.A.AssignValue(&empty.A);
    EXPECT_TRUE(target.A.IsNull());
}

} // namespace
