// Builds the Demo repository that ships beside the program:
//     talvex_demorepo <SQLScripts folder> <target file> [<connection definition file> <sample source> [<ERP code>]]
// With the connection definition and sample source it also writes the connection definition (UDL) of the
// Demo repository's source, an SQLite connection to the sample source beside the program, which the
// program's first opening of the empty Demo repository extracts. The ERP code (default SAP) is the ERP type
// the repository is stamped with.
// The repository is created from the program's own SQL scripts through the repository database manager,
// so it is exactly what the program would create; the target is replaced only when it is complete.
#include "dac/DacConnectionDef.h"
#include "database/kwDBRepositoryMgr.h"
#include "kwADx.h"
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
                             "[<ERP code>]]\n");
        return 2;
    }
    const QString erpCode = args.size() == 6 ? args.at(5) : QStringLiteral("SAP");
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
            TDBRepositoryMgrKW mgr;
            mgr.Init(&con, nullptr);
            mgr.SQLServerType = TSQLServerTypeKW::SQLServerSQLite;
            mgr.SQLScriptPath = args.at(1);
            mgr.SetDBVersionNeeded(QStringLiteral("05.00.00"));
            mgr.AddCreateSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Tables.sql"));
            mgr.AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views_Drop.sql"));
            mgr.AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views.sql"));
            mgr.ExecuteCreateSQL();
            TADxQueryKW q;
            q.SetConnection(&con);
            for (const char* sql :
                 {"INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')",
                  "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('DBCHARENCD', "
                  "'UTF-8')"}) {
                q.SetSQLText(QString::fromLatin1(sql));
                q.ExecSQL();
            }
            q.SetSQLText(QStringLiteral("INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES "
                                        "('ERPTYPE', :ERP)"));
            q.ParamByName(QStringLiteral("ERP")).Value = erpCode;
            q.ExecSQL();
            con.Close();
        }
        if (args.size() >= 5) {
            QDir().mkpath(QFileInfo(args.at(3)).absolutePath());
            DacWriteUdlFile(args.at(3), QStringLiteral("Provider=SQLite;Data Source=") +
                                            QFileInfo(args.at(4)).absoluteFilePath());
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
