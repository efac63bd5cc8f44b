#pragma once
// The few ODBC calls QtSql does not offer, on the SQLHDBC of a QODBC connection.
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace dacodbc {

// Runs a catalog function on a new statement of AHdbc and returns every row, each column as text (null
// stays a null QVariant). AFunction: "tables", "columns", "statistics", "primarykeys"; arguments are
// schema, object name (search pattern for tables and columns) and, for tables, the table type.
QList<QVariantList> Catalog(void* AHdbc, const QString& AFunction, const std::optional<QString>& ASchema,
                            const QString& AName, const QString& ATableType = {});
QString InfoString(void* AHdbc, int AInfoType);
quint32 InfoUInt(void* AHdbc, int AInfoType);
quint16 InfoUShort(void* AHdbc, int AInfoType);
// The SQLSTATE and native code of the first diagnostic record of a statement handle (SQLHSTMT) after a failed
// call; false when it has none.
bool StatementState(void* AHstmt, QString& AState, int& ANative);
// Sets SQL_ATTR_TXN_ISOLATION; the level is an SQL_TXN_* mask, 0 leaves the driver's default.
void SetIsolation(void* AHdbc, quint32 ALevel);

} // namespace dacodbc
