// The repository clean-up's primary keys: missing ones made from the key flags, key columns sorted to the front.
#include "RepoCleanUp.h"
#include "RepoCleanUpShared.h"
#include "RepoCleanUpSupport.h"

#include "Exception.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"
#include "settings/TalvexRepoSettings.h"
#include "statements/kwDBCachedStmt.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using M = TRepoCleanUpMode;
using R = TLogTreeMessageResultKW;

// ---- Primary keys ------------------------------------------------------------------------------------------

void TRepoCleanUp::CreateMissingPKIndexes()
{
    SubStep(QStringLiteral("Create missing Primary Key Indexes from Key Flags"), [this] {
        if (SetBased()) {
            // The key fields of the tables without a primary key, numbered per table in position order,
            // then the index rows and their items in two INSERT ... SELECT (index rows first, as their
            // items need them). The fields are read in row order and the few key fields sorted: through the
            // key index every field's row would be looked up for its key flag. SQLite tests the terms in
            // the order written: the key flag first, so that only key fields (one in seven) probe the list
            // of tables with a primary key.
            Status(QStringLiteral("open select and fetch rows"));
            TRepoCleanUpTransaction tx(Repo());
            const bool noPKs = ScalarCount(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM DD_INDEX WHERE "
                                                          "DD_INDEXTYPE=") +
                                           Q("P") + u')') == 1;
            const QString work = NewPKItems();
            Info(QStringLiteral("source opened and rows fetched"));
            ExecSQL(QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT DISTINCT "
                                   "DD_TABLENAME,'PK$',") +
                    Q("P") + QStringLiteral(" FROM ") + work);
            const qint64 rows =
                ExecSQL(QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,DD_FIELDNAME,POSIT,"
                                       "DESCENDING) SELECT DD_TABLENAME,'PK$',DD_FIELDNAME,POSIT,") +
                        Q("N") + QStringLiteral(" FROM ") + work);
            const QString tables = WorkTable(QStringLiteral("TALVEX_CLEANUP_NEWPK"),
                                             QStringLiteral("AS SELECT DISTINCT DD_TABLENAME FROM ") + work);
            ExecSQL(QStringLiteral("DROP TABLE ") + work);
            tx.Commit();
            FNewPKTables = tables;
            FOnlyNewPKs = noPKs;
            Info(QStringLiteral("Total No of Primary Key Items written: ") + N(rows));
            Status({});
            return;
        }
        auto indexStmts = NewArrayStmts(500, 500);
        FTargetCached_IndexItem = NewArrayStmts(10000, 10000);
        FTargetCached_IndexItem->SetParentCachedStmts(indexStmts.get());
        const auto done = [this] { FTargetCached_IndexItem.reset(); };
        try {
            TRepoCleanUpRow index(
                EntityObjClassOf<TDD_Index>(),
                {QStringLiteral("DD_TABLENAME"), QStringLiteral("DD_INDEXNAME"), QStringLiteral("DD_INDEXTYPE")});
            TRepoCleanUpRow item(EntityObjClassOf<TDD_IndexItem>(),
                                 {QStringLiteral("DD_TABLENAME"), QStringLiteral("DD_INDEXNAME"),
                                  QStringLiteral("DD_FIELDNAME"), QStringLiteral("POSIT"),
                                  QStringLiteral("DESCENDING")});
            Status(QStringLiteral("open select and fetch rows"));
            TRepoCleanUpReader r(Repo(),
                                 QStringLiteral("SELECT ") +
                                     (IsOracle() ? QStringLiteral("/*+ FIRST_ROWS */ ") : QString()) +
                                     QStringLiteral("DD_TABLENAME, POSIT, DD_FIELDNAME FROM DD_FIELD ") +
                                     QStringLiteral("WHERE DD_TABLENAME NOT IN ") +
                                     QStringLiteral("(SELECT DISTINCT DD_TABLENAME FROM DD_INDEX WHERE DD_INDEXTYPE=") +
                                     Q("P") + QStringLiteral(") ") + QStringLiteral("AND KEY_FLAG=") + Q("Y") +
                                     QStringLiteral(" ") + QStringLiteral("ORDER BY DD_TABLENAME,POSIT"),
                                 1000);
            Info(QStringLiteral("source opened and rows fetched"));
            QString current;
            bool first = true;
            int posit = 1;
            qint64 rows = 0;
            while (r.Next()) {
                ++rows;
                const QString table = r.Str(0);
                if (first || table != current) {
                    first = false;
                    current = table;
                    index.Set(0, table);
                    index.Set(1, QStringLiteral("PK$"));
                    index.Set(2, QStringLiteral("P"));
                    indexStmts->DBWriteDirect(index.Obj(), TEntityObjDBWriteMode::objdbInsert);
                    posit = 1;
                }
                item.Set(0, table);
                item.Set(1, QStringLiteral("PK$"));
                item.Set(2, r.Value(2));
                item.Set(3, posit++);
                item.Set(4, QStringLiteral("N"));
                FTargetCached_IndexItem->DBWriteDirect(item.Obj(), TEntityObjDBWriteMode::objdbInsert);
                if (rows % 5000 == 0)
                    Status(QStringLiteral("write record No: ") + N(rows) + u'/' + N(r.Fetched()));
            }
            FTargetCached_IndexItem->ParamArrayApplyPendingExecutes();
            indexStmts->ParamArrayApplyPendingExecutes();
            Info(QStringLiteral("Total No of Primary Key Items written: ") + N(rows));
            Status({});
        } catch (...) {
            FTargetCached_IndexItem->ParamArrayDiscardPendingExecutes(QStringLiteral("the clean-up step failed"));
            done();
            throw;
        }
        done();
    });
}

