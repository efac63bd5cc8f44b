// The JD Edwards view and system-code steps: "Views.xml" and "SysCodes.xml".
#include "ExtractJDEDSteps.h"


// ---- Views ------------------------------------------------------------------------------------------

struct TExtractorStepJDED_ReadViewXML::TColumnPool
{
    // Column objects circulate here: NewViewField takes them out, and ViewObjsInit hands the
    // finished view's list back when the next view starts.
    TEntityObjPool<TDD_ViewField> Columns;
};

TExtractorStepJDED_ReadViewXML::TExtractorStepJDED_ReadViewXML() = default;
// Defined here, after TColumnPool, because destroying the pool needs its complete type, which the
// header only declares.
TExtractorStepJDED_ReadViewXML::~TExtractorStepJDED_ReadViewXML() = default;

void TExtractorStepJDED_ReadViewXML::CreateWorkingObjects()
{
    FDD_View = std::make_unique<TDD_View>();
    FDD_View_Desc = std::make_unique<TDD_View_Desc>();
    FDD_ViewFieldList = std::make_unique<TDD_ViewFieldList>();
    FColumnPool = std::make_unique<TColumnPool>();
    // The view statement has to exist first, since the description and column statements are given
    // its pointer as their parent.
    FDD_ViewCachedStmt = NewStmts(ViewBatch);
    FDD_View_DescCachedStmt = NewStmts(ViewBatch, FDD_ViewCachedStmt.get());
    // Column rows get ten times the room of view rows: with a ViewBatch of 100 this would be 1000
    // columns.
    FDD_ViewFieldCachedStmt = NewStmts(ViewBatch * 10, FDD_ViewCachedStmt.get());
}

// The first call reads the names and prefixes of all tables into a hash, and later calls are
// answered from memory. DD_TABLE must therefore be filled before the views are read. False means
// the table is unknown, and the reader then drops the column; a known table with an empty prefix
// still gives true.
bool TExtractorStepJDED_ReadViewXML::GetCachedTablePrefix(const QString& ATableName, QString& APrefix)
{
    if (!FTablePrefixes) {
        // Filled as a local and moved into the member only when complete: if the query throws, the
        // next call reads again instead of trusting half a hash.
        auto prefixes = std::make_unique<QHash<QString, QString>>();
        ReadRepoRows(
            QStringLiteral("SELECT DD_TABLENAME, TEMP_EXTRACT_INFO2 FROM DD_TABLE"),
            [&prefixes](const auto& f) { prefixes->insert(f(0), f(1)); }, SetBasedWays());
        FTablePrefixes = std::move(prefixes);
    }
    // The lookup is case-sensitive. It works because the XML readers make table names upper case
    // both when storing tables and when reading a view's columns.
    const auto it = FTablePrefixes->constFind(ATableName);
    if (it == FTablePrefixes->constEnd()) {
        APrefix.clear();
        ReportMissingTable(ATableName);
        return false;
    }
    APrefix = it.value();
    return true;
}

void TExtractorStepJDED_ReadViewXML::FreeWorkingObjects()
{
    FTablePrefixes.reset();
    // The dependent statements go before the view statement they point to.
    FDD_ViewFieldCachedStmt.reset();
    FDD_View_DescCachedStmt.reset();
    FDD_ViewCachedStmt.reset();
    FDD_ViewFieldList.reset();
    FColumnPool.reset();
    FDD_View_Desc.reset();
    FDD_View.reset();
    ClearTableCache();
}

// The step's three inserts when it writes directly, each made from the first object it writes.
struct TExtractorStepJDED_ReadViewXML::TDirectRows
{
    // Each pointer stays null until its first row is written, which is why Flush tests them.
    std::unique_ptr<TDirectInsert> Views, ViewDescs, ViewFields;

    // Parents first, as the bulk statements send them.
    void Flush()
    {
        for (auto* insert : {&Views, &ViewDescs, &ViewFields})
            if (*insert)
                (*insert)->Flush();
    }
};

// Load may run twice, first directly and then through the bulk statements, so a refused first
// attempt must leave neither rows nor notes behind.
void TExtractorStepJDED_ReadViewXML::DoExtract()
{
    LoadDirectFirst(QStringLiteral("The views are read again and written through the bulk statements"),
                    [this](bool ADirect) { Load(ADirect); });
}

