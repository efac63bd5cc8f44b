// Relationship generation on small repositories built in each test: the extended heuristics per ERP type,
// the rule-based generation from rules given in memory and from the workbook's SAP rule sheet, repeated
// runs, and bad rules and rule rows.
#include "../ExtractionFixture.h"
#include "ExtractBase.h"
#include "ExtractStepRegistry.h"
#include "relations/ExtractGenRelats.h"

#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "settings/Registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using talvex::test::ScriptedMessageBoxes;
using R = TLogTreeMessageResultKW;

namespace {

TdmFrmTalvex* DataModule()
{
    return talvex::test::ProcessDataModule().Dm.get();
}

// Rules the tests hand to the rule-based generation, one text per rule: "child|parent|names".
QStringList gRules;

class TTestRuleStep : public TExtractorStep_GenerateRelatsRuleBased
{
public:
    std::unique_ptr<TDD_RelationshipList> LoadRuleBasedRelatsFromTalvexSettings() override
    {
        auto list = std::make_unique<TDD_RelationshipList>();
        int line = 2;
        for (const QString& r : gRules) {
            const QStringList p = r.split(u'|');
            auto rule = std::make_unique<TDD_Relationship>();
            rule->SetDD_CHILD_TABLENAME(p[0]);
            rule->SetDD_PARENT_TABLENAME(p[1]);
            rule->ERP_TempGenerateRelatsRuleBased_ChildFieldNames = p[2];
            rule->ERP_TempGenerateRelatsRuleBased_RuleLine = line++;
            list->AddEntityObj(std::move(rule));
        }
        return list;
    }
    QString RuleSourceText() const override { return QStringLiteral("Test Rules"); }
};

// Adds the relationships gAdds names ("child|parent|field;field..."), collecting the refusals in gRefusals;
// with gStopAfter above 0 the step is stopped after that many relationships.
QStringList gAdds, gRefusals;
int gStopAfter = 0;

class TTestAddStep : public TExtractorStep_GenerateRelatsBase
{
public:
    QString DescriptionText() const override { return QStringLiteral("Test Adds"); }
    TDD_ObjectOriginType RelatOriginType() const override
    {
        return TDD_ObjectOriginType::dd_ObjectOrginType_RuleBasedRelat;
    }
    void ExecuteInternal() override
    {
        TADxQueryVarKW q;
        for (const QString& a : gAdds) {
            const QStringList p = a.split(u'|');
            QString err;
            if (!AddRelationship(p[0], p[1], p[2].isEmpty() ? QStringList() : p[2].split(u';'), true, q, err))
                gRefusals << err;
            if (gStopAfter > 0 && --gStopAfter == 0)
                throw std::runtime_error("stopped by the user");
        }
        ApplyPendingWrites();
        FreeWriteObjects();
    }
};

// Adds the relationships of gAdds in a transaction of its own, as the JD Edwards passes do, and has the repository
// connection opened again after the first of them (a reconnect during the run).
class TReconnectingAddStep : public TTestAddStep
{
public:
    void ExecuteInternal() override
    {
        TADxConnectionKW& repo = RepoConnection();
        repo.BeginTrans();
        const auto end = qScopeGuard([&repo] {
            if (repo.InTransaction())
                repo.RollbackTrans();
        });
        TADxQueryVarKW q;
        for (int i = 0; i < gAdds.size(); ++i) {
            const QStringList p = gAdds[i].split(u'|');
            QString err;
            AddRelationship(p[0], p[1], p[2].split(u';'), true, q, err);
            ApplyPendingWrites();
            if (i == 0) {
                repo.Close();
                repo.Open();
            }
        }
        FreeWriteObjects();
        if (repo.InTransaction())
            repo.CommitTrans();
    }
};

// The extended generation whose bulk writes fail a whole batch at the first row the database refuses.
class TFailingBatchExtendedStep : public TExtractorStep_GenerateRelatsExtended
{
public:
    void RepairParamArrayRow(TEntityObjKW&, const QString&, int, TADErrorAction& AAction, bool&) override
    {
        AAction = TADErrorAction::eaFail;
    }
};

// An extractor of the repository's ERP type whose steps are given by class name.
class TRelatsExtractor : public TExtractorBase
{
public:
    TRelatsExtractor(TERPType AType, QStringList ASteps) : FType(AType), FSteps(std::move(ASteps)) { Init(); }
    TERPType ERPType() const override { return FType; }
    void BuildExtractorSteps() override
    {
        for (const QString& s : FSteps)
            AddExtractorStepByClassName(*this, s, true);
    }

private:
    TERPType FType;
    QStringList FSteps;
};

const QString Extended = QStringLiteral("TExtractorStep_GenerateRelatsExtended");
const QString RuleXLS = QStringLiteral("TExtractorStep_GenerateRelatsRuleBasedXLS");
const QString RuleTest = QStringLiteral("TTestRuleStep");
const QString AddTest = QStringLiteral("TTestAddStep");
const QString FailingBatchExtended = QStringLiteral("TFailingBatchExtendedStep");
const QString ReconnectingAdd = QStringLiteral("TReconnectingAddStep");

class GenerateRelats : public ::testing::Test
{
protected:
    // These tests look at what the generation writes; the clean-up around it is tested on its own.
    void SetUp() override { FCleanUp = SetGenerateRelatsRepoCleanUp(nullptr); }
    void Open(TERPType AType, const QString& AFile = QStringLiteral("repo.sqlite"))
    {
        RegisterRelationshipGenerationSteps();
        RegisterExtractorStepClass(RuleTest, [] { return std::make_unique<TTestRuleStep>(); });
        RegisterExtractorStepClass(AddTest, [] { return std::make_unique<TTestAddStep>(); });
        RegisterExtractorStepClass(FailingBatchExtended, [] { return std::make_unique<TFailingBatchExtendedStep>(); });
        RegisterExtractorStepClass(ReconnectingAdd, [] { return std::make_unique<TReconnectingAddStep>(); });
        ASSERT_TRUE(dir.isValid());
        dm = DataModule();
        static int no = 0;
        TTalvexRepoSetting s;
        s.Name = QStringLiteral("Relats Repo %1").arg(++no);
        s.ERPType = AType;
        talvex::test::CreateSQLiteRepository(*dm, s, dir.filePath(AFile));
        talvex::test::OpenRepository(*dm, s.IniFileSectionName);
        Exec("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')");
        TalvexRepoSetting->RepoLanguages_InitFromDB_DD_Languages(dm->dbRepo(), false);
    }
    void TearDown() override
    {
        SetGenerateRelatsRepoCleanUp(std::move(FCleanUp));
        gRules.clear();
        gAdds.clear();
        gRefusals.clear();
        gStopAfter = 0;
        if (dm)
            dm->DBRepoClose();
    }
    void Exec(const QString& sql) const
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(sql);
        q.ExecSQL();
    }
    QString Rows(const QString& sql) const
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
        return out.join(u',');
    }
    // A table with its fields, "NAME:DATAELEMENT" with a leading "*" for key fields; the domain is named
    // like the data element.
    void Table(const QString& ATable, const QStringList& AFields) const
    {
        Exec("INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('" + ATable + "')");
        int posit = 0;
        for (QString f : AFields) {
            const bool key = f.startsWith(u'*');
            if (key)
                f.remove(0, 1);
            const QStringList p = f.split(u':');
            const QString de = p.value(1, p[0]);
            Exec(QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                                "DD_DATAELEMENTNAME, DD_DOMAINNAME) VALUES ('%1', '%2', %3, '%4', 'N', '%5', '%5')")
                     .arg(ATable, p[0])
                     .arg(++posit)
                     .arg(key ? QStringLiteral("Y") : QStringLiteral("N"), de));
        }
    }
    void Domain(const QString& ADomain, const QString& ALookup) const
    {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_LOOKUP_ENTITYNAME) VALUES ('" + ADomain + "', '" + ALookup +
             "')");
    }
    // An ERP relationship with one member per "child=parent" field pair.
    void ErpRelat(int AId, const QString& AChild, const QString& AParent, const QStringList& AMembers) const
    {
        Exec(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, "
                            "DD_CHILD_TABLENAME, DD_RELATTYPE, DD_CARDINALITY, DD_ORIGIN) VALUES (%1, '%2', '%3', 'N', "
                            "'ZM', 'E')")
                 .arg(AId)
                 .arg(AParent, AChild));
        int posit = 0;
        for (const QString& m : AMembers) {
            const QStringList p = m.split(u'=');
            Exec(QStringLiteral("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                                "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (%1, %2, '%3', "
                                "'%4', '%5', '%6')")
                     .arg(AId)
                     .arg(++posit)
                     .arg(AParent, p[1], AChild, p[0]));
        }
    }
    // The generated relationships as "child->parent[childfield=parentfield,...]", sorted.
    QString Generated(const char* AOrigin) const
    {
        return Rows(QStringLiteral(
                        "SELECT R.DD_CHILD_TABLENAME || '->' || R.DD_PARENT_TABLENAME || '[' || (SELECT "
                        "GROUP_CONCAT(COALESCE(I.DD_CHILD_FIELDNAME, '') || COALESCE('''' || "
                        "I.DD_CHILD_FIELDVALUE_FIXED || '''', '') || '=' || I.DD_PARENT_FIELDNAME, ',') FROM (SELECT "
                        "* FROM DD_RELATIONSHIPITEM X WHERE X.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID ORDER BY "
                        "X.POSIT) I) || ']' FROM DD_RELATIONSHIP R WHERE R.DD_ORIGIN='%1' ORDER BY 1")
                        .arg(QLatin1String(AOrigin)))
            .replace(u',', u';')
            .replace(QStringLiteral("];"), QStringLiteral("] "));
    }
    static QStringList Entries(const TExtractorBase& e, R AResult)
    {
        QStringList out;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
            const TLogTreeMessageKW* m = log.LogTreeMessages(i);
            if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() == AResult)
                out << m->LogTitle();
        }
        return out;
    }
    static QString AllEntries(const TExtractorBase& e)
    {
        QStringList out;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            out << log.LogTreeMessages(i)->LogTitle() + u' ' + log.LogTreeMessages(i)->LogMessage().join(u' ');
        return out.join(u'\n');
    }
    // A real run of the steps; answers whether it passed.
    bool Run(TERPType AType, const QStringList& ASteps, std::unique_ptr<TRelatsExtractor>* AKeep = nullptr)
    {
        auto e = std::make_unique<TRelatsExtractor>(AType, ASteps);
        // English only: the descriptions of new relationships go to the run's languages.
        for (int i = 0; i < e->ExtractLanguages().LanguagesCount(); ++i)
            e->ExtractLanguages().GetLanguage(i)->SelectedForExtract =
                e->ExtractLanguages().GetLanguage(i)->LanguageIDRepo == u"E";
        QString err;
        EXPECT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e->RunTest()) << AllEntries(*e).toStdString();
        const bool ok = e->RunExtract();
        last = AllEntries(*e);
        if (AKeep)
            *AKeep = std::move(e);
        return ok;
    }

    QTemporaryDir dir;
    TdmFrmTalvex* dm = nullptr;
    QString last;
    TGenerateRelatsRepoCleanUpFunc FCleanUp;
};

