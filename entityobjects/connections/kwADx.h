#pragma once
// The framework's connections, connection manager and query over the data-access layer (platform/dac).
//
// A TADxConnectionKW is known by its upper-case ConnectionName. It keeps no connection parameters of its
// own: at every connect it reads them from the connection-definition file "<NAME>.udl" (folder: see
// TADxConnectionPoolKW::CurrentUDLPath) or from a connection string given directly, so an edited file or
// a changed string takes effect at the next connect. After connecting it takes the server's identifier
// case rules into its SQLServerDef. Every connection registers with the process's pool, which finds
// connections by name; owners (data modules) own their connections.
#include "dataaware/kwSqlobj.h"

#include "dac/DacConnection.h"
#include "dac/DacStatement.h"
#include "db/MemDataSet.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TADxQueryKW;

using TADxIsolationLevelKW = DacIsolationLevel;

// Called when a definition is imported, after the built-in rules, with the definition about to be used
// (its data-type map may be changed).
using TADxBeforeWriteDBMSOptionsEventKW = std::function<void(const QString& ADriverID, DacConnectionDef& ADef)>;
// Called when a definition is imported with its items as "key=value" lines; changes are taken over.
using TADxBeforeWriteDBMSSettingsEventKW = std::function<void(QStringList& ASettings, int AReserved)>;

class TADxConnectionKW
{
public:
    explicit TADxConnectionKW(const QString& AComponentName = {});
    virtual ~TADxConnectionKW();
    TADxConnectionKW(const TADxConnectionKW&) = delete;
    TADxConnectionKW& operator=(const TADxConnectionKW&) = delete;

    const QString& ComponentName() const { return FComponentName; }

    const QString& ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString& AValue);
    const QString& ConnectionDefNameOverride() const { return FConnectionDefNameOverride; }
    void SetConnectionDefNameOverride(const QString& AValue);
    const QString& DirectADOConnectionString() const { return FDirectADOConnectionString; }
    void SetDirectADOConnectionString(const QString& AValue);
    bool ConnectionNameCheck() const { return FConnectionNameCheck; }
    void SetConnectionNameCheck(bool AValue);
    // A connection that only reads (a source): its SQLite file is opened read-only, and a missing file is an
    // error rather than a new empty database. Taken at the next connect.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    // ConnectionDefNameOverride when set, else ConnectionName.
    QString EffectiveConnectionDefName() const;
    // The name of the definition imported last; empty when none could be imported.
    const QString& ConnectionDefName() const { return FConnectionDefName; }
    const DacConnectionDef& ConnectionDef() const { return FDef; }

    TSQLServerDefReadWriteKW& SQLServerDef() { return FSQLServerDef; }
    void SQLServerDefAssignServerType(TSQLServerTypeKW ASQLServerType) { FSQLServerDef.SetSQLServerType(ASQLServerType); }
    void SQLServerDefAssignSeekCaseSens(TSQLServerCaseSensitivityKW ASeekCaseSens) { FSQLServerDef.SetSeekCaseSens(ASeekCaseSens); }
    TADxIsolationLevelKW IsolationLevel() const { return FDac.IsolationLevel(); }
    void SetIsolationLevel(TADxIsolationLevelKW AValue) { FDac.SetIsolationLevel(AValue); }

    TADxBeforeWriteDBMSOptionsEventKW OnBeforeWriteDBMSOptions;
    TADxBeforeWriteDBMSSettingsEventKW OnBeforeWriteDBMSSettings;

    void Open();
    void Close();
    bool Connected() const { return FDac.Connected(); }
    void SetConnected(bool AValue) { AValue ? Open() : Close(); }

    void BeginTrans() { FDac.StartTransaction(); }
    void CommitTrans() { FDac.Commit(); }
    void RollbackTrans() { FDac.Rollback(); }
    bool InTransaction() const { return FDac.InTransaction(); }

    // "?" when not connected.
    QString CurrentUserName() const;
    QString CurrentDataBaseName() const;

    void SchemaTableNameList(QStringList& ATableNameList) const;
    void SchemaViewNameList(QStringList& AViewNameList) const;
    bool SchemaTableExists(const QString& ATableName) const;
    bool SchemaViewExists(const QString& AViewName) const;
    // Opened catalog queries; the caller owns them.
    std::unique_ptr<TADxQueryKW> SchemaCreateColumnDataSet(const QString& ATableOrViewName);
    std::unique_ptr<TADxQueryKW> SchemaCreateIndexDataSet(const QString& ATableName);
    std::unique_ptr<TADxQueryKW> SchemaCreateIndexColumnDataSet(const QString& ATableName, const QString& AIndexName);
    bool SchemaIndexExists(const QString& ATableName, const QString& AIndexName);
    void SchemaIndexNameList(const QString& ATableName, QStringList& AIndexNameList, bool ASkipPKIndex);

    // Writes a line to the trace when tracing is on.
    void Trace(const QString& AText) const { FDac.Trace(AText); }
    DacConnection& Dac() { return FDac; }
    const DacConnection& Dac() const { return FDac; }

    // Imports the definition of the effective name from its file; quiet (ARaiseError false) after a name
    // change, raising at connect.
    void ImportFromFile(bool ARaiseError);

