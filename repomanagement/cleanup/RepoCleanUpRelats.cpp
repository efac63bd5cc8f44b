// The relationship sub-steps of the clean-up: relationship types from the child key flags, the five
// deletion passes, the fields' parent references rebuilt from the items, and the table counters.
#include "RepoCleanUp.h"
#include "RepoCleanUpSupport.h"

#include "TalvexObj.h"
#include "dac/DacSQLiteCursor.h"
#include "dmTalvex.h"
#include "kwADx.h"
#include "kwDBCachedStmt.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

using R = TLogTreeMessageResultKW;

namespace {

QString Q(const char* ACode)
{
    return QLatin1Char('\'') + QLatin1String(ACode) + QLatin1Char('\'');
}

QString N(qint64 AValue)
{
    return QString::number(AValue);
}

QString ResetParentReferencesSQL()
{
    return QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME = NULL,DD_PARENT_FIELDNAME = NULL WHERE "
                          "DD_PARENT_TABLENAME IS NOT NULL OR DD_PARENT_FIELDNAME IS NOT NULL");
}

struct TRelatRow
{
    QVariant Id;
    QString Parent, Child;
};

// A function of the connection ADb (none: nothing is registered) with the state AState, which the caller keeps,
// for as long as the object lives.
class TScopedFunction
{
public:
    TScopedFunction(sqlite3* ADb, const char* AName, int AArguments, void* AState,
                    void (*AFunction)(sqlite3_context*, int, sqlite3_value**))
        : FDb(ADb), FName(AName), FArguments(AArguments)
    {
        if (FDb && sqlite3_create_function_v2(FDb, FName, FArguments, SQLITE_UTF8, AState, AFunction, nullptr, nullptr,
                                              nullptr) != SQLITE_OK)
            throw DacError(QString::fromUtf8(sqlite3_errmsg(FDb)));
    }
    ~TScopedFunction()
    {
        if (FDb)
            sqlite3_create_function_v2(FDb, FName, FArguments, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
    }
    TScopedFunction(const TScopedFunction&) = delete;
    TScopedFunction& operator=(const TScopedFunction&) = delete;

private:
    sqlite3* FDb;
    const char* FName;
    int FArguments;
};

// Whether the columns of ATable in the main database of ADb compare their values by binary collation and, with
// ATextAffinity, have text affinity by SQLite's rules on their declared types (no integer named, a character
// type named), so that a comparison with another such column converts no value. False where it is not known.
bool ColumnsCompareAsBytes(sqlite3* ADb, const char* ATable, std::initializer_list<const char*> AColumns,
                           bool ATextAffinity)
{
    if (!ADb)
        return false;
    for (const char* c : AColumns) {
        const char* type = nullptr;
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(ADb, "main", ATable, c, &type, &collation, nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            !collation || QByteArray(collation).toUpper() != "BINARY")
            return false;
        const QByteArray t = QByteArray(type ? type : "").toUpper();
        if (ATextAffinity && (t.contains("INT") || !(t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))))
            return false;
    }
    return true;
}

// talvex_cleanup_no_key_flag(rowid): 1 where the field of that rowid has the key flag 'N', told by the rising
// rowids of the fields whose flag is anything else (the sort's read noted them). A field the probe finds in
// the key index of DD_FIELD then needs no read of its row.
void CallNoKeyFlag(sqlite3_context* AContext, int, sqlite3_value** AValues)
{
    const auto* others = static_cast<const std::vector<qint64>*>(sqlite3_user_data(AContext));
    sqlite3_result_int(AContext,
                       std::binary_search(others->cbegin(), others->cend(), sqlite3_value_int64(AValues[0])) ? 0 : 1);
}

// The screen of the two passes of doubled members, which look for two counted items (a position not null) of
// one relationship on one child field (not null) or on one parent field (null counting as one value): the
// items read once in row order, each relationship's items as a run. Only whole-number ids and texts or nulls
// as field names are compared here (by value and by bytes, as the grouping of the passes compares them); a
// value of any other kind, or a relationship whose items come apart, leaves the answer to the passes.
struct TDoubledItems
{
    bool Unknown = false;
    bool ChildTwins = false, ParentTwins = false;
    bool HasRun = false;
    qint64 Run = 0;
    std::vector<qint64> Runs;
    std::vector<std::string> Children, Parents;
    // The row's names, kept from call to call: a null as the empty string, a text marked before its bytes.
    std::string Parent, Child;
    // For the pass of completely doubled relationships, where Items is set: a hash of each item's position (a whole
    // number) and four names (parent table and field, child table and field, all texts), kept with the first
    // relationship met with it. An item of another relationship with a hash kept already may be a twin there
    // (ItemTwins), so the pass runs its select, and no more items are looked at; an item with a null among them
    // matches no other there; any other kind of value (ItemsUnknown) leaves the answer to that pass too.
    bool Items = false;
    bool ItemsUnknown = false;
    bool ItemTwins = false;
    std::vector<std::pair<quint64, qint64>> Slots; // hash (0: free) and relationship, open addressing
    size_t Used = 0;
    // The items of a relationship mostly share their tables: the hash of the name in the row before serves again.
    std::array<std::string, 2> LastTables;
    std::array<size_t, 2> LastTableHashes{};
    std::array<bool, 2> HasLastTable{};

    static std::string_view TextOf(sqlite3_value* AValue)
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
        return std::string_view(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(AValue)));
    }
    size_t TableHash(size_t ASide, sqlite3_value* AValue)
    {
        const std::string_view text = TextOf(AValue);
        if (!HasLastTable[ASide] || LastTables[ASide] != text) {
            LastTables[ASide].assign(text);
            LastTableHashes[ASide] = std::hash<std::string_view>()(text);
            HasLastTable[ASide] = true;
        }
        return LastTableHashes[ASide];
    }
    // Keeps AHash with the relationship AId; notes ItemTwins where another relationship kept it before.
    void Keep(quint64 AHash, qint64 AId)
    {
        if (AHash == 0)
            AHash = 1;
        if ((Used + 1) * 2 > Slots.size()) {
            std::vector<std::pair<quint64, qint64>> old(std::max<size_t>(Slots.size() * 2, 1024), {0, 0});
            old.swap(Slots);
            Used = 0;
            for (const auto& [hash, id] : old)
                if (hash != 0)
                    Keep(hash, id);
        }
        const size_t mask = Slots.size() - 1;
        for (size_t i = static_cast<size_t>(AHash) & mask;; i = (i + 1) & mask) {
            auto& slot = Slots[i];
            if (slot.first == 0) {
                slot = {AHash, AId};
                ++Used;
                return;
            }
            if (slot.first == AHash) {
                ItemTwins = ItemTwins || slot.second != AId;
                return;
            }
        }
    }
    // Notes the item of the relationship AId (a whole number) at position APosit with the names AValues
    // (parent table, parent field, child table, child field).
    void AddItem(qint64 AId, sqlite3_value* APosit, const std::array<sqlite3_value*, 4>& AValues)
    {
        if (!Items || ItemsUnknown || ItemTwins)
            return;
        if (sqlite3_value_type(APosit) == SQLITE_NULL)
            return;
        for (sqlite3_value* v : AValues)
            if (sqlite3_value_type(v) == SQLITE_NULL)
                return;
        if (sqlite3_value_type(APosit) != SQLITE_INTEGER) {
            ItemsUnknown = true;
            return;
        }
        for (sqlite3_value* v : AValues)
            if (sqlite3_value_type(v) != SQLITE_TEXT) {
                ItemsUnknown = true;
                return;
            }
        const size_t hashes[] = {TableHash(0, AValues[0]), std::hash<std::string_view>()(TextOf(AValues[1])),
                                 TableHash(1, AValues[2]), std::hash<std::string_view>()(TextOf(AValues[3]))};
        quint64 hash = static_cast<quint64>(sqlite3_value_int64(APosit));
        for (const size_t h : hashes) {
            hash = (hash ^ h) * 0x9E3779B97F4A7C15ull;
            hash ^= hash >> 29;
        }
        Keep(hash, AId);
    }

    static bool Twins(std::vector<std::string>& ANames)
    {
        std::sort(ANames.begin(), ANames.end());
        return std::adjacent_find(ANames.cbegin(), ANames.cend()) != ANames.cend();
    }
    void Close()
    {
        if (!HasRun)
            return;
        ChildTwins = ChildTwins || Twins(Children);
        ParentTwins = ParentTwins || Twins(Parents);
        Children.clear();
        Parents.clear();
        Runs.push_back(Run);
        HasRun = false;
    }
    // After the last row: a relationship met in two runs makes the answer unknown.
    void Finish()
    {
        Close();
        std::sort(Runs.begin(), Runs.end());
        Unknown = Unknown || std::adjacent_find(Runs.cbegin(), Runs.cend()) != Runs.cend();
    }
};

