#include "kwDBRTFEditor.h"

#include "kwDBFieldsInts.h"

#include <QActionGroup>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Ticks every 10 pixels, a long one every 30, across the middle line.
class TRulerKW : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {100, 14}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        const int mid = height() / 2;
        p.drawLine(0, mid, width(), mid);
        for (int x = 0, n = 0; x < width(); x += 10, ++n)
            p.drawLine(x, n % 3 == 0 ? 0 : mid - 2, x, n % 3 == 0 ? height() : mid + 2);
    }
};

QAction* MakeAction(QObject* AOwner, const char* AIcon, const QString& ACaption, const QString& AHint, bool ACheckable,
                    const QKeySequence& AKey = {})
{
    auto* a = new QAction(S_KitIcon(AIcon, QStyle::SP_FileIcon), ACaption, AOwner);
    a->setToolTip(AHint);
    a->setCheckable(ACheckable);
    if (!AKey.isEmpty())
        a->setShortcut(AKey);
    return a;
}

} // namespace

TfrmRTF_Editor::TfrmRTF_Editor(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmRTF_Editor"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbToolbar"));
    bar->setIconSize(QSize(16, 16));
    pnlToolbar = bar;
    actFormatBold =
        MakeAction(this, "format-text-bold", QStringLiteral("Bold"), QStringLiteral("Bold"), true, QKeySequence::Bold);
    actFormatItalic = MakeAction(this, "format-text-italic", QStringLiteral("Italic"), QStringLiteral("Italic"), true,
                                 QKeySequence::Italic);
    actFormatUnderline = MakeAction(this, "format-text-underline", QStringLiteral("Underline"),
                                    QStringLiteral("Underline"), true, QKeySequence::Underline);
    actFormatStrikeThrough = MakeAction(this, "format-text-strikethrough", QStringLiteral("Strikethrough"),
                                        QStringLiteral("Strikethrough"), true);
    actFormatLeftAlign =
        MakeAction(this, "format-justify-left", QStringLiteral("Left Align"), QStringLiteral("Align Left"), true);
    actFormatCenterAlign =
        MakeAction(this, "format-justify-center", QStringLiteral("Center Align"), QStringLiteral("Align Center"), true);
    actFormatRightAlign =
        MakeAction(this, "format-justify-right", QStringLiteral("Right Align"), QStringLiteral("Align Right"), true);
    actFormatBullets = MakeAction(this, "format-list-unordered", QStringLiteral("Insert Bullets"),
                                  QStringLiteral("Enter bullet mode"), true);
    auto* align = new QActionGroup(this);
    for (QAction* a : {actFormatLeftAlign, actFormatCenterAlign, actFormatRightAlign})
        align->addAction(a);
    bar->addActions({actFormatBold, actFormatItalic, actFormatUnderline, actFormatStrikeThrough});
    bar->addSeparator();
    bar->addActions({actFormatLeftAlign, actFormatCenterAlign, actFormatRightAlign});
    bar->addSeparator();
    bar->addAction(actFormatBullets);
    FFormatActions = {actFormatBold,      actFormatItalic,      actFormatUnderline,  actFormatStrikeThrough,
                      actFormatLeftAlign, actFormatCenterAlign, actFormatRightAlign, actFormatBullets};
    lay->addWidget(bar);

    pnlRuler = new TRulerKW(this);
    pnlRuler->setObjectName(QStringLiteral("pnlRuler"));
    lay->addWidget(pnlRuler);

    rtfEditor = new QTextEdit(this);
    rtfEditor->setObjectName(QStringLiteral("rtfEditor"));
    rtfEditor->setAcceptRichText(true);
    rtfEditor->setTabChangesFocus(false);
    lay->addWidget(rtfEditor, 1);

    ShowRuler = new QAction(QStringLiteral("ShowRuler"), this);
    ShowRuler->setCheckable(true);
    ShowToolbar = new QAction(QStringLiteral("ShowToolbar"), this);
    ShowToolbar->setCheckable(true);
    connect(ShowRuler, &QAction::toggled, pnlRuler, &QWidget::setVisible);
    connect(ShowToolbar, &QAction::toggled, pnlToolbar, &QWidget::setVisible);
    pnlRuler->hide();
    pnlToolbar->hide();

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
    connect(rtfEditor, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
    connect(rtfEditor, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChange(); });
}

void TfrmRTF_Editor::SetReadOnly(bool AValue)
{
    rtfEditor->setReadOnly(AValue);
    for (QAction* a : FFormatActions)
        a->setEnabled(!AValue);
    pnlRuler->setEnabled(!AValue);
}

void TfrmRTF_Editor::SelectionChange()
{
    const QScopedValueRollback guard(FUpdating, true);
    const QTextCharFormat f = rtfEditor->currentCharFormat();
    actFormatBold->setChecked(f.fontWeight() >= QFont::Bold);
    actFormatItalic->setChecked(f.fontItalic());
    actFormatUnderline->setChecked(f.fontUnderline());
    actFormatStrikeThrough->setChecked(f.fontStrikeOut());
    const Qt::Alignment a = rtfEditor->alignment();
    actFormatRightAlign->setChecked(a & Qt::AlignRight);
    actFormatCenterAlign->setChecked(a & Qt::AlignHCenter);
    actFormatLeftAlign->setChecked(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
    actFormatBullets->setChecked(rtfEditor->textCursor().currentList() != nullptr);
}

bool TfrmRTF_Editor::BeforeChange()
{
    return !FUpdating && !ReadOnly() && (!OnBeforeChange || OnBeforeChange());
}

void TfrmRTF_Editor::MergeFormat(const std::function<void(QTextCharFormat&)>& AChange)
{
    if (!BeforeChange())
        return;
    QTextCharFormat f;
    AChange(f);
    QTextCursor c = rtfEditor->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    rtfEditor->mergeCurrentCharFormat(f);
    rtfEditor->setFocus();
}

void TfrmRTF_Editor::SetAlignment(Qt::Alignment AAlign)
{
    if (!BeforeChange())
        return;
    rtfEditor->setAlignment(AAlign);
    rtfEditor->setFocus();
}

void TfrmRTF_Editor::ToggleBullets()
{
    if (!BeforeChange())
        return;
    QTextCursor c = rtfEditor->textCursor();
    if (QTextList* list = c.currentList()) {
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

void TfrmRTF_Editor::ShowRulerCmd()
{
    ShowRuler->toggle();
}

void TfrmRTF_Editor::ShowToolbarCmd()
{
    ShowToolbar->toggle();
}
