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

class QWidget;

// The theme's icon Name, else the bundled one of that name, else a null icon.
QIcon S_ThemeIcon(const QString& AName);
// The program's own picture (application icon, logo): always the bundled SVG, never the theme's.
QIcon S_BundledIcon(const QString& AName);
// The icon of the application and of every window that does not set its own.
QIcon S_ApplicationIcon();
// Sets S_ApplicationIcon as the application's window icon (once, at start).
void S_InstallApplicationIcon();
// Names of every bundled icon (for tests and the screenshot tool).
QStringList S_BundledIconNames();

// Makes a value control read-only (line, text and spin edits, combo boxes, check boxes through their
// own setters stay with the caller) and gives it the read-only look: the window colour behind the text,
// which stays sharp and selectable. Disabled means "not available now" and is never used for this.
// AReadOnly false gives back the editable look.
void S_SetReadOnlyLook(QWidget& AControl, bool AReadOnly = true);

// Widens the window AWindow to AWidth where it is narrower, up to three fifths of its screen's width, so a
// list's columns show whole when they arrive; it never narrows a window.
void S_WidenWindowTo(QWidget& AWindow, int AWidth);
