#pragma once
// SAP R/3 source databases for extraction: the dictionary tables (SAPSourceSchema.sql) in a new SQLite
// file, filled either from SQL text (the sample source) or with a synthetic dictionary of any size for
// benchmarks. Plain C++ over the sqlite3 API, so that millions of rows go in within seconds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sapsource {

// The CREATE TABLE statements of every SAP table the extraction reads.
const char* SchemaSql();

// What a synthetic source holds. Tables need at least two fields each (the client and one key field).
struct SyntheticSize
{
    std::int64_t Tables = 100000;
    std::int64_t Fields = 2000000;
    // Share of all fields that are checked against a check table (one DD08L header each).
    double ForeignKeyShare = 0.2;
    // Every Nth table (N > 0) a pool table, every Nth after it a cluster table; 0: all transparent.
    std::int64_t PoolClusterEvery = 0;
};

// Rows written per SAP table.
using RowCounts = std::map<std::string, std::int64_t>;

// Creates FILE anew (an existing file is replaced only when the new one is complete) with the schema and
// then runs each SQL file in order. Throws std::runtime_error naming the file and the SQLite message.
void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles);

// Creates FILE anew with the schema and a synthetic dictionary: tables with keys, fields, data elements,
// domains with fixed values, texts in the languages E and D, foreign keys (some with a SYST-MANDT member),
// secondary indexes, database views, application components, packages, programs, function groups and
// transactions, all consistent with each other. Returns the rows written per table.
RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size);

} // namespace sapsource
