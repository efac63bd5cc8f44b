// SAP R/3 source databases for extraction tests and benchmarks:
//   talvex_gensap --out FILE --sql FILE [--sql FILE ...]
//       the dictionary tables, then the SQL files in order (how the build makes the sample source);
//   talvex_gensap --out FILE [--tables N] [--fields M] [--fk-share X]
//       a synthetic dictionary of N tables (default 100000) with M fields (default 20 per table), a share
//       X of them (default 0.2) checked against a check table; prints the rows per table, time and size.
#include "SapSourceGenerator.h"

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
    std::fprintf(stderr, "usage: talvex_gensap --out FILE --sql FILE [--sql FILE ...]\n"
                         "       talvex_gensap --out FILE [--tables N] [--fields M] [--fk-share X]\n");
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
    sapsource::SyntheticSize size;
    bool fieldsGiven = false;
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
        } else if (arg == "--fields") {
            if (!ParseCount(value, size.Fields))
                return Usage();
            fieldsGiven = true;
        } else if (arg == "--fk-share") {
            char* end = nullptr;
            size.ForeignKeyShare = std::strtod(value, &end);
            if (end == value || *end != '\0')
                return Usage();
        } else
            return Usage();
    }
    if (out.empty())
        return Usage();
    if (!fieldsGiven)
        size.Fields = size.Tables * 20;
    try {
        if (!sqlFiles.empty()) {
            sapsource::LoadFromSql(out, sqlFiles);
            return 0;
        }
        const auto start = std::chrono::steady_clock::now();
        const sapsource::RowCounts counts = sapsource::GenerateSynthetic(out, size);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::int64_t rows = 0;
        for (const auto& [table, count] : counts) {
            std::printf("%-8s %12lld\n", table.c_str(), static_cast<long long>(count));
            rows += count;
        }
        std::printf("rows     %12lld\ntime     %12.1f s\nsize     %12.1f MB\n", static_cast<long long>(rows), seconds,
                    static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvex_gensap: %s\n", e.what());
        return 1;
    }
}
