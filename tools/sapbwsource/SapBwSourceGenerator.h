#pragma once
// SAP BW source databases for benchmarks: the SAP dictionary tables and the BW metadata tables in a new
// SQLite file, filled with a synthetic BW system of any size. Plain C++ over the sqlite3 API.
#include <cstdint>
#include <map>
#include <string>

namespace sapbwsource {

// The CREATE TABLE statements of the BW metadata tables.
const char* SchemaSql();

struct SyntheticSize
{
    std::int64_t InfoCubes = 500;
    std::int64_t ODSObjects = 200;
    std::int64_t Characteristics = 20000;
    // The odd cases the extraction's rules know, spread over the characteristics: SID tables without their
    // view, attribute, time-dependent or text table; one text shared by many InfoObjects; texts in English only;
    // texts a description column cuts (characters of two, three and four bytes at the cut); texts with blanks
    // around. Off for the benchmarks' sources, which stay as they were.
    bool OddCases = false;
};

// Rows written per source table.
using RowCounts = std::map<std::string, std::int64_t>;

// Creates FILE anew with both schemas and a synthetic BW system: characteristics with their SID, SID view,
// attribute, time-dependent attribute, text and navigation-attribute (X, Y) tables, navigation attributes
// and compounding; InfoCubes with fact tables and characteristic, time, unit and package dimensions; ODS
// objects; InfoAreas; texts in E and D. Every InfoCube, ODS object and InfoObject is active.
RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size);

} // namespace sapbwsource
