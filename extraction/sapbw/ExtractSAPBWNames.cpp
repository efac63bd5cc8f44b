// The SAP BW naming rules (see the header).
#include "ExtractSAPBWNames.h"

#include "utils/kwError.h"

#include <array>

using TT = TDD_TableType;

namespace {

// The 1-based character of a name, or a null character past its end.
QChar CharAt(const QString& AText, int APos)
{
    return APos >= 1 && APos <= AText.size() ? AText.at(APos - 1) : QChar();
}

// "0" for the objects SAP delivers (their names begin with "0"), "C" for customer objects.
QChar Namespace(const QString& AObject)
{
    return AObject.startsWith(u'0') ? u'0' : u'C';
}

// "???-": the mark of a name outside the BW rules (written apart so that it is no trigraph).
QString UnknownMark()
{
    return QStringLiteral("?" "?" "?-");
}

struct TPrefix
{
    TT Type;
    const char* Prefix;
};

// In the enumeration's order: the first kind of a prefix is the one a prefix decodes to.
constexpr std::array<TPrefix, 18> Prefixes{{
    {TT::dd_tabletype_Transp, "?"},
    {TT::dd_tabletype_SAPPool, "?"},
    {TT::dd_tabletype_SAPCluster, "?"},
    {TT::dd_tabletype_SAPBW_Fact, "F"},
    {TT::dd_tabletype_SAPBW_FactMP, "FM"},
    {TT::dd_tabletype_SAPBW_Dim, "D"},
    {TT::dd_tabletype_SAPBW_DimMP, "DM"},
    {TT::dd_tabletype_SAPBW_CharSIDView, "R"},
    {TT::dd_tabletype_SAPBW_CharSID, "S"},
    {TT::dd_tabletype_SAPBW_CharAttrP, "P"},
    {TT::dd_tabletype_SAPBW_CharAttrQ, "Q"},
    {TT::dd_tabletype_SAPBW_CharAttrT, "T"},
    {TT::dd_tabletype_SAPBW_ODS, "ODS"},
    {TT::dd_tabletype_SAPBW_LogicalFact, "FV"},
    {TT::dd_tabletype_SAPBW_LogicalFactMP, "FMV"},
    {TT::dd_tabletype_SAPBW_LogicalDim, "DV"},
    {TT::dd_tabletype_SAPBW_LogicalDimMP, "DMV"},
    {TT::dd_tabletype_SAPBW_LogicalChar, "SV"},
}};

} // namespace

QString SAPBW_FactTableName(const QString& AInfoCube)
{
    return QStringLiteral("/BI") + Namespace(AInfoCube) + QStringLiteral("/F") + AInfoCube;
}

QString SAPBW_DimTableName(const QString& ADimension)
{
    return QStringLiteral("/BI") + Namespace(ADimension) + QStringLiteral("/D") + ADimension;
}

QString SAPBW_DimKeyFieldName(const QString& ADimension)
{
    return QStringLiteral("KEY_") + ADimension;
}

QString SAPBW_ODSTableName(const QString& AODSObject)
{
    if (AODSObject.startsWith(u'0'))
        return QStringLiteral("/BI0/A") + AODSObject.mid(1) + QStringLiteral("00");
    return QStringLiteral("/BIC/A") + AODSObject + QStringLiteral("00");
}

QString SAPBW_CharTableName(const QString& AInfoObject, TDD_TableType ATableType)
{
    const QString prefix = SAPBW_CharTableType_To_Prefix(ATableType);
    if (AInfoObject.startsWith(u'0'))
        return QStringLiteral("/BI0/") + prefix + AInfoObject.mid(1);
    return QStringLiteral("/BIC/") + prefix + AInfoObject;
}

QString SAPBW_CharTableToInfoObject(const QString& ATableName)
{
    if (CharAt(ATableName, 4) == u'0')
        return u'0' + ATableName.mid(6);
    return ATableName.mid(6);
}

QString SAPBW_CharTableToCharTable(const QString& ATableName, TDD_TableType ATableType)
{
    return SAPBW_CharTableName(SAPBW_CharTableToInfoObject(ATableName), ATableType);
}

QString SAPBW_SIDFieldToInfoObject(const QString& AFieldName)
{
    if (AFieldName.startsWith(QLatin1String("SID_")))
        return AFieldName.mid(4);
    return UnknownMark() + AFieldName;
}

