#pragma once
// SQL templates of the framework's queries and the statement builder that writes their query-by-example
// conditions.
//
// TEMPLATE LANGUAGE (TFillSQLForQueryBaseKW::ExpandMacroStr). Plain text, quoted literals ('...' and
// "...") and parameters (":" up to and including the next blank, line break, parenthesis or brace) are
// copied, each area as a line of its own; blank areas vanish. "%Name" and "%Name(params)" are macros whose
// values the owner's evaluator supplies; a value joins the last line while that holds at most 60
// characters. "%if(Cond){...}" and "%ifn(Cond){...}" keep their block when the owner's condition is true
// (resp. false); blocks do not nest, and braces outside quotes and parameters are never copied.
// Example: "SELECT * FROM %EntityName\r\nWHERE %if(QBE){%QBE AND}" gives, with a condition,
// "SELECT * FROM V_DD_TABLE", "WHERE DD_TABLENAME LIKE :QBE_DD_TABLENAME_0_1", " AND".
//
// STATEMENT BUILDER (TFillSQLForQueryKW). A statement as lines: each fragment joins the last line while
// that holds at most 60 characters. Conditions come from the fields of a query-by-example dataset, from
// its current row, rendered by the field helper's condition routines in the builder's style; the values
// of the user's rows therefore reach the server only as bound parameters or as quoted literals.
// The owner that walks the rows (the query-by-example dataset) drives the groups:
//   AddWhereOrAnd; GrpOp := ...; OpenGrp(f, grouped); UniqueDataSetLine := 1; ResetGrp;
//   for every row: AddFieldCondition(f) (or AddRelatCondition(f)); UniqueDataSetLine + 1;
//   CloseGrp(grouped)
// Three rows "=" give "COL IN(", the values separated by ",", and ")"; ">=" and "<=" give "COL BETWEEN",
// the two values joined by "AND".
#include "dataaware/kwMetTyp.h"
#include "dataaware/kwSqlobj.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Field;
}
class TEntityKW;

enum class TFillSQLForQueryAreaKW {
    fillSQLforQueryArea_Normal,
    fillSQLforQueryArea_SingleQuote,
    fillSQLforQueryArea_DoubleQuote,
    fillSQLforQueryArea_Macro,
    fillSQLforQueryArea_SQLParam,
    fillSQLforQueryArea_If,
    fillSQLforQueryArea_Ifn,
    fillSQLforQueryArea_EndIf,
    fillSQLforQueryArea_BeginIf,
    fillSQLforQueryArea_End,
};

enum class TFillSQLForQueryCallType {
    fillSQL_CallType_IsTrue,
    fillSQL_CallType_Fill,
};

// How a built statement renders its conditions.
enum class TSQLStmtFormatStyleKW {
    SQLStmtFormatStyleExecute,         // values as SQL literals, dates as the server's literals
    SQLStmtFormatStyleQBEExecute,      // as Execute, the query-by-example part only
    SQLStmtFormatStyleParams,          // values as named parameters: the form in which queries run
    SQLStmtFormatStyleText,            // values as literals, string values quoted, no server date literals
    SQLStmtFormatStyleTextResolved,    // for the user: labels, display texts, "where"/"and"
    SQLStmtFormatStyleQBETextResolved, // as TextResolved, the query-by-example part only
};

class TFillSQLForQueryBaseKW;

// The owner's macro evaluator. It reads MacroName and MacroParams; for fillSQL_CallType_Fill it gives the
// value through ReplaceMacro, for fillSQL_CallType_IsTrue it answers AIsTrue. It sets AMacroOk for every
// name it knows (the scanner passes it in as false).
using TFillSQLForQueryCallBackFunc = std::function<void(
    TFillSQLForQueryBaseKW& AFillSQLForQuery, TFillSQLForQueryCallType ACallType, bool& AMacroOk, bool& AIsTrue)>;

class TFillSQLForQueryBaseKW
{
public:
    TFillSQLForQueryBaseKW() = default;
    virtual ~TFillSQLForQueryBaseKW() = default;
    TFillSQLForQueryBaseKW(const TFillSQLForQueryBaseKW&) = delete;
    TFillSQLForQueryBaseKW& operator=(const TFillSQLForQueryBaseKW&) = delete;

    TFillSQLForQueryCallBackFunc OnMacroEval;

    const QString& MacroName() const { return FMacroName; }
    const QString& MacroParams() const { return FMacroParams; }

    // The expanded template, each line followed by CR LF. Raises ESchemabankError for a name the
    // evaluator does not know and for a brace inside a skipped block.
    QString ExpandMacroStr(const QString& ASourceStr);
    // For evaluators: the current macro's value.
    void ReplaceMacro(const QString& AStmt);

    // Longest line that a following fragment still joins.
    static constexpr int JoinLineLength = 60;

protected:
    // Appends AText to the last line while that is short enough, else as a new line.
    static void JoinToLastLine(QStringList& ALines, const QString& AText, bool ABlankBefore);

private:
    void ClassifyArea();
    void CopyArea();
    void ExpandMacro();
    void ExpandIf();
    void Evaluate(TFillSQLForQueryCallType ACallType, bool& AIsTrue);
    qsizetype IndexOfAny(const QString& AChars, qsizetype AFrom) const;

    QString FTextFrom;
    QStringList FTextTo;
    TFillSQLForQueryAreaKW FMacroArea = TFillSQLForQueryAreaKW::fillSQLforQueryArea_Normal;
    QString FMacroName;
    QString FMacroParams;
    // 0-based positions into FTextFrom.
    qsizetype FCurPos = 0;
    qsizetype FCurAreaEnd = 0; // one behind the current area
    qsizetype FMacroPosEnds = 0;
};

