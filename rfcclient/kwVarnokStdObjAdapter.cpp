// The value adapter: every conversion between an ABAP value as the RFC library holds it and the program's
// values. The adapter holds no value; it reads and writes the owner's bytes through its events.
#include "kwVarnokStdObj.h"

#include "AnsiCodePage.h"
#include "kwVarnokUtil.h"
#include "WallClock.h"

#include <QLocale>

#include <cmath>
#include <cstring>

using namespace varnok;
using D = TVarnokDataTypeKW;

namespace {

// The program value a setter hands over, before it is converted to the target type.
enum class Kind { Str, VarStr, Int, Number, Double, BCD, Date, Time, Bytes, Struct };

// Carries one program value from a setter to TVarnokValueWriter. K says which of the other fields
// is filled in; the rest keep their defaults, so reading a field that does not match K yields an
// empty or zero value, not an error.
struct Value
{
    explicit Value(Kind AKind) : K(AKind) {}
    Kind K;
    QString Text;
    // Holds Int and Number values as they are, but BCD values scaled by 10000: 12.5 is kept as
    // 125000. Code that turns a BCD into a plain number has to divide by 10000 first.
    qint64 I = 0;
    double F = 0;
    // Used for both Date and Time. A time is placed on kEpoch, so that ToDateTime turns it into a
    // pure day fraction.
    QDateTime DT;
    QByteArray Bytes;
};

// Day zero of the dates held as doubles, the same one OLE Automation dates count from. 1900-01-01
// is therefore 2.0, and a value between 0 and 1 is a time of day without a date.
const QDate kEpoch(1899, 12, 30);

// Text conversions follow the application's default locale, so the same stored number can read
// differently after QLocale::setDefault. Leaving out group separators makes 1234567 come out as
// one run of digits.
QLocale ProgramLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Being noreturn, it lets the parsers and switch branches call it without a return value or break
// after it.
[[noreturn]] void ConversionError(const QString& AText, const char* AWhat)
{
    throw Exception(QStringLiteral("'%1' is not a valid %2").arg(AText, QLatin1String(AWhat)));
}

// The whole part counts days from kEpoch and the fraction is the time of day. Before the epoch the
// fraction is subtracted, so its size still measures time since midnight: 1899-12-29 06:00 becomes
// -1.25, not -0.75. FromDateTime relies on this form.
double ToDateTime(const QDateTime& AValue)
{
    const double days = double(kEpoch.daysTo(AValue.date()));
    const double frac = double(AValue.time().msecsSinceStartOfDay()) / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

// Reverses ToDateTime. Truncating toward zero and taking the fraction's absolute value splits
// -1.25 into day -1 and 0.25, which is 1899-12-29 06:00. Using floor here would give day -2 and
// the wrong time.
QDateTime FromDateTime(double AValue)
{
    const double days = std::trunc(AValue);
    const double frac = std::fabs(AValue - days);
    return WallClock(kEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(std::llround(frac * 86400000.0)) % 86400000));
}

// 2.5 becomes 2 and 3.5 becomes 4. Code that changes the floating point rounding mode also changes
// the results here.
qint64 RoundHalfEven(double AValue)
{
    return qint64(std::nearbyint(AValue)); // the default rounding mode rounds halves to even
}

// Tries the program's locale first and then Qt's plain integer format, and raises an error only if
// both refuse the text. Empty text is refused too, so callers for whom blank means zero must test
// for it beforehand.
qint64 ParseInt64(const QString& AText)
{
    bool ok = false;
    const qint64 v = ProgramLocale().toLongLong(AText.trimmed(), &ok);
    if (!ok) {
        const qint64 c = AText.trimmed().toLongLong(&ok);
        if (!ok)
            ConversionError(AText, "integer value");
        return c;
    }
    return v;
}

// Unlike ParseInt64 there is no second attempt: the text must suit the program's locale, decimal
// separator included. Empty text is an error.
double ParseDouble(const QString& AText)
{
    bool ok = false;
    const double v = ProgramLocale().toDouble(AText.trimmed(), &ok);
    if (!ok)
        ConversionError(AText, "floating point value");
    return v;
}

// Builds the scaled integer from the digits without going through a double, so no binary rounding
// creeps in. With a comma as separator, "-12,5" splits into 12 and "5", the fraction is padded to
// "5000", and the result is -125000. Blank text yields 0.
TVarnokCurrency ParseCurrency(const QString& AText)
{
    QString t = AText.trimmed();
    const QChar sep = LocaleDecimalSeparator();
    bool neg = false;
    // The sign is taken off first and applied to the finished result. Otherwise "-0.5" would have
    // the whole part "-0", which parses to 0 and loses the sign.
    if (t.startsWith(QLatin1Char('-'))) {
        neg = true;
        t.remove(0, 1);
    }
    const int dot = int(t.indexOf(sep));
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (frac.size() > 4) // the fifth decimal rounds, as a currency conversion does
    {
        // Only the fifth decimal decides; later ones are ignored. Adding the step to the scaled
        // sum lets it carry into the whole part: 1.99995 gives 10000 + 9999 + 1 = 20000, which is
        // 2.0000.
        const bool up = frac[4] >= QLatin1Char('5');
        frac = frac.left(4);
        bool ok1 = false, ok2 = false;
        qint64 v = (whole.isEmpty() ? 0 : whole.toLongLong(&ok1)) * 10000 + frac.toLongLong(&ok2) + (up ? 1 : 0);
        if ((!whole.isEmpty() && !ok1) || !ok2)
            ConversionError(AText, "currency value");
        return neg ? -v : v;
    }
    // Short fractions are padded on the right so that each digit keeps its place: "5" must count
    // as 5000 ten-thousandths, not as 5.
    frac = frac.leftJustified(4, QLatin1Char('0'));
    bool ok1 = whole.isEmpty(), ok2 = false;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong(&ok1);
    const qint64 f = frac.toLongLong(&ok2);
    // A larger whole part would leave the 64-bit range once multiplied by 10000.
    if (!ok1 || !ok2 || w > 922337203685477LL)
        ConversionError(AText, "currency value");
    const qint64 v = w * 10000 + f;
    return neg ? -v : v;
}

// CurrencyToText writes a dot; this variant swaps it for the locale's separator, which is what
// ParseCurrency expects when the text is read back.
QString CurrencyText(TVarnokCurrency AValue)
{
    QString t = CurrencyToText(AValue);
    const int dot = int(t.indexOf(QLatin1Char('.')));
    if (dot >= 0)
        t[dot] = LocaleDecimalSeparator();
    return t;
}

// ATime decides how the text is understood. A time lands on kEpoch, so its ToDateTime value is
// only a fraction. Otherwise the text is tried as a plain date, in short then long format, and
// last as a short date with time.
QDateTime ParseDateTime(const QString& AText, bool ATime)
{
    const QLocale l;
    if (ATime) {
        for (auto f : {QLocale::LongFormat, QLocale::ShortFormat}) {
            const QTime t = l.toTime(AText.trimmed(), f);
            if (t.isValid())
                return WallClock(kEpoch, t);
        }
        ConversionError(AText, "time");
    }
    for (auto f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDate d = l.toDate(AText.trimmed(), f);
        if (d.isValid())
            return WallClock(d);
    }
    const QDateTime dt = WallClockFromLocale(l, AText.trimmed(), QLocale::ShortFormat);
    if (!dt.isValid())
        ConversionError(AText, "date");
    return dt;
}

// Copies the value in the machine's own byte order. Any reversal the connection's format asks for
// happens later, in WriteValue.
template <class T>
QByteArray BytesOf(T AValue)
{
    return QByteArray(reinterpret_cast<const char*>(&AValue), int(sizeof(T)));
}

// Copies instead of casting the pointer, so alignment does not matter. Input shorter than T leaves
// the remaining bytes zero, which also puts back the trailing zero bytes AsVariant strips from
// byte fields. Extra bytes are ignored.
template <class T>
T FirstBytes(const QByteArray& ABytes)
{
    T v{};
    std::memcpy(&v, ABytes.constData(), std::min<std::size_t>(sizeof(T), std::size_t(ABytes.size())));
    return v;
}

// Two bytes per UTF-16 unit and no terminator, so "AB" yields four bytes. Field sizes in
// WriteValue are compared with this byte count, not with the number of characters.
QByteArray Utf16Bytes(const QString& AText)
{
    return QByteArray(reinterpret_cast<const char*>(AText.utf16()), int(AText.size() * 2));
}

} // namespace

