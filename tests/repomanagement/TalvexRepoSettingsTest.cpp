// Program options, repository definitions and their file, passwords at rest, naming rules, languages and
// the data-type mapping.
#include "EarlierPasswordForms.h"
#include "SettingsFixture.h"
#include "TestSupport.h"

#include "AnsiCodePage.h"
#include "crypto/kwSchemabankExt_SecInit.h"
#include "utils/kwIniText.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using talvex::test::MessageOf;

namespace {

// Adds nothing to SettingsFixture; it only gives these tests a suite name of their own. Each test
// gets a fresh temporary folder and a fresh settings object, but the definition file itself does
// not exist until a test writes it.
class ProgSettings : public talvex::test::SettingsFixture
{
};

TEST_F(ProgSettings, FreshUserDefaultsAndStoredValues)
{
    // Both sections are emptied first, so that the read below meets no stored values and has to
    // fall back on the defaults, whatever an earlier run left there.
    prog->Registry().EraseSection("Pref");
    prog->Registry().EraseSection("Export");
    prog->ReadFromReg_Options_All();
    EXPECT_EQ(prog->SelectMaxRecordLimit_Tables, 2500);
    EXPECT_EQ(prog->SelectMaxRecordLimit_ERPSourceQry, 2500);
    EXPECT_EQ(prog->CurrentRepoLanguage_ID, "E");
    EXPECT_EQ(prog->ExpErwinVersion, TErwinVersion::erwV70);
    EXPECT_EQ(prog->ExpErwinNotationType, TErwinNotationType::erw_notation_infeng);
    EXPECT_EQ(prog->ExpKandorModelName, "SAPModel");
    EXPECT_EQ(prog->ExpKandorDiagramName, "DiagramSAP1");
    EXPECT_EQ(prog->ExpType, TExportType::expType_Unknown);
    EXPECT_EQ(prog->ExpLimitChildType, TExportChildRelatType::expChildRelatType_identifying);
    EXPECT_FALSE(prog->GUI_QuestionBeforeClose);
    // SetUp had pointed this at the temporary folder, so the empty value shows that
    // ReadFromReg_Options_All replaces the file name as well. A test that calls it and then needs
    // the definition file must set the name again.
    EXPECT_TRUE(prog->RepoIniFileName.isEmpty());

    // A stored limit counts only when it is a number that is not negative: "-5" and "abc" both
    // fall back on the default 2500, while "0" is a valid value and stays 0.
    const struct
    {
        const char* Stored;
        int Limit;
    } limits[] = {{"-5", 2500}, {"0", 0}, {"abc", 2500}, {"12", 12}};
    for (const auto& c : limits) {
        prog->Registry().WriteString("Pref", "SelectMaxRecordLimit_Views", c.Stored);
        prog->ReadFromReg_Options_SelectMaxRecordLimits();
        EXPECT_EQ(prog->SelectMaxRecordLimit_Views, c.Limit) << c.Stored;
    }
    // The export type is stored as a number, so 7 must go on meaning expType_Pd. Renumbering the
    // enumeration would change what users have already stored.
    prog->Registry().WriteString("Export", "ExpType", "7");
    prog->ReadFromReg_Options_ExpType();
    EXPECT_EQ(prog->ExpType, TExportType::expType_Pd);
    prog->GUI_QuestionBeforeClose = true;
    prog->WriteToReg_Options_Pref_GUI();
    EXPECT_EQ(prog->Registry().ReadString("Pref", "GUI_QuestionBeforeClose", {}), "1");
    prog->ExpLimitChildLevel = 12;
    prog->WriteToReg_Options_ExpGeneric();
    EXPECT_EQ(prog->Registry().ReadString("Export", "ExpLimitChildLevel", {}), "12");
}

TEST_F(ProgSettings, ExporterOptionsAndBatchParameters)
{
    // A local type with just these two methods is accepted by both calls below, so they need
    // nothing else of an exporter. The two objects cover the two directions: grid hands its
    // options over to be stored, flat receives them.
    struct Exporter
    {
        QString Options;
        QString OptionsString() const { return Options; }
        void SetOptionsString(const QString& AValue) { Options = AValue; }
    } grid{"Delim=;"}, flat;
    // One call takes the exporter's options and also stores them, since the registry value is
    // there without a separate write.
    prog->ExportDataSetToExpDBGrid(grid);
    EXPECT_EQ(prog->Registry().ReadString("Export", "ExpDBGridFileOptions", {}), "Delim=;");
    prog->ExpFlatFileOptions = "Quote=\"";
    prog->ExpFlatFileSettingsToExportDataSet(flat);
    EXPECT_EQ(flat.Options, "Quote=\"");
    WriteFile(
        "batch.ini",
        "[Export]\nExpFlatFileBatchPath=/tmp/out\nExpFlatFileBatchExt=csv\nExpFlatFileOptions=Delim=,;Quote=\"\n");
    // Only the first "=" of a line separates key and value, and a ";" inside a value starts no
    // comment: the options come back whole as Delim=,;Quote=" although they hold both characters.
    // ExpFlatFileBatchPref is absent from the file and reads as an empty text.
    prog->ReadExpFlatFileBatchParamsFromIniFile(Path("batch.ini"));
    EXPECT_EQ(prog->ExpFlatFileBatchPath, "/tmp/out");
    EXPECT_EQ(prog->ExpFlatFileBatchExt, "csv");
    EXPECT_EQ(prog->ExpFlatFileBatchPref, "");
    EXPECT_EQ(prog->ExpFlatFileOptions, "Delim=,;Quote=\"");
}

TEST_F(ProgSettings, DefinitionFileAndHierarchyValueName)
{
    // A name made of blanks counts as not set and leads to the default file. A name with any other
    // character is taken exactly as it stands, so the leading blank of " /x/y.ini" below is not
    // trimmed away.
    prog->RepoIniFileName = "   ";
    EXPECT_EQ(QFileInfo(RepoSettingIniFileName()).fileName(), "Talvex.ini");
    EXPECT_NE(RepoSettingIniFileName(), "   ");
    prog->RepoIniFileName = " /x/y.ini";
    EXPECT_EQ(RepoSettingIniFileName(), " /x/y.ini");
    TTalvexRepoSetting repo;
    // The global pointer refers to an object on this test's stack. TearDown clears it before
    // another test can follow it.
    TalvexRepoSetting = &repo;
    // The name of the stored value depends on the ERP type of the current repository setting. The
    // 7 goes under the name ending in N_D for the type a new setting has; after the switch to SAP
    // the read looks under another name, finds nothing and sets the tree ID to 0 instead of
    // leaving the 7 in place.
    prog->ERPHierarchyDefaultTreeID = 7;
    prog->WriteToReg_Options_ERPHierarchy();
    EXPECT_EQ(prog->Registry().ReadString("ERPHierarchy", "ERPHierarchyDefaultTreeIDN_D", {}), "7");
    repo.ERPType = TERPType::ERPTypeSAP;
    prog->ReadFromReg_Options_ERPHierarchy();
    EXPECT_EQ(prog->ERPHierarchyDefaultTreeID, 0);
}

// Also only a suite name over SettingsFixture. The managers in these tests work on IniFile(),
// because SetUp put that path into the program settings.
class RepoSettings : public talvex::test::SettingsFixture
{
};

TEST_F(RepoSettings, WriteAndReadBack)
{
    TTalvexGlobalSetting naming;
    TalvexGlobalSetting = &naming;
    TTalvexRepoSettingMgr mgr;
    QString err;
    // The message goes through an output argument, so it is streamed only when the check fails.
    // The name is checked before the manager reads, the order a caller is expected to follow with
    // a file that may not exist yet.
    ASSERT_TRUE(mgr.CheckRepoIniFileName(err)) << err.toStdString();
    mgr.ReadRepoSettings();
    TTalvexRepoSetting s;
    s.Name = "ERP London";
    s.Description = "first line\r\nsecond line";
    s.ERPType = TERPType::ERPTypePSoft;
    s.RepoServerType = TSQLServerTypeKW::SQLServerMSSQL;
    s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF16;
    // The literal is split because a hexadecimal escape in C++ takes every hex digit that follows
    // it: written in one piece, the "c" of "cret" would become part of \xA4. The two bytes C3 A4
    // are the UTF-8 form of one character.
    s.RepoPassword = QString::fromUtf8("s\xC3\xA4"
                                       "cret");
    s.SourceSAPRFCPassword = "rfc";
    s.RepoLogicalNameNotEndWithRules = "-";
    s.SourceSAPRFCGUIVersion = TSAPGUIVersion::SAPGUI_7_x;
    // Saving picks the first free section, REPO_0 in an empty file, and also refreshes the
    // manager's list, so the new entry can be read below without another ReadRepoSettings.
    mgr.SaveAsNewRepoSetting(s);
    ASSERT_EQ(mgr.ReposCount(), 1);
    const TTalvexRepoSetting& r = *mgr.RepoSettings(0);
    EXPECT_EQ(r.IniFileSectionName, "REPO_0");
    EXPECT_EQ(r.Name, "ERP London");
    EXPECT_EQ(r.Description, "first line\r\nsecond line");
    EXPECT_EQ(r.ERPType, TERPType::ERPTypePSoft);
    EXPECT_EQ(r.RepoServerType, TSQLServerTypeKW::SQLServerMSSQL);
    EXPECT_EQ(r.RepoServerCharEncoding, TDBServerCharEncoding::dbsvr_Encoding_UTF16);
    EXPECT_EQ(r.RepoPassword, QString::fromUtf8("s\xC3\xA4"
                                                "cret"));
    EXPECT_EQ(r.SourceSAPRFCPassword, "rfc");
    // This password was never set, and it must come back empty rather than as the text of some
    // enciphered empty value.
    EXPECT_EQ(r.SourcePassword, "");
    EXPECT_EQ(r.RepoLogicalNameNotEndWithRules, "-");
    EXPECT_EQ(r.SourceSAPRFCGUIVersion, TSAPGUIVersion::SAPGUI_7_x);
    EXPECT_EQ(mgr.FindRepoSettingIniFileSectByRepoName("erp LONDON"), "REPO_0");
    const QByteArray file = ReadFile("Talvex.ini");
    // The four backslashes of the C++ literal are two in the file: a line break in the description
    // is stored as two backslashes and an "n", which keeps the value on one line.
    EXPECT_TRUE(file.contains("Description=first line\\\\nsecond line")) << file.toStdString();
    // Only the ASCII end of the password is searched for, so the check holds whatever encoding the
    // file uses for the character before it.
    EXPECT_FALSE(file.contains("cret"));
    EXPECT_TRUE(file.contains("[TALVEX_REPO_INI_SETTINGS]\r\nVERS=5"));
    // The log text names no password, not even enciphered.
    const QString log = r.WriteToLogStrList().join('\n');
    EXPECT_FALSE(log.contains("Password")) << log.toStdString();
    // The log shows enumerations by their display names, not by the numbers or identifiers of the
    // code.
    EXPECT_TRUE(log.contains("ERPType=PeopleSoft Enterprise"));
    EXPECT_TRUE(log.contains("RepoServerType=" + S_SQLServerTypeName(TSQLServerTypeKW::SQLServerMSSQL)));
}

TEST_F(RepoSettings, PasswordsAreObfuscatedWithTheUsersKey)
{
    // The prefix names the form of a stored value, and decoding chooses the key and method by it.
    // Every new value is written as "U3:"; the older forms further down are only read.
    const QString stored = TalvexRepoPasswordEncode("geheim");
    EXPECT_TRUE(stored.startsWith("U3:")) << stored.toStdString();
    EXPECT_EQ(TalvexRepoPasswordDecode(stored), "geheim");
    // The key file lies beside the file that backs the user's registry values, not beside the
    // repository definition file. Copying a definition file to someone else therefore does not
    // hand over the key.
    const QFileInfo key(TalvexRepoPasswordKeyFileName());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.fileName(), "Talvex5.key");
    EXPECT_EQ(key.absolutePath(), QFileInfo(prog->Registry().FileName()).absolutePath());
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(key.permissions() & others, QFile::Permissions());
    EXPECT_TRUE(key.permissions() & QFile::ReadOwner);
    // A widened mode is narrowed again at the next use.
    QFile(key.filePath()).setPermissions(key.permissions() | QFile::ReadOther);
    // The result is not needed; the call is made because using the key is what narrows the file's
    // mode.
    TalvexRepoPasswordEncode("x");
    // A new QFileInfo is built on purpose, since the object named key may still hold the
    // permissions it cached before the change.
    EXPECT_EQ(QFileInfo(key.filePath()).permissions() & others, QFile::Permissions());
    // Values of the earlier built-in key are still read.
    auto old = S_DefaultCryptoSymClass()();
    old->InitKeyWithHash(S_DefaultCryptoPassPhrase(), S_DefaultCryptoHashClass());
    // A value with no prefix at all is taken as hex text enciphered with the built-in key, so the
    // absence of a prefix is itself a form that decoding has to recognise. Text that is neither,
    // as in the next check, gives an empty password and throws nothing.
    EXPECT_EQ(TalvexRepoPasswordDecode(old->EncryptFromAnsiStringToHex(AnsiFromString("alt"))), "alt");
    EXPECT_EQ(TalvexRepoPasswordDecode("ZZ-not-hex"), "");
    // Values of the user's key from before the key check are still read.
    auto user = S_DefaultCryptoSymClass()();
    QFile keyFile(key.filePath());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // The key file holds the key as hex text, trimmed here of surrounding white space. It goes in
    // as the raw key through InitKey, unlike the built-in pass phrase above, which is hashed
    // first.
    user->InitKey(QByteArray::fromHex(keyFile.readAll().trimmed()));
    EXPECT_EQ(TalvexRepoPasswordDecode("U1:" + user->EncryptFromUTF8StringToHex("frueher")), "frueher");
    // An empty password is stored as an empty text and not enciphered, so "no password" can be
    // seen in the file and needs no key to read.
    EXPECT_EQ(TalvexRepoPasswordEncode(""), "");
}

