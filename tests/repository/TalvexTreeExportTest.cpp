// Tree export: a branch as text and as XML against golden files, the class filter with links to the
// nearest exported ancestor, a node reached through two parents, ids of large trees, and a structure
// that runs in a cycle.
#include "TalvexTreeExport.h"
#include "RepositorySqlSupport.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwProcessLog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace repotest;
using TEnt = TEntityObjSQLHelperKW;

namespace {

// Exports branches of one small tree from the database as text and as XML and compares the results
// with golden files or single expected values. SetUp stores tree 2, Node() reads the start node
// with its description, and RunExport walks down from there; only then can the result be saved or
// looked at. The text form collects lines in Strings(), where a node reached through two parents
// appears twice, and the XML form gives its text through ResultXML(). Trouble in the structure
// goes to the exporter's log, while a file that cannot be written throws.
QString Golden(const QString& AName)
{
    QFile f(QStringLiteral(TALVEX_FIXTURES "/treeexport/") + AName);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the file
    // is missing, the text stays empty and the caller's comparison fails too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName.toStdString();
    return QString::fromUtf8(f.readAll());
}

class TreeExport : public RepositorySqlDb
{
protected:
    void SetUp() override
    {
        RepositorySqlDb::SetUp();
        // The HAS_ flags are stored apart from the rows they speak of. Whoever adds a child, table
        // or view to a node here has to set the flag as well, as the cycle test does for node 13.
        for (const char* sql : {
                 "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')",
                 "INSERT INTO DD_TREENODECLASS (DD_TREE_ID,DD_TREENODECLASS_ID) VALUES (2,1),(2,2),(2,4)",
                 "INSERT INTO DD_TREENODECLASS_DESC (DD_TREE_ID,DD_TREENODECLASS_ID,DD_LANGUAGE_ID,DESC_SUFFIX) VALUES "
                 "(2,1,'E','Component'),(2,2,'E','Folder'),(2,4,'E','Transaction')",
                 // 10 Sales (1) > 11 Orders "folder" (2) > 12 VA01/Create order (4); 10 > 13 VA03 (4);
                 // 13 also below 11; 10 carries table VBAK and view V_ORD
                 "INSERT INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,HAS_CHILDNODES,"
                 "HAS_TREENODE_TABLES,HAS_TREENODE_VIEWS) VALUES (2,10,1,'Y','Y','Y'),(2,11,2,'Y','N','N'),"
                 "(2,12,4,'N','N','N'),(2,13,4,'N','N','N')",
                 "INSERT INTO DD_TREENODE_DESC (DD_TREE_ID,DD_TREENODE_ID,DD_LANGUAGE_ID,SHORT_DESC) VALUES "
                 "(2,10,'E','Sales \"SD\"'),(2,11,'E','Orders'),(2,12,'E','VA01/Create order'),(2,13,'E','VA03')",
                 "INSERT INTO DD_TREESTRUCT (DD_TREE_ID,DD_PARENTNODE_ID,DD_CHILDNODE_ID) VALUES "
                 "(2,10,11),(2,11,12),(2,10,13),(2,11,13)",
                 "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID,DD_TREENODE_ID,DD_TABLENAME) VALUES (2,10,'VBAK')",
                 "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC) VALUES ('VBAK','E','Order "
                 "header')",
                 "INSERT INTO DD_TREENODE_VIEW (DD_TREE_ID,DD_TREENODE_ID,DD_VIEWTYPE,DD_VIEWNAME) VALUES "
                 "(2,10,'DB','V_ORD')",
             })
            Sql(QLatin1String(sql));
    }

    // Tree, node and language are set first because the read takes its condition from the fields
    // filled so far; it then loads the rest of the row. The language picks one description.
    static std::unique_ptr<TV_DD_TreeNode> Node(int ATree, int ANode)
    {
        auto node = std::make_unique<TV_DD_TreeNode>();
        node->SetDD_TREE_ID(ATree);
        node->SetDD_TREENODE_ID(ANode);
        node->SetDD_LANGUAGE_ID(QStringLiteral("E"));
        TEnt::DBReadWhereFlds(*node);
        return node;
    }
};

TEST_F(TreeExport, BranchAsTextMatchesTheGoldenFile)
{
    TDD_TreeNodeExporterFlatFile exporter;
    // An empty class set means no filter. The node is a temporary that dies at the end of this
    // statement, so the export has to be complete when RunExport returns.
    exporter.RunExport(*Node(2, 10), QStringLiteral("Export Tree Branch"),
                       QStringLiteral("export all elements below the selected root node"), {}, true, true);
    const QString file = Folder.filePath(QStringLiteral("branch.txt"));
    exporter.SaveResultToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export is read in the system's 8-bit encoding and the golden file as UTF-8; both are
    // QString by the time they are compared.
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()), Golden(QStringLiteral("branch.txt")));
    EXPECT_FALSE(exporter.PC()->HasErrors());
}

// A file the system cannot take is an error, never a branch written.
TEST_F(TreeExport, AFileThatCannotBeWrittenIsAnError)
{
    // This Linux device can be opened but refuses each write for lack of space, so the test
    // reaches errors that a check of open() alone would miss. Systems without it skip the test.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that refuses every write";
    TDD_TreeNodeExporterFlatFile text;
    text.RunExport(*Node(2, 10), QStringLiteral("Export Tree Branch"), QString(), {}, true, true);
    EXPECT_ANY_THROW(text.SaveResultToFile(QStringLiteral("/dev/full")));
    TDD_TreeNodeExporterPFXML xml;
    xml.RunExport(*Node(2, 10), QStringLiteral("Export Tree Branch"), QString(), {1, 4}, true, true);
    EXPECT_ANY_THROW(xml.SaveResultToFile(QStringLiteral("/dev/full")));
}

