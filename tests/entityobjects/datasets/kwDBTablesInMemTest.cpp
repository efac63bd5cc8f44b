// The in-memory meta datasets: what each class answers, the assist and resolve lists loaded through their
// query, the key-input dataset, and the query-by-example dataset's rows, operators, clearing, key filling
// and string-list form.
#include "../MetaDataSetTestSupport.h"
#include "../TablesFixture.h"
#include "datasets/kwDBTablesRelatLink.h"
#include "schemabank/kwSchBankFields.h"

#include <QScopedValueRollback>

using namespace talvex::test;

namespace {

using Op = TSQLCompOperator;
using Opt = TOptDataSetKW;

// The operators of every row of a QBE dataset: "FIELD op" for the given fields, rows joined by " | ".
QString Operators(TQBEDataSetKW& AQbe, const QStringList& AFields)
{
    // Walking the rows moves the dataset's own cursor and leaves it at the end, so callers check
    // RecNo before calling this and position the dataset again afterwards.
    QStringList rows;
    for (AQbe.First(); !AQbe.Eof(); AQbe.Next()) {
        QStringList row;
        for (const QString& f : AFields)
            row << f + u' ' + S_SQLCompOperatorText(TFieldSkemaHelperKW::SQLCompOperator(AQbe.FieldByName(f)), false);
        rows << row.join(u',');
    }
    return rows.join(QStringLiteral(" | "));
}

using InMemTest = TablesTest;

TEST_P(InMemTest, EachClassAnswersItsKindOptionsAndLinkClass)
{
    // These three options are common to all five kinds; the table adds to them only what a kind
    // has beyond that, so the assist and resolve lists use the set unchanged.
    const TOptDataSetKWSet assist{Opt::ogMetaNotConnectWarn, Opt::ogResolveActive, Opt::ogDisplayFormat};
    TInMemDataSetKW inMem;
    TAssistInMemKW assistList;
    TResolveInMemKW resolveList;
    TPKInMemDataSetKW key;
    // The rows hold references to the datasets, not copies, so the datasets must be declared
    // before the table and outlive it.
    const struct
    {
        TMetaInMemDataSetBaseKW& DataSet;
        TInMemDataSetType Type;
        TExtendedFieldTypeKW Role;
        TOptDataSetKWSet Options;
    } cases[] = {
        {inMem, TInMemDataSetType::InMemDataSetType_InMem, TExtendedFieldTypeKW::extFType_Normal,
         assist | TOptDataSetKWSet{Opt::ogEditFormat, Opt::ogFormat, Opt::ogUseApplMarkRequiredFields}},
        {assistList, TInMemDataSetType::InMemDataSetType_Assist, TExtendedFieldTypeKW::extFType_Normal, assist},
        {resolveList, TInMemDataSetType::InMemDataSetType_Resolve, TExtendedFieldTypeKW::extFType_Normal, assist},
        {key, TInMemDataSetType::InMemDataSetType_PK, TExtendedFieldTypeKW::extFType_DomainInput,
         assist | TOptDataSetKWSet{Opt::ogEditFormat, Opt::ogFormat}},
        {qbe, TInMemDataSetType::InMemDataSetType_QBE, TExtendedFieldTypeKW::extFType_QBE,
         assist | TOptDataSetKWSet{Opt::ogFormat}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.DataSet.InMemDataSetType(), c.Type);
        EXPECT_EQ(c.DataSet.FieldsExtendedType(), c.Role) << int(c.Type);
        EXPECT_EQ(c.DataSet.OptionsKW(), c.Options) << int(c.Type);
        // RelatLinkClass() yields a callable that builds a link for the given dataset. The
        // returned smart pointer is a temporary, so the raw pointer may only be used within this
        // expression.
        EXPECT_TRUE(dynamic_cast<TDBRelatLinkKW*>(c.DataSet.RelatLinkClass()(c.DataSet).get()))
            << "the database link class unless another one registers";
    }

    // The registered class serves every dataset of the unit: it is asked once per foreign-key field.
    int asked = 0;
    // The guard limits the replacement factory to this test, which matters because the lambda
    // captures the local counter by reference. Returning an empty pointer means the datasets must
    // also open without a link object.
    const RelatLinkClassGuard linkClass([&](db::DataSet&) {
        ++asked;
        return std::unique_ptr<TRelatLinkKW>();
    });
    Bind(inMem, "CHILD");
    inMem.Open();
    Bind(q, "CHILD");
    q.Open();
    // The expected total covers both opens, the in-memory dataset and the query, which shows that
    // the two kinds share one registration.
    EXPECT_EQ(asked, 2);
}

TEST_P(InMemTest, AssistListLoadsThroughItsQueryAndSortsByItsIndex)
{
    // The server orders without regard to case; the list orders as its index compares.
    Exec(QStringLiteral("DROP TABLE CHILD_NOTE"));
    Exec(QStringLiteral("CREATE TABLE CHILD_NOTE (N_ID INTEGER NOT NULL PRIMARY KEY, N_PID INTEGER, N_NO INTEGER, "
                        "N_TEXT VARCHAR(10) COLLATE NOCASE)"));
    Exec(QStringLiteral("INSERT INTO CHILD_NOTE (N_ID, N_TEXT) VALUES (1, 'b'), (2, 'A'), (3, 'C')"));
    // The expected order is computed rather than written down because localeAwareCompare depends
    // on the locale: plain code order gives A, C, b, while a language-aware order gives A, b, C.
    QStringList texts{"A", "C", "b"};
    std::sort(texts.begin(), texts.end(),
              [](const QString& l, const QString& r) { return QString::localeAwareCompare(l, r) < 0; });

    TSchemabankKW& bank = *EntityTestModel::Get().Bank;
    const QScopedValueRollback where(bank.OnAddAssistWhere); // the model lives for the whole process
    // The handler installed below captures the local list by reference, so leaving it registered
    // after the test would let a later load write to a destroyed object.
    const QScopedValueRollback loaded(bank.OnAssistResolveInMemLoaded);
    QStringList seen;
    // The row count is read inside the handler, so the entry "CHILD_NOTE 3" proves that the rows
    // are already in the list when the event fires.
    bank.OnAssistResolveInMemLoaded = [&](TEntityKW* AEntity, db::DataSet* ADataSet, QWidget*) {
        seen << AEntity->Name() + u' ' + QString::number(ADataSet->RecordCount());
    };
    TAssistInMemKW list;
    Bind(list, "CHILD_NOTE");
    list.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewAssi);
    list.SetIndexFieldNames(QStringLiteral("N_TEXT"));
    list.Open();
    EXPECT_EQ(list.Fields().Count(), 2) << "the key and the assist column";
    EXPECT_EQ(Values(list, "N_TEXT"), texts.join(u','));
    EXPECT_TRUE(list.FieldByName(QStringLiteral("N_TEXT")).ReadOnly());
    // Comparing the whole list also proves that a single open raises the event exactly once.
    EXPECT_EQ(seen, QStringList{"CHILD_NOTE 3"});

