// The repository scripts of every server kind: the generated text is the golden file of the kind, the
// build lays the same text out beside the program, and each kind's scripts carry that kind's types,
// trigger syntax and drop rules. Set TALVEX_UPDATE_GOLDEN=1 to rewrite the golden files after a change of
// the schema source or the generator, then review the difference.
#include "SchemaTestFixture.h"

#include "Exception.h"

#include <QDir>
#include <QSet>

using namespace schematest;

namespace {

using K = TSQLServerTypeKW;

// The roles double as keys into Source().ScriptTemplates and into the map that RepositoryScripts
// returns, so a role has to be spelled the same in all three places.
const QStringList KRoles = {QStringLiteral("create"), QStringLiteral("drop"), QStringLiteral("viewsdrop"),
                            QStringLiteral("views")};

// The template of the role gives the name, with the kind's short id put in place of its server
// type marker and the whole upper-cased, so a template TALVEX_$SERVERTYPE$_Tables.sql with the id
// ORA becomes TALVEX_ORA_TABLES.SQL.
QString FileName(K kind, const QString& role)
{
    return ScriptFileName(Source().ScriptTemplates.value(role), S_SQLServerTypeShortId(kind));
}

QString ReadText(const QString& path)
{
    // Opened without QIODevice::Text, so line endings reach the comparison unchanged and a CRLF
    // file differs from an LF text.
    QFile file(path);
    // An unreadable file yields a marker text instead of an error, so the caller's comparison
    // fails and prints the path that was tried.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

// The number of delete triggers a kind with triggers needs: one for each parent, however many
// children cascade from it. DD_RELATIONSHIP is the parent of both DD_RELATIONSHIPITEM and
// DD_RELATIONSHIP_DESC but counts once, which is why the names go into a set.
int CascadingParents()
{
    QSet<QString> parents;
    for (const Entity& e : Source().Entities)
        for (const Relation& r : e.Parents)
            if (r.Rule == QLatin1String("cascade"))
                parents.insert(r.Parent);
    return int(parents.size());
}

// The parameter is the server kind; the instantiation below runs each test once for every kind in
// ScriptServerKinds().
class ScriptKindTest : public testing::TestWithParam<K>
{};

TEST_P(ScriptKindTest, GeneratedScriptsEqualTheGoldenFilesAndTheFilesLaidOut)
{
    const K kind = GetParam();
    const QMap<QString, QString> scripts = RepositoryScripts(Source(), kind);
    // QMap returns its keys sorted, hence the alphabetical order here. The assertion stops the
    // test early because value() would turn a missing role into an empty text further down.
    ASSERT_EQ(scripts.keys(), QStringList({"create", "drop", "views", "viewsdrop"}));
    // An unset variable or one that is no number reads as 0, so only the value 1 overwrites golden
    // files.
    const bool update = qEnvironmentVariableIntValue("TALVEX_UPDATE_GOLDEN") == 1;
    for (const QString& role : KRoles) {
        const QString name = FileName(kind, role);
        const QString golden = QStringLiteral(TALVEX_GOLDEN_DIR "/") + name;
        if (update) {
            // The file object lives only in this block: its destructor flushes and closes the file
            // before ReadText opens the same path below.
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(scripts.value(role).toUtf8());
        }
        EXPECT_EQ(scripts.value(role), ReadText(golden)) << name.toStdString() << " differs from its golden file";
        // The laid out copy comes from the build and is not rewritten by an update run, so this
        // comparison keeps its force even when the golden files were just replaced.
        EXPECT_EQ(scripts.value(role), ReadText(QStringLiteral(TALVEX_SQLSCRIPTS_DIR "/") + name))
            << name.toStdString() << " laid out beside the program differs";
    }
}

TEST_P(ScriptKindTest, EveryTableIndexAndViewIsCreatedAndDropped)
{
    const K kind = GetParam();
    const QMap<QString, QString> scripts = RepositoryScripts(Source(), kind);
    for (const Entity& e : Source().Entities) {
        // value() returns a copy; binding it to a const reference keeps that copy alive for the
        // rest of the loop body.
        const QString& script = e.IsView ? scripts.value("views") : scripts.value("create");
        EXPECT_TRUE(script.contains(QStringLiteral("CREATE %1 %2").arg(e.IsView ? "VIEW" : "TABLE", e.Name)))
            << e.Name.toStdString();
        if (!e.IsView) {
            // Reads Key without a null test, so every entity that is not a view must have a key.
            // The text starts at INDEX so that words between CREATE and INDEX do not matter.
            EXPECT_TRUE(script.contains(QStringLiteral("INDEX %1 ON %2").arg(e.Key->Name, e.Name))) << e.Name.toStdString();
            EXPECT_TRUE(scripts.value("drop").contains(QStringLiteral("DROP TABLE ") +
                                                       (kind == K::SQLServerSQLite ? QStringLiteral("IF EXISTS ") : QString()) + e.Name))
                << e.Name.toStdString();
        } else {
            // The space before and the semicolon after pin the whole name: a drop of
            // V_DD_FIELD_EXT does not pass for one of V_DD_FIELD. Starting at the space also
            // leaves open whether IF EXISTS precedes the name.
            EXPECT_TRUE(scripts.value("viewsdrop").contains(QStringLiteral(" ") + e.Name + QLatin1Char(';')))
                << e.Name.toStdString();
        }
    }
    const int triggers = int(scripts.value("create").count(QStringLiteral("TRIGGER TRG_DEL_")));
    EXPECT_EQ(triggers, kind == K::SQLServerAccess ? 0 : CascadingParents());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptKindTest, testing::ValuesIn(ScriptServerKinds()),
                         [](const testing::TestParamInfo<K>& info) {
                             // GoogleTest builds the test name from this text, so the short ids
                             // must be unique and hold only letters, digits and underscores.
                             return S_SQLServerTypeShortId(info.param).toStdString();
                         });

// What each kind's scripts differ in, on one column, one trigger and one drop.
TEST(SchemaScriptsTest, EachKindWritesItsOwnTypesTriggersAndDrops)
{
    // Each text is searched for literally in the generated script, spaces and line breaks
    // included. A null TriggerHead marks a kind without triggers, whose create script must say so
    // instead.
    struct Case
    {
        K Kind;
        const char* LongDesc;    // the column line of DD_TABLE_DESC.LONG_DESC
        const char* Counter;     // the column line of DD_RELATIONSHIP.DD_RELATIONSHIP_ID
        const char* TriggerHead; // the first line of the trigger on DD_TABLE
        const char* DropTable;   // the drop of DD_TABLE with what precedes it
    };
    const Case cases[] = {
        {K::SQLServerOracle, "LONG_DESC VARCHAR2(3999 CHAR)", "DD_RELATIONSHIP_ID NUMBER(10) NOT NULL",
         "CREATE OR REPLACE TRIGGER TRG_DEL_DD_TABLE AFTER DELETE ON DD_TABLE FOR EACH ROW",
         "-- $DEFINE SQLERROR_ALLOW_NEXT\nDROP TABLE DD_TABLE;"},
        {K::SQLServerMSSQL, "LONG_DESC NVARCHAR(3999)", "DD_RELATIONSHIP_ID INTEGER NOT NULL",
         "CREATE TRIGGER TRG_DEL_DD_TABLE ON DD_TABLE AFTER DELETE AS", "-- $DEFINE SQLERROR_ALLOW_NEXT\nDROP TABLE DD_TABLE;"},
        {K::SQLServerInterBase, "LONG_DESC VARCHAR(2000)", "DD_RELATIONSHIP_ID INTEGER NOT NULL",
         "CREATE TRIGGER TRG_DEL_DD_TABLE FOR DD_TABLE AFTER DELETE AS", "-- $DEFINE SQLERROR_ALLOW_NEXT\nDROP TABLE DD_TABLE;"},
        {K::SQLServerDB2, "LONG_DESC VARCHAR(3999)", "DD_RELATIONSHIP_ID INTEGER NOT NULL",
         "CREATE TRIGGER TRG_DEL_DD_TABLE AFTER DELETE ON DD_TABLE REFERENCING OLD AS OLD_ROW FOR EACH ROW",
         "-- $DEFINE SQLERROR_ALLOW_NEXT\nDROP TABLE DD_TABLE;"},
        {K::SQLServerAccess, "LONG_DESC MEMO", "DD_RELATIONSHIP_ID INTEGER NOT NULL", nullptr,
         "-- $DEFINE SQLERROR_ALLOW_NEXT\nDROP TABLE DD_TABLE;"},
        {K::SQLServerInformix, "LONG_DESC LVARCHAR(3999)", "DD_RELATIONSHIP_ID INTEGER NOT NULL",
         "CREATE TRIGGER TRG_DEL_DD_TABLE DELETE ON DD_TABLE REFERENCING OLD AS OLD_ROW FOR EACH ROW (",
         "-- $DEFINE SQLERROR_ALLOW_NEXT\nDROP TABLE DD_TABLE;"},
        {K::SQLServerSyBase, "LONG_DESC VARCHAR(3999)", "DD_RELATIONSHIP_ID INTEGER NOT NULL",
         "CREATE TRIGGER TRG_DEL_DD_TABLE ON DD_TABLE FOR DELETE AS", "-- $DEFINE SQLERROR_ALLOW_NEXT\nDROP TABLE DD_TABLE;"},
        {K::SQLServerSQLite, "LONG_DESC VARCHAR(3999)", "DD_RELATIONSHIP_ID INTEGER NOT NULL",
         "CREATE TRIGGER TRG_DEL_DD_TABLE AFTER DELETE ON DD_TABLE FOR EACH ROW", "\nDROP TABLE IF EXISTS DD_TABLE;"},
    };
    for (const Case& c : cases) {
        const QMap<QString, QString> scripts = RepositoryScripts(Source(), c.Kind);
        const std::string kind = S_SQLServerTypeName(c.Kind).toStdString();
        const QString create = scripts.value("create");
        EXPECT_TRUE(create.contains(QLatin1String(c.LongDesc))) << kind;
        EXPECT_TRUE(create.contains(QLatin1String(c.Counter))) << kind;
        if (c.TriggerHead) {
            // The added line break demands that the head ends its line, so extra words after it
            // fail the test as well.
            EXPECT_TRUE(create.contains(QLatin1String(c.TriggerHead) + QLatin1Char('\n'))) << kind;
        } else {
            EXPECT_TRUE(create.contains(QLatin1String("has no triggers"))) << kind;
        }
        EXPECT_TRUE(scripts.value("drop").contains(QLatin1String(c.DropTable))) << kind;
        if (c.Kind != K::SQLServerSQLite) {
            // Views and triggers go before the tables they use.
            const QString drop = scripts.value("drop");
            // Comparing the last view drop with the first table drop covers all pairs at once; one
            // view dropped after any table is enough to fail.
            EXPECT_LT(drop.lastIndexOf(QLatin1String("DROP VIEW")), drop.indexOf(QLatin1String("DROP TABLE"))) << kind;
            if (c.TriggerHead) {
                EXPECT_LT(drop.lastIndexOf(QLatin1String("DROP TRIGGER")), drop.indexOf(QLatin1String("DROP TABLE"))) << kind;
            }
        }
    }
}

TEST(SchemaScriptsTest, ANameLongerThanTheKindAcceptsStopsTheGenerator)
{
    // Source() hands out one shared constant schema, so the test changes a copy and leaves the
    // other tests unaffected.
    Schema schema = Source();
    schema.Entities.first().Name = QStringLiteral("DD_A_TABLE_NAME_OF_31_CHARACTER");
    ASSERT_EQ(schema.Entities.first().Name.size(), 31);
    // The name has 31 characters, one more than these kinds accept. Exceptions are caught by hand
    // because the message is checked too, not just the type.
    for (const K kind : {K::SQLServerOracle, K::SQLServerSyBase}) {
        try {
            RepositoryScripts(schema, kind);
            ADD_FAILURE() << "accepted on " << S_SQLServerTypeName(kind).toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("longer than the 30 characters"))) << e.what();
        }
    }
    // The same schema passes here, which shows that the limit belongs to the kind and not to the
    // schema itself.
    EXPECT_NO_THROW(RepositoryScripts(schema, K::SQLServerInterBase));
    EXPECT_NO_THROW(RepositoryScripts(schema, K::SQLServerMSSQL));
}

