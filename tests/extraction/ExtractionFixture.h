#pragma once
// What the extraction tests share: one data module for the process (as in the program, it attaches the
// repository's object pool to its meta base once) and a fixture that opens a new SQLite repository made
// from the scripts for each test, under one definition file.
#include "TestSupport.h"
#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "logging/kwLogTreeMsg.h"
#include "settings/Registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace talvex::test {

struct TProcessDataModule
{
    TApplicationSkemaKW App;
    QTemporaryDir Dir;
    std::unique_ptr<TdmFrmTalvex> Dm;
    int Repos = 0;
    TProcessDataModule()
    {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", Dir.filePath("Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
        QFile ini(Dir.filePath("Talvex.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("no definition file");
        ini.close();
        Dm = std::make_unique<TdmFrmTalvex>(&App);
        Dm->DataModuleCreate();
    }
};

inline std::unique_ptr<TProcessDataModule> gProcessDataModule;

inline TProcessDataModule& ProcessDataModule()
{
    if (!gProcessDataModule)
        gProcessDataModule = std::make_unique<TProcessDataModule>();
    return *gProcessDataModule;
}

// The data module goes while the Qt application still exists.
class DataModuleEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gProcessDataModule.reset(); }
};
inline const ::testing::Environment* const gDataModuleEnvironment =
    ::testing::AddGlobalTestEnvironment(new DataModuleEnvironment);

inline void SetAttr(TEntityObjKW& AObj, const char* AName, const QVariant& AValue)
{
    AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(AName))->SetAsVariant(AValue);
}

inline void ExecSQL(TADxConnectionKW& con, const QString& sql)
{
    TADxQueryKW q;
    q.SetConnection(&con);
    q.SetSQLText(sql);
    q.ExecSQL();
}

// Every row of a statement on the repository, its columns joined by "|".
inline QStringList RepoRows(TADxConnectionKW& ACon, const QString& ASql)
{
    TADxQueryKW q;
    q.SetConnection(&ACon);
    q.SetSQLText(ASql);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) {
        QStringList cols;
        for (int i = 0; i < q.Fields().Count(); ++i)
            cols << q.Fields()[i].AsString();
        out << cols.join(u'|');
    }
    return out;
}

// Every repository table but the settings (which hold times): a heading with the columns and the row
// count, then each row as its columns' SQL literals (so that 1 and '1' differ), line breaks inside texts
// written as \r and \n, sorted as text within the table.
inline QStringList RepositoryDump(TADxConnectionKW& ACon)
{
    QStringList out;
    const QStringList tables =
        RepoRows(ACon, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'DD\\_%' "
                                      "ESCAPE '\\' AND name<>'DD_SETTING' ORDER BY name"));
    for (const QString& t : tables) {
        const QStringList cols =
            RepoRows(ACon, QStringLiteral("SELECT name FROM pragma_table_info('") + t + QStringLiteral("') ORDER BY cid"));
        QStringList quoted;
        for (const QString& c : cols)
            quoted << QStringLiteral("quote(") + c + u')';
        const QStringList rows = RepoRows(ACon, QStringLiteral("SELECT ") + quoted.join(QStringLiteral("||char(9)||")) +
                                                    QStringLiteral(" FROM ") + t);
        out << QStringLiteral("## ") + t + u' ' + cols.join(u',') + QStringLiteral(" rows: ") +
                   QString::number(rows.size());
        QStringList lines;
        for (QString r : rows)
            lines << r.replace(u'\\', QStringLiteral("\\\\"))
                         .replace(u'\r', QStringLiteral("\\r"))
                         .replace(u'\n', QStringLiteral("\\n"));
        lines.sort();
        out << lines;
    }
    return out;
}

// Every repository table row by row in rowid order, each row with its rowid, then the schema: what the
// extraction writes and in which order, and the indexes it leaves.
inline QStringList RowidDump(TADxConnectionKW& ACon)
{
    QStringList out;
    for (const QString& t : RepoRows(ACon, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name "
                                                          "LIKE 'DD\\_%' ESCAPE '\\' AND name<>'DD_SETTING' ORDER BY name"))) {
        QStringList quoted{QStringLiteral("rowid")};
        for (const QString& c : RepoRows(ACon, QStringLiteral("SELECT name FROM pragma_table_info('") + t +
                                                   QStringLiteral("') ORDER BY cid")))
            quoted << QStringLiteral("quote(") + c + u')';
        const QStringList rows = RepoRows(ACon, QStringLiteral("SELECT ") + quoted.join(QStringLiteral("||char(9)||")) +
                                                    QStringLiteral(" FROM ") + t + QStringLiteral(" ORDER BY rowid"));
        out << QStringLiteral("## ") + t + QStringLiteral(" rows: ") + QString::number(rows.size());
        out << rows;
    }
    out << RepoRows(ACon, QStringLiteral("SELECT type || ' ' || name || ': ' || IFNULL(sql, '') FROM sqlite_master "
                                         "ORDER BY type, name"));
    return out;
}