    // The handler supplies a bare condition without the WHERE keyword. It tests entity, child,
    // field and view first because it is registered on the shared bank and could be called for
    // other lists too.
    bank.OnAddAssistWhere = [](TEntityKW* AEntity, TEntityKW* AChild, db::Field* AField, TMetaEntityViewKW AView,
                               QString& AWhere) {
        if (AEntity->Name() == QStringLiteral("CHILD_NOTE") && !AChild && !AField &&
            AView == TMetaEntityViewKW::MetaEntityViewAssi)
            AWhere = QStringLiteral("N_TEXT <> 'C'");
    };
    // The new condition only takes part when the list loads, so the list has to be closed and
    // opened again; rows 1 and 2 then remain and 'C' is gone.
    list.Close();
    list.Open();
    texts.removeAll(QStringLiteral("C"));
    EXPECT_EQ(Values(list, "N_TEXT"), texts.join(u',')) << "every open reloads, with the extra condition";

    list.Close();
    // The index fields are changed while the list is closed, and the failed open must leave it
    // inactive rather than open and empty.
    list.SetIndexFieldNames({});
    EXPECT_FALSE(MessageOf([&] { list.Open(); }).isEmpty()) << "without index fields the loading SQL is incomplete";
    EXPECT_FALSE(list.Active());
}

