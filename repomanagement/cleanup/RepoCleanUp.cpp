// The repository clean-up: the mode dispatcher, statistics, domain and lookup sync, view-field data elements,
// tree nodes, final checks and subject areas. The other sub-steps have files of their own: descriptions in every
// language and the proofs kept between modes (RepoCleanUpDescs.cpp), the copy of data-element texts into field
// descriptions (RepoCleanUpFieldDescs.cpp), unique logical names (RepoCleanUpNames.cpp), primary keys and key
// columns first (RepoCleanUpKeys.cpp), relationships and parent references (RepoCleanUpRelats.cpp).
#include "RepoCleanUp.h"
#include "RepoCleanUpShared.h"
#include "RepoCleanUpSupport.h"

#include "Exception.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacSQLitePageHandOver.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"
#include "settings/TalvexRepoSettings.h"
#include "statements/kwDBCachedStmt.h"
#include "utils/kwStrUtils.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using M = TRepoCleanUpMode;
using R = TLogTreeMessageResultKW;

namespace {

// The hourglass while a mode runs, where there is a screen.
class TWaitCursor
{
public:
    TWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            FSet = true;
        }
    }
    ~TWaitCursor()
    {
        if (FSet)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool FSet = false;
};

// The page caches of a SQLite repository (its file and the temporary tables) for one clean-up run: the
// passes read and write tables of millions of rows, whose pages a cache of a few megabytes reads from the
// file again and again. The connection's own sizes come back afterwards. (The temporary store stays as it
// is: changing it drops every temporary table of the connection.)
class TSQLiteCleanUpSettings
{
public:
    explicit TSQLiteCleanUpSettings(TADxConnectionKW& AConnection)
    {
        if (!DacSQLiteCursor::Handle(AConnection.Dac()))
            return;
        FConnection = &AConnection;
        FCacheSize = Pragma("main.cache_size");
        FTempCacheSize = Pragma("temp.cache_size");
        Set("main.cache_size", CacheKiB);
        Set("temp.cache_size", CacheKiB);
    }
    ~TSQLiteCleanUpSettings()
    {
        if (!FConnection || !DacSQLiteCursor::Handle(FConnection->Dac()))
            return;
        try {
            Set("main.cache_size", FCacheSize);
            Set("temp.cache_size", FTempCacheSize);
        } catch (...) {
            // The settings go with the connection at the latest.
        }
    }
    TSQLiteCleanUpSettings(const TSQLiteCleanUpSettings&) = delete;
    TSQLiteCleanUpSettings& operator=(const TSQLiteCleanUpSettings&) = delete;

    // A negative cache size counts KiB: 128 MiB.
    static constexpr qint64 CacheKiB = -131072;

private:
    qint64 Pragma(const char* AName)
    {
        DacSQLiteCursor c(FConnection->Dac(), QStringLiteral("PRAGMA ") + QLatin1String(AName));
        return c.Next() ? c.Int64(0) : 0;
    }
    void Set(const char* AName, qint64 AValue)
    {
        DacSQLiteCursor c(FConnection->Dac(),
                          QStringLiteral("PRAGMA ") + QLatin1String(AName) + u'=' + QString::number(AValue));
        while (c.Next()) {
        }
    }

    TADxConnectionKW* FConnection = nullptr;
    qint64 FCacheSize = 0;
    qint64 FTempCacheSize = 0;
};

} // namespace

QString RepoCleanUpModeText(TRepoCleanUpMode AMode)
{
    switch (AMode) {
    case M::repoCleanUpMode_Sync_Field_DD_DomainName:
        return QStringLiteral("Sync DD_FIELD DomainName");
    case M::repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName:
        return QStringLiteral("Check DD_DOMAIN.DD_LOOKUP_ENTITYNAME field");
    case M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs:
        return QStringLiteral("Copy DD_DATAELEMENT Descriptions to DD_FIELD Descriptions");
    case M::repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages:
        return QStringLiteral("Fill Description Texts for all Languages to DD_TABLE_DESC");
    case M::repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages:
        return QStringLiteral("Fill Description Texts for all Languages to DD_FIELD_DESC");
    case M::repoCleanUpMode_RecalcNoOfTableRelats:
        return QStringLiteral("Recalculate Table Relationship Counters");
    case M::repoCleanUpMode_ReorgRelationshipsRefFields:
        return QStringLiteral("Relationship Reference Field Reorganisation");
    case M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete:
        return QStringLiteral("Relationship Reference Field Reorganisation after Relationship deletion");
    case M::repoCleanUpMode_TreeNodes:
        return QStringLiteral("Reorganisation of the TreeNodes and TreeNode Descs");
    case M::repoCleanUpMode_AfterRepoImport:
        return QStringLiteral("Reorganisation after Import");
    case M::repoCleanUpMode_All:
        return QStringLiteral("Full Repository Check and Reorganisation");
    case M::repoCleanUpMode_CreateDBMSStatistics:
        return QStringLiteral("Create DBMS Statistics for the Repository");
    case M::repoCleanUpMode_DropDBMSStatistics:
        return QStringLiteral("Drop DBMS Statistics for the Repository");
    }
    return {};
}

