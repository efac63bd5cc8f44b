// The InfoArea tree: tree 1 "Physical InfoArea Tree" with one node per InfoArea under a root, the parent
// structure of the InfoAreas, node texts per language, and the fact and ODS tables under their InfoArea.
#include "ExtractSAPBW.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "logging/kwLogTreeMsg.h"
#include "statements/kwDBCachedStmt.h"

using TT = TDD_TableType;

namespace {

// Tree id shared by the three steps here. The first step inserts nodes under it and the later
// queries filter on it, so writers and readers have to use this same constant.
constexpr int InfoAreaTree = 1;
constexpr int InfoAreaNodeClass = 1;

// Gives the language ids as the repository stores them, one per extraction language. The tree
// setup uses them for its first texts and the text step uses them to look for missing ones.
QStringList RunRepoLanguageIds(const TExtractorStepBase& AStep)
{
    QStringList ids;
    for (const auto& l : AStep.ExtractLanguages())
        ids << l->LanguageIDRepo;
    return ids;
}

// The InfoArea nodes of tree 1: InfoArea -> node id.
QHash<QString, int> InfoAreaNodes(const TExtractorStepBase& AStep)
{
    // TEMP_EXTRACT_INFO1 holds the InfoArea name that the node step stored. Node 1 is the root and
    // is left out, so a lookup that finds nothing can be told apart from a real node. Rows without
    // a name are passed over, and a repeated name keeps the first node read.
    QHash<QString, int> nodes;
    auto q = AStep.OpenRepoQueryFetchAll(
        QStringLiteral("SELECT TEMP_EXTRACT_INFO1, DD_TREENODE_ID FROM DD_TREENODE WHERE DD_TREE_ID = ") +
            QString::number(InfoAreaTree) + QStringLiteral(" AND DD_TREENODECLASS_ID = ") +
            QString::number(InfoAreaNodeClass) + QStringLiteral(" AND DD_TREENODE_ID <> 1 ORDER BY TEMP_EXTRACT_INFO1"),
        1000);
    for (; !q->Eof(); q->Next())
        if (!q->Fields()[0].IsNull() && !nodes.contains(q->Fields()[0].AsString()))
            nodes.insert(q->Fields()[0].AsString(), q->Fields()[1].AsInteger());
    return nodes;
}

} // namespace

// ---- InfoArea nodes ---------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDAREA::DoExtract()
{
    // The guard lives until the method returns, so everything DoSAPExtract does, including its
    // calls back into this step, falls within its scope.
    const TSAPBWStepTransaction transaction(*this);
    FAreas.clear();
    FMapping = QStringList{"?=INFOAREA;TEXT Width 30", "?=INFOAREA_P;TEXT Width 30"};
    // The sort order decides the node ids, because AfterMoveLoop numbers the collected rows in
    // sequence.
    DoSAPExtract(TSAPBWSource::ActiveRows(Owner(), QStringLiteral("RSDAREA")) + QStringLiteral(" ORDER BY INFOAREA"));
}

// Sets up the tree with its node class and root before a source row arrives. The root takes id 1,
// which is why the InfoArea nodes start at 2 and why 1 can serve as the parent of last resort.
void TExtractorStepSAPBW_RSDAREA::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TDD_TreeNodeClass cls;
    cls.SetDD_TREE_ID(InfoAreaTree);
    cls.SetDD_TREENODECLASS_ID(InfoAreaNodeClass);
    cls.SetICON_ID(1);
    cls.SetDELETEIFHASNOCHILDS(TDD_Yes_No::dd_boolean_No);
    TDD_TreeNodeClass_Desc desc;
    desc.SetDD_TREE_ID(InfoAreaTree);
    desc.SetDD_TREENODECLASS_ID(InfoAreaNodeClass);
    desc.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))
        ->SetAsStringLimitedToDomLenProp(QStringLiteral("Information Area"));
    desc.SetDESC_SUFFIX(QStringLiteral("InfoArea"));
    LimitDescTextsToColumnLength(desc);
    TDD_Tree tree;
    tree.InitDBForNewTree(InfoAreaTree, QStringLiteral("Physical InfoArea Tree"), 1, QStringLiteral("InfoArea Root"), cls,
                          desc, RunRepoLanguageIds(*this));
    TExtractorStepSAPBW::BeforeMoveLoop(AEntObj);
}

