// The extractor, its step list, the step-selection check, the restart selection and the class registry.
#include "ExtractBase.h"

#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "utils/kwError.h"

#include <algorithm>
#include <map>

using A = TExtractorDDArea;

// ---- TExtractorBase ---------------------------------------------------------------------------------

TExtractorBase::TExtractorBase()
    : FLogTreeMessageList(std::make_unique<TLogTreeMessageListKW>()),
      FExtractLanguages(std::make_unique<TExtractLanguageList>()),
      FExtractorSteps(std::make_unique<TExtractorStepList>(this))
{
}

TExtractorBase::~TExtractorBase() = default;

// ExtractorStepsCheck refuses a step list with no selected step, so the steps have to be built
// before a check or a run.
void TExtractorBase::Init()
{
    BuildExtractorSteps();
    FExtractLanguages->InitFromCurrentRepo();
}

void TExtractorBase::ThrowDuplicateStep()
{
    SchemabankError(QStringLiteral("internal error: AddExtractorStep / unique step name class necessary"));
}

// Writes AErrorString only on failure; ExtractLanguagesCheck clears it beforehand.
bool TExtractorBase::DoExtractLanguagesCheck(QString& AErrorString)
{
    if (FExtractLanguages->HasAtLeastOneSelectedLanguages())
        return true;
    AErrorString = QStringLiteral("at least one language should be activated");
    return false;
}

bool TExtractorBase::DoSourceConnectionCheck(QString& AErrorString, bool /*AForceTest*/)
{
    // An extractor that works without a source database passes without a connection attempt.
    if (!NeedsSourceDBConnection())
        return true;
    try {
        // Opening and closing at once only proves that the source can be reached. This is the same
        // dbSource the steps of a run use, so the check belongs before a run; BeforeRun opens the
        // source again.
        dmFrmTalvex->DBSourceOpenChecked(true);
        dmFrmTalvex->dbSource().Close();
        return true;
    } catch (const std::exception& e) {
        AErrorString = QString::fromUtf8(e.what());
        return false;
    }
}

void TExtractorBase::BeforeRun()
{
    // The source is opened only when a selected step asks for it, so a run of pure repository
    // steps does not need it to be reachable.
    if (NeedsSourceDBConnection() && FExtractorSteps->RequestSourceConnectionCheck())
        OpenSourceDB();
}

void TExtractorBase::AfterRun()
{
    // The step list is not asked again here: a selection changed since BeforeRun cannot leave the
    // source open.
    if (NeedsSourceDBConnection())
        CloseSourceDB();
}

void TExtractorBase::BeforeStep(TExtractorStepBase* /*AStep*/, bool& AContinue)
{
    // The reorganisation steps close the source connection first; they are added with the generic steps.
    AContinue = true;
}

void TExtractorBase::AfterStep(TExtractorStepBase* /*AStep*/, bool& AContinue)
{
    AContinue = true;
}

QString TExtractorBase::ProcessDescriptionText() const
{
    return ERPTypeAsDispStringShort(ERPType()) + QStringLiteral(" Repository Extraction");
}

std::set<TSQLServerTypeKW> TExtractorBase::SourceSQLServerTypeSet() const
{
    // SQLite too: the shipped sample sources are SQLite files, and a repository is made from their definitions.
    return {TSQLServerTypeKW::SQLServerOracle, TSQLServerTypeKW::SQLServerMSSQL, TSQLServerTypeKW::SQLServerDB2,
            TSQLServerTypeKW::SQLServerSQLite};
}

TADxConnectionKW& TExtractorBase::RepoConnection() const
{
    // The connection belongs to the data module and is looked up at each call.
    // FillDemoRepositoryIfEmpty opens it on its work file before it makes the extractor, so what
    // is written through it lands there.
    return dmFrmTalvex->dbRepo();
}

