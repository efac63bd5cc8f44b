/*
 * Runs a search over one tree: the user fills in criteria on one of three pages (table, view, tree
 * node) and gets a list of hits with their paths. Init supplies the tree widget, tree id, language
 * and optional branch, so it has to run before a search. Search turns the page's criteria into a
 * query and passes the rows to AddHit, which records the nodes leading to a hit and lets events
 * through so that Stop can end the loop. The records in FlxSearchLists are the shared state:
 * ShowResults redraws from them, SortByColumn reorders them and OpenResult has the tree expand
 * one. FIsSearching blocks a second start and closing meanwhile.
 */
#include "fERPHierarchySearch.h"

#include "TalvexViewObj.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "dmTalvex.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "fERPHierarchy.h"
#include "kwQryCtr.h"
#include "overview/fSelectLists.h"
#include "tree/kwDBTree.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using TEnt = TEntityObjSQLHelperKW;
using Op = TSQLCompOperator;

namespace {

// Picks the database view that serves both the criteria data set and the search query of a page,
// so the criteria fields and the selected columns come from the same entity. Node leaves the
// switch and takes the last return, which also gives the compiler a value for the path after it.
const char* EntityOf(TERPHierarchySearchPageKW APage)
{
    switch (APage) {
    case TERPHierarchySearchPageKW::Table:
        return "V_DD_TREENODE_TABLE";
    case TERPHierarchySearchPageKW::View:
        return "V_DD_TREENODE_VIEW";
    case TERPHierarchySearchPageKW::Node:
        break;
    }
    return "V_DD_TREENODE";
}

// A branch described as Sales gives: within branch 'Sales'.
QString BranchText(const QString& ADesc)
{
    return QStringLiteral("within branch '") + ADesc + u'\'';
}

} // namespace

// The list exists from construction on, so AddHit can fill it without a null check. The destructor
// is defined in this source file because unique_ptr needs the complete list type to delete it.
TERPDBTreeSearchRecord::TERPDBTreeSearchRecord() : ExpandNodeList(std::make_unique<TDBTreeExpandNodeListKW>()) {}
TERPDBTreeSearchRecord::~TERPDBTreeSearchRecord() = default;

