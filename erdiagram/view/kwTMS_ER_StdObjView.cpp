/*
 * Shows an entity-relationship diagram in a Qt graphics view and lets the user change its layout
 * with the mouse. Rebuild() makes a scene item for a visible block or link; the items paint
 * straight from the diagram's objects, and a drag writes the new position or route back into them
 * before the view re-routes the affected links. The Rebuilding() flag suspends that write-back
 * while items are created or removed. Mouse events are offered to the active tool before the
 * view's own handling. The legend and the rulers are child widgets that the view refreshes after
 * scrolling, zooming and resizing.
 */
#include "kwTMS_ER_StdObjView.h"

#include "kwTMS_ER_StdObjPaint.h"
#include "kwTMS_ER_StdObjPrint.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QResizeEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QLinearGradient>

#include <cmath>
#include <set>

// ---------------------------------------------------------------------------------------------------------
// Block items

TTMS_ER_BlockItemKW::TTMS_ER_BlockItemKW(TTMS_ER_DiagramViewKW* AView, TTMS_ER_DiagramBlockKW* ABlock)
    : FView(AView), FBlock(ABlock)
{
    // FGrip is assigned last, yet setSelected() can already call itemChange(), which uses it. The
    // Rebuilding() check there returns first, so block items have to be created while the view is
    // rebuilding.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setPos(ABlock->BoundsRect().topLeft());
    setSelected(ABlock->Selected());
    setZValue(1);
    FGrip = new TTMS_ER_BlockSizeGripKW(this);
    FGrip->setVisible(isSelected());
}

void TTMS_ER_BlockItemKW::SizeChanged()
{
    // The item's rectangle follows the block's own bounds, so a new size moves the grip to the new
    // corner and repaints the item.
    prepareGeometryChange();
    FGrip->Reposition();
    update();
}

QRectF TTMS_ER_BlockItemKW::boundingRect() const
{
    // Item coordinates start at the block's top left corner. The extra 2 units leave room for the
    // border's pen: a block of 100 by 50 reports (-2, -2) with a size of 104 by 54.
    return QRectF(QPointF(0, 0), FBlock->BoundsRect().size()).adjusted(-2, -2, 2, 2);
}

void TTMS_ER_BlockItemKW::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // PaintBlock() draws at the block's place in the diagram, while the painter's origin is
    // already the item's position. Shifting back by the top left corner keeps the offset from
    // being applied twice.
    APainter->translate(-FBlock->BoundsRect().topLeft());
    PaintBlock(*APainter, *FBlock, {});
}

QVariant TTMS_ER_BlockItemKW::itemChange(GraphicsItemChange AChange, const QVariant& AValue)
{
    // While the scene is being filled or cleared, changes come from the program and not from the
    // user, so nothing is written back to the block.
    if (FView->Rebuilding())
        return QGraphicsItem::itemChange(AChange, AValue);
    if (AChange == ItemPositionHasChanged) {
        // The item's position is the block's top left corner, so a drag keeps the size and moves
        // the rectangle. When both already agree, the block is left alone and its links are not
        // routed again.
        QRectF r = FBlock->BoundsRect();
        if (r.topLeft() != pos()) {
            r.moveTopLeft(pos());
            FBlock->SetBoundsRect(r);
            FView->BlockMoved(FBlock);
        }
    } else if (AChange == ItemSelectedHasChanged) {
        FBlock->SetSelected(AValue.toBool());
        FGrip->setVisible(AValue.toBool());
        // The block's own flag is set first, so the diagram already holds the new selection when
        // the view reports it.
        FView->SelectionFromScene();
    }
    return QGraphicsItem::itemChange(AChange, AValue);
}

TTMS_ER_BlockSizeGripKW::TTMS_ER_BlockSizeGripKW(TTMS_ER_BlockItemKW* ABlockItem)
    : QGraphicsItem(ABlockItem), FBlockItem(ABlockItem)
{
    setCursor(Qt::SizeFDiagCursor);
    setZValue(3);
    Reposition();
}

void TTMS_ER_BlockSizeGripKW::Reposition()
{
    // The grip is a child of the block item, so the block's size is also the position of its lower
    // right corner in the parent's coordinates.
    const QSizeF size = FBlockItem->Block()->BoundsRect().size();
    setPos(size.width(), size.height());
}

QRectF TTMS_ER_BlockSizeGripKW::boundingRect() const
{
    // The painted square spans 6 units plus its pen; the 8 unit rectangle covers both and also
    // serves as the area that can be grabbed.
    return {-4, -4, 8, 8};
}

void TTMS_ER_BlockSizeGripKW::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPalette pal = QApplication::palette();
    APainter->setPen(QPen(pal.color(QPalette::WindowText), 1));
    APainter->setBrush(pal.color(QPalette::Highlight));
    APainter->drawRect(QRectF(-3, -3, 6, 6));
}

void TTMS_ER_BlockSizeGripKW::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // Accepting the press makes the grip the mouse grabber, which brings it the moves that follow.
    // Otherwise the press would pass to the block item below and drag the whole block.
    AEvent->accept();
}

void TTMS_ER_BlockSizeGripKW::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent)
{
    TTMS_ER_DiagramBlockKW* block = FBlockItem->Block();
    // In the block item's coordinates the pointer position is directly the wanted size. With the
    // block at (100, 50) and the pointer at (260, 130) the result is 160 by 80, unless MinWidth or
    // MinHeight is larger.
    const QPointF corner = FBlockItem->mapFromScene(AEvent->scenePos());
    QRectF r = block->BoundsRect();
    r.setSize(QSizeF(std::max(MinWidth, corner.x()), std::max(MinHeight, corner.y())));
    // The user now sets the height by hand, so automatic height is switched off before the new
    // rectangle is stored.
    block->SetUseAutoHeight(false);
    block->SetBoundsRect(r);
    FBlockItem->SizeChanged();
    // Resizing leaves the item's position unchanged, so itemChange() does not report it; the links
    // have to be re-routed by this explicit call.
    FBlockItem->View()->BlockMoved(block);
}

// ---------------------------------------------------------------------------------------------------------
// Link items and their handles

TTMS_ER_LinkItemKW::TTMS_ER_LinkItemKW(TTMS_ER_DiagramViewKW* AView, TTMS_ER_DiagramLinkKW* ALink)
    : FView(AView), FLink(ALink)
{
    // The link item is not movable and stays at (0, 0), so route points in diagram coordinates can
    // be used as item coordinates without conversion.
    setFlags(ItemIsSelectable);
    setSelected(ALink->Selected());
    // The bounds are kept in FBounds instead of being computed on demand, so that the scene keeps
    // getting the old rectangle until RouteChanged() announces the new one.
    FBounds = ALink->SurroundRect().adjusted(-LinkSymbolMargin, -LinkSymbolMargin, LinkSymbolMargin, LinkSymbolMargin);
}

QRectF TTMS_ER_LinkItemKW::boundingRect() const
{
    return FBounds;
}

QPainterPath TTMS_ER_LinkItemKW::shape() const
{
    QPainterPath path;
    const auto& pts = FLink->Points();
    // A route with fewer than two points has no line. The empty shape means it cannot be hit by
    // the mouse.
    if (pts.size() < 2)
        return path;
    path.moveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    QPainterPathStroker s;
    s.setWidth(10); // a link is hit within 5 units of its line
    return s.createStroke(path);
}

void TTMS_ER_LinkItemKW::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PaintLink(*APainter, *FLink, {TTMS_ER_PaintStyleKW::psScreen, FView->backgroundBrush().color()});
}

void TTMS_ER_LinkItemKW::RouteChanged()
{
    // Qt must be told before boundingRect() changes. The link's points may already be new here,
    // but FBounds still holds the old rectangle, so the area to be cleared is the right one.
    prepareGeometryChange();
    FBounds = FLink->SurroundRect().adjusted(-LinkSymbolMargin, -LinkSymbolMargin, LinkSymbolMargin, LinkSymbolMargin);
    UpdateHandles();
    update();
}

