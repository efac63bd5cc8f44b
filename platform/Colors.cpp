/*
 * Turns a stored colour into one Qt can paint with, by unpacking its bytes or by asking the
 * palette in force at the time of the call.
 */
#include "Colors.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {

QPalette::ColorRole RoleOf(int index)
{
    switch (index) {
    case 5:
        return QPalette::Base;
    case 7:
    case 8:
        return QPalette::WindowText;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 16:
        return QPalette::Mid;
    case 17:
        return QPalette::PlaceholderText;
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light;
    case 21:
        return QPalette::Shadow;
    case 22:
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    default:
        return QPalette::Window; // the button face is the window background here
    }
}

} // namespace

QColor ToQColor(TColor Color)
{
    // Unsigned, so that the shift gives 0xFF for a system colour; the signed value is negative and
    // would give -1.
    const auto v = static_cast<quint32>(Color);
    if ((v >> 24) == 0xFF)
        return QGuiApplication::palette().color(RoleOf(static_cast<int>(v & 0xFF)));
    // Red is the lowest byte: clMedGray, 0xA4A0A0, gives red 0xA0, green 0xA0 and blue 0xA4.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