namespace {

// The last key field numbered in row order: its table, position and name, and its number; the tables left before.
struct TPKItemNumbers
{
    std::string Table, Field;
    qint64 Posit = 0, Number = 0;
    bool First = true, OutOfOrder = false;
    std::unordered_set<std::string> Done;
};

std::string_view TextOf(const DacSQLiteArgs& AArgs, int AIndex)
{
    return BytesOf(AArgs.Utf8(AIndex));
}

// talvex_cleanup_pk_number(table, position, field), called for the key fields in row order: the field's number
// within its table where each table's fields come together, each after the one before in the order of position
// and field name (texts by their bytes, as the columns' binary collation, and whole-number positions); any other
// field stops the statement with an error and leaves OutOfOrder set. The tables may come in any order.
void CallPKNumber(TPKItemNumbers* s, const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    const auto outOfOrder = [&] {
        s->OutOfOrder = true;
        AResult.SetError(QStringLiteral("key fields out of order"));
    };
    if (AArgs.Type(0) != DacSQLiteType::Text || AArgs.Type(1) != DacSQLiteType::Integer ||
        AArgs.Type(2) != DacSQLiteType::Text)
        return outOfOrder();
    const std::string_view table = TextOf(AArgs, 0);
    const std::string_view field = TextOf(AArgs, 2);
    const qint64 posit = AArgs.Int64(1);
    if (s->First || table != s->Table) {
        if (!s->First)
            s->Done.insert(std::move(s->Table));
        if (s->Done.count(std::string(table)))
            return outOfOrder();
        s->Table.assign(table);
        s->Number = 0;
    } else if (posit < s->Posit || (posit == s->Posit && field.compare(s->Field) <= 0)) {
        return outOfOrder();
    }
    s->First = false;
    s->Posit = posit;
    s->Field.assign(field);
    AResult.SetInt64(++s->Number);
}

} // namespace

