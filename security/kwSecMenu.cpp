/*
 * Turns the logged-in user's rights into what forms and menus offer. Both halves resolve an area
 * text through the security bank, ask its user object for the right set, and take the Info right
 * as leave to see something. A form controller needs its bank and area before Loaded makes its
 * check. The menu first pairs its actions with items, then records each action's own state, then
 * lays the rights over that record, so rights can be applied again after another login without
 * earlier results adding up.
 */
#include "kwSecMenu.h"

#include "kwSecSchemabank.h"
#include "kwSecUsers.h"

#include "utils/kwError.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

TSecRightSetKW RightsFor(TSecuritySchemabankKW* ABank, const QString& AArea)
{
    // Callers can test for a right without checking bank, login or user first, since each of these
    // missing gives the empty set.
    if (!ABank || !ABank->UserLoggedIn() || !ABank->ProdUser())
        return {};
    return ABank->ProdUser()->SecAreaRights(ABank->StrToSecArea(AArea));
}

} // namespace

// ---- Form controller --------------------------------------------------------------------------------

TSecurityFormControllerKW::TSecurityFormControllerKW(QObject* AOwner) : QObject(AOwner) {}

TSecuritySchemabankKW* TSecurityFormControllerKW::Schemabank() const
{
    // Null once the bank is destroyed, as the QPointer clears itself; callers must test the
    // result.
    return dynamic_cast<TSecuritySchemabankKW*>(FSchemabank.data());
}

bool TSecurityFormControllerKW::SetSchemabank(TSchemabankKW* ASchemabank)
{
    // Null is refused too, and a refusal leaves the bank set earlier in place.
    if (!dynamic_cast<TSecuritySchemabankKW*>(ASchemabank))
        return false;
    FSchemabank = ASchemabank;
    return true;
}

TSecRightSetKW TSecurityFormControllerKW::Rights() const
{
    return RightsFor(Schemabank(), SecurityArea());
}

const TSecAreaTypeClassKW* TSecurityFormControllerKW::SecArea() const
{
    return Schemabank() ? Schemabank()->StrToSecArea(SecurityArea()) : nullptr;
}

void TSecurityFormControllerKW::SetSecArea(const TSecAreaTypeClassKW* AArea)
{
    FSecurityArea = Schemabank() ? Schemabank()->SecAreaToStr(AArea) : QString();
}

void TSecurityFormControllerKW::Loaded()
{
    if (OnBeforeFormShow) {
        OnBeforeFormShow(this);
        return;
    }
    // An owner embedded in another widget is no window and passes without the check.
    auto* owner = qobject_cast<QWidget*>(parent());
    if (owner && owner->isWindow() && !Rights().Contains(TSecRightKW::secRightInfo))
        SchemabankError(QStringLiteral("You have not enough rights to show this form."));
}

void SecInstallFormControllerFactory()
{
    TSecurityFormControllerFactoryKW f;
    f.Create = [](TSchemabankKW* ABank) -> std::unique_ptr<ISecurityFormControllerKW> {
        auto c = std::make_unique<TSecurityFormControllerKW>();
        if (!c->SetSchemabank(ABank))
            return nullptr;
        return c;
    };
    f.AreaText = [](TSchemabankKW* ABank, const TSecAreaTypeClassKW* AArea) {
        auto* bank = dynamic_cast<TSecuritySchemabankKW*>(ABank);
        return bank ? bank->SecAreaToStr(AArea) : QString();
    };
    SetSecurityFormControllerFactoryKW(std::move(f));
}

// ---- Menu items -------------------------------------------------------------------------------------

TSecRightSetKW TSecurityItemKW::Rights() const
{
    return RightsFor(Schemabank, SecurityArea());
}

const TSecAreaTypeClassKW* TSecurityItemKW::SecurityAreaTypeClass() const
{
    return Schemabank ? Schemabank->StrToSecArea(SecurityArea()) : nullptr;
}

void TSecurityItemKW::Assign(const TSecurityItemKW& ASource)
{
    FSecurityArea = ASource.FSecurityArea;
    Schemabank = ASource.Schemabank;
    MenuItem = ASource.MenuItem;
    MenuVisible = ASource.MenuVisible;
}

// ---- Menu -------------------------------------------------------------------------------------------

void TSecurityMenuKW::Loaded()
{
    // Runs before the rebuild, so actions added by the handler get their items in the same pass.
    if (OnAfterLoaded)
        OnAfterLoaded(this);
    RebuildSecurityItems();
    for (auto& item : FItems)
        if (item->MenuItem) {
            // Has to be read before rights touch the action; otherwise an item disabled for one
            // user would count as disabled by itself and stay so for the next.
            item->OrgItemVisible = item->MenuItem->isVisible();
            item->OrgItemEnabled = item->MenuItem->isEnabled();
        }
    ApplySecurityRights();
}

// Goes depth first, a menu before its entries. An action already known keeps its area, bank and
// recorded state; a new one starts with the defaults.
void TSecurityMenuKW::Walk(const QList<QAction*>& AActions, std::vector<std::unique_ptr<TSecurityItemKW>>& AOld)
{
    for (QAction* a : AActions) {
        auto item = std::make_unique<TSecurityItemKW>();
        for (const auto& old : AOld)
            if (old && old->MenuItem == a) {
                *item = *old;
                break;
            }
        item->MenuItem = a;
        FItems.push_back(std::move(item));
        if (a->menu())
            Walk(a->menu()->actions(), AOld);
    }
}

void TSecurityMenuKW::RebuildSecurityItems()
{
    // The old items live until the walk has copied from them, then go, so pointers got from
    // GetSecItemByMenuItem earlier no longer hold.
    std::vector<std::unique_ptr<TSecurityItemKW>> old;
    old.swap(FItems);
    Walk(actions(), old);
}

TSecurityItemKW* TSecurityMenuKW::GetSecItemByMenuItem(QAction* AMnuItems) const
{
    for (const auto& item : FItems)
        if (item->MenuItem == AMnuItems)
            return item.get();
    return nullptr;
}

bool TSecurityMenuKW::AnyChildAllowed(QAction* AAction) const
{
    if (!AAction->menu())
        return false;
    for (QAction* child : AAction->menu()->actions()) {
        const TSecurityItemKW* item = GetSecItemByMenuItem(child);
        if ((item && item->Rights().Contains(TSecRightKW::secRightInfo)) || AnyChildAllowed(child))
            return true;
    }
    return false;
}

void TSecurityMenuKW::ApplySecurityRights()
{
    for (const auto& item : FItems) {
        if (!item->MenuItem)
            continue;
        bool allowed = item->Rights().Contains(TSecRightKW::secRightInfo);
        // A submenu stays reachable while some entry at any depth is allowed, and an item without
        // an area is not restricted.
        if (!allowed)
            allowed = item->SecurityArea().isEmpty() || AnyChildAllowed(item->MenuItem);
        item->MenuItem->setEnabled(allowed && item->OrgItemEnabled);
        // A refused item with MenuVisible set shows greyed, without it disappears; one hidden by
        // its own state stays hidden whatever the rights.
        item->MenuItem->setVisible(item->OrgItemVisible && (allowed || item->MenuVisible));
    }
    RefreshMenu(this);
}