// Compares a repository dump with the golden file AFile line by line and reports the first rows that
// differ, each with the table it belongs to; with TALVEX_WRITE_GOLDEN set the file is written instead.
inline void ExpectRepositoryDumpAsGolden(const QStringList& ADump, const QString& AFile)
{
    if (qEnvironmentVariableIsSet("TALVEX_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(AFile).path());
        QFile f(AFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((ADump.join(u'\n') + u'\n').toUtf8());
        return;
    }
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << AFile.toStdString();
    QStringList golden = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!golden.isEmpty() && golden.back().isEmpty())
        golden.removeLast();
    EXPECT_GT(golden.size(), 500) << "the golden dump holds a whole repository";
    QStringList report;
    QString goldenTable, dumpTable;
    qsizetype g = 0, d = 0;
    // Both dumps are sorted within each table: walk them together, as a merge, so that one missing row
    // shows as one difference and not as a shift of everything after it.
    while ((g < golden.size() || d < ADump.size()) && report.size() < 20) {
        const QString* gl = g < golden.size() ? &golden.at(g) : nullptr;
        const QString* dl = d < ADump.size() ? &ADump.at(d) : nullptr;
        if (gl && gl->startsWith(QStringLiteral("## ")) && dl && dl->startsWith(QStringLiteral("## "))) {
            if (*gl != *dl)
                report << QStringLiteral("table heading: golden ") + *gl + QStringLiteral(" / now ") + *dl;
            goldenTable = *gl;
            dumpTable = *dl;
            ++g;
            ++d;
            continue;
        }
        const bool gRow = gl && !gl->startsWith(QStringLiteral("## "));
        const bool dRow = dl && !dl->startsWith(QStringLiteral("## "));
        if (gRow && dRow && *gl == *dl) {
            ++g;
            ++d;
        } else if (gRow && (!dRow || *gl < *dl)) {
            report << QStringLiteral("only in golden (") + goldenTable.section(u' ', 1, 1) + QStringLiteral("): ") + *gl;
            ++g;
        } else if (dRow) {
            report << QStringLiteral("only now (") + dumpTable.section(u' ', 1, 1) + QStringLiteral("): ") + *dl;
            ++d;
        } else {
            // A table on one side only.
            report << QStringLiteral("table list differs at: golden ") + (gl ? *gl : QStringLiteral("<end>")) +
                          QStringLiteral(" / now ") + (dl ? *dl : QStringLiteral("<end>"));
            break;
        }
    }
    EXPECT_TRUE(report.isEmpty()) << report.join(u'\n').toStdString();
}

// The single entries of a run's log of at least the given result: title, " :: " and the message lines.
template <class TExtractor> QStringList LogEntries(const TExtractor& AExtractor, TLogTreeMessageResultKW AAtLeast)
{
    QStringList out;
    const TLogTreeMessageListKW& log = AExtractor.LogTreeMessageList();
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
        const TLogTreeMessageKW* m = log.LogTreeMessages(i);
        if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() >= AAtLeast)
            out << m->LogTitle() + QStringLiteral(" :: ") + m->LogMessage().join(QStringLiteral(" | "));
    }
    return out;
}

// An extractor of an ERP that takes exactly one language: a choice of one passes the check and becomes the
// default, a choice of two fails it with the reason naming the ERP (AERPType).
template <class TExtractor> void ExpectExactlyOneLanguage(TERPType AERPType)
{
    QString err;
    TExtractor one;
    one.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("D;"));
    EXPECT_TRUE(one.DoExtractLanguagesCheck(err)) << err.toStdString();
    EXPECT_EQ(one.ExtractLanguages().DefaultLanguage()->LanguageIDRepo, "D");
    TExtractor two;
    two.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    EXPECT_FALSE(two.DoExtractLanguagesCheck(err));
    EXPECT_EQ(err, ERPTypeAsDispStringLong(AERPType) +
                       " supports exactly one language, please check your extraction wizard language options");
}

// The test whose repository definitions the definition file holds (see CreateSQLiteRepository).
inline std::string gDefinitionsOfTest;