// Each stored value has its own nonce and an authentication tag: equal passwords give different texts, two
// values and one known password tell nothing about the other, and a changed value reads as unreadable. The
// values of the previous form (one key stream for every value) are still read.
TEST_F(RepoSettings, StoredPasswordsAreSealedOneByOne)
{
    const QString a = TalvexRepoPasswordEncode("same-password");
    const QString b = TalvexRepoPasswordEncode("same-password");
    EXPECT_NE(a, b);
    EXPECT_EQ(TalvexRepoPasswordDecode(a), "same-password");
    EXPECT_EQ(TalvexRepoPasswordDecode(b), "same-password");
    // The known password's bytes laid over the other value's do not give that password.
    const QString known = TalvexRepoPasswordEncode("known-password");
    const QString secret = TalvexRepoPasswordEncode("secret-passwrd");
    // Splits a stored value at its colons and keeps everything from the third field on, leaving
    // out the prefix and the field after it. The rest is hex and becomes bytes, so that two values
    // can be combined byte by byte.
    const auto body = [](const QString& v) { return QByteArray::fromHex(v.section(u':', 2).toLatin1()); };
    QByteArray guess = body(secret);
    const QByteArray k = body(known);
    const QByteArray plain = QByteArrayLiteral("known-password");
    // If both values were enciphered with one key stream K, then (s^K) ^ (k^K) ^ k would give s,
    // the unknown password. Both texts have 14 characters, so every position would line up. The
    // result must not contain the secret, which fails as soon as two values share a stream.
    for (qsizetype i = 0; i < guess.size() && i < k.size(); ++i)
        guess[i] = char(guess[i] ^ k[i] ^ (i < plain.size() ? plain[i] : 0));
    EXPECT_FALSE(guess.contains("secret-passwrd"));
    // A changed value is refused.
    QString changed = secret;
    // The last digit is swapped for another hex digit ("0" becomes "1", anything else becomes
    // "0"), so the text always differs but is still well-formed hex of the same length. The
    // refusal therefore comes from the authentication and not from a failed conversion.
    changed[changed.size() - 1] = changed.back() == u'0' ? u'1' : u'0';
    QString plainText;
    EXPECT_FALSE(TalvexRepoPasswordDecode(changed, plainText));
    EXPECT_EQ(plainText, "");
    // The password's length shows only in blocks.
    EXPECT_EQ(TalvexRepoPasswordEncode("a").size(), TalvexRepoPasswordEncode("abcdefghijklmnopqrst").size());

    // A value of the previous form is read, and the next save writes the current form.
    const QString previous = talvex::test::PasswordInTheCheckedUserKeyForm("vorher");
    ASSERT_FALSE(previous.isEmpty());
    EXPECT_EQ(TalvexRepoPasswordDecode(previous), "vorher");
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    TTalvexRepoSetting s;
    s.Name = "Old";
    // This first save only creates section REPO_0. The older value is then put straight into the
    // file, because saving it through the setting would encipher it in the current form.
    mgr.SaveAsNewRepoSetting(s);
    {
        TIniTextKW ini(IniFile());
        ini.SetValue("REPO_0", "RepoPassword", previous);
        ini.Save();
    }
    // This reads the section from the file again. The manager's own list was filled before the
    // value was placed there and would not show it.
    auto old = mgr.CreateRepoSettingByIniFileSectionName("REPO_0");
    EXPECT_EQ(old->RepoPassword, "vorher");
    old->WriteToIni_All();
    const QString rewritten = TIniTextKW(IniFile()).Value("REPO_0", "RepoPassword");
    EXPECT_TRUE(rewritten.startsWith("U3:")) << rewritten.toStdString();
    EXPECT_EQ(TalvexRepoPasswordDecode(rewritten), "vorher");
}

