/*
 * Lists the repository definitions of the chosen ini file and runs the actions on them: open,
 * create, edit, copy, delete, import, export and maintain. OpenRepository only connects;
 * CheckOpenRepository then tests structure, version and ERP type and closes a repository that
 * fails. Import, export, maintenance and the look at a new repository run through RunConnectedTo,
 * which connects the repository meant, runs the action and gives the browser back what it had.
 * FWindowsOf names the repository the browser's windows show, and FChanged takes it over once an
 * action is about to change it, so that done can check it again. Reading the definitions anew
 * replaces the setting objects, which is why the code passes copies of section, name and database
 * around.
 */
#include "fRepositorySelect.h"

#include "actions/dmTalvexActions.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "main/fMain.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwError.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

// Shared by all instances of the dialog. An action whose hook is not set is disabled by
// UpdateActions or returns without doing anything.
TRepositorySelectHooksKW TfrmRepositorySelect::Hooks;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A description as the user wrote it, one line per line (whatever its line breaks).
QString DescriptionLines(const QString& ADescription)
{
    // The pair has to stand first in the pattern: otherwise "a\r\nb" would match twice and get an
    // empty line between a and b.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return QString(ADescription).replace(breaks, QStringLiteral("\n"));
}

constexpr int DescriptionColumn = 2;
// The setting role holds a bare pointer to an object owned by the settings manager, valid only
// until the definitions are read again. The section role holds the section name as text of its
// own.
constexpr int SettingRole = Qt::UserRole;
constexpr int SectionRole = Qt::UserRole + 1;

// The program's own exceptions carry their text as a QString; for others what() is read as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

QString ConnectionFailedText(const QString& AName, const QString& AReason)
{
    return QStringLiteral("Connection to repository ") + AName + QStringLiteral(" failed!") + CrLf + CrLf +
           QStringLiteral("Reason: ") + AReason + CrLf + CrLf +
           QStringLiteral("Please check the repository settings and try again.");
}

// One text per database: a copy of a definition keeps the database of the one it was copied from.
QString DatabaseOf(const TTalvexRepoSetting& ASetting)
{
    QString database = ASetting.RepoDatabaseAsText();
    // A blank database gives an empty key, which CloseWindowsBeforeChangeOf does not compare. Two
    // definitions without a database thus do not pass for the same one.
    if (database.trimmed().isEmpty())
        return {};
    // Two spellings of one file have to give one key. The canonical path resolves links and dots
    // but is empty for a file that does not exist, so a missing file is named by its absolute
    // path.
    if (ASetting.RepoServerType == TSQLServerTypeKW::SQLServerSQLite) {
        const QFileInfo file(database);
        database = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    }
    // The server type in front keeps equal texts of different servers apart: type 2 with the text
    // "repo" gives "2|repo".
    return QString::number(static_cast<int>(ASetting.RepoServerType)) + u'|' + database;
}

} // namespace

