#pragma once
// Small standard controls: a three-state check box drawn from glyph bitmaps, a button that opens its popup
// menu on mouse down, and a main menu that hides superfluous separators. Popup menus of the standard
// controls open through one process-wide runner, so tests pick an item without entering a menu loop.
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <functional>

class QMenu;

// Opens Menu at the screen point Pos and answers the chosen action (none: the menu was cancelled).
using TPopupMenuRunnerKW = std::function<QAction*(QMenu& Menu, const QPoint& Pos)>;
QAction* S_PopupMenu(QMenu& Menu, const QPoint& Pos);
// Installs the runner of the process and hands back the one it replaces (none: QMenu::exec).
TPopupMenuRunnerKW S_SetPopupMenuRunner(TPopupMenuRunnerKW Runner);

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum class TLeftRight { taLeftJustify, taRightJustify };

// The check box draws the glyph of its state and its caption beside it. The three glyphs are shared by
// every check box of the process: assigning one changes them all, and a change of the 3-D look (also
// at creation) reloads the built-in set. A glyph may hold two images side by side, the right one for a
// disabled box. Olive pixels of a glyph are transparent.
class TCoolCheckBoxKW : public QWidget
{
public:
    explicit TCoolCheckBoxKW(QWidget* AParent = nullptr);

    std::function<void()> OnClick;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    TLeftRight Alignment() const { return fAlignment; }
    void SetAlignment(TLeftRight AValue);
    TCheckBoxState State() const { return fState; }
    void SetState(TCheckBoxState AValue);
    bool Checked() const { return fState == TCheckBoxState::cbChecked; }
    void SetChecked(bool AValue) { SetState(AValue ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    bool AllowGrayed() const { return fAllowGrayed; }
    void SetAllowGrayed(bool AValue) { fAllowGrayed = AValue; }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool AValue);

    QImage CheckedGlyph() const;
    QImage UncheckedGlyph() const;
    QImage GrayedGlyph() const;
    void SetCheckedGlyph(const QImage& AValue);
    void SetUncheckedGlyph(const QImage& AValue);
    void SetGrayedGlyph(const QImage& AValue);
    int CheckedNumGlyphs() const { return fCheckedNumGlyphs; }
    int UncheckedNumGlyphs() const { return fUncheckedNumGlyphs; }
    int GrayedNumGlyphs() const { return fGrayedNumGlyphs; }
    void SetCheckedNumGlyphs(int AValue);
    void SetUncheckedNumGlyphs(int AValue);
    void SetGrayedNumGlyphs(int AValue);

    virtual bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool AValue);
    virtual void Toggle();
    void CheckBoxClick() { Click(); }

    // The glyph, the gap and the caption in one line, with room for the focus frame.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    virtual void Click();
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void SetGlyph(int AIndex, const QImage& AValue, int& ANumGlyphs);

    QString FCaption;
    TLeftRight fAlignment = TLeftRight::taRightJustify;
    TCheckBoxState fState = TCheckBoxState::cbUnchecked;
    bool fAllowGrayed = false;
    int fCheckedNumGlyphs = 1, fGrayedNumGlyphs = 1, fUncheckedNumGlyphs = 1;
    bool FReadOnly = false;
    bool FCtl3D = true;
    bool FPressed = false;
    int FShortcutId = 0;
};

// A flat tool button that opens its popup menu below itself on mouse down instead of being pressed.
class TPopupMenuButtonKW : public QToolButton
{
public:
    using QToolButton::QToolButton;

    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* AValue) { FPopupMenu = AValue; }

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    QPointer<QMenu> FPopupMenu;
};

enum class TMainMenuKWOptionKW { mmoCleanMenuSeparator = 0x1 };
Q_DECLARE_FLAGS(TMainMenuKWOptionsKW, TMainMenuKWOptionKW)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMainMenuKWOptionsKW)

// Hides separators that would stand first, last or next to another separator among the visible items,
// in the sub-menus too. It only hides: a separator hidden once stays hidden.
void CleanMenuSeparators(const QList<QAction*>& AItems);

class TMainMenuKW : public QMenuBar
{
public:
    using QMenuBar::QMenuBar;

    TMainMenuKWOptionsKW OptionsKW() const { return FOptionsKW; }
    void SetOptionsKW(TMainMenuKWOptionsKW AValue) { FOptionsKW = AValue; }
    // Called after the visibility of menu items has been updated.
    void RefreshMenu(QObject* ASender = nullptr);

private:
    TMainMenuKWOptionsKW FOptionsKW = TMainMenuKWOptionKW::mmoCleanMenuSeparator;
};
