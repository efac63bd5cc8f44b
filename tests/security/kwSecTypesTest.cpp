/*
 * Pins the values the security layer shares with its database: the letters stored for event types,
 * setting types and yes/no flags, the flag columns that grant rights, and the tables its creation
 * script makes. The first three tests call the conversions directly and need no database. The last
 * one runs the script on a new SQLite file, then writes a user row through a bound statement to
 * show that the created columns accept what the program stores.
 */
#include "kwSecTypes.h"

#include "SecTestSupport.h"

#include "dac/DacStatement.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The initializer runs before main, so the environment is registered before the tests start, as
// googletest requires. Googletest takes ownership of the object, so it must not be deleted here;
// the variable exists only to make the call happen.
const auto* const cheapHashes = ::testing::AddGlobalTestEnvironment(new talvex::test::SecCheapHashes);

using E = TProdUserEventTypeKW;
using S = TProdUserSettingTypeKW;
using YN = TProdYesNoTypeKW;

TEST(SecTypes, LetterCodesRoundTrip)
{
    const std::vector<std::pair<E, const char*>> events = {
        {E::sec_EventType_Login, "I"},        {E::sec_EventType_Logout, "O"},        {E::sec_EventType_Warning, "W"},
        {E::sec_EventType_Information, "F"}, {E::sec_EventType_WrongPassword, "P"}, {E::sec_EventType_ClearLog, "C"},
        {E::sec_EventType_Unknown, "U"}};
    for (const auto& [type, letter] : events) {
        EXPECT_EQ(TProdUserEventTypeKW_Enum::TypeToString(type), letter);
        EXPECT_EQ(TProdUserEventTypeKW_Enum::StringToType(letter), type) << letter;
    }
    // Letters have a meaning only within their own type: "U" is user data here but the unknown
    // event above.
    for (const auto& [type, letter] : std::vector<std::pair<S, const char*>>{
             {S::sec_SettingType_GridColumns, "G"}, {S::sec_SettingType_QbeValues, "Q"}, {S::sec_SettingType_UserData, "U"}}) {
        EXPECT_EQ(TProdUserSettingTypeKW_Enum::TypeToString(type), letter);
        EXPECT_EQ(TProdUserSettingTypeKW_Enum::StringToType(letter), type) << letter;
    }
    EXPECT_EQ(TProdYesNoTypeKW_Enum::TypeToString(YN::sec_YesNoType_Yes), "Y");
    EXPECT_EQ(TProdYesNoTypeKW_Enum::TypeToString(YN::sec_YesNoType_No), "N");
    EXPECT_EQ(TProdUserEventTypeKW_Enum::Instance().DomainName(), "ProdUserEvent_KW");
    EXPECT_EQ(TProdUserSettingTypeKW_Enum::Instance().DomainName(), "ProdUserSettingType_KW");
    EXPECT_EQ(TProdYesNoTypeKW_Enum::Instance().DomainName(), "ProdYesNo_KW");
}

// Each type has its own fallback: Unknown for events, QbeValues for settings and Yes for yes/no,
// so even an empty flag reads as Yes. Trailing blanks do not count: "N  " is still No, and "P " is
// a wrong password as an event, while as a setting it falls back to QbeValues.
TEST(SecTypes, UnknownLettersReadAsTheFallback)
{
    struct Case
    {
        const char* stored;
        E event;
        S setting;
        YN yesNo;
    };
    for (const Case& c : std::vector<Case>{
             {"X", E::sec_EventType_Unknown, S::sec_SettingType_QbeValues, YN::sec_YesNoType_Yes},
             {"y", E::sec_EventType_Unknown, S::sec_SettingType_QbeValues, YN::sec_YesNoType_Yes},
             {"", E::sec_EventType_Unknown, S::sec_SettingType_QbeValues, YN::sec_YesNoType_Yes},
             {"N  ", E::sec_EventType_Unknown, S::sec_SettingType_QbeValues, YN::sec_YesNoType_No},
             {"P ", E::sec_EventType_WrongPassword, S::sec_SettingType_QbeValues, YN::sec_YesNoType_Yes},
             {"G", E::sec_EventType_Unknown, S::sec_SettingType_GridColumns, YN::sec_YesNoType_Yes},
         }) {
        EXPECT_EQ(TProdUserEventTypeKW_Enum::StringToType(c.stored), c.event) << c.stored;
        EXPECT_EQ(TProdUserSettingTypeKW_Enum::StringToType(c.stored), c.setting) << c.stored;
        EXPECT_EQ(TProdYesNoTypeKW_Enum::StringToType(c.stored), c.yesNo) << c.stored;
    }
}

