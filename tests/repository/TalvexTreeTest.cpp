// Trees: a new tree with its root, nodes read back by extraction key, children, parents and the path to a
// node; a structure that runs in a cycle ends the path with an error naming the node.
#include "RepositorySqlSupport.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"

using namespace repotest;
using TEnt = TEntityObjSQLHelperKW;

namespace {

// Runs the tree classes against a database: InitDBForNewTree creates a tree with its root, and
// FillTree adds more nodes by plain SQL for the tests that need them. A node is spread over a node
// row, a description for each language and a link row for each parent, and the tests read these
// back through TDD_TreeNodeList and TV_DD_TreeNode. Reading children goes down one level from a
// node whose tree, id and language are set, while FillExpandNodeList climbs from a node towards
// the root. The list language is process-wide, so the test that sets it has to reset it.
class Trees : public RepositorySqlDb
{
protected:
    void SetUp() override
    {
        RepositorySqlDb::SetUp();
        Sql(QStringLiteral("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')"));
    }

    // Tree 1: root 1 with children 3 "Beta" and 2 "Alpha"; 4 "Gamma" below 2; nodes 5 and 6 each other's
    // parent.
    void FillTree()
    {
        // This already writes the root, node 1 of class 1, with its description; the inserts below
        // add only nodes 2 to 6.
        TDD_Tree tree;
        tree.InitDBForNewTree(1, QStringLiteral("Components"), 1, QStringLiteral("Root"), 1, QStringLiteral("Area"),
                              QStringLiteral("AR"), 0, true, {QStringLiteral("E")});
        // The keys run against the ids, 'B' for node 2 and 'A' for node 3, so that an order by key
        // cannot be mistaken for one by id.
        Sql(QStringLiteral("INSERT INTO DD_TREENODE (DD_TREE_ID,DD_TREENODE_ID,DD_TREENODECLASS_ID,TEMP_EXTRACT_INFO1) "
                           "VALUES (1,2,3,'B'),(1,3,5,'A'),(1,4,1,'C'),(1,5,1,NULL),(1,6,1,NULL)"));
        Sql(QStringLiteral("INSERT INTO DD_TREENODE_DESC (DD_TREE_ID,DD_TREENODE_ID,DD_LANGUAGE_ID,SHORT_DESC) VALUES "
                           "(1,2,'E','Alpha'),(1,3,'E','Beta'),(1,4,'E','Gamma'),(1,5,'E','Five'),(1,6,'E','Six')"));
        // Beta (3) is linked before Alpha (2), so that reading Alpha first proves a sort. Nodes 5
        // and 6 have no link to the root.
        Sql(QStringLiteral("INSERT INTO DD_TREESTRUCT (DD_TREE_ID,DD_PARENTNODE_ID,DD_CHILDNODE_ID) VALUES "
                           "(1,1,3),(1,1,2),(1,2,4),(1,5,6),(1,6,5)"));
    }

