#include "kwLook.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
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

namespace {

constexpr const char* ReadOnlyProperty = "talvexReadOnly";
constexpr const char* FocusPolicyProperty = "talvexFocusPolicy";

// Combo boxes, check boxes and radio buttons have no read-only state of their own: they keep their
// enabled, readable look and stop taking mouse, wheel and keyboard input; the focus policy they had comes
// back with the editable state.
void SetChoiceReadOnly(QWidget& AControl, bool AReadOnly)
{
    AControl.setAttribute(Qt::WA_TransparentForMouseEvents, AReadOnly);
    const QVariant kept = AControl.property(FocusPolicyProperty);
    if (AReadOnly) {
        if (!kept.isValid())
            AControl.setProperty(FocusPolicyProperty, static_cast<int>(AControl.focusPolicy()));
        AControl.setFocusPolicy(Qt::NoFocus);
    } else if (kept.isValid()) {
        AControl.setFocusPolicy(static_cast<Qt::FocusPolicy>(kept.toInt()));
        AControl.setProperty(FocusPolicyProperty, QVariant());
    }
}

} // namespace

bool S_IsReadOnlyLook(const QWidget& AControl) { return AControl.property(ReadOnlyProperty).toBool(); }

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
    else if (qobject_cast<QComboBox*>(&AControl) || qobject_cast<QAbstractButton*>(&AControl))
        SetChoiceReadOnly(AControl, AReadOnly);
    AControl.setProperty(ReadOnlyProperty, AReadOnly);
    // Only the base colour changes, taken from the control's own palette, so a style or theme change
    // still reaches everything else.
    QPalette pal = AControl.palette();
    const QPalette standard = QApplication::palette(&AControl);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, standard.color(group, AReadOnly ? QPalette::Window : QPalette::Base));
    AControl.setPalette(pal);
}

void S_WidenWindowTo(QWidget& AWindow, int AWidth)
{
    const QScreen* screen = AWindow.screen() ? AWindow.screen() : QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().width() * 3 / 5 : AWidth;
    const int width = std::min(AWidth, std::max(limit, AWindow.width()));
    if (width > AWindow.width())
        AWindow.resize(width, AWindow.height());
}
