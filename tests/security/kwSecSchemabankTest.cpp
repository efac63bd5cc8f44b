#include "SecFixture.h"

#include "kwSecAreas.h"
#include "kwSecDBAccess.h"
#include "kwSecLogin.h"

#include "utils/kwIniText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using talvex::test::MessageOf;
using talvex::test::ScriptedMessageBoxes;
using talvex::test::ScriptedModal;
using talvex::test::SecFixture;

// Adds short reads of the area table and a login without a dialog; the connection, settings file
// and row helpers come from SecFixture.
class SecBank : public SecFixture
{
protected:
    QString AreaDescr(const QString& AID)
    {
        return Scalar("SELECT SECDESCR FROM PRODSECURITYAREAS WHERE PRODSECID = :A", {AID}).toString();
    }
    int AreaCount() { return Scalar("SELECT COUNT(*) FROM PRODSECURITYAREAS").toInt(); }
    // Sets the user and the logged-in state directly, with no password check, for tests in which
    // only the identity of the user matters.
    void LogInAs(const QString& AID)
    {
        Bank->EnsureProdUser().ProdUserID = AID;
        Bank->SetUserLoggedIn(true);
    }
};

// The expected values come from the fixture's settings file, so the test shows that the connection
// is set up by that file and not by the program.
TEST_F(SecBank, OpensTheConnectionFromTheSettingsFile)
{
    Open();
    EXPECT_TRUE(Con->Connected());
    EXPECT_EQ(Con->CurrentDataBaseName(), Dir.filePath("secapp.db"));
    // Without a login component nobody is logged in.
    EXPECT_FALSE(Bank->UserLoggedIn());
    EXPECT_EQ(Bank->GetDBUserName(), "appdb");
    // User names compare without regard to case, passwords exactly: APPDB is accepted for appdb,
    // but DBPW is refused for dbpw.
    EXPECT_TRUE(Bank->IsValidDBUserNameAndPassWord("APPDB", "dbpw"));
    EXPECT_FALSE(Bank->IsValidDBUserNameAndPassWord("appdb", "DBPW"));
    EXPECT_EQ(Bank->SecurityIniFile(), IniFile());
    EXPECT_EQ(Bank->SecurityFingerPrint().size(), 40);
}

// The two errors are provoked one after the other on the same Bank: first a connection that is
// already open, then none at all.
TEST_F(SecBank, OpeningErrors)
{
    // Opened by hand, so the settings of the file could no longer take effect; the opening has to
    // refuse this connection.
    Con->SetDirectADOConnectionString(ConnectionString());
    Con->Open();
    EXPECT_EQ(MessageOf([&] { Bank->SecurityOpen(); }),
              "TSecuritySchemabankKW expects that the Connection\r\nfor ConnectionName 'SECAPP'\r\nis Connected=False in "
              "order that it's opened by the project inifile settings!");
    // Destroys the connection, so the search by name finds nothing.
    Con.reset();
    EXPECT_EQ(MessageOf([&] { Bank->SecurityOpen(); }),
              "TSecuritySchemabankKW cannot locate a Connection\r\nfor ConnectionName 'SECAPP'\r\nplease check your "
              "datamodule");
}

TEST_F(SecBank, LoadingTheModelOpensAndEndsTheProgramOnAFailedLogin)
{
    // The real road: loading the model runs the opening; a login that fails ends the program silently.
    auto meta = talvex::test::SecTestModel();
    TSecurityLoginFormKW login;
    // Answers the login with a refusal, so no form has to be shown.
    login.OnSecurityLogin = [](TSecurityLoginFormKW*, TProdUsersKW*, bool& AResult) { AResult = false; };
    // The login form has to be registered before MetaAssign, as the opening runs inside that call.
    Bank->SetSecurityLoginForm(&login);
    Bank->OpenOnLoad = true;
    EXPECT_THROW(Bank->MetaAssign(std::move(meta)), EAbort);
    // The end of the program was requested once, not again while the exception travelled up.
    EXPECT_EQ(Terminated, 1);
}

