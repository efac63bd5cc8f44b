/*
 * Checks the SQL text built for each server type, the name and case rules of a server definition,
 * its change notification, and the helper functions for comparison operators, wildcards and RTF
 * text. A definition starts with default values, is changed through its setters, and then builds
 * literals and names from its current type and case settings. Setters compare before they notify,
 * while AssignFrom notifies once per call. The free functions need no definition and take the
 * server type, operator or field type as an argument.
 */
#include "dataaware/kwSqlobj.h"

#include <gtest/gtest.h>

namespace {

using ST = TSQLServerTypeKW;
using CS = TSQLServerCaseSensitivityKW;
using Op = TSQLCompOperator;

// Expected texts for one server type. The date, dateTime and time texts are the literals for
// Sample, quotes and conversion call included.
struct DialectCase
{
    ST type;
    const char* name;
    const char* shortId;
    const char* date;
    const char* dateTime;
    const char* time;
    const char* upper;     // of X without a cast type
    const char* upperCast; // of X with cast type VARCHAR(10)
    const char* substr;
    bool uniqueIndexName;
};

void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.name; }

class Dialect : public ::testing::TestWithParam<DialectCase>
{
};

// 31 December 2010 14:05:09: every field two digits, day and month distinguishable.
const QDateTime Sample(QDate(2010, 12, 31), QTime(14, 5, 9));

TEST_P(Dialect, BuildsTheServersSQL)
{
    const DialectCase& c = GetParam();
    TSQLServerDefReadWriteKW def;
    def.SetSQLServerType(c.type);
    EXPECT_EQ(def.SQLServerDate(Sample), c.date);
    EXPECT_EQ(def.SQLServerDateTime(Sample), c.dateTime);
    EXPECT_EQ(def.SQLServerTime(Sample), c.time);
    EXPECT_EQ(def.SQLServerUpperCase("X", ""), c.upper);
    EXPECT_EQ(def.SQLServerUpperCase("X", "VARCHAR(10)"), c.upperCast);
    EXPECT_EQ(def.SQLServerSubstrFunc(), c.substr);
    // The method and the free function must agree for the same type.
    EXPECT_EQ(S_SQLServerSubstrFunc(c.type), c.substr);
    EXPECT_EQ(def.SQLServerRequiresUniqueIndexName(), c.uniqueIndexName);
    EXPECT_EQ(S_SQLServerTypeName(c.type), c.name);
    EXPECT_EQ(S_SQLServerTypeShortId(c.type), c.shortId);
    // Looking up the lower-case name shows that case is ignored. The row for the unknown type
    // passes too, because "?" is not a known name and unknown names give SQLServerUnknown.
    EXPECT_EQ(S_SQLServerTypeFromName(QString::fromLatin1(c.name).toLower()), c.type);
}

