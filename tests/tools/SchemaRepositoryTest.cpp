// A repository created from the generated scripts has exactly the tables, columns, keys, indexes, views
// and delete rules of the schema source, and the generated ids header matches the source.
#include "SchemaScripts.h"
#include "SchemaSource.h"
#include "TalvexSchemaIds.h"

#include "kwSqlobj.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

using namespace SchemaSource;

namespace {

const Schema& Source()
{
    static const Schema schema = LoadSchema(QStringLiteral(TALVEX_SCHEMA_DIR));
    return schema;
}

QString ScriptText(const QString& role)
{
    const QString name = ScriptFileName(Source().ScriptTemplates.value(role), S_SQLServerTypeShortId(TSQLServerTypeKW::SQLServerSQLite));
    QFile file(QStringLiteral(TALVEX_SQLSCRIPTS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing script " << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The statements of a script by the script language's rules, for scripts that hold no block comments and
// no string literals (checked here): "--" lines are comments whose DELIMITER directives switch the
// delimiter, and a statement ends with the line whose end is the delimiter, which is cut off.
QStringList SplitScript(const QString& text)
{
    QString delimiter = QStringLiteral(";");
    QStringList statements;
    QStringList current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        EXPECT_FALSE(trimmed.contains(QLatin1String("/*")) || trimmed.contains(QLatin1Char('\''))) << line.toStdString();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1String("--"))) {
            const qsizetype at = trimmed.toUpper().indexOf(QLatin1String("$DEFINE"));
            if (at >= 0) {
                const QString directive = trimmed.mid(at + 7).trimmed();
                EXPECT_TRUE(directive.toUpper().startsWith(QLatin1String("DELIMITER"))) << line.toStdString();
                delimiter = directive.mid(9).trimmed();
            }
            continue;
        }
        current << line;
        if (trimmed.endsWith(delimiter, Qt::CaseInsensitive)) {
            current.last() = trimmed.chopped(delimiter.size()).trimmed();
            statements << current.join(QLatin1Char('\n'));
            current.clear();
        }
    }
    EXPECT_TRUE(current.isEmpty()) << "statement without delimiter: " << current.join(QLatin1Char('\n')).toStdString();
    return statements;
}

class Repository : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Folder.filePath(QStringLiteral("repo.db")).toUtf8().constData(), &db), SQLITE_OK);
        Db.reset(db);
        Exec(QStringLiteral("PRAGMA synchronous = OFF")); // the test needs no durability, only speed
        // As the repository database manager creates a repository: the tables, then the maintenance.
        for (const char* role : {"create", "viewsdrop", "views"})
            RunScript(QLatin1String(role));
    }

    void RunScript(const QString& role)
    {
        for (const QString& statement : SplitScript(ScriptText(role)))
            Exec(statement);
    }

    void Exec(const QString& sql)
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(Db.get(), sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql.toStdString();
        sqlite3_free(error);
    }

    // Every row of a query, each row as its columns' texts.
    QList<QStringList> Rows(const QString& sql, const QVariantList& binds = {})
    {
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(Db.get(), sql.toUtf8().constData(), -1, &raw, nullptr), SQLITE_OK)
            << sqlite3_errmsg(Db.get()) << "\n" << sql.toStdString();
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, sqlite3_finalize);
        for (int i = 0; i < binds.size(); ++i) {
            if (binds.at(i).typeId() == QMetaType::Int)
                sqlite3_bind_int(raw, i + 1, binds.at(i).toInt());
            else
                sqlite3_bind_text(raw, i + 1, binds.at(i).toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        QList<QStringList> rows;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(raw); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, c)));
            rows << row;
        }
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(Db.get()) << "\n" << sql.toStdString();
        return rows;
    }

    QStringList Column(const QString& sql, int column)
    {
        QStringList values;
        for (const QStringList& row : Rows(sql))
            values << row.value(column);
        return values;
    }

    QString ExpectedType(const SchemaSource::Column& c) { return SQLiteColumnType(*Source().FindDomain(c.Domain)); }

    QTemporaryDir Folder;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> Db{nullptr, sqlite3_close};
};

TEST_F(Repository, HoldsExactlyTheTablesAndViewsOfTheSchema)
{
    QSet<QString> tables, views;
    for (const Entity& e : Source().Entities)
        (e.IsView ? views : tables).insert(e.Name);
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
            const SchemaSource::Column& c = e.Columns.at(i);
            EXPECT_EQ(info.at(i).at(1), c.Name);
            EXPECT_EQ(info.at(i).at(2), ExpectedType(c)) << c.Name.toStdString();
            EXPECT_EQ(info.at(i).at(3), i < e.Key->Columns.size() ? "1" : "0") << c.Name.toStdString();
            EXPECT_EQ(info.at(i).at(5), "0") << "keys are indexes, not constraints";
        }
        // seq, name, unique, origin, partial
        QList<QStringList> indexes = Rows(QStringLiteral("PRAGMA index_list(%1)").arg(e.Name));
        ASSERT_EQ(indexes.size(), 1 + e.Indexes.size());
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
            Exec(QStringLiteral("BEGIN"));
            QVariantList parentKey;
            for (const QString& column : parent.Key->Columns)
                parentKey << keyValue(parent, column, 1);
            insert(parent, parent.Key->Columns, parentKey);
            for (int variant : {1, 2}) {
                QVariantList childKey;
                for (const QString& column : child.Key->Columns) {
                    const qsizetype member = r.ChildColumns.indexOf(column);
                    childKey << (member >= 0 ? keyValue(parent, r.ParentColumns.at(member), variant) : keyValue(child, column, 1));
                }
                insert(child, child.Key->Columns, childKey);
            }
            Rows(QStringLiteral("DELETE FROM %1").arg(parent.Name));
            const int left = Rows(QStringLiteral("SELECT * FROM %1").arg(child.Name)).size();
            EXPECT_EQ(left, r.Rule == QLatin1String("cascade") ? 1 : 2);
            Exec(QStringLiteral("ROLLBACK"));
        }
    EXPECT_GT(relations, 20);
}

TEST_F(Repository, DropScriptsRemoveEverythingAndTheRepositoryCanBeCreatedAgain)
{
    RunScript(QStringLiteral("viewsdrop"));
    RunScript(QStringLiteral("drop"));
    EXPECT_TRUE(Rows(QStringLiteral("SELECT name FROM sqlite_master")).isEmpty());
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
    static_assert(TalvexSchemaIds::DD_SUBJECTAREA_TABLE::EntityIdx == 17);
    static_assert(TalvexSchemaIds::V_DD_TREENODECLASS::EntityIdx == 48);
    static_assert(TalvexSchemaIds::V_DD_TREENODE_TABLE::EntityIdx == 49);
    static_assert(TalvexSchemaIds::DD_VIEWFIELD::DD_PARENT_VIEWTYPE == 7);
    static_assert(TalvexSchemaIds::V_DD_RELATIONSHIPITEM::DD_LANGUAGE_ID == 8);
    static_assert(TalvexSchemaIds::V_DD_VIEWFIELD_EXT::ColumnCount == 29);
}

} // namespace
