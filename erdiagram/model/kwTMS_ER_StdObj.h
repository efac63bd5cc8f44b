#pragma once
// The ER diagram model: entity and view blocks with attribute rows, relationship and binding links with
// their link points, display settings, colour aspects, layout, the diagram file and the data import.
// It holds no widget: the scene and view of kwTMS_ER_StdObjView draw it and feed the user's edits back.
// Geometry is in diagram units (pixels at zoom 100) held as doubles.
#include "Exception.h"
#include "kwTMS_ER_StdObjGeometry.h"
#include "utils/kwEnumSet.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>

#include <functional>
#include <memory>
#include <vector>

class TTMS_ER_DiagramKW;
class TTMS_ER_DiagramBlockKW;
class TTMS_ER_DiagramLinkKW;
class TTMS_ER_RelationshipKW;
class TTMS_ER_AttributeListKW;
class TRegistryIniFile;

// The one exception class of the diagram.
class ETMS_ER_ExceptionKW : public Exception
{
public:
    using Exception::Exception;
};

enum class TTMS_ER_CardinalityTypeKW : quint8 { ctZeroOneOrMoreKW, ctOneOrMoreKW, ctZeroOrOneKW, ctExactlyOneKW };
enum class TTMS_ER_ArrowKindKW : quint8 {
    akNoneKW,
    akZeroOrMoreKW,
    akZeroOrOneKW,
    akOneOrMoreKW,
    akOneOnlyKW,
    akFillCircleKW,
    akCircleKW,
    akDiamondKW
};
enum class TTMS_ER_ModelDisplayNotationKW : quint8 { modDispNotation_EngineeringKW, modDispNotation_IDEF1xKW };
enum class TTMS_ER_ModelDisplayLevelKW : quint8 {
    modDispLev_EntityKW,
    modDispLev_PrimaryKeysKW,
    modDispLev_AllKeysKW,
    modDispLev_AttributesKW
};
enum class TTMS_ER_ModelDisplayTypeKW : quint8 {
    modDispType_LogicalKW,
    modDispType_PhysicalKW,
    modDispType_CombinedKW
};
enum class TTMS_ER_EntityDisplayOptionKW : quint8 {
    entDispOption_DataTypeKW,
    entDispOption_DomainKW,
    entDispOption_NullKW
};
enum class TTMS_ER_ViewDisplayOptionKW : quint8 {
    viewDispOption_DataTypeKW,
    viewDispOption_DomainKW,
    viewDispOption_ExpressionKW
};
enum class TTMS_ER_KeyDisplayOptionKW : quint8 {
    keyDispOption_PKDesignatorKW,
    keyDispOption_FKDesignatorKW,
    keyDispOption_PKIconKW,
    keyDispOption_FKIconKW
};
using TTMS_ER_EntityDisplayOptionsKW = TEnumSetKW<TTMS_ER_EntityDisplayOptionKW>;
using TTMS_ER_ViewDisplayOptionsKW = TEnumSetKW<TTMS_ER_ViewDisplayOptionKW>;
using TTMS_ER_KeyDisplayOptionsKW = TEnumSetKW<TTMS_ER_KeyDisplayOptionKW>;
using TTMS_ER_BlockLevelKW = int; // 0..5

using TTMS_ER_GetCombinedNameEventKW =
    std::function<void(const QString& ALogicalName, const QString& APhysicalName, QString& AResult)>;

// Display names of the options (also the keys of the display settings).
QString EntityDisplayOptionName(TTMS_ER_EntityDisplayOptionKW AOption);
QString ViewDisplayOptionName(TTMS_ER_ViewDisplayOptionKW AOption);
QString KeyDisplayOptionName(TTMS_ER_KeyDisplayOptionKW AOption);

// ---------------------------------------------------------------------------------------------------------
// Colours

class TTMS_ER_DiagramColorSetKW
{
public:
    QColor HeaderBegin, HeaderEnd, Border, Body;
    void InitializeColors(QColor AHeaderBegin, QColor AHeaderEnd, QColor ABorder, QColor ABody);
    bool operator==(const TTMS_ER_DiagramColorSetKW&) const = default;
};

// Eight colours: Normal HeaderBegin, HeaderEnd, Border, Body, then Selected in the same order, as
// blue-green-red values of the Windows colour form.
using TTMS_ER_DiagramAspectThemeKW = std::array<quint32, 8>;
QColor ColorFromBGR(quint32 ABGR);

