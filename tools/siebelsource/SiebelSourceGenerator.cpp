/*
 * Fills a new SQLite file with repository tables, from SQL files or from computed rows. Both ways
 * build a Target, which creates the schema in a side file, and end with its Finish, which closes
 * the database and renames the file. In the computed way, Inserters on the Target's connection add
 * the rows and count them in one shared RowCounts. They must be destroyed before Finish, since
 * SQLite refuses to close a connection with open statements. Rows refer to one another by ids and
 * names rebuilt from running numbers, so a changed pattern must change wherever it is built.
 */
#include "SiebelSourceGenerator.h"

#include "SiebelSourceSchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace siebelsource {

const char* SchemaSql()
{
    return kSiebelSourceSchemaSql;
}

namespace {

// Once a Target is built, a throw unwinds the Inserters of the inner blocks first and the Target
// last, so its destructor can close the database and remove the part file.
[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// The new file is written under a temporary name and renamed once complete, so a failed run never leaves
// a half-filled source under the name callers look for.
class Target
{
public:
    explicit Target(const std::string& file) : final(file), part(file + ".part")
    {
        // A part file left by an interrupted run would already hold tables, and the schema has to
        // meet an empty database.
        std::filesystem::remove(part);
        if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail("cannot create " + part);
        // Journal and disk syncs are given up for speed: a half-written file is thrown away
        // anyway, so nothing needs rolling back. The negative cache size counts in KiB, here 256
        // MiB.
        Run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY; "
            "PRAGMA cache_size=-262144; PRAGMA locking_mode=EXCLUSIVE;",
            "settings");
        Run(SchemaSql(), "SiebelSourceSchema.sql");
    }
    ~Target()
    {
        sqlite3_close(db);
        if (!done) {
            // The overload with an error code is used because a destructor may run during
            // unwinding, where a second exception would end the program.
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
        }
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    sqlite3* Db() const { return db; }

    void Run(const char* sql, const std::string& what)
    {
        // SQLite allocates the message, so its text is copied before sqlite3_free. Where it gives
        // none, the connection's last error stands in.
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            Fail(what + ": " + text);
        }
    }

    void Finish()
    {
        // Closing comes before the rename so that the file is complete under its final name. It
        // fails while a prepared statement is still open.
        if (sqlite3_close(db) != SQLITE_OK)
            Fail("cannot close " + part);
        // The destructor closes db again; on a null pointer that does nothing.
        db = nullptr;
        std::filesystem::rename(part, final);
        // Set last: if the rename throws, the destructor still removes the part file.
        done = true;
    }

private:
    std::string final, part;
    sqlite3* db = nullptr;
    bool done = false;
};

// A value bound to one column: text, integer or NULL (an empty optional text).
struct Value
{
    // Only a view of the text is kept. The string has to live until Add returns, which temporaries
    // inside the braced list of the same call do.
    Value(std::string_view t) : text(t), kind(Text) {}
    Value(const std::string& t) : text(t), kind(Text) {}
    // A null pointer is the one way to get NULL. An empty std::string is bound as empty text,
    // which is why callers turn an empty id into Value(nullptr) themselves.
    Value(const char* t) : text(t ? t : ""), kind(t ? Text : Null) {}
    Value(std::int64_t n) : number(n), kind(Number) {}
    Value(int n) : number(n), kind(Number) {}
    enum Kind { Text, Number, Null };
    std::string_view text;
    std::int64_t number = 0;
    Kind kind;
};

// One prepared INSERT of all columns of a table; counts the rows it adds.
class Inserter
{
public:
    // Looking up the table in ACounts creates its entry at 0, so a table without rows is still
    // reported. The reference stays valid while other tables are added, because std::map does not
    // move its entries; ACounts must outlive the Inserter.
    Inserter(sqlite3* ADb, const char* ATable, int AColumns, RowCounts& ACounts) : db(ADb), rows(ACounts[ATable])
    {
        // No column names are given, so the values of Add must follow the column order of the
        // schema, and AColumns must equal the table's column count. Three columns give "VALUES
        // (?,?,?)".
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
        for (const Value& v : values) {
            // SQLite numbers parameters from 1, so the counter moves before the bind.
            ++i;
            if (v.kind == Value::Text)
                sqlite3_bind_text(stmt, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
            else if (v.kind == Value::Number)
                sqlite3_bind_int64(stmt, i, v.number);
            else
                sqlite3_bind_null(stmt, i);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            Fail(std::string("insert failed: ") + sqlite3_errmsg(db));
        ++rows;
        // A reset readies the statement for the next row but keeps the bound values. Add therefore
        // needs a value for every column, NULL included, or the one from the row before would be
        // written again.
        sqlite3_reset(stmt);
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    std::int64_t& rows;
};

std::string ReadText(const std::string& file)
{
    // Binary mode hands the bytes to SQLite unchanged. An empty file gives an empty string, which
    // runs as no statement at all.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Fail("cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pads the number to seven digits, so Id("T", 12) is "T0000012". Larger numbers just get longer
// and stay unique within their prefix.
std::string Id(const char* prefix, std::int64_t value)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%07lld", prefix, static_cast<long long>(value));
    return buffer;
}

struct ColumnType
{
    const char* Type;
    int Length, Scale;
    const char* FieldType;
};

// Column types in turn, with the field type of a business-component field on such a column.
constexpr ColumnType kTypes[] = {{"V", 30, 0, "DTYPE_TEXT"},   {"V", 100, 0, "DTYPE_TEXT"},
                                 {"N", 22, 7, "DTYPE_NUMBER"}, {"N", 22, 0, "DTYPE_INTEGER"},
                                 {"D", 7, 0, "DTYPE_DATE"},    {"T", 7, 0, "DTYPE_DATETIME"},
                                 {"C", 1, 0, "DTYPE_BOOL"},    {"V", 15, 0, "DTYPE_ID"}};
// Together 500 rows of values: 50 types with 10 values each.
constexpr int kLovTypes = 50;
constexpr int kLovValues = 10;
constexpr int kFieldsPerBusComp = 10;
constexpr int kBusCompsPerObject = 10;
constexpr int kViewsPerScreen = 10;
constexpr int kScreensPerApplication = 20;

} // namespace

// The files run one after the other on the same connection, with no transaction around them, so a
// file may bring its own. The path is passed as the name of the step and thus starts the error
// message. When one file fails, a source already standing under the final name is left as it was.
void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles)
{
    Target target(file);
    for (const std::string& sql : sqlFiles)
        target.Run(ReadText(sql).c_str(), sql);
    target.Finish();
}

RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size)
{
    // The table count is tested first, as it is the divisor below. Three columns are the least,
    // because the secondary index takes columns 2 and 3.
    if (size.Tables < 1 || size.Columns < 3 * size.Tables || size.BusComps < 1)
        Fail("a synthetic source needs at least one table, three columns per table and one business component");
    // The division drops the remainder: 100 tables with 350 columns get 3 columns each, 300 in
    // all.
    const std::int64_t perTable = size.Columns / size.Tables;
    const std::string repo = kSyntheticRepositoryId;
    Target target(file);
    RowCounts counts;
    sqlite3* db = target.Db();
    // One transaction holds all rows; otherwise SQLite would run a transaction of its own for each
    // insert.
    target.Run("BEGIN", "begin");
    Inserter(db, "S_REPOSITORY", 3, counts).Add({repo, "Synthetic Repository", "N"});
    {
        Inserter table(db, "S_TABLE", 6, counts);
        Inserter column(db, "S_COLUMN", 17, counts);
        Inserter index(db, "S_INDEX", 6, counts);
        Inserter indexColumn(db, "S_INDEX_COLUMN", 6, counts);
        for (std::int64_t t = 1; t <= size.Tables; ++t) {
            const std::string tid = Id("T", t);
            table.Add({tid, repo, Id("S_T", t), "Table " + std::to_string(t), "Synthetic table " + std::to_string(t),
                       "N"});
            for (std::int64_t c = 1; c <= perTable; ++c) {
                // Column ids run on over the tables: with 20 columns per table, column 2 of table
                // 3 is C0000042. The index columns below build the same number to point at their
                // column.
                const std::string cid = Id("C", (t - 1) * perTable + c);
                // The remainder starts the types over after eight columns: column 3 takes entry 3,
                // column 8 entry 0. Columns 1 and 2 do not use the entry and are written as 15
                // characters of text.
                const ColumnType& type = kTypes[c % std::size(kTypes)];
                const bool key = c == 1;
                // The second column refers to the table before (a row id like the key); every seventh column,
                // from the third, has a list of values.
                const bool id = c <= 2;
                // The first table has no table before it, so its second column refers to nothing.
                const std::string fkey = c == 2 && t > 1 ? Id("T", t - 1) : std::string();
                // Columns 3, 10, 17 and so on. The type number stays within 0 to 49, the range
                // written to S_LST_OF_VAL below; table 1, column 3 gets LOV_0000004.
                const std::string lov = c % 7 == 3 ? Id("LOV_", (t + c) % kLovTypes) : std::string();
                column.Add({cid, repo, tid, key ? std::string("ROW_ID") : Id("COL_", c), "Column " + std::to_string(c),
                            nullptr, c, key ? "Y" : "N", key || c == 2 ? "Y" : "N",
                            fkey.empty() ? Value(nullptr) : Value(fkey), lov.empty() ? Value(nullptr) : Value(lov),
                            id ? "V" : type.Type, id ? 15 : type.Length, id ? 0 : type.Scale,
                            lov.empty() ? Value(nullptr) : Value("Y"), nullptr, "N"});
            }
            index.Add({Id("IP", t), repo, tid, Id("S_T", t) + "_P1", "Y", "N"});
            indexColumn.Add({Id("ICP", t), repo, Id("IP", t), Id("C", (t - 1) * perTable + 1), 1, "N"});
            index.Add({Id("IM", t), repo, tid, Id("S_T", t) + "_M1", "N", "N"});
            // Two rows per index, numbered without a clash: table 1 uses ICM numbers 2 and 3,
            // table 2 uses 4 and 5. The position in the index is c - 1, so 1 and 2.
            for (int c = 2; c <= 3; ++c)
                indexColumn.Add({Id("ICM", t * 2 + c - 2), repo, Id("IM", t), Id("C", (t - 1) * perTable + c), c - 1,
                                 "N"});
        }
    }
    {
        Inserter lov(db, "S_LST_OF_VAL", 8, counts);
        // Types count from 0 and values from 1, so type 0 gets the ids L 1 to 10 and type 1 gets
        // 11 to 20.
        for (int l = 0; l < kLovTypes; ++l)
            for (int v = 1; v <= kLovValues; ++v)
                lov.Add({Id("L", l * kLovValues + v), Id("LOV_", l), nullptr, "Value " + std::to_string(v),
                         "Value " + std::to_string(v) + " of type " + std::to_string(l), v, "ENU", "Y"});
    }
    // Rounded up, so a last object takes the rest: 25 components make 3 objects.
    const std::int64_t objects = (size.BusComps + kBusCompsPerObject - 1) / kBusCompsPerObject;
    {
        Inserter buscomp(db, "S_BUSCOMP", 6, counts);
        Inserter field(db, "S_FIELD", 15, counts);
        Inserter join(db, "S_JOIN", 6, counts);
        for (std::int64_t b = 1; b <= size.BusComps; ++b) {
            const std::string bid = Id("B", b);
            // Components go round the tables: with 3 tables, component 4 is back on table 1. The
            // joined table is the next one, after the last the first again; a single table is
            // joined to itself.
            const std::int64_t t = (b - 1) % size.Tables + 1;
            const std::int64_t other = t % size.Tables + 1;
            buscomp.Add({bid, repo, "Business Component " + std::to_string(b), Id("S_T", t), nullptr, "N"});
            join.Add({Id("J", b), repo, bid, "Other", Id("S_T", other), "N"});
            for (int f = 1; f <= kFieldsPerBusComp; ++f) {
                // Wraps round where a table has fewer columns than there are fields: with 3
                // columns, field 4 uses column 1 again. Fields name their column instead of giving
                // its id, so the name is built as it was for S_COLUMN.
                const std::int64_t c = (f - 1) % perTable + 1;
                const ColumnType& type = kTypes[c % std::size(kTypes)];
                const std::string name = "Field " + std::to_string(f);
                const std::string col = c == 1 ? std::string("ROW_ID") : Id("COL_", c);
                const std::string fid = Id("F", (b - 1) * kFieldsPerBusComp + f);
                // Field 9 is calculated, field 10 goes over a link to many values, and field 8
                // reads through the join "Other" written above. The joined table has the column
                // too, as all tables get the same number of them.
                if (f == 9)
                    field.Add({fid, repo, bid, name, nullptr, nullptr, "Y", "Y", "[Field 2] + [Field 3]", "N", nullptr,
                               nullptr, "DTYPE_TEXT", nullptr, "N"});
                else if (f == 10)
                    field.Add({fid, repo, bid, name, nullptr, nullptr, "N", "N", nullptr, "Y", "Other Link", "Field 2",
                               "DTYPE_TEXT", nullptr, "N"});
                else
                    field.Add({fid, repo, bid, name, f == 8 ? Value("Other") : Value(nullptr), col, "N", "N", nullptr,
                               "N", nullptr, nullptr, type.FieldType, nullptr, "N"});
            }
        }
        Inserter busobj(db, "S_BUSOBJ", 4, counts);
        Inserter bocomp(db, "S_BOCOMP", 5, counts);
        for (std::int64_t o = 1; o <= objects; ++o) {
            busobj.Add({Id("O", o), repo, "Business Object " + std::to_string(o), "N"});
            for (int i = 0; i < kBusCompsPerObject; ++i) {
                const std::int64_t b = (o - 1) * kBusCompsPerObject + i + 1;
                // The last object may not be full: with 25 components, numbers 26 to 30 are left
                // out.
                if (b <= size.BusComps)
                    bocomp.Add({Id("BOC", b), repo, Id("O", o), "Business Component " + std::to_string(b), "N"});
            }
        }
    }
    {
        // Screens and applications are rounded up like the objects: 25 components give 3 objects,
        // 6 views, 1 screen and 1 application.
        const std::int64_t views = objects * 2;
        const std::int64_t screens = (views + kViewsPerScreen - 1) / kViewsPerScreen;
        const std::int64_t applications = (screens + kScreensPerApplication - 1) / kScreensPerApplication;
        Inserter view(db, "S_VIEW", 5, counts);
        Inserter screen(db, "S_SCREEN", 4, counts);
        Inserter screenView(db, "S_SCREEN_VIEW", 5, counts);
        Inserter application(db, "S_APPLICATION", 4, counts);
        Inserter menu(db, "S_SCR_MENU_ITEM", 5, counts);
        for (std::int64_t v = 1; v <= views; ++v) {
            // Two views in a row share an object: views 3 and 4 both show object 2.
            view.Add({Id("V", v), repo, "View " + std::to_string(v),
                      "Business Object " + std::to_string((v - 1) / 2 + 1), "N"});
            screenView.Add({Id("SV", v), repo, Id("S", (v - 1) / kViewsPerScreen + 1), "View " + std::to_string(v),
                            "N"});
        }
        for (std::int64_t s = 1; s <= screens; ++s)
            screen.Add({Id("S", s), repo, "Screen " + std::to_string(s), "N"});
        // Every application shows its own screens; the first application shows every screen as well.
        for (std::int64_t a = 1; a <= applications; ++a)
            application.Add({Id("A", a), repo, "Application " + std::to_string(a), "N"});
        for (std::int64_t s = 1; s <= screens; ++s) {
            const std::int64_t a = (s - 1) / kScreensPerApplication + 1;
            menu.Add({Id("M", s), repo, Id("A", a), "Screen " + std::to_string(s), "N"});
            // Screens 1 to 20 already belong to the first application and get one row. Screen 21
            // gets two, one for application 2 and one for application 1, whose own prefix keeps
            // the ids apart.
            if (a != 1)
                menu.Add({Id("MA", s), repo, Id("A", 1), "Screen " + std::to_string(s), "N"});
        }
    }
    // The blocks above have ended by now, so their statements are finalized before the commit and
    // the close in Finish.
    target.Run("COMMIT", "commit");
    target.Finish();
    return counts;
}

} // namespace siebelsource
