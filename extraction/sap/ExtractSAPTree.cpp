// The two SAP application hierarchies: application components nested by their position ids, development
// classes, programs, function groups and transactions under their parents, and the tables and views of
// each development class or program.
#include "ExtractSAP.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"
#include "utils/kwError.h"

#include <algorithm>
#include <unordered_map>

using TEnt = TEntityObjSQLHelperKW;

namespace {

// AName must be an attribute link name of the entity, because callers use the returned pointer
// straight away without testing it.
TAttributeLinkObjKW* Attr(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
}

// A null attribute becomes a null QString, so callers can append or compare the result without
// testing IsNull() themselves.
QString AttrText(TEntityObjKW& AObj, const char* AName)
{
    TAttributeLinkObjKW* a = Attr(AObj, AName);
    return a->IsNull() ? QString() : a->AsString();
}

// TExtractorStepSAP_DF14L stores this key in TEMP_EXTRACT_INFO1 of its extra node, and
// TExtractorStepSAP_TDEVC::ParentKey returns it for a class without component. Both must use the
// same value, or those classes find no parent and are skipped.
const QString ExtraNodeKey = QStringLiteral("ZZ|$$00000");
// Stored as the position id of the extra node. It has no dash and just five characters, so the
// hierarchy loop hangs that node directly under node 1, and FillMissingTreeNodeDesc recognises the
// node by it.
const QString ExtraNodePosition = QStringLiteral("ZZ|$$");

// A new node starts with all three flags at No, whatever is attached to it later, so the columns
// are filled even for a node that stays a leaf.
void SetNoFlags(TDD_TreeNode& ANode)
{
    ANode.SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
    ANode.SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
    ANode.SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
}

} // namespace

// ---- TExtractorStepSAP_TreeNode_Base ----------------------------------------------------------------

TExtractorStepSAP_TreeNode_Base::TExtractorStepSAP_TreeNode_Base() = default;
TExtractorStepSAP_TreeNode_Base::~TExtractorStepSAP_TreeNode_Base() = default;

// The ids and flags are set in MapSourceRow and do not appear in FMapping, so all attributes are
// activated here to have them written too. AEntObj may be null.
void TExtractorStepSAP_TreeNode_Base::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TExtractorStepSAP::BeforeMoveLoop(AEntObj);
    if (AEntObj)
        AEntObj->SetAllAttrActive();
}

// Drops the class objects of this run. Afterwards ParentNodeClassIDs() of the description and link
// steps falls back to class 0 until InitLeafNodeClass() builds them again.
void TExtractorStepSAP_TreeNode_Base::AfterMoveCleanup()
{
    FDD_TreeNodeClass.reset();
    FDD_TreeNodeClass_Desc.reset();
}

QStringList TExtractorStepSAP_TreeNode_Base::RunRepoLanguageIds() const
{
    QStringList ids;
    for (const auto& l : ExtractLanguages())
        ids << l->LanguageIDRepo;
    return ids;
}

