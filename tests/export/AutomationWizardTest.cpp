// The export wizard offscreen with the platform's own automation factory: the targets that drive a
// modelling tool are listed, say why they cannot run here when chosen, ask for no file, and a run
// fails with the bridge's own text and leaves no file. With a recording stand-in for the tools, a run
// that went well says so in the target's own words. With TALVEX_SCREENSHOT_DIR set, the page is
// also written there as a PNG file.
#include "ExportTestSupport.h"
#include "ExportWizardSupport.h"

#include "ScriptedDialogs.h"
#include "automation/AutomationRecorder.h"
#include "fExportDMWizard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

using namespace exporttest;
using talvex::test::ScriptedMessageBoxes;

namespace {

// Drives the real wizard dialog over the sales repository, once with the platform's own tool
// factory and once with a recording one. Each case opens a new window, picks an erwin version and
// a target, sets a file name and presses Export twice: the first press leads to page 3, the second
// runs the export and ends in a message box that the script answers. The fixture lends its program
// settings to the shared export environment as a bare pointer, so they are withdrawn before the
// repository is torn down.
class AutomationWizard : public SalesRepository
{
protected:
    void SetUp() override
    {
        SalesRepository::SetUp();
        Prog = std::make_unique<TTalvexProgSetting>();
        // The list alternates id and name: area 1 is Sales, area 2 is Customers.
        Prog->ExpSubjectAreas = QStringLiteral("1|Sales|2|Customers");
        ERPModelExportEnvironment().ProgSetting = Prog.get();
    }
    void TearDown() override
    {
        // Prog still owns the settings and frees them only when the fixture is destroyed, so the
        // pointer is cleared while they are alive.
        ERPModelExportEnvironment().ProgSetting = nullptr;
        SalesRepository::TearDown();
    }
    std::unique_ptr<TTalvexProgSetting> Prog;
};

TEST_F(AutomationWizard, AToolThatCannotRunHereIsListedSaysWhyAndFailsWithItsOwnText)
{
    struct Case
    {
        TExportType Type;
        // Tells the two ERwin rows apart, since their error texts differ by version. In the other
        // rows it only gives the version group a button to check.
        TErwinVersion Version;
        const char* Tool;
        const char* Error;
    } cases[] = {
        {TExportType::expType_Pd, TErwinVersion::erwV35, "PowerDesigner", "PowerDesigner API cannot be initialized correctly!"},
        {TExportType::expType_ERwin, TErwinVersion::erwV70, "erwin", "ERwin 7 or 8 API cannot be initialized correctly!"},
        {TExportType::expType_ERwin, TErwinVersion::erwV40, "erwin", "ERwin API cannot be initialized correctly!"},
        {TExportType::expType_ZerixCorundPF, TErwinVersion::erwV35, "Zerix Corund PF", "Zerix Corund PF API cannot be initialized correctly!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        TfrmExportDMWizard w;
        ASSERT_TRUE(ShownOnTheTargetPage(w));
        // The button ids are the enum values. QButtonGroup returns null for an id it does not
        // hold, so this also guards the selection below.
        ASSERT_TRUE(w.rgpExportType->button(int(c.Type))) << "the target is listed";
        w.rbgERwinVer->button(int(c.Version))->setChecked(true);
        w.SelectExportType(c.Type);
        // isVisibleTo asks whether the label would show if the window did, so the check does not
        // depend on the window being on screen.
        EXPECT_TRUE(w.lblUnavailable->isVisibleTo(&w));
        EXPECT_TRUE(w.lblUnavailable->text().startsWith(QString::fromLatin1(c.Tool))) << w.lblUnavailable->text().toStdString();
        EXPECT_TRUE(w.lblUnavailable->text().contains(QStringLiteral("cannot run here")));
        EXPECT_FALSE(w.pnlFile->isVisibleTo(&w));
        if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty() && c.Type == TExportType::expType_Pd)
            w.grab().save(QDir(out).filePath(QStringLiteral("export-wizard-unavailable.png")));
        // The name is set although the file panel is hidden: a file written under it would land in
        // the folder that the last check lists.
        w.edtFileName->setText(Work.filePath(QStringLiteral("model")));
        w.btnExportClick();
        ASSERT_EQ(w.pgcExport->currentIndex(), 3);
        // Installed only for the second press, the one that opens the message box.
        ScriptedMessageBoxes boxes{mrOk};
        w.btnExportClick();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Export raised errors. Please consult the log messages"));
        QStringList titles;
        const TLogTreeMessageListKW& log = w.ModelExport()->LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            titles << log.LogTreeMessages(i)->LogTitle() + u' ' + log.LogTreeMessages(i)->LogMessage().join(u' ');
        // Title and message are joined by a blank, so the filter finds the entry whose message
        // begins with the bridge's text, and it must occur once.
        EXPECT_EQ(titles.filter(QStringLiteral("Export raised an Error ") + QString::fromLatin1(c.Error)).size(), 1)
            << titles.join(u'\n').toStdString();
        EXPECT_TRUE(QDir(Work.path()).entryList(QDir::Files).isEmpty()) << QDir(Work.path()).entryList(QDir::Files).join(u' ').toStdString();
    }
}

TEST_F(AutomationWizard, ARunThroughTheToolsAutomationThatWentWellSaysSo)
{
    // Swaps the factory for the length of the test. The destructor puts the former one back even
    // when an ASSERT leaves the test early.
    struct Restore
    {
        std::unique_ptr<TAutomationFactory> Before = InstallAutomationFactory(std::make_unique<TRecordingAutomationFactory>());
        ~Restore() { InstallAutomationFactory(std::move(Before)); }
    } restore;
    struct Case
    {
        TExportType Type;
        TErwinVersion Version;
        const char* Message; // %1: the file name as the wizard shows it
    } cases[] = {
        {TExportType::expType_Pd, TErwinVersion::erwV35, "PowerDesigner export finished.\r\n\r\nFile: %1 created"},
        {TExportType::expType_ZerixCorundPF, TErwinVersion::erwV35, "Zerix Corund PF export finished."},
        {TExportType::expType_ERwin, TErwinVersion::erwV70, "CA ERwin export finished.\r\n\r\nFile: %1 created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        TfrmExportDMWizard w;
        ASSERT_TRUE(ShownOnTheTargetPage(w));
        w.rbgERwinVer->button(int(c.Version))->setChecked(true);
        w.SelectExportType(c.Type);
        EXPECT_FALSE(w.lblUnavailable->isVisibleTo(&w)) << "the stand-in runs";
        w.edtFileName->setText(Work.filePath(QStringLiteral("model")));
        w.btnExportClick();
        ASSERT_EQ(w.pgcExport->currentIndex(), 3);
        ScriptedMessageBoxes boxes{mrOk};
        w.btnExportClick();
        ASSERT_FALSE(w.ModelExport()->HasErrorsInLog());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const QString message = QString::fromLatin1(c.Message);
        // Only texts with a %1 go through arg, which warns when there is no marker. The name is
        // read back after the run, so the comparison uses what the wizard then shows.
        EXPECT_EQ(boxes.Shown()[0].Text, message.contains(QLatin1String("%1")) ? message.arg(w.edtFileName->text()) : message);
        EXPECT_EQ(w.lblStatus->text(), "Export finished");
    }
}

} // namespace
