// What every relationship generation step shares: deleting its own origin before a run, the clean-up
// around it, and AddRelationship with its bulk writes.
#include "ExtractGenRelats.h"

#include "cleanup/RepoCleanUp.h"
#include "dac/DacSQLiteCursor.h"

#include "ExtractStepRegistry.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "settings/TalvexProgSettings.h"
#include "utils/kwError.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

constexpr int RelatBatch = 500;
constexpr int DependentBatch = 10000;

// The repository clean-up.
void DefaultRepoCleanUp(TExtractorStepBase& AStep, const QString& AModeName)
{
    TRepoCleanUp cleanUp(AStep.CurrentLogTreeMessage(), !AStep.SetBasedWays());
    // The statistics are refreshed after the step's own writes, not asked for by the user: a sample of each
    // index gives the planner its proportions without reading every field row again.
    cleanUp.SetSampledStatistics(true);
    if (const auto* step = dynamic_cast<const TExtractorStep_GenerateRelatsBase*>(&AStep)) {
        cleanUp.SetNoParentReferences(step->NoParentReferences());
        // The drop of the statistics between the deletions and the rewrite of the references writes no field:
        // what the rewrite before proved about the references still holds for the rewrite after it.
        cleanUp.SetLeavesReferencesProof(AModeName == QLatin1String("repoCleanUpMode_DropDBMSStatistics"));
    }
    cleanUp.Execute(RepoCleanUpModeByName(AModeName));
}

// The repository clean-up by default; tests may put another function (or none) in its place.
TGenerateRelatsRepoCleanUpFunc& CleanUpFunc()
{
    static TGenerateRelatsRepoCleanUpFunc f = DefaultRepoCleanUp;
    return f;
}

// Whether the steps run the repository clean-up itself (what it does to the fields' references is known).
bool DefaultCleanUpInPlace()
{
    using F = void (*)(TExtractorStepBase&, const QString&);
    const F* f = CleanUpFunc().target<F>();
    return f && *f == DefaultRepoCleanUp;
}

QString OriginCode(TDD_ObjectOriginType AType)
{
    return TDD_ObjectOriginType_Enum::TypeToString(AType);
}

} // namespace

TGenerateRelatsRepoCleanUpFunc SetGenerateRelatsRepoCleanUp(TGenerateRelatsRepoCleanUpFunc AFunc)
{
    return std::exchange(CleanUpFunc(), std::move(AFunc));
}

void RegisterRelationshipGenerationSteps()
{
    RegisterExtractorStepClass(QStringLiteral("TExtractorStep_GenerateRelatsExtended"),
                               [] { return std::make_unique<TExtractorStep_GenerateRelatsExtended>(); });
    RegisterExtractorStepClass(QStringLiteral("TExtractorStep_GenerateRelatsRuleBasedXLS"),
                               [] { return std::make_unique<TExtractorStep_GenerateRelatsRuleBasedXLS>(); });
}

TExtractorStep_GenerateRelatsBase::TExtractorStep_GenerateRelatsBase() = default;

TExtractorStep_GenerateRelatsBase::~TExtractorStep_GenerateRelatsBase()
{
    // Pending rows are the caller's to apply; what is left here is dropped rather than half-written.
    if (FDD_RelationshipCachedStmts)
        FDD_RelationshipCachedStmts->ParamArrayDiscardPendingExecutes(QStringLiteral("the step ended"));
}

bool TExtractorStep_GenerateRelatsBase::StatusDue(QElapsedTimer& ATimer) const
{
    if (ATimer.isValid() && ATimer.elapsed() / 1000 <= 1)
        return false;
    ATimer.start();
    return true;
}

void TExtractorStep_GenerateRelatsBase::StatusText(const QString& AText) const
{
    if (CurrentLogTreeMessage())
        CurrentLogTreeMessage()->UpdateListStatusText(AText);
}

