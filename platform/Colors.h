#pragma once
// Colours as the framework stores them: a signed 32-bit value holding red, green and blue in its low three
// bytes, or, when the high byte is 0xFF, the index of a system colour in its low byte.
#include <QtGlobal>

using TColor = qint32;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<quint32>(index)); }

constexpr TColor clWindow = SystemColor(5);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMedGray = 0xA4A0A0;

class QColor;
// The colour to paint with; a system colour takes its nearest role in the application's palette.
QColor ToQColor(TColor Color);
