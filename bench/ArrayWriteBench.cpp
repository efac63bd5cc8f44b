// Bulk writing of a dictionary-field-like entity into a new SQLite repository: our array statements
// against plain prepared sqlite3 inserts in one transaction (the practical limit), on the same rows.
//
//   bench_arraywrite [rows=1000000] [folder=temporary]
//
// Prints rows per second of both, their ratio and the peak memory of the process.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "BenchSQLiteFile.h"
#include "../tests/metamodel/MetaTestModel.h"
#include "connections/kwADx.h"
#include "statements/kwDBCachedStmt.h"
#include "entities/kwDBObj.h"
#include "schemabank/kwSchBank.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

using talvex::test::TestMeta;
using S = TDomainKW_SubType;

// DD_FIELD-like: two key texts, texts, integers, a date and Y/N flags (16 columns).
TSchemabankKW* Bank()
{
    // Built once on the first call and never deleted, so the pointer every Schemabank() override
    // returns stays valid to the end of the process.
    static TSchemabankKW* bank = [] {
        auto meta = std::make_unique<TestMeta>();
        meta->FProjectDefName = QStringLiteral("BENCH");
        meta->FConnectionName = QStringLiteral("BENCHREPO");
        auto* name = meta->Dom("NAME", S::DomainKW_SubType_Varchar, 30);
        auto* code = meta->Dom("CODE", S::DomainKW_SubType_Varchar, 4);
        auto* flag = meta->Dom("FLAG", S::DomainKW_SubType_Char, 1);
        auto* num = meta->Dom("NUM", S::DomainKW_SubType_Integer32);
        auto* date = meta->Dom("DAT", S::DomainKW_SubType_Date);
        auto* e = meta->Ent("DD_FIELD");
        // The columns are added in the order of KCreate; RunOurs fills them by that position, 0 to
        // 15, so a column moved here must move there too.
        auto* t = meta->Col(e, "DD_TABLENAME", name, true);
        auto* f = meta->Col(e, "DD_FIELDNAME", name, true);
        meta->Col(e, "FI_POSIT", num);
        meta->Col(e, "DD_DOMAINNAME", name);
        meta->Col(e, "DD_DATAELEMENT", name);
        meta->Col(e, "FI_DATATYPE", code);
        meta->Col(e, "FI_LENGTH", num);
        meta->Col(e, "FI_DECIMALS", num);
        meta->Col(e, "FI_KEYFLAG", flag);
        meta->Col(e, "FI_NOTNULL", flag);
        meta->Col(e, "FI_CHECKTABLE", name);
        meta->Col(e, "FI_REFTABLE", name);
        meta->Col(e, "FI_CREATED", date);
        meta->Col(e, "FI_LOWERCASE", flag);
        meta->Col(e, "FI_INTTYPE", flag);
        meta->Col(e, "FI_LANGFLAG", flag);
        meta->Idx(e, "DD_FIELD_PK", TIndexKW_Type::IndexKW_Type_PK, {t, f});
        meta->Finish();
        auto* b = new TSchemabankKW;
        b->MetaAssign(std::move(meta));
        return b;
    }();
    return bank;
}

class TFieldObj : public TEntityObjKW
{
public:
    // RunOurs fetches the attribute links by index, so they have to exist as soon as the object is
    // constructed.
    TFieldObj() { AddGenericAttributeLinkObjs(); }
    int EntityIdx() const override { return 0; }
    TSchemabankKW* Schemabank() const override { return Bank(); }
    const TEntityObjListClassKW* EntityObjListClass() const override;
};

class TFieldList : public TEntityObjListKW
{
public:
    const TEntityObjClassKW* EntityObjClass() const override { return EntityObjClassOf<TFieldObj>(); }
    int EntityIdx() const override { return 0; }
    TSchemabankKW* Schemabank() const override { return Bank(); }
};

// Defined outside the class because TFieldObj and TFieldList name each other, and TFieldList is
// declared only after TFieldObj.
const TEntityObjListClassKW* TFieldObj::EntityObjListClass() const { return EntityObjListClassOf<TFieldList>(); }

