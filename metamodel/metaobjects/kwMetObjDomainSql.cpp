// How a domain is typed for datasets, statements, SQL and query by example.
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjMeta.h"

using DT = TDomainKW_Type;
using ST = TDomainKW_SubType;
using FT = TFieldType;
using Op = TSQLCompOperator;

// Picks the family through DomType() first and uses the subtype just to split a family. A family
// without a case ends as ftUnknown, so a new domain type needs a case here.
TFieldType TDomainKW::FieldType() const
{
    switch (DomType()) {
    case DT::DomainKW_Type_String:
        // Only Char is fixed length; every other subtype classed as a string becomes ftString.
        return FDomSubType == ST::DomainKW_SubType_Char ? FT::ftFixedChar : FT::ftString;
    case DT::DomainKW_Type_Bit:
        return FT::ftBoolean;
    case DT::DomainKW_Type_Binary:
        return FDomSubType == ST::DomainKW_SubType_Binary ? FT::ftBytes : FT::ftVarBytes;
    case DT::DomainKW_Type_Float:
        return FT::ftFloat;
    case DT::DomainKW_Type_Integer:
        if (FDomSubType == ST::DomainKW_SubType_Integer16)
            return FT::ftSmallint;
        // Any integer subtype other than the 16-bit and 32-bit ones is given the widest type.
        return FDomSubType == ST::DomainKW_SubType_Integer32 ? FT::ftInteger : FT::ftLargeint;
    case DT::DomainKW_Type_Date:
        return FT::ftDate;
    case DT::DomainKW_Type_Time:
        return FT::ftTime;
    case DT::DomainKW_Type_DateTime:
        return FT::ftDateTime;
    case DT::DomainKW_Type_Blob:
        return FDomSubType == ST::DomainKW_SubType_OraBLOB ? FT::ftOraBlob : FT::ftBlob;
    case DT::DomainKW_Type_Memo:
        return FDomSubType == ST::DomainKW_SubType_OraCLOB ? FT::ftOraClob : FT::ftMemo;
    case DT::DomainKW_Type_ADT:
        return FT::ftADT;
    default:
        return FT::ftUnknown;
    }
}

// The length matters to strings and binaries alone. A Varchar domain with FLen 40 gives 40, while
// a Decimal one with FLen 10 gives 0, because its length is a precision and not a buffer size.
int TDomainKW::FieldTypeSize() const
{
    const DT t = DomType();
    return t == DT::DomainKW_Type_String || t == DT::DomainKW_Type_Binary ? FLen : 0;
}

// Starts from the dataset type and changes just what differs for a statement parameter, so
// additions to FieldType() carry over unless remapped here.
TFieldType TDomainKW::ADxParamDataType() const
{
    const FT f = FieldType();
    // A domain without a meta model is treated as not being on Oracle.
    const bool oracle = FMeta && FMeta->SQLServerDef().SQLServerType() == TSQLServerTypeKW::SQLServerOracle;
    // Oracle has no pure time type and its DATE also carries a time of day, so both are bound as a
    // date with time.
    if (oracle && (f == FT::ftDate || f == FT::ftTime))
        return FT::ftDateTime;
    // The Oracle large object types fall back to the general blob and memo types, whatever the
    // server.
    if (f == FT::ftOraBlob)
        return FT::ftBlob;
    return f == FT::ftOraClob ? FT::ftMemo : f;
}