// Only collects the rows and leaves the writing to AfterMoveLoop. A parent can sort after its
// child, so links can be resolved only when the whole list is known.
void TExtractorStepSAPBW_RSDAREA::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    FAreas.append({Col(QStringLiteral("INFOAREA")), Col(QStringLiteral("INFOAREA_P"))});
}

// Works in two passes over FAreas: first the nodes, then the parent links. Both passes count ids
// on their own, so the list must keep its order and length between them.
void TExtractorStepSAPBW_RSDAREA::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    {
        // The inner block ends the life of the node writer before the structure writer is created.
        TSAPBWRepoWriter nodes(*this, EntityObjClassOf<TDD_TreeNode>(), TEntityObjDBWriteMode::objdbInsert, min, max,
                               {"DD_TREENODECLASS_ID", "HAS_CHILDNODES", "HAS_TREENODE_TABLES", "HAS_TREENODE_VIEWS",
                                "TEMP_EXTRACT_INFO1", "TEMP_EXTRACT_INFO2"});
        // Starts at the root's id and is raised before use, so the first InfoArea gets 2, the
        // second 3 and so on.
        int counter = 1;
        for (const auto& [area, parent] : FAreas) {
            auto& n = static_cast<TDD_TreeNode&>(nodes.Row());
            n.SetDD_TREE_ID(InfoAreaTree);
            n.SetDD_TREENODE_ID(++counter);
            n.SetDD_TREENODECLASS_ID(InfoAreaNodeClass);
            n.SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
            n.SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
            n.SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
            nodes.Set("TEMP_EXTRACT_INFO1", area);
            // The parent name is stored with the node as read, even when no InfoArea of that name
            // was loaded.
            nodes.Set("TEMP_EXTRACT_INFO2", parent);
            nodes.Write();
        }
        // The nodes must have reached the table here, because InfoAreaNodes reads them back by
        // query just below. Rows still waiting in the writer would be missing from the map, and
        // their children would end up under the root.
        nodes.Flush();
    }
    TLogTreeMessageKW* previous = AddChildProcessLogToCurrent(QStringLiteral("DD_TREESTRUC: Creating Structure for InfoAreas"));
    try {
        const QHash<QString, int> byArea = InfoAreaNodes(*this);
        TSAPBWRepoWriter structs(*this, EntityObjClassOf<TDD_TreeStruct>(), TEntityObjDBWriteMode::objdbInsert, min + 1,
                                 max + 1, {"DD_TREE_ID", "DD_PARENTNODE_ID", "DD_CHILDNODE_ID"});
        int count = 0;
        // Repeats the numbering of the first pass: root 1, first InfoArea 2. Reading the child id
        // from the map instead would give the same number as long as names are unique.
        int id = 1;
        for (const auto& [area, parent] : FAreas) {
            ++id;
            ++count;
            // An empty or unknown parent hangs the InfoArea under the root, so no node is left
            // without a link. With the rows A without parent, B under A and C under a missing X,
            // the nodes are 2, 3 and 4, and the parents become 1, 2 and 1.
            const int parentNode = !parent.isEmpty() && byArea.contains(parent) ? byArea.value(parent) : 1;
            auto& s = static_cast<TDD_TreeStruct&>(structs.Row());
            s.SetDD_TREE_ID(InfoAreaTree);
            s.SetDD_PARENTNODE_ID(parentNode);
            s.SetDD_CHILDNODE_ID(id);
            structs.Write();
            if (count % 100 == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("hook InfoArea: ") +
                                                              QString::number(count) + QStringLiteral(" / ") + parent);
        }
        structs.Flush();
    } catch (const std::exception& e) {
        // The child log has to be closed on this path too before the exception goes on, otherwise
        // later messages would still be filed under it.
        LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + QString::fromUtf8(e.what()));
        FinalizeCurrentChildProcessLog(previous);
        throw;
    }
    FinalizeCurrentChildProcessLog(previous);
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

