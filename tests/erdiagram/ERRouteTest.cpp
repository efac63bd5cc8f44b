// The first layout of a diagram reads at a glance: no two links share a stretch of line, so every end can be
// followed to its block, and no link runs close round a block it does not join (which reads as a frame
// drawn round that block). Checked on models of subject areas of the Demo repository, as the model export
// writes them for the diagram's import.
#include "kwTMS_ER_StdObj.h"
#include "kwTMS_ER_StdObjGeometry.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct TSegment
{
    QPointF A, B;
    bool Vertical() const { return std::abs(A.x() - B.x()) < 1e-6; }
};

std::vector<TSegment> Segments(const TTMS_ER_DiagramLinkKW& ALink)
{
    std::vector<TSegment> out;
    const std::vector<QPointF>& p = ALink.Points();
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i - 1] != p[i])
            out.push_back({p[i - 1], p[i]});
    return out;
}

// The length two segments run on one line.
double SharedLength(const TSegment& s, const TSegment& t)
{
    if (s.Vertical() != t.Vertical())
        return 0;
    if (s.Vertical() ? std::abs(s.A.x() - t.A.x()) > 0.5 : std::abs(s.A.y() - t.A.y()) > 0.5)
        return 0;
    const auto span = [&](const TSegment& x) {
        return s.Vertical() ? std::minmax({x.A.y(), x.B.y()}) : std::minmax({x.A.x(), x.B.x()});
    };
    const auto [s0, s1] = span(s);
    const auto [t0, t1] = span(t);
    return std::min(s1, t1) - std::max(s0, t0);
}

// The sides of ABlock (left, right, top, bottom) along which the link runs closer than half the gap the
// layout leaves between two blocks of a column.
int SidesRunAlong(const TTMS_ER_DiagramLinkKW& ALink, const QRectF& ABlock)
{
    const double near = LayoutBlockGap / 2;
    bool side[4] = {};
    for (const TSegment& s : Segments(ALink)) {
        // Along the segment: its stretch against the block's; across it: its line against the block's sides.
        const bool v = s.Vertical();
        const auto [s0, s1] = v ? std::minmax({s.A.y(), s.B.y()}) : std::minmax({s.A.x(), s.B.x()});
        const double b0 = v ? ABlock.top() : ABlock.left(), b1 = v ? ABlock.bottom() : ABlock.right();
        if (std::min(s1, b1) - std::max(s0, b0) <= 1)
            continue;
        const double line = v ? s.A.x() : s.A.y();
        const double before = v ? ABlock.left() : ABlock.top(), after = v ? ABlock.right() : ABlock.bottom();
        if (line <= before && before - line < near)
            side[v ? 0 : 2] = true;
        if (line >= after && line - after < near)
            side[v ? 1 : 3] = true;
    }
    return int(side[0]) + int(side[1]) + int(side[2]) + int(side[3]);
}

QString Where(const TSegment& s)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(s.A.x()).arg(s.A.y()).arg(s.B.x()).arg(s.B.y());
}

QString NameOf(const TTMS_ER_DiagramLinkKW& ALink)
{
    const auto* a = ALink.EndBlock(0);
    const auto* b = ALink.EndBlock(1);
    return (a ? a->ActiveName() : QString()) + QStringLiteral(" -> ") + (b ? b->ActiveName() : QString());
}

class ERRouteTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ERRouteTest, TheFirstLayoutKeepsEveryLinkOnItsOwnLineAndFramesNoBlock)
{
    QFile file(QStringLiteral(TALVEX_FIXTURES "/erdiagram/") + QLatin1String(GetParam()) + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TTMS_ER_DiagramKW d;
    d.ImportFromText(QString::fromUtf8(file.readAll()));
    std::vector<const TTMS_ER_DiagramLinkKW*> links;
    std::vector<const TTMS_ER_DiagramBlockKW*> blocks;
    for (const auto& c : d.Controls()) {
        if (const auto* l = dynamic_cast<const TTMS_ER_DiagramLinkKW*>(c.get()); l && l->Visible())
            links.push_back(l);
        if (const auto* b = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()); b && b->Visible())
            blocks.push_back(b);
    }
    ASSERT_GE(blocks.size(), 6u);
    ASSERT_GE(links.size(), 5u);

    for (size_t i = 0; i < links.size(); ++i)
        for (size_t j = i + 1; j < links.size(); ++j)
            for (const TSegment& s : Segments(*links[i]))
                for (const TSegment& t : Segments(*links[j]))
                    EXPECT_LE(SharedLength(s, t), 0.5)
                        << NameOf(*links[i]).toStdString() << " " << Where(s).toStdString() << " runs on the line of "
                        << NameOf(*links[j]).toStdString() << " " << Where(t).toStdString();

