/*
 * Builds the about dialog in code: a white block of product lines, an address box, a version line,
 * a column of coloured panels and an OK button. The constructor puts in placeholder texts, and
 * Init then replaces them with the values of the application's version information. Call Init
 * before showing the dialog, or the placeholders stay visible.
 */
#include "kwFAbout.h"

#include "kwApplVersionInfo.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Looks like a label but lets the text be selected with the mouse; without frame and focus it
// stays out of the tab order.
QLineEdit* Line(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFrame(false);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

TfrmAboutKW::TfrmAboutKW(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAboutKW"));
    setWindowTitle(QStringLiteral("About"));

    auto* top = new QFrame(this);
    // A plain child frame does not paint its Window colour unless this is set, so the white would
    // not show.
    top->setAutoFillBackground(true);
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, Qt::white);
    top->setPalette(pal);
    edProductName = Line(top, "edProductName", QStringLiteral("Schemabank Editor"));
    edVersion = Line(top, "edVersion", QStringLiteral("Version"));
    edCopyright = Line(top, "edCopyright", QString());
    auto* topLayout = new QVBoxLayout(top);
    for (QWidget* w : {edProductName, edVersion, edCopyright})
        topLayout->addWidget(w);

    rtfAddress = new QTextEdit(this);
    rtfAddress->setObjectName(QStringLiteral("rtfAddress"));
    rtfAddress->setReadOnly(true);
    rtfAddress->setFocusPolicy(Qt::NoFocus);
    edSkemaVersion = Line(this, "edSkemaVersion", QString());

    // The logo: a column of coloured panels.
    auto* logo = new QVBoxLayout;
    for (const QColor& c : {QColor(0x1F, 0x4E, 0x79), QColor(0x2E, 0x75, 0xB6), QColor(0x9D, 0xC3, 0xE6)}) {
        auto* panel = new QFrame(this);
        panel->setFixedSize(24, 24);
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, c);
        panel->setPalette(p);
        logo->addWidget(panel);
    }
    logo->addStretch();

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* body = new QVBoxLayout;
    body->addWidget(top);
    body->addWidget(rtfAddress);
    body->addWidget(edSkemaVersion);
    auto* row = new QHBoxLayout;
    row->addLayout(body);
    row->addLayout(logo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    // Measured with the placeholder texts; what Init sets later does not change the size.
    setFixedSize(sizeHint());
    FormCreate();
}

// Runs at the end of the constructor because it needs edSkemaVersion to exist. The Qt version is
// the one compiled against, not the one loaded at run time.
void TfrmAboutKW::FormCreate()
{
    edSkemaVersion->setText(QStringLiteral("Schemabank Version: 14.00.00 (Qt %1)").arg(QLatin1String(QT_VERSION_STR)));
}

void TfrmAboutKW::Init(TApplFileVersionInfoKW& FileInfo, const QString& AAddress)
{
    setWindowTitle(FileInfo.FileDescription());
    edProductName->setText(FileInfo.ProductName());
    edVersion->setText(QStringLiteral("Version ") + FileInfo.LongFileVersion());
    edCopyright->setText(FileInfo.Copyright());
    // An empty address leaves the box as it was. The text is set as plain text, so markup in it is
    // shown, not interpreted.
    if (!AAddress.isEmpty())
        rtfAddress->setPlainText(AAddress);
}