TEST_P(InMemTest, ResolveListFindsTheRecordOfAKey)
{
    TResolveInMemKW list;
    Bind(list, "PARENT");
    list.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewResolve);
    list.SetIndexFieldNames(QStringLiteral("P_ID"));
    list.Open();
    EXPECT_EQ(list.Fields().Count(), 1) << "the key is the only resolve column";
    // Key 3 comes before key 1 so that the second search has to find a record lying before the
    // current one. For the missing key 9 the RecNo of 0 is a filler that is not compared.
    const struct
    {
        int Key;
        bool Found;
        int RecNo;
    } cases[] = {{3, true, 3}, {1, true, 1}, {9, false, 0}};
    for (const auto& c : cases) {
        // The order matters: SetKey makes the following assignment fill the search key instead of
        // editing the current record, and GotoKey then searches with it.
        list.SetKey();
        list.FieldByName(QStringLiteral("P_ID")).SetAsInteger(c.Key);
        EXPECT_EQ(list.GotoKey(), c.Found) << c.Key;
        if (c.Found) {
            EXPECT_EQ(list.RecNo(), c.RecNo);
        }
    }
}

TEST_P(InMemTest, KeyInputAlwaysHasARowOfTheKeyFields)
{
    TPKInMemDataSetKW key;
    Bind(key, "CHILD");
    // The second pass is the real check: the record appended in the first pass makes two rows, and
    // after closing and reopening there must be exactly one again.
    for (int open = 0; open < 2; ++open) {
        key.Open();
        EXPECT_EQ(key.RecordCount(), 1);
        EXPECT_EQ(key.Fields().Count(), 2);
        EXPECT_EQ(TFieldSkemaHelperKW::ExtendedFieldType(key.FieldByName(QStringLiteral("C_NO"))),
                  TExtendedFieldTypeKW::extFType_DomainInput);
        key.AppendRecord({1, 2});
        key.Close();
    }
}

TEST_P(InMemTest, QBERowsStartWithTheFieldsStartOperators)
{
    const QStringList fields{"C_PID", "C_NO", "C_TEXT"};
    // A minimum of 0 still gives one row. With 3 rows only the operator of C_NO differs by
    // position: the first row starts with >= and the later ones with <=, so two rows together can
    // describe a range.
    const struct
    {
        int MinRecordCount;
        QString Operators;
    } cases[] = {
        {0, "C_PID =,C_NO >=,C_TEXT LIKE"},
        {3, "C_PID =,C_NO >=,C_TEXT LIKE | C_PID =,C_NO <=,C_TEXT LIKE | C_PID =,C_NO <=,C_TEXT LIKE"},
    };
    for (const auto& c : cases) {
        TQBEDataSetKW rows;
        Bind(rows, "CHILD");
        rows.SetMinRecordCount(c.MinRecordCount);
        rows.Open();
        // This has to be checked before Operators moves the cursor.
        EXPECT_EQ(rows.RecNo(), 1);
        EXPECT_EQ(Operators(rows, fields), c.Operators);
    }
}

