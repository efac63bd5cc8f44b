// The ten repository enumerations: codes both ways for every value, trailing blanks, the fallback of
// unknown, empty and wrongly cased codes, the hooked description texts, the hook's refusal of a domain
// that does not fit, and the tests on table types.
#include "RepositoryTestSupport.h"

#include "generator/kwMetObjGen.h"

using namespace repotest;

namespace {

// One enumeration behind ordinals, so a table of cases covers all ten.
struct EnumOps
{
    const char* Domain;
    // Highest ordinal, not the number of values: an enumeration with two codes has 1 here, so
    // loops run up to and including it.
    int HighOrd;
    QString (*ToCode)(int);
    int (*ToOrd)(const QString&);
    QString (*Desc)(int);
    TDomainValueListItemKW* (*Item)(int);
    QString (*DomainName)();
};

// The lambdas capture nothing and therefore convert to plain function pointers, which is what lets
// ten unrelated enumeration classes share one struct. The casts do no range check, so an ordinal
// past HighOrd reaches TypeToString unchanged; the fallback check on ToCode depends on that.
template <class E, class T> EnumOps Ops()
{
    return {nullptr,
            E::HighOrd,
            [](int i) { return E::TypeToString(static_cast<T>(i)); },
            [](const QString& s) { return int(E::StringToType(s)); },
            [](int i) { return E::TypeToDescText(static_cast<T>(i)); },
            [](int i) { return E::TypeToDomainValueListItem(static_cast<T>(i)); },
            [] { return E::Instance().DomainName(); }};
}

// The list is static, so the returned reference stays valid after the call. Each entry is asked
// for its domain name during the lookup, not when the list is built.
const EnumOps& OpsOf(const QString& ADomain)
{
    static const QList<EnumOps> all = {
        Ops<TDD_DataType_Enum, TDD_DataType>(),
        Ops<TDD_IndexType_Enum, TDD_IndexType>(),
        Ops<TDD_ObjectOriginType_Enum, TDD_ObjectOriginType>(),
        Ops<TDD_RelatCardinalityType_Enum, TDD_RelatCardinalityType>(),
        Ops<TDD_RelatType_Enum, TDD_RelatType>(),
        Ops<TDD_Setting_Type_Enum, TDD_Setting_Type>(),
        Ops<TDD_TableType_Enum, TDD_TableType>(),
        Ops<TDD_ViewFieldType_Enum, TDD_ViewFieldType>(),
        Ops<TDD_ViewType_Enum, TDD_ViewType>(),
        Ops<TDD_Yes_No_Enum, TDD_Yes_No>(),
    };
    for (const EnumOps& ops : all)
        if (ops.DomainName() == ADomain)
            return ops;
    // A reference cannot stand for "not found", so a domain missing from the list ends the calling
    // test with an exception.
    throw std::runtime_error("no enumeration for domain " + ADomain.toStdString());
}

class Enumeration : public testing::TestWithParam<schematest::CodeList>
{
};

// Runs once per code list. The position of a code in its list has to equal the ordinal of the
// enumeration value, since i serves as both.
TEST_P(Enumeration, ConvertsEveryCodeBothWaysAndReadsUnknownCodesAsTheFallback)
{
    RepoBank(); // hooked
    const schematest::CodeList& list = GetParam();
    const EnumOps& ops = OpsOf(QLatin1String(list.Domain));
    // Stops the test on a length mismatch, because the loop below indexes Codes up to HighOrd.
    ASSERT_EQ(ops.HighOrd + 1, list.Codes.size());
    const int fallback = int(list.Codes.indexOf(QLatin1String(list.Fallback)));
    const TDomainKW* domain = RepoMeta().GetDomainByName(QLatin1String(list.Domain));
    ASSERT_NE(domain, nullptr);
    for (int i = 0; i <= ops.HighOrd; ++i) {
        const QString& code = list.Codes.at(i);
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(ops.ToCode(i), code);
        EXPECT_EQ(ops.ToOrd(code), i);
        EXPECT_EQ(ops.ToOrd(code + QStringLiteral("  ")), i) << "trailing blanks are cut";
        EXPECT_EQ(ops.ToOrd(QStringLiteral(" ") + code), fallback) << "leading blanks stay";
        // A code without upper-case letters, such as a digit, is its own lower-case form and would
        // rightly convert to i, so it is left out of this check.
        if (code.toLower() != code) {
            EXPECT_EQ(ops.ToOrd(code.toLower()), fallback) << "codes are case-sensitive";
        }
        ASSERT_NE(ops.Item(i), nullptr);
        EXPECT_EQ(ops.Item(i)->Key(), code);
        EXPECT_EQ(ops.Desc(i), domain->ValueList()->GetItemDescTextByKey(code));
    }
    // Two blanks behave like the empty code: cutting trailing blanks leaves nothing to match.
    for (const QString& unknown : {QString(), QStringLiteral("xyz"), QStringLiteral("  ")})
        EXPECT_EQ(ops.ToOrd(unknown), fallback) << unknown.toStdString();
    EXPECT_EQ(ops.ToCode(ops.HighOrd + 1), QLatin1String(list.Fallback)) << "an ordinal outside the enumeration";
}

// The domain name becomes the suffix of the test name, so a failure shows which enumeration it
// belongs to. The framework accepts only letters, digits and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(All, Enumeration, testing::ValuesIn(schematest::KCodeLists),
                         [](const testing::TestParamInfo<schematest::CodeList>& info) {
                             return std::string(info.param.Domain);
                         });

