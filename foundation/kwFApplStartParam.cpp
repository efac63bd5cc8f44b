/*
 * Shows an application's start parameters and, when there is one, the description of its INI file,
 * each in a read-only tab. S_ShowApplStartParam is the entry: it builds the form, fills it through
 * Init and runs it modally. Text gives the same content as one string and leaves out the INI part
 * when Init has hidden its tab.
 */
#include "kwFApplStartParam.h"

#include "kwApplLight.h"
#include "kwDialogUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Takes a callback instead of declaring a signal, so this local class needs no Q_OBJECT.
class TClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

// Gives the page its layout, so it can be called once for a page that has none yet.
QPlainTextEdit* Memo(QWidget* page, const char* name)
{
    auto* m = new QPlainTextEdit(page);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    // Created without a parent; addTab below hands both pages to pgcMain, which then owns them.
    tsParameters = new QWidget;
    tsParameters->setObjectName(QStringLiteral("tsParameters"));
    tsIniFile = new QWidget;
    tsIniFile->setObjectName(QStringLiteral("tsIniFile"));
    mmoParameters = Memo(tsParameters, "mmoParameters");
    mmoIniFile = Memo(tsIniFile, "mmoIniFile");
    pgcMain->addTab(tsParameters, QStringLiteral("Start-Parameter"));
    pgcMain->addTab(tsIniFile, QStringLiteral("Ini-File Description"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(lblProject, 1);
    top->addWidget(imgInfo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgcMain, 1);
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    resize(560, 400);
}

// Meant for one call per form: the project name is appended to the label's current text, so a
// second call would show it twice.
void TfrmApplStartParamKW::Init(const QStringList& AStartParams, const QStringList& AIniFileDescr)
{
    lblProject->setText(lblProject->text() + u' ' + ApplicationSkemaLight().ApplicationProjectName().toUpper());
    pgcMain->setCurrentWidget(tsParameters);
    mmoParameters->setPlainText(AStartParams.join(u'\n'));
    mmoIniFile->setPlainText(AIniFileDescr.join(u'\n'));
    // Text reads this visibility to decide whether the INI part belongs to the result.
    pgcMain->setTabVisible(pgcMain->indexOf(tsIniFile), !AIniFileDescr.isEmpty());
    QIcon icon = QApplication::windowIcon();
    // An application without a window icon gets the style's information symbol, so the clickable
    // image is not left blank.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    imgInfo->setPixmap(icon.pixmap(32, 32));
}

// Reads from the controls, so it is useful only after Init. The tab's own visibility is tested,
// not whether the form is on screen.
QString TfrmApplStartParamKW::Text() const
{
    QString text = lblProject->text() + u'\n' + mmoParameters->toPlainText() + u'\n';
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
