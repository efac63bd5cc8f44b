#pragma once
// The table details window: one table's description and the views using it, its fields with data
// element and domain, its parent relationships with their field pairs, and its indexes with their items.
// Opened by the action module, which reads the table (TTableDetailKW::Read) and hands it over with
// InitWithV_Table; one window per table name. Only the Fields page is filled at once; the other lists
// fill the first time their page is shown.
#include "../actions/dmTalvexActions.h"
#include "TalvexDetailData.h"

#include <QWidget>

#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class TV_DD_TableList;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmTableDetail : public QWidget, public TBrowserWindowKW
{
public:
    QString BrowserObjectKey() const override { return V_DD_TableName; }
    bool CanRunBrowserCommand(TBrowserCommandKW ACommand) const override;
    bool RunBrowserCommand(TBrowserCommandKW ACommand) override;

    explicit TfrmTableDetail(QWidget* AParent = nullptr);
    ~TfrmTableDetail() override;

    // Takes over the table read by the action module.
    void InitWithV_Table(std::unique_ptr<TTableDetailKW> AV_DD_Table, const TDetailLanguageKW& ALanguage = {});
    const TTableDetailKW* V_DD_Table() const { return FV_DD_Table.get(); }
    QString V_DD_TableName;

    // Selects the first field of that name (any case) and shows the Fields page; nothing when none.
    void SetCurrentFieldByCaption(const QString& ACaption);

    const TDetailFieldKW* SelectedField() const;
    const TDetailRelationshipKW* SelectedRelation() const;
    const TDetailIndexKW* SelectedIndex() const;
    const TDetailViewRefKW* SelectedView() const;

    // What the subject-area window takes from this window: the views of the selected rows of the views
    // list, and for each row of the relationships list the parent table when the row is selected, followed
    // by this table.
    QList<QPair<QString, QString>> GetSelectedViewsFromLV() const;
    // The popups of the views list and of the lists of the other pages, prepared as they would open.
    void PrepareViewListPopup();
    QMenu* mnuPopViewList;

    // Commands the action module calls while this window is active.
    void mnuPopTreeView_ShowTableRelationFormClick();
    void mnuPopTreeView_ERPSourceDataViewClick();
    // Asks, then deletes the selected rule-based or extended relationship and removes its row.
    void mnuPopTreeView_DeleteRelationshipClick();

    // Prepares mnuPopTreeView for the list it opens on.
    void PreparePopupTreeView(QTreeWidget* AList);
    // For the subject-areas window: per row of the relationships list, the parent table when the row is
    // selected, then this table.
    std::unique_ptr<TV_DD_TableList> GetSelectedRelationsFromLVConvertToTableList() const;

    // The widgets, by their component names.
    QTabWidget* pgcDetail;
    QTreeWidget *lvField, *lvRelation, *lvIndex, *lvViewList, *lvRelMembers, *lvRelFKMembers, *lvIdxIndex_Items;
    QStackedWidget* pcDescriptions;
    QList<QToolButton*> DescButtons;
    // The field's key and mandatory flags, shown as read-only check marks.
    QCheckBox* cbKeyFlag = nullptr;
    QCheckBox* cbMandatory = nullptr;
    QPushButton *btnShowParentTable, *btnShowDomain, *btnShowEntityTable, *btnShowView, *btnRelShowParentTable,
        *btnShowFieldInfo;
    QMenu* mnuPopTreeView;
    QMenu* mnuPopFindTableInTree;
    QAction *mnuPopAddRelatsToSubjectArea, *mnuPopSelectAllRelats, *mnuPopDeleteRelationship;

    bool FFieldLVFilled = false, FRelatLVFilled = false, FIndexLVFilled = false, FViewLVFilled = false;
    int FFieldLVSortHint = 0, FRelatLVSortHint = 0, FIndexLVSortHint = 0;

    // The read-only value boxes, by caption (for tests and screenshots).
    QLineEdit* Box(const QString& AName) const;
    QPlainTextEdit* Memo(const QString& AName) const;

    void ShowTableInfo();
    void ShowFields();
    void ShowRelations();
    void ShowIndexes();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* BuildInfoPage();
    QWidget* BuildFieldsPage();
    QWidget* BuildRelationsPage();
    QWidget* BuildIndexesPage();
    QLineEdit* AddBox(class QFormLayout* AForm, const QString& ACaption, const QString& AName);
    // A read-only memo named AName; ALines > 0 asks for that many lines of height only.
    QPlainTextEdit* AddMemo(const QString& AName, int ALines = 0);
    void PageChanged(int AIndex);
    void FillFields();
    void FieldSelected();
    void FillRelations();
    void RelationSelected();
    void FillIndexes();
    void IndexSelected();
    void SelectDescPage(int APage, bool APressButton);
    void SortList(QTreeWidget* AList, int AColumn, int& AHint, bool APositNumeric);
    void PopupTreeView(QTreeWidget* AList, const QPoint& APos);
    QWidget* SubjectAreasWindow() const;
    void ShowParentOfRelation();

    std::unique_ptr<TTableDetailKW> FV_DD_Table;
    TDetailLanguageKW FLanguage;
    QButtonGroup* FDescGroup;
    QHash<QString, QLineEdit*> FBoxes;
    QHash<QString, QPlainTextEdit*> FMemos;
    bool FActivationWatched = false;
};