// ---- Extended generation ----------------------------------------------------------------------------

TEST_F(GenerateRelats, SapKeyPrefixesFindTheirParentAndASecondRunGivesTheSame)
{
    Open(TERPType::ERPTypeSAP);
    Table("KNA1", {"*MANDT", "*KUNNR", "NAME1"});
    Table("VBAK", {"*MANDT", "*VBELN", "KUNNR"});
    ErpRelat(1, "VBAK", "KNA1", {"MANDT=MANDT", "KUNNR=KUNNR"});
    Table("TVKO", {"*MANDT", "*VKORG"});
    Table("TVKOV", {"*MANDT", "*VKORG", "*VTWEG"});
    ErpRelat(2, "TVKOV", "TVKO", {"MANDT=MANDT", "VKORG=VKORG"});
    // MANDT, KUNNR, VKORG: the two-field prefix matches KNA1's key.
    Table("KNVV", {"*MANDT", "*KUNNR", "*VKORG", "WAERS"});
    // The three-field prefix ends with VKORG, already a member's child field: skipped without a lookup;
    // the two-field prefix still finds KNA1.
    Table("KNVP", {"*MANDT", "*KUNNR", "*VKORG", "*PARVW"});
    ErpRelat(3, "KNVP", "TVKO", {"MANDT=MANDT", "VKORG=VKORG"});
    // No parent for MANDT, X: the one-field prefix MANDT is never looked up (client data element).
    Table("ZNOP", {"*MANDT", "*ZX", "*ZY"});
    Table("T000", {"*MANDT"});
    ErpRelat(4, "ZOTHER", "T000", {"MANDT=MANDT"});
    Table("ZOTHER", {"*MANDT", "*ZOTHERID"});

    ASSERT_TRUE(Run(TERPType::ERPTypeSAP, {Extended})) << last.toStdString();
    const QString expected = "KNVP->KNA1[MANDT=MANDT;KUNNR=KUNNR] KNVV->KNA1[MANDT=MANDT;KUNNR=KUNNR]";
    EXPECT_EQ(Generated("XR"), expected) << last.toStdString();
    EXPECT_EQ(Rows("SELECT DD_PARENT_TABLENAME || '.' || DD_PARENT_FIELDNAME FROM DD_FIELD WHERE "
                   "DD_TABLENAME='KNVV' AND DD_FIELDNAME='KUNNR'"),
              "KNA1.KUNNR")
        << "the last member's child field points at its parent";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP_DESC D JOIN DD_RELATIONSHIP R ON "
                   "R.DD_RELATIONSHIP_ID=D.DD_RELATIONSHIP_ID WHERE R.DD_ORIGIN='XR' AND D.DD_LANGUAGE_ID='E' AND "
                   "D.SHORT_DESC LIKE 'Extended Relationship Created by %'"),
              "2")
        << last.toStdString();
    EXPECT_EQ(Rows("SELECT MIN(DD_RELATIONSHIP_ID) FROM DD_RELATIONSHIP WHERE DD_ORIGIN='XR'"), "5");
    EXPECT_TRUE(last.contains("Relationships generation finished - Total No of Relationships added: 2"));
    EXPECT_EQ(last.count("Create Extended Relationship, pass SAP Pass 1A"), 1) << last.toStdString();

    ASSERT_TRUE(Run(TERPType::ERPTypeSAP, {Extended})) << last.toStdString();
    EXPECT_EQ(Generated("XR"), expected) << "the second run deletes its own relationships first";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP"), "6");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP_DESC"), "2");
    EXPECT_EQ(Generated("E").count(u'>'), 4) << "ERP relationships stay";
}

