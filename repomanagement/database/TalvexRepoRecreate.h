#pragma once
// The re-creation of a filled repository (drop and create its tables) that keeps its settings and subject
// areas. Where the database runs table definitions inside a transaction, drop, create and the restore of the
// kept rows are one transaction: a failure or a kill at any statement leaves the repository as it was. Where it
// does not (each definition commits at once), the kept rows are first written to a file beside the repository
// definition file; the file stays until the re-creation has ended, and whoever finds it (the next opening of the
// repository, the next run) finishes the re-creation from it. The file is the only place those rows then exist:
// the tables they came from may be gone.
#include "dataaware/kwSqlobj.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

class TADxConnectionKW;
class TDBRepositoryMgrKW;
class TTalvexRepoSetting;

// Whether the database kind runs CREATE and DROP TABLE inside a transaction (and takes them back with it), the
// tables it creates usable in that transaction.
bool RepoRunsDDLInTransaction(TSQLServerTypeKW AType);

// The file that holds a re-creation's kept rows while it runs on a database that commits each definition.
QString RepoRecreateKeptRowsFileName(const TTalvexRepoSetting& ARepo);

// Whether a re-creation of the repository did not end and left its kept rows behind.
bool RepoRecreateInterrupted(const TTalvexRepoSetting& ARepo);

struct TRepoRecreateKW
{
    // Told of a kept row that cannot go back (the table and the row's values, the database's reason): the
    // re-created repository is complete without it.
    std::function<void(const QString& ATable, const QString& ARow, const QString& AError)> OnRowNotRestored;
    // Run before the drop, inside the re-creation's transaction where there is one.
    std::function<void()> BeforeDrop;
    // Asked after the drop: an error logged there stops the re-creation (taken back where it is one
    // transaction).
    std::function<bool()> DropFailed;

    // Drops and creates the repository's tables through AMgr on its connection; with ARestoreKept the rows of
    // DD_SETTING and the subject-area tables come back afterwards. AInOneTransaction chooses the way (see
    // RepoRunsDDLInTransaction). The rows of a re-creation that did not end are the ones kept then, not what
    // the tables hold now. Raises what stops it.
    void Execute(TDBRepositoryMgrKW& AMgr, TADxConnectionKW& AConnection, const TTalvexRepoSetting& ARepo,
                 bool ARestoreKept, bool AInOneTransaction) const;
};

// The rows of one kept table: its column names and every row's values (texts, integers or null).
struct TRepoKeptTableKW
{
    QString Table;
    QStringList Columns;
    std::vector<QVariantList> Rows;
};

// The kept rows' file as bytes, and back; the reading raises, naming AFile, what does not hold together (a
// table other than the kept ones or repeated, a column name that is no plain identifier, a row of another
// width, a value of another kind).
QByteArray RepoRecreateKeptRowsBytes(const std::vector<TRepoKeptTableKW>& AKept);
std::vector<TRepoKeptTableKW> RepoRecreateKeptRowsFromBytes(const QByteArray& ABytes, const QString& AFile);

// Ends the re-creation of the open repository that did not end, if one did not: true when there was one.
bool FinishInterruptedRepoRecreation(TDBRepositoryMgrKW& AMgr, TADxConnectionKW& AConnection,
                                     const TTalvexRepoSetting& ARepo);
