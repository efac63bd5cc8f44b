#pragma once
// A savepoint: made when the guard is made, kept by Release, taken back when the guard ends unreleased (what was
// written after it goes). Inside a transaction it is a part of it, which stays open; outside one (SQLite) it
// begins the transaction itself, and its release is that transaction's commit. A release that fails (a reader
// of the file longer than the busy wait, a full disk) takes the savepoint back and ends the transaction it began,
// and raises the database's reason: nothing stays held for no one. The statements are the standard SAVEPOINT,
// RELEASE SAVEPOINT and ROLLBACK TO SAVEPOINT, as SQLite and Firebird take them. Every guard has a name of its
// own, so that guards nest. Every savepoint of the program goes through this guard, but the one that stands for
// an own transaction inside the shared one (DacConnection's, never the outermost).
#include "dac/DacConnection.h"

#include <QString>

struct sqlite3;

class DacSavepoint
{
public:
    // Raises DacError where the savepoint cannot be made (no transaction open on a server that needs one, the
    // connection's transaction lost). APurpose starts the savepoint's name, as the trace shows it.
    explicit DacSavepoint(DacConnection& AConnection, const QString& APurpose = QStringLiteral("TALVEX_SAVEPOINT"));
    // The same on a SQLite handle that no connection of ours holds.
    explicit DacSavepoint(sqlite3* ADb, const QString& APurpose = QStringLiteral("TALVEX_SAVEPOINT"));
    ~DacSavepoint();
    DacSavepoint(const DacSavepoint&) = delete;
    DacSavepoint& operator=(const DacSavepoint&) = delete;

    // Keeps what was written since the savepoint: in the transaction, or lasting where the savepoint began it.
    // Raises DacError, with the reason where the transaction is lost (the error that ended it where the database
    // ended it), or where the release failed: the savepoint then taken back, the transaction it began ended.
    void Release();
    // Whether the savepoint began the transaction it is a part of.
    bool BeganTransaction() const { return FBegan; }

private:
    void Exec(const QString& AStatement);
    bool InTransaction() const;
    // Takes the savepoint back and releases it; where it began the transaction and that is still open, ends it.
    void TakeBack() noexcept;

    DacConnection* FConnection = nullptr;
    sqlite3* FDb = nullptr;
    QString FName;
    bool FOpen = false;
    bool FBegan = false;
};
