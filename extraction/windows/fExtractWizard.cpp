/*
 * Leads the user from checking the source system, through the steps, languages and SAP options, to
 * a test and then the real extraction. The constructor builds and wires the pages; Init ties them
 * to the open repository and makes the extractor that does the work. The step and language lists
 * are views of the extractor's own lists, row for row, and ticks are written straight back there.
 * ExtractSettingsChanged discards a passed test, without which Start Extract stays disabled. A run
 * occupies the click handler until it ends, while the log tree's callbacks keep the window alive
 * and turn a stop request into an exception.
 */
#include "fExtractWizard.h"

#include "ExtractBase.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "dataaware/kwSqlobj.h"
#include "dmTalvex.h"
#include "logging/kwLogTree.h"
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
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Lets the application open its own editor for the source settings. While it is not assigned, the
// Change button stays disabled; a false result means that nothing is saved or rebuilt.
std::function<bool(TTalvexRepoSetting& ASetting)> TfrmExtractWizard::ShowRepositoryWizardModifySource;
// Called once a real extraction into the repository has been confirmed and before it begins. Tests
// and exports to load files do not call it, and it may stay unassigned.
std::function<void()> TfrmExtractWizard::RepositoryAboutToBeOverwritten;

namespace {

// A stop request travels as this exception through the running step.
class EExtractTerminated : public ESchemabankError
{
public:
    using ESchemabankError::ESchemabankError;
};

// The position of a text is the number of its radio button, and rgSAPOptionsClick casts that
// number to TSAPRFCExtract_SubMode. The order here therefore has to follow the values of that
// enumeration.
const char* const SubModeTexts[3] = {"Full Transfer", "Export SAP Data to Load Files",
                                     "Import Repository from Load Files"};

// Gives an empty text when no repository is open, so Init can compose its captions before
// RecreateExtractor reports the missing repository.
QString ERPName()
{
    return TalvexRepoSetting ? TalvexRepoSetting->ERPTypeAsDispStringLong() : QString();
}

// A bold label is also enlarged by a fifth, so a 10 point font becomes 12 points. The label
// belongs to AParent, and the caller need not delete it.
QLabel* NewLabel(const QString& AText, QWidget* AParent, bool ABold = false)
{
    auto* l = new QLabel(AText, AParent);
    l->setWordWrap(true);
    if (ABold) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        l->setFont(f);
    }
    return l;
}

// One wizard page: its heading, its text and a place for its controls.
QWidget* NewPage(QStackedWidget* AStack, const QString& AHeading, const QString& AText, QVBoxLayout*& ABody,
                 QLabel** AText_ = nullptr)
{
    auto* page = new QWidget(AStack);
    // The layout goes back to the caller through ABody with the heading and text already in it, so
    // whatever the caller adds stands below them.
    ABody = new QVBoxLayout(page);
    ABody->addWidget(NewLabel(AHeading, page, true));
    QLabel* text = NewLabel(AText, page);
    ABody->addWidget(text);
    if (AText_)
        *AText_ = text;
    // The page's index is simply the order of creation, and the Page constants used for navigation
    // rely on it. A page inserted or moved in the constructor needs the same change in those
    // constants.
    AStack->addWidget(page);
    return page;
}

// Mirrors a widget's context menu request onto a menu.
void BindPopup(QWidget* AWidget, QMenu* AMenu, QWidget* AViewport)
{
    // With this policy Qt emits customContextMenuRequested instead of calling the widget's own
    // context menu handling. Scroll areas report the position in the coordinates of their
    // viewport, which is why the viewport, not the widget, maps it to the screen.
    AWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(AWidget, &QWidget::customContextMenuRequested, AWidget,
                     [AMenu, AViewport](const QPoint& APos) { AMenu->exec(AViewport->mapToGlobal(APos)); });
}

// Turns the repository's name into a part of a file name for AutoLogFileName; with no repository
// open an empty name is converted.
QString FileSafeRepoName()
{
    return S_TextToFileName(TalvexRepoSetting ? TalvexRepoSetting->Name : QString());
}

QString ServerCode()
{
    return TalvexRepoSetting ? S_SQLServerTypeShortId(TalvexRepoSetting->RepoServerType) : QString();
}

} // namespace

