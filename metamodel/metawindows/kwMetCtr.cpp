/*
 * Fills a column drop-down and a model tree from meta objects held by pointer, and maps tree nodes
 * back to those objects. FillTree makes the entity and domain nodes; BuildEntityChildren adds an
 * entity's columns, relationships and indexes later, on expansion, on lookup or from FullExpand.
 * Both paths enter nodes in FNodesByObj, which answers lookups and supplies the entity order that
 * decides where a relationship counts as first shown. That order requires all entity nodes to be
 * registered before any children are built. Node images are plain numbers shared by the helper
 * functions, the name table and the icon lists.
 */
#include "metawindows/kwMetCtr.h"

#include "application/kwApplUtils.h"
#include "application/kwLook.h"
#include "utils/kwStrUtils.h"
#include "utils/kwWinAPI.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The object's address serves as its key in FNodesByObj; a title, which has no object, gives null.
// Register receives the same pointer types as the variant holds, so both sides convert to the same
// address.
const void* ObjKey(const TSkemaTreeMetaObjKW& AObj)
{
    return std::visit(TMetaObjVisitorKW{[](std::monostate) -> const void* { return nullptr; },
                                 [](const auto* AMetaObj) -> const void* { return AMetaObj; }},
                      AObj);
}

using Level = TSkemaTreeLevelKW;

struct TitleDef
{
    // Text is both what a title node shows and what GetSkemaTreeLevel compares to recognise it, so
    // the five texts must stay distinct.
    Level Title;
    const char* Text;
    int Image;
};
constexpr std::array<TitleDef, 5> cTitles{{{Level::skematlvlEntityTitle, "Entities & Views", 0},
                                           {Level::skematlvlDomainTitle, "Domains", 1},
                                           {Level::skematlvlAttributeTitle, "Attributes", 4},
                                           {Level::skematlvlIndexTitle, "Indexes", 6},
                                           {Level::skematlvlRelationTitle, "Relationships", 5}}};

// ATitle must be one of the five title levels in cTitles: the search result is dereferenced
// without a test for the end.
const TitleDef& Title(Level ATitle)
{
    return *std::find_if(cTitles.begin(), cTitles.end(), [ATitle](const TitleDef& t) { return t.Title == ATitle; });
}

int EntityImage(const TEntityKW& AEntity) { return AEntity.ObjType() == TEntityKW_ObjType::EntityKW_View ? 3 : 2; }

// A column in both keys has its own image: 9 for both, 7 for primary only, 8 for foreign only, 10
// for neither.
int AttributeImage(const TAttributeLinkKW& ALink)
{
    const bool pk = ALink.PKey();
    const bool fk = ALink.FKey();
    return pk && fk ? 9 : pk ? 7 : fk ? 8 : 10;
}

// The enum's number picks the image, so its values must stay within 0 to 3; operator[] checks no
// bounds. The last two are crossed: value 2 gives image 14 and value 3 gives image 13, matching
// the order of cImageNames.
int IndexImage(const TIndexKW& AIndex) { return std::array{11, 12, 14, 13}[static_cast<size_t>(AIndex.Typ())]; }

// Each direction has a plain image followed by its identifying one, so an identifying relationship
// seen from the child gives 17 + 1 = 18.
int RelatImage(const TRelatKW& ARelat, bool AToChild)
{
    const bool identifying = ARelat.Typ() == TRelatKW_Type::RelatKW_Type_ID;
    return (AToChild ? 15 : 17) + (identifying ? 1 : 0);
}

int DomainImage(const TDomainKW& ADomain)
{
    using S = TDomainKW_SubType;
    switch (ADomain.DomSubType()) {
    case S::DomainKW_SubType_Time:
    case S::DomainKW_SubType_Date:
    case S::DomainKW_SubType_DateTime:
    case S::DomainKW_SubType_TimeStamp: return 20;
    case S::DomainKW_SubType_Char:
    case S::DomainKW_SubType_Varchar:
    case S::DomainKW_SubType_Bit:
    case S::DomainKW_SubType_Binary:
    case S::DomainKW_SubType_VarBinary: return 21;
    case S::DomainKW_SubType_Double:
    case S::DomainKW_SubType_Real:
    case S::DomainKW_SubType_Float:
    case S::DomainKW_SubType_Decimal:
    case S::DomainKW_SubType_Numeric:
    case S::DomainKW_SubType_Integer16:
    case S::DomainKW_SubType_Integer32:
    case S::DomainKW_SubType_Integer64: return 22;
    default: return 19;
    }
}

