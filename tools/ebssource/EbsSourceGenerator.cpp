/*
 * Builds SQLite source databases, filled either by running SQL files or by one generated script
 * that makes a dictionary of a requested size. Both ways construct a PartFile, which opens the
 * part file and applies the schema, then run their SQL through Exec and end with Finish, which
 * closes the database and gives it its final name. Row counts are read before Finish, while the
 * connection is still open. Failed SQL leaves as std::runtime_error, and unwinding destroys the
 * PartFile, so an earlier database under the final name stays as it was.
 */
#include "EbsSourceGenerator.h"

#include "EbsSourceSchema.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ebssource {

const char* SchemaSql()
{
    return kEbsSourceSchemaSql;
}

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// The source is built under "<file>.part" and takes its name only once complete, so a failed run never
// leaves a half-filled source where callers look for it.
class PartFile
{
public:
    explicit PartFile(const std::string& file) : name(file), part(file + ".part")
    {
        // A leftover part file would be opened rather than created, and the schema would then run
        // against its old tables. Removing a file that does not exist is no error.
        std::filesystem::remove(part);
        if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail("cannot create " + part);
        // Without a journal there is no rollback, so after a failed statement the file is fit only
        // to be thrown away. A negative cache_size counts KiB, here 256 MiB, and temp_store keeps
        // the script's TEMP tables in memory.
        Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY; "
             "PRAGMA cache_size=-262144; PRAGMA locking_mode=EXCLUSIVE;",
             "settings");
        Exec(SchemaSql(), "EBSSourceSchema.sql");
    }
    ~PartFile()
    {
        // After Finish the handle is null, which sqlite3_close accepts as a no-op. The error_code
        // overload of remove keeps a failed delete from throwing out of the destructor.
        sqlite3_close(db);
        std::error_code ignored;
        if (!renamed)
            std::filesystem::remove(part, ignored);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void Exec(const std::string& sql, const std::string& what)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message is SQLite's memory and needs sqlite3_free, so it is copied first: Fail
            // throws, and a free placed after it would not run.
            const std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            Fail(what + ": " + text);
        }
    }
    // The table name is pasted into the SQL because an identifier cannot be bound as a parameter;
    // callers pass fixed names from kTables. A statement that fails to prepare or step gives 0,
    // not an exception.
    std::int64_t Count(const std::string& table)
    {
        sqlite3_stmt* st = nullptr;
        std::int64_t n = 0;
        if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // A statement left open would make sqlite3_close in Finish return SQLITE_BUSY. Finalizing
        // null, as after a failed prepare, does nothing.
        sqlite3_finalize(st);
        return n;
    }
    void Finish()
    {
        // Closing comes first so that the file is complete and no longer held open when it is
        // renamed. The rename replaces an existing file; if it throws, renamed is still false and
        // the destructor deletes the part file.
        if (sqlite3_close(db) != SQLITE_OK)
            Fail("cannot close " + part);
        db = nullptr;
        std::filesystem::rename(part, name);
        renamed = true;
    }

private:
    std::string name, part;
    sqlite3* db = nullptr;
    bool renamed = false;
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

// Replaces every "{NAME}" of the text by its value.
std::string Fill(std::string text, const std::map<std::string, std::int64_t>& values)
{
    for (const auto& [name, value] : values) {
        const std::string key = "{" + name + "}";
        // The search resumes at the replaced spot; a number cannot form the key again, so the loop
        // ends. With TABLES = 50000, "({TABLES} / 10)" becomes "(50000 / 10)". A placeholder
        // missing from the map stays in the text.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at))
            text.replace(at, key.size(), std::to_string(value));
    }
    return text;
}

// The synthetic dictionary, generated inside SQLite. Table i (1..N) has TABLE_ID 2i and belongs to one of
// the applications 1..99 that are no multiple of ten; every fiftieth name is registered again with id
// 2i-1 by the next application (dropped by the extraction). Column j of a table has COLUMN_ID
// TABLE_ID * 1000 + j; the first is the key column.
constexpr const char* kSyntheticSql = R"SQL(
CREATE TEMP TABLE N AS WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R WHERE I < {TABLES}) SELECT I FROM R;
CREATE TEMP TABLE M AS WITH RECURSIVE R(J) AS (SELECT 1 UNION ALL SELECT J + 1 FROM R WHERE J < {PERTABLE}) SELECT J FROM R;
CREATE TEMP TABLE F AS WITH RECURSIVE R(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM R WHERE K < {FKS}) SELECT K FROM R;
WITH RECURSIVE A(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM A WHERE I < 100)
 INSERT INTO FND_APPLICATION SELECT I, printf('XX%03d', I), printf('XX%03d_TOP', I) FROM A;
