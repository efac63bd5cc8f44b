// The meta-aware query on a SQLite file: SQL from the meta model and from templates, query-by-example rows
// as WHERE groups with bound parameters, the QBE status, ordering through the sort interface, the hooks,
// cloning, the SQL windows and the master relationship.
#include "ScriptedDialogs.h"
#include "../TablesFixture.h"
#include "dataaware/kwDatasetHelper.h"

#include "WallClock.h"
#include "db/DataSource.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace talvex::test;

namespace {

using Op = TSQLCompOperator;
using Style = TSQLStmtFormatStyleKW;
using View = TMetaEntityViewKW;

// One search criterion. Row counts from 1; cells with the same Row form one search row, and the
// same Field on several rows is merged into one condition where the operators fit together.
struct QbeCell
{
    int Row;
    const char* Field;
    Op Operator;
    QVariant Value;
};

// A query's state, its generated SQL and the records it returns.
struct SqlCase
{
    const char* Name;
    const char* Entity;
    View EntityView;
    QString Order;
    bool Master; // the detail of PARENT 1 through P_ID = C_PID
    std::vector<QbeCell> Cells;
    QString Template;
    // The whole statement, line by line as the builder breaks it, double blanks included.
    QStringList Sql;
    // The column whose values are listed, comma separated, and compared with Rows.
    const char* Field;
    QString Rows;
};

// Runs tables of cases, each with a fresh query and search row. The master query is shared by the
// cases of one Check and stays on its first record.
class QuerySqlTest : public TablesTest
{
protected:
    // A query set up as the case says, opened.
    void OpenCase(const SqlCase& c, TQueryKW& AQuery, TQBEDataSetKW& AQbe)
    {
        // The state is set before anything is opened, since a statement is generated from it on
        // Open.
        Bind(AQuery, c.Entity);
        AQuery.SetMetaEntityView(c.EntityView);
        AQuery.SetOrderFieldNames(c.Order);
        AQuery.SetSQLPlusText(c.Template);
        if (c.Master) {
            AQuery.SetMasterSource(&masterSource);
            AQuery.SetMasterFields(QStringLiteral("P_ID"));
            AQuery.SetMasterSyncFields(QStringLiteral("C_PID"));
        }
        // A new search dataset takes over the entity of its query, so the query must be bound by
        // now, and the search dataset must be open before cells can be written.
        AQbe.SetQueryDataSet(&AQuery);
        AQbe.Open();
        for (const QbeCell& cell : c.Cells)
            Cell(AQbe, cell.Row, cell.Field, cell.Operator, cell.Value);
        // Last, because opening generates the SQL and binds the criteria of the cells above.
        AQuery.Open();
    }
    void Check(const std::vector<SqlCase>& ACases)
    {
        // Ordering by P_ID puts the master on parent 1, whose key the detail cases receive as
        // :P_ID.
        Bind(master, "PARENT");
        master.SetOrderFieldNames(QStringLiteral("P_ID"));
        master.Open();
        for (const SqlCase& c : ACases) {
            SCOPED_TRACE(c.Name);
            // Declared before the search dataset so that it is destroyed after it: the search
            // dataset refers to the query.
            TQueryKW query;
            TQBEDataSetKW search;
            OpenCase(c, query, search);
            EXPECT_EQ(query.SQL(), c.Sql) << query.SQLText().toStdString();
            EXPECT_EQ(Values(query, c.Field), c.Rows);
            // Opening must leave the statement marked as prepared, so that it can be reused until
            // the state changes.
            EXPECT_TRUE(query.SQLPrepared());
        }
    }

