/*
 * Converts between the loose values that reach a field (text, numbers, dates, bytes) and the one
 * form its type holds, and renders them as display or edit text. Reads start at Field::Value,
 * which the As... methods and GetText build on; writes go from SetText or SetAsString through
 * SetValue to the dataset. While Validate runs, FPending points at the candidate value, and both
 * Value and SetValue work on that instead of the dataset. Parsers report failure by an invalid
 * value or false, and the field methods turn that into EDatabaseError. The two-digit-year pivot is
 * one setting shared by the whole process.
 */
#include "db/Field.h"
#include "db/FieldText.h"

#include "db/DataSet.h"

#include "WallClock.h"

#include <atomic>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <limits>

namespace db {

namespace {

// Being noreturn, it lets callers use their parsed result right after the check without a return
// of their own.
[[noreturn]] void ConvertError(const QVariant& value, TFieldType type, const QString& field)
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                             .arg(value.toString(), FieldTypeName(type), field));
}

// The C locale is tried first, so "1.5" reads the same on every machine. "1,5" fails there and
// becomes 1.5 only through a default locale with a decimal comma. The C reading wins where both
// would succeed.
bool ParseDouble(const QString& text, double& out)
{
    const QString t = text.trimmed();
    bool ok = false;
    out = QLocale::c().toDouble(t, &ok);
    if (!ok)
        out = QLocale().toDouble(t, &ok);
    // Qt accepts "inf" and "nan" as numbers; a field must not, so they count as unreadable.
    return ok && std::isfinite(out);
}

// Reads a whole number out of any variant and returns false when it can't; out is only meaningful
// after true. Doubles are rounded, halves away from zero (2.5 gives 3, -2.5 gives -3), but text is
// not: "2.5" fails.
bool ParseInt64(const QVariant& value, qint64& out)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::round(value.toDouble());
        // The check must come before the cast, because converting a double outside the 64-bit
        // range is undefined. The bound sits a little below 2^63, about 9.223e18.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return false;
        out = qint64(d);
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        out = value.toString().trimmed().toLongLong(&ok);
        // The second try accepts the group separators of the default locale, such as "1,234" in
        // English.
        if (!ok)
            out = QLocale().toLongLong(value.toString().trimmed(), &ok);
        return ok;
    }
    default: {
        bool ok = false;
        out = value.toLongLong(&ok);
        return ok;
    }
    }
}

// Text must be one of the listed words in any case, so the text "2" fails, while the number 2 goes
// through toBool and is true.
bool ParseBool(const QVariant& value, bool& out)
{
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("yes") || s == QLatin1String("y")
            || s == QLatin1String("1"))
            return out = true, true;
        // The comma expression stores false in out but returns true: the text was understood.
        if (s == QLatin1String("false") || s == QLatin1String("f") || s == QLatin1String("no") || s == QLatin1String("n")
            || s == QLatin1String("0"))
            return out = false, true;
        return false;
    }
    if (!value.canConvert<bool>())
        return false;
    out = value.toBool();
    return true;
}

// Date-times are readings without a zone (see WallClock.h).
QDateTime ParseDateTime(const QString& text)
{
    // The forms run from the strictest to the loosest, and the first valid one wins. A date
    // without a time is tried last. An invalid result tells the caller that nothing matched; no
    // exception is thrown here.
    const QString t = text.trimmed();
    QDateTime dt = WallClockFromIsoString(t);
    if (!dt.isValid())
        dt = WallClockFromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = WallClockFromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = WallClockFromLocale(QLocale(), t, QLocale::ShortFormat);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = WallClock(d);
    }
    if (!dt.isValid()) {
        const QDate d = QLocale().toDate(t, QLocale::ShortFormat);
        if (d.isValid())
            dt = WallClock(d);
    }
    return dt;
}

// Gives an invalid time rather than an error, which lets ConvertValue go on and try the same text
// as a full date-time.
QTime ParseTime(const QString& text)
{
    const QString t = text.trimmed();
    QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
    if (!tm.isValid())
        tm = QLocale().toTime(t, QLocale::ShortFormat);
    return tm;
}

