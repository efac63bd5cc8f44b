#pragma once
// A statement of the data-access layer: SQL text with named parameters (":NAME", a name may occur more
// than once), prepared execution, a record limit, results fetched into memory behind a cursor, and array
// execution with a handler that decides per failing row whether to fail, skip it or retry it.
// Values always travel as bound parameters.
#include "dac/DacConnection.h"
#include "dac/DacRowSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

class DacParam
{
public:
    QString Name;
    QVariant Value;
    DacDataType DataType = DacDataType::dtUnknown; // a null value is bound as a null of this type
    int Size = 0;
    QVariantList ArrayValues; // one value per row of an array execution

    bool IsNull() const { return Value.isNull(); }
    void Clear() { Value = QVariant(); }
};

class DacParams
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    DacParam& Item(int AIndex) { return *FItems.at(AIndex); }
    const DacParam& Item(int AIndex) const { return *FItems.at(AIndex); }
    // Names compare without regard to case.
    int IndexOf(const QString& AName) const;
    DacParam* FindParam(const QString& AName);
    // Raises DacError "Parameter '<name>' not found" for an unknown name.
    DacParam& ParamByName(const QString& AName);
    DacParam& Add(const QString& AName);
    void Clear() { FItems.clear(); }

    int ArraySize() const { return FArraySize; }
    // Sizes every parameter's ArrayValues to ASize rows (new rows null).
    void SetArraySize(int ASize);

private:
    std::vector<std::unique_ptr<DacParam>> FItems;
    int FArraySize = 0;
};

enum class DacErrorAction { eaDefault, eaFail, eaSkip, eaRetry };

// A row of an array execution that the database refused for the row itself (DacError::RowRefused). The handler
// may change Action (and the row's values in the parameter arrays before answering eaRetry).
struct DacArrayError
{
    int RowOffset = 0;
    QString Message;
    int RetryLevel = 0;
    DacErrorAction Action = DacErrorAction::eaFail;
};

class DacStatement
{
public:
    explicit DacStatement(DacConnection* AConnection = nullptr);
    ~DacStatement();
    DacStatement(const DacStatement&) = delete;
    DacStatement& operator=(const DacStatement&) = delete;

    DacConnection* Connection() const { return FConnection; }
    void SetConnection(DacConnection* AConnection);

    const QString& SQL() const { return FSQL; }
    // Closes and unprepares; with ParamCheck the parameters are taken from the text (values of names
    // that stay are kept).
    void SetSQL(const QString& ASQL);
    // Off: the text is sent as written, a ":" in it is no parameter.
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool AValue);
    DacParams& Params() { return FParams; }
    DacParam& ParamByName(const QString& AName) { return FParams.ParamByName(AName); }

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FQuery != nullptr; }

    // Executes once with the current values; the rows affected.
    int ExecSQL();
    // Executes rows AOffset .. ATimes-1 of the parameter arrays. A row the database refused goes to OnArrayError;
    // eaSkip leaves it out, eaRetry sends it again (at most MaxRowRetries times, then the row's error
    // ends the execution), eaFail and eaDefault end with DacError. Any other error of a row (a lock, a full disk
    // ...) ends the execution with DacError at once, unasked.
    void ExecuteArray(int ATimes, int AOffset = 0);
    static constexpr int MaxRowRetries = 10;
    std::function<void(DacArrayError&)> OnArrayError;
    int RowsAffected() const { return FRowsAffected; }

    // Runs the query and fetches its rows (at most MaxRecords when that is above 0).
    void Open();

    // Reading a result in steps (datasets that show a large table at once): OpenCursor runs the query
    // and describes its columns; FetchRows appends up to ACount rows (all when ACount <= 0), never past
    // MaxRecords, and answers whether more may come; the cursor closes itself after the last row.
    // Meanwhile the statement's own row set and cursor stay empty.
    QList<DacColumn> OpenCursor();
    bool FetchRows(int ACount, QList<QVariantList>& ARows);
    void CloseCursor();
    bool CursorOpen() const { return FCursorOpen; }
    int CursorFetched() const { return FFetched; }
    // Shows a catalog list (or any rows) through the cursor as if fetched.
    void OpenRowSet(DacRowSet ARowSet);
    void Close();
    bool Active() const { return FActive; }
    int MaxRecords() const { return FMaxRecords; }
    void SetMaxRecords(int AValue) { FMaxRecords = AValue < 0 ? 0 : AValue; }

    // The cursor.
    const DacRowSet& RowSet() const { return FRowSet; }
    int RecordCount() const { return static_cast<int>(FRowSet.Rows.size()); }
    int RecNo() const { return FRecNo; } // 0-based
    bool Eof() const { return FRecNo >= RecordCount(); }
    bool Bof() const { return FRecNo <= 0; }
    void First() { FRecNo = 0; }
    void Next();
    void Prior();
    void Last() { FRecNo = RecordCount() > 0 ? RecordCount() - 1 : 0; }
    void MoveTo(int ARecNo);
    int FieldCount() const { return static_cast<int>(FRowSet.Columns.size()); }
    // Raises DacError "Field '<name>' not found" for an unknown name.
    int FieldIndex(const QString& AName) const;
    QVariant Value(int AField) const;
    QVariant Value(const QString& AName) const { return Value(FieldIndex(AName)); }

private:
    void Bind(int ARow);
    void Bind(int ARow, const std::vector<const DacParam*>& AParams);
    // The parameter of each "?" of the driver's text, in order.
    std::vector<const DacParam*> PositionParams();
    void ExecBound();
    void Trace(const QString& AText) const;
    QString TraceParams(int ARow) const;

    DacConnection* FConnection = nullptr;
    QString FSQL;
    QString FDriverSQL;      // the text with "?" in place of the names
    QStringList FPositions;  // parameter name of each "?"
    bool FParamCheck = true;
    DacParams FParams;
    std::unique_ptr<QSqlQuery> FQuery;
    quint64 FPreparedOn = 0; // the connection's generation at Prepare
    quint64 FPreparedIn = 0; // the connection's transaction generation at Prepare
    bool FTrimFixedLength = false; // the cursor's CHAR values lose their padding (Firebird)
    DacRowSet FRowSet;
    int FRecNo = 0;
    bool FActive = false;
    int FMaxRecords = 0;
    int FRowsAffected = 0;
    QList<DacColumn> FCursorColumns;
    bool FCursorOpen = false;
    int FFetched = 0;
};

// The positions of the named parameters in ASQL: names in order of occurrence (repeated names repeat);
// quoted texts, quoted names, comments and "::" casts are skipped. AOut receives the text with "?".
QStringList DacScanParams(const QString& ASQL, QString* AOut);

// ASQL without the ORDER BY of its outermost select (a sub-select's order stays), for counting its rows: what
// follows the order (LIMIT, OFFSET, FETCH, ROWS, FOR) stays. Quoted texts, quoted names and comments are skipped.
QString DacWithoutOrderBy(const QString& ASQL);
// ASQL limited to its first ARows rows in the form the server of ADBMS (DacConnection::DBMSName) takes: LIMIT
// (SQLite, PostgreSQL, MySQL), TOP (SQL Server, Sybase, SQL Anywhere, Access), ROWNUM around it (Oracle), ROWS
// (Firebird), FETCH FIRST (DB2), FIRST (Informix); as it is for a server of another kind.
QString DacLimitedSQL(const QString& ADBMS, const QString& ASQL, int ARows);
