// The whole SAP R/3 (or JD Edwards) extraction from a synthetic source into a repository on a Firebird server,
// against the floor: the same rows loaded into an empty repository on the same server with plain prepared
// INSERTs in one transaction per table, in the same run.
//
//   bench_server_extract [--tables N] [--jde [--source FILE --xml FOLDER]] [--trace FILE]
//
// A private Firebird server is started for the run (scripts/firebird-test-server.sh, a free loopback port,
// its own folders) and stopped at the end. The synthetic SAP source has N tables (default 10,000) with twenty
// fields each; with --jde a JD Edwards source of N tables with fifteen columns each, N / 5 business views and
// its XML definition files (generated first, not timed), or with --source and --xml that JD Edwards source and
// its XML definition files. --trace writes every statement with its time into
// FILE. Prints each step's time (for JD Edwards also the extended relationships' passes), the total, rows
// written per second, the floor, and last the line "ratio <floor / ours>".
#include "HugePageHeap.h"
#include "BenchExtract.h"
#include "BenchSettings.h"
#include "JdeSourceGenerator.h"
#include "SapSourceGenerator.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacFirebird.h"
#include "dac/DacTrace.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "jde/ExtractJDED.h"
#include "logging/kwLogTreeMsg.h"
#include "relations/ExtractGenRelats.h"
#include "sap/ExtractSAP.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

// The private server of the run; stopped when this goes, whatever happened.
struct PrivateServer
{
    QString Folder;
    QMap<QString, QString> Env;
    explicit PrivateServer(const QString& AFolder) : Folder(AFolder)
    {
        if (QProcess::execute(QStringLiteral(TALVEX_SOURCE_DIR "/scripts/firebird-test-server.sh"), {"start", Folder}) != 0)
            throw std::runtime_error("the Firebird server did not start");
        QFile f(Folder + QStringLiteral("/server.env"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("no server.env");
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                Env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
        if (Env.value("TALVEX_FB_MISSING") == QLatin1String("1"))
            throw std::runtime_error("Firebird 3 is not installed (scripts/setup.sh installs it)");
    }
    ~PrivateServer() { QProcess::execute(QStringLiteral(TALVEX_SOURCE_DIR "/scripts/firebird-test-server.sh"), {"stop", Folder}); }
    QString Database(const QString& AName) const
    {
        return QStringLiteral("127.0.0.1/%1:%2/%3.fdb").arg(Env.value("TALVEX_FB_PORT"), Env.value("TALVEX_FB_DATA"), AName);
    }
};

const char* const KTables[] = {"DD_LANGUAGE",     "DD_DOMAIN",           "DD_DOMAIN_DESC", "DD_DOMAINVALUE",
                               "DD_DOMAINVALUE_DESC", "DD_DATAELEMENT", "DD_DATAELEMENT_DESC", "DD_TABLE",
                               "DD_TABLE_DESC",   "DD_FIELD",            "DD_FIELD_DESC",  "DD_INDEX",
                               "DD_INDEXITEM",    "DD_RELATIONSHIP",     "DD_RELATIONSHIPITEM", "DD_VIEW",
                               "DD_VIEW_DESC",    "DD_VIEWFIELD",        "DD_TREE",        "DD_TREENODE",
                               "DD_TREENODE_DESC", "DD_TREESTRUCT",      "DD_TREENODE_TABLE"};

QSqlDatabase Open(const QString& AName, const QString& ADatabase, const PrivateServer& AServer)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), AName);
    db.setDatabaseName(ADatabase);
    if (!db.open(AServer.Env.value("TALVEX_FB_USER"), AServer.Env.value("TALVEX_FB_PASSWORD")))
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

// The floor: every row the extraction left in the repository, read beforehand, then written into the same
// tables of an empty repository with one prepared INSERT per table and one transaction per table.
double Floor(QSqlDatabase& AFrom, QSqlDatabase& ATo, qint64& ARows)
{
    struct Table
    {
        QString Insert;
        int Columns = 0;
        QList<QVariantList> Rows;
    };
    std::vector<Table> tables;
    for (const char* name : KTables) {
        QSqlQuery q(AFrom);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(name)))
            throw std::runtime_error(q.lastError().text().toStdString());
        Table t;
        const QSqlRecord rec = q.record();
        t.Columns = rec.count();
        QStringList cols, marks;
        for (int i = 0; i < t.Columns; ++i) {
            cols << rec.fieldName(i);
            marks << QStringLiteral("?");
        }
        t.Insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(name), cols.join(u','), marks.join(u','));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < t.Columns; ++i)
                row << q.value(i);
            t.Rows << row;
        }
        tables.push_back(std::move(t));
    }
    QElapsedTimer timer;
    timer.start();
    ARows = 0;
    for (const Table& t : tables) {
        ATo.transaction();
        QSqlQuery ins(ATo);
        if (!ins.prepare(t.Insert))
            throw std::runtime_error(ins.lastError().text().toStdString());
        for (const QVariantList& row : t.Rows) {
            for (int i = 0; i < t.Columns; ++i)
                ins.bindValue(i, row.at(i));
            if (!ins.exec())
                throw std::runtime_error(ins.lastError().text().toStdString());
        }
        ins.finish();
        ATo.commit();
        ARows += t.Rows.size();
    }
    return timer.elapsed() / 1000.0;
}

qint64 Rows(QSqlDatabase& ADb)
{
    qint64 rows = 0;
    for (const char* name : KTables) {
        QSqlQuery q(ADb);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(name)) && q.next())
            rows += q.value(0).toLongLong();
    }
    return rows;
}

