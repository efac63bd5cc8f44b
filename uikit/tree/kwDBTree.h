#pragma once
// TDBTreeKW: a tree view whose nodes carry entity objects. The host gives it the objects of the root level
// (BuildRoot, EvalRoot); the children of a node are loaded through OnExpandNode the first time the node is
// expanded and dropped again when it is collapsed, so a tree over a large hierarchy reads only what the
// user opens. Every node that has not been expanded yet shows an expand button.
//
// Every object shown is the tree's own copy (made through the object's class and AssignTo) and is freed
// with its node. The tree owns a dataset ("TreeDataSet") and a data source ("TreeDataSource") over the
// selected node's object, so data-aware controls bound to DataSource() show that object.
//
// The tree is read-only until DBReadOnly is set false; then the popup commands and the Insert and Delete
// keys change the database through the tree's connection. Paths of nodes (TDBTreeExpandNodeListKW, root
// first) are opened again with ExpandNodeList after a rebuild.
//
// Inserting a record: CmdInsert adds a node without object below its parent (the root level for none)
// and appends a new object of the parent object's class to the dataset; OnBeforeInsert may name another
// class (a child entity's), and OnAfterInsert must fill the new object's key. Posting the dataset writes
// the object and hands it to the node; cancelling removes the node.
#include "datasets/kwDBTablesDataSource.h"
#include "datasets/kwObjDataSet.h"
#include "entities/kwDBObj.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class TADxConnectionKW;
class TDBTreeKW;
class TDBTreeNavigatorKW;
class TMetaSourceKW;

enum class TDBTreeNavButtonKW {
    btnInsert,
    btnInsertChild,
    btnDelete,
    btnEdit,
    btnPost,
    btnCancel,
    btnRefresh,
    btnSearch
};
using TDBTreeNavButtonSetKW = TEnumSetKW<TDBTreeNavButtonKW>;
enum class TDBTreeMenuButtonKW {
    mnuInsert,
    mnuInsertChild,
    mnuDelete,
    mnuEdit,
    mnuPost,
    mnuCancel,
    mnuRefresh,
    mnuSort,
    mnuExpandAll
};
using TDBTreeMenuButtonSetKW = TEnumSetKW<TDBTreeMenuButtonKW>;
enum class TOptDBTreeKW { otOverrideApplColor, otDragNoAutoExpandNode, otDragNoAutoScroll };
using TOptDBTreeKWSet = TEnumSetKW<TOptDBTreeKW>;

// A node of the tree. Its object (null for a node without one) belongs to the node.
class TDBTreeNodeKW : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 17;
    TDBTreeNodeKW() : QTreeWidgetItem(NodeType) {}

    bool DeleteChildrenOnCollapse = true;

    TEntityObjKW* EntityObj() const { return FEntityObj.get(); }
    const TEntityObjClassKW* EntityObjClass() const;
    TDBTreeKW* DBTreeView() const;
    TDBTreeNodeKW* DBParent() const;
    bool Changed() const { return false; }
    // Whether the node shows an expand button (before its children are loaded).
    bool HasChildren() const;
    void SetHasChildren(bool AValue);

    // Stores a copy of ANewEntityObj unless the node carries an object already.
    void AddNewEntityObj(const TEntityObjKW& ANewEntityObj);
    // The node's or an ancestor's object equals ATestEntityObj (same class, equal values).
    bool EntityObjInUpperChain(const TEntityObjKW& ATestEntityObj) const;
    bool NodeIsChildOf(const QTreeWidgetItem* ATestNode) const;
    // Raises OnExpandNode for a node without children that carries an object; then the expand button
    // shows whether children came.
    void LoadChildNodes();

private:
    friend class TDBTreeKW;
    std::unique_ptr<TEntityObjKW> FEntityObj;
};

// One step of a path: an object (owned) matched by primary key, or else a node text matched exactly.
class TDBTreeExpandNodeKW
{
public:
    TDBTreeExpandNodeKW(std::unique_ptr<TEntityObjKW> AEntityObj, const QString& ANodeText)
        : EntityObj(std::move(AEntityObj)), NodeText(ANodeText)
    {
    }
    std::unique_ptr<TEntityObjKW> EntityObj;
    QString NodeText;
};

class TDBTreeExpandNodeListKW
{
public:
    void Add(std::unique_ptr<TEntityObjKW> AEntityObj, const QString& ANodeText);
    void Insert(int AIndex, std::unique_ptr<TEntityObjKW> AEntityObj, const QString& ANodeText);
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Clear() { FItems.clear(); }
    TDBTreeExpandNodeKW& GetExpandNode(int AIndex) const { return *FItems.at(std::size_t(AIndex)); }
    int ExpandNodesCount() const { return int(FItems.size()); }

private:
    std::vector<std::unique_ptr<TDBTreeExpandNodeKW>> FItems;
};