// Tells the owner that the value is gone by sending the null type with no data. The OnSetData
// handler, and whatever it uses, must therefore still be alive when the adapter is destroyed.
TVarnokValueAdapterKW::~TVarnokValueAdapterKW()
{
    if (OnSetData)
        OnSetData(RFCTYPE_NULL, nullptr, 0);
}

// FDataType and FTypeHandle have to change together; this setter derives the handle from the type
// and SetTypeHandle does the reverse. Setting the type already in place leaves the handle alone,
// so a structure keeps its specific handle, which WriteValue compares.
void TVarnokValueAdapterKW::SetDataType(TVarnokDataTypeKW AType)
{
    if (AType == FDataType)
        return;
    FDataType = AType;
    FTypeHandle = DataType2RfcType(AType);
}

void TVarnokValueAdapterKW::SetTypeHandle(unsigned AHandle)
{
    if (AHandle == FTypeHandle)
        return;
    FTypeHandle = AHandle;
    FDataType = RfcType2DataType(AHandle);
}

// Asks the owner for the current bytes on each call, since nothing is cached. The result only
// borrows the owner's memory and must not be kept beyond the conversion. The type comes from the
// handle as it stands after the callback, so it can differ from FDataType. Without a handler, Data
// stays null and readers treat the value as empty.
TVarnokValueAdapterKW::Stored TVarnokValueAdapterKW::GetData() const
{
    Stored s;
    if (!OnGetData)
        return s;
    unsigned handle = FTypeHandle;
    void* data = nullptr;
    unsigned len = 0;
    OnGetData(handle, data, len);
    s.Handle = handle;
    s.Type = RfcType2DataType(handle);
    s.Data = static_cast<const unsigned char*>(data);
    s.Len = len;
    return s;
}

// May return null, when no handler is set or the handler gives none. Callers then assume no byte
// reversal, or use a TVarnokDataFormatKW built without an owner.
TVarnokDataFormatKW* TVarnokValueAdapterKW::Format() const
{
    return OnGetDataFormat ? OnGetDataFormat() : nullptr;
}

bool TVarnokValueAdapterKW::BigEndianInts() const
{
    const TVarnokDataFormatKW* f = Format();
    return f && f->ActualIntType() == TVarnokIntTypeKW::itBigEndian;
}

bool TVarnokValueAdapterKW::HexFloats() const
{
    const TVarnokDataFormatKW* f = Format();
    return f && f->ActualFloatType() == TVarnokFloatTypeKW::ftHexFloat;
}

// Len counts bytes, hence the division by two. Trailing blanks are padding and are dropped: a
// ten-byte field holding "AB   " gives "AB", and an all-blank field gives empty text, which the
// readers take as null.
QString TVarnokValueAdapterKW::StoredText(const Stored& AData) const
{
    QString t = QString::fromUtf16(reinterpret_cast<const char16_t*>(AData.Data), AData.Len / 2);
    int end = int(t.size());
    while (end > 0 && t[end - 1] == QLatin1Char(' '))
        --end;
    t.truncate(end);
    return t;
}

