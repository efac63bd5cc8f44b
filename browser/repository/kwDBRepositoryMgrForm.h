#pragma once
// The repository database manager window: runs the actions of a repository database manager (create, drop,
// maintain, recreate indexes, update to the needed schema version, run one SQL script) while a log tree
// shows their progress. The caller decides which actions the window offers.
#include "database/kwDBRepositoryMgr.h"

#include <QDialog>
#include <QList>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TLogTreeKW;

class TfrmDBRepositoryMgrKW : public QDialog
{
public:
    explicit TfrmDBRepositoryMgrKW(QWidget* AParent = nullptr);
    ~TfrmDBRepositoryMgrKW() override;

    // Without a manager set, reading creates one of the window's own.
    TDBRepositoryMgrKW& DBRepositoryMgr();
    void SetDBRepositoryMgr(TDBRepositoryMgrKW* AManager);
    const QList<TDBRepositoryMgrActionKW>& Actions() const { return FActions; }
    void SetActions(const QList<TDBRepositoryMgrActionKW>& AActions) { FActions = AActions; }

    // Shows the pages of the offered actions and runs the window modally; true when closed with Close.
    bool Execute();
    // Prepares the pages and caption as Execute does, without the modal run.
    void PreparePages();

    // Runs one action with its questions; a failure is logged and raised again.
    void RunAction(TDBRepositoryMgrActionKW AAction);
    void mnuShowSQLScriptsClick(TDBRepositoryMgrActionKW AAction);

    QTabWidget* pcMain;
    QWidget* tsOperations;
    QWidget* pnlMaintainDB;
    QPushButton* btnMaintainDB;
    QWidget* pnlCreateDB;
    QPushButton* btnCreateDB;
    QWidget* pnlDropDB;
    QPushButton* btnDropDB;
    QWidget* pnlRecreateIndexes;
    QPushButton* btnRecreateIndexes;
    QWidget* tsUpdate;
    QLabel* lblDescrUpdateDBVersCurrent;
    QLabel* lblDescrUpdateDBVersNeeded;
    QPushButton* btnUpdateDB;
    QWidget* tsRunScript;
    QLineEdit* edRunScript;
    QPushButton* btnRunSQLScript;
    QWidget* tsLogTree;
    QLabel* pnlLogStatus;
    TLogTreeKW* LogTree;
    QWidget* pnlRunning;
    QPushButton* btnAbort;
    QPushButton* btnClose;
    QMenu* mnuPopupLogTree;

private:
    void BindLogTree();
    TDBRepositoryMgrKW* FManager = nullptr;
    std::unique_ptr<TDBRepositoryMgrKW> FOwnManager;
    QList<TDBRepositoryMgrActionKW> FActions;
};

// Creates the window for AManager with the offered actions, runs it modally and frees it.
void ShowDBRepositoryMgrForm(TDBRepositoryMgrKW& AManager, const QList<TDBRepositoryMgrActionKW>& AActions);