class TTMS_ER_DiagramAspectBaseKW
{
public:
    TTMS_ER_DiagramColorSetKW Normal, Selected;
    void ApplyTheme(const TTMS_ER_DiagramAspectThemeKW& ATheme);
};

class TTMS_ER_DiagramAspectListKW;

class TTMS_ER_DiagramAspectKW : public TTMS_ER_DiagramAspectBaseKW
{
public:
    int ID() const { return FID; }
    const QString& Name() const { return FName; }
    // A name another aspect of the list carries raises.
    void SetName(const QString& AName);

private:
    friend class TTMS_ER_DiagramAspectListKW;
    friend class TTMS_ER_DiagramFileReaderKW;
    TTMS_ER_DiagramAspectListKW* FList = nullptr;
    int FID = -1;
    QString FName;
};

class TTMS_ER_DiagramAspectListKW
{
public:
    int Count() const { return int(FItems.size()); }
    TTMS_ER_DiagramAspectKW* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    // The aspect of that name, else a new one with it (an empty name gets a unique one).
    TTMS_ER_DiagramAspectKW* Add(const QString& AName);
    void Remove(const QString& AName);
    void Clear()
    {
        FItems.clear();
        Changed();
    }
    TTMS_ER_DiagramAspectKW* GetItemByID(int AID) const;
    TTMS_ER_DiagramAspectKW* FindByName(const QString& AName) const;
    QString GetUniqueAspectName() const;
    void Assign(const TTMS_ER_DiagramAspectListKW& ASource);
    std::function<void()> OnChange;

private:
    friend class TTMS_ER_DiagramAspectKW;
    friend class TTMS_ER_DiagramFileReaderKW;
    void Changed() const
    {
        if (OnChange)
            OnChange();
    }
    std::vector<std::unique_ptr<TTMS_ER_DiagramAspectKW>> FItems;
    int FNextID = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Attributes

class TTMS_ER_AttributeKW
{
public:
    explicit TTMS_ER_AttributeKW(TTMS_ER_AttributeListKW* AList, int AID) : FList(AList), FID(AID) {}

    int ID() const { return FID; }
    int Index() const;
    TTMS_ER_DiagramBlockKW* OwnerObj() const;
    const QString& NameLogical() const { return FNames[0]; }
    const QString& NamePhysical() const { return FNames[1]; }
    const QString& Datatype() const { return FData[0]; }
    const QString& Domain() const { return FData[1]; }
    const QString& Expression() const { return FData[2]; }
    bool IsPrimaryKey() const { return FIsPK; }
    bool IsForeignKey() const { return FIsFK; }
    bool IsNull() const { return FIsNull; }
    bool IsCalculated() const { return FIsCalculated; }
    TTMS_ER_AttributeKW* LinkAttribute() const { return FLinkAttribute; }
    QString ActiveName() const;

    void SetNameLogical(const QString& AValue) { SetText(FNames[0], AValue); }
    void SetNamePhysical(const QString& AValue) { SetText(FNames[1], AValue); }
    void SetDatatype(const QString& AValue) { SetText(FData[0], AValue); }
    void SetDomain(const QString& AValue) { SetText(FData[1], AValue); }
    void SetExpression(const QString& AValue) { SetText(FData[2], AValue); }
    void SetIsPrimaryKey(bool AValue);
    void SetIsForeignKey(bool AValue);
    void SetIsNull(bool AValue);

private:
    friend class TTMS_ER_ViewKW;
    friend class TTMS_ER_AttributeListKW;
    friend class TTMS_ER_DiagramFileReaderKW;
    void SetText(QString& AField, const QString& AValue);
    void Changed();