TRepoCleanUpMode RepoCleanUpModeByName(const QString& AName)
{
    static const char* const names[] = {"repoCleanUpMode_Sync_Field_DD_DomainName",
                                        "repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName",
                                        "repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs",
                                        "repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages",
                                        "repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages",
                                        "repoCleanUpMode_RecalcNoOfTableRelats",
                                        "repoCleanUpMode_ReorgRelationshipsRefFields",
                                        "repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete",
                                        "repoCleanUpMode_TreeNodes",
                                        "repoCleanUpMode_AfterRepoImport",
                                        "repoCleanUpMode_All",
                                        "repoCleanUpMode_CreateDBMSStatistics",
                                        "repoCleanUpMode_DropDBMSStatistics"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
        if (AName == QLatin1String(names[i]))
            return static_cast<TRepoCleanUpMode>(i);
    throw Exception(QStringLiteral("Unknown repository clean-up mode: ") + AName);
}

const std::vector<TRepoCleanUpDescClass>& RepoCleanUpDescClasses()
{
    static const std::vector<TRepoCleanUpDescClass> list{
        {"DD_DOMAIN_DESC", "TDD_Domain_Desc", EntityObjClassOf<TDD_Domain_Desc>(), "DD_DOMAINNAME", true},
        {"DD_DOMAINVALUE_DESC", "TDD_DomainValue_Desc", EntityObjClassOf<TDD_DomainValue_Desc>(), "DD_DOMAINVALUE_KEY",
         false},
        {"DD_DATAELEMENT_DESC", "TDD_DataElement_Desc", EntityObjClassOf<TDD_DataElement_Desc>(), "DD_DATAELEMENTNAME",
         true},
        {"DD_TABLE_DESC", "TDD_Table_Desc", EntityObjClassOf<TDD_Table_Desc>(), "DD_TABLENAME", true},
        {"DD_FIELD_DESC", "TDD_Field_Desc", EntityObjClassOf<TDD_Field_Desc>(), "DD_FIELDNAME", true},
        {"DD_INDEX_DESC", "TDD_Index_Desc", EntityObjClassOf<TDD_Index_Desc>(), "DD_INDEXNAME", false},
        {"DD_RELATIONSHIP_DESC", "TDD_Relationship_Desc", EntityObjClassOf<TDD_Relationship_Desc>(), "'<R>'", false},
        {"DD_VIEW_DESC", "TDD_View_Desc", EntityObjClassOf<TDD_View_Desc>(), "DD_VIEWNAME", true},
        {"DD_VIEWFIELD_DESC", "TDD_ViewField_Desc", EntityObjClassOf<TDD_ViewField_Desc>(), "DD_VIEWFIELDNAME", true},
        {"DD_TREE_DESC", "TDD_Tree_Desc", EntityObjClassOf<TDD_Tree_Desc>(), "'<Tree no name>'", false},
        {"DD_TREENODECLASS_DESC", "TDD_TreeNodeClass_Desc", EntityObjClassOf<TDD_TreeNodeClass_Desc>(),
         "'<TreeNodeClass no name>'", false},
        {"DD_TREENODE_DESC", "TDD_TreeNode_Desc", EntityObjClassOf<TDD_TreeNode_Desc>(), "'<TreeNode no name>'", false},
    };
    return list;
}

const TRepoCleanUpDescClass& RepoCleanUpDescClass(const QString& ATable)
{
    for (const TRepoCleanUpDescClass& c : RepoCleanUpDescClasses())
        if (c.Table == ATable)
            return c;
    throw Exception(QStringLiteral("Internal Error: no description class for ") + ATable);
}

QString TRepoCleanUp::CutToStoredLength(const QString& AText, int AMaxLength)
{
    // A name longer than the room left gives a negative length: nothing of the name then fits.
    const int max = std::max(0, AMaxLength);
    if (max == 0)
        return {};
    if (TalvexRepoSetting && TalvexRepoSetting->RepoServerCharEncoding == TDBServerCharEncoding::dbsvr_Encoding_UTF8)
        return S_TruncateToUTF8Length(AText, max);
    return AText.left(max);
}

// ---- Frame --------------------------------------------------------------------------------------------

TRepoCleanUp::TRepoCleanUp(TLogTreeMessageKW* AParentLogTreeMessage, bool ARowWay)
    : FCurrentLogTreeMessage(AParentLogTreeMessage), FRowWay(ARowWay)
{
}

TRepoCleanUp::~TRepoCleanUp() = default;

TADxConnectionKW& TRepoCleanUp::Repo() const
{
    return dmFrmTalvex->dbRepo();
}

TLogTreeMessageKW* TRepoCleanUp::OpenProcessLog(const QString& ATitle)
{
    TLogTreeMessageKW* prev = FCurrentLogTreeMessage;
    if (prev)
        FCurrentLogTreeMessage = prev->AddChildProcessLog(ATitle, {}, true);
    return prev;
}

void TRepoCleanUp::CloseProcessLog(TLogTreeMessageKW* APrevious)
{
    if (FCurrentLogTreeMessage && FCurrentLogTreeMessage != APrevious)
        FCurrentLogTreeMessage->FinalizeMessage();
    FCurrentLogTreeMessage = APrevious;
}

void TRepoCleanUp::AddLog(TLogTreeMessageResultKW AResult, const QString& ATitle, const QString& AMessage,
                          bool ANotifyGUI)
{
    if (FCurrentLogTreeMessage)
        FCurrentLogTreeMessage->AddChildSingleLog(AResult, ATitle, AMessage, ANotifyGUI);
}

void TRepoCleanUp::Status(const QString& AText)
{
    if (FCurrentLogTreeMessage)
        FCurrentLogTreeMessage->UpdateListStatusText(AText);
}

void TRepoCleanUp::SubStep(const QString& ATitle, const std::function<void()>& ABody)
{
    TLogTreeMessageKW* prev = OpenProcessLog(ATitle);
    try {
        ABody();
    } catch (const std::exception& e) {
        AddLog(R::ltrError, QStringLiteral("Exception occured!"),
               QStringLiteral("Error-Msg: ") + RepoCleanUpErrorText(e));
        CloseProcessLog(prev);
        throw;
    }
    CloseProcessLog(prev);
}

qint64 TRepoCleanUp::ExecSQL(const QString& ASQL)
{
    return RepoCleanUpExecSQL(Repo(), ASQL);
}

QString TRepoCleanUp::WorkTable(const QString& AName, const QString& ADefinition)
{
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + AName);
    ExecSQL(QStringLiteral("CREATE TEMP TABLE ") + AName + u' ' + ADefinition);
    return QStringLiteral("temp.") + AName;
}

int& TRepoCleanUp::PagesHandedOver()
{
    static int count = 0;
    return count;
}

// After the passes that write the most (the field descriptions, the keys and texts of the full run): their
// pages reach the disk while the passes after them run, instead of all waiting for the commit.
// Only inside the run's transaction on a SQLite file: without one every pass has committed its pages already.
void TRepoCleanUp::HandOverPages()
{
    if (!FPageHandOver) {
        sqlite3* db = DacSQLiteCursor::Handle(Repo().Dac());
        if (!db || !DacSQLiteInTransaction(db))
            return;
        FPageHandOver = std::make_unique<DacSQLitePageHandOver>(Repo().Dac());
    }
    FPageHandOver->Send();
    ++PagesHandedOver();
}

bool TRepoCleanUp::SetBased() const
{
    return RepoWriteWay(TalvexRepoSetting, FRowWay) == TRepoWriteWay::SetBased;
}

qint64 TRepoCleanUp::ScalarCount(const QString& ASQL)
{
    TRepoCleanUpReader r(Repo(), ASQL, 1, true);
    return r.Next() ? r.Value(0).toLongLong() : 0;
}

std::unique_ptr<TDBArrayStmtsForEntObjKW> TRepoCleanUp::NewArrayStmts(int AMin, int AMax)
{
    return std::make_unique<TDBArrayStmtsForEntObjKW>(&Repo(), AMin, AMax);
}

std::unique_ptr<TDBArrayStmtsForEntObjKW> TRepoCleanUp::NewRepoSizedArrayStmts()
{
    return NewArrayStmts(TalvexRepoSetting->RepoServerADParamArraySizeMin(),
                         TalvexRepoSetting->RepoServerADParamArraySizeMax());
}

