#pragma once
// Controls that show parts of a meta model: a drop-down list of one entity's columns, and a read-only
// tree of a whole model (entities and views with their columns, relationships and indexes; domains).
//
// Both follow a meta source through a meta link: when the source opens, closes or is told to refresh,
// the combo refills its list and the tree rebuilds itself, so neither keeps pointers into a model that
// its schema bank has closed.
//
//     TSchemabankTreeKW tree;
//     tree.SetMetaSource(&source);                   // filled whenever the source is active
//     tree.setCurrentItem(tree.GetNodeByMetaObj(entity));
//     tree.SelectedPhysText();                      // "DD_TABLE", also when shown as "Dd_Table"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "stdcontrols/kwStdCtrCombo.h"
#include "utils/kwEnumSet.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <variant>

class TAttributeComboKW;

using TOnFillAttributes = std::function<void(TAttributeComboKW& Sender, TAttributeLinkKW* Attribute, bool& Accept)>;

// The attribute links of one entity, shown by their short labels. AttributeSelected follows every choice
// of the user (the activated signal) before any other listener hears of it.
class TAttributeComboKW : public TCustomComboBoxKW
{
public:
    explicit TAttributeComboKW(QWidget* AParent = nullptr);
    ~TAttributeComboKW() override;

    // Decides for each link whether it is offered.
    TOnFillAttributes OnFillAttributes;

    TAttributeLinkKW* AttributeSelected() const { return FAttributeSelected; }
    // Selects the item of AValue (no item when it is not offered).
    void SetAttributeSelected(TAttributeLinkKW* AValue);
    TMetaSourceKW* MetaSource() const { return FMetaLink->MetaSource(); }
    void SetMetaSource(TMetaSourceKW* AValue);
    const QString& MetaEntityName() const { return FMetaLink->MetaEntityName(); }
    // Refills the list; an entity the active model lacks raises the link's error.
    void SetMetaEntityName(const QString& AValue);
    TMetaKW* Meta() const { return FMetaLink->Meta(); }
    TEntityKW* MetaEntity() const { return FMetaLink->MetaEntity(); }
    // The link shown by item AIndex; null outside the list.
    TAttributeLinkKW* ItemAttribute(int AIndex) const;

    // Refills the list from the entity: every accepted link in the entity's order, the first item
    // current without counting as a choice.
    virtual void FillAttributes();

protected:
    TEntityMetaLinkKW& MetaLink() const { return *FMetaLink; }

private:
    std::unique_ptr<TEntityMetaLinkKW> FMetaLink;
    TAttributeLinkKW* FAttributeSelected = nullptr;
};

enum class TSkemaTreeOptionsKW : quint8 {
    skematoShowEntities,
    skematoShowEntitiesTitle,
    skematoShowAttributes,
    skematoShowAttributesTitle,
    skematoShowRelations,
    skematoShowRelationsTitle,
    skematoShowIndices,
    skematoShowIndicesTitle,
    skematoShowDomains,
    skematoShowDomainsTitle,
    skematoShowLogicalNames
};
using TSkemaTreeOptionsSetKW = TEnumSetKW<TSkemaTreeOptionsKW>;

enum class TSkemaTreeLevelKW : quint8 {
    skematlvlEntityTitle,
    skematlvlEntity,
    skematlvlAttributeTitle,
    skematlvlAttribute,
    skematlvlIndexTitle,
    skematlvlIndex,
    skematlvlRelationTitle,
    skematlvlRelation,
    skematlvlDomainTitle,
    skematlvlDomain,
    skematlvlUnknown
};

// The meta object a tree node shows; title nodes show none.
using TSkemaTreeMetaObjKW =
    std::variant<std::monostate, TEntityKW*, TAttributeLinkKW*, TIndexKW*, TRelatKW*, TDomainKW*>;

// A visitor of TSkemaTreeMetaObjKW made of one lambda per kind: std::visit(TMetaObjVisitorKW{...}, obj).
template <class... F>
struct TMetaObjVisitorKW : F...
{
    using F::operator()...;
};
template <class... F>
TMetaObjVisitorKW(F...) -> TMetaObjVisitorKW<F...>;