void TExtractorStep_GenerateRelatsBase::DoExtract()
{
    if (IsTestRun())
        return;
    FDD_RelationshipID_Unused = 0;
    FRowsRefused = false;
    DeleteOwnRelationships();
    RepoCleanUp(QStringLiteral("repoCleanUpMode_DropDBMSStatistics"));
    RepoCleanUp(QStringLiteral("repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete"));
    ExecuteInternal();
    // The rewrite of the references just before gave every field the reference of its items, so none where no
    // item names a child table; the passes since only added items, and wrote a reference only with an item of
    // its child table. Where no item names a child table now, none did then and no field holds a reference;
    // the clean-up after the passes only deletes before its own rewrite, which then has nothing to do.
    auto noReferences = qScopeGuard([this] { FNoParentReferences = false; });
    FNoParentReferences = DefaultCleanUpInPlace() && DacSQLiteCursor::Handle(RepoConnection().Dac()) && !FRowsRefused;
    if (FNoParentReferences)
        ReadRepoRows(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_RELATIONSHIPITEM WHERE DD_CHILD_TABLENAME IS "
                                    "NOT NULL)"),
                     [this](const auto& f) { FNoParentReferences = f(0) == QLatin1String("0"); });
    RepoCleanUp(QStringLiteral("repoCleanUpMode_ReorgRelationshipsRefFields"));
    FNoParentReferences = false;
    RepoCleanUp(QStringLiteral("repoCleanUpMode_RecalcNoOfTableRelats"));
    RepoCleanUp(QStringLiteral("repoCleanUpMode_CreateDBMSStatistics"));
}

void TExtractorStep_GenerateRelatsBase::RepoCleanUp(const QString& AModeName)
{
    if (CleanUpFunc())
        CleanUpFunc()(*this, AModeName);
}

void TExtractorStep_GenerateRelatsBase::DeleteOwnRelationships()
{
    using O = TDD_ObjectOriginType;
    const O own = RelatOriginType();
    QStringList origins{OriginCode(own)};
    if (own == O::dd_ObjectOrginType_ERP)
        origins << OriginCode(O::dd_ObjectOrginType_RuleBasedRelat);
    if (own == O::dd_ObjectOrginType_ERP || own == O::dd_ObjectOrginType_RuleBasedRelat)
        origins << OriginCode(O::dd_ObjectOrginType_ExtendedRelat);
    LogInfo(QStringLiteral("DD_RELATIONSHIP: deleting the existing '") +
            TDD_ObjectOriginType_Enum::TypeToDescText(own) + QStringLiteral("' records"));
    QStringList quoted;
    for (const QString& o : origins)
        quoted << TalvexQuoted(o);
    // Set-based: the members and descriptions go with their relationship.
    const QString where = QStringLiteral(" IN (SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP WHERE DD_ORIGIN IN (") +
                          quoted.join(u',') + QStringLiteral("))");
    ExecRepoSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID") + where);
    ExecRepoSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIP_DESC WHERE DD_RELATIONSHIP_ID") + where);
    ExecRepoSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIP WHERE DD_ORIGIN IN (") + quoted.join(u',') +
                QStringLiteral(")"));
    LogInfo(QStringLiteral("DD_FIELDS: deleting all references to extended relationships"));
    // The clean-up's rewrite of the references right after resets every field's reference and writes the
    // items' again, whatever this would have left.
    if (DefaultCleanUpInPlace())
        return;
    ExecRepoSQL(QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME=NULL, DD_PARENT_FIELDNAME=NULL WHERE NOT "
                               "DD_PARENT_TABLENAME IS NULL AND NOT EXISTS(SELECT DD_RELATIONSHIP_ID FROM "
                               "DD_RELATIONSHIPITEM WHERE DD_CHILD_TABLENAME=DD_FIELD.DD_TABLENAME AND "
                               "DD_CHILD_FIELDNAME=DD_FIELD.DD_FIELDNAME)"),
                180000);
}