// What a drag out of a tree carries: the tree and its selected node when the drag began. The drag in
// progress is reachable through Current() while Qt's drag runs, so drop targets in this process can ask it.
class TDBTreeDragObjectBaseKW
{
public:
    explicit TDBTreeDragObjectBaseKW(TDBTreeKW* ADBTree);
    virtual ~TDBTreeDragObjectBaseKW();
    TDBTreeDragObjectBaseKW(const TDBTreeDragObjectBaseKW&) = delete;
    TDBTreeDragObjectBaseKW& operator=(const TDBTreeDragObjectBaseKW&) = delete;

    TDBTreeKW* DBTree() const { return FDBTree; }
    TDBTreeNodeKW* Node() const { return FNode; }
    TEntityObjKW* EntityObj() const { return FNode ? FNode->EntityObj() : nullptr; }
    virtual TDBTreeNodeKW* ParentNode() const { return FNode ? FNode->DBParent() : nullptr; }
    virtual const TEntityObjClassKW* EntityObjClass() const { return FNode ? FNode->EntityObjClass() : nullptr; }
    virtual bool HasEntityObj() const { return EntityObj() != nullptr; }
    // False when either object is missing.
    virtual bool IsSameEntityObj(const TEntityObjKW* AEntityObj) const;
    virtual bool IsInUpperChainOf(const TDBTreeNodeKW* ANode) const;

    // The MIME format that marks a drag of tree nodes.
    static QString MimeFormat();
    static TDBTreeDragObjectBaseKW* Current();

private:
    TDBTreeKW* FDBTree = nullptr;
    TDBTreeNodeKW* FNode = nullptr;
};

class TDBTreeNodeDragObjectKW : public TDBTreeDragObjectBaseKW
{
public:
    using TDBTreeDragObjectBaseKW::TDBTreeDragObjectBaseKW;
};

class TDBTreeKW : public QTreeWidget
{
public:
    using TNodeEvent = std::function<void(TDBTreeNodeKW* ANode)>;
    using TAllowEvent = std::function<void(TDBTreeNodeKW* ANode, bool& AAllow)>;

    explicit TDBTreeKW(QWidget* AParent = nullptr);
    ~TDBTreeKW() override;

    // --- Building and loading
    void BuildRoot(const TEntityObjListKW& AEntityObjList);
    void AddEntityObjList(TDBTreeNodeKW* AParentNode, const TEntityObjListKW& AEntityObjList, bool AHasChildren);
    void EvalRoot(const TEntityObjListKW& AEntityObjList);
    const TEntityObjListClassKW* RootEntityObjClass() const { return FRootEntityObjClass; }

    // --- Tree-only changes (nothing, and null, while DBReadOnly)
    TDBTreeNodeKW* InsertTreeOnly(TDBTreeNodeKW* ANode, const TEntityObjKW& AEntityObj);
    TDBTreeNodeKW* InsertChildTreeOnly(TDBTreeNodeKW* AParentNode, const TEntityObjKW& AEntityObj);
    TDBTreeNodeKW* DragDropInsert(TDBTreeNodeKW* AParentNode, const TEntityObjKW* AEntityObj);
    void DragDropInsertList(TDBTreeNodeKW* AParentNode, const TEntityObjListKW& AEntityObjList);
    void DeleteTreeOnly(TDBTreeNodeKW* ANode);

    // --- Searching and paths
    TDBTreeNodeKW* FindNode(TDBTreeNodeKW* AParentNode, const TEntityObjKW& AEntityObj, bool ARecurse);
    TDBTreeNodeKW* FindNode(TDBTreeNodeKW* AParentNode, const QString& ANodeText, bool ARecurse);
    void ExpandNodeList(const TDBTreeExpandNodeListKW* ANodeList, TDBTreeNodeKW* AStartNode);
    void RefreshTree();
    void RefreshNode(TDBTreeNodeKW* ANode);
    void DoRefreshTreeRoot();
    void CollapseExpand(TDBTreeNodeKW* ANode);
    void Post(TDBTreeNodeKW* AParentNode);
    QString NodePath() const;

