// The relationship sub-steps of the clean-up: relationship types from the child key flags and the five
// deletion passes.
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


struct TRelatRow
{
    QVariant Id;
    QString Parent, Child;
};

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