TEST_F(TreeExport, BranchAsXmlMatchesTheGoldenFile)
{
    TDD_TreeNodeExporterPFXML exporter;
    // The set {1, 4} leaves out the folder 11, which has class 2. Its child 12 is therefore linked
    // to 10, the nearest ancestor that is exported.
    exporter.RunExport(*Node(2, 10), QStringLiteral("Export Tree Branch"), QString(), {1, 4}, true, true);
    const QString file = Folder.filePath(QStringLiteral("branch.xml"));
    exporter.SaveResultToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file has to start with the UTF-16 little-endian mark. Its two bytes are cut off before
    // decoding, as the golden text is compared without a mark.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    QStringDecoder fromUtf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
    QString text = fromUtf16(bytes.mid(2));
    EXPECT_EQ(text, Golden(QStringLiteral("branch.xml")));
}

TEST_F(TreeExport, SingleNodeGivesOneLineOrOneClass)
{
    struct Case
    {
        int node;
        int xmlClasses;
    };
    for (const Case& c : {Case{12, 2}, Case{13, 2}}) {
        TDD_TreeNodeExporterFlatFile flat;
        flat.RunExport(*Node(2, c.node), QString(), QString(), {}, true, true);
        // ASSERT, because the next line reads element 0.
        ASSERT_EQ(flat.Strings().size(), 1);
        // The line starts with 1 although node 12 lies on the third level of the tree. "2_4" is
        // made of tree 2 and class 4, so nodes 12 and 13 share it.
        EXPECT_TRUE(flat.Strings()[0].startsWith(QLatin1String("1\tN\t2_4\t"))) << flat.Strings()[0].toStdString();
        TDD_TreeNodeExporterPFXML xml;
        xml.RunExport(*Node(2, c.node), QString(), QString(), {1, 4}, true, true);
        EXPECT_EQ(xml.ResultXML().count(QLatin1String("<CLASS>")), c.xmlClasses);
    }
}

TEST_F(TreeExport, ObjectIdsOfLargeTreesDoNotOverflow)
{
    TV_DD_TreeNode node;
    node.SetDD_TREE_ID(2);
    node.SetDD_TREENODE_ID(15);
    node.SetDD_TREENODECLASS_ID(4);
    node.SetSHORT_DESC(QStringLiteral("SE80"));
    TPFTreeNodeExportInfo info(node);
    // The object id is tree * 10000000 + node, here 20000000 + 15. The transaction id counts the
    // tree twice: 40000000 + 15.
    EXPECT_EQ(info.ObjId(), QStringLiteral("_20000015"));
    EXPECT_EQ(info.TransactionObjId(), QStringLiteral("_40000015"));
    EXPECT_EQ(info.TransactionCode(), QStringLiteral("SE80"));
    // The first group is the node id in hexadecimal, 15 giving 0000000f. The second grows with the
    // tree id: from tree 2 to 500 it rises by 498, from cc8c to ce7e.
    EXPECT_EQ(info.GUIDText(), QStringLiteral("0000000f-cc8c-4bdb-a8e9-4dcccbe013fe"));
    // The export info reads the node on each call, so changes made after its construction show in
    // the ids, and the node has to outlive it.
    node.SetDD_TREE_ID(500);
    node.SetDD_TREENODE_ID(2000000000);
    // 500 * 10000000 + 2000000000 = 7000000000. The node id still fits into 32 bits, the product
    // and the sum do not.
    EXPECT_EQ(info.ObjId(), QStringLiteral("_7000000000"));
    EXPECT_EQ(info.TransactionObjId(), QStringLiteral("_12000000000"));
    EXPECT_EQ(info.GUIDText(), QStringLiteral("77359400-ce7e-4bdb-a8e9-4dcccbe013fe"));
}

TEST_F(TreeExport, CycleInTheStructureEndsWithAnErrorNamingTheNode)
{
    // The new link closes two circles, 10 > 13 > 10 and 10 > 11 > 13 > 10. The flag below is
    // needed too, or node 13 would still count as a leaf.
    Sql(QStringLiteral("INSERT INTO DD_TREESTRUCT (DD_TREE_ID,DD_PARENTNODE_ID,DD_CHILDNODE_ID) VALUES (2,13,10)"));
    Sql(QStringLiteral("UPDATE DD_TREENODE SET HAS_CHILDNODES='Y' WHERE DD_TREENODE_ID=13"));
    TDD_TreeNodeExporterFlatFile flat;
    flat.RunExport(*Node(2, 10), QString(), QString(), {}, false, false);
    // The five lines are 10, 11, 12 and twice 13. Meeting 13 again through another parent is
    // allowed; only coming back to 10, which is still on the current path, is a cycle and adds no
    // line.
    EXPECT_EQ(flat.Strings().size(), 5);
    EXPECT_TRUE(flat.PC()->HasErrors());
    EXPECT_TRUE(flat.PC()->HistoryTextAsString().contains(
        QLatin1String("tree 2: the structure runs in a cycle through node 10")));
}

} // namespace
