/*
 * Runs the SQL scripts that create, drop, update and maintain a repository, and keeps its version
 * in a one-column table. Each action fires its events, opens a root log entry and hands its
 * scripts to RunScript, which parses a whole file first and then executes it statement by
 * statement. The log pointers for root, script and statement are members shared by these methods,
 * and small guard objects close them even when an exception passes through. Connection, server
 * type, script folder and script lists must be set before an action starts. The stored version
 * decides which update scripts run, so it is written after the script it stands for.
 */
#include "kwDBRepositoryMgr.h"

#include "application/kwApplLight.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelper.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjRelat.h"
#include "schemabank/kwSchBank.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

using A = TDBRepositoryMgrActionKW;
const QString CrLf = QStringLiteral("\r\n");

QString Quoted(const QString& s)
{
    return u'\'' + s + u'\'';
}

// Finalizes a log entry when its level is done, also on failure.
class FinalizeGuard
{
public:
    // Holds a reference to the pointer, not a copy, so it acts on the value at the end of the
    // scope. Code that has already closed the entry and set the pointer to null leaves nothing for
    // the guard to do.
    explicit FinalizeGuard(TLogTreeMessageKW*& AEntry) : FEntry(AEntry) {}
    ~FinalizeGuard()
    {
        if (FEntry)
            FEntry->FinalizeMessage();
        // The pointer is cleared so that later code testing it does not add to an entry that is
        // finished.
        FEntry = nullptr;
    }
    FinalizeGuard(const FinalizeGuard&) = delete;
    FinalizeGuard& operator=(const FinalizeGuard&) = delete;

private:
    TLogTreeMessageKW*& FEntry;
};

// Calls an "After" event in every case.
class AfterEvent
{
public:
    AfterEvent(const TDBRepositoryMgrNotifyEventKW& AEvent, TDBRepositoryMgrKW& AMgr) : FEvent(AEvent), FMgr(AMgr) {}
    // Runs during stack unwinding too, so the event does not tell success from failure. A handler
    // must not let an exception out: leaving a destructor that way ends the program.
    ~AfterEvent()
    {
        if (FEvent)
            FEvent(FMgr);
    }
    AfterEvent(const AfterEvent&) = delete;
    AfterEvent& operator=(const AfterEvent&) = delete;

private:
    const TDBRepositoryMgrNotifyEventKW& FEvent;
    TDBRepositoryMgrKW& FMgr;
};

// The same for the events that carry a script name or a version.
class AfterTextEvent
{
public:
    using Event = std::function<void(TDBRepositoryMgrKW&, const QString&)>;
    // Keeps references to the event and the text, so both must outlive this object. The callers
    // pass a parameter or a local variable declared before it.
    AfterTextEvent(const Event& AEvent, TDBRepositoryMgrKW& AMgr, const QString& AText)
        : FEvent(AEvent), FMgr(AMgr), FText(AText)
    {
    }
    ~AfterTextEvent()
    {
        if (FEvent)
            FEvent(FMgr, FText);
    }
    AfterTextEvent(const AfterTextEvent&) = delete;
    AfterTextEvent& operator=(const AfterTextEvent&) = delete;

private:
    const Event& FEvent;
    TDBRepositoryMgrKW& FMgr;
    const QString& FText;
};

void Fire(const TDBRepositoryMgrNotifyEventKW& AEvent, TDBRepositoryMgrKW& AMgr)
{
    if (AEvent)
        AEvent(AMgr);
}

QString TitleOf(const QString& AStmt)
{
    // The first line serves as the title in the log: "CREATE TABLE X (" followed by columns on
    // further lines gives "CREATE TABLE X (". A text without a line break, or starting with one,
    // is returned unchanged.
    const qsizetype nl = AStmt.indexOf(u'\n');
    return nl <= 0 ? AStmt : AStmt.left(nl).trimmed();
}

} // namespace