void TExtractorStep_GenerateRelatsBase::CreateWriteObjects()
{
    auto onError = [this](TDBArrayStmtForEntObjKW& AStmt, int AOffset, const QString& AMsg, int ARetry,
                          TADErrorAction& AAction) {
        ParamArrayExecuteError(AStmt, AOffset, AMsg, ARetry, AAction);
        if (AAction != TADErrorAction::eaSkip)
            return;
        FRowsRefused = true;
        if (AStmt.Stmts() == FDD_RelationshipCachedStmts.get()) {
            ++FRelatsRefused;
        } else if (AStmt.Stmts() == FDD_RelationshipItemCachedStmts.get()) {
            const int id =
                static_cast<TDD_RelationshipItem&>(*AStmt.CreateEntityObjFromParams(AOffset)).DD_RELATIONSHIP_ID();
            if (std::find(FRelatsOfRefusedItems.begin(), FRelatsOfRefusedItems.end(), id) ==
                FRelatsOfRefusedItems.end()) {
                FRelatsOfRefusedItems.push_back(id);
                LogWarning(QStringLiteral("Relationship will be deleted (item with DB-errors) RelatID: ") +
                           QString::number(id));
            }
        }
    };
    auto onSkip = [this](const TDBArrayStmtRowsSkippedKW& ARows) {
        FRowsRefused = true;
        ParamArraySkipDependentRows(ARows);
    };
    FDD_RelationshipWrite = std::make_unique<TDD_Relationship>();
    FDD_Relationship_DescWrite = std::make_unique<TDD_Relationship_Desc>();
    FDD_RelationshipItemWrite = std::make_unique<TDD_RelationshipItem>();
    FDD_FieldLastRelatChildWrite = std::make_unique<TDD_Field>();
    FDD_FieldLastRelatChildWrite->SetOnlyPKAttrActive();
    for (const char* name : {"DD_PARENT_TABLENAME", "DD_PARENT_FIELDNAME"})
        FDD_FieldLastRelatChildWrite->GetAttributeLinkObjByAttrLinkName(QLatin1String(name))->SetActive(true);

    // Where the passes write in a transaction of their own (the JD Edwards work index lives in it), a batch that
    // fails must still leave none of its rows: relationships kept from a failed batch would be committed without
    // the members and descriptions dropped with it.
    FDD_RelationshipCachedStmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), RelatBatch, RelatBatch);
    FDD_RelationshipCachedStmts->OnParamArrayExecuteError = onError;
    FDD_RelationshipCachedStmts->OnParamArraySkipDependentRows = onSkip;
    FDD_RelationshipCachedStmts->SetParamArrayExecuteUseSavepoint(true);
    for (auto* stmts : {&FDD_Relationship_DescCachedStmts, &FDD_RelationshipItemCachedStmts,
                        &FDD_FieldLastRelatChildWriteCachedStmts}) {
        *stmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), DependentBatch, DependentBatch);
        (*stmts)->OnParamArrayExecuteError = onError;
        (*stmts)->SetParamArrayExecuteUseSavepoint(true);
        (*stmts)->SetParentCachedStmts(FDD_RelationshipCachedStmts.get());
    }

    // The next free id, once per set of write objects; within it the ids are counted in memory.
    auto q = OpenRepoQuery(QStringLiteral("SELECT MAX(DD_RELATIONSHIP_ID) AS MAXID FROM DD_RELATIONSHIP"), 1);
    const QVariant max = q->FieldByName(QStringLiteral("MAXID")).AsVariant();
    FDD_RelationshipID_Next = std::max(max.isNull() ? 1 : max.toInt() + 1, FDD_RelationshipID_Unused);

    FLanguages.clear();
    if (TalvexRepoSetting)
        for (int i = 0; i < TalvexRepoSetting->RepoLanguages().LanguagesCount(); ++i)
            FLanguages << TalvexRepoSetting->RepoLanguages().GetLanguage(i)->LanguageIDRepo;
    FExeName = TTalvexProgSetting::OemVersionExecuteName();
}

void TExtractorStep_GenerateRelatsBase::ApplyPendingWrites()
{
    if (FDD_RelationshipCachedStmts) {
        // The relationships first: the dependent rows refer to them.
        FDD_RelationshipCachedStmts->ParamArrayApplyPendingExecutes();
        FDD_Relationship_DescCachedStmts->ParamArrayApplyPendingExecutes();
        FDD_RelationshipItemCachedStmts->ParamArrayApplyPendingExecutes();
        FDD_FieldLastRelatChildWriteCachedStmts->ParamArrayApplyPendingExecutes();
        // What the repository refused was counted as added.
        FNoOfAddedRelats -= std::exchange(FRelatsRefused, 0);
        DeleteRelatsOfRefusedItems();
    }
    FPendingRelats = FPendingDescs = FPendingItems = FPendingFieldUpdates = 0;
}

