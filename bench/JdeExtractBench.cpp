// The whole JD Edwards extraction (the database steps, the three XML definition files, the clean-up and the
// relationship generation) into a new SQLite repository, against the floor: the same rows copied into an
// empty repository of the same schema with plain INSERT ... SELECT in one transaction, in the same run.
// Most rows come from the XML definition files, not from a database, so the floor copies the rows the run
// wrote (every DD_ table but the settings) from the finished repository.
//
//   bench_jde_extract [--source FILE] [--xml FOLDER] [--repo FILE]
//
// Without --source a synthetic source of 10,000 tables, 150,000 columns and 2,000 business views is generated
// first (not timed); with --source, --xml names the folder of its XML definition files (default: the
// source's folder). With --repo the repository is written there and kept. Prints each step's time, the
// reorganisation's and the extended relationships' own steps, the total, rows written per second, the peak
// memory, the floor, and last the line "ratio <floor / ours>".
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
    if (!ReadBenchOptions(args, {QStringLiteral("--source"), QStringLiteral("--xml"), QStringLiteral("--repo")}, {},
                          "bench_jde_extract [--source FILE] [--xml FOLDER] [--repo FILE]", values, flags))
        return 2;
    for (auto [option, path] : {std::pair{"--source", &source}, {"--xml", &xml}, {"--repo", &repo}})
        if (values.contains(QLatin1String(option)))
            *path = QFileInfo(values.value(QLatin1String(option))).absoluteFilePath();
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath("jdesource.sqlite");
        xml = dir.filePath("xml");
        std::printf("generating a synthetic source of 10000 tables / 150000 columns / 2000 views ...\n");
        std::fflush(stdout);
        QElapsedTimer g;
        g.start();
        jdesource::GenerateSynthetic(source.toStdString(), xml.toStdString(), jdesource::SyntheticSize{});
        std::printf("generated in %.1f s\n", g.elapsed() / 1000.0);
    } else if (xml.isEmpty())
        xml = QFileInfo(source).absolutePath();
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
    qint64 floorRows = 0;
    const double floor = Floor(floorRepo, repo, floorRows);
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    ADxConnectionPool().SetCurrentUDLPath({});
    target.Dm.reset();
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
