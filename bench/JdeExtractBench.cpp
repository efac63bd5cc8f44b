// The whole JD Edwards extraction (the database steps, the three XML definition files, the clean-up and the
// relationship generation) into a new SQLite repository, against the floor: the same rows copied into an
// empty repository of the same schema with plain INSERT ... SELECT in one transaction, in the same run.
// Most rows come from the XML definition files, not from a database, so the floor copies the rows the run
// wrote (every DD_ table but the settings) from the finished repository.
//
//   bench_jde_extract [--source FILE] [--xml FOLDER] [--repo FILE] [--tables N] [--refused]
//
// Without --source a synthetic source of 10,000 tables (--tables N: N tables), fifteen columns each and a business
// view for every fifth table is generated first (not timed); with --source, --xml names the folder of its XML
// definition files (default: the source's folder). With --repo the repository is written there and kept. Prints
// each step's time, the reorganisation's and the extended relationships' own steps, the total, rows written per
// second, the peak memory, the floor, and last the line "ratio <floor / ours>".
//
// With --refused it runs the extraction twice on the same source, each in a process of its own so that each peak
// memory is its own: as it is, and into a repository that refuses every table (a trigger on DD_TABLE), so that
// every field, index and description is left out with its table (--refusing-every-table runs that one alone). It
// prints both runs' totals and peaks and last "refused / clean: time <x>, peak memory <y>".
#include "HugePageHeap.h"
#include "BenchExtract.h"
#include "BenchSettings.h"
#include "JdeSourceGenerator.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "jde/ExtractJDED.h"
#include "relations/ExtractGenRelats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TTimedExtractorJDED = TTimedExtractor<TExtractorJDED>;

// The repository tables of the schema, every DD_ table but the settings.
QStringList RepoTables(DacConnection& ACon, const QString& ASchema)
{
    QStringList tables;
    DacSQLiteCursor c(ACon, QStringLiteral("SELECT name FROM ") + ASchema +
                                QStringLiteral(".sqlite_master WHERE type='table' AND name LIKE 'DD\\_%' ESCAPE '\\' "
                                               "AND name<>'DD_SETTING' ORDER BY name"));
    while (c.Next())
        tables << c.Str(0);
    return tables;
}

