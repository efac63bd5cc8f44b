/*
 * Builds a SQLite file under a temporary name, filled from SQL text or by arithmetic on row
 * numbers, and renames it once complete. Target owns the connection and the unfinished file, each
 * Inserter holds one prepared statement and counts its rows, and Shape works out names and
 * references. GenerateSynthetic lets Shape check the size before a file is opened, then writes in
 * one transaction. Inserters must be gone before Finish, because SQLite refuses to close a
 * connection that still has prepared statements.
 */
#include "PsoftSourceGenerator.h"

#include "PsoftSourceSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace psoftsource {

const char* SchemaSql()
{
    return kPsoftSourceSchemaSql;
}

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// The new file is written under a temporary name and renamed once complete, so a failed run never
// leaves a half-filled source under the name callers look for.
class Target
{
public:
    explicit Target(const std::string& file) : final(file), part(file + ".part")
    {
        // Clears a part file left by an interrupted run; opening would otherwise reuse it with its
        // tables in place.
        std::filesystem::remove(part);
        if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail("cannot create " + part);
        // Without a journal SQLite cannot roll back, which is acceptable because a part file that
        // fails is thrown away whole. The negative cache size counts KiB, so this is 256 MiB.
        Run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY; "
            "PRAGMA cache_size=-262144; PRAGMA locking_mode=EXCLUSIVE;",
            "settings");
        Run(SchemaSql(), "PSoftSourceSchema.sql");
    }
    ~Target()
    {
        sqlite3_close(db);
        if (!done) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
        }
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    sqlite3* Db() const { return db; }

    void Run(const char* sql, const std::string& what)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(db);
            // Freed only after the text is copied, and before Fail, which throws.
            sqlite3_free(message);
            Fail(what + ": " + text);
        }
    }

    // Call it after the commit. The done flag is set last, so if closing or renaming throws, the
    // destructor still removes the part file.
    void Finish()
    {
        if (sqlite3_close(db) != SQLITE_OK)
            Fail("cannot close " + part);
        db = nullptr;
        std::filesystem::rename(part, final);
        done = true;
    }

private:
    std::string final, part;
    sqlite3* db = nullptr;
    bool done = false;
};

