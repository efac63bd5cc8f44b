// The repository clean-up's descriptions: empty texts, descriptions in every repository language, and the proofs
// a mode leaves on a SQLite connection for the next one (no field lacks a description, no field holds a parent
// reference).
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
#include "utils/kwStrUtils.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

using M = TRepoCleanUpMode;
using R = TLogTreeMessageResultKW;

// ---- Descriptions -------------------------------------------------------------------------------------

bool TRepoCleanUp::Descriptions(const QString& ATable, bool AUniqueNames)
{
    const TRepoCleanUpDescClass& c = RepoCleanUpDescClass(ATable);
    const bool names = AUniqueNames && c.UniqueLogicalNames;
    // Where the unique names follow on SQLite, their read of every text tells whether any is empty: the update
    // of empty texts runs only then, before the names are worked out, instead of a pass through the table of its
    // own. The texts the inserts for all languages write in between are their rows' name values, which the
    // update would write again unchanged.
    const bool emptyByNames = names && SetBased();
    // The copy before proved that no field description holds an empty text: the update would change nothing.
    const bool filled = c.Table == QLatin1String("DD_FIELD_DESC") && std::exchange(FFieldDescTextsFilled, false) &&
                        SetBased();
    if (!emptyByNames) {
        if (filled)
            Info(c.Table + QStringLiteral(": update empty description texts"));
        else
            EmptyDescTexts(c);
        const bool complete = TextsForAllLanguages(c);
        if (names)
            UniqueLogicalNames(c);
        return complete;
    }
    Info(c.Table + QStringLiteral(": update empty description texts"));
    try {
        const bool complete = TextsForAllLanguages(c);
        UniqueLogicalNames(c, true);
        return complete;
    } catch (...) {
        // A failing mode leaves the texts updated, as the update before the inserts would have; once more after
        // the pass's own update it changes nothing.
        try {
            ExecSQL(EmptyDescTextsSQL(c));
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
}

void TRepoCleanUp::EmptyDescTexts(const TRepoCleanUpDescClass& AClass)
{
    Info(AClass.Table + QStringLiteral(": update empty description texts"));
    ExecSQL(EmptyDescTextsSQL(AClass));
}

QString TRepoCleanUp::EmptyDescTextsSQL(const TRepoCleanUpDescClass& AClass)
{
    return QStringLiteral("UPDATE ") + AClass.Table + QStringLiteral(" SET SHORT_DESC= ") + AClass.NameExpression +
           QStringLiteral(" WHERE SHORT_DESC IS NULL OR SHORT_DESC = '' OR SHORT_DESC = ' '");
}

bool TRepoCleanUp::TextsForAllLanguages(const TRepoCleanUpDescClass& AClass, const QString& ASelect,
                                        const QString& ATitle, const QString& AStraightSelect)
{
    bool complete = false;
    QStringList keys = KeyColumns(AClass.EntObjClass);
    keys.removeAll(QStringLiteral("DD_LANGUAGE_ID"));
    QString select = ASelect;
    if (select.isEmpty()) {
        QStringList cond;
        for (const QString& k : keys)
            cond << QStringLiteral("DSC.") + k + QStringLiteral("=A.") + k;
        const QString base = BaseTableOf(AClass);
        select = QStringLiteral("SELECT ") + keys.join(u',') + QStringLiteral(",%LANG% AS DD_LANGUAGE_ID,") +
                 AClass.NameExpression + QStringLiteral(" AS SHORT_DESC ") + QStringLiteral(" FROM ") + base +
                 QStringLiteral(" A WHERE NOT EXISTS ") + QStringLiteral("(SELECT ") + AClass.NameExpression +
                 QStringLiteral(" FROM ") + AClass.Table + QStringLiteral(" DSC WHERE ") +
                 cond.join(QStringLiteral(" AND ")) + QStringLiteral(" AND DSC.DD_LANGUAGE_ID=%LANG%)");
    }
    const QString title =
        ATitle.isEmpty() ? AClass.Table + QStringLiteral(": insert description text for all languages") : ATitle;
    SubStep(title, [&] {
        QStringList cols = keys;
        cols << QStringLiteral("DD_LANGUAGE_ID") << QStringLiteral("SHORT_DESC");
        if (SetBased()) {
            // The select's rows are kept in a temporary table (their number is the count to log), and
            // those with a text are inserted in one statement, as the row way inserts them.
            // Right after a complete copy from the data elements no field lacks a description.
            // Likewise right after the copy of the fields' texts to the view fields that left none without one.
            const bool fieldDescs = AClass.Table == QLatin1String("DD_FIELD_DESC");
            const bool viewFieldDescs = AClass.Table == QLatin1String("DD_VIEWFIELD_DESC");
            const bool missing = ASelect.isEmpty() && ((fieldDescs && FFieldDescsComplete) ||
                                                       (viewFieldDescs && FViewFieldDescsComplete))
                                     ? false
                                     : DescriptionsMissing(AClass, keys);
            if (fieldDescs)
                FFieldDescsComplete = false;
            if (viewFieldDescs)
                FViewFieldDescsComplete = false;
            if (fieldDescs && missing)
                FFieldDescNamesFinal.reset();
            complete = true;
            // The languages' inserts of the default select in one transaction: committed one by one, the
            // second language's rows, whose keys land between the first's, rewrite index pages the first's
            // commit has just written, each saved to the rollback journal first and synced once more. A
            // failure still keeps the languages written before it, as the row way's commit per language does.
            std::unique_ptr<TRepoCleanUpTransaction> tx;
            if (missing && ASelect.isEmpty())
                tx = std::make_unique<TRepoCleanUpTransaction>(Repo());
            try {
                for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
                    if (!missing) {
                        Info(QStringLiteral("source opened and rows fetched"));
                        Info(QStringLiteral("total No of records written: 0"));
                        continue;
                    }
                    const QString id = TalvexQuoted(lang->LanguageIDRepo);
                    // No description in this language yet: every row of the base table is one the select
                    // takes, so the rows go in straight from it, as the select reads them, without the work table
                    // (which the select's read of the description table itself would need). The unary plus keeps
                    // the text's test from choosing another order of the rows than the select's.
                    // A given select comes with its straight form (every row of the base table, without the
                    // test for a description there), which is taken in the same way.
                    const bool straight = FTextsStraightInMode && (ASelect.isEmpty() || !AStraightSelect.isEmpty());
                    if (straight && !DescsInLanguage(AClass, id)) {
                        Status(QStringLiteral("open select and fetch rows"));
                        Info(QStringLiteral("source opened and rows fetched"));
                        const QString base = BaseTableOf(AClass);
                        const qint64 rows = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM ") + base);
                        QString all = AStraightSelect;
                        if (ASelect.isEmpty())
                            all = QStringLiteral("SELECT ") + keys.join(u',') + u',' + id +
                                  QStringLiteral(" AS DD_LANGUAGE_ID,") + AClass.NameExpression +
                                  QStringLiteral(" AS SHORT_DESC FROM ") + base + QStringLiteral(" A");
                        else
                            all.replace(QStringLiteral("%LANG%"), id);
                        // A given select's text is a search of its own: its rows come one by one (the limit
                        // keeps the select whole) so that each text is searched once, not again for the test.
                        if (ExecSQL(QStringLiteral("INSERT INTO ") + AClass.Table + u'(' + cols.join(u',') +
                                    QStringLiteral(") SELECT * FROM (") + all +
                                    (ASelect.isEmpty() ? QString() : QStringLiteral(" LIMIT -1")) +
                                    QStringLiteral(") WHERE +SHORT_DESC IS NOT NULL AND +SHORT_DESC <> ''")) != rows)
                            complete = false;
                        Info(QStringLiteral("total No of records written: ") + N(rows));
                        continue;
                    }
                    QString sql = select;
                    sql.replace(QStringLiteral("%LANG%"), id);
                    Status(QStringLiteral("open select and fetch rows"));
                    const QString work =
                        WorkTable(QStringLiteral("TALVEX_CLEANUP_TEXTS"), QStringLiteral("AS ") + sql);
                    Info(QStringLiteral("source opened and rows fetched"));
                    const qint64 rows = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM ") + work);
                    if (ExecSQL(QStringLiteral("INSERT INTO ") + AClass.Table + u'(' + cols.join(u',') +
                                QStringLiteral(") SELECT * FROM ") + work +
                                QStringLiteral(" WHERE SHORT_DESC IS NOT NULL AND SHORT_DESC <> ''")) != rows)
                        complete = false;
                    ExecSQL(QStringLiteral("DROP TABLE ") + work);
                    Info(QStringLiteral("total No of records written: ") + N(rows));
                }
            } catch (...) {
                if (tx)
                    try {
                        // SQLite undid the failing statement alone.
                        tx->Commit();
                    } catch (...) {
                        // The failure that brought us here is the one to report.
                    }
                throw;
            }
            if (tx)
                tx->Commit();
            Status({});
            return;
        }
        TRepoCleanUpRow row(AClass.EntObjClass, cols);
        auto stmts = NewRepoSizedArrayStmts();
        const int textCol = static_cast<int>(cols.size()) - 1;
        for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
            const QString id = TalvexQuoted(lang->LanguageIDRepo);
            QString sql = select;
            sql.replace(QStringLiteral("%LANG%"), id);
            Status(QStringLiteral("open select and fetch rows"));
            TRepoCleanUpTransaction tx(Repo());
            qint64 rows = 0;
            {
                TRepoCleanUpReader r(Repo(), sql, 1000, true);
                Info(QStringLiteral("source opened and rows fetched"));
                while (r.Next()) {
                    ++rows;
                    for (int i = 0; i < r.ColumnCount() && i < cols.size(); ++i)
                        row.Set(i, r.Value(i));
                    if (!row.Get(textCol).toString().isEmpty())
                        stmts->DBWriteDirect(row.Obj(), TEntityObjDBWriteMode::objdbInsert);
                    if (rows % 10000 == 0)
                        Status(QStringLiteral("Language: ") + id + QStringLiteral(" write record: ") + N(rows) + u'/' +
                               N(r.Fetched()));
                }
            }
            stmts->ParamArrayApplyPendingExecutes();
            tx.Commit();
            Info(QStringLiteral("total No of records written: ") + N(rows));
        }
        Status({});
    });
    return complete;
}

