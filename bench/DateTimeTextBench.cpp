// A column's date-time as the data-access layer hands it over: a text date in each form the layer reads (as
// SQLite gives every date), a text that is no date, a text date and a text time for date and time columns,
// and a driver's QDateTime. The floors: the same reading built from numbers already split (the text's
// reading without the reading of the text), and a QDateTime passed through as it came. Each figure is the
// cost of one value; the last lines give `ratio <floor / ours>` for each.
#include "WallClock.h"
#include "dac/DacDataType.h"

#include <QDateTime>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Enough different values that no two reads in a row see the same one.
constexpr int kValues = 1024;

struct Reading
{
    int Year, Month, Day, Hour, Minute, Second, Msec;
};

Reading ReadingAt(int i)
{
    return {1990 + i % 60, 1 + i % 12, 1 + i % 28, i % 24, (i * 7) % 60, (i * 13) % 60, (i * 37) % 1000};
}

QDateTime ReadingOf(const Reading& r)
{
    return WallClock(QDate(r.Year, r.Month, r.Day), QTime(r.Hour, r.Minute, r.Second, r.Msec));
}

std::vector<QVariant> Texts(const QString& AFormat)
{
    std::vector<QVariant> out;
    for (int i = 0; i < kValues; ++i)
        out.emplace_back(ReadingOf(ReadingAt(i)).toString(AFormat));
    return out;
}

void Convert(benchmark::State& AState, const std::vector<QVariant>& AValues, DacDataType AType)
{
    size_t i = 0;
    for (auto _ : AState) {
        QVariant v = DacConvertValue(AValues[i], AType);
        benchmark::DoNotOptimize(v);
        i = (i + 1) % AValues.size();
    }
    AState.SetItemsProcessed(AState.iterations());
}

void FloorBuild(benchmark::State& AState)
{
    std::vector<Reading> readings;
    for (int i = 0; i < kValues; ++i)
        readings.push_back(ReadingAt(i));
    size_t i = 0;
    for (auto _ : AState) {
        QVariant v(ReadingOf(readings[i]));
        benchmark::DoNotOptimize(v);
        i = (i + 1) % readings.size();
    }
    AState.SetItemsProcessed(AState.iterations());
}

std::vector<QVariant> LocalValues()
{
    std::vector<QVariant> out;
    for (int i = 0; i < kValues; ++i) {
        const QDateTime r = ReadingOf(ReadingAt(i));
        out.emplace_back(QDateTime(r.date(), r.time()));
    }
    return out;
}

void FloorPassThrough(benchmark::State& AState)
{
    const std::vector<QVariant> values = LocalValues();
    size_t i = 0;
    for (auto _ : AState) {
        QVariant v(values[i].toDateTime());
        benchmark::DoNotOptimize(v);
        i = (i + 1) % values.size();
    }
    AState.SetItemsProcessed(AState.iterations());
}

const char* const kBuildFloor = "floor/reading built from numbers";
const char* const kValueFloor = "floor/QDateTime passed through";

// The console's lines, then each benchmark's ratio against its floor.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        ConsoleReporter::ReportRuns(ARuns);
        for (const Run& r : ARuns)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                FOrder.push_back(r.benchmark_name());
                FTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string& name : FOrder) {
            const bool value = name.rfind("value/", 0) == 0;
            const auto floor = FTimes.find(value ? kValueFloor : kBuildFloor);
            if (name.rfind("floor/", 0) == 0 || floor == FTimes.end() || FTimes[name] <= 0)
                continue;
            std::printf("%-40s ratio %.3g\n", name.c_str(), floor->second / FTimes[name]);
        }
    }

private:
    std::vector<std::string> FOrder;
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv)
{
    static const char* const formats[] = {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
                                          "yyyy-MM-ddThh:mm:ss",     "yyyy-MM-dd hh:mm",    "yyyy-MM-dd"};
    std::vector<std::vector<QVariant>> texts;
    for (const char* f : formats)
        texts.push_back(Texts(QLatin1String(f)));
    const std::vector<QVariant> noDates = Texts(QStringLiteral("dd.MM.yyyy hh:mm"));
    const std::vector<QVariant> times = Texts(QStringLiteral("hh:mm:ss"));
    const std::vector<QVariant> locals = LocalValues();

    benchmark::RegisterBenchmark(kBuildFloor, FloorBuild);
    for (size_t f = 0; f < texts.size(); ++f)
        benchmark::RegisterBenchmark((std::string("text/") + formats[f]).c_str(), [&texts, f](benchmark::State& s) {
            Convert(s, texts[f], DacDataType::dtDateTime);
        });
    benchmark::RegisterBenchmark("text/no date (dd.MM.yyyy hh:mm)",
                                 [&](benchmark::State& s) { Convert(s, noDates, DacDataType::dtDateTime); });
    benchmark::RegisterBenchmark("text/date column (yyyy-MM-dd)",
                                 [&](benchmark::State& s) { Convert(s, texts[5], DacDataType::dtDate); });
    benchmark::RegisterBenchmark("text/time column (hh:mm:ss)",
                                 [&](benchmark::State& s) { Convert(s, times, DacDataType::dtTime); });
    benchmark::RegisterBenchmark(kValueFloor, FloorPassThrough);
    benchmark::RegisterBenchmark("value/local QDateTime",
                                 [&](benchmark::State& s) { Convert(s, locals, DacDataType::dtDateTime); });

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