// Opens the three criteria data sets, then builds the result list and the criteria pages and ends
// in the idle state. The tree, language and branch are not known yet; they arrive with Init.
TfrmERPHierachySearch::TfrmERPHierachySearch(QWidget* AParent) : QWidget(AParent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmERPHierachySearch"));
    setWindowTitle(QStringLiteral("Search in ERP Hierarchy"));
    // Closing destroys the window, so a pointer to it is valid only until then. This is also why
    // closeEvent refuses to close during a search.
    setAttribute(Qt::WA_DeleteOnClose);

    const std::pair<TQBEDataSetKW*, TDataSourceKW*> sets[] = {{&qbeSearchTreeNodeTable, &ds_qbeSearchTreeNodeTable},
                                                              {&qbeSearchTreeNodeView, &ds_qbeSearchTreeNodeView},
                                                              {&qbeSearchTreeNodeItem, &ds_qbeSearchTreeNodeItem}};
    // The index is cast to the page enum, so this array has to stay in the order of the enum
    // values: table, view, node.
    for (int i = 0; i < 3; ++i) {
        TQBEDataSetKW& qbe = *sets[i].first;
        const QString entity = QString::fromLatin1(EntityOf(TERPHierarchySearchPageKW(i)));
        qbe.SetName(QStringLiteral("qbe") + entity);
        if (dmFrmTalvex)
            qbe.SetMetaSource(&dmFrmTalvex->msTalvex());
        qbe.SetMetaEntityName(entity);
        qbe.SetMinRecordCount(1);
        qbe.Open();
        sets[i].second->SetDataSet(&qbe);
    }

    // Results on the left.
    auto* pnlResult = new QWidget(this);
    pnlResult->setObjectName(QStringLiteral("pnlResult"));
    auto* rv = new QVBoxLayout(pnlResult);
    rv->setContentsMargins(0, 0, 0, 0);
    lvResult = new QTreeWidget(pnlResult);
    lvResult->setObjectName(QStringLiteral("lvResult"));
    lvResult->setColumnCount(2);
    lvResult->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Path")});
    lvResult->setRootIsDecorated(false);
    lvResult->setUniformRowHeights(true);
    // The header reports sectionClicked only while its sections are clickable. The tree widget's
    // own sorting stays off, because it would move rows without moving the records they stand for.
    lvResult->header()->setSectionsClickable(true);
    lvResult->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns take the width of their contents and the last one is not squeezed to fit, so a long
    // path can be scrolled into view.
    lvResult->header()->setStretchLastSection(false);
    lvResult->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvResult->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
    connect(lvResult, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it) { S_ShowErrors([&] { OpenResult(lvResult->indexOfTopLevelItem(it)); }); });
    auto* popResult = new QMenu(lvResult);
    popResult->setObjectName(QStringLiteral("popResult"));
    QAction* open = popResult->addAction(QStringLiteral("open within the corresponding ERP Hierarchy"));
    open->setObjectName(QStringLiteral("mnuOpenSelectedResultItem"));
    connect(open, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* it = lvResult->currentItem())
            S_ShowErrors([&] { OpenResult(lvResult->indexOfTopLevelItem(it)); });
    });
    // The menu opens only over a row; a click on the empty area below the results shows nothing.
    connect(lvResult, &QWidget::customContextMenuRequested, this, [this, popResult](const QPoint& p) {
        if (lvResult->itemAt(p))
            popResult->popup(lvResult->viewport()->mapToGlobal(p));
    });
    rv->addWidget(lvResult, 1);
    auto* pnlFoundItems = new QHBoxLayout;
    LblFound = new QLabel(QStringLiteral("Found Items:"), pnlResult);
    LblFound->setObjectName(QStringLiteral("LblFound"));
    LblNrFound = new QLabel(QStringLiteral("0"), pnlResult);
    LblNrFound->setObjectName(QStringLiteral("LblNrFound"));
    pnlFoundItems->addWidget(LblFound);
    pnlFoundItems->addWidget(LblNrFound);
    pnlFoundItems->addStretch(1);
    rv->addLayout(pnlFoundItems);

    // Criteria and buttons on the right.
    auto* pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* sv = new QVBoxLayout(pnlSearch);
    sv->setContentsMargins(0, 0, 0, 0);
    auto* pnlButtons = new QHBoxLayout;
    btnSearch = new QPushButton(S_ThemeIcon(QStringLiteral("edit-find")), QStringLiteral("Search"), pnlSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnStop = new QPushButton(S_ThemeIcon(QStringLiteral("process-stop")), QStringLiteral("Stop"), pnlSearch);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnClear = new QPushButton(S_ThemeIcon(QStringLiteral("document-revert")), QStringLiteral("Clear"), pnlSearch);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setToolTip(QStringLiteral("clear search criteria"));
    Animate = new QProgressBar(pnlSearch);
    Animate->setObjectName(QStringLiteral("Animate"));
    // Equal minimum and maximum make Qt show a busy bar without a percentage, since the number of
    // hits is not known beforehand.
    Animate->setRange(0, 0);
    Animate->setTextVisible(false);
    Animate->setMaximumWidth(80);
    connect(btnSearch, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { Search(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { Clear(); });
    pnlButtons->addWidget(btnSearch);
    pnlButtons->addWidget(btnStop);
    pnlButtons->addWidget(btnClear);
    pnlButtons->addWidget(Animate);
    pnlButtons->addStretch(1);
    sv->addLayout(pnlButtons);

    pgcMain = new QTabWidget(pnlSearch);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // The tabs have to be added in the order of the page enum, because Search and FocusFirstField
    // cast the current tab index straight to a page. Inserting a tab in between would make a page
    // search with another page's criteria.
    pgcMain->addTab(CriteriaPage(TERPHierarchySearchPageKW::Table,
                                 {{QStringLiteral("DD_TABLENAME"), Op::SQLCompOp_Like},
                                  {QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like}},
                                 lblInNodeBranchTable),
                    QStringLiteral("for a Table"));
    pgcMain->addTab(CriteriaPage(TERPHierarchySearchPageKW::View,
                                 {{QStringLiteral("DD_VIEWTYPE"), Op::SQLCompOp_Eq},
                                  {QStringLiteral("DD_VIEWNAME"), Op::SQLCompOp_Like},
                                  {QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like}},
                                 lblInNodeBranchView),
                    QStringLiteral("for a View"));
    pgcMain->addTab(CriteriaPage(TERPHierarchySearchPageKW::Node,
                                 {{QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like},
                                  {QStringLiteral("DD_TREENODECLASS_ID"), Op::SQLCompOp_Eq}},
                                 lblInNodeBranchNode),
                    QStringLiteral("for a Tree Node"));
    pgcMain->widget(0)->setObjectName(QStringLiteral("tshTable"));
    pgcMain->widget(1)->setObjectName(QStringLiteral("tshView"));
    pgcMain->widget(2)->setObjectName(QStringLiteral("tshNode"));
    sv->addWidget(pgcMain, 1);

    auto* splitterMiddle = new QSplitter(Qt::Horizontal, this);
    splitterMiddle->setObjectName(QStringLiteral("splitterMiddle"));
    splitterMiddle->addWidget(pnlResult);
    splitterMiddle->addWidget(pnlSearch);
    // When the window is resized, the results take about three parts of the change and the
    // criteria one; the sizes below are only the starting split.
    splitterMiddle->setStretchFactor(0, 3);
    splitterMiddle->setStretchFactor(1, 1);
    splitterMiddle->setSizes({560, 300});
    auto* v = new QVBoxLayout(this);
    v->addWidget(splitterMiddle);
    // Enter in a criteria field searches, as the search button says; the first field takes the cursor.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are different keys in Qt, so both get a shortcut. The
        // context limits them to the criteria panel and its children; Enter in the result list
        // does not start a search.
        auto* enter = new QShortcut(QKeySequence(key), pnlSearch);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            if (btnSearch->isEnabled())
                btnSearch->click();
        });
    }
    // Connected after the pages are complete, so adding the first tab does not yet try to move the
    // focus.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this] { FocusFirstField(); });
    SetIdle();
}

