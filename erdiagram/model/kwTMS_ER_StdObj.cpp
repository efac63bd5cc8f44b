#include "kwTMS_ER_StdObj.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {
const QString CombinedNameFormat = QStringLiteral("%1 | %2");
}

QString EntityDisplayOptionName(TTMS_ER_EntityDisplayOptionKW AOption)
{
    static const char* const names[] = {"Datatype", "Domain", "Null Option"};
    return QString::fromLatin1(names[int(AOption)]);
}

QString ViewDisplayOptionName(TTMS_ER_ViewDisplayOptionKW AOption)
{
    static const char* const names[] = {"Datatype", "Domain", "Expression"};
    return QString::fromLatin1(names[int(AOption)]);
}

QString KeyDisplayOptionName(TTMS_ER_KeyDisplayOptionKW AOption)
{
    static const char* const names[] = {"Primary Key Designator", "Foreign Key Designator", "Primary Key Icon",
                                        "Foreign Key Icon"};
    return QString::fromLatin1(names[int(AOption)]);
}

// ---------------------------------------------------------------------------------------------------------
// Colours and aspects

QColor ColorFromBGR(quint32 ABGR)
{
    return QColor(ABGR & 0xFF, (ABGR >> 8) & 0xFF, (ABGR >> 16) & 0xFF);
}

void TTMS_ER_DiagramColorSetKW::InitializeColors(QColor AHeaderBegin, QColor AHeaderEnd, QColor ABorder, QColor ABody)
{
    HeaderBegin = AHeaderBegin;
    HeaderEnd = AHeaderEnd;
    Border = ABorder;
    Body = ABody;
}

void TTMS_ER_DiagramAspectBaseKW::ApplyTheme(const TTMS_ER_DiagramAspectThemeKW& ATheme)
{
    Normal.InitializeColors(ColorFromBGR(ATheme[0]), ColorFromBGR(ATheme[1]), ColorFromBGR(ATheme[2]),
                            ColorFromBGR(ATheme[3]));
    Selected.InitializeColors(ColorFromBGR(ATheme[4]), ColorFromBGR(ATheme[5]), ColorFromBGR(ATheme[6]),
                              ColorFromBGR(ATheme[7]));
}

static ETMS_ER_ExceptionKW AspectExists(const QString& AName)
{
    return ETMS_ER_ExceptionKW(QStringLiteral("Diagram aspect with name \"%1\" already exists.").arg(AName));
}

void TTMS_ER_DiagramAspectKW::SetName(const QString& AName)
{
    if (AName == FName)
        return;
    if (FList && FList->FindByName(AName))
        throw AspectExists(AName);
    FName = AName;
    if (FList)
        FList->Changed();
}

TTMS_ER_DiagramAspectKW* TTMS_ER_DiagramAspectListKW::Add(const QString& AName)
{
    if (TTMS_ER_DiagramAspectKW* a = FindByName(AName); a && !AName.isEmpty())
        return a;
    auto a = std::make_unique<TTMS_ER_DiagramAspectKW>();
    a->FName = AName.isEmpty() ? GetUniqueAspectName() : AName;
    a->FList = this;
    a->FID = FNextID++;
    FItems.push_back(std::move(a));
    Changed();
    return FItems.back().get();
}

void TTMS_ER_DiagramAspectListKW::Remove(const QString& AName)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& a) { return a->Name() == AName; });
    if (it != FItems.end()) {
        FItems.erase(it);
        Changed();
    }
}

TTMS_ER_DiagramAspectKW* TTMS_ER_DiagramAspectListKW::GetItemByID(int AID) const
{
    for (const auto& a : FItems)
        if (a->ID() == AID)
            return a.get();
    return nullptr;
}

TTMS_ER_DiagramAspectKW* TTMS_ER_DiagramAspectListKW::FindByName(const QString& AName) const
{
    for (const auto& a : FItems)
        if (a->Name() == AName)
            return a.get();
    return nullptr;
}

QString TTMS_ER_DiagramAspectListKW::GetUniqueAspectName() const
{
    for (int n = Count();; ++n) {
        const QString name = QStringLiteral("Aspect #%1").arg(n);
        if (!FindByName(name))
            return name;
    }
}

