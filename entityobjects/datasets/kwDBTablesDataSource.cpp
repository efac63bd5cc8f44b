/*
 * Lets one data source show either a query's rows or the search rows of its QBE dataset, and moves
 * between the two. An internal data link reports when the shown dataset changes state or record;
 * from that the source picks up the matching query and QBE dataset and sets its display mode.
 * Starting a search posts pending input, reopens the query and goes to the data display, while
 * clearing one leads back to the search rows. The popup menu comes from a replaceable factory
 * shared by the data sources.
 */
#include "datasets/kwDBTablesDataSource.h"

namespace {

using Mode = TDataSourceKWDisplayMode;

TDBPopupFactoryKW& DBPopupFactory()
{
    static TDBPopupFactoryKW factory;
    return factory;
}

bool IsEditState(db::DataSetState AState)
{
    return AState == db::DataSetState::Edit || AState == db::DataSetState::Insert || AState == db::DataSetState::SetKey;
}

} // namespace

// Hands back the previous factory so a caller can restore it. A data source that already has its
// popup keeps it.
TDBPopupFactoryKW SetDBPopupFactory(TDBPopupFactoryKW AFactory)
{
    return std::exchange(DBPopupFactory(), std::move(AFactory));
}

// --- TDataLinkKW

void TDataLinkKW::ActiveChanged()
{
    if (OnActiveChange)
        OnActiveChange(*this);
}

void TDataLinkKW::RecordChanged(db::Field*)
{
    if (OnRecordChange)
        OnRecordChange(*this);
}

// --- TDataSourceBaseKW

TDataSourceBaseKW::TDataSourceBaseKW() : FDataLink(std::make_unique<TDataLinkKW>())
{
    // The handlers are in place before the link is attached, so a notification raised by attaching
    // is already handled.
    FDataLink->OnActiveChange = [this](TDataLinkKW&) { DataLinkActiveChange(); };
    FDataLink->OnRecordChange = [this](TDataLinkKW&) { DataLinkRecordChange(); };
    FDataLink->SetDataSource(this);
}

TDataSourceBaseKW::~TDataSourceBaseKW()
{
    // Order matters: the flag and the cleared handlers keep the link's teardown from calling back
    // into a half-destroyed source. The withdrawal follows because the QBE dataset holds a plain
    // pointer to this object.
    FDestroying = true;
    FDataLink->OnActiveChange = nullptr;
    FDataLink->OnRecordChange = nullptr;
    FDataLink.reset();
    if (TQBEDataSetKW* qbe = QBEDataSet())
        qbe->WithdrawSwitchRequest(this);
}

void TDataSourceBaseKW::SetQueryDataSet(TQueryKW* AValue)
{
    if (AValue == QueryDataSet())
        return;
    FQueryDataSet.Set(AValue);
    // A newly set query comes into view here only if nothing is shown yet; otherwise the current
    // dataset stays.
    if (!GetDataSet())
        SetDataSet(AValue);
}

void TDataSourceBaseKW::SetQBEDataSet(TQBEDataSetKW* AValue)
{
    if (AValue == QBEDataSet())
        return;
    if (TQBEDataSetKW* old = QBEDataSet())
        old->WithdrawSwitchRequest(this);
    FQBEDataSet.Set(AValue);
    if (!GetDataSet())
        SetDataSet(AValue);
}

void TDataSourceBaseKW::SetDisplayMode(TDataSourceKWDisplayMode AValue)
{
    if (AValue == FDisplayMode || !FSwitchDisplayModeAllowed)
        return;
    // The mode is stored before the dataset changes: if that change makes DataLinkActiveChange ask
    // for the same mode again, the test above ends the recursion.
    FDisplayMode = AValue;
    const bool qbe = AValue == Mode::DataSourceKWDispQBE;
    if (qbe)
        SetDataSet(QBEDataSet());
    else
        SetDataSet(QueryDataSet());
    if (OnAfterQBEOnOff)
        OnAfterQBEOnOff(*this, qbe);
}

void TDataSourceBaseKW::DisplayQBE()
{
    if (TQueryKW* q = QueryDataSet(); q && IsEditState(q->State()))
        q->Post();
    SetDisplayMode(Mode::DataSourceKWDispQBE);
}

void TDataSourceBaseKW::DisplayData()
{
    SetDisplayMode(Mode::DataSourceKWDispData);
}