    TTMS_ER_AttributeListKW* FList;
    int FID;
    QString FNames[2];
    QString FData[3];
    bool FIsPK = false, FIsFK = false, FIsNull = false, FIsCalculated = false;
    TTMS_ER_AttributeKW* FLinkAttribute = nullptr;
    int FStreamBlockIndex = -1, FStreamAttrIndex = -1;
};

class TTMS_ER_AttributeListKW
{
public:
    explicit TTMS_ER_AttributeListKW(TTMS_ER_DiagramBlockKW* AOwner) : FOwner(AOwner) {}
    TTMS_ER_DiagramBlockKW* OwnerObj() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    TTMS_ER_AttributeKW* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    TTMS_ER_AttributeKW* Add();
    void Delete(int AIndex);
    int IndexOf(const TTMS_ER_AttributeKW* AItem) const;
    TTMS_ER_AttributeKW* GetByID(int AID) const;
    int PKCount() const { return FPKCount; }
    int FKCount() const { return FFKCount; }
    std::function<void(TTMS_ER_AttributeKW*)> OnChange;

private:
    friend class TTMS_ER_AttributeKW;
    TTMS_ER_DiagramBlockKW* FOwner;
    std::vector<std::unique_ptr<TTMS_ER_AttributeKW>> FItems;
    int FNextID = 0;
    int FPKCount = 0, FFKCount = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Controls: blocks and links

class TTMS_ER_DiagramControlKW
{
public:
    virtual ~TTMS_ER_DiagramControlKW() = default;
    TTMS_ER_DiagramKW* Diagram() const { return FDiagram; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue) { FSelected = AValue; }
    virtual bool IsBlock() const = 0;

protected:
    friend class TTMS_ER_DiagramKW;
    friend class TTMS_ER_DiagramFileReaderKW;
    TTMS_ER_DiagramKW* FDiagram = nullptr;
    bool FVisible = true;
    bool FSelected = false;
};

// The point where a link end leaves its block: the side (orientation) and the position in percent of the
// block's width and height.
class TTMS_ER_DiagramBlockLinkPointKW
{
public:
    TTMS_ER_DiagramBlockKW* Block = nullptr;
    TTMS_ER_DiagramLinkKW* Link = nullptr;
    int End = 0;
    double PosX = 50, PosY = 50; // percent
    TAnchorOrientationKW Orientation = TAnchorOrientationKW::aoNone;
    int AttributeIndex = -1;
    QPointF Point() const; // in diagram units
};

class TTMS_ER_DiagramBlockKW : public TTMS_ER_DiagramControlKW
{
public:
    TTMS_ER_DiagramBlockKW();
    ~TTMS_ER_DiagramBlockKW() override;
    bool IsBlock() const override { return true; }
    virtual bool IsView() const = 0;

    int ID() const { return FID; }
    const QString& NameLogical() const { return FNames[0]; }
    const QString& NamePhysical() const { return FNames[1]; }
    void SetNameLogical(const QString& AValue);
    void SetNamePhysical(const QString& AValue);
    QString ActiveName() const;
    TTMS_ER_BlockLevelKW Level() const { return FLevel; }
    void SetLevel(TTMS_ER_BlockLevelKW AValue) { FLevel = qBound(0, AValue, 5); }
    int AspectID() const { return FAspectID; }
    void SetAspectID(int AValue);

    const QRectF& BoundsRect() const { return FBounds; }
    void SetBoundsRect(const QRectF& AValue);
    double Left() const { return FBounds.left(); }
    double Top() const { return FBounds.top(); }
    double Width() const { return FBounds.width(); }
    double Height() const { return FBounds.height(); }
    bool UseAutoHeight() const { return FUseAutoHeight; }
    void SetUseAutoHeight(bool AValue) { FUseAutoHeight = AValue; }
    QRectF SurroundRect() const { return FBounds.adjusted(-1, -1, 1, 1); }

    TTMS_ER_AttributeListKW& Attributes() { return FAttributes; }
    const TTMS_ER_AttributeListKW& Attributes() const { return FAttributes; }
    int AttributeCount() const { return FAttributes.Count(); }
    TTMS_ER_AttributeKW* GetAttributeByID(int AID) const { return FAttributes.GetByID(AID); }
    void RemoveAttribute(TTMS_ER_AttributeKW* AAttribute);
    void DeleteAttribute(int AIndex) { FAttributes.Delete(AIndex); }

    virtual bool ShowDatatype() const = 0;
    virtual bool ShowDomain() const = 0;
    virtual bool ShowNull() const = 0;
    virtual bool ShowExpression() const = 0;
    virtual int DisplayedRowCount() const = 0;
    virtual const TTMS_ER_DiagramAspectBaseKW& DefaultAspect() const = 0;
    const TTMS_ER_DiagramColorSetKW& ActualAspectColors() const;
    double AutoHeight() const;

