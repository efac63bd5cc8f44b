// The fields' parent references of the clean-up, rebuilt from the relationship items, and the tables'
// relationship counters.
#include "RepoCleanUp.h"
#include "RepoCleanUpSupport.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "statements/kwDBCachedStmt.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

QString N(qint64 AValue)
{
    return QString::number(AValue);
}

QString ResetParentReferencesSQL()
{
    return QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME = NULL,DD_PARENT_FIELDNAME = NULL WHERE "
                          "DD_PARENT_TABLENAME IS NOT NULL OR DD_PARENT_FIELDNAME IS NOT NULL");
}

} // namespace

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
                if (FKeepsReferencesProof)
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
            if (written == 0 && FKeepsReferencesProof)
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
            // An empty child table names no field whose key the update could give (it would fail the sub-step);
            // it is counted as the set-based way counts it.
            if (!c.ChildTable.isEmpty()) {
                field.Set(0, c.ChildTable);
                field.Set(1, c.ChildField);
                field.Set(2, c.ParentTable);
                field.Set(3, c.ParentField);
                stmts->DBWriteDirect(field.Obj(), TEntityObjDBWriteMode::objdbUpdate);
            }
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
// The texts are numbered in one open-addressing table over blocks of their bytes: at hundreds of thousands of
// distinct names a node-based map's allocations and scattered nodes would be most of the items' read.
class TTextPool
{
public:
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
        bool added = false;
        const int id = FNumbers.Number(FScratch, TTextNumbers::Hash(FScratch), added);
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
    std::string_view Key(int AId) const { return FNumbers.Text(AId); }
    int Count() const { return FNumbers.Count(); }

    // The type marks that begin each key, in the order SQLite sorts the types.
    static constexpr char TextMark = '\x01', BlobMark = '\x02';
    TTextNumbers FNumbers;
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
};

