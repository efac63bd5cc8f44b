// The repository import and export window: the proposed archive name and folder, export then import
// through the window with the confirmation that names the repository and its rows, a failing run that says
// why in a box, a window for another repository that connects it for each start, and Stop and Close while a
// run goes on.
#include "ExtractionFixture.h"
#include "ScriptedDialogs.h"
#include "dataaware/kwSqlobj.h"
#include "logging/kwLogTree.h"
#include "application/kwLook.h"
#include "repository/RepositoryImpExp.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "windows/fRepositoryImpExp.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace talvex::test;

// Drives the repository import and export window through its own buttons, on a repository that
// lives in a temporary folder. The fixture points the proposed archive folder into that folder and
// seeds one WINTEST row in DD_SETTING, which the tests look up to tell whether the content was
// exported, kept or replaced. A test initialises a window for one mode, reads or sets the file
// name, and creates the scripted box answers before it clicks Start, because the click returns
// only when the run and its boxes are over. The boxes shown, the extractor's log and the rows are
// then compared.
class RepositoryImpExpWindow : public RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        qputenv("TEMP", QFile::encodeName(dir.path()));
        QDir(dir.path()).mkpath("out");
        // Taken before the next line overwrites it: the setting belongs to a global object that
        // outlives the test, so TearDown needs the earlier value.
        savedPath = TalvexProgSetting->RepoImpExpPath;
        TalvexProgSetting->RepoImpExpPath = dir.filePath("out");
        // The marker row: it goes into the archives written by these tests, so its presence later
        // shows which content the repository holds.
        ExecSQL(dm->dbRepo(),
                "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('WINTEST', 'kept by the archive')");
    }
    // Puts the path back before the call that writes it, which takes no argument and so depends on
    // the setting as it stands. The base class goes last, the reverse of SetUp.
    void TearDown() override
    {
        TalvexProgSetting->RepoImpExpPath = savedPath;
        TalvexProgSetting->WriteToReg_Options_Pref_RepoImpExpPath();
        qunsetenv("TEMP");
        RepositoryTest::TearDown();
    }
    // One line for each log entry, its title followed by its message lines joined with blanks. It
    // serves as the explanation of a failed check and, in the stop test, as the text that is
    // searched.
    static QString AllText(const TLogTreeMessageListKW& ALog)
    {
        QStringList out;
        for (int i = 0; i < ALog.LogTreeMessagesCount(); ++i)
            out << ALog.LogTreeMessages(i)->LogTitle() + u' ' + ALog.LogTreeMessages(i)->LogMessage().join(u' ');
        return out.join(u'\n');
    }
    // Does nothing unless TALVEX_SCREENSHOT_DIR is set, so ordinary runs write no pictures. AName
    // comes without its extension.
    static void Screenshot(QWidget& AWindow, const QString& AName)
    {
        const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR");
        if (!out.isEmpty())
            AWindow.grab().toImage().save(out + "/" + AName + ".png");
    }
    QString savedPath;
};

