// The options dialog, the statistics window and text, the about box and the log tree viewer.
#include "BrowserFixture.h"
#include "ScriptedDialogs.h"
#include "about/fAbout.h"
#include "logging/kwLogTree.h"
#include "logging/kwLogTreeMsg.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "utils/kwWinAPI.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "logviewer/fLogTreeViewer.h"
#include "options/fOptions.h"
#include "settings/Registry.h"
#include "statistics/fRepoStatistic.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace talvex::test;

namespace {

QString RegPref(const QString& AIdent)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
    return reg.ReadString("Pref", AIdent, "<none>");
}

// Replaces the language list of the global TalvexRepoSetting, which must exist by then. The order
// given here counts: the options dialog falls back to the first entry when the current language is
// not in the list. An empty argument leaves the list empty.
void SetLanguages(const QList<std::pair<QString, QString>>& ALanguages)
{
    TRepoLanguageList& list = TalvexRepoSetting->RepoLanguages();
    list.Clear();
    for (const auto& [id, desc] : ALanguages) {
        TRepoLanguage* l = list.CreateAndAddLanguage();
        l->LanguageIDRepo = id;
        l->LanguageDesc = desc;
    }
}

} // namespace

class Options : public BrowserFixture
{
};

// Runs the dialog once per row: erase the stored section, set the settings in memory, build the
// dialog, edit it, close it with OK or Cancel, then compare its two change flags and the stored
// values. The flags and the stored text are separate results: a path that differs only in upper
// and lower case is stored with its new spelling but does not count as another file.
TEST_F(Options, FlagsAndStoresWhatChangedOnOkOnly)
{
    struct Case
    {
        const char* Name;
        // The language set in memory before the dialog opens. "F" is in none of the lists used
        // below, which makes it the unknown language.
        QString StoredLanguage;
        QList<std::pair<QString, QString>> Languages;
        QString TypedFile; // empty: unchanged
        bool Ok;
        QString ShownLanguage;
        // What RepoIniFileChanged() has to report, not whether the text differs: "/DATA/repos.INI"
        // against "/data/Repos.ini" gives false.
        bool FileChanged;
        bool LanguageChanged;
        QString StoredFileAfter;
        QString StoredLanguageAfter;
    };
    const QString file = "/data/Repos.ini";
    const QList<std::pair<QString, QString>> two{{"E", "English"}, {"D", "German"}};
    // With "F" stored and E and D on offer, the dialog shows E, and OK stores "E" and reports a
    // change. With no languages on offer nothing can be selected, so OK keeps "F" and reports
    // none. Cancel reports no change even though another file was typed.
    const Case cases[] = {
        {"OkWithoutChanges", "D", two, "", true, "D - German", false, false, file, "D"},
        {"OnlyTheCaseOfTheFile", "E", two, "/DATA/repos.INI", true, "E - English", false, false, "/DATA/repos.INI", "E"},
        {"AnotherFile", "E", two, "/data/Other.ini", true, "E - English", true, false, "/data/Other.ini", "E"},
        {"UnknownLanguageTakesTheFirst", "F", two, "", true, "E - English", false, true, file, "E"},
        {"NoLanguages", "F", {}, "", true, "", false, false, file, "F"},
        {"CancelWritesNothing", "F", two, "/data/Other.ini", false, "E - English", false, false, "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
            reg.EraseSection("Pref");
        }
        TalvexProgSetting->RepoIniFileName = file;
        TalvexProgSetting->CurrentRepoLanguage_ID = c.StoredLanguage;
        // Starts as false because the box is ticked in every row below; the last check of the loop
        // then shows whether the tick reached the settings, which must happen with OK only.
        TalvexProgSetting->GUI_QuestionBeforeClose = false;
        SetLanguages(c.Languages);
        TfrmOptions dlg;
        EXPECT_EQ(dlg.windowTitle(), TTalvexProgSetting::OemVersionNameShort() + " Options");
        EXPECT_EQ(dlg.edRepoIniFile->text(), file);
        EXPECT_EQ(dlg.cbLanguages->currentText(), c.ShownLanguage);
        EXPECT_EQ(dlg.cbLanguages->count(), c.Languages.size());
        if (!c.TypedFile.isEmpty())
            dlg.edRepoIniFile->setText(c.TypedFile);
        dlg.cbMessageOnExit->setChecked(true);
        // Closes the dialog directly through done(), with neither show() nor a nested event loop,
        // so the flags and the registry can be checked on the next lines.
        dlg.done(c.Ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dlg.RepoIniFileChanged(), c.FileChanged);
        EXPECT_EQ(dlg.RepoLanguageChanged(), c.LanguageChanged);
        EXPECT_EQ(RegPref("RepoIniFileName"), c.StoredFileAfter);
        EXPECT_EQ(RegPref("CurrentRepoLanguage_ID"), c.StoredLanguageAfter);
        EXPECT_EQ(TalvexProgSetting->GUI_QuestionBeforeClose, c.Ok);
    }
}

