// The schema source holds what the row classes, the meta file and the scripts must agree on: the entity
// order with its classes, the column lists, and the ten enumerations with their stored codes.
#include "SchemaTestFixture.h"

#include "Exception.h"

#include <QDir>

using namespace schematest;

namespace {

// What is expected of the entity at the same position in the schema. A null Name marks an entity
// bound to no class, for which only the flags, the empty class name and the sort position are
// checked.
struct EntityFact
{
    const char* Name;
    const char* ClassName;
    int Columns;
    // 0 stands for an entity without a key, which occurs only among the views.
    int KeyColumns;
};

// Entity order, bound classes and column counts as the row classes expect them; entities 43 and 44
// are bound to no class.
const EntityFact KEntities[] = {
    {"DD_DATAELEMENT", "TDD_DataElement", 5, 1},
    {"DD_DATAELEMENT_DESC", "TDD_DataElement_Desc", 5, 2},
    {"DD_DOMAIN", "TDD_Domain", 9, 1},
    {"DD_DOMAINVALUE", "TDD_DomainValue", 4, 2},
    {"DD_DOMAINVALUE_DESC", "TDD_DomainValue_Desc", 5, 3},
    {"DD_DOMAIN_DESC", "TDD_Domain_Desc", 5, 2},
    {"DD_FIELD", "TDD_Field", 12, 2},
    {"DD_FIELD_DESC", "TDD_Field_Desc", 6, 3},
    {"DD_INDEX", "TDD_Index", 4, 2},
    {"DD_INDEXITEM", "TDD_IndexItem", 5, 3},
    {"DD_INDEX_DESC", "TDD_Index_Desc", 5, 3},
    {"DD_LANGUAGE", "TDD_Language", 2, 1},
    {"DD_RELATIONSHIP", "TDD_Relationship", 8, 1},
    {"DD_RELATIONSHIPITEM", "TDD_RelationshipItem", 8, 2},
    {"DD_RELATIONSHIP_DESC", "TDD_Relationship_Desc", 4, 2},
    {"DD_SETTING", "TDD_Setting", 2, 1},
    {"DD_SUBJECTAREA", "TDD_SubjectArea", 2, 1},
    {"DD_SUBJECTAREA_TABLE", "TDD_SubjectArea_Table", 2, 2},
    {"DD_SUBJECTAREA_VIEW", "TDD_SubjectArea_View", 3, 3},
    {"DD_TABLE", "TDD_Table", 8, 1},
    {"DD_TABLE_DESC", "TDD_Table_Desc", 5, 2},
    {"DD_TREE", "TDD_Tree", 2, 1},
    {"DD_TREENODE", "TDD_TreeNode", 8, 2},
    {"DD_TREENODECLASS", "TDD_TreeNodeClass", 4, 2},
    {"DD_TREENODECLASS_DESC", "TDD_TreeNodeClass_Desc", 5, 3},
    {"DD_TREENODE_DESC", "TDD_TreeNode_Desc", 4, 3},
    {"DD_TREENODE_TABLE", "TDD_TreeNode_Table", 3, 3},
    {"DD_TREENODE_VIEW", "TDD_TreeNode_View", 4, 4},
    {"DD_TREESTRUCT", "TDD_TreeStruct", 4, 3},
    {"DD_TREE_DESC", "TDD_Tree_Desc", 3, 2},
    {"DD_VIEW", "TDD_View", 4, 2},
    {"DD_VIEWFIELD", "TDD_ViewField", 13, 3},
    {"DD_VIEWFIELD_DESC", "TDD_ViewField_Desc", 7, 4},
    {"DD_VIEW_DESC", "TDD_View_Desc", 6, 3},
    {"V_DD_DATAELEMENT", "TV_DD_DataElement", 8, 0},
    {"V_DD_DOMAIN", "TV_DD_Domain", 12, 0},
    {"V_DD_DOMAINVALUE", "TV_DD_DomainValue", 7, 0},
    {"V_DD_FIELD", "TV_DD_Field", 14, 0},
    {"V_DD_FIELD_EXT", "TV_DD_Field_Ext", 29, 0},
    {"V_DD_INDEX", "TV_DD_Index", 7, 0},
    {"V_DD_INDEXITEM", "TV_DD_IndexItem", 8, 0},
    {"V_DD_RELATIONSHIP", "TV_DD_Relationship", 12, 0},
    {"V_DD_RELATIONSHIPITEM", "TV_DD_RelationshipItem", 15, 0},
    {nullptr, "", 0, 0},
    {nullptr, "", 0, 0},
    {"V_DD_TABLE", "TV_DD_Table", 10, 0},
    {"V_DD_TREE", "TV_DD_Tree", 4, 0},
    {"V_DD_TREENODE", "TV_DD_TreeNode", 10, 3},
    {"V_DD_TREENODECLASS", "TV_DD_TreeNode_Type", 7, 0},
    {"V_DD_TREENODE_TABLE", "TV_DD_TreeNode_Table", 6, 4},
    {"V_DD_TREENODE_VIEW", "TV_DD_TreeNode_View", 7, 5},
    {"V_DD_VIEW", "TV_DD_View", 7, 0},
    {"V_DD_VIEWFIELD", "TV_DD_ViewField", 13, 0},
    {"V_DD_VIEWFIELD_EXT", "TV_DD_ViewField_Ext", 29, 0},
};

TEST(SchemaSourceTest, EntitiesStandInTheOrderTheRowClassesAreBoundTo)
{
    const Schema& s = Source();
    // The loop uses one index for both lists, so unequal sizes must end the test before KEntities
    // is read past its end.
    ASSERT_EQ(s.Entities.size(), std::size(KEntities));
    for (int i = 0; i < s.Entities.size(); ++i) {
        const Entity& e = s.Entities.at(i);
        const EntityFact& fact = KEntities[i];
        SCOPED_TRACE(e.Name.toStdString());
        EXPECT_EQ(e.Idx, i);
        // The 34 tables fill positions 0 to 33 and the views follow. A new table therefore moves
        // every view, and this bound has to move with it.
        EXPECT_EQ(e.IsView, i >= 34);
        EXPECT_EQ(e.ClassName, QLatin1String(fact.ClassName));
        if (i > 0) {
            // The comparison is strict, so a duplicate name fails just as a misplaced one does.
            EXPECT_LT(CompareMetaNames(s.Entities.at(i - 1).Name, e.Name), 0);
        }
        if (!fact.Name) {
            // The unbound entities at 43 and 44 are not named here; it is enough that they sort
            // between their neighbours at 42 and 45, which keeps the positions of the bound views
            // after them.
            EXPECT_GT(CompareMetaNames(e.Name, QStringLiteral("V_DD_RELATIONSHIPITEM")), 0);
            EXPECT_LT(CompareMetaNames(e.Name, QStringLiteral("V_DD_TABLE")), 0);
            continue;
        }
        EXPECT_EQ(e.Name, QLatin1String(fact.Name));
        EXPECT_EQ(e.Columns.size(), fact.Columns);
        // Key is null for a view without a key, which has to count as 0 columns.
        EXPECT_EQ(e.Key ? e.Key->Columns.size() : 0, fact.KeyColumns);
    }
}

struct ColumnFact
{
    const char* Entity;
    const char* Column;
    int Position; // -1: the entity has no such column
    const char* Domain;
};

// Positions count from 0, so CHILD_FIELD_KEY_FLAG at 14 is the last of the 15 columns of
// V_DD_RELATIONSHIPITEM. The rows with -1 hold apart views that look alike: DE_DD_DOMAINNAME
// stands in V_DD_VIEWFIELD_EXT but not in V_DD_FIELD_EXT, though both have 29 columns.
const ColumnFact KColumns[] = {
    {"DD_LANGUAGE", "DD_LANGUAGE_ID", 0, "DD_Language_ID"},
    {"DD_LANGUAGE", "SHORT_DESC", 1, "Short_Desc"},
    {"DD_VIEWFIELD", "DD_PARENT_VIEWTYPE", 7, "DD_ViewType"},
    {"V_DD_VIEWFIELD", "DD_PARENT_VIEWTYPE", -1, ""},
    {"V_DD_RELATIONSHIPITEM", "TECH_DESC", 7, "Long_Desc"},
    {"V_DD_RELATIONSHIPITEM", "DD_LANGUAGE_ID", 8, "DD_Language_ID"},
    {"V_DD_RELATIONSHIPITEM", "CHILD_FIELD_POSIT", 13, "Counter"},
    {"V_DD_RELATIONSHIPITEM", "CHILD_FIELD_KEY_FLAG", 14, "DD_Yes_No"},
    {"V_DD_RELATIONSHIP", "PARENTTBL_SHORTDESC", 5, "Short_Desc"},
    {"V_DD_VIEWFIELD_EXT", "DE_DD_DOMAINNAME", 16, "DD_DomainName"},
    {"V_DD_FIELD_EXT", "DE_DD_DOMAINNAME", -1, ""},
    {"V_DD_FIELD_EXT", "DO_DD_DATATYPE", 22, "DD_DataType"},
    {"V_DD_FIELD_EXT", "FI_KEY_FLAG", 7, "DD_Yes_No"},
    {"V_DD_TREENODE", "ICON_ID", 6, "IconID"},
    {"DD_RELATIONSHIPITEM", "DD_CHILD_FIELDVALUE_FIXED", 6, "Short_Desc"},
};

TEST(SchemaSourceTest, ColumnsStandAtTheirPositionsWithTheirDomains)
{
    for (const ColumnFact& fact : KColumns) {
        SCOPED_TRACE(std::string(fact.Entity) + "." + fact.Column);
        const Entity* e = Source().FindEntity(QLatin1String(fact.Entity));
        ASSERT_NE(e, nullptr);
        const int at = e->ColumnIndexOf(QLatin1String(fact.Column));
        EXPECT_EQ(at, fact.Position);
        // An absent column gives -1, which must not be used as an index; its row has no domain to
        // compare either.
        if (at >= 0) {
            EXPECT_EQ(e->Columns.at(at).Domain, QLatin1String(fact.Domain));
        }
    }
}

TEST(SchemaSourceTest, TheTenEnumerationsCarryExactlyTheirStoredCodes)
{
    int lists = 0;
    for (const Domain& d : Source().Domains)
        lists += d.HasValueList() ? 1 : 0;
    // The loop below visits only the expected domains, so this count is what catches an additional
    // value list in the source.
    EXPECT_EQ(lists, int(std::size(KCodeLists)));
    for (const CodeList& expected : KCodeLists) {
        SCOPED_TRACE(expected.Domain);
        const Domain* d = Source().FindDomain(QLatin1String(expected.Domain));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->HasValueList());
        QStringList codes;
        QStringList defaults;
        for (const ValueItem& item : d->Items) {
            codes << item.Key;
            if (item.IsDefault())
                defaults << item.Key;
        }
        // Order matters as well as content, since the expected codes stand in ordinal order.
        EXPECT_EQ(codes, expected.Codes);
        // Comparing whole lists demands exactly one default item: none or two would fail even if
        // the expected code were among them.
        EXPECT_EQ(defaults, QStringList{QLatin1String(expected.Fallback)});
        EXPECT_EQ(d->ListTypeName, QStringLiteral("T") + expected.Domain);
        // The full value name is the domain's prefix followed by the item's own name; for
        // DD_Yes_No the first and last items must give dd_boolean_Yes and dd_boolean_No.
        EXPECT_EQ(d->ListItemPrefix + d->Items.first().TypeName, QLatin1String(expected.FirstValue));
        EXPECT_EQ(d->ListItemPrefix + d->Items.last().TypeName, QLatin1String(expected.LastValue));
        // The domain must be exactly as long as its longest code, neither shorter nor with room to
        // spare: 10 for DD_Setting_Type because of codes such as EXTRACTSTA, 1 for DD_Yes_No.
        // Dereferencing the result needs at least one code.
        const int longest = std::max_element(codes.begin(), codes.end(), [](auto& a, auto& b) { return a.size() < b.size(); })->size();
        EXPECT_EQ(d->Length, longest);
    }
}

