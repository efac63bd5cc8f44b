// The whole Siebel extraction (every step: dictionary, lists of values, fields with primary keys, indexes,
// relationships, business components as views with their fields, both application trees, the clean-up)
// from a Siebel source into a new SQLite repository, against the floor: the same source rows copied into
// the repository's tables with plain INSERT ... SELECT in one transaction, in the same run.
//
//   bench_siebel_extract [--source FILE] [--siebel-repository-id ID] [--repo FILE]
//
// Without --source a synthetic source of 5,000 tables, 100,000 columns and 10,000 business components is
// generated first (not timed) and its repository id is used. With --repo the repository is written there and
// kept. Prints each step's time, the total, rows written per second, the peak memory, the floor, and last the
// line "ratio <floor / ours>".
#include "HugePageHeap.h"
#include "BenchExtract.h"
#include "BenchSettings.h"
#include "SiebelSourceGenerator.h"
#include "dac/DacConnectionDef.h"
#include "siebel/ExtractSiebel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace {

using TTimedExtractorSiebel = TTimedExtractor<TExtractorSiebel>;

// The floor: the rows the steps read, copied with INSERT ... SELECT into an empty repository's tables.
double Floor(const QString& ARepoTemplate, const QString& ASource, const QString& ARepositoryId, qint64& ARows)
{
    // The template must already hold the repository's tables, because Floor only inserts into them
    // and creates none.
    TBenchSQLiteFile file(ARepoTemplate);
    sqlite3* db = file.Handle();
    // The source is attached under the name S to the connection that owns the repository, so one
    // statement can read from S and write to the DD_ tables without a row passing through C++
    // code.
    FloorExec(db, "ATTACH DATABASE '" + ASource.toStdString() + "' AS S");
    // The id is spliced into the text of the statements, so it is turned into an SQL literal with
    // each apostrophe doubled: A'1 becomes 'A''1'.
    const std::string id = "'" + QString(ARepositoryId).replace(u'\'', QStringLiteral("''")).toStdString() + "'";
    // This is the tail of a SELECT from the table name on, so the statement that uses it must end
    // in "FROM " just before it.
    const std::string col = "S.S_COLUMN C WHERE C.REPOSITORY_ID=" + id + " AND C.INACTIVE_FLG='N'";
    // The active columns of active tables (T), and with the table each refers to (P).
    const std::string tableCol = "S.S_TABLE T JOIN S.S_COLUMN C ON T.ROW_ID=C.TBL_ID AND T.INACTIVE_FLG='N' ";
    // The condition is kept apart from tableCol because fkey has to put one more join between the
    // two. The joined text relies on the space that ends tableCol and the one that starts this
    // string.
    const std::string where = " WHERE C.REPOSITORY_ID=" + id + " AND C.INACTIVE_FLG='N'";
    // The inner join on P drops columns that refer to no table, since a NULL FKEY_TBL_ID matches
    // nothing, and also those whose target table is inactive.
    const std::string fkey = tableCol + "JOIN S.S_TABLE P ON P.ROW_ID=C.FKEY_TBL_ID AND P.INACTIVE_FLG='N'" + where;
    // This builds the domain name. LOV_TYPE_CD 'ACC', type 'V', length 30 and scale 0 give
    // ACC_V_30_0; without a LOV_TYPE_CD the COALESCE leaves V_30_0. A NULL in one of the other
    // three parts makes the whole name NULL. The same expression fills DD_DOMAINNAME and the
    // field's DD_DATAELEMENTNAME, so a change here keeps both in step.
    const std::string type = "COALESCE(C.LOV_TYPE_CD || '_','') || C.DATA_TYPE || '_' || C.LENGTH || '_' || C.SCALE";
    QElapsedTimer t;
    // Opening the file and attaching the source lie before the start and are not part of the
    // floor's time.
    t.start();
    // Without an open transaction SQLite would commit after each statement, and the floor would
    // pay for many commits instead of one.
    FloorExec(db, "BEGIN");
    // The order matters, since later statements read what earlier ones wrote: domain values and
    // data elements come from DD_DOMAIN, the PK_INDEX_ rows from DD_FIELD, and the tree's views
    // from DD_TREENODE. TEMP_EXTRACT_INFO1 carries the source key between them, the upper-case LOV
    // type in DD_DOMAIN and the ROW_ID of S_BUSOBJ in DD_TREENODE. Relationships and their items
    // both take the column's rowid as id, so they agree without a lookup. Node ids start at 2,
    // because 1 is added to the row number.
    const std::string copies[] = {
        "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')",
        "INSERT OR IGNORE INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS,DD_ORIGIN,"
        "TEMP_EXTRACT_INFO1) SELECT DISTINCT " + type + ",C.DATA_TYPE,C.LENGTH,C.SCALE,'E',UPPER(C.LOV_TYPE_CD) FROM " + col,
        "INSERT OR IGNORE INTO DD_DOMAINVALUE (DD_DOMAINNAME,DD_DOMAINVALUE_KEY,POSIT) SELECT D.DD_DOMAINNAME,"
        "SUBSTR(L.NAME,1,D.DATA_LENGTH),L.ORDER_BY FROM S.S_LST_OF_VAL L JOIN DD_DOMAIN D ON "
        "D.TEMP_EXTRACT_INFO1=UPPER(L.TYPE) WHERE L.LANG_ID='ENU' AND L.ACTIVE_FLG='Y'",
        "INSERT OR IGNORE INTO DD_DOMAINVALUE_DESC (DD_DOMAINNAME,DD_DOMAINVALUE_KEY,DD_LANGUAGE_ID,SHORT_DESC) SELECT "
        "D.DD_DOMAINNAME,SUBSTR(L.NAME,1,D.DATA_LENGTH),'E',SUBSTR(L.VAL,1,D.DATA_LENGTH) FROM S.S_LST_OF_VAL L JOIN "
        "DD_DOMAIN D ON D.TEMP_EXTRACT_INFO1=UPPER(L.TYPE) WHERE L.LANG_ID='ENU' AND L.ACTIVE_FLG='Y'",
        "INSERT OR IGNORE INTO DD_DATAELEMENT (DD_DATAELEMENTNAME,DD_DOMAINNAME,DD_ORIGIN) SELECT DD_DOMAINNAME,"
        "DD_DOMAINNAME,'E' FROM DD_DOMAIN",
        "INSERT OR IGNORE INTO DD_TABLE (DD_TABLENAME,PHYSICAL_TABLENAME,DD_TABLETYPE,TECH_DESC) SELECT NAME,NAME,'T',"
        "'ROW_ID = ' || ROW_ID FROM S.S_TABLE WHERE REPOSITORY_ID=" + id + " AND INACTIVE_FLG='N'",
        "INSERT OR IGNORE INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT NAME,'E',"
        "USER_NAME,DESC_TEXT FROM S.S_TABLE WHERE REPOSITORY_ID=" + id + " AND INACTIVE_FLG='N'",
        "INSERT OR IGNORE INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DATAELEMENTNAME,"
        "TECH_DESC) SELECT T.NAME,C.NAME,C.SEQUENCE,C.PR_KEY,C.REQUIRED," + type + ",'ROW_ID = ' || C.ROW_ID FROM " +
            tableCol + where,
        "INSERT OR IGNORE INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT "
        "T.NAME,C.NAME,'E',C.USER_NAME,C.DESC_TEXT FROM " + tableCol + where,
        "INSERT OR IGNORE INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT DISTINCT DD_TABLENAME,"
        "'PK_INDEX_' || DD_TABLENAME,'P' FROM DD_FIELD WHERE KEY_FLAG='Y'",
        "INSERT OR IGNORE INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) SELECT "
        "DD_TABLENAME,'PK_INDEX_' || DD_TABLENAME,POSIT,DD_FIELDNAME,'N' FROM DD_FIELD WHERE KEY_FLAG='Y'",
        "INSERT OR IGNORE INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT T.NAME,I.NAME,CASE I.ISUNIQUE "
        "WHEN 'Y' THEN 'A' ELSE 'I' END FROM S.S_INDEX I JOIN S.S_TABLE T ON T.ROW_ID=I.TBL_ID WHERE "
        "I.REPOSITORY_ID=" + id + " AND I.INACTIVE_FLG='N'",
        "INSERT OR IGNORE INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) SELECT T.NAME,"
        "I.NAME,IC.COL_POSTN,C.NAME,'N' FROM S.S_INDEX I JOIN S.S_TABLE T ON T.ROW_ID=I.TBL_ID JOIN S.S_INDEX_COLUMN "
        "IC ON IC.INDEX_ID=I.ROW_ID JOIN S.S_COLUMN C ON C.ROW_ID=IC.COL_ID WHERE I.REPOSITORY_ID=" + id,
        "INSERT OR IGNORE INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE,"
        "DD_CARDINALITY,DD_ORIGIN) SELECT C.rowid,P.NAME,T.NAME,'N','ZM','E' FROM " + fkey,
        "INSERT OR IGNORE INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
        "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) SELECT C.rowid,1,P.NAME,'ROW_ID',T.NAME,C.NAME FROM " + fkey,
        "INSERT OR IGNORE INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME,TECH_DESC) SELECT 'B1',UPPER(NAME),'ROW_ID = ' || "
        "ROW_ID FROM S.S_BUSCOMP WHERE REPOSITORY_ID=" + id + " AND INACTIVE_FLG='N'",
        "INSERT OR IGNORE INTO DD_VIEW_DESC (DD_VIEWTYPE,DD_VIEWNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT 'B1',"
        "UPPER(NAME),'E',NAME,COMMENTS FROM S.S_BUSCOMP WHERE REPOSITORY_ID=" + id + " AND INACTIVE_FLG='N'",
        "INSERT OR IGNORE INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,POSIT,DD_VIEWFIELDTYPE,"
        "DD_TABLENAME,DD_FIELDNAME,TECH_DESC) SELECT 'B1',UPPER(B.NAME),UPPER(F.NAME),F.rowid,CASE WHEN F.COL_NAME IS "
        "NULL THEN 'CL' ELSE 'TB' END,COALESCE(J.DEST_TBL_NAME,F.JOIN_NAME,B.TABLE_NAME),F.COL_NAME,'ROW_ID = ' || "
        "F.ROW_ID FROM S.S_FIELD F JOIN S.S_BUSCOMP B ON B.ROW_ID=F.BUSCOMP_ID LEFT JOIN S.S_JOIN J ON "
        "J.BUSCOMP_ID=F.BUSCOMP_ID AND J.NAME=F.JOIN_NAME WHERE F.REPOSITORY_ID=" + id,
        "INSERT OR IGNORE INTO DD_VIEWFIELD_DESC (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,DD_LANGUAGE_ID,SHORT_DESC) "
        "SELECT 'B1',UPPER(B.NAME),UPPER(F.NAME),'E',F.NAME FROM S.S_FIELD F JOIN S.S_BUSCOMP B ON "
        "B.ROW_ID=F.BUSCOMP_ID WHERE F.REPOSITORY_ID=" + id,
        "INSERT OR IGNORE INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,HAS_CHILDNODES,"
        "HAS_TREENODE_TABLES,HAS_TREENODE_VIEWS,TEMP_EXTRACT_INFO1) SELECT 1,ROW_NUMBER() OVER () + 1,2,'N','N','N',"
        "ROW_ID FROM S.S_BUSOBJ WHERE REPOSITORY_ID=" + id,
        "INSERT OR IGNORE INTO DD_TREENODE_VIEW (DD_TREE_ID,DD_TREENODE_ID,DD_VIEWTYPE,DD_VIEWNAME) SELECT 1,"
        "N.DD_TREENODE_ID,'B1',UPPER(BOC.BC_NAME) FROM S.S_BOCOMP BOC JOIN DD_TREENODE N ON "
        "N.TEMP_EXTRACT_INFO1=BOC.BUSOBJ_ID",
    };
    // OR IGNORE lets a statement go on past a row that breaks a uniqueness or NOT NULL rule, so
    // fewer rows may arrive than were selected. The language row has no such clause and needs a
    // table without 'E'.
    for (const std::string& sql : copies)
        FloorExec(db, sql);
    // The commit belongs to the measured time, as the work of making the rows durable falls here.
    FloorExec(db, "COMMIT");
    const double seconds = t.elapsed() / 1000.0;
    // Counting comes after the clock has been read, so it does not slow the floor.
    ARows = RepoTableRows(db);
    return seconds;
}

} // namespace

