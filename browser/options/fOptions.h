#pragma once
// The options dialog: whether the program asks before it closes, which repository definition file it
// uses and in which repository language it shows descriptions. After OK the caller reads the two change
// flags: a new definition file makes the user select a repository again, a new language closes the open
// browser windows.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class TFileDirEditKW;
class TGroupBoxKW;

class TfrmOptions : public QDialog
{
public:
    explicit TfrmOptions(QWidget* AParent = nullptr);

    bool RepoIniFileChanged() const { return FRepoIniFileChanged; }
    bool RepoLanguageChanged() const { return FRepoLanguageChanged; }

    // Applies the options on OK (the close handler of the design), then ends the modal run.
    void done(int r) override;

    TGroupBoxKW* gbGeneral;
    QCheckBox* cbMessageOnExit;
    TGroupBoxKW* gbRepository;
    QLabel* lblDefinitionFile;
    TFileDirEditKW* edRepoIniFile;
    QLabel* lblRepLanguage;
    QComboBox* cbLanguages;
    QDialogButtonBox* pnlButtons;

private:
    void FormCreate();

    bool FRepoIniFileChanged = false;
    bool FRepoLanguageChanged = false;
};
