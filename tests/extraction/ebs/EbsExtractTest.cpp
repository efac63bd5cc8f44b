// The E-Business Suite extractor: its naming rules, step list and statements (the Oracle form against its
// golden text, the ANSI form against the rows it reads from the sample), and whole runs from the sample
// source (a copy of bin/Samples/EBSSample.db) into a new SQLite repository: table cleaning, the chosen
// primary keys, indexes, relationships, the application tree, a second run, bad sources, a restart from
// the index step, a test run, the E-Business Suite Demo and the extraction wizard.
#include "ebs/ExtractORAEBS.h"
#include "DemoRepository.h"
#include "EbsSourceGenerator.h"
#include "ExtractBaseGenericSteps.h"
#include "../ExtractionFixture.h"
#include "../ExtractWizardRun.h"
#include "windows/fExtractWizard.h"

#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "logging/kwLogTreeMsg.h"
#include "settings/TalvexProgSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::ScriptedMessageBoxes;
using R = TLogTreeMessageResultKW;
using S = TORAEBSExtractorStep_SQLMoveBase;

namespace {

class EBSExtraction : public talvex::test::SampleSourceTest
{
protected:
    void SetUp() override
    {
        RegisterExtractORAEBSClasses();
        SetUpSample(TERPType::ERPTypeORAEBS, QStringLiteral("EBS Repo"), QStringLiteral(TALVEX_EBS_SAMPLE_DB),
                    QStringLiteral("EBSSRC"));
    }
    static std::unique_ptr<TExtractorORAEBS> NewExtractor(const char* ALanguages = "E#;")
    {
        auto e = std::make_unique<TExtractorORAEBS>();
        e->ExtractLanguages().ApplySelectionSettingStr(QLatin1String(ALanguages));
        return e;
    }
    static bool Run(TExtractorORAEBS& e)
    {
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        return e.RunExtract();
    }
    // A whole run of a new extractor, which must succeed.
    void Extract()
    {
        auto e = NewExtractor();
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    static QStringList Entries(const TExtractorBase& e, R AAtLeast) { return talvex::test::LogEntries(e, AAtLeast); }
    // Every row of the extracted tables, sorted, as one text (a difference shows as a readable diff).
    std::string Dump() const
    {
        return TablesDump({"DD_LANGUAGE", "DD_DOMAIN", "DD_DATAELEMENT", "DD_TABLE", "DD_TABLE_DESC", "DD_FIELD",
                           "DD_FIELD_DESC", "DD_INDEX", "DD_INDEXITEM", "DD_RELATIONSHIP", "DD_RELATIONSHIPITEM",
                           "DD_TREE", "DD_TREE_DESC", "DD_TREENODE", "DD_TREENODE_DESC", "DD_TREESTRUCT",
                           "DD_TREENODE_TABLE", "DD_TREENODECLASS", "DD_TREENODECLASS_DESC"})
            .join(u'\n')
            .toStdString();
    }
};

} // namespace

// ---- Naming rules -----------------------------------------------------------------------------------

TEST(EBSNaming, TypeNamesDisplayNamesAndIds)
{
    struct TypeCase
    {
        const char* type;
        int length, decimals;
        const char* name;
    } types[] = {{"V", 30, 0, "V_000030"}, {"N", 15, 2, "N_000015_000002"}, {"N", 22, 0, "N_000022"},
                 {"V", -5, 0, "V_000005"}, {"N", 10, -3, "N_000010_000003"}, {"D", 0, 0, "D_000000"}};
    for (const TypeCase& c : types)
        EXPECT_EQ(S::EBSTypeName(QLatin1String(c.type), c.length, c.decimals), QLatin1String(c.name)) << c.name;
    struct NameCase
    {
        const char *name, *display;
    } names[] = {{"AP_INVOICES_ALL", "Ap Invoices All"},
                 {"__X--Y_", "X Y"},
                 {"CHART-OF_accounts", "Chart Of Accounts"},
                 {"", ""},
                 {"ÄRGER_ÜBER", "Ärger Über"}};
    for (const NameCase& c : names)
        EXPECT_EQ(S::EBSDisplayName(QString::fromUtf8(c.name)), QString::fromUtf8(c.display)) << c.name;
    EXPECT_EQ(S::IdText(" 330 "), "330");
    EXPECT_EQ(S::IdText("330.0"), "330") << "a number the driver gives as a decimal";
    EXPECT_EQ(S::IdText("A1"), "A1");
}

// ---- The extractor ----------------------------------------------------------------------------------

TEST_F(EBSExtraction, StepListGrantListAndLanguageCheck)
{
    auto e = NewExtractor();
    const TExtractorStepList& steps = e->ExtractorSteps();
    ASSERT_EQ(steps.ExtractorStepsCount(), 15);
    const char* captions[] = {"EBS Table Cleaning", "Domain", "DataElement", "Table", "Fields + Primary Keys",
                              "Index", "Relationships", "Application Hierarchy"};
    for (int i = 0; i < 8; ++i) {
        const int at = i == 0 ? 1 : 5 + i;
        EXPECT_EQ(steps.ExtractorSteps(at)->DescriptionText(), QLatin1String(captions[i])) << at;
    }
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i) {
        EXPECT_TRUE(steps.ExtractorSteps(i)->Selected()) << i;
        if (i > 0) {
            EXPECT_LE(static_cast<int>(steps.ExtractorSteps(i - 1)->ExtractorRestartArea()),
                      static_cast<int>(steps.ExtractorSteps(i)->ExtractorRestartArea()))
                << i;
        }
    }
    EXPECT_EQ(*e->SourceGrantTableNameList(),
              (QStringList{"FND_APPLICATION", "FND_APPLICATION_TL", "FND_COLUMNS", "FND_FOREIGN_KEYS",
                           "FND_FOREIGN_KEY_COLUMNS", "FND_INDEXES", "FND_INDEX_COLUMNS", "FND_PRIMARY_KEY_COLUMNS",
                           "FND_PRIMARY_KEYS", "FND_TABLES"}));
    EXPECT_TRUE(e->SourceSQLServerTypeSet().count(TSQLServerTypeKW::SQLServerOracle));
    EXPECT_NE(dynamic_cast<TExtractorORAEBS*>(ExtractorClassForERPType(TERPType::ERPTypeORAEBS)().get()), nullptr);

