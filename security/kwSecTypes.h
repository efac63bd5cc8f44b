#pragma once
// The security model's value types: the three enumerations stored as one letter, the eight rights fed by
// the group-right columns, the security tables in the order of the security pool link, and the portable
// script that creates them.
#include "dataaware/kwMetTyp.h"
#include "entities/kwDBObjPrepare.h"
#include "metaobjects/kwMetObjDomain.h"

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

// The enumeration classes. Each reads a stored text right-trimmed; any letter it does not know reads as
// its fallback (event: Unknown, setting type: QbeValues, yes/no: Yes). HookToMeta finds the domain of the
// enumeration in a meta model, keeps its value list and makes sure the list has an item for every letter;
// the item and description lookups need the hook to have run.
template <class E, class Self> class TSecLetterEnumKW : public TDomainValueListEnumKW
{
public:
    static constexpr int HighOrd = int(sizeof(Self::Letters)) - 2;
    // The one instance through which the base's checks reach the class functions.
    static const Self& Instance()
    {
        static const Self e;
        return e;
    }
    QString ClassName() const override { return QString::fromLatin1(Self::ClassNameText); }
    QString DomainName() const override { return QString::fromLatin1(Self::DomainNameText); }
    TDomainValueListKW* DomainValueList() const override { return FValueList; }

    static E StringToType(const QString& AText)
    {
        qsizetype n = AText.size();
        while (n > 0 && AText.at(n - 1).isSpace())
            --n;
        if (n == 1)
            for (int i = 0; i <= HighOrd; ++i)
                if (AText.at(0) == QLatin1Char(Self::Letters[i]))
                    return static_cast<E>(i);
        return Self::Fallback;
    }
    static QString TypeToString(E AValue)
    {
        const int i = static_cast<int>(AValue);
        return i >= 0 && i <= HighOrd ? QString(QLatin1Char(Self::Letters[i])) : QString();
    }
    static TDomainValueListItemKW* TypeToDomainValueListItem(E AValue)
    {
        Instance().CheckValueListHooked();
        return Instance().FValueList->GetItemByKey(TypeToString(AValue), false);
    }
    static QString TypeToDescText(E AValue)
    {
        Instance().CheckValueListHooked();
        return Instance().FValueList->GetItemDescTextByKey(TypeToString(AValue));
    }
    static void HookToMeta(const TMetaKW& AMeta)
    {
        const Self& e = Instance();
        e.HookValueListToMeta(AMeta, e.FValueList, HighOrd);
        for (int i = 0; i <= HighOrd; ++i)
            e.FValueList->GetItemByKey(TypeToString(static_cast<E>(i)), true);
    }

private:
    mutable TDomainValueListKW* FValueList = nullptr;
};

class TProdUserEventTypeKW_Enum : public TSecLetterEnumKW<TProdUserEventTypeKW, TProdUserEventTypeKW_Enum>
{
public:
    static constexpr char Letters[] = "IOWFPCU";
    static constexpr TProdUserEventTypeKW Fallback = TProdUserEventTypeKW::sec_EventType_Unknown;
    static constexpr const char* ClassNameText = "TProdUserEventTypeKW_Enum";
    static constexpr const char* DomainNameText = "ProdUserEvent_KW";
};

class TProdUserSettingTypeKW_Enum : public TSecLetterEnumKW<TProdUserSettingTypeKW, TProdUserSettingTypeKW_Enum>
{
public:
    static constexpr char Letters[] = "GQU";
    static constexpr TProdUserSettingTypeKW Fallback = TProdUserSettingTypeKW::sec_SettingType_QbeValues;
    static constexpr const char* ClassNameText = "TProdUserSettingTypeKW_Enum";
    static constexpr const char* DomainNameText = "ProdUserSettingType_KW";
};

class TProdYesNoTypeKW_Enum : public TSecLetterEnumKW<TProdYesNoTypeKW, TProdYesNoTypeKW_Enum>
{
public:
    static constexpr char Letters[] = "YN";
    static constexpr TProdYesNoTypeKW Fallback = TProdYesNoTypeKW::sec_YesNoType_Yes;
    static constexpr const char* ClassNameText = "TProdYesNoTypeKW_Enum";
    static constexpr const char* DomainNameText = "ProdYesNo_KW";

    static bool StringToBool(const QString& AText)
    {
        return StringToType(AText) == TProdYesNoTypeKW::sec_YesNoType_Yes;
    }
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
template <class F> TSecRightSetKW SecRightsFromFlags(F AFlag)
{
    TSecRightSetKW rights;
    for (const auto& c : SecRightColumns)
        if (AFlag(QString::fromLatin1(c.Column)).trimmed() ==
            TProdYesNoTypeKW_Enum::TypeToString(TProdYesNoTypeKW::sec_YesNoType_Yes))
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
inline QString SecInternalUserID()
{
    return QStringLiteral("INTERNAL");
}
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
