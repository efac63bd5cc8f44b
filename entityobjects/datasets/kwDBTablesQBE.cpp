/*
 * Turns rows of example values into the conditions of an attached query. A field holds a value and
 * a compare operator per row, and several conditions in one column form a group joined by IN,
 * BETWEEN, AND or OR. BuildQBEStmt writes the text, then FillQBEParams walks the same cells and
 * sets the parameters by field, dataset number and row, so the rows must not change between the
 * two. Posts and deletes therefore mark the query's SQL as unprepared. Once the query has opened,
 * the dataset takes its filter status and lets data sources switch to the data.
 */
#include "datasets/kwDBTables.h"

#include "WallClock.h"

#include "application/kwDialogUtils.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <exception>

namespace {

using Op = TSQLCompOperator;
using Grp = TSQLGrpOperator;
using Opt = TOptDataSetKW;
using Call = TFillSQLForQueryCallType;
using View = TMetaEntityViewKW;
using H = TFieldSkemaHelperKW;

// A bound of a day criterion: the day, or ADays after it, in the column's stored form - on SQLite the text
// "yyyy-MM-dd", which sorts before every text of that day whether it keeps a time or not; elsewhere a date
// for a date column and the day's start for a date-time column.
void SetDayParam(TADxQueryKW& AQuery, DacParam* AParam, const db::Field& AField, int ADays)
{
    if (!AParam)
        return;
    // The time is dropped before the days are added: 2024-03-05 14:30 gives 2024-03-05 for ADays 0
    // and 2024-03-06 for ADays 1.
    const QDate day = AField.AsDateTime().date().addDays(ADays);
    if (AField.DataType() == TFieldType::ftDate || AQuery.OnSQLite()) {
        AParam->Value = day;
        AParam->DataType = DacDataType::dtDate;
    } else {
        AParam->Value = WallClock(day);
        AParam->DataType = ADxDataTypeOf(AField.DataType());
    }
}

TFieldSkemaHelperImplKW* HelperOf(const db::Field& AField)
{
    return TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&AField);
}

bool IsNullOp(Op AOp)
{
    return AOp == Op::SQLCompOp_Null || AOp == Op::SQLCompOp_n_Null;
}
bool IsGtOp(Op AOp)
{
    return AOp == Op::SQLCompOp_Gt || AOp == Op::SQLCompOp_GtEq;
}
bool IsLtOp(Op AOp)
{
    return AOp == Op::SQLCompOp_Le || AOp == Op::SQLCompOp_LeEq;
}
bool IsRangeOp(Op AOp)
{
    return IsGtOp(AOp) || IsLtOp(AOp);
}

// The query-by-example fields of a dataset in field order.
template <class F> void ForEachQBEField(const db::DataSet& ADataSet, F&& AUse)
{
    // Fields without a schema helper are passed over, so the callbacks can use the helper without
    // testing it.
    for (int i = 0; i < ADataSet.Fields().Count(); ++i)
        if (TFieldSkemaHelperImplKW* h = HelperOf(ADataSet.Fields()[i]))
            AUse(ADataSet.Fields()[i], *h);
}

} // namespace

TQBEDataSetKW::TQBEDataSetKW() = default;

TQBEDataSetKW::~TQBEDataSetKW()
{
    SetQueryDataSet(nullptr);
    Close();
}

TOptDataSetKWSet TQBEDataSetKW::DefaultOptionsKW() const
{
    return {Opt::ogMetaNotConnectWarn, Opt::ogResolveActive, Opt::ogDisplayFormat, Opt::ogFormat};
}

// --- Properties

void TQBEDataSetKW::SetQueryDataSet(TQueryKW* AValue)
{
    if (AValue == FQueryDataSet)
        return;
    if (FQueryDataSet)
        FQueryDataSet->RemoveQBEDataSet(*this);
    if (!AValue)
        return;
    AValue->AddQBEDataSet(*this);
    // Only a closed dataset takes over the query's metadata, and only if the query's own is
    // active; an open one keeps the entity its fields were built from.
    if (!Active() && AValue->MetaActive()) {
        SetMetaSource(AValue->MetaSource());
        SetMetaEntityName(AValue->MetaEntityName());
        SetMetaEntityView(AValue->MetaEntityView());
    }
}