// The program deletes relationships and subject areas by their own row and relies on the repository
// to remove what belongs to them.
TEST(SchemaSourceTest, RowsThatTheProgramLeavesToTheRepositoryCascade)
{
    // Each pair is the child and then the parent whose deletion has to remove the child's rows.
    const std::pair<const char*, const char*> cascades[] = {
        {"DD_RELATIONSHIPITEM", "DD_RELATIONSHIP"}, {"DD_RELATIONSHIP_DESC", "DD_RELATIONSHIP"},
        {"DD_SUBJECTAREA_TABLE", "DD_SUBJECTAREA"}, {"DD_SUBJECTAREA_VIEW", "DD_SUBJECTAREA"},
        {"DD_FIELD", "DD_TABLE"},                   {"DD_TREENODE_DESC", "DD_TREENODE"}};
    for (const auto& cascade : cascades) {
        // Plain names: a lambda may not capture a structured binding (clang 14).
        const char* child = cascade.first;
        const char* parent = cascade.second;
        const Entity* e = Source().FindEntity(QLatin1String(child));
        ASSERT_NE(e, nullptr);
        // Parent and rule must match on the same relation; a cascade to some other parent does not
        // count.
        const bool found = std::any_of(e->Parents.begin(), e->Parents.end(), [&](const Relation& r) {
            return r.Parent == QLatin1String(parent) && r.Rule == QLatin1String("cascade");
        });
        EXPECT_TRUE(found) << child << " -> " << parent;
    }
}