// Between the export and the import the WINTEST row is swapped for a WINLATER row, so the archive
// and the repository differ. A refused import must leave WINLATER, an accepted one must bring
// WINTEST back and remove WINLATER.
TEST_F(RepositoryImpExpWindow, ExportsThenImportsAfterAConfirmationNamingTheRepositoryAndItsRows)
{
    // Declared outside the block because the exporting window is gone before the import, which
    // needs the same file name.
    QString archive;
    {
        TfrmRepositoryImpExp w;
        w.Init(TRepositoryImpExpMode::RepoImpExpMode_Export);
        EXPECT_EQ(w.windowTitle(), "Repository Export");
        EXPECT_EQ(w.gbImpExpFileName->Caption(), "Export Repository to File");
        EXPECT_EQ(w.gbProcessStatus->Caption(), "Export Status");
        EXPECT_EQ(w.butStart->text(), "Start Export");
        // The proposed archive: the last folder, the file-safe repository name, the server code, the time.
        archive = w.edtFieldName->text();
        // For repository number 3, named "Extract Repo 3", the file name begins with
        // Talvex_RepoImpExp_ExtractRepo3_SQLITE_: the blanks of the name are dropped.
        const QString prefix = QDir(dir.filePath("out"))
                                   .filePath(QString("Talvex_RepoImpExp_ExtractRepo%1_%2_")
                                                 .arg(repoNo)
                                                 .arg(S_SQLServerTypeShortId(TSQLServerTypeKW::SQLServerSQLite)));
        EXPECT_TRUE(archive.startsWith(prefix)) << archive.toStdString();
        // The time of the proposal cannot be known here, so only its form is checked: fourteen
        // digits between the last underscore and the extension.
        EXPECT_TRUE(QRegularExpression("_\\d{14}\\.zip$").match(archive).hasMatch()) << archive.toStdString();

        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w.butStart->click();
        // Must stop the test when it fails, since the next line takes the first box without
        // looking whether there is one.
        ASSERT_EQ(boxes.Shown().size(), 1u) << AllText(w.Extractor()->LogTreeMessageList()).toStdString();
        EXPECT_EQ(boxes.Shown()[0].Text, "Repository Export for SAP finished successfully");
        EXPECT_TRUE(QFileInfo::exists(archive));
        EXPECT_EQ(w.butStart->text(), "Start Export");
        // Node texts carry the start time.
        ASSERT_GT(w.LogTree->topLevelItemCount(), 0);
        EXPECT_TRUE(QRegularExpression(" \\d\\d:\\d\\d:\\d\\d").match(w.LogTree->topLevelItem(0)->text(0)).hasMatch())
            << w.LogTree->topLevelItem(0)->text(0).toStdString();
        // expandedTo takes the larger width and the larger height, so the picture is at least 760
        // by 520 even where the layout asks for less.
        w.resize(w.sizeHint().expandedTo(QSize(760, 520)));
        w.show();
        Screenshot(w, "repository-import-export");
    }
    ExecSQL(dm->dbRepo(), "DELETE FROM DD_SETTING WHERE DD_SETTING_TYPE = 'WINTEST'");
    ExecSQL(dm->dbRepo(),
            "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('WINLATER', 'replaced by the import')");
    // The question is expected to give the rows of the whole repository. It also names 0 tables
    // and 0 fields, and the count of DD_SETTING alone has to match, so a fixture that fills other
    // tables would break this check.
    const QString rows = Rows("SELECT COUNT(*) FROM DD_SETTING");

    TfrmRepositoryImpExp w;
    w.Init(TRepositoryImpExpMode::RepoImpExpMode_Import);
    EXPECT_EQ(w.gbImpExpFileName->Caption(), "Import Repository from File");
    EXPECT_EQ(w.edtFieldName->text(), "");
    // Answers the file dialog with the archive just exported. The button's handler then has to
    // copy the chosen name into the edit field, which is empty in import mode until then.
    ScriptedFileDialogs files({archive});
    w.btnFileNameSelect->click();
    ASSERT_EQ(files.Shown().size(), 1u);
    EXPECT_EQ(files.Shown()[0].Title, "Import Repository from ...");
    EXPECT_EQ(w.edtFieldName->text(), archive);

    // No: the test run checked the archive, nothing is replaced.
    ScriptedMessageBoxes boxes({mrNo, mrYes, ScriptedMessageBoxes::Enter});
    // The three answers serve two starts. This one takes mrNo and ends without a closing box, so
    // one box has been shown; the next takes mrYes for the question and Enter for the closing box,
    // which makes three.
    w.butStart->click();
    ASSERT_EQ(boxes.Shown().size(), 1u) << AllText(w.Extractor()->LogTreeMessageList()).toStdString();
    const QString question = boxes.Shown()[0].Text;
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
    EXPECT_TRUE(question.startsWith(
        QString("The import replaces the whole content of the repository Extract Repo %1.").arg(repoNo)))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QString("It now holds %1 rows (0 tables with 0 fields)").arg(rows)))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith("Do you really want to start the Import?"));
    EXPECT_EQ(boxes.Shown()[0].DefaultButton, mrNo); // Enter keeps the repository's content
    EXPECT_EQ(Rows("SELECT DD_SETTING_TYPE FROM DD_SETTING WHERE DD_SETTING_TYPE LIKE 'WIN%'"), "WINLATER");

    // The same window starts again after the refusal. Box 1 is the repeated question, box 2 the
    // result.
    w.butStart->click();
    ASSERT_EQ(boxes.Shown().size(), 3u) << AllText(w.Extractor()->LogTreeMessageList()).toStdString();
    EXPECT_EQ(boxes.Shown()[2].Text, "Repository Import for SAP finished successfully");
    EXPECT_EQ(Rows("SELECT DD_SETTING_TYPE FROM DD_SETTING WHERE DD_SETTING_TYPE LIKE 'WIN%'"), "WINTEST");
}

