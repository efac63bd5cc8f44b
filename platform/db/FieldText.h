#pragma once
// A value as Field::AsString gives it, for rows read past a dataset (a cursor that keeps no rows).
#include <QString>
#include <QVariant>

namespace db {

// Null as empty; numbers, dates and bytes as a field's AsString writes them.
QString ValueAsString(const QVariant& v);

} // namespace db
