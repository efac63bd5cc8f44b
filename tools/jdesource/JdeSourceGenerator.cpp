/*
 * Produces a synthetic or SQL-fed data dictionary in SQLite and, for the synthetic kind, three XML
 * files of tables, views and system codes that refer to it. The generator first builds a list of
 * data items in memory, writes them to the database through reused prepared statements, and then
 * draws the columns of the XML tables and views from that same list, so names agree on both sides.
 * Contents follow from counters and the requested size, so a run can be repeated with the same
 * result. The database takes its final name before the first XML file is opened. Optional odd
 * cases add hand-written entries with unusual values.
 */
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
        // SQLITE_OPEN_CREATE opens an existing file as it is, so a part file from an earlier run
        // has to go before the schema can be created in it.
        std::filesystem::remove(part);
        if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail("cannot create " + part);
        Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;", "settings");
        Exec(SchemaSql(), "JDESourceSchema.sql");
    }
    ~NewDatabase()
    {
        // Commit sets the handle to null, and closing null does nothing. On the failure path the
        // close comes before the remove, because some platforms refuse to delete an open file.
        sqlite3_close(db);
        if (!committed) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
        }
    }
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    // Lends the connection to Stmt objects while this object keeps ownership. It is null after
    // Commit, so a Stmt must be created, used and destroyed before that.
    sqlite3* Handle() const { return db; }
    void Exec(const char* sql, const std::string& what)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // Copies the text before freeing it, since Fail throws. SQLite may leave the message
            // null, for instance when memory runs out, and then the connection's own error text is
            // used.
            const std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            Fail(what + ": " + text);
        }
    }
    void Commit()
    {
        // SQLite refuses to close a connection that still has unfinalized statements, so a Stmt
        // alive at this point turns into the error below.
        if (sqlite3_close(db) != SQLITE_OK)
            Fail("cannot close " + part);
        db = nullptr;
        std::filesystem::rename(part, target);
        // Set last: if the rename throws, the destructor still sees an uncommitted file and
        // deletes it.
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
    // A failed prepare leaves stmt null, so nothing needs finalizing when the constructor throws.
    // The SQL text itself serves as the label of the error.
    Stmt(sqlite3* ADb, const char* ASql) : db(ADb)
    {
        if (sqlite3_prepare_v2(db, ASql, -1, &stmt, nullptr) != SQLITE_OK)
            Fail(std::string(ASql) + ": " + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Positions start at 1, as in SQLite. SQLITE_TRANSIENT makes SQLite copy the bytes at once,
    // which callers rely on: they bind temporary strings and may call Run in a later statement,
    // when those strings are gone.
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
    // Stores the bytes with blob type instead of text, so the zero bytes inside UTF-16 data are
    // kept as plain data.
    Stmt& Blob(int i, const std::string& v)
    {
        sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Executes one insert and makes the statement ready for the next. The reset keeps the bound
    // values, so a position that is not bound again repeats its value from the previous row;
    // callers therefore bind the full set for each row.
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
        // Takes the lowest digit first and puts it in front. The value must not be negative, or
        // the index would fall before the array. The do loop gives zero its one digit.
        s.insert(s.begin(), digits[AValue % 36]);
        AValue /= 36;
    } while (AValue > 0);
    // 'A' is the zero digit, so padding does not change the value: 37 is "BB" and becomes "AABB"
    // at width 4. A longer result is not cut; from 36^4 = 1679616 on, width 4 yields five
    // characters.
    while (static_cast<int>(s.size()) < AWidth)
        s.insert(s.begin(), 'A');
    return s;
}

// Puts a zero byte after each character, which is UTF-16LE for ASCII input alone; a UTF-8 letter
// of two bytes would come out as two wrong characters. No byte order mark or terminator is added.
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

// Zero-pads a non-negative number on the left: 7 at width 5 gives "00007". A number wider than
// that keeps its digits, so distinct numbers keep distinct texts.
std::string Padded(std::int64_t AValue, int AWidth)
{
    std::string s = std::to_string(AValue);
    while (static_cast<int>(s.size()) < AWidth)
        s.insert(s.begin(), '0');
    return s;
}

// One generated data item, shared by the database rows and the XML columns. Decimals is a string
// because both an empty value and "0" occur and are written as they stand.
struct Item
{
    std::string Name, Class, Type;
    int Size = 0;
    std::string Decimals;
};

// Starts the document and leaves its root element open, so the caller must end with CloseXml. The
// file is truncated and written under its final name. Values put into it are not escaped and have
// to be ASCII without quotes, ampersands or angle brackets.
std::ofstream OpenXml(const std::string& AFolder, const char* AName)
{
    std::ofstream out(std::filesystem::path(AFolder) / AName, std::ios::binary | std::ios::trunc);
    if (!out)
        Fail(std::string("cannot write ") + AFolder + "/" + AName);
    out << "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<OWSPECDOC>\n";
    return out;
}

// Stream errors stick, so the writes in between go unchecked and a full disk shows up here. The
// state is tested after close, because closing flushes the last buffer.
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
    // Three columns are needed because the generated indexes use columns 0, 1 and 2 of a table.
    // Two tables let a view join two different ones. Tables is tested first and is above zero
    // before it is used as a divisor below.
    if (size.Tables < 2 || size.Columns < size.Tables * 3)
        Fail("a synthetic source needs at least two tables and three columns per table");
    // An existing folder is accepted. A folder that cannot be made stops the run before the
    // database is touched.
    std::filesystem::create_directories(xmlFolder);
    Counts counts;
    const std::int64_t perTable = size.Columns / size.Tables;
    // Enough data items that no table names one twice.
    const std::int64_t itemCount = std::max<std::int64_t>(perTable * 4, size.Columns / 8);
    // These four arrays are read with one index, so entry k of each describes the same kind of
    // item. An added kind needs an entry in all four and a change of the 8 in the loop below.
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
        // The size varies by i % 3, so a class occurs with up to three sizes. Item 10 has k = 2
        // and becomes DAAAK, class AMOUNT, MATH_NUMERIC, size 15 + 1 = 16 with two decimals.
        items.push_back({name, classes[k], types[k], sizes[k] + static_cast<int>(i % 3), decimals[k]});
    }

    NewDatabase db(file);
    // One transaction spans the inserts; otherwise SQLite would commit each row on its own, which
    // is far slower.
    db.Exec("BEGIN", "begin");
    {
        // The enclosing block ends the life of these statements before COMMIT and Commit; declared
        // outside it, they would keep the connection from closing.
        Stmt di(db.Handle(),
                "INSERT INTO F9210 (FRDTAI,FRCLAS,FRDTAT,FRDTAS,FRCDEC,FRARRN,FROWDI) VALUES (?,?,?,?,?,?,?)");
        // Fixes a blank language and a blank system code, so these rows are the base texts; rows
        // with other values go through a separate statement in the odd cases.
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
        // Gives a long text to one item in three: 80 items get 27, at positions 0, 3, up to 78.
        for (size_t i = 0; i < items.size(); i += 3) {
            const std::string body = "The data item " + items[i].Name + " holds a value of class " + items[i].Class +
                                     ". It is used by many tables of the synthetic source.";
            // Steps of three alternate between even and odd, so the two storage forms take turns:
            // items 0 and 6 get RTF as a UTF-16LE blob, items 3 and 9 plain text ending in a
            // caret.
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
        // The names added here start with Z and generated ones with D, so the two sets cannot
        // collide.
        if (size.OddCases) {
            Stmt other(db.Handle(), "INSERT INTO F9202 (FRDTAI,FRLNGP,FRSYR,FRDSCR,FRCH1,FRCH2) VALUES (?,?,?,?,'','')");
            // One text for three data items, and texts that differ only in case or blanks.
            const char* const shared[][2] = {{"ZS01", "Shared text"}, {"ZS02", "Shared text"}, {"ZS03", "Shared text"},
                                             {"ZS04", "shared TEXT"}, {"ZS05", "Shared  text "}};
            for (const auto& [name, text] : shared) {
                di.Text(1, name).Text(2, "ALPHA30").Text(3, "STRING").Int(4, 30).Text(5, "").Int(6, 0);
                di.Text(7, name).Run();
                tx.Text(1, name).Text(2, text).Text(3, name).Run();
            }
            // A text longer than its column, cut inside a two-byte letter; a long text longer than its column.
            std::string longText(250, 'b');
            // Adds five two-byte UTF-8 letters to 250 single-byte ones, making 260 bytes but 255
            // characters. From byte 250 on, letters end at even byte counts, so a cut at 255 bytes
            // splits one.
            for (int i = 0; i < 5; ++i)
                longText += "\xc3\xb6";
            di.Text(1, "ZL01").Text(2, "ALPHA30").Text(3, "STRING").Int(4, 30).Text(5, "").Int(6, 0);
            di.Text(7, "ZL01").Run();
            tx.Text(1, "ZL01").Text(2, longText).Text(3, "ZL01").Run();
            // Grows to 3998 + 60 = 4058 bytes, or 4028 characters, so a limit of 4000 is exceeded
            // in either unit.
            std::string longDesc(3998, 'a');
            for (int i = 0; i < 30; ++i)
                longDesc += "\xc3\xa4";
            lt.Text(1, "ZL01|||").Text(2, longDesc).Run();
            // Without a text in the base language: another language's only, a system code's override only, and
            // a long text of an item without any text.
            di.Text(1, "ZM01").Text(2, "UDC").Text(3, "STRING").Int(4, 3).Text(5, "").Int(6, 0).Text(7, "ZM01").Run();
            other.Text(1, "ZM01").Text(2, "F ").Text(3, "  ").Text(4, "Texte francais").Run();
            di.Text(1, "ZM02").Text(2, "UDC").Text(3, "STRING").Int(4, 3).Text(5, "").Int(6, 0).Text(7, "ZM02").Run();
            other.Text(1, "ZM02").Text(2, "  ").Text(3, "55").Text(4, "System override").Run();
            lt.Text(1, "ZM02|||").Text(2, "Long text without a text").Run();
            // A data item named in two cases (the repository refuses the second), a domain doubled by case and
            // one with decimals doubled, and an item of blank class and type.
            di.Text(1, "zs01").Text(2, "alpha30").Text(3, "string ").Int(4, 30).Text(5, "").Int(6, 0);
            di.Text(7, "zs01").Run();
            // Once there are more than 18 generated items, item 18 has this class, type, size and
            // decimals too (18 % 8 = 2, 18 % 3 = 0). The row differs from it in the sixth value, 3
            // instead of 0.
            di.Text(1, "ZD01").Text(2, "AMOUNT").Text(3, "MATH_NUMERIC").Int(4, 15).Text(5, "2").Int(6, 3);
            di.Text(7, "ZD01").Run();
            di.Text(1, "ZD02").Text(2, " ").Text(3, " ").Int(4, 0).Text(5, "").Int(6, 0).Text(7, "ZD02").Run();
            tx.Text(1, "ZD02").Text(2, "").Text(3, "ZD02").Run();
            counts["F9210"] += 11;
            counts["F9202"] += 10;
            counts["F00165"] += 2;
        }
    }
    db.Exec("COMMIT", "commit");
    // Closes the file and gives it its final name. A failure while writing the XML below no longer
    // removes it.
    db.Commit();

    // Tables and views take their code modulo this number, and SysCodes.xml lists S00 to S49, so
    // the generated references find an entry.
    const std::int64_t systemCodes = 50;
    auto tableName = [](std::int64_t i) {
        std::string name("F55");
        name += Padded(i, 5);
        return name;
    };
    // 1296 is 36 * 36, the number of two-character values, so the prefix keeps its width and
    // starts again at "AA" with table 1296.
    auto prefix = [](std::int64_t i) { return Base36(i % 1296, 2); };
    // Moves 7 items on per table and 4 per column, wrapping at the end of the list: table 3,
    // column 2 takes item 21 + 8 = 29, which is DAAA3. The result is a reference into items, which
    // must not grow or shrink while it is in use.
    auto itemOf = [&](std::int64_t table, std::int64_t column) -> const Item& {
        return items[static_cast<size_t>((table * 7 + column * 4) % itemCount)];
    };
    // Hands the remainder of the division to the first tables, one column each. With 100 columns
    // for 30 tables, tables 0 to 9 get four and the other 20 get three, which adds up to 100
    // again.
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
                // The column name is the prefix plus the item name, while DICT holds the item name
                // alone. The index columns further down refer to their column by that same
                // unprefixed name.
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
        if (size.OddCases) {
            // Items 0, 4 and 8 of the list, so DAAAA, DAAAE and DAAAI. In the odd tables the name
            // after the prefix differs from DICT, and the index columns follow the name: "E" means
            // Z1E, whose DICT is ZS04.
            const std::string a = itemOf(0, 0).Name, b = itemOf(0, 1).Name, c = itemOf(0, 2).Name;
            // Characters the repository replaces, lower case, a description longer than its column, key fields
            // behind the others (key order 5, 2), two columns at one position, a key and an index column naming
            // no column, a data item the dictionary lacks, one named in the other case, shared texts.
            out << "  <TABLE NAME=\"f55odd01\">\n    <TABLEHEADER DESC=\"" << std::string(300, 'd')
                << "\" SYSCODE=\"S01\" SQLNAME=\"f55odd01\" PREFIX=\"z1\"/>\n"
                << "    <TABLECOLUMN SEQ=\"1\" NAME=\"Z1#A(\" DICT=\"" << a << "\"/>\n"
                << "    <TABLECOLUMN SEQ=\"2\" NAME=\"Z1@B\" DICT=\"ZS01\"/>\n"
                << "    <TABLECOLUMN SEQ=\"3\" NAME=\"Z1C\" DICT=\"ZS02\"/>\n"
                << "    <TABLECOLUMN SEQ=\"3\" NAME=\"Z1D\" DICT=\"zs03\"/>\n"
                << "    <TABLECOLUMN SEQ=\"5\" NAME=\"Z1E\" DICT=\"ZS04\"/>\n"
                << "    <TABLECOLUMN SEQ=\"6\" NAME=\"Z1F\" DICT=\"ZZ99\"/>\n"
                << "    <TABLECOLUMN SEQ=\"7\" NAME=\"Z1L\" DICT=\"ZL01\"/>\n"
                << "    <TABLECOLUMN SEQ=\"8\" NAME=\"Z1M\" DICT=\"ZM01\"/>\n"
                << "    <TABLECOLUMN SEQ=\"9\" NAME=\"Z1N\" DICT=\"ZM02\"/>\n"
                << "    <TABLEINDEXLIST>\n      <TABLEINDEX NDX=\"1\" DESC=\"Key\" TYPE=\"PU\">\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"1\" DICT=\"E\"/>\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"2\" DICT=\"@B\"/>\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"3\" DICT=\"NOPE\"/>\n"
                << "      </TABLEINDEX>\n      <TABLEINDEX NDX=\"2\" DESC=\"Other\" TYPE=\"UN\">\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"1\" DICT=\"#A(\"/>\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"2\" DICT=\"GONE\"/>\n"
                << "      </TABLEINDEX>\n    </TABLEINDEXLIST>\n  </TABLE>\n";
            // The longest name its column takes, the same data items as a table before it.
            out << "  <TABLE NAME=\"F55" << std::string(123, 'L') << "\">\n    <TABLEHEADER DESC=\"Long\" "
                << "SYSCODE=\"S02\" SQLNAME=\"F55LONG\" PREFIX=\"Z2\"/>\n"
                << "    <TABLECOLUMN SEQ=\"1\" NAME=\"Z2" << std::string(126, 'N') << "\" DICT=\"" << b << "\"/>\n"
                << "    <TABLECOLUMN SEQ=\"2\" NAME=\"Z2B\" DICT=\"" << c << "\"/>\n"
                << "    <TABLEINDEXLIST>\n      <TABLEINDEX NDX=\"1\" DESC=\"Key\" TYPE=\"PU\">\n"
                << "        <TABLEINDEXCOLUMN SEQ=\"1\" DICT=\"B\"/>\n"
                << "      </TABLEINDEX>\n    </TABLEINDEXLIST>\n  </TABLE>\n";
            // No index list (never written); no column with a data item (skipped); an empty description.
            out << "  <TABLE NAME=\"F55ODD03\">\n    <TABLEHEADER DESC=\"No index list\" SYSCODE=\"S01\" "
                << "SQLNAME=\"F55ODD03\" PREFIX=\"Z3\"/>\n    <TABLECOLUMN SEQ=\"1\" NAME=\"Z3A\" DICT=\"" << a
                << "\"/>\n  </TABLE>\n";
            // Carries an empty index list element, where the table before it has none at all. Its
            // single column has no DICT attribute.
            out << "  <TABLE NAME=\"F55ODD04\">\n    <TABLEHEADER DESC=\"\" SYSCODE=\"S01\" SQLNAME=\"F55ODD04\" "
                << "PREFIX=\"Z4\"/>\n    <TABLECOLUMN SEQ=\"1\" NAME=\"Z4A\"/>\n    <TABLEINDEXLIST/>\n"
                << "  </TABLE>\n";
            counts["tables"] += 4;
        }
        CloseXml(out, "Tables.xml");
    }
    {
        std::ofstream out = OpenXml(xmlFolder, "Views.xml");
        for (std::int64_t v = 0; v < size.Views; ++v) {
            // Pairs a table with its successor and wraps around at the end: with 12 tables, view 2
            // joins tables 10 and 11, and view 7 joins 11 and 0. With at least two tables the pair
            // is never the same table twice.
            const std::int64_t a = (v * 5) % size.Tables, b = (a + 1) % size.Tables;
            out << "  <BUSVIEW NAME=\"V55" << Padded(v, 5) << "\">\n    <BVHEADER DESC=\"Synthetic view " << v
                << "\" SYSCODE=\"S" << Padded(a % systemCodes, 2) << "\"/>\n";
            // The sequence runs on across both tables, so a view of two wide tables has columns 1
            // to 5 from the first and 6 to 8 from the second. The limits by columnsOf keep each
            // reference on a column that the table has.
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
        if (size.OddCases) {
            const std::string a = itemOf(0, 0).Name;
            // Columns of one name from two tables (renamed apart), one at SEQ 65535, one of a table the files do
            // not hold (dropped), one without a table, a field its table lacks; a view of missing tables only
            // (skipped, the missing table named once); a view without a header; a lower-case name.
            out << "  <BUSVIEW NAME=\"v55odd01\">\n    <BVHEADER DESC=\"" << std::string(300, 'v')
                << "\" SYSCODE=\"S01\"/>\n"
                << "    <BVCOLUMN SEQ=\"1\" TABLE=\"" << tableName(0) << "\" DICT=\"" << a << "\"/>\n"
                << "    <BVCOLUMN SEQ=\"65535\" TABLE=\"" << tableName(1) << "\" DICT=\"" << a << "\"/>\n"
                << "    <BVCOLUMN SEQ=\"2\" TABLE=\"F55GONE\" DICT=\"" << a << "\"/>\n"
                << "    <BVCOLUMN SEQ=\"3\" DICT=\"" << a << "\"/>\n"
                << "    <BVCOLUMN SEQ=\"4\" TABLE=\"f55odd01\" DICT=\"#A(\"/>\n"
                << "    <BVCOLUMN SEQ=\"5\" TABLE=\"" << tableName(0) << "\" DICT=\"ZZNOPE\"/>\n"
                << "  </BUSVIEW>\n";
            // F55GONE has no entry in Tables.xml, while F55ODD03 has one, though without an index
            // list and without a ZS01 column.
            out << "  <BUSVIEW NAME=\"V55ODD02\">\n    <BVHEADER DESC=\"Missing tables\" SYSCODE=\"S01\"/>\n"
                << "    <BVCOLUMN SEQ=\"1\" TABLE=\"F55GONE\" DICT=\"" << a << "\"/>\n"
                << "    <BVCOLUMN SEQ=\"2\" TABLE=\"F55GONE\" DICT=\"ZS01\"/>\n"
                << "    <BVCOLUMN SEQ=\"3\" TABLE=\"F55ODD03\" DICT=\"ZS01\"/>\n  </BUSVIEW>\n";
            out << "  <BUSVIEW NAME=\"V55ODD03\">\n    <BVCOLUMN SEQ=\"1\" TABLE=\"" << tableName(2) << "\" DICT=\""
                << a << "\"/>\n  </BUSVIEW>\n";
            counts["views"] += 3;
        }
        CloseXml(out, "Views.xml");
    }
    {
        std::ofstream out = OpenXml(xmlFolder, "SysCodes.xml");
        for (std::int64_t s = 0; s < systemCodes; ++s)
            out << "  <SYSTEMCODE CODE=\"S" << Padded(s, 2) << "\" DESC=\"Synthetic system " << s << "\"/>\n";
        // Assigned rather than counted in the loop, because the number of generated codes is
        // fixed.
        counts["system codes"] = systemCodes;
        if (size.OddCases) {
            // A code in lower case (tables' codes are upper-cased, so none is linked), one with an alternate
            // description after its attributes, and one twice (the tables hang under the first).
            out << "  <SYSTEMCODE CODE=\"s01\" DESC=\"Lower case\"/>\n"
                << "  <SYSTEMCODE CODE=\"Z9\" DESC=\"With an alternate\"><ALTDESC LANG=\"F\" DESC=\"Autre\"/>"
                << "</SYSTEMCODE>\n  <SYSTEMCODE CODE=\"S02\" DESC=\"Twice\"/>\n";
            counts["system codes"] += 3;
        }
        CloseXml(out, "SysCodes.xml");
    }
    return counts;
}

} // namespace jdesource
