/*
 * Shows entity objects as a tree that loads children on demand and lets the user insert, edit,
 * delete, sort and drag them. BuildRoot fills the root row, expanding a node asks OnExpandNode for
 * its children, and selecting a node puts its object into the dataset that bound controls read.
 * Menu, navigator and keys end in the Cmd methods; edits run through the dataset, whose After
 * callbacks write to the database and then update the node. Nodes own their objects and the
 * internal list borrows them, except for an unposted insert. FLoading mutes selection handling
 * during bulk changes.
 */
#include "tree/kwDBTree.h"
#include "tree/kwDBTreeNav.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "tree/kwfDBTreeSort.h"
#include "utils/kwError.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

namespace {

using Mnu = TDBTreeMenuButtonKW;

std::unique_ptr<TEntityObjKW> CopyOf(const TEntityObjKW& AObj)
{
    // A copy through the object's own class, so that subclasses keep their state.
    std::unique_ptr<TEntityObjKW> copy = AObj.CloneEntityObj();
    return copy;
}

// The class is compared before the key, because objects of two classes can carry the same key
// values. A node without an object (an insert not posted yet) matches nothing.
bool SamePK(const TEntityObjKW* ANodeObj, const TEntityObjKW& AObj)
{
    return ANodeObj && ANodeObj->SameClass(&AObj) && ANodeObj->EqualWherePK(AObj);
}

} // namespace

// --- Node

const TEntityObjClassKW* TDBTreeNodeKW::EntityObjClass() const
{
    return FEntityObj ? FEntityObj->EntityObjListEntityObjClass() : nullptr;
}

// The cast relies on these nodes being placed in a TDBTreeKW and no other tree widget. A node
// outside a tree gives null.
TDBTreeKW* TDBTreeNodeKW::DBTreeView() const
{
    return static_cast<TDBTreeKW*>(treeWidget());
}

// Null for a root node, and also when the parent item is not of NodeType, so walks along DBParent
// end there.
TDBTreeNodeKW* TDBTreeNodeKW::DBParent() const
{
    QTreeWidgetItem* p = parent();
    return p && p->type() == NodeType ? static_cast<TDBTreeNodeKW*>(p) : nullptr;
}

