// The meta file generated from the schema source, loaded as the program loads it, agrees with a
// repository created from the generated scripts and with the entity positions the row classes use.
#include "SchemaMeta.h"
#include "SchemaTestFixture.h"
#include "TalvexSchemaIds.h"

#include "../foundation/ApplFixture.h"
#include "TestSupport.h"
#include "generator/kwMetObjGen.h"
#include "schemabank/kwSchBank.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace schematest;
using talvex::test::Appl;

namespace {

// Keeps the order of the index members, since the result is compared with the ordered key columns
// of the source.
QStringList NamesOf(const TIndexKW& index)
{
    QStringList names;
    for (const TIndexMemberKW* m : index)
        names << m->AttributeLink()->Name();
    return names;
}

// A repository database and the meta model that the schema bank reads from the program's folder.
class MetaRepository : public Repository
{
protected:
    // The base class is set up first. The search folder and the project name are set before Open,
    // and the meta model is taken from the opened bank. A fatal failure in SetUp makes GoogleTest
    // skip the test body, so the tests can use Meta without testing it for null.
    void SetUp() override
    {
        Repository::SetUp();
        Appl();
        Bank = new TSchemabankKW(&Owner);
        Bank->SetExePathForMetaSearch(QStringLiteral(TALVEX_BIN_DIR));
        Bank->SetProjectDefName(Source().Project);
        Bank->Open();
        Meta = Bank->Meta();
        ASSERT_NE(Meta, nullptr);
    }

