// A timed command-line run: bench_sourcedata [rows] [folder] (offscreen).
// Builds a repository from the program's scripts with a transparent table of ten columns and the SAP pool
// table A004 (in the pool KAPOL), and a source database holding <rows> rows of each (default 200,000);
// then times the batch export of both tables to delimited files (the export query streams in rowsets of
// 5000, pool rows are decoded one by one) against the physical limit measured in the same run: a plain
// SQLite scan of the same rows.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "BenchSQLiteFile.h"
#include "ERPSourceDataQueries.h"
#include "BenchRepository.h"
#include "TalvexPoolObj.h"
#include "database/kwDBRepositoryMgr.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "sourcedata/ERPSourceDataExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Fills ZBIG with a single INSERT ... SELECT and KAPOL row by row, since its key and data are put
// together in C++. Both share the transaction opened by the first BenchExec and closed by the
// last. The file must not hold these tables yet, or CREATE TABLE fails.
void FillSource(const QString& AFile, int ARows)
{
    TBenchSQLiteFile file(AFile);
    sqlite3* db = file.Handle();
    // Without a journal there is no rollback, which is acceptable only for a file that can be
    // generated again. The synchronous setting has to come before BEGIN, as SQLite does not change
    // it inside a transaction.
    BenchExec(db, QStringLiteral(
                      "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
                      "CREATE TABLE ZBIG (MANDT VARCHAR(3), DOCNR VARCHAR(10), POSNR VARCHAR(6), MATNR VARCHAR(18), "
                      "WERKS VARCHAR(4), MENGE DECIMAL(13,3), MEINS VARCHAR(3), NETWR DECIMAL(15,2), WAERK VARCHAR(5), "
                      "TEXT1 VARCHAR(40), PRIMARY KEY (MANDT, DOCNR, POSNR));"
                      "CREATE TABLE KAPOL (TABNAME VARCHAR(10) NOT NULL, VARKEY VARCHAR(110) NOT NULL, DATALN "
                      "SMALLINT, VARDATA BLOB, PRIMARY KEY (TABNAME, VARKEY));"));
    // The counter i runs from 0 to ARows - 1. Ten items share a document: i = 27 gives DOCNR
    // 0000000002 and POSNR 000080, because 27 / 10 is 2 and (7 + 1) * 10 is 80. That pair is
    // unique for each i, as the primary key demands.
    BenchExec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ") +
                      QString::number(ARows) +
                      QStringLiteral(") INSERT INTO ZBIG SELECT '100', printf('%010d', i / 10), printf('%06d', (i % 10 "
                                     "+ 1) * 10), printf('%018d', i % 5000), '1000', (i % 97) * 1.5, 'ST', (i % 1000) "
                                     "* 12.25, 'EUR', 'Item text ' || i FROM n"));
    {
        // The statement is prepared once and run again for each row. The 18 is the length of the
        // data in characters, 8 for the date and 10 for the number. The surrounding block ends the
        // cursor's life before the COMMIT.
        DacSQLiteCursor st(db, QStringLiteral("INSERT INTO KAPOL VALUES ('A004', ?, 18, ?)"));
        for (int i = 0; i < ARows; ++i) {
            // Only the counter changes from row to row, padded to 18 digits, so i = 7 gives
            // seventeen zeros and a 7. This keeps (TABNAME, VARKEY) unique.
            const QByteArray key = QStringLiteral("100V PR0010001%1%2")
                                       .arg(i, 18, 10, QLatin1Char('0'))
                                       .arg(QStringLiteral("99991231"))
                                       .toLatin1();
            const QString data = QStringLiteral("20240101%1").arg(i, 10, 10, QLatin1Char('0'));
            QByteArray units;
            // Each character becomes two bytes, the low one first, whatever the byte order of the
            // machine: '2' is stored as 32 00 in hex. The 18 characters therefore make a blob of
            // 36 bytes, while DATALN still counts characters.
            for (const QChar c : data) {
                units.append(char(c.unicode() & 0xFF));
                units.append(char(c.unicode() >> 8));
            }
            // Parameters are numbered from 1 and follow the question marks in the statement. Both
            // buffers live until the row has been inserted.
            st.BindUtf8(1, key);
            st.BindBlob(2, units);
            st.Next();
            // SQLite accepts new bindings only after a statement that has been stepped is reset.
            st.Reset();
        }
    }
    BenchExec(db, QStringLiteral("COMMIT"));
}

