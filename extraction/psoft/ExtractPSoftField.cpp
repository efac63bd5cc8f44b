// The fields of every PeopleSoft SQL table, with the sub-records it embeds expanded in place, and the
// table's key and alternate indexes; the prompt table and the parent record of each field are left in
// DD_FIELD's transient columns for the relationship rules.
#include "ExtractPSoft.h"

#include "TalvexObj.h"
#include "dac/DacConnection.h"
#include "dac/DacStatement.h"
#include "kwADx.h"
#include "kwDBObjAttr.h"
#include "kwDBObjSQLHelperRoutines.h"
#include "kwError.h"

#include <QSet>

#include <algorithm>

namespace {

// Rows of one PSKEYDEFN index of the table, in the order met.
struct TIndexEntry
{
    QString Name;
    TDD_IndexType Type;
};

QString YesCodeQuoted()
{
    return TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes));
}

} // namespace

TPSExtractorStep_Field::TPSExtractorStep_Field() = default;
TPSExtractorStep_Field::~TPSExtractorStep_Field() = default;

void TPSExtractorStep_Field::SetPSKeyAndMandatory(const std::set<int>& AFlags, bool AIsPrimaryKeyMember,
                                                  TDD_Field& AField)
{
    AField.SetMANDATORY(AFlags.count(8) ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    if (AIsPrimaryKeyMember || AFlags.count(0)) {
        AField.SetKEY_FLAG(TDD_Yes_No::dd_boolean_Yes);
        AField.SetMANDATORY(TDD_Yes_No::dd_boolean_Yes);
    } else
        AField.SetKEY_FLAG(TDD_Yes_No::dd_boolean_No);
}

void TPSExtractorStep_Field::ReadEditTableReplacements()
{
    LogInfo(QStringLiteral("Prepare DD_FIELD - read list of edit tables replacements"));
    const QString p = P();
    const QString sqlTables =
        QStringLiteral("(SELECT RECNAME FROM ") + p + QStringLiteral("PSRECDEFN WHERE RECTYPE = 0)");
    if (SourceIsOracle())
        SetSourceSQL(QStringLiteral("SELECT DISTINCT A.EDITTABLE AS TABLENAME_FROM, B.EDITTABLE TABLENAME_TO FROM ") +
                     p + QStringLiteral("PSRECFIELD A, ") + p +
                     QStringLiteral("PSRECFIELD B WHERE A.EDITTABLE IS NOT NULL AND A.EDITTABLE <> ' ' AND NOT "
                                    "A.EDITTABLE IN ") +
                     sqlTables +
                     QStringLiteral(" AND (B.RECNAME(+)=A.EDITTABLE AND B.FIELDNAME(+)=A.FIELDNAME) AND B.EDITTABLE "
                                    "IS NOT NULL AND B.EDITTABLE <> ' ' AND B.EDITTABLE IN ") +
                     sqlTables + QStringLiteral("%TESTA%"));
    else
        SetSourceSQL(QStringLiteral("SELECT DISTINCT A.EDITTABLE AS TABLENAME_FROM, B.EDITTABLE TABLENAME_TO FROM ") +
                     p + QStringLiteral("PSRECFIELD A LEFT JOIN ") + p +
                     QStringLiteral("PSRECFIELD B ON B.RECNAME = A.EDITTABLE AND B.FIELDNAME = A.FIELDNAME WHERE "
                                    "A.EDITTABLE IS NOT NULL AND A.EDITTABLE <> ' ' AND NOT A.EDITTABLE IN ") +
                     sqlTables +
                     QStringLiteral(" AND B.EDITTABLE IS NOT NULL AND B.EDITTABLE <> ' ' AND B.EDITTABLE IN ") +
                     sqlTables + QStringLiteral("%TESTA%"));
    OpenSourceQuery();
    FEditTableReplacements.clear();
    for (; !SourceQuery().Eof(); SourceQuery().Next())
        FEditTableReplacements.emplace_back(SourceQuery().Fields()[0].AsString().trimmed(),
                                            SourceQuery().Fields()[1].AsString().trimmed());
    SourceQuery().Close();
    // Stable: with several entries for one prompt record the first read is the one used.
    std::stable_sort(FEditTableReplacements.begin(), FEditTableReplacements.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

QString TPSExtractorStep_Field::EditTableReplacement(const QString& AEditTable) const
{
    const auto it = std::lower_bound(FEditTableReplacements.begin(), FEditTableReplacements.end(), AEditTable,
                                     [](const auto& e, const QString& v) { return e.first < v; });
    return it != FEditTableReplacements.end() && it->first == AEditTable ? it->second : QString();
}

bool& TPSExtractorStep_Field::RangeReadEnabled()
{
    static bool enabled = true;
    return enabled;
}

qsizetype& TPSExtractorStep_Field::TablesPerRange()
{
    static qsizetype tables = 1000;
    return tables;
}

QStringList TPSExtractorStep_Field::FieldSearchSQL(const QString& AFilter) const
{
    const QString p = P();
    const QString select = QStringLiteral("SELECT A.RECNAME, A.SUBRECORD, A.FIELDNAME, A.USEEDIT, C.INDEXID, "
                                          "C.KEYPOSN, C.ASCDESC, A.EDITTABLE, D.PARENTRECNAME");
    // Field number ties and the key memberships of one field come in a fixed order, so which of two
    // clashing rows is written and how alternate index items are numbered never depend on the plan.
    const QString orderBy = QStringLiteral("ORDER BY A.RECNAME, A.FIELDNUM, A.FIELDNAME, C.INDEXID, C.KEYPOSN");
    QStringList sql;
    if (SourceIsOracle()) {
        sql = {select,
               QStringLiteral("FROM ") + p + QStringLiteral("PSRECFIELD A, ") + p + QStringLiteral("PSDBFIELD B, ") +
                   p + QStringLiteral("PSKEYDEFN C, ") + p + QStringLiteral("PSRECDEFN D"),
               QStringLiteral("WHERE (A.RECNAME = C.RECNAME(+) AND A.FIELDNAME = C.FIELDNAME(+))"),
               QStringLiteral("AND A.FIELDNAME = B.FIELDNAME(+)"), QStringLiteral("AND A.RECNAME = D.RECNAME(+)")};
        if (!AFilter.isEmpty())
            sql << QStringLiteral("AND ") + AFilter;
    } else {
        sql = {select,
               QStringLiteral("FROM ") + p + QStringLiteral("PSRECFIELD A"),
               QStringLiteral("LEFT JOIN ") + p + QStringLiteral("PSKEYDEFN C"),
               QStringLiteral("ON  A.RECNAME = C.RECNAME AND A.FIELDNAME = C.FIELDNAME"),
               QStringLiteral("LEFT JOIN ") + p + QStringLiteral(" PSDBFIELD B"),
               QStringLiteral("ON A.FIELDNAME = B.FIELDNAME"),
               QStringLiteral("LEFT JOIN ") + p + QStringLiteral("PSRECDEFN D"),
               QStringLiteral("ON A.RECNAME = D.RECNAME")};
        if (!AFilter.isEmpty())
            sql << QStringLiteral("WHERE ") + AFilter;
    }
    sql << orderBy;
    return sql;
}

std::unique_ptr<TADxQueryKW> TPSExtractorStep_Field::CreateFieldSearchQuery(const QString& AFilter,
                                                                            int ARowsetSize) const
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(SourceConnection());
    q->SetUpdateOptionsReadOnly(true);
    q->SetRowsetSize(ARowsetSize);
    q->SetSQL(FieldSearchSQL(AFilter));
    try {
        q->Prepare();
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Cannot prepare the field query!\r\nSQL: ") + q->SQLText() +
                        QStringLiteral("\r\nError: ") + QString::fromUtf8(e.what()));
    }
    return q;
}

namespace {

// A row of a field query (its columns in the order FieldSearchSQL selects them), by a column's value.
template <class TValue> TPSExtractorStep_Field::TRecordFieldRow RecordFieldRow(const TValue& AValue)
{
    auto text = [&](int AColumn) {
        const QVariant v = AValue(AColumn);
        return db::IsNullValue(v) ? QString() : v.toString().trimmed();
    };
    TPSExtractorStep_Field::TRecordFieldRow r;
    r.SubRecord = text(1) == u"Y";
    r.FieldName = text(2);
    if (r.SubRecord)
        return r;
    r.UseEdit = AValue(3).toInt();
    if (!db::IsNullValue(AValue(4))) {
        r.IndexId = text(4);
        r.KeyPosn = AValue(5).toInt();
        r.AscDesc = AValue(6).toInt();
    }
    r.EditTable = text(7);
    r.Parent = text(8);
    return r;
}

// A field query read forward a chunk of rows at a time; the rows already read are dropped, so a range
// of tables with a great many fields never sits in memory whole.
class TFieldRowsForward
{
public:
    TFieldRowsForward(DacConnection& AConnection, const QStringList& ASQL) : FStmt(&AConnection)
    {
        FStmt.SetSQL(ASQL.join(u'\n'));
    }
    ~TFieldRowsForward() { Close(); }
    DacParam& ParamByName(const QString& AName) { return FStmt.ParamByName(AName); }
    void Open()
    {
        FStmt.OpenCursor();
        FMore = true;
        Fetch();
    }
    bool Eof() const { return FAt >= FChunk.size(); }
    void Next()
    {
        if (++FAt >= FChunk.size())
            Fetch();
    }
    const QVariant& Value(int AColumn) const { return FChunk.at(FAt).at(AColumn); }
    void Close()
    {
        if (FStmt.CursorOpen())
            FStmt.CloseCursor();
        FChunk.clear();
        FAt = 0;
    }

private:
    void Fetch()
    {
        FChunk.clear();
        FAt = 0;
        while (FMore && FChunk.isEmpty())
            FMore = FStmt.FetchRows(2000, FChunk);
    }
    DacStatement FStmt;
    QList<QVariantList> FChunk;
    qsizetype FAt = 0;
    bool FMore = false;
};

} // namespace

TPSExtractorStep_Field::TRecordRows TPSExtractorStep_Field::QueryRecordRows(const QString& ARecord)
{
    if (!FFldSearchQuery)
        FFldSearchQuery = CreateFieldSearchQuery(RecordFilter(), 1000);
    TADxQueryKW& q = *FFldSearchQuery;
    struct TCloser
    {
        TADxQueryKW& Q;
        ~TCloser() { Q.Close(); }
    } closer{q};
    q.ParamByName(QStringLiteral("P_RecName")).Value = ARecord;
    q.Open();
    TRecordRows rows;
    for (const auto& f = q.Fields(); !q.Eof(); q.Next())
        rows.push_back(RecordFieldRow([&](int AColumn) { return f[AColumn].Value(); }));
    return rows;
}

void TPSExtractorStep_Field::ReadSubRecordRows()
{
    // Only the records some record embeds; a sub-record is looked up by the name it is embedded under.
    const QString p = P();
    auto q = CreateFieldSearchQuery(QStringLiteral("A.RECNAME IN (SELECT FIELDNAME FROM ") + p +
                                        QStringLiteral("PSRECFIELD WHERE SUBRECORD='Y')"),
                                    1000);
    q->Open();
    FSubRecordRows.clear();
    for (const auto& f = q->Fields(); !q->Eof(); q->Next())
        FSubRecordRows[f[0].AsString()].push_back(RecordFieldRow([&](int AColumn) { return f[AColumn].Value(); }));
    q->Close();
}

void TPSExtractorStep_Field::MoveTableFields(const QString& ATable, const TRecordRows& ARows, int& ACount,
                                             int& AWaiting)
{
    int altPos = -1;
    int posit = 1;
    const int before = ACount;
    std::vector<QString> chain{ATable};
    MoveRecordFields(ATable, ARows, altPos, 0, ACount, posit, chain);
    AWaiting += ACount - before;
    if (AWaiting > 1501) {
        FFieldStmts->ParamArrayApplyPendingExecutes();
        FIndexStmts->ParamArrayApplyPendingExecutes();
        FIndexItemStmts->ParamArrayApplyPendingExecutes();
        AWaiting = 0;
    }
}

void TPSExtractorStep_Field::MoveAllTablesFields(const QStringList& ATables, int& ACount, int& AWaiting)
{
    ReadSubRecordRows();
    const QSet<QString> tables(ATables.cbegin(), ATables.cend());
    // The tables' rows are read a range of tables at a time (the table list is in the source's own order,
    // so a range holds every listed table between its ends); a record in the range that is no table of
    // the list is passed over. A query's rows stay in memory until it closes: a range keeps that small.
    TFieldRowsForward q(SourceConnection()->Dac(),
                        FieldSearchSQL(QStringLiteral("A.RECNAME BETWEEN :P_From AND :P_To")));
    auto value = [&](int AColumn) { return q.Value(AColumn); };
    TRecordRows rows;
    const qsizetype perRange = std::max<qsizetype>(TablesPerRange(), 1);
    for (qsizetype first = 0; first < ATables.size() && !IsTerminated(); first += perRange) {
        q.ParamByName(QStringLiteral("P_From")).Value = ATables.at(first);
        q.ParamByName(QStringLiteral("P_To")).Value = ATables.at(std::min(first + perRange, ATables.size()) - 1);
        q.Open();
        while (!q.Eof() && !IsTerminated()) {
            const QString record = q.Value(0).toString();
            const bool wanted = tables.contains(record);
            rows.clear();
            for (; !q.Eof() && q.Value(0).toString() == record; q.Next())
                if (wanted)
                    rows.push_back(RecordFieldRow(value));
            if (wanted)
                MoveTableFields(record, rows, ACount, AWaiting);
        }
        q.Close();
    }
    LogInfo(QStringLiteral("Fields of the tables read by ranges of ") + QString::number(perRange) +
            QStringLiteral(" tables, ") + QString::number(FSubRecordRows.size()) +
            QStringLiteral(" sub-records held in memory"));
}

void TPSExtractorStep_Field::MoveRecordFields(const QString& ATable, const TRecordRows& ARows, int& AAltPos, int ADepth,
                                              int& ACount, int& APosit, std::vector<QString>& AChain)
{
    std::vector<TIndexEntry> indexes;
    bool pkSeen = false;
    QString currentField;
    for (const TRecordFieldRow& r : ARows) {
        const QString& fieldName = r.FieldName;
        if (r.SubRecord) {
            // A sub-record: its fields follow in place. One that is already being expanded (it embeds
            // itself, directly or through others) or nested too deep is logged and left out.
            const QString chain = QStringList(AChain.begin(), AChain.end()).join(QStringLiteral(" > "));
            if (std::find(AChain.begin(), AChain.end(), fieldName) != AChain.end())
                LogWarning(QStringLiteral("Table ") + ATable + QStringLiteral(": sub-record cycle skipped: ") + chain +
                           QStringLiteral(" > ") + fieldName);
            else if (ADepth + 1 > MaxSubRecordDepth)
                LogWarning(QStringLiteral("Table ") + ATable + QStringLiteral(": sub-records nested deeper than ") +
                           QString::number(MaxSubRecordDepth) + QStringLiteral(" levels skipped: ") + chain +
                           QStringLiteral(" > ") + fieldName);
            else {
                AChain.push_back(fieldName);
                if (FRangeRead) {
                    static const TRecordRows none;
                    const auto it = FSubRecordRows.constFind(fieldName);
                    MoveRecordFields(ATable, it != FSubRecordRows.cend() ? *it : none, AAltPos, ADepth + 1, ACount,
                                     APosit, AChain);
                } else
                    MoveRecordFields(ATable, QueryRecordRows(fieldName), AAltPos, ADepth + 1, ACount, APosit, AChain);
                AChain.pop_back();
            }
            currentField.clear();
            continue;
        }
        const QString& indexId = r.IndexId;
        if (fieldName != currentField) {
            currentField = fieldName;
            FField->ClearAllAttrValues();
            FField->SetDD_TABLENAME(ATable);
            FField->SetDD_FIELDNAME(fieldName);
            FField->SetDD_DATAELEMENTNAME(fieldName);
            FField->SetPOSIT(APosit);
            SetPSKeyAndMandatory(PSUseEditFlags(r.UseEdit), indexId == u"_", *FField);
            if (!r.EditTable.isEmpty()) {
                const QString replacement = EditTableReplacement(r.EditTable);
                FField->SetTEMP_EXTRACT_INFO1(replacement.isEmpty() ? r.EditTable : replacement);
            }
            if (!r.Parent.isEmpty())
                FField->SetTEMP_EXTRACT_INFO2(r.Parent);
            FFieldStmts->DBWriteDirect(*FField, TEntityObjDBWriteMode::objdbInsert);
            ++APosit;
            ++ACount;
        }
        if (ACount % 200 == 0 && CurrentLogTreeMessage())
            CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("Fields and Indexes / Record No: ") +
                                                          QString::number(ACount));
        if (indexId.isEmpty())
            continue;
        const QString indexName = QStringLiteral("PS") + indexId + ATable;
        const bool primary = indexId == u"_";
        if (ADepth == 0) {
            pkSeen = pkSeen || primary;
            if (std::none_of(indexes.begin(), indexes.end(), [&](const TIndexEntry& e) { return e.Name == indexName; }))
                indexes.push_back(
                    {indexName, primary ? TDD_IndexType::dd_indextype_PK : TDD_IndexType::dd_indextype_IE});
        } else if (!primary)
            continue; // alternate indexes of a sub-record are not the table's
        FIndexItem->ClearAllAttrValues();
        FIndexItem->SetDD_TABLENAME(ATable);
        FIndexItem->SetDD_INDEXNAME(indexName);
        FIndexItem->SetDD_FIELDNAME(fieldName);
        FIndexItem->SetDESCENDING(r.AscDesc != 0 ? TDD_Yes_No::dd_boolean_No : TDD_Yes_No::dd_boolean_Yes);
        if (primary)
            FIndexItem->SetPOSIT(r.KeyPosn);
        else {
            const int posit = std::max(AAltPos, 1);
            FIndexItem->SetPOSIT(posit);
            AAltPos = posit + 1;
        }
        FIndexItemStmts->DBWriteDirect(*FIndexItem, TEntityObjDBWriteMode::objdbInsert);
    }
    if (ADepth > 0)
        return;
    // A table with alternate indexes but no key members still gets its (item-less) primary key.
    if (AAltPos > 0 && !pkSeen)
        indexes.push_back({QStringLiteral("PS_") + ATable, TDD_IndexType::dd_indextype_PK});
    for (const TIndexEntry& e : indexes) {
        FIndex->ClearAllAttrValues();
        FIndex->SetDD_TABLENAME(ATable);
        FIndex->SetDD_INDEXNAME(e.Name);
        FIndex->SetDD_INDEXTYPE(e.Type);
        FIndexStmts->DBWriteDirect(*FIndex, TEntityObjDBWriteMode::objdbInsert);
    }
}

