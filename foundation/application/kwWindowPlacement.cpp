#include "application/kwWindowPlacement.h"

#include "application/kwLook.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace {

int Clamped(int AValue, int ALow, int AHigh)
{
    return std::max(ALow, std::min(AValue, AHigh));
}

QMdiSubWindow* SubWindowOf(const QWidget& AWidget)
{
    for (QWidget* w = const_cast<QWidget*>(&AWidget); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

// The frame a window manager puts around a window that has not been shown yet: the style's title bar and a
// thin border (as S_WindowArea assumes).
QSize FrameExtra(const QWidget& AWindow)
{
    if (AWindow.testAttribute(Qt::WA_WState_Created) && AWindow.frameGeometry() != AWindow.geometry())
        return AWindow.frameGeometry().size() - AWindow.geometry().size();
    const int border = 4;
    return {2 * border, AWindow.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border};
}

// The window of ASize on side ASide (right, left, below, above) of AOwner, lined up with the owner's top
// (or left) edge, kept inside AInside.
QRect PlacedOnSide(const QRect& AOwner, int ASide, const QSize& ASize, const QRect& AInside)
{
    const int w = ASize.width(), h = ASize.height();
    int x = ASide == 0 ? AOwner.right() + 1 : ASide == 1 ? AOwner.left() - w : AOwner.left();
    int y = ASide == 2 ? AOwner.bottom() + 1 : ASide == 3 ? AOwner.top() - h : AOwner.top();
    x = Clamped(x, AInside.left(), std::max(AInside.left(), AInside.right() - w + 1));
    y = Clamped(y, AInside.top(), std::max(AInside.top(), AInside.bottom() - h + 1));
    return QRect(QPoint(x, y), ASize);
}

// The room on each side of AOwner within AArea: right, left, below, above.
std::array<QRect, 4> Rooms(const QRect& AOwner, const QRect& AArea)
{
    return {QRect(QPoint(AOwner.right() + 1, AArea.top()), AArea.bottomRight()),
            QRect(AArea.topLeft(), QPoint(AOwner.left() - 1, AArea.bottom())),
            QRect(QPoint(AArea.left(), AOwner.bottom() + 1), AArea.bottomRight()),
            QRect(AArea.topLeft(), QPoint(AArea.right(), AOwner.top() - 1))};
}

// Beside AOwner on the first side with room for the whole window, else for the window made as small as
// the room down to AMinimum; nothing where no side has room even so.
std::optional<QRect> PlaceWithRoom(const QRect& AOwner, const QSize& ASize, const QRect& AArea, const QSize& AMinimum)
{
    const QSize minimum = AMinimum.isValid() ? AMinimum.boundedTo(ASize) : ASize;
    const std::array<QRect, 4> rooms = Rooms(AOwner, AArea);
    for (int side = 0; side < 4; ++side)
        if (rooms[side].width() >= ASize.width() && rooms[side].height() >= ASize.height())
            return PlacedOnSide(AOwner, side, ASize, rooms[side]);
    for (int side = 0; side < 4; ++side)
        if (rooms[side].width() >= minimum.width() && rooms[side].height() >= minimum.height())
            return PlacedOnSide(AOwner, side, ASize.boundedTo(rooms[side].size()), rooms[side]);
    return std::nullopt;
}

// On the side of AOwner with the most room, at full size, within AArea.
QRect PlaceWithMostRoom(const QRect& AOwner, const QSize& ASize, const QRect& AArea)
{
    const std::array<QRect, 4> rooms = Rooms(AOwner, AArea);
    const auto room = [&](int ASide) { return std::max(0, rooms[ASide].width()) * std::max(0, rooms[ASide].height()); };
    int best = 0;
    for (int side = 1; side < 4; ++side)
        if (room(side) > room(best))
            best = side;
    return PlacedOnSide(AOwner, best, ASize, AArea);
}

} // namespace

QRect S_PlaceBesideRect(const QRect& AOwner, const QSize& ASize, const QRect& AArea, const QSize& AMinimum,
                        const QRect& AKeepInSight)
{
    if (std::optional<QRect> beside = PlaceWithRoom(AOwner, ASize, AArea, AMinimum))
        return *beside;
    if (AKeepInSight.isValid()) {
        if (std::optional<QRect> beside = PlaceWithRoom(AKeepInSight, ASize, AArea, AMinimum))
            return *beside;
        return PlaceWithMostRoom(AKeepInSight, ASize, AArea);
    }
    return PlaceWithMostRoom(AOwner, ASize, AArea);
}

void S_PlaceBeside(QWidget& AWindow, const QWidget& AOwner, const QWidget* AKeepInSight)
{
    S_PlaceBeside(AWindow, AOwner,
                  AKeepInSight ? QRect(AKeepInSight->mapToGlobal(QPoint(0, 0)), AKeepInSight->size()) : QRect());
}

void S_PlaceBeside(QWidget& AWindow, const QWidget& AOwner, const QRect& AKeepInSight)
{
    if (QMdiSubWindow* sub = SubWindowOf(AWindow); sub && !AWindow.isWindow()) {
        QMdiSubWindow* owner = SubWindowOf(AOwner);
        QMdiArea* area = sub->mdiArea();
        if (!owner || owner == sub || !area)
            return;
        const QRect keep = AKeepInSight.isValid()
                               ? QRect(area->viewport()->mapFromGlobal(AKeepInSight.topLeft()), AKeepInSight.size())
                               : QRect();
        sub->setGeometry(S_PlaceBesideRect(owner->geometry(), sub->size(), QRect(QPoint(0, 0), area->viewport()->size()),
                                           sub->minimumSizeHint().expandedTo(sub->minimumSize()), keep));
        return;
    }
    if (!AWindow.isWindow())
        return;
    // The owner's outline on the screen: its MDI child's frame, or its window's frame.
    QRect owner;
    if (QMdiSubWindow* sub = SubWindowOf(AOwner))
        owner = QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size());
    else
        owner = AOwner.window()->frameGeometry();
    const QScreen* screen = AOwner.window()->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = FrameExtra(AWindow);
    if (!AWindow.isVisible())
        AWindow.resize(S_OpeningSize(AWindow, area.size() - frame));
    const QRect at = S_PlaceBesideRect(owner, AWindow.size() + frame, area,
                                       AWindow.minimumSizeHint().expandedTo(AWindow.minimumSize()) + frame,
                                       AKeepInSight);
    AWindow.resize(at.size() - frame);
    // A window's position is the one of its frame.
    AWindow.move(at.topLeft());
}
