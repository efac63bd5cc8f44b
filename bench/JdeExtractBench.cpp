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
// total, rows written per second, the peak memory, the floor, and last the line "ratio <floor / ours>".
#include "BenchSettings.h"
#include "JdeSourceGenerator.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "jde/ExtractJDED.h"
#include "kwADx.h"
#include "kwAppl.h"
#include "kwLogTreeMsg.h"
#include "relations/ExtractGenRelats.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

long PeakMemoryMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

class TTimedExtractorJDED : public TExtractorJDED
{
public:
    std::vector<std::pair<QString, qint64>> Times;
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorJDED::BeforeStep(AStep, AContinue);
        FTimer.start();
    }
    void AfterStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        Times.emplace_back(AStep->DescriptionText(), FTimer.elapsed());
        TExtractorJDED::AfterStep(AStep, AContinue);
    }

private:
    QElapsedTimer FTimer;
};

std::vector<std::string> RepoTables(sqlite3* ADb, const char* ASchema)
{
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(ADb,
                       (std::string("SELECT name FROM ") + ASchema +
                        ".sqlite_master WHERE type='table' AND name LIKE 'DD\\_%' ESCAPE '\\' AND name<>'DD_SETTING' "
                        "ORDER BY name")
                           .c_str(),
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return tables;
}

qint64 Count(sqlite3* ADb, const std::string& ATable)
{
    sqlite3_stmt* st = nullptr;
    qint64 n = 0;
    sqlite3_prepare_v2(ADb, ("SELECT COUNT(*) FROM " + ATable).c_str(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

void Exec(sqlite3* ADb, const std::string& ASql)
{
    char* err = nullptr;
    if (sqlite3_exec(ADb, ASql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s\n  %s\n", err ? err : "?", ASql.c_str());
        sqlite3_free(err);
        std::exit(1);
    }
}

// The floor: the rows of the extracted repository copied into an empty one, table by table, parents first.
double Floor(const QString& AEmptyRepo, const QString& AExtracted, qint64& ARows)
{
    sqlite3* db = nullptr;
    sqlite3_open(AEmptyRepo.toUtf8().constData(), &db);
    Exec(db, "ATTACH DATABASE '" + AExtracted.toStdString() + "' AS S");
    const std::vector<std::string> tables = RepoTables(db, "S");
    QElapsedTimer t;
    t.start();
    Exec(db, "BEGIN");
    for (const std::string& table : tables)
        Exec(db, "INSERT INTO main." + table + " SELECT * FROM S." + table);
    Exec(db, "COMMIT");
    const double seconds = t.elapsed() / 1000.0;
    ARows = 0;
    for (const std::string& table : tables)
        ARows += Count(db, "main." + table);
    sqlite3_close(db);
    return seconds;
}

qint64 RepoRows(const QString& ARepo)
{
    sqlite3* db = nullptr;
    sqlite3_open(ARepo.toUtf8().constData(), &db);
    qint64 rows = 0;
    for (const std::string& t : RepoTables(db, "main"))
        rows += Count(db, t);
    sqlite3_close(db);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    KeepBenchSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, xml, repo;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--source"))
            source = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (args.at(i) == QLatin1String("--xml"))
            xml = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (args.at(i) == QLatin1String("--repo"))
            repo = QFileInfo(args.at(++i)).absoluteFilePath();
    }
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
    QFile::remove(repo);

    TApplicationSkemaKW appl;
    {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", dir.filePath("Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
        QFile ini(dir.filePath("Talvex.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
    }
    auto dm = std::make_unique<TdmFrmTalvex>(&appl);
    dm->DataModuleCreate();
    RegisterExtractJDEDClasses();
    RegisterRelationshipGenerationSteps();

    TTalvexRepoSetting s;
    s.Name = QStringLiteral("JDE Bench");
    s.ERPType = TERPType::ERPTypeJDED;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    s.RepoSQLiteDBFileName = repo;
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.SourceDBConnectionDefName = "JDESRC";
    s.SourceJDEXMLDirectory = xml;
    {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))
            ->OpenRepoDB(dm->dbRepo(), true);
    }
    dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    dm->DBRepoClose();
    const QString floorRepo = dir.filePath("floor.sqlite");
    QFile::copy(repo, floorRepo);
    QString err;
    if (!dm->DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    ADxConnectionPool().SetCurrentUDLPath(dir.path());
    DacWriteUdlFile(dir.filePath("JDESRC.udl"), "Provider=SQLite;Data Source=" + source);

    TTimedExtractorJDED e;
    e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    if (!e.ExtractorStepsCheck(err) || !e.ExtractLanguagesCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    QElapsedTimer total;
    total.start();
    const bool ok = e.RunExtract();
    const double seconds = total.elapsed() / 1000.0;
    if (!ok) {
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            if (log.LogTreeMessages(i)->LogResult() >= TLogTreeMessageResultKW::ltrError)
                std::fprintf(stderr, "%s %s\n", qPrintable(log.LogTreeMessages(i)->LogTitle()),
                             qPrintable(log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | "))));
        return 1;
    }
    for (const auto& [caption, ms] : e.Times)
        std::printf("%8.2f s  %s\n", ms / 1000.0, qPrintable(caption));
    dm->DBRepoClose();
    const qint64 rows = RepoRows(repo);
    std::printf("total %.2f s, %lld rows written, %.0f rows/s, peak memory %ld MB\n", seconds,
                static_cast<long long>(rows), rows / seconds, PeakMemoryMB());
    qint64 floorRows = 0;
    const double floor = Floor(floorRepo, repo, floorRows);
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    ADxConnectionPool().SetCurrentUDLPath({});
    dm.reset();
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