// FFields keeps the fields in the order CriteriaPage created them, so the first entry of the
// current page is its topmost field. With no current tab the index is -1, nothing matches and the
// focus stays where it is.
void TfrmERPHierachySearch::FocusFirstField()
{
    const auto page = TERPHierarchySearchPageKW(pgcMain->currentIndex());
    for (const auto& [p, field] : FFields)
        if (p == page) {
            field->setFocus();
            return;
        }
}

void TfrmERPHierachySearch::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    FocusFirstField();
}

// The data sources are members and go as soon as this body has ended, while the field widgets are
// children that the QWidget base destructor deletes after that. Unbinding them here keeps a field
// from reaching a data source that no longer exists.
TfrmERPHierachySearch::~TfrmERPHierachySearch()
{
    FIsSearching = false;
    // The fields go before the data sources they are bound to.
    for (auto& f : FFields)
        f.second->SetDataSource(nullptr);
}

// Builds one page from pairs of field name and default comparison, and hands its branch label back
// through ABranchLabel for Init to fill. The page is created without a parent; the tab widget
// takes ownership when it is added.
QWidget* TfrmERPHierachySearch::CriteriaPage(TERPHierarchySearchPageKW APage,
                                             const QList<std::pair<QString, TSQLCompOperator>>& AFields,
                                             QLabel*& ABranchLabel)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("DD_TABLENAME"), QStringLiteral("Table Name")},
        {QStringLiteral("SHORT_DESC"), QStringLiteral("Short Description")},
        {QStringLiteral("DD_VIEWTYPE"), QStringLiteral("View Type")},
        {QStringLiteral("DD_VIEWNAME"), QStringLiteral("View Name")},
        {QStringLiteral("DD_TREENODECLASS_ID"), QStringLiteral("Treenode Class ID")}};
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    ABranchLabel = new QLabel(page);
    ABranchLabel->setObjectName(APage == TERPHierarchySearchPageKW::Table  ? QStringLiteral("lblInNodeBranchTable")
                                : APage == TERPHierarchySearchPageKW::View ? QStringLiteral("lblInNodeBranchView")
                                                                           : QStringLiteral("lblInNodeBranchNode"));
    QFont bold = ABranchLabel->font();
    bold.setBold(true);
    ABranchLabel->setFont(bold);
    form->addRow(ABranchLabel);
    TDataSourceKW& source = APage == TERPHierarchySearchPageKW::Table  ? ds_qbeSearchTreeNodeTable
                            : APage == TERPHierarchySearchPageKW::View ? ds_qbeSearchTreeNodeView
                                                                       : ds_qbeSearchTreeNodeItem;
    for (const auto& [name, op] : AFields) {
        auto* field = new TQBEDBFieldKW(page);
        // Names repeat across pages: SHORT_DESC gives qbeSHORT_DESC on all three. That is why
        // FFields stores the page with the field and CriteriaField compares both.
        field->setObjectName(QStringLiteral("qbe") + name);
        field->SetDataSource(&source);
        field->SetDataField(name);
        field->SetDesignedCompOp(op);
        FFields.emplace_back(APage, field);
        // A field without an entry in captions is labelled with its own column name.
        form->addRow(captions.value(name, name) + u':', field);
    }
    return page;
}

