// A repository created from the generated scripts has exactly the tables, columns, keys, indexes, views
// and delete rules of the schema source, and the generated ids header matches the source.
#include "SchemaTestFixture.h"
#include "TalvexSchemaIds.h"

#include <QSet>

using namespace schematest;

namespace {

TEST_F(Repository, HoldsExactlyTheTablesAndViewsOfTheSchema)
{
    QSet<QString> tables, views;
    for (const Entity& e : Source().Entities)
        (e.IsView ? views : tables).insert(e.Name);
    // sqlite_master lists what the database really holds. Since whole sets are compared, a table
    // or view that the schema does not know fails as surely as a missing one.
    const auto names = [&](const char* type) {
        const QStringList list = Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1'").arg(QLatin1String(type)), 0);
        return QSet<QString>(list.begin(), list.end());
    };
    EXPECT_EQ(names("table"), tables);
    EXPECT_EQ(names("view"), views);
}

TEST_F(Repository, TablesHaveTheColumnsTypesKeysAndIndexesOfTheSchema)
{
    for (const Entity& e : Source().Entities) {
        if (e.IsView)
            continue;
        SCOPED_TRACE(e.Name.toStdString());
        // cid, name, type, notnull, default, pk
        const QList<QStringList> info = Rows(QStringLiteral("PRAGMA table_info(%1)").arg(e.Name));
        ASSERT_EQ(info.size(), e.Columns.size());
        for (int i = 0; i < info.size(); ++i) {
            // The type is qualified because Column alone would name the query function of the
            // fixture inside this body.
            const SchemaSource::Column& c = e.Columns.at(i);
            EXPECT_EQ(info.at(i).at(1), c.Name);
            EXPECT_EQ(info.at(i).at(2), ExpectedType(c)) << c.Name.toStdString();
            // Key columns stand first in each table and are the only NOT NULL ones: with a key of
            // two columns, columns 0 and 1 give "1" and column 2 gives "0".
            EXPECT_EQ(info.at(i).at(3), i < e.Key->Columns.size() ? "1" : "0") << c.Name.toStdString();
            EXPECT_EQ(info.at(i).at(5), "0") << "keys are indexes, not constraints";
        }
        // seq, name, unique, origin, partial
        QList<QStringList> indexes = Rows(QStringLiteral("PRAGMA index_list(%1)").arg(e.Name));
        ASSERT_EQ(indexes.size(), 1 + e.Indexes.size());
        // The key goes first in the list; further down the address of the first element tells it
        // from the other indexes, and only it is unique. The loop must therefore run by reference,
        // as a copy would have another address.
        QList<Index> expected = {*e.Key};
        expected += e.Indexes;
        for (const Index& index : expected) {
            const auto found = std::find_if(indexes.begin(), indexes.end(), [&](const QStringList& r) { return r.at(1) == index.Name; });
            ASSERT_NE(found, indexes.end()) << index.Name.toStdString();
            EXPECT_EQ(found->at(2), &index == &expected.first() ? "1" : "0") << index.Name.toStdString();
            EXPECT_EQ(Column(QStringLiteral("PRAGMA index_info(%1)").arg(index.Name), 2), index.Columns);
        }
    }
}

TEST_F(Repository, ViewsOpenAndShowTheColumnsOfTheSchema)
{
    // A language alone must not produce rows: the views list objects in each language, and no
    // object exists yet.
    Exec(QStringLiteral("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')"));
    for (const Entity& e : Source().Entities) {
        if (!e.IsView)
            continue;
        SCOPED_TRACE(e.Name.toStdString());
        const QList<QStringList> info = Rows(QStringLiteral("PRAGMA table_info(%1)").arg(e.Name));
        ASSERT_EQ(info.size(), e.Columns.size());
        for (int i = 0; i < info.size(); ++i) {
            EXPECT_EQ(info.at(i).at(1), e.Columns.at(i).Name);
            EXPECT_EQ(info.at(i).at(2), ExpectedType(e.Columns.at(i))) << e.Columns.at(i).Name.toStdString();
        }
        EXPECT_TRUE(Rows(QStringLiteral("SELECT * FROM %1").arg(e.Name)).isEmpty());
    }
}

TEST_F(Repository, ViewsListEveryObjectInEveryLanguageAlsoWithoutDescriptions)
{
    Exec(QStringLiteral("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('D'), ('E')"));
    Exec(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES ('MARA', 'T'), ('MAKT', 'T')"));
    Exec(QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('MARA', 'E', 'Material')"));
    // Two tables times two languages give four rows. Only MARA in E has a description, and the
    // other three must still appear, with an empty text.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC FROM V_DD_TABLE "
                                  "ORDER BY DD_TABLENAME, DD_LANGUAGE_ID")),
              (QList<QStringList>{{"MAKT", "D", ""}, {"MAKT", "E", ""}, {"MARA", "D", ""}, {"MARA", "E", "Material"}}));
}

