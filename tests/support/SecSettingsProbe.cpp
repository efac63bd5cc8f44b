// A small program for the security settings tests that run it as another operating-system user: a meta base
// with security (the tests' model) reads its settings file as a start does, or, started with /SetDBAccess,
// fills the database access dialog (database user "probe", password "probepw", INTERNAL's password
// "Probe#Intern1", no limit of wrong passwords) and presses OK.
//
//   talvex_secsettings_probe <executable> <shared folder> [start parameters...]
//
// Prints "file=", "user=", "password=" and "internal=" lines (the settings read), or "written=" and the file
// after the dialog, or "error=" and the message of the error raised, each value percent-encoded (messages
// hold line breaks); the exit code is 0, or 2 after an error.
// The per-user settings (and password key) lie below the folder TALVEX_TEST_SETTINGS_DIR.
#include "SecProbeSupport.h"

#include "kwSecDBAccess.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: talvex_secsettings_probe <executable> <shared folder> [start parameters...]\n");
        return 1;
    }
    talvex::test::PrepareProbeSettings();

    const QStringList args = app.arguments();
    const QString exe = args[1];
    QStringList params{exe};
    params << args.mid(3);
    talvex::test::SecTestPool pool;
    TSecuritySchemabankKW bank;
    bank.OpenOnLoad = false;
    bank.MetaAssign(talvex::test::SecTestModel());
    TSchemabankOwnedPoolKW::CreateFor<talvex::test::SecTestObjectPool>(bank);
    bank.SetSecurityPool(&pool);
    bank.SetExeFileName(exe);
    bank.SetSharedSettingsFolder(args[2]);
    bank.SetStartParams(params);
    try {
        if (bank.StartParamExist(QStringLiteral("/SetDBAccess"))) {
            talvex::test::ScriptedModal modal([](QDialog& d) {
                auto& dlg = dynamic_cast<TfrmSecDBPasswordKW&>(d);
                dlg.InitDBConnectionControls({}, QStringLiteral("Provider=SQLite;Data Source=probe.db"));
                dlg.SetDBUserName(QStringLiteral("probe"));
                dlg.SetDBPassword(QStringLiteral("probepw"));
                dlg.SetMaxWrongPasswordTries(0);
                dlg.SetInternalUser(true);
                dlg.InternalPasswordEdit()->setText(QStringLiteral("Probe#Intern1"));
                dlg.InternalPasswordConfirmEdit()->setText(QStringLiteral("Probe#Intern1"));
                dlg.accept();
                return dlg.result();
            });
            if (!bank.ShowSetDBAccessDialog()) {
                talvex::test::ProbePrint("error", QStringLiteral("the dialog was not accepted"));
                return 2;
            }
            talvex::test::ProbePrint("written", bank.SecurityIniFile());
            return 0;
        }
        const TSecurityIniFileKW& file = bank.SecurityIniFileObj();
        talvex::test::ProbePrint("file", file.IniFileName);
        talvex::test::ProbePrint("user", file.FDBUserName);
        talvex::test::ProbePrint("password", file.FDBPassword);
        talvex::test::ProbePrint("internal", file.FInternalUserPasswordHash);
        return 0;
    } catch (const std::exception& e) {
        talvex::test::ProbePrint("error", QString::fromUtf8(e.what()));
        return 2;
    }
}
