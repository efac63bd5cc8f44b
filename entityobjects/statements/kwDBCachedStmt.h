#pragma once
// Cached statements: prepared INSERT, UPDATE, EXIST and DELETE statements that write many entity objects
// of one class without building SQL per row. A set holds at most one statement of each kind for one
// entity-object class on one connection; each statement is built from the first object that needs it
// (whose active attributes fix its columns for the life of the set), binds its parameters to attribute
// positions once, and from then on only copies an object's values into its parameters and executes.
//
// Array statements batch those writes: every insert, update or delete only fills the next row of the
// statement's parameter arrays, and the rows go to the database in one array execution when the arrays
// are full or when the caller flushes. Batch sizes adapt between a minimum and a maximum to the recent
// success of batches; each batch runs in a transaction of its own unless the caller holds one; sets can
// be chained so that parent rows reach the database before the rows of child tables; a rejected row is
// offered to OnParamArrayExecuteError, which may fail, skip, or repair it and have it retried. An insert that
// never reaches the database (skipped so, or left out in turn) takes with it the pending rows of the sets below
// that refer to it by a relationship of the meta model, unless a row of its key is in the table all the same; each
// skipped row is reported once to OnParamArraySkipDependentRows with the number of rows it took with it.
//
// Every write takes its values from the object passed to it (matched by attribute position), so a
// caller may keep one template object per set or pass its objects directly. Rows still pending when a
// set is cleared or destroyed are flushed; a failing flush raises from ClearCachedStmts (the set then
// keeps its statements) and is reported to the trace and the log from the destructor.
#include "connections/kwADx.h"
#include "entities/kwDBObjPrepare.h"
#include "entities/kwDBObjTypes.h"
#include "metaobjects/kwMetObjTypes.h"
#include "objects/kwStdObj.h"

#include <QHash>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class DacStatement;
class TAttributeLinkKW;
class TDBCustomCachedStmtsKW;
class TCachedStmtsForEntObjKW;
class TDBArrayStmtsForEntObjKW;

// One prepared statement of a set; it owns its query, created on the set's connection.
class TDBCustomCachedStmtKW
{
public:
    explicit TDBCustomCachedStmtKW(TDBCustomCachedStmtsKW* ACachedStmts);
    virtual ~TDBCustomCachedStmtKW();
    TDBCustomCachedStmtKW(const TDBCustomCachedStmtKW&) = delete;
    TDBCustomCachedStmtKW& operator=(const TDBCustomCachedStmtKW&) = delete;

    TDBCustomCachedStmtsKW* Stmts() const { return FCachedStmts; }
    TADxConnectionKW* Connection() const;
    TADxQueryKW& StmtQuery() const { return *FStmtQuery; }

private:
    TDBCustomCachedStmtsKW* FCachedStmts;
    std::unique_ptr<TADxQueryKW> FStmtQuery;
};

class TDBCustomCachedStmtsKW
{
public:
    explicit TDBCustomCachedStmtsKW(TADxConnectionKW* AConnection);
    virtual ~TDBCustomCachedStmtsKW();
    TDBCustomCachedStmtsKW(const TDBCustomCachedStmtsKW&) = delete;
    TDBCustomCachedStmtsKW& operator=(const TDBCustomCachedStmtsKW&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDBCustomCachedStmtsKW"); }

    TADxConnectionKW* Connection() const { return FConnection; }
    // Another connection is refused while any statement exists.
    void SetConnection(TADxConnectionKW* AConnection);
    int StmtsCount() const { return FStmtList.Count(); }
    TDBCustomCachedStmtKW* Stmt(int AIndex) const { return FStmtList.Items(AIndex); }
    virtual void ClearCachedStmts();

protected:
    // The statement class of the set.
    virtual std::unique_ptr<TDBCustomCachedStmtKW> CreateStmt();
    // A new statement of the set's class, appended to the set.
    TDBCustomCachedStmtKW* AddStmt();
    void FreeStmt(TDBCustomCachedStmtKW* AStmt);

private:
    TObjectListKW<TDBCustomCachedStmtKW> FStmtList;
    TADxConnectionKW* FConnection;
};

// A statement for the objects of one entity-object class. The slots prepare and execute one kind of
// statement; the set calls the slot of the kind it created the statement for.
class TCachedStmtForEntObjKW : public TDBCustomCachedStmtKW
{
public:
    explicit TCachedStmtForEntObjKW(TDBCustomCachedStmtsKW* ACachedStmts);
    ~TCachedStmtForEntObjKW() override;

