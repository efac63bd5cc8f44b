#pragma once
// JD Edwards sources for extraction: the data-dictionary tables (JDESourceSchema.sql) in a new SQLite file,
// filled either from SQL text (the sample source) or with a synthetic dictionary of any size, together with
// its XML definition files "Tables.xml", "Views.xml" and "SysCodes.xml", for benchmarks. Plain C++ over the
// sqlite3 API and streams.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jdesource {

// The CREATE TABLE statements of the tables the extraction reads.
const char* SchemaSql();

struct SyntheticSize
{
    std::int64_t Tables = 10000;
    std::int64_t Columns = 150000;
    std::int64_t Views = 2000;
    // Adds the odd cases the extraction's rules know (for the tests, off in the benchmarks' sources): names
    // with characters the repository replaces and of the most letters a column takes, texts longer than
    // their columns, one text shared by several data items and texts that differ only in case or blanks,
    // data items without a text in the base language or whose texts hold only a system code's override, data
    // items named in two cases, key fields behind other fields and columns of the same position (ties), keys
    // and index columns naming no column, tables without an index list or without a valid column, and
    // business views over tables the files do not hold, with a column at SEQ 65535 and columns of the same
    // name from two tables.
    bool OddCases = false;
};

// Rows or elements written per table or file.
using Counts = std::map<std::string, std::int64_t>;

// Creates FILE anew (replaced only when the new one is complete) with the schema, then runs each SQL file
// in order. Throws std::runtime_error naming the file and the SQLite message.
void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles);

// Creates FILE anew with a synthetic data dictionary (data items with classes, types, texts and long texts,
// a third of them RTF stored as UTF-16) and writes the three XML definition files into XMLFOLDER: tables
// with column prefixes, a "PU" key and a second index, business views over two tables each, and system
// codes the tables and views belong to, all consistent with each other.
Counts GenerateSynthetic(const std::string& file, const std::string& xmlFolder, const SyntheticSize& size);

} // namespace jdesource