void TQBEDataSetKW::SetQBEPlus(const QStringList& ALines)
{
    // all_of is also true for an empty list, so no lines and nothing but blank lines both end up
    // as an empty FQBEPlus, which WriteQBEClause reads as "no text of its own".
    const bool blank = std::all_of(ALines.begin(), ALines.end(), [](const QString& l) { return S_Trim(l).isEmpty(); });
    const QStringList lines = blank ? QStringList() : ALines;
    if (lines == FQBEPlus)
        return;
    FQBEPlus = lines;
    ClauseChanged();
}

void TQBEDataSetKW::ClauseChanged()
{
    // The flag makes IsQBEClause scan the rows again. The query has to write its SQL anew as well,
    // because the conditions shape the statement text and not just its parameters.
    FQBEClauseTest = true;
    if (FQueryDataSet)
        FQueryDataSet->SetSQLPrepared(false);
}

void TQBEDataSetKW::SetMinRecordCount(int AValue)
{
    if (AValue == FMinRecordCount)
        return;
    db::DisableControlsGuard controls(*this);
    // A row still being edited is posted before rows are counted and appended. Lowering the
    // minimum removes no rows; it only lets them be deleted later.
    PostAllQBEInfo();
    FMinRecordCount = AValue;
    if (Active())
        AppendMinimumRows();
}

void TQBEDataSetKW::AppendMinimumRows()
{
    db::DisableControlsGuard controls(*this);
    // A minimum of 0 still gives one row to type conditions into; with a minimum of 3 and one row
    // present, two are appended.
    while (RecordCount() < std::max(FMinRecordCount, 1)) {
        Append();
        Post();
    }
    First();
}

void TQBEDataSetKW::SetQBEDataSetStatus(TQBEDataSetStatusKW AValue)
{
    // Syncing the query's other QBE datasets can lead back here. The flag turns such a nested call
    // into a no-op, and the rollback guard lowers it even when a listener throws.
    if (AValue == FQBEDataSetStatus || FInSetQBEDataSetStatus)
        return;
    const QScopedValueRollback guard(FInSetQBEDataSetStatus, true);
    FQBEDataSetStatus = AValue;
    NotifyDataSources(db::DataEvent::DataSetChange);
    if (FQueryDataSet && !FQueryDataSet->InSyncAllQBEDataSetStatus())
        FQueryDataSet->SyncAllQBEDataSetStatus(true);
}

void TQBEDataSetKW::PostAllQBEInfo()
{
    if (Active())
        CheckBrowseMode();
}

// --- Rows and conditions

bool TQBEDataSetKW::IsQBEClause()
{
    if (!Active())
        return false;
    // The cached answer must not miss a pending edit: posting it raises AfterPost, which sets
    // FQBEClauseTest and so forces the scan below.
    PostAllQBEInfo();
    if (IsEmpty())
        return false;
    if (FQBEClauseTest) {
        const db::RowVisitGuard visit(*this);
        bool found = false;
        for (First(); !Eof() && !found; Next())
            ForEachQBEField(
                *this, [&](db::Field& f, TFieldSkemaHelperImplKW&) { found = found || H::QBEConditionDefined(f); });
        FIsQBEClause = found;
        FQBEClauseTest = false;
    }
    return FIsQBEClause;
}

bool TQBEDataSetKW::HasValueInColumn(db::Field& AField)
{
    // The search moves the cursor and leaves it on the matching row or at the end. Callers that
    // need the old position must keep it themselves, here and in the two methods that follow.
    for (First(); !Eof(); Next())
        if (H::QBEConditionDefined(AField))
            return true;
    return false;
}

