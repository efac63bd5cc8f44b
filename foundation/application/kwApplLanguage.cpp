/*
 * Maps languages to codes and names through one table, and keeps a per-user language code in the
 * registry under the executable's path. Reading turns the stored text into a language with
 * S_LanguageFromCode(), so an unknown code ends as language_default.
 */
#include "application/kwApplLanguage.h"

#include "settings/Registry.h"

#include <QStringList>

namespace {

struct LanguageInfo
{
    TLanguageKW Language;
    const char16_t* Code;
    QStringList Accepted;
    const char16_t* Name;
};

const LanguageInfo& Info(TLanguageKW language)
{
    static const LanguageInfo table[] = {
        {TLanguageKW::language_default, u"", {}, u""},
        {TLanguageKW::language_de, u"de", {QStringLiteral("DE")}, u"German"},
        {TLanguageKW::language_uk, u"uk", {QStringLiteral("UK"), QStringLiteral("EN")}, u"English"},
        {TLanguageKW::language_fr, u"fr", {QStringLiteral("FR")}, u"French"},
        {TLanguageKW::language_it, u"it", {QStringLiteral("IT")}, u"Italian"},
        {TLanguageKW::language_sp, u"sp", {QStringLiteral("SP")}, u"Spanish"},
    };
    // The enum value is the row index: rows must keep the enum's order, and a new language needs a
    // row here.
    return table[static_cast<int>(language)];
}

const QString LocalesKey = QStringLiteral("Software\\Quillory\\Locales");

} // namespace

QString S_LanguageShortCode(TLanguageKW ALanguage) { return QString::fromUtf16(Info(ALanguage).Code); }

QString S_LanguageName(TLanguageKW ALanguage) { return QString::fromUtf16(Info(ALanguage).Name); }

TLanguageKW S_LanguageFromCode(const QString& ACode)
{
    const QString code = ACode.toUpper();
    // Starts at 1 to skip language_default, whose list is empty, and ends at language_sp; a
    // language added after it needs a new bound. The code en matches the row of language_uk.
    for (int i = 1; i <= static_cast<int>(TLanguageKW::language_sp); ++i)
        if (Info(static_cast<TLanguageKW>(i)).Accepted.contains(code))
            return static_cast<TLanguageKW>(i);
    return TLanguageKW::language_default;
}

TLanguageKW S_UserLocaleLanguage(const QString& AExeName)
{
    const TRegistryIniFile reg(TRegRootKey::CurrentUser, LocalesKey, true);
    return S_LanguageFromCode(reg.ReadString(QString(), AExeName, QString()));
}

void S_SetUserLocaleLanguage(const QString& AExeName, const QString& ACode)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, LocalesKey);
    reg.WriteString(QString(), AExeName, ACode);
}
