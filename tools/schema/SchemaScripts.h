#pragma once
// The SQL scripts that create and drop a repository, written from the schema source in the script
// language of the repository database manager: one statement per delimiter at a line's end, "--"
// comment lines, and a "$DEFINE DELIMITER" directive around statements that hold semicolons.
#include "SchemaSource.h"

#include <QMap>
#include <QString>

namespace SchemaSource {

// A script's file name as the repository database manager builds it: the template upper-cased, its
// first "$SERVERTYPE$" replaced by the server code.
QString ScriptFileName(const QString& nameTemplate, const QString& serverCode);

// The column type of a domain on SQLite, as the meta model renders the domain's sub-type there.
QString SQLiteColumnType(const Domain& domain);

// The trigger that removes the cascading children of a table, empty when it has none.
QString CascadeTriggerName(const Entity& parent);

// The four scripts for SQLite, by script role ("create", "drop", "viewsdrop", "views").
QMap<QString, QString> SQLiteScripts(const Schema& schema);

} // namespace SchemaSource