void TRepoCleanUp::Execute(TRepoCleanUpMode AStep)
{
    TWaitCursor cursor;
    TSQLiteCleanUpSettings settings(Repo());
    TRepoCleanUpSharedTransaction shared(Repo(), true);
    // Made at the run's first hand-over; ended with the run (after its commit), its flush joined.
    const auto endHandOver = qScopeGuard([this] { FPageHandOver.reset(); });
    FFieldDescsComplete = false;
    FViewFieldDescsComplete = false;
    FKeepFieldDescsProof = false;
    FFieldDescTextsFilled = false;
    FParentRefsMatchItems = false;
    FRelatsHaveChildFields = false;
    FRelatCounts.reset();
    FFieldDescNamesFollowInMode = AStep == M::repoCleanUpMode_All;
    FFieldDescNamesFinal.reset();
    // Not in the extraction's own fills: there SAP BW's text steps update the rows right after, and with the
    // straight insert their updates took three times as long on the bench source (1.0 s against 3.0 s).
    FTextsStraightInMode = AStep == M::repoCleanUpMode_All;
    FNewPKTables.clear();
    FOnlyNewPKs = false;
    FNotMandatoryKnown = false;
    FNotMandatoryKey.reset();
    FKeyFlagsKnown = false;
    FKeyFlagOthers.clear();
    FParentTwinsKnown = false;
    FItemTwinsKnown = false;
    FNoReferencesProved = false;
    TLogTreeMessageKW* prev =
        OpenProcessLog(QStringLiteral("Repository Reorganisation process [") + RepoCleanUpModeText(AStep) + u']');
    Status(QStringLiteral("Reorganisation ..."));
    const auto in = [AStep](std::initializer_list<M> AModes) {
        return std::find(AModes.begin(), AModes.end(), AStep) != AModes.end();
    };
    try {
        bool textsFilled = false;
        const QStringList proof = TakeFieldDescsProof(textsFilled);
        // The rewrite after the relationship steps' deletions is this mode's first pass: what the proof tells
        // still holds there.
        if (!FLeavesReferencesProof)
            FNoReferencesProved = TakeNoReferencesProof() &&
                                  AStep == M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete;
        // 1
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All, M::repoCleanUpMode_DropDBMSStatistics}))
            DropDBMSStatistics();
        // 2
        if (!in({M::repoCleanUpMode_CreateDBMSStatistics, M::repoCleanUpMode_DropDBMSStatistics})) {
            TalvexRepoSetting->RepoLanguages_InitFromDB_DD_Languages(Repo(), false);
            FFieldDescsComplete = !proof.isEmpty() && proof == RepoLanguageIds();
            FFieldDescTextsFilled = FFieldDescsComplete && textsFilled;
        }
        // 3, 4
        if (in({M::repoCleanUpMode_Sync_Field_DD_DomainName, M::repoCleanUpMode_AfterRepoImport,
                M::repoCleanUpMode_All}))
            SyncFieldDomainNames();
        if (in({M::repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName, M::repoCleanUpMode_AfterRepoImport,
                M::repoCleanUpMode_All}))
            CheckLookupEntities();
        const bool all = AStep == M::repoCleanUpMode_All;
        // 5, 6
        if (all) {
            Descriptions(QStringLiteral("DD_DOMAIN_DESC"), true);
            Descriptions(QStringLiteral("DD_DOMAINVALUE_DESC"), true);
        }
        if (in({M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs, M::repoCleanUpMode_All})) {
            FieldDescsFromDataElements();
            // Only where more passes follow in the run to overlap with the disk's flush.
            if (all)
                HandOverPages();
        }
        // A copy or a fill that left no field without a description proves it to the mode that follows (the
        // full reorganisation uses it at once and keeps nothing for later).
        if (AStep == M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs)
            FKeepFieldDescsProof = FFieldDescsComplete;
        // 7, 8
        if (AStep == M::repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages)
            Descriptions(QStringLiteral("DD_TABLE_DESC"), false);
        if (AStep == M::repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages)
            FKeepFieldDescsProof = Descriptions(QStringLiteral("DD_FIELD_DESC"), false);
        // 9
        if (all) {
            Descriptions(QStringLiteral("DD_DATAELEMENT_DESC"), true);
            Descriptions(QStringLiteral("DD_TABLE_DESC"), true);
            Descriptions(QStringLiteral("DD_FIELD_DESC"), true);
            CreateMissingPKIndexes();
            SortPKColumnsToFront();
            Descriptions(QStringLiteral("DD_INDEX_DESC"), true);
            Descriptions(QStringLiteral("DD_RELATIONSHIP_DESC"), true);
            Descriptions(QStringLiteral("DD_VIEW_DESC"), true);
            ViewFieldDataElements();
            ViewFieldDescsFromFieldDescs();
            Descriptions(QStringLiteral("DD_VIEWFIELD_DESC"), true);
            HandOverPages();
        }
        // 10
        if (in({M::repoCleanUpMode_TreeNodes, M::repoCleanUpMode_All})) {
            TreeNodeCleanUp();
            Descriptions(QStringLiteral("DD_TREE_DESC"), true);
            Descriptions(QStringLiteral("DD_TREENODECLASS_DESC"), true);
            Descriptions(QStringLiteral("DD_TREENODE_DESC"), true);
        }
        // 11
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All}))
            FinalChecks(false);
        // 12
        if (in({M::repoCleanUpMode_ReorgRelationshipsRefFields, M::repoCleanUpMode_AfterRepoImport,
                M::repoCleanUpMode_All})) {
            RelationshipTypes();
            for (int pass = 0; pass <= 4; ++pass)
                RelationshipCleanUpPass(pass);
            FieldParentReferences();
            FinalChecks(true);
        }
        // 13
        if (AStep == M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete)
            FieldParentReferences();
        // 14, 15, 16
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All}))
            SubjectAreaCleanUp();
        if (in({M::repoCleanUpMode_RecalcNoOfTableRelats, M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All}))
            RelationshipCounters();
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All, M::repoCleanUpMode_CreateDBMSStatistics}))
            CreateDBMSStatistics(FSampledStatistics || AStep != M::repoCleanUpMode_CreateDBMSStatistics);
        DropParentFields();
        if (FKeepFieldDescsProof)
            KeepFieldDescsProof();
        shared.Commit();
        AddLog(R::ltrInfo, QStringLiteral("Repository Reorganisation finished"));
    } catch (const std::exception& e) {
        try {
            DropParentFields();
        } catch (...) {
            // A temporary table goes with the connection at the latest.
        }
        try {
            // What the passes before the failure wrote stays, as their own commits kept it.
            shared.Commit();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
        AddLog(R::ltrError, QStringLiteral("Repository Reorganisation failed"),
               QStringLiteral("Error: ") + RepoCleanUpErrorText(e));
        Status({});
        CloseProcessLog(prev);
        throw;
    }
    Status({});
    CloseProcessLog(prev);
}

// ---- Statistics, domains, lookups ----------------------------------------------------------------------

