#pragma once
// The pieces of talvex_secdemo apart from its entry, so that tests run them as the program does: the meta
// base with the security tables and two security areas, the login, the creation of the tables, adding a
// user, and the window whose menu follows the logged-in user's rights.
#include "kwSecLogin.h"
#include "kwSecSchemabank.h"

#include "connections/kwADx.h"

#include <QMainWindow>
#include <QString>
#include <QTextStream>

#include <memory>

class TSecurityMenuKW;

class SecDemo
{
public:
    // AAdmin: the program makes the tables or a user, and nobody logs in.
    explicit SecDemo(bool AAdmin);
    ~SecDemo();
    SecDemo(const SecDemo&) = delete;
    SecDemo& operator=(const SecDemo&) = delete;

    // The meta base, for what the start sets (start parameters, executable).
    TSecuritySchemabankKW& Bank() { return FBank; }

    // Loads the meta model, opens the database and, unless for administration, logs in; errors are shown.
    // False when the program must end.
    bool Open();
    // --create-tables: the security tables in the configured database; errors are shown.
    bool CreateTables();
    // --add-user: the user AID (upper-cased) with the password read from AInput, in group USERS with the
    // Info right on ORDERS; errors are shown.
    bool AddUser(const QString& AID, QTextStream& AInput);

    // The main window (made on first use); its "Change user..." (object name actChangeUser) logs in anew.
    QMainWindow& Window();
    // Whether the program has been told to end (a login ended at the wrong-password limit, say): a quit is
    // on its way, and before the message loop runs the entry ends the program itself.
    bool TerminateRequested() const { return FTerminateRequested; }

private:
    void Retitle();

    TADxConnectionKW FConnection;
    TSecuritySchemabankKW FBank;
    std::unique_ptr<TSecurityPoolKW> FPool;
    TSecurityLoginFormKW FLogin;
    std::unique_ptr<QMainWindow> FWindow;
    TSecurityMenuKW* FMenu = nullptr; // owned by the window
    bool FTerminateRequested = false;
};
