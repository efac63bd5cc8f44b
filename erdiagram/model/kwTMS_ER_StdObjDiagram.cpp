// The diagram object: placing and removing controls, keeping the content consistent, display settings,
// hiding with undo and hit tests.
#include "kwTMS_ER_StdObj.h"

#include "settings/Registry.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Calls AWork(i) once for every i below ACount. Work of a few dozen items is done on the calling thread; more
// is shared out over the cores the process may run on (not over all of the machine's: more threads than
// those take turns on them and push each other's tables out of the caches), each taking the next item as it
// becomes free. The first exception a call raises is raised again once all threads have ended.
void ForEachIndex(size_t ACount, const std::function<void(size_t)>& AWork)
{
    // Fewer than two shares' worth of items is not worth starting a thread for. The division
    // rounds up: 32 items give 1 thread and stay on the caller, 33 give 2, and 100 give 4 if there
    // are that many cores. No items give 0 threads, and the plain loop then does nothing.
    constexpr size_t itemsPerThread = 32;
    const size_t cores = size_t(std::max(1, QThread::idealThreadCount()));
    const size_t threads = std::min(cores, (ACount + itemsPerThread - 1) / itemsPerThread);
    if (threads <= 1) {
        for (size_t i = 0; i < ACount; ++i)
            AWork(i);
        return;
    }
    // The threads use these locals by reference, so they must outlive the joins below.
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        // The atomic increment hands each index to exactly one thread. The counter may run past
        // ACount, once for each thread that finds nothing left.
        for (size_t i = next++; i < ACount; i = next++) {
            try {
                AWork(i);
            } catch (...) {
                // Several calls can fail at the same time. The lock lets the first one store its
                // exception, and the later ones are dropped.
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                // Moving the counter to the end stops further items from being handed out. Calls
                // already running still finish, so after a failure some items may never have been
                // worked on.
                next = ACount;
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread takes a share itself through run(), so the pool needs one thread less.
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& t : pool)
        t.join();
    // No lock is needed here: after the joins no other thread can write to it.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

TTMS_ER_DiagramKW::TTMS_ER_DiagramKW(QObject* AParent) : QObject(AParent)
{
    // Any change to the aspects marks the diagram modified and asks for a repaint through
    // Changed(), which holds the signal back inside an update block.
    FAspects.OnChange = [this] {
        SetModified(true);
        Changed();
    };
    FDefaultAspects[0].ApplyTheme({0x9E4625, 0xDC8C6D, 0x606060, 0xFFFFFF, 0x9E4625, 0xDC8C6D, 0x606060, 0xFFFFFF});
    FDefaultAspects[1].ApplyTheme({0x808080, 0xC0C0C0, 0x606060, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x606060, 0xFFFFFF});
    FKeyDisplayOptions = TTMS_ER_KeyDisplayOptionsKW::Range(TTMS_ER_KeyDisplayOptionKW::keyDispOption_PKDesignatorKW,
                                                            TTMS_ER_KeyDisplayOptionKW::keyDispOption_FKIconKW);
    FFont.setPointSizeF(8.25);
}

TTMS_ER_DiagramKW::~TTMS_ER_DiagramKW()
{
    // Links first: they release their link points while the blocks still exist.
    for (auto& c : FControls)
        if (!c->IsBlock())
            c.reset();
    // The slots of the links are already null, so only the blocks are destroyed here.
    FControls.clear();
}

// Takes ownership of the control. FControls owns it and its order is the stacking order, last on
// top; the typed lists hold bare pointers, which RemoveFromLists must take out before the control
// dies.
void TTMS_ER_DiagramKW::PlaceControl(std::unique_ptr<TTMS_ER_DiagramControlKW> AControl)
{
    TTMS_ER_DiagramControlKW* c = AControl.get();
    // Has to be set before UpdateArrows below, so that the relationship already knows its diagram.
    c->FDiagram = this;
    FControls.push_back(std::move(AControl));
    if (auto* e = dynamic_cast<TTMS_ER_EntityKW*>(c))
        FEntities.Add(e);
    else if (auto* v = dynamic_cast<TTMS_ER_ViewKW*>(c))
        FViews.Add(v);
    else if (auto* r = dynamic_cast<TTMS_ER_RelationshipKW*>(c)) {
        FRelationships.push_back(r);
        r->UpdateArrows();
    } else if (auto* b = dynamic_cast<TTMS_ER_BindingKW*>(c))
        FBindings.push_back(b);
    SetModified(true);
    StructureChanged();
}

TTMS_ER_EntityKW* TTMS_ER_DiagramKW::AddEntity(const QString& ANameLogical, const QString& ANamePhysical)
{
    auto e = std::make_unique<TTMS_ER_EntityKW>();
    TTMS_ER_EntityKW* r = e.get();
    r->FNames[0] = ANameLogical;
    r->FNames[1] = ANamePhysical;
    PlaceControl(std::move(e));
    return r;
}

TTMS_ER_ViewKW* TTMS_ER_DiagramKW::AddView(const QString& ANameLogical, const QString& ANamePhysical)
{
    auto v = std::make_unique<TTMS_ER_ViewKW>();
    TTMS_ER_ViewKW* r = v.get();
    r->FNames[0] = ANameLogical;
    r->FNames[1] = ANamePhysical;
    PlaceControl(std::move(v));
    return r;
}

// Attaches no end blocks. The caller has to attach both before UpdateContent runs, since that
// deletes a link with a missing end.
TTMS_ER_RelationshipKW* TTMS_ER_DiagramKW::AddRelationship(const QString& ANameLogical, const QString& ANamePhysical,
                                                           TTMS_ER_CardinalityTypeKW ACardinality)
{
    auto rel = std::make_unique<TTMS_ER_RelationshipKW>();
    TTMS_ER_RelationshipKW* r = rel.get();
    r->SetNameLogical(ANameLogical);
    r->SetNamePhysical(ANamePhysical);
    r->SetCardinality(ACardinality);
    PlaceControl(std::move(rel));
    return r;
}

TTMS_ER_BindingKW* TTMS_ER_DiagramKW::AddBinding(TTMS_ER_DiagramBlockKW* ASourceBlock, TTMS_ER_ViewKW* AView)
{
    auto b = std::make_unique<TTMS_ER_BindingKW>();
    TTMS_ER_BindingKW* r = b.get();
    // The binding joins the diagram first and gets its ends afterwards: the source block at end 0,
    // the view at end 1.
    PlaceControl(std::move(b));
    r->AttachEnd(0, ASourceBlock);
    r->AttachEnd(1, AView);
    return r;
}

// Drops every bare pointer the diagram keeps to the control, without destroying it. FControls is
// left to the caller.
void TTMS_ER_DiagramKW::RemoveFromLists(TTMS_ER_DiagramControlKW* AControl)
{
    if (auto* blk = dynamic_cast<TTMS_ER_DiagramBlockKW*>(AControl)) {
        if (blk->IsView())
            FViews.Remove(blk);
        else
            FEntities.Remove(blk);
    } else if (auto* r = dynamic_cast<TTMS_ER_RelationshipKW*>(AControl)) {
        std::erase(FRelationships, r);
    } else if (auto* b = dynamic_cast<TTMS_ER_BindingKW*>(AControl)) {
        std::erase(FBindings, b);
    }
    // A hidden control may still be waiting in an undo step. Left there, UndoHide would write to a
    // destroyed object.
    for (auto& list : FRollbackStack)
        std::erase(list, AControl);
    // Steps that have become empty are removed, so that each undo step still brings at least one
    // control back.
    std::erase_if(FRollbackStack, [](const auto& l) { return l.empty(); });
}

// Destroys the control, so the caller's pointer is invalid afterwards. A control that is not in
// this diagram, or null, is not found and nothing happens.
void TTMS_ER_DiagramKW::DeleteControl(TTMS_ER_DiagramControlKW* AControl)
{
    auto it = std::find_if(FControls.begin(), FControls.end(), [&](const auto& c) { return c.get() == AControl; });
    if (it == FControls.end())
        return;
    RemoveFromLists(AControl);
    // The control is taken out of the vector before it is destroyed, so its destructor runs when
    // neither FControls nor the typed lists contain it.
    std::unique_ptr<TTMS_ER_DiagramControlKW> owned = std::move(*it);
    FControls.erase(it);
    owned.reset();
    SetModified(true);
    StructureChanged();
}

// The cast is unchecked and relies on FEntities holding entities only. PlaceControl and
// TakeContentFrom sort blocks accordingly; the same goes for FViews and the getters below.
TTMS_ER_EntityKW* TTMS_ER_DiagramKW::GetEntityByID(int AID) const
{
    return static_cast<TTMS_ER_EntityKW*>(FEntities.GetBlockByID(AID));
}

TTMS_ER_ViewKW* TTMS_ER_DiagramKW::GetViewByID(int AID) const
{
    return static_cast<TTMS_ER_ViewKW*>(FViews.GetBlockByID(AID));
}

TTMS_ER_EntityKW* TTMS_ER_DiagramKW::Entities(int AIndex) const
{
    return static_cast<TTMS_ER_EntityKW*>(FEntities.Items(AIndex));
}

TTMS_ER_ViewKW* TTMS_ER_DiagramKW::Views(int AIndex) const
{
    return static_cast<TTMS_ER_ViewKW*>(FViews.Items(AIndex));
}

void TTMS_ER_DiagramKW::ResetViewDefaults()
{
    FPrintMargins = {};
    FShowRulers = true;
}

// Empties the diagram and sets level, type, notation, margins and rulers to their defaults. Title,
// font and the entity, view and key options are kept. Inside the update block all of this leads to
// a single ContentChanged.
void TTMS_ER_DiagramKW::Clear()
{
    BeginUpdate();
    // Links go before blocks for the same reason as in the destructor. Until the clear below,
    // FControls contains null entries, so nothing may walk it in between.
    for (auto& c : FControls)
        if (!c->IsBlock())
            c.reset();
    FControls.clear();
    FEntities.ClearList();
    FViews.ClearList();
    FRelationships.clear();
    FBindings.clear();
    // The undo steps point to controls that have just been destroyed.
    FRollbackStack.clear();
    FModelDisplayLevel = TTMS_ER_ModelDisplayLevelKW::modDispLev_AttributesKW;
    FModelDisplayType = TTMS_ER_ModelDisplayTypeKW::modDispType_LogicalKW;
    FModelDisplayNotation = TTMS_ER_ModelDisplayNotationKW::modDispNotation_EngineeringKW;
    // Matches a diagram without a selected block, the state EndUpdateSel would find.
    FCanMoveLines = true;
    ResetViewDefaults();
    FModified = true;
    StructureChanged();
    EndUpdate();
}

// Blocks may be nested, and only the outermost end sends the signal: with a count of 2 the first
// call returns at 1, the second reaches 0 and emits. Calling it at 0 does not take the count below
// zero.
void TTMS_ER_DiagramKW::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount > 0)
        return;
    if (FPendingStructure) {
        // ContentChanged covers a pending appearance change too, so both flags go. They are
        // cleared before emitting, so a slot that opens and closes its own update block does not
        // send the signal again.
        FPendingStructure = FPendingAppearance = false;
        emit ContentChanged();
    } else if (FPendingAppearance) {
        FPendingAppearance = false;
        emit AppearanceChanged();
    }
}

