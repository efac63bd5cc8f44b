// The two Siebel application trees: applications with the business objects they reach and their business
// components (tree 1), applications with their screens and views (tree 2) and, in a second step, the
// business components of each view (tree 2).
#include "ExtractSiebel.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "utils/kwError.h"

#include <algorithm>

namespace {

// These ids are stored in the repository rows and also tie the steps together: the screen step
// writes its view nodes under kScreenTreeId and kViewClass, and the step for the views' business
// components selects on the same pair. A changed value would hide the nodes an earlier run wrote.
// kApplClass is used in both trees.
constexpr int kBusObjTreeId = 1;
constexpr int kScreenTreeId = 2;
constexpr int kApplClass = 1;
constexpr int kBusObjClass = 2;
constexpr int kScreenClass = 3;
constexpr int kViewClass = 4;
constexpr auto kInsert = TEntityObjDBWriteMode::objdbInsert;

} // namespace

// ---- TSiebelExtractorStep_HierarchyBase -------------------------------------------------------------

QString TSiebelExtractorStep_HierarchyBase::HierarchySQL(const QString& ASelect, const QString& AOrderBy) const
{
    // The three steps share this join and differ just in select list and sort order. It is an
    // inner join along the whole chain from application to business component, so an object
    // appears only if the chain is complete: a screen without a view, or a business object whose
    // components have no TABLE_NAME, yields no row. Business component, business object, view and
    // screen are linked by name in places, by row id in others. The two %TESTA% markers stay in
    // the text as they are here.
    const QString p = P();
    auto A = [this](const char* a) { return SiebelRepositoryAnd(QLatin1String(a)); };
    auto I = [](const char* a) { return SiebelInactiveAnd(QLatin1String(a)); };
    return ASelect + p + QStringLiteral("S_BUSOBJ bo,") + p + QStringLiteral("S_VIEW vw,") + p +
           QStringLiteral("S_SCREEN_VIEW sv,") + p + QStringLiteral("S_SCREEN s,") + p +
           QStringLiteral("S_SCR_MENU_ITEM smi,") + p + QStringLiteral("S_APPLICATION app,") + p +
           QStringLiteral("S_BOCOMP boc,") + p + QStringLiteral("S_BUSCOMP buc ") +
           SiebelRepositoryWhere(QStringLiteral("buc")) + I("buc") +
           QStringLiteral("AND buc.TABLE_NAME IS NOT NULL%TESTA%") + A("boc") + I("boc") +
           QStringLiteral("AND boc.BC_NAME = buc.NAME") + A("bo") + I("bo") +
           QStringLiteral("AND bo.ROW_ID = boc.BUSOBJ_ID") + A("vw") + I("vw") +
           QStringLiteral("AND vw.BUSOBJ_NAME = bo.NAME") + A("sv") + I("sv") +
           QStringLiteral("AND sv.VIEW_NAME = vw.NAME") + A("s") + I("s") + QStringLiteral("AND s.ROW_ID = sv.SCREEN_ID") +
           A("smi") + I("smi") + QStringLiteral("AND smi.SCREEN_NAME = s.NAME") + A("app") + I("app") +
           QStringLiteral("AND app.ROW_ID = smi.APPLICATION_ID%TESTA%") + AOrderBy;
}

QStringList TSiebelExtractorStep_HierarchyBase::ExtractLanguageIds() const
{
    QStringList languages;
    for (const auto& l : ExtractLanguages())
        languages << l->LanguageIDRepo;
    return languages;
}

int TSiebelExtractorStep_HierarchyBase::AddNode(std::vector<TNode>& AList, int AClassId, const QString& ARowId,
                                                const QString& ADesc)
{
    // The counter is raised before use. With FNodeCounter at 1 after BeforeMoveLoop, the first
    // node gets Id 2 and the next Id 3, whichever list they go into, so ids are unique across the
    // lists of one tree. The result is the index in AList, not the Id; an index stays valid when
    // the vector grows, where a pointer to the node would not.
    AList.push_back({++FNodeCounter, AClassId, ARowId, ADesc});
    return static_cast<int>(AList.size()) - 1;
}