// Creates the widgets and connections but no extractor; Init must follow before the wizard can be
// used. The handlers run inside S_ShowErrors because several of them report a refusal by throwing,
// and an exception must not escape from a slot into Qt's event loop.
TfrmExtractWizard::TfrmExtractWizard(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmExtractWizard"));
    // A dialog does not ask for a minimise button by itself. changeEvent decides what pressing it
    // does.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    auto* root = new QVBoxLayout(this);

    lblHeader = NewLabel(QString(), this, true);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    root->addWidget(lblHeader);

    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    root->addWidget(pcPages, 1);
    // Reused for each page: NewPage points it at the layout of the page just made, so a control
    // must be added before the next NewPage call.
    QVBoxLayout* body = nullptr;

    // 0: welcome.
    NewPage(pcPages, QStringLiteral("Extract Wizard"), QString(), body, &lblWelcome);
    lblWelcome->setObjectName(QStringLiteral("lblWelcome"));
    // Controls are created with the stack as parent, but adding them to a page's layout moves them
    // to that page, so they show and hide with it.
    body->addWidget(NewLabel(QStringLiteral("Please press the Next button to start the wizard."), pcPages));
    body->addStretch(1);

    // 1: source configuration.
    NewPage(pcPages, QStringLiteral("Source System Connection"),
            QStringLiteral("Please verify the configuration for the Source System below."), body);
    auto* gbConfig = new TGroupBoxKW(pcPages);
    gbConfig->SetCaption(QStringLiteral("Configuration"));
    auto* config = new QVBoxLayout(gbConfig);
    memConfiguration = new QPlainTextEdit(gbConfig);
    memConfiguration->setObjectName(QStringLiteral("memConfiguration"));
    memConfiguration->setReadOnly(true);
    memConfiguration->setLineWrapMode(QPlainTextEdit::NoWrap);
    config->addWidget(memConfiguration, 1);
    auto* configButtons = new QHBoxLayout();
    btnTestConnection =
        new QPushButton(S_ThemeIcon(QStringLiteral("go-jump")), QStringLiteral("Test Connection"), gbConfig);
    btnTestConnection->setObjectName(QStringLiteral("btnTestConnection"));
    btnChangeConfiguration =
        new QPushButton(S_ThemeIcon(QStringLiteral("document-properties")), QStringLiteral("Change"), gbConfig);
    btnChangeConfiguration->setObjectName(QStringLiteral("btnChangeConfiguration"));
    configButtons->addStretch(1);
    configButtons->addWidget(btnTestConnection);
    configButtons->addWidget(btnChangeConfiguration);
    config->addLayout(configButtons);
    body->addWidget(gbConfig, 1);

    // 2: steps.
    NewPage(pcPages, QStringLiteral("Extraction Steps"), QStringLiteral("Please define the extraction steps below."),
            body);
    auto* gbSteps = new TGroupBoxKW(pcPages);
    gbSteps->SetCaption(QStringLiteral("Steps"));
    auto* steps = new QVBoxLayout(gbSteps);
    clbSteps = new QListWidget(gbSteps);
    clbSteps->setObjectName(QStringLiteral("clbSteps"));
    // The list asks for its texts' width, so the step names show whole.
    clbSteps->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    steps->addWidget(clbSteps);
    body->addWidget(gbSteps, 1);
    mnuPopSteps = new QMenu(this);
    QAction* a = mnuPopSteps->addAction(QStringLiteral("Select Start Step and Required Steps"));
    a->setObjectName(QStringLiteral("mnuSelectStartStep"));
    connect(a, &QAction::triggered, this, [this] { S_ShowErrors([this] { mnuSelectStartStepClick(); }); });
    a = mnuPopSteps->addAction(QStringLiteral("Select All"));
    a->setObjectName(QStringLiteral("mnuStepSelectAll"));
    connect(a, &QAction::triggered, this, [this] { S_ShowErrors([this] { mnuStepSelectAllClick(); }); });
    a = mnuPopSteps->addAction(QStringLiteral("Unselect All"));
    a->setObjectName(QStringLiteral("mnuStepUnSelectAll"));
    connect(a, &QAction::triggered, this, [this] { S_ShowErrors([this] { mnuStepUnSelectAllClick(); }); });
    BindPopup(clbSteps, mnuPopSteps, clbSteps->viewport());
    // itemChanged also fires when the program itself sets a check mark, not just on a click. The
    // handler tells the two apart by FFilling.
    connect(clbSteps, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* AItem) { S_ShowErrors([this, AItem] { clbStepsClickCheck(AItem); }); });

    // 3: languages.
    NewPage(pcPages, QStringLiteral("Extraction Languages"),
            QStringLiteral("Please select at least one language to extract."), body);
    auto* gbLanguages = new TGroupBoxKW(pcPages);
    gbLanguages->SetCaption(QStringLiteral("Languages"));
    auto* langs = new QVBoxLayout(gbLanguages);
    clbLanguages = new QListWidget(gbLanguages);
    clbLanguages->setObjectName(QStringLiteral("clbLanguages"));
    clbLanguages->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    langs->addWidget(clbLanguages, 1);
    auto* langButtons = new QHBoxLayout();
    btnLangSetAsDefault = new QPushButton(S_ThemeIcon(QStringLiteral("go-first")),
                                          QStringLiteral("Set as Default Language"), gbLanguages);
    btnLangSetAsDefault->setObjectName(QStringLiteral("btnLangSetAsDefault"));
    langButtons->addStretch(1);
    langButtons->addWidget(btnLangSetAsDefault);
    langs->addLayout(langButtons);
    body->addWidget(gbLanguages, 1);
    mnuPopLanguages = new QMenu(this);
    a = mnuPopLanguages->addAction(QStringLiteral("Set as Default Language"));
    a->setObjectName(QStringLiteral("mnuLangSetAsDefault"));
    connect(a, &QAction::triggered, this, [this] { S_ShowErrors([this] { mnuLangSetAsDefaultClick(); }); });
    BindPopup(clbLanguages, mnuPopLanguages, clbLanguages->viewport());
    connect(btnLangSetAsDefault, &QPushButton::clicked, this,
            [this] { S_ShowErrors([this] { mnuLangSetAsDefaultClick(); }); });
    connect(clbLanguages, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* AItem) { S_ShowErrors([this, AItem] { clbLanguagesClickCheck(AItem); }); });
    // The row is -1 when the list has no current entry, for instance after it was cleared, and
    // then there is nothing to make the default.
    connect(clbLanguages, &QListWidget::currentRowChanged, this,
            [this](int ARow) { btnLangSetAsDefault->setEnabled(ARow >= 0); });

    // 4: SAP options.
    NewPage(pcPages, QStringLiteral("SAP Extraction Options"),
            QStringLiteral("Please select the extraction options below."), body);
    rgSAPOptions = new TGroupBoxKW(pcPages);
    rgSAPOptions->setObjectName(QStringLiteral("rgSAPOptions"));
    rgSAPOptions->SetCaption(QStringLiteral("Options"));
    auto* options = new QVBoxLayout(rgSAPOptions);
    for (int i = 0; i < 3; ++i) {
        rbSAPOptions[i] = new QRadioButton(QString::fromLatin1(SubModeTexts[i]), rgSAPOptions);
        rbSAPOptions[i]->setObjectName(QStringLiteral("rbSAPOptions%1").arg(i));
        options->addWidget(rbSAPOptions[i]);
        // Choosing another option emits toggled twice, once for the button going off and once for
        // the one going on. Only the latter carries the new choice.
        connect(rbSAPOptions[i], &QRadioButton::toggled, this, [this, i](bool AOn) {
            if (AOn)
                S_ShowErrors([this, i] { rgSAPOptionsClick(i); });
        });
    }
    body->addWidget(rgSAPOptions);
    body->addStretch(1);

    // 5: test and start.
    NewPage(pcPages, QStringLiteral("Test and Start the Extraction"),
            QStringLiteral("You are now ready to first test and then start the extraction."), body);
    auto* runButtons = new QHBoxLayout();
    btnTestExtract = new QPushButton(S_ThemeIcon(QStringLiteral("edit-find")), QStringLiteral("Test Extract"), pcPages);
    btnTestExtract->setObjectName(QStringLiteral("btnTestExtract"));
    btnStartExtract =
        new QPushButton(S_ThemeIcon(QStringLiteral("media-playback-start")), QStringLiteral("Start Extract"), pcPages);
    btnStartExtract->setObjectName(QStringLiteral("btnStartExtract"));
    btnStopExtract =
        new QPushButton(S_ThemeIcon(QStringLiteral("process-stop")), QStringLiteral("Stop Extract"), pcPages);
    btnStopExtract->setObjectName(QStringLiteral("btnStopExtract"));
    for (QPushButton* b : {btnTestExtract, btnStartExtract, btnStopExtract}) {
        b->setAutoDefault(false);
        runButtons->addWidget(b);
    }
    runButtons->addStretch(1);
    body->addLayout(runButtons);
    connect(btnTestExtract, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { btnDoExtractClick(true); }); });
    connect(btnStartExtract, &QPushButton::clicked, this,
            [this] { S_ShowErrors([this] { btnDoExtractClick(false); }); });
    connect(btnStopExtract, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { btnExtractStopClick(); }); });

    gbExtractStatus = new TGroupBoxKW(pcPages);
    gbExtractStatus->setObjectName(QStringLiteral("gbExtractStatus"));
    gbExtractStatus->SetCaption(QStringLiteral("Extaction Status"));
    auto* status = new QVBoxLayout(gbExtractStatus);
    lblStep = new QLabel(gbExtractStatus);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus = new QLabel(gbExtractStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* l : {lblStep, lblStatus})
        S_SetRunningTextLook(*l);
    auto* labels = new QFormLayout();
    labels->addRow(QStringLiteral("Step:"), lblStep);
    labels->addRow(QStringLiteral("Status:"), lblStatus);
    pbSteps = new QProgressBar(gbExtractStatus);
    pbSteps->setObjectName(QStringLiteral("pbSteps"));
    pbSteps->setFormat(QStringLiteral("%v of %m steps"));
    // No count before a run: the run names its number of steps when it starts.
    pbSteps->setTextVisible(false);
    labels->addRow(QStringLiteral("Progress:"), pbSteps);
    status->addLayout(labels);
    FLogTree = new TLogTreeKW(gbExtractStatus);
    FLogTree->setObjectName(QStringLiteral("FLogTree"));
    FLogTree->setFrameShape(QFrame::NoFrame);
    FLogTree->AddLogMessagesToTree = {TAddLogMessagesToTreeKW::amAddInfo, TAddLogMessagesToTreeKW::amAddWarning,
                                      TAddLogMessagesToTreeKW::amAddError};
    FLogTree->ExpandLevel = 1;
    FLogTree->ExpandAndCollapseLevel = 10;
    FLogTree->setMinimumHeight(FLogTree->fontMetrics().height() * 14);
    status->addWidget(FLogTree, 1);
    body->addWidget(gbExtractStatus, 1);
    // Until the first run shows the status, the page's controls stay at its top (the status takes the
    // height once shown).
    body->addStretch(0);
    mnuPopLogTree = new QMenu(this);
    a = mnuPopLogTree->addAction(S_ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Export Log ..."));
    a->setObjectName(QStringLiteral("mnuExportLogTree"));
    connect(a, &QAction::triggered, this, [this] { S_ShowErrors([this] { mnuExportLogTreeClick(); }); });
    BindPopup(FLogTree, mnuPopLogTree, FLogTree->viewport());

    // An entry shows its title and start time, and its duration only from one full second on: 999
    // ms adds nothing, 65000 ms adds [00:01:05]. The closing mark tells the user that the entry
    // has a message text as well.
    FLogTree->OnGetLogTreeNodeText = [](TLogTreeMessageKW* m, QString& text) {
        if (!m)
            return;
        text = m->LogTitle() + u' ' + S_DateTimeToQDateTime(m->StartDate()).toString(QStringLiteral("hh:mm:ss"));
        if (m->DurationInMilliSec() > 999)
            text += QStringLiteral(" [") +
                    QTime(0, 0).addMSecs(int(m->DurationInMilliSec())).toString(QStringLiteral("hh:mm:ss")) + u']';
        if (!m->LogMessage().isEmpty())
            text += QStringLiteral(" !Msg!");
    };
    // Called by the log tree during a run. CheckTerminated may throw here, and the exception then
    // travels out through the tree and the extractor to btnDoExtractClick.
    FLogTree->OnUpdateStatusText = [this](const QString& AText) {
        lblStatus->setText(AText);
        CheckTerminated();
    };
    // Process entries of the two upper levels name the current step; deeper ones leave it
    // standing. The status text is emptied with a new step because it still speaks of the previous
    // one. The stop check is made for any change, even one without a message.
    FLogTree->OnChangeLogs = [this](TLogTreeMessageKW* m) {
        if (m && m->LogType() == TLogTreeMessageTypeKW::lttProcessLog && m->LogLevel() <= 2) {
            lblStep->setText(m->LogTitle());
            lblStatus->clear();
        }
        CheckTerminated();
    };

    // Bottom buttons.
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    // Back and Next have the action role, so the button box neither accepts nor rejects the dialog
    // for them and the wizard stays open.
    btnBack = buttons->addButton(QStringLiteral("< Back"), QDialogButtonBox::ActionRole);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setIcon(S_ThemeIcon(QStringLiteral("go-previous")));
    btnNext = buttons->addButton(QStringLiteral("Next >"), QDialogButtonBox::ActionRole);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setIcon(S_ThemeIcon(QStringLiteral("go-next")));
    btnNext->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setIcon(S_ThemeIcon(QStringLiteral("window-close")));
    lblNextHint = new QLabel(this);
    lblNextHint->setObjectName(QStringLiteral("lblNextHint"));
    lblNextHint->setWordWrap(true);
    // The reason comes from the extractor as ordinary text; plain format keeps characters such as
    // < from being read as markup.
    lblNextHint->setTextFormat(Qt::PlainText);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(lblNextHint, 1);
    bottom->addWidget(buttons);
    root->addLayout(bottom);
    connect(btnBack, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { btnBackClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { btnNextClick(); }); });
    // The same button is Close on the last page and Cancel before it. Close accepts, so done
    // stores the steps, languages and SAP option; Cancel rejects and done stores nothing.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (CurrentPage() == PageExtract)
            accept();
        else
            reject();
    });
    connect(btnTestConnection, &QPushButton::clicked, this,
            [this] { S_ShowErrors([this] { btnTestConnectionClick(); }); });
    connect(btnChangeConfiguration, &QPushButton::clicked, this,
            [this] { S_ShowErrors([this] { btnChangeConfigurationClick(); }); });
    // Return is Next's, whichever button holds the focus: a page's button that refills its list loses the
    // focus to Back for a moment, and an auto-default button would take Return with it.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b != btnNext)
            b->setAutoDefault(false);
}