// Leaves a selected, movable link with a handle at both ends and one on the middle of each inner
// segment. A link that is not selected or cannot move gets no new handles.
void TTMS_ER_LinkItemKW::UpdateHandles()
{
    using K = TTMS_ER_LinkPointItemKW::TKind;
    // The handle being dragged stays (deleting the mouse grabber would end the drag); the others are made
    // anew for the current route.
    TTMS_ER_LinkPointItemKW* grabbed = nullptr;
    // An item outside a scene has no mouse grabber to ask for, so the search is skipped.
    if (scene())
        for (QGraphicsItem* child : childItems())
            if (child == scene()->mouseGrabberItem())
                grabbed = static_cast<TTMS_ER_LinkPointItemKW*>(child);
    // childItems() returns a list by value, so deleting the children does not disturb the loop.
    for (QGraphicsItem* child : childItems())
        if (child != grabbed)
            delete child;
    if (grabbed)
        grabbed->Reposition();
    if (!isSelected() || !FLink->CanMove())
        return;
    const int n = int(FLink->Points().size());
    if (n < 2)
        return;
    // The kept handle already stands for one kind and segment; making that pair again would put
    // two handles on the same spot.
    auto add = [&](K AKind, int ASegment) {
        if (!grabbed || grabbed->Kind() != AKind || grabbed->Segment() != ASegment)
            new TTMS_ER_LinkPointItemKW(this, AKind, ASegment);
    };
    add(K::hkStart, 0);
    // The first and last segments are left to the end handles. With 5 points the segments are 0 to
    // 3: the loop adds handles for 1 and 2, and the end handle takes segment 3. With 2 points both
    // end handles share segment 0.
    for (int i = 1; i + 2 < n; ++i)
        add(K::hkSegment, i);
    add(K::hkEnd, n - 2);
}

QVariant TTMS_ER_LinkItemKW::itemChange(GraphicsItemChange AChange, const QVariant& AValue)
{
    if (FView->Rebuilding())
        return QGraphicsItem::itemChange(AChange, AValue);
    if (AChange == ItemSelectedHasChanged) {
        FLink->SetSelected(AValue.toBool());
        // A selected line lies above the blocks, so its end handles on the block borders can be grabbed.
        setZValue(AValue.toBool() ? 1.5 : 0);
        UpdateHandles();
        FView->SelectionFromScene();
    }
    return QGraphicsItem::itemChange(AChange, AValue);
}

void TTMS_ER_LinkItemKW::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // Read before the base class handles the press, because that call may select the link. A first
    // press therefore just selects, and a link moves when it was selected already and neither Ctrl
    // nor Shift is held.
    const bool wasSelected = isSelected();
    QGraphicsItem::mousePressEvent(AEvent);
    FMoving = wasSelected && AEvent->button() == Qt::LeftButton && FLink->CanMove() &&
              !(AEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    FLast = AEvent->scenePos();
}

void TTMS_ER_LinkItemKW::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent)
{
    if (!FMoving) {
        QGraphicsItem::mouseMoveEvent(AEvent);
        return;
    }
    // The movement is counted from the previous event, not from the press, since MoveBy() is
    // called anew for each step. Moving the pointer from (10, 10) through (14, 10) to (20, 10)
    // passes on 4 and then 6.
    const QPointF d = AEvent->scenePos() - FLast;
    FLast = AEvent->scenePos();
    FLink->MoveBy(d);
    RouteChanged();
}

void TTMS_ER_LinkItemKW::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent)
{
    FMoving = false;
    QGraphicsItem::mouseReleaseEvent(AEvent);
}

// ASegment is the index of the segment's first route point, so the handle belongs to the points
// ASegment and ASegment + 1.
TTMS_ER_LinkPointItemKW::TTMS_ER_LinkPointItemKW(TTMS_ER_LinkItemKW* ALinkItem, TKind AKind, int ASegment)
    : QGraphicsItem(ALinkItem), FLinkItem(ALinkItem), FKind(AKind), FSegment(ASegment)
{
    setZValue(2);
    Reposition();
}

void TTMS_ER_LinkPointItemKW::Reposition()
{
    const auto& pts = FLinkItem->Link()->Points();
    // A segment needs both of its points. A route of 4 points has the segments 0 to 2, so a handle
    // for segment 3 is hidden instead of reading past the end.
    if (FSegment < 0 || FSegment + 1 >= int(pts.size())) {
        hide(); // the route lost this segment while the handle was dragged
        return;
    }
    const QPointF a = pts[size_t(FSegment)], b = pts[size_t(FSegment) + 1];
    // Equal x values within rounding mean a vertical segment, and any other segment is treated as
    // horizontal. mouseMoveEvent() uses this to choose the axis of the drag.
    FVertical = std::abs(a.x() - b.x()) < 1e-9;
    switch (FKind) {
    case TKind::hkStart:
        setPos(a);
        setCursor(Qt::SizeAllCursor);
        break;
    case TKind::hkEnd:
        setPos(b);
        setCursor(Qt::SizeAllCursor);
        break;
    case TKind::hkSegment:
        // A segment from (10, 20) to (10, 60) gets its handle at (10, 40) and, being vertical, the
        // cursor for moving sideways.
        setPos((a + b) / 2);
        setCursor(FVertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        break;
    }
}

QRectF TTMS_ER_LinkPointItemKW::boundingRect() const
{
    return {-4, -4, 8, 8};
}

void TTMS_ER_LinkPointItemKW::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPalette pal = QApplication::palette();
    APainter->setPen(QPen(pal.color(QPalette::WindowText), 1));
    APainter->setBrush(FKind == TKind::hkSegment ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    APainter->drawRect(QRectF(-3, -3, 6, 6));
}

void TTMS_ER_LinkPointItemKW::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    FLast = AEvent->scenePos();
    // Without this the press would go on to the link item below, which would start moving the
    // whole link.
    AEvent->accept();
}

void TTMS_ER_LinkPointItemKW::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent)
{
    TTMS_ER_DiagramLinkKW* link = FLinkItem->Link();
    switch (FKind) {
    case TKind::hkSegment: {
        const QPointF d = AEvent->scenePos() - FLast;
        // A segment shifts across its own direction, so just one part of the movement counts. For
        // a vertical segment a drag by (7, 3) shifts it by 7 and the 3 is dropped.
        link->ShiftSegment(FSegment, FVertical ? d.x() : d.y());
        break;
    }
    case TKind::hkStart:
        // The ends receive the pointer's position itself and not a difference, unlike the segment
        // handles. End 0 is the route's start and end 1 its finish.
        link->DragEnd(0, AEvent->scenePos());
        break;
    case TKind::hkEnd:
        link->DragEnd(1, AEvent->scenePos());
        break;
    }
    FLast = AEvent->scenePos();
    FLinkItem->RouteChanged(); // keeps this handle while it is dragged
}

void TTMS_ER_LinkPointItemKW::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent)
{
    AEvent->accept();
    // The handles are rebuilt for the final route once this event is over.
    FLinkItem->View()->LinkRouteChanged(FLinkItem->Link(), true);
}

// ---------------------------------------------------------------------------------------------------------
// Tools

bool TTMS_ER_DiagramToolBaseKW::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    // False means that the event was not used, so the view goes on with its own handling. A tool
    // overrides these methods for the events it wants.
    return false;
}
bool TTMS_ER_DiagramToolBaseKW::MouseMove(Qt::KeyboardModifiers, QPoint)
{
    return false;
}
bool TTMS_ER_DiagramToolBaseKW::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    return false;
}

void TTMS_ER_DiagramToolBaseKW::KeyDown(int AKey, Qt::KeyboardModifiers)
{
    if (AKey == Qt::Key_Escape && FView) {
        // The view is captured in a local because SetTool() clears the tool's FView. It is also
        // the context of the queued call, so Qt drops the call if the view is destroyed first.
        TTMS_ER_DiagramViewKW* v = FView;
        // Dropped after the key has been handled, as the tool may still be on the call stack.
        QMetaObject::invokeMethod(
            v, [v] { v->SetTool(nullptr); }, Qt::QueuedConnection);
    }
}

void TTMS_ER_DiagramToolBaseKW::KeyUp(int, Qt::KeyboardModifiers) {}

void TTMS_ER_DiagramToolBaseKW::UpdateCursor()
{
    // The cursor belongs on the viewport, as that is the widget under the pointer. A tool that is
    // not attached to a view has nothing to set.
    if (FView)
        FView->viewport()->setCursor(GetCursor());
}

// ---------------------------------------------------------------------------------------------------------
// Tooltip

