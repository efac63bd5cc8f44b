#pragma once
// The repository wizard: the modal step-by-step window that creates or edits one repository definition
// (name, repository database, ERP type, source database type and connection kind, source connection) and
// tests its connections. It edits a definition owned by the caller and writes into it only when the user
// closes it with Ok; storing the definition in the definition file is the caller's business.
//
// What the ERP type's extractor offers (its source database types, the source tables that need a select
// grant) belongs to the extraction layer above this one; the program installs it through Hooks.
#include "dataaware/kwSqlobj.h"
#include "settings/TalvexTypes.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;
class TGroupBoxKW;
class TRadioGroupKW;
class TTalvexRepoSetting;

enum class TRepositoryWizardMode { repoWiz_New, repoWiz_ModifyAll, repoWiz_ModifySource };

// What the extractor class of an ERP type tells the wizard.
struct TRepositoryWizardExtractorInfoKW
{
    // The source database types the extractor reads, in ordinal order.
    QList<TSQLServerTypeKW> SourceServerTypes;
    // The source tables that need a select grant (an entry beginning with "-" is a comment line); none when
    // the extractor has no such list.
    std::optional<QStringList> SourceGrantTables;
};

struct TRepositoryWizardHooksKW
{
    // The extractor's offer for an ERP type; none when the type has no registered extractor class (the
    // wizard then offers Oracle, MS SQL and DB2 and no grant script).
    std::function<std::optional<TRepositoryWizardExtractorInfoKW>(TERPType AERPType)> ExtractorInfo;
    // Shows the grant script in the SQL script window (grant mode); unset: a plain read-only text window.
    std::function<void(const QStringList& ALines)> ShowGrantSQL;
};

class TfrmRepositoryWizard : public QDialog
{
public:
    static constexpr int PageCount = 6;

    explicit TfrmRepositoryWizard(QWidget* AParent = nullptr);
    ~TfrmRepositoryWizard() override;

    static TRepositoryWizardHooksKW Hooks;

    void Init(TTalvexRepoSetting& ARepoSetting, TRepositoryWizardMode AWizardMode);
    // Ok copies every control into the setting (FormClose); a value that cannot be taken keeps the window
    // open and the setting unchanged.
    void done(int r) override;

    int PageIndex() const;

    // The grant lines for the source tables: comment entries unchanged, every other entry one GRANT.
    static QStringList GrantSQLLines(const QStringList& ATables, const QString& AOwner, const QString& AUser);

    // The handlers (a page check raises its message; the test buttons report in boxes and never raise).
    void btnNextClick();
    void btnBackClick();
    void rgRepoDBTypeClick();
    // The file name's extension rule (".sdb"), once the name the user typed is complete: when the field is left
    // and before Next, Ok, Create Database and Test Connection use it. A name set by the program stays.
    void edRepoDBSQLiteDBFileNameChange();
    void btnRepoDBConnectTestClick();
    void butRepoDBSQLiteCreateDBClick();
    // Creates the server database that the chosen connection definition names (InterBase) and the
    // repository in it.
    void butRepoDBServerCreateDBClick();
    // Creates the database of the setting with ACreateDatabase (false with the reason: a warning box, nothing
    // more, and false), then the repository in it; raises when the new database cannot be opened.
    bool CreateRepositoryInNewDatabase(const TTalvexRepoSetting& temp,
                                       const std::function<bool(QString&)>& ACreateDatabase);
    void btnRepoDBNewConnectionDefClick();
    void btnRepoDBEditConnectionDefClick();
    void btnNewConnectionDefSourceClick();
    void btnEditConnectionDefSourceClick();
    void btnTestSourceDBConnectionClick();
    // The chosen source definition names the kind of the source: where that kind is offered, it is chosen.
    void cbSourceConnectionDefNameChange();
    void btnTestSourceRFCConnectionClick();
    void btnGrantSQLClick();
    void cbSiebelRepositoryNameDropDown();