// The field may hold either number text or packed digits. It is first read as text, and only if
// that is no number does the library unpack the bytes using FDecimals.
QString TVarnokValueAdapterKW::PackedText(const Stored& AData) const
{
    QString t = StoredText(AData);
    if (t.isEmpty())
        return t;
    // The test runs on a copy because NormalizeNumberText may rewrite its argument, while the
    // caller is to get the text as it was stored.
    QString probe = t;
    if (!NormalizeNumberText(probe))
        t = TVarnokEnvironmentKW::Get().RfcConvertBCDToChar(AData.Data, int(AData.Len), FDecimals);
    return t.trimmed();
}

// The central read path: most other getters take this variant and convert it further. ABAP initial
// values come back as a null variant, so a stored integer 0, blank text and the date "00000000"
// all look the same as no value. Getters then turn null into their own empty result, such as 0 or
// an invalid date.
QVariant TVarnokValueAdapterKW::AsVariant() const
{
    const Stored s = GetData();
    if (!s.Data)
        return {};
    // Works on a copy, so the owner's bytes stay as they are. The length is brought to n before
    // reversing, because the reversal has to swap the ends of the full-width number.
    auto reversedIf = [&](bool rev, int n) {
        QByteArray b(reinterpret_cast<const char*>(s.Data), std::min<int>(n, int(s.Len)));
        b = b.leftJustified(n, '\0', true);
        if (rev)
            std::reverse(b.begin(), b.end());
        return b;
    };
    switch (s.Type) {
    case D::dtCharKW:
    case D::dtNumKW: {
        const QString t = StoredText(s);
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case D::dtDateKW: {
        const QString t = StoredText(s);
        if (t.isEmpty() || t == QLatin1String("00000000"))
            return {};
        // Stored as YYYYMMDD: "20240315" splits into 2024, 3 and 15. Text that is not initial and
        // yet no real date, such as "20240231", raises an error instead of reading as null.
        const QDate d(t.mid(0, 4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
        if (!d.isValid())
            ConversionError(t, "date");
        return d;
    }
    case D::dtTimeKW: {
        const QString t = StoredText(s);
        if (t.isEmpty() || t == QLatin1String("000000"))
            return {};
        const QTime tm(t.mid(0, 2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
        if (!tm.isValid())
            ConversionError(t, "time");
        return tm;
    }
    case D::dtBCDKW: {
        QString t = PackedText(s);
        if (t.isEmpty() || !NormalizeNumberText(t) || IsZeroNumberText(t))
            return {};
        const TVarnokDataFormatKW* f = Format();
        // The format picks the program type from the field's byte length and decimals, so two
        // packed fields can yield different variant types. ParseInt64, ParseCurrency and
        // ParseDouble then read the same normalized text; for bmCurrency, 12.5 is parsed to 125000
        // and divided back to 12.5.
        const TVarnokMapBCDToTypeKW map = f ? f->MapBCD(int(s.Len), FDecimals)
                                            : TVarnokDataFormatKW(nullptr).MapBCD(int(s.Len), FDecimals);
        switch (map) {
        case TVarnokMapBCDToTypeKW::bmInteger: {
            const qint64 v = ParseInt64(t);
            if (v < INT_MIN || v > INT_MAX)
                ConversionError(t, "integer value");
            return int(v);
        }
        case TVarnokMapBCDToTypeKW::bmInt64: return ParseInt64(t);
        case TVarnokMapBCDToTypeKW::bmCurrency: return double(ParseCurrency(t)) / 10000.0;
        case TVarnokMapBCDToTypeKW::bmDouble: return ParseDouble(t);
        default: return t;
        }
    }
    case D::dtByteKW: {
        QByteArray b(reinterpret_cast<const char*>(s.Data), int(s.Len));
        // Zeros and blanks at the end count as padding in a fixed-length byte field. Structures
        // below lose only blanks, and byte strings of variable length keep all their bytes because
        // their length is exact.
        while (!b.isEmpty() && (b.back() == '\0' || b.back() == ' '))
            b.chop(1);
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    case D::dtStructureKW: {
        QByteArray b(reinterpret_cast<const char*>(s.Data), int(s.Len));
        while (!b.isEmpty() && b.back() == ' ')
            b.chop(1);
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    case D::dtXStringKW:
        return s.Len == 0 ? QVariant() : QVariant(QByteArray(reinterpret_cast<const char*>(s.Data), int(s.Len)));
    case D::dtStringKW:
    case D::dtXMLDataKW:
        return s.Len == 0 ? QVariant() : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(s.Data), int(s.Len)));
    case D::dtFloatKW: {
        const double v = FirstBytes<double>(reversedIf(HexFloats(), 8));
        return v == 0 ? QVariant() : QVariant(v);
    }
    case D::dtIntKW: {
        const qint32 v = FirstBytes<qint32>(reversedIf(BigEndianInts(), 4));
        return v == 0 ? QVariant() : QVariant(v);
    }
    case D::dtInt2KW: {
        const qint16 v = FirstBytes<qint16>(reversedIf(BigEndianInts(), 2));
        return v == 0 ? QVariant() : QVariant(int(v));
    }
    case D::dtInt1KW: {
        // Read as unsigned, so the byte C8 hex gives 200. A single byte needs no reversal.
        const quint8 v = s.Len ? s.Data[0] : 0;
        return v == 0 ? QVariant() : QVariant(int(v));
    }
    case D::dtNullKW:
    case D::dtLineTypeKW: break;
    }
    return {};
}

// Dates, times and doubles are written in the application's locale, doubles with up to 15
// significant digits. Byte data is decoded as ANSI text, and a null value gives an empty string.
QString TVarnokValueAdapterKW::AsString() const
{
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::QString: return v.toString();
    case QMetaType::QDate: return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime: return QLocale().toString(v.toTime(), QLocale::LongFormat);
    case QMetaType::Double: return ProgramLocale().toString(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return StringFromAnsi(v.toByteArray());
    default: return v.toString();
    }
}

// Converts by what AsVariant delivers: text must be a whole number within 32 bits, a double is
// rounded half to even, a date gives its days since kEpoch, and a time counts as zero whole days.
qint32 TVarnokValueAdapterKW::AsInteger() const
{
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::QString: {
        const qint64 i = ParseInt64(v.toString());
        if (i < INT_MIN || i > INT_MAX)
            ConversionError(v.toString(), "integer value");
        return qint32(i);
    }
    case QMetaType::Double: return qint32(RoundHalfEven(v.toDouble()));
    case QMetaType::QDate: return qint32(kEpoch.daysTo(v.toDate()));
    case QMetaType::QTime: return 0;
    case QMetaType::QByteArray: return FirstBytes<qint32>(v.toByteArray());
    default: return qint32(v.toLongLong());
    }
}

// Character digits and packed fields mapped to Int64 are read directly from the stored text, since
// AsInteger would limit them to 32 bits. Everything else goes through AsInteger.
qint64 TVarnokValueAdapterKW::AsNumber() const
{
    const Stored s = GetData();
    if (!s.Data)
        return 0;
    if (s.Type == D::dtNumKW) {
        const QString t = StoredText(s);
        return t.isEmpty() ? 0 : ParseInt64(t);
    }
    if (s.Type == D::dtBCDKW) {
        const TVarnokDataFormatKW* f = Format();
        const auto map = f ? f->MapBCD(int(s.Len), FDecimals) : TVarnokDataFormatKW(nullptr).MapBCD(int(s.Len), FDecimals);
        if (map == TVarnokMapBCDToTypeKW::bmInt64) {
            QString t = PackedText(s);
            if (t.isEmpty())
                return 0;
            NormalizeNumberText(t);
            return ParseInt64(t);
        }
    }
    return AsInteger();
}

// Dates and times use the day-count form, so 18:00 gives 0.75. Byte data is taken as the binary
// image of a double, not as text.
double TVarnokValueAdapterKW::AsDouble() const
{
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::QString: return ParseDouble(v.toString());
    case QMetaType::QDate: return ToDateTime(WallClock(v.toDate()));
    case QMetaType::QTime: return ToDateTime(WallClock(kEpoch, v.toTime()));
    case QMetaType::QByteArray: return FirstBytes<double>(v.toByteArray());
    default: return v.toDouble();
    }
}

// Returns the value scaled by 10000. Byte data is taken as an integer that is already scaled,
// matching what NumberBytes writes for a BCD. Other numbers, dates and times are multiplied up
// from AsDouble and rounded.
TVarnokCurrency TVarnokValueAdapterKW::AsBCD() const
{
    const Stored s = GetData();
    if (s.Data && s.Type == D::dtBCDKW) {
        // Read exactly from the packed text rather than through a double.
        QString t = PackedText(s);
        if (t.isEmpty() || !NormalizeNumberText(t) || IsZeroNumberText(t))
            return 0;
        return ParseCurrency(t);
    }
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::QString: return ParseCurrency(v.toString());
    case QMetaType::QByteArray: return FirstBytes<qint64>(v.toByteArray());
    default: return RoundHalfEven(AsDouble() * 10000.0);
    }
}

// Numbers are read as day counts: 2 gives 1900-01-01. A time has no date of its own and yields
// kEpoch, while a null value yields an invalid date.
QDate TVarnokValueAdapterKW::AsDate() const
{
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::QDate: return v.toDate();
    case QMetaType::QTime: return kEpoch;
    case QMetaType::QString: return ParseDateTime(v.toString(), false).date();
    default: return FromDateTime(AsDouble()).date();
    }
}

// The counterpart of AsDate: a number contributes only its fraction, so 2.75 gives 18:00. A date
// gives midnight, but a null value gives an invalid time, so the two can be told apart.
QTime TVarnokValueAdapterKW::AsTime() const
{
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::QTime: return v.toTime();
    case QMetaType::QDate: return QTime(0, 0);
    case QMetaType::QString: return ParseDateTime(v.toString(), true).time();
    default: return FromDateTime(AsDouble()).time();
    }
}

