/*
 * Gives export tests a filled repository database, a process-wide export environment that points
 * at test folders, and stored texts to compare results with. SalesRepository builds on the
 * database its base class sets up, and its SetUp must finish before a model is exported. The
 * environment and the type resolver are reached through static functions and outlive a single
 * test, so what one test sets there can reach the next. A fixture derived from it that overrides
 * SetUp or TearDown has to call SalesRepository::SetUp first and SalesRepository::TearDown last.
 */
#pragma once
// A small sales area in a repository database: customers, orders, order items and a company code, with
// descriptions, domains, keys and relationships, and two subject areas.
#include "../repository/RepositorySqlSupport.h"

#include "ERPModelExport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace exporttest {

// The golden file's text in fixtures/export; with TALVEX_UPDATE_GOLDEN set the file is written from AText first.
inline QString GoldenFile(const QString& AName, const QString& AText,
                          QStringConverter::Encoding AEncoding = QStringConverter::Latin1)
{
    const QString path = QStringLiteral(TALVEX_FIXTURES "/export/") + AName;
    // Only the presence of the variable counts: set to an empty value or to 0 it still rewrites
    // the file. The text is then read back below, so a comparison passes unless AText holds a
    // character AEncoding cannot represent.
    if (qEnvironmentVariableIsSet("TALVEX_UPDATE_GOLDEN")) {
        // This file object lives only in the block; its destructor flushes and closes the file
        // before it is opened again for reading.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringEncoder(AEncoding).encode(AText));
    }
    QFile f(path);
    // The marker text keeps a missing file from matching an empty export. decode() returns a proxy
    // that refers to the temporary decoder and bytes, so it must become a QString within this
    // expression; kept in an auto variable it would dangle.
    return f.open(QIODevice::ReadOnly) ? QStringDecoder(AEncoding).decode(f.readAll()) : QStringLiteral("<missing golden file>");
}

