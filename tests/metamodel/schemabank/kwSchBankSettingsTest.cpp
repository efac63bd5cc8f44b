/*
 * Runs the project-definition settings, their lock files and the code-generation settings against
 * real files and the stored settings. The fixture stores a temporary folder as the
 * project-definition path, and each definition object then finds its files there by name, such as
 * P.mpr and P.lck for P. Tests either write raw bytes and check what is parsed, or set values,
 * write them and read them back through a second object. Because stored settings are shared
 * between tests, whatever a test changes there has to be put back before the next one runs.
 */
#include "schemabank/kwSchBankSettings.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Converts to std::string so that expected messages can be plain literals and gtest prints a
// mismatch as readable text.
std::string MessageOf(const std::function<void()>& f) { return talvex::test::MessageOf(f).toStdString(); }

// Points the framework's project-definition folder at a temporary folder, and clears it afterwards.
class ProjectDefFolderTest : public ::testing::Test
{
protected:
    // The body runs after the members are constructed, so dir already exists here although it is
    // declared last. In the destructor the order is reversed: the setting is cleared first, then
    // dir removes the folder.
    ProjectDefFolderTest() { SetPath(dir.path()); }
    ~ProjectDefFolderTest() override { SetPath({}); }

    static void SetPath(const QString& APath)
    {
        TSchemabankInitKW init;
        // Loads the stored values first, so that writing the object back changes the path without
        // replacing other settings with fresh defaults.
        init.ReadRegister();
        init.ProjectDefPath = APath;
        init.WriteRegister();
    }
    // Opening with WriteOnly truncates, so a second call with the same name replaces the content.
    // No text mode is used, so line endings reach the disk exactly as given. The file is closed on
    // return, before a test reads it. A failed ASSERT_TRUE leaves this helper but not the calling
    // test.
    void WriteFile(const QString& AName, const QByteArray& AText)
    {
        QFile f(dir.path() + u'/' + AName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
    }

    QTemporaryDir dir;
};

TEST(ProjectDefPathTest, MissingSettingStopsWithItsMessage)
{
    EXPECT_EQ(MessageOf([] { GetProjectDefPath(); }),
              "Path for the project definitions is not defined!\r\nMissing registry key: "
              "'Software\\Quillory\\Schemabank\\14.0'\r\nPlease start Modelsmith to initialize the path.");
}

TEST_F(ProjectDefFolderTest, FileWithoutDesignInfoReadsTheDefaults)
{
    WriteFile(QStringLiteral("TALVEX.mpr"), "[Init]\nProjectDescr=Repository\nProjectPath=C:\\Work\\Talvex\n");
    TSchemabankProjectDefKW def(QStringLiteral("TALVEX"));
    // Set to something other than the default, so the Oracle result below proves that reading
    // resets a value whose key is absent instead of leaving the old one.
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerMSSQL);
    def.ReadProjectDefFile();
    EXPECT_FALSE(def.Modified());
    EXPECT_EQ(def.Description(), QStringLiteral("Repository"));
    EXPECT_EQ(def.SchemabankDropClass(), QStringLiteral("KW"));
    const TSQLServerDefKW& sql = def.SQLServerDefForDesign();
    EXPECT_EQ(sql.SQLServerType(), TSQLServerTypeKW::SQLServerOracle);
    EXPECT_TRUE(sql.TableOwner().isEmpty());
    EXPECT_EQ(sql.MetaDataCaseSens(), TSQLServerCaseSensitivityKW::SQLServerCaseSens_Upper);
    EXPECT_EQ(sql.SeekCaseSens(), TSQLServerCaseSensitivityKW::SQLServerCaseSens_Sensitive);
    // Backslashes in the stored path come back as forward slashes, with Meta and the definition
    // name appended.
    EXPECT_EQ(def.GetMetaStreamFileName_ForDesign(), QStringLiteral("C:/Work/Talvex/Meta/TALVEX.mta"));
}

