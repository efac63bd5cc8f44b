/*
 * Draws a logo at run time from the bundled icon, an edition's long name and a fixed line of text,
 * and puts it into a label filling the window. CreateLogoFormOfEdition picks the class, whose
 * constructor hands its own edition to the base, which calls DrawLogo. The caller owns the window
 * returned.
 */
#include "fLogo.h"

#include "application/kwLook.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Needs a running QGuiApplication, as pixmaps and font metrics do.
QPixmap DrawLogo(TTalvexOEMVersion AEdition)
{
    const QString name = TTalvexProgSetting::OemVersionNameLong(AEdition);
    QFont title;
    title.setPointSize(20);
    title.setBold(true);
    QFont sub;
    sub.setPointSize(10);
    const QFontMetrics fmTitle(title);
    const QFontMetrics fmSub(sub);
    const QString subText = QStringLiteral("Understand the database behind your ERP system");
    const int icon = 96;
    const int textWidth = std::max(fmTitle.horizontalAdvance(name), fmSub.horizontalAdvance(subText));
    // A margin of 16 on each side plus a gap of 16 between icon and text: a text 300 wide gives
    // 444 by 128.
    QPixmap pm(icon + 48 + textWidth, icon + 32);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(16, 16, S_BundledIcon(QStringLiteral("talvex")).pixmap(icon, icon));
    p.setPen(QColor(40, 70, 110));
    p.setFont(title);
    p.drawText(QRect(icon + 32, 16, textWidth, icon / 2), Qt::AlignLeft | Qt::AlignBottom, name);
    p.setPen(QColor(90, 90, 90));
    p.setFont(sub);
    // The name sits at the bottom of its box, ending at 64, and this line at the top of its own,
    // from 68, so they stay together at differing font heights.
    p.drawText(QRect(icon + 32, 16 + icon / 2 + 4, textWidth, icon / 2), Qt::AlignLeft | Qt::AlignTop, subText);
    return pm;
}

} // namespace

TfrmLogoBaseKW::TfrmLogoBaseKW(const QString& AFormName, TTalvexOEMVersion AEdition)
{
    setObjectName(AFormName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(DrawLogo(AEdition));
    layout->addWidget(imgLogo);
}

std::unique_ptr<TfrmLogoBaseKW> CreateLogoFormOfEdition(TTalvexOEMVersion AEdition)
{
    switch (AEdition) {
    case TTalvexOEMVersion::oemPellor:
        return std::make_unique<TfrmLogoPellor>();
    case TTalvexOEMVersion::oemZerixCorundPF:
        return std::make_unique<TfrmLogoZerixCorundPF>();
    case TTalvexOEMVersion::oemZerixDurano:
        return std::make_unique<TfrmLogoZerixDurano>();
    // An edition with its own class needs a case above to be reached.
    default:
        return std::make_unique<TfrmLogoTalvex>();
    }
}
