// The export model's preparation for targets that need a unique parent index behind every foreign key,
// the field class of a domain, and the fields of a dataset over a pool table.
#include "TalvexMetObjGen.h"

#include "db/MemDataSet.h"
#include "schemabank/kwSchBankFields.h"

#include <gtest/gtest.h>

namespace {

// Builds small export models by hand and reads the outcome back from the very objects that were
// added, so the tests keep pointers to columns, indexes and relationships. The fixture prepares
// the model and one shared domain before a test adds entities, columns, indexes and relationships.
// The constraint tests then call CompleteModel and, after it,
// ExpandIndexesForGenericRelationshipMembersConstraints, which leaves its choice in
// Skema_Export_IndexConstraint of the relationship. The dataset test needs neither call and hands
// a MemDataSet to the entity itself. The domain test takes no fixture and makes its own model.
class ModelConstraints : public testing::Test
{
protected:
    // The length of 4 is relied on below: the pool key column made with this domain must become a
    // field of size 4.
    void SetUp() override
    {
        TMetaProjectDefKW def(QStringLiteral("CONSTR"));
        m.ModelCreationPrepare(def);
        dom = static_cast<TDomainGenERP*>(m.AddDomainGen(QStringLiteral("CODE")));
        dom->SetLen(4);
    }

    TEntityGenERP* Entity(const QString& AName) { return static_cast<TEntityGenERP*>(m.AddEntityGen(AName)); }
    // Without a domain argument the column gets the fixture's CODE domain, so a test passes one
    // only where type or length matters. The casts are unchecked, so the model has to create the
    // ERP classes for its columns and entities.
    TAttributeLinkGenERP* Column(TEntityGenERP* AEnt, const QString& AName, TDomainKW* ADom = nullptr)
    {
        return static_cast<TAttributeLinkGenERP*>(m.AddColumn(AEnt, AName, ADom ? ADom : dom));
    }

