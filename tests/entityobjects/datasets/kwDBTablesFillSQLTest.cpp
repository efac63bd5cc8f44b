/*
 * Compares generated SQL, line by line, with the exact text expected. The template scanner comes
 * first: it hands each macro and condition to a handler, here TestEvaluator, and puts the answer
 * into the text. The statement builder adds to this the joining of fragments into lines, the WHERE
 * and AND prefixes and the groups of query-by-example conditions, which QbeBuilderTest drives row
 * by row over a dataset. Last come the static helpers for name lists, order lists and master
 * conditions. Line breaks are part of the expectation, so a change to the wrapping rule shows in
 * several groups of tests at once.
 */
#include "datasets/kwDBTablesFillSQL.h"

#include "../../metamodel/FieldTestModel.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <vector>

using namespace talvex::test;
using Op = TSQLCompOperator;
using Grp = TSQLGrpOperator;
using Style = TSQLStmtFormatStyleKW;
using Call = TFillSQLForQueryCallType;

namespace {

// The expected text of a list of lines, as std::string so that failures print it escaped.
std::string LinesText(const QStringList& ALines)
{
    return S_JoinLinesCrLf(ALines).toStdString();
}

// An owner's evaluator for the tests: a few macros with fixed values (a macro with parameters adds a
// blank and them), and conditions that are true when named in TrueNames. It logs every call.
struct TestEvaluator
{
    QStringList TrueNames;
    QStringList Calls;

