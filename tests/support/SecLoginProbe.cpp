// A client of the security tests that guess in parallel: a meta base with security (the tests' model) opens
// the database its settings file names, says "ready", waits until the go file exists, then checks one user id
// and password as the login dialog does (logging a wrong one, showing errors) and answers every box with OK.
//
//   talvex_seclogin_probe <executable> <user id> <password> <go file>
//
// The settings file is the one beside <executable>. Prints "ready", then "result=1" (accepted) or "result=0",
// a "box=" line per box shown and "ended=1" when the login was ended, each value percent-encoded; the exit
// code is 0, or 2 with an "error=" line after an error. The per-user settings (and password key) lie below the
// folder TALVEX_TEST_SETTINGS_DIR.
#include "SecProbeSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

class OkToEveryBox : public TMessageBoxServiceKW
{
public:
    int Show(const TMessageBoxRequestKW& ARequest) override
    {
        talvex::test::ProbePrint("box", ARequest.Text);
        return ARequest.DefaultButton;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: talvex_seclogin_probe <executable> <user id> <password> <go file>\n");
        return 1;
    }
    talvex::test::PrepareProbeSettings();

    const QStringList args = app.arguments();
    const QString exe = args[1];
    talvex::test::SecTestPool pool;
    TSecuritySchemabankKW bank;
    bank.OpenOnLoad = false;
    bank.MetaAssign(talvex::test::SecTestModel());
    TSchemabankOwnedPoolKW::CreateFor<talvex::test::SecTestObjectPool>(bank);
    bank.SetSecurityPool(&pool);
    bank.SetExeFileName(exe);
    bank.SetSharedSettingsFolder(QFileInfo(exe).absolutePath() + QStringLiteral("/no-shared-installation"));
    bank.SetStartParams({exe});
    bank.LogRetryDelayMs = 10;
    bool ended = false;
    bank.OnTerminateApplication = [&ended] { ended = true; };
    TADxConnectionKW connection(QStringLiteral("dbSecApp"));
    connection.SetConnectionName(QStringLiteral("SECAPP"));
    S_SetMessageBoxService(std::make_unique<OkToEveryBox>());
    try {
        if (!bank.SecurityOpen()) {
            talvex::test::ProbePrint("error", QStringLiteral("the meta base did not open"));
            return 2;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        while (!QFileInfo::exists(args[4]))
            QThread::msleep(1);
        TProdUsersKW user(&bank);
        talvex::test::ProbePrint("result", user.IsValidUserPW(args[2], args[3], true, true) ? QStringLiteral("1") : QStringLiteral("0"));
        if (ended)
            talvex::test::ProbePrint("ended", QStringLiteral("1"));
        return 0;
    } catch (const std::exception& e) {
        talvex::test::ProbePrint("error", QString::fromUtf8(e.what()));
        return 2;
    }
}
