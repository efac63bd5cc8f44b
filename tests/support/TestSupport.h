#pragma once
// Small helpers shared by the tests of every layer.
#include <QByteArray>
#include <QString>

namespace talvex::test {

// Hex text of bytes, upper case without separators: golden byte layouts read well in assertions.
inline QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()).toUpper(); }

// A fixture file of tests/fixtures.
inline QString FixturePath(const QString& name) { return QStringLiteral(TALVEX_FIXTURES "/") + name; }

} // namespace talvex::test
