/*
 * Runs the progress display of a long process and keeps its history of info, warning and error
 * entries. A run goes from RunProcess through the area texts and history calls to EndProcess,
 * which success, cancel and error abort reach with their own status and text. UsesForm decides at
 * each call whether the window or the plain record list in FLogList holds the history, and
 * HistoryRecords reads from that same place. Updates of a visible window also handle pending
 * events, so other code can run in the middle of them. The history can be written as text and read
 * back, which relies on fixed character positions in each entry.
 */
#include "logging/kwProcessLog.h"

#include "application/kwApplLight.h"
#include "application/kwApplUtils.h"
#include "application/kwDialogUtils.h"
#include "logging/kwProcessLogForm.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

namespace {

using Kind = TProcessLogHistoryDisplayTypeKW;
using Opt = TProcessLogOptionKW;

const QString Dots = QStringLiteral("...");
// "dd.mm.yy hh:mm:ss" is 17 characters; with the kind prefix the text starts at index 20.
constexpr int StampPos = 2;
// Tied to the format in TimeStamp: SetHistoryText cuts the stamp out by position, so a longer or
// shorter format needs a new length here.
constexpr int StampLen = 17;
constexpr int TextPos = StampPos + StampLen + 1;
// Pending events are handled for at most this long per update, so a flood of them cannot stall the process.
constexpr int MaxEventMSecs = 100;

// Each prefix is two characters long, which StampPos relies on, and KindOfEntry must recognise the
// same letters. A value outside the three kinds falls through to the info prefix.
QString Prefix(Kind k)
{
    switch (k) {
    case Kind::hdtError:
        return QStringLiteral("E ");
    case Kind::hdtWarning:
        return QStringLiteral("W ");
    case Kind::hdtNormal:
        break;
    }
    return QStringLiteral("I ");
}

// Tells whether a line starts a new entry: a kind letter followed by a space. The legend line "I:
// Info, W: Warning, E:Error" has a colon in second place and so is not taken for an info entry.
std::optional<Kind> KindOfEntry(const QString& line)
{
    if (line.size() < 2 || line[1] != u' ')
        return std::nullopt;
    switch (line[0].unicode()) {
    case u'I':
        return Kind::hdtNormal;
    case u'W':
        return Kind::hdtWarning;
    case u'E':
        return Kind::hdtError;
    default:
        return std::nullopt;
    }
}

bool HasKind(const std::vector<TProcessLogRecordKW>& records, Kind k)
{
    return std::any_of(records.begin(), records.end(), [k](const TProcessLogRecordKW& r) { return r.LogType == k; });
}

// Every field is padded to two digits, so the stamp has the same width at any date and time.
QString TimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy hh:mm:ss"));
}

} // namespace

// Appends to AText without clearing it. An entry whose text has line breaks stays one element here
// and becomes several lines only when the text is split again; SetHistoryText puts those back
// together.
void S_ProcessLogHistoryToText(const std::vector<TProcessLogRecordKW>& ARecords, const QString& AHeader,
                               bool ANoDateTime, QStringList& AText)
{
    AText << QStringLiteral("LogFile for: ") + AHeader << QStringLiteral("I: Info, W: Warning, E:Error") << QString();
    for (const TProcessLogRecordKW& r : ARecords)
        AText << Prefix(r.LogType) + (ANoDateTime ? QString() : r.DateTime + u' ') + r.LogText;
}

// --- TProcessLogListKW ---

void TProcessLogListKW::AddLogRecord(const QString& AText, const QString& ADateTime,
                                     TProcessLogHistoryDisplayTypeKW ALogType)
{
    FRecords.push_back({AText, ADateTime, ALogType});
}

void TProcessLogListKW::GetLogAsText(const QString& AHeader, bool ANoDateTime, QStringList& AText) const
{
    S_ProcessLogHistoryToText(FRecords, AHeader, ANoDateTime, AText);
}