// Milliseconds appear only when they are not zero. Both pictures are among those ParseDateTime
// reads, so the text can be read back without loss.
QString DateTimeText(const QDateTime& value)
{
    const QDateTime dt = WallClockOf(value);
    return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Applies "#,##0.00"-style digit placeholders to a non-negative value.
QString FormatNumberSection(const QString& section, double value)
{
    // Split the section into a literal prefix, the number picture and a literal suffix.
    QString prefix, picture, suffix;
    bool inQuote = false;
    QChar quote;
    bool pictureStarted = false, pictureEnded = false;
    // One pass with three states: before, inside and after the picture. "$#,##0.00 USD" splits
    // into "$", "#,##0.00" and " USD". Once the picture has ended, further placeholder characters
    // are literal text, so the second 0 of "0 0" is printed as it stands.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (inQuote) {
            if (c == quote)
                inQuote = false;
            else
                (pictureStarted ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            inQuote = true;
            quote = c;
            // Quoted text closes the picture, so digits can't continue on the other side of it.
            if (pictureStarted)
                pictureEnded = true;
            continue;
        }
        const bool pic = c == u'0' || c == u'#' || c == u'.' || c == u',';
        if (pic && !pictureEnded) {
            pictureStarted = true;
            picture += c;
        } else {
            if (pictureStarted)
                pictureEnded = true;
            (pictureStarted ? suffix : prefix) += c;
        }
    }
    // A section without placeholders shows only its text and drops the number, which lets a zero
    // section print a word.
    if (picture.isEmpty())
        return prefix + suffix;
    const int dot = int(picture.indexOf(u'.'));
    const QString intPic = dot < 0 ? picture : picture.left(dot);
    const QString fracPic = dot < 0 ? QString() : picture.mid(dot + 1);
    const bool grouping = intPic.contains(u',');
    const int minInt = int(intPic.count(u'0'));
    const int minFrac = int(fracPic.count(u'0'));
    // Zeros are digits that must appear and # digits that may. "0.0#" gives at least 1 and at most
    // 2 decimals: 1.5 prints as 1.5 and 1.257 as 1.26.
    const int maxFrac = minFrac + int(fracPic.count(u'#'));

    QString digits = QString::number(value, 'f', maxFrac);
    QString intPart = digits.section(u'.', 0, 0);
    QString fracPart = maxFrac > 0 ? digits.section(u'.', 1, 1) : QString();
    // Rounding to maxFrac has already padded with zeros; this takes back those that only a # asked
    // for, so "1.50" under "0.0#" becomes "1.5".
    while (fracPart.size() > minFrac && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Without a 0 before the point the leading zero is left out: 0.5 under "#.00" prints as ".50".
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    // Only the presence of a comma counts, not its place. Separators go in from the right so that
    // earlier positions stay valid: 1234567 gets one at 4, then at 1. This follows the zero
    // padding, so padded digits are grouped too.
    if (grouping) {
        const QChar sep = QLocale().groupSeparator().at(0);
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString result = intPart;
    if (!fracPart.isEmpty())
        result += QLocale().decimalPoint() + fracPart;
    // A picture of optional digits alone, such as "#", would leave a zero blank.
    if (result.isEmpty())
        result = QStringLiteral("0");
    return prefix + result + suffix;
}

// 0 means no sliding window: two-digit years then fall in the current century. Atomic, so threads
// may read it while another sets it.
std::atomic<int> g_TwoDigitYearPivot{0};

// The year a two-digit year of a picture stands for: Qt reads "yy" as 19yy.
QDate WithCenturyOfPicture(QDate d, const QString& picture)
{
    // Looking for "yyy" first excludes four-digit pictures, which contain "yy" as well. Only the
    // last two digits of the year Qt read are kept, and YearOfTwoDigits picks the century anew.
    if (d.isValid() && !picture.contains(QLatin1String("yyy")) && picture.contains(QLatin1String("yy")))
        d = QDate(YearOfTwoDigits(d.year() % 100, QDate::currentDate().year()), d.month(), d.day());
    return d;
}

// Goes through every picture in the default locale before starting again with the C locale, and
// stops at the first valid reading. For ambiguous text the order of the pictures therefore decides
// the result.
template <class T, class Read> T FirstReading(const QString& text, const QStringList& pictures, Read read)
{
    for (const QLocale& loc : {QLocale(), QLocale::c()})
        for (const QString& picture : pictures)
            if (const T v = read(loc, text, picture); v.isValid())
                return v;
    return T();
}

} // namespace

int TwoDigitYearPivot()
{
    return g_TwoDigitYearPivot.load();
}

// A pivot outside 0 to 99 is stored as 0, which turns the window off instead of failing.
void SetTwoDigitYearPivot(int APivot)
{
    g_TwoDigitYearPivot.store(APivot < 0 || APivot > 99 ? 0 : APivot);
}

// Expects AYear in 0 to 99. The pivot is how many years back the 100-year window begins. With
// pivot 50 in 2024 it starts at 1974: 80 is not below 74 and gives 1980, while 30 is and gives
// 2030. With pivot 0, 80 gives 2080.
int YearOfTwoDigits(int AYear, int ACurrentYear)
{
    const int pivot = TwoDigitYearPivot();
    if (pivot == 0)
        return ACurrentYear / 100 * 100 + AYear;
    const int first = ACurrentYear - pivot;
    const int century = first / 100 * 100;
    return AYear >= first % 100 ? century + AYear : century + 100 + AYear;
}

QDate ReadDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale loc;
    // The locale's own pictures come first, so text the user types in the local order of day and
    // month is read that way before a fixed picture gets a chance.
    const QStringList pictures{loc.dateFormat(QLocale::ShortFormat), loc.dateFormat(QLocale::LongFormat),
                               QLocale::c().dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd"),
                               QStringLiteral("d.M.yyyy"), QStringLiteral("d.M.yy"), QStringLiteral("yyyyMMdd")};
    const QDate d = FirstReading<QDate>(t, pictures, [](const QLocale& l, const QString& s, const QString& p) {
        return WithCenturyOfPicture(l.toDate(s, p), p);
    });
    if (d.isValid())
        return d;
    const QDateTime dt = ParseDateTime(t);
    // A text with a time other than midnight is not a date and is refused. ReadDateTimeText relies
    // on this: it tries the date first and would otherwise lose the time.
    return dt.isValid() && dt.time() == QTime(0, 0) ? dt.date() : QDate();
}