// The indicator stands for children that may exist but are not loaded, so true does not promise
// that childCount is above 0.
bool TDBTreeNodeKW::HasChildren() const
{
    return childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

void TDBTreeNodeKW::SetHasChildren(bool AValue)
{
    setChildIndicatorPolicy(AValue ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
}

// Fills an empty node with a copy; a node that already has an object keeps it and the argument is
// ignored.
void TDBTreeNodeKW::AddNewEntityObj(const TEntityObjKW& ANewEntityObj)
{
    if (!FEntityObj)
        FEntityObj = CopyOf(ANewEntityObj);
}

// The test starts with the node itself and climbs to the root. A node without an object ends the
// climb with false, even if an ancestor further up would match.
bool TDBTreeNodeKW::EntityObjInUpperChain(const TEntityObjKW& ATestEntityObj) const
{
    if (!FEntityObj)
        return false;
    if (FEntityObj->SameClass(&ATestEntityObj) && FEntityObj->Equal(ATestEntityObj))
        return true;
    const TDBTreeNodeKW* p = DBParent();
    return p && p->EntityObjInUpperChain(ATestEntityObj);
}

// True at any depth below ATestNode, but not for the node itself. Unlike EntityObjInUpperChain
// this compares node identity, not objects.
bool TDBTreeNodeKW::NodeIsChildOf(const QTreeWidgetItem* ATestNode) const
{
    for (const TDBTreeNodeKW* p = DBParent(); p; p = p->DBParent())
        if (p == ATestNode)
            return true;
    return false;
}

// Loads at most once: children already present are kept, so a reload has to free them first, as
// CollapseExpand does. The handler is expected to add the children below this node, for instance
// with AddEntityObjList.
void TDBTreeNodeKW::LoadChildNodes()
{
    TDBTreeKW* tree = DBTreeView();
    if (childCount() == 0 && FEntityObj && tree && tree->OnExpandNode)
        tree->OnExpandNode(this);
    // Turns the guess into a fact: if the load brought nothing, the expand sign disappears and
    // HasChildren becomes false, which CmdDelete depends on.
    SetHasChildren(childCount() > 0);
}

// --- Paths

void TDBTreeExpandNodeListKW::Add(std::unique_ptr<TEntityObjKW> AEntityObj, const QString& ANodeText)
{
    FItems.push_back(std::make_unique<TDBTreeExpandNodeKW>(std::move(AEntityObj), ANodeText));
}

// AIndex must lie between 0 and the current size. RefreshTree inserts at 0 while climbing from the
// selected node, which leaves the path in root-first order.
void TDBTreeExpandNodeListKW::Insert(int AIndex, std::unique_ptr<TEntityObjKW> AEntityObj, const QString& ANodeText)
{
    FItems.insert(FItems.begin() + AIndex, std::make_unique<TDBTreeExpandNodeKW>(std::move(AEntityObj), ANodeText));
}

// --- Drag objects

namespace {
// The drag object of the running drag. The mime data carries no node, so drop targets reach the
// source through this pointer, which is valid within this process.
TDBTreeDragObjectBaseKW* GCurrentDrag = nullptr;
}

// Takes the node selected at construction; a later change of the selection does not change what is
// dragged.
TDBTreeDragObjectBaseKW::TDBTreeDragObjectBaseKW(TDBTreeKW* ADBTree)
{
    if (ADBTree) {
        FDBTree = ADBTree;
        FNode = ADBTree->SelectedDBNode();
    }
}

// Clears the pointer on the way out, so Current cannot return a destroyed object even if startDrag
// is left by an exception.
TDBTreeDragObjectBaseKW::~TDBTreeDragObjectBaseKW()
{
    if (GCurrentDrag == this)
        GCurrentDrag = nullptr;
}

bool TDBTreeDragObjectBaseKW::IsSameEntityObj(const TEntityObjKW* AEntityObj) const
{
    const TEntityObjKW* own = EntityObj();
    return own && AEntityObj && own->SameClass(AEntityObj) && own->Equal(*AEntityObj);
}

bool TDBTreeDragObjectBaseKW::IsInUpperChainOf(const TDBTreeNodeKW* ANode) const
{
    const TEntityObjKW* own = EntityObj();
    return own && ANode && ANode->EntityObjInUpperChain(*own);
}

QString TDBTreeDragObjectBaseKW::MimeFormat()
{
    return QStringLiteral("application/x-talvex-dbtree-node");
}

TDBTreeDragObjectBaseKW* TDBTreeDragObjectBaseKW::Current()
{
    return GCurrentDrag;
}

// --- Tree

TDBTreeKW::TDBTreeKW(QWidget* AParent) : QTreeWidget(AParent)
{
    setObjectName(QStringLiteral("DBTreeKW"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    FObjDataSetKW.SetName(QStringLiteral("TreeDataSet"));
    FObjDataSetKW.SetReadOnly(true);
    FDataSource.SetDataSet(&FObjDataSetKW);

    // The range ends at Sort, which leaves Expand Sub Tree hidden until the host calls
    // SetVisibleMnuButtons.
    FVisibleMnuButtons = TDBTreeMenuButtonSetKW::Range(Mnu::mnuInsert, Mnu::mnuSort);
    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("DBTreePopup"));
    // Captions, icons and FMenuActions run parallel to the TDBTreeMenuButtonKW values, because
    // index i is cast to Mnu(i) when an action is triggered. A new command needs its entry at the
    // same index in both arrays, and the bound of 9 changes here and in SetVisibleMnuButtons.
    static const char* const captions[] = {"Insert", "Insert Child", "Delete", "Edit",           "Post",
                                           "Cancel", "Refresh",      "Sort",   "Expand Sub Tree"};
    static const char* const icons[] = {"list-add",      "list-add",     "list-remove",  "document-edit",
                                        "document-save", "process-stop", "view-refresh", "view-sort-ascending",
                                        "go-down"};
    for (int i = 0; i < 9; ++i) {
        QAction* a = FPopupMenu->addAction(S_ThemeIcon(QLatin1String(icons[i])), QString::fromLatin1(captions[i]));
        FMenuActions[i] = a;
        connect(a, &QAction::triggered, this, [this, i] {
            if (TDBTreeNodeKW* node = SelectedDBNode())
                RunNodeCommand(Mnu(i), node);
        });
    }
    SetVisibleMnuButtons(FVisibleMnuButtons);
    SetCommandStates();

    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Single shot with 1000 ms: DragOver restarts it whenever the mouse reaches another item, so a
    // node opens after the mouse has rested on it for a second.
    FExpandTimer = new QTimer(this);
    FExpandTimer->setSingleShot(true);
    FExpandTimer->setInterval(1000);
    connect(FExpandTimer, &QTimer::timeout, this, [this] {
        // Opens the node the mouse rests on while dragging.
        if (FOldDropTarget && FOldDropTarget->type() == TDBTreeNodeKW::NodeType) {
            auto* n = static_cast<TDBTreeNodeKW*>(FOldDropTarget);
            if (n->HasChildren() && !n->isExpanded())
                n->setExpanded(true);
        }
    });
    // Repeats every 100 ms and moves the scroll bar by one unit up or down as long as
    // FScrollDirection is -1 or 1.
    FScrollTimer = new QTimer(this);
    FScrollTimer->setInterval(100);
    connect(FScrollTimer, &QTimer::timeout, this, [this] {
        if (FScrollDirection != 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + FScrollDirection);
    });

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { NodeExpanded(i); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { NodeCollapsed(i); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* c, QTreeWidgetItem* p) { SelectionChangedTo(c, p); });
    FObjDataSetKW.AfterEdit = [this](db::DataSet&) {
        SetCommandStates();
        if (OnAfterEdit)
            OnAfterEdit(SelectedDBNode());
    };
    // Runs inside the Append of RecordInsert, which has set FParentOfInsertedNode beforehand. The
    // handler has to supply the primary key; without a handler the error raised here makes
    // RecordInsert roll the insert back.
    FObjDataSetKW.AfterInsert = [this](db::DataSet&) {
        if (!OnAfterInsert)
            SchemabankError(QStringLiteral("You must use the OnAfterInsert Event to define PK if you insert Nodes"));
        TEntityObjKW* obj = FObjDataSetKW.ActiveEntityObjIncludingState();
        OnAfterInsert(FParentOfInsertedNode, obj);
    };
    // The dataset has already put the values into the object; this callback brings them to the
    // database. A selected node without an object marks a pending insert, otherwise the post is an
    // update of the object the node owns.
    FObjDataSetKW.AfterPost = [this](db::DataSet&) {
        TDBTreeNodeKW* node = SelectedDBNode();
        // A failed insert ends here, so neither the node's caption nor OnAfterPost follows;
        // PostInsertedObject has put the dataset back into edit mode.
        if (TEntityObjKW* obj = FObjDataSetKW.ActiveEntityObj(); obj && node && !node->EntityObj()) {
            if (!PostInsertedObject(node, *obj))
                return;
        } else if (obj) {
            try {
                TEntityObjSQLHelperKW::DBWrite(*obj, TEntityObjDBWriteMode::objdbUpdate, FConnection);
            } catch (const std::exception& e) {
                if (!OnPostError)
                    throw;
                OnPostError(node, QString::fromUtf8(e.what()));
            }
        }
        // After an insert the node has received its object by now, so caption and icon are built
        // from the stored values in both cases.
        if (node && node->EntityObj()) {
            SetNodeText(node, QString());
            ActualImageIndex(node);
        }
        SetCommandStates();
        if (OnAfterPost)
            OnAfterPost(node);
    };
    // As in AfterPost, a selected node without an object means that a new record was cancelled.
    // For an existing object the caption is built again, since the dataset may have shown other
    // values meanwhile.
    FObjDataSetKW.AfterCancel = [this](db::DataSet&) {
        TDBTreeNodeKW* node = SelectedDBNode();
        if (node && !node->EntityObj()) {
            // The insert was not posted: its node goes, and the dataset shows the node selected then.
            DeleteTreeOnly(node);
            node = SelectedDBNode();
            // Deleting the node closed the dataset. If the selection change that followed has not
            // opened it again, the object now selected is shown here.
            if (node && node->EntityObj() && !FObjDataSetKW.Active())
                ShowInDataSet(node);
        } else if (node && node->EntityObj())
            SetNodeText(node, QString());
        SetCommandStates();
        if (OnAfterCancel)
            OnAfterCancel(node);
    };
    // Reached when an edit starts in the dataset itself, for instance from a bound control.
    // CmdEdit has already asked OnBeforeEdit and sets FEditSelfTriggered, so the host is not asked
    // twice.
    FObjDataSetKW.BeforeEdit = [this](db::DataSet&) {
        if (!FEditSelfTriggered) {
            bool allow = true;
            if (OnBeforeEdit)
                OnBeforeEdit(SelectedDBNode(), allow);
            if (!allow)
                Abort();
        }
    };
}

// The order matters: the dataset closes and the list lets go of borrowed objects before clear
// frees the nodes that own them. FLoading keeps the signals raised by clear from selecting nodes
// that are about to go.
TDBTreeKW::~TDBTreeKW()
{
    if (TDBTreeNavigatorKW* nav = Navigator())
        nav->SetDBTree(nullptr);
    FLoading = true;
    StopDragTimers();
    FObjDataSetKW.Close();
    FObjDataSetKW.SetEntityObjList(nullptr);
    ReleaseInternalList();
    FDataSource.SetDataSet(nullptr);
    clear();
}

QSize TDBTreeKW::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.averageCharWidth() * 40, fm.height() * 20};
}

// The dataset needs the meta source to open: without one ShowInDataSet fills the list but leaves
// the dataset closed.
void TDBTreeKW::SetMetaSource(TMetaSourceKW* AValue)
{
    FMetaSource = AValue;
    FObjDataSetKW.SetMetaSource(AValue);
}

// --- Nodes

TDBTreeNodeKW* TDBTreeKW::NewNode(TDBTreeNodeKW* AParent, int AIndex, const TEntityObjKW* AEntityObj, bool AHasChildren)
{
    auto* node = new TDBTreeNodeKW;
    if (AEntityObj)
        node->FEntityObj = CopyOf(*AEntityObj);
    if (AParent)
        AParent->insertChild(AIndex < 0 ? AParent->childCount() : AIndex, node);
    else
        insertTopLevelItem(AIndex < 0 ? topLevelItemCount() : AIndex, node);
    node->SetHasChildren(AHasChildren);
    return node;
}

// AStart is the text offered to OnGetText and the final caption if there is no handler. Callers
// that pass an empty string therefore show an empty caption unless the host supplies one.
void TDBTreeKW::SetNodeText(TDBTreeNodeKW* ANode, const QString& AStart)
{
    QString text = AStart;
    if (OnGetText)
        OnGetText(ANode, text);
    ANode->setText(0, text);
}

// An index outside Images clears the icon, but the index is still returned as the host gave it;
// without a handler it is -1.
int TDBTreeKW::ActualImageIndex(TDBTreeNodeKW* ANode)
{
    const int idx = OnGetImageIndex ? OnGetImageIndex(ANode) : -1;
    ANode->setIcon(0, idx >= 0 && idx < Images.size() ? Images[idx] : QIcon());
    return idx;
}

void TDBTreeKW::FreeChildren(QTreeWidgetItem* ANode)
{
    // The dataset may show an object of the subtree: move the selection up to the node first.
    QTreeWidgetItem* cur = currentItem();
    // The walk starts at the parent of the current item, so a selected ANode itself needs no move.
    // The move happens before FLoading is set, because SelectionChangedTo has to run and switch
    // the dataset to ANode's object.
    for (QTreeWidgetItem* p = cur ? cur->parent() : nullptr; p; p = p->parent())
        if (p == ANode) {
            setCurrentItem(ANode);
            break;
        }
    FOldDropTarget = nullptr;
    // The former value is restored rather than false, since a caller may already be in a loading
    // phase.
    const bool loading = FLoading;
    FLoading = true;
    for (QTreeWidgetItem* c : ANode->takeChildren())
        delete c;
    FLoading = loading;
    // A node created later can get the address of a freed one; a stale FLastNode would then
    // suppress its OnNodeSelect. The same holds for the other places that reset it.
    FLastNode = nullptr;
}

void TDBTreeKW::ReleaseInternalList()
{
    // The list only borrows node objects: let go of them without freeing (an unposted insert's is its own).
    if (FInternalObjList)
        FInternalObjList->Clear(std::exchange(FInternalObjListOwned, false));
    FInternalObjListOwned = false;
    FInternalObjList.reset();
}

// Counts the nodes loaded so far, expanded or not; children that were never loaded are missing
// from the number.
int TDBTreeKW::DBItemsCount() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<TDBTreeKW*>(this)); *it; ++it)
        ++n;
    return n;
}

