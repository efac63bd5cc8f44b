// The extraction wizard on the sample SAP source: the pages and their checks, the languages with the default,
// a test run then a real run through the buttons with the log file written into the extraction log folder,
// a change of the choices asking for a new test, and Stop and Close while a run goes on.
#include "ExtractionFixture.h"
#include "ExtractWizardRun.h"
#include "ScriptedDialogs.h"
#include "application/kwLook.h"
#include "dac/DacConnectionDef.h"
#include "logging/kwLogTree.h"
#include "logging/kwLogTreeMsg.h"
#include "sap/ExtractSAP.h"
#include "settings/TalvexProgSettings.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwStrUtils.h"
#include "windows/fExtractWizard.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <optional>

using talvex::test::ScriptedMessageBoxes;

namespace {

class ExtractWizardWindow : public talvex::test::SampleSourceTest
{
protected:
    void SetUp() override
    {
        RegisterExtractSAPClasses();
        SetUpSample(TERPType::ERPTypeSAP, QStringLiteral("Wizard Repo"), QStringLiteral(TALVEX_SAP_SAMPLE_DB),
                    QStringLiteral("SAPSRC"), [this](TTalvexRepoSetting& s) {
                        s.SourceSAPViaRFC = false;
                        s.SourceSAPRFCExtractPath = dir.path();
                    });
        logs.emplace();
    }
    void TearDown() override
    {
        logs.reset();
        SampleSourceTest::TearDown();
    }
    QStringList Logs() const { return logs->Now(); }
    static QString AllText(const TLogTreeMessageListKW& ALog)
    {
        QStringList out;
        for (int i = 0; i < ALog.LogTreeMessagesCount(); ++i)
            out << ALog.LogTreeMessages(i)->LogTitle() + u' ' + ALog.LogTreeMessages(i)->LogMessage().join(u' ');
        return out.join(u'\n');
    }
    // Walks to the last page choosing English (default) and German, as a user would.
    void ToLastPage(TfrmExtractWizard& w)
    {
        w.btnNext->click();
        w.btnNext->click();
        ASSERT_EQ(w.CurrentPage(), TfrmExtractWizard::PageSteps);
        w.btnNext->click();
        ASSERT_EQ(w.CurrentPage(), TfrmExtractWizard::PageLanguages);
        const int e = talvex::test::WizardLanguageRow(w, "E");
        const int d = talvex::test::WizardLanguageRow(w, "D");
        ASSERT_GE(e, 0);
        ASSERT_GE(d, 0);
        w.clbLanguages->item(d)->setCheckState(Qt::Checked);
        w.clbLanguages->setCurrentRow(e);
        w.btnLangSetAsDefault->click();
        w.btnNext->click();
        ASSERT_EQ(w.CurrentPage(), TfrmExtractWizard::PageExtract);
    }
    static void Screenshot(QWidget& AWindow, const QString& AName)
    {
        const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR");
        if (!out.isEmpty())
            AWindow.grab().toImage().save(out + "/" + AName + ".png");
    }

    // The logs the test wrote go at its end; those of other runs stay.
    std::optional<talvex::test::NewExtractLogs> logs;
};

} // namespace

