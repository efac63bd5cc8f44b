/*
 * Creates SAP dictionary source databases, either from given SQL files or as a synthetic
 * dictionary computed from a few sizes. Both entry points work on a NewDatabase, which fills a
 * ".part" file and renames it on Commit. For the synthetic one, Layout answers by arithmetic which
 * fields, keys, data elements and domains belong together, so the Write functions can refer to
 * each other's rows without reading anything back. They send their rows through Insert objects
 * that share one RowCounts. Those objects must be gone before Commit, because SQLite does not
 * close a connection with live statements.
 */
#include "SapSourceGenerator.h"

#include "SapSourceSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace sapsource {

const char* SchemaSql()
{
    return kSapSourceSchemaSql;
}

namespace {

// A new database file written beside its final name and moved there once complete, so that a failed
// or interrupted run never leaves a half-filled source under the name callers look for.
class NewDatabase
{
public:
    explicit NewDatabase(const std::string& file) : target(file), part(file + ".part")
    {
        // Removes what an interrupted earlier run may have left, so that the schema is applied to
        // an empty file.
        std::filesystem::remove(part);
        if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail("cannot create " + part);
        // Journal and disk syncs can be off because a failed run throws the part file away instead
        // of repairing it. The negative cache size counts in KiB: 262144 KiB are 256 MiB.
        Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY; "
             "PRAGMA cache_size=-262144; PRAGMA locking_mode=EXCLUSIVE;",
             "settings");
        Exec(SchemaSql(), "SAPSourceSchema.sql");
    }
    ~NewDatabase()
    {
        // Closed before the removal below, since some platforms can't delete an open file. After a
        // Commit the pointer is null and the close does nothing.
        sqlite3_close(db);
        if (!committed) {
            // The error_code form of remove doesn't throw on a file system error, which matters in
            // a destructor that may run during another exception.
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
        }
    }
    // A copy would close the same connection and remove the same part file a second time.
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    sqlite3* Handle() const { return db; }

    // Runs one or more statements; what goes in front of the error text, so a failing SQL file is
    // named in the message.
    void Exec(const char* sql, const std::string& what)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // Copied before the free, because Fail throws and nothing after it would run.
            const std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            Fail(what + ": " + text);
        }
    }

    // Closes the file and gives it its final name.
    void Commit()
    {
        // Fails with SQLITE_BUSY while an Insert on this connection still exists, so the callers
        // let theirs go out of scope first.
        if (sqlite3_close(db) != SQLITE_OK)
            Fail("cannot close " + part);
        // Keeps the destructor from closing the connection again.
        db = nullptr;
        // Replaces an older file of that name. The flag is set after the rename, so if the rename
        // throws, the destructor still removes the part file.
        std::filesystem::rename(part, target);
        committed = true;
    }

    // Static, so that ReadFile, Insert and Layout can report errors without a database at hand.
    [[noreturn]] static void Fail(const std::string& message) { throw std::runtime_error(message); }

private:
    std::string target, part;
    sqlite3* db = nullptr;
    bool committed = false;
};

