// Trees: a new tree with its root and node class, nodes read back by extraction key, and the child,
// parent and path reads of the node view.
#include "TalvexObj.h"
#include "TalvexViewObj.h"

#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"
#include "metaobjects/kwMetObjEntity.h"

#include <QSet>

using TEnt = TEntityObjSQLHelperKW;

namespace {

TDD_Yes_No YesNo(bool AValue)
{
    return AValue ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No;
}

// Fills the class and its description with the same tree and class id, so the two rows belong
// together. Nothing is written here, and the description's language is left for InsertPerLanguage
// to set.
void MakeClass(int ATree, int AClass, const QString& AShortDesc, const QString& ASuffix, int AIcon, bool ADelete,
               TDD_TreeNodeClass& AClassObj, TDD_TreeNodeClass_Desc& ADesc)
{
    AClassObj.SetDD_TREE_ID(ATree);
    AClassObj.SetDD_TREENODECLASS_ID(AClass);
    AClassObj.SetICON_ID(AIcon);
    AClassObj.SetDELETEIFHASNOCHILDS(YesNo(ADelete));
    ADesc.SetDD_TREE_ID(ATree);
    ADesc.SetDD_TREENODECLASS_ID(AClass);
    ADesc.SetSHORT_DESC(AShortDesc);
    ADesc.SetDESC_SUFFIX(ASuffix);
}

// Inserts ARow once per language, with that language's id.
template <class Row> void InsertPerLanguage(Row& ARow, const QStringList& ALanguageIds)
{
    // One object is reused for all inserts, so ARow ends up holding the last language. An empty
    // list writes no description at all.
    for (const QString& lang : ALanguageIds) {
        ARow.SetDD_LANGUAGE_ID(lang);
        TEnt::DBWrite(ARow, TEntityObjDBWriteMode::objdbInsert);
    }
}

} // namespace

void TDD_Tree::InitDBForNewTree(int ADD_Tree_ID, const QString& ADD_Tree_ShortDesc, int ADD_TreeRootNode_ID,
                                const QString& ADD_TreeRootNode_ShortDesc, int ADD_TreeNodeClass_ID,
                                const QString& ADD_TreeNodeClass_ShortDesc, const QString& ADD_TreeNodeClass_DescSuffix,
                                int ADD_TreeNodeClass_IconID, bool ADD_TreeNodeClass_DeleteIfHasNoChilds,
                                const QStringList& ALanguageIds)
{
    TDD_TreeNodeClass cls;
    TDD_TreeNodeClass_Desc desc;
    MakeClass(ADD_Tree_ID, ADD_TreeNodeClass_ID, ADD_TreeNodeClass_ShortDesc, ADD_TreeNodeClass_DescSuffix,
              ADD_TreeNodeClass_IconID, ADD_TreeNodeClass_DeleteIfHasNoChilds, cls, desc);
    InitDBForNewTree(ADD_Tree_ID, ADD_Tree_ShortDesc, ADD_TreeRootNode_ID, ADD_TreeRootNode_ShortDesc, cls, desc,
                     ALanguageIds);
}

// Inserts the tree and its descriptions, then the node class, then the root node, which takes its
// class id from the class object. DD_ROOTNODE_ID is stored before that node exists. The class
// objects are written as given, so they must already carry ADD_Tree_ID.
void TDD_Tree::InitDBForNewTree(int ADD_Tree_ID, const QString& ADD_Tree_ShortDesc, int ADD_TreeRootNode_ID,
                                const QString& ADD_TreeRootNode_ShortDesc, TDD_TreeNodeClass& ADD_TreeNodeClass,
                                TDD_TreeNodeClass_Desc& ADD_TreeNodeClass_Desc, const QStringList& ALanguageIds)
{
    SetDD_TREE_ID(ADD_Tree_ID);
    SetDD_ROOTNODE_ID(ADD_TreeRootNode_ID);
    TEnt::DBWrite(*this, TEntityObjDBWriteMode::objdbInsert);
    TDD_Tree_Desc treeDesc;
    treeDesc.SetDD_TREE_ID(ADD_Tree_ID);
    treeDesc.SetSHORT_DESC(ADD_Tree_ShortDesc);
    InsertPerLanguage(treeDesc, ALanguageIds);
    InitDBForNewTreeNodeClass(ADD_TreeNodeClass, ADD_TreeNodeClass_Desc, ALanguageIds);
    TDD_TreeNode root;
    root.SetDD_TREE_ID(ADD_Tree_ID);
    root.SetDD_TREENODE_ID(ADD_TreeRootNode_ID);
    root.SetDD_TREENODECLASS_ID(ADD_TreeNodeClass.DD_TREENODECLASS_ID());
    // A new root has no children, tables or views yet, so all three flags start as No.
    root.SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
    root.SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
    root.SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
    TEnt::DBWrite(root, TEntityObjDBWriteMode::objdbInsert);
    TDD_TreeNode_Desc rootDesc;
    rootDesc.SetDD_TREE_ID(ADD_Tree_ID);
    rootDesc.SetDD_TREENODE_ID(ADD_TreeRootNode_ID);
    rootDesc.SetSHORT_DESC(ADD_TreeRootNode_ShortDesc);
    InsertPerLanguage(rootDesc, ALanguageIds);
}

