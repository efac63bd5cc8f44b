#pragma once
// A new, empty SQLite repository for a benchmark: the schema bank over the program's meta file (owner of the
// repository's object pool) and a connection to a repository file made by the creation scripts.
#include "TalvexPoolObj.h"
#include "connections/kwADx.h"
#include "database/kwDBRepositoryMgr.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "settings/TalvexRepoSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdio>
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

// One statement on the benchmark's repository.
inline void BenchExec(TADxConnectionKW& ACon, const QString& ASql)
{
    TADxQueryKW q;
    q.SetConnection(&ACon);
    q.SetSQLText(ASql);
    q.ExecSQL();
}

// Prints the query plan of a statement, one line per step, and counts the steps that scan a repository table
// without an index. The language list (alias L in the views) is a handful of rows; any other table must be
// reached through an index: a search, or a walk of an index in the order asked for.
inline int PrintPlan(TADxConnectionKW& ACon, const QString& ASql)
{
    TADxQueryKW q;
    q.SetConnection(&ACon);
    q.SetParamCheck(false);
    QString sql = ASql;
    // Unbound parameters are fine for a plan; the text only needs them as literals.
    sql.replace(QRegularExpression(QStringLiteral(":[A-Za-z_][A-Za-z0-9_]*")), QStringLiteral("'X'"));
    q.SetSQLText(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    q.Open();
    int scans = 0;
    std::printf("  plan of: %s\n", qPrintable(ASql.simplified().left(160)));
    for (; !q.Eof(); q.Next()) {
        const QString step = q.Fields()[3].AsString();
        std::printf("    %s\n", qPrintable(step));
        static const QRegularExpression languageScan(QStringLiteral("^SCAN (L|DD_LANGUAGE)\\b"));
        if (step.startsWith(QLatin1String("SCAN")) && !languageScan.match(step).hasMatch() &&
            !step.contains(QLatin1String("USING")) && !step.contains(QLatin1String("CONSTANT"))) {
            std::printf("    ^ scans a table without an index\n");
            ++scans;
        }
    }
    return scans;
}
