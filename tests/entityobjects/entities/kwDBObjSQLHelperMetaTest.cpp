/*
 * Checks the SQL provider that works from a meta model: first the statement texts it builds, then
 * what those statements do in a real SQLite database. The text tests call static functions with
 * values, an entity or a server definition and open no connection. The driver tests run once for
 * each driver; their fixture opens a connection named like the model's, creates the tables and
 * inserts three rows. The provider then finds that connection by name, unless a call passes one
 * itself. A schema bank takes the same path once it has been given a model.
 */
#include "entities/kwDBObjSQLHelper.h"
#include "schemabank/kwSchBank.h"
#include "utils/kwError.h"

#include "../../metamodel/MetaTestModel.h"
#include "../EntityTestModel.h"
#include "TestSupport.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using talvex::test::ConnectionStringFor;
using talvex::test::Driver;

using talvex::test::MessageOf;
using talvex::test::TestIndexMember;
using talvex::test::TestMeta;

using P = TDBObjSQLProviderKW;
using ST = TSQLServerTypeKW;
using CS = TSQLServerCaseSensitivityKW;
using Sub = TDomainKW_SubType;

// DD_Order: key Order_No, Pos_No; DD_Order_I1 unique over Item_Description_Text (ascending) and Pos_No
// (descending). DD_Note has no key. Both live on the connection named "METATEST".
struct OrderModel
{
    OrderModel()
    {
        Build(meta);
        // The meta model's entity order is by name: look them up again.
        order = meta.GetEntityByName("DD_Order");
        note = meta.GetEntityByName("DD_Note");
    }

    // Static, so that the same definition can also fill a model with no OrderModel around it, as
    // the schema bank test does before it hands its model over.
    static void Build(TestMeta& meta)
    {
        meta.FProjectDefName = "PROVTEST";
        meta.FConnectionName = "METATEST";
        TDomainKW* code = meta.Dom("CODE", Sub::DomainKW_SubType_Varchar, 10);
        TDomainKW* num = meta.Dom("NUM", Sub::DomainKW_SubType_Integer32);
        TDomainKW* text = meta.Dom("TEXT", Sub::DomainKW_SubType_Varchar, 60);
        TDomainKW* date = meta.Dom("DAT", Sub::DomainKW_SubType_Date);
        TEntityKW* order = meta.Ent("DD_Order");
        TAttributeLinkKW* no = meta.Col(order, "Order_No", code, true);
        TAttributeLinkKW* pos = meta.Col(order, "Pos_No", num, true);
        TAttributeLinkKW* item = meta.Col(order, "Item_Description_Text", text);
        meta.Col(order, "Quantity_Ordered_In_Unit", num);
        meta.Col(order, "Created_On", date);
        meta.Col(order, "Remark", text);
        meta.Idx(order, "DD_Order_PK", TIndexKW_Type::IndexKW_Type_PK, {no, pos});
        talvex::test::TestIndex* i1 = meta.Idx(order, "DD_Order_I1", TIndexKW_Type::IndexKW_Type_AK, {item, pos});
        i1->FUnique = true;
        // Members count from 0 in the order given to Idx, so this turns Pos_No to descending and
        // leaves the text ascending. The expected index texts therefore carry DESC behind the
        // second column alone.
        static_cast<TestIndexMember*>(i1->GetIndexMembers(1))->FDirection = TIndexMemberDirection::TIndexMemberDescend;
        meta.Col(meta.Ent("DD_Note"), "Text", text);
        meta.Finish();
    }

    // Without pos the second key part stays an empty variant. That is enough for calls that need
    // just the leading part, such as SQLMaxLastPKValue; locating a single row takes both.
    TDBObjSQLValuesKW Row(const QString& no, const QVariant& pos = {}) const
    {
        TDBObjSQLValuesKW r(*order);
        r.SetValue("Order_No", no).SetValue("Pos_No", pos);
        return r;
    }

    TestMeta meta;
    // Both point at entities of meta, so they are usable only as long as this object lives.
    TEntityKW* order = nullptr;
    TEntityKW* note = nullptr;
};