// Builds the node class and its description in memory and writes nothing to the repository. Steps
// that need the class stored pass both objects to TDD_Tree afterwards. The icon id is the same
// number as the class id, so a new class also needs an icon with that number.
void TExtractorStepSAP_TreeNode_Base::InitNodeClass(int AClass, bool ADelete, const QString& AShortDesc,
                                                    const QString& ASuffix)
{
    FDD_TreeNodeClass = std::make_unique<TDD_TreeNodeClass>();
    FDD_TreeNodeClass->SetDD_TREE_ID(TreeID());
    FDD_TreeNodeClass->SetDD_TREENODECLASS_ID(AClass);
    FDD_TreeNodeClass->SetICON_ID(AClass);
    FDD_TreeNodeClass->SetDELETEIFHASNOCHILDS(ADelete ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    FDD_TreeNodeClass_Desc = std::make_unique<TDD_TreeNodeClass_Desc>();
    FDD_TreeNodeClass_Desc->SetDD_TREE_ID(TreeID());
    FDD_TreeNodeClass_Desc->SetDD_TREENODECLASS_ID(AClass);
    FDD_TreeNodeClass_Desc->SetSHORT_DESC(AShortDesc);
    FDD_TreeNodeClass_Desc->SetDESC_SUFFIX(ASuffix);
}

// Class id 1 is also written out as a literal in TExtractorStepSAP_DF14L, in MapSourceRow, the
// extra node and the structure query, so the number has to be changed in all those places
// together.
void TExtractorStepSAP_TreeNode_Base::InitNodeClassApplComp()
{
    InitNodeClass(1, true, QStringLiteral("Application Component"), QStringLiteral("ApplComp"));
}

void TExtractorStepSAP_TreeNode_Base::InitNodeClassDevClass()
{
    InitNodeClass(2, true, QStringLiteral("Development Class"), QStringLiteral("DevClass"));
}

void TExtractorStepSAP_TreeNode_Base::InitNodeClassProgram()
{
    InitNodeClass(3, true, QStringLiteral("SAP Program"), QStringLiteral("Program"));
}

void TExtractorStepSAP_TreeNode_Base::InitNodeClassFunctionGroup()
{
    InitNodeClass(5, true, QStringLiteral("SAP Function Group"), QStringLiteral("FuncGroup"));
}

// Unlike the other classes here, transactions pass false for ADelete, so DELETEIFHASNOCHILDS is No
// for them.
void TExtractorStepSAP_TreeNode_Base::InitNodeClassTransaction()
{
    InitNodeClass(4, false, QStringLiteral("SAP Transactions"), QStringLiteral("Transact."));
}

// The name is XX, the index character and the primary key name without its first two characters:
// with "2" and a key named PKABC it becomes XX2ABC. Without a primary key the table name takes the
// place of the rest. The index is unknown to the metadata, which is how DropRepoIndexesNotInMeta
// finds it again.
void TExtractorStepSAP_TreeNode_Base::CreateTempRepoIndex(const QString& AIndexChar, const QString& AFieldList)
{
    TDD_TreeNode node;
    const TIndexKW* pk = node.Entity()->IndexPK();
    const QString name = QStringLiteral("XX") + AIndexChar + (pk ? pk->Name().mid(2) : QStringLiteral("DD_TREENODE"));
    ExecRepoSQL(QStringLiteral("CREATE INDEX ") + name + QStringLiteral(" ON ") + node.Entity()->Name() +
                QStringLiteral(" (") + AFieldList + u')');
}

// A failed drop is logged as a warning and not passed on. That matters in the error path of
// TExtractorStepSAP_DF14L::AfterMoveLoop, where an exception from here would replace the one being
// rethrown.
void TExtractorStepSAP_TreeNode_Base::DropRepoIndexesNotInMeta()
{
    TDD_TreeNode node;
    try {
        TEnt::SQLDropAllIndexesIfNotInMeta(node, &RepoConnection());
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Failed to drop the indexes"), QString::fromUtf8(e.what()));
    }
}

// Gives each node of the current class a description in each repository language that lacks one.
// Call it after the move loop, because the NOT EXISTS test sees just the descriptions already
// stored, and while FDD_TreeNodeClass still exists, since tree and class id come from it.
void TExtractorStepSAP_TreeNode_Base::InsertMissingTreeNodeDescs()
{
    const int tree = FDD_TreeNodeClass->DD_TREE_ID();
    const int cls = FDD_TreeNodeClass->DD_TREENODECLASS_ID();
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    TDBArrayStmtsForEntObjKW stmts(&RepoConnection(), min, max);
    BindParamArrayErrors(stmts);
    // The template node carries the key and the two TEMP_EXTRACT_INFO texts to
    // FillMissingTreeNodeDesc. Its other attributes are inactive and hold no data from the row, so
    // an override must not read them.
    TDD_TreeNode tmpl;
    tmpl.SetAllAttrInActive();
    tmpl.SetAllPKAttrActive();
    Attr(tmpl, "TEMP_EXTRACT_INFO1")->SetActive(true);
    Attr(tmpl, "TEMP_EXTRACT_INFO2")->SetActive(true);
    // %LANG% occurs twice, as a result column and in the NOT EXISTS test, and both are replaced by
    // the quoted language id. The loop below reads the columns by number, so their order here must
    // match Fields()[0], [1], [3] and [4].
    const QString sqlTmpl =
        QStringLiteral("SELECT DD_TREE_ID, DD_TREENODE_ID, %LANG% AS DD_LANGUAGE_ID, TEMP_EXTRACT_INFO1, "
                       "TEMP_EXTRACT_INFO2 FROM DD_TREENODE A WHERE DD_TREE_ID = ") +
        QString::number(tree) + QStringLiteral(" AND DD_TREENODECLASS_ID = ") + QString::number(cls) +
        QStringLiteral(
            " AND NOT EXISTS (SELECT DD_TREENODE_ID FROM DD_TREENODE_DESC DSC WHERE DSC.DD_TREE_ID=A.DD_TREE_ID "
            "AND DSC.DD_TREENODE_ID=A.DD_TREENODE_ID AND DSC.DD_LANGUAGE_ID=%LANG%)");
    LogInfo(QStringLiteral("DD_TREENODE_DESC: insert missing description texts"));
    // The languages come from the repository setting and not from ExtractLanguages(), so a
    // repository language that this run does not extract gets its default texts as well.
    for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
        const QString id = lang->LanguageIDRepo;
        if (CurrentLogTreeMessage())
            CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("open select and fetch rows"));
        // All rows are fetched before the first insert, so the select, which tests
        // DD_TREENODE_DESC, is not still being read while rows are added to that table.
        auto q = OpenRepoQueryFetchAll(QString(sqlTmpl).replace(QStringLiteral("%LANG%"), TalvexQuoted(id)), 1000);
        int n = 0;
        for (; !q->Eof(); q->Next()) {
            ++n;
            tmpl.SetDD_TREE_ID(q->Fields()[0].AsInteger());
            tmpl.SetDD_TREENODE_ID(q->Fields()[1].AsInteger());
            tmpl.SetTEMP_EXTRACT_INFO1(q->Fields()[3].AsString());
            tmpl.SetTEMP_EXTRACT_INFO2(q->Fields()[4].AsString());
            TDD_TreeNode_Desc desc;
            desc.SetDD_TREE_ID(tmpl.DD_TREE_ID());
            desc.SetDD_TREENODE_ID(tmpl.DD_TREENODE_ID());
            desc.SetDD_LANGUAGE_ID(id);
            // This placeholder remains if the step's FillMissingTreeNodeDesc leaves SHORT_DESC
            // alone.
            desc.SetSHORT_DESC(QStringLiteral("<TreeNode no name>"));
            FillMissingTreeNodeDesc(tmpl, desc);
            // The overrides assign their text without a length check, so the limit has to be
            // applied after them and before the write.
            LimitDescTextsToColumnLength(desc);
            stmts.DBWriteDirect(desc, TEntityObjDBWriteMode::objdbInsert);
            if (n % 1000 == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("Language: '") + id +
                                                              QStringLiteral("' write record: ") + QString::number(n));
        }
        // Sends the last, partly filled array of this language, so the count logged next refers to
        // rows that have been handed to the database.
        stmts.ParamArrayApplyPendingExecutes();
        LogInfo(QStringLiteral("Language: '") + id +
                QStringLiteral("' / No of missing DD_TREENODE_DESC (set to defaul text): ") + QString::number(n));
    }
}

