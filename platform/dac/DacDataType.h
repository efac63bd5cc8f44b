#pragma once
// Data types of the data-access layer and the map that turns a column's source type into the type the
// program receives. Source types come from declared column types (SQLite) or ODBC SQL types.
#include <QList>
#include <QString>
#include <QVariant>

enum class DacDataType {
    dtUnknown,
    dtBoolean,
    dtInt16,
    dtInt32,
    dtInt64,
    dtDouble,
    dtBCD,
    dtFmtBCD,
    dtAnsiString,
    dtWideString,
    dtMemo,
    dtWideMemo,
    dtBlob,
    dtDate,
    dtTime,
    dtDateTime,
};

QString DacDataTypeName(DacDataType AType);

// A map rule: a source type whose precision and scale lie within the bounds becomes the target type.
// A bound of -1 matches anything.
struct DacMapRule
{
    DacDataType SourceType = DacDataType::dtUnknown;
    int PrecMin = -1;
    int PrecMax = -1;
    int ScaleMin = -1;
    int ScaleMax = -1;
    DacDataType TargetType = DacDataType::dtUnknown;

    bool Matches(DacDataType AType, int APrecision, int AScale) const;
};

// Ordered rules; the first matching one decides, no match keeps the source type.
class DacDataTypeMap
{
public:
    void Add(const DacMapRule& ARule) { FRules.append(ARule); }
    void RemoveSourceType(DacDataType ASourceType);
    void Clear() { FRules.clear(); }
    const QList<DacMapRule>& Rules() const { return FRules; }

    DacDataType Map(DacDataType ASourceType, int APrecision, int AScale) const;

private:
    QList<DacMapRule> FRules;
};

// A column's declared type text ("VARCHAR(30)", "NUMERIC(10,2)", "DATE") as source type with size,
// precision and scale (0 when not given).
struct DacDeclaredType
{
    DacDataType Type = DacDataType::dtUnknown;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    // CHAR(n) and NCHAR(n): the server pads values to the full width.
    bool FixedLength = false;
};
DacDeclaredType DacParseDeclaredType(const QString& ADeclared);
// An ODBC SQL type (SQL_VARCHAR, SQL_DECIMAL ...) with its column size and decimal digits.
DacDeclaredType DacFromOdbcType(int ASqlType, int AColumnSize, int ADecimalDigits);

// A fetched value as the program receives it for a column of that type: numbers as qint16/32/64 or
// double, dates from their text, blobs as bytes. Null stays a null of the type.
QVariant DacConvertValue(const QVariant& AValue, DacDataType AType);
