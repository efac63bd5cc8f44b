// A synthetic SAP BW system (see the header).
#include "SapBwSourceGenerator.h"

#include "SapBwSourceSchema.h"
#include "SapSourceGenerator.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace sapbwsource {

namespace {

// Builds a synthetic BW system in a SQLite file: GenerateSynthetic has sapsource::LoadFromSql
// create the file with both schemas, then reopens it through Db and fills it. Writer turns
// domains, data elements, tables and texts into dictionary and text rows, while BW metadata rows
// go straight to Db::Row. Both paths share one connection, one open transaction and one set of row
// counts. Names are computed from running numbers, so later objects refer to earlier ones without
// looking them up. The COMMIT at the end has to follow the last row, since Db opens the
// transaction but does not commit it.
class Db
{
public:
    explicit Db(const std::string& AFile)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error, so the schemas must have been
        // loaded before a Db is made.
        if (sqlite3_open_v2(AFile.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + AFile);
        // The transaction opened here spans all later rows; committing row by row would be far
        // slower.
        Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    }
    ~Db()
    {
        // Statements are finalized first because sqlite3_close refuses a connection that still has
        // prepared statements.
        for (auto& [sql, st] : FStatements)
            sqlite3_finalize(st);
        sqlite3_close(FDb);
    }
    void Exec(const std::string& ASql)
    {
        char* err = nullptr;
        if (sqlite3_exec(FDb, ASql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The message is copied before sqlite3_free releases it, and freed before the throw
            // leaves the function.
            const std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(msg + ": " + ASql.substr(0, 80));
        }
    }
    // Inserts one row of texts (an empty optional as NULL) into ATable.
    void Row(const char* ATable, const std::vector<std::string>& AValues)
    {
        // The number of values is part of the key, as in "DD01L/12", because it decides how many
        // placeholders the statement has. A cached statement therefore gets a value for every one
        // of its parameters.
        const std::string key = std::string(ATable) + '/' + std::to_string(AValues.size());
        // A reference into the map: the first use inserts a null pointer, and the prepare below
        // stores the new statement in the cache through it.
        sqlite3_stmt*& st = FStatements[key];
        if (!st) {
            // There is no column list, so AValues must hold one value per table column, in the
            // order the schema declares them.
            std::string sql = std::string("INSERT INTO ") + ATable + " VALUES (";
            for (size_t i = 0; i < AValues.size(); ++i)
                sql += i ? ",?" : "?";
            sql += ')';
            if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(FDb));
        }
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the text, so the
        // bindings don't depend on how long the caller's strings live.
        for (size_t i = 0; i < AValues.size(); ++i)
            sqlite3_bind_text(st, int(i + 1), AValues[i].c_str(), int(AValues[i].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(std::string(ATable) + ": " + sqlite3_errmsg(FDb));
        // The reset makes the cached statement ready for the next row; the old bindings stay until
        // that row overwrites them.
        sqlite3_reset(st);
        ++Counts[ATable];
    }
    RowCounts Counts;

private:
    sqlite3* FDb = nullptr;
    std::map<std::string, sqlite3_stmt*> FStatements;
};

// Pads with zeros to at least AWidth digits: Num(7, 6) gives "000007". A longer number is kept
// whole, not cut.
std::string Num(std::int64_t AValue, int AWidth)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", AWidth, static_cast<long long>(AValue));
    return buf;
}

// One column of a generated table; its place in the vector passed to Writer::Table decides its
// position number.
struct Field
{
    std::string Name;
    bool Key;
    std::string DataElement;
};

// Keeps a reference to the Db, which must outlive it, and has no state of its own, so its calls
// can be mixed freely with direct Db::Row calls.
class Writer
{
public:
    explicit Writer(Db& ADb) : FDb(ADb) {}