// Drives the options dialog through its menu action. The scripted message box and the scripted
// modal have to be in place before the trigger, since they answer the windows that open while it
// runs.
TEST_F(Options, ANewLanguageClosesTheOpenWindowsAfterAWarning)
{
    SetLanguages({{"E", "English"}, {"D", "German"}});
    TalvexProgSetting->CurrentRepoLanguage_ID = "E";
    const QString ini = TalvexProgSetting->RepoIniFileName;
    mainWindow->AddMDIChild(new QWidget);
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    ScriptedModal modal([](QDialog& d) {
        // The cast to a reference throws if some other dialog opens here, so the test cannot pass
        // on the wrong window.
        auto& o = dynamic_cast<TfrmOptions&>(d);
        // Index 1 is German in the list set above, so the language goes from "E" to "D" while the
        // file stays as it was.
        o.cbLanguages->setCurrentIndex(1);
        o.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    actions->actTools_Options->trigger();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "You changed the repository language. All open windows will be closed.");
    // Deferred deletions wait for an event loop, and none runs here. They are delivered by hand so
    // that the closed child window is really gone before the count is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mainWindow->MDIChildCount(), 0);
    EXPECT_EQ(TalvexProgSetting->CurrentRepoLanguage_ID, "D");
    EXPECT_EQ(TalvexProgSetting->RepoIniFileName, ini);
}

TEST_F(Options, Screenshot)
{
    SetLanguages({{"E", "English"}, {"D", "German"}, {"F", "French"}});
    TalvexProgSetting->CurrentRepoLanguage_ID = "D";
    TalvexProgSetting->RepoIniFileName = "/home/anna/repositories/Talvex.ini";
    TfrmOptions dlg;
    dlg.show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    Screenshot(dlg, "browser-options");
}

class Statistics : public BrowserFixture
{
};

TEST_F(Statistics, CountsEveryRepositoryTableInItsOrder)
{
    // NewRepository closes the database when it is done, so the repository must be opened again
    // before Exec can insert rows through the data module's connection.
    NewRepository("Sales Repo");
    actions->OpenRepository("Sales Repo");
    ASSERT_TRUE(dm->dbRepo().Connected());
    Exec("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')");
    Exec("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('D', 'German')");
    const QStringList lines = actions->RepositoryStatisticText().split('\n');
    // Guards the fixed indexes below, which would otherwise reach past the end of a text that is
    // too short.
    ASSERT_GT(lines.size(), 39);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Statistics", "Repository: Sales Repo",
                                            "Description: Sales Repo for the browser tests", ""}));
    const QStringList counts = lines.mid(4, 34);
    // The filter keeps matching lines only, so a result of 34 means that every count line has the
    // form "Number of ...s: digits".
    EXPECT_EQ(counts.filter(QRegularExpression("^Number of .+s: \\d+$")).size(), 34) << counts.join('\n').toStdString();
    // The two rows inserted into DD_LANGUAGE; this table has to come first in the order.
    EXPECT_EQ(counts[0].section(": ", 1), "2");
    // Labels that are plural already get no second "s".
    EXPECT_TRUE(counts.filter("ss: ").isEmpty()) << counts.join('\n').toStdString();
    // The last table in the order, into which no row was inserted.
    EXPECT_EQ(counts[33].section(": ", 1), "0");
    EXPECT_EQ(lines[38], "");
    EXPECT_EQ(lines.mid(39).join('\n'), TalvexRepoSetting->DefinitionAsText());
    EXPECT_EQ(TdmFrmTalvexActions::StatisticTableNames().size(), 34);

    QString shown;
    ScriptedModal modal([&](QDialog& d) {
        shown = dynamic_cast<TfrmRepoStatistic&>(d).MmStatistic->toPlainText();
        return int(QDialog::Accepted);
    });
    actions->actView_ShowStatistic->trigger();
    EXPECT_EQ(shown.split('\n').mid(0, 38), lines.mid(0, 38));
}