// The credentials typed at the first opening are kept for later connects. Without that, every
// reconnect would ask the user again.
TEST_F(SecBank, ManualDatabaseLoginAsksOnce)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FDBManualLogin = "Yes"; });
    int asked = 0;
    // Receives the stored user name as a suggestion; what it writes back replaces the stored
    // credentials when it returns true.
    Bank->OnDBLoginDialog = [&](QString& AUser, QString& APassword) {
        ++asked;
        EXPECT_EQ(AUser, "appdb");
        AUser = "typed";
        APassword = "typedpw";
        return true;
    };
    Open();
    EXPECT_EQ(Bank->GetDBUserName(), "typed");
    // Closes and opens again, which must use the typed credentials without a second question.
    Bank->ForceReconnectOfConnection();
    EXPECT_TRUE(Bank->IsValidDBUserNameAndPassWord("typed", "typedpw"));
    EXPECT_EQ(asked, 1);
}

// The script login gives the user name alone, so a password cannot end up in a generated script.
TEST_F(SecBank, ScriptLoginNeverCarriesThePassword)
{
    Open();
    EXPECT_EQ(Bank->GetSQLScriptLogIn(), "appdb");
    EXPECT_FALSE(Bank->GetSQLScriptLogIn().contains("dbpw"));
}

