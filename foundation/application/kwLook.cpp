#include "application/kwLook.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLayout>
#include <QScreen>
#include <QStyle>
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

QIcon S_ThemeIcon(const QString& AName, const QString& AFallback)
{
    const QIcon icon = S_ThemeIcon(AName);
    return icon.isNull() ? S_ThemeIcon(AFallback) : icon;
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
constexpr const char* HomeOnTextProperty = "talvexHomeOnText";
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
    if (auto* line = qobject_cast<QLineEdit*>(&AControl)) {
        line->setReadOnly(AReadOnly);
        // A value set into a display field shows from its beginning, as a label would, not scrolled to its
        // end where the caret of an edit goes: a long name keeps its first characters in sight. The same
        // value set again moves the caret to the end without a text change; only the user moves it while
        // the field has the focus, so a move without the focus goes back to the beginning too.
        if (AReadOnly && !line->property(HomeOnTextProperty).toBool()) {
            line->setProperty(HomeOnTextProperty, true);
            QObject::connect(line, &QLineEdit::textChanged, line, [line] {
                if (line->isReadOnly())
                    line->setCursorPosition(0);
            });
            QObject::connect(line, &QLineEdit::cursorPositionChanged, line, [line](int, int APos) {
                if (APos != 0 && line->isReadOnly() && !line->hasFocus())
                    line->setCursorPosition(0);
            });
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&AControl))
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

void S_SetRunningTextLook(QLabel& ALabel)
{
    ALabel.setSizePolicy(QSizePolicy::Ignored, ALabel.sizePolicy().verticalPolicy());
}

void S_WidenWindowTo(QWidget& AWindow, int AWidth)
{
    const QScreen* screen = AWindow.screen() ? AWindow.screen() : QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().width() * 3 / 5 : AWidth;
    const int width = std::min(AWidth, std::max(limit, AWindow.width()));
    if (width > AWindow.width())
        AWindow.resize(width, AWindow.height());
}

QSize S_OpeningSize(QWidget& AWindow, const QSize& AArea)
{
    // Content that just arrived (rows, columns) asks for its room through posted layout requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    AWindow.ensurePolished();
    if (QLayout* l = AWindow.layout())
        l->activate();
    QSize size = AWindow.sizeHint().expandedTo(AWindow.minimumSizeHint());
    if (AWindow.testAttribute(Qt::WA_Resized))
        size = size.expandedTo(AWindow.size());
    size = size.expandedTo(AWindow.minimumSize()).boundedTo(AWindow.maximumSize());
    if (!AArea.isValid())
        return size;
    // A minimum (its own or its layout's) beyond the area gives way, so the window can take the bounded size.
    const QSize need = AWindow.minimumSize().expandedTo(AWindow.minimumSizeHint());
    if (need.width() > AArea.width() || need.height() > AArea.height())
        AWindow.setMinimumSize(need.boundedTo(AArea));
    return size.boundedTo(AArea);
}

QRect S_WindowArea(const QWidget& AWindow)
{
    const QScreen* screen = AWindow.screen() ? AWindow.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QRect area = screen->availableGeometry();
    // A window that was shown knows its frame; before that, the title bar of the style and a thin border
    // stand in for what the window manager adds.
    const QRect frame = AWindow.frameGeometry(), inner = AWindow.geometry();
    int left = inner.left() - frame.left(), top = inner.top() - frame.top();
    int right = frame.right() - inner.right(), bottom = frame.bottom() - inner.bottom();
    if (!AWindow.testAttribute(Qt::WA_WState_Created) || (left == 0 && top == 0)) {
        const int border = 4;
        left = right = bottom = border;
        top = AWindow.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border;
    }
    return area.adjusted(left, top, -right, -bottom);
}

void S_FitWindowToScreen(QWidget& AWindow)
{
    const QRect area = S_WindowArea(AWindow);
    if (!AWindow.isVisible())
        AWindow.resize(S_OpeningSize(AWindow, area.size()));
    else
        AWindow.resize(AWindow.size().boundedTo(area.size()));
    if (!area.isValid() || !AWindow.testAttribute(Qt::WA_Moved))
        return;
    QRect r = AWindow.geometry();
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height() + 1)));
    AWindow.move(r.topLeft() - (AWindow.geometry().topLeft() - AWindow.pos()));
}
