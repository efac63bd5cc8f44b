#include "dac/DacTransaction.h"

DacTransaction::DacTransaction(DacConnection& AConnection, bool AWanted, AtEnd AAtEnd, Kind AKind)
    : FConnection(AConnection), FAtEnd(AAtEnd), FKind(AKind)
{
    if (!AWanted || FConnection.InTransaction())
        return;
    if (FKind == Kind::Shared) {
        if (FConnection.InSharedTransaction())
            return;
        FConnection.BeginSharedTransaction();
    } else
        FConnection.StartTransaction();
    FOwn = true;
}

DacTransaction::~DacTransaction()
{
    if (!FOwn)
        return;
    try {
        if (FAtEnd == AtEnd::Commit)
            Commit();
        else
            Rollback();
    } catch (...) {
        // The error that ended the scope is the one to report; nothing of the transaction stays held.
    }
}

void DacTransaction::Commit()
{
    if (!FOwn)
        return;
    FOwn = false;
    if (FKind == Kind::Shared) {
        FConnection.CommitSharedTransaction();
        return;
    }
    // Ended meanwhile by whoever else the writers let end it: nothing is left to commit.
    if (!FConnection.InTransaction())
        return;
    try {
        FConnection.Commit();
    } catch (...) {
        if (FConnection.InTransaction())
            try {
                FConnection.Rollback();
            } catch (...) {
                // The commit's error is the one to report.
            }
        throw;
    }
}

void DacTransaction::Rollback()
{
    if (!FOwn)
        return;
    FOwn = false;
    if (FKind == Kind::Shared)
        FConnection.RollbackSharedTransaction();
    else if (FConnection.InTransaction())
        FConnection.Rollback();
}