    // --- Commands (popup menu, keys)
    // A new record below AParentNode (the root level for none): nothing while the dataset is being edited
    // or the tree is read-only.
    void CmdInsert(TDBTreeNodeKW* AParentNode);
    void CmdDelete(TDBTreeNodeKW* ANode);
    void CmdEdit(TDBTreeNodeKW* ANode);
    void CmdPost(TDBTreeNodeKW* ANode);
    void CmdCancel(TDBTreeNodeKW* ANode);
    void CmdRefresh(TDBTreeNodeKW* ANode);
    void CmdSort(TDBTreeNodeKW* ANode);
    void CmdExpandAll(TDBTreeNodeKW* ANode);

    // --- Navigator
    // Stores ANavigator (none: forgets it) and gives it the button states.
    void RegNavigator(TDBTreeNavigatorKW* ANavigator);
    TDBTreeNavigatorKW* Navigator() const;
    // Runs the command of a navigator button on the selected node (nothing without one).
    void NavigatorClick(TDBTreeNavButtonKW AButton);
    // The command of a popup item on ANode.
    void RunNodeCommand(TDBTreeMenuButtonKW ACommand, TDBTreeNodeKW* ANode);

    // --- Properties
    bool DBReadOnly() const { return FDBReadOnly; }
    void SetDBReadOnly(bool AValue);
    TADxConnectionKW* Connection() const { return FConnection; }
    void SetConnection(TADxConnectionKW* AValue) { FConnection = AValue; }
    TMetaSourceKW* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TMetaSourceKW* AValue);
    TObjDataSetKW& ObjDataSetKW() { return FObjDataSetKW; }
    TDataSourceKW& DataSource() { return FDataSource; }
    TOptDBTreeKWSet OptionsKW() const { return FOptionsKW; }
    void SetOptionsKW(TOptDBTreeKWSet AValue) { FOptionsKW = AValue; }
    TDBTreeMenuButtonSetKW VisibleMnuButtons() const { return FVisibleMnuButtons; }
    void SetVisibleMnuButtons(TDBTreeMenuButtonSetKW AValue);
    QMenu* PopupMenu() const { return FPopupMenu; }
    QAction* MenuAction(TDBTreeMenuButtonKW AButton) const { return FMenuActions[int(AButton)]; }
    int DBItemsCount() const;
    bool Modified() const { return false; }
    TDBTreeNodeKW* SelectedDBNode() const;
    void SetAllFieldsReadOnly();

    // --- Drag and drop
    // Whether a drop of ASource's node onto ATarget (null: empty space, the root level) is allowed here
    // (OnDragOverKW may still revoke it).
    bool AcceptsDrop(const TDBTreeDragObjectBaseKW* ASource, TDBTreeNodeKW* ATarget) const;
    std::function<void(TDBTreeKW& ASender, TDBTreeDragObjectBaseKW& ADragObject, QPoint APos, TDBTreeNodeKW* ATarget,
                       TEntityObjKW* ATargetEntObj, bool& AAccept)>
        OnDragOverKW;
    std::function<void(TDBTreeKW& ASender, TDBTreeDragObjectBaseKW& ADragObject, QPoint APos, TDBTreeNodeKW*& ATarget,
                       TEntityObjKW* ATargetEntObj)>
        OnDragDropKW;

    // --- Events
    TNodeEvent OnExpandNode;
    std::function<void(TDBTreeNodeKW* ANode, QString& AText)> OnGetText;
    std::function<void(TEntityObjKW* AOldEntityObj)> OnBeforeEntityTypeChange;
    std::function<void(TEntityObjKW* ANewEntityObj)> OnChangedEntityType;
    std::function<void(TDBTreeNodeKW* ACurNode, TDBTreeNodeKW* ALastNode, TEntityObjListKW* AEntityObjListSelect)>
        OnNodeSelect;
    std::function<void(TDBTreeKW& ASender, TEntityObjListKW& AEntityObjList)> OnSaveSortedEntityObjList;
    std::function<void()> OnItemsReachedZero;
    std::function<void(TDBTreeKW& ASender)> OnRefreshTreeRoot;
    std::function<void(TDBTreeKW& ADBTree, const TDBTreeExpandNodeListKW& AExpandList, TDBTreeNodeKW* ALastExpanded)>
        OnCannotExpandPath;
    TNodeEvent OnDBNodeModified;
    // Before an insert below AParentNode (none: the root level); AEntityObjListClass starts as the list
    // class of the parent's object and may be changed (a child insert of another entity).
    std::function<void(TDBTreeNodeKW* AParentNode, const TEntityObjListClassKW*& AEntityObjListClass, bool& AAllow)>
        OnBeforeInsert;
    // After the new object was appended to the dataset: the handler fills its key (AInsertedEntityObj may be
    // replaced). It runs twice per insert command (for the dataset's append, and once more at its end) and
    // must give the same answer both times.
    std::function<void(TDBTreeNodeKW* AParentNode, TEntityObjKW*& AInsertedEntityObj)> OnAfterInsert;
    TAllowEvent OnBeforeDelete, OnBeforeEdit, OnBeforePost, OnBeforeCancel, OnBeforeRefresh, OnBeforeSort;
    std::function<void(TDBTreeNodeKW* ANode, const QString& AErrorText)> OnPostError;
    std::function<void(TDBTreeKW& ATree)> OnAfterDelete;
    TNodeEvent OnAfterEdit, OnAfterPost, OnAfterCancel;
    // The image index of a node; nodes without one show no icon.
    std::function<int(TDBTreeNodeKW* ANode)> OnGetImageIndex;
    QList<QIcon> Images;
    // The modal sort dialog's run; replaceable so that hosts and tests can drive it. Answers OK.
    std::function<bool(class TFrmDBTreeSortKW& ADialog)> ExecSortDialog;

    // The node's image index (OnGetImageIndex), and its icon set from Images.
    int ActualImageIndex(TDBTreeNodeKW* ANode);

    QSize sizeHint() const override;

