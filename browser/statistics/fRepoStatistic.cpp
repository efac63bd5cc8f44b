/*
 * Builds the whole dialog in the constructor with an empty memo, which Init then fills and may
 * fill again, while the button and the key handler settle how the dialog closes.
 */
#include "fRepoStatistic.h"

#include "application/kwLook.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TfrmRepoStatistic::TfrmRepoStatistic(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmRepoStatistic"));
    setWindowTitle(QStringLiteral("Statistics"));
    auto* root = new QVBoxLayout(this);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setBackgroundRole(QPalette::Mid);
    // A plain widget paints its background role only with auto fill on; without this the Mid
    // colour would not show.
    pnlHeader->setAutoFillBackground(true);
    auto* header = new QHBoxLayout(pnlHeader);
    imgStatistic = new QLabel(pnlHeader);
    imgStatistic->setObjectName(QStringLiteral("imgStatistic"));
    imgStatistic->setPixmap(S_ThemeIcon(QStringLiteral("dialog-information")).pixmap(24, 24));
    header->addWidget(imgStatistic);
    Label1 = new QLabel(QStringLiteral("Repository Statistics"), pnlHeader);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    header->addWidget(Label1, 1);
    root->addWidget(pnlHeader);

    MmStatistic = new QPlainTextEdit(this);
    MmStatistic->setObjectName(QStringLiteral("MmStatistic"));
    MmStatistic->setReadOnly(true);
    MmStatistic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmStatistic->setLineWrapMode(QPlainTextEdit::NoWrap);
    S_SetReadOnlyLook(*MmStatistic);
    // Measured after the read-only look is applied, so a font set there would count; the minimum
    // is about 72 average characters by 30 lines.
    const QFontMetrics fm(MmStatistic->font());
    MmStatistic->setMinimumSize(fm.averageCharWidth() * 72, fm.lineSpacing() * 30);
    root->addWidget(MmStatistic, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("pnlBtn"));
    btnOk = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    root->addWidget(buttons);
}

void TfrmRepoStatistic::Init(const QString& AText)
{
    // The pair \r\n stands first in the pattern so that it counts as one break: "a\r\nb" gives two
    // lines, where matching \r first would put an empty line between them.
    MmStatistic->setPlainText(AText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).join(u'\n'));
}

void TfrmRepoStatistic::keyPressEvent(QKeyEvent* e)
{
    // QDialog would answer Escape with reject(). Other keys go on to the base class, where Enter
    // presses the default button.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
