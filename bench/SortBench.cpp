// A timed command-line run: bench_sort [source rows] [tables] [folder] (offscreen).
// What a title click costs in the two grids that list the most rows, each sort followed by the record-count
// texts the window shows after the reopen:
//   - the source data of a table of <source rows> rows (default 1,000,000), record limit 2,500, sorted by a
//     column with an index and by one without,
//   - the database explorer's grid over V_DD_FIELD of a repository of <tables> tables (default 100,000) with
//     20 fields each in two languages (4,000,000 rows), record limit 5,000, sorted by a column without an index.
// Beside each the floor: the same statements stepped with plain sqlite3 up to the rows the grid shows first and
// the count, and the statements of the build before (the order without the limit, the count over the order),
// so that the figures before and after come from one run.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "BenchSQLiteFile.h"
#include "BenchRepository.h"
#include "ERPSourceDataQueries.h"
#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacStatement.h"
#include "datasets/kwDBTables.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kShownRows = 50; // the rows a grid reads at its first paint

void FillSource(const QString& AFile, int ARows)
{
    TBenchSQLiteFile file(AFile);
    sqlite3* db = file.Handle();
    BenchExec(db, QStringLiteral(
                      "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
                      "CREATE TABLE ZBIG (MANDT VARCHAR(3), DOCNR VARCHAR(10), POSNR VARCHAR(6), MATNR VARCHAR(18), "
                      "WERKS VARCHAR(4), NETWR DECIMAL(15,2), TEXT1 VARCHAR(40), PRIMARY KEY (MANDT, DOCNR, POSNR));"));
    BenchExec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ") +
                      QString::number(ARows) +
                      QStringLiteral(") INSERT INTO ZBIG SELECT '100', printf('%010d', i / 10), printf('%06d', (i % 10 "
                                     "+ 1) * 10), printf('%018d', (i * 7919) % 1000003), '1000', (i % 1000) * 12.25, "
                                     "'Item text ' || ((i * 104729) % 1000003) FROM n"));
    BenchExec(db, QStringLiteral("CREATE INDEX ZBIG_MATNR ON ZBIG (MATNR); COMMIT; ANALYZE;"));
}

void FillSourceDictionary(TADxConnectionKW& ACon)
{
    for (const char* s : {
             "INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) VALUES "
             "('MANDT','S','CLNT',3,0),('CHAR4','S','CHAR',4,0),('CHAR6','S','NUMC',6,0),('CHAR10','S','CHAR',10,0),"
             "('CHAR18','S','CHAR',18,0),('CHAR40','S','CHAR',40,0),('CURR','FL','CURR',15,2)",
             "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES ('ZBIG','T','ZBIG')",
             "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC) VALUES ('ZBIG','E','Items')",
             "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
             "('ZBIG','MANDT',1,'Y','Y','MANDT'),('ZBIG','DOCNR',2,'Y','Y','CHAR10'),('ZBIG','POSNR',3,'Y','Y','CHAR6'),"
             "('ZBIG','MATNR',4,'N','N','CHAR18'),('ZBIG','WERKS',5,'N','N','CHAR4'),('ZBIG','NETWR',6,'N','N','CURR'),"
             "('ZBIG','TEXT1',7,'N','N','CHAR40')",
             "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC) "
             "SELECT DD_TABLENAME, DD_FIELDNAME, 'E', DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME = 'ZBIG'"})
        BenchExec(ACon, QString::fromUtf8(s));
}

// A repository of ATables tables of 20 fields each, in two languages.
void FillFieldList(TADxConnectionKW& ACon, int ATables)
{
    const QString n = QString::number(ATables);
    for (const QString& s : {
             QStringLiteral("PRAGMA journal_mode = OFF"), QStringLiteral("PRAGMA synchronous = OFF"), QStringLiteral("BEGIN"),
             QStringLiteral("INSERT INTO DD_LANGUAGE VALUES ('E', 'English'), ('D', 'Deutsch')"),
             QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME) WITH RECURSIVE c(i) AS "
                            "(SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < ") +
                 n + QStringLiteral(" - 1) SELECT printf('TAB%06d', i), 'T', printf('TAB%06d', i) FROM c"),
             QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY) "
                            "WITH RECURSIVE f(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM f WHERE j < 20) "
                            "SELECT T.DD_TABLENAME, printf('FLD%03d', f.j), f.j, CASE WHEN f.j <= 2 THEN 'Y' ELSE 'N' "
                            "END, 'N' FROM DD_TABLE T, f"),
             QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                            "SELECT DD_TABLENAME, DD_FIELDNAME, L.DD_LANGUAGE_ID, 'Field ' || ((F.rowid * 104729) % "
                            "1000003) FROM DD_FIELD F, DD_LANGUAGE L"),
             QStringLiteral("COMMIT"), QStringLiteral("ANALYZE")})
        BenchExec(ACon, s);
}

struct TFigures
{
    double Ms = 0;
    QString Count;
};

// A title click: the order changed (the query closes and reopens), the first rows read, the count texts.
TFigures TitleClick(TQueryKW& AQuery, const QString& AOrder)
{
    QElapsedTimer t;
    t.start();
    AQuery.ChangeOrderFieldNames(AOrder);
    int rows = 0;
    for (AQuery.First(); !AQuery.Eof() && rows < kShownRows; AQuery.Next())
        ++rows;
    QString loaded, exceeded;
    AQuery.GetStatusStringsForMaxRecordLimit(loaded, exceeded);
    return {t.nsecsElapsed() / 1e6, loaded + u' ' + exceeded};
}