// Builds only widgets and actions. Checking the ini file and filling the list wait for FormCreate,
// because they can fail and may have to ask the user.
TfrmRepositorySelect::TfrmRepositorySelect(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmRepositorySelect"));
    setWindowTitle(QStringLiteral("Repository Manager"));
    auto* root = new QVBoxLayout(this);

    lblTitle = new QLabel(QStringLiteral("Repository Manager"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lblTitle->setFont(big);
    root->addWidget(lblTitle);

    auto newAction = [this](const char* AName, const QString& ACaption, const QString& AHint, const char* AIcon) {
        auto* a = new QAction(S_ThemeIcon(QString::fromLatin1(AIcon)), ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(AHint);
        a->setStatusTip(AHint);
        return a;
    };
    actOpen =
        newAction("actOpen", QStringLiteral("Open"), QStringLiteral("Opens the selected repository"), "document-open");
    actNew = newAction("actNew", QStringLiteral("New"), QStringLiteral("Create a new repository"), "document-new");
    actNew->setShortcut(QKeySequence(Qt::Key_Insert));
    actEdit = newAction("actEdit", QStringLiteral("Edit"), QStringLiteral("Edit the selected repository settings"),
                        "document-properties");
    actCopy = newAction("actCopy", QStringLiteral("Copy"), QStringLiteral("Copy the selected repository"), "edit-copy");
    actDelete = newAction("actDelete", QStringLiteral("Delete"), QStringLiteral("Delete the selected repository"),
                          "edit-delete");
    actDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    actImport =
        newAction("actImport", QStringLiteral("Import"), QStringLiteral("Import Repository"), "document-revert");
    actExport = newAction("actExport", QStringLiteral("Export"), QStringLiteral("Export Repository"), "document-save");
    actMaintenance = newAction("actMaintenance", QStringLiteral("Maintenance"),
                               QStringLiteral("Repository Maintenance"), "view-refresh");
    actIniFile = newAction("actIniFile", QStringLiteral("Repository Inifile"), QStringLiteral("Repository Inifile"),
                           "folder-open");
    // With this context the Insert and Delete keys work only while the focus is in a widget the
    // action was added to. That is why both are also added to the list further down, and why
    // Delete pressed in the details text does not delete a repository.
    for (QAction* a : {actNew, actDelete})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // A failing action leaves the window open with its error shown.
    auto bind = [this](QAction* a, void (TfrmRepositorySelect::*AHandler)()) {
        connect(a, &QAction::triggered, this,
                [this, AHandler] { S_ShowErrors([this, AHandler] { (this->*AHandler)(); }); });
    };
    bind(actOpen, &TfrmRepositorySelect::actOpenExecute);
    bind(actNew, &TfrmRepositorySelect::actNewExecute);
    bind(actEdit, &TfrmRepositorySelect::actEditExecute);
    bind(actCopy, &TfrmRepositorySelect::actCopyExecute);
    bind(actDelete, &TfrmRepositorySelect::actDeleteExecute);
    bind(actImport, &TfrmRepositorySelect::actImportExecute);
    bind(actExport, &TfrmRepositorySelect::actExportExecute);
    bind(actMaintenance, &TfrmRepositorySelect::actMaintenanceExecute);
    bind(actIniFile, &TfrmRepositorySelect::actIniFileExecute);

    tbRepository = new QToolBar(this);
    tbRepository->setObjectName(QStringLiteral("tbRepository"));
    tbRepository->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbRepository->addActions({actEdit, actNew, actCopy, actDelete});
    tbRepository->addSeparator();
    tbRepository->addActions({actImport, actExport});
    tbRepository->addSeparator();
    tbRepository->addAction(actMaintenance);
    tbRepository->addSeparator();
    tbRepository->addAction(actIniFile);
    root->addWidget(tbRepository);

    gbRepositories = new TGroupBoxKW(this);
    gbRepositories->setObjectName(QStringLiteral("gbRepositories"));
    gbRepositories->SetCaption(QStringLiteral("Repositories"));
    auto* list = new QVBoxLayout(gbRepositories);
    lvRepository = new QTreeWidget(gbRepositories);
    lvRepository->setObjectName(QStringLiteral("lvRepository"));
    // Name, ERP type and description: which ERP a Demo or a copy holds shows without selecting it.
    lvRepository->setColumnCount(3);
    lvRepository->setHeaderLabels({QStringLiteral("Repository"), QStringLiteral("ERP Type"), QStringLiteral("Description")});
    lvRepository->setHeaderHidden(true);
    lvRepository->setRootIsDecorated(false);
    lvRepository->setSelectionMode(QAbstractItemView::SingleSelection);
    lvRepository->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRepository->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRepository->setAllColumnsShowFocus(true);
    lvRepository->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvRepository->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lvRepository->header()->setStretchLastSection(true);
    lvRepository->setMinimumWidth(lvRepository->fontMetrics().averageCharWidth() * 70);
    lvRepository->setContextMenuPolicy(Qt::CustomContextMenu);
    lvRepository->addActions({actNew, actDelete});
    list->addWidget(lvRepository);
    root->addWidget(gbRepositories, 3);
    connect(lvRepository, &QTreeWidget::itemSelectionChanged, this, [this] { lvRepositorySelectItem(); });
    connect(lvRepository, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actOpen->isEnabled())
            actOpen->trigger();
    });
    connect(lvRepository, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        menu.addAction(actOpen);
        menu.addSeparator();
        menu.addActions({actEdit, actNew, actDelete});
        menu.addSeparator();
        menu.addActions({actImport, actExport});
        menu.addSeparator();
        menu.addAction(actMaintenance);
        menu.addSeparator();
        menu.addAction(actIniFile);
        menu.exec(lvRepository->viewport()->mapToGlobal(APos));
    });

    gbRepositoryDetails = new TGroupBoxKW(this);
    gbRepositoryDetails->setObjectName(QStringLiteral("gbRepositoryDetails"));
    gbRepositoryDetails->SetCaption(QStringLiteral("Repository Details"));
    auto* details = new QVBoxLayout(gbRepositoryDetails);
    mmoRepositoryDetails = new QPlainTextEdit(gbRepositoryDetails);
    mmoRepositoryDetails->setObjectName(QStringLiteral("mmoRepositoryDetails"));
    mmoRepositoryDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    S_SetReadOnlyLook(*mmoRepositoryDetails);
    details->addWidget(mmoRepositoryDetails);
    root->addWidget(gbRepositoryDetails, 2);

    pnlButtons = new QDialogButtonBox(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnOpen = pnlButtons->addButton(QStringLiteral("Open"), QDialogButtonBox::AcceptRole);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setIcon(actOpen->icon());
    btnOpen->setDefault(true);
    btnCancel = pnlButtons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("Cancel"));
    root->addWidget(pnlButtons);
    // Open runs the action (which ends the window only on success); Cancel asks the close handler.
    connect(btnOpen, &QPushButton::clicked, actOpen, &QAction::trigger);
    connect(actOpen, &QAction::enabledChanged, btnOpen, &QWidget::setEnabled);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FTalvexRepoSettingMgr = std::make_unique<TTalvexRepoSettingMgr>();
    // What is connected when the dialog is created is what the browser's windows show at that
    // time.
    FWindowsOf = OpenNow();
}

TfrmRepositorySelect::~TfrmRepositorySelect() = default;

// Null when the user gives up choosing a valid ini file; otherwise the caller owns the dialog,
// with its list filled but not yet shown.
std::unique_ptr<QDialog> TfrmRepositorySelect::Create(QWidget* AParent)
{
    auto dlg = std::make_unique<TfrmRepositorySelect>(AParent);
    if (!dlg->FormCreate())
        return nullptr;
    return dlg;
}

// Asks for another ini file until one passes the check or the user cancels. Each choice comes with
// a new settings manager, so the loop condition tests the file just chosen and not the one before.
bool TfrmRepositorySelect::FormCreate()
{
    QString reason;
    while (!FTalvexRepoSettingMgr->CheckRepoIniFileName(reason)) {
        S_EBox(QStringLiteral("Can not open Repository Manager.") + CrLf + CrLf + QStringLiteral("Reason: ") + reason +
               CrLf + CrLf + QStringLiteral("Please select a valid Repository Inifile."));
        if (!SelectRepoIniFile()) {
            setResult(ResultAbort);
            return false;
        }
    }
    // A damaged definition file still shows the window, so another file can be chosen.
    S_ShowErrors([this] { FillRepositoryList(); });
    return true;
}