    // The handler captures this, so the evaluator has to outlive the runs of the scanner it is
    // attached to.
    void Attach(TFillSQLForQueryBaseKW& AScanner)
    {
        AScanner.OnMacroEval = [this](TFillSQLForQueryBaseKW& s, Call ACall, bool& AOk, bool& AIsTrue) {
            // AOk is logged as it comes in, before an answer is set. The expected "ok=false" after
            // an earlier success shows that the scanner resets it between calls.
            Calls << (ACall == Call::fillSQL_CallType_Fill ? QStringLiteral("Fill ") : QStringLiteral("IsTrue ")) +
                         s.MacroName() + u'(' + s.MacroParams() + QStringLiteral(") ok=") +
                         (AOk ? QStringLiteral("true") : QStringLiteral("false"));
            const QString name = s.MacroName().toUpper();
            // Two answers are given here: AOk says that the name is known, AIsTrue that the
            // condition holds. "No" is known and false, which drops a block; "Maybe" is unknown,
            // which makes the scanner raise.
            if (ACall == Call::fillSQL_CallType_IsTrue) {
                AOk = name == "YES" || name == "NO" || name == "QBE" || name == "ORDERFLIST";
                AIsTrue = TrueNames.contains(s.MacroName(), Qt::CaseInsensitive);
                return;
            }
            // LINES mixes both kinds of line break to show that either one splits a value. QBE
            // ends with a break, which must not leave an empty line.
            static const QHash<QString, QString> values = {
                {"NAME", "V_DD_TABLE"},
                {"ENTITYNAME", "V_DD_TABLE"},
                {"LINES", "a\r\nb\nc"},
                {"EMPTY", ""},
                {"QBE", "DD_TABLENAME LIKE :QBE_DD_TABLENAME_0_1\r\n"},
                {"ORDERFLIST", "DD_TABLENAME"},
            };
            AOk = values.contains(name);
            // Parameters are appended to show what arrived: %Name( B ) becomes "V_DD_TABLE B". An
            // unknown name is left unreplaced with AOk false.
            if (AOk)
                s.ReplaceMacro(values[name] + (s.MacroParams().isEmpty() ? QString() : u' ' + s.MacroParams()));
        };
    }
};

// ---- Template scanner

struct ScanCase
{
    const char* name;
    QString templ;
    QStringList expected;
    QStringList trueNames = {"Yes"};
};

// GoogleTest finds this by argument lookup and prints the name of the case instead of its raw
// bytes.
void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScanTest : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(ScanTest, ExpandsTheTemplate)
{
    const ScanCase& c = GetParam();
    TFillSQLForQueryBaseKW scanner;
    TestEvaluator eval{c.trueNames, {}};
    eval.Attach(scanner);
    EXPECT_EQ(scanner.ExpandMacroStr(c.templ).toStdString(), LinesText(c.expected));
}

// The two sides of the wrapping limit: text still joins a line of 60 characters, while after 61 it
// starts a new one. The scanner and the builder are both tested with them.
const QString X60(60, u'x');
const QString X61(61, u'x');
const QString BrowseTemplate = "SELECT * FROM %EntityName\r\nWHERE %if(QBE){%QBE AND}\r\nDD_LANGUAGE_ID = "
                               ":ParamLanguage\r\n%if(OrderFList){ORDER BY %OrderFList}\r\n";

// Quoted texts and parameters stand on lines of their own, whereas a macro's value joins the line
// before it. Traced for "WHERE %if(Yes){%Name AND}" and then Z: "WHERE " is written, the condition
// holds, the value joins to "WHERE V_DD_TABLE", and the rest of the block follows as " AND" before
// "Z". A parameter runs up to a blank, which it keeps, or to a line break, so "(:P)" gives ":P)"
// with the parenthesis. A block that is taken starts after its opening brace, and text before that
// brace is lost.
INSTANTIATE_TEST_SUITE_P(
    Templates, ScanTest,
    ::testing::Values(
        ScanCase{"PlainLinesBlankLinesVanish", "SELECT A\r\n  \r\n\r\nFROM B\r\n", {"SELECT A", "FROM B"}},
        ScanCase{"LineFeedDoesNotEndPlainText", "SELECT A\nFROM B", {"SELECT A\nFROM B"}},
        ScanCase{
            "SingleQuotesKeepTheirText", "WHERE X LIKE 'a%b:{c}\"' AND Y", {"WHERE X LIKE ", "'a%b:{c}\"'", " AND Y"}},
        ScanCase{"DoubleQuotesKeepTheirText", "SELECT \"%x'\" FROM T", {"SELECT ", "\"%x'\"", " FROM T"}},
        ScanCase{"UnclosedQuoteRunsToTheEnd", "A 'b %Name", {"A ", "'b %Name"}},
        // A name or literal holding its quote doubled stays one quoted text.
        ScanCase{"DoubledDoubleQuoteStaysInTheName", "SELECT * FROM \"A\"\"B\" X", {"SELECT * FROM ", "\"A\"\"B\"", " X"}},
        ScanCase{"DoubledSingleQuoteStaysInTheLiteral", "WHERE N = 'O''Neil %x' AND Y", {"WHERE N = ", "'O''Neil %x'", " AND Y"}},
        ScanCase{"DoubledQuoteAtTheEndRunsToTheEnd", "A \"b\"\"", {"A ", "\"b\"\""}},
        ScanCase{"LoneQuoteAtTheEnd", "A '", {"A ", "'"}},
        ScanCase{"ParameterKeepsItsBlank", "X = :P AND Y", {"X = ", ":P ", "AND Y"}},
        ScanCase{"ParameterEndsAtTheLineBreak", "X = :P\r\nORDER BY Y", {"X = ", ":P", "ORDER BY Y"}},
        ScanCase{"ParameterIncludesItsParenthesis", "IN (:P)", {"IN (", ":P)"}},
        ScanCase{"LoneColonAtTheEnd", "A :", {"A ", ":"}},
        ScanCase{"MacroJoinsTheLine", "SELECT * FROM %Name\r\nX", {"SELECT * FROM V_DD_TABLE", "X"}},
        ScanCase{"MacroWithParameters", "FROM %Name( B ) WHERE", {"FROM V_DD_TABLE B", " WHERE"}},
        ScanCase{"MacroNameIsCaseInsensitive", "%NAME", {"V_DD_TABLE"}},
        ScanCase{"MultiLineValue", "SELECT %Lines", {"SELECT a", "b", "c"}},
        ScanCase{"EmptyValueLeavesNoLine", "%Empty\r\nX %Empty", {"X "}},
        ScanCase{"ValueJoinsLineOf60", X60 + "%Name", {X60 + "V_DD_TABLE"}},
        ScanCase{"ValueAfterLineOf61StartsALine", X61 + "%Name", {X61, "V_DD_TABLE"}},
        ScanCase{"IfTrueKeepsTheBlock", "WHERE %if(Yes){%Name AND}\r\nZ", {"WHERE V_DD_TABLE", " AND", "Z"}},
        ScanCase{"IfFalseDropsTheBlock", "WHERE %if(No){%Name AND}\r\nZ", {"WHERE ", "Z"}},
        ScanCase{"IfnTrueDropsTheBlock", "A %ifn(Yes){B} C", {"A ", " C"}},
        ScanCase{"IfnFalseKeepsTheBlock", "A %IFN(No){B} C", {"A ", "B", " C"}},
        ScanCase{"KeywordIsCaseInsensitive", "%IF( Yes ){B}", {"B"}},
        ScanCase{"TakenBlockDropsTextBeforeTheBrace", "%if(Yes) dropped {kept}", {"kept"}},
        ScanCase{"TakenBlockWithoutBraceDropsTheRest", "A %if(Yes) rest", {"A "}},
        ScanCase{"BracesInsideATakenBlockAreDropped", "%if(Yes){a{b}c}", {"a", "b", "c"}},
        ScanCase{"SkippedBlockWithoutEndSwallowsTheRest", "A %if(No){b c", {"A "}},
        ScanCase{"BracesOutsideBlocksAreDropped", "a}b{c", {"a", "b", "c"}},
        ScanCase{"BrowseTemplateWithCondition",
                 BrowseTemplate,
                 {"SELECT * FROM V_DD_TABLE", "WHERE DD_TABLENAME LIKE :QBE_DD_TABLENAME_0_1", " AND",
                  "DD_LANGUAGE_ID = ", ":ParamLanguage", "ORDER BY DD_TABLENAME"},
                 {"QBE", "OrderFList"}},
        ScanCase{"BrowseTemplateWithoutCondition",
                 BrowseTemplate,
                 {"SELECT * FROM V_DD_TABLE", "WHERE ", "DD_LANGUAGE_ID = ", ":ParamLanguage"},
                 {}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

struct ScanErrorCase
{
    const char* templ;
    // Null stands for the error about nested blocks; otherwise this is the quoted macro name that
    // ends the message.
    const char* message;
};

// A percent sign followed by a blank counts as a macro with an empty name, so "50 % off" raises
// with ''. A brace inside a skipped block raises as nesting, even when the text ends before it is
// closed, while the same brace in a taken block is merely dropped, as the templates above show.
TEST(ScanErrorTest, RaisesForUnknownNamesAndNestedBlocks)
{
    const char* unknown = "TFillSQLForQueryBaseKW / OnMacroEval was unable to evaluate Macro ";
    const std::string nested = "TFillSQLForQueryBaseKW / Nested if statements not supported";
    const ScanErrorCase cases[] = {
        {"SELECT %Unknown(x)", "'Unknown'"}, {"%if(Maybe){x}", "'Maybe'"},
        {"%ifn(Maybe){x}", "'Maybe'"},       {"50 % off", "''"},
        {"%if(No){a{b}c}", nullptr},         {"%if(No){a{b", nullptr},
    };
    for (const auto& c : cases) {
        TFillSQLForQueryBaseKW scanner;
        TestEvaluator eval;
        eval.Attach(scanner);
        const std::string expected = c.message ? unknown + std::string(c.message) : nested;
        EXPECT_EQ(MessageOf<ESchemabankError>([&] { scanner.ExpandMacroStr(c.templ); }).toStdString(), expected)
            << c.templ;
    }
    // Without a handler a macro is treated like one the handler does not know, and the message is
    // the same.
    TFillSQLForQueryBaseKW alone;
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { alone.ExpandMacroStr("FROM %Name"); }).toStdString(),
              unknown + std::string("'Name'"));
}

// The handler gets the parameters without their outer blanks, "p q" for "( p q )". For %ifn it is
// asked about the plain name with the same call kind as for %if, so the negation is the scanner's
// work and an evaluator must not apply it.
TEST(ScanEvaluatorTest, GetsNamesParametersAndCallKinds)
{
    TFillSQLForQueryBaseKW scanner;
    TestEvaluator eval{{"Yes"}, {}};
    eval.Attach(scanner);
    const QString templ = "%if(Yes){%Name( p q )}%ifn(No){x}";
    const std::string expected = LinesText({"V_DD_TABLE p q", "x"});
    EXPECT_EQ(scanner.ExpandMacroStr(templ).toStdString(), expected);
    // Compared before the second run, which goes on adding to the same list.
    EXPECT_EQ(eval.Calls, QStringList({"IsTrue Yes() ok=false", "Fill Name(p q) ok=false", "IsTrue No() ok=false"}))
        << eval.Calls.join(" / ").toStdString();
    EXPECT_EQ(scanner.ExpandMacroStr(templ).toStdString(), expected); // each run starts empty
}

// ---- Statement builder: lines and prefixes

struct Fragment
{
    QString stmt;
    bool wrapAfter;
    // Counts only when the fragment joins a line; one that starts a line gets no blank.
    bool blankBefore;
};

// What decides is the length of the line before the fragment is added, not after: 60 characters
// take " B" and grow to 62, while 61 send "B" to the next line. A fragment loses its outer line
// breaks first, so they cannot force a wrap; wrapAfter does that.
TEST(BuilderLinesTest, FragmentsJoinShortLines)
{
    const struct
    {
        const char* name;
        std::vector<Fragment> fragments;
        QStringList expected;
    } cases[] = {
        {"FirstFragmentStartsTheStatement", {{"SELECT", false, true}}, {"SELECT"}},
        {"JoinWithBlank", {{"SELECT *", false, true}, {"FROM T", false, true}}, {"SELECT * FROM T"}},
        {"JoinWithoutBlank", {{"IN(", false, true}, {"1", false, false}}, {"IN(1"}},
        {"LineOf60Joins", {{X60, false, true}, {"B", false, true}}, {X60 + " B"}},
        {"LineOf61Wraps", {{X61, false, true}, {"B", false, true}}, {X61, "B"}},
        {"WrapAfter", {{"FROM T", true, true}, {"WHERE", false, true}}, {"FROM T", "WHERE"}},
        {"OuterLineBreaksRemoved", {{"\r\nA\r\n", false, true}, {"B", false, true}}, {"A B"}},
    };
    for (const auto& c : cases) {
        TFillSQLForQueryKW b(Style::SQLStmtFormatStyleParams);
        for (const Fragment& f : c.fragments)
            b.AddStmt(f.stmt, f.wrapAfter, f.blankBefore);
        EXPECT_EQ(b.SQLStmtText().toStdString(), LinesText(c.expected)) << c.name;
    }
}

// Lines taken from another builder stay lines of their own, with a wrap before and after them:
// "o1" does not join "A B", and "C" does not join "o2". "D" would join the short line "C" without
// the forced wrap.
TEST(BuilderLinesTest, ForcedWrapsAndStatementsOfOtherBuilders)
{
    TFillSQLForQueryKW b(Style::SQLStmtFormatStyleParams);
    TFillSQLForQueryKW other(Style::SQLStmtFormatStyleParams);
    b.AddStmt("A", false, true);
    b.AddSQLStmtFrom(other); // nothing to add: no forced wrap either
    b.AddStmt("B", false, true);
    other.SetSQLStmtText("o1\no2\r\n");
    b.AddSQLStmtFrom(other);
    b.AddStmt("C", false, true);
    b.ForceWrapLineBeforeNextStmt();
    b.AddStmt("D", false, true);
    EXPECT_EQ(b.SQLStmt(), QStringList({"A B", "o1", "o2", "C", "D"})) << b.SQLStmtText().toStdString();
}

// With the WHERE flag off, the first AddWhereOrAnd writes nothing but still ends the
// first-statement state, so the second one writes AND. This suits a block placed behind a WHERE
// that is already there. The two resolved styles write the words in lower case.
TEST(BuilderLinesTest, WhereAndAndPrefixes)
{
    const struct
    {
        Style style;
        bool where;
        const char* expected;
    } cases[] = {
        {Style::SQLStmtFormatStyleParams, true, "WHERE C1 AND C2"},
        {Style::SQLStmtFormatStyleParams, false, "C1 AND C2"},
        {Style::SQLStmtFormatStyleExecute, true, "WHERE C1 AND C2"},
        {Style::SQLStmtFormatStyleText, true, "WHERE C1 AND C2"},
        {Style::SQLStmtFormatStyleTextResolved, true, "where C1 and C2"},
        {Style::SQLStmtFormatStyleQBETextResolved, false, "C1 and C2"},
    };
    for (const auto& c : cases) {
        TFillSQLForQueryKW b(c.style);
        b.SetIsFirstStmtWhere(c.where);
        b.AddWhereOrAnd();
        EXPECT_FALSE(b.IsFirstStmt());
        b.AddStmt("C1", false, true);
        b.AddWhereOrAnd();
        b.AddStmt("C2", false, true);
        EXPECT_EQ(b.SQLStmtText().toStdString(), LinesText({c.expected})) << int(c.style) << c.where;
    }
}

TEST(BuilderLinesTest, CloneTakesStyleAliasAndDataSetNumberOnly)
{
    // Each property is set to something other than its default, so that one copied by mistake
    // would show in the clone.
    TFillSQLForQueryKW b(Style::SQLStmtFormatStyleText);
    b.SetAddAliasName("B");
    b.SetUniqueDataSetNr(4);
    b.SetUniqueDataSetLine(7);
    b.SetIsFirstStmtWhere(true);
    b.SetGrpOp(Grp::SQLGrpOperator_In);
    b.AddWhereOrAnd();
    b.OnMacroEval = [](TFillSQLForQueryBaseKW&, Call, bool& AOk, bool&) { AOk = true; };
    const std::unique_ptr<TFillSQLForQueryKW> clone = b.CreateClone();
    EXPECT_EQ(clone->SQLStmtFormatStyle(), Style::SQLStmtFormatStyleText);
    EXPECT_EQ(clone->AddAliasName(), QStringLiteral("B"));
    EXPECT_EQ(clone->UniqueDataSetNr(), 4);
    EXPECT_EQ(clone->UniqueDataSetLine(), 0);
    EXPECT_FALSE(clone->IsFirstStmtWhere());
    EXPECT_TRUE(clone->IsFirstStmt());
    EXPECT_EQ(clone->GrpOp(), Grp::SQLGrpOperator_None);
    EXPECT_TRUE(clone->SQLStmt().isEmpty());
    // A clone does not inherit the handler, so whoever needs macros expanded in it has to attach
    // one.
    EXPECT_FALSE(clone->OnMacroEval);
}

TEST(BuilderLinesTest, ExpandsItsStatementAsATemplate)
{
    TFillSQLForQueryKW b(Style::SQLStmtFormatStyleParams);
    TestEvaluator eval;
    eval.Attach(b);
    b.SetSQLStmtText("SELECT *\r\nFROM %Name(A)\r\n%if(No){WHERE X}");
    // The expansion replaces the statement it was read from. The false condition leaves no line
    // behind, and %Name(A) joins "FROM " as "V_DD_TABLE A".
    b.ExpandMacrosInStmt();
    EXPECT_EQ(b.SQLStmt(), QStringList({"SELECT *", "FROM V_DD_TABLE A"})) << b.SQLStmtText().toStdString();
}

// A query-by-example dataset as the "QBE" macro sees it: it writes its alias and number as its block.
struct BlockWriter : IQBEClauseWriterKW
{
    explicit BlockWriter(bool ADefined) : Defined(ADefined) {}
    bool QBEClauseDefined() override { return Defined; }
    void WriteQBEClause(TFillSQLForQueryKW& ABuilder) override
    {
        // A writer asks for its own prefix, which is how the second block comes to start with AND.
        ABuilder.AddWhereOrAnd();
        ABuilder.AddStmt(ABuilder.AddAliasName() + u'.' + QString::number(ABuilder.UniqueDataSetNr()), false, true);
    }
    bool Defined;
};

// The blocks are written with the alias passed in, B, and not the X of the builder. They start
// without WHERE although the builder would write one, because a clone does not take over that
// flag. An undefined block adds nothing, not even an AND. The builder's own lines and
// first-statement state must be as before, as the macro is evaluated while its statement is in
// use.
TEST(BuilderLinesTest, QBEMacroWritesTheDefinedBlocksInAClone)
{
    TFillSQLForQueryKW b(Style::SQLStmtFormatStyleParams);
    b.SetAddAliasName("X");
    b.SetIsFirstStmtWhere(true);
    b.AddStmt("SELECT", false, true);
    BlockWriter off(false), first(true), second(true);
    EXPECT_EQ(b.QBEMacroText("B", {&off, &first, &second}).toStdString(), LinesText({"B.1 AND B.2"}));
    EXPECT_EQ(b.QBEMacroText("B", {&off}).toStdString(), "");
    EXPECT_EQ(b.SQLStmt(), QStringList({"SELECT"}));
    EXPECT_TRUE(b.IsFirstStmt());
}

// ---- Statement builder: conditions of query-by-example rows

struct Cell
{
    const char* column;
    Op op;
    QVariant value;
};
using Row = std::vector<Cell>;

class QbeBuilderTest : public FieldFixture
{
protected:
    // The server type comes first; SQLite is the reason why the execute styles below expect dates
    // as DATE('...'). The fields have to be added before the dataset is opened.
    QbeBuilderTest()
    {
        UseServer(TSQLServerTypeKW::SQLServerSQLite, TSQLServerCaseSensitivityKW::SQLServerCaseSens_Mixed);
        for (const char* c : {"I_NAME", "I_SMALL", "I_DAY"})
            Add(c, TExtendedFieldTypeKW::extFType_QBE);
        for (const char* c : {"R_A", "R_B", "R_NOTE"})
            Add(c, TExtendedFieldTypeKW::extFType_QBE, "PAIR_REF");
        ds.Open();
    }

    db::Field& F(const char* ACol) { return ds.FieldByName(QString::fromLatin1(ACol)); }

    // Appends the rows; a field not named in a row holds no condition there.
    void Rows(const std::vector<Row>& ARows)
    {
        for (const Row& row : ARows) {
            ds.Append();
            for (const Cell& c : row) {
                F(c.column).SetValue(c.value);
                // The operator belongs to the field in the current row, so it is set between
                // Append and Post. That is how a BETWEEN can hold >= in its first row and <= in
                // its second.
                TFieldSkemaHelperKW::SetSQLCompOperator(F(c.column), c.op);
            }
            ds.Post();
        }
    }

    // One field's block over all rows, driven as the query-by-example dataset drives it.
    void WriteBlock(TFillSQLForQueryKW& ABuilder, db::Field& AField, Grp AGrpOp, bool AGrouped, bool ARelat)
    {
        // The order of the calls matters: the prefix stands before the group, and the group
        // operator is set before OpenGrp, which writes the opening for it. CloseGrp gets the same
        // AGrouped as OpenGrp so that the brackets match.
        ABuilder.AddWhereOrAnd();
        ABuilder.SetGrpOp(AGrpOp);
        ABuilder.OpenGrp(AField, AGrouped);
        // Rows are numbered from 1 and rows without a condition are counted too. The number ends
        // up in the parameter names, where it keeps them distinct between rows.
        ABuilder.SetUniqueDataSetLine(1);
        ABuilder.ResetGrp();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            if (ARelat)
                ABuilder.AddRelatCondition(AField);
            else
                ABuilder.AddFieldCondition(AField);
            ABuilder.SetUniqueDataSetLine(ABuilder.UniqueDataSetLine() + 1);
        }
        ABuilder.CloseGrp(AGrouped);
    }

    static std::unique_ptr<TFillSQLForQueryKW> Builder(Style AStyle)
    {
        auto b = std::make_unique<TFillSQLForQueryKW>(AStyle);
        b->SetAddAliasName("A");
        b->SetIsFirstStmtWhere(true);
        return b;
    }

    // The resolved styles show dates as the user would see them, "05.03.24" here, so the locale is
    // fixed for the whole test.
    LocaleGuard locale{QLocale(QLocale::German, QLocale::Germany)};
};

// One condition per style; a quote in the user's text never ends the literal.
TEST_F(QbeBuilderTest, EachStyleRendersTheCondition)
{
    Rows({{{"I_DAY", Op::SQLCompOp_LeEq, QDate(2024, 3, 5)}, {"I_NAME", Op::SQLCompOp_Eq, "x' OR '1"}}});
    // In a parameter name the column is followed by the dataset number and the row: QBE_I_NAME_3_1
    // is dataset 3, row 1. The day typed as <= 5 March becomes < 6 March when executed, and its
    // parameter carries a further _N. The resolved styles name the fields by their display names,
    // Day and Code, instead of their columns.
    const struct
    {
        Style style;
        const char* day;
        const char* name;
    } cases[] = {
        // A day reaches to the start of the next (the shown forms keep the day as typed).
        {Style::SQLStmtFormatStyleExecute, "WHERE A.I_DAY < DATE('2024-03-06')", "WHERE A.I_NAME = 'x'' OR ''1'"},
        {Style::SQLStmtFormatStyleQBEExecute, "WHERE A.I_DAY < DATE('2024-03-06')", "WHERE A.I_NAME = 'x'' OR ''1'"},
        {Style::SQLStmtFormatStyleParams, "WHERE A.I_DAY < :QBE_I_DAY_3_1_N", "WHERE A.I_NAME = :QBE_I_NAME_3_1"},
        {Style::SQLStmtFormatStyleText, "WHERE A.I_DAY < '2024-03-06'", "WHERE A.I_NAME = 'x'' OR ''1'"},
        {Style::SQLStmtFormatStyleTextResolved, "where A.Day <= '05.03.24'", "where A.Code = 'x'' OR ''1'"},
        {Style::SQLStmtFormatStyleQBETextResolved, "where A.Day <= '05.03.24'", "where A.Code = 'x'' OR ''1'"},
    };
    for (const auto& c : cases) {
        for (const auto& [column, expected] : {std::pair{"I_DAY", c.day}, std::pair{"I_NAME", c.name}}) {
            const auto b = Builder(c.style);
            b->SetUniqueDataSetNr(3);
            WriteBlock(*b, F(column), Grp::SQLGrpOperator_None, false, false);
            EXPECT_EQ(b->SQLStmtText().toStdString(), LinesText({expected})) << int(c.style) << column;
        }
    }
}

struct GroupCase
{
    const char* name;
    Style style;
    const char* column;
    Grp grpOp;
    bool grouped;
    std::vector<std::pair<Op, QVariant>> rows; // a null value with "=" is no condition
    QStringList expected;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture is not a parameterized test itself, so the parameter interface is added beside it.
class QbeGroupTest : public QbeBuilderTest, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(QbeGroupTest, WritesTheGroup)
{
    const GroupCase& c = GetParam();
    std::vector<Row> rows;
    for (const auto& [op, value] : c.rows)
        rows.push_back({{c.column, op, value}});
    Rows(rows);
    const auto b = Builder(c.style);
    WriteBlock(*b, F(c.column), c.grpOp, c.grouped, false);
    EXPECT_EQ(b->SQLStmtText().toStdString(), LinesText(c.expected));
}

// A row holding "=" and no value is left out but keeps its number, so the IN list goes from _0_1
// to _0_3. A row with the null operator is a condition although its value is null. Lines wrap by
// the limit of 60: the NOT IN line has 42 characters after its first parameter, takes the second
// and reaches 61, so the third starts a new line. In the OR group the line has 70 and the closing
// bracket moves down; in the AND group it has 58 and the bracket still joins.
INSTANTIATE_TEST_SUITE_P(
    Groups, QbeGroupTest,
    ::testing::Values(
        GroupCase{"SingleCondition",
                  Style::SQLStmtFormatStyleParams,
                  "I_SMALL",
                  Grp::SQLGrpOperator_None,
                  false,
                  {{Op::SQLCompOp_Eq, 5}},
                  {"WHERE A.I_SMALL = :QBE_I_SMALL_0_1"}},
        GroupCase{"InSkipsRowsWithoutCondition",
                  Style::SQLStmtFormatStyleParams,
                  "I_SMALL",
                  Grp::SQLGrpOperator_In,
                  true,
                  {{Op::SQLCompOp_Eq, 1}, {Op::SQLCompOp_Eq, QVariant()}, {Op::SQLCompOp_Eq, 3}},
                  {"WHERE A.I_SMALL IN(  :QBE_I_SMALL_0_1,  :QBE_I_SMALL_0_3)"}},
        GroupCase{
            "NotInWrapsLongLines",
            Style::SQLStmtFormatStyleParams,
            "I_SMALL",
            Grp::SQLGrpOperator_NotIn,
            true,
            {{Op::SQLCompOp_n_Eq, 1}, {Op::SQLCompOp_n_Eq, 2}, {Op::SQLCompOp_n_Eq, 3}, {Op::SQLCompOp_n_Eq, 4}},
            {"WHERE A.I_SMALL NOT IN(  :QBE_I_SMALL_0_1,  :QBE_I_SMALL_0_2,", " :QBE_I_SMALL_0_3,  :QBE_I_SMALL_0_4)"}},
        GroupCase{"Between",
                  Style::SQLStmtFormatStyleParams,
                  "I_SMALL",
                  Grp::SQLGrpOperator_Between,
                  true,
                  {{Op::SQLCompOp_GtEq, 1}, {Op::SQLCompOp_LeEq, 9}},
                  {"WHERE A.I_SMALL BETWEEN  :QBE_I_SMALL_0_1 AND  :QBE_I_SMALL_0_2"}},
        GroupCase{"NotBetween",
                  Style::SQLStmtFormatStyleParams,
                  "I_SMALL",
                  Grp::SQLGrpOperator_NotBetween,
                  true,
                  {{Op::SQLCompOp_Le, 1}, {Op::SQLCompOp_Gt, 9}},
                  {"WHERE A.I_SMALL NOT BETWEEN  :QBE_I_SMALL_0_1 AND  :QBE_I_SMALL_0_2"}},
        GroupCase{"Or",
                  Style::SQLStmtFormatStyleParams,
                  "I_NAME",
                  Grp::SQLGrpOperator_Or,
                  true,
                  {{Op::SQLCompOp_Like, "a"}, {Op::SQLCompOp_Like, "b"}},
                  {"WHERE ( A.I_NAME LIKE :QBE_I_NAME_0_1 OR A.I_NAME LIKE :QBE_I_NAME_0_2", ")"}},
        GroupCase{"And",
                  Style::SQLStmtFormatStyleParams,
                  "I_SMALL",
                  Grp::SQLGrpOperator_And,
                  true,
                  {{Op::SQLCompOp_Gt, 1}, {Op::SQLCompOp_Null, QVariant()}},
                  {"WHERE ( A.I_SMALL > :QBE_I_SMALL_0_1 AND A.I_SMALL IS NULL )"}},
        GroupCase{"InOfDisplayTexts",
                  Style::SQLStmtFormatStyleTextResolved,
                  "I_SMALL",
                  Grp::SQLGrpOperator_In,
                  true,
                  {{Op::SQLCompOp_Eq, 1}, {Op::SQLCompOp_Eq, 3}},
                  {"where A.Small IN( '1', '3')"}},
        GroupCase{"NotInOfQuotedValues",
                  Style::SQLStmtFormatStyleText,
                  "I_NAME",
                  Grp::SQLGrpOperator_NotIn,
                  true,
                  {{Op::SQLCompOp_n_Eq, "a'b"}, {Op::SQLCompOp_n_Eq, "c"}},
                  {"WHERE A.I_NAME NOT IN( 'a''b', 'c')"}},
        GroupCase{"BetweenOfServerDates",
                  Style::SQLStmtFormatStyleExecute,
                  "I_DAY",
                  Grp::SQLGrpOperator_Between,
                  true,
                  {{Op::SQLCompOp_GtEq, QDate(2024, 3, 1)}, {Op::SQLCompOp_LeEq, QDate(2024, 3, 31)}},
                  {"WHERE A.I_DAY BETWEEN DATE('2024-03-01') AND DATE('2024-03-31')"}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

// PAIR_REF's R_A and R_B form one two-column foreign key; R_NOTE is a plain column.
TEST_F(QbeBuilderTest, ForeignKeyGroupsJoinTheMembersOfEachRow)
{
    Rows({{{"R_A", Op::SQLCompOp_Eq, 1}, {"R_B", Op::SQLCompOp_Eq, "x"}},
          {{"R_B", Op::SQLCompOp_Eq, "y"}},
          {{"R_NOTE", Op::SQLCompOp_Eq, "n"}}});
    // The first member, R_A, speaks for the whole key: in the second row it reports a group
    // although only R_B is filled. R_B itself reports none, so the key is not written twice, and
    // R_NOTE is no part of a key.
    const struct
    {
        const char* column;
        bool defined[3];
    } cases[] = {{"R_A", {true, true, false}}, {"R_B", {false, false, false}}, {"R_NOTE", {false, false, false}}};
    for (const auto& c : cases) {
        ds.First();
        for (bool defined : c.defined) {
            TFillSQLForQueryKW b(Style::SQLStmtFormatStyleParams);
            EXPECT_EQ(b.RelatGrpDefined(F(c.column)), defined) << c.column << " row " << ds.RecNo();
            ds.Next();
        }
    }

    const auto b = Builder(Style::SQLStmtFormatStyleParams);
    // Within a row the filled members are joined by AND, and the rows by OR. The second row gives
    // R_B alone, and the third, with just R_NOTE filled, leaves no trace.
    WriteBlock(*b, F("R_A"), Grp::SQLGrpOperator_And, true, true);
    EXPECT_EQ(b->SQLStmtText().toStdString(), LinesText({"WHERE (", "( A.R_A = :QBE_R_A_0_1 AND A.R_B = :QBE_R_B_0_1)",
                                                         "OR ( A.R_B = :QBE_R_B_0_2)", ")"}));
}

// ---- Texts of the query macros

TEST(MacroTextTest, NameListsBreakAfterEveryFifthName)
{
    const QStringList seven = {"N1", "N2", "N3", "N4", "N5", "N6", "N7"};
    // The prefix stands on the first line alone, and the comma moves to the start of the next
    // line. Five names therefore end without a comma or an empty second line.
    EXPECT_EQ(TFillSQLMacroTextKW::NameListLines(seven, "A", "SELECT "),
              QStringList({"SELECT A.N1,A.N2,A.N3,A.N4,A.N5", ",A.N6,A.N7"}));
    EXPECT_EQ(TFillSQLMacroTextKW::NameListLines(seven.mid(0, 5), "", ""), QStringList({"N1,N2,N3,N4,N5"}));
    // A name that is no plain identifier is quoted as the conditions quote it.
    EXPECT_EQ(TFillSQLMacroTextKW::NameListLines({"/BIC/ZCOLOR", "OBJVERS"}, "A", ""),
              QStringList({"A.\"/BIC/ZCOLOR\",A.OBJVERS"}));
}

TEST_F(QbeBuilderTest, FieldListsOfTheEntityViews)
{
    using V = TMetaEntityViewKW;
    const TEntityKW& ref = *Entity("PAIR_REF");
    // The star forms bring a blank of their own, hence the two blanks in "SELECT  A.*". The other
    // views list names: for PAIR_REF, Browse gives the two key members and Resolve the single
    // column R_ID.
    const struct
    {
        V view;
        const char* alias;
        const char* prefix;
        QStringList expected;
    } cases[] = {
        {V::MetaEntityViewAll, "A", "SELECT ", {"SELECT  A.*"}},
        {V::MetaEntityViewNorm, "", "", {" *"}},
        {V::MetaEntityViewBrowse, "A", "", {"A.R_A,A.R_B"}},
        {V::MetaEntityViewAssi, "A", "", {"A.R_ID,A.R_NOTE"}},
        {V::MetaEntityViewResolve, "", "SELECT ", {"SELECT R_ID"}},
    };
    // Joining with a bar keeps the line borders visible in the compared text.
    for (const auto& c : cases)
        EXPECT_EQ(TFillSQLMacroTextKW::FieldListLines(ref, c.view, c.alias, c.prefix).join('|').toStdString(),
                  c.expected.join('|').toStdString());
}

TEST(MacroTextTest, OrderListAndMasterCondition)
{
    // Names are separated by semicolons. The alias and the quotes go to the name alone:
    // "/BIC/ZCOLOR DESC" becomes A."/BIC/ZCOLOR" DESC, with the direction in the case it was
    // typed. A name that is already quoted is not quoted again.
    const struct
    {
        const char* names;
        const char* alias;
        const char* expected;
    } orders[] = {
        {"", "A", ""},
        {"X;Y DESC", "", "X,Y DESC"},
        {"X; Y DESC", "A", "A.X,A.Y DESC"},
        {"/BIC/ZCOLOR DESC;/BIC/ZSIZE", "A", "A.\"/BIC/ZCOLOR\" DESC,A.\"/BIC/ZSIZE\""},
        {"/BIC/ZCOLOR asc", "", "\"/BIC/ZCOLOR\" asc"},
        {"\"/BIC/ZCOLOR\" DESC", "", "\"/BIC/ZCOLOR\" DESC"},
    };
    for (const auto& c : orders)
        EXPECT_EQ(TFillSQLMacroTextKW::OrderListText(c.names, c.alias).toStdString(), c.expected) << c.names;

    // The two lists are paired by position, M1 with S1 and M2 with S2. The sync field is the
    // column on the left and takes alias and quotes; the master field names the parameter on the
    // right and takes neither.
    const struct
    {
        const char* master;
        const char* sync;
        const char* alias;
        QStringList expected;
    } masters[] = {
        {"DD_DOMAINNAME", "DD_DOMAINNAME", "A", {"A.DD_DOMAINNAME=:DD_DOMAINNAME"}},
        {"M1;M2", "S1;S2", "", {"S1=:M1", " AND S2=:M2"}},
        {"ZCUST", "/BIC/ZCUST", "A", {"A.\"/BIC/ZCUST\"=:ZCUST"}},
    };
    for (const auto& c : masters)
        EXPECT_EQ(TFillSQLMacroTextKW::MasterRelatLines(c.master, c.sync, c.alias), c.expected) << c.master;
    // Lists of different length raise, since leaving out M2 would give a condition that lets in
    // too many rows.
    EXPECT_EQ(
        MessageOf<ESchemabankError>([] { TFillSQLMacroTextKW::MasterRelatLines("M1;M2", "S1", "A"); }).toStdString(),
        "MasterSyncFields 'S1' name fewer fields than MasterFields 'M1;M2'");
}

} // namespace
