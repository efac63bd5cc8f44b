// SAP BW models in the diagrammer: the colours of the table kinds, and one logical InfoCube opening as its
// star with the fact table in the middle.
#include "TalvexMetObjGen.h"
#include "fERDiagrammer.h"
#include "kwTMS_ER_StdObjPaint.h"
#include "settings/TalvexTypes.h"
#include "skema2ERDiagrammer.h"

#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using TT = TDD_TableType;

// A logical sales cube as the export builds it from a SAP BW repository: the fact table, its package,
// time, customer and material dimensions, the characteristics behind them (material group compounded
// into material), and optionally a second fact table (a MultiProvider over the same customer dimension).
std::unique_ptr<TModelsmithERP> BuildSalesCube(bool AWithMultiProvider = false)
{
    auto m = std::make_unique<TModelsmithERP>();
    m->ERPType = int(TERPType::ERPTypeSAPBW);
    TMetaProjectDefKW def(QStringLiteral("TALVEX"));
    def.SetDefaultConnectionDefName(QStringLiteral("TALVEX"));
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    m->ModelCreationPrepare(def);
    TDomainGenKW* sid = m->AddDomainGen(QStringLiteral("RSSID"));
    sid->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Integer32);
    TDomainGenKW* chr = m->AddDomainGen(QStringLiteral("CHAR18"));
    chr->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Char);
    chr->SetLen(18);
    TDomainGenKW* amount = m->AddDomainGen(QStringLiteral("AMOUNT"));
    amount->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Numeric);
    amount->SetLen(17);
    amount->SetDec(2);
    auto table = [&](const char* AName, const char* ALogical, TT AType,
                     std::initializer_list<std::pair<const char*, bool>> ACols) {
        auto* e = static_cast<TEntityGenERP*>(m->AddEntityGen(QLatin1String(AName)));
        e->DD_TableType = AType;
        e->Logical_UniqueName = QLatin1String(ALogical);
        for (const auto& [col, pk] : ACols) {
            const QString c = QLatin1String(col);
            TDomainGenKW* d = c.startsWith(u"KEY_") || c == u"DIMID" ? sid : c.startsWith(u"AMOUNT") ? amount : chr;
            TAttributeLinkGenKW* l = m->AddColumn(e, c, d);
            if (pk) {
                static_cast<TAttributeGenKW*>(l->AttributePhys())->SetPKey(true);
                static_cast<TAttributeGenKW*>(l->AttributePhys())->SetRequired(true);
            }
        }
        return e;
    };
    auto rel = [&](TEntityKW* AParent, TEntityKW* AChild, const char* AParentCol, const char* AChildCol) {
        TRelatGenKW* r =
            m->AddRelatGen(AParent, AChild, AParent->Name() + u'_' + AChild->Name() + u'_' + QLatin1String(AChildCol), {});
        auto* member = static_cast<TRelatMemberGenKW*>(m->AddRelatMember(r));
        member->SetAttrLink_Parent(AParent->GetAttributeLinkByName(QLatin1String(AParentCol)));
        member->SetAttrLink_Child(AChild->GetAttributeLinkByName(QLatin1String(AChildCol)));
        r->SetTyp(TRelatKW_Type::RelatKW_Type_NI);
    };
    TEntityGenERP* fact = table("/LXC/FZSALES", "(FV)-Sales", TT::dd_tabletype_SAPBW_LogicalFact,
                                {{"KEY_ZSALESP", true},
                                 {"KEY_ZSALEST", true},
                                 {"KEY_ZSALES1", true},
                                 {"KEY_ZSALES2", true},
                                 {"AMOUNT", false},
                                 {"AMOUNT_NET", false}});
    // The fact's keys carry their dimensions' names as the export gives them, longer than the fact's caption.
    for (const auto& [col, logical] : {std::pair{"KEY_ZSALESP", "DimID-Data Package"},
                                       std::pair{"KEY_ZSALEST", "DimID-Time"}, std::pair{"KEY_ZSALES1", "DimID-Customer"},
                                       std::pair{"KEY_ZSALES2", "DimID-Material"}})
        static_cast<TAttributeLinkGenERP*>(fact->GetAttributeLinkByName(QLatin1String(col)))->Logical_UniqueName =
            QLatin1String(logical);
    TEntityGenERP* dimP = table("/LXC/DZSALESP", "(DV)-Data Package/ZSALESP", TT::dd_tabletype_SAPBW_LogicalDim,
                                {{"DIMID", true}, {"0REQUID", false}, {"0CHNGID", false}});
    TEntityGenERP* dimT = table("/LXC/DZSALEST", "(DV)-Time/ZSALEST", TT::dd_tabletype_SAPBW_LogicalDim,
                                {{"DIMID", true}, {"0CALDAY", false}, {"0CALMONTH", false}});
    TEntityGenERP* dim1 = table("/LXC/DZSALES1", "(DV)-Customer/ZSALES1", TT::dd_tabletype_SAPBW_LogicalDim,
                                {{"DIMID", true}, {"0CUSTOMER", false}});
    TEntityGenERP* dim2 = table("/LXC/DZSALES2", "(DV)-Material/ZSALES2", TT::dd_tabletype_SAPBW_LogicalDim,
                                {{"DIMID", true}, {"0MATERIAL", false}, {"0MATL_GROUP", false}});
    TEntityGenERP* customer = table("/LX0/SCUSTOMER", "(SV)-Customer/0CUSTOMER", TT::dd_tabletype_SAPBW_LogicalChar,
                                    {{"CUSTOMER", true}, {"TXTMD", false}, {"CITY", false}});
    TEntityGenERP* material = table("/LX0/SMATERIAL", "(SV)-Material/0MATERIAL", TT::dd_tabletype_SAPBW_LogicalChar,
                                    {{"MATERIAL", true}, {"TXTMD", false}, {"MATL_GROUP", false}});
    TEntityGenERP* group = table("/LX0/SMATL_GROUP", "(SV)-Material group/0MATL_GROUP",
                                 TT::dd_tabletype_SAPBW_LogicalChar, {{"MATL_GROUP", true}, {"TXTMD", false}});
    TEntityGenERP* calday = table("/LX0/SCALDAY", "(SV)-Calendar day/0CALDAY", TT::dd_tabletype_SAPBW_LogicalChar,
                                  {{"CALDAY", true}});
    rel(dimP, fact, "DIMID", "KEY_ZSALESP");
    rel(dimT, fact, "DIMID", "KEY_ZSALEST");
    rel(dim1, fact, "DIMID", "KEY_ZSALES1");
    rel(dim2, fact, "DIMID", "KEY_ZSALES2");
    rel(customer, dim1, "CUSTOMER", "0CUSTOMER");
    rel(material, dim2, "MATERIAL", "0MATERIAL");
    rel(group, dim2, "MATL_GROUP", "0MATL_GROUP");
    rel(group, material, "MATL_GROUP", "MATL_GROUP");
    rel(calday, dimT, "CALDAY", "0CALDAY");
    if (AWithMultiProvider) {
        TEntityGenERP* multi = table("/LXC/FZMULTI", "(FMV)-Sales multi", TT::dd_tabletype_SAPBW_LogicalFactMP,
                                     {{"KEY_ZMULTI1", true}, {"AMOUNT", false}});
        rel(dim1, multi, "DIMID", "KEY_ZMULTI1");
    }
    m->CompleteModel();
    return m;
}

