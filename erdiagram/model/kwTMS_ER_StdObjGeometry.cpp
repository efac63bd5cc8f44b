#include "kwTMS_ER_StdObjGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

bool SegmentCrossesRect(QPointF A, QPointF B, const QRectF& ARect)
{
    // Half a unit inside the border, so a route along a block's edge or ending on it does not count.
    constexpr double inset = 0.5;
    return std::max(A.x(), B.x()) > ARect.left() + inset && std::min(A.x(), B.x()) < ARect.right() - inset &&
           std::max(A.y(), B.y()) > ARect.top() + inset && std::min(A.y(), B.y()) < ARect.bottom() - inset;
}

bool RouteCrossesBlocks(const std::vector<QPointF>& ARoute, const std::vector<QRectF>& ABlocks)
{
    for (size_t i = 1; i < ARoute.size(); ++i)
        for (const QRectF& r : ABlocks)
            if (SegmentCrossesRect(ARoute[i - 1], ARoute[i], r))
                return true;
    return false;
}

namespace {

// How far a detour keeps from the blocks it passes and how far its ends step out of their blocks: less than
// half the smallest gap the layout leaves between blocks, so two neighbours' lanes do not meet.
constexpr double DetourClearance = 12;
// A corner costs as much as this many units of length: among routes of similar length, the one with
// fewer corners wins.
constexpr double DetourCornerCost = 60;
// A lane nearer a block's side than half the gap between two blocks of a column runs close along it; each
// unit of it costs as much as this many units of a lane in the open.
constexpr double DetourNear = 17.5;
constexpr double DetourCloseCost = 4;

QPointF StepOut(const TRoutePointKW& AEnd)
{
    switch (AEnd.Dir) {
    case AO::aoUp: return {AEnd.X, AEnd.Y - DetourClearance};
    case AO::aoDown: return {AEnd.X, AEnd.Y + DetourClearance};
    case AO::aoLeft: return {AEnd.X - DetourClearance, AEnd.Y};
    default: return {AEnd.X + DetourClearance, AEnd.Y};
    }
}

std::vector<double> SortedUnique(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    AValues.erase(std::unique(AValues.begin(), AValues.end(), [](double a, double b) { return std::abs(a - b) < 1e-6; }),
                  AValues.end());
    return AValues;
}

int IndexOf(const std::vector<double>& AValues, double AValue)
{
    const auto it = std::lower_bound(AValues.begin(), AValues.end(), AValue - 1e-6);
    return int(it - AValues.begin());
}

bool IsDefinite(AO ADir)
{
    return ADir == AO::aoUp || ADir == AO::aoDown || ADir == AO::aoLeft || ADir == AO::aoRight;
}

// The direction index (0 right, 1 left, 2 down, 3 up) of a leaving direction.
int DirIndex(AO ADir)
{
    switch (ADir) {
    case AO::aoLeft: return 1;
    case AO::aoDown: return 2;
    case AO::aoUp: return 3;
    default: return 0;
    }
}

// What an edge of the lanes' grid is, in two bits per direction.
constexpr quint8 EdgeBlocked = 1, EdgeClose = 2;
constexpr int HorizontalEdge = 0, VerticalEdge = 2;

// The tables of the search for a detour, kept by each thread for its next search.
struct TDetourTables
{
    // The cost with the distance left, and the state.
    using TItem = std::pair<double, quint64>;
    // A state's cost (infinite while the search has not reached it) and the state it was reached from, apart:
    // the search mostly compares costs, so more of them share a cache line.
    std::vector<double> Costs;
    std::vector<int> From;
    std::vector<quint8> Edges;

    void Prepare(size_t AStates)
    {
        Costs.assign(AStates, std::numeric_limits<double>::infinity());
        if (From.size() < AStates)
            From.resize(AStates);
        FSize = 0;
    }

    // The heap of the search, ordered by the cost with the distance left, cheapest first. Items of equal cost
    // leave it in an order that follows from its shape, and that order picks one among routes of equal
    // cost: these are the steps of the standard library's binary heap, one for one, so the choice stays the
    // same. What differs is the reading: the costs lie apart from the states they belong to, so more of
    // them share a cache line, and taking the cheapest off goes down two levels at a time, reading an
    // item's two children and four grandchildren together and choosing among them without a branch.
    bool Empty() const { return FSize == 0; }

