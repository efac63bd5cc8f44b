#pragma once
// How the model overview and the detail windows open other windows: the action module (or the program)
// installs these openers; an opener left empty does nothing, so the windows also work alone (tests,
// screenshots). The names are those of the action module's operations.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TBrowseHooksKW
{
    std::function<void(const QString& ATableName, const QString& AFieldName)> TableDetailsShow;
    std::function<void(const QString& AViewTypeCode, const QString& AViewName)> ViewDetailsShow;
    std::function<void(const QString& ADomainName)> ShowDomainOnFormSelect;
    std::function<void(const QString& ADomainName)> SearchTblsWithDomainOnFormSelect;
    std::function<void(const QString& ADataElementName)> SearchTblsWithDataElementOnFormSelect;
    std::function<void(const QString& ATableName)> TableRelationShow;
    std::function<void(const QString& ATableName)> TableRelationShowSyncIfExist;
    std::function<void(const QString& ATableName, const QString& APhysicalName, const QString& ATableTypeCode)>
        ERPSourceDataShow;
    std::function<void(const QString& ATableName, const QString& APhysicalName, const QString& ATableTypeCode)>
        CreateSQLScriptsForTableShow;
    std::function<void(const QString& ATableName, const QString& APhysicalName, const QString& ATableTypeCode)>
        TablePropExportForTableShow;
    std::function<void(int ATreeID, const QString& ATableName)> ERPHierarchyShowByTableName;
    std::function<void(int ATreeID, const QString& AViewTypeCode, const QString& AViewName)> ERPHierarchyShowByViewName;
    std::function<void()> ERPHierarchyShow;
    // The source-data batch export of the named tables (with its properties dialog and progress).
    std::function<void(const QStringList& ATableNames)> ExportSourceData;
    // Refreshes the main window's action states; ASender is the window whose state changed.
    std::function<void(QWidget* ASender)> UpdateFMainMenuItems;
};

// The process's openers.
TBrowseHooksKW& BrowseHooks();
// The short product name used in the browser's messages.
QString BrowseShortProductName();