TTMS_ER_EntityKW* Block(const TTMS_ER_DiagramKW& D, const QString& AName)
{
    for (int i = 0; i < D.EntityCount(); ++i)
        if (D.Entities(i)->NamePhysical() == AName)
            return D.Entities(i);
    return nullptr;
}

// How far a block stands beside the fact block (0 when it overlaps the fact's column).
double GapBeside(const QRectF& AFact, const QRectF& ABlock)
{
    if (ABlock.right() <= AFact.left())
        return AFact.left() - ABlock.right();
    if (ABlock.left() >= AFact.right())
        return ABlock.left() - AFact.right();
    return 0;
}

// Every table type reaches its colours through the model the export builds: the kinds a reader tells apart
// (fact, dimension, characteristic, its SID view, its master data and texts, ODS) each have their own.
TEST(ERSAPBWTest, EachTableKindOfTheExportModelGetsItsAspect)
{
    const std::map<TT, const char*> expected = {
        {TT::dd_tabletype_Transp, ""},
        {TT::dd_tabletype_SAPPool, ""},
        {TT::dd_tabletype_SAPCluster, ""},
        {TT::dd_tabletype_SAPBW_Fact, "Fact"},
        {TT::dd_tabletype_SAPBW_FactMP, "Fact"},
        {TT::dd_tabletype_SAPBW_LogicalFact, "Fact"},
        {TT::dd_tabletype_SAPBW_LogicalFactMP, "Fact"},
        {TT::dd_tabletype_SAPBW_Dim, "Dim"},
        {TT::dd_tabletype_SAPBW_DimMP, "Dim"},
        {TT::dd_tabletype_SAPBW_LogicalDim, "Dim"},
        {TT::dd_tabletype_SAPBW_LogicalDimMP, "Dim"},
        {TT::dd_tabletype_SAPBW_CharSID, "Char"},
        {TT::dd_tabletype_SAPBW_LogicalChar, "Char"},
        {TT::dd_tabletype_SAPBW_ODS, "ODS"},
        {TT::dd_tabletype_SAPBW_CharSIDView, "CharSIDView"},
        {TT::dd_tabletype_SAPBW_CharAttrP, "Char_PTQ"},
        {TT::dd_tabletype_SAPBW_CharAttrQ, "Char_PTQ"},
        {TT::dd_tabletype_SAPBW_CharAttrT, "Char_PTQ"},
    };
    ASSERT_EQ(int(expected.size()), TDD_TableType_Enum::HighOrd + 1);
    auto model = std::make_unique<TModelsmithERP>();
    model->ERPType = int(TERPType::ERPTypeSAPBW);
    TMetaProjectDefKW def(QStringLiteral("TALVEX"));
    model->ModelCreationPrepare(def);
    for (const auto& [type, aspect] : expected) {
        auto* e = static_cast<TEntityGenERP*>(model->AddEntityGen(QStringLiteral("T%1").arg(int(type), 2, 10, QChar(u'0'))));
        e->DD_TableType = type;
    }
    model->CompleteModel();
    TTMS_ER_DiagramKW d;
    FillERDiagramFromMeta(d, *model, ERDiagramModelInfo(*model));
    ASSERT_EQ(d.Aspects().Count(), 6);
    std::map<QString, QColor> headers;
    for (const auto& [type, aspect] : expected) {
        const TTMS_ER_EntityKW* b = Block(d, QStringLiteral("T%1").arg(int(type), 2, 10, QChar(u'0')));
        ASSERT_NE(b, nullptr);
        const TTMS_ER_DiagramAspectKW* a = d.Aspects().GetItemByID(b->AspectID());
        EXPECT_EQ(a ? a->Name() : QString(), QLatin1String(aspect)) << ERDiagramTableTypeName(type).toStdString();
        headers[a ? a->Name() : QString()] = b->ActualAspectColors().HeaderBegin;
    }
    // Seven looks (six aspects and the default), no two with the same header colour.
    std::set<QRgb> distinct;
    for (const auto& [name, colour] : headers)
        distinct.insert(colour.rgb());
    EXPECT_EQ(distinct.size(), 7u);
    // Another repository's model keeps the default colours whatever its tables' types.
    model->ERPType = int(TERPType::ERPTypeSAP);
    TTMS_ER_DiagramKW plain;
    FillERDiagramFromMeta(plain, *model, ERDiagramModelInfo(*model));
    EXPECT_EQ(plain.Aspects().Count(), 0);
    EXPECT_TRUE(TTMS_ER_DiagramViewKW::LegendAspects(plain).empty());
    for (int i = 0; i < plain.EntityCount(); ++i)
        EXPECT_EQ(plain.Entities(i)->AspectID(), -1);
}