// Only stored byte data comes back in binary form. Numbers, dates and times are first turned into
// their display text, so the integer 12 yields the characters "12".
QByteArray TVarnokValueAdapterKW::AsBytes() const
{
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::QByteArray: return v.toByteArray();
    case QMetaType::QString: return AnsiFromString(v.toString());
    default: return AnsiFromString(AsString());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Writing

void TVarnokValueAdapterKW::CheckReadOnly() const
{
    if (FReadOnly)
        RaiseVarnokError(QStringLiteral("Object is read only."));
}

// An adapter without a type yet takes the natural type of the value being set; once typed, it
// keeps its own. TVarnokValueWriter::Write applies the same rule.
TVarnokDataTypeKW TVarnokValueAdapterKW::TargetType(TVarnokDataTypeKW ANatural) const
{
    return FDataType == D::dtNullKW ? ANatural : FDataType;
}

void TVarnokValueAdapterKW::CannotConvert(TVarnokDataTypeKW ANatural) const
{
    RaiseVarnokError(QStringLiteral("Cannot convert value to type %1.").arg(DataTypeName(ANatural)));
}


// Converts a program value to the bytes of the target type and stores them. Defined as a free helper over
// the adapter so each setter only describes its value.
class TVarnokValueWriter
{
public:
    // ANatural is the ABAP type that matches the setter. It becomes the target when the adapter
    // has no type, and it is the type named in error messages.
    TVarnokValueWriter(TVarnokValueAdapterKW& AAdapter, const Value& AValue, D ANatural, bool AXmlString = false)
        : A(AAdapter), V(AValue), Natural(ANatural), Xml(AXmlString)
    {
    }

    // The value as text for character-like targets.
    QString Text() const
    {
        switch (V.K) {
        case Kind::Str:
        case Kind::VarStr: return V.Text;
        case Kind::Int:
        case Kind::Number: return QString::number(V.I);
        case Kind::Double: return ProgramLocale().toString(V.F, 'g', 15);
        case Kind::BCD: return CurrencyText(V.I);
        case Kind::Date: return QLocale().toString(V.DT.date(), QLocale::ShortFormat);
        case Kind::Time: return QLocale().toString(V.DT.time(), QLocale::LongFormat);
        case Kind::Bytes: return QString::fromUtf16(reinterpret_cast<const char16_t*>(V.Bytes.constData()), V.Bytes.size() / 2);
        case Kind::Struct: return StringFromAnsi(V.Bytes);
        }
        return {};
    }

    // Plain numbers count as days from kEpoch. Text is read as a time when the setter or the
    // adapter is of the time type, otherwise as a date. Structures have no such reading and fail.
    double AsDateTime() const
    {
        switch (V.K) {
        case Kind::Str:
        case Kind::VarStr: return ToDateTime(ParseDateTime(V.Text, Natural == D::dtTimeKW || A.DataType() == D::dtTimeKW));
        case Kind::Int:
        case Kind::Number: return double(V.I);
        case Kind::Double: return V.F;
        case Kind::BCD: return double(V.I) / 10000.0;
        case Kind::Date:
        case Kind::Time: return ToDateTime(V.DT);
        case Kind::Bytes: return FirstBytes<double>(V.Bytes);
        case Kind::Struct: break;
        }
        Fail();
    }

    // The eight bytes a numeric value takes in a byte-string target.
    QByteArray NumberBytes() const
    {
        switch (V.K) {
        case Kind::Int: return BytesOf(qint32(V.I));
        case Kind::Number:
        case Kind::BCD: return BytesOf(qint64(V.I));
        case Kind::Double: return BytesOf(V.F);
        case Kind::Date:
        case Kind::Time: return BytesOf(ToDateTime(V.DT));
        default: return V.Bytes;
        }
    }

    [[noreturn]] void Fail() const
    {
        RaiseVarnokError(QStringLiteral("Cannot convert value to type %1.").arg(DataTypeName(Natural)));
    }

    // Picks the target type, converts the value to that type's unpadded bytes, and leaves size
    // checks, padding and byte order to WriteValue. Conversion comes first, so on a read-only
    // adapter unusable text is reported as a conversion error before the read-only check is
    // reached.
    void Write()
    {
        const D target = A.DataType() == D::dtNullKW ? Natural : A.DataType();
        QByteArray bytes;
        switch (target) {
        case D::dtCharKW: bytes = Utf16Bytes(Text()); break;
        case D::dtDateKW:
        case D::dtTimeKW: {
            if (V.K == Kind::Struct)
                Fail();
            // Every source passes through the day-count double, so any number can set a date or
            // time: 2 is written as "19000101" to a date field and 0.75 as "180000" to a time
            // field.
            const QDateTime dt = FromDateTime(AsDateTime());
            if (target == D::dtDateKW) {
                QString year = QString::number(dt.date().year());
                year = year.size() > 4 ? year.left(4) : year.rightJustified(4, QLatin1Char('0'));
                bytes = Utf16Bytes(year + QStringLiteral("%1%2").arg(dt.date().month(), 2, 10, QLatin1Char('0'))
                                              .arg(dt.date().day(), 2, 10, QLatin1Char('0')));
            } else {
                bytes = Utf16Bytes(dt.time().toString(QStringLiteral("hhmmss")));
            }
            break;
        }
        case D::dtBCDKW: {
            // All sources meet in the currency form, so a packed field receives at most four
            // decimals: the double 12.34567 becomes 123457, which is 12.3457.
            TVarnokCurrency c = 0;
            switch (V.K) {
            case Kind::Str:
            case Kind::VarStr: c = ParseCurrency(V.Text); break;
            case Kind::Int:
            case Kind::Number: c = V.I * 10000; break;
            case Kind::Double: c = RoundHalfEven(V.F * 10000.0); break;
            case Kind::BCD: c = V.I; break;
            case Kind::Date:
            case Kind::Time: c = RoundHalfEven(ToDateTime(V.DT) * 10000.0); break;
            case Kind::Bytes: c = FirstBytes<qint64>(V.Bytes); break;
            case Kind::Struct: Fail();
            }
            // The buffer has to exist before the library fills it. Without a known field size, 16
            // bytes are used.
            const int size = A.DataSize() > 0 ? A.DataSize() : 16;
            QByteArray packed(size, '\0');
            // Uses CurrencyToText and not CurrencyText, so the library gets a dot as decimal
            // separator whatever the program's locale is.
            TVarnokEnvironmentKW::Get().RfcConvertCharToBCD(CurrencyToText(c), A.Decimals(),
                                                             reinterpret_cast<unsigned char*>(packed.data()), size);
            bytes = packed;
            break;
        }
        case D::dtByteKW:
            // The two kinds of text differ here: Str is stored as UTF-16 and VarStr as UTF-8, so
            // "A" takes two bytes from SetAsString and one from SetAsVarString.
            bytes = V.K == Kind::Str ? Utf16Bytes(V.Text) : V.K == Kind::VarStr ? V.Text.toUtf8() : NumberBytes();
            break;
        case D::dtNumKW: {
            qint64 n = 0;
            switch (V.K) {
            case Kind::Str:
            case Kind::VarStr: n = ParseInt64(V.Text); break;
            case Kind::Int:
            case Kind::Number: n = V.I; break;
            case Kind::Double: n = RoundHalfEven(V.F); break;
            // The factor of 10000 is removed before rounding to a whole number: 25000 stands for
            // 2.5 and is stored as 2.
            case Kind::BCD: n = RoundHalfEven(double(V.I) / 10000.0); break;
            case Kind::Date:
            case Kind::Time: n = RoundHalfEven(ToDateTime(V.DT)); break;
            case Kind::Bytes: n = FirstBytes<qint64>(V.Bytes); break;
            case Kind::Struct: Fail();
            }
            bytes = Utf16Bytes(QString::number(n));
            break;
        }
        case D::dtFloatKW: {
            double f = 0;
            switch (V.K) {
            case Kind::Str:
            case Kind::VarStr: f = ParseDouble(V.Text); break;
            case Kind::Int:
            case Kind::Number: f = double(V.I); break;
            case Kind::Double: f = V.F; break;
            case Kind::BCD: f = double(V.I) / 10000.0; break;
            case Kind::Date:
            case Kind::Time: f = ToDateTime(V.DT); break;
            case Kind::Bytes: f = FirstBytes<double>(V.Bytes); break;
            case Kind::Struct: Fail();
            }
            bytes = BytesOf(f);
            break;
        }
        case D::dtIntKW:
        case D::dtInt2KW:
        case D::dtInt1KW: {
            qint64 i = 0;
            switch (V.K) {
            case Kind::Str:
            case Kind::VarStr: {
                i = ParseInt64(V.Text);
                // ParseInt64 accepts 64 bits, so the text needs its own range check; "3000000000"
                // raises an error here.
                if (i < INT_MIN || i > INT_MAX)
                    ConversionError(V.Text, "integer value");
                break;
            }
            case Kind::Int:
            case Kind::Number: i = V.I; break;
            case Kind::Double: i = RoundHalfEven(V.F); break;
            case Kind::BCD: i = RoundHalfEven(double(V.I) / 10000.0); break;
            case Kind::Date:
            case Kind::Time: i = RoundHalfEven(ToDateTime(V.DT)); break;
            case Kind::Bytes: i = FirstBytes<qint32>(V.Bytes); break;
            case Kind::Struct: Fail();
            }
            bytes = BytesOf(qint32(i));
            // On a little-endian machine the first bytes are the low-order ones, so 300 keeps 2C
            // 01 for two bytes. This has to come before WriteValue reverses the bytes, or the
            // wrong end would be cut off.
            bytes.truncate(target == D::dtIntKW ? 4 : target == D::dtInt2KW ? 2 : 1);
            break;
        }
        // Text is stored as ANSI characters and byte data as it is. Numbers and dates are refused,
        // since they have no defined place inside a structure.
        case D::dtStructureKW:
            if (V.K == Kind::Str || V.K == Kind::VarStr)
                bytes = AnsiFromString(V.Text);
            else if (V.K == Kind::Bytes || V.K == Kind::Struct)
                bytes = V.Bytes;
            else
                Fail();
            break;
        case D::dtStringKW:
        case D::dtXMLDataKW:
            // Bytes are stored unchanged, so they should already be UTF-8, which is how AsVariant
            // decodes this type. Structure data is ANSI and has to be recoded first.
            if (V.K == Kind::Bytes)
                bytes = V.Bytes;
            else if (V.K == Kind::Struct)
                bytes = StringFromAnsi(V.Bytes).toUtf8();
            else
                bytes = Text().toUtf8();
            break;
        case D::dtXStringKW:
            if (V.K == Kind::Str)
                bytes = AnsiFromString(V.Text);
            else if (V.K == Kind::VarStr)
                bytes = V.Text.toUtf8();
            else
                bytes = NumberBytes();
            break;
        case D::dtNullKW:
        case D::dtLineTypeKW: Fail();
        }
        // A general structure type does not say which structure is meant, so the adapter's own
        // handle is passed on; WriteValue rejects any other handle for a structure. Elsewhere the
        // handle follows from the type.
        A.WriteValue(bytes, target, target == D::dtStructureKW ? A.TypeHandle() : DataType2RfcType(target));
    }

private:
    TVarnokValueAdapterKW& A;
    // Only a reference: the Value must outlive the writer. Setters that pass the result of
    // MakeText or MakeInt directly rely on constructing and calling Write in one statement,
    // because the temporary ends with it.
    const Value& V;
    D Natural;
    bool Xml;
};

// The last step of each converted write: checks permission and type, fits the bytes to the field,
// applies the connection's byte order and hands the result to the owner. Nothing reaches the owner
// if a check fails, so the stored value stays as it was.
void TVarnokValueAdapterKW::WriteValue(const QByteArray& ABytes, TVarnokDataTypeKW ATarget, unsigned AHandle)
{
    CheckReadOnly();
    // Structures and line types are told apart by handle, since two of them can share a data type.
    // Other types need only match by data type, and an untyped adapter accepts any.
    if (FDataType == D::dtStructureKW || FDataType == D::dtLineTypeKW) {
        if (AHandle != FTypeHandle)
            RaiseVarnokError(QStringLiteral("Cannot change value data type from %1 to %2.").arg(FTypeHandle).arg(AHandle));
    } else if (FDataType != D::dtNullKW && ATarget != FDataType) {
        RaiseVarnokError(QStringLiteral("Cannot change value data type from %1 to %2.")
                             .arg(DataTypeName(FDataType), DataTypeName(ATarget)));
    }
    // FSize is in bytes, so a character field of ten characters has size 20. Zero means no fixed
    // size: text and byte fields are then limited to 65535 bytes and not padded.
    const int size = int(FSize);
    auto limit = [&](const QString& what, int max) {
        if (ABytes.size() > max)
            RaiseVarnokError(QStringLiteral("%1 is too long. Value length = %2. Maximum allowed = %3.")
                                 .arg(what)
                                 .arg(ABytes.size())
                                 .arg(size));
    };
    const QString chars = QStringLiteral("Character string"), bytes = QStringLiteral("Byte string");
    QByteArray out = ABytes;
    auto reverseIf = [&](bool rev) {
        if (rev)
            std::reverse(out.begin(), out.end());
    };
    switch (ATarget) {
    case D::dtCharKW: {
        limit(chars, size > 0 ? size : 65535);
        // Pads with UTF-16 blanks, which StoredText strips again when reading.
        if (size > 0)
            while (out.size() < size)
                out.append(Utf16Bytes(QStringLiteral(" ")));
        break;
    }
    case D::dtNumKW: {
        if (size > 0 && out.size() > size) {
            RaiseVarnokError(QStringLiteral("Number is too long. Value length = %1. Maximum allowed = %2.")
                                 .arg(out.size())
                                 .arg(size));
        }
        QString digits = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), out.size() / 2);
        // Digits are right-aligned with leading zeros: 42 in a ten-byte field becomes "00042".
        // With size 0 the digits stay as they are.
        out = Utf16Bytes(digits.rightJustified(size / 2, QLatin1Char('0')));
        break;
    }
    case D::dtByteKW:
    case D::dtStructureKW:
        limit(bytes, size > 0 ? size : 65535);
        if (size > 0)
            out = out.leftJustified(size, '\0');
        break;
    // AsVariant applies the same reversal when reading, so both sides must keep using the same
    // format test.
    case D::dtFloatKW: reverseIf(HexFloats()); break;
    case D::dtIntKW:
    case D::dtInt2KW: reverseIf(BigEndianInts()); break;
    case D::dtStringKW:
    case D::dtXMLDataKW:
        // Only a flat string occupies a fixed area that must be filled exactly. Otherwise the
        // string keeps its own length and no limit applies.
        if (FFlat) {
            limit(chars, size);
            out = out.leftJustified(size, '\0');
        }
        break;
    case D::dtXStringKW:
        if (FFlat) {
            limit(bytes, size);
            out = out.leftJustified(size, '\0');
        }
        break;
    default: break;
    }
    // The pointer refers to a local buffer that is gone when this method returns, so the handler
    // has to copy the bytes during the call.
    if (OnSetData)
        OnSetData(AHandle, out.constData(), unsigned(out.size()));
}

