/*
 * Checks how a generator model is tidied and reshaped: views and indexes are cleaned up, domains
 * removed, added views finished and class names changed for another model type. The tests build a
 * small model, run an operation on it and read the result back. Relationships and indexes are
 * turned into strings that name a column together with its own entity, so a copied member that
 * still points to the old entity shows up at once. Several tests also check that an object's Idx
 * equals its position, since removing and sorting shift the positions.
 */
#include "generator/kwMetObjGen.h"

#include "../GenTestModel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using talvex::test::BuildGenModel;
using MT = TMetaModelTypeKW;
using CO = TAttributeLinkKWClassOptKW;

namespace {

constexpr auto View = TEntityKW_ObjType::EntityKW_View;

// A member without a column shows as "-", so an unresolved link appears in the compared text
// instead of crashing the test.
QString ColName(const TAttributeLinkKW* ALink)
{
    return ALink ? ALink->Entity()->Name() + u'.' + ALink->Name() : QStringLiteral("-");
}

// "NAME typ PARENT->CHILD P.a>C.a,P.b>C.b" with every member's columns named by their own entity.
QString Describe(const TRelatKW* ARelat)
{
    QStringList members;
    for (const TRelatMemberKW* m : *ARelat)
        members << ColName(m->AttrLink_Parent()) + u'>' + ColName(m->AttrLink_Child());
    // A result reads R_TABLE_FIELD 0 DD_TABLE->DD_FIELD DD_TABLE.TABLENAME>DD_FIELD.TABLENAME. The
    // type is printed as its number, and arg works on the literal alone, so a percent sign in a
    // relationship name is left as it is.
    return ARelat->Name() + QStringLiteral(" %1 ").arg(int(ARelat->Typ())) + ARelat->Entity_Parent()->Name()
           + QStringLiteral("->") + ARelat->Entity_Child()->Name() + u' ' + members.join(u',');
}

QStringList Relats(const TMetaKW& AMeta)
{
    QStringList out;
    for (const TRelatKW* r : AMeta.RelatsEnum())
        out << Describe(r);
    return out;
}

// "NAME typ (a,b DESC)" for every index of the entity, the members named by their own entity.
QStringList Indexes(const TEntityKW* AEntity)
{
    // A result reads PK_DD_FIELD 0 (DD_FIELD.TABLENAME,DD_FIELD.FIELDNAME). Members keep their
    // order because it is part of the index, and only a descending one is marked.
    QStringList out;
    for (const TIndexKW* i : AEntity->IndexesEnum()) {
        QStringList members;
        for (const TIndexMemberKW* m : *i)
            members << ColName(m->AttributeLink())
                           + (m->Direction() == TIndexMemberDirection::TIndexMemberDescend ? QStringLiteral(" DESC")
                                                                                          : QString());
        out << i->Name() + QStringLiteral(" %1 (").arg(int(i->Typ())) + members.join(u',') + u')';
    }
    return out;
}

TAttributeLinkKW* Col(const TMetaKW& AMeta, const char* AEntity, const char* AColumn)
{
    return AMeta.GetEntityByName(QLatin1String(AEntity))->GetAttributeLinkByName(QLatin1String(AColumn));
}

TEntityGenKW* AddView(TModelsmithKW& AMeta, const QString& AName)
{
    TEntityGenKW* view = AMeta.AddEntityGen(AName);
    view->SetObjType(View);
    return view;
}

// ---- clean-ups of models from the modelling tool ----

// A view as the modelling tool delivers it: physical columns of its own, foreign keys to a table, and
// relationships in both directions.
std::unique_ptr<TModelsmithKW> ToolViewModel()
{
    // The columns cover three cases: TABLENAME has a foreign key and the name of its parent
    // column, TNAME has a foreign key under a name of its own, and NOTE has none. R_V3 runs the
    // other way, from the view to POS, and so marks a column of a real table as foreign key.
    return BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        TDomainKW* code = g.GetDomainByName(QStringLiteral("CODE"));
        TEntityGenKW* view = AddView(g, QStringLiteral("V_TOOL"));
        TAttributeLinkGenKW* same = g.AddColumn(view, QStringLiteral("TABLENAME"), code);
        TAttributeLinkGenKW* renamed = g.AddColumn(view, QStringLiteral("TNAME"), code);
        TAttributeLinkGenKW* note = g.AddColumn(view, QStringLiteral("NOTE"), code);
        TAttributeLinkKW* tableName = Col(g, "DD_TABLE", "TABLENAME");
        TEntityKW* table = g.GetEntityByName(QStringLiteral("DD_TABLE"));
        g.AddRelatGen(table, view, QStringLiteral("R_V1"), {{tableName, same}});
        g.AddRelatGen(table, view, QStringLiteral("R_V2"), {{tableName, renamed}});
        g.AddRelatGen(view, g.GetEntityByName(QStringLiteral("DD_FIELD")), QStringLiteral("R_V3"),
                      {{note, Col(g, "DD_FIELD", "POS")}});
    });
}

