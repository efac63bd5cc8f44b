#pragma once
// The security model's value types: the three enumerations stored as one letter, the eight rights fed by
// the group-right columns, the security tables in the order of the security pool link, and the portable
// script that creates them.
#include "kwMetTyp.h"

#include <QString>
#include <QStringList>

#include <array>

class DacConnection;

enum class TProdUserEventTypeKW {
    sec_EventType_Login,
    sec_EventType_Logout,
    sec_EventType_Warning,
    sec_EventType_Information,
    sec_EventType_WrongPassword,
    sec_EventType_ClearLog,
    sec_EventType_Unknown
};

enum class TProdUserSettingTypeKW { sec_SettingType_GridColumns, sec_SettingType_QbeValues, sec_SettingType_UserData };

enum class TProdYesNoTypeKW { sec_YesNoType_Yes, sec_YesNoType_No };

// Each enumeration reads a stored text right-trimmed; any letter it does not know reads as its fallback
// (event: Unknown, setting type: QbeValues, yes/no: Yes).
struct TProdUserEventTypeKW_Enum
{
    static QString DomainName() { return QStringLiteral("ProdUserEvent_KW"); }
    static TProdUserEventTypeKW StringToType(const QString& AText);
    static QString TypeToString(TProdUserEventTypeKW AType);
};

struct TProdUserSettingTypeKW_Enum
{
    static QString DomainName() { return QStringLiteral("ProdUserSettingType_KW"); }
    static TProdUserSettingTypeKW StringToType(const QString& AText);
    static QString TypeToString(TProdUserSettingTypeKW AType);
};

struct TProdYesNoTypeKW_Enum
{
    static QString DomainName() { return QStringLiteral("ProdYesNo_KW"); }
    static TProdYesNoTypeKW StringToType(const QString& AText);
    static QString TypeToString(TProdYesNoTypeKW AType);
    static bool StringToBool(const QString& AText) { return StringToType(AText) == TProdYesNoTypeKW::sec_YesNoType_Yes; }
    static QString BoolToString(bool AValue)
    {
        return TypeToString(AValue ? TProdYesNoTypeKW::sec_YesNoType_Yes : TProdYesNoTypeKW::sec_YesNoType_No);
    }
};

// The group-right column that feeds each right, in the order of the rights.
struct TSecRightColumnKW
{
    const char* Column;
    TSecRightKW Right;
};
extern const std::array<TSecRightColumnKW, 8> SecRightColumns;

// The rights whose column holds the stored Yes letter; AFlag answers the stored text of a column.
template <class F>
TSecRightSetKW SecRightsFromFlags(F AFlag)
{
    TSecRightSetKW rights;
    for (const auto& c : SecRightColumns)
        if (AFlag(QString::fromLatin1(c.Column)).trimmed() == TProdYesNoTypeKW_Enum::TypeToString(TProdYesNoTypeKW::sec_YesNoType_Yes))
            rights.Include(c.Right);
    return rights;
}
inline TSecRightSetKW SecAllRights()
{
    return TSecRightSetKW::Range(TSecRightKW::secRightInfo, TSecRightKW::secRightSV);
}

// The security entities in the index order of the security pool link.
extern const std::array<const char*, 10> SecPoolLinkEntityNames;

// The built-in user, who has no row in the user table.
inline QString SecInternalUserID() { return QStringLiteral("INTERNAL"); }
inline bool SecIsInternalID(const QString& AUserID)
{
    return AUserID.compare(SecInternalUserID(), Qt::CaseInsensitive) == 0;
}

// The script that creates the security tables ("Security/SecurityTables.sql" beside the executable, else
// in the installed data folder); raises when it is missing.
QString SecurityTablesScriptFileName();
// Its statements, split at the ";" that ends a line; comment lines dropped.
QStringList SecurityTablesScript();
// Runs the script on an open connection.
void SecCreateSecurityTables(DacConnection& AConnection);