namespace {

Value MakeText(Kind K, const QString& T)
{
    Value v(K);
    v.Text = T;
    return v;
}

Value MakeInt(Kind K, qint64 I)
{
    Value v(K);
    v.I = I;
    return v;
}

} // namespace

// The text is marked Str, so byte targets get UTF-16 and byte strings get ANSI. SetAsVarString
// marks it VarStr, which gives UTF-8 for both; for other typed targets the two store the same.
void TVarnokValueAdapterKW::SetAsString(const QString& AValue)
{
    TVarnokValueWriter(*this, MakeText(Kind::Str, AValue), D::dtCharKW).Write();
}

void TVarnokValueAdapterKW::SetAsVarString(const QString& AValue)
{
    TVarnokValueWriter(*this, MakeText(Kind::VarStr, AValue), D::dtStringKW).Write();
}

void TVarnokValueAdapterKW::SetAsXMLString(const QString& AValue)
{
    TVarnokValueWriter(*this, MakeText(Kind::VarStr, AValue), D::dtXMLDataKW, true).Write();
}

void TVarnokValueAdapterKW::SetAsInteger(qint32 AValue)
{
    TVarnokValueWriter(*this, MakeInt(Kind::Int, AValue), D::dtIntKW).Write();
}

void TVarnokValueAdapterKW::SetAsWord(qint16 AValue)
{
    TVarnokValueWriter(*this, MakeInt(Kind::Int, AValue), D::dtInt2KW).Write();
}