TEST(Enumeration, FlagsReadAsYesUnlessTheyHoldN)
{
    struct Case
    {
        const char* Stored;
        TDD_Yes_No Expected;
    };
    // Yes is the fallback, so whatever is not exactly N after the trailing blanks are cut reads as
    // Yes. "N " gives No, while "n", "1" and the empty text give Yes.
    for (const Case& c : {Case{"N", TDD_Yes_No::dd_boolean_No}, Case{"N ", TDD_Yes_No::dd_boolean_No},
                          Case{"Y", TDD_Yes_No::dd_boolean_Yes}, Case{"n", TDD_Yes_No::dd_boolean_Yes},
                          Case{"1", TDD_Yes_No::dd_boolean_Yes}, Case{"", TDD_Yes_No::dd_boolean_Yes}})
        EXPECT_EQ(TDD_Yes_No_Enum::StringToType(QLatin1String(c.Stored)), c.Expected) << c.Stored;
}

TEST(Enumeration, TableTypesTellPhysicalAndPoolTables)
{
    // Holds the codes expected to be physical; contains() then acts as a set lookup for
    // one-character codes. "P" is not among them, so a pool table passes only the second
    // predicate.
    const QString physical = QStringLiteral("T0123456789");
    // Index 6 has to be the code list of the table types; a change in the order of KCodeLists must
    // be followed here.
    for (const QString& code : schematest::KCodeLists[6].Codes) {
        const TDD_TableType type = TDD_TableType_Enum::StringToType(code);
        EXPECT_EQ(IsPhysicalDBTableType(type), physical.contains(code)) << code.toStdString();
        EXPECT_EQ(IsPhysicalOrPoolTableType(type), physical.contains(code) || code == QLatin1String("P"))
            << code.toStdString();
    }
}

// A domain whose value list does not match the enumeration: one value more, or another code.
TEST(Enumeration, HookRefusesADomainThatDoesNotFit)
{
    struct Case
    {
        QStringList Keys;
        const char* Message;
    };
    // The first case fails on the count, three values against two. The second has the right count
    // and gets as far as the lookup of the single codes, where N is missing.
    for (const Case& c : {Case{{"Y", "N", "X"}, "No of DomainValues =3 do not fit to the number of ENUMS = 2"},
                          Case{{"Y", "J"}, "Key not found in List: N"}}) {
        TModelsmithKW model;
        TDomainGenKW* dom = model.AddDomainGen(QStringLiteral("DD_Yes_No"));
        dom->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Varchar);
        dom->SetLen(1);
        dom->ValueListCreateAndInit(QStringLiteral("TDD_Yes_No"), QStringLiteral("dd_boolean_"));
        for (const QString& key : c.Keys)
            dom->ValueListAddItem(key, key, key, {}, {}, {});
        const QString message = talvex::test::MessageOf([&] { TDD_Yes_No_Enum::HookToMeta(model); });
        EXPECT_TRUE(message.contains(QLatin1String(c.Message))) << message.toStdString();
    }
    // The hook is static state shared by all tests in the process, and the models used above ended
    // with their loop pass. Without this call later tests would not start from the program's meta
    // model.
    TDD_Yes_No_Enum::HookToMeta(RepoMeta()); // back to the program's meta model
    EXPECT_EQ(TDD_Yes_No_Enum::TypeToDomainValueListItem(TDD_Yes_No::dd_boolean_No)->Key(), QStringLiteral("N"));
}

TEST(Enumeration, ValueObjectsConvertTheStoredCode)
{
    // This test has no fixture whose SetUp attaches the meta base, so it does so itself before the
    // first row object is created.
    RepoBank();
    TDD_Field field;
    EXPECT_TRUE(field.KEY_FLAG_Obj()->IsNull());
    EXPECT_EQ(field.KEY_FLAG(), TDD_Yes_No::dd_boolean_Yes) << "a null flag reads as Yes";
    field.KEY_FLAG_Obj()->SetAsString(QStringLiteral("N"));
    EXPECT_EQ(field.KEY_FLAG(), TDD_Yes_No::dd_boolean_No);
    // The opposite direction: the typed setter stores the code N in the value object and marks it
    // as modified.
    field.SetMANDATORY(TDD_Yes_No::dd_boolean_No);
    EXPECT_EQ(field.MANDATORY_Obj()->AsString(), QStringLiteral("N"));
    EXPECT_TRUE(field.MANDATORY_Obj()->Modified());
}

} // namespace