QString DBRepositoryMgrActionText(TDBRepositoryMgrActionKW AAction)
{
    switch (AAction) {
    case A::dbrmaMaintain:
        return QStringLiteral("Maintenance of Repository");
    case A::dbrmaDrop:
        return QStringLiteral("Drop Repository");
    case A::dbrmaCreate:
        return QStringLiteral("Create Repository");
    case A::dbrmaUpdate:
        return QStringLiteral("Update Repository");
    case A::dbrmaRecreateIndexes:
        return QStringLiteral("Drop and Create all Indexes");
    case A::dbrmaRunScript:
        return QStringLiteral("Run a SQL script on Repository");
    default:
        return QStringLiteral("Undefined Repository Action?!?");
    }
}

// Scripts are looked for under TECH/SQL/ in the application's root folder until a caller sets
// another path. The manager starts with a log list of its own, which Init drops if it is given a
// parent entry.
TDBRepositoryMgrKW::TDBRepositoryMgrKW()
    : SQLScriptPath(S_ApplicationRootPathOf(QCoreApplication::applicationDirPath() + u'/') +
                    QStringLiteral("TECH/SQL/")),
      FOwnLog(std::make_unique<TLogTreeMessageListKW>())
{
}

TDBRepositoryMgrKW::~TDBRepositoryMgrKW() = default;

void TDBRepositoryMgrKW::SetDBVersionNeeded(const QString& AValue)
{
    // The length is tested first because at() must not go beyond the end. For "05.00.00" the dots
    // sit at 2 and 5, and the remaining "050000" must convert to a number.
    bool ok = AValue.size() >= 8 && AValue.at(2) == u'.' && AValue.at(5) == u'.';
    if (ok)
        (AValue.mid(0, 2) + AValue.mid(3, 2) + AValue.mid(6, 2)).toInt(&ok);
    if (!ok)
        SchemabankError(QStringLiteral("Invalid DBVersionNeeded (use 01.02.03 pattern)!"));
    FDBVersionNeeded = AValue;
}

// The connection is kept as a pointer and used by later calls, so it must stay alive as long as
// the manager works with it. Once a parent entry has been given, later calls need one too, because
// the own log list is then gone.
void TDBRepositoryMgrKW::Init(TADxConnectionKW* AConnection, TLogTreeMessageKW* AParentLogTreeMessage)
{
    FConnection = AConnection;
    FParentLog = AParentLogTreeMessage;
    if (FParentLog)
        FOwnLog.reset();
}

TLogTreeMessageListKW& TDBRepositoryMgrKW::LogTreeMessageList() const
{
    return FParentLog ? *FParentLog->LogTreeMessageList() : *FOwnLog;
}

void TDBRepositoryMgrKW::AddCreateSQLScripts(const QString& AScriptName)
{
    // Any folder in the name is dropped here; FullScriptName puts SQLScriptPath in front when the
    // script is run, so the path may still be changed after the scripts are added.
    FCreateScripts << QFileInfo(AScriptName).fileName();
}
void TDBRepositoryMgrKW::AddDropSQLScripts(const QString& AScriptName)
{
    FDropScripts << QFileInfo(AScriptName).fileName();
}
void TDBRepositoryMgrKW::AddMaintenanceSQLScripts(const QString& AScriptName)
{
    FMaintenanceScripts << QFileInfo(AScriptName).fileName();
}

// Accepts names with six digits from position 4, such as "upd_050100_$SERVERTYPE$.sql" for version
// 05.01.00. They must be added in rising order, because ExecuteUpdateSQL takes the first one that
// fits.
void TDBRepositoryMgrKW::AddUpdateSQLScripts(const QString& AScriptName)
{
    // Backslashes become slashes first, as QFileInfo does not split at a backslash on every
    // platform.
    const QString name = QFileInfo(QString(AScriptName).replace(u'\\', u'/')).fileName();
    const QString digits = name.mid(4, 6);
    bool ok = digits.size() == 6;
    for (QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok)
        SchemabankError(
            QStringLiteral("Updatescript name has wrong format! Valid format is upd_123456_ServerType.sql"));
    // Comparing the digits as text gives the numeric order, since both sides have exactly six. An
    // equal version is refused as well.
    if (!FUpdateScripts.isEmpty() && digits <= FUpdateScripts.back().mid(4, 6))
        SchemabankError(QStringLiteral("Version of update script must be bigger then last added item!"));
    FUpdateScripts << name;
}

