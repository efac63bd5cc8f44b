// Layout, routing, hit distances, side positions and page splitting as plain functions.
#include "kwTMS_ER_StdObjGeometry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using AO = TAnchorOrientationKW;
using talvex::test::ByName;
using talvex::test::PrintTo;

namespace {

struct TRouteCase
{
    const char* Name;
    TRoutePointKW Start, End;
    std::vector<QPointF> Expected;
};

class RouteTest : public ::testing::TestWithParam<TRouteCase>
{
};

TEST_P(RouteTest, BuildsTheOrthogonalCorners)
{
    const TRouteCase& c = GetParam();
    EXPECT_EQ(RouteOrthogonal(c.Start, c.End), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteTest,
                         ::testing::Values(TRouteCase{"FacingSidesSameHeightIsOneSegment",
                                                      {0, 10, AO::aoRight},
                                                      {100, 10, AO::aoLeft},
                                                      {{0, 10}, {100, 10}}},
                                           TRouteCase{"FacingSidesOffsetTurnInTheMiddle",
                                                      {0, 0, AO::aoRight},
                                                      {100, 50, AO::aoLeft},
                                                      {{0, 0}, {50, 0}, {50, 50}, {100, 50}}},
                                           TRouteCase{"PerpendicularEndsMeetInOneCorner",
                                                      {0, 0, AO::aoUp},
                                                      {100, -50, AO::aoLeft},
                                                      {{0, 0}, {0, -50}, {100, -50}}},
                                           TRouteCase{"EndTurnedAwayStepsOutTwentyFirst",
                                                      {0, 0, AO::aoRight},
                                                      {100, 50, AO::aoRight},
                                                      {{0, 0}, {120, 0}, {120, 50}, {100, 50}}},
                                           TRouteCase{"BackToBackEndsStepOutOnBothSides",
                                                      {0, 0, AO::aoRight},
                                                      {-100, 50, AO::aoLeft},
                                                      {{0, 0}, {20, 0}, {20, 25}, {-120, 25}, {-120, 50}, {-100, 50}}},
                                           TRouteCase{"SelfLinkOnTheLeftSide",
                                                      {0, 20, AO::aoLeft},
                                                      {0, 60, AO::aoLeft},
                                                      {{0, 20}, {-20, 20}, {-20, 60}, {0, 60}}}),
                         ByName);

TEST(LeavingDirectionTest, FollowsTheRules)
{
    EXPECT_EQ(LeavingDirection({0, 0, AO::aoHorizontal}, {-5, 0, AO::aoNone}), AO::aoLeft);
    EXPECT_EQ(LeavingDirection({0, 0, AO::aoVertical}, {0, 5, AO::aoNone}), AO::aoDown);
    EXPECT_EQ(LeavingDirection({0, 0, AO::aoNone}, {5, 0, AO::aoUp}), AO::aoRight);    // other end vertical
    EXPECT_EQ(LeavingDirection({0, 0, AO::aoNone}, {5, -9, AO::aoLeft}), AO::aoUp);    // other end horizontal
    EXPECT_EQ(LeavingDirection({0, 0, AO::aoNone}, {9, -5, AO::aoNone}), AO::aoRight); // |dx| > |dy|
}

struct TLayoutCase
{
    const char* Name;
    std::vector<TLayoutBlockKW> In;
    bool LevelMode;
    std::vector<QPointF> TopLefts;
};

class LayoutTest : public ::testing::TestWithParam<TLayoutCase>
{
};

TEST_P(LayoutTest, PlacesTheBlocks)
{
    std::vector<TLayoutBlockKW> blocks = GetParam().In;
    LayoutBlocks(blocks, GetParam().LevelMode);
    ASSERT_EQ(blocks.size(), GetParam().TopLefts.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NEAR(blocks[i].Left, GetParam().TopLefts[i].x(), 1e-9) << "block " << i;
        EXPECT_NEAR(blocks[i].Top, GetParam().TopLefts[i].y(), 1e-9) << "block " << i;
    }
}

TLayoutBlockKW B(double w, double h, int level = 0, bool star = false, int links = 0)
{
    TLayoutBlockKW b;
    b.Width = w;
    b.Height = h;
    b.Level = level;
    b.Star = star;
    b.LinkCount = links;
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(TLayoutCase{"Empty", {}, false, {}},
                      // H = sqrt(140 * 500) = 264.6: two blocks per column, the third starts at 35 + 70 + 140.
                      TLayoutCase{"FiveEqualBlocksInColumns",
                                  {B(140, 100), B(140, 100), B(140, 100), B(140, 100), B(140, 100)},
                                  false,
                                  {{35, 35}, {35, 170}, {245, 35}, {245, 170}, {455, 35}}},
                      // Tallest first; the 400-high block fills its own column (H = sqrt(140 * 450) = 251).
                      TLayoutCase{
                          "TallBlockFillsAColumnAlone", {B(140, 50), B(160, 400)}, false, {{265, 35}, {35, 35}}},
                      // A star alone: H becomes S, y0 = 0, the star column moves to 70 + 140 = 210 and top 35.
                      TLayoutCase{"StarAlone", {B(140, 100, 0, true)}, false, {{210, 35}}},
                      // One star (height 100) and two others (H = sqrt(140 * 140) = 140, y0 = -20): the most linked
                      // goes left, the other right.
                      TLayoutCase{"StarWithTwoNeighbours",
                                  {B(140, 100, 0, true), B(140, 70, 0, false, 1), B(140, 70, 0, false, 2)},
                                  false,
                                  {{350, 55}, {630, 35}, {70, 35}}},
                      // Level mode with a chosen star: the first column on each side holds one block (level 0 differs
                      // from the starting level 1), then both sides start new columns without a height limit.
                      TLayoutCase{"LevelModeStartsNewColumnsOnBothSides",
                                  {B(140, 70, 0, true), B(140, 35), B(140, 35), B(140, 35), B(140, 35)},
                                  true,
                                  {{560, 70}, {280, 35}, {840, 35}, {70, 35}, {70, 105}}}),
    ByName);

TEST(AutoBlockWidthTest, ClampsToTheLimits)
{
    EXPECT_EQ(AutoBlockWidth(50, 14, true, 240), 140);  // short captions keep 140
    EXPECT_EQ(AutoBlockWidth(300, 14, true, 240), 240); // long ones stop at the maximum
    EXPECT_EQ(AutoBlockWidth(166, 14, true, 240), 180);
    EXPECT_EQ(AutoBlockWidth(300, 14, false, 240), 140); // without auto size every block is 140
    EXPECT_EQ(AutoBlockWidth(207.078, 17.333, true, 240), 225); // whole units, rounded up
}

TEST(HitDistanceTest, MeasuresToTheNearestSegmentPoint)
{
    const std::vector<QPointF> route{{0, 0}, {100, 0}, {100, 50}};
    EXPECT_DOUBLE_EQ(DistanceToPolyline({50, 3}, route), 3);
    EXPECT_DOUBLE_EQ(DistanceToPolyline({104, 25}, route), 4);
    EXPECT_DOUBLE_EQ(DistanceToPolyline({-3, -4}, route), 5); // beyond the first point: to that point
}

TEST(SidePositionTest, SpreadsPointsEvenly)
{
    EXPECT_DOUBLE_EQ(SidePositionPercent(0, 1), 50);
    EXPECT_DOUBLE_EQ(SidePositionPercent(0, 2), 25);
    EXPECT_DOUBLE_EQ(SidePositionPercent(1, 2), 75);
}

TEST(PagesTest, SplitsAndAddressesPages)
{
    EXPECT_EQ(PageCount(1000, 1, 1000), 1);
    EXPECT_EQ(PageCount(1200, 1, 1000), 2); // 1.2 pages high
    EXPECT_EQ(PageCount(500, 2, 1000), 1);
    EXPECT_EQ(PageCount(501, 2, 1000), 2);
    EXPECT_EQ(PageCount(0, 1, 1000), 0);
    EXPECT_EQ(PageCell(5, 3), (TPageCellKW{1, 2})); // second row, third column
    EXPECT_EQ(PageCell(0, 3), (TPageCellKW{0, 0}));
}

} // namespace

// ---- Routes that keep the user's segment lengths, and link ends on their sides --------------------------

namespace {
using Pts = std::vector<QPointF>;
} // namespace

TEST(RouteKeptTest, SegmentLengthsCarryOverToARouteOfTheSameShape)
{
    struct Case
    {
        const char* Name;
        TRoutePointKW Start, End;
        Pts Previous, Expected;
    };
    const Case cases[] = {
        // The user moved the middle of a Z from x=100 to x=60; the child block then moved down and right.
        {"kept turn", {0, 0, AO::aoRight}, {220, 110, AO::aoLeft},
         {{0, 0}, {60, 0}, {60, 100}, {200, 100}}, {{0, 0}, {60, 0}, {60, 110}, {220, 110}}},
        // A kept length beyond the other end is cut to one unit short of it.
        {"kept step clamped", {0, 0, AO::aoRight}, {50, 100, AO::aoLeft},
         {{0, 0}, {180, 0}, {180, 100}, {200, 100}}, {{0, 0}, {49, 0}, {49, 100}, {50, 100}}},
        // Another shape (two segments now): the plain route.
        {"shape changed", {0, 0, AO::aoRight}, {100, 80, AO::aoUp},
         {{0, 0}, {60, 0}, {60, 100}, {200, 100}}, {{0, 0}, {100, 0}, {100, 80}}},
        // Three corners both stepping out of their blocks keep the steps the user gave them.
        {"kept steps at both ends", {0, 0, AO::aoUp}, {100, 0, AO::aoUp},
         {{0, 0}, {0, -35}, {100, -35}, {100, 0}}, {{0, 0}, {0, -35}, {100, -35}, {100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RouteOrthogonal(c.Start, c.End, c.Previous), c.Expected);
    }
    // Without a previous route the turn is in the middle.
    EXPECT_EQ(RouteOrthogonal({0, 0, AO::aoRight}, {220, 110, AO::aoLeft}), (Pts{{0, 0}, {110, 0}, {110, 110}, {220, 110}}));
}

TEST(LinkEndTest, DraggedEndsFollowTheirSideAndCrossToTheOppositeSidePastTheCentre)
{
    const QRectF block(0, 0, 100, 50); // centre (50, 25)
    struct Case
    {
        AO Side;
        QPointF Mouse;
        TSidePositionKW Expected;
    };
    const Case cases[] = {
        {AO::aoRight, {90, 10}, {AO::aoRight, 100, 20}},
        {AO::aoRight, {40, 10}, {AO::aoLeft, 0, 20}},     // past the centre: the left side, snapped to 0 %
        {AO::aoRight, {120, 80}, {AO::aoRight, 100, 100}}, // clamped to the block's extent
        {AO::aoLeft, {60, 40}, {AO::aoRight, 100, 80}},
        {AO::aoUp, {30, -20}, {AO::aoUp, 30, 0}},
        {AO::aoUp, {30, 40}, {AO::aoDown, 30, 100}},
        {AO::aoDown, {150, 60}, {AO::aoDown, 100, 100}},
        {AO::aoDown, {-10, 5}, {AO::aoUp, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Side) << " " << c.Mouse.x() << "," << c.Mouse.y());
        EXPECT_EQ(DragEndOnSide(block, c.Side, c.Mouse), c.Expected);
    }
}

TEST(LinkEndTest, EndsSlideAlongTheirSideWithTheLineClampedToTheBlock)
{
    const QRectF block(0, 0, 200, 50);
    EXPECT_EQ(SlideAlongSide(block, {AO::aoUp, 50, 0}, {20, 99}), (TSidePositionKW{AO::aoUp, 60, 0}));
    EXPECT_EQ(SlideAlongSide(block, {AO::aoDown, 90, 100}, {100, 0}), (TSidePositionKW{AO::aoDown, 100, 100}));
    EXPECT_EQ(SlideAlongSide(block, {AO::aoLeft, 0, 50}, {7, -10}), (TSidePositionKW{AO::aoLeft, 0, 30}));
    EXPECT_EQ(SlideAlongSide(block, {AO::aoRight, 100, 10}, {0, -40}), (TSidePositionKW{AO::aoRight, 100, 0}));
}

// Every segment is horizontal or vertical.
bool Orthogonal(const std::vector<QPointF>& ARoute)
{
    for (size_t i = 1; i < ARoute.size(); ++i)
        if (ARoute[i - 1].x() != ARoute[i].x() && ARoute[i - 1].y() != ARoute[i].y())
            return false;
    return true;
}

TEST(RouteAroundTest, CrossingIsThroughTheInsideOnly)
{
    const QRectF block(100, 100, 100, 50);
    EXPECT_TRUE(SegmentCrossesRect({0, 120}, {300, 120}, block));
    EXPECT_TRUE(SegmentCrossesRect({150, 0}, {150, 110}, block));
    EXPECT_FALSE(SegmentCrossesRect({0, 100}, {300, 100}, block)) << "along its upper edge";
    EXPECT_FALSE(SegmentCrossesRect({0, 120}, {100, 120}, block)) << "ending on its left edge";
    EXPECT_FALSE(SegmentCrossesRect({210, 0}, {210, 300}, block));
}

TEST(RouteAroundTest, ALineBetweenTwoBlocksGoesRoundTheBlockBetweenThem)
{
    // Three blocks in a row: the straight line from the left one to the right one would run through the
    // middle one, so it goes round it through the gap above or below.
    const QRectF left(0, 0, 100, 60), middle(170, -20, 100, 100), right(340, 0, 100, 60);
    const TRoutePointKW from{100, 30, AO::aoRight}, to{340, 30, AO::aoLeft};
    ASSERT_TRUE(RouteCrossesBlocks(RouteOrthogonal(from, to), {middle}));
    const std::vector<QPointF> route = RouteAroundBlocks(from, to, {left, middle, right});
    ASSERT_GE(route.size(), 4u);
    EXPECT_EQ(route.front(), QPointF(100, 30));
    EXPECT_EQ(route.back(), QPointF(340, 30));
    EXPECT_TRUE(Orthogonal(route));
    EXPECT_FALSE(RouteCrossesBlocks(route, {left, middle, right}));
    // It leaves and enters along the ends' sides.
    EXPECT_GT(route[1].x(), 100);
    EXPECT_EQ(route[1].y(), 30);
    EXPECT_LT(route[route.size() - 2].x(), 340);
    EXPECT_EQ(route[route.size() - 2].y(), 30);
}

TEST(RouteAroundTest, EndsThatCannotLeaveTheirBlockHaveNoRoute)
{
    // A block right against the start's side leaves no room to step out.
    const QRectF wall(102, -100, 50, 300);
    EXPECT_TRUE(RouteAroundBlocks({100, 30, AO::aoRight}, {340, 30, AO::aoLeft}, {wall}).empty());
    // An end without a leaving direction has none either.
    EXPECT_TRUE(RouteAroundBlocks({100, 30, AO::aoHorizontal}, {340, 30, AO::aoLeft}, {}).empty());
}
