// A synthetic SAP source of a small size is a consistent dictionary: the counts asked for, every name a
// row refers to exists, and every statement of the extraction returns rows from it. The command that
// writes sources checks its arguments and reports what it wrote.
#include "SapSourceGenerator.h"
#include "SapSourceTestSupport.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace saptest;

namespace {

// With 1500 fields on 60 tables a table has 25 fields on average, well above the two per table
// that the generator demands.
constexpr std::int64_t kTables = 60, kFields = 1500;

// The database is generated once for the suite and shared through static members. The tests open
// their own Source on the file and only query it, so the order in which they run does not matter.
class SyntheticSource : public testing::Test
{
protected:
    // The third size value is the share of fields with a foreign key: 0.2 of 1500 gives about 300
    // rows in DD08L. The folder must exist first, since the path of the database is built from it.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        file = folder->filePath(QStringLiteral("synthetic.db")).toStdString();
        counts = new sapsource::RowCounts(sapsource::GenerateSynthetic(file, {kTables, kFields, 0.2}));
    }
    static void TearDownTestSuite()
    {
        delete counts;
        delete folder;
    }
    static inline QTemporaryDir* folder = nullptr;
    static inline std::string file;
    static inline sapsource::RowCounts* counts = nullptr;
};

TEST_F(SyntheticSource, HasTheSizeAskedFor)
{
    Source source(file);
    EXPECT_EQ(counts->at("DD02L"), kTables);
    EXPECT_EQ(counts->at("DD03L"), kFields);
    EXPECT_EQ(counts->at("DD02T"), 2 * kTables);
    // Integer division makes this 300 with a tolerance of 15, so 285 to 315 rows pass. The ratios
    // below are exact: DD05S must hold two members per foreign key on average, whatever count the
    // generator arrived at.
    EXPECT_NEAR(counts->at("DD08L"), kFields / 5, kFields / 100) << "a fifth of the fields are checked";
    EXPECT_EQ(counts->at("DD05S"), 2 * counts->at("DD08L"));
    EXPECT_EQ(counts->at("DD04T"), 2 * counts->at("DD04L"));
    EXPECT_EQ(counts->at("DD01T"), 2 * counts->at("DD01L"));
    EXPECT_EQ(counts->at("DD07T"), 2 * counts->at("DD07L"));
    // The ratio above also holds when both tables are empty, as 0 equals 2 * 0; this line rules
    // that out.
    EXPECT_GT(counts->at("DD07L"), 0);
    // the counts reported are the rows stored
    for (const auto& [table, rows] : *counts)
        EXPECT_EQ(source.Count("SELECT COUNT(*) FROM " + table), rows) << table;
}

