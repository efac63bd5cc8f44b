// The PeopleSoft extractor: its naming rules and step list, and whole runs from the sample PeopleSoft source
// (a copy of bin/Samples/PSoftSample.db) into a new SQLite repository: spot checks of sub-records, keys and
// indexes, prompt tables, language and parent records, the application tree, the three kinds of translate
// table, bad sources and a second run.
#include "psoft/ExtractPSoft.h"
#include "DemoRepository.h"
#include "ExtractBaseGenericSteps.h"
#include "../ExtractionFixture.h"
#include "../ExtractWizardRun.h"
#include "cleanup/RepoCleanUp.h"
#include "PsoftSourceGenerator.h"
#include "windows/fExtractWizard.h"

#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "logging/kwLogTreeMsg.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::ScriptedMessageBoxes;
using R = TLogTreeMessageResultKW;
using S = TPSExtractorStep_SQLMoveBase;

namespace {

// The preparation, the environment check and the application tree only: the translate-table checks need
// nothing else (the dictionary steps are passed over, the run ends after the tree).
class TExtractorPSoftUntilTree : public TExtractorPSoft
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorPSoft::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TExtractorStep_Delete_DD_TablesWithoutFields*>(AStep))
            AContinue = false;
        const auto area = AStep->ExtractorRestartArea();
        if (area >= TExtractorDDArea::ext_dd_domain && area < TExtractorDDArea::ext_dd_tree)
            AStep->SetSelected(false);
    }
};

// Ends the run where the domain sync of DD_FIELD would start (whether the step is selected or not).
class TExtractorPSoftUntilDomainSync : public TExtractorPSoft
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorPSoft::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TExtractorStep_Sync_Field_DD_DomainName*>(AStep))
            AContinue = false;
    }
};

// Asks for the stop as the fields step starts: the step writes what it loads in one statement, its row way
// ends at once, and the run stops after the step with the repository still marked as extracting.
class TExtractorPSoftStoppedInFields : public TExtractorPSoft
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorPSoft::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TPSExtractorStep_Field*>(AStep))
            Terminate();
    }
};

// The lines only one of two lists holds, the first few of each, for a failure message.
std::string Difference(const QStringList& A, const QStringList& B)
{
    const QSet<QString> a(A.cbegin(), A.cend()), b(B.cbegin(), B.cend());
    QStringList out;
    for (const QString& l : A)
        if (!b.contains(l) && out.size() < 10)
            out << QStringLiteral("- ") + l;
    for (const QString& l : B)
        if (!a.contains(l) && out.size() < 20)
            out << QStringLiteral("+ ") + l;
    return out.join(u'\n').toStdString();
}

class PSoftExtraction : public talvex::test::SampleSourceTest
{
protected:
    void SetUp() override
    {
        RegisterExtractPSoftClasses();
        RegisterRelationshipGenerationSteps();
        SetUpSample(TERPType::ERPTypePSoft, QStringLiteral("PSoft Repo"), QStringLiteral(TALVEX_PSOFT_SAMPLE_DB),
                    QStringLiteral("PSSRC"));
    }
    static std::unique_ptr<TExtractorPSoft> NewExtractor(const char* ALanguages = "E#;D;")
    {
        auto e = std::make_unique<TExtractorPSoft>();
        e->ExtractLanguages().ApplySelectionSettingStr(QLatin1String(ALanguages));
        return e;
    }
    static bool Run(TExtractorPSoft& e)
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
    // The statements of a chain of sub-records ZZ_D01 > ZZ_D02 > ... > ZZ_D<ALevels>, each with one field
    // (ZZ_DF01, ...) and then the next one embedded.
    static QStringList SubRecordChain(int ALevels)
    {
        QStringList sql;
        for (int k = 1; k <= ALevels; ++k) {
            const QString rec = QStringLiteral("ZZ_D%1").arg(k, 2, 10, QLatin1Char('0'));
            sql << "INSERT INTO PSRECDEFN VALUES ('" + rec + "',3,' ',' ',' ',' ',2,'Level',NULL)"
                << "INSERT INTO PSRECFIELD VALUES ('" + rec + "','ZZ_DF" + rec.mid(4) + "',1,0,' ',' ','N')"
                << "INSERT INTO PSRECFIELD VALUES ('" + rec + "','ZZ_D" +
                       QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0')) + "',2,0,' ',' ','Y')";
        }
        return sql;
    }
    // Beside the sample's nested, self-referencing and cyclic sub-records: two fields under one field
    // number, a field in the key, in two alternate indexes and twice in one of them, a field a sub-record
    // brings twice (directly and through another sub-record) and once more directly, a sub-record with
    // keys and an alternate index of its own, one with no fields, one that does not exist, a cycle reached
    // one level down, a table without fields and a chain of sub-records nested too deep.
    static QStringList MixedFieldRows()
    {
        QStringList sql{
            "INSERT INTO PSRECDEFN VALUES ('ZZ_MIX_TBL',0,' ',' ','PERSON','HHR',8,'Mixed',NULL)",
            "INSERT INTO PSRECDEFN VALUES ('ZZ_EMPTY_TBL',0,' ',' ',' ','HHR',0,'Empty',NULL)",
            "INSERT INTO PSRECDEFN VALUES ('ZZ_ADDR2_SBR',3,' ',' ','DEPT_TBL',' ',3,'Second address',NULL)",
            "INSERT INTO PSRECDEFN VALUES ('ZZ_NONE_SBR',3,' ',' ',' ',' ',0,'No fields',NULL)",
            "INSERT INTO PSRECDEFNLANG VALUES ('ZZ_MIX_TBL','GER','Gemischt')",
            "INSERT INTO PSRECFIELD VALUES ('ZZ_MIX_TBL','EMPLID',1,1,'PERSON',' ','N'),"
            "('ZZ_MIX_TBL','DEPTID',1,0,'DEPT_TBL',' ','N'),('ZZ_MIX_TBL','ZZ_ADDR2_SBR',2,0,' ',' ','Y'),"
            "('ZZ_MIX_TBL','ADDRESS_SBR',3,0,' ',' ','Y'),('ZZ_MIX_TBL','CITY',4,256,' ',' ','N'),"
            "('ZZ_MIX_TBL','ZZ_NONE_SBR',5,0,' ',' ','Y'),('ZZ_MIX_TBL','ZZ_GONE_SBR',6,0,' ',' ','Y'),"
            "('ZZ_MIX_TBL','ZZ_SELF_SBR',7,0,' ',' ','Y'),('ZZ_MIX_TBL','EFFDT',8,0,' ',' ','N'),"
            "('ZZ_MIX_TBL','ZZ_D01',9,0,' ',' ','Y')",
            "INSERT INTO PSRECFIELD VALUES ('ZZ_ADDR2_SBR','SETID',1,257,'SETID_TBL',' ','N'),"
            "('ZZ_ADDR2_SBR','ADDRESS_SBR',2,0,' ',' ','Y'),('ZZ_ADDR2_SBR','ZZ_CYCLE_B_SBR',3,0,' ',' ','Y')",
            "INSERT INTO PSKEYDEFN VALUES ('ZZ_MIX_TBL','_',1,'DEPTID',0),('ZZ_MIX_TBL','_',2,'EMPLID',1),"
            "('ZZ_MIX_TBL','A',1,'EMPLID',1),('ZZ_MIX_TBL','A',2,'EMPLID',0),('ZZ_MIX_TBL','B',1,'CITY',1),"
            "('ZZ_MIX_TBL','B',2,'DEPTID',1),('ZZ_MIX_TBL','0',1,'EFFDT',0),('ZZ_ADDR2_SBR','_',1,'SETID',1),"
            "('ZZ_ADDR2_SBR','C',1,'SETID',1),('ZZ_ADDR2_SBR','_',2,'CITY',0)"};
        sql << SubRecordChain(18);
        return sql;
    }
    // A run into a new repository (AFile in the test's folder) that ends where the domain sync of DD_FIELD
    // would start, the row way or the set-based ways; the fields of the plain tables are loaded in one
    // statement in the set-based ways only.
    void RunUntilDomainSync(bool ARowWay, const QString& AFile)
    {
        dm->DBRepoClose();
        NewRepository(dir.filePath(AFile));
        TExtractorPSoftUntilDomainSync e;
        e.SetRowWay(ARowWay);
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        ASSERT_TRUE(Run(e)) << Entries(e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(Entries(e, R::ltrInfo).filter("tables loaded in one statement").size(), ARowWay ? 0 : 1);
    }
    // The rules' relationships and warnings of a run, in order.
    static QStringList RelationshipLog(const TExtractorPSoft& e)
    {
        QStringList out = Entries(e, R::ltrWarning);
        out << Entries(e, R::ltrInfo).filter(QRegularExpression("^table: |relationships added"));
        return out;
    }
    // A table whose fields prompt four tables (one missing, one without key, one with a key of another
    // size), written in an order other than their names', and the table without key.
    static QStringList EditTableRows()
    {
        return {"INSERT INTO PSRECDEFN VALUES ('ZZ_EDIT_TBL',0,' ',' ',' ','HHR',4,'Edits',NULL)",
                "INSERT INTO PSRECDEFN VALUES ('ZZ_NOKEY_TBL',0,' ',' ',' ','HHR',1,'No key',NULL)",
                "INSERT INTO PSRECFIELD VALUES ('ZZ_NOKEY_TBL','DESCR',1,0,' ',' ','N')",
                "INSERT INTO PSRECFIELD VALUES ('ZZ_EDIT_TBL','EMPLID',1,1,'PERSON',' ','N'),"
                "('ZZ_EDIT_TBL','DEPTID',2,0,'ZZ_GONE_TBL',' ','N'),('ZZ_EDIT_TBL','SETID',3,0,'ZZ_NOKEY_TBL',' ','N'),"
                "('ZZ_EDIT_TBL','CITY',4,0,'ZZ_MIX_TBL',' ','N')"};
    }
    static QStringList Entries(const TExtractorBase& e, R AAtLeast) { return talvex::test::LogEntries(e, AAtLeast); }
    QString NodeDesc(const QString& AComponent, const QString& ALanguage) const
    {
        return One("SELECT D.SHORT_DESC FROM DD_TREENODE_DESC D JOIN DD_TREENODE N ON N.DD_TREE_ID=D.DD_TREE_ID AND "
                   "N.DD_TREENODE_ID=D.DD_TREENODE_ID WHERE N.DD_TREE_ID=1 AND N.TEMP_EXTRACT_INFO1='" +
                   AComponent + "' AND D.DD_LANGUAGE_ID='" + ALanguage + "'");
    }
    QStringList Dump() const
    {
        return TablesDump({"DD_LANGUAGE",
                           "DD_DOMAIN",
                           "DD_DATAELEMENT",
                           "DD_DATAELEMENT_DESC",
                           "DD_TABLE",
                           "DD_TABLE_DESC",
                           "DD_FIELD",
                           "DD_INDEX",
                           "DD_INDEXITEM",
                           "DD_RELATIONSHIP",
                           "DD_RELATIONSHIPITEM",
                           "DD_RELATIONSHIP_DESC",
                           "DD_TREE",
                           "DD_TREE_DESC",
                           "DD_TREENODE",
                           "DD_TREENODE_DESC",
                           "DD_TREESTRUCT",
                           "DD_TREENODE_TABLE",
                           "DD_TREENODECLASS",
                           "DD_TREENODECLASS_DESC"});
    }
};

} // namespace

