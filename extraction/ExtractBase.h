#pragma once
// The extractor framework: an extractor is one object per extraction run, belongs to one ERP type and
// holds an ordered list of steps. Each step fills or repairs one part of the repository and names the
// restart area it belongs to; the areas let a failed extraction restart from a later step and let the
// framework refuse a step selection that would leave the repository inconsistent.
//
// TExtractorStep_SQLMoveBase is the template step: it moves the rows of one source query into one
// repository table through the bulk (array) statements, and offers every row the database rejects to
// RepairParamArrayRow (skip, fail or repair and retry).
//
// Extractor classes are found through a registry keyed by class name; each ERP type names the class that
// serves it, and the class registers its factory (RegisterExtractorClass).
#include "logging/kwLogTreeMsg.h"
#include "settings/TalvexRepoSettings.h"
#include "settings/TalvexTypes.h"
#include "statements/kwDBCachedStmt.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class TADxConnectionKW;
class TADxQueryKW;
class TEntityObjKW;
class TEntityObjClassKW;
class TExtractorBase;
class TExtractorStepList;

// The restart areas, in loading order.
enum class TExtractorDDArea {
    ext_dd_PrepareSourceEnvironment,
    ext_dd_ClearAffectedDDTables,
    ext_dd_PrepareRepoEnvironment,
    ext_dd_all_dd_tables,
    ext_dd_language,
    ext_dd_RepoLanguages_InitFromDB_DD_Languages,
    ext_dd_domain,
    ext_dd_domain_desc,
    ext_dd_domainvalue,
    ext_dd_domainvalue_desc,
    ext_dd_dataelement,
    ext_dd_dataelement_desc,
    ext_dd_table,
    ext_dd_table_desc,
    ext_dd_CheckAfter_dd_table_fill,
    ext_dd_CheckAfter_dd_table_desc_fill,
    ext_dd_field,
    ext_dd_field_desc,
    ext_dd_CheckAfter_dd_field_desc_fill,
    ext_dd_index,
    ext_dd_indexitem,
    ext_dd_CheckBefore_dd_relationship_fill,
    ext_dd_relationship,
    ext_dd_relationshipitem,
    ext_dd_view,
    ext_dd_view_desc,
    ext_dd_viewfield,
    ext_dd_viewfield_desc,
    ext_dd_tree,
    ext_dd_dataelemente_longdesc,
    ext_dd_reorg,
    ext_dd_none,
};

// ---- Steps ------------------------------------------------------------------------------------------

class TExtractorStepBase
{
public:
    TExtractorStepBase() = default;
    virtual ~TExtractorStepBase() = default;
    TExtractorStepBase(const TExtractorStepBase&) = delete;
    TExtractorStepBase& operator=(const TExtractorStepBase&) = delete;

