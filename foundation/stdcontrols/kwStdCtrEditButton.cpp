/*
 * A line edit with a button inside its right edge that opens a popup, and a descendant that adds a
 * pair of up and down arrows left of the button. A click on the button or a popup key ends in
 * DoPopup, which a descendant overrides or an OnPopup handler replaces; arrow clicks end in
 * UpDownClick. Key events are turned into shortcut codes so that they can be compared with the
 * application's assist key. LayoutControls places the child widgets and sets the right text margin
 * so that text never runs under them, so whatever changes frame, size, look or visibility has to
 * call it again.
 */
#include "stdcontrols/kwStdCtrEditButton.h"
#include "utils/kwError.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr TShortCut vkDown = 0x28;

// Translates a Qt key into the Windows virtual key code that shortcuts are stored with; 0 means
// the key has no translation and can match no shortcut.
TShortCut VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<TShortCut>(key); // the same codes
    // Both ranges run without gaps, so the offset carries over: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<TShortCut>(0x70 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return vkDown;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

// An edit can live without the application component (previews, tests): it has no assist key then.
TShortCut AssistKey()
{
    try {
        return ApplicationSkemaLight().KeyAssist;
    } catch (const ESchemabankError&) {
        return 0;
    }
}

// Three dots; the style derives the disabled form.
QIcon DotsGlyph(const QColor& color)
{
    QPixmap pm(9, 3);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (int x : {0, 4, 8})
        p.fillRect(x, 1, 1, 2, color);
    return QIcon(pm);
}

} // namespace

TShortCut S_ShortCutOf(int AKey, Qt::KeyboardModifiers AModifiers)
{
    TShortCut sc = VirtualKeyOf(AKey);
    // Tested before the modifiers are added: otherwise Shift alone, or an untranslated key with
    // Ctrl, would yield a code made of modifier bits only.
    if (sc == 0)
        return 0;
    if (AModifiers & Qt::ShiftModifier)
        sc |= scShift;
    if (AModifiers & Qt::ControlModifier)
        sc |= scCtrl;
    if (AModifiers & Qt::AltModifier)
        sc |= scAlt;
    return sc;
}

TShortCut S_ShortCutOf(const QKeyEvent& AEvent)
{
    return S_ShortCutOf(AEvent.key(), AEvent.modifiers());
}

// --- button ---

TEditButtonKW::TEditButtonKW(TCustomEditWithButtonKW& AEdit, QWidget* AParent) : QToolButton(AParent), FEdit(AEdit)
{
    // A click must not pull the focus out of the edit, since that would count as leaving the
    // field.
    setFocusPolicy(Qt::NoFocus);
    setIcon(DotsGlyph(palette().color(QPalette::ButtonText)));
    setIconSize(QSize(9, 3));
    QObject::connect(this, &QToolButton::clicked, this, [this] { Clicked(); });
}

void TEditButtonKW::Clicked()
{
    if (!FEdit.hasFocus())
        FEdit.setFocus(Qt::MouseFocusReason);
    // Asked again because setFocus can fail to stick: the field being left may take the focus back
    // when its text is invalid, and then no popup may open.
    if (FEdit.hasFocus())
        FEdit.DoPopup();
}

// --- edit with button ---

TCustomEditWithButtonKW::TCustomEditWithButtonKW(QWidget* parent)
    : QLineEdit(parent), FBtnControl(std::make_unique<QWidget>(this))
{
    FBtnControl->resize(ButtonWidth, ButtonWidth);
    // The button is a Qt child of the holder and also owned by this pointer, so it has to be
    // destroyed before the holder, or it would be deleted twice.
    FButton = std::make_unique<TEditButtonKW>(*this, FBtnControl.get());
    FButton->setGeometry(0, 0, ButtonWidth, ButtonWidth);
    LayoutControls();
}

TCustomEditWithButtonKW::~TCustomEditWithButtonKW() = default;

void TCustomEditWithButtonKW::SetShowButton(bool Value)
{
    if (FShowButton == Value)
        return;
    FShowButton = Value;
    LayoutControls();
}

void TCustomEditWithButtonKW::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    LayoutControls();
}

void TCustomEditWithButtonKW::SetBordered(bool Value)
{
    setFrame(Value);
    LayoutControls();
}

int TCustomEditWithButtonKW::ButtonAreaWidth() const
{
    // 0 when the button is not shown, so that what stands left of it moves to the inner edge.
    return FButton && FShowButton && !isReadOnly() ? FButton->width() : 0;
}

void TCustomEditWithButtonKW::SetButtonIcon(const QIcon& AIcon)
{
    FIconButton = !AIcon.isNull();
    if (!FIconButton)
        return;
    FButton->setIcon(AIcon);
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    FButton->setIconSize(QSize(extent, extent));
    LayoutControls();
    updateGeometry();
}

int TCustomEditWithButtonKW::ButtonWidthForLook() const
{
    if (!FIconButton)
        return ButtonWidth;
    // Two pixels of room on either side of the icon: a 16 pixel icon asks for 20, used only if
    // that exceeds ButtonWidth.
    return std::max<int>(ButtonWidth, FButton->iconSize().width() + 4);
}

void TCustomEditWithButtonKW::DoPopup()
{
    // A handler replaces the default entirely; FPopupActive is then left as it was.
    if (OnPopup) {
        OnPopup(*this);
        return;
    }
    FPopupActive = true;
    setFocus();
}

void TCustomEditWithButtonKW::DoPopupClosed()
{
    FPopupActive = false;
}

QRect TCustomEditWithButtonKW::InnerRect() const
{
    if (!hasFrame())
        return rect();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    return rect().adjusted(fw, fw, -fw, -fw);
}