TEST_F(ExtractWizardWindow, PagesChecksAndLanguagesBeforeTheRun)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    const QString erp = TalvexRepoSetting->ERPTypeAsDispStringLong();
    EXPECT_EQ(w->windowTitle(), erp + " Extraction Wizard");
    EXPECT_EQ(w->lblHeader->text(), "Extract " + erp + " Data");
    EXPECT_EQ(w->lblWelcome->text(), "This wizard will guide you through the extraction of your " + erp +
                                         " System into the " + TTalvexProgSetting::OemVersionExecuteName() +
                                         " Repository");
    EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageWelcome);
    EXPECT_FALSE(w->btnBack->isEnabled());
    EXPECT_EQ(w->btnCancel->text(), "Cancel");
    EXPECT_FALSE(w->gbExtractStatus->isVisibleTo(w.get()));

    w->btnNext->click();
    EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageConfiguration);
    EXPECT_EQ(w->memConfiguration->toPlainText(), TalvexRepoSetting->ExtractDefinitionAsText().replace("\r\n", "\n"));
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->btnTestConnection->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Connection successfully established");
    }
    w->btnNext->click();
    // The steps in step order, checked as selected.
    const TExtractorStepList& steps = w->Extractor()->ExtractorSteps();
    ASSERT_EQ(w->clbSteps->count(), steps.ExtractorStepsCount());
    ASSERT_GT(steps.ExtractorStepsCount(), 3);
    EXPECT_EQ(w->clbSteps->item(1)->text(), steps.ExtractorSteps(1)->DescriptionText());
    w->clbSteps->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(steps.ExtractorSteps(1)->Selected());
    w->clbSteps->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(steps.ExtractorSteps(1)->Selected());
    // At the size the program opens it (a modal window is fitted to its content within the screen).
    S_FitWindowToScreen(*w);
    w->show();
    Screenshot(*w, "extraction-wizard-steps");
    // Unselect All leaves nothing to run: the step check keeps the page; Select All and the restart selection
    // show the extractor's choice.
    w->findChild<QAction*>("mnuStepUnSelectAll")->trigger();
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
        ASSERT_EQ(w->clbSteps->item(i)->checkState(), Qt::Unchecked);
    {
        // Next is not offered; the reason stands beside it instead of in a box.
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(w->btnNext->isEnabled());
        EXPECT_EQ(w->lblNextHint->text(), "At least one extraction step has to be selected");
        w->btnNext->click();
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageSteps);
    }
    w->clbSteps->setCurrentRow(steps.ExtractorStepsCount() / 2);
    w->findChild<QAction*>("mnuSelectStartStep")->trigger();
    EXPECT_EQ(w->clbSteps->currentRow(), steps.ExtractorStepsCount() / 2);
    EXPECT_EQ(w->clbSteps->item(steps.ExtractorStepsCount() / 2)->checkState(), Qt::Checked);
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
        EXPECT_EQ(w->clbSteps->item(i)->checkState() == Qt::Checked, steps.ExtractorSteps(i)->Selected()) << i;
    w->findChild<QAction*>("mnuStepSelectAll")->trigger();
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
        ASSERT_TRUE(steps.ExtractorSteps(i)->Selected());
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);

    // The language the repository is browsed in comes preselected, so Next goes on at once.
    const int current = talvex::test::WizardLanguageRow(*w, TalvexProgSetting->CurrentRepoLanguage_ID.isEmpty()
                                                                ? QStringLiteral("E")
                                                                : TalvexProgSetting->CurrentRepoLanguage_ID);
    ASSERT_GE(current, 0);
    EXPECT_EQ(w->clbLanguages->item(current)->checkState(), Qt::Checked);
    EXPECT_TRUE(w->btnNext->isEnabled());
    EXPECT_EQ(w->lblNextHint->text(), "");
    // No language chosen: the check's text stands beside the disabled Next and the page stays.
    for (int i = 0; i < w->clbLanguages->count(); ++i)
        w->clbLanguages->item(i)->setCheckState(Qt::Unchecked);
    {
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(w->btnNext->isEnabled());
        EXPECT_EQ(w->lblNextHint->text(), "At least one language should be activated");
        w->btnNext->click();
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);
    }
    // "Set as Default Language" on an unchecked language checks it and makes it the default.
    const int e = talvex::test::WizardLanguageRow(*w, "E");
    ASSERT_GE(e, 0);
    w->clbLanguages->setCurrentRow(e);
    w->btnLangSetAsDefault->click();
    EXPECT_EQ(w->clbLanguages->item(e)->checkState(), Qt::Checked);
    EXPECT_TRUE(w->clbLanguages->item(e)->text().endsWith(" - Default Language"))
        << w->clbLanguages->item(e)->text().toStdString();
    EXPECT_TRUE(w->clbLanguages->item(e)->text().contains(" (Source = "));
    EXPECT_EQ(w->clbLanguages->currentRow(), e);
    EXPECT_TRUE(w->Extractor()->ExtractLanguages().GetLanguage(e)->DefaultForExtract);
    Screenshot(*w, "extraction-wizard-languages");

    // Not read over RFC: the options page is skipped both ways.
    w->btnNext->click();
    EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageExtract);
    EXPECT_EQ(w->btnCancel->text(), "Close");
    EXPECT_FALSE(w->btnNext->isEnabled());
    EXPECT_FALSE(w->btnStartExtract->isEnabled());
    w->btnBack->click();
    EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);
    EXPECT_EQ(w->btnCancel->text(), "Cancel");

    // Cancel stores nothing; the change of the choices stays in the window only.
    w->btnCancel->click();
    EXPECT_EQ(w->result(), int(QDialog::Rejected));
    EXPECT_EQ(TalvexRepoSetting->ReadFromIni_ExtractLanguageSettings().contains("E#"), false);
}