    TQueryKW master;
    // Declared after the master it points to, so it is also destroyed first.
    db::DataSource masterSource{&master};
};

// The builder starts a new line after five columns, with the comma in front of the next one.
const QString BrowseLine1 = "SELECT A.P_ID,A.P_NAME,A.P_CODE,A.P_FLAG,A.P_AMOUNT";

// clang-format off
TEST_P(QuerySqlTest, GeneratedFromTheMetaModel)
{
    // Criteria on one column are merged when their operators fit: equal rows become IN, unequal
    // rows NOT IN, >= 20 with <= 30 BETWEEN, < 20 with > 30 NOT BETWEEN, and LIKE rows OR. A
    // two-column foreign key spread over two rows keeps its pairs together in groups; from a
    // single row it becomes plain conditions. Names sort by character code, so P_NAME DESC gives
    // bert, Dora, Carl, Anna, that is 2,4,3,1. Parameters end in the number of the search dataset
    // and the row.
    Check({SqlCase{"AllColumns", "PARENT", View::MetaEntityViewAll, {}, false, {}, {},
                {"SELECT  A.*", "FROM PARENT A"}, "P_ID", "1,2,3,4"},
        SqlCase{"AssistColumns", "PARENT", View::MetaEntityViewAssi, {}, false, {}, {},
                {"SELECT A.P_ID", "FROM PARENT A"}, "P_ID", "1,2,3,4"},
        SqlCase{"BrowseColumnsFivePerLine", "PARENT", View::MetaEntityViewBrowse, {}, false, {}, {},
                {BrowseLine1, ",A.P_BIG,A.P_DATE,A.P_TIME,A.P_STAMP,A.P_NOTE", ",A.P_DATA,A.P_KIND", "FROM PARENT A"},
                "P_ID", "1,2,3,4"},
        SqlCase{"OrderFields", "PARENT", View::MetaEntityViewAll, "P_NAME DESC;P_ID", false, {}, {},
                {"SELECT  A.*", "FROM PARENT A", "ORDER BY A.P_NAME DESC,A.P_ID"}, "P_ID", "2,4,3,1"},
        SqlCase{"MasterCondition", "CHILD", View::MetaEntityViewAll, {}, true, {}, {},
                {"SELECT  A.*", "FROM CHILD A", "WHERE A.C_PID=:P_ID"}, "C_NO", "1,2"},
        SqlCase{"Like", "PARENT", View::MetaEntityViewAll, {}, false, {{1, "P_NAME", Op::SQLCompOp_Like, "an"}}, {},
                {"SELECT  A.*", "FROM PARENT A", "WHERE A.P_NAME LIKE :QBE_P_NAME_0_1"}, "P_ID", "1"},
        SqlCase{"InOfEqualRows", "PARENT", View::MetaEntityViewAll, {}, false,
                {{1, "P_NAME", Op::SQLCompOp_Eq, "Anna"}, {2, "P_NAME", Op::SQLCompOp_Eq, "Carl"}}, {},
                {"SELECT  A.*", "FROM PARENT A", "WHERE A.P_NAME IN(  :QBE_P_NAME_0_1,  :QBE_P_NAME_0_2)"},
                "P_ID", "1,3"},
        SqlCase{"NotInOfUnequalRows", "PARENT", View::MetaEntityViewAll, {}, false,
                {{1, "P_ID", Op::SQLCompOp_n_Eq, 1}, {2, "P_ID", Op::SQLCompOp_n_Eq, 2}}, {},
                {"SELECT  A.*", "FROM PARENT A", "WHERE A.P_ID NOT IN(  :QBE_P_ID_0_1,  :QBE_P_ID_0_2)"}, "P_ID",
                "3,4"},
        SqlCase{"Between", "PARENT", View::MetaEntityViewAll, {}, false,
                {{1, "P_AMOUNT", Op::SQLCompOp_GtEq, 20}, {2, "P_AMOUNT", Op::SQLCompOp_LeEq, 30}}, {},
                {"SELECT  A.*", "FROM PARENT A",
                 "WHERE A.P_AMOUNT BETWEEN  :QBE_P_AMOUNT_0_1 AND  :QBE_P_AMOUNT_0_2"},
                "P_ID", "2,3"},
        SqlCase{"NotBetween", "PARENT", View::MetaEntityViewAll, {}, false,
                {{1, "P_AMOUNT", Op::SQLCompOp_Le, 20}, {2, "P_AMOUNT", Op::SQLCompOp_Gt, 30}}, {},
                {"SELECT  A.*", "FROM PARENT A",
                 "WHERE A.P_AMOUNT NOT BETWEEN  :QBE_P_AMOUNT_0_1 AND  :QBE_P_AMOUNT_0_2"},
                "P_ID", "1,4"},
        SqlCase{"OrOfLikeRows", "PARENT", View::MetaEntityViewAll, {}, false,
                {{1, "P_NAME", Op::SQLCompOp_Like, "an"}, {2, "P_NAME", Op::SQLCompOp_Like, "do"}}, {},
                {"SELECT  A.*", "FROM PARENT A",
                 "WHERE ( A.P_NAME LIKE :QBE_P_NAME_0_1 OR A.P_NAME LIKE :QBE_P_NAME_0_2", ")"},
                "P_ID", "1,4"},
        SqlCase{"ForeignKeyGroupPerRow", "CHILD_NOTE", View::MetaEntityViewAll, {}, false,
                {{1, "N_PID", Op::SQLCompOp_Eq, 1},
                 {1, "N_NO", Op::SQLCompOp_Eq, 2},
                 {2, "N_PID", Op::SQLCompOp_Eq, 2},
                 {2, "N_NO", Op::SQLCompOp_Eq, 1}},
                {},
                {"SELECT  A.*", "FROM CHILD_NOTE A", "WHERE (", "( A.N_PID = :QBE_N_PID_0_1 AND A.N_NO = :QBE_N_NO_0_1)",
                 "OR ( A.N_PID = :QBE_N_PID_0_2 AND A.N_NO = :QBE_N_NO_0_2))"},
                "N_ID", "2,3"},
        SqlCase{"ForeignKeyOfOneRowAsSingleConditions", "CHILD_NOTE", View::MetaEntityViewAll, {}, false,
                {{1, "N_PID", Op::SQLCompOp_Eq, 1}, {1, "N_NO", Op::SQLCompOp_Eq, 2}}, {},
                {"SELECT  A.*", "FROM CHILD_NOTE A", "WHERE A.N_PID = :QBE_N_PID_0_1 AND A.N_NO = :QBE_N_NO_0_1"},
                "N_ID", "2"},
        SqlCase{"MasterQBEAndOrder", "CHILD", View::MetaEntityViewAll, "C_NO DESC", true,
                {{1, "C_TEXT", Op::SQLCompOp_Like, "b"}}, {},
                {"SELECT  A.*", "FROM CHILD A", "WHERE A.C_PID=:P_ID", "AND A.C_TEXT LIKE :QBE_C_TEXT_0_1",
                 "ORDER BY A.C_NO DESC"},
                "C_NO", "2"}});
}

// An %if block stays when its macro has content and %ifn when it has none; the braces vanish
// either way. An alias in brackets, as in %QBE(X), becomes the prefix of the columns; without one
// they stand bare.
TEST_P(QuerySqlTest, GeneratedFromATemplate)
{
    // In AliasesAndQBE the criterion fills %QBE(X), so its block and the AND remain, and the empty
    // order lets %ifn add ORDER BY X.P_ID. Amounts from 20 up with keys below 4 leave 2 and 3. In
    // WithoutQBEConditionTheBlockGoes the AND disappears with the block, which keeps the WHERE
    // valid. A template of nothing but blanks and line breaks counts as none, and the statement
    // comes from the meta model.
    Check({SqlCase{"EntityAndOrder", "PARENT", View::MetaEntityViewAll, "P_NAME DESC", false, {},
                "SELECT * FROM %EntityName\r\n%if(OrderFList){ORDER BY %OrderFList}",
                {"SELECT * FROM PARENT", "ORDER BY P_NAME DESC"}, "P_ID", "2,4,3,1"},
        SqlCase{"AliasesAndQBE", "PARENT", View::MetaEntityViewAll, {}, false,
                {{1, "P_AMOUNT", Op::SQLCompOp_GtEq, 20}},
                "SELECT X.P_ID FROM %EntityName(X)\r\nWHERE %if(QBE){%QBE(X) AND} X.P_ID < 4\r\n"
                "%ifn(OrderFList){ORDER BY X.P_ID}",
                {"SELECT X.P_ID FROM PARENT X", "WHERE X.P_AMOUNT >= :QBE_P_AMOUNT_0_1", " AND", " X.P_ID < 4",
                 "ORDER BY X.P_ID"},
                "P_ID", "2,3"},
        SqlCase{"WithoutQBEConditionTheBlockGoes", "PARENT", View::MetaEntityViewAll, {}, false, {},
                "SELECT P_ID FROM %EntityName\r\nWHERE %if(QBE){%QBE AND} P_ID < 3",
                {"SELECT P_ID FROM PARENT", "WHERE ", " P_ID < 3"}, "P_ID", "1,2"},
        SqlCase{"MasterRelat", "CHILD", View::MetaEntityViewAll, {}, true, {},
                "SELECT C_PID, C_NO FROM %EntityName\r\n%if(MasterRelat){WHERE %MasterRelat}",
                {"SELECT C_PID, C_NO FROM CHILD", "WHERE C_PID=:P_ID"}, "C_NO", "1,2"},
        SqlCase{"FieldListOfAView", "PARENT", View::MetaEntityViewAll, {}, false, {},
                "SELECT %FListAssi(B)\r\nFROM %EntityName(B)", {"SELECT B.P_ID", "FROM PARENT B"}, "P_ID",
                "1,2,3,4"},
        SqlCase{"BlankTemplateIsNone", "PARENT", View::MetaEntityViewAll, {}, false, {}, "  \r\n   \r\n",
                {"SELECT  A.*", "FROM PARENT A"}, "P_ID", "1,2,3,4"}});
}
// clang-format on

TEST_P(TablesTest, QBEValuesAreBoundParameters)
{
    AttachQBE();
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Like, "ca");
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_Gt, 15);
    Cell(qbe, 2, "P_ID", Op::SQLCompOp_Eq, 3);
    q.Open();
    // Searched in lower case on purpose: parameter names are found regardless of case. The value
    // carries the percent sign that turns "ca" into a search for beginnings.
    EXPECT_EQ(q.FindParam(QStringLiteral("qbe_p_name_0_1"))->Value, QVariant("ca%")) << "the search text of LIKE";
    EXPECT_EQ(q.FindParam(QStringLiteral("QBE_P_AMOUNT_0_1"))->Value.toDouble(), 15.0);
    EXPECT_EQ(q.FindParam(QStringLiteral("QBE_P_ID_0_2"))->Value.toInt(), 3);
    // Row 2 has a criterion for P_ID but none for P_AMOUNT, so no parameter may exist for that
    // empty cell.
    EXPECT_EQ(q.FindParam(QStringLiteral("QBE_P_AMOUNT_0_2")), nullptr);
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("3"));
}

