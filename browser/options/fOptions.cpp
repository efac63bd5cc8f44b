/*
 * Lets the user edit the exit question, the repository definition file and the repository language
 * held in the global program settings. The constructor builds the controls and then has FormCreate
 * load them from the settings. Nothing is written back while the user edits: done copies the
 * values into the settings object, stores them and records whether file or language changed, and
 * it does so only when the dialog is accepted.
 */
#include "fOptions.h"

#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "stdcontrols/kwStdCtrFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOptions::TfrmOptions(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmOptions"));
    auto* root = new QVBoxLayout(this);

    gbGeneral = new TGroupBoxKW(this);
    gbGeneral->setObjectName(QStringLiteral("gbGeneral"));
    gbGeneral->SetCaption(QStringLiteral("General"));
    auto* general = new QVBoxLayout(gbGeneral);
    cbMessageOnExit = new QCheckBox(QStringLiteral("Ask before closing the application"), gbGeneral);
    cbMessageOnExit->setObjectName(QStringLiteral("cbMessageOnExit"));
    general->addWidget(cbMessageOnExit);
    root->addWidget(gbGeneral);

    gbRepository = new TGroupBoxKW(this);
    gbRepository->setObjectName(QStringLiteral("gbRepository"));
    gbRepository->SetCaption(QStringLiteral("Repository"));
    auto* repo = new QFormLayout(gbRepository);
    repo->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    lblDefinitionFile = new QLabel(QStringLiteral("Repository Definition File (Ini File) :"), gbRepository);
    lblDefinitionFile->setObjectName(QStringLiteral("lblDefinitionFile"));
    edRepoIniFile = new TFileDirEditKW(gbRepository);
    edRepoIniFile->setObjectName(QStringLiteral("edRepoIniFile"));
    edRepoIniFile->Style = TFileDirEditStyleKW::sdfFileOpen;
    edRepoIniFile->DefaultExt = QStringLiteral("ini");
    edRepoIniFile->Filter = QStringLiteral("Repository Definition Files (*.ini)|*.ini|All Files (*.*)|*.*");
    // Room for about 48 average characters, so 336 pixels where the average is 7.
    edRepoIniFile->setMinimumWidth(edRepoIniFile->fontMetrics().averageCharWidth() * 48);
    lblDefinitionFile->setBuddy(edRepoIniFile);
    repo->addRow(lblDefinitionFile, edRepoIniFile);
    lblRepLanguage = new QLabel(QStringLiteral("Repository Language:"), gbRepository);
    lblRepLanguage->setObjectName(QStringLiteral("lblRepLanguage"));
    cbLanguages = new QComboBox(gbRepository);
    cbLanguages->setObjectName(QStringLiteral("cbLanguages"));
    cbLanguages->setEditable(false);
    cbLanguages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblRepLanguage->setBuddy(cbLanguages);
    repo->addRow(lblRepLanguage, cbLanguages);
    root->addWidget(gbRepository);
    // Takes up spare height, so the group boxes stay at the top and the buttons at the bottom when
    // the dialog is enlarged.
    root->addStretch(1);

    pnlButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    pnlButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    pnlButtons->button(QDialogButtonBox::Ok)->setDefault(true);
    pnlButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    pnlButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    // Both accept and reject end in the virtual done, so saving is handled there and needs no slot
    // of its own.
    connect(pnlButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pnlButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(pnlButtons);

    // Has to come last, since it fills controls created above.
    FormCreate();
}

// Loads the controls and clears both change flags. Without program settings the check box and path
// keep their initial state; without repository settings the language list stays empty.
void TfrmOptions::FormCreate()
{
    FRepoIniFileChanged = false;
    FRepoLanguageChanged = false;
    setWindowTitle(TTalvexProgSetting::OemVersionNameShort() + QStringLiteral(" Options"));
    if (TalvexProgSetting) {
        cbMessageOnExit->setChecked(TalvexProgSetting->GUI_QuestionBeforeClose);
        S_SetOfferedPath(*edRepoIniFile, TalvexProgSetting->RepoIniFileName);
    }
    cbLanguages->clear();
    // The text is for the user; the item data carries the ID that is matched below and saved by
    // done.
    if (TalvexRepoSetting)
        for (const auto& lang : TalvexRepoSetting->RepoLanguages())
            cbLanguages->addItem(lang->LanguageIDAndDesc(), lang->LanguageIDRepo);
    // Selects the current language by exact ID. With items E, D, F and current ID D the index is
    // 1; an ID not in the list falls back to 0, and an empty list leaves -1, no selection.
    int index = -1;
    if (TalvexProgSetting)
        for (int i = 0; i < cbLanguages->count(); ++i)
            if (cbLanguages->itemData(i).toString() == TalvexProgSetting->CurrentRepoLanguage_ID) {
                index = i;
                break;
            }
    if (index < 0 && cbLanguages->count() > 0)
        index = 0;
    cbLanguages->setCurrentIndex(index);
}

// Runs for every way of finishing the dialog through accept or reject. Saving comes before
// QDialog::done, so the settings are already up to date when the dialog reports its result.
void TfrmOptions::done(int r)
{
    if (r == QDialog::Accepted && TalvexProgSetting) {
        TTalvexProgSetting& prog = *TalvexProgSetting;
        prog.GUI_QuestionBeforeClose = cbMessageOnExit->isChecked();
        // Compared before the assignment below, which would otherwise make both sides equal. Case
        // is ignored: going from C:\Data\Repo.ini to c:\data\repo.ini does not count as a change,
        // though the new spelling is still stored.
        FRepoIniFileChanged = edRepoIniFile->text().compare(prog.RepoIniFileName, Qt::CaseInsensitive) != 0;
        prog.RepoIniFileName = edRepoIniFile->text();
        // With no language selected the stored ID is kept and the flag stays false, as FormCreate
        // set it.
        if (cbLanguages->currentIndex() >= 0) {
            const QString id = cbLanguages->currentData().toString();
            FRepoLanguageChanged = id != prog.CurrentRepoLanguage_ID;
            prog.CurrentRepoLanguage_ID = id;
        }
        // These calls take no values, so they come after the fields are assigned. They run on each
        // accepted close, even if nothing was changed.
        prog.WriteToReg_Options_Pref_GUI();
        prog.WriteToReg_Options_Pref_RepoIniFileName();
        prog.WriteToReg_Options_Pref_CurrentRepoLanguage_ID();
    }
    QDialog::done(r);
}
