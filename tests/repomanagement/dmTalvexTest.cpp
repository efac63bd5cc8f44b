// The program's data side started headless: meta base, program settings, workbook and definition file;
// a SQLite repository created through the manager, opened by its section, checked, updated and dropped.
#include "dmTalvex.h"
#include "TalvexObj.h"

#include "SettingsFixture.h"
#include "TalvexPoolObj.h"
#include "TestSupport.h"
#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacStatement.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjMeta.h"
#include "schemabank/kwSchBank.h"
#include "utils/kwIniText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::MessageOf;

namespace {

// One application component per process, as in the program.
TApplicationSkemaKW& Application()
{
    // Built on the first call and kept until the process ends, so it outlives each data module
    // that the tests create on it.
    static TApplicationSkemaKW app;
    return app;
}

// Every test gets its own temporary folder, and SetUp points the user's option at a Talvex.ini in
// it. The file itself is not created here: most tests write an empty one before DataModuleCreate,
// while the fresh machine test depends on its being absent.
class DataModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The user's option names the definition file, so the workbook beside it is the one read.
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        // Must be stored before DataModuleCreate runs, which takes the place of the definition
        // file from this option.
        reg.WriteString("Pref", "RepoIniFileName", Ini());
        // A fixed starting language, so that the language step of the first test can be seen to
        // change it from E to D.
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
    }
    QString Ini() const { return dir.filePath("Talvex.ini"); }
    void Write(const QString& name, const QByteArray& text) const
    {
        // The file is closed when f goes out of scope, so the text is on disk once Write returns.
        // A failing ASSERT_TRUE leaves only this helper; the calling test goes on.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray Read(const QString& path) const
    {
        QFile f(path);
        // A missing file reads as empty, which lets callers compare contents before and after
        // without asking whether the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Tables(TADxConnectionKW& con) const
    {
        QStringList t;
        con.SchemaTableNameList(t);
        return t;
    }
    // Stores a definition only and does not touch the database file. The file may be missing
    // still, hold plain text or be a foreign database, whatever the calling test needs. A relative
    // name is meant from the folder of the definition file.
    QString NewSQLiteRepository(const QString& name, const QString& file)
    {
        TTalvexRepoSetting s;
        s.Name = name;
        s.ERPType = TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        s.RepoSQLiteDBFileName = file;
        TTalvexRepoSettingMgr mgr;
        // The sections already in the definition file are read before the new one is added. In an
        // empty file the new section becomes REPO_0.
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        // Filled in by SaveAsNewRepoSetting, so it can be read only after the save.
        return s.IniFileSectionName;
    }
    // Deletes itself with its contents when the fixture object goes, so no test finds files of
    // another one here.
    QTemporaryDir dir;
};

// One long scenario, because each step needs what the one before left behind: the stored
// definition leads to the file, the file to the tables, and the tables to the checks, the update
// and the drop. Moving a step means checking which repository is open and which ERP type is set at
// that point.
TEST_F(DataModule, StartsHeadlessCreatesOpensChecksUpdatesAndDrops)
{
    // An empty definition file counts as present, so the demo repositories are not laid out and
    // the first new section can be expected to be REPO_0.
    Write("Talvex.ini", "");
    TdmFrmTalvex dm(&Application());
    const bool poolAlive = ObjectPool_Talvex() != nullptr; // freed with the meta base of an earlier test
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.SkemaTalvex().Connected());
    // Whether the pool still exists depends on the tests that ran before in this process, so its
    // ownership is checked only when it was there at the start.
    if (poolAlive) {
        EXPECT_EQ(dm.SkemaTalvex().OwnedPoolsCount(), 1);
    }
    // Fatal, since all three globals are dereferenced from here on.
    ASSERT_TRUE(TalvexProgSetting && TalvexGlobalSetting && TalvexRepoSetting);
    EXPECT_EQ(TalvexGlobalSetting->Count(), ERPTypeCount);
    // No repository has been opened yet, so the current definition still holds its defaults:
    // unknown ERP type and client 800.
    EXPECT_EQ(TalvexRepoSetting->ERPType, TERPType::ERPTypeUnknown);
    EXPECT_EQ(TalvexRepoSetting->SourceSAPRFCClientNo, "800");
    EXPECT_EQ(RepoSettingIniFileName(), Ini());

    // Create through the manager on the repository connection.
    const QString section = NewSQLiteRepository("Test Repo", "repo/test.sqlite");
    EXPECT_EQ(section, "REPO_0");
    TTalvexRepoSettingMgr defs;
    // Reading the definition back through a second manager shows that it reached the file and was
    // not just kept in memory.
    defs.ReadRepoSettings();
    TTalvexRepoSetting& def = *defs.RepoSettings(0);
    // With true the database is to be created, including the missing folder "repo". This mode
    // refuses a file that already exists, as the test of bad repositories shows.
    def.OpenRepoDB(dm.dbRepo(), true);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("repo/test.sqlite")));
    auto mgr = dm.CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr);
    EXPECT_EQ(mgr->GetScriptFileName(TDBRepositoryMgrActionKW::dbrmaMaintain, 1),
              TalvexExeFolder() + "SQLScripts/TALVEX_SQLITE_VIEWS.SQL");
    // Runs on the connection that OpenRepoDB left open. It is closed right after, so that the next
    // step has to find the repository through its stored definition alone.
    mgr->ExecuteCreateSQL();
    dm.DBRepoClose();

    // Open by section name and by the repository's name, then check.
    QString err;
    ASSERT_TRUE(dm.DBRepoOpenByIniFileSectionName(section, err)) << err.toStdString();
    EXPECT_EQ(TalvexRepoSetting->Name, "Test Repo");
    const TDomainKW* viewTypes = dm.SkemaTalvex().Meta()->GetDomainByName("DD_ViewType");
    ASSERT_TRUE(viewTypes && viewTypes->ValueList());
    QStringList texts;
    for (const TDomainValueListItemKW* it : *viewTypes->ValueList())
        texts << it->DescText();
    // The texts of the business object types are replaced by the names the workbook gives for the
    // open repository's ERP type. SAP names three of them; the fourth and fifth keep their general
    // text.
    EXPECT_EQ(texts.join('|'), "Undefined|Database view|Maintenance View|Help View|Projection View|Business object "
                               "4|Business object 5");
    // Lookup lists keep the types of the repository's ERP type.
    QStringList values{"T", "P", "C", "0", "?"}, descs;
    // values is both input and output: entries that do not fit the ERP type are removed from it,
    // and descs receives the texts of those left, in the same order. Here "0" and "?" drop out.
    dm.SkemaTalvexFilterLookupItems("DD_TableType", values, descs);
    EXPECT_EQ(values, QStringList({"T", "P", "C"}));
    EXPECT_EQ(descs.join('|'), "Transparent table|SAP pool table|SAP cluster table");
    // "UK" drops out, and so does "B4", because SAP has only three named business objects.
    values = QStringList{"UK", "DB", "B1", "B2", "B3", "B4"};
    dm.SkemaTalvexFilterLookupItems("DD_ViewType", values, descs);
    EXPECT_EQ(values, QStringList({"DB", "B1", "B2", "B3"}));
    EXPECT_EQ(descs.join('|'), "Database view|Maintenance View|Help View|Projection View");
    // The repository was stored as "Test Repo"; the search by name ignores case.
    ASSERT_TRUE(dm.DBRepoOpenByRepoName("test repo", err)) << err.toStdString();
    QString info;
    // Starts as true so that the EXPECT_FALSE below proves that the call sets it.
    bool update = true;
    ASSERT_TRUE(dm.DBRepoCheckOpened(err, info, update)) << err.toStdString();
    EXPECT_FALSE(update);
    // A repository without languages is usable: the check returns true and puts the remark into
    // info, not into err.
    EXPECT_TRUE(info.startsWith("The Repository does not contain any Languages!"));
    // A SQLite repository set to UTF-8 passes the encoding check.
    EXPECT_TRUE(TalvexRepoSetting->RepoDBConnectCheck(err)) << err.toStdString();
    EXPECT_TRUE(TalvexRepoSetting->RepoDBCharEncodingCheck(err, dm.dbRepo())) << err.toStdString();
    // Extraction markers.
    const QDateTime start(QDate(2026, 12, 14), QTime(1, 2, 3));
    // Leaves a mark in the repository that an extraction is running. It counts as running until
    // the end information is written with the same start time, and the time comes back padded,
    // 1:2:3 as "01:02:03".
    TalvexRepoSetting->WriteExtractStartInfoToRepoDB(dm.dbRepo(), start);
    QString started;
    EXPECT_TRUE(TalvexRepoSetting->IsExtractRunningBasedOnInfoInRepoDB(dm.dbRepo(), started));
    EXPECT_EQ(started, "2026.12.14 01:02:03");
    TalvexRepoSetting->WriteExtractEndInfoToRepoDB(dm.dbRepo(), start, {});
    EXPECT_FALSE(TalvexRepoSetting->IsExtractRunningBasedOnInfoInRepoDB(dm.dbRepo(), started));
    EXPECT_TRUE(TalvexRepoSetting->RepoDBERPTypeCheck(err, dm.dbRepo()));
    // Changes only the definition in memory. The repository still carries SAP, so the two no
    // longer agree and the check has to fail, naming both types. The value is put back below
    // because the following steps need SAP again.
    TalvexRepoSetting->ERPType = TERPType::ERPTypeJDED;
    EXPECT_FALSE(TalvexRepoSetting->RepoDBERPTypeCheck(err, dm.dbRepo()));
    EXPECT_TRUE(err.startsWith("ERP-Type of the Repository Database is 'SAP'\r\nand does not fit to your setting of "
                               "'JD Edwards EnterpriseOne'"));
    TalvexRepoSetting->ERPType = TERPType::ERPTypeSAP;
    // Languages: the current one is kept when present, else the first one is taken.
    {
        TADxQueryKW q;
        q.SetConnection(&dm.dbRepo());
        // The only language in the repository is D while the current one is E, so the sync has to
        // switch. The message says "German" although SHORT_DESC is 'x', so the name does not come
        // from that column.
        q.SetSQLText("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('D', 'x')");
        q.ExecSQL();
    }
    TalvexRepoSetting->RepoDBSyncLanguages(info, dm.dbRepo());
    EXPECT_TRUE(info.contains("The first repository Language 'D - German'")) << info.toStdString();
    EXPECT_EQ(TalvexProgSetting->CurrentRepoLanguage_ID, "D");
    // Repository rows map ERP data types through the open repository's settings.
    {
        TDD_Domain dom;
        dom.SetDD_DATATYPE_ERP("CHAR");
        dom.SetDATA_LENGTH(10);
        dom.SetDATA_DECIMALS(0);
        // Works from the type, length and decimals set above, so it has to be called after all
        // three. CHAR is an ERP type and can be mapped only while the definition of an SAP
        // repository is current.
        dom.EvalDD_DataType();
        EXPECT_FALSE(dom.DD_DATATYPE_Obj()->IsNull());
    }

    // Update with a temporary upd_050001 script, after which this program's version is older.
    QTemporaryDir scripts;
    {
        // The name is in capitals here and partly in small letters in the AddUpdateSQLScripts
        // call, so the script must be found regardless of case. The block closes the file before
        // the update reads it.
        QFile f(scripts.filePath("UPD_050001_SQLITE.SQL"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("create table DD_UPDATED (X int);\n");
    }
    auto upd = dm.CreateAndInitRepMgr(nullptr);
    // Lets the manager look for scripts only in the temporary folder, apart from those the program
    // ships.
    upd->SQLScriptPath = scripts.path();
    // The maintenance step would need its own scripts, such as the views script named above, and
    // the temporary folder holds just the update script.
    upd->ExecuteMaintenanceAfterUpdate = false;
    // Has to match the number in the script name: 05.00.01 belongs to upd_050001. After the update
    // the repository carries this version.
    upd->SetDBVersionNeeded("05.00.01");
    upd->AddUpdateSQLScripts("upd_050001_SQLITE.sql");
    upd->ExecuteUpdateSQL();
    EXPECT_EQ(upd->GetDBVersionCurrent(), "05.00.01");
    EXPECT_TRUE(dm.dbRepo().SchemaTableExists("DD_UPDATED"));
    // The program itself expects 05.00.00 and the repository is now at 05.00.01. A newer
    // repository is refused with an error and must not be set back, which the version read
    // afterwards confirms.
    EXPECT_FALSE(dm.DBRepoCheckOpened(err, info, update));
    EXPECT_TRUE(err.contains("newer than the version '05.00.00'")) << err.toStdString();
    EXPECT_EQ(upd->GetDBVersionCurrent(), "05.00.01");

    // Drop.
    auto drop = dm.CreateAndInitRepMgr(nullptr);
    drop->ExecuteDropSQL();
    QStringList left;
    // Looks only for tables that belong to the repository proper. DD_UPDATED from the temporary
    // script is outside the filter, so the result does not depend on whether the drop removes it.
    for (const QString& t : Tables(dm.dbRepo()))
        if (t.startsWith("DD_SETTING") || t.startsWith("DD_TABLE") || t == "SCHEMABANKDBVERSION")
            left << t;
    EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
    dm.DBRepoClose();
}

// Each failure is checked for two things: the message it gives, and what has to stay as it was, be
// it a file, the tables or the current definition.
TEST_F(DataModule, BadRepositoriesAndSectionsChangeNothing)
{
    Write("Talvex.ini", "");
    TdmFrmTalvex dm(&Application());
    dm.DataModuleCreate();
    Write("notadb.sqlite", "this is just text, not a database");
    const QString text = NewSQLiteRepository("Text", "notadb.sqlite");
    QString err;
    EXPECT_FALSE(dm.DBRepoOpenByIniFileSectionName(text, err));
    EXPECT_TRUE(err.contains("cannot be opened as a repository")) << err.toStdString();
    EXPECT_EQ(Read(dir.filePath("notadb.sqlite")), "this is just text, not a database");
    // The attempt must not leave a half-open connection behind, since the next repository uses the
    // same one.
    EXPECT_FALSE(dm.dbRepo().Connected());

    // An empty database is no repository: the checks say so and create nothing in it.
    {
        // A connection of its own, gone at the end of the block, prepares the file. Table OTHER
        // makes it a genuine SQLite database that merely lacks the repository tables.
        TADxConnectionKW con("Plain");
        con.SetConnectionName("PLAINDB");
        con.SetDirectADOConnectionString("Provider=SQLite;Data Source=\"" + dir.filePath("plain.sqlite") + "\"");
        con.Open();
        TADxQueryKW q;
        q.SetConnection(&con);
        q.SetSQLText("create table OTHER (X int)");
        q.ExecSQL();
    }
    const QString plain = NewSQLiteRepository("Plain", "plain.sqlite");
    // Opening succeeds here, in contrast to the text file, because the file is a valid database.
    // Only DBRepoCheckOpened finds out that DD_TABLE is missing.
    ASSERT_TRUE(dm.DBRepoOpenByIniFileSectionName(plain, err)) << err.toStdString();
    QString info;
    bool update = false;
    EXPECT_FALSE(dm.DBRepoCheckOpened(err, info, update));
    EXPECT_TRUE(err.startsWith("Cannot open the Repository Table 'DD_TABLE'\r\nPlease recreate your Repository"));
    EXPECT_EQ(Tables(dm.dbRepo()), QStringList{"OTHER"});

    // A deleted section: false with the reading error, the current definition and connections as they were.
    EXPECT_FALSE(dm.DBRepoOpenByIniFileSectionName("REPO_7", err));
    EXPECT_TRUE(err.startsWith("Failed to read or write Repository setting / Section 'REPO_7'"));
    EXPECT_EQ(TalvexRepoSetting->IniFileSectionName, plain);
    EXPECT_FALSE(dm.dbRepo().Connected());
    EXPECT_FALSE(dm.DBRepoOpenByRepoName("Nobody", err));
    // Never stored in the definition file; OpenRepoDB and RepoDBConnectCheck work on the object's
    // own fields, here with an absolute path.
    TTalvexRepoSetting missing;
    missing.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    missing.RepoSQLiteDBFileName = dir.filePath("none.sqlite");
    EXPECT_EQ(MessageOf([&] { missing.OpenRepoDB(dm.dbRepo(), false); }),
              "Database with file name: '" + dir.filePath("none.sqlite") + "' does not exist!");
    // SQLite by default creates a missing file when it is opened, so the existence test has to
    // come before the connection is opened.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.sqlite")));
    EXPECT_FALSE(missing.RepoDBConnectCheck(err));
    missing.RepoSQLiteDBFileName = dir.filePath("plain.sqlite");
    // Asked to create, OpenRepoDB refuses an existing file, so that a database already there is
    // never overwritten.
    EXPECT_EQ(MessageOf([&] { missing.OpenRepoDB(dm.dbRepo(), true); }),
              "Database creation failed: file '" + dir.filePath("plain.sqlite") + "' does already exist!");
}

TEST_F(DataModule, AFreshMachineOpensTheShippedDemoRepository)
{
    // No definition file: the shipped one and its Demo repository are laid out for the user.
    TdmFrmTalvex dm(&Application());
    dm.DataModuleCreate();
    ASSERT_TRUE(QFileInfo::exists(Ini()));
    QString err;
    ASSERT_TRUE(dm.DBRepoOpenByRepoName("Demo", err)) << err.toStdString();
    // The stored name is relative, "Demo/TalvexDemo.sqlite", and is resolved from the folder of
    // the definition file.
    EXPECT_EQ(TalvexRepoSetting->RepoSQLiteDBFilePath(), dir.filePath("Demo/TalvexDemo.sqlite"));
    QString info;
    bool update = false;
    EXPECT_TRUE(dm.DBRepoCheckOpened(err, info, update)) << err.toStdString();
    // Nothing to remark: unlike the newly created repository in the first test, this one already
    // has languages.
    EXPECT_EQ(info, "");
    EXPECT_TRUE(TalvexRepoSetting->RepoDBConnectCheck(err)) << err.toStdString();
    // The text shows the database file as stored, not the resolved path. The two lines of the
    // description are joined by a semicolon, and an empty user still gets its label.
    EXPECT_EQ(TalvexRepoSetting->DefinitionAsText(),
              "ERP: SAP ERP (R/3 and ECC)\r\nDescription: The embedded SQLite repository that ships with the "
              "program.;It opens on a fresh machine with nothing configured.\r\nRepository - DB Type: " +
                  S_SQLServerTypeName(TSQLServerTypeKW::SQLServerSQLite) +
                  "\r\nRepository - DB File: Demo/TalvexDemo.sqlite\r\nSource - DB Type: " +
                  S_SQLServerTypeName(TSQLServerTypeKW::SQLServerSQLite) + "\r\nSource - DB Connect: SAPSAMPLE, User: ");
    // Its source is the sample SAP source beside the program, through the connection definition laid out
    // beside the definition file.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("SAPSAMPLE.udl")));
    // It names the sample from the program's folder, so that a copied program reads its own samples.
    EXPECT_EQ(DacReadUdlFile(dir.filePath("SAPSAMPLE.udl")), "Provider=SQLite;Data Source=Samples/SAPSample.db");
    // Passes only if the relative path in the connection definition is resolved from the program's
    // folder; the sample does not lie beside the .udl file.
    EXPECT_TRUE(TalvexRepoSetting->SourceDBConnectCheck(err)) << err.toStdString();
    // The PeopleSoft Demo repository beside it, with the sample PeopleSoft source.
    ASSERT_TRUE(dm.DBRepoOpenByRepoName("PeopleSoft Demo", err)) << err.toStdString();
    // The Demo repository was not closed first, so opening by name has to replace the open
    // repository as well as the current definition.
    EXPECT_EQ(TalvexRepoSetting->ERPType, TERPType::ERPTypePSoft);
    EXPECT_EQ(TalvexRepoSetting->RepoSQLiteDBFilePath(), dir.filePath("Demo/TalvexPSoftDemo.sqlite"));
    EXPECT_TRUE(dm.DBRepoCheckOpened(err, info, update)) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("PSOFTSAMPLE.udl")));
    EXPECT_TRUE(TalvexRepoSetting->SourceDBConnectCheck(err)) << err.toStdString();
    // The SAP BW Demo repository, with the sample SAP BW source.
    ASSERT_TRUE(dm.DBRepoOpenByRepoName("SAP BW Demo", err)) << err.toStdString();
    EXPECT_EQ(TalvexRepoSetting->ERPType, TERPType::ERPTypeSAPBW);
    EXPECT_EQ(TalvexRepoSetting->RepoSQLiteDBFilePath(), dir.filePath("Demo/TalvexSAPBWDemo.sqlite"));
    EXPECT_TRUE(dm.DBRepoCheckOpened(err, info, update)) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("SAPBWSAMPLE.udl")));
    EXPECT_TRUE(TalvexRepoSetting->SourceDBConnectCheck(err)) << err.toStdString();
    dm.DBRepoClose();
    // The JD Edwards Demo repository, with the sample JD Edwards source and its XML definition files.
    ASSERT_TRUE(dm.DBRepoOpenByRepoName("JD Edwards Demo", err)) << err.toStdString();
    EXPECT_EQ(TalvexRepoSetting->ERPType, TERPType::ERPTypeJDED);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("JDESAMPLE.udl")));
    EXPECT_TRUE(TalvexRepoSetting->SourceDBConnectCheck(err)) << err.toStdString();
    // A JD Edwards source has two parts, the database and a folder of XML files, and each has its
    // own check.
    EXPECT_TRUE(TalvexRepoSetting->SourceJDEXMLDirectoryCheck(err)) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(TalvexRepoSetting->SourceJDEXMLDirectoryPath()).filePath("Tables.xml")));
    dm.DBRepoClose();
    // The Siebel Demo repository, with the sample Siebel source and its Siebel repository.
    ASSERT_TRUE(dm.DBRepoOpenByRepoName("Siebel Demo", err)) << err.toStdString();
    EXPECT_EQ(TalvexRepoSetting->ERPType, TERPType::ERPTypeSiebel);
    EXPECT_EQ(TalvexRepoSetting->RepoSQLiteDBFilePath(), dir.filePath("Demo/TalvexSiebelDemo.sqlite"));
    EXPECT_EQ(TalvexRepoSetting->SourceSiebelRepositoryID(), "1-1");
    EXPECT_TRUE(dm.DBRepoCheckOpened(err, info, update)) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("SIEBELSAMPLE.udl")));
    EXPECT_TRUE(TalvexRepoSetting->SourceDBConnectCheck(err)) << err.toStdString();
    dm.DBRepoClose();
}