    // The step's work.
    virtual void DoExtract() = 0;
    // A step may put its own text into a tree-node description about to be inserted.
    virtual void FillMissingTreeNodeDesc(TEntityObjKW& /*ATreeNode*/, TEntityObjKW& /*ATreeNodeDesc*/) {}
    // Decides about one row that a bulk write rejected; the base skips it.
    virtual void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel,
                                     TADErrorAction& AAction, bool& ASuppressSkipLog);
    // The caption in the step list and the title of the step's log node.
    virtual QString DescriptionText() const = 0;
    virtual TExtractorDDArea ExtractorRestartArea() const = 0;

    TExtractorBase* Extractor() const { return FExtractor; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue) { FSelected = AValue; }
    TLogTreeMessageKW* CurrentLogTreeMessage() const { return FCurrentLogTreeMessage; }
    void SetCurrentLogTreeMessage(TLogTreeMessageKW* AValue) { FCurrentLogTreeMessage = AValue; }

    // Forwarded to the extractor.
    bool IsTestRun() const;
    bool IsExportSourceToFilesRun() const;
    bool IsTestOrExportSourceFileRun() const;
    // Whether the run writes a SQLite repository the set-based ways (forwarded to the extractor).
    bool SetBasedWays() const;
    void Terminate();
    bool IsTerminated() const;
    // Whether the repository's transaction is lost under the step (ended by the database, or taken back by a
    // reopen): no other way of doing the work may follow, what it wrote would land outside the transaction.
    bool RepoTransactionLost() const;
    TERPType ExtractorERPType() const;
    TExtractLanguageList& ExtractLanguages() const;

    // Repository access.
    TADxConnectionKW& RepoConnection() const;
    std::unique_ptr<TADxQueryKW> CreateRepoQuery() const;
    std::unique_ptr<TADxQueryKW> CreateRepoReadQuery(int ARowsetSize) const;
    std::unique_ptr<TADxQueryKW> OpenRepoQuery(const QString& ASQL, int ARowsetSize) const;
    std::unique_ptr<TADxQueryKW> OpenRepoQueryFetchAll(const QString& ASQL, int ARowsetSize) const;
    // Every row of a repository select, its columns as texts (null as a null text): on SQLite straight through
    // the connection's handle where ADirect (no data set of variants in between), else through a query that
    // fetches all rows. ARow gets a function of the column's index. A failure of the select is raised as
    // OpenRepoQuery raises it.
    void ReadRepoRows(const QString& ASQL, const std::function<void(const std::function<QString(int)>&)>& ARow,
                      bool ADirect = true) const;
    void ExecRepoSQL(const QString& ASQL, int ACmdTimeout = 0) const;
    // The test-run markers %TESTA% and %TESTW% replaced for this run.
    QString SubstituteTestMarkers(const QString& ASQL) const;

    // Log.
    TLogTreeMessageKW* AddChildProcessLogToCurrent(const QString& ATitle);
    TLogTreeMessageResultKW FinalizeCurrentChildProcessLog(TLogTreeMessageKW* APrevious);
    void LogInfo(const QString& ATitle, const QString& AMessage = {}) const;
    void LogWarning(const QString& ATitle, const QString& AMessage = {}) const;
    void LogError(const QString& ATitle, const QString& AMessage = {}) const;
    void LogRepoRecordCount(const TEntityObjKW& AEntObj) const;
    void LogRepoRecordCountByEntityIdx(int AEntIdx) const;

    // Whether a step selected after this one in the run sets every field's domain name from its data element
    // (the reorganisation after the extraction, or the sync step of its own): a load may then write that
    // value itself, and the sync finds nothing to change.
    bool FieldDomainsSyncedLater() const;
    // Whether a step selected after this one in the run is one that AIs accepts.
    bool SelectedLater(const std::function<bool(const TExtractorStepBase*)>& AIs) const;

    // Bodies of the repair steps that run after loading.
    void DeleteTablesWithoutFields();
    void DeleteViewsWithoutViewFields();
    void SyncFieldKeyFlagsWithPKIndexMembers();

    void EmptyRepoTable(const QString& ATableName) const;
    void EmptyRepoTableByEntityIdx(int AEntIdx) const;
    bool IsRepoTableEmpty(const QString& ATableName) const;
    bool IsRepoTableEmptyByEntityIdx(int AEntIdx) const;
    static QString RepoEntityNameByIdx(int AEntIdx);
    // An additional index "XX" + AIndexChar + the key index name without its first two characters on the
    // class's table over AFieldList (columns joined by ","), to speed up a step's own searches.
    void CreateTempRepoIndex(const TEntityObjClassKW* AEntObjClass, QChar AIndexChar, const QString& AFieldList);
    // Drops the indexes of the class's table that the meta model does not define; a failure is a warning.
    void DropRepoIndexesNotInMeta(const TEntityObjClassKW* AEntObjClass);

    // The handler of the bulk statements' rejected rows.
    void ParamArrayExecuteError(TDBArrayStmtForEntObjKW& AStmt, int AParamOffset, const QString& AErrorMsg,
                                int ARetryLevel, TADErrorAction& AAction);
    // Logs once for a row the repository refused how many rows that refer to it were left out with it, the first
    // few named, beside the row's own "Skip" entry.
    void ParamArraySkipDependentRows(const TDBArrayStmtRowsSkippedKW& ARows);
    // Gives a set of bulk statements the step's two handlers above.
    void BindParamArrayErrors(TDBArrayStmtsForEntObjKW& AStmts);

private:
    friend class TExtractorStepList;
    void AddLog(TLogTreeMessageResultKW AResult, const QString& ATitle, const QString& AMessage) const;
    qint64 RepoRecordCount(const QString& ATableName) const;
    void LogRepoRecordCountOf(const QString& ATableName) const;

    TExtractorBase* FExtractor = nullptr;
    bool FSelected = true;
    TLogTreeMessageKW* FCurrentLogTreeMessage = nullptr;
};