bool TQBEDataSetKW::HasGrpInColumn(db::Field& AField)
{
    if (RecordCount() < 2)
        return false;
    int rows = 0;
    // Counting stops at the second condition: values in rows 1 and 3 make a group, a value in row
    // 3 alone does not.
    for (First(); !Eof(); Next())
        if (H::QBEConditionDefined(AField) && ++rows >= 2)
            return true;
    return false;
}

std::vector<TQBEDataSetKW::TQBECellKW> TQBEDataSetKW::ConditionCells(db::Field& AField)
{
    std::vector<TQBECellKW> cells;
    // Rows without a condition add no cell, so the cells are dense while their Row values can have
    // gaps: conditions at RecNo 1 and 3 give the rows 0 and 2.
    for (First(); !Eof(); Next())
        if (H::QBEConditionDefined(AField))
            cells.push_back({RecNo() - 1, H::SQLCompOperator(AField), H::IsDayCriterion(AField)});
    return cells;
}

void TQBEDataSetKW::SetStartOperators()
{
    // Before the new row is stored: it is the first when the store has none.
    const bool firstLine = RecordCount() == 0;
    ForEachQBEField(*this, [&](db::Field& f, TFieldSkemaHelperImplKW& h) {
        H::SetSQLCompOperator(f, h.SkemaOptimalStartSQLCompOperator(firstLine));
    });
}

void TQBEDataSetKW::QBEClear()
{
    if (!Active())
        return;
    {
        db::DisableControlsGuard controls(*this);
        PostAllQBEInfo();
        // The first rows are blanked and the surplus is deleted from the end: with a minimum of 2
        // and five rows, two are cleared and three deleted.
        const int keep = std::max(FMinRecordCount, 1);
        int row = 0;
        for (First(); !Eof() && row < keep; Next(), ++row) {
            Edit();
            ForEachQBEField(*this, [](db::Field& f, TFieldSkemaHelperImplKW&) {
                f.Clear();
                // A null operator is a condition even without a value, so clearing the value alone
                // would leave it in force. Other operators have no effect without a value and stay
                // as they are.
                if (IsNullOp(H::SQLCompOperator(f)))
                    H::SetSQLCompOperator(f, S_SQLStartCompOperator(f.DataType(), true));
            });
            Post();
        }
        // keep is not below FMinRecordCount, so the loop ends before the count at which
        // DeleteRowObj refuses a deletion.
        while (RecordCount() > keep) {
            Last();
            Delete();
        }
        First();
    }
    // Empty is the status of a query opened without conditions; clearing the rows brings no
    // difference to it, so it is not turned into Changed.
    if (FQBEDataSetStatus != TQBEDataSetStatusKW::QBEStatus_Empty)
        SetQBEDataSetStatus(TQBEDataSetStatusKW::QBEStatus_Changed);
}

bool TQBEDataSetKW::QBEFillPKFromDataSet(db::DataSet* ADataSet)
{
    if (!ADataSet || !Active())
        return false;
    const IDataSetSkemaHelperIntfKW* other = TDataSetSkemaHelperKW::FindSkemaHelperIntf(*ADataSet);
    const TEntityKW* entity = other ? other->MetaEntity() : nullptr;
    // Both datasets must stand on the same entity object, compared by pointer, and it needs a
    // primary key; otherwise the row is not even put into edit mode.
    if (!entity || entity != MetaEntity() || !entity->IndexPK())
        return false;
    Edit();
    bool filled = true;
    for (const TIndexMemberKW* member : *entity->IndexPK()) {
        const QString name = member->AttributeLink()->Name();
        db::Field* own = FindField(name);
        const db::Field* theirs = ADataSet->FindField(name);
        // A key column missing on either side ends the loop but not the edit: the columns filled
        // before it are still posted, and the result is false.
        if (!own || !theirs) {
            filled = false;
            break;
        }
        H::SetSQLCompOperator(*own, Op::SQLCompOp_Eq);
        own->SetValue(theirs->Value());
    }
    Post();
    return filled;
}

// --- Display switching

