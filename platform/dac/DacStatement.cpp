/*
 * Runs SQL with named parameters on a connection and holds the rows read. SetSQL turns the names
 * into "?" markers and keeps their order; each run then closes what was open, prepares where
 * needed, binds by position and executes. ExecSQL runs once, ExecuteArray once per array row (on
 * SQLite past the Qt driver), and OpenCursor with FetchRows reads in steps, which Open joins into
 * one row set for Next, Prior and Value. Errors are told to the connection, which knows whether
 * its transaction is lost. Two free functions at the end rewrite a query's text: one drops its
 * ORDER BY, one limits its rows.
 */
#include "dac/DacStatement.h"

#include "dac/DacFirebird.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include "WallClock.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringEncoder>

#include <cstdio>

#include <sqlite3.h>

namespace {

// A digit cannot start a name, so the ":30" of an unquoted 12:30 is not taken for a parameter.
bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// The type ToDriver gives a null, so that the driver still learns what kind of column it is for.
// Both BCD types go as double; whatever is not listed, dtUnknown included, goes as text.
QMetaType::Type MetaTypeOf(DacDataType t)
{
    switch (t) {
    case DacDataType::dtBoolean: return QMetaType::Bool;
    case DacDataType::dtInt16: return QMetaType::Short;
    case DacDataType::dtInt32: return QMetaType::Int;
    case DacDataType::dtInt64: return QMetaType::LongLong;
    case DacDataType::dtDouble:
    case DacDataType::dtBCD:
    case DacDataType::dtFmtBCD: return QMetaType::Double;
    case DacDataType::dtBlob: return QMetaType::QByteArray;
    case DacDataType::dtDate: return QMetaType::QDate;
    case DacDataType::dtTime: return QMetaType::QTime;
    case DacDataType::dtDateTime: return QMetaType::QDateTime;
    default: return QMetaType::QString;
    }
}

// A value as the driver takes it. SQLite keeps dates as text in the form its date functions read. A
// date-time is stored as the reading it shows, without a zone: the drivers take it in UTC, so that a
// reading in a daylight-saving gap of the local zone is neither empty text nor bound as null.
QVariant ToDriver(const DacParam& p, const QVariant& v, bool sqlite)
{
    // Checked before the conversion, so a null never reaches DacConvertValue and stays a null of
    // the parameter's type.
    if (v.isNull())
        return QVariant(QMetaType(MetaTypeOf(p.DataType)));
    // A parameter without a declared type keeps the type its value came with.
    QVariant x = p.DataType == DacDataType::dtUnknown ? v : DacConvertValue(v, p.DataType);
    switch (x.typeId()) {
    case QMetaType::Bool: return QVariant(x.toBool() ? 1 : 0);
    case QMetaType::QDate: return sqlite ? QVariant(x.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : x;
    case QMetaType::QTime: return sqlite ? QVariant(x.toTime().toString(QStringLiteral("hh:mm:ss"))) : x;
    case QMetaType::QDateTime: {
        const QDateTime d = WallClockOf(x.toDateTime());
        // Milliseconds are written only when there are some: half past two gives "14:30:00", seven
        // milliseconds later "14:30:00.007".
        if (sqlite)
            return QVariant(d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // An invalid date-time becomes a typed null here.
        return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    default: return x;
    }
}

} // namespace

// Walks the text once and replaces each :name by "?", returning the names in marker order with
// repeats. "a = :x AND b = :y OR c = :x" gives x, y, x and "a = ? AND b = ? OR c = ?". Quoted
// texts and comments are copied as they are, so a colon in them starts no parameter. AOut may be
// null when only the names are wanted.
QStringList DacScanParams(const QString& ASQL, QString* AOut)
{
    QStringList names;
    QString out;
    const qsizetype n = ASQL.size();
    qsizetype i = 0;
    // Copies from the opening quote to the next same quote, or to the end of the text where none
    // follows. A doubled quote needs no case of its own: 'it''s' is copied as two quoted texts
    // side by side, which gives the same characters.
    auto copyUntil = [&](QChar end) {
        out += ASQL[i++];
        while (i < n) {
            const QChar c = ASQL[i++];
            out += c;
            if (c == end)
                break;
        }
    };
    while (i < n) {
        const QChar c = ASQL[i];
        if (c == u'\'' || c == u'"') {
            copyUntil(c);
        } else if (c == u'-' && i + 1 < n && ASQL[i + 1] == u'-') {
            while (i < n && ASQL[i] != u'\n')
                out += ASQL[i++];
        } else if (c == u'/' && i + 1 < n && ASQL[i + 1] == u'*') {
            const qsizetype end = ASQL.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment that is never closed takes the rest of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            out += ASQL.mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && ASQL[i + 1] == u':') {
            // Both colons of a cast such as x::date are passed together; taken singly, the second
            // one would make a parameter named date.
            out += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && IsNameStart(ASQL[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && IsNameChar(ASQL[j]))
                ++j;
            names << ASQL.mid(i + 1, j - i - 1);
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    if (AOut)
        *AOut = out;
    return names;
}

// Names match without regard to case, so :ID and :id are one parameter with one value.
int DacParams::IndexOf(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DacParam* DacParams::FindParam(const QString& AName)
{
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : FItems[i].get();
}

DacParam& DacParams::ParamByName(const QString& AName)
{
    DacParam* p = FindParam(AName);
    if (!p)
        throw DacError(QStringLiteral("Parameter '%1' not found").arg(AName));
    return *p;
}

// Each parameter is an allocation of its own, so the reference returned stays good when later ones
// are added. Duplicate names are not checked here; SetSQL asks IndexOf first.
DacParam& DacParams::Add(const QString& AName)
{
    auto p = std::make_unique<DacParam>();
    p->Name = AName;
    // A late parameter gets as many null array values as the others have, so that one row number
    // is valid for all of them.
    p->ArrayValues = QVariantList(FArraySize);
    FItems.push_back(std::move(p));
    return *FItems.back();
}

// Resizes the arrays of all parameters together: values in rows that remain are kept, new rows are
// null. A negative size counts as 0.
void DacParams::SetArraySize(int ASize)
{
    FArraySize = ASize < 0 ? 0 : ASize;
    for (auto& p : FItems)
        p->ArrayValues.resize(FArraySize);
}

DacStatement::DacStatement(DacConnection* AConnection) : FConnection(AConnection) {}

DacStatement::~DacStatement() = default;

void DacStatement::SetConnection(DacConnection* AConnection)
{
    if (AConnection == FConnection)
        return;
    // Done while FConnection is still the old one: the query belongs to its database, and the
    // closing of a cursor is traced there.
    Close();
    Unprepare();
    FConnection = AConnection;
}

// Replaces the text and carries over what was set for parameters the new text names again: type,
// value and array values. Parameters no longer named are dropped. The query is unprepared in
// either case, so the next run prepares the new text.
void DacStatement::SetSQL(const QString& ASQL)
{
    Close();
    Unprepare();
    FSQL = ASQL;
    if (!FParamCheck) {
        // Without the check the text goes to the driver as written. With no positions nothing is
        // bound, and FParams is left as it was.
        FDriverSQL = ASQL;
        FPositions.clear();
        return;
    }
    FPositions = DacScanParams(ASQL, &FDriverSQL);
    DacParams old;
    std::swap(old, FParams);
    // Set before the first Add, so that parameters new in this text get arrays as long as those
    // carried over.
    FParams.SetArraySize(old.ArraySize());
    for (const QString& name : FPositions) {
        // A name used twice is one parameter, though it has two entries in FPositions and is bound
        // to both markers.
        if (FParams.IndexOf(name) >= 0)
            continue;
        DacParam& p = FParams.Add(name);
        if (DacParam* kept = old.FindParam(name)) {
            p = *kept;
            // The copy brought the old spelling along; the one in the new text counts.
            p.Name = name;
        }
    }
}

void DacStatement::SetParamCheck(bool AValue)
{
    if (AValue == FParamCheck)
        return;
    FParamCheck = AValue;
    // The same text is scanned again under the new rule, which also closes the cursor and drops
    // the prepared query.
    SetSQL(FSQL);
}

// Makes FQuery ready to bind. It is called before every run and usually returns early, because a
// query that still fits the connection's opening is used again. Raises DacError where the
// connection is missing or closed, its transaction is lost, or the driver refuses the text.
void DacStatement::Prepare()
{
    // Nothing runs on a connection whose transaction was taken back under its writers.
    if (FConnection)
        FConnection->CheckTransactionKept();
    // A statement prepared on an earlier opening of the connection went with that opening's database handle,
    // and Firebird's driver binds a statement to the transaction it was prepared in: either is prepared again.
    if (FQuery && FConnection &&
        (FPreparedOn != FConnection->Generation() ||
         (FConnection->IsFirebird() && FPreparedIn != FConnection->TransactionGeneration()))) {
        CloseCursor();
        FQuery.reset();
    }
    if (FQuery)
        return;
    if (!FConnection || !FConnection->Connected())
        throw DacError(QStringLiteral("The statement has no open connection"));
    auto q = std::make_unique<QSqlQuery>(FConnection->Database());
    // Rows are read once, front to back, by FetchRows, so the driver need not keep those already
    // passed.
    q->setForwardOnly(true);
    if (!q->prepare(FDriverSQL)) {
        const QString msg = DacErrorText(q->lastError());
        Trace(QStringLiteral("Error: ") + msg + QStringLiteral(" / SQL: ") + FSQL);
        throw DacError(msg);
    }
    // Taken over only after the prepare succeeded; a refused text leaves FQuery empty and the next
    // call tries again.
    FQuery = std::move(q);
    FPreparedOn = FConnection->Generation();
    FPreparedIn = FConnection->TransactionGeneration();
}

void DacStatement::Unprepare()
{
    CloseCursor();
    FQuery.reset();
}

// Gives one pointer for each marker, so a name used twice appears twice. The pointers lead into
// FParams and are good only until SetSQL rebuilds it. A position whose name is no longer there
// raises DacError.
std::vector<const DacParam*> DacStatement::PositionParams()
{
    std::vector<const DacParam*> params;
    params.reserve(FPositions.size());
    for (const QString& name : FPositions)
        params.push_back(&FParams.ParamByName(name));
    return params;
}

void DacStatement::Bind(int ARow)
{
    Bind(ARow, PositionParams());
}

// A negative ARow binds each parameter's single Value, any other the array value of that row. Qt
// counts positions from 0, the SQLite calls further down from 1.
void DacStatement::Bind(int ARow, const std::vector<const DacParam*>& AParams)
{
    const bool sqlite = FConnection->Definition().QtDriver == u"QSQLITE";
    for (int i = 0; i < int(AParams.size()); ++i) {
        const DacParam& p = *AParams[i];
        FQuery->bindValue(i, ToDriver(p, ARow < 0 ? p.Value : p.ArrayValues.at(ARow), sqlite));
    }
}

// Only executes and raises, with the mark whether the database refused the row itself. Tracing and
// NoteError are left to the callers, ExecSQL and OpenCursor.
void DacStatement::ExecBound()
{
    if (!FQuery->exec()) {
        const QSqlError err = FQuery->lastError();
        throw DacError(DacErrorText(err), DacRowRefused(*FConnection, err, FQuery->result()->handle()));
    }
}

// Runs the statement once with the single values and returns the rows it changed. A failed run is
// told to the connection before the error goes on, since that is how the connection learns why its
// transaction ended.
int DacStatement::ExecSQL()
{
    Close();
    Prepare();
    Bind(-1);
    Trace(QStringLiteral("ExecSQL: ") + FSQL + TraceParams(-1));
    try {
        ExecBound();
    } catch (const DacError& e) {
        Trace(QStringLiteral("Error: ") + e.Message());
        FConnection->NoteError(e.Message());
        // A row error that ended the transaction with it (a trigger's RAISE(ROLLBACK)) refuses more than the row.
        if (e.RowRefused() && FConnection->TransactionLost())
            throw DacError(e.Message());
        throw;
    }
    // Firebird's driver knows no row count of a definition statement and says so on every one.
    FRowsAffected = FConnection->IsFirebird() && dacfb::IsDefinitionStatement(FSQL) ? 0 : FQuery->numRowsAffected();
    // Comes after the count is read, because a finished query no longer gives one. It frees the
    // statement's cursor but keeps it prepared for the next run.
    FQuery->finish();
    Trace(QStringLiteral("Rows affected: %1").arg(FRowsAffected));
    return FRowsAffected;
}

namespace {

// One row on the SQLite library directly, through the connection's handle: the rows of an array
// execution skip the driver's per-value bookkeeping. The values stay alive until the step is done.
class SQLiteArrayRow
{
public:
    // Prepares the text a second time, beside the driver's own query. If that fails SQLite leaves
    // FStmt null, so nothing leaks although no destructor runs for the unfinished object.
    SQLiteArrayRow(sqlite3* ADb, const QString& ASQL) : FDb(ADb)
    {
        const QByteArray sql = ASQL.toUtf8();
        const int rc = sqlite3_prepare_v2(FDb, sql.constData(), int(sql.size()), &FStmt, nullptr);
        if (rc != SQLITE_OK)
            throw DacError(DacSQLiteErrorText(FDb, rc));
    }
    ~SQLiteArrayRow() { sqlite3_finalize(FStmt); }
    SQLiteArrayRow(const SQLiteArrayRow&) = delete;
    SQLiteArrayRow& operator=(const SQLiteArrayRow&) = delete;

    // False with AMessage on a failed row (ARefused: the database refused the row itself); the rows changed are
    // added to AChanged.
    bool Exec(const std::vector<const DacParam*>& AParams, int ARow, QString& AMessage, bool& ARefused, int& AChanged)
    {
        // Both lists live across rows, so the text buffers are allocated once and used again. Most
        // values are bound without a copy by SQLite and have to stay unchanged until the step
        // below. Each row binds every position anew, so no pointer of the row before is read.
        FValues.resize(AParams.size());
        FTexts.resize(AParams.size());
        for (size_t i = 0; i < AParams.size(); ++i) {
            const DacParam& p = *AParams[i];
            const QVariant& v = p.ArrayValues.at(ARow);
            // BindDirect takes the position from 0, BindValue SQLite's own from 1.
            if (!BindDirect(int(i), p.DataType, v)) {
                FValues[i] = ToDriver(p, v, true);
                BindValue(int(i) + 1, FValues[i]);
            }
        }
        const int rc = sqlite3_step(FStmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // Message and extended code are taken right after the step, before another call on the
            // handle can replace them.
            AMessage = DacSQLiteErrorText(FDb, rc);
            ARefused = DacSQLiteRefusesRow(sqlite3_extended_errcode(FDb));
        }
        // Needed after a failure as well: the statement has to be reset before the next row, or a
        // retry of this one, can be bound.
        sqlite3_reset(FStmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            return false;
        AChanged += sqlite3_changes(FDb);
        return true;
    }

private:
    // The common cases, bound as ToDriver would convert them but without a converted copy: texts of
    // text parameters as UTF-8, integers, doubles and dates of their own parameter types.
    bool BindDirect(int AIndex, DacDataType AType, const QVariant& AValue)
    {
        using DT = DacDataType;
        const int col = AIndex + 1;
        if (AValue.isNull()) {
            sqlite3_bind_null(FStmt, col);
            return true;
        }
        const int type = AValue.typeId();
        switch (type) {
        case QMetaType::QString:
            if (AType != DT::dtAnsiString && AType != DT::dtWideString && AType != DT::dtMemo &&
                AType != DT::dtWideMemo && AType != DT::dtUnknown)
                return false;
            BindUtf8(AIndex, *static_cast<const QString*>(AValue.constData()));
            return true;
        case QMetaType::Int:
        case QMetaType::LongLong:
            // A 64-bit parameter takes both integer types. For a 32-bit one a long value such as
            // 5000000000 may not fit, so it goes through the conversion instead.
            if (AType != DT::dtInt64 && !(AType == DT::dtInt32 && type == QMetaType::Int))
                return false;
            sqlite3_bind_int64(FStmt, col,
                               type == QMetaType::Int ? *static_cast<const int*>(AValue.constData())
                                                      : *static_cast<const qlonglong*>(AValue.constData()));
            return true;
        case QMetaType::Double:
            if (AType != DT::dtDouble)
                return false;
            sqlite3_bind_double(FStmt, col, AValue.toDouble());
            return true;
        case QMetaType::QDate: {
            if (AType != DT::dtDate)
                return false;
            int y = 0, m = 0, d = 0;
            static_cast<const QDate*>(AValue.constData())->getDate(&y, &m, &d);
            // Ten characters hold only years of four digits. An invalid date gives year 0 and
            // leaves here too.
            if (y < 1 || y > 9999)
                return false;
            // yyyy-mm-dd by hand: formatting through printf cost more than the rest of the row's binding.
            char* buf = Buffer(AIndex, 10);
            // Fills ACount places from the last to the first, so missing digits become zeros. For
            // 5 March 2024 the calls write "2024", "03" and "05" around the two hyphens:
            // "2024-03-05". No closing zero is needed, as the length is passed on.
            const auto digits = [](char* AOut, int ANumber, int ACount) {
                for (int i = ACount - 1; i >= 0; --i, ANumber /= 10)
                    AOut[i] = char('0' + ANumber % 10);
            };
            digits(buf, y, 4);
            buf[4] = '-';
            digits(buf + 5, m, 2);
            buf[7] = '-';
            digits(buf + 8, d, 2);
            sqlite3_bind_text(FStmt, col, buf, 10, SQLITE_STATIC);
            return true;
        }
        default:
            return false;
        }
    }
    // The buffer of one position, grown when a row needs more and never shrunk. Growing may move
    // it, which does no harm because the caller binds the new address at once.
    char* Buffer(int AIndex, qsizetype ASize)
    {
        QByteArray& b = FTexts[AIndex];
        if (b.size() < ASize)
            b.resize(ASize);
        return b.data();
    }
    void BindUtf8(int AIndex, const QString& AText)
    {
        // requiredSpace gives an upper bound, so the length bound is the distance the encoder
        // really advanced. An empty text has length 0 at an address that is not null and is stored
        // as empty text, not as null.
        char* buf = Buffer(AIndex, FEncoder.requiredSpace(AText.size()));
        char* end = FEncoder.appendToBuffer(buf, AText);
        sqlite3_bind_text(FStmt, AIndex + 1, buf, int(end - buf), SQLITE_STATIC);
    }

    // Binds what ToDriver made. AValue has to be the element of FValues and not a temporary: blobs
    // and texts are bound by address and read only at the step.
    void BindValue(int AIndex, const QVariant& AValue)
    {
        if (AValue.isNull()) {
            sqlite3_bind_null(FStmt, AIndex);
            return;
        }
        switch (AValue.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(FStmt, AIndex, AValue.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(FStmt, AIndex, AValue.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(AValue.constData());
            sqlite3_bind_blob(FStmt, AIndex, b.constData(), int(b.size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::QString: {
            const QString& t = *static_cast<const QString*>(AValue.constData());
            // The length is in bytes, two for each UTF-16 unit: "abc" gives 6.
            sqlite3_bind_text16(FStmt, AIndex, t.utf16(), int(t.size() * 2), SQLITE_STATIC);
            break;
        }
        default: {
            const QString t = AValue.toString();
            // The text is a local that ends with this block, so here SQLite has to make its own
            // copy.
            sqlite3_bind_text16(FStmt, AIndex, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }

    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
    // Converted values of the current row, held here because SQLite reads them by address.
    std::vector<QVariant> FValues;
    // One UTF-8 buffer for each parameter position, used for texts and dates.
    std::vector<QByteArray> FTexts;
    QStringEncoder FEncoder{QStringEncoder::Utf8};
};

} // namespace

// Runs the statement for the array rows AOffset to ATimes - 1: ATimes is the end, not a count, so
// 100 and 40 run the 60 rows 40 to 99. A refused row is put to OnArrayError, which can have it
// skipped or sent again; every other failure ends the batch. Rows already written are not taken
// back here, that is left to the caller's transaction.
void DacStatement::ExecuteArray(int ATimes, int AOffset)
{
    Close();
    Prepare();
    if (ATimes > FParams.ArraySize())
        throw DacError(QStringLiteral("Array execution of %1 rows exceeds the parameter array size %2")
                           .arg(ATimes)
                           .arg(FParams.ArraySize()));
    Trace(QStringLiteral("ExecuteArray (%1 rows from %2): ").arg(ATimes - AOffset).arg(AOffset) + FSQL);
    FRowsAffected = 0;
    // Parameters are looked up by name once per execution, not once per row.
    const std::vector<const DacParam*> params = PositionParams();
    std::unique_ptr<SQLiteArrayRow> native;
    // On SQLite the rows go through a statement of their own on the same handle, and so in the
    // same transaction. Other databases bind and execute FQuery.
    if (sqlite3* db = DacSQLiteCursor::Handle(*FConnection))
        native = std::make_unique<SQLiteArrayRow>(db, FDriverSQL);
    const auto execRow = [&](int ARow, QString& AMessage, bool& ARefused) {
        if (native)
            return native->Exec(params, ARow, AMessage, ARefused, FRowsAffected);
        Bind(ARow, params);
        if (!FQuery->exec()) {
            const QSqlError e = FQuery->lastError();
            AMessage = DacErrorText(e);
            ARefused = DacRowRefused(*FConnection, e, FQuery->result()->handle());
            return false;
        }
        FRowsAffected += FQuery->numRowsAffected();
        return true;
    };
    // A row's error that took the whole transaction with it (SQLite on a full disk) leaves nothing to skip or
    // retry into: the rows after it would be written outside the transaction.
    const bool inTransaction = FConnection->DatabaseInTransaction();
    for (int row = AOffset; row < ATimes; ++row) {
        for (int retry = 0;; ++retry) {
            // Made anew for each attempt, so that the action chosen for an earlier one does not
            // carry over.
            DacArrayError err;
            bool refused = false;
            if (execRow(row, err.Message, refused))
                break;
            err.RowOffset = row;
            err.RetryLevel = retry;
            Trace(QStringLiteral("Error in row %1: ").arg(row) + err.Message + TraceParams(row));
            // Told before the transaction is looked at, so that the connection has the reason if
            // this error ended it.
            FConnection->NoteError(err.Message);
            if (inTransaction && !FConnection->DatabaseInTransaction()) {
                FQuery->finish();
                throw DacError(err.Message);
            }
            // Only a row the database refused for itself may be left out or sent again: after a lock, a full disk
            // or the like the row and the rest of the batch would be lost with a warning, the work reported done.
            if (!refused) {
                FQuery->finish();
                throw DacError(err.Message);
            }
            if (OnArrayError)
                OnArrayError(err);
            if (err.Action == DacErrorAction::eaSkip)
                break;
            // The count starts at 0 with the first attempt. With a limit of 3 a row is sent four
            // times at most, and the fourth failure raises the error below.
            if (err.Action == DacErrorAction::eaRetry && retry < MaxRowRetries)
                continue;
            FQuery->finish();
            if (err.Action == DacErrorAction::eaRetry)
                throw DacError(err.Message +
                                   QStringLiteral(" (row %1 still failing after %2 retries)").arg(row).arg(MaxRowRetries),
                               true);
            // The mark is true because only refused rows come this far; a caller can tell them
            // from a lock or a full disk.
            throw DacError(err.Message, true);
        }
    }
    FQuery->finish();
    Trace(QStringLiteral("Rows affected: %1").arg(FRowsAffected));
}

// Reads the whole result into memory: a count of 0 fetches to the end, or to FMaxRecords where
// that is set. The row set replaces the cursor, which is closed by then.
void DacStatement::Open()
{
    DacRowSet rs;
    rs.Columns = OpenCursor();
    FetchRows(0, rs.Rows);
    OpenRowSet(std::move(rs));
}

// Executes the query and describes its columns without reading a row; the rows come from
// FetchRows. The cursor counts as open only at the very end, so an error before that leaves none
// behind.
QList<DacColumn> DacStatement::OpenCursor()
{
    Close();
    Prepare();
    Bind(-1);
    Trace(QStringLiteral("Open: ") + FSQL + TraceParams(-1));
    try {
        ExecBound();
    } catch (const DacError& e) {
        Trace(QStringLiteral("Error: ") + e.Message());
        FConnection->NoteError(e.Message());
        throw;
    }
    QList<DacColumn> columns;
    const QSqlRecord rec = FQuery->record();
    const DacConnectionDef& def = FConnection->Definition();
    const bool sqlite = def.QtDriver == u"QSQLITE";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite) {
        // Qt hands out the driver's own statement here. It is needed for the declared types, and
        // without it every column counts as undeclared.
        const QVariant h = FQuery->result()->handle();
        if (h.isValid())
            stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    }
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        DacColumn c;
        c.Name = f.name();
        DacDeclaredType t;
        if (sqlite) {
            // SQLite knows a declared type only for a column taken straight from a table. An
            // expression such as a + 1 or count(*) has none and gets an empty type name.
            const char* decl = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
            c.TypeName = decl ? QString::fromUtf8(decl) : QString();
            t = DacParseDeclaredType(c.TypeName);
        } else if (def.QtDriver == u"QIBASE") {
            t = dacfb::FromField(f);
            c.TypeName = DacDataTypeName(t.Type);
        } else {
            t = DacFromOdbcType(f.typeID(), f.length(), f.precision());
            c.TypeName = DacDataTypeName(t.Type);
        }
        c.Describe(t, def.MapRules);
        columns.append(c);
    }
    FCursorColumns = columns;
    FTrimFixedLength = def.QtDriver == u"QIBASE";
    FCursorOpen = true;
    FFetched = 0;
    return columns;
}

// Appends up to ACount rows (all for 0 or less) and tells whether more may follow. Five rows in
// steps of two give true, true, false; four rows give true twice and then false with nothing
// added. ARows is not cleared, so a caller can gather several steps in one list.
bool DacStatement::FetchRows(int ACount, QList<QVariantList>& ARows)
{
    if (!FCursorOpen)
        return false;
    // The rows belonged to a database handle that is gone, even if the connection is open again by
    // now.
    if (FPreparedOn != FConnection->Generation()) {
        CloseCursor();
        throw DacError(QStringLiteral("The connection %1 was closed while a result was read from it")
                           .arg(FConnection->Definition().Name));
    }
    if (FConnection->TransactionLost()) {
        CloseCursor();
        FConnection->CheckTransactionKept();
    }
    for (int n = 0; ACount <= 0 || n < ACount; ++n) {
        // With a limit of 3 and no step size, three rows are added and the fourth pass ends here.
        // A limit of 0 is none.
        if (FMaxRecords > 0 && FFetched >= FMaxRecords) {
            CloseCursor();
            return false;
        }
        if (!FQuery->next()) {
            // A false from next means the end or a failure, and only the error tells which. It is
            // copied first, since closing the cursor finishes the query.
            const QSqlError err = FQuery->lastError();
            CloseCursor();
            if (err.isValid()) {
                FConnection->NoteError(DacErrorText(err));
                throw DacError(DacErrorText(err));
            }
            return false;
        }
        QVariantList row;
        row.reserve(FCursorColumns.size());
        for (int i = 0; i < FCursorColumns.size(); ++i) {
            QVariant v = FQuery->value(i);
            // Firebird's driver pads a CHAR value to the bytes of its character set (four per character in
            // UTF8): the blanks a CHAR value ends in carry nothing, so they go.
            if (FTrimFixedLength && FCursorColumns[i].FixedLength && !v.isNull() && v.typeId() == QMetaType::QString) {
                // A CHAR(2) holding "AB" comes as eight characters in UTF8 and leaves as "AB".
                // Only blanks at the end go, those in front belong to the value.
                QString text = v.toString();
                qsizetype end = text.size();
                while (end > 0 && text.at(end - 1) == u' ')
                    --end;
                text.truncate(end);
                v = text;
            }
            // Rows hold the type the column was described with, whatever type the driver
            // delivered.
            row << DacConvertValue(v, FCursorColumns[i].Type);
        }
        ARows.append(std::move(row));
        ++FFetched;
    }
    // A full step may have taken the last row; the next call finds out.
    if (FMaxRecords > 0 && FFetched >= FMaxRecords)
        CloseCursor();
    return FCursorOpen;
}

// May be called at any time, as it does nothing where no cursor is open. The query stays prepared;
// only its result is given up.
void DacStatement::CloseCursor()
{
    if (!FCursorOpen)
        return;
    FCursorOpen = false;
    FCursorColumns.clear();
    if (FQuery)
        FQuery->finish();
    Trace(QStringLiteral("Fetched %1 rows").arg(FFetched));
}

// Puts the position on the first row. In an empty set position 0 is already the end, so Value
// raises at once.
void DacStatement::OpenRowSet(DacRowSet ARowSet)
{
    FRowSet = std::move(ARowSet);
    FRecNo = 0;
    FActive = true;
}

// Drops cursor and rows but keeps the prepared query and the parameters, so running the same
// statement again costs no new prepare.
void DacStatement::Close()
{
    CloseCursor();
    FRowSet = DacRowSet();
    FRecNo = 0;
    FActive = false;
}

// The position runs from 0 to RecordCount, one past the last row. It stops there, as Prior stops
// at 0.
void DacStatement::Next()
{
    if (FRecNo < RecordCount())
        ++FRecNo;
}

void DacStatement::Prior()
{
    if (FRecNo > 0)
        --FRecNo;
}

// Out of range is clamped, not refused: with ten rows, -3 goes to 0 and 25 to 10, behind the last
// row.
void DacStatement::MoveTo(int ARecNo) { FRecNo = qBound(0, ARecNo, RecordCount()); }

int DacStatement::FieldIndex(const QString& AName) const
{
    const int i = FRowSet.ColumnIndex(AName);
    if (i < 0)
        throw DacError(QStringLiteral("Field '%1' not found").arg(AName));
    return i;
}

QVariant DacStatement::Value(int AField) const
{
    if (!FActive || Eof())
        throw DacError(QStringLiteral("No current record"));
    // An AField outside the row gives an empty QVariant; only a missing row raises an error.
    return FRowSet.Rows[FRecNo].value(AField);
}

void DacStatement::Trace(const QString& AText) const
{
    if (FConnection)
        FConnection->Trace(AText);
}

// The values as " [id=5, name=<null>]" for a trace line. When nothing is traced it returns before
// any text is built, which matters because every run calls it.
QString DacStatement::TraceParams(int ARow) const
{
    if (!FConnection || !FConnection->Tracing() || FParams.Count() == 0)
        return {};
    QStringList parts;
    for (int i = 0; i < FParams.Count(); ++i) {
        const DacParam& p = FParams.Item(i);
        const QVariant& v = ARow < 0 ? p.Value : p.ArrayValues.value(ARow);
        parts << p.Name + u'=' + (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + u']';
}

namespace {

// A word of the outermost level of a statement: its upper-case text and where it begins and ends.
struct DacTopWord
{
    QString Text;
    // Begin is the first character and End the one after the last: an ORDER at the start of the
    // text has 0 and 5.
    qsizetype Begin = 0;
    qsizetype End = 0;
};

// The words outside brackets, quotes and comments, and the position of the first ";" at that level (or the
// text's end).
QList<DacTopWord> TopLevelWords(const QString& ASQL, qsizetype& AEnd)
{
    // "SELECT a, (SELECT b FROM u ORDER BY c) FROM t" gives SELECT, A, FROM and T. The inner ORDER
    // BY is left out, which is what the two functions below rely on. Words are in upper case for
    // comparing only; changes to the text go by their positions.
    QList<DacTopWord> words;
    const qsizetype n = ASQL.size();
    AEnd = n;
    int depth = 0;
    qsizetype i = 0;
    const auto skipTo = [&](QChar AClose) {
        ++i;
        while (i < n) {
            if (ASQL[i] == AClose) {
                // A doubled quote stands for one and does not close the text.
                if (i + 1 < n && ASQL[i + 1] == AClose && AClose != u']') {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const QChar c = ASQL[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            skipTo(c);
        } else if (c == u'[') {
            skipTo(u']');
        } else if (c == u'-' && i + 1 < n && ASQL[i + 1] == u'-') {
            while (i < n && ASQL[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && ASQL[i + 1] == u'*') {
            const qsizetype end = ASQL.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c == u';' && depth == 0) {
            // What follows the first ";" is not looked at, so words of a second statement are
            // never taken for those of the first.
            AEnd = i;
            return words;
        } else if (IsNameChar(c)) {
            qsizetype j = i;
            while (j < n && IsNameChar(ASQL[j]))
                ++j;
            if (depth == 0)
                words.append({ASQL.mid(i, j - i).toUpper(), i, j});
            i = j;
        } else {
            ++i;
        }
    }
    return words;
}

// Compares the start only, so a name with more text behind it still matches.
bool DbmsIs(const QString& ADBMS, const char* AName)
{
    return ADBMS.startsWith(QLatin1String(AName), Qt::CaseInsensitive);
}

} // namespace

// Cuts out the last outermost ORDER BY and keeps a row limit or FOR clause behind it: "SELECT a
// FROM t ORDER BY a LIMIT 5" becomes "SELECT a FROM t LIMIT 5". One inside brackets, as in a
// window or a subquery, stays. Without an outermost ORDER BY the text comes back unchanged.
QString DacWithoutOrderBy(const QString& ASQL)
{
    qsizetype end = 0;
    const QList<DacTopWord> words = TopLevelWords(ASQL, end);
    // Fewer than two words start the count below zero and skip the loop.
    for (qsizetype k = words.size() - 2; k >= 0; --k) {
        if (words[k].Text != u"ORDER" || words[k + 1].Text != u"BY" ||
            !ASQL.mid(words[k].End, words[k + 1].Begin - words[k].End).trimmed().isEmpty())
            continue;
        // Without a clause to keep, the cut runs to the ";" or the end of the text, so the ";"
        // stays.
        qsizetype stop = end;
        for (qsizetype m = k + 2; m < words.size(); ++m) {
            const QString& w = words[m].Text;
            if (w == u"LIMIT" || w == u"OFFSET" || w == u"FETCH" || w == u"ROWS" || w == u"FOR") {
                stop = words[m].Begin;
                break;
            }
        }
        return ASQL.left(words[k].Begin) + ASQL.mid(stop);
    }
    return ASQL;
}

// Gives the query the row limit its database understands: a clause behind it, a word after SELECT,
// or a query around it. A limit of 0 or less means none.
QString DacLimitedSQL(const QString& ADBMS, const QString& ASQL, int ARows)
{
    if (ARows <= 0)
        return ASQL;
    const QString rows = QString::number(ARows);
    qsizetype end = 0;
    const QList<DacTopWord> words = TopLevelWords(ASQL, end);
    const QString body = ASQL.left(end);
    const QString rest = ASQL.mid(end);
    // A clause behind the statement, before its ";".
    const auto behind = [&](const QString& AClause) { return body + u'\n' + AClause + rest; };
    // A word behind the statement's first SELECT (and its DISTINCT or ALL where ABehindDistinct).
    const auto afterSelect = [&](const QString& AWord, bool ABehindDistinct) {
        // The first SELECT outside brackets is the main one even behind a WITH, whose own queries
        // stand in brackets. For 10 rows "SELECT DISTINCT a FROM t" becomes "SELECT DISTINCT TOP
        // 10 a FROM t", or "SELECT FIRST 10 DISTINCT a FROM t" for Informix.
        for (qsizetype k = 0; k < words.size(); ++k) {
            if (words[k].Text != u"SELECT")
                continue;
            qsizetype at = words[k].End;
            if (ABehindDistinct && k + 1 < words.size() &&
                (words[k + 1].Text == u"DISTINCT" || words[k + 1].Text == u"ALL"))
                at = words[k + 1].End;
            return ASQL.left(at) + u' ' + AWord + u' ' + rows + ASQL.mid(at);
        }
        return ASQL;
    };
    if (DbmsIs(ADBMS, "SQLite") || DbmsIs(ADBMS, "PostgreSQL") || DbmsIs(ADBMS, "MySQL") || DbmsIs(ADBMS, "MariaDB"))
        return behind(QStringLiteral("LIMIT ") + rows);
    if (DbmsIs(ADBMS, "Firebird") || DbmsIs(ADBMS, "InterBase"))
        return behind(QStringLiteral("ROWS ") + rows);
    if (DbmsIs(ADBMS, "DB2"))
        return behind(QStringLiteral("FETCH FIRST ") + rows + QStringLiteral(" ROWS ONLY"));
    // ROWNUM is counted before a query's own ORDER BY sorts. Around the whole query it counts the
    // sorted rows, so the first ones by that order are kept.
    if (DbmsIs(ADBMS, "Oracle"))
        return QStringLiteral("SELECT * FROM (\n") + body + QStringLiteral("\n) WHERE ROWNUM <= ") + rows + rest;
    if (DbmsIs(ADBMS, "Microsoft SQL Server") || ADBMS.compare(u"SQL Server", Qt::CaseInsensitive) == 0 ||
        DbmsIs(ADBMS, "Adaptive Server") || ADBMS.contains(u"Anywhere", Qt::CaseInsensitive) || DbmsIs(ADBMS, "ACCESS"))
        return afterSelect(QStringLiteral("TOP"), true);
    if (DbmsIs(ADBMS, "Informix") || DbmsIs(ADBMS, "IDS"))
        return afterSelect(QStringLiteral("FIRST"), false);
    // For any other database the text comes back without a limit, so a caller cannot rely on
    // getting no more than ARows rows.
    return ASQL;
}
