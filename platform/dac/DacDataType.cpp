/*
 * Column types from two sources, declared type text and ODBC type codes, are brought to one set of
 * data types, which rules may then map to others. Values are converted to the type finally chosen.
 * Text dates and times are read by fixed positions, and the date-time reader hands its tail to the
 * time reader. Date-times are passed through the wall-clock helpers so that a reading does not
 * depend on the time zone. The functions are independent of each other's state; only the map holds
 * data, its ordered list of rules.
 */
#include "dac/DacDataType.h"

#include "WallClock.h"

#include <QDateTime>
#include <QMetaType>
#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>

#include <array>

using DT = DacDataType;

QString DacDataTypeName(DacDataType AType)
{
    // Indexed by the numeric value of the type without a range check, so the names must stand in
    // the order of the enum, and a new type needs its name at the same position.
    static const std::array<const char*, 16> names{
        "Unknown", "Boolean", "Int16", "Int32", "Int64", "Double", "BCD", "FmtBCD",
        "AnsiString", "WideString", "Memo", "WideMemo", "Blob", "Date", "Time", "DateTime"};
    return QString::fromLatin1(names[static_cast<size_t>(AType)]);
}

bool DacMapRule::Matches(DacDataType AType, int APrecision, int AScale) const
{
    // A negative bound means no limit on that side, and both bounds are inclusive: 10 and -1
    // accept 10 and above. Zero is a real bound.
    auto within = [](int v, int lo, int hi) { return (lo < 0 || v >= lo) && (hi < 0 || v <= hi); };
    return AType == SourceType && within(APrecision, PrecMin, PrecMax) && within(AScale, ScaleMin, ScaleMax);
}

void DacDataTypeMap::RemoveSourceType(DacDataType ASourceType)
{
    FRules.removeIf([&](const DacMapRule& r) { return r.SourceType == ASourceType; });
}

DacDataType DacDataTypeMap::Map(DacDataType ASourceType, int APrecision, int AScale) const
{
    // The first matching rule wins, so a narrow rule must stand before a wider one for the same
    // type. The target is not looked up again, so rules do not chain.
    for (const DacMapRule& r : FRules)
        if (r.Matches(ASourceType, APrecision, AScale))
            return r.TargetType;
    return ASourceType;
}

DacDeclaredType DacParseDeclaredType(const QString& ADeclared)
{
    // Takes a name with up to two numbers: "NUMERIC(10, 2)" gives NUMERIC, 10 and 2. A number left
    // out reads as 0. Text of another shape, such as "VARCHAR(20) NOT NULL", does not match and
    // returns the default result.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    DacDeclaredType r;
    const QRegularExpressionMatch m = re.match(ADeclared);
    if (!m.hasMatch())
        return r;
    const QString base = m.captured(1).toUpper();
    const int a = m.captured(2).toInt();
    const int b = m.captured(3).toInt();
    struct Entry
    {
        const char* name;
        DT type;
    };
    // Exact names first; then the SQLite affinity rules for anything else.
    static const Entry exact[] = {
        {"BOOLEAN", DT::dtBoolean},   {"BOOL", DT::dtBoolean},       {"BIT", DT::dtBoolean},
        {"SMALLINT", DT::dtInt16},    {"TINYINT", DT::dtInt16},      {"INTEGER", DT::dtInt32},
        {"INT", DT::dtInt32},         {"MEDIUMINT", DT::dtInt32},    {"BIGINT", DT::dtInt64},
        {"REAL", DT::dtDouble},       {"FLOAT", DT::dtDouble},       {"DOUBLE", DT::dtDouble},
        {"DOUBLE PRECISION", DT::dtDouble}, {"NUMERIC", DT::dtBCD},  {"DECIMAL", DT::dtBCD},
        {"NUMBER", DT::dtBCD},        {"CHAR", DT::dtAnsiString},    {"VARCHAR", DT::dtAnsiString},
        {"VARCHAR2", DT::dtAnsiString}, {"NCHAR", DT::dtWideString}, {"NVARCHAR", DT::dtWideString},
        {"NVARCHAR2", DT::dtWideString}, {"TEXT", DT::dtMemo},       {"CLOB", DT::dtMemo},
        {"MEMO", DT::dtMemo},         {"NTEXT", DT::dtWideMemo},     {"BLOB", DT::dtBlob},
        {"DATE", DT::dtDate},         {"TIME", DT::dtTime},          {"DATETIME", DT::dtDateTime},
        {"TIMESTAMP", DT::dtDateTime},
    };
    r.Type = DT::dtUnknown;
    for (const Entry& e : exact)
        if (base == QLatin1String(e.name))
            r.Type = e.type;
    // The order of the tests decides when a name fits several: "UNSIGNED BIG INT" is caught by
    // INT. Text types depend on the length, so "NATIONAL VARCHAR(30)" is a string and "LONGTEXT"
    // without a length is a memo. A name that fits nothing stays unknown.
    if (r.Type == DT::dtUnknown) {
        if (base.contains(u"INT"))
            r.Type = DT::dtInt64;
        else if (base.contains(u"CHAR") || base.contains(u"CLOB") || base.contains(u"TEXT"))
            r.Type = a > 0 ? DT::dtAnsiString : DT::dtMemo;
        else if (base.contains(u"BLOB") || base.contains(u"BINARY"))
            r.Type = DT::dtBlob;
        else if (base.contains(u"REAL") || base.contains(u"FLOA") || base.contains(u"DOUB"))
            r.Type = DT::dtDouble;
    }
    r.FixedLength = base == u"CHAR" || base == u"NCHAR" || base == u"CHARACTER" || base == u"NATIONAL CHARACTER"
                    || base == u"NATIONAL CHAR";
    // The first number means precision for decimals and size for all other types: DECIMAL(10,2)
    // sets 10 and 2, VARCHAR(20) sets size 20.
    if (r.Type == DT::dtBCD) {
        r.Precision = a;
        r.Scale = b;
    } else {
        r.Size = a;
    }
    return r;
}