private:
    void CheckDisconnected() const;
    void CheckConnected() const;
    QString ClassName() const { return QStringLiteral("TADxConnectionKW"); }
    void ImportString(const QString& AString);
    void ReadCaseRules();
    QString MetaName(const QString& AName) const { return FSQLServerDef.MetaDataCaseSensApplyTo(AName); }

    QString FComponentName;
    QString FConnectionName;
    QString FConnectionDefNameOverride;
    QString FDirectADOConnectionString;
    QString FConnectionDefName;
    bool FConnectionNameCheck = true;
    bool FReadOnly = false;
    TSQLServerDefReadWriteKW FSQLServerDef;
    DacConnectionDef FDef;
    DacConnection FDac;
};

// The Data Links dialog: edits a connection string (preset with AInitial); nullopt when cancelled.
using TADxDataLinksDialogKW = std::function<std::optional<QString>(const QString& AInitial)>;

class TADxConnectionPoolKW
{
public:
    TADxConnectionPoolKW();
    ~TADxConnectionPoolKW();

    TADxConnectionKW* GetConnectionByConnectionName(const QString& AConnectionName);
    // Raises: connections are not created on demand.
    TADxConnectionKW& GetOrCreateConnectionByConnectionName(const QString& AConnectionName);
    const std::vector<TADxConnectionKW*>& Connections() const { return FConnections; }

    QString CurrentUDLPath();
    void SetCurrentUDLPath(const QString& AValue) { FCurrentUDLPath = AValue; }
    bool IsCurrentUDLPathUndefined();
    QString SchemabankUDLPath();
    // The folder of the definition files for an executable in AExeDir (see the search order in the .cpp).
    QString FindUDLPath(const QString& AExeDir);

    void GetUDLConnectionDefNameStringList(QStringList& AStrings);
    QString GetFullUDLFileNameByConnectionDefName(const QString& AConnectionDefName);
    bool UDLForConnectionDefNameExists(const QString& AConnectionDefName);
    bool CreateUDLForAConnectionDefName(const QString& AConnectionDefName);
    void EditUDLForAConnectionDefName(const QString& AConnectionDefName);
    QString BuildConnectionString(const QString& AInitialConnectionString);
    QString ReadConnectionStringFromUDLForAConnectionDefName(const QString& AConnectionDefName, bool ARaiseError,
                                                             bool ADeletePassword);

    // Replaces the dialog (tests, other front ends); returns the one replaced.
    static TADxDataLinksDialogKW SetDataLinksDialog(TADxDataLinksDialogKW ADialog);

private:
    friend class TADxConnectionKW;
    void Register(TADxConnectionKW* AConnection);
    void Unregister(TADxConnectionKW* AConnection);
    std::optional<QString> RunDataLinks(const QString& AInitial);
    QString UDLFileFor(const QString& AConnectionDefName);
    void WriteUDL(const QString& AFileName, const QString& AConnectionString);
    QString ClassName() const { return QStringLiteral("TADxConnectionPoolKW"); }

    std::vector<TADxConnectionKW*> FConnections;
    TADxConnectionKW* FLastFound = nullptr;
    QString FCurrentUDLPath;
    QString FSchemabankUDLPath;
};

// The process's pool, created on first use.
TADxConnectionPoolKW& ADxConnectionPool();

// Module start: reads "/UseAnyDACFileMonitor=<file>" from the start parameters (the process's own, or
// AArgs) and switches the trace on when a file is named.
void ADxModuleStart();
void ADxModuleStart(const QStringList& AArgs);
// Module end: switches the trace off.
void ADxModuleEnd();
QString ADxTraceFileName();