// Returns null for an action without a list, such as running a single script. GetScriptCount turns
// that into 0 and GetScriptFileName into an empty name.
const QStringList* TDBRepositoryMgrKW::ScriptList(TDBRepositoryMgrActionKW AType) const
{
    switch (AType) {
    case A::dbrmaMaintain:
        return &FMaintenanceScripts;
    case A::dbrmaDrop:
        return &FDropScripts;
    case A::dbrmaCreate:
        return &FCreateScripts;
    case A::dbrmaUpdate:
        return &FUpdateScripts;
    default:
        return nullptr;
    }
}

int TDBRepositoryMgrKW::GetScriptCount(TDBRepositoryMgrActionKW AType) const
{
    const QStringList* l = ScriptList(AType);
    return l ? static_cast<int>(l->size()) : 0;
}

QString TDBRepositoryMgrKW::FullScriptName(const QString& AStored) const
{
    // Upper case makes the search for the placeholder independent of how the name was written. It
    // applies to the file name alone; the folder added below keeps its case.
    QString name = S_UpperCaseAZ(AStored);
    const qsizetype at = name.indexOf(QLatin1String("$SERVERTYPE$"));
    // 12 is the length of "$SERVERTYPE$". The server type is read now, not when the script was
    // added, so it must be set before an action runs.
    if (at >= 0)
        name.replace(at, 12, S_SQLServerTypeShortId(SQLServerType));
    QString folder = SQLScriptPath;
    folder.replace(u'\\', u'/');
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + name;
}

QString TDBRepositoryMgrKW::GetScriptFileName(TDBRepositoryMgrActionKW AType, int AScriptIndex) const
{
    const QStringList* l = ScriptList(AType);
    if (!l || AScriptIndex < 0 || AScriptIndex >= l->size())
        return {};
    return FullScriptName(l->at(AScriptIndex));
}

void TDBRepositoryMgrKW::DoExecSQLResult(bool AError, const QString& ASQLStatement, const QString& AErrorText,
                                         TSQLParserErrorModeKW ASQLErrorMode)
{
    if (OnExecSQLResult)
        OnExecSQLResult(*this, AError, ASQLStatement, AErrorText, ASQLErrorMode);
}

// Hangs the action under the parent entry if Init was given one, and otherwise starts a new root
// in the own list. The callers pair it with a FinalizeGuard on FRootLog.
void TDBRepositoryMgrKW::OpenRoot(TDBRepositoryMgrActionKW AAction)
{
    const QString title = QStringLiteral("Operation: ") + Quoted(DBRepositoryMgrActionText(AAction));
    FRootLog =
        FParentLog ? FParentLog->AddChildProcessLog(title, {}, true) : FOwnLog->AddRootProcessLog(title, {}, true);
    LogTreeMessageList().UpdateStatusText(title);
}

void TDBRepositoryMgrKW::FinalizeRoot()
{
    if (FRootLog)
        FRootLog->FinalizeMessage();
    FRootLog = nullptr;
}

void TDBRepositoryMgrKW::ExecDirect(const QString& ASQL)
{
    TADxQueryKW q;
    q.SetConnection(FConnection);
    // The statements passed here carry their values in the text, so no parameters are to be looked
    // for.
    q.SetParamCheck(false);
    q.SetSQLText(ASQL);
    q.ExecSQL();
}