// Returns the seconds needed to step through both tables and read each selected column, or -1 if
// not a single byte was read.
double PlainScan(const QString& AFile)
{
    TBenchSQLiteFile file(AFile);
    QElapsedTimer t;
    t.start();
    // Adding up the sizes gives the column reads a result that is used, and it shows afterwards
    // whether there was data at all.
    long long bytes = 0;
    for (const char* sql : {"SELECT * FROM ZBIG", "SELECT VARKEY, DATALN, VARDATA FROM KAPOL WHERE TABNAME = 'A004'"}) {
        DacSQLiteCursor st(file.Handle(), QLatin1String(sql));
        const int columns = st.ColumnCount();
        while (st.Next())
            for (int c = 0; c < columns; ++c)
                bytes += st.Blob(c).size();
    }
    const double secs = double(t.nsecsElapsed()) / 1e9;
    // The -1 for empty data is caught in main, which then prints a ratio of 0.0 instead of
    // dividing by it.
    return bytes > 0 ? secs : -1;
}

// Describes both tables to the program, and has to agree with the columns and widths in
// FillSource. A004 has KAPOL as its physical table, so its rows lie under another name. Its two
// fields outside the key, DATAB with 8 and KNUMH with 10 characters, make up the 18 characters of
// VARDATA.
void FillRepository(TADxConnectionKW& con)
{
    // The order counts: the field descriptions and index items are selected from DD_FIELD and
    // would stay empty if they ran before it was filled. The index items copy the key fields, 3
    // for ZBIG and 7 for A004.
    for (const char* s : {
             "INSERT INTO DD_LANGUAGE VALUES ('E', 'English')",
             "INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) VALUES "
             "('MANDT','S','CLNT',3,0),('CHAR2','S','CHAR',2,0),('CHAR3','S','CHAR',3,0),('CHAR4','S','CHAR',4,0),"
             "('CHAR5','S','CHAR',5,0),('CHAR6','S','NUMC',6,0),('CHAR10','S','CHAR',10,0),('CHAR18','S','CHAR',18,0),"
             "('CHAR40','S','CHAR',40,0),('QUAN','FL','QUAN',13,3),('CURR','FL','CURR',15,2),('DATUM','S','DATS',8,0)",
             "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES ('ZBIG','T','ZBIG'),('A004','P','KAPOL')",
             "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC) VALUES ('ZBIG','E','Items'),('A004','E','Material')",
             "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
             "('ZBIG','MANDT',1,'Y','Y','MANDT'),('ZBIG','DOCNR',2,'Y','Y','CHAR10'),('ZBIG','POSNR',3,'Y','Y','CHAR6'),"
             "('ZBIG','MATNR',4,'N','N','CHAR18'),('ZBIG','WERKS',5,'N','N','CHAR4'),('ZBIG','MENGE',6,'N','N','QUAN'),"
             "('ZBIG','MEINS',7,'N','N','CHAR3'),('ZBIG','NETWR',8,'N','N','CURR'),('ZBIG','WAERK',9,'N','N','CHAR5'),"
             "('ZBIG','TEXT1',10,'N','N','CHAR40'),"
             "('A004','MANDT',1,'Y','Y','MANDT'),('A004','KAPPL',2,'Y','Y','CHAR2'),('A004','KSCHL',3,'Y','Y','CHAR4'),"
             "('A004','VKORG',4,'Y','Y','CHAR4'),('A004','VTWEG',5,'Y','Y','CHAR2'),('A004','MATNR',6,'Y','Y','CHAR18'),"
             "('A004','DATBI',7,'Y','Y','DATUM'),('A004','DATAB',8,'N','N','DATUM'),('A004','KNUMH',9,'N','N','CHAR10')",
             "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC) "
             "SELECT DD_TABLENAME, DD_FIELDNAME, 'E', DD_FIELDNAME FROM DD_FIELD",
             "INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) VALUES ('ZBIG','PK','P'),('A004','PK','P')",
             "INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) "
             "SELECT DD_TABLENAME, 'PK', POSIT, DD_FIELDNAME, 'N' FROM DD_FIELD WHERE KEY_FLAG = 'Y'"})
        BenchExec(con, QString::fromUtf8(s));
}

} // namespace