// Values never appear in these texts. Each condition names a parameter after its column, with the
// prefix PK_ for key conditions and WHFLD_ for conditions taken from filled attributes.
TEST(SQLProviderMetaTexts, SelectHeadKeyAndFilledConditionsFromTheModel)
{
    OrderModel m;
    TDBObjSQLValuesKW r = m.Row("A1", 2);
    EXPECT_EQ(P::SQLSelectHead(r), QStringList({"SELECT * FROM DD_Order"}));
    // One inactive attribute is enough to replace the star by a column list. The line length grows
    // from 8 to 15, 37 and 62 characters, so the break comes after the fourth column and the next
    // line starts with the comma.
    r.SetActive("Created_On", false);
    EXPECT_EQ(P::SQLSelectHead(r),
              QStringList({"SELECT", "Order_No,Pos_No,Item_Description_Text,Quantity_Ordered_In_Unit", ",Remark",
                           "FROM DD_Order"}))
        << "the line is cut after the column that takes it past 50 characters";
    EXPECT_EQ(P::SQLActiveFieldList(r, ';'), "Order_No;Pos_No;Item_Description_Text;Quantity_Ordered_In_Unit;Remark");
    EXPECT_EQ(P::SQLPKParamExpression(r), "Order_No=:PK_Order_No AND Pos_No=:PK_Pos_No");
    // Row has already filled both key parts, so the date becomes the third condition; the
    // attributes without a value give none.
    r.SetValue("Created_On", QDate(2024, 1, 2));
    EXPECT_EQ(P::SQLWhereFldsExpression(r),
              "Order_No=:WHFLD_Order_No AND Pos_No=:WHFLD_Pos_No AND Created_On=:WHFLD_Created_On")
        << "a filled attribute counts even when inactive";
    // The last argument limits how many key parts are listed, so 1 gives the leading one alone.
    EXPECT_EQ(P::SQLPKFieldList(r, ',', 1), "Order_No");
    EXPECT_EQ(P::SQLPKOrderByExpression(*m.order, true), "Order_No DESC,Pos_No DESC");
    // For an entity without a key the order text is simply empty, whereas the key conditions raise
    // an error in the same situation.
    EXPECT_EQ(P::SQLPKOrderByExpression(*m.note, false), "");
    EXPECT_EQ(P::SQLMaxFirstPKText(*m.order), "SELECT MAX(Order_No) AS X_MAX_XYZ FROM DD_Order");
    // A highest last key part has a meaning only among rows that share the leading parts, so MAX
    // runs over Pos_No while Order_No becomes the condition.
    EXPECT_EQ(P::SQLMaxLastPKText(*m.order),
              QStringList({"SELECT MAX(Pos_No) AS X_MAX_XYZ FROM DD_Order", "WHERE Order_No=:PK_Order_No"}));
    EXPECT_EQ(P::SQLLockForUpdateText(m.Row("A1", 2)),
              QStringList({"SELECT * FROM DD_Order", "WHERE Order_No=:PK_Order_No AND Pos_No=:PK_Pos_No",
                           "FOR UPDATE NOWAIT"}));
}

// The calls that get a value object add its object and entity lines to the message.
// SQLMaxFirstPKText gets the bare entity, and its message stays a single line.
TEST(SQLProviderMetaTexts, AnEntityWithoutKeyIsAnErrorOfTheObject)
{
    OrderModel m;
    const TDBObjSQLValuesKW r(*m.note);
    const QString msg = "No valid PK Index found or IndexMembers not filled correctly";
    EXPECT_EQ(MessageOf([&] { P::SQLPKParamExpression(r); }), msg + "\nObject: EntityObj\nEntity: DD_Note");
    EXPECT_EQ(MessageOf([&] { P::SQLPKFieldList(r, ',', -1); }), msg + "\nObject: EntityObj\nEntity: DD_Note");
    EXPECT_EQ(MessageOf([&] { P::SQLMaxFirstPKText(*m.note); }), msg);
    // An unknown attribute name is refused as soon as a value is set, not later when a statement
    // is built.
    EXPECT_EQ(MessageOf([&] { TDBObjSQLValuesKW(*m.note).SetValue("Nope", 1); }),
              "AttributeLink 'Nope' not found\nObject: EntityObj\nEntity: DD_Note");
}