// Each query counts rows that refer to something that does not exist.
const std::pair<const char*, const char*> kDanglingReferences[] = {
    {"field of an unknown table", "SELECT COUNT(*) FROM DD03L F WHERE TABNAME NOT IN (SELECT TABNAME FROM DD02L)"},
    {"field of an unknown data element",
     "SELECT COUNT(*) FROM DD03L WHERE ROLLNAME <> ' ' AND ROLLNAME NOT IN (SELECT ROLLNAME FROM DD04L)"},
    {"data element of an unknown domain",
     "SELECT COUNT(*) FROM DD04L WHERE DOMNAME NOT IN (SELECT DOMNAME FROM DD01L)"},
    {"value table unknown",
     "SELECT COUNT(*) FROM DD01L WHERE ENTITYTAB <> ' ' AND ENTITYTAB NOT IN (SELECT TABNAME FROM DD02L)"},
    {"check table unknown", "SELECT COUNT(*) FROM DD08L WHERE CHECKTABLE NOT IN (SELECT TABNAME FROM DD02L)"},
    {"foreign key on an unknown field", "SELECT COUNT(*) FROM DD08L H WHERE NOT EXISTS (SELECT 1 FROM DD03L F WHERE "
                                        "F.TABNAME = H.TABNAME AND F.FIELDNAME = "
                                        "H.FIELDNAME AND F.CHECKTABLE = H.CHECKTABLE)"},
    {"member without header",
     "SELECT COUNT(*) FROM DD05S S WHERE NOT EXISTS (SELECT 1 FROM DD08L H WHERE H.TABNAME = S.TABNAME AND H.FIELDNAME "
     "= S.FIELDNAME AND H.CHECKTABLE = S.CHECKTABLE)"},
    {"member from an unknown field",
     "SELECT COUNT(*) FROM DD05S S WHERE FORTABLE <> 'SYST' AND NOT EXISTS (SELECT 1 FROM DD03L F WHERE F.TABNAME = "
     "S.FORTABLE AND F.FIELDNAME = S.FORKEY)"},
    {"member not on the check table's key in order",
     "SELECT COUNT(*) FROM DD05S S WHERE NOT EXISTS (SELECT 1 FROM DD03L F WHERE F.TABNAME = S.CHECKTABLE AND "
     "F.FIELDNAME = S.CHECKFIELD AND F.KEYFLAG = 'X' AND F.POSITION = S.PRIMPOS)"},
    {"check table key count differs from the members",
     "SELECT COUNT(*) FROM DD08L H WHERE (SELECT COUNT(*) FROM DD05S S WHERE S.TABNAME = H.TABNAME AND S.FIELDNAME = "
     "H.FIELDNAME) <> (SELECT COUNT(*) FROM DD03L F WHERE F.TABNAME = H.CHECKTABLE AND F.KEYFLAG = 'X')"},
    {"index on an unknown field", "SELECT COUNT(*) FROM DD17S I WHERE NOT EXISTS (SELECT 1 FROM DD03L F WHERE "
                                  "F.TABNAME = I.SQLTAB AND F.FIELDNAME = "
                                  "I.FIELDNAME)"},
    {"index item without index",
     "SELECT COUNT(*) FROM DD17S I WHERE NOT EXISTS (SELECT 1 FROM DD12L H WHERE H.SQLTAB = I.SQLTAB AND H.INDEXNAME = "
     "I.INDEXNAME)"},
    {"view field of an unknown field", "SELECT COUNT(*) FROM DD27S V WHERE NOT EXISTS (SELECT 1 FROM DD03L F WHERE "
                                       "F.TABNAME = V.TABNAME AND F.FIELDNAME = "
                                       "CASE V.FIELDNAME WHEN '*' THEN V.VIEWFIELD ELSE V.FIELDNAME END)"},
    {"view of an unknown root table", "SELECT COUNT(*) FROM DD25L WHERE ROOTTAB NOT IN (SELECT TABNAME FROM DD02L)"},
    {"package of an unknown component",
     "SELECT COUNT(*) FROM TDEVC WHERE COMPONENT <> ' ' AND COMPONENT NOT IN (SELECT FCTR_ID FROM DF14L)"},
    {"component without a parent",
     "SELECT COUNT(*) FROM DF14L C WHERE PS_POSID LIKE '%-%' AND NOT EXISTS (SELECT 1 FROM DF14L P WHERE C.PS_POSID "
     "LIKE P.PS_POSID || '-_')"},
    {"object of an unknown package", "SELECT COUNT(*) FROM TADIR WHERE DEVCLASS NOT IN (SELECT DEVCLASS FROM TDEVC)"},
    {"table without object entry",
     "SELECT COUNT(*) FROM DD02L WHERE TABNAME NOT IN (SELECT OBJ_NAME FROM TADIR WHERE OBJECT = 'TABL')"},
    {"program use of an unknown table",
     "SELECT COUNT(*) FROM D010TAB WHERE TABNAME NOT IN (SELECT TABNAME FROM DD02L)"},
    {"program use by an unknown program",
     "SELECT COUNT(*) FROM D010TAB WHERE MASTER NOT IN (SELECT OBJ_NAME FROM TADIR WHERE OBJECT = 'PROG') AND "
     "SUBSTR(MASTER, 5) NOT IN (SELECT OBJ_NAME FROM TADIR WHERE OBJECT = 'FUGR')"},
    {"transaction of an unknown program",
     "SELECT COUNT(*) FROM TSTC WHERE PGMNA NOT IN (SELECT OBJ_NAME FROM TADIR WHERE OBJECT = 'PROG') AND "
     "SUBSTR(PGMNA, 5) NOT IN (SELECT OBJ_NAME FROM TADIR WHERE OBJECT = 'FUGR')"},
};

