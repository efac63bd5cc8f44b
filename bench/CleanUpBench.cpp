// A timed command-line run of the full repository reorganisation: bench_cleanup [tables] [fields per table]
// [folder] [detail|generate], or bench_cleanup --repo FILE [folder] [detail] to reorganise a copy of a repository
// ("generate" only writes the generated repository into the folder, for runs of --repo on copies of it). A SQLite
// repository is created from the scripts, filled directly with SQL (by default 100,000 tables of 20 fields: 2,000,000
// fields with descriptions, keys, indexes, relationships and a tree), then reorganised once with the full mode; the
// time of each clean-up step (from its log entry to the next) and the total are printed, with the time of a plain
// full-table UPDATE of DD_FIELD_DESC as the limit of one pass over the largest table.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "cleanup/RepoCleanUp.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "logging/kwLogTreeMsg.h"
#include "settings/Registry.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <map>

namespace {

// One prepared statement of the generator, run once per row.
struct TStmt
{
    DacSQLiteCursor Cursor;
    TStmt(DacConnection& ADb, const char* ASQL) : Cursor(ADb, QString::fromLatin1(ASQL)) {}
    TStmt& Text(int i, const QByteArray& v)
    {
        Cursor.BindUtf8(i, v);
        return *this;
    }
    TStmt& Int(int i, qint64 v)
    {
        Cursor.BindInt64(i, v);
        return *this;
    }
    void Run()
    {
        Cursor.Next();
        Cursor.Reset();
    }
};

// The dictionary: tables T<n> in groups that share a description (so logical names collide), 20 fields
// each with two key fields (every tenth table has them at positions 3 and 5), data elements with
// descriptions in both languages, a primary-key index for nine tables in ten, a relationship from each
// table to the next (every hundredth doubled), and a tree with one empty branch per thousand tables.
void Generate(DacConnection& ADb, int ATables, int AFields)
{
    DacConnection& db = ADb;
    sqlite3* handle = DacSQLiteCursor::Handle(db);
    DacSQLiteExec(handle, QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN"));
    {
        TStmt lang(db, "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES (?)");
        lang.Text(1, "E").Run();
        lang.Text(1, "D").Run();
        TStmt dom(db,
                  "INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_DATATYPE, DATA_LENGTH, DATA_DECIMALS, DD_ORIGIN) VALUES "
                  "(?, 'C', ?, 0, 'E')");
        for (int d = 0; d < 1000; ++d)
            dom.Text(1, "DOM" + QByteArray::number(d)).Int(2, 1 + d % 40).Run();
        TStmt de(db, "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES (?, ?, 'E')");
        TStmt deDesc(
            db, "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES (?, ?, ?)");
        for (int e = 0; e < 5000; ++e) {
            const QByteArray name = "DE" + QByteArray::number(e);
            de.Text(1, name).Text(2, "DOM" + QByteArray::number(e % 1000)).Run();
            deDesc.Text(1, name).Text(2, "E").Text(3, "Element " + QByteArray::number(e % 2500)).Run();
            deDesc.Text(1, name).Text(2, "D").Text(3, "Element " + QByteArray::number(e % 2500)).Run();
        }
        TStmt table(db, "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES (?, 'T')");
        TStmt tableDesc(db, "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES (?, 'E', ?)");
        TStmt field(db, "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                        "DD_DATAELEMENTNAME, DD_DOMAINNAME) VALUES (?, ?, ?, ?, ?, ?, ?)");
        TStmt fieldDesc(db, "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                            "(?, ?, 'E', ?)");
        TStmt index(db, "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES (?, 'PK', 'P')");
        TStmt item(db, "INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, DD_FIELDNAME, DESCENDING) VALUES "
                       "(?, 'PK', ?, ?, 'N')");
        TStmt relat(db, "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, "
                        "DD_RELATTYPE, DD_ORIGIN) VALUES (?, ?, ?, 'I', 'E')");
        TStmt relatItem(db, "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                            "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (?, ?, ?, ?, ?, ?)");
        const auto tname = [](int t) { return "T" + QByteArray::number(t).rightJustified(6, '0'); };
        qint64 relId = 0;
        for (int t = 0; t < ATables; ++t) {
            const QByteArray tn = tname(t);
            table.Text(1, tn).Run();
            tableDesc.Text(1, tn).Text(2, "Table group " + QByteArray::number(t % (ATables / 4 + 1))).Run();
            const bool late = t % 10 == 0;
            for (int f = 1; f <= AFields; ++f) {
                const bool key = late ? (f == 3 || f == 5) : f <= 2;
                const QByteArray fn = "F" + QByteArray::number(f);
                const int e = (t * 7 + f) % 5000;
                field.Text(1, tn).Text(2, fn).Int(3, f).Text(4, key ? "Y" : "N").Text(5, key ? "Y" : "N");
                field.Text(6, "DE" + QByteArray::number(e));
                field.Text(7, "DOM" + QByteArray::number(f % 7 == 0 ? (e + 1) % 1000 : e % 1000)).Run();
                if (f % 2 == 0)
                    fieldDesc.Text(1, tn).Text(2, fn).Text(3, "Amount " + QByteArray::number(f % 5)).Run();
            }
            if (t % 10 != 9) {
                index.Text(1, tn).Run();
                item.Text(1, tn).Int(2, 1).Text(3, late ? "F3" : "F1").Run();
                item.Text(1, tn).Int(2, 2).Text(3, late ? "F5" : "F2").Run();
            }
            if (t > 0) {
                for (int twin = 0; twin < (t % 100 == 0 ? 2 : 1); ++twin) {
                    ++relId;
                    const QByteArray parent = tname(t - 1);
                    relat.Int(1, relId).Text(2, parent).Text(3, tn).Run();
                    relatItem.Int(1, relId).Int(2, 1).Text(3, parent).Text(4, "F1").Text(5, tn).Text(6, "F4").Run();
                }
            }
        }
        // The tree: a root and, per thousand tables, a node with the tables and an empty branch of two levels.
        DacSQLiteExec(handle,
                      QStringLiteral(
                          "INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (1, 1);"
                          "INSERT INTO DD_TREENODECLASS (DD_TREE_ID, DD_TREENODECLASS_ID, DELETEIFHASNOCHILDS) VALUES "
                          "(1, 1, 'N');"
                          "INSERT INTO DD_TREENODECLASS (DD_TREE_ID, DD_TREENODECLASS_ID, DELETEIFHASNOCHILDS) VALUES "
                          "(1, 2, 'Y');"
                          "INSERT INTO DD_TREENODE (DD_TREE_ID, DD_TREENODE_ID, DD_TREENODECLASS_ID, HAS_CHILDNODES, "
                          "HAS_TREENODE_TABLES, HAS_TREENODE_VIEWS) VALUES (1, 1, 1, 'N', 'N', 'N')"));
        TStmt node(db, "INSERT INTO DD_TREENODE (DD_TREE_ID, DD_TREENODE_ID, DD_TREENODECLASS_ID, HAS_CHILDNODES, "
                       "HAS_TREENODE_TABLES, HAS_TREENODE_VIEWS) VALUES (1, ?, 2, 'N', 'N', 'N')");
        TStmt edge(db, "INSERT INTO DD_TREESTRUCT (DD_TREE_ID, DD_PARENTNODE_ID, DD_CHILDNODE_ID) VALUES (1, ?, ?)");
        TStmt member(db, "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, ?, ?)");
        qint64 id = 1;
        for (int g = 0; g * 1000 < ATables; ++g) {
            const qint64 full = ++id, empty1 = ++id, empty2 = ++id;
            node.Int(1, full).Run();
            node.Int(1, empty1).Run();
            node.Int(1, empty2).Run();
            edge.Int(1, 1).Int(2, full).Run();
            edge.Int(1, 1).Int(2, empty1).Run();
            edge.Int(1, empty1).Int(2, empty2).Run();
            for (int t = g * 1000; t < std::min(ATables, g * 1000 + 1000); ++t)
                member.Int(1, full).Text(2, tname(t)).Run();
        }
    }
    DacSQLiteExec(handle, QStringLiteral("COMMIT"));
}

double PlainUpdateSeconds(DacConnection& ADb)
{
    QElapsedTimer t;
    t.start();
    DacSQLiteExec(DacSQLiteCursor::Handle(ADb),
                  QStringLiteral("BEGIN; UPDATE DD_FIELD_DESC SET LONG_DESC = SHORT_DESC; UPDATE DD_FIELD_DESC SET "
                                 "LONG_DESC = NULL; COMMIT"));
    return t.elapsed() / 2000.0;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "--repo FILE" in place of the sizes: a copy of that repository is reorganised instead of a generated one.
    const QString given = argc > 2 && QByteArray(argv[1]) == "--repo" ? QString::fromLocal8Bit(argv[2]) : QString();
    const int tables = given.isEmpty() && argc > 1 ? std::atoi(argv[1]) : 100000;
    const int fields = given.isEmpty() && argc > 2 ? std::atoi(argv[2]) : 20;
    QTemporaryDir tmp;
    const QString dir = argc > 3 ? QString::fromLocal8Bit(argv[3]) : tmp.path();
    const QString file = dir + QStringLiteral("/cleanup.sqlite");
    QFile::remove(file);
    if (!given.isEmpty() && !QFile::copy(given, file)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
        return 1;
    }

    TApplicationSkemaKW skema;
    TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
    const QString ini = dir + QStringLiteral("/TalvexBench.ini");
    QFile::remove(ini);
    reg.WriteString("Pref", "RepoIniFileName", ini);
    {
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
    }
    TdmFrmTalvex dm(&skema);
    dm.DataModuleCreate();
    TTalvexRepoSetting s;
    s.Name = QStringLiteral("Clean-up Bench");
    s.ERPType = TERPType::ERPTypeSAP;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    s.RepoSQLiteDBFileName = file;
    {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))
            ->OpenRepoDB(dm.dbRepo(), given.isEmpty());
    }
    if (given.isEmpty())
        dm.CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    dm.DBRepoClose();

    // The generator and the plain update each on a connection of their own, closed before the clean-up's.
    QString err;
    const auto open = [&] {
        if (dm.DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err))
            return true;
        std::fprintf(stderr, "open: %s\n", qPrintable(err));
        return false;
    };
    double plain = 0;
    try {
        if (given.isEmpty()) {
            if (!open())
                return 1;
            QElapsedTimer gen;
            gen.start();
            Generate(dm.dbRepo().Dac(), tables, fields);
            dm.DBRepoClose();
            std::printf("generated             %d tables, %d fields in %.1f s\n", tables, tables * fields,
                        gen.elapsed() / 1000.0);
            if (argc > 4 && QByteArray(argv[4]) == "generate") {
                std::printf("kept                  %s\n", qPrintable(file));
                return 0;
            }
        }
        if (!open())
            return 1;
        plain = PlainUpdateSeconds(dm.dbRepo().Dac());
        dm.DBRepoClose();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sqlite: %s\n", e.what());
        return 1;
    }

    if (!open())
        return 1;
    TLogTreeMessageListKW logs;
    QElapsedTimer clock;
    std::map<const TLogTreeMessageKW*, qint64> at, cpuAt;
    // The process's CPU time beside the clock: on the shared machine it varies far less than the wall time.
    const auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    };
    logs.OnAddLogMessage = [&](TLogTreeMessageKW* m, bool) {
        at[m] = clock.elapsed();
        cpuAt[m] = cpuMs();
    };
    // The clock runs before the root entry is added, so its time is a real one.
    clock.start();
    TLogTreeMessageKW* root = logs.AddRootProcessLog(QStringLiteral("bench"), {}, false);
    try {
        // TALVEX_BENCH_CLEANUP_MODE=<number> runs that mode instead of the full one (6: the relationship
        // passes alone, for quick turns on them).
        const int mode = qEnvironmentVariableIsSet("TALVEX_BENCH_CLEANUP_MODE")
                             ? qEnvironmentVariableIntValue("TALVEX_BENCH_CLEANUP_MODE")
                             : static_cast<int>(TRepoCleanUpMode::repoCleanUpMode_All);
        // TALVEX_BENCH_NAMES_FOLLOW=1: a mode before the full one writes the names that one would, as an
        // extraction that runs both does.
        TRepoCleanUp cleanUp(root);
        cleanUp.SetUniqueNamesFollow(qEnvironmentVariableIntValue("TALVEX_BENCH_NAMES_FOLLOW") == 1);
        cleanUp.Execute(static_cast<TRepoCleanUpMode>(mode));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clean-up failed: %s\n", e.what());
    }
    const qint64 total = clock.elapsed();
    const qint64 totalCpu = cpuMs();
    const QList<TLogTreeMessageKW*> modes = logs.GetChildLogMessages(root);
    if (!modes.isEmpty()) {
        const QList<TLogTreeMessageKW*> steps = logs.GetChildLogMessages(modes.first());
        for (int i = 0; i < steps.size(); ++i) {
            const qint64 end = i + 1 < steps.size() ? at[steps[i + 1]] : total;
            const qint64 ms = end - at[steps[i]];
            const qint64 cpu = (i + 1 < steps.size() ? cpuAt[steps[i + 1]] : totalCpu) - cpuAt[steps[i]];
            if (ms >= 1 || steps[i]->LogResult() >= TLogTreeMessageResultKW::ltrWarning)
                std::printf("%9.2f s  (cpu %6.2f s)  %s%s\n", ms / 1000.0, cpu / 1000.0,
                            steps[i]->LogResult() == TLogTreeMessageResultKW::ltrWarning ? "[warning] " : "",
                            qPrintable(steps[i]->LogTitle().left(110)));
        }
    }
    // With "detail" as a fourth argument: every log entry that took 0.1 s or more until the next one.
    if (argc > 4 && QByteArray(argv[4]) == "detail")
        for (int i = 0; i + 1 < logs.LogTreeMessagesCount(); ++i) {
            const qint64 ms = at[logs.LogTreeMessages(i + 1)] - at[logs.LogTreeMessages(i)];
            if (ms >= 100)
                std::printf("%9.2f s    after: %s\n", ms / 1000.0,
                            qPrintable(logs.LogTreeMessages(i)->LogTitle().left(110)));
        }
    for (int i = 0; i < logs.LogTreeMessagesCount(); ++i) {
        const TLogTreeMessageKW* m = logs.LogTreeMessages(i);
        if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() >= TLogTreeMessageResultKW::ltrError)
            std::printf("error: %s %s\n", qPrintable(m->LogTitle()), qPrintable(m->LogMessage().join(u' ')));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("total                 %.1f s  (cpu %.1f s, result: %s)\n", total / 1000.0,
                (totalCpu - cpuAt[root]) / 1000.0,
                logs.HighestLogResult() >= TLogTreeMessageResultKW::ltrError ? "failed" : "ok");
    std::printf("limit: one plain UPDATE pass over DD_FIELD_DESC %.2f s\n", plain);
    std::printf("peak memory           %.1f MB\n", usage.ru_maxrss / 1024.0);
    dm.DBRepoClose();
    return 0;
}