// Whether the description table holds a row in the language (the quoted AId), compared as the selects that fill
// descriptions compare it: where it holds none, every row of the base table lacks its description there.
bool TRepoCleanUp::DescsInLanguage(const TRepoCleanUpDescClass& AClass, const QString& AId)
{
    return ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + AClass.Table +
                       QStringLiteral(" DSC WHERE DSC.DD_LANGUAGE_ID=") + AId + u')') != 0;
}

// Whether a row of the description's base table lacks its description in one of the repository's languages:
// each select that fills descriptions takes only such rows. Once a repository has been reorganised, none is
// missing, and this one read of the base table (each row's descriptions found by one search on the key, the
// languages checked on the rows found) costs less than the search per language of the selects.
bool TRepoCleanUp::DescriptionsMissing(const TRepoCleanUpDescClass& AClass, const QStringList& AKeys)
{
    QStringList ids;
    for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
        const QString id = TalvexQuoted(lang->LanguageIDRepo);
        if (!ids.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        return false;
    QStringList cond;
    for (const QString& k : AKeys)
        cond << QStringLiteral("DSC.") + k + QStringLiteral("=A.") + k;
    const QString base = BaseTableOf(AClass);
    // The unary plus keeps SQLite from searching the key once per language.
    return ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + base +
                       QStringLiteral(" A WHERE (SELECT COUNT(*) FROM ") + AClass.Table + QStringLiteral(" DSC WHERE ") +
                       cond.join(QStringLiteral(" AND ")) + QStringLiteral(" AND +DSC.DD_LANGUAGE_ID IN (") +
                       ids.join(u',') + QStringLiteral(")) < ") + N(ids.size()) + u')') != 0;
}

