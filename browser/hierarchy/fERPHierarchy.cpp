/*
 * Shows one application tree at a time as a lazily loaded hierarchy of nodes with their tables and
 * views, and offers search, export, detail windows and adding to a subject area from it.
 * FormCreate reads the trees into FTreeList and the tree box, BuildRootLevel reads the first
 * level, and ExpandNode reads further levels as nodes are opened. SelectPath goes the other way,
 * from a table or view name up to its node and down the path again. Commands work on the entity
 * object behind the selected row, found by SelectedObj, and leave for other windows through
 * BrowseHooks and SubjectAreaHooks, whose entries may be unset. While a search window exists the
 * tree box is disabled.
 */
#include "fERPHierarchy.h"

#include "TalvexObj.h"
#include "TalvexTreeExport.h"
#include "TalvexViewObj.h"
#include "details/BrowseHooks.h"
#include "dmTalvex.h"
#include "fERPHierarchySearch.h"
#include "application/kwWindowPlacement.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "subjectareas/SAPBWCubeMenus.h"
#include "overview/fSelectLists.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "tree/kwDBTree.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

using TEntList = TEntityObjListSQLHelperKW;

namespace {

// A missing attribute and a null value both count as no, so callers can pass an attribute object
// without checking it first.
bool IsYes(TAttributeLinkObjKW* AValue)
{
    return AValue && !AValue->IsNull() &&
           AValue->AsString() == TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes);
}

// One flag is enough: a node without child nodes but with tables still has to be expandable,
// because ExpandNode hangs tables and views below it as well.
bool NodeHasChildren(const TV_DD_TreeNode& ANode)
{
    return IsYes(ANode.HAS_CHILDNODES_Obj()) || IsYes(ANode.HAS_TREENODE_TABLES_Obj()) ||
           IsYes(ANode.HAS_TREENODE_VIEWS_Obj());
}

// Quotes inside the text are not doubled, so the result suits captions and messages, not SQL.
QString Quoted(const QString& AText)
{
    return u'\'' + AText + u'\'';
}

// Icons of the tree: the node classes' icon ids from 0 (class 4, transactions, a run mark), tables at 10,
// views from 11 on.
QList<QIcon> HierarchyImages()
{
    QList<QIcon> images;
    for (int i = 0; i < 10; ++i)
        images << S_ThemeIcon(i == 4 ? QStringLiteral("media-playback-start") : QStringLiteral("folder-open"));
    images << S_ThemeIcon(QStringLiteral("meta-table"));
    // The list position is the image index, so the order of these appends has to match
    // ImageIndexForEntity: ten node icons fill 0 to 9, the table icon lands on 10 and the first
    // view icon on 11.
    for (int i = 0; i <= TDD_ViewType_Enum::HighOrd; ++i)
        images << S_ThemeIcon(QStringLiteral("meta-view"));
    return images;
}

} // namespace

// A tree without a description is shown by its number, so tree 7 appears as "7" and the box has no
// blank entry.
QString TERPHierarchyTreeKW::DisplayText() const
{
    return ShortDesc.isEmpty() ? QString::number(DD_Tree_ID) : ShortDesc;
}

