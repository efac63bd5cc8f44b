/*
 * Checks how a program comes to run with malloc on huge pages. The rule that computes the new
 * GLIBC_TUNABLES value is tested alone, as a table of inputs and results. The whole effect is then
 * tested by running a probe program and comparing the tunables and arguments it prints. What the
 * probe should print depends on the machine, so HostRestarts first works out from the kernel's
 * setting and the glibc version whether a restart is due.
 */
#include "HugePageHeap.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace {

struct TTunablesCase
{
    // The tunables already set; null stands for an unset variable.
    const char* Current;
    // The kernel's list of modes, with the one in force in brackets.
    const char* ThpMode;
    // Empty when nothing is to be changed.
    const char* Expected;
};

class HugePageHeapTunables_ : public ::testing::TestWithParam<TTunablesCase>
{
};

TEST_P(HugePageHeapTunables_, AsksForHugePagesOnlyWhereTheSystemWaitsToBeAskedAndNobodyChoseAlready)
{
    const TTunablesCase& c = GetParam();
    EXPECT_EQ(HugePageHeapTunables(c.Current, c.ThpMode), c.Expected);
}

// Other tunables are kept and the new one is added after a colon. An existing hugetlb entry wins
// whatever its value, and a mode other than madvise, or an empty one, asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, HugePageHeapTunables_,
    ::testing::Values(TTunablesCase{nullptr, "always [madvise] never", "glibc.malloc.hugetlb=1"},
                      TTunablesCase{"", "always [madvise] never", "glibc.malloc.hugetlb=1"},
                      TTunablesCase{"glibc.malloc.tcache_count=7", "always [madvise] never",
                                    "glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=1"},
                      TTunablesCase{"glibc.malloc.hugetlb=0", "always [madvise] never", ""},
                      TTunablesCase{"glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=2", "always [madvise] never", ""},
                      TTunablesCase{nullptr, "[always] madvise never", ""},
                      TTunablesCase{nullptr, "always madvise [never]", ""}, TTunablesCase{nullptr, "", ""}));

// What the probe prints run with the given environment additions and arguments.
std::string ProbeOutput(const QStringList& ASet, const QStringList& AArgs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables affect the result, so values inherited from the test's caller must go before
    // a case sets its own.
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    env.remove(QStringLiteral("TALVEX_HUGE_PAGE_HEAP"));
    // Splits at the first equals sign only: GLIBC_TUNABLES=glibc.malloc.hugetlb=0 gives the value
    // glibc.malloc.hugetlb=0.
    for (const QString& s : ASet)
        env.insert(s.section(u'=', 0, 0), s.section(u'=', 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TALVEX_HUGEPAGE_PROBE), AArgs);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    return p.readAllStandardOutput().toStdString();
}

// Whether this host and its glibc make the program start again on huge pages.
bool HostRestarts()
{
#if defined(__GLIBC__)
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!f.open(QIODevice::ReadOnly) || !f.readLine().contains("[madvise]"))
        return false;
    const QStringList v = QString::fromLatin1(gnu_get_libc_version()).split(u'.');
    // Compares the parts as numbers: 2.34 is too old, while 2.35 and 3.0 will do. A missing part
    // counts as 0.
    return v.value(0).toInt() > 2 || (v.value(0).toInt() == 2 && v.value(1).toInt() >= 35);
#else
    return false;
#endif
}

TEST(HugePageHeap, TheProgramStartsAgainWithTheTunableAndItsOwnArgumentsOrRunsOnAsItIs)
{
    // A space, an empty argument and a non-ASCII letter would show up any loss or new splitting of
    // arguments on the way through the restart.
    const QStringList args{QStringLiteral("a b"), QString(), QStringLiteral("/Repository=Demo ü")};
    QStringList argLines;
    for (const QString& a : args)
        argLines << QStringLiteral("arg=") + a;
    const bool restarts = HostRestarts();
    struct
    {
        QStringList Set;
        QString Tunables;
    } cases[] = {
        {{}, restarts ? QStringLiteral("glibc.malloc.hugetlb=1") : QStringLiteral("(unset)")},
        {{QStringLiteral("GLIBC_TUNABLES=glibc.malloc.tcache_count=7")},
         restarts ? QStringLiteral("glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=1")
                  : QStringLiteral("glibc.malloc.tcache_count=7")},
        // The user's own choice, and a start that has been restarted once already, stay as they are.
        {{QStringLiteral("GLIBC_TUNABLES=glibc.malloc.hugetlb=0")}, QStringLiteral("glibc.malloc.hugetlb=0")},
        {{QStringLiteral("TALVEX_HUGE_PAGE_HEAP=1")}, QStringLiteral("(unset)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set.join(u' ').toStdString());
        EXPECT_EQ(ProbeOutput(c.Set, args),
                  (QStringList{QStringLiteral("tunables=") + c.Tunables} + argLines).join(u'\n').toStdString() + '\n');
    }
}

} // namespace