// Every command of the step list's popup that changes the checked steps offers Next again or takes it
// away with its reason, as a click on a check box does.
TEST_F(ExtractWizardWindow, EachStepPopupCommandUpdatesNext)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    w->btnNext->click();
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageSteps);
    const int last = w->clbSteps->count() - 1;
    const int middle = w->clbSteps->count() / 2;
    using Next = std::pair<bool, std::string>; // enabled, the reason beside it
    const auto next = [&] { return Next(w->btnNext->isEnabled(), w->lblNextHint->text().toStdString()); };
    // What the extractor's own check says of the steps as they are checked now.
    const auto checked = [&] {
        QString why;
        const bool ok = w->Extractor()->ExtractorStepsCheck(why);
        return Next(ok, (why.left(1).toUpper() + why.mid(1)).toStdString());
    };
    const Next none{false, "At least one extraction step has to be selected"};
    struct Step
    {
        const char* Command;
        int Row;
        std::optional<Next> Expected; // none: whatever the check says
    };
    for (const Step& step :
         {Step{"mnuStepUnSelectAll", middle, none}, Step{"mnuSelectStartStep", last, Next{true, ""}},
          Step{"mnuStepUnSelectAll", middle, none}, Step{"mnuStepSelectAll", middle, Next{true, ""}},
          Step{"mnuStepUnSelectAll", middle, none}, Step{"mnuSelectStartStep", middle, std::nullopt}}) {
        w->clbSteps->setCurrentRow(step.Row);
        w->findChild<QAction*>(step.Command)->trigger();
        EXPECT_EQ(next(), step.Expected.value_or(checked())) << step.Command << " on row " << step.Row;
        if (!step.Expected) {
            EXPECT_NE(next(), none) << step.Command << ": a stale reason";
        }
    }
    w->clbSteps->setCurrentRow(last);
    w->findChild<QAction*>("mnuSelectStartStep")->trigger();
    w->btnNext->click();
    EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);
}

// Return goes on with Next, the default button, also after a button of the page was pressed.
TEST_F(ExtractWizardWindow, ReturnGoesNextAfterSetAsDefaultLanguage)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (int i = 0; i < 3; ++i)
        w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);
    const int e = talvex::test::WizardLanguageRow(*w, "E");
    ASSERT_GE(e, 0);
    for (int i = 0; i < w->clbLanguages->count(); ++i)
        w->clbLanguages->item(i)->setCheckState(Qt::Unchecked);
    w->clbLanguages->setCurrentRow(e);
    QTest::mouseClick(w->btnLangSetAsDefault, Qt::LeftButton);
    ASSERT_TRUE(w->Extractor()->ExtractLanguages().GetLanguage(e)->DefaultForExtract);
    ASSERT_TRUE(w->btnNext->isEnabled());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Return);
    EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageExtract);
}

TEST_F(ExtractWizardWindow, OpensAtItsContentsSizeWithinTheScreen)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    QRect opened;
    {
        talvex::test::ScriptedModal modal([&](QDialog& ADialog) {
            ADialog.show();
            opened = ADialog.geometry();
            ADialog.hide();
            return int(QDialog::Rejected);
        });
        S_ShowModal(*w);
    }
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_LE(opened.width(), screen.width());
    EXPECT_LE(opened.height(), screen.height());
    // Where the screen has room, nothing is squeezed: the window is at least as big as its content needs,
    // and the configuration is read without a sideways scroll bar.
    EXPECT_GE(opened.width(), std::min(w->minimumSizeHint().width(), screen.width()));
    EXPECT_GE(opened.height(), std::min(w->minimumSizeHint().height(), screen.height()));
    S_FitWindowToScreen(*w);
    w->show();
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageConfiguration);
    QCoreApplication::processEvents();
    EXPECT_GE(w->memConfiguration->width(), w->memConfiguration->minimumWidth());
    EXPECT_EQ(w->memConfiguration->horizontalScrollBar()->maximum(), 0)
        << "the longest line of the configuration is " << w->memConfiguration->document()->size().width()
        << " wide in " << w->memConfiguration->viewport()->width();
}