// A step that reads the source through its own query on the run's source connection.
class TExtractorStepConnectToSourceBase : public TExtractorStepBase
{
public:
    TExtractorStepConnectToSourceBase();
    ~TExtractorStepConnectToSourceBase() override;

    // The step needs the source connection when it is selected.
    virtual bool RequestsSourceConnection() const { return true; }

    TADxConnectionKW* SourceConnection() const;
    // The owner prefix of source tables: the configured table owner and ".", or empty.
    QString SourceTableOwnerPrefix() const;
    // Whether source and repository are SQLite and the source is a database file, which the repository
    // connection can attach (AttachSourceFileToRepo).
    bool SourceFileAttachable() const;
    // Attaches the source's database file to the repository connection as AAlias, so one statement can
    // read the source and write the repository. False, logged with AFallbackTitle, when it cannot be
    // attached; the step then moves its rows the ordinary way.
    bool AttachSourceFileToRepo(const QString& AAlias, const QString& AFallbackTitle);
    void SetSourceSQL(const QString& ASQL);
    void OpenSourceQuery();
    TADxQueryKW& SourceQuery() const { return *FqrySource; }
    bool HasSourceQuery() const { return FqrySource != nullptr; }

    // The statement SetSourceSQL set, read forward in chunks: the rows already read are dropped, so a
    // source of millions of rows never sits in memory whole (the source query keeps every row it read).
    void OpenSourceRows();
    // Whether the rows OpenSourceRows opens on a SQLite source are read straight from SQLite, each value
    // made text as the driver's value would give it, instead of through a row of driver values.
    virtual bool ReadsSourceTextDirectly() const { return false; }
    void CloseSourceRows() noexcept;
    bool SourceRowsOpen() const { return FSourceRows != nullptr; }
    bool SourceRowsEof() const;
    void NextSourceRow();
    // The position of a column of the open rows (any case), -1 when there is none.
    int SourceRowsColumnIndex(const QString& AName) const;
    // The current row's value as a source query's field gives it as text (null as empty).
    QString SourceRowText(int AIndex) const;
    // The current row's column of that name as text, of the open rows or else of the source query,
    // NULL as empty; the column's position is looked up once per opening (AName must outlive it).
    QString SourceColumnText(const char* AName);
    void ForgetSourceColumns() { FColumnPositions.clear(); }

    // The rows OpenSourceRows opened (of driver values, or of a SQLite source read straight).
    class TSourceRows;

private:
    void OpenSource(bool AForward);
    std::unique_ptr<TADxQueryKW> FqrySource;
    std::unique_ptr<TSourceRows> FSourceRows;
    std::vector<std::pair<const char*, int>> FColumnPositions;
    TADxConnectionKW* FBoundTo = nullptr;
};

// The template step: the rows of one source query into one repository table, in bulk.
class TExtractorStep_SQLMoveBase : public TExtractorStepConnectToSourceBase
{
public:
    void DoExtract() override;

    virtual bool SkipStep() { return false; }
    // Whether the move reads its source forward (OpenSourceRows) instead of through the source query;
    // MapSourceRow then reads the current row with SourceRowText.
    virtual bool ReadsSourceForward() const { return false; }
    // Whether the move's writes (and those of its Before/AfterMoveLoop) form one repository transaction
    // instead of one per batch; a step that fails leaves nothing of its own behind then.
    virtual bool WritesInOneTransaction() const { return false; }
    // The number of rows an earlier step of the run read from the same source and kept for this one, or -1:
    // the step reads its source. With rows kept, the source is not opened and MapSourceRow is called once
    // per kept row (the step takes them in turn). Asked after InitSourceSQL.
    virtual qint64 KeptRowCount() const { return -1; }
    // Sets the source query's SQL through SetSourceSQL.
    virtual void InitSourceSQL() = 0;
    // The class of the rows written; nullptr: the step writes nothing itself.
    virtual const TEntityObjClassKW* RepoEntityObjClass() const = 0;
    virtual TEntityObjDBWriteMode DBWriteMode() const { return TEntityObjDBWriteMode::objdbInsert; }
    virtual void BeforeMoveLoop(TEntityObjKW* /*AEntObj*/) {}
    virtual void ParamArraySizes(int& AMin, int& AMax) const;
    // Fills the object from the current source row, or sets ASkip.
    virtual void MapSourceRow(TEntityObjKW* /*AEntObj*/, bool& /*ASkip*/, TDBArrayStmtsForEntObjKW* /*AArrayStmts*/) {}
    virtual void AfterRowWritten(TEntityObjKW* /*AEntObj*/) {}
    virtual void AfterMoveLoop(TEntityObjKW* /*AEntObj*/) {}
    virtual void AfterMoveCleanup() {}
};