// Runs the dialog twice, cancelled and then confirmed, to show that the settings file changes only
// on OK.
TEST_F(SecBank, SetDBAccessShowsTheDialogWritesOnlyAfterOKAndEnds)
{
    // The first entry is the program path, as in a command line; the switches follow it.
    Bank->SetStartParams({Dir.filePath("secapp"), "/SetDBAccess"});
    // Read in a lambda called at once, so the file is closed again before the dialog could write
    // to it.
    const QByteArray before = [&] {
        QFile f(IniFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // Confined to this block, so that it is gone before the second script is set up.
        ScriptedModal modal([](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_FALSE(Bank->SecurityOpen());
    }
    QFile f(IniFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    ScriptedMessageBoxes boxes{mrOk};
    ScriptedModal modal([](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmSecDBPasswordKW&>(d);
        EXPECT_EQ(dlg.DBUserName(), "appdb");
        EXPECT_EQ(dlg.DBPassword(), "dbpw");
        // A connection string with credentials is refused.
        dlg.InitDBConnectionControls({}, "Provider=SQLite;Data Source=x.db;Password=secret");
        // The refusal leaves the dialog open with its result unchanged, which lets the same script
        // correct the text and accept again.
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        dlg.InitDBConnectionControls({}, "Provider=SQLite;Data Source=other.db");
        dlg.SetDBUserName("newuser");
        dlg.SetMaxWrongPasswordTries(4);
        dlg.InternalPasswordEdit()->setText("NewIntern#2");
        dlg.InternalPasswordConfirmEdit()->setText("NewIntern#2");
        dlg.accept();
        return dlg.result();
    });
    EXPECT_TRUE(Bank->ShowSetDBAccessDialog());
    // One box for two attempts: the second connection string was accepted without a question.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text,
              "Do not store persistent security info [User ID / Password] within the connection string!");
    // A separate object reads the file from disk. An empty message means that the written file
    // also passes the check of its protection.
    TSecurityIniFileKW r("SECAPP", &TCryptoHashSHA1KW::Create, &TCryptoSymTwofishKW::Create);
    r.IniFileName = IniFile();
    ASSERT_EQ(MessageOf([&] { r.ReadIniFile(false); }), QString());
    EXPECT_EQ(r.FDBUserName, "newuser");
    // The password was not touched in the dialog and is carried over, although the user name
    // changed.
    EXPECT_EQ(r.FDBPassword, "dbpw");
    EXPECT_EQ(r.FMaxWrongPasswordTries, 4);
    EXPECT_EQ(r.FConnectionString, "Provider=SQLite;Data Source=other.db");
    EXPECT_TRUE(SecPasswordVerify(r.FInternalUserPasswordHash, "NewIntern#2", "INTERNAL", &TCryptoHashSHA1KW::Create));
}

// After "The IniFile was manipulated!" the dialog takes none of the file's values over: it starts from the
// defaults, shows what the file held (but for its secrets), and takes OK only with a new password of INTERNAL
// (or with internal connects no longer allowed).
TEST_F(SecBank, SetDBAccessAsksForANewInternalPasswordAfterAManipulation)
{
    const QString reason = "The IniFile was manipulated! The password of the INTERNAL user it holds is not taken "
                           "over: please enter a new one.";
    // The untouched file goes through the same checks first, which shows that the empty fields and
    // the extra question come from the manipulation alone.
    for (const bool manipulated : {false, true}) {
        Restart();
        const QString stored = TIniTextKW(IniFile()).Value("Database Access SECAPP", "InternalUserPasswordHash");
        if (manipulated) {
            // Edits the text directly without renewing the protection, so the file no longer
            // matches its own hash.
            TIniTextKW ini(IniFile());
            ini.SetValue("Database Access SECAPP", "MaxWrongPasswordTries", "9");
            ini.Save();
        }
        Bank->SetStartParams({Dir.filePath("secapp"), "/SetDBAccess"});
        // Starts with no scripted answer; one is added only for the round that has to show a box.
        ScriptedMessageBoxes boxes;
        if (manipulated)
            boxes.Answer(mrOk);
        // A copy taken before the dialog runs, because confirming rewrites the file.
        const TIniTextKW held(IniFile());
        ScriptedModal modal([&](QDialog& d) {
            auto& dlg = dynamic_cast<TfrmSecDBPasswordKW&>(d);
            EXPECT_EQ(dlg.NotTakenOverLabel()->isHidden(), !manipulated);
            EXPECT_EQ(dlg.DBUserName(), manipulated ? "" : "appdb");
            EXPECT_EQ(dlg.DBPassword(), manipulated ? "" : "dbpw");
            // A manipulated file yields the default 0 although it says 9, so an altered limit
            // cannot take effect by opening the dialog.
            EXPECT_EQ(dlg.MaxWrongPasswordTries(),
                      manipulated ? 0 : held.Value("Database Access SECAPP", "MaxWrongPasswordTries").toInt());
            if (manipulated) {
                EXPECT_EQ(dlg.ConnectionString(), "");
                QStringList lines;
                // Builds the expected text in the order of KeyNames. The version and the two
                // secrets are left out, as are keys the file does not have.
                for (const QString& key : TSecurityIniFileKW::KeyNames())
                    if (key != "IniFileVersion" && key != "DBPassword" && key != "InternalUserPasswordHash" &&
                        held.HasValue("Database Access SECAPP", key))
                        lines << key + "=" + held.Value("Database Access SECAPP", key);
                EXPECT_EQ(dlg.NotTakenOverLabel()->text(),
                          "The IniFile was manipulated! None of the values it holds is taken over: please enter them "
                          "anew. It holds:\n" +
                              lines.join('\n'));
                // The altered value is displayed, so the administrator can see what the file held,
                // even though it is not taken over.
                EXPECT_TRUE(lines.contains("MaxWrongPasswordTries=9"));
                EXPECT_TRUE(lines.contains("DBUserName=appdb"));
            }
            EXPECT_EQ(dlg.InternalUserPasswordHash(), manipulated ? QString() : stored);
            EXPECT_EQ(dlg.InternalPasswordEdit()->text(), manipulated ? QString("<EMPTY>") : stored);
            EXPECT_EQ(dlg.InternalReasonLabel()->isHidden(), !manipulated);
            EXPECT_EQ(dlg.InternalReasonLabel()->text(), manipulated ? reason : QString());
            // The untouched file is accepted at once. After a manipulation this first attempt has
            // to fail, as no new password was entered yet.
            dlg.accept();
            if (!manipulated)
                return dlg.result();
            // The dialog stays open after the refusal, so the new password can be entered and
            // confirmed in the same run.
            EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
            dlg.InternalPasswordEdit()->setText("Fresh#Intern3");
            dlg.InternalPasswordConfirmEdit()->setText("Fresh#Intern3");
            dlg.accept();
            return dlg.result();
        });
        EXPECT_TRUE(Bank->ShowSetDBAccessDialog()) << manipulated;
        ASSERT_EQ(boxes.Shown().size(), manipulated ? 1u : 0u);
        if (manipulated) {
            EXPECT_EQ(boxes.Shown()[0].Text, reason);
        }
        TSecurityIniFileKW r("SECAPP", &TCryptoHashSHA1KW::Create, &TCryptoSymTwofishKW::Create);
        r.IniFileName = IniFile();
        ASSERT_EQ(MessageOf([&] { r.ReadIniFile(false); }), QString());
        if (manipulated) {
            EXPECT_TRUE(SecPasswordVerify(r.FInternalUserPasswordHash, "Fresh#Intern3", "INTERNAL",
                                          &TCryptoHashSHA1KW::Create));
        } else {
            // The edit field showed the stored hash and was left alone. The hash must be saved as
            // it was; hashing the field's text would have made the password unusable.
            EXPECT_EQ(r.FInternalUserPasswordHash, stored);
        }
    }
    // Internal connects no longer allowed: no password is asked for, and none is kept.
    Restart();
    {
        // Manipulates the file once more, so the dialog would ask for a new password if internal
        // connects stayed allowed.
        TIniTextKW edited(IniFile());
        edited.SetValue("Database Access SECAPP", "MaxWrongPasswordTries", "7");
        edited.Save();
    }
    Bank->SetStartParams({Dir.filePath("secapp"), "/SetDBAccess"});
    ScriptedModal modal([](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmSecDBPasswordKW&>(d);
        // Switching internal connects off removes the need for a password, and so the first accept
        // already succeeds.
        dlg.SetInternalUser(false);
        dlg.accept();
        return dlg.result();
    });
    EXPECT_TRUE(Bank->ShowSetDBAccessDialog());
    // The hash is removed from the file as well, so it cannot come back into use if internal
    // connects are allowed again.
    EXPECT_EQ(TIniTextKW(IniFile()).Value("Database Access SECAPP", "InternalUserPasswordHash"), QString());
}

// Every form of a user or password the connection would read is refused, not only "PASSWORD=" and
// "USER ID=".
TEST_F(SecBank, TheAccessDialogRefusesCredentialsInEveryForm)
{
    // Never shown: accept() is called directly and its result read afterwards.
    TfrmSecDBPasswordKW dlg;
    dlg.SetSchemabank(Bank.get());
    // The cases vary the short names PWD and UID, blanks around the key, lower case, and keys
    // nested in quoted or braced extended properties, where a plain search for "PASSWORD=" would
    // miss them.
    for (const char* text : {"Provider=SQLite;Data Source=x.db;PWD=s", "Provider=SQLite;Data Source=x.db;UID=u",
                             "Provider=SQLite;Data Source=x.db;Password =s", "Provider=SQLite;Data Source=x.db; user id = u",
                             "Provider=MSDASQL;Extended Properties=\"DSN=d;Pwd=s\"",
                             "Provider=MSDASQL;Extended Properties={DSN=d;UID=u}", "DRIVER={SQLite3};Database=x;pwd=s"}) {
        dlg.InitDBConnectionControls({}, text);
        // A new script for each text, so the count of one box below belongs to this text alone.
        ScriptedMessageBoxes boxes{mrOk};
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected)) << text;
        ASSERT_EQ(boxes.Shown().size(), 1u) << text;
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Do not store persistent security info [User ID / Password] within the connection string!");
    }
    // The opposite case: "pwd=" and "uid" occur only inside the path of the data source. Keys
    // count, not substrings, so the text is accepted.
    dlg.InitDBConnectionControls({}, "Provider=SQLite;Data Source=/data/pwd=uid.db");
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

// A settings file stripped of its version and protection is not taken for an old one unless the
// migration is asked for.
TEST_F(SecBank, AnUnprotectedFileIsMigratedOnlyWhenAsked)
{
    {
        // Removes both the version and the hash section, which makes the file look like one from
        // before the protection existed.
        TIniTextKW ini(IniFile());
        ini.DeleteKey("Database Access SECAPP", "IniFileVersion");
        ini.EraseSection("HashSection");
        ini.Save();
    }
    // Without the switch this counts as manipulation. Otherwise deleting two entries would be
    // enough to get round the protection.
    EXPECT_EQ(MessageOf([&] { Bank->SecurityOpen(); }),
              "The IniFile was manipulated! The Appication will close now. Please contact your System Administrator.");
    Bank->SetStartParams({Dir.filePath("secapp"), "/MigrateIniFile"});
    Open();
    // The migration writes the version back, so the next start needs no switch.
    EXPECT_EQ(TIniTextKW(IniFile()).Value("Database Access SECAPP", "IniFileVersion"), "3");
    // The stored password is still readable after the migration.
    EXPECT_EQ(Bank->SecurityIniFileObj().FDBPassword, "dbpw");
}

// Both users get the same message, but only INTERNAL may go on, since somebody has to be able to
// start the program and repair the areas.
TEST_F(SecBank, AreasOutOfSyncStopOrdinaryUsersOnly)
{
    Open();
    for (const auto& [user, ok] : std::vector<std::pair<QString, bool>>{{"MAYER", false}, {"INTERNAL", true}}) {
        LogInAs(user);
        ScriptedMessageBoxes boxes{mrOk};
        EXPECT_EQ(TSecAreasKW(*Bank).ReorgSecAreas(false), ok) << user.toStdString();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Security areas of your application are out of sync!\r\n\r\nPlease restart the application with start "
                  "parameter /SyncSecAreas");
    }
    // Without a sync parameter the comparison only reports; it does not fill the table.
    EXPECT_EQ(AreaCount(), 0);
}

// Follows one table through its life: filled by a sync, accepted, edited from outside, refused,
// and repaired by a full sync.
TEST_F(SecBank, SyncAddsAreasWithChecksumsAndNoticesEditedRows)
{
    Open();
    LogInAs("MAYER");
    // Belongs to no area of the program; it shows the difference between the two sync parameters.
    AddArea("STALE");
    Bank->SetStartParams({Dir.filePath("secapp"), "/SyncSecAreas"});
    EXPECT_TRUE(TSecAreasKW(*Bank).ReorgSecAreas(false));
    // Three areas of the program plus STALE make four: the simple sync adds and updates but
    // deletes nothing.
    EXPECT_EQ(AreaCount(), 4);
    EXPECT_EQ(AreaDescr("SALES"), "Sales orders");
    EXPECT_EQ(Scalar("SELECT SECAREAACTIVE FROM PRODSECURITYAREAS WHERE PRODSECID = 'SALES'").toString(), "Y");
    // Without the parameter the rows pass their checksums.
    Bank->SetStartParams({Dir.filePath("secapp")});
    EXPECT_TRUE(TSecAreasKW(*Bank).ReorgSecAreas(false));
    // A description edited in the database fails its checksum: warning, and the start ends for ordinary users.
    Exec("UPDATE PRODSECURITYAREAS SET SECDESCR = 'Changed' WHERE PRODSECID = 'STOCK'");
    {
        // The single box names the area with its changed description, which tells the
        // administrator which row to look at.
        ScriptedMessageBoxes boxes{mrOk};
        EXPECT_FALSE(TSecAreasKW(*Bank).ReorgSecAreas(false));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "CheckSum of SecArea STOCK/Changed is not valid!\r\n\r\nPlease start the "
                                         "application with the /SyncSecAreas start parameter.");
    }
    // The sync parameter rewrites the checksum; the full sync also removes the stale row.
    Bank->SetStartParams({Dir.filePath("secapp"), "/SyncSecAreasFull"});
    EXPECT_TRUE(TSecAreasKW(*Bank).ReorgSecAreas(false));
    // Four rows less STALE leaves the three areas of the program.
    EXPECT_EQ(AreaCount(), 3);
    Bank->SetStartParams({Dir.filePath("secapp")});
    // A start without a parameter passes again, so the checksum of STOCK now fits its row.
    EXPECT_TRUE(TSecAreasKW(*Bank).ReorgSecAreas(false));
}

