/*
 * Holds what differs between database servers: date and time literals, function names, comparison
 * operators and letter case rules. TSQLServerDefKW picks each variant by switching on its server
 * type, and the cases it does not name share a default form. The writable subclass changes the
 * same four fields and reports changes through OnModified. The free functions below work from an
 * enum value or a text alone, and several use that value as an index into a table, so enum and
 * table order must stay in step.
 */
#include "dataaware/kwSqlobj.h"

#include "utils/kwStrUtils.h"

#include <algorithm>
#include <array>

using ST = TSQLServerTypeKW;
using CS = TSQLServerCaseSensitivityKW;
using Op = TSQLCompOperator;

namespace {

// For 5 March 2024, 'c' gives 20240305 and 'i' gives 2024-03-05; any other letter, such as the 'd'
// the callers pass, gives 05.03.2024.
QString DatePart(const QDateTime& d, char style)
{
    const QDate date = d.date();
    switch (style) {
    case 'c': return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
    case 'i': return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    default: return QString::asprintf("%02d.%02d.%04d", date.day(), date.month(), date.year());
    }
}

// Milliseconds are cut off, not rounded, so 14:07:09.999 becomes 14:07:09.
QString TimePart(const QDateTime& d)
{
    const QTime t = d.time();
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

// Quotes inside the text are not doubled, so pass only text that cannot hold one, as the formatted
// dates and times here.
QString Quoted(const QString& text) { return u'\'' + text + u'\''; }

struct ServerNames
{
    const char* name;
    const char* shortId;
};

// Indexed by the value of TSQLServerTypeKW, so the rows must stay in the order of that enum. The
// "?" row belongs to SQLServerUnknown and must stay last, because the name lookup leaves out the
// final row.
constexpr std::array<ServerNames, 10> Names{{
    {"Oracle", "ORA"},
    {"SQL Anywhere", "SQLANY"},
    {"MS SQL", "MSSQL"},
    {"DB2", "DB2"},
    {"SQLite", "SQLITE"},
    {"Access", "ACCS"},
    {"Sybase", "SYB"},
    {"InterBase", "INTBAS"},
    {"Informix", "INFRMX"},
    {"?", "?"},
}};

const ServerNames& NamesOf(ST type) { return Names[static_cast<size_t>(type)]; }

} // namespace

// The owner is compared with regard to case, whatever the case rules of the two definitions say.
bool TSQLServerDefKW::DifferTo(const TSQLServerDefKW& ASQLServerDef) const
{
    return FSQLServerType != ASQLServerDef.FSQLServerType || FTableOwner != ASQLServerDef.FTableOwner
           || FMetaDataCaseSens != ASQLServerDef.FMetaDataCaseSens || FSeekCaseSens != ASQLServerDef.FSeekCaseSens;
}

// Sensitive and Mixed both keep the name as written; they differ only in how names compare.
QString TSQLServerDefKW::MetaDataCaseSensApplyTo(const QString& AMetaData) const
{
    switch (FMetaDataCaseSens) {
    case CS::SQLServerCaseSens_Upper: return S_UpperCaseAZ(AMetaData);
    case CS::SQLServerCaseSens_Lower: return S_LowerCaseAZ(AMetaData);
    default: return AMetaData;
    }
}

bool TSQLServerDefKW::IsMetaDataCaseSensitive() const { return FMetaDataCaseSens == CS::SQLServerCaseSens_Sensitive; }

bool TSQLServerDefKW::IsSeekCaseSensitive() const { return FSeekCaseSens == CS::SQLServerCaseSens_Sensitive; }

// The unseparated yyyymmdd for MSSQL is read the same under every language setting of that server.
// Servers without a case of their own get the bare quoted text, such as '05.03.2024'.
QString TSQLServerDefKW::SQLServerDate(const QDateTime& ADateTime) const
{
    switch (FSQLServerType) {
    case ST::SQLServerOracle: return "TO_DATE(" + Quoted(DatePart(ADateTime, 'd')) + ",'dd.mm.yyyy')";
    case ST::SQLServerMSSQL: return "CONVERT(datetime," + Quoted(DatePart(ADateTime, 'c')) + ")";
    case ST::SQLServerSQLite: return "DATE(" + Quoted(DatePart(ADateTime, 'i')) + ")";
    case ST::SQLServerInterBase: return "CAST(" + Quoted(DatePart(ADateTime, 'd')) + " AS DATE)";
    default: return Quoted(DatePart(ADateTime, 'd'));
    }
}

QString TSQLServerDefKW::SQLServerDateTime(const QDateTime& ADateTime) const
{
    // The leading blank separates date and time inside one pair of quotes, as in
    // DATETIME('2024-03-05 14:07:09') for SQLite.
    const QString time = u' ' + TimePart(ADateTime);
    switch (FSQLServerType) {
    case ST::SQLServerOracle:
        return "TO_DATE(" + Quoted(DatePart(ADateTime, 'd') + time) + ",'dd.mm.yyyy HH24:MI:SS')";
    case ST::SQLServerMSSQL: return "CONVERT(datetime," + Quoted(DatePart(ADateTime, 'c') + time) + ")";
    case ST::SQLServerSQLite: return "DATETIME(" + Quoted(DatePart(ADateTime, 'i') + time) + ")";
    case ST::SQLServerInterBase: return "CAST(" + Quoted(DatePart(ADateTime, 'd') + time) + " AS DATE)";
    default: return Quoted(DatePart(ADateTime, 'd') + time);
    }
}

// InterBase has no case here, unlike in the two methods above, and gets the plain quoted time.
QString TSQLServerDefKW::SQLServerTime(const QDateTime& ADateTime) const
{
    const QString time = Quoted(TimePart(ADateTime));
    switch (FSQLServerType) {
    case ST::SQLServerOracle: return "TO_DATE(" + time + ",'HH24:MI:SS')";
    case ST::SQLServerMSSQL: return "CONVERT(datetime," + time + ")";
    case ST::SQLServerSQLite: return "TIME(" + time + ")";
    default: return time;
    }
}

// The cast type matters to DB2 only; the other servers ignore it, and DB2 with an empty one gets a
// plain UPPER.
QString TSQLServerDefKW::SQLServerUpperCase(const QString& AStmt, const QString& ACastToDBFieldType) const
{
    if (FSQLServerType == ST::SQLServerDB2 && !ACastToDBFieldType.isEmpty())
        return "UPPER(CAST(" + AStmt + " AS " + ACastToDBFieldType + "))";
    if (FSQLServerType == ST::SQLServerAccess)
        return "UCASE(" + AStmt + ")";
    return "UPPER(" + AStmt + ")";
}

QString TSQLServerDefKW::SQLServerSubstrFunc() const { return S_SQLServerSubstrFunc(FSQLServerType); }

// An unknown server gets the stricter answer, true.
bool TSQLServerDefKW::SQLServerRequiresUniqueIndexName() const
{
    return FSQLServerType != ST::SQLServerSQLAnyWhere && FSQLServerType != ST::SQLServerMSSQL;
}

// Comparing first keeps a setter called with the current value from firing OnModified.
template <class T>
void TSQLServerDefReadWriteKW::Store(T& AField, const T& AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Modified();
}

void TSQLServerDefReadWriteKW::Modified()
{
    // Calling an empty std::function would throw, so a definition without a listener has to be
    // tested for.
    if (OnModified)
        OnModified();
}

void TSQLServerDefReadWriteKW::SetSQLServerType(TSQLServerTypeKW AValue) { Store(FSQLServerType, AValue); }
void TSQLServerDefReadWriteKW::SetTableOwner(const QString& AValue) { Store(FTableOwner, AValue); }
void TSQLServerDefReadWriteKW::SetMetaDataCaseSens(TSQLServerCaseSensitivityKW AValue) { Store(FMetaDataCaseSens, AValue); }
void TSQLServerDefReadWriteKW::SetSeekCaseSens(TSQLServerCaseSensitivityKW AValue) { Store(FSeekCaseSens, AValue); }

// Writes the fields directly instead of through the setters, so the listener is called when all
// four are in place and not in between with a mixture of old and new.
void TSQLServerDefReadWriteKW::AssignFrom(const TSQLServerDefKW& ASQLServerDef)
{
    FSQLServerType = ASQLServerDef.SQLServerType();
    FTableOwner = ASQLServerDef.TableOwner();
    FMetaDataCaseSens = ASQLServerDef.MetaDataCaseSens();
    FSeekCaseSens = ASQLServerDef.SeekCaseSens();
    Modified();
}

QString S_SQLServerTypeName(TSQLServerTypeKW AType) { return QString::fromLatin1(NamesOf(AType).name); }

// Matches the long names, not the short ids: "ms sql" gives SQLServerMSSQL, while "MSSQL" gives
// SQLServerUnknown. The loop stops before the "?" row, which ends in the same final return as an
// unmatched name.
TSQLServerTypeKW S_SQLServerTypeFromName(const QString& AName)
{
    const QString name = S_UpperCaseAZ(AName);
    for (size_t i = 0; i < Names.size() - 1; ++i)
        if (name == S_UpperCaseAZ(QString::fromLatin1(Names[i].name)))
            return static_cast<ST>(i);
    return ST::SQLServerUnknown;
}

QString S_SQLServerTypeShortId(TSQLServerTypeKW AType) { return QString::fromLatin1(NamesOf(AType).shortId); }

QString S_SQLServerSubstrFunc(TSQLServerTypeKW AType)
{
    switch (AType) {
    case ST::SQLServerMSSQL: return QStringLiteral("SUBSTRING");
    case ST::SQLServerAccess: return QStringLiteral("MID");
    default: return QStringLiteral("SUBSTR");
    }
}

QString S_SQLCompOperatorText(TSQLCompOperator AOperator, bool AWithBlanks)
{
    // Indexed by TSQLCompOperator. SQLCompOp_Undefined lies one past the last entry, so it must be
    // turned away before the lookup.
    static const char* const Texts[] = {"LIKE", "NOT LIKE", "=", "<>", ">", ">=", "<", "<=", "IS NULL", "IS NOT NULL"};
    if (AOperator == Op::SQLCompOp_Undefined)
        return {};
    const QString text = QString::fromLatin1(Texts[static_cast<int>(AOperator)]);
    return AWithBlanks ? u' ' + text + u' ' : text;
}

QString S_SQLCompOperatorSymbol(TSQLCompOperator AOperator)
{
    // Same order and same limit as the texts above; a new operator needs an entry in both tables.
    static const char* const Symbols[] = {"~", "!~", "=", "<>", ">", ">=", "<", "<=", "N", "!N"};
    if (AOperator == Op::SQLCompOp_Undefined)
        return {};
    return QString::fromLatin1(Symbols[static_cast<int>(AOperator)]);
}

// Only ftString starts with LIKE; the memo types start with the range pair like numbers and dates.
TSQLCompOperator S_SQLStartCompOperator(TFieldType AFieldType, bool AFirstLine)
{
    if (AFieldType == TFieldType::ftString)
        return Op::SQLCompOp_Like;
    return AFirstLine ? Op::SQLCompOp_GtEq : Op::SQLCompOp_LeEq;
}

TSQLCompOperatorSet S_SQLAllowedCompOperators(TFieldType AFieldType)
{
    // The range relies on the enum order: it runs from the first operator to the last real one and
    // leaves out SQLCompOp_Undefined.
    const auto all = TSQLCompOperatorSet::Range(Op::SQLCompOp_Like, Op::SQLCompOp_n_Null);
    switch (AFieldType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo: return all;
    case TFieldType::ftBlob: return {};
    default: return all - TSQLCompOperatorSet{Op::SQLCompOp_Like, Op::SQLCompOp_n_Like};
    }
}

// Works character by character without an escape: "A_1%" becomes "A?1*". The way back restores a
// text only if it held no "?" or "*" before. The copy is needed because replace changes the string
// in place.
QString S_SQLLikeToWildcards(const QString& AText)
{
    return QString(AText).replace(u'_', u'?').replace(u'%', u'*');
}

QString S_WildcardsToSQLLike(const QString& AText)
{
    return QString(AText).replace(u'?', u'_').replace(u'*', u'%');
}

bool S_HasSQLLikePatterns(const QString& AText) { return AText.contains(u'_') || AText.contains(u'%'); }

bool S_HasWildcards(const QString& AText) { return AText.contains(u'?') || AText.contains(u'*'); }

// Each listed code is below 256, so it fits the two hex digits of the escape: 233 becomes \'e9.
// Characters not listed, among them backslashes and braces, pass through unchanged.
QString S_RTFEscapeLatin1(const QString& AText)
{
    static constexpr char16_t Escaped[] = {192, 193, 194, 196, 200, 201, 202, 204, 205, 206, 209, 210, 211,
                                           212, 214, 217, 218, 219, 220, 223, 224, 225, 226, 228, 232, 233,
                                           234, 236, 237, 238, 241, 242, 243, 244, 246, 249, 250, 251, 252};
    QString r;
    r.reserve(AText.size());
    for (QChar c : AText) {
        if (std::find(std::begin(Escaped), std::end(Escaped), c.unicode()) != std::end(Escaped))
            r += QString::asprintf("\\'%02x", c.unicode());
        else
            r += c;
    }
    return r;
}
