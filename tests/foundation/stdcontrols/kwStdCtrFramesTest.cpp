/*
 * Checks the framed panel, group box and radio group by setting properties on widgets that are
 * mostly never shown, then comparing margins, child geometry and rendered pixels with worked-out
 * values. Parameter tables drive most tests: a case struct supplies the inputs and the expected
 * result, its PrintTo names the case in failures, and one test body applies it. Pixel checks go
 * through Render, which paints a widget into an image, and then Px and Name, which turn both sides
 * into comparable strings. The radio group tests also cover item placement, index clamping and
 * click notification.
 */
#include "stdcontrols/kwStdCtrFrames.h"

#include <QImage>
#include <QRadioButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The lowest byte is red, so this value reads as "#c00000" once Name has converted it.
constexpr TColor frameColor = 0x0000C0; // red
constexpr TColor fillColor = 0xC0FFC0;  // light green

// The black start colour matches neither the frame nor the fill, so a pixel the widget leaves
// unpainted fails the colour checks.
QImage Render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

// Colours as "#rrggbb", so a failure names them.
std::string Px(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y).name().toStdString();
}
std::string Name(TColor c)
{
    return ToQColor(c).name().toStdString();
}

using E = TBevelEdgeKW;
const TBevelEdgesKW allEdges{E::beLeft, E::beTop, E::beRight, E::beBottom};

struct PanelCase
{
    const char* Name;
    int FrameWidth;
    TBevelEdgesKW Edges;
    int BorderWidth;
    // In QMargins order: left, top, right, bottom. Each value is the larger of the border width
    // and the frame width, with the frame counting only on sides in Edges. Width 3 on top and
    // bottom with border 0 gives {0, 3, 0, 3}.
    QMargins Client; // distance of the client area from each side
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.Name; }

using PanelTest = ::testing::TestWithParam<PanelCase>;

TEST_P(PanelTest, FramedSidesAreFilledAndKeepChildrenOff)
{
    const PanelCase& c = GetParam();
    TPanelKW panel;
    panel.resize(60, 40);
    panel.SetColor(fillColor);
    panel.SetFrameColor(frameColor);
    panel.SetBevelEdges(c.Edges);
    panel.SetBorderWidth(c.BorderWidth);
    panel.SetFrameWidth(c.FrameWidth);
    EXPECT_EQ(panel.contentsMargins(), c.Client);
    EXPECT_EQ(panel.GetActualClientRect(), QRect(0, 0, 60, 40).marginsRemoved(c.Client));

    auto* layout = new QVBoxLayout(&panel);
    // With the layout's own margins at zero, only the panel's contents margins can keep the child
    // away from the edges.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    layout->addWidget(child);
    // The panel is never shown, so the layout has to be run by hand before the child's geometry is
    // valid.
    layout->activate();
    EXPECT_EQ(child->geometry(), panel.GetActualClientRect());

    // A pixel inside each side's frame strip, and the middle.
    const QImage img = Render(panel);
    // Each point is the innermost pixel of its strip, so a frame painted one pixel too thin fails.
    // For width 3 on the 60 x 40 panel the points are (30, 2), (57, 20), (30, 37) and (2, 20).
    const struct
    {
        E Edge;
        QPoint At;
    } sides[] = {{E::beTop, {30, c.FrameWidth - 1}},
                 {E::beRight, {60 - c.FrameWidth, 20}},
                 {E::beBottom, {30, 40 - c.FrameWidth}},
                 {E::beLeft, {c.FrameWidth - 1, 20}}};
    for (const auto& s : sides) {
        // Without a frame there is no strip to sample, and the computed points would fall outside
        // the image, such as y = -1 at the top.
        if (c.FrameWidth == 0)
            break;
        // A side left out of Edges shows the fill right up to the panel's edge. This also holds
        // when a wider border moves the client area further in, because the border itself has no
        // colour of its own.
        const TColor expected = c.Edges.Contains(s.Edge) ? frameColor : fillColor;
        EXPECT_EQ(Px(img, s.At.x(), s.At.y()), Name(expected)) << "side " << int(s.Edge);
    }
    EXPECT_EQ(Px(img, 30, 20), Name(fillColor));
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelTest,
                         ::testing::Values(PanelCase{"NoFrame", 0, allEdges, 0, {0, 0, 0, 0}},
                                           PanelCase{"TopAndBottom", 3, {E::beTop, E::beBottom}, 0, {0, 3, 0, 3}},
                                           PanelCase{"AllSidesOverThinnerBorder", 2, allEdges, 1, {2, 2, 2, 2}},
                                           PanelCase{"WiderBorderWins", 3, {E::beTop, E::beBottom}, 5, {5, 5, 5, 5}}),
                         [](const auto& i) { return std::string(i.param.Name); });

