// Source-data queries on the sample SAP source: a pool table decoded row by row, a transparent table
// filtered by client (bound, not pasted into the statement), failures with their texts, the counter of
// the temporary schema banks, identifier quoting and a damaged pool row.
#include "ERPSourceDataSupport.h"

#include "ScriptedDialogs.h"
#include "SapPoolReader.h"
#include "schemabank/kwSchBank.h"

#include <QTemporaryDir>

using namespace exporttest;
using talvex::test::ScriptedMessageBoxes;

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own, while the
// connection, the settings and Rows come from SampleSource.
class ERPSourceDataQueries : public SampleSource
{
};

TEST_F(ERPSourceDataQueries, PoolTableRowsAreDecodedFromVarData)
{
    auto q = ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType::dd_tabletype_SAPPool);
    QString err;
    // The blanks around the pool name are deliberate. The check for FROM KAPOL with a single space
    // fails if the leading one reaches the statement.
    ASSERT_TRUE(q->InitSQL(QStringLiteral("A004"), QStringLiteral(" KAPOL "), TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse, err))
        << err.toStdString();
    // The pool description, blob size and reader error belong to the pool query, so the general
    // query has to be cast down to reach them.
    auto* pool = dynamic_cast<TERPSourceDataQuerySAPPool*>(q.get());
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->PoolTableDescription(), QStringLiteral("01T3F8B10"));
    // MANDT, MATNR and DATBI are key fields, while DATAB and KNUMH are unpacked from VARDATA.
    // DATAB has 8 characters and KNUMH 10, which makes the 18 that DATALN reports.
    EXPECT_EQ(Rows(*q, {QStringLiteral("MANDT"), QStringLiteral("MATNR"), QStringLiteral("DATBI"), QStringLiteral("DATAB"),
                        QStringLiteral("KNUMH"), QStringLiteral("DATALN")}),
              (QStringList{QStringLiteral("100|000000000000000100|99991231|20240101|0000012345|18"),
                           QStringLiteral("100|000000000000000200|20241231|20240301|0000012346|18")}));
    // Rows leaves the dataset behind its last row, so the cursor goes back to a real row before
    // the blob is measured. Its 36 bytes for 18 characters mean two bytes per character.
    q->First();
    EXPECT_EQ(pool->BlobSize(), 36);
    EXPECT_FALSE(pool->SAPReaderError());
    // The pool table is read from its pool, only the rows of the logical table.
    EXPECT_TRUE(q->SQLText().contains(QStringLiteral("FROM KAPOL")));
    // Blanks and line breaks are removed first, so the layout of the statement may change without
    // breaking the check.
    EXPECT_TRUE(q->SQLText().simplified().remove(u' ').contains(QStringLiteral("WHERETABNAME='A004'")));
    // A condition that is never true would make the query return no rows at all.
    EXPECT_FALSE(q->SQLText().contains(QStringLiteral("1=0")));
}

TEST_F(ERPSourceDataQueries, TransparentTableFilteredByABoundClient)
{
    {
        // A second client in the source: only the asked one comes back.
        TADxQueryKW ins;
        // The row goes in through the same connection that the environment hands to the queries,
        // so they see it at once.
        ins.SetConnection(&Source);
        ins.SetSQLText(QStringLiteral("INSERT INTO T001 VALUES ('200','1000','Other client','Paris','FR','EUR','F')"));
        ins.ExecSQL();
    }
    // Client 200 gets its one row. A client of blanks means no filter and gives the rows of both
    // clients. The third text would match everything if it were pasted into the statement; bound
    // as a value it equals no client, so the result is empty.
    for (const auto& [client, expected] :
         std::vector<std::pair<QString, QStringList>>{{QStringLiteral("200"), {QStringLiteral("200|1000")}},
                                                      {QStringLiteral("   "), {QStringLiteral("100|1000"), QStringLiteral("100|3000"), QStringLiteral("200|1000")}},
                                                      {QStringLiteral("1' OR '1'='1"), {}}}) {
        auto q = ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType::dd_tabletype_Transp);
        QString err;
        ASSERT_TRUE(q->InitSQL(QStringLiteral("T001"), QStringLiteral("T001"), TERPSourceDataQueryUsageMode::erpsdatqryusage_ExportToFile,
                               err, client, {}, QStringLiteral("MANDT, BUKRS")))
            << err.toStdString();
        EXPECT_EQ(Rows(*q, {QStringLiteral("MANDT"), QStringLiteral("BUKRS")}), expected) << client.toStdString();
        // For the blank client the statement must hold no MANDT condition; for the others it must
        // not hold the client's own text, which shows that the value travels as a parameter.
        EXPECT_FALSE(q->SQLText().contains(client.trimmed().isEmpty() ? QStringLiteral("MANDT=") : client));
    }
}