// The window keeps the size it opened at while its runs log their steps (the status named the archive's whole
// path and widened it), and the import's log shows its steps folded as each ends.
TEST_F(RepositoryImpExpWindow, TheWindowKeepsItsSizeWhileItsLogFillsAndEachFinishedStepFolds)
{
    // Filled by the export pass and used by the import pass, so the export has to stay first in
    // the loop.
    QString archive;
    for (const TRepositoryImpExpMode mode :
         {TRepositoryImpExpMode::RepoImpExpMode_Export, TRepositoryImpExpMode::RepoImpExpMode_Import}) {
        const bool import = mode == TRepositoryImpExpMode::RepoImpExpMode_Import;
        SCOPED_TRACE(import ? "import" : "export");
        TfrmRepositoryImpExp w;
        w.Init(mode);
        if (import)
            w.edtFieldName->setText(archive);
        else
            archive = w.edtFieldName->text();
        S_FitWindowToScreen(w);
        w.show();
        QCoreApplication::processEvents();
        // Measured after the pending events, when the shown window has its settled size; any
        // difference found later then comes from the run.
        const QSize opened = w.size();
        QList<QSize> sizes;
        QStringList statuses;
        // Wraps the window's own handler. prev is copied while the lambda is built, before the
        // assignment replaces the handler, and is called first so that the status is already
        // updated when it is read. Processing the events lets a resize that the new text asks for
        // take place before the size is noted.
        w.LogTree->OnChangeLogs = [&, prev = w.LogTree->OnChangeLogs](TLogTreeMessageKW* m) {
            prev(m);
            statuses << w.lblStatus->text();
            QCoreApplication::processEvents();
            sizes << w.size();
        };
        // The import asks before it replaces the content; each run ends with its box.
        ScriptedMessageBoxes boxes(import ? std::initializer_list<int>{mrYes, ScriptedMessageBoxes::Enter}
                                          : std::initializer_list<int>{ScriptedMessageBoxes::Enter});
        w.butStart->click();
        ASSERT_FALSE(boxes.Shown().empty());
        // The last box is the result in both modes: the import shows its question before it, the
        // export shows nothing else.
        EXPECT_TRUE(boxes.Shown().back().Text.endsWith("finished successfully"))
            << boxes.Shown().back().Text.toStdString();
        // Guards the test itself: if no status had named the archive, the long text would never
        // have been displayed and an unchanged size would prove little.
        if (!import) {
            EXPECT_FALSE(statuses.filter(archive).isEmpty()) << "the status that named the archive";
        }
        // Waiting selections have had their turn.
        QTest::qWait(300);
        sizes << w.size();
        for (const QSize& size : sizes)
            ASSERT_EQ(size, opened) << size.width() << "x" << size.height();
        QTreeWidgetItem* run = w.LogTree->topLevelItem(0);
        // topLevelItem gives null for an empty tree, hence the check before use. Asking for more
        // than three children makes sure the loop below has steps to look at.
        ASSERT_TRUE(run && run->childCount() > 3);
        for (int i = 0; i < run->childCount(); ++i)
            EXPECT_FALSE(run->child(i)->isExpanded()) << run->child(i)->text(0).toStdString();
    }
}