void TExtractorStepJDED_ReadViewXML::Load(bool ADirect)
{
    CreateWorkingObjects();
    const auto read = [this] {
        // The callback frees the working objects, so after the read only FDirect still holds rows
        // that Load has to flush.
        RunReader<TJDEXMLViews>(
            this, {FDD_ViewCachedStmt.get(), FDD_View_DescCachedStmt.get(), FDD_ViewFieldCachedStmt.get()},
            [this] { FreeWorkingObjects(); });
    };
    if (!ADirect)
        read();
    else {
        // A set FDirect is what makes ViewObjsDBWrite write directly; while it is null, rows go to
        // the bulk statements.
        FDirect = std::make_unique<TDirectRows>();
        // Notes wait until the outcome is known; otherwise a skipped view would be reported by the
        // refused attempt and again by the bulk one.
        HoldNotes();
        // Declared before the write scope and so run after it: the transaction is settled before
        // the inserts are dropped, whichever way the block is left.
        auto forget = qScopeGuard([this] {
            FDirect.reset();
            ForgetNotes();
        });
        // A refused row leaves the scope uncommitted: it takes back everything written.
        TSQLiteRepoWriteScope scope(*this);
        try {
            read();
            FDirect->Flush();
        } catch (const TDirectRefused&) {
            // This handler must stay ahead of the general one, which commits: the bulk attempt
            // would then insert rows that are already there.
            throw;
        } catch (...) {
            // What was read before the error is written, as the bulk statements write their pending rows.
            FDirect->Flush();
            // Reached only if the flush went through. A refusal there leaves with TDirectRefused
            // in place of the first error, and nothing is committed.
            GiveNotes();
            CommitAfterError(scope);
            throw;
        }
        GiveNotes();
        scope.Commit();
    }
    // A test run only checks that the XML file exists, so there are no new rows to count.
    if (IsTestRun())
        return;
    LogRepoRecordCount(TDD_View());
    LogRepoRecordCount(TDD_View_Desc());
    LogRepoRecordCount(TDD_ViewField());
}

// Called by the reader at a view's NAME attribute, before its other values. The same objects serve
// every view, so without the clearing a view lacking a description would inherit the previous
// one's.
void TExtractorStepJDED_ReadViewXML::ViewObjsInit()
{
    FDD_View->ClearAllAttrValues();
    FDD_View_Desc->ClearAllAttrValues();
    FDD_View_Desc->SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    FColumnPool->Columns.GiveBack(*FDD_ViewFieldList);
}

// The caller owns the object. A column that never reaches the field list, because its table is
// unknown, is destroyed and does not return to the pool.
std::unique_ptr<TDD_ViewField> TExtractorStepJDED_ReadViewXML::NewViewField()
{
    return FColumnPool->Columns.Take();
}

void TExtractorStepJDED_ReadViewXML::ViewObjsDBWrite()
{
    // Columns with unknown tables were never added, so a view made only of those is left out
    // entirely, rather than stored without columns.
    if (FDD_ViewFieldList->Count() == 0) {
        Note(QStringLiteral("View: ") + FDD_View->DD_VIEWNAME() + QStringLiteral(" skipped (no valid fields found)"));
        return;
    }
    TADxConnectionKW& repo = RepoConnection();
    if (FDirect)
        WriteDirectRow(repo, FDirect->Views, *FDD_View);
    else
        FDD_ViewCachedStmt->DBWriteDirect(*FDD_View, TEntityObjDBWriteMode::objdbInsert);
    // A view without a header still gets its description row, under its own name.
    FDD_View_Desc->SetDD_VIEWNAME(FDD_View->DD_VIEWNAME());
    FDD_View_Desc->SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
    LimitDescTexts(*FDD_View_Desc);
    if (FDirect)
        WriteDirectRow(repo, FDirect->ViewDescs, *FDD_View_Desc);
    else
        FDD_View_DescCachedStmt->DBWriteDirect(*FDD_View_Desc, TEntityObjDBWriteMode::objdbInsert);
    // Positions and names must be final before the loop below writes the rows. The reader stores a
    // SEQ of 65535 as -1, for instance.
    FDD_ViewFieldList->ReNumberPosits();
    // View field names carry no table prefix, so joined tables can give the same one: AN8 from
    // tables with the prefixes AB and WW has the field names ABAN8 and WWAN8, but the view field
    // name AN8 twice.
    FDD_ViewFieldList->UnifyViewFieldNames();
    for (TDD_ViewField* f : *FDD_ViewFieldList)
        if (FDirect)
            WriteDirectRow(repo, FDirect->ViewFields, *f);
        else
            FDD_ViewFieldCachedStmt->DBWriteDirect(*f, TEntityObjDBWriteMode::objdbInsert);
}

