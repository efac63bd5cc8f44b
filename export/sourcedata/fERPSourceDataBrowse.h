#pragma once
// The rows of one ERP table read from the source database: a grid, an optional detail panel with one
// control per field, query by example for transparent tables, the record limit, an export of the shown
// rows, and for SAP pool tables the size and a dump of a row's raw VARDATA.
#include "ERPSourceDataQueries.h"
#include "datasets/kwDBTablesDataSource.h"

#include <QSize>
#include <QTimer>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class TDatasetFieldDetailListKW;
class TDBGridKW;
class TDBNavigatorKW;
class TQBEControllerKW;

class TfrmERPSourceDataBrowse : public QWidget
{
public:
    explicit TfrmERPSourceDataBrowse(QWidget* AParent = nullptr);
    ~TfrmERPSourceDataBrowse() override;

    // Opens the table; false with the reason in AErrorMsg (the stored record limit is then reset to 2500).
    bool Init(const QString& ATableName, const QString& ASQLTableName, QString& AErrorMsg, TDD_TableType ADD_TableType);

    TERPSourceDataQueryBase* Query() const { return FERPSourceDataQuery.get(); }
    TDD_TableType DD_TableType() const { return FDD_TableType; }

    void btnShowDetailClick();
    void btnExportClick();
    void butERPSourceQryRecLimitChangeClick();
    void mnuSAPPool_ShowBlobDataLengthClick();
    void mnuSAPPool_ExportVarDataClick();
    void mnuSAPPool_ExportBlobDataClick();
    void TimerDetailTimer();
    // Whether the detail pages wait for a rebuild (a height change of the panel).
    bool DetailRebuildPending() const { return FDetailRebuild; }

    QToolButton* btnShowDetail = nullptr;
    TQBEControllerKW* qbeController = nullptr;
    TDBGridKW* dbGrid = nullptr;
    QSplitter* splDetail = nullptr;
    QWidget* pnlDetail = nullptr;
    QTabWidget* pcDetails = nullptr;
    QLabel* lblSAPPoolBlobLenCap = nullptr;
    QLabel* lblSAPPoolShowBlobSize = nullptr;
    QLabel* lblERPSourceQryRecInfo = nullptr;
    QLabel* lblERPSourceQryRecLimitInfo = nullptr;
    QPushButton* butERPSourceQryRecLimitChange = nullptr;
    TDBNavigatorKW* dbNav = nullptr;
    QPushButton* btnExport = nullptr;
    QMenu* mnuSAPPool_Grid = nullptr;
    QAction* mnuSAPPool_ShowBlobDataLength = nullptr;
    QAction* mnuSAPPool_ExportVarData = nullptr;
    QAction* mnuSAPPool_ExportBlobData = nullptr;
    QTimer TimerDetail;

    TQBEDataSetKW qbeShow;
    TDataSourceQBEKW dsQBE;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void QueryAfterOpen();
    void QueryAfterScroll();
    void pnlDetailResize(const QSize& ANewSize);
    void BuildDetails();
    TERPSourceDataQuerySAPPool* PoolQuery() const;

    std::unique_ptr<TERPSourceDataQueryBase> FERPSourceDataQuery;
    TDD_TableType FDD_TableType = TDD_TableType::dd_tabletype_Transp;
    std::unique_ptr<TDatasetFieldDetailListKW> FDetailFields;
    QSize FDetailSize;
    bool FDetailRebuild = false;
};