// Runs three inputs that must fail. One box for each also shows that the imports fail before their
// confirmation question, and the two setting rows are read after every run to show that the
// content stayed.
TEST_F(RepositoryImpExpWindow, AFailingRunSaysWhyInABoxAndChangesNothing)
{
    const QString wrong = dir.filePath("out/archive.txt");
    // The file really exists, so the import is refused for its extension and not because nothing
    // is there.
    QFile f(wrong);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an archive");
    f.close();
    // An archive of another ERP's repository.
    const QString ebs = dir.filePath("out/ebs.zip");
    // The type is ORAEBS only while the archive is written. The update after the block turns the
    // repository to SAP, so archive and repository disagree; updating before the export would make
    // them match.
    ExecSQL(dm->dbRepo(), "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('ERPTYPE', 'ORAEBS')");
    {
        TExtractorRepositoryExport e;
        e.SetFileName(ebs);
        ASSERT_TRUE(e.RunTest() && e.RunExtract()) << AllText(e.LogTreeMessageList()).toStdString();
    }
    ExecSQL(dm->dbRepo(), "UPDATE DD_SETTING SET DD_SETTING_VALUE = 'SAP' WHERE DD_SETTING_TYPE = 'ERPTYPE'");
    struct Case
    {
        TRepositoryImpExpMode Mode;
        QString FileName;
        // A part of the box text that must appear after the general sentence about errors or
        // warnings.
        QString Reason;
    } cases[] = {
        // An archive name alone: the reason lies two levels down in the log.
        {TRepositoryImpExpMode::RepoImpExpMode_Export, "Talvex_RepoImpExp_Demo_SQLITE_20240101120000.zip",
         "No valid file path found!"},
        {TRepositoryImpExpMode::RepoImpExpMode_Import, wrong,
         "Only files with extention .ZIP allowed for import source / export target!"},
        {TRepositoryImpExpMode::RepoImpExpMode_Import, ebs,
         "ERP-Type of the Repository Import File is 'Oracle E-Business Suite' and does not fit to your setting of "
         "'SAP ERP (R/3 and ECC)'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FileName.toStdString());
        TfrmRepositoryImpExp w;
        w.Init(c.Mode);
        w.edtFieldName->setText(c.FileName);
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w.butStart->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
        EXPECT_TRUE(boxes.Shown()[0].Text.startsWith(w.Extractor()->ProcessDescriptionText() +
                                                     " finished with errors or warnings, please check the log!"))
            << boxes.Shown()[0].Text.toStdString();
        EXPECT_TRUE(boxes.Shown()[0].Text.contains(c.Reason)) << boxes.Shown()[0].Text.toStdString();
        EXPECT_EQ(w.Extractor()->LogTreeMessageList().HighestLogResult(), TLogTreeMessageResultKW::ltrError);
        // Only the export must not leave its target behind; the files of the import cases are
        // inputs that exist. The bare name is looked up in the working directory.
        if (c.Mode == TRepositoryImpExpMode::RepoImpExpMode_Export) {
            EXPECT_FALSE(QFileInfo::exists(c.FileName));
        }
        EXPECT_EQ(Rows("SELECT DD_SETTING_VALUE FROM DD_SETTING WHERE DD_SETTING_TYPE = 'WINTEST'"),
                  "kept by the archive");
        EXPECT_EQ(Rows("SELECT DD_SETTING_VALUE FROM DD_SETTING WHERE DD_SETTING_TYPE = 'ERPTYPE'"), "SAP");
        if (c.FileName == ebs) {
            w.resize(w.sizeHint().expandedTo(QSize(760, 520)));
            w.show();
            Screenshot(w, "repository-import-other-erp");
        }
    }
}

// After Maintenance > Drop Repository the tables are gone: the import cannot re-create them, and the test run
// says what to do before the user is asked to give up a content that is not there.
TEST_F(RepositoryImpExpWindow, AnImportIntoADroppedRepositoryIsRefusedBeforeAnythingIsAsked)
{
    // Exported while the tables still exist, because the drop below takes away the content the
    // archive needs.
    const QString archive = dir.filePath("out/sound.zip");
    {
        TExtractorRepositoryExport e;
        e.SetFileName(archive);
        ASSERT_TRUE(e.RunTest() && e.RunExtract()) << AllText(e.LogTreeMessageList()).toStdString();
    }
    dm->CreateAndInitRepMgr(nullptr)->ExecuteDropSQL();
    TfrmRepositoryImpExp w;
    w.Init(TRepositoryImpExpMode::RepoImpExpMode_Import);
    w.edtFieldName->setText(archive);
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w.butStart->click();
    ASSERT_EQ(boxes.Shown().size(), 1u) << AllText(w.Extractor()->LogTreeMessageList()).toStdString();
    const QString text = boxes.Shown()[0].Text;
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
    EXPECT_TRUE(text.startsWith("Repository Import for SAP finished with errors or warnings, please check the log!"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString("The repository 'Extract Repo %1' has no table DD_LANGUAGE: it must be created "
                                      "first (Maintenance > Create Repository)")
                                  .arg(repoNo)))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Do you really want")) << text.toStdString();
    // A refused import leaves nothing that a later start could take for an unfinished one: neither
    // the work file nor an import mark.
    EXPECT_FALSE(QFileInfo::exists(w.Extractor()->WorkFileName()));
    TRepositoryImportMark mark;
    EXPECT_FALSE(ReadRepositoryImportMark(mark));

    // Created again, the repository takes the archive.
    dm->CreateAndInitRepMgr(nullptr)->ExecuteCreateSQL();
    // A script of its own for the second start of the same window, so its count begins at zero:
    // the question, then the result.
    ScriptedMessageBoxes again({mrYes, ScriptedMessageBoxes::Enter});
    w.butStart->click();
    ASSERT_EQ(again.Shown().size(), 2u) << AllText(w.Extractor()->LogTreeMessageList()).toStdString();
    EXPECT_EQ(again.Shown()[1].Text, "Repository Import for SAP finished successfully");
    // The drop removed this row with its table, so it can only have come back from the archive.
    EXPECT_EQ(Rows("SELECT DD_SETTING_VALUE FROM DD_SETTING WHERE DD_SETTING_TYPE = 'WINTEST'"), "kept by the archive");
}

// Checks which folder is proposed for four combinations of setting and documents folder, then
// exports from a window opened for another repository.
TEST_F(RepositoryImpExpWindow, TheProposedArchiveLiesInAFolderThatExistsAndTheExportWritesIt)
{
    // A home of the test's own, so the user's documents folder is neither read nor written.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state.
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    struct Restore
    {
        QByteArray Home, Config;
        bool HadConfig;
        // Restoring in a destructor also covers an ASSERT that leaves the test early; later tests
        // would otherwise run with the temporary home.
        ~Restore()
        {
            qputenv("HOME", Home);
            if (HadConfig)
                qputenv("XDG_CONFIG_HOME", Config);
            else
                qunsetenv("XDG_CONFIG_HOME");
        }
    } restore{home, config, hadConfig};
    const QString user = dir.filePath("home");
    QDir(user).mkpath(".config");
    qputenv("HOME", QFile::encodeName(user));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(user + "/.config"));
    // The expected order of choice: the folder of the setting if it exists, else the user's
    // Documents folder, else the home folder. "gone" is never created, so it falls through to
    // Documents just as an empty setting does.
    struct Case
    {
        QString ImpExpPath;
        bool Documents; // the user has a documents folder
        QString Folder;
    } cases[] = {
        {dir.filePath("out"), true, dir.filePath("out")},
        {dir.filePath("gone"), true, user + "/Documents"},
        {"", true, user + "/Documents"},
        {"", false, user},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ImpExpPath.toStdString() + (c.Documents ? " with documents" : ""));
        // The folder is made or removed before the window is initialised, since the proposal is
        // made there. The last case leaves it removed and the setting empty, which is why the
        // other repository's archive is expected in the home folder.
        if (c.Documents)
            QDir(user).mkpath("Documents");
        else
            QDir(user + "/Documents").removeRecursively();
        TalvexProgSetting->RepoImpExpPath = c.ImpExpPath;
        TfrmRepositoryImpExp w;
        w.Init(TRepositoryImpExpMode::RepoImpExpMode_Export);
        const QFileInfo offered(w.edtFieldName->text());
        EXPECT_TRUE(offered.isAbsolute()) << offered.filePath().toStdString();
        EXPECT_EQ(offered.path(), c.Folder);
        EXPECT_TRUE(QFileInfo(c.Folder).isDir());
    }
    // A window for another repository than the one open names it, and runs each start through its connection.
    TTalvexRepoSetting other;
    other.Name = "Other Repo";
    other.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    // Declared before the window, because the callback given to Init refers to it.
    QStringList runs;
    TfrmRepositoryImpExp w;
    // The callback receives the work of one start and must call ARun itself, or nothing would be
    // exported. The entries before and after it record that the work ran inside the call.
    w.Init(TRepositoryImpExpMode::RepoImpExpMode_Export, &other, [&](const std::function<void()>& ARun) {
        runs << "connected";
        ARun();
        runs << "back";
        return true;
    });
    const QString archive = w.edtFieldName->text();
    EXPECT_EQ(QFileInfo(archive).path(), user);
    EXPECT_TRUE(QFileInfo(archive).fileName().startsWith("Talvex_RepoImpExp_OtherRepo_SQLITE_"))
        << archive.toStdString();
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w.butStart->click();
    ASSERT_EQ(boxes.Shown().size(), 1u) << AllText(w.Extractor()->LogTreeMessageList()).toStdString();
    EXPECT_EQ(boxes.Shown()[0].Text, "Repository Export for SAP finished successfully");
    EXPECT_TRUE(QFileInfo(archive).isFile());
    // Exactly one pair: the test run and the real run of one start share a single call of the
    // callback.
    EXPECT_EQ(runs, (QStringList{"connected", "back"}));
}