void TDD_Tree::InitDBForNewTreeNodeClass(int ADD_Tree_ID, int ADD_TreeNodeClass_ID,
                                         const QString& ADD_TreeNodeClass_ShortDesc,
                                         const QString& ADD_TreeNodeClass_DescSuffix, int ADD_TreeNodeClass_IconID,
                                         bool ADD_TreeNodeClass_DeleteIfHasNoChilds, const QStringList& ALanguageIds)
{
    TDD_TreeNodeClass cls;
    TDD_TreeNodeClass_Desc desc;
    MakeClass(ADD_Tree_ID, ADD_TreeNodeClass_ID, ADD_TreeNodeClass_ShortDesc, ADD_TreeNodeClass_DescSuffix,
              ADD_TreeNodeClass_IconID, ADD_TreeNodeClass_DeleteIfHasNoChilds, cls, desc);
    InitDBForNewTreeNodeClass(cls, desc, ALanguageIds);
}

// The tree and class ids of both objects must already agree; only the description's language is
// set here, once for each insert.
void TDD_Tree::InitDBForNewTreeNodeClass(TDD_TreeNodeClass& ADD_TreeNodeClass,
                                         TDD_TreeNodeClass_Desc& ADD_TreeNodeClass_Desc,
                                         const QStringList& ALanguageIds)
{
    TEnt::DBWrite(ADD_TreeNodeClass, TEntityObjDBWriteMode::objdbInsert);
    InsertPerLanguage(ADD_TreeNodeClass_Desc, ALanguageIds);
}

// Loads the nodes of one tree that belong to the given classes, ordered by a numbered extraction
// column. AExtractInfoNr becomes part of the column name: 2 gives TEMP_EXTRACT_INFO2.
void TDD_TreeNodeList::ReadAllNodesForTreeAndClassOrderByTempExtractInfo(
    int ADD_Tree_ID, const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter, int AExtractInfoNr)
{
    QStringList ids;
    for (int id : ADD_TreeNodeClass_IDFilter)
        ids << QString::number(id);
    const QString column = QStringLiteral("TEMP_EXTRACT_INFO") + QString::number(AExtractInfoNr);
    TADxQueryVarKW qry = TEntityObjListSQLHelperKW::SQLCreateQuery(*this);
    // A column name cannot be a bound parameter, so the text is assembled. The ids are integers
    // and need no quoting: classes 3 and 5 give IN (3,5).
    qry->SetSQLText(QStringLiteral("SELECT * FROM DD_TREENODE WHERE DD_TREE_ID=") + QString::number(ADD_Tree_ID) +
                    QStringLiteral(" AND DD_TREENODECLASS_ID IN (") + ids.join(u',') + QStringLiteral(") ORDER BY ") +
                    column);
    qry->Open();
    ReadFromDataSet(*qry, nullptr);
    // The final order in memory comes from this sort on the attribute, not from the ORDER BY.
    SortListByAttrLink(Entity()->GetAttributeLinkByName(column), false);
}