void TPSExtractorStep_Field::FreeWorkingState()
{
    FFldSearchQuery.reset();
    FSubRecordRows.clear();
    FIndexItemStmts.reset();
    FIndexStmts.reset();
    FFieldStmts.reset();
    FField.reset();
    FIndex.reset();
    FIndexItem.reset();
    FEditTableReplacements.clear();
    if (HasSourceQuery())
        SourceQuery().Close();
}

void TPSExtractorStep_Field::DoExtract()
{
    LogInfo(QStringLiteral("Loading Table Names"));
    const QString p = P();
    SetSourceSQL(QStringLiteral("SELECT DISTINCT(RECNAME) FROM ") + p +
                 QStringLiteral("PSRECDEFN WHERE RECNAME NOT IN (SELECT DISTINCT(FIELDNAME) FROM ") + p +
                 QStringLiteral("PSRECFIELD WHERE SUBRECORD='Y') AND RECTYPE=0 %TESTA%ORDER BY RECNAME"));
    OpenSourceQuery();
    if (IsTestOrExportSourceFileRun()) {
        SourceQuery().Close();
        return;
    }
    QStringList tables;
    for (; !SourceQuery().Eof(); SourceQuery().Next())
        tables << SourceQuery().Fields()[0].AsString().trimmed();
    SourceQuery().Close();

    auto makeSet = [this](int ASize) {
        auto s = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), ASize, ASize);
        s->OnParamArrayExecuteError = [this](TDBArrayStmtForEntObjKW& AStmt, int AOffset, const QString& AMsg,
                                             int ARetry, TADErrorAction& AAction) {
            ParamArrayExecuteError(AStmt, AOffset, AMsg, ARetry, AAction);
        };
        return s;
    };
    std::unique_ptr<TPSRepoStepTransaction> transaction;
    // The secondary indexes of the three tables go while the rows are written and come back once after.
    bool indexesDropped = false;
    auto restoreIndexes = [&] {
        if (!indexesDropped)
            return;
        indexesDropped = false;
        LogInfo(QStringLiteral("Recreate Indexes"));
        for (const TEntityObjKW* obj :
             {static_cast<TEntityObjKW*>(FField.get()), static_cast<TEntityObjKW*>(FIndex.get()),
              static_cast<TEntityObjKW*>(FIndexItem.get())})
            try {
                TEntityObjSQLHelperKW::SQLCreateAllButPKIndexes(*obj, &RepoConnection());
            } catch (const std::exception& e) {
                LogWarning(QStringLiteral("Failed to create the indexes"), QString::fromUtf8(e.what()));
            }
    };
    try {
        ReadEditTableReplacements();
        FField = std::make_unique<TDD_Field>();
        FField->SetAllAttrInActive();
        FField->SetAllRequiredAttrActive();
        for (const char* a : {"DD_TABLENAME", "DD_FIELDNAME", "DD_DATAELEMENTNAME", "POSIT", "KEY_FLAG", "MANDATORY",
                              "TEMP_EXTRACT_INFO1", "TEMP_EXTRACT_INFO2"})
            FField->GetAttributeLinkObjByAttrLinkName(QLatin1String(a))->SetActive(true);
        FField->GetAttributeLinkObjByAttrLinkName(QStringLiteral("TECH_DESC"))->SetActive(false);
        FIndex = std::make_unique<TDD_Index>();
        FIndexItem = std::make_unique<TDD_IndexItem>();
        FFieldStmts = makeSet(2000);
        FIndexStmts = makeSet(2000);
        FIndexItemStmts = makeSet(10000);
        FIndexStmts->SetParentCachedStmts(FFieldStmts.get());
        FIndexItemStmts->SetParentCachedStmts(FFieldStmts.get());
        LogInfo(QStringLiteral("Drop Indexes"));
        indexesDropped = true;
        for (const TEntityObjKW* obj :
             {static_cast<TEntityObjKW*>(FField.get()), static_cast<TEntityObjKW*>(FIndex.get()),
              static_cast<TEntityObjKW*>(FIndexItem.get())})
            try {
                TEntityObjSQLHelperKW::SQLDropAllButPKIndexes(*obj, &RepoConnection());
            } catch (const std::exception& e) {
                LogWarning(QStringLiteral("Failed to drop the indexes"), QString::fromUtf8(e.what()));
            }

        transaction = std::make_unique<TPSRepoStepTransaction>(RepoConnection());
        int count = 0;
        int waiting = 0;
        FRangeRead = RangeReadEnabled();
        if (FRangeRead)
            MoveAllTablesFields(tables, count, waiting);
        else
            for (const QString& table : tables) {
                if (IsTerminated())
                    break;
                MoveTableFields(table, QueryRecordRows(table), count, waiting);
            }
        FFldSearchQuery.reset();
        FFieldStmts->ParamArrayApplyPendingExecutes();
        FIndexStmts->ParamArrayApplyPendingExecutes();
        FIndexItemStmts->ParamArrayApplyPendingExecutes();
        transaction->Commit();
        LogInfo(QStringLiteral("DD_FIELD: ") + QString::number(count) + QStringLiteral(" records extracted"));
    } catch (...) {
        // What the loop queued is written before the error ends the step.
        try {
            if (FFieldStmts) {
                FFieldStmts->ParamArrayApplyPendingExecutes();
                FIndexStmts->ParamArrayApplyPendingExecutes();
                FIndexItemStmts->ParamArrayApplyPendingExecutes();
            }
        } catch (...) {
        }
        transaction.reset();
        restoreIndexes();
        FreeWorkingState();
        throw;
    }
    restoreIndexes();
    FreeWorkingState();
    LogRepoRecordCount(TDD_Field());
    LogRepoRecordCount(TDD_Index());
    LogRepoRecordCount(TDD_IndexItem());
    // A prompt table stays only when it is a table of the repository and not the field's own table on a key
    // field; a parent record only when it is a table of the repository.
    ExecRepoSQL(QStringLiteral("UPDATE DD_FIELD SET TEMP_EXTRACT_INFO1=NULL WHERE TEMP_EXTRACT_INFO1 NOT IN (SELECT "
                               "DD_TABLENAME from DD_TABLE) OR (TEMP_EXTRACT_INFO1=DD_TABLENAME AND KEY_FLAG=") +
                YesCodeQuoted() + u')');
    ExecRepoSQL(QStringLiteral("UPDATE DD_FIELD SET TEMP_EXTRACT_INFO2=NULL WHERE TEMP_EXTRACT_INFO2 NOT IN (SELECT "
                               "DD_TABLENAME from DD_TABLE)"));
}