TDBTreeNodeKW* TDBTreeKW::SelectedDBNode() const
{
    QTreeWidgetItem* i = currentItem();
    return i && i->type() == TDBTreeNodeKW::NodeType ? static_cast<TDBTreeNodeKW*>(i) : nullptr;
}

// Lets callers treat the root row like a child row: a null AParent stands for the root level, here
// and in ChildCount.
QTreeWidgetItem* TDBTreeKW::ChildAt(TDBTreeNodeKW* AParent, int AIndex) const
{
    return AParent ? AParent->child(AIndex) : topLevelItem(AIndex);
}

int TDBTreeKW::ChildCount(TDBTreeNodeKW* AParent) const
{
    return AParent ? AParent->childCount() : topLevelItemCount();
}

// --- Building

void TDBTreeKW::BuildRoot(const TEntityObjListKW& AEntityObjList)
{
    FLastNode = nullptr;
    FOldDropTarget = nullptr;
    FLoading = true;
    setUpdatesEnabled(false);
    FObjDataSetKW.Close();
    FObjDataSetKW.SetEntityObjList(nullptr);
    ReleaseInternalList();
    clear();
    if (OnBeforeEntityTypeChange)
        OnBeforeEntityTypeChange(nullptr);
    // Remembered for inserts at the root level, where no parent can tell RecordInsert which class
    // to create.
    FRootEntityObjClass = AEntityObjList.EntityObjEntityObjListClass();
    AddEntityObjList(nullptr, AEntityObjList, true);
    setUpdatesEnabled(true);
    FLoading = false;
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

void TDBTreeKW::AddEntityObjList(TDBTreeNodeKW* AParentNode, const TEntityObjListKW& AEntityObjList, bool AHasChildren)
{
    for (const TEntityObjKW* obj : AEntityObjList) {
        TDBTreeNodeKW* node = NewNode(AParentNode, -1, obj, AHasChildren);
        SetNodeText(node, QString());
        ActualImageIndex(node);
    }
}

// Brings the root row in line with the list without rebuilding it: roots whose key is still listed
// keep their node, object, caption, loaded children and position; missing ones are added and
// unlisted ones removed.
void TDBTreeKW::EvalRoot(const TEntityObjListKW& AEntityObjList)
{
    setUpdatesEnabled(false);
    FRootEntityObjClass = AEntityObjList.EntityObjEntityObjListClass();
    const auto rootOf = [this](const TEntityObjKW& AObj) -> TDBTreeNodeKW* {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = topLevelItem(i);
            if (it->type() == TDBTreeNodeKW::NodeType && SamePK(static_cast<TDBTreeNodeKW*>(it)->EntityObj(), AObj))
                return static_cast<TDBTreeNodeKW*>(it);
        }
        return nullptr;
    };
    TDBTreeNodeKW* following = nullptr;
    // Runs from the end so that the node following the current one is already known. With roots A
    // and C and the list A, B, C: C is found, B is inserted at the index of C, which is 1, and A
    // is found, giving A, B, C. A new last entry has no follower and is appended.
    for (int i = AEntityObjList.Count() - 1; i >= 0; --i) {
        const TEntityObjKW& obj = *AEntityObjList.GetEntityObj(i);
        TDBTreeNodeKW* node = rootOf(obj);
        if (!node) {
            node = NewNode(nullptr, following ? indexOfTopLevelItem(following) : -1, &obj, true);
            SetNodeText(node, QString());
            ActualImageIndex(node);
        }
        following = node;
    }
    // Backwards, so that a removal does not shift the indexes still to be visited.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* it = topLevelItem(i);
        if (it->type() != TDBTreeNodeKW::NodeType)
            continue;
        auto* node = static_cast<TDBTreeNodeKW*>(it);
        bool listed = false;
        for (const TEntityObjKW* obj : AEntityObjList)
            listed = listed || SamePK(node->EntityObj(), *obj);
        if (!listed) {
            const bool ro = FDBReadOnly;
            FDBReadOnly = false; // removing what the list no longer holds is no edit of the database
            DeleteTreeOnly(node);
            FDBReadOnly = ro;
        }
    }
    setUpdatesEnabled(true);
}

// --- Tree-only changes

TDBTreeNodeKW* TDBTreeKW::InsertTreeOnly(TDBTreeNodeKW* ANode, const TEntityObjKW& AEntityObj)
{
    if (FDBReadOnly)
        return nullptr;
    TDBTreeNodeKW* node = NewNode(ANode ? ANode->DBParent() : nullptr, -1, &AEntityObj, true);
    node->setText(0, QStringLiteral("?"));
    return node;
}

// Like InsertTreeOnly, but below AParentNode; a null parent gives a root node.
TDBTreeNodeKW* TDBTreeKW::InsertChildTreeOnly(TDBTreeNodeKW* AParentNode, const TEntityObjKW& AEntityObj)
{
    if (FDBReadOnly)
        return nullptr;
    TDBTreeNodeKW* node = NewNode(AParentNode, -1, &AEntityObj, true);
    node->setText(0, QStringLiteral("?"));
    if (AParentNode)
        AParentNode->SetHasChildren(true);
    return node;
}