QString TRepoCleanUp::NewPKItems()
{
    const QString from = QStringLiteral(" FROM DD_FIELD NOT INDEXED WHERE KEY_FLAG=") + Q("Y") +
                         QStringLiteral(" AND DD_TABLENAME NOT IN (SELECT DISTINCT DD_TABLENAME FROM DD_INDEX WHERE "
                                        "DD_INDEXTYPE=") +
                         Q("P") + u')';
    const QString name = QStringLiteral("TALVEX_CLEANUP_PKITEMS");
    // The fields of an extraction mostly stand in that order within each table already: numbered as they are
    // read, the window's sort of every key field is left out. The work table keyed by table and number gives
    // its rows in the order of the window's (the tables by their bytes, as the numbers follow the positions and
    // names), whatever order the tables come in.
    if (DacSQLiteCursor::Handle(Repo().Dac())) {
        static constexpr const char* function = "talvex_cleanup_pk_number";
        TPKItemNumbers state;
        try {
            const DacSQLiteFunction number(
                Repo().Dac(), QLatin1String(function), 3,
                [&state](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) { CallPKNumber(&state, AArgs, AResult); },
                false);
            const QString work = WorkTable(
                name, QStringLiteral("(DD_TABLENAME,DD_FIELDNAME,POSIT,PRIMARY KEY (DD_TABLENAME,POSIT)) WITHOUT ROWID"));
            ExecSQL(QStringLiteral("INSERT INTO ") + work + QStringLiteral(" SELECT DD_TABLENAME,DD_FIELDNAME,") +
                    QLatin1String(function) + QStringLiteral("(DD_TABLENAME,POSIT,DD_FIELDNAME)") + from);
            return work;
        } catch (...) {
            if (!state.OutOfOrder)
                throw;
        }
    }
    return WorkTable(name, QStringLiteral("AS SELECT DD_TABLENAME,DD_FIELDNAME,ROW_NUMBER() OVER (PARTITION BY "
                                          "DD_TABLENAME ORDER BY POSIT,DD_FIELDNAME) AS POSIT") +
                               from);
}

void TRepoCleanUp::SortPKColumnsToFront()
{
    SubStep(QStringLiteral("Sort Primary Key Columns to the front"), [this] {
        if (SetBased()) {
            // The new positions of every field of the tables concerned, numbered by a window function
            // (key fields first, each group in its old order), then written in one UPDATE ... FROM.
            // SQLite checks no uniqueness of positions, so the two waves of the row way are not needed.
            // An extraction leaves the key fields first nearly always: one read of the fields in row order
            // tells that, without the grouping of every field in key order and the work table.
            if (!KeyFieldsMayStandBehind()) {
                Info(QStringLiteral("Total No of Tables sorted: 0"));
                return;
            }
            TRepoCleanUpTransaction tx(Repo());
            const QString work = WorkTable(
                QStringLiteral("TALVEX_CLEANUP_POSITS"),
                QStringLiteral("AS SELECT DD_TABLENAME,DD_FIELDNAME,"
                               "ROW_NUMBER() OVER (PARTITION BY DD_TABLENAME ORDER BY CASE WHEN KEY_FLAG=") +
                    Q("Y") +
                    QStringLiteral(" THEN 0 ELSE 1 END,POSIT,DD_FIELDNAME) AS NEW_POSIT FROM DD_FIELD WHERE "
                                   "DD_TABLENAME IN (SELECT DD_TABLENAME FROM DD_FIELD GROUP BY DD_TABLENAME HAVING "
                                   "MAX(CASE WHEN KEY_FLAG=") +
                    Q("Y") + QStringLiteral(" THEN POSIT END)>MIN(CASE WHEN KEY_FLAG=") + Q("N") +
                    QStringLiteral(" THEN POSIT END))"));
            const qint64 tables = ScalarCount(QStringLiteral("SELECT COUNT(DISTINCT DD_TABLENAME) FROM ") + work);
            ExecSQL(QStringLiteral("UPDATE DD_FIELD SET POSIT=P.NEW_POSIT FROM ") + work +
                    QStringLiteral(" P WHERE P.DD_TABLENAME=DD_FIELD.DD_TABLENAME AND "
                                   "P.DD_FIELDNAME=DD_FIELD.DD_FIELDNAME AND DD_FIELD.POSIT IS NOT P.NEW_POSIT"));
            ExecSQL(QStringLiteral("DROP TABLE ") + work);
            tx.Commit();
            Info(QStringLiteral("Total No of Tables sorted: ") + N(tables));
            return;
        }
        auto stmts = NewArrayStmts(500, 500);
        QStringList tables;
        {
            TRepoCleanUpReader r(
                Repo(),
                QStringLiteral("SELECT DISTINCT(DD_TABLENAME) from DD_FIELD F1 WHERE KEY_FLAG=") + Q("Y") +
                    QStringLiteral(" ") + QStringLiteral("AND EXISTS ") +
                    QStringLiteral("(SELECT DD_TABLENAME FROM DD_FIELD F2 WHERE F1.DD_TABLENAME=F2.DD_TABLENAME "
                                   "AND F1.POSIT>F2.POSIT AND F2.KEY_FLAG=") +
                    Q("N") + QStringLiteral(") ") + QStringLiteral("ORDER BY DD_TABLENAME"),
                1000);
            while (r.Next())
                tables << r.Str(0);
        }
        TADxQueryVarKW qry;
        TRepoCleanUpRow w(EntityObjClassOf<TDD_Field>(),
                          {QStringLiteral("DD_TABLENAME"), QStringLiteral("DD_FIELDNAME"), QStringLiteral("POSIT")});
        const auto write = [&](TDD_FieldList& AFields) {
            for (TDD_Field* f : AFields) {
                w.Set(0, f->DD_TABLENAME());
                w.Set(1, f->DD_FIELDNAME());
                w.Set(2, f->POSIT());
                stmts->DBWriteDirect(w.Obj(), TEntityObjDBWriteMode::objdbUpdate);
            }
        };
        for (const QString& table : tables) {
            TDD_FieldList fields;
            fields.ReadAllFields(table, qry);
            for (TDD_Field* f : fields)
                f->SetPOSIT(f->POSIT() + (f->IsPKey() ? 100000 : 200000));
            fields.ReNumberPosits(100000);
            write(fields);
            fields.ReNumberPosits(1);
            write(fields);
        }
        stmts->ParamArrayApplyPendingExecutes();
        Info(QStringLiteral("Total No of Tables sorted: ") + N(tables.size()));
    });
}