    QObject Owner; // frees the bank
    TSchemabankKW* Bank = nullptr;
    TMetaKW* Meta = nullptr;
};

TEST_F(MetaRepository, TheSchemaBankFindsTheProjectsMetaFileBesideTheProgram)
{
    EXPECT_EQ(QFileInfo(Bank->GetMetaStreamFileName()).canonicalFilePath(),
              QFileInfo(QStringLiteral(TALVEX_META_FILE)).canonicalFilePath());
    EXPECT_EQ(QFileInfo(QStringLiteral(TALVEX_META_FILE)).fileName(), Source().MetaFileName);
    EXPECT_EQ(Meta->ProjectDefName(), QStringLiteral("TALVEX"));
    EXPECT_EQ(Bank->ConnectionName(), QStringLiteral("TALVEX"));
    EXPECT_EQ(Meta->SQLServerDefForDesign().SQLServerType(), TSQLServerTypeKW::SQLServerSQLite);
    EXPECT_EQ(Meta->Language(), TLanguageKW::language_default);
}

TEST_F(MetaRepository, EntitiesAndColumnsStandWhereTheGeneratedHeaderPutsThem)
{
    // Meta model, generated header and schema source are walked with one index i, so the test
    // fixes the order as well as the content. Counts are asserted before they bound a loop,
    // because a shorter list would be read past its end.
    ASSERT_EQ(Meta->EntitiesCount(), TalvexSchemaIds::EntityCount);
    for (int i = 0; i < TalvexSchemaIds::EntityCount; ++i) {
        const TalvexSchemaIds::EntityInfo& info = TalvexSchemaIds::Entities[i];
        const TEntityKW* e = Meta->Entities(i);
        const Entity& source = Source().Entities.at(i);
        SCOPED_TRACE(info.Name);
        EXPECT_EQ(e->Name(), QLatin1String(info.Name));
        EXPECT_EQ(e->Idx(), i);
        EXPECT_EQ(e->ObjType() == TEntityKW_ObjType::EntityKW_View, source.IsView);
        ASSERT_EQ(e->AttributeLinksCount(), info.ColumnCount);
        for (int c = 0; c < info.ColumnCount; ++c) {
            EXPECT_EQ(e->GetAttributeLinks(c)->Name(), source.Columns.at(c).Name);
            EXPECT_EQ(e->GetAttributeLinks(c)->Domain()->Name(), source.Columns.at(c).Domain);
        }
        // An entity without a primary key has no IndexPK, and the header states 0 key columns for
        // it.
        EXPECT_EQ(e->IndexPK() ? e->IndexPK()->IndexMembersCount() : 0, info.KeyColumnCount);
    }
    namespace Ids = TalvexSchemaIds;
    // The loop above checks the array of the header; these samples check its named constants. Each
    // entity index and column index is turned back into a name, so a constant that points to a
    // neighbour shows up as a different text, for example another column after DD_LANGUAGE.
    const struct
    {
        int Entity;
        int Column;
        const char* Name;
    } positions[] = {
        {Ids::DD_LANGUAGE::EntityIdx, Ids::DD_LANGUAGE::SHORT_DESC, "DD_LANGUAGE.SHORT_DESC"},
        {Ids::DD_SUBJECTAREA_TABLE::EntityIdx, Ids::DD_SUBJECTAREA_TABLE::DD_TABLENAME, "DD_SUBJECTAREA_TABLE.DD_TABLENAME"},
        {Ids::DD_VIEWFIELD::EntityIdx, Ids::DD_VIEWFIELD::DD_PARENT_VIEWTYPE, "DD_VIEWFIELD.DD_PARENT_VIEWTYPE"},
        {Ids::V_DD_RELATIONSHIPITEM::EntityIdx, Ids::V_DD_RELATIONSHIPITEM::DD_LANGUAGE_ID, "V_DD_RELATIONSHIPITEM.DD_LANGUAGE_ID"},
        {Ids::V_DD_TREENODECLASS::EntityIdx, Ids::V_DD_TREENODECLASS::DELETEIFHASNOCHILDS, "V_DD_TREENODECLASS.DELETEIFHASNOCHILDS"},
        {Ids::V_DD_VIEWFIELD_EXT::EntityIdx, Ids::V_DD_VIEWFIELD_EXT::DE_DD_DOMAINNAME, "V_DD_VIEWFIELD_EXT.DE_DD_DOMAINNAME"},
    };
    for (const auto& p : positions) {
        const TEntityKW* e = Meta->Entities(p.Entity);
        EXPECT_EQ(e->Name() + u'.' + e->GetAttributeLinks(p.Column)->Name(), QLatin1String(p.Name));
    }
}

TEST_F(MetaRepository, EveryColumnIsInTheDatabaseWithTheTypeOfItsDomain)
{
    for (const TEntityKW* e : Meta->EntitiesEnum()) {
        SCOPED_TRACE(e->Name().toStdString());
        const bool view = e->ObjType() == TEntityKW_ObjType::EntityKW_View;
        // cid, name, type, notnull, default, pk
        const QList<QStringList> info = Rows(QStringLiteral("PRAGMA table_info(%1)").arg(e->Name()));
        ASSERT_EQ(info.size(), e->AttributeLinksCount());
        QStringList names;
        for (int c = 0; c < info.size(); ++c) {
            const TAttributeLinkKW* link = e->GetAttributeLinks(c);
            EXPECT_EQ(info.at(c).at(1), link->Name());
            EXPECT_EQ(info.at(c).at(2), link->Domain()->DomSubTypeAsString()) << link->Name().toStdString();
            // SQLite reports no NOT NULL for the columns of a view, so the flag says nothing about
            // keys there. In a table exactly the key columns are NOT NULL, and the meta model
            // marks the same ones as required.
            if (!view) {
                EXPECT_EQ(info.at(c).at(3) == QLatin1String("1"), link->PKey()) << link->Name().toStdString();
                EXPECT_EQ(link->Required(), link->PKey()) << link->Name().toStdString();
            }
            names << link->Name();
        }
        // The statement the entity-object layer builds from the meta model opens on every entity.
        EXPECT_TRUE(Rows(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), e->Name())).isEmpty());
    }
}

