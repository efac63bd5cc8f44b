// The whole PeopleSoft extraction (every step of the extractor's default selection: dictionary, fields with
// sub-records, keys and indexes, the application tree, the clean-up and the ERP-based relationships) from a
// PeopleSoft source into a new SQLite repository, against the floor: the same source rows copied into the
// repository's tables with plain INSERT ... SELECT in one transaction, in the same run.
//
//   bench_psoft_extract [--source FILE] [--languages E,D] [--repo FILE]
//
// Without --source a synthetic source of 50,000 records and 1,000,000 record fields in English and German is
// generated first (not timed). With --repo the repository is written there and kept. --languages names the
// repository languages to extract, the first the default (E,D by default).
// Prints each step's time, the parts of the reorganisation, the fields step and the ERP-based relationships of 0.1 s or
// more (TALVEX_BENCH_REORG_MS sets another limit in milliseconds), the total, rows written per second, the
// peak memory, the floor, and last the line "ratio <floor / ours>".
#include "HugePageHeap.h"
#include "BenchExtract.h"
#include "BenchSettings.h"
#include "PsoftSourceGenerator.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "logging/kwLogTreeMsg.h"
#include "psoft/ExtractPSoft.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using TTimedExtractorPSoft = TTimedExtractor<TExtractorPSoft>;