    void Push(double ACost, quint64 AState)
    {
        if (FSize == FCosts.size()) {
            FCosts.resize(std::max<size_t>(1024, 2 * FSize));
            FStates.resize(FCosts.size());
        }
        double* const k = FCosts.data();
        quint64* const v = FStates.data();
        ptrdiff_t hole = ptrdiff_t(FSize++);
        while (hole > 0) {
            const ptrdiff_t parent = (hole - 1) / 2;
            if (!(k[parent] > ACost))
                break;
            k[hole] = k[parent];
            v[hole] = v[parent];
            hole = parent;
        }
        k[hole] = ACost;
        v[hole] = AState;
    }

    // Takes the cheapest item off the heap (it must not be empty).
    TItem Pop()
    {
        double* const k = FCosts.data();
        quint64* const v = FStates.data();
        const TItem top{k[0], v[0]};
        const ptrdiff_t len = ptrdiff_t(--FSize);
        if (len > 0) {
            const double lastCost = k[len];
            const quint64 lastState = v[len];
            const auto move = [&](ptrdiff_t ATo, ptrdiff_t AFrom) {
                k[ATo] = k[AFrom];
                v[ATo] = v[AFrom];
            };
            // Down to a leaf along the cheaper child (the second one when both cost the same)...
            const ptrdiff_t inner = (len - 1) / 2; // the items with two children
            ptrdiff_t hole = 0;
            while (2 * hole + 2 < inner) {
                const ptrdiff_t r = 2 * hole + 2;
                const double left = k[r - 1], right = k[r];
                const double g0 = k[2 * r - 1], g1 = k[2 * r], g2 = k[2 * r + 1], g3 = k[2 * r + 2];
                const bool toLeft = right > left;
                const ptrdiff_t c1 = r - ptrdiff_t(toLeft);
                move(hole, c1);
                const double left2 = toLeft ? g0 : g2, right2 = toLeft ? g1 : g3;
                const bool toLeft2 = right2 > left2;
                const ptrdiff_t c2 = 2 * c1 + 2 - ptrdiff_t(toLeft2);
                move(c1, c2);
                hole = c2;
            }
            while (hole < inner) {
                ptrdiff_t child = 2 * hole + 2;
                child -= ptrdiff_t(k[child] > k[child - 1]);
                move(hole, child);
                hole = child;
            }
            if ((len & 1) == 0 && hole == (len - 2) / 2) {
                move(hole, 2 * hole + 1);
                hole = 2 * hole + 1;
            }
            // ... and the last item up from there to its place.
            while (hole > 0) {
                const ptrdiff_t parent = (hole - 1) / 2;
                if (!(k[parent] > lastCost))
                    break;
                move(hole, parent);
                hole = parent;
            }
            k[hole] = lastCost;
            v[hole] = lastState;
        }
        return top;
    }

private:
    std::vector<double> FCosts;
    std::vector<quint64> FStates;
    size_t FSize = 0;
};

} // namespace

