#pragma once
// A single-line edit with a small button inside its right end that opens a popup (a calendar, a dialog,
// whatever a subclass or OnPopup supplies), and a variant with an up-down left of the button for
// stepping the value. Alt+Down and the application's assist key open the popup as the button does.
#include "application/kwApplLight.h"

#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

class QKeyEvent;
class TCustomEditWithButtonKW;

// Modifier bits of a short cut; the rest is the key's virtual-key code.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The short cut of a key with its modifiers; 0 for a key that has no virtual-key code.
TShortCut S_ShortCutOf(int AKey, Qt::KeyboardModifiers AModifiers);
TShortCut S_ShortCutOf(const QKeyEvent& AEvent);

// The embedded button: a click focuses its edit, and opens the popup once the edit has the focus.
class TEditButtonKW : public QToolButton
{
public:
    TEditButtonKW(TCustomEditWithButtonKW& AEdit, QWidget* AParent);

private:
    void Clicked();

    TCustomEditWithButtonKW& FEdit;
};

class TCustomEditWithButtonKW : public QLineEdit
{
public:
    static constexpr int ButtonWidth = 15;

    explicit TCustomEditWithButtonKW(QWidget* parent = nullptr);
    ~TCustomEditWithButtonKW() override;

    // Replaces the popup of DoPopup when assigned.
    std::function<void(TCustomEditWithButtonKW& Sender)> OnPopup;

    bool PopupActive() const { return FPopupActive; }
    bool ShowButton() const { return FShowButton; }
    void SetShowButton(bool Value);
    // A read-only edit hides its button and gives the whole width to the text.
    bool ReadOnly() const { return isReadOnly(); }
    virtual void SetReadOnly(bool Value) { setReadOnly(Value); }
    // Without 3-D look the button is drawn flat.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool Bordered() const { return hasFrame(); }
    void SetBordered(bool Value);

    // The width the button takes from the text: 0 when it does not show.
    int ButtonAreaWidth() const;
    // Shows AIcon (a theme icon, see kwLook.h) on the button instead of the three dots; the button
    // widens to a small icon's size.
    void SetButtonIcon(const QIcon& AIcon);

    TEditButtonKW* Button() const { return FButton.get(); }
    QWidget* ButtonHolder() const { return FBtnControl.get(); }

    // The inside of the edit's border, where the button and the up-down sit.
    QRect InnerRect() const;

    // The button, Alt+Down and the assist key end here: OnPopup when assigned, else the edit marks its
    // popup open and takes the focus; subclasses open their own popup.
    virtual void DoPopup();
    virtual void DoPopupClosed();

protected:
    void SetPopupActive(bool Value) { FPopupActive = Value; }
    // Places the button and sets the text margins; runs on every resize and change of the look.
    virtual void LayoutControls();
    // Right text margin that keeps the text clear of everything from Left to the inner right edge.
    void SetRightTextMargin(int Left);
    virtual void ReadOnlyChanged() { LayoutControls(); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool IsPopupKey(const QKeyEvent& event) const;

    int ButtonWidthForLook() const;

    std::unique_ptr<QWidget> FBtnControl;
    bool FIconButton = false;
    bool FPopupActive = false;
    bool FShowButton = true;
    bool FCtl3D = true;
    std::unique_ptr<TEditButtonKW> FButton;
};

enum class TUDBtnType { btNext, btPrev };

// Two arrow buttons on top of each other: up steps to the next value, down to the previous one.
class TEditUpDownKW : public QWidget
{
public:
    explicit TEditUpDownKW(QWidget* parent = nullptr);
    std::function<void(TUDBtnType Button)> OnClick;

    ~TEditUpDownKW() override;

    QToolButton* Arrow(TUDBtnType Button) const { return (Button == TUDBtnType::btNext ? FUp : FDown).get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<QToolButton> FUp;
    std::unique_ptr<QToolButton> FDown;
};

class TCustomEditWithButtonAndUpDownKW : public TCustomEditWithButtonKW
{
public:
    static constexpr int UpDownWidth = 15;

    explicit TCustomEditWithButtonAndUpDownKW(QWidget* parent = nullptr);
    ~TCustomEditWithButtonAndUpDownKW() override;

    // Shown only while wanted and the edit is not read-only; the wish is kept across read-only phases.
    bool ShowUpDown() const { return FShowUpDown; }
    void SetShowUpDown(bool Value);

    TEditUpDownKW* UpDown() const { return FUpDown.get(); }

protected:
    // Steps the value one up (btNext) or down (btPrev).
    virtual void UpDownClick(TUDBtnType Button) = 0;

    void LayoutControls() override;
    void ReadOnlyChanged() override { SetShowUpDown(FStoredShowUpDown); }

private:
    std::unique_ptr<TEditUpDownKW> FUpDown;
    bool FShowUpDown = false;
    bool FStoredShowUpDown = false;
};
