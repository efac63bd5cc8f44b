// Relationship generation on a generated SAP-like repository: the extended generation (SAP pass 1A) and
// the rule-based generation from the workbook's SAP rule sheet, each timed on its own, against the floor
// of plain INSERT ... SELECT copies of the same relationship, member and description rows.
//
//   bench_relgen [tables=100000] [folder=temporary]
//
// Every fifth table is a parent (key MANDT + one field); every other table has a three-field key whose
// leading two fields match one parent, so the extended generation adds about 80 % of the tables as
// children. Prints the times, relationships per second, the peak memory and a last line "ratio <x>"
// (floor time divided by ours).
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "ExtractBase.h"
#include "ExtractStepRegistry.h"
#include "relations/ExtractGenRelats.h"

#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// An extractor that holds exactly one step, named by its registered class name, so that RunStep
// can check, try out and time that step with no other step in the run.
class TBenchExtractor : public TExtractorBase
{
public:
    // Init() runs in the constructor body, after FStep is set. A virtual call made from it reaches
    // the overrides of this class, so the step list can already be built from FStep.
    explicit TBenchExtractor(QString AStep) : FStep(std::move(AStep)) { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    void BuildExtractorSteps() override { AddExtractorStepByClassName(*this, FStep, true); }

private:
    QString FStep;
};

// Runs a statement that returns no rows. Callers pass the same connection each time, which is what
// lets the temporary tables and the BEGIN ... COMMIT of the floor span several calls.
void Exec(TADxConnectionKW& ACon, const QString& ASQL)
{
    TADxQueryKW q;
    q.SetConnection(&ACon);
    q.SetSQLText(ASQL);
    q.ExecSQL();
}

// Returns the first column of the first row as text. The statement must yield a row; the callers
// here pass a COUNT(*), which gives one row even for an empty table.
QString Scalar(TADxConnectionKW& ACon, const QString& ASQL)
{
    TADxQueryKW q;
    q.SetConnection(&ACon);
    q.SetSQLText(ASQL);
    q.Open();
    return q.Fields()[0].AsString();
}

// Builds a fresh extractor for the step, checks it and makes a test run, then returns the seconds
// of the real run alone. A failure at any of these points ends the program with code 1, so a
// returned time belongs to a run that succeeded.
double RunStep(const QString& AStep)
{
    TBenchExtractor e(AStep);
    QString err;
    if (!e.ExtractorStepsCheck(err) || !e.RunTest()) {
        std::fprintf(stderr, "test run failed: %s\n", qPrintable(err));
        std::exit(1);
    }
    // Started only now, so building the extractor, the check and the test run stay out of the
    // measured time.
    QElapsedTimer t;
    t.start();
    if (!e.RunExtract()) {
        std::fprintf(stderr, "%s failed\n", qPrintable(AStep));
        std::exit(1);
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    // Has to be set before QApplication is constructed, which picks its platform plugin then;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Counts the P and C tables together; KNA1 and KNVV come on top of it.
    const int tables = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Declared before the data module and so destroyed after it: the folder goes away only once
    // nothing has the repository open. A folder given as the second argument is kept.
    QTemporaryDir tmp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    // These two calls must come before the first settings object, because a changed path applies
    // only to QSettings objects created afterwards.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder + QStringLiteral("/user"));

    TApplicationSkemaKW app;
    {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", folder + QStringLiteral("/Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
        // Opening for writing is enough: it creates an empty ini file, or empties an earlier one.
        // The block closes it before the data module starts.
        QFile ini(folder + QStringLiteral("/Talvex.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
    }
    auto dm = std::make_unique<TdmFrmTalvex>(&app);
    dm->DataModuleCreate();
    TTalvexRepoSetting s;
    s.Name = QStringLiteral("RelGen Bench");
    s.ERPType = TERPType::ERPTypeSAP;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    s.RepoSQLiteDBFileName = folder + QStringLiteral("/repo.sqlite");
    {
        // The setting is saved, read back and then looked up by its section name, so the
        // repository is opened through the stored entry and not through the local s.
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))
            ->OpenRepoDB(dm->dbRepo(), true);
    }
    // The schema is created in the open database, which is then closed and opened again by section
    // name for the rest of the run.
    dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    dm->DBRepoClose();
    QString err;
    if (!dm->DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    TADxConnectionKW& repo = dm->dbRepo();

    // The repository: parents P<n> (MANDT, K<n>) referenced by one ERP relationship each, children
    // C<n> (MANDT, K<parent>, Z<n>) and the rule sheet's KNA1/KNVV pair.
    QElapsedTimer fill;
    fill.start();
    Exec(repo, "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')");
    Exec(repo, "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('D', 'German')");
    // Takes the languages from the database, so both DD_LANGUAGE rows have to be there first.
    TalvexRepoSetting->RepoLanguages_InitFromDB_DD_Languages(repo, false);
    Exec(repo, "CREATE TEMP TABLE N (I INTEGER PRIMARY KEY)");
    // Fills N with the numbers 1 to tables; the inserts below select from it to make one row per
    // table, parent or child.
    Exec(repo, QStringLiteral("WITH RECURSIVE C(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM C WHERE I<%1) INSERT INTO N "
                              "SELECT I FROM C")
                   .arg(tables));
    const QString name = QStringLiteral("(CASE WHEN I%5=0 THEN 'P' ELSE 'C' END || I)");
    // Integer division rounds up to the next multiple of five: child 4 gives 8/5=1, so parent 5;
    // child 6 gives 10/5=2, so parent 10. Each child has an existing parent as long as tables is a
    // multiple of five.
    const QString parentOf = QStringLiteral("(((I+4)/5)*5)"); // the parent number of child I
    Exec(repo, "INSERT INTO DD_TABLE (DD_TABLENAME) SELECT " + name + " FROM N");
    Exec(repo, "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME, "
               "DD_DOMAINNAME) SELECT " +
                   name + ", 'MANDT', 1, 'Y', 'Y', 'MANDT', 'MANDT' FROM N");
    // The field name, data element and domain carry the parent's number, so no two parents share
    // their second key field.
    Exec(repo, "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME, "
               "DD_DOMAINNAME) SELECT 'P' || I, 'K' || I, 2, 'Y', 'Y', 'DE' || I, 'DE' || I FROM N WHERE I%5=0");
    // Repeats the parent's second key field with the same data element and domain: C7 gets K10
    // with DE10, just like P10.
    Exec(repo, "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME, "
               "DD_DOMAINNAME) SELECT 'C' || I, 'K' || " +
                   parentOf + ", 2, 'Y', 'Y', 'DE' || " + parentOf + ", 'DE' || " + parentOf + " FROM N WHERE I%5<>0");
    // The third key field makes the child's key longer than the parent's; its name is different in
    // each child.
    Exec(repo, "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME, "
               "DD_DOMAINNAME) SELECT 'C' || I, 'Z' || I, 3, 'Y', 'Y', 'ZDE', 'ZDE' FROM N WHERE I%5<>0");
    // Origin 'E' keeps these rows out of the later counts of 'XR' and 'RR'. The relationships all
    // name ZREF as child and get no member rows here.
    Exec(repo, "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, "
               "DD_RELATTYPE, DD_CARDINALITY, DD_ORIGIN) SELECT I, 'P' || I, 'ZREF', 'N', 'ZM', 'E' FROM N WHERE "
               "I%5=0");
    // KNVV's key starts with the whole key of KNA1 and adds VKORG.
    Exec(repo, "INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('KNA1'), ('KNVV')");
    Exec(repo, "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME) "
               "VALUES ('KNA1', 'MANDT', 1, 'Y', 'Y', 'MANDT'), ('KNA1', 'KUNNR', 2, 'Y', 'Y', 'KUNNR'), "
               "('KNVV', 'MANDT', 1, 'Y', 'Y', 'MANDT'), ('KNVV', 'KUNNR', 2, 'Y', 'Y', 'KUNNR'), "
               "('KNVV', 'VKORG', 3, 'Y', 'Y', 'VKORG')");
    const double fillTime = static_cast<double>(fill.nsecsElapsed()) / 1e9;
    // Each group of five tables has 4*3 + 2 = 14 fields, so 100000 tables give 280000, plus 5 for
    // KNA1 and KNVV.
    std::printf("repository: %d tables, %s fields, filled in %.2f s\n", tables,
                qPrintable(Scalar(repo, "SELECT COUNT(*) FROM DD_FIELD")), fillTime);

    // The steps are requested by class name, so they are registered before the first RunStep.
    RegisterRelationshipGenerationSteps();
    const double extended = RunStep(QStringLiteral("TExtractorStep_GenerateRelatsExtended"));
    const int xr = Scalar(repo, "SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_ORIGIN='XR'").toInt();
    std::printf("extended generation: %.2f s, %d relationships, %.0f relationships/s\n", extended, xr, xr / extended);

    // The floor: the same rows copied by plain INSERT ... SELECT in one transaction.
    Exec(repo, "CREATE TEMP TABLE FR AS SELECT * FROM DD_RELATIONSHIP WHERE 0=1");
    // WHERE 0=1 takes over the columns but no rows, and a table made this way has no keys or
    // indexes, so the floor pays for plain row writes only.
    Exec(repo, "CREATE TEMP TABLE FI AS SELECT * FROM DD_RELATIONSHIPITEM WHERE 0=1");
    Exec(repo, "CREATE TEMP TABLE FD AS SELECT * FROM DD_RELATIONSHIP_DESC WHERE 0=1");
    QElapsedTimer floorTimer;
    floorTimer.start();
    Exec(repo, "BEGIN");
    Exec(repo, "INSERT INTO FR SELECT * FROM DD_RELATIONSHIP WHERE DD_ORIGIN='XR'");
    // Member and description rows carry no origin in these filters; the join to their relationship
    // picks those of the 'XR' ones.
    Exec(repo, "INSERT INTO FI SELECT I.* FROM DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON "
               "R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE R.DD_ORIGIN='XR'");
    Exec(repo, "INSERT INTO FD SELECT D.* FROM DD_RELATIONSHIP_DESC D JOIN DD_RELATIONSHIP R ON "
               "R.DD_RELATIONSHIP_ID=D.DD_RELATIONSHIP_ID WHERE R.DD_ORIGIN='XR'");
    Exec(repo, "COMMIT");
    // Read after COMMIT, so the cost of committing is part of the floor.
    const double floorTime = static_cast<double>(floorTimer.nsecsElapsed()) / 1e9;
    std::printf("floor (INSERT ... SELECT of the same rows): %.3f s\n", floorTime);

    const double rules = RunStep(QStringLiteral("TExtractorStep_GenerateRelatsRuleBasedXLS"));
    std::printf("rule-based generation (SAP rule sheet): %.2f s, %s relationships\n", rules,
                qPrintable(Scalar(repo, "SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_ORIGIN='RR'")));

    // ru_maxrss is in kilobytes on Linux, hence the division: 512000 prints as 500 MB. It is the
    // peak of the whole process, with the filling and the floor included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    // Uses the extended generation only; the rule-based time is not part of it. A floor of 0.5 s
    // against 2 s gives 0.250.
    std::printf("ratio %.3f\n", floorTime / extended);
    dm->DBRepoClose();
    return 0;
}
