// The typed stream helper, the building block of every binary format: a sequence of reads chosen by the
// input runs over the input's bytes. Reads past the end give zeros or raise; nothing may overrun, allocate
// by a stored length beyond the bytes left, or move the position backwards.
//
// Input: a count byte N, N operation bytes, then the stream's bytes. An operation byte selects the read
// (its value modulo the number of reads) and a size for the reads that take one (its value divided by it).
#include "FuzzSupport.h"
#include "objects/kwStdObjStreamHelper.h"

#include <array>
#include <exception>

namespace {

constexpr int ReadKinds = 24;

void RunOne(TStreamHelperKW& h, quint8 op)
{
    const int kind = op % ReadKinds;
    const int param = op / ReadKinds;    // 0..10
    const qint32 count = param * 29 - 3; // also negative
    const int fixedSize = param * 25;    // 0..250
    QByteArray b;
    QString s;
    switch (kind) {
    case 0:
        h.ReadByteValue();
        break;
    case 1:
        h.ReadBooleanValue();
        break;
    case 2:
        h.ReadWordValue();
        break;
    case 3:
        h.ReadIntegerValue();
        break;
    case 4:
        h.ReadInt64Value();
        break;
    case 5:
        h.ReadDoubleValue();
        break;
    case 6:
        h.ReadExtendedValue();
        break;
    case 7:
        h.ReadDateTimeValue();
        break;
    case 8:
        h.ReadAnsiString(b);
        break;
    case 9:
        h.ReadAnsi(s);
        break;
    case 10:
        h.ReadStringAsAnsi(s);
        break;
    case 11:
        h.ReadAnsiStringNoLen(count, b);
        break;
    case 12:
        h.ReadAnsiStringNoLen(count, s);
        break;
    case 13:
        h.ReadUTF8String(s);
        break;
    case 14:
        h.ReadUTF8StringNoLen(count, s);
        break;
    case 15:
        h.ReadUnicodeStringNoLen(count, s);
        break;
    case 16:
        h.ReadFixedLenAnsiString(fixedSize, b);
        break;
    case 17:
        h.ReadFixedLenAnsiString(fixedSize, s);
        break;
    case 18:
        h.ReadFixedLenUnicodeString(fixedSize, s);
        break;
    case 19: {
        std::array<char, 300> buf{};
        h.ReadBlock(buf.data(), count < 0 ? 0 : qMin<qint32>(count, buf.size()), param % 2 == 0);
        break;
    }
    case 20: {
        QByteArray dyn(param * 13, '\0');
        h.ReadDynArrayBlock(dyn, param % 3 == 0 ? -1 : qMin<qint32>(count < 0 ? 0 : count, dyn.size()), param % 2 == 0);
        break;
    }
    case 21: {
        std::array<char, 300> buf{};
        h.ReadBytes(buf.data(), count < 0 ? 0 : qMin<qint64>(count, buf.size()));
        break;
    }
    case 22:
        h.ReadUTF8(s);
        break;
    default:
        h.Stream().SetPosition(qBound(qint64(0), qint64(count), h.Stream().Size()));
        break;
    }
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    // Each seed: the operations that read back what the writes before them wrote.
    TMemoryStream m;
    TStreamHelperKW w(m);
    QByteArray ops;
    auto op = [&](int kind, int param = 0) { ops.append(char(kind + param * ReadKinds)); };
    w.WriteByte(7), op(0);
    w.WriteBoolean(true), op(1);
    w.WriteWord(0xBEEF), op(2);
    w.WriteInteger(-5), op(3);
    w.WriteInt64(Q_INT64_C(1) << 40), op(4);
    w.WriteDouble(2.5), op(5);
    w.WriteExtended(-1e10), op(6);
    w.WriteDateTime(40543.5), op(7);
    w.WriteAnsiString(QByteArrayLiteral("ansi")), op(8);
    w.WriteStringAsAnsi(QStringLiteral("Grüße")), op(10);
    w.WriteUTF8String(QStringLiteral("ütf ✓")), op(13);
    w.WriteFixedLenAnsiString(QByteArrayLiteral("fix"), 25), op(16, 1);
    w.WriteFixedLenUnicodeString(QStringLiteral("wide"), 50), op(18, 2);
    w.WriteUnicodeStringNoLen(QStringLiteral("abcdefghijklmnopqrstuvwxyz")), op(15, 1); // 26 units
    w.WriteBlock("blockdata", 9, true), op(19, 2);
    QByteArray seed;
    seed.append(char(ops.size()));
    seed.append(ops);
    seed.append(m.Bytes());
    SaveFile(ADir + QStringLiteral("/all_types"), seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t n = qMin<size_t>(data[0], size - 1);
    const uint8_t* ops = data + 1;
    TMemoryStream m;
    if (size > 1 + n)
        m.WriteBuffer(data + 1 + n, static_cast<qint64>(size - 1 - n));
    m.SetPosition(0);
    TStreamHelperKW h(m);
    for (size_t i = 0; i < n; ++i) {
        const qint64 before = m.Position();
        try {
            RunOne(h, ops[i]);
        } catch (const std::exception&) {
            continue;
        }
        // A read never moves backwards (a fixed-length field may end past the stream's end: by design,
        // reading it always ends 1 + Size characters after its start).
        if (ops[i] % ReadKinds != ReadKinds - 1 && m.Position() < before)
            std::abort();
    }
    return 0;
}