// Counts warnings alone; a list that holds only errors answers false.
bool TProcessLogListKW::HasWarnings() const
{
    return HasKind(FRecords, Kind::hdtWarning);
}
bool TProcessLogListKW::HasErrors() const
{
    return HasKind(FRecords, Kind::hdtError);
}

// --- TProcessLogKW ---

TProcessLogKW::TProcessLogKW()
    : FLogFileName(S_WritableExeFolder() + QStringLiteral("Log01.txt")),
      FForm(std::make_unique<TfrmProcessLogKW>(*this))
{
    SetTitle(QStringLiteral("Process progress"));
    SetMainAreaTitle(QStringLiteral("Main process"));
    SetSubAreaTitle(QStringLiteral("Sub process"));
    SetHistoryTitle(QStringLiteral("History"));
    SetProgressTitle(QStringLiteral("Progress"));
}

// Defined where the form's header is included, because the unique_ptr needs the complete form type
// to delete it.
TProcessLogKW::~TProcessLogKW() = default;

// Logging without a window implies no modal boxes either. Switching propLogWithoutForm also
// switches the place where history is written and read, and entries already recorded are not
// carried over, so choose it before the first entry.
void TProcessLogKW::SetOptions(TProcessLogOptionsKW AOptions)
{
    if (AOptions.Contains(Opt::propLogWithoutForm))
        AOptions.Include(Opt::propNeverGetModal);
    FOptions = AOptions;
}

bool TProcessLogKW::UsesForm() const
{
    return FForm && !FOptions.Contains(Opt::propLogWithoutForm);
}

// Keeps a visible window painted and responsive while the process occupies the thread. Event
// handlers run inside this call, so the status or the texts may have changed when a setter
// returns. Without a visible window no events are handled here.
void TProcessLogKW::LetMessagesThrough() const
{
    if (UsesForm() && FForm->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, MaxEventMSecs);
}

QString TProcessLogKW::Title() const
{
    return UsesForm() ? FForm->windowTitle() : FTitle;
}

// The title is also kept in FTitle, so that the header of the history text has one when no window
// is used.
void TProcessLogKW::SetTitle(const QString& AValue)
{
    FTitle = AValue;
    if (!UsesForm())
        return;
    FForm->setWindowTitle(AValue);
    LetMessagesThrough();
}

QString TProcessLogKW::FormText(QLabel* TfrmProcessLogKW::*ALabel) const
{
    return UsesForm() ? (FForm.get()->*ALabel)->text() : QString();
}

// Without a window the value is dropped, not stored for later, and FormText then returns an empty
// string.
void TProcessLogKW::SetFormText(QLabel* TfrmProcessLogKW::*ALabel, const QString& AValue)
{
    if (!UsesForm())
        return;
    (FForm.get()->*ALabel)->setText(AValue);
    LetMessagesThrough();
}

QString TProcessLogKW::MainAreaTitle() const
{
    return FormText(&TfrmProcessLogKW::lblMainProcess);
}
void TProcessLogKW::SetMainAreaTitle(const QString& AValue)
{
    SetFormText(&TfrmProcessLogKW::lblMainProcess, AValue);
}
QString TProcessLogKW::SubAreaTitle() const
{
    return FormText(&TfrmProcessLogKW::lblSubProcess);
}
void TProcessLogKW::SetSubAreaTitle(const QString& AValue)
{
    SetFormText(&TfrmProcessLogKW::lblSubProcess, AValue);
}
QString TProcessLogKW::HistoryTitle() const
{
    return FormText(&TfrmProcessLogKW::pnlHistoryTitle);
}
void TProcessLogKW::SetHistoryTitle(const QString& AValue)
{
    SetFormText(&TfrmProcessLogKW::pnlHistoryTitle, AValue);
}
QString TProcessLogKW::ProgressTitle() const
{
    return FormText(&TfrmProcessLogKW::pnlProgressHeader);
}
void TProcessLogKW::SetProgressTitle(const QString& AValue)
{
    SetFormText(&TfrmProcessLogKW::pnlProgressHeader, AValue);
}