TDBTreeNodeKW* TDBTreeKW::DragDropInsert(TDBTreeNodeKW* AParentNode, const TEntityObjKW* AEntityObj)
{
    if (FDBReadOnly || !AEntityObj)
        return nullptr;
    TDBTreeNodeKW* node = NewNode(AParentNode, -1, AEntityObj, true);
    // Works on the node's own copy, so the dropped object stays as it was.
    node->EntityObj()->SetAllAttrActive();
    SetNodeText(node, QString());
    return node;
}

void TDBTreeKW::DragDropInsertList(TDBTreeNodeKW* AParentNode, const TEntityObjListKW& AEntityObjList)
{
    for (const TEntityObjKW* obj : AEntityObjList)
        DragDropInsert(AParentNode, obj);
}

// Removes the node with its subtree from the tree, not from the database, and then chooses what is
// selected. Does nothing in a read-only tree, which is why EvalRoot lifts the flag for its call.
void TDBTreeKW::DeleteTreeOnly(TDBTreeNodeKW* ANode)
{
    if (FDBReadOnly || !ANode)
        return;
    TDBTreeNodeKW* parent = ANode->DBParent();
    QTreeWidgetItem* p = ANode->parent();
    // Taken before the deletion: afterwards the same index belongs to the following sibling, which
    // is selected next. Deleting child 1 of three selects the former child 2.
    const int idx = p ? p->indexOfChild(ANode) : indexOfTopLevelItem(ANode);
    // The dataset shows the object this node owns, so it has to let go before the node is deleted.
    if (ANode == SelectedDBNode()) {
        FObjDataSetKW.Close();
        FObjDataSetKW.SetEntityObjList(nullptr);
        ReleaseInternalList();
    }
    FLoading = true;
    FOldDropTarget = nullptr;
    delete ANode; // frees the objects of the whole subtree
    FLastNode = nullptr;
    FLoading = false;
    // An empty tree is announced through OnItemsReachedZero; CmdDelete then leaves out
    // OnAfterDelete.
    if (topLevelItemCount() == 0) {
        if (OnBeforeEntityTypeChange)
            OnBeforeEntityTypeChange(nullptr);
        if (OnItemsReachedZero)
            OnItemsReachedZero();
        return;
    }
    QTreeWidgetItem* next = p ? p->child(idx) : topLevelItem(idx);
    if (next) {
        setCurrentItem(next);
        setFocus();
    } else if (parent) {
        CollapseExpand(parent);
    }
}

// --- Expanding and collapsing

void TDBTreeKW::NodeExpanded(QTreeWidgetItem* AItem)
{
    if (AItem->type() == TDBTreeNodeKW::NodeType)
        static_cast<TDBTreeNodeKW*>(AItem)->LoadChildNodes();
}

// A collapse frees the children if the node allows it, and the next expansion loads them fresh.
// FLoading skips this while nodes are being built or freed.
void TDBTreeKW::NodeCollapsed(QTreeWidgetItem* AItem)
{
    if (FLoading || AItem->type() != TDBTreeNodeKW::NodeType)
        return;
    auto* node = static_cast<TDBTreeNodeKW*>(AItem);
    if (Editing()) {
        // Collapsing would drop the node under edit.
        QSignalBlocker block(this);
        node->setExpanded(true);
        return;
    }
    Post(node);
    if (OnDBNodeModified)
        OnDBNodeModified(node);
    if (node->childCount() > 0 && node->DeleteChildrenOnCollapse) {
        FreeChildren(node);
        // With the children gone the sign has to be forced, or the user could not open the node
        // again.
        node->SetHasChildren(true);
    }
}

void TDBTreeKW::CollapseExpand(TDBTreeNodeKW* ANode)
{
    if (!ANode)
        return;
    // The flag stays set, so from now on a collapse by the user drops the children as well.
    ANode->DeleteChildrenOnCollapse = true;
    // Collapses the node with its descendants (dropping the children) and loads them again.
    const bool wasExpanded = ANode->isExpanded();
    // Collapsing an expanded node frees its children through NodeCollapsed; a collapsed node sends
    // no such signal, so its children are freed directly. Either way childCount is 0 when the node
    // opens, which LoadChildNodes requires to load again.
    if (wasExpanded)
        ANode->setExpanded(false);
    else if (ANode->childCount() > 0) {
        FreeChildren(ANode);
    }
    ANode->SetHasChildren(true);
    ANode->setExpanded(true);
}

// Without a handler the roots are not read again; they are collapsed, and their children are
// loaded anew on the next expansion where DeleteChildrenOnCollapse is set.
void TDBTreeKW::DoRefreshTreeRoot()
{
    if (OnRefreshTreeRoot) {
        OnRefreshTreeRoot(*this);
        return;
    }
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(false);
}

// Keeps the selection across a reload. The path holds copies of the objects and the captions,
// because refreshing the root can free the nodes and their objects.
void TDBTreeKW::RefreshTree()
{
    TDBTreeExpandNodeListKW path;
    for (TDBTreeNodeKW* n = SelectedDBNode(); n; n = n->DBParent())
        path.Insert(0, n->EntityObj() ? CopyOf(*n->EntityObj()) : nullptr, n->text(0));
    TDBTreeNodeKW* sel = SelectedDBNode();
    if (OnBeforeEntityTypeChange)
        OnBeforeEntityTypeChange(sel ? sel->EntityObj() : nullptr);
    DoRefreshTreeRoot();
    ExpandNodeList(&path, nullptr);
    // Asked again, since the node selected before may no longer exist.
    sel = SelectedDBNode();
    if (OnChangedEntityType)
        OnChangedEntityType(sel ? sel->EntityObj() : nullptr);
}

void TDBTreeKW::RefreshNode(TDBTreeNodeKW* ANode)
{
    if (!ANode || !ANode->EntityObj())
        return;
    // Reads into the object the node owns. A dataset showing it borrows the same object, so its
    // Refresh below is enough to display the new values.
    TEntityObjSQLHelperKW::DBRead(*ANode->EntityObj(), FConnection);
    SetNodeText(ANode, ANode->text(0));
    if (ANode->isExpanded())
        CollapseExpand(ANode);
    else
        ANode->setExpanded(false);
    // Shows the sign even if the last load found nothing, so that expanding the node asks for
    // children once more.
    ANode->SetHasChildren(true);
    if (ANode == SelectedDBNode() && FObjDataSetKW.Active())
        FObjDataSetKW.Refresh();
}

void TDBTreeKW::Post(TDBTreeNodeKW*)
{
    // Nodes never report a change of their own: there is nothing to write, only the states to refresh.
    SetCommandStates();
}

// --- Searching

