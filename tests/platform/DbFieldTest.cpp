// Fields: conversions on write, nulls, texts and formats, validation and the rules of writing.
#include "DbFixtures.h"
#include "WallClock.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace db;
using talvex::test::FillPeople;

namespace {

// Checks how fields and their helper functions turn values into stored data and into text, and
// back. This base fixture puts the process-wide default locale to C and restores it afterwards, so
// that separators and month names do not depend on the machine; the format, typed-date and field
// behaviour tests build on it. Table-driven suites feed one value or picture each through a
// conversion, formatting or reading function. The last group works on a small people dataset and
// checks validation, ranges, write permission and text handlers, which need the dataset in edit
// state before a field can be written.
class CLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOld = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

struct ConvertCase
{
    const char* Name;
    TFieldType Type;
    // Limits string and fixed-char fields: "abcdef" with 3 becomes "abc". A memo ignores it, and
    // with 0 the text "42" stays whole.
    int Size;
    QVariant Input;
    QVariant Expected; // invalid: the write must fail
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.Name; }

class FieldConvert : public ::testing::TestWithParam<ConvertCase>
{
};

TEST_P(FieldConvert, WriteConvertsToTheFieldTypeOrRaises)
{
    const ConvertCase& c = GetParam();
    MemDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("F"), c.Type, c.Size);
    ds.Open();
    ds.Append();
    Field& f = ds.FieldByName(QStringLiteral("F"));
    if (!c.Expected.isValid()) {
        EXPECT_THROW(f.SetValue(c.Input), EDatabaseError);
        // The appended row starts out null, so a value here would mean that the refused write had
        // stored something before raising.
        EXPECT_TRUE(f.IsNull());
        return;
    }
    f.SetValue(c.Input);
    ds.Post();
    const QVariant v = f.Value();
    // Types are compared separately because QVariant's equality converts between numbers: an int
    // 17 equals a 64-bit 17, so the value check alone would miss a field that stores the wrong
    // type.
    EXPECT_EQ(v.typeId(), c.Expected.typeId());
    EXPECT_EQ(v, c.Expected);
}