int TSiebelExtractorStep_HierarchyBase::FindNode(const std::vector<TNode>& AList, const QString& ARowId)
{
    // A linear search over the list, returning an index or -1. The callers run it when the middle
    // object or view changes rather than for each source row, which the sorted source makes
    // possible.
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i].RowId == ARowId)
            return static_cast<int>(i);
    return -1;
}

void TSiebelExtractorStep_HierarchyBase::ClearLists()
{
    // The current indexes point into these lists, so they go back to -1 together with them.
    // FNodeCounter is not touched here; BeforeMoveLoop sets it after the tree has been created.
    FTop.clear();
    FMid.clear();
    FLow.clear();
    FEdges.clear();
    FViews.clear();
    FCurrentTop = FCurrentMid = FCurrentLow = -1;
    FFirstVisit = false;
}

void TSiebelExtractorStep_HierarchyBase::WriteLists(const std::vector<const std::vector<TNode>*>& ANodeLists,
                                                    const std::vector<TEdge>& AEdges,
                                                    const std::vector<TNodeView>& AViews)
{
    // Both paths write the same columns for the same nodes, edges and views, so a column added to
    // one must be added to the other.
    if (Direct()) {
        WriteListsDirectly(ANodeLists, AEdges, AViews);
        return;
    }
    auto stmts = NewStmts(TalvexRepoSetting->RepoServerADParamArraySizeMin(),
                          TalvexRepoSetting->RepoServerADParamArraySizeMax(), nullptr);
    // Ends one table's batch: the rows still pending are executed and the cached statements
    // dropped before the same stmts object takes rows of another entity type.
    auto endList = [&] {
        stmts->ParamArrayApplyPendingExecutes();
        stmts->ClearCachedStmts();
    };
    const bool utf8 = TalvexRepoSetting->RepoServerIsUTF8();
    // Nodes go first, then their descriptions, list by list; the edges and views that refer to
    // node ids follow once all lists are written.
    for (const std::vector<TNode>* list : ANodeLists) {
        TDD_TreeNode node;
        for (const TNode& n : *list) {
            node.ClearAllAttrValues();
            node.SetDD_TREE_ID(FTreeId);
            node.SetDD_TREENODE_ID(n.Id);
            node.SetDD_TREENODECLASS_ID(n.ClassId);
            // The three flags are written as No whatever edges or views were collected for the
            // node; they are not derived here.
            node.SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
            node.SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
            node.SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
            // Keeps the Siebel row id beside the generated node id. For the screen tree, the later
            // business component step reads this column to find the node of a view.
            node.SetTEMP_EXTRACT_INFO1(n.RowId);
            stmts->DBWriteDirect(node, kInsert);
        }
        endList();
        TDD_TreeNode_Desc desc;
        for (const TNode& n : *list) {
            desc.ClearAllAttrValues();
            desc.SetDD_TREE_ID(FTreeId);
            desc.SetDD_TREENODE_ID(n.Id);
            desc.SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
            // The description is set through its attribute link so that it is cut to the length of
            // the column's domain, with the UTF-8 setting of the repository server taken into
            // account.
            desc.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))
                ->SetAsStringLimitedToDomLen(n.Desc, utf8, 0);
            stmts->DBWriteDirect(desc, kInsert);
        }
        endList();
    }
    TDD_TreeStruct edge;
    for (const TEdge& e : AEdges) {
        edge.ClearAllAttrValues();
        edge.SetDD_TREE_ID(FTreeId);
        edge.SetDD_PARENTNODE_ID(e.Parent);
        edge.SetDD_CHILDNODE_ID(e.Child);
        stmts->DBWriteDirect(edge, kInsert);
    }
    endList();
    TDD_TreeNode_View view;
    for (const TNodeView& v : AViews) {
        view.ClearAllAttrValues();
        view.SetDD_TREE_ID(FTreeId);
        view.SetDD_TREENODE_ID(v.Node);
        view.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_BO1);
        view.SetDD_VIEWNAME(v.View);
        stmts->DBWriteDirect(view, kInsert);
    }
    endList();
}

