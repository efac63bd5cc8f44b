#pragma once
// A transaction owned by one scope: begun by it where the caller wants one and the connection holds none (inside
// a shared transaction an own one is a savepoint of it, see DacConnection), made lasting by Commit, and ended when
// the scope ends unended: taken back, or, for a writer whose rows stay also when it fails, committed. However it
// ends, a commit that fails leaves nothing held for no one: the connection rolls the transaction back and the
// database's error is raised (at the scope's end it is swallowed, the error that ended the scope being the one to
// report). A transaction the connection holds already stays its owner's: the scope owns nothing then.
#include "dac/DacConnection.h"

class DacTransaction
{
public:
    // Own: a transaction of the connection's own; Shared: the one many writers' own ones nest in (SQLite only).
    enum class Kind { Own, Shared };
    // What the scope's end does with a transaction still owned.
    enum class AtEnd { Rollback, Commit };

    explicit DacTransaction(DacConnection& AConnection, bool AWanted = true, AtEnd AAtEnd = AtEnd::Rollback,
                            Kind AKind = Kind::Own);
    ~DacTransaction();
    DacTransaction(const DacTransaction&) = delete;
    DacTransaction& operator=(const DacTransaction&) = delete;

    // Whether the scope began the transaction and has not ended it yet.
    bool Owns() const { return FOwn; }
    // Commits the transaction owned (nothing where none is); raises DacError when that fails, the transaction
    // then rolled back, or lost already (its reason).
    void Commit();
    // Takes the transaction owned back (nothing where none is).
    void Rollback();

private:
    DacConnection& FConnection;
    AtEnd FAtEnd;
    Kind FKind;
    bool FOwn = false;
};
