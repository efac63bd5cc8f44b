// A run of an extractor: the selected steps once, in list order, recorded in the log tree. A real run
// marks the repository as being extracted in DD_SETTING from its start to its end, so that an interrupted
// extraction is noticed by the next run, which asks whether to restart.
#include "ExtractBase.h"

#include "application/kwApplVersionInfo.h"
#include "application/kwDialogUtils.h"
#include "dac/DacConnection.h"
#include "database/TalvexRepoRecreate.h"
#include "dmTalvex.h"
#include "utils/kwError.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace {

using R = TLogTreeMessageResultKW;

// The memory in use by the process, in bytes (resident set).
qint64 MemoryInUse()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

QString FileVersionText()
{
    TApplFileVersionInfoKW info;
    return info.ReadApplicationVersionInfo() ? info.FileVersion() : QStringLiteral("?");
}

// Puts the full language list back when the run ends, however it ends.
class TSelectedLanguagesScope
{
public:
    explicit TSelectedLanguagesScope(std::unique_ptr<TExtractLanguageList>& AList) : FList(AList)
    {
        FFull = std::move(FList);
        FList = FFull->CreateCloneForSelectedLanguages();
    }
    ~TSelectedLanguagesScope() { FList = std::move(FFull); }
    TSelectedLanguagesScope(const TSelectedLanguagesScope&) = delete;
    TSelectedLanguagesScope& operator=(const TSelectedLanguagesScope&) = delete;

private:
    std::unique_ptr<TExtractLanguageList>& FList;
    std::unique_ptr<TExtractLanguageList> FFull;
};

} // namespace

QString TExtractorBase::ModeText() const
{
    return FIsTestRun ? QStringLiteral("Test") : QStringLiteral("Run");
}

void TExtractorBase::SyncGUI()
{
    if (OnSyncGUIToExtractorStatus)
        OnSyncGUIToExtractorStatus(this);
}

bool TExtractorBase::RunTest()
{
    return Run(true);
}

bool TExtractorBase::RunExtract()
{
    return Run(false);
}

bool TExtractorBase::Run(bool ATestRun)
{
    FIsTestRun = ATestRun;
    if (ATestRun)
        FIsTestRunPassedOK = false;
    FIsRunning = true;
    FIsTerminated = false;
    SyncGUI();
    bool result = false;
    try {
        // The first step is named at once: the source check and the run's preparation come before it.
        if (const TExtractorStepBase* first = FExtractorSteps->GetFirstSelectedStep())
            ReportStepProgress(first->DescriptionText(), 0);
        bool proper = true;
        if (ATestRun) {
            QString reason;
            if (!SourceConnectionCheck(reason, false)) {
                FLogTreeMessageList->AddRootSingleLog(R::ltrError, QStringLiteral("Error in Source Connection Check"),
                                                      reason, true);
                proper = false;
            }
        }
        if (proper) {
            try {
                RunProper();
                if (FIsTerminated)
                    FLogTreeMessageList->AddRootSingleLog(R::ltrError,
                                                          ATestRun
                                                              ? QStringLiteral("Test terminated by the user!")
                                                              : QStringLiteral("Extraction terminated by the user!"),
                                                          {}, true);
                result = FLogTreeMessageList->HighestLogResult() < R::ltrError;
                if (ATestRun)
                    FIsTestRunPassedOK = result;
            } catch (const std::exception& e) {
                FLogTreeMessageList->AddRootSingleLog(R::ltrError,
                                                      ProcessDescriptionText() + QStringLiteral(" internal Error"),
                                                      QString::fromUtf8(e.what()), true);
                result = false;
            }
        }
    } catch (...) {
        FIsTestRun = false;
        FIsRunning = false;
        SyncGUI();
        throw;
    }
    FIsTestRun = false;
    FIsRunning = false;
    SyncGUI();
    return result;
}

