// The whole SAP R/3 extraction (every SQL step, the clean-up steps and the full reorganisation) from an
// SAP source into a new SQLite repository, against the floor: the same source rows copied into the
// repository's tables with plain INSERT ... SELECT in one transaction, in the same run.
//
//   bench_sap_extract [--source FILE] [--repo FILE]
//
// Without --source a synthetic source of 100,000 tables and 2,000,000 fields is generated first (not timed).
// With --repo the repository is written there and kept.
// Prints each step's time, the full reorganisation's own steps, the total, rows written per second, the peak
// memory, the floor, and last the line "ratio <floor / ours>".
#include "BenchExtract.h"
#include "BenchSettings.h"
#include "HugePageHeap.h"
#include "SapSourceGenerator.h"
#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "logging/kwLogTreeMsg.h"
#include "sap/ExtractSAP.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <map>

namespace {

// A SQLite database file opened for the floor and the counts.
struct TBenchDb
{
    // Opens the file at construction, so a TBenchDb is ready for use once it exists, and ties the
    // connection to the scope of the object: Floor and RepoRows each hold one for as long as they
    // need it.
    explicit TBenchDb(const QString& AFile)
    {
        Con.Open(DacConnectionDef::FromConnectionString(QStringLiteral("BenchDb"),
                                                        QStringLiteral("Provider=SQLite;Data Source=") + AFile));
    }
    DacConnection Con;
};

// A statement of the floor; a failure ends the benchmark.
void Exec(DacConnection& ACon, const std::string& ASql)
{
    // DacSQLiteExec reports a failure by an exception. It is turned into a message with the text
    // of the statement and exit code 1, because a floor with a copy left out would give a wrong
    // ratio.
    try {
        DacSQLiteExec(DacSQLiteCursor::Handle(ACon), QString::fromStdString(ASql));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor: %s\n  %s\n", e.what(), ASql.c_str());
        std::exit(1);
    }
}

qint64 TableRows(DacConnection& ACon, const std::string& ATable)
{
    // The table name is joined into the text, since a name cannot be a bound parameter. The
    // callers take it from a fixed list or from sqlite_master.
    DacSQLiteCursor c(ACon, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromStdString(ATable));
    return c.Next() ? c.Int64(0) : 0;
}

// The floor: the rows the steps read, copied with INSERT ... SELECT into an empty repository's tables.
double Floor(const QString& ARepoTemplate, const QString& ASource, qint64& ARows)
{
    TBenchDb repo(ARepoTemplate);
    DacConnection& db = repo.Con;
    // Gives the statements the source as schema S, so that rows go from file to file inside
    // SQLite. Done before the timer starts.
    Exec(db, "ATTACH DATABASE '" + ASource.toStdString() + "' AS S");
    QElapsedTimer t;
    t.start();
    // All copies share one transaction and so pay for a single commit.
    Exec(db, "BEGIN");
    // Statements that read repository tables follow those that fill them: members find their
    // relationship by child table and TEMP_EXTRACT_INFO1, which holds the checked field. A foreign
    // key on field KUNNR of VBAK is stored with 'KUNNR' there, and its DD05S rows join on VBAK and
    // KUNNR. A null domain value becomes '<null>' both in DD_DOMAINVALUE and in its texts, so the
    // two still match. Nodes from DF14L are numbered from 2, those from TDEVC from 100001; the
    // ranges stay apart below 100000 DF14L rows. The TADIR tables all go to node 1.
    const char* copies[] = {
        "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E'),('D')",
        "INSERT INTO DD_DOMAIN "
        "(DD_DOMAINNAME,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS,DD_LOOKUP_ENTITYNAME,DD_ORIGIN) "
        "SELECT DOMNAME,DATATYPE,CAST(LENG AS INTEGER),CAST(DECIMALS AS INTEGER),ENTITYTAB,'E' FROM S.DD01L WHERE "
        "AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_DOMAIN_DESC (DD_DOMAINNAME,DD_LANGUAGE_ID,SHORT_DESC) SELECT "
        "DOMNAME,DDLANGUAGE,DDTEXT "
        "FROM S.DD01T WHERE AS4LOCAL='A' AND DDLANGUAGE IN ('E','D')",
        "INSERT OR IGNORE INTO DD_DOMAINVALUE (DD_DOMAINNAME,DD_DOMAINVALUE_KEY,POSIT) SELECT "
        "DOMNAME,COALESCE(DOMVALUE_L,"
        "'<null>'),CAST(VALPOS AS INTEGER) FROM S.DD07L WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_DOMAINVALUE_DESC (DD_DOMAINNAME,DD_LANGUAGE_ID,DD_DOMAINVALUE_KEY,SHORT_DESC) SELECT "
        "DOMNAME,DDLANGUAGE,COALESCE(DOMVALUE_L,'<null>'),DDTEXT FROM S.DD07T WHERE AS4LOCAL='A' AND DDLANGUAGE IN "
        "('E','D')",
        "INSERT OR IGNORE INTO DD_DATAELEMENT (DD_DATAELEMENTNAME,DD_DOMAINNAME,DD_ORIGIN) SELECT ROLLNAME,DOMNAME,'E' "
        "FROM "
        "S.DD04L WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT "
        "ROLLNAME,DDLANGUAGE,SCRTEXT_M,DDTEXT FROM S.DD04T WHERE AS4LOCAL='A' AND DDLANGUAGE IN ('E','D')",
        "INSERT OR IGNORE INTO DD_TABLE (DD_TABLENAME,PHYSICAL_TABLENAME,DD_TABLETYPE) SELECT TABNAME,SQLTAB,'T' FROM "
        "S.DD02L WHERE AS4LOCAL='A' AND TABCLASS IN ('TRANSP','POOL','CLUSTER')",
        "INSERT OR IGNORE INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC) SELECT TABNAME,DDLANGUAGE,DDTEXT "
        "FROM S.DD02T WHERE AS4LOCAL='A' AND DDLANGUAGE IN ('E','D')",
        "INSERT OR IGNORE INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,DD_DATAELEMENTNAME,KEY_FLAG,MANDATORY) SELECT "
        "TABNAME,FIELDNAME,CAST(POSITION AS INTEGER),ROLLNAME,CASE KEYFLAG WHEN 'X' THEN 'Y' ELSE 'N' END,'N' FROM "
        "S.DD03L "
        "WHERE AS4LOCAL='A' AND FIELDNAME NOT LIKE '.%'",
        "INSERT OR IGNORE INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC) SELECT TABNAME,"
        "FIELDNAME,DDLANGUAGE,DDTEXT FROM S.DD03T WHERE AS4LOCAL='A' AND DDLANGUAGE IN ('E','D')",
        "INSERT OR IGNORE INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT SQLTAB,INDEXNAME,'I' FROM "
        "S.DD12L "
        "WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) SELECT SQLTAB,"
        "INDEXNAME,CAST(POSITION AS INTEGER),FIELDNAME,'N' FROM S.DD17S WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_CHILD_TABLENAME,DD_PARENT_TABLENAME,DD_RELATTYPE,"
        "DD_CARDINALITY,DD_ORIGIN,TEMP_EXTRACT_INFO1) SELECT ROW_NUMBER() OVER (ORDER BY TABNAME,FIELDNAME),TABNAME,"
        "CHECKTABLE,'N','ZM','E',FIELDNAME FROM S.DD08L WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
        "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) SELECT R.DD_RELATIONSHIP_ID,CAST(S5.PRIMPOS AS "
        "INTEGER),R.DD_PARENT_TABLENAME,"
        "S5.CHECKFIELD,S5.FORTABLE,S5.FORKEY FROM S.DD05S S5 JOIN DD_RELATIONSHIP R ON R.DD_CHILD_TABLENAME=S5.TABNAME "
        "AND "
        "R.TEMP_EXTRACT_INFO1=S5.FIELDNAME WHERE S5.AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) SELECT 'DB',VIEWNAME FROM S.DD25L WHERE AS4LOCAL='A' "
        "AND "
        "AGGTYPE='V'",
        "INSERT OR IGNORE INTO DD_VIEW_DESC (DD_VIEWTYPE,DD_VIEWNAME,DD_LANGUAGE_ID,SHORT_DESC) SELECT 'DB',VIEWNAME,"
        "DDLANGUAGE,DDTEXT FROM S.DD25T WHERE AS4LOCAL='A' AND DDLANGUAGE IN ('E','D')",
        "INSERT OR IGNORE INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,POSIT,DD_TABLENAME,DD_FIELDNAME,"
        "DD_VIEWFIELDTYPE) SELECT 'DB',VIEWNAME,VIEWFIELD,CAST(OBJPOS AS INTEGER),TABNAME,FIELDNAME,'TB' FROM S.DD27S "
        "WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,HAS_CHILDNODES,"
        "HAS_TREENODE_TABLES,HAS_TREENODE_VIEWS,TEMP_EXTRACT_INFO1,TEMP_EXTRACT_INFO2) SELECT 1,ROW_NUMBER() OVER () + "
        "1,1,"
        "'N','N','N',FCTR_ID,PS_POSID FROM S.DF14L WHERE AS4LOCAL='A'",
        "INSERT OR IGNORE INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,HAS_CHILDNODES,"
        "HAS_TREENODE_TABLES,HAS_TREENODE_VIEWS,TEMP_EXTRACT_INFO1,TEMP_EXTRACT_INFO2) SELECT 1,ROW_NUMBER() OVER () + "
        "100000,2,'N','N','N',DEVCLASS,COMPONENT FROM S.TDEVC",
        "INSERT OR IGNORE INTO DD_TREENODE_TABLE (DD_TREE_ID,DD_TREENODE_ID,DD_TABLENAME) SELECT 1,1,OBJ_NAME FROM "
        "S.TADIR "
        "WHERE OBJECT='TABL'",
    };
    // Runs in array order. Exec ends the program at the first failure, so a time that is returned
    // covers every copy.
    for (const char* sql : copies)
        Exec(db, sql);
    Exec(db, "COMMIT");
    // Milliseconds to seconds, read after COMMIT and before the counting below.
    const double seconds = t.elapsed() / 1000.0;
    ARows = 0;
    // Lists each target table of the copies once, although DD_TREENODE is filled by two
    // statements. A copy into a further table needs its name here, or its rows are missing from
    // the floor's rows per second.
    for (const char* table : {"DD_LANGUAGE",         "DD_DOMAIN",       "DD_DOMAIN_DESC",      "DD_DOMAINVALUE",
                              "DD_DOMAINVALUE_DESC", "DD_DATAELEMENT",  "DD_DATAELEMENT_DESC", "DD_TABLE",
                              "DD_TABLE_DESC",       "DD_FIELD",        "DD_FIELD_DESC",       "DD_INDEX",
                              "DD_INDEXITEM",        "DD_RELATIONSHIP", "DD_RELATIONSHIPITEM", "DD_VIEW",
                              "DD_VIEW_DESC",        "DD_VIEWFIELD",    "DD_TREENODE",         "DD_TREENODE_TABLE"})
        ARows += TableRows(db, table);
    return seconds;
}

// Counts the rows of a finished repository by asking the file itself which DD tables it has,
// unlike Floor with its fixed list, so tables that the floor does not fill are counted too. Opens
// its own connection, which is why main closes the repository first.
qint64 RepoRows(const QString& ARepo)
{
    TBenchDb repo(ARepo);
    // The names are gathered first, and the block ends the cursor before the counting queries run
    // on the same connection.
    std::vector<std::string> tables;
    {
        // In LIKE the underscore stands for any single character, so the pattern takes names that
        // start with DD and have at least one more character.
        DacSQLiteCursor c(repo.Con,
                          QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'DD_%'"));
        while (c.Next())
            tables.push_back(c.Utf8(0).toByteArray().toStdString());
    }
    qint64 rows = 0;
    // DD_SETTING is left out of the sum.
    for (const std::string& t : tables)
        if (t != "DD_SETTING")
            rows += TableRows(repo.Con, t);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // Keeps a platform the caller has set, and has to run before QApplication, which reads the
    // variable at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, repo;
    const QStringList args = app.arguments();
    QHash<QString, QString> values;
    QSet<QString> flags;
    // Leaves with code 2 if the options cannot be read; the values found are looked up by option
    // name below.
    if (!ReadBenchOptions(args, {QStringLiteral("--source"), QStringLiteral("--repo")}, {},
                          "bench_sap_extract [--source FILE] [--repo FILE]", values, flags))
        return 2;
    // Made absolute because the path is later written into a connection file, and the repository
    // path into a stored setting, where a relative path would depend on the working directory.
    if (values.contains(QStringLiteral("--source")))
        source = QFileInfo(values.value(QStringLiteral("--source"))).absoluteFilePath();
    if (values.contains(QStringLiteral("--repo")))
        repo = QFileInfo(values.value(QStringLiteral("--repo"))).absoluteFilePath();
    // Destroyed after the data module, which is declared later, so the files in it are closed
    // before the folder is removed.
    QTemporaryDir dir;
    // The program's settings of this run stay in the temporary folder.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
    if (source.isEmpty()) {
        source = dir.filePath("sapsource.sqlite");
        // The numbers are fixed text and must follow the defaults of SyntheticSize if those
        // change. The flush brings the line out before the long wait.
        std::printf("generating a synthetic source of 100000 tables / 2000000 fields ...\n");
        std::fflush(stdout);
        QElapsedTimer g;
        g.start();
        sapsource::GenerateSynthetic(source.toStdString(), sapsource::SyntheticSize{});
        std::printf("generated in %.1f s\n", g.elapsed() / 1000.0);
    }
    if (repo.isEmpty())
        repo = dir.filePath("repo.sqlite");
    // Starts from no file at all, so rows of an earlier run can neither clash with the new ones
    // nor be counted; a file named with --repo is replaced.
    QFile::remove(repo);

    TApplicationSkemaKW appl;
    {
        // Both objects live only in this block: the entries are written and the empty ini file is
        // created and closed before the data module starts.
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", dir.filePath("Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
        QFile ini(dir.filePath("Talvex.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
    }
    auto dm = std::make_unique<TdmFrmTalvex>(&appl);
    dm->DataModuleCreate();
    // The step classes are registered before the extractor below is constructed and checked.
    RegisterExtractSAPClasses();

    TTalvexRepoSetting s;
    s.Name = QStringLiteral("SAP Bench");
    s.ERPType = TERPType::ERPTypeSAP;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    s.RepoSQLiteDBFileName = repo;
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    // Has to be the same name as that of SAPSRC.udl, written further down.
    s.SourceDBConnectionDefName = "SAPSRC";
    s.SourceSAPViaRFC = false;
    {
        // The entry is saved, read back and found again by the section name in s, and the
        // repository is opened through that stored entry.
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))
            ->OpenRepoDB(dm->dbRepo(), true);
    }
    // Creates the schema in the new file; closing it afterwards leaves a complete file for the
    // copy.
    dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    dm->DBRepoClose();
    // An empty repository of the same schema, for the floor.
    const QString floorRepo = dir.filePath("floor.sqlite");
    // Must stay between the creation of the schema and the extraction: earlier there would be no
    // tables, later they would already hold the extracted rows.
    QFile::copy(repo, floorRepo);
    QString err;
    // Opens the same repository again, this time by its stored section name, for the extraction to
    // write into.
    if (!dm->DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // The folder is set and the connection file written into it before the extractor is checked
    // and run, so that SAPSRC leads to the source file.
    ADxConnectionPool().SetCurrentUDLPath(dir.path());
    DacWriteUdlFile(dir.filePath("SAPSRC.udl"), "Provider=SQLite;Data Source=" + source);

    TTimedExtractorSAP e;
    // The same languages that the floor keeps, E and D, so both sides handle texts in two
    // languages.
    e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    // Checked ahead of the timer, so a step list that is not accepted ends the run without a
    // measured time.
    if (!e.ExtractorStepsCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    QElapsedTimer total;
    total.start();
    // Only this call lies between the two readings of the timer; its result is looked at
    // afterwards.
    const bool ok = e.RunExtract();
    const double seconds = total.elapsed() / 1000.0;
    // A failed run prints no times and no ratio, only the log entries that explain it.
    if (!ok) {
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        // Compares with >=, so it relies on the values of the result type rising with severity:
        // ltrError and whatever ranks above it are printed.
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            if (log.LogTreeMessages(i)->LogResult() >= TLogTreeMessageResultKW::ltrError)
                std::fprintf(stderr, "%s %s\n", qPrintable(log.LogTreeMessages(i)->LogTitle()),
                             qPrintable(log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | "))));
        return 1;
    }
    // Times holds one caption with its milliseconds per entry: 1234 ms prints as 1.23 s.
    for (const auto& [caption, ms] : e.Times)
        std::printf("%8.2f s  %s\n", ms / 1000.0, qPrintable(caption));
    // The full reorganisation's steps: each from its log entry to the next one's.
    PrintReorganisationTimes(e);
    // Closed first, because RepoRows opens the file on a connection of its own.
    dm->DBRepoClose();
    const qint64 rows = RepoRows(repo);
    // The rate divides the rows found in the file by the time of the extraction alone. The peak
    // memory is read before the floor runs and so leaves it out, but a source generated in this
    // run came earlier and can count.
    std::printf("total %.2f s, %lld rows written, %.0f rows/s, peak memory %ld MB\n", seconds,
                static_cast<long long>(rows), rows / seconds, PeakMemoryMB());
    qint64 floorRows = 0;
    // Works on the empty copy, so the extracted repository stays as it is, and runs in the same
    // process on the same source file, which keeps the two times comparable.
    const double floor = Floor(floorRepo, source, floorRows);
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    // Takes back the UDL folder set above, which is about to be removed with the temporary
    // directory.
    ADxConnectionPool().SetCurrentUDLPath({});
    // Ends the data module before the last print, so output from its shutdown cannot follow the
    // ratio line.
    dm.reset();
    // Time against time, whatever the two row counts are: a floor of 10 s and an extraction of 40
    // s give 0.250. A higher ratio means the extraction comes closer to the plain copies.
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