std::string ReadFile(const std::string& file)
{
    // Binary mode passes the bytes on unchanged, with no line end conversion.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        NewDatabase::Fail("cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One prepared INSERT of all columns of a table, bound from text values (a null pointer binds NULL);
// counts the rows it adds.
class Insert
{
public:
    // Looking up the counter creates it, so a table that gets no rows is still listed with 0. Two
    // Insert objects on one table, as for TADIR in WriteViews and WriteHierarchy, add to the same
    // counter. ACounts must outlive the object.
    Insert(sqlite3* ADb, const char* ATable, int AColumns, RowCounts& ACounts, bool AOrIgnore = false)
        : db(ADb), count(ACounts[ATable])
    {
        std::string sql = std::string(AOrIgnore ? "INSERT OR IGNORE INTO " : "INSERT INTO ") + ATable + " VALUES (";
        for (int i = 0; i < AColumns; ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            NewDatabase::Fail(sql + ": " + sqlite3_errmsg(db));
    }
    ~Insert() { sqlite3_finalize(stmt); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Expects exactly as many values as the statement has columns. A shorter list would leave the
    // previous row's bindings in place, and those point to text that may be gone.
    void Row(std::initializer_list<std::string_view> values)
    {
        int i = 0;
        for (std::string_view v : values) {
            ++i;
            // A default string_view has a null data pointer and becomes NULL; an empty std::string
            // has a valid one and is stored as empty text.
            if (v.data() == nullptr)
                sqlite3_bind_null(stmt, i);
            else
                sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            NewDatabase::Fail(std::string("insert failed: ") + sqlite3_errmsg(db));
        // Adds 1 for a stored row and 0 for one that INSERT OR IGNORE skipped, so the counts match
        // what is in the table.
        count += sqlite3_changes(db);
        sqlite3_reset(stmt);
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    std::int64_t& count;
};

// Zero-padded decimal text, as SAP keeps numeric-character (NUMC) values.
std::string Num(std::int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

// Name("ZT", 42) gives "ZT0000042". The fixed width keeps names of one kind equally long and
// sorted by number.
std::string Name(const char* prefix, std::int64_t value, int width = 7)
{
    return prefix + Num(value, width);
}

// The type of a domain, copied into the data elements and fields that use it. Leng counts
// characters or digits, not bytes; IntLen derives the bytes.
struct DdicType
{
    const char* Type;
    int Leng;
    int Decimals;
    const char* IntType;
};

// Internal length as a Unicode SAP system stores it: two bytes per character, packed numbers in
// half bytes, binary integers and floats at their machine size.
int IntLen(const DdicType& t)
{
    const std::string_view type = t.Type;
    // Two digits share a byte, and the sign takes another half: CURR with 15 digits needs (15 + 2)
    // / 2 = 8 bytes, QUAN with 13 needs 7.
    if (type == "CURR" || type == "QUAN" || type == "DEC")
        return (t.Leng + 2) / 2;
    if (type == "INT4")
        return 4;
    if (type == "FLTP")
        return 8;
    // Character-like types, dates and times included: DATS with length 8 takes 16 bytes.
    return 2 * t.Leng;
}

// Types of the general domains, in turn.
constexpr DdicType kGeneralTypes[] = {
    {"CHAR", 10, 0, "C"}, {"CHAR", 40, 0, "C"}, {"NUMC", 6, 0, "N"},  {"DATS", 8, 0, "D"}, {"CURR", 15, 2, "P"},
    {"CHAR", 20, 0, "C"}, {"QUAN", 13, 3, "P"}, {"INT4", 10, 0, "X"}, {"CUKY", 5, 0, "C"}, {"UNIT", 3, 0, "C"},
    {"CHAR", 4, 0, "C"},  {"TIMS", 6, 0, "T"},  {"DEC", 9, 2, "P"},   {"LANG", 1, 0, "C"}, {"FLTP", 16, 16, "F"},
};
constexpr DdicType kClient = {"CLNT", 3, 0, "C"};
constexpr DdicType kMasterKey = {"CHAR", 10, 0, "C"};
constexpr DdicType kFixedValues = {"CHAR", 2, 0, "C"};
// For fields without a data element, which have no domain to take a type from.
constexpr DdicType kGenericField = {"CHAR", 12, 0, "C"};
constexpr int kFixedValuesPerDomain = 5;
constexpr const char* kCards[] = {"CN", "1", "C", "N"};

// The synthetic dictionary's shape: which tables are check tables, which data element and domain each
// field uses. Check tables ("masters") are every tenth table, keyed by the client and one field whose
// data element belongs to them alone; their domain names them as value table.
class Layout
{
public:
    explicit Layout(const SyntheticSize& s) : size(s)
    {
        // Two fields per table guarantee each one its client and a second key field, which check
        // tables need as the target of foreign keys.
        if (s.Tables < 1 || s.Fields < 2 * s.Tables)
            NewDatabase::Fail("a synthetic source needs at least one table and two fields per table");
        if (s.ForeignKeyShare < 0 || s.ForeignKeyShare > 0.5)
            NewDatabase::Fail("the foreign-key share must lie between 0 and 0.5");
        // Rounded up, because table 0 is a check table too: 25 tables have three, namely 0, 10 and
        // 20.
        Masters = (s.Tables + 9) / 10;
        // The lower bounds keep the divisors in GeneralElement and DomainOf above zero however
        // small the source is. With 100 tables and 2000 fields there are 10 masters, 200 data
        // elements and 50 domains.
        DataElements = std::max<std::int64_t>(s.Fields / 10, 2 * Masters + 2);
        Domains = std::max<std::int64_t>(DataElements / 4, Masters + 2);
    }

    // Data elements and domains are numbered alike: 0 is the client, 1 to Masters belong to the
    // check tables, and the rest are general ones.
    std::int64_t Masters, DataElements, Domains;

    static bool IsMaster(std::int64_t table) { return table % 10 == 0; }
    static std::int64_t MasterTable(std::int64_t master) { return master * 10; }
    std::int64_t FieldsOf(std::int64_t table) const
    {
        // The first tables take one field more until the remainder is used up: 23 fields over 10
        // tables give 3 to tables 0 to 2 and 2 to the others, so the total is exact.
        return size.Fields / size.Tables + (table < size.Fields % size.Tables ? 1 : 0);
    }
    // The client, then one (check tables) to three key fields.
    std::int64_t KeysOf(std::int64_t table) const
    {
        // Non-check tables have 2 to 4 key fields, the client included: table 5 has 2 + 5 % 3 = 4.
        // The minimum keeps a narrow table from having more keys than fields.
        return std::min(FieldsOf(table), IsMaster(table) ? std::int64_t(2) : 2 + table % 3);
    }

    static std::string TableName(std::int64_t table) { return Name("ZT", table); }
    // The keys argument must be KeysOf the same table, or key and data fields get the wrong names.
    // With four keys, positions 1 to 5 are MANDT, KEY01, KEY02, KEY03 and F005.
    static std::string FieldName(std::int64_t position, std::int64_t keys)
    {
        if (position == 1)
            return "MANDT";
        return position <= keys ? Name("KEY", position - 1, 2) : Name("F", position, 3);
    }
    static std::string DataElementName(std::int64_t element)
    {
        return element == 0 ? std::string("MANDT") : Name("ZDE", element);
    }
    static std::string DomainName(std::int64_t domain)
    {
        return domain == 0 ? std::string("MANDT") : Name("ZDO", domain);
    }

    // Shifted by one because element 0 is the client.
    std::int64_t MasterKeyElement(std::int64_t master) const { return 1 + master; }
    std::int64_t GeneralElement(std::uint64_t hash) const
    {
        // Yields a number from Masters + 1 to DataElements - 1, thus never the client or a check
        // table's key. With 10 masters and 200 elements that is 11 to 199. The remainder is taken
        // unsigned, as a large hash cast to signed first could turn negative.
        return 1 + Masters + static_cast<std::int64_t>(hash % static_cast<std::uint64_t>(DataElements - 1 - Masters));
    }
    std::int64_t DomainOf(std::int64_t element) const
    {
        // The client and the master keys have a domain of the same number, used by no other
        // element.
        if (element <= Masters)
            return element;
        // General elements share the general domains in turn: with 10 masters and 50 domains,
        // element 11 uses domain 11, element 49 uses 49 and element 50 starts over at 11.
        return 1 + Masters + (element - 1 - Masters) % (Domains - 1 - Masters);
    }
    // Every tenth general domain; with 10 masters these are 20, 30, 40 and so on.
    bool HasFixedValues(std::int64_t domain) const { return domain > Masters && (domain - Masters) % 10 == 0; }
    DdicType TypeOfDomain(std::int64_t domain) const
    {
        if (domain == 0)
            return kClient;
        if (domain <= Masters)
            return kMasterKey;
        // Tested before the general types, since a domain with fixed values would otherwise get a
        // type whose length doesn't suit the two-digit values.
        if (HasFixedValues(domain))
            return kFixedValues;
        // With 10 masters, domain 11 takes entry 1 and domain 25 comes back to entry 0 of the 15.
        return kGeneralTypes[(domain - Masters) % std::size(kGeneralTypes)];
    }

private:
    SyntheticSize size;
};

// Scatters choices without a random generator: the same pair gives the same number on every run,
// so equal sizes give equal sources. The unsigned products may overflow, which wraps by
// definition.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 29);
}

constexpr std::string_view kLanguages[] = {"E", "D"};

void WriteDomainsAndDataElements(sqlite3* db, const Layout& layout, RowCounts& counts)
{
    // Local objects, so their statements are finalized on return, before Commit closes the file.
    // The column counts must match the schema.
    Insert dd01l(db, "DD01L", 12, counts), dd01t(db, "DD01T", 5, counts);
    Insert dd07l(db, "DD07L", 7, counts), dd07t(db, "DD07T", 7, counts);
    for (std::int64_t d = 0; d < layout.Domains; ++d) {
        const DdicType t = layout.TypeOfDomain(d);
        const std::string name = Layout::DomainName(d), leng = Num(t.Leng, 6), decimals = Num(t.Decimals, 6);
        const bool values = layout.HasFixedValues(d);
        // Domain d belongs to check table d - 1: domain 3 names master 2, which is table 20,
        // ZT0000020. The others get a blank.
        const std::string entity =
            d >= 1 && d <= layout.Masters ? Layout::TableName(Layout::MasterTable(d - 1)) : std::string(" ");
        dd01l.Row({name, "A", "0000", t.Type, leng, leng, decimals, " ", " ", values ? "X" : " ", entity, " "});
        dd01t.Row({name, "E", "A", "0000", "Domain " + name});
        dd01t.Row({name, "D", "A", "0000", "Domäne " + name});
        // The flag in the condition skips the loop for domains without fixed values. Value 3 has
        // position "0003" and the text form "03".
        for (int v = 1; values && v <= kFixedValuesPerDomain; ++v) {
            const std::string pos = Num(v, 4), low = Num(v, 2);
            dd07l.Row({name, "A", pos, "0000", low, " ", " "});
            dd07t.Row({name, "E", "A", pos, "0000", "Value " + low + " of " + name, low});
            dd07t.Row({name, "D", "A", pos, "0000", "Wert " + low + " von " + name, low});
        }
    }
    Insert dd04l(db, "DD04L", 12, counts), dd04t(db, "DD04T", 9, counts);
    for (std::int64_t e = 0; e < layout.DataElements; ++e) {
        // The data element repeats the type of its domain, so both lookups have to go through
        // Layout.
        const std::int64_t d = layout.DomainOf(e);
        const DdicType t = layout.TypeOfDomain(d);
        const std::string name = Layout::DataElementName(e);
        dd04l.Row({name, "A", "0000", Layout::DomainName(d), " ", "20", "10", "20", "40", t.Type, Num(t.Leng, 6),
                   Num(t.Decimals, 6)});
        // The shorter labels use the bare number instead of the full name to stay brief:
        // "E0000012" has 8 characters and "Element 0000012" has 15.
        const std::string digits = Num(e, 7);
        dd04t.Row({name, "E", "A", "0000", "Data element " + name, "Element " + digits, "E" + digits,
                   "Element " + digits, "Data element " + name});
        dd04t.Row({name, "D", "A", "0000", "Datenelement " + name, "Element " + digits, "E" + digits,
                   "Element " + digits, "Datenelement " + name});
    }
}

void WriteTables(sqlite3* db, const Layout& layout, const SyntheticSize& size, RowCounts& counts)
{
    Insert dd02l(db, "DD02L", 10, counts), dd02t(db, "DD02T", 5, counts);
    Insert dd03l(db, "DD03L", 15, counts), dd03t(db, "DD03T", 5, counts);
    Insert dd08l(db, "DD08L", 9, counts), dd05s(db, "DD05S", 9, counts);
    Insert dd12l(db, "DD12L", 6, counts), dd17s(db, "DD17S", 7, counts);
    // Both run on across tables, so the shares of generic fields and foreign keys hold for the
    // whole source rather than for each table.
    std::int64_t fieldIndex = 0, foreignKeys = 0;
    for (std::int64_t table = 0; table < size.Tables; ++table) {
        const std::string tabname = Layout::TableName(table);
        const std::int64_t fields = layout.FieldsOf(table), keys = layout.KeysOf(table);
        const std::int64_t every = size.PoolClusterEvery;
        // A setting of 0 or less makes all tables transparent, and testing it first avoids a
        // division by zero. With 10, table 9 is a pool table, 19 a cluster table and 29 a pool
        // table again.
        const char* tabclass = every <= 0 || table % every != every - 1 ? "TRANSP"
                               : (table / every) % 2 == 0               ? "POOL"
                                                                        : "CLUSTER";
        dd02l.Row({tabname, "A", "0000", tabclass, " ", "X", "A", " ", "SAP", "20240101"});
        dd02t.Row({tabname, "E", "A", "0000", "Table " + tabname});
        dd02t.Row({tabname, "D", "A", "0000", "Tabelle " + tabname});
        for (std::int64_t pos = 1; pos <= fields; ++pos, ++fieldIndex) {
            const std::string fieldname = Layout::FieldName(pos, keys);
            const bool key = pos <= keys;
            std::int64_t element = 0;
            std::string checktable = " ";
            // every fiftieth field has no data element, only a type and its own texts
            const bool generic = !key && fieldIndex % 50 == 49;
            // Compares the foreign keys so far with the quota for the fields so far. At a share of
            // 0.25 the first one becomes possible at the fourth field. If that is a key or
            // generic, the next suitable field catches up, so the share is approached but not
            // exceeded.
            const bool foreignKey =
                !key && !generic && foreignKeys < static_cast<std::int64_t>((fieldIndex + 1) * size.ForeignKeyShare);
            // The order of the branches matters: the client comes first in every table, check
            // tables then use their own element, and other tables borrow a check table's element
            // for their second key. Further key fields fall through to a general element.
            if (pos == 1)
                element = 0;
            else if (key && Layout::IsMaster(table))
                element = layout.MasterKeyElement(table / 10);
            else if (key && pos == 2)
                element = layout.MasterKeyElement(static_cast<std::int64_t>(Mix(table, 2) % layout.Masters));
            else if (foreignKey) {
                const std::int64_t master = static_cast<std::int64_t>(Mix(table, pos) % layout.Masters);
                element = layout.MasterKeyElement(master);
                checktable = Layout::TableName(Layout::MasterTable(master));
            } else if (!generic)
                element = layout.GeneralElement(Mix(table, pos));
            // A generic field still has element 0 here, which would give it the client's type, so
            // it is tested first.
            const DdicType t = generic ? kGenericField : layout.TypeOfDomain(layout.DomainOf(element));
            dd03l.Row({tabname, fieldname, "A", "0000", Num(pos, 4), key ? "X" : " ", " ",
                       generic ? std::string(" ") : Layout::DataElementName(element), checktable, t.IntType,
                       Num(IntLen(t), 6), t.Type, Num(t.Leng, 6), Num(t.Decimals, 6),
                       generic ? std::string(" ") : Layout::DomainName(layout.DomainOf(element))});
            if (generic) {
                dd03t.Row({tabname, "E", "A", fieldname, "Field " + fieldname + " of " + tabname});
                dd03t.Row({tabname, "D", "A", fieldname, "Feld " + fieldname + " von " + tabname});
            }
            if (foreignKey) {
                // The count is raised after both DD05S rows, so the first foreign key is number 0:
                // it gets "CN" and takes its client from SYST.
                dd08l.Row({tabname, fieldname, "A", "0000", checktable, "KEY", kCards[foreignKeys % 4], "1", "X"});
                // every tenth foreign key takes its client from the system field instead of the table
                dd05s.Row({tabname, fieldname, "A", "0000", "0001", foreignKeys % 10 == 0 ? "SYST" : tabname, "MANDT",
                           checktable, "MANDT"});
                // KEY01 is the second and last key field of every check table, as FieldName builds
                // it for position 2.
                dd05s.Row({tabname, fieldname, "A", "0000", "0002", tabname, fieldname, checktable, "KEY01"});
                ++foreignKeys;
            }
        }
        // Tables 1, 6, 11 and so on get an index over their first two data fields, provided they
        // have two. Table 1 has three keys, so its index covers F004 and F005.
        if (table % 5 == 1 && fields >= keys + 2) {
            dd12l.Row({tabname, "Z01", "A", "0000", " ", tabname + "~Z01"});
            for (std::int64_t i = 1; i <= 2; ++i)
                dd17s.Row({tabname, "Z01", Num(i, 4), "A", "0000", Layout::FieldName(keys + i, keys), " "});
        }
    }
}

// A database view over every fiftieth table and the check table of its second key field.
void WriteViews(sqlite3* db, const Layout& layout, const SyntheticSize& size, RowCounts& counts)
{
    Insert dd25l(db, "DD25L", 6, counts), dd25t(db, "DD25T", 5, counts);
    Insert dd26s(db, "DD26S", 7, counts), dd27s(db, "DD27S", 9, counts), tadir(db, "TADIR", 7, counts);
    // The start at 2 and the step of 50 never reach a multiple of 10, so the root is never a check
    // table.
    for (std::int64_t table = 2; table < size.Tables; table += 50) {
        const std::string view = Name("ZV", table), root = Layout::TableName(table);
        const std::int64_t keys = layout.KeysOf(table), fields = layout.FieldsOf(table);
        dd25l.Row({view, "A", "0000", "V", root, "D"});
        dd25t.Row({view, "E", "A", "0000", "View " + view});
        dd25t.Row({view, "D", "A", "0000", "Sicht " + view});
        dd26s.Row({view, root, "A", "0000", "0001", " ", " "});
        std::int64_t objpos = 0;
        // All key fields and up to three data fields. Table 2 has four keys, so with 20 fields its
        // view takes positions 1 to 7, and F007 is the one listed with "*".
        for (std::int64_t pos = 1; pos <= std::min<std::int64_t>(fields, keys + 3); ++pos) {
            const std::string field = Layout::FieldName(pos, keys);
            // the last field comes through "*", as views that take every field of a table list it
            const bool star = pos == std::min<std::int64_t>(fields, keys + 3) && pos > keys;
            dd27s.Row({view, "A", "0000", Num(++objpos, 4), field, root, star ? std::string("*") : field,
                       pos <= keys ? "X" : " ", " "});
        }
        // Must follow the same formula as the table entries in WriteHierarchy, so that a view lies
        // in its root table's package: table 52 and its view are both in ZPK000002.
        tadir.Row({"R3TR", "VIEW", view, Name("ZPK", (table / 20) % std::max<std::int64_t>(1, size.Tables / 20), 6),
                   "SAP", "SAP", "E"});
    }
}

std::string PositionId(std::int64_t component)
{
    // Digits joined by "-" under a leading "Z": 345 gives "Z3-4-5".
    const std::string digits = std::to_string(component);
    std::string id = "Z";
    // Exactly the final length: n digits, n - 1 dashes and the "Z".
    id.reserve(2 * digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0)
            id.push_back('-');
        id.push_back(digits[i]);
    }
    return id;
}

void WriteHierarchy(sqlite3* db, const SyntheticSize& size, RowCounts& counts)
{
    // The lower bound of 1 gives small sources one of each and keeps the remainders below from
    // dividing by zero. 1000 tables give 5 components, 50 packages, 50 programs and 10 function
    // groups.
    const std::int64_t components = std::max<std::int64_t>(1, size.Tables / 200);
    const std::int64_t packages = std::max<std::int64_t>(1, size.Tables / 20);
    const std::int64_t programs = std::max<std::int64_t>(1, size.Tables / 20);
    const std::int64_t groups = std::max<std::int64_t>(1, size.Tables / 100);
    Insert df14l(db, "DF14L", 7, counts), df14t(db, "DF14T", 4, counts);
    for (std::int64_t c = 0; c < components; ++c) {
        const std::string id = Name("ZC", c, 8), pos = PositionId(c);
        // The default string_view at the end is stored as NULL, unlike the blanks used elsewhere.
        df14l.Row({id, "A", pos, "20240101", "20240101", "750", std::string_view()});
        df14t.Row({"E", id, "A", "Component " + pos});
        df14t.Row({"D", id, "A", "Komponente " + pos});
    }
    Insert tdevc(db, "TDEVC", 6, counts), tdevct(db, "TDEVCT", 3, counts), tadir(db, "TADIR", 7, counts);
    for (std::int64_t p = 0; p < packages; ++p) {
        const std::string name = Name("ZPK", p, 6);
        // every hundredth package has no application component
        tdevc.Row({name, "SAP", "SAP_APPL", p % 100 == 99 ? std::string(" ") : Name("ZC", (p * 13) % components, 8),
                   " ", "SAP"});
        tdevct.Row({name, "E", "Package " + name});
        tdevct.Row({name, "D", "Paket " + name});
    }
    // Twenty tables in a row share a package. The remainder takes in those beyond the last full
    // twenty: with 1010 tables, numbers 1000 to 1009 go to package 0.
    for (std::int64_t table = 0; table < size.Tables; ++table)
        tadir.Row(
            {"R3TR", "TABL", Layout::TableName(table), Name("ZPK", (table / 20) % packages, 6), "SAP", "SAP", "E"});
    Insert trdirt(db, "TRDIRT", 3, counts), tstc(db, "TSTC", 3, counts), tstct(db, "TSTCT", 3, counts);
    // In a small source the remainders can name one table twice for the same program: with 7
    // tables, 0, 7 and 14 all become table 0. OR IGNORE skips a repeat that the table's key
    // refuses instead of ending the run.
    Insert d010tab(db, "D010TAB", 2, counts, true);
    const auto transaction = [&](const std::string& code, const std::string& program, const std::string& text) {
        tstc.Row({code, program, "1000"});
        tstct.Row({"E", code, text});
        tstct.Row({"D", code, text});
    };
    for (std::int64_t g = 0; g < programs; ++g) {
        const std::string name = Name("ZRP", g);
        tadir.Row({"R3TR", "PROG", name, Name("ZPK", g % packages, 6), "SAP", "SAP", "E"});
        trdirt.Row({name, "E", "Report " + name});
        trdirt.Row({name, "D", "Report " + name});
        // With steps of 7 the three tables stay within the program's own package: program 3 uses
        // tables 60, 67 and 74, all in package 3.
        for (std::int64_t j = 0; j < 3; ++j)
            d010tab.Row({name, Layout::TableName((g * 20 + j * 7) % size.Tables)});
        transaction(Name("ZTP", g), name, "Run " + name);
    }
    for (std::int64_t f = 0; f < groups; ++f) {
        // The directory entry and title go under the group's name, while table use and the
        // transaction refer to the main program, with "SAPL" in front.
        const std::string name = Name("ZFG", f, 6), master = "SAPL" + name;
        tadir.Row({"R3TR", "FUGR", name, Name("ZPK", (f * 3) % packages, 6), "SAP", "SAP", "E"});
        trdirt.Row({name, "E", "Function group " + name});
        trdirt.Row({name, "D", "Funktionsgruppe " + name});
        for (std::int64_t j = 0; j < 2; ++j)
            d010tab.Row({master, Layout::TableName((f * 100 + j * 11) % size.Tables)});
        transaction(Name("ZTF", f), master, "Call " + name);
    }
}

} // namespace

void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles)
{
    // The constructor has already created the PeopleTools-independent SAP tables, so the files can
    // insert into them or add their own. If a file can't be read or a statement fails, the
    // exception skips Commit and the target name keeps whatever it had before.
    NewDatabase db(file);
    for (const std::string& sqlFile : sqlFiles)
        db.Exec(ReadFile(sqlFile).c_str(), sqlFile);
    db.Commit();
}

RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size)
{
    // Comes first because its constructor checks the sizes: a bad size throws before any file is
    // touched.
    const Layout layout(size);
    NewDatabase db(file);
    RowCounts counts;
    // One transaction for all rows, as committing each insert separately would be much slower.
    db.Exec("BEGIN", "begin");
    WriteDomainsAndDataElements(db.Handle(), layout, counts);
    WriteTables(db.Handle(), layout, size, counts);
    WriteViews(db.Handle(), layout, size, counts);
    WriteHierarchy(db.Handle(), size, counts);
    db.Exec("COMMIT", "commit");
    // By now the Insert objects of the four Write functions are destroyed, so the connection can
    // close and the file gets its final name.
    db.Commit();
    return counts;
}

} // namespace sapsource