void TSiebelExtractorStep_HierarchyBase::WriteListsDirectly(const std::vector<const std::vector<TNode>*>& ANodeLists,
                                                            const std::vector<TEdge>& AEdges,
                                                            const std::vector<TNodeView>& AViews)
{
    TDD_TreeNode node;
    TDD_TreeNode_Desc desc;
    TDD_TreeStruct edge;
    TDD_TreeNode_View view;
    // The values passed to Row must follow the order of the column names given here, as they are
    // matched by position.
    TDirectInsert nodes(RepoConnection(), node,
                              {"DD_TREE_ID", "DD_TREENODE_ID", "DD_TREENODECLASS_ID", "HAS_CHILDNODES",
                               "HAS_TREENODE_TABLES", "HAS_TREENODE_VIEWS", "TEMP_EXTRACT_INFO1"});
    TDirectInsert descs(RepoConnection(), desc, {"DD_TREE_ID", "DD_TREENODE_ID", "DD_LANGUAGE_ID", "SHORT_DESC"});
    TDirectInsert edges(RepoConnection(), edge, {"DD_TREE_ID", "DD_PARENTNODE_ID", "DD_CHILDNODE_ID"});
    TDirectInsert views(RepoConnection(), view, {"DD_TREE_ID", "DD_TREENODE_ID", "DD_VIEWTYPE", "DD_VIEWNAME"});
    TAttributeLinkObjKW& shortDesc = *desc.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    // Constant column values are turned into their stored text once, before the loops, instead of
    // per row.
    const QString no = TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_No);
    const QString language = DefaultRepoLanguageID();
    // Each table's rows in the order the bulk statements write them; the tables' order does not matter.
    for (const std::vector<TNode>* list : ANodeLists)
        for (const TNode& n : *list) {
            nodes.Row(FTreeId, n.Id, n.ClassId, no, no, no, n.RowId);
            descs.Row(FTreeId, n.Id, language, LimitedText(shortDesc, n.Desc));
        }
    for (const TEdge& e : AEdges) {
        edges.Row(FTreeId, e.Parent, e.Child);
    }
    const QString viewType = TDD_ViewType_Enum::TypeToString(TDD_ViewType::dd_viewtype_BO1);
    for (const TNodeView& v : AViews) {
        views.Row(FTreeId, v.Node, viewType, v.View);
    }
    // Rows may still be buffered when the loops end, so each of the four inserts is flushed before
    // they go out of scope.
    for (TDirectInsert* d : {&nodes, &descs, &edges, &views})
        d->Flush();
}

// ---- Tree 1: applications, business objects, business components ------------------------------------

void TSiebelExtractorStep_ApplBusObjHierarchy::InitSourceSQL()
{
    // DISTINCT is needed because the join also runs through screens and views, which would repeat
    // the same application, business object and component. The sort keeps the rows of one
    // application, and within it of one business object, together, which EnterApplicationAndMiddle
    // relies on. ROW_ID follows NAME so that two objects of the same name do not mix their rows.
    SetSourceSQL(HierarchySQL(
        QStringLiteral("SELECT DISTINCT app.NAME as APP_NAME,app.ROW_ID as APP_ROW_ID,bo.NAME as BO_NAME,bo.ROW_ID as "
                       "BO_ROW_ID,buc.NAME as BUC_NAME,buc.ROW_ID as BUC_ROW_ID FROM "),
        QStringLiteral("ORDER BY app.NAME, app.ROW_ID, bo.NAME, bo.ROW_ID, buc.NAME, buc.ROW_ID")));
}

void TSiebelExtractorStep_ApplBusObjHierarchy::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_HierarchyBase::BeforeMoveLoop(AEntObj);
    FTreeId = kBusObjTreeId;
    ClearLists();
    const QStringList languages = ExtractLanguageIds();
    TDD_Tree tree;
    tree.InitDBForNewTree(FTreeId, QStringLiteral("Application+BusinessObjects"), 1, QStringLiteral("Appl Root"),
                          kApplClass, QStringLiteral("Application"), QStringLiteral("Appl"), 1, true, languages);
    TDD_Tree::InitDBForNewTreeNodeClass(FTreeId, kBusObjClass, QStringLiteral("Business Object"),
                                        QStringLiteral("BusObj"), 2, true, languages);
    // Id 1 is the parent that applications are linked to, so numbering of the collected nodes
    // continues from 2.
    FNodeCounter = 1;
}