DacDeclaredType DacFromOdbcType(int ASqlType, int AColumnSize, int ADecimalDigits)
{
    DacDeclaredType r;
    switch (ASqlType) {
    case SQL_BIT: r.Type = DT::dtBoolean; break;
    case SQL_TINYINT:
    case SQL_SMALLINT: r.Type = DT::dtInt16; break;
    case SQL_INTEGER: r.Type = DT::dtInt32; break;
    case SQL_BIGINT: r.Type = DT::dtInt64; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: r.Type = DT::dtDouble; break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        r.Type = DT::dtBCD;
        r.Precision = AColumnSize;
        r.Scale = ADecimalDigits;
        // Returns early so that the column size is stored as precision only and not as Size too.
        return r;
    case SQL_CHAR:
    case SQL_VARCHAR: r.Type = DT::dtAnsiString; break;
    case SQL_WCHAR:
    case SQL_WVARCHAR: r.Type = DT::dtWideString; break;
    case SQL_LONGVARCHAR: r.Type = DT::dtMemo; break;
    case SQL_WLONGVARCHAR: r.Type = DT::dtWideMemo; break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: r.Type = DT::dtBlob; break;
    case SQL_TYPE_DATE:
    // The older ODBC 2 codes for date, time and timestamp are accepted beside the ODBC 3 ones,
    // since a driver may report either.
    case SQL_DATE: r.Type = DT::dtDate; break;
    case SQL_TYPE_TIME:
    case SQL_TIME: r.Type = DT::dtTime; break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: r.Type = DT::dtDateTime; break;
    default: break;
    }
    if (r.Type != DT::dtUnknown)
        r.Size = AColumnSize;
    r.FixedLength = ASqlType == SQL_CHAR || ASqlType == SQL_WCHAR;
    return r;
}