// ---- Application components -------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DF14L::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_TreeNode>();
}

// Reads the active components that are not marked 'D' in SYNCH. The IS NULL test is needed because
// SYNCH <> 'D' is not true for a null column, and such rows would be lost.
void TExtractorStepSAP_DF14L::DoExtract()
{
    // TEMP_EXTRACT_INFO1 is the key by which later steps find a node, and TEMP_EXTRACT_INFO2 holds
    // the position id from which AfterMoveLoop derives the nesting.
    FMapping = QStringList{"TEMP_EXTRACT_INFO1=FCTR_ID;TEXT Width 20", "TEMP_EXTRACT_INFO2=PS_POSID;TEXT Width 24"};
    DoSAPExtract(
        QStringLiteral("FROM ") + Owner() +
        QStringLiteral("DF14L WHERE AS4LOCAL = 'A' AND (SYNCH <> 'D' OR SYNCH IS NULL)%TESTA%ORDER BY FCTR_ID"));
}

// The node class must exist before InitDBForNewTree, which receives both class objects. This step
// creates the tree itself, so it has to run before the steps that add nodes to it or look for
// parents in it.
void TExtractorStepSAP_DF14L::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    InitNodeClassApplComp();
    TExtractorStepSAP_TreeNode_Base::BeforeMoveLoop(AEntObj);
    TDD_Tree tree;
    tree.InitDBForNewTree(TreeID(), TreeShortDesc(), 1, QStringLiteral("Appl Root"), *FDD_TreeNodeClass,
                          *FDD_TreeNodeClass_Desc, RunRepoLanguageIds());
    // Id 1 belongs to the root, which AfterMoveLoop uses as the parent of the top level. The
    // counter is raised before use, so the first component gets id 2.
    F_DD_TreeNode_ID_Counter = 1;
}

// No row is skipped, and no parent is known yet: a parent component may arrive later in FCTR_ID
// order, so the nesting waits until all nodes are stored.
void TExtractorStepSAP_DF14L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& node = static_cast<TDD_TreeNode&>(*AEntObj);
    node.SetDD_TREE_ID(TreeID());
    node.SetDD_TREENODE_ID(++F_DD_TreeNode_ID_Counter);
    node.SetDD_TREENODECLASS_ID(1);
    SetNoFlags(node);
}

// Writes the extra node, then derives the parent of each component from its position id and
// inserts the structure rows. The parent is the nearest existing prefix of the position, so it is
// shorter than the child's position and the rows cannot form a cycle.
void TExtractorStepSAP_DF14L::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // The extra node collects the components without a usable position and the classes without component.
    TDD_TreeNode extra;
    extra.SetDD_TREE_ID(TreeID());
    extra.SetDD_TREENODE_ID(++F_DD_TreeNode_ID_Counter);
    extra.SetDD_TREENODECLASS_ID(1);
    SetNoFlags(extra);
    extra.SetTEMP_EXTRACT_INFO1(ExtraNodeKey);
    extra.SetTEMP_EXTRACT_INFO2(ExtraNodePosition);
    // Written at once and not through an array, so the query below returns the extra node with the
    // others and it gets its own structure row.
    TEnt::DBWrite(extra, TEntityObjDBWriteMode::objdbInsert, &RepoConnection());
    const int extraId = extra.DD_TREENODE_ID();

    int min = 0, max = 0;
    ParamArraySizes(min, max);
    TDBArrayStmtsForEntObjKW stmts(&RepoConnection(), min + 1, max + 1);
    BindParamArrayErrors(stmts);
    TDD_TreeStruct row;
    row.SetDD_TREE_ID(TreeID());
    // Clears an index left behind by an aborted run first, since CREATE INDEX would fail on a name
    // that is still in use.
    DropRepoIndexesNotInMeta();
    // Covers the two columns the node query filters on and the one it sorts by.
    CreateTempRepoIndex(QStringLiteral("2"), QStringLiteral("DD_TREE_ID,DD_TREENODECLASS_ID,TEMP_EXTRACT_INFO2"));
    TLogTreeMessageKW* prev =
        AddChildProcessLogToCurrent(QStringLiteral("DD_TREESTRUC: Creating Structure for Application Components"));
    try {
        // The class-1 nodes by position id; the first of equal ids is the one found.
        std::vector<std::pair<QString, int>> nodes;
        {
            auto q = OpenRepoQuery(QStringLiteral("SELECT TEMP_EXTRACT_INFO2, DD_TREENODE_ID FROM DD_TREENODE WHERE "
                                                  "DD_TREE_ID = ") +
                                       QString::number(TreeID()) +
                                       QStringLiteral(" AND DD_TREENODECLASS_ID = 1 ORDER BY TEMP_EXTRACT_INFO2"),
                                   1000);
            for (; !q->Eof(); q->Next())
                nodes.emplace_back(q->Fields()[0].AsString(), q->Fields()[1].AsInteger());
        }
        // The database sorts by its own collation, QString by character code, so the list is
        // brought into QString order here. The stable sort keeps the delivered order among equal
        // positions.
        std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // emplace does not overwrite, so children of a repeated position go to its first node. The
        // later nodes with that position still get their own structure row, because the loop below
        // runs over the list and not over the map.
        std::unordered_map<QString, int> byPosition;
        for (const auto& [pos, id] : nodes)
            byPosition.emplace(pos, id);
        auto write = [&](int AParent, int AChild) {
            row.SetDD_PARENTNODE_ID(AParent);
            row.SetDD_CHILDNODE_ID(AChild);
            stmts.DBWriteDirect(row, TEntityObjDBWriteMode::objdbInsert);
        };
        int count = 0;
        for (const auto& [pos, id] : nodes) {
            // A node with an empty position gets no structure row in this loop and is not counted.
            if (pos.isEmpty())
                continue;
            ++count;
            if (count % 100 == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("hook Appl Comp: ") +
                                                              QString::number(count) + QStringLiteral(" / ") + pos);
            // A position without a dash has no parent to derive. Up to nine characters it counts
            // as top level, so "FI" goes under node 1, while one of ten or more goes under the
            // extra node.
            if (!pos.contains(u'-')) {
                write(pos.size() > 9 ? extraId : 1, id);
                continue;
            }
            // Cuts off the last part until a known position remains. For "FI-GL-AB" it tries
            // "FI-GL", then "FI", and hangs the node under the first one found. If "FI" is missing
            // too, no dash is left and the node goes under node 1. Intermediate levels that do not
            // exist are thus bridged.
            QString p = pos;
            // The limit of 1 keeps the prefix from becoming empty when a position starts with a
            // dash.
            for (qsizetype dash = p.lastIndexOf(u'-'); dash >= 1; dash = p.lastIndexOf(u'-')) {
                p = p.left(dash);
                const auto it = byPosition.find(p);
                if (it != byPosition.end()) {
                    write(it->second, id);
                    break;
                }
                if (!p.contains(u'-')) {
                    write(1, id);
                    break;
                }
            }
        }
        // Inside the try block, so that an error in the last pending inserts is logged and cleaned
        // up like the others.
        stmts.ParamArrayApplyPendingExecutes();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + QString::fromUtf8(e.what()));
        // The child log has to be closed on this path too, otherwise later messages would still go
        // under it.
        FinalizeCurrentChildProcessLog(prev);
        DropRepoIndexesNotInMeta();
        throw;
    }
    try {
        TDD_TreeNode node;
        TEnt::SQLDropAllIndexesIfNotInMeta(node, &RepoConnection());
    } catch (const std::exception&) {
        // The extra index only speeds up this step; a later extraction drops it again.
    }
    FinalizeCurrentChildProcessLog(prev);
    TExtractorStepSAP_TreeNode_Base::AfterMoveLoop(AEntObj);
}

