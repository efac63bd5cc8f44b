#pragma once
// The standard grid form over one meta entity: a grid of the rows of its query, query by example over
// the grid and over an optional filter row of search fields, a detail panel that shows the current row
// as labelled fields on tabs, a record limit with a status line and a dialog to change it, and the edit
// mode of the standard edit form. The database explorer embeds one per chosen table or view.
//
//     TfrmStandardGridKW frm;
//     frm.StandardInit(bank, nullptr, false, false);
//     frm.InitForm(entity, &connection, "P_ID", 1000);
//     frm.InitFilter(filterLinks, 80);
#include "kwCompSaver.h"
#include "kwDBCtrNav.h"
#include "kwDBGrids.h"
#include "kwDatasetFieldList.h"
#include "kwQryCtr.h"
#include "kwfFormStandardEdit.h"

#include "db/DataSetTableModel.h"

#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

class TADxConnectionKW;

class TfrmStandardGridKW : public TfrmStandardEditKW
{
public:
    explicit TfrmStandardGridKW(QWidget* AParent = nullptr);
    ~TfrmStandardGridKW() override;

    // Opens the query on AEntity (limited to AMaxRecords rows; 0 or less is no limit) and its QBE rows.
    void InitForm(TEntityKW* AEntity, TADxConnectionKW* AConnection, const QString& AOrderByFields, int AMaxRecords);
    // Detail fields of every visible column, and search fields for AFilterList (none: no filter row).
    void InitFilter(const TDatasetFilterAttrLinkListKW& AFilterList, int AMaxFilterWidth);
    TEntityKW* Entity() const { return qryDaten.MetaEntity(); }
    void ShowDetails();
    void HideDetails();
    void ToggleFormViewMode() override;
    void RefreshStatusTexts();
    void btnChangeLimitClick();
    TDatasetFieldDetailListKW* DetailFields() const { return FDetailFields.get(); }
    TDatasetFieldFilterListKW* FilterFields() const { return FFilterFields.get(); }
    // Whether the detail timer will re-build the pages (a new panel height) rather than re-size the fields.
    bool DetailRebuildPending() const { return FRebuildDetailPages; }
    // How often the detail timer re-built the pages, and how often it only re-sized the fields.
    int DetailRebuilds() const { return FDetailRebuilds; }
    int DetailResizes() const { return FDetailResizes; }

    TQueryKW qryDaten;
    TQBEDataSetKW qbeDaten;
    TDataSourceQBEKW dsDaten;
    TDataSourceKW dsDatenQbe;
    QWidget* pnlQbe;
    TQBEControllerKW* QbeControllerGrid;
    TQBEControllerKW* QbeControllerFilter;
    TDBGridKW* grdData;
    db::DataSetTableModel* grdDataModel; // the grid's own model
    QSplitter* splitterDetails;
    QWidget* pnlDetail;
    QTabWidget* pcDetails;
    QLabel* lblNoOfRecords;
    QLabel* lblLimitExceeded;
    QToolButton* btnChangeLimit;
    TDBNavigatorKW* dbnavDaten;
    QLabel* pnlExpertMode;
    TDBEntityResolveKW* DBEntityResolve;
    // The grid's layout button in the bottom bar; a layout is kept per form, grid and entity.
    TCompSaverGridKW* csGridDataSaver;
    void csGridDataSaverGetSettingID(QString& ASettingID) const;

protected:
    void DoBeforeEditModeChange(bool AEdit, bool& AAllow) override;
    void DoUserFunctionPopupCreated(QMenu* APopup) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void qryDatenTestExpertMode();
    // On a security schema bank a row is deleted only with the Delete right of the form's area.
    void qryDatenBeforeDelete();
    void SyncGridToCursor();
    void pnlDetailResize();

    std::unique_ptr<TDatasetFieldDetailListKW> FDetailFields;
    std::unique_ptr<TDatasetFieldFilterListKW> FFilterFields;
    QTimer timerDetail;
    int FDetailWidth = 0;
    // The detail panel's size at the last re-layout: a new height re-builds the pages, a new width only
    // re-sizes the fields.
    QSize FDetailPanelSize{-1, -1};
    bool FRebuildDetailPages = false;
    int FDetailRebuilds = 0;
    int FDetailResizes = 0;
    // The user functions shown in the grid's own popup, with the separator before them.
    QList<QPointer<QAction>> FJoinedUserFunctions;
    QAction* FUserFunctionSeparator = nullptr;
};