void TRepoCleanUp::DropDBMSStatistics()
{
    if (!TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return;
    SubStep(QStringLiteral("Repository DBMS Maintenance"), [this] {
        Info(QStringLiteral("drop statistics"));
        for (const char* t : {"sqlite_stat1", "sqlite_stat2"})
            if (Repo().SchemaTableExists(QLatin1String(t)))
                ExecSQL(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    });
}

void TRepoCleanUp::CreateDBMSStatistics(bool AApproximate)
{
    if (!TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return;
    SubStep(QStringLiteral("Repository DBMS Maintenance"), [this, AApproximate] {
        Info(QStringLiteral("create statistics"));
        // The repository's own statistics only: an attached database (an extraction's source) is never
        // written.
        if (!AApproximate || !DacSQLiteCursor::Handle(Repo().Dac())) {
            ExecSQL(QStringLiteral("ANALYZE main"));
            return;
        }
        // After a reorganisation the statistics come from a sample of each index (its first thousand rows
        // or so, as SQLite picks them) instead of every row of tables of millions: the query planner needs
        // the proportions, not exact counts. The connection's own limit comes back afterwards.
        const auto pragma = [this](const QString& AText) {
            DacSQLiteCursor c(Repo().Dac(), QStringLiteral("PRAGMA analysis_limit") + AText);
            return c.Next() ? c.Int64(0) : 0;
        };
        const qint64 limit = pragma({});
        pragma(QStringLiteral("=") + N(StatisticsRowLimit));
        try {
            ExecSQL(QStringLiteral("ANALYZE main"));
        } catch (...) {
            pragma(QStringLiteral("=") + N(limit));
            throw;
        }
        pragma(QStringLiteral("=") + N(limit));
    });
}

void TRepoCleanUp::SyncFieldDomainNames()
{
    Info(QStringLiteral("DD_FIELD: Synchronize DomainName"));
    if (SetBased()) {
        // One UPDATE over DD_FIELD: each field's domain is its data element's (none without one, as below),
        // answered from the data elements (far fewer than the fields) held in memory, and only fields whose
        // domain differs are written. After an extraction nearly every field's domain is still empty and gets written here:
        // then the indexes on the domain name are built once after the writes instead of being kept up to
        // date row by row.
        TDD_Field field;
        std::vector<const TIndexKW*> domainIndexes;
        for (const TIndexKW* i : field.Entity()->IndexesEnum())
            if (i != field.Entity()->IndexPK() &&
                i->GetAttributeListAsDelimString(u',', false).split(u',').contains(QStringLiteral("DD_DOMAINNAME")))
                domainIndexes.push_back(i);
        TRepoCleanUpTransaction tx(Repo());
        TRepoCleanUpLookupFunction domainOf(Repo(), QStringLiteral("TALVEX_CLEANUP_DOMAIN"),
                                            QStringLiteral("SELECT DD_DATAELEMENTNAME,DD_DOMAINNAME FROM DD_DATAELEMENT"));
        // Fields without a domain are the ones an extraction leaves; counted up to a quarter of the fields
        // (the highest rowid stands for their number) on the domain index.
        const qint64 quarter = ScalarCount(QStringLiteral("SELECT MAX(rowid) FROM DD_FIELD")) / 4;
        const bool rebuild =
            !domainIndexes.empty() &&
            ScalarCount(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM DD_FIELD WHERE DD_DOMAINNAME IS NULL "
                                       "LIMIT ") +
                        N(quarter + 1) + u')') > quarter;
        if (rebuild)
            for (const TIndexKW* i : domainIndexes)
                ExecSQL(QStringLiteral("DROP INDEX IF EXISTS ") + i->Name());
        const auto createIndexes = [&] {
            if (rebuild)
                for (const TIndexKW* i : domainIndexes)
                    TEntityObjSQLHelperKW::SQLCreateIndex(field, *i, &Repo());
        };
        try {
            ExecSQL(QStringLiteral("UPDATE DD_FIELD SET DD_DOMAINNAME=TALVEX_CLEANUP_DOMAIN(DD_DATAELEMENTNAME) WHERE "
                                   "DD_DOMAINNAME IS NOT TALVEX_CLEANUP_DOMAIN(DD_DATAELEMENTNAME)"));
        } catch (...) {
            createIndexes();
            throw;
        }
        createIndexes();
        tx.Commit();
        return;
    }
    ExecSQL(QStringLiteral(
        "UPDATE DD_FIELD SET DD_DOMAINNAME =  (SELECT DD_DOMAINNAME FROM DD_DATAELEMENT DE  WHERE "
        "DD_FIELD.DD_DATAELEMENTNAME = DE.DD_DATAELEMENTNAME) WHERE NOT EXISTS  (SELECT DD_DATAELEMENTNAME FROM "
        "DD_DATAELEMENT DE2  WHERE DD_FIELD.DD_DATAELEMENTNAME = DE2.DD_DATAELEMENTNAME  AND DD_FIELD.DD_DOMAINNAME = "
        "DE2.DD_DOMAINNAME)"));
}

void TRepoCleanUp::CheckLookupEntities()
{
    Info(QStringLiteral("DD_DOMAIN: Check DD_LOOKUP_ENTITYNAME"));
    ExecSQL(
        QStringLiteral("UPDATE DD_DOMAIN SET DD_LOOKUP_ENTITYNAME = NULL WHERE DD_LOOKUP_ENTITYNAME IS NOT NULL AND "
                       "NOT EXISTS (SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLE.DD_TABLENAME = "
                       "DD_DOMAIN.DD_LOOKUP_ENTITYNAME)"));
}

// ---- View fields ---------------------------------------------------------------------------------------------

void TRepoCleanUp::ViewFieldDataElements()
{
    SubStep(QStringLiteral("Insert DD_DATAELEMENTNAME for DD_VIEWFIELDS"), [this] {
        auto stmts = NewArrayStmts(500, 500);
        TRepoCleanUpRow vf(EntityObjClassOf<TDD_ViewField>(),
                           {QStringLiteral("DD_VIEWTYPE"), QStringLiteral("DD_VIEWNAME"),
                            QStringLiteral("DD_VIEWFIELDNAME"), QStringLiteral("DD_DATAELEMENTNAME")});
        const QString toTables =
            QStringLiteral(
                "SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, (SELECT DD_DATAELEMENTNAME from DD_FIELD F "
                "WHERE F.DD_TABLENAME = VF.DD_TABLENAME AND F.DD_FIELDNAME = VF.DD_FIELDNAME) AS "
                "DD_DATAELEMENTNAME FROM DD_VIEWFIELD VF WHERE DD_VIEWFIELDTYPE=") +
            Q("TB") + QStringLiteral(" ") + QStringLiteral("AND DD_DATAELEMENTNAME IS NULL");
        const QString toViews =
            QStringLiteral("SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, (SELECT DD_DATAELEMENTNAME from "
                           "DD_VIEWFIELD F WHERE F.DD_VIEWTYPE = VF.DD_PARENT_VIEWTYPE AND F.DD_VIEWNAME = "
                           "VF.DD_PARENT_VIEWNAME AND F.DD_VIEWFIELDNAME = VF.DD_PARENT_VIEWFIELDNAME) AS "
                           "DD_DATAELEMENTNAME FROM DD_VIEWFIELD VF WHERE DD_VIEWFIELDTYPE=") +
            Q("VW") + QStringLiteral(" ") + QStringLiteral("AND DD_DATAELEMENTNAME IS NULL");
        for (int pass = 0;; ++pass) {
            const QString passName =
                pass == 0 ? QStringLiteral("Links to DB-Fields") : QStringLiteral("Links to other ViewFields");
            Status(QStringLiteral("open select and fetch rows Pass: ") + N(pass) + QStringLiteral(" / ") + passName);
            qint64 rows = 0, updated = 0;
            if (SetBased() &&
                ((pass == 0 && ViewFieldDataElementsInPlace(rows, updated)) ||
                 ViewFieldDataElementsSetBased(pass == 0 ? toTables : toViews, rows, updated))) {
                Info(QStringLiteral("source opened and rows fetched"));
            } else {
                // Read first, write after: the rows written are the ones the select filters on.
                std::vector<QVariantList> found;
                TRepoCleanUpReader r(Repo(), pass == 0 ? toTables : toViews, 1000);
                Info(QStringLiteral("source opened and rows fetched"));
                while (r.Next()) {
                    ++rows;
                    if (!r.Str(3).isEmpty())
                        found.push_back({r.Value(0), r.Value(1), r.Value(2), r.Value(3)});
                    if (rows % 5000 == 0)
                        Status(QStringLiteral("scan record No: ") + N(rows) + u'/' + N(r.Fetched()));
                }
                for (const QVariantList& f : found) {
                    for (int i = 0; i < 4; ++i)
                        vf.Set(i, f.at(i));
                    stmts->DBWriteDirect(vf.Obj(), TEntityObjDBWriteMode::objdbUpdate);
                    ++updated;
                }
            }
            stmts->ParamArrayApplyPendingExecutes();
            Info(QStringLiteral("ViewFields (Pass ") + N(pass) + QStringLiteral(" / ") + passName +
                 QStringLiteral("): scanned ") + N(rows) + QStringLiteral(" updated ") + N(updated));
            Status({});
            if (pass > 0 && updated == 0)
                break;
        }
    });
}

// The view fields of tables' fields on SQLite by one UPDATE in place: each one's data element is its field's, which
// the update does not change, so no row can see another's result and the work table is not needed. The fields are
// joined once (a search of their key per view field, as the select's) where a unique index over no other column
// than the field's key lets no view field meet two fields. Answers false, having changed nothing, where that is
// not so, a key of such a view field is not a text or a field's data element may be a blob (the only other kind a
// text column holds besides null; blobs sort after every text), as the work table's way.
bool TRepoCleanUp::ViewFieldDataElementsInPlace(qint64& ARows, qint64& AUpdated)
{
    if (!DacSQLiteCursor::Handle(Repo().Dac()))
        return false;
    TRepoCleanUpTransaction tx(Repo());
    const QString empty = QStringLiteral("VF.DD_VIEWFIELDTYPE='TB' AND VF.DD_DATAELEMENTNAME IS NULL");
    qint64 rows = 0;
    bool plain = false;
    {
        DacSQLiteCursor c(Repo().Dac(),
                          QStringLiteral("SELECT COUNT(*), COALESCE(SUM(typeof(DD_VIEWTYPE) <> 'text' OR "
                                         "typeof(DD_VIEWNAME) <> 'text' OR typeof(DD_VIEWFIELDNAME) <> 'text'), 0) "
                                         "FROM DD_VIEWFIELD VF WHERE ") +
                              empty);
        if (c.Next()) {
            rows = c.Int64(0);
            plain = c.Int64(1) == 0;
        }
    }
    plain =
        plain &&
        ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_FIELD WHERE DD_DATAELEMENTNAME >= X'')")) == 0 &&
        ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pragma_index_list('DD_FIELD','main') L WHERE "
                                   "L.\"unique\" AND NOT L.partial AND NOT EXISTS (SELECT 1 FROM "
                                   "pragma_index_info(L.name,'main') I WHERE I.name IS NULL OR I.name NOT IN "
                                   "('DD_TABLENAME','DD_FIELDNAME')))")) != 0;
    if (!plain)
        return false;
    ARows = rows;
    AUpdated = ExecSQL(QStringLiteral("UPDATE DD_VIEWFIELD SET DD_DATAELEMENTNAME = X.E FROM (SELECT VF.rowid AS R, "
                                      "F.DD_DATAELEMENTNAME AS E FROM DD_VIEWFIELD VF JOIN DD_FIELD F ON "
                                      "F.DD_TABLENAME = VF.DD_TABLENAME AND F.DD_FIELDNAME = VF.DD_FIELDNAME WHERE ") +
                       empty + QStringLiteral(" AND F.DD_DATAELEMENTNAME <> '') X WHERE X.R = DD_VIEWFIELD.rowid"));
    tx.Commit();
    return true;
}

