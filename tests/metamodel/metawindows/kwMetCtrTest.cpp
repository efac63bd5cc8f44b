/*
 * Exercises a combo box that offers the columns of one entity and a tree that shows a model's
 * entities, columns, relationships, indexes and domains. A small model is built in memory, and the
 * fixtures attach each widget to a meta source on the schema bank that holds it. The cases then
 * change options, select, type keys or close the source, and compare the visible texts, image
 * numbers and returned model objects with literal expectations. These literals depend on the
 * names, labels and key flags set while the model is built, so a change there has to be carried
 * into the expected lists.
 */
#include "metawindows/kwMetCtr.h"

#include "../FieldTestModel.h"
#include "../GenTestModel.h"
#include "application/kwLook.h"
#include "utils/kwError.h"

#include <QTest>

using namespace talvex::test;
using O = TSkemaTreeOptionsKW;
using Level = TSkemaTreeLevelKW;

namespace {

QString L1(const char* AText) { return QString::fromLatin1(AText); }

// The repository-like model with a view, a non-identifying relationship, more index types and domains:
//   DD_FIELD (TABLENAME pk -> DD_TABLE, FIELDNAME pk, POS)   PK_DD_FIELD, IE_DD_FIELD_POS
//   DD_NOTE  (NOTE_ID pk, TABLENAME -> DD_TABLE, TEXT)       PK_DD_NOTE, AK_DD_NOTE, IF_DD_NOTE
//   DD_TABLE (TABLENAME pk, TABLETYPE)                       PK_DD_TABLE
//   V_FIELD  view (FIELDNAME, POS of DD_FIELD)
//   domains CODE, DAY, FLAG, MEMO, NUM
std::unique_ptr<TMetaKW> BuildCtrModel()
{
    // The callback adds to the base model, which already holds DD_TABLE, DD_FIELD and the domains
    // CODE, FLAG and NUM when it runs. That is why those are looked up by name while DAY and MEMO
    // are created first.
    auto m = BuildGenModel(QStringLiteral("METACTL"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        g.AddDomainGen(QStringLiteral("DAY"))->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Date);
        g.AddDomainGen(QStringLiteral("MEMO"))->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_LongVarchar);
        TEntityKW* table = g.GetEntityByName(QStringLiteral("DD_TABLE"));
        TEntityKW* field = g.GetEntityByName(QStringLiteral("DD_FIELD"));
        TEntityGenKW* note = g.AddEntityGen(QStringLiteral("DD_NOTE"));
        TAttributeLinkGenKW* id = g.AddColumn(note, QStringLiteral("NOTE_ID"), g.GetDomainByName(QStringLiteral("NUM")));
        // The key flag sits on the physical attribute behind the link and is set separately from
        // the PK index added further down. The tree expectations rely on it: NOTE_ID shows key
        // image 7, while the plain column TEXT shows 10.
        static_cast<TAttributeGenKW*>(id->AttributePhys())->SetPKey(true);
        TAttributeLinkGenKW* ref =
            g.AddColumn(note, QStringLiteral("TABLENAME"), g.GetDomainByName(QStringLiteral("CODE")));
        TAttributeLinkGenKW* text = g.AddColumn(note, QStringLiteral("TEXT"), g.GetDomainByName(QStringLiteral("MEMO")));
        g.AddIndexGen(note, QStringLiteral("PK_DD_NOTE"), TIndexKW_Type::IndexKW_Type_PK, {id});
        // The column order matters here: text before id yields the index caption "Text;Note" in
        // the tree, so swapping them would change the expected line.
        g.AddIndexGen(note, QStringLiteral("AK_DD_NOTE"), TIndexKW_Type::IndexKW_Type_AK, {text, id});
        g.AddIndexGen(note, QStringLiteral("IF_DD_NOTE"), TIndexKW_Type::IndexKW_Type_IF, {ref});
        // The pair joins the parent's TABLENAME to the child's copy of it. The NI type is what
        // separates this relationship from R_TABLE_FIELD in the tree, with images 17 and 15
        // instead of 18 and 16.
        g.AddRelatGen(table, note, QStringLiteral("R_TABLE_NOTE"),
                      {{table->GetAttributeLinkByName(QStringLiteral("TABLENAME")), ref}})
            ->SetTyp(TRelatKW_Type::RelatKW_Type_NI);
        TEntityGenKW* view = g.AddEntityGen(QStringLiteral("V_FIELD"));
        view->SetObjType(TEntityKW_ObjType::EntityKW_View);
        for (const char* col : {"FIELDNAME", "POS"})
            g.AddViewColumn(view, field->GetAttributeLinkByName(L1(col)));
    });
    // Labels "ENTITY.COLUMN:label:short label".
    for (const char* labels : {"DD_FIELD.TABLENAME:Table name:Table", "DD_FIELD.FIELDNAME:Field name:Field",
                             "DD_FIELD.POS:Position:Pos", "DD_NOTE.NOTE_ID:Note:Note",
                             "DD_NOTE.TABLENAME:Table name:Table", "DD_NOTE.TEXT:Text:Text",
                             "DD_TABLE.TABLENAME:Table name:Name", "DD_TABLE.TABLETYPE:Table type:Type"}) {
        // For "DD_FIELD.POS:Position:Pos" the first split gives the column reference, "Position"
        // and "Pos", and the second gives "DD_FIELD" and "POS". The short label feeds the combo
        // items, the long one the index captions of the tree. The lookups below are dereferenced
        // directly, so each entry must name an existing entity and column.
        const QStringList p = L1(labels).split(u':');
        const QStringList col = p[0].split(u'.');
        auto* link = static_cast<TAttributeLinkGenKW*>(m->GetEntityByName(col[0])->GetAttributeLinkByName(col[1]));
        link->SetLbl(p[1]);
        link->SetLblShort(p[2]);
    }
    return m;
}

