#pragma once
// The framework's application datasets: the meta-aware query (TQueryKW) whose SQL is built from the meta
// model or from a template, the in-memory datasets bound to an entity (plain, assist, resolve, key input)
// and the query-by-example dataset (TQBEDataSetKW) whose rows become the query's WHERE conditions.
//
// HOW A QUERY GETS ITS SQL. The SQL is built whenever the query opens unprepared (see SQLPrepared):
//   - from the SQLPlus template (language of kwDBTablesFillSQL.h) with the macros of MacroEval, or
//   - without a template from the meta model:
//       SELECT  A.*                          field list of MetaEntityView, alias A
//       FROM PARENT A
//       WHERE A.C_PID=:P_ID                  with a master source: MasterSyncFields = :MasterFields
//       AND A.P_NAME LIKE :QBE_P_NAME_0_1    the conditions of the attached QBE datasets
//       ORDER BY A.P_NAME DESC,A.P_ID        OrderFieldNames
// A QBE value reaches the server only as the bound parameter "QBE_" + field + "_" + dataset number + "_" +
// row, filled at every open (FillParams); the parameters named by MasterFields take the master record's
// values, then OnFillParams runs. Any change of the template, order, master fields or of an attached QBE
// dataset (its rows, its template, attaching and detaching) drops the prepared SQL.
//
// QUERY BY EXAMPLE. A QBE dataset joins a query through SetQueryDataSet and, while closed, takes over the
// query's binding (another entity may be set afterwards, for a QBEPlus template). Each row holds per field a search
// value and a compare operator; the rows of one field are grouped: "=" rows give IN, ">=" then "<=" BETWEEN, LIKE rows
// OR, a multi-column foreign key one parenthesised AND pair per row joined by OR. A QBE dataset with a QBEPlus template
// wraps its conditions in it (for example a sub-select on a related entity). The attached datasets share one status
// (Empty, Changed, Filtered), which the query keeps in step.
//
// There are no form files: properties are set in code, and a template whose lines are all blank counts
// as none when it is set.
#include "datasets/kwDBTablBase.h"
#include "datasets/kwDBTablesFillSQL.h"
#include "utils/kwStrUtils.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDBRelatLinkKW;
class TQBEDataSetKW;
class TQueryKW;

// The relationship-link class of the queries and in-memory datasets of this unit: TDBRelatLinkKW unless
// replaced; with none the datasets build no relationship links.
TRelatLinkClassKW DBRelatLinkClass();
// Hands back the class it replaces.
TRelatLinkClassKW SetDBRelatLinkClass(TRelatLinkClassKW AClass);

// What an assist query of a relationship link selects: the parent rows to pick from (with the columns of
// the entity view), or the distinct key and text pairs of a lookup list.
enum class TAssistQueryModeKW { aqmAssistRows, aqmLookupList };

enum class TPostRecordReasonKW { post_rec_Insert, post_rec_Update, post_rec_Delete };
enum class TQueryCloneModeKW { dscm_All, dscm_QBEAndParams };
enum class TQBEDataSetStatusKW { QBEStatus_Empty, QBEStatus_Changed, QBEStatus_Filtered };

using TQueryNotifyEventKW = std::function<void(TQueryKW& ASender)>;
using TOnBeforePostRecordEventKW = std::function<void(TQueryKW& ASender, TPostRecordReasonKW AReason)>;

class TQueryKW : public TQueryBaseKW, public IDataSetHelperIntfKW
{
public:
    TQueryKW();
    ~TQueryKW() override;

    // Fired at every open after the QBE and master parameters got their values.
    TQueryNotifyEventKW OnFillParams;
    // Fired before the query's row store takes an insert, an update or a delete; the handler may write
    // the change to the database.
    TOnBeforePostRecordEventKW OnBeforePostRecord;