void TTMS_ER_DiagramKW::Changed()
{
    if (FUpdateCount > 0)
        FPendingAppearance = true;
    else
        emit AppearanceChanged();
}

void TTMS_ER_DiagramKW::StructureChanged()
{
    if (FUpdateCount > 0)
        FPendingStructure = true;
    else
        emit ContentChanged();
}

// Brings links in line with the blocks: it deletes links with a missing end, sets the attribute
// rows the ends point at, arranges the link points, then routes and separates the lines. Each step
// uses the result of the one before, so the order matters.
void TTMS_ER_DiagramKW::UpdateContent()
{
    BeginUpdate();
    // Runs backwards because DeleteControl erases from FControls: removing entry i leaves the
    // entries below i in place.
    for (int i = int(FControls.size()) - 1; i >= 0; --i) {
        auto* link = dynamic_cast<TTMS_ER_DiagramLinkKW*>(FControls[size_t(i)].get());
        if (link && (!link->EndBlock(0) || !link->EndBlock(1)))
            DeleteControl(link);
    }
    for (TTMS_ER_RelationshipKW* r : FRelationships) {
        const int n = r->Members().Count();
        if (n == 0)
            continue;
        // The last member pair decides the row at each end: with 3 members it is Items(2). A
        // relationship without members keeps the indexes it has.
        r->EndPoint(0)->AttributeIndex = r->Members().Items(n - 1)->ParentIndex();
        r->EndPoint(1)->AttributeIndex = r->Members().Items(n - 1)->ChildIndex();
    }
    for (auto& c : FControls)
        if (auto* b = dynamic_cast<TTMS_ER_DiagramBlockKW*>(c.get()); b && b->Visible())
            b->ArrangeLinkPoints();
    std::vector<TTMS_ER_DiagramLinkKW*> links;
    // These point to the links' own point vectors, so SeparateRoutes works on the routes in place.
    // They stay valid during routing because no link is added or deleted there.
    std::vector<std::vector<QPointF>*> routes;
    std::vector<const TTMS_ER_DiagramBlockKW*> shown;
    std::vector<QRectF> blocks;
    for (auto& c : FControls) {
        if (auto* l = dynamic_cast<TTMS_ER_DiagramLinkKW*>(c.get())) {
            links.push_back(l);
            // Hidden links are still routed below but left out here, so that they do not push
            // visible lines aside.
            if (l->Visible())
                routes.push_back(&l->FPoints);
        } else if (auto* b = dynamic_cast<TTMS_ER_DiagramBlockKW*>(c.get()); b && b->Visible()) {
            // Only visible blocks stand in the way of a route; a hidden one leaves its space free.
            shown.push_back(b);
            blocks.push_back(b->BoundsRect());
        }
    }
    // A route depends on the blocks and its own ends only: the links of a big diagram are routed on several
    // threads at once, each route as it would be alone.
    ForEachIndex(links.size(), [&](size_t i) { links[i]->RouteAmong(shown); });
    // Two links on one line cannot be told apart: their shared stretches move apart.
    SeparateRoutes(routes, blocks, LinkLaneSpacing);
    StructureChanged();
    EndUpdate();
}