QTime ReadTimeText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale loc;
    // Here too the locale's pictures lead. The last one takes bare digits, so "143000" is
    // 14:30:00. No match gives an invalid time.
    return FirstReading<QTime>(t,
                               {loc.timeFormat(QLocale::ShortFormat), loc.timeFormat(QLocale::LongFormat),
                                QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"), QStringLiteral("HH:mm:ss.zzz"),
                                QStringLiteral("HHmmss")},
                               [](const QLocale& l, const QString& s, const QString& p) { return l.toTime(s, p); });
}

QDateTime ReadDateTimeText(const QString& text)
{
    const QString t = text.trimmed();
    // Safe to accept at once, because ReadDateText refuses text that carries a time other than
    // midnight.
    if (const QDate d = ReadDateText(t); d.isValid())
        return WallClock(d);
    QDateTime dt = ParseDateTime(t);
    // A date and a time of the forms above, apart.
    if (const qsizetype gap = t.lastIndexOf(u' '); !dt.isValid() && gap > 0) {
        // Splitting at the last space lets each half use the wider set of pictures: "5.3.24 14:30"
        // is read as "5.3.24" and "14:30". Both halves must be valid, otherwise the result stays
        // invalid.
        const QDate d = ReadDateText(t.left(gap));
        const QTime tm = ReadTimeText(t.mid(gap + 1));
        if (d.isValid() && tm.isValid())
            dt = WallClock(d, tm);
    }
    return dt;
}