// Adds the definition ASetting (name, ERP type and source filled by the caller) for a new SQLite repository
// file AFile to the definition file and creates its tables; the repository is left closed.
// The definitions of earlier tests go first (their repositories went with their folders), so that the file,
// read and written for every new repository, does not grow with the program. The scripts make the program's
// first repository; the later ones are copies of it as it was then, as the scripts take most of a small
// test's time (what they make does not depend on the definition).
inline void CreateSQLiteRepository(TdmFrmTalvex& ADm, TTalvexRepoSetting& ASetting, const QString& AFile)
{
    ASetting.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    ASetting.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    ASetting.RepoSQLiteDBFileName = AFile;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string testName = test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string();
    const QString empty = ProcessDataModule().Dir.filePath(QStringLiteral("empty.sqlite"));
    const bool copied = QFile::exists(empty) && QFile::copy(empty, AFile);
    {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        if (testName != gDefinitionsOfTest) {
            while (mgr.ReposCount() > 0)
                mgr.DeleteRepoSettingByIniFileSectionName(mgr.RepoSettings(0)->IniFileSectionName);
            gDefinitionsOfTest = testName;
        }
        mgr.SaveAsNewRepoSetting(ASetting);
        mgr.ReadRepoSettings();
        if (!copied)
            mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(ASetting.IniFileSectionName))
                ->OpenRepoDB(ADm.dbRepo(), true);
    }
    if (!copied) {
        ADm.CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
        ADm.DBRepoClose();
        // Whole or not at all, should the test be killed meanwhile.
        QFile::remove(empty + QStringLiteral(".part"));
        if (QFile::copy(AFile, empty + QStringLiteral(".part")))
            QFile::rename(empty + QStringLiteral(".part"), empty);
    }
}

// The simulated SAP system's side of an RFC test: one user (client 800, "RFCUSER" with APassword) written to
// AUsersFile, and the system serving ASource. The caller points the binding at the simulated library.
inline bool ServeSimulatedSAPSystem(const QString& AUsersFile, const QString& APassword, const QString& ASource)
{
    QFile users(AUsersFile);
    if (!users.open(QIODevice::WriteOnly))
        return false;
    users.write("800\tRFCUSER\t" + QCryptographicHash::hash(APassword.toUtf8(), QCryptographicHash::Sha256).toHex() +
                "\n");
    users.close();
    qputenv("TALVEX_RFCSIM_USERS", AUsersFile.toLocal8Bit());
    qputenv("TALVEX_RFCSIM_SOURCE", ASource.toLocal8Bit());
    return true;
}

// The logon values of a definition that reaches the simulated system of ServeSimulatedSAPSystem through RFC
// with the function AFuncName, its load files going to AExtractPath.
inline void SetSimulatedSAPLogon(TTalvexRepoSetting& ASetting, const QString& APassword, const QString& AFuncName,
                                 const QString& AExtractPath)
{
    ASetting.SourceSAPViaRFC = true;
    ASetting.SourceSAPRFCApplServer = QStringLiteral("simhost");
    ASetting.SourceSAPRFCSystemNo = QStringLiteral("00");
    ASetting.SourceSAPRFCClientNo = QStringLiteral("800");
    ASetting.SourceSAPRFCUserName = QStringLiteral("RFCUSER");
    ASetting.SourceSAPRFCPassword = APassword;
    ASetting.SourceSAPRFCLanguage = QStringLiteral("E");
    ASetting.SourceSAPRFCFuncName = AFuncName;
    ASetting.SourceSAPRFCGUIVersion = TSAPGUIVersion::SAPGUI_4_x;
    ASetting.SourceSAPRFCExtractPath = AExtractPath;
}

// Opens the repository of a definition as the current one; a failure fails the test with the reason.
inline void OpenRepository(TdmFrmTalvex& ADm, const QString& ASection)
{
    QString err;
    ASSERT_TRUE(ADm.DBRepoOpenByIniFileSectionName(ASection, err)) << err.toStdString();
}

// A run killed part-way: ABody runs in a child process (a fork of the test) and calls its argument at the
// moment to kill it with SIGKILL, so that none of the run's own clean-up (destructors, rollbacks, the error
// path) happens and the files stay as a crash leaves them. The test waits for the child; whoever reads the
// repository afterwards should open it anew. Answers whether the child died of SIGKILL (not where the body
// ended without calling its argument).
inline bool KilledInChild(const std::function<void(const std::function<void()>& AKill)>& ABody)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        try {
            ABody([] { ::kill(::getpid(), SIGKILL); });
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A test with a new, empty SQLite repository of its own, open as the current repository.
class RepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TProcessDataModule& pdm = ProcessDataModule();
        dm = pdm.Dm.get();
        repoNo = ++pdm.Repos;
        section = NewRepository(QStringLiteral("Extract Repo %1").arg(repoNo), dir.filePath("repo.sqlite"));
        OpenRepository(*dm, section);
    }
    void TearDown() override
    {
        dm->DBRepoClose();
        dm->dbSource().Close();
    }
    // Adds a definition for a new SQLite repository file of the ERP type, creates its tables and leaves it
    // closed; the answer is the definition's section name.
    QString NewRepository(const QString& AName, const QString& AFile, TERPType AERPType = TERPType::ERPTypeSAP)
    {
        TTalvexRepoSetting s;
        s.Name = AName;
        s.ERPType = AERPType;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = "SRC";
        s.SourceSAPViaRFC = false;
        CreateSQLiteRepository(*dm, s, AFile);
        return s.IniFileSectionName;
    }
    // The first column of every row, joined by ",".
    QString Rows(const QString& sql) const
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
        return out.join(u',');
    }

    QTemporaryDir dir;
    TdmFrmTalvex* dm = nullptr;
    QString section;
    int repoNo = 0;
};