TfrmERPHierarchy::TfrmERPHierarchy(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmERPHierarchy"));
    setWindowTitle(QStringLiteral("ERP Hierarchy"));
    setWindowIcon(S_ThemeIcon(QStringLiteral("view-list")));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(6, 6, 6, 6);
    imgERPHierarchy = new QLabel(Panel1);
    imgERPHierarchy->setObjectName(QStringLiteral("imgERPHierarchy"));
    imgERPHierarchy->setPixmap(S_ThemeIcon(QStringLiteral("view-list")).pixmap(24, 24));
    LabelKW1 = new QLabel(QStringLiteral("Tree:"), Panel1);
    LabelKW1->setObjectName(QStringLiteral("LabelKW1"));
    QFont bold = LabelKW1->font();
    bold.setBold(true);
    LabelKW1->setFont(bold);
    lblSingleTree = new QLabel(Panel1);
    lblSingleTree->setObjectName(QStringLiteral("lblSingleTree"));
    lblSingleTree->setTextInteractionFlags(Qt::TextSelectableByMouse);
    domAssist_Tree_ID = new QComboBox(Panel1);
    domAssist_Tree_ID->setObjectName(QStringLiteral("domAssist_Tree_ID"));
    domAssist_Tree_ID->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(imgERPHierarchy);
    top->addWidget(LabelKW1);
    top->addWidget(lblSingleTree);
    top->addWidget(domAssist_Tree_ID);
    top->addStretch(1);

    DDTree = new TDBTreeKW(this);
    DDTree->setObjectName(QStringLiteral("DDTree"));
    DDTree->setFrameShape(QFrame::NoFrame);
    DDTree->SetDBReadOnly(true);
    DDTree->SetOptionsKW({TOptDBTreeKW::otOverrideApplColor});
    DDTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DDTree->setIndentation(19);
    DDTree->setHeaderHidden(true);
    DDTree->SetVisibleMnuButtons({TDBTreeMenuButtonKW::mnuExpandAll});
    DDTree->Images = HierarchyImages();
    // Without the data module the window is still built; FormCreate then finds no tree and ends
    // with its message.
    if (dmFrmTalvex)
        DDTree->SetMetaSource(&dmFrmTalvex->msTalvex());
    // Expanding runs inside the view's signal: a database error is shown there, never thrown through Qt.
    DDTree->OnExpandNode = [this](TDBTreeNodeKW* n) { S_ShowErrors([&] { ExpandNode(n); }); };
    DDTree->OnGetText = [this](TDBTreeNodeKW* n, QString& t) { GetText(n, t); };
    DDTree->OnGetImageIndex = [](TDBTreeNodeKW* n) { return ImageIndexForEntity(n->EntityObj()); };
    DDTree->OnChangedEntityType = [this](TEntityObjKW*) {
        if (BrowseHooks().UpdateFMainMenuItems)
            BrowseHooks().UpdateFMainMenuItems(this);
    };
    // What the main menu may offer depends on the current row through CanRunBrowserCommand, so a
    // change of row has to be reported too, not only a change of entity type.
    connect(DDTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (BrowseHooks().UpdateFMainMenuItems)
            BrowseHooks().UpdateFMainMenuItems(this);
    });
    // A double click on a table or view opens its details; on a node neither test holds and the
    // tree's own handling is all that happens.
    connect(DDTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (IsTableSelected())
            ShowTableInfo();
        else if (IsViewSelected())
            ShowViewInfo();
    });

    DDTree->setDragDropMode(QAbstractItemView::DragOnly);
    // This has to follow setDragDropMode, because DragOnly switches dragging on. It stays off
    // until eventFilter finds a subject area to drag to.
    DDTree->setDragEnabled(false);
    // Mouse events of an item view arrive at its viewport, so a filter on DDTree itself would not
    // see the presses.
    DDTree->viewport()->installEventFilter(this);

    // The window's items go in front of the tree's own "Expand Sub Tree".
    mnuPopERPHierarchy = DDTree->PopupMenu();
    // The insertion point for the items below: each goes directly before this action, so they
    // appear in the order of the calls. In an empty menu it is null, and insertAction then
    // appends.
    QAction* first = mnuPopERPHierarchy->actions().value(0);
    // AClick is copied into the connection because the parameter is gone when the item is clicked.
    // S_ShowErrors wraps the click, so handlers such as ExportBranch may throw.
    auto add = [&](const char* AName, const QString& ACaption, const std::function<void()>& AClick) {
        auto* a = new QAction(ACaption, mnuPopERPHierarchy);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, [this, AClick] { S_ShowErrors(AClick); });
        mnuPopERPHierarchy->insertAction(first, a);
        return a;
    };
    auto separator = [&](const char* AName) {
        auto* a = new QAction(mnuPopERPHierarchy);
        a->setSeparator(true);
        a->setObjectName(QString::fromLatin1(AName));
        mnuPopERPHierarchy->insertAction(first, a);
    };
    mnuSearchHierarchy =
        add("mnuSearchHierarchy", QStringLiteral("Search in Hierarchy"), [this] { OpenSearch(false); });
    mnuSearchHierarchy->setIcon(S_ThemeIcon(QStringLiteral("edit-find")));
    mnuSearchHierarchyBranch =
        add("mnuSearchHierarchyBranch", QStringLiteral("Search in Hierarchy Branch"), [this] { OpenSearch(true); });
    separator("mnuSeparator0");
    mnuShowTableInfo = add("mnuShowTableInfo", QStringLiteral("Show Table Info"), [this] { ShowTableInfo(); });
    mnuShowTableRelationships = add("mnuShowTableRelationships", QStringLiteral("Show Table Relationships"),
                                    [this] { ShowTableRelationships(); });
    mnuShowViewInfo = add("mnuShowViewInfo", QStringLiteral("Show View Info"), [this] { ShowViewInfo(); });
    separator("mnuSeparator1");
    // The names in angle brackets are placeholders; PrepareSubjectAreaItems sets the real caption
    // before it makes one of these items visible.
    mnuAddTableOrViewToSubjectArea =
        add("mnuAddTableOrViewToSubjectArea", QStringLiteral("Add <table_view> to Subject Area <Subject Area>"),
            [this] { AddToSubjectArea(THierarchyAddModeKW::addAll); });
    mnuAddAllTablesAndViewsToSubjectArea =
        add("mnuAddAllTablesAndViewsToSubjectArea",
            QStringLiteral("Add all Tables and Views of <node> to Subject Area <Subject Area>"),
            [this] { AddToSubjectArea(THierarchyAddModeKW::addAll); });
    mnuAddAllTablesToSubjectArea =
        add("mnuAddAllTablesToSubjectArea", QStringLiteral("Add all Tables of <node> to Subject Area <Subject Area>"),
            [this] { AddToSubjectArea(THierarchyAddModeKW::addOnlyTables); });
    mnuAddAllViewsToSubjectArea =
        add("mnuAddAllViewsToSubjectArea", QStringLiteral("Add all Views of <node> to Subject Area <Subject Area>"),
            [this] { AddToSubjectArea(THierarchyAddModeKW::addOnlyViews); });
    // The same call as for a single element: AddToSubjectArea hands over the whole tree, so only
    // the caption and the visibility differ.
    mnuAddAllMultiSelectedNodesToSubjectArea =
        add("mnuAddAllMultiSelectedNodesToSubjectArea",
            QStringLiteral("Add <No> selected Elements to Subject Area <Subject Area>"),
            [this] { AddToSubjectArea(THierarchyAddModeKW::addAll); });
    separator("mnupopSep2a");
    // The star and snowflake models around an SAP BW fact table, logical and physical, three levels each.
    FCubeMenus = std::make_unique<TSAPBWCubeMenusKW>(
        *mnuPopERPHierarchy, [this](TDD_SAPBWTable_FactAddMode AMode) { S_ShowErrors([&] { AddFactTables(AMode); }); });
    FCubeMenus->Insert(*mnuPopERPHierarchy, first);
    // Kept because PreparePopup compares the parents of menu actions with these two when it
    // decides what to hide.
    mnuPopAddObjectSAPBWLogiFactToSubjectArea = FCubeMenus->Logical;
    mnuPopAddObjectSAPBWPhysFactToSubjectArea = FCubeMenus->Physical;
    separator("mnupopSpep3");
    mnuExportTreeBranchToFile = add("mnuExportTreeBranchToFile", QStringLiteral("Export Branch to File ..."),
                                    [this] { ExportTreeBranchToFile(); });
    mnuExportTreeBranchToPFXML =
        add("mnuExportTreeBranchToPFXML", QStringLiteral("Export Branch to Zerix PF specific XML ..."),
            [this] { ExportTreeBranchToPFXML(); });
    separator("mnuSeparatorTree");
    // Captions and visibility depend on the selection and on the open subject area, so they are
    // worked out anew at each opening.
    connect(mnuPopERPHierarchy, &QMenu::aboutToShow, this, [this] { PreparePopup(); });

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(Panel1);
    v->addWidget(DDTree, 1);

    // FormCreate runs before the box is connected. Filling the box changes its current index,
    // which would otherwise read the first level from the database once there and again at the end
    // of FormCreate.
    FormCreate();
    connect(domAssist_Tree_ID, &QComboBox::currentIndexChanged, this,
            [this] { S_ShowErrors([this] { BuildRootLevel(); }); });
}

