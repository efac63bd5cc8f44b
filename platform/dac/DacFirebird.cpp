/*
 * Reads a Firebird catalog by SQL through Qt and calls the client library directly to create
 * databases, cancel running work and reserve tables. The catalog functions query the RDB$ system
 * tables through Run and build their results row by row, with TypeName turning type codes into DDL
 * text. The direct calls share one library object, loaded on first use, and resolve its functions
 * by name. Cancelling and reserving work on the attachment handle of Qt's driver, so the
 * connection must be open before either object is made. Failures surface as DacError, except in
 * cancelling and rolling back, which ignore the outcome.
 */
#include "dac/DacFirebird.h"

#include "dac/DacConnection.h"

#include <QLibrary>
#include <QMetaType>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#include <cstdint>
#include <map>

namespace dacfb {

namespace {

// Binds AArgs by position, so their order must follow the question marks in ASQL. The returned
// query stands before its first row; callers step it with next().
QSqlQuery Run(const QSqlDatabase& ADb, const QString& ASQL, const QVariantList& AArgs)
{
    QSqlQuery q(ADb);
    // Set before the query runs: Qt then need not cache rows already passed, and callers may only
    // move forward.
    q.setForwardOnly(true);
    if (!q.prepare(ASQL))
        throw DacError(DacErrorText(q.lastError()));
    for (const QVariant& a : AArgs)
        q.addBindValue(a);
    if (!q.exec())
        throw DacError(DacErrorText(q.lastError()));
    return q;
}

// The declared type of a column from the system tables' type codes.
QString TypeName(int AType, int ASubType, int ALength, int APrecision, int AScale)
{
    // Comes before the switch because NUMERIC and DECIMAL are stored as scaled integers under the
    // plain integer codes. Type 8 with precision 9 and scale -2 gives NUMERIC(9,2), not INTEGER.
    if ((AType == 7 || AType == 8 || AType == 16) && (ASubType == 1 || ASubType == 2 || AScale < 0))
        return QStringLiteral("NUMERIC(%1,%2)").arg(APrecision).arg(-AScale);
    switch (AType) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 14: return QStringLiteral("CHAR(%1)").arg(ALength);
    case 37: return QStringLiteral("VARCHAR(%1)").arg(ALength);
    case 23: return QStringLiteral("BOOLEAN");
    case 261: return ASubType == 1 ? QStringLiteral("CLOB") : QStringLiteral("BLOB");
    default: return QStringLiteral("UNKNOWN");
    }
}

// The few entry points of the client library that creating a database and cancelling a wait need.
using Status = std::intptr_t;
using Handle = unsigned int;
using ExecuteImmediate = Status (*)(Status*, Handle*, Handle*, unsigned short, const char*, unsigned short, const void*);
using Detach = Status (*)(Status*, Handle*);
using Interpret = int (*)(char*, unsigned int, const Status**);
using CancelOperation = Status (*)(Status*, Handle*, unsigned short);
constexpr unsigned short CancelRaise = 3; // fb_cancel_raise
// Handed to the client library as it is, so the order and types of the fields must stay those of
// its own structure. It only borrows both pointers.
struct TransactionBlock // ISC_TEB
{
    Handle* Database;
    long Length;
    const char* Parameters;
};
using StartMultiple = Status (*)(Status*, Handle*, short, TransactionBlock*);
using EndTransaction = Status (*)(Status*, Handle*);
// The transaction parameters of a reservation (ibase.h's isc_tpb_*).
constexpr char TpbVersion3 = 3, TpbShared = 3, TpbWait = 6, TpbWrite = 9, TpbLockWrite = 11, TpbReadCommitted = 15,
               TpbRecVersion = 17, TpbLockTimeout = 21;


// A failed load throws, and the next call tries again. Function pointers resolved from the library
// stay usable because nothing here unloads it.
QLibrary& ClientLibrary()
{
    static QLibrary library(QStringLiteral("fbclient"), 2);
    if (!library.isLoaded() && !library.load())
        throw DacError(QStringLiteral("The Firebird client library cannot be loaded: ") + library.errorString());
    return library;
}

// The server's message of a failed call, from its status vector.
QString StatusText(const Status* AStatus, const QString& AFallback)
{
    const auto interpret = reinterpret_cast<Interpret>(ClientLibrary().resolve("fb_interpret"));
    QString message;
    const Status* vector = AStatus;
    char buffer[512];
    // Each call writes one message and moves the vector on to the next; 0 means none is left.
    // Without the function the loop is skipped and the fallback text is used.
    while (interpret && interpret(buffer, sizeof buffer, &vector) > 0)
        message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromLocal8Bit(buffer);
    return message.isEmpty() ? AFallback : message;
}

// A status vector opens with 1 followed by the error code, and a code of 0 there means success.
bool Failed(const Status* AStatus)
{
    return AStatus[0] == 1 && AStatus[1] != 0;
}

// Gives 0 when there is no driver or no valid handle, which callers take as no attachment. The
// size check guards the cast, since other drivers hand out handles of other types.
Handle AttachmentOf(const QSqlDatabase& ADb)
{
    const QVariant h = ADb.driver() ? ADb.driver()->handle() : QVariant();
    return h.isValid() && h.metaType().sizeOf() == int(sizeof(Handle)) ? *static_cast<const Handle*>(h.constData()) : 0;
}

} // namespace

