/*
 * Draws and operates a three-state check box, opens popup menus through a replaceable runner and
 * tidies menu separators. A mouse click or Space runs Click, which toggles the state and then
 * calls OnClick, while the caption's shortcut goes straight to Toggle. The glyph images sit in one
 * array for the process, but each box keeps its own count of images per glyph, and painting needs
 * both to agree. The menu button and other controls open their menus with S_PopupMenu, so an
 * installed runner sees those calls as well.
 */
#include "stdcontrols/kwStdCtrButtons.h"

#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <array>

namespace {

// A function-local static is built on first use, so the runner can be installed or asked for
// during static initialisation too. An empty function stands for QMenu::exec.
TPopupMenuRunnerKW& PopupMenuRunner()
{
    static TPopupMenuRunnerKW runner;
    return runner;
}

// These values index SharedGlyphs. Their order differs from TCheckBoxState, where unchecked comes
// first, so a state must be mapped and not cast.
enum TGlyphIndex { giChecked, giUnchecked, giGrayed };

// The glyphs every check box of the process shows.
std::array<QImage, 3>& SharedGlyphs()
{
    // The images are null until LoadGlyphs or a glyph setter fills them; the constructor of a
    // check box does so before anything measures or paints them.
    static std::array<QImage, 3> glyphs;
    return glyphs;
}

const QRgb cOlive = qRgb(128, 128, 0);

// A 13 x 13 box on olive: a sunken double frame for the 3-D look, a single grey line for the flat one.
QImage BuiltInGlyph(TGlyphIndex AIndex, bool A3D)
{
    QImage img(13, 13, QImage::Format_RGB32);
    img.fill(cOlive);
    QPainter p(&img);
    const QColor face = AIndex == giGrayed ? QColor(192, 192, 192) : QColor(Qt::white);
    if (A3D) {
        // Each fill leaves a one-pixel L of the one before: white and light grey at the right and
        // bottom, dark grey and black at the left and top, then a 9 x 9 face starting at (2, 2).
        p.fillRect(0, 0, 13, 13, QColor(Qt::white));
        p.fillRect(0, 0, 12, 12, QColor(128, 128, 128));
        p.fillRect(1, 1, 11, 11, QColor(192, 192, 192));
        p.fillRect(1, 1, 10, 10, QColor(Qt::black));
        p.fillRect(2, 2, 9, 9, face);
    } else {
        p.fillRect(0, 0, 13, 13, QColor(128, 128, 128));
        p.fillRect(1, 1, 11, 11, face);
    }
    if (AIndex != giUnchecked) {
        p.setPen(QPen(AIndex == giGrayed ? QColor(128, 128, 128) : QColor(Qt::black), 2));
        p.drawPolyline(QPolygon({QPoint(3, 6), QPoint(5, 8), QPoint(9, 4)}));
    }
    return img;
}

// Overwrites all three shared images, including any that were assigned through the glyph setters.
void LoadGlyphs(bool A3D)
{
    for (TGlyphIndex i : {giChecked, giUnchecked, giGrayed})
        SharedGlyphs()[i] = BuiltInGlyph(i, A3D);
}

QImage WithTransparentOlive(const QImage& AImage)
{
    // ARGB32 guarantees four bytes per pixel, which the cast of the scan line relies on. The work
    // is done on a copy, so the shared glyph keeps its olive.
    QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The mask leaves alpha out of the comparison; a value of 0 is fully transparent.
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & RGB_MASK) == (cOlive & RGB_MASK))
                line[x] = 0;
    }
    return img;
}

// A glyph holds one image or an enabled and a disabled one. The lower bound also keeps the
// divisions by this count away from zero.
int ClampNumGlyphs(int AValue) { return std::clamp(AValue, 1, 2); }

// An item whose text is a single dash counts as a separator too, although Qt itself sees an
// ordinary action there.
bool IsSeparator(const QAction* AItem) { return AItem->isSeparator() || AItem->text() == QLatin1String("-"); }

} // namespace

QAction* S_PopupMenu(QMenu& Menu, const QPoint& Pos)
{
    if (PopupMenuRunner())
        return PopupMenuRunner()(Menu, Pos);
    return Menu.exec(Pos);
}

TPopupMenuRunnerKW S_SetPopupMenuRunner(TPopupMenuRunnerKW Runner)
{
    // The previous runner is moved out to the caller, who can install it again later to restore
    // the old behaviour.
    return std::exchange(PopupMenuRunner(), std::move(Runner));
}

TCoolCheckBoxKW::TCoolCheckBoxKW(QWidget* AParent) : QWidget(AParent)
{
    resize(97, 17);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    LoadGlyphs(FCtl3D);
}

