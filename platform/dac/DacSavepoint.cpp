#include "dac/DacSavepoint.h"

#include "dac/DacSQLiteFunction.h"

#include <QAtomicInteger>
#include <QSqlQuery>

namespace {

QAtomicInteger<quint64> NextSavepoint;

QString NameFor(const QString& APurpose)
{
    return APurpose + QStringLiteral("_%1").arg(++NextSavepoint);
}

} // namespace

DacSavepoint::DacSavepoint(DacConnection& AConnection, const QString& APurpose)
    : FConnection(&AConnection), FName(NameFor(APurpose))
{
    AConnection.CheckTransactionKept();
    FBegan = !AConnection.DatabaseInTransaction();
    Exec(QStringLiteral("SAVEPOINT ") + FName);
    FOpen = true;
}

DacSavepoint::DacSavepoint(sqlite3* ADb, const QString& APurpose) : FDb(ADb), FName(NameFor(APurpose))
{
    FBegan = !DacSQLiteInTransaction(ADb);
    Exec(QStringLiteral("SAVEPOINT ") + FName);
    FOpen = true;
}

DacSavepoint::~DacSavepoint()
{
    if (FOpen)
        TakeBack();
}

bool DacSavepoint::InTransaction() const
{
    return FConnection ? FConnection->DatabaseInTransaction() : DacSQLiteInTransaction(FDb);
}

void DacSavepoint::TakeBack() noexcept
{
    FOpen = false;
    // Where the database ended the whole transaction (an error that rolls it back), the savepoint is gone with it.
    if (!InTransaction())
        return;
    try {
        Exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + FName);
        Exec(QStringLiteral("RELEASE SAVEPOINT ") + FName);
    } catch (const DacError&) {
        // Where the savepoint began the transaction, the release of nothing is a commit that can fail as well.
    }
    if (FBegan && InTransaction())
        try {
            Exec(QStringLiteral("ROLLBACK"));
        } catch (const DacError&) {
            // The error being raised is the one to report.
        }
}

void DacSavepoint::Release()
{
    if (!FOpen)
        return;
    // Gone with the transaction that is lost: its reason says what became of the rows since the savepoint, which
    // the savepoint's name would not.
    if (FConnection && FConnection->TransactionLost()) {
        FOpen = false;
        FConnection->CheckTransactionKept();
    }
    try {
        Exec(QStringLiteral("RELEASE SAVEPOINT ") + FName);
    } catch (const DacError&) {
        TakeBack();
        throw;
    }
    FOpen = false;
}

void DacSavepoint::Exec(const QString& AStatement)
{
    if (!FConnection) {
        DacSQLiteExec(FDb, AStatement);
        return;
    }
    FConnection->Trace(AStatement);
    QSqlQuery q(FConnection->Database());
    if (!q.exec(AStatement)) {
        const QString msg = DacErrorText(q.lastError());
        FConnection->Trace(QStringLiteral("Error: ") + msg);
        FConnection->NoteError(msg);
        throw DacError(msg);
    }
}
