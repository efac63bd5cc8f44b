// The Siebel extractor: its naming rules and step list, and whole runs from the sample Siebel source (a copy
// of bin/Samples/SiebelSample.db) into a new SQLite repository: spot checks of domains and list-of-values
// values, fields, keys, indexes, relationships, business components as views, the two application trees,
// a second run, a restart from the index step, a test run and bad sources.
#include "siebel/ExtractSiebel.h"
#include "DemoRepository.h"
#include "ExtractBaseGenericSteps.h"
#include "../ExtractionFixture.h"
#include "../ExtractWizardRun.h"
#include "cleanup/RepoCleanUp.h"
#include "windows/fExtractWizard.h"

#include "ScriptedDialogs.h"
#include "SiebelSourceGenerator.h"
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
using S = TSiebelExtractorStep_SQLMoveBase;

namespace {

// Ends the run where the reorganisation after the extraction would start (the step stays selected).
class TExtractorSiebelUntilReorganisation : public TExtractorSiebel
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSiebel::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TExtractorStep_ReorgAfterExtract*>(AStep))
            AContinue = false;
    }
};

// Runs from the step of that caption (a restart) and ends after it.
class TExtractorSiebelOneStep : public TExtractorSiebel
{
public:
    explicit TExtractorSiebelOneStep(const QString& AStep)
    {
        for (int i = 0; i < ExtractorSteps().ExtractorStepsCount(); ++i)
            if (ExtractorSteps().ExtractorSteps(i)->DescriptionText() == AStep)
                FStep = ExtractorSteps().ExtractorSteps(i);
        if (FStep)
            ExtractorSteps().SelectForRestartFromStep(FStep);
    }
    TExtractorStepBase* Step() const { return FStep; }
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSiebel::BeforeStep(AStep, AContinue);
        AContinue = AContinue && !FPast;
        FPast = FPast || AStep == FStep;
    }

private:
    TExtractorStepBase* FStep = nullptr;
    bool FPast = false;
};

class SiebelExtraction : public talvex::test::SampleSourceTest
{
protected:
    void SetUp() override
    {
        RegisterExtractSiebelClasses();
        SetUpSample(TERPType::ERPTypeSiebel, QStringLiteral("Siebel Repo"), QStringLiteral(TALVEX_SIEBEL_SAMPLE_DB),
                    QStringLiteral("SBLSRC"),
                    [](TTalvexRepoSetting& s) { s.SourceSiebelRepositoryName = "1-1 | Siebel Repository"; });
    }
    static std::unique_ptr<TExtractorSiebel> NewExtractor(const char* ALanguages = "E#;")
    {
        auto e = std::make_unique<TExtractorSiebel>();
        e->ExtractLanguages().ApplySelectionSettingStr(QLatin1String(ALanguages));
        return e;
    }
    static bool Run(TExtractorSiebel& e)
    {
        QString err;
        EXPECT_TRUE(e.ExtractLanguagesCheck(err)) << err.toStdString();
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes({mrYes});
        return e.RunExtract();
    }
    // A whole run of a new extractor, which must succeed.
    void Extract()
    {
        auto e = NewExtractor();
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    static QStringList Entries(const TExtractorBase& e, R AAtLeast) { return talvex::test::LogEntries(e, AAtLeast); }
    // The tree's nodes of a class by their descriptions, in node order.
    QString Nodes(int ATree, int AClass) const
    {
        return One(QStringLiteral("SELECT D.SHORT_DESC FROM DD_TREENODE N JOIN DD_TREENODE_DESC D ON "
                                  "D.DD_TREE_ID=N.DD_TREE_ID AND D.DD_TREENODE_ID=N.DD_TREENODE_ID WHERE N.DD_TREE_ID=%1 "
                                  "AND N.DD_TREENODECLASS_ID=%2 AND N.DD_TREENODE_ID>1 ORDER BY N.DD_TREENODE_ID")
                       .arg(ATree)
                       .arg(AClass));
    }
    // The children of the node described so, by their descriptions, in name order.
    QString Children(int ATree, const QString& AParent) const
    {
        return One(QStringLiteral("SELECT C.SHORT_DESC FROM DD_TREESTRUCT S JOIN DD_TREENODE_DESC P ON "
                                  "P.DD_TREE_ID=S.DD_TREE_ID AND P.DD_TREENODE_ID=S.DD_PARENTNODE_ID JOIN "
                                  "DD_TREENODE_DESC C ON C.DD_TREE_ID=S.DD_TREE_ID AND C.DD_TREENODE_ID=S.DD_CHILDNODE_ID "
                                  "WHERE S.DD_TREE_ID=%1 AND P.SHORT_DESC='%2' ORDER BY 1")
                       .arg(ATree)
                       .arg(AParent));
    }
    QString NodeViews(int ATree, const QString& ANode) const
    {
        return One(QStringLiteral("SELECT V.DD_VIEWNAME FROM DD_TREENODE_VIEW V JOIN DD_TREENODE_DESC D ON "
                                  "D.DD_TREE_ID=V.DD_TREE_ID AND D.DD_TREENODE_ID=V.DD_TREENODE_ID WHERE V.DD_TREE_ID=%1 "
                                  "AND D.SHORT_DESC='%2' ORDER BY 1")
                       .arg(ATree)
                       .arg(ANode));
    }
    QStringList Dump() const
    {
        return TablesDump({"DD_LANGUAGE",          "DD_DOMAIN",     "DD_DOMAINVALUE",   "DD_DOMAINVALUE_DESC",
                           "DD_DATAELEMENT",       "DD_TABLE",      "DD_TABLE_DESC",    "DD_FIELD",
                           "DD_FIELD_DESC",        "DD_INDEX",      "DD_INDEXITEM",     "DD_RELATIONSHIP",
                           "DD_RELATIONSHIPITEM",  "DD_VIEW",       "DD_VIEW_DESC",     "DD_VIEWFIELD",
                           "DD_VIEWFIELD_DESC",    "DD_TREE",       "DD_TREE_DESC",     "DD_TREENODE",
                           "DD_TREENODE_DESC",     "DD_TREESTRUCT", "DD_TREENODE_VIEW", "DD_TREENODECLASS",
                           "DD_TREENODECLASS_DESC"});
    }
};

} // namespace

// ---- Naming rules -----------------------------------------------------------------------------------