// The value is signed, but the field is read back unsigned. Only the low byte is stored, so -56 is
// written as C8 hex and AsVariant returns 200.
void TVarnokValueAdapterKW::SetAsByte(qint8 AValue)
{
    TVarnokValueWriter(*this, MakeInt(Kind::Int, AValue), D::dtInt1KW).Write();
}

void TVarnokValueAdapterKW::SetAsNumber(qint64 AValue)
{
    TVarnokValueWriter(*this, MakeInt(Kind::Number, AValue), D::dtNumKW).Write();
}

void TVarnokValueAdapterKW::SetAsDouble(double AValue)
{
    Value v(Kind::Double);
    v.F = AValue;
    TVarnokValueWriter(*this, v, D::dtFloatKW).Write();
}

// AValue is already scaled by 10000 and is passed on without further scaling.
void TVarnokValueAdapterKW::SetAsBCD(TVarnokCurrency AValue)
{
    TVarnokValueWriter(*this, MakeInt(Kind::BCD, AValue), D::dtBCDKW).Write();
}

void TVarnokValueAdapterKW::SetAsDate(const QDate& AValue)
{
    Value v(Kind::Date);
    v.DT = WallClock(AValue);
    TVarnokValueWriter(*this, v, D::dtDateKW).Write();
}