// The definition file holds enciphered passwords: only its owner may read it, also after a rewrite.
TEST_F(RepoSettings, TheDefinitionFileIsReadableByItsOwnerOnly)
{
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Starting without a file means that the mode checked below is the one the program itself
    // gives, not one left over from an earlier write.
    QFile::remove(IniFile());
    TTalvexRepoSettingMgr mgr;
    QString error;
    ASSERT_TRUE(mgr.CheckRepoIniFileName(error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(IniFile()).permissions() & others, QFile::Permissions());
    mgr.ReadRepoSettings();
    TTalvexRepoSetting s;
    s.Name = "Secret";
    s.RepoPassword = "pw";
    mgr.SaveAsNewRepoSetting(s);
    EXPECT_EQ(QFileInfo(IniFile()).permissions() & others, QFile::Permissions());
    // A file others could read (an older one) is narrowed at its next write.
    QFile::setPermissions(IniFile(), QFileInfo(IniFile()).permissions() | QFile::ReadGroup | QFile::ReadOther);
    // The file has just been opened to group and others; the write below has to restore the narrow
    // mode even though it changes no value.
    auto r = mgr.CreateRepoSettingByIniFileSectionName("REPO_0");
    r->WriteToIni_All();
    EXPECT_EQ(QFileInfo(IniFile()).permissions() & others, QFile::Permissions());
    // Narrowing must leave the owner's write permission in place, otherwise the next save would
    // fail.
    EXPECT_TRUE(QFileInfo(IniFile()).permissions() & QFile::WriteOwner);
}

// A definition file shared by two users, or a lost key file: the other key's values are detected, read as
// empty passwords and kept as they are when the definition is saved.
TEST_F(RepoSettings, APasswordOfAnotherKeyReadsEmptyAndIsNeverOverwritten)
{
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    TTalvexRepoSetting s;
    s.Name = "Shared";
    s.RepoPassword = "owner-secret";
    s.SourcePassword = "source-secret";
    mgr.SaveAsNewRepoSetting(s);
    // The raw stored texts are kept for comparison. Two encipherings of one password differ, so an
    // identical text later on means that the value was carried over and not enciphered again.
    const QString storedRepo = TIniTextKW(IniFile()).Value("REPO_0", "RepoPassword");
    const QString storedSource = TIniTextKW(IniFile()).Value("REPO_0", "SourcePassword");
    ASSERT_FALSE(storedRepo.isEmpty());
    QString plain;
    EXPECT_TRUE(TalvexRepoPasswordDecode(storedRepo, plain));
    EXPECT_EQ(plain, "owner-secret");

    // Another user's key.
    ASSERT_TRUE(QFile::remove(TalvexRepoPasswordKeyFileName()));
    // Without its key file the program makes a new key, and the old value no longer matches it.
    // The form with two arguments reports this by returning false and also clears plain, which
    // still held "owner-secret". The form with one argument returns only an empty text, which
    // cannot be told from an empty password.
    EXPECT_FALSE(TalvexRepoPasswordDecode(storedRepo, plain));
    EXPECT_EQ(plain, "");
    EXPECT_EQ(TalvexRepoPasswordDecode(storedRepo), "");
    auto other = mgr.CreateRepoSettingByIniFileSectionName("REPO_0");
    EXPECT_EQ(other->RepoPassword, "");
    EXPECT_EQ(other->SourcePassword, "");
    // Saving keeps what could not be read, and stores what the user typed anew.
    other->Description = "edited by the second user";
    // Only this password is typed anew; RepoPassword stays empty because it could not be read. The
    // save has to tell the two apart: the first is enciphered with the new key, the second keeps
    // its old stored text, so the owner of the other key can still read it.
    other->SourcePassword = "typed-again";
    other->WriteToIni_All();
    const TIniTextKW ini(IniFile());
    EXPECT_EQ(ini.Value("REPO_0", "RepoPassword"), storedRepo);
    EXPECT_NE(ini.Value("REPO_0", "SourcePassword"), storedSource);
    EXPECT_EQ(mgr.CreateRepoSettingByIniFileSectionName("REPO_0")->SourcePassword, "typed-again");
    // A copy keeps the unreadable value too.
    mgr.ReadRepoSettings();
    // Receives the name of the section that the copy was given.
    QString copy;
    mgr.CopyRepoSettingByIniFileSectionName("REPO_0", "Shared 2", copy);
    EXPECT_EQ(TIniTextKW(IniFile()).Value(copy, "RepoPassword"), storedRepo);
}

TEST_F(RepoSettings, MigrationSectionsAndLegacyKeys)
{
    // The file has no version line, which makes the read migrate it. It also has a gap at REPO_2,
    // a foreign section between the definitions, an old key name and an encoding text the program
    // does not use.
    WriteFile("Talvex.ini", "[EXTRACT_LANGUAGES_ERP_SAP]\r\nE=1\r\n[REPO_0]\r\nName=A\r\nRepoDBAlias=OLDDEF\r\n"
                            "RepoServerCharEncoding=utf-8\r\n[REPO_1]\r\nName=B\r\n[OTHER]\r\nX=1\r\n"
                            "[REPO_3]\r\nName=C\r\n[DOMAIN_TYPE_CONVERSION]\r\nA=B\r\n");
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    ASSERT_EQ(mgr.ReposCount(), 3);
    const QByteArray file = ReadFile("Talvex.ini");
    EXPECT_TRUE(file.contains("VERS=5"));
    // The migration removes the two sections it no longer uses, but a section it does not know,
    // such as [OTHER], has to survive.
    EXPECT_FALSE(file.contains("EXTRACT_LANGUAGES_ERP_SAP"));
    EXPECT_FALSE(file.contains("DOMAIN_TYPE_CONVERSION"));
    EXPECT_TRUE(file.contains("[OTHER]"));
    TTalvexRepoSetting& a = *mgr.RepoSettings(0);
    // The connection name comes from the old key RepoDBAlias, because the file has no
    // RepoDBConnectionDefName.
    EXPECT_EQ(a.RepoDBConnectionDefName, "OLDDEF");
    // "utf-8" is not one of the names this setting accepts, and the value falls back on ANSI
    // instead of failing the read.
    EXPECT_EQ(a.RepoServerCharEncoding, TDBServerCharEncoding::dbsvr_Encoding_ANSI);
    // The search fills gaps: with 0, 1 and 3 in use the answer is REPO_2, not REPO_4. Section
    // numbers therefore say nothing about the order in which definitions were added.
    EXPECT_EQ(mgr.FindNextFreeIniFileSectionName(), "REPO_2");
    a.WriteToIni_All();
    const TIniTextKW ini(IniFile());
    // Saving adds the new key and leaves the old one beside it with its value, so both names read
    // the same afterwards.
    EXPECT_EQ(ini.Value("REPO_0", "RepoDBConnectionDefName"), "OLDDEF");
    EXPECT_EQ(ini.Value("REPO_0", "RepoDBAlias"), "OLDDEF");
    // A file already at version 5 is left as it is.
    const QByteArray before = ReadFile("Talvex.ini");
    mgr.ReadRepoSettings();
    EXPECT_EQ(ReadFile("Talvex.ini"), before);
    QString copy;
    mgr.CopyRepoSettingByIniFileSectionName("REPO_1", "B2", copy);
    EXPECT_EQ(copy, "REPO_2");
    // The entry is looked up by its section name, as its position in the list may have changed
    // when the copy was added. The original must have kept its own name.
    EXPECT_EQ(mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName("REPO_1"))->Name, "B");
    mgr.DeleteRepoSettingByIniFileSectionName("REPO_3");
    EXPECT_EQ(mgr.ReposCount(), 3);
    // Deleting the same section twice is an error with a message, not a silent success.
    EXPECT_EQ(MessageOf([&] { mgr.DeleteRepoSettingByIniFileSectionName("REPO_3"); }),
              "Failed to delete Repository setting / Section 'REPO_3' not found in Mgr list");
}

