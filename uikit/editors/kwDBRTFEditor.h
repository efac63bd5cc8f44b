#pragma once
// The rich-text editing frame that the rich-text field editor hosts: Qt's rich-text document in a text
// edit, an optional tool bar (clipboard, font name and size, bold, italic, underline, strike-through,
// alignment, bullets), an optional ruler whose markers show and set the paragraph's indents, and a popup
// menu with the same commands. Every change puts the bound dataset into edit state first.
//
// Indents are handled in points as the ruler shows them (4/3 pixel per point): the first indent is where
// the paragraph's first line starts, the left indent where its other lines start relative to that, the
// right indent the distance from the right edge.
#include <QAction>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class QComboBox;
class QFontComboBox;
class QMenu;
class QSpinBox;
class QToolBar;

// The rich edit: pastes only plain text when asked to.
class TRichEditKW : public QTextEdit
{
public:
    using QTextEdit::QTextEdit;
    bool PasteOnlyPlainText = false;
    // Called before a paste or a drop changes the text; false refuses it.
    std::function<bool()> OnBeforeChange;

    // Pastes and drops go through these.
    bool canInsertFromMimeData(const QMimeData* ASource) const override;
    void insertFromMimeData(const QMimeData* ASource) override;
};

// One of the ruler's three indent markers: a small triangle the user drags along the ruler.
class TRulerMarkerKW : public QWidget
{
public:
    TRulerMarkerKW(QWidget* AParent, bool APointsDown);
    static constexpr int MarkerWidth = 10;
    QSize sizeHint() const override { return {MarkerWidth, 7}; }
    std::function<void(int AX)> OnPress, OnMove, OnRelease;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool FPointsDown;
};

class TfrmRTF_Editor : public QWidget
{
public:
    explicit TfrmRTF_Editor(QWidget* AParent = nullptr);
    ~TfrmRTF_Editor() override;

    TRichEditKW* rtfEditor = nullptr;
    QWidget* pnlToolbar = nullptr;
    QToolBar* tbToolbar = nullptr;
    QWidget* pnlFont = nullptr;
    QFontComboBox* cbFontName = nullptr;
    QSpinBox* edFontSize = nullptr;
    QWidget* pnlRuler = nullptr;
    QWidget* pbRuler = nullptr;
    TRulerMarkerKW* FirstInd = nullptr;
    TRulerMarkerKW* LeftInd = nullptr;
    TRulerMarkerKW* RightInd = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* actEditUndo = nullptr;
    QAction* actEditCut = nullptr;
    QAction* actEditCopy = nullptr;
    QAction* actEditPaste = nullptr;
    QAction* actEditSelectAll = nullptr;
    QAction* actFormatBold = nullptr;
    QAction* actFormatItalic = nullptr;
    QAction* actFormatUnderline = nullptr;
    QAction* actFormatStrikeThrough = nullptr;
    QAction* actFormatLeftAlign = nullptr;
    QAction* actFormatCenterAlign = nullptr;
    QAction* actFormatRightAlign = nullptr;
    QAction* actFormatBullets = nullptr;
    QAction* actFormatFont = nullptr;
    QAction* ShowRuler = nullptr;
    QAction* ShowToolbar = nullptr;

    // Called before a change of the text: the host puts its dataset into edit state (false refuses).
    std::function<bool()> OnBeforeChange;
    // The font dialog: starts from AFont, answers false when cancelled. Replaceable for tests.
    std::function<bool(QFont& AFont)> ExecFontDialog;

    bool ReadOnly() const { return rtfEditor->isReadOnly(); }
    void SetReadOnly(bool AValue);
    bool PasteOnlyPlainText() const { return rtfEditor->PasteOnlyPlainText; }
    void SetPasteOnlyPlainText(bool AValue) { rtfEditor->PasteOnlyPlainText = AValue; }
    void SetEditorFont(const QFont& AFont);
    void RefreshRTFControls() { SelectionChange(); }
    void SetFocus();
    // Fills the format actions, the font boxes and the ruler markers from the selection.
    void SelectionChange();
    // Enables the clipboard and undo commands for the editor's state.
    void UpdateActionStates();
    void ShowRulerCmd();
    void ShowToolbarCmd();

    // The indents of the current paragraph in points.
    struct TIndents
    {
        int First = 0;
        int Left = 0;
        int Right = 0;
    };
    TIndents ParagraphIndents() const;
    void SetParagraphIndents(const TIndents& AIndents);
    // The drag of a marker, in ruler pixels (what the mouse does to it).
    void MarkerPress(TRulerMarkerKW* AMarker, int AX);
    void MarkerMove(TRulerMarkerKW* AMarker, int AX);
    void MarkerDrop(TRulerMarkerKW* AMarker);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void MergeFormat(const std::function<void(QTextCharFormat&)>& AChange);
    void SetAlignment(Qt::Alignment AAlign);
    void ToggleBullets();
    void ChooseFont();
    bool BeforeChange();
    void PlaceMarkers(const TIndents& AIndents);

    bool FUpdating = false;
    int FDragOfs = 0;
    bool FDragging = false;
    QList<QAction*> FFormatActions;
};