    const std::vector<std::unique_ptr<TTMS_ER_DiagramBlockLinkPointKW>>& LinkPoints() const { return FLinkPoints; }
    TTMS_ER_DiagramBlockLinkPointKW* AddLinkPoint();
    void RemoveLinkPoint(TTMS_ER_DiagramBlockLinkPointKW* APoint);
    // Places the link points of the visible links on the sides (see TTMS_ER_DiagramLinkKW::PlaceLinkPoint).
    void ArrangeLinkPoints();

protected:
    friend class TTMS_ER_DiagramKW;
    friend class TTMS_ER_BlockListKW;
    friend class TTMS_ER_DiagramFileReaderKW;
    void Changed();
    int FID = -1;
    TTMS_ER_BlockLevelKW FLevel = 0;
    QString FNames[2];
    TTMS_ER_AttributeListKW FAttributes{this};
    bool FUseAutoHeight = true;
    int FAspectID = -1;
    QRectF FBounds{0, 0, 140, 60};
    std::vector<std::unique_ptr<TTMS_ER_DiagramBlockLinkPointKW>> FLinkPoints;
};

class TTMS_ER_EntityKW : public TTMS_ER_DiagramBlockKW
{
public:
    bool IsView() const override { return false; }
    int PKCount() const { return FAttributes.PKCount(); }
    int FKCount() const { return FAttributes.FKCount(); }
    TTMS_ER_AttributeKW* AddAttribute(const QString& ANameLogical, const QString& ANamePhysical,
                                      const QString& ADatatype, const QString& ADomain, bool AIsPrimaryKey,
                                      bool AIsForeignKey, bool AIsNull);
    bool ShowDatatype() const override;
    bool ShowDomain() const override;
    bool ShowNull() const override;
    bool ShowExpression() const override { return false; }
    int DisplayedRowCount() const override;
    const TTMS_ER_DiagramAspectBaseKW& DefaultAspect() const override;
};

// Source blocks of a view's linked rows with their reference counts.
class TTMS_ER_BlockRefListKW
{
public:
    int AddBlock(TTMS_ER_DiagramBlockKW* ABlock);
    int RemoveBlock(TTMS_ER_DiagramBlockKW* ABlock);
    void Clear()
    {
        FList.clear();
        FRefList.clear();
    }
    int Count() const { return int(FList.size()); }

private:
    std::vector<TTMS_ER_DiagramBlockKW*> FList;
    std::vector<int> FRefList;
};

class TTMS_ER_ViewKW : public TTMS_ER_DiagramBlockKW
{
public:
    bool IsView() const override { return true; }
    TTMS_ER_AttributeKW* AddCalcField(const QString& ANameLogical, const QString& ANamePhysical,
                                      const QString& ADatatype, const QString& ADomain, const QString& AExpression);
    TTMS_ER_AttributeKW* AddLinkAttribute(TTMS_ER_AttributeKW* AAttribute, const QString& ANameLogical,
                                          const QString& ANamePhysical);
    void RemoveAttributeByLink(TTMS_ER_AttributeKW* ALinkAttribute);
    bool ShowDatatype() const override;
    bool ShowDomain() const override;
    bool ShowNull() const override { return false; }
    bool ShowExpression() const override;
    int DisplayedRowCount() const override;
    const TTMS_ER_DiagramAspectBaseKW& DefaultAspect() const override;
    TTMS_ER_BlockRefListKW& Bindings() { return FBindings; }

private:
    TTMS_ER_BlockRefListKW FBindings;
};

struct TTMS_ER_ArrowKW
{
    TTMS_ER_ArrowKindKW Kind = TTMS_ER_ArrowKindKW::akNoneKW;
};

class TTMS_ER_DiagramLinkKW : public TTMS_ER_DiagramControlKW
{
public:
    ~TTMS_ER_DiagramLinkKW() override;
    bool IsBlock() const override { return false; }
    virtual bool IsRelationship() const = 0;

    // 0 = source, 1 = target.
    TTMS_ER_DiagramBlockKW* EndBlock(int AEnd) const;
    TTMS_ER_DiagramBlockLinkPointKW* EndPoint(int AEnd) const { return FEnds[AEnd]; }
    void AttachEnd(int AEnd, TTMS_ER_DiagramBlockKW* ABlock);
    // Chooses the side of the link point of this link at ABlock.
    virtual void PlaceLinkPoint(TTMS_ER_DiagramBlockKW* ABlock, TTMS_ER_DiagramBlockLinkPointKW* APoint) = 0;

    TTMS_ER_ArrowKW SourceArrow, TargetArrow;
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool AValue) { FCanMove = AValue; }