void TTMS_ER_DiagramAspectListKW::Assign(const TTMS_ER_DiagramAspectListKW& ASource)
{
    // IDs are kept: blocks refer to their aspect by ID.
    FItems.clear();
    for (const auto& s : ASource.FItems) {
        auto a = std::make_unique<TTMS_ER_DiagramAspectKW>(*s);
        a->FList = this;
        FItems.push_back(std::move(a));
    }
    FNextID = ASource.FNextID;
    Changed();
}

// ---------------------------------------------------------------------------------------------------------
// Attributes

int TTMS_ER_AttributeKW::Index() const
{
    return FList ? FList->IndexOf(this) : -1;
}

TTMS_ER_DiagramBlockKW* TTMS_ER_AttributeKW::OwnerObj() const
{
    return FList ? FList->OwnerObj() : nullptr;
}

QString TTMS_ER_AttributeKW::ActiveName() const
{
    TTMS_ER_DiagramBlockKW* owner = OwnerObj();
    if (!owner || !owner->Diagram())
        return FNames[0];
    return owner->Diagram()->CombinedName(FNames[0], FNames[1], true);
}

void TTMS_ER_AttributeKW::Changed()
{
    if (FList && FList->OnChange)
        FList->OnChange(this);
}

void TTMS_ER_AttributeKW::SetText(QString& AField, const QString& AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Changed();
}

void TTMS_ER_AttributeKW::SetIsPrimaryKey(bool AValue)
{
    if (FIsPK == AValue)
        return;
    FIsPK = AValue;
    if (FList) {
        FList->FPKCount += AValue ? 1 : -1;
        if (FIsFK)
            FList->FFKCount += AValue ? -1 : 1;
    }
    Changed();
}

void TTMS_ER_AttributeKW::SetIsForeignKey(bool AValue)
{
    if (FIsFK == AValue)
        return;
    FIsFK = AValue;
    if (FList && !FIsPK)
        FList->FFKCount += AValue ? 1 : -1;
    Changed();
}

void TTMS_ER_AttributeKW::SetIsNull(bool AValue)
{
    if (FIsNull == AValue)
        return;
    FIsNull = AValue;
    Changed();
}

TTMS_ER_AttributeKW* TTMS_ER_AttributeListKW::Add()
{
    FItems.push_back(std::make_unique<TTMS_ER_AttributeKW>(this, FNextID++));
    TTMS_ER_AttributeKW* a = FItems.back().get();
    if (OnChange)
        OnChange(a);
    return a;
}

void TTMS_ER_AttributeListKW::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        throw ETMS_ER_ExceptionKW(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    const TTMS_ER_AttributeKW* a = FItems[size_t(AIndex)].get();
    if (a->IsPrimaryKey())
        --FPKCount;
    else if (a->IsForeignKey())
        --FFKCount;
    FItems.erase(FItems.begin() + AIndex);
    if (OnChange)
        OnChange(nullptr);
}

int TTMS_ER_AttributeListKW::IndexOf(const TTMS_ER_AttributeKW* AItem) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem)
            return int(i);
    return -1;
}

