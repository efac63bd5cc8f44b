#include "kwTMS_ER_StdObjGeometry.h"

#include <algorithm>
#include <cmath>

using AO = TAnchorOrientationKW;

TAnchorOrientationKW OppositeOrientation(TAnchorOrientationKW AValue)
{
    switch (AValue) {
    case AO::aoUp:
        return AO::aoDown;
    case AO::aoDown:
        return AO::aoUp;
    case AO::aoLeft:
        return AO::aoRight;
    case AO::aoRight:
        return AO::aoLeft;
    default:
        return AValue;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Routing

namespace {

bool IsVerticalDir(AO d)
{
    return d == AO::aoUp || d == AO::aoDown || d == AO::aoVertical;
}

bool StraightJoinable(AO da, AO db, const TRoutePointKW& A, const TRoutePointKW& B)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    const bool sameY = std::abs(dy) < 1e-9, sameX = std::abs(dx) < 1e-9;
    return (da == AO::aoRight && db == AO::aoLeft && dx > 0 && sameY) ||
           (da == AO::aoLeft && db == AO::aoRight && dx < 0 && sameY) ||
           (da == AO::aoDown && db == AO::aoUp && dy > 0 && sameX) ||
           (da == AO::aoUp && db == AO::aoDown && dy < 0 && sameX);
}

bool PointsAt(AO da, const TRoutePointKW& A, const TRoutePointKW& B)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    return (da == AO::aoRight && dx > 0) || (da == AO::aoLeft && dx < 0) || (da == AO::aoDown && dy > 0) ||
           (da == AO::aoUp && dy < 0);
}

// One corner out of A towards B along A's leaving direction; A becomes the new point turned by 90 degrees.
// AKept is a length the user gave this segment (0: none): it is taken, at least 1 and short of the reach.
void StepFrom(TRoutePointKW& A, const TRoutePointKW& B, double AReach, double AKept)
{
    const AO d = LeavingDirection(A, B);
    double step = AKept > 0 ? std::max(AKept, 1.0) : AReach / 2;
    step = std::min(step, AReach - 1);
    switch (d) {
    case AO::aoRight:
        A.X += step;
        break;
    case AO::aoLeft:
        A.X -= step;
        break;
    case AO::aoDown:
        A.Y += step;
        break;
    default:
        A.Y -= step;
        break;
    }
    A.Dir = IsVerticalDir(d) ? AO::aoHorizontal : AO::aoVertical;
}

double SegmentLength(const std::vector<QPointF>& APoints, int AIndex)
{
    if (AIndex < 0 || AIndex + 1 >= int(APoints.size()))
        return 0;
    const QPointF d = APoints[size_t(AIndex) + 1] - APoints[size_t(AIndex)];
    return std::abs(d.x()) + std::abs(d.y()); // orthogonal: one of the two is 0
}

bool RunsVertical(const std::vector<QPointF>& APoints, int AIndex)
{
    return std::abs(APoints[size_t(AIndex)].x() - APoints[size_t(AIndex) + 1].x()) < 1e-9;
}

std::vector<QPointF> Route(const TRoutePointKW& AStart, const TRoutePointKW& AEnd, const std::vector<QPointF>* AKept)
{
    std::vector<QPointF> head{{AStart.X, AStart.Y}}, tail{{AEnd.X, AEnd.Y}};
    TRoutePointKW s = AStart, e = AEnd;
    const int keptSegments = AKept ? int(AKept->size()) - 1 : 0;
    auto kept = [&](bool AFromStart) {
        if (!AKept)
            return 0.0;
        const int k = AFromStart ? int(head.size()) - 1 : keptSegments - int(tail.size());
        return SegmentLength(*AKept, k);
    };
    bool joined = false;
    // Every step turns its end; a route never needs more than a handful of corners.
    for (int guard = 0; guard < 8 && !joined; ++guard) {
        const AO ds = LeavingDirection(s, e), de = LeavingDirection(e, s);
        if (StraightJoinable(ds, de, s, e)) {
            joined = true;
            break;
        }
        const bool sAt = PointsAt(ds, s, e), eAt = PointsAt(de, e, s);
        if (!sAt) {
            StepFrom(s, e, 40, kept(true));
            head.emplace_back(s.X, s.Y);
        } else if (eAt) {
            if (IsVerticalDir(ds) != IsVerticalDir(de)) {
                // Perpendicular ends meet in one corner.
                head.push_back(IsVerticalDir(ds) ? QPointF(s.X, e.Y) : QPointF(e.X, s.Y));
                joined = true;
            } else {
                // Parallel ends facing each other turn in the middle (or where the user put the turn).
                const double reach = IsVerticalDir(ds) ? std::abs(e.Y - s.Y) : std::abs(e.X - s.X);
                StepFrom(s, e, reach, kept(true));
                head.emplace_back(s.X, s.Y);
            }
        } else {
            StepFrom(e, s, 40, kept(false));
            tail.emplace_back(e.X, e.Y);
        }
    }
    if (!joined) // Degenerate input: close the route with one corner.
        head.push_back(IsVerticalDir(LeavingDirection(s, e)) ? QPointF(s.X, e.Y) : QPointF(e.X, s.Y));
    std::vector<QPointF> out;
    out.reserve(head.size() + tail.size());
    auto push = [&](QPointF p) {
        if (out.empty() || std::abs(out.back().x() - p.x()) > 1e-15 || std::abs(out.back().y() - p.y()) > 1e-15)
            out.push_back(p);
    };
    for (QPointF p : head)
        push(p);
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        push(*it);
    if (out.size() < 2)
        out.push_back(out.front());
    return out;
}

} // namespace