void TQBEDataSetKW::RequestSwitchToDataDisplay(IQBEDisplaySwitchKW* ADataSource)
{
    // Requests are taken only while QueryDataSetOpened sends its notification, and a source that
    // asks twice is listed once.
    if (FTimeForSwitch && ADataSource && !FDataSourcesForSwitch.contains(ADataSource))
        FDataSourcesForSwitch << ADataSource;
}

void TQBEDataSetKW::WithdrawSwitchRequest(IQBEDisplaySwitchKW* ADataSource)
{
    FDataSourcesForSwitch.removeAll(ADataSource);
}

void TQBEDataSetKW::QueryDataSetOpened()
{
    {
        const QScopedValueRollback time(FTimeForSwitch, true);
        // The field is written directly because the setter would send no notification for an
        // unchanged status, and the data sources need that notification to place their switch
        // requests.
        FQBEDataSetStatus =
            IsQBEClause() ? TQBEDataSetStatusKW::QBEStatus_Filtered : TQBEDataSetStatusKW::QBEStatus_Empty;
        NotifyDataSources(db::DataEvent::DataSetChange);
    }
    // The switches run after the notification is over. The list is taken out of the member first,
    // so it is empty for the next opening even if one of the switches throws.
    for (IQBEDisplaySwitchKW* source : std::exchange(FDataSourcesForSwitch, {}))
        source->SwitchToDataDisplay();
}

// --- The dataset's part of the query's SQL

void TQBEDataSetKW::WriteQBEClause(TFillSQLForQueryKW& ABuilder)
{
    // Without QBEPlus the conditions go straight into the query's builder. With it, a clone
    // expands the stored text, and its %QBE macro comes back through MacroEval to BuildQBEStmt.
    if (FQBEPlus.isEmpty()) {
        BuildQBEStmt(ABuilder);
        return;
    }
    const std::unique_ptr<TFillSQLForQueryKW> clone = ABuilder.CreateClone();
    clone->SetIsFirstStmtWhere(false);
    clone->OnMacroEval = [this](TFillSQLForQueryBaseKW& AScanner, Call ACallType, bool& AOk, bool& AIsTrue) {
        MacroEval(AScanner, ACallType, AOk, AIsTrue);
    };
    if (ABuilder.SQLStmtFormatStyle() == TSQLStmtFormatStyleKW::SQLStmtFormatStyleQBETextResolved) {
        // The readable style does not show the stored SQL: a phrase with the entity's label takes
        // its place, followed by the conditions in brackets, and no WHERE or AND is asked for.
        const TEntityKW* entity = SkemaHelperImpl().CheckMetaLinkActive().MetaEntity();
        clone->SetSQLStmtText(QStringLiteral("and link to -> ") + entity->Lbl() + QStringLiteral("\r\n(%QBE)"));
    } else {
        ABuilder.AddWhereOrAnd();
        clone->SetSQLStmtText(S_JoinLinesCrLf(FQBEPlus));
    }
    clone->ExpandMacrosInStmt();
    ABuilder.AddSQLStmtFrom(*clone);
}

bool TQBEDataSetKW::PrepareRelatGroups()
{
    // Marks from an earlier build are cleared first. Otherwise a dataset cut back to one row would
    // still have its key fields skipped by pass 1, and their conditions would be lost.
    ForEachQBEField(*this, [](db::Field&, TFieldSkemaHelperImplKW& h) { h.SetQBEUseFldForRelatStmt(false); });
    if (RecordCount() < 2)
        return false;
    bool firstMembers = false;
    ForEachQBEField(*this, [&](db::Field&, TFieldSkemaHelperImplKW& h) {
        const TAttributeLinkKW* link = h.AttributeLink();
        // Key columns are kept together only for keys of two or more members. With the rows (1, 2)
        // and (3, 4), separate lists for the two columns would also let (1, 4) through. The first
        // member stands for the whole key.
        if (!link || !link->IsFKeyFirstAttributeLink() || link->FKeyRelat()->RelatMembersCount() < 2)
            return;
        h.SetQBEUseFldForRelatStmt(true);
        firstMembers = true;
        for (const TRelatMemberKW* member : *link->FKeyRelat())
            if (const db::Field* f = FindField(member->AttrLink_Child()->Name()))
                if (TFieldSkemaHelperImplKW* mh = HelperOf(*f))
                    mh->SetQBEUseFldForRelatStmt(true);
    });
    return firstMembers;
}

