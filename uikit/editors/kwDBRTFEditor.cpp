/*
 * A rich-text editing frame: a text edit under a formatting tool bar and a ruler with draggable
 * indent markers, plus a context menu. Format commands, marker drops, cut and paste first go
 * through BeforeChange, where the host may refuse and may reload the text, so they take their
 * cursor only after it has returned. In the other direction the edit's signals run
 * SelectionChange, which shows the format at the cursor in the controls. FUpdating keeps that
 * display from being written back as a change, and FDragging keeps it from moving a marker the
 * user holds.
 */
#include "kwDBRTFEditor.h"

#include "application/kwLook.h"
#include "kwDBFieldsInts.h"

#include <QActionGroup>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Ticks every 10 pixels, a long one every 30, across the middle line.
class TRulerKW : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {100, 16}; }
    QSize minimumSizeHint() const override { return {30, 16}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        const int mid = height() / 2;
        p.drawLine(0, mid, width(), mid);
        // The counter n picks the tick's length: at a height of 16, mid is 8, so x = 0, 30, 60 run
        // from 0 to 16 and x = 10, 20 only from 6 to 10.
        for (int x = 0, n = 0; x < width(); x += 10, ++n)
            p.drawLine(x, n % 3 == 0 ? 0 : mid - 2, x, n % 3 == 0 ? height() : mid + 2);
    }
};

// AOwner becomes the QObject parent and so deletes the action; the hint goes to the tool tip. An
// empty AKey leaves the action without a shortcut.
QAction* MakeAction(QObject* AOwner, const char* AIcon, QStyle::StandardPixmap AFallback, const QString& ACaption,
                    const QString& AHint, bool ACheckable, const QKeySequence& AKey = {})
{
    auto* a = new QAction(S_KitIcon(AIcon, AFallback), ACaption, AOwner);
    a->setToolTip(AHint);
    a->setCheckable(ACheckable);
    if (!AKey.isEmpty())
        a->setShortcut(AKey);
    return a;
}

// Points to ruler pixels and back (the ruler shows 4/3 pixel per point).
constexpr double PixelsPerPoint = 4.0 / 3.0;

// Cuts off the fraction: 10 points give 13 pixels, 15 points give 20.
int PixelsOf(int APoints)
{
    return int(APoints * PixelsPerPoint);
}

// Cuts toward zero on both sides of it: 20 pixels give 15 points, and -2 pixels give -1 rather
// than -2.
int PointsOf(double APixels)
{
    return int(std::trunc(APixels / PixelsPerPoint));
}

} // namespace

// --- Rich edit

bool TRichEditKW::canInsertFromMimeData(const QMimeData* ASource) const
{
    // QTextEdit::canPaste asks here too, so in plain-text mode the Paste action is enabled only
    // when the clipboard offers text, not for a picture alone.
    return PasteOnlyPlainText ? ASource->hasText() : QTextEdit::canInsertFromMimeData(ASource);
}

// Qt brings both pasted and dropped content through this method, which is why the Paste action can
// call QTextEdit::paste directly and still be checked by OnBeforeChange. The check stands before
// textCursor() is read because the callback may replace the text.
void TRichEditKW::insertFromMimeData(const QMimeData* ASource)
{
    if (OnBeforeChange && !OnBeforeChange())
        return;
    if (!PasteOnlyPlainText) {
        QTextEdit::insertFromMimeData(ASource);
        return;
    }
    // Only the text goes in, in the format of the place it goes to.
    if (ASource->hasText())
        textCursor().insertText(ASource->text());
}

// --- Ruler markers

TRulerMarkerKW::TRulerMarkerKW(QWidget* AParent, bool APointsDown) : QWidget(AParent), FPointsDown(APointsDown)
{
    // The markers sit in no layout, so nothing else would give them a size; PlaceMarkers and the
    // drag only move them.
    resize(sizeHint());
    setCursor(Qt::SizeHorCursor);
}

void TRulerMarkerKW::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The disabled colour shows the user that the markers of a read-only editor cannot be dragged.
    p.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const qreal w = width(), h = height();
    // Drawn in the widget's own coordinates: the downward triangle has its base on the top edge
    // and its tip at the bottom centre, the upward one the reverse.
    const QPolygonF tri = FPointsDown ? QPolygonF{{0, 0}, {w, 0}, {w / 2, h}} : QPolygonF{{w / 2, 0}, {w, h}, {0, h}};
    p.drawPolygon(tri);
}