    TModelsmithERP m;
    TDomainGenERP* dom = nullptr;
};

// Each foreign key is matched by its joined columns alone: a member whose child column is null is
// left out. R1 joins K1 and K2 and finds the primary key, R2 and R3 join K1 only and share one new
// key, R4 joins CODE and finds AK_P, R5 joins nothing and gets no index.
TEST_F(ModelConstraints, ForeignKeysReferToThePrimaryKeyOrToASharedAlternateKeyOverTheJoinedColumns)
{
    TEntityGenERP* parent = Entity(QStringLiteral("P"));
    TAttributeLinkGenERP* k1 = Column(parent, QStringLiteral("K1"));
    TAttributeLinkGenERP* k2 = Column(parent, QStringLiteral("K2"));
    TAttributeLinkGenERP* code = Column(parent, QStringLiteral("CODE"));
    auto* pk = static_cast<TIndexGenERP*>(m.AddIndexGen(parent, QStringLiteral("PK_P"), TIndexKW_Type::IndexKW_Type_PK, {k1, k2}));
    auto* akCode = static_cast<TIndexGenERP*>(m.AddIndexGen(parent, QStringLiteral("AK_P"), TIndexKW_Type::IndexKW_Type_AK, {code}));
    TEntityGenERP* child = Entity(QStringLiteral("C"));
    TAttributeLinkGenERP* c1 = Column(child, QStringLiteral("C1"));
    TAttributeLinkGenERP* c2 = Column(child, QStringLiteral("C2"));

    // Plain: all members joined. Generic: K2 open, so the key is over K1 alone, shared by two of them.
    auto* plain = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R1"), {{k1, c1}, {k2, c2}}));
    auto* gen1 = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R2"), {{k1, c1}, {k2, nullptr}}));
    auto* gen2 = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R3"), {{k1, c2}, {k2, nullptr}}));
    // Generic, joined on a column that already has an alternate key.
    auto* onCode = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R4"), {{code, c1}, {k1, nullptr}}));
    // Every member open: no column to refer to.
    auto* open = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R5"), {{k1, nullptr}}));

    m.CompleteModel();
    m.ExpandIndexesForGenericRelationshipMembersConstraints();

    EXPECT_EQ(plain->Skema_Export_IndexConstraint, pk);
    // For the primary key the marker carries no column list, unlike R3 below, where K1 follows it.
    EXPECT_EQ(plain->Skema_Export_IndexConstraintTempString, QStringLiteral("$RConstraint$"));
    ASSERT_TRUE(gen1->Skema_Export_IndexConstraint);
    TIndexGenERP* made = gen1->Skema_Export_IndexConstraint;
    EXPECT_EQ(made->Name(), QStringLiteral("AK_CONSTR_2"));
    EXPECT_TRUE(made->Skema_Export_ArtificialAKForConstraints);
    EXPECT_EQ(made->Typ(), TIndexKW_Type::IndexKW_Type_AK);
    ASSERT_EQ(made->IndexMembersCount(), 1);
    EXPECT_EQ(made->GetIndexMembers(0)->AttributeLink(), k1);
    EXPECT_EQ(made->GetIndexMembers(0)->Direction(), TIndexMemberDirection::TIndexMemberDescend);
    EXPECT_EQ(gen1->Skema_Export_IndexConstraintTempString, QStringLiteral("K1"));
    EXPECT_EQ(gen2->Skema_Export_IndexConstraint, made);
    EXPECT_EQ(gen2->Skema_Export_IndexConstraintTempString, QStringLiteral("$RConstraint$K1"));
    EXPECT_EQ(onCode->Skema_Export_IndexConstraint, akCode);
    EXPECT_EQ(open->Skema_Export_IndexConstraint, nullptr);
    EXPECT_FALSE(akCode->Skema_Export_ArtificialAKForConstraints);
    EXPECT_EQ(parent->IndexesCount(), 3); // one key made, shared
}

// The parent starts with no index at all, so the single join of K to K has no primary key to use
// and one key over K is made. The failing call then names K, which exists, and NOPE, which does
// not, in one semicolon-separated list.
TEST_F(ModelConstraints, AParentWithoutPrimaryKeyGetsAnAlternateKeyAndAMissingColumnIsReported)
{
    TEntityGenERP* parent = Entity(QStringLiteral("P"));
    TAttributeLinkGenERP* k = Column(parent, QStringLiteral("K"));
    TEntityGenERP* child = Entity(QStringLiteral("C"));
    auto* rel = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R1"), {{k, Column(child, QStringLiteral("K"))}}));
    m.CompleteModel();
    m.ExpandIndexesForGenericRelationshipMembersConstraints();
    ASSERT_TRUE(rel->Skema_Export_IndexConstraint);
    EXPECT_EQ(rel->Skema_Export_IndexConstraint->GetIndexMembers(0)->AttributeLink(), k);

    try {
        parent->FindOrCreateUniqueIndexForConstraint(QStringLiteral("K;NOPE"));
        FAIL() << "a missing column must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TEntityGenERP.FindOrCreateUniqueIndexForConstraint / APKFieldList / Error: cannot locate parent field"));
    }
    // The one index is the key made above over K. An index added before the lookup of NOPE failed
    // would raise the count to 2.
    EXPECT_EQ(parent->IndexesCount(), 1); // nothing half-made
}

// One domain is switched through the subtypes, so the field class has to follow the present
// subtype and cannot be fixed when the domain is added. Both integer widths share ftInteger, while
// BLOB and CLOB part into ftBlob and ftMemo.
TEST(DomainFieldClass, EachDomainTypeGetsTheFieldClassThatServesIt)
{
    using S = TDomainKW_SubType;
    using F = TFieldType;
    const std::pair<S, F> cases[] = {
        {S::DomainKW_SubType_Char, F::ftString},         {S::DomainKW_SubType_Varchar, F::ftString},
        {S::DomainKW_SubType_Integer16, F::ftInteger},   {S::DomainKW_SubType_Integer64, F::ftInteger},
        {S::DomainKW_SubType_Double, F::ftFloat},         {S::DomainKW_SubType_Bit, F::ftBoolean},
        {S::DomainKW_SubType_Date, F::ftDate},            {S::DomainKW_SubType_DateTime, F::ftDateTime},
        {S::DomainKW_SubType_Binary, F::ftBytes},         {S::DomainKW_SubType_VarBinary, F::ftVarBytes},
        {S::DomainKW_SubType_OraBLOB, F::ftBlob},         {S::DomainKW_SubType_OraCLOB, F::ftMemo},
        {S::DomainKW_SubType_ADT, F::ftString}};
    TModelsmithERP m;
    TMetaProjectDefKW def(QStringLiteral("FIELDS"));
    m.ModelCreationPrepare(def);
    auto* dom = static_cast<TDomainGenERP*>(m.AddDomainGen(QStringLiteral("D")));
    for (const auto& [sub, cls] : cases) {
        dom->SetDomSubType(sub);
        EXPECT_EQ(dom->GetDBFieldClass(), cls) << int(sub);
    }
}