TEST_F(GenerateRelats, EqualPatternsAreDecidedByLookupEntityThenByTheCandidatesParentPattern)
{
    Open(TERPType::ERPTypeSAP);
    // Two candidates with the key pattern MANDT;MATNR;: the domain's lookup entity names MARA2.
    Table("MARA1", {"*MANDT", "*MATNR"});
    Table("MARA2", {"*MANDT", "*MATNR"});
    Domain("MATNR", "MARA2");
    Table("MARC", {"*MANDT", "*MATNR", "*WERKS"});
    // Two candidates with the pattern MANDT;ZB; and no lookup entity: Q2's second key field already points
    // at T001, which becomes the parent.
    Table("Q1", {"*MANDT", "*BUK:ZB"});
    Table("Q2", {"*MANDT", "*BUK:ZB"});
    Table("T001", {"*MANDT", "*BUKRS:ZB"});
    ErpRelat(10, "Q2", "T001", {"MANDT=MANDT", "BUK=BUKRS"});
    Exec("UPDATE DD_FIELD SET DD_PARENT_TABLENAME='T001' WHERE DD_TABLENAME='Q2' AND DD_FIELDNAME='BUK'");
    Table("ZCHILD", {"*MANDT", "*BUK:ZB", "*ZPOS"});
    // A key whose last field's domain looks up the child itself has no parent.
    Table("ZSELF", {"*MANDT", "*MATNR:ZSELFDE", "*ZPOS"});
    Table("ZSELFP", {"*MANDT", "*MATNR:ZSELFDE"});
    Domain("ZSELFDE", "ZSELF");
    int id = 0;
    for (const char* parent : {"MARA1", "MARA2", "Q1", "Q2", "ZSELFP"})
        ErpRelat(++id, "ZREF", QString::fromLatin1(parent), {"MANDT=MANDT"});

    ASSERT_TRUE(Run(TERPType::ERPTypeSAP, {Extended})) << last.toStdString();
    EXPECT_EQ(Generated("XR"), "MARC->MARA2[MANDT=MANDT;MATNR=MATNR] ZCHILD->T001[MANDT=MANDT;BUK=BUKRS]")
        << last.toStdString();
}

