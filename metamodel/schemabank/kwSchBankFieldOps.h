#pragma once
// The meta operations of any dataset field, meta-aware or not: its attribute link, entity, domain,
// relationship link, query-by-example operator and role, and the SQL fragments and shown texts that
// query by example builds its WHERE clauses from. A field that does not offer IFieldSkemaHelperIntfKW
// answers with neutral values (null, false, extFType_Normal, SQLCompOp_Undefined, its field name).
//
// QUERY-BY-EXAMPLE CONDITIONS. One condition per QBE field and line, joined by the caller:
//   SQLParamCondition    "COL = :QBE_COL_2_0" - the value is a bound parameter named QBEParamName; bind
//                        SQLSearchString to it (the LIKE pattern, blank-padded fixed-length text, ...)
//   SQLValueCondition    "COL = 'text'" - the value written into the statement as a literal
//   SQLLiteralCondition  as the value form, with dates and times as the server's date literals
//   SQLDisplayCondition  "Label = 'shown text'" - for the user, never for the server
// With AWithColumn false the condition is the part after the operator (the parameter form with one
// leading blank). SQLCompOp_Null / SQLCompOp_n_Null compare with nothing: "COL IS NULL", or empty
// without column. Build conditions only for fields whose QBEConditionDefined is true.
// Literal values other than numbers and Booleans are always enclosed in single quotes with inner quotes
// doubled, so a typed value can never end the literal and change the statement.
//
// DAY CRITERIA. A date criterion (IsDayCriterion: a date field's value, or a date-time field's value without a
// time of day, as a date is typed) stands for its whole day, whatever time of day the rows keep: its
// condition is a range on the column itself, so that an index on the column serves it -
//   "=" COL >= :P AND COL < :P_N (in brackets)   "<>" COL < :P OR COL >= :P_N (in brackets)
//   ">" COL >= :P_N   ">=" COL >= :P   "<" COL < :P   "<=" COL < :P_N
// where :P is the day (QBEParamName) and :P_N the day after (QBENextDayParamName); the value forms write the
// two days as literals.
#include "schemabank/kwSchBank.h"
#include "schemabank/kwSchBankFieldHelper.h"

class TFieldSkemaHelperKW
{
public:
    TFieldSkemaHelperKW() = delete;

    // Null when the field does not offer the interface.
    static IFieldSkemaHelperIntfKW* FindSkemaHelperIntf(const db::Field& AField);
    // Raises when the field does not offer the interface.
    static IFieldSkemaHelperIntfKW& SkemaHelperIntf(const db::Field& AField);

    static TAttributeLinkKW* AttributeLink(const db::Field& AField);
    static TEntityKW* MetaEntity(const db::Field& AField);
    static TDomainKW* MetaDomain(const db::Field& AField);
    static QString LabelShort(const db::Field& AField);
    static IRelatLinkMemberKW* RelatLinkMember(const db::Field& AField);
    static TRelatLinkKW* RelatLink(const db::Field& AField);
    // Raises for a meta-aware field outside a QBE dataset.
    static TSQLCompOperator SQLCompOperator(const db::Field& AField);
    static void SetSQLCompOperator(db::Field& AField, TSQLCompOperator AOp);
    static TExtendedFieldTypeKW ExtendedFieldType(const db::Field& AField);
    static bool ShowSQLCompOperator(const db::Field& AField);
    static void SetShowSQLCompOperator(db::Field& AField, bool AValue);
    static bool ShowResolve(const db::Field& AField);
    static void SetShowResolve(db::Field& AField, bool AValue);
    static TMetaSourceKW* MetaSource(const db::Field& AField);
    static TSchemabankKW* Schemabank(const db::Field& AField);
    static bool HasMeta(const db::Field& AField);
    static void CheckMetaActive(const db::Field& AField);
    // The keys of the true and false items of the domain's Boolean value list.
    static QString CheckBoxValueChecked(const db::Field& AField);
    static QString CheckBoxValueUnChecked(const db::Field& AField);

    // The first field, in field-list order, hooked to AAttrLink; null when none is (or AAttrLink is null).
    static db::Field* FindFieldByAttributeLink(const db::DataSet& ADataSet, const TAttributeLinkKW* AAttrLink);

    static QString QualifiedLabel(const db::Field& AField, const QString& APrefix);
    static QString SQLColumnName(db::Field& AField, const QString& ATablePrefix);
    static QString QBEParamName(const db::Field& AField, int ADataSetNr, int ALine);
    static QString QBENextDayParamName(const db::Field& AField, int ADataSetNr, int ALine);
    // Whether the field's criterion is a day (see DAY CRITERIA above).
    static bool IsDayCriterion(const db::Field& AField);
    // A name as SQL takes it: a plain identifier (ASCII letters, digits, "_", "$", "#", not beginning with
    // a digit) as it is, any other (SAP namespaces such as /BIC/ZCUST, blanks, quotes) in double quotes.
    static QString SQLQuotedIdentifier(const QString& AName);
    static QString SQLParamCondition(db::Field& AField, int ADataSetNr, int ALine, bool AWithColumn,
                                     const QString& ATablePrefix);
    static QString SQLValueCondition(db::Field& AField, bool AWithColumn, const QString& ATablePrefix);
    static QString SQLLiteralCondition(db::Field& AField, bool AWithColumn, const QString& ATablePrefix);
    static QString SQLDisplayCondition(db::Field& AField, bool AWithColumn, const QString& APrefix);
    static QString SQLSearchString(const db::Field& AField);
    static bool QBEConditionDefined(const db::Field& AField);

private:
    static QString QualifyName(const QString& AName, const QString& APrefix);
    static bool IsNullOperator(TSQLCompOperator AOp);
    static bool UpperCaseSearch(const db::Field& AField);
    static void ApplyQBESpecialFunc(db::Field& AField, QString& AStmt, TSchemabankQBESpecFuncKW AStmtType);
    static QString SQLColumnExpression(db::Field& AField, const QString& ATablePrefix);
    static QString SQLParamText(db::Field& AField, const QString& AParamName);
    // The range of a day criterion (see DAY CRITERIA); empty for an operator it does not serve.
    static QString SQLDayCondition(db::Field& AField, const QString& ATablePrefix, const QString& ADay,
                                   const QString& ANextDay);
    static QString SQLValueText(db::Field& AField, bool AQuote);
    static QString SQLDisplayValue(db::Field& AField);
    static QString CheckBoxValue(const db::Field& AField, bool AChecked);
};
