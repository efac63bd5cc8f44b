// The diagram file: a diagram from a fixture model saved, loaded and compared; damaged files refused with
// the line, leaving the diagram as it was.
#include "ERTestSupport.h"
#include "fERDiagrammerFill.h"

#include "../metamodel/GenTestModel.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using talvex::test::ByName;
using talvex::test::MessageOf;
using talvex::test::PrintTo;
using talvex::test::TSmallDiagram;

namespace {

// Everything the file keeps, as text: compared before and after a round trip.
QString Describe(const TTMS_ER_DiagramKW& d)
{
    // One line per control, in the order the diagram holds them, so a round trip that reorders
    // controls also counts as a difference. Entities and views share the block branch, because
    // both are matched through their common base class.
    QStringList out;
    for (const auto& c : d.Controls()) {
        if (auto* b = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get())) {
            QString line = QStringLiteral("%1 %2/%3 vis=%4 lvl=%5 asp=%6 rect=%7,%8,%9,%10")
                               .arg(b->IsView() ? "view" : "entity", b->NameLogical(), b->NamePhysical())
                               .arg(b->Visible())
                               .arg(b->Level())
                               .arg(b->AspectID())
                               .arg(b->Left())
                               .arg(b->Top())
                               .arg(b->Width())
                               .arg(b->Height());
            for (int i = 0; i < b->AttributeCount(); ++i) {
                const TTMS_ER_AttributeKW* a = b->Attributes().Items(i);
                // The bracket stays open here, so that a link, if the row has one, is added inside
                // it.
                line += QStringLiteral(" [%1/%2 %3 %4 %5 pk=%6 fk=%7 null=%8 calc=%9")
                            .arg(a->NameLogical(), a->NamePhysical(), a->Datatype(), a->Domain(), a->Expression())
                            .arg(a->IsPrimaryKey())
                            .arg(a->IsForeignKey())
                            .arg(a->IsNull())
                            .arg(a->IsCalculated());
                // A link is written as the owner's logical name and row number. The pointer itself
                // would differ between the saved and the loaded diagram even when both link to the
                // same row.
                if (a->LinkAttribute())
                    line += QStringLiteral(" link=%1.%2")
                                .arg(a->LinkAttribute()->OwnerObj()->NameLogical())
                                .arg(a->LinkAttribute()->Index());
                line += u']';
            }
            out << line;
        } else if (auto* r = dynamic_cast<const TTMS_ER_RelationshipKW*>(c.get())) {
            // An end without a block is shown as "-", so a relationship that lost an end in the
            // file gives a different line instead of a crash.
            QString line = QStringLiteral("rel %1/%2 card=%3 id=%4 %5->%6")
                               .arg(r->NameLogical(), r->NamePhysical())
                               .arg(int(r->Cardinality()))
                               .arg(r->IsIdentifying())
                               .arg(r->EndBlock(0) ? r->EndBlock(0)->NameLogical() : "-")
                               .arg(r->EndBlock(1) ? r->EndBlock(1)->NameLogical() : "-");
            for (int i = 0; i < r->Members().Count(); ++i)
                line += QStringLiteral(" (%1,%2)")
                            .arg(r->Members().Items(i)->ParentIndex())
                            .arg(r->Members().Items(i)->ChildIndex());
            out << line;
        } else if (auto* b = dynamic_cast<const TTMS_ER_BindingKW*>(c.get())) {
            out << QStringLiteral("binding %1->%2").arg(b->EndBlock(0)->NameLogical(), b->EndBlock(1)->NameLogical());
        }
    }
    // Diagram settings come last. Aspects are only counted here; which aspect a block belongs to
    // is compared through the asp value on the block's own line.
    out << QStringLiteral("level=%1 type=%2 notation=%3 title=%4 zoom=%5 aspects=%6")
               .arg(int(d.ModelDisplayLevel()))
               .arg(int(d.ModelDisplayType()))
               .arg(int(d.ModelDisplayNotation()))
               .arg(d.Title())
               .arg(d.PrintZoom())
               .arg(d.Aspects().Count());
    return out.join(u'\n');
}

std::unique_ptr<TModelsmithKW> FixtureModel()
{
    // The callback adds a view on top of the base model. Both of its columns come from DD_FIELD,
    // which is why the filled diagram is expected to hold one binding and not two.
    return talvex::test::BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        TEntityGenKW* view = g.AddEntityGen(QStringLiteral("V_FIELD"));
        view->SetObjType(TEntityKW_ObjType::EntityKW_View);
        TEntityKW* field = g.GetEntityByName(QStringLiteral("DD_FIELD"));
        for (const char* col : {"FIELDNAME", "POS"})
            g.AddViewColumn(view, field->GetAttributeLinkByName(QLatin1String(col)));
    });
}

