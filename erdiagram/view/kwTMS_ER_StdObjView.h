#pragma once
// The ER diagram on screen: a graphics scene with our own block, link and link-point items, the view
// that zooms, pans, hides, fits and shows the relationship tooltip, the mouse tools other controls plug in,
// and the context menu.
#include "kwTMS_ER_StdObj.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QMenu;
class TTMS_ER_DiagramViewKW;

// ---------------------------------------------------------------------------------------------------------
// Items

class TTMS_ER_BlockSizeGripKW;

class TTMS_ER_BlockItemKW : public QGraphicsItem
{
public:
    TTMS_ER_BlockItemKW(TTMS_ER_DiagramViewKW* AView, TTMS_ER_DiagramBlockKW* ABlock);
    TTMS_ER_DiagramBlockKW* Block() const { return FBlock; }
    TTMS_ER_DiagramViewKW* View() const { return FView; }
    TTMS_ER_BlockSizeGripKW* SizeGrip() const { return FGrip; }
    // The block's size changed: new bounds, the grip at the new corner.
    void SizeChanged();
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    QVariant itemChange(GraphicsItemChange AChange, const QVariant& AValue) override;

private:
    TTMS_ER_DiagramViewKW* FView;
    TTMS_ER_DiagramBlockKW* FBlock;
    TTMS_ER_BlockSizeGripKW* FGrip;
};

// The size handle at the lower right corner of a selected block: dragging it resizes the block, which then
// keeps the height the user gave it instead of the height of its rows.
class TTMS_ER_BlockSizeGripKW : public QGraphicsItem
{
public:
    static constexpr double MinWidth = 40, MinHeight = 20;
    explicit TTMS_ER_BlockSizeGripKW(TTMS_ER_BlockItemKW* ABlockItem);
    void Reposition();
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;

private:
    TTMS_ER_BlockItemKW* FBlockItem;
};

class TTMS_ER_LinkItemKW : public QGraphicsItem
{
public:
    TTMS_ER_LinkItemKW(TTMS_ER_DiagramViewKW* AView, TTMS_ER_DiagramLinkKW* ALink);
    TTMS_ER_DiagramLinkKW* Link() const { return FLink; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;
    // The route changed: new bounds and handles.
    void RouteChanged();

    TTMS_ER_DiagramViewKW* View() const { return FView; }

protected:
    QVariant itemChange(GraphicsItemChange AChange, const QVariant& AValue) override;
    // A selected line that may move is dragged as a whole.
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;

private:
    void UpdateHandles();
    TTMS_ER_DiagramViewKW* FView;
    TTMS_ER_DiagramLinkKW* FLink;
    QRectF FBounds;
    bool FMoving = false;
    QPointF FLast;
};

// The handles of a selected link: one in the middle of every inner segment (dragging it moves the segment
// across) and one at each end (dragging it slides the end along its block side, or over to the opposite
// side past the block's centre).
class TTMS_ER_LinkPointItemKW : public QGraphicsItem
{
public:
    enum class TKind { hkSegment, hkStart, hkEnd };
    TTMS_ER_LinkPointItemKW(TTMS_ER_LinkItemKW* ALinkItem, TKind AKind, int ASegment);
    TKind Kind() const { return FKind; }
    int Segment() const { return FSegment; }
    // Back to its place on the current route.
    void Reposition();
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;

private:
    TTMS_ER_LinkItemKW* FLinkItem;
    TKind FKind;
    int FSegment;
    QPointF FLast;
    bool FVertical = false;
};

// ---------------------------------------------------------------------------------------------------------
// Tools: a tool takes the view's mouse and keys while active; Escape drops it.

class TTMS_ER_DiagramToolBaseKW
{
public:
    virtual ~TTMS_ER_DiagramToolBaseKW() = default;
    virtual Qt::CursorShape GetCursor() const { return Qt::ArrowCursor; }
    // Return true when handled (the view then does nothing more).
    virtual bool MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, QPoint APos);
    virtual bool MouseMove(Qt::KeyboardModifiers AShift, QPoint APos);
    virtual bool MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, QPoint APos);
    virtual void KeyDown(int AKey, Qt::KeyboardModifiers AShift);
    virtual void KeyUp(int AKey, Qt::KeyboardModifiers AShift);
    virtual void Execute() {}
    virtual void Cancel() {}
    void UpdateCursor();
    TTMS_ER_DiagramViewKW* View() const { return FView; }
    bool IsDown() const { return FIsDown; }

private:
    friend class TTMS_ER_DiagramViewKW;
    TTMS_ER_DiagramViewKW* FView = nullptr;
    bool FIsDown = false;
};

// ---------------------------------------------------------------------------------------------------------
// Relationship tooltip

struct TTMS_ER_ToolTipParamsKW
{
    QString Caption, ParentTitle, ChildTitle, DetailTitle;
    QStringList ParentDetails, ChildDetails;
    bool operator==(const TTMS_ER_ToolTipParamsKW&) const = default;
};
// The tooltip content of a link; false when an end has no block.
bool BuildToolTipParams(const TTMS_ER_DiagramLinkKW& ALink, TTMS_ER_ToolTipParamsKW& AParams);

