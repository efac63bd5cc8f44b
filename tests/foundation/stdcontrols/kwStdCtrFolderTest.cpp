/*
 * Checks how files and folders are chosen, from filter texts and path checks to the dialogs and
 * the paths remembered between uses. In most dialog tests ScriptedFileDialogs answers in place of
 * a user and keeps the request it was given, so a test can compare both the request and the state
 * left behind. The tests at the end go through S_RunFileDialog to a real QFileDialog, which
 * ScriptedModal operates. Paths that must exist come from a temporary folder made anew for the
 * test. The tests of remembered values write to the settings store, so they clear or overwrite
 * their entries before relying on them.
 */
#include "../ApplFixture.h"
#include "ScriptedDialogs.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "settings/Registry.h"
#include "utils/kwWinAPI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

using talvex::test::ScriptedFileDialogs;
using talvex::test::ScriptedModal;
using O = TSelectFolderOptionKW;

// A folder with a file "existing.txt" and a sub-folder "sub".
class TempTree
{
public:
    // The file stays empty, since the tests care about its existence and not its content. It is
    // closed when f goes out of scope.
    TempTree()
    {
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        QFile f(Path("existing.txt"));
        (void)f.open(QIODevice::WriteOnly);
    }
    QString Root() const { return dir.path(); }
    // Joins the names without looking at the disk, so it also serves for paths that must not
    // exist. An empty name gives the root with a slash at its end.
    QString Path(const char* name) const { return dir.path() + u'/' + QString::fromLatin1(name); }

private:
    // Removes the folder and its contents when the tree is destroyed, so the tree has to outlive
    // every use of its paths as existing files.
    QTemporaryDir dir;
};

struct FilterCase
{
    const char* Name;
    QString Filter;
    QStringList Expected;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.Name; }

using FileDialogFilterTest = ::testing::TestWithParam<FilterCase>;

// The input alternates description and patterns, separated by bars, with semicolons between
// patterns. Qt wants one string per pair, with the patterns in brackets and separated by blanks.
TEST_P(FileDialogFilterTest, PairsBecomeNameFilters)
{
    EXPECT_EQ(S_FileDialogNameFilters(GetParam().Filter), GetParam().Expected);
}

// The pattern *.* becomes *, which in Qt also matches names without a dot. The bracketed patterns
// are left off only when the description already ends in exactly that text: CSV (*.csv) stays as
// it is, while Texts (*.txt;*.log) gets a second bracket because its semicolon differs from the
// blank in the Qt form. A description with no patterns gets *.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogFilterTest,
    ::testing::Values(
        FilterCase{"Empty", QString(), {}},
        FilterCase{"TwoPairs",
                   QStringLiteral("Text files|*.txt;*.log|All files|*.*"),
                   {QStringLiteral("Text files (*.txt *.log)"), QStringLiteral("All files (*)")}},
        FilterCase{"DescriptionWithPatterns", QStringLiteral("CSV (*.csv)|*.csv"), {QStringLiteral("CSV (*.csv)")}},
        FilterCase{"DescriptionWithListedPatterns",
                   QStringLiteral("Texts (*.txt;*.log)|*.txt;*.log"),
                   {QStringLiteral("Texts (*.txt;*.log) (*.txt *.log)")}},
        FilterCase{"DescriptionWithOtherPatterns",
                   QStringLiteral("All Files (*.*)|*.*"),
                   {QStringLiteral("All Files (*.*) (*)")}},
        FilterCase{"DescriptionWithoutPatterns", QStringLiteral("Anything"), {QStringLiteral("Anything (*)")}}),
    [](const auto& i) { return std::string(i.param.Name); });

