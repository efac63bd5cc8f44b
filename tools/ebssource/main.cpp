// E-Business Suite source databases for extraction tests and benchmarks:
//   talvex_genebs --out FILE --sql FILE [--sql FILE ...]
//       the application object library tables, then the SQL files in order (how the build makes the sample);
//   talvex_genebs --out FILE [--tables N] [--columns M] [--foreign-keys F]
//       a synthetic dictionary of N tables (default 50000) with M columns (default 20 per table) and F
//       foreign keys (default 20000); prints the rows per table, time and size.
#include "EbsSourceGenerator.h"

#include "../sourcegen/SourceGenCommandLine.h"

int main(int argc, char** argv)
{
    ebssource::SyntheticSize size;
    bool columnsGiven = false;
    sourcegen::CommandLine line;
    line.Program = "talvex_genebs";
    line.SyntheticOptions = "[--tables N] [--columns M] [--foreign-keys F]";
    line.Options = {{"--tables", sourcegen::Count(size.Tables)},
                    {"--columns", sourcegen::Count(size.Columns, &columnsGiven)},
                    {"--foreign-keys", sourcegen::Count(size.ForeignKeys)}};
    line.Defaults = [&] {
        if (!columnsGiven)
            size.Columns = size.Tables * 20;
    };
    line.Load = ebssource::LoadFromSql;
    line.Generate = [&](const std::string& AOut) { return ebssource::GenerateSynthetic(AOut, size); };
    line.NameWidth = 24;
    return sourcegen::Run(argc, argv, line);
}
