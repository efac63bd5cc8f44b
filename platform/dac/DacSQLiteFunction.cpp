/*
 * Lets program code answer SQL functions and offers small helpers on a bare sqlite3 handle. A
 * DacSQLiteFunction registers a heap state with SQLite; for each call CallFunction fetches that
 * state, wraps the arguments and the result and runs the stored function. SQLite owns the state,
 * and the object keeps a pointer to it only to empty the function when it ends. The Exec helpers
 * and the registration raise DacError with the text DacSQLiteErrorText chooses.
 */
#include "dac/DacSQLiteFunction.h"

#include "dac/DacSQLiteCursor.h"

#include <sqlite3.h>

// Arguments count from 0, unlike a cursor's parameters, and the index goes straight into FValues,
// so it must stay below the argument count. The cast relies on the enum having SQLite's own type
// codes.
DacSQLiteType DacSQLiteArgs::Type(int AIndex) const
{
    return static_cast<DacSQLiteType>(sqlite3_value_type(FValues[AIndex]));
}

qint64 DacSQLiteArgs::Int64(int AIndex) const
{
    return sqlite3_value_int64(FValues[AIndex]);
}

// Keeps the low 32 bits only: 4294967297 comes out as 1. Int64 is for values that may be larger.
int DacSQLiteArgs::Int(int AIndex) const
{
    return sqlite3_value_int(FValues[AIndex]);
}

double DacSQLiteArgs::Double(int AIndex) const
{
    return sqlite3_value_double(FValues[AIndex]);
}

QByteArrayView DacSQLiteArgs::Utf8(int AIndex) const
{
    // The text first, then its length: the length of the text form (SQLite's rule for the order of the calls).
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(FValues[AIndex]));
    return text ? QByteArrayView(text, sqlite3_value_bytes(FValues[AIndex])) : QByteArrayView();
}

QByteArrayView DacSQLiteArgs::Blob(int AIndex) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(FValues[AIndex]));
    return bytes ? QByteArrayView(bytes, sqlite3_value_bytes(FValues[AIndex])) : QByteArrayView();
}

QString DacSQLiteArgs::Str(int AIndex) const
{
    if (IsNull(AIndex))
        return QString();
    const QByteArrayView text = Utf8(AIndex);
    // A value that is not null but has no text pointer becomes an empty string; a null view would
    // turn into a null QString.
    return QString::fromUtf8(text.data() ? text : QByteArrayView(""));
}

void DacSQLiteResult::SetNull()
{
    sqlite3_result_null(FContext);
}

void DacSQLiteResult::SetInt64(qint64 AValue)
{
    sqlite3_result_int64(FContext, AValue);
}

void DacSQLiteResult::SetDouble(double AValue)
{
    sqlite3_result_double(FContext, AValue);
}

// A null view gives an empty text, so a null answer needs SetNull. SQLite copies the bytes before
// this returns, and the view may therefore point at a local.
void DacSQLiteResult::SetUtf8(QByteArrayView AText)
{
    sqlite3_result_text(FContext, AText.data() ? AText.data() : "", static_cast<int>(AText.size()), SQLITE_TRANSIENT);
}

// Nothing is copied: the bytes must stay unchanged until the statement has finished with the
// result.
void DacSQLiteResult::SetUtf8InPlace(QByteArrayView AText)
{
    sqlite3_result_text(FContext, AText.data() ? AText.data() : "", static_cast<int>(AText.size()), SQLITE_STATIC);
}

void DacSQLiteResult::SetBlob(QByteArrayView ABytes)
{
    sqlite3_result_blob(FContext, ABytes.data() ? ABytes.data() : "", static_cast<int>(ABytes.size()),
                        SQLITE_TRANSIENT);
}

// Hands the argument on with its own type, without a conversion to text or number.
void DacSQLiteResult::SetArg(const DacSQLiteArgs& AArgs, int AIndex)
{
    sqlite3_result_value(FContext, AArgs.Value(AIndex));
}

void DacSQLiteResult::SetError(const QString& AMessage)
{
    const QByteArray message = AMessage.toUtf8();
    // SQLite keeps its own copy of the message, so the local bytes may end here.
    sqlite3_result_error(FContext, message.constData(), static_cast<int>(message.size()));
}

void DacSQLiteResult::SetNoMemory()
{
    sqlite3_result_error_nomem(FContext);
}

namespace {

void CallFunction(sqlite3_context* AContext, int AArgs, sqlite3_value** AValues)
{
    const auto* state = static_cast<const DacSQLiteFunction::TState*>(sqlite3_user_data(AContext));
    DacSQLiteResult result(AContext);
    if (!state->Function) {
        result.SetError(QStringLiteral("the function's owner has ended"));
        return;
    }
    // An exception must not cross SQLite's C frames: it ends the statement with its message instead.
    try {
        // A function that sets no result answers null, SQLite's default.
        state->Function(DacSQLiteArgs(AArgs, AValues), result);
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it; this way
        // SQLite reports its own out-of-memory error.
        result.SetNoMemory();
    } catch (const std::exception& e) {
        result.SetError(QString::fromUtf8(e.what()));
    }
}

void DestroyFunction(void* AState)
{
    delete static_cast<DacSQLiteFunction::TState*>(AState);
}

} // namespace

