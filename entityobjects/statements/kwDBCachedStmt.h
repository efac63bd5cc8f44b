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
// that refer to it by a relationship of the meta model, each reported to OnParamArraySkipDependentRow, unless a
// row of its key is in the table all the same.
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
#include <memory>
#include <vector>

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

// A pending row left out unwritten because a row it refers to, in a parent set (or one above it), never reached the
// database: AParamOffset is its row in the parameter arrays (still filled while the event runs), AReason names the
// row it refers to and why that was not written.
using TDBArrayStmtOnParamArraySkipDependentRowEvent =
    std::function<void(TDBArrayStmtForEntObjKW& AStmt, int AParamOffset, const QString& AReason)>;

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
    // A row of the arrays that did not reach the database: its values by attribute link name, and why.
    struct TRowLeftOut
    {
        QHash<QString, QVariant> Values;
        QString Reason;
    };

    static TRowValueKind RowValueKind(const TAttributeLinkObjKW& AAttr);
    void ParamArrayPrepare(TEntityObjKW& AEntObj);
    void BindNextParamRow(TEntityObjKW& AEntObj);
    void AdaptParamArraySize(TDBArrayStmtAdaptReasonKW AReason);
    void OnArrayError(DacArrayError& AError);
    void ExecutePending();
    void CheckRowObj(const TEntityObjKW& AEntityObj) const;
    bool IsInsert() const;
    TRowLeftOut RowLeftOut(int ARow, const QString& AReason) const;
    // The bound parameter of an attribute link by name; null where the statement binds none.
    const DacParam* ParamOf(const QString& AAttrLinkName) const;
    // Takes the pending rows out whose parent row in a set above never reached the database, reported.
    void LeaveOutRowsOfMissingParents();
    // The inserts left out or refused in this execution whose key no row in the table has become the set's
    // missing rows, which rows below refer to in vain; a row of such a key written since is one no longer.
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
    // Reports the rows left out with a row they refer to; where a set has none, the nearest set above it that has
    // one is told, and without any the trace and the log get a count.
    TDBArrayStmtOnParamArraySkipDependentRowEvent OnParamArraySkipDependentRow;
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
    const TDBArrayStmtOnParamArraySkipDependentRowEvent* SkipDependentRowHandler() const;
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
    // Inserts of the set that never reached the database and whose key no row of the table has: pending rows
    // below that refer to one of them are left out with it.
    std::vector<TDBArrayStmtForEntObjKW::TRowLeftOut> FMissingRows;
    int FRowsRefused = 0;
    int FDependentRowsSkipped = 0;
    // Errors already unwinding when the set was made: more at its end means it dies because of one.
    int FUncaughtAtCreate;
};
