// Repositories on a real Firebird server (the InterBase kind), started by ctest for this executable: the
// wizard creates the database and the repository and tests the connection, the database manager's
// actions run on it, the sample SAP source is extracted into it and the browser reads it, the JD Edwards
// sample gives the rows it gives an embedded repository, a repository
// export from SQLite is imported into it and back with equal rows, two connections work on it at once,
// and wrong input (login, address, a database that is no repository, a newer schema) is refused with the
// program's texts, leaving the server as it was.
#include "BrowserFixture.h"
#include "FirebirdServer.h"

#include "ExtractBase.h"
#include "ExtractBaseGenericSteps.h"
#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacFirebird.h"
#include "dac/DacSavepoint.h"
#include "dac/DacStatement.h"
#include "details/BrowseHooks.h"
#include "details/fTableDetail.h"
#include "database/TalvexRepoRecreate.h"
#include "database/kwDBRepositoryMgr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"
#include "overview/fSelect.h"
#include "overview/fSelectLists.h"
#include "repository/RepositoryImpExp.h"
#include "jde/ExtractJDED.h"
#include "relations/ExtractGenRelats.h"
#include "repository/fRepositoryWizard.h"
#include "sap/ExtractSAP.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <future>
#include <chrono>
#include <QTreeWidget>

namespace {

using namespace talvex::test;
using R = TLogTreeMessageResultKW;

QString Errors(const TLogTreeMessageListKW& ALog) { return talvex::test::LogErrors(ALog); }
using talvex::test::ListColumn;

class FirebirdRepository : public BrowserFixture
{
protected:
    void SetUp() override
    {
        if (!Firebird().Available())
            GTEST_SKIP() << Firebird().Missing.toStdString();
        BrowserFixture::SetUp();
        qputenv("TEMP", QFile::encodeName(dir.path()));
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
        // The sample SAP source, through a connection definition beside the definition file.
        source = dir.filePath(QStringLiteral("sap.sqlite"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), source));
        QFile(source).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        DacWriteUdlFile(dir.filePath(QStringLiteral("SAPSRC.udl")), QStringLiteral("Provider=SQLite;Data Source=") + source);
        RegisterExtractSAPClasses();
    }
    void TearDown() override
    {
        if (!Firebird().Available())
            return;
        dm->DBRepoClose();
        dm->dbSource().Close();
        ADxConnectionPool().SetCurrentUDLPath({});
        qunsetenv("TEMP");
        BrowserFixture::TearDown();
    }