// Integers are rounded, not truncated: 2.6 becomes 3. Values beyond the field's range raise
// instead of wrapping, so 3000000000 fails for a 32-bit integer, 40000 for a smallint, 200 for a
// shortint and -1 for a word. A long word takes 4000000000 but must come back as a 64-bit value,
// since int cannot hold it. Text is trimmed before parsing, as " 17 " shows, yet "1x" is refused
// rather than read as 1. A date that does not exist, such as 30 February, is refused and not moved
// to March.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldConvert,
    ::testing::Values(
        ConvertCase{"StringCutToSize", TFieldType::ftString, 3, QStringLiteral("abcdef"), QStringLiteral("abc")},
        ConvertCase{"StringFromNumber", TFieldType::ftString, 0, 42, QStringLiteral("42")},
        ConvertCase{"IntegerFromText", TFieldType::ftInteger, 0, QStringLiteral(" 17 "), 17},
        ConvertCase{"IntegerFromBadText", TFieldType::ftInteger, 0, QStringLiteral("1x"), QVariant()},
        ConvertCase{"IntegerRoundsFloat", TFieldType::ftInteger, 0, 2.6, 3},
        ConvertCase{"IntegerOutOfRange", TFieldType::ftInteger, 0, qlonglong(3000000000LL), QVariant()},
        ConvertCase{"SmallintOutOfRange", TFieldType::ftSmallint, 0, 40000, QVariant()},
        ConvertCase{"ShortintOutOfRange", TFieldType::ftShortint, 0, 200, QVariant()},
        ConvertCase{"LongWordAboveInt", TFieldType::ftLongWord, 0, qlonglong(4000000000LL), qlonglong(4000000000LL)},
        ConvertCase{"TimeStampFromDate", TFieldType::ftTimeStamp, 0, QDate(2024, 1, 2), WallClock(QDate(2024, 1, 2))},
        ConvertCase{"FixedCharCutToSize", TFieldType::ftFixedChar, 2, QStringLiteral("abc "), QStringLiteral("ab")},
        ConvertCase{"MemoNotCut", TFieldType::ftMemo, 2, QStringLiteral("abc"), QStringLiteral("abc")},
        ConvertCase{"WordNegative", TFieldType::ftWord, 0, -1, QVariant()},
        ConvertCase{"LargeintFromText", TFieldType::ftLargeint, 0, QStringLiteral("9000000000"), qlonglong(9000000000LL)},
        ConvertCase{"BooleanYes", TFieldType::ftBoolean, 0, QStringLiteral("yes"), true},
        ConvertCase{"BooleanF", TFieldType::ftBoolean, 0, QStringLiteral("F"), false},
        ConvertCase{"BooleanBadText", TFieldType::ftBoolean, 0, QStringLiteral("maybe"), QVariant()},
        ConvertCase{"FloatFromText", TFieldType::ftFloat, 0, QStringLiteral("2.5"), 2.5},
        ConvertCase{"FloatFromBadText", TFieldType::ftFloat, 0, QStringLiteral("abc"), QVariant()},
        ConvertCase{"DateFromText", TFieldType::ftDate, 0, QStringLiteral("2024-02-29"), QDate(2024, 2, 29)},
        ConvertCase{"DateInvalid", TFieldType::ftDate, 0, QStringLiteral("2024-02-30"), QVariant()},
        ConvertCase{"DateFromDateTime", TFieldType::ftDate, 0, QDateTime(QDate(2024, 1, 2), QTime(3, 4)),
                    QDate(2024, 1, 2)},
        ConvertCase{"TimeFromText", TFieldType::ftTime, 0, QStringLiteral("13:45:10"), QTime(13, 45, 10)},
        ConvertCase{"DateTimeFromText", TFieldType::ftDateTime, 0, QStringLiteral("2024-01-02 03:04:05"),
                    WallClock(QDate(2024, 1, 2), QTime(3, 4, 5))},
        ConvertCase{"BlobFromText", TFieldType::ftBlob, 0, QStringLiteral("ab"), QByteArray("ab")},
        ConvertCase{"GuidInvalid", TFieldType::ftGuid, 0, QStringLiteral("not a guid"), QVariant()}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FieldNulls, NullFieldsAnswerNeutralValuesAndEmptyTextIsAValue)
{
    MemDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("S"), TFieldType::ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("I"), TFieldType::ftInteger);
    ds.FieldDefs().Add(QStringLiteral("D"), TFieldType::ftDateTime);
    ds.Open();
    // A record given no values leaves its three fields null, which is the state the loop examines.
    ds.AppendRecord({});
    for (int i = 0; i < ds.Fields().Count(); ++i) {
        const Field& f = ds.Fields()[i];
        EXPECT_TRUE(f.IsNull()) << f.FieldName().toStdString();
        EXPECT_EQ(f.AsString(), QString());
        EXPECT_EQ(f.AsInteger(), 0);
        EXPECT_EQ(f.AsFloat(), 0.0);
        EXPECT_FALSE(f.AsBoolean());
        // There is no neutral date to fall back on, so a null field answers an invalid date-time
        // where the number getters answer 0.
        EXPECT_FALSE(f.AsDateTime().isValid());
    }
    ds.Edit();
    ds.FieldByName(QStringLiteral("S")).SetAsString(QString());
    ds.FieldByName(QStringLiteral("I")).SetAsInteger(5);
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("S")).IsNull()) << "the empty text is a value";
    ds.FieldByName(QStringLiteral("I")).SetAsString(QString());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("I")).IsNull()) << "no text in a number field is null";
    // Writing text cannot make a string field null, so Clear is the way to do it; the null must
    // also survive Post.
    ds.FieldByName(QStringLiteral("S")).Clear();
    ds.Post();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("S")).IsNull());
}

TEST(FieldNulls, TypedNullFromAStoreIsNull)
{
    EXPECT_TRUE(IsNullValue(QVariant()));
    // A variant built from a type alone is valid in Qt and yet holds no value, so a test with
    // isValid() would take it for data.
    EXPECT_TRUE(IsNullValue(QVariant(QMetaType(QMetaType::Int))));
    EXPECT_FALSE(IsNullValue(QVariant(QString(""))));
    // Zero is a value, and must not be mistaken for a missing one.
    EXPECT_FALSE(IsNullValue(QVariant(0)));
}

struct FormatCase
{
    const char* Format;
    double Number;
    const char* Expected;
};

// These cases have no name, so the picture and the number together identify a failing one.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Format << " / " << c.Number; }

class NumberFormat : public CLocale, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(NumberFormat, Formats)
{
    EXPECT_EQ(FormatNumber(QString::fromUtf8(GetParam().Format), GetParam().Number),
              QString::fromUtf8(GetParam().Expected));
}

