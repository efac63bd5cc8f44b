/*
 * Runs a process log together with its window and checks the history text, the status and the
 * widgets after running, cancelling, closing, saving and raising errors. Dialogs and message boxes
 * are answered by scripted objects, which a test creates before its log so that they are in place
 * when the log opens something modal. History checks mostly go through Texts, which depends on
 * three header lines and a prefix of fixed width in front of an entry. Parameterised suites feed
 * one test body with a table of cases, and the expected result is part of the case.
 */
#include "logging/kwProcessLog.h"
#include "utils/kwDateTime.h"

#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "logging/kwProcessLogForm.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using talvex::test::MessageOf;
using talvex::test::ScriptedMessageBoxes;
using talvex::test::ScriptedModal;
using Opt = TProcessLogOptionKW;
using St = TProcessLogStatusKW;

using talvex::test::ByName;
using talvex::test::PrintTo;

// The title line, the legend and an empty separator line that come before the first entry. The
// title is part of the text, so a test that compares with this constant has to call SetTitle with
// "Export" first.
const QStringList Header{QStringLiteral("LogFile for: Export"), QStringLiteral("I: Info, W: Warning, E:Error"), {}};

// The history texts without the kind and the time stamp.
QStringList Texts(const TProcessLogKW& log)
{
    QStringList lines;
    log.GetHistoryText(lines);
    QStringList texts;
    // The first three lines are the header. The prefix cut from the rest is kind, blank, 17
    // characters of time stamp, blank, which makes 20: "I 24.12.26 14:03:05 Done" becomes "Done".
    // Without the stamp only the kind and one blank remain, so 2. A change to the stamp format has
    // to change the 20 as well.
    for (const QString& line : lines.mid(3))
        texts << line.mid(log.Options().Contains(Opt::propSaveHistoryNoDateTime) ? 2 : 20);
    return texts;
}

// What the window showed when its results were displayed modally.
struct ResultsSeen
{
    // Stays 0, and the other fields keep their defaults, as long as no results are displayed.
    // Tests use this to prove that nothing was shown.
    int Count = 0;
    TProcessLogFormStatusKW Status = TProcessLogFormStatusKW::frstHidden;
    QString Button;
    bool Default = false;
    QString MainText;
};

// The returned script keeps a reference to the passed record, so the record must be declared
// before the script and outlive it.
ScriptedModal RecordResults(ResultsSeen& seen)
{
    return ScriptedModal([&seen](QDialog& d) {
        // Casting to a reference throws std::bad_cast if some other dialog is opened, so an
        // unexpected dialog cannot pass for the results.
        auto& form = dynamic_cast<TfrmProcessLogKW&>(d);
        ++seen.Count;
        seen.Status = form.Status();
        seen.Button = form.btnCloseOrCancel->text();
        seen.Default = form.btnCloseOrCancel->isDefault();
        seen.MainText = form.lblMainText->text();
        return int(QDialog::Accepted);
    });
}

// Follows one run from start to results. Main and sub texts go both to the labels and to the
// history, where a sub text is indented by two blanks. The labels hold just the latest text, while
// the history keeps both "DD02L" and "DD03L".
TEST(ProcessLog, ARunShowsItsStepsAndEndsWithTheResultsShownModally)
{
    ResultsSeen seen;
    const ScriptedModal modal = RecordResults(seen);
    TProcessLogKW log;
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    log.SetTitle(QStringLiteral("Export"));
    log.RunProcess();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Status(), TProcessLogFormStatusKW::frstShow);
    EXPECT_EQ(form.btnCloseOrCancel->text(), QStringLiteral("Cancel"));
    log.SetMainAreaText(QStringLiteral("Reading tables"));
    log.SetSubAreaText(QStringLiteral("DD02L"));
    log.SetSubAreaText(QStringLiteral("DD03L"));
    EXPECT_EQ(form.lblMainText->text(), QStringLiteral("Reading tables"));
    EXPECT_EQ(form.lblSubText->text(), QStringLiteral("DD03L"));
    // While the process runs the window is visible but not modal, so the script has not been
    // called yet.
    EXPECT_EQ(seen.Count, 0);

    // The results are shown modally inside this call, so the record is already filled when it
    // returns.
    log.FinishAndDisplayResults();
    EXPECT_EQ(log.Status(), St::prstFinished);
    EXPECT_EQ(seen.Count, 1);
    EXPECT_EQ(seen.Status, TProcessLogFormStatusKW::frstDispResults);
    EXPECT_EQ(seen.Button, QStringLiteral("Ok"));
    EXPECT_TRUE(seen.Default);
    EXPECT_EQ(seen.MainText, QStringLiteral("Process finished"));
    EXPECT_EQ(Texts(log),
              (QStringList{QStringLiteral("Process started"), QStringLiteral("Reading tables"),
                           QStringLiteral("  DD02L"), QStringLiteral("  DD03L"), QStringLiteral("Process finished")}));
    EXPECT_FALSE(log.HasErrorsOrWarnings());
}

