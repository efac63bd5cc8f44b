/*
 * Ends a transaction by commit, falling back to a rollback only while the connection still reports
 * one open after the commit has thrown.
 */
#include "connections/kwADxTransaction.h"

#include "connections/kwADx.h"

void ADxCommitTransOrRollBack(TADxConnectionKW& AConnection)
{
    if (!AConnection.InTransaction())
        return;
    try {
        AConnection.CommitTrans();
    } catch (...) {
        try {
            if (AConnection.InTransaction())
                AConnection.RollbackTrans();
        } catch (...) {
            // The commit's error is the one to report.
        }
        throw;
    }
}
