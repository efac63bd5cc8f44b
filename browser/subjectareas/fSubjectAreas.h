#pragma once
// The "Subject Areas" window: chooses a subject area, lists its members, adds members handed over or
// dropped by other windows, deletes members, and creates, renames, deletes, imports, exports and expands
// subject areas. It runs as an MDI child in edit mode (at most one, through the action module) and as a
// modal read-only member list of one subject area (ShowSubjectAreaMembersModal).
#include "../actions/dmTalvexActions.h"
#include "SubjectAreaMembersModel.h"

#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeView;
class TDBTreeKW;
class TDD_SubjectArea;
class TDD_SubjectAreaList;
class TV_DD_TreeNode;
class TProcessLogKW;

// What a hierarchy node hands over: its tables and views, only its tables, or only its views.
enum class TAddFromTreeNodeMode { addAll, addOnlyTables, addOnlyViews };

class TfrmSubjectAreas : public QWidget, public TBrowserWindowKW
{
public:
    explicit TfrmSubjectAreas(QWidget* AParent = nullptr);
    ~TfrmSubjectAreas() override;

    // The open edit-mode window that takes members from other windows (the most recently created one),
    // nullptr when none is open.
    static TfrmSubjectAreas* FirstOpen();

    void Init(int ASubjectAreaID, bool AEditable);
    bool Editable() const { return FEditable; }
    // The name of the selected subject area, empty without one.
    QString SubjectAreaDesc() const;
    // The text of the subject-area chooser, as other windows quote it in their menu items.
    QString SubjectAreaChooserText() const;
    TDD_SubjectArea* SelectedSubjectArea() const;
    bool ListUpdating() const { return FListUpdating; }

    // Adding members to the selected subject area; a member already there stays once.
    void AddAllTablesFromEntityObjList(const QStringList& ATableNames);
    void AddAllViewsFromEntityObjList(const QList<TSubjectAreaViewRefKW>& AViews);
    // The items of ADD_SubjectArea (tables first, then views); with ASelectedRows only the items at those
    // rows of the caller's list.
    void AddAllItemsFrom(const TDD_SubjectArea& ADD_SubjectArea, const QList<int>* ASelectedRows);
    // The selected nodes of a repository tree that carry an object: a hierarchy node adds its tables and
    // views (by AMode) and those of all nodes below it, a table or view node its table or view.
    void AddFromDDTree(TDBTreeKW* ADDTree, TAddFromTreeNodeMode AAddFromTreeNodeMode = TAddFromTreeNodeMode::addAll);
    // One hierarchy node and the nodes below it, as AddFromDDTree adds them.
    void AddFromTreeNode(const TV_DD_TreeNode& ANode, TAddFromTreeNodeMode AAddFromTreeNodeMode);
    // A drop of member lines (from any window that drags members); false when the data carries none.
    bool AddFromMimeData(const class QMimeData* AData);
    // Any drop the member list accepts, by what it carries (member lines or a repository tree's node);
    // false when nothing could be taken from it.
    bool AddFromDrop(const class QMimeData* AData);
    // Why a drop of AData is refused, empty when it is taken.
    QString DropRefusedReason(const class QMimeData* AData) const;
    // A drag over the window: accepted when it can be taken, else refused with the reason in the status
    // bar; and the drop itself.
    bool AcceptDrag(class QDropEvent* AEvent);
    void TakeDrop(class QDropEvent* AEvent);

    // Commands (the actions of the tool bars and the popup).
    void actEditExecute();
    void actNewExecute();
    void actDeleteExecute();
    void actExpandExecute();
    void actExportExecute();
    void actImportExecute();
    void actDeleteMemberExecute();
    void actDeleteAllMembersExecute();
    void actMemberDetailsExecute();
    // The exchange text of the chosen subject areas written to AFileName, and the import of a file; both
    // report in the progress window's history.
    void ExportToFile(const QString& AFileName);
    void ImportFromFile(const QString& AFileName);

    // Reads the subject areas again and selects ASubjectAreaID (negative: the first).
    void LoadSubjectAreas(int ASubjectAreaID);
    // The selected member rows, ascending.
    QList<int> SelectedMemberRows() const;
    void SelectMemberRows(const QList<int>& ARows);
    TProcessLogKW& ProcessLog() { return *FPC; }

    QLineEdit* edtSubjectAreasHeader;
    QComboBox* cbbSubjectAreas;
    QLabel* lblElementsCount;
    QToolBar* tbEdit;
    QToolBar* tbExchange;
    QAction *actEdit, *actNew, *actDelete, *actExpand, *actExport, *actImport;
    QAction *actDeleteMember, *actDeleteAllMembers, *actMemberDetails;
    QCheckBox* cbExportOnlySelected;
    QTreeView* lvSubjectAreaMembers;
    QPushButton *btnDeleteMember, *btnDeleteAllMembers, *btnOk;
    QLabel* lblHint;
    QMenu* mnuPopMembers;
    TSubjectAreaMembersModelKW* Members;

protected:
    void closeEvent(class QCloseEvent* AEvent) override;
    void dragEnterEvent(class QDragEnterEvent* AEvent) override;
    void dragMoveEvent(class QDragMoveEvent* AEvent) override;
    void dropEvent(class QDropEvent* AEvent) override;

private:
    class TUpdateGuard;
    void SelectionChanged();
    void UpdateActionStates();
    void UpdateCount();
    void StartProgress(const QString& ATitle, const QString& ADescription);
    void BeginUpdate();
    void EndUpdate();
    // Adds each member with its name as sub text; stops early when the user stopped the progress window.
    void AddMembers(const QList<std::pair<QString, QString>>& AMembers);
    // Adds the members below ANode, while the user has not stopped the progress window.
    void AddTreeNodeMembers(TDD_SubjectArea& AArea, const TV_DD_TreeNode& ANode, TAddFromTreeNodeMode AMode);
    // Says in the status bar what an add did: AArea held ABefore members, AOffered were offered (-1: not
    // counted), AName is the one offered when it was one.
    static void ReportAdded(const TDD_SubjectArea& AArea, int ABefore, int AOffered, const QString& AName);

    std::unique_ptr<TDD_SubjectAreaList> FSubjectAreas;
    std::unique_ptr<TProcessLogKW> FPC;
    bool FListUpdating = false;
    bool FEditable = true;
};

// The members of one subject area, read-only and modal (the export wizard's "show" command).
void ShowSubjectAreaMembersModal(QWidget* AOwner, int ASubjectAreaID);
