/*
 * Builds the dialog's widgets once in the constructor, with two contact blocks side by side, and
 * fills them for an edition in a second step. Until Init or InitForEdition has run, the labels
 * hold no contact data, version or notice, so one of them must run before the box is shown. The
 * contact data are constant records that InitForEdition copies into the labels of a block. A click
 * travels from a link label through its OnClick callback to OpenText, which reads the target back
 * from the label, so what is displayed is also what is opened.
 */
#include "fAbout.h"

#include "main/fLogo.h"
#include "utils/kwWinAPI.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// One firm's entry as literals that are decoded as UTF-8 when they are copied into labels. The
// line breaks in an address become lines of one label, and an empty string marks an entry the firm
// does not show.
struct TContact
{
    const char* Name;
    const char* Address;
    const char* Internet;
    const char* Email;
};

// The maker and the partner firms of the editions.
const TContact Maker{"Velmora Software GmbH",
                     "Lindenstrasse 14\n80331 Munich, Germany\nPhone: +49 89 5550 1400\nFax: +49 89 5550 1401",
                     "https://www.velmora.example", "info@velmora.example"};
// Used when the maker stands in the second block. Its internet and email entries are empty, so
// that edition hides their rows as well.
const TContact MakerShort{"Velmora Software GmbH", "Munich, Germany", "", ""};
const TContact Pellor{"Pellor Consulting Ltd.",
                      "12 Harbour Street\nLeeds LS1 4AB, United Kingdom\nPhone: +44 113 555 0190\nFax: +44 113 555 0191",
                      "https://www.pellor.example", "support@pellor.example"};
const TContact Zerix{"Zerix Data Systems Inc.",
                     "400 Commerce Drive, Suite 210\nAustin, TX 78701, USA\nPhone: +1 512 555 0142\nFax: +1 512 555 0143",
                     "https://www.zerix.example", "erp-browser@zerix.example"};

// The parent owns the label, so callers keep the pointer without deleting it.
QLabel* NewLabel(QWidget* AParent, const QString& AName, const QString& AText = QString())
{
    auto* l = new QLabel(AText, AParent);
    l->setObjectName(AName);
    return l;
}

// Only gives the label the look of a link; a click does nothing until OnClick is set. The colour
// comes from the palette's link role and so follows the desktop's theme.
TClickLabelKW* NewLink(QWidget* AParent, const QString& AName)
{
    auto* l = new TClickLabelKW(AParent);
    l->setObjectName(AName);
    l->setCursor(Qt::PointingHandCursor);
    l->setForegroundRole(QPalette::Link);
    // The font is changed on a copy and set back, as a change to the copy alone would not reach
    // the label.
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

} // namespace

void TClickLabelKW::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class handles the release first. The position is then tested against the label
    // itself, so dragging off the label before letting go cancels the click: on a label 100 wide,
    // a release at x = 120 is ignored. An unset OnClick is skipped, since calling an empty
    // std::function throws.
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
}

