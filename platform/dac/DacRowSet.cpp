/*
 * Fills and searches column descriptions: AddColumn gives a column one type as both source and
 * mapped type, Describe lets the map derive the second from the declared type, precision and
 * scale.
 */
#include "dac/DacRowSet.h"

// Of several columns with the same name the first is found.
int DacRowSet::ColumnIndex(const QString& AName) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DacRowSet::AddColumn(const QString& AName, DacDataType AType)
{
    DacColumn c;
    c.Name = AName;
    c.TypeName = DacDataTypeName(AType);
    c.SourceType = AType;
    c.Type = AType;
    Columns.append(c);
}

void DacColumn::Describe(const DacDeclaredType& AType, const DacDataTypeMap& AMap)
{
    SourceType = AType.Type;
    Size = AType.Size;
    Precision = AType.Precision;
    Scale = AType.Scale;
    FixedLength = AType.FixedLength;
    Type = AMap.Map(AType.Type, AType.Precision, AType.Scale);
}
