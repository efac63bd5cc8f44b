#pragma once
// The two ways a user sorts a grid, a click on a column's title and "Custom Sort..." > Ok, and the check
// that a field control on the grid's data source shows the current row afterwards. Include only from
// tests that link the user-interface kit.
#include "ScriptedDialogs.h"
#include "fields/kwDBFields.h"
#include "grids/kwDBGrids.h"
#include "grids/kwFGsort.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

namespace talvex::test {

inline void ClickGridTitle(TDBGridKW& AGrid, const QString& AField)
{
    for (int l = 0; l < AGrid.Model().columnCount(); ++l)
        if (db::Field* f = AGrid.Model().FieldOfColumn(l); f && f->FieldName() == AField) {
            QHeaderView* h = AGrid.horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(l) + 6, 6));
            QApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "the grid has no column " << AField.toStdString();
}

// "Custom Sort...": the first field not yet in the order joins it, then Ok.
inline void CustomSortOk(TDBGridKW& AGrid)
{
    ScriptedModal modal([](QDialog& d) {
        auto& dlg = static_cast<TfrmGridSortKW&>(d);
        if (QTreeWidgetItem* it = dlg.lvFields->topLevelItem(0))
            dlg.MoveItem(it);
        dlg.accept();
        return int(QDialog::Accepted);
    });
    AGrid.CustomSort();
    QApplication::processEvents();
}

// The control holds the dataset's own field of its name and shows that field's text.
inline void ExpectShowsCurrentRow(const TCustomDBFieldKW& AControl, db::DataSet& ADataSet)
{
    ASSERT_TRUE(ADataSet.Active());
    db::Field* own = ADataSet.FindField(AControl.DataField());
    ASSERT_NE(own, nullptr) << AControl.DataField().toStdString();
    EXPECT_EQ(AControl.Field(), own) << AControl.DataField().toStdString();
    EXPECT_EQ(AControl.Text(), own->AsString()) << AControl.DataField().toStdString();
}

} // namespace talvex::test