using TExtractorStepFactory = std::function<std::unique_ptr<TExtractorStepBase>()>;

class TExtractorStepList
{
public:
    explicit TExtractorStepList(TExtractorBase* AExtractor) : FExtractor(AExtractor) {}

    TExtractorStepBase* ExtractorSteps(int AIndex) const
    {
        return FExtractorSteps.at(static_cast<size_t>(AIndex)).get();
    }
    int ExtractorStepsCount() const { return static_cast<int>(FExtractorSteps.size()); }
    void AddStep(std::unique_ptr<TExtractorStepBase> AStep);
    bool IsTestRun() const;
    // The first step of class T or a class derived from it.
    template <class T> T* GetStepByClass() const
    {
        for (const auto& s : FExtractorSteps)
            if (auto* t = dynamic_cast<T*>(s.get()))
                return t;
        return nullptr;
    }
    TExtractorStepBase* GetFirstSelectedStep() const;
    int SelectedStepsCount() const;
    void SelectForRestartFromStep(TExtractorStepBase* AStep);
    bool RequestSourceConnectionCheck() const;
    // Runs the steps of a run (see TExtractorBase::RunTest).
    void RunSteps();

private:
    TExtractorBase* FExtractor;
    std::vector<std::unique_ptr<TExtractorStepBase>> FExtractorSteps;
};

// ---- Extractors -------------------------------------------------------------------------------------

class TExtractorBase
{
public:
    TExtractorBase();
    virtual ~TExtractorBase();
    TExtractorBase(const TExtractorBase&) = delete;
    TExtractorBase& operator=(const TExtractorBase&) = delete;

    // Builds the step list and loads the extract languages of the current repository; a derived class's
    // constructor calls it (the step list is built by the most-derived class).
    void Init();

    virtual TERPType ERPType() const = 0;
    // Whether a run writes its start and end into DD_SETTING.
    virtual bool WritesExtractInfoToRepoDB() const { return true; }
    virtual void BuildExtractorSteps() = 0;
    virtual bool DoExtractLanguagesCheck(QString& AErrorString);
    virtual bool NeedsSourceDBConnection() const { return true; }
    virtual bool DoSourceConnectionCheck(QString& AErrorString, bool AForceTest);
    virtual void BeforeRun();
    virtual void AfterRun();
    // Ends a transaction the run's steps still share, before the run's end marks are written (a lost one,
    // whose writers must end it before anything else is written, the failed step's mark with it): false, with
    // the error in the log, where what the steps wrote could not be made lasting.
    virtual bool EndRunTransaction() { return true; }
    // Runs AEnd (the end of such a transaction); false, with its error in the log, where it fails.
    bool EndRunTransactionLogged(const std::function<void()>& AEnd);
    virtual void BeforeStep(TExtractorStepBase* AStep, bool& AContinue);
    virtual void AfterStep(TExtractorStepBase* AStep, bool& AContinue);
    virtual QString ProcessDescriptionText() const;
    // The source tables that need a select grant (lines beginning with "-" are comments); none here.
    virtual std::unique_ptr<QStringList> SourceGrantTableNameList() const { return nullptr; }
    virtual std::set<TSQLServerTypeKW> SourceSQLServerTypeSet() const;
    virtual bool IsExportSourceToFilesRun() const { return false; }

    bool HasSourceGrantTableNameList() const { return SourceGrantTableNameList() != nullptr; }
    bool IsTestOrExportSourceFileRun() const { return FIsTestRun || IsExportSourceToFilesRun(); }
    // Sends a SQLite repository the row way a server repository takes, for this extractor's runs; tests
    // compare the repositories of both ways with it. Off by default.
    void SetRowWay(bool AOn) { FRowWay = AOn; }
    bool RowWay() const { return FRowWay; }
    // Whether the run writes the repository the set-based ways: an SQLite repository not sent the row way
    // (RepoWriteWay).
    bool SetBasedWays() const;
    TADxConnectionKW* SourceConnection() const { return FDBSource; }
    TADxConnectionKW& RepoConnection() const;
    void OpenSourceDB();
    void CloseSourceDB();