QString TProcessLogKW::Description() const
{
    return FormText(&TfrmProcessLogKW::lblDescription);
}

void TProcessLogKW::SetDescription(const QString& AValue)
{
    if (!UsesForm())
        return;
    FForm->lblDescription->setText(AValue);
    FForm->pnlDescription->setVisible(!AValue.isEmpty());
    LetMessagesThrough();
}

TStdAnimationKW TProcessLogKW::AVI_Type() const
{
    return UsesForm() ? FForm->Animate->CommonAVI() : TStdAnimationKW::saNone;
}

void TProcessLogKW::SetAVI_Type(TStdAnimationKW AValue)
{
    if (!UsesForm())
        return;
    FForm->Animate->SetCommonAVI(AValue);
    LetMessagesThrough();
}

QString TProcessLogKW::AVIFileName() const
{
    return UsesForm() ? FForm->Animate->FileName() : QString();
}

void TProcessLogKW::SetAVIFileName(const QString& AValue)
{
    if (!UsesForm())
        return;
    FForm->Animate->SetFileName(AValue);
    LetMessagesThrough();
}

int TProcessLogKW::FormWidth() const
{
    return UsesForm() ? FForm->width() : 0;
}

// The history's first column takes up the whole difference: going from 600 to 700 wide turns a
// column of 400 into 500. When shrinking it stops at 0 instead of going negative.
void TProcessLogKW::SetFormWidth(int AValue)
{
    if (!UsesForm())
        return;
    const int delta = AValue - FForm->width();
    FForm->resize(AValue, FForm->height());
    FForm->lvHistory->setColumnWidth(0, std::max(0, FForm->lvHistory->columnWidth(0) + delta));
    LetMessagesThrough();
}