    // A connection definition of a new Firebird database (no login in the file; the setting holds it).
    QString NewDefinition(const QString& AName, const QString& ADatabase)
    {
        DacWriteUdlFile(dir.filePath(AName + QStringLiteral(".udl")), QStringLiteral("Provider=Firebird;Data Source=") + ADatabase);
        return AName;
    }
    // A repository of the sample SAP source, or of the JD Edwards sample after UseJDESample.
    void Fill(TTalvexRepoSetting& s, const QString& AName, const QString& ADefinition) const
    {
        s.Name = AName;
        s.ERPType = jde ? TERPType::ERPTypeJDED : TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerInterBase;
        // Firebird counts text lengths in characters, which the program's check calls "ANSI".
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_ANSI;
        s.RepoDBConnectionDefName = ADefinition;
        s.RepoUserName = Firebird().User;
        s.RepoPassword = Firebird().Password;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = jde ? QStringLiteral("JDESRC") : QStringLiteral("SAPSRC");
        s.SourceSAPViaRFC = false;
        if (jde)
            s.SourceJDEXMLDirectory = dir.filePath(QStringLiteral("jdexml"));
    }
    // The repositories made from here on extract a copy of the JD Edwards sample: its source and XML files.
    void UseJDESample()
    {
        const QDir sample(QStringLiteral(TALVEX_JDE_SAMPLE_DIR));
        const QString db = dir.filePath(QStringLiteral("jde.sqlite"));
        ASSERT_TRUE(QFile::copy(sample.filePath(QStringLiteral("JDESample.db")), db));
        QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("jdexml")));
        for (const char* f : {"Tables.xml", "Views.xml", "SysCodes.xml"})
            ASSERT_TRUE(QFile::copy(sample.filePath(QLatin1String(f)), dir.filePath(QStringLiteral("jdexml/") + QLatin1String(f))));
        DacWriteUdlFile(dir.filePath(QStringLiteral("JDESRC.udl")), QStringLiteral("Provider=SQLite;Data Source=") + db);
        RegisterExtractJDEDClasses();
        RegisterRelationshipGenerationSteps();
        jde = true;
    }
    static QString Save(TTalvexRepoSetting& s)
    {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        return s.IniFileSectionName;
    }
    // A new Firebird repository: the database and the repository's tables and views, left closed.
    QString NewFirebirdRepository(const QString& AName)
    {
        TTalvexRepoSetting s;
        Fill(s, AName, NewDefinition(AName.toUpper(), Firebird().NewDatabase(AName)));
        QString err;
        EXPECT_TRUE(s.RepoDBCreateServerDatabase(err)) << err.toStdString();
        Save(s);
        s.OpenRepoDB(dm->dbRepo(), false);
        auto mgr = dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerInterBase, nullptr);
        mgr->ExecuteCreateSQL();
        EXPECT_LT(mgr->LogTreeMessageList().HighestLogResult(), R::ltrError) << Errors(mgr->LogTreeMessageList()).toStdString();
        dm->DBRepoClose();
        return s.IniFileSectionName;
    }
    QString NewSQLiteRepository(const QString& AName)
    {
        TTalvexRepoSetting s;
        Fill(s, AName, {});
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        s.RepoSQLiteDBFileName = dir.filePath(AName + QStringLiteral(".sqlite"));
        Save(s);
        s.OpenRepoDB(dm->dbRepo(), true);
        dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
        dm->DBRepoClose();
        return s.IniFileSectionName;
    }
    // Opens the repository and checks it as the Repository Manager's Open does; the check's text, or empty.
    QString OpenAndCheck(const QString& ASection)
    {
        dm->DBRepoClose();
        QString err, info;
        bool updateNeeded = false;
        if (!dm->DBRepoOpenByIniFileSectionName(ASection, err) || !dm->DBRepoCheckOpened(err, info, updateNeeded))
            return err.isEmpty() ? QStringLiteral("?") : err;
        return {};
    }
    void Open(const QString& ASection)
    {
        const QString err = OpenAndCheck(ASection);
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    }
    QString OpenError(const QString& ASection)
    {
        const QString err = OpenAndCheck(ASection);
        EXPECT_FALSE(err.isEmpty());
        return err;
    }
    // The first line in which two contents differ, for the failure message.
    static std::string FirstDifference(const QStringList& A, const QStringList& B)
    {
        for (qsizetype i = 0; i < std::max(A.size(), B.size()); ++i)
            if (A.value(i) != B.value(i))
                return QStringLiteral("line %1:\n  %2\n  %3").arg(i).arg(A.value(i), B.value(i)).toStdString();
        return "equal";
    }
    static QStringList Column(TADxConnectionKW& ACon, const QString& ASQL)
    {
        TADxQueryKW q;
        q.SetConnection(&ACon);
        q.SetSQLText(ASQL);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
        return out;
    }
    QStringList Column(const QString& ASQL) const { return Column(dm->dbRepo(), ASQL); }
    static void Exec(TADxConnectionKW& ACon, const QString& ASQL)
    {
        TADxQueryKW q;
        q.SetConnection(&ACon);
        q.SetSQLText(ASQL);
        q.ExecSQL();
    }
    // "TABLE=rows" of every table the repository export carries.
    static QStringList Counts(TADxConnectionKW& ACon)
    {
        QStringList out;
        for (const QString& t : TExtractorRepositoryImpExp::RepositoryTableOrder())
            out << t + u'=' + Column(ACon, QStringLiteral("SELECT COUNT(*) FROM ") + t).value(0);
        return out;
    }
    QStringList Counts() const { return Counts(dm->dbRepo()); }
    // Every row of every table as text, sorted (settings hold times and stay out).
    static QStringList Content(TADxConnectionKW& ACon)
    {
        QStringList out;
        for (const QString& t : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
            if (t == QLatin1String("DD_SETTING"))
                continue;
            TADxQueryKW q;
            q.SetConnection(&ACon);
            q.SetSQLText(QStringLiteral("SELECT * FROM ") + t);
            q.Open();
            QStringList rows;
            for (; !q.Eof(); q.Next()) {
                QStringList row;
                for (int i = 0; i < q.Fields().Count(); ++i)
                    row << q.Fields()[i].AsString();
                rows << t + u':' + row.join(u'|');
            }
            rows.sort();
            out << rows;
        }
        return out;
    }
    bool Extract(TExtractorBase& e)
    {
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        const bool ok = e.RunTest() && e.RunExtract();
        EXPECT_TRUE(ok) << Errors(e.LogTreeMessageList()).toStdString();
        return ok;
    }
    bool Extract()
    {
        std::unique_ptr<TExtractorBase> e = ExtractorClassForERPType(TERPType::ERPTypeSAP)();
        return Extract(*e);
    }
    // The JD Edwards extraction in its one language, every step of its list as it stands; AWarnings receives the
    // titles of the log's warnings.
    bool ExtractJDE(QStringList* AWarnings = nullptr)
    {
        TExtractorJDED e;
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err) && e.ExtractLanguagesCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        const bool ok = e.RunTest() && e.RunExtract();
        EXPECT_TRUE(ok) << Errors(e.LogTreeMessageList()).toStdString();
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; AWarnings && i < log.LogTreeMessagesCount(); ++i)
            if (log.LogTreeMessages(i)->LogResult() == R::ltrWarning)
                *AWarnings << log.LogTreeMessages(i)->LogTitle();
        return ok;
    }
    void Transfer(const QString& AFromSection, const QString& AToSection, const QString& AArchive)
    {
        Open(AFromSection);
        {
            TExtractorRepositoryExport e;
            e.SetFileName(AArchive);
            ASSERT_TRUE(e.RunTest() && e.RunExtract()) << Errors(e.LogTreeMessageList()).toStdString();
        }
        Open(AToSection);
        TExtractorRepositoryImport e;
        e.SetFileName(AArchive);
        // The rows as they travelled: the reorganisation after the import would choose again among equal
        // candidates (a field's parent among relationships of the same position), in the server's order.
        e.ExtractorSteps().GetStepByClass<TExtractorStep_ReorgAfterRepoImport>()->SetSelected(false);
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e.RunTest() && e.RunExtract()) << Errors(e.LogTreeMessageList()).toStdString();
    }

    QString source;
    bool jde = false;
};

