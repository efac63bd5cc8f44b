#pragma once
// Small helpers shared by the tests of every layer.
#include "Exception.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <exception>
#include <functional>
#include <ostream>
#include <string>

namespace talvex::test {

// Hex text of bytes, upper case without separators: golden byte layouts read well in assertions.
inline QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()).toUpper(); }

// A fixture file of tests/fixtures.
inline QString FixturePath(const QString& name) { return QStringLiteral(TALVEX_FIXTURES "/") + name; }

// The message of the E that call raises (any std::exception by default), "<no exception>" when it raises
// nothing: error texts read well in assertions. An exception of another type passes through.
template <class E = std::exception>
QString MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no exception>");
}

// Parameter structs that carry a Name print as it and are named by it: bring PrintTo into the namespace
// of the cases with a using-declaration and pass ByName to INSTANTIATE_TEST_SUITE_P.
template <class C>
    requires requires(const C& c) { c.Name; }
void PrintTo(const C& c, std::ostream* os)
{
    *os << c.Name;
}
inline constexpr auto ByName = [](const auto& info) { return std::string(info.param.Name); };

// Keeps the default locale for one test: date and time texts, formats and names follow it.
class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale& ALocale) { QLocale::setDefault(ALocale); }
    ~LocaleGuard() { QLocale::setDefault(saved); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale saved;
};

// The two ways database tests reach a SQLite file: the SQLite driver, and ODBC through unixODBC with the
// SQLite ODBC driver (the path every server kind takes).
enum class Driver { SQLite, ODBC };

inline void PrintTo(Driver d, std::ostream* os) { *os << (d == Driver::SQLite ? "QSQLITE" : "QODBC"); }

// The connection string that opens the file through that driver.
inline QString ConnectionStringFor(Driver d, const QString& file)
{
    return d == Driver::SQLite ? QStringLiteral("Provider=SQLite;Data Source=") + file
                               : QStringLiteral("DRIVER={SQLite3};Database=") + file;
}

} // namespace talvex::test