// Plain sqlite3: the first rows of AStatement and the count of ACount.
double Plain(sqlite3* ADb, const QString& AStatement, const QString& ACount)
{
    QElapsedTimer t;
    t.start();
    {
        DacSQLiteCursor st(ADb, AStatement);
        for (int rows = 0; rows < kShownRows && st.Next(); ++rows) {
        }
    }
    DacSQLiteCursor count(ADb, ACount);
    count.Next();
    return t.nsecsElapsed() / 1e6;
}

// The statement the query sent, with literals for its parameters.
QString Literal(TQueryKW& AQuery)
{
    QString sql = AQuery.SQLText();
    for (int i = 0; i < AQuery.Parameters().Count(); ++i) {
        const DacParam& p = AQuery.Parameters().Item(i);
        sql.replace(u':' + p.Name, u'\'' + p.Value.toString() + u'\'');
    }
    return sql;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each sort in turn, in both directions; prints the program's figures and the floors.
void Run(const char* ATitle, TQueryKW& AQuery, sqlite3* ADb, const QStringList& AColumns)
{
    for (const QString& column : AColumns) {
        std::vector<double> ours, now, before;
        QString count, statement;
        for (int r = 0; r < 1; ++r)
            for (const char* dir : {" DESC", " ASC"}) {
                const TFigures f = TitleClick(AQuery, column + QString::fromLatin1(dir));
                ours.push_back(f.Ms);
                count = f.Count;
                statement = Literal(AQuery);
                const QString unordered = DacWithoutOrderBy(statement);
                now.push_back(Plain(ADb, statement, QStringLiteral("SELECT COUNT(*) FROM (") + unordered + u')'));
                // The build before: the order without the limit, and the count over the order.
                QString full = statement;
                const qsizetype limit = full.lastIndexOf(QStringLiteral("\nLIMIT "));
                if (limit >= 0)
                    full.truncate(limit);
                before.push_back(Plain(ADb, full, QStringLiteral("SELECT COUNT(*) FROM (") + full + u')'));
            }
        std::printf("%s, sort by %s: %.1f ms (median of %zu; %s)\n", ATitle, qPrintable(column), Median(ours),
                    ours.size(), qPrintable(count.trimmed()));
        std::printf("  statement: %s\n", qPrintable(statement.simplified().left(200)));
        std::printf("  floor, plain sqlite3 with these statements: %.1f ms\n", Median(now));
        std::printf("  the build before's statements (no limit, count over the order): %.1f ms\n", Median(before));
        std::printf("  ratio %.2f\n", Median(now) / std::max(0.001, Median(ours)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    const int tables = argc > 2 ? std::max(100, atoi(argv[2])) : 100000;
    QTemporaryDir tmp;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : tmp.path();
    try {
        TApplicationSkemaKW appl;
        appl.Loaded();
        TTalvexProgSetting prog;
        prog.CurrentRepoLanguage_ID = QStringLiteral("E");
        TalvexProgSetting = &prog;
        // One repository (the program's object pool knows one schema bank): the field list of <tables> tables in
        // two languages, and the large source table.
        TBenchRepository repo(folder + QStringLiteral("/repo.db"));
        repo.Setting.ERPType = TERPType::ERPTypeSAP;
        repo.Setting.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        QElapsedTimer gen;
        gen.start();
        FillFieldList(repo.Con, tables);
        FillSourceDictionary(repo.Con);
        std::printf("repository: %d tables, %d fields in 2 languages, generated in %.1f s\n", tables, tables * 20,
                    gen.elapsed() / 1000.0);
        TalvexRepoSetting = &repo.Setting;
        {
            // 1. The source data of a large table.
            const QString sourceFile = folder + QStringLiteral("/source.db");
            QFile::remove(sourceFile);
            gen.restart();
            FillSource(sourceFile, rows);
            std::printf("source: %d rows, generated in %.1f s\n", rows, gen.elapsed() / 1000.0);
            TADxConnectionKW source(QStringLiteral("dbSource"));
            source.SetConnectionName(QStringLiteral("ERPSource"));
            source.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + sourceFile);
            source.Open();
            ERPSourceDataEnvironment().OpenSourceConnection = [&]() -> TADxConnectionKW& { return source; };
            TERPSourceDataQueryTransp q;
            q.SetMaxRecords(2500);
            QString err;
            if (!q.InitSQL(QStringLiteral("ZBIG"), QStringLiteral("ZBIG"),
                           TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse, err))
                throw std::runtime_error(err.toStdString());
            TBenchSQLiteFile plain(sourceFile);
            Run("source data", q, plain.Handle(), {QStringLiteral("MATNR"), QStringLiteral("TEXT1")});
            q.Close();
        }
        TalvexRepoSetting = nullptr;
        {
            // 2. The explorer's grid over the field list.
            TMetaSourceKW meta;
            meta.SetSchemabank(repo.Bank.get());
            meta.Open();
            TQueryKW q;
            q.SetMetaSource(&meta);
            q.SetMetaEntityName(QStringLiteral("V_DD_FIELD"));
            q.SetConnection(&repo.Con);
            q.SetMaxRecords(5000);
            q.Open();
            TBenchSQLiteFile plain(folder + QStringLiteral("/repo.db"));
            Run("explorer V_DD_FIELD", q, plain.Handle(), {QStringLiteral("SHORT_DESC")});
            q.Close();
            meta.Close();
        }
        TalvexProgSetting = nullptr;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sort: %s\n", e.what());
        return 1;
    }
}
