#pragma once
// The application hierarchy window: one of the repository's trees (the ERP's own classification of its
// tables and views into application areas and components), read level by level as the user expands it.
// From it the user opens table and view details and relationships, exports a branch to a tab-delimited
// text file or to the system-architecture tool's XML, and searches the tree in a separate window.
//
// At most one exists; the action module brings it to the front and re-targets it (SelectTableName,
// SelectViewName). A repository without trees gets an information and the window closes again.
#include "actions/dmTalvexActions.h"
#include "fERPHierarchySearch.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TDBTreeKW;
class TDD_TableList;
class TDBTreeNodeKW;
class TEntityObjKW;
class TSAPBWCubeMenusKW;
enum class TDD_SAPBWTable_FactAddMode;

// What the "Add" items hand to the subject-area window: everything below the selection, or only tables or views.
enum class THierarchyAddModeKW { addAll, addOnlyTables, addOnlyViews };

// How the hierarchy reaches an open Subject Areas window; installed by whoever builds that window.
struct TERPHierarchySubjectAreaHooksKW
{
    // The open window's subject area ("?" when none is selected); nothing while no such window is open.
    std::function<std::optional<QString>()> SubjectAreaDesc;
    // Adds the tree's selected nodes (tables, views, or everything below hierarchy nodes).
    std::function<void(TDBTreeKW& ADDTree, THierarchyAddModeKW AMode)> AddFromDDTree;
    // Adds the tables of a list (the star or snowflake around an SAP BW fact table).
    std::function<void(const TDD_TableList& AList)> AddAllTablesFromEntityObjList;
};

// One row of DD_TREE with its description in the current language.
struct TERPHierarchyTreeKW
{
    int DD_Tree_ID = 0;
    int DD_RootNode_ID = 1;
    QString ShortDesc;
    QString DisplayText() const;
};

class TfrmERPHierarchy : public QWidget, public TBrowserWindowKW
{
public:
    explicit TfrmERPHierarchy(QWidget* AParent = nullptr);
    ~TfrmERPHierarchy() override;

    // Room for a few levels of the tree with their full names.
    QSize sizeHint() const override { return {480, 560}; }
    bool CanRunBrowserCommand(TBrowserCommandKW ACommand) const override;
    bool RunBrowserCommand(TBrowserCommandKW ACommand) override;

    static TERPHierarchySubjectAreaHooksKW& SubjectAreaHooks();

    // ATreeID -1: the first tree. A table or view in no node of the tree leaves the root level showing.
    void SelectTableName(int ATreeID, const QString& ATable_Name);
    void SelectViewName(int ATreeID, const QString& AViewType, const QString& AViewName);
    bool IsTableSelected() const;
    bool IsViewSelected() const;
    // Tree nodes take their class's icon id, tables 10, views 10 plus the ordinal of their view type.
    static int ImageIndexForEntity(const TEntityObjKW* AEntityObj);

    const QList<TERPHierarchyTreeKW>& TreeList() const { return FTreeList; }
    bool HasTrees() const { return !FTreeList.isEmpty(); }
    // The tree shown (-1: none).
    int ChosenTreeID() const;
    void SetChosenTreeID(int ATreeID);
    TDBTreeKW* Tree() const { return DDTree; }
    QString LanguageID() const { return FLanguageID; }

    // Popup items (prepared by PreparePopup, as the menu does before it opens).
    void PreparePopup();
    void ExportTreeBranchToFile();
    void ExportTreeBranchToPFXML();
    // Opens the search window, for the selected node's branch when ABranch; answers it.
    TfrmERPHierachySearch* OpenSearch(bool ABranch);
    TfrmERPHierachySearch* SearchWindow() const { return FERPHierarchSearch; }
    void ShowTableInfo();
    void ShowViewInfo();
    void ShowTableRelationships();

    QWidget* Panel1;
    QLabel* imgERPHierarchy;
    QLabel* LabelKW1;
    QLabel* lblSingleTree;
    QComboBox* domAssist_Tree_ID;
    TDBTreeKW* DDTree;
    QMenu* mnuPopERPHierarchy;
    QAction* mnuSearchHierarchy;
    QAction* mnuSearchHierarchyBranch;
    QAction* mnuShowTableInfo;
    QAction* mnuShowTableRelationships;
    QAction* mnuShowViewInfo;
    QAction* mnuAddTableOrViewToSubjectArea;
    QAction* mnuAddAllTablesAndViewsToSubjectArea;
    QAction* mnuAddAllTablesToSubjectArea;
    QAction* mnuAddAllViewsToSubjectArea;
    QAction* mnuAddAllMultiSelectedNodesToSubjectArea;
    QMenu* mnuPopAddObjectSAPBWLogiFactToSubjectArea;
    QMenu* mnuPopAddObjectSAPBWPhysFactToSubjectArea;
    QAction* mnuExportTreeBranchToFile;
    QAction* mnuExportTreeBranchToPFXML;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    // A press on the tree allows dragging its nodes exactly while a Subject Areas window is open to take them.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FormCreate();
    void BuildRootLevel();
    void ExpandNode(TDBTreeNodeKW* ANode);
    void GetText(TDBTreeNodeKW* ANode, QString& AText) const;
    void SelectPath(int ATreeID, TEntityObjKW& AExample);
    void ExportBranch(bool AXml);
    void SearchWindowDestroyed(const QObject* AWindow);
    void AddToSubjectArea(THierarchyAddModeKW AMode);
    void PrepareSubjectAreaItems(const TEntityObjKW* AObj);
    void AddFactTables(TDD_SAPBWTable_FactAddMode AMode);
    // The tree node or row of the selected tree node, or null.
    TEntityObjKW* SelectedObj() const;

    QList<TERPHierarchyTreeKW> FTreeList;
    // The open search window (it frees itself on close and is forgotten then).
    TfrmERPHierachySearch* FERPHierarchSearch = nullptr;
    std::unique_ptr<TSAPBWCubeMenusKW> FCubeMenus;
    QString FLanguageID;
    bool FMoreThanOneLanguage = false;
    bool FDestroying = false;
};