TEST(SiebelNaming, TypeNamesAndLengths)
{
    struct Case
    {
        const char *lov, *type;
        int decimals, length;
        const char* name;
    } cases[] = {{"", "V", 0, 30, "V_000030"},
                 {"ACCOUNT_STATUS", "V", 0, 30, "ACCOUNT_STATUS_V_000030"},
                 {"", "N", 7, 22, "N_000022_000007"},
                 {"", "N", -2, -10, "N_000010_000002"}};
    for (const Case& c : cases)
        EXPECT_EQ(S::SiebelTypeName(QLatin1String(c.lov), QLatin1String(c.type), c.decimals, c.length),
                  QLatin1String(c.name));
    EXPECT_EQ(S::SiebelTypeLength("N", 22, 0), 10);
    EXPECT_EQ(S::SiebelTypeLength("N", 22, 7), 22);
    EXPECT_EQ(S::SiebelTypeLength("V", 5, 0), 5);
    EXPECT_TRUE(S::IsSiebelNumber10Name("N_000010"));
    EXPECT_FALSE(S::IsSiebelNumber10Name("X_N_000010"));
    EXPECT_EQ(S::SiebelGenericName("DTYPE_ID"), "<GENERIC_SIEBEL_DTYPE_ID>");
    EXPECT_EQ(S::SiebelInactiveAnd("T"), " AND T.INACTIVE_FLG = 'N' ");
    EXPECT_EQ(S::SiebelActiveAnd(), " AND ACTIVE_FLG = 'Y' ");
    const QStringList types = S::SiebelDataTypes(false);
    ASSERT_EQ(types.size(), 13);
    EXPECT_EQ(types[5], "DTYPE_ID;Application-generated key;V;10;0");
    EXPECT_EQ(S::SiebelDataTypes(true).last(), "DTYPE_UNKNOWN");
}

TEST(SiebelNaming, ObjectNamesStayWithinTheirLimit)
{
    const QString seventy = QStringLiteral("Account Opportunity Revenue Forecast by Quarter and Sale Region Detail");
    ASSERT_EQ(seventy.size(), 70);
    struct Case
    {
        QString name, rowId;
        bool upper, utf8;
        QString result;
    } cases[] = {
        {" Account ", "1-B01", true, false, "ACCOUNT"},
        {"  ", "1-B11", true, false, "BC_1-B11"},
        {seventy, "1-B10", true, false, seventy.left(54).toUpper() + "_1-B10"},
        {seventy, "1-B10", false, true, seventy.left(54) + "_1-B10"},
        // 54 characters fit exactly.
        {seventy.left(54), "1-B10", false, false, seventy.left(54)},
        // In a UTF-8 repository the limit counts bytes: two-byte letters halve what fits, and a
        // letter is never cut in two.
        {QString(60, QChar(0xE9)), "1-B10", false, true, QString(27, QChar(0xE9)) + "_1-B10"},
        {"a" + QString(60, QChar(0xE9)), "1-B10", false, true, "a" + QString(26, QChar(0xE9)) + "_1-B10"},
        {QString(60, QChar(0xE9)), "1-B10", false, false, QString(54, QChar(0xE9)) + "_1-B10"},
        // A character outside the basic plane (four bytes, two UTF-16 units) stays whole.
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(20), "1-B10", false, true,
         QString::fromUtf8("\xF0\x9F\x98\x80").repeated(13) + "_1-B10"},
    };
    for (const Case& c : cases) {
        const QString r = S::SiebelObjectName(c.name, c.rowId, c.upper, "BC", c.utf8);
        EXPECT_EQ(r, c.result) << c.name.toStdString();
        EXPECT_LE(c.utf8 ? r.toUtf8().size() : r.size(), 60) << c.name.toStdString();
    }
}

// The limit counted without converting the name to UTF-8, and ASCII upper-cased without the Unicode tables,
// give every name that converting and toUpper give: names around the limit of one-, two-, three- and
// four-byte characters, unpaired surrogates, a letter whose upper case is two letters (U+00DF), and row ids of every
// kind and length, also longer than the limit.
TEST(SiebelNaming, ObjectNamesCountTheirBytesAsTheConvertedNameHasThem)
{
    const auto byConversion = [](const QString& AName, const QString& ARowID, bool AUpper, bool AUtf8) {
        const QString name = AUpper ? AName.trimmed().toUpper() : AName.trimmed();
        const QString rowId = ARowID.trimmed();
        if (name.isEmpty())
            return QStringLiteral("BC_") + rowId;
        auto storage = [AUtf8](const QString& AText) {
            return AUtf8 ? static_cast<int>(AText.toUtf8().size()) : static_cast<int>(AText.size());
        };
        const int room = 59 - storage(rowId);
        if (storage(name) <= room)
            return name;
        QString head;
        int used = 0;
        for (qsizetype i = 0; i < name.size();) {
            const qsizetype len = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
            const QString ch = name.mid(i, len);
            const int size = AUtf8 ? storage(ch) : static_cast<int>(len);
            if (used + size > room)
                break;
            head += ch;
            used += size;
            i += len;
        }
        return head + u'_' + rowId;
    };
    const QString fragments[] = {QStringLiteral("a"),
                              QString(QChar(0xE9)),
                              QString(QChar(0x4E2D)),
                              QString::fromUtf8("\xF0\x9F\x98\x80"),
                              QString(QChar(0xD83D)),
                              QString(QChar(0xDE00)),
                              QStringLiteral("Ab") + QChar(0xE9) + QChar(0x4E2D),
                              QStringLiteral("x") + QChar(0xDF)};
    const QString rowIds[] = {QStringLiteral("1-B10"),
                              QStringLiteral(" 1-") + QChar(0x4E2D) + u' ',
                              QString(),
                              QString(59, u'9'),
                              QString(64, u'9'),
                              QString(20, QChar(0xE9))};
    int compared = 0;
    for (const QString& fragment : fragments)
        for (int count = 0; count <= 64; ++count)
            for (const QString& rowId : rowIds)
                for (const bool upper : {false, true})
                    for (const bool utf8 : {false, true}) {
                        const QString name = fragment.repeated(count);
                        ASSERT_EQ(S::SiebelObjectName(name, rowId, upper, "BC", utf8),
                                  byConversion(name, rowId, upper, utf8))
                            << count << " x " << fragment.toStdString() << " / " << rowId.toStdString() << " / " << utf8;
                        ++compared;
                    }
    EXPECT_EQ(compared, 8 * 65 * 6 * 4);
}

TEST(SiebelNaming, DomainValueKeys)
{
    EXPECT_EQ(TSiebelExtractorStep_DomainValue::DomainValueKey("", "Won"), "Won");
    EXPECT_EQ(TSiebelExtractorStep_DomainValue::DomainValueKey("Closed", "Won"), "Closed-Won");
}

// ---- The extractor ----------------------------------------------------------------------------------