TEST_P(TablesTest, FixedWidthColumnsPassTheTypeCheck)
{
    // With that driver the strict type check of this test cannot hold, so the case is left to the
    // SQLite driver.
    if (GetParam() == Driver::ODBC)
        GTEST_SKIP() << "the SQLite ODBC driver describes CHAR(n) result columns as SQL_VARCHAR";
    TQueryKW tags;
    tags.SetName(QStringLiteral("TAGS"));
    tags.SetMetaSource(&source);
    tags.SetMetaEntityName(QStringLiteral("TAG")); // T_ID CHAR(4) of a fixed-length character domain
    // Makes sure the check is switched on; with the option set, opening would prove nothing about
    // the column types.
    ASSERT_FALSE(tags.OptionsKW().Contains(TOptDataSetKW::ogNotCheckFieldTypeModelMapping));
    tags.Open();
    EXPECT_EQ(tags.FieldByName(QStringLiteral("T_ID")).DataType(), TFieldType::ftFixedChar);
    EXPECT_EQ(tags.FieldByName(QStringLiteral("T_TEXT")).DataType(), TFieldType::ftString);
}

TEST_P(TablesTest, AHostileValueNeverBecomesSQL)
{
    // The quote would end a literal and the rest would make the condition true for all rows if the
    // value were pasted into the statement as it is.
    const QString hostile = QStringLiteral("' OR 1=1--");
    AttachQBE();
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Eq, hostile);
    q.Open();
    EXPECT_EQ(q.SQL(), (QStringList{"SELECT  A.*", "FROM PARENT A", "WHERE A.P_NAME = :QBE_P_NAME_0_1"}));
    EXPECT_EQ(q.FindParam(QStringLiteral("QBE_P_NAME_0_1"))->Value, QVariant(hostile));
    // No parent has this name. A row here would mean that the text had been read as SQL.
    EXPECT_TRUE(q.IsEmpty());
    // The Execute style writes values into the text instead of binding them, so quoting has to do
    // the work: the inner quote is doubled and the value stays one literal.
    const QString literal = q.SQLStmtToString(Style::SQLStmtFormatStyleExecute);
    EXPECT_EQ(literal, QStringLiteral("SELECT  A.* FROM PARENT A WHERE A.P_NAME = ''' OR 1=1--'"));
    EXPECT_EQ(Rows(literal), QString()) << "the literal form quotes it";
}

