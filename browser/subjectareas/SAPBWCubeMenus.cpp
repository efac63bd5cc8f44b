/*
 * Builds two hidden sub-menus, puts them into a popup and reveals the one that fits the table the
 * popup was opened on. Choosing an entry passes its add mode to the callback given at
 * construction; the callback can then have FactTables turn that mode and a table name into the
 * list of tables to add. The two static methods read the repository themselves and use nothing of
 * the menus.
 */
#include "SAPBWCubeMenus.h"

#include "entities/kwDBObjSQLHelperRoutines.h"

#include <QMenu>

namespace {

// Entry i carries the mode AFirst + i, so the enumerators of one model must be consecutive and in
// the order of ALevels. The third entry, i = 2, is named with the suffix "_L3" and reports the
// mode two after AFirst.
QMenu* CubeMenu(QMenu& AOwner, const char* AName, const QStringList& ALevels, TDD_SAPBWTable_FactAddMode AFirst,
                const TSAPBWCubeMenusKW::TChooseProc& AOnChoose)
{
    auto* menu = new QMenu(&AOwner);
    menu->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Menu"));
    menu->menuAction()->setObjectName(QString::fromLatin1(AName));
    for (int i = 0; i < ALevels.size(); ++i) {
        QAction* a = menu->addAction(ALevels[i]);
        a->setObjectName(QString::fromLatin1(AName) + QStringLiteral("_L") + QString::number(i + 1));
        QObject::connect(a, &QAction::triggered, menu,
                         [AOnChoose, mode = TDD_SAPBWTable_FactAddMode(int(AFirst) + i)] { AOnChoose(mode); });
    }
    // A sub-menu starts hidden and appears only once ShowFor has given it a title.
    menu->menuAction()->setVisible(false);
    return menu;
}

QString Quoted(const QString& AText)
{
    return u'\'' + AText + u'\'';
}

} // namespace

TSAPBWCubeMenusKW::TSAPBWCubeMenusKW(QMenu& AOwner, TChooseProc AOnChoose)
    : Logical(CubeMenu(AOwner, "mnuPopAddObjectSAPBWLogiFactToSubjectArea",
                       {QStringLiteral("Star Schema Logical Model"), QStringLiteral("Snowflake Logical Model"),
                        QStringLiteral("Extended Logical Snowflake")},
                       TDD_SAPBWTable_FactAddMode::dd_sapbwtable_LogiFact_add_l1, AOnChoose)),
      Physical(CubeMenu(AOwner, "mnuPopAddObjectSAPBWPhysFactToSubjectArea",
                        {QStringLiteral("Star Schema Physical Model"), QStringLiteral("Snowflake Physical Model"),
                         QStringLiteral("Extended Physical Snowflake")},
                        TDD_SAPBWTable_FactAddMode::dd_sapbwtable_PhysFact_add_l1, AOnChoose))
{
    Logical->actions()[0]->setToolTip(QStringLiteral("Edit Subject Areas"));
}

void TSAPBWCubeMenusKW::Insert(QMenu& APopup, QAction* ABefore)
{
    // Each sub-menu goes directly before ABefore, so the order in the popup is logical, physical,
    // ABefore.
    for (QMenu* m : {Logical, Physical})
        if (ABefore)
            APopup.insertMenu(ABefore, m);
        else
            APopup.addMenu(m);
}

void TSAPBWCubeMenusKW::Hide()
{
    Logical->menuAction()->setVisible(false);
    Physical->menuAction()->setVisible(false);
}

// For a type that is no fact table this returns without touching either sub-menu, so one shown
// earlier stays visible unless Hide ran first.
void TSAPBWCubeMenusKW::ShowFor(TDD_TableType ATableType, const QString& ATableName, const QString& ASubjectArea)
{
    using T = TDD_TableType;
    QMenu* menu = nullptr;
    QString format;
    if (ATableType == T::dd_tabletype_SAPBW_LogicalFact || ATableType == T::dd_tabletype_SAPBW_LogicalFactMP) {
        menu = Logical;
        format = QStringLiteral("Add SAP-BW Logical Cube %1 to Subject Area %2");
    } else if (ATableType == T::dd_tabletype_SAPBW_Fact || ATableType == T::dd_tabletype_SAPBW_FactMP) {
        menu = Physical;
        format = QStringLiteral("Add SAP-BW Physical Cube %1 to Subject Area %2");
    }
    if (!menu)
        return;
    // Both texts go into a single arg() call: a "%2" inside the table name is then kept as text
    // and not taken for the second placeholder.
    menu->setTitle(format.arg(Quoted(ATableName), Quoted(ASubjectArea)));
    menu->menuAction()->setVisible(true);
    // The visibility of the title action does not extend to the entries, so they are shown one by
    // one.
    for (QAction* a : menu->actions())
        a->setVisible(true);
}

TDD_TableType TSAPBWCubeMenusKW::StoredTableType(const QString& ATableName)
{
    TDD_Table table;
    table.SetDD_TABLENAME(ATableName);
    TEntityObjSQLHelperKW::DBReadWhereFlds(table);
    return table.Found() ? table.DD_TABLETYPE() : TDD_TableType::dd_tabletype_Transp;
}

std::unique_ptr<TDD_TableList> TSAPBWCubeMenusKW::FactTables(const QString& ATableName,
                                                             TDD_SAPBWTable_FactAddMode AMode)
{
    TDD_Table table;
    table.SetDD_TABLENAME(ATableName);
    TEntityObjSQLHelperKW::DBReadWhereFlds(table);
    return table.CreateFactAddTableList(AMode);
}
