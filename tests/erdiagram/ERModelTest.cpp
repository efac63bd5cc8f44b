// The diagram model: IDs, key counts, members, end symbols, link points, content upkeep, hiding and hits.
#include "ERTestSupport.h"

#include "TestSupport.h"
#include "settings/Registry.h"

#include <gtest/gtest.h>

using talvex::test::MessageOf;
using talvex::test::TSmallDiagram;
using K = TTMS_ER_ArrowKindKW;

namespace {

// IDs count up from 0 in the order blocks are added: A is 0, B is 1, C is 2. Deleting A leaves a
// gap, so looking up 0 gives null, and Clear empties the diagram without restarting the count, so
// D gets 3.
TEST(ERModelTest, BlockIDsAreNeverReused)
{
    TTMS_ER_DiagramKW d;
    TTMS_ER_EntityKW* a = d.AddEntity("A", "A");
    d.AddEntity("B", "B");
    d.DeleteControl(a);
    TTMS_ER_EntityKW* c = d.AddEntity("C", "C");
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(d.GetEntityByID(0), nullptr);
    EXPECT_EQ(d.GetEntityByID(1)->NameLogical(), "B");
    d.Clear();
    EXPECT_EQ(d.AddEntity("D", "D")->ID(), 3);
}

// K is both primary and foreign, F only foreign, so the counts are 1 and 1. When K loses its
// primary flag it moves to the foreign count, giving 0 and 2. Deleting row 0 removes K and leaves
// F alone.
TEST(ERModelTest, KeyCountsCountAPrimaryForeignKeyOnceAsPrimary)
{
    TTMS_ER_DiagramKW d;
    TTMS_ER_EntityKW* e = d.AddEntity("E", "E");
    TTMS_ER_AttributeKW* a = e->AddAttribute("K", "K", "", "", true, true, false);
    e->AddAttribute("F", "F", "", "", false, true, false);
    EXPECT_EQ(e->PKCount(), 1);
    EXPECT_EQ(e->FKCount(), 1);
    a->SetIsPrimaryKey(false);
    EXPECT_EQ(e->PKCount(), 0);
    EXPECT_EQ(e->FKCount(), 2);
    e->DeleteAttribute(0);
    EXPECT_EQ(e->FKCount(), 1);
}

// The customer has two rows and the order three, so the valid indices end at 1 and 2. The parent
// index is checked with its own message, and Add(1, 3) gets past it to fail on the child.
TEST(ERModelTest, MemberIndicesAreCheckedAgainstBothEnds)
{
    TSmallDiagram s;
    EXPECT_EQ(MessageOf([&] { s.Rel->Members().Add(2, 0); }),
              "Parent entity is not assigned or attribute index is out of range.");
    // After the exception the last member in the list has -1 at both ends. The valid child index 0
    // was not taken over either, so a refused pair is not stored by halves.
    const TTMS_ER_RelationshipMemberKW* kept = s.Rel->Members().Items(s.Rel->Members().Count() - 1);
    EXPECT_EQ(kept->ParentIndex(), -1);
    EXPECT_EQ(kept->ChildIndex(), -1);
    EXPECT_EQ(MessageOf([&] { s.Rel->Members().Add(1, 3); }),
              "Child entity is not assigned or attribute index is out of range.");
    // This relationship has no blocks at its ends. Index 0 is then out of range for the missing
    // parent, while -1 means that no row is chosen and is accepted at both ends.
    TTMS_ER_RelationshipKW* loose = s.D.AddRelationship("", "", TTMS_ER_CardinalityTypeKW::ctZeroOrOneKW);
    EXPECT_EQ(MessageOf([&] { loose->Members().Add(0, -1); }),
              "Parent entity is not assigned or attribute index is out of range.");
    EXPECT_EQ(MessageOf([&] { loose->Members().Add(-1, -1); }), "<no exception>");
}

// Symbols depend on two settings, and each setter refreshes them at once, with no UpdateContent in
// between. The IDEF1X notation draws nothing at the parent and a filled circle at the child. Back
// in the engineering notation, the child's symbol follows the new cardinality.
TEST(ERModelTest, EndSymbolsFollowNotationAndCardinality)
{
    TSmallDiagram s;
    EXPECT_EQ(s.Rel->SourceArrow.Kind, K::akOneOnlyKW);
    EXPECT_EQ(s.Rel->TargetArrow.Kind, K::akOneOrMoreKW);
    s.D.SetModelDisplayNotation(TTMS_ER_ModelDisplayNotationKW::modDispNotation_IDEF1xKW);
    EXPECT_EQ(s.Rel->SourceArrow.Kind, K::akNoneKW);
    EXPECT_EQ(s.Rel->TargetArrow.Kind, K::akFillCircleKW);
    s.D.SetModelDisplayNotation(TTMS_ER_ModelDisplayNotationKW::modDispNotation_EngineeringKW);
    s.Rel->SetCardinality(TTMS_ER_CardinalityTypeKW::ctZeroOrOneKW);
    EXPECT_EQ(s.Rel->TargetArrow.Kind, K::akZeroOrOneKW);
    EXPECT_EQ(s.D.Bindings(0)->TargetArrow.Kind, K::akCircleKW);
}

// The order lies to the right of the customer (300 > 140) and also below it (200 > 60); the link
// takes the right and left sides. UpdateContent has to run after the blocks are placed, because it
// assigns the sides.
TEST(ERModelTest, LinkPointsTakeTheSidesFacingTheOtherBlock)
{
    TSmallDiagram s;
    s.Customer->SetBoundsRect({0, 0, 140, 60});
    s.Order->SetBoundsRect({300, 200, 140, 80});
    s.View->SetBoundsRect({300, 0, 140, 60});
    s.D.UpdateContent();
    EXPECT_EQ(s.Rel->EndPoint(0)->Orientation, TAnchorOrientationKW::aoRight);
    EXPECT_EQ(s.Rel->EndPoint(1)->Orientation, TAnchorOrientationKW::aoLeft);
    // The binding: the view lies wholly above the order.
    TTMS_ER_BindingKW* b = s.D.Bindings(0);
    // End 0 of the binding leaves upwards, so it is on the order, and end 1 leaves the view
    // downwards.
    EXPECT_EQ(b->EndPoint(0)->Orientation, TAnchorOrientationKW::aoUp);
    EXPECT_EQ(b->EndPoint(1)->Orientation, TAnchorOrientationKW::aoDown);
    ASSERT_GE(s.Rel->Points().size(), 2u);
    // A single link on a side sits at its middle: x = 0 + 140 and y = 60 / 2 = 30.
    EXPECT_EQ(s.Rel->Points().front(), QPointF(140, 30));

    // With the same block at both ends no side faces the other block, so both ends go to the left
    // side and the line loops there.
    TTMS_ER_RelationshipKW* self = s.D.AddRelationship("", "", TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW);
    self->SetParentEntity(s.Customer);
    self->SetChildEntity(s.Customer);
    s.D.UpdateContent();
    EXPECT_EQ(self->EndPoint(0)->Orientation, TAnchorOrientationKW::aoLeft);
    EXPECT_EQ(self->EndPoint(1)->Orientation, TAnchorOrientationKW::aoLeft);
}

// A relationship may lack an end while it is being built, so it still counts until UpdateContent
// runs. The same cleanup removes the complete relationship once its parent block has been deleted.
// Pointers to links such as these must not be used after that call.
TEST(ERModelTest, UpdateContentFreesLinksWithAMissingEnd)
{
    TSmallDiagram s;
    TTMS_ER_RelationshipKW* half = s.D.AddRelationship("", "", TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW);
    half->SetChildEntity(s.Order);
    EXPECT_EQ(s.D.RelationshipCount(), 2);
    s.D.UpdateContent();
    EXPECT_EQ(s.D.RelationshipCount(), 1);
    s.D.DeleteControl(s.Customer);
    s.D.UpdateContent();
    EXPECT_EQ(s.D.RelationshipCount(), 0);
}

TEST(ERModelTest, ViewRowsFollowLinkChainsAndBindOncePerBlock)
{
    TSmallDiagram s;
    TTMS_ER_ViewKW* v2 = s.D.AddView("V2", "V2");
    TTMS_ER_AttributeKW* row = v2->AddLinkAttribute(s.View->Attributes().Items(0), "A", "A");
    // The row was linked to a row of the first view, but it reports the order's row at the end of
    // the chain. That is why V2 is bound to the order and not to the first view.
    EXPECT_EQ(row->LinkAttribute(), s.Order->Attributes().Items(2));
    // This second row comes from the order as well, so it reuses V2's binding and the total stays
    // at 2.
    v2->AddLinkAttribute(s.Order->Attributes().Items(0), "B", "B");
    EXPECT_EQ(s.D.BindingCount(), 2); // one for the first view, one for V2
    // An attribute without an owner has no block to bind to. The call throws before a row is
    // added, so V2 keeps its two rows.
    TTMS_ER_AttributeKW loose(nullptr, 0);
    EXPECT_EQ(MessageOf([&] { v2->AddLinkAttribute(&loose, "X", "X"); }),
              "Attribute must belong to an entity or view.");
    EXPECT_EQ(v2->AttributeCount(), 2);
}

// Each HideSelected call that hides something stacks one step, here order, customer and view.
// UndoHide(1) takes back the latest step only, so the view returns while the customer stays
// hidden; -1 takes back all that are left. Links hidden along with a block come back with it.
TEST(ERModelTest, HidingTakesLinksAlongAndUndoRestoresInSteps)
{
    TSmallDiagram s;
    s.Order->SetSelected(true);
    s.D.HideSelected();
    EXPECT_FALSE(s.Order->Visible());
    EXPECT_FALSE(s.Rel->Visible());
    EXPECT_FALSE(s.D.Bindings(0)->Visible());
    s.Customer->SetSelected(true);
    s.D.HideSelected();
    s.View->SetSelected(true);
    s.D.HideSelected();
    EXPECT_EQ(s.D.HideUndoCount(), 3);
    s.D.UndoHide(1);
    EXPECT_TRUE(s.View->Visible());
    EXPECT_FALSE(s.Customer->Visible());
    s.D.UndoHide(-1);
    EXPECT_EQ(s.D.HideUndoCount(), 0);
    EXPECT_TRUE(s.Order->Visible());
    EXPECT_TRUE(s.Rel->Visible());
    s.D.HideSelected(); // nothing selected: nothing stacked
    EXPECT_EQ(s.D.HideUndoCount(), 0);
}

// The link runs straight from (140, 30) to (300, 30). The point (220, 32) is 2 units off and hits
// it, while (220, 50) is 20 units off and hits nothing. Passing true limits the search to blocks,
// so the link is not returned.
TEST(ERModelTest, HitTestPrefersBlocksThenTheNearestLink)
{
    TSmallDiagram s;
    s.Customer->SetBoundsRect({0, 0, 140, 60});
    s.Order->SetBoundsRect({300, 0, 140, 60});
    s.View->SetBoundsRect({300, 300, 140, 60});
    s.D.UpdateContent();
    EXPECT_EQ(s.D.DControlAtPos({10, 10}), s.Customer);
    EXPECT_EQ(s.D.DControlAtPos({220, 32}), s.Rel);
    EXPECT_EQ(s.D.DControlAtPos({220, 32}, true), nullptr);
    EXPECT_EQ(s.D.DControlAtPos({220, 50}), nullptr);
}

// Values outside 1 to 1000 are moved to the nearer limit and raise no error.
TEST(ERModelTest, PrintZoomIsClamped)
{
    TTMS_ER_DiagramKW d;
    d.SetPrintZoom(0);
    EXPECT_EQ(d.PrintZoom(), 1);
    d.SetPrintZoom(5000);
    EXPECT_EQ(d.PrintZoom(), 1000);
}

TEST(ERModelTest, ActiveNamesFollowTheDisplayType)
{
    TSmallDiagram s;
    EXPECT_EQ(s.Customer->ActiveName(), "Customer");
    s.D.SetModelDisplayType(TTMS_ER_ModelDisplayTypeKW::modDispType_PhysicalKW);
    EXPECT_EQ(s.Customer->Attributes().Items(1)->ActiveName(), "NAME");
    s.D.SetModelDisplayType(TTMS_ER_ModelDisplayTypeKW::modDispType_CombinedKW);
    EXPECT_EQ(s.Customer->ActiveName(), "Customer | KNA1");
    // The handler receives the logical name first and the physical name second, and what it writes
    // to the third argument replaces the built-in "logical | physical" form.
    s.D.OnGetCombinedEntityName = [](const QString& l, const QString& p, QString& r) { r = p + u'/' + l; };
    EXPECT_EQ(s.Customer->ActiveName(), "KNA1/Customer");
}

// Number 1 is free here, yet with two aspects in the list the proposed name is number 3, since
// number 2 is taken. Adding an existing name hands back the aspect already in the list, whereas
// renaming one to a name in use throws.
TEST(ERAspectTest, NamesAreUnique)
{
    TTMS_ER_DiagramAspectListKW list;
    list.Add("Aspect #2");
    list.Add("X");
    EXPECT_EQ(list.GetUniqueAspectName(), "Aspect #3");
    EXPECT_EQ(list.Add("X"), list.Items(1));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(MessageOf([&] { list.Items(1)->SetName("Aspect #2"); }),
              "Diagram aspect with name \"Aspect #2\" already exists.");
}

TEST(ERDisplaySettingsTest, SavedAndRestoredUnderTheKey)
{
    const QString key = QStringLiteral("Software\\Velmora\\TalvexTest\\ERDiagrammer");
    {
        TTMS_ER_DiagramKW d;
        // The first save happens before any setter runs, because the absence check below only
        // holds while the level still has its default. The icon entry is written even for
        // defaults.
        d.SaveERDisplaySettingsToRegistry(key);
        TRegistryIniFile reg(TRegRootKey::CurrentUser, key, true);
        EXPECT_FALSE(reg.ValueExists("Display", "ModelDisplayLevel")); // defaults write no integers
        EXPECT_TRUE(reg.ValueExists("Display", "Key_Primary Key Icon"));
        d.SetModelDisplayLevel(TTMS_ER_ModelDisplayLevelKW::modDispLev_PrimaryKeysKW);
        d.SetEntityDisplayOptions({TTMS_ER_EntityDisplayOptionKW::entDispOption_NullKW});
        d.SetKeyDisplayOptions({TTMS_ER_KeyDisplayOptionKW::keyDispOption_FKIconKW});
        d.SaveERDisplaySettingsToRegistry(key);
    }
    // A new diagram does the restoring, so the values compared below can only come from the
    // registry. The options are compared as whole sets, which also shows that options switched off
    // before the save stay off.
    TTMS_ER_DiagramKW d;
    d.RestoreERDisplaySettingsToRegistry(key);
    EXPECT_EQ(d.ModelDisplayLevel(), TTMS_ER_ModelDisplayLevelKW::modDispLev_PrimaryKeysKW);
    EXPECT_EQ(d.EntityDisplayOptions(),
              TTMS_ER_EntityDisplayOptionsKW{TTMS_ER_EntityDisplayOptionKW::entDispOption_NullKW});
    EXPECT_EQ(d.KeyDisplayOptions(), TTMS_ER_KeyDisplayOptionsKW{TTMS_ER_KeyDisplayOptionKW::keyDispOption_FKIconKW});
}

TEST(ERModelTest, AMovedLineKeepsItsCornersAndItsEndsStayOnTheirSides)
{
    TSmallDiagram t;
    TTMS_ER_RelationshipKW* rel = t.Rel;
    // A line with inner segments: the child block straight below and to the right of the parent.
    QRectF c = t.Customer->BoundsRect(), o = t.Order->BoundsRect();
    // The order's corner is put 150 to the right of and 120 below the customer's lower right
    // corner. Ends facing each other at different heights give a route with two turns, hence four
    // points.
    o.moveTopLeft(c.bottomRight() + QPointF(150, 120));
    t.Order->SetBoundsRect(o);
    *rel->EndPoint(0) = {t.Customer, rel, 0, 100, 50, TAnchorOrientationKW::aoRight, -1};
    *rel->EndPoint(1) = {t.Order, rel, 1, 0, 50, TAnchorOrientationKW::aoLeft, -1};
    // Only the route is rebuilt here. UpdateContent would choose the sides and positions again and
    // could overwrite the ends set above.
    rel->UpdateRoute();
    // This has to be a copy, since MoveBy changes the route it is compared with.
    const std::vector<QPointF> before = rel->Points();
    ASSERT_EQ(before.size(), 4u);

    // Both ends are on vertical sides, so a move of 6 downwards can be followed by sliding along
    // them. From the middle of a side this stays within the block, so no point is held back and
    // all four shift alike.
    rel->MoveBy({0, 6});
    const std::vector<QPointF>& after = rel->Points();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.front(), rel->EndPoint(0)->Point());
    EXPECT_EQ(after.back(), rel->EndPoint(1)->Point());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i] + QPointF(0, 6)) << i; // ends slid with the line along their sides

    rel->SetCanMove(false);
    rel->MoveBy({0, 50});
    EXPECT_EQ(rel->Points(), after);
}

