// Typed values through the buffered file stream against the limit: the same bytes, prepared in memory,
// written to a file with one call. Compare the two times (the ratio is what matters, not the numbers).
#include "objects/kwStdObjStreamHelper.h"
#include "objects/kwStdObjStreams.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint32 kValues = 1'000'000;

void WriteValues(TStream& s)
{
    TStreamHelperKW S(s);
    for (qint32 i = 0; i < kValues; ++i) {
        S.WriteInteger(i);
        S.WriteBoolean(i & 1);
    }
}

void BM_BufferedTypedWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        TBufferedFileStreamKW f(dir.filePath(QStringLiteral("b.bin")), FileMode::fmCreate);
        WriteValues(f);
    }
    state.SetBytesProcessed(state.iterations() * kValues * 5);
}

void BM_LimitOneWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    TMemoryBuilderKW prepared;
    WriteValues(prepared);
    for (auto _ : state) {
        TFileStream f(dir.filePath(QStringLiteral("l.bin")), FileMode::fmCreate);
        f.WriteBuffer(prepared.Memory(), prepared.Size());
    }
    state.SetBytesProcessed(state.iterations() * kValues * 5);
}

void BM_BufferedTypedRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.bin"));
    {
        TBufferedFileStreamKW f(path, FileMode::fmCreate);
        WriteValues(f);
    }
    for (auto _ : state) {
        TBufferedFileStreamKW f(path, FileMode::fmOpenRead);
        TStreamHelperKW S(f);
        qint64 sum = 0;
        for (qint32 i = 0; i < kValues; ++i)
            sum += S.ReadIntegerValue() + S.ReadBooleanValue();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kValues * 5);
}

} // namespace

BENCHMARK(BM_BufferedTypedWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitOneWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferedTypedRead)->Unit(benchmark::kMillisecond);