// A copy holds every key of its original's section and only the name differs: the extraction's language
// selection, which the setting itself does not read, goes with it, and no key is written from a default.
TEST_F(RepoSettings, ACopyCarriesEveryKeyOfItsOriginalsSection)
{
    TTalvexRepoSettingMgr mgr;
    TTalvexRepoSetting jde;
    jde.Name = "JDE";
    jde.ERPType = TERPType::ERPTypeJDED;
    // Saving also gives the passed object its section name, which the language write and the key
    // deletion below rely on.
    mgr.SaveAsNewRepoSetting(jde);
    jde.WriteToIni_ExtractLanguageSettings("E#;F;");
    {
        // As an older program wrote it: without the RFC switch, which a JD Edwards source has no use for.
        TIniTextKW ini(IniFile(), TIniTextKW::Comments::Keep);
        // With this key gone, a copy made by reading the setting and writing all its fields would
        // bring the key back with a default value. The comparison further down would then fail, so
        // the copy has to work on the section's own keys.
        ini.DeleteKey(jde.IniFileSectionName, "SourceSAPViaRFC");
        ini.Save();
    }
    mgr.ReadRepoSettings();
    QString copy;
    mgr.CopyRepoSettingByIniFileSectionName(jde.IniFileSectionName, "JDE copy", copy);
    const TIniTextKW ini(IniFile());
    // Turns a section into one text of "key=value" lines in file order. The value of Name is left
    // out because it is the one permitted difference, while the key itself must still be there.
    const auto keys = [&ini](const QString& ASection) {
        QStringList out;
        for (const QString& ident : ini.Idents(ASection))
            out << ident + u'=' + (ident == "Name" ? QString() : ini.Value(ASection, ident));
        return out.join(u'\n').toStdString();
    };
    // Makes sure that the original really holds the language selection; without this the
    // comparison could succeed with the key missing from both sections.
    ASSERT_NE(keys(jde.IniFileSectionName).find("ExtractLanguageSettings=E#;F;"), std::string::npos);
    EXPECT_EQ(keys(copy), keys(jde.IniFileSectionName));
    EXPECT_EQ(ini.Value(copy, "Name"), "JDE copy");
    EXPECT_EQ(mgr.CreateRepoSettingByIniFileSectionName(copy)->ReadFromIni_ExtractLanguageSettings(), "E#;F;");
}

TEST_F(RepoSettings, BadDefinitionFilesChangeNothing)
{
    TTalvexRepoSettingMgr mgr;
    // A damaged line is named and skipped: the other definitions stay reachable and the file is left alone.
    const struct
    {
        // The first text needs its length, 10, because it begins with a zero byte at which a plain
        // C string would end.
        QByteArray Text;
        int Line, Repos;
    } broken[] = {{QByteArray("\x00\x01\x02 binary", 10), 1, 0},
                  {"[REPO_0]\r\nName=A\r\n[REPO_1\r\nName=B\r\n", 3, 1},
                  {"[REPO_0]\r\nName=A\r\nDescription=one\ntwo\r\n[REPO_1]\r\nName=B\r\n", 4, 2}};
    for (const auto& c : broken) {
        WriteFile("Talvex.ini", c.Text);
        EXPECT_NO_THROW(mgr.ReadRepoSettings());
        const QString msg = mgr.ReadWarnings().join('\n');
        EXPECT_TRUE(msg.startsWith("Repository definition File '" + IniFile() + "' is damaged: line " +
                                   QString::number(c.Line) + " is neither"))
            << msg.toStdString();
        // None of these texts has a version line, yet nothing is migrated: a damaged file must not
        // be rewritten, as the lines that could not be understood would be lost.
        EXPECT_EQ(ReadFile("Talvex.ini"), c.Text);
        EXPECT_EQ(mgr.ReposCount(), c.Repos);
    }
    EXPECT_EQ(mgr.FindRepoSettingIniFileSectByRepoName("B"), "REPO_1");
    WriteFile("Talvex.ini", "[REPO_0]\r\nName=A\r\n");
    mgr.ReadRepoSettings();
    // The warnings belong to the latest read only, so a good file clears those of the damaged one
    // before it.
    EXPECT_TRUE(mgr.ReadWarnings().isEmpty());
    TTalvexRepoSetting s;
    // The section name is set by hand and does not exist in the file. Both reading and writing
    // refuse it; WriteToIni_All in particular does not create a missing section, which is left to
    // SaveAsNewRepoSetting.
    s.SetIniFileSectionName("REPO_9");
    EXPECT_EQ(MessageOf([&] { s.ReadFromIni_All(); }),
              "Failed to read or write Repository setting / Section 'REPO_9'\r\ndoes not exits in ini file '" +
                  IniFile() + "'");
    EXPECT_EQ(MessageOf([&] { s.WriteToIni_All(); }).left(40), "Failed to read or write Repository setti");
}

// A line break in any value, whatever its kind, is stored encoded: no text becomes a key or a section.
TEST_F(RepoSettings, LineBreaksInValuesNeverBecomeKeysOrSections)
{
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    TTalvexRepoSetting s;
    // A value of one line gets a blank in place of each line break, and CR LF counts as one break.
    // This name is therefore stored as "Two [REPO_7]" and opens no section.
    s.Name = "Two\n[REPO_7]";
    s.Description = "bare\nRepoSQLiteDBFileName=evil.db\rold mac\r\nwindows";
    s.RepoSQLiteDBFileName = "good.db";
    s.SourceTableOwner = "SAPR3\r\nSourceUserName=intruder";
    mgr.SaveAsNewRepoSetting(s);
    ASSERT_EQ(mgr.ReposCount(), 1);
    const TTalvexRepoSetting& r = *mgr.RepoSettings(0);
    // The description may have several lines, so its breaks are encoded and not replaced. The LF,
    // the CR and the CR LF that went in all come back as CR LF, which means that the text read can
    // differ from the text saved in its line ends.
    EXPECT_EQ(r.Description, "bare\r\nRepoSQLiteDBFileName=evil.db\r\nold mac\r\nwindows");
    EXPECT_EQ(r.RepoSQLiteDBFileName, "good.db");
    EXPECT_EQ(r.SourceUserName, "");
    EXPECT_EQ(r.Name, "Two [REPO_7]");
    EXPECT_EQ(r.SourceTableOwner, "SAPR3 SourceUserName=intruder");
    const TIniTextKW ini(IniFile());
    EXPECT_FALSE(ini.SectionExists("REPO_7"));
    EXPECT_EQ(ini.Value("REPO_0", "Description"), "bare\\\\nRepoSQLiteDBFileName=evil.db\\\\nold mac\\\\nwindows");
    EXPECT_TRUE(mgr.ReadWarnings().isEmpty());
    mgr.ReadRepoSettings();
    EXPECT_TRUE(mgr.ReadWarnings().isEmpty());
    EXPECT_EQ(mgr.FindRepoSettingIniFileSectByRepoName("two [repo_7]"), "REPO_0");
}

TEST(NamingRules, Defaults)
{
    TTalvexRepoSetting s;
    // The rules are packed into one text. An exclude rule takes three characters (from, to,
    // separator) and a replace rule four (two from, one to, separator), so 21 and 48 characters
    // are 7 and 12 complete rules.
    EXPECT_EQ(s.RepoLogicalNameExcludeRules.size(), 21);
    EXPECT_EQ(s.RepoLogicalNameReplaceRules.size(), 48);
    EXPECT_EQ(s.RepoPhysicalNameExcludeRules.size(), 39);
    const struct
    {
        const char* In;
        const char* Logical;
    } cases[] = {{"Net Value - Doc. Currency", "Net Value-Doc-Currency"},
                 {"Amount (", "Amount"},
                 {"  Plant / Site ", "Plant/Site"},
                 {"\"Key\": value", "'Key'-value"}};
    for (const auto& c : cases)
        EXPECT_EQ(s.GetValidLogicalName(c.In), c.Logical) << c.In;
    // Each unsuitable character gets its own underscore and runs are not joined: the blank and the
    // bracket before the 1 become two, and the closing bracket stays as one at the end.
    EXPECT_EQ(s.GetValidPhysicalName("MARA-KEY (1)"), "MARA_KEY__1_");
}