// A date criterion stands for its day in a date column and in a date-time column alike, whatever time of day
// a row keeps and whether it keeps one: a range on the column itself, never a function of it, in every form
// of the statement shown. A criterion with a time of day is that moment.
TEST_P(TablesTest, ADayCriterionIsARangeOnItsColumn)
{
    // The stamps surround the day: row 1 is the day without a time, row 2 lies within it, row 3 is
    // the following midnight and row 4 the last second before it. In P_DATE row 4 alone has the
    // day before.
    Exec(QStringLiteral("UPDATE PARENT SET P_STAMP = CASE P_ID WHEN 1 THEN '2023-03-12' WHEN 2 THEN "
                        "'2023-03-12 10:15:00' WHEN 3 THEN '2023-03-13 00:00:00' ELSE '2023-03-11 23:59:59' END, "
                        "P_DATE = CASE P_ID WHEN 4 THEN '2023-03-11' ELSE '2023-03-12' END"));
    // A date-time value at midnight, which is taken as the whole day.
    const QDateTime day = WallClock(QDate(2023, 3, 12));
    struct Case
    {
        const char* Field;
        // Entry i goes into search row i + 1, all on the same column. Equal to the 12th means from
        // the 12th up to, but not including, the 13th: rows 1 and 2. Greater starts at the 13th
        // and finds row 3; less or equal ends before the 13th and finds 1, 2 and 4.
        std::vector<std::pair<Op, QVariant>> Rows;
        const char* Found;
    } cases[] = {
        {"P_STAMP", {{Op::SQLCompOp_Eq, day}}, "1,2"},
        {"P_STAMP", {{Op::SQLCompOp_n_Eq, day}}, "3,4"},
        {"P_STAMP", {{Op::SQLCompOp_Gt, day}}, "3"},
        {"P_STAMP", {{Op::SQLCompOp_GtEq, day}}, "1,2,3"},
        {"P_STAMP", {{Op::SQLCompOp_Le, day}}, "4"},
        {"P_STAMP", {{Op::SQLCompOp_LeEq, day}}, "1,2,4"},
        {"P_STAMP", {{Op::SQLCompOp_Eq, day}, {Op::SQLCompOp_Eq, day.addDays(1)}}, "1,2,3"},
        {"P_STAMP", {{Op::SQLCompOp_GtEq, day.addDays(-1)}, {Op::SQLCompOp_LeEq, day}}, "1,2,4"},
        {"P_DATE", {{Op::SQLCompOp_Eq, QDate(2023, 3, 12)}}, "1,2,3"},
        {"P_DATE", {{Op::SQLCompOp_LeEq, QDate(2023, 3, 11)}}, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Field << " " << c.Rows.size() << " rows, first "
                                          << S_SQLCompOperatorText(c.Rows[0].first, false).toStdString());
        // Closing both and attaching again starts the case without the criteria of the one before,
        // which would otherwise narrow the result further.
        q.Close();
        qbe.Close();
        AttachQBE();
        for (std::size_t i = 0; i < c.Rows.size(); ++i)
            Cell(qbe, int(i) + 1, c.Field, c.Rows[i].first, c.Rows[i].second);
        // Gives the rows a fixed order for the comparison.
        q.SetOrderFieldNames(QStringLiteral("P_ID"));
        q.Open();
        const QString sql = q.SQLText();
        EXPECT_EQ(Values(q, "P_ID"), QString::fromLatin1(c.Found)) << sql.toStdString();
        // A closing bracket directly after the column would mean that it is the argument of a
        // function.
        EXPECT_FALSE(sql.contains(QStringLiteral("A.") + c.Field + u')')) << "the column is not wrapped: " << sql.toStdString();
        // Equal rows and pairs of limits normally become IN and BETWEEN. Those compare with single
        // moments and would miss the times within a day, so day criteria must not use them.
        EXPECT_FALSE(sql.contains(QStringLiteral(" IN(")) || sql.contains(QStringLiteral("BETWEEN"))) << sql.toStdString();
    }
    q.Close();
    qbe.Close();
    AttachQBE();
    Cell(qbe, 1, "P_STAMP", Op::SQLCompOp_Eq, day.addSecs(10 * 3600 + 15 * 60));
    // The statement can be shown while the query is closed. 10:15 makes the value a moment, so it
    // is compared by a plain equality.
    EXPECT_EQ(q.SQLStmtToString(Style::SQLStmtFormatStyleParams).toStdString(),
              "SELECT  A.* FROM PARENT A WHERE A.P_STAMP = :QBE_P_STAMP_0_1 ORDER BY A.P_ID")
        << "a moment, not a day";
    // Overwrites the same cell with the bare day; the condition becomes a half-open range, shown
    // here with literal values.
    Cell(qbe, 1, "P_STAMP", Op::SQLCompOp_Eq, day);
    EXPECT_EQ(q.SQLStmtToString(Style::SQLStmtFormatStyleText).toStdString(),
              "SELECT  A.* FROM PARENT A WHERE (A.P_STAMP >= '2023-03-12' AND A.P_STAMP < '2023-03-13') ORDER BY A.P_ID");
}

TEST_P(TablesTest, AnUndefinedOperatorIsRefusedNamingTheField)
{
    AttachQBE();
    // A damaged saved search: the operator code 77 is no operator.
    qbe.ReadRecordsFromStringList({"1", "1", "P_NAME", "177", "an"});
    // The damaged row is accepted when read in; the error comes when the query builds its
    // statement, before it opens.
    EXPECT_EQ(MessageOf([&] { q.Open(); }), "QBE-Field P_NAME has no valid compare operator!");
    EXPECT_FALSE(q.Active());
}

TEST_P(TablesTest, OneLineFormKeepsBlanksInsideLiterals)
{
    AttachQBE();
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Eq, "a  b");
    // Joining the lines of the statement must not collapse blanks in general, or the literal would
    // search for another name.
    EXPECT_EQ(q.SQLStmtToString(Style::SQLStmtFormatStyleText),
              QStringLiteral("SELECT  A.* FROM PARENT A WHERE A.P_NAME = 'a  b'"));
}

TEST_P(TablesTest, StrangeOperatorCombinationsAreReportedAndJoinedByAnd)
{
    // Answers the expected message with OK, so that the test does not wait for a user.
    ScriptedMessageBoxes boxes{mrOk};
    AttachQBE();
    // Two lower limits on one column fit none of the merging rules. The user is told once, and the
    // conditions are joined by AND, so the stricter limit of 20 decides and leaves rows 3 and 4.
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_Gt, 10);
    Cell(qbe, 2, "P_AMOUNT", Op::SQLCompOp_Gt, 20);
    q.Open();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("QBE-Fill\r\nField: P_AMOUNT has a strange combination\r\n"
                                                    "with Compare-Operator > in line 1 !\r\nCheck QBE specification."));
    // Skips the SELECT and FROM lines.
    EXPECT_EQ(q.SQL().mid(2),
              (QStringList{"WHERE ( A.P_AMOUNT > :QBE_P_AMOUNT_0_1 AND A.P_AMOUNT > :QBE_P_AMOUNT_0_2", ")"}));
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("3,4"));
}

TEST_P(TablesTest, SeveralQBEDataSetsAreNumberedAndJoinedByAnd)
{
    TQBEDataSetKW second;
    // Before the first search dataset is attached the count is -1; once all have been detached
    // again it is 0. Code that tests for search datasets has to expect both.
    EXPECT_EQ(q.QBEDataSetsCount(), -1);
    AttachQBE();
    second.SetQueryDataSet(&q);
    second.Open();
    EXPECT_EQ(second.MetaEntity()->Name(), QStringLiteral("PARENT")) << "a new QBE dataset takes the query's entity";
    EXPECT_EQ(q.QBEDataSetsCount(), 2);
    EXPECT_TRUE(q.IsQBEDataSet(&second));
    // Both datasets belong to PARENT, and the one attached first is returned. An entity without a
    // search dataset gives null.
    EXPECT_EQ(q.GetQBEDataSetByEntity(EntityTestModel::Get().Entity("PARENT")), &qbe);
    EXPECT_EQ(q.GetQBEDataSetByEntity(EntityTestModel::Get().Entity("TAG")), nullptr);
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_GtEq, 20);
    Cell(second, 1, "P_NAME", Op::SQLCompOp_Like, "d");
    q.Open();
    // The first number in a parameter name is the position of the search dataset, the second the
    // row. So P_NAME in the second dataset becomes QBE_P_NAME_1_1, and equal columns in two
    // datasets cannot clash.
    EXPECT_EQ(q.SQL(), (QStringList{"SELECT  A.*", "FROM PARENT A", "WHERE A.P_AMOUNT >= :QBE_P_AMOUNT_0_1",
                                    "AND A.P_NAME LIKE :QBE_P_NAME_1_1"}));
    // Amounts from 20 up allow 2, 3 and 4; a name beginning with d leaves Dora, row 4.
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("4"));
    q.Close();
    second.SetQueryDataSet(nullptr);
    qbe.SetQueryDataSet(nullptr);
    EXPECT_EQ(q.QBEDataSetsCount(), 0);
    EXPECT_EQ(qbe.QueryDataSet(), nullptr);
}

