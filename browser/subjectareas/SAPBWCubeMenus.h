#pragma once
// The two sub-menus of a popup that add the star or snowflake model around an SAP BW fact table to the open
// subject area: the logical one for a logical fact table, the physical one for a fact table, three levels
// each. The application hierarchy and the Model Overview share them; each hands the chosen model's table list
// to the subject-area window its own way.
//
//     TSAPBWCubeMenusKW cubes(popup, [this](TDD_SAPBWTable_FactAddMode m) { AddFactTables(m); });
//     cubes.Insert(popup, before);
//     cubes.ShowFor(type, "/BI0/F0SD_C01", "Sales");   // on each opening, after Hide()
#include "TalvexObj.h"

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QObject;

class TSAPBWCubeMenusKW
{
public:
    using TChooseProc = std::function<void(TDD_SAPBWTable_FactAddMode AMode)>;
    // The sub-menus belong to AOwner (a popup that may clear its items without freeing them).
    TSAPBWCubeMenusKW(QMenu& AOwner, TChooseProc AOnChoose);

    // Adds both sub-menus to APopup before ABefore (at its end when null).
    void Insert(QMenu& APopup, QAction* ABefore = nullptr);
    void Hide();
    // Shows the sub-menu of ATableType, if it is a fact table, titled with the table and the subject area.
    void ShowFor(TDD_TableType ATableType, const QString& ATableName, const QString& ASubjectArea);

    // The table type stored for a repository table (a transparent table when it is not found).
    static TDD_TableType StoredTableType(const QString& ATableName);
    // The tables of the chosen model around the fact table ATableName.
    static std::unique_ptr<TDD_TableList> FactTables(const QString& ATableName, TDD_SAPBWTable_FactAddMode AMode);

    QMenu* Logical;
    QMenu* Physical;
};