class MetaCtrTest : public FieldFixture
{
protected:
    // The base fixture receives the builder function, not a finished model, so each test works on
    // a model of its own.
    MetaCtrTest() : FieldFixture(BuildCtrModel) {}

    // Dereferences the bank's model without a check, so neither this nor Obj may be called once
    // the bank has been closed.
    TMetaKW& Model() const { return *bank.Meta(); }
    // "E:entity", "L:entity.column", "I:entity.index", "R:relationship", "D:domain".
    TSkemaTreeMetaObjKW Obj(const char* ARef) const
    {
        const QString name = L1(ARef + 2);
        const QStringList parts = name.split(u'.');
        switch (ARef[0]) {
        case 'E': return Model().GetEntityByName(name);
        case 'L': return Model().GetEntityByName(parts[0])->GetAttributeLinkByName(parts[1]);
        case 'I': return Model().GetEntityByName(parts[0])->GetIndexByName(parts[1]);
        case 'D': return Model().GetDomainByName(name);
        default:
            for (TRelatKW* r : Model().RelatsEnum())
                if (r->Name() == name)
                    return r;
            return std::monostate{};
        }
    }
};

// ---- the attribute combo ----

QStringList Items(const TAttributeComboKW& ACombo)
{
    QStringList items;
    for (int i = 0; i < ACombo.count(); ++i)
        items << ACombo.itemText(i);
    return items;
}

class AttributeComboTest : public MetaCtrTest
{
protected:
    AttributeComboTest()
    {
        // The source is already active, so the combo is filled as soon as both the source and the
        // entity name are known. Tests therefore start with three items present.
        combo.SetMetaSource(&source);
        combo.SetMetaEntityName(QStringLiteral("DD_FIELD"));
    }
    // Accepts only "L:" references: std::get throws when the variant holds another kind of object.
    TAttributeLinkKW* Column(const char* ARef) const { return std::get<TAttributeLinkKW*>(Obj(ARef)); }

    TAttributeComboKW combo;
};

