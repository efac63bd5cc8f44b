#pragma once
// The repository import and export window: exports the open repository into a zip archive or imports
// such an archive into it, with the run's log tree. Every start makes a test run first (for an import it
// checks the whole archive); only a clean test run goes on to the real run. An import replaces the whole
// repository, so the user confirms it, told the repository's name and how many rows it holds.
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

enum class TRepositoryImpExpMode { RepoImpExpMode_Export, RepoImpExpMode_Import };

class TfrmRepositoryImpExp : public QDialog
{
public:
    explicit TfrmRepositoryImpExp(QWidget* AParent = nullptr);
    ~TfrmRepositoryImpExp() override;

    void Init(TRepositoryImpExpMode AMode);
    QString ModeText() const;
    TExtractorRepositoryImpExp* Extractor() const { return FExtractor.get(); }
    // The archive name an export proposes.
    static QString DefaultExportFileName();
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

    TRepositoryImpExpMode FMode = TRepositoryImpExpMode::RepoImpExpMode_Export;
    std::unique_ptr<TExtractorRepositoryImpExp> FExtractor;
    bool FTerminationRaised = false;
};