// Semicolons separate the pictures for positive, negative and zero numbers. The negative picture
// supplies its own sign, so -1234 becomes "(1,234)" without a minus. "0" forces a digit and "#"
// drops an unneeded one: 7 in "000" gives "007", 0.5 in "#.##" gives ".5". Halves round away from
// zero, -2.25 to "-2.3", and a number that rounds to zero loses its minus, as -0.04 does in "0.0".
// Quoted text is copied as it stands.
INSTANTIATE_TEST_SUITE_P(Pictures, NumberFormat,
                         ::testing::Values(FormatCase{"#,##0.00", 1234.5, "1,234.50"}, FormatCase{"0.##", 2.5, "2.5"},
                                           FormatCase{"0.##", 2, "2"}, FormatCase{"000", 7, "007"},
                                           FormatCase{"#.##", 0.5, ".5"}, FormatCase{"#,##0;(#,##0)", -1234, "(1,234)"},
                                           FormatCase{"0.00;-0.00;'zero'", 0, "zero"},
                                           FormatCase{"0 'kg'", 3, "3 kg"}, FormatCase{"0.0", -0.04, "0.0"},
                                           FormatCase{"0.0", -2.25, "-2.3"}, FormatCase{"", 0.1, "0.1"}));

struct DateFormatCase
{
    const char* Format;
    const char* Expected;
};

void PrintTo(const DateFormatCase& c, std::ostream* os) { *os << c.Format; }

class DateFormat : public CLocale, public ::testing::WithParamInterface<DateFormatCase>
{
};

TEST_P(DateFormat, Formats)
{
    // Month 3, day 5, hour 14, minute 7 and second 9 all differ, so a picture that mixes up two
    // parts shows in the result. The 45 milliseconds need a leading zero under "zzz".
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(GetParam().Format), when), QString::fromUtf8(GetParam().Expected));
}