TfrmAboutTalvex::TfrmAboutTalvex(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmAboutTalvex"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    // No outer margin here, so the panel's background reaches the dialog's edges; the panel keeps
    // its own margin of 16.
    root->setContentsMargins(0, 0, 0, 0);

    pnlLogo = new QWidget(this);
    pnlLogo->setObjectName(QStringLiteral("pnlLogo"));
    pnlLogo->setBackgroundRole(QPalette::Base);
    // Without this a plain child widget would not paint the background role set above.
    pnlLogo->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(pnlLogo);
    panel->setContentsMargins(16, 16, 16, 16);
    imgLogo = NewLabel(pnlLogo, QStringLiteral("imgLogo"));
    // The picture is stretched to the label's size, so its proportions depend wholly on the fixed
    // size that InitForEdition sets.
    imgLogo->setScaledContents(true);
    panel->addWidget(imgLogo, 0, Qt::AlignHCenter);
    lblTalvexVersion = NewLabel(pnlLogo, QStringLiteral("lblTalvexVersion"));
    lblTalvexVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->addWidget(lblTalvexVersion);
    lblNotice = NewLabel(pnlLogo, QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    panel->addWidget(lblNotice);
    panel->addSpacing(8);

    auto* blocks = new QHBoxLayout;
    // Builds one contact block and hands the new widgets back through the reference parameters.
    // The grid rows are header, address, gap, internet, gap, email and a stretch row. The two gap
    // pointers may be null when the caller has no need to resize the gaps later.
    auto block = [this](QLabel*& AHeader, QLabel*& AAddress, QLabel*& AInternetHeader, TClickLabelKW*& AInternet,
                        QLabel*& AEmailHeader, TClickLabelKW*& AEmail, const QString& APrefix,
                        QSpacerItem** AInternetGap, QSpacerItem** AEmailGap) {
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(2);
        AHeader = NewLabel(pnlLogo, QStringLiteral("lbl") + APrefix + QStringLiteral("Header"));
        QFont bold = AHeader->font();
        bold.setBold(true);
        AHeader->setFont(bold);
        grid->addWidget(AHeader, 0, 0, 1, 2);
        // The address label's name depends on the prefix: "Prod" takes nothing from the first part
        // and gives lblProdAddress, while "Oem" gives "OEM" plus "Address", thus lblOEMAddress.
        AAddress = NewLabel(pnlLogo, QStringLiteral("lbl") + APrefix.toUpper().left(APrefix == u"Prod" ? 0 : 3) +
                                         (APrefix == u"Prod" ? QStringLiteral("ProdAddress") : QStringLiteral("Address")));
        AAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(AAddress, 1, 0, 1, 2);
        // The gap starts without height and belongs to the grid; the stored pointer lets
        // InitForEdition widen it.
        auto* gap1 = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        grid->addItem(gap1, 2, 0);
        const QString p = APrefix == u"Prod" ? QStringLiteral("Prod") : QStringLiteral("OEM");
        AInternetHeader = NewLabel(pnlLogo, QStringLiteral("lbl") + p + QStringLiteral("InternetHeader"),
                                   QStringLiteral("Internet:"));
        AInternet = NewLink(pnlLogo, QStringLiteral("lbl") + p + QStringLiteral("InternetText"));
        grid->addWidget(AInternetHeader, 3, 0);
        grid->addWidget(AInternet, 3, 1);
        auto* gap2 = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        grid->addItem(gap2, 4, 0);
        AEmailHeader = NewLabel(pnlLogo, QStringLiteral("lbl") + p + QStringLiteral("EmailHeader"), QStringLiteral("email:"));
        AEmail = NewLink(pnlLogo, QStringLiteral("lbl") + p + QStringLiteral("EmailText"));
        grid->addWidget(AEmailHeader, 5, 0);
        grid->addWidget(AEmail, 5, 1);
        grid->setColumnStretch(1, 1);
        // The empty last row takes the spare height, so the shorter of the two blocks stays at the
        // top.
        grid->setRowStretch(6, 1);
        if (AInternetGap)
            *AInternetGap = gap1;
        if (AEmailGap)
            *AEmailGap = gap2;
        return grid;
    };
    blocks->addLayout(block(lblProdHeader, lblProdAddress, lblProdInternetHeader, lblProdInternetText,
                            lblProdEmailHeader, lblProdEmailText, QStringLiteral("Prod"), &FProdInternetGap,
                            &FProdEmailGap));
    blocks->addSpacing(24);
    blocks->addLayout(block(lblOemHeader, lblOEMAddress, lblOEMInternetHeader, lblOEMInternetText, lblOEMEmailHeader,
                            lblOEMEmailText, QStringLiteral("Oem"), nullptr, nullptr));
    lblOEMAddress->setObjectName(QStringLiteral("lblOEMAddress"));
    panel->addLayout(blocks);
    root->addWidget(pnlLogo, 1);

    // The callbacks may capture this because the labels are children of the dialog and are
    // destroyed with it.
    lblProdInternetText->OnClick = [this] { lblProdInternetTextClick(); };
    lblProdEmailText->OnClick = [this] { lblProdEmailTextClick(); };
    lblOEMInternetText->OnClick = [this] { lblOEMInternetTextClick(); };
    lblOEMEmailText->OnClick = [this] { lblOEMEmailTextClick(); };

    pnlButtons = new QDialogButtonBox(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnOk = pnlButtons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(11, 6, 11, 11);
    buttons->addWidget(pnlButtons);
    root->addLayout(buttons);
}

// With the area of 360 by 128, a picture of 600 by 100 is limited by its width: factor 0.6, result
// 360 by 60. One of 200 by 200 is limited by its height: factor 0.64, result 128 by 128. Small
// pictures are enlarged in the same way.
QSize TfrmAboutTalvex::LogoScaledSize(QSize AArea, QSize APicture)
{
    // Keeps zero out of the divisions below; the result is then the default, invalid QSize.
    if (APicture.width() <= 0 || APicture.height() <= 0 || AArea.height() <= 0)
        return {};
    const double W = AArea.width(), H = AArea.height(), w = APicture.width(), h = APicture.height();
    const double f = W / H < w / h ? W / w : H / h;
    return {static_cast<int>(std::lround(w * f)), static_cast<int>(std::lround(h * f))};
}

// The closing year is read from the system clock at each call, so in 2030 the range reads
// 2003-2030.
QString TfrmAboutTalvex::OwnershipNotice()
{
    return QStringLiteral("Copyright \u00A9 2003-") + QDate::currentDate().toString(QStringLiteral("yyyy")) +
           QStringLiteral(" Velmora Software GmbH. All rights reserved. This program is protected by copyright law "
                          "and international treaties.");
}

void TfrmAboutTalvex::Init() { InitForEdition(TTalvexProgSetting::OemVersion()); }

// Can run again for another edition: it first undoes what an earlier fill hid or widened, then
// applies what is special to the new one.
void TfrmAboutTalvex::InitForEdition(TTalvexOEMVersion AEdition)
{
    setWindowTitle(QStringLiteral("About ") + TTalvexProgSetting::OemVersionNameLong(AEdition));

    {
        // The logo form is made only to borrow its picture. The pixmap is held by value, so it
        // outlives the form, which is destroyed at the end of this block.
        std::unique_ptr<TfrmLogoBaseKW> logo = CreateLogoFormOfEdition(AEdition);
        const QPixmap pm = logo->imgLogo->pixmap();
        imgLogo->setPixmap(pm);
        imgLogo->setFixedSize(LogoScaledSize(QSize(LogoAreaWidth, LogoAreaHeight), pm.size()));
    }

    auto fill = [](const TContact& c, QLabel* AHeader, QLabel* AAddress, QLabel* AInternet, QLabel* AEmail) {
        AHeader->setText(QString::fromUtf8(c.Name));
        AAddress->setText(QString::fromUtf8(c.Address));
        AInternet->setText(QString::fromUtf8(c.Internet));
        AEmail->setText(QString::fromUtf8(c.Email));
    };
    const QList<QWidget*> oemBlock{lblOemHeader,      lblOEMAddress,      lblOEMInternetHeader,
                                   lblOEMInternetText, lblOEMEmailHeader, lblOEMEmailText};
    for (QWidget* w : oemBlock)
        w->setVisible(true);
    // Back to no gap, as one edition below widens both.
    FProdInternetGap->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    FProdEmailGap->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);

    switch (AEdition) {
    case TTalvexOEMVersion::oemPellor:
        fill(Maker, lblProdHeader, lblProdAddress, lblProdInternetText, lblProdEmailText);
        fill(Pellor, lblOemHeader, lblOEMAddress, lblOEMInternetText, lblOEMEmailText);
        break;
    case TTalvexOEMVersion::oemZerixCorundPF:
        fill(Maker, lblProdHeader, lblProdAddress, lblProdInternetText, lblProdEmailText);
        fill(Zerix, lblOemHeader, lblOEMAddress, lblOEMInternetText, lblOEMEmailText);
        // The partner's name and internet address only: the rows below move up.
        lblOEMAddress->setVisible(false);
        lblOEMEmailHeader->setVisible(false);
        lblOEMEmailText->setVisible(false);
        break;
    // The roles are swapped here: the partner takes the first block and the maker the second, in
    // its short form. The heights of 6 and 15 spread the rows of the first block.
    case TTalvexOEMVersion::oemZerixDurano:
        fill(Zerix, lblProdHeader, lblProdAddress, lblProdInternetText, lblProdEmailText);
        FProdInternetGap->changeSize(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
        FProdEmailGap->changeSize(0, 15, QSizePolicy::Minimum, QSizePolicy::Fixed);
        fill(MakerShort, lblOemHeader, lblOEMAddress, lblOEMInternetText, lblOEMEmailText);
        for (QWidget* w : {static_cast<QWidget*>(lblOEMInternetHeader), static_cast<QWidget*>(lblOEMInternetText),
                           static_cast<QWidget*>(lblOEMEmailHeader), static_cast<QWidget*>(lblOEMEmailText)})
            w->setVisible(false);
        break;
    default:
        fill(Maker, lblProdHeader, lblProdAddress, lblProdInternetText, lblProdEmailText);
        // No partner: the block is hidden and its entries emptied, so nothing there can be clicked.
        for (QWidget* w : oemBlock)
            w->setVisible(false);
        lblOEMInternetText->clear();
        lblOEMEmailText->clear();
        break;
    }
    // Changing a spacer's size does not notify a layout, so the dialog's layout is told to drop
    // its cached sizes.
    if (layout())
        layout()->invalidate();

    lblTalvexVersion->setText(QStringLiteral("Version: ") + TTalvexProgSetting::FileVersionAsString());
    lblNotice->setText(OwnershipNotice());
}

// Does nothing for an empty label. A bare mail address gets "mailto:" in front so the desktop
// picks the mail program; a text that already starts with it, or an internet entry, is passed on
// unchanged.
void TfrmAboutTalvex::OpenText(const QLabel* ALabel, bool AMail)
{
    const QString text = ALabel->text();
    if (text.isEmpty())
        return;
    // A failing open is ignored: the address stays readable in the box.
    S_ShellExecuteFile(AMail && !text.startsWith(QStringLiteral("mailto:")) ? QStringLiteral("mailto:") + text : text,
                       QString(), shellVerbOpen);
}