// ---- Naming rules -----------------------------------------------------------------------------------

TEST(PSoftNaming, FieldTypesDomainsAndPhysicalNames)
{
    const char* names[] = {"CHAR", "LONG", "NUM", "SIGNED", "DATE", "TIME", "DATETIME", "SUBRECORD", "IMAGE", "VERS"};
    for (int t = 0; t < 10; ++t)
        EXPECT_EQ(S::PSFieldTypeName(t), QLatin1String(names[t]));
    EXPECT_EQ(S::PSFieldTypeName(-1), "UNKOWN");
    EXPECT_EQ(S::PSFieldTypeName(10), "UNKOWN");
    struct Case
    {
        int type;
        const char *len, *dec, *name;
    } cases[] = {{0, "30", "0", "CHAR_000030_000000"},    {2, "15", "3", "NUM_000015_000003"},
                 {10, "10", "0", "UNKOWN_000010_000000"}, {0, "-5", "0", "CHAR_000005_000000"},
                 {3, "x", "-2", "SIGNED_000000_000002"},  {4, " 10 ", "", "DATE_000010_000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(S::PSDomainName(c.type, c.len, c.dec), QLatin1String(c.name)) << c.name;
    EXPECT_EQ(S::PSPhysicalTableName(" JOB ", "   "), "PS_JOB");
    EXPECT_EQ(S::PSPhysicalTableName("PSOPRDEFN", " PSOPRDEFN "), "PSOPRDEFN");
    EXPECT_EQ(S::PSUseEditFlags(257), (std::set<int>{0, 8}));
    EXPECT_EQ(S::PSUseEditFlags(1 << 20), std::set<int>{}) << "only bits 0 to 19 count";
}

TEST_F(PSoftExtraction, KeyAndMandatoryFromUseEdit)
{
    struct Case
    {
        int useEdit;
        bool pkMember;
        TDD_Yes_No key, mandatory;
    } cases[] = {{256, false, TDD_Yes_No::dd_boolean_No, TDD_Yes_No::dd_boolean_Yes},
                 {1, false, TDD_Yes_No::dd_boolean_Yes, TDD_Yes_No::dd_boolean_Yes},
                 {0, true, TDD_Yes_No::dd_boolean_Yes, TDD_Yes_No::dd_boolean_Yes},
                 {512, false, TDD_Yes_No::dd_boolean_No, TDD_Yes_No::dd_boolean_No}};
    for (const Case& c : cases) {
        TDD_Field f;
        TPSExtractorStep_Field::SetPSKeyAndMandatory(S::PSUseEditFlags(c.useEdit), c.pkMember, f);
        EXPECT_EQ(f.KEY_FLAG(), c.key) << c.useEdit;
        EXPECT_EQ(f.MANDATORY(), c.mandatory) << c.useEdit;
    }
}

// ---- The extractor ----------------------------------------------------------------------------------

TEST_F(PSoftExtraction, StepListGrantListAndLanguageCheck)
{
    auto e = NewExtractor();
    const TExtractorStepList& steps = e->ExtractorSteps();
    ASSERT_EQ(steps.ExtractorStepsCount(), 24);
    EXPECT_EQ(steps.ExtractorSteps(1)->DescriptionText(),
              "Check " + ERPTypeAsDispStringLong(TERPType::ERPTypePSoft) + " Environment");
    EXPECT_EQ(steps.ExtractorSteps(15)->DescriptionText(), "Fields and  Indices");
    EXPECT_EQ(steps.ExtractorSteps(21)->DescriptionText(), "Generate ERP Based Relationships");
    EXPECT_TRUE(steps.ExtractorSteps(21)->Selected());
    EXPECT_FALSE(steps.ExtractorSteps(22)->Selected());
    EXPECT_FALSE(steps.ExtractorSteps(23)->Selected());
    for (int i = 1; i < steps.ExtractorStepsCount(); ++i)
        EXPECT_LE(static_cast<int>(steps.ExtractorSteps(i - 1)->ExtractorRestartArea()),
                  static_cast<int>(steps.ExtractorSteps(i)->ExtractorRestartArea()))
            << i;
    auto grants = e->SourceGrantTableNameList();
    ASSERT_EQ(grants->size(), 11);
    EXPECT_EQ(grants->front(), "PSDBFIELD");
    EXPECT_TRUE(grants->at(7).startsWith('-'));
    EXPECT_EQ(grants->back(), "XLATTABLE");
    EXPECT_NE(dynamic_cast<TExtractorPSoft*>(ExtractorClassForERPType(TERPType::ERPTypePSoft)().get()), nullptr);

    // One language becomes the default; two without a default are refused with the text.
    QString err;
    auto one = NewExtractor("D;");
    EXPECT_TRUE(one->DoExtractLanguagesCheck(err)) << err.toStdString();
    EXPECT_EQ(one->ExtractLanguages().DefaultLanguage()->LanguageIDRepo, "D");
    auto two = NewExtractor("E;D;");
    EXPECT_FALSE(two->DoExtractLanguagesCheck(err));
    EXPECT_TRUE(err.contains("was not able to determine the default language!")) << err.toStdString();
}

TEST_F(PSoftExtraction, LanguageListsTakePlainCodesOnly)
{
    auto e = NewExtractor();
    auto* step = e->ExtractorSteps().GetStepByClass<TPSExtractorStep_TableDescAddLang>();
    EXPECT_EQ(step->LanguageInClause(true), "LANGUAGE_CD IN ('GER')");
    EXPECT_EQ(step->LanguageInClause(false), "LANGUAGE_CD IN ('ENG','GER')");
    e->ExtractLanguages().GetLanguageByRepoLangID("D")->LanguageIDSource = "GER') OR ('1'='1";
    EXPECT_THROW(step->LanguageInClause(true), std::exception);
}

TEST_F(PSoftExtraction, SampleSourceIntoANewRepository)
{
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    const QStringList warnings = Entries(*e, R::ltrWarning);

    // Field types as domains (the unknown type and the negative length too), labels in both languages.
    EXPECT_EQ(One("SELECT DD_DATATYPE_ERP FROM DD_DOMAIN WHERE DD_DOMAINNAME='UNKOWN_000010_000000'"), "UNKOWN");
    EXPECT_EQ(One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='ZZ_NEGLEN'"),
              "CHAR_000005_000000");
    EXPECT_EQ(One("SELECT DD_DATATYPE FROM DD_DOMAIN WHERE DD_DOMAINNAME IN ('CHAR_000011_000000',"
                  "'SIGNED_000026_000003','DATE_000010_000000') ORDER BY DD_DOMAINNAME"),
              "S,D,N");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='EMPLID' ORDER BY "
                  "DD_LANGUAGE_ID"),
              QString::fromUtf8("Personalnummer,Employee ID"));
    EXPECT_EQ(One("SELECT LONG_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='EMPLID' AND DD_LANGUAGE_ID='E'"),
              "Identifies a person across every HR record.");

    // Records of type 0 only; physical names; texts in both languages.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME IN ('COMPANY_VW','DERIVED_HR','ADDRESS_SBR')"),
              "0");
    EXPECT_EQ(One("SELECT PHYSICAL_TABLENAME FROM DD_TABLE WHERE DD_TABLENAME IN ('JOB','PSOPRDEFN') ORDER BY 1"),
              "PSOPRDEFN,PS_JOB");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME='JOB' ORDER BY DD_LANGUAGE_ID"),
              QString::fromUtf8("Tätigkeitsdaten,Job Data"));

    // Sub-records in place, nested two deep, with consecutive positions.
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT FROM DD_FIELD WHERE DD_TABLENAME='ADDRESSES' ORDER BY POSIT"),
              "EMPLID:1,ADDRESS_TYPE:2,EFFDT:3,EFF_STATUS:4,ADDRESS1:5,ADDRESS2:6,CITY:7,POSTAL:8,COUNTRY:9,STATE:10");
    // A key field in two alternate indexes: one field, three items; descending key members.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='JOB' AND DD_FIELDNAME='EMPLID'"), "1");
    EXPECT_EQ(
        One("SELECT DD_INDEXNAME FROM DD_INDEXITEM WHERE DD_TABLENAME='JOB' AND DD_FIELDNAME='EMPLID' ORDER BY 1"),
        "PSAJOB,PSBJOB,PS_JOB");
    EXPECT_EQ(One("SELECT DESCENDING FROM DD_INDEXITEM WHERE DD_INDEXNAME='PS_JOB' AND DD_FIELDNAME IN "
                  "('EMPLID','EFFDT') ORDER BY POSIT"),
              "N,Y");
    // The sub-record's key members join the table's key; its alternate index is dropped.
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_INDEXITEM WHERE DD_INDEXNAME='PS_DISTRIB_LINE' ORDER BY POSIT"),
              "BUSINESS_UNIT,VOUCHER_ID,VOUCHER_LINE_NUM,DISTRIB_LINE_NUM");
    EXPECT_EQ(One("SELECT DD_INDEXNAME FROM DD_INDEX WHERE DD_TABLENAME='DISTRIB_LINE'"), "PS_DISTRIB_LINE");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEXITEM WHERE DD_TABLENAME='JOB' AND DD_FIELDNAME='AUDIT_STAMP'"), "0");
    // Only alternate indexes: an item-less primary key is added.
    EXPECT_EQ(One("SELECT DD_INDEXNAME || ':' || DD_INDEXTYPE FROM DD_INDEX WHERE DD_TABLENAME='AUDIT_JOB' ORDER BY 1"),
              "PSAAUDIT_JOB:I,PS_AUDIT_JOB:P");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEXITEM WHERE DD_INDEXNAME='PS_AUDIT_JOB'"), "0");
    // Required without key.
    EXPECT_EQ(One("SELECT KEY_FLAG || MANDATORY FROM DD_FIELD WHERE DD_TABLENAME='JOB' AND DD_FIELDNAME='EMPL_STATUS'"),
              "NY");

    // Sub-record cycles: logged with the record names and skipped; the fields after them follow.
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME='ZZ_ODD_TBL' ORDER BY POSIT"),
              "ZZ_ODDTYPE,ZZ_NEGLEN,COMMENTS,START_TIME,ZZ_SELF_FLD,ZZ_CYCLE_A_FLD,ZZ_CYCLE_B_FLD,ZZ_AFTER,VERSION");
    EXPECT_EQ(warnings.filter("sub-record cycle skipped: ZZ_ODD_TBL > ZZ_SELF_SBR > ZZ_SELF_SBR").size(), 1)
        << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.filter("sub-record cycle skipped: ZZ_ODD_TBL > ZZ_CYCLE_A_SBR > ZZ_CYCLE_B_SBR > ZZ_CYCLE_A_SBR")
                  .size(),
              1);

    // ERP relationships: language records, prompt tables (the view's replacement; own table on a non-key
    // field; another key name), parent records (the greater of two).
    auto parentsOf = [&](const char* child) {
        return One(QStringLiteral("SELECT DD_PARENT_TABLENAME FROM DD_RELATIONSHIP WHERE DD_ORIGIN='") +
                   TDD_ObjectOriginType_Enum::TypeToString(TDD_ObjectOriginType::dd_ObjectOrginType_ERP) +
                   "' AND DD_CHILD_TABLENAME='" + child + "' ORDER BY 1");
    };
    EXPECT_EQ(parentsOf("DEPT_TBL_LANG"), "DEPT_TBL");
    EXPECT_EQ(parentsOf("JOB"), "ACTION_TBL,ACTN_REASON_TBL,COMPANY_TBL,CURRENCY_CD_TBL,DEPT_TBL,EMPLOYMENT,"
                                "JOBCODE_TBL,LOCATION_TBL");
    EXPECT_EQ(parentsOf("DEPT_TBL"), "COMPANY_TBL,DEPT_TBL,LOCATION_TBL,PERSON,SETID_TBL");
    EXPECT_EQ(parentsOf("DISTRIB_LINE"), "DEPT_TBL,GL_ACCOUNT_TBL,VOUCHER_LINE");
    EXPECT_EQ(parentsOf("NAMES"), "PERSON");
    EXPECT_EQ(parentsOf("LOCATION_TBL"), "COUNTRY_TBL,SETID_TBL") << "its own language record gives no rule";
    EXPECT_EQ(One("SELECT I.DD_CHILD_FIELDNAME FROM DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON "
                  "R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE R.DD_CHILD_TABLENAME='DEPT_TBL' AND "
                  "R.DD_PARENT_TABLENAME='PERSON'"),
              "MANAGER_ID");

    // The application tree: a node per object owner with its tables, texts in both languages.
    EXPECT_EQ(One("SELECT TEMP_EXTRACT_INFO1 FROM DD_TREENODE WHERE DD_TREE_ID=1 AND DD_TREENODE_ID>1 ORDER BY 1"),
              "HAP,HGL,HHR,PPT");
    EXPECT_EQ(NodeDesc("HHR", "E"), "HHR / Human Resources");
    EXPECT_EQ(NodeDesc("HHR", "D"), "HHR / Personalwesen");
    EXPECT_EQ(NodeDesc("HAP", "D"), "HAP") << "no German text: the component id";
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_TABLE WHERE DD_TABLENAME IN ('PSOPRDEFN','ZZ_ODD_TBL')"), "0");
    EXPECT_EQ(
        One("SELECT N.TEMP_EXTRACT_INFO1 FROM DD_TREENODE_TABLE T JOIN DD_TREENODE N ON N.DD_TREE_ID=T.DD_TREE_ID "
            "AND N.DD_TREENODE_ID=T.DD_TREENODE_ID WHERE T.DD_TABLENAME='LEDGER'"),
        "HGL");
}