QSize TCoolCheckBoxKW::sizeHint() const
{
    // The unchecked glyph stands for all three states here. A 13-pixel glyph and a 40-pixel
    // caption give 13 + 1 + 40 + 6 = 60 pixels of width; without a caption it is 14.
    const QImage& glyph = SharedGlyphs()[giUnchecked];
    const int gw = glyph.width() / fUncheckedNumGlyphs;
    const QFontMetrics fm = fontMetrics();
    const int text = FCaption.isEmpty() ? 0 : fm.size(Qt::TextShowMnemonic, FCaption).width() + 4 + 2;
    return {gw + 1 + text, std::max(glyph.height(), fm.height() + 3) + 2};
}

void TCoolCheckBoxKW::SetCaption(const QString& AValue)
{
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    updateGeometry();
    // The old shortcut is released before a new one is grabbed, otherwise the former mnemonic
    // would keep toggling the box. "&Save" grabs Alt+S; a caption without a mnemonic leaves the id
    // at 0.
    if (FShortcutId != 0)
        releaseShortcut(FShortcutId);
    const QKeySequence accel = QKeySequence::mnemonic(FCaption);
    FShortcutId = accel.isEmpty() ? 0 : grabShortcut(accel);
    update();
}

void TCoolCheckBoxKW::SetAlignment(TLeftRight AValue)
{
    if (AValue == fAlignment)
        return;
    fAlignment = AValue;
    update();
}

void TCoolCheckBoxKW::SetState(TCheckBoxState AValue)
{
    if (AValue == fState)
        return;
    fState = AValue;
    update();
}

void TCoolCheckBoxKW::SetCtl3D(bool AValue)
{
    if (AValue == FCtl3D)
        return;
    FCtl3D = AValue;
    // The shared images change for the other boxes as well, but only this one is repainted here;
    // the others show them at their next paint.
    LoadGlyphs(FCtl3D);
    update();
}

QImage TCoolCheckBoxKW::CheckedGlyph() const { return SharedGlyphs()[giChecked]; }
QImage TCoolCheckBoxKW::UncheckedGlyph() const { return SharedGlyphs()[giUnchecked]; }
QImage TCoolCheckBoxKW::GrayedGlyph() const { return SharedGlyphs()[giGrayed]; }

void TCoolCheckBoxKW::SetCheckedGlyph(const QImage& AValue) { SetGlyph(giChecked, AValue, fCheckedNumGlyphs); }
void TCoolCheckBoxKW::SetUncheckedGlyph(const QImage& AValue) { SetGlyph(giUnchecked, AValue, fUncheckedNumGlyphs); }
void TCoolCheckBoxKW::SetGrayedGlyph(const QImage& AValue) { SetGlyph(giGrayed, AValue, fGrayedNumGlyphs); }

void TCoolCheckBoxKW::SetGlyph(int AIndex, const QImage& AValue, int& ANumGlyphs)
{
    // A null image leaves the glyph as it is and would otherwise make the height below a zero
    // divisor.
    if (AValue.isNull())
        return;
    SharedGlyphs()[AIndex] = AValue;
    // Images are taken to be square: 26 x 13 gives 2, 13 x 13 gives 1 and 39 x 13 is cut to 2. At
    // 20 x 13 the width is no multiple of the height, so the former count stays.
    if (AValue.width() % AValue.height() == 0)
        ANumGlyphs = ClampNumGlyphs(AValue.width() / AValue.height());
    updateGeometry();
    update();
}

void TCoolCheckBoxKW::SetCheckedNumGlyphs(int AValue)
{
    fCheckedNumGlyphs = ClampNumGlyphs(AValue);
    update();
}

void TCoolCheckBoxKW::SetUncheckedNumGlyphs(int AValue)
{
    fUncheckedNumGlyphs = ClampNumGlyphs(AValue);
    update();
}

void TCoolCheckBoxKW::SetGrayedNumGlyphs(int AValue)
{
    fGrayedNumGlyphs = ClampNumGlyphs(AValue);
    update();
}

void TCoolCheckBoxKW::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    update();
}

void TCoolCheckBoxKW::Toggle()
{
    // With grey allowed the cycle is unchecked, grey, checked, unchecked. Without it the box
    // alternates between two states, and a box set to grey by code still moves on to checked.
    switch (fState) {
    case TCheckBoxState::cbUnchecked:
        SetState(fAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
        break;
    case TCheckBoxState::cbChecked:
        SetState(TCheckBoxState::cbUnchecked);
        break;
    case TCheckBoxState::cbGrayed:
        SetState(TCheckBoxState::cbChecked);
        break;
    }
}

void TCoolCheckBoxKW::Click()
{
    // The state changes first, so OnClick already reads the new one. Visibility and enabling are
    // tested after the handler because it may have changed them.
    Toggle();
    if (OnClick)
        OnClick();
    if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
}

bool TCoolCheckBoxKW::event(QEvent* e)
{
    if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->shortcutId() == FShortcutId) {
        if (isEnabled() && focusPolicy() != Qt::NoFocus) {
            setFocus(Qt::ShortcutFocusReason);
            // The state changes only if the focus really arrived here. This path calls Toggle and
            // not Click, so OnClick does not run.
            if (hasFocus())
                Toggle();
        }
        return true;
    }
    return QWidget::event(e);
}

