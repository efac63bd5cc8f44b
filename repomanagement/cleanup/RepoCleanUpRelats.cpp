// The relationship sub-steps of the clean-up: relationship types from the child key flags and the five
// deletion passes.
#include "RepoCleanUp.h"
#include "RepoCleanUpSupport.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "statements/kwDBCachedStmt.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstring>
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

    static std::string_view TextOf(const DacSQLiteArgs& AArgs, int AIndex)
    {
        const QByteArrayView text = AArgs.Utf8(AIndex);
        return std::string_view(text.data() ? text.data() : "", static_cast<size_t>(text.size()));
    }
    size_t TableHash(size_t ASide, const DacSQLiteArgs& AArgs, int AIndex)
    {
        const std::string_view text = TextOf(AArgs, AIndex);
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
    // Notes the item of the relationship AId (a whole number) at position APosit with the names in the arguments
    // ANames (parent table, parent field, child table, child field).
    void AddItem(qint64 AId, const DacSQLiteArgs& AArgs, int APosit, const std::array<int, 4>& ANames)
    {
        if (!Items || ItemsUnknown || ItemTwins)
            return;
        if (AArgs.IsNull(APosit))
            return;
        for (const int n : ANames)
            if (AArgs.IsNull(n))
                return;
        if (AArgs.Type(APosit) != DacSQLiteType::Integer) {
            ItemsUnknown = true;
            return;
        }
        for (const int n : ANames)
            if (AArgs.Type(n) != DacSQLiteType::Text) {
                ItemsUnknown = true;
                return;
            }
        const size_t hashes[] = {TableHash(0, AArgs, ANames[0]), std::hash<std::string_view>()(TextOf(AArgs, ANames[1])),
                                 TableHash(1, AArgs, ANames[2]), std::hash<std::string_view>()(TextOf(AArgs, ANames[3]))};
        quint64 hash = static_cast<quint64>(AArgs.Int64(APosit));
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
void CallDoubledItems(TDoubledItems* s, const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    const auto name = [&AArgs](int AIndex, std::string& AOut) {
        switch (AArgs.Type(AIndex)) {
        case DacSQLiteType::Null:
            AOut.clear();
            return true;
        case DacSQLiteType::Text: {
            const QByteArrayView text = AArgs.Utf8(AIndex);
            AOut.assign(1, 't');
            AOut.append(text.data() ? text.data() : "", static_cast<size_t>(text.size()));
            return true;
        }
        default:
            return false;
        }
    };
    std::string& parent = s->Parent;
    std::string& child = s->Child;
    if (AArgs.Type(0) != DacSQLiteType::Integer || !name(2, parent) || !name(3, child)) {
        s->Unknown = true;
    } else if (!s->ChildTwins) {
        const qint64 id = AArgs.Int64(0);
        if (!s->HasRun || id != s->Run) {
            s->Close();
            s->Run = id;
            s->HasRun = true;
        }
        // A null position is not counted.
        if (!AArgs.IsNull(1)) {
            if (!child.empty())
                s->Children.push_back(child);
            s->Parents.push_back(parent);
        }
        s->AddItem(id, AArgs, 1, {4, 2, 5, 3});
    }
    AResult.SetInt64(s->Unknown || s->ChildTwins ? 1 : 0);
}

} // namespace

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
    if (APass != 1 || !DacSQLiteCursor::Handle(Repo().Dac()))
        return false;
    TDoubledItems state;
    // The pass of completely doubled relationships compares the items' names with "=": as their bytes where the
    // four columns compare by binary collation.
    state.Items = ColumnsCompareAsBytes(Repo(), QStringLiteral("DD_RELATIONSHIPITEM"),
                                        {"DD_PARENT_TABLENAME", "DD_PARENT_FIELDNAME", "DD_CHILD_TABLENAME",
                                         "DD_CHILD_FIELDNAME"},
                                        false);
    const DacSQLiteFunction function(
        Repo().Dac(), QLatin1String(name), 6,
        [&state](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) { CallDoubledItems(&state, AArgs, AResult); },
        false);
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
            // written since), the flag comes from that note by the field's rowid, which the key index holds:
            // talvex_cleanup_no_key_flag(rowid) is 1 where the rising rowids noted lack it, and a field the probe
            // finds in the key index of DD_FIELD then needs no read of its row.
            static constexpr const char* noKeyFlag = "talvex_cleanup_no_key_flag";
            const bool fromSort = FKeyFlagsKnown && DacSQLiteCursor::Handle(Repo().Dac());
            std::vector<qint64> others = std::exchange(FKeyFlagOthers, {});
            FKeyFlagsKnown = false;
            std::optional<DacSQLiteFunction> function;
            if (fromSort)
                function.emplace(
                    Repo().Dac(), QLatin1String(noKeyFlag), 1,
                    [&others](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                        AResult.SetInt64(std::binary_search(others.cbegin(), others.cend(), AArgs.Int64(0)) ? 0 : 1);
                    },
                    false);
            ExecSQL(QStringLiteral("INSERT OR IGNORE INTO ") + nonKey +
                    QStringLiteral(" SELECT DISTINCT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM RI WHERE EXISTS ( "
                                   "SELECT DD_FIELDNAME FROM DD_FIELD F WHERE F.DD_TABLENAME=RI.DD_CHILD_TABLENAME AND "
                                   "F.DD_FIELDNAME=RI.DD_CHILD_FIELDNAME AND ") +
                    (fromSort ? QLatin1String(noKeyFlag) + QStringLiteral("(F.rowid)")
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
