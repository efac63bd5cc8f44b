#pragma once
// Helpers for tests of datasets: a log of the editing events, and a grid shown over a dataset.
// Include only from tests that link the widgets.
#include "db/DataSet.h"
#include "db/DataSetTableModel.h"
#include "db/DataSource.h"

#include <QApplication>
#include <QStringList>
#include <QTableView>
#include <iterator>

namespace talvex::test {

// From now on the name of every insert, edit, post, cancel, delete, scroll and new-record event of
// ADataSet is appended to ALog.
inline void RecordEditEvents(db::DataSet& ADataSet, QStringList& ALog)
{
    static const char* const names[] = {"BeforeInsert", "AfterInsert", "BeforeEdit",   "AfterEdit",   "BeforePost",
                                        "AfterPost",    "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete",
                                        "BeforeScroll", "AfterScroll", "OnNewRecord"};
    static db::DataSet::Event db::DataSet::* const members[] = {
        &db::DataSet::BeforeInsert, &db::DataSet::AfterInsert,  &db::DataSet::BeforeEdit,  &db::DataSet::AfterEdit,
        &db::DataSet::BeforePost,   &db::DataSet::AfterPost,    &db::DataSet::BeforeCancel, &db::DataSet::AfterCancel,
        &db::DataSet::BeforeDelete, &db::DataSet::AfterDelete,  &db::DataSet::BeforeScroll, &db::DataSet::AfterScroll,
        &db::DataSet::OnNewRecord};
    static_assert(std::size(names) == std::size(members));
    for (std::size_t i = 0; i < std::size(names); ++i)
        ADataSet.*members[i] = [&ALog, name = names[i]](db::DataSet&) { ALog << QString::fromLatin1(name); };
}

// A QTableView shown over a dataset, with every row of its model fetched and painted.
class GridOver
{
public:
    explicit GridOver(db::DataSet& ADataSet)
    {
        Source.SetDataSet(&ADataSet);
        Model.SetDataSource(&Source);
        View.setModel(&Model);
        View.resize(400, 200);
        View.show();
        while (Model.canFetchMore({}))
            Model.fetchMore({});
        QApplication::processEvents();
    }

    db::DataSource Source;
    db::DataSetTableModel Model;
    QTableView View;
};

} // namespace talvex::test