void TDataSourceBaseKW::DataLinkActiveChange()
{
    db::DataSet* ds = GetDataSet();
    if (FDestroying || !ds || !ds->Active())
        return;
    if (auto* q = dynamic_cast<TQueryKW*>(ds)) {
        SetQueryDataSet(q);
        // Both -1 (none ever attached) and 0 (all detached) drop the QBE dataset. Otherwise a
        // current one that belongs to this query is kept, and failing that the first in its list
        // is taken.
        if (q->QBEDataSetsCount() <= 0)
            SetQBEDataSet(nullptr);
        else if (!q->IsQBEDataSet(QBEDataSet()))
            SetQBEDataSet(q->QBEDataSets(0));
        DisplayData();
    } else if (auto* qbe = dynamic_cast<TQBEDataSetKW*>(ds)) {
        SetQBEDataSet(qbe);
        SetQueryDataSet(qbe->QueryDataSet());
        DisplayQBE();
    }
}

void TDataSourceBaseKW::DataLinkRecordChange()
{
    db::DataSet* ds = GetDataSet();
    TQBEDataSetKW* qbe = QBEDataSet();
    if (FDestroying || !ds || !ds->Active() || !qbe)
        return;
    if (qbe->Modified())
        qbe->SetQBEDataSetStatus(TQBEDataSetStatusKW::QBEStatus_Changed);
    // The switch is requested, not made, because this runs inside the dataset's own notification;
    // SwitchToDataDisplay follows after it.
    if (qbe->IsTimeForSwitchDisplayMode() && FSwitchDisplayModeAllowed)
        qbe->RequestSwitchToDataDisplay(this);
}

void TDataSourceBaseKW::QBEStart()
{
    if (OnBeforeQBE)
        OnBeforeQBE(*this);
    if (TQueryKW* q = QueryDataSet()) {
        if (IsEditState(q->State()))
            q->Post();
        // The search rows take their controls' pending input before the controls are switched away.
        if (TQBEDataSetKW* qbe = QBEDataSet(); qbe && qbe->Active())
            qbe->PostAllQBEInfo();
        // A start the database refuses leaves the query showing the rows it showed, the search rows as typed.
        q->ReOpen([this] { DisplayData(); }, true);
    }
    if (OnAfterQBE)
        OnAfterQBE(*this);
}

void TDataSourceBaseKW::QBEClear()
{
    if (OnClearQBE)
        OnClearQBE(*this);
    TQueryKW* q = QueryDataSet();
    if (!q)
        return;
    {
        // The inner block ends the guard before DisplayQBE, so the query's controls are enabled
        // again when the display switches.
        db::DisableControlsGuard controls(*q);
        q->QBEClear();
    }
    DisplayQBE();
}

void TDataSourceBaseKW::QBEAppendRecord()
{
    if (TQBEDataSetKW* qbe = QBEDataSet())
        qbe->Append();
}

void TDataSourceBaseKW::QBEDeleteRecord()
{
    if (TQBEDataSetKW* qbe = QBEDataSet())
        qbe->Delete();
}

void TDataSourceBaseKW::DisplaySQL(TSQLStmtFormatStyleKW AStyle)
{
    if (TQueryKW* q = QueryDataSet()) {
        db::DisableControlsGuard controls(*q);
        q->DisplaySQL(AStyle);
    }
}

bool TDataSourceBaseKW::DisplayEditAndRestartSQL()
{
    TQueryKW* q = QueryDataSet();
    if (!q || !q->DisplayEditAndRestartSQL())
        return false;
    DisplayData();
    return true;
}

bool TDataSourceBaseKW::IsQBEClause()
{
    TQueryKW* q = QueryDataSet();
    return q && q->IsQBEClause();
}

void TDataSourceBaseKW::InitDBPopup(QMenu*& AUserPopup, TDBPopupItemSetKW APopupItems)
{
    // Created on first use and then kept. With no factory set, the user's popup is left untouched.
    if (!FDBPopup && DBPopupFactory())
        FDBPopup = DBPopupFactory()(*this);
    if (FDBPopup)
        FDBPopup->InitDBPopup(*this, AUserPopup, APopupItems);
}

void TDataSourceBaseKW::SyncDBPopup(QObject* ASender, TDBPopupItemSetKW APopupItems)
{
    if (FDBPopup)
        FDBPopup->SyncDBPopup(ASender, APopupItems);
}