// ---- the node images: bundled SVGs (foundation/icons/), one per image index ----

constexpr std::array<const char*, TSchemabankTreeKW::ImageCount> cImageNames{
    "meta-title-entities", "meta-title-domains", "meta-table", "meta-view", "meta-title-columns",
    "meta-title-relationships", "meta-title-indexes", "meta-column-primary-key", "meta-column-foreign-key",
    "meta-column-primary-foreign-key", "meta-column", "meta-index-primary", "meta-index-alternate",
    "meta-index-inversion", "meta-index-foreign", "meta-relationship-to-child",
    "meta-relationship-to-child-identifying", "meta-relationship-to-parent",
    "meta-relationship-to-parent-identifying", "meta-domain", "meta-domain-date-time", "meta-domain-text",
    "meta-domain-number"};

} // namespace

// An index outside 0 to 22 gives a null string instead of reading past cImageNames.
QString S_SchemabankTreeImageName(int AIndex)
{
    return AIndex >= 0 && AIndex < TSchemabankTreeKW::ImageCount
               ? QString::fromLatin1(cImageNames[static_cast<size_t>(AIndex)])
               : QString();
}

QPixmap S_SchemabankTreeImage(int AIndex, int ASize)
{
    // The ratio of 1.0 asks for ASize real pixels, whatever the scaling of the screen.
    const QIcon icon = S_BundledIcon(S_SchemabankTreeImageName(AIndex));
    if (!icon.isNull())
        return icon.pixmap(QSize(ASize, ASize), 1.0);
    // A new pixmap has undefined content until it is filled, so the fallback is cleared
    // explicitly.
    QPixmap blank(ASize, ASize);
    blank.fill(Qt::transparent);
    return blank;
}

// ---- TAttributeComboKW ----

TAttributeComboKW::TAttributeComboKW(QWidget* AParent)
    : TCustomComboBoxKW(AParent), FMetaLink(std::make_unique<TEntityMetaLinkKW>())
{
    setEditable(false);
    FMetaLink->OnActiveChange = [this](TMetaLinkKW&) { FillAttributes(); };
    // Connected first, so that every later listener of a choice already sees it.
    QObject::connect(this, &QComboBox::activated, this,
                     [this](int AIndex) { FAttributeSelected = ItemAttribute(AIndex); });
}

TAttributeComboKW::~TAttributeComboKW()
{
    // Cleared first, so that nothing the link does while it is torn down can call FillAttributes
    // on a combo that is already being destroyed. The tree's destructor does the same.
    FMetaLink->OnActiveChange = nullptr;
    FMetaLink.reset();
}

// Items carry their link as void*, and the cast back is valid only because FillAttributes stored
// exactly a TAttributeLinkKW*. Index -1, Qt's value for no current item, gives null.
TAttributeLinkKW* TAttributeComboKW::ItemAttribute(int AIndex) const
{
    if (AIndex < 0 || AIndex >= count())
        return nullptr;
    return static_cast<TAttributeLinkKW*>(itemData(AIndex).value<void*>());
}

void TAttributeComboKW::SetAttributeSelected(TAttributeLinkKW* AValue)
{
    if (AValue == FAttributeSelected)
        return;
    // findData returns -1 for a link that is not in the list, which leaves no item current.
    // FAttributeSelected still takes AValue below; it has to be set by hand because
    // setCurrentIndex does not emit activated.
    setCurrentIndex(AValue ? findData(QVariant::fromValue(static_cast<void*>(AValue))) : -1);
    FAttributeSelected = AValue;
}

void TAttributeComboKW::SetMetaSource(TMetaSourceKW* AValue) { FMetaLink->SetMetaSource(AValue); }

