/*
 * Holds the rules behind the writable model objects: it maps physical SQL types to domain
 * sub-types, derives the class names of generated source, keeps column options consistent and
 * refuses links that would break the model. Effective names fall back in steps, from a stored text
 * to another derived name or to the shared settings of CodeGenCfg(). A domain needs its length and
 * scale before its physical type is mapped, and its style settled before the lookup sort order is
 * checked. Most downcasts are unchecked and rely on the model having created its objects as
 * generator classes.
 */
#include "generator/kwMetObjGen.h"

#include "Exception.h"
#include "utils/kwError.h"

#include <initializer_list>

using ST = TDomainKW_SubType;
using DT = TDomainKW_Type;
using DS = TDomainKW_Style;
using ClassOpt = TAttributeLinkKWClassOptKW;

// One instance serves the whole process, built on the first call. It is handed out by reference,
// and the name methods read it at each call, so a change shows in every name computed afterwards.
TSchemabankCodeGenCfgKW& CodeGenCfg()
{
    static TSchemabankCodeGenCfgKW cfg;
    return cfg;
}

// " nogen " becomes an empty extension and sets the flag, while "abc" becomes "ABC" and leaves the
// flag as it was. The flag is not reset here, so a caller must start it at the value it wants
// kept.
void S_NormaliseModuleFileNameExt(QString& AExt, bool& AClassNoGen)
{
    AExt = AExt.trimmed().toUpper();
    if (AExt == QStringLiteral("NOGEN")) {
        AExt.clear();
        AClassNoGen = true;
    }
}

namespace {

// An empty text counts as blank, but only the space character does: a tab makes the text
// non-blank.
bool IsBlank(const QString& AText)
{
    for (QChar c : AText)
        if (c != u' ')
            return false;
    return true;
}

// A stored text that is not blank is returned as it stands, with any outer spaces.
QString OrDefault(const QString& AStored, const QString& ADefault) { return IsBlank(AStored) ? ADefault : AStored; }

QString TrimTrailingBlanks(QString AText)
{
    while (AText.endsWith(u' '))
        AText.chop(1);
    return AText;
}

} // namespace

// ---- domains ----

TModelsmithKW* TDomainGenKW::Meta() const { return static_cast<TModelsmithKW*>(FMeta); }

void TDomainGenKW::SetADT_Entity(TEntityGenKW* AValue) { FADT_Entity = AValue; }

// "@U" is stored as "@U;1; ", while "@U;0;_" already has its semicolon and stays. The test is
// case-sensitive and looks only at the start of the text.
void TDomainGenKW::SetPicture(const QString& AValue)
{
    FPicture = AValue;
    const bool special = FPicture.startsWith(QStringLiteral("@U")) || FPicture.startsWith(QStringLiteral("@L"));
    if (special && !FPicture.contains(u';'))
        FPicture += QStringLiteral(";1; ");
}

