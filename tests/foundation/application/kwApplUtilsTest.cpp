/*
 * Checks the start-parameter lookup, the choice of the temporary folder, the path and log-name
 * helpers, the epoch pivot and the user and computer names against fixed cases. Tests that loop
 * over a table take a new rule as one more row. The temporary folder and user name tests change
 * state that belongs to the whole process, the environment or the effective user id, so the calls
 * under test must run while that change is in force.
 */
#include "Exception.h"
#include "application/kwApplLight.h"
#include "application/kwApplUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace {

struct ParamCase
{
    QStringList Args; // without the executable
    const char* Id;
    // Checked together with Value, because a parameter given without a value and one not given at
    // all both read as an empty Value.
    bool Exists;
    const char* Value;
};
// Googletest finds this through argument-dependent lookup and uses it in failure messages, which
// would otherwise dump the bytes of the struct.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.Args.join(u' ').toStdString() << " ? " << c.Id; }

class StartParamTest : public ::testing::TestWithParam<ParamCase>
{
};

TEST_P(StartParamTest, NameMatchesWithoutCaseAndFirstOccurrenceWins)
{
    const ParamCase& c = GetParam();
    // The first entry stands where the executable's path would be and must be skipped. Were it
    // read as a parameter, the first row would give "exe" instead of "ABC", and the row without
    // arguments would find /repository.
    const QStringList args = QStringList{QStringLiteral("/repository=exe")} + c.Args;
    EXPECT_EQ(S_StartParamExistIn(args, QString::fromUtf8(c.Id)), c.Exists);
    EXPECT_EQ(S_StartParamValueIn(args, QString::fromUtf8(c.Id)), QString::fromUtf8(c.Value));
}

// The name ends at the first equals sign, so /A=B=C gives B=C, and it must match whole, so /Ab=1
// does not answer for /A. A dash, a missing slash or a leading blank makes an entry no match. The
// row with the two forms of a-umlaut shows that case is not ignored beyond ASCII letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartParamTest,
    ::testing::Values(ParamCase{{QStringLiteral("/repository=ABC")}, "/Repository", true, "ABC"},
                      ParamCase{{QStringLiteral("/Repository")}, "/Repository", true, ""},
                      ParamCase{{QStringLiteral("-Repository=ABC")}, "/Repository", false, ""},
                      ParamCase{{QStringLiteral("Repository=ABC")}, "/Repository", false, ""},
                      ParamCase{{QStringLiteral("/A=B=C")}, "/A", true, "B=C"},
                      ParamCase{{QStringLiteral("/A=1"), QStringLiteral("/A=2")}, "/A", true, "1"},
                      ParamCase{{QStringLiteral("/Ab=1"), QStringLiteral("/A")}, "/A", true, ""},
                      ParamCase{{QStringLiteral(" /A=1")}, "/A", false, ""},
                      ParamCase{{QString::fromUtf8("/\xC3\xA4=1")}, "/\xC3\x84", false, ""},
                      ParamCase{{}, "/repository", false, ""}));

// Sets or clears the temporary-folder variables for one test and restores them afterwards.
class TempEnv
{
public:
    // An absent optional unsets the variable, while one holding a null QString sets it to an empty
    // value; the test needs both states.
    TempEnv(std::optional<QString> temp, std::optional<QString> tmp, std::optional<QString> tmpdir)
    {
        const std::optional<QString> values[] = {temp, tmp, tmpdir};
        for (int i = 0; i < 3; ++i) {
            // Unset and empty are saved as different states, so that the destructor removes a
            // variable that was not there before.
            saved[i] = qEnvironmentVariableIsSet(names[i]) ? std::optional(qgetenv(names[i])) : std::nullopt;
            values[i] ? qputenv(names[i], values[i]->toLocal8Bit()) : qunsetenv(names[i]);
        }
    }
    ~TempEnv()
    {
        for (int i = 0; i < 3; ++i)
            saved[i] ? qputenv(names[i], *saved[i]) : qunsetenv(names[i]);
    }

private:
    static constexpr const char* names[] = {"TEMP", "TMP", "TMPDIR"};
    std::optional<QByteArray> saved[3];
};

// The order is TEMP, TMP, TMPDIR, and an empty TEMP counts as unset. The first variable that holds
// something decides alone: a missing folder in TEMP raises even though TMP names an existing one.
TEST(TempDirTest, FirstSetVariableDecidesAndMustNameAFolder)
{
    QTemporaryDir a, b;
    const QString missing = a.path() + QStringLiteral("/missing");
    struct Case
    {
        std::optional<QString> Temp, Tmp, TmpDir;
        QString Expected; // empty: raises
    } cases[] = {
        {a.path(), b.path(), b.path(), a.path()},
        {std::nullopt, b.path(), a.path(), b.path()},
        {QString(), b.path(), std::nullopt, b.path()},
        {std::nullopt, std::nullopt, a.path(), a.path()},
        {std::nullopt, std::nullopt, std::nullopt, QDir::tempPath()},
        {missing, b.path(), std::nullopt, QString()},
        {std::nullopt, missing, a.path(), QString()},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the environment is restored before the next case,
        // also when the pass ends through continue.
        const TempEnv env(c.Temp, c.Tmp, c.TmpDir);
        SCOPED_TRACE(c.Temp.value_or(QStringLiteral("<unset>")).toStdString());
        if (!c.Expected.isEmpty()) {
            EXPECT_EQ(S_GetTempDir(), c.Expected);
            continue;
        }
        try {
            S_GetTempDir();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Environment variable TEMP or TMP does not exist or does not point "
                                                  "to a valid directory!\r\nPlease inform your System Administrator "
                                                  "to set the environment variable TEMP to a local directory."));
        }
    }
}