QString TTMS_ER_DiagramKW::CombinedName(const QString& ALogical, const QString& APhysical, bool AForAttribute) const
{
    switch (FModelDisplayType) {
    case TTMS_ER_ModelDisplayTypeKW::modDispType_PhysicalKW:
        return APhysical;
    case TTMS_ER_ModelDisplayTypeKW::modDispType_CombinedKW: {
        // The two-argument arg() fills both places in one pass, so a name that itself contains
        // "%1" is left alone. "Customer" and "CUST" give "Customer | CUST".
        QString r = QStringLiteral("%1 | %2").arg(ALogical, APhysical);
        // If a handler is set it gets the ready text in r, and whatever r holds afterwards is
        // returned.
        const auto& ev = AForAttribute ? OnGetCombinedAttributeName : OnGetCombinedEntityName;
        if (ev)
            ev(ALogical, APhysical, r);
        return r;
    }
    default:
        return ALogical;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Display settings

void TTMS_ER_DiagramKW::SetModelDisplayLevel(TTMS_ER_ModelDisplayLevelKW AValue)
{
    if (FModelDisplayLevel == AValue)
        return;
    // Stored before the loop, so that AutoHeight works with the new level.
    FModelDisplayLevel = AValue;
    BeginUpdate();
    for (auto& c : FControls)
        if (auto* b = dynamic_cast<TTMS_ER_DiagramBlockKW*>(c.get())) {
            // Only the height changes; position and width stay. Heights set by hand are lost, as
            // every block, hidden ones included, goes back to automatic height.
            QRectF r = b->BoundsRect();
            r.setHeight(b->AutoHeight());
            b->FBounds = r;
            b->FUseAutoHeight = true;
        }
    // The new heights move the link points and the obstacles, so the links have to be routed
    // again.
    UpdateContent();
    FModified = true;
    // DisplaySettingsChanged is not held back by the update block. It goes out here, before the
    // ContentChanged that the outermost EndUpdate sends.
    emit DisplaySettingsChanged();
    EndUpdate();
}

void TTMS_ER_DiagramKW::SetModelDisplayType(TTMS_ER_ModelDisplayTypeKW AValue)
{
    SetDisplayValue(FModelDisplayType, AValue);
}

void TTMS_ER_DiagramKW::SetModelDisplayNotation(TTMS_ER_ModelDisplayNotationKW AValue)
{
    if (FModelDisplayNotation == AValue)
        return;
    // Stored first, so that UpdateArrows sees the new notation.
    FModelDisplayNotation = AValue;
    BeginUpdate();
    for (TTMS_ER_RelationshipKW* r : FRelationships)
        r->UpdateArrows();
    emit DisplaySettingsChanged();
    EndUpdate();
}

void TTMS_ER_DiagramKW::SetEntityDisplayOptions(TTMS_ER_EntityDisplayOptionsKW AValue)
{
    SetDisplayValue(FEntityDisplayOptions, AValue);
}

void TTMS_ER_DiagramKW::SetViewDisplayOptions(TTMS_ER_ViewDisplayOptionsKW AValue)
{
    SetDisplayValue(FViewDisplayOptions, AValue);
}

void TTMS_ER_DiagramKW::SetKeyDisplayOptions(TTMS_ER_KeyDisplayOptionsKW AValue)
{
    SetDisplayValue(FKeyDisplayOptions, AValue);
}

// Marks the diagram modified but sends no signal.
void TTMS_ER_DiagramKW::SetTitle(const QString& AValue)
{
    if (FTitle == AValue)
        return;
    FTitle = AValue;
    FModified = true;
}

void TTMS_ER_DiagramKW::SetAutoSizeByTextLength(bool AValue)
{
    if (FAutoSizeByTextLength == AValue)
        return;
    FAutoSizeByTextLength = AValue;
    // Sent before the new layout, so directly connected slots still see the old block positions.
    emit DisplaySettingsChanged();
    AutoLayout(nullptr);
}

void TTMS_ER_DiagramKW::SetShowRulers(bool AValue)
{
    if (FShowRulers == AValue)
        return;
    FShowRulers = AValue;
    emit DisplaySettingsChanged();
}

// Does not compare with the current font, so each call sends or queues a repaint.
void TTMS_ER_DiagramKW::SetFont(const QFont& AFont)
{
    FFont = AFont;
    Changed();
}

namespace {
// Shared by restoring and saving, which must use the same section and value names to find each
// other's data.
const QString DisplaySection = QStringLiteral("Display");
constexpr int DefaultLevel = int(TTMS_ER_ModelDisplayLevelKW::modDispLev_AttributesKW);

// Turns 0 to ACount - 1 into enum values, so the enumerators must be consecutive from 0. The
// counts at the calls have to grow with the enums, or new options are neither read nor saved.
template <class E, class F> void ForEachOption(int ACount, F AFunc)
{
    for (int i = 0; i < ACount; ++i)
        AFunc(E(i));
}
} // namespace

// Reads the settings from the registry key and applies them through the setters, so each real
// change has its usual effects. The update block merges the content and appearance signals.
void TTMS_ER_DiagramKW::RestoreERDisplaySettingsToRegistry(const QString& ARegKeyName)
{
    const TRegistryIniFile reg(TRegRootKey::CurrentUser, ARegKeyName, true);
    BeginUpdate();
    // Stored numbers are clamped before the cast, so a damaged value cannot become an invalid enum
    // value: 7 becomes 3 and -1 becomes 0.
    SetModelDisplayLevel(TTMS_ER_ModelDisplayLevelKW(
        qBound(0, reg.ReadInteger(DisplaySection, QStringLiteral("ModelDisplayLevel"), DefaultLevel), 3)));
    SetModelDisplayType(TTMS_ER_ModelDisplayTypeKW(
        qBound(0, reg.ReadInteger(DisplaySection, QStringLiteral("ModelDisplayType"), 0), 2)));
    SetModelDisplayNotation(TTMS_ER_ModelDisplayNotationKW(
        qBound(0, reg.ReadInteger(DisplaySection, QStringLiteral("ModelDisplayNotation"), 0), 1)));
    TTMS_ER_EntityDisplayOptionsKW ent;
    ForEachOption<TTMS_ER_EntityDisplayOptionKW>(3, [&](auto o) {
        if (reg.ReadBool(DisplaySection, QStringLiteral("Entity_") + EntityDisplayOptionName(o), false))
            ent.Include(o);
    });
    SetEntityDisplayOptions(ent);
    TTMS_ER_ViewDisplayOptionsKW view;
    ForEachOption<TTMS_ER_ViewDisplayOptionKW>(3, [&](auto o) {
        if (reg.ReadBool(DisplaySection, QStringLiteral("View_") + ViewDisplayOptionName(o), false))
            view.Include(o);
    });
    SetViewDisplayOptions(view);
    TTMS_ER_KeyDisplayOptionsKW key;
    ForEachOption<TTMS_ER_KeyDisplayOptionKW>(4, [&](auto o) {
        // Key options count as on when the value is missing, while entity and view options count
        // as off.
        if (reg.ReadBool(DisplaySection, QStringLiteral("Key_") + KeyDisplayOptionName(o), true))
            key.Include(o);
    });
    SetKeyDisplayOptions(key);
    SetShowRulers(reg.ReadBool(DisplaySection, QStringLiteral("ShowRuller"), true));
    // Comes last because a change starts AutoLayout, which then works with the level and options
    // already restored.
    SetAutoSizeByTextLength(reg.ReadBool(DisplaySection, QStringLiteral("AutoSizeByTextLength"), true));
    EndUpdate();
}

void TTMS_ER_DiagramKW::SaveERDisplaySettingsToRegistry(const QString& ARegKeyName) const
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, ARegKeyName);
    // Values equal to their default are not written below, so old ones have to go first. Otherwise
    // a display type of 2 saved earlier would come back after the user had returned to 0.
    reg.EraseSection(DisplaySection);
    if (int(FModelDisplayLevel) != DefaultLevel)
        reg.WriteInteger(DisplaySection, QStringLiteral("ModelDisplayLevel"), int(FModelDisplayLevel));
    if (int(FModelDisplayType) != 0)
        reg.WriteInteger(DisplaySection, QStringLiteral("ModelDisplayType"), int(FModelDisplayType));
    if (int(FModelDisplayNotation) != 0)
        reg.WriteInteger(DisplaySection, QStringLiteral("ModelDisplayNotation"), int(FModelDisplayNotation));
    // Options are written whether on or off, so reading them back does not depend on the defaults
    // used when restoring.
    ForEachOption<TTMS_ER_EntityDisplayOptionKW>(3, [&](auto o) {
        reg.WriteBool(DisplaySection, QStringLiteral("Entity_") + EntityDisplayOptionName(o),
                      FEntityDisplayOptions.Contains(o));
    });
    ForEachOption<TTMS_ER_ViewDisplayOptionKW>(3, [&](auto o) {
        reg.WriteBool(DisplaySection, QStringLiteral("View_") + ViewDisplayOptionName(o),
                      FViewDisplayOptions.Contains(o));
    });
    ForEachOption<TTMS_ER_KeyDisplayOptionKW>(4, [&](auto o) {
        reg.WriteBool(DisplaySection, QStringLiteral("Key_") + KeyDisplayOptionName(o), FKeyDisplayOptions.Contains(o));
    });
    // The value name must stay spelled exactly as in the restoring code, or the setting is no
    // longer found.
    if (!FShowRulers)
        reg.WriteBool(DisplaySection, QStringLiteral("ShowRuller"), false);
    if (!FAutoSizeByTextLength)
        reg.WriteBool(DisplaySection, QStringLiteral("AutoSizeByTextLength"), false);
}

