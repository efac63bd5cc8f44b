// A meta-driven grid over a query of many rows, offscreen: the time to the first painted page and the
// time to scroll to the last row, with the rows the query had fetched at each point.
//
//   bench_grid [rows=1000000] [folder=temporary]
//
// The physical limit printed beside it: stepping a plain SQLite statement over every row of the table.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "BenchSQLiteFile.h"
#include "../tests/metamodel/MetaTestModel.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "kwDBGrids.h"
#include "datasets/kwDBTablesDataSource.h"
#include "schemabank/kwSchBank.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using talvex::test::TestMeta;
using S = TDomainKW_SubType;

// Builds the model once, on the first call, and returns the same bank afterwards. The bank is
// never deleted, so the pointer stays valid until the process ends. The entity describes the table
// that Fill creates, and the two must change together.
TSchemabankKW* Bank()
{
    static TSchemabankKW* bank = [] {
        auto meta = std::make_unique<TestMeta>();
        meta->FProjectDefName = QStringLiteral("BENCH");
        // The same name is given to the connection in main.
        meta->FConnectionName = QStringLiteral("BENCHREPO");
        auto* name = meta->Dom("NAME", S::DomainKW_SubType_Varchar, 30);
        auto* code = meta->Dom("CODE", S::DomainKW_SubType_Varchar, 4);
        auto* num = meta->Dom("NUM", S::DomainKW_SubType_Integer32);
        auto* e = meta->Ent("DD_FIELD");
        auto* t = meta->Col(e, "DD_TABLENAME", name, true);
        auto* f = meta->Col(e, "DD_FIELDNAME", name, true);
        meta->Col(e, "FI_POSIT", num);
        meta->Col(e, "DD_DOMAINNAME", name);
        meta->Col(e, "DD_DATAELEMENT", name);
        meta->Col(e, "FI_DATATYPE", code);
        meta->Col(e, "FI_LENGTH", num);
        meta->Idx(e, "DD_FIELD_PK", TIndexKW_Type::IndexKW_Type_PK, {t, f});
        // Finish comes after the last column and index, and before the model is moved into the
        // bank; meta is empty from then on.
        meta->Finish();
        auto* b = new TSchemabankKW;
        b->MetaAssign(std::move(meta));
        return b;
    }();
    return bank;
}

void Fill(const QString& AFile, int ARows)
{
    TBenchSQLiteFile file(AFile);
    BenchExec(file.Handle(),
              QStringLiteral("CREATE TABLE DD_FIELD (DD_TABLENAME VARCHAR(30) NOT NULL, DD_FIELDNAME VARCHAR(30) NOT "
                             "NULL, FI_POSIT INTEGER, DD_DOMAINNAME VARCHAR(30), DD_DATAELEMENT VARCHAR(30), "
                             "FI_DATATYPE VARCHAR(4), FI_LENGTH INTEGER, PRIMARY KEY (DD_TABLENAME, DD_FIELDNAME))"));
    // Row i gets table i / 12 and field i % 12, so each key is unique and rows arrive in key
    // order. Row 25 becomes ZTABLE_000002, FIELD_01, position 2, DOM_25, ELEM_25, CHAR, length 35.
    // The INSERT names no columns, so its values must follow the order of CREATE TABLE.
    // QString::arg replaces only the lowest-numbered marker, %1, which leaves %06d and %02d for
    // printf; a second arg() would hit %02d.
    BenchExec(file.Handle(),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                             "INSERT INTO DD_FIELD SELECT printf('ZTABLE_%06d', i / 12), printf('FIELD_%02d', i % 12), "
                             "i % 12 + 1, 'DOM_' || (i % 997), 'ELEM_' || (i % 1499), "
                             "CASE WHEN i % 12 < 2 THEN 'CHAR' ELSE 'NUMC' END, 10 + i % 30 FROM n")
                  .arg(ARows));
}

