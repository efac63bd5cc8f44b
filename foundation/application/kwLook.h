#pragma once
// How windows look, in one place: their icons and the look of read-only values.
//
// Icons: windows take them from here only. Names are freedesktop icon names ("document-open",
// "go-previous", ...): the desktop's icon theme draws them where it has them, otherwise the program's own
// SVG of the same name (foundation/icons/) stands in, so a window looks complete on any desktop. Buttons
// carry an icon instead of a text stand-in such as "..." or "<>"; keep the text as tool tip.
#include <QIcon>
#include <QString>
#include <QStringList>

class QRect;
class QSize;
class QLabel;
class QWidget;

// The theme's icon Name, else the bundled one of that name, else a null icon.
QIcon S_ThemeIcon(const QString& AName);
// The icon AName as above, else AFallback's the same way: a specific picture where the desktop has one, a
// bundled general one where it has not.
QIcon S_ThemeIcon(const QString& AName, const QString& AFallback);
// The program's own picture (application icon, logo): always the bundled SVG, never the theme's.
QIcon S_BundledIcon(const QString& AName);
// The icon of the application and of every window that does not set its own.
QIcon S_ApplicationIcon();
// Sets S_ApplicationIcon as the application's window icon (once, at start).
void S_InstallApplicationIcon();
// Names of every bundled icon (for tests and the screenshot tool).
QStringList S_BundledIconNames();

// Makes a value control read-only (line, text and spin edits through their own setters; combo boxes, check
// boxes and radio buttons stay enabled but take no input) and gives it the read-only look: the window colour behind the text,
// which stays sharp and selectable. Disabled means "not available now" and is never used for this.
// AReadOnly false gives back the editable look.
void S_SetReadOnlyLook(QWidget& AControl, bool AReadOnly = true);
// Whether S_SetReadOnlyLook last made AControl read-only.
bool S_IsReadOnlyLook(const QWidget& AControl);

// A label whose text follows a running process (its step, its status): a long text (a path, a statement) is
// cut at the window's edge instead of widening the window while it runs.
void S_SetRunningTextLook(QLabel& ALabel);

// Widens the window AWindow to AWidth where it is narrower, up to three fifths of its screen's width, so a
// list's columns show whole when they arrive; it never narrows a window.
void S_WidenWindowTo(QWidget& AWindow, int AWidth);

// Window sizes at opening. A window opens at what its content asks for (its size hint, never below its
// minimum size hint), or at the size it was given where that is larger (a remembered size may enlarge,
// never shrink below the content), bounded to the area it opens in: the screen or the MDI work area.
// AWindow's minimum size is lowered to the area where it would not fit, so nothing reaches past it.
QSize S_OpeningSize(QWidget& AWindow, const QSize& AArea);
// The area a top-level window may take on its screen: the available geometry less the frame the window
// manager adds around it.
QRect S_WindowArea(const QWidget& AWindow);
// Sizes a top-level window that has not been shown yet to S_OpeningSize within S_WindowArea and moves a
// placed one wholly onto that area. S_ShowModal does it for every modal window.
void S_FitWindowToScreen(QWidget& AWindow);
