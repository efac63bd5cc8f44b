#pragma once
// PeopleSoft source databases for extraction: the PeopleTools tables (PSoftSourceSchema.sql) in a new
// SQLite file, filled either from SQL text (the sample source) or with a synthetic dictionary of any size
// for benchmarks. Plain C++ over the sqlite3 API.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace psoftsource {

// The CREATE TABLE statements of every PeopleTools table the extraction reads.
const char* SchemaSql();

// What a synthetic source holds: SQL tables (records of type 0), the record fields over all of them
// (sub-record fields included), and the field definitions they share.
struct SyntheticSize
{
    std::int64_t Records = 50000;
    std::int64_t RecordFields = 1000000;
    std::int64_t Fields = 20000;
};

// Rows written per PeopleTools table.
using RowCounts = std::map<std::string, std::int64_t>;

// Creates FILE anew (an existing file is replaced only when the new one is complete) with the schema and
// then runs each SQL file in order. Throws std::runtime_error naming the file and the SQLite message.
void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles);

// Creates FILE anew with the schema and a synthetic dictionary in the languages ENG (base) and GER: field
// definitions with labels, records with keys, alternate indexes, prompt tables, parent and language
// records, sub-records embedded in every tenth record, object owners with translate texts.
RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size);

} // namespace psoftsource
