#pragma once
// "Create SQL Scripts for Table and Views": SQL text for the user to copy. In table mode it shows the
// SELECT (optionally a CREATE VIEW with readable names) that reads one ERP table straight from the ERP
// database; the browser opens it for a table as a child window. In grant mode it shows the GRANT
// statements that give the source user read access to the tables an extraction needs, modally.
#include "ERPSourceDataQueries.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TERPModelExport;
class TdmFrmTalvexActions;

class TfrmCreateSQLScripts : public QDialog
{
public:
    explicit TfrmCreateSQLScripts(QWidget* AParent = nullptr);
    ~TfrmCreateSQLScripts() override;

    // Table mode for one table (its repository name, its name in the source database and its type code);
    // false when the table could not be loaded (the caller then frees the window).
    bool Init(const QString& AcxTableName, const QString& AcxSQLTableName, TDD_TableType AixDD_TableType);
    // Grant mode: shows exactly the given lines; with AModal the window runs modally (S_ShowModal).
    void InitGrants(const QStringList& AStrings, bool AModal = true);
    // The grant script of an extractor's source tables: an entry that begins with "-" is a comment line
    // and is taken unchanged, every other entry becomes a GRANT SELECT for the user.
    static QStringList GrantSQLLines(const QStringList& ATables, const QString& ATableOwner, const QString& AUserName);

    void btnCreateSQLClick();
    void btnSelectAllClick();
    void btnCopyToClipBoardClick();
    void btnCloseClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

public:

    QGroupBox* gbSQLStatement = nullptr;
    QCheckBox* cbCreateView = nullptr;
    QCheckBox* cbReadableFieldNames = nullptr;
    QCheckBox* cbReadableViewNames = nullptr;
    QCheckBox* cbUpperCase = nullptr;
    QLineEdit* edTableOwner = nullptr;
    QLineEdit* edViewPrefix = nullptr;
    QLineEdit* edClient = nullptr;
    QCheckBox* cbAddSemicolon = nullptr;
    QPlainTextEdit* memoShow = nullptr;
    QPushButton* btnCopyToClipBoard = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnCreateSQL = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString FTableName;
    QString FSQLTableName;
    TDD_TableType FDD_TableType = TDD_TableType::dd_tabletype_Transp;
    std::unique_ptr<TERPModelExport> FERPModelExport;
    std::unique_ptr<TERPSourceSQLStmt> FERPSourceSQLStmt;
};

// Registers the window of one table with the action module: a child window of the main window, made ready
// by Init through the action module's shared table-window hook.
void RegisterCreateSQLScriptsWindow(TdmFrmTalvexActions& AActions);
