#pragma once
// The database servers the system works with and the parts of their SQL that differ between them:
// date and time literals, upper-case and substring functions, index-name rules, comparison operators
// and the case rules for names and compared values.
#include "db/FieldType.h"
#include "utils/kwEnumSet.h"

#include <QDateTime>
#include <QString>

#include <functional>

enum class TSQLServerTypeKW {
    SQLServerOracle,
    SQLServerSQLAnyWhere,
    SQLServerMSSQL,
    SQLServerDB2,
    SQLServerSQLite,
    SQLServerAccess,
    SQLServerSyBase,
    SQLServerInterBase,
    SQLServerInformix,
    SQLServerUnknown,
};
using TSQLServerTypeSetKW = TEnumSetKW<TSQLServerTypeKW>;

enum class TSQLServerCaseSensitivityKW {
    SQLServerCaseSens_Upper,     // stored upper-case
    SQLServerCaseSens_Lower,     // stored lower-case
    SQLServerCaseSens_Sensitive, // case matters
    SQLServerCaseSens_Mixed,     // kept as written, compared without regard to case
};

enum class TSQLCompOperator {
    SQLCompOp_Like,
    SQLCompOp_n_Like,
    SQLCompOp_Eq,
    SQLCompOp_n_Eq,
    SQLCompOp_Gt,
    SQLCompOp_GtEq,
    SQLCompOp_Le,
    SQLCompOp_LeEq,
    SQLCompOp_Null,
    SQLCompOp_n_Null,
    SQLCompOp_Undefined,
};
using TSQLCompOperatorSet = TEnumSetKW<TSQLCompOperator>;

enum class TSQLGrpOperator {
    SQLGrpOperator_None,
    SQLGrpOperator_And,
    SQLGrpOperator_Or,
    SQLGrpOperator_In,
    SQLGrpOperator_NotIn,
    SQLGrpOperator_Between,
    SQLGrpOperator_NotBetween,
};

// A server kind with the owner that qualifies table names and its case rules. Read-only; the
// writable form is TSQLServerDefReadWriteKW.
class TSQLServerDefKW
{
public:
    virtual ~TSQLServerDefKW() = default;

    TSQLServerTypeKW SQLServerType() const { return FSQLServerType; }
    const QString& TableOwner() const { return FTableOwner; }
    TSQLServerCaseSensitivityKW MetaDataCaseSens() const { return FMetaDataCaseSens; }
    TSQLServerCaseSensitivityKW SeekCaseSens() const { return FSeekCaseSens; }

    bool DifferTo(const TSQLServerDefKW& ASQLServerDef) const;
    // The name as the server stores it (only the letters A-Z / a-z change case).
    QString MetaDataCaseSensApplyTo(const QString& AMetaData) const;
    bool IsMetaDataCaseSensitive() const;
    bool IsSeekCaseSensitive() const;

    // Literals of the server's dialect; the values are digits only, so nothing needs quoting.
    QString SQLServerDate(const QDateTime& ADateTime) const;
    QString SQLServerDateTime(const QDateTime& ADateTime) const;
    QString SQLServerTime(const QDateTime& ADateTime) const;
    // AStmt is an expression (a column), never a value; ACastToDBFieldType is used by servers that
    // must cast before upper-casing, empty for none.
    QString SQLServerUpperCase(const QString& AStmt, const QString& ACastToDBFieldType) const;
    QString SQLServerSubstrFunc() const;
    // Whether index names must be unique beyond their table.
    bool SQLServerRequiresUniqueIndexName() const;

protected:
    TSQLServerTypeKW FSQLServerType = TSQLServerTypeKW::SQLServerUnknown;
    QString FTableOwner;
    TSQLServerCaseSensitivityKW FMetaDataCaseSens = TSQLServerCaseSensitivityKW::SQLServerCaseSens_Upper;
    TSQLServerCaseSensitivityKW FSeekCaseSens = TSQLServerCaseSensitivityKW::SQLServerCaseSens_Sensitive;
};

class TSQLServerDefReadWriteKW : public TSQLServerDefKW
{
public:
    // Fired by a setter only when the value changed, and once by every AssignFrom.
    std::function<void()> OnModified;

    void SetSQLServerType(TSQLServerTypeKW AValue);
    void SetTableOwner(const QString& AValue);
    void SetMetaDataCaseSens(TSQLServerCaseSensitivityKW AValue);
    void SetSeekCaseSens(TSQLServerCaseSensitivityKW AValue);

    void AssignFrom(const TSQLServerDefKW& ASQLServerDef);

private:
    template <class T>
    void Store(T& AField, const T& AValue);
    void Modified();
};

QString S_SQLServerTypeName(TSQLServerTypeKW AType);
TSQLServerTypeKW S_SQLServerTypeFromName(const QString& AName);
// The code that names the repository's SQL script files and log files of a server kind.
QString S_SQLServerTypeShortId(TSQLServerTypeKW AType);
QString S_SQLServerSubstrFunc(TSQLServerTypeKW AType);

QString S_SQLCompOperatorText(TSQLCompOperator AOperator, bool AWithBlanks);
// The short form query-by-example cells show and accept.
QString S_SQLCompOperatorSymbol(TSQLCompOperator AOperator);
// Two query-by-example lines of a non-text field make a range: >= on the first, <= on the second.
TSQLCompOperator S_SQLStartCompOperator(TFieldType AFieldType, bool AFirstLine);
TSQLCompOperatorSet S_SQLAllowedCompOperators(TFieldType AFieldType);

QString S_SQLLikeToWildcards(const QString& AText);
QString S_WildcardsToSQLLike(const QString& AText);
bool S_HasSQLLikePatterns(const QString& AText);
bool S_HasWildcards(const QString& AText);

// Accented Latin-1 letters as rich-text escapes (\'e9), so a search text matches stored rich text.
QString S_RTFEscapeLatin1(const QString& AText);