TEST_F(SiebelExtraction, StepListGrantListAndLanguageCheck)
{
    auto e = NewExtractor();
    const TExtractorStepList& steps = e->ExtractorSteps();
    ASSERT_EQ(steps.ExtractorStepsCount(), 20);
    EXPECT_EQ(steps.ExtractorSteps(1)->DescriptionText(), "Check existance of Siebel Repository ID");
    EXPECT_EQ(steps.ExtractorSteps(10)->DescriptionText(), "Fields + Primary Keys");
    EXPECT_EQ(steps.ExtractorSteps(17)->DescriptionText(), "Application + Screen + View Hierarchy / Step 2");
    for (int i = 1; i < steps.ExtractorStepsCount(); ++i) {
        EXPECT_TRUE(steps.ExtractorSteps(i)->Selected()) << i;
        EXPECT_LE(static_cast<int>(steps.ExtractorSteps(i - 1)->ExtractorRestartArea()),
                  static_cast<int>(steps.ExtractorSteps(i)->ExtractorRestartArea()))
            << i;
    }
    auto grants = e->SourceGrantTableNameList();
    ASSERT_EQ(grants->size(), 16);
    EXPECT_EQ(grants->front(), "S_TABLE");
    EXPECT_EQ(grants->back(), "S_REPOSITORY");
    EXPECT_NE(dynamic_cast<TExtractorSiebel*>(ExtractorClassForERPType(TERPType::ERPTypeSiebel)().get()), nullptr);

    // Exactly one language, which becomes the default.
    talvex::test::ExpectExactlyOneLanguage<TExtractorSiebel>(TERPType::ERPTypeSiebel);

    // The repository filters quote the id.
    auto* step = e->ExtractorSteps().GetStepByClass<TSiebelExtractorStep_Table>();
    EXPECT_EQ(step->SiebelRepositoryWhere("T"), " WHERE T.REPOSITORY_ID = '1-1' ");
    e->FRepositoryID = "1-1' OR '1'='1";
    EXPECT_EQ(step->SiebelRepositoryAnd(), " AND REPOSITORY_ID = '1-1'' OR ''1''=''1' ");
}