// One set of hooks for all hierarchy windows, created at the first call. The reference lets other
// code fill it in; an entry that is not set is empty and has to be tested before use, as the
// callers here do.
TERPHierarchySubjectAreaHooksKW& TfrmERPHierarchy::SubjectAreaHooks()
{
    static TERPHierarchySubjectAreaHooksKW hooks;
    return hooks;
}

TfrmERPHierarchy::~TfrmERPHierarchy()
{
    // Tells SearchWindowDestroyed not to enable the tree box again. The search window is deleted
    // here, while the members still exist, because its destroyed signal calls back into this
    // object.
    FDestroying = true;
    delete FERPHierarchSearch;
}

// Reads the trees, fills the box and shows the first level. A single tree is shown as plain text
// instead of a box, while several trees start with the one stored in the settings.
void TfrmERPHierarchy::FormCreate()
{
    const TBrowseLanguageKW lang = TBrowseLanguageKW::Current();
    FLanguageID = lang.LanguageID;
    FMoreThanOneLanguage = lang.MoreThanOne;
    if (dmFrmTalvex && dmFrmTalvex->dbRepo().Connected()) {
        TADxQueryKW q;
        q.SetConnection(&dmFrmTalvex->dbRepo());
        // One description per tree: with a single language no language condition is needed.
        q.SetSQL({QStringLiteral("SELECT T.DD_TREE_ID, T.DD_ROOTNODE_ID, D.SHORT_DESC FROM DD_TREE T"),
                  QStringLiteral("LEFT JOIN DD_TREE_DESC D ON D.DD_TREE_ID = T.DD_TREE_ID") +
                      (FMoreThanOneLanguage ? QStringLiteral(" AND D.DD_LANGUAGE_ID = :P_LANGUAGE") : QString()),
                  QStringLiteral("ORDER BY T.DD_TREE_ID")});
        // The parameter exists only if the statement above contains the language condition.
        if (FMoreThanOneLanguage)
            q.ParamByName(QStringLiteral("P_LANGUAGE")).Value = FLanguageID;
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TERPHierarchyTreeKW t;
            t.DD_Tree_ID = q.FieldByName(QStringLiteral("DD_TREE_ID")).AsInteger();
            const int root = q.FieldByName(QStringLiteral("DD_ROOTNODE_ID")).AsInteger();
            // A root that is not positive falls back to node 1, the same default that
            // BuildRootLevel starts from.
            t.DD_RootNode_ID = root > 0 ? root : 1;
            t.ShortDesc = q.FieldByName(QStringLiteral("SHORT_DESC")).AsString();
            // The rows are sorted by tree, so a comparison with the last entry is enough to drop
            // repeats: rows for trees 1, 1, 2 give two entries, and the first description of tree
            // 1 wins.
            if (FTreeList.isEmpty() || FTreeList.last().DD_Tree_ID != t.DD_Tree_ID)
                FTreeList << t;
        }
    }
    if (FTreeList.isEmpty()) {
        domAssist_Tree_ID->hide();
        lblSingleTree->hide();
        S_IBox(QStringLiteral("There is no tree available for this repository."));
        // The constructor is still running here, so closing waits until control is back in the
        // event loop.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // The tree ID travels as item data; ChosenTreeID and the findData calls rely on it, since
    // descriptions need not be unique.
    for (const TERPHierarchyTreeKW& t : FTreeList)
        domAssist_Tree_ID->addItem(t.DisplayText(), t.DD_Tree_ID);
    // The hidden box still holds the current index, because ChosenTreeID reads it with a single
    // tree too.
    if (FTreeList.size() == 1) {
        domAssist_Tree_ID->setCurrentIndex(0);
        domAssist_Tree_ID->hide();
        lblSingleTree->setText(domAssist_Tree_ID->currentText());
        lblSingleTree->show();
    } else {
        domAssist_Tree_ID->show();
        lblSingleTree->hide();
        int id = 0;
        if (TalvexProgSetting) {
            TalvexProgSetting->ReadFromReg_Options_ERPHierarchy();
            id = TalvexProgSetting->ERPHierarchyDefaultTreeID;
        }
        // A stored tree that no longer exists gives -1 and falls back to the first entry; so does
        // the start value 0 if no tree has that ID.
        const int idx = domAssist_Tree_ID->findData(id);
        domAssist_Tree_ID->setCurrentIndex(idx >= 0 ? idx : 0);
    }
    // Needed explicitly, since the box is not connected to BuildRootLevel yet.
    BuildRootLevel();
}

