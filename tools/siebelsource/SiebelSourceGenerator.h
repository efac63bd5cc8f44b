#pragma once
// Siebel source databases for extraction: the repository tables (SiebelSourceSchema.sql) in a new SQLite
// file, filled either from SQL text (the sample source) or with a synthetic repository of any size for
// benchmarks. Plain C++ over the sqlite3 API.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace siebelsource {

// The CREATE TABLE statements of every repository table the extraction reads.
const char* SchemaSql();

// The repository id of a synthetic source.
inline constexpr const char* kSyntheticRepositoryId = "1-1";

// What a synthetic source holds: tables, their columns over all of them, and business components (ten
// fields each).
struct SyntheticSize
{
    std::int64_t Tables = 5000;
    std::int64_t Columns = 100000;
    std::int64_t BusComps = 10000;
};

// Rows written per repository table.
using RowCounts = std::map<std::string, std::int64_t>;

// Creates FILE anew (an existing file is replaced only when the new one is complete) with the schema and
// then runs each SQL file in order. Throws std::runtime_error naming the file and the SQLite message.
void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles);

// Creates FILE anew with the schema and one synthetic repository (kSyntheticRepositoryId): tables with a
// one-column key, a foreign key to the table before, lists of values on every seventh column from the third,
// a unique and a secondary index each; business components on those tables with column, joined, calculated
// and multi-valued fields; business objects of ten components, two views each, screens of ten views and
// applications of twenty screens.
RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size);

} // namespace siebelsource