// The counterpart of EntityOf: the data set returned here was opened in the constructor on the
// entity EntityOf names for the same page. The two have to change together.
TQBEDataSetKW& TfrmERPHierachySearch::Criteria(TERPHierarchySearchPageKW APage)
{
    switch (APage) {
    case TERPHierarchySearchPageKW::Table:
        return qbeSearchTreeNodeTable;
    case TERPHierarchySearchPageKW::View:
        return qbeSearchTreeNodeView;
    case TERPHierarchySearchPageKW::Node:
        break;
    }
    return qbeSearchTreeNodeItem;
}

// Finds a field by page and plain column name, without the qbe prefix; null when that page has no
// such field.
TQBEDBFieldKW* TfrmERPHierachySearch::CriteriaField(TERPHierarchySearchPageKW APage, const QString& AField) const
{
    for (const auto& f : FFields)
        if (f.first == APage && f.second->objectName() == QStringLiteral("qbe") + AField)
            return f.second;
    return nullptr;
}

// Aims the window at a tree and starts afresh: earlier criteria and results are dropped.
// AFilterToNodeID -1 means the whole tree; another value limits the hits to that node's branch.
// The form and tree pointers are kept, not owned.
void TfrmERPHierachySearch::Init(TfrmERPHierarchy* AERPHierarchyForm, TDBTreeKW* ADBTree, int ADD_Tree_ID,
                                 const QString& ADD_Language_ID, int AFilterToNodeID)
{
    FERPHierarchy = AERPHierarchyForm;
    FDBTree = ADBTree;
    FDD_Tree_ID = ADD_Tree_ID;
    FDD_Language_ID = ADD_Language_ID;
    FFilterToNodeID = AFilterToNodeID;
    QString branch;
    if (FFilterToNodeID != -1) {
        // The node is read by tree, id and language together, so the label shows the branch's name
        // in the language the search uses.
        TV_DD_TreeNode node;
        node.SetDD_TREE_ID(FDD_Tree_ID);
        node.SetDD_TREENODE_ID(FFilterToNodeID);
        node.SetDD_LANGUAGE_ID(FDD_Language_ID);
        TEnt::DBReadWhereFlds(node);
        branch = BranchText(node.SHORT_DESC());
    }
    lblInNodeBranchTable->setText(branch);
    lblInNodeBranchView->setText(branch);
    lblInNodeBranchNode->setText(branch);
    // Without a branch the text is empty and the labels are hidden, so they leave no blank line
    // above the criteria.
    lblInNodeBranchTable->setVisible(!branch.isEmpty());
    lblInNodeBranchView->setVisible(!branch.isEmpty());
    lblInNodeBranchNode->setVisible(!branch.isEmpty());
    if (FDBTree)
        lvResult->setIconSize(FDBTree->iconSize());
    SetIdle();
    Clear();
}

void TfrmERPHierachySearch::ShowStayOnTop()
{
    show();
    raise();
    activateWindow();
}