    // The route through the two link points, recomputed by UpdateRoute; the user may shift its inner
    // segments (kept until the route is computed again).
    const std::vector<QPointF>& Points() const { return FPoints; }
    void UpdateRoute();
    // Moves the inner segment AIndex (0 = first segment) across its direction by ADelta.
    void ShiftSegment(int AIndex, double ADelta);
    // The whole line moved by AOffset: every corner moves, both ends slide along their sides (clamped to
    // their blocks) and the end segments stay at right angles; nothing when the line may not move.
    void MoveBy(QPointF AOffset);
    // End AEnd (0 = source) dragged to AMouse: along its side, or across the block's centre to the
    // opposite side; the route is built again.
    void DragEnd(int AEnd, QPointF AMouse);
    QRectF SurroundRect() const;

protected:
    friend class TTMS_ER_DiagramKW;
    friend class TTMS_ER_DiagramBlockKW;
    // UpdateRoute among the diagram's visible blocks AVisibleBlocks; reads nothing but them and the two ends
    // and writes nothing but the route, so the routes of several links may be computed at once.
    void RouteAmong(const std::vector<const TTMS_ER_DiagramBlockKW*>& AVisibleBlocks);
    TTMS_ER_DiagramBlockLinkPointKW* FEnds[2] = {nullptr, nullptr};
    std::vector<QPointF> FPoints;
    bool FCanMove = true;
};

class TTMS_ER_RelationshipMemberKW
{
public:
    int ParentIndex() const { return FParentIndex; }
    int ChildIndex() const { return FChildIndex; }
    void SetParentIndex(int AValue);
    void SetChildIndex(int AValue);

private:
    friend class TTMS_ER_RelationshipMembersKW;
    friend class TTMS_ER_DiagramFileReaderKW;
    void Check(int AParent, int AChild) const;
    TTMS_ER_RelationshipKW* FRelationship = nullptr;
    int FParentIndex = -1, FChildIndex = -1;
};

class TTMS_ER_RelationshipMembersKW
{
public:
    explicit TTMS_ER_RelationshipMembersKW(TTMS_ER_RelationshipKW* ARelationship) : FRelationship(ARelationship) {}
    int Count() const { return int(FItems.size()); }
    TTMS_ER_RelationshipMemberKW* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    // The parent index is set first: a member whose parent index fails stays with both indices -1.
    TTMS_ER_RelationshipMemberKW* Add(int AParentIndex, int AChildIndex);
    TTMS_ER_RelationshipMemberKW* AddEmpty();

private:
    TTMS_ER_RelationshipKW* FRelationship;
    std::vector<std::unique_ptr<TTMS_ER_RelationshipMemberKW>> FItems;
};

class TTMS_ER_RelationshipKW : public TTMS_ER_DiagramLinkKW
{
public:
    TTMS_ER_RelationshipKW() = default;
    bool IsRelationship() const override { return true; }
    const QString& NameLogical() const { return FNames[0]; }
    const QString& NamePhysical() const { return FNames[1]; }
    void SetNameLogical(const QString& AValue) { FNames[0] = AValue; }
    void SetNamePhysical(const QString& AValue) { FNames[1] = AValue; }
    QString ActiveName() const;
    TTMS_ER_CardinalityTypeKW Cardinality() const { return FCardinality; }
    void SetCardinality(TTMS_ER_CardinalityTypeKW AValue);
    bool IsIdentifying() const { return FIdentifying; }
    void SetIsIdentifying(bool AValue);
    TTMS_ER_EntityKW* ParentEntity() const;
    TTMS_ER_EntityKW* ChildEntity() const;
    void SetParentEntity(TTMS_ER_EntityKW* AValue) { AttachEnd(0, AValue); }
    void SetChildEntity(TTMS_ER_EntityKW* AValue) { AttachEnd(1, AValue); }
    TTMS_ER_RelationshipMembersKW& Members() { return FMembers; }
    const TTMS_ER_RelationshipMembersKW& Members() const { return FMembers; }
    bool IsReading() const { return FReading; }
    void UpdateArrows();
    void PlaceLinkPoint(TTMS_ER_DiagramBlockKW* ABlock, TTMS_ER_DiagramBlockLinkPointKW* APoint) override;

private:
    friend class TTMS_ER_DiagramFileReaderKW;
    QString FNames[2];
    TTMS_ER_CardinalityTypeKW FCardinality = TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW;
    bool FIdentifying = true;
    bool FReading = false;
    TTMS_ER_RelationshipMembersKW FMembers{this};
};

class TTMS_ER_BindingKW : public TTMS_ER_DiagramLinkKW
{
public:
    TTMS_ER_BindingKW() { TargetArrow.Kind = TTMS_ER_ArrowKindKW::akCircleKW; }
    bool IsRelationship() const override { return false; }
    TTMS_ER_DiagramBlockKW* Source() const { return EndBlock(0); }
    TTMS_ER_ViewKW* View() const;
    void PlaceLinkPoint(TTMS_ER_DiagramBlockKW* ABlock, TTMS_ER_DiagramBlockLinkPointKW* APoint) override;
};

// Blocks of one kind with the diagram's IDs; an ID is never given twice by one list.
class TTMS_ER_BlockListKW
{
public:
    int Add(TTMS_ER_DiagramBlockKW* ABlock);
    void Remove(TTMS_ER_DiagramBlockKW* ABlock);
    int IndexOf(const TTMS_ER_DiagramBlockKW* ABlock) const;
    TTMS_ER_DiagramBlockKW* GetBlockByID(int AID) const;
    int Count() const { return int(FList.size()); }
    TTMS_ER_DiagramBlockKW* Items(int AIndex) const { return FList.at(AIndex); }
    void ClearList() { FList.clear(); }

private:
    int FNextID = 0;
    std::vector<TTMS_ER_DiagramBlockKW*> FList;
};

struct TTMS_ER_MarginsKW
{
    double Left = 5, Top = 5, Right = 5, Bottom = 5;
    bool operator==(const TTMS_ER_MarginsKW&) const = default;
};

struct TTMS_ER_ToolTipOptionsKW
{
    bool Visible = true;
    int ShowInterval = 3000;
    int WaitInterval = 1000;
    QColor StartColor{255, 255, 255};
    QColor EndColor = ColorFromBGR(14408667);
    int DetailCount = 2;
    void SetShowInterval(int AValue) { ShowInterval = qMax(0, AValue); }
    void SetWaitInterval(int AValue) { WaitInterval = qMax(0, AValue); }
    void SetDetailCount(int AValue) { DetailCount = qMax(1, AValue); }
};

// ---------------------------------------------------------------------------------------------------------
// The diagram

// The page settings the print dialog gives a diagram: the printer (an empty name prints into a PDF file),
// its paper and orientation. They serve the diagram's preview and its next print while the diagram lives.
struct TTMS_ER_PageSettingsKW
{
    bool Given = false; // false: the printer's own settings stand
    QString PrinterName;
    QPageLayout Layout;
};

class TTMS_ER_DiagramKW : public QObject
{
    Q_OBJECT
public:
    explicit TTMS_ER_DiagramKW(QObject* AParent = nullptr);
    ~TTMS_ER_DiagramKW() override;