TEST_F(ExtractWizardWindow, TheLastPageKeepsItsControlsAtTheTopAndTheWindowItsWidthWhileItRuns)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    S_FitWindowToScreen(*w);
    w->show();
    ToLastPage(*w);
    QCoreApplication::processEvents();
    // Before the first run the status is hidden: the run buttons stand under the page's heading.
    EXPECT_LT(w->btnTestExtract->mapTo(w->pcPages, QPoint(0, 0)).y(), w->pcPages->height() / 4);
    const int width = w->width();
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->btnTestExtract->click();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(w->width(), width);
    // A long status text (a statement, a path) is cut at the window's edge instead of widening it.
    w->lblStatus->setText(QString(400, u'x'));
    w->lblStep->setText(QString(400, u'y'));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->width(), width);
    EXPECT_TRUE(w->gbExtractStatus->isVisible());
    EXPECT_GT(w->FLogTree->height(), w->pcPages->height() / 2) << "the log takes the page once shown";
}

TEST_F(ExtractWizardWindow, TestThenRealExtractionOfTheSampleWritesTheRepositoryAndTheLogFile)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    ToLastPage(*w);
    TExtractorBase& x = *w->Extractor();
    EXPECT_FALSE(w->pbSteps->isTextVisible()) << "no count of steps before a run";
    // What the repository held each time the program was told that a run is about to overwrite it.
    QStringList toldAt;
    TfrmExtractWizard::RepositoryAboutToBeOverwritten = [this, &toldAt] {
        toldAt << One("SELECT COUNT(*) FROM DD_TABLE");
    };
    struct Untell
    {
        ~Untell() { TfrmExtractWizard::RepositoryAboutToBeOverwritten = nullptr; }
    } untell;

    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->btnTestExtract->click();
        ASSERT_EQ(boxes.Shown().size(), 1u) << AllText(x.LogTreeMessageList()).toStdString();
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Successfully passed the extraction test\r\nready for full extraction process!");
    }
    EXPECT_TRUE(w->gbExtractStatus->isVisibleTo(w.get()));
    EXPECT_TRUE(w->btnStartExtract->isEnabled());
    EXPECT_EQ(w->lblStep->text(), "");
    // The bar counts the steps of the run: all of them done.
    int selected = 0;
    for (int i = 0; i < x.ExtractorSteps().ExtractorStepsCount(); ++i)
        selected += x.ExtractorSteps().ExtractorSteps(i)->Selected() ? 1 : 0;
    EXPECT_EQ(w->pbSteps->maximum(), selected);
    EXPECT_EQ(w->pbSteps->value(), selected);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "0");
    // The choices were stored before the run.
    EXPECT_EQ(TalvexRepoSetting->ReadFromIni_ExtractLanguageSettings(), x.ExtractLanguages().SelectionAsSettingStr());

    // A changed language asks for a new test.
    const int d = talvex::test::WizardLanguageRow(*w, "D");
    w->clbLanguages->item(d)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w->btnStartExtract->isEnabled());
    w->clbLanguages->item(d)->setCheckState(Qt::Checked);
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->btnTestExtract->click();
    }
    ASSERT_TRUE(w->btnStartExtract->isEnabled());

    // No: nothing is extracted.
    {
        ScriptedMessageBoxes boxes({mrNo});
        w->btnStartExtract->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Existing data of the repository will be overwritten.\r\nDo you really want to start the Extract?");
        EXPECT_EQ(boxes.Shown()[0].Caption, "Warning - " + TalvexRepoSetting->Name);
        EXPECT_EQ(boxes.Shown()[0].DefaultButton, mrNo);
    }
    // The run asked before it began: its steps are counted, none done.
    EXPECT_TRUE(w->pbSteps->isTextVisible());
    EXPECT_EQ(w->pbSteps->text(), QStringLiteral("0 of %1 steps").arg(selected));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "0");
    EXPECT_TRUE(Logs() == logs->Before);
    EXPECT_TRUE(toldAt.isEmpty()) << "neither the test run nor No touch the repository";

    {
        // Yes, the result, and the languages synchronised afterwards (its box when it has something to say).
        ScriptedMessageBoxes boxes({mrYes, ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter});
        w->btnStartExtract->click();
        ASSERT_GE(boxes.Shown().size(), 2u) << AllText(x.LogTreeMessageList()).toStdString();
        EXPECT_EQ(boxes.Shown()[1].Text, "Data successfully extracted!")
            << AllText(x.LogTreeMessageList()).toStdString();
    }
    EXPECT_NE(One("SELECT COUNT(*) FROM DD_TABLE"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME = 'MARA'"), "1");
    // Told once, before the run wrote its first row.
    EXPECT_EQ(toldAt, QStringList{"0"});
    EXPECT_EQ(w->lblStep->text(), "");

    // The log of the real run, in the extraction log folder under the generated name.
    QStringList written;
    for (const QString& f : Logs())
        if (!logs->Before.contains(f))
            written << f;
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    const QString prefix = "Talvex_EPR_Extract_" + S_TextToFileName(TalvexRepoSetting->Name) + "_" +
                           S_SQLServerTypeShortId(TSQLServerTypeKW::SQLServerSQLite) + "_";
    EXPECT_TRUE(written[0].startsWith(prefix)) << written[0].toStdString();
    EXPECT_FALSE(prefix.contains(' '));
    EXPECT_TRUE(QRegularExpression("_\\d{14}\\.xml$").match(written[0]).hasMatch()) << written[0].toStdString();
    EXPECT_TRUE(QDir(logs->Folder).absolutePath().endsWith("/ExtractLog"));
    QFile log(QDir(logs->Folder).filePath(written[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("DD_TABLE"));

    // Node texts carry the start time.
    ASSERT_GT(w->FLogTree->topLevelItemCount(), 0);
    EXPECT_TRUE(QRegularExpression(" \\d\\d:\\d\\d:\\d\\d").match(w->FLogTree->topLevelItem(0)->text(0)).hasMatch());
    w->resize(w->sizeHint().expandedTo(QSize(820, 640)));
    w->show();
    Screenshot(*w, "extraction-wizard");

    // "Export Log ..." writes the log where the user chose and remembers the folder.
    {
        const QString savedLast = TalvexProgSetting->LastRepoExtractLogPath;
        const QString chosen = dir.filePath("mine.xml");
        talvex::test::ScriptedFileDialogs files({chosen});
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->findChild<QAction*>("mnuExportLogTree")->trigger();
        ASSERT_EQ(files.Shown().size(), 1u);
        EXPECT_EQ(files.Shown()[0].Title, "Save Extract Log as XML");
        EXPECT_EQ(files.Shown()[0].DefaultExt, "xml");
        EXPECT_TRUE(QFileInfo(files.Shown()[0].FileName).fileName().startsWith(prefix));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "XML '" + chosen + "' written");
        EXPECT_TRUE(QFileInfo::exists(chosen));
        EXPECT_EQ(TalvexProgSetting->LastRepoExtractLogPath, dir.path());
        TalvexProgSetting->LastRepoExtractLogPath = savedLast;
        TalvexProgSetting->WriteToReg_Options_Pref_LastRepoExtractLogPath();
    }

    // Close on the last page saves the choices.
    w->btnCancel->click();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
}

TEST_F(ExtractWizardWindow, CloseIsRefusedDuringARunAndStopEndsIt)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    ToLastPage(*w);
    w->setResult(-1);
    bool stopEnabled = false, closeEnabled = true, testEnabled = true;
    // Acts inside the test run at a message processing of a log callback, once a step runs.
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, w.get(), [&] {
        const TExtractorStepList& steps = w->Extractor()->ExtractorSteps();
        if (!w->Extractor()->IsRunning() ||
            w->lblStep->text() != steps.ExtractorSteps(steps.ExtractorStepsCount() / 2)->DescriptionText())
            return;
        user.stop();
        stopEnabled = w->btnStopExtract->isEnabled();
        closeEnabled = w->btnCancel->isEnabled();
        testEnabled = w->btnTestExtract->isEnabled();
        w->done(QDialog::Accepted);
        w->btnStopExtract->click();
    });
    user.start();
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w->btnTestExtract->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Extraction test failed.\r\ndata transfer not possible, please check the log!");
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(closeEnabled);
    EXPECT_FALSE(testEnabled);
    EXPECT_EQ(w->result(), -1);
    // Inside a step its next notification ends it; a step that has none left ends and the run stops after it.
    const QString text = AllText(w->Extractor()->LogTreeMessageList());
    EXPECT_TRUE(text.contains("terminated by the user") || text.contains("extraction process flagged as terminated"))
        << AllText(w->Extractor()->LogTreeMessageList()).toStdString();
    EXPECT_FALSE(w->btnStartExtract->isEnabled());
    EXPECT_FALSE(w->btnStopExtract->isEnabled());
    EXPECT_TRUE(w->btnCancel->isEnabled());
}