// Works in two steps: the switch picks a template with the marks (l) or (l,d), then the marks are
// replaced by the real numbers or cut off. The marks must match the text searched for below
// exactly, or they would stay in the SQL.
QString TDomainKW::DomSubTypeAsString() const
{
    using SV = TSQLServerTypeKW;
    const SV server = FMeta ? FMeta->SQLServerDef().SQLServerType() : SV::SQLServerUnknown;
    const bool ora = server == SV::SQLServerOracle;
    const bool mssql = server == SV::SQLServerMSSQL;
    const bool access = server == SV::SQLServerAccess;
    const bool informix = server == SV::SQLServerInformix;
    QString t;
    switch (FDomSubType) {
    case ST::DomainKW_SubType_Char: t = QStringLiteral("CHAR(l)"); break;
    case ST::DomainKW_SubType_Varchar: t = ora ? QStringLiteral("VARCHAR2(l)") : QStringLiteral("VARCHAR(l)"); break;
    case ST::DomainKW_SubType_Bit: t = QStringLiteral("BIT"); break;
    // Oracle's RAW is variable in length and serves both binary subtypes.
    case ST::DomainKW_SubType_Binary: t = ora ? QStringLiteral("RAW(l)") : QStringLiteral("BINARY(l)"); break;
    case ST::DomainKW_SubType_VarBinary: t = ora ? QStringLiteral("RAW(l)") : QStringLiteral("VARBINARY(l)"); break;
    case ST::DomainKW_SubType_Double: t = QStringLiteral("DOUBLE"); break;
    case ST::DomainKW_SubType_Real: t = QStringLiteral("REAL"); break;
    case ST::DomainKW_SubType_Float: t = QStringLiteral("FLOAT"); break;
    case ST::DomainKW_SubType_Decimal: t = QStringLiteral("DECIMAL(l,d)"); break;
    case ST::DomainKW_SubType_Numeric: t = ora ? QStringLiteral("NUMBER(l,d)") : QStringLiteral("NUMERIC(l,d)"); break;
    case ST::DomainKW_SubType_Integer16:
        // Oracle integers are written as NUMBER with the domain's own length and decimals: FLen 5
        // and FDec 0 give NUMBER(5,0). Access calls its 16-bit type Integer and its 32-bit type
        // Long Integer, hence the shifted names.
        t = ora ? QStringLiteral("NUMBER(l,d)") : access ? QStringLiteral("INTEGER") : QStringLiteral("SMALLINT");
        break;
    case ST::DomainKW_SubType_Integer32:
        t = ora ? QStringLiteral("NUMBER(l,d)") : access ? QStringLiteral("LONG INTEGER") : QStringLiteral("INTEGER");
        break;
    case ST::DomainKW_SubType_Integer64: t = QStringLiteral("NUMBER(l,d)"); break;
    case ST::DomainKW_SubType_Time: t = QStringLiteral("TIME"); break;
    case ST::DomainKW_SubType_Date: t = QStringLiteral("DATE"); break;
    case ST::DomainKW_SubType_DateTime: t = QStringLiteral("DATETIME"); break;
    case ST::DomainKW_SubType_TimeStamp: t = QStringLiteral("TIMESTAMP"); break;
    case ST::DomainKW_SubType_LongBinary:
        t = ora ? QStringLiteral("LONG RAW")
                : mssql ? QStringLiteral("IMAGE") : access ? QStringLiteral("OLE OBJECT") : QStringLiteral("LONG BINARY");
        break;
    case ST::DomainKW_SubType_LongVarchar:
        t = ora ? QStringLiteral("LONG VARCHAR2")
                : (mssql || informix) ? QStringLiteral("TEXT") : access ? QStringLiteral("MEMO") : QStringLiteral("LONG VARCHAR");
        break;
    case ST::DomainKW_SubType_OraBLOB: t = QStringLiteral("BLOB"); break;
    case ST::DomainKW_SubType_OraCLOB: t = QStringLiteral("CLOB"); break;
    // An object name runs through the same mark and case handling as the built-in types.
    case ST::DomainKW_SubType_ADT: t = ADT_ObjectName(); break;
    default: t = QStringLiteral("UNKNOWN"); break;
    }
    // With a length, the first mark found is replaced: DECIMAL(l,d) with 10 and 2 has its mark at
    // position 7 and becomes DECIMAL(10,2). Without one, everything from the opening parenthesis
    // is cut, giving DECIMAL.
    if (FLen != 0) {
        for (const auto& [mark, value] : {std::pair{QStringLiteral("(l)"), u'(' + QString::number(FLen) + u')'},
                                          std::pair{QStringLiteral("(d)"), u'(' + QString::number(FDec) + u')'},
                                          std::pair{QStringLiteral("(l,d)"), u'(' + QString::number(FLen) + u','
                                                                                 + QString::number(FDec) + u')'}}) {
            const qsizetype p = t.indexOf(mark);
            if (p >= 0) {
                // Text after the mark is dropped, which is harmless as long as the templates end
                // with their mark.
                t = t.left(p) + value;
                break;
            }
        }
    } else if (const qsizetype p = t.indexOf(u'('); p >= 0)
        t.truncate(p);
    return mssql || informix ? t.toLower() : t;
}

TSQLCompOperator TDomainKW::OptimalStartSQLCompOperator(bool AFirstLine) const
{
    using S = TDomainKW_Style;
    // The style is tested before the type, because a value picked from a list or checkbox is
    // matched exactly; otherwise a string lookup would start with Like.
    if (FStyle == S::DomainKW_Style_Lookup || FStyle == S::DomainKW_Style_CustomLookup
        || FStyle == S::DomainKW_Style_Checkbox)
        return Op::SQLCompOp_Eq;
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        return Op::SQLCompOp_Like;
    case DT::DomainKW_Type_Float:
    case DT::DomainKW_Type_Integer:
    case DT::DomainKW_Type_Date:
    case DT::DomainKW_Type_Time:
    case DT::DomainKW_Type_DateTime:
        // Two lines on the same column form a range: entering 10 and then 20 asks for at least 10
        // and at most 20.
        return AFirstLine ? Op::SQLCompOp_GtEq : Op::SQLCompOp_LeEq;
    default:
        return Op::SQLCompOp_Eq;
    }
}

TSQLCompOperatorSet TDomainKW::AllowedSQLCompOperatorSet() const
{
    if (FStyle == TDomainKW_Style::DomainKW_Style_Checkbox)
        return {Op::SQLCompOp_Eq, Op::SQLCompOp_n_Eq, Op::SQLCompOp_Null, Op::SQLCompOp_n_Null};
    switch (DomType()) {
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo:
        // The range follows the declaration order of the operator enum, so moving or inserting
        // enumerators between these two changes what text columns offer.
        return TSQLCompOperatorSet::Range(Op::SQLCompOp_Like, Op::SQLCompOp_n_Null);
    case DT::DomainKW_Type_Binary:
    case DT::DomainKW_Type_Blob:
        // No operator is offered for binary data, yet OptimalStartSQLCompOperator() still answers
        // Eq for these types; consult this set before using that start value.
        return {};
    default:
        // Bit, ADT and unlisted types land here together with numbers and dates; Like is left out.
        return {Op::SQLCompOp_Eq, Op::SQLCompOp_n_Eq, Op::SQLCompOp_Gt,   Op::SQLCompOp_GtEq,
                Op::SQLCompOp_Le, Op::SQLCompOp_LeEq, Op::SQLCompOp_Null, Op::SQLCompOp_n_Null};
    }
}