TEST(SchemaScriptsTest, InterBaseOrdersAWholeIndexOneWay)
{
    Schema schema = Source();
    Entity& table = schema.Entities.first();
    // first() on an empty list is undefined, so the assertion must precede the reference taken
    // below.
    ASSERT_FALSE(table.Indexes.isEmpty());
    Index& index = table.Indexes.first();
    index.Descending.fill(true);
    // The separator puts DESC after every column but the last, and the final piece adds that one:
    // columns A and B give "A DESC, B DESC".
    const QString members = index.Columns.join(QStringLiteral(" DESC, ")) + QStringLiteral(" DESC");
    // InterBase states the direction once, ahead of INDEX, and lists the bare columns, while
    // Oracle below repeats DESC for each column.
    EXPECT_TRUE(RepositoryScripts(schema, K::SQLServerInterBase)
                    .value("create")
                    .contains(QStringLiteral("CREATE DESCENDING INDEX %1 ON %2 (%3);").arg(index.Name, table.Name, index.Columns.join(", "))));
    EXPECT_TRUE(RepositoryScripts(schema, K::SQLServerOracle)
                    .value("create")
                    .contains(QStringLiteral("CREATE INDEX %1 ON %2 (%3);").arg(index.Name, table.Name, members)));
    index.Columns << table.Key->Columns.first();
    // The flags run parallel to Columns. One descending and one ascending member cannot be
    // expressed by a single direction for the whole index, so InterBase must refuse what Oracle
    // still accepts.
    index.Descending = {true, false};
    EXPECT_THROW(RepositoryScripts(schema, K::SQLServerInterBase), Exception);
    EXPECT_NO_THROW(RepositoryScripts(schema, K::SQLServerOracle));
}

} // namespace
