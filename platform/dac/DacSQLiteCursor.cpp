/*
 * Runs SQLite statements, text functions and read-only attachments directly on the sqlite3 handle
 * inside a DacConnection. A cursor is prepared in its constructor, then bound, stepped with Next,
 * read through the column methods and reset before it is bound again. Cursors and functions made
 * on a DacConnection remember its generation, which tells them later whether the handle they were
 * made on is still the open one. DacSQLiteAttachReadOnly uses such cursors for its own statements
 * and checks afterwards what SQLite really attached.
 */
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QUrl>

#include <sqlite3.h>

sqlite3* DacSQLiteCursor::Handle(DacConnection& AConnection)
{
    if (!AConnection.Connected() || AConnection.Definition().QtDriver != u"QSQLITE")
        return nullptr;
    const QVariant h = AConnection.Database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant holds the pointer itself, so constData gives the address of a sqlite3*, which
    // is read once to get the handle.
    return *static_cast<sqlite3* const*>(h.constData());
}

namespace {

// Lets the transaction check run before the handle is taken. The delegating constructor needs it
// here, because its own body starts only after the statement has been prepared.
sqlite3* HandleToRun(DacConnection& AConnection)
{
    AConnection.CheckTransactionKept();
    return DacSQLiteCursor::Handle(AConnection);
}

} // namespace

DacSQLiteCursor::DacSQLiteCursor(DacConnection& AConnection, const QString& ASQL)
    : DacSQLiteCursor(HandleToRun(AConnection), ASQL)
{
    // Set only on this path: a cursor made on a bare handle keeps a null FConnection, and
    // CheckConnection then has nothing to compare.
    FConnection = &AConnection;
    FGeneration = AConnection.Generation();
    AConnection.Trace(QStringLiteral("Prepare cursor: ") + ASQL);
}

void DacSQLiteCursor::CheckConnection() const
{
    // A connection closed and opened again may look connected, but its generation differs, and the
    // statement belongs to the earlier handle.
    if (FConnection && FConnection->Generation() != FGeneration)
        throw DacError(QStringLiteral("The connection %1 was closed since the statement was prepared: ")
                           .arg(FConnection->Definition().Name) +
                       FSQL);
    if (FConnection)
        FConnection->CheckTransactionKept();
}

DacSQLiteCursor::~DacSQLiteCursor()
{
    sqlite3_finalize(FStmt);
}

void DacSQLiteCursor::BindNull(int AIndex)
{
    sqlite3_bind_null(FStmt, AIndex);
}

// SQLite takes new values only while the statement is not running, so a cursor that was stepped
// needs Reset before the next bind, even after Next returned false.
void DacSQLiteCursor::BindInt64(int AIndex, qint64 AValue)
{
    sqlite3_bind_int64(FStmt, AIndex, AValue);
}