void TExtractorStep_GenerateRelatsBase::DeleteRelatsOfRefusedItems()
{
    const std::vector<int> ids = std::exchange(FRelatsOfRefusedItems, {});
    if (ids.empty())
        return;
    QStringList list;
    for (int id : ids)
        list << QString::number(id);
    const QString in = QStringLiteral(" WHERE DD_RELATIONSHIP_ID IN (") + list.join(u',') + u')';
    // Its other members and descriptions go with it, so that nothing is left without its header.
    for (const char* table : {"DD_RELATIONSHIPITEM", "DD_RELATIONSHIP_DESC", "DD_RELATIONSHIP"})
        ExecRepoSQL(QStringLiteral("DELETE FROM ") + QLatin1String(table) + in);
    FNoOfAddedRelats -= static_cast<int>(ids.size());
}

void TExtractorStep_GenerateRelatsBase::FreeWriteObjects()
{
    if (FDD_RelationshipCachedStmts)
        FDD_RelationshipCachedStmts->ParamArrayDiscardPendingExecutes(QStringLiteral("the write objects were freed"));
    FDD_RelationshipID_Unused = std::max(FDD_RelationshipID_Unused, FDD_RelationshipID_Next);
    FRelatsOfRefusedItems.clear();
    FRelatsRefused = 0;
    FDD_FieldLastRelatChildWriteCachedStmts.reset();
    FDD_RelationshipItemCachedStmts.reset();
    FDD_Relationship_DescCachedStmts.reset();
    FDD_RelationshipCachedStmts.reset();
    FDD_FieldLastRelatChildWrite.reset();
    FDD_RelationshipItemWrite.reset();
    FDD_Relationship_DescWrite.reset();
    FDD_RelationshipWrite.reset();
    FDD_RelationshipID_Next = 0;
    FPendingRelats = FPendingDescs = FPendingItems = FPendingFieldUpdates = 0;
}

QString TExtractorStep_GenerateRelatsBase::PKFieldNamesSQL(const QString& AParameter)
{
    return QStringLiteral("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME=") + AParameter +
           QStringLiteral(" AND KEY_FLAG=") + TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes)) +
           QStringLiteral(" ORDER BY POSIT");
}

QStringList TExtractorStep_GenerateRelatsBase::ReadPKFieldNames(const QString& ATableName, TADxQueryVarKW& AQuery)
{
    if (!AQuery) {
        AQuery = CreateRepoReadQuery(0);
        AQuery->SetSQLText(PKFieldNamesSQL(QStringLiteral(":T")));
        AQuery->Prepare();
    }
    AQuery->Close();
    AQuery->ParamByName(QStringLiteral("T")).Value = ATableName;
    AQuery->Open();
    QStringList names;
    for (; !AQuery->Eof(); AQuery->Next())
        names << AQuery->Fields()[0].AsString();
    AQuery->Close();
    return names;
}

bool TExtractorStep_GenerateRelatsBase::AddRelationship(TDD_Table& AChildTable, TDD_Table& AParentTable,
                                                        TDD_FieldList& AChildFieldList, bool AUseParentPKNames,
                                                        TADxQueryVarKW& AQuery, QString& AErrorText)
{
    QStringList fields;
    for (int i = 0; i < AChildFieldList.Count(); ++i)
        fields << static_cast<TDD_Field*>(AChildFieldList.GetEntityObj(i))->DD_FIELDNAME();
    return AddRelationship(AChildTable.DD_TABLENAME(), AParentTable.DD_TABLENAME(), fields, AUseParentPKNames, AQuery,
                           AErrorText);
}