// Works in two passes: the first collects the statements, the second executes them. Whether a
// failing statement ends the script depends on the error mode in force where it stands in the
// file. Statements already executed are not undone here; that is up to a transaction of the
// caller.
void TDBRepositoryMgrKW::RunScript(const QString& AFullName)
{
    if (OnBeforeExecSQLScript)
        OnBeforeExecSQLScript(*this, AFullName);
    AfterTextEvent after(OnAfterExecSQLScript, *this, AFullName);
    if (FRootLog)
        FScriptLog = FRootLog->AddChildProcessLog(QStringLiteral("Script: ") + AFullName, {}, true);
    FinalizeGuard scriptDone(FScriptLog);
    LogTreeMessageList().UpdateStatusText(QStringLiteral("Script: ") + AFullName);

    TSQLFileParserKW parser;
    parser.SetSQLFileName(AFullName);
    parser.Open();
    // The whole script is read before anything runs: a script the parser refuses (an unterminated
    // literal, a missing INCLUDE file) changes nothing in the database.
    struct Stmt
    {
        QString Text;
        // Stored with the statement because the parser's mode may change further down the script.
        // By the time the statements run, the parser has reached the end and would give the last
        // mode for all of them.
        TSQLParserErrorModeKW Mode;
    };
    std::vector<Stmt> stmts;
    QStringList lines;
    try {
        do {
            parser.GetNextSQLStmt(lines);
            // A read can yield no lines, for instance when nothing but the end of the file is
            // left; such a result is not a statement.
            if (!lines.isEmpty()) {
                QString text;
                for (const QString& l : lines)
                    text += l + u'\n';
                stmts.push_back({text, parser.SQLErrorMode()});
            }
        } while (!parser.Eof());
    } catch (const std::exception& e) {
        const QString err = QStringLiteral("Error in SQL script:") + CrLf + lines.join(u'\n') + CrLf + CrLf +
                            QStringLiteral("Message:") + CrLf + QString::fromUtf8(e.what()) + CrLf;
        if (FScriptLog)
            FScriptLog->AddChildSingleLog(TLogTreeMessageResultKW::ltrError, QStringLiteral("Error in SQL statement"),
                                          err, true);
        // A parse failure is reported with errors not allowed, whatever mode the script had
        // switched to, because it ends the script in any case.
        DoExecSQLResult(true, lines.join(u'\n'), err, TSQLParserErrorModeKW::sqlErrMode_Allowed_Off);
        SchemabankError(err);
    }

    TADxQueryKW q;
    q.SetConnection(FConnection);
    q.SetParamCheck(false);
    for (const Stmt& s : stmts) {
        // The request is looked at between statements, so one that is already running finishes
        // first. The flag is reset before raising; left set, it would stop the next action at its
        // first statement.
        if (ExecuteAborted) {
            ExecuteAborted = false;
            const QString aborted = QStringLiteral("Aborted by User!");
            DoExecSQLResult(true, {}, aborted, s.Mode);
            SchemabankError(aborted);
        }
        if (FScriptLog)
            FStmtLog = FScriptLog->AddChildProcessLog(TitleOf(s.Text), s.Text, FollowsDetails());
        // Declared inside the loop, so the statement's entry is closed at the end of each round,
        // also when the error is raised out of it.
        FinalizeGuard stmtDone(FStmtLog);
        try {
            q.SetSQLText(s.Text);
            q.ExecSQL();
        } catch (const std::exception& e) {
            const QString err = QStringLiteral("Error in SQL script:") + CrLf + s.Text + CrLf + CrLf +
                                QStringLiteral("Message:") + CrLf + QString::fromUtf8(e.what()) + CrLf;
            if (FStmtLog) {
                const QString msg = s.Text + CrLf + QString::fromUtf8(e.what()) + CrLf;
                // The mode sets how severe the failure looks in the log: information, warning or
                // error. Whether the script goes on is decided separately below.
                switch (s.Mode) {
                case TSQLParserErrorModeKW::sqlErrMode_Allowed_On:
                    FStmtLog->AddChildSingleLog(TLogTreeMessageResultKW::ltrInfo,
                                                QStringLiteral("Allowed error in SQL statement"), msg, true);
                    break;
                case TSQLParserErrorModeKW::sqlErrMode_Allowed_OnWithWarning:
                    FStmtLog->AddChildSingleLog(TLogTreeMessageResultKW::ltrWarning,
                                                QStringLiteral("Warning: Error in SQL statement"), msg, true);
                    break;
                default:
                    FStmtLog->AddChildSingleLog(TLogTreeMessageResultKW::ltrError,
                                                QStringLiteral("Error in SQL statement"), msg, true);
                    break;
                }
                // Closed before the result event is fired, so a listener finds the entry complete.
                // The null pointer keeps the guard from finalizing it again.
                FStmtLog->FinalizeMessage();
                FStmtLog = nullptr;
            }
            DoExecSQLResult(true, s.Text, err, s.Mode);
            // The listener has been told by now, so a fatal error is reported once through the
            // event and then raised. In the other modes the loop goes on with the next statement.
            if (s.Mode == TSQLParserErrorModeKW::sqlErrMode_Allowed_Off)
                SchemabankError(err);
            continue;
        }
        if (FStmtLog) {
            FStmtLog->FinalizeMessage();
            FStmtLog = nullptr;
        }
        DoExecSQLResult(false, s.Text, {}, s.Mode);
    }
    // A stop asked for after the last statement still ends the action.
    if (ExecuteAborted) {
        ExecuteAborted = false;
        DoExecSQLResult(true, {}, QStringLiteral("Aborted by User!"), parser.SQLErrorMode());
        SchemabankError(QStringLiteral("Aborted by User!"));
    }
}

