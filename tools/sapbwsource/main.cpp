// Synthetic SAP BW source databases for benchmarks:
//   talvex_gensapbw --out FILE [--cubes N] [--ods N] [--chars N]
// (defaults 500 InfoCubes, 200 ODS objects, 20000 characteristics); prints the rows per table and the time.
#include "SapBwSourceGenerator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

// Reads option and value pairs into an output name and a SyntheticSize, has GenerateSynthetic
// build the file, and prints the returned counts and the elapsed time. The exit code is 0 on
// success, 1 when generation throws and 2 for a bad command line.
int main(int argc, char** argv)
{
    std::string out;
    sapbwsource::SyntheticSize size;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        // Text that is no number gives 0, which the range checks below reject.
        const long long value = std::atoll(argv[i + 1]);
        if (arg == "--out")
            out = argv[i + 1];
        else if (arg == "--cubes" && value > 0)
            size.InfoCubes = value;
        else if (arg == "--ods" && value > 0)
            size.ODSObjects = value;
        else if (arg == "--chars" && value > 1)
            size.Characteristics = value;
        else
            out.clear(), i = argc;
    }
    // With the program name, complete pairs make argc odd; an even count means an option without
    // its value.
    if (out.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: talvex_gensapbw --out FILE [--cubes N] [--ods N] [--chars N]\n");
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        const auto counts = sapbwsource::GenerateSynthetic(out, size);
        for (const auto& [table, rows] : counts)
            std::printf("%-12s %lld\n", table.c_str(), static_cast<long long>(rows));
        std::printf("%.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvex_gensapbw: %s\n", e.what());
        return 1;
    }
    return 0;
}