void TExtractorBase::OpenSourceDB()
{
    dmFrmTalvex->DBSourceOpenChecked(true);
    FDBSource = &dmFrmTalvex->dbSource();
    // A SQLite source has no table owners: the file is attached once more under the owner's name, so
    // the steps' "<owner>." prefix names its tables.
    const QString owner = TalvexRepoSetting->SourceTableOwner.trimmed();
    // SQLite already calls the opened file "main", so an ATTACH under that name would fail;
    // without an owner there is no name to attach under.
    if (TalvexRepoSetting->SourceServerType == TSQLServerTypeKW::SQLServerSQLite && !owner.isEmpty() &&
        owner.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0) {
        TADxQueryKW q;
        q.SetConnection(FDBSource);
        // A schema name cannot be left to a parameter holding raw text without care for quotes, so
        // it is written as a quoted identifier with inner quotes doubled: the owner a"b becomes
        // "a""b". The file name is bound as a parameter and needs no quoting.
        q.SetSQLText(QStringLiteral("ATTACH DATABASE :FILE AS \"") +
                     QString(owner).replace(u'"', QStringLiteral("\"\"")) + u'"');
        q.ParamByName(QStringLiteral("FILE")).Value = FDBSource->CurrentDataBaseName();
        q.ExecSQL();
    }
}

void TExtractorBase::CloseSourceDB()
{
    // The data module may already be gone; FDBSource is reset either way, so no pointer to a
    // closed source is kept.
    if (dmFrmTalvex)
        dmFrmTalvex->dbSource().Close();
    FDBSource = nullptr;
}

// Checks the selection in three passes and, as a side effect, sets
// FExtractorDDPopulationRestartFrom. The first offending step ends the check and is named in
// AErrorString, except when no step is selected at all.
bool TExtractorBase::ExtractorStepsCheck(QString& AErrorString)
{
    AErrorString.clear();
    const TExtractorStepList& steps = *FExtractorSteps;
    if (!steps.GetFirstSelectedStep()) {
        AErrorString = QStringLiteral("at least one extraction step has to be selected");
        return false;
    }
    // Areas may repeat but never go down, and unselected steps count too. The restart logic below
    // compares areas and relies on this order.
    for (int i = 1; i < steps.ExtractorStepsCount(); ++i)
        if (steps.ExtractorSteps(i)->ExtractorRestartArea() < steps.ExtractorSteps(i - 1)->ExtractorRestartArea()) {
            AErrorString = QStringLiteral("wrong sorting of the extraction steps '") +
                           steps.ExtractorSteps(i)->DescriptionText() + u'\'';
            return false;
        }
    // The restart area is that of the first selected step in the population range. The language
    // step is passed over: it is demanded in every run, so its selection says nothing about where
    // the restart begins.
    FExtractorDDPopulationRestartFrom = A::ext_dd_none;
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i) {
        const TExtractorStepBase* s = steps.ExtractorSteps(i);
        const A area = s->ExtractorRestartArea();
        if (s->Selected() && area >= A::ext_dd_all_dd_tables && area <= A::ext_dd_reorg &&
            area != A::ext_dd_RepoLanguages_InitFromDB_DD_Languages) {
            FExtractorDDPopulationRestartFrom = area;
            break;
        }
    }
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i) {
        const TExtractorStepBase* s = steps.ExtractorSteps(i);
        const A area = s->ExtractorRestartArea();
        const bool alwaysRuns = area == A::ext_dd_PrepareSourceEnvironment || area == A::ext_dd_ClearAffectedDDTables ||
                                area == A::ext_dd_PrepareRepoEnvironment ||
                                area == A::ext_dd_RepoLanguages_InitFromDB_DD_Languages;
        // From the restart area on there may be no gap. With areas B, C, C, D and only the second
        // C selected, the restart area is C, so the first C and D are demanded as well, while B
        // may stay off.
        const bool restartNeeds = area >= FExtractorDDPopulationRestartFrom && area != A::ext_dd_none;
        if ((alwaysRuns || restartNeeds) && !s->Selected()) {
            AErrorString = s->DescriptionText() + QStringLiteral(" has to be selected for the extract");
            return false;
        }
    }
    return true;
}

bool TExtractorBase::ExtractLanguagesCheck(QString& AErrorString)
{
    AErrorString.clear();
    return DoExtractLanguagesCheck(AErrorString);
}

bool TExtractorBase::SourceConnectionCheck(QString& AErrorString, bool AForceTest)
{
    // AForceTest tests the connection even when no selected step asks for the source.
    if (AForceTest || FExtractorSteps->RequestSourceConnectionCheck())
        return DoSourceConnectionCheck(AErrorString, AForceTest);
    return true;
}

void TExtractorBase::WriteToIni_ExtractLanguages()
{
    FExtractLanguages->SaveToCurrentRepo();
}

// ---- TExtractorStepList -----------------------------------------------------------------------------