QStringList TRepoCleanUp::RepoLanguageIds() const
{
    QStringList ids;
    for (const auto& lang : TalvexRepoSetting->RepoLanguages())
        ids << lang->LanguageIDRepo;
    return ids;
}

namespace {

// What keeps the proof on the connection: a temporary table of one row and the triggers that empty it.
const QLatin1String FieldDescsProofTable("TALVEX_FIELD_DESCS_PROOF");
// The fields a change may have left without a description, as the triggers note them (a field may come more
// than once).
const QLatin1String FieldDescsTouchedTable("TALVEX_FIELD_DESCS_TOUCHED");
// The trigger that voids the proof's word that no description holds an empty text once a text changes.
const QLatin1String FieldDescsTextTrigger("TALVEX_FDP_DESC_TEXT");
// Each trigger's name and the change it watches: every change after which a field may lack a description.
// A description inserted is watched too, as an INSERT OR REPLACE may delete another row on its way. Keys: the
// field (table and field name) such a change may have left without a description; a description inserted is
// looked at before the insert, for the row its rowid would replace (a row replaced on the key leaves the new one
// in its place).
struct TFieldDescsProofTrigger
{
    const char* Name;
    const char* Event;
    const char* Keys;
    const char* Also; // a further statement after the field is noted
};
// Where each trigger notes one field, the proof goes once the fields noted outgrow its room (the insert's rowid
// counts them); a description inserted notes one only where it replaces a row by rowid, and marks the proof.
constexpr const char* FieldDescsRoomCheck = "DELETE FROM TALVEX_FIELD_DESCS_PROOF WHERE ROOM < last_insert_rowid();";
const TFieldDescsProofTrigger FieldDescsProofTriggers[] = {
    {"TALVEX_FDP_FIELD_INS", "AFTER INSERT ON DD_FIELD", "SELECT NEW.DD_TABLENAME, NEW.DD_FIELDNAME",
     FieldDescsRoomCheck},
    {"TALVEX_FDP_FIELD_KEY", "AFTER UPDATE OF DD_TABLENAME,DD_FIELDNAME ON DD_FIELD",
     "SELECT NEW.DD_TABLENAME, NEW.DD_FIELDNAME", FieldDescsRoomCheck},
    {"TALVEX_FDP_DESC_INS", "BEFORE INSERT ON DD_FIELD_DESC",
     "SELECT DD_TABLENAME, DD_FIELDNAME FROM DD_FIELD_DESC WHERE rowid = NEW.rowid",
     "UPDATE TALVEX_FIELD_DESCS_PROOF SET INSERTED = 1 WHERE INSERTED = 0;"},
    {"TALVEX_FDP_DESC_DEL", "AFTER DELETE ON DD_FIELD_DESC", "SELECT OLD.DD_TABLENAME, OLD.DD_FIELDNAME",
     FieldDescsRoomCheck},
    {"TALVEX_FDP_DESC_KEY", "AFTER UPDATE OF DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID ON DD_FIELD_DESC",
     "SELECT OLD.DD_TABLENAME, OLD.DD_FIELDNAME", FieldDescsRoomCheck}};

qint64 DataVersion(DacConnection& AConnection)
{
    DacSQLiteCursor c(AConnection, QStringLiteral("PRAGMA main.data_version"));
    return c.Next() ? c.Int64(0) : -1;
}

} // namespace