// A test that extracts from its own copy of a sample source ("src.sqlite" in the test's folder) into a new
// SQLite repository of an ERP type, the source reached through a connection definition of the test.
class SampleSourceTest : public ::testing::Test
{
protected:
    // Call from SetUp: a new repository named AName and a number, of the type, open as the current one, and
    // the source. AMore fills in the ERP's own source values of each definition the test makes.
    void SetUpSample(TERPType AERPType, const QString& AName, const QString& ASampleDb, const QString& ASourceDef,
                     std::function<void(TTalvexRepoSetting&)> AMore = {})
    {
        ASSERT_TRUE(dir.isValid());
        dm = ProcessDataModule().Dm.get();
        sample = ASampleDb;
        erpType = AERPType;
        repoName = AName;
        sourceDef = ASourceDef;
        more = std::move(AMore);
        FreshSource();
        NewRepository(dir.filePath("repo.sqlite"));
    }
    // A new repository AFile of the test's source, named AName, open as the current one; its section name.
    QString NewRepository(const QString& AName, const QString& AFile)
    {
        TTalvexRepoSetting s;
        s.Name = AName;
        s.ERPType = erpType;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = sourceDef;
        if (more)
            more(s);
        CreateSQLiteRepository(*dm, s, AFile);
        OpenRepository(*dm, s.IniFileSectionName);
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
        DacWriteUdlFile(dir.filePath(sourceDef + QStringLiteral(".udl")), SourceConnectionString());
        return s.IniFileSectionName;
    }
    // The same under the fixture's name and the next number.
    QString NewRepository(const QString& AFile)
    {
        return NewRepository(repoName + QStringLiteral(" %1").arg(++ProcessDataModule().Repos), AFile);
    }
    void TearDown() override
    {
        ADxConnectionPool().SetCurrentUDLPath({});
        dm->DBRepoClose();
        dm->dbSource().Close();
    }
    // The source as the sample has it again.
    void FreshSource()
    {
        dm->dbSource().Close();
        QFile::remove(dir.filePath("src.sqlite"));
        ASSERT_TRUE(QFile::copy(sample, dir.filePath("src.sqlite")));
        QFile(dir.filePath("src.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QString SourceConnectionString() const { return "Provider=SQLite;Data Source=" + dir.filePath("src.sqlite"); }
    // Every row of a statement on the source, its columns joined by "|".
    QStringList SourceRows(const QString& sql) const
    {
        TADxConnectionKW con("SrcRead");
        con.SetConnectionName("SAMPLESRCREAD");
        con.SetDirectADOConnectionString(SourceConnectionString());
        con.Open();
        return RepoRows(con, sql);
    }
    // Runs the statements (separated by ";") on the source.
    void ExecSource(const QString& sql) const
    {
        TADxConnectionKW con("SrcEdit");
        con.SetConnectionName("SAMPLESRCEDIT");
        con.SetDirectADOConnectionString(SourceConnectionString());
        con.Open();
        for (const QString& statement : sql.split(u';', Qt::SkipEmptyParts))
            ExecSQL(con, statement);
    }
    QStringList Rows(const QString& sql) const { return RepoRows(dm->dbRepo(), sql); }
    QString One(const QString& sql) const { return Rows(sql).join(u','); }
    // The rows of the tables ATables: for each a line with its name and row count, then its rows sorted.
    QStringList TablesDump(const QStringList& ATables) const
    {
        QStringList out;
        for (const QString& t : ATables) {
            QStringList rows = Rows(QStringLiteral("SELECT * FROM ") + t);
            rows.sort();
            out << t + QStringLiteral(": ") + QString::number(rows.size());
            out << rows;
        }
        return out;
    }

    QTemporaryDir dir;
    TdmFrmTalvex* dm = nullptr;
    QString sample;

private:
    TERPType erpType = TERPType::ERPTypeSAP;
    QString repoName, sourceDef;
    std::function<void(TTalvexRepoSetting&)> more;
};

} // namespace talvex::test
