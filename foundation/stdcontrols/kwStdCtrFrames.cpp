/*
 * Gives a panel, a group box and a radio group a flat coloured frame, painted by the widgets
 * themselves, with its room reserved through the contents margins. The shared base keeps colours
 * and frame width; a setter that changes the frame calls FrameChanged, where each kind of control
 * recomputes its margins and repaints. The group box also has to win its margins back whenever
 * QGroupBox resets them, and the radio group places its buttons by hand in the area left over. Two
 * flags, FApplyingMargins and FUpdating, keep the controls from reacting to changes they make
 * themselves.
 */
#include "stdcontrols/kwStdCtrFrames.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// Strips Width wide along the given sides of Area, top, right, bottom, left.
void FillFrame(QPainter& p, const QRect& area, int width, TBevelEdgesKW edges, const QColor& color)
{
    // Just the size of the area counts: strips are placed from 0,0, so callers pass the widget's
    // own rect(). At a width of 100 and a strip of 3, the right strip starts at 97.
    const int w = area.width();
    const int h = area.height();
    if (edges.Contains(TBevelEdgeKW::beTop))
        p.fillRect(0, 0, w, width, color);
    if (edges.Contains(TBevelEdgeKW::beRight))
        p.fillRect(w - width, 0, width, h, color);
    if (edges.Contains(TBevelEdgeKW::beBottom))
        p.fillRect(0, h - width, w, width, color);
    if (edges.Contains(TBevelEdgeKW::beLeft))
        p.fillRect(0, 0, width, h, color);
}

// Tells whether the value really changed, which lets the setters skip a new layout and repaint
// when the same value is assigned again.
template <typename T> bool Assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// Touches the palette of AControl at once, so the QWidget part of the derived object has to be
// constructed before this base.
TFramedControlKW::TFramedControlKW(QWidget& AControl) : FControl(AControl)
{
    ApplyBackground();
}

void TFramedControlKW::SetColor(TColor Value)
{
    if (Assign(FColor, Value))
        ApplyBackground();
}

void TFramedControlKW::SetParentBackground(bool Value)
{
    if (Assign(FParentBackground, Value))
        ApplyBackground();
}

void TFramedControlKW::SetFrameColor(TColor Value)
{
    if (Assign(FFrameColor, Value))
        FrameChanged();
}

void TFramedControlKW::SetFrameWidth(int Value)
{
    if (Assign(FFrameWidth, Value))
        FrameChanged();
}

void TFramedControlKW::ApplyBackground()
{
    QPalette pal = FControl.palette();
    pal.setColor(QPalette::Window, ToQColor(FColor));
    FControl.setPalette(pal);
    // With the parent's background wanted, Qt does not fill the widget and the parent shows
    // through. The colour stays in the palette for when that is switched off.
    FControl.setAutoFillBackground(!FParentBackground);
}

// --- panel ---

TPanelKW::TPanelKW(QWidget* parent) : QWidget(parent), TFramedControlKW(static_cast<QWidget&>(*this)) {}

void TPanelKW::SetBevelEdges(TBevelEdgesKW Value)
{
    if (Assign(FBevelEdges, Value))
        FrameChanged();
}

void TPanelKW::SetBorderWidth(int Value)
{
    if (Assign(FBorderWidth, Value))
        FrameChanged();
}

void TPanelKW::FrameChanged()
{
    // A border at least as wide as the frame already keeps the children off it.
    const bool frameRules = FBorderWidth < FrameWidth();
    // Each side gets the larger need, not the sum: border 2 and frame 5 on the top edge alone give
    // a top margin of 5 and 2 elsewhere; border 6 with the same frame gives 6 all round.
    const auto side = [&](TBevelEdgeKW e) {
        return frameRules && FBevelEdges.Contains(e) ? FrameWidth() : FBorderWidth;
    };
    setContentsMargins(side(TBevelEdgeKW::beLeft), side(TBevelEdgeKW::beTop), side(TBevelEdgeKW::beRight),
                       side(TBevelEdgeKW::beBottom));
    update();
}

void TPanelKW::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (FrameWidth() == 0)
        return;
    QPainter p(this);
    FillFrame(p, rect(), FrameWidth(), FBevelEdges, ToQColor(FrameColor()));
}

// --- group box and radio group ---

TCustomFramedGroupKW::TCustomFramedGroupKW(QWidget* parent)
    : QGroupBox(parent), TFramedControlKW(static_cast<QWidget&>(*this)), FCaptionFont(font()),
      FStyleMargins(contentsMargins())
{
    // The caption font is a copy of the widget's font taken now, so later changes of the widget's
    // font do not reach it. The margins saved beside it are still the style's own, as no frame has
    // been applied yet.
    FCaptionFont.setFamily(QStringLiteral("Tahoma"));
}