    TCachedStmtsForEntObjKW* StmtsForEntityObj() const;
    const TEntityObjClassKW* EntityObjClass() const;
    const TDataSetPreparedObjListKW& PrepareListForAttrLinks() const { return *FPrepareListForAttrLinks; }
    const TDataSetPreparedObjListKW& PrepareListForPKeys() const { return *FPrepareListForPKeys; }

    virtual void InsertPrepare(TEntityObjKW& AEntObj);
    virtual void InsertExecute(TEntityObjKW& AEntObj);
    virtual void UpdatePrepare(TEntityObjKW& AEntObj);
    virtual void UpdateExecute(TEntityObjKW& AEntObj);
    virtual void ExistPrepare(TEntityObjKW& AEntObj);
    virtual bool ExistExecute(TEntityObjKW& AEntObj);
    virtual void DeletePrepare(TEntityObjKW& AEntObj);
    virtual void DeleteExecute(TEntityObjKW& AEntObj);

protected:
    // The key messages of the statements.
    static const char* const KUpdateKeyMsg;
    static const char* const KDeleteKeyMsg;
    // Raises AMsg for an object whose key is not complete.
    static void CheckKeyComplete(const TEntityObjKW& AEntObj, const char* AMsg);
    // The statement's parameters bound: "PK_" for the leading key attributes, "PDL_" for the active
    // attributes (all or only the non-key ones); every parameter typed as its domain prescribes.
    void BindKeyParams(TEntityObjKW& AEntObj);
    void BindValueParams(TEntityObjKW& AEntObj, bool ASkipKeys);
    // Key condition over the primary-key index: C=:PK_A joined by " AND ".
    QString KeyCondition(TEntityObjKW& AEntObj) const;
    QString TableName(TEntityObjKW& AEntObj) const;
    QString ColumnName(TAttributeLinkKW* AAttrLink) const;
    // Sets the text and prepares the query.
    void PrepareText(const QStringList& ASQL);
    // Executes once; a database error is raised again with APrefix and the object's key.
    void ExecuteWrapped(const char* APrefix, const TEntityObjKW& AEntObj);
    // The columns were fixed by the preparing object, so an attribute that is inactive in a later
    // object still supplies its value to its column: it is readable while this lives.
    class TReadForColumn
    {
    public:
        explicit TReadForColumn(TAttributeLinkObjKW& AAttr);
        ~TReadForColumn();
        TReadForColumn(const TReadForColumn&) = delete;
        TReadForColumn& operator=(const TReadForColumn&) = delete;

    private:
        TAttributeLinkObjKW& FAttr;
        bool FWasActive;
    };
    // The object's values into the bound parameters, position by position.
    static void ValuesToParams(const TDataSetPreparedObjListKW& ABindings, const TEntityObjKW& AEntObj);

    std::unique_ptr<TDataSetPreparedObjListKW> FPrepareListForAttrLinks;
    std::unique_ptr<TDataSetPreparedObjListKW> FPrepareListForPKeys;
};

using TCachedStmtsForEntObjGetTransformedNameForEntityEventKW =
    std::function<void(const TEntityKW* AEntity, QString& AName)>;
using TCachedStmtsForEntObjGetTransformedNameForAttributeLinkEventKW =
    std::function<void(const TAttributeLinkKW* AAttrLink, QString& AName)>;

class TCachedStmtsForEntObjKW : public TDBCustomCachedStmtsKW
{
public:
    using TDBCustomCachedStmtsKW::TDBCustomCachedStmtsKW;