// Character rules apply one after another (a chain maps through), pair rules left to right without rescanning
// and each on what the one before left, an incomplete group is no rule; every short text over the rules'
// characters gives what replacing rule by rule over the whole text gives.
TEST(NamingRules, RulesApplyOneAfterAnotherWithoutRescanning)
{
    TTalvexRepoSetting s;
    // Two complete groups, a to b and b to c, and a lone "x" that is no rule. With the pairs
    // below, "abc" first becomes "ccc" and then "-c". "aaaa" becomes "cccc", then "--", then "=",
    // and keeps that last character although it is a forbidden ending, because nothing would be
    // left otherwise.
    s.RepoLogicalNameExcludeRules = "ab|bc|x";
    s.RepoLogicalNameReplaceRules = "cc-|--=|";
    s.RepoLogicalNameNotEndWithRules = "=";
    const struct
    {
        const char* In;
        const char* Logical;
    } cases[] = {{"abc", "-c"},   {"aaaa", "="},  {"xaaaaa", "x=c"},         {" zaaaa ", "z"},
                 {"cc c", "- c"}, {"dcc", "d-"},  {"\u00c4x-b", "\u00c4x-c"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(s.GetValidLogicalName(QString::fromUtf8(c.In)), QString::fromUtf8(c.Logical)) << c.In;

    // The slow reference for the comparison below: every rule is applied to the whole text in
    // turn, and the round starts over whenever a forbidden last character was cut off, as the
    // shortened text may again end in a blank or match a rule. It ends because each new round
    // starts with a shorter text.
    const auto byWholeText = [&s](QString AText) {
        for (;;) {
            AText = AText.trimmed();
            for (qsizetype i = 0; i + 3 <= s.RepoLogicalNameExcludeRules.size(); i += 3)
                AText.replace(s.RepoLogicalNameExcludeRules.at(i), s.RepoLogicalNameExcludeRules.at(i + 1));
            for (qsizetype i = 0; i + 4 <= s.RepoLogicalNameReplaceRules.size(); i += 4)
                AText.replace(s.RepoLogicalNameReplaceRules.mid(i, 2), s.RepoLogicalNameReplaceRules.at(i + 2));
            AText = AText.trimmed();
            // The size check keeps a text of one character from being cut down to nothing.
            if (AText.size() > 1 && s.RepoLogicalNameNotEndWithRules.contains(AText.back())) {
                AText.chop(1);
                continue;
            }
            return AText;
        }
    };
    const QString alphabet = "abcx-= ";
    int differ = 0;
    // Goes through every text of 0 to 5 characters over the alphabet of 7, which is 1 + 7 + 49 +
    // 343 + 2401 + 16807 = 19608 texts. The number v is read as base-7 digits, lowest first: for n
    // = 2, v = 9 gives the digits 2 and 1 and so the text "cb".
    for (int n = 0, total = 1; n <= 5; ++n, total *= static_cast<int>(alphabet.size()))
        for (int v = 0; v < total; ++v) {
            QString text;
            for (int k = 0, rest = v; k < n; ++k, rest /= static_cast<int>(alphabet.size()))
                text += alphabet.at(rest % alphabet.size());
            // Only the first five differences are printed, so a broken rule does not flood the
            // log, while differ goes on counting all of them for the final check.
            if (s.GetValidLogicalName(text) != byWholeText(text) && ++differ <= 5)
                ADD_FAILURE() << text.toStdString() << " -> " << s.GetValidLogicalName(text).toStdString()
                              << ", rule by rule " << byWholeText(text).toStdString();
        }
    EXPECT_EQ(differ, 0);
}

TEST(ServerLimits, BatchSizesAndTextLengths)
{
    using ST = TSQLServerTypeKW;
    const struct
    {
        ST Type;
        // The three sizes are independent and do not form a range: for MSSQL the fixed value 5000
        // lies above the maximum of 1000. Code that uses the fixed value cannot assume that it
        // keeps to the other two.
        int Min, Max, Fix, LongDesc;
        bool Timeout;
    } cases[] = {{ST::SQLServerOracle, 500, 10000, 5000, 3999, false},
                 {ST::SQLServerMSSQL, 1000, 1000, 5000, 3999, true},
                 {ST::SQLServerDB2, 2000, 2000, 2000, 2999, true},
                 {ST::SQLServerSQLite, 500, 10000, 5000, 3999, false},
                 {ST::SQLServerAccess, 500, 500, 500, 3999, false}};
    TTalvexRepoSetting s;
    for (const auto& c : cases) {
        s.RepoServerType = c.Type;
        // The repository and the source have separate server types. Both are set alike here, so
        // that the two timeout functions can be compared with one expected value.
        s.SourceServerType = c.Type;
        EXPECT_EQ(s.RepoServerADParamArraySizeMin(), c.Min) << int(c.Type);
        EXPECT_EQ(s.RepoServerADParamArraySizeMax(), c.Max) << int(c.Type);
        EXPECT_EQ(s.RepoServerADParamArraySizeFixValue(), c.Fix) << int(c.Type);
        EXPECT_EQ(s.RepoServerDDLongDescLength(), c.LongDesc) << int(c.Type);
        EXPECT_EQ(s.RepoDatabaseTypeHasConnectionTimeout(), c.Timeout) << int(c.Type);
        EXPECT_EQ(s.SrcDatabaseTypeHasConnectionTimeout(), c.Timeout) << int(c.Type);
    }
}

TEST(ExtractLanguages, SelectionDefaultsAndInClauses)
{
    TExtractLanguageList l;
    for (const char* id : {"E", "D", "F"}) {
        TExtractLanguage* x = l.CreateAndAddLanguage();
        x->LanguageIDRepo = id;
        // The source ID differs from the repository ID ("E" and "ES"), so a mix-up of the two
        // shows in the clauses and look-ups below.
        x->LanguageIDSource = QString(id) + "S";
    }
    const struct
    {
        // Each entry ends with ";" and its first character names the language, with a "#" after it
        // marking the default. In "EX;" the X is ignored, "X;" names no language in the list and
        // is skipped, with two marks the later one wins, and an empty entry ends the reading, so
        // the E in "D;;E;" is not selected.
        const char* Stored;
        const char* Selected;
        const char* Default;
    } cases[] = {
        {"EX;D;", "E;D;", "E"}, {"E#;D#;", "E;D;", "D"}, {"X;F;", "F;", ""}, {"", "", ""}, {"D;;E;", "D;", ""}};
    for (const auto& c : cases) {
        // The list is shared by all cases, so the flags of the case before are cleared here.
        for (const auto& x : l) {
            x->SelectedForExtract = false;
            x->DefaultForExtract = false;
        }
        l.ApplySelectionSettingStr(c.Stored);
        QString sel;
        for (const auto& x : l)
            if (x->SelectedForExtract)
                sel += x->LanguageIDRepo + ";";
        EXPECT_EQ(sel, c.Selected) << c.Stored;
        EXPECT_EQ(l.DefaultLanguage() ? l.DefaultLanguage()->LanguageIDRepo : QString(), c.Default) << c.Stored;
    }
    l.ApplySelectionSettingStr("E#;D;");
    EXPECT_EQ(l.SelectionAsSettingStr(), "E#;D;");
    // F is not selected at this point and still appears, so passing false asks for all languages
    // of the list. The clause without the default, checked next, likewise leaves out only E and
    // keeps the unselected F.
    EXPECT_EQ(l.SourceLanguageIDsAsInClause("SPRAS", false), "SPRAS IN ('ES','DS','FS')");
    EXPECT_EQ(l.NonDefaultSourceLanguageIDsAsInClause("SPRAS"), "SPRAS IN ('DS','FS')");
    // An empty list gives an empty text, since "IN ()" would not be valid SQL. A caller has to
    // leave the whole condition out in that case.
    EXPECT_EQ(TExtractLanguageList().SourceLanguageIDsAsInClause("SPRAS", false), "");
    EXPECT_EQ(l.CreateCloneForSelectedLanguages()->LanguagesCount(), 2);
    EXPECT_EQ(MessageOf([&] { l.SetDefaultLanguage(2); }),
              "Cannot set 'Default Language' because element is not selected for Extraction");
    // The refused call has already taken the default away from E. After such an error the list has
    // no default until one is set again.
    EXPECT_FALSE(l.HasDefaultLanguage());
    EXPECT_EQ(MessageOf([&] { l.SetDefaultLanguageForExactlyOneSelected(); }),
              "Cannot set 'Default Language' because more than one Language is selected for the Extraction");
    // Source IDs are mapped back to repository IDs, and an unknown one becomes "?" instead of an
    // error.
    EXPECT_EQ(l.TransformSourceToRepoLanguageID("DS"), "D");
    EXPECT_EQ(l.TransformSourceToRepoLanguageID("XX"), "?");
}

TEST_F(RepoSettings, ExtractionLanguagesOfTheERPTypeFromTheWorkbook)
{
    TTalvexRepoSetting s;
    // The ERP type chooses the column of the language sheet that the source IDs come from; for
    // Siebel, D is "DEU" there.
    s.ERPType = TERPType::ERPTypeSiebel;
    TExtractLanguageList l;
    l.LoadFromTalvexSettingsXLSForCurrentERPType(&s);
    ASSERT_GE(l.LanguagesCount(), 10);
    EXPECT_EQ(l.GetLanguageByRepoLangID("D")->LanguageIDSource, "DEU");
    EXPECT_EQ(l.GetLanguageBySourceLangID("ENU")->LanguageIDRepoAndDesc(), "E - English");
    // This workbook lies beside the definition file and is therefore preferred to the one used
    // above. Its "Y" in LanguageNotActive is neither empty nor "X", so the load has to fail with a
    // message instead of treating the language as active or inactive.
    MakeWorkbook({{"ERPTypeLanguages", "RepoLanguageID,LanguageDesc,LanguageNotActive,SAP,JDED,PSoft,SAPBW,SIEBEL,"
                                       "SIEBELALY,ORAEBS,OTHER1,OTHER2,OTHER3\nE,English,Y,E,E,E,E,E,E,E,E,E,E\n"}});
    EXPECT_TRUE(MessageOf([&] {
                    l.LoadFromTalvexSettingsXLSForCurrentERPType(&s);
                }).endsWith("/ Error: LanguageNotActive Flag has to be empty or set to 'X'"));
}

struct MapCase
{
    const char* Name;
    TERPType Type;
    const char* ERPDataType;
    // Length and decimals as the source reports them. LenOut and DecOut are what the same two
    // variables must hold after the call, as the mapping may replace them.
    int Len, Dec;
    const char* Repo;
    int LenOut, DecOut;
};
using talvex::test::PrintTo;

// SettingsFixture already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DataTypeMapping : public talvex::test::SettingsFixture, public ::testing::WithParamInterface<MapCase>
{
};

TEST_P(DataTypeMapping, MapsTheShippedTypes)
{
    const MapCase& c = GetParam();
    TTalvexDataTypeMapping m;
    m.LoadFromTalvexSettingsXLS();
    // Copies, because the call changes both. It takes the decimals before the length, and as both
    // are int, a swap would compile without complaint.
    int len = c.Len, dec = c.Dec;
    EXPECT_EQ(m.GetRepoDD_DataType(c.Type, c.ERPDataType, dec, len), c.Repo);
    EXPECT_EQ(len, c.LenOut);
    EXPECT_EQ(dec, c.DecOut);
}

using T = TERPType;
// The rows show how length and decimals are treated: "DATS;" comes in with length 0 and gets the
// fixed 8, while CURR keeps its 13 and 2. An unknown type with no decimals becomes US with length
// 20, and one with 3 decimals becomes UF with its numbers unchanged.
INSTANTIATE_TEST_SUITE_P(
    Mapping, DataTypeMapping,
    ::testing::Values(MapCase{"SapChar", T::ERPTypeSAP, "CHAR", 10, 0, "S", 10, 0},
                      // Whole entries: STRING is no entry of "SSTRING;", so it is a long text, not a string.
                      MapCase{"SapStringIsMemo", T::ERPTypeSAP, "STRING", 0, 0, "ME", 0, 0},
                      MapCase{"SapDatsFixed", T::ERPTypeSAP, "DATS;", 0, 0, "DS", 8, 0},
                      MapCase{"SapCurr", T::ERPTypeSAP, "CURR", 13, 2, "N", 13, 2},
                      MapCase{"JdeStringNotVarString", T::ERPTypeJDED, "VARSTRING", 0, 0, "ME", 0, 0},
                      MapCase{"SiebelSingleLetters", T::ERPTypeSiebel, "S", -4, 0, "DT", 0, 0},
                      MapCase{"OracleCharIsFixed", T::ERPTypeORAEBS, "CHAR", 1, 0, "SF", 1, 0},
                      MapCase{"OracleNumberWithoutPrecision", T::ERPTypeORAEBS, "NUMBER", 0, 0, "N", 0, 0},
                      MapCase{"UnknownString", T::ERPTypeSAP, "XYZ", 0, 0, "US", 20, 0},
                      MapCase{"UnknownFloat", T::ERPTypeSAP, "XYZ", 5, 3, "UF", 5, 3}),
    talvex::test::ByName);

TEST_F(RepoSettings, PhysicalTypesAndBadMappingSheets)
{
    TTalvexDataTypeMapping m;
    m.LoadFromTalvexSettingsXLS();
    using ST = TSQLServerTypeKW;
    // Decimals come before the length here too, so 2 and 13 give NUMBER(13,2).
    EXPECT_EQ(m.SourceDBPhysDomTypeAsString("N", T::ERPTypeSAP, ST::SQLServerOracle, 2, 13, "CURR"), "NUMBER(13,2)");
    EXPECT_EQ(m.SourceDBPhysDomTypeAsString("S", T::ERPTypeORAEBS, ST::SQLServerMSSQL, 0, 10, "VARCHAR2"),
              "VARCHAR(10)");
    EXPECT_EQ(m.SourceDBPhysDomTypeAsString("D", T::ERPTypePSoft, ST::SQLServerOracle, 0, 0, "DATE"), "DATE");
    EXPECT_EQ(
        MessageOf([&] { m.SourceDBPhysDomTypeAsString("D", T::ERPTypePSoft, ST::SQLServerSQLite, 0, 0, "DATE"); }),
        "TTalvexDataTypeMappingItem.GetSourceDBPhysDomType: SQLServerType not supported");
    EXPECT_EQ(MessageOf([&] { m.SourceDBPhysDomTypeAsString("GU", T::ERPTypeSAP, ST::SQLServerOracle, 0, 0, "X"); }),
              "TTalvexDataTypeMapping.GetItem: DD_DataType not found: GU");
    const QByteArray head = "RepoDataTypeID,SAP,JDED,PSoft,SAPBW,SIEBEL,SIEBELALY,ORAEBS,OTHER1,OTHER2,OTHER3,"
                            "LenFixed,LenMin,LenMax,DecFixed,DecMin,DecMax,ORACLE,MSSQL,DB2,Access\n";
    // The US and UF rows catch whatever no other row accepts. Both are required, with "*" in every
    // ERP column; four of the sheets below break one of these conditions or a length column, and
    // each has to be refused with its own message.
    const QByteArray us = "US,*,*,*,*,*,*,*,*,*,*,NO,NO,NO,NO,NO,NO,A,B,C,D\n";
    const QByteArray uf = "UF,*,*,*,*,*,*,*,*,*,*,NO,NO,NO,NO,NO,NO,A,B,C,D\n";
    const struct
    {
        QByteArray Sheet;
        const char* Message;
    } bad[] = {
        {head + "S,CHAR,,,,,,,,,,NO,NO,abc,NO,NO,NO,A,B,C,D\n" + us + uf,
         "TTalvexDataTypeMappingItem: Not a valid value for the 'LenMax' Wert 'abc'"},
        {head + "S,CHAR,,,,,,,,,,NO,NO,,NO,NO,NO,A,B,C,D\n" + us + uf, "Not a valid value for the 'LenMax' Wert ''"},
        {head + us, "missing unknown float datatype in the DataTypeMapping-Worksheet"},
        {head + uf, "missing unknown String datatype in the DataTypeMapping-Worksheet"},
        {head + "US,CHAR,*,*,*,*,*,*,*,*,*,NO,NO,NO,NO,NO,NO,A,B,C,D\n" + uf,
         "has to to be equal to '*' for DD_DataTypes 'unknown'"},
    };
    for (const auto& c : bad) {
        // Each case builds the workbook anew under the same name, so the load that follows sees
        // only this case's sheet.
        MakeWorkbook({{"DataTypeMapping", c.Sheet}});
        TTalvexDataTypeMapping b;
        const QString msg = MessageOf([&] { b.LoadFromTalvexSettingsXLS(); });
        EXPECT_TRUE(msg.startsWith("Error in TTalvexDataTypeMapping.LoadFromTalvexSettingsXLS - Sheet: "
                                   "'DataTypeMapping$' XLS: '") &&
                    msg.contains(c.Message))
            << msg.toStdString();
        // A load that fails part of the way must leave no entries behind, so that nobody goes on
        // with half a mapping.
        EXPECT_EQ(b.Count(), 0);
    }
    // "no" in any case is "not set"; 5 as LenMax refuses a length of 6.
    MakeWorkbook({{"DataTypeMapping", head + "S,CHAR,,,,,,,,,,no,No,5,NO,NO,NO,A,B,C,D\n" + us + uf}});
    TTalvexDataTypeMapping n;
    n.LoadFromTalvexSettingsXLS();
    int len = 6, dec = 0;
    EXPECT_EQ(n.GetRepoDD_DataType(T::ERPTypeSAP, "CHAR", dec, len), "US");
    // Set again because the call before may have changed it. A length of 6 was over the limit and
    // fell through to US; 5 is exactly the limit and still accepted.
    len = 5;
    EXPECT_EQ(n.GetRepoDD_DataType(T::ERPTypeSAP, "CHAR", dec, len), "S");
}

} // namespace

namespace {

// A SAP system that answers the version call by writing the version file the definition names (through
// whatever lies under the name, as a module writing the name as it finds it would); AFifo: then another user
// puts a FIFO in the file's place.
class FakeSAP : public TTalvexSAPConnectionKW
{
public:
    // Keeps a reference to the caller's list, because the check destroys the connection when it is
    // done and the test reads the recorded calls afterwards.
    explicit FakeSAP(QStringList& ACalls, QByteArray AVersion, bool AFail, bool AFifo = false)
        : calls(ACalls), version(std::move(AVersion)), fail(AFail), fifo(AFifo)
    {
    }
    void CallFunction(const QString& AName, const QList<QPair<QString, QString>>& AParams) override
    {
        calls << AName;
        // Attaching a GUI always fails here. The check has to go on to the version call all the
        // same, as it does in every case below.
        if (AName == "SYSTEM_ATTACH_GUI")
            throw Exception("no GUI");
        if (fail)
            throw Exception("FUNCTION_NOT_FOUND");
        // The second parameter of the version call carries the path of the file to write, so the
        // position of the parameters matters.
        const QString file = AParams.at(1).second;
        // Null and empty mean different things: a null version writes no file at all, while an
        // empty one goes on and leaves an empty file.
        if (version.isNull())
            return;
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(version);
        f.close();
        // The file is written and closed first and then replaced by a FIFO of the same name, so
        // the check meets it only when it starts to read. Opening a FIFO for reading normally
        // waits until a writer comes.
        if (fifo && QFile::remove(file))
            ::mkfifo(QFile::encodeName(file).constData(), 0600);
    }
    QStringList& calls;
    QByteArray version;
    bool fail, fifo;
};

class SAPCheck : public talvex::test::SettingsFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first, as it checks the temporary folder that the extract path below
        // points to.
        SettingsFixture::SetUp();
        s.ERPType = TERPType::ERPTypeSAP;
        s.SourceSAPRFCFuncName = TTalvexRepoSetting::SourceSAPRFCFuncNameDefaultByERPType(TERPType::ERPTypeSAP);
        s.SourceSAPRFCExtractPath = dir.path();
        file = dir.filePath("RFCFunc.ver");
    }
    void TearDown() override
    {
        // The factories set by the tests capture local variables by reference, so the global one
        // is cleared before a later test could call it.
        SetTalvexSAPConnectFactory({});
        SettingsFixture::TearDown();
    }
    // A SAP definition whose extract folder is the test's; the version file the check reads there.
    TTalvexRepoSetting s;
    QString file;
};