// The x passed on is relative to the marker, not to the ruler; the receiver adds the marker's own
// position to it.
void TRulerMarkerKW::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnPress)
        OnPress(int(e->position().x()));
}

void TRulerMarkerKW::mouseMoveEvent(QMouseEvent* e)
{
    // A move event carries no button of its own in button(), so the held ones are tested through
    // buttons(). Qt keeps sending moves to the pressed marker even after the pointer has left it.
    if ((e->buttons() & Qt::LeftButton) && OnMove)
        OnMove(int(e->position().x()));
}

void TRulerMarkerKW::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnRelease)
        OnRelease(int(e->position().x()));
}

// --- Frame

TfrmRTF_Editor::TfrmRTF_Editor(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmRTF_Editor"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    rtfEditor = new TRichEditKW(this);
    rtfEditor->setObjectName(QStringLiteral("rtfEditor"));
    rtfEditor->setAcceptRichText(true);
    // Tab types a tab into the text instead of leaving the editor.
    rtfEditor->setTabChangesFocus(false);
    rtfEditor->document()->setDocumentMargin(5);
    // Lets pasted and dropped content pass the same gate as the commands of the tool bar.
    rtfEditor->OnBeforeChange = [this] { return BeforeChange(); };

    using S = QStyle;
    actEditUndo = MakeAction(this, "edit-undo", S::SP_ArrowBack, QStringLiteral("&Undo"),
                             QStringLiteral("Undo the last action"), false);
    actEditCut = MakeAction(this, "edit-cut", S::SP_DialogDiscardButton, QStringLiteral("Cu&t"),
                            QStringLiteral("Delete selected item"), false);
    actEditCopy = MakeAction(this, "edit-copy", S::SP_FileDialogDetailedView, QStringLiteral("&Copy"),
                             QStringLiteral("Copy selected item to clipboard"), false);
    actEditPaste = MakeAction(this, "edit-paste", S::SP_FileDialogNewFolder, QStringLiteral("&Paste"),
                              QStringLiteral("Paste contents of clipboard"), false);
    actEditSelectAll = MakeAction(this, "edit-select-all", S::SP_FileDialogListView, QStringLiteral("Se&lect All"),
                                  QStringLiteral("Select the whole text"), false);
    actFormatBold = MakeAction(this, "format-text-bold", S::SP_FileIcon, QStringLiteral("Bold"), QStringLiteral("Bold"),
                               true, QKeySequence::Bold);
    actFormatItalic = MakeAction(this, "format-text-italic", S::SP_FileIcon, QStringLiteral("Italic"),
                                 QStringLiteral("Italic"), true, QKeySequence::Italic);
    actFormatUnderline = MakeAction(this, "format-text-underline", S::SP_FileIcon, QStringLiteral("Underline"),
                                    QStringLiteral("Underline"), true, QKeySequence::Underline);
    actFormatStrikeThrough = MakeAction(this, "format-text-strikethrough", S::SP_FileIcon,
                                        QStringLiteral("Strikethrough"), QStringLiteral("Strikethrough"), true);
    actFormatLeftAlign = MakeAction(this, "format-justify-left", S::SP_FileIcon, QStringLiteral("Left Align"),
                                    QStringLiteral("Align Left"), true);
    actFormatCenterAlign = MakeAction(this, "format-justify-center", S::SP_FileIcon, QStringLiteral("Center Align"),
                                      QStringLiteral("Align Center"), true);
    actFormatRightAlign = MakeAction(this, "format-justify-right", S::SP_FileIcon, QStringLiteral("Right Align"),
                                     QStringLiteral("Align Right"), true);
    actFormatBullets = MakeAction(this, "format-list-unordered", S::SP_FileIcon, QStringLiteral("Insert Bullets"),
                                  QStringLiteral("Enter bullet mode"), true);
    actFormatFont = MakeAction(this, "preferences-desktop-font", S::SP_FileIcon, QStringLiteral("Font ..."),
                               QStringLiteral("Open Font Dialog"), false);
    // The editor's own short cuts run these commands; the actions' keys only label the menus.
    for (QAction* a : {actFormatBold, actFormatItalic, actFormatUnderline})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut of this context works through the widgets its action was added to. With the frame
    // among them, the keys reach the actions while the focus is in the text edit or another child.
    for (QAction* a : {actFormatBold, actFormatItalic, actFormatUnderline})
        addAction(a);
    // The group is exclusive, so checking one alignment unchecks the others.
    auto* align = new QActionGroup(this);
    for (QAction* a : {actFormatLeftAlign, actFormatCenterAlign, actFormatRightAlign})
        align->addAction(a);
    // The actions SetReadOnly switches as a block. Cut, copy, paste and undo are left out because
    // they also depend on selection, clipboard and undo stack, which UpdateActionStates weighs.
    FFormatActions = {actFormatFont,       actFormatBold,        actFormatItalic,
                      actFormatUnderline,  actFormatStrikeThrough, actFormatLeftAlign,
                      actFormatCenterAlign, actFormatRightAlign, actFormatBullets};

    ShowRuler = new QAction(QStringLiteral("ShowRuler"), this);
    ShowRuler->setCheckable(true);
    ShowToolbar = new QAction(QStringLiteral("ShowToolbar"), this);
    ShowToolbar->setCheckable(true);

    // Tool bar: clipboard, font name and size, styles, alignment, bullets.
    pnlToolbar = new QWidget(this);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    auto* barLay = new QHBoxLayout(pnlToolbar);
    barLay->setContentsMargins(0, 0, 0, 0);
    tbToolbar = new QToolBar(pnlToolbar);
    tbToolbar->setObjectName(QStringLiteral("tbToolbar"));
    tbToolbar->setIconSize(QSize(16, 16));
    tbToolbar->addActions({actEditCut, actEditCopy, actEditPaste, actEditUndo});
    tbToolbar->addSeparator();
    pnlFont = new QWidget(tbToolbar);
    pnlFont->setObjectName(QStringLiteral("pnlFont"));
    auto* fontLay = new QHBoxLayout(pnlFont);
    fontLay->setContentsMargins(2, 0, 2, 0);
    cbFontName = new QFontComboBox(pnlFont);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setToolTip(QStringLiteral("Select font name"));
    cbFontName->setMaxVisibleItems(10);
    cbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbFontName->setMinimumContentsLength(14);
    edFontSize = new QSpinBox(pnlFont);
    edFontSize->setObjectName(QStringLiteral("edFontSize"));
    edFontSize->setToolTip(QStringLiteral("Select font size"));
    edFontSize->setRange(1, 1638);
    edFontSize->setKeyboardTracking(false); // "1" on the way to "12" is not a size to apply
    fontLay->addWidget(cbFontName);
    fontLay->addWidget(edFontSize);
    tbToolbar->addWidget(pnlFont);
    tbToolbar->addSeparator();
    tbToolbar->addActions({actFormatBold, actFormatItalic, actFormatUnderline, actFormatStrikeThrough});
    tbToolbar->addSeparator();
    tbToolbar->addActions({actFormatLeftAlign, actFormatCenterAlign, actFormatRightAlign});
    tbToolbar->addSeparator();
    tbToolbar->addAction(actFormatBullets);
    barLay->addWidget(tbToolbar);
    lay->addWidget(pnlToolbar);

    // Ruler with the first-line marker above the line and the left and right markers below it.
    pnlRuler = new QWidget(this);
    pnlRuler->setObjectName(QStringLiteral("pnlRuler"));
    auto* rulerLay = new QVBoxLayout(pnlRuler);
    rulerLay->setContentsMargins(0, 0, 0, 0);
    pbRuler = new TRulerKW(pnlRuler);
    pbRuler->setObjectName(QStringLiteral("pbRuler"));
    rulerLay->addWidget(pbRuler);
    // As children of pbRuler the markers have their x() in ruler pixels, which the indent
    // arithmetic relies on.
    FirstInd = new TRulerMarkerKW(pbRuler, true);
    FirstInd->setObjectName(QStringLiteral("FirstInd"));
    LeftInd = new TRulerMarkerKW(pbRuler, false);
    LeftInd->setObjectName(QStringLiteral("LeftInd"));
    RightInd = new TRulerMarkerKW(pbRuler, false);
    RightInd->setObjectName(QStringLiteral("RightInd"));
    for (TRulerMarkerKW* m : {FirstInd, LeftInd, RightInd}) {
        m->setToolTip(m == FirstInd ? QStringLiteral("First line indent")
                      : m == LeftInd ? QStringLiteral("Left indent")
                                     : QStringLiteral("Right indent"));
        m->OnPress = [this, m](int x) { MarkerPress(m, x); };
        m->OnMove = [this, m](int x) { MarkerMove(m, x); };
        // The pointer's x is ignored: the indent comes from where the marker stands, which
        // MarkerMove has already snapped and limited.
        m->OnRelease = [this, m](int) { MarkerDrop(m); };
    }
    lay->addWidget(pnlRuler);
    lay->addWidget(rtfEditor, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(actEditUndo);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({actEditCut, actEditCopy, actEditPaste, actEditSelectAll});
    PopupMenu1->addSeparator();
    QMenu* format = PopupMenu1->addMenu(QStringLiteral("Format"));
    format->addAction(actFormatFont);
    format->addSeparator();
    format->addActions({actFormatBold, actFormatItalic, actFormatUnderline, actFormatStrikeThrough});
    format->addSeparator();
    format->addActions({actFormatLeftAlign, actFormatCenterAlign, actFormatRightAlign});
    format->addSeparator();
    format->addAction(actFormatBullets);
    PopupMenu1->addSeparator();
    ShowToolbar->setText(QStringLiteral("Show Toolbar"));
    ShowRuler->setText(QStringLiteral("Show Ruler"));
    PopupMenu1->addActions({ShowToolbar, ShowRuler});
    rtfEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rtfEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // No signal connected here follows the clipboard, so whether Paste is possible is asked
        // again just before the menu opens.
        UpdateActionStates();
        PopupMenu1->popup(rtfEditor->viewport()->mapToGlobal(p));
    });

    // Showing the ruler need not resize the frame, so resizeEvent cannot be relied on to place the
    // markers; SelectionChange does it here.
    connect(ShowRuler, &QAction::toggled, pnlRuler, [this](bool on) {
        pnlRuler->setVisible(on);
        if (on)
            SelectionChange();
    });
    connect(ShowToolbar, &QAction::toggled, pnlToolbar, &QWidget::setVisible);
    // Both panels start hidden to agree with their unchecked actions; from then on the toggled
    // signals keep panel and check mark in step.
    pnlRuler->hide();
    pnlToolbar->hide();

    connect(actEditUndo, &QAction::triggered, rtfEditor, &QTextEdit::undo);
    // Cutting has no hook like insertFromMimeData, so the gate is asked here before any text is
    // removed.
    connect(actEditCut, &QAction::triggered, this, [this] {
        if (BeforeChange())
            rtfEditor->cut();
    });
    connect(actEditCopy, &QAction::triggered, rtfEditor, &QTextEdit::copy);
    connect(actEditPaste, &QAction::triggered, rtfEditor, &QTextEdit::paste);
    connect(actEditSelectAll, &QAction::triggered, rtfEditor, &QTextEdit::selectAll);
    // The format commands listen to triggered, which setChecked does not emit, so SelectionChange
    // can set the check marks without running them.
    connect(actFormatBold, &QAction::triggered, this, [this](bool on) {
        MergeFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    connect(actFormatItalic, &QAction::triggered, this,
            [this](bool on) { MergeFormat([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
    connect(actFormatUnderline, &QAction::triggered, this,
            [this](bool on) { MergeFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
    connect(actFormatStrikeThrough, &QAction::triggered, this,
            [this](bool on) { MergeFormat([on](QTextCharFormat& f) { f.setFontStrikeOut(on); }); });
    connect(actFormatLeftAlign, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignLeft); });
    connect(actFormatCenterAlign, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignHCenter); });
    connect(actFormatRightAlign, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignRight); });
    connect(actFormatBullets, &QAction::triggered, this, [this] { ToggleBullets(); });
    connect(actFormatFont, &QAction::triggered, this, [this] { ChooseFont(); });
    // This signal also comes when SelectionChange sets the combo box; BeforeChange then sees
    // FUpdating and MergeFormat does nothing.
    connect(cbFontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        const QStringList families{f.family()};
        MergeFormat([&families](QTextCharFormat& cf) { cf.setFontFamilies(families); });
    });
    connect(edFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        // The box holds whole points, so sizes are compared rounded: text of 10.5 points counts as
        // 11 and is not rewritten when the box says 11.
        if (qRound(rtfEditor->currentCharFormat().font().pointSizeF()) != size)
            MergeFormat([size](QTextCharFormat& cf) { cf.setFontPointSize(size); });
    });
    connect(rtfEditor, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
    connect(rtfEditor, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChange(); });
    connect(rtfEditor, &QTextEdit::selectionChanged, this, [this] { UpdateActionStates(); });
    connect(rtfEditor, &QTextEdit::undoAvailable, this, [this] { UpdateActionStates(); });
    connect(rtfEditor, &QTextEdit::textChanged, this, [this] { SelectionChange(); });

    // Kept as a replaceable function with a simple contract: true means AFont holds the user's
    // choice, false means it is untouched.
    ExecFontDialog = [this](QFont& AFont) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, AFont, this);
        if (ok)
            AFont = chosen;
        return ok;
    };
    SelectionChange();
    UpdateActionStates();
}

