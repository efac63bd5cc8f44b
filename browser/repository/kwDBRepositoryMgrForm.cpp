/*
 * Builds a modal window that lets the user start actions of a repository manager and follow them
 * in a log tree. The constructor creates every page hidden, PreparePages then reveals those that
 * match the offered actions, and each action button leads to RunAction, which asks for
 * confirmation, calls the manager and sums up the result. The manager's message list is the shared
 * state: the manager's run fills it, the tree displays it, and RunAction reads the outcome from
 * it. The manager and the actions have to be set before Execute, because the pages are prepared
 * from them at that moment.
 */
#include "kwDBRepositoryMgrForm.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "editors/kwFrmMem.h"
#include "logging/kwLogTree.h"
#include "settings/Registry.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "utils/kwError.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using A = TDBRepositoryMgrActionKW;

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Section and key are shared by the constructor, which reads the last script name, and the
// destructor, which writes it. Changing either one makes names stored earlier unreachable.
const QString RegSection = QStringLiteral("S_DBRepositoryMgr");
const QString RegScriptName = QStringLiteral("SQLScriptName");

// For texts shown to the user: quotes inside AText are left as they are, so the result is no
// escaped SQL literal.
QString Quoted(const QString& AText)
{
    return u'\'' + AText + u'\'';
}

// An Exception supplies its text through Message(). For other types the cast yields null and
// what() is read as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

QLabel* Header(const QString& AText)
{
    // Created without a parent; the layout that the caller adds it to hands it to the page, which
    // then owns it.
    auto* l = new QLabel(AText);
    QFont f = l->font();
    f.setBold(true);
    // Scales the font relative to the default one, so a 10 point font becomes 12 points.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

// One action of the Operations page: its button beside the text that says what it does.
QWidget* ActionPanel(const char* AName, QPushButton*& AButton, const char* AButtonName, const QString& ACaption,
                     const QString& AText, const char* AIcon)
{
    // The panel has no parent until the caller puts it into a layout. The button is handed back
    // through AButton so that the constructor can connect it and keep it in a member.
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(AName));
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(0, 0, 0, 0);
    AButton = new QPushButton(S_ThemeIcon(QString::fromLatin1(AIcon)), ACaption);
    AButton->setObjectName(QString::fromLatin1(AButtonName));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then start
    // a repository action.
    AButton->setAutoDefault(false);
    // Measured with one fixed caption instead of the button's own, so that the panels stacked on
    // the page get the same minimum button width and their texts line up. The 48 pixels are added
    // to the text width.
    AButton->setMinimumWidth(AButton->fontMetrics().horizontalAdvance(QStringLiteral("Repository Maintenance")) + 48);
    h->addWidget(AButton);
    auto* l = new QLabel(AText);
    l->setWordWrap(true);
    // The stretch of 1 gives the spare width to the text, which wraps, and not to the button.
    h->addWidget(l, 1);
    return p;
}

// The default branch serves dbrmaUpdate. The popups wired in the constructor pass just maintain,
// create, drop and update, so a popup added for another action needs a case here to avoid the
// update caption.
QString ScriptsCaption(A AAction)
{
    switch (AAction) {
    case A::dbrmaMaintain:
        return QStringLiteral("Maintenance Scripts");
    case A::dbrmaDrop:
        return QStringLiteral("Drop Scripts");
    case A::dbrmaCreate:
        return QStringLiteral("Create Scripts");
    default:
        return QStringLiteral("Update Scripts");
    }
}

// The actions whose run destroys or rewrites what the repository holds (a script may hold anything).
bool DestroysContent(A AAction)
{
    // RunAction uses this to pick the preselected button of its questions. A new action that is
    // not listed here gets the box without Cancel as the default.
    return AAction == A::dbrmaDrop || AAction == A::dbrmaUpdate || AAction == A::dbrmaRecreateIndexes ||
           AAction == A::dbrmaRunScript;
}

void ShowText(QWidget* AParent, const QString& ACaption, const QString& AText)
{
    // The editor lives on the stack, so it exists just for the modal call and is gone when this
    // function returns.
    TfrmMemoEditor w(AParent);
    w.setWindowTitle(ACaption);
    w.Init(AText, true);
    S_ShowModal(w);
}

} // namespace