enum class TADxLockTypeKW { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum class TADxLockModeKW { lmNone, lmPessimistic, lmOptimistic };
enum class TADxUpdateModeKW { upWhereAll, upWhereChanged, upWhereKeyOnly };

// Asks for a text: caption, prompt, value in and out; false when cancelled.
using TADxInputQueryKW = std::function<bool(const QString& ACaption, const QString& APrompt, QString& AValue)>;

// The framework's query: a dataset of the platform dataset kit (grids and field controls bind to it
// through a data source) over one statement of the data-access layer.
//
// Opening runs the statement and fetches its first RowsetSize rows; moving on fetches the next rows as
// they are needed, so a query over a large table opens at once. The statement's cursor stays open on the
// connection until the last row was fetched (or MaxRecords reached) or the query closes; RowsetSize 0
// fetches every row at open. Changing the statement, its connection or the record limit closes the query.
// Edits of a query that is not live stay in its rows. A live query (RequestLive) writes every posted
// insert, edit and delete back to its one table (UpdateTableName) at once, or, with CachedUpdates, when
// ApplyUpdates is called: an insert writes the columns that hold a value; an edit writes the changed
// columns and a delete removes the row, both found by the original values of the KeyFields and, by
// UpdateMode, of every other column (where-all) or of the changed ones (where-changed). Values are bound
// parameters; names must be plain identifiers. An edit or delete that finds no row, or more than one,
// fails the post and changes nothing.
class TADxQueryKW : public db::MemDataSet
{
public:
    TADxQueryKW();
    ~TADxQueryKW() override;

    TADxConnectionKW* Connection() const { return FConnection; }
    void SetConnection(TADxConnectionKW* AConnection);
    // Binds the query to the pool's connection of that name when it opens.
    const QString& ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString& AValue);

    // The statement as lines (joined by line feeds for the server).
    const QStringList& SQL() const { return FSQL; }
    void SetSQL(const QStringList& ALines);
    void SetSQLText(const QString& AText) { SetSQL(QStringList{AText}); }
    void AddSQL(const QString& ALine);
    QString SQLText() const { return FSQL.join(u'\n'); }

    bool ParamCheck() const { return FStmt.ParamCheck(); }
    void SetParamCheck(bool AValue);
    DacParams& Parameters() { return FStmt.Params(); }
    DacParam& ParamByName(const QString& AName) { return FStmt.ParamByName(AName); }

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FStmt.Prepared(); }
    // The rows affected.
    int ExecSQL();
    // Executes rows AOffset .. ATimes-1 of the parameter arrays; row errors go to OnArrayError.
    void Execute(int ATimes, int AOffset = 0);
    std::function<void(DacArrayError&)>& OnArrayError() { return FStmt.OnArrayError; }
    // Shows the given rows (a catalog list) as the query's result: the query is (re)opened on them.
    void OpenRowSet(DacRowSet ARowSet);

    int MaxRecords() const { return FStmt.MaxRecords(); }
    void SetMaxRecords(int AValue);
    // ASQL as the server takes it under the record limit: limited to the limit and one row more (so that the
    // server stops there and the record count can tell a result longer than the limit), in the form of the
    // connection's server; as it is without a limit or before the connection is open.
    QString WithRecordLimit(const QString& ASQL);
    // Whether the query's connection is open on a SQLite database (dates are kept as text there).
    bool OnSQLite() const;
    int RowsetSize() const { return FRowsetSize; }
    void SetRowsetSize(int AValue) { FRowsetSize = AValue < 0 ? 0 : AValue; }

    TADxLockTypeKW LockType() const;
    void SetLockType(TADxLockTypeKW AValue);
    void SetLockTypeRequestLive(TADxLockTypeKW AValue);
    bool RequestLive() const;
    void SetRequestLive(bool AValue);
    bool CanModify() const override { return Active() && !FReadOnly; }
    bool UpdateOptionsReadOnly() const { return FReadOnly; }
    void SetUpdateOptionsReadOnly(bool AValue) { FReadOnly = AValue; }
    bool CachedUpdates() const { return FCachedUpdates; }
    TADxLockModeKW LockMode() const { return FLockMode; }
    virtual TADxUpdateModeKW UpdateMode() const { return FUpdateMode; }
    virtual void SetUpdateMode(TADxUpdateModeKW AValue) { FUpdateMode = AValue; }

    void DisplayChangeDialogForMaxRecord(bool AAllRecsAllowed);
    // Closes the query, runs AChange on the closed query and opens it again (AOpenAlways: also when it was
    // closed). Should that open fail, a query that was open opens again as it was: its statement with its
    // parameter values and its record limit, on the record it was on; should even that fail, it stays
    // closed. The first error is raised either way.
    void ReOpen(const std::function<void()>& AChange, bool AOpenAlways = false);
    // The record count is that of the whole result (up to MaxRecords), not of the rows fetched so far.
    void GetStatusStringsForMaxRecordLimit(QString& ALoadedRecsInfo, QString& ALimitExceededInfo);
    // The rows of the open result up to MaxRecords, with the rows posted or deleted since; a result still
    // being fetched is counted by the server (its rows stay unread), or read to its end when the server
    // cannot count it.
    int ResultRecordCount();
    static TADxInputQueryKW SetInputQuery(TADxInputQueryKW AInputQuery);

    // The result's columns as the data-access layer describes them (declared type, source type).
    int FieldCount() const { return static_cast<int>(FColumns.size()); }
    const DacColumn& Column(int AIndex) const { return FColumns.at(AIndex); }
    // The current record's value of result column AIndex; raises DacError without a current record.
    QVariant FieldValue(int AIndex) const;
    DacStatement& Statement() { return FStmt; }

    // The table a live query writes to (may be qualified by its owner) and its key columns (";"-separated).
    const QString& UpdateTableName() const { return FUpdateTableName; }
    void SetUpdateTableName(const QString& AValue) { FUpdateTableName = AValue; }
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& AValue) { FKeyFields = AValue; }
    // Cached updates: the posted changes not yet written; ApplyUpdates writes them in order in one
    // transaction (kept when it fails), CancelUpdates drops them and reads the rows again.
    bool UpdatesPending() const { return !FPendingUpdates.empty(); }
    // On: the query's user writes the posted rows itself (from BeforePost); the query only keeps them.
    bool WriteBackByOwner() const { return FWriteBackByOwner; }
    void SetWriteBackByOwner(bool AValue) { FWriteBackByOwner = AValue; }
    void ApplyUpdates();
    void CancelUpdates();