// talvex_cleanup_doubled_items(id, position, parent field, child field, parent table, child table), called for
// the items in row order: 1 (which ends the read) once a child field's twin is found or the answer is left to the
// passes.
void CallDoubledItems(sqlite3_context* AContext, int, sqlite3_value** AValues)
{
    auto* s = static_cast<TDoubledItems*>(sqlite3_user_data(AContext));
    const auto name = [](sqlite3_value* AValue, std::string& AOut) {
        switch (sqlite3_value_type(AValue)) {
        case SQLITE_NULL:
            AOut.clear();
            return true;
        case SQLITE_TEXT: {
            const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
            AOut.assign(1, 't');
            AOut.append(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(AValue)));
            return true;
        }
        default:
            return false;
        }
    };
    std::string& parent = s->Parent;
    std::string& child = s->Child;
    if (sqlite3_value_type(AValues[0]) != SQLITE_INTEGER || !name(AValues[2], parent) || !name(AValues[3], child)) {
        s->Unknown = true;
    } else if (!s->ChildTwins) {
        const qint64 id = sqlite3_value_int64(AValues[0]);
        if (!s->HasRun || id != s->Run) {
            s->Close();
            s->Run = id;
            s->HasRun = true;
        }
        // A null position is not counted.
        if (sqlite3_value_type(AValues[1]) != SQLITE_NULL) {
            if (!child.empty())
                s->Children.push_back(child);
            s->Parents.push_back(parent);
        }
        s->AddItem(id, AValues[1], {AValues[4], AValues[2], AValues[5], AValues[3]});
    }
    sqlite3_result_int(AContext, s->Unknown || s->ChildTwins ? 1 : 0);
}

} // namespace

bool& TRepoCleanUp::DoubledItemsScreenEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& TRepoCleanUp::CompleteTwinsScreenEnabled()
{
    static bool enabled = true;
    return enabled;
}

// Whether the pass of doubled child members (APass 1), after it of doubled parent members (APass 2), or after
// both of completely doubled relationships (APass 3) can find nothing: told for all by one read of the items at
// the first, which deletes nothing where it finds nothing, so that the others' answers still stand. The third's
// stands only where the second's select is left out too (it could delete).
bool TRepoCleanUp::DoubledItemsNone(int APass)
{
    if (APass == 2) {
        const bool none = FParentTwinsKnown && !FParentTwins;
        FParentTwinsKnown = false;
        return none;
    }
    if (APass == 3) {
        const bool none = FItemTwinsKnown && !FItemTwins;
        FItemTwinsKnown = false;
        return none;
    }
    FParentTwinsKnown = false;
    FItemTwinsKnown = false;
    static constexpr const char* name = "talvex_cleanup_doubled_items";
    sqlite3* db = DoubledItemsScreenEnabled() ? DacSQLiteCursor::Handle(Repo().Dac()) : nullptr;
    if (APass != 1 || !db)
        return false;
    TDoubledItems state;
    // The pass of completely doubled relationships compares the items' names with "=": as their bytes where the
    // four columns compare by binary collation.
    state.Items = CompleteTwinsScreenEnabled() &&
                  ColumnsCompareAsBytes(db, "DD_RELATIONSHIPITEM",
                                        {"DD_PARENT_TABLENAME", "DD_PARENT_FIELDNAME", "DD_CHILD_TABLENAME",
                                         "DD_CHILD_FIELDNAME"},
                                        false);
    const TScopedFunction function(db, name, 6, &state, CallDoubledItems);
    const bool stopped =
        ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_RELATIONSHIPITEM NOT INDEXED WHERE ") +
                    QLatin1String(name) +
                    QStringLiteral("(DD_RELATIONSHIP_ID,POSIT,DD_PARENT_FIELDNAME,DD_CHILD_FIELDNAME,"
                                   "DD_PARENT_TABLENAME,DD_CHILD_TABLENAME))")) != 0;
    if (stopped)
        return false;
    state.Finish();
    if (state.Unknown || state.ChildTwins)
        return false;
    FParentTwinsKnown = true;
    FParentTwins = state.ParentTwins;
    FItemTwinsKnown = state.Items && !state.ItemsUnknown && !state.ParentTwins;
    FItemTwins = FItemTwinsKnown && state.ItemTwins;
    return true;
}

void TRepoCleanUp::RelationshipTypes()
{
    SubStep(QStringLiteral("DD_RELATIONSHIP: Reorg RelationshipType"), [this] {
        if (SetBased()) {
            // The relationships with an item whose child field is no key field are found once, by the row
            // way's read of the items; then each relationship's type is written only where it changes:
            // non-identifying for those, identifying for the others, except that a type left empty stays
            // empty (the reset passes over it).
            Info(QStringLiteral("Reset all flags to identifying"));
            Info(QStringLiteral("Set flags to non identifying"));
            TRepoCleanUpTransaction tx(Repo());
            const QString nonKey =
                WorkTable(QStringLiteral("TALVEX_CLEANUP_NONKEY"), QStringLiteral("(ID PRIMARY KEY)"));
            // Where the sort's read of every field noted the fields whose key flag is not 'N' (no field has been
            // written since), the flag comes from that note by the field's rowid, which the key index holds.
            static constexpr const char* noKeyFlag = "talvex_cleanup_no_key_flag";
            sqlite3* db = FKeyFlagsKnown ? DacSQLiteCursor::Handle(Repo().Dac()) : nullptr;
            std::vector<qint64> others = std::exchange(FKeyFlagOthers, {});
            FKeyFlagsKnown = false;
            const TScopedFunction function(db, noKeyFlag, 1, &others, CallNoKeyFlag);
            ExecSQL(QStringLiteral("INSERT OR IGNORE INTO ") + nonKey +
                    QStringLiteral(" SELECT DISTINCT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM RI WHERE EXISTS ( "
                                   "SELECT DD_FIELDNAME FROM DD_FIELD F WHERE F.DD_TABLENAME=RI.DD_CHILD_TABLENAME AND "
                                   "F.DD_FIELDNAME=RI.DD_CHILD_FIELDNAME AND ") +
                    (db ? QLatin1String(noKeyFlag) + QStringLiteral("(F.rowid)")
                        : QStringLiteral("F.KEY_FLAG=") + Q("N")) +
                    QStringLiteral(" )"));
            const QString listed = QStringLiteral("DD_RELATIONSHIP_ID IN (SELECT ID FROM ") + nonKey + u')';
            ExecSQL(QStringLiteral("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE = CASE WHEN ") + listed +
                    QStringLiteral(" THEN ") + Q("N") + QStringLiteral(" ELSE ") + Q("I") +
                    QStringLiteral(" END WHERE CASE WHEN ") + listed + QStringLiteral(" THEN DD_RELATTYPE IS NOT ") +
                    Q("N") + QStringLiteral(" ELSE DD_RELATTYPE <> ") + Q("I") + QStringLiteral(" END"));
            ExecSQL(QStringLiteral("DROP TABLE ") + nonKey);
            tx.Commit();
            return;
        }
        Info(QStringLiteral("Reset all flags to identifying"));
        ExecSQL(QStringLiteral("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE = ") + Q("I") +
                QStringLiteral("WHERE DD_RELATTYPE <> ") + Q("I"));
        Info(QStringLiteral("Set flags to non identifying"));
        ExecSQL(QStringLiteral("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE = ") + Q("N") + QStringLiteral(" ") +
                QStringLiteral("WHERE DD_RELATIONSHIP_ID IN") +
                QStringLiteral("( SELECT DISTINCT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM RI ") +
                QStringLiteral("WHERE EXISTS ") + QStringLiteral("( SELECT DD_FIELDNAME FROM DD_FIELD F ") +
                QStringLiteral("WHERE F.DD_TABLENAME=RI.DD_CHILD_TABLENAME AND F.DD_FIELDNAME=RI.DD_CHILD_FIELDNAME ") +
                QStringLiteral("AND F.KEY_FLAG=") + Q("N") + QStringLiteral(" )") + QStringLiteral(")"));
    });
}

