#pragma once
// The "ANSI" code page of the system's byte texts: Windows-1252, the code page the stored formats were
// written in. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which have no character of their own, map to the
// control characters of the same value, so every byte sequence survives a round trip. Characters the code
// page lacks become '?', one for each character (a surrogate pair is one character).
#include <QByteArray>
#include <QString>

QString StringFromAnsi(const char* Data, qsizetype Len);
inline QString StringFromAnsi(const QByteArray& Ansi) { return StringFromAnsi(Ansi.constData(), Ansi.size()); }

QByteArray AnsiFromString(const QString& S);
