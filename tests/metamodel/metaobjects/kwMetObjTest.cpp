// The meta objects and the meta model built in memory.
#include "../MetaTestModel.h"
#include "TestSupport.h"
#include "WallClock.h"
#include "metaobjects/kwMetObjSortSeek.h"

#include <gtest/gtest.h>

using namespace talvex::test;
using ST = TDomainKW_SubType;
using SV = TSQLServerTypeKW;
using SP = TDomainValueListItemSpecialTypeKW;

namespace {

// Folding goes to upper case: B (0x42) sorts before the underscore (0x5F), where a lower-case b
// (0x62) would sort after it, so Ab1 comes before A_B. Letters outside A to Z are compared by
// their code, so a-umlaut (0xE4) ranks above A-umlaut (0xC4).
TEST(MetaNames, CompareFoldsOnlyAToZ)
{
    struct Case
    {
        QString a, b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},   {"AB", "Ab1", -1},   {"Ab1", "A_B", -1}, {"A", "AB", -1},
        {"Z", "_", -1},      {"9", "A", -1},      {QString(QChar(0xE4)), QString(QChar(0xC4)), 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const int r = CompareMetaNames(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.toStdString() << " vs " << c.b.toStdString();
        // Swapping the arguments has to swap the sign, since sorting by name needs an order that
        // is consistent in both directions.
        EXPECT_EQ(-((r > 0) - (r < 0)), ((CompareMetaNames(c.b, c.a) > 0) - (CompareMetaNames(c.b, c.a) < 0)));
    }
}

TEST(MetaNames, TextCodes)
{
    EXPECT_EQ(RelatRuleToStr(TRelatRuleKW::RelatRuleKW_SetDefault), QStringLiteral("RR_SetDefault"));
    EXPECT_EQ(RelatTypeToStr(TRelatKW_Type::RelatKW_Type_NI), QStringLiteral("RI_NI"));
    EXPECT_EQ(RelatCardinalityToStr(TRelatCardinalityKW::RelatCardinalityKW_Exactly), QStringLiteral("RC_Exactly"));
    // A value without a text code gives an empty string and raises no error.
    EXPECT_EQ(RelatRuleToStr(static_cast<TRelatRuleKW>(6)), QString());
    EXPECT_EQ(MetaExtendedDataTypeToStr(TMetaExtendedDataTypeKW::MetaExtendedDataType_PoolTableView),
              QStringLiteral("Pool Table View"));
    // The texts come out in a fixed order and not in that of the braces: BoolFalse is given first
    // and printed second. The parser below accepts lower case and a blank as separator.
    EXPECT_EQ(DomainValueListItemSpecialTypeSetToStr({SP::domValueListItemSpecialType_BoolFalse,
                                                      SP::domValueListItemSpecialType_BoolTrue}),
              QStringLiteral("BoolTrue,BoolFalse"));
    EXPECT_EQ(DomainValueListItemSpecialTypeSetToStr({}), QString());
    EXPECT_EQ(TDomainValueListKW::StrToItemSpecialTypeSet(QStringLiteral("booltrue default")),
              TDomainValueListItemSpecialTypeSetKW(
                  {SP::domValueListItemSpecialType_Default, SP::domValueListItemSpecialType_BoolTrue}));
}

// ---------------------------------------------------------------------------------------------------------
// Value lists

struct ListCase
{
    const char* name;
    ST type;
    std::vector<std::tuple<QString, QString, TDomainValueListItemSpecialTypeSetKW>> items; // key, tag, marks
    const char* error; // nullptr: valid
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ValueListCheckTest : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(ValueListCheckTest, CheckDefinition)
{
    TestMeta m;
    TestDomain* d = m.Dom(QStringLiteral("D"), GetParam().type, 5);
    // The list is created before the items are added, so the case without items tests an empty
    // list and not a missing one.
    d->ValueListCreateAndInit_(QString(), QString());
    for (const auto& [key, tag, marks] : GetParam().items)
        d->ValueListAddItem_(key, QString(), QString(), QString(), tag, marks);
    const QString msg = MessageOf([&] { d->ValueList()->CheckDefinition(); });
    if (!GetParam().error)
        EXPECT_EQ(msg, QStringLiteral("<no exception>"));
    else
        EXPECT_EQ(msg, QStringLiteral("Error while checking Domain Value List of Domain 'D'\r\n")
                           + QLatin1String(GetParam().error));
}

const TDomainValueListItemSpecialTypeSetKW Def{SP::domValueListItemSpecialType_Default};
const TDomainValueListItemSpecialTypeSetKW TrueDef{SP::domValueListItemSpecialType_BoolTrue,
                                                   SP::domValueListItemSpecialType_Default};
const TDomainValueListItemSpecialTypeSetKW False{SP::domValueListItemSpecialType_BoolFalse};

// The failing cases keep to the other rules, for instance by having one default, so that the
// expected check is the one that reports. Empty tags may repeat: items 2 and 3 of the tag case
// both lack one, and the clash is between X and x. A third boolean item is valid with an empty
// key, as the null value, but not with the key ?.
INSTANTIATE_TEST_SUITE_P(
    Domain, ValueListCheckTest,
    ::testing::Values(
        ListCase{"valid boolean", ST::DomainKW_SubType_Char, {{"Y", "", TrueDef}, {"N", "", False}, {"", "", {}}}, nullptr},
        ListCase{"empty key in string", ST::DomainKW_SubType_Char, {{"", "", Def}}, nullptr},
        ListCase{"integer key not a number",
                 ST::DomainKW_SubType_Integer32,
                 {{"x", "", Def}},
                 "Area: CheckKeysFitToDomainType\r\nMessage: Key Value 'x' cannot be converted to a string!"},
        ListCase{"empty key of a float",
                 ST::DomainKW_SubType_Float,
                 {{"", "", Def}},
                 "Area: CheckKeysFitToDomainType\r\nMessage: Key Value empty -> only allowed for domains of type "
                 "\"string\"!"},
        ListCase{"keys repeat",
                 ST::DomainKW_SubType_Char,
                 {{"1", "", Def}, {"2", "", {}}, {"1", "", {}}},
                 "Area: Check Keys Unique\r\nMessage: Key Value '1' is not unique!"},
        ListCase{"tags repeat ignoring case",
                 ST::DomainKW_SubType_Char,
                 {{"1", "X", Def}, {"2", "", {}}, {"3", "", {}}, {"4", "x", {}}},
                 "Area: Check Tags Unique\r\nMessage: Tag Value 'x' is not unique!"},
        ListCase{"no default",
                 ST::DomainKW_SubType_Char,
                 {},
                 "Area: CheckAndHookDefaultItem\r\nMessage: no items specified as default"},
        ListCase{"two defaults",
                 ST::DomainKW_SubType_Char,
                 {{"1", "", Def}, {"2", "", Def}},
                 "Area: CheckAndHookDefaultItem\r\nMessage: more than one items specified as default"},
        ListCase{"boolean swapped",
                 ST::DomainKW_SubType_Char,
                 {{"N", "", False}, {"Y", "", TrueDef}},
                 "Area: CheckValidForBooleanType\r\nMessage: for boolean types the first item has to be defined as "
                 "special type \"BoolTrue\""},
        ListCase{"boolean null with a key",
                 ST::DomainKW_SubType_Char,
                 {{"Y", "", TrueDef}, {"N", "", False}, {"?", "", {}}},
                 "Area: CheckValidForBooleanType\r\nMessage: for boolean types the third item has to be defined as "
                 "a null value (empty key)"}));

TEST(ValueList, LookupByKey)
{
    TestMeta m;
    TestDomain* d = m.Dom(QStringLiteral("O'K"), ST::DomainKW_SubType_Varchar, 5);
    // A blank type name is replaced by T and the domain name, while the prefix p goes in front of
    // the item names.
    d->ValueListCreateAndInit_(QStringLiteral("  "), QStringLiteral("p"));
    d->ValueListAddItem_(QStringLiteral("5  "), QString(), QStringLiteral("Five"), QString(), QString(), Def);
    d->ValueListAddItem_(QStringLiteral("a"), QStringLiteral("TA"), QStringLiteral(" "), QString(), QString(), {});
    const TDomainValueListKW* vl = d->ValueList();
    EXPECT_EQ(vl->TypeName(), QStringLiteral("TO'K"));
    // The number 5 is turned into text, and trailing blanks and tabs are ignored, so it finds the
    // item stored with two blanks behind its key. Unlike entity names, keys are compared with
    // case, so A does not find a.
    EXPECT_EQ(vl->GetItemByKey(5, false), vl->GetItems(0));
    EXPECT_EQ(vl->GetItemByKey(QStringLiteral("5\t "), false), vl->GetItems(0));
    EXPECT_EQ(vl->GetItemByKey(QStringLiteral("A"), false), nullptr);
    EXPECT_EQ(vl->GetItemDescTextByKey(QStringLiteral("b")), QStringLiteral("?"));
    EXPECT_EQ(vl->GetItems(1)->DescText(), QStringLiteral("a")) << "a blank description takes the key";
    EXPECT_EQ(vl->GetItems(1)->FullTypeName(), QStringLiteral("pTA"));
    // In this message the quote in the domain name is doubled and the key is shown without its
    // trailing blank.
    EXPECT_EQ(MessageOf([&] { vl->GetItemByKey(QStringLiteral("zz "), true); }),
              QStringLiteral("Error in GetItemByKey for Domain Value List of Domain 'O''K'\r\nKey not found in List: zz"));
    // The old line shows that FillLookupValues replaces the contents of the list instead of
    // appending to them. The stored key loses its trailing blanks here too.
    QStringList lines{"old"};
    vl->FillLookupValues(lines);
    EXPECT_EQ(lines, QStringList({"5|Five", "a|a"}));
    EXPECT_FALSE(vl->IsBooleanType());
    EXPECT_TRUE(MessageOf([&] { vl->BooleanTypeItemTrue(); }).endsWith("not a valid boolean value list"));
}

TEST(ValueList, CustomLookupValues)
{
    TestMeta m;
    TestDomain* d = m.Dom(QStringLiteral("C"), ST::DomainKW_SubType_Varchar, 5);
    // The style has to be set first. The refused call leaves no list behind; otherwise the next
    // call would fail because a list already exists.
    EXPECT_TRUE(MessageOf([&] { d->InitValueListForCustomLookupValues({}); }).contains("only allowed for Style"));
    d->FStyle = TDomainKW_Style::DomainKW_Style_CustomLookup;
    // The fields are key, description and default mark, split at the bar with empty fields
    // dropped. The second line thus has two fields, and the word default becomes its description.
    // In the third line it is the third field and counts as the mark, in upper case as well.
    d->InitValueListForCustomLookupValues({"A|Alpha", "B||default", "C|Gamma|DEFAULT"});
    const TDomainValueListKW* vl = d->ValueList();
    ASSERT_EQ(vl->ItemsCount(), 3);
    EXPECT_EQ(vl->GetItems(1)->DescText(), QStringLiteral("default"));
    EXPECT_FALSE(vl->GetItems(1)->IsDefault()) << "empty fields do not count";
    EXPECT_EQ(vl->DefaultItem(), vl->GetItems(2));
    EXPECT_TRUE(vl->RuntimeCustomValues());
    EXPECT_TRUE(MessageOf([&] { d->InitValueListForCustomLookupValues({}); }).contains("already existing"));
}

// ---------------------------------------------------------------------------------------------------------
// Domains

struct SqlTypeCase
{
    ST type;
    quint16 len;
    quint8 dec;
    SV server;
    const char* text;
};
void PrintTo(const SqlTypeCase& c, std::ostream* os) { *os << c.text; }

class DomainSqlTypeTest : public ::testing::TestWithParam<SqlTypeCase>
{
};

TEST_P(DomainSqlTypeTest, DomSubTypeAsString)
{
    TestMeta m;
    // The SQL text follows the server set for runtime, so the server of the case is assigned to
    // the model before the text is asked for.
    m.SQLServerDefForRuntimeAssignFrom([] {
        TSQLServerDefReadWriteKW d;
        d.SetSQLServerType(GetParam().server);
        return d;
    }());
    TestDomain* d = m.Dom(QStringLiteral("D"), GetParam().type, GetParam().len, GetParam().dec);
    EXPECT_EQ(d->DomSubTypeAsString(), QLatin1String(GetParam().text));
}

// Length and decimals appear where the type uses them: NUMERIC with 10 and 2 gives (10,2), while
// the integer ignores its 3 decimals and CHAR with length 0 gets no brackets. Type 40 is not a
// known type and yields UNKNOWN.
INSTANTIATE_TEST_SUITE_P(
    Domain, DomainSqlTypeTest,
    ::testing::Values(SqlTypeCase{ST::DomainKW_SubType_Varchar, 30, 0, SV::SQLServerOracle, "VARCHAR2(30)"},
                      SqlTypeCase{ST::DomainKW_SubType_Varchar, 30, 0, SV::SQLServerMSSQL, "varchar(30)"},
                      SqlTypeCase{ST::DomainKW_SubType_Numeric, 10, 2, SV::SQLServerSQLAnyWhere, "NUMERIC(10,2)"},
                      SqlTypeCase{ST::DomainKW_SubType_Integer32, 0, 3, SV::SQLServerOracle, "NUMBER"},
                      SqlTypeCase{ST::DomainKW_SubType_Char, 0, 0, SV::SQLServerSQLite, "CHAR"},
                      SqlTypeCase{ST::DomainKW_SubType_LongVarchar, 0, 0, SV::SQLServerAccess, "MEMO"},
                      SqlTypeCase{ST::DomainKW_SubType_Integer16, 0, 0, SV::SQLServerMSSQL, "smallint"},
                      SqlTypeCase{static_cast<ST>(40), 0, 0, SV::SQLServerDB2, "UNKNOWN"}));

TEST(Domain, ClassificationBoundsAndPictures)
{
    TestMeta m;
    TestDomain* date = m.Dom(QStringLiteral("DT"), ST::DomainKW_SubType_Date);
    date->FStyle = TDomainKW_Style::DomainKW_Style_DateTime;
    EXPECT_EQ(date->DomType(), TDomainKW_Type::DomainKW_Type_DateTime);
    EXPECT_EQ(date->FieldType(), TFieldType::ftDateTime);
    EXPECT_EQ(date->HighestValuePossible(true).toDateTime(), WallClock(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));

    // Length 5 counts the digits on both sides of the point, so 2 decimals leave 3 in front and
    // the lowest value is -999.99.
    TestDomain* f = m.Dom(QStringLiteral("F"), ST::DomainKW_SubType_Decimal, 5, 2);
    EXPECT_DOUBLE_EQ(f->LowestValuePossible(true).toDouble(), -999.99);
    // With true as argument the maximum defined at the domain takes effect, here 100; with false
    // the bound follows from the type and its length alone, here 999.99.
    f->FMaxValue = 100;
    EXPECT_DOUBLE_EQ(f->HighestValuePossible(true).toDouble(), 100);
    EXPECT_DOUBLE_EQ(f->HighestValuePossible(false).toDouble(), 999.99);
    // A length of 3 limits the integer to three digits. Without a length, as in the next domain,
    // the range of a signed 32-bit number applies.
    TestDomain* i3 = m.Dom(QStringLiteral("I3"), ST::DomainKW_SubType_Integer32, 3);
    EXPECT_EQ(i3->LowestValuePossible(false).toLongLong(), -999);
    TestDomain* i = m.Dom(QStringLiteral("I"), ST::DomainKW_SubType_Integer32);
    EXPECT_EQ(i->HighestValuePossible(false).toLongLong(), 2147483647);
    EXPECT_FALSE(m.Dom(QStringLiteral("U"), static_cast<ST>(30))->HighestValuePossible(false).isValid());

    // A plain 0 or A makes these pictures invalid, but both are accepted behind a backslash, and a
    // 0 is also accepted behind the semicolon.
    const struct
    {
        const char* pict;
        bool valid;
    } pictures[] = {{"99-99", true}, {"\\0\\A\\C\\L", true}, {"000", false}, {"A9", false}, {"99;0", true}};
    for (const auto& p : pictures) {
        QString msg;
        EXPECT_EQ(i->ValidPicture(QLatin1String(p.pict), msg), p.valid) << p.pict;
        EXPECT_EQ(msg.startsWith("Domain with name: I has an invalid picture string!\r\n"), !p.valid) << p.pict;
    }
    // The prefix @U means upper case even with other characters behind it, while @X counts as no
    // special picture.
    i->FPicture = QStringLiteral("@Uxx");
    EXPECT_EQ(i->SpecialPict(), TDomainKW_SpecialPict::DomainKW_SpecialPictAllUpper);
    i->FPicture = QStringLiteral("@X");
    EXPECT_EQ(i->SpecialPict(), TDomainKW_SpecialPict::DomainKW_SpecialPictNone);

    TestDomain* check = m.Dom(QStringLiteral("CB"), ST::DomainKW_SubType_Varchar, 1);
    check->FStyle = TDomainKW_Style::DomainKW_Style_Checkbox;
    EXPECT_EQ(check->AllowedSQLCompOperatorSet().Count(), 4);
}

// ---------------------------------------------------------------------------------------------------------
// Attribute links

class LinkTest : public ::testing::Test
{
protected:
    // Members are initialised in the order of declaration: the model first, then the domain, the
    // table with its columns and last the view column linked to one of them. Another order would
    // use pointers that are not set yet.
    TestMeta m;
    TestDomain* code = m.Dom(QStringLiteral("CODE"), ST::DomainKW_SubType_Varchar, 300);
    TestEntity* table = m.Ent(QStringLiteral("T"));
    TestLink* key = m.Col(table, QStringLiteral("K"), code, true);
    TestLink* text = m.Col(table, QStringLiteral("TXT"), code);
    TestEntity* view = m.Ent(QStringLiteral("V"), TEntityKW_ObjType::EntityKW_View);
    TestLink* vkey = m.ViewCol(view, key);
};

TEST_F(LinkTest, ViewColumnInheritsAndOverridesOnlyDifferences)
{
    // The label is set after the view column was linked. Lbl still finds it through K and its
    // domain, so inherited values are looked up at the time of the call.
    code->FLbl = QStringLiteral("Code");
    EXPECT_EQ(vkey->Name(), QStringLiteral("K"));
    EXPECT_EQ(vkey->Lbl(), QStringLiteral("Code"));
    EXPECT_TRUE(vkey->Required());
    EXPECT_FALSE(vkey->PKey()) << "a linked column without override is no key column";

    // A label equal to the inherited one creates no override. Once a different label has been set,
    // setting the inherited text again takes the override back.
    vkey->SetLbl(QStringLiteral("Code"));
    EXPECT_FALSE(vkey->HasOverrideDef());
    vkey->SetLbl(QStringLiteral("Key"));
    EXPECT_TRUE(vkey->LblNotDefault());
    EXPECT_EQ(vkey->Lbl(), QStringLiteral("Key"));
    vkey->SetLbl(QStringLiteral("Code"));
    EXPECT_FALSE(vkey->LblNotDefault());

    // The override definition exists by now because of the label steps, so the question is whether
    // it holds data; a value equal to the inherited one adds none.
    vkey->SetRequired(true);
    EXPECT_FALSE(vkey->GetOverrideDef()->HasOverrideData());
    vkey->SetRequired(false);
    EXPECT_FALSE(vkey->Required());
    EXPECT_TRUE(key->Required());

    code->FHint = QStringLiteral("hint");
    static_cast<TestAttribute*>(key->AttributePhys())->SetHint(QStringLiteral("hint"));
    EXPECT_FALSE(key->HintNotDefault()) << "an own text equal to the domain's is not kept";
    EXPECT_EQ(key->Hint(), QStringLiteral("hint"));
    vkey->MetaRuntimeOverwrite_SearchUpperCase(true);
    EXPECT_TRUE(vkey->SearchUpperCase());
    TestDomain* num = m.Dom(QStringLiteral("NUM"), ST::DomainKW_SubType_Integer32);
    // The switch for upper-case searching works on a text domain but has no effect on a numeric
    // one. TXT starts with CODE, so its domain is exchanged before the call.
    static_cast<TestAttribute*>(text->AttributePhys())->FDomain = num;
    text->MetaRuntimeOverwrite_SearchUpperCase(true);
    EXPECT_FALSE(text->SearchUpperCase());
}

TEST_F(LinkTest, DisplayWidthAndResolveLink)
{
    // The varchar of 300 is cut to a display width of 255. A width set at the domain wins over the
    // length, 0 means that none is set, and a memo then gets 10.
    EXPECT_EQ(key->GetDisplayWidth(false), 255);
    code->FDisplayWidth = 12;
    EXPECT_EQ(key->GetDisplayWidth(false), 12);
    code->FDisplayWidth = 0;
    code->FStyle = TDomainKW_Style::DomainKW_Style_Memo;
    EXPECT_EQ(key->GetDisplayWidth(false), 10);

    // The target must be another column of the same entity, so K itself and the view column are
    // both refused. Null clears the link and with it the target mark of TXT.
    EXPECT_TRUE(MessageOf([&] { key->SetResolveAttributeLink(key); }).endsWith("to itself!"));
    EXPECT_TRUE(MessageOf([&] { key->SetResolveAttributeLink(vkey); }).endsWith("within the same entity"));
    key->SetResolveAttributeLink(text);
    EXPECT_TRUE(text->IsResolveAttributeLinkTarget());
    key->SetResolveAttributeLink(nullptr);
    EXPECT_FALSE(text->IsResolveAttributeLinkTarget());
}

// ---------------------------------------------------------------------------------------------------------
// Entities, relationships and the model

TEST(Model, NamesPositionsAndErrors)
{
    TestMeta m;
    m.FProjectDefName = QStringLiteral("P");
    for (const char* n : {"A_B", "Ab1", "AB"})
        m.Ent(QLatin1String(n));
    // The names are added out of order and come out as AB, Ab1, A_B. Idx stays at -1 until
    // CheckSortedEntities assigns the positions.
    EXPECT_EQ(m.Entities(0)->Name(), QStringLiteral("AB"));
    EXPECT_EQ(m.Entities(2)->Name(), QStringLiteral("A_B"));
    EXPECT_EQ(m.Entities(0)->Idx(), -1);
    m.CheckSortedEntities();
    EXPECT_EQ(m.Entities(2)->Idx(), 2);
    EXPECT_EQ(m.GetEntityByName(QStringLiteral("ab1")), m.Entities(1));
    EXPECT_EQ(MessageOf([&] { m.AddEntity(QStringLiteral("ab")); }), QStringLiteral("TMetaKW.AddEntity: 'ab' already exists"));
    EXPECT_EQ(m.EntitiesCount(), 3);
    // A name that differs from the entity's own just in case is refused as well. A successful
    // rename moves the entity to its sorted place: ZZ goes from position 0 to 2, and Ab1 becomes
    // the first, which the error text further down relies on.
    EXPECT_FALSE(m.RenameEntity(m.Entities(0), QStringLiteral("ab")));
    EXPECT_TRUE(m.RenameEntity(m.Entities(0), QStringLiteral("ZZ")));
    EXPECT_EQ(m.Entities(2)->Name(), QStringLiteral("ZZ"));
    EXPECT_EQ(MessageOf([&] { m.Entities(3); }),
              QStringLiteral("Meta: 'P' / GetEntities was call with an \"Index out of range\" -> check if your meta "
                             "file is in sync with the application!"));
    EXPECT_EQ(MessageOf([&] { m.Entities(0)->GetAttributeLinks(-1); }),
              QStringLiteral("Meta: 'P' / Entity: 'Ab1' / GetAttributeLinks was call with an \"Index out of range\" "
                             "-> check if your meta file is in sync with the application!"));

    auto* a = static_cast<TestSecurityArea*>(m.AddSecurityArea());
    a->FSecID = QStringLiteral("a");
    a->FSortID = 1;
    auto* b = static_cast<TestSecurityArea*>(m.AddSecurityArea());
    // The two ids differ in case alone and the sort ids are distinct, so the error can only come
    // from comparing ids without case.
    b->FSecID = QStringLiteral("A");
    b->FSortID = 2;
    EXPECT_TRUE(MessageOf([&] { m.SortAndCheckSecurityAreas(); }).endsWith("Security-Area-Id: A\r\nnot unique!"));
}

TEST(Model, OracleLargeObjectsFollowTheServer)
{
    TestMeta m;
    TSQLServerDefReadWriteKW ora, mssql;
    ora.SetSQLServerType(SV::SQLServerOracle);
    mssql.SetSQLServerType(SV::SQLServerMSSQL);
    m.SQLServerDefForRuntimeAssignFrom(ora);
    TestDomain* blob = m.Dom(QStringLiteral("B"), ST::DomainKW_SubType_OraBLOB);
    TestDomain* clob = m.Dom(QStringLiteral("C"), ST::DomainKW_SubType_OraCLOB);
    // Assigning a server definition converts the domains that exist at that moment. Oracle leaves
    // both types alone, while MSSQL turns the BLOB into long binary and the CLOB into long
    // varchar.
    m.SQLServerDefForRuntimeAssignFrom(ora);
    EXPECT_EQ(blob->DomSubType(), ST::DomainKW_SubType_OraBLOB);
    m.SQLServerDefForRuntimeAssignFrom(mssql);
    EXPECT_EQ(blob->DomSubType(), ST::DomainKW_SubType_LongBinary);
    EXPECT_EQ(clob->DomSubType(), ST::DomainKW_SubType_LongVarchar);
}

class RelatModelTest : public ::testing::Test
{
protected:
    TestMeta m;
    TestDomain* code = m.Dom(QStringLiteral("CODE"), ST::DomainKW_SubType_Varchar, 10);
    TestEntity* parent = m.Ent(QStringLiteral("P"));
    TestLink* pk = m.Col(parent, QStringLiteral("ID"), code, true);
    TestEntity* child = m.Ent(QStringLiteral("C"));
    TestLink* a = m.Col(child, QStringLiteral("A"), code, true);
    TestLink* b = m.Col(child, QStringLiteral("B"), code, true);
    TestLink* c = m.Col(child, QStringLiteral("C"), code);
};

TEST_F(RelatModelTest, IdentifyingRelationshipBecomesTheMainForeignKey)
{
    m.Idx(parent, QStringLiteral("P_PK"), TIndexKW_Type::IndexKW_Type_PK, {pk});
    // The non-identifying relationship is added first, so the choice of the other one shows that
    // the type counts and not the order of creation.
    TestRelat* ni = m.Rel(parent, child, TRelatKW_Type::RelatKW_Type_NI, {{pk, a}});
    TestRelat* id = m.Rel(parent, child, TRelatKW_Type::RelatKW_Type_ID, {{pk, a}});
    m.Finish();
    EXPECT_EQ(a->FKeyRelat(), id);
    EXPECT_FALSE(a->IsBetterMainRelat(ni));
    EXPECT_EQ(a->FKeyAttrLink_Parent(), pk);
    EXPECT_EQ(code->LookupAttributeLink(), pk);
    EXPECT_TRUE(code->Used());
    // With no column given, the lookup returns the identifying relationship although both join the
    // same entities. A given column has to belong to the child; pk is a column of P and raises the
    // error below.
    EXPECT_EQ(child->GetRelatbyRelatedEntity(parent, nullptr), id);
    EXPECT_EQ(parent->RelatToChildCount(), 2);
    EXPECT_TRUE(MessageOf([&] { child->GetRelatbyRelatedEntity(parent, pk); })
                    .endsWith("AttributeLink ID does not belong to the Entity C"));
}

TEST_F(RelatModelTest, BestChildIndexAndMemberLists)
{
    TestRelat* r = m.Rel(parent, child, TRelatKW_Type::RelatKW_Type_NI, {{pk, a}, {pk, b}});
    // The expected value is a position in indexes, and -1 means that no index fits. If A,B,C and
    // A,B both start with the child columns, the first is kept. In the second case the index on A
    // alone is chosen over A,B. An index on B,A does not fit, because the order of the columns
    // counts.
    const struct
    {
        std::vector<std::vector<TAttributeLinkKW*>> indexes;
        int expected;
    } cases[] = {{{{a, b, c}, {a, b}}, 0}, {{{a, b}, {a}}, 1}, {{{b, a}}, -1}};
    for (const auto& k : cases) {
        std::vector<TIndexKW*> made;
        for (const auto& links : k.indexes) {
            TIndexKW* i = child->AddIndex();
            for (TAttributeLinkKW* l : links)
                static_cast<TestIndexMember*>(i->AddIndexMember())->FAttributeLink = l;
            made.push_back(i);
        }
        TIndexKW* best = child->GetBestIndexforEntityAsRelatChild(r);
        EXPECT_EQ(best, k.expected < 0 ? nullptr : made[static_cast<size_t>(k.expected)]);
        // RemoveIndex takes the index out of the entity without deleting it, so the test has to
        // free it. Indexes left behind would compete in the next case.
        for (TIndexKW* i : made) {
            child->RemoveIndex(i);
            delete i;
        }
    }
    // A member without a child column is listed as *, or skipped when the second argument is true.
    static_cast<TestRelatMember*>(r->GetRelatMembers(1))->FAttrLink_Child = nullptr;
    EXPECT_EQ(r->GetChildAttributeListAsDelimString(u',', false, false), QStringLiteral("A,*"));
    EXPECT_EQ(r->GetChildAttributeListAsDelimString(u',', true, false), QStringLiteral("A"));
    EXPECT_TRUE(r->HasNotAssignedAttrLinksInChild());
    EXPECT_EQ(r->GetEntity_Partner(child), parent);
}

TEST_F(RelatModelTest, ViewSubstitutesItsTableAndSortsBySeekDefinition)
{
    TestEntity* view = m.Ent(QStringLiteral("V"), TEntityKW_ObjType::EntityKW_View);
    TestLink* va = m.ViewCol(view, a);
    // The key of the view covers A and that of the table A and B, yet the view still names the
    // table as its substitute. The table itself has none.
    m.Idx(child, QStringLiteral("C_PK"), TIndexKW_Type::IndexKW_Type_PK, {a, b});
    m.Idx(view, QStringLiteral("V_PK"), TIndexKW_Type::IndexKW_Type_PK, {va});
    EXPECT_EQ(view->CanSubstEntity(), child);
    EXPECT_EQ(child->CanSubstEntity(), nullptr);

    TSortAndSeekByAttrLinksKW order;
    order.Add(a, false);
    order.Add(b, true);
    EXPECT_EQ(order.SQLOrderByStmt(), QStringLiteral("A,B DESC"));
    EXPECT_EQ(order.SQLAttrLinkListStmt(), QStringLiteral("A,B"));
    // An inactive item stays in the list but drops out of the ORDER BY text.
    order.Items(0)->Active = false;
    EXPECT_EQ(order.SQLOrderByStmt(), QStringLiteral("B DESC"));
    // Similarity depends on the column: item 0 is ascending and inactive, the added one descending
    // and active, and they still match.
    EXPECT_TRUE(order.Items(0)->IsSimilarTo(order.Add(a, true)));
    EXPECT_TRUE(MessageOf([&] { order.Add(nullptr, false); }).endsWith("AttrLink that is nil"));
    TSortAndSeekByAttrLinkItemKW bare;
    EXPECT_TRUE(MessageOf([&] { bare.AttrLinkName(); }).endsWith("AttrLink has to be defined for this action"));
}

// A definition list of its own item class gets items of that class from Add, as from cloning.
TEST_F(RelatModelTest, SeekDefinitionAddCreatesTheListsItemClass)
{
    struct OwnItem : TSortAndSeekByAttrLinkItemKW
    {
    };
    // ItemClass and CreateItem are overridden together so that the class named and the object made
    // agree. Add has to go through CreateItem; if it built the base item itself, the cast below
    // would give null.
    struct OwnList : TSortAndSeekByAttrLinksKW
    {
        std::type_index ItemClass() const override { return typeid(OwnItem); }
        std::unique_ptr<TSortAndSeekItemKW> CreateItem() const override { return std::make_unique<OwnItem>(); }
    } own;
    TSortAndSeekByAttrLinkItemKW* item = own.Add(a, true);
    EXPECT_NE(dynamic_cast<OwnItem*>(item), nullptr);
    EXPECT_TRUE(item->Active);
    EXPECT_TRUE(item->Descending);
    EXPECT_EQ(item->AttrLink, a);
}

} // namespace
