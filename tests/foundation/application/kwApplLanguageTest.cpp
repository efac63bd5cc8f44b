/*
 * Checks the language code and name tables, the language override stored for an executable, and
 * the settings that mark required fields. The tables are walked in both directions, from language
 * to code and back, and the override is read through the same codes. The marking test uses plain
 * local values and shares no state with the others.
 */
#include "application/kwApplLanguage.h"
#include "application/kwApplMarkFields.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageTest, CodesAndNames)
{
    const struct
    {
        TLanguageKW Language;
        const char* Code;
        const char* Name;
    } table[] = {{TLanguageKW::language_default, "", ""},   {TLanguageKW::language_de, "de", "German"},
                 {TLanguageKW::language_uk, "uk", "English"}, {TLanguageKW::language_fr, "fr", "French"},
                 {TLanguageKW::language_it, "it", "Italian"}, {TLanguageKW::language_sp, "sp", "Spanish"}};
    for (const auto& t : table) {
        EXPECT_EQ(S_LanguageShortCode(t.Language), QString::fromUtf8(t.Code));
        EXPECT_EQ(S_LanguageName(t.Language), QString::fromUtf8(t.Name));
        // The default language has an empty code, so its way back is checked separately below.
        if (t.Language != TLanguageKW::language_default) {
            EXPECT_EQ(S_LanguageFromCode(QString::fromUtf8(t.Code)), t.Language) << t.Code;
        }
    }
    // "en" is a second code for language_uk, whose own short code is "uk". An unknown or empty
    // code gives language_default instead of an error.
    EXPECT_EQ(S_LanguageFromCode(QStringLiteral("en")), TLanguageKW::language_uk);
    EXPECT_EQ(S_LanguageFromCode(QStringLiteral("DEU")), TLanguageKW::language_default);
    EXPECT_EQ(S_LanguageFromCode(QString()), TLanguageKW::language_default);
}

TEST(LanguageTest, UserOverrideIsPerExecutable)
{
    const QString exe = QStringLiteral("/opt/talvex/bin/talvex");
    EXPECT_EQ(S_UserLocaleLanguage(exe), TLanguageKW::language_default);
    // Written in upper case and still read back as language_fr, so case does not matter.
    S_SetUserLocaleLanguage(exe, QStringLiteral("FR"));
    EXPECT_EQ(S_UserLocaleLanguage(exe), TLanguageKW::language_fr);
    // The file name is the same and only the folder differs, so the whole path identifies the
    // executable.
    EXPECT_EQ(S_UserLocaleLanguage(QStringLiteral("/opt/other/talvex")), TLanguageKW::language_default);
    S_SetUserLocaleLanguage(exe, QString());
}

TEST(MarkRequiredFieldsTest, StoredSettingsFollowTheStyle)
{
    const struct
    {
        TMarkRequiredFieldStyleKW Style;
        bool Field, Label;
    } cases[] = {{TMarkRequiredFieldStyleKW::mrfNone, false, false},
                 {TMarkRequiredFieldStyleKW::mrfLabel, false, true},
                 {TMarkRequiredFieldStyleKW::mrfField, true, false},
                 {TMarkRequiredFieldStyleKW::mrfBoth, true, true}};
    for (const auto& c : cases) {
        TMarkRequiredFieldsKW m;
        m.Activate = c.Style;
        // Activate alone decides: mrfLabel stores the label settings but not the field settings,
        // mrfBoth stores both.
        EXPECT_EQ(m.IsMarkFieldStored(), c.Field);
        EXPECT_EQ(m.IsMarkLabelStored(), c.Label);
    }
    TMarkRequiredFieldsKW a;
    EXPECT_EQ(a.MarkLabel.BackColor, clBtnFace);
    EXPECT_EQ(a.MarkField.BackColor, clWindow);
    a.MarkLabel.Font.setBold(true);
    TMarkRequiredFieldsKW b = a;
    // Changed after the copy was taken; b must keep its bold font, so the two may not share one.
    a.MarkLabel.Font.setBold(false);
    EXPECT_TRUE(b.MarkLabel.Font.bold());
}

} // namespace