TEST_F(PSoftExtraction, ASecondExtractionGivesTheSameRepository)
{
    Extract();
    const QStringList first = Dump();
    Extract();
    EXPECT_GT(first.size(), 500);
    EXPECT_EQ(first, Dump());
}

// The row way (a server repository's, and the odd tables') and the set-based ways of a SQLite repository give
// the same repository row for row, the same sub-record warnings and the same relationship entries in the same
// order; on the sample and on a small generated source, each with odd rows: two fields under one field number,
// a key member whose first row is another index, alternate and custom indexes, a table with alternate indexes
// only, a prompt view replaced by its SQL table, a key field prompting its own table, values the one-statement
// load leaves to the row way (a tab after a field name, a USEEDIT that is no number, a prompt table after a
// blank, a blank index id), names longer than their columns, sub-records of every kind (nested, repeated,
// empty, missing, cyclic, nested too deep), language records and prompt tables that fail their rules, parent
// records. The row way reads ranges of three tables, so range ends fall next to views, sub-records and odd
// tables. On the sample a record whose name has a leading blank comes first in the table list but after the
// others once trimmed: the tables left to the row way are then read table by table, in both ways; on the
// generated source they are read by one statement.
TEST_F(PSoftExtraction, TheRowWayGivesTheSetBasedWaysRepository)
{
    QStringList odd = MixedFieldRows();
    odd << EditTableRows()
        << "INSERT INTO PSRECDEFN VALUES ('ZZ_PLAIN_TBL',0,' ',' ','PERSON','HHR',5,'Plain',NULL)"
        << "INSERT INTO PSRECDEFN VALUES ('ZZ_ALTONLY_TBL',0,' ',' ',' ','HHR',2,'Alternate only',NULL)"
        << "INSERT INTO PSRECDEFN VALUES ('ZZ_TAB_TBL',0,' ',' ',' ','HHR',2,'Odd values',NULL)"
        << "INSERT INTO PSRECDEFN VALUES ('ZZ_PROMPT_VW',1,' ',' ',' ','HHR',1,'Prompt view',NULL)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_PROMPT_VW','DEPTID',1,0,'DEPT_TBL',' ','N')"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_PLAIN_TBL','EMPLID',1,0,'ZZ_PLAIN_TBL',' ','N'),"
           "('ZZ_PLAIN_TBL','DEPTID',2,256,'ZZ_PROMPT_VW',' ','N'),('ZZ_PLAIN_TBL','COUNTRY',3,0,' ',' ','N'),"
           "('ZZ_PLAIN_TBL','CITY',3,1,' ',' ','N'),('ZZ_PLAIN_TBL','EFFDT',5,0,' ',' ','N')"
        << "INSERT INTO PSKEYDEFN VALUES ('ZZ_PLAIN_TBL','_',1,'EMPLID',1),('ZZ_PLAIN_TBL','_',2,'CITY',0),"
           "('ZZ_PLAIN_TBL','A',1,'DEPTID',0),('ZZ_PLAIN_TBL','A',2,'EFFDT',1),('ZZ_PLAIN_TBL','1',1,'EMPLID',1)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_ALTONLY_TBL','SETID',1,0,' ',' ','N'),"
           "('ZZ_ALTONLY_TBL','DEPTID',2,0,' ',' ','N')"
        << "INSERT INTO PSKEYDEFN VALUES ('ZZ_ALTONLY_TBL','B',1,'DEPTID',1),('ZZ_ALTONLY_TBL','B',2,'SETID',0)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_TAB_TBL','CITY'||char(9),1,'x',' PERSON',' ','N'),"
           "('ZZ_TAB_TBL','EMPLID',2,257,' ',' ','N')"
        << "INSERT INTO PSKEYDEFN VALUES ('ZZ_TAB_TBL',' ',1,'EMPLID',1),('ZZ_TAB_TBL','_',1,'EMPLID',1)"
        << "INSERT INTO PSRECDEFN VALUES ('ZZ_LONG_TBL',0,' ',' ',' ','HHR',2,'Long names',NULL)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_LONG_TBL','EMPLID',1,1,printf('ZZ_%.80c','P'),' ','N'),"
           "('ZZ_LONG_TBL',printf('ZZ_%.80c','F'),2,0,' ',' ','N')"
        << "INSERT INTO PSRECDEFN VALUES ('ZZ_LANGA_TBL',0,' ','ZZ_EMPTY_LNG',' ','HHR',1,'Lang A',NULL),"
           "('ZZ_EMPTY_LNG',0,' ',' ',' ','HHR',0,'No fields',NULL),"
           "('ZZ_LANGB_TBL',0,' ','ZZ_KEYLESS_LNG',' ','HHR',1,'Lang B',NULL),"
           "('ZZ_KEYLESS_LNG',0,' ',' ',' ','HHR',1,'No key field',NULL)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_LANGA_TBL','EMPLID',1,1,' ',' ','N'),"
           "('ZZ_LANGB_TBL','EMPLID',1,1,' ',' ','N'),('ZZ_KEYLESS_LNG','DESCR',1,0,' ',' ','N')"
        << "INSERT INTO PSRECDEFN VALUES ('ZZ_PA_TBL',0,' ',' ','PERSON','HHR',2,'Parent A',NULL),"
           "('ZZ_PB_SBR',3,' ',' ','SETID_TBL',' ',1,'Parent B',NULL),"
           "('ZZ_PC_TBL',0,' ',' ','PERSON','HHR',1,'Parent C',NULL),"
           "('ZZ_PD_TBL',0,' ',' ','PERSON','HHR',2,'Parent D',NULL)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_PA_TBL','EMPLID',1,1,' ',' ','N'),"
           "('ZZ_PA_TBL','ZZ_PB_SBR',2,0,' ',' ','Y'),('ZZ_PB_SBR','SETID',1,1,' ',' ','N'),"
           "('ZZ_PC_TBL','EMPLID',1,1,'PERSON',' ','N'),('ZZ_PD_TBL','DEPTID',1,1,'DEPT_TBL',' ','N'),"
           "('ZZ_PD_TBL','EMPLID',2,0,' ',' ','N')";
    const QStringList blankName{"INSERT INTO PSRECDEFN VALUES (' ZZ_BLANK_TBL',0,' ',' ',' ','HHR',2,'Blank',NULL)",
                                "INSERT INTO PSRECFIELD VALUES ('ZZ_BLANK_TBL','EMPLID',1,1,' ',' ','N'),"
                                "('ZZ_BLANK_TBL','CITY',2,0,' ',' ','N')"};
    auto subRecordWarnings = [](const TExtractorPSoft& e) {
        QStringList w = Entries(e, R::ltrWarning).filter("sub-record");
        w.sort();
        return w;
    };
    const QString indexes = QStringLiteral("SELECT GROUP_CONCAT(name, ' ') FROM (SELECT name FROM sqlite_master WHERE "
                                           "type='index' AND tbl_name IN ('DD_FIELD','DD_INDEX','DD_INDEXITEM') "
                                           "ORDER BY name)");
    int repo = 0;
    for (const bool generated : {false, true}) {
        SCOPED_TRACE(generated ? "generated source" : "sample");
        dm->DBRepoClose();
        if (generated) {
            dm->dbSource().Close();
            psoftsource::SyntheticSize size;
            size.Records = 300;
            size.RecordFields = 3000;
            size.Fields = 3000;
            psoftsource::GenerateSynthetic(dir.filePath("src.sqlite").toStdString(), size);
            ExecSource(odd.join(u';'));
        } else {
            FreshSource();
            ExecSource((odd + blankName).join(u';'));
        }
        QStringList dumps[2], warnings[2], relationships[2];
        for (const bool rowWay : {false, true}) {
            SCOPED_TRACE(rowWay ? "row way" : "set-based ways");
            NewRepository(dir.filePath(QStringLiteral("repo-ways-%1.sqlite").arg(++repo)));
            const QString tempCache = One("PRAGMA temp.cache_size");
            const QString mainCache = One("PRAGMA main.cache_size");
            const QString indexesBefore = One(indexes);
            auto e = NewExtractor();
            e->SetRowWay(rowWay);
            if (rowWay)
                e->ExtractorSteps().GetStepByClass<TPSExtractorStep_Field>()->SetTablesPerRange(3);
            ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
            const QStringList info = Entries(*e, R::ltrInfo);
            // The load enlarges the temporary store's cache while it runs, the indexes dropped for the step are
            // built again with a small main cache, and the connection gets both sizes back.
            EXPECT_EQ(One("PRAGMA temp.cache_size"), tempCache);
            EXPECT_EQ(One("PRAGMA main.cache_size"), mainCache);
            EXPECT_NE(mainCache, "-8192");
            EXPECT_EQ(One(indexes), indexesBefore);
            EXPECT_TRUE(indexesBefore.contains("XIE1DD_FIELD")) << indexesBefore.toStdString();
            const QStringList loadedLog = info.filter("tables loaded in one statement");
            if (rowWay) {
                EXPECT_TRUE(loadedLog.isEmpty());
                // A name with a leading blank stands first in the source's order but not once trimmed: a range
                // bounded by it would pass over the tables between, so the tables are read one by one.
                EXPECT_EQ(info.filter("read by ranges of 3 tables").size(), generated ? 1 : 0);
            } else {
                // The plain tables by statement; the mixed, the odd and every table with sub-records by the
                // row way.
                ASSERT_EQ(loadedLog.size(), 1);
                const QRegularExpressionMatch counts =
                    QRegularExpression("(\\d+) of (\\d+) tables loaded in one statement, (\\d+) left")
                        .match(loadedLog.first());
                ASSERT_TRUE(counts.hasMatch()) << loadedLog.first().toStdString();
                EXPECT_GE(counts.captured(1).toInt(), 3);
                EXPECT_GE(counts.captured(3).toInt(), 3);
                EXPECT_EQ(info.filter("left to the row way read in one statement").size(), generated ? 1 : 0);
            }
            // The odd rows reached the repository: two fields under one number in name order, the repeated
            // sub-record fields written once, nothing from the empty and the missing sub-record.
            if (!generated) {
                EXPECT_EQ(One("SELECT GROUP_CONCAT(DD_FIELDNAME, ',') FROM (SELECT DD_FIELDNAME FROM DD_FIELD WHERE "
                              "DD_TABLENAME='ZZ_MIX_TBL' AND POSIT<=4 ORDER BY POSIT)"),
                          "DEPTID,EMPLID,SETID,ADDRESS1");
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='ZZ_BLANK_TBL'"), "2");
            }
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='ZZ_MIX_TBL' AND DD_FIELDNAME='CITY'"),
                      "1");
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='ZZ_EMPTY_TBL'"), "0");
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='ZZ_TAB_TBL' AND DD_FIELDNAME='CITY'"),
                      "1");
            EXPECT_EQ(
                One("SELECT GROUP_CONCAT(X, ' ') FROM (SELECT DD_INDEXNAME||':'||POSIT||':'||DD_FIELDNAME||':'||"
                    "DESCENDING AS X FROM DD_INDEXITEM WHERE DD_TABLENAME='ZZ_PLAIN_TBL' ORDER BY 1)"),
                "PS1ZZ_PLAIN_TBL:1:EMPLID:N PSAZZ_PLAIN_TBL:2:DEPTID:Y PSAZZ_PLAIN_TBL:3:EFFDT:N "
                "PS_ZZ_PLAIN_TBL:1:EMPLID:N PS_ZZ_PLAIN_TBL:2:CITY:Y");
            EXPECT_EQ(One("SELECT GROUP_CONCAT(X, ' ') FROM (SELECT DD_INDEXNAME||':'||DD_INDEXTYPE AS X FROM "
                          "DD_INDEX WHERE DD_TABLENAME='ZZ_ALTONLY_TBL' ORDER BY 1)"),
                      "PSBZZ_ALTONLY_TBL:I PS_ZZ_ALTONLY_TBL:P");
            dumps[rowWay] = talvex::test::RepositoryDump(dm->dbRepo());
            warnings[rowWay] = subRecordWarnings(*e);
            relationships[rowWay] = RelationshipLog(*e);
            EXPECT_EQ(warnings[rowWay].filter("ZZ_MIX_TBL > ZZ_ADDR2_SBR > ZZ_CYCLE_B_SBR > ZZ_CYCLE_A_SBR > "
                                              "ZZ_CYCLE_B_SBR")
                          .size(),
                      generated ? 0 : 1)
                << warnings[rowWay].join('\n').toStdString();
            // The rules of the dictionary: the edit table's four prompt tables in its field names' order (one
            // relationship, to the mixed table, and three that fail), a language record without fields, one
            // without the key field, parent records (the greater name of a sub-record's key field counts; a key
            // field prompting its parent and a parent named by no key field give none).
            EXPECT_EQ(info.filter(QRegularExpression("^No of edit table rules loaded: [1-9]")).size(), 1);
            EXPECT_EQ(info.filter(QRegularExpression("^No of parent record rules loaded: [1-9]")).size(), 1);
            EXPECT_EQ(
                relationships[rowWay].filter(QRegularExpression("ZZ_EMPTY_LNG.* Child-Table does not exist")).size(),
                1);
            EXPECT_EQ(relationships[rowWay]
                          .filter(QRegularExpression("ZZ_KEYLESS_LNG.* Child-Field 'EMPLID' does not exist"))
                          .size(),
                      1);
            if (!generated) {
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME='ZZ_EDIT_TBL'"), "1");
                EXPECT_GE(relationships[rowWay].filter("ZZ_EDIT_TBL").size(), 3)
                    << relationships[rowWay].join('\n').toStdString();
                EXPECT_GT(relationships[rowWay].filter("insert of relationship failed").size(), 0);
                EXPECT_EQ(One("SELECT GROUP_CONCAT(X, ' ') FROM (SELECT DD_CHILD_TABLENAME||'>'||DD_PARENT_TABLENAME "
                              "AS X FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME IN ('ZZ_PA_TBL','ZZ_PC_TBL',"
                              "'ZZ_PD_TBL') ORDER BY 1)"),
                          "ZZ_PA_TBL>SETID_TBL ZZ_PC_TBL>PERSON ZZ_PD_TBL>DEPT_TBL");
            }
            dm->DBRepoClose();
        }
        EXPECT_GT(dumps[false].size(), generated ? 3000 : 1000);
        EXPECT_TRUE(dumps[false] == dumps[true]) << Difference(dumps[false], dumps[true]);
        EXPECT_TRUE(warnings[false] == warnings[true]) << Difference(warnings[false], warnings[true]);
        EXPECT_TRUE(relationships[false] == relationships[true])
            << Difference(relationships[false], relationships[true]);
    }
}

