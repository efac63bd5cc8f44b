#pragma once
// The "Model Overview": an MDI child with four pages listing the repository's tables, views, data
// elements and domains, each with a query-by-example filter bar, a record limit, a grid and a shared
// popup menu from which the user opens details, relationships, source data and exports. The lists stay
// closed until the user starts a search. Always created anew; several may be open at once.
#include "../actions/dmTalvexActions.h"
#include "fSelectLists.h"
#include "grids/kwDBGrids.h"

#include <QWidget>

#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

class QToolButton;
class QTreeWidget;
class QLineEdit;
class TQBEDBFieldKW;
class TfrmSelectQBEBaseKW;
class TfrmSelectTableQBE;
class TfrmSelectViewQBE;
class TSAPBWCubeMenusKW;
enum class TDD_SAPBWTable_FactAddMode;
namespace db {
class DataSetTableModel;
}

class TfrmSelect : public QWidget, public TBrowserWindowKW
{
public:
    bool CanRunBrowserCommand(TBrowserCommandKW ACommand) const override;
    bool RunBrowserCommand(TBrowserCommandKW ACommand) override;

    explicit TfrmSelect(TMetaSourceKW& AMetaSource, const TBrowseLanguageKW& ALanguage, QWidget* AParent = nullptr);
    ~TfrmSelect() override;

    TSelectListsKW& Lists() { return *FLists; }
    TSelectPageKW ActivePage() const;
    void SetActivePage(TSelectPageKW APage);

    bool CanShowTableInfo();
    bool CanShowViewInfo();
    void ERPHierarchyShow();
    void SearchTblsUsingDomain(const QString& ADomainName);
    void SearchTblsUsingDataElement(const QString& ADataElementName);
    void ShowDomain(const QString& ADomainName);
    // True when the current table row can show source data; else warns (when a table row exists).
    bool TestTableClassForERPShow();
    bool TestTableClassForSQLShow();
    // The names of the selected rows of the tables / views grid (views: type code and name).
    QStringList GetSelectedTablesFromDBGrid();
    QList<QPair<QString, QString>> GetSelectedViewsFromDBGrid();

    void mnuPopTableInfoClick();
    void mnuPopViewInfoClick();
    void mnuPopTableRelationsClick();
    void mnuPopSourceDataViewClick();
    // "Export Source Data" (current table row) and "(Full Selection)" (every row of the table list).
    void ExportSourceData(bool AFullSelection);
    // Builds the grid popup for the grid of APage as it would open (for tests and the menu itself).
    void PrepareSelectPopup(TSelectPageKW APage);
    // Hands the current row (or the selected rows) of the tables or views grid to the open subject-area
    // window; nothing happens without one.
    void AddToSubjectArea(TSelectPageKW APage, bool ASelectedRows);
    QMenu* mnuPopUpSelect;
    QMenu* mnuPopFindTableInTree = nullptr;
    QMenu* mnuPopFindViewInTree = nullptr;
    // "Find Table in..." / "Find View in...": opens the application hierarchy on the tree of that caption
    // at the current table (view); raises when no tree has that caption.
    void FindInTree(const QString& ACaption, bool ATable);
    // "Export <DBGrid> List": the caption for the grid of APage, and the export of its list (only the
    // selected rows when there are any) through the options dialog; false when cancelled or not open.
    QString GridExportCaption(TSelectPageKW APage);
    bool ExportDBGridData(TSelectPageKW APage);

    void Search(TSelectPageKW APage);
    void ChangeRecordLimit(TSelectPageKW APage);
    // The record-count and limit labels of a page.
    QLabel* CountLabel(TSelectPageKW APage) const;
    QLabel* LimitLabel(TSelectPageKW APage) const;
    TDBGridKW* Grid(TSelectPageKW APage) const;
    QToolButton* ClearButton(TSelectPageKW APage) const;
    TQBEDBFieldKW* NameFilter(TSelectPageKW APage) const;

    QTabWidget* pgcSelect;
    QTreeWidget* lvDomainValue;
    QPushButton *btnShowDomainDetails, *btnShowEntityTableDetails;
    std::unique_ptr<TfrmSelectTableQBE> FFrmSelectTableQBE;
    std::unique_ptr<TfrmSelectViewQBE> FFrmSelectViewQBE;
    void AdvancedSearch(TSelectPageKW APage);
    // The criteria of the tables or views page that its filter bar does not show (the advanced search's,
    // further criteria rows), as the line in the filter bar names them, e.g. "Advanced filter: Field Name =
    // 'KUNNR'"; empty without any. The line's link clears them (ClearAdvancedFilter): the bar's criteria
    // stay and an open list is searched again.
    QString AdvancedFilterText(TSelectPageKW APage);
    void ClearAdvancedFilter(TSelectPageKW APage);

    QLineEdit* DetailBox(const QString& AName) const;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    // The placeholder texts of the name fields.
    void ShowNameHints();
    struct TPageUi;
    QWidget* BuildPage(TSelectPageKW APage);
    TQBEDBFieldKW* AddFilter(QWidget* AParent, class QFormLayout* AForm, const QString& ACaption,
                             db::DataSource& ASource, const QString& AField, TSQLCompOperator AOp);
    void AfterOpen(TSelectPageKW APage);
    void ShowDesignedColumns(TSelectPageKW APage);
    void ShowColumnsWhole(TDBGridKW& AGrid);
    // The advanced search dialog of the tables or views page, made on first use; null for the others.
    TfrmSelectQBEBaseKW* AdvancedSearchDialog(TSelectPageKW APage);
    void RefreshAdvancedFilter(TSelectPageKW APage);
    template <class F> void ForEachHiddenCriterion(TSelectPageKW APage, F&& AUse);
    void RefreshRecordLabels(TSelectPageKW APage);
    void PageChanged();
    void CurrentRowChanged(TSelectPageKW APage);
    QString CurrentValue(TSelectPageKW APage, const QString& AField);
    bool HasRows(TSelectPageKW APage);
    void FillDomainValues();
    int TreeIdOfCaption(const QString& ACaption);
    // Hands the chosen model around the current SAP BW fact table to the open subject-area window.
    void AddFactTables(TDD_SAPBWTable_FactAddMode AMode);

    std::unique_ptr<TSelectListsKW> FLists;
    std::unique_ptr<TSAPBWCubeMenusKW> FCubeMenus;
    TDataSourceKW dsQBESubjectArea_Table_Include, dsQBESubjectArea_View_Include;
    std::vector<std::unique_ptr<TPageUi>> FPages;
    QHash<QString, QLineEdit*> FDetailBoxes;
    std::optional<QString> FDomainValuesOf; // the domain whose values the list shows; none before the first
    bool FShown = false;
};