    // Exactly one language, which becomes the default.
    talvex::test::ExpectExactlyOneLanguage<TExtractorORAEBS>(TERPType::ERPTypeORAEBS);
}

// ---- Statements -------------------------------------------------------------------------------------

TEST_F(EBSExtraction, TheOracleStatementsAreTheGoldenTexts)
{
    QFile f(QStringLiteral(TALVEX_FIXTURES "/ebs/OracleStatements.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QMap<QString, QString> golden;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'#'))
            golden.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1));
    const QString p = QStringLiteral("APPS.");
    const std::pair<const char*, QString> statements[] = {
        {"TableCleaningRules", EBSStatements::TableCleaningRules(p)},
        {"Domain", EBSStatements::Domain(p, true)},
        {"Table", EBSStatements::Table(p)},
        {"Field", EBSStatements::Field(p, true)},
        {"Index", EBSStatements::Index(p)},
        {"Relationship", EBSStatements::Relationship(p)},
        {"ApplHierarchy", EBSStatements::ApplHierarchy(p, true, QStringLiteral("'US'"))}};
    ASSERT_EQ(golden.size(), 7);
    for (const auto& [name, sql] : statements)
        EXPECT_EQ(sql.toStdString(), golden.value(QLatin1String(name)).toStdString()) << name;
    // The ANSI forms differ where Oracle's own syntax stands, and only there.
    EXPECT_FALSE(EBSStatements::Field(p, false).contains(QStringLiteral("(+)")));
    EXPECT_FALSE(EBSStatements::ApplHierarchy(p, false, "'US'").contains(QStringLiteral("(+)")));
    for (const QString& sql : {EBSStatements::Domain(p, false), EBSStatements::Field(p, false)}) {
        EXPECT_FALSE(sql.contains(QStringLiteral("DECODE"))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral("NVL("))) << sql.toStdString();
    }
}