TEST(CleanViewsTest, ForeignKeyColumnsOfViewsBecomeViewColumnsOverTheirParents)
{
    auto m = ToolViewModel();
    // Makes sure that R_V3 had marked POS before the clean-up; without this the later check for a
    // cleared flag would prove nothing.
    ASSERT_TRUE(Col(*m, "DD_FIELD", "POS")->FKey());
    const int attributes = m->AttributesCount();

    m->CleanERwinViews();

    TAttributeLinkKW* tableName = Col(*m, "DD_TABLE", "TABLENAME");
    const TEntityKW* view = m->GetEntityByName(QStringLiteral("V_TOOL"));
    // viewColumn is set for a column that now refers to DD_TABLE.TABLENAME instead of an attribute
    // of its own; overrideName is set where the view's name differs from the parent's and has to
    // be kept in the override definition.
    struct Expected
    {
        const char* name;
        bool viewColumn;
        bool overrideName;
    };
    const Expected expected[] = {{"TABLENAME", true, false}, {"TNAME", true, true}, {"NOTE", false, false}};
    // The loop below indexes a fixed array of three, so a different count has to end the test
    // here.
    ASSERT_EQ(view->AttributeLinksCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        TAttributeLinkKW* col = view->GetAttributeLinks(i);
        EXPECT_EQ(col->Name(), QLatin1String(expected[i].name));
        EXPECT_EQ(col->ObjLinkType() == TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkOtherLink, expected[i].viewColumn);
        EXPECT_EQ(col->AttributeLink(), expected[i].viewColumn ? tableName : nullptr);
        // An override definition with an empty name does not count as a rename. Its existence is
        // tested first because the definition is dereferenced right after.
        EXPECT_EQ(col->HasOverrideDef() && !col->GetOverrideDef()->Name().isEmpty(), expected[i].overrideName);
    }
    // The two replaced columns' own attributes are gone; relationships from and to views are gone.
    EXPECT_EQ(m->AttributesCount(), attributes - 2);
    // NOTE keeps its attribute, so two are dropped and not three, and the remaining ones close up
    // without gaps.
    for (int i = 0; i < m->AttributesCount(); ++i)
        EXPECT_EQ(m->Attributes(i)->Idx(), i);
    EXPECT_EQ(Relats(*m), QStringList{"R_TABLE_FIELD 0 DD_TABLE->DD_FIELD DD_TABLE.TABLENAME>DD_FIELD.TABLENAME"});
    // POS was a foreign key through R_V3 alone and loses the flag with it; TABLENAME keeps its
    // flag through R_TABLE_FIELD.
    EXPECT_FALSE(Col(*m, "DD_FIELD", "POS")->FKey());
    EXPECT_TRUE(Col(*m, "DD_FIELD", "TABLENAME")->FKey());
}

TEST(CleanUpTest, NotGeneratedIndexesLeaveTablesOnly)
{
    auto m = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        TEntityGenKW* view = AddView(g, QStringLiteral("V_DD_FIELD"));
        TAttributeLinkGenKW* col = g.AddViewColumn(view, Col(g, "DD_FIELD", "POS"));
        g.AddIndexGen(view, QStringLiteral("IE_V"), TIndexKW_Type::IndexKW_Type_IE, {col})->NotGenerated = true;
    });
    // Index 0 is the primary key and index 1 is IE_DD_FIELD_POS, the one that has to go, while the
    // view's index with the same flag stays.
    static_cast<TIndexGenKW*>(m->GetEntityByName(QStringLiteral("DD_FIELD"))->GetIndexes(1))->NotGenerated = true;
    m->CleanERwinNotGeneratedIndexes();
    EXPECT_EQ(Indexes(m->GetEntityByName(QStringLiteral("DD_FIELD"))),
              QStringList{"PK_DD_FIELD 0 (DD_FIELD.TABLENAME,DD_FIELD.FIELDNAME)"});
    EXPECT_EQ(Indexes(m->GetEntityByName(QStringLiteral("V_DD_FIELD"))).size(), 1);
}

