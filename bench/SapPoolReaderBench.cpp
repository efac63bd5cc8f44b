// Pool rows decoded the way a source-data query does it: one reader, the description parsed once, then
// per row InitRecord and every field read as text. Reports rows per second for a typical wide row.
#include "SapPoolReader.h"

#include <benchmark/benchmark.h>

namespace {

void AppendUnits(QByteArray& AOut, const QString& AText)
{
    for (QChar c : AText) {
        AOut.append(char(c.unicode() & 0xFF));
        AOut.append(char(c.unicode() >> 8));
    }
}

void AppendPacked(QByteArray& AOut, std::initializer_list<int> ABytes)
{
    for (int b : ABytes) {
        AOut.append(char(b));
        AOut.append('\0');
    }
}

void BM_DecodePoolRow(benchmark::State& state)
{
    // CHAR 10, DATS, NUMC 6, DEC 7.2, CHAR 40, CUKY 5, QUAN 13.3, TIMS, LANG, INT4
    const QString desc = QStringLiteral("01T3B10F8O6G4#2B40D5Q7#3S6L1K4");
    QByteArray row;
    AppendUnits(row, QStringLiteral("0001234567"));
    AppendUnits(row, QStringLiteral("20241231"));
    AppendUnits(row, QStringLiteral("000120"));
    AppendPacked(row, {0x00, 0x01, 0x23, 0x4C});
    AppendUnits(row, QStringLiteral("Condition record for material, customer."));
    AppendUnits(row, QStringLiteral("EUR  "));
    AppendPacked(row, {0x00, 0x00, 0x00, 0x01, 0x25, 0x00, 0x0C});
    AppendUnits(row, QStringLiteral("235959"));
    AppendUnits(row, QStringLiteral("E"));
    AppendPacked(row, {0, 0, 1, 0x70});
    TSapPoolReader reader;
    const int dataLn = int(row.size() / 2);
    if (reader.InitPoolFields(desc) != TSapPoolReaderError::sappreaderror_none ||
        reader.InitRecord(row.constData(), row.size(), dataLn, false) != TSapPoolReaderError::sappreaderror_none) {
        state.SkipWithError(reader.LastErrorDesc().toStdString().c_str());
        return;
    }
    QString text;
    bool isNull = false;
    for (auto _ : state) {
        reader.InitRecord(row.constData(), row.size(), dataLn, false);
        for (int i = 0; i < reader.PoolFieldsCount(); ++i) {
            reader.GetPoolFieldAsString(i, text, isNull);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodePoolRow);

} // namespace