// One pass of the view fields' data elements on SQLite: the select's rows kept in a temporary table (so that,
// as the row way reads all before it writes, a pass sees only the data elements of the passes before it), then
// one UPDATE of the fields whose data element came back non-empty. Answers false, having changed nothing, where
// a key or a data element found is not a text, which the row way writes through the objects' own conversions.
bool TRepoCleanUp::ViewFieldDataElementsSetBased(const QString& ASelect, qint64& ARows, qint64& AUpdated)
{
    TRepoCleanUpTransaction tx(Repo());
    const QString work = WorkTable(QStringLiteral("TALVEX_CLEANUP_VIEWFIELDS"), QStringLiteral("AS ") + ASelect);
    const bool plain = ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + work +
                                   QStringLiteral(" WHERE typeof(DD_VIEWTYPE) <> 'text' OR typeof(DD_VIEWNAME) <> "
                                                  "'text' OR typeof(DD_VIEWFIELDNAME) <> 'text' OR "
                                                  "typeof(DD_DATAELEMENTNAME) NOT IN ('text', 'null'))")) == 0;
    if (plain) {
        ARows = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM ") + work);
        AUpdated = ExecSQL(QStringLiteral("UPDATE DD_VIEWFIELD SET DD_DATAELEMENTNAME = W.DD_DATAELEMENTNAME FROM ") +
                           work +
                           QStringLiteral(" W WHERE W.DD_VIEWTYPE = DD_VIEWFIELD.DD_VIEWTYPE AND W.DD_VIEWNAME = "
                                          "DD_VIEWFIELD.DD_VIEWNAME AND W.DD_VIEWFIELDNAME = "
                                          "DD_VIEWFIELD.DD_VIEWFIELDNAME AND W.DD_DATAELEMENTNAME <> ''"));
    }
    ExecSQL(QStringLiteral("DROP TABLE ") + work);
    tx.Commit();
    return plain;
}

// ---- Tree nodes ------------------------------------------------------------------------------------------------