// Both runs create their table from this text. RunPlain's INSERT names no columns, so its bind
// positions follow this order.
const char* const KCreate =
    "CREATE TABLE DD_FIELD (DD_TABLENAME VARCHAR(30) NOT NULL, DD_FIELDNAME VARCHAR(30) NOT NULL, FI_POSIT INTEGER, "
    "DD_DOMAINNAME VARCHAR(30), DD_DATAELEMENT VARCHAR(30), FI_DATATYPE VARCHAR(4), FI_LENGTH INTEGER, "
    "FI_DECIMALS INTEGER, FI_KEYFLAG CHAR(1), FI_NOTNULL CHAR(1), FI_CHECKTABLE VARCHAR(30), FI_REFTABLE VARCHAR(30), "
    "FI_CREATED DATE, FI_LOWERCASE CHAR(1), FI_INTTYPE CHAR(1), FI_LANGFLAG CHAR(1), "
    "PRIMARY KEY (DD_TABLENAME, DD_FIELDNAME))";

// Row i: table i/12, field i%12 of it.
struct Row
{
    // Row 25 is field 1 of table 2. No two rows share a pair, which the primary key demands;
    // fields 0 and 1 of each table count as key fields.
    explicit Row(int i) : Table(i / 12), Field(i % 12) {}
    int Table, Field;
    bool Key() const { return Field < 2; }
};

// RunPlain binds the same day as the text 2024-03-01; change both together.
const QDate KCreated(2024, 3, 1);

