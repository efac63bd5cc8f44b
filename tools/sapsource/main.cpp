// SAP R/3 source databases for extraction tests and benchmarks:
//   talvex_gensap --out FILE --sql FILE [--sql FILE ...]
//       the dictionary tables, then the SQL files in order (how the build makes the sample source);
//   talvex_gensap --out FILE [--tables N] [--fields M] [--fk-share X] [--pool-cluster-every K]
//       a synthetic dictionary of N tables (default 100000) with M fields (default 20 per table), a share
//       X of them (default 0.2) checked against a check table, every Kth table a pool or cluster table
//       (default none); prints the rows per table, time and size.
#include "SapSourceGenerator.h"

#include "../sourcegen/SourceGenCommandLine.h"

int main(int argc, char** argv)
{
    sapsource::SyntheticSize size;
    bool fieldsGiven = false;
    sourcegen::CommandLine line;
    line.Program = "talvex_gensap";
    line.SyntheticOptions = "[--tables N] [--fields M] [--fk-share X] [--pool-cluster-every K]";
    line.Options = {{"--tables", sourcegen::Count(size.Tables)},
                    {"--fields", sourcegen::Count(size.Fields, &fieldsGiven)},
                    {"--fk-share", sourcegen::Number(size.ForeignKeyShare)},
                    {"--pool-cluster-every", sourcegen::Count(size.PoolClusterEvery)}};
    line.Defaults = [&] {
        if (!fieldsGiven)
            size.Fields = size.Tables * 20;
    };
    line.Load = sapsource::LoadFromSql;
    line.Generate = [&](const std::string& AOut) { return sapsource::GenerateSynthetic(AOut, size); };
    line.NameWidth = 8;
    return sourcegen::Run(argc, argv, line);
}