TEST(ProcessLog, HistoryLinesCarryTheirKindAndTheTimeOfDay)
{
    TProcessLogKW log;
    log.SetTitle(QStringLiteral("Export"));
    log.AddHistoryWarningText(QStringLiteral("Slow"));
    log.AddHistoryErrorText(QStringLiteral("Table missing"));
    // An empty history text changes the status label without adding an entry. That is why the size
    // below is 6: three header lines and three entries for four calls.
    log.AddHistoryInfoStatusText(QString(), QStringLiteral("status only"));
    log.AddHistoryInfoStatusText(QStringLiteral("Logged"), QStringLiteral("status"));
    QStringList lines;
    log.GetHistoryText(lines);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 3), Header);
    // Splits "W Slow" into the kind "W" and the text "Slow" and puts them around a pattern for the
    // stamp, since the actual time is not known. The text enters the expression unescaped, so it
    // may not contain characters that are special in a regular expression.
    auto stamped = [&](int i, const char* kindAndText) {
        const QString s = QString::fromUtf8(kindAndText);
        const QRegularExpression re(
            QStringLiteral(R"(^%1 \d\d\.\d\d\.\d\d \d\d:\d\d:\d\d %2$)").arg(s.left(1), s.mid(2)));
        return re.match(lines[i]).hasMatch();
    };
    EXPECT_TRUE(stamped(3, "W Slow")) << lines[3].toStdString();
    EXPECT_TRUE(stamped(4, "E Table missing"));
    EXPECT_TRUE(stamped(5, "I Logged"));
    EXPECT_EQ(log.ProcessLogForm()->lblSubText->text(), QStringLiteral("status"));
    EXPECT_TRUE(log.HasWarnings());
    EXPECT_TRUE(log.HasErrors());
}

// Second is the main text set after "Step 1", and SubAfter is the sub label expected from it.
struct MainTextCase
{
    const char* Name;
    const char* Second;
    const char* SubAfter;
};

using ProcessLogMainText = ::testing::TestWithParam<MainTextCase>;

TEST_P(ProcessLogMainText, ANewMainStepResetsTheSubStep)
{
    TProcessLogKW log;
    log.SetMainAreaText(QStringLiteral("Step 1"));
    log.SetSubAreaText(QStringLiteral("table"));
    log.SetMainAreaText(QString::fromLatin1(GetParam().Second));
    EXPECT_EQ(log.ProcessLogForm()->lblSubText->text(), QString::fromLatin1(GetParam().SubAfter));
}

// Setting the same main text again leaves "table" in place. A different one starts a new step and
// puts "..." there until a sub text is set.
INSTANTIATE_TEST_SUITE_P(Texts, ProcessLogMainText,
                         ::testing::Values(MainTextCase{"Same", "Step 1", "table"},
                                           MainTextCase{"New", "Step 2", "..."}),
                         ByName);

