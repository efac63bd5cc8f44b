#pragma once
// The framework's containers: instead of the style's 3-D border they draw a coloured frame of a chosen
// width and keep their children inside it (the frame sets the contents margins, so a layout of the
// container never covers it). Also the abstract base of the meta-driven field control.
#include "Colors.h"
#include "utils/kwEnumSet.h"

#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QRadioButton;

enum class TBevelEdgeKW { beLeft, beTop, beRight, beBottom };
using TBevelEdgesKW = TEnumSetKW<TBevelEdgeKW>;

// Frame and background shared by the containers. With ParentBackground off the control fills itself with
// Color, otherwise its parent shows through; a new frame colour or width reaches FrameChanged.
class TFramedControlKW
{
public:
    explicit TFramedControlKW(QWidget& AControl);
    virtual ~TFramedControlKW() = default;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value);
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value);
    int FrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(int Value);

protected:
    // Re-lays out and repaints for the current frame.
    virtual void FrameChanged() = 0;

private:
    void ApplyBackground();

    QWidget& FControl;
    TColor FColor = clBtnFace;
    bool FParentBackground = false;
    TColor FFrameColor = clMedGray;
    int FFrameWidth = 0;
};

class TPanelKW : public QWidget, public TFramedControlKW
{
public:
    explicit TPanelKW(QWidget* parent = nullptr);

    // The sides that carry the frame; all four by default.
    TBevelEdgesKW BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdgesKW Value);
    // Space kept free inside every side; a frame wider than it takes over on its sides.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);

    // The area children may use (the contents rectangle).
    QRect GetActualClientRect() const { return contentsRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void FrameChanged() override;

private:
    TBevelEdgesKW FBevelEdges{TBevelEdgeKW::beLeft, TBevelEdgeKW::beTop, TBevelEdgeKW::beRight, TBevelEdgeKW::beBottom};
    int FBorderWidth = 0;
};

// Group box and radio group: with a frame, the caption sits in a title band filled with the frame colour
// and drawn in its own caption font; without one the style draws the box.
class TCustomFramedGroupKW : public QGroupBox, public TFramedControlKW
{
public:
    static constexpr int CaptionBorder = 4;

    explicit TCustomFramedGroupKW(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& Value);
    QFont CaptionFont() const { return FCaptionFont; }
    void SetCaptionFont(const QFont& Value);
    TColor CaptionFontColor() const { return FCaptionFontColor; }
    void SetCaptionFontColor(TColor Value);

    // Height of the title band: the caption's text height plus twice the caption border, or the frame
    // width when there is no caption.
    int TitleBandHeight() const;
    // The area children may use.
    QRect GetActualClientRect() const { return contentsRect(); }

    // With a frame, also wide enough for the caption in its own font.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return QGroupBox::sizeHint().expandedTo(minimumSizeHint()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // Also when the caption or its font changed.
    void FrameChanged() override;

private:
    QFont FCaptionFont;
    TColor FCaptionFontColor = clWhite;
    QMargins FStyleMargins; // the group box's own, used without a frame
    bool FApplyingMargins = false;
};

class TGroupBoxKW : public TCustomFramedGroupKW
{
public:
    using TCustomFramedGroupKW::TCustomFramedGroupKW;
};

// One radio button per item, filling the first column top-down, then the next.
class TRadioGroupKW : public TCustomFramedGroupKW
{
public:
    static constexpr int MaxColumns = 16;

    explicit TRadioGroupKW(QWidget* parent = nullptr);
    ~TRadioGroupKW() override;

    // Fires whenever ItemIndex moves to a button, by the user or by code.
    std::function<void(TRadioGroupKW& Sender)> OnClick;

    QStringList Items() const { return FItems; }
    // New items recreate the buttons; an index beyond the new items moves to the last one.
    void SetItems(const QStringList& Value);
    // -1: no button checked. A value out of range is clamped to -1 .. last item.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    // 1 .. MaxColumns.
    int Columns() const { return FColumns; }
    void SetColumns(int Value);

    QRadioButton* Button(int Index) const { return FButtons.at(static_cast<size_t>(Index)).get(); }

    // Every button at its own size hint in its column, inside the frame or the style's margins.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void FrameChanged() override;

private:
    void CheckItemIndex();
    void ArrangeButtons();
    // The rectangle the buttons share, for a group of the given size.
    QRect ButtonArea(const QSize& ASize) const;

    QStringList FItems;
    std::vector<std::unique_ptr<QRadioButton>> FButtons; // children of the group
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

// Base of the meta-driven field control of the data-aware kit, which implements in-grid editing,
// lookup drop-downs and taking over a record from an assist list.
class TCustomEditorBaseKW : public QWidget
{
public:
    using QWidget::QWidget;
    virtual void ShowGridEditor(QAbstractItemView* AGrid, QChar& AKey) = 0;
    virtual bool HideGridEditor() = 0;
    virtual void DropDown() = 0;
    virtual void TransferAssistRecord() = 0;
};