std::vector<QPointF> RouteAroundBlocks(const TRoutePointKW& AStart, const TRoutePointKW& AEnd,
                                       const std::vector<QRectF>& ABlocks)
{
    if (!IsDefinite(AStart.Dir) || !IsDefinite(AEnd.Dir))
        return {};
    const QPointF a(AStart.X, AStart.Y), b(AEnd.X, AEnd.Y);
    const QPointF s = StepOut(AStart), e = StepOut(AEnd);
    for (const QRectF& r : ABlocks)
        if (SegmentCrossesRect(a, s, r) || SegmentCrossesRect(b, e, r))
            return {};

    // The lanes a route may take: along the ends, just outside every block's sides, a little farther out and
    // midway between two neighbouring block edges (the middle of a gap).
    std::vector<double> xs{s.x(), e.x()}, ys{s.y(), e.y()}, xEdges, yEdges;
    for (const QRectF& r : ABlocks) {
        for (const double d : {DetourClearance, 2 * DetourClearance}) {
            xs.push_back(r.left() - d);
            xs.push_back(r.right() + d);
            ys.push_back(r.top() - d);
            ys.push_back(r.bottom() + d);
        }
        xEdges.insert(xEdges.end(), {r.left(), r.right()});
        yEdges.insert(yEdges.end(), {r.top(), r.bottom()});
    }
    for (std::vector<double>* edges : {&xEdges, &yEdges}) {
        *edges = SortedUnique(std::move(*edges));
        std::vector<double>& lanes = edges == &xEdges ? xs : ys;
        for (size_t i = 1; i < edges->size(); ++i)
            if ((*edges)[i] - (*edges)[i - 1] > 2 * DetourClearance)
                lanes.push_back(((*edges)[i] + (*edges)[i - 1]) / 2);
    }
    xs = SortedUnique(std::move(xs));
    ys = SortedUnique(std::move(ys));
    const int nx = int(xs.size()), ny = int(ys.size());
    // The search's tables are kept by each thread from one route to the next (a layout asks for hundreds of
    // routes): a state's cost counts only when it was reached in the current search.
    thread_local TDetourTables t;
    const size_t cells = size_t(nx) * size_t(ny);
    t.Prepare(cells * 4);
    // Grid edges that run through a block (EdgeBlocked) or close along a block's side (EdgeClose: a route
    // taken along several of them reads as a frame round that block, so they cost more than the middle of a
    // gap): horizontal edges between xs[i] and xs[i+1] on ys[j] at j * nx + i, vertical ones between ys[j]
    // and ys[j+1] on xs[i] at i * ny + j.
    std::vector<quint8>& edges = t.Edges;
    edges.assign(cells, 0);
    for (const QRectF& r : ABlocks) {
        const QRectF near = r.adjusted(-DetourNear, -DetourNear, DetourNear, DetourNear);
        // Lanes strictly nearer than DetourNear: from the first beyond near's edge to the last before its other.
        const int i0 = IndexOf(xs, near.left() + 1e-5), i1 = IndexOf(xs, near.right() + 1e-6);
        const int j0 = IndexOf(ys, near.top() + 1e-5), j1 = IndexOf(ys, near.bottom() + 1e-6);
        for (int j = j0; j < j1 && j < ny; ++j)
            if (ys[size_t(j)] < r.top() || ys[size_t(j)] > r.bottom())
                for (int i = std::max(0, i0 - 1); i < i1 && i + 1 < nx; ++i)
                    if (std::min(xs[size_t(i) + 1], r.right()) - std::max(xs[size_t(i)], r.left()) > 1e-6)
                        edges[size_t(j) * size_t(nx) + size_t(i)] |= EdgeClose << HorizontalEdge;
        for (int i = i0; i < i1 && i < nx; ++i)
            if (xs[size_t(i)] < r.left() || xs[size_t(i)] > r.right())
                for (int j = std::max(0, j0 - 1); j < j1 && j + 1 < ny; ++j)
                    if (std::min(ys[size_t(j) + 1], r.bottom()) - std::max(ys[size_t(j)], r.top()) > 1e-6)
                        edges[size_t(i) * size_t(ny) + size_t(j)] |= EdgeClose << VerticalEdge;
    }
    for (const QRectF& r : ABlocks) {
        const int i0 = IndexOf(xs, r.left() - DetourClearance), i1 = IndexOf(xs, r.right() + DetourClearance);
        const int j0 = IndexOf(ys, r.top() - DetourClearance), j1 = IndexOf(ys, r.bottom() + DetourClearance);
        for (int j = j0; j <= j1 && j < ny; ++j)
            for (int i = i0; i < i1 && i + 1 < nx; ++i)
                if (SegmentCrossesRect({xs[size_t(i)], ys[size_t(j)]}, {xs[size_t(i) + 1], ys[size_t(j)]}, r))
                    edges[size_t(j) * size_t(nx) + size_t(i)] |= EdgeBlocked << HorizontalEdge;
        for (int i = i0; i <= i1 && i < nx; ++i)
            for (int j = j0; j < j1 && j + 1 < ny; ++j)
                if (SegmentCrossesRect({xs[size_t(i)], ys[size_t(j)]}, {xs[size_t(i)], ys[size_t(j) + 1]}, r))
                    edges[size_t(i) * size_t(ny) + size_t(j)] |= EdgeBlocked << VerticalEdge;
    }

    // Shortest way over the lanes, a corner costing extra; a state is a crossing and the way it was reached.
    // Searched towards the goal first (the straight distance left never overestimates what is left).
    const int si = IndexOf(xs, s.x()), sj = IndexOf(ys, s.y()), ei = IndexOf(xs, e.x()), ej = IndexOf(ys, e.y());
    const int startDir = DirIndex(AStart.Dir), endDir = DirIndex(OppositeOrientation(AEnd.Dir));
    // The distance left from each lane to the goal's, and the length of each grid edge.
    std::vector<double> leftX(xs.size()), leftY(ys.size()), stepX(xs.size(), 0), stepY(ys.size(), 0);
    for (size_t i = 0; i < xs.size(); ++i) {
        leftX[i] = std::abs(xs[i] - e.x());
        if (i + 1 < xs.size())
            stepX[i] = std::abs(xs[i + 1] - xs[i]);
    }
    for (size_t j = 0; j < ys.size(); ++j) {
        leftY[j] = std::abs(ys[j] - e.y());
        if (j + 1 < ys.size())
            stepY[j] = std::abs(ys[j + 1] - ys[j]);
    }
    double* const costs = t.Costs.data();
    int* const from = t.From.data();
    // A heap item names its state by lane and direction; the state's place in the tables follows from them.
    const auto item = [](int i, int j, int d) { return (quint64(j) << 32) | (quint64(i) << 2) | quint64(d); };
    const auto place = [nx](int i, int j, int d) { return (size_t(j) * size_t(nx) + size_t(i)) * 4 + size_t(d); };
    costs[place(si, sj, startDir)] = 0;
    from[place(si, sj, startDir)] = -1;
    t.Push(leftX[size_t(si)] + leftY[size_t(sj)], item(si, sj, startDir));
    int goal = -1;
    while (!t.Empty()) {
        const auto [f, it] = t.Pop();
        const int d = int(it & 3), i = int((it >> 2) & 0x3FFFFFFF), j = int(it >> 32);
        const int st = int(place(i, j, d));
        const double c = costs[st];
        if (f > c + (leftX[size_t(i)] + leftY[size_t(j)]) + 1e-9)
            continue; // reached more cheaply since
        if (i == ei && j == ej && d == endDir) {
            goal = st;
            break;
        }
        static const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
        for (int nd = 0; nd < 4; ++nd) {
            if ((nd ^ 1) == d)
                continue; // no turning back on the same lane
            const int ni = i + di[nd], nj = j + dj[nd];
            if (ni < 0 || nj < 0 || ni >= nx || nj >= ny)
                continue;
            const bool across = nd < 2;
            const quint8 edge = edges[across ? size_t(j) * size_t(nx) + size_t(std::min(i, ni))
                                             : size_t(i) * size_t(ny) + size_t(std::min(j, nj))] >>
                                (across ? HorizontalEdge : VerticalEdge);
            if ((edge & EdgeBlocked) != 0)
                continue;
            double len = across ? stepX[size_t(std::min(i, ni))] : stepY[size_t(std::min(j, nj))];
            if ((edge & EdgeClose) != 0)
                len *= DetourCloseCost;
            const double nc = c + len + (nd == d ? 0 : DetourCornerCost);
            const size_t next = place(ni, nj, nd);
            if (nc < costs[next]) {
                costs[next] = nc;
                from[next] = st;
                t.Push(nc + (leftX[size_t(ni)] + leftY[size_t(nj)]), item(ni, nj, nd));
            }
        }
    }
    if (goal < 0)
        return {};
    std::vector<QPointF> lane;
    for (int st = goal; st >= 0; st = from[st]) {
        const int cell = st / 4;
        lane.emplace_back(xs[size_t(cell % nx)], ys[size_t(cell / nx)]);
    }
    std::reverse(lane.begin(), lane.end());
    // The end points, then only the corners.
    std::vector<QPointF> all{a};
    all.insert(all.end(), lane.begin(), lane.end());
    all.push_back(b);
    std::vector<QPointF> out;
    for (const QPointF& p : all) {
        if (!out.empty() && std::abs(out.back().x() - p.x()) < 1e-9 && std::abs(out.back().y() - p.y()) < 1e-9)
            continue;
        if (out.size() >= 2) {
            const QPointF& p0 = out[out.size() - 2];
            const QPointF& p1 = out.back();
            const bool straight = (std::abs(p0.x() - p1.x()) < 1e-9 && std::abs(p1.x() - p.x()) < 1e-9) ||
                                  (std::abs(p0.y() - p1.y()) < 1e-9 && std::abs(p1.y() - p.y()) < 1e-9);
            if (straight)
                out.back() = p;
            else
                out.push_back(p);
        } else {
            out.push_back(p);
        }
    }
    return out;
}