TTMS_ER_AttributeKW* TTMS_ER_AttributeListKW::GetByID(int AID) const
{
    for (const auto& a : FItems)
        if (a->ID() == AID)
            return a.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Blocks

void TTMS_ER_DiagramControlKW::SetVisible(bool AValue)
{
    if (FVisible == AValue)
        return;
    FVisible = AValue;
    if (FDiagram)
        FDiagram->StructureChanged();
}

QPointF TTMS_ER_DiagramBlockLinkPointKW::Point() const
{
    if (!Block)
        return {};
    const QRectF& r = Block->BoundsRect();
    return {r.left() + r.width() * PosX / 100, r.top() + r.height() * PosY / 100};
}

TTMS_ER_DiagramBlockKW::TTMS_ER_DiagramBlockKW()
{
    FAttributes.OnChange = [this](TTMS_ER_AttributeKW*) { Changed(); };
}

TTMS_ER_DiagramBlockKW::~TTMS_ER_DiagramBlockKW()
{
    // Links anchored here lose that end.
    for (const auto& p : FLinkPoints)
        if (p->Link)
            p->Link->FEnds[p->End] = nullptr;
}

void TTMS_ER_DiagramBlockKW::Changed()
{
    if (FDiagram) {
        FDiagram->SetModified(true);
        FDiagram->Changed();
    }
}

void TTMS_ER_DiagramBlockKW::SetNameLogical(const QString& AValue)
{
    if (FNames[0] != AValue) {
        FNames[0] = AValue;
        Changed();
    }
}

void TTMS_ER_DiagramBlockKW::SetNamePhysical(const QString& AValue)
{
    if (FNames[1] != AValue) {
        FNames[1] = AValue;
        Changed();
    }
}

void TTMS_ER_DiagramBlockKW::SetAspectID(int AValue)
{
    if (FAspectID != AValue) {
        FAspectID = AValue;
        Changed();
    }
}

QString TTMS_ER_DiagramBlockKW::ActiveName() const
{
    if (!FDiagram)
        return FNames[0];
    return FDiagram->CombinedName(FNames[0], FNames[1], false);
}

void TTMS_ER_DiagramBlockKW::SetBoundsRect(const QRectF& AValue)
{
    if (FBounds == AValue)
        return;
    FBounds = AValue;
    if (FDiagram)
        FDiagram->SetModified(true);
}

void TTMS_ER_DiagramBlockKW::RemoveAttribute(TTMS_ER_AttributeKW* AAttribute)
{
    const int i = FAttributes.IndexOf(AAttribute);
    if (i >= 0)
        FAttributes.Delete(i);
}

const TTMS_ER_DiagramColorSetKW& TTMS_ER_DiagramBlockKW::ActualAspectColors() const
{
    const TTMS_ER_DiagramAspectBaseKW* aspect = nullptr;
    if (FDiagram && FAspectID != -1)
        aspect = FDiagram->Aspects().GetItemByID(FAspectID);
    if (!aspect)
        aspect = &DefaultAspect();
    return FSelected ? aspect->Selected : aspect->Normal;
}

double TTMS_ER_DiagramBlockKW::AutoHeight() const
{
    if (!FDiagram)
        return 0;
    // A few units below the last row keep its text off the frame.
    return TTMS_ER_DiagramKW::RowHeight() * std::max(1, DisplayedRowCount()) + TTMS_ER_DiagramKW::HeaderHeight() + 4;
}

TTMS_ER_DiagramBlockLinkPointKW* TTMS_ER_DiagramBlockKW::AddLinkPoint()
{
    FLinkPoints.push_back(std::make_unique<TTMS_ER_DiagramBlockLinkPointKW>());
    FLinkPoints.back()->Block = this;
    return FLinkPoints.back().get();
}

void TTMS_ER_DiagramBlockKW::RemoveLinkPoint(TTMS_ER_DiagramBlockLinkPointKW* APoint)
{
    auto it = std::find_if(FLinkPoints.begin(), FLinkPoints.end(), [&](const auto& p) { return p.get() == APoint; });
    if (it != FLinkPoints.end())
        FLinkPoints.erase(it);
}

void TTMS_ER_DiagramBlockKW::ArrangeLinkPoints()
{
    using AO = TAnchorOrientationKW;
    std::vector<TTMS_ER_DiagramBlockLinkPointKW*> up, down, left, right;
    for (const auto& p : FLinkPoints) {
        if (!p->Link || !p->Link->Visible())
            continue;
        p->Link->PlaceLinkPoint(this, p.get());
        switch (p->Orientation) {
        case AO::aoUp:
            up.push_back(p.get());
            break;
        case AO::aoDown:
            down.push_back(p.get());
            break;
        case AO::aoRight:
            right.push_back(p.get());
            break;
        default:
            left.push_back(p.get());
            break;
        }
    }
    auto byAttr = [](const TTMS_ER_DiagramBlockLinkPointKW* a, const TTMS_ER_DiagramBlockLinkPointKW* b) {
        return a->AttributeIndex < b->AttributeIndex;
    };
    std::stable_sort(left.begin(), left.end(), byAttr);
    std::stable_sort(right.begin(), right.end(), byAttr);
    for (auto* group : {&up, &down})
        for (size_t k = 0; k < group->size(); ++k)
            (*group)[k]->PosX = SidePositionPercent(int(k), int(group->size()));
    for (auto* group : {&left, &right})
        for (size_t k = 0; k < group->size(); ++k)
            (*group)[k]->PosY = SidePositionPercent(int(k), int(group->size()));
}

bool TTMS_ER_EntityKW::ShowDatatype() const
{
    return FDiagram &&
           FDiagram->EntityDisplayOptions().Contains(TTMS_ER_EntityDisplayOptionKW::entDispOption_DataTypeKW);
}

bool TTMS_ER_EntityKW::ShowDomain() const
{
    return FDiagram && FDiagram->EntityDisplayOptions().Contains(TTMS_ER_EntityDisplayOptionKW::entDispOption_DomainKW);
}

bool TTMS_ER_EntityKW::ShowNull() const
{
    return FDiagram && FDiagram->EntityDisplayOptions().Contains(TTMS_ER_EntityDisplayOptionKW::entDispOption_NullKW);
}

int TTMS_ER_EntityKW::DisplayedRowCount() const
{
    if (!FDiagram)
        return AttributeCount();
    switch (FDiagram->ModelDisplayLevel()) {
    case TTMS_ER_ModelDisplayLevelKW::modDispLev_PrimaryKeysKW:
        return PKCount();
    case TTMS_ER_ModelDisplayLevelKW::modDispLev_AllKeysKW:
        return PKCount() + FKCount();
    case TTMS_ER_ModelDisplayLevelKW::modDispLev_AttributesKW:
        return AttributeCount();
    default:
        return 1;
    }
}

const TTMS_ER_DiagramAspectBaseKW& TTMS_ER_EntityKW::DefaultAspect() const
{
    static const TTMS_ER_DiagramAspectBaseKW none;
    return FDiagram ? FDiagram->DefaultEntityAspect() : none;
}

TTMS_ER_AttributeKW* TTMS_ER_EntityKW::AddAttribute(const QString& ANameLogical, const QString& ANamePhysical,
                                                    const QString& ADatatype, const QString& ADomain,
                                                    bool AIsPrimaryKey, bool AIsForeignKey, bool AIsNull)
{
    TTMS_ER_AttributeKW* a = FAttributes.Add();
    a->SetNameLogical(ANameLogical);
    a->SetNamePhysical(ANamePhysical);
    a->SetIsPrimaryKey(AIsPrimaryKey);
    a->SetIsForeignKey(AIsForeignKey);
    a->SetIsNull(AIsNull);
    a->SetDatatype(ADatatype);
    a->SetDomain(ADomain);
    return a;
}

int TTMS_ER_BlockRefListKW::AddBlock(TTMS_ER_DiagramBlockKW* ABlock)
{
    auto it = std::find(FList.begin(), FList.end(), ABlock);
    if (it == FList.end()) {
        FList.push_back(ABlock);
        FRefList.push_back(1);
        return 1;
    }
    return ++FRefList[size_t(it - FList.begin())];
}

int TTMS_ER_BlockRefListKW::RemoveBlock(TTMS_ER_DiagramBlockKW* ABlock)
{
    auto it = std::find(FList.begin(), FList.end(), ABlock);
    if (it == FList.end())
        return 0;
    const size_t i = size_t(it - FList.begin());
    if (FRefList[i] < 2) {
        FList.erase(it);
        FRefList.erase(FRefList.begin() + long(i));
        return 0;
    }
    return --FRefList[i];
}

static const QString MustBelongText = QStringLiteral("Attribute must belong to an entity or view.");

TTMS_ER_AttributeKW* TTMS_ER_ViewKW::AddCalcField(const QString& ANameLogical, const QString& ANamePhysical,
                                                  const QString& ADatatype, const QString& ADomain,
                                                  const QString& AExpression)
{
    TTMS_ER_AttributeKW* a = FAttributes.Add();
    a->FIsCalculated = true;
    a->SetNameLogical(ANameLogical);
    a->SetNamePhysical(ANamePhysical);
    a->SetDatatype(ADatatype);
    a->SetDomain(ADomain);
    a->SetExpression(AExpression);
    return a;
}

TTMS_ER_AttributeKW* TTMS_ER_ViewKW::AddLinkAttribute(TTMS_ER_AttributeKW* AAttribute, const QString& ANameLogical,
                                                      const QString& ANamePhysical)
{
    TTMS_ER_AttributeKW* target = AAttribute;
    while (target && target->LinkAttribute())
        target = target->LinkAttribute();
    if (!target || !target->OwnerObj())
        throw ETMS_ER_ExceptionKW(MustBelongText);
    TTMS_ER_AttributeKW* a = FAttributes.Add();
    a->FLinkAttribute = target;
    a->SetNameLogical(ANameLogical);
    a->SetNamePhysical(ANamePhysical);
    if (FBindings.AddBlock(target->OwnerObj()) == 1 && FDiagram)
        FDiagram->AddBinding(target->OwnerObj(), this);
    return a;
}

void TTMS_ER_ViewKW::RemoveAttributeByLink(TTMS_ER_AttributeKW* ALinkAttribute)
{
    if (!ALinkAttribute || !ALinkAttribute->OwnerObj())
        throw ETMS_ER_ExceptionKW(MustBelongText);
    for (int i = 0; i < FAttributes.Count(); ++i)
        if (FAttributes.Items(i)->LinkAttribute() == ALinkAttribute) {
            FAttributes.Delete(i);
            FBindings.RemoveBlock(ALinkAttribute->OwnerObj());
            return;
        }
}

bool TTMS_ER_ViewKW::ShowDatatype() const
{
    return FDiagram && FDiagram->ViewDisplayOptions().Contains(TTMS_ER_ViewDisplayOptionKW::viewDispOption_DataTypeKW);
}

bool TTMS_ER_ViewKW::ShowDomain() const
{
    return FDiagram && FDiagram->ViewDisplayOptions().Contains(TTMS_ER_ViewDisplayOptionKW::viewDispOption_DomainKW);
}

bool TTMS_ER_ViewKW::ShowExpression() const
{
    return FDiagram &&
           FDiagram->ViewDisplayOptions().Contains(TTMS_ER_ViewDisplayOptionKW::viewDispOption_ExpressionKW);
}

int TTMS_ER_ViewKW::DisplayedRowCount() const
{
    using L = TTMS_ER_ModelDisplayLevelKW;
    const L level = FDiagram ? FDiagram->ModelDisplayLevel() : L::modDispLev_AttributesKW;
    if (level == L::modDispLev_AttributesKW)
        return std::max(1, AttributeCount());
    int n = 0;
    for (int i = 0; i < AttributeCount(); ++i) {
        const TTMS_ER_AttributeKW* link = FAttributes.Items(i)->LinkAttribute();
        if (link && (link->IsPrimaryKey() || (level == L::modDispLev_AllKeysKW && link->IsForeignKey())))
            ++n;
    }
    return std::max(1, n);
}

const TTMS_ER_DiagramAspectBaseKW& TTMS_ER_ViewKW::DefaultAspect() const
{
    static const TTMS_ER_DiagramAspectBaseKW none;
    return FDiagram ? FDiagram->DefaultViewAspect() : none;
}

// ---------------------------------------------------------------------------------------------------------
// Links

TTMS_ER_DiagramLinkKW::~TTMS_ER_DiagramLinkKW()
{
    for (int e = 0; e < 2; ++e)
        if (FEnds[e] && FEnds[e]->Block)
            FEnds[e]->Block->RemoveLinkPoint(FEnds[e]);
}

TTMS_ER_DiagramBlockKW* TTMS_ER_DiagramLinkKW::EndBlock(int AEnd) const
{
    return FEnds[AEnd] ? FEnds[AEnd]->Block : nullptr;
}

void TTMS_ER_DiagramLinkKW::AttachEnd(int AEnd, TTMS_ER_DiagramBlockKW* ABlock)
{
    if (EndBlock(AEnd) == ABlock)
        return;
    if (FEnds[AEnd]) {
        FEnds[AEnd]->Block->RemoveLinkPoint(FEnds[AEnd]);
        FEnds[AEnd] = nullptr;
    }
    if (ABlock) {
        TTMS_ER_DiagramBlockLinkPointKW* p = ABlock->AddLinkPoint();
        p->Link = this;
        p->End = AEnd;
        FEnds[AEnd] = p;
    }
    if (FDiagram) {
        FDiagram->SetModified(true);
        FDiagram->StructureChanged();
    }
}

void TTMS_ER_DiagramLinkKW::UpdateRoute()
{
    std::vector<const TTMS_ER_DiagramBlockKW*> blocks;
    if (FDiagram)
        for (const auto& c : FDiagram->Controls())
            if (const auto* blk = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()); blk && blk->Visible())
                blocks.push_back(blk);
    RouteAmong(blocks);
}