TEST_F(ExtractWizardWindow, AnERPTypeWithoutExtractorGivesNoWizardButTheReason)
{
    const TERPType saved = TalvexRepoSetting->ERPType;
    TalvexRepoSetting->ERPType = TERPType::ERPTypeOther1;
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    TalvexRepoSetting->ERPType = saved;
    EXPECT_FALSE(w);
    EXPECT_TRUE(err.startsWith("Extractor Class not registred for ERPType")) << err.toStdString();
}

TEST_F(ExtractWizardWindow, OverRFCTheOptionsPageChoosesTheModeAndLoadFilesChangeTheQuestion)
{
    TalvexRepoSetting->SourceSAPViaRFC = true;
    struct Restore
    {
        ~Restore()
        {
            TalvexRepoSetting->SourceSAPViaRFC = false;
            TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_FullTransfer;
        }
    } restore;
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    EXPECT_TRUE(w->rbSAPOptions[0]->isChecked());
    EXPECT_EQ(w->rbSAPOptions[1]->text(), "Export SAP Data to Load Files");
    for (int i = 0; i < 3; ++i)
        w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);
    w->clbLanguages->setCurrentRow(talvex::test::WizardLanguageRow(*w, "E"));
    w->btnLangSetAsDefault->click();
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageSAPOptions);
    w->rbSAPOptions[1]->setChecked(true);
    EXPECT_EQ(TalvexRepoSetting->SourceSAPRFCExtractSubMode,
              TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles);
    EXPECT_TRUE(w->Extractor()->IsExportSourceToFilesRun());
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageExtract);
    w->btnBack->click();
    EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageSAPOptions);
    w->btnNext->click();
    {
        ScriptedMessageBoxes boxes({mrNo});
        w->btnDoExtractClick(false);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Do you really want to start extracting the source to load files?");
    }
    // Closing from the last page stores the mode in the definition file.
    w->btnCancel->click();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    const int idx = mgr.FindRepoSettingIndexByIniFileSectionName(TalvexRepoSetting->IniFileSectionName);
    ASSERT_GE(idx, 0);
    EXPECT_EQ(mgr.RepoSettings(idx)->SourceSAPRFCExtractSubMode,
              TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles);
}

TEST_F(ExtractWizardWindow, StopDuringARealRunEndsItAtTheRunningStepAndTheRunFails)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    ToLastPage(*w);
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->btnTestExtract->click();
    }
    ASSERT_TRUE(w->btnStartExtract->isEnabled());
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, w.get(), [&] {
        if (!w->Extractor()->IsRunning() || w->lblStep->text() != "DD03L / Field")
            return;
        user.stop();
        w->btnStopExtract->click();
    });
    user.start();
    ScriptedMessageBoxes boxes({mrYes, ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter});
    w->btnStartExtract->click();
    ASSERT_GE(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].Text, "Extraction failed.\r\ndata transfer failed, please check the log!");
    // The step ends at its next notification, or (when it has none left) the run ends after it.
    const QString text = AllText(w->Extractor()->LogTreeMessageList());
    EXPECT_TRUE(text.contains("terminated by the user") || text.contains("extraction process flagged as terminated"))
        << text.toStdString();
    // Nothing after the stopped step ran.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEX"), "0");
    // The log of the failed run is kept as well.
    EXPECT_EQ(Logs().size(), logs->Before.size() + 1);
}
