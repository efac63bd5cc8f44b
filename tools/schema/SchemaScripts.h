#pragma once
// The SQL scripts that create and drop a repository, written from the schema source in the script
// language of the repository database manager: one statement per delimiter at a line's end, "--"
// comment lines, and "$DEFINE" directives ("DELIMITER" around statements that hold semicolons,
// "SQLERROR_ALLOW_NEXT" before a drop of an object that may not exist).
//
// One set of four scripts per server kind. What the kinds differ in:
//   - column types: the text type (VARCHAR, VARCHAR2 with character length on Oracle, NVARCHAR on
//     MS SQL, a long text type where the kind's plain text type is too short: MEMO on Access, LVARCHAR
//     on Informix) and the integer type (NUMBER(10) on Oracle);
//   - identifiers: every name must fit the kind's limit (30 on Oracle and Sybase, 31 on InterBase,
//     64 on Access, 128 elsewhere); a longer name stops the generator;
//   - the cascade triggers: each kind's trigger syntax (AFTER DELETE FOR EACH ROW with the old row, or
//     the statement trigger with its "deleted" table on MS SQL and Sybase); Access has no triggers, so its
//     scripts leave the removal of child rows out;
//   - dropping: only SQLite knows "IF EXISTS"; elsewhere each drop may fail and is allowed to, and the
//     views and triggers go before the tables, because servers refuse to drop a table that a view or
//     another table's trigger uses;
//   - views: Access nests its joins in parentheses and has no CROSS JOIN (a join on 1 = 1 takes its
//     place);
//   - descending index members: InterBase orders a whole index, so an index must be all ascending or
//     all descending there.
// The schema needs no sequences or generators: the program numbers its rows itself.
#include "SchemaSource.h"

#include "dataaware/kwSqlobj.h"

#include <QList>
#include <QMap>
#include <QString>

namespace SchemaSource {

// A script's file name as the repository database manager builds it: the template upper-cased, its
// first "$SERVERTYPE$" replaced by the server code.
QString ScriptFileName(const QString& nameTemplate, const QString& serverCode);

// The column type of a domain on SQLite, as the meta model renders the domain's sub-type there.
QString SQLiteColumnType(const Domain& domain);

// The column type of a domain on a server kind; raises Exception for a sub-type the kind has no type for.
QString ColumnType(const Domain& domain, TSQLServerTypeKW kind);

// The longest table, column, index, view or trigger name the kind accepts.
int MaxIdentifierLength(TSQLServerTypeKW kind);

// The trigger that removes the cascading children of a table, empty when it has none.
QString CascadeTriggerName(const Entity& parent);

// The server kinds the program writes scripts for: every kind but the unrecognised one.
QList<TSQLServerTypeKW> ScriptServerKinds();

// The four scripts of a server kind, by script role ("create", "drop", "viewsdrop", "views"); raises
// Exception when a name is too long for the kind or an index mixes directions the kind cannot.
QMap<QString, QString> RepositoryScripts(const Schema& schema, TSQLServerTypeKW kind);

// The four scripts for SQLite.
QMap<QString, QString> SQLiteScripts(const Schema& schema);

} // namespace SchemaSource