QStringList ObjectNames(const QSqlDatabase& ADb, bool AViews, const QString& AName)
{
    // RDB$VIEW_BLR is filled for views only, so IS NULL selects tables and IS NOT NULL views. TRIM
    // removes the blanks that pad names in the system tables.
    QString sql = QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS %1NULL")
                      .arg(AViews ? QStringLiteral("NOT ") : QString());
    QVariantList args;
    if (!AName.isEmpty()) {
        // The CAST gives the parameter a type, which the server cannot infer from UPPER(?) alone.
        sql += QStringLiteral(" AND UPPER(TRIM(RDB$RELATION_NAME)) = UPPER(CAST(? AS VARCHAR(252)))");
        args << AName;
    }
    QSqlQuery q = Run(ADb, sql + QStringLiteral(" ORDER BY 1"), args);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// An unknown table gives an empty list, not an error.
QList<CatalogColumn> Columns(const QSqlDatabase& ADb, const QString& ATable)
{
    // RDB$FIELDS holds the domain behind each column, where type and length live. Character length
    // is preferred to byte length, so a UTF-8 VARCHAR(30) reports 30 and not 120. A NOT NULL may
    // stand on the column or on its domain, hence both flags.
    QSqlQuery q = Run(ADb,
                      QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, "
                                     "F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                                     "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
                                     "COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
                                     "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                                     "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                     "WHERE UPPER(TRIM(RF.RDB$RELATION_NAME)) = UPPER(CAST(? AS VARCHAR(252))) "
                                     "ORDER BY RF.RDB$FIELD_POSITION"),
                      {ATable});
    QList<CatalogColumn> out;
    // The server counts positions from 0, the result from 1.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() + 1,
                    TypeName(q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(),
                             q.value(7).toInt()),
                    q.value(8).toInt() == 0});
    return out;
}

QList<CatalogIndexColumn> IndexColumns(const QSqlDatabase& ADb, const QString& ATable, const QString& AIndex)
{
    // Yields one row for each index segment, so an index over two columns gives two rows. The
    // inner join leaves out indexes without segments, such as those on an expression.
    QString sql = QStringLiteral(
        "SELECT TRIM(I.RDB$RELATION_NAME), TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME), S.RDB$FIELD_POSITION, "
        "COALESCE(I.RDB$INDEX_TYPE, 0), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
        "(SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') "
        "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE UPPER(TRIM(I.RDB$RELATION_NAME)) = UPPER(CAST(? AS VARCHAR(252))) AND COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0");
    QVariantList args{ATable};
    if (!AIndex.isEmpty()) {
        sql += QStringLiteral(" AND UPPER(TRIM(I.RDB$INDEX_NAME)) = UPPER(CAST(? AS VARCHAR(252)))");
        args << AIndex;
    }
    // Sorted by index name, then by segment position, so the columns of an index stay together in
    // key order.
    QSqlQuery q = Run(ADb, sql + QStringLiteral(" ORDER BY 2, 4"), args);
    QList<CatalogIndexColumn> out;
    // The primary key test comes first because such an index is unique as well: it gives 2,
    // another unique index 1, the rest 0.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() + 1,
                    q.value(4).toInt() == 1, q.value(6).toInt() > 0 ? 2 : q.value(5).toInt() != 0 ? 1 : 0});
    return out;
}

