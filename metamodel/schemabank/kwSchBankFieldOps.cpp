/*
 * Answers meta questions about a dataset field and builds the query-by-example conditions for it.
 * Lookups go through the field's IFieldSkemaHelperIntfKW, found by a cast, and give neutral
 * answers when it is missing, while setters raise. Each condition form reads the field's compare
 * operator, tries a day range if the column is wanted, and otherwise joins column, operator and
 * value. Column and value fragments are quoted first, then upper-cased if the search needs it,
 * then passed to the schema bank's OnQBESpecialFunc handler. No state is kept between calls; only
 * the display form changes the field's helper, and only while it reads the text.
 */
#include "schemabank/kwSchBankFieldOps.h"

#include "WallClock.h"
#include "application/kwAppl.h"
#include "db/DataSet.h"
#include "metaobjects/kwMetObj.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

namespace {

using Op = TSQLCompOperator;
using FT = TFieldType;

// The string field class serves both: a fixed-length field is a string field of its own kind.
bool IsStringField(const db::Field& AField)
{
    // DataType() tells the two kinds apart where it matters: SQLSearchString pads only ftFixedChar
    // values.
    return AField.DataType() == FT::ftString || AField.DataType() == FT::ftFixedChar;
}

// Numbers and Booleans convert to texts that cannot carry SQL; every other value is quoted.
bool NeedsQuotes(FT AType)
{
    return !db::IsNumericType(AType) && AType != FT::ftBoolean;
}

// Gives a helper its role back when the scope ends.
struct RoleRestore
{
    // Used as the deleter of a unique_ptr, so it frees nothing: it only writes the remembered role
    // back into the helper, which stays owned by its field.
    TExtendedFieldTypeKW Role;
    void operator()(TFieldSkemaHelperImplKW* AHelper) const { AHelper->SetExtendedFieldType(Role); }
};

// Gives dataset name, slash and field name in quotes for error texts. A field without a dataset
// yields just the slash and its name, so reporting an error does not fail on a detached field.
QString QuotedFieldName(const db::Field& AField)
{
    const db::DataSet* ds = AField.GetDataSet();
    return QuotedMetaText((ds ? ds->Name() : QString()) + u'/' + AField.FieldName());
}

} // namespace

// ---- Access to the helper

IFieldSkemaHelperIntfKW* TFieldSkemaHelperKW::FindSkemaHelperIntf(const db::Field& AField)
{
    // The interface is no base of db::Field, so this is a cross-cast that depends on the field's
    // real class. The const_cast lets read-only callers share one lookup with the setters. The
    // result points into the field itself, so it must not be deleted or kept longer than the
    // field.
    return dynamic_cast<IFieldSkemaHelperIntfKW*>(const_cast<db::Field*>(&AField));
}

// For callers that cannot do without the interface. The dereference at the end relies on
// SchemabankError raising and not returning.
IFieldSkemaHelperIntfKW& TFieldSkemaHelperKW::SkemaHelperIntf(const db::Field& AField)
{
    IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    if (!intf)
        SchemabankError(QStringLiteral("TFieldSkemaHelperKW: Field ") + QuotedFieldName(AField) +
                        QStringLiteral(" has no IFieldSkemaHelperIntfKW"));
    return *intf;
}

// Null has two causes: the field offers no interface, or it offers one but is not hooked to the
// meta at the moment. The entity, domain and label lookups build on this and so treat both cases
// alike.
TAttributeLinkKW* TFieldSkemaHelperKW::AttributeLink(const db::Field& AField)
{
    const IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    return intf ? intf->GetAttributeLink() : nullptr;
}

TEntityKW* TFieldSkemaHelperKW::MetaEntity(const db::Field& AField)
{
    const TAttributeLinkKW* link = AttributeLink(AField);
    return link ? link->Entity() : nullptr;
}

TDomainKW* TFieldSkemaHelperKW::MetaDomain(const db::Field& AField)
{
    const TAttributeLinkKW* link = AttributeLink(AField);
    return link ? link->Domain() : nullptr;
}

QString TFieldSkemaHelperKW::LabelShort(const db::Field& AField)
{
    const TAttributeLinkKW* link = AttributeLink(AField);
    return link ? link->LblShort() : AField.FieldName();
}