// The floor: the rows of the extracted repository copied into an empty one, table by table, parents first.
double Floor(const QString& AEmptyRepo, const QString& AExtracted, qint64& ARows)
{
    DacConnection con;
    double seconds = 0;
    try {
        con.Open(DacConnectionDef::FromConnectionString(QStringLiteral("JDEFLOOR"),
                                                        QStringLiteral("Provider=SQLite;Data Source=") + AEmptyRepo));
        sqlite3* db = DacSQLiteCursor::Handle(con);
        DacSQLiteExec(db, QStringLiteral("ATTACH DATABASE '") + AExtracted + QStringLiteral("' AS S"));
        const QStringList tables = RepoTables(con, QStringLiteral("S"));
        QElapsedTimer t;
        t.start();
        DacSQLiteExec(db, QStringLiteral("BEGIN"));
        for (const QString& table : tables)
            DacSQLiteExec(db,
                          QStringLiteral("INSERT INTO main.") + table + QStringLiteral(" SELECT * FROM S.") + table);
        DacSQLiteExec(db, QStringLiteral("COMMIT"));
        seconds = t.elapsed() / 1000.0;
        DacSQLiteExec(db, QStringLiteral("DETACH DATABASE S"));
        ARows = RepoTableRows(db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor: %s\n", e.what());
        std::exit(1);
    }
    con.Close();
    return seconds;
}

// One run of this program in a process of its own (AArgs after the program's name), its output passed on; answers
// its total seconds and peak memory (MB), or false where it failed.
bool RunCase(const QStringList& AArgs, double& ASeconds, double& APeakMB)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), AArgs);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    std::fputs(qPrintable(out), stdout);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("total ([0-9.]+) s, .* peak memory ([0-9]+) MB")).match(out);
    if (!m.hasMatch())
        return false;
    ASeconds = m.captured(1).toDouble();
    APeakMB = m.captured(2).toDouble();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, xml, repo;
    const QStringList args = app.arguments();
    QHash<QString, QString> values;
    QSet<QString> flags;
    const QString refusing = QStringLiteral("--refusing-every-table");
    if (!ReadBenchOptions(args,
                          {QStringLiteral("--source"), QStringLiteral("--xml"), QStringLiteral("--repo"),
                           QStringLiteral("--tables")},
                          {QStringLiteral("--refused"), refusing},
                          "bench_jde_extract [--source FILE] [--xml FOLDER] [--repo FILE] [--tables N] [--refused]",
                          values, flags))
        return 2;
    for (auto [option, path] : {std::pair{"--source", &source}, {"--xml", &xml}, {"--repo", &repo}})
        if (values.contains(QLatin1String(option)))
            *path = QFileInfo(values.value(QLatin1String(option))).absoluteFilePath();
    QTemporaryDir dir;
    if (source.isEmpty()) {
        jdesource::SyntheticSize size;
        if (values.contains(QStringLiteral("--tables"))) {
            size.Tables = values.value(QStringLiteral("--tables")).toLongLong();
            size.Columns = size.Tables * 15;
            size.Views = size.Tables / 5;
        }
        source = dir.filePath("jdesource.sqlite");
        xml = dir.filePath("xml");
        std::printf("generating a synthetic source of %lld tables / %lld columns / %lld views ...\n",
                    static_cast<long long>(size.Tables), static_cast<long long>(size.Columns),
                    static_cast<long long>(size.Views));
        std::fflush(stdout);
        QElapsedTimer g;
        g.start();
        jdesource::GenerateSynthetic(source.toStdString(), xml.toStdString(), size);
        std::printf("generated in %.1f s\n", g.elapsed() / 1000.0);
    } else if (xml.isEmpty())
        xml = QFileInfo(source).absolutePath();
    if (flags.contains(QStringLiteral("--refused"))) {
        // Each run from a fresh repository of its own, on the same source.
        double seconds[2] = {}, peak[2] = {};
        for (int refused = 0; refused < 2; ++refused) {
            std::printf("---- %s\n", refused ? "every table refused" : "clean");
            std::fflush(stdout);
            QStringList caseArgs{QStringLiteral("--source"), source, QStringLiteral("--xml"), xml,
                                 QStringLiteral("--repo"), dir.filePath(QStringLiteral("repo-%1.sqlite").arg(refused))};
            if (refused)
                caseArgs << refusing;
            if (!RunCase(caseArgs, seconds[refused], peak[refused])) {
                std::fprintf(stderr, "the %s run failed\n", refused ? "refused" : "clean");
                return 1;
            }
        }
        std::printf("refused / clean: time %.2f, peak memory %.2f\n", seconds[1] / seconds[0], peak[1] / peak[0]);
        return 0;
    }
    const bool refuseTables = flags.contains(refusing);
    if (repo.isEmpty())
        repo = dir.filePath("repo.sqlite");

    TTalvexRepoSetting s;
    s.Name = QStringLiteral("JDE Bench");
    s.ERPType = TERPType::ERPTypeJDED;
    s.SourceDBConnectionDefName = "JDESRC";
    s.SourceJDEXMLDirectory = xml;
    const QString floorRepo = dir.filePath("floor.sqlite");
    TBenchExtractRepository target;
    if (!target.Create(dir.path(), s, repo, source, floorRepo))
        return 1;
    if (refuseTables)
        DacSQLiteExec(DacSQLiteCursor::Handle(target.Dm->dbRepo().Dac()),
                      QStringLiteral("CREATE TRIGGER TALVEX_BENCH_REFUSE BEFORE INSERT ON DD_TABLE BEGIN SELECT "
                                     "RAISE(ABORT, 'refused'); END"));
    RegisterExtractJDEDClasses();
    RegisterRelationshipGenerationSteps();

    TTimedExtractorJDED e;
    e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    QString err;
    if (!e.ExtractorStepsCheck(err) || !e.ExtractLanguagesCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    QElapsedTimer total;
    total.start();
    const bool ok = e.RunExtract();
    const double seconds = total.elapsed() / 1000.0;
    if (!ok) {
        PrintExtractErrors(e);
        return 1;
    }
    PrintStepTimes(e);
    PrintChildLogTimes(e, QStringLiteral("Generate Extended Relationships"), "relationships");
    target.Dm->DBRepoClose();
    const qint64 rows = RepoFileTableRows(repo);
    std::printf("total %.2f s, %lld rows written, %.0f rows/s, peak memory %ld MB\n", seconds,
                static_cast<long long>(rows), rows / seconds, PeakMemoryMB());
    if (refuseTables) {
        qint64 skips = 0;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            skips += log.LogTreeMessages(i)->LogTitle().startsWith(QLatin1String("Skip "));
        std::printf("%lld \"Skip\" entries in the log\n", static_cast<long long>(skips));
        ADxConnectionPool().SetCurrentUDLPath({});
        target.Dm.reset();
        return 0;
    }
    qint64 floorRows = 0;
    const double floor = Floor(floorRepo, repo, floorRows);
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    ADxConnectionPool().SetCurrentUDLPath({});
    target.Dm.reset();
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
