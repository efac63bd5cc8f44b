// The whole SAP BW extraction (every step: the dictionary of the BW tables, InfoCubes, ODS objects and their
// texts, the relationships of the star schemas and characteristics, the InfoArea tree, the logical tables
// and the reorganisation) from an SAP BW source into a new SQLite repository, against the floor: the same
// rows copied into the repository's tables with plain INSERT ... SELECT in one transaction, in the same run.
//
//   bench_sapbw_extract [--source FILE] [--repo FILE]
//
// Without --source a synthetic source of 500 InfoCubes, 200 ODS objects and 20,000 characteristics with
// their S, R, P, Q, T, X and Y tables is generated first (not timed). With --repo the repository is written
// there and kept. Prints each step's time, the total, rows written per second, the peak memory, the floor,
// and last the line "ratio <floor / ours>".
#include "HugePageHeap.h"
#include "BenchExtract.h"
#include "BenchSettings.h"
#include "SapBwSourceGenerator.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteFile.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "sapbw/ExtractSAPBW.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// The floor: the rows the extraction writes, each kind copied once with INSERT ... SELECT (the logical model
// as copies of the repository's own rows).
double Floor(const QString& ARepoTemplate, const QString& ASource, qint64& ARows)
{
    // Held in an optional so that the file can be closed by reset() before its rows are counted,
    // while ARepoTemplate is still in use.
    std::optional<DacSQLiteFile> db(std::in_place, ARepoTemplate);
    // Makes the source readable as schema S, so each copy is a single statement inside SQLite and
    // no row passes through this program. Attaching is not timed.
    DacSQLiteExec(db->Handle(), QStringLiteral("ATTACH DATABASE '") + ASource + QStringLiteral("' AS S"));
    QElapsedTimer t;
    t.start();
    // One transaction around all the copies, so the floor pays for one commit and not for one per
    // statement.
    DacSQLiteExec(db->Handle(), QStringLiteral("BEGIN"));
    // The type of a BW table is the sixth character of its name: '/BIC/FSALES' has F there. X and
    // Y are not in the list, so those tables are not copied.
    const char* const bwTables = "(SELECT TABNAME FROM S.DD02L WHERE AS4LOCAL='A' AND SUBSTR(TABNAME,6,1) IN "
                                 "('F','D','R','S','P','Q','T','A'))";
    // Kept as std::string because two C strings cannot be joined with +; the statements below
    // append it to their literals.
    const std::string t2 = bwTables;
    // The order matters, since later statements read what earlier ones wrote: the table texts need
    // DD_LANGUAGE, the field texts need the data element texts, the members need the relationships
    // and parent key fields, and the tree tables need the nodes. The logical copies come after the
    // members. Their names keep the type letter in sixth place: '/BIC/FSALES' becomes
    // '/LXC/FSALES'. The second set of relationships is numbered from 100001 to stay clear of the
    // first, and links each S table to four others: '/BIC/SCUST' to '/BIC/RCUST', '/BIC/PCUST',
    // '/BIC/QCUST' and '/BIC/TCUST'.
    const std::string copies[] = {
        "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E'),('D')",
        "INSERT OR IGNORE INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS,DD_ORIGIN) SELECT "
        "DOMNAME,DATATYPE,CAST(LENG AS INTEGER),CAST(DECIMALS AS INTEGER),'E' FROM S.DD01L WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_DOMAIN_DESC (DD_DOMAINNAME,DD_LANGUAGE_ID,SHORT_DESC) SELECT DOMNAME,DDLANGUAGE,"
        "DDTEXT FROM S.DD01T",
        "INSERT OR IGNORE INTO DD_DATAELEMENT (DD_DATAELEMENTNAME,DD_DOMAINNAME,DD_ORIGIN) SELECT ROLLNAME,DOMNAME,'E' "
        "FROM S.DD04L",
        "INSERT OR IGNORE INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT "
        "ROLLNAME,DDLANGUAGE,SCRTEXT_M,DDTEXT FROM S.DD04T",
        "INSERT OR IGNORE INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE) SELECT TABNAME,SUBSTR(TABNAME,6,1) FROM S.DD02L "
        "WHERE TABNAME IN " + t2,
        "INSERT OR IGNORE INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT D.TABNAME,"
        "L.DD_LANGUAGE_ID,'(' || SUBSTR(D.TABNAME,6,1) || ')-' || D.TABNAME,D.TABNAME FROM S.DD02L D, DD_LANGUAGE L "
        "WHERE D.TABNAME IN " + t2,
        "INSERT OR IGNORE INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,DD_DATAELEMENTNAME,KEY_FLAG,MANDATORY) SELECT "
        "TABNAME,FIELDNAME,CAST(POSITION AS INTEGER),ROLLNAME,CASE KEYFLAG WHEN 'X' THEN 'Y' ELSE 'N' END,CASE "
        "KEYFLAG WHEN 'X' THEN 'Y' ELSE 'N' END FROM S.DD03L WHERE TABNAME IN " + t2,
        "INSERT OR IGNORE INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT "
        "F.DD_TABLENAME,F.DD_FIELDNAME,D.DD_LANGUAGE_ID,D.SHORT_DESC,D.LONG_DESC FROM DD_FIELD F JOIN "
        "DD_DATAELEMENT_DESC D ON D.DD_DATAELEMENTNAME = F.DD_DATAELEMENTNAME",
        "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE,"
        "DD_CARDINALITY,DD_ORIGIN) SELECT ROW_NUMBER() OVER (),'/BIC/D' || DIMENSION,'/BIC/F' || INFOCUBE,'N','ZM','E' "
        "FROM S.RSDDIME WHERE OBJVERS='A'",
        "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE,"
        "DD_CARDINALITY,DD_ORIGIN) SELECT 100000 + ROW_NUMBER() OVER (),T.DD_TABLENAME,'/BIC/' || K.K || "
        "SUBSTR(T.DD_TABLENAME,7),'N','ZM','E' FROM DD_TABLE T, (SELECT 'R' AS K UNION ALL SELECT 'P' UNION ALL "
        "SELECT 'Q' UNION ALL SELECT 'T') K WHERE T.DD_TABLETYPE='S'",
        "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
        "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) SELECT R.DD_RELATIONSHIP_ID,F.POSIT,R.DD_PARENT_TABLENAME,"
        "F.DD_FIELDNAME,R.DD_CHILD_TABLENAME,F.DD_FIELDNAME FROM DD_RELATIONSHIP R JOIN DD_FIELD F ON F.DD_TABLENAME "
        "= R.DD_PARENT_TABLENAME AND F.KEY_FLAG='Y'",
        "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE) SELECT '/LX' || SUBSTR(DD_TABLENAME,4),'V' FROM DD_TABLE "
        "WHERE DD_TABLETYPE IN ('F','D','S')",
        "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,DD_DATAELEMENTNAME,KEY_FLAG,MANDATORY) SELECT '/LX' || "
        "SUBSTR(DD_TABLENAME,4),DD_FIELDNAME,POSIT,DD_DATAELEMENTNAME,KEY_FLAG,MANDATORY FROM DD_FIELD WHERE "
        "SUBSTR(DD_TABLENAME,6,1) IN ('F','D','S')",
        "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT '/LX' || "
        "SUBSTR(DD_TABLENAME,4),DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC FROM DD_FIELD_DESC WHERE "
        "SUBSTR(DD_TABLENAME,6,1) IN ('F','D','S')",
        "INSERT INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,HAS_CHILDNODES,HAS_TREENODE_TABLES,"
        "HAS_TREENODE_VIEWS,TEMP_EXTRACT_INFO1) SELECT 1,ROW_NUMBER() OVER () + 1,1,'N','N','N',INFOAREA FROM "
        "S.RSDAREA WHERE OBJVERS='A'",
        "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID,DD_TREENODE_ID,DD_TABLENAME) SELECT 1,N.DD_TREENODE_ID,'/BIC/F' || "
        "C.INFOCUBE FROM S.RSDCUBE C JOIN DD_TREENODE N ON N.TEMP_EXTRACT_INFO1 = C.INFOAREA WHERE C.OBJVERS='A'",
    };
    // Runs them strictly in array order. Where a statement says OR IGNORE, a row whose key is
    // already present is skipped and the copy goes on.
    for (const std::string& sql : copies)
        DacSQLiteExec(db->Handle(), QString::fromStdString(sql));
    DacSQLiteExec(db->Handle(), QStringLiteral("COMMIT"));
    // Taken after COMMIT and before the counting, so it covers the writes and nothing else.
    const double seconds = t.elapsed() / 1000.0;
    // Closes the database first, because RepoFileTableRows is given the file name and not this
    // connection.
    db.reset();
    ARows = RepoFileTableRows(ARepoTemplate);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // A platform chosen by the caller is kept; otherwise offscreen lets the run do without a
    // display. QApplication reads the variable when it is constructed, so this has to come before
    // it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, repo;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // A reference to the list element, not to the position, so a still names the option after
        // ++i has moved on to its value.
        const QString& a = args.at(i);
        // Options come in pairs: an unknown name, or a known one at the end with no value after
        // it, prints the usage and returns 2.
        if (i + 1 >= args.size() || (a != QLatin1String("--source") && a != QLatin1String("--repo"))) {
            std::fprintf(stderr, "usage: bench_sapbw_extract [--source FILE] [--repo FILE]\n");
            return 2;
        }
        (a == QLatin1String("--source") ? source : repo) = QFileInfo(args.at(++i)).absoluteFilePath();
    }
    // Declared before the application and the data module, so it is removed after both are gone.
    // It holds the ini file, the connection file and the floor's copy, and also the source and the
    // repository when these were not given.
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath("sapbwsource.sqlite");
        // The sizes are fixed text; they have to be changed together with the defaults of
        // SyntheticSize. The flush shows the line before the long generation starts.
        std::printf("generating a synthetic source of 500 InfoCubes / 200 ODS objects / 20000 characteristics ...\n");
        std::fflush(stdout);
        QElapsedTimer g;
        g.start();
        sapbwsource::GenerateSynthetic(source.toStdString(), sapbwsource::SyntheticSize{});
        std::printf("generated in %.1f s\n", g.elapsed() / 1000.0);
    }
    if (repo.isEmpty())
        repo = dir.filePath("repo.sqlite");
    // A repository left by an earlier run would still hold its rows, so the file is deleted first.
    // If there is none, the call just returns false.
    QFile::remove(repo);

    TApplicationSkemaKW appl;
    {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", dir.filePath("Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
        // Only creates the empty ini file that the registry entry above points to; it is closed
        // again at the end of the block, before the data module is made.
        QFile ini(dir.filePath("Talvex.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
    }
    auto dm = std::make_unique<TdmFrmTalvex>(&appl);
    dm->DataModuleCreate();
    // Done before the extractor is built further down.
    RegisterExtractSAPBWClasses();

    TTalvexRepoSetting s;
    s.Name = QStringLiteral("SAP BW Bench");
    s.ERPType = TERPType::ERPTypeSAPBW;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    s.RepoSQLiteDBFileName = repo;
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    // Matches the name of BWSRC.udl, which is written below into the folder set as the UDL path;
    // change both together.
    s.SourceDBConnectionDefName = "BWSRC";
    s.SourceSAPViaRFC = false;
    {
        // Opens the repository through the saved entry: save, read back, then find it by the
        // section name in s.
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))
            ->OpenRepoDB(dm->dbRepo(), true);
    }
    // Creates the tables and closes the database, so that the file can be copied complete.
    dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    dm->DBRepoClose();
    // The copy has to be made here, when the schema exists and the extraction has not yet written
    // anything; the floor then starts from the same empty tables.
    const QString floorRepo = dir.filePath("floor.sqlite");
    QFile::copy(repo, floorRepo);
    QString err;
    if (!dm->DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // Together with the file written next, this leads the setting's source name to the source
    // database. It is taken back at the end of the run.
    ADxConnectionPool().SetCurrentUDLPath(dir.path());
    DacWriteUdlFile(dir.filePath("BWSRC.udl"), "Provider=SQLite;Data Source=" + source);

    TTimedExtractor<TExtractorSAPBW> e;
    // Selects E and D, the same two languages that the floor inserts.
    e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    // Both checks come before the timer starts; if one fails, its text is printed and no result
    // line appears.
    if (!e.ExtractorStepsCheck(err) || !e.ExtractLanguagesCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    QElapsedTimer total;
    total.start();
    // The result is kept and the time read at once, so printing errors or step times does not
    // count.
    const bool ok = e.RunExtract();
    const double seconds = total.elapsed() / 1000.0;
    if (!ok) {
        PrintExtractErrors(e);
        return 1;
    }
    PrintStepTimes(e);
    // Which steps loaded in a few statements and which fell back to the row way.
    const TLogTreeMessageListKW& log = e.LogTreeMessageList();
    // Picks the log entries by the wording of their titles, so a changed title drops out of this
    // list. Long messages are cut to 300 characters.
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
        if (const QString t = log.LogTreeMessages(i)->LogTitle();
            t.contains(QLatin1String("one statement")) || t.contains(QLatin1String("one by one")))
            std::printf("          %s %s\n", qPrintable(t),
                        qPrintable(log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | ")).left(300)));
    // The repository is closed before its rows are counted from the file.
    dm->DBRepoClose();
    const qint64 rows = RepoFileTableRows(repo);
    // The peak memory is read here, before the floor runs, so the floor cannot add to it; a source
    // generated in this run came before and can.
    std::printf("total %.2f s, %lld rows written, %.0f rows/s, peak memory %ld MB\n", seconds,
                static_cast<long long>(rows), rows / seconds, PeakMemoryMB());
    qint64 floorRows = 0;
    const double floor = Floor(floorRepo, source, floorRows);
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    ADxConnectionPool().SetCurrentUDLPath({});
    // Ended before the last print, so that anything its shutdown writes comes ahead of the ratio
    // line.
    dm.reset();
    // Compares times, not rows per second: a floor of 3 s against an extraction of 12 s gives
    // 0.250, and a value above 1 would mean faster than the plain copies.
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