// Rights stored for an area count only while the area is active. STOCK gets full rights in the
// table and must still come out empty.
TEST_F(SecBank, AnInactiveAreaGrantsNothing)
{
    // Set before the sync, because the sync is what records the active state of the areas.
    Bank->OnGetSecAreaActive = [](const TSecAreaTypeClassKW* AArea, bool& AActive) {
        AActive = AArea != SecAreaTypeClassOf<talvex::test::StockArea>();
    };
    Open();
    LogInAs("MAYER");
    Bank->SetStartParams({Dir.filePath("secapp"), "/SyncSecAreas"});
    ASSERT_TRUE(TSecAreasKW(*Bank).ReorgSecAreas(false));
    AddUser("MAYER", SecPasswordHash("x"));
    AddMember("MAYER", "CLERKS", true);
    AddRight("CLERKS", "STOCK", "YYYYYYYY");
    // Only the first of the eight letters is Y, and the check below expects just secRightInfo: the
    // position in the text decides which right is meant.
    AddRight("CLERKS", "SALES", "YNNNNNNN");
    TProdUsersKW u(Bank.get());
    // The ID is enough; the rights follow from it through the membership in CLERKS.
    u.ProdUserID = "MAYER";
    EXPECT_TRUE(u.SecAreaRights(SecAreaTypeClassOf<talvex::test::StockArea>()).IsEmpty());
    EXPECT_EQ(u.SecAreaRights(SecAreaTypeClassOf<talvex::test::SalesArea>()), TSecRightSetKW{TSecRightKW::secRightInfo});
}

