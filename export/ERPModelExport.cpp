// Building the export model level by level and dispatching it to the target's bridge.
#include "ERPModelExport.h"

#include "AnsiCodePage.h"
#include "TalvexObj.h"
#include "TalvexViewObj.h"

#include "application/kwApplUtils.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metawindows/kwFSchemabankEditor.h"
#include "utils/kwError.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>

#include <atomic>

using TEnt = TEntityObjSQLHelperKW;

namespace {

// Builds an export model from the repository and passes it to a bridge found by target in a shared
// registry. A run resets the model, loads the chosen subject areas as level 0, follows parents
// upwards and children downwards, adds relationships, finishes the model and then runs the bridge.
// The level in CurrentExportLevel and the subject area ids are shared state that must be set
// before the steps reading them. Progress and failure go to a log tree whose current node is
// restored when the run ends. LoadMetaModel is the short way for a single table.
std::atomic<int> GModelCounter{0};

// The framework's Exception carries its text as a QString, which is taken directly; the text of
// other exceptions is read as UTF-8.
QString ErrText(const std::exception& AError)
{
    if (auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Shows the hourglass while an export runs and restores the cursor in every case.
class TBusyCursor
{
public:
    // The cast gives null without an application object or with a console application, where there
    // is no cursor to set. FSet remembers whether a cursor was pushed, so the destructor takes
    // back just its own entry from Qt's stack of override cursors.
    TBusyCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            FSet = true;
        }
    }
    ~TBusyCursor()
    {
        if (FSet)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool FSet = false;
};

// Values are bound by position: AParams[0] goes to :P0, AParams[1] to :P1, so the SQL must use
// these names. The query comes back open, and callers walk it with Eof and Next.
TADxQueryVarKW RepoQuery(const QStringList& ASQL, const QVariantList& AParams = {})
{
    TV_DD_Table any;
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(any);
    qry->SetSQL(ASQL);
    for (int i = 0; i < AParams.size(); ++i)
        qry->ParamByName(QStringLiteral("P") + QString::number(i)).Value = AParams[i];
    qry->Open();
    return qry;
}

} // namespace

TERPModelExportEnvironment& ERPModelExportEnvironment()
{
    static TERPModelExportEnvironment env;
    return env;
}

TModelsmithERP& TSkema2Base::Meta() const { return *FERPModelExport.Meta(); }

void TSkema2Base::UpdateLogListStatusText(const QString& AText) { FERPModelExport.UpdateLogListStatusText(AText); }

void TSkema2Base::WarnNamesTheAnsiFileCannotHold()
{
    const TModelsmithERP& meta = Meta();
    QStringList names;
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        const TEntityGenERP* ent = meta.GetEntities(e);
        names << ent->Name() << ent->Logical_UniqueName;
        for (int i = 0; i < ent->AttributeLinksCount(); ++i)
            names << ent->GetAttributeLinks(i)->Name() << ent->GetAttributeLinks(i)->Logical_UniqueName;
    }
    names.removeDuplicates();
    // Finds names that differ in the model but become equal in the file. If two names both turn
    // into "A?", the first is stored here; its own warning mentions no other name, while the
    // second one's warning points to the first.
    QHash<QString, QString> written; // the written form -> the first name that has it
    for (const QString& n : names)
        if (const QString w = StringFromAnsi(AnsiFromString(n)); !written.contains(w))
            written.insert(w, n);
    for (const QString& n : names) {
        const QString asWritten = StringFromAnsi(AnsiFromString(n));
        if (asWritten == n)
            continue;
        QString text = QStringLiteral("The name ") + QuotedStr(n) +
                       QStringLiteral(" has characters the file's character set cannot hold; it is written as ") +
                       QuotedStr(asWritten);
        // A name that already reads like the written form is reported in preference to another
        // altered name, which is what the map would otherwise supply.
        if (names.contains(asWritten))
            text += QStringLiteral(", like the name ") + QuotedStr(asWritten);
        else if (const QString other = written.value(asWritten); other != n)
            text += QStringLiteral(", like the name ") + QuotedStr(other);
        FERPModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrWarning, text, false, {});
    }
}