TEST_F(SiebelExtraction, SampleSourceIntoANewRepository)
{
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();

    // Generic domains and data elements, then one per column type; N without scale is N_000010, once.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DOMAIN WHERE DD_DOMAINNAME LIKE '<GENERIC_SIEBEL_%'"), "13");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME LIKE '<GENERIC_SIEBEL_%'"), "13");
    EXPECT_EQ(One("SELECT DD_DATATYPE_ERP || ':' || DATA_LENGTH || ':' || TECH_DESC FROM DD_DOMAIN WHERE "
                  "DD_DOMAINNAME='<GENERIC_SIEBEL_DTYPE_PHONE>'"),
              "V:40:DESC = Refers to data as a phone number");
    EXPECT_EQ(One("SELECT DD_DOMAINNAME || ':' || DATA_LENGTH || ':' || DATA_DECIMALS FROM DD_DOMAIN WHERE "
                  "DD_DOMAINNAME LIKE 'N\\_%' ESCAPE '\\' ORDER BY 1"),
              "N_000010:10:0,N_000010_000002:10:2,N_000022_000007:22:7");
    EXPECT_EQ(One("SELECT DD_DOMAINNAME FROM DD_DOMAIN WHERE TEMP_EXTRACT_INFO1='ACCOUNT_STATUS' ORDER BY 1"),
              "ACCOUNT_STATUS_V_000010,ACCOUNT_STATUS_V_000030");
    EXPECT_EQ(One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='ACCOUNT_STATUS_V_000030'"),
              "ACCOUNT_STATUS_V_000030");

    // Values of a list go to every domain of its type, cut to the domain; English and active only.
    EXPECT_EQ(One("SELECT DD_DOMAINVALUE_KEY || ':' || POSIT FROM DD_DOMAINVALUE WHERE "
                  "DD_DOMAINNAME='ACCOUNT_STATUS_V_000030' ORDER BY POSIT"),
              "Active:1,Inactive:2,Qualified Lead:3,Qualified Prospect:4");
    EXPECT_EQ(One("SELECT DD_DOMAINVALUE_KEY || ':' || POSIT FROM DD_DOMAINVALUE WHERE "
                  "DD_DOMAINNAME='ACCOUNT_STATUS_V_000010' ORDER BY POSIT"),
              "Active:1,Inactive:2,Qualified :3");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_DOMAINVALUE_DESC WHERE DD_DOMAINNAME='ACCOUNT_STATUS_V_000010' AND "
                  "DD_DOMAINVALUE_KEY='Qualified '"),
              "Qualified ");
    EXPECT_EQ(One("SELECT DD_DOMAINVALUE_KEY FROM DD_DOMAINVALUE WHERE DD_DOMAINNAME='OPTY_STATUS_V_000030' "
                  "ORDER BY POSIT"),
              "Closed-Lost,Closed-Won,Open-In Progress,Open-Pending");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_DOMAINVALUE_DESC WHERE DD_DOMAINVALUE_KEY LIKE 'C%te d%'"),
              QString::fromUtf8("Côte d'Ivoire"));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DOMAINVALUE WHERE DD_DOMAINVALUE_KEY IN ('Aktiv','Deleted','Nothing')"),
              "0");

    // Tables of the chosen repository only, active only; texts and the row id.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "30");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME IN ('S_ORG_OLD','S_PROTO_ONLY')"), "0");
    EXPECT_EQ(One("SELECT T.TECH_DESC || ':' || D.SHORT_DESC || ':' || D.LONG_DESC FROM DD_TABLE T JOIN DD_TABLE_DESC "
                  "D ON D.DD_TABLENAME=T.DD_TABLENAME WHERE T.DD_TABLENAME='S_ORG_EXT'"),
              "ROW_ID = 1-T02:Account:Accounts: the organisations the company does business with.");

    // Fields: key fields first, flags, data elements, technical text; inactive columns skipped.
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT || ':' || KEY_FLAG || MANDATORY FROM DD_FIELD WHERE "
                  "DD_TABLENAME='S_OPTY_POSTN' ORDER BY POSIT"),
              "OPTY_ID:1:YY,POSITION_ID:2:YY,ROW_ID:3:NY,REVN_SHARE:4:NN");
    EXPECT_EQ(One("SELECT DD_DATAELEMENTNAME FROM DD_FIELD WHERE DD_TABLENAME='S_ORG_EXT' AND DD_FIELDNAME IN "
                  "('EMP_COUNT','CUST_STAT_CD','ANNUAL_REVN') ORDER BY DD_FIELDNAME"),
              "N_000022_000007,ACCOUNT_STATUS_V_000030,N_000010");
    EXPECT_EQ(One("SELECT TECH_DESC FROM DD_FIELD WHERE DD_TABLENAME='S_ORG_EXT' AND DD_FIELDNAME='CUST_STAT_CD'"),
              "ROW_ID = 1-C9\r\nLookup Values limited to Domain Values = 'Y'\r\n"
              "Validation Condition = '[Account Status] <> 'Deleted''");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_FIELD_DESC WHERE DD_TABLENAME='S_CONTACT' AND DD_FIELDNAME='FST_NAME'"),
              "First Name");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_FIELDNAME IN ('BIRTH_DT','ORPHAN_COL')"), "0");

    // Primary keys from the key fields; indexes, unique ones AK, the others IE; inactive ones left out.
    EXPECT_EQ(One("SELECT DD_INDEXNAME || ':' || DD_INDEXTYPE FROM DD_INDEX WHERE DD_TABLENAME='S_ORG_EXT' ORDER BY 1"),
              "PK_INDEX_S_ORG_EXT:P,S_ORG_EXT_M1:I,S_ORG_EXT_P1:A,S_ORG_EXT_U1:A");
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT FROM DD_INDEXITEM WHERE DD_INDEXNAME='PK_INDEX_S_OPTY_POSTN' "
                  "ORDER BY POSIT"),
              "OPTY_ID:1,POSITION_ID:2");
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT FROM DD_INDEXITEM WHERE DD_INDEXNAME='PK_INDEX_S_CURCY'"),
              "CURCY_CD:1");
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT FROM DD_INDEXITEM WHERE DD_INDEXNAME='S_ORG_EXT_U1' ORDER BY "
                  "POSIT"),
              "NAME:1,LOC:2");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEX WHERE DD_INDEXNAME IN ('S_CONTACT_OLD','S_ORG_OLD_P1')"), "0");

    // Relationships: single-column keys only, active tables only.
    auto parentsOf = [&](const char* child) {
        return One(QStringLiteral("SELECT R.DD_PARENT_TABLENAME || '.' || I.DD_PARENT_FIELDNAME || '<' || "
                                  "I.DD_CHILD_FIELDNAME FROM DD_RELATIONSHIP R JOIN DD_RELATIONSHIPITEM I ON "
                                  "I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID WHERE R.DD_CHILD_TABLENAME='") +
                   child + "' ORDER BY 1");
    };
    EXPECT_EQ(parentsOf("S_REVN"), "S_OPTY.ROW_ID<OPTY_ID,S_PROD_INT.ROW_ID<PROD_ID");
    // The column referring to the inactive table and the one referring to a two-column key give none.
    EXPECT_EQ(parentsOf("S_ORG_EXT"), "S_CURCY.CURCY_CD<BASE_CURCY_CD,S_INDUST.ROW_ID<PR_INDUST_ID,"
                                      "S_PARTY.ROW_ID<PAR_ROW_ID,S_POSTN.ROW_ID<PR_POSTN_ID");
    EXPECT_EQ(parentsOf("S_POSTN"), "S_BU.ROW_ID<BU_ID,S_EMP_PER.ROW_ID<PR_EMP_ID,S_POSTN.ROW_ID<PAR_POSTN_ID");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME IN ('S_OPTY_POSTN','S_ORG_OLD')"),
              "0");
    EXPECT_EQ(One("SELECT DISTINCT DD_CARDINALITY || DD_ORIGIN FROM DD_RELATIONSHIP"),
              TDD_RelatCardinalityType_Enum::TypeToString(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM) +
                  TDD_ObjectOriginType_Enum::TypeToString(TDD_ObjectOriginType::dd_ObjectOrginType_ERP));
    EXPECT_EQ(One("SELECT DISTINCT DD_RELATTYPE FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME='S_REVN'"),
              TDD_RelatType_Enum::TypeToString(TDD_RelatType::dd_relattype_NonIdent));

    // Business components as views: upper-case names, the long one cut, the nameless one by row id.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEW"), "11") << "the inactive one and the prototype's left out";
    EXPECT_EQ(One("SELECT V.TECH_DESC || ':' || D.SHORT_DESC || ':' || D.LONG_DESC FROM DD_VIEW V JOIN DD_VIEW_DESC D "
                  "ON D.DD_VIEWNAME=V.DD_VIEWNAME WHERE V.DD_VIEWNAME='ACCOUNT'"),
              "ROW_ID = 1-B01:Account:Organisations the company does business with.");
    EXPECT_EQ(One("SELECT DD_VIEWNAME FROM DD_VIEW WHERE TECH_DESC IN ('ROW_ID = 1-B10','ROW_ID = 1-B11') ORDER BY 1"),
              "ACCOUNT OPPORTUNITY REVENUE FORECAST BY QUARTER AND SA_1-B10,BC_1-B11");
    // A business component without base table stays a view of its own.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEW WHERE DD_VIEWNAME='ACCOUNT SUMMARY VBC'"), "1");

    // Business-component fields by kind (a field on a table column gets that column's data element in the
    // clean-up at the end).
    auto field = [&](const char* name) {
        return One(QStringLiteral("SELECT DD_VIEWFIELDTYPE || '|' || COALESCE(DD_TABLENAME,'') || '|' || "
                                  "COALESCE(DD_FIELDNAME,'') || '|' || COALESCE(DD_DATAELEMENTNAME,'') || '|' || "
                                  "TECH_DESC FROM DD_VIEWFIELD WHERE DD_VIEWNAME='ACCOUNT' AND DD_VIEWFIELDNAME='") +
                   name + "'");
    };
    const QString calc = TDD_ViewFieldType_Enum::TypeToString(TDD_ViewFieldType::dd_vft_Calc);
    const QString toTable = TDD_ViewFieldType_Enum::TypeToString(TDD_ViewFieldType::dd_vft_toTable);
    struct Case
    {
        const char* field;
        QString expected;
    } cases[] = {
        {"NAME", toTable + "|S_ORG_EXT|NAME|V_000100|ROW_ID = 1-F1"},
        {"SEGMENT", toTable + "|S_ORG_EXT_X|ATTRIB_01|V_000100|ROW_ID = 1-F5"},
        {"INDUSTRY", toTable + "|S_INDUST|NAME|V_000050|ROW_ID = 1-F6\r\nREADONLY = Y"},
        {"POSITION NAME", toTable + "|S_POSTN|NAME|V_000050|ROW_ID = 1-F7\r\nREADONLY = Y"},
        {"FULL NAME", calc + "|||<GENERIC_SIEBEL_DTYPE_TEXT>|ROW_ID = 1-F8\r\nREADONLY = Y\r\nCALC_EXPR = [Name] + "
                             "\", \" + [Location]"},
        {"CITY", calc + "|||<GENERIC_SIEBEL_DTYPE_TEXT>|ROW_ID = 1-F9\r\nMVLINK_NAME = Business Address\r\n"
                        "DEST_FLD_NAME = City\r\nCALC_EXPR = Business Address / City"},
        {"PRIMARY CITY", calc + "|||<GENERIC_SIEBEL_DTYPE_TEXT>|ROW_ID = 1-F10\r\nCALC_EXPR = [City]"},
        {"BROKEN FIELD", calc + "|||<GENERIC_SIEBEL_DTYPE_UNKNOWN>|ROW_ID = 1-F11\r\n"
                                "ERP_DATA_ERROR = Parent Field not propertly defined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field(c.field), c.expected) << c.field;
    EXPECT_EQ(One("SELECT DD_VIEWFIELDNAME || ':' || POSIT FROM DD_VIEWFIELD WHERE DD_VIEWNAME='CONTACT' ORDER BY "
                  "POSIT"),
              "ACCOUNT ID:1,FIRST NAME:2,LAST NAME:3,TITLE:4,WORK PHONE #:5")
        << "ordered by name; the inactive field left out";
    EXPECT_EQ(One("SELECT SHORT_DESC || ':' || LONG_DESC FROM DD_VIEWFIELD_DESC WHERE DD_VIEWNAME='ACCOUNT' AND "
                  "DD_VIEWFIELDNAME='NAME'"),
              "Name:COMMENT: The account name.");

    // Tree 1: applications (cut names too), business objects, business components once per object.
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TREE_DESC ORDER BY DD_TREE_ID"),
              "Application+BusinessObjects,Application+Screens+Views");
    EXPECT_EQ(Nodes(1, 1), "Siebel Sales,Siebel Sales Enterprise Edition for Partner Relationsh_1-A03,"
                           "Siebel Universal Agent");
    EXPECT_EQ(Children(1, "Appl Root"), Nodes(1, 1).split(',').join(','));
    EXPECT_EQ(Children(1, "Siebel Sales"), "Account,Contact,Opportunity");
    EXPECT_EQ(Children(1, "Siebel Universal Agent"), "Account,Contact,Forecast,Opportunity");
    // Shared by applications: one node, an edge under each application, its components once.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_DESC WHERE DD_TREE_ID=1 AND SHORT_DESC='Account'"), "1");
    EXPECT_EQ(NodeViews(1, "Account"), "ACCOUNT,BUSINESS ADDRESS,CONTACT,OPPORTUNITY,POSITION");
    EXPECT_EQ(NodeViews(1, "Forecast"), "ACCOUNT OPPORTUNITY REVENUE FORECAST BY QUARTER AND SA_1-B10");
    // No base table, inactive rows: in no tree.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_VIEWNAME IN ('ACCOUNT SUMMARY VBC','OLD ACCOUNT')"),
              "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_DESC WHERE SHORT_DESC IN ('Account Summary','Retired Object',"
                  "'Siebel Retired Application','Siebel Prototype')"),
              "0");

    // Tree 2: applications, screens, views; a view shared by two screens hangs under both.
    EXPECT_EQ(Children(2, "Siebel Sales"), "Accounts Screen,Contacts Screen,Opportunities Screen");
    EXPECT_EQ(Children(2, "Accounts Screen"), "Account Detail - Contacts View,Account List View,Contact List View");
    EXPECT_EQ(Children(2, "Contacts Screen"), "Contact List View");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_DESC WHERE DD_TREE_ID=2 AND SHORT_DESC='Contact List View'"), "1");
    EXPECT_EQ(NodeViews(2, "Contact List View"), "ACCOUNT,ACTION,CONTACT");
    EXPECT_EQ(NodeViews(2, "Opportunity List View"), "ACCOUNT,OPPORTUNITY,OPPORTUNITY CONTACT,REVENUE");
    EXPECT_EQ(One("SELECT SHORT_DESC || ':' || DESC_SUFFIX FROM DD_TREENODECLASS_DESC WHERE DD_TREE_ID=2 ORDER BY "
                  "DD_TREENODECLASS_ID"),
              "Application:Appl,Screen:Screen,View:View");
}