// The root is the parent of the given folder, and / is its own parent. The project name ends at
// the first dot, so Tool.beta.exe gives Tool. The log name replaces the ending .EXE and is simply
// extended by .log where there is no ending.
TEST(ApplPathsTest, RootPathProjectNameAndErrorLog)
{
    EXPECT_EQ(S_ApplicationRootPathOf(QStringLiteral("/opt/Prog/App/BIN/")), QStringLiteral("/opt/Prog/App/"));
    EXPECT_EQ(S_ApplicationRootPathOf(QStringLiteral("/opt/")), QStringLiteral("/"));
    EXPECT_EQ(S_ApplicationRootPathOf(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(S_ApplicationProjectNameOf(QStringLiteral("/x/Tool.beta.exe")), QStringLiteral("Tool"));
    EXPECT_EQ(S_ApplicationProjectNameOf(QStringLiteral("/x/talvex")), QStringLiteral("talvex"));

    QTemporaryDir dir;
    EXPECT_EQ(S_ErrorLogFileNameOf(dir.path() + QStringLiteral("/talvex")), dir.path() + QStringLiteral("/talvex.log"));
    EXPECT_EQ(S_ErrorLogFileNameOf(dir.path() + QStringLiteral("/Tool.EXE")), dir.path() + QStringLiteral("/Tool.log"));
    // A folder that cannot take the log sends it to the user's data folder.
    const QString elsewhere = S_ErrorLogFileNameOf(dir.path() + QStringLiteral("/missing/talvex"));
    EXPECT_TRUE(elsewhere.endsWith(QStringLiteral("/talvex.log")));
    EXPECT_FALSE(elsewhere.startsWith(dir.path()));
}

// Values from 0 to 99 are kept and a negative one becomes 0. The results for larger values equal
// the year minus the value, modulo 100: 2011 - 1950 = 61, 2011 - 2020 = -9, which wraps to 91, and
// 2011 - 100 = 1911, which leaves 11.
TEST(EpochPivotTest, ValuesAreStoredAsTheWindowRules)
{
    const struct
    {
        int Value, Year, Pivot;
    } cases[] = {{-5, 2011, 0}, {0, 2011, 0}, {50, 2011, 50}, {99, 2011, 99}, {1950, 2011, 61}, {2020, 2011, 91},
                 {100, 2011, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(S_EpochPivotFor(c.Value, c.Year), c.Pivot) << c.Value;
}

TEST(PlatformFactsTest, UserAndComputerNamesAreKnown)
{
    EXPECT_FALSE(S_GetWindowsUserName().isEmpty());
    EXPECT_LE(S_GetWindowsUserName().size(), 254);
    EXPECT_FALSE(S_GetComputerName().isEmpty());
    EXPECT_FALSE(S_IsDesignTime());
}

TEST(PlatformFactsTest, TheUserNameComesFromTheUserDatabaseNeverTheEnvironment)
{
    const QByteArray user = qgetenv("USER"), logname = qgetenv("LOGNAME");
    qputenv("USER", "someone-else");
    qputenv("LOGNAME", "someone-else");
    const passwd* pw = getpwuid(getuid());
    // Copied at once, because getpwuid returns storage that a later call may overwrite, and it is
    // called again below.
    const QString own = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(getuid());
    // A user id that no system gives out has no entry: it is named by its number.
    const unsigned unknown = 4000000123u;
    // The last row depends on this id having no entry, so the test stops here on a system that has
    // one.
    ASSERT_EQ(getpwuid(uid_t(unknown)), nullptr);
    const struct
    {
        QString Name, Expected;
    } cases[] = {{S_GetWindowsUserName(), own},
                 {S_SystemUserNameOf(unsigned(getuid())), own},
                 {S_SystemUserNameOf(unknown), QStringLiteral("4000000123")}};
    for (const auto& c : cases)
        EXPECT_EQ(c.Name, c.Expected);
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
}

// The user is whoever started the program: an effective user it was lent (a set-user-id program) names
// nobody.
TEST(PlatformFactsTest, TheUserNameIsTheRealUsersNotTheEffectiveOne)
{
    if (getuid() != 0)
        GTEST_SKIP() << "lending the process another effective user needs root";
    const passwd* pw = getpwuid(0);
    ASSERT_NE(pw, nullptr);
    const QString root = QString::fromLocal8Bit(pw->pw_name);
    // Changes the effective id only. The real id stays 0, which is also what permits the switch
    // back below.
    ASSERT_EQ(seteuid(65534), 0);
    const QString seen = S_GetWindowsUserName();
    // Switched back as soon as the name is read, since the effective id belongs to the whole
    // process and later tests would run under it.
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(seen, root);
}

} // namespace
