/*
 * Builds, fills and opens the SQL of an entity query. The text comes either from the caller's
 * SQLPlus lines, whose macros are expanded here, or from a SELECT generated out of the entity's
 * metadata, the master link, the query-by-example clauses and the sort order. PrepareSQL turns
 * this into the prepared statement, FillParams supplies its values, and OpenRows then brings the
 * attached QBE data sets into line. Changes to the inputs clear the prepared state so that the
 * text is built again. The same builder also serves to show, convert, copy or hand-edit a
 * statement.
 */
#include "datasets/kwDBTables.h"

#include "application/kwDialogUtils.h"
#include "dataaware/kwDatasetHelper.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"

#include "db/DataSource.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Style = TSQLStmtFormatStyleKW;
using Call = TFillSQLForQueryCallType;
using View = TMetaEntityViewKW;

// Both styles reduce a statement with SQLPlus text to its QBE clauses. BuildSQLStmt therefore
// swaps the text for a lone macro, and SQLPlusStmtToStrings refuses these styles because the text
// passed in would be ignored.
bool IsQBEOnlyStyle(Style AStyle)
{
    return AStyle == Style::SQLStmtFormatStyleQBEExecute || AStyle == Style::SQLStmtFormatStyleQBETextResolved;
}

// The lines as one line. Each line stays as it is: a quoted literal keeps its blanks.
QString JoinAsOneLine(const QStringList& ALines)
{
    return ALines.join(u' ');
}

// The framework's modal text window: the memo "MemoDisp", read-only unless editable, and the button
// "butOk", shown only when editable.
class TfrmStringListBrowser : public QDialog
{
public:
    TfrmStringListBrowser(const QString& ACaption, const QStringList& ALines, bool AEditable)
    {
        setObjectName(QStringLiteral("frmStringListBrowser"));
        setWindowTitle(ACaption);
        auto* layout = new QVBoxLayout(this);
        FMemo = new QPlainTextEdit(this);
        FMemo->setObjectName(QStringLiteral("MemoDisp"));
        // Without wrapping, a line on screen is a line of the statement, which matters when the
        // edited text is split into lines again.
        FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
        FMemo->setReadOnly(!AEditable);
        FMemo->setPlainText(ALines.join(u'\n'));
        layout->addWidget(FMemo);
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
        ok->setObjectName(QStringLiteral("butOk"));
        buttons->addButton(QDialogButtonBox::Close);
        // The button exists in both modes and is only hidden when read-only, so the accepted
        // connection below needs no case of its own.
        ok->setVisible(AEditable);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(640, 400);
    }

    // Reads the memo as it stands now, including edits, so the dialog must still exist when this
    // is called.
    QStringList Lines() const { return S_SplitLines(FMemo->toPlainText()); }

private:
    QPlainTextEdit* FMemo;
};

} // namespace

TQueryKW::TQueryKW() = default;

// The QBE data sets are not owned here and may outlive the query, so their back pointers are
// cleared instead of the objects being deleted. FDestroying goes up before Close, which keeps
// RemoveQBEDataSet from resetting the prepared state during teardown.
TQueryKW::~TQueryKW()
{
    FDestroying = true;
    Close();
    if (FLxtQBEDataSets)
        for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            qbe->FQueryDataSet = nullptr;
}

// --- Properties

void TQueryKW::SetOrderFieldNames(const QString& AValue)
{
    // The equality test comes before CheckInactive, so assigning the present value to an open
    // query is accepted and keeps its prepared state.
    if (AValue == FOrderFieldNames)
        return;
    CheckInactive();
    FOrderFieldNames = AValue;
    SetSQLPrepared(false);
}

// Changes the sort order of a query that may be open: closes it, sets the names and opens it again
// if it was open. A closed query stays closed.
void TQueryKW::ChangeOrderFieldNames(const QString& AStr)
{
    const bool wasOpen = Active();
    const QString old = FOrderFieldNames;
    TSQLWaitCursorKW cursor;
    try {
        Close();
        SetOrderFieldNames(AStr);
        if (wasOpen)
            Open();
    } catch (...) {
        // The failure may have come from Open with the new order already set. The query must be
        // closed again before the old names can go back, as SetOrderFieldNames demands an inactive
        // query. The caller still receives the original exception once the old state is restored.
        Close();
        SetOrderFieldNames(old);
        if (wasOpen)
            Open();
        throw;
    }
}

