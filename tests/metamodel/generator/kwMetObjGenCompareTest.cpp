/*
 * Compares a plain test model with a second one that a case has changed, and checks the text
 * report. The change is made before the other model is completed, so derived data such as foreign
 * key flags and column lengths follow it. CompareToMeta fills the report, Findings strips its
 * frame, and the rest must match in content, order and number. In a finding the value left of <>
 * belongs to the comparing model, the right one to the model passed in. Separate tests cover the
 * frame itself and the synchronising modes, which write into one of the two models.
 */
#include "generator/kwMetObjGen.h"

#include "../GenTestModel.h"

#include <gtest/gtest.h>

using talvex::test::BuildGenModel;
using Mode = TMetaCompareModeKW;

namespace {

// Without modes the second line is empty; when modes are set, that place holds the line listing
// them.
const QStringList SectionLines{"compare run starts ...", "",  "Test Meta Main Info ...",  "", "Test Domains ...",
                               "",  "Test Attributes ...",   "", "Test Entities ...", "",
                               "Test Relationships ...",     "", "Test SecurityAreas ...", "", "finished"};

// The report without the section titles and empty lines: the findings only.
std::vector<std::string> Findings(const QStringList& AReport)
{
    std::vector<std::string> out;
    // Titles are recognised by their ending, a blank and three dots, so a finding that ended that
    // way would vanish here. The lines become std::string because GoogleTest prints those
    // readably.
    for (const QString& line : AReport)
        if (!line.isEmpty() && !line.endsWith(QStringLiteral(" ...")) && line != QStringLiteral("finished")
            && !line.startsWith(QStringLiteral("compare modes: ")))
            out.push_back(line.toStdString());
    return out;
}

using Tweak = std::function<void(TModelsmithKW&)>;

struct CompareCase
{
    const char* name;
    Tweak tweakOther; // applied to the other model before it is completed
    TMetaCompareModeSetKW mode;
    std::vector<std::string> findings;
};

// GoogleTest finds this function by overload lookup when it prints a parameter. The suite is
// instantiated without a name generator, so its tests are numbered, and this is how the case name
// gets into a failure message.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class CompareTest : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(CompareTest, ReportsTheKnownDifferences)
{
    const CompareCase& c = GetParam();
    auto me = BuildGenModel();
    auto other = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, c.tweakOther);
    // This name stands for the other model in the findings, as in "SA01 missing in REF".
    other->SetProjectDefNameForCompareFeedback(QStringLiteral("REF"));
    QStringList report;
    me->CompareToMeta(*other, report, c.mode);
    EXPECT_EQ(Findings(report), c.findings);
}

TDomainGenKW* Dom(TModelsmithKW& m, const char* name)
{
    return static_cast<TDomainGenKW*>(m.GetDomainByName(QLatin1String(name)));
}
TEntityGenKW* Ent(TModelsmithKW& m, const char* name)
{
    return static_cast<TEntityGenKW*>(m.GetEntityByName(QLatin1String(name)));
}

