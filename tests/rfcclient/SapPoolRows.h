#pragma once
// Pool rows written by hand for tests, fuzz seeds and benchmarks: VARDATA is a run of 16-bit units, each
// stored least significant byte first.
#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace talvex::sappool {

// Record bytes from 16-bit units.
inline QByteArray Units(std::initializer_list<int> AUnits)
{
    QByteArray b;
    for (int u : AUnits) {
        b.append(char(u & 0xFF));
        b.append(char((u >> 8) & 0xFF));
    }
    return b;
}

// One unit per character.
inline QByteArray Chars(const QString& AText)
{
    QByteArray b;
    for (QChar c : AText) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace talvex::sappool