void TAttributeComboKW::SetMetaEntityName(const QString& AValue)
{
    if (AValue == FMetaLink->MetaEntityName())
        return;
    // The name goes to the link before the refill, since FillAttributes asks the link for the
    // entity.
    FMetaLink->SetMetaEntityName(AValue);
    FillAttributes();
}

void TAttributeComboKW::FillAttributes()
{
    // The old items go before anything else is checked, so an inactive link or a missing entity
    // leaves an empty list.
    clear();
    TEntityKW* entity = FMetaLink->Active() ? FMetaLink->MetaEntity() : nullptr;
    if (!entity) {
        // An inactive link may mean a closed model: its links must not be kept.
        if (!FMetaLink->Active())
            FAttributeSelected = nullptr;
        return;
    }
    FAttributeSelected = nullptr;
    for (TAttributeLinkKW* link : entity->AttributeLinksEnum()) {
        bool accept = true;
        // The hook can only turn a link down: accept starts as true, so without a hook every link
        // is listed.
        if (OnFillAttributes)
            OnFillAttributes(*this, link, accept);
        if (accept)
            addItem(link->LblShort(), QVariant::fromValue(static_cast<void*>(link)));
    }
    // The first item becomes current, yet FAttributeSelected stays null until the user chooses or
    // SetAttributeSelected is called.
    setCurrentIndex(count() > 0 ? 0 : -1);
}

// ---- TSchemabankTreeKW ----

class TSchemabankTreeKW::Node : public QTreeWidgetItem
{
public:
    // A type of its own lets type() tell these nodes from other tree items before a static_cast to
    // Node.
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    Node(const TSkemaTreeMetaObjKW& AObj, int AImage) : QTreeWidgetItem(NodeType), Obj(AObj), Image(AImage) {}

    TSkemaTreeMetaObjKW Obj;
    int Image;
    // An entity node's position among the entity nodes.
    int Order = 0;
    // An entity node whose children are not built yet.
    bool Pending = false;
};

TSchemabankTreeKW::TSchemabankTreeKW(QWidget* AParent)
    : QTreeWidget(AParent), FMetaLink(std::make_unique<TMetaLinkKW>())
{
    // NewNode indexes FIcons directly, so the list must hold all ImageCount icons before the first
    // fill. The two pixmap lists only serve ImagesSmall and ImagesLarge.
    for (int i = 0; i < ImageCount; ++i) {
        FImageListSmall << S_SchemabankTreeImage(i, 16);
        FImageListLarge << S_SchemabankTreeImage(i, 32);
        // The SVG itself, so the node images stay sharp at any scale.
        FIcons << S_BundledIcon(S_SchemabankTreeImageName(i));
    }
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    // The selection stays visible when the tree loses the focus.
    QPalette pal = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);

    FMetaLink->OnActiveChange = [this](TMetaLinkKW&) {
        if (FFollowLink)
            FillTree();
    };
    // Pending is tested so that collapsing and expanding an entity again does not add its children
    // twice.
    QObject::connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* AItem) {
        if (AItem->type() == Node::NodeType && static_cast<Node*>(AItem)->Pending)
            BuildEntityChildren(*static_cast<Node*>(AItem));
    });
}

TSchemabankTreeKW::~TSchemabankTreeKW()
{
    FMetaLink->OnActiveChange = nullptr;
    FMetaLink.reset();
}

// A source with a schema bank wins even while it is inactive: the model from SetMeta is then not
// used as a fallback.
TMetaKW* TSchemabankTreeKW::Meta() const
{
    const TMetaSourceKW* source = MetaSource();
    return source && source->Schemabank() ? FMetaLink->Meta() : FMeta;
}

void TSchemabankTreeKW::SetMeta(TMetaKW* AMeta)
{
    // Setting the same model again does nothing, so after changes inside that model the caller has
    // to call FillTree.
    if (AMeta == FMeta)
        return;
    FMeta = AMeta;
    if (AMeta)
        FillTree();
}

void TSchemabankTreeKW::SetMetaSource(TMetaSourceKW* AValue)
{
    if (AValue == MetaSource())
        return;
    {
        // One fill, after the link has joined the source.
        const QScopedValueRollback<bool> quiet(FFollowLink, false);
        FMetaLink->SetMetaSource(AValue);
    }
    // Filled whether or not the link reported a change, so removing the source also refreshes the
    // tree. The flag is already restored here, and later changes of the link fill the tree again.
    FillTree();
}