// Placed on kEpoch so that the day count is zero: 06:00 becomes 0.25, also when the target is a
// floating point field.
void TVarnokValueAdapterKW::SetAsTime(const QTime& AValue)
{
    Value v(Kind::Time);
    v.DT = WallClock(kEpoch, AValue);
    TVarnokValueWriter(*this, v, D::dtTimeKW).Write();
}

void TVarnokValueAdapterKW::SetAsBytes(const QByteArray& AValue)
{
    Value v(Kind::Bytes);
    v.Bytes = AValue;
    TVarnokValueWriter(*this, v, D::dtByteKW).Write();
}

// Differs from SetAsBytes only in the natural type, so it matters just for an untyped adapter,
// which becomes a variable-length byte string and not a fixed byte field.
void TVarnokValueAdapterKW::SetAsVarBytes(const QByteArray& AValue)
{
    Value v(Kind::Bytes);
    v.Bytes = AValue;
    TVarnokValueWriter(*this, v, D::dtXStringKW).Write();
}

void TVarnokValueAdapterKW::SetAsStruct(const QByteArray& AValue)
{
    Value v(Kind::Struct);
    v.Bytes = AValue;
    TVarnokValueWriter(*this, v, D::dtStructureKW).Write();
}

// Chooses the setter from the variant's type, which also sets the natural type for an untyped
// adapter. Strings go in as variable-length strings and byte arrays as ANSI text, not as raw
// bytes. An invalid or null variant erases the value, and unknown types raise an error.
void TVarnokValueAdapterKW::SetAsVariant(const QVariant& AValue)
{
    CheckReadOnly();
    switch (AValue.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: Erase(); return;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: SetAsInteger(qint32(AValue.toLongLong())); return;
    case QMetaType::Float:
    case QMetaType::Double: SetAsDouble(AValue.toDouble()); return;
    case QMetaType::QDate: SetAsDate(AValue.toDate()); return;
    case QMetaType::QTime: SetAsTime(AValue.toTime()); return;
    case QMetaType::QDateTime: SetAsDate(AValue.toDateTime().date()); return;
    case QMetaType::QString: SetAsVarString(AValue.toString()); return;
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char: SetAsByte(qint8(AValue.toInt())); return;
    case QMetaType::QByteArray: SetAsString(StringFromAnsi(AValue.toByteArray())); return;
    default:
        RaiseVarnokError(QStringLiteral("Variant value is of unsupported data type $%1.").arg(AValue.typeId(), 0, 16));
    }
}