TEST_F(FirebirdRepository, TheWizardCreatesTheDatabaseAndRepositoryAndTestsTheConnection)
{
    const QString database = Firebird().NewDatabase(QStringLiteral("Wizard"));
    NewDefinition(QStringLiteral("FBWIZARD"), database);
    TTalvexRepoSetting s;
    TfrmRepositoryWizard w;
    w.Init(s, TRepositoryWizardMode::repoWiz_New);
    const int interbase = w.rgRepoDBType->Items().indexOf(QStringLiteral("InterBase"));
    ASSERT_GE(interbase, 0);
    w.rgRepoDBType->SetItemIndex(interbase);
    w.cbRepoDBConnectionDefName->setCurrentIndex(w.cbRepoDBConnectionDefName->findText(QStringLiteral("FBWIZARD")));
    ASSERT_EQ(w.cbRepoDBConnectionDefName->currentText(), QStringLiteral("FBWIZARD"));
    w.edRepoDBUserName->setText(Firebird().User);
    w.edRepoDBPassword->setText(Firebird().Password);
    w.cbRepoDBCharEncoding->setCurrentText(QStringLiteral("ANSI"));
    EXPECT_FALSE(w.butRepoDBServerCreateDB->isHidden());

    ScriptedMessageBoxes boxes;
    for (int i = 0; i < 3; ++i)
        boxes.Answer(ScriptedMessageBoxes::Enter);
    w.butRepoDBServerCreateDB->click();
    w.btnRepoDBConnectTest->click();
    // A second Create Database finds the database there and changes nothing.
    const qint64 size = QFileInfo(FirebirdServer::FileOf(database)).size();
    w.butRepoDBServerCreateDB->click();
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].Text,
              "Database and " + TTalvexProgSetting::OemVersionExecuteName() + " Repository successfully created");
    EXPECT_EQ(boxes.Shown()[1].Text, QStringLiteral("Connection successful"));
    EXPECT_TRUE(boxes.Shown()[2].Text.startsWith(QStringLiteral("Database creation failed!\r\nReason: "))) << boxes.Shown()[2].Text.toStdString();
    EXPECT_EQ(QFileInfo(FirebirdServer::FileOf(database)).size(), size);

    // The repository opens with every table and view of the meta model, at the version the program needs.
    TTalvexRepoSetting saved;
    Fill(saved, QStringLiteral("Wizard"), QStringLiteral("FBWIZARD"));
    Open(Save(saved));
    QStringList tables, views;
    dm->dbRepo().SchemaTableNameList(tables);
    dm->dbRepo().SchemaViewNameList(views);
    EXPECT_EQ(tables.filter(QRegularExpression(QStringLiteral("^DD_"))).size(), 34) << tables.join(u',').toStdString();
    EXPECT_EQ(views.filter(QRegularExpression(QStringLiteral("^V_DD_"))).size(), 20) << views.join(u',').toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT DBVERSION FROM SCHEMABANKDBVERSION")), QStringList{"05.00.00"});
}

TEST_F(FirebirdRepository, TheDatabaseManagersActionsRunOnTheServer)
{
    Open(NewFirebirdRepository(QStringLiteral("Manager")));
    auto mgr = dm->CreateAndInitRepMgr(nullptr);
    const auto clean = [&](const char* AAction) {
        EXPECT_LT(mgr->LogTreeMessageList().HighestLogResult(), R::ltrError)
            << AAction << ": " << Errors(mgr->LogTreeMessageList()).toStdString();
        mgr->LogTreeMessageList().Clear();
    };
    mgr->ExecuteMaintenanceSQL();
    clean("maintenance");
    EXPECT_FALSE(mgr->IsDBUpdateNeeded());
    mgr->ExecuteUpdateSQL();
    clean("update");
    mgr->ExecuteRecreateIndexes();
    clean("recreate indexes");
    EXPECT_TRUE(dm->dbRepo().SchemaIndexExists(QStringLiteral("DD_FIELD"), QStringLiteral("XPKDD_FIELD")));

    // The cascade triggers remove a table's fields and their descriptions with the table.
    Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME) VALUES ('T1')"));
    Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME) VALUES ('T1', 'F1')"));
    Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID) VALUES ('T1', 'F1', 'E')"));
    Exec(dm->dbRepo(), QStringLiteral("DELETE FROM DD_TABLE WHERE DD_TABLENAME = 'T1'"));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM DD_FIELD_DESC")), QStringList{"0"});

    // Drop removes every table, view and trigger; Create builds them again.
    mgr->ExecuteDropSQL();
    clean("drop");
    QStringList tables;
    dm->dbRepo().SchemaTableNameList(tables);
    EXPECT_TRUE(tables.filter(QRegularExpression(QStringLiteral("^DD_"))).isEmpty()) << tables.join(u',').toStdString();
    mgr->ExecuteCreateSQL();
    clean("create");
    tables.clear();
    dm->dbRepo().SchemaTableNameList(tables);
    EXPECT_EQ(tables.filter(QRegularExpression(QStringLiteral("^DD_"))).size(), 34);
}

