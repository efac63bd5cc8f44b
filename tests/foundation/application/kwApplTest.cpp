/*
 * Checks the application component: its lifetime rules, defaults, stored settings, search
 * patterns, start parameter help, about box and error log. Tests of a running component share the
 * one from Appl(), which lives as long as the process, so whoever changes an option, handler or
 * setting has to put it back. Situations that this shared component rules out, such as none yet,
 * one already destroyed or one still loading, run in a child process that reports through its exit
 * code. Modal dialogs are answered by a scripted callback, which also inspects them.
 */
#include "../ApplFixture.h"
#include "ScriptedDialogs.h"
#include "application/kwAppl.h"
#include "utils/kwError.h"
#include "application/kwFAbout.h"
#include "application/kwFApplStartParam.h"
#include "GuardedApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using talvex::test::Appl;
using talvex::test::OptionsGuard;
using talvex::test::ScriptedModal;

// Runs Action in a fresh child process, where no component exists yet; the child ends with 0 only
// when Action raises exactly Message.
void ExpectRaisesInFreshProcess(const std::function<void()>& Action, const QString& Message)
{
    // The threadsafe style starts the test program anew for the child instead of merely forking,
    // so a component that already exists in the parent is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            try {
                Action();
            } catch (const Exception& e) {
                // GoogleTest shows the child's stderr when the check fails, so a wrong message can
                // be read there. The empty pattern below accepts whatever was printed.
                std::fputs(e.what(), stderr);
                // Exit code 0 means the exact message, 2 a different one and 1 that nothing was
                // raised. _Exit skips destructors and exit handlers, so nothing run at shutdown
                // can alter the code.
                std::_Exit(e.Message() == Message ? 0 : 2);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ApplLifecycleDeathTest, LocatorsRaiseWithoutAComponent)
{
    ExpectRaisesInFreshProcess([] { ApplicationSkema(); },
                               QStringLiteral("ApplicationSkema cannot be located\r\n(in runtime mode exactly one "
                                              "TApplicationSkemaKW component has to be created as first component on "
                                              "the data module or main form)"));
    ExpectRaisesInFreshProcess([] { ApplicationSkemaLight(); },
                               QStringLiteral("ApplicationSkemaLight cannot be located\r\n(in runtime mode exactly one "
                                              "TApplicationSkemaLightKW component has to be created a first component "
                                              "on the data module or main form)"));
}

TEST(ApplLifecycleDeathTest, NoComponentAfterTheFirstWasDestroyed)
{
    ExpectRaisesInFreshProcess(
        [] {
            // The reset destroys the component at once, so no component is alive when again is
            // constructed. The refusal therefore depends on one having existed, not on one being
            // present.
            std::make_unique<TApplicationSkemaKW>().reset();
            TApplicationSkemaKW again;
        },
        QStringLiteral("do not recreate a TApplicationSkemaKW after it had been destroyed!"));
    // The light class needs a child of its own, because the first destruction leaves its mark on
    // the whole process.
    ExpectRaisesInFreshProcess(
        [] {
            std::make_unique<TApplicationSkemaLightKW>().reset();
            TApplicationSkemaLightKW again;
        },
        QStringLiteral("do not recreate a Application kw!"));
}

