// PeopleSoft source databases for extraction tests and benchmarks:
//   talvex_genpsoft --out FILE --sql FILE [--sql FILE ...]
//       the PeopleTools tables, then the SQL files in order (how the build makes the sample source);
//   talvex_genpsoft --out FILE [--records N] [--record-fields M] [--fields F]
//       a synthetic dictionary of N records (default 50000) with M record fields (default 20 per record)
//       over F field definitions (default 20000); prints the rows per table, time and size.
#include "PsoftSourceGenerator.h"

#include "../sourcegen/SourceGenCommandLine.h"

int main(int argc, char** argv)
{
    psoftsource::SyntheticSize size;
    bool recordFieldsGiven = false;
    sourcegen::CommandLine line;
    line.Program = "talvex_genpsoft";
    line.SyntheticOptions = "[--records N] [--record-fields M] [--fields F]";
    line.Options = {{"--records", sourcegen::Count(size.Records)},
                    {"--record-fields", sourcegen::Count(size.RecordFields, &recordFieldsGiven)},
                    {"--fields", sourcegen::Count(size.Fields)}};
    line.Defaults = [&] {
        if (!recordFieldsGiven)
            size.RecordFields = size.Records * 20;
    };
    line.Load = psoftsource::LoadFromSql;
    line.Generate = [&](const std::string& AOut) { return psoftsource::GenerateSynthetic(AOut, size); };
    return sourcegen::Run(argc, argv, line);
}