TEST_F(MetaRepository, DomainsAreTheSourcesAndTheEnumerationsCarryTheirCodes)
{
    ASSERT_EQ(Meta->DomainsCount(), Source().Domains.size());
    // The number of value lists must equal the number of expected lists. Together with the lookups
    // below this shows that no further domain carries one.
    int lists = 0;
    for (const TDomainKW* d : Meta->DomainsEnum())
        lists += d->ValueList() ? 1 : 0;
    EXPECT_EQ(lists, int(std::size(KCodeLists)));
    for (const Domain& source : Source().Domains) {
        const TDomainKW* d = Meta->GetDomainByName(source.Name);
        ASSERT_NE(d, nullptr) << source.Name.toStdString();
        EXPECT_EQ(d->Len(), source.Length) << source.Name.toStdString();
        EXPECT_EQ(d->Lbl(), source.Label);
    }
    for (const CodeList& expected : KCodeLists) {
        SCOPED_TRACE(expected.Domain);
        const TDomainKW* d = Meta->GetDomainByName(QLatin1String(expected.Domain));
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->ValueList(), nullptr);
        QStringList codes;
        for (const TDomainValueListItemKW* item : *d->ValueList())
            codes << item->Key();
        EXPECT_EQ(codes, expected.Codes);
        ASSERT_NE(d->ValueList()->DefaultItem(), nullptr);
        EXPECT_EQ(d->ValueList()->DefaultItem()->Key(), QLatin1String(expected.Fallback));
        EXPECT_EQ(d->ValueList()->GetItems(0)->FullTypeName(), QLatin1String(expected.FirstValue));
        // The type name is the domain name with a T in front: DD_Yes_No gives TDD_Yes_No.
        EXPECT_EQ(d->ValueList()->TypeName(), QStringLiteral("T") + expected.Domain);
        const bool boolean = QLatin1String(expected.Domain) == QLatin1String("DD_Yes_No");
        EXPECT_EQ(d->ValueList()->IsBooleanType(), boolean);
        EXPECT_EQ(d->Style(), boolean ? TDomainKW_Style::DomainKW_Style_Checkbox : TDomainKW_Style::DomainKW_Style_Lookup);
    }
}

TEST_F(MetaRepository, KeysAndIndexesAreThoseOfTheScripts)
{
    // Counts the views that carry a key, so that the check for views cannot pass merely because no
    // view has one.
    int viewKeys = 0;
    for (const TEntityKW* e : Meta->EntitiesEnum()) {
        SCOPED_TRACE(e->Name().toStdString());
        const Entity& source = *Source().FindEntity(e->Name());
        const QStringList key = source.Key ? source.Key->Columns : QStringList();
        ASSERT_EQ(e->IndexPK() != nullptr, !key.isEmpty());
        if (e->IndexPK()) {
            EXPECT_EQ(NamesOf(*e->IndexPK()), key);
        }
        // Checks both directions: a key column without the flag fails, and so does a flagged
        // column outside the key.
        for (const TAttributeLinkKW* link : e->AttributeLinksEnum())
            EXPECT_EQ(link->PKey(), key.contains(link->Name())) << link->Name().toStdString();
        // seq, name, unique, origin, partial
        const QList<QStringList> dbIndexes = Rows(QStringLiteral("PRAGMA index_list(%1)").arg(e->Name()));
        // SQLite has no indexes on views, so the key of a view stands in the meta model alone and
        // is its only index there. The comparison with database indexes below is for tables, hence
        // the continue.
        if (e->ObjType() == TEntityKW_ObjType::EntityKW_View) {
            EXPECT_TRUE(dbIndexes.isEmpty());
            EXPECT_EQ(e->IndexesCount(), key.isEmpty() ? 0 : 1);
            viewKeys += key.isEmpty() ? 0 : 1;
            continue;
        }
        // Equal counts plus a match by name for each meta index leave no room for an index that
        // only the database has.
        ASSERT_EQ(e->IndexesCount(), dbIndexes.size());
        for (const TIndexKW* index : e->IndexesEnum()) {
            const auto db = std::find_if(dbIndexes.begin(), dbIndexes.end(), [&](const QStringList& r) { return r.at(1) == index->Name(); });
            ASSERT_NE(db, dbIndexes.end()) << index->Name().toStdString();
            EXPECT_EQ(db->at(2) == QLatin1String("1"), index->Typ() == TIndexKW_Type::IndexKW_Type_PK);
            EXPECT_EQ(index->Unique(), index->Typ() == TIndexKW_Type::IndexKW_Type_PK);
            // seqno, cid, name, desc, coll, key
            QStringList members;
            // index_xinfo is used because index_info does not give the direction. It also lists
            // columns that SQLite appends to the index, such as the rowid; their key field is 0
            // and they are dropped. A row with name A, desc 1 and key 1 becomes "A DESC".
            for (const QStringList& r : Rows(QStringLiteral("PRAGMA index_xinfo(%1)").arg(index->Name())))
                if (r.at(5) == QLatin1String("1"))
                    members << r.at(2) + (r.at(3) == QLatin1String("1") ? QStringLiteral(" DESC") : QString());
            QStringList expected;
            for (const TIndexMemberKW* m : *index)
                expected << m->AttributeLink()->Name()
                                + (m->Direction() == TIndexMemberDirection::TIndexMemberDescend ? QStringLiteral(" DESC") : QString());
            EXPECT_EQ(members, expected) << index->Name().toStdString();
        }
    }
    EXPECT_EQ(viewKeys, 3);
}