TEST_F(ERPSourceDataQueries, FailuresGiveTheirTexts)
{
    struct Case
    {
        TDD_TableType Type;
        QString Table, SQLTable, Expected;
    };
    // The cases fail at different stages: NOSUCH has no description in the repository, VBAK is
    // described but its statement does not fit the sample's table, and NOPOOL is a physical table
    // that does not exist.
    for (const Case& c : {
             Case{TDD_TableType::dd_tabletype_Transp, QStringLiteral("NOSUCH"), {}, QStringLiteral("cannot load the Meta Data for Table NOSUCH")},
             // VBAK of the repository has a column the sample's VBAK lacks.
             Case{TDD_TableType::dd_tabletype_Transp, QStringLiteral("VBAK"), QStringLiteral("VBAK"),
                  QStringLiteral("Logical Entity 'VBAK' / 'Sales Document Header' is not present in the DataBase!\r\nPhysical Table: 'VBAK'\r\nError: '")},
             Case{TDD_TableType::dd_tabletype_SAPPool, QStringLiteral("A004"), QStringLiteral("NOPOOL"),
                  QStringLiteral("Logical Entity A004 / Material Price is not present in the DataBase!\r\nPhysical Table: NOPOOL\r\nError: ")},
         }) {
        auto q = ERPSourceDataQueryClass_By_DD_TableType(c.Type);
        // The old text is put in to show that a failure replaces the message; appending to it
        // would break the startsWith check below.
        QString err = QStringLiteral("old");
        EXPECT_FALSE(q->InitSQL(c.Table, c.SQLTable, TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse, err));
        // Just the beginning is compared, because the database's own message follows after the
        // expected part.
        EXPECT_TRUE(err.startsWith(c.Expected)) << err.toStdString();
        EXPECT_FALSE(q->Active());
    }
    try {
        // The factory itself throws for an unsupported type, so callers get no query object to
        // test.
        ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType::dd_tabletype_SAPCluster);
        FAIL() << "a cluster table has no query";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ERPSourceDataQueryClass_By_DD_TableType: DD_TableType not supported!"));
    }
}

TEST_F(ERPSourceDataQueries, SchemabanksAreNumberedAndQBEIsRefusedForPools)
{
    // Asking for a name uses up its number, so the next query must get n + 1. Comparing with n
    // instead of a fixed number keeps the test independent of how many queries ran before it.
    const QString first = TERPSourceDataQueryBase::NextSchemabankName();
    ASSERT_TRUE(first.startsWith(QStringLiteral("ERPSourceSkema_XXX_")));
    // The prefix has 19 characters, so the number begins at index 19.
    const int n = first.mid(19).toInt();
    auto q = ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType::dd_tabletype_Transp);
    QString err;
    ASSERT_TRUE(q->InitSQL(QStringLiteral("KNA1"), QStringLiteral("KNA1"), TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse, err));
    EXPECT_EQ(q->SchemabankTemp()->objectName(), QStringLiteral("ERPSourceSkema_XXX_%1").arg(n + 1));

    auto pool = ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType::dd_tabletype_SAPPool);
    ASSERT_TRUE(pool->InitSQL(QStringLiteral("A004"), QStringLiteral("KAPOL"), TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse, err));
    pool->Close();
    pool->Parameters().Add(QStringLiteral("QBE_MANDT"));
    // Checked before the call below, because calling an unset handler would throw an exception of
    // another kind.
    ASSERT_TRUE(pool->OnFillParams);
    try {
        // The handler is called by hand, so the refusal is tested without opening the query again.
        pool->OnFillParams(*pool);
        FAIL() << "a QBE parameter must be refused";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("the selection cannot be filtered for a pool table!"));
    }
}

