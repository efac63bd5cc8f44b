#pragma once
// What the database explorer checks before it sends text a user typed to a connection.
//
// A read-only explorer runs on the program's own repository connection, so it may send only statements
// that read: S_DBExplSQLReadsOnly looks at the words of the text outside literals, quoted names and
// comments. While such a statement runs, a guard also asks the server itself to refuse writes where it
// can (SQLite's query_only), so a statement the check misjudges still cannot change data.
#include <QString>

class TADxConnectionKW;

// True for exactly one statement that begins with SELECT, WITH or VALUES and names no word that writes,
// changes the schema, the session or the transaction (INSERT, UPDATE, DELETE, INTO, DROP, PRAGMA, ...).
// A trailing ";" is allowed; a second statement is not.
bool S_DBExplSQLReadsOnly(const QString& ASQL);

// A catalog name as the explorer puts it into "select * from ": a plain name as it is, any other (a name
// with a blank or a dot, say) enclosed in double quotes with inner quotes doubled.
QString S_DBExplQuoteName(const QString& AName);

// While it lives, the connection refuses writes where the server allows it (SQLite: PRAGMA query_only);
// elsewhere it does nothing and the statement check alone stands.
class TDBExplQueryOnlyGuardKW
{
public:
    TDBExplQueryOnlyGuardKW(TADxConnectionKW* AConnection, bool AActive);
    ~TDBExplQueryOnlyGuardKW();
    TDBExplQueryOnlyGuardKW(const TDBExplQueryOnlyGuardKW&) = delete;
    TDBExplQueryOnlyGuardKW& operator=(const TDBExplQueryOnlyGuardKW&) = delete;
    // Whether the server was asked to refuse writes.
    bool Engaged() const { return FEngaged; }

private:
    TADxConnectionKW* FConnection = nullptr;
    bool FEngaged = false;
};