// The extractor is a member and would be destroyed before the child widgets, which Qt deletes
// later in the base class. Detaching first keeps the log tree from pointing at a log list that no
// longer exists.
TfrmExtractWizard::~TfrmExtractWizard()
{
    DetachExtractor();
}

// Cuts every tie to the extractor before destroying it: first its status callback, then the log
// list shown by the tree, then the two lists built from it. It also works with no extractor, as on
// the first call from Init.
void TfrmExtractWizard::DetachExtractor()
{
    if (FExtractor)
        FExtractor->OnSyncGUIToExtractorStatus = nullptr;
    FLogTree->SetLogList(nullptr);
    // Emptying the lists emits signals; the flag keeps the check handlers from taking them for the
    // user's changes.
    FFilling = true;
    clbSteps->clear();
    clbLanguages->clear();
    FFilling = false;
    FExtractor.reset();
}

int TfrmExtractWizard::CurrentPage() const
{
    return pcPages->currentIndex();
}

// Without an extractor this is false, so callers need no null check of their own before asking.
bool TfrmExtractWizard::Running() const
{
    return FExtractor && FExtractor->IsRunning();
}

// Brings a newly built wizard to its starting state. It throws when no repository is open, so
// Create is the way to make a wizard and get the reason as text.
void TfrmExtractWizard::Init()
{
    const QString erp = ERPName();
    setWindowTitle(erp + QStringLiteral(" Extraction Wizard"));
    lblHeader->setText(QStringLiteral("Extract ") + erp + QStringLiteral(" Data"));
    lblWelcome->setText(QStringLiteral("This wizard will guide you through the extraction of your ") + erp +
                        QStringLiteral(" System into the ") + TTalvexProgSetting::OemVersionExecuteName() +
                        QStringLiteral(" Repository"));
    pcPages->setCurrentIndex(PageWelcome);
    RecreateExtractor();
    const int mode = TalvexRepoSetting ? int(TalvexRepoSetting->SourceSAPRFCExtractSubMode) : 0;
    FFilling = true;
    // A stored value outside the three options is brought to the nearest one: 5 ticks the last
    // button. Because FFilling is set, the toggle does not write that 2 back into the setting.
    rbSAPOptions[qBound(0, mode, 2)]->setChecked(true);
    FFilling = false;
    gbExtractStatus->hide();
    FillConfiguration();
    // Comes last because the button states depend on the current page and on the extractor made
    // above.
    UpdateButtons();
}