// Covers a log that runs with propLogWithoutForm: entries, flags and status work as they do with a
// window, but nothing appears on screen.
TEST(ProcessLog, WithoutAWindowTheHistoryGoesToAList)
{
    const ScriptedModal modal([](QDialog&) {
        ADD_FAILURE() << "no window may be shown";
        return 0;
    });
    ScriptedMessageBoxes noBoxes;
    TProcessLogKW log;
    // Only propLogWithoutForm is added here. SetOptions itself brings in propNeverGetModal, which
    // keeps errors from opening a box in this mode.
    log.SetOptions(TProcessLogKW::DefaultOptions | TProcessLogOptionsKW{Opt::propLogWithoutForm});
    EXPECT_TRUE(log.Options().Contains(Opt::propNeverGetModal));
    log.SetTitle(QStringLiteral("Export"));
    log.SetDescription(QStringLiteral("ignored"));
    EXPECT_EQ(log.Title(), QStringLiteral("Export"));
    // The title is kept because the history header needs it, whereas the description reads back
    // empty in this mode.
    EXPECT_EQ(log.Description(), QString());
    QStringList empty;
    log.GetHistoryText(empty);
    // A log without entries still returns its header.
    EXPECT_EQ(empty, Header);

    log.RunProcess();
    log.AddHistoryWarningText(QStringLiteral("Slow"));
    EXPECT_FALSE(log.HasErrors());
    log.S_EBox(QStringLiteral("Table missing")); // only written down
    log.ErrorAbortProcess();
    // ProcessLogForm() can be dereferenced in this mode too; the window is merely not visible.
    EXPECT_FALSE(log.ProcessLogForm()->isVisible());
    EXPECT_TRUE(log.HasErrors());
    EXPECT_EQ(log.Status(), St::prstProcessError);
    EXPECT_EQ(Texts(log), (QStringList{QStringLiteral("Process started"), QStringLiteral("Slow"),
                                       QStringLiteral("Table missing"), QStringLiteral("Process aborted by error")}));
    // Returns the status to prstInit and clears the error and warning flags, both of which the
    // entries above had set.
    log.ResetProcess();
    EXPECT_EQ(log.Status(), St::prstInit);
    EXPECT_FALSE(log.HasErrorsOrWarnings());
}

// WithoutForm selects where the entries are kept, NoDateTime whether they carry a stamp. Both
// storages have to give back the same text, so the four combinations share one test.
struct HistoryCase
{
    const char* Name;
    bool WithoutForm;
    bool NoDateTime;
};

using ProcessLogHistoryText = ::testing::TestWithParam<HistoryCase>;

// Reads a saved text in and writes it out again. A line that begins with a blank continues the
// entry above it, so the four lines after the header make three entries.
TEST_P(ProcessLogHistoryText, ASavedHistoryReadsBackEntryForEntry)
{
    const HistoryCase& c = GetParam();
    TProcessLogKW log;
    TProcessLogOptionsKW options = TProcessLogKW::DefaultOptions;
    if (c.WithoutForm)
        options.Include(Opt::propLogWithoutForm);
    if (c.NoDateTime)
        options.Include(Opt::propSaveHistoryNoDateTime);
    log.SetOptions(options);
    log.SetTitle(QStringLiteral("Export"));
    // Ends with a blank, so the lines below are built the same way whether the stamp is there or
    // empty.
    const QString stamp = c.NoDateTime ? QString() : QStringLiteral("24.12.26 14:03:07 ");
    const QStringList saved =
        Header + QStringList{QStringLiteral("I ") + stamp + QStringLiteral("Process started"),
                             QStringLiteral("E ") + stamp + QStringLiteral("Table missing"),
                             QStringLiteral("  in DD03L"), QStringLiteral("W ") + stamp + QStringLiteral("Slow")};
    // The line in front of the header belongs to no entry. It is missing from the expected output,
    // so reading has to drop it.
    log.SetHistoryText(QStringList{QStringLiteral("stray line")} + saved);
    EXPECT_EQ(S_SplitLines(log.HistoryTextAsString()), saved);
    EXPECT_TRUE(log.HasErrors());
    EXPECT_TRUE(log.HasWarnings());
    if (!c.WithoutForm) {
        // Rows follow the order of the entries from 0, so row 1 is the error with its continuation
        // line, joined by CR LF.
        const QTreeWidgetItem* row = log.ProcessLogForm()->lvHistory->topLevelItem(1);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(0), QStringLiteral("Table missing\r\n  in DD03L"));
        // The row keeps the stored stamp and shows it in the locale's format with the full year.
        EXPECT_EQ(row->data(1, Qt::UserRole + 1).toString(), stamp.trimmed());
        // The two-digit year 26 of the stored stamp has to be read as 2026.
        EXPECT_EQ(row->text(1),
                  c.NoDateTime ? QString() : S_LocaleDateTimeText(QDateTime(QDate(2026, 12, 24), QTime(14, 3, 7))));
        EXPECT_EQ(row->text(1).contains(QLatin1String("2026")), !c.NoDateTime);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ProcessLogHistoryText,
                         ::testing::Values(HistoryCase{"Window", false, false},
                                           HistoryCase{"WindowNoDateTime", false, true},
                                           HistoryCase{"List", true, false}, HistoryCase{"ListNoDateTime", true, true}),
                         ByName);

