// Pool rows decoded the way a source-data query does it: one reader, the description parsed once, then
// per row InitRecord and every field read as text. Reports rows per second for a typical wide row.
#include "../tests/rfcclient/SapPoolRows.h"
#include "SapPoolReader.h"

#include <benchmark/benchmark.h>

namespace {

using talvex::sappool::Chars;
using talvex::sappool::Units;

void BM_DecodePoolRow(benchmark::State& state)
{
    // CHAR 10, DATS, NUMC 6, DEC (4 units, 2 decimals), CHAR 40, CUKY 5, QUAN (7 units, 3 decimals), TIMS,
    // LANG, INT4
    const QString desc = QStringLiteral("01T3B10F8O6G4#2B40D5Q7#3S6L1K4");
    QByteArray row;
    row += Chars(QStringLiteral("0001234567"));
    row += Chars(QStringLiteral("20241231"));
    row += Chars(QStringLiteral("000120"));
    row += Units({0x00, 0x01, 0x23, 0x4C});
    row += Chars(QStringLiteral("Condition record for material, customer."));
    row += Chars(QStringLiteral("EUR  "));
    row += Units({0x00, 0x00, 0x00, 0x01, 0x25, 0x00, 0x0C});
    row += Chars(QStringLiteral("235959"));
    row += Chars(QStringLiteral("E"));
    row += Units({0, 0, 1, 0x70});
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
