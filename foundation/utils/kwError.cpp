/*
 * Formats messages in the "%" placeholder syntax and raises the framework's exception with them.
 * DoFormat walks the format, reads each placeholder's index, width and precision, and has
 * FormatOne convert the argument according to the type letter. A mismatch anywhere throws
 * FormatFailed and abandons the whole text, not just the one field. S_SafeFormat catches that and
 * falls back to the raw format, so SchemabankErrorFmt still raises its own exception type.
 */
#include "utils/kwError.h"

#include <QLocale>
#include <optional>

namespace {

// The largest width or precision honoured, from the format or from a '*' argument: a larger one asks for
// the bound, so a damaged or hostile format cannot ask for gigabytes.
constexpr int SafeFormatMaxWidth = 1024;

// Internal signal without data: it says only that format and arguments do not fit, and it ends in
// the catch of S_SafeFormat.
struct FormatFailed
{
};

// Tests the stored type, not whether a conversion is possible: a bool or a numeric string is
// refused, although QVariant could convert both.
bool IsIntegerArg(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsFloatArg(const QVariant& v)
{
    // Integers are accepted where a float is asked for, as the platform's formatter extends them.
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || IsIntegerArg(v);
}

// Numbers are not turned into text for '%s'; an int passed there makes the whole format fail.
bool IsTextArg(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar
           || v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::Char;
}

// Formats a number with thousands separators, as '%n' and '%m' do.
QString WithThousands(double value, int prec)
{
    QLocale c = QLocale::c();
    // The C locale omits group separators unless its options are reset. With them, 1234567.891 at
    // precision 2 gives 1,234,567.89.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(value, 'f', prec);
}

// Converts one argument; the type letter may be in either case. A negative prec means none was
// given and selects the default of the type, which is also what a negative '*' precision leads to.
QString FormatOne(QChar type, const QVariant& arg, int prec)
{
    switch (type.toLower().unicode()) {
    case 'd': {
        if (!IsIntegerArg(arg))
            throw FormatFailed{};
        QString s = QString::number(arg.toLongLong());
        // Precision on integers is a minimum digit count, zero-padded after the sign.
        if (prec >= 0) {
            // The sign is split off so that the zeros go behind it: -42 with precision 5 becomes
            // -00042.
            const bool neg = s.startsWith(u'-');
            QString digits = neg ? s.mid(1) : s;
            if (digits.size() < prec)
                digits = QString(prec - digits.size(), u'0') + digits;
            s = neg ? u'-' + digits : digits;
        }
        return s;
    }
    case 'u': {
        if (!IsIntegerArg(arg))
            throw FormatFailed{};
        // The cast shows a negative int as its unsigned 32-bit value: -1 prints as 4294967295.
        QString s = QString::number(static_cast<quint32>(arg.toLongLong()));
        if (prec >= 0 && s.size() < prec)
            s = QString(prec - s.size(), u'0') + s;
        return s;
    }
    case 'x': {
        if (!IsIntegerArg(arg))
            throw FormatFailed{};
        const qint64 v = arg.toLongLong();
        // The digit count of a negative number follows the argument's type: -1 gives FFFFFFFF as
        // an int and sixteen F as a qint64.
        QString s = (arg.typeId() == QMetaType::LongLong || arg.typeId() == QMetaType::ULongLong)
                        ? QString::number(static_cast<quint64>(v), 16)
                        : QString::number(static_cast<quint32>(v), 16);
        s = s.toUpper();
        if (prec >= 0 && s.size() < prec)
            s = QString(prec - s.size(), u'0') + s;
        return s;
    }
    case 'e': {
        if (!IsFloatArg(arg))
            throw FormatFailed{};
        // Precision counts all digits; the exponent has a sign and at least three digits (1.2346E+004).
        QString s = QString::number(arg.toDouble(), 'E', prec < 0 ? 14 : qMax(0, prec - 1));
        // Position of the first exponent digit, behind the E and its sign. Infinity and NaN have
        // no E, so this becomes 1 and the test below leaves them unpadded.
        const qsizetype digits = s.indexOf(u'E') + 2;
        if (digits >= 2 && digits < s.size() && s.size() - digits < 3)
            s.insert(digits, QString(3 - (s.size() - digits), u'0'));
        return s;
    }
    case 'f':
        if (!IsFloatArg(arg))
            throw FormatFailed{};
        return QString::number(arg.toDouble(), 'f', prec < 0 ? 2 : prec);
    case 'g':
        if (!IsFloatArg(arg))
            throw FormatFailed{};
        return QString::number(arg.toDouble(), 'G', prec < 0 ? 15 : prec);
    case 'n':
    case 'm':
        if (!IsFloatArg(arg))
            throw FormatFailed{};
        return WithThousands(arg.toDouble(), prec < 0 ? 2 : prec);
    case 'p':
        if (!IsIntegerArg(arg))
            throw FormatFailed{};
        return QString::number(static_cast<quint64>(arg.toLongLong()), 16).toUpper().rightJustified(8, u'0');
    case 's': {
        if (!IsTextArg(arg))
            throw FormatFailed{};
        QString s = arg.toString();
        // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
        if (prec >= 0 && s.size() > prec)
            s.truncate(prec);
        return s;
    }
    default:
        throw FormatFailed{};
    }
}

// Arguments are taken in order through next. An explicit index moves next, and later placeholders
// continue from there: "%1:s %s" uses arguments 1 and 2, counted from 0.
QString DoFormat(const QString& fmt, const QVariantList& args)
{
    QString out;
    out.reserve(fmt.size() + 16);
    int next = 0; // next argument index
    const int n = fmt.size();
    int i = 0;
    // Reads a number at pos and moves pos past it, or returns nothing when there is none. A '*'
    // consumes an argument ahead of the value: "%*d" with 5 and 42 gives 42 padded to five
    // characters.
    auto takeInt = [&](int& pos) -> std::optional<int> {
        if (pos < n && fmt[pos] == u'*') {
            ++pos;
            // An index taken from an earlier '*' may be negative.
            if (next < 0 || next >= args.size() || !IsIntegerArg(args[next]))
                throw FormatFailed{};
            // Bounded while still 64 bits wide, so the narrowing to int cannot change the value.
            return static_cast<int>(qBound(qint64(-SafeFormatMaxWidth), args[next++].toLongLong(), qint64(SafeFormatMaxWidth)));
        }
        int start = pos;
        while (pos < n && fmt[pos].isDigit())
            ++pos;
        if (pos == start)
            return std::nullopt;
        // Digits beyond the bound (also those that overflow an int) ask for the bound.
        bool ok = false;
        const int v = fmt.mid(start, pos - start).toInt(&ok);
        return ok ? qMin(v, SafeFormatMaxWidth) : SafeFormatMaxWidth;
    };
    while (i < n) {
        const QChar c = fmt[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            throw FormatFailed{};
        if (fmt[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." prec] type
        int pos = i;
        // The first number may be an index or a width; only a following colon tells. In "%1:-6s"
        // the 1 becomes the index and is reset, then 6 is read as the width. In "%6s" it stays and
        // serves as the width.
        std::optional<int> first = takeInt(pos);
        if (pos < n && fmt[pos] == u':') {
            if (!first)
                first = 0;
            next = *first;
            ++pos;
            first.reset();
        }
        bool left = false;
        if (pos < n && fmt[pos] == u'-') {
            left = true;
            ++pos;
        }
        std::optional<int> width = first ? first : takeInt(pos);
        std::optional<int> prec;
        if (pos < n && fmt[pos] == u'.') {
            ++pos;
            prec = takeInt(pos);
            // A dot without digits means precision 0, not the default of the type.
            if (!prec)
                prec = 0;
        }
        if (pos >= n)
            throw FormatFailed{};
        const QChar type = fmt[pos];
        i = pos + 1;
        // Checked only here, since a '*' for width or precision may already have used up the last
        // argument.
        if (next < 0 || next >= args.size())
            throw FormatFailed{};
        QString field = FormatOne(type, args[next++], prec ? *prec : -1);
        // The width is a minimum; a longer field is never cut.
        if (width && field.size() < *width)
            field = left ? field.leftJustified(*width) : field.rightJustified(*width);
        out += field;
    }
    return out;
}

} // namespace

void SchemabankError(const QString& Msg)
{
    throw ESchemabankError(Msg);
}

void SchemabankErrorFmt(const QString& Fmt, const QVariantList& Args)
{
    throw ESchemabankError(S_SafeFormat(Fmt, Args));
}

QString S_SafeFormat(const QString& Fmt, const QVariantList& Args)
{
    QString result;
    try {
        result = DoFormat(Fmt, Args);
    } catch (...) {
        // Failure is reduced to the empty case, so the return below handles both. A "%s" filled
        // with an empty string therefore also comes back as "%s".
        result.clear();
    }
    return result.isEmpty() ? Fmt : result;
}