// The floor: the rows the steps read, copied with INSERT ... SELECT into an empty repository's tables
// (sub-records expanded one level, which is what the synthetic source holds).
double Floor(const QString& ARepoTemplate, const QString& ASource, const QStringList& ASourceLanguages, qint64& ARows)
{
    // The file is filled in place, so ARepoTemplate has to be a repository with the schema and no
    // rows, and it is used up by one call.
    TBenchSQLiteFile file(ARepoTemplate);
    sqlite3* db = file.Handle();
    // The source is reachable only under the prefix S. Names without a prefix resolve to the
    // repository's own tables, which is why the copies qualify only their source side.
    FloorExec(db, "ATTACH DATABASE '" + ASource.toStdString() + "' AS S");
    // A quoted list for the IN conditions on the language tables. It starts at index 1 because the
    // texts of the first language come from the base tables: source languages A, B, C give
    // 'B','C'.
    std::string others;
    for (int i = 1; i < ASourceLanguages.size(); ++i)
        others += (others.empty() ? "'" : ",'") + ASourceLanguages.at(i).toStdString() + "'";
    if (others.empty())
        others = "''";
    // Started after opening and attaching, so that only the transaction is measured.
    QElapsedTimer t;
    t.start();
    FloorExec(db, "BEGIN");
    // Objects come before what refers to them, and the tree nodes before the statement that joins
    // them by the owner kept in TEMP_EXTRACT_INFO1. OR IGNORE drops rows whose key is already
    // there. A field of type 0, length 10 and 0 decimals gets domain 0_10_0. USEEDIT 1 makes a
    // field both key and mandatory, 256 only mandatory, 2 neither. Sub-record rows are left out of
    // the first field copy; the second brings in the fields they stand for at 1000 + FIELDNUM, so
    // field 3 of a sub-record lands at position 1003.
    const std::string copies[] = {
        "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E'),('D')",
        "INSERT OR IGNORE INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS,DD_ORIGIN) SELECT "
        "DISTINCT FIELDTYPE || '_' || LENGTH || '_' || DECIMALPOS,FIELDTYPE,ABS(LENGTH),ABS(DECIMALPOS),'E' FROM "
        "S.PSDBFIELD",
        "INSERT OR IGNORE INTO DD_DATAELEMENT (DD_DATAELEMENTNAME,DD_DOMAINNAME,DD_ORIGIN) SELECT FIELDNAME,FIELDTYPE "
        "|| "
        "'_' || LENGTH || '_' || DECIMALPOS,'E' FROM S.PSDBFIELD",
        "INSERT OR IGNORE INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT "
        "A.FIELDNAME,'E',A.LONGNAME,B.DESCRLONG FROM S.PSDBFLDLABL A LEFT JOIN S.PSDBFIELD B ON "
        "A.FIELDNAME=B.FIELDNAME "
        "WHERE A.DEFAULT_LABEL=1 AND A.FIELDNAME=A.LABEL_ID",
        "INSERT OR IGNORE INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME,DD_LANGUAGE_ID,SHORT_DESC) SELECT "
        "FIELDNAME,'D',LONGNAME FROM S.PSDBFLDLABLLANG WHERE FIELDNAME=LABEL_ID AND LANGUAGE_CD IN (" +
            others + ")",
        "INSERT OR IGNORE INTO DD_TABLE (DD_TABLENAME,PHYSICAL_TABLENAME,DD_TABLETYPE,TEMP_EXTRACT_INFO1) SELECT "
        "RECNAME,'PS_' || RECNAME,'T',NULLIF(TRIM(RELLANGRECNAME),'') FROM S.PSRECDEFN WHERE RECTYPE=0",
        "INSERT OR IGNORE INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT "
        "RECNAME,'E',RECDESCR,DESCRLONG FROM S.PSRECDEFN WHERE RECTYPE=0",
        "INSERT OR IGNORE INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC) SELECT A.RECNAME,'D',A.RECDESCR "
        "FROM S.PSRECDEFNLANG A JOIN S.PSRECDEFN B ON A.RECNAME=B.RECNAME WHERE B.RECTYPE=0 AND A.LANGUAGE_CD IN (" +
            others + ")",
        "INSERT OR IGNORE INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,DD_DATAELEMENTNAME,KEY_FLAG,MANDATORY,"
        "TEMP_EXTRACT_INFO1) SELECT F.RECNAME,F.FIELDNAME,F.FIELDNUM,F.FIELDNAME,CASE WHEN F.USEEDIT & 1 THEN 'Y' ELSE "
        "'N' END,CASE WHEN F.USEEDIT & 257 THEN 'Y' ELSE 'N' END,NULLIF(TRIM(F.EDITTABLE),'') FROM S.PSRECFIELD F JOIN "
        "S.PSRECDEFN R ON R.RECNAME=F.RECNAME WHERE R.RECTYPE=0 AND F.SUBRECORD='N'",
        "INSERT OR IGNORE INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,DD_DATAELEMENTNAME,KEY_FLAG,MANDATORY) SELECT "
        "E.RECNAME,F.FIELDNAME,1000 + F.FIELDNUM,F.FIELDNAME,'N','N' FROM S.PSRECFIELD E JOIN S.PSRECFIELD F ON "
        "F.RECNAME=E.FIELDNAME WHERE E.SUBRECORD='Y'",
        "INSERT OR IGNORE INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT DISTINCT RECNAME,'PS' || "
        "INDEXID || RECNAME,CASE INDEXID WHEN '_' THEN 'P' ELSE 'I' END FROM S.PSKEYDEFN",
        "INSERT OR IGNORE INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) SELECT RECNAME,"
        "'PS' || INDEXID || RECNAME,KEYPOSN,FIELDNAME,CASE ASCDESC WHEN 0 THEN 'Y' ELSE 'N' END FROM S.PSKEYDEFN",
        "INSERT OR IGNORE INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,HAS_CHILDNODES,"
        "HAS_TREENODE_TABLES,HAS_TREENODE_VIEWS,TEMP_EXTRACT_INFO1) SELECT 1,ROW_NUMBER() OVER () + 1,1,'N','N','N',"
        "OBJECTOWNERID FROM (SELECT DISTINCT OBJECTOWNERID FROM S.PSRECDEFN WHERE RECTYPE=0 AND "
        "TRIM(OBJECTOWNERID)<>'')",
        "INSERT OR IGNORE INTO DD_TREENODE_TABLE (DD_TREE_ID,DD_TREENODE_ID,DD_TABLENAME) SELECT 1,N.DD_TREENODE_ID,"
        "R.RECNAME FROM S.PSRECDEFN R JOIN DD_TREENODE N ON N.TEMP_EXTRACT_INFO1=R.OBJECTOWNERID WHERE R.RECTYPE=0",
    };
    for (const std::string& sql : copies)
        FloorExec(db, sql);
    // The commit lies inside the measured time, since it is where the transaction's changes are
    // made final in the file.
    FloorExec(db, "COMMIT");
    const double seconds = t.elapsed() / 1000.0;
    // Counted after the clock has stopped; counting is no part of the copying.
    ARows = RepoTableRows(db);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // Has to happen before QApplication is constructed, which picks its platform plugin then. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, repo;
    QStringList languages{QStringLiteral("E"), QStringLiteral("D")};
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Each option needs a value, so an option in last place ends here with the usage text,
        // even an unknown one. The ++i in the branches below steps over the value, so the loop
        // sees only option names.
        if (i + 1 >= args.size() || !a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "usage: bench_psoft_extract [--source FILE] [--languages E,D] [--repo FILE]\n");
            return 2;
        }
        if (a == QLatin1String("--source"))
            source = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (a == QLatin1String("--repo"))
            repo = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (a == QLatin1String("--languages"))
            languages = args.at(++i).split(u',', Qt::SkipEmptyParts);
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        }
    }
    // Holds the settings file, the connection definition, the floor's repository and, without the
    // matching options, the source and the repository. All of it is deleted when main returns.
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath("psoftsource.sqlite");
        // The figures are fixed text, while the size comes from the defaults of SyntheticSize;
        // whoever changes those has to adapt this line.
        std::printf("generating a synthetic source of 50000 records / 1000000 record fields ...\n");
        std::fflush(stdout);
        QElapsedTimer g;
        g.start();
        psoftsource::GenerateSynthetic(source.toStdString(), psoftsource::SyntheticSize{});
        std::printf("generated in %.1f s\n", g.elapsed() / 1000.0);
    }
    if (repo.isEmpty())
        repo = dir.filePath("repo.sqlite");
    // The path given with --repo is an output: a file already there is deleted, and the schema is
    // created in a new one.
    QFile::remove(repo);

    TApplicationSkemaKW appl;
    {
        // Points the program's settings at an empty file in the temporary folder and sets the
        // first language as the current one. The inner block closes both the registry object and
        // the file before the data module is created.
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", dir.filePath("Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", languages.value(0, QStringLiteral("E")));
        QFile ini(dir.filePath("Talvex.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
    }
    // appl is declared earlier and so outlives the data module, which is given its address.
    auto dm = std::make_unique<TdmFrmTalvex>(&appl);
    dm->DataModuleCreate();
    RegisterExtractPSoftClasses();

    TTalvexRepoSetting s;
    s.Name = QStringLiteral("PeopleSoft Bench");
    s.ERPType = TERPType::ERPTypePSoft;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    s.RepoSQLiteDBFileName = repo;
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    // This name must match the file name PSSRC.udl written below; the source is found through it.
    s.SourceDBConnectionDefName = "PSSRC";
    {
        // The settings are read, extended by the new one and read again, so that the manager's
        // list contains it when it is searched. The section name is taken from s only after
        // saving, and the reopening below uses it again.
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))
            ->OpenRepoDB(dm->dbRepo(), true);
    }
    dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    // Closed so that the schema is complete in the file before it is copied.
    dm->DBRepoClose();
    // An empty repository of the same schema, for the floor.
    const QString floorRepo = dir.filePath("floor.sqlite");
    // The copy has to be taken between creating the schema and extracting. Taken later it would
    // already hold the extracted rows, and the floor would no longer start from nothing.
    QFile::copy(repo, floorRepo);
    QString err;
    if (!dm->DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // The folder in which connection definitions are looked up. It is cleared at the end, before
    // the temporary folder disappears.
    ADxConnectionPool().SetCurrentUDLPath(dir.path());
    DacWriteUdlFile(dir.filePath("PSSRC.udl"), "Provider=SQLite;Data Source=" + source);

    TTimedExtractorPSoft e;
    QString selection;
    // The # marks the default language, so E and D become "E#;D;".
    for (int i = 0; i < languages.size(); ++i)
        selection += languages.at(i) + (i == 0 ? QStringLiteral("#;") : QStringLiteral(";"));
    e.ExtractLanguages().ApplySelectionSettingStr(selection);
    QStringList sourceLanguages;
    // Translates the repository's language IDs into those of the source, in the same order,
    // because Floor treats the first as the default. A language the extractor does not know is
    // left out.
    for (const QString& l : languages)
        if (const TExtractLanguage* x = e.ExtractLanguages().GetLanguageByRepoLangID(l))
            sourceLanguages << x->LanguageIDSource;
    // Both checks run before the clock starts; the languages are checked only if the steps passed,
    // and err holds the message of the check that failed.
    if (!e.ExtractorStepsCheck(err) || !e.ExtractLanguagesCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // Only RunExtract is measured. Creating the schema, writing the settings and generating the
    // source are left out.
    QElapsedTimer total;
    total.start();
    const bool ok = e.RunExtract();
    const double seconds = total.elapsed() / 1000.0;
    if (!ok) {
        PrintExtractErrors(e);
        return 1;
    }
    PrintStepTimes(e);
    // The caption is asked from the step itself, so the search in the log follows a changed
    // description.
    PrintChildLogTimes(e, TPSExtractorStep_Field().DescriptionText(), "fields and indices");
    PrintChildLogTimes(e, TPSExtractorStep_GenerateRelatsRuleERP().DescriptionText(), "ERP-based relationships");
    // The repository is closed first because the rows are then counted from the file by its path.
    dm->DBRepoClose();
    const qint64 rows = RepoFileTableRows(repo);
    std::printf("total %.2f s, %lld rows written, %.0f rows/s, peak memory %ld MB\n", seconds,
                static_cast<long long>(rows), rows / seconds, PeakMemoryMB());
    qint64 floorRows = 0;
    const double floor = Floor(floorRepo, source, sourceLanguages, floorRows);
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    // The repository reorganisation is the generic clean-up every extractor ends with (bench_cleanup times it).
    double reorg = 0;
    // Adds up the steps whose caption begins with this text. If the caption changes, the sum stays
    // 0 and the line below shows the full time.
    for (const auto& [caption, ms] : e.Times)
        if (caption.startsWith(QLatin1String("Reorganisation of Repository")))
            reorg += ms / 1000.0;
    // With 50 s in total, 10 s of them reorganisation, and a floor of 8 s, this prints 40 s and 8
    // / 40 = 0.200, while the last line prints 8 / 50 = 0.160.
    std::printf("without the reorganisation %.2f s, ratio %.3f\n", seconds - reorg, floor / (seconds - reorg));
    ADxConnectionPool().SetCurrentUDLPath({});
    // The data module is released while appl and the temporary folder still exist.
    dm.reset();
    // A higher ratio is better: 1 means as fast as the plain copy, 0.5 twice its time.
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