TSQLGrpOperator TQBEDataSetKW::GroupOperator(db::Field& AField, const std::vector<TQBECellKW>& ACells) const
{
    // ACells must not be empty; BuildQBEStmt asks for an operator only when a column has two or
    // more conditions.
    const Op first = ACells.front().Op;
    bool strange = false;
    for (std::size_t k = 1; k < ACells.size(); ++k) {
        const Op op = ACells[k].Op;
        // Refused are a repeated range or null operator, two lower bounds, two upper bounds, and
        // any third cell after a range operator. ">= 5" with "<= 9" passes, while ">= 5" with ">
        // 7" is reported. The loop goes on, so each bad line gets its own message.
        if ((op == first && (IsRangeOp(first) || IsNullOp(first))) || (IsGtOp(first) && IsGtOp(op)) ||
            (IsLtOp(first) && IsLtOp(op)) || (IsRangeOp(first) && op != first && k >= 2)) {
            strange = true;
            const TAttributeLinkKW* link = H::AttributeLink(AField);
            S_EBoxRes(QStringLiteral("QBE-Fill\r\nField: %S has a strange combination\r\nwith Compare-Operator %S in "
                                     "line %D !\r\nCheck QBE specification."),
                      {link ? link->Name() : AField.FieldName(), S_SQLCompOperatorText(op, false), ACells[k].Row});
        }
    }
    if (strange)
        return Grp::SQLGrpOperator_None;
    // A day is a range of its own: its rows are joined as conditions with their column, as IN and BETWEEN are.
    if (std::any_of(ACells.begin(), ACells.end(), [](const TQBECellKW& c) { return c.Day; }))
        switch (const Grp g = ListGroupOperator(ACells)) {
        case Grp::SQLGrpOperator_In: return Grp::SQLGrpOperator_Or;
        // A value outside a list has to differ from each member, hence AND; a value outside a
        // range lies before it or after it, hence OR.
        case Grp::SQLGrpOperator_NotIn: return Grp::SQLGrpOperator_And;
        case Grp::SQLGrpOperator_Between: return Grp::SQLGrpOperator_And;
        case Grp::SQLGrpOperator_NotBetween: return Grp::SQLGrpOperator_Or;
        default: return g;
        }
    return ListGroupOperator(ACells);
}

TSQLGrpOperator TQBEDataSetKW::ListGroupOperator(const std::vector<TQBECellKW>& ACells)
{
    const Op first = ACells.front().Op;
    const Op last = ACells.back().Op;
    const bool allEqual =
        std::all_of(ACells.begin(), ACells.end(), [first](const TQBECellKW& c) { return c.Op == first; });
    if (allEqual) {
        // Repeated range and null operators do not arrive here from GroupOperator, which has
        // refused them already.
        switch (first) {
        case Op::SQLCompOp_Like:
            return Grp::SQLGrpOperator_Or;
        case Op::SQLCompOp_Eq:
            return Grp::SQLGrpOperator_In;
        case Op::SQLCompOp_n_Eq:
            return Grp::SQLGrpOperator_NotIn;
        default:
            return Grp::SQLGrpOperator_And;
        }
    }
    // From here on only the first and the last cell decide. "= 5" together with IS NULL needs OR,
    // because no row can meet both.
    if (first == Op::SQLCompOp_Null || last == Op::SQLCompOp_Null)
        return Grp::SQLGrpOperator_Or;
    if (first == Op::SQLCompOp_n_Null || last == Op::SQLCompOp_n_Null)
        return Grp::SQLGrpOperator_And;
    if (first == Op::SQLCompOp_GtEq && last == Op::SQLCompOp_LeEq)
        return Grp::SQLGrpOperator_Between;
    // The order of the rows matters: "< 5" then "> 9" leaves out a range, while "> 5" then "< 9"
    // falls through to AND and keeps what lies strictly between.
    if (first == Op::SQLCompOp_Le && last == Op::SQLCompOp_Gt)
        return Grp::SQLGrpOperator_NotBetween;
    return Grp::SQLGrpOperator_And;
}