// Replaces one digit of the field name by an underscore and the retry number. Levels 0, 1 and 2
// give _1, _2 and _3, which are also the forms JDENameToRepoName makes of @, # and $. ABURL1 thus
// becomes ABURL_1, then ABURL_2, then ABURL_3.
bool TExtractorStepJDED_ReadViewXML::AlternativeFieldName(TDD_ViewField& AViewField, int ARetryLevel)
{
    if (ARetryLevel > 2)
        return false;
    // Each try starts from the name first read, not from the last attempt: changing ABURL_1 again
    // would give ABURL__2.
    const QString first = AViewField.TEMP_EXTRACT_INFO1();
    // A 1 anywhere is preferred to an earlier 2 or 3: A2B1 becomes A2B_1 at level 0. A name with
    // none of the three digits cannot be repaired.
    qsizetype pos = first.indexOf(u'1');
    if (pos < 0)
        pos = first.indexOf(u'2');
    if (pos < 0)
        pos = first.indexOf(u'3');
    if (pos < 0)
        return false;
    AViewField.SetDD_FIELDNAME(first.left(pos) + u'_' + QString::number(ARetryLevel + 1) + first.mid(pos + 1));
    return true;
}

void TExtractorStepJDED_ReadViewXML::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int ARetryLevel,
                                                         TADErrorAction& AAction, bool&)
{
    // Only column rows can be repaired; view and description rows fail the cast and are skipped at
    // once.
    auto* field = dynamic_cast<TDD_ViewField*>(&AEntObj);
    AAction = field && AlternativeFieldName(*field, ARetryLevel) ? TADErrorAction::eaRetry : TADErrorAction::eaSkip;
}

// ---- System codes -----------------------------------------------------------------------------------

TExtractorStepJDED_ReadSysCodeXML::TExtractorStepJDED_ReadSysCodeXML() = default;
TExtractorStepJDED_ReadSysCodeXML::~TExtractorStepJDED_ReadSysCodeXML() = default;

void TExtractorStepJDED_ReadSysCodeXML::CreateWorkingObjects()
{
    FDD_TreeNode = std::make_unique<TDD_TreeNode>();
    FDD_TreeNode_Desc = std::make_unique<TDD_TreeNode_Desc>();
    FDD_TreeStruct = std::make_unique<TDD_TreeStruct>();
    FDD_TreeNodeList = std::make_unique<TDD_TreeNodeList>();
    FDD_TreeNodeCachedStmt = NewStmts(NodeBatch);
    FDD_TreeNode_DescCachedStmt = NewStmts(NodeBatch, FDD_TreeNodeCachedStmt.get());
    FDD_TreeStructCachedStmt = NewStmts(NodeBatch, FDD_TreeNodeCachedStmt.get());
}

void TExtractorStepJDED_ReadSysCodeXML::FreeWorkingObjects()
{
    FDD_TreeStructCachedStmt.reset();
    FDD_TreeNode_DescCachedStmt.reset();
    FDD_TreeNodeCachedStmt.reset();
    FDD_TreeNodeList.reset();
    FDD_TreeStruct.reset();
    FDD_TreeNode_Desc.reset();
    FDD_TreeNode.reset();
}

