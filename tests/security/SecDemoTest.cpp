// talvex_secdemo as its entry runs it: the security database it creates, and the end of the program at the
// wrong-password limit of "Change user...".
#include "SecDemo.h"

#include "ScriptedDialogs.h"
#include "SecTestSupport.h"

#include "kwSecIniFile.h"
#include "kwSecLogin.h"
#include "kwSecPassword.h"
#include "kwSecUsers.h"

#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using talvex::test::ScriptedMessageBoxes;
using talvex::test::ScriptedModal;

class SecDemoProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The mode a new file gets where the process lets every local user read what it creates.
        FOldMask = umask(022);
        TSecurityIniFileKW f("SECDEMO", &TCryptoHashSHA1KW::Create, &TCryptoSymTwofishKW::Create);
        f.IniFileName = Dir.filePath("secdemo.INI");
        f.FDBUserName = "demo";
        f.FDBPassword = "demopw";
        f.FConnectionString = "Provider=SQLite;Data Source=" + Database();
        f.FForceLogin = "MLOG";
        f.FEnableInternal = "Yes";
        f.FInternalUserPasswordHash = SecPasswordHash("Intern#1");
        f.FMaxWrongPasswordTries = 2;
        f.WriteIniFile();
    }
    void TearDown() override { umask(FOldMask); }

    QString Database() const { return Dir.filePath("secdemo.sqlite"); }
    // The program as started with AParams (after the executable's name).
    std::unique_ptr<SecDemo> Start(bool AAdmin, const QStringList& AParams = {})
    {
        auto demo = std::make_unique<SecDemo>(AAdmin);
        demo->Bank().SetExeFileName(Dir.filePath("secdemo"));
        demo->Bank().SetStartParams(QStringList{Dir.filePath("secdemo")} + AParams);
        demo->Bank().LogRetryDelayMs = 0;
        return demo;
    }
    // A modal runner that types into the login dialog and presses OK until it closes; counts the tries.
    TModalRunnerKW Type(const QString& AID, const QString& APassword, int& ATries)
    {
        return [AID, APassword, &ATries](QDialog& d) {
            auto& dlg = dynamic_cast<TfrmSecLoginKW&>(d);
            bool closed = false;
            QObject::connect(&dlg, &QDialog::finished, [&closed] { closed = true; });
            while (!closed && ATries < 5) {
                dlg.UserIDEdit()->setText(AID);
                dlg.PasswordEdit()->setText(APassword);
                ++ATries;
                dlg.accept();
            }
            return dlg.result();
        };
    }

    QTemporaryDir Dir;

private:
    mode_t FOldMask = 0;
};

TEST_F(SecDemoProgram, TheSecurityDatabaseItCreatesIsTheOwnersOnly)
{
    const auto demo = Start(true);
    ASSERT_TRUE(demo->Open());
    ASSERT_TRUE(demo->CreateTables());
    struct stat st = {};
    ASSERT_EQ(stat(QFile::encodeName(Database()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// INTERNAL is never locked: at the limit of "Change user..." the program ends, as at its start.
TEST_F(SecDemoProgram, GuessingInternalThroughChangeUserEndsTheProgram)
{
    {
        const auto admin = Start(true);
        ASSERT_TRUE(admin->Open() && admin->CreateTables());
    }
    const auto demo = Start(false, {"/SyncSecAreas"});
    {
        int tries = 0;
        ScriptedModal modal(Type("INTERNAL", "Intern#1", tries));
        ASSERT_TRUE(demo->Open());
        EXPECT_EQ(tries, 1);
    }
    EXPECT_FALSE(demo->TerminateRequested());
    auto* change = demo->Window().findChild<QAction*>("actChangeUser");
    ASSERT_NE(change, nullptr);
    int tries = 0;
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    ScriptedModal modal(Type("INTERNAL", "guess", tries));
    change->trigger();
    EXPECT_EQ(tries, 2);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].Text, "Maximum allowed wrong password tries reached. (2)");
    EXPECT_TRUE(demo->TerminateRequested());
}

} // namespace