    TTMS_ER_EntityKW* AddEntity(const QString& ANameLogical, const QString& ANamePhysical);
    TTMS_ER_ViewKW* AddView(const QString& ANameLogical, const QString& ANamePhysical);
    TTMS_ER_RelationshipKW* AddRelationship(const QString& ANameLogical, const QString& ANamePhysical,
                                            TTMS_ER_CardinalityTypeKW ACardinality);
    TTMS_ER_BindingKW* AddBinding(TTMS_ER_DiagramBlockKW* ASourceBlock, TTMS_ER_ViewKW* AView);
    // Takes the control off the diagram and frees it (a block's links lose that end).
    void DeleteControl(TTMS_ER_DiagramControlKW* AControl);

    TTMS_ER_EntityKW* GetEntityByID(int AID) const;
    TTMS_ER_ViewKW* GetViewByID(int AID) const;
    int EntityCount() const { return FEntities.Count(); }
    int ViewCount() const { return FViews.Count(); }
    int RelationshipCount() const { return int(FRelationships.size()); }
    int BindingCount() const { return int(FBindings.size()); }
    TTMS_ER_EntityKW* Entities(int AIndex) const;
    TTMS_ER_ViewKW* Views(int AIndex) const;
    TTMS_ER_RelationshipKW* Relationships(int AIndex) const { return FRelationships.at(AIndex); }
    TTMS_ER_BindingKW* Bindings(int AIndex) const { return FBindings.at(AIndex); }
    int IndexOfEntity(const TTMS_ER_DiagramBlockKW* ABlock) const { return FEntities.IndexOf(ABlock); }
    int IndexOfView(const TTMS_ER_DiagramBlockKW* ABlock) const { return FViews.IndexOf(ABlock); }
    // Every control in placing order (bottom to top).
    const std::vector<std::unique_ptr<TTMS_ER_DiagramControlKW>>& Controls() const { return FControls; }
    int BlockCount() const { return EntityCount() + ViewCount(); }