// The export hands one logical InfoCube to the diagrammer: the fact table stands alone in the middle
// column, each dimension beside it, linked to it, nearer than any characteristic.
TEST(ERSAPBWTest, OneInfoCubeOpensAsItsStarWithTheFactInTheMiddle)
{
    auto model = BuildSalesCube();
    TfrmERDiagrammer w;
    w.InitFromMeta(model.get(), ERDiagramModelInfo(*model));
    const TTMS_ER_DiagramKW& d = *w.diERDiagram();
    ASSERT_EQ(d.EntityCount(), 9);
    TTMS_ER_EntityKW* fact = Block(d, QStringLiteral("/LXC/FZSALES"));
    ASSERT_NE(fact, nullptr);
    const QRectF f = fact->BoundsRect();
    const QStringList dims = {"/LXC/DZSALESP", "/LXC/DZSALEST", "/LXC/DZSALES1", "/LXC/DZSALES2"};
    const QStringList chars = {"/LX0/SCUSTOMER", "/LX0/SMATERIAL", "/LX0/SMATL_GROUP", "/LX0/SCALDAY"};
    double farthestDim = 0, nearestChar = 1e9;
    int left = 0, right = 0;
    for (int i = 0; i < d.EntityCount(); ++i) {
        const TTMS_ER_EntityKW* b = d.Entities(i);
        if (b == fact)
            continue;
        const QRectF r = b->BoundsRect();
        const double gap = GapBeside(f, r);
        EXPECT_GT(gap, 0) << b->NamePhysical().toStdString() << " stands in the fact's column";
        (r.right() <= f.left() ? left : right) += 1;
        if (dims.contains(b->NamePhysical()))
            farthestDim = std::max(farthestDim, gap);
        else if (chars.contains(b->NamePhysical()))
            nearestChar = std::min(nearestChar, gap);
        else
            ADD_FAILURE() << "unexpected block " << b->NamePhysical().toStdString();
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_EQ(farthestDim, 140); // every dimension in the first column beside the fact
    EXPECT_LE(farthestDim, nearestChar);
    // The side columns are centred on the fact: blocks reach above and below its middle.
    double top = 1e9, bottom = -1e9;
    for (int i = 0; i < d.EntityCount(); ++i) {
        top = std::min(top, d.Entities(i)->BoundsRect().top());
        bottom = std::max(bottom, d.Entities(i)->BoundsRect().bottom());
    }
    EXPECT_LT(top, f.center().y());
    EXPECT_GT(bottom, f.center().y());
    // Each dimension is a parent of the fact.
    for (const QString& dim : dims) {
        int links = 0;
        for (int i = 0; i < d.RelationshipCount(); ++i)
            links += d.Relationships(i)->EndBlock(0) == Block(d, dim) && d.Relationships(i)->EndBlock(1) == fact;
        EXPECT_EQ(links, 1) << dim.toStdString();
    }
    // Fact, dimension and characteristic are told apart by their colours.
    const QColor factHeader = fact->ActualAspectColors().HeaderBegin;
    const QColor dimHeader = Block(d, dims[0])->ActualAspectColors().HeaderBegin;
    const QColor charHeader = Block(d, chars[0])->ActualAspectColors().HeaderBegin;
    EXPECT_NE(factHeader, dimHeader);
    EXPECT_NE(factHeader, charHeader);
    EXPECT_NE(dimHeader, charHeader);

    // A picture of the window as a user sees it (written to docs/ when asked for), with the legend of the
    // kinds in a corner where it hides nothing; a hidden block's kind leaves the legend.
    w.resize(1200, 800);
    w.show();
    QTest::qWait(50);
    w.DiagramView()->FitModel();
    auto legendNames = [&] {
        QStringList names;
        for (const TTMS_ER_DiagramAspectKW* a : TTMS_ER_DiagramViewKW::LegendAspects(d))
            names << a->Name();
        return names;
    };
    EXPECT_EQ(legendNames(), (QStringList{"Fact", "Dim", "Char"}));
    const QWidget* legend = w.DiagramView()->findChild<QWidget*>(QStringLiteral("diERDiagramLegend"));
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->isVisible());
    const QRect viewport = w.DiagramView()->viewport()->geometry();
    EXPECT_TRUE(viewport.contains(legend->geometry())) << legend->geometry().x() << "," << legend->geometry().y();
    EXPECT_GT(legend->geometry().left(), viewport.center().x());
    // In a corner: the upper right one is taken by the fitted model here, so the legend goes below it.
    EXPECT_EQ(viewport.bottom() - legend->geometry().bottom(), viewport.right() - legend->geometry().right());
    // No block or line lies under the legend.
    EXPECT_TRUE(w.DiagramView()
                    ->items(legend->geometry().translated(-viewport.topLeft()), Qt::IntersectsItemShape)
                    .isEmpty());
    if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty())
        w.grab().toImage().save(out + QStringLiteral("/erdiagrammer-sapbw-star.png"));
    fact->SetVisible(false);
    EXPECT_EQ(legendNames(), (QStringList{"Dim", "Char"}));
}

