// The SAP BW naming rules: table names of InfoCubes, dimensions, ODS objects and characteristics, the way
// back from a name to its InfoObject, the kind prefixes, and the names and kinds of the logical model.
#include "sapbw/ExtractSAPBW.h"

#include <gtest/gtest.h>
#include <stdexcept>

using TT = TDD_TableType;

namespace {

// One row of the table-driven test below. All naming functions there take one name and return one,
// so a plain function pointer lets a single loop run them; a function with a second parameter,
// such as SAPBW_CharTableName, does not fit and has its own test.
struct NameCase
{
    const char* In;
    QString (*Func)(const QString&);
    const char* Out;
};

TEST(SAPBWNames, ObjectAndFieldNames)
{
    // A leading 0 selects /BI0/, other names get /BIC/. Fact and dimension names keep that 0
    // (0SD_C01 gives /BI0/F0SD_C01), while ODS and characteristic names drop it, so the way back
    // has to add it again: /BI0/SMATERIAL gives 0MATERIAL. ODS names also end in an added 00. The
    // question marks are split over several literals because two of them followed by a minus form
    // a trigraph, which a compiler honouring trigraphs would replace before it joins the literals.
    const NameCase cases[] = {
        {"0SD_C01", SAPBW_FactTableName, "/BI0/F0SD_C01"},
        {"ZSALES", SAPBW_FactTableName, "/BIC/FZSALES"},
        {"0SD_C011", SAPBW_DimTableName, "/BI0/D0SD_C011"},
        {"ZSALES1", SAPBW_DimTableName, "/BIC/DZSALES1"},
        {"0SD_C011", SAPBW_DimKeyFieldName, "KEY_0SD_C011"},
        {"0FIAR_O03", SAPBW_ODSTableName, "/BI0/AFIAR_O0300"},
        {"ZODS1", SAPBW_ODSTableName, "/BIC/AZODS100"},
        {"/BI0/SMATERIAL", SAPBW_CharTableToInfoObject, "0MATERIAL"},
        {"/BIC/PZCOLOR", SAPBW_CharTableToInfoObject, "ZCOLOR"},
        {"SID_0MATERIAL", SAPBW_SIDFieldToInfoObject, "0MATERIAL"},
        {"SID_ZCOLOR", SAPBW_SIDFieldToInfoObject, "ZCOLOR"},
        {"MATERIAL", SAPBW_SIDFieldToInfoObject, "?" "?" "?-MATERIAL"},
        {"/BI0/OIMATERIAL", SAPBW_DataElementToInfoObject, "0MATERIAL"},
        {"/BIC/OIZCOLOR", SAPBW_DataElementToInfoObject, "ZCOLOR"},
        {"RSSID", SAPBW_DataElementToInfoObject, "?" "?" "?-RSSID"},
        {"/BI0/F0SD_C01", SAPBW_ToLogicalTableName, "/LX0/F0SD_C01"},
        {"/BIC/DZSALES1", SAPBW_ToLogicalTableName, "/LXC/DZSALES1"},
        {"/BI0/PMATERIAL", SAPBW_ToLogicalTableName, "/LX0/SMATERIAL"},
        {"/BI0/TMATERIAL", SAPBW_ToLogicalTableName, "/LX0/SMATERIAL"},
        {"/BIC/SZCOLOR", SAPBW_ToLogicalTableName, "/LXC/SZCOLOR"},
        {"/BI0/ASD_O0100", SAPBW_ToLogicalTableName, ""},
        {"(F)-Sales", SAPBW_ModifyTableShortDesc, "(FV)-Sales"},
        {"(FM)-Multi", SAPBW_ModifyTableShortDesc, "(FMV)-Multi"},
        {"(S)-Material/0MATERIAL", SAPBW_ModifyTableShortDesc, "(SV)-Material/0MATERIAL"},
        {"(D)-Time/0SD_C01T", SAPBW_ModifyTableShortDesc, "(DV)-Time/0SD_C01T"},
    };
    // The input is streamed into the failure message because the loop reports the same source line
    // for each row.
    for (const NameCase& c : cases)
        EXPECT_EQ(c.Func(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

// The table kind supplies the letter after the namespace, and the 0 of the InfoObject is dropped:
// 0MATERIAL as CharSIDView gives /BI0/RMATERIAL. A kind that is no characteristic table raises no
// error but puts a question mark in the letter's place, as the Fact row shows.
TEST(SAPBWNames, CharacteristicTablesByKind)
{
    struct Case
    {
        const char* In;
        TT Type;
        const char* Out;
    };
    const Case names[] = {
        {"0MATERIAL", TT::dd_tabletype_SAPBW_CharSID, "/BI0/SMATERIAL"},
        {"0MATERIAL", TT::dd_tabletype_SAPBW_CharSIDView, "/BI0/RMATERIAL"},
        {"ZCOLOR", TT::dd_tabletype_SAPBW_CharAttrP, "/BIC/PZCOLOR"},
        {"0MATERIAL", TT::dd_tabletype_SAPBW_Fact, "/BI0/?MATERIAL"},
    };
    for (const Case& c : names)
        EXPECT_EQ(SAPBW_CharTableName(QString::fromUtf8(c.In), c.Type), QString::fromUtf8(c.Out)) << c.In;
    // Here the input is already a table name, so just the kind letter changes: /BI0/SMATERIAL
    // becomes /BI0/TMATERIAL, with namespace and rest kept.
    const Case others[] = {
        {"/BI0/SMATERIAL", TT::dd_tabletype_SAPBW_CharAttrT, "/BI0/TMATERIAL"},
        {"/BIC/SZCOLOR", TT::dd_tabletype_SAPBW_CharAttrQ, "/BIC/QZCOLOR"},
    };
    for (const Case& c : others)
        EXPECT_EQ(SAPBW_CharTableToCharTable(QString::fromUtf8(c.In), c.Type), QString::fromUtf8(c.Out)) << c.In;
}

TEST(SAPBWNames, DimensionKinds)
{
    // The last character decides the kind: T gives 2, U gives 3, P gives 4, and a numbered
    // dimension such as /BI0/D0SD_C011 gives 1.
    const std::pair<const char*, int> kinds[] = {{"/BI0/D0SD_C01T", 2}, {"/BI0/D0SD_C01U", 3}, {"/BI0/D0SD_C01P", 4},
                                                 {"/BI0/D0SD_C011", 1}, {"/BIC/DZSALES1", 1}};
    for (const auto& [table, kind] : kinds)
        EXPECT_EQ(SAPBW_DimensionKind(QString::fromUtf8(table)), kind) << table;
    // The package test accepts the physical and the logical namespace alike. A final P is not
    // enough: /BI0/SGROUP ends in one too, but its kind letter is S and not D.
    EXPECT_TRUE(SAPBW_IsPackageDimTable("/BI0/D0SD_C01P"));
    EXPECT_TRUE(SAPBW_IsPackageDimTable("/LX0/D0SD_C01P"));
    EXPECT_FALSE(SAPBW_IsPackageDimTable("/BI0/D0SD_C011"));
    EXPECT_FALSE(SAPBW_IsPackageDimTable("/BI0/SGROUP"));
}

TEST(SAPBWNames, PrefixesBothWays)
{
    // The mapping is not one to one: Transp and SAPPool share the question mark, so a round trip
    // through the prefix cannot bring SAPPool back.
    const std::pair<TT, const char*> prefixes[] = {
        {TT::dd_tabletype_Transp, "?"},           {TT::dd_tabletype_SAPPool, "?"},
        {TT::dd_tabletype_SAPBW_Fact, "F"},       {TT::dd_tabletype_SAPBW_FactMP, "FM"},
        {TT::dd_tabletype_SAPBW_Dim, "D"},        {TT::dd_tabletype_SAPBW_DimMP, "DM"},
        {TT::dd_tabletype_SAPBW_CharSIDView, "R"}, {TT::dd_tabletype_SAPBW_CharSID, "S"},
        {TT::dd_tabletype_SAPBW_CharAttrP, "P"},  {TT::dd_tabletype_SAPBW_CharAttrQ, "Q"},
        {TT::dd_tabletype_SAPBW_CharAttrT, "T"},  {TT::dd_tabletype_SAPBW_ODS, "ODS"},
        {TT::dd_tabletype_SAPBW_LogicalFact, "FV"}, {TT::dd_tabletype_SAPBW_LogicalFactMP, "FMV"},
        {TT::dd_tabletype_SAPBW_LogicalDim, "DV"}, {TT::dd_tabletype_SAPBW_LogicalDimMP, "DMV"},
        {TT::dd_tabletype_SAPBW_LogicalChar, "SV"},
    };
    for (const auto& [type, prefix] : prefixes) {
        EXPECT_EQ(DD_TableType_To_Prefix(type), QString::fromUtf8(prefix));
        // The description prefix is the plain prefix in parentheses with a minus behind it, for
        // example (FV)-. SAPBW_ModifyTableShortDesc depends on this form when it turns (F)- into
        // (FV)-.
        EXPECT_EQ(DD_TableType_To_DescPrefix(type), u'(' + QString::fromUtf8(prefix) + QStringLiteral(")-"));
    }
    EXPECT_EQ(Prefix_To_DD_TableType("SV"), TT::dd_tabletype_SAPBW_LogicalChar);
    // The shared question mark resolves to Transp.
    EXPECT_EQ(Prefix_To_DD_TableType("?"), TT::dd_tabletype_Transp);
    EXPECT_EQ(Prefix_To_DD_TableType("ODS"), TT::dd_tabletype_SAPBW_ODS);
    // The exception is caught by hand, since EXPECT_THROW would check its type but not its text.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        Prefix_To_DD_TableType("X");
        ADD_FAILURE() << "no error for the prefix X";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Prefix_To_DD_TableType: wrong conversion 'X'");
    }
    // These variants know characteristic kinds only: Fact gives a question mark here, although
    // DD_TableType_To_Prefix gives F for it.
    EXPECT_EQ(SAPBW_CharTableType_To_Prefix(TT::dd_tabletype_SAPBW_CharAttrT), "T");
    EXPECT_EQ(SAPBW_CharTableType_To_Prefix(TT::dd_tabletype_SAPBW_Fact), "?");
    EXPECT_EQ(SAPBW_CharTableType_To_DescPrefix(TT::dd_tabletype_SAPBW_CharSID), "(S)-");
}

TEST(SAPBWNames, TableKindOfADictionaryName)
{
    struct Case
    {
        const char* Name;
        const char* TabClass;
        TT Type;
    };
    // The letter alone does not settle the kind of F and D tables. With INTTAB they become FactMP
    // and DimMP, with TRANSP plain Fact and Dim.
    const Case cases[] = {
        {"/BIC/FZMULTI", "INTTAB", TT::dd_tabletype_SAPBW_FactMP},
        {"/BIC/FZSALES", "TRANSP", TT::dd_tabletype_SAPBW_Fact},
        {"/BIC/DZMULTI1", "INTTAB", TT::dd_tabletype_SAPBW_DimMP},
        {"/BI0/D0SD_C011", "TRANSP", TT::dd_tabletype_SAPBW_Dim},
        {"/BI0/RMATERIAL", "VIEW", TT::dd_tabletype_SAPBW_CharSIDView},
        {"/BI0/SMATERIAL", "TRANSP", TT::dd_tabletype_SAPBW_CharSID},
        {"/BI0/PMATERIAL", "TRANSP", TT::dd_tabletype_SAPBW_CharAttrP},
        {"/BI0/QMATERIAL", "TRANSP", TT::dd_tabletype_SAPBW_CharAttrQ},
        {"/BI0/TMATERIAL", "TRANSP", TT::dd_tabletype_SAPBW_CharAttrT},
        {"/BI0/ASD_O0100", "TRANSP", TT::dd_tabletype_SAPBW_ODS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TExtractorStepSAPBW::SAP_TabNameToDD_TableType(c.Name, c.TabClass), c.Type) << c.Name;
    EXPECT_TRUE(TExtractorStepSAPBW::IsFactTableName("/BIC/FZSALES"));
    EXPECT_FALSE(TExtractorStepSAPBW::IsFactTableName("/BIC/DZSALES1"));
    // Two ways to fail: a valid namespace with an unknown kind letter, and a name without a
    // namespace. Both must end in an exception that names the table, not in a default kind.
    for (const char* wrong : {"/BIC/XZCOLOR", "MARA"}) {
        try {
            TExtractorStepSAPBW::SAP_TabNameToDD_TableType(wrong, "TRANSP");
            ADD_FAILURE() << "no error for " << wrong;
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("TExtractorStepSAPBW.SAP_TabNameToDD_TableType: wrong TableName for SAPBW "
                                     "exported: ") +
                          QString::fromUtf8(wrong));
        }
    }
}

TEST(SAPBWNames, LogicalKindsAndWrongConversions)
{
    // Of the characteristic tables only the CharSID kind has a logical counterpart here. CharAttrP
    // throws, whereas SAPBW_ToLogicalTableName does accept a P table name and maps it to the S
    // name.
    const std::pair<TT, TT> kinds[] = {{TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_LogicalFact},
                                       {TT::dd_tabletype_SAPBW_FactMP, TT::dd_tabletype_SAPBW_LogicalFactMP},
                                       {TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_LogicalDim},
                                       {TT::dd_tabletype_SAPBW_DimMP, TT::dd_tabletype_SAPBW_LogicalDimMP},
                                       {TT::dd_tabletype_SAPBW_CharSID, TT::dd_tabletype_SAPBW_LogicalChar}};
    for (const auto& [physical, logical] : kinds)
        EXPECT_EQ(SAPBW_ModifyTableType(physical), logical);
    EXPECT_THROW(SAPBW_ModifyTableType(TT::dd_tabletype_SAPBW_CharAttrP), std::exception);
    try {
        // A text without a kind prefix in parentheses is refused instead of being returned
        // unchanged.
        SAPBW_ModifyTableShortDesc("Sales");
        ADD_FAILURE() << "no error for a text without its prefix";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "TExtractorStepSAPBW_LogicalTableCreateBase.ModifyTableShortDesc: wrong conversion 'Sales'");
    }
}

TEST(SAPBWNames, ComponentChildFieldOfADimensionRelationshipItem)
{
    struct Case
    {
        // Lines of the form left=right, each ended by CR LF; may be empty or hold no such pair.
        const char* TechDesc;
        // Counts the lines of TechDesc from 1 and may lie beyond the last one.
        int Posit;
        const char* ParentField;
        const char* Out;
    };
    const Case cases[] = {
        {"ZCOMP=ZFLD\r\n", 1, "ZFLD", "0ZFLD"},
        {"ZCOMP=OTHER\r\n", 1, "ZFLD", "ZCOMP"},
        {"0COMP_CODE=COMP_CODE\r\nZAREA=/BIC/ZAREA\r\n", 2, "AREA", "ZAREA"},
        {"0PLANT=PLANT\r\n", 3, "PLANT", "0PLANT"},
        {"", 1, "PLANT", "0PLANT"},
        {"no hint\r\n", 1, "PLANT", "0PLANT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TExtractorStepSAPBW_LogicalTableCreate::FixComponentChildField(c.TechDesc, c.Posit, c.ParentField),
                  QString::fromUtf8(c.Out))
            << c.TechDesc << " / " << c.Posit;
}

} // namespace