// Returns -1 while the box has no current entry, which BuildRootLevel takes as nothing to show.
int TfrmERPHierarchy::ChosenTreeID() const
{
    return domAssist_Tree_ID->currentIndex() >= 0 ? domAssist_Tree_ID->currentData().toInt() : -1;
}

// Changes the box without reloading the tree: the blocked signal would run BuildRootLevel, which
// SelectPath calls itself right afterwards. An unknown ID leaves the choice as it is.
void TfrmERPHierarchy::SetChosenTreeID(int ATreeID)
{
    const int idx = domAssist_Tree_ID->findData(ATreeID);
    if (idx < 0)
        return;
    const QSignalBlocker block(domAssist_Tree_ID);
    domAssist_Tree_ID->setCurrentIndex(idx);
}

// The root node is only a key object for reading its children and does not appear itself; its
// children become the top rows. Whatever was expanded before has to be opened again afterwards.
void TfrmERPHierarchy::BuildRootLevel()
{
    const int treeId = ChosenTreeID();
    if (treeId < 0)
        return;
    int rootId = 1;
    for (const TERPHierarchyTreeKW& t : FTreeList)
        if (t.DD_Tree_ID == treeId)
            rootId = t.DD_RootNode_ID;
    TV_DD_TreeNode root;
    root.SetDD_TREE_ID(treeId);
    root.SetDD_TREENODE_ID(rootId);
    root.SetDD_LANGUAGE_ID(FLanguageID);
    const std::unique_ptr<TV_DD_TreeNodeList> children = root.Create_V_DD_ChildNodeList();
    DDTree->BuildRoot(*children);
    // The flag makes a row expandable without reading its children; ExpandNode fetches them when
    // the row is opened.
    for (int i = 0; i < DDTree->topLevelItemCount(); ++i) {
        auto* node = static_cast<TDBTreeNodeKW*>(DDTree->topLevelItem(i));
        if (const auto* obj = dynamic_cast<const TV_DD_TreeNode*>(node->EntityObj()))
            node->SetHasChildren(NodeHasChildren(*obj));
    }
}

void TfrmERPHierarchy::ExpandNode(TDBTreeNodeKW* ANode)
{
    const auto* obj = dynamic_cast<const TV_DD_TreeNode*>(ANode->EntityObj());
    // Only nodes have something below them; table and view rows fail the cast and stay leaves.
    if (!obj)
        return;
    const std::unique_ptr<TV_DD_TreeNodeList> children = obj->Create_V_DD_ChildNodeList();
    // New rows are added behind those already there, so the loop flags just the rows from this
    // index on. With 2 children before and 5 after, it visits 2, 3 and 4.
    const int before = ANode->childCount();
    DDTree->AddEntityObjList(ANode, *children, false);
    for (int i = before; i < ANode->childCount(); ++i) {
        auto* child = static_cast<TDBTreeNodeKW*>(ANode->child(i));
        if (const auto* c = dynamic_cast<const TV_DD_TreeNode*>(child->EntityObj()))
            child->SetHasChildren(NodeHasChildren(*c));
    }
    // Tables and views of the node: with one repository language no language condition is sent.
    const QString language = FMoreThanOneLanguage ? obj->DD_LANGUAGE_ID() : QString();
    // The flag on the node saves a query for nodes without tables; views are handled the same way
    // below. Child nodes come first, then tables, then views.
    if (IsYes(obj->HAS_TREENODE_TABLES_Obj())) {
        TV_DD_TreeNode_Table tmpl;
        tmpl.SetDD_TREE_ID(obj->DD_TREE_ID());
        tmpl.SetDD_TREENODE_ID(obj->DD_TREENODE_ID());
        if (!language.isEmpty())
            tmpl.SetDD_LANGUAGE_ID(language);
        TV_DD_TreeNode_TableList rows;
        TEntList::DBReadWhereFlds(rows, tmpl, QStringLiteral("DD_TREE_ID,DD_TREENODE_ID,DD_TABLENAME,DD_LANGUAGE_ID"));
        DDTree->AddEntityObjList(ANode, rows, false);
    }
    if (IsYes(obj->HAS_TREENODE_VIEWS_Obj())) {
        TV_DD_TreeNode_View tmpl;
        tmpl.SetDD_TREE_ID(obj->DD_TREE_ID());
        tmpl.SetDD_TREENODE_ID(obj->DD_TREENODE_ID());
        if (!language.isEmpty())
            tmpl.SetDD_LANGUAGE_ID(language);
        TV_DD_TreeNode_ViewList rows;
        TEntList::DBReadWhereFlds(rows, tmpl,
                                  QStringLiteral("DD_TREE_ID,DD_TREENODE_ID,DD_VIEWTYPE,DD_VIEWNAME,DD_LANGUAGE_ID"));
        DDTree->AddEntityObjList(ANode, rows, false);
    }
}