TEST_P(TablesTest, PreparedSQLIsDroppedByEveryChangeOfItsState)
{
    AttachQBE();
    // The order matters: the row deleted is the one posted just before, and attaching presupposes
    // the detaching.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"template", [&] { q.SetSQLPlusText(QStringLiteral("SELECT * FROM PARENT")); }},
        {"order", [&] { q.SetOrderFieldNames(QStringLiteral("P_NAME")); }},
        {"master fields", [&] { q.SetMasterFields(QStringLiteral("P_ID")); }},
        {"QBE row posted", [&] { Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Like, "x"); }},
        {"QBE row deleted", [&] { qbe.Delete(); }},
        {"QBE template", [&] { qbe.SetQBEPlusText(QStringLiteral("%QBE")); }},
        {"QBE dataset detached", [&] { qbe.SetQueryDataSet(nullptr); }},
        {"QBE dataset attached", [&] { qbe.SetQueryDataSet(&q); }},
    };
    for (const auto& [name, change] : changes) {
        // Prepared again for each change, so that the false below can be put down to that change
        // alone.
        q.SetSQLPrepared(true);
        ASSERT_TRUE(q.SQLPrepared());
        change();
        EXPECT_FALSE(q.SQLPrepared()) << name;
    }
}

// A data source that shows the QBE dataset and asks to show the query again when that opens.
struct SwitchingSource : IQBEDisplaySwitchKW
{
    // The dataset is set before the handler, so attaching it does not trigger a switch. The
    // handler captures this object, which therefore must not be copied or moved.
    SwitchingSource(TQBEDataSetKW& AQbe, TQueryKW& AQuery) : Qbe(AQbe), Query(AQuery)
    {
        Source.SetDataSet(&Qbe);
        Source.OnDataChange = [this](db::DataSource&, db::Field*) {
            // The search dataset decides whether it is time to switch; the request then comes back
            // through SwitchToDataDisplay.
            if (Qbe.IsTimeForSwitchDisplayMode())
                Qbe.RequestSwitchToDataDisplay(this);
        };
    }
    // Called by the search dataset; from then on the source shows the query's records.
    void SwitchToDataDisplay() override { Source.SetDataSet(&Query); }

    TQBEDataSetKW& Qbe;
    TQueryKW& Query;
    db::DataSource Source;
};

TEST_P(TablesTest, QBEDataSetsShareOneStatus)
{
    using S = TQBEDataSetStatusKW;
    TQBEDataSetKW second;
    AttachQBE();
    second.SetQueryDataSet(&q);
    second.Open();
    // Starts out showing the search dataset, so that opening the query has something to switch.
    SwitchingSource shown(qbe, q);
    db::DataSource querySource(&q);
    int redraws = 0;
    querySource.OnDataChange = [&](db::DataSource&, db::Field*) { ++redraws; };
    // Read anew at each check, because the status belongs to the group and may be set through
    // either member.
    const auto statuses = [&] { return std::pair(qbe.QBEDataSetStatus(), second.QBEDataSetStatus()); };

    q.Open();
    EXPECT_EQ(statuses(), std::pair(S::QBEStatus_Empty, S::QBEStatus_Empty));
    EXPECT_EQ(shown.Source.GetDataSet(), &q) << "the opened query is shown again";
    // Opening has already caused redraws; they must not count for the status change below.
    redraws = 0;
    // Set on the second dataset, visible on both.
    second.SetQBEDataSetStatus(S::QBEStatus_Changed);
    EXPECT_EQ(statuses(), std::pair(S::QBEStatus_Changed, S::QBEStatus_Changed));
    EXPECT_GT(redraws, 0) << "the query's controls redraw";
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_GtEq, 20);
    q.Close();
    // The source was switched to the query by the first opening. It has to show the search dataset
    // again for the second switch to be seen.
    shown.Source.SetDataSet(&qbe);
    q.Open();
    // Now there is a criterion, so opening ends in Filtered instead of Empty.
    EXPECT_EQ(statuses(), std::pair(S::QBEStatus_Filtered, S::QBEStatus_Filtered));
    EXPECT_EQ(shown.Source.GetDataSet(), &q);
    q.QBEClear();
    // The criteria are gone, but the open records still come from the old ones, hence Changed.
    // Empty is reached by the next opening.
    EXPECT_EQ(statuses(), std::pair(S::QBEStatus_Changed, S::QBEStatus_Changed));
    EXPECT_FALSE(q.IsQBEClause());
    q.Close();
    q.Open();
    EXPECT_EQ(statuses(), std::pair(S::QBEStatus_Empty, S::QBEStatus_Empty));
}

TEST_P(TablesTest, GridsChangeTheOrderThroughTheSortInterface)
{
    q.SetOrderFieldNames(QStringLiteral("P_ID"));
    q.Open();
    // The query is open, and the order is part of its statement, so it is closed and opened again
    // inside the call.
    TDataSetHelperKW::SetSortOrder(q, QStringLiteral("P_NAME DESC"));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.OrderFieldNames(), QStringLiteral("P_NAME DESC"));
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("2,4,3,1"));
    bool desc = false;
    int pos = -1;
    // Direction and position are returned through the last two arguments; the position counts from
    // 0. For P_ID, which is not in the order, the answer is false.
    EXPECT_TRUE(TDataSetHelperKW::GetSortInfo(q, q.FieldByName(QStringLiteral("P_NAME")), desc, pos));
    EXPECT_TRUE(desc);
    EXPECT_EQ(pos, 0);
    EXPECT_FALSE(TDataSetHelperKW::GetSortInfo(q, q.FieldByName(QStringLiteral("P_ID")), desc, pos));
    EXPECT_TRUE(TDataSetHelperKW::CanSort(q));

    // An unknown column makes the reopening fail. The error reaches the caller, but the old order
    // is restored first and the query is open again.
    EXPECT_TRUE(MessageOf([&] { TDataSetHelperKW::SetSortOrder(q, QStringLiteral("NO_SUCH")); }).contains("NO_SUCH"));
    EXPECT_TRUE(q.Active()) << "reopened with the old order";
    EXPECT_EQ(q.OrderFieldNames(), QStringLiteral("P_NAME DESC"));
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("2,4,3,1"));
    q.Close();
    q.ChangeOrderFieldNames(QStringLiteral("P_ID"));
    EXPECT_FALSE(q.Active()) << "a closed query stays closed";
}

