// A timed command-line run: bench_modelexport [tables] [folder].
// Generates a repository of <tables> tables (default 5,000) with 20 fields, a primary key and a second
// index each, in two languages, every table the child of another through a non-identifying relationship
// and all of them in one subject area; then times
//   - what a table object reads of its own (fields with data element and domain, parent relationships
//     with their items, indexes with their items: four statements whatever their number),
//   - the whole export of the subject area into a CSV model file,
// and prints the query plan of every statement of the reading, failing when one scans a repository table.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "ERPModelExport.h"
#include "TalvexObj.h"
#include "BenchRepository.h"
#include "TalvexPoolObj.h"
#include "TalvexViewObj.h"
#include "database/kwDBRepositoryMgr.h"
#include "connections/kwADx.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "settings/TalvexRepoSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Fills a repository that has the schema but no rows yet, with each table produced by one
// set-based statement. ATables must be at least 1, since the parent of a relationship is computed
// modulo that number; main passes 100 or more.
void Generate(TADxConnectionKW& con, int ATables)
{
    // The count is spliced in as text at two places: the end of the table sequence and the modulus
    // that picks each parent.
    const QString n = QString::number(ATables);
    const QStringList sql = {
        "PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF", "BEGIN",
        "INSERT INTO DD_LANGUAGE VALUES ('E', 'English'), ('D', 'Deutsch')",
        "INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_DATATYPE, DD_DATATYPE_ERP, DATA_LENGTH, DATA_DECIMALS) "
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 499) "
        "SELECT printf('DOM%05d', i), 'S', 'CHAR', 1 + i % 40, 0 FROM c",
        "INSERT INTO DD_DOMAIN_DESC (DD_DOMAINNAME, DD_LANGUAGE_ID, SHORT_DESC, LOGICAL_UNIQUENAME) "
        "SELECT DD_DOMAINNAME, L.DD_LANGUAGE_ID, 'Domain ' || DD_DOMAINNAME, 'Domain ' || DD_DOMAINNAME "
        "FROM DD_DOMAIN, DD_LANGUAGE L",
        "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME) "
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 4999) "
        "SELECT printf('DE%05d', i), printf('DOM%05d', i % 500) FROM c",
        "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC, LONG_DESC) "
        "SELECT DD_DATAELEMENTNAME, L.DD_LANGUAGE_ID, 'Data element ' || DD_DATAELEMENTNAME, "
        "'Long text of data element ' || DD_DATAELEMENTNAME FROM DD_DATAELEMENT, DD_LANGUAGE L",
        "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME) WITH RECURSIVE c(i) AS "
        "(SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " + n + " - 1) "
        "SELECT printf('TAB%06d', i), 'T', printf('TAB%06d', i) FROM c",
        "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC, LOGICAL_UNIQUENAME) SELECT DD_TABLENAME, "
        "L.DD_LANGUAGE_ID, 'Table ' || DD_TABLENAME, 'Table ' || DD_TABLENAME FROM DD_TABLE, DD_LANGUAGE L",
        "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME, DD_DOMAINNAME) "
        "WITH RECURSIVE f(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM f WHERE j < 20) "
        "SELECT T.DD_TABLENAME, printf('FLD%03d', f.j), f.j, CASE WHEN f.j <= 2 THEN 'Y' ELSE 'N' END, 'N', "
        "printf('DE%05d', (T.rowid * 7 + f.j) % 5000), printf('DOM%05d', ((T.rowid * 7 + f.j) % 5000) % 500) "
        "FROM DD_TABLE T, f",
        "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC, LOGICAL_UNIQUENAME) "
        "SELECT DD_TABLENAME, DD_FIELDNAME, L.DD_LANGUAGE_ID, 'Field ' || DD_FIELDNAME, 'Field ' || DD_FIELDNAME "
        "FROM DD_FIELD, DD_LANGUAGE L",
        "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) SELECT DD_TABLENAME, DD_TABLENAME || '~0', 'P' "
        "FROM DD_TABLE UNION ALL SELECT DD_TABLENAME, DD_TABLENAME || '~1', 'I' FROM DD_TABLE",
        "INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, DD_FIELDNAME, DESCENDING) "
        "SELECT DD_TABLENAME, DD_TABLENAME || '~0', POSIT, DD_FIELDNAME, 'N' FROM DD_FIELD WHERE KEY_FLAG = 'Y' "
        "UNION ALL SELECT DD_TABLENAME, DD_TABLENAME || '~1', 1, 'FLD005', 'N' FROM DD_TABLE",
        "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
        "DD_CARDINALITY, DD_ORIGIN) SELECT T.rowid, printf('TAB%06d', T.rowid % " + n + "), T.DD_TABLENAME, 'N', 'ZM', 'E' "
        "FROM DD_TABLE T",
        "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
        "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) SELECT DD_RELATIONSHIP_ID, 1, DD_PARENT_TABLENAME, 'FLD001', "
        "DD_CHILD_TABLENAME, 'FLD006' FROM DD_RELATIONSHIP UNION ALL SELECT DD_RELATIONSHIP_ID, 2, DD_PARENT_TABLENAME, "
        "'FLD002', DD_CHILD_TABLENAME, 'FLD007' FROM DD_RELATIONSHIP",
        "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (1, 'All')",
        "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) SELECT 1, DD_TABLENAME FROM DD_TABLE",
        "COMMIT", "ANALYZE"};
    // One by one and in list order. With the first table at rowid 1, its first field gets element
    // (1 * 7 + 1) % 5000 = 8, that is DE00008 and DOM00008, the same domain the element itself
    // has. Its parent is table 1 % n, TAB000001, while the last table, at rowid n, gets n % n = 0,
    // TAB000000. The relationships therefore form one closed ring in which each table is parent
    // once and child once.
    for (const QString& s : sql)
        BenchExec(con, s);
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    QCoreApplication app(argc, argv);
    // At least 100 tables are generated. atoi gives 0 for text that is no number, so both "50" and
    // "abc" end up at 100.
    const int tables = argc > 1 ? std::max(100, atoi(argv[1])) : 5000;
    QTemporaryDir tmp;
    // A folder given on the command line keeps the database and the model file after the run; the
    // temporary one is removed with tmp. Because tmp is declared outside the try block, it
    // outlives the repository object that has its file open in there.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    try {
        TBenchRepository repo(folder + QStringLiteral("/modelexport.db"));
        std::unique_ptr<TSchemabankKW>& bank = repo.Bank;
        TTalvexRepoSetting& setting = repo.Setting;
        TADxConnectionKW& con = repo.Con;
        QElapsedTimer t;
        t.start();
        Generate(con, tables);
        std::printf("repository: %d tables of 20 fields, 2 indexes and 1 parent relationship each, 2 languages, "
                    "generated in %.1f s\n", tables, t.elapsed() / 1000.0);
        // Two languages: listings are in the current one.
        SetTalvexListLanguage([] { return QStringLiteral("E"); });
        ERPModelExportEnvironment().TempMetaFolder = folder + QStringLiteral("/Mta");
        ERPModelExportEnvironment().TemplateFolder = folder;
        // Stands in for a real source database: each domain becomes a VARCHAR2 of its own length,
        // whatever its data type. DOM00007 was generated with length 1 + 7 % 40 = 8 and so gives
        // VARCHAR2(8).
        TDomainGenERP::SourceDBTypeResolver() = [](const TDomainGenERP& ADom) {
            return QStringLiteral("VARCHAR2(%1)").arg(ADom.Len());
        };

        // 1. A table reading what belongs to it, over 1,000 tables spread over the repository.
        const int reads = std::min(1000, tables);
        // Totals over all reads, which also serve as a check. Each table was generated with 20
        // fields and 3 index items (two in ~0, one in ~1), so 1,000 reads should show 20,000 and
        // 3,000. A higher count would suggest that rows of both languages come back.
        int fields = 0, items = 0;
        t.restart();
        for (int i = 0; i < reads; ++i) {
            // A new object for each table, so that nothing read for the previous one is left in
            // its lists. Its construction and destruction are part of the measured time.
            TV_DD_Table table;
            // The integer step tables / reads spreads the names: 5,000 tables give step 5 and
            // TAB000000, TAB000005 up to TAB004995. Up to 1,999 tables the step is 1 and the reads
            // cover the first names without gaps. The six digits must match the printf pattern in
            // Generate, or the name is not found.
            table.ReadByName(QStringLiteral("TAB%1").arg(i * (tables / reads), 6, 10, QLatin1Char('0')),
                             QStringLiteral("E"));
            table.DBReadAllRelatedObjects(true, nullptr);
            fields += table.V_FieldList.Count();
            for (TV_DD_Index* index : table.V_IndexList)
                items += index->V_DD_IndexItemList.Count();
        }
        // Taken before anything is printed. Nanoseconds are divided by 1e6 for milliseconds and
        // then by the number of tables read.
        const double perTable = t.nsecsElapsed() / 1e6 / reads;
        std::printf("table reads: %d tables, %d fields, %d index items, %.3f ms per table\n", reads, fields, items,
                    perTable);

        // Adds up what PrintPlan returns for each statement. The sum is judged only at the end, so
        // a scan does not keep the export from running and printing its figures.
        int scans = 0;
        // These are literal copies, not taken from the reading code, so a query changed there has
        // to be changed here as well or the check covers an outdated statement. The IN lists carry
        // one or two placeholders as samples of lists of varying length.
        for (const char* s : {
                 "SELECT * FROM V_DD_FIELD_EXT WHERE FI_DD_TABLENAME = :A AND FI_DD_LANGUAGE_ID = :B ORDER BY FI_POSIT",
                 "SELECT * FROM V_DD_INDEX WHERE DD_TABLENAME = :A AND DD_LANGUAGE_ID = :B ORDER BY DD_INDEXNAME",
                 "SELECT * FROM V_DD_INDEXITEM WHERE DD_TABLENAME = :TBL AND DD_INDEXNAME IN (:N0,:N1) "
                 "AND DD_LANGUAGE_ID = :LANG ORDER BY DD_INDEXNAME, POSIT",
                 "SELECT * FROM V_DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = :A AND DD_LANGUAGE_ID = :B "
                 "ORDER BY DD_RELATIONSHIP_ID",
                 "SELECT * FROM V_DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID IN (:N0) AND DD_LANGUAGE_ID = :LANG "
                 "ORDER BY DD_RELATIONSHIP_ID, POSIT",
                 "SELECT DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE FROM DD_RELATIONSHIP "
                 "WHERE DD_PARENT_TABLENAME = :TBL ORDER BY DD_RELATIONSHIP_ID",
                 "SELECT DISTINCT DD_VIEWTYPE, DD_VIEWNAME FROM DD_VIEWFIELD WHERE DD_TABLENAME=:P_DD_TABLENAME "
                 "ORDER BY DD_VIEWTYPE, DD_VIEWNAME",
                 "SELECT * FROM DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID = :ID ORDER BY POSIT"})
            scans += PrintPlan(con, QString::fromLatin1(s));

        // 2. The whole subject area into a CSV model file.
        TERPModelExport ex;
        ex.TargetFileName = folder + QStringLiteral("/model.csv");
        t.restart();
        // 1 is the ID of the subject area "All", to which Generate assigned every table, so the
        // export covers the whole repository.
        ex.BuildAndExportModel({1}, TERPModelExportTargetType::erp_modexp_targettype_CSV);
        const double exportSecs = t.elapsed() / 1000.0;
        std::printf("export: %d entities, %d attributes, %d relationships into CSV in %.1f s%s\n",
                    ex.NoOfEntitiesExported(), ex.NoOfAttributesExported(), ex.NoOfRelationshipsExported(), exportSecs,
                    ex.HasErrorsInLog() ? " (with errors in the log)" : "");
        for (int i = 0; i < ex.LogTreeMessageList().LogTreeMessagesCount(); ++i) {
            const TLogTreeMessageKW* m = ex.LogTreeMessageList().LogTreeMessages(i);
            // Relies on the order of the result values: only entries ranked above a warning are
            // printed, so warnings do not appear here.
            if (m->LogResult() > TLogTreeMessageResultKW::ltrWarning)
                std::printf("  log: %s: %s\n", qPrintable(m->LogTitle()), qPrintable(m->LogMessage().join(u' ')));
        }
        // Both hooks are set from outside any object of this block, so they are taken back before
        // the connection closes and the repository object goes.
        SetTalvexListLanguage(nullptr);
        TDomainGenERP::SourceDBTypeResolver() = nullptr;
        con.Close();
        // A scan fails the run even when the export succeeded, and this message takes precedence
        // over errors in the export's log. Either one gives exit code 1, so a calling script can
        // rely on the code alone.
        if (scans) {
            std::printf("FAILED: %d statement steps scan a repository table\n", scans);
            return 1;
        }
        return ex.HasErrorsInLog() ? 1 : 0;
    } catch (const std::exception& e) {
        // Errors from generating, reading or exporting arrive here as exceptions and end in the
        // same exit code 1 as the checks above.
        std::printf("FAILED: %s\n", e.what());
        return 1;
    }
}
