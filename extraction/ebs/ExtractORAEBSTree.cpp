// The E-Business Suite application tree: one node per registered application that registers tables, with
// its name in the extraction's language and every table it registers (also those the cleaning drops).
#include "ExtractORAEBS.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

namespace {

// The tree id goes into every row written below, so node ids only have to be unique within this
// tree.
constexpr int EBSTreeID = 1;
constexpr int EBSNodeClassID = 1;

struct TNode
{
    int Id;
    QString ShortName, Text;
};

struct TNodeTable
{
    // Id repeats TNode::Id of the application that registers the table; one node can have many of
    // these.
    int Id;
    QString Table;
};

} // namespace

// Reads the whole source result into two lists first and writes only after the query is closed, so
// a failed read leaves none of the four row kinds behind.
void TORAEBSExtractorStep_ApplHierarchy::DoExtract()
{
    std::vector<TNode> nodes;
    std::vector<TNodeTable> tables;
    // One language serves twice: its source id selects the application names, its repository id
    // labels the descriptions. It is dereferenced for both, so the check has to come first.
    const TExtractLanguage* language = ExtractLanguages().DefaultLanguage();
    if (!language)
        SchemabankError(QStringLiteral("no default language found (please mark one as default)"));
    if (!IsTestOrExportSourceFileRun()) {
        QStringList languages;
        for (const auto& l : ExtractLanguages())
            if (l->SelectedForExtract)
                languages << l->LanguageIDRepo;
        TDD_Tree tree;
        // A node is an E-Business Suite application and says so in its own words.
        tree.InitDBForNewTree(EBSTreeID, QStringLiteral("EBS Application Tree"), 1, QStringLiteral("Appl Root"),
                              EBSNodeClassID, QStringLiteral("Application"), QStringLiteral("Application"), 1,
                              true, languages);
    }
    SetSourceSQL(EBSStatements::ApplHierarchy(P(), SourceIsOracle(), TalvexQuoted(language->LanguageIDSource)));
    OpenSourceQuery();
    // A test or export run only opens the statement; no row is read and the repository is not
    // touched.
    if (IsTestOrExportSourceFileRun()) {
        SourceQuery().Close();
        return;
    }
    // Id 1 is the parent of every application, so the counter starts there and ++counter gives the
    // first application 2, the next 3.
    int counter = 1;
    try {
        for (; !SourceQuery().Eof(); SourceQuery().Next()) {
            const QString shortName = Column("APPLICATION_SHORT_NAME").trimmed();
            const QString table = Column("TABLE_NAME").trimmed();
            if (shortName.isEmpty() || table.isEmpty())
                continue;
            // Only the previous node is compared, so rows of one application must arrive together;
            // a short name that came back after another would open a second node.
            if (nodes.empty() || nodes.back().ShortName != shortName) {
                const QString name = Column("APPLICATION_NAME");
                nodes.push_back({++counter, shortName,
                                 name.isEmpty() ? shortName : shortName + QStringLiteral(" / ") + name});
            }
            // The counter still holds the id of the last node added, which is the application of
            // this row.
            tables.push_back({counter, table});
        }
    } catch (...) {
        SourceQuery().Close();
        AfterMoveCleanup();
        throw;
    }
    SourceQuery().Close();
    AfterMoveCleanup();

    auto stmts = NewStmts(TalvexRepoSetting->RepoServerADParamArraySizeMin(),
                          TalvexRepoSetting->RepoServerADParamArraySizeMax(), nullptr);
    // Runs after each list so that rows still waiting in a partly filled array are written before
    // the next kind of row begins.
    auto endList = [&] {
        stmts->ParamArrayApplyPendingExecutes();
        stmts->ClearCachedStmts();
    };
    constexpr auto insert = TEntityObjDBWriteMode::objdbInsert;
    {
        // One row object serves the whole loop; clearing it first keeps a value of the previous
        // node out of the next.
        TDD_TreeNode row;
        for (const TNode& n : nodes) {
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(EBSTreeID);
            row.SetDD_TREENODE_ID(n.Id);
            row.SetDD_TREENODECLASS_ID(EBSNodeClassID);
            row.SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
            row.SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
            row.SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
            row.SetTEMP_EXTRACT_INFO1(n.ShortName);
            stmts->DBWriteDirect(row, insert);
        }
        endList();
    }
    {
        TDD_TreeStruct row;
        for (const TNode& n : nodes) {
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(EBSTreeID);
            // The tree is flat: each application hangs directly below the root, and none has
            // children.
            row.SetDD_PARENTNODE_ID(1);
            row.SetDD_CHILDNODE_ID(n.Id);
            stmts->DBWriteDirect(row, insert);
        }
        endList();
    }
    {
        TDD_TreeNode_Desc row;
        for (const TNode& n : nodes) {
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(EBSTreeID);
            row.SetDD_TREENODE_ID(n.Id);
            row.SetDD_LANGUAGE_ID(language->LanguageIDRepo);
            SetLimited(row, "SHORT_DESC", n.Text);
            stmts->DBWriteDirect(row, insert);
        }
        endList();
    }
    {
        TDD_TreeNode_Table row;
        for (const TNodeTable& t : tables) {
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(EBSTreeID);
            row.SetDD_TREENODE_ID(t.Id);
            row.SetDD_TABLENAME(t.Table);
            stmts->DBWriteDirect(row, insert);
        }
        endList();
    }
    LogInfo(QStringLiteral("DD_TREENODE: ") + QString::number(nodes.size()) +
            QStringLiteral(" application components extracted"));
}
