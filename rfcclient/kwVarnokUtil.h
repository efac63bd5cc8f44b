#pragma once
// The small text, byte and number routines on which the RFC layer's value conversions rest, and the
// character buffer the RFC library writes its texts into.
#include <QByteArray>
#include <QString>

#include <vector>

// A zero-filled buffer of UTF-16 characters for the RFC library to write into; its capacity is rounded
// up to a multiple of 64 characters.
class StringBuilder
{
public:
    explicit StringBuilder(int ACapacity);
    char16_t* ToBuffer() { return FBlock.data(); }
    int Capacity() const { return int(FBlock.size()); }
    // The characters up to the first 0, at most the capacity.
    QString ToString() const;
    void Clear() { FBlock.clear(); }

private:
    std::vector<char16_t> FBlock;
};

namespace varnok {

// The text unchanged when it has n characters, its first n when longer, else padded on the left.
QString FitLength(const QString& AText, int n, QChar AFill);
// Removes every AChar at the end and then at the start; true when a character remains.
bool TrimChar(QString& AText, QChar AChar);
bool BitInSet(int b, const unsigned char ASet[32]);
// Copies n bytes of ASource into ABuf in reverse order and points ASource at ABuf.
void ReverseBytes(const void*& ASource, void* ABuf, int n);
// Prepares a number text as the library writes it for the locale's number conversions: a leading "*"
// is dropped, the first "." or "," becomes the locale's separator, a trailing "-" moves to the front.
// False (text unchanged) when the text begins with neither a blank nor a digit.
bool NormalizeNumberText(QString& AText);
bool IsZeroNumberText(const QString& AText);
// A currency value (scaled by 10000) as text with "." and no thousands separator, whatever the locale.
QString CurrencyToText(qint64 AValue);
QByteArray Utf8FromText(const QString& AText);
QString TextFromUtf8(const QByteArray& ABytes);
QChar LocaleDecimalSeparator();

} // namespace varnok