// DB2 is the one row where the cast type changes the upper-case expression. SQL Anywhere and MS
// SQL are the two that need no unique index names. Several servers share the plain quoted
// day.month.year form with the unknown type. InterBase casts dates and date-times but leaves a
// time as a quoted text.
INSTANTIATE_TEST_SUITE_P(
    kwSqlobj, Dialect,
    ::testing::Values(
        DialectCase{ST::SQLServerOracle, "Oracle", "ORA", "TO_DATE('31.12.2010','dd.mm.yyyy')",
                    "TO_DATE('31.12.2010 14:05:09','dd.mm.yyyy HH24:MI:SS')", "TO_DATE('14:05:09','HH24:MI:SS')",
                    "UPPER(X)", "UPPER(X)", "SUBSTR", true},
        DialectCase{ST::SQLServerSQLAnyWhere, "SQL Anywhere", "SQLANY", "'31.12.2010'", "'31.12.2010 14:05:09'",
                    "'14:05:09'", "UPPER(X)", "UPPER(X)", "SUBSTR", false},
        DialectCase{ST::SQLServerMSSQL, "MS SQL", "MSSQL", "CONVERT(datetime,'20101231')",
                    "CONVERT(datetime,'20101231 14:05:09')", "CONVERT(datetime,'14:05:09')", "UPPER(X)", "UPPER(X)",
                    "SUBSTRING", false},
        DialectCase{ST::SQLServerDB2, "DB2", "DB2", "'31.12.2010'", "'31.12.2010 14:05:09'", "'14:05:09'", "UPPER(X)",
                    "UPPER(CAST(X AS VARCHAR(10)))", "SUBSTR", true},
        DialectCase{ST::SQLServerSQLite, "SQLite", "SQLITE", "DATE('2010-12-31')", "DATETIME('2010-12-31 14:05:09')",
                    "TIME('14:05:09')", "UPPER(X)", "UPPER(X)", "SUBSTR", true},
        DialectCase{ST::SQLServerAccess, "Access", "ACCS", "'31.12.2010'", "'31.12.2010 14:05:09'", "'14:05:09'",
                    "UCASE(X)", "UCASE(X)", "MID", true},
        DialectCase{ST::SQLServerSyBase, "Sybase", "SYB", "'31.12.2010'", "'31.12.2010 14:05:09'", "'14:05:09'",
                    "UPPER(X)", "UPPER(X)", "SUBSTR", true},
        DialectCase{ST::SQLServerInterBase, "InterBase", "INTBAS", "CAST('31.12.2010' AS DATE)",
                    "CAST('31.12.2010 14:05:09' AS DATE)", "'14:05:09'", "UPPER(X)", "UPPER(X)", "SUBSTR", true},
        DialectCase{ST::SQLServerInformix, "Informix", "INFRMX", "'31.12.2010'", "'31.12.2010 14:05:09'",
                    "'14:05:09'", "UPPER(X)", "UPPER(X)", "SUBSTR", true},
        DialectCase{ST::SQLServerUnknown, "?", "?", "'31.12.2010'", "'31.12.2010 14:05:09'", "'14:05:09'", "UPPER(X)",
                    "UPPER(X)", "SUBSTR", true}));

TEST(kwSqlobj, LiteralsPadSmallFields)
{
    TSQLServerDefReadWriteKW def;
    def.SetSQLServerType(ST::SQLServerOracle);
    // The year is filled to four digits and the other fields to two, so year 987 becomes 0987 and
    // 4:05:06 becomes 04:05:06.
    EXPECT_EQ(def.SQLServerDateTime(QDateTime(QDate(987, 2, 3), QTime(4, 5, 6))),
              "TO_DATE('03.02.0987 04:05:06','dd.mm.yyyy HH24:MI:SS')");
}

TEST(kwSqlobj, TypeFromNameRejectsOthers)
{
    EXPECT_EQ(S_SQLServerTypeFromName("sql anywhere"), ST::SQLServerSQLAnyWhere);
    // The name has to match as a whole: the leading blank in " Oracle" is enough to make it
    // unknown.
    for (const char* name : {"Postgres", "?", "", " Oracle"})
        EXPECT_EQ(S_SQLServerTypeFromName(name), ST::SQLServerUnknown) << name;
}

TEST(kwSqlobj, NewDefinitionDefaults)
{
    const TSQLServerDefKW def;
    EXPECT_EQ(def.SQLServerType(), ST::SQLServerUnknown);
    EXPECT_TRUE(def.TableOwner().isEmpty());
    EXPECT_TRUE(def.IsSeekCaseSensitive());
    EXPECT_FALSE(def.IsMetaDataCaseSensitive());
    // Names are turned to upper case by default, but only the letters a to z change, so the ä
    // stays as it is.
    EXPECT_EQ(def.MetaDataCaseSensApplyTo(QString::fromUtf16(u"dd_täble")), QString::fromUtf16(u"DD_TäBLE"));
}