TEST_F(GenerateRelats, JdEdwardsTablePassesFollowEachOtherAndDataElementPassesUseViews)
{
    Open(TERPType::ERPTypeJDED);
    Table("F0101", {"*ABAN8:AN8", "ABALPH:ALPH"});
    Table("F4211", {"*SDDOCO:DOCO", "*SDLNID:LNID"});
    Table("F42119", {"*SDDOCO:DOCO", "*SDLNID:LNID", "*SDSEQ:SEQ"});
    Table("F4201", {"*SHDOCO:DOCO", "*SHDCTO:DCTO"});
    ErpRelat(1, "F4201", "F4211", {"SHDOCO=SDDOCO"});
    // Pass 1A: F4201X shares view V1 with F0101 and its first key field matches F0101's key.
    Table("F4201X", {"*SHAN8:AN8", "*SHX:X"});
    // Pass N1: F4201Y's AN8 is no key field; view V2 joins it to F0101, whose only key is AN8.
    Table("F4201Y", {"*SYDOCO:DOCO", "*SYDCTO:DCTO", "SYAN8:AN8"});
    for (const auto& [view, table, field] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"V1", "F0101", "ABAN8"}, {"V1", "F4201X", "SHAN8"}, {"V2", "F0101", "ABAN8"}, {"V2", "F4201Y", "SYAN8"}})
        Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, DD_TABLENAME, "
                            "DD_FIELDNAME, DD_DATAELEMENTNAME) VALUES ('DB', '%1', '%2', '%3', '%2', 'AN8')")
                 .arg(QLatin1String(view), QLatin1String(field), QLatin1String(table)));
    // Passes N2 and N3: F0006 is a parent already, so its single key MCU is marked; no view joins it to the
    // view fields with MCU. N2 takes the one whose table begins like F0006 ("F00"), N3 the other.
    Table("F0006", {"*MCMCU:MCU"});
    ErpRelat(2, "F0006CHILD", "F0006", {"X=MCMCU"});
    Table("F0005X", {"*XAKY:KY", "*XASEQ:SEQ2", "XAMCU:MCU"});
    Table("F4111", {"*ILITM:ITM", "*ILUKID:UKID", "ILMCU:MCU"});
    for (const auto& [view, table, field] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"V3", "F4111", "ILMCU"}, {"V4", "F0005X", "XAMCU"}})
        Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, DD_TABLENAME, "
                            "DD_FIELDNAME, DD_DATAELEMENTNAME) VALUES ('DB', '%1', '%2', '%3', '%2', 'MCU')")
                 .arg(QLatin1String(view), QLatin1String(field), QLatin1String(table)));

    ASSERT_TRUE(Run(TERPType::ERPTypeJDED, {Extended})) << last.toStdString();
    EXPECT_EQ(Generated("XR"), "F0005X->F0006[XAMCU=MCMCU] F4111->F0006[ILMCU=MCMCU] F4201X->F0101[SHAN8=ABAN8] "
                               "F4201Y->F0101[SYAN8=ABAN8] F42119->F4211[SDDOCO=SDDOCO;SDLNID=SDLNID]")
        << last.toStdString();
    EXPECT_EQ(last.count("Create Extended Relationship, pass "), 3);
    EXPECT_EQ(last.count("Create Extended Relationship for DataElements, pass "), 3);
}

// A table pass without parent candidates only counts the tables it would scan, and logs them as scanned: with
// and without parents to find, the passes over every table report the four tables with a second key field.
TEST_F(GenerateRelats, JdEdwardsPassesWithoutParentsLogTheTablesTheyWouldScan)
{
    struct Case
    {
        const char* name;
        bool relationships; // an ERP relationship and a view, so that every pass has parents
        const char* generated;
    } cases[] = {
        {"no parents in any pass", false, ""},
        {"parents in every pass", true, "F4201X->F0101[SHAN8=ABAN8] F42119->F4211[SDDOCO=SDDOCO;SDLNID=SDLNID]"}};
    int repo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (dm)
            dm->DBRepoClose();
        Open(TERPType::ERPTypeJDED, QStringLiteral("passes-%1.sqlite").arg(++repo));
        Table("F0101", {"*ABAN8:AN8", "ABALPH:ALPH"});
        Table("F4211", {"*SDDOCO:DOCO", "*SDLNID:LNID"});
        Table("F42119", {"*SDDOCO:DOCO", "*SDLNID:LNID", "*SDSEQ:SEQ"});
        Table("F4201", {"*SHDOCO:DOCO", "*SHDCTO:DCTO"});
        Table("F4201X", {"*SHAN8:AN8", "*SHX:X"});
        if (c.relationships) {
            ErpRelat(1, "F4201", "F4211", {"SHDOCO=SDDOCO"});
            for (const char* table : {"F0101", "F4201X"})
                Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                    "DD_TABLENAME, DD_FIELDNAME, DD_DATAELEMENTNAME) VALUES ('DB', 'V1', '%1', "
                                    "'%2', '%1', 'AN8')")
                         .arg(QLatin1String(table) == u"F0101" ? "ABAN8" : "SHAN8", QLatin1String(table)));
        }
        ASSERT_TRUE(Run(TERPType::ERPTypeJDED, {Extended})) << last.toStdString();
        EXPECT_EQ(Generated("XR").toStdString(), c.generated) << last.toStdString();
        // The four tables with a second key field are counted by the passes over every table.
        EXPECT_EQ(last.count("Summary: 4 tables scanned"), 2) << last.toStdString();
        EXPECT_EQ(last.count("No of DD_TABLES Parents ready for scanning: 0"), c.relationships ? 0 : 3);
    }
}

// The data-element passes read the single key fields again after a pass that added a relationship: the one
// that pass N1 adds makes F0101 a parent, so that pass N3 relates a view field no view joins to it. Taking
// the fields pass N1 read would lose that relationship.
TEST_F(GenerateRelats, JdEdwardsDataElementPassesReadAgainAfterAnAddedRelationship)
{
    Open(TERPType::ERPTypeJDED, QStringLiteral("single-keys.sqlite"));
    Table("F0101", {"*ABAN8:AN8", "ABALPH:ALPH"});
    Table("F4201Y", {"*SYDOCO:DOCO", "*SYDCTO:DCTO", "SYAN8:AN8"});
    Table("F9801", {"*Z1:ZZ", "*Z3:ZZ3", "Z2:AN8"});
    for (const auto& [view, table, field] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"V2", "F0101", "ABAN8"}, {"V2", "F4201Y", "SYAN8"}, {"V9", "F9801", "Z2"}})
        Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, DD_TABLENAME, "
                            "DD_FIELDNAME, DD_DATAELEMENTNAME) VALUES ('DB', '%1', '%2', '%3', '%2', 'AN8')")
                 .arg(QLatin1String(view), QLatin1String(field), QLatin1String(table)));
    ASSERT_TRUE(Run(TERPType::ERPTypeJDED, {Extended})) << last.toStdString();
    EXPECT_EQ(Generated("XR").toStdString(), "F4201Y->F0101[SYAN8=ABAN8] F9801->F0101[Z2=ABAN8]") << last.toStdString();
}

