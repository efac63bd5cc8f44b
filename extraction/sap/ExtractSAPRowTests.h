#pragma once
// Tests of source rows run in the program while a SAP load runs in one statement: each holds for the
// common rows only and implies the SQL tests it stands in front of (the rows it leaves out take those),
// and reads the value as stored, without a conversion. One call a row stands in for dozens of SQL
// expressions.
#include "ExtractSAPBase.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "logging/kwProcessLog.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace SAPRowTests {

inline bool IsText(const DacSQLiteArgs& AArgs, int AIndex)
{
    return AArgs.Type(AIndex) == DacSQLiteType::Text;
}

// Call only for a text value.
inline std::string_view StoredText(const DacSQLiteArgs& AArgs, int AIndex)
{
    const QByteArrayView t = AArgs.Utf8(AIndex);
    return t.data() ? std::string_view(t.data(), static_cast<size_t>(t.size())) : std::string_view();
}

inline bool Fits(std::string_view AText, int ALen)
{
    return ALen <= 0 || AText.size() <= static_cast<size_t>(ALen);
}

// Text of 1 to ALen bytes (any length for 0) of printable ASCII without blanks and small letters: plain
// for PlainName and CommonName, and trimming, upper case and the cut leave it as it is (its key is its
// raw value).
inline bool IsCommonName(const DacSQLiteArgs& AArgs, int AIndex, int ALen)
{
    if (!IsText(AArgs, AIndex))
        return false;
    const std::string_view t = StoredText(AArgs, AIndex);
    if (t.empty() || !Fits(t, ALen))
        return false;
    for (const unsigned char c : t)
        if (c < '!' || c > '~' || (c >= 'a' && c <= 'z'))
            return false;
    return true;
}

// Text of printable ASCII, blanks included (PlainAscii and PlainText), of at most ALen bytes.
inline bool IsAsciiText(const DacSQLiteArgs& AArgs, int AIndex, int ALen)
{
    if (!IsText(AArgs, AIndex))
        return false;
    const std::string_view t = StoredText(AArgs, AIndex);
    if (!Fits(t, ALen))
        return false;
    for (const unsigned char c : t)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

// Text of AMin to 9 decimal digits (CommonNumc, and a number for PlainNumc).
inline bool IsDigits(const DacSQLiteArgs& AArgs, int AIndex, size_t AMin)
{
    if (!IsText(AArgs, AIndex))
        return false;
    const std::string_view t = StoredText(AArgs, AIndex);
    if (t.size() < AMin || t.size() > 9)
        return false;
    for (const unsigned char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Text of capitals, digits and blanks: a data type SQL trims as the row way does, without ';'.
inline bool IsTypeCode(const DacSQLiteArgs& AArgs, int AIndex)
{
    if (!IsText(AArgs, AIndex))
        return false;
    for (const unsigned char c : StoredText(AArgs, AIndex))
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
    TRowTestFunctions(DacConnection& AConnection, std::vector<TRowTest> ATests)
    {
        ATests.push_back(
            {NameTest, 2, [](const DacSQLiteArgs& AArgs) { return IsCommonName(AArgs, 0, AArgs.Int(1)); }});
        if (!DacSQLiteCursor::Handle(AConnection))
            SchemabankError(QStringLiteral("The tests of the load need a SQLite repository"));
        for (TRowTest& t : ATests)
            FFunctions.push_back(std::make_unique<DacSQLiteFunction>(
                AConnection, QString::fromLatin1(t.Name), t.Args,
                [test = std::move(t.Test)](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                    AResult.SetInt64(test(AArgs) ? 1 : 0);
                }));
    }

private:
    std::vector<std::unique_ptr<DacSQLiteFunction>> FFunctions;
};

} // namespace SAPRowTests