    // ";"-separated entries "NAME" or "NAME DESC"; only while closed.
    const QString& OrderFieldNames() const { return FOrderFieldNames; }
    void SetOrderFieldNames(const QString& AValue);
    // Re-sorts an open query; on failure the old order is restored (and reopened) and the error re-raised.
    void ChangeOrderFieldNames(const QString& AStr);
    bool FieldInOrderBy(const db::Field& AField, const QString& AOrderExpr, bool& ADesc, int& APos) const;

    const QStringList& SQLPlus() const { return FSQLPlus; }
    void SetSQLPlus(const QStringList& ALines);
    void SetSQLPlusText(const QString& AText) { SetSQLPlus(S_SplitLines(AText)); }

    // --- Query by example
    // -1 while no QBE dataset was ever attached.
    int QBEDataSetsCount() const { return FLxtQBEDataSets ? int(FLxtQBEDataSets->size()) : -1; }
    // Null outside the list.
    TQBEDataSetKW* QBEDataSets(int AIndex) const { return FLxtQBEDataSets ? FLxtQBEDataSets->value(AIndex) : nullptr; }
    bool IsQBEClause();
    bool IsQBEDataSet(const TQBEDataSetKW* AQBEDataSet) const;
    TQBEDataSetKW* GetQBEDataSetByEntity(const TEntityKW* AEntity) const;
    void QBEClear();
    // Clears the QBE datasets and asks them in turn to take the key of ADataSet's current record.
    bool QBEFillPKFromDataSet(db::DataSet* ADataSet, bool AReOpen);
    // Keeps the attached datasets on the status of the last one that is not Empty.
    void SyncAllQBEDataSetStatus(bool AWithDataEvent);
    bool InSyncAllQBEDataSetStatus() const { return FInSyncAllQBEDataSetStatus; }

    // Case-insensitive; null when there is none.
    DacParam* FindParam(const QString& AParamName);

    // --- The statement in other forms
    void SQLStmtToStrings(QStringList& ASQLStmtTo, TSQLStmtFormatStyleKW AStyle);
    QString SQLStmtToString(TSQLStmtFormatStyleKW AStyle);
    // Expands another template with this query's state (after filling the parameters).
    void SQLPlusStmtToStrings(const QStringList& ASQLPlusStmt, QStringList& ASQLStmtTo, TSQLStmtFormatStyleKW AStyle);
    QString SQLPlusStmtToString(const QStringList& ASQLPlusStmt, TSQLStmtFormatStyleKW AStyle);
    QString SQLPlusStmtToString(const QString& ASQLPlusStmt, TSQLStmtFormatStyleKW AStyle);
    // The template in the Params style becomes ATargetQry's SQL with this query's parameter values.
    void SQLPlusStmtToQuery(const QStringList& ASQLPlusStmt, TADxQueryKW& ATargetQry);
    // The SQL as given, kept until the query's state changes; only while closed.
    void ForceSQLFromStrings(const QStringList& ASQLStmtFrom);
    void ForceSQLFromString(const QString& ASQLStmtFrom) { ForceSQLFromStrings(S_SplitLines(ASQLStmtFrom)); }
    void CloneFromOtherQuery(TQueryKW& AQry, TQueryCloneModeKW AMode);
    // Makes the query the detail of its master source along ARelat; false (never raises) when it cannot.
    bool SyncMasterRelat(const TRelatKW* ARelat, bool AMasterFieldsSuppress);
    // The statement in a modal window; the second one lets the user edit it and restarts the query.
    void DisplaySQL(TSQLStmtFormatStyleKW AStyle);
    bool DisplayEditAndRestartSQL();

    // --- The query's part of the open
    void PrepareSQL() override;
    void FillParams() override;
    TRelatLinkClassKW RelatLinkClass() const override;
    void SetUpdateMode(TADxUpdateModeKW AValue) override;
    // The template macros (see kwDBTablesFillSQL.h for the language).
    void MacroEval(TFillSQLForQueryBaseKW& AFillSQL, TFillSQLForQueryCallType ACallType, bool& AMacroOk, bool& AIsTrue);