TEST(kwSqlobj, CaseRulesApplyToNames)
{
    // Sensitive and Mixed both leave the name unchanged; they differ only in the answer to the
    // case-sensitivity question. Upper and Lower convert the name and count as insensitive.
    const struct { CS sens; const char* result; bool sensitive; } cases[] = {
        {CS::SQLServerCaseSens_Upper, "DD_TABLE", false},
        {CS::SQLServerCaseSens_Lower, "dd_table", false},
        {CS::SQLServerCaseSens_Sensitive, "Dd_Table", true},
        {CS::SQLServerCaseSens_Mixed, "Dd_Table", false},
    };
    for (const auto& c : cases) {
        TSQLServerDefReadWriteKW def;
        def.SetMetaDataCaseSens(c.sens);
        def.SetSeekCaseSens(c.sens);
        EXPECT_EQ(def.MetaDataCaseSensApplyTo("Dd_Table"), c.result);
        EXPECT_EQ(def.IsMetaDataCaseSensitive(), c.sensitive);
        EXPECT_EQ(def.IsSeekCaseSensitive(), c.sensitive);
    }
}

TEST(kwSqlobj, SettersFireOnlyOnChangeAndAssignFiresOnce)
{
    TSQLServerDefReadWriteKW def;
    int fired = 0;
    def.OnModified = [&] { ++fired; };
    // These four calls set the values a new definition already has, so no notification may come.
    def.SetTableOwner("");
    def.SetSQLServerType(ST::SQLServerUnknown);
    def.SetMetaDataCaseSens(CS::SQLServerCaseSens_Upper);
    def.SetSeekCaseSens(CS::SQLServerCaseSens_Sensitive);
    EXPECT_EQ(fired, 0);
    def.SetTableOwner("SAPR3");
    def.SetTableOwner("sapr3"); // owners compare case-sensitively
    def.SetSQLServerType(ST::SQLServerOracle);
    def.SetMetaDataCaseSens(CS::SQLServerCaseSens_Mixed);
    def.SetSeekCaseSens(CS::SQLServerCaseSens_Lower);
    // Five calls changed something: the owner twice, then the type and the two case settings.
    EXPECT_EQ(fired, 5);

    TSQLServerDefReadWriteKW copy;
    int copyFired = 0;
    copy.OnModified = [&] { ++copyFired; };
    EXPECT_TRUE(copy.DifferTo(def));
    copy.AssignFrom(def);
    // All four fields differ from the defaults, yet the assignment is reported once and not per
    // field.
    EXPECT_EQ(copyFired, 1);
    EXPECT_FALSE(copy.DifferTo(def));
    EXPECT_EQ(copy.TableOwner(), "sapr3");
    copy.AssignFrom(def);
    // AssignFrom does not check for differences: assigning equal values notifies again. The
    // counter also shows that copy kept its own OnModified.
    EXPECT_EQ(copyFired, 2);
}

TEST(kwSqlobj, DifferToChecksEveryField)
{
    // One change per field, each to a value other than the default; setting a default would leave
    // the objects equal and prove nothing. A new field that DifferTo compares needs its own entry
    // here.
    const std::function<void(TSQLServerDefReadWriteKW&)> changes[] = {
        [](auto& d) { d.SetSQLServerType(ST::SQLServerDB2); },
        [](auto& d) { d.SetTableOwner("Owner"); },
        [](auto& d) { d.SetMetaDataCaseSens(CS::SQLServerCaseSens_Lower); },
        [](auto& d) { d.SetSeekCaseSens(CS::SQLServerCaseSens_Mixed); },
    };
    const TSQLServerDefReadWriteKW base;
    for (const auto& change : changes) {
        TSQLServerDefReadWriteKW other;
        change(other);
        EXPECT_TRUE(base.DifferTo(other));
        // Asked from both sides, so the result cannot depend on which object holds the default.
        EXPECT_TRUE(other.DifferTo(base));
    }
    EXPECT_FALSE(base.DifferTo(TSQLServerDefReadWriteKW()));
}