void TDBRepositoryMgrKW::RunScriptsOf(TDBRepositoryMgrActionKW AAction, const char* ANoScriptsMessage)
{
    // AAction must be one of the four kinds that have a list, as the pointer from ScriptList is
    // dereferenced without a test.
    const QStringList& list = *ScriptList(AAction);
    if (list.isEmpty())
        SchemabankError(QLatin1String(ANoScriptsMessage));
    for (const QString& s : list)
        RunScript(FullScriptName(s));
}

// Runs the create scripts, records the needed version and then, if asked to, runs the maintenance
// scripts. The "after" event comes last, once maintenance is done as well.
void TDBRepositoryMgrKW::ExecuteCreateSQL()
{
    Fire(OnBeforeCreateSQL, *this);
    AfterEvent after(OnAfterCreateSQL, *this);
    {
        OpenRoot(A::dbrmaCreate);
        FinalizeGuard rootDone(FRootLog);
        RunScriptsOf(A::dbrmaCreate, "No CreateSQL Scripts defined!");
        // Called for its side effect: it creates the version table if there is none, which
        // StoreVersion needs. The returned version is not used.
        GetDBVersionCurrent();
        StoreVersion(FDBVersionNeeded);
    }
    if (ExecuteMaintenanceAfterCreate)
        ExecuteMaintenanceSQL();
}

void TDBRepositoryMgrKW::ExecuteDropSQL()
{
    Fire(OnBeforeDropSQL, *this);
    AfterEvent after(OnAfterDropSQL, *this);
    OpenRoot(A::dbrmaDrop);
    FinalizeGuard rootDone(FRootLog);
    RunScriptsOf(A::dbrmaDrop, "No DropSQL Scripts defined!");
    try {
        // Comes after the drop scripts, so a script that fails and raises leaves the recorded
        // version in place.
        ExecDirect(QStringLiteral("DROP TABLE ") + FVersionTable);
    } catch (const std::exception&) {
        // A repository without the version table is dropped all the same.
    }
}

void TDBRepositoryMgrKW::ExecuteMaintenanceSQL()
{
    Fire(OnBeforeMaintenanceSQL, *this);
    AfterEvent after(OnAfterMaintenanceSQL, *this);
    OpenRoot(A::dbrmaMaintain);
    FinalizeGuard rootDone(FRootLog);
    RunScriptsOf(A::dbrmaMaintain, "No MaintenanceSQL Scripts defined!");
}