// One server type with the case rule for its metadata, and the texts expected for creating the key
// index, creating DD_Order_I1 and dropping DD_Order_I1.
struct ServerCase
{
    ST server;
    CS metaCase;
    const char* pk;
    const char* i1;
    const char* drop;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// ServerCase. A failing case is then shown by the server's short id instead of its raw bytes.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << S_SQLServerTypeShortId(c.server).toStdString(); }

class SQLProviderMetaIndexTexts : public ::testing::TestWithParam<ServerCase>
{
};

TEST_P(SQLProviderMetaIndexTexts, FollowTheServersCaseRule)
{
    OrderModel m;
    TSQLServerDefReadWriteKW def;
    def.SetSQLServerType(GetParam().server);
    def.SetMetaDataCaseSens(GetParam().metaCase);
    // Creating takes the table, index and column names through the case rule. Upper turns DD_Order
    // into DD_ORDER; lower turns it into dd_order and lowers the DESC keyword with it; mixed and
    // sensitive keep the model's spelling.
    EXPECT_EQ(P::SQLCreateIndexText(def, *m.order->IndexPK()), GetParam().pk);
    // The model spells this name DD_Order_I1, so the lookup has to ignore case; a null result
    // would be dereferenced here.
    EXPECT_EQ(P::SQLCreateIndexText(def, *m.order->GetIndexByName("DD_ORDER_I1")), GetParam().i1);
    // Names passed as strings are kept as written, whatever the case rule says. The server type
    // decides whether the table name goes in front, as it does here for MSSQL and SQLAnyWhere.
    EXPECT_EQ(P::SQLDropIndexText(def, "DD_Order", "DD_Order_I1"), GetParam().drop);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SQLProviderMetaIndexTexts,
    ::testing::Values(
        ServerCase{ST::SQLServerOracle, CS::SQLServerCaseSens_Upper,
                   "CREATE UNIQUE INDEX DD_ORDER_PK ON DD_ORDER(ORDER_NO,POS_NO)",
                   "CREATE UNIQUE INDEX DD_ORDER_I1 ON DD_ORDER(ITEM_DESCRIPTION_TEXT,POS_NO DESC)", "DROP INDEX DD_Order_I1"},
        ServerCase{ST::SQLServerMSSQL, CS::SQLServerCaseSens_Mixed,
                   "CREATE UNIQUE INDEX DD_Order_PK ON DD_Order(Order_No,Pos_No)",
                   "CREATE UNIQUE INDEX DD_Order_I1 ON DD_Order(Item_Description_Text,Pos_No DESC)",
                   "DROP INDEX DD_Order.DD_Order_I1"},
        ServerCase{ST::SQLServerSQLAnyWhere, CS::SQLServerCaseSens_Sensitive,
                   "CREATE UNIQUE INDEX DD_Order_PK ON DD_Order(Order_No,Pos_No)",
                   "CREATE UNIQUE INDEX DD_Order_I1 ON DD_Order(Item_Description_Text,Pos_No DESC)",
                   "DROP INDEX DD_Order.DD_Order_I1"},
        ServerCase{ST::SQLServerDB2, CS::SQLServerCaseSens_Lower,
                   "CREATE UNIQUE INDEX dd_order_pk ON dd_order(order_no,pos_no)",
                   "CREATE UNIQUE INDEX dd_order_i1 ON dd_order(item_description_text,pos_no desc)",
                   "DROP INDEX DD_Order_I1"},
        ServerCase{ST::SQLServerSQLite, CS::SQLServerCaseSens_Upper,
                   "CREATE UNIQUE INDEX DD_ORDER_PK ON DD_ORDER(ORDER_NO,POS_NO)",
                   "CREATE UNIQUE INDEX DD_ORDER_I1 ON DD_ORDER(ITEM_DESCRIPTION_TEXT,POS_NO DESC)",
                   "DROP INDEX DD_Order_I1"}));

// The model's tables in a database reached through the driver under test as connection "METATEST";
// the statements below find it by the model's connection name.
class SQLProviderMetaOnDriver : public ::testing::TestWithParam<Driver>
{
protected:
    void SetUp() override
    {
        // The database file lives in this directory, so without it the set-up stops before a
        // connection is tried.
        ASSERT_TRUE(FDir.isValid());
        FCon.SetDirectADOConnectionString(ConnectionStringFor(GetParam(), FDir.filePath("m.db")));
        // The model says METATEST, so the provider can find this connection only by comparing
        // names without regard to case.
        FCon.SetConnectionName("MetaTest");
        FCon.Open();
        // Set for both drivers, so that the ODBC connection is treated as an SQLite server too.
        FCon.SQLServerDefAssignServerType(ST::SQLServerSQLite);
        for (const char* sql :
             {"CREATE TABLE DD_Order (Order_No VARCHAR(10) NOT NULL, Pos_No INTEGER NOT NULL, "
              "Item_Description_Text VARCHAR(60), Quantity_Ordered_In_Unit INTEGER, Created_On DATE, Remark VARCHAR(60))",
              "CREATE TABLE DD_Note (Text VARCHAR(60))"})
            FProvider.SQLExecSQL(sql, M.meta, nullptr);
        // The later tests rely on these rows: A1 has two positions, so its highest Pos_No is 2;
        // two rows share the date 2024-01-02; and the last text holds a quote and a DELETE that
        // would do harm if it were pasted into a statement.
        Insert("A1", 1, "bolt", QDate(2024, 1, 2));
        Insert("A1", 2, "nut", QDate(2024, 1, 3));
        Insert("B7", 1, "O'Brien'; DELETE FROM DD_Order; --", QDate(2024, 1, 2));
    }