TEST(ERModelTest, AnEndDraggedPastItsBlocksCentreGoesToTheOppositeSide)
{
    TSmallDiagram t;
    TTMS_ER_RelationshipKW* rel = t.Rel;
    TTMS_ER_DiagramBlockLinkPointKW* end = rel->EndPoint(1);
    end->Orientation = TAnchorOrientationKW::aoUp;
    const QRectF o = t.Order->BoundsRect();
    // A quarter of the width from the left gives position 25 %. Being 10 above the block does not
    // change the side, because the mouse is still on the upper half.
    rel->DragEnd(1, QPointF(o.left() + o.width() / 4, o.top() - 10));
    EXPECT_EQ(end->Orientation, TAnchorOrientationKW::aoUp);
    EXPECT_DOUBLE_EQ(end->PosX, 25);
    // Two units above the lower edge is past the centre, so the end changes to the lower side. It
    // snaps to the edge itself, which is why PosY is 100 and not slightly less.
    rel->DragEnd(1, QPointF(o.left() + o.width() / 4, o.bottom() - 2));
    EXPECT_EQ(end->Orientation, TAnchorOrientationKW::aoDown);
    EXPECT_DOUBLE_EQ(end->PosY, 100);
    // DragEnd also rebuilds the route, so its last point already matches the moved end.
    EXPECT_EQ(rel->Points().back(), end->Point());
}

} // namespace

