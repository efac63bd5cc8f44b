#pragma once
// Rows fetched into memory with their column descriptions: the result of a statement or a catalog
// list, walked by a cursor.
#include "dac/DacDataType.h"

#include <QList>
#include <QString>
#include <QVariant>

struct DacColumn
{
    QString Name;
    QString TypeName;   // as declared or as the driver names it
    DacDataType SourceType = DacDataType::dtUnknown;
    DacDataType Type = DacDataType::dtUnknown; // after the data-type map
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    bool FixedLength = false; // CHAR(n), NCHAR(n)

    // Takes the source's type and the type the connection's map gives it.
    void Describe(const DacDeclaredType& AType, const DacDataTypeMap& AMap);
};

class DacRowSet
{
public:
    QList<DacColumn> Columns;
    QList<QVariantList> Rows;

    // Position of the column named AName (without regard to case), -1 when none.
    int ColumnIndex(const QString& AName) const;
    // Adds a column of that name and type (its source type too).
    void AddColumn(const QString& AName, DacDataType AType);
};