enum class How { Button, Escape, Call };
// Via is the way the user or the program cancels, and After the status expected then. A case that
// may not cancel has to stay in prstRunning.
struct CancelCase
{
    const char* Name;
    How Via;
    bool CanCancel;
    St After;
};

using ProcessLogCancel = ::testing::TestWithParam<CancelCase>;

TEST_P(ProcessLogCancel, CancelEndsARunningProcessOnlyWhenAllowed)
{
    const CancelCase& c = GetParam();
    ResultsSeen seen;
    const ScriptedModal modal = RecordResults(seen);
    TProcessLogKW log;
    log.SetOptions(c.CanCancel ? TProcessLogKW::DefaultOptions
                               : TProcessLogKW::DefaultOptions - TProcessLogOptionsKW{Opt::propCanCancel});
    log.RunProcess();
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    // Without propCanCancel the whole button panel is hidden. A click is therefore no way to
    // cancel in that mode, and the table tries just Escape and the direct call for it.
    EXPECT_EQ(form.pnlButton->isVisible(), c.CanCancel);
    switch (c.Via) {
    case How::Button:
        QTest::mouseClick(form.btnCloseOrCancel, Qt::LeftButton);
        break;
    case How::Escape:
        QTest::keyClick(&form, Qt::Key_Escape);
        break;
    case How::Call:
        log.UserCancelProcess();
        break;
    }
    // A permitted cancel opens the results before the triggering call returns, so status and
    // record can be checked without waiting. It also counts as an error: HasErrors() is true
    // afterwards.
    EXPECT_EQ(log.Status(), c.After);
    const bool cancelled = c.After == St::prstUserCanceled;
    EXPECT_EQ(seen.Count, cancelled ? 1 : 0);
    EXPECT_EQ(seen.MainText, cancelled ? QStringLiteral("Process canceled by user") : QString());
    EXPECT_EQ(log.HasErrors(), cancelled);
    EXPECT_EQ(form.isVisible(), !cancelled); // the runner stands for the user closing the results
}

INSTANTIATE_TEST_SUITE_P(Ways, ProcessLogCancel,
                         ::testing::Values(CancelCase{"Button", How::Button, true, St::prstUserCanceled},
                                           CancelCase{"Escape", How::Escape, true, St::prstUserCanceled},
                                           CancelCase{"Call", How::Call, true, St::prstUserCanceled},
                                           CancelCase{"EscapeNotAllowed", How::Escape, false, St::prstRunning},
                                           CancelCase{"CallNotAllowed", How::Call, false, St::prstRunning}),
                         ByName);

// Shows that the setters called in a process loop also let waiting events through, which is what
// makes the Cancel button work while the process occupies the thread.
TEST(ProcessLog, ACancelClickWaitingInTheQueueStopsTheProcessLoop)
{
    ResultsSeen seen;
    const ScriptedModal modal = RecordResults(seen);
    TProcessLogKW log;
    log.RunProcess();
    // Queued like a real click: it is handled only when the process lets events through.
    QMetaObject::invokeMethod(log.ProcessLogForm()->btnCloseOrCancel, "click", Qt::QueuedConnection);
    int step = 0;
    // The limit of 100 ends the test with a failure instead of an endless loop if the click is
    // never delivered. The history below shows that the first call already handles it: "table 0"
    // is written, then the cancel, and there is no "table 1".
    while (log.Status() == St::prstRunning && step < 100)
        log.SetSubAreaText(QStringLiteral("table %1").arg(step++));
    EXPECT_EQ(log.Status(), St::prstUserCanceled);
    EXPECT_EQ(Texts(log), (QStringList{QStringLiteral("Process started"), QStringLiteral("  table 0"),
                                       QStringLiteral("Process canceled by user")}));
}

// Hidden tells whether close() may take the window off the screen. With cancelling allowed it
// does, without it the window stays.
struct CloseCase
{
    const char* Name;
    bool CanCancel;
    bool Hidden;
};