bool BuildToolTipParams(const TTMS_ER_DiagramLinkKW& ALink, TTMS_ER_ToolTipParamsKW& AParams)
{
    // Clearing first keeps rows of an earlier link from being mixed with the new ones. A false
    // result means that an end has no block; title and caption are then set but there are no names
    // or rows.
    AParams = {};
    AParams.DetailTitle = QStringLiteral("Attributes (Child -> Parent):");
    TTMS_ER_DiagramBlockKW* parent = ALink.EndBlock(0);
    TTMS_ER_DiagramBlockKW* child = ALink.EndBlock(1);
    // A relationship carries its attribute pairs in its member list; any other link has its pairs
    // worked out further down from the child's attributes.
    if (auto* r = dynamic_cast<const TTMS_ER_RelationshipKW*>(&ALink)) {
        AParams.Caption = QStringLiteral("Relationship");
        if (!parent || !child)
            return false;
        AParams.ParentTitle = parent->ActiveName();
        AParams.ChildTitle = child->ActiveName();
        // A member may hold an index that matches no attribute. Index -1, or index 3 in a block
        // with 3 attributes, gives the placeholder text, so the row is still shown.
        auto row = [](const TTMS_ER_DiagramBlockKW* b, int i) {
            return i < 0 || i >= b->AttributeCount() ? QStringLiteral("<Undefined>")
                                                     : b->Attributes().Items(i)->ActiveName();
        };
        // The two lists grow together. The tooltip takes its row count from the child list and
        // reads the parent list at the same index, so their lengths must stay equal.
        for (int i = 0; i < r->Members().Count(); ++i) {
            AParams.ParentDetails << row(parent, r->Members().Items(i)->ParentIndex());
            AParams.ChildDetails << row(child, r->Members().Items(i)->ChildIndex());
        }
        return true;
    }
    AParams.Caption = QStringLiteral("View Relationship");
    if (!parent || !child)
        return false;
    AParams.ParentTitle = parent->ActiveName();
    AParams.ChildTitle = child->ActiveName();
    for (int i = 0; i < child->AttributeCount(); ++i) {
        const TTMS_ER_AttributeKW* a = child->Attributes().Items(i);
        // The child may draw on several blocks, so attributes without a link or linked to a block
        // other than this parent are passed over.
        if (!a->LinkAttribute() || a->LinkAttribute()->OwnerObj() != parent)
            continue;
        AParams.ParentDetails << a->LinkAttribute()->ActiveName();
        // A child attribute without a name of its own is shown under the name of the parent
        // attribute it is linked to.
        AParams.ChildDetails << (a->ActiveName().isEmpty() ? a->LinkAttribute()->ActiveName() : a->ActiveName());
    }
    return true;
}

TTMS_ER_ToolTipKW::TTMS_ER_ToolTipKW(QWidget* AParent) : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ERToolTip"));
    // Needed to receive moves without a pressed button, on which the highlight of [more] depends.
    setMouseTracking(true);
    FTimerOn.setSingleShot(true);
    FTimerOff.setSingleShot(true);
    connect(&FTimerOn, &QTimer::timeout, this, &TTMS_ER_ToolTipKW::Appear);
    // Hides directly, because HideTip() does nothing while the pointer is over [more]. The display
    // time therefore ends there as well.
    connect(&FTimerOff, &QTimer::timeout, this, [this] {
        hide();
        FActive = false;
    });
}

int TTMS_ER_ToolTipKW::VisibleRows() const
{
    // With 12 rows and a DetailCount of 8, a tooltip shows 8 rows until it is enlarged and 12
    // afterwards.
    const int rows = int(FParams.ChildDetails.size());
    return (!FCanMaximize || FMaximized) ? rows : std::min(rows, Options.DetailCount);
}

// Adds up the same fonts, gaps and rows that paintEvent() walks through. A change to the layout in
// one of them has to be made in the other, or text will be cut off.
QSize TTMS_ER_ToolTipKW::sizeHint() const
{
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() + 2);
    big.setBold(true);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fb(big), fbo(bold), fp(font());
    const int icon = fp.height() + 4;
    int w = fb.horizontalAdvance(FParams.Caption) + icon + 6;
    int h = icon + 6;
    const int hh = fbo.height();
    h += 2 * hh + 12;
    const int label =
        std::max(fbo.horizontalAdvance(QStringLiteral("Parent")), fbo.horizontalAdvance(QStringLiteral("Child")));
    w = std::max(
        w, fbo.horizontalAdvance(QStringLiteral(": ")) + label +
               std::max(fbo.horizontalAdvance(FParams.ParentTitle), fbo.horizontalAdvance(FParams.ChildTitle)) + 12);
    h += 6;
    if (!FParams.DetailTitle.isEmpty()) {
        w = std::max(w, fbo.horizontalAdvance(FParams.DetailTitle) + 12);
        h += hh + 6;
    }
    const int n = VisibleRows();
    // With a font height of 14, three rows take 3 * 16 + 3 = 51 pixels; without rows the gap of 3
    // disappears too.
    h += (fp.height() + 2) * n + (n > 0 ? 3 : 0);
    for (int i = 0; i < n; ++i)
        w = std::max(
            w, fp.horizontalAdvance(FParams.ChildDetails[i] + QStringLiteral(" -> ") + FParams.ParentDetails[i]) + 25);
    // A shortened list needs one more line for [more]. Once enlarged, the tooltip has no such
    // line.
    if (!FMaximized && n < FParams.ChildDetails.size()) {
        h += fp.height() + 2;
        w = std::max(w, fp.horizontalAdvance(QStringLiteral("[more]")) + 25);
    }
    return {w + 12, h};
}

void TTMS_ER_ToolTipKW::ShowTip(QPoint AGlobal, const TTMS_ER_ToolTipParamsKW& AParams)
{
    if (!Options.Visible)
        return;
    // The same content on a visible tooltip changes nothing, so it neither jumps after the pointer
    // nor has its display time extended.
    if (FActive && AParams == FParams)
        return;
    FParams = AParams;
    FPoint = AGlobal;
    FCanMaximize = Options.DetailCount < FParams.ChildDetails.size();
    FMaximized = false;
    // When a tooltip is already showing, content for another link replaces it at once; the waiting
    // time applies to the first appearance. Starting a running timer again restarts the wait.
    if (Options.WaitInterval < 1 || FActive)
        Appear();
    else
        FTimerOn.start(Options.WaitInterval);
}

void TTMS_ER_ToolTipKW::Appear()
{
    // Appear() is also called directly, so a pending wait is cancelled to keep it from firing a
    // second time.
    FTimerOn.stop();
    resize(sizeHint());
    // Placed below and to the right of the pointer, so the tooltip does not open directly under
    // it.
    move(FPoint + QPoint(12, 16));
    show();
    raise();
    FActive = true;
    // The interval is kept at 1 millisecond or more, so the timer gets a positive time even if the
    // option is zero or negative.
    FTimerOff.start(std::max(1, Options.ShowInterval));
}

void TTMS_ER_ToolTipKW::HideTip()
{
    // With the pointer over [more], requests from the view, such as on its leave event, are
    // ignored so the click can still be made. Handlers that really want to close the tooltip clear
    // FOverMore first.
    if (FOverMore)
        return;
    // Also cancels a tooltip that is still waiting, so it cannot appear after the pointer has left
    // the link.
    FTimerOn.stop();
    FTimerOff.stop();
    hide();
    FActive = false;
    FMaximized = false;
}