// Moves the repository up one script at a time until none fits. With version 05.00.00 stored,
// 05.02.00 needed and scripts for 050100 and 050200, the first round runs 050100 and stores
// 05.01.00, the second does the same for 050200, and the third finds nothing left and stops.
void TDBRepositoryMgrKW::ExecuteUpdateSQL()
{
    Fire(OnBeforeUpdateSQL, *this);
    AfterEvent after(OnAfterUpdateSQL, *this);
    {
        OpenRoot(A::dbrmaUpdate);
        FinalizeGuard rootDone(FRootLog);
        const int needed = VersionNumberOf(FDBVersionNeeded);
        for (;;) {
            // Read from the database again in each round, so the next script is chosen by what has
            // actually been stored.
            const int current = VersionNumberOf(GetDBVersionCurrent());
            QString next;
            int v = 0;
            for (const QString& s : FUpdateScripts) {
                const int sv = s.mid(4, 6).toInt();
                // Scripts up to the stored version are skipped, and so are those beyond the needed
                // one. As the list is in rising order, the first match is the lowest step still
                // due.
                if (current < sv && sv <= needed) {
                    next = s;
                    v = sv;
                    break;
                }
            }
            if (next.isEmpty()) {
                // A version no script leads on from (one written by hand, or of a build that never shipped)
                // stays unopenable: that is not an update that succeeded.
                if (current < needed)
                    SchemabankError(QStringLiteral("The repository's version ") + VersionTextOf(current) +
                                    QStringLiteral(" cannot be updated to ") + VersionTextOf(needed) +
                                    QStringLiteral(": no update script leads on from it. Please recreate the "
                                                   "repository (Drop Repository, then Create Repository)."));
                break;
            }
            const QString version = VersionTextOf(v);
            if (OnBeforeUpdateSQLScript)
                OnBeforeUpdateSQLScript(*this, version);
            AfterTextEvent afterScript(OnAfterUpdateSQLScript, *this, version);
            RunScript(FullScriptName(next));
            // Written after the script has run through. If a script fails, the version before it
            // remains, and the next update starts with the same script again.
            StoreVersion(version);
        }
    }
    if (ExecuteMaintenanceAfterUpdate)
        ExecuteMaintenanceSQL();
}

// Needs ObjectPool with its metadata, since the indexes are built from the model and not from a
// script. An index that cannot be created is logged and the others are still tried, so a normal
// return does not mean that all of them exist.
void TDBRepositoryMgrKW::ExecuteRecreateIndexes()
{
    Fire(OnBeforeRecreateIndexes, *this);
    AfterEvent after(OnAfterRecreateIndexes, *this);
    OpenRoot(A::dbrmaRecreateIndexes);
    FinalizeGuard rootDone(FRootLog);
    if (!ObjectPool || !ObjectPool->Meta())
        SchemabankError(QStringLiteral("Error in TDBRepositoryMgrKW.ExecuteRecreateIndexes: No ObjectPool defined!"));
    const TMetaKW& meta = *ObjectPool->Meta();
    TDBObjSQLProviderKW& sql = *DBObjSQLProvider();
    for (int i = 0; i < meta.EntitiesCount(); ++i) {
        const TEntityKW& e = *meta.Entities(i);
        // Entities of other types are passed over entirely: their indexes are neither dropped nor
        // created.
        if (e.ObjType() != TEntityKW_ObjType::EntityKW_Norm)
            continue;
        FScriptLog = FRootLog->AddChildProcessLog(
            QStringLiteral("Entity: ") + e.Name() + QStringLiteral(" (") + e.Lbl() + u')', {}, true);
        FinalizeGuard entityDone(FScriptLog);
        // Stands outside the try block below, so a failure to drop ends the whole action, unlike a
        // failure to create.
        sql.SQLDropAllIndexes(e, FConnection);
        for (const TIndexKW* idx : e.IndexesEnum()) {
            const QString desc =
                idx->Name() + QStringLiteral(" (") + idx->GetAttributeListAsDelimString(u',', true) + u')';
            try {
                sql.SQLCreateIndex(*idx, FConnection);
                FScriptLog->AddChildSingleLog(TLogTreeMessageResultKW::ltrInfo, QStringLiteral("Create Index: ") + desc,
                                              {}, FollowsDetails());
            } catch (const std::exception& ex) {
                FScriptLog->AddChildSingleLog(TLogTreeMessageResultKW::ltrError,
                                              QStringLiteral("Error creating Index: ") + desc,
                                              QString::fromUtf8(ex.what()), true);
            }
        }
    }
}

