#pragma once
// Small helpers shared by the tests of every layer.
#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

namespace talvex::test {

// Hex text of bytes, upper case without separators: golden byte layouts read well in assertions.
inline QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()).toUpper(); }

// A fixture file of tests/fixtures.
inline QString FixturePath(const QString& name) { return QStringLiteral(TALVEX_FIXTURES "/") + name; }

// The message of the exception f raises, "<no exception>" when it raises none: error texts read well in
// assertions.
inline QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no exception>");
}

} // namespace talvex::test