// ---------------------------------------------------------------------------------------------------------
// Selection, hiding, fitting, hit tests

bool TTMS_ER_DiagramKW::HasSelection() const
{
    return std::any_of(FControls.begin(), FControls.end(), [](const auto& c) { return c->Visible() && c->Selected(); });
}

bool TTMS_ER_DiagramKW::HasSelectedBlock() const
{
    return std::any_of(FControls.begin(), FControls.end(),
                       [](const auto& c) { return c->IsBlock() && c->Visible() && c->Selected(); });
}

// Only resets the flags. It sends no signal and leaves the movability of the links to
// EndUpdateSel.
void TTMS_ER_DiagramKW::ClearSelection()
{
    for (auto& c : FControls)
        c->FSelected = false;
}

// To be called once a selection change is complete. Links can be moved only while no visible block
// is selected; FCanMoveLines remembers the last state, so the links are touched only when it
// flips.
void TTMS_ER_DiagramKW::EndUpdateSel()
{
    const bool canMove = !HasSelectedBlock();
    if (canMove == FCanMoveLines)
        return;
    FCanMoveLines = canMove;
    for (auto& c : FControls)
        if (auto* l = dynamic_cast<TTMS_ER_DiagramLinkKW*>(c.get()))
            l->SetCanMove(canMove);
}