// Returns null with the reason in AError when Init throws; the unfinished wizard is then destroyed
// along with the local pointer. On success AError is left as it was.
std::unique_ptr<TfrmExtractWizard> TfrmExtractWizard::Create(QWidget* AParent, QString& AError)
{
    auto w = std::make_unique<TfrmExtractWizard>(AParent);
    try {
        w->Init();
    } catch (const Exception& e) {
        AError = e.Message();
        return nullptr;
    } catch (const std::exception& e) {
        AError = QString::fromUtf8(e.what());
        return nullptr;
    }
    return w;
}

// Replaces the extractor, at the start and after the source settings have changed, since another
// ERP type may need another class. The old one's log and passed test go with it. If no repository
// is open, it throws after the old extractor has already been released.
void TfrmExtractWizard::RecreateExtractor()
{
    DetachExtractor();
    if (!TalvexRepoSetting)
        throw ESchemabankError(QStringLiteral("No repository is open."));
    // The first call picks what creates an extractor for this ERP type, and the second pair of
    // brackets creates it.
    FExtractor = ExtractorClassForERPType(TalvexRepoSetting->ERPType)();
    // The tree gets the address of a list that the extractor owns, which is why DetachExtractor
    // must take it back before the extractor goes.
    FLogTree->SetLogList(&FExtractor->LogTreeMessageList());
    // Keeps the buttons in step with the run: Stop is enabled and the others are locked as soon as
    // the extractor reports that its state has changed.
    FExtractor->OnSyncGUIToExtractorStatus = [this](TExtractorBase*) { UpdateButtons(); };
    FExtractor->OnStepProgress = [this](const QString&, int ANo, int ACount) {
        // The upper end is at least 1, because a range of 0 to 0 would turn the bar into a moving
        // busy indicator.
        pbSteps->setRange(0, std::max(ACount, 1));
        pbSteps->setValue(ANo);
    };
    // Must come before FillLanguages, which draws the check marks and the default language from
    // the extractor's list.
    PreselectLanguage();
    FillSteps();
    FillLanguages(0);
}