void TSchemabankTreeKW::SetOptionsKW(TSkemaTreeOptionsSetKW AValue)
{
    if (AValue == FOptionsKW)
        return;
    FOptionsKW = AValue;
    FillTree();
}

// Only the shown text changes; SelectedPhysText reads the name from the meta object, so it does
// not depend on this option.
QString TSchemabankTreeKW::ObjText(const QString& AName) const
{
    return Shows(TSkemaTreeOptionsKW::skematoShowLogicalNames) ? S_ProperCase(AName) : AName;
}

// The node has no parent yet: the caller must add it to the tree or to another node, which then
// owns it. AImage must be a valid index into FIcons.
TSchemabankTreeKW::Node* TSchemabankTreeKW::NewNode(const TSkemaTreeMetaObjKW& AObj, const QString& AText,
                                                    int AImage)
{
    auto* node = new Node(AObj, AImage);
    node->setText(0, AText);
    node->setIcon(0, FIcons[AImage]);
    return node;
}

QList<QTreeWidgetItem*> TSchemabankTreeKW::Titled(TSkemaTreeOptionsKW ATitleOption, TSkemaTreeLevelKW ATitle,
                                                  const QList<QTreeWidgetItem*>& ANodes)
{
    if (!Shows(ATitleOption))
        return ANodes;
    // The title is made even when ANodes is empty, so an entity without indexes still shows an
    // "Indexes" title. EntityHasChildren counts on this.
    Node* title = NewNode(std::monostate{}, QString::fromLatin1(Title(ATitle).Text), Title(ATitle).Image);
    title->addChildren(ANodes);
    return {title};
}

// The first node registered for an object stays its answer; later ones are ignored.
void TSchemabankTreeKW::Register(const void* AObj, Node* ANode)
{
    if (!FNodesByObj.contains(AObj))
        FNodesByObj.insert(AObj, ANode);
}

// Predicts whether BuildEntityChildren would add anything, without building it, and must follow
// the same options. With no indexes, the index group counts when its title is on, because the
// title itself is a node, and does not count when the title is off.
bool TSchemabankTreeKW::EntityHasChildren(const TEntityKW& AEntity) const
{
    using O = TSkemaTreeOptionsKW;
    const auto group = [this](O AShow, O ATitle, int ACount) { return Shows(AShow) && (Shows(ATitle) || ACount > 0); };
    return group(O::skematoShowAttributes, O::skematoShowAttributesTitle, AEntity.AttributeLinksCount())
           || group(O::skematoShowRelations, O::skematoShowRelationsTitle,
                    AEntity.RelatToChildCount() + AEntity.RelatFromParentCount())
           || group(O::skematoShowIndices, O::skematoShowIndicesTitle, AEntity.IndexesCount());
}

// Compares the positions of the two entity nodes. With the parent at 4 and the child at 2, a full
// build reaches the child first and the answer is false. An entity without a node ranks last.
// Equal positions, as when an entity relates to itself, give true, which fits BuildEntityChildren
// listing the to-child side first.
bool TSchemabankTreeKW::RelatFirstUnderParent(const TRelatKW& ARelat) const
{
    const auto order = [this](const TEntityKW* AEntity) {
        const Node* node = FNodesByObj.value(AEntity);
        return node ? node->Order : std::numeric_limits<int>::max();
    };
    return order(ARelat.Entity_Parent()) <= order(ARelat.Entity_Child());
}

