/*
 * Inserts, updates, deletes and looks up entity objects through parameterised SQL that is prepared
 * once and then run again for further objects of the same class. A collection holds the
 * connection, the list of statements and one slot per kind of statement. When a slot is first
 * needed, SQL is composed from the object's entity and active attributes, and its parameters are
 * bound, typed and prepared; later calls just move values into them and execute. Class and
 * connection must be settled before a statement is created. The object used for preparing decides
 * the columns for those that follow, until the cache is cleared.
 */
#include "statements/kwDBCachedStmt.h"

#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjList.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObj.h"

using M = TEntityObjDBWriteMode;

namespace {

const char* const KNotSupported =
    "TDBCustomCachedStmtsKW: the requested feature is not supported by the current state of the DBCachedStmt!";

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TDBCustomCachedStmtKW / TDBCustomCachedStmtsKW

TDBCustomCachedStmtKW::TDBCustomCachedStmtKW(TDBCustomCachedStmtsKW* ACachedStmts) : FCachedStmts(ACachedStmts)
{
    // Checked before the query is created, because the query is tied to its connection here and
    // nowhere later. A missing owner ends in the same error, since Connection() then returns null.
    if (!Connection())
        SchemabankError(QStringLiteral("Connection of the DBCachedStmts has to be specified for this action!"));
    FStmtQuery = std::make_unique<TADxQueryKW>();
    FStmtQuery->SetConnection(Connection());
}

TDBCustomCachedStmtKW::~TDBCustomCachedStmtKW() = default;

TADxConnectionKW* TDBCustomCachedStmtKW::Connection() const
{
    return FCachedStmts ? FCachedStmts->Connection() : nullptr;
}

TDBCustomCachedStmtsKW::TDBCustomCachedStmtsKW(TADxConnectionKW* AConnection) : FConnection(AConnection) {}

TDBCustomCachedStmtsKW::~TDBCustomCachedStmtsKW() = default;

void TDBCustomCachedStmtsKW::SetConnection(TADxConnectionKW* AConnection)
{
    // Setting the same connection again is accepted even while statements exist.
    if (AConnection == FConnection)
        return;
    // Existing statements handed the old connection to their queries when they were constructed,
    // so a switch now would leave them working on a different connection from the collection's.
    if (StmtsCount() > 0)
        SchemabankError(ClassName() + QStringLiteral(".SetConnection: only allowed if no Statment prepared!"));
    FConnection = AConnection;
}

void TDBCustomCachedStmtsKW::ClearCachedStmts()
{
    FStmtList.Clear(true);
}

std::unique_ptr<TDBCustomCachedStmtKW> TDBCustomCachedStmtsKW::CreateStmt()
{
    return std::make_unique<TDBCustomCachedStmtKW>(this);
}

void TDBCustomCachedStmtsKW::FreeStmt(TDBCustomCachedStmtKW* AStmt)
{
    // Extract takes the statement out of the list and returns it, so the delete here is what ends
    // its life; pointers to it held elsewhere must be dropped by the caller.
    delete FStmtList.Extract(AStmt);
}

TDBCustomCachedStmtKW* TDBCustomCachedStmtsKW::AddStmt()
{
    std::unique_ptr<TDBCustomCachedStmtKW> stmt = CreateStmt();
    // The plain pointer is taken before the move, as the list owns the statement afterwards and
    // the local unique_ptr is empty.
    TDBCustomCachedStmtKW* p = stmt.get();
    FStmtList.Add(std::move(stmt));
    return p;
}

// ---------------------------------------------------------------------------------------------------------
// TCachedStmtForEntObjKW

TCachedStmtForEntObjKW::TCachedStmtForEntObjKW(TDBCustomCachedStmtsKW* ACachedStmts)
    : TDBCustomCachedStmtKW(ACachedStmts), FPrepareListForAttrLinks(std::make_unique<TDataSetPreparedObjListKW>()),
      FPrepareListForPKeys(std::make_unique<TDataSetPreparedObjListKW>())
{
}

TCachedStmtForEntObjKW::~TCachedStmtForEntObjKW()
{
    // The bindings refer to parameters of the query, which the base class owns, so they are
    // released while that query still exists.
    FPrepareListForAttrLinks.reset();
    FPrepareListForPKeys.reset();
}

const char* const TCachedStmtForEntObjKW::KUpdateKeyMsg = "DBPKUpdate: Primary Keys not complete!";
const char* const TCachedStmtForEntObjKW::KDeleteKeyMsg =
    "DBDelete: Primary Key for Delete not complete!\ndelete to dangerous!";

// Called ahead of update, existence check and delete, whose WHERE clause needs a value for every
// key member. Insert does without it.
void TCachedStmtForEntObjKW::CheckKeyComplete(const TEntityObjKW& AEntObj, const char* AMsg)
{
    if (!AEntObj.PKComplete())
        SchemabankError(QString::fromLatin1(AMsg));
}

TCachedStmtsForEntObjKW* TCachedStmtForEntObjKW::StmtsForEntityObj() const
{
    // The cast holds because statements of this class are created by
    // TCachedStmtsForEntObjKW::CreateStmt, which passes itself as the owner.
    return static_cast<TCachedStmtsForEntObjKW*>(Stmts());
}

const TEntityObjClassKW* TCachedStmtForEntObjKW::EntityObjClass() const
{
    return StmtsForEntityObj()->EntityObjClass();
}

// Starts from the entity's own name and lets the event, if one is set, replace it. The result goes
// into the SQL text, so the event takes effect during preparation and a handler set later does not
// change statements already prepared.
QString TCachedStmtForEntObjKW::TableName(TEntityObjKW& AEntObj) const
{
    const TEntityKW* e = AEntObj.Entity();
    QString name = e->Name();
    if (const auto& event = StmtsForEntityObj()->OnGetTransformedNameForEntity)
        event(e, name);
    return name;
}

QString TCachedStmtForEntObjKW::ColumnName(TAttributeLinkKW* AAttrLink) const
{
    QString name = AAttrLink->Name();
    if (const auto& event = StmtsForEntityObj()->OnGetTransformedNameForAttributeLink)
        event(AAttrLink, name);
    return name;
}

// Builds the WHERE condition from the members of the primary key index; an entity with key members
// ID and LANG gives "ID=:PK_ID AND LANG=:PK_LANG". Just the column side passes through the name
// event. The parameter keeps the attribute's own name, which is how BindKeyParams finds it again.
QString TCachedStmtForEntObjKW::KeyCondition(TEntityObjKW& AEntObj) const
{
    AEntObj.CheckHasPKIndex();
    QStringList parts;
    for (const TIndexMemberKW* m : *AEntObj.Entity()->IndexPK())
        parts << ColumnName(m->AttributeLink()) + QStringLiteral("=:PK_") + m->AttributeLink()->Name();
    return parts.join(QStringLiteral(" AND "));
}

void TCachedStmtForEntObjKW::PrepareText(const QStringList& ASQL)
{
    // The old bindings point at parameters of the previous text, so they are dropped before the
    // text is replaced.
    FPrepareListForAttrLinks->Clear(true);
    FPrepareListForPKeys->Clear(true);
    StmtQuery().SetSQL(ASQL);
}

void TCachedStmtForEntObjKW::BindKeyParams(TEntityObjKW& AEntObj)
{
    for (TAttributeLinkObjKW* a : AEntObj) {
        // Ending at the first non-key attribute relies on the key attributes leading the object's
        // iteration order. A key attribute placed after another one would be left without a
        // binding.
        if (!AEntObj.IsPKAttr(a))
            break;
        DacParam& p = StmtQuery().ParamByName(QStringLiteral("PK_") + a->AttributeLink()->Name());
        FPrepareListForPKeys->AddPrepareObjForParam(a, &p);
    }
}

void TCachedStmtForEntObjKW::BindValueParams(TEntityObjKW& AEntObj, bool ASkipKeys)
{
    for (TAttributeLinkObjKW* a : AEntObj) {
        // This selection must match the one used for composing the text: insert binds every active
        // attribute, keys included, while update leaves the keys out because they stand in the
        // WHERE clause under their PK_ names.
        if (!a->Active() || (ASkipKeys && AEntObj.IsPKAttr(a)))
            continue;
        DacParam& p = StmtQuery().ParamByName(QStringLiteral("PDL_") + a->AttributeLink()->Name());
        FPrepareListForAttrLinks->AddPrepareObjForParam(a, &p);
    }
}

namespace {

// Every bound parameter typed as the attribute's domain prescribes for statement parameters.
void TypeParams(const TDataSetPreparedObjListKW& AList)
{
    // Runs between binding and Prepare, so that the statement is prepared with the types already
    // set. An attribute without a domain keeps whatever its parameter has.
    for (const TDataSetPrepareObjKW* b : AList)
        if (const TDomainKW* d = b->AttrLinkObj()->Domain()) {
            b->ParamPtr()->DataType = ADxDataTypeOf(d->ADxParamDataType());
            b->ParamPtr()->Size = d->ADxParamSize();
        }
}

} // namespace

void TCachedStmtForEntObjKW::InsertPrepare(TEntityObjKW& AEntObj)
{
    // Columns and parameters are collected in one pass so that their positions agree. Active
    // attributes ID and NAME of table T give "INSERT INTO T(", " ID,NAME", ") VALUES (", "
    // :PDL_ID, :PDL_NAME" and ")".
    QStringList columns, params;
    for (TAttributeLinkObjKW* a : AEntObj)
        if (a->Active()) {
            columns << ColumnName(a->AttributeLink());
            params << QStringLiteral(" :PDL_") + a->AttributeLink()->Name();
        }
    PrepareText({QStringLiteral("INSERT INTO ") + TableName(AEntObj) + QStringLiteral("("),
                 QStringLiteral(" ") + columns.join(u','), QStringLiteral(") VALUES ("),
                 QStringLiteral(" ") + params.join(u','), QStringLiteral(")")});
    BindValueParams(AEntObj, false);
    TypeParams(*FPrepareListForAttrLinks);
    StmtQuery().Prepare();
}

void TCachedStmtForEntObjKW::UpdatePrepare(TEntityObjKW& AEntObj)
{
    // The first column is preceded by a blank as well, so two blanks follow SET.
    QString set = QStringLiteral("SET ");
    // Chooses between the leading blank and the separating comma: NAME and CITY become "SET
    // NAME=:PDL_NAME,CITY=:PDL_CITY".
    bool first = true;
    for (TAttributeLinkObjKW* a : AEntObj)
        if (a->Active() && !AEntObj.IsPKAttr(a)) {
            set += (first ? QStringLiteral(" ") : QStringLiteral(",")) + ColumnName(a->AttributeLink()) +
                   QStringLiteral("=:PDL_") + a->AttributeLink()->Name();
            first = false;
        }
    PrepareText({QStringLiteral("UPDATE ") + TableName(AEntObj), set, QStringLiteral("WHERE ") + KeyCondition(AEntObj)});
    // Key and value bindings go to separate lists, which UpdateExecute fills one after the other;
    // the prefixes PK_ and PDL_ keep their parameter names apart.
    BindKeyParams(AEntObj);
    BindValueParams(AEntObj, true);
    TypeParams(*FPrepareListForPKeys);
    TypeParams(*FPrepareListForAttrLinks);
    StmtQuery().Prepare();
}

void TCachedStmtForEntObjKW::ExistPrepare(TEntityObjKW& AEntObj)
{
    // A constant is selected because ExistExecute looks at nothing but whether a row comes back.
    PrepareText({QStringLiteral("SELECT 'X' AS XXX FROM ") + TableName(AEntObj),
                 QStringLiteral("WHERE ") + KeyCondition(AEntObj)});
    BindKeyParams(AEntObj);
    TypeParams(*FPrepareListForPKeys);
    StmtQuery().Prepare();
}

void TCachedStmtForEntObjKW::DeletePrepare(TEntityObjKW& AEntObj)
{
    PrepareText({QStringLiteral("DELETE FROM ") + TableName(AEntObj), QStringLiteral("WHERE ") + KeyCondition(AEntObj)});
    BindKeyParams(AEntObj);
    TypeParams(*FPrepareListForPKeys);
    StmtQuery().Prepare();
}

// Runs the statement and, on a database error, throws it again with the calling method's name in
// front and the object's key at the end, so that the failing row can be identified in a long run.
// Exceptions of other types pass through unchanged.
void TCachedStmtForEntObjKW::ExecuteWrapped(const char* APrefix, const TEntityObjKW& AEntObj)
{
    try {
        StmtQuery().ExecSQL();
    } catch (const DacError& e) {
        QString msg = QString::fromLatin1(APrefix) + e.Message();
        // Composing the key text can itself throw. The message then falls back to prefix and
        // database text, so the original error is not lost behind a second one.
        try {
            msg += AEntObj.Entity()->IndexPK() ? QStringLiteral(" / EntityObj with Primary-Key: ") +
                                                     AEntObj.PKAsReadableString(true)
                                               : QStringLiteral(" no PK");
        } catch (const std::exception&) {
            msg = QString::fromLatin1(APrefix) + e.Message();
        }
        // Still the database's error, so that a writer can tell a refused row from a lock or a full disk.
        throw DacError(msg, e.RowRefused());
    }
}

// Makes an attribute active for the lifetime of this guard and restores it on destruction, also
// when reading the value throws. It is needed because the columns were fixed at preparation: an
// object whose attribute is inactive now must still supply a value for that column. An attribute
// that was already active is left alone.
TCachedStmtForEntObjKW::TReadForColumn::TReadForColumn(TAttributeLinkObjKW& AAttr)
    : FAttr(AAttr), FWasActive(AAttr.Active())
{
    if (!FWasActive)
        FAttr.SetActive(true);
}

TCachedStmtForEntObjKW::TReadForColumn::~TReadForColumn()
{
    if (!FWasActive)
        FAttr.SetActive(false);
}

void TCachedStmtForEntObjKW::ValuesToParams(const TDataSetPreparedObjListKW& ABindings, const TEntityObjKW& AEntObj)
{
    for (const TDataSetPrepareObjKW* b : ABindings) {
        // The binding was made with the object used for preparing, so the matching attribute of
        // the object now being written is looked up through it.
        TAttributeLinkObjKW* a = b->Target(&AEntObj);
        const TReadForColumn readable(*a);
        a->ValueToParam(*b->ParamPtr());
    }
}

void TCachedStmtForEntObjKW::InsertExecute(TEntityObjKW& AEntObj)
{
    ValuesToParams(*FPrepareListForAttrLinks, AEntObj);
    ExecuteWrapped("TCachedStmtForEntObjKW.InsertExecute / ", AEntObj);
}

void TCachedStmtForEntObjKW::UpdateExecute(TEntityObjKW& AEntObj)
{
    // The key is checked before any parameter is touched, so an incomplete key raises the error
    // without a database call.
    CheckKeyComplete(AEntObj, KUpdateKeyMsg);
    ValuesToParams(*FPrepareListForPKeys, AEntObj);
    ValuesToParams(*FPrepareListForAttrLinks, AEntObj);
    ExecuteWrapped("TCachedStmtForEntObjKW.UpdateExecute / ", AEntObj);
}

bool TCachedStmtForEntObjKW::ExistExecute(TEntityObjKW& AEntObj)
{
    CheckKeyComplete(AEntObj, KUpdateKeyMsg);
    ValuesToParams(*FPrepareListForPKeys, AEntObj);
    // The query is closed on every way out, including a failing Open, so that the next check
    // starts from a closed query. The return value is computed before the closer runs.
    struct Closer
    {
        TADxQueryKW& Q;
        ~Closer() { Q.Close(); }
    } closer{StmtQuery()};
    StmtQuery().Open();
    return !StmtQuery().Eof();
}

void TCachedStmtForEntObjKW::DeleteExecute(TEntityObjKW& AEntObj)
{
    CheckKeyComplete(AEntObj, KDeleteKeyMsg);
    ValuesToParams(*FPrepareListForPKeys, AEntObj);
    ExecuteWrapped("TCachedStmtForEntObjKW.DeleteExecute / ", AEntObj);
    // Reached only when the delete did not throw, so a failed delete leaves the object unmarked.
    AEntObj.SetDeleted(true);
}

// ---------------------------------------------------------------------------------------------------------
// TCachedStmtsForEntObjKW

std::unique_ptr<TDBCustomCachedStmtKW> TCachedStmtsForEntObjKW::CreateStmt()
{
    return std::make_unique<TCachedStmtForEntObjKW>(this);
}

void TCachedStmtsForEntObjKW::ClearCachedStmts()
{
    TDBCustomCachedStmtsKW::ClearCachedStmts();
    // The slots point at statements that the list has just given up, so they are reset to make
    // NeedStmt build new ones. Forgetting the class as well lets the next object bring a different
    // one; the connection stays as it is.
    FInsertStmt = FUpdateStmt = FDeleteStmt = FExistStmt = nullptr;
    FEntityObjClass = nullptr;
}

// Lets the first object determine the class and holds later ones to it, as the prepared columns
// and bindings fit that class alone. Entities with object fields are refused when the class is
// first set.
void TCachedStmtsForEntObjKW::CheckEntityObj(const TEntityObjKW& AEntObj)
{
    const TEntityObjClassKW* cls = AEntObj.EntityObjListEntityObjClass();
    if (!FEntityObjClass) {
        FEntityObjClass = cls;
        if (AEntObj.Entity()->HasObjectFlds())
            SchemabankError(QStringLiteral(
                "TCachedStmtsForEntObjKW: EntityObj contains objects fields and is not valid for cached statement!"));
    } else if (cls != FEntityObjClass || !cls->IsClassOf(&AEntObj)) {
        SchemabankError(QStringLiteral("TCachedStmtsForEntObjKW: EntityObj Class cannot be changed during the process!"));
    }
    // A connection set explicitly takes precedence; otherwise the first object supplies it. This
    // has to happen before NeedStmt, as a statement cannot be constructed without a connection.
    if (!Connection())
        SetConnection(&TEntityObjSQLHelperKW::GiveConnection(AEntObj));
}

// Returns the statement in the given slot, creating and preparing it on first use. The slot is
// passed by reference and filled after preparation has succeeded, so a non-null slot stands for a
// statement ready to execute.
TCachedStmtForEntObjKW* TCachedStmtsForEntObjKW::NeedStmt(TCachedStmtForEntObjKW*& AStmt, TPrepareSlot APrepare,
                                                         TEntityObjKW& AEntObj)
{
    if (!AStmt) {
        auto* stmt = static_cast<TCachedStmtForEntObjKW*>(AddStmt());
        try {
            (stmt->*APrepare)(AEntObj);
        } catch (...) {
            // A statement that could not be prepared is not kept: the next write tries again.
            FreeStmt(stmt);
            throw;
        }
        AStmt = stmt;
    }
    return AStmt;
}

void TCachedStmtsForEntObjKW::PrepareForMode(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode)
{
    using S = TCachedStmtForEntObjKW;
    // Every statement the mode might need is prepared here, including both branches of
    // insert-or-update, because ExecuteForMode uses the slots without checking them. Slots filled
    // by an earlier mode are reused.
    switch (ADBWriteMode) {
    case M::objdbInsert:
        NeedStmt(FInsertStmt, &S::InsertPrepare, AEntObj);
        break;
    case M::objdbInsertIfNew:
        NeedStmt(FInsertStmt, &S::InsertPrepare, AEntObj);
        NeedStmt(FExistStmt, &S::ExistPrepare, AEntObj);
        break;
    case M::objdbUpdate:
        NeedStmt(FUpdateStmt, &S::UpdatePrepare, AEntObj);
        break;
    case M::objdbInsertOrUpdate:
        NeedStmt(FInsertStmt, &S::InsertPrepare, AEntObj);
        NeedStmt(FUpdateStmt, &S::UpdatePrepare, AEntObj);
        NeedStmt(FExistStmt, &S::ExistPrepare, AEntObj);
        break;
    default:
        SchemabankError(QString::fromLatin1(KNotSupported));
    }
}

void TCachedStmtsForEntObjKW::ExecuteForMode(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode)
{
    switch (ADBWriteMode) {
    case M::objdbInsert:
        FInsertStmt->InsertExecute(AEntObj);
        break;
    case M::objdbInsertIfNew:
        if (!FExistStmt->ExistExecute(AEntObj))
            FInsertStmt->InsertExecute(AEntObj);
        break;
    case M::objdbUpdate:
        FUpdateStmt->UpdateExecute(AEntObj);
        break;
    case M::objdbInsertOrUpdate:
        // The lookup by primary key picks the branch: if a row with key 7 exists, the object with
        // key 7 is updated, otherwise it is inserted. An incomplete key already fails in the
        // lookup.
        if (FExistStmt->ExistExecute(AEntObj))
            FUpdateStmt->UpdateExecute(AEntObj);
        else
            FInsertStmt->InsertExecute(AEntObj);
        break;
    default:
        SchemabankError(QString::fromLatin1(KNotSupported));
    }
}

void TCachedStmtsForEntObjKW::DBWriteDirect(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode)
{
    CheckEntityObj(AEntObj);
    PrepareForMode(AEntObj, ADBWriteMode);
    ExecuteForMode(AEntObj, ADBWriteMode);
}

bool TCachedStmtsForEntObjKW::DBExistDirect(TEntityObjKW& AEntObj)
{
    CheckEntityObj(AEntObj);
    return NeedStmt(FExistStmt, &TCachedStmtForEntObjKW::ExistPrepare, AEntObj)->ExistExecute(AEntObj);
}

void TCachedStmtsForEntObjKW::DBDeleteDirect(TEntityObjKW& AEntObj)
{
    CheckEntityObj(AEntObj);
    NeedStmt(FDeleteStmt, &TCachedStmtForEntObjKW::DeletePrepare, AEntObj)->DeleteExecute(AEntObj);
}

// Calls the body once with true to prepare, then with false for each item in scope; three items
// with one out of scope make one preparing and two executing calls. Everything runs on a clone of
// the first object, into which each item is assigned, so the bodies never receive the list's own
// objects. An empty list returns before class and connection are settled.
template <class Body>
void TCachedStmtsForEntObjKW::ForEachInScope(const TEntityObjListKW& AEntObjList, Body ABody)
{
    if (AEntObjList.Count() == 0)
        return;
    std::unique_ptr<TEntityObjKW> tmpl = AEntObjList.FirstEntityObj()->CloneEntityObj();
    CheckEntityObj(*tmpl);
    ABody(*tmpl, true);
    for (TEntityObjKW* item : AEntObjList)
        if (AEntObjList.IsEntityObjInScope(item)) {
            item->AssignTo(*tmpl);
            ABody(*tmpl, false);
        }
}

void TCachedStmtsForEntObjKW::DBWriteDirect(const TEntityObjListKW& AEntObjList, TEntityObjDBWriteMode ADBWriteMode)
{
    ForEachInScope(AEntObjList, [&](TEntityObjKW& ATmpl, bool APrepare) {
        if (APrepare) {
            PrepareForMode(ATmpl, ADBWriteMode);
            // Refused during the preparing call, so the error comes before any row of the list is
            // written.
            if (ADBWriteMode == M::objdbInsertIfNew)
                SchemabankError(QString::fromLatin1(KNotSupported));
        } else {
            ExecuteForMode(ATmpl, ADBWriteMode);
        }
    });
}

void TCachedStmtsForEntObjKW::DBDeleteDirect(const TEntityObjListKW& AEntObjList)
{
    // The slot can be used directly in the second branch because the preparing call comes first
    // and leaves it filled, or throws and ends the loop before it starts.
    ForEachInScope(AEntObjList, [&](TEntityObjKW& ATmpl, bool APrepare) {
        if (APrepare)
            NeedStmt(FDeleteStmt, &TCachedStmtForEntObjKW::DeletePrepare, ATmpl);
        else
            FDeleteStmt->DeleteExecute(ATmpl);
    });
}