// The rich edit goes before the controls that follow its state.
TfrmRTF_Editor::~TfrmRTF_Editor()
{
    // Signals sent while the edit is torn down must not reach the lambdas of this frame. Left to
    // the QWidget destructor, the edit would outlive the members those lambdas use.
    disconnect(rtfEditor, nullptr, this, nullptr);
    delete rtfEditor;
}

// The text stays selectable and copyable, while formatting, font box and ruler are switched off.
// UpdateActionStates comes last so that cut, paste and undo follow the new state.
void TfrmRTF_Editor::SetReadOnly(bool AValue)
{
    rtfEditor->setReadOnly(AValue);
    S_SetReadOnlyLook(*rtfEditor, AValue);
    for (QAction* a : FFormatActions)
        a->setEnabled(!AValue);
    for (QWidget* w : {static_cast<QWidget*>(FirstInd), static_cast<QWidget*>(LeftInd),
                       static_cast<QWidget*>(RightInd), pnlRuler, pnlFont})
        w->setEnabled(!AValue);
    UpdateActionStates();
}

void TfrmRTF_Editor::UpdateActionStates()
{
    const bool selection = rtfEditor->textCursor().hasSelection();
    actEditCut->setEnabled(selection && !ReadOnly());
    actEditCopy->setEnabled(selection);
    actEditUndo->setEnabled(!ReadOnly() && rtfEditor->document()->isUndoAvailable());
    actEditPaste->setEnabled(!ReadOnly() && rtfEditor->canPaste());
}

