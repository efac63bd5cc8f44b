// PeopleSoft source databases: a small synthetic source is a consistent dictionary of the size asked for
// (every record, prompt table, language and parent record and sub-record it names exists); sizes it cannot
// build are refused; a failed load keeps the former file; the sample source built by the build has the
// PeopleTools tables the extraction reads and the cases it treats apart.
#include "PsoftSourceGenerator.h"
#include "SapSourceTestSupport.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using saptest::Source;

namespace {

std::string One(const Source& ASource, const std::string& ASql)
{
    const auto rows = ASource.Rows(ASql);
    return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
}

} // namespace

TEST(PsoftSyntheticSource, HasTheSizeAskedForAndEveryNameResolves)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("ps.db")).toStdString();
    const psoftsource::RowCounts counts = psoftsource::GenerateSynthetic(file, {200, 4000, 4000});
    Source s(file);
    // Only RECTYPE 0 is held to the 200 asked for. The sub-records, stored with RECTYPE 3, are
    // extra rows of PSRECDEFN and would push an unfiltered count above it.
    EXPECT_EQ(One(s, "SELECT COUNT(*) FROM PSRECDEFN WHERE RECTYPE=0"), "200");
    EXPECT_EQ(counts.at("PSDBFIELD"), 4000);
    EXPECT_EQ(counts.at("PSDBFLDLABLLANG"), 4000) << "every field has a German label";
    // Record fields: own fields plus the fields of the sub-records each embeds.
    EXPECT_EQ(One(s, "SELECT (SELECT COUNT(*) FROM PSRECFIELD F JOIN PSRECDEFN R ON R.RECNAME=F.RECNAME WHERE "
                     "R.RECTYPE=0 AND F.SUBRECORD='N') + (SELECT COUNT(*) FROM PSRECFIELD E JOIN PSRECFIELD F ON "
                     "F.RECNAME=E.FIELDNAME WHERE E.SUBRECORD='Y')"),
              "4000");
    // The rows with SUBRECORD='Y' carry the name of a sub-record in FIELDNAME. The sum above
    // leaves these 20 rows out and counts the fields of the sub-record each one names instead, so
    // a sub-record embedded twice counts twice.
    EXPECT_EQ(One(s, "SELECT COUNT(*) FROM PSRECFIELD WHERE SUBRECORD='Y'"), "20");
    // Each query counts rows that name something absent, so "0" is the pass. A single blank means
    // that no name is given and is skipped. Embedding rows are looked up among the RECTYPE 3
    // records rather than among the fields, and index members must match on record and field
    // together.
    for (const char* dangling :
         {"SELECT COUNT(*) FROM PSRECFIELD WHERE FIELDNAME NOT IN (SELECT FIELDNAME FROM PSDBFIELD) AND SUBRECORD='N'",
          "SELECT COUNT(*) FROM PSRECFIELD WHERE SUBRECORD='Y' AND FIELDNAME NOT IN (SELECT RECNAME FROM PSRECDEFN "
          "WHERE RECTYPE=3)",
          "SELECT COUNT(*) FROM PSRECFIELD WHERE EDITTABLE<>' ' AND EDITTABLE NOT IN (SELECT RECNAME FROM PSRECDEFN)",
          "SELECT COUNT(*) FROM PSRECDEFN WHERE RELLANGRECNAME<>' ' AND RELLANGRECNAME NOT IN (SELECT RECNAME FROM "
          "PSRECDEFN)",
          "SELECT COUNT(*) FROM PSRECDEFN WHERE PARENTRECNAME<>' ' AND PARENTRECNAME NOT IN (SELECT RECNAME FROM "
          "PSRECDEFN)",
          "SELECT COUNT(*) FROM PSKEYDEFN K WHERE NOT EXISTS (SELECT 1 FROM PSRECFIELD F WHERE F.RECNAME=K.RECNAME AND "
          "F.FIELDNAME=K.FIELDNAME)"})
        EXPECT_EQ(One(s, dangling), "0") << dangling;
    // The index and language record checks above also give 0 on a source that has no such rows at
    // all; demanding at least one here keeps them meaningful.
    EXPECT_GT(std::stoi(One(s, "SELECT COUNT(*) FROM PSKEYDEFN WHERE INDEXID='A'")), 0);
    EXPECT_GT(std::stoi(One(s, "SELECT COUNT(*) FROM PSRECDEFN WHERE RELLANGRECNAME<>' '")), 0);
    EXPECT_GT(std::stoi(One(s, "SELECT COUNT(*) FROM PSXLATITEMLANG")), 0);
}

TEST(PsoftSyntheticSource, RefusesSizesItCannotBuildAndAFailedLoadKeepsTheFormerFile)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("ps.db")).toStdString();
    EXPECT_THROW(psoftsource::GenerateSynthetic(file, {100, 300, 20000}), std::runtime_error) << "3 fields a record";
    EXPECT_THROW(psoftsource::GenerateSynthetic(file, {100, 2000, 500}), std::runtime_error) << "too few fields";
    // A refusal must come without leaving a file, not even an empty one. The next step relies on
    // this too, as it creates the file for the first time.
    EXPECT_FALSE(std::filesystem::exists(file));
    // With no scripts the load still has to produce a file: std::filesystem::file_size throws for
    // a missing one.
    psoftsource::LoadFromSql(file, {});
    const auto size = std::filesystem::file_size(file);
    const std::string bad = dir.filePath(QStringLiteral("bad.sql")).toStdString();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before the load reads it.
    std::ofstream(bad) << "INSERT INTO NO_SUCH_TABLE VALUES (1);";
    try {
        // A plain try block instead of EXPECT_THROW, because the message is examined as well: it
        // has to name the script that failed.
        psoftsource::LoadFromSql(file, {bad});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("bad.sql"), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::filesystem::file_size(file), size);
    // The former file must be unchanged in size, and no ".part" file may stay beside it after the
    // failure.
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

TEST(PsoftSample, HoldsTheTablesAndTheCasesTheExtractionTreatsApart)
{
    Source s(TALVEX_PSOFT_SAMPLE_DB);
    // Expected values are texts because One returns text. A comparison in SQL gives 1 or 0 in
    // SQLite, so "COUNT(*) > 100" expects "1" and sets a lower bound, where the other counts are
    // exact.
    struct Case
    {
        const char* what;
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SQL tables", "SELECT COUNT(*) FROM PSRECDEFN WHERE RECTYPE=0", "31"},
        {"German labels beyond 100", "SELECT COUNT(*) > 100 FROM PSDBFLDLABLLANG WHERE LANGUAGE_CD='GER'", "1"},
        {"French labels too few", "SELECT COUNT(*) FROM PSDBFLDLABLLANG WHERE LANGUAGE_CD='FRA'", "4"},
        {"unknown field type", "SELECT FIELDTYPE FROM PSDBFIELD WHERE FIELDNAME='ZZ_ODDTYPE'", "10"},
        {"negative length", "SELECT LENGTH FROM PSDBFIELD WHERE FIELDNAME='ZZ_NEGLEN'", "-5"},
        {"self-embedding sub-record",
         "SELECT COUNT(*) FROM PSRECFIELD WHERE RECNAME='ZZ_SELF_SBR' AND FIELDNAME='ZZ_SELF_SBR'", "1"},
        {"prompt view", "SELECT RECTYPE FROM PSRECDEFN WHERE RECNAME='COMPANY_VW'", "1"},
        {"translate tables", "SELECT COUNT(*) FROM PSXLATITEMLANG WHERE FIELDNAME='OBJECTOWNERID'", "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(One(s, c.sql), c.expected) << c.what;
}