// Null for a field that no relationship link serves, and for one without the interface; RelatLink
// passes that null on.
IRelatLinkMemberKW* TFieldSkemaHelperKW::RelatLinkMember(const db::Field& AField)
{
    const IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    return intf ? intf->GetRelatLinkMember() : nullptr;
}

TRelatLinkKW* TFieldSkemaHelperKW::RelatLink(const db::Field& AField)
{
    const IRelatLinkMemberKW* member = RelatLinkMember(AField);
    return member ? member->RelatLink() : nullptr;
}

// A field without the interface answers SQLCompOp_Undefined. That is not a null operator, so the
// condition builders still add a value for such a field.
TSQLCompOperator TFieldSkemaHelperKW::SQLCompOperator(const db::Field& AField)
{
    const IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    return intf ? intf->GetSQLCompOperator() : Op::SQLCompOp_Undefined;
}

// Like the other two setters here, this raises for a field without the interface, because silently
// dropping the value would leave the caller believing it was stored.
void TFieldSkemaHelperKW::SetSQLCompOperator(db::Field& AField, TSQLCompOperator AOp)
{
    SkemaHelperIntf(AField).SetSQLCompOperator(AOp);
}

TExtendedFieldTypeKW TFieldSkemaHelperKW::ExtendedFieldType(const db::Field& AField)
{
    const IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    return intf ? intf->GetExtendedFieldType() : TExtendedFieldTypeKW::extFType_Normal;
}

bool TFieldSkemaHelperKW::ShowSQLCompOperator(const db::Field& AField)
{
    const IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    return intf && intf->GetShowSQLCompOperator();
}

void TFieldSkemaHelperKW::SetShowSQLCompOperator(db::Field& AField, bool AValue)
{
    SkemaHelperIntf(AField).SetShowSQLCompOperator(AValue);
}

bool TFieldSkemaHelperKW::ShowResolve(const db::Field& AField)
{
    const IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    return intf && intf->GetShowResolve();
}

void TFieldSkemaHelperKW::SetShowResolve(db::Field& AField, bool AValue)
{
    SkemaHelperIntf(AField).SetShowResolve(AValue);
}

TMetaSourceKW* TFieldSkemaHelperKW::MetaSource(const db::Field& AField)
{
    const IFieldSkemaHelperIntfKW* intf = FindSkemaHelperIntf(AField);
    return intf ? intf->GetMetaSource() : nullptr;
}

// Null when the field has no meta source or the source has no schema bank, so callers must test it
// unless UpperCaseSearch has just returned true.
TSchemabankKW* TFieldSkemaHelperKW::Schemabank(const db::Field& AField)
{
    const TMetaSourceKW* source = MetaSource(AField);
    return source ? source->Schemabank() : nullptr;
}

// Being meta-aware is not enough: the field must be hooked to an attribute link. A meta-aware
// field whose binding has closed answers false.
bool TFieldSkemaHelperKW::HasMeta(const db::Field& AField)
{
    return AttributeLink(AField) != nullptr;
}

void TFieldSkemaHelperKW::CheckMetaActive(const db::Field& AField)
{
    if (!HasMeta(AField))
        SchemabankError(QStringLiteral("TFieldSkemaHelperKW.CheckMetaActive: Field ") +
                        QuotedMetaText(AField.FieldName()) + QStringLiteral(" not connected to meta"));
}

// Raises unless the field is hooked and its domain has a Boolean value list; the items are read
// only after that check. The error text names the public method that was called, chosen by
// AChecked.
QString TFieldSkemaHelperKW::CheckBoxValue(const db::Field& AField, bool AChecked)
{
    CheckMetaActive(AField);
    const TDomainValueListKW* list = MetaDomain(AField) ? MetaDomain(AField)->ValueList() : nullptr;
    if (!list || !list->IsBooleanType())
        SchemabankError(QStringLiteral("TFieldSkemaHelperKW.") +
                        (AChecked ? QStringLiteral("CheckBoxValueChecked") : QStringLiteral("CheckBoxValueUnChecked")) +
                        QStringLiteral(": Field ") + QuotedMetaText(AField.FieldName()) +
                        QStringLiteral(" is not a boolean type"));
    return (AChecked ? list->BooleanTypeItemTrue() : list->BooleanTypeItemFalse())->Key();
}

