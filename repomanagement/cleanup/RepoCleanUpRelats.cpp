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

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_set>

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

} // namespace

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
            ExecSQL(QStringLiteral("INSERT OR IGNORE INTO ") + nonKey +
                    QStringLiteral(" SELECT DISTINCT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM RI WHERE EXISTS ( "
                                   "SELECT DD_FIELDNAME FROM DD_FIELD F WHERE F.DD_TABLENAME=RI.DD_CHILD_TABLENAME AND "
                                   "F.DD_FIELDNAME=RI.DD_CHILD_FIELDNAME AND F.KEY_FLAG=") +
                    Q("N") + QStringLiteral(" )"));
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
    case 1:
        sql = QStringLiteral("SELECT * FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID IN (SELECT DD_RELATIONSHIP_ID "
                             "FROM DD_RELATIONSHIPITEM RI WHERE DD_CHILD_FIELDNAME IS NOT NULL GROUP BY "
                             "DD_RELATIONSHIP_ID,DD_CHILD_FIELDNAME HAVING COUNT(POSIT)>1)ORDER BY "
                             "DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATIONSHIP_ID");
        break;
    case 2:
        sql = QStringLiteral("SELECT * FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID IN (SELECT DD_RELATIONSHIP_ID "
                             "FROM DD_RELATIONSHIPITEM RI GROUP BY DD_RELATIONSHIP_ID,DD_PARENT_FIELDNAME HAVING "
                             "COUNT(POSIT)>1)ORDER BY DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATIONSHIP_ID");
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
        // SQLite (whose statistics the clean-up has just dropped) would start from the domains and visit
        // every field; CROSS JOIN makes it start from the relationship items, as the other servers do.
        sql = QStringLiteral("SELECT * FROM DD_RELATIONSHIP R WHERE R.DD_RELATIONSHIP_ID IN (SELECT DD_RELATIONSHIP_ID "
                             "FROM ") +
              (SetBased() ? QStringLiteral("DD_RELATIONSHIPITEM RI CROSS JOIN DD_FIELD FC CROSS JOIN DD_FIELD FP CROSS "
                                           "JOIN DD_DOMAIN DC CROSS JOIN DD_DOMAIN DP WHERE ")
                          : QStringLiteral("DD_RELATIONSHIPITEM RI, DD_FIELD FC, DD_FIELD FP, DD_DOMAIN DC, DD_DOMAIN "
                                           "DP WHERE ")) +
              QStringLiteral("(FP.DD_TABLENAME=RI.DD_PARENT_TABLENAME AND FP.DD_FIELDNAME=RI.DD_PARENT_FIELDNAME)AND "
                             "(FC.DD_TABLENAME=RI.DD_CHILD_TABLENAME AND FC.DD_FIELDNAME=RI.DD_CHILD_FIELDNAME)AND "
                             "(DP.DD_DOMAINNAME=FP.DD_DOMAINNAME)AND (DC.DD_DOMAINNAME=FC.DD_DOMAINNAME)AND "
                             "((FP.DD_DOMAINNAME<>FC.DD_DOMAINNAME) AND NOT ((DP.DD_DATATYPE=DC.DD_DATATYPE) AND "
                             "(DP.DATA_LENGTH=DC.DATA_LENGTH) AND (DP.DATA_DECIMALS=DC.DATA_DECIMALS))))");
        break;
    }
    SubStep(QStringLiteral("DD_RELATIONSHIP: cleanup ") + QLatin1String(texts[APass]), [&] {
        auto stmts = NewArrayStmts(500, 500);
        TRepoCleanUpRow relat(EntityObjClassOf<TDD_Relationship>(), {QStringLiteral("DD_RELATIONSHIP_ID")});
        QElapsedTimer sinceNotify;
        const int repetitions = APass == 3 ? 6 : 1;
        for (int rep = 1; rep <= repetitions; ++rep) {
            std::vector<TRelatRow> list;
            {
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

void TRepoCleanUp::FieldParentReferences()
{
    SubStep(QStringLiteral("DD_FIELD: Reorg Parent-Table/-Field"), [this] {
        Info(QStringLiteral("Reset all Parent-Table/-Field references"));
        if (SetBased()) {
            Status(QStringLiteral("open relationshipitems and fetch rows"));
            TRepoCleanUpTransaction tx(Repo());
            const qint64 written = FieldParentReferencesInMemory();
            tx.Commit();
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
class TTextPool
{
public:
    int Id(const DacSQLiteCursor& ACursor, int AColumn)
    {
        if (ACursor.IsNull(AColumn))
            return -1;
        QByteArray key = (ACursor.IsBlob(AColumn) ? QByteArrayLiteral("B") : QByteArrayLiteral("T")) +
                         ACursor.Blob(AColumn).toByteArray();
        auto it = FIds.constFind(key);
        if (it != FIds.cend())
            return *it;
        const int id = static_cast<int>(FTexts.size());
        FIds.insert(key, id);
        FTexts.push_back(std::move(key));
        return id;
    }
    // The bytes of a text without its type mark.
    QByteArrayView Bytes(int AId) const { return QByteArrayView(FTexts[static_cast<size_t>(AId)]).sliced(1); }
    // Each text's place in SQLite's binary order (texts before blobs, then bytes as memcmp compares them).
    std::vector<int> Ranks() const
    {
        std::vector<int> order(FTexts.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        const auto view = [this](int AId) {
            const QByteArray& t = FTexts[static_cast<size_t>(AId)];
            return std::string_view(t.constData(), static_cast<size_t>(t.size()));
        };
        std::sort(order.begin(), order.end(), [&](int A, int B) { return view(A) < view(B); });
        std::vector<int> rank(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
        return rank;
    }

private:
    QHash<QByteArray, int> FIds;
    std::vector<QByteArray> FTexts;
};

struct TItemRef
{
    qint64 Rowid, Relationship, Posit;
    int ParentTable, ParentField, ChildTable, ChildField;
};

struct TPairHash
{
    size_t operator()(const std::pair<qint64, qint64>& AKey) const
    {
        return std::hash<qint64>()(AKey.first * 1000003 + AKey.second);
    }
};

} // namespace

qint64 TRepoCleanUp::FieldParentReferencesInMemory()
{
    // The select of the row way walks the items with a child table in the order of child table, child field
    // and position, equal positions in the order of their rows (SQLite sorts stably, whether it reads the
    // child index or the table); each item carries its relationship's type and whether the relationship's
    // next member has a child field. The same comes from one read of the items and one of the relationships.
    std::unordered_set<qint64> identifying;
    {
        DacSQLiteCursor r(Repo().Dac(), QStringLiteral("SELECT DD_RELATIONSHIP_ID,DD_RELATTYPE FROM DD_RELATIONSHIP"));
        while (r.Next())
            if (!r.IsNull(0) && !r.IsNull(1) && r.Blob(1) == QByteArrayView("I"))
                identifying.insert(r.Int64(0));
    }
    TTextPool texts;
    std::vector<TItemRef> items;
    std::unordered_set<std::pair<qint64, qint64>, TPairHash> withChildField; // relationship, position
    qint64 selected = 0;
    {
        DacSQLiteCursor r(Repo().Dac(),
                          QStringLiteral("SELECT rowid,DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
                                         "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME FROM DD_RELATIONSHIPITEM ORDER BY rowid"));
        while (r.Next()) {
            const bool childField = !r.IsNull(6) && !r.Blob(6).isEmpty();
            if (childField)
                withChildField.insert({r.Int64(1), r.Int64(2)});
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
    Info(QStringLiteral("source opened and rows fetched"));
    {
        const std::vector<int> rank = texts.Ranks();
        std::sort(items.begin(), items.end(), [&rank](const TItemRef& A, const TItemRef& B) {
            const auto key = [&rank](const TItemRef& I) {
                return std::tuple(rank[static_cast<size_t>(I.ChildTable)], rank[static_cast<size_t>(I.ChildField)],
                                  I.Posit, I.Rowid);
            };
            return key(A) < key(B);
        });
    }
    // The reference each child field gets, by its table and field as text; a later candidate for the same
    // text replaces an earlier one, as its update would.
    QHash<QByteArray, std::pair<int, int>> references;
    const auto fieldKey = [](QByteArrayView ATable, QByteArrayView AField) {
        return ATable.toByteArray() + '\0' + AField.toByteArray();
    };
    const auto isIdentifying = [&identifying](const TItemRef& I) { return identifying.count(I.Relationship) > 0; };
    const auto lastMember = [&withChildField](const TItemRef& I) {
        return withChildField.count({I.Relationship, I.Posit + 1}) == 0;
    };
    const TItemRef* cand = nullptr;
    qint64 written = 0, rows = 0;
    const auto writeRef = [&](const TItemRef& C) {
        references.insert(fieldKey(texts.Bytes(C.ChildTable), texts.Bytes(C.ChildField)),
                          {C.ParentTable, C.ParentField});
        ++written;
    };
    for (const TItemRef& c : items) {
        if (++rows % 5000 == 0)
            Status(QStringLiteral("scanning relationship item No: ") + N(rows) + u'/' + N(selected));
        if (!cand || cand->ChildTable != c.ChildTable || cand->ChildField != c.ChildField) {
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
    if (references.isEmpty()) {
        // No field gets a reference: the reset alone, which reads only the fields' two reference columns.
        ExecSQL(ResetParentReferencesSQL());
        return written;
    }
    // Every field in rowid order: its reference is the one found for it, or none; only fields whose stored
    // reference differs are written.
    std::vector<std::tuple<qint64, int, int>> changes;
    {
        const auto same = [&texts](const DacSQLiteCursor& ACursor, int AColumn, int AId) {
            if (AId < 0)
                return ACursor.IsNull(AColumn);
            return !ACursor.IsNull(AColumn) && !ACursor.IsBlob(AColumn) && ACursor.Blob(AColumn) == texts.Bytes(AId);
        };
        DacSQLiteCursor f(Repo().Dac(), QStringLiteral("SELECT rowid,DD_TABLENAME,DD_FIELDNAME,DD_PARENT_TABLENAME,"
                                                       "DD_PARENT_FIELDNAME FROM DD_FIELD ORDER BY rowid"));
        while (f.Next()) {
            std::pair<int, int> target{-1, -1};
            if (!f.IsBlob(1) && !f.IsBlob(2))
                if (auto it = references.constFind(fieldKey(f.Blob(1), f.Blob(2))); it != references.cend())
                    target = *it;
            if (!same(f, 3, target.first) || !same(f, 4, target.second))
                changes.emplace_back(f.Int64(0), target.first, target.second);
        }
    }
    DacSQLiteCursor write(Repo().Dac(), QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME=?1,"
                                                       "DD_PARENT_FIELDNAME=?2 WHERE rowid=?3"));
    for (const auto& [row, table, field] : changes) {
        for (const auto& [index, id] : {std::pair{1, table}, std::pair{2, field}}) {
            if (id < 0)
                write.BindNull(index);
            else
                write.BindUtf8(index, texts.Bytes(id));
        }
        write.BindInt64(3, row);
        write.Next();
        write.Reset();
    }
    return written;
}

void TRepoCleanUp::RelationshipCounters()
{
    SubStep(QStringLiteral("DD_TABLE: Recalculate Relationship Counters"), [this] {
        Info(QStringLiteral("DD_TABLE: Reset Relationship Counters"));
        if (SetBased()) {
            // Both counts of every table worked out once, then written in one UPDATE where they differ from
            // the stored counters (a table without relationships gets its 0s there): one write instead of the
            // reset and two counts. A count that fails still leaves the counters reset, as in the row way.
            Info(QStringLiteral("DD_TABLE: Count Parent Tables Relationships"));
            Info(QStringLiteral("DD_TABLE: Count Child Tables Relationships"));
            try {
                TRepoCleanUpTransaction tx(Repo());
                const QString counts = WorkTable(QStringLiteral("TALVEX_CLEANUP_COUNTS"),
                                                 QStringLiteral("(RID INTEGER PRIMARY KEY, P, C)"));
                ExecSQL(QStringLiteral("INSERT INTO ") + counts +
                        QStringLiteral(" SELECT rowid,(SELECT COUNT(DD_RELATIONSHIP_ID) AS COUNT_NR FROM "
                                       "DD_RELATIONSHIP R WHERE R.DD_CHILD_TABLENAME=T.DD_TABLENAME),(SELECT "
                                       "COUNT(DD_RELATIONSHIP_ID) AS COUNT_NR FROM DD_RELATIONSHIP R WHERE "
                                       "R.DD_PARENT_TABLENAME=T.DD_TABLENAME) FROM DD_TABLE T"));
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