TEST_F(SAPCheck, TheExtractionFunctionMustHaveTheRightVersion)
{
    QString err;
    // Has to stand before the loop: no factory is set yet, and this is the only check of the
    // message for that state.
    EXPECT_FALSE(s.SAPSourceSAPConnectCheck(err));
    EXPECT_EQ(err, "RFC-Connect failed: the SAP RFC connectivity is not available");
    const struct
    {
        const char* Name;
        // Only the first line counts, and it only has to begin with 5.0.1: "5.0.1 build 42" is
        // accepted and the line after it ignored. "5.0.2" is refused although it is newer, and an
        // empty file is reported as a wrong version, not as a missing one.
        QByteArray Version;
        bool Fail;
        QString Error;
    } cases[] = {
        {"Fits", "5.0.1 build 42\r\nmore", false, ""},
        {"Newer", "5.0.2\r\n", false,
         "RFC-Connect failed: Version Info expected was '5.0.1*' / found '5.0.2'\r\nVersion returned by the "
         "RFC-Function: " +
             file},
        {"Empty", "", false,
         "RFC-Connect failed: Version Info expected was '5.0.1*' / found ''\r\nVersion returned by the RFC-Function: " +
             file},
        {"NoFunction", "", true,
         "RFC-Connect failed: Cannot access the RFC-Function\r\nFunction Name: Z_TALVEX_RFCS_DDEXPV5\r\nError: "
         "FUNCTION_NOT_FOUND"},
    };
    for (const auto& c : cases) {
        QFile::remove(file);
        QStringList calls;
        TTalvexSAPLogonParamsKW seen;
        SetTalvexSAPConnectFactory([&](const TTalvexSAPLogonParamsKW& p) {
            seen = p;
            return std::make_unique<FakeSAP>(calls, c.Version, c.Fail);
        });
        EXPECT_EQ(s.SAPSourceSAPConnectCheck(err), c.Error.isEmpty()) << c.Name;
        EXPECT_EQ(err.toStdString(), c.Error.toStdString()) << c.Name;
        // The GUI call comes first and the version call follows in every case, even though the
        // first one throws.
        EXPECT_EQ(calls, QStringList({"SYSTEM_ATTACH_GUI", "Z_TALVEX_RFCS_DDEXPV5"})) << c.Name;
        EXPECT_EQ(seen.Client, "800");
    }
}

} // namespace

