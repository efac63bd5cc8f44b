#pragma once
// The SAP BW naming rules: every BW table is named after its InfoCube, dimension, ODS object or
// characteristic, with the table kind as its 6th character ("/BI0/F0SD_C01": namespace "0" for delivered
// objects, "C" for customer objects, kind letter "F"). BW keeps no foreign keys, so the steps find the
// tables of one object by these names. The functions never fail on a name outside the rules: it comes back
// marked "???-" (or a prefix "?"), and looking it up finds nothing.
#include "TalvexDomainObj.h"

#include <QString>

QString SAPBW_FactTableName(const QString& AInfoCube);
QString SAPBW_DimTableName(const QString& ADimension);
QString SAPBW_DimKeyFieldName(const QString& ADimension);
QString SAPBW_ODSTableName(const QString& AODSObject);
QString SAPBW_CharTableName(const QString& AInfoObject, TDD_TableType ATableType);
QString SAPBW_CharTableToInfoObject(const QString& ATableName);
QString SAPBW_CharTableToCharTable(const QString& ATableName, TDD_TableType ATableType);
QString SAPBW_SIDFieldToInfoObject(const QString& AFieldName);
QString SAPBW_DataElementToInfoObject(const QString& ADataElement);
// 2 time, 3 unit, 4 package dimension, 1 any other (by the last character of the table name).
int SAPBW_DimensionKind(const QString& ADimTableName);
bool SAPBW_IsPackageDimTable(const QString& ATableName);

QString DD_TableType_To_Prefix(TDD_TableType ATableType);
QString DD_TableType_To_DescPrefix(TDD_TableType ATableType);
QString SAPBW_CharTableType_To_Prefix(TDD_TableType ATableType);
QString SAPBW_CharTableType_To_DescPrefix(TDD_TableType ATableType);
// Raises for a prefix of no table kind.
TDD_TableType Prefix_To_DD_TableType(const QString& APrefix);

// The stored code of a table kind, quoted for SQL ("'0'").
QString SAPBW_QuotedTableTypeCode(TDD_TableType ATableType);

// The logical model: the name of the logical table that presents a physical BW table (empty for ODS
// tables), and the kind of a logical table.
QString SAPBW_ToLogicalTableName(const QString& APhysicalName);
TDD_TableType SAPBW_ModifyTableType(TDD_TableType ATableType);
// "(F)-Sales" becomes "(FV)-Sales"; raises for a text without ")-".
QString SAPBW_ModifyTableShortDesc(const QString& AText);