// Presses Close and then Stop while the export is inside its first step. Close must have no effect
// until the run has ended.
TEST_F(RepositoryImpExpWindow, CloseIsRefusedDuringARunAndStopEndsIt)
{
    TfrmRepositoryImpExp w;
    w.Init(TRepositoryImpExpMode::RepoImpExpMode_Export);
    // A dialog's result starts as 0, which equals Rejected. With -1 a close during the run can be
    // told from no close at all.
    w.setResult(-1);
    QString captionWhileRunning;
    // Acts inside the real run's first step, at a message processing of a log callback.
    QTimer user;
    // With interval 0 the timer fires whenever events are processed, so it gets its turn while the
    // click on Start is still busy with the run.
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, &w, [&] {
        // Passes over the firings before the run, during the test run and before the real run has
        // reached the DD_DOMAIN export.
        if (!w.Extractor()->IsRunning() || w.Extractor()->IsTestRun() || w.lblStep->text() != "DD_DOMAIN: Export")
            return;
        // Stopped before the clicks, so the handler acts once even if they or the rest of the run
        // process events again.
        user.stop();
        captionWhileRunning = w.butStart->text();
        // Close comes before Stop, so that it is tried on a run nobody has ended yet.
        w.btnCancel->click();
        w.butStart->click();
    });
    user.start();
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w.butStart->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The box says why: the stop.
    EXPECT_EQ(boxes.Shown()[0].Text.section("\r\n", 0, 0),
              "Repository Export for SAP finished with errors or warnings, please check the log!");
    // The first line of the box is the same as for other failures; the reason follows it and has
    // to name the stop.
    EXPECT_TRUE(boxes.Shown()[0].Text.contains("flagged as terminated")) << boxes.Shown()[0].Text.toStdString();
    EXPECT_EQ(captionWhileRunning, "Stop Export");
    // Still the value set at the start, so the click on Close during the run did not end the
    // dialog.
    EXPECT_EQ(w.result(), -1);
    EXPECT_TRUE(
        AllText(w.Extractor()->LogTreeMessageList()).contains("Repository Export for SAP flagged as terminated"))
        << AllText(w.Extractor()->LogTreeMessageList()).toStdString();
    EXPECT_EQ(w.butStart->text(), "Start Export");
    // After the run the window closes.
    w.btnCancel->click();
    // The same button now closes the window, turning the result from -1 into Rejected.
    EXPECT_EQ(w.result(), int(QDialog::Rejected));
}