// The map is created at the first call, so registration does not depend on the order in which
// static objects of different source files are initialised.
std::map<TERPModelExportTargetType, TSkema2Factory>& Skema2Registry()
{
    static std::map<TERPModelExportTargetType, TSkema2Factory> registry;
    return registry;
}

bool Skema2TargetExists(TERPModelExportTargetType ATarget)
{
    // The built-in bridges are registered first, so the answer is right even before any exporter
    // has been constructed.
    Skema2RegisterBuiltIns();
    return Skema2Registry().count(ATarget) > 0;
}

TERPModelExport::TERPModelExport()
{
    Skema2RegisterBuiltIns();
    TTalvexRepoSetting* repo = ERPModelExportEnvironment().RepoSetting;
    // The resolver is shared by all TDomainGenERP objects and keeps the plain pointer, so the
    // settings object must live as long as domains are resolved. Without repository settings the
    // resolver set earlier stays in place; a changed RepoSetting reaches it with the next exporter
    // constructed.
    if (repo)
        TDomainGenERP::SourceDBTypeResolver() = [repo](const TDomainGenERP& ADom) {
            return repo->DataTypeMapping_SourceDBPhysDomTypeAsString(TDD_DataType_Enum::TypeToString(ADom.DD_DataType),
                                                                     ADom.DD_DataType_ERP, ADom.Len(), ADom.Dec());
        };
}

TERPModelExport::~TERPModelExport() = default;

// The number given to the latest reset by any exporter in this process, 0 before the first.
int TERPModelExport::ModelCounter() { return GModelCounter.load(); }

void TERPModelExport::ShowDesignerModal()
{
    if (IsMetaValid())
        TfrmSchemabankEditorKW::ShowModalReadOnly(FMeta.get());
}

// Starts with a new model and frees the one still held, so pointers into the old model end here.
// The counter makes project and file names differ between resets of one process: the first gives
// "ERPMODEL_1" and "ERPMODEL_1.mta". Without repository settings the ERP type is 0 and the design
// server Oracle. The stream file name is set before the model is prepared.
void TERPModelExport::ResetExport()
{
    TERPModelExportBase::ResetExport();
    FMeta = std::make_unique<TModelsmithERP>();
    const TERPModelExportEnvironment& env = ERPModelExportEnvironment();
    FMeta->ERPType = env.RepoSetting ? int(env.RepoSetting->ERPType) : 0;
    MetaProjectDefName = QStringLiteral("ERPMODEL_") + QString::number(++GModelCounter);
    TMetaProjectDefKW def(MetaProjectDefName);
    def.SetDefaultConnectionDefName(env.SourceConnectionName);
    def.SQLServerDefForDesign().SetSQLServerType(env.RepoSetting ? env.RepoSetting->SourceServerTypeSkemaExport()
                                                                 : TSQLServerTypeKW::SQLServerOracle);
    QString folder = env.TempMetaFolder;
    if (folder.isEmpty())
        folder = QDir(S_GetTempDir()).filePath(QStringLiteral("Talvex/Mta"));
    QDir().mkpath(folder);
    FMeta->SetMetaStreamFileName(QDir(folder).filePath(MetaProjectDefName + QStringLiteral(".mta")));
    FMeta->ModelCreationPrepare(def);
}

// The sign of the level gives the direction: negative for children, positive for parents, 0 for
// the subject areas. Children depend on the chosen type alone, whatever their depth. Otherwise the
// limit counts: with LimitParentNonPKLevel = 2, levels 1 and 2 include non-identifying
// relationships and level 3 does not.
bool TERPModelExport::CurrentExportLevelIncludesNonIdentifyingRelat() const
{
    if (CurrentExportLevel < 0)
        return LimitChildType == TExportChildRelatType::expChildRelatType_all;
    return LimitParentNonPKLevel >= CurrentExportLevel;
}