INSERT INTO FND_APPLICATION_TL SELECT APPLICATION_ID, 'US', 'Application ' || APPLICATION_ID, 'US', NULL FROM FND_APPLICATION;
INSERT INTO FND_APPLICATION_TL SELECT APPLICATION_ID, 'D', 'Anwendung ' || APPLICATION_ID, 'US', NULL FROM FND_APPLICATION;
INSERT INTO FND_TABLES SELECT (I % 90) + 1 + (I % 90) / 9, 2 * I, printf('XX_TABLE_%07d', I), 'Table ' || I, 'T',
 'Synthetic table ' || I FROM N;
INSERT INTO FND_TABLES SELECT ((I + 1) % 90) + 1 + ((I + 1) % 90) / 9, 2 * I - 1, printf('XX_TABLE_%07d', I), NULL, 'T',
 'Second registration' FROM N WHERE I % 50 = 0;
INSERT INTO FND_COLUMNS SELECT T.APPLICATION_ID, T.TABLE_ID, T.TABLE_ID * 1000 + M.J,
 CASE WHEN M.J = 1 THEN 'ID' ELSE printf('COLUMN_%03d', M.J) END, NULL, M.J,
 CASE M.J % 5 WHEN 1 THEN 'N' WHEN 2 THEN 'V' WHEN 3 THEN 'D' WHEN 4 THEN 'C' ELSE 'N' END,
 CASE M.J % 5 WHEN 1 THEN 22 WHEN 2 THEN 10 * (M.J % 7 + 1) WHEN 3 THEN 7 WHEN 4 THEN 1 ELSE 22 END,
 CASE WHEN M.J <= 2 THEN 'N' ELSE 'Y' END, 'Synthetic column ' || M.J,
 CASE M.J % 5 WHEN 1 THEN 15 WHEN 0 THEN NULL ELSE NULL END, CASE M.J % 5 WHEN 1 THEN M.J % 3 ELSE NULL END
 FROM FND_TABLES T, M WHERE T.TABLE_ID % 2 = 0 OR M.J <= 2;
INSERT INTO FND_PRIMARY_KEYS SELECT APPLICATION_ID, TABLE_ID, 1, printf('XX_T%07d_PK', TABLE_ID / 2 + TABLE_ID % 2), 'D', NULL
 FROM FND_TABLES;
INSERT INTO FND_PRIMARY_KEYS SELECT APPLICATION_ID, TABLE_ID, 2, printf('XX_T%07d_ALT_PK', TABLE_ID / 2), 'D', NULL
 FROM FND_TABLES WHERE TABLE_ID % 14 = 0;
INSERT INTO FND_PRIMARY_KEYS SELECT APPLICATION_ID, TABLE_ID, 3, printf('XX_T%07d_U1', TABLE_ID / 2), 'D', NULL
 FROM FND_TABLES WHERE TABLE_ID % 20 = 0;
INSERT INTO FND_PRIMARY_KEY_COLUMNS SELECT APPLICATION_ID, TABLE_ID, PRIMARY_KEY_ID,
 TABLE_ID * 1000 + CASE PRIMARY_KEY_ID WHEN 2 THEN 2 ELSE 1 END, 1 FROM FND_PRIMARY_KEYS;
CREATE TEMP TABLE FK AS SELECT K, 2 * ((K * 7919) % {TABLES} + 1) AS CHILD,
 CASE WHEN K % 10 = 0 THEN 20 * ((K * 104729) % ({TABLES} / 10) + 1) ELSE 2 * ((K * 104729 + 13) % {TABLES} + 1) END AS PARENT,
 CASE WHEN K % 10 = 0 THEN 3 ELSE 1 END AS PK, 3 + K % ({PERTABLE} - 2) AS COL FROM F;