void TTMS_ER_ToolTipKW::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, Options.StartColor);
    g.setColorAt(1, Options.EndColor);
    p.setBrush(g);
    p.setPen(QColor(0x60, 0x60, 0x60));
    // Half a pixel of inset puts the one pixel wide outline on pixel centres, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() + 2);
    big.setBold(true);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fp(font()), fbo(bold), fb(big);
    const int icon = fp.height() + 4;
    // The relationship icon: two small boxes joined by a line.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(QColor(0xDC, 0x8C, 0x6D).toRgb());
    p.drawRect(6, 6, icon / 2 - 1, icon / 2 - 1);
    p.drawRect(6 + icon / 2, 6 + icon / 2, icon / 2 - 1, icon / 2 - 1);
    // With an icon size of 20 the boxes start at (6, 6) and (16, 16). The line runs from (11, 16)
    // down to (11, 21) and then right to (16, 21), from the bottom of one box to the side of the
    // other.
    p.drawLine(6 + icon / 4, 6 + icon / 2, 6 + icon / 4, 6 + 3 * icon / 4);
    p.drawLine(6 + icon / 4, 6 + 3 * icon / 4, 6 + icon / 2, 6 + 3 * icon / 4);
    p.setFont(big);
    // The baseline that centres the caption's line height within the icon's height.
    const int cy = (icon - fb.height()) / 2 + 6 + fb.ascent();
    p.setPen(QColor(192, 192, 192));
    // The light copy is drawn first, one pixel to the right and above, and shows as an edge behind
    // the dark text.
    p.drawText(icon + 13, cy, FParams.Caption);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(icon + 12, cy + 1, FParams.Caption);
    int y = icon + 6;
    p.setFont(bold);
    // Both names start after the wider of the two labels, so they line up in one column.
    const int label =
        std::max(fbo.horizontalAdvance(QStringLiteral("Parent")), fbo.horizontalAdvance(QStringLiteral("Child")));
    // The rows below use the same two colours, which ties each attribute to the parent's or the
    // child's name above.
    const QColor parentColor = ColorFromBGR(0xC34721), childColor(128, 0, 0);
    for (int i = 0; i < 2; ++i) {
        y += 6;
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawText(12, y + fbo.ascent(),
                   (i == 0 ? QStringLiteral("Parent") : QStringLiteral("Child")) + QStringLiteral(": "));
        p.setPen(i == 0 ? parentColor : childColor);
        p.drawText(12 + label + fbo.horizontalAdvance(QStringLiteral(": ")), y + fbo.ascent(),
                   i == 0 ? FParams.ParentTitle : FParams.ChildTitle);
        y += fbo.height();
    }
    if (!FParams.DetailTitle.isEmpty()) {
        y += 6;
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawText(12, y + fbo.ascent(), FParams.DetailTitle);
        y += fbo.height();
    }
    p.setFont(font());
    const int n = VisibleRows();
    if (n > 0)
        y += 3;
    // Each row is drawn in three pieces because the colours differ. x advances by the width of
    // each piece, and the row ends about where the joined text measured in sizeHint() does.
    for (int i = 0; i < n; ++i) {
        int x = 25;
        p.setPen(childColor);
        p.drawText(x, y + fp.ascent(), FParams.ChildDetails[i]);
        x += fp.horizontalAdvance(FParams.ChildDetails[i]);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawText(x, y + fp.ascent(), QStringLiteral(" -> "));
        x += fp.horizontalAdvance(QStringLiteral(" -> "));
        p.setPen(parentColor);
        p.drawText(x, y + fp.ascent(), FParams.ParentDetails[i]);
        y += fp.height() + 2;
    }
    // The rectangle is set anew by each paint and stays empty when there is no [more] line. The
    // mouse handlers test it for that, so they work with the layout last painted.
    FMoreRect = {};
    if (!FMaximized && n < FParams.ChildDetails.size()) {
        QFont f = font();
        f.setUnderline(FOverMore);
        p.setFont(f);
        p.setPen(FOverMore ? parentColor : QColor(128, 128, 128));
        const int w = fp.horizontalAdvance(QStringLiteral("[more]"));
        FMoreRect = QRect((width() - w) / 2, y + 2, w, fp.height());
        p.drawText(FMoreRect, Qt::AlignCenter, QStringLiteral("[more]"));
    }
}

void TTMS_ER_ToolTipKW::mousePressEvent(QMouseEvent* AEvent)
{
    // A press on [more] shows the full list and starts the display time again; a press elsewhere
    // closes the tooltip.
    if (!FMoreRect.isEmpty() && FMoreRect.contains(AEvent->pos())) {
        FMaximized = !FMaximized;
        // The [more] line is about to go. If the flag stayed set, HideTip() would keep refusing to
        // close the tooltip.
        FOverMore = false;
        resize(sizeHint());
        FTimerOff.start(std::max(1, Options.ShowInterval));
        update();
        return;
    }
    // Must come before HideTip(), which returns early while the flag is set.
    FOverMore = false;
    HideTip();
}