TEST_F(EBSExtraction, TheAnsiStatementsReadTheExpectedRows)
{
    auto run = [&](const QString& sql) { return SourceRows(QString(sql).replace("%TESTA%", " ").replace("%TESTW%", " ")); };
    // Three registrations of HZ_PARTIES and two of FND_CURRENCIES, the greatest id first.
    EXPECT_EQ(run(EBSStatements::TableCleaningRules({})),
              (QStringList{"FND_CURRENCIES|20", "FND_CURRENCIES|15", "HZ_PARTIES|330", "HZ_PARTIES|320",
                           "HZ_PARTIES|310"}));
    // A number without precision is 22 wide; the scale is 0 when there is none.
    const QStringList domains = run(EBSStatements::Domain({}, false));
    EXPECT_TRUE(domains.contains("N|22|0")) << domains.join(' ').toStdString();
    EXPECT_TRUE(domains.contains("N|15|2"));
    EXPECT_TRUE(domains.contains("L|0|0"));
    EXPECT_EQ(domains.filter(QRegularExpression("^N\\|22\\|")).size(), 1);

    // Fields: the chosen key first in key order, the other columns after it in column order.
    const QStringList fields = run(EBSStatements::Field({}, false));
    auto ofTable = [&](const char* table) {
        QStringList out;
        for (const QString& r : fields) {
            const QStringList c = r.split(u'|');
            if (c[10] == QLatin1String(table))
                out << c[3] + u':' + c[11] + u':' + c[12];
        }
        return out.join(u',');
    };
    EXPECT_EQ(ofTable("AP_INVOICE_LINES_ALL"), "INVOICE_ID:1:1,LINE_NUMBER:1:2,LINE_TYPE_LOOKUP_CODE:1:,AMOUNT:1:");
    // The referenced key (id 1) wins over the greater, unreferenced one.
    EXPECT_EQ(ofTable("AP_INVOICES_ALL").section(u',', 0, 1), "INVOICE_ID:1:1,VENDOR_ID:1:");
    // No key referenced: the greater of two "%_PK" keys.
    EXPECT_EQ(ofTable("GL_LEDGERS"), "SHORT_NAME:2:1,LEDGER_ID:2:,NAME:2:,CURRENCY_CODE:2:");
    // A key not named like "%_PK": none.
    EXPECT_EQ(ofTable("AP_HOLDS_ALL"), "HOLD_ID::,INVOICE_ID::,HOLD_LOOKUP_CODE::");
    EXPECT_EQ(fields.size(), 105);

    const QStringList indexes = run(EBSStatements::Index({}));
    EXPECT_EQ(indexes.filter("AP_INVOICES_U2").join(',').toStdString(),
              "203|AP_INVOICES_U2|Y|AP_INVOICES_ALL|VENDOR_ID,203|AP_INVOICES_U2|Y|AP_INVOICES_ALL|INVOICE_NUM,"
              "203|AP_INVOICES_U2|Y|AP_INVOICES_ALL|ORG_ID");

    // Only foreign keys to a chosen key; each column paired with the key column of its sequence.
    const QStringList relats = run(EBSStatements::Relationship({}));
    EXPECT_EQ(relats.filter("AP_INVOICE_DISTRIBUTIONS_FK1").join(',').toStdString(),
              "205|AP_INVOICE_DISTRIBUTIONS_FK1|1|1|AP_INVOICE_DISTRIBUTIONS_ALL|INVOICE_ID|AP_INVOICE_LINES_ALL|204|"
              "INVOICE_ID,"
              "205|AP_INVOICE_DISTRIBUTIONS_FK1|1|2|AP_INVOICE_DISTRIBUTIONS_ALL|INVOICE_LINE_NUMBER|"
              "AP_INVOICE_LINES_ALL|204|LINE_NUMBER");
    EXPECT_TRUE(relats.filter("AR_CASH_RECEIPTS_FK1").isEmpty()) << "its key is not named like %_PK";

    // The tree: every application, in the language asked for; CE without tables, XLE without English name.
    const QStringList tree = run(EBSStatements::ApplHierarchy({}, false, "'US'"));
    EXPECT_TRUE(tree.contains("CE|Cash Management|")) << tree.join(' ').toStdString();
    EXPECT_TRUE(tree.contains("XLE||XLE_ENTITY_PROFILES"));
    EXPECT_TRUE(tree.contains("SQLAP|Payables|HZ_PARTIES"));
    EXPECT_EQ(run(EBSStatements::ApplHierarchy({}, false, "'D'")).filter("SQLGL|").first(),
              "SQLGL|Hauptbuch|FND_CURRENCIES");
}

