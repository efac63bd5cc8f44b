#pragma once
// Languages of meta models and of the application, with their short codes and names.
#include <QString>

enum class TLanguageKW { language_default, language_de, language_uk, language_fr, language_it, language_sp };

// "de", "uk", "fr", "it", "sp"; empty for language_default.
QString S_LanguageShortCode(TLanguageKW ALanguage);
// The language whose accepted codes hold ACode in upper case ("EN" and "UK" are English); else default.
TLanguageKW S_LanguageFromCode(const QString& ACode);
// "German", "English", "French", "Italian", "Spanish"; empty for language_default.
QString S_LanguageName(TLanguageKW ALanguage);

// The user's language override for the executable AExeName (full path): the value named by that path
// under the current user's key "Software\Quillory\Locales"; language_default when there is none.
TLanguageKW S_UserLocaleLanguage(const QString& AExeName);
void S_SetUserLocaleLanguage(const QString& AExeName, const QString& ACode);