// The check for fields without a description reads every field and every description (over a second
// at 2,000,000 fields); right after a copy or fill that left none without one, the reorganisation that
// follows would find nothing. So such a mode leaves its proof on the SQLite connection, in temporary objects
// only this connection sees: a table of one row holding the languages and the connection's data version,
// and triggers that watch every change after which a field may lack a description (a field inserted or
// renamed, a description deleted, renamed or inserted). The next mode, whichever it is, takes the proof and
// drops it (so no trigger outlives an extraction that stopped after the copy: the next one's clearing of
// tables starts with a mode of its own); the proof stands while its row is there, all triggers are there
// (dropping either table drops its triggers), no other connection has written (the data version is unchanged)
// and the languages are the same.
//
// Steps between the two modes may add fields together with their descriptions (the logical tables of a
// warehouse), which would void the proof for a read of every field in which none lacks one. So the triggers
// note the fields such a change touches, and the proof then stands where each of them that still exists has a
// description in every language: a search of the two keys per field. Where more fields are touched than a
// quarter of the fields' rowid span (and than TouchedFieldsRoom), those searches would cost more than the read
// of all, and the proof goes (its row is deleted). Where descriptions were inserted, the proof also needs the
// schema as it was and no unique index of the descriptions but ones over field and language, as an INSERT OR
// REPLACE could otherwise take the row of another field unnoted (no delete trigger fires for it).
void TRepoCleanUp::KeepFieldDescsProof()
{
    if (!SetBased() || !DacSQLiteCursor::Handle(Repo().Dac()))
        return;
    const QString table = QStringLiteral("temp.") + FieldDescsProofTable;
    WorkTable(FieldDescsProofTable, QStringLiteral("(LANGS TEXT, DATA_VERSION INTEGER, ROOM INTEGER, SCHEMA_VERSION "
                                                   "INTEGER, INSERTED INTEGER, FILLED INTEGER)"));
    WorkTable(FieldDescsTouchedTable, QStringLiteral("(T, F)"));
    {
        // The room: a quarter of the fields' rowid span, TouchedFieldsRoom at least. A MAX and a MIN in one
        // aggregate are no search of the rowids' ends for SQLite: it reads every entry of the smallest index of
        // the fields for them (0.05 s at 420,000 fields, twice an extraction). Each end by a search of its own.
        const QString room =
            QStringLiteral("(SELECT MAX(COALESCE((SELECT MAX(rowid) FROM main.DD_FIELD)-(SELECT MIN(rowid) FROM "
                           "main.DD_FIELD)+1,0)/4,") +
            N(TouchedFieldsRoom) + QStringLiteral("))");
        DacSQLiteCursor c(Repo().Dac(),
                          QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?1, ?2, ") + room +
                              QStringLiteral(", ?3, 0, ?4)"));
        c.BindText(1, RepoLanguageIds().join(u'\n'));
        c.BindInt64(2, DataVersion(Repo().Dac()));
        c.BindInt64(3, ScalarCount(QStringLiteral("PRAGMA main.schema_version")));
        c.BindInt64(4, FFieldDescTextsFilled ? 1 : 0);
        c.Next();
    }
    // No empty text, as long as no description's text changes (a description inserted marks INSERTED).
    if (FFieldDescTextsFilled)
        ExecSQL(QStringLiteral("CREATE TEMP TRIGGER ") + FieldDescsTextTrigger +
                QStringLiteral(" AFTER UPDATE OF SHORT_DESC ON DD_FIELD_DESC BEGIN UPDATE ") + FieldDescsProofTable +
                QStringLiteral(" SET FILLED = 0 WHERE FILLED <> 0; END"));
    for (const TFieldDescsProofTrigger& t : FieldDescsProofTriggers)
        ExecSQL(QStringLiteral("CREATE TEMP TRIGGER ") + QLatin1String(t.Name) + u' ' + QLatin1String(t.Event) +
                QStringLiteral(" WHEN EXISTS (SELECT 1 FROM ") + FieldDescsProofTable +
                QStringLiteral(") BEGIN INSERT INTO ") + FieldDescsTouchedTable + QStringLiteral(" (T, F) ") +
                QLatin1String(t.Keys) + QStringLiteral("; ") + QLatin1String(t.Also) + QStringLiteral(" END"));
}