bool TExtractorBase::EndRunTransactionLogged(const std::function<void()>& AEnd)
{
    try {
        AEnd();
        return true;
    } catch (const std::exception& e) {
        FLogTreeMessageList->AddRootSingleLog(R::ltrError, QStringLiteral("The repository's changes could not be saved"),
                                              QString::fromUtf8(e.what()), true);
        return false;
    }
}

void TExtractorBase::ReportStepProgress(const QString& AStepText, int AStepNo) const
{
    if (!OnStepProgress)
        return;
    const int count = FExtractorSteps->SelectedStepsCount();
    OnStepProgress(AStepText, std::min(AStepNo, count), count);
}

void TExtractorBase::RunProper()
{
    TSelectedLanguagesScope languages(FExtractLanguages);
    BeforeRun();
    struct AfterRunGuard
    {
        TExtractorBase* E;
        ~AfterRunGuard()
        {
            try {
                E->AfterRun();
            } catch (...) {
                // Closing the source is best effort; the run's own outcome stands.
            }
        }
    } afterRun{this};

    if (ERPType() != TalvexRepoSetting->ERPType)
        SchemabankError(QStringLiteral("internal error: Repository and Extractor ERP-Type do not fit"));
    FStartTime = QDateTime::currentDateTime();
    const bool writesMarks = !IsTestOrExportSourceFileRun();
    if (writesMarks && RepoRecreateInterrupted(*TalvexRepoSetting)) {
        // Its tables may be gone, with the running mark that the next lines read: the re-creation ends first.
        FLogTreeMessageList->AddRootSingleLog(
            R::ltrInfo, QStringLiteral("The re-creation of the repository by an earlier run did not end"),
            QStringLiteral("it is ended now, its settings and subject areas restored from ") +
                QuotedStr(RepoRecreateKeptRowsFileName(*TalvexRepoSetting)),
            true);
        FinishInterruptedRepoRecreation(*dmFrmTalvex->CreateAndInitRepMgr(nullptr), RepoConnection(), *TalvexRepoSetting);
    }
    if (writesMarks) {
        QString started;
        if (TalvexRepoSetting->IsExtractRunningBasedOnInfoInRepoDB(RepoConnection(), started) &&
            S_DBoxYesNo(QStringLiteral("Repository is in \"Extraction Running Mode\" since: ") + started +
                        QStringLiteral("\r\nDo you want to restart the ") + ProcessDescriptionText() +
                        QStringLiteral("?")) != mrYes)
            Terminate();
        else {
            if (WritesExtractInfoToRepoDB())
                TalvexRepoSetting->WriteExtractStartInfoToRepoDB(RepoConnection(), FStartTime);
            FExtractLanguages->SyncCurrentRepoLanguagesToThisList();
        }
    }
    FFailedStep.clear();
    if (!FIsTerminated)
        FExtractorSteps->RunSteps();
    if (!FIsTerminated) {
        FEndTime = QDateTime::currentDateTime();
        // A run that failed in a step ends too, and says where: opening the repository tells of it. The run's
        // transaction ends first, so that the marks are written also where it is lost; a run whose writes could
        // not be made lasting without a step that failed stays marked as running.
        if (writesMarks && WritesExtractInfoToRepoDB() && (EndRunTransaction() || !FFailedStep.isEmpty()))
            TalvexRepoSetting->WriteExtractEndInfoToRepoDB(RepoConnection(), FStartTime, FEndTime, FFailedStep);
    }
}

