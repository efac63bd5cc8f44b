// E-Business Suite source databases for extraction tests and benchmarks:
//   talvex_genebs --out FILE --sql FILE [--sql FILE ...]
//       the application object library tables, then the SQL files in order (how the build makes the sample);
//   talvex_genebs --out FILE [--tables N] [--columns M] [--foreign-keys F]
//       a synthetic dictionary of N tables (default 50000) with M columns (default 20 per table) and F
//       foreign keys (default 20000); prints the rows per table, time and size.
#include "EbsSourceGenerator.h"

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
    std::fprintf(stderr, "usage: talvex_genebs --out FILE --sql FILE [--sql FILE ...]\n"
                         "       talvex_genebs --out FILE [--tables N] [--columns M] [--foreign-keys F]\n");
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
    ebssource::SyntheticSize size;
    bool columnsGiven = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[i + 1];
        bool ok = true;
        if (arg == "--out")
            out = value;
        else if (arg == "--sql")
            sqlFiles.emplace_back(value);
        else if (arg == "--tables")
            ok = ParseCount(value, size.Tables);
        else if (arg == "--columns")
            ok = columnsGiven = ParseCount(value, size.Columns);
        else if (arg == "--foreign-keys")
            ok = ParseCount(value, size.ForeignKeys);
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    if (out.empty())
        return Usage();
    if (!columnsGiven)
        size.Columns = size.Tables * 20;
    try {
        if (!sqlFiles.empty()) {
            ebssource::LoadFromSql(out, sqlFiles);
            return 0;
        }
        const auto start = std::chrono::steady_clock::now();
        const ebssource::RowCounts counts = ebssource::GenerateSynthetic(out, size);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::int64_t rows = 0;
        for (const auto& [table, count] : counts) {
            std::printf("%-24s %12lld\n", table.c_str(), static_cast<long long>(count));
            rows += count;
        }
        std::printf("rows                     %12lld\ntime                     %12.1f s\nsize                     %12.1f MB\n",
                    static_cast<long long>(rows), seconds,
                    static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvex_genebs: %s\n", e.what());
        return 1;
    }
}