// A non-empty QComboBox makes its first item current by itself, so index 0 does not mean that a
// column was chosen. AttributeSelected has to stay null until a column is set or the user picks
// one. ItemAttribute is also tried one past the end, where it returns null.
TEST_F(AttributeComboTest, OffersTheShortLabelOfEveryColumnWithoutAChoice)
{
    EXPECT_EQ(Items(combo), QStringList({"Table", "Field", "Pos"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.AttributeSelected(), nullptr);
    EXPECT_EQ(combo.MetaEntity(), Model().GetEntityByName(QStringLiteral("DD_FIELD")));
    EXPECT_EQ(combo.Meta(), &Model());
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_EQ(combo.ItemAttribute(i), combo.MetaEntity()->GetAttributeLinks(i));
    EXPECT_EQ(combo.ItemAttribute(combo.count()), nullptr);
}

struct FilterCase
{
    const char* Name;
    QStringList Rejected; // column names
    QStringList Items;
    // Index expected after the refill: 0 for the first column that is left, or -1 when every
    // column was rejected and the combo is empty.
    int Current;
};
using talvex::test::PrintTo;

class AttributeComboFilterTest : public AttributeComboTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(AttributeComboFilterTest, OffersTheAcceptedColumns)
{
    const FilterCase& c = GetParam();
    QStringList asked;
    // The callback is asked with acceptance preset to true, so a handler that does nothing keeps
    // the column. It is asked about every column in model order, including those it rejects; for
    // RejectOne it clears the flag for TABLENAME, which leaves "Field" and "Pos".
    combo.OnFillAttributes = [&](TAttributeComboKW& ASender, TAttributeLinkKW* ALink, bool& AAccept) {
        EXPECT_EQ(&ASender, &combo);
        EXPECT_TRUE(AAccept);
        asked << ALink->Name();
        AAccept = !c.Rejected.contains(ALink->Name());
    };
    // The combo was filled by the fixture before the callback existed, so the filter only shows
    // its effect through this refill. The list of asked names must hold exactly one pass over the
    // three columns.
    combo.FillAttributes();
    EXPECT_EQ(asked, QStringList({"TABLENAME", "FIELDNAME", "POS"}));
    EXPECT_EQ(Items(combo), c.Items);
    EXPECT_EQ(combo.currentIndex(), c.Current);
}

INSTANTIATE_TEST_SUITE_P(Filters, AttributeComboFilterTest,
                         ::testing::Values(FilterCase{"AcceptAll", {}, {"Table", "Field", "Pos"}, 0},
                                           FilterCase{"RejectOne", {"TABLENAME"}, {"Field", "Pos"}, 0},
                                           FilterCase{"RejectAll", {"TABLENAME", "FIELDNAME", "POS"}, {}, -1}),
                         ByName);

struct ChoiceCase
{
    const char* Name;
    const char* Set;  // a column given to SetAttributeSelected, or null
    const char* Keys; // typed instead: letters, 'v' for the Down key
    const char* Current;
    const char* Selected; // the column expected as AttributeSelected, or null
};

class AttributeComboChoiceTest : public AttributeComboTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

// Runs a programmatic selection, a key press, or the first followed by the second, and then checks
// the text shown, the column returned and what a listener saw.
TEST_P(AttributeComboChoiceTest, SelectsTheColumn)
{
    const ChoiceCase& c = GetParam();
    TAttributeLinkKW* heard = nullptr;
    // QComboBox emits activated for user actions only. The listener reads the selection at that
    // moment, so heard stays null in the cases that merely call SetAttributeSelected and holds the
    // new column in those that type.
    QObject::connect(&combo, &QComboBox::activated, [&] { heard = combo.AttributeSelected(); });
    if (c.Set)
        combo.SetAttributeSelected(Column(c.Set));
    // A null Keys skips the loop. From the initial index 0, 'v' sends Down and moves to "Field",
    // while 'f' reaches the same item through the keyboard search of the combo.
    for (const char* k = c.Keys; k && *k; ++k)
        *k == 'v' ? QTest::keyClick(&combo, Qt::Key_Down) : QTest::keyClicks(&combo, QString(QLatin1Char(*k)));
    EXPECT_EQ(combo.currentText(), L1(c.Current));
    TAttributeLinkKW* expected = c.Selected ? Column(c.Selected) : nullptr;
    EXPECT_EQ(combo.AttributeSelected(), expected);
    // A choice of the user is known before its listeners hear of it.
    EXPECT_EQ(heard, c.Keys ? expected : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, AttributeComboChoiceTest,
    ::testing::Values(ChoiceCase{"SetByLink", "L:DD_FIELD.POS", nullptr, "Pos", "L:DD_FIELD.POS"},
                      // A column that is not offered is kept, with no item selected.
                      ChoiceCase{"SetForeignLink", "L:DD_TABLE.TABLENAME", nullptr, "", "L:DD_TABLE.TABLENAME"},
                      ChoiceCase{"TypedPrefix", nullptr, "f", "Field", "L:DD_FIELD.FIELDNAME"},
                      ChoiceCase{"TypedAfterSet", "L:DD_FIELD.FIELDNAME", "p", "Pos", "L:DD_FIELD.POS"},
                      ChoiceCase{"DownKey", nullptr, "v", "Field", "L:DD_FIELD.FIELDNAME"}),
    ByName);

// Changing the entity drops the previous selection, because that column belongs to the other
// entity. Closing the source empties the items but keeps the entity name, which is what lets the
// combo refill itself when the source opens again.
TEST_F(AttributeComboTest, FollowsTheEntityAndTheMetaSource)
{
    combo.SetAttributeSelected(Column("L:DD_FIELD.POS"));
    combo.SetMetaEntityName(QStringLiteral("DD_TABLE"));
    EXPECT_EQ(Items(combo), QStringList({"Name", "Type"}));
    EXPECT_EQ(combo.AttributeSelected(), nullptr);

    combo.SetAttributeSelected(Column("L:DD_TABLE.TABLETYPE"));
    source.Close();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.MetaEntity(), nullptr);
    // The closed model's columns are not kept.
    EXPECT_EQ(combo.AttributeSelected(), nullptr);

    source.Open();
    EXPECT_EQ(Items(combo), QStringList({"Name", "Type"}));
    EXPECT_EQ(combo.MetaEntityName(), QStringLiteral("DD_TABLE"));
}

// Covers the reverse order of setup: a name set without a source raises nothing and shows nothing,
// and the items appear once an active source is attached. Detaching also clears the model pointer.
TEST_F(AttributeComboTest, JoinsAnActiveSourceAndLeavesIt)
{
    TAttributeComboKW other;
    other.SetMetaEntityName(QStringLiteral("DD_NOTE"));
    EXPECT_EQ(other.count(), 0);
    other.SetMetaSource(&source);
    EXPECT_EQ(Items(other), QStringList({"Note", "Table", "Text"}));
    other.SetMetaSource(nullptr);
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(other.Meta(), nullptr);
}

// The name is checked at once here because the source is active. After the exception the combo
// holds no entity, so it does not fall back to DD_FIELD.
TEST_F(AttributeComboTest, AnUnknownEntityRaises)
{
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { combo.SetMetaEntityName(QStringLiteral("NOPE")); }),
              QStringLiteral("MetaEntity NOPE not found in MetaModel!"));
    EXPECT_EQ(combo.MetaEntity(), nullptr);
}

