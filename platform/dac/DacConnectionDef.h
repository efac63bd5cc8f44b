#pragma once
// Connection definitions of the data-access layer: an OLE DB or ODBC connection string, taken apart into
// its items, mapped to a driver id (the kind of DBMS) and to the Qt driver that reaches it, plus the
// data-type map its result columns go through. Also the ".udl" definition file (UTF-16LE, "[oledb]").
//
// Provider -> driver id -> Qt target (Provider compared without regard to case; a trailing ".<n>" version
// is ignored):
//   SQLite                                   SQLite  QSQLITE, file = "Data Source" (a relative path from the
//                                                    program's folder, else from ../share/talvex beside it)
//   MSDASQL                                  ODBC    QODBC, "Extended Properties" or DSN = "Data Source"
//   OraOLEDB.Oracle, MSDAORA                 Ora     QODBC, DSN = "Data Source"
//   SQLOLEDB, SQLNCLI*, MSOLEDBSQL           MSSQL   QODBC, DSN = "Data Source", DATABASE = "Initial Catalog"
//   SAOLEDB*, ASAProv*                       ASA     QODBC, DSN = "Data Source"
//   IBMDADB2*, DB2OLEDB                      DB2     QODBC, DSN = "Data Source"
//   Microsoft.Jet.OLEDB.*, Microsoft.ACE.*   MSAcc   QODBC, DSN = "Data Source"
//   Firebird*, InterBase*, LCPI.IBProvider*  IB      QIBASE, database = "Data Source" ("host/port:path")
//   no Provider, but DRIVER= or DSN=         ODBC    QODBC, the string as it is
// Firebird (the InterBase kind) is reached through its own client library. Other server databases are
// reached through an ODBC data source named like the OLE DB "Data Source" (set up in odbc.ini with the
// server's ODBC driver); user and password travel as UID and PWD.
#include "dac/DacDataType.h"

#include <QList>
#include <QPair>
#include <QString>

// One "key=value" item of a connection string, in the order written.
using DacConnectionItem = QPair<QString, QString>;

class DacConnectionDef
{
public:
    // Parses AConnectionString; raises Exception for a string without items or an unknown provider.
    static DacConnectionDef FromConnectionString(const QString& AName, const QString& AConnectionString);

    QString Name;
    QString ConnectionString;
    QString DriverID;        // "SQLite", "ODBC", "Ora", "MSSQL", "ASA", "DB2", "MSAcc", "IB"
    QString QtDriver;        // "QSQLITE", "QODBC" or "QIBASE"
    QString QtDatabaseName;  // the file for QSQLITE, the ODBC connection string for QODBC, the database for QIBASE
    QString UserName;
    QString Password;
    QString Database;        // the database the definition names (file, catalog or data source)
    bool MonitorFlatFile = false; // traffic goes to the process's trace file
    bool ReadOnly = false;   // SQLite: the file is only read; a missing one is an error, never created
    DacDataTypeMap MapRules;

    // The connection string as it may be shown or traced: without any password.
    QString SafeConnectionString() const;
};

// Items of a connection string: "a=b;c="x;y";d={p;q}". Keys and values are trimmed; quotes and braces
// around a value are removed (braces are kept, since ODBC drivers need them, e.g. DRIVER={SQLite3}).
QList<DacConnectionItem> DacParseConnectionString(const QString& AConnectionString);
QString DacBuildConnectionString(const QList<DacConnectionItem>& AItems);
// The value of the first item whose key equals AKey without regard to case; empty when none.
QString DacConnectionItemValue(const QList<DacConnectionItem>& AItems, const QString& AKey);

// Removes every password item ("Password", "PWD", and keys ending in " Password", any case and position,
// also inside a quoted nested string such as "Extended Properties") with its ";".
QString DacStripPassword(const QString& AConnectionString);
// Whether the string names a user or a password in any form the connection reads ("User ID", "UID",
// "Password", "PWD", keys ending in " Password"; any case, blanks around the key, also inside a quoted or
// braced nested string).
bool DacNamesCredentials(const QString& AConnectionString);
// Whether the user asked to keep the password in the definition ("Persist Security Info=True").
bool DacPersistsPassword(const QString& AConnectionString);

// The ".udl" file: reading gives "Provider=" + the Provider value of section "oledb" (empty when the file
// has none); raises Exception when the file cannot be read. Writing creates or overwrites it.
QString DacReadUdlFile(const QString& AFileName);
void DacWriteUdlFile(const QString& AFileName, const QString& AConnectionString);