TEST_F(DataModule, StartUpFailuresCarryTheirMessage)
{
    // Has no talvex.mta in it, so a search that is limited to this folder must fail.
    QTemporaryDir empty;
    {
        TdmFrmTalvex dm(&Application());
        // Must be set before DataModuleCreate, which looks for the meta base as its first step.
        dm.MetaSearchPath = empty.path();
        EXPECT_TRUE(MessageOf([&] {
                        dm.DataModuleCreate();
                    }).startsWith("problems to connect to the meta information talvex.mta!\r\nError-Msg: "));
        // The meta base comes before the settings, so a failure there leaves no program settings
        // behind. The pointer must not keep a value from the data module of an earlier test
        // either.
        EXPECT_EQ(TalvexProgSetting, nullptr);
    }
    Write("TalvexSettings.xls", "damaged");
    // Uses the normal search path again, so start-up gets past the meta base and fails only at the
    // damaged workbook.
    TdmFrmTalvex dm(&Application());
    const QString msg = MessageOf([&] { dm.DataModuleCreate(); });
    EXPECT_TRUE(msg.startsWith("problems while starting up the application!\r\nError-Msg: Cannot open '" +
                               dir.filePath("TalvexSettings.xls") + "' / Error: not a readable workbook"))
        << msg.toStdString();
    // The repository definition is set up after the workbook, so it must still be null.
    EXPECT_EQ(TalvexRepoSetting, nullptr);
}

