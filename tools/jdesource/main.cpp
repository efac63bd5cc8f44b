// JD Edwards sources for extraction tests and benchmarks:
//   talvex_genjde --out FILE --sql FILE [--sql FILE ...]
//       the data-dictionary tables, then the SQL files in order (how the build makes the sample source);
//   talvex_genjde --out FILE --xml FOLDER [--tables N] [--columns M] [--views V]
//       a synthetic dictionary of N tables (default 10000) with M columns (default 15 per table) and V
//       business views (default N / 5), with its XML definition files in FOLDER; prints the counts and time.
#include "JdeSourceGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: talvex_genjde --out FILE --sql FILE [--sql FILE ...]\n"
                         "       talvex_genjde --out FILE --xml FOLDER [--tables N] [--columns M] [--views V]\n");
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
    std::string out, xml;
    std::vector<std::string> sqlFiles;
    jdesource::SyntheticSize size;
    bool columnsGiven = false, viewsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (arg == "--out")
            out = value;
        else if (arg == "--sql")
            sqlFiles.emplace_back(value);
        else if (arg == "--xml")
            xml = value;
        else if (arg == "--tables") {
            if (!ParseCount(value, size.Tables))
                return Usage();
        } else if (arg == "--columns") {
            if (!ParseCount(value, size.Columns))
                return Usage();
            columnsGiven = true;
        } else if (arg == "--views") {
            if (!ParseCount(value, size.Views))
                return Usage();
            viewsGiven = true;
        } else
            return Usage();
    }
    if (out.empty() || (sqlFiles.empty() && xml.empty()))
        return Usage();
    if (!columnsGiven)
        size.Columns = size.Tables * 15;
    if (!viewsGiven)
        size.Views = std::max<std::int64_t>(1, size.Tables / 5);
    try {
        if (!sqlFiles.empty()) {
            jdesource::LoadFromSql(out, sqlFiles);
            return 0;
        }
        const auto start = std::chrono::steady_clock::now();
        const jdesource::Counts counts = jdesource::GenerateSynthetic(out, xml, size);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& [what, count] : counts)
            std::printf("%-12s %12lld\n", what.c_str(), static_cast<long long>(count));
        std::printf("time         %12.1f s\n", seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvex_genjde: %s\n", e.what());
        return 1;
    }
}