// The JD Edwards passes write in a transaction of their own, which keeps what they wrote before an error. A batch
// of relationships that fails as a whole at a row the database refuses part-way leaves none of its rows, so that no
// relationship is kept without the members and descriptions dropped with its batch.
TEST_F(GenerateRelats, AJdEdwardsBatchRefusedPartWayLeavesNoneOfItsRelationships)
{
    Open(TERPType::ERPTypeJDED, QStringLiteral("refused-batch.sqlite"));
    Table("F4211", {"*SDDOCO:DOCO", "*SDLNID:LNID"});
    Table("F4201", {"*SHDOCO:DOCO", "*SHDCTO:DCTO"});
    ErpRelat(1, "F4201", "F4211", {"SHDOCO=SDDOCO"});
    // Five children of F4211 in one batch of one pass; the database refuses the third.
    for (int i = 1; i <= 5; ++i)
        Table(QStringLiteral("F4211C%1").arg(i), {"*SDDOCO:DOCO", "*SDLNID:LNID", "*SDSEQ:SEQ"});
    Exec("CREATE TRIGGER TALVEX_TEST_REFUSE BEFORE INSERT ON DD_RELATIONSHIP WHEN NEW.DD_CHILD_TABLENAME='F4211C3' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(Run(TERPType::ERPTypeJDED, {FailingBatchExtended}));
    EXPECT_TRUE(last.contains("refused")) << last.toStdString();
    EXPECT_FALSE(dm->dbRepo().InTransaction());
    EXPECT_EQ(Generated("XR").toStdString(), "") << "the refused batch left rows";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP R WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIPITEM I "
                   "WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)"),
              "0");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP").toStdString(), "1") << "the ERP relationship stays";
    // Without the refusal the same passes relate every child.
    Exec("DROP TRIGGER TALVEX_TEST_REFUSE");
    ASSERT_TRUE(Run(TERPType::ERPTypeJDED, {Extended})) << last.toStdString();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_ORIGIN='XR'"), "5");
}

// A relationship or a member the repository refuses (a trigger here) leaves nothing of it behind in the extended
// generation, reported in the log and left out of the counts: the members and description of a refused relationship
// go with it, so that no relationship of a later pass (which counts its ids from the highest one written) takes them
// over, and are logged once with it, counted; and a relationship whose member was refused goes again, rather than
// stay without it and be added once more by every pass after.
TEST_F(GenerateRelats, ARefusedJdEdwardsRelationshipOrMemberLeavesNothingOfItBehind)
{
    struct Case
    {
        const char* refused;
        // Warnings: relationships, descriptions and members skipped, relationships taken out again, the rows left
        // out with a refused relationship. Passes 2A and 3A both try F4211C3 (ids 7 and 8), each a relationship with
        // one description and two members.
        std::vector<int> warnings;
    };
    int repo = 0;
    for (const Case& c : {Case{"DD_RELATIONSHIP", {2, 0, 0, 0, 2}}, Case{"DD_RELATIONSHIPITEM", {0, 0, 4, 2, 0}}}) {
        const char* refused = c.refused;
        SCOPED_TRACE(refused);
        if (dm)
            dm->DBRepoClose();
        Open(TERPType::ERPTypeJDED, QStringLiteral("refused-%1.sqlite").arg(++repo));
        Table("F4211", {"*SDDOCO:DOCO", "*SDLNID:LNID"});
        Table("F4201", {"*SHDOCO:DOCO", "*SHDCTO:DCTO"});
        ErpRelat(1, "F4201", "F4211", {"SHDOCO=SDDOCO"});
        for (int i = 1; i <= 3; ++i)
            Table(QStringLiteral("F4211C%1").arg(i), {"*SDDOCO:DOCO", "*SDLNID:LNID", "*SDSEQ:SEQ"});
        // Pass 2A relates the children of F4211; pass 3A relates F0911 to F0911P, a parent only once 2A is done.
        Table("F0911P", {"*GLDOCO:DOCO"});
        ErpRelat(2, "F4211C1", "F0911P", {"SDDOCO=GLDOCO"});
        Table("F0911", {"*GLDOCO:DOCO", "*GLJELN:JELN"});
        Exec(QStringLiteral("CREATE TRIGGER TALVEX_TEST_REFUSE BEFORE INSERT ON %1 WHEN NEW.DD_CHILD_TABLENAME="
                            "'F4211C3' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(QLatin1String(refused)));
        std::unique_ptr<TRelatsExtractor> e;
        ASSERT_TRUE(Run(TERPType::ERPTypeJDED, {Extended}, &e)) << last.toStdString();
        EXPECT_EQ(Generated("XR").toStdString(),
                  "F0911->F0911P[GLDOCO=GLDOCO] F4211->F0911P[SDDOCO=GLDOCO] "
                  "F4211C1->F4211[SDDOCO=SDDOCO;SDLNID=SDLNID] F4211C2->F4211[SDDOCO=SDDOCO;SDLNID=SDLNID]")
            << last.toStdString();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP R WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIPITEM I "
                       "WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)"),
                  "0");
        for (const char* table : {"DD_RELATIONSHIPITEM", "DD_RELATIONSHIP_DESC"})
            EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM %1 I WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIP R "
                                          "WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)")
                               .arg(QLatin1String(table))),
                      "0")
                << table;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP_DESC"), "4");
        EXPECT_TRUE(last.contains("Total No of Relationships added: 4")) << last.toStdString();
        const QStringList warnings = Entries(*e, R::ltrWarning);
        std::vector<int> counts;
        for (const char* start :
             {"Skip TDD_Relationship: ", "Skip TDD_Relationship_Desc: ", "Skip TDD_RelationshipItem: ",
              "Relationship will be deleted (item with DB-errors)", "Skip 3 rows that refer to TDD_Relationship: "})
            counts.push_back(
                static_cast<int>(std::count_if(warnings.begin(), warnings.end(), [start](const QString& w) {
                    return w.startsWith(QLatin1String(start));
                })));
        EXPECT_EQ(counts, c.warnings) << warnings.join(u'\n').toStdString();
        // No id is given twice: the second try of F4211C3 takes an id of its own, not the one of the first.
        const QRegularExpression idOf(QStringLiteral("^(?:Skip TDD_Relationship: DD_RELATIONSHIP_ID = |Relationship "
                                                     "will be deleted \\(item with DB-errors\\) RelatID: )(\\d+)"));
        QStringList ids;
        for (const QString& w : warnings)
            if (const QRegularExpressionMatch m = idOf.match(w); m.hasMatch())
                ids << m.captured(1);
        EXPECT_EQ(ids, (QStringList{"7", "8"}));
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID IN (7, 8)"), "0");
        // Each refused relationship once with what was left out with it, the first rows named by their keys.
        EXPECT_EQ(last.split(u'\n')
                      .filter(QRegularExpression(
                          "^Skip 3 rows that refer to TDD_Relationship: DD_RELATIONSHIP_ID = ([78]); Error: the row "
                          "of DD_RELATIONSHIP they refer to was not written: refused.* / Left out: "
                          "TDD_Relationship_Desc: DD_RELATIONSHIP_ID = \\1;DD_LANGUAGE_ID = E; / "
                          "TDD_RelationshipItem: DD_RELATIONSHIP_ID = \\1;[^/]* / TDD_RelationshipItem: "
                          "DD_RELATIONSHIP_ID = \\1;[^/]*$"))
                      .size(),
                  c.warnings[0])
            << last.toStdString();
    }
}