// True means only that a file was chosen and stored as the program's setting. Whether it is usable
// is left to the caller, who asks CheckRepoIniFileName afterwards. Cancelling changes nothing.
bool TfrmRepositorySelect::SelectRepoIniFile()
{
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkOpen;
    r.Title = QStringLiteral("Open Repository Inifile");
    r.DefaultExt = QStringLiteral("ini");
    r.NameFilters = S_FileDialogNameFilters(QStringLiteral("Repository Inifile (*.ini)|*.ini|All Files (*.*)|*.*"));
    const QString current = TalvexProgSetting ? TalvexProgSetting->RepoIniFileName : QString();
    if (!current.isEmpty()) {
        r.Directory = QFileInfo(current).absolutePath();
        r.FileName = current;
    }
    const std::optional<QString> chosen = S_RunFileDialog(r);
    if (!chosen)
        return false;
    if (TalvexProgSetting) {
        TalvexProgSetting->RepoIniFileName = *chosen;
        TalvexProgSetting->WriteToReg_Options_Pref_RepoIniFileName();
    }
    FTalvexRepoSettingMgr = std::make_unique<TTalvexRepoSettingMgr>();
    return true;
}

void TfrmRepositorySelect::FillRepositoryList()
{
    // The items point into the manager's list, which the reading replaces.
    {
        // Clearing would report a changed selection, and the handler would then touch FMarkedItem,
        // which points to an item just deleted. The signals stay blocked until the pointer is
        // null.
        const QSignalBlocker block(lvRepository);
        lvRepository->clear();
        FMarkedItem = nullptr;
    }
    mmoRepositoryDetails->clear();
    try {
        FTalvexRepoSettingMgr->ReadRepoSettings();
    } catch (...) {
        // The list is empty by now, so the actions that need a selection have to be disabled
        // before the error goes on to the caller.
        UpdateActions();
        throw;
    }
    // The definitions that could be read are listed; the damaged lines are told once, not at every refresh.
    const QStringList& warnings = FTalvexRepoSettingMgr->ReadWarnings();
    if (!warnings.isEmpty() && warnings != FShownReadWarnings)
        S_WBox(warnings.join(QStringLiteral("\r\n")));
    FShownReadWarnings = warnings;
    const QString last = TalvexProgSetting ? TalvexProgSetting->LastRepoSettingIniFileSectionName : QString();
    QIcon icon = S_ThemeIcon(QStringLiteral("server-database"));
    if (icon.isNull())
        icon = S_ThemeIcon(QStringLiteral("meta-table"));
    QTreeWidgetItem* selected = nullptr;
    QTreeWidgetItem* demo = nullptr;
    {
        // Blocked so that the selection handler does not run on a half-filled list; it is called
        // once at the end of the method.
        const QSignalBlocker block(lvRepository);
        lvRepository->setSortingEnabled(false);
        for (int i = 0; i < FTalvexRepoSettingMgr->ReposCount(); ++i) {
            TTalvexRepoSetting* s = FTalvexRepoSettingMgr->RepoSettings(i);
            auto* item = new QTreeWidgetItem(lvRepository);
            item->setText(0, s->Name);
            item->setText(1, s->ERPTypeAsDispStringLong());
            item->setText(DescriptionColumn, DescriptionLines(s->Description));
            item->setIcon(0, icon);
            item->setData(0, SettingRole, QVariant::fromValue(static_cast<void*>(s)));
            item->setData(0, SectionRole, s->IniFileSectionName);
            if (!s->Description.isEmpty()) {
                item->setToolTip(0, s->Description);
                item->setToolTip(DescriptionColumn, s->Description);
            }
            // The last repository is matched by its section, the key of a definition, and the Demo
            // by its shown name. The Demo is only remembered here and used when no item matched
            // the last section.
            if (!last.isEmpty() && s->IniFileSectionName == last)
                selected = item;
            else if (s->Name == QLatin1String(DemoRepositoryName))
                demo = item;
        }
        lvRepository->sortItems(0, Qt::AscendingOrder);
    }
    // Nothing opened before: the shipped Demo, else the last item.
    if (!selected)
        selected = demo;
    // After the sorting the last item is the last one by name, not the last one in the file.
    if (!selected && lvRepository->topLevelItemCount() > 0)
        selected = lvRepository->topLevelItem(lvRepository->topLevelItemCount() - 1);
    if (selected) {
        lvRepository->setCurrentItem(selected);
        // The selection handler ignores a current item that is not also selected, so both are set.
        selected->setSelected(true);
        // About three rows of context above the selection.
        QTreeWidgetItem* top = selected;
        for (int i = 0; i < 3 && lvRepository->itemAbove(top); ++i)
            top = lvRepository->itemAbove(top);
        // For a selection in row 10 this brings row 7 to the top; near the start the loop stops at
        // the first row. The second scroll matters in a view too low for four rows, where the
        // selected row would otherwise lie below the edge.
        lvRepository->scrollToItem(top, QAbstractItemView::PositionAtTop);
        lvRepository->scrollToItem(selected, QAbstractItemView::EnsureVisible);
    }
    // Called directly because the signals were blocked while filling, and an empty list sends none
    // at all. Details, bold marker and actions would otherwise keep their former state.
    lvRepositorySelectItem();
}