// Looks only at the first word after leading white space, in any case. The word boundary keeps a
// longer word such as SETTINGS from counting as SET.
bool IsDefinitionStatement(const QString& ASQL)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|COMMENT|GRANT|REVOKE|DECLARE|SET)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return head.match(ASQL).hasMatch();
}

// A field of a type not listed here stays dtUnknown, with size, precision and scale 0.
DacDeclaredType FromField(const QSqlField& AField)
{
    DacDeclaredType t;
    switch (AField.metaType().id()) {
    case QMetaType::QString:
        t.Type = DacDataType::dtAnsiString;
        // A length that is unknown or not positive becomes 0, the mark for a size not given.
        t.Size = AField.length() > 0 ? int(AField.length()) : 0;
        // CHAR (452, 453 when nullable): a literal or a CASE of literals, padded with blanks by the driver.
        t.FixedLength = (AField.typeID() & ~1) == 452;
        break;
    case QMetaType::Short: t.Type = DacDataType::dtInt16; break;
    case QMetaType::Int: t.Type = DacDataType::dtInt32; break;
    case QMetaType::LongLong: t.Type = DacDataType::dtInt64; break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (AField.precision() < 0) {
            // A scaled integer (NUMERIC, DECIMAL): the driver gives the scale as a negative precision.
            t.Type = DacDataType::dtBCD;
            // The field's precision carries the scale here, so the number of digits is set to a
            // fixed 18. A precision of -2 gives Precision 18 and Scale 2.
            t.Precision = 18;
            t.Scale = int(-AField.precision());
        } else {
            t.Type = DacDataType::dtDouble;
        }
        break;
    case QMetaType::Bool: t.Type = DacDataType::dtBoolean; break;
    case QMetaType::QDate: t.Type = DacDataType::dtDate; break;
    case QMetaType::QTime: t.Type = DacDataType::dtTime; break;
    case QMetaType::QDateTime: t.Type = DacDataType::dtDateTime; break;
    case QMetaType::QByteArray: t.Type = DacDataType::dtBlob; break;
    default: break;
    }
    return t;
}

void CreateDatabase(const QString& ADatabase, const QString& AUser, const QString& APassword)
{
    QLibrary& library = ClientLibrary();
    const auto execute = reinterpret_cast<ExecuteImmediate>(library.resolve("isc_dsql_execute_immediate"));
    const auto detach = reinterpret_cast<Detach>(library.resolve("isc_detach_database"));
    const auto interpret = reinterpret_cast<Interpret>(library.resolve("fb_interpret"));
    // Checked before anything runs, so that no database is created that could not be detached
    // afterwards.
    if (!execute || !detach || !interpret)
        throw DacError(QStringLiteral("The Firebird client library lacks the calls that create a database"));
    // Names and the login go into the statement as string literals: doubled quotes keep them literal.
    auto literal = [](const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; };
    // The three-argument arg() replaces all markers in one pass, so a %2 inside a path or password
    // stays as typed.
    const QByteArray sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 16384 "
                                          "DEFAULT CHARACTER SET UTF8")
                               .arg(literal(ADatabase), literal(AUser), literal(APassword))
                               .toUtf8();
    Status status[20] = {};
    Handle db = 0;
    Handle tr = 0;
    // Both handles start at 0, as no attachment or transaction exists yet; the statement itself
    // opens the attachment and stores it in db.
    if (execute(status, &db, &tr, static_cast<unsigned short>(sql.size()), sql.constData(), 3, nullptr) != 0
        || (status[0] == 1 && status[1] != 0)) {
        QString message;
        const Status* vector = status;
        char buffer[512];
        while (interpret(buffer, sizeof buffer, &vector) > 0)
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromLocal8Bit(buffer);
        throw DacError(message.isEmpty() ? QStringLiteral("The database %1 cannot be created").arg(ADatabase) : message);
    }
    // Creation leaves the caller attached. The attachment is given up here, and later work opens a
    // connection of its own.
    detach(status, &db);
}