// Moves the current application and middle node (business object or screen) to those of the source
// row. Returns true when the row opens a new application and middle pair, and adds the edge then.
// Example: rows A1/B1/C1, A1/B1/C2, A2/B1/C1 give nodes A1=2, B1=3, A2=4 and edges 1-2, 2-3, 1-4,
// 4-3; FFirstVisit is true for the first two rows and false for the third.
bool TSiebelExtractorStep_HierarchyBase::EnterApplicationAndMiddle(int AMiddleClass, const char* ARowIdColumn,
                                                                   const char* ANameColumn, const QString& APrefix)
{
    const QString appRowId = Column("APP_ROW_ID");
    // Compares with the previous application only, without a search, so rows of one application
    // must arrive together or it would get a second node.
    if (FCurrentTop < 0 || FTop[FCurrentTop].RowId != appRowId) {
        FCurrentTop = AddNode(FTop, kApplClass, appRowId,
                              SiebelObjectName(Column("APP_NAME"), appRowId, false, QStringLiteral("APPL")));
        FEdges.push_back({1, FTop[FCurrentTop].Id});
        FFirstVisit = false;
        // Without this reset, a middle object that ends one application and opens the next would
        // look unchanged, and its edge to the new application would be lost.
        FCurrentMid = -1;
    }
    const QString rowId = Column(ARowIdColumn);
    // FFirstVisit is left as it was, so further rows of a middle object on its first visit still
    // count as first visit.
    if (FCurrentMid >= 0 && FMid[FCurrentMid].RowId == rowId)
        return false;
    FCurrentMid = FindNode(FMid, rowId);
    if (FCurrentMid >= 0)
        FFirstVisit = false; // met under an earlier application: linked again, its children once
    else {
        FCurrentMid = AddNode(FMid, AMiddleClass, rowId, SiebelObjectName(Column(ANameColumn), rowId, false, APrefix));
        FFirstVisit = true;
    }
    FEdges.push_back({FTop[FCurrentTop].Id, FMid[FCurrentMid].Id});
    return true;
}

void TSiebelExtractorStep_ApplBusObjHierarchy::MapSourceRow(TEntityObjKW*, bool&, TDBArrayStmtsForEntObjKW*)
{
    // The result is not needed: within a first visit each distinct source row is another business
    // component, so FFirstVisit alone decides. Rows are collected in memory here and written in
    // AfterMoveLoop.
    EnterApplicationAndMiddle(kBusObjClass, "BO_ROW_ID", "BO_NAME", QStringLiteral("BO"));
    if (FFirstVisit)
        FViews.push_back({FMid[FCurrentMid].Id,
                          SiebelObjectName(Column("BUC_NAME"), Column("BUC_ROW_ID"), true, QStringLiteral("BC"))});
}

void TSiebelExtractorStep_ApplBusObjHierarchy::AfterMoveLoop(TEntityObjKW*)
{
    // Written after the last source row, when the lists are complete. A business object shared by
    // several applications has one node and counts once in the log.
    WriteLists({&FTop, &FMid}, FEdges, FViews);
    LogInfo(QStringLiteral("DD_TREENODE: ") + QString::number(FTop.size()) + QStringLiteral(" applications, ") +
            QString::number(FMid.size()) + QStringLiteral(" business objects extracted"));
}

void TSiebelExtractorStep_ApplBusObjHierarchy::AfterMoveCleanup()
{
    ClearLists();
    TSiebelExtractorStep_HierarchyBase::AfterMoveCleanup();
}

// ---- Tree 2: applications, screens, views -----------------------------------------------------------

void TSiebelExtractorStep_ApplScreenHierarchy::InitSourceSQL()
{
    // The same shape as for tree 1, with screens as the middle level and views as the lowest.
    // MapSourceRow needs the rows grouped by application, then screen, then view.
    SetSourceSQL(HierarchySQL(
        QStringLiteral("SELECT DISTINCT app.NAME as APP_NAME,app.ROW_ID as APP_ROW_ID,s.NAME as S_NAME,s.ROW_ID as "
                       "S_ROW_ID,vw.NAME as VW_NAME,vw.ROW_ID as VW_ROW_ID FROM "),
        QStringLiteral("ORDER BY app.NAME, app.ROW_ID, s.NAME, s.ROW_ID, vw.NAME, vw.ROW_ID")));
}

