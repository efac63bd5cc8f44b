#pragma once
// The extraction wizard: fills the open repository from its ERP source. It shows the source configuration,
// lets the user choose the extraction steps, the languages and (SAP over RFC) the extraction mode, runs a
// test extraction and then the real one, and shows the running process in a log tree with a working Stop.
// The wizard owns the extractor of the repository's ERP type (found through the extractor class registry)
// and stores the user's choices in the repository definition.
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TExtractorBase;
class TGroupBoxKW;
class TLogTreeKW;
class TTalvexRepoSetting;

class TfrmExtractWizard : public QDialog
{
public:
    // Page indexes.
    static constexpr int PageWelcome = 0;
    static constexpr int PageConfiguration = 1;
    static constexpr int PageSteps = 2;
    static constexpr int PageLanguages = 3;
    static constexpr int PageSAPOptions = 4;
    static constexpr int PageExtract = 5;

    // The repository wizard on the source part of a definition; true when the user confirmed it. Empty
    // until the layer that builds that wizard installs it ("Change" is disabled meanwhile).
    static std::function<bool(TTalvexRepoSetting& ASetting)> ShowRepositoryWizardModifySource;
    // Called once a real run into the repository is confirmed, before its first row is written: the windows
    // that show the repository's old content go first, so none outlives it or holds it open during the run.
    static std::function<void()> RepositoryAboutToBeOverwritten;

    explicit TfrmExtractWizard(QWidget* AParent = nullptr);
    ~TfrmExtractWizard() override;

    // Prepares the wizard for the current repository; raises when its ERP type has no extractor.
    void Init();
    // A wizard prepared for the current repository, or nullptr with the reason in AError (the browser's hook).
    static std::unique_ptr<TfrmExtractWizard> Create(QWidget* AParent, QString& AError);
    TExtractorBase* Extractor() const { return FExtractor.get(); }
    int CurrentPage() const;
    // Any change of the choices asks for a new successful test run before the real one.
    void ExtractSettingsChanged();
    // The name of the log file a real run writes now into the extraction log folder (without the folder).
    static QString AutoLogFileName();

    // Refused while an extraction runs; saves the choices unless the result is Cancel.
    void done(int r) override;

    QLabel* lblHeader;
    QStackedWidget* pcPages;
    QLabel* lblWelcome;
    QPlainTextEdit* memConfiguration;
    QPushButton* btnTestConnection;
    QPushButton* btnChangeConfiguration;
    QListWidget* clbSteps;
    QMenu* mnuPopSteps;
    QListWidget* clbLanguages;
    QPushButton* btnLangSetAsDefault;
    QMenu* mnuPopLanguages;
    TGroupBoxKW* rgSAPOptions;
    QRadioButton* rbSAPOptions[3];
    QPushButton* btnTestExtract;
    QPushButton* btnStartExtract;
    QPushButton* btnStopExtract;
    TGroupBoxKW* gbExtractStatus;
    QLabel* lblStep;
    QLabel* lblStatus;
    QProgressBar* pbSteps; // the steps of the run done
    TLogTreeKW* FLogTree;
    QMenu* mnuPopLogTree;
    QPushButton* btnBack;
    QPushButton* btnNext;
    // Why Next cannot go on from the page shown (empty when it can).
    QLabel* lblNextHint = nullptr;
    QPushButton* btnCancel;

    void btnNextClick();
    void btnBackClick();
    void btnChangeConfigurationClick();
    void btnTestConnectionClick();
    void clbStepsClickCheck(QListWidgetItem* AItem);
    void clbLanguagesClickCheck(QListWidgetItem* AItem);
    void rgSAPOptionsClick(int AIndex);
    void btnDoExtractClick(bool ATest);
    void btnExtractStopClick();
    void mnuSelectStartStepClick();
    void mnuStepSelectAllClick();
    void mnuStepUnSelectAllClick();
    void mnuLangSetAsDefaultClick();
    void mnuExportLogTreeClick();

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void RecreateExtractor();
    void DetachExtractor();
    void PreselectLanguage();
    void FillSteps();
    void FillLanguages(int AFocus);
    void FillConfiguration();
    void UpdateButtons();
    bool IsPageEnabled(int APage) const;
    void ShowPage(int APage);
    void SaveExtractSettings();
    void SaveAutoLog();
    void CheckTerminated();
    void RestoreMainWindow();
    bool Running() const;

    std::unique_ptr<TExtractorBase> FExtractor;
    bool FFilling = false;
    bool FTerminationRaised = false;
};
