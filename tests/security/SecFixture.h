#pragma once
// A meta base with security over a SQLite database of its own: the security tables from the shipped
// script, a settings file beside a stand-in executable in a temporary folder, a meta model with three
// security areas (SALES, STOCK, ADMIN) mapped to area classes by a small security pool, and helpers to
// add users, groups and rights with bound SQL.
#include "ScriptedDialogs.h"
#include "SecTestSupport.h"

#include "kwSecIniFile.h"
#include "kwSecLogin.h"
#include "kwSecObj.h"
#include "kwSecPassword.h"
#include "kwSecSchemabank.h"
#include "kwSecUsers.h"

#include "connections/kwADx.h"
#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "generator/kwMetObjGen.h"

#include "dac/DacStatement.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace talvex::test {

struct SalesArea : TSecAreaTypeKW
{
};
struct StockArea : TSecAreaTypeKW
{
};
struct AdminArea : TSecAreaTypeKW
{
};

class SecTestPool : public TSecurityPoolKW
{
public:
    const TSecAreaTypeClassKW* StrToSecArea(const QString& AArea) const override
    {
        if (AArea == "SALES")
            return SecAreaTypeClassOf<SalesArea>();
        if (AArea == "STOCK")
            return SecAreaTypeClassOf<StockArea>();
        if (AArea == "ADMIN")
            return SecAreaTypeClassOf<AdminArea>();
        return nullptr;
    }
    QString SecAreaToStr(const TSecAreaTypeClassKW* AArea) const override
    {
        if (AArea == SecAreaTypeClassOf<SalesArea>())
            return "SALES";
        if (AArea == SecAreaTypeClassOf<StockArea>())
            return "STOCK";
        if (AArea == SecAreaTypeClassOf<AdminArea>())
            return "ADMIN";
        return {};
    }
};

// The application's object pool: the security classes for the entities of its meta model.
class SecTestObjectPool : public TObjectPoolKW
{
protected:
    void DoAfterRegisterOwner() override
    {
        TObjectPoolKW::DoAfterRegisterOwner();
        if (Meta())
            SecAddClassInfos(*this);
    }
};

// The meta model of the application: the security model and three security areas (SALES, STOCK, ADMIN);
// ABeforeComplete changes it before it is completed.
inline std::unique_ptr<TModelsmithKW> SecTestModel(const std::function<void(TModelsmithKW&)>& ABeforeComplete = {})
{
    auto meta = std::make_unique<TModelsmithKW>();
    TMetaProjectDefKW def("SECAPP");
    def.SetDefaultConnectionDefName("SECAPP");
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    meta->ModelCreationPrepare(def);
    SecAddSecurityModel(*meta);
    for (const auto& [id, descr, sort] : std::vector<std::tuple<const char*, const char*, int>>{
             {"SALES", "Sales orders", 1}, {"STOCK", "Stock", 2}, {"ADMIN", "Administration", 3}}) {
        TSecurityAreaGenKW* a = meta->AddSecurityAreaGen();
        a->SetSecID(id);
        a->SetSecDescr(descr);
        a->SetSortID(quint16(sort));
    }
    if (ABeforeComplete)
        ABeforeComplete(*meta);
    meta->CompleteModel();
    return meta;
}

