#pragma once
// A new, empty SQLite repository for a benchmark: the schema bank over the program's meta file (owner of the
// repository's object pool) and a connection to a repository file made by the creation scripts.
#include "TalvexPoolObj.h"
#include "database/kwDBRepositoryMgr.h"
#include "kwADx.h"
#include "kwMetObj.h"
#include "kwSchBank.h"
#include "settings/TalvexRepoSettings.h"

#include <QFile>
#include <memory>

struct TBenchRepository
{
    std::unique_ptr<TSchemabankKW> Bank = NewBank();
    TTalvexRepoSetting Setting;
    TADxConnectionKW Con{QStringLiteral("BenchRepo")};

    explicit TBenchRepository(const QString& AFileName)
    {
        ObjectPool_Talvex()->RegisterOwner(Bank.get());
        Setting.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        Setting.RepoSQLiteDBFileName = AFileName;
        QFile::remove(AFileName);
        Con.SetConnectionName(Bank->Meta()->ConnectionName());
        Setting.OpenRepoDB(Con, true);
        TDBRepositoryMgrKW mgr;
        mgr.Init(&Con, nullptr);
        mgr.SQLServerType = TSQLServerTypeKW::SQLServerSQLite;
        mgr.SQLScriptPath = QStringLiteral(TALVEX_SQLSCRIPTS_DIR);
        mgr.SetDBVersionNeeded(QStringLiteral("05.00.00"));
        mgr.AddCreateSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Tables.sql"));
        mgr.AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views_Drop.sql"));
        mgr.AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views.sql"));
        mgr.ExecuteCreateSQL();
    }

    static std::unique_ptr<TSchemabankKW> NewBank()
    {
        auto bank = std::make_unique<TSchemabankKW>();
        auto meta = std::make_unique<TMetaKW>();
        meta->SetMetaStreamFileName(QStringLiteral(TALVEX_META_FILE));
        meta->ReadFromStream(false);
        bank->MetaAssign(std::move(meta));
        return bank;
    }
};