class TFillSQLForQueryKW;

// What the "QBE" macro needs of a query-by-example dataset attached to a query.
class IQBEClauseWriterKW
{
public:
    virtual ~IQBEClauseWriterKW() = default;
    // Open and holding a condition (may post the dataset's pending input).
    virtual bool QBEClauseDefined() = 0;
    // Writes the dataset's block, each block introduced by ABuilder.AddWhereOrAnd.
    virtual void WriteQBEClause(TFillSQLForQueryKW& ABuilder) = 0;
};

class TFillSQLForQueryKW : public TFillSQLForQueryBaseKW
{
public:
    explicit TFillSQLForQueryKW(TSQLStmtFormatStyleKW AStyle) : FSQLStmtFormatStyle(AStyle) {}

    // Same style, alias and dataset number; nothing else.
    std::unique_ptr<TFillSQLForQueryKW> CreateClone() const;

    TSQLStmtFormatStyleKW SQLStmtFormatStyle() const { return FSQLStmtFormatStyle; }
    bool IsFirstStmt() const { return FIsFirstStmt; }
    void SetIsFirstStmt(bool AValue) { FIsFirstStmt = AValue; }
    bool IsFirstStmtWhere() const { return FIsFirstStmtWhere; }
    void SetIsFirstStmtWhere(bool AValue) { FIsFirstStmtWhere = AValue; }
    const QString& AddAliasName() const { return FAddAliasName; }
    void SetAddAliasName(const QString& AValue) { FAddAliasName = AValue; }
    TSQLGrpOperator GrpOp() const { return FGrpOp; }
    void SetGrpOp(TSQLGrpOperator AValue) { FGrpOp = AValue; }
    int UniqueDataSetNr() const { return FUniqueDataSetNr; }
    void SetUniqueDataSetNr(int AValue) { FUniqueDataSetNr = AValue; }
    int UniqueDataSetLine() const { return FUniqueDataSetLine; }
    void SetUniqueDataSetLine(int AValue) { FUniqueDataSetLine = AValue; }

    const QStringList& SQLStmt() const { return FSQLStmt; }
    // The lines, each followed by CR LF / replaces the lines by those of a text.
    QString SQLStmtText() const;
    void SetSQLStmtText(const QString& AText);
    // Expands the statement as a template with OnMacroEval.
    void ExpandMacrosInStmt();

    void AddSQLStmtFrom(const TFillSQLForQueryKW& AFillSQL);
    void ForceWrapLineBeforeNextStmt() { FForceWrapLineAfter = true; }
    void AddStmt(const QString& AStmt, bool AWrapAfter, bool ABlankBefore);
    void AddWhereOrAnd();

    void AddFieldCondition(db::Field& AField);
    void AddCondition(db::Field& AField);
    void OpenGrp(db::Field& AField, bool AIsGrp);
    void AddGrpSeparator();
    void CloseGrp(bool AIsGrp);
    void ResetGrp();

    // Foreign-key groups: the member fields are the fields of AField's dataset named like the child
    // columns of AField's foreign-key relationship.
    bool RelatGrpDefined(db::Field& AField) const;
    void AddRelatCondition(db::Field& AField);
    void OpenRelatGrp();
    void CloseRelatGrp();

    // The blocks of the datasets whose clause is defined, in list order, each numbered by its position
    // in the list.
    void WriteQBEClauses(const QList<IQBEClauseWriterKW*>& ADataSets);
    // The value of the "QBE" macro: those blocks written by a clone with alias AAlias.
    QString QBEMacroText(const QString& AAlias, const QList<IQBEClauseWriterKW*>& ADataSets) const;

private:
    bool IsResolvedStyle() const;
    QList<db::Field*> RelatMemberFields(db::Field& AField) const;

    QStringList FSQLStmt;
    TSQLStmtFormatStyleKW FSQLStmtFormatStyle;
    bool FIsFirstStmt = true;
    bool FIsFirstStmtWhere = false;
    int FUniqueDataSetNr = 0;
    int FUniqueDataSetLine = 0;
    bool FAddFieldName = false;
    QString FAddAliasName;
    TSQLGrpOperator FGrpOp = TSQLGrpOperator::SQLGrpOperator_None;
    bool FFirstInGrp = false;
    bool FFirstInRelatGrp = false;
    bool FForceWrapLineAfter = false;
};

// The texts behind the query macros, from the query's state passed in.
class TFillSQLMacroTextKW
{
public:
    TFillSQLMacroTextKW() = delete;

    // The names as a field list: each behind AAlias and "." when given, separated by ","; after every
    // fifth name a new line begins with the ",". AFirstPrefix (e.g. "SELECT ") stands before the first.
    static QStringList NameListLines(const QStringList& ANames, const QString& AAlias, const QString& AFirstPrefix);
    // The field list of an entity view: " *" (" A.*" with alias A) for All and Norm, else the names of the
    // columns the view shows.
    static QStringList FieldListLines(const TEntityKW& AEntity, TMetaEntityViewKW AView, const QString& AAlias,
                                      const QString& AFirstPrefix);
    // The ORDER BY list (without "ORDER BY") of ";"- or ","-separated entries such as "NAME DESC".
    static QString OrderListText(const QString& AOrderFieldNames, const QString& AAlias);
    // The master condition: one line per master field, "A.SYNC=:MASTER", later lines begin with " AND ".
    // Raises when there are fewer sync fields than master fields.
    static QStringList MasterRelatLines(const QString& AMasterFields, const QString& AMasterSyncFields,
                                        const QString& AAlias);
};