// The one way back to the resting state, used at the start, after a search and by Stop. Clearing
// FIsSearching is also what ends a running loop in Search and lets the window close again.
void TfrmERPHierachySearch::SetIdle()
{
    FIsSearching = false;
    btnSearch->setEnabled(true);
    btnClear->setEnabled(true);
    btnStop->setVisible(false);
    Animate->setVisible(false);
}

// Disabling Clear matters as much as disabling Search: events are handled between hits, and
// emptying the criteria data set in the middle of a query would pull it from under the loop.
void TfrmERPHierachySearch::SetRunning()
{
    FIsSearching = true;
    Animate->setVisible(true);
    btnSearch->setEnabled(false);
    btnClear->setEnabled(false);
    btnStop->setVisible(true);
}

// Stops nothing by itself; the loop in Search sees the cleared flag before it reads another hit.
// Hits found so far stay in the list.
void TfrmERPHierachySearch::Stop()
{
    SetIdle();
}

// Resets the criteria of all three pages, not just the visible one, by closing and reopening their
// data sets, and empties the results.
void TfrmERPHierachySearch::Clear()
{
    for (TQBEDataSetKW* qbe : {&qbeSearchTreeNodeTable, &qbeSearchTreeNodeView, &qbeSearchTreeNodeItem}) {
        qbe->Close();
        qbe->Open();
    }
    FlxSearchLists.clear();
    ShowResults();
}

