/*
 * Converts text between Windows-1252 bytes and UTF-16, one character at a time. Both directions
 * share one table for the 32 bytes whose characters differ from the first 256 code points, so they
 * stay inverse as long as its entries are distinct.
 */
#include "AnsiCodePage.h"

namespace {

// Characters of the bytes 0x80..0x9F; the rest of the code page equals the first 256 code points.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char AnsiOf(char16_t c)
{
    // Code points 0x80 to 0x9F must go through the table: U+0081 has an entry and keeps its value,
    // U+0080 has none and becomes '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QString StringFromAnsi(const char* Data, qsizetype Len)
{
    QString s(Len, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < Len; ++i) {
        const uchar b = uchar(Data[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : char16_t(b);
    }
    return s;
}

QByteArray AnsiFromString(const QString& S)
{
    QByteArray a;
    a.reserve(S.size());
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = S.at(i);
        // A surrogate without its partner is not skipped here; AnsiOf gives it a '?' of its own.
        if (c.isHighSurrogate() && i + 1 < n && S.at(i + 1).isLowSurrogate()) {
            a.append('?');
            ++i;
        } else {
            a.append(AnsiOf(c.unicode()));
        }
    }
    return a;
}