bool TQueryKW::FieldInOrderBy(const db::Field& AField, const QString& AOrderExpr, bool& ADesc, int& APos) const
{
    return TDataSetHelperKW::FindFieldInSortText(this, AField, AOrderExpr, APos, ADesc);
}

bool TQueryKW::GetSortInfo(const db::Field& AField, bool& ADescending, int& APosition)
{
    return FieldInOrderBy(AField, FOrderFieldNames, ADescending, APosition);
}

void TQueryKW::SetSQLPlus(const QStringList& ALines)
{
    // Lines holding only blanks count as no text, so the query falls back to the generated SELECT.
    // An empty list takes the same path, since all_of is true for it.
    const bool blank = std::all_of(ALines.begin(), ALines.end(), [](const QString& l) { return S_Trim(l).isEmpty(); });
    const QStringList lines = blank ? QStringList() : ALines;
    // Compared after the blank test: replacing an empty text with blank lines changes nothing and
    // leaves an open query open.
    if (lines == FSQLPlus)
        return;
    Close();
    Unprepare();
    FSQLPlus = lines;
    SetSQLPrepared(false);
}

DacParam* TQueryKW::FindParam(const QString& AParamName)
{
    return Parameters().FindParam(AParamName);
}

// --- Query by example

void TQueryKW::AddQBEDataSet(TQBEDataSetKW& AQBEDataSet)
{
    if (!FLxtQBEDataSets)
        FLxtQBEDataSets = std::make_unique<QList<TQBEDataSetKW*>>();
    // The position in this list matters: FillParams passes it to FillQBEParams as the data set's
    // index.
    FLxtQBEDataSets->append(&AQBEDataSet);
    AQBEDataSet.FQueryDataSet = this;
    SetSQLPrepared(false);
}

void TQueryKW::RemoveQBEDataSet(TQBEDataSetKW& AQBEDataSet)
{
    const QString where = QStringLiteral("Internal Error in  TQueryKW.RemoveQBEDataSet\n");
    // The back pointer is cleared before the checks, so the data set is detached even when one of
    // them reports an error.
    AQBEDataSet.FQueryDataSet = nullptr;
    if (!FLxtQBEDataSets)
        SchemabankError(where + QStringLiteral("FLxtQBEDataSets cannot be nil"));
    if (!FLxtQBEDataSets->removeOne(&AQBEDataSet))
        SchemabankError(where + QStringLiteral("Cannot Remove QBEDataSet from FLxtQBEDataSets"));
    if (!FDestroying)
        SetSQLPrepared(false);
}

// Hands out the data sets in list order, inactive ones included, so the writers' positions agree
// with the indexes used by FillParams.
QList<IQBEClauseWriterKW*> TQueryKW::QBEClauseWriters() const
{
    QList<IQBEClauseWriterKW*> writers;
    if (FLxtQBEDataSets)
        for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            writers << qbe;
    return writers;
}

bool TQueryKW::IsQBEClause()
{
    if (!FLxtQBEDataSets)
        return false;
    // One data set with a clause is enough. A true result also implies that the list exists, which
    // FillParams relies on.
    return std::any_of(FLxtQBEDataSets->begin(), FLxtQBEDataSets->end(),
                       [](TQBEDataSetKW* qbe) { return qbe->IsQBEClause(); });
}

bool TQueryKW::IsQBEDataSet(const TQBEDataSetKW* AQBEDataSet) const
{
    // The cast only satisfies the list's element type; the data set is looked up by address and
    // not changed.
    return FLxtQBEDataSets && FLxtQBEDataSets->contains(const_cast<TQBEDataSetKW*>(AQBEDataSet));
}

// Entities are compared by address, not by name. The first match in list order wins, and null
// means that no attached data set belongs to the entity.
TQBEDataSetKW* TQueryKW::GetQBEDataSetByEntity(const TEntityKW* AEntity) const
{
    if (FLxtQBEDataSets)
        for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            if (qbe->MetaEntity() == AEntity)
                return qbe;
    return nullptr;
}