// The primary key decides what is stored: TABNAME is in it and gets a field definition, as do
// DATALN and VARDATA, which the init call adds without a model column behind them. The other three
// columns become calculated fields without a definition, in column order.
TEST_F(ModelConstraints, APoolDatasetHoldsTheKeysStoredThenTheRawColumnsThenTheDecodedOnes)
{
    auto* amount = static_cast<TDomainGenERP*>(m.AddDomainGen(QStringLiteral("AMOUNT")));
    amount->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Double);
    amount->SetLen(15);
    amount->SetDec(2);
    auto* tiny = static_cast<TDomainGenERP*>(m.AddDomainGen(QStringLiteral("TINY")));
    tiny->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Double);
    // As many decimals as the length leave no digit before the point, and such a domain must get
    // the exponent format; length 15 with 2 decimals gets the plain one.
    tiny->SetLen(3);
    tiny->SetDec(3);
    auto* raw = static_cast<TDomainGenERP*>(m.AddDomainGen(QStringLiteral("RAW")));
    raw->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Binary);
    raw->SetLen(8);
    dom->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Varchar);
    TEntityGenERP* pool = Entity(QStringLiteral("KAPOL"));
    TAttributeLinkGenERP* k = Column(pool, QStringLiteral("TABNAME"));
    Column(pool, QStringLiteral("BETRAG"), amount);
    Column(pool, QStringLiteral("FAKTOR"), tiny);
    Column(pool, QStringLiteral("HEX"), raw);
    m.AddIndexGen(pool, QStringLiteral("PK"), TIndexKW_Type::IndexKW_Type_PK, {k});

    db::MemDataSet ds;
    // A definition left from earlier use, which the init call has to drop; if it stayed, the count
    // below would be 4.
    ds.FieldDefs().Add(QStringLiteral("OLD"), TFieldType::ftString, 1);
    pool->InitDataSetForPoolFields(ds, TFieldType::ftSmallint, 0, TFieldType::ftVarBytes, 3800);

    QStringList names;
    for (int i = 0; i < ds.Fields().Count(); ++i)
        names << ds.Fields()[i].FieldName();
    EXPECT_EQ(names, QStringList({"TABNAME", "DATALN", "VARDATA", "BETRAG", "FAKTOR", "HEX"}));
    EXPECT_EQ(ds.FieldDefs().Count(), 3); // the stored ones only; the former definition is gone
    const db::Field& key = ds.FieldByName(QStringLiteral("TABNAME"));
    EXPECT_FALSE(key.IsCalculated());
    EXPECT_EQ(key.Size(), 4);
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("VARDATA")).Visible());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VARDATA")).DataType(), TFieldType::ftVarBytes);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("BETRAG")).IsCalculated());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BETRAG")).DisplayFormat(), QStringLiteral("#.00"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FAKTOR")).DisplayFormat(), QStringLiteral("#.00E+00"));
    // Bytes are shown as hex text: a string field of twice the size.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("HEX")).DataType(), TFieldType::ftString);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("HEX")).Size(), 16);
    EXPECT_TRUE(TFieldSkemaHelperImplKW::HasSkemaHelperImpl(&ds.FieldByName(QStringLiteral("HEX"))));
}

} // namespace