double RunOurs(const QString& AFile, int ARows)
{
    TADxConnectionKW con(QStringLiteral("dbBench"));
    // The same name as FConnectionName in Bank().
    con.SetConnectionName(QStringLiteral("BENCHREPO"));
    con.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + AFile);
    con.Open();
    // The table is created before the timer starts, so only the writing is measured.
    DBObjSQLProvider()->SQLExecSQL(QString::fromLatin1(KCreate), con);

    QElapsedTimer timer;
    timer.start();
    {
        // The inner block destroys the statement set before the elapsed time is read, so its
        // cleanup counts as part of the run.
        TDBArrayStmtsForEntObjKW set(&con, 500, 10000);
        TFieldObj obj;
        // One object serves all rows and its links are fetched once. Each pass must therefore set
        // all 16 values, or a column would carry over what the previous row left in it.
        TAttributeLinkObjKW* a[16];
        for (int c = 0; c < 16; ++c)
            a[c] = obj.GetAttributeLinkObj(c);
        for (int i = 0; i < ARows; ++i) {
            const Row r(i);
            a[0]->SetAsString(QStringLiteral("ZTABLE_%1").arg(r.Table));
            a[1]->SetAsString(QStringLiteral("FIELD_%1").arg(r.Field));
            a[2]->SetAsInteger(r.Field + 1);
            a[3]->SetAsString(QStringLiteral("DOM_%1").arg(i % 997));
            a[4]->SetAsString(QStringLiteral("ELEM_%1").arg(i % 1499));
            a[5]->SetAsString(r.Key() ? QStringLiteral("CHAR") : QStringLiteral("NUMC"));
            a[6]->SetAsInteger(10 + i % 30);
            a[7]->SetAsInteger(i % 4);
            a[8]->SetAsString(r.Key() ? QStringLiteral("Y") : QStringLiteral("N"));
            a[9]->SetAsString(r.Key() ? QStringLiteral("Y") : QStringLiteral("N"));
            // Row 215 gets T4, row 216 a null string. RunPlain binds NULL in the same places, and
            // Digest counts NULL as one character but empty text as none.
            a[10]->SetAsString(i % 5 == 0 ? QStringLiteral("T%1").arg(i % 211) : QString());
            a[11]->SetAsString(QString());
            a[12]->SetAsVariant(KCreated);
            a[13]->SetAsString(QStringLiteral("N"));
            a[14]->SetAsString(QStringLiteral("C"));
            a[15]->SetAsString(QStringLiteral("N"));
            set.DBWriteDirect(obj, TEntityObjDBWriteMode::objdbInsert);
        }
        // Rows still waiting in the parameter arrays are written here, inside the timed block;
        // without this call the last ones could be missing from the file and the time.
        set.ParamArrayApplyPendingExecutes();
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

double RunPlain(const QString& AFile, int ARows)
{
    TBenchSQLiteFile file(AFile);
    sqlite3* db = file.Handle();
    BenchExec(db, QString::fromLatin1(KCreate));
    QElapsedTimer timer;
    timer.start();
    {
        DacSQLiteCursor st(db, QStringLiteral("INSERT INTO DD_FIELD VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Without an explicit transaction SQLite commits each insert by itself, and the run would
        // measure commits instead of inserts.
        BenchExec(db, QStringLiteral("BEGIN"));
        // Each formatted text of a row has its own buffer, left unchanged until st.Next() has run,
        // so no bound text is overwritten before the insert uses it.
        char buf[6][40];
        const auto text = [&](int col, const char* s) { st.BindUtf8(col, s); };
        for (int i = 0; i < ARows; ++i) {
            const Row r(i);
            std::snprintf(buf[0], 40, "ZTABLE_%d", r.Table);
            std::snprintf(buf[1], 40, "FIELD_%d", r.Field);
            std::snprintf(buf[2], 40, "DOM_%d", i % 997);
            std::snprintf(buf[3], 40, "ELEM_%d", i % 1499);
            std::snprintf(buf[4], 40, "T%d", i % 211);
            // Bind positions count from 1, the links in RunOurs from 0: a[10] there is position 11
            // here.
            text(1, buf[0]);
            text(2, buf[1]);
            st.BindInt64(3, r.Field + 1);
            text(4, buf[2]);
            text(5, buf[3]);
            text(6, r.Key() ? "CHAR" : "NUMC");
            st.BindInt64(7, 10 + i % 30);
            st.BindInt64(8, i % 4);
            text(9, r.Key() ? "Y" : "N");
            text(10, r.Key() ? "Y" : "N");
            // SQLite keeps bound values across a reset, so the other rows need the explicit NULL
            // or they would repeat the last T text.
            if (i % 5 == 0)
                text(11, buf[4]);
            else
                st.BindNull(11);
            st.BindNull(12);
            text(13, "2024-03-01");
            text(14, "N");
            text(15, "C");
            text(16, "N");
            // Stepping runs the insert, which returns no row; the reset readies the same prepared
            // statement for the next one.
            st.Next();
            st.Reset();
        }
        BenchExec(db, QStringLiteral("COMMIT"));
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The same rows in both files: compared by count and a checksum over every column.
QString Digest(const QString& AFile)
{
    TBenchSQLiteFile file(AFile);
    // Joining with NULL gives NULL, which SUM skips, so COALESCE keeps rows with an empty check or
    // reference table in the total. Row 0 of the plain file adds 52: ZTABLE_0 and FIELD_0 give 15,
    // the other columns 37. Equal totals show equal lengths, not equal values.
    DacSQLiteCursor st(
        file.Handle(),
        QStringLiteral("SELECT COUNT(*), SUM(LENGTH(DD_TABLENAME || DD_FIELDNAME || FI_POSIT || "
                       "DD_DOMAINNAME || DD_DATAELEMENT || FI_DATATYPE || FI_LENGTH || FI_DECIMALS || "
                       "FI_KEYFLAG || FI_NOTNULL || COALESCE(FI_CHECKTABLE, '-') || COALESCE(FI_REFTABLE, "
                       "'-') || FI_CREATED || FI_LOWERCASE || FI_INTTYPE || FI_LANGFLAG)) FROM DD_FIELD"));
    // An aggregate without GROUP BY yields exactly one row, even for an empty table.
    st.Next();
    return QStringLiteral("%1 rows, %2 bytes").arg(st.Int64(0)).arg(st.Int64(1));
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // The temporary folder goes with its files when main returns; databases in a folder given as
    // argument stay.
    QTemporaryDir tmp;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const QString ours = dir + QStringLiteral("/ours.db");
    const QString plain = dir + QStringLiteral("/plain.db");
    // KCreate has no IF NOT EXISTS, so a file left by an earlier run would make the CREATE TABLE
    // fail.
    QFile::remove(ours);
    QFile::remove(plain);

    const double tPlain = RunPlain(plain, rows);
    const double tOurs = RunOurs(ours, rows);
    // The peak covers both runs, as they share the process, but not the Digest queries, which run
    // later while printing.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    const double rpsOurs = rows / tOurs;
    const double rpsPlain = rows / tPlain;
    std::printf("rows                  %d (16 columns)\n", rows);
    std::printf("array statements      %10.0f rows/s  (%.2f s)  %s\n", rpsOurs, tOurs, qPrintable(Digest(ours)));
    std::printf("plain sqlite3 inserts %10.0f rows/s  (%.2f s)  %s\n", rpsPlain, tPlain, qPrintable(Digest(plain)));
    // Above 1 the array statements are faster: 600000 against 1000000 rows/s prints 0.60 and meets
    // the goal. The exit code is 0 whatever the figures.
    std::printf("ratio                 %10.2f  (goal >= 0.50)\n", rpsOurs / rpsPlain);
    // Linux reports ru_maxrss in kilobytes, so 204800 prints as 200.0 MB.
    std::printf("peak memory           %10.1f MB (goal < 300 MB)\n", usage.ru_maxrss / 1024.0);
    return 0;
}