void TExtractorStepJDED_ReadSysCodeXML::DoExtract()
{
    CreateWorkingObjects();
    // One transaction over the tree, its nodes and their links: a commit for each of the tree's rows and
    // each part writes to the disk again and again. What was written before an error stays, as it did when
    // each part was committed on its own.
    TSQLiteRepoWriteScope scope(*this);
    if (!IsTestRun()) {
        try {
            QStringList languages;
            for (const auto& l : ExtractLanguages())
                if (l->SelectedForExtract)
                    languages << l->LanguageIDRepo;
            TDD_Tree tree;
            // The tree, root node and node class created here under number 1 are the ones
            // TreeNodeObjsInit refers to. The reader numbers the code nodes from 2, which leaves 1
            // to the root.
            tree.InitDBForNewTree(
                1, ERPTypeAsDispStringShort(TERPType::ERPTypeJDED) + QStringLiteral(" System Code Hierarchy"), 1,
                QStringLiteral("System Codes Root Node"), 1, QStringLiteral("System Code"), QStringLiteral("SysCode"),
                1, true, languages);
        } catch (...) {
            // The reader has not started yet, so its cleanup callback cannot do this.
            FreeWorkingObjects();
            CommitAfterError(scope);
            throw;
        }
    }
    // The node copies outlive the reader: the links below need them.
    std::unique_ptr<TDD_TreeNodeList> nodes;
    try {
        RunReader<TJDEXMLSysCodes>(
            this, {FDD_TreeNodeCachedStmt.get(), FDD_TreeNode_DescCachedStmt.get(), FDD_TreeStructCachedStmt.get()},
            [this, &nodes] {
                // The list must be moved out first, because FreeWorkingObjects would destroy it.
                nodes = std::move(FDD_TreeNodeList);
                FreeWorkingObjects();
            });
    } catch (...) {
        CommitAfterError(scope);
        throw;
    }
    if (IsTestRun())
        return;
    LogRepoRecordCount(TDD_TreeNode());
    LogRepoRecordCount(TDD_TreeNode_Desc());
    LogRepoRecordCount(TDD_TreeStruct());
    // Put back into the member, where WriteSystemCodeLinks looks for it.
    FDD_TreeNodeList = std::move(nodes);
    try {
        LinkToSystemCodes();
    } catch (...) {
        FDD_TreeNodeList.reset();
        CommitAfterError(scope);
        throw;
    }
    FDD_TreeNodeList.reset();
    scope.Commit();
}

void TExtractorStepJDED_ReadSysCodeXML::LinkToSystemCodes()
{
    // Direct writes inside the step's own transaction, behind a savepoint that a refused link rolls back to.
    const bool direct = SetBasedWays() && RepoConnection().InTransaction();
    if (direct) {
        // Held in an optional outside the try block, so that it is still alive in the handler and
        // can be ended there on purpose.
        std::optional<DacSavepoint> savepoint(std::in_place, RepoConnection().Dac(),
                                              QStringLiteral("TALVEX_JDE_LINKS"));
        try {
            LinkTablesToSystemCodes(true);
            LinkViewsToSystemCodes(true);
            savepoint->Release();
            // Counted after both, so that a refused link leaves no count behind.
            LogRepoRecordCount(TDD_TreeNode_Table());
            LogRepoRecordCount(TDD_TreeNode_View());
            return;
        } catch (const TDirectRefused& e) {
            // Ending the unreleased savepoint takes back the table and view links together. This
            // has to happen before the bulk statements write the same links again.
            savepoint.reset();
            LogInfo(QStringLiteral("The system code links are written again through the bulk statements"),
                    QString::fromUtf8(e.what()));
        }
    }
    LinkTablesToSystemCodes(false);
    LogRepoRecordCount(TDD_TreeNode_Table());
    LinkViewsToSystemCodes(false);
    LogRepoRecordCount(TDD_TreeNode_View());
}

void TExtractorStepJDED_ReadSysCodeXML::TreeNodeObjsInit()
{
    FDD_TreeNode->ClearAllAttrValues();
    FDD_TreeNode->SetDD_TREE_ID(1);
    FDD_TreeNode->SetDD_TREENODECLASS_ID(1);
    FDD_TreeNode->SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
    FDD_TreeNode->SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
    FDD_TreeNode->SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
    FDD_TreeNode_Desc->ClearAllAttrValues();
    FDD_TreeNode_Desc->SetDD_TREE_ID(1);
    FDD_TreeNode_Desc->SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    FDD_TreeStruct->ClearAllAttrValues();
    FDD_TreeStruct->SetDD_TREE_ID(1);
    // Each code hangs directly under the root, so the tree has just two levels.
    FDD_TreeStruct->SetDD_PARENTNODE_ID(1);
}

