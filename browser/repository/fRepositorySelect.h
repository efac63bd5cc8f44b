#pragma once
// The repository manager: the modal window in which the user picks the repository to work with and
// manages the definitions of the current repository definition file (open, new, edit, copy, delete,
// maintenance, import and export, another definition file).
//
// A modal result of OK means a repository is open and passed its checks; Abort (at start) means the
// program ends. Every other action leaves the browser with the repository it had open: looking at a window
// changes nothing, and an action that needs another repository connected (a database action, an export or
// import, the check of a new definition) connects it only while it runs and connects the one open before
// again afterwards, unless the one open before is what the action found not connecting or failing its checks
// (which was told): the browser is then left not connected. An action that changes the repository the browser
// shows (through its own definition or another one of the same database) first closes the browser's windows
// over it, as a switch would; when the window then closes without Open, that repository goes through Open's
// checks again and the result is OK when it passes.
//
// The repository wizard, the repository database manager window and the repository import and export
// window belong to layers this one cannot see; they are reached through hooks that their layer or the
// program installs. An action whose window has no hook is disabled.
#include "database/kwDBRepositoryMgr.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QAction;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TGroupBoxKW;
class TTalvexRepoSetting;
class TTalvexRepoSettingMgr;

struct TRepositorySelectHooksKW
{
    // Shows the repository wizard for a new definition (AEditMode false) or for an existing one; true when
    // the user finished it with OK (ASetting then holds the entered values).
    std::function<bool(TTalvexRepoSetting& ASetting, bool AEditMode)> ShowRepositoryWizard;
    // Shows the repository database manager window for the manager with the allowed actions (the manager
    // names its repository and, when set, connects it for each action through its RunConnected).
    std::function<void(TDBRepositoryMgrKW& AManager, const QList<TDBRepositoryMgrActionKW>& AActions)>
        ShowRepositoryDBManager;
    // Shows the repository import and export window ("Repository Import / Export") modally for ARepository,
    // in import mode or in export mode; each start of the window runs through ARunConnected, which connects
    // ARepository for the run.
    std::function<void(bool AImport, const TTalvexRepoSetting& ARepository, const TRunConnectedKW& ARunConnected)>
        ShowRepositoryImpExp;
};

class TfrmRepositorySelect : public QDialog
{
public:
    // The modal result that asks the program to end.
    static constexpr int ResultAbort = 3;

    explicit TfrmRepositorySelect(QWidget* AParent = nullptr);
    ~TfrmRepositorySelect() override;

    // The window prepared for showing, or nullptr when no usable definition file was found and the user
    // gave up choosing one (the modal result Abort).
    static std::unique_ptr<QDialog> Create(QWidget* AParent = nullptr);

    static TRepositorySelectHooksKW Hooks;

    // The definition of the selected item, nullptr when none.
    TTalvexRepoSetting* SelectedRepoSetting() const;
    TTalvexRepoSettingMgr& RepoSettingMgr() const { return *FTalvexRepoSettingMgr; }

    // The close handler: without an open repository the user confirms that the program ends.
    void done(int r) override;

    QLabel* lblTitle;
    QToolBar* tbRepository;
    TGroupBoxKW* gbRepositories;
    QTreeWidget* lvRepository;
    TGroupBoxKW* gbRepositoryDetails;
    QPlainTextEdit* mmoRepositoryDetails;
    QDialogButtonBox* pnlButtons;
    QPushButton* btnOpen;
    QPushButton* btnCancel;

    QAction* actOpen;
    QAction* actNew;
    QAction* actEdit;
    QAction* actCopy;
    QAction* actDelete;
    QAction* actImport;
    QAction* actExport;
    QAction* actMaintenance;
    QAction* actIniFile;

    // The handlers (each raises its errors; the triggered actions show them).
    void actOpenExecute();
    void actNewExecute();
    void actEditExecute();
    void actCopyExecute();
    void actDeleteExecute();
    void actImportExecute();
    void actExportExecute();
    void actMaintenanceExecute();
    void actIniFileExecute();

private:
    // False when the user gave up choosing a usable definition file.
    bool FormCreate();
    bool SelectRepoIniFile();
    void FillRepositoryList();
    void UpdateActions();
    void lvRepositorySelectItem();
    // The definition a step acts on, kept by value: the list's settings are replaced when it is refilled.
    struct TRepoRefKW
    {
        QString Section, Name;
        QString Database; // the database it names, as one text for the comparison of two definitions
    };
    static TRepoRefKW RefOf(const TTalvexRepoSetting& ASetting);
    bool OpenRepository(const TRepoRefKW& ARepo);
    // The checks of the open repository; a failing one closes it.
    bool CheckOpenRepository();
    bool CheckRepositoryVersion();
    void ShowRepositoryMgr(const QList<TDBRepositoryMgrActionKW>& AActions, const TTalvexRepoSetting& ARepository,
                           TRunConnectedKW ARunConnected = {});
    // The repository the browser has open now (none: an empty section), and connecting it again after an
    // action connected another one.
    TRepoRefKW OpenNow() const;
    // Never raises: a failure is shown in the error box and leaves the browser not connected.
    void ReopenRepository(const TRepoRefKW& ARepo);
    void CloseAfterFailedReconnect();
    // Ends a transaction a finished action left on the repository connection, held or ended by the database.
    void EndTransactionLeftOpen();
    // The repository of ASection goes (its definition deleted, or it did not connect or failed its checks
    // again), and with it the windows that read it and what was marked of it: the browser is not connected.
    void CloseWithItsWindows(const QString& ASection);
    // An action is about to change ARepo: when it is the repository whose windows the browser shows, they
    // close with what was said about it, and the repository is marked to be checked again.
    // True when it closed them.
    bool CloseWindowsBeforeChangeOf(const TRepoRefKW& ARepo);
    // At a close without Open: the repository an action changed runs through Open's checks; true when it
    // passed (it is open), false when none was changed or the check failed (the repository is closed).
    bool CheckChangedRepositoryAgain();
    // Runs an action with ARepo connected (and checked when ACheck), then connects again what was open, also
    // when the action fails. An action that changes the repository (AChanges) gets a connection of its own
    // also when ARepo is the one open, once the browser's windows over it are closed, so nothing the browser
    // still reads from it stands in its way; one that only reads uses the open one.
    TRunConnectedKW RunConnectedTo(const TRepoRefKW& ARepo, bool ACheck, bool AChanges);
    void CloseRepositoryDB();
    TTalvexRepoSetting& SelectedOrRaise() const;

    std::unique_ptr<TTalvexRepoSettingMgr> FTalvexRepoSettingMgr;
    QTreeWidgetItem* FMarkedItem = nullptr;
    QStringList FShownReadWarnings; // the damaged lines of the definition file already told
    TRepoRefKW FWindowsOf;          // the repository open when the window was made, while its windows stand
    TRepoRefKW FChanged;            // that repository after an action changed it, until it is checked again
};