// ---- domain removal ----

struct DomainRemovalCase
{
    const char* name;
    void (TModelsmithKW::*remove)();
    QStringList kept;
};

void PrintTo(const DomainRemovalCase& c, std::ostream* os) { *os << c.name; }

class DomainRemovalTest : public ::testing::TestWithParam<DomainRemovalCase>
{
};

// Besides the used CODE, FLAG and NUM: U1 and U2 unused, TAGGED unused with extended data, VIRT_U1 and
// VIRT_U2 virtual and unused, VIRT_USED virtual and used.
TEST_P(DomainRemovalTest, RemovesTheDomainsItNamesAndRenumbers)
{
    auto m = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        g.AddDomainGen(QStringLiteral("U1"));
        g.AddDomainGen(QStringLiteral("U2"));
        g.AddDomainGen(QStringLiteral("TAGGED"))->SetTag(QStringLiteral("T"));
        for (const char* name : {"VIRT_U1", "VIRT_U2", "VIRT_USED"})
            g.AddDomainGen(QLatin1String(name))->SetVirtualDom(true);
        g.AddColumn(g.GetEntityByName(QStringLiteral("DD_TABLE")), QStringLiteral("V"),
                    g.GetDomainByName(QStringLiteral("VIRT_USED")));
    });
    m->PrepareDomains_For_Remove_Not_Used_Or_HasExtendedModelData();
    (m.get()->*GetParam().remove)();
    QStringList kept;
    for (int i = 0; i < m->DomainsCount(); ++i) {
        kept << m->GetDomains(i)->Name();
        EXPECT_EQ(m->GetDomains(i)->Idx(), i);
        // Looking a domain up by its name must lead to the same object, so the lookup may keep no
        // stale entry or position after the removal.
        EXPECT_EQ(m->GetDomainByName(m->GetDomains(i)->Name()), m->GetDomains(i));
    }
    EXPECT_EQ(kept, GetParam().kept);
}