    void Clear();
    void UpdateContent();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { FModified = AValue; }
    // A control's look changed (repaint) or the set of controls or their geometry changed (rebuild).
    void Changed();
    void StructureChanged();

    TTMS_ER_ModelDisplayLevelKW ModelDisplayLevel() const { return FModelDisplayLevel; }
    void SetModelDisplayLevel(TTMS_ER_ModelDisplayLevelKW AValue);
    TTMS_ER_ModelDisplayTypeKW ModelDisplayType() const { return FModelDisplayType; }
    void SetModelDisplayType(TTMS_ER_ModelDisplayTypeKW AValue);
    TTMS_ER_ModelDisplayNotationKW ModelDisplayNotation() const { return FModelDisplayNotation; }
    void SetModelDisplayNotation(TTMS_ER_ModelDisplayNotationKW AValue);
    TTMS_ER_EntityDisplayOptionsKW EntityDisplayOptions() const { return FEntityDisplayOptions; }
    void SetEntityDisplayOptions(TTMS_ER_EntityDisplayOptionsKW AValue);
    TTMS_ER_ViewDisplayOptionsKW ViewDisplayOptions() const { return FViewDisplayOptions; }
    void SetViewDisplayOptions(TTMS_ER_ViewDisplayOptionsKW AValue);
    TTMS_ER_KeyDisplayOptionsKW KeyDisplayOptions() const { return FKeyDisplayOptions; }
    void SetKeyDisplayOptions(TTMS_ER_KeyDisplayOptionsKW AValue);
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& AValue);
    bool AutoSizeByTextLength() const { return FAutoSizeByTextLength; }
    // A new value lays the diagram out again.
    void SetAutoSizeByTextLength(bool AValue);
    int MaxBlockAutoWidth() const { return FMaxBlockAutoWidth; }
    void SetMaxBlockAutoWidth(int AValue) { FMaxBlockAutoWidth = AValue; }
    bool IgnoreTableTypes() const { return FIgnoreTableTypes; }
    void SetIgnoreTableTypes(bool AValue) { FIgnoreTableTypes = AValue; }
    bool AllowCopyToClipboard() const { return FAllowCopyToClipboard; }
    void SetAllowCopyToClipboard(bool AValue) { FAllowCopyToClipboard = AValue; }
    int ShotTime() const { return FShotTime; }
    void SetShotTime(int AValue) { FShotTime = AValue; }
    int PrintZoom() const { return FPrintZoom; }
    void SetPrintZoom(int AValue) { FPrintZoom = qBound(1, AValue, 1000); }
    TTMS_ER_MarginsKW& PrintMargins() { return FPrintMargins; }
    const TTMS_ER_MarginsKW& PrintMargins() const { return FPrintMargins; }
    const TTMS_ER_PageSettingsKW& PageSettings() const { return FPageSettings; }
    void SetPageSettings(const TTMS_ER_PageSettingsKW& AValue) { FPageSettings = AValue; }
    bool ShowRulers() const { return FShowRulers; }
    void SetShowRulers(bool AValue);
    TTMS_ER_ToolTipOptionsKW& ToolTipOptions() { return FToolTipOptions; }

    TTMS_ER_DiagramAspectListKW& Aspects() { return FAspects; }
    const TTMS_ER_DiagramAspectListKW& Aspects() const { return FAspects; }
    TTMS_ER_DiagramAspectBaseKW& DefaultEntityAspect() { return FDefaultAspects[0]; }
    TTMS_ER_DiagramAspectBaseKW& DefaultViewAspect() { return FDefaultAspects[1]; }
    const TTMS_ER_DiagramAspectBaseKW& DefaultEntityAspect() const { return FDefaultAspects[0]; }
    const TTMS_ER_DiagramAspectBaseKW& DefaultViewAspect() const { return FDefaultAspects[1]; }