void TCustomEditWithButtonKW::SetRightTextMargin(int Left)
{
    // Left is the x where the text must end. QRect::right() is the last pixel inside, hence the +
    // 1: with right() at 97 and Left at 80 the margin is 18, and Left at 98 gives 0.
    setTextMargins(0, 0, InnerRect().right() + 1 - Left, 0);
}

void TCustomEditWithButtonKW::LayoutControls()
{
    const QRect in = InnerRect();
    FButton->setAutoRaise(!FCtl3D);
    if (!FShowButton || isReadOnly()) {
        // An empty holder clips the button away, so it needs no hiding of its own, and the text
        // gets the full width back.
        FBtnControl->setGeometry(0, 0, 0, 0);
        SetRightTextMargin(in.right() + 1);
        return;
    }
    // A flat bordered edit keeps a pixel free above and below the button.
    const bool flat = hasFrame() && !FCtl3D;
    const int w = flat ? ButtonWidthForLook() - 1 : ButtonWidthForLook();
    const QRect holder(in.right() + 1 - w, in.top() + (flat ? 1 : 0), w, in.height() - (flat ? 2 : 0));
    FBtnControl->setGeometry(holder);
    FButton->setGeometry(0, 0, holder.width(), holder.height());
    SetRightTextMargin(holder.left());
}

bool TCustomEditWithButtonKW::IsPopupKey(const QKeyEvent& event) const
{
    const TShortCut sc = S_ShortCutOf(event);
    if (sc == 0)
        return false;
    const TShortCut assist = AssistKey();
    // The comparison is exact, so Alt+Shift+Down is no popup key. An assist key of 0 means that
    // none is set.
    return sc == (scAlt | vkDown) || (assist != 0 && sc == assist);
}

void TCustomEditWithButtonKW::keyPressEvent(QKeyEvent* event)
{
    // Read-only is not tested here; a DoPopup that must not open for a read-only edit has to check
    // it itself.
    if (FShowButton && IsPopupKey(*event)) {
        DoPopup();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCustomEditWithButtonKW::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
}

void TCustomEditWithButtonKW::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    LayoutControls();
}

void TCustomEditWithButtonKW::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The button takes no room in a read-only edit, and a new style can bring another frame width,
    // so both changes affect the layout.
    if (event->type() == QEvent::ReadOnlyChange)
        ReadOnlyChanged();
    else if (event->type() == QEvent::StyleChange)
        LayoutControls();
}

// --- up-down ---

TEditUpDownKW::TEditUpDownKW(QWidget* parent)
    : QWidget(parent), FUp(std::make_unique<QToolButton>(this)), FDown(std::make_unique<QToolButton>(this))
{
    for (const auto& button : {std::pair{FUp.get(), TUDBtnType::btNext}, std::pair{FDown.get(), TUDBtnType::btPrev}}) {
        // Plain variables rather than a structured binding: the lambda below captures the type.
        QToolButton* arrow = button.first;
        const TUDBtnType type = button.second;
        arrow->setArrowType(type == TUDBtnType::btNext ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow down repeats clicked, so the value keeps stepping.
        arrow->setAutoRepeat(true);
        // OnClick is looked up at each click, so it may be assigned after construction, as the
        // edit below does.
        QObject::connect(arrow, &QToolButton::clicked, this, [this, type] {
            if (OnClick)
                OnClick(type);
        });
    }
}

TEditUpDownKW::~TEditUpDownKW() = default;

void TEditUpDownKW::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    FUp->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 15 splits into 7 and 8.
    FDown->setGeometry(0, half, width(), height() - half);
}

TCustomEditWithButtonAndUpDownKW::TCustomEditWithButtonAndUpDownKW(QWidget* parent)
    : TCustomEditWithButtonKW(parent), FUpDown(std::make_unique<TEditUpDownKW>(this))
{
    FUpDown->hide();
    // Runs at click time, when the object is complete, so a descendant's UpDownClick override is
    // the one called.
    FUpDown->OnClick = [this](TUDBtnType b) { UpDownClick(b); };
}

TCustomEditWithButtonAndUpDownKW::~TCustomEditWithButtonAndUpDownKW() = default;

void TCustomEditWithButtonAndUpDownKW::SetShowUpDown(bool Value)
{
    // The wish is stored apart from the effective state: on a read-only edit, true is remembered
    // while the arrows stay hidden. FShowUpDown must be set before LayoutControls, which reads it.
    FStoredShowUpDown = Value;
    FShowUpDown = Value && !isReadOnly();
    FUpDown->setVisible(FShowUpDown);
    FUpDown->raise();
    LayoutControls();
}

void TCustomEditWithButtonAndUpDownKW::LayoutControls()
{
    // Has to come first: it sizes the button, whose width ButtonAreaWidth reads below, and sets
    // the margin that stays in force when no arrows are shown.
    TCustomEditWithButtonKW::LayoutControls();
    if (!FUpDown || !FShowUpDown || isReadOnly())
        return;
    const QRect in = InnerRect();
    const int inset = Bordered() && !Ctl3D() ? 1 : 0;
    // The first x not available to the arrows: with the inner edge at 98 and a button 17 wide it
    // is 81, and the arrows end at pixel 80.
    const int right = in.right() + 1 - ButtonAreaWidth();
    FUpDown->setGeometry(right - UpDownWidth, in.top() + inset, UpDownWidth, in.height() - 2 * inset);
    // Replaces the margin set for the button alone, so the text now ends at the arrows.
    SetRightTextMargin(FUpDown->x());
}