// ---- Parent location --------------------------------------------------------------------------------

TExtractorStepSAP_TreeNodeParentLocate::TExtractorStepSAP_TreeNodeParentLocate() = default;
TExtractorStepSAP_TreeNodeParentLocate::~TExtractorStepSAP_TreeNodeParentLocate() = default;

// The column index is looked up once per run, since ParentKeyText() needs it for each row. The
// candidate list is only marked as unread here; LocateParent fills it on the first row, when the
// parent nodes must already be stored.
void TExtractorStepSAP_TreeNodeParentLocate::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TExtractorStepSAP_TreeNode_Base::BeforeMoveLoop(AEntObj);
    FSourceFldPtrForParent_Temp_Info1_PrimaryKey = SourceDataSet().ColumnIndex(ParentKeyColumn());
    FSearchListRead = false;
    FParentValid = false;
    FDD_TreeNodeParent = {};
}

void TExtractorStepSAP_TreeNodeParentLocate::AfterMoveCleanup()
{
    FSourceFldPtrForParent_Temp_Info1_PrimaryKey = -1;
    FDD_TreeNodeParentSearchList.clear();
    FSearchListRead = false;
    FParentValid = false;
    TExtractorStepSAP_TreeNode_Base::AfterMoveCleanup();
}

// Trimming removes padding blanks, so a column holding nothing but blanks counts as an empty key.
QString TExtractorStepSAP_TreeNodeParentLocate::ParentKeyText()
{
    return SourceText(FSourceFldPtrForParent_Temp_Info1_PrimaryKey, ParentKeyColumn()).trimmed();
}

// LocateParent asks for keys by an index starting at 1, in order of preference. ANoMoreKeys set to
// true ends the search, and AKey is then not looked up. This default offers the column value as
// the single key; overrides can add a second or third.
void TExtractorStepSAP_TreeNodeParentLocate::ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey)
{
    AKey.clear();
    if (AIndex == 1) {
        AKey = ParentKeyText();
        ANoMoreKeys = AKey.isEmpty();
    } else
        ANoMoreKeys = true;
}

