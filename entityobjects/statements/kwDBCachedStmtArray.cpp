// Array statements: the batched forms of the cached statements.
#include "statements/kwDBCachedStmt.h"

#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwVariantStore.h"
#include "metaobjects/kwMetObj.h"
#include "utils/kwDateTime.h"

#include "dac/DacSavepoint.h"
#include "dac/DacTransaction.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <utility>

using R = TDBArrayStmtAdaptReasonKW;

namespace {

// An Exception gives its own QString text. Other exceptions give the bytes of what(), read as
// UTF-8.
QString MessageOf(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// The key of a row over the given values, compared as text (the parent's and the child's columns may hold it in
// variants of other types); empty where one of them is null (a row that refers to nothing).
QString KeyOf(const QList<QVariant>& AValues)
{
    // The separator keeps multi-column keys apart: (1, 23) and (12, 3) would both read 123 if
    // simply joined. An integer 7 and a text "7" give the same key, so a child column of another
    // type still matches. Callers take an empty result as "no reference" and skip the row.
    QStringList parts;
    for (const QVariant& v : AValues) {
        if (v.isNull())
            return {};
        parts << v.toString();
    }
    return parts.join(QChar(0x1f));
}

// A row's identity among the missing rows of its set: like KeyOf, but a null value is one value more.
QString IdentityOf(const QList<QVariant>& AValues)
{
    // A null becomes a character of its own, so rows that differ only in which column is null keep
    // different identities, and a row with nulls can still be stored and found again.
    QStringList parts;
    for (const QVariant& v : AValues)
        parts << (v.isNull() ? QString(QChar(0x1e)) : v.toString());
    return parts.join(QChar(0x1f));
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

// One object is shared by the refused row, the rows left out because of it and the reporting list
// of its set. Count and First only grow; Reported and NamedReported mark how far earlier reports
// got, so a later report carries just the difference.
struct TDBArrayStmtRefusalKW : TDBArrayStmtRowsSkippedKW
{
    int Reported = 0;      // rows left out with it that were reported
    int NamedReported = 0; // of First
    bool Closed = false;   // its set reported it: rows left out since go in a report of their own
};

namespace {

// Reports the rows left out with a skipped row since its last report.
void ReportRefusal(TDBArrayStmtRefusalKW& ARefusal, const TDBArrayStmtOnParamArraySkipDependentRowsEvent* AHandler)
{
    // Nothing new since the last report, or no dependent rows at all, means no call of the
    // handler.
    if (ARefusal.Count <= ARefusal.Reported)
        return;
    // The handler gets a copy cut down to what is new. With Count 5, Reported 2, three names in
    // First and NamedReported 2, it sees Count 3 and one name.
    TDBArrayStmtRowsSkippedKW rows = ARefusal;
    rows.Count -= ARefusal.Reported;
    rows.First.erase(rows.First.begin(), rows.First.begin() + ARefusal.NamedReported);
    // The marks move before the handler runs, so a handler that raises is not given the same rows
    // again. They also move when there is no handler.
    ARefusal.Reported = ARefusal.Count;
    ARefusal.NamedReported = static_cast<int>(ARefusal.First.size());
    if (AHandler)
        (*AHandler)(rows);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TDBArrayStmtForEntObjKW

TDBArrayStmtForEntObjKW::TRowValueKind TDBArrayStmtForEntObjKW::RowValueKind(const TAttributeLinkObjKW& AAttr)
{
    using DT = TDomainKW_Type;
    // The kind is decided from the domain once at prepare time, and EntityObjToParams then
    // switches on it for every row. Integers split by sub type into 64 and 32 bits; types without
    // a case of their own go through ValueToVariant as Plain.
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

// Runs after the inherited prepare step, which has set the SQL text and filled the two binding
// lists. It turns those lists into FRowBindings, works out which values a left-out row must keep
// for rows below, and sizes the arrays before the query is prepared.
void TDBArrayStmtForEntObjKW::ParamArrayPrepare(TEntityObjKW& AEntObj)
{
    FRowBindings.clear();
    DacParams& params = StmtQuery().Parameters();
    for (const TDataSetPreparedObjListKW* list : {FPrepareListForPKeys.get(), FPrepareListForAttrLinks.get()})
        for (TDataSetPrepareObjKW* b : *list) {
            // The row binding keeps a pointer to this parameter, so FRowBindings holds only as
            // long as the query's parameter objects stay where they are; a new parameter list
            // needs a new ParamArrayPrepare.
            DacParam& p = *b->ParamPtr();
            if (const TDomainKW* d = b->AttrLinkObj()->Domain()) {
                p.DataType = ADxDataTypeOf(d->FieldType());
                p.Size = d->FieldTypeSize();
            }
            b->SetParamIdx(params.IndexOf(p.Name));
            FRowBindings.push_back({b->ParamIdx(), b->AttrLinkObjIdx(), RowValueKind(*b->AttrLinkObj()), &p,
                                    b->AttrLinkObj()->AttributeLink()->Name()});
        }
    // Whether a row that did not reach the database is in the table all the same (written before, as a row it
    // repeats): rows below that refer to it have their parent then.
    FKeyExistSQL.clear();
    FKeyNames.clear();
    FKeptNames.clear();
    // For a key of columns A and B in table T this gives SELECT COUNT(*) FROM T WHERE A=:K1 AND
    // B=:K2. The number is taken after the name is appended, so it starts at 1, as
    // MissingRowInTable expects when it fills the parameters.
    if (const TIndexKW* pk = AEntObj.Entity()->IndexPK()) {
        QStringList cond;
        for (const TIndexMemberKW* m : *pk) {
            // A key attribute the statement does not bind has no value in the arrays. Part of a
            // key would match other rows, so the whole key is given up: FKeyNames and FKeyExistSQL
            // stay empty.
            if (!ParamOf(m->AttributeLink()->Name())) {
                FKeyNames.clear();
                break;
            }
            FKeyNames << m->AttributeLink()->Name();
            cond << ColumnName(m->AttributeLink()) + QStringLiteral("=:K%1").arg(FKeyNames.size());
        }
        if (!FKeyNames.isEmpty())
            FKeyExistSQL = QStringLiteral("SELECT COUNT(*) FROM ") + TableName(AEntObj) + QStringLiteral(" WHERE ") +
                           cond.join(QStringLiteral(" AND "));
    }
    // The key comes first, then the parent side of the relationships to child entities, without
    // repeats. Values are later found by their position in this list, so it must not change while
    // left-out or missing rows exist.
    FKeptNames = FKeyNames;
    for (const TRelatKW* r : AEntObj.Entity()->RelatToChildEnum())
        for (const TRelatMemberKW* m : *r)
            if (m->AttrLink_Parent() && ParamOf(m->AttrLink_Parent()->Name()) &&
                !FKeptNames.contains(m->AttrLink_Parent()->Name()))
                FKeptNames << m->AttrLink_Parent()->Name();
    Stmts()->FEntity = AEntObj.Entity();
    AdaptParamArraySize(R::Prepare);
    StmtQuery().Prepare();
}

bool TDBArrayStmtForEntObjKW::IsInsert() const
{
    return Stmts()->InsertStmt() == this;
}

// Key bindings stand first in FRowBindings, so a name bound both as key and as value gives the
// key's parameter.
const DacParam* TDBArrayStmtForEntObjKW::ParamOf(const QString& AAttrLinkName) const
{
    for (const TRowBinding& rb : FRowBindings)
        if (rb.Name == AAttrLinkName)
            return rb.Param;
    return nullptr;
}

bool TDBArrayStmtForEntObjKW::RowsBelow() const
{
    return Stmts()->ChildCachedStmtsCount() > 0;
}

// The values are copied out because the row's slot in the arrays is closed up or filled by another
// row soon afterwards. FKeptNames holds only names ParamOf has found, so the lookup does not give
// null here.
QList<QVariant> TDBArrayStmtForEntObjKW::KeptValues(int ARow) const
{
    QList<QVariant> values;
    values.reserve(FKeptNames.size());
    for (const QString& name : FKeptNames)
        values << ParamOf(name)->ArrayValues.at(ARow);
    return values;
}

// Gives text such as "A = 7;B = NULL;". Without a usable key the row is named by all its bound
// values.
TDBArrayStmtRowNameKW TDBArrayStmtForEntObjKW::RowName(int ARow) const
{
    TDBArrayStmtRowNameKW name;
    name.Class = EntityObjClass();
    const auto add = [&](const QString& AName, const QVariant& AValue) {
        name.Key += AName + QStringLiteral(" = ") + (AValue.isNull() ? QStringLiteral("NULL") : AValue.toString()) +
                    QLatin1Char(';');
    };
    if (!FKeyNames.isEmpty())
        for (const QString& n : FKeyNames)
            add(n, ParamOf(n)->ArrayValues.at(ARow));
    else
        for (const TRowBinding& rb : FRowBindings)
            add(rb.Name, rb.Param->ArrayValues.at(ARow));
    return name;
}

// Works in two passes. The first looks up the reference values of each pending row among the
// missing rows of the sets above and notes the hits in out; the second counts and names those
// rows, then closes the gaps in the arrays. Nothing is moved until every relationship has been
// looked at, so row numbers stay valid throughout the first pass.
void TDBArrayStmtForEntObjKW::LeaveOutRowsOfMissingParents()
{
    // An insert or update of a row whose parent never reached the database would leave a row without it, or give
    // it the parent that later takes that key; a delete takes nothing of the kind.
    TDBArrayStmtsForEntObjKW* set = Stmts();
    if (!set->FEntity || (!IsInsert() && set->UpdateStmt() != this))
        return;
    std::map<int, std::shared_ptr<TDBArrayStmtRefusalKW>> out; // the skipped rows they come from, by row
    // The walk goes up the whole chain, not just to the direct parent, because a row may also
    // refer to a table two or more levels above.
    for (TDBArrayStmtsForEntObjKW* up = set->ParentCachedStmts(); up; up = up->ParentCachedStmts()) {
        if (up->FMissingRows.isEmpty())
            continue;
        for (const auto& link : up->LinksTo(set->FEntity)) {
            std::vector<const DacParam*> params;
            QStringList names;
            // The missing rows are looked up by the parent's names while the values come from this
            // statement's parameters under the child's names. An attribute this statement does not
            // bind makes the two sizes differ, and the relationship is passed over: part of a
            // reference would match too many parents.
            for (const auto& n : link)
                if (const DacParam* p = ParamOf(n.second)) {
                    params.push_back(p);
                    names << n.first;
                }
            if (params.size() != link.size())
                continue;
            // Null means the missing rows keep no value for one of these names, so this
            // relationship cannot be checked.
            const QMultiHash<QString, QString>* by = up->MissingRowsBy(names);
            // by points at the live index, and ForgetMissingRow below removes entries from it. It
            // is therefore tested for emptiness again before every row.
            for (int row = 0; by && !by->isEmpty() && row <= FParamArrayIndexActive; ++row) {
                // A row already tied to a skipped row is not looked up again, so it counts once
                // even if several of its parents are missing.
                if (out.count(row))
                    continue;
                QList<QVariant> values;
                for (const DacParam* p : params)
                    values << p->ArrayValues.at(row);
                const QString key = KeyOf(values);
                // An empty key is a reference with a null in it: the row has no parent by this
                // relationship and stays in the batch.
                if (key.isEmpty() || !by->contains(key))
                    continue;
                // A copy, because the index may change. The reference m taken next ends with
                // ForgetMissingRow, so nothing may use it after that call.
                const QString identity = by->value(key);
                TDBArrayStmtsForEntObjKW::TMissingRow& m = up->FMissingRows[identity];
                // Asked only once a row refers to it: most missing rows have none.
                if (!m.Checked) {
                    // The parent's key is in the table after all, so the row keeps its place, and
                    // the parent is no longer treated as missing for the rows that follow.
                    if (up->MissingRowInTable(m)) {
                        up->ForgetMissingRow(identity);
                        continue;
                    }
                    m.Checked = true;
                }
                out.emplace(row, m.Refusal);
            }
        }
    }
    if (out.empty())
        return;
    const bool kept = IsInsert() && RowsBelow();
    std::vector<TDBArrayStmtRefusalKW*> closed;
    for (const auto& [row, refusal] : out) {
        // The count goes to the skipped row at the root of the chain. If a refused row takes 2
        // children and each child takes 3 rows of its own, that one refusal ends with Count 8.
        ++refusal->Count;
        if (static_cast<int>(refusal->First.size()) < TDBArrayStmtRowsSkippedKW::DependentRowsNamed)
            refusal->First.push_back(RowName(row));
        // A closed refusal has already been reported by its set and is off that set's list, so
        // these rows would not be mentioned later. They are collected here, one entry per refusal,
        // and reported at the end of the method.
        if (refusal->Closed && std::find(closed.begin(), closed.end(), refusal.get()) == closed.end())
            closed.push_back(refusal.get());
        // Rows below may refer to this one in turn.
        if (kept)
            FRowsLeftOut.push_back({KeptValues(row), refusal, false});
    }
    DacParams& params = StmtQuery().Parameters();
    // Moves the remaining rows down over the gaps in every parameter alike. With rows 0 to 4
    // pending and 1 and 3 out, row 2 goes to 1 and row 4 to 2; FParamArrayIndexActive becomes 2.
    // If every row is out it becomes -1 and no batch is sent.
    int next = 0;
    for (int row = 0; row <= FParamArrayIndexActive; ++row) {
        if (out.count(row))
            continue;
        if (next != row)
            for (int i = 0; i < params.Count(); ++i) {
                QVariantList& values = params.Item(i).ArrayValues;
                values[next] = values[row];
            }
        ++next;
    }
    FParamArrayIndexActive = next - 1;
    set->FDependentRowsSkipped += static_cast<int>(out.size());
    const TDBArrayStmtOnParamArraySkipDependentRowsEvent* handler = set->SkipDependentRowsHandler();
    const QString msg = set->ClassName() + QStringLiteral(": %1 pending rows were not written: the rows they refer to "
                                                          "were not written")
                                               .arg(out.size());
    if (Connection())
        Connection()->Trace(msg);
    if (!handler)
        qWarning("%s", qPrintable(msg));
    // Last, because a handler may raise: by now the arrays, the index and the counters agree with
    // one another.
    for (TDBArrayStmtRefusalKW* r : closed)
        ReportRefusal(*r, handler);
}

// Called after a successful execution while FParamArrayIndexActive still gives the number of rows
// sent. A key written now exists in the table, so an earlier missing row of that key must stop
// taking rows below with it.
void TDBArrayStmtForEntObjKW::ForgetMissingRowsWritten()
{
    TDBArrayStmtsForEntObjKW* set = Stmts();
    if (set->FMissingRows.isEmpty() || !IsInsert() || FKeyNames.isEmpty())
        return;
    const QMultiHash<QString, QString>* by = set->MissingRowsBy(FKeyNames);
    if (!by)
        return;
    std::vector<const DacParam*> params;
    for (const QString& name : FKeyNames)
        params.push_back(ParamOf(name));
    for (int row = 0; row <= FParamArrayIndexActive && !by->isEmpty(); ++row) {
        // Rows the error event skipped were not written, although they still stand in the arrays.
        if (std::find(FRowsRefusedAt.begin(), FRowsRefusedAt.end(), row) != FRowsRefusedAt.end())
            continue;
        QList<QVariant> values;
        for (const DacParam* p : params)
            values << p->ArrayValues.at(row);
        const QString key = KeyOf(values);
        // values() returns a list of its own, so ForgetMissingRow may remove entries from the
        // index during the loop.
        if (!key.isEmpty())
            for (const QString& identity : by->values(key))
                set->ForgetMissingRow(identity);
    }
}

// The list is emptied before its rows are handed over, so a row is not handed over twice even if
// adding one raises.
void TDBArrayStmtForEntObjKW::KeepMissingRows()
{
    std::vector<TRowLeftOut> rows = std::exchange(FRowsLeftOut, {});
    for (TRowLeftOut& r : rows)
        Stmts()->AddMissingRow(std::move(r));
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
        // The cell still holds the value of the last row that used this position, so every path
        // below must overwrite or clear it. A skipped cell would send an old value with the new
        // row.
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
        // The blob is read through a temporary parameter, and only the value that ValueToParam
        // gives is kept.
        case TRowValueKind::Blob: {
            DacParam p;
            a->ValueToParam(p);
            cell = p.Value;
            break;
        }
        // The value is split into both parts, and the part that fits the domain is stored.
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
    // Active attributes are emptied first, so one this statement does not bind ends up null
    // instead of keeping what the object held before.
    for (TAttributeLinkObjKW* a : AEntityObj)
        if (a->Active())
            a->SetIsNull(true);
    const DacParams& params = StmtQuery().Parameters();
    for (const TRowBinding& rb : FRowBindings) {
        TAttributeLinkObjKW* a = AEntityObj.GetAttributeLinkObj(rb.AttrIdx);
        const QVariant& v = params.Item(rb.ParamIdx).ArrayValues.at(AParamArrayOffset);
        // A null blob takes the other branch and becomes null through SetAsVariant, not a blob of
        // zero bytes.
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
    // A full batch is normally sent as soon as its last row arrives, so this is met when a row
    // comes in while the batch is still executing. At size 4 with rows 0 to 3 being written, the
    // index is 3 and the new row would be 4.
    if (row >= FParamArraySizeActive)
        SchemabankError(Stmts()->ClassName() +
                        QStringLiteral(": the parameter arrays are full while their rows are being written; "
                                       "the row was not taken."));
    // The index moves only after the values are copied. If copying raises, the half-filled
    // position is not pending and the next row reuses it.
    EntityObjToParams(AEntObj, row);
    FParamArrayIndexActive = row;
}

// Takes the outcome into a history of the last ten and derives the next array size from the number
// of successes in it. With array mode off the size is 1; with equal limits it is fixed and the
// history is not touched.
void TDBArrayStmtForEntObjKW::AdaptParamArraySize(TDBArrayStmtAdaptReasonKW AReason)
{
    const int min = ParamArraySizeMin();
    const int max = ParamArraySizeMax();
    int size = 1;
    if (ParamArrayModeActive() && min == max) {
        size = min;
    } else if (ParamArrayModeActive()) {
        if (AReason == R::Prepare) {
            // Five successes in alternation start the size at a quarter of the range: with limits
            // 10 and 110 that is 10 + 25 = 35. A first success drops a failure from the end and
            // makes six, giving 46; a first failure replaces a failure and leaves 35.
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
    // A row error arrives in the middle of an execution, so only the history changes. Resizing now
    // would disturb the arrays being sent; the size follows when the batch ends.
    if (AReason == R::RowError)
        return;
    FParamArraySizeActive = size;
    StmtQuery().Parameters().SetArraySize(size);
}

// Called by the query during Execute for a rejected row. The handler may change the proposed
// action, and the decision goes back through AError. A row sent again and rejected again comes
// here again.
void TDBArrayStmtForEntObjKW::OnArrayError(DacArrayError& AError)
{
    TADErrorAction action = AError.Action;
    if (const auto& handler = Stmts()->OnParamArrayExecuteError)
        handler(*this, AError.RowOffset, AError.Message, AError.RetryLevel, action);
    AError.Action = action;
    // Fail and default are not counted here, because a batch that then raises is counted once as a
    // failure in ExecutePending. Other decisions count now: a batch with one skipped row enters
    // the history twice, first as a failure, then as a success.
    if (action != TADErrorAction::eaFail && action != TADErrorAction::eaDefault)
        AdaptParamArraySize(R::RowError);
    // The offset is kept so that ForgetMissingRowsWritten does not take this row for a written
    // one. The key is read after the handler has run, so it is the key as last changed there.
    if (action == TADErrorAction::eaSkip) {
        ++Stmts()->FRowsRefused;
        FRowsRefusedAt.push_back(AError.RowOffset);
        // Only rows below can refer to it: its key and why, not its values.
        if (IsInsert() && RowsBelow()) {
            auto refusal = std::make_shared<TDBArrayStmtRefusalKW>();
            refusal->Row = RowName(AError.RowOffset);
            refusal->Table = Stmts()->FEntity ? Stmts()->FEntity->Name() : QString();
            refusal->Reason = AError.Message;
            // The true marks the row as the origin of the refusal; AddMissingRow then puts the
            // refusal on the set's list of reports.
            FRowsLeftOut.push_back({KeptValues(AError.RowOffset), std::move(refusal), true});
        }
    }
}

// Sends the pending rows as one batch and settles all bookkeeping with it. However it ends, no row
// is pending afterwards.
void TDBArrayStmtForEntObjKW::ExecutePending()
{
    TADxConnectionKW* con = Connection();
    DacTransaction transaction(con->Dac(), ParamArrayExecuteUseTransaction());
    std::optional<DacSavepoint> savepoint;
    try {
        // A savepoint is needed only inside a transaction someone else holds; a transaction owned
        // here can be rolled back as a whole.
        if (!transaction.Owns() && Stmts()->ParamArrayExecuteUseSavepoint() && con->InTransaction())
            savepoint.emplace(con->Dac());
        StmtQuery().OnArrayError() = [this](DacArrayError& e) { OnArrayError(e); };
        // The offsets belong to one execution and would point at unrelated rows in the next.
        FRowsRefusedAt.clear();
        try {
            // The index counts from 0, so an index of 2 sends 3 rows.
            StmtQuery().Execute(FParamArrayIndexActive + 1, 0);
        } catch (const std::exception& e) {
            con->Trace(QStringLiteral("Not handled Error in AnyDAC / Quillory 20081022 / Error: ") + MessageOf(e));
            throw;
        }
        // The order matters. This step needs the index, which the next line resets, and it must
        // come before KeepMissingRows: if one batch writes a key and skips a repeat of it, the
        // repeat has to remain recorded, and the table is asked once a row below refers to it.
        ForgetMissingRowsWritten();
        FParamArrayIndexActive = -1;
        KeepMissingRows();
        // The arrays may be resized here because none of their rows is pending any more.
        AdaptParamArraySize(R::Success);
        if (savepoint)
            savepoint->Release();
        transaction.Commit();
    } catch (...) {
        // The batch is dropped and counted as a failure; the caller's own transaction is left alone (behind a
        // savepoint, without the batch's rows). Rows waiting below it would refer to the dropped rows: they go
        // too, reported.
        FParamArrayIndexActive = -1;
        FRowsLeftOut.clear();
        AdaptParamArraySize(R::Failure);
        savepoint.reset();
        try {
            transaction.Rollback();
        } catch (const std::exception&) {
            // The batch's error is the one to report.
        }
        // Covers the sets further down as well, and cannot raise, so the batch's own error is what
        // reaches the caller.
        for (int i = 0; i < Stmts()->ChildCachedStmtsCount(); ++i)
            Stmts()->ChildCachedStmts(i)->ParamArrayDiscardPendingExecutes(
                QStringLiteral("a batch of their parent rows failed"));
        throw;
    }
}

// Resetting the index is enough; the cells keep their old values until new rows overwrite them. An
// index of 3 answers 4.
int TDBArrayStmtForEntObjKW::DiscardPendingRows()
{
    const int count = FParamArrayIndexActive + 1;
    FParamArrayIndexActive = -1;
    FRowsLeftOut.clear();
    return count;
}

// The one way rows leave the arrays, whether they are full or flushed by a caller. The order is
// parents, then the check for missing parents, then this batch, then children.
void TDBArrayStmtForEntObjKW::ParamArrayApplyPendingExecutes(bool AForceDBWrite)
{
    // At size 4 the batch goes when the index reaches 3. At size 1 every row is sent at once.
    if (!AForceDBWrite && FParamArrayIndexActive < FParamArraySizeActive - 1)
        return;
    // Parents flush their children and children flush their parents, so the calls come back here.
    // The flag ends that circle and must be set before the parent is called.
    if (FExecuting)
        return;
    TFlagScope executing(FExecuting);
    if (TDBArrayStmtsForEntObjKW* parent = Stmts()->ParentCachedStmts())
        parent->ParamArrayApplyPendingExecutes();
    // Only after the parents' flush is it known which of their rows never arrived.
    if (FParamArrayIndexActive >= 0)
        LeaveOutRowsOfMissingParents();
    // Tested again because the step before may have emptied the batch. The rows left out must
    // still become missing rows, since rows below may refer to them; ExecutePending would
    // otherwise have done that.
    if (FParamArrayIndexActive >= 0)
        ExecutePending();
    else
        KeepMissingRows();
    for (int i = 0; i < Stmts()->ChildCachedStmtsCount(); ++i)
        Stmts()->ChildCachedStmts(i)->ParamArrayApplyPendingExecutes();
}

// The inherited step comes first because it creates the text and the bindings that
// ParamArrayPrepare reads. The same holds for the update and delete forms.
void TDBArrayStmtForEntObjKW::InsertPrepare(TEntityObjKW& AEntObj)
{
    TCachedStmtForEntObjKW::InsertPrepare(AEntObj);
    ParamArrayPrepare(AEntObj);
}

void TDBArrayStmtForEntObjKW::UpdatePrepare(TEntityObjKW& AEntObj)
{
    TCachedStmtForEntObjKW::UpdatePrepare(AEntObj);
    ParamArrayPrepare(AEntObj);
}

void TDBArrayStmtForEntObjKW::DeletePrepare(TEntityObjKW& AEntObj)
{
    TCachedStmtForEntObjKW::DeletePrepare(AEntObj);
    ParamArrayPrepare(AEntObj);
}

void TDBArrayStmtForEntObjKW::ExistPrepare(TEntityObjKW&)
{
    SchemabankError(QStringLiteral("TDBArrayStmtsForEntObjKW.ExistPrepare: not implemented yet!"));
}

bool TDBArrayStmtForEntObjKW::ExistExecute(TEntityObjKW&)
{
    SchemabankError(QStringLiteral("TDBArrayStmtsForEntObjKW.ExistExecute: not implemented yet!"));
}

// The values are copied, so the caller may change or reuse the object at once. The row may stay
// pending after the return, and a database error about it can then surface in a later write or
// flush.
void TDBArrayStmtForEntObjKW::InsertExecute(TEntityObjKW& AEntObj)
{
    BindNextParamRow(AEntObj);
    ParamArrayApplyPendingExecutes(false);
}

void TDBArrayStmtForEntObjKW::UpdateExecute(TEntityObjKW& AEntObj)
{
    // Checked before a position is taken, so an object with an incomplete key raises without
    // adding a row to the batch.
    CheckKeyComplete(AEntObj, KUpdateKeyMsg);
    BindNextParamRow(AEntObj);
    ParamArrayApplyPendingExecutes(false);
}

void TDBArrayStmtForEntObjKW::DeleteExecute(TEntityObjKW& AEntObj)
{
    CheckKeyComplete(AEntObj, KDeleteKeyMsg);
    BindNextParamRow(AEntObj);
    ParamArrayApplyPendingExecutes(false);
    // Set once the row is taken. Unless this row filled the arrays, its delete is still pending at
    // this point.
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

// Flushing and reporting come before the links are cut: the flush needs the sets above and below,
// and the report may find its handler in a set above. The count is compared with the one at
// creation, so a set made and ended normally while an outer error unwinds, 1 at both ends, still
// writes its rows.
TDBArrayStmtsForEntObjKW::~TDBArrayStmtsForEntObjKW()
{
    // An orderly end writes what is pending (parents first); an end forced by an error or a stop must
    // not write rows whose batch, or whose parent rows, may never have reached the database.
    if (std::uncaught_exceptions() > FUncaughtAtCreate)
        ParamArrayDiscardPendingExecutes(QStringLiteral("the set was destroyed by an error"));
    else
        FlushReporting("destroying");
    ReportRowsSkipped();
    // Sets do not own one another. Clearing the pointers on both sides lets parents and children
    // be destroyed in either order without leaving a dangling link.
    for (TDBArrayStmtsForEntObjKW* child : FChildCachedStmtsList)
        child->FParentCachedStmts = nullptr;
    FChildCachedStmtsList.clear();
    SetParentCachedStmts(nullptr);
}

std::unique_ptr<TDBCustomCachedStmtKW> TDBArrayStmtsForEntObjKW::CreateStmt()
{
    // The casts to the array statement class elsewhere in the set rely on this being the class
    // that is created.
    return std::make_unique<TDBArrayStmtForEntObjKW>(this);
}

void TDBArrayStmtsForEntObjKW::SetParentCachedStmts(TDBArrayStmtsForEntObjKW* AParent)
{
    // Returning early keeps the set from entering the same parent's child list twice. A null
    // parent just takes it out of the chain.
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
    // If this raises, nothing below has run, so the missing rows and the refusals not yet reported
    // stay along with the statements.
    ParamArrayApplyPendingExecutes();
    ReportRowsSkipped();
    TCachedStmtsForEntObjKW::ClearCachedStmts();
    // The next class starts afresh; its rows do not refer to the rows of this one.
    ClearMissingRows();
    // Without an entity LinksTo gives no relationships and no rows are left out until the next
    // prepare sets it.
    FEntity = nullptr;
}

std::vector<std::vector<std::pair<QString, QString>>> TDBArrayStmtsForEntObjKW::LinksTo(const TEntityKW* AChild) const
{
    std::vector<std::vector<std::pair<QString, QString>>> links;
    if (!FEntity || !AChild)
        return links;
    // Two relationships to the same child entity give two lists, since each may point at a
    // different parent row and has to be checked by itself.
    for (const TRelatKW* r : FEntity->RelatToChildEnum()) {
        if (r->Entity_Child() != AChild)
            continue;
        std::vector<std::pair<QString, QString>> link;
        for (const TRelatMemberKW* m : *r) {
            // A member without both sides spoils the whole relationship: comparing the remaining
            // members alone would tie rows to the wrong parent.
            if (!m->AttrLink_Parent() || !m->AttrLink_Child()) {
                link.clear();
                break;
            }
            link.emplace_back(m->AttrLink_Parent()->Name(), m->AttrLink_Child()->Name());
        }
        if (!link.empty())
            links.push_back(std::move(link));
    }
    return links;
}

const TDBArrayStmtOnParamArraySkipDependentRowsEvent* TDBArrayStmtsForEntObjKW::SkipDependentRowsHandler() const
{
    for (const TDBArrayStmtsForEntObjKW* s = this; s; s = s->FParentCachedStmts)
        if (s->OnParamArraySkipDependentRows)
            return &s->OnParamArraySkipDependentRows;
    return nullptr;
}

// Rows arrive here from the insert statement only, so InsertStmt() is there and the positions in
// ARow.Key follow its FKeptNames.
void TDBArrayStmtsForEntObjKW::AddMissingRow(TDBArrayStmtForEntObjKW::TRowLeftOut&& ARow)
{
    const TDBArrayStmtForEntObjKW* insert = InsertStmt();
    // A row left out in turn shares the refusal of its origin and is not listed again, so the
    // report comes once, from the set of the refused row.
    if (ARow.Refused)
        FRefusals.push_back(ARow.Refusal);
    QList<QVariant> pk;
    for (const QString& name : insert->FKeyNames)
        pk << ARow.Key.at(insert->FKeptNames.indexOf(name));
    // A row of the same key left out again is the one rows below now refer to.
    const QString identity = IdentityOf(insert->FKeyNames.isEmpty() ? ARow.Key : pk);
    // Replacing also resets Checked, so the table is asked again for a key that was left out anew.
    ForgetMissingRow(identity);
    // Indexes already built are kept up to date; others are built by MissingRowsBy when first
    // asked for. A row with a null among these values gets no entry, since nothing can refer to it
    // that way.
    for (auto& [names, by] : FMissingRowsBy) {
        QList<QVariant> values;
        for (const QString& name : names)
            values << ARow.Key.at(insert->FKeptNames.indexOf(name));
        if (const QString key = KeyOf(values); !key.isEmpty())
            by.insert(key, identity);
    }
    // Last, because the move empties ARow.Key, which the lines above still read.
    FMissingRows.insert(identity, TMissingRow{std::move(ARow.Key), std::move(ARow.Refusal), false});
}

// Undoes AddMissingRow. The index entries go first because their keys are computed from the stored
// row, and removal is by key and identity together, so another missing row with the same values
// keeps its entry.
void TDBArrayStmtsForEntObjKW::ForgetMissingRow(const QString& AIdentity)
{
    const auto it = FMissingRows.constFind(AIdentity);
    if (it == FMissingRows.constEnd())
        return;
    const TDBArrayStmtForEntObjKW* insert = InsertStmt();
    for (auto& [names, by] : FMissingRowsBy) {
        QList<QVariant> values;
        for (const QString& name : names)
            values << it->Key.at(insert->FKeptNames.indexOf(name));
        if (const QString key = KeyOf(values); !key.isEmpty())
            by.remove(key, AIdentity);
    }
    FMissingRows.erase(it);
}

void TDBArrayStmtsForEntObjKW::ClearMissingRows()
{
    FMissingRows.clear();
    FMissingRowsBy.clear();
    // This statement holds the key query of the class just cleared; the next class needs its own.
    FKeyExist.reset();
}

// Builds the index for a set of names on first request and keeps it. The pointer stays good while
// other indexes are added, as a std::map does not move its entries, but ends with
// ClearMissingRows.
const QMultiHash<QString, QString>* TDBArrayStmtsForEntObjKW::MissingRowsBy(const QStringList& ANames)
{
    const auto found = FMissingRowsBy.find(ANames);
    if (found != FMissingRowsBy.end())
        return &found->second;
    const TDBArrayStmtForEntObjKW* insert = InsertStmt();
    if (!insert)
        return nullptr;
    QList<int> at;
    for (const QString& name : ANames) {
        at << insert->FKeptNames.indexOf(name);
        if (at.back() < 0)
            return nullptr;
    }
    // The entry is made only once every name has a position, so a request that fails leaves no
    // empty index behind to be found next time.
    QMultiHash<QString, QString>& by = FMissingRowsBy[ANames];
    for (auto it = FMissingRows.cbegin(); it != FMissingRows.cend(); ++it) {
        QList<QVariant> values;
        for (int i : at)
            values << it->Key.at(i);
        if (const QString key = KeyOf(values); !key.isEmpty())
            by.insert(key, it.key());
    }
    return &by;
}

bool TDBArrayStmtsForEntObjKW::MissingRowInTable(const TMissingRow& ARow)
{
    const TDBArrayStmtForEntObjKW* insert = InsertStmt();
    // Without a usable key the table cannot be asked, and the row counts as missing. A null in the
    // key is treated the same way, since a comparison with null finds no row in SQL.
    if (insert->FKeyExistSQL.isEmpty())
        return false;
    QList<QVariant> key;
    for (const QString& name : insert->FKeyNames)
        key << ARow.Key.at(insert->FKeptNames.indexOf(name));
    if (KeyOf(key).isEmpty())
        return false;
    if (!FKeyExist) {
        FKeyExist = std::make_unique<DacStatement>(&Connection()->Dac());
        FKeyExist->SetSQL(insert->FKeyExistSQL);
    }
    for (int i = 0; i < key.size(); ++i)
        FKeyExist->ParamByName(QStringLiteral("K%1").arg(i + 1)).Value = key[i];
    // COUNT(*) gives one row even when nothing matches, so the value is read without testing for
    // an empty result.
    FKeyExist->Open();
    const bool found = FKeyExist->Value(0).toLongLong() > 0;
    FKeyExist->Close();
    return found;
}

void TDBArrayStmtsForEntObjKW::ReportRowsSkipped() noexcept
{
    // The list is taken over first, so a handler that leads back here finds nothing left to report
    // twice.
    const std::vector<std::shared_ptr<TDBArrayStmtRefusalKW>> refusals = std::exchange(FRefusals, {});
    if (refusals.empty())
        return;
    const TDBArrayStmtOnParamArraySkipDependentRowsEvent* handler = SkipDependentRowsHandler();
    for (const auto& r : refusals) {
        // Set even if no dependent row has turned up yet: rows left out from now on are reported
        // by LeaveOutRowsOfMissingParents as they occur.
        r->Closed = true;
        // Each report has its own try, so a handler that raises for one refusal does not keep the
        // next from being reported.
        try {
            ReportRefusal(*r, handler);
        } catch (const std::exception& e) {
            const QString msg = ClassName() + QStringLiteral(": the rows left out could not be reported: ") +
                                MessageOf(e);
            if (Connection())
                Connection()->Trace(msg);
            qWarning("%s", qPrintable(msg));
        }
    }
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

// Counts this set's own rows as well as those of the sets below, at any depth.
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
    // The rows are dropped before anything is reported, so they are gone even if the message
    // cannot be built. One message covers the whole subtree: 2 rows here and 3 below give "5
    // pending rows".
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