// Returns the seconds taken to step over every row and read its seven columns, or -1 if no bytes
// were read. Using the sum in the result also keeps the reading from being optimised away.
double PlainScan(const QString& AFile)
{
    TBenchSQLiteFile file(AFile);
    QElapsedTimer timer;
    timer.start();
    long long sum = 0;
    {
        DacSQLiteCursor st(file.Handle(), QStringLiteral("SELECT * FROM DD_FIELD"));
        while (st.Next())
            for (int c = 0; c < 7; ++c)
                sum += st.Blob(c).size();
    }
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    return sum > 0 ? secs : -1;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir tmp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const QString file = folder + QStringLiteral("/grid.db");
    // A given folder may still hold the grid.db of an earlier run, on which CREATE TABLE would
    // fail.
    QFile::remove(file);
    auto appl = std::make_unique<TApplicationSkemaKW>();
    appl->Loaded();

    Fill(file, rows);

    // Connection, meta source, query, data source and grid are declared in order of use, so they
    // are destroyed in reverse and none outlives an object it points to.
    TADxConnectionKW con(QStringLiteral("dbBench"));
    con.SetConnectionName(QStringLiteral("BENCHREPO"));
    con.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
    con.Open();
    TMetaSourceKW source;
    source.SetSchemabank(Bank());
    source.Open();
    TQueryKW q;
    q.SetMetaSource(&source);
    q.SetMetaEntityName(QStringLiteral("DD_FIELD"));
    q.SetOptionsKW(q.OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    TDataSourceKW ds;
    ds.SetDataSet(&q);
    TDBGridKW grid;
    grid.resize(1000, 700);
    grid.SetDataSource(&ds);

    QElapsedTimer timer;
    // First paint covers opening the query, showing the grid, handling its pending events and
    // drawing it.
    timer.start();
    q.Open();
    grid.show();
    QApplication::processEvents();
    (void)grid.grab(); // the first page painted
    const double firstPaint = double(timer.nsecsElapsed()) / 1e6;
    const int fetchedAtPaint = q.RecordCount();

    timer.restart();
    grid.SetOptimalColumWidth();
    const double bestFit = double(timer.nsecsElapsed()) / 1e6;
    const int fetchedAfterBestFit = q.RecordCount();

    timer.restart();
    // The user drags the scroll bar to the bottom, page after page, until no more rows come.
    int drags = 0;
    // Each pass reads the maximum again, since it grows as rows are fetched. The body runs at
    // least once, so the division by drags below is never by zero; the 5 seconds limit a long
    // table.
    do {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QApplication::processEvents();
        ++drags;
    } while (grid.Model().canFetchMore({}) && timer.elapsed() < 5000);
    const int rowsAfterDrags = grid.Model().rowCount();
    const double dragMs = double(timer.nsecsElapsed()) / 1e6;
    // Reopening outside the timing makes Ctrl+End start from a fresh query, not from the rows the
    // drags had fetched.
    q.Close();
    q.Open();
    QApplication::processEvents();

    timer.restart();
    // Ctrl+End: the last record, every row fetched on the way.
    grid.setFocus();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    // sendEvent returns only after the key has been handled, so the event can live on the stack
    // and the fetching falls inside the timing.
    QApplication::sendEvent(&grid, &end);
    QApplication::processEvents();
    (void)grid.grab();
    const double toEnd = double(timer.nsecsElapsed()) / 1e6;
    const double plain = PlainScan(file);

    std::printf("bench_grid: %d rows\n", rows);
    std::printf("  first paint:           %9.1f ms  (rows fetched: %d)\n", firstPaint, fetchedAtPaint);
    std::printf("  best fit on screen:    %9.1f ms  (rows fetched: %d)\n", bestFit, fetchedAfterBestFit);
    std::printf("  scroll-bar drags:      %9.1f ms  (%d drags reached row %d; %.2f ms per drag)\n", dragMs, drags,
                rowsAfterDrags, dragMs / drags);
    std::printf("  Ctrl+End to the end:   %9.1f ms  (rows fetched: %d, grid rows: %d, current row: %d)\n", toEnd,
                q.RecordCount(), grid.Model().rowCount(), grid.currentIndex().row() + 1);
    // plain is in seconds and toEnd in milliseconds, hence the factor: 3000 ms against 0.5 s gives
    // a ratio of 6.0.
    std::printf("  plain sqlite3 scan:    %9.1f ms  (ratio scroll/scan: %.1f)\n", plain * 1000, toEnd / (plain * 1000));
    return 0;
}