TEST(SecTypes, RightsComeFromTheirColumns)
{
    using R = TSecRightKW;
    const std::vector<std::pair<const char*, R>> expected = {
        {"INFO", R::secRightInfo},   {"EDIT", R::secRightEdit},   {"DEL", R::secRightDelete},
        {"PRNT", R::secRightPrint},  {"SPEC1", R::secRightSpec1}, {"SPEC2", R::secRightSpec2},
        {"SPEC3", R::secRightSpec3}, {"SUPERVISORY", R::secRightSV}};
    // Stops the test on a size mismatch, because the loop indexes both lists with the same i. The
    // comparison goes by position, so reordering SecRightColumns fails too.
    ASSERT_EQ(SecRightColumns.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(SecRightColumns[i].Column, expected[i].first);
        EXPECT_EQ(SecRightColumns[i].Right, expected[i].second);
        // Only the one column set to Y gives only its right.
        const TSecRightSetKW one = SecRightsFromFlags([&](const QString& col) {
            // The trailing blank checks that a padded flag still grants. For i = 1 only EDIT
            // answers "Y ", so the result must be exactly the edit right.
            return col == QLatin1String(expected[i].first) ? QStringLiteral("Y ") : QStringLiteral("N");
        });
        EXPECT_EQ(one, TSecRightSetKW{expected[i].second}) << expected[i].first;
    }
    // A null string for every column must grant nothing, unlike the yes/no type, where empty text
    // reads as Yes.
    EXPECT_TRUE(SecRightsFromFlags([](const QString&) { return QString(); }).IsEmpty());
    EXPECT_EQ(SecAllRights().Count(), 8);
}

TEST(SecTypes, TheScriptCreatesEveryReadSecurityTable)
{
    // Declared before the connection so that it is destroyed after it: the folder must outlive the
    // connection to the database file inside it.
    QTemporaryDir dir;
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString("SEC", "Provider=SQLite;Data Source=" + dir.filePath("s.db")));
    SecCreateSecurityTables(c);
    QStringList tables = c.ObjectNames(DacObjectKind::okTable);
    for (QString& t : tables)
        t = t.toUpper();
    for (const char* name : SecPoolLinkEntityNames) {
        const QString table = QString::fromLatin1(name).toUpper();
        // Biometric templates are not kept: nothing reads them.
        EXPECT_EQ(tables.contains(table), table != "PRODUSERBIOTEMPLATES") << name;
    }
    // The user id holds 64 characters and the password column the text form of a salted hash.
    DacStatement s(&c);
    s.SetSQL("INSERT INTO PRODUSERS (PRODUSERID, PRODUSERPASSWORD) VALUES (:ID, :PW)");
    s.ParamByName("ID").Value = QString(64, u'u');
    s.ParamByName("PW").Value = SecPasswordHash("pw");
    EXPECT_EQ(s.ExecSQL(), 1);
    // SQLite does not enforce the length in a VARCHAR(n) declaration, so the insert alone would
    // not reveal a hash that is too long; the limit is checked on the text itself.
    EXPECT_LE(SecPasswordHash("pw").size(), 128);
}

} // namespace