// ---- Whole runs -------------------------------------------------------------------------------------

TEST_F(EBSExtraction, SampleSourceIntoANewRepository)
{
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();

    // Domains and data elements by type, width and scale.
    EXPECT_EQ(One("SELECT DD_DATATYPE_ERP || ':' || DATA_LENGTH || ':' || DATA_DECIMALS FROM DD_DOMAIN WHERE "
                  "DD_DOMAINNAME IN ('N_000015_000002','N_000022','V_000030') ORDER BY DD_DOMAINNAME"),
              "N:15:2,N:22:0,V:30:0");
    // The one-letter column types are the workbook's data types: CHAR, DATE, LONG, NUMBER, VARCHAR2.
    EXPECT_EQ(One("SELECT DD_DATATYPE FROM DD_DOMAIN WHERE DD_DOMAINNAME IN ('C_000001','D_000007','L_000000',"
                  "'N_000015_000002','V_000030') ORDER BY DD_DOMAINNAME"),
              "SF,D,ME,N,S");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME=DD_DOMAINNAME"),
              One("SELECT COUNT(*) FROM DD_DOMAIN"));

    // Tables: the kept registration only, with its ids; the table without columns is gone.
    EXPECT_EQ(One("SELECT TEMP_EXTRACT_INFO1 || ':' || TEMP_EXTRACT_INFO2 FROM DD_TABLE WHERE "
                  "DD_TABLENAME IN ('FND_CURRENCIES','HZ_PARTIES') ORDER BY DD_TABLENAME"),
              "20:0,330:222");
    EXPECT_EQ(One("SELECT TECH_DESC FROM DD_TABLE WHERE DD_TABLENAME='HZ_PARTIES'"), "ApplID = 222\r\nTableID = 330");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "24");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME='AP_INVOICES_INTERFACE'"), "0");
    EXPECT_EQ(One("SELECT SHORT_DESC || '|' || LONG_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME='AP_INVOICES_ALL'"),
              "Ap Invoices All|Detailed invoice records");

    // Fields of the kept registration only; key first in key order; mandatory from the key or the flag.
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME='HZ_PARTIES' ORDER BY POSIT"),
              "PARTY_ID,PARTY_NUMBER,PARTY_NAME,PARTY_TYPE");
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT || ':' || KEY_FLAG || MANDATORY || ':' || DD_DATAELEMENTNAME "
                  "FROM DD_FIELD WHERE DD_TABLENAME='AP_INVOICE_LINES_ALL' ORDER BY POSIT"),
              "INVOICE_ID:1:YY:N_000015,LINE_NUMBER:2:YY:N_000015,LINE_TYPE_LOOKUP_CODE:3:NY:V_000025,"
              "AMOUNT:4:NN:N_000015_000002");
    EXPECT_EQ(One("SELECT SHORT_DESC || '|' || LONG_DESC FROM DD_FIELD_DESC WHERE DD_TABLENAME='AP_INVOICES_ALL' "
                  "AND DD_FIELDNAME='INVOICE_CURRENCY_CODE'"),
              "Invoice Currency Code|Currency code of the invoice");
    EXPECT_EQ(One("SELECT TECH_DESC FROM DD_FIELD WHERE DD_TABLENAME='FND_CURRENCIES' AND DD_FIELDNAME='NAME'"),
              "ApplID = 0\r\nTableID = 20");

    // Primary keys: "$PK_" indexes over the chosen key; none for a key not named like "%_PK".
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT FROM DD_INDEXITEM WHERE DD_INDEXNAME='$PK_GL_LEDGERS'"),
              "SHORT_NAME:1");
    EXPECT_EQ(One("SELECT DD_INDEXTYPE FROM DD_INDEX WHERE DD_INDEXNAME='$PK_AP_INVOICES_ALL'"), "P");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEX WHERE DD_TABLENAME='AP_HOLDS_ALL'"), "0");
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_INDEXITEM WHERE DD_INDEXNAME='$PK_AP_INVOICE_LINES_ALL' ORDER BY POSIT"),
              "INVOICE_ID,LINE_NUMBER");

    // Indexes: unique ones alternate keys, others inversion entries; items numbered; dropped registrations'
    // indexes left out.
    EXPECT_EQ(One("SELECT DD_INDEXNAME || ':' || DD_INDEXTYPE FROM DD_INDEX WHERE DD_TABLENAME='AP_INVOICES_ALL' "
                  "ORDER BY 1"),
              "$PK_AP_INVOICES_ALL:P,AP_INVOICES_N1:I,AP_INVOICES_U1:A,AP_INVOICES_U2:A");
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT FROM DD_INDEXITEM WHERE DD_INDEXNAME='AP_INVOICES_U2' ORDER BY "
                  "POSIT"),
              "VENDOR_ID:1,INVOICE_NUM:2,ORG_ID:3");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEX WHERE DD_INDEXNAME IN ('HZ_PARTIES_OLD_N1','FND_CURRENCIES_GL_U1')"),
              "0");

    // Relationships: one per foreign key to a chosen key, with its columns paired by sequence.
    auto parentsOf = [&](const char* child) {
        return One(QStringLiteral("SELECT DD_PARENT_TABLENAME FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME='") + child +
                   "' ORDER BY 1");
    };
    EXPECT_EQ(parentsOf("AP_INVOICES_ALL"), "AP_SUPPLIERS,AP_SUPPLIER_SITES_ALL,FND_CURRENCIES");
    EXPECT_EQ(parentsOf("AP_CHECKS_ALL"), "AP_SUPPLIERS") << "the key of a dropped registration gives none";
    EXPECT_EQ(parentsOf("AR_CASH_RECEIPTS_ALL"), "") << "a key not named like %_PK gives none";
    EXPECT_EQ(One("SELECT I.DD_CHILD_FIELDNAME || '=' || I.DD_PARENT_FIELDNAME || ':' || I.POSIT FROM "
                  "DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE "
                  "R.DD_CHILD_TABLENAME='AP_INVOICE_DISTRIBUTIONS_ALL' AND R.DD_PARENT_TABLENAME='AP_INVOICE_LINES_ALL' "
                  "ORDER BY I.POSIT"),
              "INVOICE_ID=INVOICE_ID:1,INVOICE_LINE_NUMBER=LINE_NUMBER:2");
    EXPECT_EQ(One("SELECT DISTINCT DD_ORIGIN || DD_CARDINALITY FROM DD_RELATIONSHIP"),
              TDD_ObjectOriginType_Enum::TypeToString(TDD_ObjectOriginType::dd_ObjectOrginType_ERP) +
                  TDD_RelatCardinalityType_Enum::TypeToString(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM));
    // 26 foreign keys: one to and one from a dropped registration, one to a key not named like "%_PK".
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP"), "23");

    // The tree: a node per application with tables, in English; a dropped registration still hangs under
    // its application.
    EXPECT_EQ(One("SELECT DD_TREE_ID || ':' || SHORT_DESC FROM DD_TREE_DESC"), "1:EBS Application Tree");
    EXPECT_EQ(One("SELECT D.SHORT_DESC FROM DD_TREENODE_DESC D JOIN DD_TREENODE N ON N.DD_TREE_ID=D.DD_TREE_ID AND "
                  "N.DD_TREENODE_ID=D.DD_TREENODE_ID WHERE N.DD_TREENODE_ID>1 ORDER BY N.DD_TREENODE_ID"),
              "AR / Receivables,FND / Application Object Library,SQLAP / Payables,SQLGL / General Ledger,XLE");
    EXPECT_EQ(One("SELECT N.TEMP_EXTRACT_INFO1 FROM DD_TREENODE_TABLE T JOIN DD_TREENODE N ON N.DD_TREE_ID=T.DD_TREE_ID "
                  "AND N.DD_TREENODE_ID=T.DD_TREENODE_ID WHERE T.DD_TABLENAME='HZ_PARTIES' ORDER BY 1"),
              "AR,FND,SQLAP");
}