void TTMS_ER_DiagramLinkKW::RouteAmong(const std::vector<const TTMS_ER_DiagramBlockKW*>& AVisibleBlocks)
{
    if (!FEnds[0] || !FEnds[1]) {
        FPoints.clear();
        return;
    }
    const QPointF a = FEnds[0]->Point(), b = FEnds[1]->Point();
    const TRoutePointKW from{a.x(), a.y(), FEnds[0]->Orientation}, to{b.x(), b.y(), FEnds[1]->Orientation};
    FPoints = RouteOrthogonal(from, to, FPoints);
    if (!FDiagram)
        return;
    // A line drawn through another block reads as a link of that block: such a route goes round the
    // blocks through the gaps between them instead (its own blocks are kept clear as well).
    std::vector<QRectF> others, all;
    all.reserve(AVisibleBlocks.size());
    others.reserve(AVisibleBlocks.size());
    for (const TTMS_ER_DiagramBlockKW* blk : AVisibleBlocks) {
        all.push_back(blk->BoundsRect());
        if (blk != EndBlock(0) && blk != EndBlock(1))
            others.push_back(blk->BoundsRect());
    }
    if (!RouteCrossesBlocks(FPoints, others))
        return;
    // The way round is looked for among the blocks near the two ends first, then in a wider field; a big
    // diagram is never searched whole.
    const QRectF span = QRectF(a, b).normalized();
    for (const double grow : {250.0, 800.0}) {
        const QRectF field = span.adjusted(-grow, -grow, grow, grow);
        std::vector<QRectF> near;
        for (const QRectF& r : all)
            if (r.intersects(field))
                near.push_back(r);
        if (near.size() > 80)
            return;
        std::vector<QPointF> around = RouteAroundBlocks(from, to, near);
        if (!around.empty() && !RouteCrossesBlocks(around, others)) {
            FPoints = std::move(around);
            return;
        }
    }
}

