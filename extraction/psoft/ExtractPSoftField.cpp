// The fields of every PeopleSoft SQL table, with the sub-records it embeds expanded in place, and the
// table's key and alternate indexes; the prompt table and the parent record of each field are left in
// DD_FIELD's transient columns for the relationship rules.
#include "ExtractPSoft.h"

#include "TalvexObj.h"
#include "kwADx.h"
#include "kwDBObjAttr.h"
#include "kwDBObjSQLHelperRoutines.h"
#include "kwError.h"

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

QStringList TPSExtractorStep_Field::FieldSearchSQL() const
{
    const QString p = P();
    const QString select = QStringLiteral("SELECT A.RECNAME, A.SUBRECORD, A.FIELDNAME, A.FIELDNUM, A.USEEDIT, "
                                          "B.FIELDTYPE, B.LENGTH, B.DECIMALPOS, C.INDEXID, C.KEYPOSN, C.ASCDESC, "
                                          "A.EDITTABLE, D.PARENTRECNAME");
    if (SourceIsOracle())
        return {select,
                QStringLiteral("FROM ") + p + QStringLiteral("PSRECFIELD A, ") + p + QStringLiteral("PSDBFIELD B, ") +
                    p + QStringLiteral("PSKEYDEFN C, ") + p + QStringLiteral("PSRECDEFN D"),
                QStringLiteral("WHERE A.RECNAME = :P_RecName"),
                QStringLiteral("AND (A.RECNAME = C.RECNAME(+) AND A.FIELDNAME = C.FIELDNAME(+))"),
                QStringLiteral("AND A.FIELDNAME = B.FIELDNAME(+)"),
                QStringLiteral("AND A.RECNAME = D.RECNAME(+)"),
                QStringLiteral("ORDER BY A.RECNAME, A.FIELDNUM")};
    return {select,
            QStringLiteral("FROM ") + p + QStringLiteral("PSRECFIELD A"),
            QStringLiteral("LEFT JOIN ") + p + QStringLiteral("PSKEYDEFN C"),
            QStringLiteral("ON  A.RECNAME = C.RECNAME AND A.FIELDNAME = C.FIELDNAME"),
            QStringLiteral("LEFT JOIN ") + p + QStringLiteral(" PSDBFIELD B"),
            QStringLiteral("ON A.FIELDNAME = B.FIELDNAME"),
            QStringLiteral("LEFT JOIN ") + p + QStringLiteral("PSRECDEFN D"),
            QStringLiteral("ON A.RECNAME = D.RECNAME"),
            QStringLiteral("WHERE A.RECNAME = :P_RecName"),
            QStringLiteral("ORDER BY A.RECNAME, A.FIELDNUM")};
}

std::unique_ptr<TADxQueryKW> TPSExtractorStep_Field::CreateFieldSearchQuery() const
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(SourceConnection());
    q->SetUpdateOptionsReadOnly(true);
    q->SetRowsetSize(1000);
    q->SetSQL(FieldSearchSQL());
    try {
        q->Prepare();
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Cannot prepare the field query!\r\nSQL: ") + q->SQLText() +
                        QStringLiteral("\r\nError: ") + QString::fromUtf8(e.what()));
    }
    return q;
}

TADxQueryKW* TPSExtractorStep_Field::AcquireFieldSearchQuery(bool& ATemporary)
{
    ATemporary = false;
    for (auto& slot : FFldSearchQuery) {
        if (!slot) {
            slot = CreateFieldSearchQuery();
            return slot.get();
        }
        if (!slot->Active())
            return slot.get();
    }
    ATemporary = true;
    return CreateFieldSearchQuery().release();
}

void TPSExtractorStep_Field::FreeFieldSearchQueries()
{
    for (auto& slot : FFldSearchQuery)
        slot.reset();
}

void TPSExtractorStep_Field::MoveRecordFields(const QString& ATable, const QString& ARecord, int& AAltPos, int ADepth,
                                              int& ACount, int& APosit, std::vector<QString>& AChain)
{
    bool temporary = false;
    TADxQueryKW* q = AcquireFieldSearchQuery(temporary);
    std::unique_ptr<TADxQueryKW> owned(temporary ? q : nullptr);
    struct TCloser
    {
        TADxQueryKW* Q;
        ~TCloser() { Q->Close(); }
    } closer{q};
    q->ParamByName(QStringLiteral("P_RecName")).Value = ARecord;
    q->Open();

    std::vector<TIndexEntry> indexes;
    bool pkSeen = false;
    QString currentField;
    const auto& f = q->Fields();
    for (; !q->Eof(); q->Next()) {
        const QString fieldName = f[2].AsString().trimmed();
        if (f[1].AsString().trimmed() == u"Y") {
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
                MoveRecordFields(ATable, fieldName, AAltPos, ADepth + 1, ACount, APosit, AChain);
                AChain.pop_back();
            }
            currentField.clear();
            continue;
        }
        const QString indexId = f[8].IsNull() ? QString() : f[8].AsString().trimmed();
        if (fieldName != currentField) {
            currentField = fieldName;
            FField->ClearAllAttrValues();
            FField->SetDD_TABLENAME(ATable);
            FField->SetDD_FIELDNAME(fieldName);
            FField->SetDD_DATAELEMENTNAME(fieldName);
            FField->SetPOSIT(APosit);
            SetPSKeyAndMandatory(PSUseEditFlags(f[4].AsInteger()), indexId == u"_", *FField);
            const QString edit = f[11].IsNull() ? QString() : f[11].AsString().trimmed();
            if (!edit.isEmpty()) {
                const QString replacement = EditTableReplacement(edit);
                FField->SetTEMP_EXTRACT_INFO1(replacement.isEmpty() ? edit : replacement);
            }
            const QString parent = f[12].IsNull() ? QString() : f[12].AsString().trimmed();
            if (!parent.isEmpty())
                FField->SetTEMP_EXTRACT_INFO2(parent);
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
        FIndexItem->SetDESCENDING(f[10].AsInteger() != 0 ? TDD_Yes_No::dd_boolean_No : TDD_Yes_No::dd_boolean_Yes);
        if (primary)
            FIndexItem->SetPOSIT(f[9].AsInteger());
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
    FreeFieldSearchQueries();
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

        int count = 0;
        int waiting = 0;
        for (const QString& table : tables) {
            if (IsTerminated())
                break;
            int altPos = -1;
            int posit = 1;
            const int before = count;
            std::vector<QString> chain{table};
            MoveRecordFields(table, table, altPos, 0, count, posit, chain);
            waiting += count - before;
            if (waiting > 1501) {
                FFieldStmts->ParamArrayApplyPendingExecutes();
                FIndexStmts->ParamArrayApplyPendingExecutes();
                FIndexItemStmts->ParamArrayApplyPendingExecutes();
                waiting = 0;
            }
        }
        FreeFieldSearchQueries();
        FFieldStmts->ParamArrayApplyPendingExecutes();
        FIndexStmts->ParamArrayApplyPendingExecutes();
        FIndexItemStmts->ParamArrayApplyPendingExecutes();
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