// Finds the node for the current source row and leaves it in FDD_TreeNodeParent, where
// MapSourceRow, AfterRowWritten and BuildNodeDescText pick it up. Returns false if there is no key
// or none of the keys matches, and FDD_TreeNodeParent is then not to be used.
bool TExtractorStepSAP_TreeNodeParentLocate::LocateParent()
{
    if (!FSearchListRead) {
        FSearchListRead = true;
        FDD_TreeNodeParentSearchList.clear();
        QStringList ids;
        for (int c : ParentNodeClassIDs())
            ids << QString::number(c);
        // The list is read once per run, so nodes added by the run itself are not seen as parents.
        auto q = OpenRepoQuery(QStringLiteral("SELECT TEMP_EXTRACT_INFO1, DD_TREENODE_ID, TEMP_EXTRACT_INFO2 FROM "
                                              "DD_TREENODE WHERE DD_TREE_ID = ") +
                                   QString::number(TreeID()) + QStringLiteral(" AND DD_TREENODECLASS_ID IN (") +
                                   ids.join(u',') + QStringLiteral(") ORDER BY TEMP_EXTRACT_INFO1"),
                               1000);
        for (; !q->Eof(); q->Next())
            FDD_TreeNodeParentSearchList.push_back(
                {q->Fields()[0].AsString(), q->Fields()[1].AsInteger(), q->Fields()[2].AsString()});
        // The binary search below compares as QString does, while the database may sort by another
        // collation. Without this sort existing keys could be missed.
        std::stable_sort(FDD_TreeNodeParentSearchList.begin(), FDD_TreeNodeParentSearchList.end(),
                         [](const TCandidate& a, const TCandidate& b) { return a.Info1 < b.Info1; });
    }
    bool noMore = false;
    QString key1;
    ParentKey(1, noMore, key1);
    if (noMore)
        return false;
    // Source rows sorted by the parent key repeat the same parent, which is answered here without
    // a search. A parent found by a later key does not match key1: after "SAPLABC" was found as
    // "ABC", the next "SAPLABC" row searches again and gets the same result.
    if (FParentValid && FDD_TreeNodeParent.Info1 == key1)
        return true;
    FParentValid = false;
    FDD_TreeNodeParent = {};
    // Tries at most three keys and takes the first that matches, so the order in ParentKey decides
    // which parent wins.
    for (int i = 1; i <= 3; ++i) {
        QString key;
        bool stop = false;
        ParentKey(i, stop, key);
        FDD_TreeNodeParent.Info1 = key;
        if (stop)
            break;
        const auto it = std::lower_bound(FDD_TreeNodeParentSearchList.begin(), FDD_TreeNodeParentSearchList.end(), key,
                                         [](const TCandidate& c, const QString& k) { return c.Info1 < k; });
        // lower_bound returns the first candidate not below the key, which may be a different,
        // larger one, hence the test for equality. Among equal keys the first in the list is
        // taken.
        if (it != FDD_TreeNodeParentSearchList.end() && it->Info1 == key) {
            FDD_TreeNodeParent = *it;
            FParentValid = true;
            break;
        }
    }
    // Info1 still holds the last key tried, so it is cleared to leave no trace of a failed search.
    if (!FParentValid)
        FDD_TreeNodeParent.Info1.clear();
    return FParentValid;
}

// ---- Node inserts -----------------------------------------------------------------------------------

TExtractorStepSAP_TreeNodeInsert_Base::TExtractorStepSAP_TreeNodeInsert_Base() = default;
TExtractorStepSAP_TreeNodeInsert_Base::~TExtractorStepSAP_TreeNodeInsert_Base() = default;

const TEntityObjClassKW* TExtractorStepSAP_TreeNodeInsert_Base::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_TreeNode>();
}

// InitLeafNodeClass() comes first because the class objects it builds are dereferenced in
// InitDBForNewTreeNodeClass.
void TExtractorStepSAP_TreeNodeInsert_Base::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    InitLeafNodeClass();
    TExtractorStepSAP_TreeNodeParentLocate::BeforeMoveLoop(AEntObj);
    TDD_Tree::InitDBForNewTreeNodeClass(*FDD_TreeNodeClass, *FDD_TreeNodeClass_Desc, RunRepoLanguageIds());
    TDD_TreeNode next;
    next.SetDD_TREE_ID(TreeID());
    TEnt::DBSetNextPKValue(next, &RepoConnection());
    // The counter is raised before each use: if DBSetNextPKValue yields 501, the first node gets
    // 502. Ids are then counted in memory, so nothing else may add nodes to this tree during the
    // run.
    F_DD_TreeNode_ID_Counter = next.DD_TREENODE_ID();
}

// Locates the parent and fills the node; the link between the two is written in AfterRowWritten.
// The structure statements are created on the first row because the node statements they depend
// on, AArrayStmts, are first handed over here.
void TExtractorStepSAP_TreeNodeInsert_Base::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                         TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    const bool found = LocateParent();
    if (!FDD_TreeStruct_CachedStmt) {
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FDD_TreeStruct_CachedStmt = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), max + 1, max + 1);
        BindParamArrayErrors(*FDD_TreeStruct_CachedStmt);
        // Pending nodes reach the database before the structure rows that name them.
        FDD_TreeStruct_CachedStmt->SetParentCachedStmts(AArrayStmts);
        FDD_TreeStruct = std::make_unique<TDD_TreeStruct>();
    }
    // Leaves before the counter is raised, so a row without parent uses up no node id.
    if (!found) {
        ASkip = true;
        return;
    }
    auto& node = static_cast<TDD_TreeNode&>(*AEntObj);
    node.SetDD_TREE_ID(TreeID());
    node.SetDD_TREENODE_ID(++F_DD_TreeNode_ID_Counter);
    node.SetDD_TREENODECLASS_ID(FDD_TreeNodeClass->DD_TREENODECLASS_ID());
    SetNoFlags(node);
}

// Relies on FDD_TreeNodeParent still belonging to the row just written, so LocateParent must not
// run for another row in between. The row object is reused, and its three ids are set anew each
// time.
void TExtractorStepSAP_TreeNodeInsert_Base::AfterRowWritten(TEntityObjKW* AEntObj)
{
    auto& row = static_cast<TDD_TreeStruct&>(*FDD_TreeStruct);
    row.SetDD_TREE_ID(TreeID());
    row.SetDD_PARENTNODE_ID(FDD_TreeNodeParent.NodeID);
    row.SetDD_CHILDNODE_ID(static_cast<TDD_TreeNode&>(*AEntObj).DD_TREENODE_ID());
    FDD_TreeStruct_CachedStmt->DBWriteDirect(row, TEntityObjDBWriteMode::objdbInsert);
}