// The fields step writes each field with its data element's domain, by statement and by rows, exactly as the
// domain sync that follows would (a field without data element, or one whose element differs only in case,
// gets none): the sync then changes no row.
TEST_F(PSoftExtraction, FieldsWrittenWithTheirDomainsLeaveTheDomainSyncNothingToChange)
{
    QStringList sql = MixedFieldRows();
    sql << "INSERT INTO PSRECDEFN VALUES ('ZZ_DOM_TBL',0,' ',' ',' ','HHR',3,'Domains',NULL)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_DOM_TBL','EMPLID',1,0,' ',' ','N'),"
           "('ZZ_DOM_TBL','emplid',2,0,' ',' ','N'),('ZZ_DOM_TBL','ZZ_NODE_FLD',3,0,' ',' ','N')";
    ExecSource(sql.join(u';'));
    const QString fieldRows = QStringLiteral("SELECT rowid, * FROM DD_FIELD ORDER BY rowid");
    for (const bool rowWay : {false, true}) {
        SCOPED_TRACE(rowWay ? "row way" : "one statement");
        ASSERT_NO_FATAL_FAILURE(RunUntilDomainSync(rowWay, QStringLiteral("repo-domains-%1.sqlite").arg(rowWay)));
        const QStringList fields = Rows(fieldRows);
        EXPECT_GT(fields.size(), 100);
        EXPECT_EQ(One("SELECT GROUP_CONCAT(D, ' ') FROM (SELECT IFNULL(DD_DOMAINNAME, '-') AS D FROM DD_FIELD "
                      "WHERE DD_TABLENAME='ZZ_DOM_TBL' ORDER BY POSIT)"),
                  "CHAR_000011_000000 - -");
        // A table the row way writes (it has sub-records).
        EXPECT_EQ(One("SELECT DD_DOMAINNAME FROM DD_FIELD WHERE DD_TABLENAME='ZZ_MIX_TBL' AND DD_FIELDNAME='CITY'"),
                  One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='CITY'"));
        EXPECT_FALSE(One("SELECT DD_DOMAINNAME FROM DD_FIELD WHERE DD_TABLENAME='ZZ_MIX_TBL' AND "
                         "DD_FIELDNAME='CITY'").isEmpty());
        TRepoCleanUp(nullptr, rowWay).Execute(TRepoCleanUpMode::repoCleanUpMode_Sync_Field_DD_DomainName);
        EXPECT_EQ(Rows(fieldRows), fields);
    }
}

// After the fields step a field keeps its prompt table only when that is a table of the repository and not
// its own table on a key field, and its parent record only when that is a table of the repository; by
// statement and by rows alike.
TEST_F(PSoftExtraction, FieldsKeepOnlyPromptTablesAndParentRecordsThatAreTables)
{
    QStringList sql = MixedFieldRows();
    sql << "INSERT INTO PSRECDEFN VALUES ('ZZ_PARENTS_TBL',0,' ',' ','PERSON','HHR',4,'Parents',NULL),"
           "('ZZ_ORPHAN_TBL',0,' ',' ','ZZ_NO_REC','HHR',2,'Orphan',NULL)"
        << "INSERT INTO PSRECFIELD VALUES ('ZZ_PARENTS_TBL','EMPLID',1,1,'ZZ_PARENTS_TBL',' ','N'),"
           "('ZZ_PARENTS_TBL','DEPTID',2,0,'ZZ_PARENTS_TBL',' ','N'),('ZZ_PARENTS_TBL','CITY',3,0,'ZZ_NO_REC',' ','N'),"
           "('ZZ_PARENTS_TBL','COUNTRY',4,0,'PERSON',' ','N'),('ZZ_ORPHAN_TBL','EMPLID',1,0,'PERSON',' ','N'),"
           "('ZZ_ORPHAN_TBL','CITY',2,1,'ZZ_ORPHAN_TBL',' ','N')";
    ExecSource(sql.join(u';'));
    for (const bool rowWay : {false, true}) {
        SCOPED_TRACE(rowWay ? "row way" : "one statement");
        // The one-statement load writes the final values itself (the clean-up after the step passes its rows
        // over), the row way leaves them to that clean-up.
        ASSERT_NO_FATAL_FAILURE(RunUntilDomainSync(rowWay, QStringLiteral("repo-prompts-%1.sqlite").arg(rowWay)));
        EXPECT_EQ(One("SELECT GROUP_CONCAT(X, ' ') FROM (SELECT DD_TABLENAME||'.'||DD_FIELDNAME||':'||"
                      "IFNULL(TEMP_EXTRACT_INFO1,'-')||':'||IFNULL(TEMP_EXTRACT_INFO2,'-') AS X FROM DD_FIELD WHERE "
                      "DD_TABLENAME IN ('ZZ_PARENTS_TBL','ZZ_ORPHAN_TBL') ORDER BY 1)")
                      .toStdString(),
                  "ZZ_ORPHAN_TBL.CITY:-:- ZZ_ORPHAN_TBL.EMPLID:PERSON:- ZZ_PARENTS_TBL.CITY:-:PERSON "
                  "ZZ_PARENTS_TBL.COUNTRY:PERSON:PERSON ZZ_PARENTS_TBL.DEPTID:ZZ_PARENTS_TBL:PERSON "
                  "ZZ_PARENTS_TBL.EMPLID:-:PERSON");
    }
}

// A run stopped inside the fields step and restarted from that step gives the full run's repository row for
// row: with the fields loaded in one statement, with a statement load that fails (its work table name taken)
// and leaves every table to the row way, and with a source that cannot be attached (its name taken).
TEST_F(PSoftExtraction, ARunStoppedInTheFieldsStepAndRestartedFromItGivesTheFullRunsRepository)
{
    ExecSource(MixedFieldRows().join(u';'));
    Extract();
    const QStringList full = Dump();
    const int fullFields = One("SELECT COUNT(*) FROM DD_FIELD").toInt();
    struct Case
    {
        const char* name;
        const char* takeName;
        const char* giveBack;
        const char* logged;
    } cases[] = {
        {"in one statement", "", "", "tables loaded in one statement"},
        {"statement load fails", "CREATE TEMP VIEW talvex_ps_tables AS SELECT 1 AS T", "DROP VIEW temp.talvex_ps_tables",
         "The fields cannot be loaded in one statement; they are moved one by one"},
        {"source not attached", "ATTACH DATABASE ':memory:' AS talvex_psource", "DETACH DATABASE talvex_psource",
         "The source cannot be read in the repository; the fields are moved one by one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TExtractorPSoftStoppedInFields stopped;
            stopped.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
            EXPECT_FALSE(Run(stopped));
            EXPECT_EQ(Entries(stopped, R::ltrError).filter("stopped after the step: Fields and  Indices").size(), 1)
                << Entries(stopped, R::ltrError).join('\n').toStdString();
        }
        const int stoppedFields = One("SELECT COUNT(*) FROM DD_FIELD").toInt();
        EXPECT_GT(stoppedFields, 0);
        EXPECT_LT(stoppedFields, fullFields);

        if (*c.takeName)
            talvex::test::ExecSQL(dm->dbRepo(), QLatin1String(c.takeName));
        auto e = NewExtractor();
        TExtractorStepList& steps = e->ExtractorSteps();
        steps.SelectForRestartFromStep(steps.GetStepByClass<TPSExtractorStep_Field>());
        EXPECT_FALSE(steps.GetStepByClass<TPSExtractorStep_Table>()->Selected());
        QString err;
        ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
        EXPECT_EQ(e->ExtractorDDPopulationRestartFrom(), TExtractorDDArea::ext_dd_field);
        {
            ScriptedMessageBoxes boxes{mrYes};
            EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
            EXPECT_EQ(boxes.Shown().size(), 1u) << "the restart question";
        }
        if (*c.giveBack)
            talvex::test::ExecSQL(dm->dbRepo(), QLatin1String(c.giveBack));
        EXPECT_EQ(Entries(*e, R::ltrInfo).filter(QLatin1String(c.logged)).size(), 1)
            << Entries(*e, R::ltrInfo).join('\n').toStdString();
        EXPECT_EQ(Dump(), full);
    }
}

// A run killed in the fields step right after it dropped the secondary indexes of its three tables for the
// load (the process dies; nothing of the step's own error path runs): the repository still has every index,
// and a restart from the step gives the full run's repository.
TEST_F(PSoftExtraction, ARunKilledInTheFieldsStepLeavesTheIndexesAndARestartGivesTheFullRepository)
{
    Extract();
    const QStringList full = Dump();
    const QString indexes = "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name IN ('DD_FIELD','DD_INDEX',"
                            "'DD_INDEXITEM') ORDER BY 1";
    const QStringList before = Rows(indexes);
    ASSERT_TRUE(before.contains("XIE1DD_FIELD") && before.contains("XIE2DD_FIELD")) << before.join(',').toStdString();
    const QString section = TalvexRepoSetting->IniFileSectionName;
    const bool killed = talvex::test::KilledInChild([](const std::function<void()>& AKill) {
        auto e = NewExtractor();
        e->ExtractorSteps().SelectForRestartFromStep(e->ExtractorSteps().GetStepByClass<TPSExtractorStep_Field>());
        bool dropped = false;
        e->LogTreeMessageList().OnAddLogMessage = [&](TLogTreeMessageKW* AMessage, bool) {
            if (dropped)
                AKill();
            dropped = AMessage->LogTitle() == QLatin1String("Drop Indexes");
        };
        Run(*e);
    });
    ASSERT_TRUE(killed) << "the run never came past the drop of the indexes";
    dm->DBRepoClose();
    talvex::test::OpenRepository(*dm, section);
    EXPECT_EQ(Rows(indexes).join(',').toStdString(), before.join(',').toStdString());
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_SETTING WHERE DD_SETTING_TYPE='EXTRACTEND'").toStdString(), "0")
        << "the killed run left the repository marked as extracting";

    auto e = NewExtractor();
    e->ExtractorSteps().SelectForRestartFromStep(e->ExtractorSteps().GetStepByClass<TPSExtractorStep_Field>());
    QString err;
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    {
        ScriptedMessageBoxes boxes{mrYes};
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(boxes.Shown().size(), 1u) << "the restart question";
    }
    EXPECT_EQ(Rows(indexes).join(',').toStdString(), before.join(',').toStdString());
    EXPECT_EQ(Dump(), full);
}

TEST_F(PSoftExtraction, TheThreeKindsOfTranslateTable)
{
    struct Case
    {
        const char* sourceChange;
        const char* found;
        const char* english;
        const char* german;
    } cases[] = {
        {"", "PSXLATITEMLANG", "HHR / Human Resources", "HHR / Personalwesen"},
        // Before PeopleTools 8.4 every language's text is in XLATTABLE, the base language's too.
        {"DROP TABLE PSXLATITEMLANG; DROP TABLE PSXLATITEM; CREATE TABLE XLATTABLE (FIELDNAME VARCHAR(18), "
         "LANGUAGE_CD VARCHAR(3), FIELDVALUE VARCHAR(4), EFFDT DATE, XLATLONGNAME VARCHAR(30)); "
         "INSERT INTO XLATTABLE VALUES ('OBJECTOWNERID','ENG','HHR','1900-01-01','Human Resources (old)'); "
         "INSERT INTO XLATTABLE VALUES ('OBJECTOWNERID','GER','HHR','1900-01-01','Personal (alt)')",
         "XLATTABLE", "HHR / Human Resources (old)", "HHR / Personal (alt)"},
        // Without a language table every language gets the base text.
        {"DROP TABLE PSXLATITEMLANG", "PSXLATITEM", "HHR / Human Resources", "HHR / Human Resources"},
    };
    for (const Case& c : cases) {
        FreshSource();
        if (*c.sourceChange)
            ExecSource(QLatin1String(c.sourceChange));
        TExtractorPSoftUntilTree e0;
        TExtractorPSoft* e = &e0;
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        ASSERT_TRUE(Run(*e)) << c.found << Entries(*e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(Entries(*e, R::ltrInfo)
                      .filter(QStringLiteral("language dependent text tables ") + c.found + " found!")
                      .size(),
                  1)
            << c.found;
        EXPECT_EQ(NodeDesc("HHR", "E"), QLatin1String(c.english)) << c.found;
        EXPECT_EQ(NodeDesc("HHR", "D"), QLatin1String(c.german)) << c.found;
    }
    // None of the three: the run stops in the check.
    FreshSource();
    ExecSource("DROP TABLE PSXLATITEMLANG; DROP TABLE PSXLATITEM");
    TExtractorPSoftUntilTree e0;
    TExtractorPSoft* e = &e0;
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    EXPECT_FALSE(Run(*e));
    EXPECT_EQ(Entries(*e, R::ltrError).filter("does not contain any of the XLAT Tables").size(), 1)
        << Entries(*e, R::ltrError).join('\n').toStdString();
}

TEST_F(PSoftExtraction, BadSourcesStopWithTheirTextAndKeepWhatWasExtracted)
{
    Extract();
    const QString tables = One("SELECT COUNT(*) FROM DD_TABLE");
    struct Case
    {
        const char* sourceChange;
        const char* languages;
        const char* error;
    } cases[] = {
        {"DROP TABLE PSRECDEFNLANG; DROP TABLE PSRECDEFN", "E#;D;", " Repository not found!"},
        // French has four labels: not installed.
        {"", "E#;D;F;", "the your selected language 'F' (Source System = 'FRA')"},
        {"DELETE FROM PSDBFLDLABLLANG", "E#;D;", "exactly one language (= default language)!"},
    };
    for (const Case& c : cases) {
        FreshSource();
        if (*c.sourceChange)
            ExecSource(QLatin1String(c.sourceChange));
        auto e = NewExtractor(c.languages);
        EXPECT_FALSE(Run(*e)) << c.error;
        EXPECT_EQ(Entries(*e, R::ltrError).filter(QLatin1String(c.error)).size(), 1)
            << Entries(*e, R::ltrError).join('\n').toStdString();
        // The check runs before the repository is emptied: what an earlier run extracted stays.
        EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), tables) << c.error;
    }
    // A missing table or column later on stops the run in the step that reads it, naming it.
    struct Later
    {
        const char* sourceChange;
        const char* name;
    } later[] = {{"DROP TABLE PSKEYDEFN", "PSKEYDEFN"},
                 {"ALTER TABLE PSDBFIELD DROP COLUMN DECIMALPOS", "DECIMALPOS"},
                 {"ALTER TABLE PSRECDEFN DROP COLUMN RELLANGRECNAME", "RELLANGRECNAME"}};
    for (const Later& c : later) {
        FreshSource();
        ExecSource(QLatin1String(c.sourceChange));
        auto e = NewExtractor();
        EXPECT_FALSE(Run(*e)) << c.name;
        EXPECT_FALSE(Entries(*e, R::ltrError).filter(QLatin1String(c.name)).isEmpty())
            << Entries(*e, R::ltrError).join('\n').toStdString();
    }
}