// ---- the tree ----

const char* LevelName(Level ALevel)
{
    // Indexed by the numeric value of the level, so the entries must keep the order of the enum,
    // with "unknown" last at index 10.
    static const char* const names[] = {"entity-title", "entity",        "attribute-title", "attribute",
                                        "index-title",  "index",         "relation-title",  "relation",
                                        "domain-title", "domain",        "unknown"};
    return names[static_cast<int>(ALevel)];
}

// One line per node: indentation by depth, text, image, level.
void Dump(const TSchemabankTreeKW& ATree, const QTreeWidgetItem* ANode, int ADepth, QStringList& AOut)
{
    // A column at depth 3 with image 9 gives six spaces followed by "Tablename 9 attribute". The
    // level is asked from the tree rather than derived from the depth, since the depth changes
    // when title nodes are switched off.
    AOut << QStringLiteral("%1%2 %3 %4")
                .arg(QString(2 * ADepth, u' '), ANode->text(0))
                .arg(TSchemabankTreeKW::NodeImageIndex(ANode))
                .arg(L1(LevelName(ATree.GetSkemaTreeLevel(ANode))));
    for (int i = 0; i < ANode->childCount(); ++i)
        Dump(ATree, ANode->child(i), ADepth + 1, AOut);
}

QStringList Dump(TSchemabankTreeKW& ATree)
{
    // The children of an entity are created only when it is expanded. Without this call the dump
    // would list the entities and none of their columns, relationships or indexes.
    ATree.FullExpand();
    QStringList out;
    for (int i = 0; i < ATree.topLevelItemCount(); ++i)
        Dump(ATree, ATree.topLevelItem(i), 0, out);
    return out;
}

// The texts from the root down to ANode.
QString Path(const QTreeWidgetItem* ANode)
{
    QStringList texts;
    // Walks upwards and prepends, so the root comes first, as in "Domains/Num".
    for (; ANode; ANode = ANode->parent())
        texts.prepend(ANode->text(0));
    return texts.join(u'/');
}

class SchemabankTreeTest : public MetaCtrTest
{
protected:
    // The source is active at this point, so every test starts with a filled tree under the
    // default options.
    SchemabankTreeTest() { tree.SetMetaSource(&source); }

    TSchemabankTreeKW tree;
};

constexpr TSkemaTreeOptionsSetKW cDefault = TSchemabankTreeKW::DefaultOptionsKW;

struct StructureCase
{
    const char* Name;
    TSkemaTreeOptionsSetKW Options;
    QStringList Lines;
};

class TreeStructureTest : public SchemabankTreeTest, public ::testing::WithParamInterface<StructureCase>
{
};

TEST_P(TreeStructureTest, ShowsTheModel)
{
    tree.SetOptionsKW(GetParam().Options);
    // Both lists are joined into one string so that a failure prints a readable line-by-line
    // difference. An empty tree compares equal to an empty list, which the Nothing case relies on.
    EXPECT_EQ(Dump(tree).join(u'\n').toStdString(), GetParam().Lines.join(u'\n').toStdString());
}