QString FieldTypeName(TFieldType type)
{
    static const char* const names[] = {
        "Unknown",  "String",    "Smallint",  "Integer",  "Word",        "Boolean",  "Float",    "Currency",
        "BCD",      "Date",      "Time",      "DateTime", "Bytes",       "VarBytes", "AutoInc",  "Blob",
        "Memo",     "Graphic",   "FmtMemo",   "TypedBinary", "FixedChar", "WideString", "Largeint", "ADT",
        "OraBlob",  "OraClob",   "Variant",   "Guid",     "TimeStamp",   "FMTBcd",   "FixedWideChar", "WideMemo",
        "LongWord", "Shortint",  "Byte",      "Extended"};
    // The table is indexed by the enum value, so a new type needs its name at the same position.
    // The assertion catches a wrong count, not a wrong order.
    static_assert(std::size(names) == std::size_t(TFieldType::ftExtended) + 1);
    return QString::fromLatin1(names[std::size_t(type)]);
}

// Covers long text (memos) and GUIDs too. Callers that cut or size text must rule out the blob
// types, and ConvertValue treats GUIDs apart.
bool IsTextType(TFieldType t)
{
    using enum TFieldType;
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar || t == ftMemo
           || t == ftWideMemo || t == ftFmtMemo || t == ftOraClob || t == ftGuid;
}

bool IsIntegerType(TFieldType t)
{
    using enum TFieldType;
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc || t == ftLongWord
           || t == ftShortint || t == ftByte;
}

// Includes the integer types, so code that handles integers differently must test IsIntegerType
// first.
bool IsNumericType(TFieldType t)
{
    using enum TFieldType;
    return IsIntegerType(t) || t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended;
}

bool IsDateTimeType(TFieldType t)
{
    using enum TFieldType;
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

bool IsBinaryType(TFieldType t)
{
    using enum TFieldType;
    return t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftTypedBinary || t == ftOraBlob;
}

QString FormatNumber(const QString& format, double value)
{
    // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 shows as 0.3.
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    // Sections: positive;negative;zero. A negative value in a format without a negative section gets "-".
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        // Quotes only keep a semicolon inside them from splitting the format. The quote characters
        // themselves stay in the section, because FormatNumberSection needs them to tell literals
        // from placeholders.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    // An empty zero section counts as absent, and zero then uses the first section. The negative
    // section below works the same way.
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return FormatNumberSection(sections[2], 0);
    // The negative section gets the absolute value and must show the sign itself: -5 under
    // "0.00;(0.00)" prints as "(5.00)".
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return FormatNumberSection(sections[1], -value);
    const QString text = FormatNumberSection(sections[0], std::abs(value));
    // A small negative value that rounds to zero must not print as "-0.00": -0.001 under "0.00"
    // gives "0.00".
    const bool allZero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // The sign goes before the whole section, prefix included: -5 under "$0.00" gives "-$5.00".
    return value < 0 && !allZero ? QStringLiteral("-") + text : text;
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    // Translates the picture into Qt's format language: Qt quotes literals with ' and uses M for months,
    // m for minutes, H for 24-hour hours.
    QString qt;
    // Decides what m means: minutes after an hour, months elsewhere. Literals leave it set, so in
    // "dd/mm/yyyy hh:mm" the first mm is the month and the second, past the colon, the minutes.
    bool lastWasHour = false;
    // Looked up ahead of the loop because the hours usually come before the marker that makes them
    // 12-hour.
    bool ampm = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    // Literal text is gathered and quoted once: two quoted runs side by side would read as a quote.
    QString pending;
    auto literal = [&pending](const QString& s) { pending += s; };
    auto flush = [&qt, &pending] {
        if (pending.isEmpty())
            return;
        // Inside Qt's quotes an apostrophe is written twice.
        pending.replace(u'\'', QLatin1String("''"));
        qt += u'\'' + pending + u'\'';
        pending.clear();
    };
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        int n = 1;
        // A run of one letter is counted without regard to case, so "Mm" is one two-letter token.
        while (i + n < format.size() && format[i + n].toLower() == lc)
            ++n;
        if (c == u'"' || c == u'\'') {
            // A quote that is never closed takes the rest of the format as literal text.
            const int end = int(format.indexOf(c, i + 1));
            literal(format.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? int(format.size()) : end + 1;
            continue;
        }
        // Has to come before the single letters, or the m of "am" would be taken for a month. The
        // case of the first letter picks upper or lower case output.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            flush();
            qt += format[i].isUpper() ? QLatin1String("AP") : QLatin1String("ap");
            i += 5;
            continue;
        }
        const bool token = QStringLiteral("dmyhnsz").contains(lc);
        // Pending literals must be written before the token, or they would end up behind it.
        if (token)
            flush();
        if (lc == u'd') {
            // Longer runs are capped at the longest form Qt knows; a fifth d would start a new
            // token.
            qt += QString(std::min(n, 4), u'd');
            lastWasHour = false;
        } else if (lc == u'm') {
            qt += lastWasHour ? QString(std::min(n, 2), u'm') : QString(std::min(n, 4), u'M');
            lastWasHour = false;
        } else if (lc == u'y') {
            qt += n <= 2 ? QLatin1String("yy") : QLatin1String("yyyy");
            lastWasHour = false;
        } else if (lc == u'h') {
            qt += QString(std::min(n, 2), ampm ? u'h' : u'H');
            lastWasHour = true;
        } else if (lc == u'n') {
            qt += QString(std::min(n, 2), u'm');
        } else if (lc == u's') {
            qt += QString(std::min(n, 2), u's');
        } else if (lc == u'z') {
            qt += n >= 3 ? QLatin1String("zzz") : QLatin1String("z");
        } else {
            literal(format.mid(i, n));
        }
        i += n;
    }
    // Writes out literal text that ends the format, as no token follows to do it.
    flush();
    return WallClockOf(value).toString(qt);
}