// Builds the row caption from the class of the entity object, for example table T1 with
// description Orders becomes "T1 / Orders". For any other class AText keeps the text it came with.
void TfrmERPHierarchy::GetText(TDBTreeNodeKW* ANode, QString& AText) const
{
    const TEntityObjKW* obj = ANode->EntityObj();
    if (const auto* t = dynamic_cast<const TV_DD_Tree*>(obj))
        AText = t->SHORT_DESC();
    else if (const auto* n = dynamic_cast<const TV_DD_TreeNode*>(obj))
        AText = n->SHORT_DESC() + QStringLiteral(" (") + n->DESC_SUFFIX() + u')';
    else if (const auto* tb = dynamic_cast<const TV_DD_TreeNode_Table*>(obj))
        AText = tb->DD_TABLENAME() + QStringLiteral(" / ") + tb->SHORT_DESC();
    else if (const auto* v = dynamic_cast<const TV_DD_TreeNode_View*>(obj))
        AText = v->DD_VIEWNAME() + QStringLiteral(" / ") + v->SHORT_DESC() + QStringLiteral(" [") +
                TDD_ViewType_Enum::TypeToDescText(v->DD_VIEWTYPE()) + u']';
}

// Must stay in step with the order in HierarchyImages. A view type with ordinal 3 gives 13, the
// third view icon, and an object of an unknown class gets icon 0.
int TfrmERPHierarchy::ImageIndexForEntity(const TEntityObjKW* AEntityObj)
{
    if (const auto* n = dynamic_cast<const TV_DD_TreeNode*>(AEntityObj))
        return n->ICON_ID();
    if (dynamic_cast<const TV_DD_TreeNode_Table*>(AEntityObj))
        return 10;
    if (const auto* v = dynamic_cast<const TV_DD_TreeNode_View*>(AEntityObj))
        return 10 + int(v->DD_VIEWTYPE());
    return 0;
}

// Null when no row is selected. The callers cast the result with dynamic_cast, which passes null
// through, so one test covers both no selection and the wrong kind of row.
TEntityObjKW* TfrmERPHierarchy::SelectedObj() const
{
    TDBTreeNodeKW* node = DDTree->SelectedDBNode();
    return node ? node->EntityObj() : nullptr;
}

bool TfrmERPHierarchy::IsTableSelected() const
{
    return dynamic_cast<const TV_DD_TreeNode_Table*>(SelectedObj()) != nullptr;
}

bool TfrmERPHierarchy::IsViewSelected() const
{
    return dynamic_cast<const TV_DD_TreeNode_View*>(SelectedObj()) != nullptr;
}

bool TfrmERPHierarchy::CanRunBrowserCommand(TBrowserCommandKW ACommand) const
{
    switch (ACommand) {
    case TBrowserCommandKW::bcTableDetails:
    case TBrowserCommandKW::bcTableRelationships:
        return IsTableSelected();
    case TBrowserCommandKW::bcViewDetails:
        return IsViewSelected();
    default:
        return false;
    }
}

// The result says whether this window handles the command, not whether something opened: with no
// matching row selected the Show methods do nothing and true is still returned.
// CanRunBrowserCommand answers whether the selection fits.
bool TfrmERPHierarchy::RunBrowserCommand(TBrowserCommandKW ACommand)
{
    switch (ACommand) {
    case TBrowserCommandKW::bcTableDetails:
        ShowTableInfo();
        return true;
    case TBrowserCommandKW::bcTableRelationships:
        ShowTableRelationships();
        return true;
    case TBrowserCommandKW::bcViewDetails:
        ShowViewInfo();
        return true;
    default:
        return false;
    }
}

// Does nothing unless a table row is selected and the hook is set; ShowViewInfo and
// ShowTableRelationships follow the same pattern.
void TfrmERPHierarchy::ShowTableInfo()
{
    if (const auto* t = dynamic_cast<const TV_DD_TreeNode_Table*>(SelectedObj()); t && BrowseHooks().TableDetailsShow)
        BrowseHooks().TableDetailsShow(t->DD_TABLENAME(), QString());
}

void TfrmERPHierarchy::ShowViewInfo()
{
    // The hook takes the stored code of the view type, not the descriptive text that GetText
    // shows.
    if (const auto* v = dynamic_cast<const TV_DD_TreeNode_View*>(SelectedObj()); v && BrowseHooks().ViewDetailsShow)
        BrowseHooks().ViewDetailsShow(TDD_ViewType_Enum::TypeToString(v->DD_VIEWTYPE()), v->DD_VIEWNAME());
}

void TfrmERPHierarchy::ShowTableRelationships()
{
    if (const auto* t = dynamic_cast<const TV_DD_TreeNode_Table*>(SelectedObj()); t && BrowseHooks().TableRelationShow)
        BrowseHooks().TableRelationShow(t->DD_TABLENAME());
}