// Builds all widgets once, whatever actions are offered later. Tabs are added in the order
// Operations, Update, SQL Script, LogTree (indexes 0 to 3), and later code finds them by indexOf,
// so the order can change without touching it.
TfrmDBRepositoryMgrKW::TfrmDBRepositoryMgrKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmDBRepositoryMgrKW"));
    setWindowTitle(QStringLiteral("Repository Manager"));
    // The defaults used when SetActions is not called. Running a script is not among them, so that
    // page appears just for callers that ask for it.
    FActions = {A::dbrmaMaintain, A::dbrmaDrop, A::dbrmaCreate, A::dbrmaUpdate, A::dbrmaRecreateIndexes};
    auto* root = new QVBoxLayout(this);
    pcMain = new QTabWidget;
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setDocumentMode(true);
    root->addWidget(pcMain, 1);

    // Gives a button a right-click menu that lists the scripts behind its action. The inner
    // handler copies b and AAction, since this helper and its parameters are gone by the time the
    // menu is requested.
    const auto withPopup = [this](QPushButton* b, A AAction) {
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, [this, b, AAction](const QPoint& APos) {
            QMenu m;
            QAction* show = m.addAction(QStringLiteral("Show SQL Scripts"));
            show->setObjectName(QStringLiteral("mnuShowSQLScripts"));
            // exec returns null when the menu is dismissed, which differs from show, so nothing
            // happens then.
            if (m.exec(b->mapToGlobal(APos)) == show)
                S_ShowErrors([this, AAction] { mnuShowSQLScriptsClick(AAction); });
        });
    };
    // Returns the click handler for an action, with AAction copied into it. RunAction rethrows
    // failures, and Qt does not support exceptions leaving a slot, so the call is wrapped in
    // S_ShowErrors.
    const auto runs = [this](A AAction) {
        return [this, AAction] { S_ShowErrors([this, AAction] { RunAction(AAction); }); };
    };

    tsOperations = new QWidget;
    tsOperations->setObjectName(QStringLiteral("tsOperations"));
    {
        auto* v = new QVBoxLayout(tsOperations);
        v->addWidget(Header(QStringLiteral("Operations")));
        pnlMaintainDB =
            ActionPanel("pnlMaintainDB", btnMaintainDB, "btnMaintainDB", QStringLiteral("Repository &Maintenance"),
                        QStringLiteral("This process performs all necessary steps to keep your repository up to date!"),
                        "view-refresh");
        pnlCreateDB = ActionPanel("pnlCreateDB", btnCreateDB, "btnCreateDB", QStringLiteral("&Create Repository"),
                                  QStringLiteral("This process creates a new repository."), "document-new");
        pnlDropDB = ActionPanel("pnlDropDB", btnDropDB, "btnDropDB", QStringLiteral("&Drop Repository"),
                                QStringLiteral("This process deletes the repository."), "dialog-warning");
        pnlRecreateIndexes = ActionPanel(
            "pnlRecreateIndexes", btnRecreateIndexes, "btnRecreateIndexes", QStringLiteral("Recreate &Indexes"),
            QStringLiteral("This process first drops all physical indexes and then recreates them according to the "
                           "MetaModel index definitions."),
            "view-sort-ascending");
        for (QWidget* p : {pnlMaintainDB, pnlCreateDB, pnlDropDB, pnlRecreateIndexes})
            v->addWidget(p);
        v->addStretch(1);
        // Recreating indexes gets no script popup; the other three operations do.
        withPopup(btnMaintainDB, A::dbrmaMaintain);
        withPopup(btnCreateDB, A::dbrmaCreate);
        withPopup(btnDropDB, A::dbrmaDrop);
        connect(btnMaintainDB, &QPushButton::clicked, this, runs(A::dbrmaMaintain));
        connect(btnCreateDB, &QPushButton::clicked, this, runs(A::dbrmaCreate));
        connect(btnDropDB, &QPushButton::clicked, this, runs(A::dbrmaDrop));
        connect(btnRecreateIndexes, &QPushButton::clicked, this, runs(A::dbrmaRecreateIndexes));
    }
    pcMain->addTab(tsOperations, QStringLiteral("Operations"));

    tsUpdate = new QWidget;
    tsUpdate->setObjectName(QStringLiteral("tsUpdate"));
    {
        auto* v = new QVBoxLayout(tsUpdate);
        v->addWidget(Header(QStringLiteral("Repository Update required")));
        v->addWidget(new QLabel(QStringLiteral("The repository version is not correct!")));
        lblDescrUpdateDBVersCurrent = new QLabel;
        lblDescrUpdateDBVersCurrent->setObjectName(QStringLiteral("lblDescrUpdateDBVersCurrent"));
        lblDescrUpdateDBVersNeeded = new QLabel;
        lblDescrUpdateDBVersNeeded->setObjectName(QStringLiteral("lblDescrUpdateDBVersNeeded"));
        v->addWidget(lblDescrUpdateDBVersCurrent);
        v->addWidget(lblDescrUpdateDBVersNeeded);
        v->addWidget(
            new QLabel(QStringLiteral("Please update the database repository by pressing the 'Start' button below.")));
        btnUpdateDB =
            new QPushButton(S_ThemeIcon(QStringLiteral("system-software-update")), QStringLiteral("&Start Update"));
        btnUpdateDB->setObjectName(QStringLiteral("btnUpdateDB"));
        btnUpdateDB->setAutoDefault(false);
        auto* row = new QHBoxLayout;
        row->addWidget(btnUpdateDB);
        row->addStretch(1);
        v->addLayout(row);
        v->addStretch(1);
        withPopup(btnUpdateDB, A::dbrmaUpdate);
        connect(btnUpdateDB, &QPushButton::clicked, this, runs(A::dbrmaUpdate));
    }
    pcMain->addTab(tsUpdate, QStringLiteral("Update"));

    tsRunScript = new QWidget;
    tsRunScript->setObjectName(QStringLiteral("tsRunScript"));
    {
        auto* v = new QVBoxLayout(tsRunScript);
        v->addWidget(Header(QStringLiteral("Run SQL Script")));
        v->addWidget(new QLabel(QStringLiteral("Please open the SQL script you want to run:")));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("SQL Script:")));
        edRunScript = new QLineEdit;
        edRunScript->setObjectName(QStringLiteral("edRunScript"));
        row->addWidget(edRunScript, 1);
        auto* browse = new QToolButton;
        browse->setObjectName(QStringLiteral("edRunScriptButton"));
        browse->setIcon(S_ThemeIcon(QStringLiteral("document-open")));
        row->addWidget(browse);
        v->addLayout(row);
        // The dialog starts from the name already in the field. If it returns no name, the field
        // keeps its text.
        connect(browse, &QToolButton::clicked, this, [this] {
            TFileDialogRequestKW r;
            r.Kind = TFileDialogKindKW::fdkOpen;
            r.NameFilters = S_FileDialogNameFilters(QStringLiteral("SQL Scripts (*.sql)|*.sql|All Files (*.*)|*.*"));
            r.FileName = edRunScript->text();
            if (const auto chosen = S_RunFileDialog(r))
                edRunScript->setText(*chosen);
        });
        btnRunSQLScript = new QPushButton(S_ThemeIcon(QStringLiteral("system-run")), QStringLiteral("&Run Script"));
        btnRunSQLScript->setObjectName(QStringLiteral("btnRunSQLScript"));
        btnRunSQLScript->setAutoDefault(false);
        auto* row2 = new QHBoxLayout;
        row2->addWidget(btnRunSQLScript);
        row2->addStretch(1);
        v->addLayout(row2);
        v->addStretch(1);
        connect(btnRunSQLScript, &QPushButton::clicked, this, runs(A::dbrmaRunScript));
    }
    pcMain->addTab(tsRunScript, QStringLiteral("SQL Script"));

    tsLogTree = new QWidget;
    tsLogTree->setObjectName(QStringLiteral("tsLogTree"));
    {
        auto* v = new QVBoxLayout(tsLogTree);
        v->addWidget(Header(QStringLiteral("Log")));
        pnlLogStatus = new QLabel(QStringLiteral("-"));
        pnlLogStatus->setObjectName(QStringLiteral("pnlLogStatus"));
        pnlLogStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->addWidget(pnlLogStatus);
        LogTree = new TLogTreeKW;
        LogTree->setObjectName(QStringLiteral("LogTree"));
        LogTree->ExpandLevel = 1;
        LogTree->ExpandAndCollapseLevel = 2;
        LogTree->AddLogMessagesToTree = {TAddLogMessagesToTreeKW::amAddWarning, TAddLogMessagesToTreeKW::amAddError};
        // Room for 14 text lines: with a font height of 16 pixels the tree is at least 224 pixels
        // high.
        LogTree->setMinimumHeight(LogTree->fontMetrics().height() * 14);
        v->addWidget(LogTree, 1);
    }
    pcMain->addTab(tsLogTree, QStringLiteral("LogTree"));
    // Hidden tabs keep their index, so indexOf and setTabVisible work on them later. PreparePages
    // reveals the action pages, RunAction the log page.
    for (int i = 0; i < pcMain->count(); ++i)
        pcMain->setTabVisible(i, false);

    mnuPopupLogTree = new QMenu(this);
    mnuPopupLogTree->setObjectName(QStringLiteral("mnuPopupLogTree"));
    // Adds one entry to the log menu and returns its action, so that the caller can set a shortcut
    // or switch it on and off. The handler is copied into the connection and runs under
    // S_ShowErrors like the buttons do.
    const auto add = [this](const char* AName, const QString& ACaption, const char* AIcon, auto AHandler) {
        QAction* a = mnuPopupLogTree->addAction(S_ThemeIcon(QString::fromLatin1(AIcon)), ACaption);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, [AHandler] { S_ShowErrors(AHandler); });
        return a;
    };
    // Looks up the current item at each call, not once at construction. The result can be null, so
    // the users of this lambda test it first.
    const auto selected = [this]() { return TLogTreeKW::LogMessageOfNode(LogTree->currentItem()); };
    add("mnuExpandAll", QStringLiteral("Expand All"), "list-add", [this] { LogTree->expandAll(); });
    add("mnuCollapseAll", QStringLiteral("Collapse All"), "list-remove", [this] { LogTree->collapseAll(); });
    QAction* copy = add("mnuCopyLogMessage", QStringLiteral("Copy Log-Message"), "edit-copy", [selected] {
        if (TLogTreeMessageKW* m = selected())
            m->CopyToClipboard();
    });
    copy->setShortcut(QKeySequence::Copy);
    add("mnuSaveLogToFile", QStringLiteral("Save Log To File"), "document-save", [this] {
        TFileDialogRequestKW r;
        r.Kind = TFileDialogKindKW::fdkSave;
        r.DefaultExt = QStringLiteral("xml");
        r.NameFilters = S_FileDialogNameFilters(QStringLiteral("XML Files (*.xml)|*.xml"));
        if (const auto f = S_RunFileDialog(r))
            LogTree->LogList().WriteToXMLFile(*f);
    });
    // Loads into the list the tree is bound to. Once a manager is bound that is the manager's own
    // list, and the next RunAction clears it.
    add("mnuLoadLogFromFile", QStringLiteral("Load Log From File"), "document-open", [this] {
        TFileDialogRequestKW r;
        r.Kind = TFileDialogKindKW::fdkOpen;
        r.DefaultExt = QStringLiteral("xml");
        r.NameFilters = S_FileDialogNameFilters(QStringLiteral("XML Files (*.xml)|*.xml"));
        if (const auto f = S_RunFileDialog(r))
            LogTree->LogList().LoadFromXMLFile(*f);
    });
    QAction* details = add("mnuShowDetails", QStringLiteral("Show Details"), "document-properties", [this, selected] {
        if (TLogTreeMessageKW* m = selected())
            ShowText(this, QStringLiteral("Details of: ") + m->LogTitle(), m->GetMessageAsText());
    });
    LogTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The two entries that need a message are switched on or off each time the menu opens. The
    // position of this signal is relative to the viewport in item views, hence the mapping through
    // viewport() and not through LogTree.
    connect(LogTree, &QWidget::customContextMenuRequested, this, [this, copy, details, selected](const QPoint& APos) {
        const bool entry = selected() != nullptr;
        copy->setEnabled(entry);
        details->setEnabled(entry);
        mnuPopupLogTree->exec(LogTree->viewport()->mapToGlobal(APos));
    });
    // Limited to items without children, because a double click on a parent item already expands
    // or collapses it by default.
    connect(LogTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem) {
        if (AItem && AItem->childCount() == 0)
            if (TLogTreeMessageKW* m = TLogTreeKW::LogMessageOfNode(AItem))
                ShowText(this, QStringLiteral("Details of: ") + m->LogTitle(), m->GetMessageAsText());
    });
    // The action runs inside the click handler, so the event loop does not get its turn by itself.
    // Processing events here and in OnChangeLogs lets the window repaint and the click on Abort
    // arrive while the run is still going on.
    LogTree->OnUpdateStatusText = [this](const QString& AText) {
        pnlLogStatus->setText(AText);
        QCoreApplication::processEvents();
    };
    LogTree->OnChangeLogs = [](TLogTreeMessageKW*) { QCoreApplication::processEvents(); };

    auto* bottom = new QHBoxLayout;
    pnlRunning = new QWidget;
    pnlRunning->setObjectName(QStringLiteral("pnlRunning"));
    auto* rh = new QHBoxLayout(pnlRunning);
    rh->setContentsMargins(0, 0, 0, 0);
    btnAbort = new QPushButton(S_ThemeIcon(QStringLiteral("process-stop")), QStringLiteral("Abort"));
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnAbort->setAutoDefault(false);
    rh->addWidget(btnAbort);
    pnlRunning->hide();
    // Sets a flag on the manager and nothing else; the panel is hidden by RunAction when the run
    // comes back.
    connect(btnAbort, &QPushButton::clicked, this, [this] { DBRepositoryMgr().ExecuteAborted = true; });
    bottom->addWidget(pnlRunning);
    bottom->addStretch(1);
    auto* box = new QDialogButtonBox;
    box->setObjectName(QStringLiteral("pnlButtons"));
    btnClose = box->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Closing with this button makes Execute return true. Escape or the title bar rejects the
    // dialog and gives false.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(box);
    root->addLayout(bottom);

    try {
        const auto reg = ApplicationSkema().CreateProjectRegistryObj(true);
        edRunScript->setText(reg->ReadString(RegSection, RegScriptName, QString()));
    } catch (const std::exception&) {
        // Without an application component the page starts empty.
    }
}