// Hides the selected controls together with the links attached to selected blocks, and stores them
// as one undo step. Hiding an entity with two visible relationships gives one step with three
// controls.
void TTMS_ER_DiagramKW::HideSelected()
{
    if (!HasSelection())
        return;
    BeginUpdate();
    std::vector<TTMS_ER_DiagramControlKW*> hidden;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        auto* l = dynamic_cast<TTMS_ER_DiagramLinkKW*>(it->get());
        if (!l || !l->Visible())
            continue;
        // A link goes with either of its end blocks, as it would otherwise lead to a block that is
        // no longer shown.
        const bool endSelected =
            (l->EndBlock(0) && l->EndBlock(0)->Selected()) || (l->EndBlock(1) && l->EndBlock(1)->Selected());
        if (l->Selected() || endSelected) {
            l->FVisible = false;
            hidden.push_back(l);
        }
    }
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TTMS_ER_DiagramControlKW* c = it->get();
        if (c->IsBlock() && c->Visible() && c->Selected()) {
            c->FVisible = false;
            hidden.push_back(c);
        }
    }
    // Cleared only now because the link pass reads the selected flags of the blocks.
    for (TTMS_ER_DiagramControlKW* c : hidden)
        c->FSelected = false;
    if (!hidden.empty())
        FRollbackStack.push_back(std::move(hidden));
    StructureChanged();
    EndUpdate();
}

