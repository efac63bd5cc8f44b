// Builds the Demo repository that ships beside the program:
//     talvex_demorepo <SQLScripts folder> <target file> [<connection definition file> <sample source> [<ERP type>]]
// With the connection definition and the sample it also writes the connection definition (UDL) of the Demo
// repository's source, an SQLite connection to the sample source beside the program, which the program's
// first opening of the empty Demo repository extracts. The ERP type code (default "SAP") is the one the
// repository records; the PeopleSoft Demo repository is made with "PSoft".
// The repository is created from the program's own SQL scripts through the repository database manager,
// so it is exactly what the program would create; the target is replaced only when it is complete.
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "database/TalvexEmptyRepository.h"
#include "settings/TalvexRepoSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 5 && args.size() != 6) {
        std::fprintf(stderr, "usage: talvex_demorepo <SQLScripts folder> <target file> [<UDL file> <sample source> "
                             "[<ERP type>]]\n");
        return 2;
    }
    const QString erpType = args.size() == 6 ? args.at(5) : QStringLiteral("SAP");
    if (ERPTypeFromUniqueID(erpType) == TERPType::ERPTypeUnknown) {
        std::fprintf(stderr, "talvex_demorepo: unknown ERP type %s\n", qPrintable(erpType));
        return 2;
    }
    const QString target = QFileInfo(args.at(2)).absoluteFilePath();
    const QString building = target + QStringLiteral(".building");
    QFile::remove(building);
    try {
        TTalvexRepoSetting setting;
        setting.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        setting.RepoSQLiteDBFileName = building;
        {
            TADxConnectionKW con(QStringLiteral("DemoRepo"));
            con.SetConnectionName(QStringLiteral("TALVEXDEMO"));
            setting.OpenRepoDB(con, true);
            CreateEmptyRepositorySchema(con, args.at(1), erpType);
            con.Close();
        }
        if (args.size() >= 5) {
            // The definition lies in the program's folder and names a sample inside it from there, so that a
            // copied or installed program reads its own samples; a sample elsewhere keeps its full path.
            const QDir folder(QFileInfo(args.at(3)).absolutePath());
            folder.mkpath(QStringLiteral("."));
            const QString sample = QFileInfo(args.at(4)).absoluteFilePath();
            const QString relative = folder.relativeFilePath(sample);
            DacWriteUdlFile(args.at(3), QStringLiteral("Provider=SQLite;Data Source=") +
                                            (relative.startsWith(QLatin1String("../")) ? sample : relative));
        }
        QFile::remove(target);
        if (!QFile::rename(building, target))
            throw Exception(QStringLiteral("cannot move the repository to ") + target);
    } catch (const std::exception& e) {
        QFile::remove(building);
        std::fprintf(stderr, "talvex_demorepo: %s\n", e.what());
        return 1;
    }
    return 0;
}
