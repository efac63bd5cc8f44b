// Talvex: entry of the program. For now it answers the start parameters the framework knows without a
// window: "/?" and "/Help" print the start-parameter help, "/Version" prints the version.
#include "TalvexVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QTextStream out(stdout);
    out << "Talvex " << TALVEX_VERSION_STRING << "\n";
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString& a : args) {
        if (a.compare(QLatin1String("/?"), Qt::CaseInsensitive) == 0
            || a.compare(QLatin1String("/Help"), Qt::CaseInsensitive) == 0) {
            out << "Start parameters:\n"
                << "/Repository=<RepositoryName>\n  Example: " << exe << " /Repository=MyRepository\n"
                << "/UseAnyDACFileMonitor=<TraceFileName>\n  Example: " << exe
                << " /UseAnyDACFileMonitor=trace.txt\n";
            return 0;
        }
    }
    return 0;
}