TDBTreeNodeKW* TDBTreeKW::FindInRow(QTreeWidgetItem* AStart, const std::function<bool(TDBTreeNodeKW*)>& AMatch,
                                    bool ARecurse)
{
    QTreeWidgetItem* parent = AStart ? AStart->parent() : nullptr;
    const int first = AStart ? (parent ? parent->indexOfChild(AStart) : indexOfTopLevelItem(AStart)) : 0;
    const int count = parent ? parent->childCount() : topLevelItemCount();
    const auto at = [&](int i) { return parent ? parent->child(i) : topLevelItem(i); };
    for (int i = first; i < count; ++i) {
        QTreeWidgetItem* it = at(i);
        if (it->type() == TDBTreeNodeKW::NodeType && AMatch(static_cast<TDBTreeNodeKW*>(it)))
            return static_cast<TDBTreeNodeKW*>(it);
    }
    if (!ARecurse)
        return nullptr;
    for (int i = first; i < count; ++i) {
        QTreeWidgetItem* it = at(i);
        if (it->type() != TDBTreeNodeKW::NodeType || !static_cast<TDBTreeNodeKW*>(it)->HasChildren())
            continue;
        auto* node = static_cast<TDBTreeNodeKW*>(it);
        const bool wasExpanded = node->isExpanded();
        // Children exist only after loading, so the search opens nodes as it goes. LoadChildNodes
        // is called as well because a node already expanded sends no signal. On a match the nodes
        // leading to it stay open.
        node->setExpanded(true);
        node->LoadChildNodes();
        if (node->childCount() > 0)
            if (TDBTreeNodeKW* found = FindInRow(node->child(0), AMatch, true))
                return found;
        // Restores the former view; the collapse may also free the children just loaded, which
        // does not affect the row being walked.
        if (!wasExpanded)
            node->setExpanded(false);
    }
    return nullptr;
}

TDBTreeNodeKW* TDBTreeKW::FindNode(TDBTreeNodeKW* AParentNode, const TEntityObjKW& AEntityObj, bool ARecurse)
{
    // The caller's object may belong to a node whose children the recursion frees when it
    // collapses them, so the search compares against a copy.
    const std::unique_ptr<TEntityObjKW> probe = CopyOf(AEntityObj);
    QTreeWidgetItem* start = AParentNode ? AParentNode->child(0) : topLevelItem(0);
    if (!start)
        return nullptr;
    return FindInRow(
        start, [&](TDBTreeNodeKW* n) { return SamePK(n->EntityObj(), *probe); }, ARecurse);
}

TDBTreeNodeKW* TDBTreeKW::FindNode(TDBTreeNodeKW* AParentNode, const QString& ANodeText, bool ARecurse)
{
    QTreeWidgetItem* start = AParentNode ? AParentNode->child(0) : topLevelItem(0);
    if (!start)
        return nullptr;
    return FindInRow(
        start, [&](TDBTreeNodeKW* n) { return n->text(0) == ANodeText; }, ARecurse);
}

// Follows the path one level at a time: find the step in the current row, select it, reload its
// children, continue there. If a step is missing, OnCannotExpandPath receives the last node
// opened. For a path of three whose third step is gone, that is the second node; if the first is
// missing, it is null.
void TDBTreeKW::ExpandNodeList(const TDBTreeExpandNodeListKW* ANodeList, TDBTreeNodeKW* AStartNode)
{
    if (!ANodeList)
        return;
    QTreeWidgetItem* start = AStartNode ? static_cast<QTreeWidgetItem*>(AStartNode) : topLevelItem(0);
    TDBTreeNodeKW* lastExpanded = nullptr;
    const int n = ANodeList->ExpandNodesCount();
    for (int i = 0; i < n; ++i) {
        const TDBTreeExpandNodeKW& step = ANodeList->GetExpandNode(i);
        TDBTreeNodeKW* found = nullptr;
        // A step recorded for a node without an object can only be found again by its caption.
        if (start)
            found = step.EntityObj
                        ? FindInRow(
                              start, [&](TDBTreeNodeKW* x) { return SamePK(x->EntityObj(), *step.EntityObj); }, false)
                        : FindInRow(
                              start, [&](TDBTreeNodeKW* x) { return x->text(0) == step.NodeText; }, false);
        if (!found)
            break;
        clearSelection();
        setCurrentItem(found);
        scrollToItem(found);
        // The target itself is selected but not expanded.
        if (i == n - 1)
            return;
        CollapseExpand(found);
        lastExpanded = found;
        start = found->child(0);
        if (!start)
            break;
    }
    if (n > 0 && OnCannotExpandPath)
        OnCannotExpandPath(*this, *ANodeList, lastExpanded);
}

// Each level is prefixed with a backslash, including the root: node B below root A gives \A\B.
// Empty if nothing is selected.
QString TDBTreeKW::NodePath() const
{
    QString path;
    for (QTreeWidgetItem* i = currentItem(); i; i = i->parent())
        path.prepend(u'\\' + i->text(0));
    return path;
}

// --- Selection and the dataset

bool TDBTreeKW::Editing() const
{
    const db::DataSetState s = const_cast<TObjDataSetKW&>(FObjDataSetKW).State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert || s == db::DataSetState::SetKey;
}

void TDBTreeKW::SelectionChangedTo(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious)
{
    if (FLoading)
        return;
    // A new current node without an object is let through: RecordInsert selects its empty node
    // while the dataset is already in the insert state.
    if (Editing()) {
        // Another object may not be selected while the current one is edited.
        if (ACurrent && ACurrent->type() == TDBTreeNodeKW::NodeType &&
            static_cast<TDBTreeNodeKW*>(ACurrent)->EntityObj() && APrevious) {
            // Blocked signals keep the way back from being handled as another selection change.
            QSignalBlocker block(this);
            setCurrentItem(APrevious);
        }
        return;
    }
    TDBTreeNodeKW* node = SelectedDBNode();
    if (!node)
        return;
    if (node->EntityObj())
        ShowInDataSet(node);
    // FLastNode prevents a second OnNodeSelect for the same node. The event comes after
    // ShowInDataSet, so the list it receives already holds the node's object.
    if (OnNodeSelect && node != FLastNode)
        OnNodeSelect(node,
                     APrevious && APrevious->type() == TDBTreeNodeKW::NodeType ? static_cast<TDBTreeNodeKW*>(APrevious)
                                                                               : nullptr,
                     FInternalObjList.get());
    FLastNode = node;
}

// Puts the node's object into the dataset as its one record. The node remains the owner, which is
// why FInternalObjListOwned is false here and a later Clear lets go without freeing.
void TDBTreeKW::ShowInDataSet(TDBTreeNodeKW* ANode)
{
    TEntityObjKW* obj = ANode->EntityObj();
    const TEntityObjListClassKW* listClass = obj->EntityObjListClass();
    const bool sameClass =
        FInternalObjList && FObjDataSetKW.Active() && FInternalObjList->EntityObjEntityObjListClass() == listClass;
    // For an object of the same list class the list and its connection to the dataset are kept,
    // and the entity type events are not raised; moving between siblings of one class takes this
    // short way.
    if (sameClass) {
        FObjDataSetKW.Close();
        FInternalObjList->Clear(std::exchange(FInternalObjListOwned, false));
        FInternalObjList->AddEntityObj(std::unique_ptr<TEntityObjKW>(obj));
        FObjDataSetKW.Open();
        return;
    }
    if (OnBeforeEntityTypeChange)
        OnBeforeEntityTypeChange(FObjDataSetKW.Active() ? FObjDataSetKW.ActiveEntityObj() : nullptr);
    FObjDataSetKW.Close();
    FObjDataSetKW.SetEntityObjList(nullptr);
    ReleaseInternalList();
    FInternalObjList = listClass->Create();
    FInternalObjList->AddEntityObj(std::unique_ptr<TEntityObjKW>(obj));
    FObjDataSetKW.SetEntityObjList(FInternalObjList.get());
    if (FMetaSource)
        FObjDataSetKW.Open();
    if (OnChangedEntityType)
        OnChangedEntityType(obj);
}

