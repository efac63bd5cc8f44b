/*
 * Points a repository manager at the caller's connection, lets it run the SQLite create scripts
 * and record version 05.00.00, and then inserts the starting rows through a query of its own,
 * which needs the tables those scripts make.
 */
#include "TalvexEmptyRepository.h"

#include "connections/kwADx.h"
#include "database/kwDBRepositoryMgr.h"

void CreateEmptyRepositorySchema(TADxConnectionKW& AConnection, const QString& AScriptPath, const QString& AERPCode)
{
    TDBRepositoryMgrKW mgr;
    mgr.Init(&AConnection, nullptr);
    mgr.SQLServerType = TSQLServerTypeKW::SQLServerSQLite;
    mgr.SQLScriptPath = AScriptPath;
    mgr.SetDBVersionNeeded(QStringLiteral("05.00.00"));
    mgr.AddCreateSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Tables.sql"));
    // Scripts of one kind run in the order they are added, so the old views are dropped before the
    // next script creates them.
    mgr.AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views_Drop.sql"));
    mgr.AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views.sql"));
    mgr.ExecuteCreateSQL();
    TADxQueryKW q;
    q.SetConnection(&AConnection);
    for (const char* sql : {"INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID, SHORT_DESC) VALUES ('E', 'English')",
                            "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('ERPTYPE', :ERP)",
                            "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('DBCHARENCD', "
                            "'UTF-8')"}) {
        q.SetSQLText(QString::fromLatin1(sql));
        // Just one of the three statements has the :ERP placeholder, so the parameter is bound for
        // that one alone.
        if (q.SQLText().contains(QLatin1String(":ERP")))
            q.ParamByName(QStringLiteral("ERP")).Value = AERPCode;
        q.ExecSQL();
    }
}