// The extract folder may be shared: a version file of an earlier check never answers for a module that wrote
// none, a link planted under the name is removed before the module writes (never written through), and a FIFO
// put in the file's place after it is refused instead of keeping the check waiting for ever.
TEST_F(SAPCheck, TheVersionFileIsTheModulesOwnAndARegularFile)
{
    QTemporaryDir other;
    // Lies in a second folder and does not exist when the check begins. A write through the link
    // would create it, so its mere existence afterwards gives the fault away.
    const QString victim = other.filePath("victim");
    const QString unread =
        "RFC-Connect failed: Cannot access the Version-Info\r\nVersion returned by the RFC-Function: " + file +
        "\r\nError: ";
    const struct
    {
        const char* Name;
        QByteArray Left;    // what lies under the name before the check ("->": a link to the victim)
        QByteArray Version; // null: the module writes none
        bool Fifo;
        QString Error;
    } cases[] = {
        {"Stale", "5.0.1 of an earlier check\r\n", QByteArray(), false, unread + "No such file or directory"},
        {"Link", "->", "5.0.1\r\n", false, ""},
        {"Fifo", "", "5.0.1\r\n", true, unread + "not a regular file"},
    };
    for (const auto& c : cases) {
        QFile::remove(file);
        QFile::remove(victim);
        // The link is made while its target is missing, so removing the earlier target above is
        // part of the setup. The plain-file branch leaves an old version text that would pass if
        // it were read.
        if (c.Left == "->") {
            ASSERT_TRUE(QFile::link(victim, file));
        } else if (!c.Left.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Left);
        }
        QStringList calls;
        SetTalvexSAPConnectFactory(
            [&](const TTalvexSAPLogonParamsKW&) { return std::make_unique<FakeSAP>(calls, c.Version, false, c.Fifo); });
        QString err;
        EXPECT_EQ(s.SAPSourceSAPConnectCheck(err), c.Error.isEmpty()) << c.Name;
        EXPECT_EQ(err.toStdString(), c.Error.toStdString()) << c.Name;
        EXPECT_FALSE(QFileInfo::exists(victim)) << c.Name << ": written through the planted link";
    }
    // The last case leaves a FIFO under the name; it is taken away before the folder is cleaned
    // up.
    QFile::remove(file);
}

// A definition file saved as UTF-16 with its byte-order mark lists its repositories like any other.
TEST_F(RepoSettings, AUtf16DefinitionFileIsReadWithItsRepositories)
{
    const QString text = u"[TALVEX_REPO_INI_SETTINGS]\r\nVERS=5\r\n[REPO_0]\r\nName=Müller\r\n[REPO_1]\r\nName=B\r\n"_qs;
    QByteArray bytes("\xFF\xFE", 2);
    // Writes each UTF-16 unit with its low byte first, as the mark FF FE announces: "ü", U+00FC,
    // becomes FC 00.
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    WriteFile("Talvex.ini", bytes);
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    ASSERT_EQ(mgr.ReposCount(), 2);
    EXPECT_EQ(mgr.RepoSettings(0)->Name, u"Müller"_qs);
}

