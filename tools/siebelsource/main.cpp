// Siebel source databases for extraction tests and benchmarks:
//   talvex_gensiebel --out FILE --sql FILE [--sql FILE ...]
//       the repository tables, then the SQL files in order (how the build makes the sample source);
//   talvex_gensiebel --out FILE [--tables N] [--columns M] [--buscomps B]
//       a synthetic repository of N tables (default 5000) with M columns (default 20 per table) and B
//       business components (default 10000); prints the rows per table, time and size.
#include "SiebelSourceGenerator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: talvex_gensiebel --out FILE --sql FILE [--sql FILE ...]\n"
                         "       talvex_gensiebel --out FILE [--tables N] [--columns M] [--buscomps B]\n");
    return 2;
}

bool ParseCount(const char* text, std::int64_t& value)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 1)
        return false;
    value = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::vector<std::string> sqlFiles;
    siebelsource::SyntheticSize size;
    bool columnsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (arg == "--out")
            out = value;
        else if (arg == "--sql")
            sqlFiles.emplace_back(value);
        else if (arg == "--tables") {
            if (!ParseCount(value, size.Tables))
                return Usage();
        } else if (arg == "--columns") {
            if (!ParseCount(value, size.Columns))
                return Usage();
            columnsGiven = true;
        } else if (arg == "--buscomps") {
            if (!ParseCount(value, size.BusComps))
                return Usage();
        } else
            return Usage();
    }
    if (out.empty())
        return Usage();
    if (!columnsGiven)
        size.Columns = size.Tables * 20;
    try {
        if (!sqlFiles.empty()) {
            siebelsource::LoadFromSql(out, sqlFiles);
            return 0;
        }
        const auto start = std::chrono::steady_clock::now();
        const siebelsource::RowCounts counts = siebelsource::GenerateSynthetic(out, size);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::int64_t rows = 0;
        for (const auto& [table, count] : counts) {
            std::printf("%-16s %12lld\n", table.c_str(), static_cast<long long>(count));
            rows += count;
        }
        std::printf("rows             %12lld\ntime             %12.1f s\nsize             %12.1f MB\n",
                    static_cast<long long>(rows), seconds,
                    static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvex_gensiebel: %s\n", e.what());
        return 1;
    }
}