    // The length fills two columns of DD01L, and the text is stored in English and, marked with "
    // (D)", in German.
    void Domain(const std::string& AName, const char* AType, int ALength, int ADecimals, const std::string& AText)
    {
        FDb.Row("DD01L", {AName, "A", "0000", AType, Num(ALength, 6), Num(ALength, 6), Num(ADecimals, 6), " ", " ",
                          " ", " ", " "});
        FDb.Row("DD01T", {AName, "E", "A", "0000", AText});
        FDb.Row("DD01T", {AName, "D", "A", "0000", AText + " (D)"});
    }
    // The caller repeats the type, length and decimals of the domain here; nothing checks that
    // they agree with the earlier Domain call.
    void DataElement(const std::string& AName, const std::string& ADomain, const char* AType, int ALength,
                     int ADecimals, const std::string& AText)
    {
        FDb.Row("DD04L", {AName, "A", "0000", ADomain, " ", "00", "10", "20", "40", AType, Num(ALength, 6),
                          Num(ADecimals, 6)});
        for (const char* lang : {"E", "D"})
            FDb.Row("DD04T", {AName, lang, "A", "0000", AText, AText, AText.substr(0, 10), AText.substr(0, 20),
                              AText.substr(0, 40)});
    }
    // Numbers the fields from "0001" in the order given, so callers put the key fields first. The
    // type columns of DD03L get the same CHAR 10 values for every field; the type passed to Domain
    // and DataElement goes to DD01L and DD04L.
    void Table(const std::string& AName, const char* AClass, const std::vector<Field>& AFields)
    {
        FDb.Row("DD02L", {AName, "A", "0000", AClass, " ", " ", "A", " ", "BWADMIN", "20260101"});
        int pos = 0;
        for (const Field& f : AFields)
            FDb.Row("DD03L", {AName, f.Name, "A", "0000", Num(++pos, 4), f.Key ? "X" : " ", f.Key ? "X" : " ",
                              f.DataElement, " ", " ", "000010", "CHAR", "000010", "000000", " "});
    }
    // The short text is the first 20 bytes of the full one. With AGerman false the object has an
    // English row and no German one.
    void Texts(const char* ATable, const std::string& AObject, const std::string& AText, bool AGerman = true)
    {
        FDb.Row(ATable, {AObject, "E", "A", AText.substr(0, 20), AText});
        if (AGerman)
            FDb.Row(ATable, {AObject, "D", "A", AText.substr(0, 20), AText + " (D)"});
    }

private:
    Db& FDb;
};

} // namespace

const char* SchemaSql()
{
    return kSapBwSourceSchemaSql;
}

RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size)
{
    // LoadFromSql takes SQL from files, so the BW schema is written to a temporary file beside the
    // target and removed after loading.
    const std::string schema = file + ".bwschema.sql";
    {
        FILE* f = std::fopen(schema.c_str(), "w");
        if (!f)
            throw std::runtime_error("cannot write " + schema);
        std::fputs(SchemaSql(), f);
        std::fclose(f);
    }
    // Creates the target with the SAP dictionary tables and then runs the BW schema on it. This
    // has to be finished before Db opens the same file below.
    sapsource::LoadFromSql(file, {schema});
    std::filesystem::remove(schema);
    Db db(file);
    Writer w(db);
    // Used as a divisor for characteristics, cubes and ODS objects alike, so it must not be zero
    // when any cube or ODS object is asked for.
    const std::int64_t chars = size.Characteristics;
    auto charName = [](std::int64_t i) { return "ZC" + Num(i, 6); };
    auto fieldName = [&](std::int64_t i) { return "/BIC/" + charName(i); };
    // AKind is the letter that tells the tables of one characteristic apart: charTable('S', 1)
    // gives "/BIC/SZC000001".
    auto charTable = [&](char AKind, std::int64_t i) { return std::string("/BIC/") + AKind + charName(i); };

    // The comma joins both calls into one loop body; domain and data element share one name here.
    for (const char* d : {"RSSID", "RSDIMID"})
        w.Domain(d, "INT4", 10, 0, d), w.DataElement(d, d, "INT4", 10, 0, d);
    for (const char* d : {"RSOBJVERS", "RSCHANGED", "LANGU"})
        w.Domain(d, "CHAR", 1, 0, d), w.DataElement(d, d, "CHAR", 1, 0, d);
    // One date domain serves both validity data elements, and the time characteristics below use
    // it again.
    w.Domain("RSDATE", "DATS", 8, 0, "Date");
    w.DataElement("RSDATETO", "RSDATE", "DATS", 8, 0, "Valid to");
    w.DataElement("RSDATEFROM", "RSDATE", "DATS", 8, 0, "Valid from");
    w.Domain("RSTXTMD", "CHAR", 40, 0, "Medium text");
    w.DataElement("RSTXTMD", "RSTXTMD", "CHAR", 40, 0, "Medium text");
    w.Domain("/BIC/OZAMOUNT", "CURR", 17, 2, "Amount");
    // Five key figures share the amount domain. Cubes list all of them, ODS objects just the
    // first, by the data element names built here.
    for (int k = 1; k <= 5; ++k) {
        const std::string kf = "ZKF" + std::to_string(k);
        w.DataElement("/BIC/OI" + kf, "/BIC/OZAMOUNT", "CURR", 17, 2, "Key figure " + std::to_string(k));
        db.Row("RSDIOBJ", {kf, "A", "KYF", "/BIC/" + kf, "ACT"});
        w.Texts("RSDIOBJT", kf, "Key figure " + std::to_string(k));
    }

    // Characteristics: every 50th is compounded with the one before it; each has navigation attributes.
    const bool odd = size.OddCases;
    // The odd case of characteristic i where the odd cases are asked for: one in AEvery, from AFrom.
    auto oddAt = [odd](std::int64_t i, int AEvery, int AFrom) { return odd && i % AEvery == AFrom; };
    for (std::int64_t i = 1; i <= chars; ++i) {
        const std::string name = charName(i), field = fieldName(i), de = "/BIC/OI" + name;
        const std::string text = "Characteristic " + std::to_string(i);
        w.Domain("/BIC/O" + name, "CHAR", 10, 0, text);
        w.DataElement(de, "/BIC/O" + name, "CHAR", 10, 0, text);
        db.Row("RSDIOBJ", {name, "A", "CHA", field, "ACT"});
        std::string objectText = text;
        // The first matching case wins: characteristic 45 meets both the first test (45 % 5 == 0)
        // and the second (45 % 19 == 7) and gets the shared text.
        if (oddAt(i, 5, 0))
            objectText = "Shared text";
        else if (oddAt(i, 19, 7))
            objectText = std::string(246 + size_t(i % 4), 'x') + "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80";
        else if (oddAt(i, 23, 8))
            objectText = "  " + text + "  ";
        w.Texts("RSDIOBJT", name, objectText, !oddAt(i, 9, 2));
        db.Row("RSDCHA", {name, "A", name});
        std::vector<Field> key;
        const bool compounded = i % 50 == 0 && i > 1;
        // Characteristic 50 is keyed by 49 and then by itself. The one before is never compounded
        // in turn, so two key fields are the maximum.
        if (compounded) {
            key.push_back({fieldName(i - 1), true, "/BIC/OI" + charName(i - 1)});
            db.Row("RSDIOBJCMP", {name, "A", "0001", charName(i - 1)});
        }
        key.push_back({field, true, de});
        // The next two characteristics, wrapping at the end: of 20000, number 19999 gets 20000 and
        // 1, and number 20000 gets 1 and 2.
        const std::int64_t nav1 = i % chars + 1, nav2 = (i + 1) % chars + 1;
        // Puts the key fields in front of the fields particular to one table, so a compounded
        // characteristic has its double key in all its tables.
        auto with = [&](std::vector<Field> AExtra) {
            std::vector<Field> all = key;
            all.insert(all.end(), AExtra.begin(), AExtra.end());
            return all;
        };
        w.Table(charTable('S', i), "TRANSP", with({{"SID", false, "RSSID"}, {"CHCKFL", false, "RSCHANGED"}}));
        if (!oddAt(i, 17, 6))
            w.Table(charTable('R', i), "VIEW",
                    with({{"OBJVERS", true, "RSOBJVERS"}, {"SID", false, "RSSID"}, {"CHANGED", false, "RSCHANGED"}}));
        // Holds the first navigation attribute; the Q table below holds the second, keyed by its
        // end date too.
        if (!oddAt(i, 7, 3))
            w.Table(charTable('P', i), "TRANSP",
                    with({{"OBJVERS", true, "RSOBJVERS"},
                          {"CHANGED", false, "RSCHANGED"},
                          {fieldName(nav1), false, "/BIC/OI" + charName(nav1)}}));
        if (!oddAt(i, 11, 4))
            w.Table(charTable('Q', i), "TRANSP",
                    with({{"OBJVERS", true, "RSOBJVERS"},
                          {"DATETO", true, "RSDATETO"},
                          {"CHANGED", false, "RSCHANGED"},
                          {"DATEFROM", false, "RSDATEFROM"},
                          {fieldName(nav2), false, "/BIC/OI" + charName(nav2)}}));
        if (!oddAt(i, 13, 5))
            w.Table(charTable('T', i), "TRANSP", with({{"LANGU", true, "LANGU"}, {"TXTMD", false, "RSTXTMD"}}));
        w.Table(charTable('X', i), "TRANSP", with({{"OBJVERS", true, "RSOBJVERS"}, {"S__" + name, false, "RSSID"}}));
        w.Table(charTable('Y', i), "TRANSP",
                with({{"OBJVERS", true, "RSOBJVERS"}, {"DATETO", true, "RSDATETO"}, {"S__" + name, false, "RSSID"}}));
        // The fourth column tells the attribute in P ("0") from the one in Q ("1"). Both rows are
        // written even when an odd case leaves the table itself out.
        db.Row("RSDBCHATR", {name, charName(nav1), "A", "0", "NAV"});
        db.Row("RSDBCHATR", {name, charName(nav2), "A", "1", "NAV"});
    }
    // Time and unit characteristics of the time and unit dimensions.
    for (const char* t : {"0CALDAY", "0CALMONTH"}) {
        // Drops the leading "0", which the object name has but the field and table names lack:
        // "0CALDAY" becomes CALDAY in /BI0/SCALDAY.
        const std::string f = std::string(t).substr(1);
        w.DataElement("/BI0/OI" + f, "RSDATE", "DATS", 8, 0, f);
        db.Row("RSDIOBJ", {t, "A", "TIM", f, "ACT"});
        db.Row("RSDTIM", {t, "A", t});
        w.Texts("RSDIOBJT", t, f);
        w.Table("/BI0/S" + f, "TRANSP", {{f, true, "/BI0/OI" + f}, {"SID", false, "RSSID"}});
    }
    w.DataElement("/BI0/OICURRENCY", "RSOBJVERS", "CHAR", 1, 0, "Currency");
    db.Row("RSDIOBJ", {"0CURRENCY", "A", "UNI", "CURRENCY", "ACT"});
    db.Row("RSDUNI", {"0CURRENCY", "A", "0CURRENCY"});
    w.Texts("RSDIOBJT", "0CURRENCY", "Currency");
    w.Table("/BI0/SCURRENCY", "TRANSP", {{"CURRENCY", true, "/BI0/OICURRENCY"}, {"SID", false, "RSSID"}});

    // InfoAreas: ten top areas with four below each.
    std::vector<std::string> areas;
    for (int a = 1; a <= 10; ++a) {
        const std::string top = "ZAREA" + Num(a, 2);
        db.Row("RSDAREA", {top, "A", " "});
        w.Texts("RSDAREAT", top, "Area " + std::to_string(a));
        for (int b = 1; b <= 4; ++b) {
            const std::string sub = top + "_" + std::to_string(b);
            db.Row("RSDAREA", {sub, "A", top});
            w.Texts("RSDAREAT", sub, "Area " + std::to_string(a) + "." + std::to_string(b));
            // Just the 40 lower areas are collected, so cubes and ODS objects never hang directly
            // below a top area. Cube 1 takes areas[1], ZAREA01_2, and cube 40 wraps to areas[0].
            areas.push_back(sub);
        }
    }
    // InfoCubes: three characteristic dimensions of four characteristics, time, unit and package.
    for (std::int64_t c = 1; c <= size.InfoCubes; ++c) {
        const std::string cube = "ZCUBE" + Num(c, 4), fact = "/BIC/F" + cube;
        db.Row("RSDCUBE", {cube, "A", "B", areas[size_t(c) % areas.size()]});
        w.Texts("RSDCUBET", cube, "Cube " + std::to_string(c));
        std::vector<Field> factFields;
        int posit = 0;
        // Besides writing the dimension table and its metadata, each call advances posit and adds
        // a key to factFields. The order of the calls thus sets the dimension positions and the
        // key order of the fact table: P, T, U, 1, 2, 3.
        auto dimension = [&](const std::string& ASuffix, const std::vector<std::string>& ASids) {
            const std::string dim = cube + ASuffix;
            std::vector<Field> fields{{"DIMID", true, "RSDIMID"}};
            for (const std::string& s : ASids)
                fields.push_back({"SID_" + s, false, "RSSID"});
            w.Table("/BIC/D" + dim, "TRANSP", fields);
            db.Row("RSDDIME", {cube, "A", dim, Num(++posit, 4)});
            db.Row("RSDDIMET", {cube, dim, "E", "A", "Dim " + ASuffix, "Dimension " + ASuffix});
            db.Row("RSDDIMET", {cube, dim, "D", "A", "Dim " + ASuffix, "Dimension " + ASuffix + " (D)"});
            factFields.push_back({"KEY_" + dim, true, "RSDIMID"});
        };
        dimension("P", {"0REQUID"});
        dimension("T", {"0CALDAY", "0CALMONTH"});
        dimension("U", {"0CURRENCY"});
        for (int d = 1; d <= 3; ++d) {
            std::vector<std::string> sids;
            // Each cube takes the next block of 12 characteristics: cube 1 starts at 1 * 12 + 1 *
            // 4 + 0 = 16, plus 1, so ZC000017 to ZC000028, and cube 2 goes on at ZC000029. Within
            // a cube they differ as long as there are at least 12.
            for (int k = 0; k < 4; ++k)
                sids.push_back(charName((c * 12 + d * 4 + k) % chars + 1));
            dimension(std::to_string(d), sids);
        }
        // Added after the six dimension keys, which makes a fact table of 11 fields with the keys
        // in front.
        for (int k = 1; k <= 5; ++k)
            factFields.push_back({"ZKF" + std::to_string(k), false, "/BIC/OIZKF" + std::to_string(k)});
        w.Table(fact, "TRANSP", factFields);
    }
    // ODS objects: a document key and a few characteristics and key figures.
    for (std::int64_t o = 1; o <= size.ODSObjects; ++o) {
        const std::string ods = "ZODS" + Num(o, 4);
        db.Row("RSDODSO", {ods, "A", areas[size_t(o) % areas.size()]});
        w.Texts("RSDODSOT", ods, "ODS object " + std::to_string(o));
        std::vector<Field> fields{{"DOC_NUMBER", true, "RSDIMID"}};
        // Four neighbouring characteristics, wrapping like the cubes' choice: ODS object 1 gets
        // numbers 5 to 8.
        for (int k = 0; k < 4; ++k)
            fields.push_back({fieldName((o * 4 + k) % chars + 1), false, "/BIC/OI" + charName((o * 4 + k) % chars + 1)});
        fields.push_back({"ZKF1", false, "/BIC/OIZKF1"});
        w.Table("/BIC/A" + ods + "00", "TRANSP", fields);
    }
    // Ends the transaction opened in the Db constructor, before the destructor closes the
    // connection.
    db.Exec("COMMIT");
    return db.Counts;
}

} // namespace sapbwsource