void TSiebelExtractorStep_ApplScreenHierarchy::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_HierarchyBase::BeforeMoveLoop(AEntObj);
    FTreeId = kScreenTreeId;
    ClearLists();
    const QStringList languages = ExtractLanguageIds();
    TDD_Tree tree;
    tree.InitDBForNewTree(FTreeId, QStringLiteral("Application+Screens+Views"), 1, QStringLiteral("Appl Root"),
                          kApplClass, QStringLiteral("Application"), QStringLiteral("Appl"), 1, true, languages);
    TDD_Tree::InitDBForNewTreeNodeClass(FTreeId, kScreenClass, QStringLiteral("Screen"), QStringLiteral("Screen"), 3,
                                        true, languages);
    TDD_Tree::InitDBForNewTreeNodeClass(FTreeId, kViewClass, QStringLiteral("View"), QStringLiteral("View"), 4, true,
                                        languages);
    FNodeCounter = 1;
}

void TSiebelExtractorStep_ApplScreenHierarchy::MapSourceRow(TEntityObjKW*, bool&, TDBArrayStmtsForEntObjKW*)
{
    // Example: screen S1 ends with view V9 and S2 starts with V9. Without the reset the view test
    // below would see no change and the edge S2-V9 would be missing.
    if (EnterApplicationAndMiddle(kScreenClass, "S_ROW_ID", "S_NAME", QStringLiteral("SCREEN")))
        FCurrentLow = -1; // a new screen starts its own views: the view that ended the one before may open it
    const QString viewRowId = Column("VW_ROW_ID");
    if (FFirstVisit && (FCurrentLow < 0 || FLow[FCurrentLow].RowId != viewRowId)) {
        // A view may already have a node from another screen. It is then reused and just gets one
        // more edge, so a view has one node however many screens show it.
        FCurrentLow = FindNode(FLow, viewRowId);
        if (FCurrentLow < 0)
            FCurrentLow = AddNode(FLow, kViewClass, viewRowId,
                                  SiebelObjectName(Column("VW_NAME"), viewRowId, false, QStringLiteral("VIEW")));
        FEdges.push_back({FMid[FCurrentMid].Id, FLow[FCurrentLow].Id});
    }
}

void TSiebelExtractorStep_ApplScreenHierarchy::AfterMoveLoop(TEntityObjKW*)
{
    // The view list is empty because the business components of the views are added by the second
    // step, which looks up the nodes written here.
    WriteLists({&FTop, &FMid, &FLow}, FEdges, {});
    LogInfo(QStringLiteral("DD_TREENODE: ") + QString::number(FTop.size()) + QStringLiteral(" applications, ") +
            QString::number(FMid.size()) + QStringLiteral(" screens, ") + QString::number(FLow.size()) +
            QStringLiteral(" views extracted"));
}

void TSiebelExtractorStep_ApplScreenHierarchy::AfterMoveCleanup()
{
    ClearLists();
    TSiebelExtractorStep_HierarchyBase::AfterMoveCleanup();
}

// ---- Tree 2, step 2: business components of the views -----------------------------------------------

const TEntityObjClassKW* TSiebelExtractorStep_ApplScreenHierarchy2::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_TreeNode_View>();
}

QStringList TSiebelExtractorStep_ApplScreenHierarchy2::WrittenAttributes() const
{
    // The same four columns are filled in MapSourceRow, on the direct path as well as through the
    // entity; keep the three places in step.
    return {"DD_TREE_ID", "DD_TREENODE_ID", "DD_VIEWTYPE", "DD_VIEWNAME"};
}

void TSiebelExtractorStep_ApplScreenHierarchy2::InitSourceSQL()
{
    // Applications and screens are not selected but remain in the join, so the views returned are
    // those reachable from an application's screen, as in the step that created the view nodes.
    // DISTINCT folds a view reached by several screens into one set of rows.
    SetSourceSQL(HierarchySQL(QStringLiteral("SELECT DISTINCT vw.NAME as VW_NAME,vw.ROW_ID as VW_ROW_ID,buc.NAME as "
                                             "BUC_NAME, buc.ROW_ID as BUC_ROW_ID FROM "),
                              QStringLiteral("ORDER BY vw.NAME, vw.ROW_ID, buc.NAME, buc.ROW_ID")));
}