// For the ids 3 and 7 and the alias SAV this gives "SAV.DD_SUBJECTAREA_ID IN (3,7)". The ids are
// integers, so they go into the text without quotes or parameters.
QString TERPModelExport::SubjectAreaCondition(const QString& AAlias) const
{
    QStringList ids;
    for (int id : FDD_SubjectAreaIDs)
        ids << QString::number(id);
    return (AAlias.isEmpty() ? QString() : AAlias + u'.') + QStringLiteral("DD_SUBJECTAREA_ID IN (") + ids.join(u',') + u')';
}

void TERPModelExport::BuildAndExportModel(const QList<int>& ADD_SubjectAreaIDs, TERPModelExportTargetType ATarget)
{
    ResetExport();
    // A stop may raise at any log entry, the first included, and again while the outcome is logged: the
    // run always ends here with the outcome under its own node.
    TLogTreeMessageKW* before = FCurrentLogTreeMessage;
    TBusyCursor cursor;
    try {
        AddChildProcessLogToCurrent(QStringLiteral("ERP Model Export"));
        // Must be set before BuildModel and FinishModel, because SubjectAreaCondition builds its
        // filter from this list.
        FDD_SubjectAreaIDs = ADD_SubjectAreaIDs;
        FIncludeSubjectAreas = true;
        BuildModel();
        // These changes come before FinishModel, so the meta file it writes already contains the
        // expanded attributes or indexes. Other targets get the model without them.
        if (ATarget == TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI4 ||
            ATarget == TERPModelExportTargetType::erp_modexp_targettype_ErwinERX)
            FMeta->ExpandAttributesForGenericRelationshipMembers();
        else if (ATarget == TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI7) {
            FMeta->SortEntityIndexes();
            FMeta->ModelCreationFinished();
            FMeta->ExpandIndexesForGenericRelationshipMembersConstraints();
        }
        FinishModel();
        AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrInfo, QStringLiteral("Meta Model created"), true, {});
        // The target is looked up after the model is complete, so an unregistered one fails late,
        // through the same error path as a failing bridge.
        auto it = Skema2Registry().find(ATarget);
        if (it == Skema2Registry().end())
            SchemabankError(QStringLiteral("Export type not supported!"));
        {
            // The inner block frees the bridge before "Export finished" is logged, so whatever its
            // destructor does belongs to the export.
            std::unique_ptr<TSkema2Base> bridge = it->second(*this);
            bridge->RunSkemaExport();
        }
        AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrInfo, QStringLiteral("Export finished"), true, {});
    } catch (const std::exception& e) {
        // Closes nested nodes until the current one is the export's own, recognised by having
        // "before" as its parent. If the failure came under "Creating the Relationships", that
        // node is closed and the outcome is written one level up. The loop also ends at a node
        // that is no longer running or has no parent.
        try {
            // Entries written by nested process logs stay; the outcome goes under the export's own node.
            while (FCurrentLogTreeMessage &&
                   FCurrentLogTreeMessage->LogStatus() == TLogTreeMessageStatusKW::ltsRunning &&
                   FCurrentLogTreeMessage->Parent() != before && FCurrentLogTreeMessage->Parent())
                FinalizeCurrentChildProcessLog(FCurrentLogTreeMessage->Parent());
            // A stop and a failure both arrive as exceptions; this flag alone decides between the
            // warning and the error.
            if (IsTerminated())
                AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrWarning,
                                           QStringLiteral("Export Terminated by the User"), true, ErrText(e));
            else
                AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError, QStringLiteral("Export raised an Error"),
                                           true, ErrText(e));
        } catch (const std::exception&) {
            // A stop pressed while the failure was being logged: the run ends as it would have anyway.
        }
    }
    FDD_SubjectAreaIDs.clear();
    try {
        FinalizeCurrentChildProcessLog(before);
    } catch (const std::exception&) {
        // If closing the log raises as well, the position is put back by hand, so a later run does
        // not nest under this one.
        FCurrentLogTreeMessage = before;
    }
}