TEST_F(FirebirdRepository, TheSampleSourceIsExtractedIntoItAndTheBrowserReadsIt)
{
    // The same source into an embedded repository and into the server: the same rows.
    Open(NewSQLiteRepository(QStringLiteral("Embedded")));
    ASSERT_TRUE(Extract());
    const QStringList embeddedCounts = Counts();
    const QString section = NewFirebirdRepository(QStringLiteral("Extract"));
    Open(section);
    ASSERT_TRUE(Extract());
    // Opened again, as the program does after an extraction, the repository's languages are known.
    Open(section);
    ASSERT_TRUE(Column(QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE")).contains(QStringLiteral("KNA1")));
    // Every table holds as many rows as in the embedded repository. (Their contents differ in one choice only:
    // the clean-up takes a field's parent among relationship items of equal rank in the order the server
    // returns them.)
    EXPECT_EQ(Counts(), embeddedCounts);

    // The model overview finds the table; its details list the fields in their order.
    QStringList opened;
    const TBrowseHooksKW saved = BrowseHooks();
    BrowseHooks().TableDetailsShow = [&](const QString& t, const QString& f) { opened << t + u'.' + f; };
    {
        TfrmSelect overview(dm->msTalvex(), {});
        overview.setAttribute(Qt::WA_DeleteOnClose, false);
        TSelectListsKW::SetCriterion(overview.Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"),
                                     TSQLCompOperator::SQLCompOp_Like, QStringLiteral("KNA%"));
        overview.Search(TSelectPageKW::Tables);
        EXPECT_GE(overview.Grid(TSelectPageKW::Tables)->model()->rowCount(), 1);
    }
    BrowseHooks() = saved;
    // The details read in the program's current language of this two-language repository: each field once.
    const TDetailLanguageKW lang = TDetailLanguageKW::Current();
    ASSERT_TRUE(lang.MoreThanOne);
    auto details = std::make_unique<TfrmTableDetail>();
    details->setAttribute(Qt::WA_DeleteOnClose, false);
    details->InitWithV_Table(TTableDetailKW::Read(QStringLiteral("KNA1"), lang), lang);
    const QStringList fields =
        Column(QStringLiteral("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME = 'KNA1' ORDER BY POSIT"));
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(ListColumn(details->lvField, 0), fields);
    details.reset();

    // A subject area with its members, read back through its view; the hierarchy's nodes through theirs.
    TDD_SubjectArea area;
    area.SetDD_SUBJECTAREA_ID(area.GetNewSubject_Area_Id());
    area.SetDD_SUBJECTAREANAME(QStringLiteral("Customers"));
    TEntityObjSQLHelperKW::DBWrite(area, TEntityObjDBWriteMode::objdbInsert);
    area.AddTableItem(QStringLiteral("KNA1"));
    area.AddTableItem(QStringLiteral("VBAK"));
    EXPECT_EQ(Column(QStringLiteral("SELECT DD_TABLENAME FROM V_DD_SUBJECTAREA_TABLE WHERE DD_SUBJECTAREA_ID = %1 "
                                    "AND DD_LANGUAGE_ID = 'E' ORDER BY DD_TABLENAME")
                         .arg(area.DD_SUBJECTAREA_ID())),
              (QStringList{"KNA1", "VBAK"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM V_DD_TREENODE WHERE DD_LANGUAGE_ID = 'E'")),
              Column(QStringLiteral("SELECT COUNT(*) FROM DD_TREENODE")));
    EXPECT_NE(Column(QStringLiteral("SELECT COUNT(*) FROM DD_TREENODE")), QStringList{"0"});
}

// The JD Edwards sample into an embedded repository and into the server: the same rows in every table, the
// extended relationships of every pass included.
TEST_F(FirebirdRepository, TheJDEdwardsSampleGivesTheRowsOfAnEmbeddedRepository)
{
    UseJDESample();
    Open(NewSQLiteRepository(QStringLiteral("JDEEmbedded")));
    ASSERT_TRUE(ExtractJDE());
    const QStringList counts = Counts();
    const QStringList content = Content(dm->dbRepo());
    const QString extended = QStringLiteral("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_ORIGIN='XR'");
    ASSERT_NE(Column(extended), QStringList{"0"}) << "the sample gives extended relationships";
    Open(NewFirebirdRepository(QStringLiteral("JDEServer")));
    ASSERT_TRUE(ExtractJDE());
    EXPECT_EQ(Counts(), counts);
    const QStringList onServer = Content(dm->dbRepo());
    EXPECT_TRUE(onServer == content) << FirstDifference(onServer, content);
}

// The repository refuses one extended relationship of the JD Edwards sample and every member of another (triggers
// here; a constraint of the server would do the same), embedded and on the server alike: the run ends well and says
// what it left out; nothing is left of either relationship, no member or description is left without its
// relationship or taken over by another one, every other relationship is kept, and both repositories hold the same
// rows.
TEST_F(FirebirdRepository, ARefusedRelationshipOrMemberLeavesNothingOfItBehind)
{
    UseJDESample();
    Open(NewSQLiteRepository(QStringLiteral("JDEChoice")));
    ASSERT_TRUE(ExtractJDE());
    // Two child tables related by the extended passes only.
    const QStringList children = Column(QStringLiteral(
        "SELECT DISTINCT DD_CHILD_TABLENAME FROM DD_RELATIONSHIP R WHERE DD_ORIGIN='XR' AND NOT EXISTS (SELECT * FROM "
        "DD_RELATIONSHIP O WHERE O.DD_CHILD_TABLENAME=R.DD_CHILD_TABLENAME AND O.DD_ORIGIN<>'XR') ORDER BY 1"));
    ASSERT_GE(children.size(), 2);
    const QString relat = children[0], member = children[1];
    // Every other relationship is found as before.
    const QString others =
        QStringLiteral("SELECT DD_PARENT_TABLENAME || '->' || DD_CHILD_TABLENAME || ' ' || DD_ORIGIN "
                       "FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME NOT IN ('%1', '%2') ORDER BY 1")
            .arg(relat, member);
    const QStringList kept = Column(others);
    const QStringList sqlite{
        QStringLiteral("CREATE TRIGGER TALVEX_TEST_REFUSE_R BEFORE INSERT ON DD_RELATIONSHIP WHEN "
                       "NEW.DD_CHILD_TABLENAME='%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(relat),
        QStringLiteral("CREATE TRIGGER TALVEX_TEST_REFUSE_I BEFORE INSERT ON DD_RELATIONSHIPITEM WHEN "
                       "NEW.DD_CHILD_TABLENAME='%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(member)};
    const QStringList firebird{
        QStringLiteral("CREATE EXCEPTION TALVEX_TEST_REFUSED 'refused'"),
        QStringLiteral("CREATE TRIGGER TALVEX_TEST_REFUSE_R FOR DD_RELATIONSHIP BEFORE INSERT AS BEGIN IF "
                       "(NEW.DD_CHILD_TABLENAME = '%1') THEN EXCEPTION TALVEX_TEST_REFUSED; END")
            .arg(relat),
        QStringLiteral("CREATE TRIGGER TALVEX_TEST_REFUSE_I FOR DD_RELATIONSHIPITEM BEFORE INSERT AS BEGIN IF "
                       "(NEW.DD_CHILD_TABLENAME = '%1') THEN EXCEPTION TALVEX_TEST_REFUSED; END")
            .arg(member)};
    QStringList contents[2];
    for (int server = 0; server < 2; ++server) {
        SCOPED_TRACE(server ? "Firebird" : "SQLite");
        Open(server ? NewFirebirdRepository(QStringLiteral("JDERefusing"))
                    : NewSQLiteRepository(QStringLiteral("JDERefusing")));
        for (const QString& sql : server ? firebird : sqlite)
            Exec(dm->dbRepo(), sql);
        QStringList warnings;
        ASSERT_TRUE(ExtractJDE(&warnings));
        EXPECT_FALSE(warnings.filter(QStringLiteral("Skip TDD_Relationship: ")).isEmpty())
            << warnings.join(u'\n').toStdString();
        EXPECT_FALSE(warnings.filter(QStringLiteral("Skip TDD_RelationshipItem: ")).isEmpty());
        EXPECT_FALSE(warnings.filter(QStringLiteral("Relationship will be deleted (item with DB-errors)")).isEmpty());
        EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME IN ('%1', '%2')")
                             .arg(relat, member)),
                  QStringList{"0"});
        EXPECT_EQ(Column(others), kept);
        for (const QString& sql :
             {QStringLiteral(
                  "SELECT COUNT(*) FROM DD_RELATIONSHIP R WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIPITEM "
                  "I WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)"),
              QStringLiteral(
                  "SELECT COUNT(*) FROM DD_RELATIONSHIPITEM I WHERE NOT EXISTS (SELECT * FROM DD_RELATIONSHIP "
                  "R WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)"),
              QStringLiteral("SELECT COUNT(*) FROM DD_RELATIONSHIP_DESC I WHERE NOT EXISTS (SELECT * FROM "
                             "DD_RELATIONSHIP R WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID)"),
              QStringLiteral(
                  "SELECT COUNT(*) FROM DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON "
                  "I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID WHERE I.DD_CHILD_TABLENAME<>R.DD_CHILD_TABLENAME")})
            EXPECT_EQ(Column(sql), QStringList{"0"}) << sql.toStdString();
        contents[server] = Content(dm->dbRepo());
    }
    EXPECT_TRUE(contents[0] == contents[1]) << FirstDifference(contents[1], contents[0]);
}

TEST_F(FirebirdRepository, ARepositoryTravelsFromSQLiteToTheServerAndBackWithEveryRow)
{
    const QString embedded = NewSQLiteRepository(QStringLiteral("Origin"));
    Open(embedded);
    ASSERT_TRUE(Extract());
    const QStringList counts = Counts();
    const QStringList content = Content(dm->dbRepo());
    const QString server = NewFirebirdRepository(QStringLiteral("Copy"));
    Transfer(embedded, server, dir.filePath(QStringLiteral("to-server.zip")));
    EXPECT_EQ(Counts(), counts);
    const QStringList onServer = Content(dm->dbRepo());
    EXPECT_TRUE(onServer == content) << FirstDifference(onServer, content);
    const QString back = NewSQLiteRepository(QStringLiteral("Back"));
    Transfer(server, back, dir.filePath(QStringLiteral("from-server.zip")));
    EXPECT_EQ(Counts(), counts);
    const QStringList returned = Content(dm->dbRepo());
    EXPECT_TRUE(returned == content) << FirstDifference(returned, content);
}

// The server makes a new table usable only once its definition is committed: a re-extraction re-creates the
// repository table by table, its settings and subject areas kept in a file beside the definition file until the
// end. Stopped in the middle (the user's Abort in the create script), the next opening ends the re-creation.
TEST_F(FirebirdRepository, AReExtractionKeepsTheSubjectAreasAndAStoppedReCreationEndsAtTheNextOpening)
{
    const QString server = NewFirebirdRepository(QStringLiteral("Recreated"));
    Open(server);
    ASSERT_TRUE(Extract());
    Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (1, 'Sales')"));
    Exec(dm->dbRepo(), QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (1, 'KNA1')"));
    const QStringList counts = Counts();
    const auto areas = [this] {
        return Column(QStringLiteral("SELECT a.DD_SUBJECTAREANAME || '|' || t.DD_TABLENAME FROM DD_SUBJECTAREA a JOIN "
                                     "DD_SUBJECTAREA_TABLE t ON t.DD_SUBJECTAREA_ID = a.DD_SUBJECTAREA_ID"));
    };
    ASSERT_EQ(areas(), QStringList{QStringLiteral("Sales|KNA1")});
    ASSERT_TRUE(Extract()) << "the second run re-creates the repository";
    EXPECT_EQ(areas(), QStringList{QStringLiteral("Sales|KNA1")});
    EXPECT_EQ(Counts(), counts);
    EXPECT_FALSE(RepoRecreateInterrupted(*TalvexRepoSetting));
    {
        auto mgr = dm->CreateAndInitRepMgr(nullptr);
        int created = 0;
        mgr->OnExecSQLResult = [&](TDBRepositoryMgrKW& AMgr, bool AError, const QString& AStmt, const QString&,
                                   TSQLParserErrorModeKW) {
            if (!AError && AStmt.trimmed().startsWith(QStringLiteral("CREATE TABLE")) && ++created == 5)
                AMgr.ExecuteAborted = true;
        };
        bool stopped = false;
        try {
            TRepoRecreateKW().Execute(*mgr, dm->dbRepo(), *TalvexRepoSetting, true,
                                      RepoRunsDDLInTransaction(TalvexRepoSetting->RepoServerType));
        } catch (const std::exception& e) {
            stopped = QString::fromUtf8(e.what()).contains(QStringLiteral("Aborted by User!"));
        }
        ASSERT_TRUE(stopped);
    }
    EXPECT_TRUE(RepoRecreateInterrupted(*TalvexRepoSetting));
    Open(server);
    EXPECT_FALSE(RepoRecreateInterrupted(*TalvexRepoSetting));
    EXPECT_EQ(areas(), QStringList{QStringLiteral("Sales|KNA1")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE")), QStringList{QStringLiteral("0")});
}

// One connection extracts while another reads the repository between the steps: every read succeeds and
// sees whole steps only; at the end both see the same rows.
class ExtractorWatched : public TExtractorSAP
{
public:
    std::function<void()> OnStep;
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSAP::BeforeStep(AStep, AContinue);
        if (OnStep)
            OnStep();
    }
};

TEST_F(FirebirdRepository, TwoConnectionsWorkOnOneRepositoryAtOnce)
{
    const QString section = NewFirebirdRepository(QStringLiteral("Shared"));
    Open(section);
    TADxConnectionKW reader(QStringLiteral("Reader"));
    reader.SetConnectionName(QStringLiteral("TALVEXREADER"));
    TalvexRepoSetting->OpenRepoDB(reader, false);
    ASSERT_TRUE(reader.Connected());
    int reads = 0;
    QStringList failures;
    ExtractorWatched e;
    e.OnStep = [&] {
        try {
            // Whatever the reader sees of the tables' rows, their fields belong to tables it sees.
            const QStringList orphans = Column(reader, QStringLiteral(
                "SELECT COUNT(*) FROM DD_FIELD F WHERE NOT EXISTS (SELECT 1 FROM DD_TABLE T WHERE T.DD_TABLENAME = F.DD_TABLENAME)"));
            Column(reader, QStringLiteral("SELECT COUNT(*) FROM V_DD_TABLE"));
            if (orphans != QStringList{"0"})
                failures << QStringLiteral("fields without their table: ") + orphans.join(u',');
            ++reads;
        } catch (const std::exception& x) {
            failures << QString::fromUtf8(x.what());
        }
    };
    ASSERT_TRUE(Extract(e));
    EXPECT_GT(reads, 5);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    const QStringList seen = Content(reader);
    const QStringList written = Content(dm->dbRepo());
    EXPECT_TRUE(seen == written) << FirstDifference(seen, written);
    EXPECT_NE(Counts(reader).filter(QStringLiteral("DD_TABLE=")).value(0), QStringLiteral("DD_TABLE=0"));
}

TEST_F(FirebirdRepository, WrongInputIsRefusedAndChangesNothing)
{
    const QString database = Firebird().NewDatabase(QStringLiteral("Refused"));
    TTalvexRepoSetting s;
    Fill(s, QStringLiteral("Refused"), NewDefinition(QStringLiteral("FBREFUSED"), database));

    // A wrong password: no database is created, no connection made.
    s.RepoPassword = Firebird().Password + QStringLiteral("x");
    QString err;
    EXPECT_FALSE(s.RepoDBCreateServerDatabase(err));
    EXPECT_TRUE(err.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FirebirdServer::FileOf(database)));
    EXPECT_FALSE(s.RepoDBConnectCheck(err));
    EXPECT_FALSE(err.isEmpty());

    // An unreachable server: a loopback port nobody listens on.
    int closedPort = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
        closedPort = ntohs(a.sin_port);
        ::close(fd);
    }
    TTalvexRepoSetting away;
    Fill(away, QStringLiteral("Away"),
                                      NewDefinition(QStringLiteral("FBAWAY"),
                                                    QStringLiteral("127.0.0.1/%1:%2/away.fdb").arg(closedPort).arg(Firebird().DataFolder)));
    EXPECT_FALSE(away.RepoDBConnectCheck(err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(away.RepoDBCreateServerDatabase(err));

    // A definition of another kind is refused for the InterBase type.
    DacWriteUdlFile(dir.filePath(QStringLiteral("LITE.udl")), QStringLiteral("Provider=SQLite;Data Source=") + source);
    TTalvexRepoSetting lite;
    Fill(lite, QStringLiteral("Lite"), QStringLiteral("LITE"));
    EXPECT_FALSE(lite.RepoDBCreateServerDatabase(err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Invalid UDL connection definition for SQLServerType=InterBase"))) << err.toStdString();

    // A database that is no repository opens with the program's text, and stays without tables.
    s.RepoPassword = Firebird().Password;
    ASSERT_TRUE(s.RepoDBCreateServerDatabase(err)) << err.toStdString();
    const QString plain = Save(s);
    err = OpenError(plain);
    EXPECT_TRUE(err.startsWith(QStringLiteral("Cannot open the Repository Table 'DD_TABLE'"))) << err.toStdString();
    {
        TADxConnectionKW con(QStringLiteral("Probe"));
        con.SetConnectionName(QStringLiteral("TALVEXPROBE"));
        s.OpenRepoDB(con, false);
        QStringList tables;
        con.SchemaTableNameList(tables);
        EXPECT_TRUE(tables.filter(QRegularExpression(QStringLiteral("^DD_"))).isEmpty());
    }

    // A repository of a newer schema is refused and keeps its version.
    const QString newer = NewFirebirdRepository(QStringLiteral("Newer"));
    Open(newer);
    Exec(dm->dbRepo(), QStringLiteral("UPDATE SCHEMABANKDBVERSION SET DBVERSION = '06.00.00'"));
    err = OpenError(newer);
    EXPECT_TRUE(err.contains(QStringLiteral("newer than the version '05.00.00'"))) << err.toStdString();
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    TADxConnectionKW con(QStringLiteral("Probe2"));
    con.SetConnectionName(QStringLiteral("TALVEXPROBE2"));
    mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(newer))->OpenRepoDB(con, false);
    EXPECT_EQ(Column(con, QStringLiteral("SELECT DBVERSION FROM SCHEMABANKDBVERSION")), QStringList{"06.00.00"});
}

// A savepoint of the open transaction on the server: an unreleased one takes back what was written after it, a
// released one keeps it, and the transaction stays open for both.
TEST_F(FirebirdRepository, SavepointsTakeBackOrKeepTheirRows)
{
    const QString database = Firebird().NewDatabase(QStringLiteral("Savepoints"));
    dacfb::CreateDatabase(database, Firebird().User, Firebird().Password);
    DacConnection c;
    c.Open(DacConnectionDef::FromConnectionString(
        QStringLiteral("FB"), QStringLiteral("Provider=Firebird;Data Source=%1;User ID=%2;Password=%3")
                                  .arg(database, Firebird().User, Firebird().Password)));
    const auto exec = [&c](const QString& ASql) {
        DacStatement s(&c);
        s.SetSQL(ASql);
        s.ExecSQL();
    };
    exec(QStringLiteral("CREATE TABLE T (A VARCHAR(10))"));
    c.StartTransaction();
    exec(QStringLiteral("INSERT INTO T VALUES ('a')"));
    {
        DacSavepoint taken(c);
        exec(QStringLiteral("INSERT INTO T VALUES ('b')"));
    }
    {
        DacSavepoint kept(c);
        exec(QStringLiteral("INSERT INTO T VALUES ('c')"));
        {
            DacSavepoint inner(c);
            exec(QStringLiteral("INSERT INTO T VALUES ('d')"));
        }
        kept.Release();
    }
    EXPECT_TRUE(c.InTransaction());
    c.Commit();
    DacStatement s(&c);
    s.SetSQL(QStringLiteral("SELECT LIST(A, ',') FROM (SELECT A FROM T ORDER BY A)"));
    s.Open();
    EXPECT_EQ(s.Value(0).toString(), QStringLiteral("a,c"));
}

// A row another client holds (updated and committed while this connection's array update waited for it) is a lock
// conflict, no row the database refused: the execution ends naming the conflict, and nothing of the batch is left
// out as a refused row. A key clash is still the row's own refusal, offered to the handler and skipped.
TEST_F(FirebirdRepository, ALockConflictEndsAnArrayExecutionAndAKeyClashIsARefusedRow)
{
    const QString database = Firebird().NewDatabase(QStringLiteral("Conflict"));
    dacfb::CreateDatabase(database, Firebird().User, Firebird().Password);
    const DacConnectionDef def = DacConnectionDef::FromConnectionString(
        QStringLiteral("FB"), QStringLiteral("Provider=Firebird;Data Source=%1;User ID=%2;Password=%3")
                                  .arg(database, Firebird().User, Firebird().Password));
    DacConnection c;
    c.Open(def);
    const auto exec = [](DacConnection& AConnection, const QString& ASql) {
        DacStatement s(&AConnection);
        s.SetSQL(ASql);
        s.ExecSQL();
    };
    exec(c, QStringLiteral("CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(10))"));
    exec(c, QStringLiteral("INSERT INTO T VALUES (1, 'old')"));
    exec(c, QStringLiteral("INSERT INTO T VALUES (2, 'old')"));
    exec(c, QStringLiteral("INSERT INTO T VALUES (3, 'old')"));
    std::vector<DacArrayError> offered;
    const auto run = [&](const QString& ASql, const QVariantList& AKeys) {
        DacStatement s(&c);
        s.SetSQL(ASql);
        s.Params().SetArraySize(int(AKeys.size()));
        for (int i = 0; i < int(AKeys.size()); ++i) {
            s.ParamByName(QStringLiteral("A")).ArrayValues[i] = AKeys[i];
            s.ParamByName(QStringLiteral("B")).ArrayValues[i] = QStringLiteral("new");
        }
        s.OnArrayError = [&](DacArrayError& e) {
            offered.push_back(e);
            e.Action = DacErrorAction::eaSkip;
        };
        s.ExecuteArray(int(AKeys.size()));
    };
    const auto values = [&c] {
        DacStatement s(&c);
        s.SetSQL(QStringLiteral("SELECT LIST(B, ',') FROM (SELECT B FROM T ORDER BY A)"));
        s.Open();
        return s.Value(0).toString();
    };

    // The key clash: row 2 is left out, the others are written.
    c.StartTransaction();
    EXPECT_NO_THROW(run(QStringLiteral("INSERT INTO T (A, B) VALUES (:A, :B)"), {4, 2, 5}));
    c.Commit();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].RowOffset, 1);
    EXPECT_TRUE(offered[0].Message.contains(QStringLiteral("PRIMARY or UNIQUE KEY"))) << offered[0].Message.toStdString();
    offered.clear();

    // The other client updates row 2 and commits a few hundred milliseconds later.
    std::promise<void> holding;
    std::thread other([&def, &exec, &holding] {
        DacConnection o;
        o.Open(def);
        o.StartTransaction();
        exec(o, QStringLiteral("UPDATE T SET B = 'theirs' WHERE A = 2"));
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        o.Commit();
    });
    holding.get_future().wait();
    c.StartTransaction();
    QString error;
    bool refused = true;
    try {
        run(QStringLiteral("UPDATE T SET B = :B WHERE A = :A"), {1, 2, 3});
    } catch (const DacError& e) {
        error = e.Message();
        refused = e.RowRefused();
    }
    other.join();
    c.Rollback();
    EXPECT_TRUE(offered.empty()) << offered[0].Message.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("update conflicts with concurrent update"))) << error.toStdString();
    EXPECT_FALSE(refused);
    EXPECT_EQ(values(), QStringLiteral("old,theirs,old,new,new"));
}

} // namespace