TEST_F(EBSExtraction, ASecondExtractionGivesTheSameRepository)
{
    Extract();
    const std::string first = Dump();
    Extract();
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 300);
    EXPECT_EQ(first, Dump());
}

// The row way a server repository takes (asked for with SetRowWay) and the set-based ways of a SQLite
// repository give every table row for row with its rowids, and the schema: on the sample with rows of every
// kind the steps tell apart, and on a small generated source (names registered twice, second keys, foreign
// keys to keys not named as primary, applications without tables) with a tie, long names and texts, missing
// texts and a table without columns.
TEST_F(EBSExtraction, TheRowWayGivesTheSetBasedRepositoryRowidByRowid)
{
    const QStringList sampleRows{
        // padded name, no description; no name; a description too long for its column, in UTF-8;
        // a number with a fractional precision and a negative scale; an empty description
        QStringLiteral("INSERT INTO FND_COLUMNS VALUES (222,330,9001,'  PADDED_NAME  ',NULL,5,'V',40,'Y',NULL,NULL,"
                       "NULL)"),
        QStringLiteral("INSERT INTO FND_COLUMNS VALUES (222,330,9002,'',NULL,6,'V',10,'Y','no name',NULL,NULL)"),
        QStringLiteral("INSERT INTO FND_COLUMNS VALUES (222,330,9003,'LONG_TEXT',NULL,7,'V',2000,'Y','") +
            QString(300, QChar(0xDC)) + QStringLiteral("',NULL,NULL)"),
        QStringLiteral("INSERT INTO FND_COLUMNS VALUES (222,330,9004,'ODD_NUMBER',NULL,8,'N',22,'N','odd',12.5,-2)"),
        QStringLiteral("INSERT INTO FND_COLUMNS VALUES (222,330,9005,'Mixed-case name',NULL,9,'C',1,'N','',NULL,0)"),
        // an index over them, one of its columns missing
        QStringLiteral("INSERT INTO FND_INDEXES VALUES (222,330,99,'HZ_PARTIES_ODD','N',NULL)"),
        QStringLiteral(
            "INSERT INTO FND_INDEX_COLUMNS VALUES (222,330,99,9004,1),(222,330,99,9001,2),(222,330,99,8999,3)"),
    };
    const QString longName = QStringLiteral("ZZ_A_TABLE_NAME_OF_THIRTY_CHAR");
    const QStringList generatedRows{
        // an application without any text, and one named in German only
        QStringLiteral("INSERT INTO FND_APPLICATION VALUES (9000,'ZZODD',NULL),(9001,'ZZGER',NULL)"),
        QStringLiteral("INSERT INTO FND_APPLICATION_TL VALUES (9001,'D','Nur deutsch','D',NULL)"),
        // a name registered in both with the same table id (a tie), a long name with a long text, a table
        // without description or columns, a column without description
        QStringLiteral("INSERT INTO FND_TABLES VALUES (9000,900002,'ZZ_TIE',NULL,'T','first'),(9001,900002,"
                       "'ZZ_TIE',NULL,'T','second'),(9000,900004,'") +
            longName + QStringLiteral("',NULL,'T','") + QString(400, u'x') +
            QStringLiteral("'),(9001,900006,'ZZ_NO_COLUMNS',NULL,'T',NULL)"),
        QStringLiteral("INSERT INTO FND_COLUMNS VALUES (9000,900002,1,'ZZ_ID',NULL,1,'N',22,'N',NULL,NULL,NULL),"
                       "(9001,900002,1,'ZZ_ID',NULL,1,'N',22,'N','the tie''s key',NULL,NULL),(9000,900004,1,'"
                       "ZZ_A_COLUMN_NAME_OF_THIRTY_CHR',NULL,1,'V',4000,'Y',NULL,NULL,NULL)"),
        QStringLiteral("INSERT INTO FND_PRIMARY_KEYS VALUES (9000,900002,1,'ZZ_TIE_PK','D',NULL),(9001,900002,1,"
                       "'ZZ_TIE_PK','D',NULL)"),
        QStringLiteral("INSERT INTO FND_PRIMARY_KEY_COLUMNS VALUES (9000,900002,1,1,1),(9001,900002,1,1,1)"),
    };
    const struct
    {
        const char* Name;
        bool Generated;
        const QStringList* Rows;
    } sources[] = {{"the sample", false, &sampleRows}, {"a generated source", true, &generatedRows}};
    int repo = 0;
    for (const auto& source : sources) {
        SCOPED_TRACE(source.Name);
        dm->dbSource().Close();
        if (source.Generated) {
            QFile::remove(dir.filePath("src.sqlite"));
            ebssource::SyntheticSize size;
            size.Tables = 120;
            size.Columns = 1200;
            size.ForeignKeys = 60;
            ebssource::GenerateSynthetic(dir.filePath("src.sqlite").toStdString(), size);
        }
        for (const QString& sql : *source.Rows)
            ExecSource(sql);
        QStringList dumps[2];
        for (const bool rowWay : {false, true}) {
            SCOPED_TRACE(rowWay ? "the row way" : "the set-based ways");
            dm->DBRepoClose();
            NewRepository(dir.filePath(QStringLiteral("ways-%1.sqlite").arg(++repo)));
            auto e = NewExtractor();
            e->SetRowWay(rowWay);
            ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
            dumps[rowWay] = talvex::test::RowidDump(dm->dbRepo());
            if (source.Generated) {
                EXPECT_EQ(One("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLENAME LIKE 'ZZ%' ORDER BY 1"),
                          longName + QStringLiteral(",ZZ_TIE"));
                EXPECT_EQ(One("SELECT TECH_DESC FROM DD_TABLE WHERE DD_TABLENAME='ZZ_TIE'"),
                          QStringLiteral("ApplID = 9000\r\nTableID = 900002"));
            } else {
                EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME='HZ_PARTIES' AND POSIT>4 ORDER "
                              "BY POSIT"),
                          "PADDED_NAME,LONG_TEXT,ODD_NUMBER,Mixed-case name");
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEXITEM WHERE DD_INDEXNAME='HZ_PARTIES_ODD'"), "2");
            }
        }
        EXPECT_GT(dumps[false].size(), source.Generated ? 1500 : 300);
        ASSERT_EQ(dumps[true].size(), dumps[false].size());
        for (qsizetype i = 0; i < dumps[true].size(); ++i)
            ASSERT_EQ(dumps[true].at(i).toStdString(), dumps[false].at(i).toStdString()) << "row " << i;
    }
}

