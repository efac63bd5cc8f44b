// The whole E-Business Suite extraction (every step: table cleaning, domains, data elements, tables, fields
// with primary keys, indexes, relationships, the application tree and the clean-up) from an E-Business
// Suite source into a new SQLite repository, against the floor: the same rows copied into an empty
// repository's tables with plain INSERT ... SELECT in one transaction, in the same run.
//
//   bench_ebs_extract [--source FILE] [--repo FILE]
//
// Without --source a synthetic source of 50,000 tables, 1,000,000 columns and 20,000 foreign keys is
// generated first (not timed). With --repo the repository is written there and kept. Prints each step's
// time, the total, rows written per second, the peak memory, the floor, and last "ratio <floor / ours>".
#include "HugePageHeap.h"
#include "BenchExtract.h"
#include "BenchSettings.h"
#include "EbsSourceGenerator.h"
#include "ebs/ExtractORAEBS.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The floor: what the steps write, read from the source with the same joins and copied with INSERT ...
// SELECT (registrations of a name other than the greatest id left out, as the extraction does), in one
// transaction with the secondary indexes built after the copy.
double Floor(const QString& AEmptyRepo, const QString& ASource, qint64& ARows)
{
    TBenchSQLiteFile file(AEmptyRepo);
    sqlite3* db = file.Handle();
    // The source joins the repository's own connection under the name S, so each copy is a single
    // statement inside SQLite and no row passes through C++. Attaching stays outside the timing.
    FloorExec(db, "ATTACH DATABASE '" + ASource.toStdString() + "' AS S");
    // The kept registration of each name and the greatest "%_PK" key of each table, as keyed work tables.
    const std::string kept = "K";
    // The length of a column: for type N its precision, or 22 where that is null; for the other
    // types its width.
    const std::string width = "CASE WHEN C.COLUMN_TYPE='N' THEN COALESCE(C.\"PRECISION\",22) ELSE C.WIDTH END";
    // Builds the domain name from type, length and scale. N with precision 10 and scale 2 gives
    // N_000010_000002; a null or zero scale drops the last part, so a column of type V and width
    // 30 gives V_000030. The domain copy and the field copy both use this one expression, which is
    // what makes a field's data element name match a row of DD_DATAELEMENT.
    const std::string type = "C.COLUMN_TYPE || '_' || printf('%06d', " + width +
                             ") || CASE WHEN COALESCE(C.SCALE,0) <> 0 THEN printf('_%06d', C.SCALE) ELSE '' END";
    // V holds one key per table, the greatest PRIMARY_KEY_ID among the names matching the pattern.
    // The field copy takes its KEY_FLAG from that key's columns, and the relationship copy keeps
    // just the foreign keys that point at it.
    const std::string pk = "V";
    // The clock runs from before BEGIN until after COMMIT, so the work tables, the dropping and
    // rebuilding of indexes and the final write all count towards the floor.
    QElapsedTimer t;
    t.start();
    FloorExec(db, "BEGIN");
    // The order matters, as later statements read what earlier ones wrote: K and V come first
    // because the joins need them, data elements are copied from DD_DOMAIN, primary key indexes
    // from the KEY_FLAG of DD_FIELD, relationship items from DD_RELATIONSHIP and node descriptions
    // from DD_TREENODE. A table name registered with ids 100 and 250 keeps only 250 in K. Tree
    // nodes are numbered APPLICATION_ID + 1, so application 0 gets node 1, and the description
    // copy subtracts the 1 again to find its application. INSERT OR IGNORE skips a row whose key
    // is already there.
    const std::string copies[] = {
        "CREATE TEMP TABLE K (APPLICATION_ID INTEGER, TABLE_ID INTEGER, TABLE_NAME TEXT, DESCRIPTION TEXT, PRIMARY "
        "KEY (APPLICATION_ID, TABLE_ID))",
        "INSERT INTO K SELECT T.APPLICATION_ID, T.TABLE_ID, T.TABLE_NAME, T.DESCRIPTION FROM S.FND_TABLES T JOIN "
        "(SELECT TABLE_NAME, MAX(TABLE_ID) AS TABLE_ID FROM S.FND_TABLES GROUP BY TABLE_NAME) M ON "
        "M.TABLE_NAME=T.TABLE_NAME AND M.TABLE_ID=T.TABLE_ID",
        "CREATE TEMP TABLE V (APPLICATION_ID INTEGER, TABLE_ID INTEGER, PRIMARY_KEY_ID INTEGER, PRIMARY KEY "
        "(APPLICATION_ID, TABLE_ID))",
        "INSERT INTO V SELECT APPLICATION_ID, TABLE_ID, MAX(PRIMARY_KEY_ID) FROM S.FND_PRIMARY_KEYS WHERE "
        "PRIMARY_KEY_NAME LIKE '%_PK' GROUP BY APPLICATION_ID, TABLE_ID",
        "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')",
        "INSERT OR IGNORE INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS,DD_ORIGIN) SELECT "
        "DISTINCT " + type + ",C.COLUMN_TYPE," + width + ",COALESCE(C.SCALE,0),'E' FROM S.FND_COLUMNS C",
        "INSERT OR IGNORE INTO DD_DATAELEMENT (DD_DATAELEMENTNAME,DD_DOMAINNAME,DD_ORIGIN) SELECT DD_DOMAINNAME,"
        "DD_DOMAINNAME,'E' FROM DD_DOMAIN",
        "INSERT OR IGNORE INTO DD_TABLE (DD_TABLENAME,PHYSICAL_TABLENAME,DD_TABLETYPE,TEMP_EXTRACT_INFO1,"
        "TEMP_EXTRACT_INFO2,TECH_DESC) SELECT TABLE_NAME,TABLE_NAME,'T',TABLE_ID,APPLICATION_ID,'ApplID = ' || "
        "APPLICATION_ID || char(13,10) || 'TableID = ' || TABLE_ID FROM " + kept + " ORDER BY 1",
        "INSERT OR IGNORE INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT TABLE_NAME,'E',"
        "TABLE_NAME,DESCRIPTION FROM " + kept + " ORDER BY 1",
        "INSERT OR IGNORE INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DATAELEMENTNAME,"
        "TECH_DESC) SELECT T.TABLE_NAME,C.COLUMN_NAME,C.COLUMN_SEQUENCE,CASE WHEN PKC.COLUMN_ID IS NULL THEN 'N' ELSE "
        "'Y' END,CASE WHEN C.NULL_ALLOWED_FLAG='N' THEN 'Y' ELSE 'N' END," + type +
            ",'ApplID = ' || C.APPLICATION_ID || char(13,10) || 'TableID = ' || C.TABLE_ID FROM S.FND_COLUMNS C JOIN " +
            kept + " T ON T.APPLICATION_ID=C.APPLICATION_ID AND T.TABLE_ID=C.TABLE_ID LEFT JOIN " + pk +
            " V ON V.APPLICATION_ID=C.APPLICATION_ID AND V.TABLE_ID=C.TABLE_ID LEFT JOIN S.FND_PRIMARY_KEY_COLUMNS PKC "
            "ON PKC.APPLICATION_ID=V.APPLICATION_ID AND PKC.TABLE_ID=V.TABLE_ID AND "
            "PKC.PRIMARY_KEY_ID=V.PRIMARY_KEY_ID AND PKC.COLUMN_ID=C.COLUMN_ID ORDER BY 1,2",
        "INSERT OR IGNORE INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) SELECT "
        "T.TABLE_NAME,C.COLUMN_NAME,'E',C.COLUMN_NAME,C.DESCRIPTION FROM S.FND_COLUMNS C JOIN " + kept +
            " T ON T.APPLICATION_ID=C.APPLICATION_ID AND T.TABLE_ID=C.TABLE_ID ORDER BY 1,2",
        "INSERT OR IGNORE INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT DD_TABLENAME,'$PK_' || "
        "DD_TABLENAME,'P' FROM DD_FIELD WHERE KEY_FLAG='Y' GROUP BY DD_TABLENAME",
        "INSERT OR IGNORE INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) SELECT "
        "DD_TABLENAME,'$PK_' || DD_TABLENAME,POSIT,DD_FIELDNAME,'N' FROM DD_FIELD WHERE KEY_FLAG='Y'",
        "INSERT OR IGNORE INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT T.TABLE_NAME,I.INDEX_NAME,"
        "CASE I.UNIQUENESS WHEN 'Y' THEN 'A' ELSE 'I' END FROM S.FND_INDEXES I JOIN " + kept +
            " T ON T.APPLICATION_ID=I.APPLICATION_ID AND T.TABLE_ID=I.TABLE_ID",
        "INSERT OR IGNORE INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) SELECT "
        "T.TABLE_NAME,I.INDEX_NAME,IC.COLUMN_SEQUENCE,C.COLUMN_NAME,'N' FROM S.FND_INDEX_COLUMNS IC JOIN "
        "S.FND_INDEXES I ON I.APPLICATION_ID=IC.APPLICATION_ID AND I.TABLE_ID=IC.TABLE_ID AND I.INDEX_ID=IC.INDEX_ID "
        "JOIN " + kept +
            " T ON T.APPLICATION_ID=IC.APPLICATION_ID AND T.TABLE_ID=IC.TABLE_ID JOIN S.FND_COLUMNS C ON "
            "C.APPLICATION_ID=IC.APPLICATION_ID AND C.TABLE_ID=IC.TABLE_ID AND C.COLUMN_ID=IC.COLUMN_ID",
        "INSERT OR IGNORE INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,"
        "DD_RELATTYPE,DD_CARDINALITY,DD_ORIGIN,TEMP_EXTRACT_INFO1) SELECT F.FOREIGN_KEY_ID,P.TABLE_NAME,C.TABLE_NAME,"
        "'N','ZM','E',F.FOREIGN_KEY_ID FROM S.FND_FOREIGN_KEYS F JOIN " + kept +
            " C ON C.APPLICATION_ID=F.APPLICATION_ID AND C.TABLE_ID=F.TABLE_ID JOIN " + kept +
            " P ON P.APPLICATION_ID=F.PRIMARY_KEY_APPLICATION_ID AND P.TABLE_ID=F.PRIMARY_KEY_TABLE_ID JOIN " + pk +
            " V ON V.APPLICATION_ID=F.PRIMARY_KEY_APPLICATION_ID AND V.TABLE_ID=F.PRIMARY_KEY_TABLE_ID AND "
            "V.PRIMARY_KEY_ID=F.PRIMARY_KEY_ID",
        "INSERT OR IGNORE INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
        "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) SELECT R.DD_RELATIONSHIP_ID,FKC.FOREIGN_KEY_SEQUENCE,"
        "R.DD_PARENT_TABLENAME,PC.COLUMN_NAME,R.DD_CHILD_TABLENAME,CC.COLUMN_NAME FROM DD_RELATIONSHIP R JOIN "
        "S.FND_FOREIGN_KEYS F ON F.FOREIGN_KEY_ID=R.DD_RELATIONSHIP_ID JOIN S.FND_FOREIGN_KEY_COLUMNS FKC ON "
        "FKC.APPLICATION_ID=F.APPLICATION_ID AND FKC.TABLE_ID=F.TABLE_ID AND FKC.FOREIGN_KEY_ID=F.FOREIGN_KEY_ID JOIN "
        "S.FND_COLUMNS CC ON CC.APPLICATION_ID=FKC.APPLICATION_ID AND CC.TABLE_ID=FKC.TABLE_ID AND "
        "CC.COLUMN_ID=FKC.COLUMN_ID JOIN S.FND_PRIMARY_KEY_COLUMNS PKC ON "
        "PKC.APPLICATION_ID=F.PRIMARY_KEY_APPLICATION_ID AND PKC.TABLE_ID=F.PRIMARY_KEY_TABLE_ID AND "
        "PKC.PRIMARY_KEY_ID=F.PRIMARY_KEY_ID AND PKC.PRIMARY_KEY_SEQUENCE=FKC.FOREIGN_KEY_SEQUENCE JOIN "
        "S.FND_COLUMNS PC ON PC.APPLICATION_ID=PKC.APPLICATION_ID AND PC.TABLE_ID=PKC.TABLE_ID AND "
        "PC.COLUMN_ID=PKC.COLUMN_ID",
        "INSERT OR IGNORE INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,HAS_CHILDNODES,"
        "HAS_TREENODE_TABLES,HAS_TREENODE_VIEWS,TEMP_EXTRACT_INFO1) SELECT 1,A.APPLICATION_ID + 1,1,'N','N','N',"
        "A.APPLICATION_SHORT_NAME FROM S.FND_APPLICATION A WHERE EXISTS (SELECT 1 FROM S.FND_TABLES T WHERE "
        "T.APPLICATION_ID=A.APPLICATION_ID)",
        "INSERT OR IGNORE INTO DD_TREENODE_DESC (DD_TREE_ID,DD_TREENODE_ID,DD_LANGUAGE_ID,SHORT_DESC) SELECT 1,"
        "N.DD_TREENODE_ID,'E',N.TEMP_EXTRACT_INFO1 || ' / ' || L.APPLICATION_NAME FROM DD_TREENODE N JOIN "
        "S.FND_APPLICATION_TL L ON L.APPLICATION_ID=N.DD_TREENODE_ID - 1 AND L.LANGUAGE='US'",
        "INSERT OR IGNORE INTO DD_TREENODE_TABLE (DD_TREE_ID,DD_TREENODE_ID,DD_TABLENAME) SELECT 1,"
        "T.APPLICATION_ID + 1,T.TABLE_NAME FROM S.FND_TABLES T",
    };
    // The repository's secondary indexes are built once after the copy (as the field step does), not
    // row by row; the keys stay for INSERT OR IGNORE, and the large copies arrive in key order.
    std::vector<std::string> indexes;
    // Both lists are filled before anything is dropped: the index definitions are gone from
    // sqlite_master after the DROP, so their SQL must be saved first.
    std::vector<std::string> drops;
    {
        // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE have no sql text and cannot
        // be dropped, hence the NULL test. The XPK indexes are left in place as well. The inner
        // block ends the cursor before the first DROP INDEX, which SQLite refuses while a
        // statement is still reading.
        DacSQLiteCursor st(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT "
                                              "NULL AND tbl_name LIKE 'DD_%' AND name NOT LIKE 'XPK%'"));
        while (st.Next()) {
            drops.push_back("DROP INDEX \"" + st.Utf8(0).toByteArray().toStdString() + '"');
            indexes.push_back(st.Utf8(1).toByteArray().toStdString());
        }
    }
    for (const std::string& sql : drops)
        FloorExec(db, sql);
    for (const std::string& sql : copies)
        FloorExec(db, sql);
    // The saved CREATE statements run unchanged and still inside the transaction, so the
    // repository ends with the same indexes it started with and their cost is part of the floor.
    for (const std::string& sql : indexes)
        FloorExec(db, sql);
    FloorExec(db, "COMMIT");
    const double seconds = t.elapsed() / 1000.0;
    // Rows are counted after the time is taken, so the count costs the floor nothing.
    ARows = RepoTableRows(db);
    return seconds;
}

} // namespace