// Another client of the database (a connection of its own, on a thread of its own) that holds a user's row in a
// transaction: AWrite, it has written the row; otherwise it has only read it, which on SQLite keeps others from
// committing what they write. It lets go when released, at the latest after a minute.
class RowHolder
{
public:
    RowHolder(const QString& AConnectionString, const QString& AUser, bool AWrite)
        : FThread([this, AConnectionString, AUser, AWrite] { Hold(AConnectionString, AUser, AWrite); })
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FHeld || !FError.isEmpty(); });
        EXPECT_TRUE(FError.isEmpty()) << FError.toStdString();
    }
    ~RowHolder() { Release(); }
    RowHolder(const RowHolder&) = delete;
    RowHolder& operator=(const RowHolder&) = delete;

    void Release()
    {
        {
            std::lock_guard lock(FMutex);
            FReleased = true;
        }
        FChanged.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

private:
    void Hold(const QString& AConnectionString, const QString& AUser, bool AWrite)
    {
        try {
            DacConnection c;
            c.Open(DacConnectionDef::FromConnectionString("HOLDER", AConnectionString));
            c.StartTransaction();
            {
                DacStatement s(&c);
                s.SetSQL(AWrite ? QStringLiteral("UPDATE PRODUSERS SET LASTNAME = LASTNAME WHERE PRODUSERID = :U")
                                : QStringLiteral("SELECT COUNT(*) FROM PRODUSERS WHERE PRODUSERID = :U"));
                s.ParamByName("U").Value = AUser;
                if (AWrite)
                    s.ExecSQL();
                else
                    s.Open();
            }
            std::unique_lock lock(FMutex);
            FHeld = true;
            FChanged.notify_all();
            FChanged.wait_for(lock, std::chrono::minutes(1), [this] { return FReleased; });
            lock.unlock();
            c.Rollback();
        } catch (const std::exception& e) {
            std::lock_guard lock(FMutex);
            FError = QString::fromUtf8(e.what());
            FChanged.notify_all();
        }
    }

    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FHeld = false;
    bool FReleased = false;
    QString FError;
    std::thread FThread;
};

class SecFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        {
            DacConnection c;
            c.Open(DacConnectionDef::FromConnectionString("SETUP", SetupConnectionString()));
            SecCreateSecurityTables(c);
        }
        WriteSettings([](TSecurityIniFileKW&) {});
        Bank = std::make_unique<TSecuritySchemabankKW>();
        Bank->OpenOnLoad = false;
        Bank->MetaAssign(Model());
        TSchemabankOwnedPoolKW::CreateFor<SecTestObjectPool>(*Bank);
        Bank->SetExeFileName(Dir.filePath("secapp"));
        // No shared installation: the file beside the executable, whatever the machine has set up.
        Bank->SetSharedSettingsFolder(Dir.filePath("no-shared-installation"));
        Bank->SetStartParams({Dir.filePath("secapp")});
        Bank->LogRetryDelayMs = 0;
        Bank->SetSecurityPool(&Pool);
        Terminated = 0;
        Bank->OnTerminateApplication = [this] { ++Terminated; };
        Con = std::make_unique<TADxConnectionKW>("dbSecApp");
        Con->SetConnectionName("SECAPP");
    }
    void TearDown() override
    {
        Bank.reset();
        Con.reset();
    }

    // The application's meta model.
    virtual std::unique_ptr<TModelsmithKW> Model() const { return SecTestModel(); }
    // The database as the settings file names it (without credentials), and as the set-up reaches it.
    virtual QString ConnectionString() const { return "Provider=SQLite;Data Source=" + Dir.filePath("secapp.db"); }
    virtual QString SetupConnectionString() const { return ConnectionString(); }
    // How another client reaches the database.
    virtual QString OtherClientConnectionString() const { return SetupConnectionString(); }
    // The database credentials the settings file holds.
    virtual std::pair<QString, QString> DBCredentials() const { return {"appdb", "dbpw"}; }
    QString IniFile() const { return Dir.filePath("secapp.INI"); }
    // The settings file: a database user, the database as a connection string, INTERNAL's password
    // "Intern#1", then what AChange sets.
    void WriteSettings(const std::function<void(TSecurityIniFileKW&)>& AChange)
    {
        TSecurityIniFileKW f("SECAPP", &TCryptoHashSHA1KW::Create, &TCryptoSymTwofishKW::Create);
        f.IniFileName = IniFile();
        f.FDBUserName = DBCredentials().first;
        f.FDBPassword = DBCredentials().second;
        f.FConnectionString = ConnectionString();
        f.FForceLogin = "No";
        f.FEnableInternal = "Yes";
        f.FInternalUserPasswordHash = SecPasswordHash("Intern#1");
        AChange(f);
        f.WriteIniFile();
    }
    void Open() { ASSERT_TRUE(Bank->SecurityOpen()); }
    // A fresh database, settings file and meta base (for tables of cases that each need their own).
    void Restart()
    {
        TearDown();
        QFile::remove(Dir.filePath("secapp.db"));
        SetUp();
    }
    // AID as the logged-in user of the meta base, as a login leaves it (without the login dialog).
    void LogInAs(const QString& AID)
    {
        TProdUsersKW& u = Bank->EnsureProdUser();
        u.ProdUserID = AID;
        u.ReReadMetaProdUser();
        Bank->SetUserLoggedIn(true);
    }
    // The user row AID as stored; fails the test when there is none.
    std::unique_ptr<TProdUsersKW> ReadUser(const QString& AID)
    {
        auto u = std::make_unique<TProdUsersKW>(Bank.get());
        u->ProdUserID = AID;
        EXPECT_TRUE(u->DBReadByKey()) << AID.toStdString();
        return u;
    }

    void Exec(const QString& ASQL, const QVariantList& AValues = {})
    {
        DacStatement s(&Bank->Connection());
        s.SetSQL(ASQL);
        for (int i = 0; i < AValues.size(); ++i)
            s.Params().Item(i).Value = AValues[i];
        s.ExecSQL();
    }
    QVariant Scalar(const QString& ASQL, const QVariantList& AValues = {})
    {
        DacStatement s(&Bank->Connection());
        s.SetSQL(ASQL);
        for (int i = 0; i < AValues.size(); ++i)
            s.Params().Item(i).Value = AValues[i];
        s.Open();
        return s.Eof() ? QVariant() : s.Value(0);
    }
    void AddUser(const QString& AID, const QString& AStoredPassword, qint64 AInterval = 0,
                 const QDateTime& AExpire = {}, const QString& AFirst = {}, const QString& ALast = "Smith")
    {
        TProdUsersKW u(Bank.get());
        u.ProdUserID = AID;
        u.Firstname = AFirst;
        u.Lastname = ALast;
        u.ProdUserPassword = AStoredPassword;
        u.PWExpireInterval = AInterval;
        u.PWExpireDate = AExpire;
        u.DBInsert();
    }
    void AddMember(const QString& AUser, const QString& AGroup, bool AMain = false, bool AAdmin = false)
    {
        Exec("INSERT INTO PRODUSERGROUPMEMBERS (PRODUSERID, PRODUSERGROUPID, MAINGROUP, GROUPADMIN) VALUES (:U, :G, "
             ":M, :A)",
             {AUser, AGroup, AMain ? "Y" : "N", AAdmin ? "Y" : "N"});
    }
    // AFlags: eight letters in the order INFO EDIT DEL PRNT SPEC1 SPEC2 SPEC3 SUPERVISORY.
    void AddRight(const QString& AGroup, const QString& AArea, const QString& AFlags)
    {
        QVariantList v{AGroup, AArea};
        for (QChar c : AFlags)
            v << QString(c);
        Exec("INSERT INTO PRODUSERGROUPRIGHTS (PRODUSERGROUPID, PRODSECID, INFO, EDIT, DEL, PRNT, SPEC1, SPEC2, SPEC3, "
             "SUPERVISORY) VALUES (:G, :A, :I, :E, :D, :P, :S1, :S2, :S3, :SV)",
             v);
    }
    void AddArea(const QString& AArea, bool AActive = true)
    {
        Exec("INSERT INTO PRODSECURITYAREAS (PRODSECID, SECDESCR, SORTID, SECAREAACTIVE) VALUES (:A, :D, 1, :Y)",
             {AArea, AArea, AActive ? "Y" : "N"});
    }
    // A login of AUser on a machine whose clock reads nine hours ahead of UTC, then the wrong passwords
    // AWrong typed on one five hours behind; the texts of the boxes they showed.
    QStringList LoginAheadThenWrongBehind(const QString& AUser, const QString& APassword, const QStringList& AWrong)
    {
        TProdUsersKW u(Bank.get());
        {
            const ZoneScope east("UTC-9");
            EXPECT_TRUE(u.IsValidUserPW(AUser, APassword, true, true));
            u.AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login);
        }
        const ZoneScope west("UTC+5");
        return WrongPasswords(u, AUser, AWrong);
    }
    // A login of AUser dated ASecondsAhead after the log's clock (written by a client whose clock is ahead,
    // or as this client sees it with its own clock set back), then the wrong passwords AWrong typed here; the
    // texts of the boxes they showed.
    QStringList LoginDatedAheadThenWrong(const QString& AUser, int ASecondsAhead, const QStringList& AWrong)
    {
        const QDateTime login = Bank->Connection().ClockUtc().addSecs(ASecondsAhead);
        Exec("INSERT INTO PRODUSERLOG (PRODUSERID, PRODUSEREVENTDATE, PRODUSEREVENT, PRODUSEREVENTTEXT) VALUES "
             "(:U, :D, 'I', 'Login elsewhere')",
             {AUser, QDateTime(login.date(), login.time())});
        TProdUsersKW u(Bank.get());
        return WrongPasswords(u, AUser, AWrong);
    }
    // The wrong passwords AWrong of AUser checked with AUser's object; the texts of the boxes they showed.
    static QStringList WrongPasswords(TProdUsersKW& AUserObj, const QString& AUser, const QStringList& AWrong)
    {
        ScriptedMessageBoxes boxes;
        for (qsizetype i = 0; i < AWrong.size(); ++i)
            boxes.Answer(mrOk);
        for (const QString& wrong : AWrong)
            EXPECT_FALSE(AUserObj.IsValidUserPW(AUser, wrong, true, true));
        QStringList texts;
        for (const auto& box : boxes.Shown())
            texts << box.Text;
        return texts;
    }
    int LogCount(const QString& AUser, const QString& AEvent)
    {
        return Scalar("SELECT COUNT(*) FROM PRODUSERLOG WHERE PRODUSERID = :U AND PRODUSEREVENT = :E", {AUser, AEvent})
            .toInt();
    }

    // A client whose zone skips the hours of the log's clock now (a zone of the user's own): a login and the
    // wrong passwords after it are all logged, so the limit of three locks the account.
    void CheckTheLogInAZoneWithAGapNow()
    {
        WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        // The log's clock is the database's: a server's reading need not be UTC's.
        const QDateTime clock = Bank->Connection().ClockUtc();
        const ZoneScope zone(ZoneWithGapAt(clock));
        ASSERT_FALSE(QDateTime(clock.date(), clock.time()).isValid()) << "the zone has no gap now";
        TProdUsersKW u(Bank.get());
        ASSERT_TRUE(u.IsValidUserPW("MAYER", "Secret#1", true, true));
        u.AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login);
        EXPECT_EQ(LogCount("MAYER", "I"), 1);
        const QStringList shown = WrongPasswords(u, "MAYER", {"bad1", "bad2", "bad3"});
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown[0], "Password is not correct!\r\n\r\nRemaining tries 2");
        EXPECT_EQ(shown[1], "Password is not correct!\r\n\r\nRemaining tries 1");
        EXPECT_TRUE(shown[2].startsWith("Maximum allowed wrong password tries reached. (3)\r\n\r\nYour account is locked!"));
        EXPECT_EQ(Terminated, 1);
        EXPECT_TRUE(ReadUser("MAYER")->IsProdUserLocked());
        EXPECT_EQ(LogCount("MAYER", "P"), 3);
        // Every row is dated by the log's clock as it read, never by the local time it is not.
        DacStatement s(&Bank->Connection());
        s.SetSQL("SELECT PRODUSEREVENTDATE FROM PRODUSERLOG WHERE PRODUSERID = 'MAYER'");
        s.Open();
        for (; !s.Eof(); s.Next()) {
            const QDateTime stored = s.Value(0).toDateTime();
            EXPECT_TRUE(stored.isValid());
            EXPECT_LE(std::abs(WallClock(clock.date(), clock.time()).secsTo(stored)), 300)
                << stored.toString(Qt::ISODate).toStdString();
        }
    }

    // The client's clock reads another day than the log's (its zone set far ahead or behind): a password
    // expires by the log's clock, and a changed password's expiry is counted from the log's day.
    void CheckExpiryByTheLogsClock()
    {
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"), 90);
        // Twelve hours behind UTC and fourteen ahead the client's days differ: one of them is not the log's.
        const QDate today = Bank->Connection().ClockUtc().date();
        std::unique_ptr<ZoneScope> zone;
        for (const char* z : {"UTC+12", "UTC-14"}) {
            zone.reset();
            zone = std::make_unique<ZoneScope>(z);
            if (QDate::currentDate() != today)
                break;
        }
        ASSERT_NE(QDate::currentDate(), today) << "the client's clock reads the log's day";
        for (const auto& [days, expired] : std::vector<std::pair<int, bool>>{{-1, true}, {0, true}, {1, false}, {2, false}}) {
            TProdUsersKW u(Bank.get());
            u.ProdUserID = "X";
            u.PWExpireInterval = 90;
            u.PWExpireDate = WallClock(today.addDays(days));
            EXPECT_EQ(u.IsPWExpired(), expired) << days;
        }
        const auto u = ReadUser("MAYER");
        u->ChangePassword("Changed#2");
        EXPECT_EQ(ReadUser("MAYER")->PWExpireDate.date(), today.addDays(90));
        EXPECT_FALSE(ReadUser("MAYER")->IsPWExpired());
    }

    // The rows of AUser's log with the event AEvent that are lasting (read through a connection of its own).
    int CommittedLogCount(const QString& AUser, const QString& AEvent)
    {
        DacConnection c;
        c.Open(DacConnectionDef::FromConnectionString("READER", OtherClientConnectionString()));
        DacStatement s(&c);
        s.SetSQL("SELECT COUNT(*) FROM PRODUSERLOG WHERE PRODUSERID = :U AND PRODUSEREVENT = :E");
        s.ParamByName("U").Value = AUser;
        s.ParamByName("E").Value = AEvent;
        s.Open();
        return s.Value(0).toInt();
    }
    // A start of the program (the meta base opens the connection) whose login dialog, shown, gets AUser and
    // APassword and OK: whether it opened, the texts of the boxes it showed, and for each box the windows that stood
    // on the screen beside it (their names).
    struct StartRun
    {
        bool Opened = false;
        QStringList Boxes;
        QStringList Screens;
    };
    StartRun StartAndLogIn(const QString& AUser, const QString& APassword)
    {
        if (Con->Connected())
            Con->Close();
        Bank->SetStartParams({Dir.filePath("secapp"), "/SyncSecAreas"});
        TSecurityLoginFormKW login;
        Bank->SetSecurityLoginForm(&login);
        StartRun run;
        ScriptedMessageBoxes boxes{mrOk, mrOk, mrOk};
        boxes.WhileShown([&](const TMessageBoxRequestKW&) {
            QStringList shown;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    shown << w->objectName();
            shown.sort();
            run.Screens << shown.join(u',');
        });
        ScriptedModal modal([&](QDialog& d) {
            // Any other dialog (a password change) is cancelled.
            auto* dlg = dynamic_cast<TfrmSecLoginKW*>(&d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->show();
            dlg->UserIDEdit()->setText(AUser);
            dlg->PasswordEdit()->setText(APassword);
            dlg->accept();
            const int result = dlg->result();
            dlg->hide();
            return result;
        });
        run.Opened = Bank->SecurityOpen();
        Bank->SetSecurityLoginForm(nullptr);
        for (const auto& box : boxes.Shown())
            run.Boxes << box.Text;
        return run;
    }

    // The user event log refuses every row (ARefuseLog makes it so; a full log table, disk or quota): with a limit
    // of wrong passwords and without, starts with a wrong password, with the right one, and with the right one of an
    // account whose password has expired are all refused with the same words and no other box, each while the login
    // dialog still stands, so no verdict goes out unrecorded; nobody is logged in and no wrong password counts. Once
    // the log takes rows again (AAcceptLog), the right password logs in. AError is the database's error; ARefusal,
    // when given, gets the refusal's text.
    void CheckALoginThatCannotBeRecordedIsRefusedRightOrWrongAlike(const std::function<void()>& ARefuseLog,
                                                                   const std::function<void()>& AAcceptLog,
                                                                   const QString& AError, QString* ARefusal = nullptr)
    {
        for (const int limit : {3, 0}) {
            SCOPED_TRACE(limit);
            Restart();
            WriteSettings([&](TSecurityIniFileKW& f) {
                f.FForceLogin = "MLOG";
                f.FMaxWrongPasswordTries = limit;
            });
            Open();
            AddUser("MAYER", SecPasswordHash("Secret#1"));
            AddUser("OLD", SecPasswordHash("Secret#1"), 90, QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
            ARefuseLog();
            Bank->LogWriteAttempts = 2;
            QStringList answers, screens;
            for (const auto& [user, password] : std::vector<std::pair<QString, QString>>{
                     {"MAYER", "bad1"}, {"MAYER", "bad2"}, {"MAYER", "Secret#1"}, {"OLD", "Secret#1"}}) {
                SCOPED_TRACE((user + " " + password).toStdString());
                const StartRun run = StartAndLogIn(user, password);
                EXPECT_FALSE(run.Opened);
                EXPECT_FALSE(Bank->UserLoggedIn());
                ASSERT_EQ(run.Boxes.size(), 1) << run.Boxes.join("|").toStdString();
                answers << run.Boxes[0];
                screens << run.Screens[0];
            }
            EXPECT_TRUE(answers[0].startsWith(SecUnrecordedLoginMessage({}) + "\r\n\r\n")) << answers[0].toStdString();
            EXPECT_TRUE(answers[0].contains(AError)) << answers[0].toStdString();
            EXPECT_EQ(screens[0], "frmSecLoginKW") << "the wrong password's box stands over the login dialog";
            for (int i = 1; i < answers.size(); ++i) {
                EXPECT_EQ(answers[i], answers[0]) << i << ": a right password is told from a wrong one";
                EXPECT_EQ(screens[i], screens[0]) << i << ": a right password is told from a wrong one";
            }
            EXPECT_EQ(CommittedLogCount("MAYER", "P"), 0);
            EXPECT_EQ(CommittedLogCount("MAYER", "I"), 0);
            EXPECT_EQ(CommittedLogCount("OLD", "I"), 0);
            EXPECT_FALSE(ReadUser("MAYER")->IsProdUserLocked());
            AAcceptLog();
            if (ARefusal)
                *ARefusal = answers.value(0);
            const StartRun run = StartAndLogIn("MAYER", "Secret#1");
            EXPECT_TRUE(run.Opened) << run.Boxes.join("|").toStdString();
            EXPECT_EQ(CommittedLogCount("MAYER", "I"), 1);
        }
    }

    // At the last try (two of three wrong passwords counted) the right password logs in at the login dialog's OK:
    // the lock that a wrong password would write there, written beside the login row so that both need the same
    // room, is taken back, and the account stays as it was.
    void CheckARightLoginAtTheLastTryLeavesTheAccountAsItWas()
    {
        WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"), 90, WallClock(Bank->Connection().ClockUtc().date().addDays(30)));
        {
            TProdUsersKW u(Bank.get());
            ScriptedMessageBoxes boxes{mrOk, mrOk};
            EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad1", true, true));
            EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad2", true, true));
        }
        const auto before = ReadUser("MAYER");
        TProdUsersKW work(Bank.get());
        TfrmSecLoginKW dlg;
        dlg.Init(&work, "Login");
        dlg.UserIDEdit()->setText("MAYER");
        dlg.PasswordEdit()->setText("Secret#1");
        ScriptedMessageBoxes boxes;
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_FALSE(Bank->Connection().InTransaction());
        const auto after = ReadUser("MAYER");
        EXPECT_FALSE(after->IsProdUserLocked());
        EXPECT_EQ(after->PWCanExpire, before->PWCanExpire);
        EXPECT_EQ(after->PWExpireInterval, before->PWExpireInterval);
        EXPECT_EQ(after->PWExpireDate, before->PWExpireDate);
        EXPECT_EQ(CommittedLogCount("MAYER", "I"), 1);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERLOG WHERE PRODUSEREVENTTEXT = 'Account is locked'").toInt(), 0);
    }

    // The user's row cannot be claimed for a cause that lasts (ACause makes it so): a wrong and a right password
    // get no verdict, and the login ends saying that the row could not be held, with the database's error
    // (AError). Once the cause is gone (AUndo) nothing of the failed claims is left open: the next tries are
    // judged, and what they write lasts.
    void CheckAClaimThatFailsForALastingCause(const QStringList& ACause, const QString& AError, const QStringList& AUndo)
    {
        WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        for (const QString& sql : ACause)
            Exec(sql);
        CheckTriesAreRefusedUnjudged([&](const QString& AText) {
            EXPECT_TRUE(AText.startsWith(SecUnrecordedLoginMessage("The user's row could not be held: ")))
                << AText.toStdString();
            EXPECT_TRUE(AText.contains(AError)) << AText.toStdString();
        });
        for (const QString& sql : AUndo)
            Exec(sql);
        CheckTheNextTriesAreJudged();
    }

    // Another client holds the user's row (RowHolder, AWrite as there): a try waits no longer than the bound, is
    // not judged, right or wrong, and the login ends saying that another client holds the account. Once that client
    // is done, the next try is judged.
    void CheckAnotherClientHoldingTheRow(bool AWrite)
    {
        WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 3; });
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        Bank->ClaimWaitMs = 300;
        {
            const RowHolder holder(OtherClientConnectionString(), "MAYER", AWrite);
            CheckTriesAreRefusedUnjudged([](const QString& AText) {
                EXPECT_EQ(AText, SecUnrecordedLoginMessage("The user's row could not be held: another client holds "
                                                           "the account."));
            });
        }
        CheckTheNextTriesAreJudged();
    }

    // A wrong and the right password of MAYER are each refused unjudged with one box (AExpect checks its text),
    // and the login ends; nothing is counted.
    void CheckTriesAreRefusedUnjudged(const std::function<void(const QString&)>& AExpect)
    {
        const int before = Terminated;
        for (const char* password : {"bad", "Secret#1"}) {
            SCOPED_TRACE(password);
            TProdUsersKW u(Bank.get());
            ScriptedMessageBoxes boxes{mrOk};
            EXPECT_FALSE(u.IsValidUserPW("MAYER", password, true, true));
            ASSERT_EQ(boxes.Shown().size(), 1u);
            AExpect(boxes.Shown()[0].Text);
            EXPECT_TRUE(u.LoginEnded());
        }
        EXPECT_EQ(Terminated, before + 2);
        EXPECT_FALSE(Bank->Connection().InTransaction());
        EXPECT_EQ(CommittedLogCount("MAYER", "P"), 0);
    }
    // Nothing of refused tries is left open: a wrong password of MAYER is judged and counted for good, and the right
    // one is accepted.
    void CheckTheNextTriesAreJudged()
    {
        TProdUsersKW u(Bank.get());
        ScriptedMessageBoxes boxes{mrOk};
        EXPECT_FALSE(u.IsValidUserPW("MAYER", "bad", true, true));
        EXPECT_TRUE(u.IsValidUserPW("MAYER", "Secret#1", true, true));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Password is not correct!\r\n\r\nRemaining tries 2");
        EXPECT_EQ(CommittedLogCount("MAYER", "P"), 1);
    }

