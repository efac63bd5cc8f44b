// S_SafeFormat: a format text and arguments from outside (message catalogues, stored texts) must never
// raise, crash or ask for unbounded memory.
//
// Input: the format (UTF-8) up to the first zero byte, then arguments, each a kind byte and its payload:
// 'i' 4 bytes, 'l' 8 bytes, 'd' 8 bytes (a double), 's' a text up to the next zero byte, 'c' one character.
#include "FuzzSupport.h"
#include "utils/kwError.h"

#include <QVariantList>

#include <cstring>

namespace {

QByteArray Encode(const char* AFormat, const QList<QPair<char, QByteArray>>& AArgs)
{
    QByteArray b(AFormat);
    b.append('\0');
    for (const auto& [kind, payload] : AArgs) {
        b.append(kind);
        b.append(payload);
    }
    return b;
}

template <class T> QByteArray Raw(T AValue)
{
    return QByteArray(reinterpret_cast<const char*>(&AValue), sizeof(T));
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const QByteArray seeds[] = {
        Encode("Entity: %s (%d)", {{'s', QByteArray("DD_TABLE", 9)}, {'i', Raw<qint32>(7)}}),
        Encode("%1:s-%0:s", {{'s', QByteArray("a", 2)}, {'s', QByteArray("b", 2)}}),
        Encode("[%5s|%-5s] %.3d %x %.2f %%", {{'s', QByteArray("ab", 3)},
                                              {'s', QByteArray("cd", 3)},
                                              {'i', Raw<qint32>(7)},
                                              {'i', Raw<qint32>(255)},
                                              {'d', Raw(1.005)}}),
        Encode("%.1n %m %*d %.*f", {{'d', Raw(1234567.75)},
                                    {'d', Raw(-2.5)},
                                    {'i', Raw<qint32>(4)},
                                    {'i', Raw<qint32>(2)},
                                    {'i', Raw<qint32>(3)},
                                    {'d', Raw(1.5)}}),
        Encode("%.5e|%g|%u|%p|%c", {{'d', Raw(12345.678)},
                                    {'d', Raw(0.1)},
                                    {'l', Raw<qint64>(-1)},
                                    {'l', Raw<qint64>(0x1234)},
                                    {'c', QByteArray("x")}}),
    };
    int n = 0;
    for (const QByteArray& s : seeds)
        SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n), s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = talvex::fuzz::Bytes(data, size);
    qsizetype end = in.indexOf('\0');
    if (end < 0)
        end = in.size();
    const QString fmt = QString::fromUtf8(in.left(end));
    QVariantList args;
    qsizetype p = end + 1;
    while (p < in.size() && args.size() < 64) {
        const char kind = in.at(p++);
        auto take = [&](qsizetype n) -> const char* {
            if (p + n > in.size())
                return nullptr;
            const char* at = in.constData() + p;
            p += n;
            return at;
        };
        if (kind == 'i') {
            qint32 v = 0;
            if (const char* at = take(4))
                std::memcpy(&v, at, 4);
            args << v;
        } else if (kind == 'l') {
            qint64 v = 0;
            if (const char* at = take(8))
                std::memcpy(&v, at, 8);
            args << v;
        } else if (kind == 'd') {
            double v = 0;
            if (const char* at = take(8))
                std::memcpy(&v, at, 8);
            args << v;
        } else if (kind == 'c') {
            if (const char* at = take(1))
                args << QVariant::fromValue(QChar(QLatin1Char(*at)));
        } else {
            qsizetype z = in.indexOf('\0', p);
            if (z < 0)
                z = in.size();
            args << QString::fromUtf8(in.mid(p, z - p));
            p = z + 1;
        }
    }
    const QString out = S_SafeFormat(fmt, args);
    // Never empty: a failed or empty formatting gives the format itself.
    if (out.isEmpty() && !fmt.isEmpty())
        std::abort();
    return 0;
}