TEST_F(ERPSourceDataQueries, PoolStatementForTheDatabaseFunctionDecodesNonKeyFieldsByPosition)
{
    // The statement builder works on the entity loaded by this exporter and writes into lines
    // through a pointer, so both have to live until FillSQLStmt is done.
    TERPModelExport exporter;
    exporter.LoadMetaModel(QStringLiteral("A004"));
    QStringList lines;
    TERPSourceSQLStmt b;
    b.MetaEntity = exporter.Meta()->GetEntities(0);
    b.SQLStmt = &lines;
    b.DD_TableType = TDD_TableType::dd_tabletype_SAPPool;
    b.StmtModeSet = TERPSourceSQLStmtModeSet{TERPSourceSQLStmtMode::ERPSourceSQLStmtMode_PoolTablesForDLL};
    b.SQLTableName = QStringLiteral("KAPOL");
    b.ERPType = TERPType::ERPTypeSAP;
    b.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    b.FillSQLStmt();
    // The last argument counts the non-key fields from 0, skipping the keys: DATAB at position 8
    // gets 0 and KNUMH at position 9 gets 1. The list compares whole lines, so the indent and the
    // comma count as well.
    EXPECT_TRUE(lines.contains(QStringLiteral("  SAPPOOTABLELDLL(VARDATA,'01T3F8B10',0) AS DATAB,")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  SAPPOOTABLELDLL(VARDATA,'01T3F8B10',1) AS KNUMH")));
    EXPECT_TRUE(lines.contains(QStringLiteral("FROM KAPOL")));
}

TEST(ERPSourceSQLStmtNames, IdentifiersThatAreNotPlainAreQuoted)
{
    // A slash, a quote or a leading digit makes a name need quotes, and a quote inside it is
    // doubled. The third name thereby stays one identifier and cannot end early to start a second
    // statement.
    for (const auto& [in, out] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("VBAK"), QStringLiteral("VBAK")},
             {QStringLiteral("/BIC/AZSALES00"), QStringLiteral("\"/BIC/AZSALES00\"")},
             {QStringLiteral("X\"; DROP TABLE T"), QStringLiteral("\"X\"\"; DROP TABLE T\"")},
             {QStringLiteral("1ABC"), QStringLiteral("\"1ABC\"")}})
        EXPECT_EQ(TERPSourceSQLStmt::QuotedIdentifier(in), out);
}

TEST_F(ERPSourceDataQueries, DamagedPoolRowGivesOneErrorAndDumpsItsVarData)
{
    {
        TADxQueryKW upd;
        upd.SetConnection(&Source);
        // DATALN promises more units than VARDATA holds.
        upd.SetSQLText(QStringLiteral("UPDATE KAPOL SET DATALN=400 WHERE TABNAME='A004'"));
        upd.ExecSQL();
    }
    auto q = ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType::dd_tabletype_SAPPool);
    auto* pool = dynamic_cast<TERPSourceDataQuerySAPPool*>(q.get());
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("row.dmp"));
    QStringList asked;
    // Stands in for the file dialog and notes what it was asked. Each call adds two entries, so a
    // size of 2 below means that it was called once.
    pool->SaveDialog = [&](const QString& AFolder, const QString& AName) {
        asked << AFolder << AName;
        return dump;
    };
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    QString err;
    ASSERT_TRUE(q->InitSQL(QStringLiteral("A004"), QStringLiteral("KAPOL"), TERPSourceDataQueryUsageMode::erpsdatqryusage_Browse, err));
    // Both rows still come back, with their key fields intact; just the part that should come from
    // VARDATA is empty.
    const QStringList rows = Rows(*q, {QStringLiteral("MATNR"), QStringLiteral("KNUMH")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], QStringLiteral("000000000000000200|"));
    // Both A004 rows are damaged by the update, yet the user sees one message, not one for each
    // row.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith(QStringLiteral("Internal Error in SapPoolTableReader Method InitRecord\r\n")));
    EXPECT_TRUE(pool->SAPReaderError());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], QStringLiteral("*.dmp"));
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The dump holds the raw VARDATA in its stored length of 36 bytes, not the length that the
    // changed DATALN claims.
    EXPECT_EQ(f.readAll().size(), 36);
}

} // namespace