TEST_F(EBSExtraction, AGermanRunNamesTheApplicationsInGerman)
{
    auto e = NewExtractor("D;");
    QString err;
    ASSERT_TRUE(e->ExtractLanguagesCheck(err)) << err.toStdString();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(One("SELECT D.SHORT_DESC FROM DD_TREENODE_DESC D JOIN DD_TREENODE N ON N.DD_TREE_ID=D.DD_TREE_ID AND "
                  "N.DD_TREENODE_ID=D.DD_TREENODE_ID WHERE N.TEMP_EXTRACT_INFO1 IN ('SQLAP','XLE') ORDER BY 1"),
              QString::fromUtf8("SQLAP / Kreditorenbuchhaltung,XLE / Rechtliche Einheiten"));
    EXPECT_EQ(One("SELECT DISTINCT DD_LANGUAGE_ID FROM DD_TABLE_DESC"), "D");
}

TEST_F(EBSExtraction, TheLanguageCodeIsAValueOfTheTreeStatement)
{
    // A code from the settings workbook with an apostrophe stays one value: no application name matches.
    auto e = NewExtractor();
    e->ExtractLanguages().GetLanguageByRepoLangID("E")->LanguageIDSource = "US' OR '1'='1";
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(One("SELECT D.SHORT_DESC FROM DD_TREENODE_DESC D JOIN DD_TREENODE N ON N.DD_TREE_ID=D.DD_TREE_ID AND "
                  "N.DD_TREENODE_ID=D.DD_TREENODE_ID WHERE N.DD_TREENODE_ID>1 ORDER BY N.DD_TREENODE_ID"),
              "AR,FND,SQLAP,SQLGL,XLE");
}