void TDBTreeKW::SetAllFieldsReadOnly()
{
    for (int i = 0; i < FObjDataSetKW.Fields().Count(); ++i)
        FObjDataSetKW.Fields()[i].SetReadOnly(true);
}

// --- States, colour and menu

void TDBTreeKW::SetDBReadOnly(bool AValue)
{
    const bool wasOpen = FObjDataSetKW.Active();
    FObjDataSetKW.Close();
    FDBReadOnly = AValue;
    FObjDataSetKW.SetReadOnly(AValue);
    if (wasOpen)
        FObjDataSetKW.Open();
    ApplyColor();
    SetCommandStates();
}

void TDBTreeKW::ApplyColor()
{
    // A read-only tree shows the read-only look (window colour behind readable text), like every value.
    S_SetReadOnlyLook(*this, FDBReadOnly);
}

// Has to be called after a change of the editing state or of FDBReadOnly, as actions and navigator
// buttons do not follow by themselves. Post and Cancel are enabled exactly while editing, Refresh
// exactly while not; the commands that change data also need a writable tree. Expand Sub Tree
// stays enabled throughout.
void TDBTreeKW::SetCommandStates()
{
    const bool editing = Editing();
    const bool writable = !FDBReadOnly;
    for (Mnu m : {Mnu::mnuInsert, Mnu::mnuInsertChild, Mnu::mnuDelete, Mnu::mnuEdit, Mnu::mnuSort})
        FMenuActions[int(m)]->setEnabled(writable && !editing);
    FMenuActions[int(Mnu::mnuPost)]->setEnabled(editing);
    FMenuActions[int(Mnu::mnuCancel)]->setEnabled(editing);
    FMenuActions[int(Mnu::mnuRefresh)]->setEnabled(!editing);
    FMenuActions[int(Mnu::mnuExpandAll)]->setEnabled(true);
    if (TDBTreeNavigatorKW* nav = Navigator()) {
        using B = TDBTreeNavButtonKW;
        TDBTreeNavButtonSetKW states;
        if (writable && !editing)
            states = states |
                     TDBTreeNavButtonSetKW{B::btnInsert, B::btnInsertChild, B::btnDelete, B::btnEdit, B::btnSearch};
        if (editing)
            states = states | TDBTreeNavButtonSetKW{B::btnPost, B::btnCancel};
        if (!editing)
            states = states | TDBTreeNavButtonSetKW{B::btnRefresh};
        nav->SetButtonStates(states);
    }
}

// Sets the button states at once, so a navigator attached during an edit starts with Post and
// Cancel enabled.
void TDBTreeKW::RegNavigator(TDBTreeNavigatorKW* ANavigator)
{
    FDBNavigator = ANavigator;
    SetCommandStates();
}

TDBTreeNavigatorKW* TDBTreeKW::Navigator() const
{
    return static_cast<TDBTreeNavigatorKW*>(FDBNavigator.data());
}

void TDBTreeKW::NavigatorClick(TDBTreeNavButtonKW AButton)
{
    // The navigator's buttons up to Refresh are the menu's commands of the same order; Search is the host's.
    if (TDBTreeNodeKW* node = SelectedDBNode(); node && AButton != TDBTreeNavButtonKW::btnSearch)
        RunNodeCommand(Mnu(int(AButton)), node);
}

void TDBTreeKW::RunNodeCommand(TDBTreeMenuButtonKW ACommand, TDBTreeNodeKW* ANode)
{
    switch (ACommand) {
    case Mnu::mnuDelete:
        CmdDelete(ANode);
        break;
    case Mnu::mnuEdit:
        CmdEdit(ANode);
        break;
    case Mnu::mnuPost:
        CmdPost(ANode);
        break;
    case Mnu::mnuCancel:
        CmdCancel(ANode);
        break;
    case Mnu::mnuRefresh:
        CmdRefresh(ANode);
        break;
    case Mnu::mnuSort:
        CmdSort(ANode);
        break;
    case Mnu::mnuExpandAll:
        CmdExpandAll(ANode);
        break;
    case Mnu::mnuInsert:
        // A sibling of ANode: below its parent, at the root level for a root node (the navigator's way too).
        CmdInsert(ANode ? ANode->DBParent() : nullptr);
        break;
    case Mnu::mnuInsertChild:
        CmdInsert(ANode);
        break;
    }
}

void TDBTreeKW::SetVisibleMnuButtons(TDBTreeMenuButtonSetKW AValue)
{
    FVisibleMnuButtons = AValue;
    for (int i = 0; i < 9; ++i)
        FMenuActions[i]->setVisible(AValue.Contains(Mnu(i)));
}

// Selects the item under the mouse first, because the menu commands act on the selected node.
// During an edit SelectionChangedTo restores the old selection, and the menu then works on the
// record being edited.
void TDBTreeKW::contextMenuEvent(QContextMenuEvent* AEvent)
{
    if (QTreeWidgetItem* it = itemAt(viewport()->mapFromGlobal(AEvent->globalPos())))
        setCurrentItem(it);
    if (!FVisibleMnuButtons.IsEmpty())
        FPopupMenu->popup(AEvent->globalPos());
}

// The Insert key creates a child of the selected node, or a root if none is selected, whereas the
// menu's Insert creates a sibling.
void TDBTreeKW::keyReleaseEvent(QKeyEvent* AEvent)
{
    if (!FDBReadOnly && AEvent->key() == Qt::Key_Insert) {
        CmdInsert(SelectedDBNode());
        AEvent->accept();
        return;
    }
    if (!FDBReadOnly && AEvent->key() == Qt::Key_Delete) {
        if (TDBTreeNodeKW* node = SelectedDBNode())
            CmdDelete(node);
        AEvent->accept();
        return;
    }
    QTreeWidget::keyReleaseEvent(AEvent);
}

// AStart is the answer when no handler is attached and the value a handler finds before it
// decides.
bool TDBTreeKW::Allowed(const TAllowEvent& AEvent, TDBTreeNodeKW* ANode, bool AStart) const
{
    bool allow = AStart;
    if (AEvent)
        AEvent(ANode, allow);
    return allow;
}

// --- Drag and drop

TDBTreeNodeKW* TDBTreeKW::DBNodeAt(QPoint APos) const
{
    QTreeWidgetItem* it = itemAt(APos);
    return it && it->type() == TDBTreeNodeKW::NodeType ? static_cast<TDBTreeNodeKW*>(it) : nullptr;
}

// Decides by objects as well as nodes, since the same object can appear in several places. In a
// chain A, B, C: C onto B is refused because B is already its parent, A onto C because C lies
// below A and would close a loop, while C onto A is allowed. A drop on the empty area is accepted.
bool TDBTreeKW::AcceptsDrop(const TDBTreeDragObjectBaseKW* ASource, TDBTreeNodeKW* ATarget) const
{
    if (!ASource || FDBReadOnly)
        return false;
    TDBTreeNodeKW* dragged = ASource->Node();
    if (!dragged || !ASource->HasEntityObj() || !ATarget)
        return true;
    if (ATarget == dragged || ATarget == dragged->DBParent())
        return false;
    if (ASource->IsSameEntityObj(ATarget->EntityObj()))
        return false;
    if (const TDBTreeNodeKW* p = dragged->DBParent(); p && p->EntityObj() && ATarget->EntityObj() &&
                                                      p->EntityObj()->SameClass(ATarget->EntityObj()) &&
                                                      p->EntityObj()->Equal(*ATarget->EntityObj()))
        return false;
    return !ASource->IsInUpperChainOf(ATarget);
}

