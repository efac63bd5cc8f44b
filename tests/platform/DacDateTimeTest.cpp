// Date-times are stored as the readings they show, without a zone: through both drivers, a reading that the
// local zone skips (a daylight-saving gap, midnight in some zones) or has twice (a fold) is written in the
// column's text form and read back unchanged, whichever way the value came (a local time, as a caller in that
// zone builds it; a UTC reading; a typed parameter; an array row).
#include "DacDriverFixture.h"
#include "ZoneScope.h"

#include "WallClock.h"
#include "db/MemDataSet.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using talvex::test::Driver;
using talvex::test::ZoneReading;
using talvex::test::ZoneScope;

class DacDateTimeInZones : public ::testing::TestWithParam<std::tuple<Driver, ZoneReading>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString file = FDir.filePath("db.sqlite");
        {
            DacConnection c;
            c.Open(DacConnectionDef::FromConnectionString("SETUP", "Provider=SQLite;Data Source=" + file));
            DacStatement s(&c);
            s.SetSQL("CREATE TABLE T (K INTEGER, D TIMESTAMP)");
            s.ExecSQL();
        }
        FConnection.Open(DacConnectionDef::FromConnectionString(
            "TEST", talvex::test::ConnectionStringFor(std::get<0>(GetParam()), file)));
    }
    // The column's text: SQLite's own form; the SQLite ODBC driver writes the milliseconds always.
    static QString Text(const ZoneReading& r)
    {
        const bool msecs = r.Time.msec() || std::get<0>(GetParam()) == Driver::ODBC;
        return r.Date.toString(Qt::ISODate) + u' ' +
               r.Time.toString(msecs ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    }

    QTemporaryDir FDir;
    DacConnection FConnection;
};

TEST_P(DacDateTimeInZones, ReadingsAreWrittenAndReadBackUnchanged)
{
    const ZoneReading& r = std::get<1>(GetParam());
    const ZoneScope zone(r.Zone);
    const QDateTime local(r.Date, r.Time);
    const QDateTime reading = WallClock(r.Date, r.Time);
    {
        DacStatement s(&FConnection);
        s.SetSQL("INSERT INTO T (K, D) VALUES (:K, :D)");
        int k = 0;
        for (const QDateTime& v : {local, reading}) {
            for (const DacDataType type : {DacDataType::dtUnknown, DacDataType::dtDateTime}) {
                s.ParamByName("K").Value = ++k;
                s.ParamByName("D").Value = v;
                s.ParamByName("D").DataType = type;
                EXPECT_EQ(s.ExecSQL(), 1) << k;
            }
        }
        s.Params().SetArraySize(2);
        for (int i = 0; i < 2; ++i) {
            s.ParamByName("K").ArrayValues[i] = ++k;
            s.ParamByName("D").ArrayValues[i] = i == 0 ? local : reading;
        }
        s.ExecuteArray(2);
    }
    DacStatement q(&FConnection);
    q.SetSQL("SELECT K, D, CAST(D AS TEXT) FROM T ORDER BY K");
    q.Open();
    int rows = 0;
    for (; !q.Eof(); q.Next(), ++rows) {
        const int k = q.Value(0).toInt();
        EXPECT_EQ(q.Value(2).toString(), Text(r)) << k;
        const QDateTime back = q.Value(1).toDateTime();
        EXPECT_TRUE(back.isValid()) << k;
        EXPECT_EQ(back.date(), r.Date) << k;
        EXPECT_EQ(back.time(), r.Time) << k;
    }
    EXPECT_EQ(rows, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DacDateTimeInZones,
    ::testing::Combine(::testing::Values(Driver::SQLite, Driver::ODBC),
                       ::testing::ValuesIn(talvex::test::OddZoneReadings())),
    [](const auto& AInfo) {
        return std::string(std::get<0>(AInfo.param) == Driver::SQLite ? "QSQLITE_" : "QODBC_") +
               std::get<1>(AInfo.param).Name;
    });

// A dataset field holds a reading too: texts and dates that the local zone skips are values, not errors,
// and a date is the start of its day whatever the zone does at midnight.
class DbFieldInZones : public ::testing::TestWithParam<ZoneReading>
{
};

TEST_P(DbFieldInZones, TextsAndDatesBecomeTheirReadings)
{
    const ZoneReading& r = GetParam();
    const ZoneScope zone(r.Zone);
    db::MemDataSet ds;
    ds.FieldDefs().Add("STAMP", TFieldType::ftDateTime);
    ds.FieldDefs().Add("DAY", TFieldType::ftDate);
    ds.Open();
    ds.Append();
    db::Field& stamp = ds.FieldByName("STAMP");
    db::Field& day = ds.FieldByName("DAY");
    const QString text = r.Date.toString(Qt::ISODate) + u' ' + r.Time.toString("hh:mm:ss.zzz");
    for (const QVariant& v : {QVariant(text), QVariant(QDateTime(r.Date, r.Time)),
                              QVariant(r.Date.toString(Qt::ISODate) + u'T' + r.Time.toString("hh:mm:ss.zzz"))}) {
        stamp.SetValue(v);
        EXPECT_EQ(stamp.AsDateTime(), WallClock(r.Date, r.Time)) << v.toString().toStdString();
        EXPECT_EQ(stamp.AsString(),
                  r.Date.toString(Qt::ISODate) + u' ' +
                      r.Time.toString(r.Time.msec() ? "HH:mm:ss.zzz" : "HH:mm:ss"))
            << v.toString().toStdString();
        day.SetValue(v);
        EXPECT_EQ(day.Value().toDate(), r.Date);
    }
    stamp.SetValue(r.Date);
    EXPECT_EQ(stamp.AsDateTime(), WallClock(r.Date));
    day.SetValue(r.Date);
    EXPECT_EQ(day.AsDateTime(), WallClock(r.Date));
    EXPECT_EQ(db::FormatDateTime("yyyy-mm-dd hh:nn", stamp.AsDateTime()), r.Date.toString(Qt::ISODate) + " 00:00");
}

INSTANTIATE_TEST_SUITE_P(Readings, DbFieldInZones, ::testing::ValuesIn(talvex::test::OddZoneReadings()),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