namespace {

// What keeps the proof that no field holds a parent reference: a temporary table of one row (the connection's
// data version) and the triggers that empty it once a field gets a reference.
const QLatin1String NoReferencesProofTable("TALVEX_NO_REFERENCES_PROOF");
const char* const NoReferencesProofTriggers[][2] = {
    {"TALVEX_NRP_FIELD_INS", "AFTER INSERT ON DD_FIELD"},
    {"TALVEX_NRP_FIELD_REF", "AFTER UPDATE OF DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME ON DD_FIELD"}};

} // namespace

// A rewrite of the references that leaves no field with one (no item names a child field, as after an
// extraction without relationships), where the relationship steps follow in the same run (the caller tells),
// proves that to the rewrite right after their deletions, which would otherwise reset every field's reference
// again for nothing. The proof lives on the SQLite connection, in temporary objects only it sees: a table of one
// row holding the connection's data version, and triggers on DD_FIELD that delete the row once a field is
// inserted or updated with a reference. It stands while the row is there, both triggers are there on DD_FIELD
// (dropping DD_FIELD drops them), the connection's triggers are enabled and no other connection has written (the
// data version is unchanged). Kept by the rewrite itself, inside the run's transaction, it watches the passes
// after it and goes with the reset it stands for if that is rolled back. Every mode takes it at its start and
// drops it, but for the one the relationship steps run between the two rewrites, which writes no field.
void TRepoCleanUp::KeepNoReferencesProof()
{
    sqlite3* db = DacSQLiteCursor::Handle(Repo().Dac());
    if (!SetBased() || !db || !DacSQLiteTriggersEnabled(db))
        return;
    for (const auto& t : NoReferencesProofTriggers)
        ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(t[0]));
    const QString table = WorkTable(NoReferencesProofTable, QStringLiteral("(DATA_VERSION INTEGER)"));
    {
        DacSQLiteCursor c(Repo().Dac(), QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?1)"));
        c.BindInt64(1, DataVersion(Repo().Dac()));
        c.Next();
    }
    for (const auto& t : NoReferencesProofTriggers)
        ExecSQL(QStringLiteral("CREATE TEMP TRIGGER ") + QLatin1String(t[0]) + u' ' + QLatin1String(t[1]) +
                QStringLiteral(" WHEN NEW.DD_PARENT_TABLENAME IS NOT NULL OR NEW.DD_PARENT_FIELDNAME IS NOT NULL "
                               "BEGIN DELETE FROM ") +
                NoReferencesProofTable + QStringLiteral("; END"));
}