// Takes the handle and the function up front, so that Cancel never touches the QSqlDatabase, which
// Qt ties to the thread that made it. Without an attachment the library is not even loaded.
AttachmentCanceller::AttachmentCanceller(const QSqlDatabase& ADb) : FHandle(AttachmentOf(ADb))
{
    if (FHandle != 0)
        FCancel = ClientLibrary().resolve("fb_cancel_operation");
}

void AttachmentCanceller::Cancel() const
{
    // Without an attachment or the library function, Cancel does nothing.
    if (!FCancel)
        return;
    Status status[20] = {};
    // The call wants a pointer to a handle it may change; a copy keeps the member untouched in
    // this const method.
    Handle handle = FHandle;
    // Nothing running, or an attachment already gone: the library answers with an error, which changes nothing.
    reinterpret_cast<CancelOperation>(FCancel)(status, &handle, CancelRaise);
}

TableReservation::TableReservation(const QSqlDatabase& ADb, const QStringList& ATables, int ATimeoutSeconds)
{
    Handle attachment = AttachmentOf(ADb);
    if (attachment == 0)
        throw DacError(QStringLiteral("The Firebird connection has no attachment to reserve tables on"));
    const auto start = reinterpret_cast<StartMultiple>(ClientLibrary().resolve("isc_start_multiple"));
    if (!start)
        throw DacError(QStringLiteral("The Firebird client library lacks the call that starts a transaction"));
    // A read-committed writer that waits for a conflicting reservation no longer than the timeout, the server's own
    // bound of a lock wait, which holds for a table's reservation as for a row.
    const char head[] = {TpbVersion3, TpbWrite, TpbReadCommitted, TpbRecVersion, TpbWait, TpbLockTimeout, 4};
    // Built with an explicit length, because the bytes appended below can be zero and must not end
    // the block. The closing 4 in head is the byte count of the timeout that follows.
    QByteArray tpb(head, sizeof head);
    // The timeout goes in as four bytes, lowest first: 300 seconds is 0x12C and becomes 2C 01 00
    // 00.
    const qint32 seconds = qMax(1, ATimeoutSeconds);
    for (int i = 0; i < 4; ++i)
        tpb += char((seconds >> (8 * i)) & 0xFF);
    for (const QString& table : ATables) {
        // Names not quoted in DDL are stored in upper case, so the reservation uses that form. The
        // length byte below counts UTF-8 bytes, not characters.
        const QByteArray name = table.toUpper().toUtf8();
        tpb += TpbLockWrite;
        tpb += char(name.size());
        tpb += name;
        tpb += TpbShared;
    }
    // Points into attachment and tpb, so both must outlive the call below and tpb must not change
    // after this line.
    TransactionBlock block{&attachment, long(tpb.size()), tpb.constData()};
    Status status[20] = {};
    if (start(status, &FTransaction, 1, &block) != 0 || Failed(status)) {
        // Zero marks that no transaction is held, the state the destructor tests for.
        FTransaction = 0;
        throw DacError(StatusText(status, QStringLiteral("The tables %1 cannot be reserved").arg(ATables.join(u','))));
    }
}

// Rolling back releases the table reservations. It needs the attachment, so the object should end
// before its connection is closed.
TableReservation::~TableReservation()
{
    if (FTransaction == 0)
        return;
    // It wrote nothing: ended either way, it leaves nothing behind; an attachment already gone ended it itself.
    if (const auto rollback = reinterpret_cast<EndTransaction>(ClientLibrary().resolve("isc_rollback_transaction"))) {
        // The status is only there for the call to fill; a destructor has no caller to report a
        // failure to.
        Status status[20] = {};
        rollback(status, &FTransaction);
    }
}

} // namespace dacfb
