#pragma once
// The search in an application hierarchy: criteria for a table, a view or a tree node of the hierarchy's
// chosen tree, optionally limited to the branch below one node. Every hit lists with the path from the
// top of the tree down to it; opening a hit expands that path in the hierarchy's tree and selects it.
//
// The search reads row by row and lets pending events through after every hit, so Stop (and the rest of
// the program) stays usable while a long search runs. The window frees itself when closed and refuses to
// close while a search runs.
#include "datasets/kwDBTables.h"
#include "datasets/kwDBTablesDataSource.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDBTreeExpandNodeListKW;
class TDBTreeKW;
class TEntityObjKW;
class TQBEDBFieldKW;
class TfrmERPHierarchy;

enum class TERPDBTreeSearchSortOrder { erpdbtso_NoSort, erpdbtso_SortUp, erpdbtso_SortDown };

class TERPDBTreeSearchRecord
{
public:
    TERPDBTreeSearchRecord();
    ~TERPDBTreeSearchRecord();
    TERPDBTreeSearchRecord(const TERPDBTreeSearchRecord&) = delete;
    TERPDBTreeSearchRecord& operator=(const TERPDBTreeSearchRecord&) = delete;

    QString Description;
    QString PathText;
    int ImageIndex = 0;
    // From the top level of the tree down to the hit.
    std::unique_ptr<TDBTreeExpandNodeListKW> ExpandNodeList;
};

enum class TERPHierarchySearchPageKW { Table, View, Node };

class TfrmERPHierachySearch : public QWidget
{
public:
    explicit TfrmERPHierachySearch(QWidget* AParent = nullptr);
    ~TfrmERPHierachySearch() override;

    // AFilterToNodeID -1: the whole tree.
    void Init(TfrmERPHierarchy* AERPHierarchyForm, TDBTreeKW* ADBTree, int ADD_Tree_ID, const QString& ADD_Language_ID,
              int AFilterToNodeID);
    // Shows the window modeless above the program.
    void ShowStayOnTop();
    // Room for hits with their paths beside the criteria.
    QSize sizeHint() const override { return {860, 400}; }
    bool IsSearching() const { return FIsSearching; }
    // With several repository languages the criteria carry the language; with one no condition is sent.
    void SetLanguageCondition(bool AValue) { FLanguageCondition = AValue; }

    void Search();
    void Stop();
    void Clear();
    void SortByColumn(int AColumn);
    // Opens the hit in the hierarchy's tree.
    void OpenResult(int ARow);

    TQBEDataSetKW& Criteria(TERPHierarchySearchPageKW APage);
    TQBEDBFieldKW* CriteriaField(TERPHierarchySearchPageKW APage, const QString& AField) const;
    int ResultCount() const { return int(FlxSearchLists.size()); }
    // The record shown in row ARow of the result list.
    const TERPDBTreeSearchRecord* ResultAt(int ARow) const;
    TERPDBTreeSearchSortOrder DescriptionSort() const { return FDescriptionSort; }
    TERPDBTreeSearchSortOrder PathSort() const { return FPathSort; }

    QTreeWidget* lvResult;
    QLabel* LblFound;
    QLabel* LblNrFound;
    QPushButton* btnSearch;
    QPushButton* btnStop;
    QPushButton* btnClear;
    QProgressBar* Animate;
    QTabWidget* pgcMain;
    QLabel* lblInNodeBranchTable;
    QLabel* lblInNodeBranchView;
    QLabel* lblInNodeBranchNode;

    // Puts the cursor into the first criteria field of the page shown.
    void FocusFirstField();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void SetIdle();
    void SetRunning();
    void AddHit(const TEntityObjKW& AHit);
    void ShowResults();
    QWidget* CriteriaPage(TERPHierarchySearchPageKW APage, const QList<std::pair<QString, TSQLCompOperator>>& AFields,
                          QLabel*& ABranchLabel);

    TfrmERPHierarchy* FERPHierarchy = nullptr;
    TDBTreeKW* FDBTree = nullptr;
    int FDD_Tree_ID = 0;
    QString FDD_Language_ID;
    int FFilterToNodeID = -1;
    bool FLanguageCondition = false;
    TERPDBTreeSearchSortOrder FDescriptionSort = TERPDBTreeSearchSortOrder::erpdbtso_NoSort;
    TERPDBTreeSearchSortOrder FPathSort = TERPDBTreeSearchSortOrder::erpdbtso_NoSort;
    bool FIsSearching = false;
    // Newest first, as shown until the user sorts.
    std::vector<std::unique_ptr<TERPDBTreeSearchRecord>> FlxSearchLists;

    TQBEDataSetKW qbeSearchTreeNodeTable, qbeSearchTreeNodeView, qbeSearchTreeNodeItem;
    TDataSourceKW ds_qbeSearchTreeNodeTable, ds_qbeSearchTreeNodeView, ds_qbeSearchTreeNodeItem;
    std::vector<std::pair<TERPHierarchySearchPageKW, TQBEDBFieldKW*>> FFields;
};