    // --- The assist and resolve query of a relationship link (closed; see kwDBTablesRelatLink.h)
    // Retargets the query on the link's parent entity for choosing AMember's value, then sets the key
    // values (bound parameters, or the rows of the first attached QBE dataset).
    void PrepareForAssistLink(const TDBRelatLinkKW& ALink, const TRelatLinkMemberKW& AMember, TAssistQueryModeKW AMode);
    // Retargets the query on the parent row of the link's current key.
    void PrepareForResolveLink(const TDBRelatLinkKW& ALink, const TRelatLinkMemberKW& AMember);

    // --- IDataSetHelperIntfKW: grids sort by a title click through OrderFieldNames
    bool CanSort() override { return true; }
    bool GetSortInfo(const db::Field& AField, bool& ADescending, int& APosition) override;
    void SetSortOrder(const QString& ASortText) override { ChangeOrderFieldNames(ASortText); }
    bool PostWithForm() override { return true; }

protected:
    virtual void DoFillParams();
    // A statement built here carries the record limit: another limit builds it again.
    void MaxRecordsChanged() override;
    // The query as before also keeps whether its statement was to be built again and the status of its
    // search rows (a refused search leaves them as typed, not Filtered).
    std::function<void()> OpenStateRestorer() override;
    void SetStatementAsBefore(const QStringList& ASQL) override;
    void OpenAsBefore() override;
    void InitFieldDefs() override;
    void OpenRows() override;
    int AddRow(std::unique_ptr<db::DataRow>&& row, int beforePos) override;
    void UpdateRow(int pos, const db::DataRow& edited) override;
    void RemoveRow(int pos) override;

private:
    friend class TQBEDataSetKW;
    void AddQBEDataSet(TQBEDataSetKW& AQBEDataSet);
    void RemoveQBEDataSet(TQBEDataSetKW& AQBEDataSet);
    QList<IQBEClauseWriterKW*> QBEClauseWriters() const;
    void BuildSQLStmt(TFillSQLForQueryKW& AFillSQL);
    void AttachMacroEval(TFillSQLForQueryKW& AFillSQL);
    void PostAllQBEInfo();
    void FillMasterParams();
    void CopyParamsTo(TADxQueryKW& ATarget);
    void MarkSQLPrepared()
    {
        FSQLBuilt = false;
        TQueryBaseKW::PrepareSQL();
    }
    void FirePostRecord(TPostRecordReasonKW AReason);

    void FillAssistQBEDataSet(const TDBRelatLinkKW& ALink, const TRelatLinkMemberKW& AMember);

    QString FOrderFieldNames;
    bool FSQLBuilt = false; // the SQL was built by PrepareSQL, not given (ForceSQLFromStrings and the like)
    std::unique_ptr<QList<TQBEDataSetKW*>> FLxtQBEDataSets; // not owned
    // The member and mode of the last assist preparation; the member is only compared, never used.
    const TRelatLinkMemberKW* FMasterRelatLinkMember = nullptr;
    TAssistQueryModeKW FMasterRelatLinkMode = TAssistQueryModeKW::aqmAssistRows;
    // The last assist SQL depended on which key members were empty.
    bool FPrepareForAssistLinkOnlyPartial = false;
    QStringList FSQLPlus;
    bool FInSyncAllQBEDataSetStatus = false;
    bool FKeepParams = false; // the open takes the parameter values as they were given back
    bool FDestroying = false;
};

// A plain in-memory dataset of an entity's columns.
class TInMemDataSetKW : public TMetaInMemDataSetBaseKW
{
public:
    TInMemDataSetType InMemDataSetType() const override { return TInMemDataSetType::InMemDataSetType_InMem; }
    TOptDataSetKWSet DefaultOptionsKW() const override;
    TRelatLinkClassKW RelatLinkClass() const override { return DBRelatLinkClass(); }
};