// A relationship as text: parent, child, member pairs and what deleting a parent row does.
QString RelationText(const QString& parent, const QString& child, const QStringList& parentColumns,
                     const QStringList& childColumns, bool cascade)
{
    // The two lists are parallel: entry i of one belongs to entry i of the other, so the child
    // list must be at least as long. With parent P, child C and the columns A, B on both sides, a
    // cascading relationship reads "P -> C (A=A,B=B) cascade".
    QStringList pairs;
    for (int i = 0; i < parentColumns.size(); ++i)
        pairs << parentColumns.at(i) + QStringLiteral("=") + childColumns.at(i);
    return QStringLiteral("%1 -> %2 (%3) %4").arg(parent, child, pairs.join(u','), cascade ? "cascade" : "none");
}

TEST_F(MetaRepository, RelationshipsAreTheParentLinksAndOnlyCascadingOnesDeleteInTheDatabase)
{
    QSet<QString> expected;
    for (const Entity& child : Source().Entities)
        for (const Relation& r : child.Parents)
            expected << RelationText(r.Parent, child.Name, r.ParentColumns, r.ChildColumns, r.Rule == QLatin1String("cascade"));
    QSet<QString> actual;
    for (const TRelatKW* r : Meta->RelatsEnum()) {
        QStringList parentColumns, childColumns;
        // Starts true and is cleared by the first member whose child column lies outside the
        // child's key. A relationship is identifying only if all of its child columns are key
        // columns.
        bool identifying = true;
        const TEntityKW* child = r->Entity_Child();
        for (const TRelatMemberKW* m : *r) {
            parentColumns << m->AttrLink_Parent()->Name();
            childColumns << m->AttrLink_Child()->Name();
            identifying = identifying && m->AttrLink_Child()->PKey();
        }
        const bool cascade = r->ParentDeleteRule() == TRelatRuleKW::RelatRuleKW_Cascade;
        const QString text = RelationText(r->Entity_Parent()->Name(), child->Name(), parentColumns, childColumns, cascade);
        actual << text;
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(r->Typ(), identifying ? TRelatKW_Type::RelatKW_Type_ID : TRelatKW_Type::RelatKW_Type_NI);
        // The text calls each rule other than cascade "none", so the exact rule is checked here.
        if (!cascade) {
            EXPECT_EQ(r->ParentDeleteRule(), TRelatRuleKW::RelatRuleKW_None);
        }
        // Cascading is done by triggers on the parent table, whose SQL is searched as text. The
        // word WHERE after the name keeps DD_TABLE from matching a statement for DD_TABLE_DESC.
        // The search goes by parent and child, so two relationships between the same pair must
        // agree on cascading.
        const QStringList trigger = Column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1'")
                                               .arg(r->Entity_Parent()->Name()), 0);
        EXPECT_EQ(trigger.join(u'\n').contains(QStringLiteral("DELETE FROM %1 WHERE").arg(child->Name())), cascade);
    }
    EXPECT_EQ(actual, expected);
    // The set merges equal texts, so a relationship stored twice in the meta model shows only in
    // this count.
    EXPECT_EQ(Meta->RelatsCount(), expected.size());

    // The meta-only relationship lets a tree node find its class.
    const TEntityKW* node = Meta->GetEntityByName(QStringLiteral("DD_TREENODE"));
    ASSERT_EQ(node->RelatFromParentCount(), 2);
    const TAttributeLinkKW* classId = node->GetAttributeLinkByName(QStringLiteral("DD_TREENODECLASS_ID"));
    ASSERT_NE(classId->FKeyRelat(), nullptr);
    EXPECT_EQ(classId->FKeyRelat()->Entity_Parent()->Name(), QStringLiteral("DD_TREENODECLASS"));
    for (const Entity& e : Source().Entities)
        if (!e.Assist.isEmpty()) {
            const TEntityKW* assisted = Meta->GetEntityByName(e.Name);
            ASSERT_NE(assisted->AssistResolveEntity(), nullptr) << e.Name.toStdString();
            EXPECT_EQ(assisted->AssistResolveEntity()->Name(), e.Assist);
        }
}

