/*
 * Builds the about dialog in code and fills it from the version data of a file. The constructor
 * creates the widgets with provisional texts and ends with FormCreate; Init then replaces the
 * product lines and the address. FileInfo must have been read before Init, since an unread one
 * answers its string values with their key names, which would appear as the texts.
 */
#include "application/kwFAbout.h"

#include "application/kwApplVersionInfo.h"
#include "application/kwLook.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The field looks like a label: no frame, no editing, no focus. It belongs to parent, which
// deletes it.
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

    // The product lines stand on the base colour of the palette, the product name larger.
    auto* top = new QFrame(this);
    // The background role shows only when the frame fills its own background.
    top->setAutoFillBackground(true);
    top->setBackgroundRole(QPalette::Base);
    edProductName = Line(top, "edProductName", QStringLiteral("Schemabank Editor"));
    QFont big = edProductName->font();
    big.setBold(true);
    // Relative to the user's font: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    edProductName->setFont(big);
    edVersion = Line(top, "edVersion", QStringLiteral("Version"));
    edCopyright = Line(top, "edCopyright", QString());
    auto* logo = new QLabel(top);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(S_ApplicationIcon().pixmap(64, 64));
    logo->setAlignment(Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    for (QWidget* w : {edProductName, edVersion, edCopyright})
        lines->addWidget(w);
    lines->addStretch();
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(logo);
    topLayout->addLayout(lines, 1);

    rtfAddress = new QTextEdit(this);
    rtfAddress->setObjectName(QStringLiteral("rtfAddress"));
    rtfAddress->setReadOnly(true);
    rtfAddress->setFocusPolicy(Qt::NoFocus);
    // Room for four lines of text, measured in the widget's own font.
    rtfAddress->setMinimumHeight(rtfAddress->fontMetrics().lineSpacing() * 4);
    edSkemaVersion = Line(this, "edSkemaVersion", QString());
    QPalette onWindow = edSkemaVersion->palette();
    // A line edit paints its background in the Base colour. Giving it the Window colour lets the
    // line blend into the dialog.
    onWindow.setColor(QPalette::Base, onWindow.color(QPalette::Window));
    edSkemaVersion->setPalette(onWindow);

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(rtfAddress, 1);
    layout->addWidget(edSkemaVersion);
    layout->addWidget(buttons);
    // Must come last, as it writes to the widgets created above.
    FormCreate();
}

void TfrmAboutKW::FormCreate()
{
    edSkemaVersion->setText(QStringLiteral("Schemabank Version: 14.00.00 (Qt %1)").arg(QLatin1String(QT_VERSION_STR)));
    FitLines();
}

void TfrmAboutKW::FitLines()
{
    // A line edit does not widen with its text, so the minimum width is set from it, with two
    // average characters to spare. It has to run again after each change of the texts.
    for (QLineEdit* e : {edProductName, edVersion, edCopyright, edSkemaVersion})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(e->text()) + 2 * e->fontMetrics().averageCharWidth());
}

void TfrmAboutKW::Init(TApplFileVersionInfoKW& FileInfo, const QString& AAddress)
{
    setWindowTitle(FileInfo.FileDescription());
    edProductName->setText(FileInfo.ProductName());
    // Gives, for example, "Version 14.2.1  (Build 7)", or just "Version 14.2.1" when the build is
    // 0.
    edVersion->setText(QStringLiteral("Version ") + FileInfo.LongFileVersion());
    edCopyright->setText(FileInfo.Copyright());
    // An empty address leaves the present text alone; in a new dialog that is empty, so the area
    // gets hidden below.
    if (!AAddress.isEmpty())
        rtfAddress->setPlainText(AAddress);
    // The texts set above can be longer than the provisional ones, so the widths are measured
    // again.
    FitLines();
    // An empty address area would only show a blank box.
    rtfAddress->setVisible(!rtfAddress->document()->isEmpty());
}
