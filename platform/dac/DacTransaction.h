#pragma once
// A transaction owned by one scope: begun by it where the caller wants one and the connection holds none (inside
// a shared transaction an own one is a savepoint of it, see DacConnection), made lasting by Commit, and ended when
// the scope ends unended: taken back, or, for a writer whose rows stay also when it fails, committed. However it
// ends, a commit that fails leaves nothing held for no one: the connection rolls the transaction back and the
// database's error is raised. A transaction the connection holds already stays its owner's: the scope owns
// nothing then. A scope whose transaction was ended by someone else (committed, taken back, another begun in
// its place) neither commits nor takes back what is not its own: it raises that its transaction is gone. At the
// scope's end an error is swallowed only while an exception unwinds the scope, that one being the one to report;
// otherwise it is raised from there as from Commit.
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
    ~DacTransaction() noexcept(false);
    DacTransaction(const DacTransaction&) = delete;
    DacTransaction& operator=(const DacTransaction&) = delete;

    // Whether the scope began the transaction and has not ended it yet.
    bool Owns() const { return FState == TState::Owned; }
    // Commits the transaction owned (nothing where none was begun, nor again after a commit); raises DacError when
    // that fails (the transaction then rolled back, or lost already: its reason), when the transaction was ended
    // by someone else, and when the scope ended it already without a commit (taken back, or a commit that failed).
    void Commit();
    // Takes the transaction owned back (nothing where none was begun or it is ended); raises DacError where it was
    // ended by someone else.
    void Rollback();

private:
    enum class TState { None, Owned, Committed, Ended };
    // Whether the connection still holds the transaction the scope began.
    bool Held() const;
    [[noreturn]] void RaiseEnded() const;

    DacConnection& FConnection;
    AtEnd FAtEnd;
    Kind FKind;
    TState FState = TState::None;
    quint64 FNumber = 0; // the connection's number of the transaction begun
    QString FEndReason;  // why it ended without a commit of this scope
    int FUnwinding = 0;  // the exceptions in flight when the scope began
};