protected:
    // After the record limit changed (the query is closed then).
    virtual void MaxRecordsChanged() {}
    // What ReOpen runs to open the query as it is now, should the new open fail. The restorer gives the
    // closed query back its statement, parameter values and record limit (through SetStatementAsBefore and
    // OpenAsBefore) and opens it.
    virtual std::function<void()> OpenStateRestorer();
    virtual void SetStatementAsBefore(const QStringList& ASQL) { SetSQL(ASQL); }
    // Opens with the parameter values as they were given back.
    virtual void OpenAsBefore() { Open(); }
    // The table and key columns written back to; descendants that know their table answer for it.
    virtual QString LiveTableName() const { return FUpdateTableName; }
    virtual QStringList LiveKeyFields() const;
    int AddRow(std::unique_ptr<db::DataRow>&& row, int beforePos) override;
    void UpdateRow(int pos, const db::DataRow& edited) override;
    void RemoveRow(int pos) override;

    void InitFieldDefs() override;
    void OpenRows() override;
    void CloseRows() override;
    void RefreshRows() override;
    bool FetchMoreRows() override;
    bool AllRowsFetched() const override { return !FStmt.CursorOpen(); }

private:
    struct TRowChange
    {
        enum class TKind { Insert, Update, Delete };
        TKind Kind;
        QVariantList Old; // update and delete
        QVariantList New; // insert and update
    };
    bool WritesBack() const { return RequestLive() && !FShowsGivenRows && !FWriteBackByOwner; }
    void WriteChange(const TRowChange& AChange);
    // Written at once, or kept for ApplyUpdates with cached updates.
    void RecordChange(TRowChange AChange);
    void Bind();
    // The query's connection, or the pool's of its name, when it is open; null otherwise.
    TADxConnectionKW* ConnectedConnection() const;
    // COUNT(*) over the statement with the current parameter values.
    int ServerRecordCount();

    TADxConnectionKW* FConnection = nullptr;
    QString FConnectionName;
    QStringList FSQL;
    DacStatement FStmt;
    QList<DacColumn> FColumns;
    std::optional<DacRowSet> FGivenRows;
    bool FShowsGivenRows = false;
    int FRowsetSize = 50;
    int FServerCount = -1; // the server's count of the open result; -1 not asked yet
    TADxLockTypeKW FLiveLockType = TADxLockTypeKW::ltOptimistic;
    bool FRequestLive = false;
    bool FReadOnly = false;
    bool FCachedUpdates = false;
    TADxLockModeKW FLockMode = TADxLockModeKW::lmNone;
    TADxUpdateModeKW FUpdateMode = TADxUpdateModeKW::upWhereAll;
    QString FUpdateTableName;
    QString FKeyFields;
    std::vector<TRowChange> FPendingUpdates;
    bool FWriteBackByOwner = false;
};

// The dataset field type of a data-access type, and the data-access type of a statement parameter
// of a field type.
TFieldType ADxFieldTypeOf(DacDataType AType);
DacDataType ADxDataTypeOf(TFieldType AType);