// Child widgets are deleted by the QWidget base destructor, after the members of this class.
// LogTree therefore outlives FOwnManager and has to be cut off from it here, along with the
// callbacks that capture this window.
TfrmDBRepositoryMgrKW::~TfrmDBRepositoryMgrKW()
{
    LogTree->OnUpdateStatusText = nullptr;
    LogTree->OnChangeLogs = nullptr;
    LogTree->SetLogList(nullptr);
    try {
        const auto reg = ApplicationSkema().CreateProjectRegistryObj(false);
        reg->WriteString(RegSection, RegScriptName, edRunScript->text());
    } catch (const std::exception&) {
        // A destructor cannot report; the name is simply not kept.
    }
}

// Creates the own manager on first use and binds its log to the tree at once. The reference stays
// good until SetDBRepositoryMgr replaces the manager.
TDBRepositoryMgrKW& TfrmDBRepositoryMgrKW::DBRepositoryMgr()
{
    if (!FManager) {
        FOwnManager = std::make_unique<TDBRepositoryMgrKW>();
        FManager = FOwnManager.get();
        BindLogTree();
    }
    return *FManager;
}

void TfrmDBRepositoryMgrKW::SetDBRepositoryMgr(TDBRepositoryMgrKW* AManager)
{
    // The tree has to let go of the list before reset(), since that list may belong to the own
    // manager being deleted. AManager is not owned and must stay alive while it is bound. With
    // null, the next DBRepositoryMgr() call creates a new own manager.
    LogTree->SetLogList(nullptr);
    FOwnManager.reset();
    FManager = AManager;
    BindLogTree();
}