// Nine domains go in. The first removal drops VIRT_U1 and VIRT_U2 and leaves seven; the second
// also drops U1 and U2 and leaves five, with TAGGED kept by its tag. The lambda makes the case
// name part of the test name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Removals, DomainRemovalTest,
    ::testing::Values(DomainRemovalCase{"UnusedVirtual",
                                        &TModelsmithKW::RemoveUnusedVirtualDomains,
                                        {"CODE", "FLAG", "NUM", "TAGGED", "U1", "U2", "VIRT_USED"}},
                      DomainRemovalCase{"NotUsedWithoutExtendedData",
                                        &TModelsmithKW::RemoveDomains_Not_Used_Or_HasExtendedModelData,
                                        {"CODE", "FLAG", "NUM", "TAGGED", "VIRT_USED"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- views added in memory ----

TEST(ViewCreationTest, FinishingRenumbersSortsAndResolves)
{
    // The view is added to a model that is already complete, so order, numbering and foreign keys
    // have to be brought up to date by FinishViewCreation.
    auto m = BuildGenModel();
    // A view that sorts before the tables, with a computed column of its own and two relationships.
    TEntityGenKW* view = AddView(*m, QStringLiteral("DD_COLUMNS"));
    // AddViewColumn refers to a column of a table, while AddColumn gives the view an attribute of
    // its own; that is why CNT turns up among the model's attributes.
    TAttributeLinkGenKW* vTable = m->AddViewColumn(view, Col(*m, "DD_FIELD", "TABLENAME"));
    TAttributeLinkGenKW* vField = m->AddViewColumn(view, Col(*m, "DD_FIELD", "FIELDNAME"));
    m->AddColumn(view, QStringLiteral("CNT"), m->GetDomainByName(QStringLiteral("NUM")));
    TEntityKW* table = m->GetEntityByName(QStringLiteral("DD_TABLE"));
    TEntityKW* field = m->GetEntityByName(QStringLiteral("DD_FIELD"));
    m->AddRelatGen(table, view, QStringLiteral("R_TABLE_COLUMNS"), {{Col(*m, "DD_TABLE", "TABLENAME"), vTable}});
    m->AddRelatGen(field, view, QStringLiteral("R_FIELD_COLUMNS"), {{Col(*m, "DD_FIELD", "FIELDNAME"), vField}});

    m->FinishViewCreation();

    for (int i = 0; i < m->EntitiesCount(); ++i)
        EXPECT_EQ(m->GetEntities(i)->Idx(), i);
    // The view was added last and is now first, as DD_COLUMNS sorts before DD_FIELD. Pointers
    // taken earlier still hold after the sorting, but positions do not.
    EXPECT_EQ(m->GetEntities(0), view);
    EXPECT_EQ(m->GetAttributes(0)->Name(), QStringLiteral("CNT")); // DD_COLUMNS sorts first
    EXPECT_EQ(Relats(*m), (QStringList{"R_FIELD_COLUMNS 0 DD_FIELD->DD_COLUMNS DD_FIELD.FIELDNAME>DD_COLUMNS.FIELDNAME",
                                       "R_TABLE_COLUMNS 0 DD_TABLE->DD_COLUMNS DD_TABLE.TABLENAME>DD_COLUMNS.TABLENAME",
                                       "R_TABLE_FIELD 0 DD_TABLE->DD_FIELD DD_TABLE.TABLENAME>DD_FIELD.TABLENAME"}));
    for (int i = 0; i < m->RelatsCount(); ++i)
        EXPECT_EQ(m->GetRelats(i)->Idx(), i);
    EXPECT_EQ(vTable->FKeyRelat(), m->GetRelats(1));
}

// Views over tables: V_DD_FIELD has the key of DD_FIELD but not POS; V_DD_REF has FIELDNAME of DD_REF and a
// TABLENAME over DD_TABLE, found for the relationship from DD_FIELD only by its name.
std::unique_ptr<TModelsmithKW> PoolViewModel()
{
    return BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        TDomainKW* code = g.GetDomainByName(QStringLiteral("CODE"));
        TEntityGenKW* ref = g.AddEntityGen(QStringLiteral("DD_REF"));
        TAttributeLinkGenKW* rTable = g.AddColumn(ref, QStringLiteral("TABLENAME"), code);
        TAttributeLinkGenKW* rField = g.AddColumn(ref, QStringLiteral("FIELDNAME"), code);
        for (TAttributeLinkGenKW* pk : {rTable, rField})
            static_cast<TAttributeGenKW*>(pk->AttributePhys())->SetPKey(true);
        g.AddIndexGen(ref, QStringLiteral("PK_DD_REF"), TIndexKW_Type::IndexKW_Type_PK, {rTable, rField});
        // The relationship carries the whole key of DD_FIELD to DD_REF. Its type NI prints as 1,
        // unlike the 0 of R_TABLE_FIELD, so a copy that lost the type would be noticed.
        g.AddRelatGen(g.GetEntityByName(QStringLiteral("DD_FIELD")), ref, QStringLiteral("R_FIELD_REF"),
                      {{Col(g, "DD_FIELD", "TABLENAME"), rTable}, {Col(g, "DD_FIELD", "FIELDNAME"), rField}})
            ->SetTyp(TRelatKW_Type::RelatKW_Type_NI);
        // Member 1 of the primary key, FIELDNAME, is made descending to see whether a copied index
        // keeps the direction of its members.
        auto* fieldPk = static_cast<TIndexGenKW*>(g.GetEntityByName(QStringLiteral("DD_FIELD"))->GetIndexes(0));
        fieldPk->GetIndexMembers(1)->SetDirection(TIndexMemberDirection::TIndexMemberDescend);

        TEntityGenKW* vField = AddView(g, QStringLiteral("V_DD_FIELD"));
        g.AddViewColumn(vField, Col(g, "DD_FIELD", "TABLENAME"));
        g.AddViewColumn(vField, Col(g, "DD_FIELD", "FIELDNAME"));
        TEntityGenKW* vRef = AddView(g, QStringLiteral("V_DD_REF"));
        g.AddViewColumn(vRef, rField);
        // This TABLENAME comes from DD_TABLE although DD_REF has a column of that name, so the key
        // of DD_REF is incomplete in this view.
        g.AddViewColumn(vRef, Col(g, "DD_TABLE", "TABLENAME"));
    });
}

TEST(ViewCreationTest, PoolTableViewsTakeOverRelationshipsAndIndexesOfTheirTables)
{
    auto m = PoolViewModel();
    m->FinishViewCreationIncludingPoolTableViews();

    // Both originals stay, and each has a copy under the same name with a view as child. The
    // members of a copy point to the view's columns, and no view becomes a parent.
    EXPECT_EQ(Relats(*m),
              (QStringList{"R_FIELD_REF 1 DD_FIELD->DD_REF DD_FIELD.TABLENAME>DD_REF.TABLENAME,"
                           "DD_FIELD.FIELDNAME>DD_REF.FIELDNAME",
                           "R_FIELD_REF 1 DD_FIELD->V_DD_REF DD_FIELD.TABLENAME>V_DD_REF.TABLENAME,"
                           "DD_FIELD.FIELDNAME>V_DD_REF.FIELDNAME",
                           "R_TABLE_FIELD 0 DD_TABLE->DD_FIELD DD_TABLE.TABLENAME>DD_FIELD.TABLENAME",
                           "R_TABLE_FIELD 0 DD_TABLE->V_DD_FIELD DD_TABLE.TABLENAME>V_DD_FIELD.TABLENAME"}));

    const TEntityKW* vField = m->GetEntityByName(QStringLiteral("V_DD_FIELD"));
    // IE_DD_FIELD_POS is not taken over because the view has no POS; the primary key finds both
    // its columns and comes with its original name.
    EXPECT_EQ(Indexes(vField), QStringList{"PK_DD_FIELD 0 (V_DD_FIELD.TABLENAME,V_DD_FIELD.FIELDNAME DESC)"});
    for (const TAttributeLinkKW* col : vField->AttributeLinksEnum())
        EXPECT_TRUE(col->PKey()) << col->Name().toStdString();
    EXPECT_TRUE(vField->GetAttributeLinks(0)->FKey());

    // The base table of V_DD_REF is DD_REF, whose key column TABLENAME the view lacks.
    const TEntityKW* vRef = m->GetEntityByName(QStringLiteral("V_DD_REF"));
    // The primary key is not taken over in part: one missing column is enough to leave it out, and
    // then no column of the view is marked as key.
    EXPECT_TRUE(Indexes(vRef).isEmpty());
    for (const TAttributeLinkKW* col : vRef->AttributeLinksEnum())
        EXPECT_FALSE(col->PKey()) << col->Name().toStdString();
}

// ---- model types ----

// Class names and flags that pass the check for a reference model (prefix "TMy") or for an application
// model of TALVEX (prefix "TTALVEX", with user classes).
void PrepareForType(TModelsmithKW& AMeta, MT ATarget)
{
    const bool ref = ATarget == MT::mtamodel_RefModel;
    for (int i = 0; i < AMeta.DomainsCount(); ++i) {
        // The domains share the extension TAL with the entities, because the check refuses a
        // domain extension that no entity uses.
        AMeta.GetDomains(i)->SetModuleFileNameExt(QStringLiteral("TAL"));
        AMeta.GetDomains(i)->ClassNoGen = true;
    }
    for (int i = 0; i < AMeta.EntitiesCount(); ++i) {
        TEntityGenKW* e = AMeta.GetEntities(i);
        e->SetModuleFileNameExt(QStringLiteral("TAL"));
        e->BaseClassName = QStringLiteral("TBase") + e->Name();
        e->BaseListClassName = QStringLiteral("TBase") + e->Name() + QStringLiteral("List");
        if (ref) {
            e->ObjClassName = QStringLiteral("TMy") + e->Name();
            e->ObjListClassName = QStringLiteral("TMy") + e->Name() + QStringLiteral("List");
        } else {
            // For DD_TABLE this gives the user class TTALVEXDD_TABLE over the generated
            // TTALVEXDD_TABLEBase, and for the lists TTALVEXDD_TABLEList over
            // TTALVEXDD_TABLEListBase.
            e->UserClassName = QStringLiteral("TTALVEX") + e->Name();
            e->ObjClassName = e->UserClassName + QStringLiteral("Base");
            e->UserListClassName = QStringLiteral("TTALVEX") + e->Name() + QStringLiteral("List");
            e->ObjListClassName = e->UserListClassName + QStringLiteral("Base");
        }
        for (int j = 0; j < e->AttributeLinksCount(); ++j)
            e->GetAttributeLinks(j)->SetClassOptions({CO::alcloSetGetOverrideProtected});
    }
}

struct TransformCase
{
    const char* name;
    MT from;                 // reached from the undefined type after PrepareForType(from)
    MT to;
    bool targetHasUserClass; // the model compared against names user classes
    // DD_TABLE's class names afterwards: base, object, user, base list, object list, user list
    QStringList classes;
    QString domainAlias;     // IncludeProjectAlias of the domains afterwards
    bool domainNoGen;
    TAttributeLinkKWClassOptSetKW columnOptions;
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class TransformTest : public ::testing::TestWithParam<TransformCase>
{
};

TEST_P(TransformTest, RenamesClassesForTheNewType)
{
    const TransformCase& c = GetParam();
    auto m = BuildGenModel();
    PrepareForType(*m, c.from);
    // The model is first brought from the undefined type to the starting type. This step gets by
    // without a model to compare with; the step from reference to application model does not.
    m->TransformToMetaModelType(c.from, nullptr);
    auto target = BuildGenModel(QStringLiteral("APP"));
    if (c.targetHasUserClass) {
        // Only the presence of a user class matters: the result is TAPPDD_TABLE, built from the
        // alias APP, and not TAppTable. Entity 1 is DD_TABLE, the one checked afterwards.
        target->GetEntities(1)->UserClassName = QStringLiteral("TAppTable");
        target->GetEntities(1)->UserListClassName = QStringLiteral("TAppTables");
    }

    m->TransformToMetaModelType(c.to, target.get());

    EXPECT_EQ(m->MetaModelType(), c.to);
    const TEntityGenKW* t = m->GetEntities(1);
    ASSERT_EQ(t->Name(), QStringLiteral("DD_TABLE"));
    EXPECT_EQ((QStringList{t->BaseClassName, t->ObjClassName, t->UserClassName, t->BaseListClassName,
                           t->ObjListClassName, t->UserListClassName}),
              c.classes);
    const bool toAppl = c.to == MT::mtamodel_ApplModel;
    EXPECT_EQ(t->IncludeProjectAlias(), toAppl ? QStringLiteral("TALVEX") : QString());
    EXPECT_EQ(m->GetDomains(0)->IncludeProjectAlias(), c.domainAlias);
    EXPECT_EQ(m->GetDomains(0)->ClassNoGen, c.domainNoGen);
    EXPECT_EQ(t->GetAttributeLinks(0)->ClassOptions(), c.columnOptions);
}

const TAttributeLinkKWClassOptSetKW Override{CO::alcloSetGetOverrideProtected};

// Traced for DD_TABLE: towards an application model TMyDD_TABLE becomes TAPPDD_TABLE, and with
// user classes that name goes to the user class while the generated one gets Base appended. Back
// to a reference model TTALVEXDD_TABLEBase gives way to TMyDD_TABLE and the user names are
// cleared. Towards a base model the former base class TBaseDD_TABLE becomes the user class over
// TBaseDD_TABLEBase, TEntityObjKW takes its place, the column options return to their defaults and
// ClassNoGen is cleared.
INSTANTIATE_TEST_SUITE_P(
    Transitions, TransformTest,
    ::testing::Values(
        TransformCase{"RefToAppl",
                      MT::mtamodel_RefModel,
                      MT::mtamodel_ApplModel,
                      false,
                      {"TBaseDD_TABLE", "TAPPDD_TABLE", "", "TBaseDD_TABLEList", "TAPPDD_TABLEList", ""},
                      QStringLiteral("TALVEX"),
                      true,
                      Override},
        TransformCase{"RefToApplWithUserClasses",
                      MT::mtamodel_RefModel,
                      MT::mtamodel_ApplModel,
                      true,
                      {"TBaseDD_TABLE", "TAPPDD_TABLEBase", "TAPPDD_TABLE", "TBaseDD_TABLEList",
                       "TAPPDD_TABLEListBase", "TAPPDD_TABLEList"},
                      QStringLiteral("TALVEX"),
                      true,
                      Override},
        TransformCase{"ApplToRef",
                      MT::mtamodel_ApplModel,
                      MT::mtamodel_RefModel,
                      false,
                      {"TBaseDD_TABLE", "TMyDD_TABLE", "", "TBaseDD_TABLEList", "TMyDD_TABLEList", ""},
                      QString(),
                      true,
                      Override},
        TransformCase{"RefToBase",
                      MT::mtamodel_RefModel,
                      MT::mtamodel_BaseModel,
                      false,
                      {"TEntityObjKW", "TBaseDD_TABLEBase", "TBaseDD_TABLE", "TEntityObjListKW",
                       "TBaseDD_TABLEListBase", "TBaseDD_TABLEList"},
                      QString(),
                      false,
                      TAttributeLinkGenKW::DefaultClassOptionsSet()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransformTest, RefToApplNeedsTheModelComparedAgainst)
{
    auto m = BuildGenModel();
    PrepareForType(*m, MT::mtamodel_RefModel);
    m->TransformToMetaModelType(MT::mtamodel_RefModel, nullptr);
    EXPECT_EQ(talvex::test::MessageOf([&] { m->TransformToMetaModelType(MT::mtamodel_ApplModel, nullptr); }),
              QStringLiteral("TEntityGenKW.TransformToMetaModelType: AMetaTargetForCompare cannot be nil for this "
                             "transform step!"));
    // The domains were transformed before the entities refused.
    EXPECT_EQ(m->GetDomains(0)->IncludeProjectAlias(), QStringLiteral("TALVEX"));
    // The model type is not switched when the entities refuse, so it still names the old type
    // although the domains have changed.
    EXPECT_EQ(m->MetaModelType(), MT::mtamodel_RefModel);
}

TEST(TransformTest, CheckListsWhatKeepsAModelFromTheType)
{
    auto m = BuildGenModel();
    // Starts from a model that fits the type and then breaks it in five places. TMyUser is refused
    // despite its TMy prefix, since a reference model must have no user class at all.
    PrepareForType(*m, MT::mtamodel_RefModel);
    TEntityGenKW* table = m->GetEntities(1);
    table->ObjClassName = QStringLiteral("TDD_TABLE");
    table->UserClassName = QStringLiteral("TMyUser");
    table->GetAttributeLinks(0)->SetClassOptions({CO::alcloPtyPublic});
    // No entity uses the extension OTHER, which causes the problem reported at the end. Domain 1,
    // changed next, is FLAG.
    m->GetDomains(0)->SetModuleFileNameExt(QStringLiteral("OTHER"));
    m->GetDomains(1)->ClassNoGen = false;
    QStringList lines;
    EXPECT_FALSE(m->CheckTransformToMetaModelType(MT::mtamodel_RefModel, &lines));
    // The check goes on after an error and collects what it finds, here one error for a domain,
    // three for DD_TABLE and the extension mismatch, within a fixed frame of titles.
    EXPECT_EQ(lines,
              (QStringList{"Checking for transform to 'reference model type' starts ...", "", "Test Domains ...",
                           "Error: Domain=FLAG: \"NOGEN Class Option\" has to be set", "", "Test Entities ...",
                           "Error: Entity=DD_TABLE: Generated Class Name has to start with 'TMy'",
                           "Error: Entity=DD_TABLE: User Class Name has to be empty",
                           "Error: Entity=DD_TABLE Attribute=TABLENAME: class generation option \"Set/Get Virtual "
                           "Override\" (no other flags) are missing",
                           "", "compare ModuleFileName extentions ...",
                           "Problem with Module File Extention definitions!",
                           "Defined ModuleFileNameExt for Domains: OTHER,TAL",
                           "Defined ModuleFileNameExt for Entities: TAL",
                           "Domain module file extentions have to be part of the entity extentions in order to build "
                           "proper ObjectPoolLinks",
                           "", "finished ...", "", "-> model is not valid to be transform to a 'reference model type'"}));
    // The check is a dry run: the type is still undefined afterwards.
    EXPECT_EQ(m->MetaModelType(), MT::mtamodel_UndefModel);
}

} // namespace
