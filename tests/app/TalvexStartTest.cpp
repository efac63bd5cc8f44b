// Runs the built program the way a user starts it.
#include "TalvexVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct StartCase
{
    const char* Name;
    QStringList Args;
    const char* Platform; // nullptr: neither a platform nor a display is set
    bool Help;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.Name; }

class ProgramStartTest : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(ProgramStartTest, HelpEndsWithZeroElseTheVersionIsReported)
{
    const StartCase& c = GetParam();
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/talvex");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (c.Platform)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(c.Platform));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, c.Args);
    ASSERT_TRUE(p.waitForFinished(120000)) << "the program did not end";
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(out.contains(QStringLiteral("Project TALVEX Start-Parameter\n\n/?\t\tThis message box\n"
                                          "/Help\t\tThis message box\n")),
              c.Help)
        << out.toStdString();
    EXPECT_EQ(out.contains(QStringLiteral("/Repository=<RepositoryName>")), c.Help);
    EXPECT_EQ(out.contains(QStringLiteral("Talvex " TALVEX_VERSION_STRING "\n")), !c.Help) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramStartTest,
    ::testing::Values(StartCase{"QuestionMark", {QStringLiteral("/?")}, "offscreen", true},
                      StartCase{"HelpAnyCase", {QStringLiteral("/x"), QStringLiteral("/hELP")}, "offscreen", true},
                      StartCase{"NoDisplay", {QStringLiteral("/Help=yes")}, nullptr, true},
                      StartCase{"NotHelp", {QStringLiteral("/Helper")}, "offscreen", false},
                      StartCase{"Plain", {}, nullptr, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