// First hides this window's items, except the hierarchy search, and then shows those that fit the
// selected row. A new item therefore stays invisible until one of the branches here or in
// PrepareSubjectAreaItems shows it.
void TfrmERPHierarchy::PreparePopup()
{
    // The tree's own items share the menu; what the tree made visible ("Expand Sub Tree") stays so.
    QList<QAction*> treeItems;
    for (int i = 0; i <= int(TDBTreeMenuButtonKW::mnuExpandAll); ++i)
        treeItems << DDTree->MenuAction(TDBTreeMenuButtonKW(i));
    // Matching by parent limits the hiding to actions of this menu and the two cube menus.
    // Separators are skipped here, as they are tidied up once the visible items are settled.
    for (QAction* a : mnuPopERPHierarchy->actions())
        if (!a->isSeparator() && a != mnuSearchHierarchy && !treeItems.contains(a) &&
            (a->parent() == mnuPopERPHierarchy || a->parent() == mnuPopAddObjectSAPBWLogiFactToSubjectArea ||
             a->parent() == mnuPopAddObjectSAPBWPhysFactToSubjectArea))
            a->setVisible(false);
    FCubeMenus->Hide();
    const TEntityObjKW* obj = SelectedObj();
    if (const auto* n = dynamic_cast<const TV_DD_TreeNode*>(obj)) {
        const QString desc = Quoted(n->SHORT_DESC());
        mnuExportTreeBranchToFile->setText(QStringLiteral("Export Branch ") + desc + QStringLiteral(" to File ..."));
        mnuExportTreeBranchToFile->setVisible(true);
        // The XML export is offered only for an SAP repository; without repository settings it
        // stays hidden.
        if (TalvexRepoSetting && TalvexRepoSetting->ERPType == TERPType::ERPTypeSAP) {
            mnuExportTreeBranchToPFXML->setText(QStringLiteral("Export Branch ") + desc +
                                                QStringLiteral(" to PF XML ..."));
            mnuExportTreeBranchToPFXML->setVisible(true);
        }
        mnuSearchHierarchyBranch->setText(QStringLiteral("Search in Branch ") + desc);
        mnuSearchHierarchyBranch->setVisible(true);
    } else if (dynamic_cast<const TV_DD_TreeNode_Table*>(obj)) {
        mnuShowTableInfo->setVisible(true);
        mnuShowTableRelationships->setVisible(true);
    } else if (dynamic_cast<const TV_DD_TreeNode_View*>(obj)) {
        mnuShowViewInfo->setVisible(true);
    }
    PrepareSubjectAreaItems(obj);
    // The tree's own items (after the last separator of ours) stay as the tree set them.
    TdmFrmTalvexActions::CleanMenuSeparators(*mnuPopERPHierarchy);
}

// Relies on PreparePopup having hidden these items, as it only ever shows some. Without a hook, or
// with no subject area to add to, it returns and they stay hidden.
void TfrmERPHierarchy::PrepareSubjectAreaItems(const TEntityObjKW* AObj)
{
    if (!AObj || !SubjectAreaHooks().SubjectAreaDesc)
        return;
    const std::optional<QString> area = SubjectAreaHooks().SubjectAreaDesc();
    if (!area)
        return;
    // No value means there is no subject area, while an empty description means there is one
    // without a name, shown as "?".
    const QString desc = area->isEmpty() ? QStringLiteral("?") : *area;
    const int selected = int(DDTree->selectedItems().size());
    // With two or more rows selected only the joint item is offered, whatever kinds they are.
    // Three rows and the area Sales give "Add the 3 selected Elements to Subject Area 'Sales'".
    if (selected >= 2) {
        mnuAddAllMultiSelectedNodesToSubjectArea->setText(
            QStringLiteral("Add the %1 selected Elements to Subject Area '%2'").arg(QString::number(selected), desc));
        mnuAddAllMultiSelectedNodesToSubjectArea->setVisible(true);
        return;
    }
    const QString nodeText = DDTree->currentItem() ? DDTree->currentItem()->text(0) : QString();
    if (const auto* n = dynamic_cast<const TV_DD_TreeNode*>(AObj)) {
        // Both texts go into one arg call, so a "%2" inside a node's own text is not mistaken for
        // the second placeholder.
        mnuAddAllTablesAndViewsToSubjectArea->setText(
            QStringLiteral("Add all Tables and Views of '%1' to Subject Area '%2'").arg(nodeText, desc));
        mnuAddAllTablesToSubjectArea->setText(
            QStringLiteral("Add all Tables of '%1' to Subject Area '%2'").arg(nodeText, desc));
        mnuAddAllViewsToSubjectArea->setText(
            QStringLiteral("Add all Views of '%1' to Subject Area '%2'").arg(nodeText, desc));
        // Child nodes may hold tables or views further down, which is not looked up here, so both
        // kinds are offered. A node with tables only gets just the table item, since the joint
        // item needs both.
        const bool children = IsYes(n->HAS_CHILDNODES_Obj());
        const bool tables = children || IsYes(n->HAS_TREENODE_TABLES_Obj());
        const bool views = children || IsYes(n->HAS_TREENODE_VIEWS_Obj());
        mnuAddAllTablesToSubjectArea->setVisible(tables);
        mnuAddAllViewsToSubjectArea->setVisible(views);
        mnuAddAllTablesAndViewsToSubjectArea->setVisible(tables && views);
    } else if (const auto* t = dynamic_cast<const TV_DD_TreeNode_Table*>(AObj)) {
        mnuAddTableOrViewToSubjectArea->setText(QStringLiteral("Add Table to Subject Area '%1'").arg(desc));
        mnuAddTableOrViewToSubjectArea->setVisible(true);
        FCubeMenus->ShowFor(TSAPBWCubeMenusKW::StoredTableType(t->DD_TABLENAME()), t->DD_TABLENAME(), desc);
    } else if (dynamic_cast<const TV_DD_TreeNode_View*>(AObj)) {
        mnuAddTableOrViewToSubjectArea->setText(QStringLiteral("Add View to Subject Area '%1'").arg(desc));
        mnuAddTableOrViewToSubjectArea->setVisible(true);
    }
}

