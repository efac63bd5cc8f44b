#include "application/kwWindowPlacement.h"

#include "application/kwLook.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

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

} // namespace

QRect S_PlaceBesideRect(const QRect& AOwner, const QSize& ASize, const QRect& AArea, const QSize& AMinimum)
{
    const QSize minimum = AMinimum.isValid() ? AMinimum.boundedTo(ASize) : ASize;
    // The room on each side: right, left, below, above.
    const QRect rooms[] = {
        QRect(QPoint(AOwner.right() + 1, AArea.top()), AArea.bottomRight()),
        QRect(AArea.topLeft(), QPoint(AOwner.left() - 1, AArea.bottom())),
        QRect(QPoint(AArea.left(), AOwner.bottom() + 1), AArea.bottomRight()),
        QRect(AArea.topLeft(), QPoint(AArea.right(), AOwner.top() - 1)),
    };
    // The window of ASize on side ASide of the owner, kept inside AInside.
    const auto placed = [&](int ASide, QSize AWindowSize, const QRect& AInside) {
        const int w = AWindowSize.width(), h = AWindowSize.height();
        int x = ASide == 0 ? AOwner.right() + 1 : ASide == 1 ? AOwner.left() - w : AOwner.left();
        int y = ASide == 2 ? AOwner.bottom() + 1 : ASide == 3 ? AOwner.top() - h : AOwner.top();
        x = Clamped(x, AInside.left(), std::max(AInside.left(), AInside.right() - w + 1));
        y = Clamped(y, AInside.top(), std::max(AInside.top(), AInside.bottom() - h + 1));
        return QRect(QPoint(x, y), AWindowSize);
    };
    for (int side = 0; side < 4; ++side)
        if (rooms[side].width() >= ASize.width() && rooms[side].height() >= ASize.height())
            return placed(side, ASize, rooms[side]);
    for (int side = 0; side < 4; ++side)
        if (rooms[side].width() >= minimum.width() && rooms[side].height() >= minimum.height())
            return placed(side, ASize.boundedTo(rooms[side].size()), rooms[side]);
    int best = 0;
    for (int side = 1; side < 4; ++side)
        if (std::max(0, rooms[side].width()) * std::max(0, rooms[side].height()) >
            std::max(0, rooms[best].width()) * std::max(0, rooms[best].height()))
            best = side;
    return placed(best, ASize, AArea);
}

void S_PlaceBeside(QWidget& AWindow, const QWidget& AOwner)
{
    if (QMdiSubWindow* sub = SubWindowOf(AWindow); sub && !AWindow.isWindow()) {
        QMdiSubWindow* owner = SubWindowOf(AOwner);
        QMdiArea* area = sub->mdiArea();
        if (!owner || owner == sub || !area)
            return;
        sub->setGeometry(S_PlaceBesideRect(owner->geometry(), sub->size(), QRect(QPoint(0, 0), area->viewport()->size()),
                                           sub->minimumSizeHint().expandedTo(sub->minimumSize())));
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
                                       AWindow.minimumSizeHint().expandedTo(AWindow.minimumSize()) + frame);
    AWindow.resize(at.size() - frame);
    // A window's position is the one of its frame.
    AWindow.move(at.topLeft());
}