namespace {

// The bounds of one table's positions that the sort's grouping compares: the greatest of its key fields and the
// least of its other fields.
struct TKeyBounds
{
    qint64 MaxKey = 0, MinOther = 0;
    bool Key = false, Other = false;
};

struct TKeysBehind
{
    std::unordered_map<std::string, TKeyBounds> Tables;
    TKeyBounds* Last = nullptr;
    std::string LastName;
    // With the mandatory flag and the rowid as further arguments: the first field that the check of mandatory
    // key fields names (a key flag of the text 'Y', a mandatory flag other than the text 'Y', not null), and
    // whether a value came of a kind that check may compare otherwise.
    std::optional<qint64> NotMandatory;
    bool MandatoryUnknown = false;
    // The rowids (rising, as the fields are read in row order) of the fields whose key flag is not the text 'N'.
    std::vector<qint64> KeyFlagOthers;
    bool RowidsRising = true;
};

// For the relationship types' `KEY_FLAG='N'`: notes the rowid of a field whose key flag is anything else (a
// null, a blob, another text).
void NoteKeyFlag(TKeysBehind& AState, const DacSQLiteArgs& AArgs, int AKeyFlag, int ARowid)
{
    if (AArgs.Type(AKeyFlag) == DacSQLiteType::Text && TextOf(AArgs, AKeyFlag) == "N")
        return;
    const qint64 rowid = AArgs.Int64(ARowid);
    if (!AState.KeyFlagOthers.empty() && rowid <= AState.KeyFlagOthers.back())
        AState.RowidsRising = false;
    AState.KeyFlagOthers.push_back(rowid);
}

// For the check `KEY_FLAG='Y' AND MANDATORY<>'Y'`: notes the field's rowid where it is the first to pass.
void NoteNotMandatory(TKeysBehind& AState, const DacSQLiteArgs& AArgs, int AKeyFlag, int AMandatory, int ARowid)
{
    if (AState.NotMandatory || AArgs.Type(AKeyFlag) != DacSQLiteType::Text || TextOf(AArgs, AKeyFlag) != "Y")
        return;
    switch (AArgs.Type(AMandatory)) {
    case DacSQLiteType::Null:
        return;
    case DacSQLiteType::Text:
        if (TextOf(AArgs, AMandatory) == "Y")
            return;
        break;
    case DacSQLiteType::Blob:
        break;
    default:
        AState.MandatoryUnknown = true;
        return;
    }
    AState.NotMandatory = AArgs.Int64(ARowid);
}

// talvex_cleanup_key_behind(table, key flag, position, mandatory flag, rowid), called for the fields in row
// order: 1 where the field makes its table's greatest key position pass its least other position, or is of a
// kind not compared here.
void CallKeyBehind(TKeysBehind* s, const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    NoteNotMandatory(*s, AArgs, 1, 3, 4);
    NoteKeyFlag(*s, AArgs, 1, 4);
    if (AArgs.Type(1) != DacSQLiteType::Text) {
        AResult.SetInt64(0);
        return;
    }
    const std::string_view flag = TextOf(AArgs, 1);
    const bool key = flag == "Y";
    const DacSQLiteType posit = AArgs.Type(2);
    if ((!key && flag != "N") || posit == DacSQLiteType::Null) {
        AResult.SetInt64(0);
        return;
    }
    if (posit != DacSQLiteType::Integer || AArgs.Type(0) != DacSQLiteType::Text) {
        AResult.SetInt64(1);
        return;
    }
    // The fields of a table mostly follow one another in row order: the last table's bounds serve again.
    const std::string_view name = TextOf(AArgs, 0);
    if (!s->Last || s->LastName != name) {
        s->LastName.assign(name);
        s->Last = &s->Tables[s->LastName];
    }
    TKeyBounds& b = *s->Last;
    const qint64 value = AArgs.Int64(2);
    if (key) {
        b.MaxKey = b.Key ? std::max(b.MaxKey, value) : value;
        b.Key = true;
    } else {
        b.MinOther = b.Other ? std::min(b.MinOther, value) : value;
        b.Other = true;
    }
    AResult.SetInt64(b.Key && b.Other && b.MaxKey > b.MinOther ? 1 : 0);
}

} // namespace

