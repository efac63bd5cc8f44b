#pragma once
// The assist query dialog: the modal lookup a field control opens for a foreign key whose parent entity
// asks for a form-style assist. It lists the rows of the relationship's assist query, narrows them by
// query by example typed into the grid, shows how many rows were read and whether the limit was reached,
// lets the user change that limit, and on "Select" (or a double click on a row) copies the chosen
// parent row's key into the record being edited.
//
//     TfrmAssistQueryDlg::Execute(parentEntity, &childField);   // from a field control's assist
#include "application/kwApplFormBase.h"
#include "datasets/kwDBTables.h"
#include "datasets/kwDBTablesDataSource.h"
#include "kwDBCtrNav.h"
#include "kwDBGrids.h"
#include "kwQryCtr.h"

#include "db/DataSetTableModel.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

class TRelatLinkKW;
class TRelatLinkMemberKW;

class TfrmAssistQueryDlg : public TFormBaseKW
{
public:
    explicit TfrmAssistQueryDlg(QWidget* AParent = nullptr);
    ~TfrmAssistQueryDlg() override;

    // Creates, initialises and shows the dialog modally; the modal result (mrCancel when Init failed).
    static int Execute(TEntityKW* AEntity, db::Field* AField);
    // False (after an error box; the dialog is closed) when the field's link has no assist query.
    bool Init(TEntityKW* AEntity, db::Field* AField);
    void btnChangeLimitClick();
    void RefreshStatus();
    int MaxRecords() const { return FMaxRecords; }
    TQueryKW* AssistQuery() const;

    // Closing with OK takes the assist query's current row into the edited record.
    void done(int r) override;

    QWidget* pnlFooter;
    TDBNavigatorKW* navAssist;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QWidget* pnlBackground;
    QWidget* pnlResolve;
    TQBEControllerKW* QBEAssistController;
    TDBEntityResolveKW* erAssistResolve;
    TDBGridKW* grdAssist;
    db::DataSetTableModel* grdAssistModel;
    QWidget* pnlStatus;
    QLabel* lblNoOfRecords;
    QLabel* lblLimitExceeded;
    QToolButton* btnChangeLimit;
    TDataSourceQBEKW dsAssist;
    TQBEDataSetKW qbeDataSet;

private:
    void dsAssistStateChange();
    void dsAssistAfterQBEOnOff(bool ASetQBEOnOff);
    void grdAssistDblClick();

    db::Field* oField = nullptr;
    TRelatLinkKW* oRelLink = nullptr;
    TRelatLinkMemberKW* oRelLinkMember = nullptr;
    bool lClearQBE = false;
    int FMaxRecords = 5000;
};
