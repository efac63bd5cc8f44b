// The SAP R/3 extraction over RFC through the simulated SAP system against the SQL route on the same source,
// in the same run: each into a new SQLite repository.
//
//   bench_sap_rfc [--source FILE]
//
// Without --source a synthetic source of 100,000 tables and 2,000,000 fields is generated first (not timed).
// Prints both times, the peak memory of each route, and last the line "ratio <SQL route / RFC route>".
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "ExtractStepRegistry.h"
#include "SapSourceGenerator.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "logging/kwLogTreeMsg.h"
#include "kwVarnokBase.h"
#include "sap/ExtractSAP.h"
#include "sap/ExtractSAPRFC.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The kernel keeps this figure as a high-water mark for the whole process, so a later reading is
// never lower than an earlier one. Linux reports it in kilobytes: 524288 becomes 512 MB.
long PeakMemoryMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// One full extraction of the source into a new repository; the time in seconds, or a negative value.
double Extract(TdmFrmTalvex& ADm, const QString& ADir, const QString& AName, bool AViaRFC)
{
    // Both routes get the same settings apart from the name and SourceSAPViaRFC, so the two times
    // differ by the route alone. The name also forms the repository's file name, so two runs in
    // one folder need different names.
    TTalvexRepoSetting s;
    s.Name = AName;
    s.ERPType = TERPType::ERPTypeSAP;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    s.RepoSQLiteDBFileName = ADir + u'/' + AName + QStringLiteral(".sqlite");
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.SourceDBConnectionDefName = "SAPSRC";
    s.SourceSAPViaRFC = AViaRFC;
    s.SourceSAPRFCApplServer = QStringLiteral("simhost");
    s.SourceSAPRFCSystemNo = QStringLiteral("00");
    s.SourceSAPRFCClientNo = QStringLiteral("800");
    s.SourceSAPRFCUserName = QStringLiteral("BENCH");
    s.SourceSAPRFCPassword = QStringLiteral("bench");
    s.SourceSAPRFCLanguage = QStringLiteral("E");
    s.SourceSAPRFCFuncName = QStringLiteral("Z_TALVEX_RFCS_DDEXPV5");
    s.SourceSAPRFCGUIVersion = TSAPGUIVersion::SAPGUI_4_x;
    s.SourceSAPRFCExtractPath = ADir + QStringLiteral("/extract");
    QDir().mkpath(s.SourceSAPRFCExtractPath);
    {
        // The section name is never assigned here, yet the lookup below and the later reopening
        // both depend on it, so the setting has to be saved and read back first.
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))->OpenRepoDB(ADm.dbRepo(), true);
    }
    // The tables are created on the connection opened just above. It is then closed, and the
    // extraction works on the repository reopened through its saved section.
    ADm.CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    ADm.DBRepoClose();
    QString err;
    if (!ADm.DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return -1;
    }
    // The source definition SAPSRC is looked up in this folder, where main has already written
    // SAPSRC.udl.
    ADxConnectionPool().SetCurrentUDLPath(ADir);
    TExtractorSAP e;
    e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    if (!e.ExtractorStepsCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return -1;
    }
    // Only RunExtract is timed; creating the repository, choosing the languages and checking the
    // steps are already done.
    QElapsedTimer t;
    t.start();
    const bool ok = e.RunExtract();
    // elapsed() returns whole milliseconds, so 12345 gives 12.345 s.
    const double seconds = t.elapsed() / 1000.0;
    if (!ok) {
        // A failed run prints just the log entries of error level or above, then returns the
        // negative value that main tests for.
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            if (log.LogTreeMessages(i)->LogResult() >= TLogTreeMessageResultKW::ltrError)
                std::fprintf(stderr, "%s %s\n", qPrintable(log.LogTreeMessages(i)->LogTitle()),
                             qPrintable(log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | "))));
        return -1;
    }
    ADm.DBRepoClose();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // Qt reads this variable while QApplication is constructed, so it is set before that; a
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source;
    const QStringList args = app.arguments();
    // The bound i + 1 leaves room for the value, so a trailing --source without one is ignored. If
    // the option is repeated, the last one wins.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--source"))
            source = QFileInfo(args.at(++i)).absoluteFilePath();
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath("sapsource.sqlite");
        std::printf("generating a synthetic source of 100000 tables / 2000000 fields ...\n");
        // Flushed so that the message shows before the long generation even when the output is
        // piped.
        std::fflush(stdout);
        sapsource::GenerateSynthetic(source.toStdString(), sapsource::SyntheticSize{});
    }
    // The simulated system beside this program serves the same source to one user.
    QFile users(dir.filePath("users.txt"));
    if (!users.open(QIODevice::WriteOnly))
        return 1;
    // Client, user and hex SHA-256 of the password, separated by tabs; they must match the logon
    // values set in Extract.
    users.write("800\tBENCH\t" + QCryptographicHash::hash("bench", QCryptographicHash::Sha256).toHex() + "\n");
    users.close();
    qputenv("TALVEX_RFCSIM_USERS", users.fileName().toLocal8Bit());
    qputenv("TALVEX_RFCSIM_SOURCE", source.toLocal8Bit());
    varnok::RfcLibraryName = QCoreApplication::applicationDirPath() + QStringLiteral("/librfcsim.so");

    TApplicationSkemaKW appl;
    {
        // Points the program at a settings file in the temporary folder. The block ends before the
        // data module is created, so both files are closed by then.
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
    InstallSAPRFCConnectivity();
    DacWriteUdlFile(dir.filePath("SAPSRC.udl"), "Provider=SQLite;Data Source=" + source);

    const double sql = Extract(*dm, dir.path(), QStringLiteral("SQLRoute"), false);
    // Read before the RFC run, which could raise the process-wide peak.
    const long sqlPeak = PeakMemoryMB();
    if (sql < 0)
        return 1;
    std::printf("SQL route %.2f s, peak memory %ld MB\n", sql, sqlPeak);
    std::fflush(stdout);
    const double rfc = Extract(*dm, dir.path(), QStringLiteral("RFCRoute"), true);
    if (rfc < 0)
        return 1;
    std::printf("RFC route %.2f s, peak memory %ld MB\n", rfc, PeakMemoryMB());
    ADxConnectionPool().SetCurrentUDLPath({});
    dm.reset();
    // Above 1 means the RFC route was faster: 30 s against 20 s prints 1.500.
    std::printf("ratio %.3f\n", sql / rfc);
    return 0;
}