void TTMS_ER_DiagramLinkKW::MoveBy(QPointF AOffset)
{
    if (!FCanMove || !FEnds[0] || !FEnds[1] || FPoints.size() < 2)
        return;
    for (TTMS_ER_DiagramBlockLinkPointKW* p : FEnds) {
        const TSidePositionKW moved =
            SlideAlongSide(p->Block->BoundsRect(), {p->Orientation, p->PosX, p->PosY}, AOffset);
        p->PosX = moved.PosX;
        p->PosY = moved.PosY;
    }
    if (FPoints.size() < 4) {
        // A straight or single-corner line has no segment of its own to carry: it follows its ends.
        UpdateRoute();
    } else {
        for (QPointF& p : FPoints)
            p += AOffset;
        // The ends stop where their sides end; the corner next to each end follows it along the segment's axis.
        const size_t n = FPoints.size();
        const QPointF a = FEnds[0]->Point(), b = FEnds[1]->Point();
        const bool firstVertical = IsVerticalSide(FEnds[0]->Orientation);
        const bool lastVertical = IsVerticalSide(FEnds[1]->Orientation);
        FPoints[0] = a;
        (firstVertical ? FPoints[1].rx() : FPoints[1].ry()) = firstVertical ? a.x() : a.y();
        FPoints[n - 1] = b;
        (lastVertical ? FPoints[n - 2].rx() : FPoints[n - 2].ry()) = lastVertical ? b.x() : b.y();
    }
    if (FDiagram)
        FDiagram->SetModified(true);
}