    QLabel* lblHeader;
    QLabel* lblHeaderText;
    QStackedWidget* pcWizard;
    // page 0
    QLabel* lblWelcome;
    // page 1
    QLineEdit* edRepoName;
    QPlainTextEdit* mmoRepoDescription;
    // page 2
    TRadioGroupKW* rgRepoDBType;
    QStackedWidget* pcRepoDB;
    QComboBox* cbRepoDBConnectionDefName;
    QPushButton* btnRepoDBNewConnectionDef;
    QPushButton* btnRepoDBEditConnectionDef;
    QLineEdit* edRepoDBUserName;
    QLineEdit* edRepoDBPassword;
    QComboBox* cbRepoDBCharEncoding;
    QWidget* pnlRepoDBCmdTimeout;
    QLineEdit* edRepoDBCmdTimeout;
    QPushButton* btnRepoDBConnectTest;
    QPushButton* butRepoDBServerCreateDB;
    QLineEdit* edRepoDBSQLiteDBFileName;
    QToolButton* btnRepoDBSQLiteDBFileName;
    QLineEdit* edRepoDBSQLiteCacheSize;
    QPushButton* butRepoDBSQLiteCreateDB;
    QPushButton* btnRepoDBSQLiteConnectTest;
    // page 3
    TRadioGroupKW* rgERPType;
    // page 4
    TRadioGroupKW* rgSourceDBType;
    QWidget* pnlSourceConnectionType;
    TRadioGroupKW* rgSourceConnectionType;
    QCheckBox* cbSourcePCByteOrder;
    // page 5
    QStackedWidget* pcSource;
    QComboBox* cbSourceConnectionDefName;
    QPushButton* btnNewConnectionDefSource;
    QPushButton* btnEditConnectionDefSource;
    QLineEdit* edSourceUserName;
    QLineEdit* edSourcePassword;
    QLineEdit* edSourceTableOwner;
    QWidget* pnlSourceCmdTimeout;
    QLineEdit* edSourceCmdTimeout;
    QPushButton* btnGrantSQL;
    TGroupBoxKW* gbJDEXMLPath;
    QLineEdit* edJDEXMLDirectory;
    TGroupBoxKW* gbSiebelRepository;
    QComboBox* cbSiebelRepositoryName;
    QPushButton* btnTestSourceDBConnection;
    QLineEdit* edSAPRFCApplServer;
    QLineEdit* edSAPRFCClientNo;
    QLineEdit* edSAPRFCSystemNo;
    QLineEdit* edSAPRFCUserName;
    QLineEdit* edSAPRFCIniDest;
    QLineEdit* edSAPRFCPassword;
    QComboBox* cbSAPRFCGUIVersion;
    QComboBox* cbSAPRFCLanguage;
    QLineEdit* edSAPRFCFuncName;
    QLineEdit* edSAPRFCExtractPath;
    QPushButton* btnTestSourceRFCConnection;

    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;
    QPushButton* btnOk;

private:
    void FormCreate();
    void UpdateButtons();
    void GoToPage(int APage);
    // The focus goes to the first field of the current page.
    void FocusFirstField();
    // What Create Database does on the SQLite page; true when the database and the repository were created.
    bool CreateSQLiteRepository();
    // At Ok: a SQLite repository whose file does not exist asks whether to create it now. Yes creates it (false
    // when that fails: the window stays open); No keeps the definition and says that it must be created first.
    bool SQLiteDatabaseAtHand();
    // Gives the window the room of its largest page, so it keeps its size while the pages change.
    void ReserveRoomForEveryPage();
    void PreparePage2();
    void PreparePage4();
    void PreparePage5();
    TSQLServerTypeKW ChosenRepoServerType() const;
    TSQLServerTypeKW ChosenSourceServerType() const;
    TERPType ChosenERPType() const;
    bool ChosenViaRFC() const;
    std::optional<TRepositoryWizardExtractorInfoKW> ExtractorInfoOf(TERPType AERPType) const;
    void CopyControlsTo(TTalvexRepoSetting& ASetting) const;
    void FillConnectionDefNames();

    TTalvexRepoSetting* FWizardRepoSetting = nullptr;
    TRepositoryWizardMode FWizardMode = TRepositoryWizardMode::repoWiz_New;
    QList<TSQLServerTypeKW> FRepoServerTypes;
    QList<TERPType> FERPTypes;
    QList<TSQLServerTypeKW> FSourceServerTypes;
};

// Create the window, Init it in that mode, show it modally and free it; true when it was closed with Ok.
bool ShowRepositoryWizardNew(TTalvexRepoSetting& ARepoSetting);
bool ShowRepositoryWizardModifyAll(TTalvexRepoSetting& ARepoSetting);
bool ShowRepositoryWizardModifySource(TTalvexRepoSetting& ARepoSetting);