void TQBEDataSetKW::BuildQBEStmt(TFillSQLForQueryKW& ABuilder)
{
    const db::RowVisitGuard visit(*this);
    ABuilder.ForceWrapLineBeforeNextStmt();
    // Pass 0: multi-column foreign keys, one group per row; pass 1: every other field.
    for (int pass = PrepareRelatGroups() ? 0 : 1; pass <= 1; ++pass) {
        ForEachQBEField(*this, [&](db::Field& f, TFieldSkemaHelperImplKW& h) {
            const bool relat = pass == 0;
            std::vector<TQBECellKW> cells;
            int defined = 0;
            if (relat) {
                // A marked field that does not start a key gets no group of its own: this test
                // skips it in pass 0 and its mark does so in pass 1.
                if (!h.QBEUseFldForRelatStmt() || !h.AttributeLink()->IsFKeyFirstAttributeLink())
                    return;
                for (First(); !Eof(); Next())
                    defined += ABuilder.RelatGrpDefined(f) ? 1 : 0;
            } else {
                if (h.QBEUseFldForRelatStmt())
                    return;
                cells = ConditionCells(f);
                defined = int(cells.size());
            }
            // Conditions are counted before anything is written, as a column without any must not
            // leave a WHERE, an AND or an open bracket behind.
            if (defined == 0)
                return;
            const bool grouped = defined >= 2;
            ABuilder.AddWhereOrAnd();
            ABuilder.SetGrpOp(!grouped ? Grp::SQLGrpOperator_None
                              : relat  ? Grp::SQLGrpOperator_And
                                       : GroupOperator(f, cells));
            ABuilder.OpenGrp(f, grouped);
            ABuilder.SetUniqueDataSetLine(1);
            ABuilder.ResetGrp();
            for (First(); !Eof(); Next()) {
                if (relat)
                    ABuilder.AddRelatCondition(f);
                else
                    ABuilder.AddFieldCondition(f);
                ABuilder.SetUniqueDataSetLine(ABuilder.UniqueDataSetLine() + 1);
            }
            ABuilder.CloseGrp(grouped);
        });
    }
}

void TQBEDataSetKW::FillQBEParams(TADxQueryKW& AQuery, int ADataSetNr)
{
    const db::RowVisitGuard visit(*this);
    ForEachQBEField(*this, [&](db::Field& f, TFieldSkemaHelperImplKW&) {
        for (First(); !Eof(); Next()) {
            // IS NULL and IS NOT NULL compare with no value, so there is no parameter to look for.
            if (!H::QBEConditionDefined(f) || IsNullOp(H::SQLCompOperator(f)))
                continue;
            DacParam* param = AQuery.Parameters().FindParam(H::QBEParamName(f, ADataSetNr, RecNo()));
            DacParam* next =
                H::IsDayCriterion(f) ? AQuery.Parameters().FindParam(H::QBENextDayParamName(f, ADataSetNr, RecNo()))
                                     : nullptr;
            // A day criterion may have just one of its two parameters in the statement, so it is
            // an error only if both are missing; SetDayParam passes over a null one.
            if (!param && !next)
                SchemabankError(QStringLiteral("QBE-Fields Fieldname ") + f.FieldName() +
                                QStringLiteral(" cannot be linked to existing Parameter!"));
            if (H::IsDayCriterion(f)) {
                SetDayParam(AQuery, param, f, 0);
                SetDayParam(AQuery, next, f, 1);
                continue;
            }
            // param is not null here: for a condition that is no day criterion next is null, so a
            // missing param has already raised the error.
            param->Value = db::IsTextType(f.DataType()) ? QVariant(H::SQLSearchString(f)) : f.Value();
            param->DataType = ADxDataTypeOf(f.DataType());
        }
    });
}