void TRepoCleanUp::RelationshipCleanUpPass(int APass)
{
    static const char* const texts[] = {"indentifying relationships that double rule based entries",
                                        "doubled child relationship members", "doubled parent relationship members",
                                        "completly doubled relationships (each member)",
                                        "relationship members do not fit in the domain or data type"};
    QString sql;
    switch (APass) {
    case 0:
        sql = QStringLiteral("SELECT * FROM DD_RELATIONSHIP R WHERE R.DD_RELATTYPE = ") + Q("I") + QStringLiteral(" ") +
              QStringLiteral("AND DD_ORIGIN <> ") + Q("RR") + QStringLiteral(" ") +
              QStringLiteral("AND R.DD_CHILD_TABLENAME IN ") +
              QStringLiteral("(SELECT DD_CHILD_TABLENAME FROM DD_RELATIONSHIP R_RB WHERE DD_RELATTYPE = ") + Q("I") +
              QStringLiteral(" ") + QStringLiteral("AND DD_ORIGIN = ") + Q("RR") + QStringLiteral(") ") +
              QStringLiteral("ORDER BY DD_RELATIONSHIP_ID");
        break;
    // The relationships of the grouped items are a derived table joined to DD_RELATIONSHIP: a server would
    // group the items once per relationship for "IN (SELECT ... GROUP BY ...)".
    case 1:
        sql = QStringLiteral("SELECT R.* FROM DD_RELATIONSHIP R JOIN (SELECT DISTINCT DD_RELATIONSHIP_ID FROM "
                             "DD_RELATIONSHIPITEM RI WHERE DD_CHILD_FIELDNAME IS NOT NULL GROUP BY "
                             "DD_RELATIONSHIP_ID,DD_CHILD_FIELDNAME HAVING COUNT(POSIT)>1) D ON "
                             "D.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID ORDER BY "
                             "R.DD_PARENT_TABLENAME,R.DD_CHILD_TABLENAME,R.DD_RELATIONSHIP_ID");
        break;
    case 2:
        sql = QStringLiteral("SELECT R.* FROM DD_RELATIONSHIP R JOIN (SELECT DISTINCT DD_RELATIONSHIP_ID FROM "
                             "DD_RELATIONSHIPITEM RI GROUP BY DD_RELATIONSHIP_ID,DD_PARENT_FIELDNAME HAVING "
                             "COUNT(POSIT)>1) D ON D.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID ORDER BY "
                             "R.DD_PARENT_TABLENAME,R.DD_CHILD_TABLENAME,R.DD_RELATIONSHIP_ID");
        break;
    case 3:
        sql = QStringLiteral(
            "SELECT * FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID IN (SELECT DD_RELATIONSHIP_ID FROM "
            "DD_RELATIONSHIPITEM RI WHERE EXISTS (SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM RI2 WHERE "
            "RI2.DD_PARENT_TABLENAME=RI.DD_PARENT_TABLENAME AND RI2.DD_PARENT_FIELDNAME=RI.DD_PARENT_FIELDNAME AND "
            "RI2.POSIT=RI.POSIT AND RI2.DD_CHILD_TABLENAME=RI.DD_CHILD_TABLENAME AND "
            "RI2.DD_CHILD_FIELDNAME=RI.DD_CHILD_FIELDNAME AND RI2.DD_RELATIONSHIP_ID<>RI.DD_RELATIONSHIP_ID AND NOT "
            "EXISTS (SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM RIA WHERE "
            "RIA.DD_RELATIONSHIP_ID=RI.DD_RELATIONSHIP_ID AND EXISTS (SELECT DD_RELATIONSHIP_ID FROM "
            "DD_RELATIONSHIPITEM RI2A WHERE RI2A.DD_RELATIONSHIP_ID=RI2.DD_RELATIONSHIP_ID AND RI2A.POSIT=RIA.POSIT "
            "AND ((RI2A.DD_CHILD_FIELDNAME<>RIA.DD_CHILD_FIELDNAME) OR (RI2A.DD_CHILD_FIELDNAME IS NOT NULL AND "
            "RIA.DD_CHILD_FIELDNAME IS NULL) OR (RI2A.DD_CHILD_FIELDNAME IS NULL AND RIA.DD_CHILD_FIELDNAME IS NOT "
            "NULL))  ) ) ) )ORDER BY DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATIONSHIP_ID");
        break;
    default:
        if (SetBased()) {
            // SQLite (whose statistics the clean-up has just dropped) would start from the domains and visit
            // every field; CROSS JOIN makes it start from the relationship items, as the other servers do.
            // The items name few distinct parent fields (the check tables' keys: 20,000 against 800,000 items
            // at 100,000 tables), whose domains come from the work table of parent fields, looked up once
            // each, instead of a search of DD_FIELD's key and row per item.
            sql = QStringLiteral("SELECT * FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID IN (SELECT "
                                 "DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM RI CROSS JOIN DD_FIELD FC CROSS JOIN ") +
                  ParentFieldsTable() +
                  QStringLiteral(" FP CROSS JOIN DD_DOMAIN DC CROSS JOIN DD_DOMAIN DP WHERE (FP.T=RI.DD_PARENT_TABLENAME "
                                 "AND FP.F=RI.DD_PARENT_FIELDNAME)AND (FC.DD_TABLENAME=RI.DD_CHILD_TABLENAME AND "
                                 "FC.DD_FIELDNAME=RI.DD_CHILD_FIELDNAME)AND (DP.DD_DOMAINNAME=FP.D)AND "
                                 "(DC.DD_DOMAINNAME=FC.DD_DOMAINNAME)AND ((FP.D<>FC.DD_DOMAINNAME) AND NOT "
                                 "((DP.DD_DATATYPE=DC.DD_DATATYPE) AND (DP.DATA_LENGTH=DC.DATA_LENGTH) AND "
                                 "(DP.DATA_DECIMALS=DC.DATA_DECIMALS))))");
            break;
        }
        sql = QStringLiteral("SELECT * FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID IN (SELECT DD_RELATIONSHIP_ID "
                             "FROM DD_RELATIONSHIPITEM RI, DD_FIELD FC, DD_FIELD FP, DD_DOMAIN DC, DD_DOMAIN DP WHERE "
                             "(FP.DD_TABLENAME=RI.DD_PARENT_TABLENAME AND FP.DD_FIELDNAME=RI.DD_PARENT_FIELDNAME)AND "
                             "(FC.DD_TABLENAME=RI.DD_CHILD_TABLENAME AND FC.DD_FIELDNAME=RI.DD_CHILD_FIELDNAME)AND "
                             "(DP.DD_DOMAINNAME=FP.DD_DOMAINNAME)AND (DC.DD_DOMAINNAME=FC.DD_DOMAINNAME)AND "
                             "((FP.DD_DOMAINNAME<>FC.DD_DOMAINNAME) AND NOT ((DP.DD_DATATYPE=DC.DD_DATATYPE) AND "
                             "(DP.DATA_LENGTH=DC.DATA_LENGTH) AND (DP.DATA_DECIMALS=DC.DATA_DECIMALS))))");
        break;
    }
    SubStep(QStringLiteral("DD_RELATIONSHIP: cleanup ") + QLatin1String(texts[APass]), [&] {
        if (APass == 4 && SetBased())
            MakeParentFields();
        auto stmts = NewArrayStmts(500, 500);
        TRepoCleanUpRow relat(EntityObjClassOf<TDD_Relationship>(), {QStringLiteral("DD_RELATIONSHIP_ID")});
        QElapsedTimer sinceNotify;
        const int repetitions = APass == 3 ? 6 : 1;
        // The passes of doubled members left out where a read of the items tells that their selects find nothing.
        const bool none = SetBased() && APass >= 1 && APass <= 3 && DoubledItemsNone(APass);
        for (int rep = 1; rep <= repetitions; ++rep) {
            std::vector<TRelatRow> list;
            if (!none) {
                TRepoCleanUpReader r(Repo(), sql, 5000);
                int id = -1, parent = -1, child = -1;
                for (int i = 0; i < r.ColumnCount(); ++i) {
                    const QString c = r.ColumnName(i).toUpper();
                    if (c == QLatin1String("DD_RELATIONSHIP_ID"))
                        id = i;
                    else if (c == QLatin1String("DD_PARENT_TABLENAME"))
                        parent = i;
                    else if (c == QLatin1String("DD_CHILD_TABLENAME"))
                        child = i;
                }
                while (r.Next())
                    list.push_back({r.Value(id), r.Str(parent), r.Str(child)});
            }
            if (list.empty() && rep > 1)
                break;
            std::vector<const TRelatRow*> doomed;
            if (APass != 3) {
                for (const TRelatRow& row : list)
                    doomed.push_back(&row);
            } else {
                // Within a run of one parent and child table only the relationship right after the run's
                // first goes, so that of twins one is kept.
                size_t runStart = 0;
                for (size_t i = 0; i < list.size(); ++i) {
                    if (i > 0 && (list[i].Parent != list[runStart].Parent || list[i].Child != list[runStart].Child))
                        runStart = i;
                    if (i == runStart + 1)
                        doomed.push_back(&list[i]);
                }
            }
            // The set-based way deletes the pass's relationships in one statement.
            std::unique_ptr<TRepoCleanUpTempTable> gone;
            std::unique_ptr<TRepoCleanUpTransaction> tx;
            if (SetBased() && !doomed.empty()) {
                tx = std::make_unique<TRepoCleanUpTransaction>(Repo());
                gone = std::make_unique<TRepoCleanUpTempTable>(Repo(), QStringLiteral("TALVEX_CLEANUP_RELATS"),
                                                               QStringList{QStringLiteral("DD_RELATIONSHIP_ID")});
            }
            for (const TRelatRow* row : doomed) {
                if (gone) {
                    gone->Add({row->Id});
                } else {
                    relat.Set(0, row->Id);
                    stmts->DBDeleteDirect(relat.Obj());
                }
                const bool notify = !sinceNotify.isValid() || sinceNotify.elapsed() > 1000;
                if (notify)
                    sinceNotify.start();
                AddLog(R::ltrInfo,
                       QStringLiteral("delete Relationship: / Parent table: ") + TalvexQuoted(row->Parent) +
                           QStringLiteral(" / ") + QStringLiteral("Child table: ") + TalvexQuoted(row->Child) +
                           QStringLiteral(" / ") + QStringLiteral("Relationship ID: ") +
                           TalvexQuoted(row->Id.toString()),
                       {}, notify);
            }
            if (gone) {
                gone->Flush();
                ExecSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID IN (SELECT "
                                       "DD_RELATIONSHIP_ID FROM ") +
                        gone->Name() + u')');
            }
            stmts->ParamArrayApplyPendingExecutes();
            if (!doomed.empty()) {
                // A relationship takes its items and descriptions with it, whatever delete rules the
                // repository's schema carries: orphan items would give fields wrong parent references.
                ExecSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIPITEM WHERE NOT EXISTS (SELECT DD_RELATIONSHIP_ID "
                                       "FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID = "
                                       "DD_RELATIONSHIPITEM.DD_RELATIONSHIP_ID)"));
                ExecSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIP_DESC WHERE NOT EXISTS (SELECT DD_RELATIONSHIP_ID "
                                       "FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID = "
                                       "DD_RELATIONSHIP_DESC.DD_RELATIONSHIP_ID)"));
            }
            gone.reset();
            if (tx)
                tx->Commit();
            Info(QStringLiteral("deleted ") + (rep > 1 ? QStringLiteral("in Pass ") + N(rep) : QString()) +
                 QStringLiteral(": ") + N(static_cast<qint64>(doomed.size())) + QStringLiteral(" relationships"));
            if (list.empty())
                break;
        }
    });
}