// A read-only tree of a meta model. Entity nodes get their attribute, relationship and index nodes when
// they are first expanded or asked for (GetNodeByMetaObj, FullExpand), so a model of any size shows at
// once; every answer is the one a tree built in full would give.
class TSchemabankTreeKW : public QTreeWidget
{
public:
    // Everything but the domains.
    static constexpr TSkemaTreeOptionsSetKW DefaultOptionsKW = TSkemaTreeOptionsSetKW::Range(
        TSkemaTreeOptionsKW::skematoShowEntities, TSkemaTreeOptionsKW::skematoShowIndicesTitle)
        | TSkemaTreeOptionsSetKW{TSkemaTreeOptionsKW::skematoShowLogicalNames};
    static constexpr int ImageCount = 23;

    explicit TSchemabankTreeKW(QWidget* AParent = nullptr);
    ~TSchemabankTreeKW() override;

    // The model of the meta source's schema bank (none while the source is inactive) when a meta source
    // with a schema bank is set, else the one given to SetMeta.
    TMetaKW* Meta() const;
    // AMeta must outlive the nodes; none keeps the current nodes.
    void SetMeta(TMetaKW* AMeta);
    TMetaSourceKW* MetaSource() const { return FMetaLink->MetaSource(); }
    void SetMetaSource(TMetaSourceKW* AValue);
    TSkemaTreeOptionsSetKW OptionsKW() const { return FOptionsKW; }
    void SetOptionsKW(TSkemaTreeOptionsSetKW AValue);
    // The node images by index (16 and 32 pixels).
    const QList<QPixmap>& ImagesSmall() const { return FImageListSmall; }
    const QList<QPixmap>& ImagesLarge() const { return FImageListLarge; }

    // Rebuilds every node from Meta().
    void FillTree();
    // Builds every pending node and expands all.
    void FullExpand();
    void FullCollapse() { collapseAll(); }

    // The physical name of the selected entity, attribute link, index or relationship; empty otherwise.
    QString SelectedPhysText() const;
    TSkemaTreeLevelKW GetSkemaTreeLevel(const QTreeWidgetItem* ANode) const;
    // The first node, in the order of a full build, that shows AMetaObj; null when it is not shown.
    QTreeWidgetItem* GetNodeByMetaObj(const TSkemaTreeMetaObjKW& AMetaObj);
    static TSkemaTreeMetaObjKW NodeMetaObj(const QTreeWidgetItem* ANode);
    // -1 for a node that is not one of this tree's.
    static int NodeImageIndex(const QTreeWidgetItem* ANode);

private:
    class Node;

    bool Shows(TSkemaTreeOptionsKW AOption) const { return FOptionsKW.Contains(AOption); }
    QString ObjText(const QString& AName) const;
    Node* NewNode(const TSkemaTreeMetaObjKW& AObj, const QString& AText, int AImage);
    // ANodes, or a title node holding them when the title's option is on.
    QList<QTreeWidgetItem*> Titled(TSkemaTreeOptionsKW ATitleOption, TSkemaTreeLevelKW ATitle,
                                   const QList<QTreeWidgetItem*>& ANodes);
    bool EntityHasChildren(const TEntityKW& AEntity) const;
    void BuildEntityChildren(Node& AEntityNode);
    // Where a full build shows the relationship first: under its parent, or under its child.
    bool RelatFirstUnderParent(const TRelatKW& ARelat) const;
    void Register(const void* AObj, Node* ANode);

    std::unique_ptr<TMetaLinkKW> FMetaLink;
    TMetaKW* FMeta = nullptr;
    TSkemaTreeOptionsSetKW FOptionsKW = DefaultOptionsKW;
    QList<QPixmap> FImageListSmall;
    QList<QPixmap> FImageListLarge;
    QList<QIcon> FIcons;
    // The first node of each meta object shown, so that no lookup walks the nodes.
    QHash<const void*, Node*> FNodesByObj;
    bool FFollowLink = true;
};

// The name of the bundled SVG (foundation/icons/) of the tree's image AIndex (0 .. 22); empty outside.
QString S_SchemabankTreeImageName(int AIndex);
// Image AIndex (0 .. 22) of the tree, ASize pixels square, on a transparent ground (blank outside).
QPixmap S_SchemabankTreeImage(int AIndex, int ASize);