    // Gives one column of each object as text, so that ids and descriptions can be compared in the
    // same way. AColumn has to name a column the listed objects have.
    static QStringList Ids(const TEntityObjListKW& AList, const char* AColumn)
    {
        QStringList out;
        for (const TEntityObjKW* o : AList) {
            TAttributeLinkObjKW* v = o->GetAttributeLinkObjByAttrLinkName(QLatin1String(AColumn));
            out << (v->DomType() == TDomainKW_Type::DomainKW_Type_Integer ? QString::number(v->AsInteger())
                                                                          : v->AsString());
        }
        return out;
    }
};

TEST_F(Trees, NewTreeWritesOneRowPerSelectedLanguage)
{
    TDD_Tree tree;
    tree.InitDBForNewTree(7, QStringLiteral("Tree"), 70, QStringLiteral("Root"), 2, QStringLiteral("Class"),
                          QStringLiteral("CL"), 9, true, {QStringLiteral("E"), QStringLiteral("D")});
    // A second class in the same tree, written in one language, without an icon and with the flag
    // for deletion off.
    tree.InitDBForNewTreeNodeClass(7, 3, QStringLiteral("Other"), QString(), 0, false, {QStringLiteral("E")});
    struct Case
    {
        const char* sql;
        const char* result;
    };
    // Class 2 is described in E and D and class 3 in E only, which makes the 3 description rows.
    // The root starts with its three flags at N, and as it has no parent there is no link row yet.
    const Case cases[] = {
        {"SELECT GROUP_CONCAT(DD_TREE_ID||'/'||DD_ROOTNODE_ID) FROM DD_TREE", "7/70"},
        {"SELECT GROUP_CONCAT(DD_LANGUAGE_ID||':'||SHORT_DESC) FROM DD_TREE_DESC", "E:Tree,D:Tree"},
        {"SELECT GROUP_CONCAT(DD_TREENODECLASS_ID||':'||ICON_ID||':'||DELETEIFHASNOCHILDS) FROM DD_TREENODECLASS",
         "2:9:Y,3:0:N"},
        {"SELECT COUNT(*) FROM DD_TREENODECLASS_DESC", "3"},
        {"SELECT GROUP_CONCAT(DD_TREENODE_ID||':'||DD_TREENODECLASS_ID||':'||HAS_CHILDNODES||HAS_TREENODE_TABLES||"
         "HAS_TREENODE_VIEWS) FROM DD_TREENODE",
         "70:2:NNN"},
        {"SELECT GROUP_CONCAT(DD_LANGUAGE_ID||':'||SHORT_DESC) FROM DD_TREENODE_DESC", "E:Root,D:Root"},
        {"SELECT COUNT(*) FROM DD_TREESTRUCT", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(QLatin1String(c.sql)), QLatin1String(c.result)) << c.sql;
}

TEST_F(Trees, NodesOfClassesAreReadInExtractionKeyOrder)
{
    FillTree();
    TDD_TreeNodeList list;
    // Node 3 has class 5 and key 'A', node 2 has class 3 and key 'B'. The order 3, 2 therefore
    // follows the key; order by id or by class would give 2, 3.
    list.ReadAllNodesForTreeAndClassOrderByTempExtractInfo(1, {3, 5}, 1);
    EXPECT_EQ(Ids(list, "DD_TREENODE_ID"), (QStringList{"3", "2"}));
    TDD_TreeNodeList none;
    none.ReadAllNodesForTreeAndClassOrderByTempExtractInfo(1, {1}, 1);
    // Class 1 covers nodes 1, 4, 5 and 6. The first three results are skipped, as nothing settles
    // the order among equal null keys.
    EXPECT_EQ(Ids(none, "DD_TREENODE_ID").mid(3), (QStringList{"4"})); // the three null keys order first
}

TEST_F(Trees, ChildrenParentAndPathOfANode)
{
    FillTree();
    TV_DD_TreeNode root;
    root.SetDD_TREE_ID(1);
    root.SetDD_TREENODE_ID(1);
    root.SetDD_LANGUAGE_ID(QStringLiteral("E"));
    const std::unique_ptr<TV_DD_TreeNodeList> children = root.Create_V_DD_ChildNodeList();
    EXPECT_EQ(Ids(*children, "SHORT_DESC"), (QStringList{"Alpha", "Beta"}));
    // No link row names the root as a child, so it has no parent, and the answer is null, not an
    // error.
    EXPECT_EQ(root.Create_ParentNode(), nullptr);
    const std::unique_ptr<TV_DD_TreeNode> parent = (*children)[0]->Create_ParentNode();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->DD_TREENODE_ID(), 1);

    struct Case
    {
        int node;
        QStringList path;
    };
    // The path runs from the top down and ends with the node itself, while the root is left out:
    // node 4 gives 2, 4, and the root gives an empty path.
    const Case cases[] = {{4, {"2", "4"}}, {3, {"3"}}, {1, {}}};
    for (const Case& c : cases) {
        TV_DD_TreeNodeList path;
        TV_DD_TreeNode::FillExpandNodeList(1, c.node, QStringLiteral("E"), path);
        EXPECT_EQ(Ids(path, "DD_TREENODE_ID"), c.path) << c.node;
    }
}

TEST_F(Trees, ChildrenAreReadWithBoundValuesNarrowedToTheLanguageOnlyWhenThereAreSeveral)
{
    FillTree();
    // A second language whose id holds a quote, as a value from the repository may.
    Sql(QStringLiteral("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('D''')"));
    // Nodes 2 and 3 now have two descriptions each, so a read that is not narrowed to one language
    // returns four rows for two children.
    Sql(QStringLiteral("INSERT INTO DD_TREENODE_DESC (DD_TREE_ID,DD_TREENODE_ID,DD_LANGUAGE_ID,SHORT_DESC) VALUES "
                       "(1,2,'D''','Alpha D'),(1,3,'D''','Beta D')"));
    // The destructor also runs when an ASSERT leaves the test early; otherwise the function set
    // below would stay in force for later tests of the process.
    struct Restore
    {
        ~Restore() { SetTalvexListLanguage(nullptr); }
    } restore;
    struct Case
    {
        const char* listLanguage; // empty: the repository holds one language
        const char* nodeLanguage;
        QStringList children;
    };
    // The list language decides whether rows are narrowed. With "E" a node without a language
    // still gets only the E rows; with an empty one even a node set to E gets both languages.
    const Case cases[] = {{"D'", "D'", {"Alpha D", "Beta D"}},
                          {"E", "E", {"Alpha", "Beta"}},
                          {"E", "", {"Alpha", "Beta"}},
                          {"", "", {"Alpha", "Alpha D", "Beta", "Beta D"}},
                          {"", "E", {"Alpha", "Alpha D", "Beta", "Beta D"}}};
    for (const Case& c : cases) {
        const QString listLanguage = QString::fromUtf8(c.listLanguage);
        // Captured by copy, because the function stays installed after the loop variable is gone,
        // until Restore runs.
        SetTalvexListLanguage([listLanguage] { return listLanguage; });
        TV_DD_TreeNode root;
        root.SetDD_TREE_ID(1);
        root.SetDD_TREENODE_ID(1);
        root.SetDD_LANGUAGE_ID(QString::fromUtf8(c.nodeLanguage));
        std::unique_ptr<TV_DD_TreeNodeList> children;
        // The id D' is the critical one: put into the SQL text as it is, its quote would end the
        // literal early and the statement would fail.
        ASSERT_NO_THROW(children = root.Create_V_DD_ChildNodeList()) << c.listLanguage << "/" << c.nodeLanguage;
        EXPECT_EQ(Ids(*children, "SHORT_DESC"), c.children) << c.listLanguage << "/" << c.nodeLanguage;
    }
}

TEST_F(Trees, PathThroughACycleEndsWithAnErrorNamingTheNode)
{
    FillTree();
    TLogTreeMessageListKW log;
    // The error needs a message to hang under, so this call passes the root entry that the path
    // test above leaves out.
    TLogTreeMessageKW* root = log.AddRootProcessLog(QStringLiteral("expand"), QString(), false);
    TV_DD_TreeNodeList path;
    // From 5 the way up leads to 6 and back to 5, never to the root. The climb stops at the
    // repeat, returns normally with one node in the path, and reports a single error.
    TV_DD_TreeNode::FillExpandNodeList(1, 5, QStringLiteral("E"), path, root);
    EXPECT_EQ(path.Count(), 1);
    const QList<TLogTreeMessageKW*> errors = log.GetChildLogMessages(root);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0]->LogResult(), TLogTreeMessageResultKW::ltrError);
    EXPECT_EQ(errors[0]->LogTitle(), QStringLiteral("tree 1: the structure runs in a cycle through node 5"));
}

} // namespace