TEST(SchemaSourceTest, MetaNamesSortLettersBeforeUnderscoreAndIgnoreLetterCase)
{
    EXPECT_LT(CompareMetaNames("AB", "Ab1"), 0);
    EXPECT_LT(CompareMetaNames("Ab1", "A_B"), 0);
    // V is compared with the underscore here. In plain ASCII the underscore follows upper case
    // letters but precedes lower case ones, so ignoring case by lowering both names would reverse
    // this result and with it the entity order.
    EXPECT_LT(CompareMetaNames("DD_DOMAINVALUE", "DD_DOMAIN_DESC"), 0);
    EXPECT_LT(CompareMetaNames("DD_TREE", "DD_TREE_DESC"), 0);
    EXPECT_EQ(CompareMetaNames("abc", "ABC"), 0);
    EXPECT_GT(CompareMetaNames("V_DD_TABLE", "V_DD_SUBJECTAREA_VIEW"), 0);
}

TEST(SchemaSourceTest, ScriptNamesAreUpperCasedWithTheServerCodeInPlace)
{
    EXPECT_EQ(ScriptFileName("TALVEX_$SERVERTYPE$_Tables.sql", "ORA"), "TALVEX_ORA_TABLES.SQL");
    EXPECT_EQ(ScriptFileName("TALVEX_$SERVERTYPE$_Views_Drop.sql", "SQLITE"), "TALVEX_SQLITE_VIEWS_DROP.SQL");
    // Only the first marker is replaced; the second stays as literal text, which upper-casing
    // leaves unchanged.
    EXPECT_EQ(ScriptFileName("A_$SERVERTYPE$_$SERVERTYPE$.sql", "DB2"), "A_DB2_$SERVERTYPE$.SQL");
}