// The numbers follow from the model. Among columns, 7 is a primary key, 8 a foreign key, 9 both
// and 10 neither, so DD_FIELD.TABLENAME gets 9 and DD_NOTE.TABLENAME gets 8. A relationship is
// captioned with the entity at its other end: R_TABLE_FIELD reads "Dd_Table" with 18 under the
// child and "Dd_Field" with 16 under the parent. Title nodes appear even when they have no
// content, as the last two lines of V_Field show. Mixed-case names come from the logical names
// option; without it the physical names are shown.
INSTANTIATE_TEST_SUITE_P(
    Options, TreeStructureTest,
    ::testing::Values(
        StructureCase{"Default",
                      cDefault,
                      {"Entities & Views 0 entity-title",
                       "  Dd_Field 2 entity",
                       "    Attributes 4 attribute-title",
                       "      Tablename 9 attribute",
                       "      Fieldname 7 attribute",
                       "      Pos 10 attribute",
                       "    Relationships 5 relation-title",
                       "      Dd_Table 18 relation",
                       "    Indexes 6 index-title",
                       "      Table Name;Field Name 11 index",
                       "      Position 13 index",
                       "  Dd_Note 2 entity",
                       "    Attributes 4 attribute-title",
                       "      Note_Id 7 attribute",
                       "      Tablename 8 attribute",
                       "      Text 10 attribute",
                       "    Relationships 5 relation-title",
                       "      Dd_Table 17 relation",
                       "    Indexes 6 index-title",
                       "      Note 11 index",
                       "      Text;Note 12 index",
                       "      Table Name 14 index",
                       "  Dd_Table 2 entity",
                       "    Attributes 4 attribute-title",
                       "      Tablename 7 attribute",
                       "      Tabletype 10 attribute",
                       "    Relationships 5 relation-title",
                       "      Dd_Field 16 relation",
                       "      Dd_Note 15 relation",
                       "    Indexes 6 index-title",
                       "      Table Name 11 index",
                       "  V_Field 3 entity",
                       "    Attributes 4 attribute-title",
                       "      Fieldname 10 attribute",
                       "      Pos 10 attribute",
                       "    Relationships 5 relation-title",
                       "    Indexes 6 index-title"}},
        // Without titles the nodes hang directly under their entity, which keeps its own image.
        StructureCase{"NoTitlesPhysicalNames",
                      {O::skematoShowEntities, O::skematoShowAttributes, O::skematoShowRelations},
                      {"DD_FIELD 2 entity", "  TABLENAME 9 attribute", "  FIELDNAME 7 attribute", "  POS 10 attribute",
                       "  DD_TABLE 18 relation", "DD_NOTE 2 entity", "  NOTE_ID 7 attribute", "  TABLENAME 8 attribute",
                       "  TEXT 10 attribute", "  DD_TABLE 17 relation", "DD_TABLE 2 entity", "  TABLENAME 7 attribute",
                       "  TABLETYPE 10 attribute", "  DD_FIELD 16 relation", "  DD_NOTE 15 relation",
                       "V_FIELD 3 entity", "  FIELDNAME 10 attribute", "  POS 10 attribute"}},
        StructureCase{"DomainsOnly",
                      {O::skematoShowDomains, O::skematoShowDomainsTitle},
                      {"Domains 1 domain-title", "  CODE 21 domain", "  DAY 20 domain", "  FLAG 21 domain",
                       "  MEMO 19 domain", "  NUM 22 domain"}},
        // Entities come before domains.
        StructureCase{"EntitiesAndDomains",
                      {O::skematoShowEntities, O::skematoShowDomains, O::skematoShowLogicalNames},
                      {"Dd_Field 2 entity", "Dd_Note 2 entity", "Dd_Table 2 entity", "V_Field 3 entity",
                       "Code 21 domain", "Day 20 domain", "Flag 21 domain", "Memo 19 domain", "Num 22 domain"}},
        StructureCase{"Nothing", {}, {}}),
    ByName);

// The node starts without children but forces the expand indicator, since otherwise the user would
// have no handle to open it. Expanding builds the three title groups and their content in one go,
// so the Attributes group already has its two columns.
TEST_F(SchemabankTreeTest, BuildsAnEntitysNodesWhenItIsExpanded)
{
    QTreeWidgetItem* entity = tree.GetNodeByMetaObj(Obj("E:DD_TABLE"));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->childCount(), 0);
    EXPECT_EQ(entity->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    entity->setExpanded(true);
    ASSERT_EQ(entity->childCount(), 3);
    EXPECT_EQ(entity->child(0)->text(0), QStringLiteral("Attributes"));
    EXPECT_EQ(entity->child(0)->childCount(), 2);
}