// Chooses the sub-type from the type text, the server and the current FLen and FDec, so these two
// must be set first. The text should come without its length: "CHAR" is matched exactly, and
// "CHAR(10)" would end as Unknown.
void TDomainGenKW::SetDomSubTypeByPhysTypeName(const QString& AStr, bool ARaiseErrorIfUnknown)
{
    const TSQLServerTypeKW server = FMeta->SQLServerDef().SQLServerType();
    // The server is needed because CLOB, LONG, BLOB and CHAR are mapped differently on Oracle.
    if (server == TSQLServerTypeKW::SQLServerUnknown)
        SchemabankError(QStringLiteral("Servertype of Meta has to be defined for this action!"));
    const QString t = AStr.trimmed().toUpper();
    const bool oracle = server == TSQLServerTypeKW::SQLServerOracle;
    const bool access = server == TSQLServerTypeKW::SQLServerAccess;
    const auto is = [&](std::initializer_list<const char*> texts) {
        for (const char* s : texts)
            if (t == QLatin1String(s))
                return true;
        return false;
    };
    const auto begins = [&](std::initializer_list<const char*> texts) {
        for (const char* s : texts)
            if (t.startsWith(QLatin1String(s)))
                return true;
        return false;
    };
    const auto has = [&](const char* s) { return t.contains(QLatin1String(s)); };

    // The first matching branch wins, so the order carries meaning. "LONG VARCHAR" must meet the
    // LONG tests before the one for VAR with CHAR, and Oracle's BLOB must come before the general
    // one. Other VAR texts stop at Unknown, except those starting with VARNUM, which go on to the
    // numeric branch.
    ST sub = ST::DomainKW_SubType_Unknown;
    if (begins({"_ADT_"}))
        sub = ST::DomainKW_SubType_ADT;
    else if (is({"TEXT"}) && FLen != 0)
        sub = ST::DomainKW_SubType_Varchar;
    else if (is({"TEXT", "MEMO", "BLOB/1"}) || (has("BLOB") && has("SUB_TYPE 1")))
        sub = ST::DomainKW_SubType_LongVarchar;
    else if (is({"CLOB"}) && oracle)
        sub = ST::DomainKW_SubType_OraCLOB;
    else if ((is({"LONG"}) && oracle) || (begins({"LONG"}) && has("CHAR")))
        sub = ST::DomainKW_SubType_LongVarchar;
    else if (is({"BLOB"}) && oracle)
        sub = ST::DomainKW_SubType_OraBLOB;
    else if (is({"IMAGE", "GRAPHIC", "BLOB"}) || (begins({"LONG"}) && (has("BLOB") || has("BINARY") || has("RAW")))
             || is({"OLE OBJECT"}))
        sub = ST::DomainKW_SubType_LongBinary;
    else if (has("VAR") && has("CHAR"))
        sub = ST::DomainKW_SubType_Varchar;
    else if (has("VAR") && has("BINARY"))
        sub = ST::DomainKW_SubType_VarBinary;
    else if (has("VAR") && !begins({"VARNUM"}))
        sub = ST::DomainKW_SubType_Unknown;
    else if (is({"CHAR"}) && !oracle)
        sub = ST::DomainKW_SubType_Varchar;
    else if (is({"CHAR", "NCHAR"}))
        sub = ST::DomainKW_SubType_Char;
    else if (is({"ALPHA"}))
        sub = ST::DomainKW_SubType_Varchar;
    else if (is({"BINARY"}))
        sub = ST::DomainKW_SubType_Binary;
    else if (is({"RAW", "MLSLABEL", "ROWID", "BYTE"}))
        sub = ST::DomainKW_SubType_VarBinary;
    else if (is({"BIT", "LOGICAL", "YES/NO"}))
        sub = ST::DomainKW_SubType_Bit;
    else if (is({"LONG INT", "LONGINT"}))
        sub = ST::DomainKW_SubType_Integer32;
    else if (is({"DOUBLE", "FLOAT8", "MONEY", "BCD", "CURRENCY"}))
        sub = ST::DomainKW_SubType_Double;
    else if (is({"FLOAT"}))
        sub = ST::DomainKW_SubType_Float;
    else if (is({"REAL", "SMALLFLOAT", "FLOAT4", "SMALLMONEY"}))
        sub = ST::DomainKW_SubType_Real;
    else if (begins({"DEC", "NUM", "VARNUM"})) {
        const ST exact = begins({"DEC"}) ? ST::DomainKW_SubType_Decimal : ST::DomainKW_SubType_Numeric;
        // Without decimals, up to 18 digits fit an integer: 4 digits (9999) fit 16 bits, 9 digits
        // fit 32 and 18 digits fit 64. So DECIMAL with length 10 and scale 0 becomes Integer64,
        // while length 19 or scale 2 keeps it Decimal.
        if (FDec != 0 || FLen > 18)
            sub = exact;
        else
            sub = FLen <= 4 ? ST::DomainKW_SubType_Integer16
                            : (FLen <= 9 ? ST::DomainKW_SubType_Integer32 : ST::DomainKW_SubType_Integer64);
    } else if (is({"SMALLINT", "TINYINT", "INTEGER1", "INTEGER2", "SHORT"}))
        sub = ST::DomainKW_SubType_Integer16;
    else if ((has("LONG") && has("INTEGER") && access) || is({"INTEGER", "INT", "SERIAL"}) || has("AUTOINC")
             || has("AUTONUM") || has("COUNTER"))
        sub = ST::DomainKW_SubType_Integer32;
    else if (is({"DATETIME", "DATE/TIME"}))
        sub = ST::DomainKW_SubType_DateTime;
    else if (is({"TIMESTAMP"}))
        sub = ST::DomainKW_SubType_TimeStamp;
    else if (is({"TIME"}))
        sub = ST::DomainKW_SubType_Time;
    else if (is({"DATE"}))
        sub = ST::DomainKW_SubType_Date;
    FDomSubType = sub;
    // Comes after the mapping, because TEXT with length 0 must be seen as LongVarchar before any
    // length is filled in.
    if (FLen == 0 && (DomType() == DT::DomainKW_Type_String || DomType() == DT::DomainKW_Type_Binary))
        FLen = 1;
    // Unknown has already been stored by now, so a caller that catches the error finds it in the
    // domain; without the flag it is the only sign of failure.
    if (ARaiseErrorIfUnknown && sub == ST::DomainKW_SubType_Unknown)
        SchemabankError(QStringLiteral("Physical Type: ") + AStr
                        + QStringLiteral(" cannot be converted to a valid meta domain type!"));
}