class TTMS_ER_ToolTipKW : public QWidget
{
    Q_OBJECT
public:
    explicit TTMS_ER_ToolTipKW(QWidget* AParent);
    TTMS_ER_ToolTipOptionsKW Options;
    // Shows the parameters at the global point after the wait interval (at once when already showing).
    void ShowTip(QPoint AGlobal, const TTMS_ER_ToolTipParamsKW& AParams);
    void HideTip();
    bool Active() const { return FActive; }
    bool Maximized() const { return FMaximized; }
    bool CanMaximize() const { return FCanMaximize; }
    const TTMS_ER_ToolTipParamsKW& Params() const { return FParams; }
    QRect MoreRect() const { return FMoreRect; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    void Appear();
    int VisibleRows() const;
    TTMS_ER_ToolTipParamsKW FParams;
    QPoint FPoint;
    QTimer FTimerOn, FTimerOff;
    bool FActive = false, FMaximized = false, FCanMaximize = false, FOverMore = false;
    QRect FMoreRect;
};

// ---------------------------------------------------------------------------------------------------------
// The view

// A ruler along the top or the left of the diagram view, in centimetres of the diagram at its zoom.
class TTMS_ER_RulerKW : public QWidget
{
public:
    TTMS_ER_RulerKW(TTMS_ER_DiagramViewKW* AView, Qt::Orientation AOrientation);
    // Thickness of a ruler in pixels.
    static int RulerSize();
    // Diagram units per centimetre (diagram units are screen pixels at zoom 100).
    double UnitsPerCm() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TTMS_ER_DiagramViewKW* FView;
    Qt::Orientation FOrientation;
};

class TTMS_ER_DiagramViewKW : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TTMS_ER_DiagramViewKW(TTMS_ER_DiagramKW* ADiagram, QWidget* AParent = nullptr);
    ~TTMS_ER_DiagramViewKW() override;

    TTMS_ER_DiagramKW* Diagram() const { return FDiagram; }
    // Zoom in percent, 10..1000.
    double Zoom() const { return FZoom; }
    void SetZoom(double APercent);
    void FitModel();
    void FitSelection();
    void FitRect(const QRectF& ARect);
    // The visible part of the diagram in diagram units.
    QRectF VisibleRect() const;

    TTMS_ER_DiagramToolBaseKW* Tool() const { return FTool; }
    void SetTool(TTMS_ER_DiagramToolBaseKW* ATool);

    // The diagram's actions (one per registered action class), in registration order.
    QList<QAction*>& InternalActionList() { return FActions; }
    // Called with the print preview window before it shows (the window that holds the view names it).
    std::function<void(QWidget& APreview)> OnBeforeShowPreview;
    QAction* FindAction(const QString& AClassName) const;

    // The context menu for the block (nil: none); AEnableAll enables every item.
    QMenu* BuildPopupMenu(TTMS_ER_DiagramBlockKW* ABlock, bool AEnableAll);
    TTMS_ER_ToolTipKW* ToolTip() const { return FToolTip; }
    void ShowLinkToolTip(TTMS_ER_DiagramLinkKW* ALink, QPoint AGlobal);
    void HideToolTip();
    // Copies the visible part to the clipboard as PNG and SVG.
    void CopyVisibleToClipboard();

    // Called by block items when a block moved: links follow.
    void BlockMoved(TTMS_ER_DiagramBlockKW* ABlock);
    // A link's route changed outside a block move (its handles are rebuilt after the current event).
    void LinkRouteChanged(const TTMS_ER_DiagramLinkKW* ALink, bool ADeferred);
    void SelectionFromScene();
    bool Rebuilding() const { return FRebuilding || !FDiagram; }
    // The rulers follow the diagram's "show rulers" setting; [0] top, [1] left.
    TTMS_ER_RulerKW* Ruler(int AIndex) const { return FRulers[AIndex]; }
    void UpdateRulers();
    // The whole diagram at its zoom, so a window opens showing all of it where the screen has room (the
    // window's area bounds it); never less than a comfortable drawing area.
    QSize sizeHint() const override;
    // What an empty diagram says in the middle of the view.
    static QString EmptyDiagramHint();
    // The colour themes the visible blocks are drawn in, in the order of the diagram's list: the legend in
    // the view's upper right corner names them beside their colours (none without aspects).
    static std::vector<const TTMS_ER_DiagramAspectKW*> LegendAspects(const TTMS_ER_DiagramKW& ADiagram);

signals:
    void ZoomChanged(int APercent);
    void ToolChanged();

protected:
    void drawBackground(QPainter* APainter, const QRectF& ARect) override;
    // An empty diagram says how to fill it.
    void drawForeground(QPainter* APainter, const QRectF& ARect) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Rebuild();
    void UpdateSceneRect();
    TTMS_ER_DiagramKW* FDiagram;
    QGraphicsScene* FScene;
    std::map<const TTMS_ER_DiagramLinkKW*, TTMS_ER_LinkItemKW*> FLinkItems;
    std::map<const TTMS_ER_DiagramBlockKW*, TTMS_ER_BlockItemKW*> FBlockItems;
    double FZoom = 100;
    TTMS_ER_DiagramToolBaseKW* FTool = nullptr;
    QList<QAction*> FActions;
    QMenu* FPopupMenu = nullptr;
    TTMS_ER_ToolTipKW* FToolTip;
    TTMS_ER_DiagramLinkKW* FCoveredLink = nullptr;
    bool FPanning = false;
    QPoint FPanStart;
    bool FRebuilding = false;
    TTMS_ER_RulerKW* FRulers[2] = {nullptr, nullptr};
    QWidget* FLegend = nullptr; // the colour themes in use, over the upper right corner
    void UpdateLegend();
};