using ProcessLogClose = ::testing::TestWithParam<CloseCase>;

TEST_P(ProcessLogClose, ClosingWhileRunningAtMostHidesTheWindow)
{
    const CloseCase& c = GetParam();
    TProcessLogKW log;
    log.SetOptions(c.CanCancel ? TProcessLogKW::DefaultOptions
                               : TProcessLogKW::DefaultOptions - TProcessLogOptionsKW{Opt::propCanCancel});
    log.RunProcess();
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    // Closing is not cancelling: the status remains prstRunning in both cases, and only the
    // window's own status follows its visibility.
    form.close();
    EXPECT_EQ(log.Status(), St::prstRunning);
    EXPECT_EQ(form.isVisible(), !c.Hidden);
    EXPECT_EQ(form.Status(), c.Hidden ? TProcessLogFormStatusKW::frstHidden : TProcessLogFormStatusKW::frstShow);
}

INSTANTIATE_TEST_SUITE_P(Options, ProcessLogClose,
                         ::testing::Values(CloseCase{"CanCancel", true, true}, CloseCase{"NoCancel", false, false}),
                         ByName);

enum class Dialog { None, Accept, Reject };
// Ask is passed to SaveHistory and decides whether the dialog opens. Answer matters only then, and
// Written tells whether the target file must exist afterwards.
struct SaveCase
{
    const char* Name;
    bool Ask;
    Dialog Answer;
    bool FolderExists;
    bool Written;
};

using ProcessLogSave = ::testing::TestWithParam<SaveCase>;

TEST_P(ProcessLogSave, TheHistoryFileIsWrittenAsUtf8WithCrLf)
{
    const SaveCase& c = GetParam();
    QTemporaryDir dir;
    // The subfolder "missing" is never created, so opening the target for writing fails there.
    const QString folder = dir.path() + (c.FolderExists ? QString() : QStringLiteral("/missing"));
    const QString target = folder + QStringLiteral("/picked.txt");
    const ScriptedModal modal([&](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        dialog.selectFile(target);
        return int(c.Answer == Dialog::Accept ? QDialog::Accepted : QDialog::Rejected);
    });
    ScriptedMessageBoxes boxes;
    // One answer is queued for the error box, and only in the case that expects it.
    if (!c.FolderExists)
        boxes.Answer(ScriptedMessageBoxes::Enter);
    TProcessLogKW log;
    log.SetTitle(QStringLiteral("Export"));
    // When the dialog is asked, the log's own file name points elsewhere. The check that
    // "unused.txt" does not exist then proves that the picked name replaces it.
    log.SetLogFileName(c.Ask ? dir.path() + QStringLiteral("/unused.txt") : target);
    // The entries are passed without a header. The file still begins with one, which is built from
    // the title when the history is written out.
    log.SetHistoryText(
        {QStringLiteral("I 24.12.26 14:03:05 Größe geprüft"), QStringLiteral("E 24.12.26 14:03:07 Table missing")});
    log.SaveHistory(c.Ask);

    QFile file(target);
    EXPECT_EQ(file.exists(), c.Written);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/unused.txt")));
    if (c.Written) {
        // Opened without QIODevice::Text so that the bytes arrive unchanged and the CR LF line
        // ends can be compared. The umlauts check the encoding, and the last line ends with CR LF
        // as well.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QStringLiteral("LogFile for: Export\r\nI: Info, W: Warning, E:Error\r\n\r\n"
                                                 "I 24.12.26 14:03:05 Größe geprüft\r\n"
                                                 "E 24.12.26 14:03:07 Table missing\r\n")
                                      .toUtf8());
    }
    ASSERT_EQ(boxes.Shown().size(), c.FolderExists ? 0u : 1u);
    if (!c.FolderExists) {
        EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
        // The path is part of the message. The same text is also the last history entry, so a
        // failed save leaves a trace in the log.
        EXPECT_TRUE(boxes.Shown()[0].Text.startsWith(QStringLiteral("Cannot write file \"") + target));
        EXPECT_EQ(Texts(log).last(), boxes.Shown()[0].Text);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ProcessLogSave,
                         ::testing::Values(SaveCase{"LogFileName", false, Dialog::None, true, true},
                                           SaveCase{"Picked", true, Dialog::Accept, true, true},
                                           SaveCase{"DialogCancelled", true, Dialog::Reject, true, false},
                                           SaveCase{"FolderMissing", false, Dialog::None, false, false}),
                         ByName);