void TQueryKW::PostAllQBEInfo()
{
    if (FLxtQBEDataSets)
        for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            qbe->PostAllQBEInfo();
}

void TQueryKW::QBEClear()
{
    if (!FLxtQBEDataSets)
        return;
    {
        // The flag marks a pass over the whole list. The rollback puts its earlier value back at
        // the end of the block, also when an exception leaves the loop.
        const QScopedValueRollback sync(FInSyncAllQBEDataSetStatus, true);
        for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            qbe->QBEClear();
    }
    SyncAllQBEDataSetStatus(false);
}

// Replaces the present QBE input with key values from the given data set. The first QBE data set
// that reports success ends the search; the result is false when none does or none is attached.
bool TQueryKW::QBEFillPKFromDataSet(db::DataSet* ADataSet, bool AReOpen)
{
    bool filled = false;
    const auto fill = [&] {
        QBEClear();
        if (FLxtQBEDataSets)
            for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
                if ((filled = qbe->QBEFillPKFromDataSet(ADataSet)))
                    break;
    };
    // With AReOpen the clearing and filling run as a step inside ReOpen, otherwise directly on the
    // query in its current state.
    if (AReOpen)
        ReOpen(fill, true);
    else
        fill();
    return filled;
}

// Gives all attached data sets one common status. The caller decides whether data sources hear of
// it; the calls in this class that follow a clear or an open pass false.
void TQueryKW::SyncAllQBEDataSetStatus(bool AWithDataEvent)
{
    if (FLxtQBEDataSets) {
        const QScopedValueRollback sync(FInSyncAllQBEDataSetStatus, true);
        const TQBEDataSetKW* target = nullptr;
        // There is no break, so the last non-empty status wins. With Empty, X, Empty all three
        // become X; when all are Empty there is no target and nothing is set.
        for (const TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            if (qbe->QBEDataSetStatus() != TQBEDataSetStatusKW::QBEStatus_Empty)
                target = qbe;
        if (target) {
            const TQBEDataSetStatusKW status = target->QBEDataSetStatus();
            for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
                qbe->SetQBEDataSetStatus(status);
        }
    }
    if (AWithDataEvent)
        NotifyDataSources(db::DataEvent::DataSetChange);
}

// --- Building the statement

void TQueryKW::AttachMacroEval(TFillSQLForQueryKW& AFillSQL)
{
    AFillSQL.OnMacroEval = [this](TFillSQLForQueryBaseKW& AScanner, Call ACallType, bool& AOk, bool& AIsTrue) {
        MacroEval(AScanner, ACallType, AOk, AIsTrue);
    };
}

// Fills the builder only and leaves the query's own SQL alone, which lets the display and
// conversion methods use it on an open query. SQLPlus text takes precedence over the generated
// SELECT.
void TQueryKW::BuildSQLStmt(TFillSQLForQueryKW& AFillSQL)
{
    AttachMacroEval(AFillSQL);
    const Style style = AFillSQL.SQLStmtFormatStyle();
    if (!FSQLPlus.isEmpty()) {
        AFillSQL.SetIsFirstStmtWhere(false);
        // For the QBE-only styles the caller's text is replaced by the single macro, so that only
        // the clauses come out of the expansion.
        AFillSQL.SetSQLStmtText(IsQBEOnlyStyle(style) ? QStringLiteral("%QBE") : S_JoinLinesCrLf(FSQLPlus));
        AFillSQL.ExpandMacrosInStmt();
        return;
    }
    // Without SQLPlus text only the resolved style stops at the clauses; QBEExecute goes on to the
    // full SELECT below.
    if (style == Style::SQLStmtFormatStyleQBETextResolved) {
        AFillSQL.SetIsFirstStmtWhere(false);
        AFillSQL.WriteQBEClauses(QBEClauseWriters());
        return;
    }
    // The FROM line declares this alias, and the field list, master condition and sort list are
    // all built with it. They have to agree, or the columns would not refer to the table.
    const QString alias = QStringLiteral("A");
    const TEntityKW& entity = *SkemaHelperImpl().CheckMetaLinkActive().MetaEntity();
    AFillSQL.SetAddAliasName(alias);
    AFillSQL.SetIsFirstStmtWhere(true);
    for (const QString& line :
         TFillSQLMacroTextKW::FieldListLines(entity, MetaEntityView(), alias, QStringLiteral("SELECT ")))
        AFillSQL.AddStmt(line, true, true);
    AFillSQL.AddStmt(QStringLiteral("FROM ") + TFieldSkemaHelperKW::SQLQuotedIdentifier(entity.Name()) + u' ' + alias,
                     true, true);
    // Both parts are needed: a master source without master fields adds no condition.
    if (MasterSource() && !S_Trim(MasterFields()).isEmpty()) {
        AFillSQL.AddWhereOrAnd();
        for (const QString& line : TFillSQLMacroTextKW::MasterRelatLines(MasterFields(), MasterSyncFields(), alias))
            AFillSQL.AddStmt(line, true, true);
    }
    // The clauses belong between the master condition and ORDER BY, since SQL allows no WHERE
    // condition after the sort list.
    AFillSQL.WriteQBEClauses(QBEClauseWriters());
    if (!S_Trim(FOrderFieldNames).isEmpty()) {
        AFillSQL.ForceWrapLineBeforeNextStmt();
        AFillSQL.AddStmt(QStringLiteral("ORDER BY ") + TFillSQLMacroTextKW::OrderListText(FOrderFieldNames, alias),
                         true, true);
    }
}

// Answers the scanner in two modes. A fill call replaces the macro with text; other calls only
// report whether the macro is known and, for ORDERFLIST, QBE and MASTERRELAT, whether it has
// content. For an unknown name both flags stay as the caller set them.
void TQueryKW::MacroEval(TFillSQLForQueryBaseKW& AFillSQL, TFillSQLForQueryCallType ACallType, bool& AMacroOk,
                         bool& AIsTrue)
{
    const QString name = AFillSQL.MacroName().toUpper();
    const QString params = AFillSQL.MacroParams();
    const bool fill = ACallType == Call::fillSQL_CallType_Fill;
    const auto entity = [this]() -> const TEntityKW& { return *SkemaHelperImpl().CheckMetaLinkActive().MetaEntity(); };
    // Shared by the field list macros, which differ only in the view. The macro's parameter serves
    // as the table alias, and AIsTrue is left untouched.
    const auto fieldList = [&](View AView) {
        AMacroOk = true;
        if (fill)
            AFillSQL.ReplaceMacro(TFillSQLMacroTextKW::FieldListLines(entity(), AView, params, {}).join("\r\n"));
    };
    if (name == QLatin1String("ENTITYNAME")) {
        AMacroOk = true;
        // The parameter becomes the alias: with B the result is the quoted name, a blank and B;
        // without one it is the name alone.
        if (fill)
            AFillSQL.ReplaceMacro(TFieldSkemaHelperKW::SQLQuotedIdentifier(entity().Name()) +
                                  (params.isEmpty() ? QString() : u' ' + params));
    } else if (name == QLatin1String("ORDERFLIST")) {
        AMacroOk = true;
        AIsTrue = !S_Trim(FOrderFieldNames).isEmpty();
        if (fill)
            AFillSQL.ReplaceMacro(TFillSQLMacroTextKW::OrderListText(FOrderFieldNames, params));
    } else if (name == QLatin1String("FLISTASSI")) {
        fieldList(View::MetaEntityViewAssi);
    } else if (name == QLatin1String("FLISTRESOLVE")) {
        fieldList(View::MetaEntityViewResolve);
    } else if (name == QLatin1String("FLISTBROWSE")) {
        fieldList(View::MetaEntityViewBrowse);
    } else if (name == QLatin1String("FLISTALL")) {
        fieldList(View::MetaEntityViewAll);
    } else if (name == QLatin1String("FLISTENTITYVIEW")) {
        fieldList(MetaEntityView());
    } else if (name == QLatin1String("QBE")) {
        AMacroOk = true;
        if (!fill) {
            AIsTrue = IsQBEClause();
        } else if (auto* builder = dynamic_cast<TFillSQLForQueryKW*>(&AFillSQL)) {
            AFillSQL.ReplaceMacro(builder->QBEMacroText(params, QBEClauseWriters()));
        } else {
            // A scanner of another type has no QBEMacroText of its own, so a temporary builder in
            // parameter style produces the text.
            const TFillSQLForQueryKW fallback(Style::SQLStmtFormatStyleParams);
            AFillSQL.ReplaceMacro(fallback.QBEMacroText(params, QBEClauseWriters()));
        }
    } else if (name == QLatin1String("MASTERRELAT")) {
        AMacroOk = true;
        AIsTrue = !S_Trim(MasterFields()).isEmpty();
        if (fill)
            AFillSQL.ReplaceMacro(
                TFillSQLMacroTextKW::MasterRelatLines(MasterFields(), MasterSyncFields(), params).join("\r\n"));
    }
}

// --- The open

void TQueryKW::PrepareSQL()
{
    CheckInactive();
    SkemaHelperImpl().CheckMetaLinkActive();
    TFillSQLForQueryKW builder(Style::SQLStmtFormatStyleParams);
    BuildSQLStmt(builder);
    // A grid shows the record limit's rows only: the server is told so and stops there.
    SetSQL(WithRecordLimit(builder.SQLStmt().join(u'\n')).split(u'\n'));
    MarkSQLPrepared();
    FSQLBuilt = true;
}

// The limit is part of the built text, so a new limit requires a rebuild. If no text was built
// here, the prepared state is kept.
void TQueryKW::MaxRecordsChanged()
{
    if (FSQLBuilt)
        SetSQLPrepared(false);
}

// Values are set in the order master, QBE, event handler, so OnFillParams can overwrite what the
// first two supplied.
void TQueryKW::FillParams()
{
    if (FKeepParams)
        return;
    FillMasterParams();
    // The index counts skipped data sets too: if the second of three is inactive, the others are
    // filled as 0 and 2.
    if (IsQBEClause())
        for (int i = 0; i < FLxtQBEDataSets->size(); ++i) {
            TQBEDataSetKW* qbe = FLxtQBEDataSets->at(i);
            if (qbe->Active() && qbe->IsQBEClause())
                qbe->FillQBEParams(*this, i);
        }
    DoFillParams();
}

// Takes a snapshot now and returns a function that puts it back later. The function captures this
// query and must not outlive it.
std::function<void()> TQueryKW::OpenStateRestorer()
{
    QList<TQBEDataSetStatusKW> statuses;
    if (FLxtQBEDataSets)
        for (const TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            statuses << qbe->QBEDataSetStatus();
    return [this, open = TQueryBaseKW::OpenStateRestorer(), prepared = SQLPrepared(), built = FSQLBuilt, statuses] {
        open();
        // Only an unprepared state is restored here; a query that was prepared is not marked again
        // by this function.
        if (!prepared)
            SetSQLPrepared(false);
        FSQLBuilt = built;
        // Statuses are stored by position, so they are dropped when the number of attached data
        // sets has changed since the snapshot.
        if (!FLxtQBEDataSets || FLxtQBEDataSets->size() != statuses.size())
            return;
        const QScopedValueRollback sync(FInSyncAllQBEDataSetStatus, true);
        for (int i = 0; i < statuses.size(); ++i)
            FLxtQBEDataSets->at(i)->SetQBEDataSetStatus(statuses.at(i));
    };
}

void TQueryKW::SetStatementAsBefore(const QStringList& ASQL)
{
    SetSQL(ASQL);
    // Marked as prepared so that the given text is used rather than built anew.
    MarkSQLPrepared();
}

// Opens with the parameter values already present: FillParams returns at once while FKeepParams is
// set. The rollback ends this even if Open throws.
void TQueryKW::OpenAsBefore()
{
    const QScopedValueRollback keep(FKeepParams, true);
    Open();
}

// Copies the master's current row into the parameters named like the master fields. For "ID;NO"
// the parameters ID and NO are looked up, and a name without a parameter is skipped.
void TQueryKW::FillMasterParams()
{
    const db::DataSet* master = MasterSource() ? MasterSource()->GetDataSet() : nullptr;
    if (!master)
        return;
    for (const QString& name : MasterFields().split(u';', Qt::SkipEmptyParts)) {
        DacParam* param = FindParam(S_Trim(name));
        if (!param)
            continue;
        const db::Field* field = master->Active() ? master->FindField(S_Trim(name)) : nullptr;
        // An inactive or empty master, or a missing field, gives a null value rather than the
        // previous row's. The type is still taken from the field when there is one, so an empty
        // master yields a typed null.
        param->Value = field && !master->IsEmpty() ? field->Value() : QVariant();
        if (field)
            param->DataType = ADxDataTypeOf(field->DataType());
    }
}

void TQueryKW::DoFillParams()
{
    if (OnFillParams)
        OnFillParams(*this);
}

void TQueryKW::InitFieldDefs()
{
    // The QBE data sets post their input before the base class goes on, so that the work on the
    // statement sees the current entries.
    PostAllQBEInfo();
    // Key-only updates locate a row by its primary key, so the key is checked here, but only for a
    // live result.
    if (UpdateMode() == TADxUpdateModeKW::upWhereKeyOnly && RequestLive())
        CheckPKIndex();
    TQueryBaseKW::InitFieldDefs();
}

void TQueryKW::OpenRows()
{
    TQueryBaseKW::OpenRows();
    if (!FLxtQBEDataSets)
        return;
    {
        // The rows are open by now. Only active QBE data sets are told, and the statuses are
        // evened out after the loop, without a data event.
        const QScopedValueRollback sync(FInSyncAllQBEDataSetStatus, true);
        for (TQBEDataSetKW* qbe : *FLxtQBEDataSets)
            if (qbe->Active())
                qbe->QueryDataSetOpened();
    }
    SyncAllQBEDataSetStatus(false);
}

void TQueryKW::SetUpdateMode(TADxUpdateModeKW AValue)
{
    // Checked before the base class takes the value: if the check throws, the previous mode
    // remains.
    if (AValue == TADxUpdateModeKW::upWhereKeyOnly)
        CheckPKIndex();
    TQueryBaseKW::SetUpdateMode(AValue);
}

TRelatLinkClassKW TQueryKW::RelatLinkClass() const
{
    return DBRelatLinkClass();
}

// Raised before the row operation in each of the three methods below. A handler that throws
// therefore prevents the insert, update or delete.
void TQueryKW::FirePostRecord(TPostRecordReasonKW AReason)
{
    if (OnBeforePostRecord)
        OnBeforePostRecord(*this, AReason);
}

int TQueryKW::AddRow(std::unique_ptr<db::DataRow>&& row, int beforePos)
{
    FirePostRecord(TPostRecordReasonKW::post_rec_Insert);
    return TQueryBaseKW::AddRow(std::move(row), beforePos);
}

void TQueryKW::UpdateRow(int pos, const db::DataRow& edited)
{
    FirePostRecord(TPostRecordReasonKW::post_rec_Update);
    TQueryBaseKW::UpdateRow(pos, edited);
}

void TQueryKW::RemoveRow(int pos)
{
    FirePostRecord(TPostRecordReasonKW::post_rec_Delete);
    TQueryBaseKW::RemoveRow(pos);
}

// --- The statement in other forms

void TQueryKW::SQLStmtToStrings(QStringList& ASQLStmtTo, TSQLStmtFormatStyleKW AStyle)
{
    PostAllQBEInfo();
    TFillSQLForQueryKW builder(AStyle);
    BuildSQLStmt(builder);
    ASQLStmtTo = builder.SQLStmt();
}

QString TQueryKW::SQLStmtToString(TSQLStmtFormatStyleKW AStyle)
{
    QStringList lines;
    SQLStmtToStrings(lines, AStyle);
    return JoinAsOneLine(lines);
}

// Expands a foreign text with this query's macros and fills this query's parameters along the way,
// which SQLPlusStmtToQuery then copies. The query's own SQLPlus text stays as it is.
void TQueryKW::SQLPlusStmtToStrings(const QStringList& ASQLPlusStmt, QStringList& ASQLStmtTo,
                                    TSQLStmtFormatStyleKW AStyle)
{
    if (IsQBEOnlyStyle(AStyle))
        SchemabankErrorFmt(QStringLiteral("Query %S: Format mode QBEExecute or QBETextResolve should not be used with "
                                          "SQLPlusStmtToString(s) because ASQLPlusStmt would be ignored. Use "
                                          "SQLStmtToString instead!"),
                           {Name()});
    PostAllQBEInfo();
    // The query-by-example parameters exist only in the query's own prepared SQL.
    if (!Active() && !SQLPrepared() && MetaActive())
        SetSQLPrepared(true);
    FillParams();
    TFillSQLForQueryKW builder(AStyle);
    AttachMacroEval(builder);
    builder.SetSQLStmtText(S_JoinLinesCrLf(ASQLPlusStmt));
    builder.ExpandMacrosInStmt();
    ASQLStmtTo = builder.SQLStmt();
}

QString TQueryKW::SQLPlusStmtToString(const QStringList& ASQLPlusStmt, TSQLStmtFormatStyleKW AStyle)
{
    QStringList lines;
    SQLPlusStmtToStrings(ASQLPlusStmt, lines, AStyle);
    return JoinAsOneLine(lines);
}

QString TQueryKW::SQLPlusStmtToString(const QString& ASQLPlusStmt, TSQLStmtFormatStyleKW AStyle)
{
    return SQLPlusStmtToString(S_SplitLines(ASQLPlusStmt), AStyle);
}

// Matches by name and sets value, type and size. Parameters the target lacks are skipped, and
// target parameters without a counterpart keep their values.
void TQueryKW::CopyParamsTo(TADxQueryKW& ATarget)
{
    DacParams& own = Parameters();
    for (int i = 0; i < own.Count(); ++i) {
        const DacParam& from = own.Item(i);
        if (DacParam* to = ATarget.Parameters().FindParam(from.Name)) {
            to->Value = from.Value;
            to->DataType = from.DataType;
            to->Size = from.Size;
        }
    }
}

void TQueryKW::SQLPlusStmtToQuery(const QStringList& ASQLPlusStmt, TADxQueryKW& ATargetQry)
{
    QStringList lines;
    SQLPlusStmtToStrings(ASQLPlusStmt, lines, Style::SQLStmtFormatStyleParams);
    // The statement goes in first because CopyParamsTo only fills parameters that the target
    // already has. A TQueryKW target is marked prepared last, so that it keeps this text instead
    // of building its own.
    ATargetQry.SetSQL(lines);
    CopyParamsTo(ATargetQry);
    if (auto* target = dynamic_cast<TQueryKW*>(&ATargetQry))
        target->MarkSQLPrepared();
}

// Takes the text literally, without macro expansion or a record limit, and marks it prepared so
// that it is not rebuilt.
void TQueryKW::ForceSQLFromStrings(const QStringList& ASQLStmtFrom)
{
    CheckInactive();
    SetSQL(ASQLStmtFrom);
    MarkSQLPrepared();
}

// Takes over entity, options, filter, statement and parameters. In dscm_All mode the sort order
// comes along; otherwise this query keeps its own order and only the rest of the statement is
// taken.
void TQueryKW::CloneFromOtherQuery(TQueryKW& AQry, TQueryCloneModeKW AMode)
{
    CheckInactive();
    SetMetaEntityName(AQry.MetaEntityName());
    SetOptionsKW(AQry.OptionsKW());
    OnFilterRecord = AQry.OnFilterRecord;
    SetFiltered(AQry.Filtered());
    QStringList sql;
    if (AMode == TQueryCloneModeKW::dscm_All) {
        SetOrderFieldNames(AQry.OrderFieldNames());
        sql = AQry.SQL();
    } else {
        QString text = AQry.SQLText();
        // The source's order is cut off in any letter case, trailing blank lines go, and this
        // query's order is appended. For example, "order by X" becomes "ORDER BY" with the own
        // list, or disappears if that list is blank.
        const qsizetype orderBy = text.indexOf(QStringLiteral("ORDER BY"), 0, Qt::CaseInsensitive);
        if (orderBy >= 0)
            text.truncate(orderBy);
        sql = S_SplitLines(text);
        while (!sql.isEmpty() && S_Trim(sql.last()).isEmpty())
            sql.removeLast();
        if (!S_Trim(FOrderFieldNames).isEmpty())
            sql << QStringLiteral("ORDER BY ") + TFillSQLMacroTextKW::OrderListText(FOrderFieldNames, {});
    }
    SetSQL(sql);
    AQry.CopyParamsTo(*this);
    // Has to come last, because SetOrderFieldNames above clears the prepared state when the order
    // changes.
    MarkSQLPrepared();
}

// Derives the master and sync fields from the metadata. Failures, including an open query or a
// missing master, are returned as false instead of being thrown.
bool TQueryKW::SyncMasterRelat(const TRelatKW* ARelat, bool AMasterFieldsSuppress)
{
    try {
        CheckInactive();
        const TEntityKW* own = SkemaHelperImpl().CheckMetaLinkActive().MetaEntity();
        db::DataSet* master = MasterSource() ? MasterSource()->GetDataSet() : nullptr;
        if (!master)
            SchemabankErrorFmt(QStringLiteral("Parent dataset/datasource for Query %S is not available"), {Name()});
        auto* masterQuery = dynamic_cast<TQueryKW*>(master);
        if (!masterQuery)
            SchemabankErrorFmt(QStringLiteral("Parent dataset for the Relationship of %S is no TQueryKW or TTableKW"),
                               {Name()});
        const TEntityKW* masterEntity = masterQuery->SkemaHelperImpl().CheckMetaLinkActive().MetaEntity();
        const QChar sep = u';';
        // Tested first, so a relationship of an entity with itself also links by primary key.
        // Otherwise the master's side of the relationship supplies the master fields and the
        // opposite side the sync fields: a parent master gives parent attributes, a child master
        // gives child attributes.
        if (masterEntity == own) {
            const QString key = own->GetPKAttributeListAsDelimString(sep);
            SetMasterFields(key);
            SetMasterSyncFields(key);
        } else if (ARelat && masterEntity == ARelat->Entity_Parent()) {
            SetMasterFields(ARelat->GetParentAttributeListAsDelimString(sep, false, false));
            SetMasterSyncFields(ARelat->GetChildAttributeListAsDelimString(sep, false, false));
        } else if (ARelat && masterEntity == ARelat->Entity_Child()) {
            SetMasterFields(ARelat->GetChildAttributeListAsDelimString(sep, false, false));
            SetMasterSyncFields(ARelat->GetParentAttributeListAsDelimString(sep, false, false));
        } else {
            SchemabankErrorFmt(QStringLiteral("Cannot find a valid Relat between %S and %S"),
                               {Name(), masterEntity->Name()});
        }
        // Only adds the option; passing false does not remove it if it is already set.
        if (AMasterFieldsSuppress)
            SetOptionsKW(OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogMasterFieldSuppress});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TQueryKW::DisplaySQL(TSQLStmtFormatStyleKW AStyle)
{
    QStringList lines;
    SQLStmtToStrings(lines, AStyle);
    TfrmStringListBrowser frm(QStringLiteral("SQL for the statement"), lines, false);
    S_ShowModal(frm);
}

// Returns false without touching the query unless the dialog is confirmed with OK.
bool TQueryKW::DisplayEditAndRestartSQL()
{
    QStringList lines;
    SQLStmtToStrings(lines, Style::SQLStmtFormatStyleParams);
    TfrmStringListBrowser frm(QStringLiteral("Edit SQL for the statement"), lines, true);
    if (S_ShowModal(frm) != mrOk)
        return false;
    // The new text is set inside ReOpen because ForceSQLFromStrings requires an inactive query.
    // The dialog is still alive then, so its lines can be read.
    ReOpen([&] { ForceSQLFromStrings(frm.Lines()); }, true);
    return true;
}
