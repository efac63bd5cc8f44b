/*
 * Builds a frameless window with a title strip over a white "Loading ...." area, and keeps at most
 * one of them alive in a file-local owner. ShowSplash replaces, fills, centres and paints it;
 * HideSplash frees it, after which CurrentSplash returns nullptr and pointers obtained from it
 * earlier dangle.
 */
#include "fSplash.h"

#include "settings/TalvexProgSettings.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

namespace {
std::unique_ptr<TfrmSplash> Splash;
}

// Leaves lblTop empty: ShowSplash fills in the product name. The panels and labels are children of
// the window and are freed with it.
TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setCursor(Qt::WaitCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlBackground = new QWidget(this);
    pnlBackground->setObjectName(QStringLiteral("pnlBackground"));
    pnlBackground->setAutoFillBackground(true);
    QPalette bg = pnlBackground->palette();
    bg.setColor(QPalette::Window, QColor(234, 233, 216));
    pnlBackground->setPalette(bg);
    outer->addWidget(pnlBackground);
    auto* inner = new QVBoxLayout(pnlBackground);
    // The 2-pixel margin lets the colour of pnlBackground show as a rim around the two inner
    // panels.
    inner->setContentsMargins(2, 2, 2, 2);
    inner->setSpacing(0);

    pnlTop = new QWidget(pnlBackground);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setAutoFillBackground(true);
    QPalette top = pnlTop->palette();
    top.setColor(QPalette::Window, QColor(78, 119, 162));
    top.setColor(QPalette::WindowText, Qt::white);
    pnlTop->setPalette(top);
    pnlTop->setMinimumHeight(33);
    auto* topLayout = new QHBoxLayout(pnlTop);
    topLayout->setContentsMargins(8, 4, 8, 4);
    lblTop = new QLabel(pnlTop);
    lblTop->setObjectName(QStringLiteral("lblTop"));
    QFont bold = lblTop->font();
    bold.setBold(true);
    lblTop->setFont(bold);
    topLayout->addWidget(lblTop);
    inner->addWidget(pnlTop);

    pnlClient = new QWidget(pnlBackground);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    pnlClient->setAutoFillBackground(true);
    QPalette client = pnlClient->palette();
    client.setColor(QPalette::Window, Qt::white);
    client.setColor(QPalette::WindowText, Qt::black);
    pnlClient->setPalette(client);
    auto* clientLayout = new QVBoxLayout(pnlClient);
    auto* loading = new QLabel(QStringLiteral("Loading ...."), pnlClient);
    loading->setObjectName(QStringLiteral("lblLoading"));
    loading->setAlignment(Qt::AlignCenter);
    clientLayout->addWidget(loading);
    inner->addWidget(pnlClient, 1);
    setMinimumSize(252, 84);
}

void ShowSplash()
{
    // Frees the old window first; otherwise it would live on until the new one had been
    // constructed.
    Splash.reset();
    Splash = std::make_unique<TfrmSplash>();
    Splash->lblTop->setText(TTalvexProgSetting::OemVersionNameShort());
    // Must follow setText and precede the centring, as a longer name can widen the window. At 252
    // x 84 in an available area of 1920 x 1040 from (0, 0), the top left becomes (834, 478).
    Splash->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = Splash->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        Splash->move(r.topLeft());
    }
    Splash->show();
    // Lets the window paint now, without waiting for the caller to return to an event loop. Other
    // pending events are handled here too.
    QCoreApplication::processEvents();
}

void HideSplash()
{
    try {
        if (Splash)
            Splash->hide();
    } catch (...) {
    }
    // Stands outside the try block so the window is freed even if hiding it raised.
    Splash.reset();
}

TfrmSplash* CurrentSplash() { return Splash.get(); }