// Returns 2 for a bad command line, 1 when the repository cannot be created, a check fails or the
// extraction fails, and 0 once the ratio has been printed.
int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // A platform chosen by the caller is kept. The variable has to be set before QApplication is
    // constructed, because Qt picks its platform plugin there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, repo, repositoryId;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Every option takes a value, so an argument without the two dashes, or an option standing
        // last such as a lone --repo, ends in the usage text. When an option is repeated, the last
        // value wins.
        if (i + 1 >= args.size() || !a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr,
                         "usage: bench_siebel_extract [--source FILE] [--siebel-repository-id ID] [--repo FILE]\n");
            return 2;
        }
        // The value is fetched with ++i, which also moves the loop past it; the loop's own ++i
        // then reaches the next option.
        if (a == QLatin1String("--source"))
            source = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (a == QLatin1String("--repo"))
            repo = QFileInfo(args.at(++i)).absoluteFilePath();
        else if (a == QLatin1String("--siebel-repository-id"))
            repositoryId = args.at(++i);
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        }
    }
    // The folder and its contents are deleted when main returns, and with them the generated
    // source, the floor's file and a repository without a --repo path. It is declared before
    // target and so is destroyed after it.
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath("siebelsource.sqlite");
        std::printf("generating a synthetic source of 5000 tables / 100000 columns / 10000 business components ...\n");
        // Redirected output is usually buffered, and the message would otherwise appear only after
        // the long generation.
        std::fflush(stdout);
        QElapsedTimer g;
        g.start();
        siebelsource::GenerateSynthetic(source.toStdString(), siebelsource::SyntheticSize{});
        std::printf("generated in %.1f s\n", g.elapsed() / 1000.0);
    }
    // This default also applies to a --source given without an id, so such a file must contain the
    // synthetic id or the statements filtered by it select nothing.
    if (repositoryId.isEmpty())
        repositoryId = QLatin1String(siebelsource::kSyntheticRepositoryId);
    if (repo.isEmpty())
        repo = dir.filePath("repo.sqlite");

    TTalvexRepoSetting s;
    s.Name = QStringLiteral("Siebel Bench");
    s.ERPType = TERPType::ERPTypeSiebel;
    s.SourceDBConnectionDefName = "SBLSRC";
    // The id stands first, followed by a separator and a label: for id 1-A the text is "1-A |
    // Bench".
    s.SourceSiebelRepositoryName = repositoryId + QStringLiteral(" | Bench");
    // The floor gets a file of its own, so its inserts do not meet rows that the extraction has
    // already written.
    const QString floorRepo = dir.filePath("floor.sqlite");
    TBenchExtractRepository target;
    if (!target.Create(dir.path(), s, repo, source, floorRepo))
        return 1;
    RegisterExtractSiebelClasses();

    TTimedExtractorSiebel e;
    // Language E is also the one that Floor writes into its description rows, which keeps the two
    // amounts of work comparable.
    e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    QString err;
    // The second check runs only if the first one passed, so err belongs to the first check that
    // failed.
    if (!e.ExtractorStepsCheck(err) || !e.ExtractLanguagesCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // The clock covers RunExtract alone; generating the source, creating the repositories and the
    // checks are already done.
    QElapsedTimer total;
    total.start();
    const bool ok = e.RunExtract();
    const double seconds = total.elapsed() / 1000.0;
    // A failed run stops here, so neither a floor nor a ratio line is printed for it.
    if (!ok) {
        PrintExtractErrors(e);
        return 1;
    }
    PrintStepTimes(e);
    // The repository is closed first, because the next line counts its rows through the file's
    // path.
    target.Dm->DBRepoClose();
    const qint64 rows = RepoFileTableRows(repo);
    // The peak memory is read before Floor runs, so the floor's own use is not in the figure. The
    // rate divides by a double: 600,000 rows in 2.5 s print as 240000 rows/s.
    std::printf("total %.2f s, %lld rows written, %.0f rows/s, peak memory %ld MB\n", seconds,
                static_cast<long long>(rows), rows / seconds, PeakMemoryMB());
    qint64 floorRows = 0;
    const double floor = Floor(floorRepo, source, repositoryId, floorRows);
    // The two row counts are printed for the reader to compare; nothing here requires them to be
    // equal.
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    // The connections are let go by hand while the application object and the temporary folder
    // still exist.
    ADxConnectionPool().SetCurrentUDLPath({});
    target.Dm.reset();
    // A value of 1 means as fast as plain SQL, and smaller is slower: a floor of 1.2 s against 4.8
    // s gives 0.250.
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