namespace {

// One segment of a route: the index of its first point; its line (x of a vertical segment, y of a
// horizontal one) and its stretch along the line.
struct TRouteSegment
{
    std::vector<QPointF>* Route;
    size_t Index;
    bool Vertical;
    double Line() const { return Vertical ? (*Route)[Index].x() : (*Route)[Index].y(); }
    std::pair<double, double> Stretch() const
    {
        const QPointF& a = (*Route)[Index];
        const QPointF& b = (*Route)[Index + 1];
        return Vertical ? std::minmax({a.y(), b.y()}) : std::minmax({a.x(), b.x()});
    }
    bool Inner() const { return Index > 0 && Index + 2 < Route->size(); }
};

bool Overlap(std::pair<double, double> a, std::pair<double, double> b)
{
    return std::min(a.second, b.second) - std::max(a.first, b.first) > 0.5;
}

// The blocks sorted into square cells, so that the blocks a route runs through are found among the few in
// the cells its segments pass instead of among all.
class TBlockGrid
{
public:
    explicit TBlockGrid(const std::vector<QRectF>& ABlocks) : FBlocks(ABlocks), FSeen(ABlocks.size(), 0)
    {
        if (ABlocks.empty())
            return;
        FArea = ABlocks.front();
        for (const QRectF& r : ABlocks)
            FArea = FArea.united(r);
        // About as many cells as blocks, none narrower than 100 units.
        FCell = std::max(100.0, std::sqrt(FArea.width() * FArea.height() / double(ABlocks.size())));
        FCols = std::max(1, int(std::ceil(FArea.width() / FCell)));
        FRows = std::max(1, int(std::ceil(FArea.height() / FCell)));
        FCells.resize(size_t(FCols) * size_t(FRows));
        for (size_t b = 0; b < ABlocks.size(); ++b) {
            const QRectF& r = ABlocks[b];
            for (int row = Row(r.top()); row <= Row(r.bottom()); ++row)
                for (int col = Col(r.left()); col <= Col(r.right()); ++col)
                    FCells[size_t(row) * size_t(FCols) + size_t(col)].push_back(b);
        }
    }