TEST_F(EBSExtraction, BadSourcesStopWithTheirTextAndKeepWhatWasExtracted)
{
    Extract();
    const std::string before = Dump();
    struct Case
    {
        const char* sourceChange;
        const char* error;
    } cases[] = {
        {"DROP TABLE FND_INDEX_COLUMNS", "no such table: FND_INDEX_COLUMNS"},
        {"DROP TABLE FND_APPLICATION_TL", "no such table: FND_APPLICATION_TL"},
        {"ALTER TABLE FND_COLUMNS DROP COLUMN NULL_ALLOWED_FLAG", "Field 'NULL_ALLOWED_FLAG' not found in FND_COLUMNS"},
        {"ALTER TABLE FND_FOREIGN_KEYS RENAME COLUMN PRIMARY_KEY_ID TO PK_ID",
         "Field 'PRIMARY_KEY_ID' not found in FND_FOREIGN_KEYS"},
    };
    for (const Case& c : cases) {
        FreshSource();
        ExecSource(QLatin1String(c.sourceChange));
        auto e = NewExtractor();
        EXPECT_FALSE(Run(*e)) << c.error;
        EXPECT_EQ(Entries(*e, R::ltrError).filter(QLatin1String(c.error)).size(), 1)
            << Entries(*e, R::ltrError).join('\n').toStdString();
        // The source is checked before the repository is emptied.
        EXPECT_EQ(Dump(), before) << c.error;
    }
    // More than one language: refused by the check before any run.
    FreshSource();
    auto e = NewExtractor("E#;D;");
    QString err;
    EXPECT_FALSE(e->ExtractLanguagesCheck(err));
    EXPECT_TRUE(err.endsWith("supports exactly one language, please check your extraction wizard language options"));
    EXPECT_EQ(Dump(), before);
}

