// A date, time or date-time criterion as a user types it into a filter: any text must give either an invalid
// value or a valid reading whose ISO text reads back to the same reading, never a crash.
//
// Input: one byte choosing the column's type (date, time, date-time), then the text (UTF-8).
#include "FuzzSupport.h"
#include "db/Field.h"

#include <cstdlib>

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    static const char* const texts[] = {"\x00" "4 Jul 2023", "\x00" "2023-07-04", "\x00" "04.07.2023", "\x00" "04.07.23",
                           "\x00" "20230301",   "\x01" "23:59:59",   "\x01" "235959",     "\x02" "2023-07-04 10:15:00",
                           "\x00" "29.02.2023"};
    SaveTypedTextSeeds(ADir, texts);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(talvex::fuzz::Bytes(data + 1, size - 1));
    bool same = true;
    switch (data[0] % 3) {
    case 0: {
        const QDate d = db::ReadDateText(text);
        same = !d.isValid() || d.year() < 1 || d.year() > 9999 ||
               db::ReadDateText(d.toString(QStringLiteral("yyyy-MM-dd"))) == d;
        break;
    }
    case 1: {
        const QTime t = db::ReadTimeText(text);
        same = !t.isValid() || db::ReadTimeText(t.toString(QStringLiteral("HH:mm:ss.zzz"))) == t;
        break;
    }
    default: {
        const QDateTime d = db::ReadDateTimeText(text);
        same = !d.isValid() || d.date().year() < 1 || d.date().year() > 9999 ||
               db::ReadDateTimeText(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) == d;
        break;
    }
    }
    if (!same)
        std::abort();
    return 0;
}