// Shows the format at the cursor in actions, font controls and ruler. It runs on cursor moves,
// format changes and text changes, and some commands call it themselves to bring the controls back
// to what the document really holds.
void TfrmRTF_Editor::SelectionChange()
{
    // Setting the font box and the size box emits their change signals; while this flag is up
    // BeforeChange refuses, so merely moving the cursor never reformats text. The rollback
    // restores the earlier value, so nested calls are fine.
    const QScopedValueRollback guard(FUpdating, true);
    const QTextCharFormat f = rtfEditor->currentCharFormat();
    actFormatBold->setChecked(f.fontWeight() >= QFont::Bold);
    actFormatItalic->setChecked(f.fontItalic());
    actFormatUnderline->setChecked(f.fontUnderline());
    actFormatStrikeThrough->setChecked(f.fontStrikeOut());
    const Qt::Alignment a = rtfEditor->alignment();
    actFormatRightAlign->setChecked(a & Qt::AlignRight);
    actFormatCenterAlign->setChecked(a & Qt::AlignHCenter);
    // Left is the remaining case, so a justified paragraph also shows as left aligned.
    actFormatLeftAlign->setChecked(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
    actFormatBullets->setChecked(rtfEditor->textCursor().currentList() != nullptr);
    const QFont font = f.font();
    cbFontName->setCurrentFont(font);
    // pointSizeF is -1 for a font sized in pixels; the editor's own font size then stands in, and
    // 1 is the floor if that has no point size either.
    edFontSize->setValue(std::max(1, qRound(font.pointSizeF() > 0 ? font.pointSizeF() : rtfEditor->font().pointSizeF())));
    // During a drag the marker's position exists only on screen; placing it from the document
    // would pull it out of the user's hand.
    if (!FDragging)
        PlaceMarkers(ParagraphIndents());
    UpdateActionStates();
}

// The gate before a change: true means the caller may go on. It refuses while SelectionChange is
// filling the controls and when the editor is read-only; without a host callback everything else
// passes. Cursors taken before the call may point into replaced text, so callers fetch theirs
// afterwards.
bool TfrmRTF_Editor::BeforeChange()
{
    if (FUpdating || ReadOnly())
        return false;
    if (!OnBeforeChange)
        return true;
    // Putting the dataset into edit state may show the record's text again: the selection comes back.
    const QTextCursor before = rtfEditor->textCursor();
    const int anchor = before.anchor(), position = before.position();
    if (!OnBeforeChange())
        return false;
    QTextCursor c = rtfEditor->textCursor();
    // characterCount includes the closing paragraph mark, so the last valid position is one less.
    // If the reloaded text is "abc", end is 3 and a selection from 2 to 7 becomes 2 to 3.
    const int end = rtfEditor->document()->characterCount() - 1;
    c.setPosition(std::min(anchor, end));
    c.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
    rtfEditor->setTextCursor(c);
    return true;
}

// AChange sets only the properties it means to alter, and merging leaves the rest: making red
// italic text bold keeps it red and italic.
void TfrmRTF_Editor::MergeFormat(const std::function<void(QTextCharFormat&)>& AChange)
{
    if (!BeforeChange())
        return;
    QTextCharFormat f;
    AChange(f);
    QTextCursor c = rtfEditor->textCursor();
    c.mergeCharFormat(f);
    // Without a selection the cursor above changes no text; this call gives the edit the format
    // for what is typed next.
    rtfEditor->mergeCurrentCharFormat(f);
    // The click went to the tool bar or a font control; giving the focus back lets the user type
    // on.
    rtfEditor->setFocus();
}

void TfrmRTF_Editor::SetAlignment(Qt::Alignment AAlign)
{
    if (!BeforeChange())
        return;
    rtfEditor->setAlignment(AAlign);
    rtfEditor->setFocus();
}

// Turns the cursor's paragraph into a bulleted one, or takes it out of the list it is in.
void TfrmRTF_Editor::ToggleBullets()
{
    if (!BeforeChange())
        return;
    QTextCursor c = rtfEditor->textCursor();
    if (QTextList* list = c.currentList()) {
        // The format is read before the removal and written back with indent 0, because Qt adds
        // the list's indent to a paragraph leaving it, which would otherwise stay shifted to the
        // right.
        QTextBlockFormat bf = c.blockFormat();
        list->remove(c.block());
        bf.setIndent(0);
        c.setBlockFormat(bf);
    } else {
        c.createList(QTextListFormat::ListDisc);
    }
    SelectionChange();
    rtfEditor->setFocus();
}

// The read-only check comes before the dialog, so the user is not asked in vain. BeforeChange runs
// only inside MergeFormat, after the choice, so cancelling does not put the host into edit state.
void TfrmRTF_Editor::ChooseFont()
{
    if (ReadOnly())
        return;
    QFont font = rtfEditor->currentCharFormat().font();
    if (!ExecFontDialog || !ExecFontDialog(font))
        return;
    // FontPropertiesAll takes over every property of the chosen font, including those not set
    // explicitly.
    MergeFormat([&font](QTextCharFormat& f) { f.setFont(font, QTextCharFormat::FontPropertiesAll); });
    SelectionChange();
}

void TfrmRTF_Editor::SetEditorFont(const QFont& AFont)
{
    rtfEditor->setFont(AFont);
    // The default font governs text without a font of its own; runs with explicit formatting keep
    // theirs.
    rtfEditor->document()->setDefaultFont(AFont);
    rtfEditor->viewport()->update();
    RefreshRTFControls();
}

void TfrmRTF_Editor::SetFocus()
{
    setFocus();
    rtfEditor->setFocus();
}

// Toggling the action rather than the panel keeps the menu's check mark right.
void TfrmRTF_Editor::ShowRulerCmd()
{
    ShowRuler->toggle();
}

void TfrmRTF_Editor::ShowToolbarCmd()
{
    ShowToolbar->toggle();
}

// The right marker is measured from the ruler's right edge, so a new width moves it although the
// indent is unchanged.
void TfrmRTF_Editor::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!FDragging)
        PlaceMarkers(ParagraphIndents());
}

