/*
 * Connects the action module and the browse windows through stored functions. The factories
 * registered first let the action module make a window from its class name. The functions in
 * AActions.Hooks then fill and steer such windows, which they receive as plain QWidget pointers
 * and cast back. The hierarchy's subject-area hooks look up the first open subject-area window at
 * each call, while BrowseHooks carries requests from the windows back to the action module.
 * Several of these functions keep the address of AActions, so it has to exist for as long as they
 * can be called.
 */
#include "BrowseWindowsRegister.h"

#include "../actions/dmTalvexActions.h"
#include "../details/BrowseHooks.h"
#include "../details/fTableDetail.h"
#include "../details/fViewDetail.h"
#include "../hierarchy/fERPHierarchy.h"
#include "TalvexObj.h"
#include "TalvexViewObj.h"
#include "../relationships/fTableRelationships.h"
#include "../subjectareas/fSubjectAreas.h"
#include "dmTalvex.h"
#include "fSelect.h"
#include "application/kwDialogUtils.h"

void RegisterBrowseWindows(TdmFrmTalvexActions& AActions)
{
    // The factory runs when a window is made, not at registration: dmFrmTalvex must exist by then,
    // and the window takes the language that is current at that moment.
    AActions.RegisterFormClass(QStringLiteral("TfrmSelect"), {[] {
                                   return std::make_unique<TfrmSelect>(dmFrmTalvex->msTalvex(), TBrowseLanguageKW::Current());
                               },
                                                              TFormKindKW::fkMDIChild, false});
    AActions.RegisterFormClass(QStringLiteral("TfrmTableDetail"),
                               {[] { return std::make_unique<TfrmTableDetail>(); }, TFormKindKW::fkMDIChild, false});
    AActions.RegisterFormClass(QStringLiteral("TfrmViewDetail"),
                               {[] { return std::make_unique<TfrmViewDetail>(); }, TFormKindKW::fkMDIChild, false});
    RegisterTableRelationshipsWindow(AActions);

    // At most one subject-area window; it sits beside the window that opened it.
    AActions.RegisterFormClass(QStringLiteral("TfrmSubjectAreas"),
                               {[] { return std::make_unique<TfrmSubjectAreas>(); }, TFormKindKW::fkMDIChild, true});
    // The cast gives null for a window of another class and for a null pointer, so the call then
    // does nothing. S_ShowErrors encloses the call to Init.
    AActions.Hooks.InitSubjectAreas = [](QWidget* AWindow, int ASubjectAreaID) {
        if (auto* w = dynamic_cast<TfrmSubjectAreas*>(AWindow))
            S_ShowErrors([&] { w->Init(ASubjectAreaID, true); });
    };
    // The windows that hand tables to the open subject-area window reach it through these.
    AActions.Hooks.SubjectAreaDesc = [](QWidget* AWindow) {
        const auto* w = dynamic_cast<TfrmSubjectAreas*>(AWindow);
        return w ? w->SubjectAreaChooserText() : QString();
    };
    // The window takes names, not table objects, so the names are collected first and nothing of
    // ATables has to outlive the call.
    AActions.Hooks.AddAllTablesFromEntityObjList = [](QWidget* AWindow, const TV_DD_TableList& ATables) {
        if (auto* w = dynamic_cast<TfrmSubjectAreas*>(AWindow)) {
            QStringList names;
            for (int i = 0; i < ATables.Count(); ++i)
                names << static_cast<TV_DD_Table*>(ATables.GetEntityObj(i))->DD_TABLENAME();
            S_ShowErrors([&] { w->AddAllTablesFromEntityObjList(names); });
        }
    };
    TERPHierarchySubjectAreaHooksKW& tree = TfrmERPHierarchy::SubjectAreaHooks();
    tree.SubjectAreaDesc = []() -> std::optional<QString> {
        const TfrmSubjectAreas* w = TfrmSubjectAreas::FirstOpen();
        if (!w)
            return std::nullopt;
        // The two results differ on purpose: nullopt means that no subject-area window is open,
        // "?" that one is open but has no description yet.
        return w->SubjectAreaDesc().isEmpty() ? QStringLiteral("?") : w->SubjectAreaDesc();
    };
    tree.AddFromDDTree = [](TDBTreeKW& ATree, THierarchyAddModeKW AMode) {
        // The modes are converted by number in the cast below. The build stops if addOnlyViews
        // differs between the two enums; a change to the other enumerators has to be made in both
        // by hand.
        static_assert(int(THierarchyAddModeKW::addOnlyViews) == int(TAddFromTreeNodeMode::addOnlyViews));
        if (TfrmSubjectAreas* w = TfrmSubjectAreas::FirstOpen())
            S_ShowErrors([&] { w->AddFromDDTree(&ATree, TAddFromTreeNodeMode(int(AMode))); });
    };
    tree.AddAllTablesFromEntityObjList = [](const TDD_TableList& ATables) {
        if (TfrmSubjectAreas* w = TfrmSubjectAreas::FirstOpen()) {
            QStringList names;
            for (int i = 0; i < ATables.Count(); ++i)
                names << static_cast<TDD_Table*>(ATables.GetEntityObj(i))->DD_TABLENAME();
            S_ShowErrors([&] { w->AddAllTablesFromEntityObjList(names); });
        }
    };

    TdmFrmTalvexActions* actions = &AActions;
    // The table is read before a window is created, so an unknown name ends in a message and a
    // null result and leaves no empty window behind.
    AActions.Hooks.NewTableDetail = [actions](const QString& ATableName) -> QWidget* {
        const TDetailLanguageKW lang = TDetailLanguageKW::Current();
        std::unique_ptr<TTableDetailKW> table = TTableDetailKW::Read(ATableName, lang);
        if (!table) {
            S_EBox(QStringLiteral("Table: ") + ATableName + QStringLiteral(" not found!") + QStringLiteral("\r\n") +
                   QStringLiteral("Cannot show Details."));
            return nullptr;
        }
        // The static_cast relies on the factory registered above under the same name. If the name
        // or the class changes, both places must change together.
        auto* w = static_cast<TfrmTableDetail*>(actions->CreateAndPlaceMDIChild(QStringLiteral("TfrmTableDetail")));
        // Ownership of the table passes to the window here. Fitting comes afterwards, because the
        // window has its content only from this call on.
        w->InitWithV_Table(std::move(table), lang);
        actions->FitMDIChildToContent(w);
        return w;
    };
    AActions.Hooks.NewViewDetail = [actions](const QString& AViewTypeCode, const QString& AViewName) -> QWidget* {
        std::unique_ptr<TViewDetailKW> view = TViewDetailKW::Read(AViewTypeCode, AViewName, TDetailLanguageKW::Current());
        if (!view) {
            S_EBox(QStringLiteral("View: ") + AViewName + QStringLiteral(" not found!") + QStringLiteral("\r\n") +
                   QStringLiteral("Cannot show Details."));
            return nullptr;
        }
        auto* w = static_cast<TfrmViewDetail*>(actions->CreateAndPlaceMDIChild(QStringLiteral("TfrmViewDetail")));
        w->InitWithV_View(std::move(view));
        actions->FitMDIChildToContent(w);
        return w;
    };
    AActions.Hooks.SelectTableDetailField = [](QWidget* AWindow, const QString& AFieldName) {
        if (auto* w = dynamic_cast<TfrmTableDetail*>(AWindow))
            w->SetCurrentFieldByCaption(AFieldName);
    };
    AActions.Hooks.SearchOnFormSelect = [](QWidget* AOverview, int AKind, const QString& AName) {
        auto* w = dynamic_cast<TfrmSelect*>(AOverview);
        if (!w)
            return;
        // Kinds 1 and 2 start a table search by domain or by data element, 3 and 4 both show the
        // domain itself, and other numbers are ignored.
        switch (AKind) {
        case 1: w->SearchTblsUsingDomain(AName); break;
        case 2: w->SearchTblsUsingDataElement(AName); break;
        case 3:
        case 4: w->ShowDomain(AName); break;
        default: break;
        }
    };

    // From here on the direction is reversed: a window calls a hook and the action module acts.
    // The lambdas hold the pointer by value, since the local variable is gone when they run.
    TBrowseHooksKW& hooks = BrowseHooks();
    hooks.TableDetailsShow = [actions](const QString& t, const QString& f) { actions->TableDetailsShow(t, f); };
    hooks.ViewDetailsShow = [actions](const QString& t, const QString& n) { actions->ViewDetailsShow(t, n); };
    hooks.ShowDomainOnFormSelect = [actions](const QString& d) { actions->ShowDomainOnFormSelect(d); };
    hooks.SearchTblsWithDomainOnFormSelect = [actions](const QString& d) { actions->SearchTblsWithDomainOnFormSelect(d); };
    hooks.SearchTblsWithDataElementOnFormSelect = [actions](const QString& d) {
        actions->SearchTblsWithDataElementOnFormSelect(d);
    };
    hooks.TableRelationShow = [actions](const QString& t) { actions->TableRelationShow(t); };
    hooks.TableRelationShowSyncIfExist = [actions](const QString& t) { actions->TableRelationShowSyncIfExist(t); };
    hooks.ERPHierarchyShow = [actions] { actions->ERPHierarchyShow(); };
    hooks.UpdateFMainMenuItems = [actions](QWidget* ASender) { actions->UpdateFMainMenuItems(ASender); };
}