void TCoolCheckBoxKW::paintEvent(QPaintEvent*)
{
    // The parent shows through around glyph and caption, as with the style's own check boxes.
    QPainter p(this);

    int index = giUnchecked, num = fUncheckedNumGlyphs;
    if (fState == TCheckBoxState::cbChecked) {
        index = giChecked;
        num = fCheckedNumGlyphs;
    } else if (fState == TCheckBoxState::cbGrayed) {
        index = giGrayed;
        num = fGrayedNumGlyphs;
    }
    const QImage& glyph = SharedGlyphs()[index];
    const int gw = glyph.width() / num;
    const bool textRight = fAlignment == TLeftRight::taRightJustify;

    const QFontMetrics fm = fontMetrics();
    // The caption starts 4 pixels after the glyph, or at pixel 1 when the glyph stands at the
    // right edge.
    const int left = textRight ? gw + 4 : 1;
    const int top = (height() - fm.height()) / 2 - 2;
    const QRect textRect =
        QRect(left, top, fm.size(Qt::TextShowMnemonic, FCaption).width(), fm.height() + 3).intersected(rect());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (isEnabled()) {
        p.setPen(palette().color(QPalette::WindowText));
    } else {
        // The light copy, one pixel down and right, is drawn first so that the disabled text lies
        // over it and looks engraved.
        if (FCtl3D) {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(textRect.translated(1, 1), flags, FCaption);
        }
        p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    }
    p.drawText(textRect, flags, FCaption);

    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = textRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }

    // A disabled box with two images uses the right half: in a 26-pixel glyph the source starts at
    // 13. With one image the same picture serves both cases.
    const QRect source(!isEnabled() && num == 2 ? gw : 0, 0, gw, glyph.height());
    const QPoint at(textRight ? 0 : width() - gw, (height() - glyph.height()) / 2);
    p.drawImage(at, WithTransparentOlive(glyph), source);
}

void TCoolCheckBoxKW::mousePressEvent(QMouseEvent* e)
{
    FPressed = e->button() == Qt::LeftButton;
    QWidget::mousePressEvent(e);
}

void TCoolCheckBoxKW::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs a left press and a left release that both happen on the box; dragging off
    // before letting go cancels it.
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    FPressed = false;
    QWidget::mouseReleaseEvent(e);
    if (click)
        Click();
}

void TCoolCheckBoxKW::keyPressEvent(QKeyEvent* e)
{
    // The base handler ignores the event, so accept() has to follow it; in the other order Space
    // would also travel to the parent.
    QWidget::keyPressEvent(e);
    if (e->key() == Qt::Key_Space && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        e->accept();
        Click();
    }
}

void TCoolCheckBoxKW::changeEvent(QEvent* e)
{
    // Font and style can alter the wanted size, so the layout is told; enabling and palette affect
    // the drawing alone.
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateGeometry();
        update();
        break;
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(e);
}

void TCoolCheckBoxKW::focusInEvent(QFocusEvent* e)
{
    update();
    QWidget::focusInEvent(e);
}

void TCoolCheckBoxKW::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void TPopupMenuButtonKW::mousePressEvent(QMouseEvent* e)
{
    // Without a menu, or once the menu has been deleted and the QPointer is null, this is an
    // ordinary tool button. With one the base press is skipped, so the button does not go down.
    if (!FPopupMenu) {
        QToolButton::mousePressEvent(e);
        return;
    }
    e->accept();
    S_PopupMenu(*FPopupMenu, mapToGlobal(QPoint(0, height())));
}

void CleanMenuSeparators(const QList<QAction*>& AItems)
{
    // Follows the last item still visible. In A, -, -, B, - the second separator is hidden because
    // the first precedes it, and the final one because of its position.
    QAction* lastVisible = nullptr;
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        QAction* item = AItems[i];
        if (IsSeparator(item)) {
            if (i == 0 || i == AItems.size() - 1 || !lastVisible || IsSeparator(lastVisible))
                item->setVisible(false);
        } else if (QMenu* sub = item->menu()) {
            CleanMenuSeparators(sub->actions());
        }
        if (item->isVisible())
            lastVisible = item;
    }
    // Catches a separator followed only by hidden items: in A, -, hidden B it is not the last
    // entry, so the loop leaves it visible.
    if (lastVisible && IsSeparator(lastVisible))
        lastVisible->setVisible(false);
}

void TMainMenuKW::RefreshMenu(QObject*)
{
    if (FOptionsKW.testFlag(TMainMenuKWOptionKW::mmoCleanMenuSeparator))
        CleanMenuSeparators(actions());
}