void TCustomFramedGroupKW::SetCaption(const QString& Value)
{
    setTitle(Value);
    // The band height depends on whether there is a title, so the margins are set again even if Qt
    // left them alone.
    FrameChanged();
}

void TCustomFramedGroupKW::SetCaptionFont(const QFont& Value)
{
    FCaptionFont = Value;
    FrameChanged();
}

void TCustomFramedGroupKW::SetCaptionFontColor(TColor Value)
{
    if (Assign(FCaptionFontColor, Value))
        update();
}

// Without a title the band shrinks to the frame width, so the top looks like the other sides. With
// one, it is the caption font's height plus CaptionBorder above and below, whatever the frame
// width.
int TCustomFramedGroupKW::TitleBandHeight() const
{
    if (title().isEmpty())
        return FrameWidth();
    return QFontMetrics(FCaptionFont).height() + 2 * CaptionBorder;
}

QSize TCustomFramedGroupKW::minimumSizeHint() const
{
    // QGroupBox measures the title in the widget's font, but a framed caption is drawn in
    // FCaptionFont, so the width is raised to fit that text.
    QSize hint = QGroupBox::minimumSizeHint();
    if (FrameWidth() > 0 && !title().isEmpty())
        hint.setWidth(
            std::max(hint.width(), QFontMetrics(FCaptionFont).horizontalAdvance(title()) + 2 * CaptionBorder));
    return hint;
}

void TCustomFramedGroupKW::FrameChanged()
{
    updateGeometry();
    {
        // setContentsMargins sends ContentsRectChange before it returns. Without the flag, event()
        // would save the frame's margins as the style's and call back into this method.
        const QScopedValueRollback<bool> own(FApplyingMargins, true);
        if (FrameWidth() > 0)
            setContentsMargins(FrameWidth(), TitleBandHeight(), FrameWidth(), FrameWidth());
        else
            setContentsMargins(FStyleMargins);
    }
    update();
}

bool TCustomFramedGroupKW::event(QEvent* event)
{
    const bool handled = QGroupBox::event(event);
    // The group box sets the style's margins again on a title, font or style change; remember them for a
    // frame width of 0 and put the frame's back.
    if (event->type() == QEvent::ContentsRectChange && !FApplyingMargins) {
        FStyleMargins = contentsMargins();
        FrameChanged();
    }
    return handled;
}