// Levels build on each other: 0 is the subject areas, 1, 2 and so on are parents, -1, -2 and so on
// are children. Relationships come last, when the set of tables is complete.
void TERPModelExport::BuildModel()
{
    const QString lang = TalvexListLanguage();
    CurrentExportLevel = 0;
    TLogTreeMessageKW* before = AddChildProcessLogToCurrent(QStringLiteral("Processing the Subject Area Tables and Views"));
    {
        QStringList sql{QStringLiteral("SELECT * FROM V_DD_TABLE"), QStringLiteral("WHERE DD_TABLENAME IN"),
                        QStringLiteral("(SELECT DD_TABLENAME FROM DD_SUBJECTAREA_TABLE"),
                        QStringLiteral("WHERE ") + SubjectAreaCondition({}) + u')'};
        QVariantList params;
        // With an empty list language the filter is dropped and rows of all languages are read.
        if (!lang.isEmpty()) {
            sql << QStringLiteral("AND DD_LANGUAGE_ID = :P0");
            params << lang;
        }
        sql << QStringLiteral("ORDER BY DD_TABLENAME");
        TADxQueryVarKW qry = RepoQuery(sql, params);
        // The limit is tested before a row is taken, so the table in progress is completed and the
        // rest of the result is left unread.
        for (; !qry->Eof() && !LimitEntitiesReached(); qry->Next()) {
            TV_DD_Table table;
            table.ReadFromDataSet(*qry);
            UpdateLogListStatusText(QStringLiteral("Transfer Table ") + table.DD_TABLENAME());
            table.RunModelsmith(*this);
        }
    }
    {
        // A view is matched by name and type together, since the name alone is not treated as
        // unique.
        QStringList sql{QStringLiteral("SELECT * FROM V_DD_VIEW V"), QStringLiteral("WHERE EXISTS"),
                        QStringLiteral("(SELECT DD_VIEWNAME FROM DD_SUBJECTAREA_VIEW SAV"),
                        QStringLiteral(" WHERE ") + SubjectAreaCondition(QStringLiteral("SAV")) +
                            QStringLiteral(" AND SAV.DD_VIEWNAME=V.DD_VIEWNAME AND SAV.DD_VIEWTYPE=V.DD_VIEWTYPE)")};
        QVariantList params;
        if (!lang.isEmpty()) {
            sql << QStringLiteral(" AND DD_LANGUAGE_ID = :P0");
            params << lang;
        }
        sql << QStringLiteral("ORDER BY DD_VIEWTYPE, DD_VIEWNAME");
        TADxQueryVarKW qry = RepoQuery(sql, params);
        for (; !qry->Eof() && !LimitEntitiesReached(); qry->Next()) {
            TV_DD_View view;
            view.ReadFromDataSet(*qry);
            UpdateLogListStatusText(QStringLiteral("Transfer View ") + view.DD_VIEWNAME());
            view.RunModelsmith(*this);
        }
    }
    FinalizeCurrentChildProcessLog(before);

    // Runs one direction, up to its limit; a limit of 0 skips it. When the entity limit is
    // reached, the inner loop ends, while remaining levels still get their log node but process no
    // table.
    auto runLevels = [this](bool AParents) {
        const int limit = AParents ? LimitParentPKLevel : LimitChildLevel;
        for (int n = 1; n <= limit; ++n) {
            const int level = AParents ? n : -n;
            CurrentExportLevel = level;
            TLogTreeMessageKW* lb = AddChildProcessLogToCurrent(
                (AParents ? QStringLiteral("Processing Parent Relationship Level ")
                          : QStringLiteral("Processing Child Relationship Level ")) +
                QString::number(n));
            UpdateLogListStatusText(AParents ? QStringLiteral("Creating Table List to search for parent relations")
                                             : QStringLiteral("Creating Table List to search for child relations"));
            // Parent level 2 starts from tables added at level 1, child level -2 from those added
            // at -1; both first steps start from level 0. So children of tables found as parents
            // are not followed, nor parents of tables found as children.
            const int previous = AParents ? level - 1 : level + 1;
            // Names are collected before any table is processed, because following relationships
            // can add entities to the list being walked.
            QStringList names;
            for (int i = 0; i < FMeta->EntitiesCount(); ++i) {
                const TEntityGenERP* ent = FMeta->GetEntities(i);
                if (!ent->IsView() && ent->ExportAddedForLevel == previous)
                    names << ent->Name();
            }
            for (const QString& name : names) {
                if (LimitEntitiesReached())
                    break;
                TV_DD_Table table;
                // A table that cannot be read back from the repository under this name and
                // language is passed over without a log entry.
                if (!table.ReadByName(name, TalvexListLanguage()))
                    continue;
                UpdateLogListStatusText(QStringLiteral("Evaluating Table ") + name);
                if (AParents)
                    table.ParentRelatTablesToMetaAndHook(*this, CurrentExportLevelIncludesNonIdentifyingRelat());
                else
                    table.ChildRelatTablesToMetaAndHook(*this, CurrentExportLevelIncludesNonIdentifyingRelat());
            }
            FinalizeCurrentChildProcessLog(lb);
        }
    };
    runLevels(true);
    runLevels(false);

    before = AddChildProcessLogToCurrent(QStringLiteral("Creating the Relationships"));
    for (int i = 0; i < FMeta->EntitiesCount(); ++i) {
        const TEntityGenERP* ent = FMeta->GetEntities(i);
        if (ent->IsView())
            continue;
        UpdateLogListStatusText(QStringLiteral("Check for Relationships of ") + ent->Name());
        // The name is enough here; the table row is not read again.
        TV_DD_Table table;
        table.SetDD_TABLENAME(ent->Name());
        table.RunMetaAddRelationships(*this);
    }
    FinalizeCurrentChildProcessLog(before);
}