// Reads the source with the getter for its stored type and writes with the matching setter. An
// untyped target thus takes over the source's type, while a typed one converts. Packed values
// travel as TVarnokCurrency and so carry four decimals. A missing source or handler leaves the
// target untouched without an error.
void TVarnokValueAdapterKW::AssignValue(const TVarnokValueAdapterKW* ASource)
{
    CheckReadOnly();
    if (!ASource || !ASource->OnGetData || !OnSetData)
        return;
    if (ASource->IsNull()) {
        Erase();
        return;
    }
    switch (ASource->GetData().Type) {
    case D::dtCharKW: SetAsString(ASource->AsString()); break;
    case D::dtDateKW: SetAsDate(ASource->AsDate()); break;
    case D::dtBCDKW: SetAsBCD(ASource->AsBCD()); break;
    case D::dtTimeKW: SetAsTime(ASource->AsTime()); break;
    case D::dtByteKW: SetAsBytes(ASource->AsBytes()); break;
    case D::dtNumKW: SetAsNumber(ASource->AsNumber()); break;
    case D::dtFloatKW: SetAsDouble(ASource->AsDouble()); break;
    case D::dtIntKW: SetAsInteger(ASource->AsInteger()); break;
    case D::dtInt2KW: SetAsWord(ASource->AsWord()); break;
    case D::dtInt1KW: SetAsByte(ASource->AsByte()); break;
    case D::dtStructureKW: SetAsStruct(ASource->AsStruct()); break;
    case D::dtStringKW: SetAsVarString(ASource->AsVarString()); break;
    case D::dtXStringKW: SetAsVarBytes(ASource->AsBytes()); break;
    case D::dtXMLDataKW: SetAsXMLString(ASource->AsVarString()); break;
    default: SetAsVariant(ASource->AsVariant()); break;
    }
}

// Writes the initial value of the adapter's type, or a null buffer when FNilBuffAsNULL is set. An
// untyped adapter sends the null buffer with the character handle in either case.
void TVarnokValueAdapterKW::Erase()
{
    // Needed here because several branches call OnSetData directly and so bypass the check in
    // WriteValue.
    CheckReadOnly();
    // Structures are left out and are filled with blanks further down, so their owner still gets a
    // buffer of full size.
    if (FNilBuffAsNULL && FDataType != D::dtStructureKW) {
        if (OnSetData)
            OnSetData(DataType2RfcType(FDataType == D::dtNullKW ? D::dtCharKW : FDataType), nullptr, 0);
        return;
    }
    switch (FDataType) {
    case D::dtNullKW:
        if (OnSetData)
            OnSetData(DataType2RfcType(D::dtCharKW), nullptr, 0);
        break;
    case D::dtCharKW: SetAsString(QString()); break;
    case D::dtBCDKW: SetAsBCD(0); break;
    case D::dtByteKW: SetAsBytes(QByteArray()); break;
    case D::dtFloatKW: SetAsDouble(0); break;
    case D::dtIntKW: SetAsInteger(0); break;
    case D::dtInt2KW: SetAsWord(0); break;
    case D::dtInt1KW: SetAsByte(0); break;
    case D::dtStructureKW: {
        // Sent directly because WriteValue would pad an empty structure with zero bytes. AsVariant
        // strips only blanks from a structure, so only blanks read back as null.
        const QByteArray blanks(int(FSize), ' ');
        if (OnSetData)
            OnSetData(FTypeHandle, blanks.constData(), unsigned(blanks.size()));
        break;
    }
    case D::dtStringKW: SetAsVarString(QString()); break;
    case D::dtXStringKW: SetAsVarBytes(QByteArray()); break;
    case D::dtXMLDataKW: SetAsXMLString(QString()); break;
    case D::dtDateKW:
    case D::dtTimeKW:
    case D::dtNumKW: {
        // Written directly, as no program date converts to the initial "00000000". FSize is in
        // bytes, so a 16-byte date field gets eight zeros. AsVariant reads zeroed dates and times
        // as null, but returns a zeroed number field as its text of zeros.
        const QByteArray zeros = Utf16Bytes(QString(int(FSize / 2), QLatin1Char('0')));
        if (OnSetData)
            OnSetData(FTypeHandle, zeros.constData(), unsigned(zeros.size()));
        break;
    }
    case D::dtLineTypeKW: break;
    }
}