    QString ClassName() const override { return QStringLiteral("TCachedStmtsForEntObjKW"); }

    TCachedStmtsForEntObjGetTransformedNameForEntityEventKW OnGetTransformedNameForEntity;
    TCachedStmtsForEntObjGetTransformedNameForAttributeLinkEventKW OnGetTransformedNameForAttributeLink;

    TCachedStmtForEntObjKW* InsertStmt() const { return FInsertStmt; }
    TCachedStmtForEntObjKW* UpdateStmt() const { return FUpdateStmt; }
    TCachedStmtForEntObjKW* ExistStmt() const { return FExistStmt; }
    TCachedStmtForEntObjKW* DeleteStmt() const { return FDeleteStmt; }
    const TEntityObjClassKW* EntityObjClass() const { return FEntityObjClass; }

    void DBWriteDirect(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode);
    bool DBExistDirect(TEntityObjKW& AEntObj);
    void DBDeleteDirect(TEntityObjKW& AEntObj);
    // The items in the list's scope, in list order, each assigned to one template cloned from the first
    // item (whose active attributes fix the columns); the items themselves are not changed.
    void DBWriteDirect(const TEntityObjListKW& AEntObjList, TEntityObjDBWriteMode ADBWriteMode);
    void DBDeleteDirect(const TEntityObjListKW& AEntObjList);

    void ClearCachedStmts() override;

    // Fixes the class on first use, refuses another class and entities with object fields, and takes
    // the object's connection when the set has none.
    void CheckEntityObj(const TEntityObjKW& AEntObj);

protected:
    std::unique_ptr<TDBCustomCachedStmtKW> CreateStmt() override;

private:
    using TPrepareSlot = void (TCachedStmtForEntObjKW::*)(TEntityObjKW&);
    TCachedStmtForEntObjKW* NeedStmt(TCachedStmtForEntObjKW*& AStmt, TPrepareSlot APrepare, TEntityObjKW& AEntObj);
    // The statements a write mode needs, prepared; raises for the modes the set does not support.
    void PrepareForMode(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode);
    void ExecuteForMode(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode);
    template <class Body>
    void ForEachInScope(const TEntityObjListKW& AEntObjList, Body ABody);

    TCachedStmtForEntObjKW* FInsertStmt = nullptr;
    TCachedStmtForEntObjKW* FUpdateStmt = nullptr;
    TCachedStmtForEntObjKW* FDeleteStmt = nullptr;
    TCachedStmtForEntObjKW* FExistStmt = nullptr;
    const TEntityObjClassKW* FEntityObjClass = nullptr;
};

// ---------------------------------------------------------------------------------------------------------
// Array statements

using TADErrorAction = DacErrorAction;

class TDBArrayStmtForEntObjKW;

// A row the database rejected during an array execution: AParamOffset is its row in the parameter
// arrays, ARetryLevel how often it was sent again; AAction comes in as proposed and goes back as decided.
using TDBArrayStmtOnParamArrayExecuteErrorEvent =
    std::function<void(TDBArrayStmtForEntObjKW& AStmt, int AParamOffset, const QString& AErrorMsg, int ARetryLevel,
                       TADErrorAction& AAction)>;

// A row of the arrays as a report names it: the entity-object class of its set and its key, "NAME = value;" for each
// key attribute (each bound attribute where the table has no key), as an object's readable text gives them.
struct TDBArrayStmtRowNameKW
{
    const TEntityObjClassKW* Class = nullptr;
    QString Key;
};

// An insert that never reached the database (Row, of the table Table, refused with Reason) and the pending rows of the
// sets below that referred to it, directly or through one another, left out unwritten with it: how many (Count) and
// the first of them (First, at most DependentRowsNamed).
struct TDBArrayStmtRowsSkippedKW
{
    static constexpr int DependentRowsNamed = 3;
    TDBArrayStmtRowNameKW Row;
    QString Table;
    QString Reason;
    int Count = 0;
    std::vector<TDBArrayStmtRowNameKW> First;
};

using TDBArrayStmtOnParamArraySkipDependentRowsEvent = std::function<void(const TDBArrayStmtRowsSkippedKW& ARows)>;

// A skipped insert as its set keeps it while rows below may still refer to it.
struct TDBArrayStmtRefusalKW;

enum class TDBArrayStmtAdaptReasonKW { Prepare, Success, Failure, RowError };

class TDBArrayStmtForEntObjKW : public TCachedStmtForEntObjKW
{
public:
    explicit TDBArrayStmtForEntObjKW(TDBCustomCachedStmtsKW* ACachedStmts);