TEST_P(TablesTest, FillParamsRunsAfterTheQBEParametersAtEveryOpen)
{
    AttachQBE();
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_GtEq, 20);
    // MAXID belongs to the template and not to a search row, so the handler has to supply its
    // value.
    q.SetSQLPlusText(QStringLiteral("SELECT * FROM %EntityName WHERE P_ID <= :MAXID AND %QBE ORDER BY P_ID"));
    QVariantList seen;
    // At this point the search parameters are filled, so the handler can read them and set the
    // others.
    q.OnFillParams = [&](TQueryKW& AQuery) {
        seen << AQuery.FindParam(QStringLiteral("QBE_P_AMOUNT_0_1"))->Value;
        AQuery.FindParam(QStringLiteral("MAXID"))->Value = 3;
    };
    q.Open();
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("2,3"));
    q.Close();
    q.Open();
    // Two openings, two calls, both with the bound 20: the values are filled again even when the
    // statement is reused.
    EXPECT_EQ(seen, (QVariantList{20.0, 20.0}));
}

TEST_P(TablesTest, BeforePostRecordSeesEveryInsertUpdateAndDelete)
{
    QList<TPostRecordReasonKW> reasons;
    QStringList names;
    // Called before the record is written or removed, so the fields can still be read, also for a
    // delete.
    q.OnBeforePostRecord = [&](TQueryKW& AQuery, TPostRecordReasonKW AReason) {
        reasons << AReason;
        names << AQuery.FieldByName(QStringLiteral("P_NAME")).AsString();
    };
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("P_ID")).SetAsInteger(9);
    q.FieldByName(QStringLiteral("P_NAME")).SetAsString(QStringLiteral("new"));
    q.Post();
    q.Edit();
    q.FieldByName(QStringLiteral("P_NAME")).SetAsString(QStringLiteral("upd"));
    q.Post();
    q.Delete();
    using R = TPostRecordReasonKW;
    EXPECT_EQ(reasons, (QList<R>{R::post_rec_Insert, R::post_rec_Update, R::post_rec_Delete}));
    // The delete reports "upd", the name of the record about to go.
    EXPECT_EQ(names, (QStringList{"new", "upd", "upd"}));
    // An exception from the handler stops the posting before anything is written. The dataset
    // remains in edit state, so the user can correct the record or cancel.
    q.OnBeforePostRecord = [](TQueryKW&, TPostRecordReasonKW) { SchemabankError(QStringLiteral("refused")); };
    q.Edit();
    EXPECT_EQ(MessageOf([&] { q.Post(); }), QStringLiteral("refused"));
    EXPECT_EQ(q.State(), db::DataSetState::Edit) << "the edit stays";
}

TEST_P(TablesTest, CloneTakesTheStatementOfAnotherQuery)
{
    AttachQBE();
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_GtEq, 20);
    q.SetOrderFieldNames(QStringLiteral("P_NAME"));
    // Accepts everything, so the filtered state can be checked on the clone without a change in
    // the rows.
    q.OnFilterRecord = [](db::DataSet&, bool& AAccept) { AAccept = true; };
    q.SetFiltered(true);
    q.Open();
    // The first mode takes the complete statement with its order: Carl, Dora, bert, that is 3,4,2.
    // The second takes the search conditions and parameters but keeps the clone's own order,
    // giving 4,3,2.
    const struct
    {
        TQueryCloneModeKW Mode;
        QString OwnOrder;
        QStringList Sql;
        QString Rows;
    } cases[] = {
        {TQueryCloneModeKW::dscm_All, {}, q.SQL(), "3,4,2"},
        {TQueryCloneModeKW::dscm_QBEAndParams,
         "P_ID DESC",
         {"SELECT  A.*", "FROM PARENT A", "WHERE A.P_AMOUNT >= :QBE_P_AMOUNT_0_1", "ORDER BY P_ID DESC"},
         "4,3,2"},
    };
    for (const auto& c : cases) {
        TQueryKW clone;
        // Bound to another entity first, to show that cloning replaces it.
        Bind(clone, "TAG");
        clone.SetOrderFieldNames(c.OwnOrder);
        clone.CloneFromOtherQuery(q, c.Mode);
        EXPECT_EQ(clone.MetaEntityName(), QStringLiteral("PARENT"));
        EXPECT_TRUE(clone.Filtered());
        // The statement is there before the clone is opened, already marked as prepared.
        EXPECT_EQ(clone.SQL(), c.Sql);
        EXPECT_TRUE(clone.SQLPrepared());
        // The parameter values come along too; the clone has no search dataset that could fill
        // them.
        EXPECT_EQ(clone.FindParam(QStringLiteral("QBE_P_AMOUNT_0_1"))->Value.toDouble(), 20.0);
        clone.Open();
        EXPECT_EQ(Values(clone, "P_ID"), c.Rows) << int(c.Mode);
    }
}

TEST_P(TablesTest, TemplatesExpandWithTheQueryState)
{
    AttachQBE();
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_GtEq, 30);
    const QStringList count{"SELECT COUNT(*) AS N FROM %EntityName WHERE %QBE"};
    // The entity macro carries no alias, so the condition names the bare column, and the text
    // style puts 30 in place of the parameter.
    EXPECT_EQ(q.SQLPlusStmtToString(count.join(""), Style::SQLStmtFormatStyleText),
              QStringLiteral("SELECT COUNT(*) AS N FROM PARENT  WHERE P_AMOUNT >= 30"));
    TADxQueryKW target;
    // A plain query knows no meta source, so it needs its connection set by hand; statement and
    // parameter values come from the call.
    target.SetConnection(&FCon);
    q.SQLPlusStmtToQuery(count, target);
    target.Open();
    EXPECT_EQ(target.FieldValue(0).toInt(), 2);

    TQueryKW prepared;
    Bind(prepared, "PARENT");
    // A meta-aware target is marked as prepared as well. Otherwise opening would replace the
    // handed-over statement with one generated from its own state.
    q.SQLPlusStmtToQuery({QStringLiteral("SELECT * FROM %EntityName WHERE %QBE ORDER BY P_ID")}, prepared);
    EXPECT_TRUE(prepared.SQLPrepared());
    prepared.Open();
    EXPECT_EQ(Values(prepared, "P_ID"), QStringLiteral("3,4"));

    // The parameter keeps its name, so the search value 30 is still bound and the comparison is
    // true. Row 1, whose amount is below 30, appears because no search condition is added to a
    // forced statement.
    q.ForceSQLFromString(QStringLiteral("SELECT * FROM PARENT WHERE P_ID = 1 AND :QBE_P_AMOUNT_0_1 > 0"));
    q.Open();
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("1")) << "the forced SQL runs unchanged";
}