// The repository's file may not grow (a full disk): SQLite takes back the whole transaction of the JD Edwards passes
// at the relationship that does not fit. The step fails with the database's own reason, not with the savepoint the
// rollback took with it, and nothing of the passes is kept.
TEST_F(GenerateRelats, AFullDiskEndsTheJdEdwardsPassesWithTheDatabasesOwnError)
{
    Open(TERPType::ERPTypeJDED, QStringLiteral("full.sqlite"));
    Table("F4211", {"*SDDOCO:DOCO", "*SDLNID:LNID"});
    Table("F4201", {"*SHDOCO:DOCO", "*SHDCTO:DCTO"});
    ErpRelat(1, "F4201", "F4211", {"SHDOCO=SDDOCO"});
    for (int i = 1; i <= 300; ++i)
        Table(QStringLiteral("F4211C%1").arg(i, 3, 10, QChar(u'0')), {"*SDDOCO:DOCO", "*SDLNID:LNID", "*SDSEQ:SEQ"});
    // The passes' work index, made before: the file is full when the relationships come.
    Exec("CREATE INDEX XXKDD_FIELD ON DD_FIELD (DD_TABLENAME, POSIT) WHERE KEY_FLAG='Y'");
    Exec("PRAGMA max_page_count = " + Rows("PRAGMA page_count"));
    EXPECT_FALSE(Run(TERPType::ERPTypeJDED, {Extended}));
    EXPECT_TRUE(last.contains("Error-Msg: database or disk is full")) << last.toStdString();
    EXPECT_FALSE(last.contains("no such savepoint")) << last.toStdString();
    // Not a row the database could be asked to skip: its transaction is gone.
    EXPECT_FALSE(last.contains("\nSkip ")) << last.toStdString();
    EXPECT_FALSE(dm->dbRepo().InTransaction());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP"), "1");
}

TEST_F(GenerateRelats, PeopleSoftNameModeFindsPermutedKeysAndSkipsTempTables)
{
    Open(TERPType::ERPTypePSoft);
    // 2A: every table is a parent candidate; JOB_DATA_EFF's prefix EMPLID;EMPL_RCD; matches JOB_DATA, and
    // a single candidate is taken in PeopleSoft only when a name test passes (JOB_DATA + "_").
    Table("JOB_DATA", {"*EMPLID", "*EMPL_RCD"});
    Table("JOB_DATA_EFF", {"*EMPLID", "*EMPL_RCD", "*EFFDT"});
    Table("JOB_DATA_TMP", {"*EMPLID", "*EMPL_RCD", "*EFFDT"});
    // 2B: the same data elements in another order in a table named like the child.
    Table("PAY_CHECK", {"*PAYGROUP", "*PAGE_NUM"});
    Table("PAY_CHECK_LINE", {"*PAGE_NUM", "*PAYGROUP", "*LINE_NUM"});

    ASSERT_TRUE(Run(TERPType::ERPTypePSoft, {Extended})) << last.toStdString();
    const QString xr = Generated("XR");
    EXPECT_TRUE(xr.contains("JOB_DATA_EFF->JOB_DATA[EMPLID=EMPLID;EMPL_RCD=EMPL_RCD]")) << xr.toStdString();
    EXPECT_TRUE(xr.contains("PAY_CHECK_LINE->PAY_CHECK[PAGE_NUM=PAGE_NUM;PAYGROUP=PAYGROUP]")) << xr.toStdString();
    EXPECT_FALSE(xr.contains("JOB_DATA_TMP")) << "names ending in TMP are left out";
}

TEST_F(GenerateRelats, AnUnsupportedErpTypeFailsTheExtendedStep)
{
    Open(TERPType::ERPTypeSiebel);
    EXPECT_FALSE(Run(TERPType::ERPTypeSiebel, {Extended}));
    EXPECT_TRUE(last.contains("TExtractorStep_GenerateExtendedRelationships.ExecuteInternal: ERPType not supported"))
        << last.toStdString();
}

TEST_F(GenerateRelats, MembersTakeChildFieldsFixedValuesOrNothingAndRefusalsAreReported)
{
    Open(TERPType::ERPTypeSAP);
    Table("P", {"*MANDT", "*KIND", "*ID"});
    Table("C", {"MANDT", "PID"});
    gAdds = QStringList{"C|P|MANDT;'800';", "C|P|MANDT;;PID", "C|P|", "C|NOTABLE|A", "C|P|MANDT"};
    ASSERT_TRUE(Run(TERPType::ERPTypeSAP, {AddTest})) << last.toStdString();
    EXPECT_EQ(Generated("RR"), "C->P[MANDT=MANDT;'800'=KIND;=ID] C->P[MANDT=MANDT;=KIND;PID=ID]");
    EXPECT_EQ(gRefusals,
              (QStringList{"No Child Attributes specified", "Parent Table does not exist or has no PKey-Attributes",
                           "No of Child and Parent Attributes do not fit"}));
    EXPECT_EQ(Rows("SELECT DD_FIELDNAME || '>' || DD_PARENT_TABLENAME || '.' || DD_PARENT_FIELDNAME FROM DD_FIELD "
                   "WHERE NOT DD_PARENT_TABLENAME IS NULL"),
              "PID>P.ID")
        << "only a last member with a child field points its field at the parent";
    EXPECT_TRUE(last.contains("table: C [ related field:  ] -> P")) << last.toStdString();
}