TAnchorOrientationKW LeavingDirection(const TRoutePointKW& A, const TRoutePointKW& B)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    switch (A.Dir) {
    case AO::aoUp:
    case AO::aoDown:
    case AO::aoLeft:
    case AO::aoRight:
        return A.Dir;
    case AO::aoHorizontal:
        return dx < 0 ? AO::aoLeft : AO::aoRight;
    case AO::aoVertical:
        return dy < 0 ? AO::aoUp : AO::aoDown;
    case AO::aoNone:
        break;
    }
    bool horizontal;
    if (B.Dir == AO::aoNone)
        horizontal = std::abs(dx) > std::abs(dy);
    else
        horizontal = IsVerticalDir(B.Dir);
    if (horizontal)
        return dx < 0 ? AO::aoLeft : AO::aoRight;
    return dy < 0 ? AO::aoUp : AO::aoDown;
}

std::vector<QPointF> RouteOrthogonal(const TRoutePointKW& AStart, const TRoutePointKW& AEnd)
{
    return Route(AStart, AEnd, nullptr);
}

std::vector<QPointF> RouteOrthogonal(const TRoutePointKW& AStart, const TRoutePointKW& AEnd,
                                     const std::vector<QPointF>& APrevious)
{
    std::vector<QPointF> plain = Route(AStart, AEnd, nullptr);
    // The user's segment lengths only carry over to a route of the same shape: as many segments, more than
    // two, leaving both blocks along the same axes as before.
    const int n = int(plain.size());
    if (n != int(APrevious.size()) || n < 4)
        return plain;
    if (RunsVertical(plain, 0) != RunsVertical(APrevious, 0) || RunsVertical(plain, n - 2) != RunsVertical(APrevious, n - 2))
        return plain;
    std::vector<QPointF> kept = Route(AStart, AEnd, &APrevious);
    return int(kept.size()) == n ? kept : plain;
}

bool IsVerticalSide(TAnchorOrientationKW ASide)
{
    return ASide == AO::aoUp || ASide == AO::aoDown;
}

TSidePositionKW SlideAlongSide(const QRectF& ABlock, const TSidePositionKW& APos, QPointF AOffset)
{
    TSidePositionKW out = APos;
    if (IsVerticalSide(APos.Orientation) && ABlock.width() > 0)
        out.PosX = std::clamp(APos.PosX + AOffset.x() * 100 / ABlock.width(), 0.0, 100.0);
    else if ((APos.Orientation == AO::aoLeft || APos.Orientation == AO::aoRight) && ABlock.height() > 0)
        out.PosY = std::clamp(APos.PosY + AOffset.y() * 100 / ABlock.height(), 0.0, 100.0);
    return out;
}