// Replaces the inherited drag, which would remove the moved rows from the source. Here the result
// of exec is not used and the source node stays; changing the tree is left to the host.
void TDBTreeKW::startDrag(Qt::DropActions ASupportedActions)
{
    if (!SelectedDBNode())
        return;
    TDBTreeNodeDragObjectKW dragObject(this);
    GCurrentDrag = &dragObject;
    auto* mime = new QMimeData;
    // Empty data: the format only marks the drag as one of a tree node, and the node itself is
    // reached through Current. The text is for targets that accept plain text.
    mime->setData(TDBTreeDragObjectBaseKW::MimeFormat(), QByteArray());
    mime->setText(SelectedDBNode()->text(0));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (!FOptionsKW.Contains(TOptDBTreeKW::otDragNoAutoExpandNode))
        FExpandTimer->start();
    drag->exec(ASupportedActions & (Qt::MoveAction | Qt::CopyAction), Qt::MoveAction);
    GCurrentDrag = nullptr;
    StopDragTimers();
}

void TDBTreeKW::StopDragTimers()
{
    FExpandTimer->stop();
    FScrollTimer->stop();
    FScrollDirection = 0;
    FOldDropTarget = nullptr;
}

// Common to moving and dropping, so a drop is judged by the same rules as the last move. It also
// updates the targets of the expand and scroll timers.
bool TDBTreeKW::DragOver(QDropEvent* AEvent)
{
    TDBTreeDragObjectBaseKW* source = TDBTreeDragObjectBaseKW::Current();
    // A drag from another process may offer the format, but it has no source object here and is
    // refused.
    if (!AEvent->mimeData()->hasFormat(TDBTreeDragObjectBaseKW::MimeFormat()) || !source)
        return false;
    const QPoint pos = AEvent->position().toPoint();
    QTreeWidgetItem* under = itemAt(pos);
    if (under != FOldDropTarget) {
        FOldDropTarget = under;
        if (!FOptionsKW.Contains(TOptDBTreeKW::otDragNoAutoExpandNode))
            FExpandTimer->start();
    }
    if (!FOptionsKW.Contains(TOptDBTreeKW::otDragNoAutoScroll)) {
        const int edge = 18;
        // The 18 pixels at the upper and lower edge scroll. With a viewport 300 high, y = 10 gives
        // -1, y = 290 gives 1, and 18 to 282 gives 0.
        FScrollDirection = pos.y() < edge ? -1 : pos.y() > viewport()->height() - edge ? 1 : 0;
        if (FScrollDirection != 0 && !FScrollTimer->isActive())
            FScrollTimer->start();
        else if (FScrollDirection == 0)
            FScrollTimer->stop();
    }
    TDBTreeNodeKW* target = DBNodeAt(pos);
    bool accept = AcceptsDrop(source, target);
    // The host is asked only about drops the tree would accept; it can refuse one, but not permit
    // one that AcceptsDrop has ruled out.
    if (accept && OnDragOverKW)
        OnDragOverKW(*this, *source, pos, target, target ? target->EntityObj() : nullptr, accept);
    return accept;
}