void TTMS_ER_DiagramLinkKW::DragEnd(int AEnd, QPointF AMouse)
{
    TTMS_ER_DiagramBlockLinkPointKW* p = FEnds[AEnd];
    if (!FCanMove || !p || !p->Block)
        return;
    const TSidePositionKW to = DragEndOnSide(p->Block->BoundsRect(), p->Orientation, AMouse);
    p->Orientation = to.Orientation;
    p->PosX = to.PosX;
    p->PosY = to.PosY;
    UpdateRoute();
    if (FDiagram)
        FDiagram->SetModified(true);
}

void TTMS_ER_DiagramLinkKW::ShiftSegment(int AIndex, double ADelta)
{
    // Only inner segments move: the end segments stay attached to their blocks.
    if (AIndex <= 0 || AIndex + 2 >= int(FPoints.size()))
        return;
    QPointF& a = FPoints[size_t(AIndex)];
    QPointF& b = FPoints[size_t(AIndex) + 1];
    if (qFuzzyCompare(a.x(), b.x())) {
        a.rx() += ADelta;
        b.rx() += ADelta;
    } else {
        a.ry() += ADelta;
        b.ry() += ADelta;
    }
    if (FDiagram)
        FDiagram->SetModified(true);
}

QRectF TTMS_ER_DiagramLinkKW::SurroundRect() const
{
    if (FPoints.empty())
        return {};
    double l = FPoints[0].x(), r = l, t = FPoints[0].y(), b = t;
    for (QPointF p : FPoints) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b)).adjusted(-1, -1, 1, 1);
}

