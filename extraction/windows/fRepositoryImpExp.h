#pragma once
// The repository import and export window: exports a repository into a zip archive or imports such an
// archive into it, with the run's log tree. Every start makes a test run first (for an import it checks the
// whole archive); only a clean test run goes on to the real run, and a run that fails says why in a box. An
// import replaces the whole repository, so the user confirms it, told the repository's name and how many
// rows it holds.
#include "database/kwDBRepositoryMgr.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TExtractorRepositoryImpExp;
class TGroupBoxKW;
class TLogTreeKW;
class TTalvexRepoSetting;

enum class TRepositoryImpExpMode { RepoImpExpMode_Export, RepoImpExpMode_Import };

class TfrmRepositoryImpExp : public QDialog
{
public:
    explicit TfrmRepositoryImpExp(QWidget* AParent = nullptr);
    ~TfrmRepositoryImpExp() override;

    // The window works on the open repository; or on ARepository, which ARunConnected connects while a start
    // runs (the repository manager's way: showing the window leaves the open repository alone).
    void Init(TRepositoryImpExpMode AMode, const TTalvexRepoSetting* ARepository = nullptr,
              TRunConnectedKW ARunConnected = {});
    QString ModeText() const;
    TExtractorRepositoryImpExp* Extractor() const { return FExtractor.get(); }
    // The archive an export of ARepository proposes, in the folder ImpExpFolder gives.
    static QString DefaultExportFileName(const TTalvexRepoSetting* ARepository);
    // The folder an export is proposed in and an import looked for: the last one used while it exists, else
    // the user's documents folder, else the home folder.
    static QString ImpExpFolder();
    // The confirmation text of an import into the open repository: its name and its row counts.
    static QString ImportConfirmationText();

    // Refused while a run goes on.
    void done(int r) override;

    TGroupBoxKW* gbImpExpFileName;
    QLineEdit* edtFieldName;
    QToolButton* btnFileNameSelect;
    TGroupBoxKW* gbProcessStatus;
    QLabel* lblStep;
    QLabel* lblStatus;
    TLogTreeKW* LogTree;
    QPushButton* butStart;
    QPushButton* btnCancel;
    QMenu* mnuPopLogTree;

    void btnFileNameSelectClick();
    void butStartStopClick();
    void mnuExportLogTreeClick();

private:
    void UpdateButtonCaption();
    void CheckTerminated();
    void ClearRun();
    void RunStart();
    const TTalvexRepoSetting* Repository() const;

    const TTalvexRepoSetting* FRepository = nullptr;
    TRunConnectedKW FRunConnected;
    TRepositoryImpExpMode FMode = TRepositoryImpExpMode::RepoImpExpMode_Export;
    std::unique_ptr<TExtractorRepositoryImpExp> FExtractor;
    bool FTerminationRaised = false;
};

// Runs the Repository Import (AImport) or Export window on ARepository, modal over the active window, as the
// repository manager shows it.
void ShowRepositoryImpExpModal(bool AImport, const TTalvexRepoSetting& ARepository,
                               const TRunConnectedKW& ARunConnected);