// Called at the end of a SYSTEMCODE element whose code is not empty. The node row goes first
// because the description and the parent link refer to its number.
void TExtractorStepJDED_ReadSysCodeXML::TreeNodesDBWrite()
{
    FDD_TreeNodeCachedStmt->DBWriteDirect(*FDD_TreeNode, TEntityObjDBWriteMode::objdbInsert);
    FDD_TreeNode_Desc->SetDD_TREENODE_ID(FDD_TreeNode->DD_TREENODE_ID());
    LimitDescTexts(*FDD_TreeNode_Desc);
    FDD_TreeNode_DescCachedStmt->DBWriteDirect(*FDD_TreeNode_Desc, TEntityObjDBWriteMode::objdbInsert);
    FDD_TreeStruct->SetDD_CHILDNODE_ID(FDD_TreeNode->DD_TREENODE_ID());
    FDD_TreeStructCachedStmt->DBWriteDirect(*FDD_TreeStruct, TEntityObjDBWriteMode::objdbInsert);
    // A copy is kept because the next code overwrites FDD_TreeNode, while the links written later
    // need every node's code and number.
    FDD_TreeNodeList->CloneAndAppendEntityObj(*FDD_TreeNode);
}

void TExtractorStepJDED_ReadSysCodeXML::RepairParamArrayRow(TEntityObjKW&, const QString&, int, TADErrorAction& AAction,
                                                            bool&)
{
    // A refused row is dropped without another try, since there is no alternative value as there
    // is for view columns.
    AAction = TADErrorAction::eaSkip;
}

namespace {

// The first node of each system code, by code (codes compare exactly).
std::map<QString, int> NodesByCode(const TDD_TreeNodeList& ANodes)
{
    std::map<QString, int> byCode;
    // emplace keeps an existing entry, so if nodes 5 and 9 share a code, links go to 5.
    for (TDD_TreeNode* n : ANodes)
        byCode.emplace(n->TEMP_EXTRACT_INFO1(), n->DD_TREENODE_ID());
    return byCode;
}

} // namespace

void TExtractorStepJDED_ReadSysCodeXML::LinkTablesToSystemCodes(bool ADirect)
{
    // One object serves all links: the tree number stays, and the callback changes only the node
    // and the table name.
    TDD_TreeNode_Table link;
    link.SetDD_TREE_ID(1);
    WriteSystemCodeLinks(
        ADirect,
        QStringLiteral(
            "SELECT DD_TABLENAME, TEMP_EXTRACT_INFO1 from DD_TABLE ORDER BY TEMP_EXTRACT_INFO1, DD_TABLENAME"),
        link, [&link](int ANode, const QString& AName) {
            link.SetDD_TREENODE_ID(ANode);
            link.SetDD_TABLENAME(AName);
        });
}

void TExtractorStepJDED_ReadSysCodeXML::LinkViewsToSystemCodes(bool ADirect)
{
    TDD_TreeNode_View link;
    link.SetDD_TREE_ID(1);
    link.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
    WriteSystemCodeLinks(ADirect,
                         QStringLiteral("SELECT DD_VIEWNAME, TEMP_EXTRACT_INFO1 from DD_VIEW WHERE "
                                        "DD_VIEWTYPE='DB' ORDER BY TEMP_EXTRACT_INFO1, DD_VIEWNAME"),
                         link, [&link](int ANode, const QString& AName) {
                             link.SetDD_TREENODE_ID(ANode);
                             link.SetDD_VIEWNAME(AName);
                         });
}

// ASql must give the object's name first and its system code second. ASet puts the node number and
// name into ALink, which is then written once for each matching row.
void TExtractorStepJDED_ReadSysCodeXML::WriteSystemCodeLinks(bool ADirect, const QString& ASql, TEntityObjKW& ALink,
                                                             const std::function<void(int, const QString&)>& ASet)
{
    const std::map<QString, int> byCode = NodesByCode(*FDD_TreeNodeList);
    // Only one of the two writers is ever used: stmts is null for direct writing, and rows stays
    // null otherwise or when no code matches.
    auto stmts = ADirect ? nullptr : NewStmts(LinkBatch);
    std::unique_ptr<TDirectInsert> rows;
    ReadRepoRows(
        ASql,
        [&](const auto& f) {
            const auto it = byCode.find(f(1));
            // An object whose system code has no node gets no link, and the run goes on.
            if (it == byCode.end())
                return;
            ASet(it->second, f(0));
            if (ADirect)
                WriteDirectRow(RepoConnection(), rows, ALink, false);
            else
                stmts->DBWriteDirect(ALink, TEntityObjDBWriteMode::objdbInsert);
        },
        SetBasedWays());
    if (rows)
        rows->Flush();
    // Sends the last, partly filled batch: with a LinkBatch of 100, 250 links would leave 50
    // pending here.
    if (stmts)
        stmts->ParamArrayApplyPendingExecutes();
}