namespace {

// The number that the ACount digits at AAt give; -1 when one of them is none. Only ASCII digits count, as they
// did for Qt's format reader.
int DigitsAt(QStringView AText, qsizetype AAt, int ACount)
{
    // No bounds check here: callers must have made sure that the range lies inside the text. They
    // ask for at most four digits, so the sum cannot overflow.
    int v = 0;
    for (qsizetype i = AAt; i < AAt + ACount; ++i) {
        const char16_t c = AText[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// hh:mm:ss.zzz, hh:mm:ss or hh:mm, each field with all its digits; invalid otherwise. Read by hand: Qt's
// format reader, tried form after form, cost far more than the rest of a row.
QTime ParseTime(QStringView s)
{
    const qsizetype n = s.size();
    // The length selects the form and is tested first, which keeps the separator lookups inside
    // the text.
    if ((n != 5 && n != 8 && n != 12) || s[2] != u':' || (n > 5 && s[5] != u':') || (n == 12 && s[8] != u'.'))
        return {};
    const int h = DigitsAt(s, 0, 2);
    const int m = DigitsAt(s, 3, 2);
    const int sec = n > 5 ? DigitsAt(s, 6, 2) : 0;
    const int ms = n == 12 ? DigitsAt(s, 9, 3) : 0;
    if (h < 0 || m < 0 || sec < 0 || ms < 0)
        return {};
    // QTime itself rejects fields out of range, so 25:00 gives an invalid time.
    return QTime(h, m, sec, ms);
}

// A stored date-time is a reading without a zone (see WallClock.h): yyyy-MM-dd (the year may have a minus
// sign), alone, or followed by a blank or a T and hh:mm:ss.zzz or hh:mm:ss, or by a blank and hh:mm.
QDateTime ParseDateTime(QStringView s)
{
    // With a minus sign every later position moves by one.
    const qsizetype o = s.startsWith(u'-') ? 1 : 0;
    if (s.size() < o + 10 || s[o + 4] != u'-' || s[o + 7] != u'-')
        return {};
    const int y = DigitsAt(s, o, 4);
    const int m = DigitsAt(s, o + 5, 2);
    const int d = DigitsAt(s, o + 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    // Digits alone are not enough: 2023-02-30 passes the checks above and is refused by QDate.
    const QDate date(o ? -y : y, m, d);
    if (!date.isValid())
        return {};
    const QStringView rest = s.sliced(o + 10);
    if (rest.isEmpty())
        return WallClock(date);
    // A length of 6 is the separator plus hh:mm, a form accepted after a blank but not after a T.
    if (rest[0] != u' ' && (rest[0] != u'T' || rest.size() == 6))
        return {};
    const QTime time = ParseTime(rest.sliced(1));
    return time.isValid() ? WallClock(date, time) : QDateTime();
}

} // namespace

QVariant DacConvertValue(const QVariant& AValue, DacDataType AType)
{
    // A null keeps the target type, so a null integer column still yields a variant of integer
    // type.
    auto nullOf = [](QMetaType::Type t) { return QVariant(QMetaType(t)); };
    switch (AType) {
    case DT::dtBoolean:
        if (AValue.isNull())
            return nullOf(QMetaType::Bool);
        // Text is true only for these four spellings, so "2" is false, while the number 2 is true
        // in the test below.
        if (AValue.typeId() == QMetaType::QString) {
            const QString s = AValue.toString().trimmed().toUpper();
            return QVariant(s == u"1" || s == u"TRUE" || s == u"T" || s == u"Y");
        }
        return QVariant(AValue.toLongLong() != 0);
    case DT::dtInt16:
        // The cast does not check the range: 40000 becomes -25536. The 32-bit case narrows in the
        // same way.
        return AValue.isNull() ? nullOf(QMetaType::Short) : QVariant(static_cast<qint16>(AValue.toLongLong()));
    case DT::dtInt32:
        return AValue.isNull() ? nullOf(QMetaType::Int) : QVariant(static_cast<qint32>(AValue.toLongLong()));
    case DT::dtInt64:
        return AValue.isNull() ? nullOf(QMetaType::LongLong) : QVariant(AValue.toLongLong());
    case DT::dtDouble:
    case DT::dtBCD:
    case DT::dtFmtBCD:
        // Decimals travel as double too, so digits beyond its precision are rounded.
        return AValue.isNull() ? nullOf(QMetaType::Double) : QVariant(AValue.toDouble());
    case DT::dtAnsiString:
    case DT::dtWideString:
    case DT::dtMemo:
    case DT::dtWideMemo:
        return AValue.isNull() ? nullOf(QMetaType::QString) : QVariant(AValue.toString());
    case DT::dtBlob:
        return AValue.isNull() ? nullOf(QMetaType::QByteArray) : QVariant(AValue.toByteArray());
    case DT::dtDate:
        if (AValue.isNull())
            return nullOf(QMetaType::QDate);
        // Text with a time part gives its date. If any part cannot be read, the time included, the
        // result is an invalid date.
        if (AValue.typeId() == QMetaType::QString)
            return QVariant(ParseDateTime(AValue.toString()).date());
        return QVariant(AValue.toDate());
    case DT::dtTime:
        if (AValue.isNull())
            return nullOf(QMetaType::QTime);
        // Expects a bare time; text that starts with a date gives an invalid time.
        if (AValue.typeId() == QMetaType::QString)
            return QVariant(ParseTime(AValue.toString()));
        return QVariant(AValue.toTime());
    case DT::dtDateTime:
        if (AValue.isNull())
            return nullOf(QMetaType::QDateTime);
        if (AValue.typeId() == QMetaType::QString)
            return QVariant(ParseDateTime(AValue.toString()));
        // The drivers give a value without a zone as a local time, which is invalid in a gap of the zone
        // though it keeps its reading; a date is the start of its day, whatever the zone does at midnight.
        if (AValue.typeId() == QMetaType::QDate)
            return QVariant(WallClock(AValue.toDate()));
        return QVariant(WallClockOf(AValue.toDateTime()));
    // An unknown type leaves the switch, and the value goes back unchanged, null or not.
    case DT::dtUnknown: break;
    }
    return AValue;
}