TEST_F(EBSExtraction, ARestartFromTheIndexStepKeepsThePrimaryKeyIndexes)
{
    Extract();
    const std::string full = Dump();
    ASSERT_EQ(One("SELECT COUNT(*) FROM DD_INDEX WHERE DD_INDEXNAME LIKE '$PK_%'"), "22");
    auto e = NewExtractor();
    TExtractorStepList& steps = e->ExtractorSteps();
    steps.SelectForRestartFromStep(steps.GetStepByClass<TORAEBSExtractorStep_Index>());
    // The cleaning runs again on a restart (its area comes before every restart area).
    EXPECT_TRUE(steps.GetStepByClass<TORAEBSExtractorStep_ReadTableCleaningRules>()->Selected());
    EXPECT_FALSE(steps.GetStepByClass<TORAEBSExtractorStep_Field>()->Selected());
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(e->ExtractorDDPopulationRestartFrom(), TExtractorDDArea::ext_dd_index);
    EXPECT_EQ(Dump(), full);
}

TEST_F(EBSExtraction, TestRunOpensEveryStatementAndWritesNothing)
{
    auto e = NewExtractor();
    QString err;
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e->RunTest()) << Entries(*e, R::ltrError).join('\n').toStdString();
    for (const char* t : {"DD_DOMAIN", "DD_TABLE", "DD_FIELD", "DD_INDEX", "DD_RELATIONSHIP", "DD_TREE", "DD_TREENODE"})
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), "0") << t;
}

TEST_F(EBSExtraction, TheEBusinessSuiteDemoIsFilledFromItsSampleOnFirstOpening)
{
    dm->DBRepoClose();
    NewRepository(QString::fromLatin1(EBSDemoRepositoryName), dir.filePath("ebsdemo.sqlite"));
    ASSERT_TRUE(DemoRepositoryNeedsFilling());
    ScriptedMessageBoxes boxes;
    QString err;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "24");
    EXPECT_EQ(One("SELECT DD_LANGUAGE_ID FROM DD_LANGUAGE"), "E");
    // The application tree speaks of the suite's applications.
    EXPECT_EQ(One("SELECT DISTINCT SHORT_DESC || '/' || DESC_SUFFIX FROM DD_TREENODECLASS_DESC"),
              "Application/Application");
}

TEST_F(EBSExtraction, TheExtractionWizardTestsThenExtractsTheSample)
{
    const talvex::test::NewExtractLogs logs;
    std::unique_ptr<TfrmExtractWizard> w;
    ASSERT_NO_FATAL_FAILURE(talvex::test::OpenExtractWizardAtLanguages<TExtractorORAEBS>(w, 15));
    // Two languages: Next is unavailable, the reason beside it.
    talvex::test::ChooseWizardLanguages(*w, {"E", "D"});
    EXPECT_FALSE(w->btnNext->isEnabled());
    EXPECT_TRUE(w->lblNextHint->text().endsWith("supports exactly one language, please check your extraction "
                                                "wizard language options"))
        << w->lblNextHint->text().toStdString();
    talvex::test::ChooseWizardLanguages(*w, {"E"});
    ASSERT_NO_FATAL_FAILURE(talvex::test::WizardTestsThenExtracts(*w, *dm));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "24");
}