// The component is the exception handler of the application object only while it lives: then the handler it
// replaced (the one a test program installs, say) takes over again.
TEST(ApplLifecycleDeathTest, TheHandlerBeforeTheComponentIsBackAfterIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is installed before the component is created, so it is the one being replaced.
    // Once the component is gone, the error passed to HandleException must reach it and set
    // handled, which turns into exit code 0.
    EXPECT_EXIT(
        {
            bool handled = false;
            GuardedApplication::SetExceptionHandler([&handled](const std::exception&) { handled = true; });
            std::make_unique<TApplicationSkemaLightKW>().reset();
            GuardedApplication::HandleException(std::runtime_error("left a slot"));
            std::_Exit(handled ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ApplLifecycleTest, SecondComponentIsRefusedAndTheFirstStaysRegistered)
{
    // Makes sure a component exists, so that both constructors below have something to refuse.
    TApplicationSkemaKW& appl = Appl();
    try {
        TApplicationSkemaKW second;
        ADD_FAILURE() << "a second component was created";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Only exactly one ApplicationSkema allowed for an application!"));
    }
    try {
        TApplicationSkemaLightKW second;
        ADD_FAILURE() << "a second light component was created";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("only one ApplicationSkemaLight object allowed!"));
    }
    // A failed constructor must neither take over nor clear the registration. The full component
    // also answers for the light locator, so both return the same object.
    EXPECT_EQ(&ApplicationSkema(), &appl);
    EXPECT_EQ(&ApplicationSkemaLight(), &appl);
}

TEST(ApplDefaultsTest, DefaultsAndPaths)
{
    const TApplicationSkemaKW& a = Appl();
    EXPECT_EQ(a.KeyAssist, 113);
    EXPECT_EQ(a.KeySearch, 115);
    EXPECT_EQ(a.IncSearchDelay, 500u);
    // Read from the shared component, so a test that left its options changed would make this
    // fail.
    EXPECT_EQ(a.OptionsKW, TOptApplicationKW::ogQBERightPercent | TOptApplicationKW::ogQBEWildCards
                               | TOptApplicationKW::ogShowLabelFocus);
    EXPECT_EQ(a.RegistryRootKey(), TRegRootKey::CurrentUser);
    EXPECT_EQ(a.RegistrySubKey(), QStringLiteral("Software\\Quillory\\test_foundation"));
    // The path ends with a slash, so a file name can be appended directly, as the log and ini
    // names further down show.
    EXPECT_EQ(a.ApplicationExePath(), QCoreApplication::applicationDirPath() + u'/');
    EXPECT_EQ(a.ApplicationProjectName(), QStringLiteral("test_foundation"));
    EXPECT_EQ(a.ApplicationSQLPath(), a.ApplicationRootPath() + QStringLiteral("TECH/SQL/"));
    EXPECT_EQ(a.ColorFormEditMode(), clInfoBk);
    // Appl() has already called Loaded, which ends the loading state.
    EXPECT_FALSE(a.IsLoading());
}

TEST(ApplSettingsTest, SettersWriteAtOnceAsTextAndAreReadBack)
{
    TApplicationSkemaKW& a = Appl();
    const TColor red = 0x0000FF;
    a.SetColorReadOnly(red);
    a.SetColorFormTopPanel(true);
    a.SetHelpViewerDir(QStringLiteral("/usr/share/help"));
    // No save call comes between the setters and this read, so the values can only be there if the
    // setters stored them.
    const auto reg = a.CreateProjectRegistryObj(true);
    // Colours are stored as decimal text: 0x0000FF becomes "255".
    EXPECT_EQ(reg->ReadString(QStringLiteral("S_ApplSettings"), QStringLiteral("ColorReadOnly"), {}),
              QStringLiteral("255"));
    // Stored as well, though no setter was called for it here: this is the default clInfoBk,
    // written as a signed number and hence negative.
    EXPECT_EQ(reg->ReadString(QStringLiteral("S_ApplSettings"), QStringLiteral("ColorFormEditMode"), {}),
              QStringLiteral("-16777192"));
    EXPECT_EQ(reg->ReadString(QStringLiteral("S_ApplSettings"), QStringLiteral("ColorFormTopPanel"), {}),
              QStringLiteral("1"));
    EXPECT_EQ(reg->ReadString(QStringLiteral("S_ApplSettings"), QStringLiteral("HelpViewerDir"), {}),
              QStringLiteral("/usr/share/help"));

    // Restores the defaults in the component and in the store, since later tests use both.
    a.SetColorReadOnly(clBtnFace);
    a.SetColorFormTopPanel(false);
    a.SetHelpViewerDir(QString());
}

TEST(ApplSettingsDeathTest, LoadedReadsTheSettingsAndNothingIsWrittenBefore)
{
    {
        // Written by the parent and read by the child, which finds the same settings folder
        // through the environment. The block ends the life of reg before the child starts.
        TRegistryIniFile reg(TRegRootKey::CurrentUser, QStringLiteral("Software\\Quillory\\test_foundation"));
        reg.WriteString(QStringLiteral("S_ApplSettings"), QStringLiteral("ColorFormReadOnlyMode"), QStringLiteral("255"));
        reg.WriteString(QStringLiteral("S_ApplSettings"), QStringLiteral("ColorFormTopPanel"), QStringLiteral("1"));
        reg.WriteString(QStringLiteral("S_ApplSettings"), QStringLiteral("HelpViewerDir"), QStringLiteral("/help"));
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Before Loaded the component shows its defaults although 255 and 1 are already stored. The
    // directory set while loading must not be written: afterwards "/help" from the store wins over
    // "/set/while/loading". ColorReadOnly, not written above, is still clBtnFace. The handler
    // counts calls whose sender is this very object, so loaded == 1 means one such call.
    EXPECT_EXIT(
        {
            TApplicationSkemaKW fresh;
            int loaded = 0;
            fresh.OnAfterLoaded = [&](TApplicationSkemaLightKW& sender) { loaded += &sender == &fresh; };
            fresh.SetHelpViewerDir(QStringLiteral("/set/while/loading"));
            const bool before = fresh.ColorFormReadOnlyMode() == clBtnFace && !fresh.ColorFormTopPanel();
            fresh.Loaded();
            std::_Exit(before && loaded == 1 && fresh.ColorFormReadOnlyMode() == 255 && fresh.ColorFormTopPanel()
                               && fresh.ColorReadOnly() == clBtnFace
                               && fresh.HelpViewerDir() == QStringLiteral("/help")
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Removes the values again, or components loaded later would start with them instead of the
    // defaults.
    TRegistryIniFile(TRegRootKey::CurrentUser, QStringLiteral("Software\\Quillory\\test_foundation"))
        .EraseSection(QStringLiteral("S_ApplSettings"));
}

TEST(ApplSettingsTest, ProjectKeyCanBeMovedByTheOwner)
{
    TApplicationSkemaKW& a = Appl();
    const QString saved = a.RegistrySubKey();
    // The handler gets the key by reference and replaces it. The backslashes turn into folders, so
    // the file name ends in /Velmora/Moved.ini.
    a.OnGetProjectRegistryKey = [](TRegRootKey&, QString& sub) { sub = QStringLiteral("Software\\Velmora\\Moved"); };
    EXPECT_TRUE(a.CreateProjectRegistryObj(true)->FileName().endsWith(QStringLiteral("/Velmora/Moved.ini")));
    a.OnGetProjectRegistryKey = [&](TRegRootKey&, QString& sub) { sub = saved; };
    // Called for its effect alone: the handler runs during the call and hands back the saved key,
    // which the component keeps after the handler is gone.
    a.CreateProjectRegistryObj(true);
    // The handler refers to the local saved, so it has to be removed before the test returns.
    a.OnGetProjectRegistryKey = nullptr;
    EXPECT_EQ(a.RegistrySubKey(), saved);
}

// One input with its length limit and the two patterns expected from it, for a QBE field and for
// the search assistant. Left switches on the leading percent.
struct LikeCase
{
    const char* In;
    int MaxLen;
    bool Left;
    const char* Qbe;
    const char* Assist;
};
void PrintTo(const LikeCase& c, std::ostream* os) { *os << c.In << "/" << c.MaxLen << (c.Left ? " left" : ""); }

class SearchStringTest : public ::testing::TestWithParam<LikeCase>
{
};

TEST_P(SearchStringTest, QbeAndAssistPatterns)
{
    const LikeCase& c = GetParam();
    // Adds to the current options instead of replacing them, so the right percent and the
    // wildcards stay on in each case.
    const OptionsGuard options(Appl().OptionsKW | (c.Left ? TOptApplicationKW::ogQBELeftPercent : TOptApplicationKW{}));
    EXPECT_EQ(Appl().SQL_ConvertQBESearchString(QString::fromUtf8(c.In), c.MaxLen), QString::fromUtf8(c.Qbe));
    EXPECT_EQ(Appl().SQL_ConvertAssistSearchString(QString::fromUtf8(c.In), c.MaxLen), QString::fromUtf8(c.Assist));
}

// "A*C" already holds a wildcard, so QBE adds nothing, while the assistant still appends: "A%C%".
// Ten characters at a limit of 10 leave no room for a percent. Nine with Left on have room for
// one, and the right one wins: "ABCDEFGHI%". Left changes QBE only, "%ABC%" against "ABC%". A
// typed underscore does not hold back the percents, as in "%A_C%", but a translated question mark
// does: "A?" gives "A_".
INSTANTIATE_TEST_SUITE_P(Cases, SearchStringTest,
                         ::testing::Values(LikeCase{"ABC", 10, false, "ABC%", "ABC%"},
                                           LikeCase{"A*C", 10, false, "A%C", "A%C%"},
                                           LikeCase{"ABC%", 10, false, "ABC%", "ABC%"},
                                           LikeCase{"ABCDEFGHIJ", 10, false, "ABCDEFGHIJ", "ABCDEFGHIJ"},
                                           LikeCase{"", 10, false, "%", "%"},
                                           LikeCase{"ABC", 10, true, "%ABC%", "ABC%"},
                                           LikeCase{"A_C", 10, true, "%A_C%", "A_C%"},
                                           LikeCase{"ABCDEFGHI", 10, true, "ABCDEFGHI%", "ABCDEFGHI%"},
                                           LikeCase{"A?", 5, false, "A_", "A_%"}));

TEST(SearchStringTest, WithoutWildcardOptionStarsStayAndAddNoPercent)
{
    const OptionsGuard options(TOptApplicationKW::ogQBERightPercent);
    // The star is not translated here, yet it still keeps QBE from adding the right percent. The
    // assistant appends one regardless.
    EXPECT_EQ(Appl().SQL_ConvertQBESearchString(QStringLiteral("A*"), 10), QStringLiteral("A*"));
    EXPECT_EQ(Appl().SQL_ConvertAssistSearchString(QStringLiteral("A*"), 10), QStringLiteral("A*%"));
    EXPECT_FALSE(Appl().SQL_HasStringLikePatterns(QStringLiteral("A*?")));
    // The underscore counts as a pattern without the wildcard option; the question mark counts
    // once the option is on.
    EXPECT_TRUE(Appl().SQL_HasStringLikePatterns(QStringLiteral("A_")));
    // This guard saves the options set by the first one. Both are destroyed in reverse order, so
    // the original options come back last.
    const OptionsGuard wild(TOptApplicationKW::ogQBEWildCards);
    EXPECT_TRUE(Appl().SQL_HasStringLikePatterns(QStringLiteral("A?")));
    EXPECT_FALSE(Appl().SQL_HasStringLikePatterns(QStringLiteral("ABC")));
}

TEST(StartParamHelpTest, LinesOfBothLayersAndTheOwner)
{
    TApplicationSkemaKW& a = Appl();
    a.OnAddStartParamDescr = [](QStringList& d) { d << QStringLiteral("/Own"); };
    QStringList params, ini;
    a.BuildStartParamHelp(params, ini);
    // Without security management there are five lines, the owner's last, and no ini lines.
    EXPECT_EQ(params, (QStringList{QStringLiteral("Project TEST_FOUNDATION Start-Parameter"), QString(),
                                   QStringLiteral("/?\t\tThis message box"), QStringLiteral("/Help\t\tThis message box"),
                                   QStringLiteral("/Own")}));
    EXPECT_TRUE(ini.isEmpty());

    const OptionsGuard security(a.OptionsKW | TOptApplicationKW::ogHasSecurityManagement);
    // Emptied so that the size below counts the lines of the second call alone.
    params.clear();
    a.BuildStartParamHelp(params, ini);
    // Removed before the ASSERT below, which would leave the test early and keep the handler on
    // the shared component.
    a.OnAddStartParamDescr = nullptr;
    EXPECT_EQ(params.size(), 10);
    // Index 4 held the owner's line before, so the security lines are inserted ahead of it.
    EXPECT_EQ(params[4], QStringLiteral("/SetDBAccess\tShow DBUser-/DBPasswort-/ConnectionDefName- dialog"));
    ASSERT_EQ(ini.size(), 15);
    EXPECT_EQ(ini[0], QStringLiteral("IniFile: ") + a.ApplicationExePath() + QStringLiteral("test_foundation.INI"));
    EXPECT_EQ(ini[14], QStringLiteral("SmartCardDLLName = If login mode is SCARD this entry holds the DLL name of the "
                                      "SmartCard reader DLL"));
}

TEST(StartParamHelpDeathTest, HelpIsShownAndTheProcessEndsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // ShowStartParamHelp has to end the process with 0 by itself; if it returned, the death test
    // would fail. The callback runs in the child, where a failed EXPECT would not reach the
    // parent, so wrong dialog content is reported as exit code 3.
    EXPECT_EXIT(
        {
            const ScriptedModal modal([](QDialog& d) {
                auto* help = dynamic_cast<TfrmApplStartParamKW*>(&d);
                // The cast is tested first, so a dialog of another type fails the check instead of
                // being dereferenced. Page 1 must be hidden because there are no ini lines without
                // security management.
                const bool ok = help && help->lblProject->text() == QStringLiteral("Project: TEST_FOUNDATION")
                                && help->mmoParameters->toPlainText().contains(u"/Help\t\tThis message box")
                                && !help->pgcMain->isTabVisible(1);
                if (!ok)
                    std::_Exit(3);
                return int(QDialog::Accepted);
            });
            Appl().ShowStartParamHelp();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(StartParamDialogTest, IniPageOnlyWithIniLines)
{
    // Called only so that the component exists before the form, whose text contains the project
    // name.
    Appl();
    TfrmApplStartParamKW form;
    form.Init({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("IniFile: x")});
    EXPECT_EQ(form.pgcMain->currentWidget(), form.tsParameters);
    EXPECT_TRUE(form.pgcMain->isTabVisible(form.pgcMain->indexOf(form.tsIniFile)));
    EXPECT_EQ(form.mmoParameters->toPlainText(), QStringLiteral("a\nb"));
    // The text joins the heading, the parameters, a blank line and the ini lines, each line closed
    // by a line feed.
    EXPECT_EQ(form.Text(), QStringLiteral("Project: TEST_FOUNDATION\na\nb\n\nIniFile: x\n"));
}

TEST(AboutBoxTest, ShownFromTheVersionOrHandedToTheOwner)
{
    TApplicationSkemaKW& a = Appl();
    int shown = 0;
    // Runs when the about box opens, so its checks see the dialog as the user would. shown counts
    // how often that happens.
    const ScriptedModal modal([&](QDialog& d) {
        auto* about = dynamic_cast<TfrmAboutKW*>(&d);
        EXPECT_TRUE(about);
        // EXPECT_TRUE does not stop the test, so the pointer needs its own check before use.
        if (about) {
            EXPECT_EQ(about->windowTitle(), QStringLiteral("Talvex"));
            EXPECT_EQ(about->edVersion->text(), QStringLiteral("Version ") + a.VersionInfo().LongFileVersion());
            EXPECT_EQ(about->edCopyright->text(), QStringLiteral("© Velmora"));
            EXPECT_EQ(about->edProductName->text(), QStringLiteral("Changed"));
            EXPECT_TRUE(about->edSkemaVersion->text().startsWith(QStringLiteral("Schemabank Version: 14.00.00 (")));
        }
        ++shown;
        return int(QDialog::Accepted);
    });
    // Runs before the dialog is shown, and the callback above still finds this text, so nothing
    // filled in later overwrites it.
    a.OnBeforeShowAboutBox = [](TfrmAboutKW& f) { f.edProductName->setText(QStringLiteral("Changed")); };
    a.ShowAboutBox();
    EXPECT_EQ(shown, 1);

    TApplFileVersionInfoKW* handed = nullptr;
    // With this handler set no dialog opens and shown stays at 1. The handler gets the component's
    // own version object rather than a copy, which the address comparison proves.
    a.OnShowAboutBox = [&](TApplFileVersionInfoKW& v) { handed = &v; };
    a.ShowAboutBox();
    // The handler writes to the local handed, so it may not outlive this test on the shared
    // component.
    a.OnShowAboutBox = nullptr;
    a.OnBeforeShowAboutBox = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(handed, &a.VersionInfo());
}

TEST(ErrorLogTest, LinesAreAppendedBesideTheExecutableNeverToIt)
{
    const TApplicationSkemaKW& a = Appl();
    const QString log = a.ErrorLogFileName();
    // An executable may have no suffix, so the .log ending is what keeps the two names apart.
    EXPECT_NE(log, a.ApplicationExeName());
    EXPECT_EQ(log, a.ApplicationExePath() + QStringLiteral("test_foundation.log"));
    // LogError appends, so lines left by an earlier run would stand in front of the expected ones.
    QFile::remove(log);
    a.LogError(QStringLiteral("first"));
    a.LogError(QStringLiteral("zweite Größe"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the \r\n after each line is compared as stored. The
    // umlaut and the ß show that the log is written as UTF-8.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("first\r\nzweite Größe\r\n"));
    // Closed first, because Windows does not remove a file that is still open.
    file.close();
    QFile::remove(log);
}

} // namespace