// Every block of the star is wide enough for each shown row's text, whole: the fact's
// short caption must not size it below its long key names (which the painting would cut with an ellipsis).
TEST(ERSAPBWTest, EveryBlockOfTheStarShowsItsNamesWhole)
{
    auto model = BuildSalesCube();
    TfrmERDiagrammer w;
    w.InitFromMeta(model.get(), ERDiagramModelInfo(*model));
    const TTMS_ER_DiagramKW& d = *w.diERDiagram();
    ASSERT_NE(d.ModelDisplayLevel(), TTMS_ER_ModelDisplayLevelKW::modDispLev_EntityKW);
    const QFontMetricsF rows(DiagramPaintFont(d, false));
    // The text room is the painting's own: the block less the outline's inset, the key icon column and margins.
    bool sawFactKey = false;
    for (int i = 0; i < d.EntityCount(); ++i) {
        const TTMS_ER_EntityKW* b = d.Entities(i);
        const double room = AttributeRowTextWidth(*b);
        EXPECT_EQ(room, b->BoundsRect().width() - 1 - 2 - TTMS_ER_DiagramKW::RowHeight() - 2 - 2 - 1)
            << b->NamePhysical().toStdString();
        for (int a = 0; a < b->AttributeCount(); ++a) {
            const TTMS_ER_AttributeKW& attr = *b->Attributes().Items(a);
            if (!AttributeRowShown(*b, attr))
                continue;
            const QString text = AttributeRowText(*b, attr);
            sawFactKey |= text == u"DimID-Data Package [PK+FK]";
            EXPECT_GE(room, rows.horizontalAdvance(text)) << b->NamePhysical().toStdString() << ": " << text.toStdString();
            EXPECT_EQ(rows.elidedText(text, Qt::ElideRight, room).toStdString(), text.toStdString());
        }
    }
    EXPECT_TRUE(sawFactKey);
}

// With more than one fact table there is no one middle: the model opens in columns, from the left.
TEST(ERSAPBWTest, TwoFactTablesOpenInColumns)
{
    auto model = BuildSalesCube(true);
    TTMS_ER_DiagramKW d;
    FillERDiagramFromMeta(d, *model, ERDiagramModelInfo(*model));
    ASSERT_EQ(d.EntityCount(), 10);
    double leftmost = 1e9;
    for (int i = 0; i < d.EntityCount(); ++i)
        leftmost = std::min(leftmost, d.Entities(i)->BoundsRect().left());
    EXPECT_EQ(leftmost, 35);
    // The tallest block leads the first column.
    EXPECT_EQ(Block(d, QStringLiteral("/LXC/FZSALES"))->BoundsRect().topLeft(), QPointF(35, 35));
}

} // namespace