// --- FieldDefList

FieldDef& FieldDefList::Add(const QString& name, TFieldType type, int size, bool required)
{
    // The lookup ignores case, so "ID" cannot be added beside "id". The check comes before the
    // insert and leaves the list unchanged when it throws.
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    FItems.push_back(FieldDef{name, type, size, required});
    return FItems.back();
}

int FieldDefList::IndexOf(const QString& name) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const FieldDef* FieldDefList::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &FItems[std::size_t(i)];
}

// --- FieldList

Field* FieldList::FindField(const QString& name) const
{
    for (const auto& f : FItems)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// For callers that cannot go on without the field: a missing name throws, with the dataset's name
// in front if it has one. FindField is the variant that returns null.
Field& FieldList::FieldByName(const QString& name) const
{
    if (Field* f = FindField(name))
        return *f;
    const QString owner = FDataSet ? FDataSet->Name() : QString();
    throw EDatabaseError((owner.isEmpty() ? QString() : owner + QStringLiteral(": "))
                         + QStringLiteral("Field '%1' not found").arg(name));
}

int FieldList::IndexOf(const Field* field) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == field)
            return int(i);
    return -1;
}

// Takes ownership and ties the field to this list's dataset. On a duplicate name it throws before
// anything is added, and the passed field is destroyed.
Field& FieldList::Add(std::unique_ptr<Field> field)
{
    if (FindField(field->FieldName()))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(field->FieldName()));
    field->FDataSet = FDataSet;
    FItems.push_back(std::move(field));
    return *FItems.back();
}

void FieldList::Move(int from, int to)
{
    if (from == to)
        return;
    // The checked access throws for an index outside the list, including -1, before anything has
    // moved.
    auto item = std::move(FItems.at(std::size_t(from)));
    FItems.erase(FItems.begin() + from);
    // The target counts after the removal, so it is the final index: moving 0 to 2 in A B C D
    // gives B C A D. Clamping against the shortened list turns too large a target into the end.
    FItems.insert(FItems.begin() + std::clamp(to, 0, int(FItems.size())), std::move(item));
}

// --- Field

Field::Field(QString fieldName, TFieldType type, int size, FieldKind kind)
    : FFieldName(std::move(fieldName)), FDataType(type), FKind(kind), FSize(size)
{
}

Field::~Field() = default;