// A clone needs an open main connection to copy its settings from, so the first call, before
// Open(), has to fail.
TEST_F(SecBank, CloneOpensASecondConnectionToTheSameDatabase)
{
    EXPECT_EQ(MessageOf([&] { Bank->CloneConnection(); }),
              "TSecuritySchemabankKW cannot locate the open main connection to clone");
    Open();
    AddArea("SALES");
    const auto clone = Bank->CloneConnection();
    ASSERT_TRUE(clone->Connected());
    EXPECT_EQ(clone->CurrentDataBaseName(), Dir.filePath("secapp.db"));
    // Cloning must not change which connection the meta base regards as its main one.
    EXPECT_EQ(Bank->MainConnection(), Con.get());
    // The row was added through the main connection; counting it through the clone proves that
    // both reach the same data and not merely a file of the same name.
    DacStatement s(&clone->Dac());
    s.SetSQL("SELECT COUNT(*) FROM PRODSECURITYAREAS");
    s.Open();
    EXPECT_EQ(s.Value(0).toInt(), 1);
}

// Without an OnDBLoginDialog handler the meta base shows its own dialog, with the stored user name
// filled in and the typed credentials taken over.
TEST_F(SecBank, TheDatabaseLoginDialogAsksForTheCredentials)
{
    WriteSettings([](TSecurityIniFileKW& f) { f.FDBManualLogin = "Yes"; });
    int shown = 0;
    ScriptedModal modal([&](QDialog& d) {
        ++shown;
        auto& dlg = dynamic_cast<TfrmDBLoginKW&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Database Login SECAPP");
        EXPECT_EQ(dlg.UserName(), "appdb");
        dlg.UserNameEdit()->setText("other");
        dlg.PasswordEdit()->setText("otherpw");
        return int(QDialog::Accepted);
    });
    Open();
    EXPECT_EQ(Bank->GetDBUserName(), "other");
    EXPECT_TRUE(Bank->IsValidDBUserNameAndPassWord("other", "otherpw"));
    // Opening the connection needs the dialog only once.
    EXPECT_EQ(shown, 1);
}

} // namespace