void TQBEDataSetKW::MacroEval(TFillSQLForQueryBaseKW& AFillSQL, TFillSQLForQueryCallType ACallType, bool& AMacroOk,
                              bool& AIsTrue)
{
    if (!FQueryDataSet)
        return;
    const QString name = AFillSQL.MacroName().toUpper();
    const QString params = AFillSQL.MacroParams();
    // The scanner calls for two purposes. With Fill the macro is replaced by its text; otherwise
    // only AMacroOk and, for QBE, the truth value behind %if(QBE) are set. An unknown name leaves
    // both untouched.
    const bool fill = ACallType == Call::fillSQL_CallType_Fill;
    const TEntityKW& entity = *SkemaHelperImpl().CheckMetaLinkActive().MetaEntity();
    const auto fieldList = [&](const QStringList& ALines) {
        AMacroOk = true;
        if (fill)
            AFillSQL.ReplaceMacro(ALines.join(QStringLiteral("\r\n")));
    };
    if (name == QLatin1String("ENTITYNAME")) {
        AMacroOk = true;
        if (fill)
            AFillSQL.ReplaceMacro(H::SQLQuotedIdentifier(entity.Name()));
    } else if (name == QLatin1String("FLISTASSI")) {
        fieldList(TFillSQLMacroTextKW::FieldListLines(entity, View::MetaEntityViewAssi, params, {}));
    } else if (name == QLatin1String("FLISTRESOLVE")) {
        fieldList(TFillSQLMacroTextKW::FieldListLines(entity, View::MetaEntityViewResolve, params, {}));
    } else if (name == QLatin1String("FLISTBROWSE")) {
        fieldList(TFillSQLMacroTextKW::FieldListLines(entity, View::MetaEntityViewBrowse, params, {}));
    } else if (name == QLatin1String("FLISTALL")) {
        QStringList names;
        entity.GetAttributeLinkNames(names);
        fieldList(TFillSQLMacroTextKW::NameListLines(names, params, {}));
    } else if (name == QLatin1String("QBE")) {
        AMacroOk = true;
        if (!fill) {
            AIsTrue = IsQBEClause();
            return;
        }
        // The conditions of a sub-select name its own columns: the macro's parameters are their alias.
        auto* builder = dynamic_cast<TFillSQLForQueryKW*>(&AFillSQL);
        // The conditions are written into a builder of their own, and the finished text then
        // replaces the macro in one step. A scanner of another type gets a fresh builder in the
        // parameter style.
        std::unique_ptr<TFillSQLForQueryKW> own =
            builder ? builder->CreateClone()
                    : std::make_unique<TFillSQLForQueryKW>(TSQLStmtFormatStyleKW::SQLStmtFormatStyleParams);
        own->SetAddAliasName(params);
        own->SetIsFirstStmtWhere(false);
        BuildQBEStmt(*own);
        AFillSQL.ReplaceMacro(own->SQLStmtText());
    }
}

// --- Data-set operations

void TQBEDataSetKW::DoEvent(db::DataSetEvent AEvent)
{
    switch (AEvent) {
    case db::DataSetEvent::AfterOpen:
        // Rows are added before the base event, so handlers of AfterOpen find at least one row.
        AppendMinimumRows();
        TMetaInMemDataSetBaseKW::DoEvent(AEvent);
        break;
    case db::DataSetEvent::OnNewRecord:
        // The start operators come after the base event and so have the last word over operators
        // its handlers put into the new row.
        TMetaInMemDataSetBaseKW::DoEvent(AEvent);
        SetStartOperators();
        break;
    case db::DataSetEvent::AfterPost:
    case db::DataSetEvent::AfterDelete:
        // The clause is marked as changed before the handlers run, so one that calls IsQBEClause
        // gets a fresh scan.
        ClauseChanged();
        TMetaInMemDataSetBaseKW::DoEvent(AEvent);
        break;
    default:
        TMetaInMemDataSetBaseKW::DoEvent(AEvent);
        break;
    }
}

