/*
 * Builds and fills a modal help dialog with a project line, a page of start parameters and a page
 * describing the INI file. S_ShowApplStartParam creates the form, hands both lists to Init and
 * runs it modally. Init sets the texts first and calls FitText last, because the memos derive
 * their size hints from the text they hold. Text reads the same widgets back, so it reflects what
 * Init put there.
 */
#include "application/kwFApplStartParam.h"

#include "application/kwApplLight.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A label that reports clicks through a plain callback, which avoids a signal and with it the need
// for Q_OBJECT.
class TClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // An unset OnClick is skipped, since calling an empty std::function would throw.
        if (e->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

// A read-only text whose size hint is its whole text, so the dialog opens without scrolling where the
// screen allows.
class TFitTextEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Measures the text as unwrapped lines, which fits the NoWrap mode set in Memo. Ten lines at a
    // spacing of 15 pixels ask for 150 pixels of height plus margins and scroll bar; the base
    // class hint remains the lower bound for short texts.
    QSize sizeHint() const override
    {
        const QFontMetrics fm = fontMetrics();
        const QStringList lines = toPlainText().split(u'\n');
        QTextOption option(Qt::AlignLeft);
        // Without the tab distance the measured width of a line with tabs would differ from the
        // drawn one.
        option.setTabStopDistance(tabStopDistance());
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line, option));
        const int margins = 2 * (frameWidth() + int(document()->documentMargin()));
        // Room for a scroll bar is added in both directions, so one bar appearing does not take
        // space from the text and force the other.
        const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return QSize(widest + margins + scroll + 4, int(lines.size()) * fm.lineSpacing() + margins + scroll)
            .expandedTo(QPlainTextEdit::sizeHint());
    }
};

QPlainTextEdit* Memo(QWidget* page, const char* name)
{
    auto* m = new TFitTextEdit(page);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The help lines up its columns with spaces and tabs: a fixed-width font keeps them aligned.
    m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A tab spans eight blanks of the fixed font, so this has to follow setFont.
    m->setTabStopDistance(8 * m->fontMetrics().horizontalAdvance(u' '));
    auto* l = new QVBoxLayout(page);
    l->addWidget(m);
    return m;
}

} // namespace

TfrmApplStartParamKW::TfrmApplStartParamKW(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmApplStartParamKW"));
    setWindowTitle(QStringLiteral("Project Startup Info"));

    lblProject = new QLabel(QStringLiteral("Project:"), this);
    lblProject->setObjectName(QStringLiteral("lblProject"));
    auto* info = new TClickLabel(this);
    info->OnClick = [this] { ImgInfoClick(); };
    imgInfo = info;
    imgInfo->setObjectName(QStringLiteral("imgInfo"));

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->setDocumentMode(true);
    tsParameters = new QWidget;
    tsParameters->setObjectName(QStringLiteral("tsParameters"));
    tsIniFile = new QWidget;
    tsIniFile->setObjectName(QStringLiteral("tsIniFile"));
    mmoParameters = Memo(tsParameters, "mmoParameters");
    mmoIniFile = Memo(tsIniFile, "mmoIniFile");
    // The pages were created without a parent; addTab makes the tab widget their owner.
    pgcMain->addTab(tsParameters, QStringLiteral("Start-Parameter"));
    pgcMain->addTab(tsIniFile, QStringLiteral("Ini-File Description"));

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(lblProject, 1);
    top->addWidget(imgInfo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgcMain, 1);
    layout->addWidget(buttons);
    resize(560, 400);
}

// Grows the dialog to its content but never past 80 percent of the available screen: 1920 x 1000
// allows 1536 x 800. The new text changed the memos' hints, and updateGeometry makes the layout
// ask for them again before sizeHint is read.
void TfrmApplStartParamKW::FitText()
{
    for (QPlainTextEdit* m : {mmoParameters, mmoIniFile})
        m->updateGeometry();
    QSize wanted = size().expandedTo(sizeHint());
    if (const QScreen* s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size() * 0.8);
    resize(wanted);
}

void TfrmApplStartParamKW::Init(const QStringList& AStartParams, const QStringList& AIniFileDescr)
{
    // Appends to the caption set in the constructor, so Init expects a freshly created dialog.
    lblProject->setText(lblProject->text() + u' ' + ApplicationSkemaLight().ApplicationProjectName().toUpper());
    pgcMain->setCurrentWidget(tsParameters);
    mmoParameters->setPlainText(AStartParams.join(u'\n'));
    mmoIniFile->setPlainText(AIniFileDescr.join(u'\n'));
    // Hides the page rather than removing it, so indexOf still finds it here and in Text.
    pgcMain->setTabVisible(pgcMain->indexOf(tsIniFile), !AIniFileDescr.isEmpty());
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = S_ThemeIcon(QStringLiteral("dialog-information"));
    imgInfo->setPixmap(icon.pixmap(32, 32));
    imgInfo->setToolTip(QStringLiteral("About"));
    imgInfo->setCursor(Qt::PointingHandCursor);
    FitText();
}

QString TfrmApplStartParamKW::Text() const
{
    QString text = lblProject->text() + u'\n' + mmoParameters->toPlainText() + u'\n';
    // Asks for the tab's own flag, not the page's visibility on screen, so the result is also
    // right before the dialog is shown.
    if (pgcMain->isTabVisible(pgcMain->indexOf(tsIniFile)))
        text += u'\n' + mmoIniFile->toPlainText() + u'\n';
    return text;
}

void TfrmApplStartParamKW::ImgInfoClick() { ApplicationSkemaLight().ShowAboutBox(); }

void S_ShowApplStartParam(const QStringList& AStartParams, const QStringList& AIniFileDescr)
{
    TfrmApplStartParamKW form;
    form.Init(AStartParams, AIniFileDescr);
    S_ShowModal(form);
}
