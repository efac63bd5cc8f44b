/*
 * Passes the state and events of one dataset on to the links of attached controls. A state change
 * runs from DataSource::UpdateState to DataLink::UpdateState, which turns it into ActiveChanged
 * and EditingChanged; other events go through Notify, which drops them while the source is
 * inactive. FieldDataLink sits at the end of the path, looks up its field by name and calls the
 * control's handlers. A callback may attach or detach links, so the loops run over a copy of
 * FLinks.
 */
#include "db/DataSource.h"

#include <algorithm>

namespace db {

namespace {

bool IsEditState(DataSetState s)
{
    return s == DataSetState::Edit || s == DataSetState::Insert || s == DataSetState::SetKey;
}

} // namespace

// --- DataSource

DataSource::~DataSource()
{
    // Its own handlers belong to an owner that may be half gone; the links still hear of the end.
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    OnUpdateData = nullptr;
    SetDataSet(nullptr);
    // Detaching a link erases it from FLinks, which would upset a loop over the list itself.
    const auto links = FLinks;
    for (DataLink* link : links)
        link->SetDataSource(nullptr);
}

void DataSource::SetDataSet(DataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        // The links see the old dataset go, also when the new one is open as well: a control re-binds.
        FDataSet = nullptr;
        // Without this step a switch between two datasets in Browse would compare equal in
        // UpdateState, and a FieldDataLink would keep a field of the old one.
        UpdateState();
    }
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AddDataSource(this);
    UpdateState();
}

void DataSource::SetEnabled(bool enabled)
{
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    UpdateState();
}

void DataSource::Edit()
{
    // FState becomes Browse only when UpdateState sees a dataset on an enabled source, which is
    // why FDataSet is used without a null test.
    if (AutoEdit && FState == DataSetState::Browse)
        FDataSet->Edit();
}

void DataSource::UpdateState()
{
    const DataSetState state = FEnabled && FDataSet ? FDataSet->State() : DataSetState::Inactive;
    if (state == FState)
        return;
    FState = state;
    const auto links = FLinks;
    // A link removed by an earlier callback may be destroyed already; the lookup compares pointers
    // and skips it. One added meanwhile is not called in this round.
    for (DataLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->UpdateState();
    if (OnStateChange)
        OnStateChange(*this);
}

void DataSource::Notify(DataEvent event, Field* field, int info)
{
    // Handled before the inactive test, since this event is what brings the source out of
    // Inactive.
    if (event == DataEvent::UpdateState) {
        UpdateState();
        return;
    }
    if (FState == DataSetState::Inactive)
        return;
    const auto links = FLinks;
    for (DataLink* link : links) {
        if (std::find(FLinks.begin(), FLinks.end(), link) == FLinks.end())
            continue;
        switch (event) {
        case DataEvent::FieldChange:
            link->RecordChanged(field);
            break;
        case DataEvent::RecordChange:
            link->RecordChanged(nullptr);
            break;
        case DataEvent::DataSetChange:
            link->DataSetChanged();
            break;
        case DataEvent::DataSetScroll:
            link->DataSetScrolled(info);
            break;
        case DataEvent::LayoutChange:
            link->LayoutChanged();
            break;
        case DataEvent::UpdateRecord:
            link->UpdateData();
            break;
        case DataEvent::UpdateState:
            break;
        }
    }
    if (event == DataEvent::UpdateRecord) {
        if (OnUpdateData)
            OnUpdateData(*this);
    } else if (OnDataChange) {
        OnDataChange(*this, event == DataEvent::FieldChange ? field : nullptr);
    }
}

void DataSource::RemoveLink(DataLink* link) { std::erase(FLinks, link); }

// --- DataLink

DataLink::~DataLink()
{
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void DataLink::SetDataSource(DataSource* source)
{
    if (FDataSource == source)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = source;
    if (FDataSource)
        FDataSource->AddLink(this);
    UpdateState();
}

void DataLink::SetReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    UpdateState();
}

bool DataLink::Edit()
{
    if (!FReadOnly && FDataSource)
        FDataSource->Edit();
    // FEditing is refreshed in UpdateState once the dataset's new state has come back through the
    // source, so false tells the caller that editing did not start.
    return FEditing;
}

void DataLink::DataSetScrolled(int) { DataSetChanged(); }

void DataLink::UpdateState()
{
    const DataSetState state = FDataSource ? FDataSource->State() : DataSetState::Inactive;
    const bool active = state != DataSetState::Inactive;
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    // Read-only affects editing but not activity: in Insert state a read-only link is active with
    // FEditing false. Going from Browse to Edit calls EditingChanged alone.
    const bool editing = active && IsEditState(state) && !FReadOnly;
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

// --- FieldDataLink

void FieldDataLink::SetFieldName(const QString& name)
{
    if (FFieldName == name)
        return;
    FFieldName = name;
    UpdateField();
}

// Repeated on activation and on layout changes, so a name set before the dataset opens is resolved
// later. Input not yet written is dropped along with FModified.
void FieldDataLink::UpdateField()
{
    DataSet* ds = GetDataSet();
    FField = Active() && ds && !FFieldName.isEmpty() ? ds->FindField(FFieldName) : nullptr;
    FModified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::Reset()
{
    FModified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void FieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void FieldDataLink::LayoutChanged() { UpdateField(); }

void FieldDataLink::RecordChanged(Field* field)
{
    // Null stands for the whole record. A change to another field is ignored, so input waiting in
    // this control keeps its FModified mark.
    if (field && field != FField)
        return;
    FModified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::UpdateData()
{
    if (!FModified)
        return;
    if (FField && OnUpdateData)
        OnUpdateData();
    // Cleared after the handler, so an exception thrown there skips this line.
    FModified = false;
}

} // namespace db