TEST_F(SchemabankTreeTest, AnEntityWithoutChildNodesShowsNoIndicator)
{
    // Titles are left out on purpose: with them the view would still receive an empty title node
    // and so have something to expand. Without them its lack of indexes leaves it childless, while
    // DD_FIELD has two.
    tree.SetOptionsKW({O::skematoShowEntities, O::skematoShowIndices});
    const auto* field = tree.GetNodeByMetaObj(Obj("E:DD_FIELD"));
    const auto* view = tree.GetNodeByMetaObj(Obj("E:V_FIELD"));
    ASSERT_TRUE(field && view);
    EXPECT_EQ(field->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(view->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

struct LookupCase
{
    const char* Name;
    const char* Obj;
    TSkemaTreeOptionsSetKW Options;
    // Expanding another entity first creates its nodes earlier than those of the entity expected
    // in Path, which shows that the result follows the tree's order and not the order of creation.
    const char* ExpandFirst; // an entity whose node is expanded before the lookup, or null
    const char* Path;        // null: not shown
    const char* PhysText;    // of the node once selected
};

class TreeLookupTest : public SchemabankTreeTest, public ::testing::WithParamInterface<LookupCase>
{
};

// Looks up a model object, then checks the way back from the node to the object and the physical
// name reported for the selection.
TEST_P(TreeLookupTest, FindsTheNodeOfAMetaObject)
{
    const LookupCase& c = GetParam();
    tree.SetOptionsKW(c.Options);
    // The returned node is used without a check, so ExpandFirst has to name an entity that the
    // options of the case show.
    if (c.ExpandFirst)
        tree.GetNodeByMetaObj(Obj(c.ExpandFirst))->setExpanded(true);
    // Most cases expand nothing beforehand, so the lookup itself has to build the children of an
    // entity in order to reach a column, index or relationship below it.
    QTreeWidgetItem* node = tree.GetNodeByMetaObj(Obj(c.Obj));
    if (!c.Path) {
        EXPECT_EQ(node, nullptr);
        return;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Path(node).toStdString(), c.Path);
    EXPECT_EQ(TSchemabankTreeKW::NodeMetaObj(node), Obj(c.Obj));
    // SelectedPhysText works on the current item, so the node has to be selected first. For a
    // relationship it gives "R_TABLE_FIELD" although the node reads "Dd_Table"; for a domain it is
    // empty.
    tree.setCurrentItem(node);
    EXPECT_EQ(tree.SelectedPhysText(), L1(c.PhysText));
}

constexpr TSkemaTreeOptionsSetKW cWithDomains = cDefault | TSkemaTreeOptionsSetKW{O::skematoShowDomains, O::skematoShowDomainsTitle};

INSTANTIATE_TEST_SUITE_P(
    Objects, TreeLookupTest,
    ::testing::Values(
        LookupCase{"Entity", "E:DD_TABLE", cDefault, nullptr, "Entities & Views/Dd_Table", "DD_TABLE"},
        LookupCase{"Column", "L:DD_NOTE.TABLENAME", cDefault, nullptr, "Entities & Views/Dd_Note/Attributes/Tablename",
                   "TABLENAME"},
        LookupCase{"Index", "I:DD_NOTE.IF_DD_NOTE", cDefault, nullptr, "Entities & Views/Dd_Note/Indexes/Table Name",
                   "IF_DD_NOTE"},
        // A relationship shows under both entities; the first in the tree's order is found.
        LookupCase{"Relationship", "R:R_TABLE_FIELD", cDefault, nullptr,
                   "Entities & Views/Dd_Field/Relationships/Dd_Table", "R_TABLE_FIELD"},
        LookupCase{"RelationshipOtherSideBuiltFirst", "R:R_TABLE_FIELD", cDefault, "E:DD_TABLE",
                   "Entities & Views/Dd_Field/Relationships/Dd_Table", "R_TABLE_FIELD"},
        LookupCase{"RelationshipWithoutTitles", "R:R_TABLE_NOTE", {O::skematoShowEntities, O::skematoShowRelations},
                   "E:DD_TABLE", "DD_NOTE/DD_TABLE", "R_TABLE_NOTE"},
        LookupCase{"Domain", "D:NUM", cWithDomains, nullptr, "Domains/Num", ""},
        LookupCase{"DomainHidden", "D:NUM", cDefault, nullptr, nullptr, ""},
        LookupCase{"ColumnHidden", "L:DD_FIELD.POS", {O::skematoShowEntities, O::skematoShowIndices}, nullptr,
                   nullptr, ""},
        LookupCase{"EntitiesHidden", "L:DD_FIELD.POS", {O::skematoShowDomains}, nullptr, nullptr, ""},
        LookupCase{"Nothing", "R:NONE", cDefault, nullptr, nullptr, ""}),
    ByName);

// Starts with no current item and then selects each title in turn. The count at the end makes sure
// that the loop really met both titles, entities and domains.
TEST_F(SchemabankTreeTest, TitleNodesAndNoSelectionHaveNoPhysicalName)
{
    tree.SetOptionsKW(cWithDomains);
    EXPECT_EQ(tree.SelectedPhysText(), QString());
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        tree.setCurrentItem(tree.topLevelItem(i));
        EXPECT_EQ(tree.SelectedPhysText(), QString()) << i;
    }
    EXPECT_EQ(tree.topLevelItemCount(), 2);
}

TEST_F(SchemabankTreeTest, TitleLevelsGoByTheExactText)
{
    const std::pair<const char*, Level> cases[] = {{"Entities & Views", Level::skematlvlEntityTitle},
                                                   {"Domains", Level::skematlvlDomainTitle},
                                                   {"Attributes", Level::skematlvlAttributeTitle},
                                                   {"Indexes", Level::skematlvlIndexTitle},
                                                   {"Relationships", Level::skematlvlRelationTitle},
                                                   {"domains", Level::skematlvlUnknown}};
    for (const auto& [text, level] : cases) {
        // The item belongs to no tree and carries no model object, so its text is all there is to
        // go by. The comparison is case-sensitive: "domains" is unknown while "Domains" is a
        // title.
        const QTreeWidgetItem item(QStringList{L1(text)});
        EXPECT_EQ(tree.GetSkemaTreeLevel(&item), level) << text;
    }
    EXPECT_EQ(tree.GetSkemaTreeLevel(nullptr), Level::skematlvlUnknown);
}

TEST_F(SchemabankTreeTest, AnOptionChangeRebuildsTheNodes)
{
    QTreeWidgetItem* before = tree.GetNodeByMetaObj(Obj("E:DD_NOTE"));
    ASSERT_NE(before, nullptr);
    tree.SetOptionsKW({O::skematoShowEntities});
    // The node is looked up again because a pointer taken before an option change must not be used
    // after it. With titles off it moves from below "Entities & Views" to the top level, second
    // after DD_FIELD.
    QTreeWidgetItem* after = tree.GetNodeByMetaObj(Obj("E:DD_NOTE"));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(Path(after), QStringLiteral("DD_NOTE"));
    EXPECT_EQ(tree.topLevelItem(1), after);
}

// Separates two ways of losing the model. Closing the source leaves the model in the bank, so
// Model and Obj still work and reopening restores the tree; closing the bank ends the model
// itself.
TEST_F(SchemabankTreeTest, FollowsTheMetaSourceAndTheSchemabank)
{
    EXPECT_EQ(tree.Meta(), &Model());
    tree.setCurrentItem(tree.GetNodeByMetaObj(Obj("L:DD_FIELD.POS")));
    source.Close();
    EXPECT_EQ(tree.Meta(), nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    source.Open();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), Model().EntitiesCount());

    // Selecting a column builds nodes below its entity and makes one of them current, so the tree
    // has references into the model to give up when the bank closes.
    tree.setCurrentItem(tree.GetNodeByMetaObj(Obj("L:DD_FIELD.POS")));
    // Closing the schema bank frees its model: the tree lets go of it first.
    bank.Close();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(tree.SelectedPhysText(), QString());
    // An empty object is passed because Obj would need the model that has just been freed.
    EXPECT_EQ(tree.GetNodeByMetaObj(TSkemaTreeMetaObjKW{}), nullptr);
}

TEST(SchemabankTreeModelTest, ShowsAModelGivenDirectly)
{
    // Declared before the tree so that it is destroyed after it; the tree only receives a plain
    // pointer and the test keeps ownership.
    const std::unique_ptr<TMetaKW> model = BuildCtrModel();
    TSchemabankTreeKW tree;
    EXPECT_EQ(tree.OptionsKW(), TSchemabankTreeKW::DefaultOptionsKW);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    tree.SetMeta(model.get());
    EXPECT_EQ(tree.Meta(), model.get());
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 4);
    // None keeps what is shown.
    tree.SetMeta(nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.Meta(), nullptr);
    // Setting a null model leaves the old nodes standing, so an explicit refill is needed to clear
    // them. Until then those nodes stem from the former model, which therefore has to stay alive.
    tree.FillTree();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

struct TreeImageCase
{
    int Index;
    const char* Name;
};

class TreeImageFileTest : public ::testing::TestWithParam<TreeImageCase>
{
};

TEST_P(TreeImageFileTest, ComesFromABundledSvgThatDraws)
{
    const TreeImageCase& c = GetParam();
    EXPECT_EQ(S_SchemabankTreeImageName(c.Index), L1(c.Name));
    EXPECT_TRUE(S_BundledIconNames().contains(L1(c.Name)));
    // The two edge lengths match the small and the large image set of the tree.
    for (const int size : {16, 32}) {
        const QImage image = S_SchemabankTreeImage(c.Index, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // Counts the pixels that are not fully transparent. At 16 pixels the picture must cover
        // more than 32 and fewer than 256 of them, at 32 pixels more than 128 and fewer than 1024.
        int painted = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        // More than a speck, less than a filled square: a picture on a transparent ground.
        EXPECT_GT(painted, size * size / 8) << size;
        EXPECT_LT(painted, size * size) << size;
    }
}

// Ties each image number used in the structure cases to its file name. The index serves as the
// test name because the file names contain hyphens, which GoogleTest does not accept there.
INSTANTIATE_TEST_SUITE_P(
    Images, TreeImageFileTest,
    ::testing::Values(TreeImageCase{0, "meta-title-entities"}, TreeImageCase{1, "meta-title-domains"},
                      TreeImageCase{2, "meta-table"}, TreeImageCase{3, "meta-view"},
                      TreeImageCase{4, "meta-title-columns"}, TreeImageCase{5, "meta-title-relationships"},
                      TreeImageCase{6, "meta-title-indexes"}, TreeImageCase{7, "meta-column-primary-key"},
                      TreeImageCase{8, "meta-column-foreign-key"}, TreeImageCase{9, "meta-column-primary-foreign-key"},
                      TreeImageCase{10, "meta-column"}, TreeImageCase{11, "meta-index-primary"},
                      TreeImageCase{12, "meta-index-alternate"}, TreeImageCase{13, "meta-index-inversion"},
                      TreeImageCase{14, "meta-index-foreign"}, TreeImageCase{15, "meta-relationship-to-child"},
                      TreeImageCase{16, "meta-relationship-to-child-identifying"},
                      TreeImageCase{17, "meta-relationship-to-parent"},
                      TreeImageCase{18, "meta-relationship-to-parent-identifying"}, TreeImageCase{19, "meta-domain"},
                      TreeImageCase{20, "meta-domain-date-time"}, TreeImageCase{21, "meta-domain-text"},
                      TreeImageCase{22, "meta-domain-number"}),
    [](const ::testing::TestParamInfo<TreeImageCase>& AInfo) { return std::to_string(AInfo.param.Index); });

TEST(SchemabankTreeImageTest, EveryNodeKindHasItsOwnImageInBothSizes)
{
    // The images are present without a model or source. Their counts are asserted first because
    // the loop indexes both lists up to ImageCount.
    const TSchemabankTreeKW tree;
    ASSERT_EQ(tree.ImagesSmall().size(), TSchemabankTreeKW::ImageCount);
    ASSERT_EQ(tree.ImagesLarge().size(), TSchemabankTreeKW::ImageCount);
    QList<QImage> seen;
    for (int i = 0; i < TSchemabankTreeKW::ImageCount; ++i) {
        EXPECT_EQ(tree.ImagesSmall()[i].size(), QSize(16, 16)) << i;
        EXPECT_EQ(tree.ImagesLarge()[i].size(), QSize(32, 32)) << i;
        const QImage img = tree.ImagesSmall()[i].toImage();
        // Each small image is compared by content with all earlier ones, so two numbers that draw
        // the same picture fail even if their file names differ.
        EXPECT_FALSE(seen.contains(img)) << i;
        seen << img;
    }
    // An index outside the strip is blank.
    const QImage blank = S_SchemabankTreeImage(TSchemabankTreeKW::ImageCount, 16).toImage();
    EXPECT_EQ(blank.pixel(8, 8), blank.pixel(0, 0));
    EXPECT_EQ(qAlpha(blank.pixel(8, 8)), 0);
    EXPECT_TRUE(S_SchemabankTreeImageName(TSchemabankTreeKW::ImageCount).isEmpty());
    EXPECT_TRUE(S_SchemabankTreeImageName(-1).isEmpty());
}

} // namespace