// The reference of the field named by ATable and AField: the numbers of its parent table's and field's texts,
// -1 for none (a table or field stored as a blob or null has none). The last answer is kept: each row asks
// for its own field more than once.
std::pair<int, int> ParentRefOf(TParentRefs& AState, const DacSQLiteArgs& AArgs, int ATable, int AField)
{
    const auto isText = [&AArgs](int AIndex) {
        const DacSQLiteType type = AArgs.Type(AIndex);
        return type != DacSQLiteType::Blob && type != DacSQLiteType::Null;
    };
    if (!isText(ATable) || !isText(AField))
        return {-1, -1};
    const auto view = [&AArgs](int AIndex) {
        const QByteArrayView text = AArgs.Utf8(AIndex);
        return std::string_view(text.data() ? text.data() : "", static_cast<size_t>(text.size()));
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

// talvex_cleanup_parent_ref(table, field, 0 or 1): the parent table (0) or field (1) worked out for the field.
void CallParentRef(TParentRefs* s, const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    const std::pair<int, int> ref = ParentRefOf(*s, AArgs, 0, 1);
    const int id = AArgs.Int(2) == 0 ? ref.first : ref.second;
    if (id < 0) {
        AResult.SetNull();
        return;
    }
    const std::string_view bytes = s->Texts->Bytes(id);
    AResult.SetUtf8InPlace(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// talvex_cleanup_parent_ref_differs(table, field, parent table, parent field): 1 where the stored reference
// is not the one worked out for the field, as "IS NOT" compares a stored value with the text (or null) that
// talvex_cleanup_parent_ref answers: null only with null, a text with the same bytes (the columns compare
// their bytes), any other stored value with nothing. One call tells the UPDATE whether to write the row.
void CallParentRefDiffers(TParentRefs* s, const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    const std::pair<int, int> ref = ParentRefOf(*s, AArgs, 0, 1);
    const auto differs = [s, &AArgs](int AStored, int AId) {
        const DacSQLiteType type = AArgs.Type(AStored);
        if (AId < 0)
            return type != DacSQLiteType::Null;
        if (type != DacSQLiteType::Text)
            return true;
        const QByteArrayView text = AArgs.Utf8(AStored);
        return std::string_view(text.data() ? text.data() : "", static_cast<size_t>(text.size())) !=
               s->Texts->Bytes(AId);
    };
    AResult.SetInt64(differs(2, ref.first) || differs(3, ref.second) ? 1 : 0);
}

// Both functions over the references worked out, for as long as the object lives; the functions go before the
// state they answer from.
class TParentRefFunction
{
public:
    TParentRefFunction(TADxConnectionKW& AConnection, std::unique_ptr<TParentRefs> AState)
        : FState(std::move(AState)),
          FParentRef(AConnection.Dac(), QLatin1String(Name), 3,
                     [s = FState.get()](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                         CallParentRef(s, AArgs, AResult);
                     }),
          FDiffers(AConnection.Dac(), QLatin1String(DiffersName), 4,
                   [s = FState.get()](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                       CallParentRefDiffers(s, AArgs, AResult);
                   })
    {
    }
    TParentRefFunction(const TParentRefFunction&) = delete;
    TParentRefFunction& operator=(const TParentRefFunction&) = delete;

    static constexpr const char* Name = "talvex_cleanup_parent_ref";
    static constexpr const char* DiffersName = "talvex_cleanup_parent_ref_differs";

private:
    std::unique_ptr<TParentRefs> FState;
    DacSQLiteFunction FParentRef, FDiffers;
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
    bool MakeKey(DacSQLiteType AClass, QByteArrayView ABytes)
    {
        if (AClass != DacSQLiteType::Text && AClass != DacSQLiteType::Blob)
            return false;
        Key.assign(1, AClass == DacSQLiteType::Text ? 't' : 'b');
        Key.append(ABytes.data() ? ABytes.data() : "", static_cast<size_t>(ABytes.size()));
        return true;
    }
    // Counts the name in AColumn of a relationship's row for ASide (0: as child table, 1: as parent table);
    // false, with nothing counted, for a value of a kind the counts do not compare.
    bool Add(const DacSQLiteCursor& ACursor, int AColumn, int ASide)
    {
        // The kind first: reading the bytes may convert the value.
        const auto storage = static_cast<DacSQLiteType>(ACursor.StorageClass(AColumn));
        if (storage == DacSQLiteType::Null)
            return true;
        if (!MakeKey(storage, ACursor.Blob(AColumn)))
            return false;
        bool added = false;
        const qint32 n = Names.Number(Key, TTextNumbers::Hash(Key), added);
        if (added)
            Counts.push_back({0, 0});
        ++Counts[static_cast<size_t>(n)][static_cast<size_t>(ASide)];
        return true;
    }
    // The count of the table name AName for ASide: 0 where no relationship has the name there (null included).
    qint64 Of(const DacSQLiteArgs& AArgs, int AName, int ASide)
    {
        const DacSQLiteType type = AArgs.Type(AName);
        if (!MakeKey(type, type == DacSQLiteType::Blob || type == DacSQLiteType::Text ? AArgs.Blob(AName)
                                                                                      : QByteArrayView()))
            return 0;
        const qint32 n = Names.Find(Key, TTextNumbers::Hash(Key));
        return n < 0 ? 0 : Counts[static_cast<size_t>(n)][static_cast<size_t>(ASide)];
    }
};

// talvex_cleanup_relat_count(table name, 0 for the parent counter or 1 for the child counter): the relationships
// of that table as the parent references' read counted them.
static constexpr const char* RelatCountName = "talvex_cleanup_relat_count";

bool TRepoCleanUp::RelatNamesCompareAsBytes()
{
    return ColumnsCompareAsBytes(Repo(), QStringLiteral("DD_RELATIONSHIP"), {"DD_CHILD_TABLENAME", "DD_PARENT_TABLENAME"},
                                 true) &&
           ColumnsCompareAsBytes(Repo(), QStringLiteral("DD_TABLE"), {"DD_TABLENAME"}, true);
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
    bool idsWhole = true;
    std::vector<qint64> relatIds, childFieldIds;
    // For the relationship counters: each table name's relationships with an id (COUNT(DD_RELATIONSHIP_ID) of
    // the counters' selects), where the names compare as their bytes.
    auto counts = RelatNamesCompareAsBytes() ? std::make_shared<TRelatCounts>() : nullptr;
    {
        DacSQLiteCursor r(Repo().Dac(), QStringLiteral("SELECT DD_RELATIONSHIP_ID,DD_RELATTYPE") +
                                            (counts ? QStringLiteral(",DD_CHILD_TABLENAME,DD_PARENT_TABLENAME")
                                                    : QString()) +
                                            QStringLiteral(" FROM DD_RELATIONSHIP"));
        while (r.Next()) {
            if (counts && !r.IsNull(0) && !(counts->Add(r, 2, 0) && counts->Add(r, 3, 1)))
                counts.reset();
            if (idsWhole) {
                if (r.StorageClass(0) == static_cast<int>(DacSQLiteType::Integer))
                    relatIds.push_back(r.Int64(0));
                else
                    idsWhole = false;
            }
            if (!r.IsNull(0) && !r.IsNull(1) && r.Blob(1) == QByteArrayView("I"))
                identifying.push_back(r.Int64(0));
        }
    }
    std::sort(identifying.begin(), identifying.end());
    TTextPool texts;
    std::vector<TItemRef> items;
    std::vector<std::pair<qint64, qint64>> withChildField; // relationship, position
    qint64 selected = 0;
    {
        DacSQLiteCursor r(Repo().Dac(),
                          QStringLiteral("SELECT rowid,DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
                                         "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME FROM DD_RELATIONSHIPITEM ORDER BY rowid"));
        while (r.Next()) {
            // A relationship's items mostly come one after another: each id is noted once for the run.
            if (idsWhole && !r.IsNull(6) && r.StorageClass(1) == static_cast<int>(DacSQLiteType::Integer) &&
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
    const QString differs = QLatin1String(TParentRefFunction::DiffersName) +
                            QStringLiteral("(DD_TABLENAME,DD_FIELDNAME,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME)");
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
                if (ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_RELATIONSHIP) OR EXISTS (SELECT 1 "
                                               "FROM DD_TABLE WHERE 0 IS NOT NUMBER_OF_PARENT_TABLES OR 0 IS NOT "
                                               "NUMBER_OF_CHILD_TABLES)")) == 0)
                    return;
                TRepoCleanUpTransaction tx(Repo());
                // The parent references' read of this mode counted them already: each table's counts come from
                // there, written where they differ from the stored counters as below.
                if (read) {
                    const DacSQLiteFunction function(
                        Repo().Dac(), QLatin1String(RelatCountName), 2,
                        [counts = read.get()](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                            AResult.SetInt64(counts->Of(AArgs, 0, AArgs.Int(1) == 0 ? 0 : 1));
                        },
                        false);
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