// Ticks one language when none is ticked; an existing choice is left alone.
void TfrmExtractWizard::PreselectLanguage()
{
    // A first extraction has no language chosen yet: the language the repository is browsed in is taken
    // (English where that is not offered), so the user can go straight on.
    TExtractLanguageList& langs = FExtractor->ExtractLanguages();
    if (langs.HasAtLeastOneSelectedLanguages() || langs.LanguagesCount() == 0)
        return;
    TExtractLanguage* lang = nullptr;
    if (TalvexProgSetting && !TalvexProgSetting->CurrentRepoLanguage_ID.isEmpty())
        lang = langs.GetLanguageByRepoLangID(TalvexProgSetting->CurrentRepoLanguage_ID);
    // Reached both when no browsing language is set and when the source does not offer it. If
    // English is missing too, nothing is ticked and the choice is left to the user.
    if (!lang)
        lang = langs.GetLanguageByRepoLangID(QStringLiteral("E"));
    if (!lang)
        return;
    lang->SelectedForExtract = true;
    langs.SetDefaultLanguageForExactlyOneSelected();
}

// Rebuilds the list from the extractor's steps. Row i has to be step i, as the click and menu
// handlers use the row as the step's index. The current row returns to 0, so a caller that wants
// to keep it must set it again afterwards.
void TfrmExtractWizard::FillSteps()
{
    FFilling = true;
    clbSteps->clear();
    TExtractorStepList& steps = FExtractor->ExtractorSteps();
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i) {
        auto* item = new QListWidgetItem(steps.ExtractorSteps(i)->DescriptionText(), clbSteps);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(steps.ExtractorSteps(i)->Selected() ? Qt::Checked : Qt::Unchecked);
    }
    if (clbSteps->count() > 0)
        clbSteps->setCurrentRow(0);
    FFilling = false;
}

// Rebuilds the list in the order of the extractor's languages, since the handlers pass the row to
// GetLanguage. It is also how a changed default reaches the texts, because the mark for it is part
// of the text.
void TfrmExtractWizard::FillLanguages(int AFocus)
{
    FFilling = true;
    clbLanguages->clear();
    for (const auto& lang : FExtractor->ExtractLanguages()) {
        QString text = lang->LanguageIDRepoAndDesc() + QStringLiteral(" (Source = ") + lang->LanguageIDSource + u')';
        if (lang->DefaultForExtract)
            text += QStringLiteral(" - Default Language");
        auto* item = new QListWidgetItem(text, clbLanguages);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(lang->SelectedForExtract ? Qt::Checked : Qt::Unchecked);
    }
    // AFocus is brought into the list: with three languages, 5 selects row 2. An empty list has no
    // valid row, hence the count check.
    if (clbLanguages->count() > 0)
        clbLanguages->setCurrentRow(qBound(0, AFocus, clbLanguages->count() - 1));
    btnLangSetAsDefault->setEnabled(clbLanguages->currentRow() >= 0);
    mnuPopLanguages->actions().first()->setEnabled(clbLanguages->currentRow() >= 0);
    FFilling = false;
}