// Takes back the newest ACount hide steps; a negative count means all of them. With 4 steps, 2
// restores the last two, while -1 or 9 restores all four.
void TTMS_ER_DiagramKW::UndoHide(int ACount)
{
    int n = int(FRollbackStack.size());
    if (ACount >= 0 && ACount < n)
        n = ACount;
    BeginUpdate();
    for (int i = 0; i < n; ++i) {
        for (TTMS_ER_DiagramControlKW* c : FRollbackStack.back())
            c->FVisible = true;
        FRollbackStack.pop_back();
    }
    // Blocks may have moved while others were hidden, and the returning blocks are obstacles
    // again, so everything is routed anew.
    UpdateContent();
    EndUpdate();
}

// The area from the origin to the furthest right and bottom edge of the visible controls. Edges at
// 120 and 260 to the right and 60 and 90 down give (0, 0, 260, 90). Parts at negative coordinates
// are not covered, and without any extent the result is empty.
QRectF TTMS_ER_DiagramKW::ModelRect() const
{
    double r = 0, b = 0;
    bool any = false;
    for (const auto& c : FControls) {
        if (!c->Visible())
            continue;
        QRectF s;
        if (auto* blk = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()))
            s = blk->SurroundRect();
        else
            s = static_cast<const TTMS_ER_DiagramLinkKW*>(c.get())->SurroundRect();
        if (s.isNull())
            continue;
        r = any ? std::max(r, s.right()) : s.right();
        b = any ? std::max(b, s.bottom()) : s.bottom();
        any = true;
    }
    if (!any || r <= 0 || b <= 0)
        return {};
    return {0, 0, r, b};
}

