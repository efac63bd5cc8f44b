// The generic steps: connection logging, clearing or re-creating the repository, languages.
#include "ExtractBaseGenericSteps.h"

#include "connections/kwADx.h"
#include "database/TalvexRepoRecreate.h"
#include "dmTalvex.h"
#include "relations/ExtractGenRelats.h"
#include "utils/kwError.h"

#include <utility>

using A = TExtractorDDArea;

// Builds one text from several lines for the log message. The driver and definition names come
// from the connection's configuration, so they can be given even while it is closed.
QString ConnectionInfoText(const TADxConnectionKW& AConnection)
{
    QStringList lines{QStringLiteral("-- Client info --"),
                      QStringLiteral("Driver = ") + AConnection.ConnectionDef().DriverID,
                      QStringLiteral("Connection Definition = ") + AConnection.ConnectionDefName()};
    // Database and user belong to a session, so they are asked for only while the connection is
    // open; a closed one yields just the client block.
    if (AConnection.Connected()) {
        lines << QStringLiteral("-- Session info --")
              << QStringLiteral("Database = ") + AConnection.CurrentDataBaseName()
              << QStringLiteral("User = ") + AConnection.CurrentUserName();
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TExtractorStep_LogSourceDBPhysConnect::DoExtract()
{
    // A null source connection is a valid state here, not a failure: the run then goes on with an
    // information entry saying that none was requested.
    if (TADxConnectionKW* src = Extractor()->SourceConnection())
        LogInfo(QStringLiteral("Source DB Connection checked!"), ConnectionInfoText(*src));
    else
        LogInfo(QStringLiteral("no Source DB connection requested by the extraction settings!"));
}

void TExtractorStep_LogRepoDBPhysConnect::DoExtract()
{
    TADxConnectionKW& repo = RepoConnection();
    LogInfo(QStringLiteral("Repository DB Connection checked!"), ConnectionInfoText(repo));
    // ALTER SESSION is Oracle syntax, hence the server test. It affects this session alone and
    // leaves the database's own settings as they are.
    if (TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerOracle) {
        try {
            ExecRepoSQL(QStringLiteral("ALTER SESSION SET OPTIMIZER_FEATURES_ENABLE='9.2.0'"));
        } catch (const std::exception&) {
            // Only a tuning hint for old servers; the run does not depend on it.
        }
    }
}

// The outcome of the check goes into the log: a wrong encoding becomes an error entry carrying the
// reason text, and this method raises no exception of its own for it.
void TExtractorStep_PrepareRepoEnvironment::DoExtract()
{
    QString reason;
    if (TalvexRepoSetting->RepoDBCharEncodingCheck(reason, RepoConnection()))
        LogInfo(QStringLiteral("Repository DB Character Encoding successfully checked"));
    else
        LogError(QStringLiteral("Repository DB Character Encoding not set correctly"), reason);
}

// ---- Clearing ---------------------------------------------------------------------------------------

namespace {

// Tables that are emptied together. Threshold is the last restart area for which they must still
// be emptied; a restart from any later area keeps their rows.
struct TClearGroup
{
    A Threshold;
    QStringList Tables;
};

// The groups must stay in descending order of Threshold, the reverse of the loading order, because
// TablesToEmpty stops at the first group that lies before the restart area. The order is also the
// order of deletion, so dependent rows such as descriptions and items go before the rows they
// refer to. A new table has to be placed with both in mind.
const std::vector<TClearGroup>& ClearGroups()
{
    static const std::vector<TClearGroup> groups{
        {A::ext_dd_tree,
         {"DD_TREENODE_VIEW", "DD_TREENODE_TABLE", "DD_TREESTRUCT", "DD_TREENODE_DESC", "DD_TREENODE",
          "DD_TREENODECLASS_DESC", "DD_TREENODECLASS", "DD_TREE_DESC", "DD_TREE"}},
        {A::ext_dd_viewfield_desc, {"DD_VIEWFIELD_DESC"}},
        {A::ext_dd_viewfield, {"DD_VIEWFIELD"}},
        {A::ext_dd_view_desc, {"DD_VIEW_DESC"}},
        {A::ext_dd_view, {"DD_VIEW"}},
        {A::ext_dd_relationshipitem, {"DD_RELATIONSHIPITEM"}},
        {A::ext_dd_relationship, {"DD_RELATIONSHIP_DESC", "DD_RELATIONSHIP"}},
        {A::ext_dd_indexitem, {"DD_INDEXITEM"}},
        {A::ext_dd_index, {"DD_INDEX_DESC", "DD_INDEX"}},
        {A::ext_dd_field_desc, {"DD_FIELD_DESC"}},
        {A::ext_dd_field, {"DD_FIELD"}},
        {A::ext_dd_table_desc, {"DD_TABLE_DESC"}},
        {A::ext_dd_table, {"DD_TABLE"}},
        {A::ext_dd_dataelement_desc, {"DD_DATAELEMENT_DESC"}},
        {A::ext_dd_dataelement, {"DD_DATAELEMENT"}},
        {A::ext_dd_domainvalue_desc, {"DD_DOMAINVALUE_DESC"}},
        {A::ext_dd_domainvalue, {"DD_DOMAINVALUE"}},
        {A::ext_dd_domain_desc, {"DD_DOMAIN_DESC"}},
        {A::ext_dd_domain, {"DD_DOMAIN"}},
        {A::ext_dd_language, {"DD_LANGUAGE"}},
    };
    return groups;
}

} // namespace

// Collects the tables of each group whose threshold is not before the restart area. Restarting
// from ext_dd_relationshipitem, for example, takes the nine tree tables, the four view tables and
// DD_RELATIONSHIPITEM, 14 in all, and stops at ext_dd_relationship. Areas after ext_dd_tree,
// ext_dd_none among them, give an empty list.
QStringList TExtractorStep_ClearAffectedRepoDDTables::TablesToEmpty(TExtractorDDArea ARestartFrom)
{
    QStringList tables;
    for (const TClearGroup& g : ClearGroups()) {
        if (ARestartFrom > g.Threshold)
            break;
        tables << g.Tables;
    }
    return tables;
}

void TExtractorStep_ClearAffectedRepoDDTables::DoExtract()
{
    // A test or export run must leave the repository's contents alone, so it returns before
    // anything is deleted.
    if (IsTestOrExportSourceFileRun())
        return;
    const A from = Extractor()->ExtractorDDPopulationRestartFrom();
    bool recreate = false;
    // Up to ext_dd_language the whole dictionary is loaded again, so a repository that already
    // holds data is re-created instead of being emptied table by table. One row in any of these
    // six main tables is enough; if all are empty, the ordinary path below runs.
    if (from <= A::ext_dd_language)
        for (const char* t : {"DD_LANGUAGE", "DD_DOMAIN", "DD_DATAELEMENT", "DD_TABLE", "DD_VIEW", "DD_TREE"})
            if (!IsRepoTableEmpty(QString::fromLatin1(t))) {
                recreate = true;
                break;
            }
    if (recreate) {
        // Passing true asks for the kept rows to be put back after the re-creation. Nothing is
        // left to empty afterwards, hence the return.
        RecreateRepository(true);
        return;
    }
    TRepoCleanUp(CurrentLogTreeMessage(), !SetBasedWays()).Execute(TRepoCleanUpMode::repoCleanUpMode_DropDBMSStatistics);
    const QStringList tables = TablesToEmpty(from);
    for (const QString& t : tables)
        EmptyRepoTable(t);
    // This holds for exactly one restart area, ext_dd_relationshipitem: the members are emptied
    // while the relationships themselves stay, and those would be left without members.
    if (tables.contains(QLatin1String("DD_RELATIONSHIPITEM")) && !tables.contains(QLatin1String("DD_RELATIONSHIP")))
        RebuildGeneratedRelationships();
}

// Notes which foreign origins exist, deletes their relationships, then looks for a generation step
// for each origin. If there are none, it neither deletes nor logs anything.
void TExtractorStep_ClearAffectedRepoDDTables::RebuildGeneratedRelationships()
{
    // The loading steps give the ERP's own relationships their members again; nothing but a generation
    // step makes those of the other origins, so they are removed and that step is put into the run.
    const QString erp = TalvexQuoted(TDD_ObjectOriginType_Enum::TypeToString(TDD_ObjectOriginType::dd_ObjectOrginType_ERP));
    QStringList origins;
    {
        // The origins must be read before the deletes below, which remove the rows that name them.
        // The inner block also ends the query before those deletes run.
        auto q = OpenRepoQueryFetchAll(
            QStringLiteral("SELECT DISTINCT DD_ORIGIN FROM DD_RELATIONSHIP WHERE NOT DD_ORIGIN=") + erp, 100);
        for (; !q->Eof(); q->Next())
            origins << q->Fields()[0].AsString();
    }
    if (origins.isEmpty())
        return;
    // Descriptions go first because the subselect finds them through DD_RELATIONSHIP. In the
    // opposite order it would match nothing and the descriptions would stay behind without their
    // relationships.
    ExecRepoSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIP_DESC WHERE DD_RELATIONSHIP_ID IN (SELECT "
                               "DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP WHERE NOT DD_ORIGIN=") +
                erp + u')');
    ExecRepoSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIP WHERE NOT DD_ORIGIN=") + erp);
    for (const QString& code : origins) {
        const TDD_ObjectOriginType origin = TDD_ObjectOriginType_Enum::StringToType(code);
        const QString what = QStringLiteral("DD_RELATIONSHIP: the '") + TDD_ObjectOriginType_Enum::TypeToDescText(origin) +
                             QStringLiteral("' relationships lost their members and were removed");
        TExtractorStepBase* rebuild = nullptr;
        const TExtractorStepList& steps = Extractor()->ExtractorSteps();
        // The search ends at the first generation step whose origin matches; the cast to the base
        // class lets any kind of generation step qualify.
        for (int i = 0; i < steps.ExtractorStepsCount() && !rebuild; ++i)
            if (auto* g = dynamic_cast<TExtractorStep_GenerateRelatsBase*>(steps.ExtractorSteps(i)))
                if (g->RelatOriginType() == origin)
                    rebuild = g;
        if (rebuild) {
            // The step is switched on even if it was not selected for this run, since its
            // relationships have just been deleted.
            rebuild->SetSelected(true);
            LogInfo(what, QStringLiteral("they are generated again by the step ") + QuotedStr(rebuild->DescriptionText()));
        } else {
            LogWarning(what, QStringLiteral("no step of this extraction generates them again"));
        }
    }
}

// Shared by the clearing step and the re-creating step, which differ in ARestoreKept. The
// callbacks must be in place before Execute; they capture this step and live no longer than the
// local object holding them.
void TExtractorStep_ClearAffectedRepoDDTables::RecreateRepository(bool ARestoreKept)
{
    auto mgr = dmFrmTalvex->CreateAndInitRepMgr(CurrentLogTreeMessage());
    TRepoRecreateKW how;
    // The re-created repository is complete without them: a row that cannot go back is only named in a
    // warning, and the rows after it still go back.
    how.OnRowNotRestored = [this](const QString& ATable, const QString& ARow, const QString& AError) {
        LogWarning(ATable + QStringLiteral(": row not restored: ") + ARow, QStringLiteral("Error: ") + AError);
    };
    how.BeforeDrop = [this] {
        TRepoCleanUp(CurrentLogTreeMessage(), !SetBasedWays()).Execute(TRepoCleanUpMode::repoCleanUpMode_DropDBMSStatistics);
    };
    // Failure is read from the step's log node: an entry of error level or higher counts as a
    // failed drop. Without a current log node the answer is false.
    how.DropFailed = [this] {
        return CurrentLogTreeMessage() && CurrentLogTreeMessage()->HighestLogResult() >= TLogTreeMessageResultKW::ltrError;
    };
    how.Execute(*mgr, RepoConnection(), *TalvexRepoSetting, ARestoreKept,
                RepoRunsDDLInTransaction(TalvexRepoSetting->RepoServerType));
}

void TExtractorStep_RecreateRepository::DoExtract()
{
    if (IsTestOrExportSourceFileRun())
        return;
    // Unlike the clearing step, this one re-creates without first looking for existing rows, and
    // passes false so that no kept rows are put back.
    RecreateRepository(false);
}

// ---- Languages --------------------------------------------------------------------------------------

void TExtractorStep_DD_Languages::DoExtract()
{
    if (IsTestOrExportSourceFileRun())
        return;
    auto q = CreateRepoQuery();
    q->SetSQLText(QStringLiteral("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES (:ID)"));
    // One parameterised insert serves all languages; only the value of ID changes between
    // executions. Languages not selected for extraction get no row.
    for (const auto& lang : ExtractLanguages())
        if (lang->SelectedForExtract) {
            q->ParamByName(QStringLiteral("ID")).Value = lang->LanguageIDRepo;
            try {
                q->ExecSQL();
            } catch (const std::exception& e) {
                // The database's message alone would not show which statement failed, so the SQL
                // text is added to the error.
                SchemabankError(QStringLiteral("SQL Execute on Repository failed! / SQL Stmt: ") + q->SQLText() +
                                QStringLiteral(" / Error Mgs: ") + QString::fromUtf8(e.what()));
            }
        }
}

void TExtractorStep_RepoLanguages_InitFromDB_DD_Languages::DoExtract()
{
    if (IsTestOrExportSourceFileRun())
        return;
    // The repository's language list has to be refreshed from DD_LANGUAGE first, because the
    // lookups below search that list. A language missing from it causes a warning, and the loop
    // continues.
    TalvexRepoSetting->RepoLanguages_InitFromDB_DD_Languages(RepoConnection(), true);
    for (const auto& lang : ExtractLanguages())
        if (!TalvexRepoSetting->RepoLanguages().GetLanguageByLangID(lang->LanguageIDRepo))
            LogWarning(QStringLiteral("Language '") + lang->LanguageIDRepo +
                       QStringLiteral("' was not found in the extracted data!"));
}

// ---- Repairs after loading --------------------------------------------------------------------------

void TExtractorStep_Delete_DD_TablesWithoutFields::DoExtract()
{
    // The work itself is in the step base class, so other steps can use it too; this class adds
    // the guard for test and export runs.
    if (!IsTestOrExportSourceFileRun())
        DeleteTablesWithoutFields();
}

void TExtractorStep_Delete_DD_ViewsWithoutViewFields::DoExtract()
{
    if (!IsTestOrExportSourceFileRun())
        DeleteViewsWithoutViewFields();
}

void TExtractorStep_Sync_DD_FieldKeyFlagWithPKIndexMembers::DoExtract()
{
    if (!IsTestOrExportSourceFileRun())
        SyncFieldKeyFlagsWithPKIndexMembers();
}

// ---- Clean-up modes ---------------------------------------------------------------------------------

void TExtractorStepRepoCleanUpBase::DoExtract()
{
    if (IsTestOrExportSourceFileRun())
        return;
    // Both hints below have to be set before Execute. They depend on the steps selected behind
    // this one in the list, so changing the step order or the selection changes what the clean-up
    // may assume.
    TRepoCleanUp cleanUp(CurrentLogTreeMessage(), !SetBasedWays());
    // A mode before the full reorganisation of the same run may write what its unique-name pass would.
    cleanUp.SetUniqueNamesFollow(RepoCleanUpMode() != TRepoCleanUpMode::repoCleanUpMode_All &&
                                 SelectedLater([](const TExtractorStepBase* s) {
                                     return dynamic_cast<const TExtractorStep_ReorgAfterExtract*>(s) != nullptr;
                                 }));
    // The relationship steps' rewrite of the references after their deletions may be told that none is left.
    cleanUp.SetKeepsReferencesProof(SelectedLater([](const TExtractorStepBase* s) {
        return dynamic_cast<const TExtractorStep_GenerateRelatsBase*>(s) != nullptr;
    }));
    cleanUp.Execute(RepoCleanUpMode());
}

// Either kind of step is enough. The casts need the full definitions of both step classes, which
// the base header does not provide.
bool TExtractorStepBase::FieldDomainsSyncedLater() const
{
    return SelectedLater([](const TExtractorStepBase* s) {
        return dynamic_cast<const TExtractorStep_ReorgAfterExtract*>(s) ||
               dynamic_cast<const TExtractorStep_Sync_Field_DD_DomainName*>(s);
    });
}

// Walks the list in order and asks AIs only about selected steps behind this one. With the steps
// X, this, Y (not selected) and Z (selected), only Z is tested. A step without an extractor, or
// one not in its extractor's list, gets false.
bool TExtractorStepBase::SelectedLater(const std::function<bool(const TExtractorStepBase*)>& AIs) const
{
    if (!Extractor())
        return false;
    const TExtractorStepList& steps = Extractor()->ExtractorSteps();
    bool after = false;
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i) {
        const TExtractorStepBase* s = steps.ExtractorSteps(i);
        // Steps are compared by address, so another step of the same class is not mistaken for
        // this one. The else keeps the step from counting itself as a later one.
        if (s == this)
            after = true;
        else if (after && s->Selected() && AIs(s))
            return true;
    }
    return false;
}