// Works out the style that suits the domain's type without changing the domain. A value list
// decides alone, whatever style is stored. Otherwise a style that does not fit falls back to
// Normal, and styles without a case of their own pass unchanged.
TDomainKW_Style TDomainGenKW::GetCheckedStyleForCurrentSettings() const
{
    if (FValueList)
        return FValueList->IsBooleanType() ? DS::DomainKW_Style_Checkbox : DS::DomainKW_Style_Lookup;
    const DT type = DomType();
    const auto keptIf = [&](bool AKeep) { return AKeep ? FStyle : DS::DomainKW_Style_Normal; };
    DS style = FStyle;
    switch (FStyle) {
    // A checkbox needs a boolean value list, and this point is reached only without a value list.
    case DS::DomainKW_Style_Checkbox:
        style = DS::DomainKW_Style_Normal;
        break;
    case DS::DomainKW_Style_Integer:
    case DS::DomainKW_Style_Float:
        style = keptIf(type == DT::DomainKW_Type_Integer);
        break;
    case DS::DomainKW_Style_Date:
    case DS::DomainKW_Style_DateTime:
        style = keptIf(type == DT::DomainKW_Type_Date || type == DT::DomainKW_Type_DateTime);
        break;
    // A date-time domain has both parts, so it accepts the time style as well as the date styles
    // above.
    case DS::DomainKW_Style_Time:
        style = keptIf(type == DT::DomainKW_Type_Time || type == DT::DomainKW_Type_DateTime);
        break;
    case DS::DomainKW_Style_Memo:
    case DS::DomainKW_Style_RTF:
        style = keptIf(type == DT::DomainKW_Type_String || type == DT::DomainKW_Type_Memo);
        break;
    case DS::DomainKW_Style_Image:
        style = keptIf(type == DT::DomainKW_Type_Blob);
        break;
    default:
        break;
    }
    // Runs after the switch because the switch may just have produced Normal: a memo domain with
    // the Date style goes to Normal there and to Memo here.
    if (type == DT::DomainKW_Type_Memo && style != DS::DomainKW_Style_Memo && style != DS::DomainKW_Style_RTF)
        style = DS::DomainKW_Style_Memo;
    return style;
}

// Reads the stored style, so it belongs after SetCheckedStyleForCurrentSettings; run earlier, it
// could keep a sort order for a style that is then replaced.
void TDomainGenKW::SetCheckedLookupSortOrder()
{
    if (FStyle != DS::DomainKW_Style_Lookup && FStyle != DS::DomainKW_Style_Checkbox)
        FLookupSortOrder = TDomainLookupSortOrderKW::domLookupSortOrder_None;
}

// "DEC(5,2)" gives "DEC_5_2_". Only these seven characters are replaced, so a space stays, and
// "A(1)" and "A{1}" both end as "A_1_".
QString TDomainGenKW::IdentifierName() const
{
    QString id = FName;
    for (QChar c : {u'<', u'>', u'{', u'}', u'(', u')', u','})
        id.replace(c, u'_');
    return id;
}

QString TDomainGenKW::AttrLinkBaseClassNameResult() const
{
    return OrDefault(AttrLinkBaseClassName, CodeGenCfg().ClassAttributeBaseName);
}

QString TDomainGenKW::AttrLinkObjClassNameResult() const
{
    return OrDefault(AttrLinkObjClassName, CodeGenCfg().ClassAttributeBaseName + u'_' + IdentifierName());
}

// Without a name of its own the user class is the object class itself, so both methods return the
// same text.
QString TDomainGenKW::AttrLinkUserClassNameResult() const
{
    return OrDefault(AttrLinkUserClassName, AttrLinkObjClassNameResult());
}

// ---- entities ----

TModelsmithKW* TEntityGenKW::Meta() const { return static_cast<TModelsmithKW*>(FMeta); }

