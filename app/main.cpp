// Talvex: entry of the program. The splash shows while the action module and the main data module are
// created (the data module's application component answers "/?" and "/Help" with the start-parameter help
// and ends the process); then the main window opens the repository named by "/Repository=<name>" or the
// repository manager, and the message loop runs until the main window closes.
//
// Without a display the program runs on the offscreen platform: boxes are printed instead of shown, the
// start runs to the end, and the program reports its version, its caption and the status bar's texts and
// ends instead of waiting for a user.
#include "GuardedApplication.h"
#include "HugePageHeap.h"
#include "ProgramWindows.h"
#include "actions/dmTalvexActions.h"
#include "dmTalvex.h"
#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "application/kwFApplStartParam.h"
#include "application/kwLook.h"
#include "main/fMain.h"
#include "main/fSplash.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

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

// Without a display, boxes are printed and answered as Escape would.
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
    else
        Print(stdout, QStringLiteral("Window: ") + dialog.windowTitle() + u'\n');
    return QDialog::Rejected;
}

// A window's title as a desktop shows it: the window system adds the application's display name, where
// one was set, to every title that does not end with it.
QString ShownTitle(const QWidget& AWindow)
{
    const QString title = AWindow.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    if (name == QCoreApplication::applicationName() || title.endsWith(name))
        return title;
    return title + QStringLiteral(" \u2014 ") + name;
}

// What a user would see, for runs without a display.
void PrintMainWindow(const TfrmMain& AMain)
{
    const TApplFileVersionInfoKW& version = ApplicationSkema().VersionInfo();
    QString text = version.ProductName() + u' ' + version.LongFileVersion() + u'\n';
    text += QStringLiteral("Caption: ") + ShownTitle(AMain) + u'\n';
    for (int i = 1; i < 4; ++i)
        text += QStringLiteral("Status %1: ").arg(i) + AMain.StatusPanelText(i) + u'\n';
    Print(stdout, text);
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    const bool headless = Headless();
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    S_InstallApplicationIcon();
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    // No application display name: the window system would add it to every title, and the main window's
    // title, the long product name, would name the program twice.
    if (headless) {
        S_SetMessageBoxService(std::make_unique<TConsoleMessageBoxes>());
        S_SetModalRunner(PrintDialog);
    }

    // Created in this order and freed in the reverse one after the message loop.
    std::unique_ptr<TdmFrmTalvexActions> actions;
    std::unique_ptr<TdmFrmTalvex> data;
    std::unique_ptr<TfrmMain> mainWindow;
    ShowSplash();
    {
        struct HideAtEnd
        {
            ~HideAtEnd() { HideSplash(); }
        } hide;
        actions = std::make_unique<TdmFrmTalvexActions>();
        InstallProgramWindows(*actions);
        data = std::make_unique<TdmFrmTalvex>();
        data->DataModuleCreateOrExit();
        mainWindow = std::make_unique<TfrmMain>(*actions);
        HideSplash();
        S_FitWindowToScreen(*mainWindow);
        mainWindow->show();
        mainWindow->FinalStartup();
    }
    if (headless) {
        PrintMainWindow(*mainWindow);
        mainWindow->close();
        QCoreApplication::processEvents();
        return 0;
    }
    // A repository manager cancelled at start has asked the program to end.
    const int rc = actions->TerminateRequested() ? 0 : app.exec();
    // The windows that closed with the main window (the ER diagrammer) are freed before the modules they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainWindow.reset();
    data.reset();
    actions.reset();
    return rc;
}
