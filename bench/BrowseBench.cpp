// A timed command-line run: bench_browse [tables] [folder] (offscreen).
// Generates a repository of <tables> tables (default 100,000) with 20 fields each plus one table of 500
// fields (about 2,000,000 fields), in two languages, with SQL into a repository created from the
// program's scripts; then times what the user waits for in the browser:
//   - the model overview's first search by name pattern until its first rows and record count show,
//   - the table details of the 500-field table until its fields list is filled,
//   - the next page of a scroll over the whole tables list,
// and prints the query plan of every statement, failing when one scans a repository table.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "BenchRepository.h"
#include "TalvexPoolObj.h"
#include "database/kwDBRepositoryMgr.h"
#include "overview/fSelectLists.h"
#include "details/fTableDetail.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "settings/TalvexRepoSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Fills the empty repository with set-based SQL, so the data is the same for the same table count.
// A field's data element and domain come from one number: for the table with rowid 3, field 5
// gives 3 * 7 + 5 = 26, so DE00026 and DOM00026, the very domain that DE00026 was given. With
// ATables = 100,000 this makes 100,000 * 20 + 480 = 2,000,480 fields.
void Generate(TADxConnectionKW& con, int ATables)
{
    // The count goes into the SQL as text, in three roles: the bound of the recursion, the modulus
    // that gives the last table TAB000000 as its parent, and the offset that keeps the 50 extra
    // relationship ids (n + 11 to n + 60) clear of the ids taken from the table rowids.
    const QString n = QString::number(ATables);
    const QStringList sql = {
        "PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF", "BEGIN",
        "INSERT INTO DD_LANGUAGE VALUES ('E', 'English'), ('D', 'Deutsch')",
        "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('ERPTYPE', 'SAP')",
        "INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_DATATYPE, DD_DATATYPE_ERP, DATA_LENGTH, DATA_DECIMALS) "
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 4999) "
        "SELECT printf('DOM%05d', i), 'S', 'CHAR', 1 + i % 40, 0 FROM c",
        "INSERT INTO DD_DOMAIN_DESC (DD_DOMAINNAME, DD_LANGUAGE_ID, SHORT_DESC) "
        "SELECT DD_DOMAINNAME, L.DD_LANGUAGE_ID, 'Domain ' || DD_DOMAINNAME FROM DD_DOMAIN, DD_LANGUAGE L",
        "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME) "
        "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 49999) "
        "SELECT printf('DE%05d', i), printf('DOM%05d', i % 5000) FROM c",
        "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC, LONG_DESC) "
        "SELECT DD_DATAELEMENTNAME, L.DD_LANGUAGE_ID, 'Data element ' || DD_DATAELEMENTNAME, "
        "'Long text of data element ' || DD_DATAELEMENTNAME FROM DD_DATAELEMENT, DD_LANGUAGE L",
        "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME, NUMBER_OF_PARENT_TABLES, "
        "NUMBER_OF_CHILD_TABLES) WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " + n +
            " - 1) SELECT printf('TAB%06d', i), 'T', printf('TAB%06d', i), 1, i % 3 FROM c",
        "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT DD_TABLENAME, L.DD_LANGUAGE_ID, "
        "CASE L.DD_LANGUAGE_ID WHEN 'E' THEN 'Table ' ELSE 'Tabelle ' END || DD_TABLENAME FROM DD_TABLE, DD_LANGUAGE L",
        // 20 fields per table, and 500 for the first table.
        "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME, DD_DOMAINNAME) "
        "WITH RECURSIVE f(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM f WHERE j < 500) "
        "SELECT T.DD_TABLENAME, printf('FLD%03d', f.j), f.j, CASE WHEN f.j <= 2 THEN 'Y' ELSE 'N' END, 'N', "
        "printf('DE%05d', (T.rowid * 7 + f.j) % 50000), printf('DOM%05d', ((T.rowid * 7 + f.j) % 50000) % 5000) "
        "FROM DD_TABLE T, f WHERE f.j <= CASE WHEN T.DD_TABLENAME = 'TAB000000' THEN 500 ELSE 20 END",
        "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) "
        "SELECT DD_TABLENAME, DD_FIELDNAME, L.DD_LANGUAGE_ID, 'Field ' || DD_FIELDNAME FROM DD_FIELD, DD_LANGUAGE L",
        "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) SELECT DD_TABLENAME, DD_TABLENAME || '~0', 'P' "
        "FROM DD_TABLE",
        "INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, DD_FIELDNAME, DESCENDING) "
        "SELECT DD_TABLENAME, DD_TABLENAME || '~0', POSIT, DD_FIELDNAME, 'N' FROM DD_FIELD WHERE KEY_FLAG = 'Y'",
        // Each table a child of the next one; the 500-field table a child of 50 tables.
        "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
        "DD_CARDINALITY, DD_ORIGIN) SELECT T.rowid, printf('TAB%06d', T.rowid % " + n + "), T.DD_TABLENAME, 'N', 'ZM', 'E' "
        "FROM DD_TABLE T",
        "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
        "DD_CARDINALITY, DD_ORIGIN) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 50) "
        "SELECT " + n + " + 10 + i, printf('TAB%06d', i * 3), 'TAB000000', 'N', 'ZM', 'E' FROM c",
        "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
        "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) SELECT DD_RELATIONSHIP_ID, 1, DD_PARENT_TABLENAME, 'FLD001', "
        "DD_CHILD_TABLENAME, printf('FLD%03d', 3 + DD_RELATIONSHIP_ID % 18) FROM DD_RELATIONSHIP",
        "INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC) "
        "SELECT DD_RELATIONSHIP_ID, L.DD_LANGUAGE_ID, 'Relationship' FROM DD_RELATIONSHIP, DD_LANGUAGE L",
        "COMMIT", "ANALYZE"};
    for (const QString& s : sql)
        BenchExec(con, s);
}