// Derives the state of the actions from the selection and from the hooks that are set. Copy stays
// enabled without a selection; its handler then raises the message asking for one. Import, export
// and maintenance need both a selection and their hook.
void TfrmRepositorySelect::UpdateActions()
{
    const bool selected = SelectedRepoSetting() != nullptr;
    actOpen->setEnabled(selected);
    actEdit->setEnabled(selected && bool(Hooks.ShowRepositoryWizard));
    actDelete->setEnabled(selected);
    actImport->setEnabled(selected && bool(Hooks.ShowRepositoryImpExp));
    actExport->setEnabled(selected && bool(Hooks.ShowRepositoryImpExp));
    actMaintenance->setEnabled(selected && bool(Hooks.ShowRepositoryDBManager));
    actNew->setEnabled(bool(Hooks.ShowRepositoryWizard));
    actCopy->setEnabled(true);
    const QString file = FTalvexRepoSettingMgr ? FTalvexRepoSettingMgr->IniFileName() : QString();
    actIniFile->setToolTip(QStringLiteral("Repository Inifile"));
    actIniFile->setStatusTip(QStringLiteral("Repository Inifile (") + file + QStringLiteral(")"));
}

// Shows the selected item in bold and its definition below the list. FMarkedItem remembers the
// bold item so that only this one has to be reset, column by column. It is a bare pointer, so
// whoever clears the list has to set it to null.
void TfrmRepositorySelect::lvRepositorySelectItem()
{
    QTreeWidgetItem* item = lvRepository->currentItem();
    if (item && !item->isSelected())
        item = nullptr;
    // The marker moves with the selection.
    if (FMarkedItem && FMarkedItem != item) {
        for (int c = 0; c < lvRepository->columnCount(); ++c) {
            QFont f = FMarkedItem->font(c);
            f.setBold(false);
            FMarkedItem->setFont(c, f);
        }
        FMarkedItem = nullptr;
    }
    if (item) {
        for (int c = 0; c < lvRepository->columnCount(); ++c) {
            QFont f = item->font(c);
            f.setBold(true);
            item->setFont(c, f);
        }
        FMarkedItem = item;
    }
    const TTalvexRepoSetting* s = SelectedRepoSetting();
    QString details;
    if (s) {
        // The definition text joins the description's lines with ";": here they keep their own lines.
        details = s->DefinitionAsText();
        // Rebuilds the joined form from the description and swaps it for the one with line breaks:
        // "Description: a;b" becomes a on the first line and b on the next. If the joined form is
        // not found, the text stays as it was.
        if (!s->Description.isEmpty())
            details.replace(QStringLiteral("Description: ") + QString(s->Description).replace(CrLf, QStringLiteral(";")),
                            QStringLiteral("Description: ") + DescriptionLines(s->Description));
        details.replace(CrLf, QStringLiteral("\n"));
    }
    mmoRepositoryDetails->setPlainText(details);
    UpdateActions();
}

// Null without a selection. The object belongs to the settings manager and is gone after the next
// ReadRepoSettings, so handlers that refresh the list copy name and section beforehand.
TTalvexRepoSetting* TfrmRepositorySelect::SelectedRepoSetting() const
{
    const QList<QTreeWidgetItem*> items = lvRepository->selectedItems();
    if (items.isEmpty())
        return nullptr;
    return static_cast<TTalvexRepoSetting*>(items.first()->data(0, SettingRole).value<void*>());
}

// Relies on SchemabankError throwing: without a selection there is no object to return. The
// message reaches the user because the actions run inside S_ShowErrors.
TTalvexRepoSetting& TfrmRepositorySelect::SelectedOrRaise() const
{
    TTalvexRepoSetting* s = SelectedRepoSetting();
    if (!s)
        SchemabankError(QStringLiteral("Please select a repository."));
    return *s;
}

// Takes copies of the texts, so the result stays usable after the list has been read again and the
// setting object is gone.
TfrmRepositorySelect::TRepoRefKW TfrmRepositorySelect::RefOf(const TTalvexRepoSetting& ASetting)
{
    return {ASetting.IniFileSectionName, ASetting.Name, DatabaseOf(ASetting)};
}

// Goes through the action module when there is one; without it only the connection itself is
// closed.
void TfrmRepositorySelect::CloseRepositoryDB()
{
    if (dmFrmTalvexActions)
        dmFrmTalvexActions->CloseRepositoryDB();
    else if (dmFrmTalvex)
        dmFrmTalvex->DBRepoClose();
}

// Connects without testing the repository; that is left to CheckOpenRepository. A refused
// connection is told here, so callers do not tell it again. The menu is updated after a failure
// too, as it has to follow whatever is connected then.
bool TfrmRepositorySelect::OpenRepository(const TRepoRefKW& ARepo)
{
    QString error;
    bool ok = false;
    if (!dmFrmTalvex)
        error = QStringLiteral("the main data module does not exist");
    else
        ok = dmFrmTalvex->DBRepoOpenByIniFileSectionName(ARepo.Section, error);
    if (dmFrmTalvexActions)
        dmFrmTalvexActions->UpdateFMainMenuItems();
    if (!ok)
        S_EBox(ConnectionFailedText(ARepo.Name, error));
    return ok;
}

// Asks the connection each time instead of remembering an answer. An empty section means that no
// repository is open, and that is what callers test.
TfrmRepositorySelect::TRepoRefKW TfrmRepositorySelect::OpenNow() const
{
    if (dmFrmTalvex && dmFrmTalvex->dbRepo().Connected() && TalvexRepoSetting)
        return RefOf(*TalvexRepoSetting);
    return {};
}