// The lookup list of a foreign key in memory: every open loads the entity's assist columns through a
// query "SELECT <entity view> FROM <entity> [WHERE <schema bank's OnAddAssistWhere>] ORDER BY <index
// fields>" on the schema bank's connection, sorted by IndexFieldNames (which must not be empty) and
// read-only; it keeps no link to the database afterwards.
class TAssistInMemKW : public TMetaInMemDataSetBaseKW
{
public:
    ~TAssistInMemKW() override;

    TInMemDataSetType InMemDataSetType() const override { return TInMemDataSetType::InMemDataSetType_Assist; }
    TOptDataSetKWSet DefaultOptionsKW() const override;
    TRelatLinkClassKW RelatLinkClass() const override { return DBRelatLinkClass(); }

protected:
    void InitFieldDefs() override;
    void CloseRows() override;
    void DoEvent(db::DataSetEvent AEvent) override;

private:
    void CreateLoadQuery();

    std::unique_ptr<TQueryKW> oLoadQry; // alive from the start of an open to the end of its AfterOpen
};

// The key-to-text list of a foreign key in memory; loads as the assist list does.
class TResolveInMemKW : public TAssistInMemKW
{
public:
    TInMemDataSetType InMemDataSetType() const override { return TInMemDataSetType::InMemDataSetType_Resolve; }
};

// One row of the key fields of an entity, for entering a key; it always has a row.
class TPKInMemDataSetKW : public TMetaInMemDataSetBaseKW
{
public:
    TInMemDataSetType InMemDataSetType() const override { return TInMemDataSetType::InMemDataSetType_PK; }
    TExtendedFieldTypeKW FieldsExtendedType() const override { return TExtendedFieldTypeKW::extFType_DomainInput; }
    TOptDataSetKWSet DefaultOptionsKW() const override;
    TRelatLinkClassKW RelatLinkClass() const override { return DBRelatLinkClass(); }

protected:
    void DoEvent(db::DataSetEvent AEvent) override;
};

// A data source that shows either a query or its QBE dataset. While the query opens, the QBE dataset
// signals a data-set change with IsTimeForSwitchDisplayMode true; a data source that wants to show the
// query again answers with RequestSwitchToDataDisplay and is switched right after the signal. A data
// source destroyed meanwhile withdraws its request.
class IQBEDisplaySwitchKW
{
public:
    virtual void SwitchToDataDisplay() = 0;

protected:
    ~IQBEDisplaySwitchKW() = default;
};

// The query-by-example input of a TQueryKW: rows of search values with a compare operator per field (the
// entity's columns but blobs). It always has at least max(MinRecordCount, 1) rows; a new row starts with
// each field's start operator ("=" for foreign keys, LIKE for texts, ">=" on the first and "<=" on later
// rows of numbers and dates).
class TQBEDataSetKW : public TMetaInMemDataSetBaseKW, public IQBEClauseWriterKW
{
public:
    TQBEDataSetKW();
    ~TQBEDataSetKW() override;

    TInMemDataSetType InMemDataSetType() const override { return TInMemDataSetType::InMemDataSetType_QBE; }
    TExtendedFieldTypeKW FieldsExtendedType() const override { return TExtendedFieldTypeKW::extFType_QBE; }
    TOptDataSetKWSet DefaultOptionsKW() const override;
    TRelatLinkClassKW RelatLinkClass() const override { return DBRelatLinkClass(); }

    TQueryKW* QueryDataSet() const { return FQueryDataSet; }
    // Leaves the old query and joins the new one; a closed dataset takes over the query's binding.
    void SetQueryDataSet(TQueryKW* AValue);
    const QStringList& QBEPlus() const { return FQBEPlus; }
    void SetQBEPlus(const QStringList& ALines);
    void SetQBEPlusText(const QString& AText) { SetQBEPlus(S_SplitLines(AText)); }
    int MinRecordCount() const { return FMinRecordCount; }
    void SetMinRecordCount(int AValue);
    TQBEDataSetStatusKW QBEDataSetStatus() const { return FQBEDataSetStatus; }
    void SetQBEDataSetStatus(TQBEDataSetStatusKW AValue);