// The parameterised suite is registered as Cases/PanelTest, so this plain test can share the name
// without a fixture clash.
TEST(PanelTest, DefaultsAreAGreyFrameOfNoWidthOnOwnBackground)
{
    TPanelKW panel;
    EXPECT_EQ(panel.FrameColor(), clMedGray);
    EXPECT_EQ(panel.FrameWidth(), 0);
    EXPECT_FALSE(panel.ParentBackground());
    EXPECT_TRUE(panel.autoFillBackground());
    // With the parent's background wanted, the panel must stop filling its own area.
    panel.SetParentBackground(true);
    EXPECT_FALSE(panel.autoFillBackground());
}

struct GroupCase
{
    const char* Name;
    QString Caption;
    bool Radio;
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.Name; }

using GroupFrameTest = ::testing::TestWithParam<GroupCase>;

TEST_P(GroupFrameTest, TitleBandHoldsTheCaptionAndChildrenStartBelowIt)
{
    const GroupCase& c = GetParam();
    // Held through the common base, so both kinds of group go through identical checks.
    std::unique_ptr<TCustomFramedGroupKW> box;
    if (c.Radio)
        box = std::make_unique<TRadioGroupKW>();
    else
        box = std::make_unique<TGroupBoxKW>();
    box->resize(120, 80);
    box->SetColor(fillColor);
    box->SetFrameColor(frameColor);
    box->SetCaption(c.Caption);
    box->SetFrameWidth(1);

    // With a caption the band is the caption font's height plus 8 pixels. Without one it shrinks
    // to the frame width, here 1. The height comes from font metrics because it differs between
    // machines.
    const int band = c.Caption.isEmpty() ? 1 : QFontMetrics(box->CaptionFont()).height() + 8;
    EXPECT_EQ(box->TitleBandHeight(), band);
    // The frame takes one pixel on the left, right and bottom, and the band replaces it at the
    // top: 120 - 2 = 118 wide and 80 - band - 1 high.
    EXPECT_EQ(box->GetActualClientRect(), QRect(1, band, 118, 80 - band - 1));

    const QImage img = Render(*box);
    const std::string frame = Name(frameColor);
    // The last row of the band, near its right end and away from a short caption. Without a
    // caption this is row 0, the top frame line itself.
    EXPECT_EQ(Px(img, 115, band - 1), frame);
    EXPECT_EQ(Px(img, 119, 40), frame);
    EXPECT_EQ(Px(img, 60, 79), frame);
    EXPECT_EQ(Px(img, 0, 40), frame);
    EXPECT_EQ(Px(img, 60, band), Name(fillColor));
    // Neither the frame nor the fill is white, so white pixels in the band can only come from the
    // caption text.
    int captionPixels = 0;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < 120; ++x)
            captionPixels += Px(img, x, y) == Name(clWhite);
    EXPECT_EQ(captionPixels > 0, !c.Caption.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupFrameTest,
                         ::testing::Values(GroupCase{"GroupBoxWithCaption", QStringLiteral("Date"), false},
                                           GroupCase{"GroupBoxWithoutCaption", QString(), false},
                                           GroupCase{"RadioGroupWithCaption", QStringLiteral("Kind"), true}),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(GroupFrameTest, WithoutFrameTheStyleMarginsComeBack)
{
    // A plain QGroupBox with the same title serves as the reference, since the style's margins
    // vary by platform and font.
    QGroupBox plain(QStringLiteral("Date"));
    TGroupBoxKW box;
    box.SetCaption(QStringLiteral("Date"));
    EXPECT_EQ(box.contentsMargins(), plain.contentsMargins());
    box.SetFrameWidth(2);
    EXPECT_EQ(box.contentsMargins(), QMargins(2, box.TitleBandHeight(), 2, 2));
    box.setFont(QFont(QStringLiteral("Serif"), 20)); // the group box recomputes its own margins here
    EXPECT_EQ(box.contentsMargins(), QMargins(2, box.TitleBandHeight(), 2, 2));
    box.SetFrameWidth(0);
    // The reference needs the enlarged font too, or its title would ask for a different top
    // margin.
    plain.setFont(box.font());
    EXPECT_EQ(box.contentsMargins(), plain.contentsMargins());
}

TEST(GroupFrameTest, CaptionFontIsTheControlsFontInTahomaWhite)
{
    TGroupBoxKW box;
    // QFont reports the family that was requested, so this holds even where Tahoma is not
    // installed.
    EXPECT_EQ(box.CaptionFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(box.CaptionFont().pointSizeF(), box.font().pointSizeF());
    EXPECT_EQ(box.CaptionFontColor(), clWhite);
    box.SetCaption(QStringLiteral("Date"));
    box.SetFrameWidth(1);
    QFont big = box.CaptionFont();
    big.setPointSize(30);
    box.SetCaptionFont(big);
    // A new caption font must move the children down at once, without the frame width being set
    // again.
    EXPECT_EQ(box.contentsMargins().top(), QFontMetrics(big).height() + 8);
}

struct ArrangeCase
{
    const char* Name;
    int Count, Columns, FrameWidth;
    bool RightToLeft;
    int Item;
    // Five items in two columns make three rows. With frame 2, the height is (100 - 4) / 3 = 32
    // and the width (204 - 4 - 4) / 2 = 98, as the 4 pixel inset applies only on the leading side.
    // Item 3 therefore starts column two at x = 6 + 98 = 104. Right to left, the inset moves to
    // the right and the first column starts at 2 + 98 = 100.
    QRect Expected;
};
void PrintTo(const ArrangeCase& c, std::ostream* os) { *os << c.Name; }

using RadioArrangeTest = ::testing::TestWithParam<ArrangeCase>;

// A 204 x 100 group without caption: the band is the frame width, buttons start 4 pixels inside the frame.
TEST_P(RadioArrangeTest, ItemsFillTheFirstColumnTopDownThenTheNext)
{
    const ArrangeCase& c = GetParam();
    TRadioGroupKW group;
    group.resize(204, 100);
    group.SetFrameWidth(c.FrameWidth);
    group.SetColumns(c.Columns);
    group.setLayoutDirection(c.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QStringList items;
    for (int i = 0; i < c.Count; ++i)
        items << QStringLiteral("Item %1").arg(i);
    group.SetItems(items);
    EXPECT_EQ(group.Button(c.Item)->geometry(), c.Expected);
    EXPECT_EQ(group.Button(c.Item)->text(), items.at(c.Item));
}

INSTANTIATE_TEST_SUITE_P(Cases, RadioArrangeTest,
                         ::testing::Values(ArrangeCase{"ThirdItemEndsFirstColumn", 5, 2, 2, false, 2, {6, 66, 98, 32}},
                                           ArrangeCase{
                                               "FourthItemStartsSecondColumn", 5, 2, 2, false, 3, {104, 2, 98, 32}},
                                           ArrangeCase{"LastItem", 5, 2, 2, false, 4, {104, 34, 98, 32}},
                                           ArrangeCase{"FirstItem", 5, 2, 2, false, 0, {6, 2, 98, 32}},
                                           ArrangeCase{"RightToLeftFirstItem", 5, 2, 2, true, 0, {100, 2, 98, 32}},
                                           ArrangeCase{"OneColumn", 2, 1, 3, false, 1, {7, 50, 194, 47}}),
                         [](const auto& i) { return std::string(i.param.Name); });

// Three items in two columns make two rows, so item 1 sits halfway down and item 2 opens the
// second column. No extra inset applies here: the first button starts exactly at the contents
// area's corner.
TEST(RadioArrangeTest, WithoutFrameButtonsShareTheContentsArea)
{
    TRadioGroupKW group;
    group.SetCaption(QStringLiteral("Kind"));
    group.resize(200, 120);
    group.SetColumns(2);
    group.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const QRect area = group.contentsRect();
    EXPECT_EQ(group.Button(0)->geometry().topLeft(), area.topLeft());
    EXPECT_EQ(group.Button(2)->geometry().left(), area.left() + area.width() / 2);
    EXPECT_EQ(group.Button(1)->geometry().top(), area.top() + area.height() / 2);
}

struct IndexCase
{
    const char* Name;
    // Start is set before the handler is attached, Set afterwards. Index is the expected result
    // and Clicks the expected number of calls.
    int Start, Set, Index, Clicks;
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.Name; }

using RadioIndexTest = ::testing::TestWithParam<IndexCase>;

TEST_P(RadioIndexTest, IndexIsClampedAndAMoveToAButtonIsAClick)
{
    const IndexCase& c = GetParam();
    TRadioGroupKW group;
    group.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    group.SetItemIndex(c.Start);
    int clicks = 0;
    // Attached after the start index is set, so that first move is not counted.
    group.OnClick = [&](TRadioGroupKW& sender) {
        EXPECT_EQ(&sender, &group);
        ++clicks;
    };
    group.SetItemIndex(c.Set);
    EXPECT_EQ(group.ItemIndex(), c.Index);
    EXPECT_EQ(clicks, c.Clicks);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group.Button(i)->isChecked(), i == c.Index) << i;
}

// Valid indexes run from -1 (none) to the last item: 9 becomes 2 and -7 becomes -1. Only a change
// that lands on a button counts as a click, so keeping the index or clearing it gives none.
INSTANTIATE_TEST_SUITE_P(Cases, RadioIndexTest,
                         ::testing::Values(IndexCase{"FromNoneToSecond", -1, 1, 1, 1},
                                           IndexCase{"SameIndex", 1, 1, 1, 0},
                                           IndexCase{"BeyondLastClamps", 0, 9, 2, 1}, IndexCase{"ToNone", 1, -1, -1, 0},
                                           IndexCase{"BelowNoneClamps", 2, -7, -1, 0}),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(RadioIndexTest, UserClickAndNewItems)
{
    TRadioGroupKW group;
    group.resize(150, 120);
    group.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    group.show();
    int clicks = 0;
    group.OnClick = [&](TRadioGroupKW&) { ++clicks; };
    group.Button(3)->click();
    EXPECT_EQ(group.ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);

    // Fewer items move the index to the last one without a click.
    group.SetItems({QStringLiteral("X"), QStringLiteral("Y")});
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(group.Button(1)->isChecked());
    // Surplus buttons must be gone when SetItems returns. No event loop runs here, so buttons left
    // to deleteLater would still be found as children.
    EXPECT_EQ(group.findChildren<QRadioButton*>().size(), 2);
    EXPECT_EQ(clicks, 1);
}

TEST(RadioIndexTest, ColumnsStayWithinOneToSixteen)
{
    TRadioGroupKW group;
    // Only the first pair has to spell out its type; the other braces convert to it.
    for (const auto& [set, expected] : {std::pair{0, 1}, {4, 4}, {40, 16}}) {
        group.SetColumns(set);
        EXPECT_EQ(group.Columns(), expected) << set;
    }
}

} // namespace
