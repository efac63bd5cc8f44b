#pragma once
// Where a secondary window opens: beside the window it belongs to, never over what that window shows.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The place for a window of ASize beside AOwner within AArea (all in one coordinate system): to the right of
// the owner, else to its left, else below, else above, on the first side with room for the whole window, lined
// up with the owner's top (or left) edge and kept inside the area. A window that may be smaller (down to
// AMinimum, when given) is made as small as the room where no side has room for it whole. Where no side has
// room even so, the place on the side with the most room, at full size, so the window covers as little of its
// owner as the area allows; with AKeepInSight (a part of the owner whose controls must stay visible), the
// window is placed beside that part by the same rule instead, covering the rest of the owner but not it.
QRect S_PlaceBesideRect(const QRect& AOwner, const QSize& ASize, const QRect& AArea, const QSize& AMinimum = {},
                        const QRect& AKeepInSight = {});

// Moves AWindow beside AOwner: a top-level window beside the owner's window frame on the owner's screen (a
// window not shown yet first takes its opening size), an MDI child beside the owner's MDI child in their
// work area. AOwner may be the owner's window or any widget in it. Where no side has room for it whole, the
// window gives up size down to its minimum rather than cover its owner; where it must cover the owner, it
// leaves AKeepInSight (a widget of the owner, when given) in sight.
void S_PlaceBeside(QWidget& AWindow, const QWidget& AOwner, const QWidget* AKeepInSight = nullptr);
// The same with the part to keep in sight given as a rectangle in screen coordinates (an invalid one: none),
// for a part that is no widget of its own (a list's first rows and the buttons beside it).
void S_PlaceBeside(QWidget& AWindow, const QWidget& AOwner, const QRect& AKeepInSight);
