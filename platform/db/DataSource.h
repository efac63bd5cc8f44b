#pragma once
// Data sources and data links: how data-aware controls follow a dataset.
//
// A DataSource stands between one dataset and any number of data links (one per control). The dataset
// tells its sources what happened (DataEvent); each source passes it on to its links as calls of the
// link's virtual methods and fires its own OnStateChange/OnDataChange/OnUpdateData:
//   state change       -> ActiveChanged (opened/closed, source enabled/disabled), EditingChanged,
//                         then the source's OnStateChange
//   field change       -> RecordChanged(field)                            + OnDataChange(field)
//   record change      -> RecordChanged(nullptr)                          + OnDataChange(nullptr)
//   data set change    -> DataSetChanged (default: RecordChanged(nullptr)) + OnDataChange(nullptr)
//   scroll             -> DataSetScrolled(distance) (default: DataSetChanged) + OnDataChange(nullptr)
//   layout change      -> LayoutChanged (default: DataSetChanged)         + OnDataChange(nullptr)
//   update record      -> UpdateData (controls write pending input)       + OnUpdateData
// Replacing the dataset shows the links the old one closing before the new one opens. A disabled source
// (Enabled false) shows its links an inactive dataset. AutoEdit (default true) lets
// a control put a browsing dataset into edit state when the user starts typing (DataLink::Edit).
// Links, sources and datasets unhook themselves from each other when destroyed, in any order.
#include "db/DataSet.h"

#include <functional>
#include <vector>

namespace db {

class DataLink;

class DataSource
{
public:
    DataSource() = default;
    explicit DataSource(DataSet* dataSet) { SetDataSet(dataSet); }
    virtual ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    DataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(DataSet* dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit = true;
    // The dataset's state as the links see it: Inactive while disabled or without a dataset.
    DataSetState State() const { return FState; }
    void Edit(); // AutoEdit and browsing: the dataset's Edit

    std::function<void(DataSource&)> OnStateChange;
    std::function<void(DataSource&, Field*)> OnDataChange;
    std::function<void(DataSource&)> OnUpdateData;

private:
    friend class DataSet;
    friend class DataLink;
    void Notify(DataEvent event, Field* field, int info);
    void UpdateState();
    void AddLink(DataLink* link) { FLinks.push_back(link); }
    void RemoveLink(DataLink* link);

    DataSet* FDataSet = nullptr;
    bool FEnabled = true;
    DataSetState FState = DataSetState::Inactive;
    std::vector<DataLink*> FLinks;
};

class DataLink
{
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    DataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(DataSource* source);
    DataSet* GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    // Asks the source to edit (AutoEdit); true when the dataset is now being edited.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance);
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(Field*) {}
    virtual void UpdateData() {}

private:
    friend class DataSource;
    void UpdateState();

    DataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
};

// The link of a control that shows one field: it finds the field by name whenever the dataset opens or
// its layout changes, and tells the control when that field's value changed, when editing starts or
// ends, and when it must write its pending input (Modified) into the field.
class FieldDataLink : public DataLink
{
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);
    Field* GetField() const { return FField; }
    bool CanModify() const { return !ReadOnly() && FField && FField->CanModify(); }
    bool Modified() const { return FModified; }
    void SetModified() { FModified = true; } // the control holds input not yet written to the field
    void Reset();                            // drops the control's input and shows the field again

    std::function<void()> OnActiveChange, OnEditingChange, OnDataChange, OnUpdateData;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(Field* field) override;
    void UpdateData() override;

private:
    void UpdateField();

    QString FFieldName;
    Field* FField = nullptr;
    bool FModified = false;
};

} // namespace db