// Has to follow every change of FManager, otherwise the tree keeps showing the previous manager's
// list.
void TfrmDBRepositoryMgrKW::BindLogTree()
{
    LogTree->SetLogList(FManager ? &FManager->LogTreeMessageList() : nullptr);
}

// Turns on the pages of the offered actions and selects the last one handled. Operations is
// handled last and so wins: the default actions reveal tabs 0 and 1 and open tab 0, while update
// plus run script opens tab 2. Pages are not hidden again here, so a second call with fewer
// actions leaves earlier ones visible.
void TfrmDBRepositoryMgrKW::PreparePages()
{
    TDBRepositoryMgrKW& mgr = DBRepositoryMgr();
    setWindowTitle(mgr.ProjectName + QStringLiteral(" Repository Manager"));
    int last = -1;
    if (FActions.contains(A::dbrmaUpdate)) {
        lblDescrUpdateDBVersCurrent->setText(QStringLiteral("Current Version: ") + mgr.GetDBVersionCurrent());
        lblDescrUpdateDBVersNeeded->setText(QStringLiteral("Needed Version: ") + mgr.DBVersionNeeded());
        last = pcMain->indexOf(tsUpdate);
        pcMain->setTabVisible(last, true);
    }
    if (FActions.contains(A::dbrmaRunScript)) {
        last = pcMain->indexOf(tsRunScript);
        pcMain->setTabVisible(last, true);
    }
    // Each panel follows its own action, so a single offered operation gives an Operations page
    // with just that button.
    pnlMaintainDB->setVisible(FActions.contains(A::dbrmaMaintain));
    pnlDropDB->setVisible(FActions.contains(A::dbrmaDrop));
    pnlCreateDB->setVisible(FActions.contains(A::dbrmaCreate));
    pnlRecreateIndexes->setVisible(FActions.contains(A::dbrmaRecreateIndexes));
    if (FActions.contains(A::dbrmaMaintain) || FActions.contains(A::dbrmaDrop) || FActions.contains(A::dbrmaCreate) ||
        FActions.contains(A::dbrmaRecreateIndexes)) {
        last = pcMain->indexOf(tsOperations);
        pcMain->setTabVisible(last, true);
    }
    // With no matching action last is still -1, and the current tab is left alone.
    if (last >= 0)
        pcMain->setCurrentIndex(last);
}