TEST(SchemaSourceTest, SQLiteColumnTypesFollowTheMetaModelsRendering)
{
    // Length and Decimals are 0 where the expected type shows no size, as with Char, which must
    // then come out without parentheses.
    struct Case
    {
        const char* SubType;
        int Length;
        int Decimals;
        const char* Type;
    };
    const Case cases[] = {{"Varchar", 30, 0, "VARCHAR(30)"}, {"Integer32", 0, 0, "INTEGER"}, {"Char", 0, 0, "CHAR"},
                          {"Numeric", 10, 2, "NUMERIC(10,2)"}, {"Integer64", 0, 0, "NUMBER"}, {"LongVarchar", 0, 0, "LONG VARCHAR"}};
    for (const Case& c : cases) {
        // A fresh Domain with just these three fields set shows that the rendering needs nothing
        // else, neither a name nor a value list.
        Domain d;
        d.SubType = QLatin1String(c.SubType);
        d.Length = c.Length;
        d.Decimals = c.Decimals;
        EXPECT_EQ(SQLiteColumnType(d), QLatin1String(c.Type)) << c.SubType;
    }
}

// A fault in the source: the first occurrence of From in File replaced by To.
struct Fault
{
    const char* File;
    const char* From;
    const char* To;
    // A part of the expected message; the rest of the wording is free to change.
    const char* Message;
};

// GoogleTest finds this overload through the namespace of Fault and uses it to describe a failing
// parameter; without it the struct would be printed as raw bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.File << ": " << f.Message; }

// Each parameter is one edit to an otherwise unchanged source, so a refusal can be put down to
// that edit.
class SchemaSourceFaultTest : public testing::TestWithParam<Fault>
{};

