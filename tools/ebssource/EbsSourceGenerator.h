#pragma once
// E-Business Suite source databases for extraction: the application object library tables
// (EBSSourceSchema.sql) in a new SQLite file, filled either from SQL text (the sample source) or with a
// synthetic dictionary of any size for benchmarks. Plain C++ over the sqlite3 API.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ebssource {

// The CREATE TABLE statements of every table the extraction reads.
const char* SchemaSql();

// What a synthetic source holds: registered tables, their columns over all of them, and foreign keys.
struct SyntheticSize
{
    std::int64_t Tables = 50000;
    std::int64_t Columns = 1000000;
    std::int64_t ForeignKeys = 20000;
};

// Rows written per table.
using RowCounts = std::map<std::string, std::int64_t>;

// Creates FILE anew (an existing file is replaced only when the new one is complete) with the schema and
// then runs each SQL file in order. Throws std::runtime_error naming the file and the SQLite message.
void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles);

// Creates FILE anew with the schema and a synthetic dictionary: 100 applications (every tenth without
// tables) with English and German names; tables with a "%_PK" key on their first column (every seventh
// with a second, unreferenced one) and a unique index; every fiftieth table name registered a second
// time by another application with a lower id; foreign keys from a column of one table to the key of
// another, every tenth to a key not named like "%_PK".
RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size);

} // namespace ebssource