TAttributeLinkGenKW* TEntityGenKW::GetAttributeLinks(int AIndex) const
{
    return static_cast<TAttributeLinkGenKW*>(TEntityKW::GetAttributeLinks(AIndex));
}

// Null clears the link without any check. The tests come before the assignment and count on
// SchemabankError not returning, since pk is dereferenced right after its null test.
void TEntityGenKW::SetAssistResolveEntity(TEntityKW* AValue)
{
    if (AValue) {
        const QString suffix = QStringLiteral(" Entity: ") + FName;
        if (FObjType == TEntityKW_ObjType::EntityKW_View)
            SchemabankError(QStringLiteral("Assist/Resolve-Entity cannot be set for views!") + suffix);
        if (AValue == this)
            SchemabankError(QStringLiteral("Assist/Resolve-Entity cannot be set to itself!") + suffix);
        const TIndexKW* pk = IndexPK();
        if (!pk)
            SchemabankError(QStringLiteral("Assist/Resolve-Entity cannot be set without PK-index!") + suffix);
        // Each primary-key column must be found in the new entity, either as the same attribute or
        // as a column related to it; one missing column refuses the link.
        for (const TIndexMemberKW* member : *pk) {
            const TAttributeKW* attr = member->AttributeLink() ? member->AttributeLink()->Attribute() : nullptr;
            if (!AValue->GetAttributeLinkByAttribute(attr) && !AValue->GetAttributeLinkByRelatedToAttribute(attr))
                SchemabankError(QStringLiteral("Assist/Resolve-Entity cannot be set to new entity\nbecause the master "
                                               "Primary-Key-Index has an attribute ")
                                + (member->AttributeLink() ? member->AttributeLink()->Name() : QString()) + u'\n'
                                + QStringLiteral("which could not be found in new entity ") + AValue->Name());
        }
    }
    FAssistResolveEntity = AValue;
}

QString TEntityGenKW::BaseClassNameResult() const { return OrDefault(BaseClassName, CodeGenCfg().ClassEntityBaseName); }

// The entity name is used as it stands, without the character replacement that domain names get
// from IdentifierName.
QString TEntityGenKW::ObjClassNameResult() const
{
    return OrDefault(ObjClassName, CodeGenCfg().ClassPrefixEntity + FName);
}

QString TEntityGenKW::UserClassNameResult() const { return OrDefault(UserClassName, ObjClassNameResult()); }

QString TEntityGenKW::BaseListClassNameResult() const
{
    return OrDefault(BaseListClassName, CodeGenCfg().ClassEntityListBaseName);
}

// Builds on the user class, not the object class: with UserClassName "TMyOrder" and the suffix
// "List" the result is "TMyOrderList". Renaming the user class therefore renames the list class
// too, unless that has its own stored name.
QString TEntityGenKW::ObjListClassNameResult() const
{
    return OrDefault(ObjListClassName, UserClassNameResult() + CodeGenCfg().ClassEntityListSuffix);
}

QString TEntityGenKW::UserListClassNameResult() const { return OrDefault(UserListClassName, ObjListClassNameResult()); }

// ---- attributes and columns ----

TModelsmithKW* TAttributeGenKW::Meta() const { return static_cast<TModelsmithKW*>(TAttributeKW::Meta()); }

TAttributeLinkGenKW::TAttributeLinkGenKW(TEntityKW* AEntity)
    : TAttributeLinkKW(AEntity), FClassOptions(DefaultClassOptionsSet())
{
}

TModelsmithKW* TAttributeLinkGenKW::Meta() const { return static_cast<TModelsmithKW*>(TAttributeLinkKW::Meta()); }

// Already a valid combination, so the constructor can store it without passing it through
// ValidateClassOptions.
TAttributeLinkKWClassOptSetKW TAttributeLinkGenKW::DefaultClassOptionsSet()
{
    return {ClassOpt::alcloPtyPublic, ClassOpt::alcloSetGetVirtualProtected};
}