INSTANTIATE_TEST_SUITE_P(
    Differences, CompareTest,
    ::testing::Values(
        CompareCase{"Identical", {}, {}, {}},
        CompareCase{"LabelOnlyInCase",
                    [](TModelsmithKW& m) { Dom(m, "FLAG")->SetLbl(QStringLiteral("FLAG")); },
                    {},
                    {"Domain: FLAG: Lbl has UpperCase/LowerCase difference",
                     "Entity: DD_TABLE / Attribute: TABLETYPE: Lbl has UpperCase/LowerCase difference",
                     "Entity: DD_TABLE / Attribute: TABLETYPE: Lbl has UpperCase/LowerCase difference"}},
        CompareCase{"LabelsSkipped",
                    [](TModelsmithKW& m) { Dom(m, "FLAG")->SetLbl(QStringLiteral("Kennzeichen")); },
                    {Mode::mtacmp_CompareSkipLbl},
                    {}},
        CompareCase{"DomainLengthAndServer",
                    [](TModelsmithKW& m) {
                        // The length of NUM is passed on to the column POS, so one change gives a
                        // domain finding and a column finding.
                        Dom(m, "NUM")->SetLen(9);
                        m.SQLServerDefForRuntime().SetSQLServerType(TSQLServerTypeKW::SQLServerOracle);
                    },
                    {},
                    {"Model: SQLServerType SQLServerSQLite<>SQLServerOracle", "Domain: NUM: Len 0<>9",
                     "Entity: DD_FIELD / Attribute: POS: changed Len 0<>9"}},
        CompareCase{"FloatBoundsWithAllTheirDigits",
                    [](TModelsmithKW& m) {
                        // Six significant digits, a common default for numbers as text, would turn
                        // these into -1e+08 and 1.23457e+06 and lose the exact bounds.
                        Dom(m, "NUM")->SetMinValue(-99999999.99);
                        Dom(m, "NUM")->SetMaxValue(1234567.5);
                    },
                    {},
                    {"Domain: NUM: MinValue 0<>-99999999.99", "Domain: NUM: MaxValue 0<>1234567.5"}},
        CompareCase{"ValueListItemText",
                    [](TModelsmithKW& m) { Dom(m, "FLAG")->ValueListReplaceItemDescText(0, QStringLiteral("Ja")); },
                    {},
                    {"Domain: FLAG / ValueList / Key: 'Y': DescText \"Yes\"<>\"Ja\""}},
        CompareCase{"MissingEntityAndSecurityArea",
                    [](TModelsmithKW& m) {
                        // DD_EXTRA and SA02 exist in the other model only and give no finding;
                        // SA01 is reported because the comparing model has it and REF does not.
                        m.AddEntityGen(QStringLiteral("DD_EXTRA"));
                        m.GetSecurityAreas(0)->SetSecID(QStringLiteral("SA02"));
                    },
                    {Mode::mtacmp_CompareLimitedOutput},
                    {"SecurityArea: SA01 missing in REF"}},
        CompareCase{"MissingColumnIndexAndRelationship",
                    [](TModelsmithKW& m) {
                        // Index 1 of DD_FIELD is IE_DD_FIELD_POS; once renamed, the old name
                        // counts as missing. The relationship keeps its name but gets another
                        // child column, and that is enough to report it as missing. The four FKey
                        // lines are two changes, each reported twice.
                        TEntityGenKW* f = Ent(m, "DD_FIELD");
                        static_cast<TIndexGenKW*>(f->GetIndexes(1))->SetName(QStringLiteral("IE_OTHER"));
                        m.GetRelats(0)->GetRelatMembers(0)->SetAttrLink_Child(f->GetAttributeLinks(1));
                    },
                    {},
                    // The moved relationship member moves the foreign key from TABLENAME to FIELDNAME.
                    {"Entity: DD_FIELD / Attribute: FIELDNAME: FKey N<>Y",
                     "Entity: DD_FIELD / Attribute: TABLENAME: FKey Y<>N",
                     "Entity: DD_FIELD / Attribute: TABLENAME: FKey Y<>N",
                     "Entity: DD_FIELD / Attribute: FIELDNAME: FKey N<>Y",
                     "Entity: DD_FIELD / Index IE_DD_FIELD_POS missing in REF",
                     "Relationship Parent: DD_TABLE -> Child: DD_FIELD / Name: R_TABLE_FIELD missing in REF"}},
        CompareCase{"OnlyMissingStillReportsExtendedDataType",
                    [](TModelsmithKW& m) {
                        // The label change gives no finding in this mode; the extended data type
                        // does.
                        Ent(m, "DD_TABLE")->SetExtendedDataType(TMetaExtendedDataTypeKW::MetaExtendedDataType_DWHRule);
                        Ent(m, "DD_TABLE")->SetLbl(QStringLiteral("Tables"));
                    },
                    {Mode::mtacmp_CompareOnlyMissing},
                    {"Entity: DD_TABLE: ExtendedDataType \"ERwin\"<>\"DWH Rule\""}},
        CompareCase{"ClassNamesAndOptions",
                    [](TModelsmithKW& m) {
                        // Only the object class name is set; the list class name TTableList
                        // follows from it and is reported too.
                        Ent(m, "DD_TABLE")->ObjClassName = QStringLiteral("TTable");
                        Ent(m, "DD_TABLE")->GetAttributeLinks(0)->SetClassOptions({TAttributeLinkKWClassOptKW::alcloNoGen});
                    },
                    {},
                    {"Entity: DD_TABLE: ObjClassName \"TDD_TABLE\"<>\"TTable\"",
                     "Entity: DD_TABLE: ObjListClassName \"TDD_TABLEList\"<>\"TTableList\"",
                     "Entity: DD_TABLE / Attribute: TABLENAME: AttributeLink-Class-Generation sets-Options changed!"}}));

TEST(CompareReportTest, IdenticalModelsGiveTheSectionLinesOnly)
{
    auto me = BuildGenModel();
    auto other = BuildGenModel();
    QStringList report;
    me->CompareToMeta(*other, report, {});
    EXPECT_EQ(report, SectionLines);
    report.clear();
    me->CompareToMeta(*other, report, {Mode::mtacmp_CompareSkipLbl, Mode::mtacmp_SyncSchemabankLbl});
    EXPECT_EQ(report.value(1), QStringLiteral("compare modes: [compare skips labels],[syncs Schemabank labels]"));
}

TEST(CompareReportTest, SynchronisedLabelsAreTakenOverAndNotReported)
{
    auto me = BuildGenModel();
    auto other = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default,
                               [](TModelsmithKW& m) { Dom(m, "CODE")->SetLbl(QStringLiteral("Name")); });
    QStringList report;
    me->CompareToMeta(*other, report, {Mode::mtacmp_SyncSchemabankLbl});
    EXPECT_EQ(Findings(report), std::vector<std::string>{});
    EXPECT_EQ(me->GetDomainByName(QStringLiteral("CODE"))->Lbl(), QStringLiteral("Name"));
    report.clear();
    // The second run without modes shows that the label was really stored: one that had merely
    // been left out of the first report would turn up here.
    me->CompareToMeta(*other, report, {});
    EXPECT_TRUE(Findings(report).empty());
}

TEST(CompareReportTest, SecuritySyncCopiesMissingAreasIntoTheOtherModel)
{
    auto me = BuildGenModel();
    auto other = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default,
                               [](TModelsmithKW& m) { m.GetSecurityAreas(0)->SetSecID(QStringLiteral("SA02")); });
    QStringList report;
    // This mode writes in the opposite direction from the label mode: the area goes from the
    // comparing model into the other one, which therefore changes although it is the argument.
    me->CompareToMeta(*other, report, {Mode::mtacmp_SyncSchemabankSecurity});
    EXPECT_EQ(Findings(report), std::vector<std::string>{});
    ASSERT_NE(other->GetSecurityAreaBySecID(QStringLiteral("SA01")), nullptr);
    EXPECT_EQ(other->GetSecurityAreaBySecID(QStringLiteral("SA01"))->SecDescr(), QStringLiteral("Tables"));
}

} // namespace
