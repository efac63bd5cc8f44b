#pragma once
// The base form of the framework: it can be embedded in another widget, and when it closes it offers to
// save, post or cancel the unsaved changes of the datasets it owns.
#include "dataaware/kwDatasetHelper.h"

#include <QDialog>
#include <functional>

// What the form needs of a dataset it owns (any QObject below the form that implements this): whether it
// holds changes that a closing form posts, and posting or cancelling them.
class IFormDataSetKW
{
public:
    virtual ~IFormDataSetKW() = default;
    virtual bool IsModifiedForPost() const = 0;
    virtual void Post() = 0;
    virtual void Cancel() = 0;
};

// A dataset of the data kit taking part in the save prompt of the form it is created below. It answers
// through TDataSetHelperKW, so only datasets that post with their form count (an in-memory dataset does not).
class TFormDataSetLinkKW : public QObject, public IFormDataSetKW
{
public:
    TFormDataSetLinkKW(db::DataSet& ADataSet, QObject* AOwner) : QObject(AOwner), FDataSet(ADataSet) {}

    db::DataSet& DataSet() const { return FDataSet; }
    bool IsModifiedForPost() const override { return TDataSetHelperKW::IsModifiedForPost(FDataSet); }
    void Post() override { FDataSet.Post(); }
    void Cancel() override { FDataSet.Cancel(); }

private:
    db::DataSet& FDataSet;
};

// Cuts every connection from the window's descendants (its controls, their models and selection models) to
// the window. A window's destructor calls it first: what the controls emit while they are torn down (a grid
// let go of its data, a list or page emptied) would otherwise reach the handlers of a window half gone,
// which read its lists or run SQL on a connection that may have been opened on another database since.
void S_DisconnectFromDescendants(QObject& AWindow);

enum class TAlignKW { alNone, alClient };

class TFormBaseKW : public QDialog
{
public:
    explicit TFormBaseKW(QWidget* parent = nullptr);

    // The form's own close-query handler; when assigned, its answer alone decides.
    std::function<bool()> OnCloseQuery;

    void InitEmbedded(QWidget* AParent) { InitEmbeddedEx(AParent, TAlignKW::alClient, true); }
    // Makes the form a borderless part of AParent; alClient fills AParent through its layout.
    void InitEmbeddedEx(QWidget* AParent, TAlignKW AAlign, bool AVisible);

    virtual bool CloseQuery();
    // With ogPostTableAndQueryOnFormClose: asks once whether to save the changes of the owned datasets,
    // then posts (Yes) or cancels (No) every modified one; Cancel keeps the form open and every change.
    virtual bool FormCanClose();
    void PostDataSets();
    void CancelDataSets();

    // Closing ends here, from the window frame, Escape or a button alike; CloseQuery can refuse it.
    void done(int r) override;

private:
    QList<IFormDataSetKW*> ModifiedDataSets() const;
};