void TExtractorStepSAP_TreeNodeInsert_Base::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // The statements do not exist if the source delivered no row, as MapSourceRow creates them.
    if (FDD_TreeStruct_CachedStmt)
        FDD_TreeStruct_CachedStmt->ParamArrayApplyPendingExecutes();
    TExtractorStepSAP_TreeNodeParentLocate::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAP_TreeNodeInsert_Base::AfterMoveCleanup()
{
    // MapSourceRow creates the statements only when the pointer is empty, so the reset also
    // ensures that the next run links to its own node statements.
    FDD_TreeStruct_CachedStmt.reset();
    FDD_TreeStruct.reset();
    TExtractorStepSAP_TreeNodeParentLocate::AfterMoveCleanup();
}

// ---- Descriptions -----------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_TreeNodeDescInsert_Base::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_TreeNode_Desc>();
}

// A description belongs to a node of the step's own class, so the "parent" that LocateParent finds
// here is the described node itself.
QList<int> TExtractorStepSAP_TreeNodeDescInsert_Base::ParentNodeClassIDs() const
{
    return {FDD_TreeNodeClass ? FDD_TreeNodeClass->DD_TREENODECLASS_ID() : 0};
}

void TExtractorStepSAP_TreeNodeDescInsert_Base::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    // Must precede the first LocateParent call, since ParentNodeClassIDs() takes the class from
    // the object built here. Unlike the node inserts, this step does not write the class to the
    // repository.
    InitLeafNodeClass();
    TExtractorStepSAP_TreeNodeParentLocate::BeforeMoveLoop(AEntObj);
}

void TExtractorStepSAP_TreeNodeDescInsert_Base::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                             TDBArrayStmtsForEntObjKW*)
{
    if (!LocateParent()) {
        ASkip = true;
        return;
    }
    auto& desc = static_cast<TDD_TreeNode_Desc&>(*AEntObj);
    desc.SetDD_TREE_ID(TreeID());
    desc.SetDD_TREENODE_ID(FDD_TreeNodeParent.NodeID);
    // SHORT_DESC already holds the source text at this point. BuildNodeDescText reads it and the
    // combined text replaces it, cut to the column length.
    Attr(desc, "SHORT_DESC")->SetAsStringLimitedToDomLenProp(BuildNodeDescText(desc));
    ApplyLanguageRule(desc);
}

void TExtractorStepSAP_TreeNodeDescInsert_Base::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // The base class finishes the move loop first, because InsertMissingTreeNodeDescs would
    // otherwise add default texts for descriptions not yet stored.
    TExtractorStepSAP_TreeNodeParentLocate::AfterMoveLoop(AEntObj);
    InsertMissingTreeNodeDescs();
}

// ---- Links ------------------------------------------------------------------------------------------

QList<int> TExtractorStepSAP_TreeNodeLink_Base::ParentNodeClassIDs() const
{
    return {FDD_TreeNodeClass ? FDD_TreeNodeClass->DD_TREENODECLASS_ID() : 0};
}

void TExtractorStepSAP_TreeNodeLink_Base::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    InitLeafNodeClass();
    TExtractorStepSAP_TreeNodeParentLocate::BeforeMoveLoop(AEntObj);
}

void TExtractorStepSAP_TreeNodeLink_Base::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    if (!LocateParent()) {
        ASkip = true;
        return;
    }
    // The ids are set by attribute name because this method serves different entities, the table
    // links as well as the view links. Each of them must have both attributes.
    Attr(*AEntObj, "DD_TREE_ID")->SetAsVariant(TreeID());
    Attr(*AEntObj, "DD_TREENODE_ID")->SetAsVariant(FDD_TreeNodeParent.NodeID);
}

// ---- The steps --------------------------------------------------------------------------------------

void TExtractorStepSAP_DF14T::DoExtract()
{
    // FCTR_ID has no target attribute. It is selected as the search key and matches what
    // TExtractorStepSAP_DF14L stored in TEMP_EXTRACT_INFO1.
    FMapping = QStringList{"?=FCTR_ID;TEXT Width 20", "DD_LANGUAGE_ID|LANGU=DDLANGUAGE;TEXT Width 1",
                           "SHORT_DESC|NAME=DDTEXT;TEXT Width 60"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("DF14T WHERE LANGU IN (") + SourceLanguageIds() +
                 QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%ORDER BY FCTR_ID,LANGU"));
}

// Info2 of the located node is its position id, which reads better than the internal key: "FI-GL"
// with the text "Ledger" gives "FI-GL / Ledger".
QString TExtractorStepSAP_DF14T::BuildNodeDescText(TEntityObjKW& ATreeNodeDesc)
{
    return FDD_TreeNodeParent.Info2 + QStringLiteral(" / ") + AttrText(ATreeNodeDesc, "SHORT_DESC");
}

// The extra node is created by the extraction and gets the fixed text "Generic"; other nodes
// without a text show their position id alone.
void TExtractorStepSAP_DF14T::FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc)
{
    const QString pos = AttrText(ATreeNode, "TEMP_EXTRACT_INFO2");
    Attr(ATreeNodeDesc, "SHORT_DESC")
        ->SetAsString(pos == ExtraNodePosition ? ExtraNodePosition + QStringLiteral(" / Generic") : pos);
}

// A class without component is sent to the extra node instead of being skipped. This covers the
// empty column only: a component that is named but not among the nodes has no second key, and that
// class is skipped.
void TExtractorStepSAP_TDEVC::ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey)
{
    AKey.clear();
    ANoMoreKeys = AIndex != 1;
    if (AIndex == 1) {
        AKey = ParentKeyText();
        if (AKey.isEmpty())
            AKey = ExtraNodeKey;
    }
}