// Relationship 2 carries the whole key of VBAK into the key of VBAP, while 1 and 3 end partly in
// the non-key fields KUNNR and BUKRS. T001 is in neither subject area and enters a model only
// through its relationship to VBAK: the wizard test that exports both areas with both parent
// limits at 1 counts 4 entities.
class SalesRepository : public repotest::RepositorySqlDb
{
protected:
    void SetUp() override
    {
        RepositorySqlDb::SetUp();
        // A fatal assertion ends only the function it stands in, so a derived SetUp runs on after
        // a failure here; the test body is then skipped, but TearDown still runs.
        ASSERT_TRUE(Work.isValid());
        ERPModelExportEnvironment().TempMetaFolder = Work.filePath(QStringLiteral("Mta"));
        ERPModelExportEnvironment().TemplateFolder = QStringLiteral(TALVEX_EXPORT_TEMPLATES);
        ERPModelExportEnvironment().RepoSetting = nullptr;
        // Physical types as a repository's data-type mapping would give them.
        TDomainGenERP::SourceDBTypeResolver() = [](const TDomainGenERP& ADom) {
            // The domain NETWR (DEC, 15, 2) becomes NUMBER(15,2).
            if (ADom.DD_DataType_ERP == QLatin1String("DEC"))
                return QStringLiteral("NUMBER(%1,%2)").arg(ADom.Len()).arg(ADom.Dec());
            // Every other type ends up here, numeric text included: POSNR (NUMC, 6) becomes
            // VARCHAR2(6).
            return QStringLiteral("VARCHAR2(%1)").arg(ADom.Len());
        };
        // The statements run in this order, so rows come after those they name: domains before
        // fields, tables before indexes and relationships. The quotes and the line break in the
        // KNA1 texts and the comma in "Name, first" put an exporter's quoting to the test. Area
        // ids and names matter too: the wizard tests restore "1|Sales" but drop "2|Renamed",
        // because area 2 is called Customers here.
        for (const char* s : {
                 "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')",
                 "INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) VALUES "
                 "('MANDT','S','CLNT',3,0),('KUNNR','S','CHAR',10,0),('VBELN','S','CHAR',10,0),('POSNR','S','NUMC',6,0),"
                 "('NAME','S','CHAR',35,0),('NETWR','FL','DEC',15,2),('BUKRS','S','CHAR',4,0)",
                 "INSERT INTO DD_DOMAIN_DESC (DD_DOMAINNAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) VALUES "
                 "('MANDT','E','Client','Client'),('KUNNR','E','Customer','Customer Number'),"
                 "('VBELN','E','Document','Sales Document'),('POSNR','E','Item','Item Number'),"
                 "('NAME','E','Name','Name'),('NETWR','E','Net value','Net Value'),('BUKRS','E','Company','Company Code')",
                 "INSERT INTO DD_DOMAINVALUE (DD_DOMAINNAME,DD_DOMAINVALUE_KEY,POSIT) VALUES ('BUKRS','1000',1),('BUKRS','2000',2)",
                 "INSERT INTO DD_DOMAINVALUE_DESC (DD_DOMAINNAME,DD_DOMAINVALUE_KEY,DD_LANGUAGE_ID,SHORT_DESC) VALUES "
                 "('BUKRS','1000','E','Head office'),('BUKRS','2000','E','Branch')",
                 "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES "
                 "('T001','T','T001'),('KNA1','T','KNA1'),('VBAK','T','VBAK'),('VBAP','T','VBAP')",
                 "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME,LONG_DESC) VALUES "
                 "('T001','E','Company codes','Company Code',NULL),"
                 "('KNA1','E','Customers','Customer \"General\" Data','Customer master\nwith addresses'),"
                 "('VBAK','E','Orders','Sales Document Header',NULL),('VBAP','E','Items','Sales Document Item',NULL)",
                 "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
                 "('T001','MANDT',1,'Y','Y','MANDT'),('T001','BUKRS',2,'Y','Y','BUKRS'),"
                 "('KNA1','MANDT',1,'Y','Y','MANDT'),('KNA1','KUNNR',2,'Y','Y','KUNNR'),('KNA1','NAME1',3,'N','N','NAME'),"
                 "('VBAK','MANDT',1,'Y','Y','MANDT'),('VBAK','VBELN',2,'Y','Y','VBELN'),('VBAK','KUNNR',3,'N','N','KUNNR'),"
                 "('VBAK','BUKRS',4,'N','N','BUKRS'),('VBAK','NETWR',5,'N','N','NETWR'),"
                 "('VBAP','MANDT',1,'Y','Y','MANDT'),('VBAP','VBELN',2,'Y','Y','VBELN'),('VBAP','POSNR',3,'Y','Y','POSNR')",
                 "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) VALUES "
                 "('T001','MANDT','E','Client','Client'),('T001','BUKRS','E','Company','Company Code'),"
                 "('KNA1','MANDT','E','Client','Client'),('KNA1','KUNNR','E','Customer','Customer Number'),"
                 "('KNA1','NAME1','E','Name','Name, first'),"
                 "('VBAK','MANDT','E','Client','Client'),('VBAK','VBELN','E','Document','Sales Document'),"
                 "('VBAK','KUNNR','E','Sold-to','Sold-to Party'),('VBAK','BUKRS','E','Company','Company Code'),"
                 "('VBAK','NETWR','E','Net value','Net Value'),"
                 "('VBAP','MANDT','E','Client','Client'),('VBAP','VBELN','E','Document','Sales Document'),"
                 "('VBAP','POSNR','E','Item','Item Number')",
                 "INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) VALUES "
                 "('T001','PK_T001','P'),('KNA1','PK_KNA1','P'),('VBAK','PK_VBAK','P'),('VBAK','IE_VBAK_KUNNR','I'),"
                 "('VBAP','PK_VBAP','P')",
                 "INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) VALUES "
                 "('T001','PK_T001',1,'MANDT','N'),('T001','PK_T001',2,'BUKRS','N'),"
                 "('KNA1','PK_KNA1',1,'MANDT','N'),('KNA1','PK_KNA1',2,'KUNNR','N'),"
                 "('VBAK','PK_VBAK',1,'MANDT','N'),('VBAK','PK_VBAK',2,'VBELN','N'),('VBAK','IE_VBAK_KUNNR',1,'KUNNR','N'),"
                 "('VBAP','PK_VBAP',1,'MANDT','N'),('VBAP','PK_VBAP',2,'VBELN','N'),('VBAP','PK_VBAP',3,'POSNR','N')",
                 "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE,"
                 "DD_CARDINALITY,DD_ORIGIN) VALUES (1,'KNA1','VBAK','N','ZM','E'),(2,'VBAK','VBAP','I','1M','E'),"
                 "(3,'T001','VBAK','N','ZM','E')",
                 "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
                 "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME,DD_CHILD_FIELDVALUE_FIXED) VALUES "
                 "(1,1,'KNA1','MANDT','VBAK','MANDT',NULL),(1,2,'KNA1','KUNNR','VBAK','KUNNR',NULL),"
                 "(2,1,'VBAK','MANDT','VBAP','MANDT',NULL),(2,2,'VBAK','VBELN','VBAP','VBELN',NULL),"
                 "(3,1,'T001','MANDT','VBAK','MANDT',NULL),(3,2,'T001','BUKRS','VBAK','BUKRS',NULL)",
                 "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID,DD_SUBJECTAREANAME) VALUES (1,'Sales'),(2,'Customers')",
                 "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID,DD_TABLENAME) VALUES (1,'VBAK'),(1,'VBAP'),(2,'KNA1')",
             })
            Sql(QString::fromUtf8(s));
    }

    void TearDown() override
    {
        // Left in place, the resolver would go on shaping the physical types of later tests in the
        // same process.
        TDomainGenERP::SourceDBTypeResolver() = nullptr;
        RepositorySqlDb::TearDown();
    }

    // An unreadable file and an empty one both give an empty string, so a test that must tell them
    // apart checks that the file exists. Latin-1 turns each byte into one character, so a two-byte
    // UTF-8 letter shows up as two.
    static QString ReadText(const QString& AFile)
    {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    static QStringList Titles(const TLogTreeMessageListKW& AList)
    {
        QStringList out;
        for (int i = 0; i < AList.LogTreeMessagesCount(); ++i)
            out << AList.LogTreeMessages(i)->LogTitle();
        return out;
    }

    // The names keep the model's own order, so comparing the whole list also checks the sequence
    // of the entities.
    static QStringList EntityNames(const TModelsmithERP& AMeta)
    {
        QStringList out;
        for (int i = 0; i < AMeta.EntitiesCount(); ++i)
            out << AMeta.GetEntities(i)->Name();
        return out;
    }

    // Created with the fixture object, before SetUp, and deleted with its contents after TearDown.
    // GoogleTest builds a new fixture for each test, so files of one test are not seen by another.
    QTemporaryDir Work;
};

} // namespace exporttest