QString SAPBW_DataElementToInfoObject(const QString& ADataElement)
{
    if (ADataElement.mid(0, 3) == QLatin1String("/BI") && ADataElement.mid(4, 3) == QLatin1String("/OI"))
        return (CharAt(ADataElement, 4) == u'0' ? QStringLiteral("0") : QString()) + ADataElement.mid(7);
    return UnknownMark() + ADataElement;
}

int SAPBW_DimensionKind(const QString& ADimTableName)
{
    const QChar last = ADimTableName.isEmpty() ? QChar() : ADimTableName.back();
    if (last == u'T')
        return 2;
    if (last == u'U')
        return 3;
    if (last == u'P')
        return 4;
    return 1;
}

bool SAPBW_IsPackageDimTable(const QString& ATableName)
{
    return CharAt(ATableName, 6) == u'D' && ATableName.endsWith(u'P');
}

QString DD_TableType_To_Prefix(TDD_TableType ATableType)
{
    for (const TPrefix& p : Prefixes)
        if (p.Type == ATableType)
            return QLatin1String(p.Prefix);
    return QStringLiteral("?");
}

QString DD_TableType_To_DescPrefix(TDD_TableType ATableType)
{
    return u'(' + DD_TableType_To_Prefix(ATableType) + QStringLiteral(")-");
}

QString SAPBW_CharTableType_To_Prefix(TDD_TableType ATableType)
{
    switch (ATableType) {
    case TT::dd_tabletype_SAPBW_CharSIDView:
    case TT::dd_tabletype_SAPBW_CharSID:
    case TT::dd_tabletype_SAPBW_CharAttrP:
    case TT::dd_tabletype_SAPBW_CharAttrQ:
    case TT::dd_tabletype_SAPBW_CharAttrT:
        return DD_TableType_To_Prefix(ATableType);
    default:
        return QStringLiteral("?");
    }
}

QString SAPBW_CharTableType_To_DescPrefix(TDD_TableType ATableType)
{
    return u'(' + SAPBW_CharTableType_To_Prefix(ATableType) + QStringLiteral(")-");
}

TDD_TableType Prefix_To_DD_TableType(const QString& APrefix)
{
    for (const TPrefix& p : Prefixes)
        if (APrefix == QLatin1String(p.Prefix))
            return p.Type;
    SchemabankError(QStringLiteral("Prefix_To_DD_TableType: wrong conversion '") + APrefix + u'\'');
}

QString SAPBW_QuotedTableTypeCode(TDD_TableType ATableType)
{
    return u'\'' + TDD_TableType_Enum::TypeToString(ATableType) + u'\'';
}

QString SAPBW_ToLogicalTableName(const QString& APhysicalName)
{
    const QChar kind = CharAt(APhysicalName, 6);
    if (kind == u'F' || kind == u'D')
        return QStringLiteral("/LX") + APhysicalName.mid(3);
    if (kind == u'A')
        return {};
    return QStringLiteral("/LX") + APhysicalName.mid(3, 2) + u'S' + APhysicalName.mid(6);
}

TDD_TableType SAPBW_ModifyTableType(TDD_TableType ATableType)
{
    switch (ATableType) {
    case TT::dd_tabletype_SAPBW_Fact:
        return TT::dd_tabletype_SAPBW_LogicalFact;
    case TT::dd_tabletype_SAPBW_FactMP:
        return TT::dd_tabletype_SAPBW_LogicalFactMP;
    case TT::dd_tabletype_SAPBW_Dim:
        return TT::dd_tabletype_SAPBW_LogicalDim;
    case TT::dd_tabletype_SAPBW_DimMP:
        return TT::dd_tabletype_SAPBW_LogicalDimMP;
    case TT::dd_tabletype_SAPBW_CharSID:
        return TT::dd_tabletype_SAPBW_LogicalChar;
    default:
        SchemabankError(QStringLiteral("TExtractorStepSAPBW_LogicalTableCreateBase.ModifyTableType: wrong conversion"));
    }
}

QString SAPBW_ModifyTableShortDesc(const QString& AText)
{
    const qsizetype p = AText.indexOf(QLatin1String(")-"));
    if (p < 1)
        SchemabankError(
            QStringLiteral("TExtractorStepSAPBW_LogicalTableCreateBase.ModifyTableShortDesc: wrong conversion '") +
            AText + u'\'');
    const TDD_TableType type = SAPBW_ModifyTableType(Prefix_To_DD_TableType(AText.mid(1, p - 1)));
    return DD_TableType_To_DescPrefix(type) + AText.mid(p + 2);
}
