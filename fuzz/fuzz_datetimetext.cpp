// A column's text date, time or date-time as a source database hands it over: any text must give either an
// invalid value or a valid reading whose own text reads back to the same reading, never a crash.
//
// Input: one byte choosing the column's type (date, time, date-time), then the text (UTF-8).
#include "FuzzSupport.h"
#include "dac/DacDataType.h"

#include <QDateTime>
#include <QVariant>

#include <cstdlib>

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    static const char* const texts[] = {"\x02" "2027-03-28 02:30:00.000", "\x02" "2026-12-25T21:44:09", "\x02" "1999-01-01 00:00",
                           "\x00" "2024-02-29",               "\x01" "23:59:59.999",        "\x02" "-0044-03-15",
                           "\x02" "2027-10-31 02:30:00"};
    SaveTypedTextSeeds(ADir, texts);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const DacDataType types[] = {DacDataType::dtDate, DacDataType::dtTime, DacDataType::dtDateTime};
    const DacDataType type = types[data[0] % 3];
    const QString text = QString::fromUtf8(talvex::fuzz::Bytes(data + 1, size - 1));
    const QVariant v = DacConvertValue(QVariant(text), type);
    // A reading read again from its own full text is the same reading.
    bool same = true;
    if (type == DacDataType::dtTime) {
        const QTime t = v.toTime();
        same = !t.isValid() || DacConvertValue(QVariant(t.toString(QStringLiteral("hh:mm:ss.zzz"))), type).toTime() == t;
    } else if (type == DacDataType::dtDate) {
        const QDate d = v.toDate();
        same = !d.isValid() || d.year() < 1 ||
               DacConvertValue(QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))), type).toDate() == d;
    } else {
        const QDateTime d = v.toDateTime();
        same = !d.isValid() || d.date().year() < 1 ||
               DacConvertValue(QVariant(d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))), type).toDateTime() == d;
    }
    if (!same)
        std::abort();
    return 0;
}
