// Date-times on the Firebird server are the readings they show, as on SQLite: a reading that the client's
// zone skips (a daylight-saving gap, midnight in some zones) or has twice (a fold) is written and read back
// unchanged, however the value came (a local time, a UTC reading, a typed parameter, an array row), and
// none is bound as null.
#include "FirebirdServer.h"
#include "ZoneScope.h"

#include "WallClock.h"
#include "dac/DacConnection.h"
#include "dac/DacFirebird.h"
#include "dac/DacStatement.h"

#include <gtest/gtest.h>

namespace {

using namespace talvex::test;

// Runs one table through a write and read cycle for each odd reading of a client zone. The fixture
// makes a new database, opens the connection that every statement shares and creates the table;
// the test then inserts six rows per reading and selects them in key order. Each row is checked
// twice, as text made by the server and as the value the client converts.
class FirebirdDateTimes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Firebird().Available())
            GTEST_SKIP() << Firebird().Missing.toStdString();
        const QString database = Firebird().NewDatabase(QStringLiteral("DateTimes"));
        dacfb::CreateDatabase(database, Firebird().User, Firebird().Password);
        FConnection.Open(DacConnectionDef::FromConnectionString(
            QStringLiteral("FB"), QStringLiteral("Provider=Firebird;Data Source=%1;User ID=%2;Password=%3")
                                      .arg(database, Firebird().User, Firebird().Password)));
        // NOT NULL turns a date-time bound as null into a failed insert.
        Exec(QStringLiteral("CREATE TABLE T (K INTEGER, D TIMESTAMP NOT NULL, DD DATE NOT NULL)"));
    }
    void Exec(const QString& ASql)
    {
        DacStatement s(&FConnection);
        s.SetSQL(ASql);
        s.ExecSQL();
    }

    DacConnection FConnection;
};

TEST_F(FirebirdDateTimes, ReadingsInOddHoursOfTheClientsZoneAreWrittenAndReadBackUnchanged)
{
    for (const ZoneReading& r : OddZoneReadings()) {
        SCOPED_TRACE(r.Name);
        // Must stand before the local date-time is built, since Qt interprets a date and time
        // without a zone in the current local one.
        const ZoneScope zone(r.Zone);
        // Keys restart at 1 for each reading, so rows left over would spoil the count of six.
        Exec(QStringLiteral("DELETE FROM T"));
        const QDateTime local(r.Date, r.Time);
        const QDateTime reading = WallClock(r.Date, r.Time);
        DacStatement s(&FConnection);
        s.SetSQL(QStringLiteral("INSERT INTO T (K, D, DD) VALUES (:K, :D, :DD)"));
        int k = 0;
        for (const QDateTime& v : {local, reading}) {
            for (const DacDataType type : {DacDataType::dtUnknown, DacDataType::dtDateTime}) {
                s.ParamByName(QStringLiteral("K")).Value = ++k;
                s.ParamByName(QStringLiteral("D")).Value = v;
                // Set on every pass because the statement is reused: key 3 would otherwise follow
                // key 2's dtDateTime.
                s.ParamByName(QStringLiteral("D")).DataType = type;
                s.ParamByName(QStringLiteral("DD")).Value = r.Date;
                EXPECT_EQ(s.ExecSQL(), 1) << k;
            }
        }
        // The loops above used keys 1 to 4 (two values, two types); the array adds 5 and 6.
        s.Params().SetArraySize(2);
        for (int i = 0; i < 2; ++i) {
            s.ParamByName(QStringLiteral("K")).ArrayValues[i] = ++k;
            s.ParamByName(QStringLiteral("D")).ArrayValues[i] = i == 0 ? local : reading;
            s.ParamByName(QStringLiteral("DD")).ArrayValues[i] = r.Date;
        }
        s.ExecuteArray(2);
        DacStatement q(&FConnection);
        q.SetSQL(QStringLiteral("SELECT K, D, CAST(D AS VARCHAR(30)), DD FROM T ORDER BY K"));
        q.Open();
        int rows = 0;
        for (; !q.Eof(); q.Next(), ++rows) {
            const int key = q.Value(0).toInt();
            // The server's own text shows what was stored, so a write error cannot be hidden by an
            // opposite read error. The first 19 characters are date, space and time to the second,
            // without the fraction.
            EXPECT_EQ(q.Value(2).toString().left(19),
                      r.Date.toString(Qt::ISODate) + u' ' + r.Time.toString(QStringLiteral("hh:mm:ss")))
                << key;
            const QDateTime back = q.Value(1).toDateTime();
            EXPECT_TRUE(back.isValid()) << key;
            EXPECT_EQ(back.date(), r.Date) << key;
            EXPECT_EQ(back.time(), r.Time) << key;
            EXPECT_EQ(q.Value(3).toDate(), r.Date) << key;
        }
        // Without this, an empty result would pass, as the checks above run per row.
        EXPECT_EQ(rows, 6);
    }
}

} // namespace
