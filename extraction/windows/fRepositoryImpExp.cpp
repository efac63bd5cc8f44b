/*
 * Drives a repository export or import from one dialog, on the GUI thread. Init creates the
 * extractor for the mode and hooks it to the log tree; until then Start does nothing. A start
 * makes a test run and, if that is clean, the real run, both with the same extractor and the same
 * log list. The log tree's callbacks are the window's only foothold inside a run: they refresh the
 * labels, let pending clicks through and turn a requested stop into an exception. The extractor's
 * running and terminated flags decide what the button does and whether the dialog may close.
 */
#include "fRepositoryImpExp.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "dataaware/kwSqlobj.h"
#include "dmTalvex.h"
#include "logging/kwLogTree.h"
#include "repository/RepositoryImpExp.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwDateTime.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// "Terminated by the user" travels as an exception through the running step.
class ERepoImpExpTerminated : public ESchemabankError
{
public:
    using ESchemabankError::ESchemabankError;
};

QString FileSafeRepoName(const TTalvexRepoSetting* ARepository)
{
    return S_TextToFileName(ARepository ? ARepository->Name : QString());
}

// Without a repository the code is empty, so a file name built with it has two underscores in a
// row before its time stamp.
QString ServerCode(const TTalvexRepoSetting* ARepository)
{
    return ARepository ? S_SQLServerTypeShortId(ARepository->RepoServerType) : QString();
}

// Joins folder and name with a single separator. On Windows, C:\Data and a.zip give C:/Data/a.zip;
// an empty folder gives the bare name a.zip.
QString WithFolder(const QString& AFolder, const QString& AName)
{
    if (AFolder.isEmpty())
        return AName;
    return QDir(QDir::fromNativeSeparators(AFolder)).filePath(AName);
}

// Called both when a file is chosen in the dialog and when a run starts, so a path typed by hand
// is remembered too. Whether the folder exists is not checked here; ImpExpFolder does that when it
// reads the value back.
void RememberImpExpPath(const QString& AFileName)
{
    // A name without its folder is refused by the run; the working folder it would point to is no choice.
    if (!TalvexProgSetting || AFileName.isEmpty() || QFileInfo(QDir::fromNativeSeparators(AFileName)).isRelative())
        return;
    TalvexProgSetting->RepoImpExpPath = QFileInfo(AFileName).absolutePath();
    // The call takes no argument, so the setting has to be assigned before it.
    TalvexProgSetting->WriteToReg_Options_Pref_RepoImpExpPath();
}

} // namespace