// ---- InfoArea texts ---------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDAREAT::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    // Starts afresh, so that the first source row of this run reads the nodes again instead of
    // using those of an earlier run.
    FNodesRead = false;
    FNodes.clear();
    FMapping = QStringList{"?=INFOAREA;TEXT Width 20", "?=LANGU;TEXT Width 1", "?=TXTSH;TEXT Width 20",
                           "?=TXTLG;TEXT Width 60"};
    // Restricts the texts to the source languages of the extraction, so RepoLanguage is asked only
    // for languages that passed this condition.
    DoSAPExtract(TSAPBWSource::RSDAREAT(Owner()) + QStringLiteral(" AND ") +
                 SourceLanguageCondition({}, QStringLiteral("LANGU")) + QStringLiteral("ORDER BY INFOAREA,LANGU"));
}

void TExtractorStepSAPBW_RSDAREAT::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    // The node map and the writer are made at the first source row. When the source has no texts
    // at all, FWriter stays null, which AfterMoveLoop allows for.
    if (!FNodesRead) {
        FNodesRead = true;
        FNodes = InfoAreaNodes(*this);
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FWriter = std::make_unique<TSAPBWRepoWriter>(*this, EntityObjClassOf<TDD_TreeNode_Desc>(),
                                                     TEntityObjDBWriteMode::objdbInsert, min, max,
                                                     QStringList{"SHORT_DESC"});
    }
    const QString area = Col(QStringLiteral("INFOAREA"));
    const QString text = Col(QStringLiteral("TXTLG"));
    // Nothing is written for a missing text or an InfoArea without a node. A node passed over here
    // gets its name in AfterMoveLoop.
    if (area.isEmpty() || text.isEmpty() || !FNodes.contains(area))
        return;
    auto& d = static_cast<TDD_TreeNode_Desc&>(FWriter->Row());
    d.SetDD_TREE_ID(InfoAreaTree);
    d.SetDD_TREENODE_ID(FNodes.value(area));
    d.SetDD_LANGUAGE_ID(RepoLanguage(Col(QStringLiteral("LANGU"))));
    // The technical name is added to the text, so "Sales" for the InfoArea 0SD becomes "Sales
    // (0SD)". The result is cut to the column's length.
    d.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))
        ->SetAsStringLimitedToDomLenProp(text + QStringLiteral(" (") + area + u')');
    FWriter->Write();
}

void TExtractorStepSAPBW_RSDAREAT::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // Has to come before the queries below. Texts still held by the writer would look missing to
    // NOT EXISTS and would be inserted a second time for the same node and language.
    if (FWriter)
        FWriter->Flush();
    // Every InfoArea node without a text in a language is named by its InfoArea there.
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    TSAPBWRepoWriter w(*this, EntityObjClassOf<TDD_TreeNode_Desc>(), TEntityObjDBWriteMode::objdbInsert, min, max,
                       {"SHORT_DESC"});
    LogInfo(QStringLiteral("DD_TREENODE_DESC: insert missing description texts"));
    for (const QString& lang : RunRepoLanguageIds(*this)) {
        // Each language gets its own query, since a node may have a text in one language and none
        // in another.
        auto q = CreateRepoReadQuery(1000);
        q->SetSQLText(QStringLiteral("SELECT DD_TREENODE_ID, TEMP_EXTRACT_INFO1 FROM DD_TREENODE A WHERE DD_TREE_ID = ") +
                      QString::number(InfoAreaTree) + QStringLiteral(" AND DD_TREENODECLASS_ID = ") +
                      QString::number(InfoAreaNodeClass) +
                      QStringLiteral(" AND NOT EXISTS (SELECT DD_TREENODE_ID FROM DD_TREENODE_DESC DSC WHERE "
                                     "DSC.DD_TREE_ID=A.DD_TREE_ID AND DSC.DD_TREENODE_ID=A.DD_TREENODE_ID AND "
                                     "DSC.DD_LANGUAGE_ID=:L) ORDER BY DD_TREENODE_ID"));
        q->ParamByName(QStringLiteral("L")).Value = lang;
        q->Open();
        // The rows are gathered first and the query closed before the inserts start, so the table
        // that NOT EXISTS reads is not changed while the query is open.
        QList<QPair<int, QString>> missing;
        for (; !q->Eof(); q->Next())
            missing.append({q->Fields()[0].AsInteger(), q->Fields()[1].IsNull() ? QString() : q->Fields()[1].AsString()});
        q->Close();
        for (const auto& [node, area] : missing) {
            auto& d = static_cast<TDD_TreeNode_Desc&>(w.Row());
            d.SetDD_TREE_ID(InfoAreaTree);
            d.SetDD_TREENODE_ID(node);
            d.SetDD_LANGUAGE_ID(lang);
            // Only the InfoArea in brackets is written, such as "(0SD)", which sets these names
            // apart from real texts.
            d.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))
                ->SetAsStringLimitedToDomLenProp(u'(' + area + u')');
            w.Write();
        }
    }
    w.Flush();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDAREAT::AfterMoveCleanup()
{
    // Frees the writer and the map once the move is over. FNodesRead goes back with them, because
    // it vouches for both.
    FWriter.reset();
    FNodes.clear();
    FNodesRead = false;
}