// Runs the extraction first and the floor second, each into its own repository but from the same
// source. Returns 2 for wrong arguments, 1 when the set-up, a check or the extraction fails, and 0
// otherwise.
int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // Line buffering shows each finished line at once even when the output goes to a pipe or file.
    // It has to be set before anything is written to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // QApplication chooses its platform plugin while it is constructed, so the variable must be
    // set before that. A value already given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, repo;
    const QStringList args = app.arguments();
    // Options come in pairs of name and value, hence the step of two. If one is repeated, the last
    // value wins.
    for (int i = 1; i < args.size(); i += 2) {
        const QString& a = args.at(i);
        // The length test comes first, so a lone "--repo" at the end leads to the usage text and
        // args.at(i + 1) below stays within the list.
        if (i + 1 >= args.size() || (a != QLatin1String("--source") && a != QLatin1String("--repo"))) {
            std::fprintf(stderr, "usage: bench_ebs_extract [--source FILE] [--repo FILE]\n");
            return 2;
        }
        (a == QLatin1String("--source") ? source : repo) = QFileInfo(args.at(i + 1)).absoluteFilePath();
    }
    // The folder is deleted with this object at the end of main, along with the generated source,
    // the floor's repository and, without --repo, the extracted one. It must therefore outlive all
    // use of those files.
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath("ebssource.sqlite");
        // The counts here are plain text, while the real ones are the defaults of SyntheticSize; a
        // change there has to be repeated in this message.
        std::printf("generating a synthetic source of 50000 tables / 1000000 columns / 20000 foreign keys ...\n");
        std::fflush(stdout);
        QElapsedTimer g;
        g.start();
        ebssource::GenerateSynthetic(source.toStdString(), ebssource::SyntheticSize{});
        std::printf("generated in %.1f s\n", g.elapsed() / 1000.0);
    }
    if (repo.isEmpty())
        repo = dir.filePath("repo.sqlite");

    TTalvexRepoSetting s;
    s.Name = QStringLiteral("E-Business Suite Bench");
    s.ERPType = TERPType::ERPTypeORAEBS;
    s.SourceDBConnectionDefName = "EBSSRC";
    // The floor gets a file of its own: in the repository filled by the extraction, its INSERT OR
    // IGNORE statements would skip the existing keys and measure almost no writing.
    const QString floorRepo = dir.filePath("floor.sqlite");
    TBenchExtractRepository target;
    if (!target.Create(dir.path(), s, repo, source, floorRepo))
        return 1;
    RegisterExtractORAEBSClasses();

    TTimedExtractor<TExtractorORAEBS> e;
    // Language E is also the one the floor writes its descriptions under, so both sides fill the
    // same language.
    e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    QString err;
    // The second check runs only if the first passes, so err holds the message of the one that
    // failed.
    if (!e.ExtractorStepsCheck(err) || !e.ExtractLanguagesCheck(err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    // Only RunExtract is timed; generating the source, creating the repositories and the checks
    // are already done.
    QElapsedTimer total;
    total.start();
    const bool ok = e.RunExtract();
    const double seconds = total.elapsed() / 1000.0;
    if (!ok) {
        PrintExtractErrors(e);
        return 1;
    }
    PrintStepTimes(e);
    // The repository is closed before its rows are counted through the file.
    target.Dm->DBRepoClose();
    const qint64 rows = RepoFileTableRows(repo);
    // Peak memory is read before the floor runs, so the floor's own use cannot raise the figure.
    std::printf("total %.2f s, %lld rows written, %.0f rows/s, peak memory %ld MB\n", seconds,
                static_cast<long long>(rows), rows / seconds, PeakMemoryMB());
    qint64 floorRows = 0;
    const double floor = Floor(floorRepo, source, floorRows);
    std::printf("floor (INSERT ... SELECT) %.2f s, %lld rows, %.0f rows/s\n", floor, static_cast<long long>(floorRows),
                floorRows / floor);
    // Higher is better: a floor of 30 s against an extraction of 60 s prints 0.500, and 1.000
    // would mean the extraction is as fast as the plain copy.
    std::printf("ratio %.3f\n", floor / seconds);
    return 0;
}