TSidePositionKW DragEndOnSide(const QRectF& ABlock, TAnchorOrientationKW ASide, QPointF AMouse)
{
    TSidePositionKW out{ASide, 50, 50};
    const QPointF c = ABlock.center();
    auto percent = [](double v, double lo, double extent) {
        return extent > 0 ? std::clamp((v - lo) * 100 / extent, 0.0, 100.0) : 50.0;
    };
    switch (ASide) {
    case AO::aoUp:
    case AO::aoDown: {
        const bool across = ASide == AO::aoUp ? AMouse.y() > c.y() : AMouse.y() < c.y();
        out.Orientation = across ? OppositeOrientation(ASide) : ASide;
        out.PosX = percent(AMouse.x(), ABlock.left(), ABlock.width());
        out.PosY = out.Orientation == AO::aoUp ? 0 : 100;
        break;
    }
    case AO::aoLeft:
    case AO::aoRight: {
        const bool across = ASide == AO::aoLeft ? AMouse.x() > c.x() : AMouse.x() < c.x();
        out.Orientation = across ? OppositeOrientation(ASide) : ASide;
        out.PosY = percent(AMouse.y(), ABlock.top(), ABlock.height());
        out.PosX = out.Orientation == AO::aoLeft ? 0 : 100;
        break;
    }
    default:
        break;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Layout

double AutoBlockWidth(double ATextWidth, double ATextMargin, bool AAutoSizeByTextLength, int AMaxBlockAutoWidth)
{
    if (!AAutoSizeByTextLength)
        return LayoutDefaultBlockWidth;
    double w = ATextWidth + ATextMargin;
    if (AMaxBlockAutoWidth <= w)
        w = AMaxBlockAutoWidth;
    if (w <= LayoutDefaultBlockWidth)
        w = LayoutDefaultBlockWidth;
    return w;
}

namespace {

struct TColumnCursor
{
    double X = 0, Y = 0, Remaining = 0, Width = 0;
    bool HasBlock = false, Full = false;
    int Level = 1;
    bool LeftSide = true;
};

void LayoutColumns(std::vector<TLayoutBlockKW*>& AOthers, double AH)
{
    std::stable_sort(AOthers.begin(), AOthers.end(), [](const TLayoutBlockKW* a, const TLayoutBlockKW* b) {
        if (a->LinkCount != b->LinkCount)
            return a->LinkCount > b->LinkCount;
        return a->Height > b->Height;
    });
    double x = LayoutBlockGap, y = LayoutBlockGap, remaining = AH, width = 0;
    bool empty = true;
    for (TLayoutBlockKW* b : AOthers) {
        if (remaining < b->Height && !empty) {
            x += LayoutColumnGap + width;
            y = LayoutBlockGap;
            remaining = AH;
            width = 0;
            empty = true;
        }
        b->Top = y;
        b->Left = x;
        width = std::max(width, b->Width);
        remaining -= b->Height;
        empty = false;
        if (remaining > 0)
            y += LayoutBlockGap + b->Height;
    }
}

void LayoutStar(std::vector<TLayoutBlockKW*>& AStars, std::vector<TLayoutBlockKW*>& AOthers, double AH, bool ALevelMode)
{
    double S = 0, W = 0, top = 0;
    for (TLayoutBlockKW* b : AStars) {
        b->Left = 0;
        b->Top = top;
        S = top + b->Height;
        top = S + LayoutBlockGap;
        W = std::max(W, b->Width);
    }
    std::stable_sort(AOthers.begin(), AOthers.end(), [](const TLayoutBlockKW* a, const TLayoutBlockKW* b) {
        if (a->Level != b->Level)
            return a->Level < b->Level;
        if (a->LinkCount != b->LinkCount)
            return a->LinkCount > b->LinkCount;
        return a->Height > b->Height;
    });
    double H = std::max(AH, S);
    const double y0 = -(H - S) / 2;
    const double limit = ALevelMode ? 1.7e308 : H;
    TColumnCursor left, right;
    for (TColumnCursor* c : {&left, &right}) {
        c->Y = y0;
        c->Remaining = limit;
    }
    left.X = -2 * LayoutColumnGap;
    right.X = 2 * LayoutColumnGap + W;
    right.LeftSide = false;
    auto isFull = [&](const TColumnCursor& c, const TLayoutBlockKW& b) {
        return c.Full || (c.HasBlock && (c.Remaining < b.Height || (ALevelMode && c.Level != b.Level)));
    };
    for (TLayoutBlockKW* b : AOthers) {
        TColumnCursor* cur = right.Remaining > left.Remaining ? &right : &left;
        while (isFull(*cur, *b)) {
            cur->Full = true;
            TColumnCursor* other = cur == &left ? &right : &left;
            if (!isFull(*other, *b)) {
                cur = other;
                break;
            }
            other->Full = true;
            left.X -= LayoutColumnGap + left.Width;
            right.X += LayoutColumnGap + right.Width;
            for (TColumnCursor* c : {&left, &right}) {
                c->Y = y0;
                c->Remaining = limit;
                c->Width = 0;
                c->HasBlock = false;
                c->Full = false;
                c->Level = b->Level;
            }
        }
        b->Top = cur->Y;
        cur->Remaining -= b->Height;
        cur->Y += b->Height + LayoutBlockGap;
        cur->HasBlock = true;
        cur->Full = cur->Remaining <= 0 || (ALevelMode && cur->Level != b->Level);
        b->Left = cur->LeftSide ? cur->X - b->Width : cur->X;
        cur->Width = std::max(cur->Width, std::round(b->Width));
    }
    const double dy = LayoutBlockGap - y0;
    const double dx = LayoutColumnGap + left.Width - left.X;
    for (TLayoutBlockKW* b : AStars) {
        b->Top += dy;
        b->Left += dx + (W - b->Width) / 2;
    }
    for (TLayoutBlockKW* b : AOthers) {
        b->Top += dy;
        b->Left += dx;
    }
}

} // namespace

void LayoutBlocks(std::vector<TLayoutBlockKW>& ABlocks, bool ALevelMode)
{
    std::vector<TLayoutBlockKW*> stars, others;
    double total = 0;
    for (TLayoutBlockKW& b : ABlocks) {
        if (b.Star) {
            stars.push_back(&b);
        } else {
            others.push_back(&b);
            total += b.Height;
        }
    }
    const double H = std::sqrt(LayoutDefaultBlockWidth * total);
    if (stars.empty())
        LayoutColumns(others, H);
    else
        LayoutStar(stars, others, H, ALevelMode);
}

// ---------------------------------------------------------------------------------------------------------
// Hit tests, sides, pages

double DistanceToSegment(QPointF P, QPointF A, QPointF B)
{
    const double vx = B.x() - A.x(), vy = B.y() - A.y();
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((P.x() - A.x()) * vx + (P.y() - A.y()) * vy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(P.x() - (A.x() + t * vx), P.y() - (A.y() + t * vy));
}

double DistanceToPolyline(QPointF P, const std::vector<QPointF>& APoints)
{
    double best = 1.7e308;
    if (APoints.size() == 1)
        return std::hypot(P.x() - APoints[0].x(), P.y() - APoints[0].y());
    for (size_t i = 1; i < APoints.size(); ++i)
        best = std::min(best, DistanceToSegment(P, APoints[i - 1], APoints[i]));
    return best;
}

double SidePositionPercent(int AIndex, int ACount)
{
    if (ACount <= 0)
        return 50;
    return (AIndex + 0.5) / ACount * 100;
}

int PageCount(double AExtent, double AConversion, double APageExtent)
{
    const int page = RoundHalfUp(APageExtent);
    if (page <= 0)
        return 0;
    const int extent = RoundHalfUp(AExtent * AConversion);
    return std::max(0, (extent + page - 1) / page);
}

TPageCellKW PageCell(int APageIndex, int AColCount)
{
    if (AColCount <= 0)
        return {};
    return {APageIndex / AColCount, APageIndex % AColCount};
}
