/*
 * Looks up icons in the desktop's theme and among the program's own SVG resources, and adjusts the
 * look and width of widgets. The bundled lookups share one folder constant, so the resource path
 * is named in a single place.
 */
#include "kwLook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

namespace {

const QString cIconDir = QStringLiteral(":/talvex/icons/");

QString BundledPath(const QString& AName)
{
    return cIconDir + AName + QStringLiteral(".svg");
}

} // namespace

QIcon S_BundledIcon(const QString& AName)
{
    // A QIcon built from a missing file is not null, so without this test callers could not use
    // isNull() to see that there is no picture.
    const QString path = BundledPath(AName);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon S_ThemeIcon(const QString& AName)
{
    if (QIcon::hasThemeIcon(AName))
        return QIcon::fromTheme(AName);
    return S_BundledIcon(AName);
}

QIcon S_ApplicationIcon()
{
    return S_BundledIcon(QStringLiteral("talvex"));
}

void S_InstallApplicationIcon()
{
    QApplication::setWindowIcon(S_ApplicationIcon());
}

QStringList S_BundledIconNames()
{
    QStringList names;
    for (const QString& file : QDir(cIconDir).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}

void S_SetReadOnlyLook(QWidget& AControl, bool AReadOnly)
{
    if (auto* line = qobject_cast<QLineEdit*>(&AControl))
        line->setReadOnly(AReadOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&AControl))
        plain->setReadOnly(AReadOnly);
    else if (auto* rich = qobject_cast<QTextEdit*>(&AControl))
        rich->setReadOnly(AReadOnly);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(&AControl))
        spin->setReadOnly(AReadOnly);
    // Only the base colour changes, taken from the control's own palette, so a style or theme change
    // still reaches everything else.
    QPalette pal = AControl.palette();
    // The reference is the application's palette for this kind of widget, not the control's own,
    // whose Base an earlier read-only call may already have replaced.
    const QPalette standard = QApplication::palette(&AControl);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, standard.color(group, AReadOnly ? QPalette::Window : QPalette::Base));
    AControl.setPalette(pal);
}

void S_WidenWindowTo(QWidget& AWindow, int AWidth)
{
    const QScreen* screen = AWindow.screen() ? AWindow.screen() : QGuiApplication::primaryScreen();
    // On a screen 1920 wide the limit is 1152: a window of 800 asked for 1400 grows to 1152, while
    // one of 1300 gets 1300 and stays as it is.
    const int limit = screen ? screen->availableGeometry().width() * 3 / 5 : AWidth;
    const int width = std::min(AWidth, std::max(limit, AWindow.width()));
    if (width > AWindow.width())
        AWindow.resize(width, AWindow.height());
}
