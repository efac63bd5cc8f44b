/*
 * Registers two window classes with the action module and links calls in both directions between
 * that module and the browser windows. The module reaches an open window through the hooks on
 * AActions, which recognise their window by dynamic_cast. Other windows reach the module through
 * BrowseHooks, whose openers pass their arguments on unchanged.
 */
#include "HierarchyWindowsRegister.h"

#include "actions/dmTalvexActions.h"
#include "details/BrowseHooks.h"
#include "fERPHierarchy.h"
#include "tableprops/fTablePropExport.h"

#include <QWidget>

void RegisterHierarchyWindows(TdmFrmTalvexActions& AActions)
{
    AActions.RegisterFormClass(QStringLiteral("TfrmERPHierarchy"),
                               {[] { return std::make_unique<TfrmERPHierarchy>(); }, TFormKindKW::fkMDIChild, false});
    AActions.RegisterFormClass(
        QStringLiteral("TfrmTablePropExport"),
        {[] { return std::make_unique<TfrmTablePropExport>(); }, TFormKindKW::fkMDIChild, false});

    AActions.Hooks.SelectInERPHierarchy = [](QWidget* AWindow, int ATreeID, const QString& AViewTypeCode,
                                             const QString& AName) {
        // A window of another class is left alone without an error. An empty view type code means
        // that AName is a table; otherwise code and name together identify a view.
        auto* w = dynamic_cast<TfrmERPHierarchy*>(AWindow);
        if (!w)
            return;
        if (AViewTypeCode.isEmpty())
            w->SelectTableName(ATreeID, AName);
        else
            w->SelectViewName(ATreeID, AViewTypeCode, AName);
    };
    // The table-window hook is shared with other windows of one table: ours first, then the others.
    AActions.Hooks.InitTableWindow = [next = AActions.Hooks.InitTableWindow](
                                         QWidget* AWindow, const QString& ATableName, const QString& ASQLTableName,
                                         const QString& ATableTypeCode, QString& AError) {
        // A std::exception from Init becomes false plus its text in AError, so the caller gets a
        // result instead of an exception.
        if (auto* w = dynamic_cast<TfrmTablePropExport*>(AWindow)) {
            try {
                w->Init(ATableName, ASQLTableName, ATableTypeCode);
            } catch (const std::exception& e) {
                AError = QString::fromUtf8(e.what());
                return false;
            }
            return true;
        }
        // With no earlier hook, a window of another class counts as initialised: the result is
        // true and AError stays as it was.
        return next ? next(AWindow, ATableName, ASQLTableName, ATableTypeCode, AError) : true;
    };

    // The openers below outlive this call and hold only this address, so AActions must live as
    // long as they can be called.
    TdmFrmTalvexActions* actions = &AActions;
    TBrowseHooksKW& hooks = BrowseHooks();
    hooks.ERPHierarchyShow = [actions] { actions->ERPHierarchyShow(); };
    hooks.ERPHierarchyShowByTableName = [actions](int ATreeID, const QString& ATableName) {
        actions->ERPHierarchyShowByTableName(ATreeID, ATableName);
    };
    hooks.ERPHierarchyShowByViewName = [actions](int ATreeID, const QString& AViewTypeCode, const QString& AViewName) {
        actions->ERPHierarchyShowByViewName(ATreeID, AViewTypeCode, AViewName);
    };
    hooks.TablePropExportForTableShow = [actions](const QString& ATableName, const QString& ASQLTableName,
                                                  const QString& ATableTypeCode) {
        actions->TablePropExportForTableShow(ATableName, ASQLTableName, ATableTypeCode);
    };
}