// Panels and texts are set up from the options before ShowForm, so options changed later in a run
// do not alter the visible areas until the next call. Earlier history entries stay; ResetProcess
// is what removes them.
void TProcessLogKW::RunProcess()
{
    if (UsesForm()) {
        TfrmProcessLogKW& f = *FForm;
        const bool progress = FOptions.Contains(Opt::propProgressVisible);
        const bool sub = FOptions.Contains(Opt::propSubAreaVisible);
        f.pnlDescription->setVisible(!f.lblDescription->text().isEmpty());
        f.pnlProgressHeader->setVisible(progress);
        f.pnlProgress->setVisible(progress);
        f.lblMainText->setText(Dots);
        f.lblSubText->setText(Dots);
        f.lblSubProcess->setVisible(sub);
        f.lblSubText->setVisible(sub);
        f.pnlAVI->setVisible(FOptions.Contains(Opt::propAVIVisible));
        if (FOptions.Contains(Opt::propAVIVisible))
            f.Animate->Play();
        f.ShowRunning(true);
        f.pnlHistory->setVisible(FOptions.Contains(Opt::propHistoryVisible));
        f.pnlButton->setVisible(FOptions.Contains(Opt::propCanCancel));
    }
    // Set before the first history entry, because adding one can handle events, and their handlers
    // would otherwise still meet the previous status.
    FStatus = TProcessLogStatusKW::prstRunning;
    if (!FOptions.Contains(Opt::propNoStartEndProcessToHist))
        AddHistoryInfoText(QStringLiteral("Process started"));
    if (!UsesForm())
        return;
    FForm->ShowResultPicture(false);
    // Changing a window flag recreates the native window, so it is touched only when it changes.
    const bool onTop = FOptions.Contains(Opt::propStayOnTop) && !S_IsDebuggerPresent();
    if (FForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        FForm->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Needed even if the window was already open, since Qt hides a widget when its window flags
    // change.
    FForm->ShowForm();
    LetMessagesThrough();
}

// Common end of a run. It records and shows the outcome but does not stop the work itself: after a
// cancel, the running code has to look at the status and return.
void TProcessLogKW::EndProcess(TProcessLogStatusKW AStatus, const QString& AText)
{
    const bool finished = AStatus == TProcessLogStatusKW::prstFinished;
    FStatus = AStatus;
    // A cancel or an abort is recorded even with propNoStartEndProcessToHist, and as an error
    // entry, so HasErrors is true after a user cancel as well.
    if (!finished)
        AddHistoryErrorText(AText);
    else if (!FOptions.Contains(Opt::propNoStartEndProcessToHist))
        AddHistoryInfoText(AText);
    if (!UsesForm())
        return;
    FForm->ShowResultPicture(!finished);
    FForm->lblSubText->setText(Dots);
    FForm->lblMainText->setText(AText);
    // A window that shows the end of the process no longer shows work in progress.
    FForm->Animate->Stop();
    FForm->pnlAVI->setVisible(false);
    FForm->ShowRunning(false, finished);
    // RunProcess hides the button panel when propCanCancel is off; at the end it is shown in
    // either case.
    FForm->pnlButton->setVisible(true);
    FForm->ShowForm();
}

void TProcessLogKW::FinishAndDisplayResults()
{
    EndProcess(TProcessLogStatusKW::prstFinished, QStringLiteral("Process finished"));
}

// Without propCanCancel the request is ignored and the run keeps its status.
void TProcessLogKW::UserCancelProcess()
{
    if (FOptions.Contains(Opt::propCanCancel))
        EndProcess(TProcessLogStatusKW::prstUserCanceled, QStringLiteral("Process canceled by user"));
}

void TProcessLogKW::ErrorAbortProcess()
{
    EndProcess(TProcessLogStatusKW::prstProcessError, QStringLiteral("Process aborted by error"));
}

// Returns to the initial status with an empty history. Options, titles and description are kept
// for the next run.
void TProcessLogKW::ResetProcess()
{
    FStatus = TProcessLogStatusKW::prstInit;
    if (FLogList)
        FLogList->ClearLog();
    if (!UsesForm())
        return;
    FForm->ShowResultPicture(false);
    FForm->ClearHistory();
    FForm->lblMainText->setText(Dots);
    FForm->lblSubText->setText(Dots);
    LetMessagesThrough();
}

void TProcessLogKW::HideProcessForm()
{
    if (UsesForm())
        FForm->HideForm();
}

void TProcessLogKW::SetMainAreaText(const QString& AText)
{
    if (FOptions.Contains(Opt::propMainAreaToHist))
        AddHistoryInfoText(AText);
    if (!UsesForm())
        return;
    // A new main step makes the old sub text outdated, while repeating the same main text keeps
    // it. The comparison must come before the label is overwritten: going from "Table A" to "Table
    // B" resets the sub text to "...", a second "Table A" does not.
    if (AText != FForm->lblMainText->text())
        FForm->lblSubText->setText(Dots);
    FForm->lblMainText->setText(AText);
    LetMessagesThrough();
}

void TProcessLogKW::SetSubAreaText(const QString& AText)
{
    // The two leading spaces indent sub steps below the main steps in the history.
    if (FOptions.Contains(Opt::propSubAreaToHist))
        AddHistoryInfoText(QStringLiteral("  ") + AText);
    if (!UsesForm())
        return;
    FForm->lblSubText->setText(AText);
    LetMessagesThrough();
}

// All history entries pass through here. The record list is created with the first entry logged
// without a window, so a null FLogList simply means an empty history.
void TProcessLogKW::AddHistoryLine(const QString& AText, const QString& ADateTime,
                                   TProcessLogHistoryDisplayTypeKW AType)
{
    if (!UsesForm()) {
        if (!FLogList)
            FLogList = std::make_unique<TProcessLogListKW>();
        FLogList->AddLogRecord(AText, ADateTime, AType);
        return;
    }
    FForm->AddHistoryRow(AText, ADateTime, AType);
    LetMessagesThrough();
}

void TProcessLogKW::AddHistoryText(const QString& AText, TProcessLogHistoryDisplayTypeKW AType)
{
    AddHistoryLine(AText, TimeStamp(), AType);
}

void TProcessLogKW::AddHistoryErrorText(const QString& AText)
{
    AddHistoryText(AText, Kind::hdtError);
}
void TProcessLogKW::AddHistoryInfoText(const QString& AText)
{
    AddHistoryText(AText, Kind::hdtNormal);
}
void TProcessLogKW::AddHistoryWarningText(const QString& AText)
{
    AddHistoryText(AText, Kind::hdtWarning);
}

// Writes the status straight to the sub label, so unlike SetSubAreaText it never reaches the
// history, even with propSubAreaToHist. Without a window the status text is lost and only a
// non-empty log text is kept.
void TProcessLogKW::AddHistoryInfoStatusText(const QString& AAddLogText, const QString& AStatusText)
{
    if (UsesForm()) {
        FForm->lblSubText->setText(AStatusText);
        LetMessagesThrough();
    }
    if (!AAddLogText.isEmpty())
        AddHistoryInfoText(AAddLogText);
}

// Returns a copy, so callers may go through it while new entries arrive; HasWarnings and HasErrors
// make such a copy on every call.
std::vector<TProcessLogRecordKW> TProcessLogKW::HistoryRecords() const
{
    if (UsesForm())
        return FForm->HistoryRecords();
    return FLogList ? FLogList->LogRecords() : std::vector<TProcessLogRecordKW>{};
}

bool TProcessLogKW::HasWarnings() const
{
    return HasKind(HistoryRecords(), Kind::hdtWarning);
}
bool TProcessLogKW::HasErrors() const
{
    return HasKind(HistoryRecords(), Kind::hdtError);
}

void TProcessLogKW::GetHistoryText(QStringList& AText) const
{
    const std::vector<TProcessLogRecordKW> records = HistoryRecords();
    // The window writes no header for an empty history; the window-less list always does.
    if (!UsesForm() || !records.empty())
        S_ProcessLogHistoryToText(records, Title(), FOptions.Contains(Opt::propSaveHistoryNoDateTime), AText);
}

QString TProcessLogKW::HistoryTextAsString() const
{
    QStringList lines;
    GetHistoryText(lines);
    return S_JoinLinesCrLf(lines);
}

// Reads text made by GetHistoryText and adds its entries to the existing history.
// propSaveHistoryNoDateTime must be set as it was when the text was written, since it decides
// where an entry is cut. With stamps, "E 05.03.24 14:07:09 Disk full" gives kind E, the 17
// characters from index 2 as stamp and "Disk full" from index 20; without them the text starts at
// index 2.
void TProcessLogKW::SetHistoryText(const QStringList& AText)
{
    const bool noStamp = FOptions.Contains(Opt::propSaveHistoryNoDateTime);
    std::optional<Kind> kind;
    QString entry;
    auto flush = [&] {
        if (!kind)
            return;
        if (noStamp)
            AddHistoryLine(entry.mid(StampPos), QString(), *kind);
        else
            AddHistoryLine(entry.mid(TextPos), entry.mid(StampPos, StampLen), *kind);
    };
    // An entry is held back until the next one begins, because lines without a kind prefix still
    // belong to it. Lines before the first entry, such as the header, are skipped.
    for (const QString& line : AText) {
        if (const std::optional<Kind> k = KindOfEntry(line)) {
            flush();
            kind = k;
            entry = line;
        } else if (kind) {
            entry += QStringLiteral("\r\n") + line;
        }
    }
    // The last entry has no successor to trigger its output.
    flush();
}

// QSaveFile replaces the target only on commit, which is reached only after a complete write, so a
// failure leaves an existing file as it was.
void TProcessLogKW::WriteHistoryFile(const QString& AFileName) const
{
    const QByteArray bytes = HistoryTextAsString().toUtf8();
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ::SchemabankErrorFmt(QStringLiteral("Cannot write file \"%s\": %s"), {AFileName, file.errorString()});
}

// Without Ask the log goes to FLogFileName with no dialog; a cancelled dialog writes nothing. The
// folder is remembered only after a successful write.
void TProcessLogKW::SaveHistory(bool Ask)
{
    QString fileName = FLogFileName;
    if (Ask) {
        // The log's own name, offered in the folder the user saved a log in last (not the program's folder).
        QFileDialog dialog(UsesForm() ? FForm.get() : nullptr, QString(),
                           S_LastUsedFolder(QStringLiteral("ProcessLog")) + u'/' + QFileInfo(FLogFileName).fileName(),
                           QStringLiteral("Log files (*.txt);;All files (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (S_ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        fileName = dialog.selectedFiles().constFirst();
    }
    try {
        WriteHistoryFile(fileName);
        if (Ask)
            S_RememberUsedFolder(QStringLiteral("ProcessLog"), fileName);
    } catch (const std::exception& e) {
        // This is the log's own S_EBox, so the failure also becomes a history entry, and no box
        // appears under propNeverGetModal.
        S_EBox(QString::fromUtf8(e.what()));
    }
}

// The entry is made first, so it is in the history whether or not a box follows. The leading :: is
// essential: without it the method would call itself endlessly.
void TProcessLogKW::S_IBox(const QString& AText)
{
    AddHistoryInfoText(AText);
    if (!FOptions.Contains(Opt::propNeverGetModal))
        ::S_IBox(AText);
}

void TProcessLogKW::S_EBox(const QString& AText)
{
    AddHistoryErrorText(AText);
    if (!FOptions.Contains(Opt::propNeverGetModal))
        ::S_EBox(AText);
}

void TProcessLogKW::S_WBox(const QString& AText)
{
    AddHistoryWarningText(AText);
    if (!FOptions.Contains(Opt::propNeverGetModal))
        ::S_WBox(AText);
}

void TProcessLogKW::S_IBoxRes(const QString& Format, const QVariantList& Args)
{
    S_IBox(S_BoxFormat(Format, Args));
}
void TProcessLogKW::S_EBoxRes(const QString& Format, const QVariantList& Args)
{
    S_EBox(S_BoxFormat(Format, Args));
}
void TProcessLogKW::S_WBoxRes(const QString& Format, const QVariantList& Args)
{
    S_WBox(S_BoxFormat(Format, Args));
}

// Records the text before handing it to the global function, so the history has the reason even if
// that call does not return normally.
void TProcessLogKW::SchemabankError(const QString& AText)
{
    AddHistoryErrorText(AText);
    ::SchemabankError(AText);
}

void TProcessLogKW::SchemabankErrorFmt(const QString& Format, const QVariantList& Args)
{
    SchemabankError(S_SafeFormat(Format, Args));
}

void TProcessLogKW::SchemabankDBError(const QString& AText, const std::exception& AE)
{
    SchemabankError(AText + QStringLiteral("\r\n") + QString::fromUtf8(AE.what()));
}

// Under propNeverGetModal the error is only recorded and the caller carries on, unlike
// SchemabankDBError, which always passes it on. The global function is called directly because the
// member of that name would add a second entry.
void TProcessLogKW::ShowSchemabankDBError(const QString& AText, const std::exception& AE)
{
    const QString text = AText + QStringLiteral("\r\n") + QString::fromUtf8(AE.what());
    AddHistoryErrorText(text);
    if (!FOptions.Contains(Opt::propNeverGetModal))
        ::SchemabankError(text);
}