void TQBEDataSetKW::DeleteRowObj(TRowObjKW& ARowObj)
{
    // With a minimum of 2 a third row can be deleted, but neither of the last two; the error comes
    // before the base class touches the row.
    if (RecordCount() <= FMinRecordCount)
        SchemabankError(QStringLiteral("You have reached the minimal No of records for this QBE"));
    TMetaInMemDataSetBaseKW::DeleteRowObj(ARowObj);
}

void TQBEDataSetKW::InitFieldDefs()
{
    // The option must be in place before the base class makes the fields. It is only ever added
    // here, not taken away when the query lacks it.
    if (FQueryDataSet && FQueryDataSet->OptionsKW().Contains(Opt::ogNotCheckFieldTypeModelMapping))
        SetOptionsKW(OptionsKW() | TOptDataSetKWSet{Opt::ogNotCheckFieldTypeModelMapping});
    TMetaInMemDataSetBaseKW::InitFieldDefs();
}

void TQBEDataSetKW::FieldTypeForAttributeLink(const TAttributeLinkKW& ALink, TFieldType& AType, int& ASize) const
{
    TMetaInMemDataSetBaseKW::FieldTypeForAttributeLink(ALink, AType, ASize);
    const bool followQuery = FQueryDataSet && FQueryDataSet->Active() &&
                             FQueryDataSet->OptionsKW().Contains(Opt::ogNotCheckFieldTypeModelMapping);
    // Where the open query shows a date or time type that differs from the model's, the example
    // field follows the query: a date in the model and a date-time in the query give a date-time
    // field. Such types carry no length, hence size 0.
    const db::Field* shown = followQuery ? FQueryDataSet->FindField(ALink.Name()) : nullptr;
    if (shown && shown->DataType() != AType && db::IsDateTimeType(shown->DataType())) {
        AType = shown->DataType();
        ASize = 0;
    }
}

bool TQBEDataSetKW::WriteFieldToStringList(int AIndex, QStringList& AList)
{
    const db::Field& field = Fields()[AIndex];
    const Op op = H::SQLCompOperator(field);
    // A field without a value is exported only for a null operator. For an operator with the
    // number 4 that gives two lines, the name and "04"; with a value it gives three, the name,
    // "14" and the text.
    if (field.IsNull() && !IsNullOp(op))
        return false;
    if (field.IsNull()) {
        AList << field.FieldName() << u'0' + QString::number(int(op));
        return true;
    }
    // The test follows the null checks, so a blob field stops the export only when it holds a
    // value.
    if (IsBlobFieldType(field.DataType()))
        SchemabankErrorFmt(QStringLiteral("QBEDataSet: Field %S has not valid datatyp to be exported to a StringList!"),
                           {field.FieldName()});
    AList << field.FieldName() << u'1' + QString::number(int(op)) << field.AsString();
    return true;
}

void TQBEDataSetKW::ReadFieldFromStringList(const QStringList& AList, int& ALine)
{
    db::Field& field = FieldByName(StringListLine(AList, ALine));
    const QString code = StringListLine(AList, ALine + 1);
    ALine += 2;
    const int op = StringListInt(code.mid(1));
    // A leading 0 means that no value line follows, so ALine moves on by two lines instead of
    // three and the next field is read from the right place.
    if (!code.startsWith(u'0'))
        field.SetAsString(StringListLine(AList, ALine++));
    // A number outside the enumeration becomes Undefined, so a damaged list cannot produce an
    // invalid operator.
    H::SetSQLCompOperator(field, op >= 0 && op <= int(Op::SQLCompOp_Undefined) ? Op(op) : Op::SQLCompOp_Undefined);
}
