/*
 * A scope object that begins a transaction if one is wanted and none is running, and commits or
 * rolls it back in its destructor unless that was done explicitly. An object that began nothing
 * stays in None, where Commit, Rollback and the destructor do nothing. The number noted at the
 * start ties the object to its own transaction on the shared connection.
 */
#include "dac/DacTransaction.h"

#include <exception>

// FUnwinding holds the count of exceptions in flight at construction: an object built during
// unwinding with a count of 1 still lets its own error out while the count is 1.
DacTransaction::DacTransaction(DacConnection& AConnection, bool AWanted, AtEnd AAtEnd, Kind AKind)
    : FConnection(AConnection), FAtEnd(AAtEnd), FKind(AKind), FUnwinding(std::uncaught_exceptions())
{
    if (!AWanted || FConnection.InTransaction())
        return;
    if (FKind == Kind::Shared) {
        if (FConnection.InSharedTransaction())
            return;
        FConnection.BeginSharedTransaction();
        FNumber = FConnection.SharedTransactionNumber();
    } else {
        FConnection.StartTransaction();
        FNumber = FConnection.OwnTransactionNumber();
    }
    FState = TState::Owned;
}

DacTransaction::~DacTransaction() noexcept(false)
{
    if (FState != TState::Owned)
        return;
    try {
        if (FAtEnd == AtEnd::Commit)
            Commit();
        else
            Rollback();
    } catch (...) {
        // While an exception unwinds the scope, that one is the one to report; nothing of the transaction stays
        // held either way.
        if (std::uncaught_exceptions() <= FUnwinding)
            throw;
    }
}

// The number is compared as well, because the flag alone would also be true for a transaction
// begun later by someone else.
bool DacTransaction::Held() const
{
    if (FKind == Kind::Shared)
        return FConnection.InSharedTransaction() && FConnection.SharedTransactionNumber() == FNumber;
    return FConnection.InTransaction() && FConnection.OwnTransactionNumber() == FNumber;
}

void DacTransaction::RaiseEnded() const
{
    throw DacError(FEndReason);
}

void DacTransaction::Commit()
{
    if (FState == TState::None || FState == TState::Committed)
        return;
    // A repeated Commit after a failure or a rollback raises the stored reason instead of passing
    // for a success.
    if (FState == TState::Ended)
        RaiseEnded();
    // Set before anything can throw, so the destructor does not try to end the transaction a
    // second time.
    FState = TState::Ended;
    if (!Held()) {
        FEndReason = QStringLiteral("The transaction of the connection %1 was ended by another writer before "
                                    "its commit")
                         .arg(FConnection.Definition().Name);
        RaiseEnded();
    }
    try {
        if (FKind == Kind::Shared)
            FConnection.CommitSharedTransaction();
        else {
            try {
                FConnection.Commit();
            } catch (...) {
                // A failed commit can leave the transaction open, and with the state already Ended
                // the destructor would not roll it back.
                if (Held())
                    try {
                        FConnection.Rollback();
                    } catch (...) {
                        // The commit's error is the one to report.
                    }
                throw;
            }
        }
    } catch (const DacError& e) {
        FEndReason = e.Message();
        throw;
    }
    FState = TState::Committed;
}

void DacTransaction::Rollback()
{
    if (FState != TState::Owned)
        return;
    FState = TState::Ended;
    // Kept for a later Commit, which raises this text.
    FEndReason = QStringLiteral("The transaction of the connection %1 was taken back before its commit")
                     .arg(FConnection.Definition().Name);
    if (!Held()) {
        FEndReason = QStringLiteral("The transaction of the connection %1 was ended by another writer before it "
                                    "was taken back")
                         .arg(FConnection.Definition().Name);
        RaiseEnded();
    }
    if (FKind == Kind::Shared)
        FConnection.RollbackSharedTransaction();
    else
        FConnection.Rollback();
}