void TExtractorStepSAP_TDEVC::DoExtract()
{
    // DEVCLASS becomes the key for the next level, which finds its classes through
    // TEMP_EXTRACT_INFO1.
    FMapping = QStringList{"TEMP_EXTRACT_INFO1=DEVCLASS;TEXT Width 30", "TEMP_EXTRACT_INFO2=COMPONENT;TEXT Width 20"};
    DoSAPExtract(DevClassesWithTablesOrViewsFromClause() + QStringLiteral("%TESTA%ORDER BY DEVCLASS"));
}

// Differs from TExtractorStepSAP_TDEVC in the selection: here the classes that contain programs,
// there those with tables or views.
void TExtractorStepSAP_Tree2_TDEVC::DoExtract()
{
    FMapping = QStringList{"TEMP_EXTRACT_INFO1=DEVCLASS;TEXT Width 30", "TEMP_EXTRACT_INFO2=COMPONENT;TEXT Width 20"};
    DoSAPExtract(DevClassesWithProgramsFromClause() + QStringLiteral("%TESTA%ORDER BY DEVCLASS"));
}

// The subselect uses DevClassFromClause(), so it limits the texts to the chosen classes. Sorting
// by DEVCLASS keeps the languages of one class together, and LocateParent can reuse the node.
void TExtractorStepSAP_TDEVT::DoExtract()
{
    FMapping = QStringList{"?=DEVCLASS;TEXT Width 30", "DD_LANGUAGE_ID=SPRAS;TEXT Width 1",
                           "SHORT_DESC|CTEXT=DDTEXT;TEXT Width 60"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("TDEVCT WHERE DEVCLASS IN (SELECT DISTINCT DEVCLASS ") + DevClassFromClause() +
                 QStringLiteral(") AND SPRAS IN (") + SourceLanguageIds() +
                 QStringLiteral(")%TESTA%ORDER BY DEVCLASS,SPRAS"));
}

// The key column is used here and not Info2, because for a development class Info2 holds the
// component.
QString TExtractorStepSAP_TDEVT::BuildNodeDescText(TEntityObjKW& ATreeNodeDesc)
{
    return ParentKeyText() + QStringLiteral(" / ") + AttrText(ATreeNodeDesc, "SHORT_DESC");
}

void TExtractorStepSAP_TDEVT::FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc)
{
    Attr(ATreeNodeDesc, "SHORT_DESC")->SetAsString(AttrText(ATreeNode, "TEMP_EXTRACT_INFO1"));
}

const TEntityObjClassKW* TExtractorStepSAP_DEVTB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_TreeNode_Table>();
}

// Links active tables to their development class through TADIR, leaving out blank classes. The
// direct SQL path needs SELECT DISTINCT, so the statement is put together here instead of through
// DoSAPExtract.
void TExtractorStepSAP_DEVTB::DoExtract()
{
    FMapping = QStringList{"?=DEVCLASS;TEXT Width 30", "DD_TABLENAME=OBJ_NAME;TEXT Width 40"};
    const QString sql =
        QStringLiteral("FROM ") + Owner() + QStringLiteral("TADIR WHERE OBJ_NAME IN (SELECT DISTINCT TABNAME ") +
        ActiveTablesFromClause() +
        QStringLiteral(") AND OBJECT = 'TABL' AND DEVCLASS <> ' ' AND NOT DEVCLASS LIKE '  %'%TESTA%ORDER "
                       "BY DEVCLASS,OBJ_NAME");
    if (SourceSAPViaRFC())
        PrepareRFCFlatFile();
    else
        SetSourceSQL(QStringLiteral("SELECT DISTINCT ") + SourceSelectList({}) + u' ' + sql);
    ExtractFromSource();
}

const TEntityObjClassKW* TExtractorStepSAP_DEVVW::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_TreeNode_View>();
}

void TExtractorStepSAP_DEVVW::DoExtract()
{
    FMapping = QStringList{"?=DEVCLASS;TEXT Width 30", "DD_VIEWNAME=OBJ_NAME;TEXT Width 40"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("TADIR WHERE OBJ_NAME IN (SELECT DISTINCT VIEWNAME ") + ActiveViewsFromClause() +
                 QStringLiteral(") AND OBJECT = 'VIEW' AND DEVCLASS <> ' ' AND NOT DEVCLASS LIKE '  %'%TESTA%ORDER BY "
                                "DEVCLASS,OBJ_NAME"));
}

void TExtractorStepSAP_DEVVW::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // The base method sets ASkip to true but never back to false, so the test below relies on the
    // caller passing false for each row.
    TExtractorStepSAP_TreeNodeLink_Base::MapSourceRow(AEntObj, ASkip, AArrayStmts);
    if (!ASkip)
        static_cast<TDD_TreeNode_View&>(*AEntObj).SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
}

void TExtractorStepSAP_Tree2_PROG::DoExtract()
{
    FMapping = QStringList{"TEMP_EXTRACT_INFO1=OBJ_NAME;TEXT Width 40", "TEMP_EXTRACT_INFO2=DEVCLASS;TEXT Width 30"};
    DoSAPExtract(ProgramsUsingTablesFromClause() + QStringLiteral("%TESTA%ORDER BY DEVCLASS,OBJ_NAME"));
}