void TExtractorStepList::AddStep(std::unique_ptr<TExtractorStepBase> AStep)
{
    // The list owns the step, which gets its way back to the extractor here. Steps are kept in the
    // order of adding, and ExtractorStepsCheck expects that order to follow the restart areas.
    AStep->FExtractor = FExtractor;
    FExtractorSteps.push_back(std::move(AStep));
}

bool TExtractorStepList::IsTestRun() const
{
    return FExtractor->IsTestRun();
}

TExtractorStepBase* TExtractorStepList::GetFirstSelectedStep() const
{
    for (const auto& s : FExtractorSteps)
        if (s->Selected())
            return s.get();
    return nullptr;
}

int TExtractorStepList::SelectedStepsCount() const
{
    return static_cast<int>(
        std::count_if(FExtractorSteps.cbegin(), FExtractorSteps.cend(), [](const auto& s) { return s->Selected(); }));
}

// Sets the steps before AStep and AStep itself; later steps keep their selection, and
// ExtractorStepsCheck still decides whether they suffice. A null AStep changes nothing.
void TExtractorStepList::SelectForRestartFromStep(TExtractorStepBase* AStep)
{
    if (!AStep)
        return;
    const A from = AStep->ExtractorRestartArea();
    for (const auto& s : FExtractorSteps) {
        if (s.get() == AStep)
            break;
        const A area = s->ExtractorRestartArea();
        // Steps ahead of the population and the language step are switched on. Other earlier steps
        // stay on only if they share AStep's area, since the check demands whole areas: restarting
        // at the second C of B, C, C switches B off and both C on. Steps without an area are left
        // alone.
        if (area < A::ext_dd_all_dd_tables || area == A::ext_dd_RepoLanguages_InitFromDB_DD_Languages)
            s->SetSelected(true);
        else if (area != A::ext_dd_none)
            s->SetSelected(area == from);
    }
    AStep->SetSelected(true);
}

bool TExtractorStepList::RequestSourceConnectionCheck() const
{
    // Only steps derived from TExtractorStepConnectToSourceBase can ask for the source; one
    // selected step that does is enough.
    for (const auto& s : FExtractorSteps)
        if (s->Selected())
            if (const auto* src = dynamic_cast<const TExtractorStepConnectToSourceBase*>(s.get()))
                if (src->RequestsSourceConnection())
                    return true;
    return false;
}

// ---- Registry ---------------------------------------------------------------------------------------

namespace {
std::map<QString, TExtractorFactory>& Registry()
{
    // A local static is built on first use, so a registration made during static initialisation in
    // another source file finds the map ready.
    static std::map<QString, TExtractorFactory> r;
    return r;
}
} // namespace

void RegisterExtractorClass(const QString& AClassName, TExtractorFactory AFactory)
{
    // A second registration under the same name replaces the first.
    Registry()[AClassName] = std::move(AFactory);
}

void UnregisterExtractorClass(const QString& AClassName)
{
    Registry().erase(AClassName);
}

// The names must match those given to RegisterExtractorClass letter for letter. An unlisted type
// gives an empty name, which ExtractorClassForERPType turns into an error.
QString ExtractorClassNameForERPType(TERPType AERPType)
{
    switch (AERPType) {
    case TERPType::ERPTypeSAP:
        return QStringLiteral("TExtractorSAP");
    case TERPType::ERPTypeJDED:
        return QStringLiteral("TExtractorJDED");
    case TERPType::ERPTypePSoft:
        return QStringLiteral("TExtractorPSoft");
    case TERPType::ERPTypeSAPBW:
        return QStringLiteral("TExtractorSAPBW");
    case TERPType::ERPTypeSiebel:
        return QStringLiteral("TExtractorSiebel");
    case TERPType::ERPTypeORAEBS:
        return QStringLiteral("TExtractorORAEBS");
    default:
        return {};
    }
}

TExtractorFactory ExtractorClassForERPType(TERPType AERPType)
{
    const QString name = ExtractorClassNameForERPType(AERPType);
    const auto it = name.isEmpty() ? Registry().end() : Registry().find(name);
    // SchemabankError has to raise here, because the return below would otherwise read through
    // end(). An empty factory counts as not registered.
    if (it == Registry().end() || !it->second)
        SchemabankError(QStringLiteral("Extractor Class not registred for ERPType :") + ERPTypeAsUniqueID(AERPType));
    return it->second;
}

bool TExtractorBase::SetBasedWays() const
{
    return RepoWriteWay(TalvexRepoSetting, FRowWay) == TRepoWriteWay::SetBased;
}