// Values are the text after "=" as it stands: a list separator, a comment sign or a quote inside a value
// belongs to it, and names match without regard to case.
TEST_F(ProjectDefFolderTest, ValuesAreReadAndWrittenLiterally)
{
    WriteFile(QStringLiteral("P.mpr"),
              "[init]\r\nprojectdescr=Sales, Europe; \"old\"\r\nProjectGroup=G\\H\r\nSchemabankDropClass=\r\n");
    TSchemabankProjectDefKW def(QStringLiteral("P"));
    def.ReadProjectDefFile();
    EXPECT_EQ(def.Description(), QStringLiteral("Sales, Europe; \"old\""));
    EXPECT_EQ(def.ProjectGroup(), QStringLiteral("G\\H"));
    // QString compares null and empty as equal, so this only rules out the default "KW".
    EXPECT_EQ(def.SchemabankDropClass(), QString()); // present and empty is not the default
    def.SetProjectPath(QStringLiteral("/work/a,b"));
    def.WriteProjectDefFile();
    QFile f(dir.path() + QStringLiteral("/P.mpr"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The key was read as "projectdescr" but is written in its own spelling, with CRLF line ends.
    EXPECT_TRUE(text.contains(QStringLiteral("ProjectDescr=Sales, Europe; \"old\"\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ProjectPath=/work/a,b\r\n"))) << text.toStdString();
    // The input had no such section; writing adds it with the default server type as a number.
    EXPECT_TRUE(text.contains(QStringLiteral("[DesignInfo]\r\nSQLServerType=0\r\n"))) << text.toStdString();
}

TEST_F(ProjectDefFolderTest, WrittenDefinitionReadsBackAndRenameKeepsOtherNames)
{
    TSchemabankProjectDefKW def(QStringLiteral("A"));
    def.SetProjectGroup(QStringLiteral("G"));
    EXPECT_TRUE(def.Modified());
    def.SetErwinDataModel(QStringLiteral("Model"));
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    def.SQLServerDefForDesign().SetTableOwner(QStringLiteral("dbo"));
    def.WriteProjectDefFile();
    EXPECT_FALSE(def.Modified());

    // A second object is used so that the values can only have come from the file.
    TSchemabankProjectDefKW read(QStringLiteral("A"));
    read.ReadProjectDefFile();
    EXPECT_EQ(read.ProjectGroup(), QStringLiteral("G"));
    EXPECT_EQ(read.ErwinDataModel(), QStringLiteral("Model"));
    EXPECT_EQ(read.SQLServerDefForDesign().SQLServerType(), TSQLServerTypeKW::SQLServerSQLite);
    EXPECT_EQ(read.SQLServerDefForDesign().TableOwner(), QStringLiteral("dbo"));

    // Writing B without setting anything is enough to create its file and so occupy the name.
    TSchemabankProjectDefKW other(QStringLiteral("B"));
    other.WriteProjectDefFile();
    EXPECT_EQ(MessageOf([&] { read.RenameProjectDefName(QStringLiteral("B")); }),
              "Rename action failed because a project definition with the same name already exists!");
    // A refused rename must leave the object under its old name; the accepted one below also moves
    // the file, from A.mpr to C.mpr.
    EXPECT_EQ(read.ProjectDefName(), QStringLiteral("A"));
    read.RenameProjectDefName(QStringLiteral("C"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/A.mpr")));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/C.mpr")));
}

TEST_F(ProjectDefFolderTest, ListIsOrderedByGroupThenName)
{
    WriteFile(QStringLiteral("B.mpr"), "[Init]\nProjectGroup=G\n");
    // The upper-case extension must still be found, while notes.txt is skipped. Group F sorts
    // before G, so Z comes first despite its name; A and B share G and are ordered by name.
    WriteFile(QStringLiteral("A.MPR"), "[Init]\nProjectGroup=G\n");
    WriteFile(QStringLiteral("Z.mpr"), "[Init]\nProjectGroup=F\n");
    WriteFile(QStringLiteral("notes.txt"), "");
    TSchemabankProjectDefListKW list;
    list.InitProjectDefs(true);
    QStringList names;
    for (int i = 0; i < list.ProjectDefsCount(); ++i)
        names << list.ProjectDefs(i)->ProjectDefName();
    EXPECT_EQ(names, (QStringList{"Z", "A", "B"}));
    // Removal passes ownership to the caller, so the definition stays usable after the list has
    // dropped it.
    std::unique_ptr<TSchemabankProjectDefKW> taken = list.RemoveProjectDef(list.ProjectDefs(0));
    EXPECT_EQ(taken->ProjectDefName(), QStringLiteral("Z"));
    EXPECT_EQ(list.ProjectDefsCount(), 2);
}

TEST_F(ProjectDefFolderTest, LockFiles)
{
    TSchemabankProjectDefKW def(QStringLiteral("P"));
    EXPECT_FALSE(def.IsLocked());
    EXPECT_EQ(def.LockDate(), -1);
    // An empty lock file still locks: its presence decides, and only the user name is blank. The
    // same object notices each change on disk without being read again.
    WriteFile(QStringLiteral("P.lck"), "");
    EXPECT_TRUE(def.IsLocked());
    EXPECT_TRUE(def.LockUser().isEmpty());
    EXPECT_GT(def.LockDate(), 0);
    // The user is the first line with surrounding blanks trimmed; later lines are ignored.
    WriteFile(QStringLiteral("P.lck"), "  jdoe  \nsecond line\n");
    EXPECT_EQ(def.LockUser(), QStringLiteral("jdoe"));
    def.RemoveLock();
    EXPECT_FALSE(def.IsLocked());
}

TEST(IniBooleanTest, OnlyYesInAnyCaseIsTrue)
{
    for (const char* t : {"Yes", "yes", "YES"})
        EXPECT_TRUE(TSchemabankProjectDefKW::IniStringToBoolean(QLatin1String(t))) << t;
    // "Yes " fails because the text is compared without trimming.
    for (const char* t : {"Y", "No", "", "Yes "})
        EXPECT_FALSE(TSchemabankProjectDefKW::IniStringToBoolean(QLatin1String(t))) << t;
    EXPECT_EQ(TSchemabankProjectDefKW::BooleanToIniString(false), QStringLiteral("No"));
}

TEST(CodeGenCfgTest, DefaultsAndStoredValues)
{
    TSchemabankCodeGenCfgKW cfg;
    EXPECT_EQ(cfg.CodeGenSubDir, QStringLiteral("METAFUNC"));
    EXPECT_EQ(cfg.ClassAttributeBaseName, QStringLiteral("TAttributeLinkObjKW"));
    cfg.ClassEntityListSuffix = QStringLiteral("Items");
    cfg.WriteRegister();
    // A new object picks up the stored suffix on construction, with no explicit read call.
    EXPECT_EQ(TSchemabankCodeGenCfgKW().ClassEntityListSuffix, QStringLiteral("Items"));
    // Stored values outlive the object, so "Items" is overwritten to keep it from reaching later
    // configurations.
    cfg.ClassEntityListSuffix = QStringLiteral("List");
    cfg.WriteRegister();
}

} // namespace