void TTMS_ER_ToolTipKW::mouseMoveEvent(QMouseEvent* AEvent)
{
    const bool over = !FMoreRect.isEmpty() && FMoreRect.contains(AEvent->pos());
    // Repaints when the pointer enters or leaves [more], not for each move.
    if (over != FOverMore) {
        FOverMore = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    // Movement over the tooltip starts its display time again, so it stays open while it is being
    // read.
    FTimerOff.start(std::max(1, Options.ShowInterval));
}

void TTMS_ER_ToolTipKW::leaveEvent(QEvent*)
{
    FOverMore = false;
    HideTip();
}

// ---------------------------------------------------------------------------------------------------------
// The view

namespace {

// The legend's box over the view's upper right corner: a child of the view beside the viewport, so that
// scrolling the diagram leaves it in place.
class TLegendKW : public QWidget
{
public:
    explicit TLegendKW(QWidget* AParent) : QWidget(AParent)
    {
        setObjectName(QStringLiteral("diERDiagramLegend"));
        // Clicks and moves pass through the legend to what lies beneath it, so it does not block
        // work on the diagram.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // The pointers are borrowed from the diagram, not owned. UpdateLegend() replaces the list.
    std::vector<const TTMS_ER_DiagramAspectKW*> Aspects;

    int Unit() const { return fontMetrics().height(); }
    int TextWidth() const
    {
        int w = 0;
        for (const TTMS_ER_DiagramAspectKW* a : Aspects)
            w = std::max(w, fontMetrics().horizontalAdvance(a->Name()));
        return w;
    }
    // Half a line around and between the rows; a swatch two lines wide before each name.
    QSize sizeHint() const override
    {
        const int u = Unit(), gap = u / 2;
        // With a line height of 16 the gap is 8: three rows need 8 + 3 * 24 = 80 pixels in height,
        // and the width is 56 plus the longest name.
        return {gap + 2 * u + gap + TextWidth() + gap, gap + int(Aspects.size()) * (u + gap)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int u = Unit(), gap = u / 2;
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.setBrush(QColor(255, 255, 255, 235));
        // drawRect() with a one pixel pen reaches one pixel past the given size, so the frame is
        // made smaller to stay within the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        int y = gap;
        for (const TTMS_ER_DiagramAspectKW* a : Aspects) {
            const QRect swatch(gap, y, 2 * u, u);
            QLinearGradient g(swatch.topLeft(), swatch.topRight());
            g.setColorAt(0, a->Normal.HeaderBegin);
            g.setColorAt(1, a->Normal.HeaderEnd);
            p.setPen(a->Normal.Border);
            p.setBrush(g);
            p.drawRect(swatch);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(swatch.right() + gap, y, TextWidth() + gap, u), Qt::AlignLeft | Qt::AlignVCenter,
                       a->Name());
            y += u + gap;
        }
    }
};

} // namespace

TTMS_ER_DiagramViewKW::TTMS_ER_DiagramViewKW(TTMS_ER_DiagramKW* ADiagram, QWidget* AParent)
    : QGraphicsView(AParent), FDiagram(ADiagram), FScene(new QGraphicsScene(this)),
      FToolTip(new TTMS_ER_ToolTipKW(this))
{
    setObjectName(QStringLiteral("diERDiagram"));
    setScene(FScene);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setDragMode(RubberBandDrag);
    setViewportUpdateMode(SmartViewportUpdate);
    // Zooming with the wheel keeps the point of the diagram under the pointer in place where
    // scrolling allows it.
    setTransformationAnchor(AnchorUnderMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(palette().base());
    setMouseTracking(true);
    FScene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    connect(FDiagram, &TTMS_ER_DiagramKW::ContentChanged, this, &TTMS_ER_DiagramViewKW::Rebuild);
    // A change of looks keeps the items and just repaints them, while a change of content goes
    // through Rebuild(). The legend shows the aspects' colours and names, so it is refreshed too.
    connect(FDiagram, &TTMS_ER_DiagramKW::AppearanceChanged, this, [this] {
        FScene->update();
        UpdateLegend();
    });
    // The diagram may be destroyed before the view, which does not delete it. Methods that use
    // FDiagram on their own therefore test it for null.
    connect(FDiagram, &TTMS_ER_DiagramKW::destroyed, this, [this] { FDiagram = nullptr; });
    connect(FDiagram, &TTMS_ER_DiagramKW::DisplaySettingsChanged, this, &TTMS_ER_DiagramViewKW::UpdateRulers);
    // The rulers and the legend are created before the two calls at the end, since UpdateRulers()
    // uses the rulers and both calls lead to UpdateLegend().
    FRulers[0] = new TTMS_ER_RulerKW(this, Qt::Horizontal);
    FRulers[1] = new TTMS_ER_RulerKW(this, Qt::Vertical);
    FLegend = new TLegendKW(this);
    Rebuild();
    UpdateRulers();
}

TTMS_ER_DiagramViewKW::~TTMS_ER_DiagramViewKW()
{
    // The actions and their tools go while the view is still whole: they may point back at it.
    SetTool(nullptr);
    // The list is emptied before its actions are deleted, so a FindAction() during their
    // destruction cannot return one that is already gone.
    const QList<QAction*> actions = FActions;
    FActions.clear();
    qDeleteAll(actions);
    FRebuilding = true; // items leaving the scene must not write back into the diagram
    FScene->clear();
}

void TTMS_ER_DiagramViewKW::Rebuild()
{
    if (!FDiagram)
        return;
    // Set before the old items go and cleared after the new ones are in, so that neither step
    // changes the positions or selection stored in the diagram.
    FRebuilding = true;
    // Also forgets the covered link, which the diagram may no longer contain.
    HideToolTip();
    FScene->clear();
    // Clearing the scene has deleted the items, so these maps hold dangling pointers until they
    // are emptied and filled again.
    FLinkItems.clear();
    FBlockItems.clear();
    for (const auto& c : FDiagram->Controls()) {
        // A hidden control gets no item and no map entry, which is why later code looks items up
        // with find().
        if (!c->Visible())
            continue;
        if (auto* b = dynamic_cast<TTMS_ER_DiagramBlockKW*>(c.get())) {
            auto* item = new TTMS_ER_BlockItemKW(this, b);
            FScene->addItem(item);
            FBlockItems[b] = item;
        } else if (auto* l = dynamic_cast<TTMS_ER_DiagramLinkKW*>(c.get())) {
            auto* item = new TTMS_ER_LinkItemKW(this, l);
            FScene->addItem(item);
            FLinkItems[l] = item;
        }
    }
    FRebuilding = false;
    UpdateSceneRect();
    // The empty diagram's hint lies over the whole view: it comes and goes with the first block.
    viewport()->update();
    UpdateLegend();
}

QSize TTMS_ER_DiagramViewKW::sizeHint() const
{
    const QSize least(800, 600);
    if (!FDiagram)
        return least;
    const QRectF model = FDiagram->ModelRect();
    if (model.isEmpty())
        return least;
    // From the origin, as the diagram is drawn, with a margin beyond its far edges.
    const QRectF shown = transform().mapRect(model.united(QRectF(0, 0, 1, 1)).adjusted(0, 0, 24, 24));
    // The model has to fit beside everything that takes room in the view: rulers, frame and scroll
    // bars.
    const QMargins rulers = viewportMargins();
    const int w = int(std::ceil(shown.right())) + rulers.left() + rulers.right() + 2 * frameWidth() +
                  verticalScrollBar()->sizeHint().width();
    const int h = int(std::ceil(shown.bottom())) + rulers.top() + rulers.bottom() + 2 * frameWidth() +
                  horizontalScrollBar()->sizeHint().height();
    // Width and height grow separately. A model that needs 1200 by 400 gives 1200 by 600.
    return least.expandedTo(QSize(w, h));
}

void TTMS_ER_DiagramViewKW::UpdateSceneRect()
{
    QRectF r = FDiagram ? FDiagram->ModelRect() : QRectF();
    // The origin is part of the scene even if no block lies near it, and 200 units beyond the far
    // edges leave room for dragging. A model from (50, 40) to (500, 300) gives a scene from (0, 0)
    // to (700, 500).
    r = r.united(QRectF(0, 0, 1, 1)).adjusted(0, 0, 200, 200);
    FScene->setSceneRect(r);
}

void TTMS_ER_DiagramViewKW::BlockMoved(TTMS_ER_DiagramBlockKW* ABlock)
{
    if (FRebuilding || !FDiagram)
        return;
    // The moved block's links and the blocks at their other ends re-arrange their link points.
    std::vector<TTMS_ER_DiagramBlockKW*> blocks{ABlock};
    for (const auto& p : ABlock->LinkPoints())
        if (p->Link)
            for (int e = 0; e < 2; ++e)
                if (TTMS_ER_DiagramBlockKW* b = p->Link->EndBlock(e); b && b != ABlock)
                    blocks.push_back(b);
    // All the blocks settle their link points before a route is computed, because a route depends
    // on the points at both of its ends. A block joined by several links can occur more than once
    // in the list.
    for (TTMS_ER_DiagramBlockKW* b : blocks)
        b->ArrangeLinkPoints();
    for (TTMS_ER_DiagramBlockKW* b : blocks)
        for (const auto& p : b->LinkPoints())
            if (p->Link) {
                // The route is updated first, as the item then takes its new bounds and handles
                // from it.
                p->Link->UpdateRoute();
                if (auto it = FLinkItems.find(p->Link); it != FLinkItems.end())
                    it->second->RouteChanged();
            }
    UpdateSceneRect();
}

void TTMS_ER_DiagramViewKW::LinkRouteChanged(const TTMS_ER_DiagramLinkKW* ALink, bool ADeferred)
{
    if (ADeferred) {
        // A handle asks for this from its own release event, where it is still the mouse grabber.
        // By the time the timer fires the event is over and the handle can be replaced. The link
        // is used just as a lookup key then, so one that was removed meanwhile is simply not
        // found.
        QTimer::singleShot(0, this, [this, ALink] { LinkRouteChanged(ALink, false); });
        return;
    }
    if (auto it = FLinkItems.find(ALink); it != FLinkItems.end())
        it->second->RouteChanged();
    UpdateSceneRect();
}

void TTMS_ER_DiagramViewKW::SelectionFromScene()
{
    if (FRebuilding || !FDiagram)
        return;
    // The item has already stored its own flag in the diagram's object; what remains is to let the
    // diagram finish the selection change.
    FDiagram->EndUpdateSel();
}

void TTMS_ER_DiagramViewKW::SetZoom(double APercent)
{
    // Zoom is a percentage from 10 to 1000; a request for 1200 becomes 1000. If the value does not
    // change, no signal is sent.
    APercent = std::clamp(APercent, 10.0, 1000.0);
    if (std::abs(APercent - FZoom) < 1e-9)
        return;
    FZoom = APercent;
    setTransform(QTransform::fromScale(FZoom / 100, FZoom / 100));
    for (TTMS_ER_RulerKW* r : FRulers)
        r->update();
    UpdateLegend();
    emit ZoomChanged(int(FZoom));
}

QRectF TTMS_ER_DiagramViewKW::VisibleRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

void TTMS_ER_DiagramViewKW::FitRect(const QRectF& ARect)
{
    if (ARect.isEmpty())
        return;
    const QRectF r = ARect.adjusted(-2, -2, 2, 2);
    const QSize vp = viewport()->size();
    // The tighter direction decides. A rectangle of 396 by 196 becomes 400 by 200 with its margin;
    // in a viewport of 800 by 600 the ratios are 2 and 3, so the zoom is 200.
    const double z = std::min(vp.width() / r.width(), vp.height() / r.height()) * 100;
    // Rounding down to a whole percent keeps the rectangle within the viewport: 266.67 becomes
    // 266.
    SetZoom(std::floor(std::clamp(z, 10.0, 1000.0)));
    // Scroll bar values are in scaled pixels, so the position is computed from FZoom after
    // SetZoom() has changed it. A left edge at 100 with a zoom of 266 scrolls to 266.
    horizontalScrollBar()->setValue(RoundHalfUp(r.left() * FZoom / 100));
    verticalScrollBar()->setValue(RoundHalfUp(r.top() * FZoom / 100));
}

void TTMS_ER_DiagramViewKW::FitModel()
{
    if (FDiagram)
        FitRect(FDiagram->ModelRect());
}

void TTMS_ER_DiagramViewKW::FitSelection()
{
    if (!FDiagram || !FDiagram->HasSelectedBlock())
        FitModel();
    else
        FitRect(FDiagram->SelectionRect());
}

void TTMS_ER_DiagramViewKW::SetTool(TTMS_ER_DiagramToolBaseKW* ATool)
{
    if (FTool == ATool)
        return;
    if (FTool) {
        // The old tool is cancelled while it still has its view, so it can use the view to clean
        // up; after that it is detached.
        FTool->Cancel();
        FTool->FView = nullptr;
    }
    FTool = ATool;
    if (FTool) {
        FTool->FView = this;
        // A tool takes over the left button, so the rubber band selection is switched off until
        // the tool is removed.
        setDragMode(NoDrag);
        FTool->UpdateCursor();
    } else {
        setDragMode(RubberBandDrag);
        viewport()->unsetCursor();
    }
    emit ToolChanged();
}

QAction* TTMS_ER_DiagramViewKW::FindAction(const QString& AClassName) const
{
    // An action can be found by its class or by its object name. The class name comes from Qt's
    // meta-object, so a class without Q_OBJECT reports the name of its base class.
    for (QAction* a : FActions)
        if (a->metaObject()->className() == AClassName || a->objectName() == AClassName)
            return a;
    return nullptr;
}

void TTMS_ER_DiagramViewKW::ShowLinkToolTip(TTMS_ER_DiagramLinkKW* ALink, QPoint AGlobal)
{
    // No tooltip appears unless the view has the keyboard focus.
    if (!hasFocus() || !FToolTip->Options.Visible)
        return;
    TTMS_ER_ToolTipParamsKW params;
    if (!BuildToolTipParams(*ALink, params))
        return;
    FToolTip->ShowTip(AGlobal, params);
    // The link is remembered even if the tooltip is still waiting to appear, so mouseMoveEvent()
    // can tell a new link from the same one.
    FCoveredLink = ALink;
}

void TTMS_ER_DiagramViewKW::HideToolTip()
{
    FToolTip->HideTip();
    FCoveredLink = nullptr;
}

void TTMS_ER_DiagramViewKW::CopyVisibleToClipboard()
{
    if (FDiagram)
        CopyDiagramToClipboard(*FDiagram, VisibleRect());
}

void TTMS_ER_DiagramViewKW::drawBackground(QPainter* APainter, const QRectF& ARect)
{
    APainter->fillRect(ARect, backgroundBrush());
}

QString TTMS_ER_DiagramViewKW::EmptyDiagramHint()
{
    return QStringLiteral("This diagram is empty.\n\nTo draw the tables of a subject area, choose File > Export Data "
                          "Model As... in the main window and export to the ER Diagrammer.\nTo go on with a saved "
                          "diagram, use \"Open diagram\" on the tool bar; \"Import diagram data\" reads an exported "
                          "model file.");
}

std::vector<const TTMS_ER_DiagramAspectKW*> TTMS_ER_DiagramViewKW::LegendAspects(const TTMS_ER_DiagramKW& ADiagram)
{
    std::set<int> used;
    // Hidden blocks do not count, nor do blocks with the aspect number -1.
    for (const auto& c : ADiagram.Controls())
        if (auto* b = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()); b && b->Visible() && b->AspectID() != -1)
            used.insert(b->AspectID());
    std::vector<const TTMS_ER_DiagramAspectKW*> out;
    // Walking the diagram's own list gives the legend its order and lists an aspect once. Blocks
    // with the numbers 7, 3 and 7 and a list of 3, 5 and 7 give 3 and 7.
    for (int i = 0; i < ADiagram.Aspects().Count(); ++i)
        if (used.count(ADiagram.Aspects().Items(i)->ID()))
            out.push_back(ADiagram.Aspects().Items(i));
    return out;
}

void TTMS_ER_DiagramViewKW::drawForeground(QPainter* APainter, const QRectF& ARect)
{
    QGraphicsView::drawForeground(APainter, ARect);
    if (!FDiagram || FDiagram->BlockCount() > 0)
        return;
    APainter->save();
    // The hint is laid out in viewport pixels, so zoom and scroll position do not affect it. The
    // painter's state is restored afterwards for whatever is painted next.
    APainter->resetTransform();
    const QRect area = viewport()->rect().adjusted(24, 24, -24, -24);
    APainter->setPen(palette().color(QPalette::PlaceholderText));
    APainter->drawText(area, Qt::AlignCenter | Qt::TextWordWrap, EmptyDiagramHint());
    APainter->restore();
}

void TTMS_ER_DiagramViewKW::UpdateLegend()
{
    auto* legend = static_cast<TLegendKW*>(FLegend);
    if (!legend)
        return;
    legend->Aspects = FDiagram ? LegendAspects(*FDiagram) : std::vector<const TTMS_ER_DiagramAspectKW*>{};
    legend->setVisible(!legend->Aspects.empty());
    if (legend->Aspects.empty())
        return;
    const QSize size = legend->sizeHint();
    const QRect vp = viewport()->geometry();
    // The upper right corner unless a block or line shows there: then the first corner that is free, so the
    // legend never hides a part of the model (with no free corner it stays upper right).
    const int left = vp.left() + 8, right = vp.right() - 8 - size.width();
    const int top = vp.top() + 8, bottom = vp.bottom() - 8 - size.height();
    const QRect corners[] = {{QPoint(right, top), size}, {QPoint(right, bottom), size},
                             {QPoint(left, bottom), size}, {QPoint(left, top), size}};
    QRect place = corners[0];
    // The corners are in the view's coordinates, but items() expects those of the viewport. With
    // the viewport at (22, 22), a corner at (30, 30) is tested at (8, 8).
    for (const QRect& c : corners)
        if (items(c.translated(-vp.topLeft()), Qt::IntersectsItemShape).isEmpty()) {
            place = c;
            break;
        }
    legend->setGeometry(place);
    // The legend and the viewport are children of the same view, so it has to be raised to lie on
    // top.
    legend->raise();
    legend->update();
}

void TTMS_ER_DiagramViewKW::wheelEvent(QWheelEvent* AEvent)
{
    HideToolTip();
    if (AEvent->modifiers() & Qt::ControlModifier) {
        // Qt reports 120 for one notch of a common wheel. A delta of 240 is two notches and adds
        // 20 percentage points; a delta below 120 gives zero and leaves the zoom alone.
        const int notches = AEvent->angleDelta().y() / 120;
        if (notches != 0)
            SetZoom(FZoom + 10 * notches);
        AEvent->accept();
        return;
    }
    QGraphicsView::wheelEvent(AEvent);
}

void TTMS_ER_DiagramViewKW::mousePressEvent(QMouseEvent* AEvent)
{
    HideToolTip();
    if (FTool) {
        // Set before the tool's handler runs, so the handler already sees the button as down.
        if (AEvent->button() == Qt::LeftButton)
            FTool->FIsDown = true;
        const bool handled = FTool->MouseDown(AEvent->button(), AEvent->modifiers(), AEvent->pos());
        // The handler may have ended the tool through SetTool(), so the pointer is tested again
        // before it is used.
        if (FTool)
            FTool->UpdateCursor();
        if (handled)
            return;
    }
    // Panning with the middle button also works with an active tool, provided the tool did not use
    // the press.
    if (AEvent->button() == Qt::MiddleButton) {
        FPanning = true;
        FPanStart = AEvent->pos();
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    QGraphicsView::mousePressEvent(AEvent);
}

void TTMS_ER_DiagramViewKW::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (FTool) {
        const bool handled = FTool->MouseMove(AEvent->modifiers(), AEvent->pos());
        if (FTool)
            FTool->UpdateCursor();
        if (handled)
            return;
    }
    if (FPanning) {
        const QPoint d = AEvent->pos() - FPanStart;
        FPanStart = AEvent->pos();
        // The scroll bars move against the pointer, so the diagram follows it: dragging 10 pixels
        // to the right lowers the horizontal value by 10.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        return;
    }
    QGraphicsView::mouseMoveEvent(AEvent);
    // Hover handling stops here during a drag or while a tool is active, so neither is disturbed
    // by tooltips or cursor changes.
    if (AEvent->buttons() != Qt::NoButton || !FDiagram || FTool)
        return;
    if (FToolTip->Active() && (AEvent->modifiers() & Qt::ControlModifier))
        return; // Ctrl freezes the showing tooltip
    auto* link = dynamic_cast<TTMS_ER_DiagramLinkKW*>(FDiagram->DControlAtPos(mapToScene(AEvent->pos())));
    // Over a block or empty ground the cast gives null, so the cursor and the tooltip of the last
    // link are cleared.
    if (!link) {
        viewport()->unsetCursor();
        HideToolTip();
        return;
    }
    viewport()->setCursor(Qt::SizeAllCursor);
    // Until the tooltip is showing, each further move over the link asks again and restarts the
    // wait. It therefore appears once the pointer rests, at the last position.
    if (link != FCoveredLink || !FToolTip->Active())
        ShowLinkToolTip(link, AEvent->globalPosition().toPoint());
}

void TTMS_ER_DiagramViewKW::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (FTool) {
        const bool handled = FTool->MouseUp(AEvent->button(), AEvent->modifiers(), AEvent->pos());
        if (FTool) {
            // Cleared after MouseUp(), so the tool can still see in its handler that the button
            // had been down.
            if (AEvent->button() == Qt::LeftButton)
                FTool->FIsDown = false;
            FTool->UpdateCursor();
        }
        if (handled)
            return;
    }
    if (AEvent->button() == Qt::MiddleButton && FPanning) {
        FPanning = false;
        viewport()->unsetCursor();
        return;
    }
    QGraphicsView::mouseReleaseEvent(AEvent);
}

void TTMS_ER_DiagramViewKW::keyPressEvent(QKeyEvent* AEvent)
{
    if (FDiagram) {
        if (AEvent->key() == Qt::Key_Delete) {
            // Delete hides the selected objects; UndoHide() brings them back. The keys handled in
            // this block do not reach the tool.
            FDiagram->HideSelected();
            return;
        }
        if (AEvent->matches(QKeySequence::Copy)) {
            CopyVisibleToClipboard();
            return;
        }
        if (AEvent->key() == Qt::Key_Z && (AEvent->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Z asks for one step, and with Shift the value -1 asks for all of them, as the
            // menu's Undo Last and Undo All do.
            FDiagram->UndoHide((AEvent->modifiers() & Qt::ShiftModifier) ? -1 : 1);
            return;
        }
    }
    // The tool sees the key first, but the base class still receives it afterwards, as KeyDown()
    // returns nothing to say it was used.
    if (FTool)
        FTool->KeyDown(AEvent->key(), AEvent->modifiers());
    QGraphicsView::keyPressEvent(AEvent);
}

void TTMS_ER_DiagramViewKW::keyReleaseEvent(QKeyEvent* AEvent)
{
    if (FTool)
        FTool->KeyUp(AEvent->key(), AEvent->modifiers());
    QGraphicsView::keyReleaseEvent(AEvent);
}

void TTMS_ER_DiagramViewKW::leaveEvent(QEvent* AEvent)
{
    HideToolTip();
    QGraphicsView::leaveEvent(AEvent);
}

void TTMS_ER_DiagramViewKW::focusOutEvent(QFocusEvent* AEvent)
{
    HideToolTip();
    QGraphicsView::focusOutEvent(AEvent);
}

void TTMS_ER_DiagramViewKW::scrollContentsBy(int ADx, int ADy)
{
    HideToolTip();
    QGraphicsView::scrollContentsBy(ADx, ADy);
    // The rulers work out their origin from the scroll position, so they have to be painted again
    // after it has changed.
    for (TTMS_ER_RulerKW* r : FRulers)
        r->update();
    // Other blocks may now lie under the legend's corner, so its place is chosen again.
    UpdateLegend();
}

void TTMS_ER_DiagramViewKW::UpdateRulers()
{
    const bool show = FDiagram && FDiagram->ShowRulers();
    const int size = show ? TTMS_ER_RulerKW::RulerSize() : 0;
    // The rulers take the room at the viewport's top and left, so a point on a ruler never hits the diagram.
    setViewportMargins(size, size, 0, 0);
    // Read after the margins are set, since they move and shrink the viewport.
    const QRect vp = viewport()->geometry();
    // The top ruler also covers the corner above the left one. With a ruler size of 22 and a
    // viewport at (22, 22) that is 800 wide, it starts at (0, 0) and is 822 wide.
    FRulers[0]->setGeometry(vp.left() - size, vp.top() - size, vp.width() + size, size);
    FRulers[1]->setGeometry(vp.left() - size, vp.top(), size, vp.height());
    for (TTMS_ER_RulerKW* r : FRulers) {
        r->setVisible(show);
        r->update();
    }
    UpdateLegend();
}

void TTMS_ER_DiagramViewKW::resizeEvent(QResizeEvent* AEvent)
{
    QGraphicsView::resizeEvent(AEvent);
    // The base class has laid out the viewport by now, so the rulers and the legend are placed
    // from its new geometry.
    UpdateRulers();
}

// ---------------------------------------------------------------------------------------------------------
// Rulers

TTMS_ER_RulerKW::TTMS_ER_RulerKW(TTMS_ER_DiagramViewKW* AView, Qt::Orientation AOrientation)
    : QWidget(AView), FView(AView), FOrientation(AOrientation)
{
    setObjectName(AOrientation == Qt::Horizontal ? QStringLiteral("TopRuler") : QStringLiteral("LeftRuler"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

int TTMS_ER_RulerKW::RulerSize()
{
    // Depends on the application's font and not on a widget's, so the margin and both rulers agree
    // on one size.
    return QFontMetrics(QApplication::font()).height() + 6;
}

double TTMS_ER_RulerKW::UnitsPerCm() const
{
    // A diagram unit is one pixel at 100 percent. At 96 dots per inch a centimetre is about 37.8
    // units.
    return logicalDpiX() / 2.54;
}

QSize TTMS_ER_RulerKW::sizeHint() const
{
    return {RulerSize(), RulerSize()};
}

void TTMS_ER_RulerKW::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.setPen(pal.color(QPalette::Mid));
    const bool h = FOrientation == Qt::Horizontal;
    const int size = RulerSize();
    if (h)
        p.drawLine(0, height() - 1, width(), height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height());
    // The diagram coordinate at the ruler's first pixel, and screen pixels per millimetre.
    const QPointF origin = FView->mapToScene(QPoint(0, 0));
    const double scale = FView->Zoom() / 100;
    // At 96 dots per inch this is about 3.78 at 100 percent. That is below 4, so ticks come every
    // 5 millimetres; at 200 percent it is 7.56 and each millimetre has a tick; at 10 percent ticks
    // come every 10.
    const double pxPerMm = UnitsPerCm() * scale / 10;
    // Without a positive scale the tick positions would not advance, and the loop below would not
    // reach its end.
    if (pxPerMm <= 0)
        return;
    const double start = h ? origin.x() : origin.y();
    const int offset = h ? size : 0; // the top ruler begins above the left ruler
    const int length = h ? width() : height();
    // Millimetre ticks only when they are far enough apart to read.
    const int step = pxPerMm >= 4 ? 1 : pxPerMm * 5 >= 4 ? 5 : 10;
    // Rounded down to a multiple of the step, so ticks fall on round values however far the view
    // is scrolled. A start of 100 units at 3.78 pixels per millimetre is 26.5, which gives 25 for
    // a step of 5.
    const long long firstMm = static_cast<long long>(std::floor(start * scale / pxPerMm / step)) * step;
    p.setPen(pal.color(QPalette::ButtonText));
    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.8));
    p.setFont(f);
    for (long long mm = firstMm;; mm += step) {
        const double pos = offset + (mm * pxPerMm - start * scale);
        if (pos > length)
            break;
        // The first value may lie before the visible part. In the example, 25 millimetres falls at
        // about -5.5 and is skipped, and 30 is drawn at 13.4. On the top ruler this also keeps the
        // corner clear.
        if (pos < offset)
            continue;
        const bool cm = mm % 10 == 0;
        // For a ruler of 22 pixels the ticks are 11 long at centimetres, 7 at half centimetres and
        // 4 elsewhere.
        const int tick = cm ? size / 2 : mm % 5 == 0 ? size / 3 : size / 5;
        if (h)
            p.drawLine(QPointF(pos, size - tick), QPointF(pos, size - 1));
        else
            p.drawLine(QPointF(size - tick, pos), QPointF(size - 1, pos));
        // Numbers need 24 pixels per centimetre; with less room just every fifth centimetre is
        // numbered. At 50 percent and 96 dots per inch there are 18.9, so 0, 5 and 10 appear.
        if (cm && (pxPerMm * 10 >= 24 || mm % 50 == 0)) {
            const QString text = QString::number(mm / 10);
            if (h)
                p.drawText(QPointF(pos + 2, p.fontMetrics().ascent() + 1), text);
            else
                p.drawText(QPointF(2, pos + p.fontMetrics().ascent() + 1), text);
        }
    }
}

void TTMS_ER_DiagramViewKW::contextMenuEvent(QContextMenuEvent* AEvent)
{
    if (!FDiagram)
        return;
    // The result is null over empty ground or a link. The menu is built all the same, and passes
    // the null on to Autolayout.
    auto* block = dynamic_cast<TTMS_ER_DiagramBlockKW*>(FDiagram->DControlAtPos(mapToScene(AEvent->pos()), true));
    QMenu* menu = BuildPopupMenu(block, false);
    HideToolTip();
    if (!menu->isEmpty())
        menu->exec(AEvent->globalPos());
}

QMenu* TTMS_ER_DiagramViewKW::BuildPopupMenu(TTMS_ER_DiagramBlockKW* ABlock, bool AEnableAll)
{
    // The view keeps one menu at a time, so a menu returned earlier becomes invalid with the next
    // call. The diagram must exist here, as its settings are read without a check;
    // contextMenuEvent() tests that beforehand.
    delete FPopupMenu;
    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("ERDiagramPopupMenu"));
    TTMS_ER_DiagramKW* d = FDiagram;
    QMenu* zoom = FPopupMenu->addMenu(QStringLiteral("Zoom Tools"));
    for (const char* cls : {"TTMS_ER_ZoomInDiagramActionKW", "TTMS_ER_ZoomOutDiagramActionKW"}) {
        // The entries hand their click to the view's registered zoom actions. If an action has not
        // been registered, its entry is shown disabled.
        QAction* src = FindAction(QLatin1String(cls));
        QAction* a = zoom->addAction(QLatin1String(cls) == QLatin1String("TTMS_ER_ZoomInDiagramActionKW")
                                         ? QStringLiteral("Zoom In")
                                         : QStringLiteral("Zoom Out"));
        a->setEnabled(src != nullptr);
        if (src)
            connect(a, &QAction::triggered, src, &QAction::trigger);
    }
    zoom->addSeparator();
    connect(zoom->addAction(QStringLiteral("Fit Model")), &QAction::triggered, this, &TTMS_ER_DiagramViewKW::FitModel);
    connect(zoom->addAction(QStringLiteral("Fit Selection")), &QAction::triggered, this,
            &TTMS_ER_DiagramViewKW::FitSelection);
    FPopupMenu->addSeparator();
    // The position of a text in the list is cast to the enumeration value, so the texts must stay
    // in the order of the enumerators.
    auto radioGroup = [&](const QString& ATitle, const QStringList& AItems, int ACurrent,
                          std::function<void(int)> ASet) {
        QMenu* m = FPopupMenu->addMenu(ATitle);
        auto* group = new QActionGroup(m);
        for (int i = 0; i < AItems.size(); ++i) {
            QAction* a = m->addAction(AItems[i]);
            a->setCheckable(true);
            a->setChecked(i == ACurrent);
            group->addAction(a);
            // The setter and the index are captured by value, because the locals of this function
            // are gone by the time an entry is chosen.
            connect(a, &QAction::triggered, this, [ASet, i] { ASet(i); });
        }
    };
    radioGroup(QStringLiteral("Model Display Level"),
               {QStringLiteral("Entity"), QStringLiteral("Primary Key"), QStringLiteral("Primary and Foreign Keys"),
                QStringLiteral("All Attributes")},
               int(d->ModelDisplayLevel()), [d](int i) { d->SetModelDisplayLevel(TTMS_ER_ModelDisplayLevelKW(i)); });
    radioGroup(QStringLiteral("Model Display Type"),
               {QStringLiteral("Logical"), QStringLiteral("Physical"), QStringLiteral("Logical / Physical")},
               int(d->ModelDisplayType()), [d](int i) { d->SetModelDisplayType(TTMS_ER_ModelDisplayTypeKW(i)); });
    radioGroup(QStringLiteral("Model Display Notation"),
               {QStringLiteral("Information Engineering"), QStringLiteral("IDEF1X")}, int(d->ModelDisplayNotation()),
               [d](int i) { d->SetModelDisplayNotation(TTMS_ER_ModelDisplayNotationKW(i)); });
    FPopupMenu->addSeparator();
    // One checkable item per option of a set; choosing it toggles the option.
    auto toggles = [&]<class E>(const QString& ATitle, TEnumSetKW<E> ASet, int ACount, QString (*AName)(E),
                                std::type_identity_t<std::function<void(TEnumSetKW<E>)>> AApply) {
        QMenu* m = FPopupMenu->addMenu(ATitle);
        for (int i = 0; i < ACount; ++i) {
            const E o = E(i);
            QAction* a = m->addAction(AName(o));
            a->setCheckable(true);
            a->setChecked(ASet.Contains(o));
            // Each entry holds its own copy of the set as it was when the menu was built, switches
            // its one option and applies the whole set. The menu is rebuilt for each opening, so
            // the copy starts from the current options.
            connect(a, &QAction::triggered, this, [ASet, o, AApply]() mutable {
                ASet.Contains(o) ? ASet.Exclude(o) : ASet.Include(o);
                AApply(ASet);
            });
        }
    };
    // The number tells how many options are offered, counted from enumerator 0, so a new
    // enumerator needs a larger number to appear in the menu.
    toggles(QStringLiteral("Entity Display"), d->EntityDisplayOptions(), 3, EntityDisplayOptionName,
            [d](auto s) { d->SetEntityDisplayOptions(s); });
    toggles(QStringLiteral("View Display"), d->ViewDisplayOptions(), 3, ViewDisplayOptionName,
            [d](auto s) { d->SetViewDisplayOptions(s); });
    toggles(QStringLiteral("Key Display"), d->KeyDisplayOptions(), 4, KeyDisplayOptionName,
            [d](auto s) { d->SetKeyDisplayOptions(s); });
    FPopupMenu->addSeparator();
    QAction* hide = FPopupMenu->addAction(QStringLiteral("Hide Selected Objects"), d, &TTMS_ER_DiagramKW::HideSelected);
    hide->setShortcut(QKeySequence(Qt::Key_Delete));
    // AEnableAll enables the entry whatever the state of the diagram; otherwise it needs a
    // selection, as the undo entries below need something hidden to bring back.
    hide->setEnabled(AEnableAll || d->HasSelection());
    QAction* undoLast = FPopupMenu->addAction(QStringLiteral("Undo Last"), this, [d] { d->UndoHide(1); });
    undoLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoLast->setEnabled(AEnableAll || d->HideUndoCount() > 0);
    QAction* undoAll = FPopupMenu->addAction(QStringLiteral("Undo All"), this, [d] { d->UndoHide(-1); });
    undoAll->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
    undoAll->setEnabled(AEnableAll || d->HideUndoCount() > 0);
    FPopupMenu->addSeparator();
    QAction* copy = FPopupMenu->addAction(QStringLiteral("Copy to Clipboard as Picture"), this,
                                          &TTMS_ER_DiagramViewKW::CopyVisibleToClipboard);
    copy->setShortcut(QKeySequence::Copy);
    FPopupMenu->addSeparator();
    QAction* ruler = FPopupMenu->addAction(QStringLiteral("Show Ruler"), this, [d] { d->SetShowRulers(!d->ShowRulers()); });
    ruler->setCheckable(true);
    ruler->setChecked(d->ShowRulers());
    // ABlock is kept as a plain pointer until the entry is chosen, so the block has to live as
    // long as the menu is in use.
    QAction* autolayout =
        FPopupMenu->addAction(QStringLiteral("Autolayout"), this, [d, ABlock] { d->AutoLayout(ABlock); });
    Q_UNUSED(autolayout);
    QAction* autosize = FPopupMenu->addAction(QStringLiteral("AutoSize by Text Length"), this,
                                              [d] { d->SetAutoSizeByTextLength(!d->AutoSizeByTextLength()); });
    autosize->setCheckable(true);
    autosize->setChecked(d->AutoSizeByTextLength());
    return FPopupMenu;
}
