// JD Edwards sources for extraction tests and benchmarks:
//   talvex_genjde --out FILE --sql FILE [--sql FILE ...]
//       the data-dictionary tables, then the SQL files in order (how the build makes the sample source);
//   talvex_genjde --out FILE --xml FOLDER [--tables N] [--columns M] [--views V]
//       a synthetic dictionary of N tables (default 10000) with M columns (default 15 per table) and V
//       business views (default N / 5), with its XML definition files in FOLDER; prints the counts and time.
#include "JdeSourceGenerator.h"

#include "../sourcegen/SourceGenCommandLine.h"

int main(int argc, char** argv)
{
    jdesource::SyntheticSize size;
    std::string xml;
    bool columnsGiven = false, viewsGiven = false;
    sourcegen::CommandLine line;
    line.Program = "talvex_genjde";
    line.SyntheticOptions = "--xml FOLDER [--tables N] [--columns M] [--views V]";
    line.Options = {{"--xml",
                     [&](const char* AFolder) {
                         xml = AFolder;
                         return true;
                     }},
                    {"--tables", sourcegen::Count(size.Tables)},
                    {"--columns", sourcegen::Count(size.Columns, &columnsGiven)},
                    {"--views", sourcegen::Count(size.Views, &viewsGiven)}};
    // A synthetic source needs the folder of its XML definition files.
    line.Complete = [&](bool ASqlGiven) { return ASqlGiven || !xml.empty(); };
    line.Defaults = [&] {
        if (!columnsGiven)
            size.Columns = size.Tables * 15;
        if (!viewsGiven)
            size.Views = std::max<std::int64_t>(1, size.Tables / 5);
    };
    line.Load = jdesource::LoadFromSql;
    line.Generate = [&](const std::string& AOut) { return jdesource::GenerateSynthetic(AOut, xml, size); };
    line.CountsAreRows = false;
    line.NameWidth = 12;
    return sourcegen::Run(argc, argv, line);
}