void TTMS_ER_RelationshipMemberKW::Check(int AParent, int AChild) const
{
    if (!FRelationship)
        throw ETMS_ER_ExceptionKW(QStringLiteral("Relationship is not assigned."));
    if (FRelationship->IsReading())
        return;
    TTMS_ER_DiagramBlockKW* p = FRelationship->EndBlock(0);
    if (AParent >= 0 && (!p || AParent >= p->AttributeCount()))
        throw ETMS_ER_ExceptionKW(QStringLiteral("Parent entity is not assigned or attribute index is out of range."));
    TTMS_ER_DiagramBlockKW* c = FRelationship->EndBlock(1);
    if (AChild >= 0 && (!c || AChild >= c->AttributeCount()))
        throw ETMS_ER_ExceptionKW(QStringLiteral("Child entity is not assigned or attribute index is out of range."));
}

void TTMS_ER_RelationshipMemberKW::SetParentIndex(int AValue)
{
    Check(AValue, FChildIndex);
    FParentIndex = AValue;
}

void TTMS_ER_RelationshipMemberKW::SetChildIndex(int AValue)
{
    Check(FParentIndex, AValue);
    FChildIndex = AValue;
}

TTMS_ER_RelationshipMemberKW* TTMS_ER_RelationshipMembersKW::AddEmpty()
{
    FItems.push_back(std::make_unique<TTMS_ER_RelationshipMemberKW>());
    FItems.back()->FRelationship = FRelationship;
    return FItems.back().get();
}

TTMS_ER_RelationshipMemberKW* TTMS_ER_RelationshipMembersKW::Add(int AParentIndex, int AChildIndex)
{
    TTMS_ER_RelationshipMemberKW* m = AddEmpty();
    m->SetParentIndex(AParentIndex);
    m->SetChildIndex(AChildIndex);
    return m;
}

QString TTMS_ER_RelationshipKW::ActiveName() const
{
    if (!FDiagram)
        return FNames[0];
    switch (FDiagram->ModelDisplayType()) {
    case TTMS_ER_ModelDisplayTypeKW::modDispType_PhysicalKW:
        return FNames[1];
    case TTMS_ER_ModelDisplayTypeKW::modDispType_CombinedKW:
        return CombinedNameFormat.arg(FNames[0], FNames[1]);
    default:
        return FNames[0];
    }
}

void TTMS_ER_RelationshipKW::SetCardinality(TTMS_ER_CardinalityTypeKW AValue)
{
    if (FCardinality != AValue) {
        FCardinality = AValue;
        UpdateArrows();
    }
}