void TfrmExtractWizard::FillConfiguration()
{
    memConfiguration->setPlainText(TalvexRepoSetting ? TalvexRepoSetting->ExtractDefinitionAsText() : QString());
    // The configuration reads without a sideways scroll bar: the page asks for its longest line (the screen
    // bounds the window).
    const QFontMetrics fm(memConfiguration->font());
    int widest = fm.averageCharWidth() * 60;
    for (const QString& line : memConfiguration->toPlainText().split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // The text width lies between 60 and 110 average characters. At 7 pixels a character that is
    // 420 to 770: a longest line of 600 gets 600, one of 900 gets 770 and scrolls. Frame, margins
    // and the vertical scroll bar are added on top, or they would take their room from the text.
    memConfiguration->setMinimumWidth(std::min(widest, fm.averageCharWidth() * 110) +
                                      2 * memConfiguration->frameWidth() + 2 * int(memConfiguration->document()->documentMargin()) +
                                      memConfiguration->verticalScrollBar()->sizeHint().width());
}

// Every page but the SAP options can always be visited. Next and Back use this to step over a
// disabled page.
bool TfrmExtractWizard::IsPageEnabled(int APage) const
{
    if (APage != PageSAPOptions)
        return true;
    if (!TalvexRepoSetting)
        return false;
    const TERPType t = TalvexRepoSetting->ERPType;
    return (t == TERPType::ERPTypeSAP || t == TERPType::ERPTypeSAPBW) && TalvexRepoSetting->SourceSAPViaRFC;
}

// The one place that derives the buttons from the page, the run and the extractor. Call it after
// anything that changes one of these; it changes none of them itself, so calling it once too often
// does no harm.
void TfrmExtractWizard::UpdateButtons()
{
    const bool running = Running();
    const int page = CurrentPage();
    const bool last = page == PageExtract;
    btnCancel->setText(last ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    // While a run is going on the wizard cannot be closed by this button; done refuses the other
    // ways, such as Esc.
    btnCancel->setEnabled(!running);
    btnBack->setEnabled(!running && page > PageWelcome);
    // Next is only offered where it can go on; otherwise the reason stands beside it.
    QString blocker;
    // The checks are called for the text they put into blocker, not for their result: an empty
    // text lets Next through. On the other pages blocker stays empty.
    if (FExtractor && !running && page == PageSteps)
        FExtractor->ExtractorStepsCheck(blocker);
    else if (FExtractor && !running && page == PageLanguages)
        FExtractor->ExtractLanguagesCheck(blocker);
    // The reason is made to read as a sentence of its own, so "no step" would become "No step";
    // the rest of the text is kept.
    if (!blocker.isEmpty())
        blocker = blocker.left(1).toUpper() + blocker.mid(1);
    lblNextHint->setText(blocker);
    btnNext->setToolTip(blocker);
    btnNext->setEnabled(!running && !last && blocker.isEmpty());
    btnTestExtract->setEnabled(!running);
    // A real run is offered only after a passed test with the present settings, as
    // ExtractSettingsChanged takes the pass away again.
    btnStartExtract->setEnabled(!running && FExtractor && FExtractor->IsTestRunPassedOK());
    btnStopExtract->setEnabled(running);
    btnChangeConfiguration->setEnabled(!running && bool(ShowRepositoryWizardModifySource));
    // The options page belongs to SAP read over RFC only.
    pcPages->widget(PageSAPOptions)->setEnabled(IsPageEnabled(PageSAPOptions));
}

// The page is switched first because UpdateButtons reads the current page from the stack.
void TfrmExtractWizard::ShowPage(int APage)
{
    pcPages->setCurrentIndex(APage);
    UpdateButtons();
}

// Repeats the checks that already govern the button, so a page that is not in order cannot be left
// even if the button state were out of date.
void TfrmExtractWizard::btnNextClick()
{
    QString err;
    const int page = CurrentPage();
    if (page == PageSteps && !FExtractor->ExtractorStepsCheck(err))
        throw ESchemabankError(err);
    if (page == PageLanguages && !FExtractor->ExtractLanguagesCheck(err))
        throw ESchemabankError(err);
    // Disabled pages are skipped: for a source other than SAP over RFC, Next on page 3 tries 4,
    // finds it disabled and lands on 5. The last page ends the search.
    int next = page + 1;
    while (next < PageExtract && !IsPageEnabled(next))
        ++next;
    ShowPage(qMin(next, int(PageExtract)));
}

// The mirror of btnNextClick, skipping the same pages: without the SAP options, Back on page 5
// leads to page 3. Nothing is checked on the way back.
void TfrmExtractWizard::btnBackClick()
{
    int prev = CurrentPage() - 1;
    while (prev > PageWelcome && !IsPageEnabled(prev))
        --prev;
    ShowPage(qMax(prev, int(PageWelcome)));
}

// Called after changes that a passed test no longer covers. The test is discarded first, so that
// UpdateButtons then disables Start Extract.
void TfrmExtractWizard::ExtractSettingsChanged()
{
    if (FExtractor)
        FExtractor->ResetTestRunPassedOK();
    UpdateButtons();
}

void TfrmExtractWizard::btnChangeConfigurationClick()
{
    if (!ShowRepositoryWizardModifySource || !TalvexRepoSetting)
        return;
    if (!ShowRepositoryWizardModifySource(*TalvexRepoSetting))
        return;
    // The changed settings are stored at once, so a later Cancel of the wizard does not take them
    // back. The extractor is rebuilt afterwards, as it belongs to the settings before the change.
    TalvexRepoSetting->WriteToIni_All();
    RecreateExtractor();
    FillConfiguration();
    ExtractSettingsChanged();
}

void TfrmExtractWizard::btnTestConnectionClick()
{
    QString err;
    if (FExtractor->SourceConnectionCheck(err, true))
        S_IBox(QStringLiteral("Connection successfully established"));
    else
        S_WBox(QStringLiteral("Test Connection failed.\r\nReason: ") + err);
}

// Carries a tick by the user over to the extractor's step. Changes made while FillSteps builds the
// list are ignored, since they come from the extractor in the first place.
void TfrmExtractWizard::clbStepsClickCheck(QListWidgetItem* AItem)
{
    if (FFilling || !AItem)
        return;
    const int index = clbSteps->row(AItem);
    // A row without a step means that list and extractor no longer match, so this stops with an
    // error rather than changing a wrong step.
    if (index < 0 || index >= FExtractor->ExtractorSteps().ExtractorStepsCount())
        throw ESchemabankError(
            QStringLiteral("Internal Error in TfrmExtractWizard.CheckStepItem: AItemIndex is invalid ") +
            QString::number(index));
    FExtractor->ExtractorSteps().ExtractorSteps(index)->SetSelected(AItem->checkState() == Qt::Checked);
    ExtractSettingsChanged();
}

void TfrmExtractWizard::mnuSelectStartStepClick()
{
    const int index = clbSteps->currentRow();
    if (index < 0)
        return;
    TExtractorStepList& steps = FExtractor->ExtractorSteps();
    // This can change the selection of steps other than the clicked one, so the whole list is read
    // again. FillSteps moves to the first row, and the next call returns to the chosen one.
    steps.SelectForRestartFromStep(steps.ExtractorSteps(index));
    FillSteps();
    clbSteps->setCurrentRow(index);
    // The test flag stays, but Next follows the new check marks.
    UpdateButtons();
}

// Changes the extractor's steps directly and redraws the list once, instead of ticking row by row
// and passing through clbStepsClickCheck each time.
void TfrmExtractWizard::mnuStepSelectAllClick()
{
    TExtractorStepList& steps = FExtractor->ExtractorSteps();
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
        steps.ExtractorSteps(i)->SetSelected(true);
    // Remembered before FillSteps, which would otherwise leave the user on the first row.
    const int focus = clbSteps->currentRow();
    FillSteps();
    clbSteps->setCurrentRow(focus);
    ExtractSettingsChanged();
}

// Works like mnuStepSelectAllClick with the opposite mark. The refresh at the end runs the step
// check again, which decides whether Next is still offered.
void TfrmExtractWizard::mnuStepUnSelectAllClick()
{
    TExtractorStepList& steps = FExtractor->ExtractorSteps();
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
        steps.ExtractorSteps(i)->SetSelected(false);
    const int focus = clbSteps->currentRow();
    FillSteps();
    clbSteps->setCurrentRow(focus);
    ExtractSettingsChanged();
}

// Writes the tick into the language at the same row. Unlike the steps handler, it passes over a
// row without a language in silence.
void TfrmExtractWizard::clbLanguagesClickCheck(QListWidgetItem* AItem)
{
    if (FFilling || !AItem)
        return;
    const int index = clbLanguages->row(AItem);
    if (index < 0 || index >= FExtractor->ExtractLanguages().LanguagesCount())
        return;
    FExtractor->ExtractLanguages().GetLanguage(index)->SelectedForExtract = AItem->checkState() == Qt::Checked;
    ExtractSettingsChanged();
}

void TfrmExtractWizard::mnuLangSetAsDefaultClick()
{
    const int index = clbLanguages->currentRow();
    if (index < 0)
        throw ESchemabankError(QStringLiteral("Please select a language first."));
    TExtractLanguageList& langs = FExtractor->ExtractLanguages();
    // The old default is removed before the new one is set. The new default is also ticked for
    // extraction, so a language need not be selected first; the list is then refilled because the
    // default mark moves from one text to another.
    langs.ResetDefaultExtractLanguage();
    langs.GetLanguage(index)->SelectedForExtract = true;
    langs.SetDefaultLanguage(index);
    FillLanguages(index);
    ExtractSettingsChanged();
}

// Changes the repository setting in memory only; SaveExtractSettings writes it later. The FFilling
// check keeps Init's preselection from counting as a choice.
void TfrmExtractWizard::rgSAPOptionsClick(int AIndex)
{
    if (FFilling || !TalvexRepoSetting)
        return;
    TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode(AIndex);
    ExtractSettingsChanged();
}

// Runs before each test or extraction and when the wizard is closed with acceptance. A later
// Cancel therefore does not undo what an earlier run has stored.
void TfrmExtractWizard::SaveExtractSettings()
{
    if (!FExtractor)
        return;
    FExtractor->WriteToIni_ExtractorSteps();
    FExtractor->WriteToIni_ExtractLanguages();
    if (TalvexRepoSetting)
        TalvexRepoSetting->WriteToIni_SAPRFCExtractSubMode();
}

// Gives a running extraction its chance to react to the user. The log callbacks call it, so a stop
// takes effect at the next log entry or status text, not in the middle of a piece of work.
void TfrmExtractWizard::CheckTerminated()
{
    // Outside a run nothing is let through, so that no second run can begin inside the clearing of the log.
    if (!Running())
        return;
    // Raised once per run: the entries that the end of the stopped run adds must not raise it again.
    if (FExtractor->IsTerminated() && !FTerminationRaised) {
        // Set before the throw, because entries written while the run unwinds come back here
        // through the same callbacks.
        FTerminationRaised = true;
        throw EExtractTerminated(QStringLiteral("extraction process flagged as terminated"));
    }
    // The run keeps the event loop waiting, so this is where repaints and the click on Stop get
    // through. Such a click sets the flag now and is raised by the next call.
    QCoreApplication::processEvents();
}

// Brings back a main window that was minimised during the run, so that the result message that
// follows can be seen.
void TfrmExtractWizard::RestoreMainWindow()
{
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (main && main->isMinimized())
        main->showNormal();
}

// Joins repository name, server type and local time down to the second, written as 14 digits, so
// runs at different times get different files. The manual export proposes the same form of name.
QString TfrmExtractWizard::AutoLogFileName()
{
    return QStringLiteral("Talvex_EPR_Extract_") + FileSafeRepoName() + u'_' + ServerCode() + u'_' +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".xml");
}

void TfrmExtractWizard::SaveAutoLog()
{
    // The log of a real run is kept even when the user forgets to export it; a failure to write it must not
    // hide the run's own result.
    try {
        if (!TalvexProgSetting)
            return;
        const QString folder = TalvexProgSetting->RepoExtractAutoLogSavePath(true);
        FExtractor->LogTreeMessageList().WriteToXMLFile(QDir(folder).filePath(AutoLogFileName()));
    } catch (...) {
    }
}

// Runs the test or the real extraction from start to result message. The real one asks first,
// announces the overwriting, and afterwards keeps its log and brings the repository's languages up
// to date; a test ends after its message.
void TfrmExtractWizard::btnDoExtractClick(bool ATest)
{
    // Events are handled during a run, so this can be entered again while the first call is still
    // working; the second call must do nothing.
    if (!FExtractor || Running())
        return;
    struct ClearStepAtEnd
    {
        // Clears the step name on every way out, including a No to the question and an exception
        // that passes through. After a normal run this happens when the last message has been
        // closed.
        QLabel* Label;
        ~ClearStepAtEnd() { Label->clear(); }
    } clearStep{lblStep};

    FExtractor->LogTreeMessageList().Clear();
    lblStep->clear();
    lblStatus->clear();
    // The count of selected steps stands until the extractor reports its own: seven steps show as
    // 0 of 7. With none selected the range is 0 to 1, which keeps the bar from showing as busy.
    pbSteps->setRange(0, std::max(FExtractor->ExtractorSteps().SelectedStepsCount(), 1));
    pbSteps->setValue(0);
    pbSteps->setTextVisible(true);
    gbExtractStatus->show();
    // Done before the question, so the chosen steps and languages are kept even if the user
    // answers No.
    SaveExtractSettings();
    if (!ATest) {
        // The question that stands before the repository's data are overwritten names the repository in its
        // caption, and Enter keeps the data.
        const int answer =
            FExtractor->IsExportSourceToFilesRun()
                ? S_WDBoxYesNo(QStringLiteral("Do you really want to start extracting the source to load files?"))
                : S_WDBoxYesNoDefNo(
                      QStringLiteral("Existing data of the repository will be overwritten.\r\nDo you really want to "
                                     "start the Extract?"),
                      TalvexRepoSetting ? TalvexRepoSetting->Name : QString());
        if (answer != mrYes)
            return;
    }
    if (!ATest && !FExtractor->IsExportSourceToFilesRun() && RepositoryAboutToBeOverwritten)
        RepositoryAboutToBeOverwritten();
    // Cleared for each run; left set from an earlier stop, it would keep CheckTerminated from
    // raising the next one.
    FTerminationRaised = false;

    bool ok = false;
    try {
        // Returns only when the run is over. The exception of a stop request counts as a run
        // without success; other exceptions go on to the S_ShowErrors around the click.
        ok = ATest ? FExtractor->RunTest() : FExtractor->RunExtract();
    } catch (const EExtractTerminated&) {
        ok = false;
    }
    // The run can also return in the ordinary way although a stop was requested, for instance when
    // no further callback came to raise it. The flag decides, so a stopped run is not reported as
    // a success.
    if (FExtractor->IsTerminated())
        ok = false;
    RestoreMainWindow();
    UpdateButtons();
    if (ATest) {
        // Both must hold: the run returned success and the extractor holds the pass that enables
        // Start Extract.
        if (ok && FExtractor->IsTestRunPassedOK())
            S_IBox(QStringLiteral("Successfully passed the extraction test\r\nready for full extraction process!"));
        else
            S_WBox(QStringLiteral("Extraction test failed.\r\ndata transfer not possible, please check the log!"));
        return;
    }
    // Written before the messages and for failed or stopped runs as well, where the log is needed
    // most.
    SaveAutoLog();
    if (ok)
        S_IBox(QStringLiteral("Data successfully extracted!"));
    else
        S_WBox(QStringLiteral("Extraction failed.\r\ndata transfer failed, please check the log!"));
    // Done whatever the result of the run. An empty info means there is nothing to tell the user.
    if (TalvexRepoSetting && dmFrmTalvex) {
        QString info;
        TalvexRepoSetting->RepoDBSyncLanguages(info, dmFrmTalvex->dbRepo());
        if (!info.isEmpty())
            S_IBox(info);
    }
}

// Only asks for the stop and returns. The click is handled inside CheckTerminated's event
// processing, and an exception thrown here would end in this slot instead of unwinding the run.
void TfrmExtractWizard::btnExtractStopClick()
{
    if (FExtractor && !FExtractor->IsTerminated())
        FExtractor->Terminate();
}

void TfrmExtractWizard::mnuExportLogTreeClick()
{
    if (!FExtractor)
        return;
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkSave;
    r.Title = QStringLiteral("Save Extract Log as XML");
    r.DefaultExt = QStringLiteral("xml");
    r.NameFilters = S_FileDialogNameFilters(QStringLiteral("xml|*.xml"));
    const QString last = TalvexProgSetting ? TalvexProgSetting->LastRepoExtractLogPath : QString();
    // The start folder of the other platform's dialogs has no meaning here: the home folder stands in.
    r.Directory = last.isEmpty() ? QDir::homePath() : last;
    // The proposed name is joined to the start folder, so the dialog opens in the last used folder
    // with the name filled in.
    r.FileName = QDir(r.Directory).filePath(AutoLogFileName());
    const std::optional<QString> chosen = S_RunFileDialog(r);
    if (!chosen)
        return;
    FExtractor->LogTreeMessageList().WriteToXMLFile(*chosen);
    if (TalvexProgSetting) {
        // Remembers the folder, not the file, since the next export gets a new name with its own
        // time.
        TalvexProgSetting->LastRepoExtractLogPath = QFileInfo(*chosen).absolutePath();
        TalvexProgSetting->WriteToReg_Options_Pref_LastRepoExtractLogPath();
    }
    S_IBox(QStringLiteral("XML ") + QuotedStr(*chosen) + QStringLiteral(" written"));
}

// Accepting, rejecting and Esc all end here, so the rules for closing hold for each of them.
// During a run closing is refused, because the run is still on the call stack and uses this wizard
// and its extractor.
void TfrmExtractWizard::done(int r)
{
    if (Running())
        return;
    // A rejected wizard leaves the stored steps, languages and SAP option as they were last saved.
    if (r != QDialog::Rejected)
        SaveExtractSettings();
    QDialog::done(r);
}

void TfrmExtractWizard::changeEvent(QEvent* AEvent)
{
    QDialog::changeEvent(AEvent);
    // Minimising the wizard minimises the main window instead, which takes its modal wizard along.
    if (AEvent->type() == QEvent::WindowStateChange && isMinimized()) {
        QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
        if (main) {
            // The wizard drops its own minimised state first, so that it is in its normal state
            // when the main window comes back. Without a parent window it simply stays minimised.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            main->showMinimized();
        }
    }
}
