#include "dac/DacSavepoint.h"

#include <QAtomicInteger>
#include <QSqlQuery>

namespace {

QAtomicInteger<quint64> NextSavepoint;

} // namespace

DacSavepoint::DacSavepoint(DacConnection& AConnection)
    : FConnection(AConnection), FName(QStringLiteral("TALVEX_SAVEPOINT_%1").arg(++NextSavepoint))
{
    AConnection.CheckTransactionKept();
    Exec(QStringLiteral("SAVEPOINT ") + FName);
    FOpen = true;
}

DacSavepoint::~DacSavepoint()
{
    if (!FOpen || !FConnection.DatabaseInTransaction())
        return;
    // Where the database ended the whole transaction (an error that rolls it back), the savepoint is gone with it.
    try {
        Exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + FName);
        Exec(QStringLiteral("RELEASE SAVEPOINT ") + FName);
    } catch (const DacError&) {
    }
}

void DacSavepoint::Release()
{
    if (!FOpen)
        return;
    // Gone with the transaction that is lost: its reason says what became of the rows since the savepoint, which
    // the savepoint's name would not.
    if (FConnection.TransactionLost()) {
        FOpen = false;
        FConnection.CheckTransactionKept();
    }
    Exec(QStringLiteral("RELEASE SAVEPOINT ") + FName);
    FOpen = false;
}

void DacSavepoint::Exec(const QString& AStatement)
{
    FConnection.Trace(AStatement);
    QSqlQuery q(FConnection.Database());
    if (!q.exec(AStatement)) {
        const QString msg = DacErrorText(q.lastError());
        FConnection.Trace(QStringLiteral("Error: ") + msg);
        FConnection.NoteError(msg);
        throw DacError(msg);
    }
}