bool TRepoCleanUp::TakeNoReferencesProof()
{
    sqlite3* db = DacSQLiteCursor::Handle(Repo().Dac());
    if (!db)
        return false;
    QStringList triggers;
    for (const auto& t : NoReferencesProofTriggers)
        triggers << TalvexQuoted(QLatin1String(t[0]));
    if (ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name IN ('") +
                    NoReferencesProofTable + QStringLiteral("',") + triggers.join(u',') + u')') == 0)
        return false;
    bool stands =
        ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND "
                                   "tbl_name='DD_FIELD' AND name IN (") +
                    triggers.join(u',') + u')') == static_cast<qint64>(std::size(NoReferencesProofTriggers)) &&
        ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='table' AND name='") +
                    NoReferencesProofTable + u'\'') == 1 &&
        DacSQLiteTriggersEnabled(db);
    if (stands) {
        DacSQLiteCursor c(Repo().Dac(), QStringLiteral("SELECT DATA_VERSION FROM temp.") + NoReferencesProofTable);
        stands = c.Next() && !c.IsNull(0) && c.Int64(0) == DataVersion(Repo().Dac());
    }
    for (const auto& t : NoReferencesProofTriggers)
        ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(t[0]));
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + NoReferencesProofTable);
    return stands;
}

// Whether every unique index of the field descriptions holds table, field and language, so that a row an
// INSERT OR REPLACE takes on its way has the new row's key (or its rowid, which the triggers look at).
bool TRepoCleanUp::ReplaceKeepsField()
{
    return ScalarCount(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list('DD_FIELD_DESC','main') L WHERE "
                                      "L.\"unique\" AND (SELECT COUNT(*) FROM pragma_index_info(L.name,'main') I WHERE "
                                      "I.name IN ('DD_TABLENAME','DD_FIELDNAME','DD_LANGUAGE_ID')) < 3")) == 0;
}

