// Array statements: the batched forms of the cached statements.
#include "statements/kwDBCachedStmt.h"

#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwVariantStore.h"
#include "metaobjects/kwMetObj.h"
#include "utils/kwDateTime.h"

#include "dac/DacSavepoint.h"

#include <QtGlobal>

#include <exception>
#include <optional>

using R = TDBArrayStmtAdaptReasonKW;

namespace {

QString MessageOf(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Clears a flag whatever happens.
struct TFlagScope
{
    explicit TFlagScope(bool& AFlag) : Flag(AFlag) { Flag = true; }
    ~TFlagScope() { Flag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
    bool& Flag;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TDBArrayStmtForEntObjKW

TDBArrayStmtForEntObjKW::TRowValueKind TDBArrayStmtForEntObjKW::RowValueKind(const TAttributeLinkObjKW& AAttr)
{
    using DT = TDomainKW_Type;
    switch (AAttr.DomType()) {
    case DT::DomainKW_Type_Blob: return TRowValueKind::Blob;
    case DT::DomainKW_Type_Date: return TRowValueKind::Date;
    case DT::DomainKW_Type_Time: return TRowValueKind::Time;
    case DT::DomainKW_Type_String:
    case DT::DomainKW_Type_Memo: return TRowValueKind::Text;
    case DT::DomainKW_Type_Integer:
        return AAttr.Domain()->DomSubType() == TDomainKW_SubType::DomainKW_SubType_Integer64 ? TRowValueKind::Int64
                                                                                             : TRowValueKind::Int32;
    case DT::DomainKW_Type_Bit: return TRowValueKind::Bool;
    case DT::DomainKW_Type_Float: return TRowValueKind::Float;
    default: return TRowValueKind::Plain;
    }
}

TDBArrayStmtForEntObjKW::TDBArrayStmtForEntObjKW(TDBCustomCachedStmtsKW* ACachedStmts)
    : TCachedStmtForEntObjKW(ACachedStmts)
{
}

TDBArrayStmtsForEntObjKW* TDBArrayStmtForEntObjKW::Stmts() const
{
    return static_cast<TDBArrayStmtsForEntObjKW*>(TDBCustomCachedStmtKW::Stmts());
}

int TDBArrayStmtForEntObjKW::ParamArraySizeMin() const { return Stmts()->ParamArraySizeMin(); }
int TDBArrayStmtForEntObjKW::ParamArraySizeMax() const { return Stmts()->ParamArraySizeMax(); }
bool TDBArrayStmtForEntObjKW::ParamArrayModeActive() const { return Stmts()->ParamArrayModeActive(); }

bool TDBArrayStmtForEntObjKW::ParamArrayExecuteUseTransaction() const
{
    return Stmts()->ParamArrayExecuteUseTransaction();
}

void TDBArrayStmtForEntObjKW::ParamArrayPrepare()
{
    FRowBindings.clear();
    DacParams& params = StmtQuery().Parameters();
    for (const TDataSetPreparedObjListKW* list : {FPrepareListForPKeys.get(), FPrepareListForAttrLinks.get()})
        for (TDataSetPrepareObjKW* b : *list) {
            DacParam& p = *b->ParamPtr();
            if (const TDomainKW* d = b->AttrLinkObj()->Domain()) {
                p.DataType = ADxDataTypeOf(d->FieldType());
                p.Size = d->FieldTypeSize();
            }
            b->SetParamIdx(params.IndexOf(p.Name));
            FRowBindings.push_back({b->ParamIdx(), b->AttrLinkObjIdx(), RowValueKind(*b->AttrLinkObj()), &p});
        }
    AdaptParamArraySize(R::Prepare);
    StmtQuery().Prepare();
}

void TDBArrayStmtForEntObjKW::CheckRowObj(const TEntityObjKW& AEntityObj) const
{
    Stmts()->CheckEntityObj(AEntityObj);
}

void TDBArrayStmtForEntObjKW::EntityObjToParams(TEntityObjKW& AEntityObj, int AParamArrayOffset)
{
    CheckRowObj(AEntityObj);
    for (const TRowBinding& rb : FRowBindings) {
        TAttributeLinkObjKW* a = AEntityObj.GetAttributeLinkObj(rb.AttrIdx);
        const TReadForColumn readable(*a);
        QVariant& cell = rb.Param->ArrayValues[AParamArrayOffset];
        if (a->IsNull()) {
            cell.clear();
            continue;
        }
        // The same values ValueToVariant gives, without looking up the domain again for every row.
        switch (rb.Kind) {
        case TRowValueKind::Text: StoreInVariant(cell, a->AsString()); break;
        case TRowValueKind::Int32: StoreInVariant(cell, a->AsInteger()); break;
        case TRowValueKind::Int64: StoreInVariant(cell, a->AsInt64()); break;
        case TRowValueKind::Bool: StoreInVariant(cell, a->AsBoolean()); break;
        case TRowValueKind::Float: StoreInVariant(cell, a->AsFloat()); break;
        case TRowValueKind::Plain: a->ValueToVariant(cell); break;
        case TRowValueKind::Blob: {
            DacParam p;
            a->ValueToParam(p);
            cell = p.Value;
            break;
        }
        case TRowValueKind::Date:
        case TRowValueKind::Time: {
            QDate date;
            QTime time;
            S_SplitDateTime(a->AsDateTime(), date, time);
            cell = rb.Kind == TRowValueKind::Date ? QVariant(date) : QVariant(time);
            break;
        }
        }
    }
}

void TDBArrayStmtForEntObjKW::ParamsToEntityObj(TEntityObjKW& AEntityObj, int AParamArrayOffset)
{
    CheckRowObj(AEntityObj);
    for (TAttributeLinkObjKW* a : AEntityObj)
        if (a->Active())
            a->SetIsNull(true);
    const DacParams& params = StmtQuery().Parameters();
    for (const TRowBinding& rb : FRowBindings) {
        TAttributeLinkObjKW* a = AEntityObj.GetAttributeLinkObj(rb.AttrIdx);
        const QVariant& v = params.Item(rb.ParamIdx).ArrayValues.at(AParamArrayOffset);
        if (rb.Kind == TRowValueKind::Blob && !v.isNull())
            a->AsBlobObj()->SetBytes(v.toByteArray());
        else
            a->SetAsVariant(v);
    }
}

std::unique_ptr<TEntityObjKW> TDBArrayStmtForEntObjKW::CreateEntityObjFromParams(int AParamArrayOffset)
{
    std::unique_ptr<TEntityObjKW> obj = EntityObjClass()->Create();
    ParamsToEntityObj(*obj, AParamArrayOffset);
    return obj;
}

void TDBArrayStmtForEntObjKW::BindNextParamRow(TEntityObjKW& AEntObj)
{
    // Outside array mode every row is a batch of one, written at once.
    const int row = ParamArrayModeActive() ? FParamArrayIndexActive + 1 : 0;
    if (row >= FParamArraySizeActive)
        SchemabankError(Stmts()->ClassName() +
                        QStringLiteral(": the parameter arrays are full while their rows are being written; "
                                       "the row was not taken."));
    EntityObjToParams(AEntObj, row);
    FParamArrayIndexActive = row;
}

void TDBArrayStmtForEntObjKW::AdaptParamArraySize(TDBArrayStmtAdaptReasonKW AReason)
{
    const int min = ParamArraySizeMin();
    const int max = ParamArraySizeMax();
    int size = 1;
    if (ParamArrayModeActive() && min == max) {
        size = min;
    } else if (ParamArrayModeActive()) {
        if (AReason == R::Prepare) {
            for (int i = 0; i < int(FExecuteSuccessArray.size()); ++i)
                FExecuteSuccessArray[i] = i % 2 == 0;
        } else {
            for (int i = int(FExecuteSuccessArray.size()) - 1; i > 0; --i)
                FExecuteSuccessArray[i] = FExecuteSuccessArray[i - 1];
            FExecuteSuccessArray[0] = AReason == R::Success;
        }
        const qint64 s = std::count(FExecuteSuccessArray.begin(), FExecuteSuccessArray.end(), true);
        // min + (s/10)^2 * (max - min), rounded half to even, in integers.
        const qint64 num = s * s * (max - min);
        qint64 q = num / 100;
        const qint64 r = num % 100;
        if (r > 50 || (r == 50 && q % 2 == 1))
            ++q;
        size = min + int(q);
    }
    if (AReason == R::RowError)
        return;
    FParamArraySizeActive = size;
    StmtQuery().Parameters().SetArraySize(size);
}

void TDBArrayStmtForEntObjKW::OnArrayError(DacArrayError& AError)
{
    TADErrorAction action = AError.Action;
    if (const auto& handler = Stmts()->OnParamArrayExecuteError)
        handler(*this, AError.RowOffset, AError.Message, AError.RetryLevel, action);
    AError.Action = action;
    if (action != TADErrorAction::eaFail && action != TADErrorAction::eaDefault)
        AdaptParamArraySize(R::RowError);
}

void TDBArrayStmtForEntObjKW::ExecutePending()
{
    TADxConnectionKW* con = Connection();
    const bool own = ParamArrayExecuteUseTransaction() && !con->InTransaction();
    if (own)
        con->BeginTrans();
    std::optional<DacSavepoint> savepoint;
    try {
        if (!own && Stmts()->ParamArrayExecuteUseSavepoint() && con->InTransaction())
            savepoint.emplace(con->Dac());
        StmtQuery().OnArrayError() = [this](DacArrayError& e) { OnArrayError(e); };
        try {
            StmtQuery().Execute(FParamArrayIndexActive + 1, 0);
        } catch (const std::exception& e) {
            con->Trace(QStringLiteral("Not handled Error in AnyDAC / Quillory 20081022 / Error: ") + MessageOf(e));
            throw;
        }
        FParamArrayIndexActive = -1;
        AdaptParamArraySize(R::Success);
        if (savepoint)
            savepoint->Release();
        if (own)
            con->CommitTrans();
    } catch (...) {
        // The batch is dropped and counted as a failure; the caller's own transaction is left alone (behind a
        // savepoint, without the batch's rows). Rows waiting below it would refer to the dropped rows: they go
        // too, reported.
        FParamArrayIndexActive = -1;
        AdaptParamArraySize(R::Failure);
        savepoint.reset();
        if (own && con->InTransaction())
            con->RollbackTrans();
        for (int i = 0; i < Stmts()->ChildCachedStmtsCount(); ++i)
            Stmts()->ChildCachedStmts(i)->ParamArrayDiscardPendingExecutes(
                QStringLiteral("a batch of their parent rows failed"));
        throw;
    }
}

int TDBArrayStmtForEntObjKW::DiscardPendingRows()
{
    const int count = FParamArrayIndexActive + 1;
    FParamArrayIndexActive = -1;
    return count;
}

void TDBArrayStmtForEntObjKW::ParamArrayApplyPendingExecutes(bool AForceDBWrite)
{
    if (!AForceDBWrite && FParamArrayIndexActive < FParamArraySizeActive - 1)
        return;
    if (FExecuting)
        return;
    TFlagScope executing(FExecuting);
    if (TDBArrayStmtsForEntObjKW* parent = Stmts()->ParentCachedStmts())
        parent->ParamArrayApplyPendingExecutes();
    if (FParamArrayIndexActive >= 0)
        ExecutePending();
    for (int i = 0; i < Stmts()->ChildCachedStmtsCount(); ++i)
        Stmts()->ChildCachedStmts(i)->ParamArrayApplyPendingExecutes();
}

void TDBArrayStmtForEntObjKW::InsertPrepare(TEntityObjKW& AEntObj)
{
    TCachedStmtForEntObjKW::InsertPrepare(AEntObj);
    ParamArrayPrepare();
}

void TDBArrayStmtForEntObjKW::UpdatePrepare(TEntityObjKW& AEntObj)
{
    TCachedStmtForEntObjKW::UpdatePrepare(AEntObj);
    ParamArrayPrepare();
}

void TDBArrayStmtForEntObjKW::DeletePrepare(TEntityObjKW& AEntObj)
{
    TCachedStmtForEntObjKW::DeletePrepare(AEntObj);
    ParamArrayPrepare();
}

void TDBArrayStmtForEntObjKW::ExistPrepare(TEntityObjKW&)
{
    SchemabankError(QStringLiteral("TDBArrayStmtsForEntObjKW.ExistPrepare: not implemented yet!"));
}

bool TDBArrayStmtForEntObjKW::ExistExecute(TEntityObjKW&)
{
    SchemabankError(QStringLiteral("TDBArrayStmtsForEntObjKW.ExistExecute: not implemented yet!"));
}

void TDBArrayStmtForEntObjKW::InsertExecute(TEntityObjKW& AEntObj)
{
    BindNextParamRow(AEntObj);
    ParamArrayApplyPendingExecutes(false);
}

void TDBArrayStmtForEntObjKW::UpdateExecute(TEntityObjKW& AEntObj)
{
    CheckKeyComplete(AEntObj, KUpdateKeyMsg);
    BindNextParamRow(AEntObj);
    ParamArrayApplyPendingExecutes(false);
}

void TDBArrayStmtForEntObjKW::DeleteExecute(TEntityObjKW& AEntObj)
{
    CheckKeyComplete(AEntObj, KDeleteKeyMsg);
    BindNextParamRow(AEntObj);
    ParamArrayApplyPendingExecutes(false);
    AEntObj.SetDeleted(true);
}

// ---------------------------------------------------------------------------------------------------------
// TDBArrayStmtsForEntObjKW

TDBArrayStmtsForEntObjKW::TDBArrayStmtsForEntObjKW(TADxConnectionKW* AConnection, int AParamArraySizeMin,
                                                   int AParamArraySizeMax)
    : TCachedStmtsForEntObjKW(AConnection), FParamArraySizeMin(AParamArraySizeMin),
      FParamArraySizeMax(qMax(AParamArraySizeMin, AParamArraySizeMax)), FUncaughtAtCreate(std::uncaught_exceptions())
{
}

TDBArrayStmtsForEntObjKW::~TDBArrayStmtsForEntObjKW()
{
    // An orderly end writes what is pending (parents first); an end forced by an error or a stop must
    // not write rows whose batch, or whose parent rows, may never have reached the database.
    if (std::uncaught_exceptions() > FUncaughtAtCreate)
        ParamArrayDiscardPendingExecutes(QStringLiteral("the set was destroyed by an error"));
    else
        FlushReporting("destroying");
    for (TDBArrayStmtsForEntObjKW* child : FChildCachedStmtsList)
        child->FParentCachedStmts = nullptr;
    FChildCachedStmtsList.clear();
    SetParentCachedStmts(nullptr);
}

std::unique_ptr<TDBCustomCachedStmtKW> TDBArrayStmtsForEntObjKW::CreateStmt()
{
    return std::make_unique<TDBArrayStmtForEntObjKW>(this);
}

void TDBArrayStmtsForEntObjKW::SetParentCachedStmts(TDBArrayStmtsForEntObjKW* AParent)
{
    if (AParent == FParentCachedStmts)
        return;
    if (FParentCachedStmts)
        std::erase(FParentCachedStmts->FChildCachedStmtsList, this);
    FParentCachedStmts = AParent;
    if (AParent)
        AParent->FChildCachedStmtsList.push_back(this);
}

void TDBArrayStmtsForEntObjKW::ParamArrayApplyPendingExecutes()
{
    for (int i = 0; i < StmtsCount(); ++i)
        static_cast<TDBArrayStmtForEntObjKW*>(Stmt(i))->ParamArrayApplyPendingExecutes(true);
}

bool TDBArrayStmtsForEntObjKW::ParamArrayExecutesPending() const
{
    for (int i = 0; i < StmtsCount(); ++i)
        if (static_cast<TDBArrayStmtForEntObjKW*>(Stmt(i))->ParamArrayExecutesPending())
            return true;
    return false;
}

void TDBArrayStmtsForEntObjKW::ClearCachedStmts()
{
    ParamArrayApplyPendingExecutes();
    TCachedStmtsForEntObjKW::ClearCachedStmts();
}

void TDBArrayStmtsForEntObjKW::FlushReporting(const char* AWhere) noexcept
{
    try {
        ParamArrayApplyPendingExecutes();
    } catch (const std::exception& e) {
        const QString msg = ClassName() + QStringLiteral(": pending rows could not be written while ") +
                            QString::fromLatin1(AWhere) + QStringLiteral(": ") + MessageOf(e);
        if (Connection())
            Connection()->Trace(msg);
        qWarning("%s", qPrintable(msg));
    }
}

int TDBArrayStmtsForEntObjKW::DiscardPendingRowsBelow()
{
    int count = 0;
    for (int i = 0; i < StmtsCount(); ++i)
        count += static_cast<TDBArrayStmtForEntObjKW*>(Stmt(i))->DiscardPendingRows();
    for (TDBArrayStmtsForEntObjKW* child : FChildCachedStmtsList)
        count += child->DiscardPendingRowsBelow();
    return count;
}

void TDBArrayStmtsForEntObjKW::ParamArrayDiscardPendingExecutes(const QString& AWhy) noexcept
{
    const int count = DiscardPendingRowsBelow();
    if (count == 0)
        return;
    try {
        const QString msg = ClassName() + QStringLiteral(": %1 pending rows were not written: ").arg(count) + AWhy;
        if (Connection())
            Connection()->Trace(msg);
        qWarning("%s", qPrintable(msg));
    } catch (...) {
        // Reporting must not turn a discard into a second error.
    }
}
