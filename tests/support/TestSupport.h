#pragma once
// Small helpers shared by the tests of every layer.
#include "Exception.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace talvex::test {

// Hex text of bytes, upper case without separators: golden byte layouts read well in assertions.
inline QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()).toUpper(); }

// A fixture file of tests/fixtures.
inline QString FixturePath(const QString& name) { return QStringLiteral(TALVEX_FIXTURES "/") + name; }

// The message of the E that call raises, or "no error" when it raises nothing.
template <class E = Exception>
QString MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("no error");
}

} // namespace talvex::test