TEST(ERFileTest, FixtureModelRoundTripsThroughAFile)
{
    auto model = FixtureModel();
    TTMS_ER_DiagramKW d;
    TERDiagramModelInfoKW info;
    // Only DD_TABLE gets a table type. The tests below expect it to end up in the aspect "ODS",
    // while DD_FIELD, for which the callback returns an empty text, keeps -1, meaning no aspect.
    info.IsSAPBW = true;
    info.TableType = [](const TEntityKW* e) {
        return e->Name() == "DD_TABLE" ? QStringLiteral("dd_tabletype_SAPBW_ODS") : QString();
    };
    FillERDiagramFromMeta(d, *model, info);
    ASSERT_EQ(d.EntityCount(), 2);
    ASSERT_EQ(d.ViewCount(), 1);
    ASSERT_EQ(d.RelationshipCount(), 1);
    EXPECT_EQ(d.BindingCount(), 1);
    EXPECT_EQ(d.Relationships(0)->Members().Count(), 1);
    // The model keeps its entities in name order: DD_FIELD, DD_TABLE.
    EXPECT_EQ(d.Entities(1)->NamePhysical(), "DD_TABLE");
    EXPECT_EQ(d.Entities(1)->AspectID(), d.Aspects().FindByName("ODS")->ID());
    EXPECT_EQ(d.Entities(0)->AspectID(), -1);
    // The title mixes an apostrophe, which is also the file's text delimiter, with double quotes
    // and a tab. Notation, visibility and level are changed after the fill, so the file has to
    // carry these edits and not just what the fill produced.
    d.SetTitle(QStringLiteral("It's a \"title\"\twith a tab"));
    d.SetModelDisplayNotation(TTMS_ER_ModelDisplayNotationKW::modDispNotation_IDEF1xKW);
    d.Entities(0)->SetVisible(false);
    d.Views(0)->SetLevel(2);

    // The directory is deleted when this object goes out of scope, so it has to outlive both the
    // save and the load.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("model.dgr"));
    d.SaveToFile(file);
    TTMS_ER_DiagramKW loaded;
    loaded.LoadFromFile(file);
    // The two comparisons cover each other. A property the writer drops is missing from both
    // texts, and only Describe, which reads the objects, can show it; a property Describe leaves
    // out can still show up in the texts.
    EXPECT_EQ(Describe(loaded), Describe(d));
    EXPECT_EQ(loaded.SaveToText(), d.SaveToText());
    // Describe does not include arrows, so the loaded relationship's arrow is checked directly.
    EXPECT_EQ(loaded.Relationships(0)->TargetArrow.Kind, TTMS_ER_ArrowKindKW::akFillCircleKW);
}

// A block sized to its caption has a whole width: written in any number of digits, it reads back to a
// width that still shows the whole caption.
TEST(ERFileTest, ABlockSizedToItsCaptionReadsBackWhole)
{
    TSmallDiagram s;
    // The limit and the automatic sizing are set before AutoLayout, the step after which the width
    // is read.
    s.D.SetMaxBlockAutoWidth(240);
    s.D.SetAutoSizeByTextLength(true);
    TTMS_ER_EntityKW* kna1 = s.D.AddEntity(QStringLiteral("General Data in Customer Master"), QStringLiteral("KNA1"));
    s.D.AutoLayout(nullptr);
    const double w = kna1->Width();
    // Staying strictly below the limit of 240 shows that the width comes from the caption and was
    // not cut off at the maximum.
    EXPECT_GT(w, 140) << "sized to its caption";
    EXPECT_LT(w, 240);
    EXPECT_EQ(w, std::ceil(w));
    TTMS_ER_DiagramKW loaded;
    loaded.LoadFromText(s.D.SaveToText());
    // The block is looked up by physical name, so the test does not depend on its position. It
    // stays null if the entity was lost, and the ASSERT below stops before it is used.
    const TTMS_ER_DiagramBlockKW* back = nullptr;
    for (int i = 0; i < loaded.EntityCount(); ++i)
        if (loaded.Entities(i)->NamePhysical() == QLatin1String("KNA1"))
            back = loaded.Entities(i);
    ASSERT_NE(back, nullptr);
    // Exact comparison of doubles works here because the width was just shown to be a whole
    // number, which a double holds without rounding.
    EXPECT_EQ(back->Width(), w);
}

