// The command line every source generator shares:
//   <program> --out FILE --sql FILE [--sql FILE ...]   the sample source from its SQL files, in order;
//   <program> --out FILE [size options]                a synthetic source, then its counts and time.
// Each generator names its size options and what loading and generating do; a wrong line prints the usage
// and gives 2, a failure names the program and gives 1.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sourcegen {

using Counts = std::map<std::string, std::int64_t>;
// Reads one value of a size option; false where the text is not understood.
using ValueReader = std::function<bool(const char*)>;

// A whole number of at least 1; AGiven, where passed, records that the option was given.
inline ValueReader Count(std::int64_t& AValue, bool* AGiven = nullptr)
{
    return [&AValue, AGiven](const char* AText) {
        char* end = nullptr;
        const long long v = std::strtoll(AText, &end, 10);
        if (end == AText || *end != '\0' || v < 1)
            return false;
        AValue = v;
        if (AGiven)
            *AGiven = true;
        return true;
    };
}

// Any number, such as a share.
inline ValueReader Number(double& AValue)
{
    return [&AValue](const char* AText) {
        char* end = nullptr;
        const double v = std::strtod(AText, &end);
        if (end == AText || *end != '\0')
            return false;
        AValue = v;
        return true;
    };
}

struct CommandLine
{
    const char* Program = "";
    // The synthetic form's options after "--out FILE", for the usage line.
    const char* SyntheticOptions = "";
    std::map<std::string, ValueReader, std::less<>> Options;
    // After the options were read: false where the line is still incomplete (the usage is printed).
    std::function<bool(bool ASqlGiven)> Complete;
    // Sizes that follow from others where those were not given.
    std::function<void()> Defaults;
    std::function<void(const std::string& AOut, const std::vector<std::string>& ASqlFiles)> Load;
    std::function<Counts(const std::string& AOut)> Generate;
    // Whether the counts are table rows, followed by their total and the file's size.
    bool CountsAreRows = true;
    // The width of the names before the counts (a longer name widens the column).
    int NameWidth = 16;
};

inline int Usage(const CommandLine& ALine)
{
    std::fprintf(stderr, "usage: %s --out FILE --sql FILE [--sql FILE ...]\n       %s --out FILE %s\n", ALine.Program,
                 ALine.Program, ALine.SyntheticOptions);
    return 2;
}

inline int Run(int argc, char** argv, const CommandLine& ALine)
{
    std::string out;
    std::vector<std::string> sqlFiles;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage(ALine);
        const std::string_view arg = argv[i];
        const char* value = argv[i + 1];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--sql") {
            sqlFiles.emplace_back(value);
        } else {
            const auto option = ALine.Options.find(arg);
            if (option == ALine.Options.end() || !option->second(value))
                return Usage(ALine);
        }
    }
    if (out.empty() || (ALine.Complete && !ALine.Complete(!sqlFiles.empty())))
        return Usage(ALine);
    if (ALine.Defaults)
        ALine.Defaults();
    try {
        if (!sqlFiles.empty()) {
            ALine.Load(out, sqlFiles);
            return 0;
        }
        const auto start = std::chrono::steady_clock::now();
        const Counts counts = ALine.Generate(out);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int width = ALine.NameWidth;
        for (const auto& [what, count] : counts)
            width = std::max(width, int(what.size()));
        std::int64_t rows = 0;
        for (const auto& [what, count] : counts) {
            std::printf("%-*s %12lld\n", width, what.c_str(), static_cast<long long>(count));
            rows += count;
        }
        if (ALine.CountsAreRows)
            std::printf("%-*s %12lld\n", width, "rows", static_cast<long long>(rows));
        std::printf("%-*s %12.1f s\n", width, "time", seconds);
        if (ALine.CountsAreRows)
            std::printf("%-*s %12.1f MB\n", width, "size",
                        static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ALine.Program, e.what());
        return 1;
    }
}

} // namespace sourcegen