TEST_P(TablesTest, TheSQLWindowsShowAndEditTheStatement)
{
    struct Seen
    {
        QString Caption, Text;
        bool ReadOnly = false, OkShown = false;
    } seen;
    QString edited;
    // Acts in place of the user while the window is open. The controls are found by object name,
    // so renaming them in the dialog breaks this test.
    ScriptedModal modal([&](QDialog& ADialog) {
        auto* memo = ADialog.findChild<QPlainTextEdit*>(QStringLiteral("MemoDisp"));
        seen = {ADialog.windowTitle(), memo->toPlainText(), memo->isReadOnly(),
                !ADialog.findChild<QPushButton*>(QStringLiteral("butOk"))->isHidden()};
        // No replacement text means the user cancels; otherwise the text is typed in and
        // confirmed.
        if (edited.isEmpty())
            return int(QDialog::Rejected);
        memo->setPlainText(edited);
        return mrOk;
    });
    AttachQBE();
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Like, "d");
    q.DisplaySQL(Style::SQLStmtFormatStyleText);
    EXPECT_EQ(seen.Caption, QStringLiteral("SQL for the statement"));
    // The edit control separates lines with a plain line feed. The search value appears as the
    // literal 'd%'.
    EXPECT_EQ(seen.Text, QStringLiteral("SELECT  A.*\nFROM PARENT A\nWHERE A.P_NAME LIKE 'd%'"));
    EXPECT_TRUE(seen.ReadOnly);
    EXPECT_FALSE(seen.OkShown);

    // Without the search dataset the edited statement needs no search parameters.
    qbe.SetQueryDataSet(nullptr);
    // Cancelling gives false and leaves the query closed.
    EXPECT_FALSE(q.DisplayEditAndRestartSQL());
    EXPECT_EQ(seen.Caption, QStringLiteral("Edit SQL for the statement"));
    EXPECT_FALSE(seen.ReadOnly);
    EXPECT_TRUE(seen.OkShown);
    EXPECT_FALSE(q.Active());
    edited = QStringLiteral("SELECT * FROM PARENT\nWHERE P_ID > 2");
    // After OK the typed lines become the statement as they stand, and the query is opened with
    // them.
    EXPECT_TRUE(q.DisplayEditAndRestartSQL());
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("3,4"));
    EXPECT_EQ(q.SQL(), (QStringList{"SELECT * FROM PARENT", "WHERE P_ID > 2"}));
}

TEST_P(TablesTest, SyncMasterRelatFollowsTheRelationship)
{
    enum class Master { None, InMemory, Parent, Child, Same, Unrelated };
    // The same relationship works from both ends: under a PARENT master the detail CHILD matches
    // C_PID to P_ID, under a CHILD master the fields swap. A master that is not a query, or whose
    // entity has no part in the relationship, leaves both field lists empty.
    const struct
    {
        Master Kind;
        const char* Own;
        bool Result;
        const char* MasterFields;
        const char* SyncFields;
    } cases[] = {
        {Master::None, "CHILD", false, "", ""},           {Master::InMemory, "CHILD", false, "", ""},
        {Master::Parent, "CHILD", true, "P_ID", "C_PID"}, {Master::Child, "PARENT", true, "C_PID", "P_ID"},
        {Master::Same, "PARENT", true, "P_ID", "P_ID"},   {Master::Unrelated, "CHILD", false, "", ""},
    };
    const TRelatKW* relat = EntityTestModel::Get().Relat("PARENT", "CHILD");
    for (const auto& c : cases) {
        TQueryKW masterQuery;
        TInMemDataSetKW masterInMem;
        // Both kinds of master are built for each case, and this picks the one in use.
        db::DataSet* masterDataSet =
            c.Kind == Master::InMemory ? static_cast<db::DataSet*>(&masterInMem) : &masterQuery;
        Bind(masterInMem, "PARENT");
        Bind(masterQuery, c.Kind == Master::Child ? "CHILD" : c.Kind == Master::Unrelated ? "TAG" : "PARENT");
        db::DataSource source(masterDataSet);
        TQueryKW detail;
        Bind(detail, c.Own);
        // Removed first, so that finding the option afterwards proves that a successful call has
        // set it.
        detail.SetOptionsKW(detail.OptionsKW() - TOptDataSetKWSet{TOptDataSetKW::ogMasterFieldSuppress});
        if (c.Kind != Master::None)
            detail.SetMasterSource(&source);
        EXPECT_EQ(detail.SyncMasterRelat(relat, true), c.Result) << int(c.Kind);
        EXPECT_EQ(detail.MasterFields(), QString::fromLatin1(c.MasterFields));
        EXPECT_EQ(detail.MasterSyncFields(), QString::fromLatin1(c.SyncFields));
        EXPECT_EQ(detail.OptionsKW().Contains(TOptDataSetKW::ogMasterFieldSuppress), c.Result);
        if (c.Kind == Master::Parent) {
            // The order puts the master on parent 1, whose two children the detail must then show.
            masterQuery.SetOrderFieldNames(QStringLiteral("P_ID"));
            masterQuery.Open();
            detail.Open();
            EXPECT_EQ(Values(detail, "C_NO"), QStringLiteral("1,2")) << "the children of the master's record";
            EXPECT_FALSE(detail.SyncMasterRelat(relat, true)) << "an open query is not re-targeted";
        }
    }
}

TEST_P(TablesTest, ADetailFollowsItsMastersRecordAndOutlivesItsDataSource)
{
    TQueryKW master;
    Bind(master, "PARENT");
    master.SetOrderFieldNames(QStringLiteral("P_ID"));
    // Held by pointer so that the test can destroy it while the detail still exists.
    auto masterSource = std::make_unique<db::DataSource>(&master);
    TQueryKW detail;
    Bind(detail, "CHILD");
    detail.SetMasterSource(masterSource.get());
    detail.SetMasterFields(QStringLiteral("P_ID"));
    detail.SetMasterSyncFields(QStringLiteral("C_PID"));
    detail.SetOrderFieldNames(QStringLiteral("C_NO"));
    master.Open();
    detail.Open();
    const struct
    {
        int MasterRecNo;
        const char* Children;
    } steps[] = {{1, "1,2"}, {2, "1"}, {3, ""}, {1, "1,2"}};
    // Moving the master is enough: the detail fetches its rows again without being reopened by
    // hand. Parent 3 has no children, and the return to 1 shows that an empty detail recovers.
    for (const auto& step : steps) {
        master.SetRecNo(step.MasterRecNo);
        EXPECT_EQ(Values(detail, "C_NO"), QString::fromLatin1(step.Children)) << step.MasterRecNo;
    }
    master.Append();
    EXPECT_TRUE(detail.IsEmpty()) << "a new master record has no children yet";
    // The abandoned record gives way to the one that was current before, parent 1, and its
    // children come back.
    master.Cancel();
    EXPECT_EQ(Values(detail, "C_NO"), QStringLiteral("1,2"));

    // Destroying the source clears the detail's reference to it, so the reopening below does not
    // reach for a deleted object.
    masterSource.reset();
    EXPECT_EQ(detail.MasterSource(), nullptr);
    detail.Close();
    detail.Open();
    EXPECT_TRUE(detail.Active());
}