TEST_F(PSoftExtraction, OneLanguageAndSubRecordsNestedTooDeep)
{
    // A table embedding a chain of 18 sub-records, each with one field: 16 levels are expanded, the rest is
    // logged and skipped.
    QStringList sql{"INSERT INTO PSRECDEFN VALUES ('ZZ_DEEP_TBL',0,' ',' ',' ',' ',1,'Deep',NULL)",
                    "INSERT INTO PSRECFIELD VALUES ('ZZ_DEEP_TBL','ZZ_D01',1,0,' ',' ','Y')"};
    sql << SubRecordChain(18);
    ExecSource(sql.join(u';'));
    auto e = NewExtractor("E#;");
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(Entries(*e, R::ltrInfo).filter("only the default language found in the repository").size(), 2);
    EXPECT_EQ(One("SELECT DISTINCT DD_LANGUAGE_ID FROM DD_TABLE_DESC"), "E");
    EXPECT_EQ(One("SELECT COUNT(*) || ':' || MIN(DD_FIELDNAME) || ':' || MAX(DD_FIELDNAME) || ':' || MAX(POSIT) FROM "
                  "DD_FIELD WHERE DD_TABLENAME='ZZ_DEEP_TBL'"),
              "16:ZZ_DF01:ZZ_DF16:16");
    const QStringList warnings = Entries(*e, R::ltrWarning).filter("nested deeper than 16 levels skipped");
    ASSERT_EQ(warnings.size(), 1) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains("ZZ_DEEP_TBL > ZZ_D01 > ZZ_D02")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("ZZ_D16 > ZZ_D17")) << warnings[0].toStdString();
}