// Searches the list on each call, as the position is not stored and so can't go stale after a
// move. -1 without a dataset.
int Field::Index() const { return FDataSet ? FDataSet->Fields().IndexOf(this) : -1; }

void Field::SetIndex(int index)
{
    if (!FDataSet)
        return;
    FDataSet->FFields.Move(Index(), index);
    LayoutChanged();
}

void Field::SetSize(int size)
{
    // Runs before the assignment, so an exception from it leaves the old size in place.
    if (FDataSet)
        FDataSet->CheckInactive();
    FSize = size;
}

void Field::SetDisplayLabel(const QString& label)
{
    FDisplayLabel = label;
    LayoutChanged();
}

// Zero or less means no width was set, and the type's default applies.
int Field::DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }

int Field::GetDefaultWidth() const
{
    if (IsTextType(FDataType) && !IsBlobFieldType(FDataType))
        return FSize > 0 ? FSize : 20;
    if (FDataType == TFieldType::ftBoolean)
        return 5;
    if (IsIntegerType(FDataType))
        return 11;
    // Must precede the IsDateTimeType test, which covers plain dates and times as well. Likewise
    // integers are handled before the general numeric case at the end.
    if (FDataType == TFieldType::ftDate || FDataType == TFieldType::ftTime)
        return 10;
    if (IsDateTimeType(FDataType))
        return 19;
    return IsNumericType(FDataType) ? 15 : 10;
}

void Field::SetDisplayWidth(int width)
{
    FDisplayWidth = width;
    LayoutChanged();
}

void Field::SetVisible(bool visible)
{
    if (FVisible == visible)
        return;
    FVisible = visible;
    LayoutChanged();
}