// A stop in the middle of a generation, just after a full batch of relationships went to the database:
// what is written are whole relationships, each with its members and description.
TEST_F(GenerateRelats, AStoppedGenerationWritesWholeRelationshipsOrNone)
{
    Open(TERPType::ERPTypeSAP);
    Table("P", {"*MANDT", "*ID"});
    Table("C", {"MANDT", "PID"});
    for (int stopAfter : {500, 501}) {
        gAdds.clear();
        for (int i = 0; i < 600; ++i)
            gAdds << "C|P|MANDT;PID";
        gStopAfter = stopAfter;
        EXPECT_FALSE(Run(TERPType::ERPTypeSAP, {AddTest}));
        EXPECT_TRUE(last.contains("stopped by the user")) << last.toStdString();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP R WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIPITEM I "
                       "WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID AND I.POSIT=2)"),
                  "0")
            << stopAfter;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP R WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIP_DESC D "
                       "WHERE D.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)"),
                  "0")
            << stopAfter;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIPITEM I WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIP R "
                       "WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)"),
                  "0")
            << stopAfter;
    }
}

// A reconnect in the middle of a step takes back the step's transaction: the step's writes after it fail with that
// reason, so that the run does not end well with what was written outside the transaction.
TEST_F(GenerateRelats, AReconnectDuringTheStepsTransactionFailsTheStepAndKeepsNothing)
{
    Open(TERPType::ERPTypeSAP);
    Table("P", {"*MANDT", "*ID"});
    Table("C", {"MANDT", "PID"});
    gAdds = QStringList{"C|P|MANDT;PID", "C|P|MANDT;PID"};
    EXPECT_FALSE(Run(TERPType::ERPTypeSAP, {ReconnectingAdd}));
    EXPECT_TRUE(last.contains("was closed during a transaction: what the transaction wrote was rolled back"))
        << last.toStdString();
    EXPECT_FALSE(dm->dbRepo().InTransaction());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_RELATIONSHIP"), "0");
}

// ---- Rule-based generation --------------------------------------------------------------------------

TEST_F(GenerateRelats, RulesCompleteTheirChildFieldsFromTheParentsKey)
{
    struct Case
    {
        TERPType Type;
        QStringList ParentKey, ChildFields;
        QString Names, Expected, Warning;
    };
    const QList<Case> cases = {
        {TERPType::ERPTypeSAP, {"A", "B"}, {"A", "B"}, "", "C->P[A=A;B=B]", ""},
        {TERPType::ERPTypeSAP, {"A", "B", "C"}, {"A", "B", "X"}, "+REPLLAST;X", "C->P[A=A;B=B;X=C]", ""},
        {TERPType::ERPTypeSAP, {"A", "B", "C"}, {"A", "B", "X"}, "+REPLLASTOPT;B;X", "C->P[A=A;B=B;X=C]", ""},
        {TERPType::ERPTypeSAP, {"A", "B"}, {"A", "Y"}, "A;Y", "C->P[A=A;Y=B]", ""},
        {TERPType::ERPTypeSAP,
         {"A", "B"},
         {"A"},
         "",
         "",
         "child table field list check failed with error: "
         "Child-Field 'B' does not exist"},
        {TERPType::ERPTypeSAP,
         {"A", "B"},
         {"A", "B"},
         "A",
         "",
         "insert of relationship failed with error: No of Child and Parent Attributes do not fit"},
        {TERPType::ERPTypePSoft, {"SETID", "DEPTID", "EFFDT"}, {"DEPTID"}, "", "C->P[=SETID;DEPTID=DEPTID;=EFFDT]", ""},
        {TERPType::ERPTypePSoft,
         {"SETID", "DEPTID", "EFFDT"},
         {"SETID", "DEPTID"},
         "+EFFDT",
         "",
         "Child-Field 'EFFDT' does not exist"},
        {TERPType::ERPTypePSoft,
         {"SETID", "DEPTID", "EFFDT"},
         {"SETID", "DEPTID", "EFFDT"},
         "+EFFDT",
         "C->P[SETID=SETID;DEPTID=DEPTID;EFFDT=EFFDT]",
         ""},
        // JD Edwards: a parent key field is tried with the child's own two-letter prefix.
        {TERPType::ERPTypeJDED, {"ABAN8"}, {"SDAN8", "SDDOCO"}, "", "C->P[SDAN8=ABAN8]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Names.toStdString() + " / " + c.ParentKey.join(',').toStdString());
        Open(c.Type);
        QStringList parent, child;
        for (const QString& k : c.ParentKey)
            parent << "*" + k;
        Table("P", parent);
        Table("C", c.ChildFields);
        gRules = QStringList{"C|P|" + c.Names};
        std::unique_ptr<TRelatsExtractor> e;
        ASSERT_TRUE(Run(c.Type, {RuleTest}, &e)) << last.toStdString();
        EXPECT_EQ(Generated("RR"), c.Expected) << last.toStdString();
        const QStringList warnings = Entries(*e, R::ltrWarning);
        if (c.Warning.isEmpty())
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        else {
            ASSERT_EQ(warnings.size(), 1) << last.toStdString();
            EXPECT_TRUE(warnings[0].startsWith("Parent table: 'P' / Child table: 'C' / Child Field Names: "))
                << warnings[0].toStdString();
            EXPECT_TRUE(warnings[0].endsWith(c.Warning)) << warnings[0].toStdString();
        }
        e.reset();
        dm->DBRepoClose();
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
    }
}

TEST_F(GenerateRelats, ABadRuleStopsTheStepBeforeAnythingIsAdded)
{
    Open(TERPType::ERPTypeSAP);
    Table("P", {"*A"});
    Table("C", {"A"});
    for (const auto& [rule, error] : std::initializer_list<std::pair<const char*, const char*>>{
             {"C|P|A-B", "Parent table: 'P' / Child table: 'C' / Child Field Names: A-B / Ref Line: 3 / child table "
                         "field not valid: A-B"},
             {"C||A", "Parent table: '' / Child table: 'C' / Child Field Names: A / Ref Line: 3 / parent tablename "
                      "empty!"},
             {"|P|A", "Parent table: 'P' / Child table: '' / Child Field Names: A / Ref Line: 3 / child tablename "
                      "empty!"},
             {"C|P|+EFFDT", "Parent table: 'P' / Child table: 'C' / Child Field Names: +EFFDT / Ref Line: 3 / child "
                            "table field not valid: +EFFDT"}}) {
        gRules = QStringList{"C|P|A", QString::fromLatin1(rule)};
        std::unique_ptr<TRelatsExtractor> e;
        EXPECT_FALSE(Run(TERPType::ERPTypeSAP, {RuleTest}, &e));
        EXPECT_TRUE(Entries(*e, R::ltrError).contains(QString::fromLatin1(error))) << last.toStdString();
        EXPECT_TRUE(last.contains("Rules check returned errors!")) << last.toStdString();
        EXPECT_EQ(Generated("RR"), "");
    }
}

TEST_F(GenerateRelats, TheSapRuleSheetRelatesKnvvToKna1AndReplacesExtendedRelationships)
{
    Open(TERPType::ERPTypeSAP);
    Table("KNA1", {"*MANDT", "*KUNNR", "NAME1"});
    Table("KNVV", {"*MANDT", "*KUNNR", "*VKORG"});
    ErpRelat(1, "VBAK", "KNA1", {"MANDT=MANDT", "KUNNR=KUNNR"});
    Table("VBAK", {"*MANDT", "*VBELN", "KUNNR"});
    ASSERT_TRUE(Run(TERPType::ERPTypeSAP, {Extended})) << last.toStdString();
    ASSERT_EQ(Generated("XR"), "KNVV->KNA1[MANDT=MANDT;KUNNR=KUNNR]");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<TRelatsExtractor> e;
        ASSERT_TRUE(Run(TERPType::ERPTypeSAP, {RuleXLS}, &e)) << last.toStdString();
        EXPECT_EQ(Generated("RR"), "KNVV->KNA1[MANDT=MANDT;KUNNR=KUNNR]") << last.toStdString();
        EXPECT_EQ(Generated("XR"), "") << "a rule-based run deletes the extended relationships";
        EXPECT_TRUE(last.contains("Creation of Relationships based on TalvexSettings.xls Rules"));
        EXPECT_TRUE(last.contains("No of relationships added: 1")) << last.toStdString();
        // The sheet's "*" rows name no table of this repository.
        for (const QString& w : Entries(*e, R::ltrWarning))
            EXPECT_TRUE(w.contains("Child table: '*'")) << w.toStdString();
    }
    EXPECT_EQ(Rows("SELECT DD_PARENT_TABLENAME FROM DD_FIELD WHERE DD_TABLENAME='KNVV' AND DD_FIELDNAME='KUNNR'"),
              "KNA1");
}

