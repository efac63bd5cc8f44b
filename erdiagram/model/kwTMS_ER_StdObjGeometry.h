#pragma once
// The geometry of ER diagrams as plain functions: block layout, orthogonal link routes, hit distances,
// link-point placement on a side and the splitting of a diagram into printed pages. Units are diagram
// units (pixels at zoom 100).
#include <QPointF>
#include <QRectF>

#include <cmath>
#include <vector>

// The side a link end leaves its block through; horizontal and vertical mean "along this axis, towards
// the other end".
enum class TAnchorOrientationKW : quint8 { aoNone, aoHorizontal, aoVertical, aoUp, aoDown, aoLeft, aoRight };
TAnchorOrientationKW OppositeOrientation(TAnchorOrientationKW AValue);

struct TRoutePointKW
{
    double X = 0, Y = 0;
    TAnchorOrientationKW Dir = TAnchorOrientationKW::aoNone;
};

// The direction in which A leaves towards B (up, down, left or right).
TAnchorOrientationKW LeavingDirection(const TRoutePointKW& A, const TRoutePointKW& B);
// The corner points of an orthogonal route from AStart to AEnd, both ends included; each end leaves along
// its direction, an end that turns away from the other first steps 20 units out of its block.
std::vector<QPointF> RouteOrthogonal(const TRoutePointKW& AStart, const TRoutePointKW& AEnd);
// The same route keeping the segment lengths of APrevious (the user may have dragged its segments) when
// the new route has its shape: as many segments, more than two, the end segments along the same axes.
// Each kept step is at least 1 and stays short of the other end.
std::vector<QPointF> RouteOrthogonal(const TRoutePointKW& AStart, const TRoutePointKW& AEnd,
                                     const std::vector<QPointF>& APrevious);

// Whether the orthogonal segment AB runs through the inside of ARect (touching its border is not crossing).
bool SegmentCrossesRect(QPointF A, QPointF B, const QRectF& ARect);
// Whether a segment of the route runs through the inside of one of ABlocks.
bool RouteCrossesBlocks(const std::vector<QPointF>& ARoute, const std::vector<QRectF>& ABlocks);
// An orthogonal route from AStart to AEnd through the gaps between ABlocks: each end first steps a little
// out of its block along its direction (AStart and AEnd must have a leaving direction: up, down, left or
// right), the route runs around every block and prefers few corners. Empty when the blocks leave no way.
std::vector<QPointF> RouteAroundBlocks(const TRoutePointKW& AStart, const TRoutePointKW& AEnd,
                                       const std::vector<QRectF>& ABlocks);

// Moves routes apart where two of them run on one line, so every line can be followed to its end: an inner
// segment (not the first or last, which its block holds) that shares a stretch of its line with another
// route's segment moves across its direction by steps of ASpacing to the nearest line that is at least
// ASpacing from every other route's parallel segment beside it, as long as the route then crosses no block
// of ABlocks it did not cross before. The corners at its ends move with it.
void SeparateRoutes(const std::vector<std::vector<QPointF>*>& ARoutes, const std::vector<QRectF>& ABlocks,
                    double ASpacing);

// Where a link end sits on its block: the side and the position in percent of the block's extent.
struct TSidePositionKW
{
    TAnchorOrientationKW Orientation = TAnchorOrientationKW::aoNone;
    double PosX = 50, PosY = 50;
    bool operator==(const TSidePositionKW&) const = default;
};
bool IsVerticalSide(TAnchorOrientationKW ASide);
// The end moved with its line by AOffset: it slides along its side, clamped to the block's extent.
TSidePositionKW SlideAlongSide(const QRectF& ABlock, const TSidePositionKW& APos, QPointF AOffset);
// The end dragged to AMouse: it follows along its side, clamped; past the block's centre it goes to the
// opposite side and snaps to it (upper side 0 percent, lower 100, left 0, right 100).
TSidePositionKW DragEndOnSide(const QRectF& ABlock, TAnchorOrientationKW ASide, QPointF AMouse);

// Layout constants.
constexpr double LayoutColumnGap = 70;
constexpr double LayoutBlockGap = 35;
constexpr double LayoutDefaultBlockWidth = 140;
// The distance between two links that would share a line.
constexpr double LinkLaneSpacing = 8;

struct TLayoutBlockKW
{
    double Width = LayoutDefaultBlockWidth, Height = 0;
    int Level = 0;
    bool Star = false;
    int LinkCount = 0;        // links to star blocks (in columns: all its links)
    double Left = 0, Top = 0; // result
};

// The width a block gets from the width of its caption.
double AutoBlockWidth(double ATextWidth, double ATextMargin, bool AAutoSizeByTextLength, int AMaxBlockAutoWidth);
// Places the blocks: columns when none is a star, else the star arrangement (ALevelMode: side columns
// are split by level and have no height limit).
void LayoutBlocks(std::vector<TLayoutBlockKW>& ABlocks, bool ALevelMode);

// Distance from P to the segment AB and to the nearest segment of a polyline.
double DistanceToSegment(QPointF P, QPointF A, QPointF B);
double DistanceToPolyline(QPointF P, const std::vector<QPointF>& APoints);

// Position in percent of the k-th of n link points spread evenly along one side.
double SidePositionPercent(int AIndex, int ACount);

// Pages needed for an extent: the converted extent rounded, divided by the page extent rounded, rounded up.
int PageCount(double AExtent, double AConversion, double APageExtent);
struct TPageCellKW
{
    int Row = 0, Col = 0; // from 0
    bool operator==(const TPageCellKW&) const = default;
};
TPageCellKW PageCell(int APageIndex, int AColCount);

// Rounding of lengths to whole pixels: half up.
inline int RoundHalfUp(double AValue)
{
    return int(std::floor(AValue + 0.5));
}