#include "../foundation/TestSettingsEnvironment.cpp"

namespace {

TEST(ERModelTest, ALinkIsNeverDrawnThroughABlockItDoesNotBelongTo)
{
    // The customer and the order side by side with the view between them: the relationship's line goes
    // round the view, and a line that crosses nothing keeps the plain route.
    TSmallDiagram s;
    // The customer's end leaves to the right at y = 30. The view covers x 210 to 350 and y -10 to
    // 70, so a plain route turning halfway at x = 280 would run into it.
    s.Customer->SetBoundsRect({0, 0, 140, 60});
    s.View->SetBoundsRect({210, -10, 140, 80});
    s.Order->SetBoundsRect({420, 0, 140, 80});
    s.D.UpdateContent();
    const std::vector<QPointF>& route = s.Rel->Points();
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front(), s.Rel->EndPoint(0)->Point());
    EXPECT_EQ(route.back(), s.Rel->EndPoint(1)->Point());
    // Only the view is checked, as the customer and the order are the blocks the line belongs to.
    EXPECT_FALSE(RouteCrossesBlocks(route, {s.View->BoundsRect()}));

    // With its top at 300 the view is far below both other blocks and no longer in the way. The
    // detour must then disappear and not be kept as the line's earlier shape.
    s.View->SetBoundsRect({210, 300, 140, 80});
    s.D.UpdateContent();
    // The expected route starts from the link's actual end points, so this compares the corners
    // between them and does not depend on where the ends sit on their sides.
    EXPECT_EQ(s.Rel->Points(), RouteOrthogonal({s.Rel->Points().front().x(), s.Rel->Points().front().y(), TAnchorOrientationKW::aoRight},
                                               {s.Rel->Points().back().x(), s.Rel->Points().back().y(), TAnchorOrientationKW::aoLeft}));
}

} // namespace