// Takes the vector by value, so sorting leaves the caller's times in run order. It must not be
// empty. Five values give index 2, the true middle; an even count would give the upper of the two
// middle ones.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

// Exit code 0 means that no checked statement scans a repository table; the measured times are
// only printed and never decide the result.
int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An argument that is not a number becomes 0 in atoi and is then raised to 100; the default
    // applies only when the argument is absent.
    const int tables = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    QTemporaryDir tmp;
    // The temporary folder is deleted with tmp at the end of main, while a folder given by the
    // caller keeps browse.db for a later look.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    try {
        // The program's application component, which the datasets and controls read their options from.
        TApplicationSkemaKW appl;
        appl.Loaded();
        // Deletes a browse.db left in the folder by an earlier run before creating the new one.
        TBenchRepository repo(folder + QStringLiteral("/browse.db"));
        std::unique_ptr<TSchemabankKW>& bank = repo.Bank;
        TTalvexRepoSetting& setting = repo.Setting;
        TADxConnectionKW& con = repo.Con;
        QElapsedTimer gen;
        // Starts after the repository's creation, so the printed time covers Generate, its ANALYZE
        // included, and the counting query below.
        gen.start();
        Generate(con, tables);
        TADxQueryKW count;
        count.SetConnection(&con);
        count.SetSQLText(QStringLiteral("SELECT (SELECT COUNT(*) FROM DD_TABLE), (SELECT COUNT(*) FROM DD_FIELD)"));
        count.Open();
        std::printf("repository: %s tables, %s fields, 2 languages, generated in %.1f s\n",
                    qPrintable(count.Fields()[0].AsString()), qPrintable(count.Fields()[1].AsString()),
                    gen.elapsed() / 1000.0);
        count.Close();

        TMetaSourceKW source;
        source.SetSchemabank(bank.get());
        // Opened once and shared by all runs, so its cost is in none of the measured times.
        source.Open();
        const TBrowseLanguageKW lang{true, QStringLiteral("E")};
        const TDetailLanguageKW dlang{true, QStringLiteral("E")};
        const int runs = 5;
        std::vector<double> search, details, page;
        int scans = 0;
        // Each run adds one value to each of the three vectors. Plans are printed in the first run
        // only, after its time is stored, so they neither distort a measurement nor count a scan
        // five times.
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            // 1. First search by name pattern: query open, first rows read, record labels.
            t.start();
            {
                TSelectListsKW lists(source, lang);
                lists.SetRecordLimit(TSelectPageKW::Tables, 0);
                // The pattern changes with the run, TAB01% to TAB05%, so no run repeats the search
                // of the one before. With 100,000 tables each matches 10,000 names; TAB01% needs
                // at least 10,001 tables to find a row.
                TSelectListsKW::SetCriterion(lists.qbeV_DD_Table, QStringLiteral("DD_TABLENAME"),
                                             TSQLCompOperator::SQLCompOp_Like, QStringLiteral("TAB0%1%").arg(r + 1));
                lists.Search(TSelectPageKW::Tables);
                TQueryKW& q = lists.qryV_DD_Table;
                int rows = 0;
                for (q.First(); !q.Eof() && rows < 50; q.Next())
                    ++rows;
                QString c, l;
                lists.RecordLabels(TSelectPageKW::Tables, c, l);
                search.push_back(t.nsecsElapsed() / 1e6);
                if (r == 0) {
                    std::printf("search 'TAB01%%': %d first rows, %s\n", rows, qPrintable(c));
                    scans += PrintPlan(con, q.SQLText());
                }
            }
            // 2. Table details of the 500-field table: read and the fields list filled.
            t.restart();
            {
                TfrmTableDetail frm;
                // The form lives on the stack, so Qt must not delete it when it closes.
                frm.setAttribute(Qt::WA_DeleteOnClose, false);
                frm.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("TAB000000"), dlang), dlang);
                details.push_back(t.nsecsElapsed() / 1e6);
                if (r == 0) {
                    std::printf("table details: %d fields, %d relationships\n", frm.lvField->topLevelItemCount(),
                                int(frm.V_DD_Table()->Relationships.size()));
                    // The result is dropped so that the list taken below holds the statements of
                    // the second, untimed load and of the view list, not those of earlier work.
                    TakeDetailStatements();
                    frm.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("TAB000000"), dlang), dlang);
                    // A copy, so that reading the view list leaves the form's own table object as
                    // it is.
                    TTableDetailKW viewsOf = *frm.V_DD_Table();
                    viewsOf.InitViewList(dlang);
                    for (const QString& s : TakeDetailStatements())
                        scans += PrintPlan(con, s);
                }
                TakeDetailStatements();
            }
            // 3. The next page of a scroll over all tables: the rows after those fetched at open.
            {
                TSelectListsKW lists(source, lang);
                lists.SetRecordLimit(TSelectPageKW::Tables, 0);
                lists.Search(TSelectPageKW::Tables);
                TQueryKW& q = lists.qryV_DD_Table;
                const int rowset = q.RowsetSize();
                // Each run starts one page further on: with a rowset of 50, the first run moves to
                // record 50 and the third to 150.
                q.SetRecNo(rowset * (r + 1));
                // Restarted here so that the search and the move to the start position are left
                // out of the page's time.
                t.restart();
                // The Eof test ends the page early when the table list is shorter than the pages
                // asked for.
                for (int i = 0; i < rowset && !q.Eof(); ++i)
                    q.Next();
                page.push_back(t.nsecsElapsed() / 1e6);
                if (r == 0) {
                    std::printf("scroll: pages of %d rows\n", rowset);
                    scans += PrintPlan(con, q.SQLText());
                }
            }
        }
        std::printf("first search by name pattern: %.1f ms (median of %d)\n", Median(search), runs);
        std::printf("table details of a 500-field table: %.1f ms\n", Median(details));
        std::printf("next page of a scroll: %.2f ms\n", Median(page));
        std::printf("statements scanning a repository table: %d\n", scans);
        source.Close();
        con.Close();
        return scans == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_browse: %s\n", e.what());
        return 1;
    }
}