TEST_F(Statistics, TheWindowScrollsAReadOnlyTextAndEscapeDoesNotCloseIt)
{
    TfrmRepoStatistic w;
    QStringList text;
    for (int i = 0; i < 200; ++i)
        text << QString("Number of Things: %1").arg(i);
    // The lines go in with CR LF and must come back from the edit joined by a single LF.
    w.Init(text.join("\r\n"));
    w.show();
    // The scroll range is known only after the layout has run. The 200 lines are meant to be more
    // than the window can show at once.
    QApplication::processEvents();
    EXPECT_EQ(w.MmStatistic->toPlainText(), text.join('\n'));
    EXPECT_TRUE(w.MmStatistic->isReadOnly());
    EXPECT_GT(w.MmStatistic->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.btnOk->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Statistics, Screenshot)
{
    NewRepository("Sales Repo");
    actions->OpenRepository("Sales Repo");
    Exec("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')");
    TfrmRepoStatistic w;
    w.Init(actions->RepositoryStatisticText());
    w.show();
    QApplication::processEvents();
    Screenshot(w, "browser-statistics");
}

// One logo picture and the size it must get in an area of 300 by 100. Name also becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct ScaleCase
{
    const char* Name;
    QSize Picture;
    QSize Expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScaleCase. Failures then show the name instead of the raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.Name; }

class AboutLogoScale : public ::testing::TestWithParam<ScaleCase>
{
};

// The smaller of the two side ratios decides, and small pictures are enlarged too. 600x100 has
// ratios 0.5 and 1, giving 300x50; 150x50 has 2 and 2, giving 300x100; 7x3 has 42.86 and 33.33,
// giving 233.33 and so 233x100.
TEST_P(AboutLogoScale, FitsWithoutDistortion)
{
    EXPECT_EQ(TfrmAboutTalvex::LogoScaledSize(QSize(300, 100), GetParam().Picture), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutLogoScale,
                         ::testing::Values(ScaleCase{"WideFillsTheWidth", QSize(600, 100), QSize(300, 50)},
                                           ScaleCase{"TallFillsTheHeight", QSize(50, 200), QSize(25, 100)},
                                           ScaleCase{"SameProportion", QSize(150, 50), QSize(300, 100)},
                                           ScaleCase{"RoundsToWholePixels", QSize(7, 3), QSize(233, 100)}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each OEM label is checked on its own, because an edition may have a header and an internet
// address but neither postal address nor email.
TEST(About, ContactBlocksFollowTheEdition)
{
    struct Case
    {
        TTalvexOEMVersion Edition;
        bool OemHeader, OemAddress, OemInternet, OemEmail;
        QString ProdHeader;
    };
    for (const Case& c : {Case{TTalvexOEMVersion::oemNone, false, false, false, false, "Velmora Software GmbH"},
                          Case{TTalvexOEMVersion::oemPellor, true, true, true, true, "Velmora Software GmbH"},
                          Case{TTalvexOEMVersion::oemZerixCorundPF, true, false, true, false, "Velmora Software GmbH"},
                          Case{TTalvexOEMVersion::oemZerixDurano, true, true, false, false, "Zerix Data Systems Inc."}}) {
        SCOPED_TRACE(int(c.Edition));
        TfrmAboutTalvex box;
        box.InitForEdition(c.Edition);
        // isVisible() is false for every child of a window that is not shown, so the box must be
        // shown before the labels are checked.
        box.show();
        EXPECT_EQ(box.windowTitle(), "About " + TTalvexProgSetting::OemVersionNameLong(c.Edition));
        EXPECT_EQ(box.lblProdHeader->text(), c.ProdHeader);
        EXPECT_EQ(box.lblOemHeader->isVisible(), c.OemHeader);
        EXPECT_EQ(box.lblOEMAddress->isVisible(), c.OemAddress);
        EXPECT_EQ(box.lblOEMInternetText->isVisible(), c.OemInternet);
        EXPECT_EQ(box.lblOEMEmailText->isVisible(), c.OemEmail);
        EXPECT_EQ(box.lblTalvexVersion->text(), "Version: " + TTalvexProgSetting::FileVersionAsString());
        EXPECT_TRUE(box.lblNotice->text().contains(QDate::currentDate().toString("yyyy")));
        const QSize logo = box.imgLogo->size();
        // A logo scaled in proportion touches at least one pair of sides of its area; which pair
        // depends on the edition's picture.
        EXPECT_TRUE(logo.width() == TfrmAboutTalvex::LogoAreaWidth || logo.height() == TfrmAboutTalvex::LogoAreaHeight);
        if (c.Edition == TTalvexOEMVersion::oemNone) {
            // Nothing of the hidden block can be clicked.
            EXPECT_TRUE(box.lblOEMInternetText->text().isEmpty());
            EXPECT_TRUE(box.lblOEMEmailText->text().isEmpty());
        }
    }
}

// Replaces the shell call by a hook that records the address, so no browser or mail program
// starts. The third click has an empty address in this edition and must add nothing to the list.
TEST(About, ClickingAnAddressOpensItAndAnEmptyOneNothing)
{
    QStringList opened;
    TShellExecuteHookKW previous = S_SetShellExecuteHook([&](const QString& f, const QString&, int, const QString&) {
        opened << f;
        // ShellExecute reports success with values above 32.
        return 42;
    });
    TfrmAboutTalvex box;
    box.InitForEdition(TTalvexOEMVersion::oemNone);
    box.lblProdInternetTextClick();
    box.lblProdEmailTextClick();
    box.lblOEMInternetTextClick();
    // The hook refers to the local list, so the previous one has to be put back before this test
    // returns.
    S_SetShellExecuteHook(std::move(previous));
    EXPECT_EQ(opened, (QStringList{"https://www.velmora.example", "mailto:info@velmora.example"}));
}

TEST(About, Screenshot)
{
    TfrmAboutTalvex box;
    box.Init();
    box.show();
    QApplication::processEvents();
    // This test has no BrowserFixture and so no Screenshot helper; it reads the variable itself.
    const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR");
    if (!out.isEmpty())
        box.grab().save(out + "/browser-about.png");
}

class LogViewer : public BrowserFixture
{
protected:
    // A saved extraction log: a process with two steps, one with text lines, one that took 999 ms.
    QString WriteLog()
    {
        const QString path = dir.filePath("Extract.xml");
        QFile f(path);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The line break in the first step's message is written as character references, because
        // an XML parser turns a literal line break in an attribute into a space. The file is
        // closed, and so flushed, when f goes out of scope at the return.
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<LogTreeMessageList Version="1.0" Application="talvex">
 <item LogTitle="Extract SAP" LogType="PROCESSLOG" LogStatus="FINISHED" LogResult="WARNING" StartDate="14.12.2026 05:00:00.000" EndDate="14.12.2026 05:01:05.000" LogMessage="">
  <item LogTitle="Read tables" LogType="SINGLELOG" LogStatus="FINISHED" LogResult="INFO" StartDate="14.12.2026 05:00:01.000" EndDate="14.12.2026 05:00:02.000" LogMessage="12 tables read&#13;&#10;3 skipped"/>
  <item LogTitle="Read views" LogType="SINGLELOG" LogStatus="FINISHED" LogResult="WARNING" StartDate="14.12.2026 05:00:02.000" EndDate="14.12.2026 05:00:02.999" LogMessage=""/>
 </item>
</LogTreeMessageList>
)");
        return path;
    }
};

// The list counts the process and its steps in document order, hence 3. From 05:00:00 to 05:01:05
// gives [00:01:05], exactly 1000 ms gives [00:00:01], and 999 ms shows no duration. Only "Read
// tables" has message text, so it alone gets the mark.
TEST_F(LogViewer, NodeTextsShowDurationsFromOneSecondAndMarkMessagesWithLines)
{
    const QString path = WriteLog();
    TLogTreeMessageListKW list;
    list.LoadFromXMLFile(path);
    ASSERT_EQ(list.LogTreeMessagesCount(), 3);
    EXPECT_EQ(TfrmLogTreeViewer::LogNodeText(*list.LogTreeMessages(0)), "Extract SAP 05:00:00 [00:01:05]");
    EXPECT_EQ(TfrmLogTreeViewer::LogNodeText(*list.LogTreeMessages(1)), "Read tables 05:00:01 [00:00:01] !Msg!");
    EXPECT_EQ(TfrmLogTreeViewer::LogNodeText(*list.LogTreeMessages(2)), "Read views 05:00:02");
}

TEST_F(LogViewer, InitAsksForTheFileAndShowsTheTree)
{
    const QString path = WriteLog();
    {
        // No file name stands for a cancelled dialog: Init must return false and create no tree.
        // The block removes this script before the next one is set up.
        ScriptedFileDialogs files({std::nullopt});
        TfrmLogTreeViewer v;
        EXPECT_FALSE(v.Init(TTreeLogViewerMode::TreeLogViewerMode_ExtractionLog));
        EXPECT_EQ(v.LogTree(), nullptr);
        ASSERT_EQ(files.Shown().size(), 1u);
        EXPECT_EQ(files.Shown()[0].Title, "Open Extraction LogFile ...");
        EXPECT_EQ(files.Shown()[0].DefaultExt, "xml");
        EXPECT_EQ(files.Shown()[0].Directory, TalvexProgSetting->RepoExtractAutoLogSavePath(false));
    }
    ScriptedFileDialogs files({path});
    TfrmLogTreeViewer v;
    ASSERT_TRUE(v.Init(TTreeLogViewerMode::TreeLogViewerMode_ExtractionLog));
    EXPECT_EQ(v.windowTitle(), "Extraction Log Viewer");
    EXPECT_EQ(v.gbFileName->Caption(), "File Name: " + path);
    EXPECT_TRUE(v.mnuLogTree_ExpandAll->isEnabled());
    EXPECT_TRUE(v.mnuLogTree_CollapseAll->isEnabled());
    TLogTreeKW* tree = v.LogTree();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Extract SAP 05:00:00 [00:01:05]");
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* withLines = root->child(0);
    // One child node for each of the two lines of the message.
    ASSERT_EQ(withLines->childCount(), 2);

    // A text-line node is no message: no details for it.
    tree->setCurrentItem(withLines->child(0));
    v.mnuPopupLogTreePopup();
    EXPECT_FALSE(v.mnuLogTree_ShowDetails->isEnabled());
    tree->setCurrentItem(withLines);
    // The popup handler sets the menu entry's state from the current node, so it has to run again
    // after each change of selection.
    v.mnuPopupLogTreePopup();
    EXPECT_TRUE(v.mnuLogTree_ShowDetails->isEnabled());
    QString details;
    QString caption;
    ScriptedModal modal([&](QDialog& d) {
        caption = d.windowTitle();
        details = d.findChild<QPlainTextEdit*>()->toPlainText();
        return int(QDialog::Rejected);
    });
    v.mnuLogTree_ShowDetailsClick();
    EXPECT_EQ(caption, "Details of: Read tables");
    EXPECT_TRUE(details.contains("12 tables read")) << details.toStdString();

    v.mnuLogTree_CollapseAllClick();
    EXPECT_FALSE(root->isExpanded());
    v.mnuLogTree_ExpandAllClick();
    EXPECT_TRUE(withLines->isExpanded());
}

// A saved run opens as the extraction wizard showed it: the steps in sight, their scripts and figures
// folded until the user opens a step.
TEST_F(LogViewer, ASavedRunOpensWithItsStepsFolded)
{
    // The log is built in memory and saved by the program's own writer, so this covers writing and
    // reading together, unlike the fixed text of WriteLog. Each step gets two entries, which gives
    // it something to fold.
    TLogTreeMessageListKW run;
    TLogTreeMessageKW* root = run.AddRootProcessLog("Extract SAP (Mode=Extract)", {}, false);
    for (const char* title : {"Create Repository", "Read Tables"}) {
        TLogTreeMessageKW* step = root->AddChildProcessLog(QString::fromLatin1(title), {}, false);
        step->AddChildSingleLog(TLogTreeMessageResultKW::ltrInfo, "Script", "CREATE TABLE DD_TABLE (DD_TABLENAME VARCHAR(30))", false);
        step->AddChildSingleLog(TLogTreeMessageResultKW::ltrInfo, "Memory Status: Reference Size = 1 / Current = 2 / Difference = 1", {}, false);
        step->FinalizeMessage();
    }
    root->FinalizeMessage();
    const QString path = dir.filePath("Run.xml");
    run.WriteToXMLFile(path);

    ScriptedFileDialogs files({path});
    TfrmLogTreeViewer v;
    ASSERT_TRUE(v.Init(TTreeLogViewerMode::TreeLogViewerMode_ExtractionLog));
    QTreeWidgetItem* top = v.LogTree()->topLevelItem(0);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_TRUE(top->isExpanded());
    for (int i = 0; i < top->childCount(); ++i)
        EXPECT_FALSE(top->child(i)->isExpanded()) << top->child(i)->text(0).toStdString();
    v.mnuLogTree_ExpandAllClick();
    EXPECT_TRUE(top->child(1)->isExpanded());
}

// The file is well-formed XML with the wrong root element. The exception must leave Init, and the
// tree, which exists by then, must have its updates switched on again or it would no longer
// repaint.
TEST_F(LogViewer, AnUnreadableFileRaises)
{
    const QString path = dir.filePath("bad.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<notalog/>");
    // f is still alive when Init reads the file, so the text has to be flushed by closing it here.
    f.close();
    ScriptedFileDialogs files({path});
    TfrmLogTreeViewer v;
    EXPECT_THROW(v.Init(TTreeLogViewerMode::TreeLogViewerMode_ExtractionLog), std::exception);
    EXPECT_TRUE(v.LogTree()->updatesEnabled());
}

TEST_F(LogViewer, Screenshot)
{
    ScriptedFileDialogs files({WriteLog()});
    TfrmLogTreeViewer v;
    ASSERT_TRUE(v.Init(TTreeLogViewerMode::TreeLogViewerMode_ExtractionLog));
    // Unfolds the steps so that the picture also shows the message lines.
    v.mnuLogTree_ExpandAllClick();
    v.show();
    QApplication::processEvents();
    Screenshot(v, "browser-log-viewer");
}