void DacSQLiteCursor::BindText(int AIndex, const QString& AText)
{
    // A null QString becomes SQL NULL, while an empty one is bound as an empty text; Str makes the
    // same distinction when reading.
    if (AText.isNull()) {
        sqlite3_bind_null(FStmt, AIndex);
        return;
    }
    const QByteArray t = AText.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because t ends with
    // this call.
    sqlite3_bind_text(FStmt, AIndex, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

void DacSQLiteCursor::BindUtf8(int AIndex, QByteArrayView AText)
{
    // A view of nothing is still an empty text, not null.
    sqlite3_bind_text(FStmt, AIndex, AText.data() ? AText.data() : "", static_cast<int>(AText.size()),
                      SQLITE_TRANSIENT);
}

void DacSQLiteCursor::BindUtf8InPlace(int AIndex, QByteArrayView AText)
{
    sqlite3_bind_text(FStmt, AIndex, AText.data() ? AText.data() : "", static_cast<int>(AText.size()), SQLITE_STATIC);
}

void DacSQLiteCursor::BindBlob(int AIndex, QByteArrayView ABytes)
{
    // The "" stands in for a null pointer, which SQLite would bind as NULL. Blob gives a null view
    // for an empty blob too, so copying it through here keeps it an empty blob; a real null has to
    // go through BindNull.
    sqlite3_bind_blob(FStmt, AIndex, ABytes.data() ? ABytes.data() : "", static_cast<int>(ABytes.size()),
                      SQLITE_TRANSIENT);
}

bool DacSQLiteCursor::Next()
{
    CheckConnection();
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Message and code are taken before the reset, while the handle still describes this failure.
    const QString msg = DacSQLiteErrorText(FDb, rc);
    const int code = sqlite3_extended_errcode(FDb);
    // The low byte is the primary code, the rest the detail. A broken UNIQUE gives 2067, and 2067
    // & 0xff = 19 is SQLITE_CONSTRAINT, so the row counts as refused; a trigger's RAISE gives
    // 1811, also 19 in the low byte, and is excluded by the second test.
    FRefused = (code & 0xff) == SQLITE_CONSTRAINT && code != SQLITE_CONSTRAINT_TRIGGER;
    sqlite3_reset(FStmt);
    if (FConnection)
        FConnection->NoteError(msg);
    throw DacError(msg, DacSQLiteRefusesRow(code));
}

void DacSQLiteCursor::Reset()
{
    sqlite3_reset(FStmt);
}

int DacSQLiteCursor::ColumnCount() const
{
    return sqlite3_column_count(FStmt);
}

bool DacSQLiteCursor::IsNull(int AColumn) const
{
    return sqlite3_column_type(FStmt, AColumn) == SQLITE_NULL;
}

bool DacSQLiteCursor::IsBlob(int AColumn) const
{
    return sqlite3_column_type(FStmt, AColumn) == SQLITE_BLOB;
}

qint64 DacSQLiteCursor::Int64(int AColumn) const
{
    return sqlite3_column_int64(FStmt, AColumn);
}

QByteArrayView DacSQLiteCursor::Utf8(int AColumn) const
{
    // The text is asked for before its length: the call may convert the value, and the byte count
    // then belongs to the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AColumn));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(FStmt, AColumn));
}

QByteArrayView DacSQLiteCursor::Blob(int AColumn) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStmt, AColumn));
    if (!bytes)
        return {};
    return QByteArrayView(bytes, sqlite3_column_bytes(FStmt, AColumn));
}

QString DacSQLiteCursor::Str(int AColumn) const
{
    // The null test comes first because the storage class is no longer defined once Utf8 has
    // converted the value.
    if (IsNull(AColumn))
        return {};
    const QByteArrayView t = Utf8(AColumn);
    // An empty text stays distinct from null.
    return t.isEmpty() ? QStringLiteral("") : QString::fromUtf8(t);
}

int DacSQLiteCursor::StorageClass(int AColumn) const
{
    return sqlite3_column_type(FStmt, AColumn);
}

double DacSQLiteCursor::Double(int AColumn) const
{
    return sqlite3_column_double(FStmt, AColumn);
}

QString DacSQLiteCursor::ColumnName(int AColumn) const
{
    return QString::fromUtf8(sqlite3_column_name(FStmt, AColumn));
}

QString DacSQLiteCursor::DeclaredType(int AColumn) const
{
    const char* decl = sqlite3_column_decltype(FStmt, AColumn);
    return decl ? QString::fromUtf8(decl) : QString();
}