// Unlike ModelRect this is the tight bounding box, not one starting at the origin. A null
// rectangle is neutral in united(), so an empty selection gives a null result.
QRectF TTMS_ER_DiagramKW::SelectionRect() const
{
    QRectF r;
    for (const auto& c : FControls)
        if (c->Visible() && c->Selected()) {
            if (auto* blk = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()))
                r = r.united(blk->SurroundRect());
            else
                r = r.united(static_cast<const TTMS_ER_DiagramLinkKW*>(c.get())->SurroundRect());
        }
    return r;
}

// Finds the control under a point. A visible block containing it wins over any link, even one
// drawn above the block; otherwise the nearest link within Grow is taken, or null if there is
// none.
TTMS_ER_DiagramControlKW* TTMS_ER_DiagramKW::DControlAtPos(QPointF APos, bool ASkipLinks) const
{
    constexpr double Grow = 5;
    TTMS_ER_DiagramControlKW* nearest = nullptr;
    double best = 1.7e308;
    // From last to first, that is from the topmost control down.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TTMS_ER_DiagramControlKW* c = it->get();
        if (!c->Visible())
            continue;
        if (auto* b = dynamic_cast<TTMS_ER_DiagramBlockKW*>(c)) {
            if (b->BoundsRect().contains(APos))
                return b;
            continue;
        }
        if (ASkipLinks)
            continue;
        auto* l = static_cast<TTMS_ER_DiagramLinkKW*>(c);
        // A cheap test before measuring the distance. The rectangle grows by the same tolerance,
        // so a point just beside a flat horizontal line is not ruled out.
        if (!l->SurroundRect().adjusted(-Grow, -Grow, Grow, Grow).contains(APos))
            continue;
        // Links at distances 3 and 2 give the second, whichever is on top.
        const double d = DistanceToPolyline(APos, l->Points());
        if (d <= Grow && d < best) { // topmost wins on equal distances
            best = d;
            nearest = l;
        }
    }
    return nearest;
}