// Works in a fixed order: post the typed criteria, check that there are any, add the tree and
// language conditions, run the query and turn its rows into hits. An empty form ends quietly with
// an empty list.
void TfrmERPHierachySearch::Search()
{
    // AddHit lets events through while this method is still on the stack, so a second call can
    // arrive before the first has returned.
    if (FIsSearching)
        return;
    SetRunning();
    FlxSearchLists.clear();
    ShowResults();
    const auto page = TERPHierarchySearchPageKW(std::max(0, pgcMain->currentIndex()));
    TQBEDataSetKW& qbe = Criteria(page);
    // A row still being edited is posted first, so that the values just typed count in the check
    // below.
    if (qbe.State() == db::DataSetState::Edit || qbe.State() == db::DataSetState::Insert)
        qbe.Post();
    // This has to come before the tree condition is added: with that in place there would be a
    // criterion even on an empty form, and the search would list the whole tree. The idle guard
    // does not exist yet, hence the explicit SetIdle.
    if (!qbe.IsQBEClause()) {
        SetIdle();
        return;
    }
    // The tree and (with several languages) the language belong to every search; they are taken out of the
    // criteria again afterwards, whatever happens.
    struct TScopeKW
    {
        TQBEDataSetKW& Qbe;
        bool Language;
        ~TScopeKW()
        {
            TSelectListsKW::SetCriterion(Qbe, QStringLiteral("DD_TREE_ID"), Op::SQLCompOp_Eq, QVariant());
            if (Language)
                TSelectListsKW::SetCriterion(Qbe, QStringLiteral("DD_LANGUAGE_ID"), Op::SQLCompOp_Eq, QVariant());
        }
    };
    TSelectListsKW::SetCriterion(qbe, QStringLiteral("DD_TREE_ID"), Op::SQLCompOp_Eq, FDD_Tree_ID);
    if (FLanguageCondition)
        TSelectListsKW::SetCriterion(qbe, QStringLiteral("DD_LANGUAGE_ID"), Op::SQLCompOp_Eq, FDD_Language_ID);
    TScopeKW scope{qbe, FLanguageCondition};
    // From here on, leaving the method by any route, an exception included, goes through SetIdle.
    // Otherwise the search button would stay disabled and the window could not be closed.
    struct TIdleKW
    {
        TfrmERPHierachySearch* W;
        ~TIdleKW() { W->SetIdle(); }
    } idle{this};

    TQueryKW query;
    query.SetName(QStringLiteral("qrySearch"));
    if (dmFrmTalvex)
        query.SetMetaSource(&dmFrmTalvex->msTalvex());
    query.SetMetaEntityName(QString::fromLatin1(EntityOf(page)));
    query.SetOptionsKW(query.OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    query.SetSQLPlusText(QStringLiteral("SELECT * FROM %EntityName\r\nWHERE %QBE"));
    // Linked before Open, so the criteria are at hand when the statement is built. The guards run
    // in reverse order of declaration: the link is cut while the query still exists, then the
    // query goes, then the window turns idle and the added conditions are removed.
    qbe.SetQueryDataSet(&query);
    struct TDetachKW
    {
        TQBEDataSetKW& Qbe;
        ~TDetachKW() { Qbe.SetQueryDataSet(nullptr); }
    } detach{qbe};
    query.Open();
    // FIsSearching is tested after Next and before another row is used, so a Stop handled inside
    // AddHit takes effect with the following row.
    for (query.First(); query.Active() && !query.Eof() && FIsSearching; query.Next()) {
        std::unique_ptr<TEntityObjKW> hit;
        // The object has to match the entity the query selects from; AddHit later tells the three
        // kinds apart by this type alone.
        switch (page) {
        case TERPHierarchySearchPageKW::Table:
            hit = std::make_unique<TV_DD_TreeNode_Table>();
            break;
        case TERPHierarchySearchPageKW::View:
            hit = std::make_unique<TV_DD_TreeNode_View>();
            break;
        case TERPHierarchySearchPageKW::Node:
            hit = std::make_unique<TV_DD_TreeNode>();
            break;
        }
        hit->ReadFromDataSet(query);
        // The hit lives for one pass of the loop only; AddHit clones what it keeps.
        AddHit(*hit);
    }
}

// Makes a result record from one row: text, icon, the nodes to expand and the path. The record is
// kept only if it lies in the chosen branch.
void TfrmERPHierachySearch::AddHit(const TEntityObjKW& AHit)
{
    auto rec = std::make_unique<TERPDBTreeSearchRecord>();
    rec->ImageIndex = TfrmERPHierarchy::ImageIndexForEntity(&AHit);
    int nodeId = 0;
    QString hitDesc;
    bool isNode = false;
    if (const auto* t = dynamic_cast<const TV_DD_TreeNode_Table*>(&AHit)) {
        rec->Description = t->SHORT_DESC();
        hitDesc = t->SHORT_DESC();
        nodeId = t->DD_TREENODE_ID();
    } else if (const auto* v = dynamic_cast<const TV_DD_TreeNode_View*>(&AHit)) {
        rec->Description =
            v->SHORT_DESC() + QStringLiteral(" [") + TDD_ViewType_Enum::TypeToDescText(v->DD_VIEWTYPE()) + u']';
        hitDesc = v->SHORT_DESC();
        nodeId = v->DD_TREENODE_ID();
    } else if (const auto* n = dynamic_cast<const TV_DD_TreeNode*>(&AHit)) {
        rec->Description = n->SHORT_DESC();
        nodeId = n->DD_TREENODE_ID();
        isNode = true;
    }
    TV_DD_TreeNodeList nodes;
    TV_DD_TreeNode::FillExpandNodeList(FDD_Tree_ID, nodeId, FDD_Language_ID, nodes);
    // The query knows the tree but not the branch, so the branch is checked here against the path.
    // With filter 12, a path over nodes 1, 12, 40 is kept and one over 1, 7 is dropped; the branch
    // node itself counts as inside.
    bool inBranch = FFilterToNodeID == -1;
    for (const TV_DD_TreeNode* n : nodes) {
        rec->ExpandNodeList->Add(n->CloneEntityObj(), QString());
        // The separator comes first, so a path starts with one: nodes Sales and Orders with a
        // table Order Header give " | Sales | Orders | Order Header".
        rec->PathText += QStringLiteral(" | ") + n->SHORT_DESC();
        if (n->DD_TREENODE_ID() == FFilterToNodeID)
            inBranch = true;
    }
    // A table or view is not a tree node, so it is added as the last step behind the nodes. For a
    // node hit the path stays just as FillExpandNodeList returned it.
    if (!isNode) {
        rec->ExpandNodeList->Add(AHit.CloneEntityObj(), QString());
        rec->PathText += QStringLiteral(" | ") + hitDesc;
    }
    if (inBranch) {
        // New hits go to the front, so rows A, B, C of the query show as C, B, A. The list is
        // redrawn at once to let the user watch it grow.
        FlxSearchLists.insert(FlxSearchLists.begin(), std::move(rec));
        ShowResults();
    }
    // Lets Stop and the rest of the program work while the search runs.
    QCoreApplication::processEvents();
}

// Rebuilds the widget so that row i stands for FlxSearchLists[i]. OpenResult relies on that match,
// so a change to the records has to be followed by this call. Redrawing also drops the current
// row.
void TfrmERPHierachySearch::ShowResults()
{
    lvResult->clear();
    const QList<QIcon>* images = FDBTree ? &FDBTree->Images : nullptr;
    for (const auto& rec : FlxSearchLists) {
        auto* it = new QTreeWidgetItem(lvResult, {rec->Description, rec->PathText});
        // An icon id outside the tree's image list leaves the row without an icon; without a tree
        // no row has one.
        if (images && rec->ImageIndex >= 0 && rec->ImageIndex < images->size())
            it->setIcon(0, images->at(rec->ImageIndex));
    }
    LblNrFound->setText(QString::number(FlxSearchLists.size()));
}

// Null for a row out of range, which covers the -1 that indexOfTopLevelItem gives for an unknown
// item. The record stays owned by the list; sorting leaves the pointer valid, Clear and a new
// search do not.
const TERPDBTreeSearchRecord* TfrmERPHierachySearch::ResultAt(int ARow) const
{
    return ARow >= 0 && ARow < int(FlxSearchLists.size()) ? FlxSearchLists[std::size_t(ARow)].get() : nullptr;
}

// A first click on a column sorts it upwards, further clicks alternate, and the other column goes
// back to unsorted. Two clicks on Description and one on Path thus give down, then Path up.
void TfrmERPHierachySearch::SortByColumn(int AColumn)
{
    auto toggle = [](TERPDBTreeSearchSortOrder AOrder) {
        return AOrder == TERPDBTreeSearchSortOrder::erpdbtso_SortUp ? TERPDBTreeSearchSortOrder::erpdbtso_SortDown
                                                                    : TERPDBTreeSearchSortOrder::erpdbtso_SortUp;
    };
    if (AColumn == 0) {
        FDescriptionSort = toggle(FDescriptionSort);
        FPathSort = TERPDBTreeSearchSortOrder::erpdbtso_NoSort;
    } else {
        FPathSort = toggle(FPathSort);
        FDescriptionSort = TERPDBTreeSearchSortOrder::erpdbtso_NoSort;
    }
    const bool byPath = FPathSort != TERPDBTreeSearchSortOrder::erpdbtso_NoSort;
    const bool down = (byPath ? FPathSort : FDescriptionSort) == TERPDBTreeSearchSortOrder::erpdbtso_SortDown;
    // The stable sort keeps the earlier order among equal texts, so sorting by description and
    // then by path leaves hits with the same path ordered by description. Both directions use a
    // strict comparison, since equal rows must not count as smaller. Case matters: Z comes before
    // a.
    std::stable_sort(FlxSearchLists.begin(), FlxSearchLists.end(), [&](const auto& a, const auto& b) {
        const QString& x = byPath ? a->PathText : a->Description;
        const QString& y = byPath ? b->PathText : b->Description;
        const int c = QString::compare(x, y, Qt::CaseSensitive);
        return down ? c > 0 : c < 0;
    });
    ShowResults();
    lvResult->header()->setSortIndicatorShown(true);
    // Only draws the arrow; the order itself comes from the records sorted above.
    lvResult->header()->setSortIndicator(byPath ? 1 : 0, down ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Has the tree expand along the stored nodes to the hit. The record keeps its list, so the same
// result can be opened again. Without a tree or a valid row nothing happens.
void TfrmERPHierachySearch::OpenResult(int ARow)
{
    if (const TERPDBTreeSearchRecord* rec = ResultAt(ARow); rec && FDBTree)
        FDBTree->ExpandNodeList(rec->ExpandNodeList.get(), nullptr);
}

void TfrmERPHierachySearch::closeEvent(QCloseEvent* AEvent)
{
    // During a search this event arrives from within the Search loop. Accepting it would delete
    // the window while that loop still uses its members, so the user has to stop the search first.
    if (FIsSearching) {
        AEvent->ignore();
        return;
    }
    QWidget::closeEvent(AEvent);
}