    // Creates a step of class T, sets its selection and appends it; a class already present (or a base
    // of one present) is an internal error.
    template <class T> T* AddExtractorStep(bool ASelected)
    {
        if (FExtractorSteps->GetStepByClass<T>())
            ThrowDuplicateStep();
        auto step = std::make_unique<T>();
        T* result = step.get();
        result->SetSelected(ASelected);
        FExtractorSteps->AddStep(std::move(step));
        return result;
    }

    bool ExtractorStepsCheck(QString& AErrorString);
    bool ExtractLanguagesCheck(QString& AErrorString);
    bool SourceConnectionCheck(QString& AErrorString, bool AForceTest);
    void WriteToIni_ExtractLanguages();
    void WriteToIni_ExtractorSteps() {}
    bool RunTest();
    bool RunExtract();
    void Terminate() { FIsTerminated = true; }
    bool IsTerminated() const { return FIsTerminated; }
    void ResetTestRunPassedOK() { FIsTestRunPassedOK = false; }

    TExtractorStepList& ExtractorSteps() const { return *FExtractorSteps; }
    TExtractLanguageList& ExtractLanguages() const { return *FExtractLanguages; }
    bool IsTestRun() const { return FIsTestRun; }
    bool IsTestRunPassedOK() const { return FIsTestRunPassedOK; }
    bool IsRunning() const { return FIsRunning; }
    TLogTreeMessageListKW& LogTreeMessageList() const { return *FLogTreeMessageList; }
    TExtractorDDArea ExtractorDDPopulationRestartFrom() const { return FExtractorDDPopulationRestartFrom; }
    QDateTime StartTime() const { return FStartTime; }
    QDateTime EndTime() const { return FEndTime; }
    std::function<void(TExtractorBase*)> OnSyncGUIToExtractorStatus;
    // A run's progress: told as each selected step begins (AStepNo counts from 0, AStepText names the step),
    // before the run's and the step's preparations, so the step in hand is named at once, and once more when
    // the run's steps are through (AStepText empty, AStepNo the number of steps begun, AStepCount when none
    // stopped the run early).
    std::function<void(const QString& AStepText, int AStepNo, int AStepCount)> OnStepProgress;

    // The root process log of the running run (nullptr outside RunSteps).
    TLogTreeMessageKW* RunRootLog() const { return FRunRootLog; }

private:
    friend class TExtractorStepList;
    [[noreturn]] static void ThrowDuplicateStep();
    bool Run(bool ATestRun);
    void RunProper();
    // Tells OnStepProgress of the step AStepNo (from 0) and the run's count of selected steps.
    void ReportStepProgress(const QString& AStepText, int AStepNo) const;
    void SyncGUI();
    QString ModeText() const;

    std::unique_ptr<TLogTreeMessageListKW> FLogTreeMessageList;
    QDateTime FStartTime, FEndTime;
    bool FIsTestRun = false;
    bool FIsTestRunPassedOK = false;
    bool FIsRunning = false;
    bool FIsTerminated = false;
    bool FRowWay = false;
    std::unique_ptr<TExtractLanguageList> FExtractLanguages;
    std::unique_ptr<TExtractorStepList> FExtractorSteps;
    TExtractorDDArea FExtractorDDPopulationRestartFrom = TExtractorDDArea::ext_dd_none;
    TADxConnectionKW* FDBSource = nullptr;
    TLogTreeMessageKW* FRunRootLog = nullptr;
    QString FFailedStep; // the caption of the step whose error ended the run's steps, else empty
};

// ---- Class registry ---------------------------------------------------------------------------------

using TExtractorFactory = std::function<std::unique_ptr<TExtractorBase>()>;

// Registers (or replaces) the factory of an extractor class.
void RegisterExtractorClass(const QString& AClassName, TExtractorFactory AFactory);
void UnregisterExtractorClass(const QString& AClassName);
// The class name that serves an ERP type; empty for types without extractor.
QString ExtractorClassNameForERPType(TERPType AERPType);
// The factory of the ERP type's class; raises "Extractor Class not registred for ERPType :" + the type's
// code when the type has no class or its class is not registered.
TExtractorFactory ExtractorClassForERPType(TERPType AERPType);