// ---------------------------------------------------------------------------------------------------------
// Swapping in a loaded diagram

void TTMS_ER_DiagramKW::TakeContentFrom(TTMS_ER_DiagramKW& ASource)
{
    BeginUpdate();
    Clear();
    FControls = std::move(ASource.FControls);
    // A moved-from vector is only promised to be valid, not empty.
    ASource.FControls.clear();
    ASource.FEntities.ClearList();
    ASource.FViews.ClearList();
    ASource.FRelationships.clear();
    ASource.FBindings.clear();
    for (auto& c : FControls) {
        // Without this the controls would go on referring to ASource.
        c->FDiagram = this;
        if (auto* b = dynamic_cast<TTMS_ER_DiagramBlockKW*>(c.get()))
            (b->IsView() ? FViews : FEntities).Add(b);
        else if (auto* r = dynamic_cast<TTMS_ER_RelationshipKW*>(c.get()))
            FRelationships.push_back(r);
        else if (auto* bd = dynamic_cast<TTMS_ER_BindingKW*>(c.get()))
            FBindings.push_back(bd);
    }
    FAllowCopyToClipboard = ASource.FAllowCopyToClipboard;
    FModelDisplayLevel = ASource.FModelDisplayLevel;
    FModelDisplayType = ASource.FModelDisplayType;
    FModelDisplayNotation = ASource.FModelDisplayNotation;
    FEntityDisplayOptions = ASource.FEntityDisplayOptions;
    FViewDisplayOptions = ASource.FViewDisplayOptions;
    FKeyDisplayOptions = ASource.FKeyDisplayOptions;
    FTitle = ASource.FTitle;
    FShotTime = ASource.FShotTime;
    FPrintZoom = ASource.FPrintZoom;
    FPrintMargins = ASource.FPrintMargins;
    FAutoSizeByTextLength = ASource.FAutoSizeByTextLength;
    FMaxBlockAutoWidth = ASource.FMaxBlockAutoWidth;
    FIgnoreTableTypes = ASource.FIgnoreTableTypes;
    FAspects.Assign(ASource.FAspects);
    FDefaultAspects[0] = ASource.FDefaultAspects[0];
    FDefaultAspects[1] = ASource.FDefaultAspects[1];
    // Has to wait until the notation has been copied.
    for (TTMS_ER_RelationshipKW* r : FRelationships)
        r->UpdateArrows();
    UpdateContent();
    // Set after all other steps, because Clear and any deletion in UpdateContent mark the diagram
    // modified. Slots called by the signals below already see it as unmodified.
    FModified = false;
    emit DisplaySettingsChanged();
    EndUpdate();
}