    for (const TTMS_ER_DiagramLinkKW* l : links)
        for (const TTMS_ER_DiagramBlockKW* b : blocks)
            if (b != l->EndBlock(0) && b != l->EndBlock(1)) {
                EXPECT_FALSE(RouteCrossesBlocks(l->Points(), {b->BoundsRect()}))
                    << NameOf(*l).toStdString() << " crosses " << b->ActiveName().toStdString();
                EXPECT_LT(SidesRunAlong(*l, b->BoundsRect()), 3)
                    << NameOf(*l).toStdString() << " runs round " << b->ActiveName().toStdString();
            }
}

// Customers and their sales orders with their parent tables; the same with sales items, materials and a
// pool table; materials with their plants, texts and units beside a customer table that has no link there.
INSTANTIATE_TEST_SUITE_P(DemoSubjectAreas, ERRouteTest,
                         ::testing::Values("demo-customers-orders", "demo-com1", "demo-mara-kna1"),
                         [](const auto& AInfo) {
                             QString name = QString::fromLatin1(AInfo.param).mid(5);
                             name.replace(u'-', u'_');
                             return name.toStdString();
                         });

// Entities with a few rows each and relationships between entities picked at random (the same each time).
void FillAtRandom(TTMS_ER_DiagramKW& ADiagram, int AEntities, int ARelationships)
{
    QRandomGenerator rnd(4711);
    ADiagram.BeginUpdate();
    for (int i = 0; i < AEntities; ++i) {
        TTMS_ER_EntityKW* e = ADiagram.AddEntity(QStringLiteral("Table %1").arg(i), QStringLiteral("TAB%1").arg(i));
        for (int c = 0, n = 3 + int(rnd.bounded(8)); c < n; ++c)
            e->AddAttribute(QStringLiteral("Column %1").arg(c), QStringLiteral("COL%1").arg(c),
                            QStringLiteral("CHAR(10)"), QStringLiteral("CHAR10"), c <= 1, c == 2, c >= 4);
    }
    for (int i = 0; i < ARelationships; ++i) {
        TTMS_ER_RelationshipKW* r = ADiagram.AddRelationship({}, {}, TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW);
        r->SetParentEntity(ADiagram.Entities(int(rnd.bounded(AEntities))));
        r->SetChildEntity(ADiagram.Entities(int(rnd.bounded(AEntities))));
        r->Members().Add(0, 0);
    }
    ADiagram.EndUpdate();
    ADiagram.AutoLayout(nullptr);
}

// A diagram with enough links to be routed on several threads at once: every route runs at right angles from
// its own link's first end to its second, and the same diagram laid out again gets the same routes.
TEST(ERRouteBigDiagramTest, EveryLinkIsRoutedBetweenItsOwnEndsAndTheSameEachTime)
{
    TTMS_ER_DiagramKW d, again;
    FillAtRandom(d, 80, 200);
    FillAtRandom(again, 80, 200);
    std::vector<const TTMS_ER_DiagramLinkKW*> links, otherLinks;
    for (const auto& c : d.Controls())
        if (const auto* l = dynamic_cast<const TTMS_ER_DiagramLinkKW*>(c.get()); l && l->Visible())
            links.push_back(l);
    for (const auto& c : again.Controls())
        if (const auto* l = dynamic_cast<const TTMS_ER_DiagramLinkKW*>(c.get()); l && l->Visible())
            otherLinks.push_back(l);
    ASSERT_EQ(links.size(), 200u);
    ASSERT_EQ(otherLinks.size(), links.size());
    int detours = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        const std::vector<QPointF>& p = links[i]->Points();
        ASSERT_GE(p.size(), 2u);
        EXPECT_EQ(p.front(), links[i]->EndPoint(0)->Point()) << "link " << i;
        EXPECT_EQ(p.back(), links[i]->EndPoint(1)->Point()) << "link " << i;
        for (size_t k = 1; k < p.size(); ++k)
            EXPECT_TRUE(std::abs(p[k].x() - p[k - 1].x()) < 1e-9 || std::abs(p[k].y() - p[k - 1].y()) < 1e-9)
                << "link " << i << " segment " << k;
        EXPECT_EQ(p, otherLinks[i]->Points()) << "link " << i;
        detours += p.size() > 4;
    }
    EXPECT_GT(detours, 10) << "routes with several corners are among them";
}

} // namespace