QStringList TRepoCleanUp::TakeFieldDescsProof(bool& ATextsFilled)
{
    ATextsFilled = false;
    if (!DacSQLiteCursor::Handle(Repo().Dac()))
        return {};
    QStringList triggers;
    for (const TFieldDescsProofTrigger& t : FieldDescsProofTriggers)
        triggers << TalvexQuoted(QLatin1String(t.Name));
    if (ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name IN ('") + FieldDescsProofTable +
                    QStringLiteral("','") + FieldDescsTouchedTable + QStringLiteral("','") + FieldDescsTextTrigger +
                    QStringLiteral("',") + triggers.join(u',') + u')') == 0)
        return {};
    const qint64 present =
        ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND name IN (") +
                    triggers.join(u',') + u')');
    const auto exists = [this](const QLatin1String& ATable) {
        return ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='table' AND name='") +
                           ATable + u'\'') > 0;
    };
    QStringList langs;
    bool stands = false;
    bool filled = false;
    qint64 room = 0;
    if (exists(FieldDescsProofTable)) {
        DacSQLiteCursor c(Repo().Dac(),
                          QStringLiteral("SELECT LANGS,DATA_VERSION,ROOM,SCHEMA_VERSION,INSERTED,FILLED FROM temp.") +
                              FieldDescsProofTable);
        if (c.Next() && !c.IsNull(0)) {
            // No description inserted and no text changed since, the trigger that watches the texts still there.
            filled = c.Int64(5) != 0 && c.Int64(4) == 0 &&
                     ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND "
                                                "name='") +
                                 FieldDescsTextTrigger + u'\'') == 1;
            langs = c.Str(0).split(u'\n');
            stands = present == static_cast<qint64>(std::size(FieldDescsProofTriggers)) &&
                     c.Int64(1) == DataVersion(Repo().Dac());
            // Descriptions inserted: a row an INSERT OR REPLACE took on its way is noted by its rowid; one taken
            // on a unique index without the field's key would not be, so there must be none, now and (the
            // schema unchanged) since the proof was kept.
            if (stands && c.Int64(4) != 0)
                stands = c.Int64(3) == ScalarCount(QStringLiteral("PRAGMA main.schema_version")) &&
                         ReplaceKeepsField();
            room = c.Int64(2);
        }
    }
    // The fields the changes since touched, within the room: each that still exists has a description in
    // every language.
    if (stands) {
        stands = exists(FieldDescsTouchedTable) &&
                 ScalarCount(QStringLiteral("SELECT COALESCE(MAX(rowid),0) FROM temp.") + FieldDescsTouchedTable) <=
                 room;
        QStringList ids;
        for (const QString& l : langs)
            ids << TalvexQuoted(l);
        const QString lacking =
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM (SELECT DISTINCT T, F FROM temp.") + FieldDescsTouchedTable +
            QStringLiteral(") X WHERE EXISTS (SELECT 1 FROM main.DD_FIELD A WHERE A.DD_TABLENAME = X.T AND "
                           "A.DD_FIELDNAME = X.F) AND (SELECT COUNT(DISTINCT DSC.DD_LANGUAGE_ID) FROM "
                           "main.DD_FIELD_DESC DSC WHERE DSC.DD_TABLENAME = X.T AND DSC.DD_FIELDNAME = X.F AND "
                           "+DSC.DD_LANGUAGE_ID IN (") +
            ids.join(u',') + QStringLiteral(")) < ") + N(ids.size()) + u')';
        stands = stands && ScalarCount(lacking) == 0;
    }
    for (const TFieldDescsProofTrigger& t : FieldDescsProofTriggers)
        ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(t.Name));
    ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + FieldDescsTextTrigger);
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + FieldDescsProofTable);
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + FieldDescsTouchedTable);
    ATextsFilled = stands && filled;
    return stands ? langs : QStringList();
}

void TRepoCleanUp::ViewFieldDescsFromFieldDescs()
{
    const QString all =
        QStringLiteral("SELECT A.DD_VIEWTYPE, A.DD_VIEWNAME, A.DD_VIEWFIELDNAME, %LANG% AS DD_LANGUAGE_ID,(SELECT "
                       "SHORT_DESC FROM DD_FIELD_DESC FIDESC WHERE A.DD_TABLENAME=FIDESC.DD_TABLENAME AND "
                       "A.DD_FIELDNAME=FIDESC.DD_FIELDNAME AND FIDESC.DD_LANGUAGE_ID=%LANG%) AS SHORT_DESC FROM "
                       "DD_VIEWFIELD A");
    // A language without any view-field description yet (as after an extraction) takes every view field, so
    // its rows go in straight, without the work table the select's own read of the descriptions needs.
    // Where it left no view field without a description, the inserts for all languages that follow at once
    // take that at its word instead of looking again.
    const bool complete = TextsForAllLanguages(
        RepoCleanUpDescClass(QStringLiteral("DD_VIEWFIELD_DESC")),
        all + QStringLiteral(" WHERE NOT EXISTS (SELECT DD_VIEWNAME FROM DD_VIEWFIELD_DESC DSC WHERE "
                             "DSC.DD_VIEWTYPE = A.DD_VIEWTYPE AND DSC.DD_VIEWNAME = A.DD_VIEWNAME AND "
                             "DSC.DD_VIEWFIELDNAME = A.DD_VIEWFIELDNAME AND DSC.DD_LANGUAGE_ID=%LANG%)"),
        QStringLiteral("DD_VIEWFIELD_DESC: fill empty descriptions with DD_FIELD descriptions"), all);
    FViewFieldDescsComplete = complete;
}