TEST_F(SiebelExtraction, ASecondRunGivesTheSameRepository)
{
    Extract();
    const QStringList first = Dump();
    Extract();
    EXPECT_GT(first.size(), 800);
    EXPECT_EQ(first, Dump());
}

// The domain step keeps the column types it read for the data-element step of the same run: a run restarted
// from the data-element step (without the domain step, so it reads them itself) gives the whole run's
// repository, and nothing is kept after either run.
TEST_F(SiebelExtraction, TheDataElementsOfARestartFromTheirStepGiveTheWholeRunsRepository)
{
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(e->FKeptColumnTypes, nullptr);
    const QStringList whole = Dump();
    EXPECT_GT(whole.size(), 800);
    auto alone = NewExtractor();
    alone->ExtractorSteps().SelectForRestartFromStep(
        alone->ExtractorSteps().GetStepByClass<TSiebelExtractorStep_DataElement>());
    ASSERT_FALSE(alone->ExtractorSteps().GetStepByClass<TSiebelExtractorStep_Domain>()->Selected());
    ASSERT_TRUE(Run(*alone)) << Entries(*alone, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(alone->FKeptColumnTypes, nullptr);
    EXPECT_EQ(Dump(), whole);
}

namespace {
// Changes the source before a step of the run (by its description) and ends the run at the table step.
class TExtractorSiebelChangingSource : public TExtractorSiebel
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSiebel::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TSiebelExtractorStep_Table*>(AStep))
            AContinue = false;
        else if (AStep->DescriptionText() == Before) {
            KeptBefore = FKeptColumnTypes != nullptr;
            Change();
        }
    }
    QString Before;
    std::function<void()> Change;
    bool KeptBefore = false;
};
} // namespace

// The data-element step of a run after the domain step reads no source (a source without S_COLUMN by then
// gives it the same rows), and what is kept is gone after the run, also when a step between them fails.
TEST_F(SiebelExtraction, TheDataElementStepTakesTheDomainStepsColumnTypes)
{
    struct Case
    {
        const char* before;
        const char* change;
        bool succeeds;
    } cases[] = {
        {"DataElement", "", true}, // the rows every other case compares with
        {"DataElement", "ALTER TABLE S_COLUMN RENAME TO S_COLUMN_GONE", true},
        {"DomainValue", "ALTER TABLE S_LST_OF_VAL RENAME TO S_LST_OF_VAL_GONE", false},
    };
    const QString elements = "SELECT * FROM DD_DATAELEMENT ORDER BY DD_DATAELEMENTNAME";
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.change);
        FreshSource();
        TExtractorSiebelChangingSource e;
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        e.Before = QLatin1String(c.before);
        e.Change = [this, &c] {
            if (*c.change)
                ExecSource(QLatin1String(c.change));
        };
        EXPECT_EQ(Run(e), c.succeeds) << Entries(e, R::ltrError).join('\n').toStdString();
        EXPECT_TRUE(e.KeptBefore);
        EXPECT_EQ(e.FKeptColumnTypes, nullptr);
        if (expected.isEmpty())
            expected = Rows(elements);
        else if (c.succeeds)
            EXPECT_EQ(Rows(elements), expected);
        else
            EXPECT_FALSE(Entries(e, R::ltrError).filter("S_LST_OF_VAL").isEmpty())
                << Entries(e, R::ltrError).join('\n').toStdString();
    }
    EXPECT_GT(expected.size(), 20);
}