bool TfrmDBRepositoryMgrKW::Execute()
{
    PreparePages();
    return S_ShowModal(*this) == QDialog::Accepted;
}

// Checks the input, empties the log, asks one or two questions and then performs the action
// through the run lambda. Cancelling a question ends the method without any error.
void TfrmDBRepositoryMgrKW::RunAction(A AAction)
{
    TDBRepositoryMgrKW& mgr = DBRepositoryMgr();
    // Comes first, ahead of the log and the questions. isFile also turns down a folder or a
    // missing path. Trimming serves the empty test alone; the path is checked and later passed on
    // exactly as typed.
    if (AAction == A::dbrmaRunScript &&
        (edRunScript->text().trimmed().isEmpty() || !QFileInfo(edRunScript->text()).isFile()))
        SchemabankError(QStringLiteral("Please select a valid SQL script file."));
    // The outcome is later taken from the whole list, so messages of an earlier run would count
    // towards this one. The list is emptied before the questions, so it stays empty after Cancel.
    mgr.LogTreeMessageList().Clear();
    const QString text = DBRepositoryMgrActionText(AAction);
    // The user confirms knowing which repository is meant; where the answer destroys what the repository
    // holds, Enter keeps it.
    QString question = QStringLiteral("Do you want to continue with the action") + CrLf + Quoted(text);
    // The database is mentioned just when the repository has a name. For a name Demo and a
    // database demo1, the lines after the action read: on the repository 'Demo', then (database
    // demo1)?
    if (!mgr.RepositoryName.isEmpty()) {
        question += CrLf + QStringLiteral("on the repository ") + Quoted(mgr.RepositoryName);
        if (!mgr.RepositoryDatabase.isEmpty())
            question += CrLf + QStringLiteral("(database ") + mgr.RepositoryDatabase + u')';
    }
    question += u'?';
    const bool destroys = DestroysContent(AAction);
    // Both questions go through this lambda, so they share the same preselected button.
    const auto confirmed = [destroys](const QString& AQuestion) {
        return (destroys ? S_DBoxOkCancelDefCancel(AQuestion) : S_DBoxOkCancel(AQuestion)) == mrOk;
    };
    if (!confirmed(question))
        return;
    // Stays empty for maintenance, creation and scripts, which are asked about once. A script
    // still gets Cancel as the default in that one question.
    QString second;
    if (AAction == A::dbrmaDrop)
        second = QStringLiteral("This action will delete all the data of your repository!") + CrLf +
                 QStringLiteral("Do you still want to continue?");
    else if (AAction == A::dbrmaUpdate)
        second = QStringLiteral("This action will change the repository!") + CrLf +
                 QStringLiteral("It's recommended to backup your data before performing this step!") + CrLf +
                 QStringLiteral("Continue with the update action?");
    else if (AAction == A::dbrmaRecreateIndexes)
        second = QStringLiteral("This will delete and recreate all indexes of the repository!") + CrLf +
                 QStringLiteral("Do you still want to continue?");
    if (!second.isEmpty() && !confirmed(second))
        return;
    // Captures the locals by reference, so whoever receives this lambda has to call it before
    // RunAction returns and must not keep it.
    const auto run = [&] {
        const int logPage = pcMain->indexOf(tsLogTree);
        // The log page appears with the first confirmed run and stays visible and selected
        // afterwards.
        pcMain->setTabVisible(logPage, true);
        pcMain->setCurrentIndex(logPage);
        pnlRunning->show();
        TLogTreeMessageListKW& log = mgr.LogTreeMessageList();
        try {
            switch (AAction) {
            case A::dbrmaMaintain:
                mgr.ExecuteMaintenanceSQL();
                break;
            case A::dbrmaDrop:
                mgr.ExecuteDropSQL();
                break;
            case A::dbrmaCreate:
                mgr.ExecuteCreateSQL();
                break;
            case A::dbrmaUpdate:
                mgr.ExecuteUpdateSQL();
                break;
            case A::dbrmaRecreateIndexes:
                mgr.ExecuteRecreateIndexes();
                break;
            case A::dbrmaRunScript:
                mgr.ExecuteSingleSQLScript(edRunScript->text());
                break;
            default:
                break;
            }
        } catch (const std::exception& e) {
            // The rethrow below skips the normal ending, so the panel is hidden and the status set
            // here as well. The reason goes into the log entry, and the bare throw passes the
            // original exception on through RunConnected, if set, to the caller.
            pnlRunning->hide();
            const QString stopped =
                QStringLiteral("Operation: ") + Quoted(text) + QStringLiteral(" stopped with errors.");
            pnlLogStatus->setText(stopped);
            log.AddRootSingleLog(TLogTreeMessageResultKW::ltrError, stopped, MessageOf(e), true);
            throw;
        }
        pnlRunning->hide();
        // An action can return normally and still have logged errors, so success is judged by the
        // worst entry in the log and not by the absence of an exception.
        const TLogTreeMessageResultKW result = log.HighestLogResult();
        QString done = QStringLiteral("Operation: ") + Quoted(text);
        if (result == TLogTreeMessageResultKW::ltrWarning)
            done += QStringLiteral(" finished with warnings.");
        else if (result == TLogTreeMessageResultKW::ltrError)
            done += QStringLiteral(" finished with errors");
        else
            done += QStringLiteral(" finished successfully.");
        pnlLogStatus->setText(done);
        // Taken before the closing entry is added, which repeats the outcome without its reason.
        const QString reasons = log.FirstErrorsText();
        // ltrNone is turned into ltrInfo for the closing entry; other results are kept, so a run
        // with warnings ends with a warning entry.
        log.AddRootSingleLog(result == TLogTreeMessageResultKW::ltrNone ? TLogTreeMessageResultKW::ltrInfo : result,
                             done, QString(), true);
        // What went wrong is said in the box, not only in an entry of the log.
        if (result == TLogTreeMessageResultKW::ltrError)
            S_WBox(done + CrLf + CrLf + reasons);
        else
            S_IBox(done);
    };
    // The repository is connected only for the run (the window may show the actions of a repository other
    // than the one open).
    if (mgr.RunConnected)
        mgr.RunConnected(run);
    else
        run();
}

// Lists the file names of the scripts, one per line, and not their contents. An action without
// scripts opens an empty text.
void TfrmDBRepositoryMgrKW::mnuShowSQLScriptsClick(A AAction)
{
    TDBRepositoryMgrKW& mgr = DBRepositoryMgr();
    QStringList names;
    for (int i = 0; i < mgr.GetScriptCount(AAction); ++i)
        names << mgr.GetScriptFileName(AAction, i);
    ShowText(this, ScriptsCaption(AAction), names.join(u'\n'));
}

void ShowDBRepositoryMgrForm(TDBRepositoryMgrKW& AManager, const QList<TDBRepositoryMgrActionKW>& AActions)
{
    // The window sits on the stack and its destructor detaches the log, so AManager remains the
    // caller's and is usable afterwards. Setting the manager before Execute keeps the window from
    // creating one of its own. Whether the window was closed by its button is not reported.
    TfrmDBRepositoryMgrKW w(QApplication::activeWindow());
    w.SetDBRepositoryMgr(&AManager);
    w.SetActions(AActions);
    w.Execute();
}
