#pragma once
// The table relationships window: for one table, its parent tables (the tables it refers to) and its
// child tables (the tables that refer to it), each list filtered by kind of relationship. From either
// list the user opens a related table's details or hands the selected tables to the open subject-areas
// window (popup or drag). At most one exists; the action module opens it and re-targets it.
#include "../actions/dmTalvexActions.h"
#include "../details/TalvexDetailData.h"
#include "datasets/kwDBTables.h"
#include "datasets/kwDBTablesDataSource.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TDBGridKW;
class TMetaSourceKW;
class TV_DD_TableList;

// The kinds of relationship a list shows; the ordinal is the filter number.
enum class TRelatFilterKW { rfAll = 0, rfNonIdentOptional = 1, rfNonIdentMandatory = 2, rfIdent = 3 };

class TfrmTableRelationships : public QWidget, public TBrowserWindowKW
{
public:
    TfrmTableRelationships(TMetaSourceKW& AMetaSource, const TDetailLanguageKW& ALanguage, QWidget* AParent = nullptr);
    ~TfrmTableRelationships() override;

    QString BrowserObjectKey() const override { return FTableName; }

    // Shows the related tables of ATableName, both lists with all relationships.
    void InitByTableName(const QString& ATableName);
    const QString& TableName() const { return FTableName; }

    // One object per selected row (only DD_TABLENAME set), in the order of the selection; the caller owns it.
    std::unique_ptr<TV_DD_TableList> GetSelectedParentTablesFromDBGrid();
    std::unique_ptr<TV_DD_TableList> GetSelectedChildTablesFromDBGrid();

    // Caption of a filter ("all", "identifying", ...) and the statement of one list.
    static QString FilterCaption(TRelatFilterKW AFilter);
    static QString ListSQL(bool AParentList, TRelatFilterKW AFilter, bool AMoreThanOneLanguage);

    // Opens one list with a filter (the filter menus do this).
    void OpenList(bool AParentList, TRelatFilterKW AFilter);
    TRelatFilterKW Filter(bool AParentList) const { return AParentList ? FParentFilter : FChildFilter; }
    // The table of the current row of a list, empty without rows.
    QString CurrentTableName(bool AParentList);
    // Opens the details of the current row's table; nothing without rows.
    void ShowTableDetails(bool AParentList);
    // Prepares the grid popup for the grid it opens on.
    void PreparePopup(TDBGridKW* AGrid);

    // The widgets, by their component names.
    QLabel *lblRelatedTables, *lblParentRelats, *lblParentTablesNoRec, *lblChildRelats, *lblChildTablesNoRec;
    QToolButton *btnParentRelats, *btnChildRelats;
    QPushButton *btnParentTblJump, *btnChildTblJump, *btnOk;
    TDBGridKW *grdParentTables, *grdChildTables;
    QMenu *mnuPopupGrid, *mnuPopParentRelats, *mnuPopChildRelats;
    QAction *mnuPopAddSelectedTablesToSubjectArea, *mnuPopSelectedAll, *mnuPopTableInfo;
    TQueryKW qryParentTables, qryChildTables;
    TDataSourceKW dsParentTables, dsChildTables;

private:
    QWidget* BuildList(bool AParentList);
    TDBGridKW* Grid(bool AParentList) const { return AParentList ? grdParentTables : grdChildTables; }
    TQueryKW& Query(bool AParentList) { return AParentList ? qryParentTables : qryChildTables; }
    std::unique_ptr<TV_DD_TableList> SelectedTables(bool AParentList);
    void AfterOpen(bool AParentList);
    void PopupFilterMenu(bool AParentList);
    QWidget* SubjectAreasWindow() const;

    TDetailLanguageKW FLanguage;
    QString FTableName;
    TRelatFilterKW FParentFilter = TRelatFilterKW::rfAll, FChildFilter = TRelatFilterKW::rfAll;
    TDBGridKW* FPopupGrid = nullptr;
};

// Registers the window class and installs the action module's hook that shows a table in it.
void RegisterTableRelationshipsWindow(TdmFrmTalvexActions& AActions);