TEST(ERFileTest, TextsOfAnyLengthReadBackAsTheyWereSaved)
{
    TTMS_ER_DiagramKW d;
    TTMS_ER_ViewKW* v = d.AddView(QStringLiteral("Long"), QStringLiteral("V_LONG"));
    // A calculated column with a 70,000-character expression, quotes and a line break in it.
    QString expr = QStringLiteral("CASE WHEN X = 'it''s'\r\n");
    // The start is 23 characters and each pass adds 20, so the loop ends after 3499 passes at
    // 70,003 characters. That is more than 65,535, so a length kept in 16 bits would show up as a
    // difference.
    while (expr.size() < 70000)
        expr += QStringLiteral("OR Y = 'abcdefghij' ");
    v->AddCalcField("Tax", "TAX", "NUMBER", "", expr);
    d.SetTitle(QString(70000, u'T'));
    TTMS_ER_DiagramKW loaded;
    loaded.LoadFromText(d.SaveToText());
    EXPECT_EQ(loaded.SaveToText(), d.SaveToText());
    // Equal texts alone would not reveal a title cut short while saving, since both saves would
    // cut it the same way; the length does.
    EXPECT_EQ(loaded.Title().size(), 70000);
}

TEST(ERFillTest, RelationshipsWithoutATableAtAnEndAreLeftOut)
{
    // R_VIEW_FIELD has the view as its parent, so only its child end is a table. The column
    // returned by AddViewColumn serves as the parent side of the member pair.
    auto model =
        talvex::test::BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
            TEntityGenKW* view = g.AddEntityGen(QStringLiteral("V_TABLE"));
            view->SetObjType(TEntityKW_ObjType::EntityKW_View);
            TEntityKW* table = g.GetEntityByName(QStringLiteral("DD_TABLE"));
            TAttributeLinkKW* name = g.AddViewColumn(view, table->GetAttributeLinkByName(QStringLiteral("TABLENAME")));
            g.AddRelatGen(
                view, g.GetEntityByName(QStringLiteral("DD_FIELD")), QStringLiteral("R_VIEW_FIELD"),
                {{name, g.GetEntityByName(QStringLiteral("DD_FIELD"))->GetAttributeLinkByName(QStringLiteral("POS"))}});
        });
    // Both relationships are in the model at this point, so the single one found later shows that
    // the fill left the other out, not that it was never added.
    ASSERT_EQ(model->RelatsCount(), 2);
    TTMS_ER_DiagramKW d;
    FillERDiagramFromMeta(d, *model);
    EXPECT_EQ(d.ViewCount(), 1);
    ASSERT_EQ(d.RelationshipCount(), 1);
    EXPECT_EQ(d.Relationships(0)->ParentEntity()->NamePhysical(), "DD_TABLE");
}

TEST(ERFileTest, WritesPositionsForReferences)
{
    // References are zero-based positions: LinkAttribute = (1, 2) means row 2 of block 1. The line
    // break in each expected text keeps a longer number such as 10 from matching, and the leading
    // spaces pin the indentation. IsCalculated occurs once in the whole text, so rows that are not
    // calculated do not write it.
    TSmallDiagram s;
    const QString text = s.D.SaveToText();
    EXPECT_TRUE(text.contains("        LinkAttribute = (1, 2)\n")) << qPrintable(text);
    EXPECT_TRUE(text.contains("    ParentEntity = 0\n    ChildEntity = 1\n"));
    EXPECT_TRUE(text.contains("    Source = 1\n    View = 0\n"));
    EXPECT_TRUE(text.contains("        IsCalculated = True\n"));
    EXPECT_EQ(text.count("IsCalculated"), 1);
}

TEST(ERFileTest, AViewReadBackReusesItsBindingForMoreRows)
{
    TSmallDiagram s;
    TTMS_ER_DiagramKW loaded;
    loaded.LoadFromText(s.D.SaveToText());
    ASSERT_EQ(loaded.BindingCount(), 1);
    // The view is already bound to this entity through its first row, so another row from the same
    // entity must not add a second binding. This needs the loaded binding to be recognised as the
    // one between these two blocks.
    loaded.Views(0)->AddLinkAttribute(loaded.Entities(1)->Attributes().Items(0), "Order id", "ID");
    EXPECT_EQ(loaded.BindingCount(), 1);
    EXPECT_EQ(loaded.Views(0)->Attributes().Items(0)->LinkAttribute(), loaded.Entities(1)->Attributes().Items(2));
}

TEST(ERFileTest, ObsoleteDiagramLinesAreSkippedOnlyBeforeTheFirstObject)
{
    TTMS_ER_DiagramKW d;
    d.LoadFromText("object diERDiagram: TTMS_ER_DiagramKW\n"
                   "  HighlightEntityColor = clRed\n"
                   "  EntityCaptionGradient.Direction = gdHorizontal\n"
                   "  Title = 'T'\n"
                   "  object E1: TTMS_ER_EntityKW\n"
                   "    NameLogical = 'A'\n"
                   "  end\n"
                   "end\n");
    EXPECT_EQ(d.Title(), "T");
    EXPECT_EQ(d.EntityCount(), 1);
    EXPECT_EQ(MessageOf([&] {
                  d.LoadFromText("object diERDiagram: TTMS_ER_DiagramKW\n"
                                 "  object E1: TTMS_ER_EntityKW\n"
                                 "  HighlightEntityColor = clRed\n"
                                 "  end\n"
                                 "end\n");
              }),
              "Diagram file, line 3: unknown property \"HighlightEntityColor\" of TTMS_ER_EntityKW");
}