TEST_F(SiebelExtraction, ARestartFromTheIndexStepKeepsThePrimaryKeys)
{
    Extract();
    const QString keys = "SELECT DD_TABLENAME || ':' || DD_INDEXNAME || ':' || DD_INDEXTYPE FROM DD_INDEX ORDER BY 1";
    const QString items = "SELECT DD_INDEXNAME || ':' || POSIT || ':' || DD_FIELDNAME || ':' || DESCENDING FROM "
                          "DD_INDEXITEM ORDER BY 1";
    const QStringList indexes = Rows(keys), indexItems = Rows(items);
    ASSERT_EQ(Rows(keys).filter("PK_INDEX_").size(), 30);
    for (const char* from : {"Index", "Relationships"}) {
        auto e = NewExtractor();
        TExtractorStepBase* step = nullptr;
        for (int i = 0; i < e->ExtractorSteps().ExtractorStepsCount(); ++i)
            if (e->ExtractorSteps().ExtractorSteps(i)->DescriptionText() == QLatin1String(from))
                step = e->ExtractorSteps().ExtractorSteps(i);
        ASSERT_NE(step, nullptr);
        e->ExtractorSteps().SelectForRestartFromStep(step);
        ASSERT_TRUE(Run(*e)) << from << Entries(*e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(Rows(keys), indexes) << from;
        EXPECT_EQ(Rows(items), indexItems) << from;
    }
}

// The field load writes each field's domain and the view-field load each view field's data element as the
// reorganisation after them would set them, from what the repository holds: a data element whose domain was
// changed gives its fields the changed one, a field whose data element is gone gets none, a view field whose
// field has an empty data element keeps none. Stopped where the reorganisation starts, the repository holds
// those values already; after it, every table and row equals the row way, which leaves both to the
// reorganisation.
TEST_F(SiebelExtraction, LoadsWriteTheDomainsAndDataElementsTheReorganisationWouldSet)
{
    bool rowWay = false;
    const auto run = [this, &rowWay](const char* AFromStep) {
        TExtractorSiebelUntilReorganisation e;
        e.SetRowWay(rowWay);
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        if (AFromStep) {
            TExtractorStepBase* step = nullptr;
            for (int i = 0; i < e.ExtractorSteps().ExtractorStepsCount(); ++i)
                if (e.ExtractorSteps().ExtractorSteps(i)->DescriptionText() == QLatin1String(AFromStep))
                    step = e.ExtractorSteps().ExtractorSteps(i);
            ASSERT_NE(step, nullptr) << AFromStep;
            e.ExtractorSteps().SelectForRestartFromStep(step);
        }
        ASSERT_TRUE(Run(e)) << Entries(e, R::ltrError).join('\n').toStdString();
    };
    const auto exec = [this](const QString& ASql) { talvex::test::ExecSQL(dm->dbRepo(), ASql); };
    // Fields whose domain is not their data element's as stored, view fields that refer to a field whose
    // data element (not empty) they do not have.
    const QString fieldsOff = "SELECT COUNT(*) FROM DD_FIELD F WHERE F.DD_DOMAINNAME IS NOT (SELECT D.DD_DOMAINNAME "
                              "FROM DD_DATAELEMENT D WHERE D.DD_DATAELEMENTNAME=F.DD_DATAELEMENTNAME)";
    const QString viewFieldsOff = "SELECT COUNT(*) FROM DD_VIEWFIELD V WHERE V.DD_VIEWFIELDTYPE='TB' AND "
                                  "V.DD_DATAELEMENTNAME IS NOT (SELECT NULLIF(F.DD_DATAELEMENTNAME,'') FROM DD_FIELD F "
                                  "WHERE F.DD_TABLENAME=V.DD_TABLENAME AND F.DD_FIELDNAME=V.DD_FIELDNAME)";
    const QString referred = "SELECT DISTINCT F.rowid FROM DD_VIEWFIELD V JOIN DD_FIELD F ON F.DD_TABLENAME=V.DD_TABLENAME "
                             "AND F.DD_FIELDNAME=V.DD_FIELDNAME ORDER BY 1";
    QStringList dumps[2];
    int repo = 0;
    for (const bool atLoad : {true, false}) {
        SCOPED_TRACE(atLoad ? "written by the loads (set-based ways)" : "left to the reorganisation (row way)");
        rowWay = !atLoad;
        dm->DBRepoClose();
        ++repo;
        NewRepository(QStringLiteral("Siebel Reorganised %1").arg(repo),
                      dir.filePath(QStringLiteral("reorganised-%1.sqlite").arg(repo)));
        run(nullptr);
        // The two most used data elements: one gets another domain, the other goes.
        const QStringList elements = Rows("SELECT DD_DATAELEMENTNAME FROM DD_FIELD GROUP BY 1 ORDER BY COUNT(*) DESC, 1 "
                                          "LIMIT 2");
        ASSERT_EQ(elements.size(), 2);
        exec("UPDATE DD_DATAELEMENT SET DD_DOMAINNAME='ZZ_CHANGED_DOMAIN' WHERE DD_DATAELEMENTNAME='" + elements[0] + "'");
        exec("DELETE FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='" + elements[1] + "'");
        run("Fields + Primary Keys");
        // Two fields that view fields refer to: one without data element, one with another.
        const QStringList fields = Rows(referred);
        ASSERT_GE(fields.size(), 2);
        exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='', DD_DOMAINNAME=NULL WHERE rowid=" + fields[0]);
        exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='ZZ_CHANGED_ELEMENT', DD_DOMAINNAME=NULL WHERE "
             "rowid=" + fields[1]);
        run("ViewField");
        if (atLoad) {
            EXPECT_EQ(One(fieldsOff), "0");
            EXPECT_EQ(One(viewFieldsOff), "0");
        } else {
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DOMAINNAME IS NOT NULL"), "0");
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEWFIELD WHERE DD_VIEWFIELDTYPE='TB' AND DD_DATAELEMENTNAME IS "
                          "NOT NULL"),
                      "0");
        }
        TRepoCleanUp(nullptr, rowWay).Execute(TRepoCleanUpMode::repoCleanUpMode_All);
        EXPECT_EQ(One(fieldsOff), "0");
        EXPECT_EQ(One(viewFieldsOff), "0");
        EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DOMAINNAME='ZZ_CHANGED_DOMAIN'"),
                  One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DATAELEMENTNAME='" + elements[0] + "'"));
        EXPECT_GT(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DATAELEMENTNAME='" + elements[1] + "'").toInt(), 0);
        const QString viewFieldsOf = "SELECT COUNT(*) FROM DD_VIEWFIELD V JOIN DD_FIELD F ON F.DD_TABLENAME=V.DD_TABLENAME "
                                     "AND F.DD_FIELDNAME=V.DD_FIELDNAME WHERE F.rowid=";
        EXPECT_GT(One(viewFieldsOf + fields[0]).toInt(), 0);
        EXPECT_EQ(One(viewFieldsOf + fields[0] + " AND V.DD_DATAELEMENTNAME IS NOT NULL"), "0");
        EXPECT_EQ(One(viewFieldsOf + fields[1] + " AND V.DD_DATAELEMENTNAME IS NOT 'ZZ_CHANGED_ELEMENT'"), "0");
        dumps[atLoad] = Dump();
    }
    EXPECT_GT(dumps[true].size(), 800);
    EXPECT_EQ(dumps[true], dumps[false]);
}

