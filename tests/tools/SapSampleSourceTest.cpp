// The sample SAP source that the build lays out beside the program holds every table and column the SAP
// extraction reads, answers every statement of the extraction with rows (directly and under a table
// owner), and keeps the rows that exercise each of the extraction's special cases.
#include "SapSourceTestSupport.h"
#include "TestSupport.h"

#include <algorithm>
#include <set>
#include <sstream>

using namespace saptest;

namespace {

const std::string kSample = TALVEX_SAP_SAMPLE_DB;

// Tables and the columns the extraction selects from them or names in its conditions.
const std::vector<std::pair<std::string, std::string>> kSelectedColumns = {
    {"DD01L", "DOMNAME,DATATYPE,LENG,DECIMALS,ENTITYTAB,AS4LOCAL"},
    {"DD01T", "DOMNAME,DDLANGUAGE,DDTEXT,AS4LOCAL"},
    {"DD07L", "DOMNAME,DOMVALUE_L,DOMVALUE_H,VALPOS,AS4LOCAL"},
    {"DD07T", "DOMNAME,DDLANGUAGE,DOMVALUE_L,DDTEXT,VALPOS,AS4LOCAL"},
    {"DD04L", "ROLLNAME,DOMNAME,DATATYPE,LENG,DECIMALS,AS4LOCAL"},
    {"DD04T", "ROLLNAME,DDLANGUAGE,DDTEXT,SCRTEXT_S,SCRTEXT_M,SCRTEXT_L,AS4LOCAL"},
    {"DD02L", "TABNAME,SQLTAB,TABCLASS,AS4LOCAL"},
    {"DD02T", "TABNAME,DDLANGUAGE,DDTEXT,AS4LOCAL"},
    {"DD03L", "TABNAME,FIELDNAME,POSITION,ROLLNAME,KEYFLAG,MANDATORY,DATATYPE,INTLEN,DECIMALS,AS4LOCAL"},
    {"DD03T", "TABNAME,FIELDNAME,DDLANGUAGE,DDTEXT,AS4LOCAL"},
    {"DD12L", "SQLTAB,INDEXNAME,UNIQUEFLAG,AS4LOCAL"},
    {"DD17S", "SQLTAB,INDEXNAME,POSITION,FIELDNAME,DESCFLAG,AS4LOCAL"},
    {"DD08L", "TABNAME,FIELDNAME,CHECKTABLE,CARDLEFT,CARD,AS4LOCAL"},
    {"DD05S", "TABNAME,FIELDNAME,PRIMPOS,FORTABLE,FORKEY,AS4LOCAL"},
    {"DD25L", "VIEWNAME,ROOTTAB,AGGTYPE,AS4LOCAL"},
    {"DD25T", "VIEWNAME,DDLANGUAGE,DDTEXT,AS4LOCAL"},
    {"DD26S", "VIEWNAME,TABNAME"},
    {"DD27S", "VIEWNAME,VIEWFIELD,OBJPOS,TABNAME,FIELDNAME,ROLLNAME,AS4LOCAL"},
    {"DF14L", "FCTR_ID,PS_POSID,AS4LOCAL,SYNCH"},
    {"DF14T", "FCTR_ID,LANGU,NAME,AS4LOCAL"},
    {"TDEVC", "DEVCLASS,COMPONENT"},
    {"TDEVCT", "DEVCLASS,SPRAS,CTEXT"},
    {"TADIR", "DEVCLASS,OBJ_NAME,OBJECT"},
    {"TRDIRT", "NAME,SPRSL,TEXT"},
    {"TLIBT", "SPRAS,AREA,AREAT"},
    {"TSTC", "TCODE,PGMNA"},
    {"TSTCT", "TCODE,SPRSL,TTEXT"},
    {"D010TAB", "MASTER,TABNAME"},
    {"DOKTL", "OBJECT,LANGU,DOKVERSION,LINE,DOKFORMAT,DOKTEXT"},
};

// Cuts a list at its commas: "DEVCLASS,COMPONENT" gives two items. Nothing is trimmed, so a blank
// after a comma would become part of the column name and the lookup would fail. An empty list
// gives no items.
std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

TEST(SapSample, HasEveryTableAndColumnTheExtractionReads)
{
    Source source(kSample);
    for (const auto& [table, columns] : kSelectedColumns) {
        SCOPED_TRACE(table);
        const std::vector<std::string> present = source.Columns(table);
        ASSERT_FALSE(present.empty()) << "missing table";
        for (const std::string& column : Split(columns))
            EXPECT_NE(std::find(present.begin(), present.end(), column), present.end()) << column;
    }
}

// The parameter is the table owner. The empty string opens the sample file directly; "SAPSR3"
// attaches it under that schema name, so that the same statements run with prefixed table names.
class SapSampleStatements : public testing::TestWithParam<std::string>
{
};

// Every statement compiles; in a test run it returns nothing, in a real run it returns rows.
TEST_P(SapSampleStatements, AnswerEveryStepWithRows)
{
    // Source and SapStepStatements have to get the same owner. "SAPSR3" becomes the schema name
    // here and the prefix "SAPSR3." below, giving "SAPSR3.DD02L"; an empty owner must not add the
    // dot, as ".DD02L" is no valid table name.
    Source source(kSample, GetParam());
    for (const StepStatement& step : SapStepStatements(GetParam().empty() ? "" : GetParam() + ".")) {
        SCOPED_TRACE(step.Name);
        // Rows also gives an empty result when a statement fails, but it records a test failure of
        // its own then, so a statement that does not compile cannot pass as one that returns
        // nothing.
        EXPECT_EQ(source.Rows(ForRun(step.Sql, true)).size(), 0u);
        EXPECT_GT(source.Rows(ForRun(step.Sql, false)).size(), 0u);
    }
}

// GoogleTest does not accept an empty name for a parameterised test, so the case without an owner
// is called "None".
INSTANTIATE_TEST_SUITE_P(Owner, SapSampleStatements, testing::Values(std::string(), std::string("SAPSR3")),
                         [](const auto& info) { return info.param.empty() ? std::string("None") : info.param; });

// One special case of the extraction and the number of sample rows that stand for it. The counts
// are exact, so a row added to the sample for one case can change the count of another whose
// condition it also meets.
struct EdgeCase
{
    const char* Name;
    // The number has to be in the first column of the first row, as Source::Count reads nothing
    // else. CollidingTenCharacterFixedValue groups by value and so gives one row for each value;
    // the 2 it expects is the number of rows sharing the first of them.
    const char* Sql; // counts the rows that exercise the case
    // Zero is a valid expectation: NoForeignKeyForTheRuleSheet requires that the sample has no
    // foreign key from KNVV to KNA1.
    std::int64_t Rows;
};
using talvex::test::PrintTo;

// Quotes inside SQL literals are doubled: '''A''' is the three characters 'A' with their quotes,
// while 'A' is the bare letter, which is how the quoted and the unquoted constant are told apart.
// LENGTH of a text counts characters and LENGTH of its BLOB cast counts bytes, so a text of 60
// characters with one two-byte character has 61 bytes. Cardinalities counts different pairs; the
// slash keeps pairs such as "A","BC" and "AB","C" apart, and a pair with a NULL in it is not
// counted.
const EdgeCase kEdgeCases[] = {
    {"NullFixedValue",
     "SELECT COUNT(*) FROM DD07L WHERE DOMNAME = 'ZZ_NULLVAL' AND DOMVALUE_L IS NULL AND AS4LOCAL = 'A'", 1},
    {"CollidingShortFixedValue", "SELECT COUNT(*) FROM DD07L WHERE DOMNAME = 'ZZ_DUPVAL' AND DOMVALUE_L = 'A'", 2},
    {"CollidingTenCharacterFixedValue",
     "SELECT COUNT(*) FROM DD07L WHERE DOMNAME = 'ZZ_DUPVAL' AND LENGTH(DOMVALUE_L) = 10 GROUP BY DOMVALUE_L", 2},
    {"FixedValueRange", "SELECT COUNT(*) FROM DD07L WHERE DOMVALUE_H <> ' '", 1},
    {"MissingValueTable",
     "SELECT COUNT(*) FROM DD01L WHERE ENTITYTAB <> ' ' AND AS4LOCAL = 'A' AND ENTITYTAB NOT IN (SELECT TABNAME FROM "
     "DD02L)",
     2},
    {"ScreenTextOfTwentyCharacters",
     "SELECT COUNT(*) FROM DD04T WHERE ROLLNAME = 'ZZ_LTXT20' AND LENGTH(SCRTEXT_L) = 20", 2},
    {"ScreenTextOfTwentyOneCharacters",
     "SELECT COUNT(*) FROM DD04T WHERE ROLLNAME = 'ZZ_LTXT21' AND LENGTH(SCRTEXT_L) = 21", 2},
    {"OnlyTheShortScreenText",
     "SELECT COUNT(*) FROM DD04T WHERE TRIM(SCRTEXT_S) <> '' AND TRIM(SCRTEXT_M) = '' AND TRIM(SCRTEXT_L) = ''", 2},
    {"NoDataElementText",
     "SELECT COUNT(*) FROM DD04T WHERE TRIM(DDTEXT) = '' AND TRIM(SCRTEXT_S) = '' AND TRIM(SCRTEXT_M) = '' AND "
     "TRIM(SCRTEXT_L) = ''",
     2},
    {"DataElementWithoutDomain", "SELECT COUNT(*) FROM DD04L WHERE DOMNAME = ' ' AND AS4LOCAL = 'A'", 1},
    {"DataElementOfAnInactiveDomain",
     "SELECT COUNT(*) FROM DD04L E WHERE AS4LOCAL = 'A' AND DOMNAME <> ' ' AND NOT EXISTS (SELECT 1 FROM DD01L D WHERE "
     "D.DOMNAME = E.DOMNAME AND D.AS4LOCAL = 'A')",
     1},
    {"FieldWithoutDataElement",
     "SELECT COUNT(*) FROM DD03L WHERE ROLLNAME = ' ' AND AS4LOCAL = 'A' AND FIELDNAME NOT LIKE '.%'", 1},
    {"FieldOfAnInactiveDataElement",
     "SELECT COUNT(*) FROM DD03L F WHERE AS4LOCAL = 'A' AND ROLLNAME <> ' ' AND FIELDNAME NOT LIKE '.%' AND NOT EXISTS "
     "(SELECT 1 FROM DD04L E WHERE E.ROLLNAME = F.ROLLNAME AND E.AS4LOCAL = 'A')",
     1},
    {"IncludeLineAndHyphenField", "SELECT COUNT(*) FROM DD03L WHERE SUBSTR(FIELDNAME, 1, 1) IN ('.', '-')", 2},
    {"FieldTextWithoutField",
     "SELECT COUNT(*) FROM DD03T T WHERE FIELDNAME NOT LIKE '.%' AND NOT EXISTS (SELECT 1 FROM DD03L F WHERE "
     "F.TABNAME = T.TABNAME AND F.FIELDNAME = T.FIELDNAME)",
     1},
    {"PoolTables", "SELECT COUNT(*) FROM DD02L WHERE TABCLASS = 'POOL' AND SQLTAB = 'KAPOL' AND AS4LOCAL = 'A'", 2},
    {"ClusterTable", "SELECT COUNT(*) FROM DD02L WHERE TABCLASS = 'CLUSTER' AND AS4LOCAL = 'A'", 1},
    {"TablesNotExtracted", "SELECT COUNT(*) FROM DD02L WHERE TABCLASS IN ('APPLPOOL', 'APPLCLUST', 'INTTAB')", 3},
    {"SystemClientMember", "SELECT COUNT(*) FROM DD05S WHERE FORTABLE IN ('SY', 'SYST') AND FORKEY = 'MANDT'", 3},
    {"SystemLanguageMember", "SELECT COUNT(*) FROM DD05S WHERE FORTABLE = 'SYST' AND FORKEY = 'LANGU'", 1},
    {"QuotedConstantMember", "SELECT COUNT(*) FROM DD05S WHERE FORTABLE = '''A''' AND FORKEY = ' '", 2},
    {"UnquotedConstantMember", "SELECT COUNT(*) FROM DD05S WHERE FORTABLE = 'A' AND FORKEY = ' '", 1},
    {"GenericMember", "SELECT COUNT(*) FROM DD05S WHERE FORTABLE = '*'", 2},
    {"MembersStartingAfterTheFirstKey",
     "SELECT COUNT(*) FROM (SELECT TABNAME, FIELDNAME FROM DD05S GROUP BY TABNAME, FIELDNAME HAVING MIN(PRIMPOS) <> "
     "'0001')",
     1},
    {"MoreMembersThanKeyFields",
     "SELECT COUNT(*) FROM DD08L H WHERE (SELECT COUNT(*) FROM DD05S S WHERE S.TABNAME = H.TABNAME AND S.FIELDNAME = "
     "H.FIELDNAME) > (SELECT COUNT(*) FROM DD03L F WHERE F.TABNAME = H.CHECKTABLE AND F.KEYFLAG = 'X') AND "
     "H.CHECKTABLE IN (SELECT TABNAME FROM DD02L)",
     1},
    {"FewerMembersThanKeyFields",
     "SELECT COUNT(*) FROM DD08L H WHERE (SELECT COUNT(*) FROM DD05S S WHERE S.TABNAME = H.TABNAME AND S.FIELDNAME = "
     "H.FIELDNAME) < (SELECT COUNT(*) FROM DD03L F WHERE F.TABNAME = H.CHECKTABLE AND F.KEYFLAG = 'X') AND EXISTS "
     "(SELECT 1 FROM DD05S S WHERE S.TABNAME = H.TABNAME AND S.FIELDNAME = H.FIELDNAME AND S.PRIMPOS = '0001')",
     1},
    {"ValueTableDecidesBetweenEqualParents",
     "SELECT COUNT(*) FROM DD01L WHERE DOMNAME = 'VBELN' AND ENTITYTAB = 'VBUK' AND EXISTS (SELECT 1 FROM DD08L WHERE "
     "CHECKTABLE = 'VBUK') AND EXISTS (SELECT 1 FROM DD08L WHERE CHECKTABLE = 'VBAK')",
     1},
    {"TextLongerInBytesThanCharacters",
     "SELECT COUNT(*) FROM DD02T WHERE LENGTH(DDTEXT) = 60 AND LENGTH(CAST(DDTEXT AS BLOB)) > 60", 1},
    {"ForeignKeyToAnUnknownTable", "SELECT COUNT(*) FROM DD08L WHERE CHECKTABLE NOT IN (SELECT TABNAME FROM DD02L)", 1},
    {"MemberWithoutHeader",
     "SELECT COUNT(*) FROM DD05S S WHERE NOT EXISTS (SELECT 1 FROM DD08L H WHERE H.TABNAME = S.TABNAME AND H.FIELDNAME "
     "= S.FIELDNAME)",
     1},
    {"Cardinalities", "SELECT COUNT(DISTINCT CARDLEFT || '/' || CARD) FROM DD08L", 6},
    {"NoForeignKeyForTheRuleSheet", "SELECT COUNT(*) FROM DD08L WHERE TABNAME = 'KNVV' AND CHECKTABLE = 'KNA1'", 0},
    {"DescendingIndexMember", "SELECT COUNT(*) FROM DD17S WHERE DESCFLAG = 'X'", 1},
    {"UniqueIndex", "SELECT COUNT(*) FROM DD12L WHERE UNIQUEFLAG = 'X'", 1},
    {"ViewFieldStarOfABaseField",
     "SELECT COUNT(*) FROM DD27S V WHERE FIELDNAME = '*' AND EXISTS (SELECT 1 FROM DD03L F WHERE F.TABNAME = V.TABNAME "
     "AND F.FIELDNAME = V.VIEWFIELD)",
     1},
    {"ViewFieldStarWithoutBaseField",
     "SELECT COUNT(*) FROM DD27S V WHERE FIELDNAME = '*' AND NOT EXISTS (SELECT 1 FROM DD03L F WHERE F.TABNAME = "
     "V.TABNAME AND F.FIELDNAME = V.VIEWFIELD)",
     1},
    {"MaintenanceView", "SELECT COUNT(*) FROM DD25L WHERE AGGTYPE = 'C'", 1},
    {"ComponentChainFI", "SELECT COUNT(*) FROM DF14L WHERE PS_POSID IN ('FI', 'FI-GL', 'FI-GL-GL') AND AS4LOCAL = 'A'",
     3},
    {"ComponentWithMissingParent", "SELECT COUNT(*) FROM DF14L WHERE PS_POSID IN ('FI-XX-YY', 'CA-XYZ-ABC')", 2},
    {"ComponentIdsWithoutHyphen",
     "SELECT COUNT(*) FROM DF14L WHERE PS_POSID NOT LIKE '%-%' AND LENGTH(PS_POSID) IN (9, 10)", 2},
    {"ComponentDeletedBySynchronisation", "SELECT COUNT(*) FROM DF14L WHERE SYNCH = 'D'", 1},
    {"ComponentWithoutGermanText",
     "SELECT COUNT(*) FROM DF14L L WHERE NOT EXISTS (SELECT 1 FROM DF14T T WHERE T.FCTR_ID = L.FCTR_ID AND T.LANGU = "
     "'D') AND AS4LOCAL = 'A' AND SYNCH IS NULL",
     1},
    {"PackageWithoutComponent",
     "SELECT COUNT(*) FROM TDEVC WHERE COMPONENT = ' ' AND DEVCLASS IN (SELECT DEVCLASS FROM TADIR WHERE OBJECT = "
     "'TABL')",
     1},
    {"TransactionOfAFunctionGroup",
     "SELECT COUNT(*) FROM TSTC WHERE PGMNA NOT IN (SELECT OBJ_NAME FROM TADIR WHERE OBJECT = 'PROG') AND "
     "SUBSTR(PGMNA, 5) IN (SELECT OBJ_NAME FROM TADIR WHERE OBJECT = 'FUGR') AND PGMNA LIKE 'SAPL%'",
     1},
    {"TransactionWithoutProgram", "SELECT COUNT(*) FROM TSTC WHERE PGMNA = ' '", 1},
    {"TextsOutsideTheLanguages",
     "SELECT (SELECT COUNT(*) FROM DD01T WHERE DDLANGUAGE = 'F') + "
     "(SELECT COUNT(*) FROM DD02T WHERE DDLANGUAGE = 'F') + "
     "(SELECT COUNT(*) FROM DD04T WHERE DDLANGUAGE = 'F')",
     3},
    {"DocumentationSymbolAndTagLines",
     "SELECT COUNT(*) FROM DOKTL WHERE DOKTEXT LIKE '&%&' OR DOKTEXT LIKE '%<ZK>%' OR DOKTEXT = '   '", 8},
};

// A fixture of its own, because its parameter type differs from that of the statement tests. Each
// entry of kEdgeCases runs as a separate test, so one wrong count does not hide the others.
class SapSampleEdgeCases : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(SapSampleEdgeCases, RowsArePresent)
{
    Source source(kSample);
    // Count gives -1 for a query that fails or returns no row, which differs from every expected
    // number, including the zero. The query text is added to the message so that it can be run by
    // hand against the sample.
    EXPECT_EQ(source.Count(GetParam().Sql), GetParam().Rows) << GetParam().Sql;
}

INSTANTIATE_TEST_SUITE_P(Sample, SapSampleEdgeCases, testing::ValuesIn(kEdgeCases), talvex::test::ByName);

// Every table of the extraction has its texts in both extract languages.
TEST(SapSample, TextsInBothLanguages)
{
    Source source(kSample);
    // Each pair holds the two halves of one query. The first half ends in AND because the loop
    // appends a NOT EXISTS condition to it; the second half is the table and join condition inside
    // that subquery. The aliases L and T are needed as both tables have a column of the same name:
    // unqualified, it would mean the inner table on both sides and compare the column with itself.
    const std::pair<const char*, const char*> texts[] = {
        {"SELECT COUNT(*) FROM DD02L L WHERE TABCLASS IN ('TRANSP','POOL','CLUSTER') AND AS4LOCAL = 'A' AND",
         "DD02T T WHERE T.TABNAME = L.TABNAME"},
        {"SELECT COUNT(*) FROM DD01L L WHERE AS4LOCAL = 'A' AND", "DD01T T WHERE T.DOMNAME = L.DOMNAME"},
        {"SELECT COUNT(*) FROM DD04L L WHERE AS4LOCAL = 'A' AND", "DD04T T WHERE T.ROLLNAME = L.ROLLNAME"},
        {"SELECT COUNT(*) FROM DD25L L WHERE AGGTYPE = 'V' AND AS4LOCAL = 'A' AND ROOTTAB <> 'ZZOLD' AND",
         "DD25T T WHERE T.VIEWNAME = L.VIEWNAME"},
    };
    // Counts the objects without a text, so 0 is the pass. For domains and English the joined
    // query reads "SELECT COUNT(*) FROM DD01L L WHERE AS4LOCAL = 'A' AND NOT EXISTS (SELECT 1 FROM
    // DD01T T WHERE T.DOMNAME = L.DOMNAME AND T.DDLANGUAGE = 'E')". Four pairs and two languages
    // make eight such queries.
    for (const auto& [outer, inner] : texts)
        for (const char* language : {"E", "D"})
            EXPECT_EQ(source.Count(std::string(outer) + " NOT EXISTS (SELECT 1 FROM " + inner +
                                   " AND T.DDLANGUAGE = '" + language + "')"),
                      0)
                << outer << " " << language;
}

// The pool keeps each logical table's key fields in VARKEY at their lengths and the other fields in
// VARDATA, one character per 16-bit unit (low byte first), DATALN units long: what the pool reader decodes.
TEST(SapSample, PoolRecordsFitTheirTables)
{
    Source source(kSample);
    // The columns are used by position below: 0 the table, 1 the key length, 2 the number of data
    // units, 3 the data in hex, 4 and 5 the summed lengths of the key and of the other fields. The
    // casts keep the sums integers: SQLite adds up texts as floating-point numbers, and "13.0"
    // would not equal "13" in the text comparisons that follow.
    const auto rows =
        source.Rows("SELECT P.TABNAME, LENGTH(P.VARKEY), P.DATALN, HEX(P.VARDATA), "
                    "(SELECT SUM(CAST(LENG AS INTEGER)) FROM DD03L F WHERE F.TABNAME = P.TABNAME AND KEYFLAG = 'X'), "
                    "(SELECT SUM(CAST(LENG AS INTEGER)) FROM DD03L F WHERE F.TABNAME = P.TABNAME AND KEYFLAG = ' ') "
                    "FROM KAPOL P");
    // An empty pool would leave the loop with nothing to check, so the number of records is
    // asserted first.
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at(0));
        EXPECT_EQ(row.at(1), row.at(4)) << "key length";
        EXPECT_EQ(row.at(2), row.at(5)) << "units of the non-key fields";
        const std::string& hex = row.at(3);
        // HEX writes two digits for each byte and a unit has two bytes, hence four digits a unit:
        // 5 units give 20 digits. This has to be an assertion, because the loop below steps by
        // four and takes both halves of each unit; with a shorter remainder substr could start
        // beyond the end and throw.
        ASSERT_EQ(hex.size(), 4 * std::stoul(row.at(2)));
        std::string text;
        // Takes one unit at a time, low byte first. "31003200" gives "31" with high byte "00", the
        // digit 1, and then "32" with "00", the digit 2, so text becomes "12".
        for (size_t i = 0; i < hex.size(); i += 4) {
            // With a high byte of 00 the low byte alone is the character, so the narrowing to char
            // below drops nothing of the unit.
            EXPECT_EQ(hex.substr(i + 2, 2), "00") << "high byte of unit " << i / 4;
            text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        // The non-key fields of these records hold decimal digits only. Swapped bytes or a shifted
        // start would bring in other characters, which find_first_not_of would locate.
        EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text; // DATAB and KNUMH
    }
}

} // namespace