#ifdef TALVEX_SECLOGIN_PROBE
    struct ProbeRun
    {
        bool Accepted = false;
        bool Ended = false;
        QStringList Boxes;
    };
    // Clients of their own (processes), one per password, each check a password of AUser, all at once.
    std::vector<ProbeRun> TryAtOnce(const QString& AUser, const QStringList& APasswords)
    {
        const QString go = Dir.filePath("go");
        QFile::remove(go);
        std::vector<std::unique_ptr<QProcess>> probes;
        std::vector<QByteArray> out(APasswords.size());
        for (const QString& password : APasswords) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            p->setProcessEnvironment(env);
            p->setProgram(TALVEX_SECLOGIN_PROBE);
            p->setArguments({Dir.filePath("secapp"), AUser, password, go});
            p->start();
            probes.push_back(std::move(p));
        }
        // Every client has opened the database before any checks its password.
        QDeadlineTimer deadline(120000);
        for (size_t i = 0; i < probes.size(); ++i)
            while (!out[i].contains("ready\n") && !deadline.hasExpired() && probes[i]->state() != QProcess::NotRunning) {
                probes[i]->waitForReadyRead(50);
                out[i] += probes[i]->readAllStandardOutput();
            }
        QFile flag(go);
        EXPECT_TRUE(flag.open(QIODevice::WriteOnly));
        flag.close();
        std::vector<ProbeRun> runs;
        for (size_t i = 0; i < probes.size(); ++i) {
            EXPECT_TRUE(probes[i]->waitForFinished(120000));
            out[i] += probes[i]->readAllStandardOutput();
            EXPECT_EQ(probes[i]->exitCode(), 0) << out[i].toStdString() << probes[i]->readAllStandardError().toStdString();
            ProbeRun run;
            for (const QByteArray& line : out[i].split('\n')) {
                const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(line.indexOf('=') + 1)));
                if (line.startsWith("result="))
                    run.Accepted = value == "1";
                else if (line.startsWith("ended="))
                    run.Ended = true;
                else if (line.startsWith("box="))
                    run.Boxes << value;
            }
            runs.push_back(run);
        }
        return runs;
    }

    // Eight clients guess at once at the last try (four of five wrong passwords are logged), one of them
    // with the right password: one guess is judged, wrong or right; a wrong one locks the account, after
    // which every other guess is refused unjudged, and the right password too.
    void CheckParallelGuessesAtTheLastTry()
    {
        WriteSettings([](TSecurityIniFileKW& f) { f.FMaxWrongPasswordTries = 5; });
        Open();
        AddUser("MAYER", SecPasswordHash("Secret#1"));
        const QDateTime clock = Bank->Connection().ClockUtc();
        for (int i = 0; i < 4; ++i)
            Exec("INSERT INTO PRODUSERLOG (PRODUSERID, PRODUSEREVENTDATE, PRODUSEREVENT, PRODUSEREVENTTEXT) VALUES "
                 "('MAYER', :D, 'P', 'Wrong PW! earlier')",
                 {clock.addSecs(i - 60)});
        QStringList passwords;
        for (int i = 0; i < 8; ++i)
            passwords << (i == 5 ? QStringLiteral("Secret#1") : QStringLiteral("bad%1").arg(i));
        const std::vector<ProbeRun> runs = TryAtOnce("MAYER", passwords);
        int accepted = 0, limits = 0, refused = 0;
        for (const ProbeRun& run : runs) {
            accepted += run.Accepted;
            for (const QString& box : run.Boxes) {
                limits += box.startsWith("Maximum allowed wrong password tries reached. (5)\r\n\r\nYour account is locked!");
                refused += box == SecLockedMessage();
            }
        }
        EXPECT_EQ(LogCount("MAYER", "P"), 5) << "wrong passwords judged at the last try";
        EXPECT_EQ(limits, 1);
        EXPECT_LE(accepted, 1);
        EXPECT_EQ(refused, 7 - accepted);
        EXPECT_TRUE(ReadUser("MAYER")->IsProdUserLocked());
        ScriptedMessageBoxes boxes{mrOk};
        TProdUsersKW u(Bank.get());
        EXPECT_FALSE(u.IsValidUserPW("MAYER", "Secret#1", true, true));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, SecLockedMessage());
    }
#endif

    QTemporaryDir Dir;
    SecTestPool Pool;
    std::unique_ptr<TADxConnectionKW> Con;
    std::unique_ptr<TSecuritySchemabankKW> Bank;
    int Terminated = 0;
};

} // namespace talvex::test