// A query passes when it counts zero violations. A single blank stands for no reference and is
// left out before the lookup. SUBSTR(..., 5) drops four leading characters, so SAPLABC is looked
// up as function group ABC. The pattern '-_' allows one character after the hyphen, so A-B finds
// its parent A.
TEST_F(SyntheticSource, EveryReferenceResolves)
{
    Source source(file);
    // A query added to the table has to count violations, not matches. With NOT IN the inner
    // column must hold no NULL, because one NULL there makes the comparison unknown for a missing
    // name, and the row would not be counted.
    for (const auto& [what, sql] : kDanglingReferences)
        EXPECT_EQ(source.Count(sql), 0) << what;
}

// The reference queries would also pass on data without any special rows. This test makes sure
// that such rows exist, among them the SYST members that the member query exempts and the '*' view
// fields.
TEST_F(SyntheticSource, HasTheCasesTheExtractionTreatsApart)
{
    Source source(file);
    EXPECT_GT(source.Count("SELECT COUNT(*) FROM DD05S WHERE FORTABLE = 'SYST' AND FORKEY = 'MANDT'"), 0);
    EXPECT_GT(source.Count("SELECT COUNT(*) FROM DD03L WHERE ROLLNAME = ' '"), 0) << "fields without data element";
    EXPECT_GT(source.Count("SELECT COUNT(*) FROM DD27S WHERE FIELDNAME = '*'"), 0);
    EXPECT_GT(source.Count("SELECT COUNT(*) FROM TSTC WHERE PGMNA LIKE 'SAPL%'"), 0);
    // COUNT(DISTINCT) skips NULL, so four different stored values are needed.
    EXPECT_EQ(source.Count("SELECT COUNT(DISTINCT CARD) FROM DD08L"), 4);
}

TEST_F(SyntheticSource, AnswersEveryStepWithRows)
{
    Source source(file);
    // A step without rows fails under its own name while the loop goes on. A step added to the
    // extraction therefore needs matching rows from the generator.
    for (const StepStatement& step : SapStepStatements(""))
        EXPECT_GT(source.Rows(ForRun(step.Sql, false)).size(), 0u) << step.Name;
}