TfrmRepositoryImpExp::TfrmRepositoryImpExp(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmRepositoryImpExp"));
    setWindowTitle(QStringLiteral("Repository Import / Export"));
    auto* root = new QVBoxLayout(this);

    gbImpExpFileName = new TGroupBoxKW(this);
    gbImpExpFileName->setObjectName(QStringLiteral("gbImpExpFileName"));
    gbImpExpFileName->SetCaption(QStringLiteral("FileName"));
    auto* file = new QHBoxLayout(gbImpExpFileName);
    edtFieldName = new QLineEdit(gbImpExpFileName);
    edtFieldName->setObjectName(QStringLiteral("edtFieldName"));
    edtFieldName->setMinimumWidth(edtFieldName->fontMetrics().averageCharWidth() * 70);
    file->addWidget(edtFieldName, 1);
    btnFileNameSelect = new QToolButton(gbImpExpFileName);
    btnFileNameSelect->setObjectName(QStringLiteral("btnFileNameSelect"));
    btnFileNameSelect->setIcon(S_ThemeIcon(QStringLiteral("document-open")));
    btnFileNameSelect->setAutoRaise(true);
    btnFileNameSelect->setToolTip(QStringLiteral("Select the file"));
    file->addWidget(btnFileNameSelect);
    root->addWidget(gbImpExpFileName);
    connect(btnFileNameSelect, &QToolButton::clicked, this,
            [this] { S_ShowErrors([this] { btnFileNameSelectClick(); }); });

    gbProcessStatus = new TGroupBoxKW(this);
    gbProcessStatus->setObjectName(QStringLiteral("gbProcessStatus"));
    gbProcessStatus->SetCaption(QStringLiteral("Process Status"));
    auto* status = new QVBoxLayout(gbProcessStatus);
    lblStep = new QLabel(QStringLiteral("-"), gbProcessStatus);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus = new QLabel(QStringLiteral("-"), gbProcessStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* l : {lblStep, lblStatus})
        S_SetRunningTextLook(*l);
    status->addWidget(lblStep);
    status->addWidget(lblStatus);
    LogTree = new TLogTreeKW(gbProcessStatus);
    LogTree->setObjectName(QStringLiteral("LogTree"));
    LogTree->ExpandLevel = 1;
    LogTree->ExpandAndCollapseLevel = 10;
    LogTree->setMinimumHeight(LogTree->fontMetrics().height() * 16);
    status->addWidget(LogTree, 1);
    root->addWidget(gbProcessStatus, 1);

    mnuPopLogTree = new QMenu(this);
    mnuPopLogTree->setObjectName(QStringLiteral("mnuPopLogTree"));
    QAction* exportLog =
        mnuPopLogTree->addAction(S_ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Export Log ..."));
    exportLog->setObjectName(QStringLiteral("mnuExportLogTree"));
    connect(exportLog, &QAction::triggered, this, [this] { S_ShowErrors([this] { mnuExportLogTreeClick(); }); });
    LogTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position comes in viewport coordinates. Mapping it from the tree
    // itself would shift the menu by the frame and header.
    connect(LogTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { mnuPopLogTree->exec(LogTree->viewport()->mapToGlobal(APos)); });

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    // The action role neither accepts nor rejects the dialog, so the window stays open through the
    // run and its log can be read afterwards.
    butStart = buttons->addButton(QStringLiteral("Start"), QDialogButtonBox::ActionRole);
    butStart->setObjectName(QStringLiteral("butStart"));
    butStart->setIcon(S_ThemeIcon(QStringLiteral("media-playback-start")));
    butStart->setDefault(true);
    btnCancel = buttons->addButton(QDialogButtonBox::Close);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("Close"));
    root->addWidget(buttons);
    connect(butStart, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { butStartStopClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Builds the text of a node from title, start time, duration and a message mark. An entry
    // titled Load that started at 14:05:09, took 75000 ms and has a message reads "Load 14:05:09
    // [00:01:15] !Msg!". Below 1000 ms the duration is left out, as it would show as 00:00:00.
    LogTree->OnGetLogTreeNodeText = [](TLogTreeMessageKW* m, QString& text) {
        if (!m)
            return;
        text = m->LogTitle() + u' ' + S_DateTimeToQDateTime(m->StartDate()).toString(QStringLiteral("hh:mm:ss"));
        if (m->DurationInMilliSec() >= 1000)
            text += QStringLiteral(" [") +
                    QTime(0, 0).addMSecs(int(m->DurationInMilliSec())).toString(QStringLiteral("hh:mm:ss")) + u']';
        if (!m->LogMessage().isEmpty())
            text += QStringLiteral(" !Msg!");
    };
    // CheckTerminated may throw out of this callback into the running step, so it comes last,
    // after the label is set.
    LogTree->OnUpdateStatusText = [this](const QString& AText) {
        lblStatus->setText(AText);
        CheckTerminated();
    };
    LogTree->OnChangeLogs = [this](TLogTreeMessageKW* m) {
        // Only process entries of the top levels, up to 2, become the step headline; deeper ones
        // leave it as it is. The status line is cleared with it because its text belonged to the
        // step before.
        if (m && m->LogType() == TLogTreeMessageTypeKW::lttProcessLog && m->LogLevel() <= 2) {
            lblStep->setText(m->LogTitle());
            lblStatus->clear();
        }
        CheckTerminated();
    };
}

// Members are destroyed before the child widgets, so the tree outlives FExtractor and must not
// keep a pointer to its list. The callbacks go first because they capture this window and
// SetLogList could still call them.
TfrmRepositoryImpExp::~TfrmRepositoryImpExp()
{
    // The tree lets go of the extractor's list before the extractor goes.
    LogTree->OnUpdateStatusText = nullptr;
    LogTree->OnChangeLogs = nullptr;
    LogTree->SetLogList(nullptr);
}

QString TfrmRepositoryImpExp::ModeText() const
{
    switch (FMode) {
    case TRepositoryImpExpMode::RepoImpExpMode_Export:
        return QStringLiteral("Export");
    case TRepositoryImpExpMode::RepoImpExpMode_Import:
        return QStringLiteral("Import");
    }
    // Both modes return above; this line only serves a value outside the enum.
    return QStringLiteral("?");
}

// Must run before the window is of use. ARepository is kept as a plain pointer, not copied, so it
// has to outlive the window; null means the open repository.
void TfrmRepositoryImpExp::Init(TRepositoryImpExpMode AMode, const TTalvexRepoSetting* ARepository,
                                TRunConnectedKW ARunConnected)
{
    FMode = AMode;
    FRepository = ARepository;
    FRunConnected = std::move(ARunConnected);
    const QString mode = ModeText();
    const bool exporting = AMode == TRepositoryImpExpMode::RepoImpExpMode_Export;
    setWindowTitle(QStringLiteral("Repository ") + mode);
    gbImpExpFileName->SetCaption(
        mode + (exporting ? QStringLiteral(" Repository to File") : QStringLiteral(" Repository from File")));
    gbProcessStatus->SetCaption(mode + QStringLiteral(" Status"));
    // The assignment below deletes an extractor left from an earlier Init, so the tree has to drop
    // that one's list first.
    LogTree->SetLogList(nullptr);
    if (exporting)
        FExtractor = std::make_unique<TExtractorRepositoryExport>();
    else
        FExtractor = std::make_unique<TExtractorRepositoryImport>();
    LogTree->SetLogList(&FExtractor->LogTreeMessageList());
    // Keeps the button in step with the run: whenever the extractor reports its status, the
    // caption switches between Start and Stop.
    FExtractor->OnSyncGUIToExtractorStatus = [this](TExtractorBase*) { UpdateButtonCaption(); };
    // Only an export gets a proposed name; an import has to be given an existing archive.
    // Repository() relies on FRepository, set above.
    if (exporting)
        S_SetOfferedPath(*edtFieldName, DefaultExportFileName(Repository()));
    UpdateButtonCaption();
}

// The fallback is looked up at each call, so a window without its own repository follows whichever
// one is open. The result can still be null, which the file name helpers accept.
const TTalvexRepoSetting* TfrmRepositoryImpExp::Repository() const
{
    return FRepository ? FRepository : TalvexRepoSetting;
}

QString TfrmRepositoryImpExp::ImpExpFolder()
{
    const QString last = TalvexProgSetting ? QDir::fromNativeSeparators(TalvexProgSetting->RepoImpExpPath) : QString();
    // A remembered folder that was deleted or is on a missing drive fails isDir, and the next
    // choice is tried.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return QFileInfo(last).absoluteFilePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// The time stamp is local time down to the second with 24-hour hours, so proposals for one
// repository sort by age and differ unless made within the same second.
QString TfrmRepositoryImpExp::DefaultExportFileName(const TTalvexRepoSetting* ARepository)
{
    // A full path: an archive name alone is refused by the export ("No valid file path found!").
    const QString name =
        QStringLiteral("Talvex_RepoImpExp_") + FileSafeRepoName(ARepository) + u'_' + ServerCode(ARepository) + u'_' +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".zip");
    return WithFolder(ImpExpFolder(), name);
}

// Counts the tables one by one and sums them. With 120 rows in DD_TABLE, 3400 in DD_FIELD and 80
// elsewhere, the text says 3600 rows (120 tables with 3400 fields).
QString TfrmRepositoryImpExp::ImportConfirmationText()
{
    qint64 rows = 0;
    // -1 means not counted, which differs from an empty table: two zeros are still shown, while a
    // missing count drops the whole bracket.
    qint64 tables = -1;
    qint64 fields = -1;
    if (dmFrmTalvex && dmFrmTalvex->dbRepo().Connected()) {
        for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
            try {
                TADxQueryKW q;
                q.SetConnection(&dmFrmTalvex->dbRepo());
                q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM ") + table);
                q.Open();
                const qint64 n = q.Fields()[0].AsString().toLongLong();
                rows += n;
                if (table == QLatin1String("DD_TABLE"))
                    tables = n;
                else if (table == QLatin1String("DD_FIELD"))
                    fields = n;
            } catch (const std::exception&) {
                // A table the repository lacks holds nothing that the import could destroy.
            }
        }
    }
    const QString name = TalvexRepoSetting ? TalvexRepoSetting->Name : QString();
    QString text = QStringLiteral("The import replaces the whole content of the repository ") + name +
                   QStringLiteral(".\r\nIt now holds %1 rows").arg(rows);
    if (tables >= 0 && fields >= 0)
        text += QStringLiteral(" (%1 tables with %2 fields)").arg(tables).arg(fields);
    text += QStringLiteral(", which will be deleted.\r\n\r\nDo you really want to start the Import?");
    return text;
}

void TfrmRepositoryImpExp::UpdateButtonCaption()
{
    const bool running = FExtractor && FExtractor->IsRunning();
    butStart->setText((running ? QStringLiteral("Stop ") : QStringLiteral("Start ")) + ModeText());
    butStart->setIcon(S_ThemeIcon(running ? QStringLiteral("process-stop") : QStringLiteral("media-playback-start")));
}

// Called from the log tree's callbacks, so a stop takes effect at the next log or status change,
// not at the click. The exception then unwinds the step that caused the change.
void TfrmRepositoryImpExp::CheckTerminated()
{
    // Outside a run nothing is let through, so a second start cannot begin inside the clearing of the log.
    if (!FExtractor || !FExtractor->IsRunning())
        return;
    // Raised once: the entries that the end of the stopped run adds must not raise it again.
    if (FExtractor->IsTerminated() && !FTerminationRaised) {
        FTerminationRaised = true;
        throw ERepoImpExpTerminated(FExtractor->ProcessDescriptionText() + QStringLiteral(" flagged as terminated"));
    }
    // The run occupies the GUI thread, so without this the window would not repaint and a click on
    // Stop would not arrive until the run was over.
    QCoreApplication::processEvents();
}

// Runs before the test and again before the real run, so the highest result and the error texts
// read afterwards belong to the latest run alone.
void TfrmRepositoryImpExp::ClearRun()
{
    FExtractor->LogTreeMessageList().Clear();
    lblStep->clear();
    lblStatus->clear();
}

void TfrmRepositoryImpExp::btnFileNameSelectClick()
{
    TFileDialogRequestKW r;
    const QString folder = ImpExpFolder();
    r.DefaultExt = QStringLiteral("zip");
    if (FMode == TRepositoryImpExpMode::RepoImpExpMode_Export) {
        r.Kind = TFileDialogKindKW::fdkSave;
        r.Title = QStringLiteral("Export Repository as ...");
        r.NameFilters = S_FileDialogNameFilters(QStringLiteral("Zipped Repository Export File|*.zip"));
        r.FileName = edtFieldName->text();
        // An export reopens at the file already in the field, whereas an import always starts in
        // the remembered folder.
        r.Directory = r.FileName.isEmpty() ? folder : QFileInfo(r.FileName).absolutePath();
    } else {
        r.Kind = TFileDialogKindKW::fdkOpen;
        r.Title = QStringLiteral("Import Repository from ...");
        r.NameFilters = S_FileDialogNameFilters(
            QStringLiteral("Zipped Repository File (*.zip)|*.zip|Repository File (*.exp)|*.exp"));
        r.Directory = folder;
    }
    const std::optional<QString> chosen = S_RunFileDialog(r);
    if (!chosen)
        return;
    edtFieldName->setText(*chosen);
    RememberImpExpPath(*chosen);
}

// One button both starts and stops. During a run the click comes in through processEvents in
// CheckTerminated, nested inside the first click's call, so this branch must return without
// starting anything.
void TfrmRepositoryImpExp::butStartStopClick()
{
    if (!FExtractor)
        return;
    if (FExtractor->IsRunning()) {
        // A second click on Stop changes nothing; the request is already pending.
        if (!FExtractor->IsTerminated())
            FExtractor->Terminate();
        return;
    }
    const QString fileName = edtFieldName->text().trimmed();
    FExtractor->SetFileName(fileName);
    RememberImpExpPath(fileName);
    // With a connector, the test, the confirmation and the real run all happen inside its one
    // call, as RunStart covers the three.
    if (FRunConnected)
        FRunConnected([this] { RunStart(); });
    else
        RunStart();
}

void TfrmRepositoryImpExp::RunStart()
{
    // A stop that ends a run outside its steps ends it all the same; the log tells.
    auto run = [this](bool ATest) {
        ClearRun();
        FTerminationRaised = false;
        try {
            if (ATest)
                FExtractor->RunTest();
            else
                FExtractor->RunExtract();
        } catch (const ERepoImpExpTerminated&) {
            return false;
        }
        // A stop may also end the run without the exception getting this far, so the flag is asked
        // as well.
        return !FExtractor->IsTerminated();
    };
    // A failure is said with its reason, not only marked deep in the log tree.
    const auto failed = [this] {
        const QString reasons = FExtractor->LogTreeMessageList().FirstErrorsText();
        return FExtractor->ProcessDescriptionText() +
               QStringLiteral(" finished with errors or warnings, please check the log!") +
               (reasons.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reasons);
    };
    // A stop or anything worse than information ends the start here, before the real run has
    // touched the repository or written the export.
    if (!run(true) || FExtractor->LogTreeMessageList().HighestLogResult() > TLogTreeMessageResultKW::ltrInfo) {
        S_WBox(failed());
        return;
    }
    // The archive proved sound; the user still decides whether the repository's content goes.
    if (FMode == TRepositoryImpExpMode::RepoImpExpMode_Import && S_WDBoxYesNoDefNo(ImportConfirmationText()) != mrYes)
        return;

    // The return value is not needed: the highest result in the log decides which box follows.
    run(false);
    if (FExtractor->LogTreeMessageList().HighestLogResult() == TLogTreeMessageResultKW::ltrInfo)
        S_IBox(FExtractor->ProcessDescriptionText() + QStringLiteral(" finished successfully"));
    else
        S_WBox(failed());
}

void TfrmRepositoryImpExp::mnuExportLogTreeClick()
{
    if (!FExtractor)
        return;
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkSave;
    r.Title = QStringLiteral("Save Export/Import Log as XML");
    r.DefaultExt = QStringLiteral("xml");
    r.NameFilters = S_FileDialogNameFilters(QStringLiteral("xml|*.xml"));
    const QString last = TalvexProgSetting ? TalvexProgSetting->LastRepoImpExpLogPath : QString();
    r.Directory = last.isEmpty() ? QDir::homePath() : last;
    r.FileName = WithFolder(r.Directory, QStringLiteral("Talvex_RepoImpExp_Log_") + FileSafeRepoName(Repository()) +
                                             u'_' + ServerCode(Repository()) + u'_' +
                                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                                             QStringLiteral(".xml"));
    const std::optional<QString> chosen = S_RunFileDialog(r);
    if (!chosen)
        return;
    // The folder is remembered only after the write, so an exception from it leaves the previous
    // folder in place. It is a setting of its own, apart from the archive folder.
    FExtractor->LogTreeMessageList().WriteToXMLFile(*chosen);
    if (TalvexProgSetting) {
        TalvexProgSetting->LastRepoImpExpLogPath = QFileInfo(*chosen).absolutePath();
        TalvexProgSetting->WriteToReg_Options_Pref_LastRepoImpExpLogPath();
    }
    S_IBox(QStringLiteral("XML ") + QuotedStr(*chosen) + QStringLiteral(" written"));
}

// Close button, Escape and the title bar all reach QDialog through reject and then done, so this
// one check covers them. Closing during a run would let the window and its extractor be destroyed
// under the code still executing.
void TfrmRepositoryImpExp::done(int r)
{
    if (FExtractor && FExtractor->IsRunning())
        return;
    QDialog::done(r);
}

void ShowRepositoryImpExpModal(bool AImport, const TTalvexRepoSetting& ARepository,
                               const TRunConnectedKW& ARunConnected)
{
    TfrmRepositoryImpExp window(QApplication::activeWindow());
    window.Init(AImport ? TRepositoryImpExpMode::RepoImpExpMode_Import : TRepositoryImpExpMode::RepoImpExpMode_Export,
                &ARepository, ARunConnected);
    S_ShowModal(window);
}
