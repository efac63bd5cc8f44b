#pragma once
// The extraction wizard walked as a user would, for the tests of each ERP's extraction on its sample: to the
// languages page, the languages chosen, then a test run and the full run through the buttons; and the logs
// that the runs save, which the test takes away again.
#include "ExtractBase.h"
#include "ExtractionFixture.h"
#include "ScriptedDialogs.h"
#include "settings/TalvexProgSettings.h"
#include "windows/fExtractWizard.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace talvex::test {

// The extraction logs saved into the log folder while this lives: those not there at its start go at its end,
// those of other runs stay.
class NewExtractLogs
{
public:
    NewExtractLogs() : Folder(TalvexProgSetting->RepoExtractAutoLogSavePath(false)), Before(Now()) {}
    ~NewExtractLogs()
    {
        for (const QString& f : Now())
            if (!Before.contains(f))
                QFile::remove(QDir(Folder).filePath(f));
    }
    NewExtractLogs(const NewExtractLogs&) = delete;
    NewExtractLogs& operator=(const NewExtractLogs&) = delete;
    // The log files in the folder now.
    QStringList Now() const
    {
        return QDir(Folder).entryList({QStringLiteral("Talvex_EPR_Extract_*.xml")}, QDir::Files);
    }

    const QString Folder;
    const QStringList Before;
};

// Opens the extraction wizard of the open repository into AWizard: its extractor is a TExtractor, its steps
// page lists ASteps steps, and it is left on the languages page.
template <class TExtractor> void OpenExtractWizardAtLanguages(std::unique_ptr<TfrmExtractWizard>& AWizard, int ASteps)
{
    QString err;
    AWizard = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(AWizard) << err.toStdString();
    ASSERT_NE(dynamic_cast<TExtractor*>(AWizard->Extractor()), nullptr);
    AWizard->btnNext->click();
    AWizard->btnNext->click();
    ASSERT_EQ(AWizard->CurrentPage(), TfrmExtractWizard::PageSteps);
    ASSERT_EQ(AWizard->clbSteps->count(), ASteps);
    AWizard->btnNext->click();
    ASSERT_EQ(AWizard->CurrentPage(), TfrmExtractWizard::PageLanguages);
}

// The row of the language of the repository id ARepoId in the wizard's list of languages, -1 where none.
inline int WizardLanguageRow(const TfrmExtractWizard& AWizard, const QString& ARepoId)
{
    const TExtractLanguageList& langs = AWizard.Extractor()->ExtractLanguages();
    for (int i = 0; i < langs.LanguagesCount(); ++i)
        if (langs.GetLanguage(i)->LanguageIDRepo == ARepoId)
            return i;
    return -1;
}

// On the languages page: the languages of the repository ids AIds checked, the others not, the first of AIds
// set as the default.
inline void ChooseWizardLanguages(TfrmExtractWizard& AWizard, const QStringList& AIds)
{
    const TExtractLanguageList& langs = AWizard.Extractor()->ExtractLanguages();
    for (int i = 0; i < langs.LanguagesCount(); ++i) {
        const QString id = langs.GetLanguage(i)->LanguageIDRepo;
        AWizard.clbLanguages->item(i)->setCheckState(AIds.contains(id) ? Qt::Checked : Qt::Unchecked);
        if (id == AIds.value(0))
            AWizard.clbLanguages->setCurrentRow(i);
    }
    AWizard.btnLangSetAsDefault->click();
}

// From the languages page to the last one, then a test run, which writes no table into the open repository
// of ADm, and the full run, each through its button with the messages a user sees.
inline void WizardTestsThenExtracts(TfrmExtractWizard& AWizard, TdmFrmTalvex& ADm)
{
    AWizard.btnNext->click();
    ASSERT_EQ(AWizard.CurrentPage(), TfrmExtractWizard::PageExtract);
    const auto errors = [&] {
        return LogEntries(*AWizard.Extractor(), TLogTreeMessageResultKW::ltrError).join(u'\n').toStdString();
    };
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        AWizard.btnTestExtract->click();
        ASSERT_EQ(boxes.Shown().size(), 1u) << errors();
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Successfully passed the extraction test\r\nready for full extraction process!");
    }
    EXPECT_EQ(RepoRows(ADm.dbRepo(), QStringLiteral("SELECT COUNT(*) FROM DD_TABLE")), QStringList{"0"});
    ASSERT_TRUE(AWizard.btnStartExtract->isEnabled());
    {
        ScriptedMessageBoxes boxes({mrYes, ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter});
        AWizard.btnStartExtract->click();
        ASSERT_GE(boxes.Shown().size(), 2u) << errors();
        EXPECT_EQ(boxes.Shown()[1].Text, "Data successfully extracted!") << errors();
    }
}

} // namespace talvex::test