struct TBadFileCase
{
    const char* Name;
    const char* Body; // the lines between the diagram's header and its end
    // Compared as a whole, line number included, so rewording a message in the loader means
    // changing it here too.
    const char* Message;
};

class ERBadFileTest : public ::testing::TestWithParam<TBadFileCase>
{
};

TEST_P(ERBadFileTest, IsRefusedWithTheLineAndLeavesTheDiagram)
{
    // The diagram starts with content, so a loader that cleared or partly filled it before finding
    // the error would change the text compared at the end.
    TSmallDiagram s;
    const QString before = s.D.SaveToText();
    const QString text = QStringLiteral("object diERDiagram: TTMS_ER_DiagramKW\n") +
                         QString::fromUtf8(GetParam().Body) + QStringLiteral("end\n");
    EXPECT_EQ(MessageOf([&] { s.D.LoadFromText(text); }), GetParam().Message);
    EXPECT_EQ(s.D.SaveToText(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ERBadFileTest,
    ::testing::Values(
        TBadFileCase{"UnknownClass", "  object X: TFoo\n  end\n", "Diagram file, line 2: unknown class \"TFoo\""},
        TBadFileCase{"BadNumber", "  object E: TTMS_ER_EntityKW\n    Left = 1e400\n  end\n",
                     "Diagram file, line 3: \"1e400\" is not a usable number"},
        TBadFileCase{"BadEnum", "  ModelDisplayLevel = modDispLev_Everything\n",
                     "Diagram file, line 2: unknown value \"modDispLev_Everything\""},
        TBadFileCase{"UnterminatedText", "  Title = 'abc\n", "Diagram file, line 2: unterminated text"},
        TBadFileCase{"LevelOutOfRange", "  object E: TTMS_ER_EntityKW\n    Level = 9\n  end\n",
                     "Diagram file, line 3: 9 is outside 0..5"},
        TBadFileCase{"ParentBeyondTheEntities", "  object R: TTMS_ER_RelationshipKW\n    ParentEntity = 3\n  end\n",
                     "Diagram file, line 2: parent entity 3 does not exist (0 entities)"},
        TBadFileCase{
            "MemberOutOfRange",
            "  object E: TTMS_ER_EntityKW\n    Attributes = <\n      item\n        NameLogical = 'A'\n"
            "      end>\n  end\n"
            "  object R: TTMS_ER_RelationshipKW\n    ParentEntity = 0\n    ChildEntity = 0\n"
            "    Members = <\n      item\n        ParentIndex = 0\n        ChildIndex = 1\n      end>\n  end\n",
            "Diagram file, line 12: Child entity is not assigned or attribute index is out of range."},
        TBadFileCase{"LinkAttributeBeyondTheRows",
                     "  object E: TTMS_ER_EntityKW\n    Attributes = <\n      item\n        LinkAttribute = (0, 4)\n"
                     "      end>\n  end\n",
                     "Diagram file, line 5: attribute 4 of block 0 does not exist (1 attributes)"},
        TBadFileCase{"LinkedRowsInACycle",
                     "  object V: TTMS_ER_ViewKW\n    Attributes = <\n      item\n        LinkAttribute = (0, 1)\n"
                     "      end\n      item\n        LinkAttribute = (0, 0)\n      end>\n  end\n",
                     "Diagram file, line 5: linked attributes form a cycle"},
        TBadFileCase{"NestedObject", "  object E: TTMS_ER_EntityKW\n    object F: TTMS_ER_EntityKW\n    end\n  end\n",
                     "Diagram file, line 3: objects cannot be nested inside TTMS_ER_EntityKW"},
        TBadFileCase{"MissingEnd", "  object E: TTMS_ER_EntityKW\n",
                     "Diagram file, line 3: unexpected end of the file"},
        TBadFileCase{"CollectionWithoutItem", "  object E: TTMS_ER_EntityKW\n    Attributes = <\n    Name = 1\n  end\n",
                     "Diagram file, line 4: expected \"item\", found \"Name = 1\""}),
    ByName);

TEST(ERFileTest, TruncatedFileIsRefused)
{
    TTMS_ER_DiagramKW d;
    EXPECT_EQ(MessageOf([&] { d.LoadFromText("object diERDiagram: TTMS_ER_DiagramKW\n  Title = 'x'\n"); }),
              "Diagram file, line 2: unexpected end of the file");
    EXPECT_EQ(MessageOf([&] { d.LoadFromText(""); }), "Diagram file, line 1: the file is empty");
}

} // namespace