protected:
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void startDrag(Qt::DropActions ASupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    friend class TDBTreeNodeKW;

    TDBTreeNodeKW* NewNode(TDBTreeNodeKW* AParent, int AIndex, const TEntityObjKW* AEntityObj, bool AHasChildren);
    void SetNodeText(TDBTreeNodeKW* ANode, const QString& AStart);
    void FreeChildren(QTreeWidgetItem* ANode);
    QTreeWidgetItem* ChildAt(TDBTreeNodeKW* AParent, int AIndex) const;
    int ChildCount(TDBTreeNodeKW* AParent) const;
    // The sibling row from AStart (the first root node when null) searched by AMatch.
    TDBTreeNodeKW* FindInRow(QTreeWidgetItem* AStart, const std::function<bool(TDBTreeNodeKW*)>& AMatch, bool ARecurse);
    void NodeExpanded(QTreeWidgetItem* AItem);
    void NodeCollapsed(QTreeWidgetItem* AItem);
    void SelectionChangedTo(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious);
    void ShowInDataSet(TDBTreeNodeKW* ANode);
    // The dataset over a new, empty list of AListClass, appended to, and a node without object for it.
    void RecordInsert(TDBTreeNodeKW* AParentNode, const TEntityObjListClassKW* AListClass);
    // Writes the posted new object and hands it to ANode; a failed write leaves the dataset editing the
    // object with its insert-only fields writable and goes to OnPostError (false) or passes on.
    bool PostInsertedObject(TDBTreeNodeKW* ANode, TEntityObjKW& AObj);
    void ReleaseInternalList();
    // Puts the dataset into edit mode without asking OnBeforeEdit again.
    void EditSelfTriggered();
    bool Editing() const;
    void SetCommandStates();
    void ApplyColor();
    bool Allowed(const TAllowEvent& AEvent, TDBTreeNodeKW* ANode, bool AStart = true) const;
    TDBTreeNodeKW* DBNodeAt(QPoint APos) const;
    bool DragOver(QDropEvent* AEvent);
    void StopDragTimers();

    TOptDBTreeKWSet FOptionsKW;
    bool FEditSelfTriggered = false;
    bool FLoading = false; // children being deleted or rebuilt: no selection work
    TObjDataSetKW FObjDataSetKW;
    TMetaSourceKW* FMetaSource = nullptr;
    TDataSourceKW FDataSource;
    TADxConnectionKW* FConnection = nullptr;
    bool FDBReadOnly = true;
    std::unique_ptr<TEntityObjListKW> FInternalObjList; // holds the selected node's object without owning it
    // The internal list of an insert owns its object until a node takes it over.
    bool FInternalObjListOwned = false;
    TDBTreeNodeKW* FParentOfInsertedNode = nullptr;
    QMenu* FPopupMenu = nullptr;
    QPointer<QWidget> FDBNavigator; // a TDBTreeNavigatorKW
    QAction* FMenuActions[9] = {};
    TDBTreeMenuButtonSetKW FVisibleMnuButtons;
    TDBTreeNodeKW* FLastNode = nullptr;
    const TEntityObjListClassKW* FRootEntityObjClass = nullptr;
    QTreeWidgetItem* FOldDropTarget = nullptr;
    class QTimer* FExpandTimer = nullptr;
    class QTimer* FScrollTimer = nullptr;
    int FScrollDirection = 0; // -1 up, 1 down, 0 none
};
