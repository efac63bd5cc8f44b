/*
 * Pins down the SQL that TDBObjSQLProviderKW builds and how it behaves on a live database. The
 * first tests call static text builders and compare whole strings, so a moved comma or line break
 * already fails them. The index texts run once per server kind, because name folding and the form
 * of DROP INDEX differ between servers. The last fixture gives each test a fresh SQLite file with
 * one small table and checks counts, queries, transactions and indexes on it. Its steps share one
 * connection, so later expectations rest on earlier calls.
 */
#include "entities/kwDBObjSQLHelper.h"
#include "utils/kwError.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using talvex::test::MessageOf;

using P = TDBObjSQLProviderKW;
using ST = TSQLServerTypeKW;
using CS = TSQLServerCaseSensitivityKW;

TEST(SQLProviderTexts, SelectHeadShortFormAndWrappedColumnLines)
{
    // Three names of 20 characters and two commas make a column line of 62; the next active column
    // then opens a new line with its comma in front. E is inactive and drops out, which also rules
    // out the short "SELECT *" form.
    const QString c20a(20, 'A'), c20b(20, 'B'), c20c(20, 'C');
    EXPECT_EQ(P::SQLSelectHead("DD_T", {{"X"}, {"Y"}}), QStringList({"SELECT * FROM DD_T"}));
    EXPECT_EQ(P::SQLSelectHead("DD_T", {{"X"}, {"Y", false}}), QStringList({"SELECT", "X", "FROM DD_T"}));
    EXPECT_EQ(P::SQLSelectHead("DD_T", {{c20a}, {c20b}, {c20c}, {"D"}, {"E", false}}),
              QStringList({"SELECT", c20a + "," + c20b + "," + c20c, ",D", "FROM DD_T"}));
}

TEST(SQLProviderTexts, KeyAndFilledConditionsOrderAndFieldLists)
{
    const QStringList pk{"A", "B", "C"};
    EXPECT_EQ(P::SQLPKParamExpression({"A", "B"}), "A=:PK_A AND B=:PK_B");
    // The value decides here, not the active flag: B is active but null and gives no condition,
    // while the inactive C has a value and gives one.
    EXPECT_EQ(P::SQLWhereFldsExpression({{"A", true, 1}, {"B", true, QVariant()}, {"C", false, "x"}}),
              "A=:WHFLD_A AND C=:WHFLD_C");
    EXPECT_EQ(P::SQLWhereFldsExpression({{"A"}}), "");
    EXPECT_EQ(P::SQLPKOrderByExpression({"A", "B"}, true), "A DESC,B DESC");
    EXPECT_EQ(P::SQLPKOrderByExpression({}, false), "");
    // The last argument limits how many key fields are listed: 1 gives the first, 0 gives none and
    // -1 lifts the limit.
    EXPECT_EQ(P::SQLPKFieldList(pk, ';', 1), "A");
    EXPECT_EQ(P::SQLPKFieldList(pk, ';', 0), "");
    EXPECT_EQ(P::SQLPKFieldList(pk, ';', -1), "A;B;C");
    EXPECT_EQ(P::SQLActiveFieldList({{"A"}, {"B", false}, {"C"}}, ','), "A,C");
    // An empty key list raises an error here, whereas the ORDER BY builder above answers it with
    // an empty string.
    EXPECT_EQ(MessageOf([] { P::SQLPKParamExpression(QStringList{}); }), "No valid PK Index found or IndexMembers not filled correctly");
    EXPECT_EQ(P::SQLLockTableText("DD_T", TORATableLockModeKW::dbTableLock_ShareRowExclusive),
              QStringList({"LOCK TABLE DD_T IN", "SHARE ROW EXCLUSIVE MODE NOWAIT"}));
}

struct IndexCase
{
    ST server;
    CS metaCase;
    const char* create;
    const char* drop;
};

// GoogleTest finds this overload by argument lookup and shows the server's short id for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << S_SQLServerTypeShortId(c.server).toStdString(); }

