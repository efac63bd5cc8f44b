// Log tree, termination and limits of a model export.
#include "ERPModelExportBase.h"

#include "utils/kwError.h"

TERPModelExportBase::TERPModelExportBase() : FLogTreeMessageList(std::make_unique<TLogTreeMessageListKW>()) {}

TERPModelExportBase::~TERPModelExportBase() = default;

// The current entry points into the log list, so it is nulled together with clearing the list; a
// later log call then starts at the root instead of under an entry of the previous run. Limits,
// include flags and the model keep their values.
void TERPModelExportBase::ResetExport()
{
    Terminated = false;
    TerminatedRaised = false;
    CurrentExportLevel = 0;
    FCurrentLogTreeMessage = nullptr;
    FLogTreeMessageList->Clear();
}

void TERPModelExportBase::CheckTerminated()
{
    if (Terminated && !TerminatedRaised) {
        // Set before the error is raised, because the raise leaves the method. Code that logs or
        // checks again while unwinding then passes through without a second error.
        TerminatedRaised = true;
        SchemabankError(QStringLiteral("export terminated"));
    }
}

bool TERPModelExportBase::LimitEntitiesReached() const
{
    // A limit below 1 means no limit. With a limit of 5 the answer turns true at the fifth entity;
    // without a model the count is 0.
    return LimitNoOfEntities >= 1 && NoOfEntitiesExported() >= LimitNoOfEntities;
}

bool TERPModelExportBase::HasErrorsInLog() const
{
    return FLogTreeMessageList->HighestLogResult() > TLogTreeMessageResultKW::ltrWarning;
}

// Returns the entry that was current before, which the caller hands to
// FinalizeCurrentChildProcessLog to step back up one level.
TLogTreeMessageKW* TERPModelExportBase::AddChildProcessLogToCurrent(const QString& ALogTitle)
{
    TLogTreeMessageKW* before = FCurrentLogTreeMessage;
    // Taken before the add, so it is also the index of the new entry: with 7 entries logged, the
    // new one is at index 7.
    const int count = FLogTreeMessageList->LogTreeMessagesCount();
    try {
        FCurrentLogTreeMessage = before ? before->AddChildProcessLog(ALogTitle, {}, true)
                                        : FLogTreeMessageList->AddRootProcessLog(ALogTitle, {}, true);
    } catch (...) {
        // A stop raised while the view was told of the new entry: the entry is in the log all the same, so
        // it becomes current and the caller's unwinding logs under it and finalizes it.
        if (FLogTreeMessageList->LogTreeMessagesCount() > count)
            FCurrentLogTreeMessage = FLogTreeMessageList->LogTreeMessages(count);
        throw;
    }
    return before;
}

TLogTreeMessageKW* TERPModelExportBase::AddChildSingleLogToCurrent(TLogTreeMessageResultKW ALogResult,
                                                                    const QString& ALogTitle, bool ANotifyGUI,
                                                                    const QString& ALogMessage)
{
    return FCurrentLogTreeMessage
               ? FCurrentLogTreeMessage->AddChildSingleLog(ALogResult, ALogTitle, ALogMessage, ANotifyGUI)
               : FLogTreeMessageList->AddRootSingleLog(ALogResult, ALogTitle, ALogMessage, ANotifyGUI);
}

TLogTreeMessageResultKW TERPModelExportBase::FinalizeCurrentChildProcessLog(TLogTreeMessageKW* AResetToLogTreeMessage)
{
    TLogTreeMessageResultKW result = TLogTreeMessageResultKW::ltrNone;
    if (FCurrentLogTreeMessage) {
        FCurrentLogTreeMessage->FinalizeMessage();
        // Read after FinalizeMessage, so the result is that of the closed entry; without a current
        // entry it stays ltrNone.
        result = FCurrentLogTreeMessage->LogResult();
    }
    FCurrentLogTreeMessage = AResetToLogTreeMessage;
    return result;
}

void TERPModelExportBase::UpdateLogListStatusText(const QString& AText)
{
    FLogTreeMessageList->UpdateStatusText(AText);
}