Qt::Alignment Field::Alignment() const
{
    // An empty alignment means not set: numbers then go right and everything else left.
    if (FAlignment)
        return FAlignment;
    return (IsNumericType(FDataType) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void Field::LayoutChanged()
{
    // Nothing is sent while the dataset is closed; links look their fields up again when it opens.
    if (FDataSet && FDataSet->Active())
        FDataSet->NotifyDataSources(DataEvent::LayoutChange);
}

QVariant Field::Value() const
{
    // Lets an OnValidate handler, and every As... method it calls, see the new value before it is
    // stored.
    if (FPending)
        return *FPending;
    return FDataSet ? FDataSet->GetFieldValue(*this) : QVariant();
}

void Field::SetValue(const QVariant& value)
{
    // Inside OnValidate a write replaces the value being validated. Going to the dataset here
    // would store it in the middle of validation.
    if (FPending) {
        *FPending = ConvertValue(value);
        return;
    }
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
    FDataSet->SetFieldValue(*this, value);
}

QString Field::AsString() const
{
    return ValueAsString(Value());
}

// Null gives an empty string, so the caller can't tell it from empty text. Dates and times come
// out in fixed ISO-like forms, independent of the locale.
QString ValueAsString(const QVariant& v)
{
    if (IsNullValue(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(v.toTime().msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return DateTimeText(v.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

void Field::SetAsString(const QString& text)
{
    // Empty text clears a number, date or other non-text field, but is passed on as a value for a
    // text field.
    if (text.isEmpty() && !IsTextType(FDataType))
        Clear();
    else if (IsBinaryType(FDataType))
        SetValue(text.toUtf8());
    else
        SetValue(text);
}

int Field::AsInteger() const
{
    const qint64 v = AsLargeInt();
    // AsLargeInt covers 64 bits; without this check a large value would be silently cut to 32.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("%1 is not a valid integer value for field '%2'").arg(v).arg(FFieldName));
    return int(v);
}

qint64 Field::AsLargeInt() const
{
    const QVariant v = Value();
    // Null reads as 0, so callers who care about the difference must test for null separately.
    if (IsNullValue(v))
        return 0;
    qint64 out = 0;
    if (!ParseInt64(v, out))
        ConvertError(v, TFieldType::ftLargeint, FFieldName);
    return out;
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return 0;
    double out = 0;
    // Text goes through ParseDouble for its fallback to the default locale, which QVariant's own
    // conversion lacks.
    if (v.typeId() == QMetaType::QString) {
        if (!ParseDouble(v.toString(), out))
            ConvertError(v, TFieldType::ftFloat, FFieldName);
        return out;
    }
    bool ok = false;
    out = v.toDouble(&ok);
    if (!ok)
        ConvertError(v, TFieldType::ftFloat, FFieldName);
    return out;
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return false;
    bool out = false;
    if (!ParseBool(v, out))
        ConvertError(v, TFieldType::ftBoolean, FFieldName);
    return out;
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return WallClock(v.toDate());
    case QMetaType::QTime:
        // A time alone needs some date to become a date-time. FormatValue uses the same day, so
        // both agree.
        return WallClock(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QDateTime:
        return WallClockOf(v.toDateTime());
    default: {
        const QDateTime dt = ParseDateTime(v.toString());
        if (!dt.isValid())
            ConvertError(v, TFieldType::ftDateTime, FFieldName);
        return dt;
    }
    }
}

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return QByteArray();
    // Text turns into UTF-8, the same encoding SetAsString uses to store text in a binary field.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

QString Field::FormatValue(const QVariant& v, const QString& format) const
{
    if (IsNullValue(v))
        return QString();
    if (!format.isEmpty()) {
        if (IsNumericType(FDataType))
            return FormatNumber(format, v.toDouble());
        if (v.typeId() == QMetaType::QDate)
            return FormatDateTime(format, WallClock(v.toDate()));
        if (v.typeId() == QMetaType::QTime)
            return FormatDateTime(format, WallClock(QDate(1899, 12, 30), v.toTime()));
        if (v.typeId() == QMetaType::QDateTime)
            return FormatDateTime(format, v.toDateTime());
    }
    // Reads the field again instead of using v, so v must be the field's current value, as it is
    // in GetText.
    return AsString();
}

QString Field::GetText(bool displayText) const
{
    QString format = displayText ? FDisplayFormat : FEditFormat;
    // The default currency picture is for display only. In an English locale 1234.5 shows as
    // 1,234.50 but is edited as 1234.5, without separators the user would have to keep in order.
    if (format.isEmpty() && displayText && FDataType == TFieldType::ftCurrency)
        format = QStringLiteral("#,##0.00");
    QString text = FormatValue(Value(), format);
    if (OnGetText)
        OnGetText(*this, text, displayText);
    return text;
}

void Field::SetText(const QString& text)
{
    // A handler takes the place of the normal path: nothing is written to the field unless the
    // handler does it.
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetTextValue(text);
}

void Field::SetTextValue(const QString& text) { SetAsString(text); }

bool Field::CanModify() const
{
    // Fields of a kind other than Data refuse changes whatever their own or the dataset's
    // settings.
    return !FReadOnly && FKind == FieldKind::Data && FDataSet && FDataSet->CanModify();
}

QVariant Field::ConvertValue(const QVariant& value) const
{
    using enum TFieldType;
    // Every kind of null becomes the same empty variant, so the code below always has a real
    // value.
    if (IsNullValue(value))
        return QVariant();
    // GUIDs count as text but must be checked and brought to one spelling, which happens in the
    // switch below.
    if (IsTextType(FDataType) && FDataType != ftGuid) {
        QString s = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
        const bool cut = !IsBlobFieldType(FDataType);
        // Text that is too long is cut without an error: "abcd" in a field of size 3 becomes
        // "abc". Size 0 sets no limit, and long text types are never cut.
        if (cut && FSize > 0 && s.size() > FSize)
            s.truncate(FSize);
        return s;
    }
    // Stands before the numeric branch, which would also match these types and turn them into
    // doubles.
    if (IsIntegerType(FDataType)) {
        qint64 v = 0;
        if (!ParseInt64(value, v))
            ConvertError(value, FDataType, FFieldName);
        // The range of int is the default and holds for ftInteger and ftAutoInc, which have no
        // case of their own. ftLargeint returns from the switch, since ParseInt64 has already
        // bounded it.
        qint64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        switch (FDataType) {
        case ftSmallint: lo = -32768, hi = 32767; break;
        case ftShortint: lo = -128, hi = 127; break;
        case ftByte: lo = 0, hi = 255; break;
        case ftWord: lo = 0, hi = 65535; break;
        case ftLongWord: lo = 0, hi = 4294967295LL; break;
        case ftLargeint: return QVariant(qlonglong(v));
        default: break;
        }
        if (v < lo || v > hi)
            throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                     .arg(v).arg(FFieldName).arg(lo).arg(hi));
        // An unsigned 32-bit value can exceed int, so 4000000000 needs the wider variant.
        return FDataType == ftLongWord ? QVariant(qlonglong(v)) : QVariant(int(v));
    }
    // The remaining numeric types, BCD included, are held as double.
    if (IsNumericType(FDataType)) {
        double d = 0;
        bool ok = false;
        if (value.typeId() == QMetaType::QString)
            ok = ParseDouble(value.toString(), d);
        else
            d = value.toDouble(&ok);
        if (!ok)
            ConvertError(value, FDataType, FFieldName);
        return d;
    }
    if (IsBinaryType(FDataType))
        return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    switch (FDataType) {
    case ftGuid: {
        const QUuid id = QUuid::fromString(value.toString());
        // QUuid reports unreadable text as the null id, so this test catches both.
        if (id.isNull())
            ConvertError(value, FDataType, FFieldName);
        // Rewriting the id in QUuid's own format makes different spellings of one GUID equal as
        // strings.
        return id.toString();
    }
    case ftBoolean: {
        bool b = false;
        if (!ParseBool(value, b))
            ConvertError(value, FDataType, FFieldName);
        return b;
    }
    case ftDate: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        const QDateTime dt =
            value.typeId() == QMetaType::QDateTime ? WallClockOf(value.toDateTime()) : ParseDateTime(value.toString());
        if (!dt.isValid())
            ConvertError(value, FDataType, FFieldName);
        // A time of day in the input is dropped without an error.
        return dt.date();
    }
    case ftTime: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        QTime t = ParseTime(value.toString());
        // Text that is no plain time may still be a full date-time, whose time part is then taken.
        if (!t.isValid()) {
            const QDateTime dt = ParseDateTime(value.toString());
            if (!dt.isValid())
                ConvertError(value, FDataType, FFieldName);
            t = dt.time();
        }
        return t;
    }
    case ftDateTime:
    case ftTimeStamp: {
        // A field holds a reading: whatever zone a value came in, it is compared and shown as it reads.
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = WallClockOf(value.toDateTime());
            return dt.isValid() ? QVariant(dt) : value;
        }
        if (value.typeId() == QMetaType::QDate)
            return WallClock(value.toDate());
        const QDateTime dt = ParseDateTime(value.toString());
        if (!dt.isValid())
            ConvertError(value, FDataType, FFieldName);
        return dt;
    }
    // Types without a rule of their own are stored as they came.
    default:
        return value;
    }
}

void Field::Validate(QVariant& value)
{
    // Null passes the range check, and each limit works alone: with only a minimum there is no
    // upper bound. The limits themselves are allowed.
    if (!IsNullValue(value) && IsNumericType(FDataType) && (FMinValue.isValid() || FMaxValue.isValid())) {
        const double d = value.toDouble();
        if ((FMinValue.isValid() && d < FMinValue.toDouble()) || (FMaxValue.isValid() && d > FMaxValue.toDouble()))
            throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                     .arg(value.toString(), DisplayLabel(), FMinValue.toString(), FMaxValue.toString()));
    }
    if (!OnValidate)
        return;
    // Kept so that a validation started from within a handler hands back to the outer one instead
    // of ending it.
    QVariant* outer = FPending;
    // Points at the caller's variable, so a handler that calls SetValue changes what the caller
    // goes on to use.
    FPending = &value;
    try {
        OnValidate(*this);
    } catch (...) {
        // Must be undone on an exception too: the pointer would otherwise outlive the caller's
        // variable, and later reads would follow it.
        FPending = outer;
        throw;
    }
    FPending = outer;
}

} // namespace db
