// The generated row classes of every table and view: each bound to its entity with one value object of
// its domain's class per column, in the schema's order; one row of every table written and read back
// through its class on a repository created from the scripts; every view read through its class; and
// the typed properties, list access and iteration of a table and a view.
#include "RepositoryTestSupport.h"

#include "entities/kwDBObjSQLHelperRoutines.h"

#include <typeinfo>

using namespace repotest;
using schematest::Source;

namespace {

// Picks the views or everything else from the object pool, in the order of registration. It reads
// each entity's type, so the tests first attach the pool through RepoBank(), either directly or in
// the fixture's SetUp.
QList<const TObjectPoolClassInfoKW*> Registered(bool AViews)
{
    QList<const TObjectPoolClassInfoKW*> out;
    for (int i = 0; i < ObjectPool_Talvex()->ObjectClassInfosCount(); ++i) {
        const TObjectPoolClassInfoKW* info = ObjectPool_Talvex()->GetObjectClassInfo(i);
        if ((info->Entity()->ObjType() == TEntityKW_ObjType::EntityKW_View) == AViews)
            out << info;
    }
    return out;
}

// The value a test row holds in a column: the column's name (cut to the domain's length) for texts, a
// number made from the name for integers, the second code of an enumeration (not its fallback). A column
// name has the same value in every table, so the views' joins find the rows.
QString ValueFor(const QString& AColumn)
{
    // The result is used without a null check, so the column has to be defined in the schema
    // source. For a view this means passing the source column, not the view's own column name.
    const SchemaSource::ColumnDef* def = Source().FindColumnDef(AColumn);
    const SchemaSource::Domain* dom = Source().FindDomain(def->Domain);
    if (dom->HasValueList())
        return dom->Items.at(1).Key;
    // The remainder plus one lies between 1 and 100000, so an integer column never holds 0, which
    // could pass for a value that was not written.
    if (dom->SubType.startsWith(QLatin1String("Integer")))
        return QString::number(qHash(AColumn) % 100000 + 1);
    return AColumn.left(dom->Length);
}

// Gives both sides of a comparison the same form. A null integer becomes an empty text and not
// "0", so a lost value differs from a stored zero.
QString TextOf(TAttributeLinkObjKW* AValue)
{
    if (AValue->DomType() == TDomainKW_Type::DomainKW_Type_Integer)
        return AValue->IsNull() ? QString() : QString::number(AValue->AsInteger());
    return AValue->AsString();
}

// Sets every column, keys included, through the untyped value objects; this works for any row
// class without knowing its properties.
void Fill(TEntityObjKW& ARow)
{
    for (TAttributeLinkObjKW* value : ARow) {
        const QString text = ValueFor(value->AttributeLink()->Name());
        if (value->DomType() == TDomainKW_Type::DomainKW_Type_Integer)
            value->SetAsInteger(text.toInt());
        else
            value->SetAsString(text);
    }
}

TEST(RowClasses, BindEveryColumnInSchemaOrderToAValueObjectOfItsDomain)
{
    RepoBank();
    int classes = 0;
    for (bool views : {false, true})
        for (const TObjectPoolClassInfoKW* info : Registered(views)) {
            const TEntityKW* entity = info->Entity();
            SCOPED_TRACE(entity->Name().toStdString());
            const SchemaSource::Entity* source = Source().FindEntity(entity->Name());
            ASSERT_NE(source, nullptr);
            const std::unique_ptr<TEntityObjKW> row = info->EntityObjClass()->Create();
            EXPECT_EQ(row->EntityIdx(), source->Idx);
            EXPECT_EQ(row->Entity(), entity);
            EXPECT_EQ(row->EntityObjListClass(), info->EntityObjListClass());
            EXPECT_TRUE(row->New());
            // Has to stop the test on a mismatch, since the loop below uses one index for the row,
            // the entity and the schema source.
            ASSERT_EQ(row->AttributeLinkObjsCount(), source->Columns.size());
            for (int i = 0; i < source->Columns.size(); ++i) {
                TAttributeLinkObjKW* value = row->GetAttributeLinkObj(i);
                // Compares pointers: the value object must refer to the very link object of the
                // meta model, not to one that merely has the same name.
                EXPECT_EQ(value->AttributeLink(), entity->GetAttributeLinks(i));
                EXPECT_EQ(value->AttributeLink()->Name(), source->Columns.at(i).Name);
                EXPECT_EQ(value->EntityObj(), row.get());
                EXPECT_TRUE(value->IsNull());
                // Type names in the Itanium C++ ABI carry the length in front of each identifier,
                // so TAttributeLinkObjKW_DD_Yes_No appears as 29TAttributeLinkObjKW_DD_Yes_No.
                // Including the number keeps a domain whose name only begins like another one from
                // matching. The check depends on that naming scheme.
                const QString valueClass = QStringLiteral("TAttributeLinkObjKW_") + source->Columns.at(i).Domain;
                EXPECT_TRUE(
                    QLatin1String(typeid(*value).name()).contains(QString::number(valueClass.size()) + valueClass))
                    << source->Columns.at(i).Name.toStdString() << " is a " << typeid(*value).name();
            }
            // Row class and list class refer to each other; this is the way back from the list to
            // the row class.
            const std::unique_ptr<TEntityObjListKW> list = info->EntityObjListClass()->Create();
            EXPECT_EQ(list->EntityObjClass(), info->EntityObjClass());
            EXPECT_EQ(list->EntityIdx(), source->Idx);
            ++classes;
        }
    // The 34 tables the next test expects plus 18 views. A new table or view changes this number,
    // and a new table the other one too.
    EXPECT_EQ(classes, 52);
}

using RowsOnRepository = RepositoryDb;

// All rows stay in the database until the end of the test, because the views in the second half
// join them.
TEST_F(RowsOnRepository, OneRowOfEveryTableIsWrittenAndReadBackThroughItsClass)
{
    const QList<const TObjectPoolClassInfoKW*> tables = Registered(false);
    ASSERT_EQ(tables.size(), 34);
    for (const TObjectPoolClassInfoKW* info : tables) {
        SCOPED_TRACE(info->Entity()->Name().toStdString());
        const std::unique_ptr<TEntityObjKW> row = info->EntityObjClass()->Create();
        Fill(*row);
        TEntityObjSQLHelperKW::DBWrite(*row, TEntityObjDBWriteMode::objdbInsert);
        EXPECT_EQ(TEntityObjSQLHelperKW::SQLCountAll(*row), 1);

        const std::unique_ptr<TEntityObjKW> back = info->EntityObjClass()->Create();
        // Only the key is copied into the fresh object, so every other value compared below must
        // come from the database.
        row->CopyAllPKAttrToEntityObj(*back);
        TEntityObjSQLHelperKW::DBRead(*back);
        ASSERT_TRUE(back->Found());
        for (int i = 0; i < back->AttributeLinkObjsCount(); ++i)
            EXPECT_EQ(TextOf(back->GetAttributeLinkObj(i)), TextOf(row->GetAttributeLinkObj(i)))
                << back->GetAttributeLinkObj(i)->AttributeLink()->Name().toStdString();
    }

    // With a row in every table, every view lists the object of its main table in the row's language.
    for (const TObjectPoolClassInfoKW* info : Registered(true)) {
        SCOPED_TRACE(info->Entity()->Name().toStdString());
        const SchemaSource::Entity* source = Source().FindEntity(info->Entity()->Name());
        const std::unique_ptr<TEntityObjListKW> list = info->EntityObjListClass()->Create();
        TEntityObjListSQLHelperKW::DBReadAll(*list, QString());
        // Exactly one row: equal column names hold equal values in all tables, so the joins find
        // their partner, and with one row per table nothing multiplies.
        ASSERT_EQ(list->Count(), 1);
        const TEntityObjKW* row = list->GetEntityObj(0);
        EXPECT_TRUE(info->EntityObjClass()->IsClassOf(row));
        // The first join entry of a view stands for its main table.
        const QString mainAlias = source->Joins.first().Alias;
        for (int i = 0; i < source->Columns.size(); ++i) {
            const SchemaSource::Column& c = source->Columns.at(i);
            // Columns from other joined tables are not compared. The expected value is made from
            // the source column, because a view may show it under another name.
            if (c.SourceAlias == mainAlias || c.SourceEntity == QLatin1String("DD_LANGUAGE")) {
                EXPECT_EQ(TextOf(row->GetAttributeLinkObj(i)), ValueFor(c.SourceColumn)) << c.Name.toStdString();
            }
        }
    }
}

TEST_F(RowsOnRepository, TypedPropertiesListsAndIterationReachTheirColumns)
{
    // The view read below combines the table with its text in a language, so all three rows are
    // needed. They are written with the text last, after the language and the table it refers to.
    TDD_Language language;
    language.SetDD_LANGUAGE_ID(QStringLiteral("E"));
    TDD_Table table;
    table.SetDD_TABLENAME(QStringLiteral("MARA"));
    table.SetDD_TABLETYPE(TDD_TableType::dd_tabletype_SAPPool);
    table.SetNUMBER_OF_PARENT_TABLES(3);
    TDD_Table_Desc text;
    text.SetDD_TABLENAME(QStringLiteral("MARA"));
    text.SetDD_LANGUAGE_ID(QStringLiteral("E"));
    text.SetSHORT_DESC(QStringLiteral("Material"));
    for (TEntityObjKW* row : std::initializer_list<TEntityObjKW*>{&language, &table, &text})
        TEntityObjSQLHelperKW::DBWrite(*row, TEntityObjDBWriteMode::objdbInsert);

    TDD_Table back;
    back.SetDD_TABLENAME(QStringLiteral("MARA"));
    TEntityObjSQLHelperKW::DBRead(back);
    ASSERT_TRUE(back.Found());
    EXPECT_EQ(back.DD_TABLETYPE(), TDD_TableType::dd_tabletype_SAPPool);
    EXPECT_EQ(back.GetNUMBER_OF_PARENT_TABLES(), 3);
    // TECH_DESC was never set, so it has to come back as null and not as an empty text.
    EXPECT_TRUE(back.TECH_DESC_Obj()->IsNull());
    // The same column seen without its type: the value object holds the stored code P, which the
    // typed getter above converts.
    EXPECT_EQ(back.DD_TABLETYPE_Obj()->AsString(), QStringLiteral("P"));

    TV_DD_TableList views;
    TEntityObjListSQLHelperKW::DBReadAll(views, QString());
    ASSERT_EQ(views.Count(), 1);
    EXPECT_EQ(views.V_DD_Table(0)->DD_TABLENAME(), QStringLiteral("MARA"));
    // The index operator and the named accessor return the same pointer, already typed as the
    // view's row class.
    EXPECT_EQ(views[0], views.V_DD_Table(0));
    int seen = 0;
    for (TV_DD_Table* view : views) {
        EXPECT_EQ(view->SHORT_DESC(), QStringLiteral("Material"));
        EXPECT_EQ(view->DD_TABLETYPE(), TDD_TableType::dd_tabletype_SAPPool);
        EXPECT_EQ(view->NUMBER_OF_PARENT_TABLES(), 3);
        EXPECT_EQ(view->DD_LANGUAGE_ID(), QStringLiteral("E"));
        ++seen;
    }
    EXPECT_EQ(seen, 1);
    // Only the object in memory is marked; nothing is written. The loop below counts just the rows
    // marked as deleted, so 1 proves that the enumerator still visits this one.
    views.GetEntityObj(0)->SetDeleted(true);
    seen = 0;
    for (TV_DD_Table* view : views.GetEnumerator())
        seen += view->Deleted() ? 1 : 0;
    EXPECT_EQ(seen, 1) << "iteration ignores the list's scope";
}

} // namespace