// NoGen removes all other options, and an empty set turns into NoGen, so the result is not empty.
// Where both options of a pair are present, protected wins over public and virtual over override:
// {PtyProtected, PtyPublic} becomes {PtyProtected}.
TAttributeLinkKWClassOptSetKW TAttributeLinkGenKW::ValidateClassOptions(TAttributeLinkKWClassOptSetKW ASetToValidate)
{
    if (ASetToValidate.Contains(ClassOpt::alcloNoGen))
        return {ClassOpt::alcloNoGen};
    TAttributeLinkKWClassOptSetKW s = ASetToValidate;
    if (s.Contains(ClassOpt::alcloPtyProtected))
        s.Exclude(ClassOpt::alcloPtyPublic);
    if (s.Contains(ClassOpt::alcloPtyPublic))
        s.Exclude(ClassOpt::alcloPtyProtected);
    if (s.Contains(ClassOpt::alcloSetGetVirtualProtected))
        s.Exclude(ClassOpt::alcloSetGetOverrideProtected);
    if (s.Contains(ClassOpt::alcloSetGetOverrideProtected))
        s.Exclude(ClassOpt::alcloSetGetVirtualProtected);
    return s.IsEmpty() ? TAttributeLinkKWClassOptSetKW{ClassOpt::alcloNoGen} : s;
}

// Switches one option so that the latest choice wins. Adding PtyPublic to {PtyProtected,
// SetGetVirtualProtected} gives {PtyPublic, SetGetVirtualProtected}; ValidateClassOptions alone
// would have kept the protected one and dropped the new choice.
TAttributeLinkKWClassOptSetKW TAttributeLinkGenKW::ValidateClassOption(TAttributeLinkKWClassOptSetKW ASetToValidate,
                                                                        TAttributeLinkKWClassOptKW AOption,
                                                                        bool AInclude)
{
    TAttributeLinkKWClassOptSetKW s = ASetToValidate;
    // Removing the last option leaves an empty set, which the validation turns into NoGen.
    if (!AInclude) {
        s.Exclude(AOption);
        return ValidateClassOptions(s);
    }
    switch (AOption) {
    case ClassOpt::alcloPtyProtected:
        s.Exclude(ClassOpt::alcloPtyPublic);
        break;
    case ClassOpt::alcloPtyPublic:
        s.Exclude(ClassOpt::alcloPtyProtected);
        break;
    case ClassOpt::alcloSetGetVirtualProtected:
        s.Exclude(ClassOpt::alcloSetGetOverrideProtected);
        break;
    case ClassOpt::alcloSetGetOverrideProtected:
        s.Exclude(ClassOpt::alcloSetGetVirtualProtected);
        break;
    case ClassOpt::alcloNoGen:
        break;
    }
    // NoGen has to go before another option is added, or the validation would reduce the set to
    // NoGen again. When NoGen itself is added, that same reduction clears the rest.
    if (AOption != ClassOpt::alcloNoGen)
        s.Exclude(ClassOpt::alcloNoGen);
    s.Include(AOption);
    return ValidateClassOptions(s);
}

// SetName and SetPKey use the result without a null test, also when FOverrideDef was null before
// the call, so GetOverrideDef must deliver an object.
TAttributeLinkOverrideDefGenKW* TAttributeLinkGenKW::OverrideGen()
{
    return static_cast<TAttributeLinkOverrideDefGenKW*>(GetOverrideDef());
}

void TAttributeLinkGenKW::SetName(const QString& AValue)
{
    // The name of a physical column lives in its attribute; without an attribute the call does
    // nothing.
    if (IsPhysical()) {
        if (FAttributePhys)
            static_cast<TAttributeGenKW*>(FAttributePhys)->SetName(AValue);
        return;
    }
    // The old override is cleared first, so that Name() below gives the inherited name to compare
    // with. If that is "KUNNR", setting "KUNNR" leaves no override and setting "CUST" stores one.
    // An empty name just removes an existing override.
    if (FOverrideDef)
        OverrideGen()->SetName(QString());
    else if (AValue.isEmpty())
        return;
    if (Name() != AValue)
        OverrideGen()->SetName(AValue);
}

void TAttributeLinkGenKW::SetPKey(bool AValue)
{
    if (!IsOtherLink())
        SchemabankError(QStringLiteral("SetPKey on AttributeLink-Level only possible for Views!"));
    OverrideGen()->SetOption(TAttributeLinkOverrideDefOptKW::aloPKey, AValue);
}

// Kind and pointers change together here and in SetAttributeLink: the kind tells which pointer is
// in use and the other is null. Setting just one of them would leave a column that is both
// physical and linked.
void TAttributeLinkGenKW::SetAttributePhys(TAttributeGenKW* AValue)
{
    FAttributePhys = AValue;
    FObjLinkType = TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkPhysical;
    FAttributeLink = nullptr;
}

void TAttributeLinkGenKW::SetAttributeLink(TAttributeLinkGenKW* AValue)
{
    FAttributeLink = AValue;
    FObjLinkType = TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkOtherLink;
    FAttributePhys = nullptr;
}

