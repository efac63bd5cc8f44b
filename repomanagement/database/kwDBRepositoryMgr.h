#pragma once
// Builds, removes, maintains and upgrades the repository database by running SQL script files, and keeps
// the schema version in a one-row version table. Each statement runs on its own, without a transaction.
// Every action writes a log tree (root, script, statement entries) that a window can show while it runs.
#include "dataaware/kwSqlobj.h"
#include "kwSqlParser.h"
#include "logging/kwLogTreeMsg.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TADxConnectionKW;
class TSchemabankKW;

enum class TDBRepositoryMgrActionKW {
    dbrmaMaintain,
    dbrmaDrop,
    dbrmaCreate,
    dbrmaUpdate,
    dbrmaRecreateIndexes,
    dbrmaRunScript,
    dbrmaNone,
};
QString DBRepositoryMgrActionText(TDBRepositoryMgrActionKW AAction);

// Runs ARun with the repository an action is for connected, and connects again afterwards what was
// connected before; false, with ARun not run, when that repository could not be connected (the reason has
// been told).
using TRunConnectedKW = std::function<bool(const std::function<void()>& ARun)>;

class TDBRepositoryMgrKW;
using TDBRepositoryMgrNotifyEventKW = std::function<void(TDBRepositoryMgrKW& AManager)>;
using TDBRepositoryMgrUpdateSQLScriptEventKW =
    std::function<void(TDBRepositoryMgrKW& AManager, const QString& ADBVersionStr)>;
using TDBRepositoryMgrExecSQLScriptEventKW =
    std::function<void(TDBRepositoryMgrKW& AManager, const QString& AScriptName)>;
using TDBRepositoryMgrExecSQLResultEventKW =
    std::function<void(TDBRepositoryMgrKW& AManager, bool AError, const QString& ASQLStatement,
                       const QString& AErrorText, TSQLParserErrorModeKW ASQLErrorMode)>;

class TDBRepositoryMgrKW
{
public:
    TDBRepositoryMgrKW();
    virtual ~TDBRepositoryMgrKW();
    TDBRepositoryMgrKW(const TDBRepositoryMgrKW&) = delete;
    TDBRepositoryMgrKW& operator=(const TDBRepositoryMgrKW&) = delete;

    QString ProjectName;
    TSQLServerTypeKW SQLServerType = TSQLServerTypeKW::SQLServerUnknown;
    QString SQLScriptPath;
    // The schema bank whose meta model lists the tables whose indexes Recreate Indexes rebuilds.
    TSchemabankKW* ObjectPool = nullptr;
    bool ExecuteAborted = false;
    bool ExecuteMaintenanceAfterCreate = true;
    bool ExecuteMaintenanceAfterUpdate = true;
    // The repository the manager acts on, as a window names it when it asks before an action: the name of
    // its definition and its database.
    QString RepositoryName;
    QString RepositoryDatabase;
    // Set when the connection given to Init is to be switched to the repository only while an action runs
    // (a window that only shows the actions then leaves the open repository alone); none: the connection
    // is used as it is.
    TRunConnectedKW RunConnected;

    TDBRepositoryMgrNotifyEventKW OnBeforeCreateSQL, OnAfterCreateSQL, OnBeforeDropSQL, OnAfterDropSQL,
        OnBeforeMaintenanceSQL, OnAfterMaintenanceSQL, OnBeforeUpdateSQL, OnAfterUpdateSQL, OnBeforeRecreateIndexes,
        OnAfterRecreateIndexes;
    TDBRepositoryMgrUpdateSQLScriptEventKW OnBeforeUpdateSQLScript, OnAfterUpdateSQLScript;
    TDBRepositoryMgrExecSQLScriptEventKW OnBeforeExecSQLScript, OnAfterExecSQLScript;
    TDBRepositoryMgrExecSQLResultEventKW OnExecSQLResult;

    const QString& DBVersionNeeded() const { return FDBVersionNeeded; }
    void SetDBVersionNeeded(const QString& AValue);
    const QString& VersionTableName() const { return FVersionTable; }
    const QString& VersionColumnName() const { return FVersionColumn; }

    void Init(TADxConnectionKW* AConnection, TLogTreeMessageKW* AParentLogTreeMessage);
    TLogTreeMessageListKW& LogTreeMessageList() const;

    void AddCreateSQLScripts(const QString& AScriptName);
    void AddDropSQLScripts(const QString& AScriptName);
    void AddMaintenanceSQLScripts(const QString& AScriptName);
    void AddUpdateSQLScripts(const QString& AScriptName);
    int GetScriptCount(TDBRepositoryMgrActionKW AType) const;
    QString GetScriptFileName(TDBRepositoryMgrActionKW AType, int AScriptIndex) const;

    void ExecuteCreateSQL();
    void ExecuteDropSQL();
    void ExecuteMaintenanceSQL();
    void ExecuteUpdateSQL();
    void ExecuteRecreateIndexes();
    void ExecuteSingleSQLScript(const QString& AScriptName);

    QString GetDBVersionCurrent();
    bool IsDBUpdateNeeded();

    // Versions: "05.00.00" is 50000; only the first six digits count.
    static int VersionNumberOf(const QString& AVersion);
    static QString VersionTextOf(int ANumber);

protected:
    virtual void DoExecSQLResult(bool AError, const QString& ASQLStatement, const QString& AErrorText,
                                 TSQLParserErrorModeKW ASQLErrorMode);

private:
    const QStringList* ScriptList(TDBRepositoryMgrActionKW AType) const;
    QString FullScriptName(const QString& AStored) const;
    void RunScript(const QString& AFullName);
    void OpenRoot(TDBRepositoryMgrActionKW AAction);
    void FinalizeRoot();
    void RunScriptsOf(TDBRepositoryMgrActionKW AAction, const char* ANoScriptsMessage);
    void StoreVersion(const QString& AVersion);
    void ExecDirect(const QString& ASQL);

    TADxConnectionKW* FConnection = nullptr;
    TLogTreeMessageKW* FParentLog = nullptr;
    std::unique_ptr<TLogTreeMessageListKW> FOwnLog;
    TLogTreeMessageKW* FRootLog = nullptr;
    TLogTreeMessageKW* FScriptLog = nullptr;
    // In a log of its own the statements and indexes are followed as they run; inside another process's
    // log (an extraction that recreates the repository) they are details a viewer does not unfold.
    bool FollowsDetails() const { return FParentLog == nullptr; }
    TLogTreeMessageKW* FStmtLog = nullptr;
    QString FDBVersionNeeded;
    QString FVersionTable = QStringLiteral("SCHEMABANKDBVERSION");
    QString FVersionColumn = QStringLiteral("DBVERSION");
    QStringList FCreateScripts, FDropScripts, FMaintenanceScripts, FUpdateScripts;
};