TEST_P(TablesTest, ALiveQueryWritesBackToItsEntitysTableByThePrimaryKey)
{
    q.SetOrderFieldNames(QStringLiteral("P_ID"));
    // Set before opening; it asks for a result whose edits go back to the table.
    q.SetRequestLive(true);
    q.Open();
    q.SetRecNo(2);
    q.Edit();
    q.FieldByName(QStringLiteral("P_NAME")).SetValue(QStringLiteral("Bert"));
    q.Post();
    // Changes bert in record 2 and removes the last record, Dora.
    q.Last();
    q.Delete();
    // Read by a separate statement from the table itself, not from the query's own rows, which
    // would show the edits even if they had not been written.
    EXPECT_EQ(Rows("SELECT P_NAME FROM PARENT ORDER BY P_ID"), "Anna,Bert,Carl");
}

TEST_P(TablesTest, QBETemplateWrapsTheConditionsOfARelatedEntity)
{
    // Attached first, because attaching hands the query's entity to a new search dataset; setting
    // CHILD afterwards replaces it.
    qbe.SetQueryDataSet(&q);
    qbe.SetMetaEntityName(QStringLiteral("CHILD"));
    // The template puts the child conditions into a sub-select that yields parent keys. The child
    // with the text "c" belongs to parent 2, so that parent is found.
    qbe.SetQBEPlusText(QStringLiteral("P_ID in\r\n(select C_PID from %EntityName\r\nwhere %QBE)"));
    qbe.Open();
    Cell(qbe, 1, "C_TEXT", Op::SQLCompOp_Eq, "c");
    q.Open();
    EXPECT_EQ(q.SQL(), (QStringList{"SELECT  A.*", "FROM PARENT A", "WHERE", "P_ID in", "(select C_PID from CHILD",
                                    "where C_TEXT = :QBE_C_TEXT_0_1", ")"}))
        << "the sub-select's conditions carry no alias of the outer statement";
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("2"));
    QStringList readable;
    // This style describes the search in words for a reader, so the test looks for the link to the
    // other entity and the quoted value instead of a full statement.
    q.SQLStmtToStrings(readable, Style::SQLStmtFormatStyleQBETextResolved);
    ASSERT_FALSE(readable.isEmpty());
    EXPECT_TRUE(readable[0].startsWith(QStringLiteral("and link to -> "))) << readable.join('|').toStdString();
    EXPECT_TRUE(readable.join(' ').contains(QStringLiteral("'c'")));
}

TEST_P(TablesTest, ErrorsOfTheQuery)
{
    // Used by the last case, which writes a clause without going through a query.
    TFillSQLForQueryKW builder(Style::SQLStmtFormatStyleParams);
    // The cases share q and run in this order, each relying on the state left by the one before.
    // Moving or removing one changes what the next ones test.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] {
             // The template has no place for the search condition, so the criterion's parameter
             // does not exist in the statement, and opening must fail rather than ignore the
             // search.
             AttachQBE();
             Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Like, "x");
             q.SetSQLPlusText(QStringLiteral("SELECT * FROM PARENT"));
             q.Open();
         },
         "QBE-Fields Fieldname P_NAME cannot be linked to existing Parameter!"},
        {[&] { q.SQLPlusStmtToString(QStringLiteral("%QBE"), Style::SQLStmtFormatStyleQBEExecute); },
         "Query Q: Format mode QBEExecute or QBETextResolve should not be used with SQLPlusStmtToString(s) because "
         "ASQLPlusStmt would be ignored. Use SQLStmtToString instead!"},
        {[&] {
             q.SetSQLPlusText(QStringLiteral("SELECT %Nope FROM PARENT"));
             q.Open();
         },
         "TFillSQLForQueryBaseKW / OnMacroEval was unable to evaluate Macro 'Nope'"},
        {[&] {
             // Clears the search and the faulty template so that the query can open. Changing the
             // order then fails, and the query stays open for the next case.
             qbe.SetQueryDataSet(nullptr);
             q.SetSQLPlusText(QStringLiteral("SELECT * FROM PARENT"));
             q.Open();
             q.SetOrderFieldNames(QStringLiteral("P_NAME"));
         },
         "Q: Cannot perform this operation on an open dataset"},
        {[&] { q.ForceSQLFromString(QStringLiteral("SELECT 1")); },
         "Q: Cannot perform this operation on an open dataset"},
        {[&] {
             // Closed first, since the query was still open. V_PARENT has no primary key, which
             // the key-only update mode needs to find the record to write.
             q.Close();
             q.SetMetaEntityName(QStringLiteral("V_PARENT"));
             q.SetUpdateMode(TADxUpdateModeKW::upWhereKeyOnly);
         },
         "the Entity V_PARENT of DataSet Q should have a valid Primary Key Index!"},
        {[&] {
             // This search dataset has no query attached; its clause goes straight into the
             // builder, which has no value for the entity macro.
             TQBEDataSetKW alone;
             Bind(alone, "CHILD");
             alone.SetQBEPlusText(QStringLiteral("P_ID in (select C_PID from %EntityName where %QBE)"));
             alone.WriteQBEClause(builder);
         },
         "TFillSQLForQueryBaseKW / OnMacroEval was unable to evaluate Macro 'EntityName'"},
    };
    for (const auto& [call, message] : cases)
        EXPECT_EQ(MessageOf(call), message);
}

} // namespace

// Tests with parameters run only through such a line, and the one for the base fixture does not
// cover the derived suite, so each has its own. Both run once per driver.
INSTANTIATE_TEST_SUITE_P(Drivers, TablesTest, ::testing::Values(Driver::SQLite, Driver::ODBC));
INSTANTIATE_TEST_SUITE_P(Drivers, QuerySqlTest, ::testing::Values(Driver::SQLite, Driver::ODBC));