// Whether a table may have a key field (KEY_FLAG the text 'Y') whose position is greater than that of a field
// of no key (the text 'N'), which the sort's grouping looks for: false only where none has. Positions and
// table names are compared here only as whole numbers and texts (a table per text's bytes, as the grouping's
// binary collation tells them apart); any other kind of value among them answers true, and the grouping
// decides. Null positions count for neither bound, as MAX and MIN leave them out. One function over the
// fields in row order, which stops at the first such field.
// Where the read went through every field (no key behind) it leaves FNotMandatoryKey to the final check and
// FKeyFlagOthers to the relationship types.
bool TRepoCleanUp::KeyFieldsMayStandBehind()
{
    static constexpr const char* name = "talvex_cleanup_key_behind";
    if (!DacSQLiteCursor::Handle(Repo().Dac()))
        return true;
    TKeysBehind state;
    bool behind = false;
    {
        const DacSQLiteFunction keyBehind(
            Repo().Dac(), QLatin1String(name), 5,
            [&state](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) { CallKeyBehind(&state, AArgs, AResult); },
            false);
        behind = ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_FIELD NOT INDEXED WHERE ") +
                             QLatin1String(name) + QStringLiteral("(DD_TABLENAME,KEY_FLAG,POSIT,MANDATORY,rowid))")) != 0;
    }
    if (!behind && !state.MandatoryUnknown) {
        FNotMandatoryKnown = true;
        FNotMandatoryKey = state.NotMandatory;
    }
    if (!behind && state.RowidsRising) {
        FKeyFlagsKnown = true;
        FKeyFlagOthers = std::move(state.KeyFlagOthers);
    }
    return behind;
}
