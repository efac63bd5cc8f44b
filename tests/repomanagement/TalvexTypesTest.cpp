// ERP types, export types, the settings workbook and its ERP type naming.
#include "SettingsFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using talvex::test::MessageOf;

namespace {

// Gives the tests below the suite name Workbook and adds nothing to SettingsFixture. GoogleTest
// wants one fixture class per suite name, so the tests that need no settings folder use plain TEST
// under another name, ERPTypes.
class Workbook : public talvex::test::SettingsFixture
{
};

TEST(ERPTypes, CodesAndTheirReading)
{
    // Codes are read without regard to case ("sapbw"), and a few other spellings count as well
    // ("JDE 9.2", "PeopleTools"). Near misses must not be guessed at: "jde" alone and "Other"
    // without its digit both give the unknown type.
    const struct
    {
        const char* Text;
        TERPType Type;
    } cases[] = {{"SAP", TERPType::ERPTypeSAP},           {"sapbw", TERPType::ERPTypeSAPBW},
                 {"JDE 9.2", TERPType::ERPTypeJDED},      {"jde", TERPType::ERPTypeUnknown},
                 {"PeopleTools", TERPType::ERPTypePSoft}, {"Other", TERPType::ERPTypeUnknown},
                 {"OTHER3", TERPType::ERPTypeOther3},     {"N_D", TERPType::ERPTypeUnknown}};
    for (const auto& c : cases)
        EXPECT_EQ(ERPTypeFromUniqueID(c.Text), c.Type) << c.Text;
    EXPECT_EQ(ERPTypeAsUniqueID(TERPType::ERPTypeSiebelALY), "SIEBELALY");
    // A value outside the enumeration falls back to "N_D", the code of the unknown type, instead
    // of failing.
    EXPECT_EQ(ERPTypeAsUniqueID(static_cast<TERPType>(42)), "N_D");
    EXPECT_EQ(ExportTypeAsDisplayName(TExportType::expType_ERDiagrammer), "Talvex ER Diagrammer");
    EXPECT_EQ(ExportTypeFromDisplayName("PowerDesigner"), TExportType::expType_Pd);
    EXPECT_EQ(ExportTypeFromDisplayName("?"), TExportType::expType_Unknown);
}

TEST(ERPTypes, TechDescLines)
{
    // TABCLASS2 comes first on purpose: a lookup that only compared the beginning of the line
    // would return X for TABCLASS instead of POOL.
    TTech_Desc_Memo m = TTech_Desc_Memo::CreateFromStr("TABCLASS2 = X\r\nTABCLASS = POOL");
    QString v;
    EXPECT_TRUE(m.GetParam("TABCLASS", v));
    EXPECT_EQ(v, "POOL");
    EXPECT_FALSE(m.GetParam("SQLTAB", v));
    // v still held "POOL" from the call before, so a failed lookup must overwrite its output and
    // not leave the old value standing.
    EXPECT_EQ(v, "?");
    m.AddParam("SQLTAB", "KAPOL");
    EXPECT_EQ(m.back(), "SQLTAB = KAPOL");
}

TEST_F(Workbook, TheShippedWorkbookNamesEveryERPType)
{
    // Nothing beside the definition file: the workbook beside the program is read.
    EXPECT_EQ(TalvexSettingsXLSFileName(), TalvexExeFolder() + "TalvexSettings.xls");
    EXPECT_EQ(TalvexSettingsCustXLSFileName(), TalvexSettingsXLSFileName());
    TTalvexGlobalSetting g;
    // Fatal on a mismatch, because the loop below uses ERPTypeCount as the limit for Item.
    ASSERT_EQ(g.Count(), ERPTypeCount);
    // Entry i must hold the type with the value i, so the rows of the naming sheet have to stand
    // in the order of the enumeration.
    for (int i = 0; i < ERPTypeCount; ++i)
        EXPECT_EQ(g.Item(i).ERPType, static_cast<TERPType>(i));
    const TERPTypeObj* sap = g.GetERPTypeObj(TERPType::ERPTypeSAP);
    ASSERT_TRUE(sap);
    EXPECT_TRUE(sap->HasDBView);
    EXPECT_EQ(sap->GetBusinessObjName(1), "Maintenance View");
    // SAP has no fourth business object; its abbreviation comes back empty and is no error. Only a
    // number outside the range throws, as 6 does below, the sheet having five business object
    // columns.
    EXPECT_EQ(sap->GetBusinessObjAbbr(4), "");
    EXPECT_EQ(MessageOf([&] { sap->GetBusinessObjName(6); }), "TERPTypeObj.GetBusinessObjName: Out of range;");
    EXPECT_EQ(g.ERPTypeToDispStrLong(TERPType::ERPTypeORAEBS), "Oracle E-Business Suite");
    EXPECT_EQ(g.DispStrShortToERPType("jd edwards"), TERPType::ERPTypeJDED);
    // Every ERP type has its rule sheet and languages.
    for (int i = 1; i < ERPTypeCount; ++i) {
        QString file;
        // The code serves twice: SAP gives the sheet name SAPRuleBasedRelationships$ and is also a
        // column heading in ERPTypeLanguages$. Entry 0 is left out of the loop because it is the
        // unknown type.
        const QString code = ERPTypeAsUniqueID(static_cast<TERPType>(i));
        EXPECT_TRUE(OpenTalvexSettingsXLS(code + "RuleBasedRelationships$", file).HasColumn("ExtRelGenParent"));
        EXPECT_TRUE(OpenTalvexSettingsXLS("ERPTypeLanguages$", file).HasColumn(code));
    }
}

struct BrokenCase
{
    const char* Name;
    QByteArray Naming; // the ERPTypeNaming sheet; empty: no workbook file at all
    // Only a part of the message, searched for with contains, so a case need not know the path of
    // the temporary workbook.
    const char* Message;
};
using talvex::test::PrintTo;

// Fourteen columns, which Row has to fill in the same order. The line break at the end lets rows
// be appended directly.
const QByteArray NamingHead = "ERPTypeID,ShortDesc,LongDesc,HasDBView,BusinessObj1Name,BusinessObj2Name,"
                              "BusinessObj3Name,BusinessObj4Name,BusinessObj5Name,BusinessObj1Abbr,"
                              "BusinessObj2Abbr,BusinessObj3Abbr,BusinessObj4Abbr,BusinessObj5Abbr\n";
// A "-" stands for an unused business object. Row("SAP") gives "SAP,S,L,Y," followed by ten
// dashes: five names, then five abbreviations.
QByteArray Row(const char* code, const char* bo1 = "-", const char* abbr1 = "-")
{
    return QByteArray(code) + ",S,L,Y," + bo1 + ",-,-,-,-," + abbr1 + ",-,-,-,-\n";
}
// Returns the head and the first n types in the order of the enumeration. n may be 11 at most, the
// length of codes; Rows(10) is therefore a clean sheet that lacks just OTHER3.
QByteArray Rows(int n)
{
    const char* codes[] = {"N_D",       "SAP",    "JDED",   "PSoft",  "SAPBW", "SIEBEL",
                           "SIEBELALY", "ORAEBS", "OTHER1", "OTHER2", "OTHER3"};
    QByteArray r = NamingHead;
    for (int i = 0; i < n; ++i)
        r += Row(codes[i]);
    return r;
}

class BrokenWorkbook : public talvex::test::SettingsFixture, public ::testing::WithParamInterface<BrokenCase>
{
};

TEST_P(BrokenWorkbook, FailsWithItsMessageAndKeepsTheNaming)
{
    const BrokenCase& c = GetParam();
    TalvexProgSetting = prog.get();
    // Has to be built before MakeWorkbook puts the broken file in place, so that the object
    // already holds a full naming when InitFromXLS fails on it.
    TTalvexGlobalSetting g; // the shipped workbook
    MakeWorkbook({{"ERPTypeNaming", c.Naming}});
    const QString msg = MessageOf([&] { g.InitFromXLS(); });
    EXPECT_TRUE(msg.contains(c.Message)) << msg.toStdString();
    // A failed reload must not leave a half-read list behind; with TenRows, for instance, the
    // count would otherwise drop to 10.
    EXPECT_EQ(g.Count(), ERPTypeCount);
}

INSTANTIATE_TEST_SUITE_P(
    Workbook, BrokenWorkbook,
    ::testing::Values(BrokenCase{"TenRows", Rows(10), "XLS: '"},
                      BrokenCase{"SecondRowUnknown",
                                 NamingHead + Row("N_D") + Row("Other") + Rows(11).mid(NamingHead.size()),
                                 "'ERPTypeNaming$' / Line: 2 / ERPType undefined"},
                      BrokenCase{"AbbreviationTooLong", NamingHead + Row("N_D") + Row("SAP", "Help View", "HELPV"),
                                 "BusinessObj1Abbr to long (max 4 Characters"},
                      BrokenCase{"NameWithoutAbbreviation", NamingHead + Row("N_D") + Row("SAP", "Help View", "-"),
                                 "BusinessObj1Abbr missing"},
                      BrokenCase{"MissingColumn", "ERPTypeID,ShortDesc\nN_D,?\n", "Column 'LongDesc' does not exist"}),
    talvex::test::ByName);

TEST_F(Workbook, WrongRowCountNamesSheetAndFile)
{
    MakeWorkbook({{"ERPTypeNaming", Rows(10)}});
    EXPECT_EQ(MessageOf([] { TTalvexGlobalSetting g; }),
              "TTalvexGlobalSetting.InitFromXLS - Sheet: 'ERPTypeNaming$' XLS: '" + Path("TalvexSettings.xls") +
                  "' / Wrong number of ERPTypes definied");
    MakeWorkbook({{"ERPTypeNaming", NamingHead + Row("N_D") + Row("SAP", "Help View", "HELP")}}); // 4 passes
    EXPECT_TRUE(MessageOf([] { TTalvexGlobalSetting g; }).endsWith("Wrong number of ERPTypes definied"));
}

TEST_F(Workbook, DamagedOrMissingFilesAndSheets)
{
    // A workbook beside the definition file takes precedence even when it is damaged; the
    // constructor must fail and not fall back quietly to the shipped one.
    WriteFile("TalvexSettings.xls", "this is no workbook");
    EXPECT_TRUE(MessageOf([] { TTalvexGlobalSetting g; }).startsWith("Cannot open '" + Path("TalvexSettings.xls")));
    MakeWorkbook({}, "Other.xls");
    QString file;
    EXPECT_EQ(MessageOf([&] { OpenXLSConnection(Path("Other.xls"), "Nothing$"); }),
              "Worksheet 'Nothing$' does not exist in '" + Path("Other.xls") + "'");
    EXPECT_TRUE(MessageOf([&] { OpenXLSConnection(Path("none.xls"), "ERPTypeNaming$"); }).startsWith("Cannot open '"));
}

TEST_F(Workbook, CustomerCopyOnlyForRuleSheets)
{
    MakeWorkbook({});
    // Expected from these five rows: T000 and TKA01 are active and flagged as parents, T001 is
    // switched off by its X in RuleNotActive, T001W has no ExtRelGenParent flag, and the second
    // T000 is a duplicate that must not appear twice.
    MakeWorkbook({{"SAPRuleBasedRelationships",
                   "ChildTableName,ChildFieldNames,ParentTableName,RuleNotActive,ExtRelGenParent\n"
                   "*,MANDT,T000,,X\n*,BUKRS,T001,X,X\n*,WERKS,T001W,,\n*,KOKRS,TKA01,,X\n*,MANDT,T000,,X\n"}},
                 "TalvexSettings_Cust.xls");
    EXPECT_EQ(TalvexSettingsXLSFileName(), Path("TalvexSettings.xls"));
    EXPECT_EQ(TalvexSettingsCustXLSFileName(), Path("TalvexSettings_Cust.xls"));
    TTalvexRepoSetting s;
    s.ERPType = TERPType::ERPTypeSAP;
    EXPECT_EQ(s.LoadExtendedRelatParentsFromFromTalvexSettings(), QStringList({"T000", "TKA01"}));
    MakeWorkbook({{"SAPRuleBasedRelationships",
                   "ChildTableName,ChildFieldNames,ParentTableName,RuleNotActive,ExtRelGenParent\n*,A,T1,,X\n"
                   "*,B,T2,Y,\n"}},
                 "TalvexSettings_Cust.xls");
    EXPECT_EQ(MessageOf([&] { s.LoadExtendedRelatParentsFromFromTalvexSettings(); }),
              "TTalvexRepoSetting.LoadExtendedRelatParentsFromFromTalvexSettings: Error reading line 3 - Sheet: "
              "'SAPRuleBasedRelationships' XLS: '" +
                  Path("TalvexSettings_Cust.xls") + "' / Error: RuleNotActive Flag has to be empty or set to 'X'");
}

} // namespace