// Each relationship of the schema: a parent row with one child that names it and one that names another
// parent; deleting the parent takes its child exactly when the relationship cascades.
TEST_F(Repository, DeletingAParentRowTakesItsCascadingChildrenOnly)
{
    const auto insert = [&](const Entity& e, const QStringList& columns, const QVariantList& values) {
        QStringList marks(columns.size(), QStringLiteral("?"));
        Rows(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(e.Name, columns.join(','), marks.join(',')), values);
    };
    // Key values follow the domain of the column: variant 2 gives 2 for an integer domain and K2
    // for any other.
    const auto keyValue = [&](const Entity& e, const QString& column, int variant) -> QVariant {
        const bool integer = Source().FindDomain(e.Columns.at(e.ColumnIndexOf(column)).Domain)->SubType.startsWith("Integer");
        return integer ? QVariant(variant) : QVariant(QStringLiteral("K%1").arg(variant));
    };
    int relations = 0;
    for (const Entity& child : Source().Entities)
        for (const Relation& r : child.Parents) {
            SCOPED_TRACE((child.Name + " -> " + r.Parent + " " + r.Rule).toStdString());
            ++relations;
            const Entity& parent = *Source().FindEntity(r.Parent);
            // Each relationship is tried inside a transaction that is rolled back, so the next one
            // starts without its rows. The check on the remaining rows is an EXPECT, which does
            // not leave the body before the rollback.
            Exec(QStringLiteral("BEGIN"));
            QVariantList parentKey;
            for (const QString& column : parent.Key->Columns)
                parentKey << keyValue(parent, column, 1);
            insert(parent, parent.Key->Columns, parentKey);
            // Variant 1 names the parent row just written, variant 2 a parent that was not
            // inserted. Key columns outside the relationship get the same value in both children,
            // so at least one linked column must be in the child's key; otherwise the unique key
            // index would refuse the second child.
            for (int variant : {1, 2}) {
                QVariantList childKey;
                for (const QString& column : child.Key->Columns) {
                    const qsizetype member = r.ChildColumns.indexOf(column);
                    childKey << (member >= 0 ? keyValue(parent, r.ParentColumns.at(member), variant) : keyValue(child, column, 1));
                }
                insert(child, child.Key->Columns, childKey);
            }
            // No WHERE is needed, as a single parent row was written. With cascade the child of
            // variant 1 goes with it and one row is left; otherwise both stay.
            Rows(QStringLiteral("DELETE FROM %1").arg(parent.Name));
            const int left = Rows(QStringLiteral("SELECT * FROM %1").arg(child.Name)).size();
            EXPECT_EQ(left, r.Rule == QLatin1String("cascade") ? 1 : 2);
            Exec(QStringLiteral("ROLLBACK"));
        }
    // Guards against a loop that found nothing to check.
    EXPECT_GT(relations, 20);
}

TEST_F(Repository, DropScriptsRemoveEverythingAndTheRepositoryCanBeCreatedAgain)
{
    RunScript(QStringLiteral("viewsdrop"));
    RunScript(QStringLiteral("drop"));
    // The whole of sqlite_master is empty only when indexes and triggers are gone with their
    // tables.
    EXPECT_TRUE(Rows(QStringLiteral("SELECT name FROM sqlite_master")).isEmpty());
    // viewsdrop runs here while no view exists, so the script has to accept that.
    for (const char* role : {"create", "viewsdrop", "views"})
        RunScript(QLatin1String(role));
    EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")).size(), 20);
}

TEST(SchemaIdsHeader, AgreesWithTheSchemaSource)
{
    ASSERT_EQ(TalvexSchemaIds::EntityCount, Source().Entities.size());
    for (int i = 0; i < TalvexSchemaIds::EntityCount; ++i) {
        const Entity& e = Source().Entities.at(i);
        const TalvexSchemaIds::EntityInfo& info = TalvexSchemaIds::Entities[i];
        EXPECT_EQ(e.Name, QLatin1String(info.Name));
        EXPECT_EQ(e.ClassName, QLatin1String(info.ClassName));
        EXPECT_EQ(e.Columns.size(), info.ColumnCount);
        EXPECT_EQ(e.Key ? e.Key->Columns.size() : 0, info.KeyColumnCount);
    }
    // These are checked by the compiler, so a shifted position stops the build instead of failing
    // a test. Positions count from zero; an entity inserted before one of these, or a column
    // before a listed one, changes the number here.
    static_assert(TalvexSchemaIds::DD_SUBJECTAREA_TABLE::EntityIdx == 17);
    static_assert(TalvexSchemaIds::V_DD_TREENODECLASS::EntityIdx == 48);
    static_assert(TalvexSchemaIds::V_DD_TREENODE_TABLE::EntityIdx == 49);
    static_assert(TalvexSchemaIds::DD_VIEWFIELD::DD_PARENT_VIEWTYPE == 7);
    static_assert(TalvexSchemaIds::V_DD_RELATIONSHIPITEM::DD_LANGUAGE_ID == 8);
    static_assert(TalvexSchemaIds::V_DD_VIEWFIELD_EXT::ColumnCount == 29);
}

} // namespace