// Returns 0 only if both exports wrote exactly the requested number of rows; a differing count or
// an exception gives 1, so the run also serves as a check.
int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 1,000 rows are used. Text that is not a number counts as 0 in atoi and so also ends
    // up at 1,000.
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    QTemporaryDir tmp;
    // Files in a folder named by the caller stay after the run, while the temporary one is deleted
    // with its contents.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    try {
        TApplicationSkemaKW appl;
        appl.Loaded();
        TBenchRepository repo(folder + QStringLiteral("/repo.db"));
        std::unique_ptr<TSchemabankKW>& bank = repo.Bank;
        TTalvexRepoSetting& setting = repo.Setting;
        TADxConnectionKW& con = repo.Con;
        setting.ERPType = TERPType::ERPTypeSAP;
        setting.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        FillRepository(con);
        TalvexRepoSetting = &setting;
        TTalvexProgSetting prog;
        // E is the only language FillRepository enters, so the descriptions exist just for this
        // one.
        prog.CurrentRepoLanguage_ID = QStringLiteral("E");
        prog.ExpFlatFileBatchPath = folder;
        prog.ExpFlatFileBatchExt = QStringLiteral("csv");
        prog.ExpFlatFileOptions = QStringLiteral("EH=[1],CNIH=[1]");
        TalvexProgSetting = &prog;

        const QString sourceFile = folder + QStringLiteral("/source.db");
        // A source left in the caller's folder by an earlier run would make CREATE TABLE fail.
        QFile::remove(sourceFile);
        FillSource(sourceFile, rows);
        TADxConnectionKW source(QStringLiteral("dbSource"));
        source.SetConnectionName(QStringLiteral("ERPSource"));
        source.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + sourceFile);
        source.Open();
        // The function hands out the connection opened above by reference, so source has to stay
        // alive and open while the exporter works.
        ERPSourceDataEnvironment().OpenSourceConnection = [&]() -> TADxConnectionKW& { return source; };

        const double plain = PlainScan(sourceFile);
        QElapsedTimer t;
        // The measured time includes Init as well as the export itself.
        t.start();
        TERPSourceDataExport exporter;
        exporter.Init({QStringLiteral("ZBIG"), QStringLiteral("A004")});
        exporter.ExportTables(false, false);
        const double secs = double(t.nsecsElapsed()) / 1e9;
        // The items follow the order of the list given to Init: 0 is ZBIG and 1 is A004.
        const int a = exporter.TableList().Item(0).RecordNo();
        const int b = exporter.TableList().Item(1).RecordNo();
        std::printf("rows per table: %d\ntransparent rows written: %d (%lld bytes)\npool rows written: %d (%lld bytes)\n", rows, a,
                    QFileInfo(exporter.TableList().Item(0).FileName()).size(), b,
                    QFileInfo(exporter.TableList().Item(1).FileName()).size());
        // The rate counts the rows of both tables: 200,000 each in 0.8 s make 500000 rows/s. The
        // ratio is export time over scan time, so larger is slower: 0.9 s against 0.3 s prints
        // 3.0.
        std::printf("batch export: %.3f s (%.0f rows/s)\nplain sqlite3 scan of the same rows: %.3f s\nratio: %.1f\n", secs,
                    (a + b) / secs, plain, plain > 0 ? secs / plain : 0.0);
        // Both globals point to objects local to this block and are cleared before those are
        // destroyed.
        TalvexRepoSetting = nullptr;
        TalvexProgSetting = nullptr;
        return (a == rows && b == rows) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sourcedata: %s\n", e.what());
        return 1;
    }
}
