// Talvex: entry of the program. The application component answers "/?" and "/Help" with the start-parameter
// help and ends the process; otherwise the version is reported. Without a display the program runs on the
// offscreen platform, prints the help instead of showing it, and never waits on a modal window.
#include "kwAppl.h"
#include "kwDialogUtils.h"
#include "kwFApplStartParam.h"
#include "kwLook.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

namespace {

bool Headless()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("offscreen") || platform.startsWith("minimal");
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void Print(FILE* stream, const QString& text)
{
    QTextStream out(stream);
    out << text;
}

// Without a display, windows are printed rather than shown, and boxes answer as Escape would.
class TConsoleMessageBoxes : public TMessageBoxServiceKW
{
public:
    int Show(const TMessageBoxRequestKW& Request) override
    {
        Print(stderr, Request.Caption + QStringLiteral(": ") + Request.Text + u'\n');
        return Request.EscapeButton;
    }
};

int PrintDialog(QDialog& dialog)
{
    if (auto* help = dynamic_cast<TfrmApplStartParamKW*>(&dialog))
        Print(stdout, help->Text());
    return QDialog::Rejected;
}

// The program's own start parameters, added to the framework's help.
void AddStartParamDescr(QStringList& ADescr)
{
    const QString exe = ApplicationSkema().ApplicationProjectName();
    ADescr << QString() << QStringLiteral("/Repository=<RepositoryName>")
           << QStringLiteral("Repository name that should be opened by default")
           << QStringLiteral("Example: %1 /Repository=\"ERP London\"").arg(exe) << QString()
           << QStringLiteral("/UseAnyDACFileMonitor=<TraceFileName>")
           << QStringLiteral("Traces DBMS traffic to a file (only for support cases)")
           << QStringLiteral("Example: %1 /UseAnyDACFileMonitor=/tmp/Talvex.trc").arg(exe);
}

} // namespace

int main(int argc, char** argv)
{
    const bool headless = Headless();
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    S_InstallApplicationIcon();
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    if (headless) {
        S_SetMessageBoxService(std::make_unique<TConsoleMessageBoxes>());
        S_SetModalRunner(PrintDialog);
    }

    TApplicationSkemaKW appl;
    appl.SetEpochPivot(50);
    appl.IncSearchDelay = 3000;
    appl.OnAddStartParamDescr = AddStartParamDescr;
    appl.Loaded();

    const TApplFileVersionInfoKW& version = appl.VersionInfo();
    Print(stdout, version.ProductName() + u' ' + version.LongFileVersion() + u'\n');
    return 0;
}