// Columns and business-component fields of every kind the field and view-field steps map: a key column of a
// table met again after another one, a list-of-values bound column with a validation, texts longer than their
// descriptions hold, a column of an inactive table; calculated, multi-valued, both, with a NULL flag, without
// column, with a join that has no S_JOIN row, read-only, names of other case and script, empty and too long
// (twice the same long name), an unknown field type.
const char* const SiebelFieldsOfEveryKind =
    "INSERT INTO S_COLUMN VALUES ('9-C1','1-1','1-T01','ZZ_BOUND','','x',99,'N','Y',NULL,'PARTY_TYPE_CD','V',30,0,"
    "'Y','[X] > ''a''','N');"
    "INSERT INTO S_COLUMN VALUES ('9-C2','1-1','1-T01','ZZ_LONG',printf('%.300c','u'),printf('%.4000c','d'),98,'N',"
    "'N',NULL,NULL,'N',12,0,NULL,NULL,'N');"
    "INSERT INTO S_COLUMN VALUES ('9-C3','1-1','1-T01','ZZ_KEY','Key','',0,'Y','N',NULL,NULL,'V',15,0,NULL,NULL,'N');"
    "INSERT INTO S_TABLE (ROW_ID,REPOSITORY_ID,NAME,USER_NAME,DESC_TEXT,INACTIVE_FLG) SELECT '9-T1',REPOSITORY_ID,"
    "'S_ZZ_INACTIVE','Inactive','','Y' FROM S_TABLE WHERE ROW_ID='1-T01';"
    "INSERT INTO S_COLUMN VALUES ('9-C4','1-1','9-T1','ROW_ID','','',1,'Y','Y',NULL,NULL,'V',15,0,NULL,NULL,'N');"
    "INSERT INTO S_FIELD VALUES ('9-F1','1-1','1-B01','zz both',NULL,NULL,'Y','Y','[A]+[B]','Y','Link','Dest',"
    "'dtype_number','  spaced  ','N');"
    "INSERT INTO S_FIELD VALUES ('9-F2','1-1','1-B01','zz null flag',NULL,'COL',NULL,NULL,'x','N',NULL,NULL,"
    "'DTYPE_ID',NULL,'N');"
    "INSERT INTO S_FIELD VALUES ('9-F3','1-1','1-B01','zz multi',NULL,'COL','N','N',NULL,'Y','Link','Dest','weird',"
    "NULL,'N');"
    "INSERT INTO S_FIELD VALUES ('9-F4','1-1','1-B01','zz no column','Join',NULL,'N','N',NULL,'N',NULL,NULL,"
    "'DTYPE_TEXT',NULL,'N');"
    "INSERT INTO S_FIELD VALUES ('9-F5','1-1','1-B01','zz join','No Such Join','ROW_ID','Y','N',NULL,'N',NULL,NULL,"
    "NULL,printf('%.300c','c'),'N');"
    "INSERT INTO S_FIELD VALUES ('9-F6','1-1','1-B01','Größe ünd Maß','',' NAME ','N','N',NULL,'N',NULL,NULL,"
    "'DTYPE_TEXT',NULL,'N');"
    "INSERT INTO S_FIELD VALUES ('9-F7','1-1','1-B01','','','NAME','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',NULL,'N');"
    "INSERT INTO S_FIELD VALUES ('9-F8','1-1','1-B01',printf('%.70c','L'),'','NAME','N','N',NULL,'N',NULL,NULL,"
    "'DTYPE_TEXT',NULL,'N');"
    "INSERT INTO S_FIELD VALUES ('9-F9','1-1','1-B01',printf('%.70c','L'),'','LOC','N','N',NULL,'N',NULL,NULL,"
    "'DTYPE_TEXT',NULL,'N')";

// The set-based ways of a SQLite repository (the field, view-field, index, relationship and tree steps write
// their rows straight into it, the loads write what the reorganisation would fill in) and the row way a server
// repository takes give the same repository: every table, row, rowid and index, for a whole run, for a step
// alone after a run, for rows of every kind, and for a small generated source. A view field the repository
// refuses (a second field of the same name) sends the step back to the bulk statements, which skip that row
// as they always did.
TEST_F(SiebelExtraction, TheRowWayGivesTheSetBasedWaysRepository)
{
    // The run's info entries, or its errors when it fails.
    const auto run = [](const char* AOnlyStep, bool ARowWay) {
        std::unique_ptr<TExtractorSiebel> e;
        if (AOnlyStep) {
            auto one = std::make_unique<TExtractorSiebelOneStep>(QLatin1String(AOnlyStep));
            if (!one->Step())
                return QStringList{QStringLiteral("no step ") + QLatin1String(AOnlyStep), QStringLiteral("failed")};
            e = std::move(one);
            e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        } else
            e = NewExtractor();
        e->SetRowWay(ARowWay);
        if (!Run(*e))
            return Entries(*e, R::ltrError) << QStringLiteral("failed");
        return Entries(*e, R::ltrInfo);
    };
    const QString again = QStringLiteral("The rows are moved again through the bulk statements");
    // Values stored otherwise than declared, which the source's driver converts by the declared type: reals and
    // a text in integer columns, bytes in text columns.
    const QString storedOtherwise =
        "UPDATE S_COLUMN SET SEQUENCE=5.6, SCALE=2.7, LENGTH='x12' WHERE ROW_ID IN (SELECT ROW_ID FROM S_COLUMN "
        "ORDER BY ROW_ID LIMIT 3);UPDATE S_FIELD SET COMMENTS=X'C3A96C', CALCVAL=X'31', "
        "TYPE=X'44545950455F54455854' WHERE ROW_ID IN (SELECT ROW_ID FROM S_FIELD ORDER BY ROW_ID LIMIT 4)";
    const QString everyKind = QString::fromUtf8(SiebelFieldsOfEveryKind);
    struct Case
    {
        QString sourceChange;
        const char* onlyStep;
        int refused; // steps sent back to the bulk statements
        bool generated = false;
    } cases[] = {
        {"", nullptr, 0},
        {"", "Fields + Primary Keys", 0},
        {"", "Index", 0},
        {everyKind + u';' + storedOtherwise, nullptr, 0},
        {everyKind, "ViewField", 0},
        {"INSERT INTO S_FIELD VALUES ('9-F1','1-1','1-B01','Name','','LOC','N','N',NULL,'N',NULL,NULL,'DTYPE_TEXT',"
         "NULL,'N')",
         nullptr, 1},
        // The generated source with the rows of every kind on its first table and business component.
        {QString(everyKind).replace("'1-T01'", "'T0000001'").replace("'1-B01'", "'B0000001'") + u';' +
             storedOtherwise,
         nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceChange.left(60).toStdString() + " / " + (c.onlyStep ? c.onlyStep : "whole run") +
                     (c.generated ? " / generated" : ""));
        if (c.generated) {
            dm->dbSource().Close();
            siebelsource::GenerateSynthetic(dir.filePath("src.sqlite").toStdString(), {100, 600, 60});
            TalvexRepoSetting->SourceSiebelRepositoryName =
                QLatin1String(siebelsource::kSyntheticRepositoryId) + " | Synthetic";
        } else
            FreshSource();
        if (!c.sourceChange.isEmpty())
            ExecSource(c.sourceChange);
        QStringList dumps[2];
        for (const bool rowWay : {false, true}) {
            if (c.onlyStep) {
                const QStringList first = run(nullptr, true);
                ASSERT_FALSE(first.contains(QStringLiteral("failed"))) << first.join('\n').toStdString();
            }
            const QStringList log = run(c.onlyStep, rowWay);
            ASSERT_FALSE(log.contains(QStringLiteral("failed"))) << log.join('\n').toStdString();
            EXPECT_EQ(log.filter(again).size(), rowWay ? 0 : c.refused);
            // A step alone leaves what its load did not write to the reorganisation after it, in the row way.
            if (c.onlyStep)
                TRepoCleanUp(nullptr, rowWay).Execute(TRepoCleanUpMode::repoCleanUpMode_All);
            dumps[rowWay] = talvex::test::RowidDump(dm->dbRepo());
        }
        EXPECT_GT(dumps[false].size(), c.generated ? 2000 : 600);
        ASSERT_EQ(dumps[false].size(), dumps[true].size());
        for (int i = 0; i < dumps[false].size(); ++i)
            ASSERT_EQ(dumps[false][i].toStdString(), dumps[true][i].toStdString()) << "line " << i;
        if (c.sourceChange.startsWith(everyKind) || c.generated) {
            // The long name twice, cut and told apart by the row id.
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEWFIELD WHERE DD_VIEWFIELDNAME LIKE 'LLLL%'"), "2");
        }
        if (c.refused) {
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEWFIELD WHERE DD_VIEWNAME='ACCOUNT' AND DD_VIEWFIELDNAME='NAME'"),
                      "1");
        }
    }
}