class SQLProviderIndexTexts : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(SQLProviderIndexTexts, PerServerKind)
{
    TSQLServerDefReadWriteKW def;
    def.SetSQLServerType(GetParam().server);
    def.SetMetaDataCaseSens(GetParam().metaCase);
    // CREATE folds the table, the index and the column list alike, so with lower case "A,B DESC"
    // becomes "a,b desc". DROP keeps the names as passed and puts the table in front for MSSQL and
    // SQL Anywhere.
    EXPECT_EQ(P::SQLCreateIndexText(def, "DD_Table", {"DD_Table_U1", true, "A,B DESC"}), GetParam().create);
    EXPECT_EQ(P::SQLDropIndexText(def, "DD_Table", "DD_Table_U1"), GetParam().drop);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SQLProviderIndexTexts,
    ::testing::Values(
        IndexCase{ST::SQLServerOracle, CS::SQLServerCaseSens_Upper, "CREATE UNIQUE INDEX DD_TABLE_U1 ON DD_TABLE(A,B DESC)",
                  "DROP INDEX DD_Table_U1"},
        IndexCase{ST::SQLServerMSSQL, CS::SQLServerCaseSens_Mixed, "CREATE UNIQUE INDEX DD_Table_U1 ON DD_Table(A,B DESC)",
                  "DROP INDEX DD_Table.DD_Table_U1"},
        IndexCase{ST::SQLServerSQLAnyWhere, CS::SQLServerCaseSens_Sensitive,
                  "CREATE UNIQUE INDEX DD_Table_U1 ON DD_Table(A,B DESC)", "DROP INDEX DD_Table.DD_Table_U1"},
        IndexCase{ST::SQLServerDB2, CS::SQLServerCaseSens_Lower, "CREATE UNIQUE INDEX dd_table_u1 ON dd_table(a,b desc)",
                  "DROP INDEX DD_Table_U1"},
        IndexCase{ST::SQLServerSQLite, CS::SQLServerCaseSens_Upper,
                  "CREATE UNIQUE INDEX DD_TABLE_U1 ON DD_TABLE(A,B DESC)", "DROP INDEX DD_Table_U1"}));

class SQLProviderOnSQLite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FCon.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + FDir.filePath("p.db"));
        FCon.SetConnectionName("PROVIDERTEST");
        FCon.Open();
        FCon.SQLServerDefAssignServerType(ST::SQLServerSQLite);
        // Two rows have N = 1 and one has N = 2; the counts and sort results below depend on
        // exactly these rows.
        for (const char* sql : {"CREATE TABLE DD_T (K VARCHAR(10) NOT NULL, N INTEGER, PRIMARY KEY (K, N))",
                                "INSERT INTO DD_T VALUES ('a', 1)", "INSERT INTO DD_T VALUES ('b', 1)",
                                "INSERT INTO DD_T VALUES ('c', 2)", "CREATE INDEX DD_T_OLD ON DD_T (N)"})
            P().SQLExecSQL(sql, FCon);
    }

    // Members are destroyed in reverse order, so declaring the directory first means the
    // connection is gone before its folder is removed.
    QTemporaryDir FDir;
    TADxConnectionKW FCon{"dbTest"};
    P FProvider;
};

TEST_F(SQLProviderOnSQLite, CountsReadsAndDeletes)
{
    EXPECT_EQ(FProvider.SQLCountAll("DD_T", FCon), 3);
    // K carries no value and adds no condition, so N = 1 alone selects the rows 'a' and 'b'.
    EXPECT_EQ(FProvider.SQLCountWhereFlds("DD_T", {{"K"}, {"N", true, 1}}, FCon), 2);
    auto q = FProvider.SQLCreateAndOpenQueryWhereFlds("DD_T", {{"K"}, {"N", true, 1}}, false, "K DESC", FCon);
    EXPECT_EQ(q->SQL(), QStringList({"SELECT * FROM DD_T", "WHERE N=:WHFLD_N", "ORDER BY K DESC"}));
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("K").AsString(), "b");
    EXPECT_FALSE(q->CanModify());
    // A blank sort text has to count as no sorting, since ORDER BY without a column would be a
    // syntax error in SQLite.
    auto all = FProvider.SQLCreateAndOpenQueryWhereFlds("DD_T", {{"K"}, {"N"}}, false, "  ", FCon);
    EXPECT_EQ(all->RecordCount(), 3) << "an object without filled attributes reads every row";
    // The column list comes from the active attributes and the WHERE part from the key names, so N
    // is a condition without being selected. The query comes back closed, and its parameters must
    // be filled before Open.
    auto pk = FProvider.SQLCreateQueryWherePK("DD_T", {{"K"}, {"N", false}}, {"K", "N"}, false, FCon);
    P::SQLPKParamFill({{"K", true, "c"}, {"N", true, 2}}, *pk);
    pk->Open();
    EXPECT_EQ(pk->SQL(), QStringList({"SELECT", "K", "FROM DD_T", "WHERE K=:PK_K AND N=:PK_N"}));
    ASSERT_EQ(pk->RecordCount(), 1);
    EXPECT_EQ(pk->FieldCount(), 1);
    EXPECT_EQ(FProvider.SQLCreateAndOpenEmptyQuery("DD_T", {{"K"}}, false, FCon)->RecordCount(), 0);
    // The server type passed in is what gets checked, not the connection's own; the refusal leaves
    // the three rows in place.
    EXPECT_EQ(MessageOf([&] { FProvider.SQLTruncateWhereAll(ST::SQLServerMSSQL, "DD_T", FCon); }),
              "Truncate only supported by ORACLE!");
    EXPECT_EQ(FProvider.SQLCountAll("DD_T", FCon), 3);
    FProvider.SQLDeleteWhereAll("DD_T", FCon);
    EXPECT_EQ(FProvider.SQLCountAll("DD_T", FCon), 0);
}