// The mode comes from the chosen cube menu item and the fact table from the selection, which must
// be a table row or nothing is added.
void TfrmERPHierarchy::AddFactTables(TDD_SAPBWTable_FactAddMode AMode)
{
    const auto* t = dynamic_cast<const TV_DD_TreeNode_Table*>(SelectedObj());
    if (!t || !SubjectAreaHooks().AddAllTablesFromEntityObjList)
        return;
    SubjectAreaHooks().AddAllTablesFromEntityObjList(*TSAPBWCubeMenusKW::FactTables(t->DD_TABLENAME(), AMode));
}

// The hook receives the whole tree and the mode, not the selected rows; the test only makes sure
// that a row is selected.
void TfrmERPHierarchy::AddToSubjectArea(THierarchyAddModeKW AMode)
{
    if (DDTree->SelectedDBNode() && SubjectAreaHooks().AddFromDDTree)
        SubjectAreaHooks().AddFromDDTree(*DDTree, AMode);
}

void TfrmERPHierarchy::ExportTreeBranchToFile()
{
    ExportBranch(false);
}

void TfrmERPHierarchy::ExportTreeBranchToPFXML()
{
    ExportBranch(true);
}

// Shared by both formats. Only a node can be exported, and a cancelled file dialog ends the method
// before anything is stored or written.
void TfrmERPHierarchy::ExportBranch(bool AXml)
{
    auto* node = dynamic_cast<TV_DD_TreeNode*>(SelectedObj());
    if (!node)
        return;
    QString last;
    if (TalvexProgSetting)
        last = AXml ? TalvexProgSetting->LastTreeNodeExporterPFXMLName
                    : TalvexProgSetting->LastTreeNodeExporterFlatFileName;
    TFileDialogRequestKW req;
    req.Kind = TFileDialogKindKW::fdkSave;
    req.DefaultExt = AXml ? QStringLiteral("xml") : QStringLiteral("txt");
    req.NameFilters = S_FileDialogNameFilters(AXml ? QStringLiteral("xml|*.xml") : QStringLiteral("txt|*.txt"));
    req.Title = AXml ? QStringLiteral("Save Tree Node Branch as Zerix PF specific XML-File")
                     : QStringLiteral("Save Tree Branch as Tab-Delimited TXT-File");
    // The dialog starts where the last export of the same format went: /data/out/a.txt gives
    // /data/out. Without one it starts in the home directory.
    req.Directory = last.isEmpty() ? QDir::homePath() : QFileInfo(last).absolutePath();
    req.FileName = last;
    const std::optional<QString> chosen = S_RunFileDialog(req);
    if (!chosen || chosen->isEmpty())
        return;
    // The name is stored before the export runs, so it is offered again even if the user stops the
    // export.
    if (TalvexProgSetting) {
        if (AXml) {
            TalvexProgSetting->LastTreeNodeExporterPFXMLName = *chosen;
            TalvexProgSetting->WriteToReg_Options_Pref_LastTreeNodeExporterPFXMLName();
        } else {
            TalvexProgSetting->LastTreeNodeExporterFlatFileName = *chosen;
            TalvexProgSetting->WriteToReg_Options_Pref_LastTreeNodeExporterFlatFileName();
        }
    }
    const QString title = QStringLiteral("Export Tree Branch");
    const QString desc = QStringLiteral("export all elements below the selected root node");
    if (AXml) {
        TDD_TreeNodeExporterPFXML exporter;
        exporter.RunExport(*node, title, desc, {1, 4}, true, true);
        // The file is written only after a complete run; a stopped export leaves the chosen file
        // untouched and shows no message.
        if (exporter.TerminatedByUser())
            return;
        exporter.SaveResultToFile(*chosen);
    } else {
        TDD_TreeNodeExporterFlatFile exporter;
        exporter.RunExport(*node, title, desc, {}, true, true);
        if (exporter.TerminatedByUser())
            return;
        exporter.SaveResultToFile(*chosen);
    }
    S_IBox(QStringLiteral("File written to ") + Quoted(*chosen));
}

// Opens the one search window for the whole tree or, with ABranch, for the selected node. The
// filter is that node's ID; -1 stands for no restriction, also when no node is selected.
TfrmERPHierachySearch* TfrmERPHierarchy::OpenSearch(bool ABranch)
{
    int filter = -1;
    if (ABranch)
        if (const auto* n = dynamic_cast<const TV_DD_TreeNode*>(SelectedObj()))
            filter = n->DD_TREENODE_ID();
    if (FERPHierarchSearch) {
        // A running search keeps its window; otherwise the one search window is made anew for the new scope.
        if (FERPHierarchSearch->IsSearching()) {
            FERPHierarchSearch->ShowStayOnTop();
            return FERPHierarchSearch;
        }
        // Its destroyed signal runs SearchWindowDestroyed at once, which clears the pointer and
        // enables the tree box. The box may therefore be disabled only after this line.
        delete FERPHierarchSearch;
    }
    // The search is set up with the tree chosen now, so the box stays locked until the search
    // window is gone.
    domAssist_Tree_ID->setEnabled(false);
    try {
        auto* search = new TfrmERPHierachySearch(this);
        FERPHierarchSearch = search;
        connect(search, &QObject::destroyed, this, [this, search] { SearchWindowDestroyed(search); });
        search->SetLanguageCondition(FMoreThanOneLanguage);
        search->Init(this, DDTree, ChosenTreeID(), FLanguageID, filter);
        if (domAssist_Tree_ID->isVisible() || FTreeList.size() > 1)
            search->setWindowTitle(QStringLiteral("Search in ") + Quoted(domAssist_Tree_ID->currentText()));
        // Beside the tree, so the node it finds is in sight.
        S_PlaceBeside(*search, *this);
        search->ShowStayOnTop();
        return search;
    } catch (...) {
        // A failure during setup must not leave the box locked or a half-prepared search window
        // behind; the error itself goes on to the caller.
        domAssist_Tree_ID->setEnabled(true);
        delete FERPHierarchSearch;
        throw;
    }
}

