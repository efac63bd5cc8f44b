#include "JdeSourceGenerator.h"

#include "JdeSourceSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace jdesource {

const char* SchemaSql()
{
    return kJdeSourceSchemaSql;
}

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// A database file written beside its final name and moved there once complete.
class NewDatabase
{
public:
    explicit NewDatabase(const std::string& file) : target(file), part(file + ".part")
    {
        std::filesystem::remove(part);
        if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail("cannot create " + part);
        Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;", "settings");
        Exec(SchemaSql(), "JDESourceSchema.sql");
    }
    ~NewDatabase()
    {
        sqlite3_close(db);
        if (!committed) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
        }
    }
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    sqlite3* Handle() const { return db; }
    void Exec(const char* sql, const std::string& what)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            Fail(what + ": " + text);
        }
    }
    void Commit()
    {
        if (sqlite3_close(db) != SQLITE_OK)
            Fail("cannot close " + part);
        db = nullptr;
        std::filesystem::rename(part, target);
        committed = true;
    }

private:
    std::string target, part;
    sqlite3* db = nullptr;
    bool committed = false;
};

// One prepared statement, bound by position from text or blob values.
class Stmt
{
public:
    Stmt(sqlite3* ADb, const char* ASql) : db(ADb)
    {
        if (sqlite3_prepare_v2(db, ASql, -1, &stmt, nullptr) != SQLITE_OK)
            Fail(std::string(ASql) + ": " + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& Text(int i, const std::string& v)
    {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Int(int i, std::int64_t v)
    {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    Stmt& Blob(int i, const std::string& v)
    {
        sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void Run()
    {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            Fail(std::string("insert: ") + sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

std::string ReadFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Fail("cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Upper-case letters and digits, at least AWidth characters: 0 -> "A", 35 -> "9" (base 36 over A-Z0-9).
std::string Base36(std::int64_t AValue, int AWidth)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    do {
        s.insert(s.begin(), digits[AValue % 36]);
        AValue /= 36;
    } while (AValue > 0);
    while (static_cast<int>(s.size()) < AWidth)
        s.insert(s.begin(), 'A');
    return s;
}

std::string Utf16Le(const std::string& AAscii)
{
    std::string out;
    out.reserve(AAscii.size() * 2);
    for (char c : AAscii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string Padded(std::int64_t AValue, int AWidth)
{
    std::string s = std::to_string(AValue);
    while (static_cast<int>(s.size()) < AWidth)
        s.insert(s.begin(), '0');
    return s;
}

struct Item
{
    std::string Name, Class, Type;
    int Size = 0;
    std::string Decimals;
};

std::ofstream OpenXml(const std::string& AFolder, const char* AName)
{
    std::ofstream out(std::filesystem::path(AFolder) / AName, std::ios::binary | std::ios::trunc);
    if (!out)
        Fail(std::string("cannot write ") + AFolder + "/" + AName);
    out << "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<OWSPECDOC>\n";
    return out;
}

void CloseXml(std::ofstream& AOut, const char* AName)
{
    AOut << "</OWSPECDOC>\n";
    AOut.close();
    if (!AOut)
        Fail(std::string("cannot write ") + AName);
}

} // namespace

void LoadFromSql(const std::string& file, const std::vector<std::string>& sqlFiles)
{
    NewDatabase db(file);
    for (const std::string& sql : sqlFiles)
        db.Exec(ReadFile(sql).c_str(), sql);
    db.Commit();
}

Counts GenerateSynthetic(const std::string& file, const std::string& xmlFolder, const SyntheticSize& size)
{
    if (size.Tables < 2 || size.Columns < size.Tables * 3)
        Fail("a synthetic source needs at least two tables and three columns per table");
    std::filesystem::create_directories(xmlFolder);
    Counts counts;
    const std::int64_t perTable = size.Columns / size.Tables;
    // Enough data items that no table names one twice.
    const std::int64_t itemCount = std::max<std::int64_t>(perTable * 4, size.Columns / 8);
    static const char* const classes[] = {"ADDNO", "ALPHA30", "AMOUNT", "DATE", "UDC", "QUANTITY", "AUDIT", "PRICE"};
    static const char* const types[] = {"MATH_NUMERIC", "STRING",       "MATH_NUMERIC", "JDEDATE",
                                        "STRING",       "MATH_NUMERIC", "STRING",       "MATH_NUMERIC"};
    static const int sizes[] = {8, 30, 15, 6, 3, 15, 10, 15};
    static const char* const decimals[] = {"0", "", "2", "", "", "0", "", "4"};
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(itemCount));
    for (std::int64_t i = 0; i < itemCount; ++i) {
        const int k = static_cast<int>(i % 8);
        std::string name(1, 'D');
        name += Base36(i, 4);
        items.push_back({name, classes[k], types[k], sizes[k] + static_cast<int>(i % 3), decimals[k]});
    }

    NewDatabase db(file);
    db.Exec("BEGIN", "begin");
    {
        Stmt di(db.Handle(),
                "INSERT INTO F9210 (FRDTAI,FRCLAS,FRDTAT,FRDTAS,FRCDEC,FRARRN,FROWDI) VALUES (?,?,?,?,?,?,?)");
        Stmt tx(db.Handle(), "INSERT INTO F9202 (FRDTAI,FRLNGP,FRSYR,FRDSCR,FRCH1,FRCH2) VALUES (?,'  ',' ',?,?,'')");
        Stmt lt(db.Handle(), "INSERT INTO F00165 (GDOBNM,GDTXKY,GDMOSEQN,GDLNGP,GDGTITNM,GDTXVC) VALUES "
                             "('GT92002',?,1,'  ','Glossary',?)");
        for (const Item& it : items) {
            di.Text(1, it.Name).Text(2, it.Class).Text(3, it.Type).Int(4, it.Size).Text(5, it.Decimals).Int(6, 0);
            di.Text(7, it.Name).Run();
            tx.Text(1, it.Name).Text(2, "Data item " + it.Name + " of class " + it.Class).Text(3, it.Name).Run();
            counts["F9210"]++;
            counts["F9202"]++;
        }
        for (size_t i = 0; i < items.size(); i += 3) {
            const std::string body = "The data item " + items[i].Name + " holds a value of class " + items[i].Class +
                                     ". It is used by many tables of the synthetic source.";
            if (i % 2 == 0)
                lt.Text(1, items[i].Name + "|||")
                    .Blob(2, Utf16Le("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\f0"
                                     "\\fs20 " +
                                     body + "\\par\r\n}"));
            else
                lt.Text(1, items[i].Name + "|||").Text(2, body + "^");
            lt.Run();
            counts["F00165"]++;
        }
    }
    db.Exec("COMMIT", "commit");
    db.Commit();

    const std::int64_t systemCodes = 50;
    auto tableName = [](std::int64_t i) {
        std::string name("F55");
        name += Padded(i, 5);
        return name;
    };
    auto prefix = [](std::int64_t i) { return Base36(i % 1296, 2); };
    auto itemOf = [&](std::int64_t table, std::int64_t column) -> const Item& {
        return items[static_cast<size_t>((table * 7 + column * 4) % itemCount)];
    };
    auto columnsOf = [&](std::int64_t table) { return perTable + (table < size.Columns % size.Tables ? 1 : 0); };
    {
        std::ofstream out = OpenXml(xmlFolder, "Tables.xml");
        for (std::int64_t t = 0; t < size.Tables; ++t) {
            const std::string name = tableName(t), pre = prefix(t);
            out << "  <TABLE NAME=\"" << name << "\">\n    <TABLEHEADER DESC=\"Synthetic table " << t
                << "\" SYSCODE=\"S" << Padded(t % systemCodes, 2) << "\" SQLNAME=\"" << name << "\" PREFIX=\"" << pre
                << "\"/>\n";
            const std::int64_t n = columnsOf(t);
            for (std::int64_t c = 0; c < n; ++c) {
                const Item& it = itemOf(t, c);
                out << "    <TABLECOLUMN SEQ=\"" << c + 1 << "\" NAME=\"" << pre << it.Name << "\" TYPE=\"" << it.Type
                    << "\" DICT=\"" << it.Name << "\"/>\n";
                counts["columns"]++;
            }
            out << "    <TABLEINDEXLIST>\n      <TABLEINDEX NDX=\"1\" DESC=\"Primary\" TYPE=\"PU\">\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"1\" DICT=\"" << itemOf(t, 0).Name << "\"/>\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"2\" DICT=\"" << itemOf(t, 1).Name << "\"/>\n"
                << "      </TABLEINDEX>\n      <TABLEINDEX NDX=\"2\" DESC=\"Search\" TYPE=\"N\">\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"1\" DICT=\"" << itemOf(t, 2).Name << "\"/>\n"
                << "      </TABLEINDEX>\n    </TABLEINDEXLIST>\n  </TABLE>\n";
            counts["tables"]++;
        }
        CloseXml(out, "Tables.xml");
    }
    {
        std::ofstream out = OpenXml(xmlFolder, "Views.xml");
        for (std::int64_t v = 0; v < size.Views; ++v) {
            const std::int64_t a = (v * 5) % size.Tables, b = (a + 1) % size.Tables;
            out << "  <BUSVIEW NAME=\"V55" << Padded(v, 5) << "\">\n    <BVHEADER DESC=\"Synthetic view " << v
                << "\" SYSCODE=\"S" << Padded(a % systemCodes, 2) << "\"/>\n";
            int seq = 0;
            for (std::int64_t c = 0; c < std::min<std::int64_t>(5, columnsOf(a)); ++c)
                out << "    <BVCOLUMN SEQ=\"" << ++seq << "\" TABLE=\"" << tableName(a) << "\" DICT=\""
                    << itemOf(a, c).Name << "\"/>\n";
            for (std::int64_t c = 0; c < std::min<std::int64_t>(3, columnsOf(b)); ++c)
                out << "    <BVCOLUMN SEQ=\"" << ++seq << "\" TABLE=\"" << tableName(b) << "\" DICT=\""
                    << itemOf(b, c).Name << "\"/>\n";
            out << "  </BUSVIEW>\n";
            counts["views"]++;
        }
        CloseXml(out, "Views.xml");
    }
    {
        std::ofstream out = OpenXml(xmlFolder, "SysCodes.xml");
        for (std::int64_t s = 0; s < systemCodes; ++s)
            out << "  <SYSTEMCODE CODE=\"S" << Padded(s, 2) << "\" DESC=\"Synthetic system " << s << "\"/>\n";
        counts["system codes"] = systemCodes;
        CloseXml(out, "SysCodes.xml");
    }
    return counts;
}

} // namespace jdesource