void TRepoCleanUp::TreeNodeCleanUp()
{
    SubStep(QStringLiteral("DD_TREENODE: cleanup TreeNodes"), [this] {
        const std::pair<const char*, const char*> flags[] = {
            {"HAS_CHILDNODES",
             "(SELECT DD_PARENTNODE_ID FROM DD_TREESTRUCT WHERE DD_TREESTRUCT.DD_TREE_ID = "
             "DD_TREENODE.DD_TREE_ID AND DD_TREESTRUCT.DD_PARENTNODE_ID = DD_TREENODE.DD_TREENODE_ID)"},
            {"HAS_TREENODE_TABLES",
             "(SELECT DD_TREENODE_ID FROM DD_TREENODE_TABLE WHERE DD_TREENODE_TABLE.DD_TREE_ID = "
             "DD_TREENODE.DD_TREE_ID AND DD_TREENODE_TABLE.DD_TREENODE_ID = "
             "DD_TREENODE.DD_TREENODE_ID)"},
            {"HAS_TREENODE_VIEWS", "(SELECT DD_TREENODE_ID FROM DD_TREENODE_VIEW WHERE DD_TREENODE_VIEW.DD_TREE_ID = "
                                   "DD_TREENODE.DD_TREE_ID AND DD_TREENODE_VIEW.DD_TREENODE_ID = "
                                   "DD_TREENODE.DD_TREENODE_ID)"},
        };
        const QString w =
            QStringLiteral("WHERE HAS_CHILDNODES = 'N' AND HAS_TREENODE_TABLES = 'N' AND HAS_TREENODE_VIEWS = 'N' AND "
                           "DD_TREENODECLASS_ID IN (SELECT DD_TREENODECLASS_ID FROM DD_TREENODECLASS WHERE "
                           "DD_TREE_ID=DD_TREENODE.DD_TREE_ID AND DELETEIFHASNOCHILDS = 'Y')");
        int deleting = 0;
        for (int l = 1;; ++l) {
            Info(QStringLiteral("cleanup TreeNodes / Loop: ") + N(l));
            for (const auto& [flag, sub] : flags) {
                const QString f = QLatin1String(flag), s = QLatin1String(sub);
                ExecSQL(QStringLiteral("UPDATE DD_TREENODE SET ") + f + QStringLiteral(" = 'Y' WHERE EXISTS ") + s +
                        QStringLiteral(" ") + QStringLiteral("AND ") + f + QStringLiteral(" <> 'Y'"));
                ExecSQL(QStringLiteral("UPDATE DD_TREENODE SET ") + f + QStringLiteral(" = 'N' WHERE NOT EXISTS ") + s +
                        QStringLiteral(" ") + QStringLiteral("AND ") + f + QStringLiteral(" <> 'N'"));
            }
            const qint64 count = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM DD_TREENODE ") + w);
            if (count == 0)
                break;
            ExecSQL(QStringLiteral("DELETE FROM DD_TREESTRUCT WHERE EXISTS (SELECT DD_TREE_ID FROM DD_TREENODE ") + w +
                    QStringLiteral("AND DD_TREENODE.DD_TREE_ID = DD_TREESTRUCT.DD_TREE_ID ") +
                    QStringLiteral("AND DD_TREENODE.DD_TREENODE_ID = DD_TREESTRUCT.DD_CHILDNODE_ID)"));
            ExecSQL(QStringLiteral("DELETE FROM DD_TREENODE ") + w);
            Info(QStringLiteral("delete ") + N(count) + QStringLiteral(" empty nodes"));
            if (++deleting >= TreeNodeLoopLimit) {
                AddLog(R::ltrWarning,
                       QStringLiteral("tree cleaning was not fully successful (limit of Loops reached)"));
                break;
            }
        }
    });
}

// ---- Final checks ---------------------------------------------------------------------------------------------