TEST(UNCDirectoryTest, ErrorTextsByCode)
{
    // The last entry is a code without a text of its own: the number is appended directly, with no
    // blank before it.
    const std::pair<int, const char*> cases[] = {
        {50, "UNC name not supported"}, {234, "Buffer too small"},   {1200, "Invalid path"},
        {1201, "No connection"},        {1203, "Unrecognised path"}, {1208, "Network error"},
        {1222, "Network unavailable"},  {2250, "Not connected"},     {87, "Unknown Error87"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(S_UNCErrorText(code), QString::fromLatin1(text)) << code;
}

TEST(UNCDirectoryTest, AnExistingFolderGivesItsResolvedPath)
{
    const TempTree tree;
    TDirSelectDialogKW dlg;
    // The detour through the parent folder must disappear from the result. The expected value is
    // made canonical too, because the temporary folder itself may be reached through a symbolic
    // link.
    dlg.Directory = tree.Path("sub/../sub");
    EXPECT_EQ(dlg.UNCDirectory(), QFileInfo(tree.Path("sub")).canonicalFilePath());
    // An empty path, a missing folder and a plain file are refused alike. The error text is
    // returned in place of the path, not through a separate status.
    for (const QString& bad : {QString(), tree.Path("missing"), tree.Path("existing.txt")}) {
        dlg.Directory = bad;
        EXPECT_EQ(dlg.UNCDirectory(), QStringLiteral("Invalid path")) << bad.toStdString();
    }
}

TEST(DirSelectDialogTest, DefaultsAndFlags)
{
    TDirSelectDialogKW dlg;
    EXPECT_EQ(dlg.Title, QStringLiteral("Browse for Folder"));
    EXPECT_EQ(dlg.UserText, QStringLiteral("Please select a folder"));
    EXPECT_EQ(dlg.RootFolder, csidlDesktop);
    // A new dialog has the same flags as the first option set below, which names its options
    // explicitly.
    EXPECT_EQ(dlg.WinFlags(), 65u);
    // The bits of the options are combined: 16464 is 16384 + 64 + 16. An option may also have no
    // effect alone, as sfoUAHint shows with 0.
    const std::pair<TSelectFolderOptionsKW, quint32> cases[] = {
        {{O::sfoNewDialogStyle, O::sfoReturnOnlyFSDirs, O::sfoNoNewFolderButton}, 65},
        {{O::sfoUAHint}, 0},
        {{O::sfoBrowseIncludeFiles, O::sfoEditBox, O::sfoUseNewUI}, 16464},
        {TSelectFolderOptionsKW::Range(O::sfoBrowseForComputer, O::sfoValidate), 61695}};
    for (const auto& [options, flags] : cases) {
        // Replaces the previous set and does not add to it; otherwise the second case could not
        // drop from 65 to 0.
        dlg.SetOptions(options);
        EXPECT_EQ(dlg.WinFlags(), flags);
    }
}

struct SelectionCase
{
    const char* Name;
    bool OnlyFSDirs;
    const char* Path; // below the tree; nullptr: an item without a path
    bool CanAccept;
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.Name; }

using DirSelectionTest = ::testing::TestWithParam<SelectionCase>;

// Selecting and confirming are separate. With sfoReturnOnlyFSDirs set, any selected path is taken
// into Directory and reported, even a missing one, and CanAccept() then refuses what is not an
// existing folder. Without the option the selection leaves Directory alone, no change is reported,
// and every item may be confirmed.
TEST_P(DirSelectionTest, OnlyExistingFoldersMayBeConfirmed)
{
    const SelectionCase& c = GetParam();
    const TempTree tree;
    TDirSelectDialogKW dlg;
    dlg.SetOptions(c.OnlyFSDirs ? TSelectFolderOptionsKW{O::sfoReturnOnlyFSDirs} : TSelectFolderOptionsKW{});
    // A value that no case selects, so an untouched Directory can be told from one that was set.
    dlg.Directory = QStringLiteral("/before");
    int changes = 0;
    dlg.OnFolderChange = [&](TDirSelectDialogKW&) { ++changes; };
    const QString path = c.Path ? tree.Path(c.Path) : QString();
    // The blanks at the end must be trimmed, as the path expected below has none. For the item
    // without a path nothing remains, so Directory becomes empty and the change still counts.
    dlg.SelectionChanged(path + QStringLiteral("  "));
    EXPECT_EQ(dlg.CanAccept(path), c.CanAccept);
    EXPECT_EQ(dlg.Directory, c.OnlyFSDirs ? path : QStringLiteral("/before"));
    EXPECT_EQ(changes, c.OnlyFSDirs ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirSelectionTest,
                         ::testing::Values(SelectionCase{"Folder", true, "sub", true},
                                           SelectionCase{"MissingFolder", true, "gone", false},
                                           SelectionCase{"VirtualItem", true, nullptr, false},
                                           SelectionCase{"File", true, "existing.txt", false},
                                           SelectionCase{"AnyItemWithoutOption", false, "gone", true}),
                         [](const auto& i) { return std::string(i.param.Name); });

struct ExecuteCase
{
    const char* Name;
    bool Confirm;
};
void PrintTo(const ExecuteCase& c, std::ostream* os) { *os << c.Name; }

using DirExecuteTest = ::testing::TestWithParam<ExecuteCase>;

// Browsing changes Directory while the dialog is open, so Cancel has to put the starting folder
// back. The case browses to sub first; without that step a missing restore would go unnoticed.
TEST_P(DirExecuteTest, ConfirmTakesTheFolderCancelKeepsTheOldOne)
{
    const TempTree tree;
    TDirSelectDialogKW dlg;
    dlg.Directory = tree.Root();
    dlg.Title = QStringLiteral("Export folder");
    QStringList events;
    dlg.OnShow = [&](TDirSelectDialogKW&) { events << QStringLiteral("show"); };
    // Directory must already hold the new folder when this handler runs, since the handler reads
    // it from the dialog and not from an argument.
    dlg.OnFolderChange = [&](TDirSelectDialogKW& d) {
        events << QStringLiteral("folder ") + QFileInfo(d.Directory).fileName();
    };
    dlg.OnClose = [&](TDirSelectDialogKW&) { events << QStringLiteral("close"); };
    // An empty optional stands for Cancel.
    ScriptedFileDialogs dialogs{GetParam().Confirm ? ScriptedFileDialogs::Answer(tree.Path("sub")) : std::nullopt};
    // Plays the user's browsing by calling the request's own callback, which leads back into dlg.
    dialogs.WhileOpen([&](const TFileDialogRequestKW& r) { r.OnFolderChange(tree.Path("sub")); });

    EXPECT_EQ(dlg.Execute(), GetParam().Confirm);
    EXPECT_EQ(dlg.Directory, GetParam().Confirm ? tree.Path("sub") : tree.Root());
    // The order is the same for both answers, so a handler may rely on the close event after
    // Cancel too.
    EXPECT_EQ(events, QStringList({QStringLiteral("show"), QStringLiteral("folder sub"), QStringLiteral("close")}));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const TFileDialogRequestKW& r = dialogs.Shown().front();
    EXPECT_EQ(r.Kind, TFileDialogKindKW::fdkFolder);
    EXPECT_EQ(r.Title, QStringLiteral("Export folder"));
    EXPECT_EQ(r.UserText, QStringLiteral("Please select a folder"));
    // The request keeps the folder the dialog started in, whatever was browsed to later.
    EXPECT_EQ(r.Directory, tree.Root());
    EXPECT_TRUE(r.Options.testFlag(QFileDialog::ShowDirsOnly));
    // Neither Left nor Top was set, so the request leaves the placing open.
    EXPECT_FALSE(r.Position.has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, DirExecuteTest,
                         ::testing::Values(ExecuteCase{"Confirm", true}, ExecuteCase{"CancelAfterBrowsing", false}),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(DirExecuteTest, EmptyDirectoryStartsAtTheRootFolderAndPositionIsPassed)
{
    TDirSelectDialogKW dlg;
    dlg.RootFolder = csidlPersonal;
    // This set replaces the default one, and with files to be listed the request must no longer
    // ask for folders alone.
    dlg.SetOptions({O::sfoBrowseIncludeFiles});
    dlg.SetLeft(30);
    dlg.SetTop(40);
    ScriptedFileDialogs dialogs{std::nullopt};
    EXPECT_FALSE(dlg.Execute());
    const TFileDialogRequestKW& r = dialogs.Shown().front();
    EXPECT_EQ(r.Directory, S_SpecialFolderPath(csidlPersonal));
    EXPECT_FALSE(r.Options.testFlag(QFileDialog::ShowDirsOnly));
    // The two coordinates set separately arrive as one point.
    EXPECT_EQ(r.Position, QPoint(30, 40));
}

// Style, Text and Answer are the input; the fields after them describe the expected request and
// the text left in the edit. An Answer without a value cancels the dialog.
struct EditDialogCase
{
    const char* Name;
    TFileDirEditStyleKW Style;
    const char* Text; // "~" stands for the tree
    std::optional<const char*> Answer;
    TFileDialogKindKW Kind;
    const char* Directory; // nullptr: the documents folder
    const char* FileName;
    const char* TextAfter;
};
void PrintTo(const EditDialogCase& c, std::ostream* os) { *os << c.Name; }

using FileDirEditDialogTest = ::testing::TestWithParam<EditDialogCase>;

// Follows one popup from key press to result: the text is split into a folder and a name, the
// dialog for the style is run, and its answer becomes the new text.
TEST_P(FileDirEditDialogTest, TheStylesDialogStartsFromTheTextAndSetsIt)
{
    const EditDialogCase& c = GetParam();
    const TempTree tree;
    // The temporary folder has a different name in each run, so the tables write ~ and the real
    // root is put in here.
    const auto expand = [&](const char* s) { return QString::fromLatin1(s).replace(u'~', tree.Root()); };
    TFileDirEditKW edit;
    edit.Style = c.Style;
    edit.Title = QStringLiteral("Choose");
    edit.Filter = QStringLiteral("Text|*.txt");
    edit.DefaultExt = QStringLiteral("txt");
    edit.setText(expand(c.Text));
    QStringList events;
    edit.OnShow = [&](TCustomFileDirEditKW&) { events << QStringLiteral("show"); };
    edit.OnClose = [&](TCustomFileDirEditKW&) { events << QStringLiteral("close"); };
    edit.OnFolderChange = [&](TCustomFileDirEditKW&) { events << QStringLiteral("folder"); };
    ScriptedFileDialogs dialogs{c.Answer ? ScriptedFileDialogs::Answer(expand(*c.Answer)) : std::nullopt};
    dialogs.WhileOpen([&](const TFileDialogRequestKW& r) {
        // The popup must count as open for as long as the dialog runs, and as closed again once
        // the answer is in.
        EXPECT_TRUE(edit.PopupActive());
        // Browsing alone must not touch the text: in SaveCancelled this moves to sub, and the text
        // is still ~/out.txt afterwards.
        r.OnFolderChange(tree.Path("sub"));
    });

    // Goes through the edit's own key handling. The scripted dialog answers inside this call, so
    // the request and the new text are ready for the checks that follow.
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);

    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const TFileDialogRequestKW& r = dialogs.Shown().front();
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.Title, QStringLiteral("Choose"));
    EXPECT_EQ(r.Directory, c.Directory ? expand(c.Directory) : S_SpecialFolderPath(csidlPersonal));
    EXPECT_EQ(r.FileName, QString::fromLatin1(c.FileName));
    // A folder request has no use for filters or a default extension, so these are checked for the
    // two file styles.
    if (c.Kind != TFileDialogKindKW::fdkFolder) {
        EXPECT_EQ(r.NameFilters, QStringList{QStringLiteral("Text (*.txt)")});
        EXPECT_EQ(r.DefaultExt, QStringLiteral("txt"));
        EXPECT_TRUE(r.Options.testFlag(QFileDialog::DontConfirmOverwrite));
    }
    EXPECT_EQ(edit.text(), expand(c.TextAfter));
    EXPECT_EQ(events, QStringList({QStringLiteral("show"), QStringLiteral("folder"), QStringLiteral("close")}));
    EXPECT_FALSE(edit.PopupActive());
}

using S = TFileDirEditStyleKW;
using K = TFileDialogKindKW;
// A path is split after its last slash: ~/sub/a.txt gives the folder ~/sub/ and the name a.txt,
// though no such file exists. A bare name such as out.txt keeps the name and starts in the
// documents folder, as empty text does. In the folder style the whole text is the folder and the
// name stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, FileDirEditDialogTest,
                         ::testing::Values(EditDialogCase{"OpenFromEmpty", S::sdfFileOpen, "", "~/existing.txt",
                                                          K::fdkOpen, nullptr, "", "~/existing.txt"},
                                           EditDialogCase{"OpenFromFile", S::sdfFileOpen, "~/sub/a.txt",
                                                          "~/existing.txt", K::fdkOpen, "~/sub/", "a.txt",
                                                          "~/existing.txt"},
                                           EditDialogCase{"SaveCancelled", S::sdfFileSave, "~/out.txt", std::nullopt,
                                                          K::fdkSave, "~/", "out.txt", "~/out.txt"},
                                           EditDialogCase{"SaveBareName", S::sdfFileSave, "out.txt", "~/sub/out.txt",
                                                          K::fdkSave, nullptr, "out.txt", "~/sub/out.txt"},
                                           EditDialogCase{"FolderFromEmpty", S::sdfDirSelect, "", "~/sub", K::fdkFolder,
                                                          nullptr, "", "~/sub"},
                                           EditDialogCase{"FolderCancelled", S::sdfDirSelect, "~/sub", std::nullopt,
                                                          K::fdkFolder, "~/sub", "", "~/sub"}),
                         [](const auto& i) { return std::string(i.param.Name); });

struct ValidCase
{
    const char* Name;
    TFileDirEditStyleKW Style;
    const char* Text; // below the tree; nullptr: empty
    bool File, Directory;
};
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.Name; }

using FileDirEditValidTest = ::testing::TestWithParam<ValidCase>;

// IsValidFile() asks whether the text names an existing file, whatever the style.
// IsValidDirectory() depends on the style: for files it checks the folder that contains the file,
// for folders it checks the text itself.
TEST_P(FileDirEditValidTest, FileAndFolderChecks)
{
    const ValidCase& c = GetParam();
    const TempTree tree;
    TFileDirEditKW edit;
    edit.Style = c.Style;
    edit.setText(c.Text ? tree.Path(c.Text) : QString());
    EXPECT_EQ(edit.IsValidFile(), c.File);
    EXPECT_EQ(edit.IsValidDirectory(), c.Directory);
}

// The same existing.txt therefore passes the folder check in the open style, through its parent,
// and fails it in the folder style. Empty text passes neither check.
INSTANTIATE_TEST_SUITE_P(Cases, FileDirEditValidTest,
                         ::testing::Values(ValidCase{"ExistingFile", S::sdfFileOpen, "existing.txt", true, true},
                                           ValidCase{"MissingFileInExistingFolder", S::sdfFileSave, "missing.txt",
                                                     false, true},
                                           ValidCase{"FileInMissingFolder", S::sdfFileOpen, "gone/x.txt", false, false},
                                           ValidCase{"FolderStyleFolder", S::sdfDirSelect, "sub", false, true},
                                           ValidCase{"FolderStyleFile", S::sdfDirSelect, "existing.txt", true, false},
                                           ValidCase{"Empty", S::sdfDirSelect, nullptr, false, false}),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(FileDirEditRegistryTest, TheValueIsRememberedUnderItsSectionAndName)
{
    talvex::test::Appl();
    // Backslashes in the stored path come back as slashes. An entry without a value stands for
    // nothing stored and must give empty text.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("/srv/export/model.xml"), QStringLiteral("/srv/export/model.xml")},
        {QStringLiteral("\\srv\\export\\model.xml"), QStringLiteral("/srv/export/model.xml")},
        {std::nullopt, QString()}};
    for (const auto& [stored, expected] : cases) {
        TFileDirEditKW writer;
        writer.RegistrySubKey = QStringLiteral("ExportForm");
        writer.RegistryName = QStringLiteral("LastFile");
        if (stored) {
            writer.setText(*stored);
            writer.WriteToRegistry();
        } else {
            // The passes before this one stored a value under the same names, so it has to be
            // removed to reach the state with no value.
            ApplicationSkemaLight().CreateProjectRegistryObj(false)->DeleteKey(writer.RegistrySubKey,
                                                                               writer.RegistryName);
        }
        // A second object makes sure that the value comes from the store and not from the writer's
        // own text.
        TFileDirEditKW reader;
        reader.RegistrySubKey = QStringLiteral("ExportForm");
        reader.RegistryName = QStringLiteral("LastFile");
        // Shows that reading replaces the text in every case, even with nothing when no value is
        // stored.
        reader.setText(QStringLiteral("old"));
        reader.ReadFromRegistry();
        EXPECT_EQ(reader.text(), expected);
    }
}

// A path the program offers (set in code, or remembered and read back) is selected: a full path typed over it
// replaces it, End keeps it to add to.
TEST(OfferedPathTest, ATypedPathReplacesTheOfferedOneAndEndKeepsIt)
{
    talvex::test::Appl();
    {
        TFileDirEditKW writer;
        writer.RegistrySubKey = QStringLiteral("ExportForm");
        writer.RegistryName = QStringLiteral("LastFolder");
        writer.setText(QStringLiteral("/home/me/"));
        writer.WriteToRegistry();
    }
    // Both edits are declared outside the table because the cases hold references to them and the
    // lambdas capture them.
    QLineEdit plain;
    TFileDirEditKW remembered;
    remembered.RegistrySubKey = QStringLiteral("ExportForm");
    remembered.RegistryName = QStringLiteral("LastFolder");
    // Pairs an edit with the way its path is offered, so that both ways go through the same steps
    // below.
    struct Case
    {
        const char* Name;
        QLineEdit& Edit;
        std::function<void()> Offer;
    };
    const Case cases[] = {
        {"set", plain, [&] { S_SetOfferedPath(plain, QStringLiteral("/home/me/")); }},
        {"remembered", remembered, [&] { remembered.ReadFromRegistry(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QLineEdit& edit = c.Edit;
        const std::function<void()>& offer = c.Offer;
        offer();
        EXPECT_EQ(edit.selectedText(), QStringLiteral("/home/me/"));
        // The keys go in one by one: the first replaces the selection and the rest follow it. If
        // nothing were selected, the result would be /home/me//home/me/sales1.mta.
        QTest::keyClicks(&edit, QStringLiteral("/home/me/sales1.mta"));
        EXPECT_EQ(edit.text(), QStringLiteral("/home/me/sales1.mta"));
        // Offers the path a second time, which must replace the typed text and select the path
        // again.
        offer();
        // End drops the selection and puts the cursor behind the last slash, so the typed name is
        // added to the folder.
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClicks(&edit, QStringLiteral("sales1.mta"));
        EXPECT_EQ(edit.text(), QStringLiteral("/home/me/sales1.mta"));
    }
}

// The folder a kind of file dialog used last is kept in the settings file under the program's key, one per
// kind; a folder that is gone, or none, gives the documents folder (or home).
TEST(LastUsedFolderTest, EachKindStartsWhereItsLastFileWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("images")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Repeats the expected rule, since a machine running the tests may have no documents folder.
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const QString key = QStringLiteral("Software\\Velmora\\LastFolderTest");
    // The settings outlast the run, so a folder left by an earlier one would make the first check
    // below fail.
    TRegistryIniFile(TRegRootKey::CurrentUser, key).EraseSection(QStringLiteral("LastFolders"));
    S_SetLastFolderSettingsKey(key);
    EXPECT_EQ(S_LastUsedFolder(QStringLiteral("Image")), fallback);
    // The file itself does not exist and need not: the folder part is what gets remembered.
    S_RememberUsedFolder(QStringLiteral("Image"), dir.filePath("images/model.png"));
    // This folder was never created. Remembering it is accepted, and the check for existence shows
    // its effect on reading.
    S_RememberUsedFolder(QStringLiteral("Log"), dir.filePath("gone/log.txt"));
    EXPECT_EQ(S_LastUsedFolder(QStringLiteral("Image")), dir.filePath("images"));
    EXPECT_EQ(S_LastUsedFolder(QStringLiteral("Log")), fallback);
    // Nothing was remembered for this kind, and the entries of the other kinds must not leak into
    // it.
    EXPECT_EQ(S_LastUsedFolder(QStringLiteral("Diagram")), fallback);
    // Reads the stored entry directly, which shows that it is kept under the kind's name and
    // without the file name.
    EXPECT_EQ(TRegistryIniFile(TRegRootKey::CurrentUser, key, true)
                  .ReadString(QStringLiteral("LastFolders"), QStringLiteral("Image"), {}),
              dir.filePath("images"));
    // Without a key the folders last for the run.
    S_SetLastFolderSettingsKey({});
    // The entry stored under the former key still exists, but it must no longer be found once the
    // key is gone.
    EXPECT_EQ(S_LastUsedFolder(QStringLiteral("Image")), fallback);
    S_RememberUsedFolder(QStringLiteral("Image"), dir.filePath("images/model.png"));
    EXPECT_EQ(S_LastUsedFolder(QStringLiteral("Image")), dir.filePath("images"));
}

// The program's own runner: the request shapes a QFileDialog, and a refused folder keeps it open.
TEST(QtFileDialogTest, RequestShapesTheDialog)
{
    const TempTree tree;
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkSave;
    r.Title = QStringLiteral("Save model");
    r.Directory = tree.Path("sub");
    r.FileName = QStringLiteral("model.xml");
    r.NameFilters = {QStringLiteral("XML (*.xml)")};
    r.DefaultExt = QStringLiteral("xml");
    // Must be in place before S_RunFileDialog is called, which returns only after the dialog has
    // ended. The script checks the open dialog and then ends it with the value it returns.
    const ScriptedModal modal([&](QDialog& d) {
        // A cast to a reference throws when the type does not match, so any other kind of dialog
        // fails the test at this point.
        auto& fd = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.windowTitle(), QStringLiteral("Save model"));
        EXPECT_EQ(fd.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(fd.directory().absolutePath(), tree.Path("sub"));
        EXPECT_EQ(fd.nameFilters(), r.NameFilters);
        EXPECT_EQ(fd.defaultSuffix(), QStringLiteral("xml"));
        return int(QDialog::Rejected);
    });
    // A rejected dialog gives no value at all, not an empty path.
    EXPECT_FALSE(S_RunFileDialog(r).has_value());
}

TEST(QtFileDialogTest, FolderDialogConfirmsOnlyWhatTheRequestAccepts)
{
    const TempTree tree;
    for (const bool accept : {true, false}) {
        TFileDialogRequestKW r;
        r.Kind = TFileDialogKindKW::fdkFolder;
        r.Directory = tree.Path("");
        // Stands in for the caller's check and gives the same verdict for whatever path it is
        // asked about.
        r.CanAccept = [accept](const QString&) { return accept; };
        const ScriptedModal modal([&](QDialog& d) {
            auto& fd = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.fileMode(), QFileDialog::Directory);
            fd.selectFile(tree.Path("sub"));
            // QFileDialog declares its override of accept() protected, so the call is made on the
            // QDialog reference; being virtual, it still reaches the override. That is where the
            // request's check can stop the dialog from closing.
            d.accept(); // through the dialog, as its button would
            // Hands back what the dialog decided. A fixed Accepted here would hide a refusal.
            return d.result();
        });
        const std::optional<QString> chosen = S_RunFileDialog(r);
        EXPECT_EQ(chosen.has_value(), accept);
        EXPECT_EQ(chosen.value_or(QString()), accept ? tree.Path("sub") : QString());
    }
}

} // namespace