    TDBArrayStmtsForEntObjKW* Stmts() const;
    int ParamArraySizeMin() const;
    int ParamArraySizeMax() const;
    bool ParamArrayModeActive() const;
    bool ParamArrayExecuteUseTransaction() const;
    int ParamArraySizeActive() const { return FParamArraySizeActive; }
    int ParamArrayIndexActive() const { return FParamArrayIndexActive; }
    bool ParamArrayExecutesPending() const { return FParamArrayIndexActive >= 0; }
    // Sends the pending rows: with AForceDBWrite always, without only when the arrays are full. Parent
    // sets are flushed first, child sets afterwards.
    void ParamArrayApplyPendingExecutes(bool AForceDBWrite);

    // Row transfer between an object of the set's class and row AParamArrayOffset of the arrays.
    void EntityObjToParams(TEntityObjKW& AEntityObj, int AParamArrayOffset);
    void ParamsToEntityObj(TEntityObjKW& AEntityObj, int AParamArrayOffset);
    // A new object of the set's class filled from the row; the caller owns it.
    std::unique_ptr<TEntityObjKW> CreateEntityObjFromParams(int AParamArrayOffset);

    void InsertPrepare(TEntityObjKW& AEntObj) override;
    void InsertExecute(TEntityObjKW& AEntObj) override;
    void UpdatePrepare(TEntityObjKW& AEntObj) override;
    void UpdateExecute(TEntityObjKW& AEntObj) override;
    void ExistPrepare(TEntityObjKW& AEntObj) override;
    bool ExistExecute(TEntityObjKW& AEntObj) override;
    void DeletePrepare(TEntityObjKW& AEntObj) override;
    void DeleteExecute(TEntityObjKW& AEntObj) override;

    // The batch history, entry 0 the most recent.
    const std::array<bool, 10>& ExecuteSuccessArray() const { return FExecuteSuccessArray; }

    // Drops the pending rows unwritten and answers how many there were.
    int DiscardPendingRows();

private:
    friend class TDBArrayStmtsForEntObjKW;
    // How a value goes into the arrays: blobs as bytes, dates and times as such (no time zone lookup
    // per row), texts, numbers and flags straight from their getters (the attribute's domain is looked
    // up once per statement, not per row), the rest as their variants.
    enum class TRowValueKind { Plain, Blob, Date, Time, Text, Int32, Int64, Bool, Float };
    struct TRowBinding
    {
        int ParamIdx;
        int AttrIdx;
        TRowValueKind Kind;
        DacParam* Param;
        QString Name; // the attribute link's
    };
    // An insert of the arrays that did not reach the database: the values rows below refer to it by (those of
    // FKeptNames), the skipped row its absence comes from, and whether it was that row itself.
    struct TRowLeftOut
    {
        QList<QVariant> Key;
        std::shared_ptr<TDBArrayStmtRefusalKW> Refusal;
        bool Refused = false;
    };