QString TFieldSkemaHelperKW::CheckBoxValueChecked(const db::Field& AField)
{
    return CheckBoxValue(AField, true);
}

QString TFieldSkemaHelperKW::CheckBoxValueUnChecked(const db::Field& AField)
{
    return CheckBoxValue(AField, false);
}

db::Field* TFieldSkemaHelperKW::FindFieldByAttributeLink(const db::DataSet& ADataSet, const TAttributeLinkKW* AAttrLink)
{
    // Without this test a null link would match the first field that is not hooked, since
    // AttributeLink gives null for it too.
    if (!AAttrLink)
        return nullptr;
    const db::FieldList& fields = ADataSet.Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (AttributeLink(fields[i]) == AAttrLink)
            return &fields[i];
    return nullptr;
}

// ---- Query-by-example texts

QString TFieldSkemaHelperKW::QualifyName(const QString& AName, const QString& APrefix)
{
    return APrefix.isEmpty() ? AName : APrefix + u'.' + AName;
}

bool TFieldSkemaHelperKW::IsNullOperator(TSQLCompOperator AOp)
{
    return AOp == Op::SQLCompOp_Null || AOp == Op::SQLCompOp_n_Null;
}

// True only if the attribute asks for it and the connected server compares case-sensitively.
// Connected() is tested before the server definition is read. A true result also guarantees a link
// and a schema bank, which is why callers use Schemabank(AField) without a null test. Column and
// value must both follow this answer, or an upper-cased side would be compared with a mixed-case
// one.
bool TFieldSkemaHelperKW::UpperCaseSearch(const db::Field& AField)
{
    const TAttributeLinkKW* link = AttributeLink(AField);
    const TSchemabankKW* sb = Schemabank(AField);
    return link && link->SearchUpperCase() && sb && sb->Connected() && sb->SQLServerDef().IsSeekCaseSensitive();
}

// Callers run this as their last step, so the handler gets the fragment already quoted and
// upper-cased. AStmtType tells it whether it has a column or a value. Without a schema bank or a
// handler the fragment stays as it is.
void TFieldSkemaHelperKW::ApplyQBESpecialFunc(db::Field& AField, QString& AStmt, TSchemabankQBESpecFuncKW AStmtType)
{
    if (TSchemabankKW* sb = Schemabank(AField); sb && sb->OnQBESpecialFunc)
        sb->OnQBESpecialFunc(MetaDomain(AField), &AField, AStmt, AStmtType);
}

QString TFieldSkemaHelperKW::QualifiedLabel(const db::Field& AField, const QString& APrefix)
{
    return QualifyName(LabelShort(AField), APrefix);
}

// Only the field name is quoted; the prefix goes in front as given, so COL with prefix T0 becomes
// T0.COL. Upper-casing then wraps the qualified name as a whole.
QString TFieldSkemaHelperKW::SQLColumnExpression(db::Field& AField, const QString& ATablePrefix)
{
    QString column = QualifyName(SQLQuotedIdentifier(AField.FullName()), ATablePrefix);
    if (UpperCaseSearch(AField))
        column = Schemabank(AField)->SQLServerDef().SQLServerUpperCase(column, QString());
    ApplyQBESpecialFunc(AField, column, TSchemabankQBESpecFuncKW::skemaQBESpecFuncForFields);
    return column;
}

// A field not hooked to the meta gets the plain qualified name and never reaches the
// special-function handler.
QString TFieldSkemaHelperKW::SQLColumnName(db::Field& AField, const QString& ATablePrefix)
{
    return HasMeta(AField) ? SQLColumnExpression(AField, ATablePrefix)
                           : QualifyName(SQLQuotedIdentifier(AField.FullName()), ATablePrefix);
}