TEST_P(InMemTest, QBEKeepsItsMinimalNumberOfRows)
{
    qbe.SetMinRecordCount(2);
    qbe.Open();
    EXPECT_EQ(qbe.RecordCount(), 2);
    // With two rows and a minimum of two, deleting any row would go below the limit, so the call
    // must fail and leave the count as it was.
    qbe.SetRecNo(2);
    EXPECT_EQ(MessageOf([&] { qbe.Delete(); }),
              QStringLiteral("You have reached the minimal No of records for this QBE"));
    EXPECT_EQ(qbe.RecordCount(), 2);
    qbe.SetMinRecordCount(4);
    EXPECT_EQ(qbe.RecordCount(), 4) << "an open dataset grows to a new minimum";
    qbe.Last();
    // The appended row is the fifth, one above the minimum of four, so deleting it is allowed and
    // brings the count back to four.
    qbe.Append();
    qbe.Post();
    qbe.Delete();
    EXPECT_EQ(qbe.RecordCount(), 4);
}

TEST_P(InMemTest, QBEClearEmptiesTheMinimalRowsAndResetsNullOperators)
{
    using S = TQBEDataSetStatusKW;
    AttachQBE();
    qbe.SetMinRecordCount(2);
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Null);
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_n_Null);
    Cell(qbe, 2, "P_NAME", Op::SQLCompOp_Like, "x");
    Cell(qbe, 2, "P_AMOUNT", Op::SQLCompOp_Le, 5);
    // This row lies beyond the minimum of two, so the clear has to remove it and not merely empty
    // it.
    Cell(qbe, 5, "P_ID", Op::SQLCompOp_Eq, 1);
    q.Open();
    // The filtered state is asserted first, since otherwise the change of status after the clear
    // would prove nothing.
    ASSERT_EQ(qbe.QBEDataSetStatus(), S::QBEStatus_Filtered);
    qbe.QBEClear();
    EXPECT_EQ(qbe.RecordCount(), 2);
    // Only the null operators of the first row go back to their start values, LIKE and >=. The
    // second row keeps the < it was given above, although its value is emptied.
    EXPECT_EQ(Operators(qbe, {"P_NAME", "P_AMOUNT"}),
              QStringLiteral("P_NAME LIKE,P_AMOUNT >= | P_NAME LIKE,P_AMOUNT <"));
    // Two empty values joined by a comma give "," for each column, hence ",," for both; an extra
    // row would add more commas.
    EXPECT_EQ(Values(qbe, "P_NAME") + Values(qbe, "P_AMOUNT"), QStringLiteral(",,")) << "two empty rows";
    EXPECT_FALSE(qbe.IsQBEClause());
    EXPECT_EQ(qbe.QBEDataSetStatus(), S::QBEStatus_Changed);
}

TEST_P(InMemTest, QBEClauseFollowsThePostedRows)
{
    EXPECT_FALSE(qbe.IsQBEClause()) << "closed";
    qbe.Open();
    db::Field& name = qbe.FieldByName(QStringLiteral("P_NAME"));
    // The null operators form a clause without a value, while LIKE and = need one. All cases write
    // to the same row, so the last one also shows that a clause disappears once its value is
    // emptied.
    const struct
    {
        Op Operator;
        QVariant Value;
        bool Clause;
    } cases[] = {
        {Op::SQLCompOp_Like, {}, false},  {Op::SQLCompOp_Null, {}, true}, {Op::SQLCompOp_Like, "a", true},
        {Op::SQLCompOp_n_Null, {}, true}, {Op::SQLCompOp_Eq, {}, false},
    };
    for (const auto& c : cases) {
        Cell(qbe, 1, "P_NAME", c.Operator, c.Value);
        EXPECT_EQ(qbe.IsQBEClause(), c.Clause) << int(c.Operator);
        EXPECT_EQ(qbe.HasValueInColumn(name), c.Clause);
    }
    EXPECT_FALSE(qbe.HasGrpInColumn(name));
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Like, "a");
    Cell(qbe, 2, "P_NAME", Op::SQLCompOp_Like, "b");
    // The same column now has a condition in two rows, which is what counts as a group; P_ID,
    // filled in neither, does not.
    EXPECT_TRUE(qbe.HasGrpInColumn(name));
    EXPECT_FALSE(qbe.HasGrpInColumn(qbe.FieldByName(QStringLiteral("P_ID"))));
}