// The window is already being destroyed when this runs, so AWindow serves only for comparing
// addresses and must not be used otherwise.
void TfrmERPHierarchy::SearchWindowDestroyed(const QObject* AWindow)
{
    // Another search window may have replaced this one meanwhile.
    if (FERPHierarchSearch != AWindow)
        return;
    // Without this, a later IsSearching call or delete would reach a window that no longer exists.
    FERPHierarchSearch = nullptr;
    if (!FDestroying)
        domAssist_Tree_ID->setEnabled(true);
}

// Passes an example row holding only the name; SelectPath adds the tree and, where needed, the
// language before it searches. A tree ID of -1 means the first tree.
void TfrmERPHierarchy::SelectTableName(int ATreeID, const QString& ATable_Name)
{
    TV_DD_TreeNode_Table example;
    example.SetDD_TABLENAME(ATable_Name);
    SelectPath(ATreeID, example);
}

void TfrmERPHierarchy::SelectViewName(int ATreeID, const QString& AViewType, const QString& AViewName)
{
    TV_DD_TreeNode_View example;
    example.SetDD_VIEWTYPE(TDD_ViewType_Enum::StringToType(AViewType));
    example.SetDD_VIEWNAME(AViewName);
    SelectPath(ATreeID, example);
}

// Finds the row by example, reads the nodes leading to it and has the tree open them one after the
// other. If the tree does not contain the table or view, it stops with just the first level
// showing.
void TfrmERPHierarchy::SelectPath(int ATreeID, TEntityObjKW& AExample)
{
    if (FTreeList.isEmpty())
        return;
    const int treeId = ATreeID == -1 ? FTreeList.first().DD_Tree_ID : ATreeID;
    SetChosenTreeID(treeId);
    // SetChosenTreeID does not reload, so the first level of the tree is read here before the path
    // is opened.
    BuildRootLevel();
    int nodeId = 0;
    std::unique_ptr<TEntityObjKW> row;
    if (auto* t = dynamic_cast<TV_DD_TreeNode_Table*>(&AExample)) {
        t->SetDD_TREE_ID(treeId);
        if (FMoreThanOneLanguage)
            t->SetDD_LANGUAGE_ID(FLanguageID);
        TV_DD_TreeNode_TableList rows;
        TEntList::DBReadWhereFlds(rows, *t, QString());
        if (rows.Count() == 0)
            return;
        // A table may hang below several nodes; only the first row found is used, so one place is
        // selected.
        nodeId = rows[0]->DD_TREENODE_ID();
        // The list ends with this block, so the row needed for the path is copied out of it. The
        // view branch does the same.
        row = rows[0]->CloneEntityObj();
    } else if (auto* v = dynamic_cast<TV_DD_TreeNode_View*>(&AExample)) {
        v->SetDD_TREE_ID(treeId);
        if (FMoreThanOneLanguage)
            v->SetDD_LANGUAGE_ID(FLanguageID);
        TV_DD_TreeNode_ViewList rows;
        TEntList::DBReadWhereFlds(rows, *v, QString());
        if (rows.Count() == 0)
            return;
        nodeId = rows[0]->DD_TREENODE_ID();
        row = rows[0]->CloneEntityObj();
    }
    // Still empty if the example was neither a table nor a view.
    if (!row)
        return;
    TV_DD_TreeNodeList nodes;
    TV_DD_TreeNode::FillExpandNodeList(treeId, nodeId, FLanguageID, nodes);
    TDBTreeExpandNodeListKW path;
    // The path gets copies, as the nodes belong to the list that was just read. The table or view
    // goes in last, because it is the leaf below the final node.
    for (const TV_DD_TreeNode* n : nodes)
        path.Add(n->CloneEntityObj(), QString());
    path.Add(std::move(row), QString());
    DDTree->ExpandNodeList(&path, nullptr);
}

// Decides about dragging at each left press, before the tree handles it, since a subject area may
// have been opened or closed meanwhile. The event is passed on, so selecting works as usual.
bool TfrmERPHierarchy::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == DDTree->viewport() && AEvent->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        const auto& desc = SubjectAreaHooks().SubjectAreaDesc;
        DDTree->setDragEnabled(desc && desc().has_value() && DDTree->topLevelItemCount() > 0);
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TfrmERPHierarchy::closeEvent(QCloseEvent* AEvent)
{
    // A running search works with this window's tree, so closing is refused until it has ended.
    if (FERPHierarchSearch && FERPHierarchSearch->IsSearching()) {
        AEvent->ignore();
        return;
    }
    // FormCreate reads this choice back as the starting tree. With a single tree there is no
    // choice to store.
    if (FTreeList.size() > 1 && TalvexProgSetting) {
        try {
            TalvexProgSetting->ERPHierarchyDefaultTreeID = ChosenTreeID();
            TalvexProgSetting->WriteToReg_Options_ERPHierarchy();
        } catch (const std::exception&) {
            // The default tree is a convenience: a settings failure must not keep the window open.
        }
    }
    // Keeps SearchWindowDestroyed from touching the tree box while the window closes. The flag is
    // reset because closing a widget does not necessarily destroy it; the destructor sets it
    // again.
    FDestroying = true;
    delete FERPHierarchSearch;
    FDestroying = false;
    QWidget::closeEvent(AEvent);
}