QString TFieldSkemaHelperKW::SQLQuotedIdentifier(const QString& AName)
{
    const auto plainChar = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'$' || c == u'#';
    };
    // An empty name or a leading digit rules out the plain form at once, so an empty name comes
    // back as a pair of double quotes.
    bool plain = !AName.isEmpty() && !(AName.at(0) >= u'0' && AName.at(0) <= u'9');
    for (const QChar c : AName)
        plain = plain && plainChar(c);
    if (plain)
        return AName;
    // An inner double quote is doubled so that it cannot end the identifier early: a"b becomes
    // "a""b".
    QString inner = AName;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString TFieldSkemaHelperKW::QBEParamName(const db::Field& AField, int ADataSetNr, int ALine)
{
    // A parameter name takes letters, digits and "_" only: /BIC/ZCUST gives QBE__BIC_ZCUST_...
    QString name = AField.FieldName().toUpper();
    for (QChar& c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
            c = u'_';
    return QStringLiteral("QBE_%1_%2_%3").arg(name).arg(ADataSetNr).arg(ALine);
}

QString TFieldSkemaHelperKW::QBENextDayParamName(const db::Field& AField, int ADataSetNr, int ALine)
{
    // A QBE name ends in a digit: this one meets none of them.
    return QBEParamName(AField, ADataSetNr, ALine) + QStringLiteral("_N");
}

// The null test comes before the value is read, because an empty criterion stands for no day. A
// date-time of 5 March 00:00 counts as the whole day, while 5 March 08:00 is compared as an exact
// moment. Fields without the interface have the normal role and are never day criteria.
bool TFieldSkemaHelperKW::IsDayCriterion(const db::Field& AField)
{
    if (ExtendedFieldType(AField) != TExtendedFieldTypeKW::extFType_QBE || AField.IsNull())
        return false;
    switch (AField.DataType()) {
    case FT::ftDate:
        return true;
    case FT::ftDateTime:
    case FT::ftTimeStamp:
        return AField.AsDateTime().time() == QTime(0, 0);
    default:
        return false;
    }
}

// ADay and ANextDay are finished SQL fragments, either parameters or literals. Le means less and
// LeEq less or equal. With 5 March as the day, "=" becomes COL >= 5 March AND COL < 6 March, so a
// row of 5 March 14:30 matches; ">" becomes COL >= 6 March and leaves that row out.
QString TFieldSkemaHelperKW::SQLDayCondition(db::Field& AField, const QString& ATablePrefix, const QString& ADay,
                                             const QString& ANextDay)
{
    const QString col = SQLColumnExpression(AField, ATablePrefix);
    const auto cmp = [&](Op AOp, const QString& AValue) { return col + S_SQLCompOperatorText(AOp, true) + AValue; };
    switch (SQLCompOperator(AField)) {
    case Op::SQLCompOp_Eq:
        return u'(' + cmp(Op::SQLCompOp_GtEq, ADay) + QStringLiteral(" AND ") + cmp(Op::SQLCompOp_Le, ANextDay) + u')';
    case Op::SQLCompOp_n_Eq:
        // The brackets keep the OR together when the caller joins this condition to others with
        // AND, which binds tighter.
        return u'(' + cmp(Op::SQLCompOp_Le, ADay) + QStringLiteral(" OR ") + cmp(Op::SQLCompOp_GtEq, ANextDay) + u')';
    case Op::SQLCompOp_Gt:
        return cmp(Op::SQLCompOp_GtEq, ANextDay);
    case Op::SQLCompOp_GtEq:
        return cmp(Op::SQLCompOp_GtEq, ADay);
    case Op::SQLCompOp_Le:
        return cmp(Op::SQLCompOp_Le, ADay);
    case Op::SQLCompOp_LeEq:
        return cmp(Op::SQLCompOp_Le, ANextDay);
    // Operators such as LIKE and the null tests have no day range. The empty result tells the
    // caller to build its ordinary condition instead.
    default:
        return {};
    }
}

// A field without meta gets the bare parameter. Otherwise the parameter is wrapped in the same
// upper-casing as the column, so the bound value itself can stay in the case it was typed.
QString TFieldSkemaHelperKW::SQLParamText(db::Field& AField, const QString& AParamName)
{
    QString text = u':' + AParamName;
    if (!HasMeta(AField))
        return text;
    if (UpperCaseSearch(AField))
        text = Schemabank(AField)->SQLServerDef().SQLServerUpperCase(text, MetaDomain(AField)->DomSubTypeAsString());
    ApplyQBESpecialFunc(AField, text, TSchemabankQBESpecFuncKW::skemaQBESpecFuncForParams);
    return text;
}

QString TFieldSkemaHelperKW::SQLParamCondition(db::Field& AField, int ADataSetNr, int ALine, bool AWithColumn,
                                               const QString& ATablePrefix)
{
    const Op op = SQLCompOperator(AField);
    const QString opText = S_SQLCompOperatorText(op, true);
    const QString param = QBEParamName(AField, ADataSetNr, ALine);
    // Which parameters the range contains depends on the operator: "=" and "<>" use both, ">" and
    // "<=" only the next day, ">=" and "<" only the day. Both texts are built before the operator
    // is looked at, so the special-function handler sees both in any case, and the ordinary
    // parameter again if the range comes back empty.
    if (AWithColumn && IsDayCriterion(AField))
        if (QString day = SQLDayCondition(AField, ATablePrefix, SQLParamText(AField, param),
                                          SQLParamText(AField, QBENextDayParamName(AField, ADataSetNr, ALine)));
            !day.isEmpty())
            return day;
    if (AWithColumn)
        return SQLColumnExpression(AField, ATablePrefix) + opText +
               (IsNullOperator(op) ? QString() : SQLParamText(AField, param));
    // Without the column no range is possible, so even a day criterion gives its single parameter
    // here.
    return IsNullOperator(op) ? QString() : u' ' + SQLParamText(AField, param);
}

// Gives the text to compare with, not yet quoted, so it suits both binding and literals. The
// operator is read only for string fields; a meta-aware string field outside a QBE dataset
// therefore raises, while other types do not need one.
QString TFieldSkemaHelperKW::SQLSearchString(const db::Field& AField)
{
    const TDomainKW* dom = MetaDomain(AField);
    QString text = AField.AsString();
    if (IsStringField(AField)) {
        const Op op = SQLCompOperator(AField);
        // The pattern is fitted to the domain's length; the field size stands in when there is no
        // domain.
        if (op == Op::SQLCompOp_Like || op == Op::SQLCompOp_n_Like)
            text = ApplicationSkema().SQL_ConvertQBESearchString(text, dom ? dom->Len() : AField.Size());
        else if ((op == Op::SQLCompOp_Eq || op == Op::SQLCompOp_n_Eq) && dom &&
                 dom->DomSubType() == TDomainKW_SubType::DomainKW_SubType_Char && AField.DataType() == FT::ftFixedChar)
            text = S_PadRight(text, AField.Size());
    }
    // Escaping comes last because it lengthens the text; done earlier, the length limit and the
    // padding would count escape characters.
    if (dom && dom->Style() == TDomainKW_Style::DomainKW_Style_RTF)
        text = S_RTFEscapeLatin1(text);
    return text;
}

QString TFieldSkemaHelperKW::SQLValueText(db::Field& AField, bool AQuote)
{
    // Quoting must precede upper-casing, so that the server's function encloses the literal and
    // does not end up as text inside it.
    QString text = SQLSearchString(AField);
    if (AQuote)
        text = QuotedMetaText(text);
    if (UpperCaseSearch(AField))
        text = Schemabank(AField)->SQLServerDef().SQLServerUpperCase(text, QString());
    ApplyQBESpecialFunc(AField, text, TSchemabankQBESpecFuncKW::skemaQBESpecFuncForParams);
    return text;
}

QString TFieldSkemaHelperKW::SQLValueCondition(db::Field& AField, bool AWithColumn, const QString& ATablePrefix)
{
    const Op op = SQLCompOperator(AField);
    if (AWithColumn && IsDayCriterion(AField)) {
        // Adding a day to a QDate carries over month and year ends: 2024-02-29 gives 2024-03-01.
        // These two literals are quoted here directly and bypass SQLValueText, so neither
        // upper-casing nor the special-function handler touches them; the column still goes
        // through both.
        const QDate day = AField.AsDateTime().date();
        const auto iso = [](QDate ADate) { return QuotedMetaText(ADate.toString(QStringLiteral("yyyy-MM-dd"))); };
        if (QString range = SQLDayCondition(AField, ATablePrefix, iso(day), iso(day.addDays(1))); !range.isEmpty())
            return range;
    }
    // A null operator takes no value, so the field's content is not even read for it.
    const QString value = IsNullOperator(op) ? QString() : SQLValueText(AField, NeedsQuotes(AField.DataType()));
    if (AWithColumn)
        return SQLColumnExpression(AField, ATablePrefix) + S_SQLCompOperatorText(op, true) + value;
    return value;
}

QString TFieldSkemaHelperKW::SQLLiteralCondition(db::Field& AField, bool AWithColumn, const QString& ATablePrefix)
{
    const Op op = SQLCompOperator(AField);
    if (IsNullOperator(op))
        return SQLValueCondition(AField, AWithColumn, ATablePrefix);
    // Stands in when no connected schema bank can tell the server, so date literals then take the
    // form of a default-constructed definition. It is built once, on first use.
    static const TSQLServerDefKW unknownServer;
    const TSchemabankKW* sb = Schemabank(AField);
    const TSQLServerDefKW& server = sb && sb->Connected() ? sb->SQLServerDef() : unknownServer;
    if (AWithColumn && IsDayCriterion(AField)) {
        const QDateTime day = WallClock(AField.AsDateTime().date());
        if (QString range = SQLDayCondition(AField, ATablePrefix, server.SQLServerDate(day),
                                            server.SQLServerDate(day.addDays(1)));
            !range.isEmpty())
            return range;
    }
    QString value;
    switch (AField.DataType()) {
    case FT::ftDate:
        value = server.SQLServerDate(AField.AsDateTime());
        break;
    case FT::ftTime:
        value = server.SQLServerTime(AField.AsDateTime());
        break;
    case FT::ftDateTime:
        value = server.SQLServerDateTime(AField.AsDateTime());
        break;
    default:
        // Asks for the value alone, because the column and operator are added below; passing
        // AWithColumn on would put them in twice.
        value = SQLValueCondition(AField, false, ATablePrefix);
        break;
    }
    return AWithColumn ? SQLColumnExpression(AField, ATablePrefix) + S_SQLCompOperatorText(op, true) + value : value;
}

QString TFieldSkemaHelperKW::SQLDisplayValue(db::Field& AField)
{
    QString text;
    if (TFieldSkemaHelperImplKW* helper = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&AField)) {
        // Shown as an ordinary field, so that no operator stands in front of the text.
        const TExtendedFieldTypeKW role = helper->ExtendedFieldType();
        // The guard is set up before the role changes and writes the old role back when the block
        // ends, even if DisplayText raises. Otherwise the field would go on as an ordinary one and
        // lose its operator text and day criteria.
        const std::unique_ptr<TFieldSkemaHelperImplKW, RoleRestore> restore(helper, RoleRestore{role});
        helper->SetExtendedFieldType(TExtendedFieldTypeKW::extFType_Normal);
        text = AField.DisplayText();
    } else {
        text = AField.DisplayText();
    }
    const FT t = AField.DataType();
    const bool plainNumber =
        t == FT::ftInteger || t == FT::ftWord || t == FT::ftFloat || t == FT::ftCurrency || t == FT::ftBCD;
    // A foreign key that shows a resolved text is quoted even if the key is a number: key 7 shown
    // as North gives 'North', while a plain 7 stays bare.
    const bool resolved = ShowResolve(AField) && RelatLinkMember(AField);
    return plainNumber && !resolved ? text : QuotedMetaText(text);
}

// Uses the label in place of the column name, and the shown text with outer blanks trimmed. A null
// operator again leaves the value out.
QString TFieldSkemaHelperKW::SQLDisplayCondition(db::Field& AField, bool AWithColumn, const QString& APrefix)
{
    const Op op = SQLCompOperator(AField);
    const QString value = IsNullOperator(op) ? QString() : S_Trim(SQLDisplayValue(AField));
    if (AWithColumn)
        return QualifiedLabel(AField, APrefix) + S_SQLCompOperatorText(op, true) + value;
    return value;
}

// An empty field counts only with a null operator: an empty value with "=" gives no condition,
// with "is null" it does. The operator is read only when the field is empty, so a filled field is
// answered without it.
bool TFieldSkemaHelperKW::QBEConditionDefined(const db::Field& AField)
{
    return !AField.IsNull() || IsNullOperator(SQLCompOperator(AField));
}
