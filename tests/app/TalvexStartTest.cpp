// Runs the built program the way a user starts it.
#include "TalvexVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program's settings go to a home of the test's own, never to the user's.
QProcessEnvironment IsolatedEnvironment(const QTemporaryDir& AHome)
{
    // The copy keeps the rest of the machine's environment, such as its search paths, and insert
    // replaces a value that is already there. XDG_CONFIG_HOME and XDG_DATA_HOME take precedence
    // over HOME, so setting HOME alone would still let a machine that defines them lead the
    // program to the user's own files.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), AHome.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), AHome.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), AHome.path() + QStringLiteral("/data"));
    return env;
}

struct StartCase
{
    // Also the suffix of the generated test's name, so it must be unique within the suite and made
    // of letters and digits.
    const char* Name;
    QStringList Args;
    const char* Platform; // nullptr: neither a platform nor a display is set
    // True expects the help text and no version line, false the version line and no help text.
    bool Help;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartCase; without it a failure would print the struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.Name; }

class ProgramStartTest : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(ProgramStartTest, HelpEndsWithZeroElseTheVersionIsReported)
{
    const StartCase& c = GetParam();
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/talvex");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    // Declared before the process, so it is destroyed after it and the folder stays for as long as
    // the program can write to it.
    QTemporaryDir home;
    QProcessEnvironment env = IsolatedEnvironment(home);
    // A display or platform inherited from the machine would make the nullptr cases depend on
    // where the test runs, so all three go before the case sets its own.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (c.Platform)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(c.Platform));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, c.Args);
    // Also false when the program could not be started at all. The exit code and output below mean
    // something only after the end, so the test stops here.
    ASSERT_TRUE(p.waitForFinished(120000)) << "the program did not end";
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(out.contains(QStringLiteral("Project TALVEX Start-Parameter\n\n/?\t\tThis message box\n"
                                          "/Help\t\tThis message box\n")),
              c.Help)
        << out.toStdString();
    // Comparing with Help checks both directions: the text must appear for a help case and must be
    // absent for the others.
    EXPECT_EQ(out.contains(QStringLiteral("/Repository=<RepositoryName>")), c.Help);
    EXPECT_EQ(out.contains(QStringLiteral("Talvex " TALVEX_VERSION_STRING "\n")), !c.Help) << out.toStdString();
}

// The switch counts in any position and any case ("/x" then "/hELP") and with a value
// ("/Help=yes"), but not as the mere beginning of a longer word ("/Helper").
INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramStartTest,
    ::testing::Values(StartCase{"QuestionMark", {QStringLiteral("/?")}, "offscreen", true},
                      StartCase{"HelpAnyCase", {QStringLiteral("/x"), QStringLiteral("/hELP")}, "offscreen", true},
                      StartCase{"NoDisplay", {QStringLiteral("/Help=yes")}, nullptr, true},
                      StartCase{"NotHelp", {QStringLiteral("/Helper")}, "offscreen", false},
                      StartCase{"Plain", {}, nullptr, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct RepositoryCase
{
    const char* Name;
    QString Param;
    QString Status1;
    QString Warning; // on the error stream, empty: none
    bool Manager = false; // the repository manager was shown
};
void PrintTo(const RepositoryCase& c, std::ostream* os) { *os << c.Name; }

class ProgramRepositoryTest : public ::testing::TestWithParam<RepositoryCase>
{
};

// Started without a display, the program runs the start to its end and reports the main window's caption
// and status texts instead of waiting for the user.
TEST_P(ProgramRepositoryTest, OpensTheNamedRepositoryOrWarns)
{
    const RepositoryCase& c = GetParam();
    QTemporaryDir home;
    QProcessEnvironment env = IsolatedEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/talvex"),
            c.Param.isEmpty() ? QStringList() : QStringList{c.Param});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the program did not end";
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // The line end belongs to the match, so a longer status that merely begins with Status1 fails.
    EXPECT_TRUE(out.contains(QStringLiteral("Status 1: ") + c.Status1 + u'\n')) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Caption: Talvex Data Model Browser\n"))) << out.toStdString();
    // Only the warning's wording is ruled out, as other output on the error stream does not matter
    // here.
    if (c.Warning.isEmpty())
        EXPECT_FALSE(err.contains(QStringLiteral("could not be"))) << err.toStdString();
    else
        EXPECT_TRUE(err.contains(c.Warning)) << err.toStdString();
    EXPECT_EQ(out.contains(QStringLiteral("Window: Repository Manager\n")), c.Manager) << out.toStdString();
}

// "demo" must be reported as "Demo", so the name is matched in any case and shown in its own
// spelling. Without a parameter the manager appears just as for an unknown name, but without a
// warning.
INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramRepositoryTest,
    ::testing::Values(RepositoryCase{"Demo", QStringLiteral("/Repository=demo"), QStringLiteral("Repository: Demo"), {}},
                      RepositoryCase{"Unknown", QStringLiteral("/Repository=Nowhere"),
                                     QStringLiteral("Repository: ?? not connected!"),
                                     QStringLiteral("Repository Nowhere could not be found."), true},
                      RepositoryCase{"None", QString(), QStringLiteral("Repository: ?? not connected!"), {}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
