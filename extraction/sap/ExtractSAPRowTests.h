#pragma once
// Tests of source rows run in the program while a SAP load runs in one statement: each holds for the
// common rows only and implies the SQL tests it stands in front of (the rows it leaves out take those),
// and reads the value as stored, without a conversion. One call a row stands in for dozens of SQL
// expressions.
#include "ExtractSAPBase.h"
#include "dac/DacSQLiteCursor.h"
#include "kwProcessLog.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <functional>
#include <string_view>
#include <vector>

namespace SAPRowTests {

inline bool IsText(sqlite3_value* AValue)
{
    return sqlite3_value_type(AValue) == SQLITE_TEXT;
}

// Call only for a text value.
inline std::string_view StoredText(sqlite3_value* AValue)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(AValue));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(AValue))) : std::string_view();
}

inline bool Fits(std::string_view AText, int ALen)
{
    return ALen <= 0 || AText.size() <= static_cast<size_t>(ALen);
}

// Text of 1 to ALen bytes (any length for 0) of printable ASCII without blanks and small letters: plain
// for PlainName and CommonName, and trimming, upper case and the cut leave it as it is (its key is its
// raw value).
inline bool IsCommonName(sqlite3_value* AValue, int ALen)
{
    if (!IsText(AValue))
        return false;
    const std::string_view t = StoredText(AValue);
    if (t.empty() || !Fits(t, ALen))
        return false;
    for (const unsigned char c : t)
        if (c < '!' || c > '~' || (c >= 'a' && c <= 'z'))
            return false;
    return true;
}

// Text of printable ASCII, blanks included (PlainAscii and PlainText), of at most ALen bytes.
inline bool IsAsciiText(sqlite3_value* AValue, int ALen)
{
    if (!IsText(AValue))
        return false;
    const std::string_view t = StoredText(AValue);
    if (!Fits(t, ALen))
        return false;
    for (const unsigned char c : t)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

// Text of AMin to 9 decimal digits (CommonNumc, and a number for PlainNumc).
inline bool IsDigits(sqlite3_value* AValue, size_t AMin)
{
    if (!IsText(AValue))
        return false;
    const std::string_view t = StoredText(AValue);
    if (t.size() < AMin || t.size() > 9)
        return false;
    for (const unsigned char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Text of capitals, digits and blanks: a data type SQL trims as the row way does, without ';'.
inline bool IsTypeCode(sqlite3_value* AValue)
{
    if (!IsText(AValue))
        return false;
    for (const unsigned char c : StoredText(AValue))
        if (!(c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The name test as an SQL function: talvex_sap_name(X, N).
inline const QByteArray NameTest = QByteArrayLiteral("talvex_sap_name");

inline QString NameTestCall(const QString& ACol, int ALen)
{
    return QString::fromLatin1(NameTest) + u'(' + ACol + u',' + QString::number(ALen) + u')';
}

// The tests of a load as SQL functions of the repository connection, for as long as the object lives.
class TRowTestFunctions
{
public:
    using TRowTest = TSAPRowTest;
    TRowTestFunctions(DacConnection& AConnection, const std::vector<TRowTest>& ATests)
        : FDb(DacSQLiteCursor::Handle(AConnection)), FTests(ATests)
    {
        FTests.push_back({NameTest, 2, [](sqlite3_value** AArgs) {
                              return IsCommonName(AArgs[0], sqlite3_value_int(AArgs[1]));
                          }});
        if (!FDb)
            SchemabankError(QStringLiteral("The tests of the load need a SQLite repository"));
        // Each function owns a copy of its test, freed by the connection when the function goes: a function
        // the connection keeps (it cannot remove one while another statement of it runs) stays usable.
        for (const TRowTest& t : FTests) {
            if (sqlite3_create_function_v2(FDb, t.Name.constData(), t.Args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                           new TRowTest(t), Call, nullptr, nullptr, Free) != SQLITE_OK) {
                const QString error = QString::fromUtf8(sqlite3_errmsg(FDb));
                Remove();
                SchemabankError(error);
            }
            ++FMade;
        }
    }
    ~TRowTestFunctions() { Remove(); }
    TRowTestFunctions(const TRowTestFunctions&) = delete;
    TRowTestFunctions& operator=(const TRowTestFunctions&) = delete;

private:
    void Remove() noexcept
    {
        for (; FMade > 0; --FMade)
            sqlite3_create_function_v2(FDb, FTests[FMade - 1].Name.constData(), FTests[FMade - 1].Args, SQLITE_UTF8,
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    static void Free(void* ATest) { delete static_cast<TRowTest*>(ATest); }
    static void Call(sqlite3_context* AContext, int, sqlite3_value** AArgs)
    {
        const auto* t = static_cast<const TRowTest*>(sqlite3_user_data(AContext));
        sqlite3_result_int(AContext, t->Test(AArgs) ? 1 : 0);
    }
    sqlite3* FDb;
    std::vector<TRowTest> FTests;
    size_t FMade = 0;
};

// A deterministic scalar SQL function of the repository connection computed in the program, for as long as
// the object lives. The connection owns its copy of the body (freed when the function goes: one it keeps
// while another of its statements runs stays usable).
class TProgramFunction
{
public:
    using TBody = std::function<void(sqlite3_context*, sqlite3_value**)>;

    // ADeterministic false: a function with an effect of its own, called for every row it is met on.
    TProgramFunction(DacConnection& AConnection, const char* AName, int AArgs, TBody ABody, bool ADeterministic = true)
        : FDb(DacSQLiteCursor::Handle(AConnection)), FName(AName), FArgs(AArgs)
    {
        if (!FDb)
            SchemabankError(QStringLiteral("The functions of the load need a SQLite repository"));
        // Freed by SQLite on a failure too.
        if (sqlite3_create_function_v2(FDb, AName, AArgs, SQLITE_UTF8 | (ADeterministic ? SQLITE_DETERMINISTIC : 0),
                                       new TBody(std::move(ABody)), Call, nullptr, nullptr, Free) != SQLITE_OK)
            SchemabankError(QString::fromUtf8(sqlite3_errmsg(FDb)));
    }
    ~TProgramFunction()
    {
        sqlite3_create_function_v2(FDb, FName, FArgs, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    TProgramFunction(const TProgramFunction&) = delete;
    TProgramFunction& operator=(const TProgramFunction&) = delete;

private:
    static void Free(void* ABody) { delete static_cast<TBody*>(ABody); }
    static void Call(sqlite3_context* AContext, int, sqlite3_value** AArgs)
    {
        (*static_cast<const TBody*>(sqlite3_user_data(AContext)))(AContext, AArgs);
    }
    sqlite3* FDb;
    const char* FName;
    int FArgs;
};

} // namespace SAPRowTests