void TExtractorStepSAP_Tree2_FUGR::DoExtract()
{
    // The node key is the bare group name, without the "SAPL" prefix that the group's main program
    // carries. The ParentKey overrides of the transaction and D010TAB steps strip the prefix for
    // that reason.
    FMapping = QStringList{"TEMP_EXTRACT_INFO1=OBJ_NAME;TEXT Width 40", "TEMP_EXTRACT_INFO2=DEVCLASS;TEXT Width 30"};
    DoSAPExtract(FunctionGroupsFromClause() + QStringLiteral("%TESTA%ORDER BY DEVCLASS,OBJ_NAME"));
}

// ObjectsFromClause() supplies the object names, so the texts are limited to the objects it
// selects.
void TExtractorStepSAP_Tree2_PROGT::DoExtract()
{
    FMapping =
        QStringList{"?=NAME;TEXT Width 40", "DD_LANGUAGE_ID=SPRSL;TEXT Width 1", "SHORT_DESC=TEXT;TEXT Width 70"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("TRDIRT WHERE NAME IN (SELECT DISTINCT OBJ_NAME ") +
                 ObjectsFromClause() + QStringLiteral(")  AND SPRSL IN (") + SourceLanguageIds() +
                 QStringLiteral(")%TESTA%ORDER BY NAME,SPRSL"));
}

QString TExtractorStepSAP_Tree2_PROGT::BuildNodeDescText(TEntityObjKW& ATreeNodeDesc)
{
    return ParentKeyText() + QStringLiteral(" / ") + AttrText(ATreeNodeDesc, "SHORT_DESC");
}

void TExtractorStepSAP_Tree2_PROGT::FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc)
{
    Attr(ATreeNodeDesc, "SHORT_DESC")->SetAsString(AttrText(ATreeNode, "TEMP_EXTRACT_INFO1"));
}

// Offers the program name first and, for a function group's main program, the group name second:
// "SAPLABC" is tried as "SAPLABC" and then as "ABC". Any other name, or a third request, ends the
// search. The prefix test is case-sensitive.
void TExtractorStepSAP_Tree2_TRAN::ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey)
{
    AKey.clear();
    const QString column = ParentKeyText();
    ANoMoreKeys = true;
    if (column.isEmpty())
        return;
    if (AIndex == 1) {
        AKey = column;
        ANoMoreKeys = false;
    } else if (AIndex == 2 && column.startsWith(QLatin1String("SAPL"))) {
        AKey = column.mid(4);
        ANoMoreKeys = false;
    }
}

void TExtractorStepSAP_Tree2_TRAN::DoExtract()
{
    FMapping = QStringList{"TEMP_EXTRACT_INFO1=TCODE;TEXT Width 40", "TEMP_EXTRACT_INFO2=PGMNA;TEXT Width 30"};
    DoSAPExtract(TransactionsFromClause() + QStringLiteral("%TESTW%ORDER BY PGMNA,TCODE"));
}

void TExtractorStepSAP_Tree2_TRANT::DoExtract()
{
    FMapping =
        QStringList{"?=TCODE;TEXT Width 40", "DD_LANGUAGE_ID=SPRSL;TEXT Width 1", "SHORT_DESC=TTEXT;TEXT Width 70"};
    // Selects the texts of all codes in TSTC, including those whose transaction found no parent
    // and has no node. LocateParent fails for these and the row is skipped.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("TSTCT WHERE TCODE IN (SELECT DISTINCT TCODE FROM ") + Owner() +
                 QStringLiteral("TSTC) AND SPRSL IN (") + SourceLanguageIds() +
                 QStringLiteral(")%TESTA%ORDER BY TCODE,SPRSL"));
}

QString TExtractorStepSAP_Tree2_TRANT::BuildNodeDescText(TEntityObjKW& ATreeNodeDesc)
{
    return ParentKeyText() + QStringLiteral(" / ") + AttrText(ATreeNodeDesc, "SHORT_DESC");
}

void TExtractorStepSAP_Tree2_TRANT::FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc)
{
    Attr(ATreeNodeDesc, "SHORT_DESC")->SetAsString(AttrText(ATreeNode, "TEMP_EXTRACT_INFO1"));
}

// MASTER can name a program or the main program of a function group, so a name such as "SAPLABC"
// is looked up as it stands and then as group "ABC".
void TExtractorStepSAP_Tree2_D010TAB::ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey)
{
    AKey.clear();
    const QString column = ParentKeyText();
    ANoMoreKeys = true;
    if (column.isEmpty())
        return;
    if (AIndex == 1) {
        AKey = column;
        ANoMoreKeys = false;
    } else if (AIndex == 2 && column.startsWith(QLatin1String("SAPL"))) {
        AKey = column.mid(4);
        ANoMoreKeys = false;
    }
}

const TEntityObjClassKW* TExtractorStepSAP_Tree2_D010TAB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_TreeNode_Table>();
}

void TExtractorStepSAP_Tree2_D010TAB::DoExtract()
{
    FMapping = QStringList{"?=MASTER;TEXT Width 40", "DD_TABLENAME=TABNAME;TEXT Width 30"};
    // The parentheses around the two MASTER conditions are needed because AND binds tighter than
    // OR: without them, rows with a 'SAPL%' master would bypass the active table filter. The
    // 'SAPL%' branch admits the function groups, whose nodes ParentKey finds by its second key.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("D010TAB WHERE TABNAME IN (SELECT DISTINCT TABNAME ") + ActiveTablesFromClause() +
                 QStringLiteral(") %TESTA%AND (MASTER IN (SELECT DISTINCT OBJ_NAME FROM ") + Owner() +
                 QStringLiteral("TADIR WHERE OBJECT = 'PROG') OR MASTER LIKE 'SAPL%') ORDER BY MASTER,TABNAME"));
}