// Order matters: the stream is removed before it is written, and it is written before subject
// areas and physical names are applied, so the file keeps the repository's names. Subject areas
// must be added before the renaming because they find entities by repository name.
void TERPModelExport::FinishModel()
{
    UpdateLogListStatusText(QStringLiteral("finish Model ..."));
    FMeta->CompleteModel();
    FMeta->FinishViewCreation();
    FMeta->DeleteStreamIfExists();
    FMeta->WriteToStream();
    if (FIncludeSubjectAreas) {
        UpdateLogListStatusText(QStringLiteral("Include Subject Area Information ..."));
        IncludeSubjectAreaInfo();
    }
    if (LimitUsePhysTableNames) {
        RenameToPhysicalNames();
        FMeta->SortEntityIndexes();
    }
}

void TERPModelExport::IncludeSubjectAreaInfo()
{
    FMeta->SubjectAreaList.Clear();
    {
        TADxQueryVarKW qry = RepoQuery({QStringLiteral("SELECT DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME FROM DD_SUBJECTAREA"),
                                        QStringLiteral("WHERE ") + SubjectAreaCondition({}),
                                        QStringLiteral("ORDER BY DD_SUBJECTAREANAME")});
        for (; !qry->Eof(); qry->Next())
            FMeta->AddSubjectArea(qry->Fields()[0].AsInteger(), qry->Fields()[1].AsString());
    }
    const QString cond = SubjectAreaCondition({});
    // The three queries return an id and a name in the same order, so one loop serves them. The
    // third adds the tables behind a subject area's views, which need not belong to the area
    // themselves.
    const QStringList queries{
        QStringLiteral("SELECT DISTINCT S.DD_SUBJECTAREA_ID,S.DD_TABLENAME FROM DD_SUBJECTAREA_TABLE S WHERE ") + cond,
        QStringLiteral("SELECT DISTINCT S.DD_SUBJECTAREA_ID,S.DD_VIEWNAME FROM DD_SUBJECTAREA_VIEW S WHERE ") + cond,
        QStringLiteral("SELECT DISTINCT S.DD_SUBJECTAREA_ID,VF.DD_TABLENAME FROM DD_SUBJECTAREA_VIEW S, DD_VIEWFIELD VF "
                       "WHERE S.DD_VIEWNAME = VF.DD_VIEWNAME AND ") +
            cond};
    for (const QString& sql : queries) {
        TADxQueryVarKW qry = RepoQuery({sql});
        // A name without an entity in the model, for instance one cut off by the entity limit, is
        // skipped. A table can appear in both the first and the third query, hence the hook is
        // added just if new.
        for (; !qry->Eof(); qry->Next())
            if (TEntityGenERP* ent = FMeta->EntityByName(qry->Fields()[1].AsString()))
                ent->AddSubjectAreaHookIfNew(qry->Fields()[0].AsInteger());
    }
}