// Reads the direct children, ordered by description and then id. With list language E, a node in D
// lists its children in D, and a node without a language lists them in E. An empty list language
// drops the filter, whatever the node holds.
std::unique_ptr<TV_DD_TreeNodeList> TV_DD_TreeNode::Create_V_DD_ChildNodeList() const
{
    // A repository of one language holds only that one: the children are not narrowed to it then.
    const QString listLanguage = TalvexListLanguage();
    const QString language = DD_LANGUAGE_ID().isEmpty() ? listLanguage : DD_LANGUAGE_ID();
    QStringList sql{QStringLiteral("SELECT * FROM V_DD_TREENODE A WHERE A.DD_TREE_ID = :P_TREE")};
    if (!listLanguage.isEmpty())
        sql << QStringLiteral(" AND A.DD_LANGUAGE_ID = :P_LANGUAGE");
    // Rows of DD_TREESTRUCT with this node as parent supply the child ids. The tree is tested
    // there as well, so an edge of another tree with the same node numbers does not match.
    sql << QStringLiteral(" AND A.DD_TREENODE_ID IN (SELECT B.DD_CHILDNODE_ID FROM DD_TREESTRUCT B "
                          "WHERE A.DD_TREENODE_ID = B.DD_CHILDNODE_ID AND B.DD_TREE_ID = :P_TREE2 "
                          "AND B.DD_PARENTNODE_ID = :P_PARENT)")
        << QStringLiteral(" ORDER BY A.SHORT_DESC,A.DD_TREENODE_ID");
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
    qry->SetSQL(sql);
    qry->ParamByName(QStringLiteral("P_TREE")).Value = DD_TREE_ID();
    qry->ParamByName(QStringLiteral("P_TREE2")).Value = DD_TREE_ID();
    qry->ParamByName(QStringLiteral("P_PARENT")).Value = DD_TREENODE_ID();
    if (!listLanguage.isEmpty())
        qry->ParamByName(QStringLiteral("P_LANGUAGE")).Value = language;
    qry->Open();
    auto list = std::make_unique<TV_DD_TreeNodeList>();
    list->ReadFromDataSet(*qry, nullptr);
    return list;
}

// Follows the edge in which this node is the child; without one the node is at the top and null is
// returned. The parent is read in this node's language, so a walk upwards keeps to one language.
std::unique_ptr<TV_DD_TreeNode> TV_DD_TreeNode::Create_ParentNode() const
{
    TDD_TreeStruct edge;
    edge.SetDD_TREE_ID(DD_TREE_ID());
    edge.SetDD_CHILDNODE_ID(DD_TREENODE_ID());
    TEnt::DBReadWhereFlds(edge);
    if (!edge.Found())
        return nullptr;
    auto parent = std::make_unique<TV_DD_TreeNode>();
    parent->SetDD_TREE_ID(DD_TREE_ID());
    parent->SetDD_TREENODE_ID(edge.DD_PARENTNODE_ID());
    parent->SetDD_LANGUAGE_ID(DD_LANGUAGE_ID());
    TEnt::DBReadWhereFlds(*parent);
    return parent;
}

// Builds the path down to the given node by walking up and inserting each parent at the front. For
// a chain 1, 5, 9 called with 9, the list grows from 9 to 5, 9 to 1, 5, 9 and ends as 5, 9.
// Entries already in the list stay behind the path.
void TV_DD_TreeNode::FillExpandNodeList(int ATreeID, int ATreeNodeID, const QString& ALanguageID,
                                        TV_DD_TreeNodeList& AExpandList, TLogTreeMessageKW* AErrorLog)
{
    auto node = std::make_unique<TV_DD_TreeNode>();
    node->SetDD_TREE_ID(ATreeID);
    node->SetDD_TREENODE_ID(ATreeNodeID);
    node->SetDD_LANGUAGE_ID(ALanguageID);
    TEnt::DBReadWhereFlds(*node);
    QSet<int> visited{ATreeNodeID};
    std::unique_ptr<TV_DD_TreeNode> parent = node->Create_ParentNode();
    AExpandList.InsertEntityObj(0, std::move(node));
    while (parent) {
        const int id = parent->DD_TREENODE_ID();
        // Without this check a cycle in DD_TREESTRUCT would keep the loop running for ever. The
        // start node is in the set from the beginning, so an edge back to it is caught too.
        if (visited.contains(id)) {
            const QString text = QStringLiteral("tree %1: the structure runs in a cycle through node %2")
                                     .arg(QString::number(ATreeID), QString::number(id));
            if (AErrorLog)
                AErrorLog->AddChildSingleLog(TLogTreeMessageResultKW::ltrError, text, QString(), true);
            else
                qWarning("%s", qUtf8Printable(text));
            break;
        }
        visited.insert(id);
        // Fetched before parent is moved into the list, since parent is null after the move.
        std::unique_ptr<TV_DD_TreeNode> next = parent->Create_ParentNode();
        AExpandList.InsertEntityObj(0, std::move(parent));
        parent = std::move(next);
    }
    // Drops the topmost node; when the given node is itself the top, nothing of the path is left.
    AExpandList.Delete(0);
}