QString TRepoCleanUp::ParentFieldsTable()
{
    return QStringLiteral("temp.TALVEX_CLEANUP_PARENTFIELDS");
}

void TRepoCleanUp::MakeParentFields()
{
    // Each distinct parent field of the items that is a field of the repository, with that field's domain
    // and key flag, keyed as DD_FIELD is (the same texts, compared the same way). Fields and items change no
    // more in this run's relationship sub-steps but for deleted items, of which the table then holds a few
    // parent fields more, which no lookup by a remaining item meets.
    DropParentFields();
    const QString table = WorkTable(QStringLiteral("TALVEX_CLEANUP_PARENTFIELDS"),
                                    QStringLiteral("(T TEXT NOT NULL, F TEXT NOT NULL, D TEXT, K TEXT, "
                                                   "PRIMARY KEY (T,F)) WITHOUT ROWID"));
    ExecSQL(QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(" SELECT FP.DD_TABLENAME,FP.DD_FIELDNAME,FP.DD_DOMAINNAME,FP.KEY_FLAG FROM (SELECT DISTINCT "
                           "DD_PARENT_TABLENAME AS T,DD_PARENT_FIELDNAME AS F FROM DD_RELATIONSHIPITEM) P CROSS JOIN "
                           "DD_FIELD FP WHERE FP.DD_TABLENAME=P.T AND FP.DD_FIELDNAME=P.F"));
    FParentFields = true;
}

void TRepoCleanUp::DropParentFields()
{
    if (!FParentFields)
        return;
    FParentFields = false;
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + ParentFieldsTable());
}

