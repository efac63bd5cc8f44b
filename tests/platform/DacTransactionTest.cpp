// The transaction a scope owns: begun where none is held, committed, or ended with the scope; and a commit that
// fails (the disk full as the pages go to the file) ends the transaction, so that the connection serves the next
// one and another file opened after it.
#include "dac/DacTransaction.h"
#include "DacDriverFixture.h"
#include "FullDiskVfs.h"

#include <functional>
#include <optional>

namespace {

using talvex::test::ConnectionStringFor;
using talvex::test::Driver;

QString MessageOf(const std::function<void()>& AWork)
{
    return talvex::test::MessageOf<DacError>(AWork);
}

void Exec(DacConnection& AConnection, const QString& ASql)
{
    talvex::test::DacExec(AConnection, ASql);
}

QString Rows(DacConnection& AConnection)
{
    return talvex::test::DacRowsOfT(AConnection);
}

struct TCommitCase
{
    const char* Name;
    Driver Through;
    DacTransaction::Kind Kind;
    // An own transaction inside the shared one, committed before it.
    bool OwnInShared = false;
    // Through a scope, else through the connection's own calls.
    bool Scope = true;
};

void PrintTo(const TCommitCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Name;
}

// The database's own reason (a driver may put its name before it).
const QString Full = QStringLiteral("database or disk is full");

class DacFailedCommit : public ::testing::TestWithParam<TCommitCase>
{
};

TEST_P(DacFailedCommit, EndsTheTransactionWithTheDatabasesErrorAndTheConnectionWorksOn)
{
    const TCommitCase& c = GetParam();
    QTemporaryDir dir;
    // The layer is the process's default while it lives: the connection is closed before it ends.
    talvex::test::TFullDiskVfs disk;
    {
        DacConnection con;
        con.Open(DacConnectionDef::FromConnectionString("TEST", ConnectionStringFor(c.Through, dir.filePath("a.db"))));
        Exec(con, "CREATE TABLE T (A VARCHAR(20))");
        const bool shared = c.Kind == DacTransaction::Kind::Shared;
        if (c.Scope) {
            DacTransaction t(con, true, DacTransaction::AtEnd::Rollback, c.Kind);
            ASSERT_TRUE(t.Owns());
            std::optional<DacTransaction> own;
            if (c.OwnInShared)
                own.emplace(con);
            Exec(con, "INSERT INTO T VALUES ('a')");
            if (own)
                own->Commit();
            disk.RefuseNextWrite();
            const QString error = MessageOf([&] { t.Commit(); });
            EXPECT_TRUE(error.contains(Full)) << error.toStdString();
            EXPECT_FALSE(t.Owns());
        } else {
            if (shared)
                con.BeginSharedTransaction();
            else
                con.StartTransaction();
            Exec(con, "INSERT INTO T VALUES ('a')");
            disk.RefuseNextWrite();
            const QString error = MessageOf([&] {
                if (shared)
                    con.CommitSharedTransaction();
                else
                    con.Commit();
            });
            EXPECT_TRUE(error.contains(Full)) << error.toStdString();
            // A writer's rollback on its way out, as after any failure.
            if (!shared) {
                EXPECT_EQ(MessageOf([&] { con.Rollback(); }), "<no exception>");
            }
        }
        EXPECT_TRUE(disk.Refused());
        EXPECT_FALSE(con.InTransaction()) << "held for no one";
        EXPECT_FALSE(con.InSharedTransaction());
        EXPECT_FALSE(con.DatabaseInTransaction());
        EXPECT_FALSE(con.TransactionLost());
        EXPECT_EQ(Rows(con), "") << "nothing of it made lasting";
        {
            DacTransaction t(con, true, DacTransaction::AtEnd::Rollback, c.Kind);
            Exec(con, "INSERT INTO T VALUES ('b')");
            EXPECT_NO_THROW(t.Commit());
        }
        EXPECT_EQ(Rows(con), "b");
        // Another file, opened on the same connection as the next repository is.
        con.Open(DacConnectionDef::FromConnectionString("TEST", ConnectionStringFor(c.Through, dir.filePath("b.db"))));
        Exec(con, "CREATE TABLE T (A VARCHAR(20))");
        Exec(con, "INSERT INTO T VALUES ('c')");
        EXPECT_EQ(Rows(con), "c");
    }
}

const TCommitCase CommitCases[] = {
    {"Commit QSQLITE", Driver::SQLite, DacTransaction::Kind::Own, false, false},
    {"Commit QODBC", Driver::ODBC, DacTransaction::Kind::Own, false, false},
    {"CommitSharedTransaction", Driver::SQLite, DacTransaction::Kind::Shared, false, false},
    {"scope QSQLITE", Driver::SQLite, DacTransaction::Kind::Own},
    {"scope shared", Driver::SQLite, DacTransaction::Kind::Shared},
    {"scope own in shared", Driver::SQLite, DacTransaction::Kind::Shared, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DacFailedCommit, ::testing::ValuesIn(CommitCases));

// The shared transaction's commit takes back an own one still open in it first; where that fails (its savepoint
// gone), nothing of the shared one is kept or held either.
TEST(DacSharedCommit, WhoseOwnTransactionCannotBeTakenBackEndsWhole)
{
    QTemporaryDir dir;
    DacConnection con;
    con.Open(DacConnectionDef::FromConnectionString("TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
    Exec(con, "CREATE TABLE T (A VARCHAR(20))");
    con.BeginSharedTransaction();
    Exec(con, "INSERT INTO T VALUES ('a')");
    con.StartTransaction();
    Exec(con, "INSERT INTO T VALUES ('b')");
    Exec(con, "RELEASE TALVEX_OWN_TRANSACTION");
    EXPECT_NE(MessageOf([&] { con.CommitSharedTransaction(); }), "<no exception>");
    EXPECT_FALSE(con.InTransaction());
    EXPECT_FALSE(con.InSharedTransaction()) << "held for no one";
    EXPECT_FALSE(con.DatabaseInTransaction());
    EXPECT_EQ(Rows(con), "");
    con.BeginSharedTransaction();
    Exec(con, "INSERT INTO T VALUES ('c')");
    EXPECT_NO_THROW(con.CommitSharedTransaction());
    EXPECT_EQ(Rows(con), "c");
}

// A scope's transaction: committed by Commit; at the scope's end taken back, or committed where the writer's rows
// stay also when it fails; none begun where the caller does not want one or a transaction is held already (that
// one stays its owner's, open).
TEST(DacTransactionScope, OwnsOnlyWhatItBeganAndEndsIt)
{
    struct TCase
    {
        const char* Name;
        bool Wanted;
        bool Held;
        DacTransaction::AtEnd AtEnd;
        bool Commit;
        const char* Rows;
        bool Owns;
        DacTransaction::Kind Kind = DacTransaction::Kind::Own;
    };
    const TCase cases[] = {
        {"committed", true, false, DacTransaction::AtEnd::Rollback, true, "a", true},
        {"ended unended", true, false, DacTransaction::AtEnd::Rollback, false, "", true},
        {"ended, kept", true, false, DacTransaction::AtEnd::Commit, false, "a", true},
        {"not wanted", false, false, DacTransaction::AtEnd::Rollback, false, "a", false},
        {"held already", true, true, DacTransaction::AtEnd::Rollback, true, "", false},
        {"shared, committed", true, false, DacTransaction::AtEnd::Rollback, true, "a", true,
         DacTransaction::Kind::Shared},
        {"shared, ended unended", true, false, DacTransaction::AtEnd::Rollback, false, "", true,
         DacTransaction::Kind::Shared},
        {"shared, ended, kept", true, false, DacTransaction::AtEnd::Commit, false, "a", true,
         DacTransaction::Kind::Shared},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        DacConnection con;
        con.Open(DacConnectionDef::FromConnectionString("TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
        Exec(con, "CREATE TABLE T (A VARCHAR(20))");
        if (c.Held)
            con.StartTransaction();
        const bool shared = c.Kind == DacTransaction::Kind::Shared;
        {
            DacTransaction t(con, c.Wanted, c.AtEnd, c.Kind);
            EXPECT_EQ(t.Owns(), c.Owns);
            EXPECT_EQ(con.InTransaction(), !shared && (c.Wanted || c.Held));
            EXPECT_EQ(con.InSharedTransaction(), shared);
            Exec(con, "INSERT INTO T VALUES ('a')");
            if (c.Commit)
                t.Commit();
        }
        EXPECT_EQ(con.InTransaction(), c.Held);
        EXPECT_FALSE(con.InSharedTransaction());
        EXPECT_FALSE(con.DatabaseInTransaction() && !c.Held);
        if (c.Held)
            con.Rollback();
        EXPECT_EQ(Rows(con), c.Rows);
    }
}

// The scope's edges: a transaction that someone else ended (committed, or committed and another begun in its place)
// is neither committed nor taken back by the scope, which raises that it is gone, also at its end; a commit after
// the scope's own failed commit or rollback raises; at the scope's end an error is swallowed only while an
// exception unwinds the scope.
TEST(DacTransactionScope, RaisesWhereItsTransactionIsNotItsOwnAndSwallowsOnlyWhileUnwinding)
{
    using K = DacTransaction::Kind;
    using E = DacTransaction::AtEnd;
    enum class Before {
        Nothing,
        EndedElsewhere,
        ReplacedElsewhere,
        FailsAtCommit,
        OwnCommitFailed,
        OwnRollback,
        OwnCommit
    };
    enum class End { Commit, Rollback, ScopeEnd, ScopeEndUnwinding };
    struct TCase
    {
        const char* Name;
        K Kind;
        E AtEnd;
        Before First;
        End Then;
        const char* Error; // what the error says, "" for none
        const char* Rows;
        bool OtherHeld = false; // the transaction begun in its place is still open, untouched
    };
    const char* ended = "was ended by another writer before its commit";
    const char* endedBack = "was ended by another writer before it was taken back";
    const char* fk = "FOREIGN KEY constraint failed";
    const TCase cases[] = {
        {"committed elsewhere, commit", K::Own, E::Rollback, Before::EndedElsewhere, End::Commit, ended, "a"},
        {"committed elsewhere, rollback", K::Own, E::Rollback, Before::EndedElsewhere, End::Rollback, endedBack, "a"},
        {"committed elsewhere, scope end", K::Own, E::Rollback, Before::EndedElsewhere, End::ScopeEnd, endedBack, "a"},
        {"committed elsewhere, kept at scope end", K::Own, E::Commit, Before::EndedElsewhere, End::ScopeEnd, ended,
         "a"},
        {"committed elsewhere, unwinding", K::Own, E::Commit, Before::EndedElsewhere, End::ScopeEndUnwinding,
         "unwinding", "a"},
        {"replaced, commit", K::Own, E::Rollback, Before::ReplacedElsewhere, End::Commit, ended, "a,b", true},
        {"replaced, rollback", K::Own, E::Rollback, Before::ReplacedElsewhere, End::Rollback, endedBack, "a,b", true},
        {"replaced, unwinding", K::Own, E::Rollback, Before::ReplacedElsewhere, End::ScopeEndUnwinding, "unwinding",
         "a,b", true},
        {"own commit failed, commit again", K::Own, E::Rollback, Before::OwnCommitFailed, End::Commit, fk, ""},
        {"own rollback, commit", K::Own, E::Rollback, Before::OwnRollback, End::Commit, "was taken back", ""},
        {"committed, commit again", K::Own, E::Rollback, Before::OwnCommit, End::Commit, "", "a"},
        {"commit fails at scope end", K::Own, E::Commit, Before::FailsAtCommit, End::ScopeEnd, fk, ""},
        {"commit fails while unwinding", K::Own, E::Commit, Before::FailsAtCommit, End::ScopeEndUnwinding, "unwinding",
         ""},
        {"shared, committed elsewhere, commit", K::Shared, E::Rollback, Before::EndedElsewhere, End::Commit, ended,
         "a"},
        {"shared, replaced, rollback", K::Shared, E::Rollback, Before::ReplacedElsewhere, End::Rollback, endedBack,
         "a,b", true},
        {"shared, commit fails at scope end", K::Shared, E::Commit, Before::FailsAtCommit, End::ScopeEnd, fk, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        DacConnection con;
        con.Open(DacConnectionDef::FromConnectionString("TEST", "Provider=SQLite;Data Source=" + dir.filePath("a.db")));
        Exec(con, "PRAGMA foreign_keys = ON");
        Exec(con, "CREATE TABLE T (A VARCHAR(20))");
        Exec(con, "CREATE TABLE P (ID INTEGER PRIMARY KEY)");
        Exec(con, "CREATE TABLE C (P INTEGER REFERENCES P (ID) DEFERRABLE INITIALLY DEFERRED)");
        const bool shared = c.Kind == K::Shared;
        const auto commitElsewhere = [&] {
            if (shared)
                con.CommitSharedTransaction();
            else
                con.Commit();
        };
        QString error;
        try {
            DacTransaction t(con, true, c.AtEnd, c.Kind);
            ASSERT_TRUE(t.Owns());
            Exec(con, "INSERT INTO T VALUES ('a')");
            switch (c.First) {
            case Before::Nothing:
                break;
            case Before::EndedElsewhere:
                commitElsewhere();
                break;
            case Before::ReplacedElsewhere:
                commitElsewhere();
                if (shared)
                    con.BeginSharedTransaction();
                else
                    con.StartTransaction();
                Exec(con, "INSERT INTO T VALUES ('b')");
                break;
            case Before::FailsAtCommit:
                Exec(con, "INSERT INTO C VALUES (1)");
                break;
            case Before::OwnCommitFailed:
                Exec(con, "INSERT INTO C VALUES (1)");
                EXPECT_TRUE(MessageOf([&] { t.Commit(); }).contains(fk));
                break;
            case Before::OwnRollback:
                t.Rollback();
                break;
            case Before::OwnCommit:
                t.Commit();
                break;
            }
            switch (c.Then) {
            case End::Commit:
                t.Commit();
                break;
            case End::Rollback:
                t.Rollback();
                break;
            case End::ScopeEnd:
                break;
            case End::ScopeEndUnwinding:
                throw DacError(QStringLiteral("unwinding"));
            }
        } catch (const DacError& e) {
            error = e.Message();
        }
        if (*c.Error)
            EXPECT_TRUE(error.contains(QLatin1String(c.Error))) << error.toStdString();
        else
            EXPECT_EQ(error, QString());
        EXPECT_EQ(con.InTransaction() || con.InSharedTransaction(), c.OtherHeld) << "held for no one";
        if (c.OtherHeld)
            commitElsewhere();
        EXPECT_FALSE(con.DatabaseInTransaction());
        EXPECT_EQ(Rows(con), c.Rows);
    }
}

} // namespace
