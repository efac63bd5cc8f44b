// A column's text date, date-time or time becomes the reading it shows, without a zone, in every local zone
// and across its daylight-saving gaps and folds; a text in no form the layer reads is no value. The readings
// are those Qt's format reader gives, form after form (the reference below, the layer's way before it read
// the texts itself), text for text: the odd readings of ZoneScope.h, every reading near each gap and fold of
// a few zones, readings at and past the ends of their fields, and texts a character away from valid ones.
#include "ZoneScope.h"

#include "WallClock.h"
#include "dac/DacDataType.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <vector>

namespace {

using talvex::test::ZoneScope;

const char* const kDateTimeForms[] = {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
                                      "yyyy-MM-ddThh:mm:ss",     "yyyy-MM-dd hh:mm",    "yyyy-MM-dd"};

QDateTime ReferenceDateTime(const QString& AText)
{
    for (const char* form : kDateTimeForms)
        if (const QDateTime d = WallClockFromString(AText, QLatin1String(form)); d.isValid())
            return d;
    return {};
}

QTime ReferenceTime(const QString& AText)
{
    for (const char* form : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"})
        if (const QTime t = QTime::fromString(AText, QLatin1String(form)); t.isValid())
            return t;
    return {};
}

QDateTime AsDateTime(const QString& AText)
{
    const QVariant v = DacConvertValue(QVariant(AText), DacDataType::dtDateTime);
    EXPECT_EQ(v.typeId(), QMetaType::QDateTime) << AText.toStdString();
    return v.toDateTime();
}

// Two date-times are the same value: the same validity, zone kind, offset and reading.
::testing::AssertionResult SameValue(const QString& AText, const QDateTime& AExpected, const QDateTime& AActual)
{
    if (AExpected.isValid() == AActual.isValid() && AExpected.isNull() == AActual.isNull() &&
        (!AExpected.isValid() ||
         (AExpected.timeSpec() == AActual.timeSpec() && AExpected.offsetFromUtc() == AActual.offsetFromUtc() &&
          AExpected.date() == AActual.date() && AExpected.time() == AActual.time())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << AText.toStdString() << "\": expected "
                                         << AExpected.toString(Qt::ISODateWithMs).toStdString() << " (valid "
                                         << AExpected.isValid() << "), got "
                                         << AActual.toString(Qt::ISODateWithMs).toStdString() << " (valid "
                                         << AActual.isValid() << ')';
}

// The text of AReading in every date-time form, and its time of day in every time form.
void AddForms(const QDateTime& AReading, QStringList& ADateTimes, QStringList& ATimes)
{
    for (const char* form : kDateTimeForms)
        ADateTimes << AReading.toString(QLatin1String(form));
    for (const char* form : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"})
        ATimes << AReading.time().toString(QLatin1String(form));
}

// Every text that one character deleted, replaced or put in makes of ATexts.
QStringList OneCharacterOff(const QStringList& ATexts)
{
    const QString characters = QString::fromUtf8("09-+ T:.Zzt,/\t\u00a0\u2212\u0662\uff11");
    QStringList out;
    for (const QString& t : ATexts)
        for (qsizetype i = 0; i <= t.size(); ++i) {
            if (i < t.size())
                out << QString(t).remove(i, 1);
            for (const QChar c : characters) {
                if (i < t.size()) {
                    QString s = t;
                    s[i] = c;
                    out << s;
                }
                out << QString(t).insert(i, c);
            }
        }
    return out;
}

QString Two(int AValue)
{
    return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0'));
}

// Readings at the edge of what exists: days and months out of range, years without and with a sign, hours,
// minutes, seconds and milliseconds at and past their ends.
void AddEdges(QStringList& ADateTimes, QStringList& ATimes)
{
    for (const char* year : {"0000", "-0000", "0001", "0999", "1900", "2000", "2024", "2100", "9999", "-0001", "-2024"})
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day)
                ADateTimes << QStringLiteral("%1-%2-%3").arg(QLatin1String(year), Two(month), Two(day));
    for (const int hour : {0, 1, 9, 12, 23, 24, 25, 99})
        for (const int minute : {0, 1, 59, 60, 99}) {
            const QString hm = Two(hour) + u':' + Two(minute);
            ATimes << hm;
            for (const int second : {0, 59, 60, 99}) {
                const QString hms = hm + u':' + Two(second);
                ATimes << hms << hms + QLatin1String(".000") << hms + QLatin1String(".001")
                       << hms + QLatin1String(".999");
            }
        }
    for (const QString& t : std::as_const(ATimes))
        for (const char* date : {"2024-02-29 ", "2024-02-29T", "-0001-12-31 "})
            ADateTimes << QLatin1String(date) + t;
}

// The odd readings of ZoneScope.h, and every reading within an hour and a quarter of each
// daylight-saving change of AZone from 2020 to 2030, a quarter of an hour apart and a millisecond each side.
std::vector<QDateTime> ReadingsOfChanges(const QByteArray& AZone)
{
    std::vector<QDateTime> out;
    for (const talvex::test::ZoneReading& r : talvex::test::OddZoneReadings())
        out.push_back(WallClock(r.Date, r.Time));
    const QTimeZone zone(AZone);
    const auto changes = zone.transitions(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
                                          QDateTime(QDate(2031, 1, 1), QTime(0, 0), Qt::UTC));
    for (const QTimeZone::OffsetData& change : changes) {
        const QDateTime before = WallClockOf(change.atUtc.addMSecs(-1).toTimeZone(zone));
        for (int quarter = -5; quarter <= 5; ++quarter) {
            const QDateTime at = before.addSecs(quarter * 900);
            out.push_back(at);
            out.push_back(at.addMSecs(1));
            out.push_back(at.addMSecs(2));
        }
    }
    return out;
}

struct TextCase
{
    const char* Text;
    QDateTime Reading; // invalid: no value
};

const std::vector<TextCase>& TextCases()
{
    static const std::vector<TextCase> cases{
        {"2024-01-05 10:20:30.123", WallClock(QDate(2024, 1, 5), QTime(10, 20, 30, 123))},
        {"2024-01-05 10:20:30", WallClock(QDate(2024, 1, 5), QTime(10, 20, 30))},
        {"2024-01-05T10:20:30.004", WallClock(QDate(2024, 1, 5), QTime(10, 20, 30, 4))},
        {"2024-01-05T10:20:30", WallClock(QDate(2024, 1, 5), QTime(10, 20, 30))},
        {"2024-01-05 10:20", WallClock(QDate(2024, 1, 5), QTime(10, 20))},
        {"2024-01-05", WallClock(QDate(2024, 1, 5))},
        {"2024-02-29 23:59:59.999", WallClock(QDate(2024, 2, 29), QTime(23, 59, 59, 999))},
        {"0001-01-01", WallClock(QDate(1, 1, 1))},
        {"-0044-03-15 12:00", WallClock(QDate(-44, 3, 15), QTime(12, 0))},
        {"2027-03-28 02:30:00", WallClock(QDate(2027, 3, 28), QTime(2, 30))},      // Berlin's gap
        {"2027-10-31 02:30:15", WallClock(QDate(2027, 10, 31), QTime(2, 30, 15))}, // Berlin's fold
        {"2027-03-14 02:30", WallClock(QDate(2027, 3, 14), QTime(2, 30))},         // New York's gap
        {"2027-09-05 00:00:00.000", WallClock(QDate(2027, 9, 5), QTime(0, 0))},    // Santiago's midnight gap
        {"2023-02-29", {}},
        {"2024-13-01", {}},
        {"0000-01-01", {}},
        {"+2024-01-05", {}},
        {"2024-1-5", {}},
        {"2024-01-05T10:20", {}},
        {"2024-01-05 24:00", {}},
        {"2024-01-05 10:20:60", {}},
        {"2024-01-05 10:20:30.12", {}},
        {"2024-01-05 10:20:30.1234", {}},
        {"2024-01-05 10:20:30Z", {}},
        {"2024-01-05 10:20:30+01:00", {}},
        {" 2024-01-05", {}},
        {"2024-01-05 ", {}},
        {"2024-01-05  10:20", {}},
        {"05.01.2024 10:20", {}},
        {"\u0662\u0660\u0662\u0664-01-05", {}},
        {"", {}},
    };
    return cases;
}

class DacDateTimeText : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DacDateTimeText, TextsGiveTheirReadings)
{
    const ZoneScope zone(GetParam());
    for (const TextCase& c : TextCases()) {
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_TRUE(SameValue(text, c.Reading, AsDateTime(text)));
        const QVariant day = DacConvertValue(QVariant(text), DacDataType::dtDate);
        EXPECT_EQ(day.typeId(), QMetaType::QDate) << c.Text;
        EXPECT_EQ(day.toDate(), c.Reading.date()) << c.Text;
    }
    const struct
    {
        const char* Text;
        QTime Time;
    } times[] = {{"10:20:30.123", QTime(10, 20, 30, 123)},
                 {"00:00:00", QTime(0, 0)},
                 {"23:59", QTime(23, 59)},
                 {"02:30", QTime(2, 30)},
                 {"24:00", QTime()},
                 {"10:20:30.5", QTime()},
                 {"1:20", QTime()},
                 {"10:20 ", QTime()},
                 {"2024-01-05 10:20", QTime()}};
    for (const auto& t : times) {
        const QVariant v = DacConvertValue(QVariant(QString::fromLatin1(t.Text)), DacDataType::dtTime);
        EXPECT_EQ(v.typeId(), QMetaType::QTime) << t.Text;
        EXPECT_EQ(v.toTime(), t.Time) << t.Text;
        EXPECT_EQ(v.toTime().isValid(), t.Time.isValid()) << t.Text;
    }
}

// Texts for text as Qt's format reader read them.
void ExpectReferenceReadings(const QStringList& ADateTimes, const QStringList& ATimes)
{
    for (const QString& t : ADateTimes) {
        const QDateTime expected = ReferenceDateTime(t);
        ASSERT_TRUE(SameValue(t, expected, AsDateTime(t)));
        ASSERT_EQ(DacConvertValue(QVariant(t), DacDataType::dtDate).toDate(), expected.date()) << t.toStdString();
    }
    for (const QString& t : ATimes) {
        const QTime expected = ReferenceTime(t);
        const QTime actual = DacConvertValue(QVariant(t), DacDataType::dtTime).toTime();
        ASSERT_EQ(actual.isValid(), expected.isValid()) << t.toStdString();
        ASSERT_EQ(actual, expected) << t.toStdString();
    }
}

TEST_P(DacDateTimeText, ReadingsAcrossTheZonesChangesMatchQtsFormatReader)
{
    const ZoneScope zone(GetParam());
    QStringList dateTimes;
    QStringList times;
    for (const QDateTime& r : ReadingsOfChanges(GetParam()))
        AddForms(r, dateTimes, times);
    ExpectReferenceReadings(dateTimes, times);
}

TEST(DacDateTimeTextEdges, TextsAtAndPastTheEdgesMatchQtsFormatReader)
{
    const ZoneScope zone("Europe/Berlin");
    QStringList samples;
    QStringList timeSamples;
    AddForms(WallClock(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), samples, timeSamples);
    AddForms(WallClock(QDate(-2024, 1, 5), QTime(10, 20, 30, 123)), samples, timeSamples);
    QStringList dateTimes = OneCharacterOff(samples);
    QStringList times = OneCharacterOff(timeSamples);
    AddEdges(dateTimes, times);
    ExpectReferenceReadings(dateTimes, times);
}

INSTANTIATE_TEST_SUITE_P(Zones, DacDateTimeText,
                         ::testing::Values("Europe/Berlin", "America/New_York", "America/Santiago",
                                           "Australia/Lord_Howe", "UTC"),
                         [](const auto& AInfo) {
                             std::string name = AInfo.param;
                             for (char& c : name)
                                 if (c == '/')
                                     c = '_';
                             return name;
                         });

// A driver's date-time without a zone, as a caller in a zone builds it (in a gap Qt calls it invalid but
// keeps its reading), in a named zone or at an offset, becomes the reading it shows; a date-time with no
// date is no value.
TEST(DacDateTimeValue, DriverValuesBecomeTheirReadings)
{
    for (const char* name : {"Europe/Berlin", "America/New_York", "America/Santiago", "Australia/Lord_Howe"}) {
        const ZoneScope zone(name);
        const QTimeZone named(name);
        for (const QDateTime& r : ReadingsOfChanges(name)) {
            for (const QDateTime& v : {QDateTime(r.date(), r.time()), QDateTime(r.date(), r.time(), named),
                                       QDateTime(r.date(), r.time(), Qt::OffsetFromUTC, -3 * 3600), r}) {
                const QVariant out = DacConvertValue(QVariant(v), DacDataType::dtDateTime);
                ASSERT_EQ(out.typeId(), QMetaType::QDateTime);
                ASSERT_TRUE(SameValue(v.toString(), r, out.toDateTime())) << name;
            }
        }
    }
    for (const QDateTime& v : {QDateTime(), QDateTime(QDate(), QTime(1, 0), Qt::UTC), QDateTime(QDate(), QTime(1, 0))})
        EXPECT_TRUE(SameValue(QStringLiteral("no date"), QDateTime(),
                              DacConvertValue(QVariant(v), DacDataType::dtDateTime).toDateTime()));
}

} // namespace