void TRepoCleanUp::FieldParentReferences()
{
    SubStep(QStringLiteral("DD_FIELD: Reorg Parent-Table/-Field"), [this] {
        FParentRefsMatchItems = false;
        FRelatsHaveChildFields = false;
        FRelatCounts.reset();
        const bool noReferences = std::exchange(FNoParentReferences, false);
        const bool proved = std::exchange(FNoReferencesProved, false);
        Info(QStringLiteral("Reset all Parent-Table/-Field references"));
        if (SetBased()) {
            Status(QStringLiteral("open relationshipitems and fetch rows"));
            // No reference to reset and no item to write one from: the rewrite finds nothing.
            if (noReferences) {
                Info(QStringLiteral("source opened and rows fetched"));
                FParentRefsMatchItems = true;
                if (FKeepsReferencesProof && NoReferencesProofEnabled())
                    KeepNoReferencesProof();
                Info(QStringLiteral("Total No of Parent-Table/-Field references written: 0"));
                Status({});
                return;
            }
            TRepoCleanUpTransaction tx(Repo());
            bool matchItems = false;
            const qint64 written = FieldParentReferencesInMemory(matchItems, proved);
            tx.Commit();
            FParentRefsMatchItems = matchItems;
            // No field got a reference: every one is left without, which the next rewrite may be told.
            if (written == 0 && FKeepsReferencesProof && NoReferencesProofEnabled())
                KeepNoReferencesProof();
            Info(QStringLiteral("Total No of Parent-Table/-Field references written: ") + N(written));
            Status({});
            return;
        }
        ExecSQL(ResetParentReferencesSQL());
        Status(QStringLiteral("open relationshipitems and fetch rows"));
        TRepoCleanUpTransaction tx(Repo());
        auto stmts = NewArrayStmts(500, 500);
        TRepoCleanUpRow field(EntityObjClassOf<TDD_Field>(),
                              {QStringLiteral("DD_TABLENAME"), QStringLiteral("DD_FIELDNAME"),
                               QStringLiteral("DD_PARENT_TABLENAME"), QStringLiteral("DD_PARENT_FIELDNAME")});
        TRepoCleanUpReader r(
            Repo(),
            QStringLiteral(
                "SELECT DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,DD_CHILD_TABLENAME,"
                "DD_CHILD_FIELDNAME,(SELECT DD_RELATTYPE FROM DD_RELATIONSHIP R WHERE "
                "R.DD_RELATIONSHIP_ID=RM.DD_RELATIONSHIP_ID) AS DD_CHILD_FIELDVALUE_FIXED ,(SELECT DD_CHILD_FIELDNAME "
                "FROM DD_RELATIONSHIPITEM R2 WHERE R2.DD_RELATIONSHIP_ID=RM.DD_RELATIONSHIP_ID AND "
                "R2.POSIT=RM.POSIT+1) AS TECH_DESC FROM DD_RELATIONSHIPITEM RM WHERE DD_CHILD_TABLENAME IS NOT NULL "
                "ORDER BY DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME,POSIT"),
            5000, true);
        Info(QStringLiteral("source opened and rows fetched"));
        struct TCand
        {
            QString ParentTable, ParentField, ChildTable, ChildField, Type, Next;
        };
        std::optional<TCand> cand;
        qint64 written = 0, rows = 0;
        const auto writeRef = [&](const TCand& c) {
            field.Set(0, c.ChildTable);
            field.Set(1, c.ChildField);
            field.Set(2, c.ParentTable);
            field.Set(3, c.ParentField);
            stmts->DBWriteDirect(field.Obj(), TEntityObjDBWriteMode::objdbUpdate);
            ++written;
        };
        while (r.Next()) {
            ++rows;
            if (rows % 5000 == 0)
                Status(QStringLiteral("scanning relationship item No: ") + N(rows) + u'/' + N(r.Fetched()));
            TCand c{r.Str(2), r.Str(3), r.Str(4), r.Str(5), r.Str(6), r.Str(7)};
            // A generic or constant item has no child field to point at its parent.
            if (c.ChildField.isEmpty())
                continue;
            if (!cand || cand->ChildTable != c.ChildTable || cand->ChildField != c.ChildField) {
                if (cand)
                    writeRef(*cand);
                cand = c;
            } else if (c.Type == QLatin1String("I") && c.Type != cand->Type) {
                cand = c;
            } else if (c.Next.isEmpty() && !cand->Next.isEmpty()) {
                cand = c;
            }
        }
        if (cand)
            writeRef(*cand);
        r.Close();
        stmts->ParamArrayApplyPendingExecutes();
        tx.Commit();
        Info(QStringLiteral("Total No of Parent-Table/-Field references written: ") + N(written));
        Status({});
    });
}

namespace {

// Texts kept once each and named by number: a relationship item refers to its tables and fields by the
// numbers of their texts. A text remembers whether it was stored as a blob, which sorts after every text.
// The texts are numbered in one open-addressing table over blocks of their bytes (ANumbered), or, the old
// way, in a node-based map with a string per text: at hundreds of thousands of distinct names the
// map's allocations and scattered nodes were most of the items' read. Both give the same numbers.
class TTextPool
{
public:
    explicit TTextPool(bool ANumbered) : FNumbered(ANumbered) {}
    int Id(const DacSQLiteCursor& ACursor, int AColumn)
    {
        if (ACursor.IsNull(AColumn))
            return -1;
        // The key is built in a buffer kept from call to call: a text seen before costs no allocation.
        // A column that holds the same text as in the row before (the tables of a relationship's items)
        // answers without a lookup.
        const QByteArrayView bytes = ACursor.Blob(AColumn);
        FScratch.assign(1, ACursor.IsBlob(AColumn) ? BlobMark : TextMark);
        FScratch.append(bytes.data() ? bytes.data() : "", static_cast<size_t>(bytes.size()));
        TLast* last = AColumn >= 0 && AColumn < static_cast<int>(std::size(FLast)) ? &FLast[AColumn] : nullptr;
        if (last && last->Id >= 0 && Key(last->Id) == FScratch)
            return last->Id;
        int id = 0;
        if (FNumbered) {
            bool added = false;
            id = FNumbers.Number(FScratch, TTextNumbers::Hash(FScratch), added);
        } else {
            const auto [it, added] = FIds.try_emplace(FScratch, static_cast<int>(FTexts.size()));
            if (added)
                FTexts.push_back(&it->first);
            id = it->second;
        }
        if (last)
            last->Id = id;
        return id;
    }
    // Whether the text was stored as a text, not as a blob (none for no text).
    bool IsText(int AId) const { return AId >= 0 && Key(AId)[0] == TextMark; }
    // The bytes of a text without its type mark.
    std::string_view Bytes(int AId) const { return Key(AId).substr(1); }
    // Each text's place in SQLite's binary order (texts before blobs, then bytes as memcmp compares them).
    std::vector<int> Ranks() const
    {
        std::vector<int> order(static_cast<size_t>(Count()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), [this](int A, int B) { return Key(A) < Key(B); });
        std::vector<int> rank(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
        return rank;
    }

private:
    // The type mark and the bytes of a text.
    std::string_view Key(int AId) const
    {
        return FNumbered ? FNumbers.Text(AId) : std::string_view(*FTexts[static_cast<size_t>(AId)]);
    }
    int Count() const { return FNumbered ? FNumbers.Count() : static_cast<int>(FTexts.size()); }

    // The type marks that begin each key, in the order SQLite sorts the types.
    static constexpr char TextMark = '\x01', BlobMark = '\x02';
    bool FNumbered;
    TTextNumbers FNumbers;
    std::unordered_map<std::string, int> FIds;
    std::vector<const std::string*> FTexts; // the keys of FIds, which stay where they are
    std::string FScratch;
    struct TLast
    {
        int Id = -1;
    };
    TLast FLast[8]; // the last text of each of the first columns
};

// The parent references worked out for the child fields, answered to one UPDATE over DD_FIELD by the SQL
// function talvex_cleanup_parent_ref(table, field, 0 for the parent table or 1 for the parent field):
// null for a field without a reference, a field whose table or name is stored as a blob included.
struct TParentRefs
{
    const TTextPool* Texts = nullptr;
    // The reference of each child field as the walk writes it (in SQLite's order of the child names), and
    // whether the final check finds it again in its item. Index() orders them by the names' bytes, keeps
    // the last written of each child field (a later write replaces an earlier one, as its update would)
    // and notes each child table's run of them. The fields come to the UPDATE in row order, mostly table
    // by table, so that a table is looked up once for all its fields and most tables have no reference.
    struct TEntry
    {
        std::string_view Table, Field;
        int ParentTable, ParentField;
        bool Matches;
    };
    std::vector<TEntry> Entries;
    std::unordered_map<std::string_view, std::pair<size_t, size_t>> Tables;
    void Index()
    {
        std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
            return std::tie(A.Table, A.Field) < std::tie(B.Table, B.Field);
        });
        size_t kept = 0;
        for (size_t i = 0; i < Entries.size(); ++i) {
            if (i + 1 < Entries.size() && Entries[i + 1].Table == Entries[i].Table &&
                Entries[i + 1].Field == Entries[i].Field)
                continue;
            Entries[kept++] = Entries[i];
        }
        Entries.resize(kept);
        Tables.clear();
        for (size_t i = 0; i < Entries.size();) {
            size_t end = i + 1;
            while (end < Entries.size() && Entries[end].Table == Entries[i].Table)
                ++end;
            Tables.emplace(Entries[i].Table, std::pair{i, end});
            i = end;
        }
    }
    // The table and field of the last call and the answers: each row asks up to four times.
    std::string LastTable, LastField;
    std::pair<size_t, size_t> LastRange{0, 0};
    std::pair<int, int> Last{-1, -1};
    bool HasLastTable = false, HasLast = false;
    bool Active = true;
};