void TSchemabankTreeKW::FillTree()
{
    if (S_IsDesignTime())
        return;
    {
        const TNoRepaintKW noRepaint(*this);
        // clear() deletes the nodes, so the map must be emptied with it or its lookups would
        // return dangling pointers.
        clear();
        FNodesByObj.clear();
        const TMetaKW* meta = Meta();
        using O = TSkemaTreeOptionsKW;
        if (meta && Shows(O::skematoShowEntities)) {
            QList<QTreeWidgetItem*> nodes;
            nodes.reserve(meta->EntitiesCount());
            for (TEntityKW* entity : meta->EntitiesEnum()) {
                Node* node = NewNode(entity, ObjText(entity->Name()), EntityImage(*entity));
                // Taken before the node is appended, so the first entity gets 0.
                // RelatFirstUnderParent depends on this numbering.
                node->Order = static_cast<int>(nodes.size());
                // A pending node has no children yet; the forced indicator below gives the user
                // something to expand.
                node->Pending = EntityHasChildren(*entity);
                if (node->Pending)
                    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                Register(entity, node);
                nodes << node;
            }
            addTopLevelItems(Titled(O::skematoShowEntitiesTitle, Level::skematlvlEntityTitle, nodes));
        }
        if (meta && Shows(O::skematoShowDomains)) {
            QList<QTreeWidgetItem*> nodes;
            nodes.reserve(meta->DomainsCount());
            for (TDomainKW* domain : meta->DomainsEnum()) {
                Node* node = NewNode(domain, ObjText(domain->Name()), DomainImage(*domain));
                Register(domain, node);
                nodes << node;
            }
            addTopLevelItems(Titled(O::skematoShowDomainsTitle, Level::skematlvlDomainTitle, nodes));
        }
    }
    if (QTreeWidgetItem* selected = currentItem())
        scrollToItem(selected);
}

void TSchemabankTreeKW::BuildEntityChildren(Node& AEntityNode)
{
    // Reset before the children are added, so that the node cannot be built a second time.
    AEntityNode.Pending = false;
    AEntityNode.setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Holds for every pending node, since FillTree sets Pending on entity nodes only; for another
    // kind std::get would throw.
    const TEntityKW& entity = *std::get<TEntityKW*>(AEntityNode.Obj);
    using O = TSkemaTreeOptionsKW;
    QList<QTreeWidgetItem*> children;
    if (Shows(O::skematoShowAttributes)) {
        QList<QTreeWidgetItem*> nodes;
        for (TAttributeLinkKW* link : entity.AttributeLinksEnum()) {
            Node* node = NewNode(link, ObjText(link->Name()), AttributeImage(*link));
            Register(link, node);
            nodes << node;
        }
        children << Titled(O::skematoShowAttributesTitle, Level::skematlvlAttributeTitle, nodes);
    }
    if (Shows(O::skematoShowRelations)) {
        QList<QTreeWidgetItem*> nodes;
        // A relationship shows under both of its entities; lookups answer the node a full build makes first.
        for (const bool toChild : {true, false})
            for (TRelatKW* relat : toChild ? entity.RelatToChildEnum() : entity.RelatFromParentEnum()) {
                // The node is named after the entity at the other end: under the parent it shows
                // the child's name, under the child the parent's.
                const TEntityKW* other = toChild ? relat->Entity_Child() : relat->Entity_Parent();
                Node* node = NewNode(relat, ObjText(other->Name()), RelatImage(*relat, toChild));
                // Of the relationship's two nodes only the one a full build makes first is
                // registered, so the answer of a lookup does not depend on which entity the user
                // expanded first.
                if (RelatFirstUnderParent(*relat) == toChild)
                    Register(relat, node);
                nodes << node;
            }
        children << Titled(O::skematoShowRelationsTitle, Level::skematlvlRelationTitle, nodes);
    }
    if (Shows(O::skematoShowIndices)) {
        QList<QTreeWidgetItem*> nodes;
        for (TIndexKW* index : entity.IndexesEnum()) {
            // An index is shown by its column labels joined with semicolons, not by its own name;
            // SelectedPhysText still returns the name.
            Node* node = NewNode(index, ObjText(index->GetAttributeLblListAsDelimString(u';')), IndexImage(*index));
            Register(index, node);
            nodes << node;
        }
        children << Titled(O::skematoShowIndicesTitle, Level::skematlvlIndexTitle, nodes);
    }
    // The finished groups are attached in one call, in the order columns, relationships, indexes.
    AEntityNode.addChildren(children);
}