void TSiebelExtractorStep_ApplScreenHierarchy2::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_HierarchyBase::BeforeMoveLoop(AEntObj);
    FViewNodes.clear();
    FCurrentView.clear();
    // Zero means that no view has been looked up yet. It cannot be mistaken for a view node, since
    // their ids start above 1.
    FCurrentNode = 0;
    // The view nodes the screen step wrote (in this run or an earlier one), by their Siebel row id.
    auto q = OpenRepoQuery(QStringLiteral("SELECT TEMP_EXTRACT_INFO1, DD_TREENODE_ID FROM DD_TREENODE WHERE "
                                          "DD_TREE_ID=%1 AND DD_TREENODECLASS_ID=%2 ORDER BY TEMP_EXTRACT_INFO1")
                               .arg(kScreenTreeId)
                               .arg(kViewClass),
                           1000);
    for (; !q->Eof(); q->Next())
        FViewNodes.emplace_back(q->Fields()[0].IsNull() ? QString() : q->Fields()[0].AsString(),
                                q->Fields()[1].AsInteger());
    // The repository's collation need not be the program's: sort here for the seek.
    std::sort(FViewNodes.begin(), FViewNodes.end());
}

void TSiebelExtractorStep_ApplScreenHierarchy2::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                             TDBArrayStmtsForEntObjKW*)
{
    const QString viewRowId = Column("VW_ROW_ID");
    // The lookup runs when the view changes; the sort by view makes that once per view, and its
    // further business components reuse FCurrentNode.
    if (FCurrentNode == 0 || viewRowId != FCurrentView) {
        // The search must order strings as the sort in BeforeMoveLoop did, and both use the
        // comparison of QString. lower_bound gives the first entry not less than the row id, which
        // can be another view, hence the equality test that follows.
        const auto it = std::lower_bound(FViewNodes.begin(), FViewNodes.end(), viewRowId,
                                         [](const auto& e, const QString& v) { return e.first < v; });
        // A view without a node means the screen tree in the repository does not match the Siebel
        // source. The iterator is dereferenced right after, so the error call must not return.
        if (it == FViewNodes.end() || it->first != viewRowId)
            SchemabankError(QStringLiteral("TSiebelExtractorStep_ApplScreenHierarchy2 / cannot seek View in TreeNodes"));
        FCurrentView = viewRowId;
        FCurrentNode = it->second;
    }
    const QString name = SiebelObjectName(Column("BUC_NAME"), Column("BUC_ROW_ID"), true, QStringLiteral("BC"));
    if (Direct()) {
        // Created with the first row because it needs the entity object passed in here. With no
        // source rows it stays null, which AfterMoveLoop checks before flushing.
        if (!FDirectViews)
            FDirectViews = std::make_unique<TDirectInsert>(
                RepoConnection(), *AEntObj, QStringList{"DD_TREE_ID", "DD_TREENODE_ID", "DD_VIEWTYPE", "DD_VIEWNAME"});
        static const QString viewType = TDD_ViewType_Enum::TypeToString(TDD_ViewType::dd_viewtype_BO1);
        FDirectViews->Row(kScreenTreeId, FCurrentNode, viewType, name);
        // Written; the template's move has nothing left to write.
        ASkip = true;
        return;
    }
    // On this path the row is only filled in; ASkip stays untouched so that the surrounding move
    // writes the entity.
    auto& v = static_cast<TDD_TreeNode_View&>(*AEntObj);
    v.ClearAllAttrValues();
    v.SetDD_TREE_ID(kScreenTreeId);
    v.SetDD_TREENODE_ID(FCurrentNode);
    v.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_BO1);
    v.SetDD_VIEWNAME(name);
}

void TSiebelExtractorStep_ApplScreenHierarchy2::AfterMoveLoop(TEntityObjKW*)
{
    if (FDirectViews)
        FDirectViews->Flush();
}

void TSiebelExtractorStep_ApplScreenHierarchy2::AfterMoveCleanup()
{
    // The insert was built on the repository connection and the step's entity object, so it is
    // released before the base class cleans up. Its rows were flushed in AfterMoveLoop.
    FDirectViews.reset();
    FViewNodes.clear();
    FCurrentView.clear();
    FCurrentNode = 0;
    TSiebelExtractorStep_HierarchyBase::AfterMoveCleanup();
}