int Run(QTemporaryDir& dir, qint64 ATables, bool AJde, const QString& ATrace, const QString& ASource,
        const QString& AXml)
{
    const QString source = ASource.isEmpty() ? dir.filePath("source.sqlite") : ASource;
    const QString xml = AXml.isEmpty() ? dir.filePath("xml") : AXml;
    if (AJde && !ASource.isEmpty()) {
        std::printf("JD Edwards source %s with the XML files of %s\n", qPrintable(source), qPrintable(xml));
    } else if (AJde) {
        std::printf("generating a synthetic JD Edwards source of %lld tables / %lld columns / %lld views ...\n",
                    static_cast<long long>(ATables), static_cast<long long>(ATables * 15),
                    static_cast<long long>(ATables / 5));
        std::fflush(stdout);
        jdesource::SyntheticSize size;
        size.Tables = ATables;
        size.Columns = ATables * 15;
        size.Views = ATables / 5;
        jdesource::GenerateSynthetic(source.toStdString(), xml.toStdString(), size);
    } else {
        std::printf("generating a synthetic source of %lld tables / %lld fields ...\n", static_cast<long long>(ATables),
                    static_cast<long long>(ATables * 20));
        std::fflush(stdout);
        sapsource::SyntheticSize size;
        size.Tables = ATables;
        size.Fields = ATables * 20;
        sapsource::GenerateSynthetic(source.toStdString(), size);
    }

    PrivateServer server(dir.filePath("firebird"));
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
    RegisterExtractSAPClasses();
    RegisterExtractJDEDClasses();
    RegisterRelationshipGenerationSteps();
    ADxConnectionPool().SetCurrentUDLPath(dir.path());
    DacWriteUdlFile(dir.filePath("SAPSRC.udl"), "Provider=SQLite;Data Source=" + source);

    // Two repositories on the server: the extraction's and the floor's.
    auto newRepository = [&](const QString& AName) {
        const QString database = server.Database(AName);
        DacWriteUdlFile(dir.filePath(AName + ".udl"), "Provider=Firebird;Data Source=" + database);
        TTalvexRepoSetting s;
        s.Name = AName;
        s.ERPType = AJde ? TERPType::ERPTypeJDED : TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerInterBase;
        // Firebird counts text lengths in characters, which the repository check calls "ANSI"; a UTF-8 setting
        // is refused by that check before anything is extracted.
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_ANSI;
        s.RepoDBConnectionDefName = AName;
        s.RepoUserName = server.Env.value("TALVEX_FB_USER");
        s.RepoPassword = server.Env.value("TALVEX_FB_PASSWORD");
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = "SAPSRC";
        s.SourceSAPViaRFC = false;
        if (AJde)
            s.SourceJDEXMLDirectory = xml;
        QString err;
        if (!s.RepoDBCreateServerDatabase(err))
            throw std::runtime_error(err.toStdString());
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        s.OpenRepoDB(dm->dbRepo(), false);
        dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerInterBase, nullptr)->ExecuteCreateSQL();
        dm->DBRepoClose();
        return std::make_pair(s.IniFileSectionName, database);
    };
    const auto [section, database] = newRepository("BENCH");
    const auto floorDatabase = newRepository("FLOOR").second;
    QString err;
    // Traced from the extraction's opening of the repository on.
    if (!ATrace.isEmpty())
        DacTraceStart(ATrace);
    if (!dm->DBRepoOpenByIniFileSectionName(section, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    double seconds = 0;
    const auto extract = [&](auto& e, const QString& ALanguages) {
        e.ExtractLanguages().ApplySelectionSettingStr(ALanguages);
        if (!e.ExtractorStepsCheck(err) || (AJde && !e.ExtractLanguagesCheck(err))) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return false;
        }
        QElapsedTimer total;
        total.start();
        const bool ok = e.RunExtract();
        seconds = total.elapsed() / 1000.0;
        PrintStepTimes(e);
        if (!ok)
            PrintExtractErrors(e);
        return ok;
    };
    if (AJde) {
        TTimedExtractor<TExtractorJDED> e;
        if (!extract(e, QStringLiteral("E#;")))
            return 1;
        PrintChildLogTimes(e, QStringLiteral("Generate Extended Relationships"), "relationships");
    } else {
        TTimedExtractorSAP e;
        if (!extract(e, QStringLiteral("E#;D;")))
            return 1;
    }
    dm->DBRepoClose();
    DacTraceStop();
    dm.reset();
    double floor = 0;
    qint64 rows = 0, floorRows = 0;
    {
        QSqlDatabase from = Open("bench_from", database, server);
        QSqlDatabase to = Open("bench_to", floorDatabase, server);
        rows = Rows(from);
        floor = Floor(from, to, floorRows);
    }
    QSqlDatabase::removeDatabase("bench_from");
    QSqlDatabase::removeDatabase("bench_to");
    std::printf("total %.2f s, %lld rows written, %.0f rows/s\n", seconds, static_cast<long long>(rows), rows / seconds);
    std::printf("floor (plain INSERTs) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    std::printf("ratio %.3f\n", floor / seconds);
    ADxConnectionPool().SetCurrentUDLPath({});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 tables = 10000;
    bool jde = false;
    QString trace, source, xml;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i)
        if (args.at(i) == QLatin1String("--tables") && i + 1 < args.size())
            tables = args.at(++i).toLongLong();
        else if (args.at(i) == QLatin1String("--trace") && i + 1 < args.size())
            trace = args.at(++i);
        else if (args.at(i) == QLatin1String("--source") && i + 1 < args.size())
            source = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (args.at(i) == QLatin1String("--xml") && i + 1 < args.size())
            xml = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (args.at(i) == QLatin1String("--jde"))
            jde = true;
    QTemporaryDir dir;
    try {
        return Run(dir, tables, jde, trace, source, xml);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server_extract: %s\n", e.what());
        return 1;
    }
}
