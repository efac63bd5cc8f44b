/*
 * Converts and trims the texts, bytes and numbers exchanged with the RFC library.
 * NormalizeNumberText brings a number into the locale's form, and IsZeroNumberText expects that
 * form because it compares with the same separator. CurrencyToText works without the locale.
 */
#include "kwVarnokUtil.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

StringBuilder::StringBuilder(int ACapacity)
{
    // A capacity of 65 gives (65 + 63) / 64 * 64 = 128 characters. Zero or less leaves the buffer
    // empty.
    if (ACapacity > 0)
        FBlock.assign(std::size_t((ACapacity + 63) / 64 * 64), u'\0');
}

QString StringBuilder::ToString() const
{
    const auto end = std::find(FBlock.begin(), FBlock.end(), u'\0');
    return QString(reinterpret_cast<const QChar*>(FBlock.data()), int(end - FBlock.begin()));
}

namespace varnok {

QString FitLength(const QString& AText, int n, QChar AFill)
{
    if (AText.size() == n)
        return AText;
    if (AText.size() > n)
        return AText.left(n);
    // "42" fitted to 5 with "0" gives "00042"; a longer text loses its end, not its start.
    return QString(n - AText.size(), AFill) + AText;
}

bool TrimChar(QString& AText, QChar AChar)
{
    int end = int(AText.size());
    // For a text made up of AChar alone, end reaches 0 and the result is empty.
    while (end > 0 && AText[end - 1] == AChar)
        --end;
    int start = 0;
    while (start < end && AText[start] == AChar)
        ++start;
    AText = AText.mid(start, end - start);
    return !AText.isEmpty();
}

bool BitInSet(int b, const unsigned char ASet[32])
{
    // The set is a 256-bit map, lowest bit first: 10 is found in byte 1, bit 2.
    return (ASet[(b & 0xFF) / 8] >> (b % 8)) & 1;
}

void ReverseBytes(const void*& ASource, void* ABuf, int n)
{
    const auto* src = static_cast<const unsigned char*>(ASource);
    auto* dst = static_cast<unsigned char*>(ABuf);
    // The two buffers must not overlap, or bytes would be overwritten before they are read. ABuf
    // must also live as long as ASource is used.
    for (int i = 0; i < n; ++i)
        dst[i] = src[n - 1 - i];
    ASource = ABuf;
}

QChar LocaleDecimalSeparator()
{
    const QString sep = QLocale().decimalPoint();
    return sep.isEmpty() ? QLatin1Char('.') : sep.at(0);
}

bool NormalizeNumberText(QString& AText)
{
    if (AText.isEmpty())
        return true;
    auto blankOrDigit = [](QChar c) { return c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); };
    QString t = AText;
    if (t[0] == QLatin1Char('*')) {
        if (t.size() < 2 || !blankOrDigit(t[1]))
            return false;
        t.remove(0, 1);
    } else if (!blankOrDigit(t[0])) {
        return false;
    }
    const QChar sep = LocaleDecimalSeparator();
    if (sep == QLatin1Char(',')) {
        const int i = int(t.indexOf(QLatin1Char('.')));
        if (i >= 0)
            t[i] = sep;
    } else if (sep == QLatin1Char('.')) {
        const int i = int(t.indexOf(QLatin1Char(',')));
        if (i >= 0)
            t[i] = sep;
    } else {
        int i = int(t.indexOf(QLatin1Char('.')));
        if (i < 0)
            i = int(t.indexOf(QLatin1Char(',')));
        if (i >= 0)
            t[i] = sep;
    }
    // With a comma locale "1.5-" has become "1,5-" by now and ends as "-1,5".
    if (t.endsWith(QLatin1Char('-'))) {
        t.chop(1);
        t.prepend(QLatin1Char('-'));
    }
    AText = t;
    return true;
}

bool IsZeroNumberText(const QString& AText)
{
    QString t = AText;
    // With "." as separator "0.00" shrinks to "." and counts as zero, while "0.50" leaves ".5". An
    // empty text is zero too.
    TrimChar(t, QLatin1Char('0'));
    return t.isEmpty() || t == QString(LocaleDecimalSeparator());
}

QString CurrencyToText(qint64 AValue)
{
    const bool neg = AValue < 0;
    // Negating in unsigned arithmetic keeps the smallest qint64 from overflowing. For -12500 the
    // parts are 1 and "2500", which gives "-1.25".
    const quint64 abs = neg ? quint64(0) - quint64(AValue) : quint64(AValue);
    QString text = QString::number(abs / 10000);
    QString frac = QStringLiteral("%1").arg(abs % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        text += QLatin1Char('.') + frac;
    return neg ? QLatin1Char('-') + text : text;
}

QByteArray Utf8FromText(const QString& AText)
{
    return AText.toUtf8();
}

QString TextFromUtf8(const QByteArray& ABytes)
{
    return QString::fromUtf8(ABytes);
}

} // namespace varnok