void TExtractorStepList::RunSteps()
{
    TExtractorBase& e = *FExtractor;
    TLogTreeMessageListKW& log = e.LogTreeMessageList();
    const QString p = e.ProcessDescriptionText();
    const QString title = p + QStringLiteral(" (Mode=") + e.ModeText() + u')';
    TLogTreeMessageKW* root = log.AddRootProcessLog(title, {}, true);
    e.FRunRootLog = root;
    TLogTreeMessageKW* openStep = nullptr;
    try {
        const QString exe = TTalvexProgSetting::OemVersionExecuteName();
        root->AddChildSingleLog(R::ltrInfo, exe + QStringLiteral("-Environment"),
                                exe + QStringLiteral("-Version: ") + FileVersionText(), true);
        root->AddChildSingleLog(R::ltrInfo, QStringLiteral("Repository: ") + TalvexRepoSetting->Name,
                                TalvexRepoSetting->WriteToLogStrList().join(QStringLiteral("\r\n")), true);
        const QString status = e.IsTestRun() ? QStringLiteral("testing ...") : QStringLiteral("running ...");
        root->UpdateListStatusText(status);
        int stepNo = 0;
        // A database error at a step's edge (the commit of a transaction steps share) fails the run in the last
        // step that ran, whose writes it could not make lasting, so that the run's end says where.
        QString lastRun;
        const auto atEdge = [&](const std::function<void()>& AWork, const QString& AStep) {
            try {
                AWork();
                return true;
            } catch (const DacError& ex) {
                root->AddChildSingleLog(R::ltrError, QStringLiteral("The repository's changes could not be saved"),
                                        QString::fromUtf8(ex.what()), true);
                e.FFailedStep = lastRun.isEmpty() ? AStep : lastRun;
                return false;
            }
        };
        for (const auto& step : FExtractorSteps) {
            // Named before its preparation, which may take a while; the first one was named as the run began.
            if (step->Selected() && stepNo > 0)
                e.ReportStepProgress(step->DescriptionText(), stepNo);
            bool go = true;
            if (!atEdge([&] { e.BeforeStep(step.get(), go); }, step->DescriptionText()) || !go)
                break;
            if (step->Selected()) {
                ++stepNo;
                openStep = root->AddChildProcessLog(step->DescriptionText(), {}, true);
                step->SetCurrentLogTreeMessage(openStep);
                root->UpdateListStatusText(status);
                const qint64 before = MemoryInUse();
                try {
                    step->DoExtract();
                    const qint64 after = MemoryInUse();
                    openStep->AddChildSingleLog(R::ltrInfo,
                                                QStringLiteral("Memory Status: Reference Size = ") +
                                                    QString::number(before) + QStringLiteral(" / Current = ") +
                                                    QString::number(after) + QStringLiteral(" / Difference = ") +
                                                    QString::number(after - before),
                                                {}, false); // a detail: the step's node does not unfold for it
                } catch (const std::exception& ex) {
                    openStep->AddChildSingleLog(R::ltrError,
                                                QStringLiteral("Exception occured in ") + p + QStringLiteral(" step"),
                                                QStringLiteral("Error-Msg: ") + QString::fromUtf8(ex.what()), true);
                }
                TLogTreeMessageKW* finished = openStep;
                openStep = nullptr;
                lastRun = step->DescriptionText();
                finished->FinalizeMessage();
                if (finished->LogResult() >= R::ltrError) {
                    e.FFailedStep = step->DescriptionText();
                    break;
                }
                if (e.IsTerminated()) {
                    // Where the run stopped stays in the log: the next run offers the restart from here.
                    root->AddChildSingleLog(R::ltrError, p + QStringLiteral(" terminated by the user"),
                                            QStringLiteral("stopped after the step: ") + step->DescriptionText(),
                                            false);
                    break;
                }
            }
            if (!atEdge([&] { e.AfterStep(step.get(), go); }, step->DescriptionText()) || !go)
                break;
        }
        e.ReportStepProgress({}, stepNo);
        root->AddChildSingleLog(R::ltrInfo, title, {}, true);
    } catch (const std::exception& ex) {
        if (openStep)
            openStep->FinalizeMessage();
        if (!e.IsTerminated()) {
            root->AddChildSingleLog(R::ltrInfo, p + QStringLiteral(" failed (Mode=") + e.ModeText() + u')',
                                    QStringLiteral("Error: ") + QString::fromUtf8(ex.what()), false);
            try {
                root->FinalizeMessage();
            } catch (...) {
            }
            e.FRunRootLog = nullptr;
            throw;
        }
    }
    try {
        root->FinalizeMessage();
    } catch (...) {
    }
    e.FRunRootLog = nullptr;
}