// Takes two passes. If A is to become B and B to become A, a direct rename would meet an existing
// name; here they become #A and #B first, then B and A.
void TERPModelExport::RenameToPhysicalNames()
{
    auto needsRename = [](const TEntityGenERP* AEnt) {
        return !AEnt->Physical_TableName.isEmpty() && AEnt->Physical_TableName != AEnt->Name();
    };
    // Pass 1: every entity to be renamed first gets a "#" name, so that a swap of names cannot collide.
    // Entities are collected first: a refused rename simply leaves that entity as it is and the pass goes
    // on with the next one instead of examining the same position again.
    QList<TEntityGenERP*> todo;
    for (int i = 0; i < FMeta->EntitiesCount(); ++i)
        if (needsRename(FMeta->GetEntities(i)) && !FMeta->GetEntities(i)->Name().startsWith(u'#'))
            todo << FMeta->GetEntities(i);
    for (TEntityGenERP* ent : todo)
        if (!FMeta->RenameEntity(ent, u'#' + ent->Name()))
            AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrWarning,
                                       QStringLiteral("Entity not renamed: ") + ent->Name(), true, {});
    todo.clear();
    // The list is built anew by the "#" mark, so an entity refused in pass 1 is not picked up and
    // keeps its old name.
    for (int i = 0; i < FMeta->EntitiesCount(); ++i)
        if (needsRename(FMeta->GetEntities(i)) && FMeta->GetEntities(i)->Name().startsWith(u'#'))
            todo << FMeta->GetEntities(i);
    for (TEntityGenERP* ent : todo) {
        FMeta->RenameEntity(ent, ent->Physical_TableName);
        ent->Physical_TableName.clear();
    }
    // Renaming leaves the renamed entities without a position; number them again so that every target
    // sees unique entity ids.
    FMeta->CheckSortedEntities();
}

// The model is reset before the name is checked, so after an error the previous model is gone.
// Subject area information is switched off because no ids are chosen in this mode.
void TERPModelExport::LoadMetaModel(const QString& ADD_TableName)
{
    TBusyCursor cursor;
    ResetExport();
    if (ADD_TableName.trimmed().isEmpty())
        SchemabankError(QStringLiteral("TERPModelExport.LoadMetaModelForTable: the tablename cannot be empty!"));
    FIncludeSubjectAreas = false;
    TV_DD_Table table;
    if (!table.ReadByName(ADD_TableName, TalvexListLanguage()))
        SchemabankError(QStringLiteral("TERPModelExport.TransferOneTable: table not found: ") + ADD_TableName);
    // Wraps any failure in one error with the original text at its end, so the caller sees which
    // step failed.
    try {
        table.RunModelsmith(*this);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TERPModelExport.TransferOneTable: an error occured during the model export / "
                                       "Error-Msg: ") +
                        ErrText(e));
    }
    // After a stop by the user that raised nothing, the model stays unfinished and no meta file is
    // written; the caller gets no exception for it.
    if (!IsTerminated())
        FinishModel();
}