TEST(DataModuleHelp, StartParameterLines)
{
    // Needs neither the fixture nor DataModuleCreate: the help lines are available from a data
    // module that was never started.
    TdmFrmTalvex dm(&Application());
    QStringList lines;
    dm.ApplicationKWAddStartParamDescr(lines);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[3], "Example: Talvex.exe /Repository=\"ERP London\"");
    EXPECT_EQ(lines[7], "Example: Talvex.exe /UseAnyDACFileMonitor=c:\\temp\\Talvex.trc");
}

} // namespace

namespace {

TEST_F(DataModule, SourceConnectionOpensOnDemandAndIsChecked)
{
    Write("Talvex.ini", "");
    TdmFrmTalvex dm(&Application());
    dm.DataModuleCreate();
    // Definition names are looked up in this folder, so "SRC" below means SRC.udl here. The path
    // is passed with its closing slash.
    ADxConnectionPool().SetCurrentUDLPath(dir.path() + "/");
    {
        QFile source(dir.filePath("src.sqlite")); // an empty file is an empty database
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    }
    DacWriteUdlFile(dir.filePath("SRC.udl"), "Provider=SQLite;Data Source=\"" + dir.filePath("src.sqlite") + "\"");
    // A reference to the current definition, which DBSourceOpenChecked also works from, so each
    // change to s affects the next opening.
    TTalvexRepoSetting& s = *TalvexRepoSetting;
    s.SourceDBConnectionDefName = "SRC";
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    // A value that is easy to recognise: the error texts below are searched for it, since a
    // password must not appear in a message.
    s.SourcePassword = "topsecret";
    QString err;
    EXPECT_TRUE(s.SourceDBConnectCheck(err)) << err.toStdString();
    // The .udl file still names SQLite, so the server type and the connection definition now
    // contradict each other.
    s.SourceServerType = TSQLServerTypeKW::SQLServerOracle;
    EXPECT_FALSE(s.SourceDBConnectCheck(err));
    EXPECT_TRUE(err.startsWith("Invalid UDL connection definition for SQLServerType=")) << err.toStdString();
    EXPECT_FALSE(err.contains("topsecret"));
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;

    // With false an open connection is kept and only a missing one is opened; with true it is
    // always opened anew.
    dm.DBSourceOpenChecked(false);
    ASSERT_TRUE(dm.dbSource().Connected());
    EXPECT_EQ(dm.dbSource().ConnectionName(), "ERPSOURCE");
    auto exec = [&](const char* sql) {
        TADxQueryKW q;
        q.SetConnection(&dm.dbSource());
        q.SetSQLText(sql);
        q.ExecSQL();
    };
    // A temporary table serves as a mark of the session. The insert after the second call with
    // false succeeds only on the same connection, and after the call with true it must fail
    // because the table went with the old one.
    exec("create temp table SESSIONMARK (X int)"); // lives as long as this connection
    dm.DBSourceOpenChecked(false);
    EXPECT_NO_THROW(exec("insert into SESSIONMARK values (1)"));
    dm.DBSourceOpenChecked(true);
    EXPECT_ANY_THROW(exec("insert into SESSIONMARK values (1)"));
    // There is no NOTHERE.udl in the folder, so the forced opening fails before any database is
    // reached.
    s.SourceDBConnectionDefName = "NOTHERE";
    const QString msg = MessageOf([&] { dm.DBSourceOpenChecked(true); });
    EXPECT_TRUE(msg.startsWith("Database connection to the source failed to open\r\nDetails: ")) << msg.toStdString();
    EXPECT_FALSE(msg.contains("topsecret"));
    // A name of blanks only counts as empty and gets its own message, not the one for a definition
    // that cannot be found.
    s.SourceDBConnectionDefName = " ";
    EXPECT_FALSE(s.SourceDBConnectCheck(err));
    EXPECT_EQ(err, "Connection Definition is empty");
}

} // namespace