// ---- Table links ------------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDAREATables::DoExtract()
{
    // A test or export run writes no links.
    if (IsTestOrExportSourceFileRun())
        return;
    const TSAPBWStepTransaction transaction(*this);
    // Tree 1 only: the logical copy of the tree carries the same InfoAreas. SQLite, left to itself, walks
    // every table once per node (the nodes' InfoArea has no index); the cross join reads the tables once and
    // finds the nodes of the few marked ones, and the order is the one the node-first walk gives.
    const bool tablesFirst = SetBasedWays();
    // Tables and nodes meet through the InfoArea name that both keep in TEMP_EXTRACT_INFO1, so the
    // node step and the tables must be in the repository before this runs. The loop below reads
    // the result by position, so both forms of the statement must keep the same three columns in
    // this order. The sort by rowid belongs to the tables-first form alone.
    auto q = OpenRepoQueryFetchAll(
        QStringLiteral("SELECT T.DD_TREE_ID,T.DD_TREENODE_ID,D.DD_TABLENAME from DD_TABLE D") +
            (tablesFirst ? QStringLiteral(" CROSS JOIN ") : QStringLiteral(", ")) +
            QStringLiteral("DD_TREENODE T WHERE DD_TABLETYPE IN (") +
            SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_Fact) + u',' +
            SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_FactMP) + u',' +
            SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_ODS) +
            QStringLiteral(")AND D.TEMP_EXTRACT_INFO1 IS NOT NULL AND T.TEMP_EXTRACT_INFO1 = D.TEMP_EXTRACT_INFO1 AND "
                           "T.DD_TREE_ID = ") +
            QString::number(InfoAreaTree) +
            (tablesFirst ? QStringLiteral(" ORDER BY T.DD_TREE_ID,T.DD_TREENODE_ID,D.rowid") : QString()),
        1000);
    // Serves the progress text only; the loop itself ends at Eof.
    const int total = q->RecordCount();
    TSAPBWRepoWriter w(*this, EntityObjClassOf<TDD_TreeNode_Table>(), TEntityObjDBWriteMode::objdbInsert, 500, 500);
    int count = 0;
    for (; !q->Eof(); q->Next()) {
        auto& link = static_cast<TDD_TreeNode_Table&>(w.Row());
        link.SetDD_TREE_ID(q->Fields()[0].AsInteger());
        link.SetDD_TREENODE_ID(q->Fields()[1].AsInteger());
        link.SetDD_TABLENAME(q->Fields()[2].AsString());
        w.Write();
        if (++count % 1000 == 0 && CurrentLogTreeMessage())
            CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("Creating Reference / Record: ") +
                                                          QString::number(count) + u'/' + QString::number(total));
    }
    q->Close();
    // Sends the last, partly filled block. The count logged afterwards is the number of links
    // passed to the writer.
    w.Flush();
    LogInfo(QStringLiteral("Resulting No of References : ") + QString::number(count));
}
