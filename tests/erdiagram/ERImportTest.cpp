// The data import from a CSV model exchange file.
#include "ERTestSupport.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::MessageOf;
using talvex::test::TSmallDiagram;

namespace {

// Two tables, two relationships, as the export writes them (column ids = (table + 1) * 10000 + position).
QString ExchangeFile(const QString& AColumnsEnd = QStringLiteral("<END_COLUMNS>"), const QString& AExtraMember = {})
{
    QStringList l{"<HEADER>",
                  "Talvex Export 2026-12-14 02:00",
                  "FILEVERSION 1.0.1",
                  "<END_HEADER>",
                  "",
                  "<CONNECTION>",
                  "DBTYPE",
                  "OTHER",
                  "<END_CONNECTION>",
                  "",
                  "",
                  "<TABLES>",
                  "TABLE_OBJECT_ID,PHYSICAL_NAME,LOGICAL_NAME,IS_VIEW,IS_POOL,POOLTABLE,POOLDESC",
                  "0,KNA1,Customer,0,0,,",
                  "1,VBAK,Sales order,0,0,,",
                  "<END_TABLES>",
                  "",
                  "<COLUMNS>",
                  "COLUMN_OBJECT_ID,TABLE_OBJECT_ID,PHYSICAL_NAME,LOGICAL_NAME,IS_PK,IS_FKEY,IS_NULLABLE,FULLSQLTYPE,"
                  "LEN,DEC,SQLTYPE,DOMAIN_DATATYPE,POOLEXPR,POOLDLLFLDNR",
                  "10001,0,KUNNR,Customer,1,0,0,VARCHAR(10),10,0,VARCHAR,CHAR,,",
                  "10002,0,NAME1,\"Name, first\",0,0,1,VARCHAR(35),35,0,VARCHAR,CHAR,,",
                  "20001,1,VBELN,Order,1,0,0,VARCHAR(10),10,0,VARCHAR,CHAR,,",
                  "20002,1,KUNNR,Customer,1,1,0,VARCHAR(10),10,0,VARCHAR,CHAR,,",
                  "20003,1,KUNWE,Ship-to,0,1,1,VARCHAR(10),10,0,VARCHAR,CHAR,,",
                  AColumnsEnd,
                  "",
                  "<RELATIONS>",
                  "RELAT_OBJECT_ID,PARENT_TABLE_OBJECT_ID,CHILD_TABLE_OBJECT_ID",
                  "0,0,1",
                  "1,0,1",
                  "<END_RELATIONS>",
                  "",
                  "<RELATION_MEMBERS>",
                  "RELAT_OBJECT_ID,PARENT_COLUMN_OBJECT_ID,CHILD_COLUMN_OBJECT_ID",
                  "0,10001,20002",
                  "1,10001,20003"};
    // The extra row goes after the two regular members and before the end tag, so it is parsed in
    // the same section. When it is empty nothing is added, since a blank line would count as a row
    // with no fields.
    if (!AExtraMember.isEmpty())
        l << AExtraMember;
    l << "<END_RELATION_MEMBERS>";
    // Lines are joined with CR LF. Tests that replace text across a line break must therefore
    // search for "\r\n", while the tests that build their own text join with a plain "\n", which
    // the import accepts too.
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TEST(ERImportTest, ReadsTablesColumnsRelationshipsAndMembers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("model.dat");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ExchangeFile().toLatin1());
    // Closing flushes the buffered text to disk, which has to happen before Import opens the same
    // path.
    f.close();
    TSmallDiagram s;
    s.D.Import(file);
    ASSERT_EQ(s.D.EntityCount(), 2);
    // The small diagram starts with one view and the file has none, so a count of 0 shows that the
    // import replaces the old content and does not add to it.
    EXPECT_EQ(s.D.ViewCount(), 0);
    TTMS_ER_EntityKW* order = s.D.Entities(1);
    EXPECT_EQ(order->NameLogical(), "Sales order");
    EXPECT_EQ(order->NamePhysical(), "VBAK");
    ASSERT_EQ(order->AttributeCount(), 3);
    EXPECT_EQ(order->PKCount(), 2); // KUNNR is primary and foreign key: counted as primary
    EXPECT_EQ(order->FKCount(), 1);
    EXPECT_EQ(s.D.Entities(0)->Attributes().Items(1)->NameLogical(), "Name, first");
    EXPECT_EQ(order->Attributes().Items(0)->Datatype(), "VARCHAR(10)");
    EXPECT_EQ(order->Attributes().Items(0)->Domain(), "VARCHAR"); // the file's SQLTYPE column
    ASSERT_EQ(s.D.RelationshipCount(), 2);
    const TTMS_ER_RelationshipKW* r0 = s.D.Relationships(0);
    EXPECT_EQ(r0->ParentEntity(), s.D.Entities(0));
    // Member rows name columns by id, and the position in the id starts at 1 while the index
    // starts at 0. Id 10001 is table 0, position 1, so index 0; id 20002 is table 1, position 2,
    // so index 1.
    EXPECT_EQ(r0->Members().Items(0)->ParentIndex(), 0);
    EXPECT_EQ(r0->Members().Items(0)->ChildIndex(), 1);
    EXPECT_TRUE(r0->IsIdentifying());                    // the child row is a primary key
    EXPECT_FALSE(s.D.Relationships(1)->IsIdentifying()); // KUNWE is not
    EXPECT_GT(order->Left() + order->Top(), 0);          // laid out
}

// Names that begin with a double quote: quoted as a whole by the export, or as they stand in a file
// written by hand; each reads back as the name it is, and the fields after it stay in their places.
TEST(ERImportTest, NamesBeginningWithADoubleQuoteReadBack)
{
    // The first two fields are quoted as a whole with inner quotes doubled, so one layer comes
    // off. The third has text after its second quote and the fourth has no second quote, so both
    // keep their quotes. The last is quoted only because of its comma.
    struct Case
    {
        const char* Field;
        const char* Name;
    } cases[] = {{"\"\"\"Customer\"\" data\"", "\"Customer\" data"},
                 {"\"\"\"Q\"\"\"", "\"Q\""},
                 {"\"Customer\" data", "\"Customer\" data"},
                 {"\"unclosed", "\"unclosed"},
                 {"\"Name, first\"", "Name, first"}};
    for (const Case& c : cases) {
        TTMS_ER_DiagramKW d;
        // The same field is used as a table name and as a column name, since both sections must
        // read it alike. The "h" lines take the place of the header rows, whose content does not
        // matter to the import.
        d.ImportFromText(QStringList{"<TABLES>", "h", QStringLiteral("0,KNA1,%1,0,0,,").arg(QLatin1String(c.Field)),
                                     "<END_TABLES>", "<COLUMNS>", "h",
                                     QStringLiteral("10001,0,KUNNR,%1,1,0,0,VARCHAR(10),10,0,VARCHAR,CHAR,,")
                                         .arg(QLatin1String(c.Field)),
                                     "<END_COLUMNS>"}
                             .join('\n'));
        ASSERT_EQ(d.EntityCount(), 1) << c.Field;
        EXPECT_EQ(d.Entities(0)->NameLogical(), QLatin1String(c.Name)) << c.Field;
        ASSERT_EQ(d.Entities(0)->AttributeCount(), 1) << c.Field;
        EXPECT_EQ(d.Entities(0)->Attributes().Items(0)->NameLogical(), QLatin1String(c.Name)) << c.Field;
        // The data type and the key flag stand after the name in the row. If the name were split
        // at the wrong place they would be read from shifted fields.
        EXPECT_EQ(d.Entities(0)->Attributes().Items(0)->Datatype(), "VARCHAR(10)") << c.Field;
        EXPECT_EQ(d.Entities(0)->PKCount(), 1) << c.Field;
    }
}

TEST(ERImportTest, ColumnPositionsAboveNineHundredNinetyNineKeepTheirFourDigits)
{
    TTMS_ER_DiagramKW d;
    QStringList l{"<TABLES>", "h", "0,A,A,0,0,,", "<END_TABLES>", "<COLUMNS>", "h"};
    // The ids run from 10001 to 11001. The last one has position 1001, which needs all four digits
    // after the table part: 11001 - 10000 = 1001, so index 1000. Taking only three digits would
    // give position 1 and index 0.
    for (int i = 1; i <= 1001; ++i)
        l << QStringLiteral("%1,0,C%2,C%2,0,0,1,X,1,0,X,X,,").arg(10000 + i).arg(i);
    // The relationship joins table 0 to itself, so both member ids can refer to the one long
    // table.
    l << "<END_COLUMNS>"
      << "<RELATIONS>"
      << "h"
      << "0,0,0"
      << "<END_RELATIONS>"
      << "<RELATION_MEMBERS>"
      << "h"
      << "0,11001,10002"
      << "<END_RELATION_MEMBERS>";
    d.ImportFromText(l.join('\n'));
    EXPECT_EQ(d.Relationships(0)->Members().Items(0)->ParentIndex(), 1000);
    EXPECT_EQ(d.Relationships(0)->Members().Items(0)->ChildIndex(), 1);
}

TEST(ERImportTest, MissingColumnsEndSkipsColumnsButFindsRelationships)
{
    TTMS_ER_DiagramKW d;
    // The members then refer to rows that do not exist: leave them out of this file.
    QString text = ExchangeFile(QStringLiteral("<END_COLS>"));
    // Without column rows the ids 10001, 20002 and 20003 have no attribute to point to, and the
    // import would stop at the first member.
    text.replace("0,10001,20002\r\n1,10001,20003\r\n", "");
    d.ImportFromText(text);
    EXPECT_EQ(d.EntityCount(), 2);
    EXPECT_EQ(d.Entities(0)->AttributeCount(), 0);
    EXPECT_EQ(d.RelationshipCount(), 2);
}

TEST(ERImportTest, ErrorsStopTheImportAndKeepTheDiagram)
{
    TSmallDiagram s;
    // Dropping the last comma takes one empty field away, which leaves 6 of the 7 the section
    // requires. Empty trailing fields count.
    EXPECT_EQ(
        MessageOf([&] { s.D.ImportFromText(ExchangeFile().replace("0,KNA1,Customer,0,0,,", "0,KNA1,Customer,0,0,")); }),
        "Error occures when parsing section <TABLES>.\r\nExpected column count more or equal 7 but found 6.");
    // The file defines relationships 0 and 1 only, so a member of relationship 2 has no owner.
    EXPECT_EQ(MessageOf([&] { s.D.ImportFromText(ExchangeFile("<END_COLUMNS>", "2,10001,20001")); }),
              "Error occures when parsing section <RELATION_MEMBERS>.\r\nUnexpected relationship ID = 2");
    // Id 20009 means position 9 in table 1, which has three columns. The parent id 10001 is valid,
    // so the message is about the child.
    EXPECT_EQ(MessageOf([&] { s.D.ImportFromText(ExchangeFile("<END_COLUMNS>", "0,10001,20009")); }),
              "Line 37: Child entity is not assigned or attribute index is out of range.");
    // Emptying the quoted name first leaves "NAME1,," in the row, which the second replacement
    // needs to find its text. It then puts "x" where the table id belongs.
    EXPECT_EQ(MessageOf([&] {
                  s.D.ImportFromText(
                      ExchangeFile().replace("\"Name, first\"", "").replace("10002,0,NAME1,,", "10002,x,NAME1,,"));
              }),
              "Line 21: \"x\" is not a valid integer value.");
    // A blank line inside a section is not skipped: it is read as a row with 0 fields and stops
    // the import.
    EXPECT_EQ(MessageOf([&] { s.D.ImportFromText(ExchangeFile().replace("0,0,1\r\n1,0,1", "0,0,1\r\n\r\n1,0,1")); }),
              "Error occures when parsing section <RELATIONS>.\r\nExpected column count more or equal 3 but found 0.");
    // After five failed imports the diagram is still the one it was. The view count is the telling
    // check, because the file also has two tables but no view.
    EXPECT_EQ(s.D.EntityCount(), 2);
    EXPECT_EQ(s.D.Entities(0)->NameLogical(), "Customer");
    EXPECT_EQ(s.D.ViewCount(), 1);
}

} // namespace