namespace {

// SQLite calls this once for each evaluation of the function. A null argument arrives as 0. The
// answer is handed over without a copy, so the view's bytes must outlast the callback.
void CallTextFunction(sqlite3_context* AContext, int AArgs, sqlite3_value** AValues)
{
    const auto* f = static_cast<const DacSQLiteTextFunction::TState*>(sqlite3_user_data(AContext));
    if (!f->Function) {
        sqlite3_result_error(AContext, "the function's owner has ended", -1);
        return;
    }
    const QByteArrayView text = f->Function(AArgs > 0 ? sqlite3_value_int64(AValues[0]) : 0);
    if (!text.data())
        sqlite3_result_null(AContext);
    else
        sqlite3_result_text(AContext, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void DestroyTextFunction(void* AState) { delete static_cast<DacSQLiteTextFunction::TState*>(AState); }

} // namespace

DacSQLiteTextFunction::DacSQLiteTextFunction(DacConnection& AConnection, const QString& AName, TFunction AFunction)
    : FDb(DacSQLiteCursor::Handle(AConnection)), FName(AName.toUtf8()), FConnection(&AConnection),
      FGeneration(AConnection.Generation())
{
    if (!FDb)
        throw DacError(QStringLiteral("No open SQLite connection for the function ") + AName);
    // The state belongs to the connection: SQLite deletes it when the function is replaced or removed, or
    // when this registration fails.
    auto* state = new TState{std::move(AFunction)};
    const int rc = sqlite3_create_function_v2(FDb, FName.constData(), 1, SQLITE_UTF8, state, CallTextFunction, nullptr,
                                              nullptr, DestroyTextFunction);
    if (rc != SQLITE_OK)
        throw DacError(DacSQLiteErrorText(FDb, rc));
    // Kept only to empty the function later; the memory stays SQLite's to free.
    FState = state;
}

DacSQLiteTextFunction::~DacSQLiteTextFunction()
{
    // Closing the connection ended the function with its state.
    if (FConnection->Generation() != FGeneration)
        return;
    // SQLite refuses the removal while another statement of the connection runs; the function then stays
    // registered, so it must no longer reach the caller's data, which ends with this object.
    FState->Function = nullptr;
    // Null callbacks remove the function with the same name, argument count and encoding. This
    // frees the state, so emptying it has to come first.
    sqlite3_create_function_v2(FDb, FName.constData(), 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void DacSQLiteAttachReadOnly(DacConnection& AConnection, const QString& AFile, const QString& AAlias)
{
    sqlite3* db = DacSQLiteCursor::Handle(AConnection);
    if (!db)
        throw DacError(
            QStringLiteral("The connection %1 is no open SQLite connection").arg(AConnection.Definition().Name));
    // A URI names the file with the mode; every character of the path a URI would read otherwise is escaped.
    const QString path = QFileInfo(AFile).absoluteFilePath();
    const QString uri = QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
                        QStringLiteral("?mode=ro");
    // Doubled quotes are for the SQL text only; the sqlite3_db_ calls below take the alias as it
    // is.
    const QString alias = QString(AAlias).replace(u'"', QStringLiteral("\"\""));
    {
        // ATTACH yields no row, so a single Next runs it to its end. The scope finalizes the
        // statement before the check and a possible DETACH.
        DacSQLiteCursor attach(AConnection, QStringLiteral("ATTACH DATABASE ?1 AS \"") + alias + u'"');
        attach.BindText(1, uri);
        attach.Next();
    }
    // Where the library takes a URI for a plain name, something else was attached: it goes again.
    const QByteArray name = AAlias.toUtf8();
    const char* attached = sqlite3_db_filename(db, name.constData());
    // The answer 1 means read-only, 0 writable and -1 an unknown schema. Canonical paths make a
    // file reached through a symbolic link compare equal to its target.
    if (sqlite3_db_readonly(db, name.constData()) != 1 || !attached ||
        QFileInfo(QString::fromUtf8(attached)).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        DacSQLiteCursor detach(AConnection, QStringLiteral("DETACH DATABASE \"") + alias + u'"');
        detach.Next();
        throw DacError(QStringLiteral("The database file %1 cannot be attached read-only").arg(path));
    }
}

// Only the first statement in ASQL is compiled. A constructor that throws gets no destructor call,
// so the failure branch finalizes by itself.
DacSQLiteCursor::DacSQLiteCursor(sqlite3* ADb, const QString& ASQL) : FDb(ADb), FSQL(ASQL)
{
    if (!FDb)
        throw DacError(QStringLiteral("No open SQLite connection for: ") + ASQL);
    const QByteArray sql = ASQL.toUtf8();
    const int rc = sqlite3_prepare_v2(FDb, sql.constData(), static_cast<int>(sql.size()), &FStmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = DacSQLiteErrorText(FDb, rc);
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw DacError(msg);
    }
}