// Accepts without looking at the position, because Qt sends move events only after an accepted
// enter; the node under the mouse is judged there.
void TDBTreeKW::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (AEvent->mimeData()->hasFormat(TDBTreeDragObjectBaseKW::MimeFormat()) && TDBTreeDragObjectBaseKW::Current())
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TDBTreeKW::dragMoveEvent(QDragMoveEvent* AEvent)
{
    if (DragOver(AEvent))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TDBTreeKW::dragLeaveEvent(QDragLeaveEvent* AEvent)
{
    FExpandTimer->stop();
    FScrollTimer->stop();
    FOldDropTarget = nullptr;
    AEvent->accept();
}

// The inherited handler is not called, as it would move the items itself without regard to the
// objects.
void TDBTreeKW::dropEvent(QDropEvent* AEvent)
{
    TDBTreeDragObjectBaseKW* source = TDBTreeDragObjectBaseKW::Current();
    const bool accepted = DragOver(AEvent);
    // Stopped whether or not the drop is accepted, before the host changes the tree, so that no
    // timer works on a node the host deletes.
    StopDragTimers();
    if (!accepted || !source) {
        AEvent->ignore();
        return;
    }
    TDBTreeNodeKW* target = DBNodeAt(AEvent->position().toPoint());
    // Inserting what was dropped is the host's: DragDropInsert or DragDropInsertList.
    if (OnDragDropKW)
        OnDragDropKW(*this, *source, AEvent->position().toPoint(), target, target ? target->EntityObj() : nullptr);
    // Reported as a copy, so that the source has no reason to remove anything.
    AEvent->setDropAction(Qt::CopyAction);
    AEvent->accept();
}

// --- Commands

void TDBTreeKW::CmdDelete(TDBTreeNodeKW* ANode)
{
    if (FDBReadOnly || !ANode || ANode->HasChildren() || !Allowed(OnBeforeDelete, ANode))
        return;
    // Nothing is stored for a pending insert: cancelling it removes the node through AfterCancel.
    if (!ANode->EntityObj()) {
        CmdCancel(ANode);
        return;
    }
    // The database comes first: if the deletion throws, the tree keeps the node.
    TEntityObjSQLHelperKW::DBDelete(*ANode->EntityObj(), FConnection);
    DeleteTreeOnly(ANode);
    if (topLevelItemCount() > 0 && OnAfterDelete)
        OnAfterDelete(*this);
}

void TDBTreeKW::CmdInsert(TDBTreeNodeKW* AParentNode)
{
    // While a record is edited a new one would drop its changes.
    if (FDBReadOnly || Editing())
        return;
    // Below a parent the class offered is that of the parent's own list; at the root it is null
    // here, and RecordInsert takes the class remembered from BuildRoot or EvalRoot.
    const TEntityObjListClassKW* listClass =
        AParentNode && AParentNode->EntityObj() ? AParentNode->EntityObj()->EntityObjListClass() : nullptr;
    bool allow = true;
    if (OnBeforeInsert)
        OnBeforeInsert(AParentNode, listClass, allow);
    if (!allow)
        return;
    RecordInsert(AParentNode, AParentNode ? listClass : nullptr);
    if (OnAfterInsert) {
        TEntityObjKW* obj = FObjDataSetKW.ActiveEntityObjIncludingState();
        OnAfterInsert(AParentNode, obj);
    }
}

// Opens a list with a fresh record in the dataset first and creates the tree node last, so a
// failed insert leaves no empty node behind. The node stays without an object until
// PostInsertedObject hands it over; AfterPost and AfterCancel recognise the insert by that.
void TDBTreeKW::RecordInsert(TDBTreeNodeKW* AParentNode, const TEntityObjListClassKW* AListClass)
{
    FParentOfInsertedNode = AParentNode;
    const TEntityObjListClassKW* listClass = AListClass;
    if (!AParentNode) {
        if (!FRootEntityObjClass)
            SchemabankError(QStringLiteral("You must set the RootEntityObjClass by using the method BuildRoot"));
        listClass = FRootEntityObjClass;
    }
    if (!listClass)
        return; // a parent without object (an insert not posted yet) has no class to offer
    // The new node joins the parent's children after they are loaded, not instead of them.
    if (AParentNode && !AParentNode->isExpanded())
        AParentNode->setExpanded(true);
    TDBTreeNodeKW* selected = SelectedDBNode();
    if (selected && selected->EntityObj() && selected->EntityObj()->EntityObjListClass() != listClass &&
        OnBeforeEntityTypeChange)
        OnBeforeEntityTypeChange(selected->EntityObj());
    FObjDataSetKW.Close();
    FObjDataSetKW.SetEntityObjList(nullptr);
    ReleaseInternalList();
    FInternalObjList = listClass->Create();
    // The new object has no node as its owner yet, so the list has to free it if the insert is
    // given up.
    FInternalObjListOwned = true;
    FObjDataSetKW.SetEntityObjList(FInternalObjList.get());
    try {
        FObjDataSetKW.Open();
        FObjDataSetKW.Append();
    } catch (...) {
        // Without a key the new record cannot stand: back to the selected node's object.
        FObjDataSetKW.Cancel();
        FObjDataSetKW.Close();
        FObjDataSetKW.SetEntityObjList(nullptr);
        ReleaseInternalList();
        if (selected && selected->EntityObj())
            ShowInDataSet(selected);
        SetCommandStates();
        throw;
    }
    if (OnChangedEntityType) {
        // The event needs an object of the new class, and the new node has none to offer; a
        // temporary one serves for the duration of the call.
        const std::unique_ptr<TEntityObjKW> probe = listClass->EntityObjClass()->Create();
        OnChangedEntityType(probe.get());
    }
    TDBTreeNodeKW* node = NewNode(AParentNode, -1, nullptr, false);
    if (AParentNode)
        AParentNode->SetHasChildren(true);
    SetCommandStates();
    setCurrentItem(node);
    scrollToItem(node);
}

// Called from AfterPost for a node without an object. False means that the record is not stored
// and the user is back in editing; the node remains empty, so the next post takes the insert way
// again.
bool TDBTreeKW::PostInsertedObject(TDBTreeNodeKW* ANode, TEntityObjKW& AObj)
{
    try {
        TEntityObjSQLHelperKW::DBWrite(AObj, TEntityObjDBWriteMode::objdbInsert, FConnection);
    } catch (const std::exception& e) {
        // The user corrects the key and posts again.
        EditSelfTriggered();
        // Fields that are open only during an insert, such as key fields, would be locked in the
        // edit state, although the key may be what has to be corrected.
        FObjDataSetKW.SkemaHelperImpl().SetEditInsOnlyFieldsEditable(true);
        SetCommandStates();
        if (!OnPostError)
            throw;
        OnPostError(ANode, QString::fromUtf8(e.what()));
        return false;
    }
    // The node takes the written object over; the dataset goes on showing it, as after a selection.
    ANode->FEntityObj.reset(&AObj);
    // Belongs to the line above: the node now owns the object, and a list still marked as owner
    // would free it a second time.
    FInternalObjListOwned = false;
    return true;
}

// The rollback guard resets the flag even if Edit throws; otherwise later edits would bypass
// OnBeforeEdit.
void TDBTreeKW::EditSelfTriggered()
{
    const QScopedValueRollback guard(FEditSelfTriggered, true);
    FObjDataSetKW.Edit();
}

void TDBTreeKW::CmdEdit(TDBTreeNodeKW* ANode)
{
    if (Allowed(OnBeforeEdit, ANode) && FObjDataSetKW.Active())
        EditSelfTriggered();
}

void TDBTreeKW::CmdPost(TDBTreeNodeKW* ANode)
{
    if (!Allowed(OnBeforePost, ANode) || !FObjDataSetKW.Active())
        return;
    try {
        FObjDataSetKW.Post();
    } catch (const std::exception& e) {
        if (!OnPostError)
            throw;
        // Errors that leave the dataset's Post arrive without a node, whereas AfterPost reports
        // failed database writes together with the node when a handler is set.
        OnPostError(nullptr, QString::fromUtf8(e.what()));
    }
}

void TDBTreeKW::CmdCancel(TDBTreeNodeKW* ANode)
{
    if (Allowed(OnBeforeCancel, ANode) && FObjDataSetKW.Active())
        FObjDataSetKW.Cancel();
}

void TDBTreeKW::CmdRefresh(TDBTreeNodeKW* ANode)
{
    if (Allowed(OnBeforeRefresh, ANode))
        RefreshNode(ANode);
}

// Uses its own stack instead of recursion. Expanding loads the children before setExpanded
// returns, so childCount is already up to date in the loop that follows.
void TDBTreeKW::CmdExpandAll(TDBTreeNodeKW* ANode)
{
    if (!ANode)
        return;
    std::vector<TDBTreeNodeKW*> pending{ANode};
    while (!pending.empty()) {
        TDBTreeNodeKW* n = pending.back();
        pending.pop_back();
        n->setExpanded(true);
        for (int i = 0; i < n->childCount(); ++i)
            if (n->child(i)->type() == TDBTreeNodeKW::NodeType)
                pending.push_back(static_cast<TDBTreeNodeKW*>(n->child(i)));
    }
    scrollToItem(ANode);
}

// Sorts the siblings that share ANode's class; others in the row are left out. The dialog works on
// copies, so cancelling leaves the tree as it was. With false as the starting answer, sorting
// needs an OnBeforeSort handler that permits it.
void TDBTreeKW::CmdSort(TDBTreeNodeKW* ANode)
{
    if (!ANode || !ANode->EntityObj() || !Allowed(OnBeforeSort, ANode, false))
        return;
    TDBTreeNodeKW* parent = ANode->DBParent();
    const TEntityObjListClassKW* listClass = ANode->EntityObj()->EntityObjListClass();
    std::unique_ptr<TEntityObjListKW> list = listClass->Create();
    TFrmDBTreeSortKW dlg(this);
    const int count = ChildCount(parent);
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* it = ChildAt(parent, i);
        if (it->type() != TDBTreeNodeKW::NodeType)
            continue;
        auto* node = static_cast<TDBTreeNodeKW*>(it);
        if (node->EntityObj() && node->EntityObj()->SameClass(ANode->EntityObj())) {
            // List and Nodelist are filled together, so the same index means the same sibling in
            // both.
            list->AddEntityObj(CopyOf(*node->EntityObj()));
            dlg.Nodelist.push_back(node);
        }
    }
    dlg.Tree = this;
    dlg.SortObjDataSet.SetMetaSource(FMetaSource);
    dlg.SortObjDataSet.SetReadOnly(true);
    dlg.SortObjDataSet.SetEntityObjList(list.get());
    dlg.SortObjDataSet.Open();
    dlg.SortObjDataSet.LocateObjByPk(*ANode->EntityObj());
    dlg.InitView();
    // A host can set ExecSortDialog to run the prepared dialog in its own way; its result then
    // replaces that of exec.
    const bool ok = ExecSortDialog ? ExecSortDialog(dlg) : dlg.exec() == QDialog::Accepted;
    // The dataset is closed and detached from the list while both still exist.
    dlg.SortObjDataSet.Close();
    dlg.SortObjDataSet.SetEntityObjList(nullptr);
    if (!ok)
        return;
    if (!OnSaveSortedEntityObjList) {
        S_IBox(QStringLiteral("Please use Event SaveSortedEntityObjList"));
        return;
    }
    // Storing the order is the host's task. The tree does not take it from the list but loads the
    // row again, so the new order appears only if the handler has saved it.
    OnSaveSortedEntityObjList(*this, *list);
    if (parent)
        CollapseExpand(parent);
    else
        DoRefreshTreeRoot();
}
