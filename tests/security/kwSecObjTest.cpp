/*
 * Ties the typed security row classes to a meta base and checks the binding from both ends: which
 * class answers for which entity, how typed values pass through the database, and how the
 * enumerations translate stored letters. Rows are created through the pool link, filled by setters
 * and moved by the SQL helper, which needs Open() first. The link and the hooks of the
 * enumerations are shared by the whole process. A test that rebinds them therefore has to put them
 * back or leave the link free for the next meta base.
 */
#include "SecFixture.h"

#include "kwSecObj.h"
#include "kwSecUsers.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObj.h"
#include "utils/kwDateTime.h"

#include <functional>
#include <typeindex>

namespace {

using talvex::test::MessageOf;
using E = TProdUserEventTypeKW;
using S = TProdUserSettingTypeKW;
using YN = TProdYesNoTypeKW;
using TEnt = TEntityObjSQLHelperKW;

// Adds only a checked way to the link; the meta base, the database and the row helpers come from
// the base fixture.
class SecObj : public talvex::test::SecFixture
{
protected:
    // Needs a Bank that has its object pool. The caller does not own the returned link, which can
    // lose its binding as soon as Bank is reset or another security meta base takes it over.
    TObjectPoolLink_kwSec_SEC& Link()
    {
        auto* link = Bank->SecObjectPoolLink();
        EXPECT_NE(link, nullptr);
        return *link;
    }
};

// The entity index is the key to the link: names, classes and created objects must agree on it. A
// class registered one place off would bind rows to the wrong table, so the test walks the whole
// index range.
TEST_F(SecObj, TheLinkBorrowsTheTenEntitiesInItsIndexOrder)
{
    TObjectPoolLink_kwSec_SEC& link = Link();
    // Bank and the free accessor must lead to one and the same object, not to equal copies.
    EXPECT_EQ(&link, ObjectPoolLink_kwSec_SEC());
    EXPECT_EQ(link.OwnerSchemabank(), Bank.get());
    EXPECT_EQ(link.ClassName(), "TObjectPoolLink_kwSec_SEC");
    // ASSERT rather than EXPECT, because the loop below asks for the indexes 0 to 9.
    ASSERT_EQ(link.ObjectClassInfosCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(link.GetObjectClassInfo(i)->Entity()->Name(), QLatin1String(SecPoolLinkEntityNames[size_t(i)])) << i;

    // Each entity's four class functions: the classes registered under its index, and objects of them bound
    // to its entity of this meta base.
    struct Case
    {
        // Must equal the name at the same position of SecPoolLinkEntityNames, since the loop uses
        // the position in the table as the entity index.
        const char* entity;
        std::function<const TEntityObjClassKW*()> cls;
        // Held through the base class so that ten different row types fit one signature; the
        // concrete type is checked at run time instead.
        std::function<std::unique_ptr<TEntityObjKW>()> create;
        std::function<const TEntityObjListClassKW*()> listCls;
        std::function<std::unique_ptr<TEntityObjListKW>()> createList;
        // type_index, because a type_info can be neither copied nor kept in a struct by value.
        std::type_index type, listType;
    };
// Builds the link's method names by token pasting: SEC_CASE(ProdUsers, ...) yields the entity name
// "ProdUsers" and calls of ProdUsersKWClass, ProdUsersKWCreate, ProdUsersListKWClass and
// ProdUsersListKWCreate. The lambdas hold the link by reference, so the cases must not outlive the
// test body.
#define SEC_CASE(N, T, TL)                                                                                             \
    Case                                                                                                               \
    {                                                                                                                  \
#N, [&] { return link.N##KWClass(); }, [&] { return std::unique_ptr<TEntityObjKW>(link.N##KWCreate()); },      \
            [&] { return link.N##ListKWClass(); },                                                                     \
            [&] { return std::unique_ptr<TEntityObjListKW>(link.N##ListKWCreate()); }, typeid(T),                  \
            typeid(TL)       \
    }
    // Users are bound through their base class, their stored settings through the settings class of
    // kwSecUsers.h (see kwSecObj.h).
    const std::vector<Case> cases = {
        SEC_CASE(ProdCACertificates, TProdCACertificatesKW, TProdCACertificatesListKW),
        SEC_CASE(ProdSecurityAreas, TProdSecurityAreasKW, TProdSecurityAreasListKW),
        SEC_CASE(ProdUserBioTemplates, TProdUserBioTemplatesKW, TProdUserBioTemplatesListKW),
        SEC_CASE(ProdUserCertificates, TProdUserCertificatesKW, TProdUserCertificatesListKW),
        SEC_CASE(ProdUserGroupMembers, TProdUserGroupMembersKW, TProdUserGroupMembersListKW),
        SEC_CASE(ProdUserGroupRights, TProdUserGroupRightsKW, TProdUserGroupRightsListKW),
        SEC_CASE(ProdUserGroups, TProdUserGroupsKW, TProdUserGroupsListKW),
        SEC_CASE(ProdUserLog, TProdUserLogKW, TProdUserLogListKW),
        SEC_CASE(ProdUsers, TProdUsersKWBase, TProdUsersListKWBase),
        SEC_CASE(ProdUserSettings, TProdUserSettingsKW, TProdUserSettingsListKW),
    };
#undef SEC_CASE
    // Stops before the loop if a row is added or dropped, as the positions would no longer match
    // the index.
    ASSERT_EQ(cases.size(), 10u);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Guards the order of the table itself; the index checks that follow mean nothing if this
        // one fails.
        EXPECT_STREQ(c.entity, SecPoolLinkEntityNames[i]);
        EXPECT_EQ(c.cls(), link.GetEntityObjClassByIdx(int(i))) << c.entity;
        EXPECT_EQ(c.listCls(), link.GetEntityObjListClassByIdx(int(i))) << c.entity;
        const auto obj = c.create();
        // typeid of the dereferenced base pointer gives the dynamic type, so a base object created
        // in place of the derived one is noticed.
        EXPECT_EQ(std::type_index(typeid(*obj)), c.type) << c.entity;
        EXPECT_EQ(obj->Schemabank(), Bank.get());
        EXPECT_EQ(obj->Entity(), Bank->Meta()->GetEntityByName(c.entity)) << c.entity;
        // The object carries one link object per attribute link of its entity. A lower count would
        // mean a column the class does not know.
        EXPECT_EQ(obj->AttributeLinkObjsCount(), obj->Entity()->AttributeLinksCount()) << c.entity;
        const auto list = c.createList();
        EXPECT_EQ(std::type_index(typeid(*list)), c.listType) << c.entity;
        // The list must produce rows of the same class as the single create function, otherwise a
        // row's type would depend on how it was loaded.
        EXPECT_EQ(list->EntityObjClass(), c.cls()) << c.entity;
        EXPECT_EQ(list->EntityIdx(), obj->EntityIdx()) << c.entity;
    }
}

// Writes through the setters and reads back into fresh objects, so a value cannot pass merely
// because it is still in memory. Users, log and settings between them cover text, enumerations,
// numbers, dates and bytes.
TEST_F(SecObj, TypedAccessorsWriteAndReadTheRows)
{
    Open();
    TObjectPoolLink_kwSec_SEC& link = Link();
    const QDateTime expire = WallClock(QDate(2031, 5, 17), QTime(8, 30));

    auto user = link.ProdUsersKWCreate();
    user->SetProdUserID("MAYER");
    user->SetLastname("Mayer");
    user->SetFirstname("Anna");
    user->SetProdUserPassword("$argon2id$stored");
    user->SetPWCanExpire(YN::sec_YesNoType_Yes);
    // A negative number, to show that the sign survives both the write and the read.
    user->SetPWExpireInterval(-1);
    user->SetPWExpireDate(S_QDateTimeToDateTime(expire));
    user->SetSysAdmin(YN::sec_YesNoType_No);
    TEnt::DBWrite(*user, TEntityObjDBWriteMode::objdbInsert);
    // Plain SQL looks past the typed getters at what the columns hold: Yes is stored as Y, No as N
    // and the interval as -1, which joined together give "YN-1".
    EXPECT_EQ(
        Scalar("SELECT PWCANEXPIRE || SYSADMIN || PWEXPIREINTERVAL FROM PRODUSERS WHERE PRODUSERID = :U", {"MAYER"})
            .toString(),
        "YN-1");

    // Only the key is set here; the other values can come from nowhere but the row.
    auto back = link.ProdUsersKWCreate();
    back->SetProdUserID("MAYER");
    TEnt::DBRead(*back);
    // Found() has to be checked first, because the getters of a row that was not read would
    // compare unset values.
    ASSERT_TRUE(back->Found());
    EXPECT_EQ(back->Lastname(), "Mayer");
    EXPECT_EQ(back->Firstname(), "Anna");
    EXPECT_EQ(back->ProdUserPassword(), "$argon2id$stored");
    EXPECT_EQ(back->PWCanExpire(), YN::sec_YesNoType_Yes);
    EXPECT_EQ(back->PWExpireInterval(), -1);
    EXPECT_EQ(S_DateTimeToQDateTime(back->PWExpireDate()), expire);
    EXPECT_EQ(back->SysAdmin(), YN::sec_YesNoType_No);
    // The named link accessor and the one by index give the same object; the user ID is attribute
    // link 0.
    EXPECT_EQ(back->ProdUserID_Obj(), back->GetAttributeLinkObj(0));

    auto log = link.ProdUserLogKWCreate();
    log->SetProdUserID("MAYER");
    log->SetProdUserEventDate(S_QDateTimeToDateTime(expire));
    log->SetProdUserEvent(E::sec_EventType_WrongPassword);
    log->SetProdUserEventText("Wrong PW! secapp");
    TEnt::DBWrite(*log, TEntityObjDBWriteMode::objdbInsert);
    // Counting by the letter P shows that WrongPassword was stored under its own letter.
    EXPECT_EQ(LogCount("MAYER", "P"), 1);

    auto setting = link.ProdUserSettingsKWCreate();
    setting->SetProdUserID("MAYER");
    setting->SetSettingID("GRID1");
    setting->SetSettingType(S::sec_SettingType_GridColumns);
    setting->SetSettingVersion(3);
    // The length is given because the data holds a zero byte: taken as a C string it would end
    // after the first byte, and the test could not tell a truncated blob from a whole one.
    setting->Setting()->SetBytes(QByteArray("\x01\x00\x02", 3));
    TEnt::DBWrite(*setting, TEntityObjDBWriteMode::objdbInsert);
    auto settingBack = link.ProdUserSettingsKWCreate();
    settingBack->SetProdUserID("MAYER");
    // A setting is found by user and setting ID together, so both are set before the read.
    settingBack->SetSettingID("GRID1");
    TEnt::DBRead(*settingBack);
    ASSERT_TRUE(settingBack->Found());
    EXPECT_EQ(settingBack->SettingType(), S::sec_SettingType_GridColumns);
    EXPECT_EQ(settingBack->SettingVersion(), 3);
    EXPECT_EQ(settingBack->Setting()->Bytes(), QByteArray("\x01\x00\x02", 3));
}

// One stored text is read through three enumerations, each with its own fallback: Unknown for
// events, Yes for the yes/no flag and QbeValues for setting types. Trailing blanks are cut before
// the letter is looked up.
TEST_F(SecObj, StoredLettersReadRightTrimmedAndUnknownOnesAsTheTableSays)
{
    Open();
    struct Case
    {
        // Goes unchanged into the event, main group and setting type columns, so one case shows
        // how three enumerations read the same text.
        const char* stored;
        E event;
        YN yesNo;
        S setting;
    };
    // For example "N  " is trimmed to N, which gives No for the flag, but neither events nor
    // settings know N and both fall back. "U " becomes U, which is UserData for a setting.
    const std::vector<Case> cases = {
        {"I", E::sec_EventType_Login, YN::sec_YesNoType_Yes, S::sec_SettingType_QbeValues},
        {"N  ", E::sec_EventType_Unknown, YN::sec_YesNoType_No, S::sec_SettingType_QbeValues},
        {"X", E::sec_EventType_Unknown, YN::sec_YesNoType_Yes, S::sec_SettingType_QbeValues},
        {"y", E::sec_EventType_Unknown, YN::sec_YesNoType_Yes, S::sec_SettingType_QbeValues},
        {" ", E::sec_EventType_Unknown, YN::sec_YesNoType_Yes, S::sec_SettingType_QbeValues},
        {"U ", E::sec_EventType_Unknown, YN::sec_YesNoType_Yes, S::sec_SettingType_UserData},
        {"G", E::sec_EventType_Unknown, YN::sec_YesNoType_Yes, S::sec_SettingType_GridColumns},
    };
    TObjectPoolLink_kwSec_SEC& link = Link();
    int n = 0;
    for (const Case& c : cases) {
        // A user ID of its own for every case, U1 to U7, keeps the rows of earlier cases out of
        // the reads.
        const QString id = QStringLiteral("U%1").arg(++n);
        // Inserted by SQL because the typed setters take only enumeration values and could not
        // store an X or a lone blank.
        Exec("INSERT INTO PRODUSERLOG (PRODUSERID, PRODUSEREVENTDATE, PRODUSEREVENT) VALUES (:U, :D, :E)",
             {id, QDateTime::currentDateTime(), c.stored});
        Exec("INSERT INTO PRODUSERGROUPMEMBERS (PRODUSERID, PRODUSERGROUPID, MAINGROUP) VALUES (:U, 'G', :M)",
             {id, c.stored});
        Exec("INSERT INTO PRODUSERSETTINGS (PRODUSERID, SETTINGID, SETTINGTYPE) VALUES (:U, 'S', :T)", {id, c.stored});

        auto log = link.ProdUserLogKWCreate();
        log->SetProdUserID(id);
        // Finds the row by the fields that were set, here the user ID alone; the event date was
        // taken from the clock and is not repeated.
        TEnt::DBReadWhereFlds(*log);
        ASSERT_TRUE(log->Found()) << c.stored;
        EXPECT_EQ(log->ProdUserEvent(), c.event) << c.stored;
        auto member = link.ProdUserGroupMembersKWCreate();
        member->SetProdUserID(id);
        member->SetProdUserGroupID("G");
        TEnt::DBRead(*member);
        EXPECT_EQ(member->MainGroup(), c.yesNo) << c.stored;
        auto setting = link.ProdUserSettingsKWCreate();
        setting->SetProdUserID(id);
        setting->SetSettingID("S");
        TEnt::DBRead(*setting);
        EXPECT_EQ(setting->SettingType(), c.setting) << c.stored;
    }
    // A value never set reads as the fallback too.
    EXPECT_EQ(link.ProdUsersKWCreate()->SysAdmin(), YN::sec_YesNoType_Yes);
}

// Takes the letter from the value list item and the text from the enumeration for each value, so
// an enumeration and its model domain cannot drift apart unnoticed.
TEST_F(SecObj, TheEnumerationsAreHookedToTheValueListsOfTheModel)
{
    ASSERT_NE(Bank->SecObjectPoolLink(), nullptr);
    struct Case
    {
        // Type-erased so that three unrelated enumerations share one table. The lookup runs only
        // when the checking loop calls it.
        std::function<TDomainValueListItemKW*()> item;
        std::function<QString()> desc;
        const char* letter;
        const char* text;
    };
    // The lambdas below copy v, since the tuples they come from are gone once the filling loop
    // ends.
    std::vector<Case> cases;
    for (const auto& [v, letter, text] :
         std::vector<std::tuple<E, const char*, const char*>>{{E::sec_EventType_Login, "I", "Login"},
                                                              {E::sec_EventType_Logout, "O", "Logout"},
                                                              {E::sec_EventType_Warning, "W", "Warning"},
                                                              {E::sec_EventType_Information, "F", "Information"},
                                                              {E::sec_EventType_WrongPassword, "P", "WrongPassword"},
                                                              {E::sec_EventType_ClearLog, "C", "ClearLog"},
                                                              {E::sec_EventType_Unknown, "U", "Unknown"}})
        cases.push_back({[v] { return TProdUserEventTypeKW_Enum::TypeToDomainValueListItem(v); },
                         [v] { return TProdUserEventTypeKW_Enum::TypeToDescText(v); }, letter, text});
    for (const auto& [v, letter, text] :
         std::vector<std::tuple<S, const char*, const char*>>{{S::sec_SettingType_GridColumns, "G", "GridColumns"},
                                                              {S::sec_SettingType_QbeValues, "Q", "QbeValues"},
                                                              {S::sec_SettingType_UserData, "U", "UserData"}})
        cases.push_back({[v] { return TProdUserSettingTypeKW_Enum::TypeToDomainValueListItem(v); },
                         [v] { return TProdUserSettingTypeKW_Enum::TypeToDescText(v); }, letter, text});
    for (const auto& [v, letter, text] : std::vector<std::tuple<YN, const char*, const char*>>{
             {YN::sec_YesNoType_Yes, "Y", "Yes"}, {YN::sec_YesNoType_No, "N", "No"}})
        cases.push_back({[v] { return TProdYesNoTypeKW_Enum::TypeToDomainValueListItem(v); },
                         [v] { return TProdYesNoTypeKW_Enum::TypeToDescText(v); }, letter, text});
    for (const Case& c : cases) {
        TDomainValueListItemKW* item = c.item();
        // Ends the test on a missing item, because the next line reads its key.
        ASSERT_NE(item, nullptr) << c.letter;
        EXPECT_EQ(item->Key(), c.letter);
        EXPECT_EQ(c.desc(), c.text);
    }
    EXPECT_EQ(TProdYesNoTypeKW_Enum::Instance().DomainValueList(),
              Bank->Meta()->GetDomainByName("ProdYesNo_KW")->ValueList());
    EXPECT_EQ(TProdUserEventTypeKW_Enum::Instance().ClassName(), "TProdUserEventTypeKW_Enum");
    EXPECT_EQ(TProdUserEventTypeKW_Enum::Instance().TypeName(), "TProdUserEventTypeKW");
}

// Hooking has two ways to fail, a missing domain and a domain whose letters do not match, and both
// must raise an error rather than leave an enumeration that answers wrongly.
TEST_F(SecObj, HookingFailsOnAModelWithoutTheDomainOrWithAMissingLetter)
{
    // Without the domain.
    TModelsmithKW plain;
    TMetaProjectDefKW def("PLAIN");
    plain.ModelCreationPrepare(def);
    plain.CompleteModel();
    // The message names both the enumeration and the domain, which is what tells a user that the
    // metafile and the program do not belong together.
    EXPECT_EQ(MessageOf([&] { TProdYesNoTypeKW_Enum::HookToMeta(plain); }),
              "cannot hook ENUM 'TProdYesNoTypeKW' to domain 'ProdYesNo_KW'!\nDomain :ProdYesNo_KW not found\nplease "
              "check for the compatiblity of the metafile with the current product execute");
    // With a list whose letters are not the enumeration's.
    TModelsmithKW other;
    other.ModelCreationPrepare(def);
    // Right name, type and length, so the search for the domain succeeds and only the letters can
    // make the hooking fail.
    TDomainGenKW* d = other.AddDomainGen("ProdYesNo_KW");
    d->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Char);
    d->SetLen(1);
    d->ValueListCreateAndInit("TProdYesNoTypeKW", "sec_YesNoType_");
    // J stands where the enumeration expects Y, while N below matches: one wrong letter is enough.
    d->ValueListAddItem("J", "Yes", "Ja", {}, {},
                        {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default});
    d->ValueListAddItem("N", "No", "Nein", {}, {}, {});
    other.CompleteModel();
    EXPECT_FALSE(MessageOf([&] { TProdYesNoTypeKW_Enum::HookToMeta(other); }).isEmpty());
    TProdYesNoTypeKW_Enum::HookToMeta(*Bank->Meta()); // back to the fixture's model
    // Reading a text again proves that the failed attempts have not left the enumeration unusable.
    EXPECT_EQ(TProdYesNoTypeKW_Enum::TypeToDescText(YN::sec_YesNoType_Yes), "Yes");
}

// The link is longer-lived than the meta base it serves. Code that keeps a pointer to it must cope
// with a link that is unbound for a while.
TEST_F(SecObj, TheLinkOutlivesItsMetaBaseAndMovesToTheNext)
{
    // Kept as a pointer because its address is compared after Bank is gone.
    TObjectPoolLink_kwSec_SEC* link = &Link();
    Bank.reset();
    // Left, not freed: the same link, without a meta base or borrowed records.
    EXPECT_EQ(ObjectPoolLink_kwSec_SEC(), link);
    EXPECT_EQ(link->OwnerSchemabank(), nullptr);
    EXPECT_EQ(link->ObjectPool(), nullptr);
    EXPECT_EQ(link->ObjectClassInfosCount(), 0);
    // Index 8 is ProdUsers and valid while the link is bound, so the message must speak of the
    // missing initialisation and not of a wrong index.
    EXPECT_EQ(MessageOf([&] { link->GetEntityObjClassByIdx(8); }),
              "TObjectPoolLinkKW: TObjectPoolLink_kwSec_SEC\nnot initialized!\nPlease check your DataModule");

    Restart();
    EXPECT_EQ(Bank->SecObjectPoolLink(), link);
    EXPECT_EQ(link->OwnerSchemabank(), Bank.get());
    EXPECT_EQ(link->ObjectClassInfosCount(), 10);
    // Objects made after the restart are bound to the new meta base, not to entities remembered
    // from the old one.
    EXPECT_EQ(link->ProdUsersKWCreate()->Entity(), Bank->Meta()->GetEntityByName("ProdUsers"));
}

// Classes and model must match column by column. On a mismatch the pool is refused as a whole, so
// no row object can work with a table layout it does not know.
TEST_F(SecObj, AModelTheClassesDoNotFitKeepsNeitherPoolNorLink)
{
    // One column more in ProdUsers than its class knows.
    auto model = talvex::test::SecTestModel([](TModelsmithKW& m) {
        // The classes know nothing of this column, so entity and class differ by exactly one
        // attribute.
        m.AddColumn(m.GetEntityByName("ProdUsers"), "Extra", m.GetDomainByName("ProdText30_KW"));
    });
    TSecuritySchemabankKW bank;
    // Set before MetaAssign, because assigning the model would otherwise start the opening of a
    // database.
    bank.OpenOnLoad = false;
    bank.MetaAssign(std::move(model));
    EXPECT_EQ(MessageOf([&] { TSchemabankOwnedPoolKW::CreateFor<talvex::test::SecTestObjectPool>(bank); }),
              "TObjectPoolLinkKW: TObjectPoolLink_kwSec_SEC\nmismatch of the Modelsmith object information\nPlease "
              "check the code generation of the objects!");
    // The failed creation leaves nothing half registered behind.
    EXPECT_EQ(bank.ObjectPool(), nullptr);
    EXPECT_EQ(bank.SecObjectPoolLink(), nullptr);
    // One security meta base per process: the link left the fixture's for this one, and is left alone.
    EXPECT_EQ(ObjectPoolLink_kwSec_SEC()->OwnerSchemabank(), nullptr);
    // The fixture's Bank is still alive but has lost its link to the failed attempt; it does not
    // get it back by itself.
    EXPECT_EQ(Bank->SecObjectPoolLink(), nullptr);
}

// The child exits with 0 only if the accessor gave the same link twice before the delete and null
// twice after it. The second null shows that the first call did not quietly create a replacement.
TEST(SecObjLink, AfterTearDownTheAccessorAnswersNothingAndMakesNoNewLink)
{
    // In a child process: the link is process-wide.
    EXPECT_EXIT(
        {
            TObjectPoolLink_kwSec_SEC* link = ObjectPoolLink_kwSec_SEC();
            const bool made = link && ObjectPoolLink_kwSec_SEC() == link;
            delete link;
            // _Exit: the child ends without the leak check of the whole process behind it.
            std::_Exit(made && !ObjectPoolLink_kwSec_SEC() && !ObjectPoolLink_kwSec_SEC() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Reading memberships creates typed rows, and those come from the pool. A meta base that has the
// model alone must say so clearly.
TEST_F(SecObj, UserRowsNeedTheObjectPoolOfTheMetaBase)
{
    Open();
    AddMember("MAYER", "SALES", true);
    AddMember("MAYER", "STOCK");
    const auto rows = SecReadMemberships(*Bank, "MAYER");
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(rows->ProdUserGroupMembers(0)->ProdUserGroupID(), "SALES");
    // STOCK was added without the main group flag, so its row reads No; the positions also show
    // that SALES comes before STOCK.
    EXPECT_EQ(rows->ProdUserGroupMembers(1)->MainGroup(), YN::sec_YesNoType_No);

    // Has the same model as Bank but never gets a pool, which leaves the pool as the only
    // difference.
    TSecuritySchemabankKW plain;
    plain.OpenOnLoad = false;
    plain.MetaAssign(talvex::test::SecTestModel());
    EXPECT_EQ(MessageOf([&] { SecReadMemberships(plain, "MAYER"); }),
              "TSecuritySchemabankKW: no object pool with the security classes is registered with the meta base");
}

} // namespace

namespace {

// Guards the one place where the fallback to Yes would be dangerous: a blank SYSADMIN must not
// turn into administrator rights, neither in a decision nor by saving the user.
TEST_F(SecObj, ABlankAdministratorFlagMakesNoAdministrator)
{
    Open();
    Exec("INSERT INTO PRODUSERS (PRODUSERID, LASTNAME, SYSADMIN, PWCANEXPIRE) VALUES ('BLANK', 'Blank', ' ', 'N')");
    // The enumeration reads the blank as Yes; the user's decisions go by the stored letter.
    auto row = Link().ProdUsersKWCreate();
    row->SetProdUserID("BLANK");
    TEnt::DBRead(*row);
    ASSERT_TRUE(row->Found());
    // After trimming nothing is left to look up, so the row class answers with its fallback. This
    // is why rights must not be decided from this getter.
    EXPECT_EQ(row->SysAdmin(), YN::sec_YesNoType_Yes);
    const auto user = ReadUser("BLANK");
    EXPECT_EQ(user->Lastname, "Blank");
    // The user object keeps the trimmed letter as text, and an empty text is not Y.
    EXPECT_EQ(user->SysAdmin, "");
    EXPECT_FALSE(user->IsGroupAdmin());
    // Written back, the flags keep their letters.
    user->DBUpdate();
    EXPECT_EQ(Scalar("SELECT PWCANEXPIRE FROM PRODUSERS WHERE PRODUSERID = 'BLANK'").toString(), "N");
    // Writing the flag through the enumeration would have turned the blank into Y. Only Y is ruled
    // out here, so an empty or a blank column both pass.
    EXPECT_NE(Scalar("SELECT SYSADMIN FROM PRODUSERS WHERE PRODUSERID = 'BLANK'").toString().trimmed(), "Y");
}

} // namespace