    void Insert(const QString& no, int pos, const QString& item, const QDate& created)
    {
        // With a null connection the provider looks for the one the model names. The values go in
        // as parameters, without which the quote in the third row would break the statement.
        auto q = FProvider.CreateQueryForEntity(*M.order, nullptr, false);
        q->SetSQLText("INSERT INTO DD_Order (Order_No, Pos_No, Item_Description_Text, Created_On) VALUES (:N, :P, :I, :C)");
        q->ParamByName("N").Value = no;
        q->ParamByName("P").Value = pos;
        q->ParamByName("I").Value = item;
        q->ParamByName("C").Value = created;
        q->ExecSQL();
    }

    OrderModel M;
    // Members are destroyed in reverse order, so the connection goes before the directory that
    // holds its database file is removed. Keep FDir ahead of FCon.
    QTemporaryDir FDir;
    TADxConnectionKW FCon{"dbMeta"};
    P FProvider;
};

TEST_P(SQLProviderMetaOnDriver, ReadsCountsAndMaximaBindEveryValue)
{
    auto byKey = FProvider.SQLCreateAndOpenQueryWherePK(M.Row("A1", 2), false);
    ASSERT_EQ(byKey->RecordCount(), 1);
    EXPECT_EQ(byKey->FieldByName("Item_Description_Text").AsString(), "nut");
    EXPECT_EQ(byKey->Parameters().Count(), 2);
    EXPECT_EQ(byKey->ParamByName("PK_Pos_No").DataType, DacDataType::dtInt32) << "typed from the domain";

    TDBObjSQLValuesKW example(*M.order);
    // A1/1 and B7/1 hold this date. The descending key order puts B7 first, which the check on the
    // opened query relies on.
    example.SetValue("Created_On", QDate(2024, 1, 2));
    EXPECT_EQ(FProvider.SQLCountWhereFlds(example), 2) << "a date travels as a date parameter";
    auto byExample = FProvider.SQLCreateAndOpenQueryWhereFlds(example, false, P::SQLPKOrderByExpression(*M.order, true));
    ASSERT_EQ(byExample->RecordCount(), 2);
    EXPECT_EQ(byExample->FieldByName("Order_No").AsString(), "B7");
    // An empty variant takes the date out of the conditions again, so the text is the only one
    // left.
    example.SetValue("Created_On", {}).SetValue("Item_Description_Text", "O'Brien'; DELETE FROM DD_Order; --");
    EXPECT_EQ(FProvider.SQLCountWhereFlds(example), 1) << "a hostile text is a value, not SQL";

    // Six columns less the inactive Remark leave five fields, and ascending key order starts with
    // position 1 of A1.
    auto all = FProvider.SQLCreateAndOpenQueryAll(TDBObjSQLValuesKW(*M.order).SetActive("Remark", false), false,
                                                  P::SQLPKOrderByExpression(*M.order, false));
    ASSERT_EQ(all->RecordCount(), 3);
    EXPECT_EQ(all->FieldCount(), 5);
    EXPECT_EQ(all->FieldByName("Pos_No").AsInteger(), 1);
    // The query opens without a row even though two rows carry the Order_No A1.
    EXPECT_EQ(FProvider.SQLCreateAndOpenEmptyQuery(M.Row("A1"), false)->RecordCount(), 0);
    EXPECT_EQ(FProvider.SQLCountAll(*M.order), 3);

    EXPECT_EQ(FProvider.SQLMaxFirstPKValue(*M.order).toString(), "B7");
    EXPECT_EQ(FProvider.SQLMaxLastPKValue(M.Row("A1")).toInt(), 2);
    EXPECT_TRUE(FProvider.SQLMaxLastPKValue(M.Row("C9")).isNull()) << "no row with those leading key values";
    FProvider.SQLDeleteWhereAll(*M.order);
    // MAX over an empty table is null in SQL, and the provider passes that null on instead of
    // making up a first value.
    EXPECT_TRUE(FProvider.SQLMaxFirstPKValue(*M.order).isNull());
}

TEST_P(SQLProviderMetaOnDriver, ConnectionAndTransactionsFollowTheModel)
{
    // This connection is not opened. A passed connection is handed back as it is, while null
    // starts the search by the model's connection name; if nothing matches, as for NOWHERE, the
    // exception says which name was sought.
    TADxConnectionKW other("dbOther");
    EXPECT_EQ(&FProvider.GiveConnection(M.meta, nullptr), &FCon);
    EXPECT_EQ(&FProvider.GiveConnection(M.meta, &other), &other);
    TestMeta orphan;
    orphan.FConnectionName = "NOWHERE";
    EXPECT_EQ(MessageOf([&] { FProvider.GiveConnection(orphan, nullptr); }),
              "GiveConnection: No valid Connection-Object found for ConnectionDef: 'NOWHERE'");

    // A row lock lasts only as long as its transaction, so the call refuses to run when none is
    // open.
    EXPECT_EQ(MessageOf([&] { FProvider.ORA_SQLLockForUpdate(M.Row("A1", 1)); }),
              "The Database has to be in a Transaction to perform this operation!");
    FProvider.SQLStartTransaction(M.meta, DacIsolationLevel::xiReadCommitted);
    EXPECT_TRUE(FProvider.SQLInTransaction(M.meta));
    EXPECT_EQ(MessageOf([&] { FProvider.SQLStartTransaction(M.meta, DacIsolationLevel::xiReadCommitted); }),
              "SQLStartTransaction: DataBase already in Transaction Mode");
    EXPECT_FALSE(FProvider.ORA_SQLLockForUpdate(M.Row("A1", 1))) << "no FOR UPDATE here: the failure answers false";
    // A table lock that the database rejects also answers false. The failed statements leave the
    // transaction open, since the delete and the rollback below still run in it.
    EXPECT_FALSE(FProvider.ORA_SQLLockTable(*M.order, TORATableLockModeKW::dbTableLock_Exclusive));
    FProvider.SQLDeleteWhereAll(*M.order);
    FProvider.SQLRollback(M.meta);
    EXPECT_FALSE(FProvider.SQLInTransaction(M.meta));
    EXPECT_EQ(FProvider.SQLCountAll(*M.order), 3);
    EXPECT_EQ(MessageOf([&] { FProvider.SQLCommit(M.meta); }), "Commit: DataBase not in Transaction Mode");

    // Both definitions are changed, so the result does not depend on which of them the truncate
    // consults. The refusal comes from the server type, and the three rows remain.
    M.meta.SQLServerDefForRuntime().SetSQLServerType(ST::SQLServerMSSQL);
    M.meta.SQLServerDefForDesign().SetSQLServerType(ST::SQLServerMSSQL);
    EXPECT_EQ(MessageOf([&] { FProvider.SQLTruncateWhereAll(*M.order); }), "Truncate only supported by ORACLE!");
    EXPECT_EQ(FProvider.SQLCountAll(*M.order), 3);
}

TEST_P(SQLProviderMetaOnDriver, IndexesOfTheModelAreCreatedAndDropped)
{
    auto names = [&] {
        QStringList n;
        FCon.SchemaIndexNameList("DD_Order", n, false);
        // SQLite keeps the case a name was written in; the ODBC driver may report another case rule.
        for (QString& name : n)
            name = name.toUpper();
        // Sorted so that the comparisons do not depend on the order in which the schema reports
        // the indexes.
        n.sort();
        return n;
    };
    const TIndexKW& i1 = *M.order->GetIndexByName("DD_Order_I1");
    EXPECT_FALSE(FProvider.SQLExistsIndex(i1));
    FProvider.SQLCreatePKIndexIfNotExists(*M.order);
    // The second call has to notice the index made by the first. Creating it blindly would end in
    // a database error, as SQLCreateIndex shows further down.
    FProvider.SQLCreatePKIndexIfNotExists(*M.order);
    FProvider.SQLCreateAllIndexesIfNotExists(*M.order);
    EXPECT_TRUE(FProvider.SQLExistsIndex(i1));
    EXPECT_EQ(names(), QStringList({"DD_ORDER_I1", "DD_ORDER_PK"}));
    // An index the model does not know. The next call must remove this one and leave the two that
    // the model defines.
    FProvider.SQLExecSQL("CREATE INDEX DD_ORDER_OLD ON DD_Order (Remark)", M.meta, nullptr);

    FProvider.SQLDropAllIndexesIfNotInMeta(*M.order);
    EXPECT_EQ(names(), QStringList({"DD_ORDER_I1", "DD_ORDER_PK"}));
    // Each call from here on starts from the state the previous one left, so their order matters:
    // SQLCreateAllButPKIndexes can create DD_Order_I1 only because it has just been dropped, and
    // SQLCreateAllIndexes needs the table to have none.
    FProvider.SQLDropAllButPKIndexes(*M.order);
    EXPECT_EQ(names(), QStringList({"DD_ORDER_PK"}));
    FProvider.SQLCreateAllButPKIndexes(*M.order);
    EXPECT_EQ(names(), QStringList({"DD_ORDER_I1", "DD_ORDER_PK"}));
    FProvider.SQLDropAllIndexes(*M.order);
    EXPECT_EQ(names(), QStringList());
    FProvider.SQLCreateAllIndexes(*M.order);
    EXPECT_EQ(names(), QStringList({"DD_ORDER_I1", "DD_ORDER_PK"}));
    EXPECT_THROW(FProvider.SQLCreateIndex(i1), DacError) << "creating an existing index is the database's error";

    // DD_Note has no key index in the model. Both forms treat that as an error, not as nothing to
    // do, and the message names the method that was called.
    EXPECT_EQ(MessageOf([&] { FProvider.SQLCreatePKIndex(*M.note); }),
              "TDBObjSQLProviderKW.SQLCreatePKIndex: Entity has not PK-Index to create!\nEntity: DD_Note");
    EXPECT_EQ(MessageOf([&] { FProvider.SQLCreatePKIndexIfNotExists(*M.note); }),
              "TDBObjSQLProviderKW.SQLCreatePKIndexIfNotExists: Entity has not PK-Index to create!\nEntity: DD_Note");
}

TEST_P(SQLProviderMetaOnDriver, SchemabankFormsUseTheBanksModelAndConnection)
{
    // A new bank has no model and therefore no connection name to search for, so these calls fail
    // until MetaAssign has run.
    TSchemabankKW bank;
    TADxConnectionKW other("dbOther");
    const QString notConnected = "Schemabank has to be connected for this action";
    EXPECT_EQ(MessageOf([&] { FProvider.GiveConnection(bank, nullptr); }), notConnected);
    EXPECT_EQ(MessageOf([&] { FProvider.SQLInTransaction(bank); }), notConnected);
    EXPECT_EQ(&FProvider.GiveConnection(bank, &other), &other) << "a given connection needs no schema bank";
    auto model = std::make_unique<TestMeta>();
    OrderModel::Build(*model);
    bank.MetaAssign(std::move(model));
    // The bank owns the model now, so the entity and the index are taken from there. Those in M
    // have the same names but belong to a different model.
    const TEntityKW& order = *bank.Meta()->GetEntityByName("DD_Order");
    const TIndexKW& i1 = *order.GetIndexByName("DD_Order_I1");
    EXPECT_EQ(&FProvider.GiveConnection(bank, nullptr), &FCon);

    FProvider.SQLStartTransaction(bank, DacIsolationLevel::xiReadCommitted);
    FProvider.SQLCheckInTransaction(bank);
    FProvider.SQLDeleteWhereAll(bank, order);
    // Counted by the entity alone, without the bank. Its model leads to the same connection, so
    // the count sees the delete that is not yet committed.
    EXPECT_EQ(FProvider.SQLCountAll(order), 0);
    // The server type is checked before the transaction: one is open here, yet the first refusal
    // is about ORACLE. Once the runtime definition says Oracle, the open transaction is the
    // reason. An Oracle truncate commits implicitly, so a rollback could not undo it.
    EXPECT_EQ(MessageOf([&] { FProvider.SQLTruncateWhereAll(bank, order); }), "Truncate only supported by ORACLE!");
    TSQLServerDefReadWriteKW ora;
    ora.SetSQLServerType(ST::SQLServerOracle);
    bank.SQLServerDefForRuntimeAssignFrom(ora);
    EXPECT_EQ(MessageOf([&] { FProvider.SQLTruncateWhereAll(bank, order); }),
              "Truncate is only allowed if the DataBase is not in Transaction!");
    FProvider.SQLRollback(bank);
    EXPECT_FALSE(FProvider.SQLInTransaction(bank));
    EXPECT_EQ(MessageOf([&] { FProvider.SQLRollback(bank); }), "SQLRollback: DataBase not in Transaction Mode");
    EXPECT_EQ(MessageOf([&] { FProvider.ORA_SQLLockTable(bank, order, TORATableLockModeKW::dbTableLock_Share); }),
              "The Database has to be in a Transaction to perform this operation!");
    // With the Oracle type set and no transaction open, both checks pass and the statement is
    // sent. SQLite has no TRUNCATE and answers with an error, so the three rows are still there
    // for the count below.
    EXPECT_THROW(FProvider.SQLTruncateWhereAll(bank, order), DacError) << "an Oracle statement reaches the database";

    auto q = FProvider.CreateQueryForEntity(bank, order, nullptr, false);
    q->SetSQLText("SELECT COUNT(*) FROM DD_Order");
    q->Open();
    EXPECT_EQ(q->FieldValue(0).toInt(), 3);
    FProvider.SQLCreatePKIndexIfNotExists(order, bank);
    FProvider.SQLCreateAllIndexesIfNotExists(order, bank);
    EXPECT_TRUE(FProvider.SQLExistsIndex(i1, bank));
    FProvider.SQLDropAllButPKIndexes(order, bank);
    EXPECT_FALSE(FProvider.SQLExistsIndex(i1, bank));
    EXPECT_TRUE(FProvider.SQLExistsIndex(*order.IndexPK(), bank));
    FProvider.SQLCreateIndex(i1, bank);
    // Again an index outside the model; it has to be gone after the next call while DD_Order_I1
    // stays.
    FProvider.SQLExecSQL("CREATE INDEX DD_ORDER_OLD ON DD_Order (Remark)", bank, nullptr);
    FProvider.SQLDropAllIndexesIfNotInMeta(order, bank);
    EXPECT_TRUE(FProvider.SQLExistsIndex(i1, bank));
    // Asked for by table name, index name and connection, because the model has no index object
    // for it.
    EXPECT_FALSE(FProvider.SQLExistsIndex("DD_Order", "DD_ORDER_OLD", FCon));
    FProvider.SQLDropAllIndexes(order, bank);
    EXPECT_FALSE(FProvider.SQLExistsIndex(*order.IndexPK(), bank));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SQLProviderMetaOnDriver, ::testing::Values(Driver::SQLite, Driver::ODBC));

TEST(SQLProviderListQuery, TakesTheConnectionOfTheListsModel)
{
    QTemporaryDir dir;
    TADxConnectionKW con("dbList"), other("dbOther");
    con.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + dir.filePath("l.db"));
    // The list brings its entity's model with it, so this name is what links the query to con.
    // Neither connection is opened, since only the assignment is checked.
    con.SetConnectionName(talvex::test::EntityTestModel::Get().Meta.ConnectionName());
    const talvex::test::TChildList list;
    P provider;
    auto q = provider.CreateQueryForEntityObjList(list, true);
    EXPECT_EQ(q->Connection(), &con);
    EXPECT_TRUE(q->RequestLive());
    // The passed connection wins over the one that matches by name, and the flag comes back as
    // RequestLive.
    q = provider.CreateQueryForEntityObjList(list, false, &other);
    EXPECT_EQ(q->Connection(), &other);
    EXPECT_FALSE(q->RequestLive());
}

} // namespace