// "mm" is read by its place: in "dd.mm.yyyy" it is the month, 03, but after "hh" it means minutes,
// so "hh:mm" gives "14:07". "nn" always means minutes. "am/pm" switches the hour to the
// twelve-hour clock, turning 14 into 2.
INSTANTIATE_TEST_SUITE_P(Pictures, DateFormat,
                         ::testing::Values(DateFormatCase{"dd.mm.yyyy", "05.03.2024"},
                                           DateFormatCase{"hh:nn:ss", "14:07:09"}, DateFormatCase{"hh:mm", "14:07"},
                                           DateFormatCase{"d/m/yy", "5/3/24"},
                                           DateFormatCase{"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
                                           DateFormatCase{"h:nn am/pm", "2:07 pm"},
                                           DateFormatCase{"dd mmm yyyy 'at' hh", "05 Mar 2024 at 14"}));

// A searched date, time or date-time as the user types it, in the C locale and in a German one.
struct TypedDateCase
{
    const char* Locale;
    const char* Text;
    QDate Date;   // invalid: not a date
    QTime Time;   // invalid: not a time
};

void PrintTo(const TypedDateCase& c, std::ostream* os) { *os << c.Locale << " '" << c.Text << "'"; }

class TypedDate : public CLocale, public ::testing::WithParamInterface<TypedDateCase>
{
};

TEST_P(TypedDate, ReadsTheShownShortISODottedAndPackedForms)
{
    const TypedDateCase& c = GetParam();
    // Replaces the C locale set by the fixture with that of the case; the fixture's TearDown still
    // restores the one saved before.
    QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
    const QString text = QString::fromUtf8(c.Text);
    // An expected date left empty is a null QDate, so the reader has to return an invalid date for
    // text it does not accept, and not some fallback date.
    EXPECT_EQ(ReadDateText(text), c.Date);
    EXPECT_EQ(ReadTimeText(text), c.Time);
    const QDateTime dt = ReadDateTimeText(text);
    if (c.Date.isValid()) {
        EXPECT_EQ(dt, WallClock(c.Date));
    } else if (!c.Time.isValid()) {
        EXPECT_FALSE(dt.isValid()) << dt.toString().toStdString();
    }
}

// Packed forms are told apart by length: eight digits are a date and six a time, so "20230301" is
// 1 March, "103015" is 10:30:15 and the five digits of "12345" are neither. A date followed by
// midnight still counts as a date. The slashed form follows the locale, so in en_US "7/4/23" is 4
// July. Incomplete input such as "2023-07" or "4 Jul 2" is refused instead of being completed.
INSTANTIATE_TEST_SUITE_P(
    Forms, TypedDate,
    ::testing::Values(TypedDateCase{"C", "4 Jul 2023", QDate(2023, 7, 4), {}},
                      TypedDateCase{"C", "2023-07-04", QDate(2023, 7, 4), {}},
                      TypedDateCase{"C", " 04.07.2023 ", QDate(2023, 7, 4), {}},
                      TypedDateCase{"C", "4.7.23", QDate(2023, 7, 4), {}},
                      TypedDateCase{"C", "20230301", QDate(2023, 3, 1), {}},
                      TypedDateCase{"C", "2023-07-04 00:00:00", QDate(2023, 7, 4), {}},
                      TypedDateCase{"de_DE", "04.07.23", QDate(2023, 7, 4), {}},
                      TypedDateCase{"de_DE", "4 Jul 2023", QDate(2023, 7, 4), {}},
                      TypedDateCase{"en_US", "7/4/23", QDate(2023, 7, 4), {}},
                      TypedDateCase{"C", "10:30:15", {}, QTime(10, 30, 15)},
                      TypedDateCase{"C", "103015", {}, QTime(10, 30, 15)},
                      TypedDateCase{"C", "2023-07", {}, {}}, TypedDateCase{"C", "4 Jul 2", {}, {}},
                      TypedDateCase{"C", "2023-02-30", {}, {}}, TypedDateCase{"C", "", {}, {}},
                      TypedDateCase{"C", "12345", {}, {}}));

// A two-digit year follows the process's window: with the program's pivot 50 it lies in the hundred years that
// began 50 years ago, with 0 in the current century.
TEST_F(CLocale, ATwoDigitYearLiesInTheWindowOfThePivot)
{
    // Taken from the clock because the window moves with the current year; fixed years would make
    // the test fail as time passes.
    const int year = QDate::currentDate().year();
    // The pivot belongs to the whole process. The initialiser saves it before the first change and
    // the destructor puts it back however the test is left, so later tests are not affected.
    struct Restore
    {
        int Pivot = TwoDigitYearPivot();
        ~Restore() { SetTwoDigitYearPivot(Pivot); }
    } restore;
    const auto read = [](int AYear) {
        // Keeps the last two digits, padded with a zero: 1974 is typed as "01.01.74" and 2005 as
        // "01.01.05". The century is thus left for the reader to choose.
        return ReadDateText(QStringLiteral("01.01.%1").arg(AYear % 100, 2, 10, QLatin1Char('0'))).year();
    };
    SetTwoDigitYearPivot(50);
    EXPECT_EQ(read(year - 50), year - 50) << "the window's first year";
    // In 2024, for example, the window runs from 1974 to 2073. The year 1973 is typed as 73, which
    // falls before the window's start and is therefore read as 2073, that is 2024 + 49.
    EXPECT_EQ(read(year - 51), year + 49) << "a year before the window lies at its end";
    EXPECT_EQ(read(year + 49), year + 49);
    EXPECT_EQ(read(year + 10), year + 10);
    SetTwoDigitYearPivot(0);
    // With 2024 as the current year, 1994 is typed as 94 and read as 2094: pivot 0 never reaches
    // back into the previous century.
    EXPECT_EQ(read(year - 30), year / 100 * 100 + (year - 30) % 100) << "the current century";
    EXPECT_EQ(ReadDateText(QStringLiteral("01.01.1960")), QDate(1960, 1, 1)) << "a four-digit year stays";
}

TEST_F(CLocale, ADateAndTimeTypedApartIsOneDateTime)
{
    EXPECT_EQ(ReadDateTimeText(QStringLiteral("04.07.2023 10:30:15")), WallClock(QDate(2023, 7, 4), QTime(10, 30, 15)));
    // The ISO form with a "T" must give the same result as a dotted date and a time parted by a
    // space.
    EXPECT_EQ(ReadDateTimeText(QStringLiteral("2023-07-04T10:30:15")), WallClock(QDate(2023, 7, 4), QTime(10, 30, 15)));
    EXPECT_FALSE(ReadDateText(QStringLiteral("2023-07-04 10:30:15")).isValid()) << "a time of day is no date";
}

class FieldBehaviour : public CLocale
{
protected:
    void SetUp() override
    {
        // Must be called by hand, since this override hides the base version. Without it the
        // locale would not be set to C, and TearDown would restore a value that was never saved
        // from the default.
        CLocale::SetUp();
        FillPeople(FPeople);
    }
    Field& Name() { return FPeople.FieldByName(QStringLiteral("NAME")); }
    Field& Id() { return FPeople.FieldByName(QStringLiteral("ID")); }
    MemDataSet FPeople;
};

TEST_F(FieldBehaviour, OnValidateSeesThePendingValueAndCanRefuseOrReplaceIt)
{
    QString seen;
    Name().OnValidate = [&seen](Field& f) {
        seen = f.AsString();
        if (seen == QLatin1String("bad"))
            throw EDatabaseError(QStringLiteral("refused"));
        // This write happens inside the validation of the same field. It must replace the pending
        // value without validating again, because the handler writes on each accepted call and
        // would otherwise call itself without end.
        f.SetValue(seen.toUpper()); // a handler writing its own field changes what is stored
    };
    FPeople.Edit();
    EXPECT_THROW(Name().SetValue(QStringLiteral("bad")), EDatabaseError);
    EXPECT_EQ(seen, QStringLiteral("bad"));
    // The handler saw "bad" through AsString while it ran, but after the exception the getter must
    // answer the stored value again.
    EXPECT_EQ(Name().AsString(), QStringLiteral("Anna")) << "a refused value is not stored";
    Name().SetValue(QStringLiteral("ada"));
    EXPECT_EQ(Name().AsString(), QStringLiteral("ADA"));
}

TEST_F(FieldBehaviour, RangeAndOnChange)
{
    Id().SetMinValue(0);
    // The bounds are inclusive: 10 is accepted below and 11 is refused.
    Id().SetMaxValue(10);
    int changes = 0;
    QVariant valueInOnChange;
    Id().OnChange = [&](Field& f) {
        ++changes;
        // Reads the field itself to show that the new value is already in place when OnChange
        // runs, not just about to be.
        valueInOnChange = f.Value();
    };
    FPeople.Edit();
    EXPECT_THROW(Id().SetValue(11), EDatabaseError);
    // A value outside the range raises before OnChange, so a handler hears only of values that
    // were accepted.
    EXPECT_EQ(changes, 0);
    Id().SetValue(10);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(valueInOnChange, QVariant(10));
}

TEST_F(FieldBehaviour, WritesNeedAnEditStateAWritableFieldAndAKnownName)
{
    EXPECT_THROW(Name().SetValue(QStringLiteral("x")), EDatabaseError) << "browse state";
    Name().SetReadOnly(true);
    // Entered before the next attempt so that the state no longer stands in the way and the
    // refusal can only come from the read-only flag.
    FPeople.Edit();
    EXPECT_THROW(Name().SetValue(QStringLiteral("x")), EDatabaseError) << "read-only field";
    EXPECT_FALSE(Name().CanModify());
    EXPECT_THROW(FPeople.FieldByName(QStringLiteral("NOPE")), EDatabaseError);
    // FindField is compared by address, so the lower-case name has to lead to the same object as
    // "NAME" and not to a copy.
    EXPECT_EQ(FPeople.FindField(QStringLiteral("name")), &Name()) << "names ignore case";
}

TEST_F(FieldBehaviour, TextsUseFormatsAndHandlers)
{
    MemDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    ds.Open();
    ds.AppendRecord({1234.5});
    Field& amount = ds.FieldByName(QStringLiteral("AMOUNT"));
    amount.SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(amount.DisplayText(), QStringLiteral("1,234.50"));
    // The text for editing leaves out the display format: no thousands separator and no padded
    // decimals, so that it can be typed back.
    EXPECT_EQ(amount.Text(), QStringLiteral("1234.5"));
    EXPECT_EQ(amount.Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The handler receives the text already formatted and may extend it. The flag tells the shown
    // text from the one for editing, which keeps the currency out of what the user edits.
    amount.OnGetText = [](const Field&, QString& text, bool display) {
        if (display)
            text += QStringLiteral(" EUR");
    };
    EXPECT_EQ(amount.DisplayText(), QStringLiteral("1,234.50 EUR"));
    // Once set, this handler takes over the storing of typed text: "2" is doubled and 4.0 ends up
    // in the field, which a plain conversion would have left at 2.
    amount.OnSetText = [](Field& f, const QString& text) { f.SetValue(text.toDouble() * 2); };
    ds.Edit();
    amount.SetText(QStringLiteral("2"));
    EXPECT_EQ(amount.AsFloat(), 4.0);
}

} // namespace