    static TRowValueKind RowValueKind(const TAttributeLinkObjKW& AAttr);
    void ParamArrayPrepare(TEntityObjKW& AEntObj);
    void BindNextParamRow(TEntityObjKW& AEntObj);
    void AdaptParamArraySize(TDBArrayStmtAdaptReasonKW AReason);
    void OnArrayError(DacArrayError& AError);
    void ExecutePending();
    void CheckRowObj(const TEntityObjKW& AEntityObj) const;
    bool IsInsert() const;
    // Whether the set has sets below whose rows may refer to the ones of this statement.
    bool RowsBelow() const;
    QList<QVariant> KeptValues(int ARow) const;
    TDBArrayStmtRowNameKW RowName(int ARow) const;
    // The bound parameter of an attribute link by name; null where the statement binds none.
    const DacParam* ParamOf(const QString& AAttrLinkName) const;
    // Takes the pending rows out whose parent row in a set above never reached the database, counted against the
    // skipped row their parent's absence comes from.
    void LeaveOutRowsOfMissingParents();
    // The inserts left out or refused in this execution become the set's missing rows, which rows below refer to in
    // vain unless the table holds their key all the same; a row of such a key written since is one no longer.
    void KeepMissingRows();
    void ForgetMissingRowsWritten();

    int FParamArrayIndexActive = -1;
    int FParamArraySizeActive = 1;
    std::array<bool, 10> FExecuteSuccessArray{};
    bool FExecuting = false;
    // Key bindings, then value bindings, by parameter and attribute position.
    std::vector<TRowBinding> FRowBindings;
    // The statement that finds a row by the key of the table, with the key attributes' names ("" without a key).
    QString FKeyExistSQL;
    QStringList FKeyNames;
    // What a row left out keeps of its values: the key, then the other attributes rows below refer to it by.
    QStringList FKeptNames;
    std::vector<TRowLeftOut> FRowsLeftOut;
    std::vector<int> FRowsRefusedAt; // rows of the current execution the error event left out
};

class TDBArrayStmtsForEntObjKW : public TCachedStmtsForEntObjKW
{
public:
    TDBArrayStmtsForEntObjKW(TADxConnectionKW* AConnection, int AParamArraySizeMin, int AParamArraySizeMax);
    ~TDBArrayStmtsForEntObjKW() override;

    QString ClassName() const override { return QStringLiteral("TDBArrayStmtsForEntObjKW"); }

    TDBArrayStmtOnParamArrayExecuteErrorEvent OnParamArrayExecuteError;
    // Reports, once for each insert of the set that never reached the database, the rows of the sets below left out
    // with it, when the set is cleared or ends (rows left out after that, in a report of their own); where a set has
    // none, the nearest set above it that has one is told. The trace (without any handler also the log) gets the
    // count of each batch's rows left out.
    TDBArrayStmtOnParamArraySkipDependentRowsEvent OnParamArraySkipDependentRows;
    // Rows of the set the database refused and the error event left out, and rows left out with a row they refer
    // to, since the set was made.
    int ParamArrayRowsRefused() const { return FRowsRefused; }
    int ParamArrayDependentRowsSkipped() const { return FDependentRowsSkipped; }

    int ParamArraySizeMin() const { return FParamArraySizeMin; }
    int ParamArraySizeMax() const { return FParamArraySizeMax; }
    bool ParamArrayModeActive() const { return FParamArraySizeMin > 0; }
    bool ParamArrayExecuteUseTransaction() const { return FParamArrayExecuteUseTransaction; }
    void SetParamArrayExecuteUseTransaction(bool AValue) { FParamArrayExecuteUseTransaction = AValue; }
    // In a transaction of the caller, each batch behind a savepoint of its own: a batch that fails leaves none of
    // its rows, as a batch in its own transaction does. Off, a failed batch keeps its rows before the failing one
    // in the caller's transaction.
    bool ParamArrayExecuteUseSavepoint() const { return FParamArrayExecuteUseSavepoint; }
    void SetParamArrayExecuteUseSavepoint(bool AValue) { FParamArrayExecuteUseSavepoint = AValue; }

    TDBArrayStmtsForEntObjKW* ParentCachedStmts() const { return FParentCachedStmts; }
    void SetParentCachedStmts(TDBArrayStmtsForEntObjKW* AParent);
    int ChildCachedStmtsCount() const { return static_cast<int>(FChildCachedStmtsList.size()); }
    TDBArrayStmtsForEntObjKW* ChildCachedStmts(int AIndex) const { return FChildCachedStmtsList.at(AIndex); }