// A framed group draws nothing of the style's group box. The title band doubles as the top strip,
// which is why beTop is missing from the edges below.
void TCustomFramedGroupKW::paintEvent(QPaintEvent* event)
{
    if (FrameWidth() == 0) {
        QGroupBox::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QColor frame = ToQColor(FrameColor());
    p.fillRect(0, 0, width(), TitleBandHeight(), frame);
    FillFrame(p, rect(), FrameWidth(), {TBevelEdgeKW::beRight, TBevelEdgeKW::beBottom, TBevelEdgeKW::beLeft}, frame);
    if (title().isEmpty())
        return;
    p.setFont(FCaptionFont);
    p.setPen(ToQColor(FCaptionFontColor));
    const QRect text(CaptionBorder, CaptionBorder, width() - 2 * CaptionBorder, QFontMetrics(FCaptionFont).height());
    // Qt::AlignLeft follows the reading order, so a right-to-left caption starts at the right.
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}

TRadioGroupKW::TRadioGroupKW(QWidget* parent) : TCustomFramedGroupKW(parent) {}

TRadioGroupKW::~TRadioGroupKW() = default;

void TRadioGroupKW::SetItems(const QStringList& Value)
{
    // Held for the whole rebuild so that checking a button here does not come back as a user's
    // choice; OnClick does not fire from this method.
    const QScopedValueRollback<bool> updating(FUpdating, true);
    FButtons.clear();
    FItems = Value;
    for (int i = 0; i < FItems.size(); ++i) {
        auto button = std::make_unique<QRadioButton>(FItems.at(i), this);
        // The signal also comes from the button being switched off, hence the test of "on". The
        // captured index stays right because the buttons are always rebuilt together.
        QObject::connect(button.get(), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !FUpdating)
                SetItemIndex(i);
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        FButtons.push_back(std::move(button));
    }
    // Keeps the choice where it can: index 4 becomes 2 when three items remain, and -1 when none
    // do.
    FItemIndex = std::min(FItemIndex, static_cast<int>(FItems.size()) - 1);
    CheckItemIndex();
    ArrangeButtons();
    updateGeometry();
}

void TRadioGroupKW::SetItemIndex(int Value)
{
    // Without buttons both bounds are -1, so an index set before the items is lost: call SetItems
    // first.
    Value = std::clamp(Value, -1, static_cast<int>(FButtons.size()) - 1);
    if (Value == FItemIndex)
        return;
    FItemIndex = Value;
    {
        const QScopedValueRollback<bool> updating(FUpdating, true);
        CheckItemIndex();
    }
    // Fires for a change made by code as well as for a click, but not when the choice is cleared.
    // FUpdating is already restored, so the handler may set another index.
    if (FItemIndex >= 0 && OnClick)
        OnClick(*this);
}

// Both callers hold FUpdating, since setChecked emits toggled, which would otherwise lead back to
// SetItemIndex.
void TRadioGroupKW::CheckItemIndex()
{
    if (FItemIndex >= 0) {
        FButtons.at(static_cast<size_t>(FItemIndex))->setChecked(true);
        return;
    }
    // A checked button of an exclusive set cannot simply be unchecked.
    for (const auto& b : FButtons) {
        if (b->isChecked()) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
}

void TRadioGroupKW::SetColumns(int Value)
{
    // The lower bound of 1 matters beyond looks: the column count is a divisor in ArrangeButtons
    // and sizeHint.
    if (Assign(FColumns, std::clamp(Value, 1, MaxColumns))) {
        ArrangeButtons();
        updateGeometry();
    }
}

void TRadioGroupKW::resizeEvent(QResizeEvent* event)
{
    TCustomFramedGroupKW::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroupKW::changeEvent(QEvent* event)
{
    TCustomFramedGroupKW::changeEvent(event);
    // A new direction mirrors the columns. A font or style change alters the size the buttons ask
    // for, so the parent layout is told.
    if (event->type() == QEvent::LayoutDirectionChange)
        ArrangeButtons();
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

QRect TRadioGroupKW::ButtonArea(const QSize& ASize) const
{
    // With a frame the buttons keep 4 pixels from its left side and start below the title band.
    const int fw = FrameWidth();
    // A 200 by 100 group with frame 2 and a title band of 20 leaves 192 by 78 at 6,20.
    if (fw > 0)
        return QRect(fw + 4, TitleBandHeight(), ASize.width() - 2 * fw - 4, ASize.height() - TitleBandHeight() - fw);
    return QRect(QPoint(), ASize).marginsRemoved(contentsMargins());
}

QSize TRadioGroupKW::sizeHint() const
{
    const QSize outer = ButtonArea(QSize(0, 0)).size(); // the negative of what frame and margins take
    QSize button;
    for (const auto& b : FButtons)
        button = button.expandedTo(b->sizeHint());
    const int count = static_cast<int>(FButtons.size());
    const int rows = count == 0 ? 0 : (count + FColumns - 1) / FColumns;
    constexpr int ColumnGap = 8;
    const int width = count == 0 ? 0 : FColumns * button.width() + (FColumns - 1) * ColumnGap;
    // Subtracting the negative size adds the surroundings: five 60 by 20 buttons in two columns
    // need three rows, 128 by 60, and with 8 by 22 taken by frame and band the hint is 136 by 82.
    const QSize hint(width - outer.width(), rows * button.height() - outer.height());
    return hint.expandedTo(TCustomFramedGroupKW::minimumSizeHint());
}

void TRadioGroupKW::FrameChanged()
{
    // The base goes first because ButtonArea reads the new margins when there is no frame.
    TCustomFramedGroupKW::FrameChanged();
    ArrangeButtons();
}

void TRadioGroupKW::ArrangeButtons()
{
    // Also keeps rows from being 0 in the division below.
    if (FButtons.empty())
        return;
    const int count = static_cast<int>(FButtons.size());
    const int rows = (count + FColumns - 1) / FColumns;
    const QRect area = ButtonArea(size());
    const int colWidth = area.width() / FColumns;
    const int rowHeight = area.height() / rows;
    for (int i = 0; i < count; ++i) {
        // Items run down a column before the next one starts: five items in two columns put 0 to 2
        // in the first and 3 and 4 in the second.
        int left = (i / rows) * colWidth + area.left();
        // Mirrors the column within the whole widget: at width 200, a column of 96 at 6 moves to
        // 98.
        if (layoutDirection() == Qt::RightToLeft)
            left = width() - left - colWidth;
        FButtons.at(static_cast<size_t>(i))
            ->setGeometry(left, (i % rows) * rowHeight + area.top(), colWidth, rowHeight);
    }
}