// Users' comments in the definition file stay where they stood through every write; a comment that looks
// like a key is never read as one.
TEST_F(RepoSettings, CommentsInTheDefinitionFileSurviveWrites)
{
    // The comments stand in each place that matters: above the first section, above a later one,
    // indented before a key, in the form of a key, and after the last key of a section.
    WriteFile("Talvex.ini", "; Repositories of the finance team\r\n"
                            "[TALVEX_REPO_INI_SETTINGS]\r\nVERS=5\r\n\r\n"
                            "; London: the production copy\r\n[REPO_0]\r\nName=A\r\n"
                            "  ; owner: Jane\r\nRepoSQLiteDBFileName=a.sqlite\r\n\r\n"
                            "[REPO_1]\r\n; Name=Old\r\nName=B\r\n; kept to the end of its section\r\n");
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    ASSERT_EQ(mgr.ReposCount(), 2);
    EXPECT_EQ(mgr.RepoSettings(1)->Name, "B");
    // Changes one definition and adds another, so that the comments have to survive both a
    // rewritten section and an appended one.
    TTalvexRepoSetting& a = *mgr.RepoSettings(0);
    a.Description = "changed";
    a.WriteToIni_All();
    TTalvexRepoSetting c;
    c.Name = "C";
    mgr.SaveAsNewRepoSetting(c);
    const QString file = QString::fromUtf8(ReadFile("Talvex.ini"));
    // The pieces expected in the file, from top to bottom. The comment "; owner: Jane" loses its
    // indentation but stays directly before the key it stood above.
    const QStringList inOrder{"; Repositories of the finance team\r\n[TALVEX_REPO_INI_SETTINGS]",
                              "; London: the production copy\r\n[REPO_0]\r\nName=A\r\n; owner: Jane\r\n"
                              "RepoSQLiteDBFileName=a.sqlite\r\n",
                              "Description=changed",
                              "[REPO_1]\r\n; Name=Old\r\nName=B\r\n; kept to the end of its section\r\n",
                              "[REPO_2]\r\nName=C"};
    qsizetype at = 0;
    for (const QString& part : inOrder) {
        // Each search starts where the last match ended, so the pieces have to appear in this
        // order and not merely somewhere in the file.
        const qsizetype found = file.indexOf(part, at);
        ASSERT_GE(found, 0) << part.toStdString() << "\n--- in ---\n" << file.toStdString();
        at = found + part.size();
    }
    // A deleted definition takes its own comments along; the others stay.
    mgr.DeleteRepoSettingByIniFileSectionName("REPO_0");
    const QString after = QString::fromUtf8(ReadFile("Talvex.ini"));
    // The London comment stood above the header of REPO_0 and still goes with it: the comment
    // lines before a header belong to the section below. The one at the very top belongs to the
    // version section and stays.
    EXPECT_FALSE(after.contains("London")) << after.toStdString();
    EXPECT_TRUE(after.startsWith("; Repositories of the finance team\r\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("; kept to the end of its section"));
    mgr.ReadRepoSettings();
    ASSERT_EQ(mgr.ReposCount(), 2);
    EXPECT_EQ(mgr.RepoSettings(0)->Name, "B");
}

// Opening a definition file reads every key of every section; with 2,000 repositories the list of sections
// is never walked per look-up (it was walked for each of the ~40 keys of each section, 80,000 walks).
TEST_F(RepoSettings, ReadingManyRepositoriesNeverRescansTheSections)
{
    constexpr int Count = 2000;
    QByteArray text = "[TALVEX_REPO_INI_SETTINGS]\r\nVERS=5\r\n";
    for (int i = 0; i < Count; ++i)
        text += QStringLiteral("[REPO_%1]\r\nName=R%1\r\nRepoSQLiteDBFileName=r%1.sqlite\r\n").arg(i).toUtf8();
    WriteFile("Talvex.ini", text);
    // The file is parsed once and the same object is passed to every ReadFromIni_All. Its counter
    // of section walks therefore covers all the look-ups of the loop.
    const TIniTextKW ini(IniFile(), TIniTextKW::Comments::Keep);
    int read = 0;
    for (const QString& section : ini.SectionNames()) {
        if (!section.startsWith("REPO_"))
            continue;
        TTalvexRepoSetting s;
        s.SetIniFileSectionName(section);
        s.ReadFromIni_All(&ini);
        // "REPO_" has five characters, so for REPO_17 the rest is "17" and the name must be "R17".
        EXPECT_EQ(s.Name, "R" + section.mid(5));
        ++read;
    }
    EXPECT_EQ(read, Count);
    EXPECT_EQ(ini.SectionScans(), 0);
    // The same file through the manager, and a section looked up by another case is the first of its name.
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    ASSERT_EQ(mgr.ReposCount(), Count);
    // The list keeps the order of the file, so the last index, 1999, is the last section.
    EXPECT_EQ(mgr.RepoSettings(Count - 1)->RepoSQLiteDBFileName, QStringLiteral("r%1.sqlite").arg(Count - 1));
    EXPECT_EQ(ini.Value("repo_1999", "NAME"), "R1999");
}

// Look-ups find the first section of a name in any case, also after sections were erased or kept; the
// digest text (Canonical) never carries comments, the written text does only when they are kept.
TEST_F(RepoSettings, SectionLookUpsAfterEraseAndKeep)
{
    WriteFile("Talvex.ini", "; top\r\n[A]\r\nx=1\r\n[b]\r\n; note\r\ny=2\r\n[a]\r\nx=3\r\n[C]\r\nz=4\r\n");
    for (const auto comments : {TIniTextKW::Comments::Drop, TIniTextKW::Comments::Keep}) {
        TIniTextKW ini(IniFile(), comments);
        const bool kept = comments == TIniTextKW::Comments::Keep;
        // The text is the same in both modes: comments are gone, each section is followed by one
        // blank line, and the names keep their own spelling, with "A" and "a" as separate
        // sections.
        EXPECT_EQ(ini.Canonical(), "[A]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n\r\n[a]\r\nx=3\r\n\r\n[C]\r\nz=4\r\n\r\n");
        EXPECT_EQ(ini.Text().contains("; note\r\ny=2"), kept);
        EXPECT_EQ(ini.Text().startsWith("; top\r\n[A]"), kept);
        EXPECT_EQ(ini.Value("a", "X"), "1");
        // Erases only the first section that matches. The later [a] then takes its place in
        // look-ups, so the value changes from 1 to 3 instead of disappearing.
        ini.EraseSection("A");
        EXPECT_EQ(ini.Value("A", "x"), "3");
        // Matches names in any case but keeps the order of the file, not that of the list passed
        // in: b still comes before C.
        ini.KeepSections({"C", "B"});
        EXPECT_EQ(ini.SectionNames(), QStringList({"b", "C"}));
        EXPECT_EQ(ini.Value("B", "y"), "2");
        EXPECT_EQ(ini.Value("c", "z"), "4");
        EXPECT_FALSE(ini.SectionExists("a"));
        // As the section was dropped, setting a value makes a new one at the end, spelled as given
        // here. Nothing is saved, so the second pass reads the same file again.
        ini.SetValue("a", "x", "5");
        EXPECT_EQ(ini.SectionNames(), QStringList({"b", "C", "a"}));
        EXPECT_EQ(ini.Value("A", "x"), "5");
    }
}

// A file read as Windows-1252 keeps that encoding when it is written back, unless a value would then read
// back differently: a character the code page lacks, or a file whose bytes are all valid UTF-8 (which the
// reading takes for UTF-8, as "ï»¿" is the UTF-8 byte-order mark). Such a file is written as UTF-8.
TEST_F(RepoSettings, AWindows1252FileReadsBackTheValuesWrittenToIt)
{
    const struct
    {
        // In Windows-1252 "ï»¿" is the bytes EF BB BF and "Ã¼ber" begins with C3 BC, which would
        // read back as a mark and as "über". Omega is not in the code page at all. The zero
        // character in the last value must not cut it short.
        QString Value;
        bool StaysWindows1252;
    } cases[] = {
        {u"Müller"_qs, true},
        {u"ï»¿"_qs, false},
        {u"Ωmega"_qs, false},
        {u"Ã¼ber"_qs, false},
        {u"a\0b"_qs, true},
    };
    for (const auto& c : cases) {
        WriteFile("Talvex.ini", QByteArray("[S]\r\nName=J\xFCrgen\r\nKeep=\xE9t\xE9\r\n"));
        {
            TIniTextKW ini(IniFile());
            ASSERT_EQ(ini.Value("S", "Name"), u"Jürgen"_qs);
            // The E9 bytes of this value are not valid UTF-8 and would keep the whole file
            // readable as Windows-1252. With the key gone, the value set next alone decides which
            // encoding the file can keep.
            ini.DeleteKey("S", "Keep");
            ini.SetValue("S", "Name", c.Value);
            ini.Save();
        }
        const TIniTextKW again(IniFile());
        // The value is checked through a new read of the file, and the bytes are checked as well,
        // since a right value alone would not show which encoding was chosen.
        EXPECT_EQ(again.Value("S", "Name"), c.Value) << c.Value.toStdString();
        const QByteArray stored = c.StaysWindows1252 ? AnsiFromString(c.Value) : c.Value.toUtf8();
        EXPECT_TRUE(ReadFile("Talvex.ini").contains("Name=" + stored)) << c.Value.toStdString();
    }
}