// The save dialog offers the log's name where the user saved a log last, the first time in the documents
// folder (or home), never in the program's folder.
TEST(ProcessLog, TheSaveDialogStartsWhereTheLastLogWasSaved)
{
    QTemporaryDir dir;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    QStringList offered;
    // The script reads this by reference, so the loop has to assign it before SaveHistory opens
    // the dialog.
    QString target;
    const ScriptedModal modal([&](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        // Records the suggestion before selectFile replaces it with the target.
        offered << dialog.selectedFiles().value(0);
        dialog.selectFile(target);
        return int(QDialog::Accepted);
    });
    for (const char* name : {"first.txt", "second.txt"}) {
        target = dir.filePath(QLatin1String(name));
        // A new log for each pass shows that the last folder is remembered beyond the life of a
        // single log.
        TProcessLogKW log;
        log.SetHistoryText({QStringLiteral("I 24.12.26 14:03:05 Done")});
        log.SaveHistory(true);
        EXPECT_TRUE(QFile::exists(target));
    }
    // The expected name is "Log01.txt" both times although the first file was saved as
    // "first.txt": the folder is carried over, the file name is not.
    EXPECT_EQ(offered.join(u'|').toStdString(),
              QDir(first).filePath("Log01.txt").toStdString() + "|" + dir.filePath("Log01.txt").toStdString());
}

TEST(ProcessLog, HistoryCanBeSavedFromTheMenuOnlyWhileResultsAreShown)
{
    bool enabledWhileResults = false;
    const ScriptedModal modal([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmProcessLogKW&>(d);
        // The menu item's state is set by this popup handler, so it has to run before isEnabled()
        // is read, here and during the run below.
        form.mnuPopSaveToFilePopup();
        enabledWhileResults = form.mnuSaveToFile->isEnabled();
        return int(QDialog::Accepted);
    });
    TProcessLogKW log;
    log.RunProcess();
    log.ProcessLogForm()->mnuPopSaveToFilePopup();
    EXPECT_FALSE(log.ProcessLogForm()->mnuSaveToFile->isEnabled());
    log.FinishAndDisplayResults();
    EXPECT_TRUE(enabledWhileResults);
}

// The three box methods share a signature, so a member pointer lets one body test them. Kind is
// read only when a box is expected.
struct BoxCase
{
    const char* Name;
    void (TProcessLogKW::*Call)(const QString&, const QVariantList&);
    bool NeverModal;
    TMsgDlgTypeKW Kind;
    const char* Prefix;
};

using ProcessLogBox = ::testing::TestWithParam<BoxCase>;