namespace {

// A SQLite source is read, never written: a missing file stays missing (a relative name beside the program too)
// and the connection check and the source opening name it; a file SQLite cannot open gives SQLite's reason; one
// that opens refuses writes and keeps its bytes.
TEST_F(DataModule, ASQLiteSourceIsOpenedReadOnlyAndNeverMade)
{
    Write("Talvex.ini", "");
    TdmFrmTalvex dm(&Application());
    dm.DataModuleCreate();
    ADxConnectionPool().SetCurrentUDLPath(dir.path() + "/");
    // Text without the SQLite file header, which makes SQLite itself report that the file is not a
    // database.
    Write("text.db", QByteArray(600, 'x'));
    {
        // A plain DacConnection does create a missing file, so it can be used to prepare the
        // source. The block ends before the checks, which closes the connection, and the statement
        // is destroyed before the connection it uses.
        DacConnection make;
        make.Open(DacConnectionDef::FromConnectionString("MAKE", "Provider=SQLite;Data Source=" + dir.filePath("src.db")));
        DacStatement create(&make);
        create.SetSQL("CREATE TABLE T (A INTEGER)");
        create.ExecSQL();
    }
    // The program's folder is shared, unlike the temporary one, so the process ID keeps test runs
    // going on at the same time out of each other's way.
    const QString besideProgram = QStringLiteral("NoSuchSource%1.db").arg(QCoreApplication::applicationPid());
    const struct
    {
        QString DataSource; // as the definition names it
        QString File;       // where the source is looked for
        QString Error;      // empty: the check passes
    } cases[] = {
        {besideProgram, TalvexExeFolder() + besideProgram, "does not exist"},
        {dir.filePath("missing.db"), dir.filePath("missing.db"), "does not exist"},
        {dir.filePath("text.db"), dir.filePath("text.db"), "cannot be opened: file is not a database"},
        {dir.filePath("src.db"), dir.filePath("src.db"), ""},
    };
    TTalvexRepoSetting& s = *TalvexRepoSetting;
    s.SourceDBConnectionDefName = "SRC";
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.DataSource.toStdString());
        // The same definition name is rewritten for every case, so both the check and the opening
        // have to read the file again each time.
        DacWriteUdlFile(dir.filePath("SRC.udl"), "Provider=SQLite;Data Source=" + c.DataSource);
        // State and contents are recorded before the first access, because the check alone could
        // already create or change the file.
        const bool existed = QFileInfo::exists(c.File);
        const QByteArray before = Read(c.File);
        // The check and the opening have to give the same sentence with the full path; the opening
        // only puts its own heading in front of it.
        const QString expected =
            c.Error.isEmpty() ? QString() : "The source database file '" + c.File + "' " + c.Error;
        QString err;
        EXPECT_EQ(s.SourceDBConnectCheck(err), c.Error.isEmpty());
        EXPECT_EQ(err, expected);
        const QString opening = MessageOf([&] { dm.DBSourceOpenChecked(true); });
        if (c.Error.isEmpty()) {
            ASSERT_TRUE(dm.dbSource().Connected());
            TADxQueryKW q;
            q.SetConnection(&dm.dbSource());
            q.SetSQLText("INSERT INTO T VALUES (1)");
            // Opening succeeds and only the write is refused, which shows that the connection
            // itself is read-only. The insert names a real table with a fitting column, so no
            // other error can come first.
            EXPECT_EQ(MessageOf([&] { q.ExecSQL(); }), "attempt to write a readonly database");
        } else {
            EXPECT_EQ(opening, "Database connection to the source failed to open\r\nDetails: " + expected);
        }
        // Closed before the comparison, so that anything written on closing would be noticed, and
        // so that the next case starts without a connection.
        dm.dbSource().Close();
        EXPECT_EQ(QFileInfo::exists(c.File), existed);
        EXPECT_EQ(Read(c.File), before);
        // If a missing file was created after all, it is removed again. This matters for the one
        // in the program's folder, which no temporary directory cleans up.
        if (!existed)
            QFile::remove(c.File);
    }
}

TEST_F(DataModule, TheFrameworksSettingsLiveWithTheProgramsSettings)
{
    // The database explorer and the other framework windows keep their settings through the project
    // registry object: with the data module it is the program's own key, no second vendor folder.
    TdmFrmTalvex module(&Application());
    // The constructor of the data module is enough to redirect the framework's settings;
    // DataModuleCreate is not called here.
    const auto reg = ApplicationSkema().CreateProjectRegistryObj(false);
    reg->WriteString("DBExplorer", "SQLScriptDir", "/tmp/scripts");
    // A second, separate access to the program's own key. Finding the value there proves that both
    // ways lead to the same place, which a read through reg could not show.
    TRegistryIniFile program(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey(), true);
    EXPECT_EQ(program.ReadString("DBExplorer", "SQLScriptDir", {}), "/tmp/scripts");
    EXPECT_EQ(ApplicationSkema().RegistrySubKey(), TTalvexProgSetting::OemVersionRegistryKey());
}

} // namespace
