#include "kwSecTypes.h"

#include "kwError.h"

#include "dac/DacStatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

template <class E, size_t N>
E FromLetter(const char (&ALetters)[N], const QString& AText, E AFallback)
{
    const QString t = AText.trimmed();
    for (size_t i = 0; i + 1 < N; ++i)
        if (t == QLatin1Char(ALetters[i]))
            return static_cast<E>(i);
    return AFallback;
}

template <class E, size_t N>
QString ToLetter(const char (&ALetters)[N], E AValue)
{
    const auto i = static_cast<size_t>(AValue);
    return i + 1 < N ? QString(QLatin1Char(ALetters[i])) : QString();
}

constexpr char EventLetters[] = "IOWFPCU";
constexpr char SettingLetters[] = "GQU";
constexpr char YesNoLetters[] = "YN";

} // namespace

TProdUserEventTypeKW TProdUserEventTypeKW_Enum::StringToType(const QString& AText)
{
    return FromLetter(EventLetters, AText, TProdUserEventTypeKW::sec_EventType_Unknown);
}
QString TProdUserEventTypeKW_Enum::TypeToString(TProdUserEventTypeKW AType)
{
    return ToLetter(EventLetters, AType);
}
TProdUserSettingTypeKW TProdUserSettingTypeKW_Enum::StringToType(const QString& AText)
{
    return FromLetter(SettingLetters, AText, TProdUserSettingTypeKW::sec_SettingType_QbeValues);
}
QString TProdUserSettingTypeKW_Enum::TypeToString(TProdUserSettingTypeKW AType)
{
    return ToLetter(SettingLetters, AType);
}
TProdYesNoTypeKW TProdYesNoTypeKW_Enum::StringToType(const QString& AText)
{
    return FromLetter(YesNoLetters, AText, TProdYesNoTypeKW::sec_YesNoType_Yes);
}
QString TProdYesNoTypeKW_Enum::TypeToString(TProdYesNoTypeKW AType)
{
    return ToLetter(YesNoLetters, AType);
}

const std::array<TSecRightColumnKW, 8> SecRightColumns = {{
    {"INFO", TSecRightKW::secRightInfo},
    {"EDIT", TSecRightKW::secRightEdit},
    {"DEL", TSecRightKW::secRightDelete},
    {"PRNT", TSecRightKW::secRightPrint},
    {"SPEC1", TSecRightKW::secRightSpec1},
    {"SPEC2", TSecRightKW::secRightSpec2},
    {"SPEC3", TSecRightKW::secRightSpec3},
    {"SUPERVISORY", TSecRightKW::secRightSV},
}};

const std::array<const char*, 10> SecPoolLinkEntityNames = {
    "ProdCACertificates",   "ProdSecurityAreas", "ProdUserBioTemplates", "ProdUserCertificates", "ProdUserGroupMembers",
    "ProdUserGroupRights",  "ProdUserGroups",    "ProdUserLog",          "ProdUsers",            "ProdUserSettings",
};

QString SecurityTablesScriptFileName()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {exeDir + QStringLiteral("/Security/SecurityTables.sql"),
                                     exeDir + QStringLiteral("/../share/talvex/Security/SecurityTables.sql")})
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    SchemabankError(QStringLiteral("The script of the security tables Security/SecurityTables.sql was not found beside ")
                    + exeDir);
}

QStringList SecurityTablesScript()
{
    const QString name = SecurityTablesScriptFileName();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        SchemabankError(QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + f.errorString());
    QStringList statements;
    QString current;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        if (current.endsWith(u';')) {
            current.chop(1);
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void SecCreateSecurityTables(DacConnection& AConnection)
{
    for (const QString& sql : SecurityTablesScript()) {
        DacStatement s(&AConnection);
        s.SetParamCheck(false);
        s.SetSQL(sql);
        s.ExecSQL();
    }
}