    // The font blocks are drawn and measured with (at zoom 100).
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& AFont);
    // Height of one attribute row (the key icon's height) and of the caption band.
    static constexpr double RowHeight() { return 16; }
    static constexpr double HeaderHeight() { return 1.25 * RowHeight(); }

    TTMS_ER_GetCombinedNameEventKW OnGetCombinedEntityName;
    TTMS_ER_GetCombinedNameEventKW OnGetCombinedAttributeName;
    QString CombinedName(const QString& ALogical, const QString& APhysical, bool AForAttribute) const;

    // Sizes the visible blocks and places them (columns, or a star around AStarBlock / the level-0 blocks).
    void AutoLayout(TTMS_ER_DiagramBlockKW* AStarBlock = nullptr);
    // Replaces the content by the tables, columns and relationships of a CSV model exchange file.
    void Import(const QString& AFileName);
    void ImportFromText(const QString& AText);
    // The diagram file (".dgr"): text; a failed load leaves the diagram as it was.
    void SaveToFile(const QString& AFileName) const;
    QString SaveToText() const;
    void LoadFromFile(const QString& AFileName);
    void LoadFromText(const QString& AText);

    void RestoreERDisplaySettingsToRegistry(const QString& ARegKeyName);
    void SaveERDisplaySettingsToRegistry(const QString& ARegKeyName) const;

    // Hiding selected controls with undo.
    void HideSelected();
    void UndoHide(int ACount);
    int HideUndoCount() const { return int(FRollbackStack.size()); }
    bool HasSelection() const;
    bool HasSelectedBlock() const;
    void ClearSelection();
    // The lines can be moved only while no block is selected.
    void EndUpdateSel();

    // Rectangle of the visible controls from (0, 0) to the largest right and bottom edge; empty without.
    QRectF ModelRect() const;
    QRectF SelectionRect() const;
    // The block at APos, else the nearest link within 5 units (ASkipLinks: blocks only).
    TTMS_ER_DiagramControlKW* DControlAtPos(QPointF APos, bool ASkipLinks = false) const;

signals:
    void ContentChanged();    // the set of controls or their geometry changed
    void AppearanceChanged(); // repaint
    void DisplaySettingsChanged();

private:
    friend class TTMS_ER_DiagramBlockKW;
    friend class TTMS_ER_DiagramLinkKW;
    friend class TTMS_ER_DiagramFileReaderKW;
    friend class TTMS_ER_DiagramImporterKW;
    void PlaceControl(std::unique_ptr<TTMS_ER_DiagramControlKW> AControl);
    void RemoveFromLists(TTMS_ER_DiagramControlKW* AControl);
    void ResetViewDefaults();
    // A display setting that only changes the drawing: store, mark modified, tell and repaint.
    template <class T> void SetDisplayValue(T& AField, const T& AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        FModified = true;
        emit DisplaySettingsChanged();
        Changed();
    }
    // Moves every control, list and display setting of ASource into this diagram (blocks get new IDs).
    void TakeContentFrom(TTMS_ER_DiagramKW& ASource);

    std::vector<std::unique_ptr<TTMS_ER_DiagramControlKW>> FControls;
    TTMS_ER_BlockListKW FEntities, FViews;
    std::vector<TTMS_ER_RelationshipKW*> FRelationships;
    std::vector<TTMS_ER_BindingKW*> FBindings;
    std::vector<std::vector<TTMS_ER_DiagramControlKW*>> FRollbackStack;

    bool FAllowCopyToClipboard = true;
    TTMS_ER_ModelDisplayLevelKW FModelDisplayLevel = TTMS_ER_ModelDisplayLevelKW::modDispLev_AttributesKW;
    TTMS_ER_ModelDisplayTypeKW FModelDisplayType = TTMS_ER_ModelDisplayTypeKW::modDispType_LogicalKW;
    TTMS_ER_ModelDisplayNotationKW FModelDisplayNotation =
        TTMS_ER_ModelDisplayNotationKW::modDispNotation_EngineeringKW;
    TTMS_ER_EntityDisplayOptionsKW FEntityDisplayOptions;
    TTMS_ER_ViewDisplayOptionsKW FViewDisplayOptions;
    TTMS_ER_KeyDisplayOptionsKW FKeyDisplayOptions;
    QString FTitle;
    int FShotTime = 250;
    int FPrintZoom = 100;
    TTMS_ER_MarginsKW FPrintMargins;
    TTMS_ER_PageSettingsKW FPageSettings;
    bool FCanMoveLines = true;
    bool FAutoSizeByTextLength = true;
    int FMaxBlockAutoWidth = 200;
    bool FIgnoreTableTypes = false;
    bool FShowRulers = true;
    TTMS_ER_ToolTipOptionsKW FToolTipOptions;
    TTMS_ER_DiagramAspectListKW FAspects;
    TTMS_ER_DiagramAspectBaseKW FDefaultAspects[2];
    QFont FFont;
    int FUpdateCount = 0;
    bool FPendingStructure = false, FPendingAppearance = false;
    bool FModified = false;
};