bool TExtractorStep_GenerateRelatsBase::AddRelationship(const QString& AChildTable, const QString& AParentTable,
                                                        const QStringList& AChildFields, bool AUseParentPKNames,
                                                        TADxQueryVarKW& AQuery, QString& AErrorText,
                                                        const QStringList* AParentKey)
{
    AErrorText.clear();
    if (AChildFields.isEmpty()) {
        AErrorText = QStringLiteral("No Child Attributes specified");
        return false;
    }
    if (!FDD_RelationshipCachedStmts)
        CreateWriteObjects();
    const QStringList parentKey = AParentKey ? *AParentKey : ReadPKFieldNames(AParentTable, AQuery);
    if (parentKey.isEmpty()) {
        AErrorText = QStringLiteral("Parent Table does not exist or has no PKey-Attributes");
        return false;
    }
    if (parentKey.size() != AChildFields.size()) {
        AErrorText = QStringLiteral("No of Child and Parent Attributes do not fit");
        return false;
    }

    // A statement whose batch would fill with this relationship's rows would send it on its own, before
    // the rows of the others: the pending whole relationships are sent together first instead.
    const auto langs = static_cast<int>(FLanguages.size());
    const auto members = static_cast<int>(AChildFields.size());
    if (FPendingRelats + 1 >= RelatBatch || FPendingDescs + langs >= DependentBatch ||
        FPendingItems + members >= DependentBatch || FPendingFieldUpdates + 1 >= DependentBatch)
        ApplyPendingWrites();

    const int id = FDD_RelationshipID_Next++;
    TDD_Relationship& rel = *FDD_RelationshipWrite;
    rel.SetDD_RELATIONSHIP_ID(id);
    rel.SetDD_CHILD_TABLENAME(AChildTable);
    rel.SetDD_PARENT_TABLENAME(AParentTable);
    rel.SetDD_RELATTYPE(TDD_RelatType::dd_relattype_Ident);
    rel.SetDD_ORIGIN(RelatOriginType());
    rel.SetDD_CARDINALITY(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM);
    FDD_RelationshipCachedStmts->DBWriteDirect(rel, TEntityObjDBWriteMode::objdbInsert);
    ++FPendingRelats;

    TDD_Relationship_Desc& desc = *FDD_Relationship_DescWrite;
    for (const QString& lang : FLanguages) {
        desc.SetDD_RELATIONSHIP_ID(id);
        desc.SetDD_LANGUAGE_ID(lang);
        desc.SetSHORT_DESC(QStringLiteral("Extended Relationship Created by ") + FExeName);
        FDD_Relationship_DescCachedStmts->DBWriteDirect(desc, TEntityObjDBWriteMode::objdbInsert);
        ++FPendingDescs;
    }

    TDD_RelationshipItem& item = *FDD_RelationshipItemWrite;
    QString lastChildField, lastParentField;
    for (int i = 0; i < AChildFields.size(); ++i) {
        const QString& text = AChildFields[i];
        item.ClearAllAttrValues();
        item.SetDD_RELATIONSHIP_ID(id);
        item.SetPOSIT(i + 1);
        item.SetDD_PARENT_TABLENAME(AParentTable);
        item.SetDD_PARENT_FIELDNAME(AUseParentPKNames ? parentKey[i] : text);
        lastChildField.clear();
        lastParentField = AUseParentPKNames ? parentKey[i] : text;
        if (text.startsWith(u'\''))
            item.SetDD_CHILD_FIELDVALUE_FIXED(text.mid(1, text.size() - 2));
        else if (!text.isEmpty()) {
            item.SetDD_CHILD_TABLENAME(AChildTable);
            item.SetDD_CHILD_FIELDNAME(text);
            lastChildField = text;
        }
        FDD_RelationshipItemCachedStmts->DBWriteDirect(item, TEntityObjDBWriteMode::objdbInsert);
        ++FPendingItems;
    }

    if (!lastChildField.isEmpty()) {
        TDD_Field& fld = *FDD_FieldLastRelatChildWrite;
        fld.SetDD_TABLENAME(AChildTable);
        fld.SetDD_FIELDNAME(lastChildField);
        fld.SetDD_PARENT_TABLENAME(AParentTable);
        fld.SetDD_PARENT_FIELDNAME(lastParentField);
        FDD_FieldLastRelatChildWriteCachedStmts->DBWriteDirect(fld, TEntityObjDBWriteMode::objdbUpdate);
        ++FPendingFieldUpdates;
    }

    ++FNoOfAddedRelats;
    const QString entry = QStringLiteral("table: ") + AChildTable + QStringLiteral(" [ related field: ") +
                          lastChildField + QStringLiteral(" ] -> ") + AParentTable;
    const bool notify = StatusDue(FLastNotify);
    if (CurrentLogTreeMessage())
        CurrentLogTreeMessage()->AddChildSingleLog(TLogTreeMessageResultKW::ltrInfo, entry, {}, notify);
    return true;
}