// The name is used as given: no folder is put in front and no server type is filled in, so the
// caller passes the full path. The stored version is not touched.
void TDBRepositoryMgrKW::ExecuteSingleSQLScript(const QString& AScriptName)
{
    OpenRoot(A::dbrmaRunScript);
    FinalizeGuard rootDone(FRootLog);
    RunScript(AScriptName);
}

void TDBRepositoryMgrKW::StoreVersion(const QString& AVersion)
{
    // Deleting first keeps the table at a single row, which matters because GetDBVersionCurrent
    // reads the first row it gets.
    ExecDirect(QStringLiteral("DELETE FROM ") + FVersionTable);
    ExecDirect(QStringLiteral("INSERT INTO ") + FVersionTable + QStringLiteral(" (") + FVersionColumn +
               QStringLiteral(") values (") + Quoted(AVersion) + u')');
}

// Returns the stored version, but may also change the database: a version table that is missing,
// unreadable or empty is created anew with 00.00.00. Callers that just want to look must expect
// that.
QString TDBRepositoryMgrKW::GetDBVersionCurrent()
{
    auto read = [&]() -> std::optional<QString> {
        TADxQueryKW q;
        q.SetConnection(FConnection);
        q.SetSQLText(QStringLiteral("select ") + FVersionColumn + QStringLiteral(" from ") + FVersionTable);
        q.Open();
        // No row is told apart from a row with an empty text: the first leads to a new table, the
        // second is returned as it is.
        if (q.Eof())
            return std::nullopt;
        return q.Fields()[0].AsString();
    };
    const bool exists = FConnection->SchemaTableExists(FVersionTable);
    if (exists) {
        try {
            if (auto v = read())
                return *v;
        } catch (const std::exception&) {
            // unusable: recreated below
        }
        try {
            // A failure to drop is passed over here; if the table is still there, the CREATE TABLE
            // below fails and that error reaches the caller.
            ExecDirect(QStringLiteral("DROP TABLE ") + FVersionTable);
        } catch (const std::exception&) {
        }
    }
    QString type = QStringLiteral("VARCHAR(30)");
    if (SQLServerType == TSQLServerTypeKW::SQLServerOracle)
        type = QStringLiteral("VARCHAR2(30)");
    else if (SQLServerType == TSQLServerTypeKW::SQLServerAccess)
        type = QStringLiteral("TEXT(30)");
    ExecDirect(QStringLiteral("CREATE TABLE ") + FVersionTable + QStringLiteral(" (") + FVersionColumn + u' ' + type +
               u')');
    // 00.00.00 counts as 0, so a repository without a usable version ranks below any numbered
    // update script.
    StoreVersion(QStringLiteral("00.00.00"));
    return read().value_or(QString());
}

// Goes through GetDBVersionCurrent and so may create the version table. A repository newer than
// needed gives false, because the test is strictly "lower than".
bool TDBRepositoryMgrKW::IsDBUpdateNeeded()
{
    return VersionNumberOf(GetDBVersionCurrent()) < VersionNumberOf(FDBVersionNeeded);
}

// Turns a version into a number that can be compared: "05.01.02" becomes the digits "050102" and
// then 5 * 10000 + 1 * 100 + 2 = 50102. An empty text gives 0. Each part needs its two digits, as
// "5.1" is padded to "000051" and gives 51.
int TDBRepositoryMgrKW::VersionNumberOf(const QString& AVersion)
{
    QString digits;
    for (QChar c : AVersion)
        if (c >= u'0' && c <= u'9')
            digits += c;
    digits = digits.left(6).rightJustified(6, u'0');
    return digits.mid(0, 2).toInt() * 10000 + digits.mid(2, 2).toInt() * 100 + digits.mid(4, 2).toInt();
}

// Reverses VersionNumberOf: 50102 is padded to "050102" and split into "05.01.02". Without the
// padding the parts would be cut at the wrong places. The number must lie between 0 and 999999 to
// fit the six digits.
QString TDBRepositoryMgrKW::VersionTextOf(int ANumber)
{
    const QString d = QString::number(ANumber).rightJustified(6, u'0');
    return d.mid(0, 2) + u'.' + d.mid(2, 2) + u'.' + d.mid(4, 2);
}
