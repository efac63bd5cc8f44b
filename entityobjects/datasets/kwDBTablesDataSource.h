#pragma once
// The data sources that the data-aware controls bind to. A data source knows a query and its
// query-by-example dataset and shows either: in data mode its DataSet is the query (a grid lists the rows),
// in QBE mode the QBE dataset (the grid lists the search rows). Only a TDataSourceQBEKW switches; a
// TDataSourceKW keeps the dataset it was given and only runs and clears the search.
//
// A window's usual pair per list:
//     TDataSourceQBEKW dsList;   dsList.SetQueryDataSet(&qry); dsList.SetQBEDataSet(&qbe);   grid, navigator
//     TDataSourceKW dsSearch;    dsSearch.SetDataSet(&qbe);                                  search fields
//     dsList.QBEStart();         // runs the query with the search rows, shows the query
//     dsList.QBEClear();         // empties the search rows, shows them (the query keeps its rows)
//
// The data source follows its own dataset through its data link: a query that opens becomes QueryDataSet
// (with its first QBE dataset) and is shown; a QBE dataset that opens becomes QBEDataSet (with its query)
// and is shown; an edit in the QBE dataset marks it Changed; when the query opens while the QBE dataset is
// shown, a switching data source goes back to data mode. QueryDataSet and QBEDataSet become null when
// their dataset is destroyed.
//
// The data-aware popup menu belongs to the user-interface kit: it registers a factory
// (SetDBPopupFactory), and a data source creates its popup through it on the first InitDBPopup.
#include "dataaware/kwMetTyp.h"
#include "datasets/kwDBTables.h"

#include "db/DataSource.h"

#include <functional>
#include <memory>

class QMenu;
class QObject;
class TDataSourceBaseKW;

// Reports the activation of the data source's dataset and every record change (a field, the record, the
// whole dataset or a scroll), with the link as sender.
class TDataLinkKW : public db::DataLink
{
public:
    using TNotifyEventKW = std::function<void(TDataLinkKW& ASender)>;

    TNotifyEventKW OnActiveChange;
    TNotifyEventKW OnRecordChange;

protected:
    void ActiveChanged() override;
    void RecordChanged(db::Field* AField) override;
};

// The data-aware popup menus ("Navigator", "QBE") of one data source.
class IDBPopupKW
{
public:
    virtual ~IDBPopupKW() = default;
    // Creates the menus for the items of AItems that the user's popup variable does not hold yet.
    virtual void InitDBPopup(TDataSourceBaseKW& ADataSource, QMenu*& AUserPopup, TDBPopupItemSetKW AItems) = 0;
    // Remembers the control that opens the popup and the items to show.
    virtual void SyncDBPopup(QObject* ASender, TDBPopupItemSetKW AItems) = 0;
};

using TDBPopupFactoryKW = std::function<std::unique_ptr<IDBPopupKW>(TDataSourceBaseKW& AOwner)>;
// Hands back the factory it replaces; without one, data sources host no popup.
TDBPopupFactoryKW SetDBPopupFactory(TDBPopupFactoryKW AFactory);

enum class TDataSourceKWDisplayMode { DataSourceKWDispData, DataSourceKWDispQBE };

class TDataSourceBaseKW : public db::DataSource, private IQBEDisplaySwitchKW
{
public:
    using TNotifyEventKW = std::function<void(TDataSourceBaseKW& ASender)>;
    using TDSModeAfterEvent = std::function<void(TDataSourceBaseKW& ASender, bool ASetQBEOnOff)>;

    TDataSourceBaseKW();
    ~TDataSourceBaseKW() override;

    TQueryKW* QueryDataSet() const { return FQueryDataSet.Get(); }
    // Also the DataSet while the data source has none.
    void SetQueryDataSet(TQueryKW* AValue);
    TQBEDataSetKW* QBEDataSet() const { return FQBEDataSet.Get(); }
    void SetQBEDataSet(TQBEDataSetKW* AValue);
    TDataSourceKWDisplayMode DisplayMode() const { return FDisplayMode; }
    // Unchanged values and data sources that may not switch leave everything as it is.
    void SetDisplayMode(TDataSourceKWDisplayMode AValue);
    bool SwitchDisplayModeAllowed() const { return FSwitchDisplayModeAllowed; }
    TDataLinkKW& DataLink() const { return *FDataLink; }
    IDBPopupKW* DBPopup() const { return FDBPopup.get(); }

    // Posts a query being edited first.
    void DisplayQBE();
    void DisplayData();
    // Runs the query with the search rows: OnBeforeQBE, [query posted and closed, data mode
    // (OnAfterQBEOnOff false), query opened], OnAfterQBE. A query that cannot open with the search opens
    // again as it was (TADxQueryKW::ReOpen) and the error is raised; the search rows stay as typed.
    void QBEStart();
    // Empties the search rows: OnClearQBE, [QBE datasets cleared, QBE mode (OnAfterQBEOnOff true)].
    void QBEClear();
    void QBEAppendRecord();
    void QBEDeleteRecord();
    void DisplaySQL(TSQLStmtFormatStyleKW AStyle);
    // False without query or when the user cancelled; a restarted query is shown.
    bool DisplayEditAndRestartSQL();
    bool IsQBEClause();
    void InitDBPopup(QMenu*& AUserPopup, TDBPopupItemSetKW APopupItems);
    void SyncDBPopup(QObject* ASender, TDBPopupItemSetKW APopupItems);

    TDSModeAfterEvent OnAfterQBEOnOff;
    TNotifyEventKW OnBeforeQBE;
    TNotifyEventKW OnAfterQBE;
    TNotifyEventKW OnClearQBE;

protected:
    void SetSwitchDisplayModeAllowed(bool AValue) { FSwitchDisplayModeAllowed = AValue; }

private:
    // A dataset pointer that becomes null when the dataset is destroyed: it is a data source without
    // links, which every dataset unhooks from itself when it goes.
    template <class T> class TDataSetRefKW : private db::DataSource
    {
    public:
        T* Get() const { return static_cast<T*>(GetDataSet()); }
        void Set(T* ADataSet) { SetDataSet(ADataSet); }
    };

    void SwitchToDataDisplay() override { SetDisplayMode(TDataSourceKWDisplayMode::DataSourceKWDispData); }
    void DataLinkActiveChange();
    void DataLinkRecordChange();

    std::unique_ptr<TDataLinkKW> FDataLink;
    std::unique_ptr<IDBPopupKW> FDBPopup;
    TDataSourceKWDisplayMode FDisplayMode = TDataSourceKWDisplayMode::DataSourceKWDispData;
    TDataSetRefKW<TQueryKW> FQueryDataSet;
    TDataSetRefKW<TQBEDataSetKW> FQBEDataSet;
    bool FSwitchDisplayModeAllowed = false;
    bool FDestroying = false;
};

// Keeps its DataSet: the data source of search fields and QBE controllers.
class TDataSourceKW : public TDataSourceBaseKW
{
};

// Switches its DataSet between the query and the QBE dataset: the data source of a list.
class TDataSourceQBEKW : public TDataSourceKW
{
public:
    TDataSourceQBEKW() { SetSwitchDisplayModeAllowed(true); }
};