// Gives the browser back what it had: nothing, the repository still connected, or one that has to
// be connected again. In the second case only the menu is refreshed. Standard exceptions end here
// in a message, so RunConnectedTo can still pass on the failure of the action itself.
void TfrmRepositorySelect::ReopenRepository(const TRepoRefKW& ARepo)
{
    try {
        if (ARepo.Section.isEmpty()) {
            CloseRepositoryDB();
            return;
        }
        if (OpenNow().Section == ARepo.Section) {
            if (dmFrmTalvexActions)
                dmFrmTalvexActions->UpdateFMainMenuItems();
            return;
        }
        OpenRepository(ARepo);
    } catch (const std::exception& e) {
        // Whatever the reconnect left half open goes: the browser never works on with the repository an
        // action connected in its stead.
        CloseAfterFailedReconnect();
        S_EBox(ARepo.Section.isEmpty() ? MessageOf(e) : ConnectionFailedText(ARepo.Name, MessageOf(e)));
    }
}

// Errors of the two direct attempts are swallowed, since the caller shows its own message. The
// last call runs even when the connection is already closed; it goes by way of the action module
// when there is one, and its errors are shown.
void TfrmRepositorySelect::CloseAfterFailedReconnect()
{
    // A close that failed part way (a rollback the database refused) has let its transaction go: the
    // second one closes.
    for (int i = 0; i < 2 && dmFrmTalvex && dmFrmTalvex->dbRepo().Connected(); ++i) {
        try {
            dmFrmTalvex->DBRepoClose();
        } catch (const std::exception&) {
        }
    }
    S_ShowErrors([this] { CloseRepositoryDB(); });
}

void TfrmRepositorySelect::EndTransactionLeftOpen()
{
    if (!dmFrmTalvex)
        return;
    // Nobody is left to end it: the reconnect and whatever runs after it would meet it as theirs.
    TADxConnectionKW& repo = dmFrmTalvex->dbRepo();
    // The state is asked again after each attempt, so one rollback that works ends the loop. A
    // second failure is given up silently, as the reconnect still has to follow.
    for (int i = 0; i < 2 && repo.InTransaction(); ++i) {
        try {
            repo.RollbackTrans();
        } catch (const std::exception&) {
        }
    }
}

// Windows are closed only when they show this very section. Both references are emptied in any
// case, so that done finds no changed repository to check again after this one was given up.
void TfrmRepositorySelect::CloseWithItsWindows(const QString& ASection)
{
    if (dmFrmTalvexActions && FWindowsOf.Section == ASection)
        dmFrmTalvexActions->CloseRepositoryWindows();
    FWindowsOf = {};
    FChanged = {};
    CloseRepositoryDB();
}

// Tells whether ARepo is what the browser's windows show, by its section or by its database. A
// copied definition has a section of its own but names the same database, so importing into the
// copy closes the windows of the original too.
bool TfrmRepositorySelect::CloseWindowsBeforeChangeOf(const TRepoRefKW& ARepo)
{
    if (FWindowsOf.Section.isEmpty() ||
        (ARepo.Section != FWindowsOf.Section && (ARepo.Database.isEmpty() || ARepo.Database != FWindowsOf.Database)))
        return false;
    // The reference moves from one member to the other. A second call finds FWindowsOf empty and
    // returns false, while FChanged keeps for done which repository has to be checked again.
    FChanged = std::exchange(FWindowsOf, {});
    if (!dmFrmTalvexActions)
        return true;
    // What the windows show and what was said about it go as on a switch; the action's connection takes the
    // place of the one they read.
    dmFrmTalvexActions->CloseRepositoryWindows();
    if (frmMain)
        frmMain->ShowStatusMessage({});
    dmFrmTalvexActions->UpdateFMainMenuItems();
    return true;
}

bool TfrmRepositorySelect::CheckChangedRepositoryAgain()
{
    // Emptied first, so the check runs once. It also needs the changed repository to be connected
    // at this moment; if the browser has ended up with another one or with none, the answer is
    // false.
    const TRepoRefKW changed = std::exchange(FChanged, {});
    if (changed.Section.isEmpty() || OpenNow().Section != changed.Section)
        return false;
    // A failing check closes the repository and tells why.
    bool ok = false;
    S_ShowErrors([this, &ok] { ok = CheckOpenRepository(); });
    return ok;
}