void TRepoCleanUp::FinalChecks(bool ARelationships)
{
    struct TCheck
    {
        QString Title, Select, Warning;
    };
    const QString v = QStringLiteral("SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME FROM DD_VIEWFIELD VF WHERE "
                                     "DD_VIEWFIELDTYPE=");
    const QString vfEg = QStringLiteral(" e.g ViewType: %F[0]% ViewName: %F[1]% ViewFieldName: %F[2]%");
    const QString relEg = QStringLiteral(" e.g Relationship_ID: %F[0]% / Parent-Table: %F[1]% / Child-Table: %F[2]%");
    // The field F among the items of its table's primary-key index.
    const QString inPK =
        QStringLiteral("( SELECT * FROM DD_INDEXITEM M WHERE EXISTS ( SELECT DD_TABLENAME FROM DD_INDEX I "
                       "WHERE I.DD_TABLENAME=M.DD_TABLENAME AND I.DD_INDEXNAME=M.DD_INDEXNAME AND "
                       "I.DD_INDEXTYPE=") +
        Q("P") + QStringLiteral(" ) ") +
        QStringLiteral("AND M.DD_TABLENAME=F.DD_TABLENAME AND M.DD_FIELDNAME=F.DD_FIELDNAME ) ");
    const QString keyFlagSQL = QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME FROM DD_FIELD F WHERE %1 ") + inPK +
                               QStringLiteral("AND KEY_FLAG=%2");
    // Tables that got their primary key from their key flags in this run cannot fail the key-flag checks;
    // a row of any other table comes first as before.
    // Where no table had a primary key before the keys were made from the key flags, every primary key is a
    // new one: one per table, each with its items, and every table with key flags has one (the passes since
    // wrote no field, index or item). The checks of these can then name nothing, and the check of indexes
    // without items need look only at the others.
    const bool onlyNewPKs = !ARelationships && FOnlyNewPKs && SetBased() && !FNewPKTables.isEmpty();
    const auto notNewPK = [this](const QString& AAlias) {
        return SetBased() && !FNewPKTables.isEmpty()
                   ? QStringLiteral(" AND ") + AAlias +
                         QStringLiteral(".DD_TABLENAME NOT IN (SELECT DD_TABLENAME FROM ") + FNewPKTables + u')'
                   : QString();
    };
    const std::vector<TCheck> tables{
        {"Check for Domains without valid DD_ORIGIN",
         "SELECT DD_DOMAINNAME FROM DD_DOMAIN WHERE DD_ORIGIN NOT IN (" + Q("E") + "," + Q("GD") + ")",
         "Warning: Domains without valid DD_ORIGIN exist. e.g DomainName: %F[0]%"},
        {"Check for DataElements without valid DD_ORIGIN",
         "SELECT DD_DATAELEMENTNAME FROM DD_DATAELEMENT WHERE DD_ORIGIN NOT IN (" + Q("E") + "," + Q("GE") + ")",
         "Warning: DataElements without valid DD_ORIGIN exist. e.g DomainName: %F[0]%"},
        {"Check only one PK-Index",
         "SELECT DD_TABLENAME FROM DD_INDEX I WHERE DD_INDEXTYPE=" + Q("P") + " " +
             "GROUP BY DD_TABLENAME HAVING COUNT(DD_INDEXNAME)>1",
         "Warning: Tables with >1 PK exist. e.g Table: %F[0]%"},
        // SQLite starts from the primary-key items instead of probing them for every field; the first row
        // (the one the warning names) is the same, as both come in the fields' row order.
        {"Check Key-Flags against PK-Index / Key-Flag=No and in PK-Index",
         SetBased() ? QStringLiteral("SELECT F.DD_TABLENAME,F.DD_FIELDNAME FROM DD_INDEX I CROSS JOIN DD_INDEXITEM M "
                                     "CROSS JOIN DD_FIELD F WHERE I.DD_INDEXTYPE=") +
                          Q("P") + notNewPK(QStringLiteral("I")) +
                          QStringLiteral(" AND M.DD_TABLENAME=I.DD_TABLENAME AND M.DD_INDEXNAME=I.DD_INDEXNAME AND "
                                         "F.DD_TABLENAME=M.DD_TABLENAME AND F.DD_FIELDNAME=M.DD_FIELDNAME AND "
                                         "F.KEY_FLAG=") +
                          Q("N") + QStringLiteral(" ORDER BY F.rowid LIMIT 1")
                    : keyFlagSQL.arg(QStringLiteral("EXISTS"), Q("N")),
         "Warning: Fields with wrong Key-Flags exist. e.g Table: %F[0]% / Field: %F[1]%"},
        {"Check Key-Flags against PK-Index / Key-Flag=Yes and not in PK-Index",
         SetBased() && !FNewPKTables.isEmpty()
             ? QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME FROM DD_FIELD F WHERE KEY_FLAG=") + Q("Y") +
                   notNewPK(QStringLiteral("F")) + QStringLiteral(" AND NOT EXISTS ") + inPK
             : keyFlagSQL.arg(QStringLiteral("NOT EXISTS"), Q("Y")),
         "Warning: Fields with wrong Key-Flags exist. e.g Table: %F[0]% / Field: %F[1]%"},
        {"Check that all PK-Fields are Mandatory",
         "SELECT * FROM DD_FIELD F WHERE KEY_FLAG=" + Q("Y") + " AND MANDATORY<>" + Q("Y"),
         "Warning: PK Fields that are not flagged as Mandatory do exist. e.g Table: %F[0]% / Field: %F[1]%"},
        {"Check for Tables without Fields",
         "SELECT DD_TABLENAME FROM DD_TABLE M WHERE NOT EXISTS (SELECT DD_TABLENAME FROM DD_FIELD C WHERE "
         "C.DD_TABLENAME=M.DD_TABLENAME)",
         "Warning: Tables without fields exist. e.g Table: %F[0]%"},
        {"Check for Indexes without Items",
         "SELECT DD_TABLENAME,DD_INDEXNAME FROM DD_INDEX M WHERE " +
             (onlyNewPKs ? "M.DD_INDEXTYPE IS NOT " + Q("P") + " AND " : QString()) +
             "NOT EXISTS (SELECT DD_TABLENAME FROM DD_INDEXITEM C "
             "WHERE C.DD_TABLENAME=M.DD_TABLENAME AND C.DD_INDEXNAME=M.DD_INDEXNAME)",
         "Warning: Indexes without Items exist. e.g Table: %F[0]% / Index: %F[1]%"},
        {"Check for Views without ViewFields",
         "SELECT DD_VIEWTYPE, DD_VIEWNAME FROM DD_VIEW M WHERE NOT EXISTS (SELECT DD_VIEWNAME FROM DD_VIEWFIELD C "
         "WHERE "
         "C.DD_VIEWTYPE=M.DD_VIEWTYPE AND C.DD_VIEWNAME=M.DD_VIEWNAME)",
         "Warning: Views without ViewFields exist. e.g ViewType: %F[0]% ViewName: %F[1]%"},
        {"Check for ViewFields with no DD_DATAELEMENTNAME",
         "SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME FROM DD_VIEWFIELD VF WHERE DD_DATAELEMENTNAME IS NULL",
         "Warning: ViewFields without DD_DATAELEMENTNAME exist." + vfEg},
        {"Check for ViewFields \"linking to tables\" without no DD_FIELDNAME/DD_TABLENAME",
         v + Q("TB") + " AND (DD_TABLENAME IS NULL OR DD_FIELDNAME IS NULL)",
         "Warning: ViewFields \"linking to tables\" without DD_FIELDNAME/DD_TABLENAME exist." + vfEg},
        {"Check for ViewFields \"linking to tables\" without a valid parent relationship",
         v + Q("TB") + " AND NOT EXISTS " +
             "(SELECT DD_FIELDNAME from DD_FIELD F WHERE F.DD_TABLENAME = VF.DD_TABLENAME AND F.DD_FIELDNAME = "
             "VF.DD_FIELDNAME)",
         "Warning: ViewFields \"linking to tables\" without a valid parent relationship exist." + vfEg},
        {"Check for ViewFields \"linking to views\" without no DD_PARENT_VIEWFIELDNAME/DD_PARENT_VIEWNAME",
         v + Q("VW") + " AND (DD_PARENT_VIEWNAME IS NULL OR DD_PARENT_VIEWFIELDNAME IS NULL)",
         "Warning: ViewFields \"linking to views\" without DD_PARENT_VIEWFIELDNAME/DD_PARENT_VIEWNAME exist." + vfEg},
        {"Check for ViewFields \"linking to views\" without a valid parent relationship",
         v + Q("VW") + " AND NOT EXISTS " +
             "(SELECT DD_VIEWFIELDNAME from DD_VIEWFIELD F WHERE F.DD_VIEWTYPE = VF.DD_PARENT_VIEWTYPE AND "
             "F.DD_VIEWNAME = VF.DD_PARENT_VIEWNAME AND F.DD_VIEWFIELDNAME = VF.DD_PARENT_VIEWFIELDNAME)",
         "Warning: ViewFields \"linking to views\" without a valid parent relationship exist." + vfEg},
        {"Check for ViewFields \"linking to calc\" with invalid references to Tables or Views",
         v + Q("CL") + " AND (DD_PARENT_VIEWFIELDNAME IS NOT NULL OR DD_FIELDNAME IS NOT NULL)",
         "Warning: ViewFields \"linking to calc\" with invalid references exist." + vfEg},
        {"Check for ViewFields with no valid DD_VIEWFIELDTYPE",
         "SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME FROM DD_VIEWFIELD VF WHERE DD_VIEWFIELDTYPE IS NULL OR "
         "DD_VIEWFIELDTYPE NOT IN (" +
             Q("TB") + "," + Q("VW") + "," + Q("CL") + ")",
         "Warning: ViewFields with no valid DD_VIEWFIELDTYPE exist." + vfEg},
    };
    // The generic-or-constant check looks at the child field: an item without one is generic or
    // constant, whatever its child table.
    const std::vector<TCheck> relats{
        {"Check for Relationships without valid DD_ORIGIN",
         "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME FROM DD_RELATIONSHIP WHERE DD_ORIGIN NOT "
         "IN (" +
             Q("E") + "," + Q("RR") + "," + Q("XR") + ")",
         "Warning: Relationships without valid DD_ORIGIN exist." + relEg},
        {"Check for Relationships without Items",
         "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME FROM DD_RELATIONSHIP M WHERE NOT EXISTS "
         "(SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM C WHERE C.DD_RELATIONSHIP_ID=M.DD_RELATIONSHIP_ID)",
         "Warning: Relationships without Items exist." + relEg},
        {"Check for Relationships with only generic or constant Items",
         "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME FROM DD_RELATIONSHIP R WHERE  NOT EXISTS "
         "(SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM I WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID AND "
         "I.DD_CHILD_FIELDNAME IS NOT NULL)",
         "Warning: Relationships with only generic or constant Items exist." + relEg},
        {"Check for Fields that reference to a Parent-Table/-Field without a corresponding Relationships-Item",
         "SELECT * FROM DD_FIELD F WHERE DD_PARENT_TABLENAME IS NOT NULL AND NOT EXISTS (SELECT DD_CHILD_FIELDNAME "
         "FROM DD_RELATIONSHIPITEM R WHERE R.DD_CHILD_TABLENAME=F.DD_TABLENAME AND R.DD_CHILD_FIELDNAME=F.DD_FIELDNAME "
         "AND R.DD_PARENT_TABLENAME=F.DD_PARENT_TABLENAME AND R.DD_PARENT_FIELDNAME=F.DD_PARENT_FIELDNAME)",
         "Warning: Fields with wrong Parent-Table/-Field references exist. e.g Table: %F[0]% / Field: %F[1]%"},
        // SQLite looks up each distinct parent field once (a few thousand against hundreds of thousands of
        // items) instead of once per item, in the work table of parent fields where the pass of members
        // that do not fit left it; the first row is the same, both reading the items in row order.
        {"Check for Relationship-Items that do not point to Parent Primary Key Fields",
         SetBased() && FParentFields
             ? "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME FROM DD_RELATIONSHIPITEM RI WHERE "
               "(DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME) IN (SELECT T,F FROM " +
                   ParentFieldsTable() + " WHERE K=" + Q("N") + ") ORDER BY RI.rowid"
         : SetBased()
             ? "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME FROM DD_RELATIONSHIPITEM RI WHERE "
               "(DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME) IN (SELECT F.DD_TABLENAME,F.DD_FIELDNAME FROM (SELECT "
               "DISTINCT DD_PARENT_TABLENAME AS T,DD_PARENT_FIELDNAME AS FN FROM DD_RELATIONSHIPITEM) P CROSS JOIN "
               "DD_FIELD F WHERE F.DD_TABLENAME=P.T AND F.DD_FIELDNAME=P.FN AND F.KEY_FLAG=" +
                   Q("N") + ") ORDER BY RI.rowid"
             : "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME FROM DD_RELATIONSHIPITEM RI WHERE "
               "EXISTS (SELECT DD_FIELDNAME FROM DD_FIELD F  WHERE F.DD_TABLENAME=RI.DD_PARENT_TABLENAME AND "
               "F.DD_FIELDNAME=RI.DD_PARENT_FIELDNAME AND F.KEY_FLAG=" +
                   Q("N") + ")",
         "Warning: Relationship-Items that do not point to Parent PK Fields exist. e.g Relationship_ID: %F[0]% / "
         "Parent-Table: %F[1]% / Parent-Field: %F[2]%"},
    };
    SubStep(ARelationships ? QStringLiteral("Final Checks: Relationships")
                           : QStringLiteral("Final Checks: Tables, Views, Indices"),
            [&] {
                const QString referencesCheck = relats[3].Title;
                // After the primary keys from key flags every table with a key field has a primary key: one
                // of its own from before (then it is not among the new ones) or a new one. Where no table
                // outside the new ones has a primary key, every key field is of a table with a new one,
                // which the check of key fields missing from the primary key leaves out: it finds nothing.
                const QString keyFieldsCheck = tables[4].Title;
                // (Where every primary key is a new one, the check is left out below without asking.)
                const bool keyFieldsAllNew =
                    !ARelationships && SetBased() && !FNewPKTables.isEmpty() && !onlyNewPKs &&
                    ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_INDEX WHERE DD_INDEXTYPE=") + Q("P") +
                                QStringLiteral(" AND DD_TABLENAME NOT IN (SELECT DD_TABLENAME FROM ") + FNewPKTables +
                                QStringLiteral("))")) == 0;
                // The sort of key columns to the front may have found the field this check names already.
                const QString mandatoryCheck = tables[5].Title;
                const bool mandatoryKnown = !ARelationships && FNotMandatoryKnown;
                const std::optional<qint64> notMandatory = FNotMandatoryKey;
                // The parent references' read may have found an item with a child field for every relationship:
                // then neither the check of relationships without items nor that of relationships with only
                // generic or constant items finds one.
                const bool relatsHaveChildFields = ARelationships && std::exchange(FRelatsHaveChildFields, false);
                const auto itemsCheck = [&](const QString& ATitle) {
                    return ATitle == relats[1].Title || ATitle == relats[2].Title;
                };
                if (!ARelationships) {
                    FNotMandatoryKnown = false;
                    FNotMandatoryKey.reset();
                }
                for (const TCheck& c : ARelationships ? relats : tables) {
                    Info(c.Title);
                    if (ARelationships && FParentRefsMatchItems && SetBased() && c.Title == referencesCheck)
                        continue;
                    if ((keyFieldsAllNew && c.Title == keyFieldsCheck) ||
                        (onlyNewPKs && (c.Title.startsWith(QLatin1String("Check Key-Flags against PK-Index")) ||
                                        c.Title == QLatin1String("Check only one PK-Index"))) ||
                        (mandatoryKnown && !notMandatory && c.Title == mandatoryCheck) ||
                        (relatsHaveChildFields && itemsCheck(c.Title)))
                        continue;
                    TRepoCleanUpReader r(Repo(),
                                         mandatoryKnown && c.Title == mandatoryCheck
                                             ? QStringLiteral("SELECT * FROM DD_FIELD F WHERE rowid=") + N(*notMandatory)
                                             : c.Select,
                                         1, true);
                    if (!r.Next())
                        continue;
                    QString w = c.Warning;
                    for (int i = 0; i < 3 && i < r.ColumnCount(); ++i)
                        w.replace(QStringLiteral("%F[%1]%").arg(i), TalvexQuoted(r.Str(i)));
                    AddLog(R::ltrWarning, w);
                }
                if (!ARelationships && !FNewPKTables.isEmpty()) {
                    ExecSQL(QStringLiteral("DROP TABLE ") + FNewPKTables);
                    FNewPKTables.clear();
                    FOnlyNewPKs = false;
                }
                if (ARelationships)
                    DropParentFields();
            });
}

// ---- Subject areas -------------------------------------------------------------------------------------------

void TRepoCleanUp::SubjectAreaCleanUp()
{
    SubStep(QStringLiteral("DD_SUBJECTAREA: cleanup Tables and Views that exist nomore in the datamodel"), [this] {
        Info(QStringLiteral("cleanup DD_SUBJECTAREA_TABLE"));
        ExecSQL(
            QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE WHERE NOT EXISTS (SELECT DD_TABLENAME FROM DD_TABLE WHERE "
                           "DD_TABLE.DD_TABLENAME=DD_SUBJECTAREA_TABLE.DD_TABLENAME)"));
        Info(QStringLiteral("cleanup DD_SUBJECTAREA_VIEW"));
        ExecSQL(
            QStringLiteral("DELETE FROM DD_SUBJECTAREA_VIEW WHERE NOT EXISTS (SELECT DD_VIEWNAME FROM DD_VIEW WHERE "
                           "DD_VIEW.DD_VIEWTYPE=DD_SUBJECTAREA_VIEW.DD_VIEWTYPE AND "
                           "DD_VIEW.DD_VIEWNAME=DD_SUBJECTAREA_VIEW.DD_VIEWNAME)"));
    });
}