INSERT INTO FND_FOREIGN_KEYS SELECT C.APPLICATION_ID, C.TABLE_ID, FK.K, printf('XX_FK%07d', FK.K), P.APPLICATION_ID,
 P.TABLE_ID, FK.PK, NULL FROM FK JOIN FND_TABLES C ON C.TABLE_ID = FK.CHILD JOIN FND_TABLES P ON P.TABLE_ID = FK.PARENT;
INSERT INTO FND_FOREIGN_KEY_COLUMNS SELECT F.APPLICATION_ID, F.TABLE_ID, F.FOREIGN_KEY_ID,
 F.TABLE_ID * 1000 + FK.COL, 1 FROM FND_FOREIGN_KEYS F JOIN FK ON FK.K = F.FOREIGN_KEY_ID;
INSERT INTO FND_INDEXES SELECT APPLICATION_ID, TABLE_ID, 1, printf('XX_T%07d_U1', TABLE_ID / 2 + TABLE_ID % 2), 'Y', NULL
 FROM FND_TABLES;
INSERT INTO FND_INDEXES SELECT APPLICATION_ID, TABLE_ID, 2, printf('XX_T%07d_N1', TABLE_ID / 2), 'N', NULL
 FROM FND_TABLES WHERE TABLE_ID % 6 = 0;
INSERT INTO FND_INDEX_COLUMNS SELECT APPLICATION_ID, TABLE_ID, 1, TABLE_ID * 1000 + 1, 1 FROM FND_INDEXES WHERE INDEX_ID = 1;
INSERT INTO FND_INDEX_COLUMNS SELECT APPLICATION_ID, TABLE_ID, 2, TABLE_ID * 1000 + 2, 1 FROM FND_INDEXES WHERE INDEX_ID = 2;
INSERT INTO FND_INDEX_COLUMNS SELECT APPLICATION_ID, TABLE_ID, 2, TABLE_ID * 1000 + 3, 2 FROM FND_INDEXES WHERE INDEX_ID = 2;
)SQL";

// Repeats by hand the tables that kSyntheticSql fills; one filled there but absent here would be
// missing from the returned counts.
constexpr const char* kTables[] = {"FND_APPLICATION",         "FND_APPLICATION_TL", "FND_TABLES",
                                   "FND_COLUMNS",             "FND_PRIMARY_KEYS",   "FND_PRIMARY_KEY_COLUMNS",
                                   "FND_FOREIGN_KEYS",        "FND_FOREIGN_KEY_COLUMNS", "FND_INDEXES",
                                   "FND_INDEX_COLUMNS"};

} // namespace

// The path is passed as the label too, so an SQL error begins with the file it came from. An empty
// list gives a database with the schema alone.
void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles)
{
    PartFile target(file);
    for (const std::string& sql : sqlFiles)
        target.Exec(ReadText(sql), sql);
    target.Finish();
}

RowCounts GenerateSynthetic(const std::string& file, const SyntheticSize& size)
{
    const std::int64_t perTable = size.Tables > 0 ? size.Columns / size.Tables : 0;
    // The limits keep the script's moduli above zero: it computes % (TABLES / 10) and % (PERTABLE
    // - 2). With four columns per table a foreign key sits on column 3 + K % 2, that is 3 or 4.
    // The recursive number tables start with row 1, so zero foreign keys would still produce one.
    if (size.Tables < 10 || perTable < 4 || size.ForeignKeys < 1)
        Fail("a synthetic source needs at least ten tables, four columns per table and one foreign key");
    PartFile target(file);
    target.Exec("BEGIN", "begin");
    // The division above drops a remainder, and second registrations add two columns each: 50000
    // tables of 20 columns give 51000 rows in FND_TABLES and 1002000 in FND_COLUMNS. Foreign keys
    // with K divisible by ten point at table ids divisible by 20, because key 3 exists just for
    // those.
    target.Exec(Fill(kSyntheticSql, {{"TABLES", size.Tables}, {"PERTABLE", perTable}, {"FKS", size.ForeignKeys}}),
                "synthetic dictionary");
    target.Exec("COMMIT", "commit");
    RowCounts counts;
    for (const char* table : kTables)
        counts[table] = target.Count(table);
    target.Finish();
    return counts;
}

} // namespace ebssource