TEST(kwSqlobj, ComparisonOperators)
{
    const struct { Op op; const char* text; const char* symbol; } cases[] = {
        {Op::SQLCompOp_Like, "LIKE", "~"},     {Op::SQLCompOp_n_Like, "NOT LIKE", "!~"},
        {Op::SQLCompOp_Eq, "=", "="},          {Op::SQLCompOp_n_Eq, "<>", "<>"},
        {Op::SQLCompOp_Gt, ">", ">"},          {Op::SQLCompOp_GtEq, ">=", ">="},
        {Op::SQLCompOp_Le, "<", "<"},          {Op::SQLCompOp_LeEq, "<=", "<="},
        {Op::SQLCompOp_Null, "IS NULL", "N"},  {Op::SQLCompOp_n_Null, "IS NOT NULL", "!N"},
        {Op::SQLCompOp_Undefined, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S_SQLCompOperatorText(c.op, false), c.text);
        // The second argument asks for a blank on both sides, so "LIKE" becomes " LIKE ". The
        // undefined operator stays empty and does not turn into two blanks.
        EXPECT_EQ(S_SQLCompOperatorText(c.op, true), *c.text ? " " + QString(c.text) + " " : QString());
        EXPECT_EQ(S_SQLCompOperatorSymbol(c.op), c.symbol);
    }
}

TEST(kwSqlobj, OperatorsByFieldType)
{
    // The range follows the order of the enumeration, so Like must stay its first and n_Null its
    // last real operator. The count of 10 below catches an operator added between them.
    const auto all = TSQLCompOperatorSet::Range(Op::SQLCompOp_Like, Op::SQLCompOp_n_Null);
    const auto noLike = all - TSQLCompOperatorSet{Op::SQLCompOp_Like, Op::SQLCompOp_n_Like};
    EXPECT_EQ(all.Count(), 10);
    EXPECT_EQ(noLike.Count(), 8);
    // First and second are the starting operators asked for with true and false. A string starts
    // with LIKE for both, the other types with >= and <=, which suits a from-to range. Memo fields
    // allow LIKE but do not start with it, wide strings do not allow it, and a blob allows no
    // operator at all.
    const struct { TFieldType type; TSQLCompOperatorSet allowed; Op first; Op second; } cases[] = {
        {TFieldType::ftString, all, Op::SQLCompOp_Like, Op::SQLCompOp_Like},
        {TFieldType::ftMemo, all, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq},
        {TFieldType::ftFmtMemo, all, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq},
        {TFieldType::ftBlob, {}, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq},
        {TFieldType::ftWideString, noLike, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq},
        {TFieldType::ftInteger, noLike, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq},
        {TFieldType::ftGraphic, noLike, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S_SQLAllowedCompOperators(c.type), c.allowed) << static_cast<int>(c.type);
        EXPECT_EQ(S_SQLStartCompOperator(c.type, true), c.first) << static_cast<int>(c.type);
        EXPECT_EQ(S_SQLStartCompOperator(c.type, false), c.second) << static_cast<int>(c.type);
    }
}

TEST(kwSqlobj, WildcardsAndLikePatterns)
{
    // The underscore and the question mark stand for one character, the percent sign and the
    // asterisk for any number, so the two conversions are inverse for this text.
    EXPECT_EQ(S_SQLLikeToWildcards("A_B%C"), "A?B*C");
    EXPECT_EQ(S_WildcardsToSQLLike("A?B*C"), "A_B%C");
    EXPECT_TRUE(S_HasSQLLikePatterns("DD_"));
    EXPECT_TRUE(S_HasSQLLikePatterns("10%"));
    // Each check knows only its own notation; one matching character anywhere is enough for true.
    EXPECT_FALSE(S_HasSQLLikePatterns("A?*"));
    EXPECT_TRUE(S_HasWildcards("A?"));
    EXPECT_TRUE(S_HasWildcards("*"));
    EXPECT_FALSE(S_HasWildcards("A_%"));
}

TEST(kwSqlobj, RTFEscapeLatin1)
{
    // A converted character becomes \' and its code in two lower-case hex digits, so é (E9) gives
    // \'e9. Braces and the backslash pass through unchanged, and so do ç and ÿ.
    EXPECT_EQ(S_RTFEscapeLatin1(QString::fromUtf16(u"Café {\\} Größe ÀÑñçÿ")),
              QString::fromUtf16(u"Caf\\'e9 {\\} Gr\\'f6\\'dfe \\'c0\\'d1\\'f1çÿ"));
}

} // namespace