// --- Indents and the ruler

TfrmRTF_Editor::TIndents TfrmRTF_Editor::ParagraphIndents() const
{
    const QTextBlockFormat bf = rtfEditor->textCursor().blockFormat();
    // The document's indents are pixels: the first line starts at left margin + text indent.
    TIndents r;
    r.First = qRound((bf.leftMargin() + bf.textIndent()) / PixelsPerPoint);
    r.Left = qRound(-bf.textIndent() / PixelsPerPoint);
    r.Right = qRound(bf.rightMargin() / PixelsPerPoint);
    return r;
}

// The reverse of ParagraphIndents: First 15 and Left 15 give a left margin of 40 pixels and a text
// indent of -20. Margins are held at 0 or above. Only these three properties are merged, so
// alignment and list stay, and all paragraphs of a selection receive the same values.
void TfrmRTF_Editor::SetParagraphIndents(const TIndents& AIndents)
{
    if (!BeforeChange())
        return;
    QTextCursor c = rtfEditor->textCursor();
    QTextBlockFormat bf;
    bf.setLeftMargin(std::max(0.0, (AIndents.First + AIndents.Left) * PixelsPerPoint));
    bf.setTextIndent(-AIndents.Left * PixelsPerPoint);
    bf.setRightMargin(std::max(0.0, AIndents.Right * PixelsPerPoint));
    c.mergeBlockFormat(bf);
    SelectionChange();
}