TEST_F(SiebelExtraction, TestRunChecksTheRepositoryIdAndWritesNothing)
{
    auto e = NewExtractor();
    QString err;
    ASSERT_TRUE(e->ExtractLanguagesCheck(err)) << err.toStdString();
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e->RunTest()) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    for (const char* t : {"DD_DOMAIN", "DD_DATAELEMENT", "DD_TABLE", "DD_FIELD", "DD_VIEW", "DD_TREE", "DD_TREENODE",
                          "DD_TREENODECLASS"})
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM ") + t), "0") << t;
    // The id check ran for real: an unknown id fails the test run too.
    TalvexRepoSetting->SourceSiebelRepositoryName = "9-9 | Nowhere";
    auto bad = NewExtractor();
    ASSERT_TRUE(bad->ExtractorStepsCheck(err));
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(bad->RunTest());
    EXPECT_EQ(Entries(*bad, R::ltrError)
                  .filter("Repository table S_REPOSITORY not found! | Repository ID does not exist in the current "
                          "Siebel instance!")
                  .size(),
              1)
        << Entries(*bad, R::ltrError).join('\n').toStdString();
}

TEST_F(SiebelExtraction, BadSourcesStopWithTheirTextAndKeepWhatWasExtracted)
{
    Extract();
    const QString tables = One("SELECT COUNT(*) FROM DD_TABLE");
    // An unknown repository id, or no S_REPOSITORY at all: the check stops the run before anything is emptied.
    struct Case
    {
        const char* sourceChange;
        const char* repository;
        const char* error;
    } cases[] = {
        {"", "1-9 | Unknown", "Repository ID does not exist in the current Siebel instance!"},
        {"", "", "Repository ID does not exist in the current Siebel instance!"},
        {"DROP TABLE S_REPOSITORY", "1-1 | Siebel Repository", "Repository table S_REPOSITORY not found!"},
    };
    for (const Case& c : cases) {
        FreshSource();
        if (*c.sourceChange)
            ExecSource(QLatin1String(c.sourceChange));
        TalvexRepoSetting->SourceSiebelRepositoryName = QLatin1String(c.repository);
        auto e = NewExtractor();
        EXPECT_FALSE(Run(*e)) << c.error;
        EXPECT_EQ(Entries(*e, R::ltrError).filter(QLatin1String(c.error)).size(), 1)
            << Entries(*e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), tables) << c.error;
    }
    TalvexRepoSetting->SourceSiebelRepositoryName = "1-1 | Siebel Repository";
    // More than one language is refused before the run.
    auto two = NewExtractor("E#;D;");
    QString err;
    EXPECT_FALSE(two->ExtractLanguagesCheck(err));
    EXPECT_TRUE(err.endsWith("supports exactly one language, please check your extraction wizard language options"));
    // A missing table or column later on stops the run in the step that reads it, naming it.
    struct Later
    {
        const char* sourceChange;
        const char* name;
    } later[] = {{"DROP TABLE S_LST_OF_VAL", "S_LST_OF_VAL"},
                 {"ALTER TABLE S_COLUMN DROP COLUMN VALID_CONDITION", "VALID_CONDITION"},
                 {"DROP TABLE S_SCR_MENU_ITEM", "S_SCR_MENU_ITEM"}};
    for (const Later& c : later) {
        FreshSource();
        ExecSource(QLatin1String(c.sourceChange));
        auto e = NewExtractor();
        EXPECT_FALSE(Run(*e)) << c.name;
        EXPECT_FALSE(Entries(*e, R::ltrError).filter(QLatin1String(c.name)).isEmpty())
            << Entries(*e, R::ltrError).join('\n').toStdString();
    }
}

TEST_F(SiebelExtraction, TheSiebelDemoIsFilledFromItsSampleOnFirstOpening)
{
    dm->DBRepoClose();
    NewRepository(QString::fromLatin1(SiebelDemoRepositoryName), dir.filePath("sbldemo.sqlite"));
    ASSERT_TRUE(DemoRepositoryNeedsFilling());
    ScriptedMessageBoxes boxes;
    QString err;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME='S_OPTY'"), "Opportunity");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREE"), "2");
    const QString fields = One("SELECT COUNT(*) FROM DD_VIEWFIELD");
    EXPECT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEWFIELD"), fields) << "a second opening reuses what was extracted";
}

TEST_F(SiebelExtraction, TheExtractionWizardTestsThenExtractsTheSample)
{
    const talvex::test::NewExtractLogs logs;
    std::unique_ptr<TfrmExtractWizard> w;
    ASSERT_NO_FATAL_FAILURE(talvex::test::OpenExtractWizardAtLanguages<TExtractorSiebel>(w, 20));
    EXPECT_EQ(w->windowTitle(), ERPTypeAsDispStringLong(TERPType::ERPTypeSiebel) + " Extraction Wizard");
    EXPECT_EQ(w->clbSteps->item(15)->text(), "Application + Business Object Hierarchy");
    // Two languages: Next is not offered, the extractor's reason stands beside it; one goes on.
    talvex::test::ChooseWizardLanguages(*w, {"E", "D"});
    EXPECT_FALSE(w->btnNext->isEnabled());
    EXPECT_TRUE(w->lblNextHint->text().contains("supports exactly one language")) << w->lblNextHint->text().toStdString();
    talvex::test::ChooseWizardLanguages(*w, {"E"});
    ASSERT_NO_FATAL_FAILURE(talvex::test::WizardTestsThenExtracts(*w, *dm));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "30");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_TREE_ID=2"), "22");
    w->btnCancel->click();
}

TEST_F(SiebelExtraction, ASyntheticSourceOfTheBenchmarkGenerator)
{
    // The benchmark's source in small: every table, column, business component and field arrives.
    dm->dbSource().Close();
    const siebelsource::RowCounts counts =
        siebelsource::GenerateSynthetic(dir.filePath("src.sqlite").toStdString(), {20, 100, 30});
    EXPECT_EQ(counts.at("S_FIELD"), 300);
    TalvexRepoSetting->SourceSiebelRepositoryName = QLatin1String(siebelsource::kSyntheticRepositoryId) + " | Synthetic";
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "20");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD"), "100");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEW"), "30");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEWFIELD"), "300");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP"), "19") << "each table refers to the one before";
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_INDEX"), "60") << "a primary key, a unique and a secondary index each";
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_TREE_ID=1"), "30");
    EXPECT_GT(Rows("SELECT * FROM DD_DOMAINVALUE").size(), 0);
}