void TSchemabankTreeKW::FullExpand()
{
    const TNoRepaintKW noRepaint(*this);
    // Collected first because BuildEntityChildren inserts into FNodesByObj, which would invalidate
    // the iterators of a loop still running over it.
    QList<Node*> pending;
    for (Node* node : std::as_const(FNodesByObj))
        if (node->Pending)
            pending << node;
    for (Node* node : pending)
        BuildEntityChildren(*node);
    expandAll();
}

// Looks in the map first and, on a miss, builds the children of the one entity that would hold the
// node. AMetaObj must point to a live object, as its owner is read from it. A lookup can therefore
// add nodes to the tree.
QTreeWidgetItem* TSchemabankTreeKW::GetNodeByMetaObj(const TSkemaTreeMetaObjKW& AMetaObj)
{
    const void* key = ObjKey(AMetaObj);
    if (!key)
        return nullptr;
    if (Node* node = FNodesByObj.value(key))
        return node;
    // Not built yet: the node of an entity's column, index or relationship comes with the entity's children.
    const TEntityKW* owner = std::visit(
        TMetaObjVisitorKW{[](TAttributeLinkKW* ALink) -> const TEntityKW* { return ALink->Entity(); },
                   [](TIndexKW* AIndex) -> const TEntityKW* { return AIndex->Entity(); },
                   [this](TRelatKW* ARelat) -> const TEntityKW* {
                       // Must pick the same side as the test in BuildEntityChildren; building the
                       // other entity would make a node for the relationship without registering
                       // it.
                       return RelatFirstUnderParent(*ARelat) ? ARelat->Entity_Parent() : ARelat->Entity_Child();
                   },
                   [](const auto&) -> const TEntityKW* { return nullptr; }},
        AMetaObj);
    Node* ownerNode = owner ? FNodesByObj.value(owner) : nullptr;
    // An owner that is already built has registered all its children, so a miss then means the
    // object is not shown. Entities and domains have no owner here because FillTree makes their
    // nodes at once.
    if (!ownerNode || !ownerNode->Pending)
        return nullptr;
    BuildEntityChildren(*ownerNode);
    // Still null when the options hide this kind of object.
    return FNodesByObj.value(key);
}

// A null item, a title and an item of another type all give the empty alternative, so callers can
// visit the result without checking the node.
TSkemaTreeMetaObjKW TSchemabankTreeKW::NodeMetaObj(const QTreeWidgetItem* ANode)
{
    if (!ANode || ANode->type() != Node::NodeType)
        return std::monostate{};
    return static_cast<const Node*>(ANode)->Obj;
}

int TSchemabankTreeKW::NodeImageIndex(const QTreeWidgetItem* ANode)
{
    return ANode && ANode->type() == Node::NodeType ? static_cast<const Node*>(ANode)->Image : -1;
}

// The kind of meta object decides the level. Nodes without one are told apart by their text, so
// changing the text of a title node makes it skematlvlUnknown.
TSkemaTreeLevelKW TSchemabankTreeKW::GetSkemaTreeLevel(const QTreeWidgetItem* ANode) const
{
    if (!ANode)
        return Level::skematlvlUnknown;
    return std::visit(TMetaObjVisitorKW{[](TEntityKW*) { return Level::skematlvlEntity; },
                                 [](TDomainKW*) { return Level::skematlvlDomain; },
                                 [](TAttributeLinkKW*) { return Level::skematlvlAttribute; },
                                 [](TIndexKW*) { return Level::skematlvlIndex; },
                                 [](TRelatKW*) { return Level::skematlvlRelation; },
                                 [ANode](std::monostate) {
                                     const QString text = ANode->text(0);
                                     for (const TitleDef& title : cTitles)
                                         if (text == QLatin1String(title.Text))
                                             return title.Title;
                                     return Level::skematlvlUnknown;
                                 }},
                      NodeMetaObj(ANode));
}

QString TSchemabankTreeKW::SelectedPhysText() const
{
    // The lambda for domains is needed beside the generic one: overload resolution prefers it, and
    // without it a domain would return its name. No current item ends in the empty case too.
    return std::visit(TMetaObjVisitorKW{[](std::monostate) { return QString(); },
                                 [](TDomainKW*) { return QString(); },
                                 [](auto* AMetaObj) { return QString(AMetaObj->Name()); }},
                      NodeMetaObj(currentItem()));
}