    TDBArrayStmtForEntObjKW* InsertStmt() const { return Array(TCachedStmtsForEntObjKW::InsertStmt()); }
    TDBArrayStmtForEntObjKW* UpdateStmt() const { return Array(TCachedStmtsForEntObjKW::UpdateStmt()); }
    TDBArrayStmtForEntObjKW* ExistStmt() const { return Array(TCachedStmtsForEntObjKW::ExistStmt()); }
    TDBArrayStmtForEntObjKW* DeleteStmt() const { return Array(TCachedStmtsForEntObjKW::DeleteStmt()); }

    // Every statement of the set, in creation order, sends its pending rows.
    void ParamArrayApplyPendingExecutes();
    bool ParamArrayExecutesPending() const;
    // Flushes the pending rows first.
    void ClearCachedStmts() override;
    // Drops the pending rows of the set and of every set below it unwritten (they would refer to rows
    // that never reached the database); the count goes to the trace and the log with AWhy.
    void ParamArrayDiscardPendingExecutes(const QString& AWhy) noexcept;

protected:
    std::unique_ptr<TDBCustomCachedStmtKW> CreateStmt() override;

private:
    friend class TDBArrayStmtForEntObjKW;
    static TDBArrayStmtForEntObjKW* Array(TCachedStmtForEntObjKW* AStmt)
    {
        return static_cast<TDBArrayStmtForEntObjKW*>(AStmt);
    }
    // For a set below: the attribute link names of each relationship of the meta model from this set's entity to
    // AChild (parent name, child name), one list per relationship.
    std::vector<std::vector<std::pair<QString, QString>>> LinksTo(const TEntityKW* AChild) const;
    const TDBArrayStmtOnParamArraySkipDependentRowsEvent* SkipDependentRowsHandler() const;
    // A missing row: the values of the insert statement's FKeptNames, the skipped row its absence comes from, and
    // whether the table was asked for its key.
    struct TMissingRow
    {
        QList<QVariant> Key;
        std::shared_ptr<TDBArrayStmtRefusalKW> Refusal;
        bool Checked = false;
    };
    void AddMissingRow(TDBArrayStmtForEntObjKW::TRowLeftOut&& ARow);
    void ForgetMissingRow(const QString& AIdentity);
    void ClearMissingRows();
    // The missing rows by the values of the attributes ANames (text of KeyOf -> identity); null where a missing
    // row keeps no value of one of them.
    const QMultiHash<QString, QString>* MissingRowsBy(const QStringList& ANames);
    // Whether the table holds a row of the missing row's key all the same.
    bool MissingRowInTable(const TMissingRow& ARow);
    // Reports each skipped row that took rows with it since its last report.
    void ReportRowsSkipped() noexcept;
    // Sends what is pending where raising is not possible; a failure goes to the trace and the log.
    void FlushReporting(const char* AWhere) noexcept;
    int DiscardPendingRowsBelow();

    int FParamArraySizeMin;
    int FParamArraySizeMax;
    bool FParamArrayExecuteUseTransaction = true;
    bool FParamArrayExecuteUseSavepoint = false;
    TDBArrayStmtsForEntObjKW* FParentCachedStmts = nullptr;
    std::vector<TDBArrayStmtsForEntObjKW*> FChildCachedStmtsList;
    const TEntityKW* FEntity = nullptr; // of the class the statements were prepared for
    // Inserts of the set that never reached the database, by their key (all kept values without a key): pending rows
    // below that refer to one of them are left out with it, unless the table holds its key all the same.
    QHash<QString, TMissingRow> FMissingRows;
    std::map<QStringList, QMultiHash<QString, QString>> FMissingRowsBy;
    std::unique_ptr<DacStatement> FKeyExist;
    // The set's skipped inserts that rows below may have been left out with, to be reported.
    std::vector<std::shared_ptr<TDBArrayStmtRefusalKW>> FRefusals;
    int FRowsRefused = 0;
    int FDependentRowsSkipped = 0;
    // Errors already unwinding when the set was made: more at its end means it dies because of one.
    int FUncaughtAtCreate;
};