TEST_F(GenerateRelats, RuleSheetRowsJoinContinuationsSkipInactiveRulesAndReportBadRows)
{
    Open(TERPType::ERPTypeSAP);
    TRelatsExtractor owner(TERPType::ERPTypeSAP, {});
    owner.ExtractorSteps().AddStep(std::make_unique<TExtractorStep_GenerateRelatsRuleBasedXLS>());
    auto* s = dynamic_cast<TExtractorStep_GenerateRelatsRuleBasedXLS*>(owner.ExtractorSteps().ExtractorSteps(0));
    ASSERT_NE(s, nullptr);
    const QStringList columns{"ChildTableName", "ChildFieldNames", "ParentTableName", "RuleNotActive"};
    auto load = [&](const QList<QStringList>& rows, const QStringList& cols) {
        return s->LoadRulesFromSheet(
            static_cast<int>(rows.size()),
            [&](int r, const QString& c) {
                const int i = static_cast<int>(cols.indexOf(c));
                if (i < 0)
                    throw std::runtime_error("no column");
                return rows[r][i];
            },
            [&](const QString& c) { return cols.contains(c); }, "rules.xls");
    };
    auto texts = [](const TDD_RelationshipList& l) {
        QStringList out;
        for (int i = 0; i < l.Count(); ++i) {
            const auto* r = static_cast<const TDD_Relationship*>(l.GetEntityObj(i));
            out << r->DD_CHILD_TABLENAME() + "|" + r->DD_PARENT_TABLENAME() + "|" +
                       r->ERP_TempGenerateRelatsRuleBased_ChildFieldNames + "|" +
                       QString::number(r->ERP_TempGenerateRelatsRuleBased_RuleLine);
        }
        return out.join(' ');
    };
    const auto rules = load({{"", "orphan", "", ""},
                             {"c1", "a;b", "p1", ""},
                             {"", "c", "", ""},
                             {"C2", "A;B;", "P2", ""},
                             {"", "c", "", ""},
                             {"X1", "A", "P", "X"},
                             {"", "B", "", ""},
                             {"X2", "A", "P", "X"},
                             {"C3", "", "P3", ""}},
                            columns);
    EXPECT_EQ(texts(*rules), "C1|P1|A;B;C|3 C2|P2|A;B;C|5 C3|P3||10");

    try {
        load({{"C1", "A", "P1", ""}, {"C2", "A", "P2", "Y"}}, columns);
        FAIL() << "a bad flag is an error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "TExtractorStep_GenerateRelatsRuleBased.LoadRuleBasedRelatsFromTalvexSettings: Error reading line 3 "
                  "- Sheet: 'SAPRuleBasedRelationships' XLS: 'rules.xls' / Error: RuleNotActive Flag has to be empty "
                  "or set to 'X'");
    }
    try {
        load({{"C1", "A", "P1"}}, {"ChildTableName", "ChildFieldNames", "ParentTableName"});
        FAIL() << "a missing column is an error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("RuleNotActive")) << e.what();
    }
}

TEST_F(GenerateRelats, StepsAreFoundByClassNameAndAnUnknownNameIsAnError)
{
    RegisterRelationshipGenerationSteps();
    for (const QString& name : {Extended, RuleXLS})
        EXPECT_TRUE(IsExtractorStepClassRegistered(name)) << name.toStdString();
    EXPECT_EQ(CreateExtractorStepByClassName(RuleXLS)->DescriptionText(), "Generate Rule Based Relationships");
    EXPECT_EQ(CreateExtractorStepByClassName(Extended)->ExtractorRestartArea(), TExtractorDDArea::ext_dd_none);
    try {
        CreateExtractorStepByClassName("TExtractorStep_Nothing");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Extractor Step Class not registered: TExtractorStep_Nothing");
    }
    EXPECT_ANY_THROW({ TRelatsExtractor twice(TERPType::ERPTypeSAP, QStringList{Extended, Extended}); });
}

} // namespace