TEST_P(InMemTest, QBETakesTheKeyOfAnotherDataSetsRecord)
{
    TInMemDataSetKW parents;
    Bind(parents, "PARENT");
    parents.Open();
    // The appended record becomes the current one, and it is the current record whose key is taken
    // over below.
    parents.AppendRecord({3});
    TInMemDataSetKW tags;
    Bind(tags, "TAG");
    tags.Open();
    tags.AppendRecord({"A"});
    AttachQBE();
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Like, "x");

    EXPECT_FALSE(qbe.QBEFillPKFromDataSet(nullptr));
    EXPECT_FALSE(qbe.QBEFillPKFromDataSet(&tags));
    EXPECT_TRUE(qbe.FieldByName(QStringLiteral("P_ID")).IsNull()) << "another entity leaves the rows alone";
    // Only the key column is written, with the = operator; the condition on P_NAME entered earlier
    // must survive this call.
    EXPECT_TRUE(qbe.QBEFillPKFromDataSet(&parents));
    EXPECT_EQ(qbe.FieldByName(QStringLiteral("P_ID")).AsInteger(), 3);
    EXPECT_EQ(TFieldSkemaHelperKW::SQLCompOperator(qbe.FieldByName(QStringLiteral("P_ID"))), Op::SQLCompOp_Eq);
    EXPECT_EQ(qbe.FieldByName(QStringLiteral("P_NAME")).AsString(), QStringLiteral("x"));

    // The query clears its QBE datasets first and reopens on the key.
    EXPECT_TRUE(q.QBEFillPKFromDataSet(&parents, true));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("3"));
    EXPECT_TRUE(qbe.FieldByName(QStringLiteral("P_NAME")).IsNull());
    EXPECT_FALSE(q.QBEFillPKFromDataSet(&tags, false));
}

TEST_P(InMemTest, QBERowsAsStringList)
{
    qbe.Open();
    Cell(qbe, 1, "P_NAME", Op::SQLCompOp_Like, "an");
    Cell(qbe, 1, "P_AMOUNT", Op::SQLCompOp_GtEq, 20);
    Cell(qbe, 2, "P_CODE", Op::SQLCompOp_Null);
    QStringList list;
    qbe.WriteRecordsToStringList(list);
    // The list starts with the number of rows. Each row gives its number of filled fields, then
    // name, two-digit operator number and value for each field: P_NAME, 10, "an". A null operator
    // has no value entry, so P_CODE ends with 08.
    const QStringList expected{"2", "2", "P_NAME", "10", "an", "P_AMOUNT", "15", "20", "1", "P_CODE", "08"};
    EXPECT_EQ(list, expected);

    TQBEDataSetKW copy;
    Bind(copy, "PARENT");
    copy.Open();
    copy.ReadRecordsFromStringList(list);
    // The copy is written out again and compared as a list, which covers rows, operators and
    // values in one check.
    QStringList again;
    copy.WriteRecordsToStringList(again);
    EXPECT_EQ(again, expected);

    TQBEDataSetKW memo;
    Bind(memo, "PARENT");
    // The memo field is added by hand between Bind and Open, so it exists only in this dataset.
    memo.AddField(S_CreateSkemaField(QStringLiteral("P_NOTE"), TFieldType::ftMemo, 0));
    memo.Open();
    memo.Edit();
    memo.FieldByName(QStringLiteral("P_NOTE")).SetAsString(QStringLiteral("long"));
    // The value must be posted before the export, which then refuses the field because of its type
    // and names it in the message.
    memo.Post();
    EXPECT_EQ(MessageOf([&] { memo.WriteRecordsToStringList(list); }),
              QStringLiteral("QBEDataSet: Field P_NOTE has not valid datatyp to be exported to a StringList!"));
}

} // namespace

// Every test above runs once for each driver, so expected values must hold for both.
INSTANTIATE_TEST_SUITE_P(Drivers, InMemTest, ::testing::Values(Driver::SQLite, Driver::ODBC));
