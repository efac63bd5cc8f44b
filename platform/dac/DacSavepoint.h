#pragma once
// A savepoint of the transaction open on a connection: made when the guard is made, kept by Release, taken back
// when the guard ends unreleased (what was written after it goes; the transaction stays open). The statements are
// the standard SAVEPOINT, RELEASE SAVEPOINT and ROLLBACK TO SAVEPOINT, as SQLite and Firebird take them. Every
// guard has a name of its own, so that guards nest.
#include "dac/DacConnection.h"

#include <QString>

class DacSavepoint
{
public:
    // Raises DacError where the savepoint cannot be made (no transaction open on a server that needs one).
    explicit DacSavepoint(DacConnection& AConnection);
    ~DacSavepoint();
    DacSavepoint(const DacSavepoint&) = delete;
    DacSavepoint& operator=(const DacSavepoint&) = delete;

    // Keeps what was written since the savepoint (in the transaction); raises DacError, with the reason where the
    // transaction is lost (the error that ended it where the database ended it).
    void Release();

private:
    void Exec(const QString& AStatement);

    DacConnection& FConnection;
    QString FName;
    bool FOpen = false;
};
