#pragma once
// How grids and forms ask any of the framework's datasets about sorting and about taking part in a form's
// post or cancel, without knowing the dataset's class.
//
// A dataset takes part by deriving from IDataSetHelperIntfKW beside its dataset base; TDataSetHelperKW
// finds the interface by a cast, so a dataset that does not derive from it simply does not sort.
//
// Sort texts list field names separated by ";", each optionally followed by " ASC" or " DESC":
// "NAME DESC;ID". Names are compared without regard to case.
#include "db/DataSet.h"

#include <QChar>
#include <QString>

// The framework's own dataset base: no state or operations yet, the common ancestor of its datasets.
class TDataSetExtKW : public db::DataSet
{
};

class IDataSetHelperIntfKW
{
public:
    virtual ~IDataSetHelperIntfKW() = default;
    // Whether the user may re-sort the dataset (a click on a grid title).
    virtual bool CanSort() = 0;
    // Whether AField is part of the current sort text; if so its direction and its place (0 for the first).
    virtual bool GetSortInfo(const db::Field& AField, bool& ADescending, int& APosition) = 0;
    // Makes ASortText the sort order and re-sorts.
    virtual void SetSortOrder(const QString& ASortText) = 0;
    // Whether a form that closes or posts should post or cancel this dataset.
    virtual bool PostWithForm() = 0;
};

class TDataSetHelperKW
{
public:
    // Raises ESchemabankError when the dataset does not implement the interface.
    static IDataSetHelperIntfKW& GetHelperIntf(db::DataSet& ADataSet);
    // False for a dataset without the interface.
    static bool CanSort(db::DataSet& ADataSet);
    static QChar SortFieldSeparator(const db::DataSet* ADataSet = nullptr);
    // Both raise through GetHelperIntf for a dataset without the interface.
    static bool GetSortInfo(db::DataSet& ADataSet, const db::Field& AField, bool& ADescending, int& APosition);
    static void SetSortOrder(db::DataSet& ADataSet, const QString& ASortText);
    // False for a dataset without the interface.
    static bool PostWithForm(db::DataSet& ADataSet);

    // Entries made empty by trimming are skipped without being counted, so ";; A ;B" puts B at 1.
    static bool FindFieldInSortText(const db::DataSet* ADataSet, const db::Field& AField, const QString& ASortText,
                                    int& APosition, bool& ADescending);
    // The AIndex-th entry (from 0), upper case, without its direction; empty when there is none. Unlike
    // FindFieldInSortText, an entry that is blank ends the list.
    static void GetSortTextField(const db::DataSet* ADataSet, int AIndex, const QString& ASortText,
                                 QString& AFieldName, bool& ADescending);
    // In edit, insert or set-key state and taking part in a form's post.
    static bool IsModifiedForPost(db::DataSet& ADataSet);
};