std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Fail("cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A value bound to one column: text, integer or NULL.
struct Value
{
    // Text is viewed, not copied, so it must live until Add returns; temporaries in the braced
    // list do.
    Value(std::string_view t) : text(t), isText(true) {}
    Value(const std::string& t) : text(t), isText(true) {}
    Value(const char* t) : text(t), isText(true) {}
    Value(std::int64_t n) : number(n) {}
    // The literal 0 needs this exact match. Without it, 0 would convert equally well to a 64-bit
    // integer and to a null const char*, and the call would be ambiguous.
    Value(int n) : number(n) {}
    std::string_view text;
    std::int64_t number = 0;
    bool isText = false;
};

// One prepared INSERT of all columns of a table; counts the rows it adds.
class Inserter
{
public:
    // Looking up the table creates its count at zero, so a table without rows is still reported.
    // The reference stays valid while other Inserters add tables, because std::map does not move
    // its entries. AColumns must equal the table's column count or preparing fails.
    Inserter(sqlite3* ADb, const char* ATable, int AColumns, RowCounts& ACounts) : db(ADb), rows(ACounts[ATable])
    {
        std::string sql = std::string("INSERT INTO ") + ATable + " VALUES (";
        for (int i = 0; i < AColumns; ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            Fail(sql + ": " + sqlite3_errmsg(db));
    }
    ~Inserter() { sqlite3_finalize(stmt); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    void Add(std::initializer_list<Value> values)
    {
        int i = 0;
        // SQLite numbers parameters from 1. A reset keeps the old bindings, so a list shorter than
        // the table would repeat values of the previous row; pass one value per column.
        for (const Value& v : values) {
            ++i;
            if (v.isText)
                sqlite3_bind_text(stmt, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(stmt, i, v.number);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            Fail(std::string("insert failed: ") + sqlite3_errmsg(db));
        ++rows;
        sqlite3_reset(stmt);
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    std::int64_t& rows;
};

// The width is a minimum, filled with zeros: "REC", 12 and 7 give REC0000012, and a value with
// more digits makes a longer name.
std::string Padded(const char* prefix, std::int64_t value, int width)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%0*lld", prefix, width, static_cast<long long>(value));
    return buffer;
}

struct FieldType
{
    int Type, Length, Decimals;
};

// Field types in turn: CHAR 10, CHAR 30, NUM 8, SIGNED 15.2, DATE, DATETIME, CHAR 1, LONG.
constexpr FieldType kTypes[] = {{0, 10, 0}, {0, 30, 0}, {2, 8, 0}, {3, 15, 2},
                                {4, 10, 0}, {6, 26, 0}, {0, 1, 0}, {1, 0, 0}};

// The shape of the synthetic dictionary. Sub-records hold kSubFields fields of their own, drawn from the
// last kSubPool field definitions, which no record uses directly; every tenth record embeds one of them.
class Shape
{
public:
    static constexpr int kSubFields = 4;
    static constexpr std::int64_t kSubPool = 1000;
    static constexpr std::int64_t kStride = 101;

    explicit Shape(const SyntheticSize& s) : size(s)
    {
        // Rejecting zero records also guards the division below, and four fields per record keep
        // the own-field count from going negative when an embedded sub-record's fields are taken
        // off.
        if (s.Records < 1 || s.RecordFields < 4 * s.Records)
            Fail("a synthetic source needs at least one record and four fields per record");
        PerRecord = s.RecordFields / s.Records;
        // The defaults give 1000000 / 50000 = 20 fields per record and so need 1000 + 101 * 20 + 1
        // = 3021 definitions. The modulus in OwnField then exceeds each offset j * kStride, which
        // keeps one record's fields distinct.
        if (s.Fields < kSubPool + kStride * PerRecord + 1)
            Fail("too few field definitions for " + std::to_string(PerRecord) + " fields per record");
        SubRecords = std::max<std::int64_t>(1, s.Records / 100);
    }

    static std::string Record(std::int64_t i) { return Padded("REC", i, 7); }
    static std::string SubRecord(std::int64_t i) { return Padded("SBR", i, 7); }
    static std::string Field(std::int64_t i) { return Padded("FLD", i, 6); }
    static bool EmbedsSubRecord(std::int64_t record) { return record % 10 == 0; }
    // The sub-record that record embeds.
    std::int64_t SubRecordOf(std::int64_t record) const { return (record / 10 - 1) % SubRecords + 1; }
    // Field definition of a record's own field j (distinct for the fields of one record).
    std::int64_t OwnField(std::int64_t record, std::int64_t j) const
    {
        // With the default 20000 definitions the modulus is 19000: record 1 uses 38, 139, 240 and
        // so on, and 19001 to 20000 stay reserved for sub-records.
        return 1 + (record * 37 + j * kStride) % (size.Fields - kSubPool);
    }
    std::int64_t SubField(std::int64_t sub, int j) const
    {
        // With the defaults sub-record 1 takes definitions 19005 to 19008. Sub-record 250 wraps to
        // 19001, and 251 shares its fields with sub-record 1.
        return size.Fields - kSubPool + 1 + (sub * kSubFields + j) % kSubPool;
    }
    static std::string Owner(std::int64_t record)
    {
        // Record 97 gets a blank owner and record 205 gets O005. Owners stay within O000 to O099,
        // the values that receive translate texts below.
        return record % 97 == 0 ? std::string(" ") : Padded("O", record % 100, 3);
    }

    const SyntheticSize& size;
    std::int64_t PerRecord = 0;
    std::int64_t SubRecords = 0;
};

} // namespace

void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles)
{
    Target target(file);
    // Run stops at the first failing statement and puts the file name in the error; Finish is then
    // skipped and an existing target file stays as it was.
    for (const std::string& sql : sqlFiles)
        target.Run(ReadText(sql).c_str(), sql);
    target.Finish();
}

RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size)
{
    const Shape shape(size);
    Target target(file);
    RowCounts counts;
    sqlite3* db = target.Db();
    target.Run("BEGIN", "begin");
    {
        Inserter dbfield(db, "PSDBFIELD", 5, counts);
        Inserter label(db, "PSDBFLDLABL", 5, counts);
        Inserter labelLang(db, "PSDBFLDLABLLANG", 5, counts);
        for (std::int64_t f = 1; f <= size.Fields; ++f) {
            const FieldType& t = kTypes[f % std::size(kTypes)];
            const std::string name = Shape::Field(f);
            const std::string eng = "Field " + std::to_string(f);
            const std::string ger = "Feld " + std::to_string(f);
            dbfield.Add({name, t.Type, t.Length, t.Decimals, "Synthetic field definition " + std::to_string(f)});
            label.Add({name, name, eng, eng.substr(0, 15), 1});
            labelLang.Add({name, name, "GER", ger, ger.substr(0, 15)});
        }
    }
    {
        Inserter recdefn(db, "PSRECDEFN", 9, counts);
        Inserter recLang(db, "PSRECDEFNLANG", 3, counts);
        Inserter recfield(db, "PSRECFIELD", 7, counts);
        Inserter key(db, "PSKEYDEFN", 5, counts);
        for (std::int64_t r = 1; r <= size.Records; ++r) {
            const std::string name = Shape::Record(r);
            // Every twentieth record is the language record of the one before it; every third names the one
            // before it as its parent.
            const std::string lang = (r + 1) % 20 == 0 ? Shape::Record(r + 1) : std::string(" ");
            const std::string parent = r % 3 == 0 ? Shape::Record(r - 1) : std::string(" ");
            recdefn.Add({name, 0, " ", lang, parent, Shape::Owner(r), shape.PerRecord, "Record " + std::to_string(r),
                         "Synthetic record " + std::to_string(r)});
            recLang.Add({name, "GER", "Satz " + std::to_string(r)});
            const bool embeds = Shape::EmbedsSubRecord(r);
            // The sub-record's fields count towards PerRecord, so with 20 fields record 10 has 16
            // of its own.
            const std::int64_t own = embeds ? shape.PerRecord - Shape::kSubFields : shape.PerRecord;
            int fieldNum = 0;
            for (std::int64_t j = 0; j < own; ++j) {
                const std::string field = Shape::Field(shape.OwnField(r, j));
                const bool isKey = j < 2;
                // The fifth field of every second record prompts an earlier record.
                const std::string edit = j == 4 && r % 2 == 0 ? Shape::Record(r / 2) : std::string(" ");
                recfield.Add({name, field, ++fieldNum, isKey ? 257 : (j == 2 ? 256 : 0), edit, " ", "N"});
                if (isKey)
                    key.Add({name, "_", j + 1, field, 1});
                // Positions in this index start again at 1, so j values 2 and 3 become 1 and 2.
                if (r % 5 == 0 && (j == 2 || j == 3))
                    key.Add({name, "A", j - 1, field, 1});
                // In record 10 the sub-record follows the two key fields at position 3 and the
                // next own field moves to 4, which is why fieldNum runs apart from j.
                if (embeds && j == 1)
                    recfield.Add({name, Shape::SubRecord(shape.SubRecordOf(r)), ++fieldNum, 0, " ", " ", "Y"});
            }
        }
        for (std::int64_t s = 1; s <= shape.SubRecords; ++s) {
            const std::string name = Shape::SubRecord(s);
            recdefn.Add({name, 3, " ", " ", " ", " ", Shape::kSubFields, "Sub-record " + std::to_string(s), " "});
            for (int j = 0; j < Shape::kSubFields; ++j)
                recfield.Add({name, Shape::Field(shape.SubField(s, j)), j + 1, 0, " ", " ", "N"});
        }
    }
    {
        Inserter xlat(db, "PSXLATITEM", 6, counts);
        Inserter xlatLang(db, "PSXLATITEMLANG", 6, counts);
        for (int o = 0; o < 100; ++o) {
            const std::string value = Padded("O", o, 3);
            xlat.Add({"OBJECTOWNERID", value, "1900-01-01", "A", "Owner " + std::to_string(o), "Owner"});
            // O000, O010 and so on up to O090 get no German text, leaving 90 of the 100 owners
            // translated.
            if (o % 10 != 0)
                xlatLang.Add({"OBJECTOWNERID", value, "1900-01-01", "GER", "Bereich " + std::to_string(o), "Bereich"});
        }
    }
    target.Run("COMMIT", "commit");
    target.Finish();
    return counts;
}

} // namespace psoftsource