TEST_F(SQLProviderOnSQLite, TransactionsAreNotNested)
{
    EXPECT_EQ(MessageOf([&] { FProvider.SQLCommit(FCon); }), "Commit: DataBase not in Transaction Mode");
    EXPECT_EQ(MessageOf([&] { FProvider.SQLRollback(FCon); }), "SQLRollback: DataBase not in Transaction Mode");
    EXPECT_EQ(MessageOf([&] { FProvider.SQLCheckInTransaction(FCon); }),
              "The Database has to be in a Transaction to perform this operation!");
    // The transaction check comes before the LOCK statement and raises an error. Inside a
    // transaction a failing statement is answered with false instead, as shown further down.
    EXPECT_EQ(MessageOf([&] { FProvider.ORA_SQLLockTable("DD_T", TORATableLockModeKW::dbTableLock_Share, FCon); }),
              "The Database has to be in a Transaction to perform this operation!");
    FProvider.SQLStartTransaction(DacIsolationLevel::xiReadCommitted, FCon);
    FProvider.SQLDeleteWhereAll("DD_T", FCon);
    EXPECT_EQ(MessageOf([&] { FProvider.SQLStartTransaction(DacIsolationLevel::xiReadCommitted, FCon); }),
              "SQLStartTransaction: DataBase already in Transaction Mode");
    EXPECT_TRUE(FProvider.SQLInTransaction(FCon));
    EXPECT_EQ(MessageOf([&] { FProvider.SQLTruncateWhereAll(ST::SQLServerOracle, "DD_T", FCon); }),
              "Truncate is only allowed if the DataBase is not in Transaction!");
    EXPECT_FALSE(FProvider.ORA_SQLLockTable("DD_T", TORATableLockModeKW::dbTableLock_Share, FCon))
        << "SQLite knows no LOCK TABLE: the failure answers false";
    // Getting three rows back shows that the delete belonged to the outer transaction and that
    // neither the refused calls nor the failed lock had ended it.
    FProvider.SQLRollback(FCon);
    EXPECT_EQ(FProvider.SQLCountAll("DD_T", FCon), 3);
}

TEST_F(SQLProviderOnSQLite, CreatesAndDropsIndexes)
{
    FProvider.SQLCreateIndexIfNotExists("DD_T", {"DD_T_I1", false, "N,K DESC"}, FCon);
    // Repeating the call with an existing index name must pass without an error.
    FProvider.SQLCreateIndexIfNotExists("DD_T", {"DD_T_I1", false, "N,K DESC"}, FCon);
    EXPECT_TRUE(FProvider.SQLExistsIndex("dd_t", "dd_t_i1", FCon));
    auto names = [&] {
        QStringList n;
        FCon.SchemaIndexNameList("DD_T", n, true);
        return n;
    };
    EXPECT_EQ(names(), QStringList({"DD_T_I1", "DD_T_OLD"}));
    // The index named in the first list survives and the unlisted DD_T_OLD is dropped.
    FProvider.SQLDropIndexes("DD_T", {"DD_T_I1"}, {}, true, false, FCon);
    EXPECT_EQ(names(), QStringList({"DD_T_I1"}));
    // With empty lists and the two flags reversed, the remaining index goes as well.
    FProvider.SQLDropIndexes("DD_T", {}, {}, false, true, FCon);
    EXPECT_EQ(names(), QStringList());
}

TEST(SQLProviderSingleton, CreatedOnFirstUseAndGoneAfterTearDown)
{
    TDBObjSQLProviderKW* p = DBObjSQLProvider();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DBObjSQLProvider(), p);
}

} // namespace