    // Whether some field holds a condition in some row (cached until the next post, delete or QBEPlus
    // change).
    bool IsQBEClause();
    // These move the current row; the entity-object filter by example asks them too.
    bool HasValueInColumn(db::Field& AField);
    bool HasGrpInColumn(db::Field& AField);
    void QBEClear();
    // The current row takes ADataSet's current key with "=": false (rows unchanged) for another entity.
    bool QBEFillPKFromDataSet(db::DataSet* ADataSet);
    void PostAllQBEInfo();

    bool IsTimeForSwitchDisplayMode() const { return FTimeForSwitch; }
    void RequestSwitchToDataDisplay(IQBEDisplaySwitchKW* ADataSource);
    void WithdrawSwitchRequest(IQBEDisplaySwitchKW* ADataSource);
    // The query opened: the status becomes Filtered or Empty and the data sources may switch.
    void QueryDataSetOpened();

    // --- The dataset's part of the query's SQL
    bool QBEClauseDefined() override { return Active() && IsQBEClause(); }
    void WriteQBEClause(TFillSQLForQueryKW& ABuilder) override;
    void BuildQBEStmt(TFillSQLForQueryKW& ABuilder);
    // Sets the parameters of this dataset's conditions (ADataSetNr: its position in the query's list).
    void FillQBEParams(TADxQueryKW& AQuery, int ADataSetNr);
    // The macros of the QBEPlus template.
    void MacroEval(TFillSQLForQueryBaseKW& AFillSQL, TFillSQLForQueryCallType ACallType, bool& AMacroOk, bool& AIsTrue);

protected:
    void DoEvent(db::DataSetEvent AEvent) override;
    void DeleteRowObj(TRowObjKW& ARowObj) override;
    bool WriteFieldToStringList(int AIndex, QStringList& AList) override;
    void ReadFieldFromStringList(const QStringList& AList, int& ALine) override;
    // A query whose fields follow the database rather than the model (ogNotCheckFieldTypeModelMapping)
    // passes that on: a column it shows as a date, a time or a date-time takes criteria of that type,
    // whatever its domain says, so the user types what the grid shows and the query compares it as such.
    void InitFieldDefs() override;
    void FieldTypeForAttributeLink(const TAttributeLinkKW& ALink, TFieldType& AType, int& ASize) const override;

private:
    friend class TQueryKW;
    struct TQBECellKW
    {
        int Row; // from 0
        TSQLCompOperator Op;
        bool Day = false; // a day criterion: a range on its column, never IN or BETWEEN
    };
    std::vector<TQBECellKW> ConditionCells(db::Field& AField);
    bool PrepareRelatGroups();
    TSQLGrpOperator GroupOperator(db::Field& AField, const std::vector<TQBECellKW>& ACells) const;
    // The group of cells without a strange combination, by their operators.
    static TSQLGrpOperator ListGroupOperator(const std::vector<TQBECellKW>& ACells);
    void AppendMinimumRows();
    void SetStartOperators();
    void ClauseChanged();

    bool FQBEClauseTest = true;
    bool FIsQBEClause = false;
    int FMinRecordCount = 0;
    TQueryKW* FQueryDataSet = nullptr;
    QStringList FQBEPlus;
    bool FTimeForSwitch = false;
    bool FInSetQBEDataSetStatus = false;
    QList<IQBEDisplaySwitchKW*> FDataSourcesForSwitch;
    TQBEDataSetStatusKW FQBEDataSetStatus = TQBEDataSetStatusKW::QBEStatus_Empty;
};
