// Siebel source databases for extraction tests and benchmarks:
//   talvex_gensiebel --out FILE --sql FILE [--sql FILE ...]
//       the repository tables, then the SQL files in order (how the build makes the sample source);
//   talvex_gensiebel --out FILE [--tables N] [--columns M] [--buscomps B]
//       a synthetic repository of N tables (default 5000) with M columns (default 20 per table) and B
//       business components (default 10000); prints the rows per table, time and size.
#include "SiebelSourceGenerator.h"

#include "../sourcegen/SourceGenCommandLine.h"

int main(int argc, char** argv)
{
    siebelsource::SyntheticSize size;
    bool columnsGiven = false;
    sourcegen::CommandLine line;
    line.Program = "talvex_gensiebel";
    line.SyntheticOptions = "[--tables N] [--columns M] [--buscomps B]";
    line.Options = {{"--tables", sourcegen::Count(size.Tables)},
                    {"--columns", sourcegen::Count(size.Columns, &columnsGiven)},
                    {"--buscomps", sourcegen::Count(size.BusComps)}};
    line.Defaults = [&] {
        if (!columnsGiven)
            size.Columns = size.Tables * 20;
    };
    line.Load = siebelsource::LoadFromSql;
    line.Generate = [&](const std::string& AOut) { return siebelsource::GenerateSynthetic(AOut, size); };
    return sourcegen::Run(argc, argv, line);
}