// ---- relationships, indexes, security areas ----

TEntityGenKW* TRelatGenKW::Entity_Parent() const
{
    if (!FEntity_Parent)
        return nullptr;
    // Checked at run time because SetEntity_Parent accepts any TEntityKW; a static cast would hand
    // out a wrong pointer instead of raising the error.
    auto* parent = dynamic_cast<TEntityGenKW*>(FEntity_Parent);
    if (!parent)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return parent;
}

// Existing members name columns of the current parent and would point into the wrong entity after
// a change, so the parent must be set before members are added.
void TRelatGenKW::SetEntity_Parent(TEntityKW* AValue)
{
    if (RelatMembersCount() > 0)
        SchemabankError(
            QStringLiteral("TRelatGenKW: RelatMembers cannot exist if you try to change the parent entity!"));
    FEntity_Parent = AValue;
}

// Setting the flag clears it on the entity's other indexes first. The nested call passes false and
// so skips the loop, which ends the recursion after one level. Without an entity only this index
// changes.
void TIndexGenKW::SetMostUsed(bool AValue)
{
    if (AValue && FEntity)
        for (TIndexKW* index : FEntity->IndexesEnum())
            if (index != this && index->MostUsed())
                static_cast<TIndexGenKW*>(index)->SetMostUsed(false);
    FMostUsed = AValue;
}

// Six fields in fixed order: ID "A1", description "Sales", sort 10 and three empty texts give
// "A1#Sales#10###". Nothing is escaped, so the texts must not contain "#".
QString TSecurityAreaGenKW::WriteToString() const
{
    return FSecID + u'#' + FSecDescr + u'#' + QString::number(FSortID) + u'#' + FSpez1Descr + u'#' + FSpez2Descr
           + u'#' + FSpez3Descr;
}

// Both text forms are brought into the same six parts, and the sort number is checked before the
// first field is assigned, so a failed read leaves the area as it was.
void TSecurityAreaGenKW::ReadFromString(const QString& AStr)
{
    QStringList parts;
    QString sortText;
    if (AStr.contains(u'#')) {
        parts = AStr.split(u'#', Qt::KeepEmptyParts);
        // Missing trailing fields become empty and fields after the sixth are ignored.
        // "A1#Sales#10" is accepted, but "A1#Sales" raises the error below, because its sort text
        // is empty.
        while (parts.size() < 6)
            parts << QString();
        sortText = parts[2].trimmed();
    } else {
        // Columns count from 1 and both ends are included: col(11, 20) takes ten characters from
        // index 10. Columns beyond the end of a short line come back empty.
        const auto col = [&](int AFrom, int ATo) { return AStr.mid(AFrom - 1, ATo - AFrom + 1); };
        // The empty third part keeps the positions equal to the separated form, so the assignments
        // below serve both.
        parts = {col(1, 4), col(6, 9), QString(), col(22, 25), col(27, 30), col(32, 35)};
        sortText = col(11, 20).trimmed();
    }
    bool ok = false;
    const int sort = sortText.toInt(&ok);
    if (!ok)
        throw Exception(u'\'' + sortText + QStringLiteral("' is not a valid integer value"));
    // FSortID holds 16 bits; without this check the cast would turn 65536 into 0.
    if (sort < 0 || sort > 65535)
        throw Exception(QStringLiteral("Range check error"));
    // Fixed columns are padded with spaces on the right, so only trailing ones are dropped and
    // leading ones stay.
    FSecID = TrimTrailingBlanks(parts[0]);
    FSecDescr = TrimTrailingBlanks(parts[1]);
    FSortID = static_cast<quint16>(sort);
    FSpez1Descr = TrimTrailingBlanks(parts[3]);
    FSpez2Descr = TrimTrailingBlanks(parts[4]);
    FSpez3Descr = TrimTrailingBlanks(parts[5]);
}

// Takes the base class, so an area that is not a generator object can be copied too; just the six
// values are taken over.
void TSecurityAreaGenKW::AssignFrom(const TSecurityAreaKW& ASecArea)
{
    FSecID = ASecArea.SecID();
    FSecDescr = ASecArea.SecDescr();
    FSortID = ASecArea.SortID();
    FSpez1Descr = ASecArea.Spez1Descr();
    FSpez2Descr = ASecArea.Spez2Descr();
    FSpez3Descr = ASecArea.Spez3Descr();
}