TEST(SchemaMetaFile, CarriesTheRowClassOfEveryEntity)
{
    TModelsmithKW m;
    m.SetMetaStreamFileName(QStringLiteral(TALVEX_META_FILE));
    m.ReadFromStream(false);
    ASSERT_EQ(m.EntitiesCount(), TalvexSchemaIds::EntityCount);
    for (int i = 0; i < m.EntitiesCount(); ++i) {
        const TEntityGenKW* e = m.GetEntities(i);
        const QLatin1String rowClass(TalvexSchemaIds::Entities[i].ClassName);
        // An empty class name in the header and ClassNoGen in the model must go together; the
        // names are compared only for entities with a class.
        EXPECT_EQ(e->ClassNoGen, rowClass.isEmpty()) << i;
        if (!e->ClassNoGen) {
            EXPECT_EQ(e->UserClassNameResult(), rowClass) << i;
            // For a row class X the object class is either X itself or XBase.
            EXPECT_TRUE(e->ObjClassNameResult() == rowClass || e->ObjClassNameResult() == rowClass + QLatin1String("Base")) << i;
            EXPECT_TRUE(e->ModuleFileNameExt().startsWith(u'_')) << i;
        }
    }
    EXPECT_EQ(m.MetaModelType(), TMetaModelTypeKW::mtamodel_UndefModel);
}

struct MetaFileNameCase
{
    const char* Name;
    bool Accepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const MetaFileNameCase& c, std::ostream* os) { *os << c.Name; }

class SchemaMetaFileName : public testing::TestWithParam<MetaFileNameCase>
{};

// The schema bank finds a project's meta file by the project's name only.
TEST_P(SchemaMetaFileName, IsWrittenOnlyWhereTheSchemaBankLooks)
{
    const MetaFileNameCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A copy, so the changed file name does not reach the source that the other tests use.
    Schema schema = Source();
    schema.MetaFileName = QLatin1String(c.Name);
    // MessageOf gives "<no exception>" when nothing is thrown, so success and refusal are checked
    // through the same string.
    const QString message = talvex::test::MessageOf([&] { SchemaSource::WriteMetaFile(schema, folder.path()); });
    const QString found = S_FindRuntimeMetaStream(folder.path(), schema.Project, TLanguageKW::language_default);
    if (c.Accepted) {
        EXPECT_EQ(message, QStringLiteral("<no exception>"));
        // The file keeps the spelling it was given, and the search finds it whatever the case:
        // TALVEX.MTA is accepted like talvex.mta for project TALVEX.
        EXPECT_EQ(QFileInfo(found).fileName(), QLatin1String(c.Name));
    } else {
        EXPECT_EQ(message, QStringLiteral("the meta file of project TALVEX must be named TALVEX.mta, not %1").arg(c.Name));
        // isEmpty is also true for a folder that does not exist, so it does not matter whether
        // Meta was created before the refusal.
        EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("Meta"))).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SchemaMetaFileName,
                         testing::Values(MetaFileNameCase{"talvex.mta", true}, MetaFileNameCase{"TALVEX.MTA", true},
                                         MetaFileNameCase{"other.mta", false}, MetaFileNameCase{"talvex.mta_de", false}));

} // namespace