TEST_P(SchemaSourceFaultTest, IsRefusedNamingFileAndLine)
{
    const Fault& f = GetParam();
    QMap<QString, QString> texts;
    // All files are loaded although one is changed, because ParseSchema takes the complete set,
    // keyed by file name.
    for (const QString& name : SchemaFileNames()) {
        QFile file(QDir(QStringLiteral(TALVEX_SCHEMA_DIR)).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        texts.insert(name, QString::fromUtf8(file.readAll()));
    }
    // A reference into the map, so the replacement below changes the text that is parsed. A file
    // name not in the map would insert an empty text, which the next assertion then reports.
    QString& text = texts[QLatin1String(f.File)];
    const qsizetype at = text.indexOf(QLatin1String(f.From));
    // Stops the test when the source has been reworded and From no longer occurs, since there
    // would be no fault to refuse. After such a rewording the fault list has to be adapted.
    ASSERT_GE(at, 0) << f.From;
    text.replace(at, qstrlen(f.From), QLatin1String(f.To));
    try {
        ParseSchema(texts);
        FAIL() << "accepted";
    } catch (const Exception& e) {
        // The colon is part of the check, so the message has to open with the file name alone, as
        // in "tables.txt:".
        EXPECT_TRUE(e.Message().startsWith(QLatin1String(f.File) + QLatin1Char(':'))) << e.what();
        EXPECT_TRUE(e.Message().contains(QLatin1String(f.Message))) << e.what();
    }
}

// Only the first occurrence is replaced, so From must be long enough to hit the intended line
// first. Most edits break a single rule: DD_DOMAIN1_DESC no longer sorts after the DD_DOMAINVALUE
// tables ahead of it, a second Default and a removed one both violate "exactly one", length 0 is
// too short for one-character codes, and POSIT in the key of DD_FIELD is not among the leading
// columns.
INSTANTIATE_TEST_SUITE_P(
    Faults, SchemaSourceFaultTest,
    testing::Values(
        Fault{"tables.txt", "table DD_DOMAIN_DESC", "table DD_DOMAIN1_DESC", "must come before"},
        Fault{"domains.txt", "item P PK | Primary key", "item P PK | Primary key | Default", "exactly one item Default"},
        Fault{"domains.txt", "item I IE | Inversion entry | Default", "item I IE | Inversion entry", "exactly one item Default"},
        Fault{"domains.txt", "domain DD_IndexType Varchar 1", "domain DD_IndexType Varchar 0", "longer than domain"},
        Fault{"domains.txt", "| Default,BoolTrue", "| Default", "boolean list"},
        Fault{"domains.txt", "domain Counter Integer32", "domain Counter Integer31", "unknown sub-type"},
        Fault{"tables.txt", "key XPKDD_FIELD DD_TABLENAME DD_FIELDNAME", "key XPKDD_FIELD DD_TABLENAME POSIT", "leading columns"},
        Fault{"tables.txt", "columns DD_LANGUAGE_ID SHORT_DESC", "columns DD_LANGUAGE_ID SHORT_TEXT", "column dictionary"},
        Fault{"tables.txt", "parent DD_TABLE cascade DD_TABLENAME", "parent DD_TABLE cascade DD_FIELDNAME=DD_TABLETYPE", "key of DD_TABLE"},
        Fault{"tables.txt", "parent DD_TABLE cascade", "parent DD_TABLE restrict", "unknown rule"},
        Fault{"tables.txt", "assist V_DD_TREENODECLASS", "assist V_DD_TREENODECLAS", "unknown entity"},
        Fault{"views.txt", "D.SHORT_DESC T.DD_ROOTNODE_ID", "D.SHORT_DESC DD_ROOTNODE_ID=D.SHORT_DESC", "shows a column of domain"},
        Fault{"views.txt", "D.SHORT_DESC T.DD_ROOTNODE_ID", "X.SHORT_DESC T.DD_ROOTNODE_ID", "unknown alias"},
        Fault{"views.txt", "from T DD_TABLE", "from T V_DD_TREE", "is not a table"},
        Fault{"views.txt", "left D DD_TREE_DESC | D.DD_TREE_ID = T.DD_TREE_ID AND D.DD_LANGUAGE_ID = L.DD_LANGUAGE_ID",
              "left D DD_TREE_DESC", "has a condition"},
        Fault{"schema.txt", "script views TALVEX", "script view TALVEX", "unknown script role"}));

} // namespace