// The reference of the field named by ATable and AField: the numbers of its parent table's and field's texts,
// -1 for none (a table or field stored as a blob or null has none). The last answer is kept: each row asks
// for its own field more than once.
std::pair<int, int> ParentRefOf(TParentRefs& AState, sqlite3_value* ATable, sqlite3_value* AField)
{
    const bool text = sqlite3_value_type(ATable) != SQLITE_BLOB && sqlite3_value_type(AField) != SQLITE_BLOB &&
                      sqlite3_value_type(ATable) != SQLITE_NULL && sqlite3_value_type(AField) != SQLITE_NULL;
    if (!text)
        return {-1, -1};
    const auto view = [](sqlite3_value* AValue) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
        return std::string_view(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(AValue)));
    };
    const std::string_view table = view(ATable);
    const std::string_view field = view(AField);
    TParentRefs* s = &AState;
    if (!s->HasLastTable || table != s->LastTable) {
        const auto it = s->Tables.find(table);
        s->LastRange = it == s->Tables.end() ? std::pair<size_t, size_t>{0, 0} : it->second;
        s->LastTable.assign(table);
        s->HasLastTable = true;
        s->HasLast = false;
    }
    if (!s->HasLast || field != s->LastField) {
        const auto begin = s->Entries.cbegin() + static_cast<std::ptrdiff_t>(s->LastRange.first);
        const auto end = s->Entries.cbegin() + static_cast<std::ptrdiff_t>(s->LastRange.second);
        const auto it =
            std::lower_bound(begin, end, field, [](const TParentRefs::TEntry& AEntry, std::string_view AField) {
                return AEntry.Field < AField;
            });
        s->Last = it != end && it->Field == field ? std::pair{it->ParentTable, it->ParentField} : std::pair{-1, -1};
        s->LastField.assign(field);
        s->HasLast = true;
    }
    return s->Last;
}

void CallParentRef(sqlite3_context* AContext, int, sqlite3_value** AValues)
{
    auto* s = static_cast<TParentRefs*>(sqlite3_user_data(AContext));
    if (!s->Active) {
        sqlite3_result_error(AContext, "the function's owner has ended", -1);
        return;
    }
    const std::pair<int, int> ref = ParentRefOf(*s, AValues[0], AValues[1]);
    const int id = sqlite3_value_int(AValues[2]) == 0 ? ref.first : ref.second;
    if (id < 0) {
        sqlite3_result_null(AContext);
        return;
    }
    const std::string_view bytes = s->Texts->Bytes(id);
    sqlite3_result_text(AContext, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

// talvex_cleanup_parent_ref_differs(table, field, parent table, parent field): 1 where the stored reference
// is not the one worked out for the field, as "IS NOT" compares a stored value with the text (or null) that
// talvex_cleanup_parent_ref answers: null only with null, a text with the same bytes (the columns compare
// their bytes), any other stored value with nothing. One call tells the UPDATE whether to write the row, where
// two calls per row (one per column) asked the same.
void CallParentRefDiffers(sqlite3_context* AContext, int, sqlite3_value** AValues)
{
    auto* s = static_cast<TParentRefs*>(sqlite3_user_data(AContext));
    if (!s->Active) {
        sqlite3_result_error(AContext, "the function's owner has ended", -1);
        return;
    }
    const std::pair<int, int> ref = ParentRefOf(*s, AValues[0], AValues[1]);
    const auto differs = [s](sqlite3_value* AStored, int AId) {
        const int type = sqlite3_value_type(AStored);
        if (AId < 0)
            return type != SQLITE_NULL;
        if (type != SQLITE_TEXT)
            return true;
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(AStored));
        return std::string_view(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(AStored))) !=
               s->Texts->Bytes(AId);
    };
    sqlite3_result_int(AContext, differs(AValues[2], ref.first) || differs(AValues[3], ref.second) ? 1 : 0);
}

void DestroyParentRefs(void* AState)
{
    delete static_cast<TParentRefs*>(AState);
}