TEST(SyntheticSourceErrors, RefusesSizesItCannotBuild)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("bad.db")).toStdString();
    // Ten tables need at least 20 fields, so 19 is the largest size refused.
    EXPECT_EQ(talvex::test::MessageOf([&] {
                  sapsource::GenerateSynthetic(file, {10, 19, 0.2});
              }),
              QStringLiteral("a synthetic source needs at least one table and two fields per table"));
    // 200 fields satisfy the size rule, which leaves the share of 0.9 as the only reason to
    // refuse.
    EXPECT_EQ(talvex::test::MessageOf([&] {
                  sapsource::GenerateSynthetic(file, {10, 200, 0.9});
              }),
              QStringLiteral("the foreign-key share must lie between 0 and 0.5"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A failing SQL file names itself and leaves neither the file nor its partial copy behind; an existing
// source stays as it was.
TEST(SapSourceFromSql, FailureKeepsTheFormerFile)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("sample.db")).toStdString();
    const std::string good = folder.filePath(QStringLiteral("good.sql")).toStdString();
    const std::string bad = folder.filePath(QStringLiteral("bad.sql")).toStdString();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader reads it. The script creates no table, so DD02L has to come from the
    // loader.
    std::ofstream(good) << "INSERT INTO DD02L (TABNAME, AS4LOCAL, AS4VERS) VALUES ('KNA1', 'A', '0000');\n";
    std::ofstream(bad) << "INSERT INTO DD02L (NOSUCHCOLUMN) VALUES (1);\n";

    sapsource::LoadFromSql(file, {good});
    EXPECT_EQ(Source(file).Count("SELECT COUNT(*) FROM DD02L"), 1);

    // The good script comes first, so the failure strikes after rows were already loaded, which is
    // when a partial copy has to be cleared away.
    const QString message = talvex::test::MessageOf([&] { sapsource::LoadFromSql(file, {good, bad}); });
    EXPECT_TRUE(message.startsWith(QString::fromStdString(bad) + QStringLiteral(": "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("NOSUCHCOLUMN"))) << message.toStdString();
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    EXPECT_EQ(Source(file).Count("SELECT COUNT(*) FROM DD02L"), 1);
}

struct CommandCase
{
    const char* Name;
    QStringList Arguments; // "OUT" stands for the output file
    // 0 for success, 1 when the arguments are well formed but the work fails, 2 when they cannot
    // be used and the usage text is shown.
    int ExitCode;
    const char* Output; // a text the standard output or error holds
};
using talvex::test::PrintTo;

// Without --fields the command takes 20 fields per table, so 5 tables give 100 rows in DD03L. Five
// tables need at least 10 fields: 12 is accepted, 9 is refused with exit code 1. Counts are
// right-aligned in the report, so the spaces in the expected text matter.
const CommandCase kCommands[] = {
    {"TinySynthetic", {"--out", "OUT", "--tables", "5"}, 0, "DD03L             100"},
    {"FieldsGiven", {"--out", "OUT", "--tables", "5", "--fields", "12"}, 0, "DD03L              12"},
    {"FromSql", {"--out", "OUT", "--sql", TALVEX_SAP_SAMPLE_SQL}, 0, ""},
    {"NoOutput", {"--tables", "5"}, 2, "usage: talvex_gensap"},
    {"ValueMissing", {"--out"}, 2, "usage: talvex_gensap"},
    {"BadCount", {"--out", "OUT", "--tables", "many"}, 2, "usage: talvex_gensap"},
    {"UnknownOption", {"--out", "OUT", "--rows", "5"}, 2, "usage: talvex_gensap"},
    {"TooFewFields", {"--out", "OUT", "--tables", "5", "--fields", "9"}, 1, "two fields per table"},
    {"MissingSqlFile", {"--out", "OUT", "--sql", "/nonexistent/x.sql"}, 1, "cannot read /nonexistent/x.sql"},
};

class GeneratorCommand : public testing::TestWithParam<CommandCase>
{
};

TEST_P(GeneratorCommand, ExitsAndReports)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("source.db"));
    QStringList arguments = GetParam().Arguments;
    // The replacement works inside each string and minds case, so --out stays as it is while OUT
    // becomes the path. No other argument may contain OUT in capitals.
    arguments.replaceInStrings(QStringLiteral("OUT"), out);
    QProcess process;
    process.start(QStringLiteral(TALVEX_GENSAP), arguments);
    // waitForFinished also returns false when the program cannot be started. The assertion stops
    // the test then, because an exit code has a meaning only for a finished process.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), GetParam().ExitCode) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String(GetParam().Output))) << output.toStdString();
    // The output file exists exactly when the command succeeded, so a failing case must leave
    // nothing under that name.
    EXPECT_EQ(QFile::exists(out), GetParam().ExitCode == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratorCommand, testing::ValuesIn(kCommands), talvex::test::ByName);

} // namespace