void TTMS_ER_RelationshipKW::SetIsIdentifying(bool AValue)
{
    if (FIdentifying != AValue) {
        FIdentifying = AValue;
        UpdateArrows();
    }
}

TTMS_ER_EntityKW* TTMS_ER_RelationshipKW::ParentEntity() const
{
    return dynamic_cast<TTMS_ER_EntityKW*>(EndBlock(0));
}

TTMS_ER_EntityKW* TTMS_ER_RelationshipKW::ChildEntity() const
{
    return dynamic_cast<TTMS_ER_EntityKW*>(EndBlock(1));
}

void TTMS_ER_RelationshipKW::UpdateArrows()
{
    using K = TTMS_ER_ArrowKindKW;
    const bool idef =
        FDiagram && FDiagram->ModelDisplayNotation() == TTMS_ER_ModelDisplayNotationKW::modDispNotation_IDEF1xKW;
    if (idef) {
        TargetArrow.Kind = K::akFillCircleKW;
        SourceArrow.Kind = K::akNoneKW;
    } else {
        static const K byCardinality[] = {K::akZeroOrMoreKW, K::akOneOrMoreKW, K::akZeroOrOneKW, K::akOneOnlyKW};
        TargetArrow.Kind = byCardinality[int(FCardinality)];
        SourceArrow.Kind = K::akOneOnlyKW;
    }
    if (FDiagram) {
        FDiagram->SetModified(true);
        FDiagram->Changed();
    }
}

void TTMS_ER_RelationshipKW::PlaceLinkPoint(TTMS_ER_DiagramBlockKW* ABlock, TTMS_ER_DiagramBlockLinkPointKW* APoint)
{
    using AO = TAnchorOrientationKW;
    TTMS_ER_DiagramBlockKW* P = EndBlock(0);
    TTMS_ER_DiagramBlockKW* C = EndBlock(1);
    bool right = false;
    if (P && C && P != C) {
        if (ABlock == P)
            right = C->Left() >= P->Left();
        else
            right = P->Left() >= C->Left();
    }
    APoint->Orientation = right ? AO::aoRight : AO::aoLeft;
    APoint->PosX = right ? 100 : 0;
}

TTMS_ER_ViewKW* TTMS_ER_BindingKW::View() const
{
    return dynamic_cast<TTMS_ER_ViewKW*>(EndBlock(1));
}

void TTMS_ER_BindingKW::PlaceLinkPoint(TTMS_ER_DiagramBlockKW* ABlock, TTMS_ER_DiagramBlockLinkPointKW* APoint)
{
    using AO = TAnchorOrientationKW;
    TTMS_ER_DiagramBlockKW* other = EndBlock(0) == ABlock ? EndBlock(1) : EndBlock(0);
    bool upper = false;
    if (other) {
        const QRectF A = ABlock->BoundsRect(), O = other->BoundsRect();
        if (O.bottom() < A.top())
            upper = true;
        else if (O.top() >= A.bottom())
            upper = false;
        else
            upper = std::abs(O.top() - A.top()) < std::abs(O.bottom() - A.bottom());
    }
    APoint->Orientation = upper ? AO::aoUp : AO::aoDown;
    APoint->PosY = upper ? 0 : 100;
}

// ---------------------------------------------------------------------------------------------------------
// Block lists

int TTMS_ER_BlockListKW::Add(TTMS_ER_DiagramBlockKW* ABlock)
{
    FList.push_back(ABlock);
    ABlock->FID = FNextID++;
    return ABlock->FID;
}

void TTMS_ER_BlockListKW::Remove(TTMS_ER_DiagramBlockKW* ABlock)
{
    auto it = std::find(FList.begin(), FList.end(), ABlock);
    if (it != FList.end()) {
        FList.erase(it);
        ABlock->FID = -1;
    }
}

int TTMS_ER_BlockListKW::IndexOf(const TTMS_ER_DiagramBlockKW* ABlock) const
{
    auto it = std::find(FList.begin(), FList.end(), ABlock);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

TTMS_ER_DiagramBlockKW* TTMS_ER_BlockListKW::GetBlockByID(int AID) const
{
    for (TTMS_ER_DiagramBlockKW* b : FList)
        if (b->ID() == AID)
            return b;
    return nullptr;
}
