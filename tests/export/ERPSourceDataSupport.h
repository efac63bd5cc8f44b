/*
 * Prepares a test world in which source queries run against a private SQLite copy. SetUp first
 * describes the tables in the repository, then publishes the settings objects through global
 * pointers, and last opens the copy and redirects the environment's OpenSourceConnection to it. A
 * query thus finds its table description in the repository and its rows in the copy. TearDown
 * undoes the redirection before it closes the connection. A fixture that overrides SetUp has to
 * call this one first, since Prog does not exist earlier.
 */
#pragma once
// The sales repository with the sample SAP source beside it: the pool table A004 (in the pool KAPOL)
// described in the repository, the source connection "ERPSource" on a copy of the shipped sample, and
// the settings a source query reads.
#include "ExportTestSupport.h"

#include "ERPSourceDataQueries.h"
#include "connections/kwADx.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

namespace exporttest {

// Owns the settings and the connection that the global pointers and the environment refer to, so
// these references are valid just between SetUp and TearDown.
class SampleSource : public SalesRepository
{
protected:
    void SetUp() override
    {
        // The base step has to come first: the Sql calls need its repository, and the database
        // copy goes into its work folder.
        SalesRepository::SetUp();
        // The stored code of a table type is taken from the same enum conversion the program uses,
        // so the rows stay right if that code changes.
        const QString pool = TDD_TableType_Enum::TypeToString(TDD_TableType::dd_tabletype_SAPPool);
        // A004 gets seven key fields and two non-key fields, DATAB and KNUMH, and the pool tests
        // depend on this split and on the field order. ZCLUSTER gets no fields, because it serves
        // to be refused for its table type.
        for (const QString& s : {
                 // DATBI and DATAB share the domain DATUM. The domain MANDT of the first field is
                 // not inserted here, so A004 relies on the base repository for it.
                 QStringLiteral("INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) "
                                "VALUES ('KAPPL','S','CHAR',2,0),('KSCHL','S','CHAR',4,0),('VKORG','S','CHAR',4,0),"
                                "('VTWEG','S','CHAR',2,0),('MATNR','S','CHAR',18,0),('DATUM','S','DATS',8,0),"
                                "('KNUMH','S','CHAR',10,0)"),
                 QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES "
                                "('A004','%1','KAPOL'),('ZCLUSTER','%2','ZCLU')")
                     .arg(pool, TDD_TableType_Enum::TypeToString(TDD_TableType::dd_tabletype_SAPCluster)),
                 QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) "
                                "VALUES ('A004','E','Material','Material Price'),('ZCLUSTER','E','Cluster','Cluster')"),
                 QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
                                "('A004','MANDT',1,'Y','Y','MANDT'),('A004','KAPPL',2,'Y','Y','KAPPL'),"
                                "('A004','KSCHL',3,'Y','Y','KSCHL'),('A004','VKORG',4,'Y','Y','VKORG'),"
                                "('A004','VTWEG',5,'Y','Y','VTWEG'),('A004','MATNR',6,'Y','Y','MATNR'),"
                                "('A004','DATBI',7,'Y','Y','DATUM'),('A004','DATAB',8,'N','N','DATUM'),"
                                "('A004','KNUMH',9,'N','N','KNUMH')"),
                 QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) "
                                "VALUES ('A004','MANDT','E','Client','Client'),('A004','KAPPL','E','Application','Application'),"
                                "('A004','KSCHL','E','Condition type','Condition Type'),"
                                "('A004','VKORG','E','Sales org.','Sales Organization'),"
                                "('A004','VTWEG','E','Distr. channel','Distribution Channel'),"
                                "('A004','MATNR','E','Material','Material Number'),"
                                "('A004','DATBI','E','Valid to','Valid To'),('A004','DATAB','E','Valid from','Valid From'),"
                                "('A004','KNUMH','E','Condition record','Condition Record')"),
                 QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) VALUES ('A004','PK_A004','P')"),
                 QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) VALUES "
                                "('A004','PK_A004',1,'MANDT','N'),('A004','PK_A004',2,'KAPPL','N'),"
                                "('A004','PK_A004',3,'KSCHL','N'),('A004','PK_A004',4,'VKORG','N'),"
                                "('A004','PK_A004',5,'VTWEG','N'),('A004','PK_A004',6,'MATNR','N'),"
                                "('A004','PK_A004',7,'DATBI','N')"),
             })
            Sql(s);
        Repo = std::make_unique<TTalvexRepoSetting>();
        Repo->ERPType = TERPType::ERPTypeSAP;
        Repo->SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        Repo->SourceServerSAPPCByteOrder = true;
        // The global is a plain pointer to an object owned by the fixture, which is why TearDown
        // has to clear it.
        TalvexRepoSetting = Repo.get();
        Prog = std::make_unique<TTalvexProgSetting>();
        // Must match the language of the descriptions inserted above. Texts such as Material Price
        // are stored under E, and the tests expect them in error messages.
        Prog->CurrentRepoLanguage_ID = QStringLiteral("E");
        TalvexProgSetting = Prog.get();

        SourceFile = Work.filePath(QStringLiteral("SAPSample.db"));
        // Each test works on its own copy because some of them change rows, for example by adding
        // client 200 or by setting DATALN to 400. The shipped sample stays as it is.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), SourceFile));
        // QFile::copy takes over the permissions of the original, so a copy of a read-only sample
        // would refuse the inserts and updates.
        QFile::setPermissions(SourceFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Source.SetConnectionName(QStringLiteral("ERPSource"));
        Source.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + SourceFile);
        Source.Open();
        // The old function has to be saved before the next line replaces it, or TearDown would
        // have nothing to restore.
        PreviousEnv = ERPSourceDataEnvironment().OpenSourceConnection;
        // Hands out a reference to the fixture's own connection and captures this, so it must not
        // be called after the fixture is gone.
        ERPSourceDataEnvironment().OpenSourceConnection = [this]() -> TADxConnectionKW& { return Source; };
    }

    // A SAP BW table of a customer namespace, in the repository and with two rows in the source.
    void AddNamespaceTable()
    {
        // Describes the table in the repository; the loop further down creates it in the source.
        // Both halves are needed: without the first the name is unknown, and without the second
        // there is nothing to read.
        for (const QString& s : {
                 QStringLiteral("INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) "
                                "VALUES ('/BIC/OIZCUST','S','CHAR',10,0)"),
                 QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES "
                                "('/BIC/AZSALES00','T','/BIC/AZSALES00')"),
                 QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) "
                                "VALUES ('/BIC/AZSALES00','E','Sales','Sales DSO')"),
                 QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) "
                                "VALUES ('/BIC/AZSALES00','/BIC/ZCUST',1,'Y','Y','/BIC/OIZCUST')"),
                 QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,"
                                "LOGICAL_UNIQUENAME) VALUES ('/BIC/AZSALES00','/BIC/ZCUST','E','Customer','Customer')"),
             })
            Sql(s);
        // The slashes make these names invalid as plain SQL identifiers, so the table and its
        // column are written in double quotes.
        for (const char* s : {"CREATE TABLE \"/BIC/AZSALES00\" (\"/BIC/ZCUST\" VARCHAR(10))",
                              "INSERT INTO \"/BIC/AZSALES00\" VALUES ('C1'),('C2')"}) {
            TADxQueryKW q;
            q.SetConnection(&Source);
            q.SetSQLText(QString::fromLatin1(s));
            q.ExecSQL();
        }
    }

    void TearDown() override
    {
        // Comes before Close, so that no query can be given a connection that is already closed.
        ERPSourceDataEnvironment().OpenSourceConnection = PreviousEnv;
        Source.Close();
        // Repo and Prog are destroyed together with the fixture, after this method. Clearing the
        // pointers here keeps them from dangling in the time between two tests.
        TalvexRepoSetting = nullptr;
        TalvexProgSetting = nullptr;
        SalesRepository::TearDown();
    }

    // Every row of the open dataset: the named fields' texts joined by "|".
    static QStringList Rows(db::DataSet& AData, const QStringList& AFields)
    {
        QStringList out;
        // Starts from the first row wherever the cursor stood and leaves it behind the last one,
        // so a caller that needs a current row has to move back. An empty dataset gives an empty
        // list, and an empty field still keeps its bar.
        for (AData.First(); !AData.Eof(); AData.Next()) {
            QStringList row;
            for (const QString& f : AFields)
                row << AData.FieldByName(f).AsString();
            out << row.join(u'|');
        }
        return out;
    }

    std::unique_ptr<TTalvexRepoSetting> Repo;
    std::unique_ptr<TTalvexProgSetting> Prog;
    QString SourceFile;
    TADxConnectionKW Source{QStringLiteral("dbSource")};
    // What OpenSourceConnection held before SetUp, kept so that later tests find the environment
    // unchanged.
    std::function<TADxConnectionKW&()> PreviousEnv;
};

} // namespace exporttest