TEST_F(PSoftExtraction, TestRunOpensEveryStatementAndWritesNothing)
{
    auto e = NewExtractor();
    QString err;
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e->RunTest()) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE"), "0");
}

TEST_F(PSoftExtraction, ThePeopleSoftDemoIsFilledFromItsSampleOnFirstOpening)
{
    dm->DBRepoClose();
    NewRepository(QString::fromLatin1(PSoftDemoRepositoryName), dir.filePath("psdemo.sqlite"));
    ASSERT_TRUE(DemoRepositoryNeedsFilling());
    ScriptedMessageBoxes boxes;
    QString err;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME='PERSON' ORDER BY DD_LANGUAGE_ID"),
              "Person,Person");
    EXPECT_EQ(One("SELECT DD_LANGUAGE_ID FROM DD_LANGUAGE ORDER BY 1"), "D,E");
    EXPECT_NE(One("SELECT COUNT(*) FROM DD_RELATIONSHIP"), "0");
    // The application tree speaks of PeopleSoft's object owners.
    EXPECT_EQ(One("SELECT DISTINCT SHORT_DESC || '/' || DESC_SUFFIX FROM DD_TREENODECLASS_DESC"),
              "Object Owner/Object Owner");
    // The open repository knows its two languages at once, so the lists show each table once.
    EXPECT_TRUE(TalvexRepoSetting->RepoMoreThanOneLanguage());
}

TEST_F(PSoftExtraction, TheExtractionWizardTestsThenExtractsTheSample)
{
    const talvex::test::NewExtractLogs logs;
    std::unique_ptr<TfrmExtractWizard> w;
    ASSERT_NO_FATAL_FAILURE(talvex::test::OpenExtractWizardAtLanguages<TExtractorPSoft>(w, 24));
    talvex::test::ChooseWizardLanguages(*w, {"E", "D"});
    ASSERT_NO_FATAL_FAILURE(talvex::test::WizardTestsThenExtracts(*w, *dm));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "31");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME='JOB' AND DD_LANGUAGE_ID='D'"),
              QString::fromUtf8("Tätigkeitsdaten"));
}