// Registers the function for as long as the object lives; the state then belongs to the connection,
// which deletes it when the function is removed (or the connection closes).
class TParentRefFunction
{
public:
    TParentRefFunction(TADxConnectionKW& AConnection, std::unique_ptr<TParentRefs> AState)
        : FConnection(AConnection), FDb(DacSQLiteCursor::Handle(AConnection.Dac()))
    {
        if (!FDb)
            throw DacError(QStringLiteral("No open SQLite connection for the function ") + QLatin1String(Name));
        TParentRefs* raw = AState.release();
        if (sqlite3_create_function_v2(FDb, Name, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, raw, CallParentRef, nullptr,
                                       nullptr, DestroyParentRefs) != SQLITE_OK)
            throw DacError(QString::fromUtf8(sqlite3_errmsg(FDb)));
        FState = raw;
        // The comparison shares the state, which the function above owns: it is removed first.
        if (sqlite3_create_function_v2(FDb, DiffersName, 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, raw,
                                       CallParentRefDiffers, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(FDb));
            raw->Active = false;
            sqlite3_create_function_v2(FDb, Name, 3, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
            throw DacError(error);
        }
    }
    ~TParentRefFunction()
    {
        if (DacSQLiteCursor::Handle(FConnection.Dac()) != FDb)
            return;
        FState->Active = false;
        sqlite3_create_function_v2(FDb, DiffersName, 4, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(FDb, Name, 3, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    TParentRefFunction(const TParentRefFunction&) = delete;
    TParentRefFunction& operator=(const TParentRefFunction&) = delete;

    static constexpr const char* Name = "talvex_cleanup_parent_ref";
    static constexpr const char* DiffersName = "talvex_cleanup_parent_ref_differs";

private:
    TADxConnectionKW& FConnection;
    sqlite3* FDb;
    TParentRefs* FState = nullptr;
};

struct TItemRef
{
    qint64 Rowid, Relationship, Posit;
    int ParentTable, ParentField, ChildTable, ChildField;
    // The child table's and field's places in SQLite's order, set before the items are sorted.
    int TableRank = 0, FieldRank = 0;
};

} // namespace

// The relationships (with an id) of each table name, counted by the parent references' read for the counters:
// the names keyed by a type mark and their bytes, as two names compare in columns of text affinity and binary
// collation (equal bytes of a text and of a blob differ; a null names no table).
struct TRelatCounts
{
    TTextNumbers Names;
    // By a name's number: the relationships of which it is the child table (its parent counter) and the parent
    // table (its child counter).
    std::vector<std::array<qint64, 2>> Counts;
    std::string Key;

    // Builds the key of a value of the storage class AClass; false for a value no text column holds.
    bool MakeKey(int AClass, const void* AData, int ABytes)
    {
        if (AClass != SQLITE_TEXT && AClass != SQLITE_BLOB)
            return false;
        Key.assign(1, AClass == SQLITE_TEXT ? 't' : 'b');
        Key.append(static_cast<const char*>(AData ? AData : ""), static_cast<size_t>(ABytes));
        return true;
    }
    // Counts the name in AColumn of a relationship's row for ASide (0: as child table, 1: as parent table);
    // false, with nothing counted, for a value of a kind the counts do not compare.
    bool Add(const DacSQLiteCursor& ACursor, int AColumn, int ASide)
    {
        // The kind first: reading the bytes may convert the value.
        const int storage = ACursor.StorageClass(AColumn);
        if (storage == SQLITE_NULL)
            return true;
        const QByteArrayView bytes = ACursor.Blob(AColumn);
        if (!MakeKey(storage, bytes.data(), static_cast<int>(bytes.size())))
            return false;
        bool added = false;
        const qint32 n = Names.Number(Key, TTextNumbers::Hash(Key), added);
        if (added)
            Counts.push_back({0, 0});
        ++Counts[static_cast<size_t>(n)][static_cast<size_t>(ASide)];
        return true;
    }
    // The count of the table name AName for ASide: 0 where no relationship has the name there (null included).
    qint64 Of(sqlite3_value* AName, int ASide)
    {
        const int type = sqlite3_value_type(AName);
        const void* data = type == SQLITE_BLOB || type == SQLITE_TEXT ? sqlite3_value_blob(AName) : nullptr;
        if (!MakeKey(type, data, sqlite3_value_bytes(AName)))
            return 0;
        const qint32 n = Names.Find(Key, TTextNumbers::Hash(Key));
        return n < 0 ? 0 : Counts[static_cast<size_t>(n)][static_cast<size_t>(ASide)];
    }
};

namespace {

// talvex_cleanup_relat_count(table name, 0 for the parent counter or 1 for the child counter): the relationships
// of that table as the parent references' read counted them.
constexpr const char* RelatCountName = "talvex_cleanup_relat_count";

void CallRelatCount(sqlite3_context* AContext, int, sqlite3_value** AValues)
{
    auto* counts = static_cast<TRelatCounts*>(sqlite3_user_data(AContext));
    sqlite3_result_int64(AContext, counts->Of(AValues[0], sqlite3_value_int(AValues[1]) == 0 ? 0 : 1));
}

} // namespace

bool& TRepoCleanUp::CountersFromRelatsReadEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool TRepoCleanUp::RelatNamesCompareAsBytes()
{
    sqlite3* db = DacSQLiteCursor::Handle(Repo().Dac());
    return ColumnsCompareAsBytes(db, "DD_RELATIONSHIP", {"DD_CHILD_TABLENAME", "DD_PARENT_TABLENAME"}, true) &&
           ColumnsCompareAsBytes(db, "DD_TABLE", {"DD_TABLENAME"}, true);
}

bool& TRepoCleanUp::ParentRefsInOneCallEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& TRepoCleanUp::ParentRefTextsNumberedEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& TRepoCleanUp::IdleCountersCheckedFirstEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& TRepoCleanUp::RelatChecksFromItemsReadEnabled()
{
    static bool enabled = true;
    return enabled;
}

qint64 TRepoCleanUp::FieldParentReferencesInMemory(bool& AMatchItems, bool ANoReferences)
{
    // The select of the row way walks the items with a child table in the order of child table, child field
    // and position, equal positions in the order of their rows (SQLite sorts stably, whether it reads the
    // child index or the table); each item carries its relationship's type and whether the relationship's
    // next member has a child field. The same comes from one read of the items and one of the relationships.
    // Both lists are sorted once read and searched only where two items compete for one child field.
    std::vector<qint64> identifying;
    // For the final checks of relationships without items and with only generic or constant items: the ids of
    // the relationships and those of the items with a child field (not null: an empty name counts), where all
    // are whole numbers, which compare as the checks' selects compare them. An item whose id is of another
    // kind is left out, so that its relationship may only seem to lack it, and the checks then run.
    bool idsWhole = RelatChecksFromItemsReadEnabled();
    std::vector<qint64> relatIds, childFieldIds;
    // For the relationship counters: each table name's relationships with an id (COUNT(DD_RELATIONSHIP_ID) of
    // the counters' selects), where the names compare as their bytes.
    auto counts = CountersFromRelatsReadEnabled() && RelatNamesCompareAsBytes() ? std::make_shared<TRelatCounts>()
                                                                                : nullptr;
    {
        DacSQLiteCursor r(Repo().Dac(), QStringLiteral("SELECT DD_RELATIONSHIP_ID,DD_RELATTYPE") +
                                            (counts ? QStringLiteral(",DD_CHILD_TABLENAME,DD_PARENT_TABLENAME")
                                                    : QString()) +
                                            QStringLiteral(" FROM DD_RELATIONSHIP"));
        while (r.Next()) {
            if (counts && !r.IsNull(0) && !(counts->Add(r, 2, 0) && counts->Add(r, 3, 1)))
                counts.reset();
            if (idsWhole) {
                if (r.StorageClass(0) == SQLITE_INTEGER)
                    relatIds.push_back(r.Int64(0));
                else
                    idsWhole = false;
            }
            if (!r.IsNull(0) && !r.IsNull(1) && r.Blob(1) == QByteArrayView("I"))
                identifying.push_back(r.Int64(0));
        }
    }
    std::sort(identifying.begin(), identifying.end());
    TTextPool texts(ParentRefTextsNumberedEnabled());
    std::vector<TItemRef> items;
    std::vector<std::pair<qint64, qint64>> withChildField; // relationship, position
    qint64 selected = 0;
    {
        DacSQLiteCursor r(Repo().Dac(),
                          QStringLiteral("SELECT rowid,DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
                                         "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME FROM DD_RELATIONSHIPITEM ORDER BY rowid"));
        while (r.Next()) {
            // A relationship's items mostly come one after another: each id is noted once for the run.
            if (idsWhole && !r.IsNull(6) && r.StorageClass(1) == SQLITE_INTEGER &&
                (childFieldIds.empty() || childFieldIds.back() != r.Int64(1)))
                childFieldIds.push_back(r.Int64(1));
            const bool childField = !r.IsNull(6) && !r.Blob(6).isEmpty();
            if (childField)
                withChildField.emplace_back(r.Int64(1), r.Int64(2));
            if (r.IsNull(5))
                continue;
            ++selected;
            // A generic or constant item has no child field to point at its parent.
            if (!childField)
                continue;
            items.push_back({r.Int64(0), r.Int64(1), r.Int64(2), texts.Id(r, 3), texts.Id(r, 4), texts.Id(r, 5),
                             texts.Id(r, 6)});
        }
    }
    std::sort(withChildField.begin(), withChildField.end());
    if (idsWhole) {
        std::sort(childFieldIds.begin(), childFieldIds.end());
        FRelatsHaveChildFields = std::all_of(relatIds.cbegin(), relatIds.cend(), [&childFieldIds](qint64 AId) {
            return std::binary_search(childFieldIds.cbegin(), childFieldIds.cend(), AId);
        });
    }
    Info(QStringLiteral("source opened and rows fetched"));
    {
        const std::vector<int> rank = texts.Ranks();
        for (TItemRef& i : items) {
            i.TableRank = rank[static_cast<size_t>(i.ChildTable)];
            i.FieldRank = rank[static_cast<size_t>(i.ChildField)];
        }
        std::sort(items.begin(), items.end(), [](const TItemRef& A, const TItemRef& B) {
            return std::tie(A.TableRank, A.FieldRank, A.Posit, A.Rowid) <
                   std::tie(B.TableRank, B.FieldRank, B.Posit, B.Rowid);
        });
    }
    // The reference each child field gets, by its table and field as text.
    auto refs = std::make_unique<TParentRefs>();
    refs->Texts = &texts;
    const auto isIdentifying = [&identifying](const TItemRef& I) {
        return std::binary_search(identifying.cbegin(), identifying.cend(), I.Relationship);
    };
    const auto lastMember = [&withChildField](const TItemRef& I) {
        return !std::binary_search(withChildField.cbegin(), withChildField.cend(),
                                   std::pair{I.Relationship, I.Posit + 1});
    };
    const TItemRef* cand = nullptr;
    qint64 written = 0, rows = 0;
    // A reference the final check would not find again in its item: one with a parent table but no
    // parent field, or with one of the item's texts stored as a blob (which equals no text). The field the
    // reference goes to has the child table and field as texts.
    const auto writeRef = [&](const TItemRef& C) {
        const bool matches = C.ParentTable < 0 || (texts.IsText(C.ChildTable) && texts.IsText(C.ChildField) &&
                                                   texts.IsText(C.ParentTable) && texts.IsText(C.ParentField));
        refs->Entries.push_back(
            {texts.Bytes(C.ChildTable), texts.Bytes(C.ChildField), C.ParentTable, C.ParentField, matches});
        ++written;
    };
    // The row way tells child fields apart by their texts, so that a name stored as a blob that follows the
    // same name stored as a text (as SQLite sorts them) continues its group.
    const auto sameText = [&texts](int A, int B) { return A == B || texts.Bytes(A) == texts.Bytes(B); };
    for (const TItemRef& c : items) {
        if (++rows % 5000 == 0)
            Status(QStringLiteral("scanning relationship item No: ") + N(rows) + u'/' + N(selected));
        if (!cand || !sameText(cand->ChildTable, c.ChildTable) || !sameText(cand->ChildField, c.ChildField)) {
            if (cand)
                writeRef(*cand);
            cand = &c;
        } else if (isIdentifying(c) && !isIdentifying(*cand)) {
            cand = &c;
        } else if (lastMember(c) && !lastMember(*cand)) {
            cand = &c;
        }
    }
    if (cand)
        writeRef(*cand);
    refs->Index();
    AMatchItems = std::all_of(refs->Entries.cbegin(), refs->Entries.cend(),
                              [](const TParentRefs::TEntry& AEntry) { return AEntry.Matches; });
    if (refs->Entries.empty()) {
        // No field gets a reference: the reset alone, which reads only the fields' two reference columns; where
        // the proof kept on the connection tells that no field holds one, it would write nothing.
        if (!ANoReferences)
            ExecSQL(ResetParentReferencesSQL());
        FRelatCounts = std::move(counts);
        return written;
    }
    // One pass over the fields in row order: each gets the reference found for it, or none, and only a
    // field whose stored reference differs (a blob counts as different from the same text) is written.
    const TParentRefFunction function(Repo(), std::move(refs));
    const QString table = QLatin1String(TParentRefFunction::Name) + QStringLiteral("(DD_TABLENAME,DD_FIELDNAME,0)");
    const QString field = QLatin1String(TParentRefFunction::Name) + QStringLiteral("(DD_TABLENAME,DD_FIELDNAME,1)");
    const QString differs =
        ParentRefsInOneCallEnabled()
            ? QLatin1String(TParentRefFunction::DiffersName) +
                  QStringLiteral("(DD_TABLENAME,DD_FIELDNAME,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME)")
            : QStringLiteral("DD_PARENT_TABLENAME IS NOT ") + table + QStringLiteral(" OR DD_PARENT_FIELDNAME IS NOT ") +
                  field;
    ExecSQL(QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME=") + table +
            QStringLiteral(",DD_PARENT_FIELDNAME=") + field + QStringLiteral(" WHERE ") + differs);
    FRelatCounts = std::move(counts);
    return written;
}

void TRepoCleanUp::RelationshipCounters()
{
    SubStep(QStringLiteral("DD_TABLE: Recalculate Relationship Counters"), [this] {
        // Taken whatever happens: the counts stand only for this pass.
        const std::shared_ptr<TRelatCounts> read = std::move(FRelatCounts);
        Info(QStringLiteral("DD_TABLE: Reset Relationship Counters"));
        if (SetBased()) {
            // Both counts of every table worked out once, then written in one UPDATE where they differ from
            // the stored counters (a table without relationships gets its 0s there): one write instead of the
            // reset and two counts. A count that fails still leaves the counters reset, as in the row way.
            Info(QStringLiteral("DD_TABLE: Count Parent Tables Relationships"));
            Info(QStringLiteral("DD_TABLE: Count Child Tables Relationships"));
            try {
                // Without any relationship every count is 0: where every counter holds 0 already, the UPDATE
                // below (which writes a count where the counter IS NOT it) would write nothing.
                if (IdleCountersCheckedFirstEnabled() &&
                    ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_RELATIONSHIP) OR EXISTS (SELECT 1 "
                                               "FROM DD_TABLE WHERE 0 IS NOT NUMBER_OF_PARENT_TABLES OR 0 IS NOT "
                                               "NUMBER_OF_CHILD_TABLES)")) == 0)
                    return;
                TRepoCleanUpTransaction tx(Repo());
                // The parent references' read of this mode counted them already: each table's counts come from
                // there, written where they differ from the stored counters as below.
                if (read) {
                    const TScopedFunction function(DacSQLiteCursor::Handle(Repo().Dac()), RelatCountName, 2,
                                                   read.get(), CallRelatCount);
                    const QString parents = QLatin1String(RelatCountName) + QStringLiteral("(DD_TABLENAME,0)");
                    const QString children = QLatin1String(RelatCountName) + QStringLiteral("(DD_TABLENAME,1)");
                    ExecSQL(QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES=") + parents +
                            QStringLiteral(",NUMBER_OF_CHILD_TABLES=") + children + QStringLiteral(" WHERE ") +
                            parents + QStringLiteral(" IS NOT NUMBER_OF_PARENT_TABLES OR ") + children +
                            QStringLiteral(" IS NOT NUMBER_OF_CHILD_TABLES"));
                    tx.Commit();
                    return;
                }
                const QString counts = WorkTable(QStringLiteral("TALVEX_CLEANUP_COUNTS"),
                                                 QStringLiteral("(RID INTEGER PRIMARY KEY, P, C)"));
                // Without a relationship of no id (its key's index tells at once), counting the rows counts
                // the ids: the indexes on the two names answer that alone, where counting the ids
                // reads every relationship's row, 800,000 reads scattered over the table at 100,000 tables.
                const bool idsComplete =
                    ScalarCount(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM DD_RELATIONSHIP WHERE "
                                               "DD_RELATIONSHIP_ID IS NULL)")) != 0;
                const QString count = idsComplete ? QStringLiteral("COUNT(*)") : QStringLiteral("COUNT(DD_RELATIONSHIP_ID)");
                ExecSQL(QStringLiteral("INSERT INTO ") + counts + QStringLiteral(" SELECT rowid,(SELECT ") + count +
                        QStringLiteral(" AS COUNT_NR FROM DD_RELATIONSHIP R WHERE R.DD_CHILD_TABLENAME=T.DD_TABLENAME),"
                                       "(SELECT ") +
                        count +
                        QStringLiteral(" AS COUNT_NR FROM DD_RELATIONSHIP R WHERE R.DD_PARENT_TABLENAME=T.DD_TABLENAME) "
                                       "FROM DD_TABLE T"));
                ExecSQL(QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES=X.P,NUMBER_OF_CHILD_TABLES=X.C "
                                       "FROM ") +
                        counts +
                        QStringLiteral(" X WHERE X.RID=DD_TABLE.rowid AND (X.P IS NOT DD_TABLE.NUMBER_OF_PARENT_TABLES "
                                       "OR X.C IS NOT DD_TABLE.NUMBER_OF_CHILD_TABLES)"));
                ExecSQL(QStringLiteral("DROP TABLE ") + counts);
                tx.Commit();
            } catch (...) {
                ExecSQL(QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES = 0, NUMBER_OF_CHILD_TABLES = 0"));
                throw;
            }
            return;
        }
        ExecSQL(QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES = 0, NUMBER_OF_CHILD_TABLES = 0"));
        Info(QStringLiteral("DD_TABLE: Count Parent Tables Relationships"));
        ExecSQL(QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES = (SELECT COUNT(DD_RELATIONSHIP_ID) AS "
                               "COUNT_NR FROM DD_RELATIONSHIP R WHERE R.DD_CHILD_TABLENAME=DD_TABLE.DD_TABLENAME)"));
        Info(QStringLiteral("DD_TABLE: Count Child Tables Relationships"));
        ExecSQL(QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_CHILD_TABLES = (SELECT COUNT(DD_RELATIONSHIP_ID) AS "
                               "COUNT_NR FROM DD_RELATIONSHIP R WHERE R.DD_PARENT_TABLENAME=DD_TABLE.DD_TABLENAME)"));
    });
}