TEST_P(ProcessLogBox, ABoxIsWrittenToTheHistoryAndShownUnlessNeverModal)
{
    const BoxCase& c = GetParam();
    ScriptedMessageBoxes boxes;
    // A box takes one queued answer, and with propNeverGetModal there is none to answer.
    if (!c.NeverModal)
        boxes.Answer(ScriptedMessageBoxes::Enter);
    TProcessLogKW log;
    if (c.NeverModal)
        log.SetOptions(TProcessLogKW::DefaultOptions | TProcessLogOptionsKW{Opt::propNeverGetModal});
    (log.*c.Call)(QStringLiteral("Table %s has %d rows"), {QStringLiteral("T1"), 3});
    QStringList lines;
    log.GetHistoryText(lines);
    // Three header lines and the one entry of the box.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith(QLatin1String(c.Prefix)));
    // The arguments fill the placeholders in order, "T1" for %s and 3 for %d. The leading blank
    // makes sure that the text follows directly after the prefix.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" Table T1 has 3 rows")));
    ASSERT_EQ(boxes.Shown().size(), c.NeverModal ? 0u : 1u);
    if (!c.NeverModal) {
        EXPECT_EQ(boxes.Shown()[0].Kind, c.Kind);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Table T1 has 3 rows"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProcessLogBox,
    ::testing::Values(BoxCase{"Info", &TProcessLogKW::S_IBoxRes, false, TMsgDlgTypeKW::mtInformation, "I "},
                      BoxCase{"Warning", &TProcessLogKW::S_WBoxRes, false, TMsgDlgTypeKW::mtWarning, "W "},
                      BoxCase{"Error", &TProcessLogKW::S_EBoxRes, false, TMsgDlgTypeKW::mtError, "E "},
                      BoxCase{"ErrorNeverModal", &TProcessLogKW::S_EBoxRes, true, TMsgDlgTypeKW::mtError, "E "}),
    ByName);

// The calls have different signatures, so each is wrapped in a function that takes just the log.
struct RaiseCase
{
    const char* Name;
    std::function<void(TProcessLogKW&)> Call;
    bool NeverModal;
    const char* Raised; // nullptr: nothing raised
};

using ProcessLogRaise = ::testing::TestWithParam<RaiseCase>;

// The calls build the same message in different ways, so the history check is the same for each,
// whether or not an exception follows.
TEST_P(ProcessLogRaise, ErrorsAreWrittenToTheHistoryBeforeTheyAreRaised)
{
    const RaiseCase& c = GetParam();
    TProcessLogKW log;
    if (c.NeverModal)
        log.SetOptions(TProcessLogKW::DefaultOptions | TProcessLogOptionsKW{Opt::propNeverGetModal});
    // Yields the message of the raised ESchemabankError, or the text "<no exception>" if the call
    // returns normally.
    const QString raised = MessageOf<ESchemabankError>([&] { c.Call(log); });
    EXPECT_EQ(raised, c.Raised ? QString::fromUtf8(c.Raised) : QStringLiteral("<no exception>"));
    // A message with a line break is a single entry, and it has to be there although the call may
    // have left by an exception.
    EXPECT_EQ(Texts(log), QStringList{QStringLiteral("Open failed\r\ndisk full")});
    EXPECT_TRUE(log.HasErrors());
}

const Exception DiskFull(QStringLiteral("disk full"));

// The DB variants join the given text and the exception's message with CR LF: "Open failed" and
// "disk full" become "Open failed\r\ndisk full". With propNeverGetModal, ShowSchemabankDBError
// writes this entry and returns without raising.
INSTANTIATE_TEST_SUITE_P(
    Calls, ProcessLogRaise,
    ::testing::Values(
        RaiseCase{"Error", [](TProcessLogKW& l) { l.SchemabankError(QStringLiteral("Open failed\r\ndisk full")); },
                  false, "Open failed\r\ndisk full"},
        RaiseCase{"ErrorFmt",
                  [](TProcessLogKW& l) {
                      l.SchemabankErrorFmt(QStringLiteral("%s failed\r\n%s"),
                                           {QStringLiteral("Open"), QStringLiteral("disk full")});
                  },
                  false, "Open failed\r\ndisk full"},
        RaiseCase{"DBError", [](TProcessLogKW& l) { l.SchemabankDBError(QStringLiteral("Open failed"), DiskFull); },
                  false, "Open failed\r\ndisk full"},
        RaiseCase{"ShowDBError",
                  [](TProcessLogKW& l) { l.ShowSchemabankDBError(QStringLiteral("Open failed"), DiskFull); }, false,
                  "Open failed\r\ndisk full"},
        RaiseCase{"ShowDBErrorNeverModal",
                  [](TProcessLogKW& l) { l.ShowSchemabankDBError(QStringLiteral("Open failed"), DiskFull); }, true,
                  nullptr}),
    ByName);

// Background windows are enabled again when the window is hidden, or when the user closes the results.
using ProcessLogLock = ::testing::TestWithParam<bool>;

TEST_P(ProcessLogLock, BackgroundWindowsAreLockedWhileTheWindowShows)
{
    // True ends the run by way of the results, false by hiding the window.
    const bool closeResults = GetParam();
    bool lockedWhileResults = false;
    QWidget other;
    // Already disabled before the run and expected to be so afterwards. Unlocking may therefore
    // enable only the windows that the lock itself disabled.
    QWidget disabledBefore;
    const ScriptedModal modal([&](QDialog& d) {
        lockedWhileResults = !other.isEnabled();
        // Accepts the dialog itself, as a user's click would, so that its closing code runs.
        // Returning the result code alone would not do that.
        d.accept();
        return int(QDialog::Accepted);
    });
    other.show();
    disabledBefore.show();
    disabledBefore.setEnabled(false);
    TProcessLogKW log;
    log.SetOptions(TProcessLogKW::DefaultOptions | TProcessLogOptionsKW{Opt::propLockBackgroundWindows});
    log.RunProcess();
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(log.ProcessLogForm()->isEnabled());
    if (closeResults) {
        log.FinishAndDisplayResults();
        EXPECT_TRUE(lockedWhileResults);
    } else {
        log.HideProcessForm();
    }
    EXPECT_TRUE(other.isEnabled());
    EXPECT_FALSE(disabledBefore.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessLogLock, ::testing::Bool());

TEST(ProcessLog, OnlyTheChosenPanelsMakeUpTheWindow)
{
    TProcessLogKW log;
    // A set written from scratch, not added to the defaults, so the panels not named here are
    // switched off.
    log.SetOptions({Opt::propHistoryVisible, Opt::propFormWidthToAVI});
    log.RunProcess();
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    for (const QWidget* hidden :
         std::initializer_list<const QWidget*>{form.pnlDescription, form.pnlProgress, form.pnlAVI, form.pnlButton})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(form.height(), form.PanelsHeight());
    // With propFormWidthToAVI the width follows the animation plus 16, even though the animation's
    // panel is hidden.
    EXPECT_EQ(form.width(), form.Animate->width() + 16);
    log.HideProcessForm();

    // The second run uses the same window object. The reference taken above stays valid, and the
    // panels and the height have to follow the new options.
    log.SetOptions(TProcessLogKW::DefaultOptions);
    log.SetDescription(QStringLiteral("Exports the tables"));
    log.RunProcess();
    EXPECT_TRUE(form.pnlDescription->isVisible());
    EXPECT_TRUE(form.pnlAVI->isVisible());
    EXPECT_TRUE(form.Animate->Active());
    EXPECT_EQ(form.height(), form.PanelsHeight());
}

struct WidthCase
{
    int Width;
    bool Centred;
};
// Lets GoogleTest print the width in a failure message in place of the raw bytes of the struct.
void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.Width;
}

using ProcessLogWidth = ::testing::TestWithParam<WidthCase>;

TEST_P(ProcessLogWidth, FormWidthMovesTheHistoryColumnAndCentresTheAnimation)
{
    TProcessLogKW log;
    log.RunProcess();
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    // Column and form width are read before the change, because the test expects the history
    // column to take up the whole difference.
    const int column = form.lvHistory->columnWidth(0);
    const int delta = GetParam().Width - log.FormWidth();
    log.SetFormWidth(GetParam().Width);
    EXPECT_EQ(log.FormWidth(), GetParam().Width);
    EXPECT_EQ(form.lvHistory->columnWidth(0), column + delta);
    // Negative when the animation is wider than its panel, as at 200. It then has to start at 0,
    // since centring would push its left edge out of the panel.
    const int free = form.pnlAVI->width() - form.Animate->width();
    EXPECT_EQ(form.Animate->x(), GetParam().Centred ? free / 2 : 0);
    EXPECT_EQ(free >= 0, GetParam().Centred);
}

INSTANTIATE_TEST_SUITE_P(Widths, ProcessLogWidth, ::testing::Values(WidthCase{600, true}, WidthCase{200, false}));

TEST(ProcessLog, ARowShowsItsTextInTheBoxOfItsKind)
{
    // Two answers, one for each box opened below.
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter});
    TProcessLogKW log;
    log.AddHistoryWarningText(QStringLiteral("Slow"));
    log.AddHistoryErrorText(QStringLiteral("Table missing"));
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    // Both the menu item and the double-click handler act on the current row, so it has to be set
    // before each of them is called.
    form.lvHistory->setCurrentItem(form.lvHistory->topLevelItem(0));
    form.mnuShowText->trigger();
    form.lvHistory->setCurrentItem(form.lvHistory->topLevelItem(1));
    form.lvHistoryDblClick();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Slow"));
    EXPECT_EQ(boxes.Shown()[1].Kind, TMsgDlgTypeKW::mtError);
    EXPECT_EQ(boxes.Shown()[1].Text, QStringLiteral("Table missing"));
    EXPECT_EQ(Texts(log).size(), 2); // the controller's boxes are not used: nothing is added
}

} // namespace