    // The blocks a route runs through, by their index in ascending order.
    std::vector<size_t> Crossed(const std::vector<QPointF>& ARoute)
    {
        std::vector<size_t> out;
        if (FCells.empty())
            return out;
        if (++FStamp == 0) {
            std::fill(FSeen.begin(), FSeen.end(), 0);
            FStamp = 1;
        }
        for (size_t i = 1; i < ARoute.size(); ++i) {
            const QPointF& a = ARoute[i - 1];
            const QPointF& b = ARoute[i];
            // A segment runs through a block only where its bounds meet the block's, so in a cell of both.
            for (int row = Row(std::min(a.y(), b.y())); row <= Row(std::max(a.y(), b.y())); ++row)
                for (int col = Col(std::min(a.x(), b.x())); col <= Col(std::max(a.x(), b.x())); ++col)
                    for (const size_t k : FCells[size_t(row) * size_t(FCols) + size_t(col)])
                        if (FSeen[k] != FStamp && SegmentCrossesRect(a, b, FBlocks[k])) {
                            FSeen[k] = FStamp;
                            out.push_back(k);
                        }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    int Col(double AX) const { return int(std::clamp(std::floor((AX - FArea.left()) / FCell), 0.0, FCols - 1.0)); }
    int Row(double AY) const { return int(std::clamp(std::floor((AY - FArea.top()) / FCell), 0.0, FRows - 1.0)); }

    const std::vector<QRectF>& FBlocks;
    QRectF FArea;
    double FCell = 1;
    int FCols = 0, FRows = 0;
    std::vector<std::vector<size_t>> FCells;
    // The number of the query that last found a block.
    std::vector<quint32> FSeen;
    quint32 FStamp = 0;
};

void MoveLine(const TRouteSegment& ASegment, double ALine)
{
    std::vector<QPointF>& r = *ASegment.Route;
    for (size_t i : {ASegment.Index, ASegment.Index + 1})
        (ASegment.Vertical ? r[i].rx() : r[i].ry()) = ALine;
}

} // namespace

void SeparateRoutes(const std::vector<std::vector<QPointF>*>& ARoutes, const std::vector<QRectF>& ABlocks,
                    double ASpacing)
{
    TBlockGrid blocks(ABlocks);
    // A move changes the stretches of the segments next to it: a few rounds over both directions settle it.
    for (int round = 0; round < 3; ++round) {
        bool moved = false;
        for (const bool vertical : {true, false}) {
            std::vector<TRouteSegment> segments;
            for (std::vector<QPointF>* r : ARoutes)
                for (size_t i = 0; i + 1 < r->size(); ++i) {
                    const QPointF d = (*r)[i + 1] - (*r)[i];
                    const bool isVertical = std::abs(d.x()) < 1e-9 && std::abs(d.y()) > 1e-9;
                    const bool isHorizontal = std::abs(d.y()) < 1e-9 && std::abs(d.x()) > 1e-9;
                    if ((vertical && isVertical) || (!vertical && isHorizontal))
                        segments.push_back({r, i, vertical});
                }
            // While the segments of one direction move, they move across it only, so their stretches stay. A
            // move takes a line at most eight spacings away and a corner belongs to at most two segments of the
            // direction, so a line ends within 16 spacings of where it began: a segment whose line began farther
            // than twice that (with the eight of a candidate and the gap) from another's never comes near it.
            const double reach = 34 * ASpacing;
            std::vector<double> began(segments.size());
            std::vector<std::pair<double, double>> stretch(segments.size());
            for (size_t k = 0; k < segments.size(); ++k) {
                began[k] = segments[k].Line();
                stretch[k] = segments[k].Stretch();
            }
            std::vector<size_t> byLine(segments.size());
            for (size_t k = 0; k < segments.size(); ++k)
                byLine[k] = k;
            std::sort(byLine.begin(), byLine.end(), [&](size_t x, size_t y) { return began[x] < began[y]; });
            std::vector<double> sortedBegan(segments.size());
            for (size_t n = 0; n < byLine.size(); ++n)
                sortedBegan[n] = began[byLine[n]];
            // The lines of the other routes' segments beside the one moved (in ascending order once it is
            // found to share one).
            std::vector<double> others;
            // One of them runs nearer than AGap to ALine. The differences grow with the lines, so the lines
            // nearer than AGap follow each other: the first above ALine - AGap tells.
            const auto crowded = [&](double ALine, double AGap) {
                const auto it =
                    std::partition_point(others.begin(), others.end(), [&](double o) { return !(o - ALine > -AGap); });
                return it != others.end() && std::abs(*it - ALine) < AGap;
            };
            for (size_t k = 0; k < segments.size(); ++k) {
                const TRouteSegment& seg = segments[k];
                if (!seg.Inner())
                    continue;
                others.clear();
                const auto from = std::lower_bound(sortedBegan.begin(), sortedBegan.end(), began[k] - reach);
                for (auto n = size_t(from - sortedBegan.begin());
                     n < byLine.size() && sortedBegan[n] <= began[k] + reach; ++n) {
                    const size_t o = byLine[n];
                    if (segments[o].Route != seg.Route && Overlap(stretch[o], stretch[k]))
                        others.push_back(segments[o].Line());
                }
                const double line = seg.Line();
                if (std::none_of(others.begin(), others.end(), [&](double o) { return std::abs(o - line) < 0.5; }))
                    continue;
                std::sort(others.begin(), others.end());
                const std::vector<size_t> crossedBefore = blocks.Crossed(*seg.Route);
                const std::vector<QPointF> before = *seg.Route;
                // The nearest free line at AGap from the others, within eight full spacings.
                const auto tryGap = [&](double AGap) {
                    for (int step = 1; step * AGap <= 8 * ASpacing; ++step)
                        for (const int sign : {-1, 1}) {
                            const double candidate = line + sign * step * AGap;
                            if (crowded(candidate, AGap - 1e-6))
                                continue;
                            MoveLine(seg, candidate);
                            if (blocks.Crossed(*seg.Route) == crossedBefore)
                                return true;
                            *seg.Route = before;
                        }
                    return false;
                };
                // A crowded gap takes its lines at half the distance.
                if (tryGap(ASpacing) || tryGap(ASpacing / 2))
                    moved = true;
            }
        }
        if (!moved)
            break;
    }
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
    // Whole units: the caption's margins leave it no room to spare, so a width written with fewer digits
    // than it has (a saved diagram, a file of another program) would cut the caption when read back.
    double w = std::ceil(ATextWidth + ATextMargin);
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