// Returns a function and connects nothing until that is called, possibly several times. ARepo is
// copied into it, so it does not depend on the setting object. ACheck adds the repository tests
// before the action; AChanges first closes windows that show the same repository. The function
// gives true only when the action ran to its end; an exception of the action is passed on once the
// browser has its repository back.
TRunConnectedKW TfrmRepositorySelect::RunConnectedTo(const TRepoRefKW& ARepo, bool ACheck, bool AChanges)
{
    return [this, ARepo, ACheck, AChanges](const std::function<void()>& ARun) {
        // Taken at the call and not when the function was made, since the open repository may have
        // changed in between.
        const TRepoRefKW before = OpenNow();
        bool ran = false;
        bool refused = false; // ARepo did not connect or failed its checks, and said so
        // Kept instead of passed on at once, so that the steps below which put things back also
        // run after a failing action.
        std::exception_ptr failure;
        // Opening a repository makes its languages the program's (and stores the choice): for an action on
        // another repository that choice is not the user's, who comes back to the language left.
        const bool another = ARepo.Section != before.Section;
        const QString language = TalvexProgSetting ? TalvexProgSetting->CurrentRepoLanguage_ID : QString();
        // Takes the hold on the status bar only when nobody has it yet and releases only its own,
        // so a nested run leaves the hold of the outer one alone. The destructor covers leaving by
        // an exception; a second release does nothing.
        struct THeldStatus
        {
            bool Held = false;
            void Hold()
            {
                Held = dmFrmTalvexActions && !dmFrmTalvexActions->RepositoryStatusHeld();
                if (Held)
                    dmFrmTalvexActions->SetRepositoryStatusHeld(true);
            }
            void Release()
            {
                if (Held && dmFrmTalvexActions)
                    dmFrmTalvexActions->SetRepositoryStatusHeld(false);
                Held = false;
            }
            ~THeldStatus() { Release(); }
        } status;
        try {
            // Comes before the connecting, while the connection the windows read from is still
            // there. When it closed them, no session of the browser remains whose status would
            // have to be kept.
            const bool closed = AChanges && CloseWindowsBeforeChangeOf(ARepo);
            // The browser's session stands through an action on another repository: the status bar keeps it.
            if (another && !before.Section.isEmpty() && !closed)
                status.Hold();
            // An action that changes nothing uses the connection that is already open. One that
            // changes something connects again even for the same repository.
            if ((!AChanges && before.Section == ARepo.Section) || OpenRepository(ARepo)) {
                if (!ACheck || CheckOpenRepository()) {
                    ARun();
                    ran = true;
                } else {
                    refused = true;
                }
            } else {
                refused = true;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        EndTransactionLeftOpen();
        // Released before the former repository returns, so that the status bar can follow the
        // reconnect.
        status.Release();
        // Only an action on another repository brings the language back, and it does so before
        // that repository gives way to the former one. A failure to store it is shown and does not
        // stop the reconnect.
        if (another && TalvexProgSetting && TalvexProgSetting->CurrentRepoLanguage_ID != language) {
            TalvexProgSetting->CurrentRepoLanguage_ID = language;
            S_ShowErrors([] { TalvexProgSetting->WriteToReg_Options_Pref_CurrentRepoLanguage_ID(); });
        }
        // Also after a failing action: the browser gets back the repository it had, unless that is the one
        // that just refused (connected again, it would only tell the same failure once more).
        if (refused && before.Section == ARepo.Section)
            CloseWithItsWindows(before.Section);
        else
            ReopenRepository(before);
        // Comes last, so the caller learns of the failure when the browser already has its
        // repository back.
        if (failure)
            std::rethrow_exception(failure);
        return ran;
    };
}

// Needs an open repository. False for one newer than the program, and also when an update is still
// needed after the user was offered it.
bool TfrmRepositorySelect::CheckRepositoryVersion()
{
    std::unique_ptr<TDBRepositoryMgrKW> mgr = dmFrmTalvex->CreateAndInitRepMgr(nullptr);
    const QString current = mgr->GetDBVersionCurrent();
    // A repository of a newer program would be damaged by this one's scripts.
    if (TDBRepositoryMgrKW::VersionNumberOf(current) > TDBRepositoryMgrKW::VersionNumberOf(mgr->DBVersionNeeded()))
        return false;
    if (!mgr->IsDBUpdateNeeded())
        return true;
    // The first manager is let go before the update, which works with one of its own. The answer
    // then comes from a fresh manager, so an update that was declined or did not finish counts as
    // not done.
    mgr.reset();
    ShowRepositoryMgr({TDBRepositoryMgrActionKW::dbrmaUpdate}, *TalvexRepoSetting);
    return !dmFrmTalvex->CreateAndInitRepMgr(nullptr)->IsDBUpdateNeeded();
}

// Needs TalvexRepoSetting and a connected repository. False means that the tests failed, that the
// user was told why and that the repository was closed, though the maintenance offered then may
// connect it for a while. True leaves it open with its languages synchronised.
bool TfrmRepositorySelect::CheckOpenRepository()
{
    TTalvexRepoSetting& repo = *TalvexRepoSetting;
    TADxConnectionKW& db = dmFrmTalvex->dbRepo();
    QString error;
    bool ok = false;
    try {
        // The order counts: the minimal structure is tested before the version is looked at, and
        // the full test comes after a possible update, which may have to add what it looks for.
        // Each step runs only if those before it passed, so the reason shown is that of the first
        // failure.
        ok = repo.RepoDBMinEntityForUpdateCheck(error, db);
        if (ok && !CheckRepositoryVersion()) {
            ok = false;
            error = QStringLiteral("Repository database version is not correct.");
        }
        ok = ok && repo.RepoDBFullEntityCheck(error, db, dmFrmTalvex->SkemaTalvex());
        ok = ok && repo.RepoDBERPTypeCheck(error, db);
    } catch (const std::exception& e) {
        ok = false;
        error = MessageOf(e);
    }
    if (!ok) {
        // Closed before it is said, so the status bar tells what the browser is left with while the box stands;
        // the maintenance offered has it connected while its window stands.
        const TRepoRefKW failed = RefOf(repo);
        CloseRepositoryDB();
        S_EBox(QStringLiteral("Repository test failed") + CrLf + QStringLiteral("Reason: ") + error);
        if (Hooks.ShowRepositoryDBManager &&
            S_DBoxYesNo(QStringLiteral("Should the repository maintenance be started?")) == mrYes)
            S_ShowErrors([this, &repo, &failed] {
                // Without the tests, because they have just failed; asking for them here would
                // lead back into this method. The reference taken before the closing tells what to
                // connect.
                RunConnectedTo(failed, false, false)([this, &repo] {
                    ShowRepositoryMgr({TDBRepositoryMgrActionKW::dbrmaMaintain, TDBRepositoryMgrActionKW::dbrmaDrop,
                                       TDBRepositoryMgrActionKW::dbrmaCreate},
                                      repo);
                });
            });
        return false;
    }
    QString info;
    try {
        // A repository that passed its tests but fails here is closed too, so an exception from
        // this method does not leave it open.
        repo.RepoDBSyncLanguages(info, db);
    } catch (...) {
        CloseRepositoryDB();
        throw;
    }
    if (!info.isEmpty())
        S_IBox(info);
    return true;
}

// Runs the maintenance hook with a manager that lives only for that call. An empty ARunConnected
// means that the actions work on the repository connected now. Without the hook or the main data
// module nothing happens.
void TfrmRepositorySelect::ShowRepositoryMgr(const QList<TDBRepositoryMgrActionKW>& AActions,
                                             const TTalvexRepoSetting& ARepository, TRunConnectedKW ARunConnected)
{
    if (!Hooks.ShowRepositoryDBManager || !dmFrmTalvex)
        return;
    std::unique_ptr<TDBRepositoryMgrKW> mgr = dmFrmTalvex->CreateAndInitRepMgr(ARepository.RepoServerType, nullptr);
    mgr->RepositoryName = ARepository.Name;
    mgr->RepositoryDatabase = ARepository.RepoDatabaseAsText();
    if (!ARunConnected) {
        // The action runs on the repository connected now, which may be the one the browser shows (the
        // update or maintenance the checks offer while it is open).
        ARunConnected = [this](const std::function<void()>& ARun) {
            CloseWindowsBeforeChangeOf(OpenNow());
            ARun();
            return true;
        };
    }
    // The runner has to be in place before the hook is called, since the hook gets the manager to
    // run its actions with.
    mgr->RunConnected = std::move(ARunConnected);
    Hooks.ShowRepositoryDBManager(*mgr, AActions);
}

void TfrmRepositorySelect::actOpenExecute()
{
    if (!actOpen->isEnabled())
        return;
    const TRepoRefKW repo = RefOf(SelectedOrRaise());
    // A repository that does not open leaves the browser with the one it had.
    const TRepoRefKW before = OpenNow();
    // The tests run only after a successful connect. In both failing cases the user has already
    // been told the reason, so the method only restores a state and leaves the dialog open.
    if (!OpenRepository(repo) || !CheckOpenRepository()) {
        // Not the one that just refused: connected again, it would only tell the same failure once more.
        if (before.Section == repo.Section)
            CloseWithItsWindows(repo.Section);
        else
            ReopenRepository(before);
        return;
    }
    // Reached only by a repository that connected and passed its tests, so one that fails is not
    // stored here as the last used.
    if (TalvexProgSetting) {
        TalvexProgSetting->LastRepoSettingIniFileSectionName = repo.Section;
        TalvexProgSetting->WriteToReg_Options_Pref_LastRepoSettingIniFileSectionName();
        TalvexProgSetting->WriteToReg_Options_Pref_RepoIniFileName();
    }
    if (dmFrmTalvexActions)
        dmFrmTalvexActions->UpdateFMainMenuItems();
    done(QDialog::Accepted);
}

void TfrmRepositorySelect::actNewExecute()
{
    if (!Hooks.ShowRepositoryWizard)
        return;
    // The object belongs to this method and not to the manager's list, so it stays valid when the
    // list is filled again below.
    auto setting = std::make_unique<TTalvexRepoSetting>();
    if (!Hooks.ShowRepositoryWizard(*setting, false))
        return;
    FTalvexRepoSettingMgr->SaveAsNewRepoSetting(*setting);
    // Makes FillRepositoryList select the new definition. The value is only set in memory here, as
    // after edit, copy and delete; storing it is left to a successful open.
    if (TalvexProgSetting)
        TalvexProgSetting->LastRepoSettingIniFileSectionName = setting->IniFileSectionName;
    FillRepositoryList();
    // A SQLite file the user chose not to create yet has nothing to look at; the wizard said so.
    if (setting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite &&
        !setting->RepoSQLiteDBFilePath().trimmed().isEmpty() && !QFileInfo::exists(setting->RepoSQLiteDBFilePath()))
        return;
    // The new repository is connected only to look whether its structure is there (what a Create then
    // changes is its own action's).
    RunConnectedTo(RefOf(*setting), false, false)([this] {
        QString error;
        // A repository that passes the minimal test needs no creating, so the question comes only
        // when the test fails. Inside this function TalvexRepoSetting is the definition just
        // connected.
        if (!TalvexRepoSetting->RepoDBMinEntityForUpdateCheck(error, dmFrmTalvex->dbRepo()) &&
            Hooks.ShowRepositoryDBManager &&
            S_DBoxYesNo(QStringLiteral("Do you want to create now the necessary repository structure?")) == mrYes)
            ShowRepositoryMgr({TDBRepositoryMgrActionKW::dbrmaCreate}, *TalvexRepoSetting);
    });
}

void TfrmRepositorySelect::actEditExecute()
{
    const QString section = SelectedOrRaise().IniFileSectionName;
    if (!Hooks.ShowRepositoryWizard)
        return;
    // The wizard edits an object read anew by its section and not the one behind the list, so
    // cancelling leaves no trace. The ini file is written only after the wizard was accepted.
    std::unique_ptr<TTalvexRepoSetting> fresh = FTalvexRepoSettingMgr->CreateRepoSettingByIniFileSectionName(section);
    if (!Hooks.ShowRepositoryWizard(*fresh, true))
        return;
    fresh->WriteToIni_All();
    if (TalvexProgSetting)
        TalvexProgSetting->LastRepoSettingIniFileSectionName = section;
    FillRepositoryList();
}

// Copies the definition and not the database, so the copy points to the same database as the
// original. Name and section are copied first because the setting object is gone once the list is
// filled again.
void TfrmRepositorySelect::actCopyExecute()
{
    TTalvexRepoSetting& s = SelectedOrRaise();
    const QString name = s.Name;
    const QString section = s.IniFileSectionName;
    if (S_DBoxYesNo(QStringLiteral("Do you really want to copy the Repository ") + name + QStringLiteral("?")) != mrYes)
        return;
    QString copySection;
    FTalvexRepoSettingMgr->CopyRepoSettingByIniFileSectionName(section, QStringLiteral("Copy of ") + name, copySection);
    if (TalvexProgSetting)
        TalvexProgSetting->LastRepoSettingIniFileSectionName = copySection;
    // A new definition changes nothing of the repository open.
    FillRepositoryList();
}

void TfrmRepositorySelect::actDeleteExecute()
{
    TTalvexRepoSetting& s = SelectedOrRaise();
    const QString name = s.Name;
    const QString section = s.IniFileSectionName;
    if (S_WDBoxYesNoDefNo(QStringLiteral("Do you really want to delete the Repository ") + name +
                          QStringLiteral("?")) != mrYes)
        return;
    // The position is taken before deleting, to select a neighbour afterwards. With four
    // definitions, deleting index 1 selects the one that moved up to 1; deleting index 3 leaves
    // three, and 3 is clamped to 2, the new last. If the section was not found, -1 becomes 0. An
    // empty list is left out, since the upper bound would lie below the lower one.
    const int at = FTalvexRepoSettingMgr->FindRepoSettingIndexByIniFileSectionName(section);
    FTalvexRepoSettingMgr->DeleteRepoSettingByIniFileSectionName(section);
    FTalvexRepoSettingMgr->ReadRepoSettings();
    const int count = FTalvexRepoSettingMgr->ReposCount();
    QString next;
    if (count > 0)
        next = FTalvexRepoSettingMgr->RepoSettings(std::clamp(at, 0, count - 1))->IniFileSectionName;
    if (TalvexProgSetting)
        TalvexProgSetting->LastRepoSettingIniFileSectionName = next;
    FillRepositoryList();
    // The open repository goes with its definition (a later definition may take its section), and so do the
    // windows that read it; any other stays.
    if (OpenNow().Section == section)
        CloseWithItsWindows(section);
}

// Connects without the repository tests and counts as a change, so windows that show the same
// database are closed before the import runs.
void TfrmRepositorySelect::actImportExecute()
{
    TTalvexRepoSetting& s = SelectedOrRaise();
    if (Hooks.ShowRepositoryImpExp)
        Hooks.ShowRepositoryImpExp(true, s, RunConnectedTo(RefOf(s), false, true));
}

// The reverse of the import: the repository has to pass its tests before it is read. As nothing is
// changed, an open one keeps its connection and its windows.
void TfrmRepositorySelect::actExportExecute()
{
    TTalvexRepoSetting& s = SelectedOrRaise();
    if (Hooks.ShowRepositoryImpExp)
        Hooks.ShowRepositoryImpExp(false, s, RunConnectedTo(RefOf(s), true, false));
}

// Runs without the tests, because a repository that fails them is just what CheckOpenRepository
// sends to the maintenance.
void TfrmRepositorySelect::actMaintenanceExecute()
{
    TTalvexRepoSetting& s = SelectedOrRaise();
    ShowRepositoryMgr({TDBRepositoryMgrActionKW::dbrmaMaintain, TDBRepositoryMgrActionKW::dbrmaDrop,
                       TDBRepositoryMgrActionKW::dbrmaCreate},
                      s, RunConnectedTo(RefOf(s), false, true));
}

void TfrmRepositorySelect::actIniFileExecute()
{
    for (;;) {
        if (!SelectRepoIniFile())
            return;
        QString reason;
        if (FTalvexRepoSettingMgr->CheckRepoIniFileName(reason))
            break;
        S_EBox(QStringLiteral("Can not open Repository Inifile.") + CrLf + CrLf + QStringLiteral("Reason: ") + reason +
               CrLf + CrLf + QStringLiteral("Please select a valid Repository Inifile."));
    }
    FillRepositoryList();
}

// Open, Cancel, Escape and the window's close button all end here. The window settings are saved
// first, and a failure to do so is only shown. Open and abort always end the dialog; any other
// result depends on whether the browser still has a repository.
void TfrmRepositorySelect::done(int r)
{
    if (TalvexProgSetting)
        S_ShowErrors([] { TalvexProgSetting->WriteToReg_Options_Pref_GUI(); });
    // Closed without Open after an action changed the repository the browser shows: it comes back as Open
    // would bring it, or the browser is left without a repository.
    if (r != QDialog::Accepted && r != ResultAbort && CheckChangedRepositoryAgain()) {
        // Reported as accepted, so the caller treats the repository that was checked again like
        // one just opened.
        QDialog::done(QDialog::Accepted);
        return;
    }
    // With a repository still connected, cancelling simply closes the dialog. Without one the user
    // is asked, and only OK ends the dialog, with the abort result; otherwise the base method is
    // not called and the dialog stays open.
    const bool open = dmFrmTalvex && dmFrmTalvex->dbRepo().Connected();
    if (r == QDialog::Accepted || r == ResultAbort || open) {
        QDialog::done(r);
        return;
    }
    // Ending the program is never the answer of a reflex Enter.
    if (S_WBoxOkCancelDefCancel(QStringLiteral("There is no active repository! The application will be closed.")) ==
        mrOk)
        QDialog::done(ResultAbort);
}