// With First 15 and Left 15 the first-line marker goes to x = 22 and the left one to 41. On a
// ruler 300 wide, a right indent of 10 puts the right marker at 300 - 6 - 20 = 274.
void TfrmRTF_Editor::PlaceMarkers(const TIndents& AIndents)
{
    const int bottom = pbRuler->height() - LeftInd->height();
    FirstInd->move(PixelsOf(AIndents.First) + 2, 0);
    LeftInd->move(PixelsOf(AIndents.Left + AIndents.First) + 1, bottom);
    RightInd->move((pbRuler->width() - 6) - PixelsOf(AIndents.Right + 5), bottom);
}

void TfrmRTF_Editor::MarkerPress(TRulerMarkerKW* AMarker, int AX)
{
    if (ReadOnly())
        return;
    // From here on the pointer holds the marker by its centre, so it jumps there on the press.
    FDragOfs = AMarker->width() / 2;
    AMarker->move(AMarker->x() + AX - FDragOfs, AMarker->y());
    FDragging = true;
}

void TfrmRTF_Editor::MarkerMove(TRulerMarkerKW* AMarker, int AX)
{
    if (!FDragging)
        return;
    // x() + AX is the pointer in ruler coordinates, since AX is relative to the marker; less
    // FDragOfs it is the marker's left edge.
    int left = std::clamp(AMarker->x() + AX - FDragOfs, 0, pbRuler->width());
    // Snaps to the 10-pixel ticks plus the small offset PlaceMarkers draws each marker with: 47
    // becomes 42 for the first-line marker, 41 for the left and 40 for the right one.
    left = left / 10 * 10 + (AMarker == LeftInd ? 1 : AMarker == FirstInd ? 2 : 0);
    AMarker->move(left, AMarker->y());
}

void TfrmRTF_Editor::MarkerDrop(TRulerMarkerKW* AMarker)
{
    if (!FDragging)
        return;
    // Cleared before the indents are written, so that the SelectionChange calls below place the
    // markers again.
    FDragging = false;
    // Starting from the paragraph's present values keeps the indents whose markers were not
    // dragged.
    TIndents ind = ParagraphIndents();
    if (AMarker == FirstInd)
        ind.First = PointsOf(FirstInd->x() + FDragOfs - 7);
    // Left is relative to First, so it is worked out anew when either marker moves. Dragging the
    // first-line marker therefore leaves the other lines about where they were.
    if (AMarker == FirstInd || AMarker == LeftInd)
        ind.Left = PointsOf(LeftInd->x() + FDragOfs - 5) - ind.First;
    if (AMarker == RightInd)
        // The inverse of where the marker is drawn, so that a drop where it stands changes nothing.
        ind.Right = std::max(0, PointsOf((pbRuler->width() - 6) - RightInd->x()) - 5);
    SetParagraphIndents(ind);
    // If BeforeChange refused, nothing was written and no refresh took place; this call returns
    // the markers to the paragraph's real indents.
    SelectionChange();
}