DacSQLiteFunction::DacSQLiteFunction(DacConnection& AConnection, const QString& AName, int AArgCount,
                                     TFunction AFunction, bool ADeterministic)
    : DacSQLiteFunction(DacSQLiteCursor::Handle(AConnection), AName, AArgCount, std::move(AFunction), ADeterministic)
{
    // A function made on a bare handle has no generation to compare, so its object must end before
    // that handle is closed.
    FConnection = &AConnection;
    FGeneration = AConnection.Generation();
}

DacSQLiteFunction::DacSQLiteFunction(sqlite3* ADb, const QString& AName, int AArgCount, TFunction AFunction,
                                     bool ADeterministic)
    : FDb(ADb), FName(AName.toUtf8()), FArgCount(AArgCount)
{
    if (!FDb)
        throw DacError(QStringLiteral("No open SQLite connection for the function ") + AName);
    // The state belongs to the connection: SQLite deletes it when the function is replaced or removed, or
    // when this registration fails.
    auto* state = new TState{std::move(AFunction)};
    // The deterministic flag lets SQLite reuse an answer for equal arguments, so it fits only a
    // function that depends on nothing else.
    const int flags = SQLITE_UTF8 | (ADeterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc = sqlite3_create_function_v2(FDb, FName.constData(), FArgCount, flags, state, CallFunction, nullptr,
                                              nullptr, DestroyFunction);
    if (rc != SQLITE_OK)
        throw DacError(DacSQLiteErrorText(FDb, rc));
    FState = state;
}

DacSQLiteFunction::~DacSQLiteFunction()
{
    // Closing the connection ended the function with its state.
    if (FConnection && FConnection->Generation() != FGeneration)
        return;
    // SQLite refuses the removal while another statement of the connection runs; the function then stays
    // registered, so it must no longer reach the caller's data, which ends with this object.
    FState->Function = nullptr;
    // Name, argument count and encoding pick the function to remove; the deterministic flag plays
    // no part in the match.
    sqlite3_create_function_v2(FDb, FName.constData(), FArgCount, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
}

void DacSQLiteExec(sqlite3* ADb, const QString& ASQL)
{
    if (!ADb)
        throw DacError(QStringLiteral("No open SQLite connection for: ") + ASQL);
    char* error = nullptr;
    // Runs the statements in ASQL one after another and stops at the first failure; what earlier
    // ones did is not undone here. Rows are dropped, as there is no callback.
    const int rc = sqlite3_exec(ADb, ASQL.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : DacSQLiteErrorText(ADb, rc);
        // The message was allocated by SQLite and is freed with its own function, after the copy
        // into message.
        sqlite3_free(error);
        throw DacError(message);
    }
}

void DacSQLiteExec(DacConnection& AConnection, const QString& ASQL)
{
    // The handle is asked for inside RunNoted, so the error for a connection without one is raised
    // there as well.
    AConnection.RunNoted([&] { DacSQLiteExec(DacSQLiteCursor::Handle(AConnection), ASQL); });
}

// The handle's message is the more exact one but describes its latest error, so it is used only
// when the primary codes agree: 19 from the call matches 2067 on the handle. Otherwise the general
// text for ACode is given.
QString DacSQLiteErrorText(sqlite3* ADb, int ACode)
{
    // The handle's code is the primary one unless extended codes were asked for; some calls return extended ones.
    if (ADb && (sqlite3_extended_errcode(ADb) & 0xff) == (ACode & 0xff))
        return QString::fromUtf8(sqlite3_errmsg(ADb));
    return QString::fromUtf8(sqlite3_errstr(ACode));
}

// Takes primary and extended codes alike. A trigger's RAISE counts here too, unlike in
// DacSQLiteCursor::Refused.
bool DacSQLiteRefusesRow(int ACode)
{
    const int primary = ACode & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
}

// SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK.
bool DacSQLiteInTransaction(sqlite3* ADb)
{
    return ADb && !sqlite3_get_autocommit(ADb);
}

bool DacSQLiteTriggersEnabled(sqlite3* ADb)
{
    int on = 0;
    // The value -1 asks for the setting without changing it. A null handle or a failed query reads
    // as off.
    return ADb && sqlite3_db_config(ADb, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &on) == SQLITE_OK && on != 0;
}

bool DacSQLiteColumnDeclaration(sqlite3* ADb, const QString& ATable, const QString& AColumn, QString& AType,
                                QString& ACollation)
{
    const char* type = nullptr;
    const char* collation = nullptr;
    // Looks in the main schema only, so a temporary or attached table is not found, and neither is
    // a view. AType and ACollation stay untouched then.
    if (!ADb || sqlite3_table_column_metadata(ADb, "main", ATable.toUtf8().constData(), AColumn.toUtf8().constData(),
                                              &type, &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // The pointers belong to SQLite and hold only until the next call on it, hence the copies. A
    // column declared without a type gives an empty AType.
    AType = QString::fromUtf8(type ? type : "");
    ACollation = QString::fromUtf8(collation ? collation : "");
    return true;
}
